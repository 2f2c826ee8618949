#include "Platform/PlayModule/Source/KvxFooterKeyFrames.h"

#include "Platform/PlayModule/Source/KeyFrameLookup.h"
#include "Platform/PlayModule/Source/KvxIndexScanner.h"

namespace PLAY_MODULE {

std::optional<KeyFrameSpan> KvxFooterKeyFrames(const std::string& path, std::int64_t startMs, std::int64_t endMs)
{
    CKeyFrameIndex index;
    std::uint64_t recordsEnd = 0;
    if (!CKvxIndexScanner::FooterIndex(path, index, recordsEnd))
        return std::nullopt;
    const CKeyFrameIndex::Entry* first = KeyFrameAt(index.entries, startMs, false);
    const CKeyFrameIndex::Entry* next = KeyFrameAt(index.entries, endMs, true);
    if (!first)
        return std::nullopt;
    // The records read between the key frames named name those the footer left out.
    const auto start = CKvxIndexScanner::KeyFramesOnTheWay(path, *first, NextPosition(index.entries, first, recordsEnd),
                                                           startMs);
    const CKeyFrameIndex::Entry* last = KeyFrameAt(index.entries, endMs, false);
    const auto end = CKvxIndexScanner::KeyFramesOnTheWay(path, *last, NextPosition(index.entries, last, recordsEnd),
                                                         endMs);
    std::uint64_t after = end.after ? end.after->position : next ? next->position : recordsEnd;
    if (last->timeMs > endMs)  // every key frame is later than the span
        after = last->position;
    return KeyFrameSpan{start.atOrBefore.position, after};
}

}  // namespace PLAY_MODULE
