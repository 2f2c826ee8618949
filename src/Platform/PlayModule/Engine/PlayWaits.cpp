#include "Platform/PlayModule/Engine/PlayWaits.h"

#include "Platform/PlayModule/Engine/FramePacer.h"

#include <algorithm>

namespace PLAY_MODULE {

namespace {

// A picture that would stand this long on the wall before it is due, or
// lies this much back from the one shown, follows a break in the recording
// (a pause, a resume after a crash, a step of the recorder's clock). Key
// frames alone and pictures kept at high speed lie further apart, but
// never stand this long.
constexpr std::int64_t kBreakMs = 1000;
constexpr auto kTakeOverSlice = std::chrono::milliseconds(20);

}  // namespace

CPlayWaits::Due CPlayWaits::UntilDue(std::unique_lock<std::mutex>& lock, std::condition_variable& wake, bool backward,
                                     bool standsReadied, const std::function<Facts()>& facts,
                                     const std::function<std::int64_t()>& usUntilDue)
{
    const Facts start = facts();
    for (bool first = true;; first = false) {
        const Facts now = first ? start : facts();
        if (now.stopped || now.backward != backward)
            return Due::Left;
        if (standsReadied && now.speed != start.speed)
            return Due::Left;
        const std::int64_t waitUs = usUntilDue();
        if (waitUs <= 0)
            return first ? Due::AtOnce : Due::AfterWait;
        wake.wait_for(lock, CFramePacer::WaitSlice(waitUs));
    }
}

bool CPlayWaits::ForTakeOvers(std::unique_lock<std::mutex>& lock, std::condition_variable& wake, std::int64_t nowUs,
                              std::int64_t& fromUs, const std::function<bool()>& stopped)
{
    if (fromUs == INT64_MIN)
        fromUs = nowUs;
    if (nowUs - fromUs >= kTakeOverWaitUs)
        return false;
    wake.wait_for(lock, kTakeOverSlice, stopped);
    return true;
}

bool CPlayWaits::FollowsBreak(std::int64_t aheadMs, double speed, std::int64_t backMs)
{
    const double aheadWallMs = double(aheadMs) / std::max(1.0, speed);
    return aheadWallMs > double(kBreakMs) || backMs > kBreakMs;
}

}  // namespace PLAY_MODULE
