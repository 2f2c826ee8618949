#pragma once

#include "Platform/PlayModule/Engine/PlayClock.h"

#include <cstdint>

namespace PLAY_MODULE {

// The clock a player follows, its own or its group's (whose time is offsetMs
// + file time), as read under the engine's lock: the group may swap it.
struct FollowedClock {
    CPlayClock& clock;
    bool own = true;
    std::int64_t offsetMs = 0;

    std::int64_t ClockMs(std::int64_t fileMs) const { return fileMs + offsetMs; }
    // The clock's moment in file time.
    std::int64_t MomentMs() const { return clock.NowMs() - offsetMs; }
    std::int64_t LateUs(std::int64_t fileMs) const { return -clock.UsUntil(ClockMs(fileMs)); }
};

}  // namespace PLAY_MODULE
