#pragma once

#include "Platform/PlayModule/Engine/PlayClock.h"

#include <cstdint>

namespace PLAY_MODULE {

// The clock a player follows, its own or its group's (whose time is offsetMs
// + file time), as read under the engine's lock: the group may swap it.
struct FollowedClock {
    // A group's clock turns before its members do: until the follower has
    // turned too, its pictures are neither due nor late.
    static constexpr std::int64_t kTurningUs = 20000;

    CPlayClock& clock;
    bool own = true;
    std::int64_t offsetMs = 0;
    bool backward = false;  // the follower's play direction

    std::int64_t ClockMs(std::int64_t fileMs) const { return fileMs + offsetMs; }
    // The clock's moment in file time.
    std::int64_t MomentMs() const { return clock.NowMs() - offsetMs; }
    std::int64_t UsUntil(std::int64_t fileMs) const
    {
        return clock.IsBackward() != backward ? kTurningUs : clock.UsUntil(ClockMs(fileMs));
    }
    std::int64_t LateUs(std::int64_t fileMs) const { return -UsUntil(fileMs); }
};

}  // namespace PLAY_MODULE
