#include "Platform/PlayModule/Source/KvxFooterKeyFrames.h"

#include "Platform/PlayModule/Source/KeyFrameLookup.h"
#include "Platform/PlayModule/Source/KvxIndexScanner.h"

namespace PLAY_MODULE {

std::optional<KeyFrameSpan> KvxFooterKeyFrames(const std::string& path, std::int64_t startMs, std::int64_t endMs,
                                               const std::atomic<bool>* stop)
{
    CKeyFrameIndex index;
    std::uint64_t recordsEnd = 0;
    if (!CKvxIndexScanner::FooterIndex(path, index, recordsEnd, stop))
        return std::nullopt;
    // The records read between the key frames named name those the footer left out.
    const auto first = CKvxIndexScanner::KeyFrameOnTheWay(path, index.entries, startMs, false, recordsEnd, stop);
    const auto next = CKvxIndexScanner::KeyFrameOnTheWay(path, index.entries, endMs, true, recordsEnd, stop);
    if (!first || (stop && stop->load()))
        return std::nullopt;
    return KeyFrameSpan{first->position, next ? next->position : recordsEnd};
}

}  // namespace PLAY_MODULE
