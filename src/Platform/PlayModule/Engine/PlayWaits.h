#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace PLAY_MODULE {

// The play thread's waits on its clock: for a picture to come due, and,
// standing readied, while other windows turn or take over. Every wait ends
// on a request or a stop; the engine's lock is held except while waiting.
class CPlayWaits {
public:
    // The engine's state that ends a wait, read under its lock.
    struct Facts {
        bool stopped = false;  // quit, a request queued, paused or not playing
        bool backward = false;
        double speed = 1.0;
    };
    enum class Due { Left, AtOnce, AfterWait };

    // The longest a file readied backward puts its decoding off for turns.
    static constexpr std::int64_t kTakeOverWaitUs = 2'000'000;

    // Until usUntilDue comes to 0, for a picture made for play backward or
    // forward. Play turned the other way, before the wait or during it,
    // leaves the wait (a group's clock turned past the picture would hold
    // the turn until it came back to it); so does a speed set while a
    // readied file stands (standsReadied): it decodes ahead again for that
    // speed.
    static Due UntilDue(std::unique_lock<std::mutex>& lock, std::condition_variable& wake, bool backward,
                        bool standsReadied, const std::function<Facts()>& facts,
                        const std::function<std::int64_t()>& usUntilDue);
    // Standing readied while a window turns or takes over, counted from
    // fromUs (set at the first call): true while it still waits, after a
    // short wait on wake (ended by stopped).
    static bool ForTakeOvers(std::unique_lock<std::mutex>& lock, std::condition_variable& wake, std::int64_t nowUs,
                             std::int64_t& fromUs, const std::function<bool()>& stopped);
    // Playing alone on a running clock, a picture this far from the clock's
    // moment, or back from the one shown, follows a break in the recording.
    static bool FollowsBreak(std::int64_t aheadMs, double speed, std::int64_t backMs);
};

}  // namespace PLAY_MODULE
