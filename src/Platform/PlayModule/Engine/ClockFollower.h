#pragma once

#include "Platform/PlayModule/Engine/FollowedClock.h"
#include "Platform/PlayModule/Engine/LatePictures.h"
#include "Platform/PlayModule/Engine/PlayWaits.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>

namespace PLAY_MODULE {

// What following the clock asks of the engine; "held": called with the
// engine's lock held.
class IClockFollowerHost {
public:
    virtual std::unique_lock<std::mutex> LockState() const = 0;
    // Notified on every request, pause, turn and change of clock.
    virtual std::condition_variable& Wake() = 0;
    virtual FollowedClock Followed() const = 0;  // held
    virtual CPlayWaits::Facts WaitFacts() const = 0;  // held

protected:
    ~IClockFollowerHost() = default;
};

// A player's pictures against the clock it follows (its own or its
// group's): the wait for one to come due, how late one is, a break in the
// recording passed over, and how far behind its group a member fell.
class CClockFollower {
public:
    explicit CClockFollower(IClockFollowerHost& host) : m_host(host) {}

    // For a picture of play backward or forward (standsReadied: forward,
    // before the first picture); false when the wait was left. dueAtOnce:
    // set when the picture was due without a wait.
    bool WaitUntilDue(std::int64_t timeMs, bool backward, bool standsReadied, bool* dueAtOnce = nullptr);
    bool DueNow(std::int64_t timeMs) const;
    std::int64_t LateUs(std::int64_t timeMs) const;
    bool IsLate(std::int64_t timeMs) const;
    CLatePictures::Lateness Lateness(std::int64_t timeMs) const;
    // Playing alone, a break in the recording is passed over (currentMs: the
    // shown picture's time).
    void PassOverBreak(std::int64_t timeMs, std::int64_t currentMs);
    // A group member far behind its group: the group's moment in file time.
    std::optional<std::int64_t> MomentFarAhead(std::int64_t timeMs) const;
    // Following a group's clock.
    bool InGroup() const;

private:
    double Speed() const;

    IClockFollowerHost& m_host;
};

}  // namespace PLAY_MODULE
