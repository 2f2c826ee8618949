#pragma once

#include "Platform/PlayModule/Engine/FramePlace.h"

#include <cstdint>
#include <optional>

namespace PLAY_MODULE {

// What playing one picture a call asks of the engine either way, on the
// play thread.
class IPlayOnceHost {
public:
    // The shown picture's time.
    virtual std::int64_t CurrentTimeMs() const = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // A file readied to take over stands on a paused clock.
    virtual bool ClockStands() const = 0;
    virtual double Speed() const = 0;
    // On a group's clock: true where play left file order (CRunSchedule).
    virtual bool KeepsToRuns(const std::optional<FramePlace>& next) = 0;
    virtual void ReachedEndPlaying(bool backward) = 0;
    // A member far behind its group goes to the group's moment.
    virtual bool CatchUpWithGroup(std::int64_t timeMs) = 0;
    // The shown picture's place, without showing one.
    virtual void NoteShown(const FramePlace& place) = 0;

protected:
    ~IPlayOnceHost() = default;
};

}  // namespace PLAY_MODULE
