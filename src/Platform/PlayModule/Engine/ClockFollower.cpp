#include "Platform/PlayModule/Engine/ClockFollower.h"

#include "Platform/PlayModule/Engine/FramePacer.h"

namespace PLAY_MODULE {

bool CClockFollower::WaitUntilDue(std::int64_t timeMs, bool backward, bool standsReadied, bool* dueAtOnce)
{
    std::unique_lock lock = m_host.LockState();
    // The group may swap the clock while the wait has the lock released.
    const CPlayWaits::Due due = CPlayWaits::UntilDue(
        lock, m_host.Wake(), backward, standsReadied, [this] { return m_host.WaitFacts(); },
        [&] {
            const FollowedClock followed = m_host.Followed();
            return CFramePacer::UsUntilDue(followed, timeMs);
        });
    if (dueAtOnce)
        *dueAtOnce = due == CPlayWaits::Due::AtOnce;
    return due != CPlayWaits::Due::Left;
}

bool CClockFollower::DueNow(std::int64_t timeMs) const
{
    const std::unique_lock lock = m_host.LockState();
    return m_host.Followed().LateUs(timeMs) >= 0;
}

std::int64_t CClockFollower::LateUs(std::int64_t timeMs) const
{
    const std::unique_lock lock = m_host.LockState();
    return m_host.Followed().LateUs(timeMs);
}

double CClockFollower::Speed() const
{
    const std::unique_lock lock = m_host.LockState();
    return m_host.Followed().clock.Speed();
}

bool CClockFollower::InGroup() const
{
    const std::unique_lock lock = m_host.LockState();
    return !m_host.Followed().own;
}

bool CClockFollower::IsLate(std::int64_t timeMs) const
{
    return CFramePacer::IsLate(LateUs(timeMs), Speed());
}

CLatePictures::Lateness CClockFollower::Lateness(std::int64_t timeMs) const
{
    CLatePictures::Lateness late;
    late.lateUs = LateUs(timeMs);
    late.speed = Speed();
    late.inGroup = InGroup();
    return late;
}

// Playing alone, a break in the recording is passed over: its own clock
// goes to the picture after it. A group's clock runs on, so a member holds
// its last picture until the group's moment reaches the next one.
void CClockFollower::PassOverBreak(std::int64_t timeMs, std::int64_t currentMs)
{
    const std::unique_lock lock = m_host.LockState();
    const FollowedClock followed = m_host.Followed();
    if (!followed.own || followed.clock.IsPaused())
        return;
    const std::int64_t direction = m_host.WaitFacts().backward ? -1 : 1;
    const std::int64_t aheadMs = direction * (timeMs - followed.clock.NowMs());
    if (CPlayWaits::FollowsBreak(aheadMs, followed.clock.Speed(), direction * (currentMs - timeMs)))
        followed.clock.Set(timeMs);
}

// A group member far behind the group (a slow decoder, a long read) never
// makes the others wait.
std::optional<std::int64_t> CClockFollower::MomentFarAhead(std::int64_t timeMs) const
{
    const std::unique_lock lock = m_host.LockState();
    const FollowedClock followed = m_host.Followed();
    if (followed.own || !CFramePacer::IsFarBehind(followed.LateUs(timeMs)))
        return std::nullopt;
    return followed.MomentMs();
}

}  // namespace PLAY_MODULE
