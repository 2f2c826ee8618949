#include "Platform/PlayModule/Source/KeyFrameLookup.h"

namespace PLAY_MODULE {

namespace {

// The latest entry at or before timeMs, the first in file order of equal
// times (as CRecordingPictures); null when every entry is later.
const CKeyFrameIndex::Entry* LatestAtOrBefore(const std::vector<CKeyFrameIndex::Entry>& entries,
                                              std::int64_t timeMs)
{
    const CKeyFrameIndex::Entry* found = nullptr;
    for (const CKeyFrameIndex::Entry& entry : entries)
        if (entry.timeMs <= timeMs && (!found || entry.timeMs > found->timeMs))
            found = &entry;
    return found;
}

// The earliest entry, the first in file order of equal times.
const CKeyFrameIndex::Entry& Earliest(const std::vector<CKeyFrameIndex::Entry>& entries)
{
    const CKeyFrameIndex::Entry* found = &entries.front();
    for (const CKeyFrameIndex::Entry& entry : entries)
        if (entry.timeMs < found->timeMs)
            found = &entry;
    return *found;
}

}  // namespace

const CKeyFrameIndex::Entry* KeyFrameAt(const std::vector<CKeyFrameIndex::Entry>& entries, std::int64_t timeMs,
                                        bool next)
{
    if (entries.empty())
        return nullptr;
    const CKeyFrameIndex::Entry* before = LatestAtOrBefore(entries, timeMs);
    // Before every key frame: the earliest, whose group holds nothing up to
    // timeMs (with next too, so the span between them is empty).
    if (!before)
        return &Earliest(entries);
    if (!next)
        return before;
    // The key frame after its group in file order: what lies between them
    // holds the pictures of that group.
    return before + 1 < entries.data() + entries.size() ? before + 1 : nullptr;
}

}  // namespace PLAY_MODULE
