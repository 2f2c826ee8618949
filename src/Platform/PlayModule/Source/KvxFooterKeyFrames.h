#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

namespace PLAY_MODULE {

// Byte positions of the key frames that bound a span of a recording.
struct KeyFrameSpan {
    std::uint64_t first = 0;  // the key frame at or before the span's start
    std::uint64_t next = 0;   // the first after its end; the records' end when none is
    bool operator==(const KeyFrameSpan&) const = default;
};

// The bytes of the groups of a span's start and of its end: from whichever
// starts first in the file to the end of whichever ends last (a clock set
// back may write the later time first).
inline KeyFrameSpan GroupsOfSpan(const KeyFrameSpan& ofStart, const KeyFrameSpan& ofEnd)
{
    return {std::min(ofStart.first, ofEnd.first), std::max(ofStart.next, ofEnd.next)};
}

// The span [startMs, endMs] (UTC ms) of a ".kvx" from the key frames its
// footer names, without opening the recording, as the opened recording's
// lookups find it; nothing when the file has no footer that holds. A set
// stop flag (another thread's) ends the reads in slices: nothing then.
std::optional<KeyFrameSpan> KvxFooterKeyFrames(const std::string& path, std::int64_t startMs, std::int64_t endMs,
                                               const std::atomic<bool>* stop = nullptr);

}  // namespace PLAY_MODULE
