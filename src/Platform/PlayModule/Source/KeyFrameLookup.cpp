#include "Platform/PlayModule/Source/KeyFrameLookup.h"

namespace PLAY_MODULE {

namespace {

// The latest entry at or before timeMs, the last in file order of equal
// times; null when every entry is later.
const CKeyFrameIndex::Entry* LatestAtOrBefore(const std::vector<CKeyFrameIndex::Entry>& entries,
                                              std::int64_t timeMs)
{
    const CKeyFrameIndex::Entry* found = nullptr;
    for (const CKeyFrameIndex::Entry& entry : entries)
        if (entry.timeMs <= timeMs && (!found || entry.timeMs >= found->timeMs))
            found = &entry;
    return found;
}

}  // namespace

const CKeyFrameIndex::Entry* KeyFrameAt(const std::vector<CKeyFrameIndex::Entry>& entries, std::int64_t timeMs,
                                        bool next)
{
    if (entries.empty())
        return nullptr;
    const CKeyFrameIndex::Entry* before = LatestAtOrBefore(entries, timeMs);
    if (!next)
        return before ? before : &entries.front();
    // The next in file order from the one of that time: what lies between
    // them holds every picture up to timeMs that follows it in the file.
    for (auto it = entries.begin() + (before ? before - entries.data() : 0); it != entries.end(); ++it)
        if (it->timeMs > timeMs)
            return &*it;
    return nullptr;
}

}  // namespace PLAY_MODULE
