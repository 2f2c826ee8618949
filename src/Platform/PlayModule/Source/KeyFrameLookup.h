#pragma once

#include <cstdint>
#include <vector>

#include "Platform/PlayModule/Source/KeyFrameIndex.h"

namespace PLAY_MODULE {

// The one rule for the key frame of a time in an index's entries (in file
// order; their times may go back), as CRecordingPictures: without next, the
// latest at or before timeMs, the first in file order of equal times; with
// next, the entry after that one in file order, where its group ends. When
// all are later, the earliest entry either way (an empty span).
// Null when there is none: no entries, or that one is the last.
const CKeyFrameIndex::Entry* KeyFrameAt(const std::vector<CKeyFrameIndex::Entry>& entries, std::int64_t timeMs,
                                        bool next);
// Position of the entry after entry (one of entries); end for the last.
inline std::uint64_t NextPosition(const std::vector<CKeyFrameIndex::Entry>& entries,
                                  const CKeyFrameIndex::Entry* entry, std::uint64_t end)
{
    return entry + 1 < entries.data() + entries.size() ? entry[1].position : end;
}

}  // namespace PLAY_MODULE
