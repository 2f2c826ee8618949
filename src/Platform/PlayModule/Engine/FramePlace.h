#pragma once

#include <cstdint>
#include <tuple>

struct AVFrame;

namespace PLAY_MODULE {

// Where a picture lies in forward play's order: the byte position of its
// group's key frame and its number among the group's pictures as the
// decoder hands them out (decoding always starts at a key frame), with its
// time. Reverse play goes by it, so that it walks the file's groups in the
// opposite order of forward play whatever their times. A place whose group
// is not known (a moment of a clock) goes by its time.
struct FramePlace {
    std::int64_t groupPos = -1;
    std::int64_t number = 0;
    std::int64_t timeMs = 0;

    bool Known() const { return groupPos >= 0; }
    // Forward play shows this before other.
    bool Before(const FramePlace& other) const
    {
        if (Known() && other.Known())
            return std::tie(groupPos, number) < std::tie(other.groupPos, other.number);
        return timeMs < other.timeMs;
    }
    bool operator==(const FramePlace&) const = default;
};

// The place a decoded frame was given (its time is timeMs); one without
// any has no known group.
FramePlace PlaceOfFrame(const AVFrame& frame, std::int64_t timeMs);
void SetFramePlace(AVFrame& frame, std::int64_t groupPos, std::int64_t number);

}  // namespace PLAY_MODULE
