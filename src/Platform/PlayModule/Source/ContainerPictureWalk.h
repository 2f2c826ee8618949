#pragma once

#include "Platform/PlayModule/Source/RecordingPictures.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct AVPacket;

namespace PLAY_MODULE {

// The video pictures of a container file whose times step back somewhere
// (its recorder's clock set back), walked at open: the model that then gives
// its span, seeks and reverse play, as a ".kvx" recording's pictures do.
class CContainerPictureWalk {
public:
    // A packet's time in ms on its source's clock; nothing without a stamp.
    using TimeOf = std::function<std::optional<std::int64_t>(AVPacket&)>;

    // Nothing for a file whose times never step back by more than pictures
    // of one recording stand apart, or that holds no picture; nor for one
    // too large to walk at open (64 MiB, 4,096 pictures) unless its last
    // stamp reads before its first, or stepBackKnown (its index says so):
    // that one is walked whole (up to 2^22 pictures, 46 h at 25 fps).
    // Nothing either once cancel is set.
    static std::optional<CContainerPictureWalk> Walk(const std::string& path, int videoStream, const TimeOf& timeOf,
                                                     bool stepBackKnown = false,
                                                     const std::atomic<bool>* cancel = nullptr);

    // The earliest picture's time (damaged stamps left out) on the source's clock.
    std::int64_t EarliestMs() const { return m_earliestMs; }
    // The pictures, their times counted from the earliest one plus startMs.
    CRecordingPictures Pictures(std::int64_t startMs) const;

private:
    struct Stamped {
        std::int64_t timeMs;
        std::uint64_t position;
        bool key;
    };

    bool StepsBack() const;

    std::vector<Stamped> m_stamps;
    std::int64_t m_earliestMs = 0;
};

}  // namespace PLAY_MODULE
