/*
 * Decides when frames are due and when late ones may go unshown, against a followed clock and the
 * wall time of a steady source. The static checks take a lateness in microseconds and the play
 * speed. The only state is the wall time of the last shown frame: MarkShown sets it, Forget clears
 * it, and ShownRecently compares it with now.
 */
#include "Platform/PlayModule/Engine/FramePacer.h"

#include <algorithm>

namespace PLAY_MODULE {

namespace {

constexpr auto kWaitSlice = std::chrono::milliseconds(20);
constexpr std::int64_t kLateDropUs = 80'000;
constexpr double kLateDropMediaMs = 1000.0;
constexpr std::int64_t kResyncUs = 1'000'000;
constexpr std::int64_t kFarBehindUs = 500'000;
constexpr std::int64_t kShowAtLeastEveryUs = 500'000;

std::int64_t WallUs()
{
    return CSteadyTimeSource::Instance()->NowUs();
}

}  // namespace

std::int64_t CFramePacer::UsUntilDue(const FollowedClock& followed, std::int64_t fileMs)
{
    const std::int64_t waitUs = followed.UsUntil(fileMs);
    // Only an own clock more than a second behind, at 1X or slower, is set to the frame's time;
    // the wait is still returned, e.g. -1'500'000 at 1X moves the clock.
    if (waitUs <= 0 && followed.own && -waitUs > kResyncUs && followed.clock.Speed() <= 1.0)
        followed.clock.Set(followed.ClockMs(fileMs));
    return waitUs;
}

std::chrono::microseconds CFramePacer::WaitSlice(std::int64_t usUntilDue)
{
    return std::min<std::chrono::microseconds>(std::chrono::microseconds(usUntilDue), kWaitSlice);
}

bool CFramePacer::IsLate(std::int64_t lateUs, double speed, bool grouped)
{
    // Wall lateness scaled to media time: 50 ms late at 4X is 200 media ms, under both limits; 300
    // ms at 4X is 1200 media ms, late.
    const double lateMediaMs = double(lateUs) * speed / 1000.0;
    return (speed > 1.0 || grouped) && (lateUs >= kLateDropUs || lateMediaMs >= kLateDropMediaMs);
}

bool CFramePacer::SkipsToKeyFrame(double speed)
{
    return speed > 1.0;
}

bool CFramePacer::IsFarBehind(std::int64_t lateUs)
{
    return lateUs >= kFarBehindUs;
}

bool CFramePacer::ShownRecently() const
{
    return WallUs() - m_lastShownUs <= kShowAtLeastEveryUs;
}

void CFramePacer::MarkShown()
{
    m_lastShownUs = WallUs();
}

void CFramePacer::Forget()
{
    m_lastShownUs = 0;
}

}  // namespace PLAY_MODULE
