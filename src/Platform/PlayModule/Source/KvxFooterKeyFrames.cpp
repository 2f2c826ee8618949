/*
 * Finds the bytes covering a time span of a ".kvx" from its footer's key frames: each end's group
 * is found by walking records from the footer's key frame, and both groups are merged.
 */
#include "Platform/PlayModule/Source/KvxFooterKeyFrames.h"

#include "Platform/PlayModule/Source/KvxIndexScanner.h"

namespace PLAY_MODULE {

std::optional<KeyFrameSpan> KvxFooterKeyFrames(const std::string& path, std::int64_t startMs, std::int64_t endMs,
                                               const std::atomic<bool>* stop)
{
    CKeyFrameIndex index;
    std::uint64_t recordsEnd = 0;
    // On success recordsEnd is the footer table's offset, where the records end.
    if (!CKvxIndexScanner::FooterIndex(path, index, recordsEnd, stop))
        return std::nullopt;
    // The records read between the key frames named name those the footer left out.
    const auto groupOf = [&](std::int64_t timeMs) -> std::optional<KeyFrameSpan> {
        const auto first = CKvxIndexScanner::KeyFrameOnTheWay(path, index.entries, timeMs, false, recordsEnd, stop);
        const auto next = CKvxIndexScanner::KeyFrameOnTheWay(path, index.entries, timeMs, true, recordsEnd, stop);
        if (!first)
            return std::nullopt;
        // With no key frame after it, the group runs to the records' end.
        return KeyFrameSpan{first->position, next ? next->position : recordsEnd};
    };
    const auto ofStart = groupOf(startMs);
    const auto ofEnd = groupOf(endMs);
    // A stop set during the walks may leave them short, so both results are dropped.
    if (!ofStart || !ofEnd || (stop && stop->load()))
        return std::nullopt;
    return GroupsOfSpan(*ofStart, *ofEnd);
}

}  // namespace PLAY_MODULE
