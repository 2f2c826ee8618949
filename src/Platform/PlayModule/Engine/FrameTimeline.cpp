#include "Platform/PlayModule/Engine/FrameTimeline.h"

#include <algorithm>

namespace PLAY_MODULE {

namespace {

// A stamp this far outside the file is damage.
constexpr std::int64_t kMaxGapMs = 10'000;
// The furthest a container's clock steps, forward or back, within a file
// (a clock set by half a day); a run of stamps further off is damage.
constexpr std::int64_t kMaxClockStepMs = 12 * 3'600'000;
// The most a stamp may lie after the frame before it without the next
// frame bearing it out.
constexpr std::int64_t kMaxStepMs = 1'000;
// Key frames fed that a frame out of the decoder may still belong to.
constexpr std::size_t kKeysKept = 8;

}  // namespace

void CFrameTimeline::Restart(std::int64_t fromMs)
{
    m_restartMs = fromMs;
    m_placed = 0;
    m_lastMs.reset();
    m_lastSaneMs.reset();
    m_lastStampMs.reset();
    m_awaiting = 0;
    m_keysFed.clear();
    m_lastPlace = GroupPlace();
}

void CFrameTimeline::KeyFed(std::int64_t position)
{
    if (position < 0 || (!m_keysFed.empty() && position <= m_keysFed.back()))
        return;
    m_keysFed.push_back(position);
    if (m_keysFed.size() > kKeysKept)
        m_keysFed.pop_front();
}

CFrameTimeline::GroupPlace CFrameTimeline::PlaceNext(std::int64_t packetPos)
{
    std::int64_t group = m_keysFed.empty() ? -1 : m_keysFed.back();
    for (auto it = m_keysFed.rbegin(); packetPos >= 0 && it != m_keysFed.rend(); ++it) {
        group = *it;
        if (*it <= packetPos)
            break;
    }
    const bool sameGroup = group >= 0 && group == m_lastPlace.groupPos;
    m_lastPlace = {group, sameGroup ? m_lastPlace.number + 1 : 0};
    return m_lastPlace;
}

std::int64_t CFrameTimeline::Place(std::optional<std::int64_t> stampMs, std::int64_t frameMs)
{
    const bool sane = stampMs && Sane(*stampMs, frameMs);
    const std::int64_t timeMs = sane ? *stampMs : m_lastMs ? *m_lastMs + frameMs : m_restartMs;
    // A far stamp waits for the next one to bear it out, and so do the frames after it.
    const bool awaited = m_awaiting > 0 || (stampMs && m_lastSaneMs && MayStep(*stampMs));
    m_awaiting = !sane && awaited ? m_awaiting + 1 : 0;
    if (sane)
        m_lastSaneMs = timeMs;
    m_lastMs = timeMs;
    m_lastStampMs = stampMs;
    ++m_placed;
    return timeMs;
}

bool CFrameTimeline::IsLoneStamp(std::int64_t beforeMs, std::int64_t stampMs, std::int64_t afterMs)
{
    return !AreNear(beforeMs, stampMs) && !AreNear(stampMs, afterMs) && AreNear(beforeMs, afterMs);
}

bool CFrameTimeline::IsFarEdgeStamp(std::int64_t edgeMs, std::int64_t nearMs, std::int64_t pastMs)
{
    return !AreNear(edgeMs, nearMs) && AreNear(nearMs, pastMs);
}

bool CFrameTimeline::AreNear(std::int64_t aMs, std::int64_t bMs)
{
    return aMs - bMs <= kMaxStepMs && bMs - aMs <= kMaxStepMs;
}

bool CFrameTimeline::WithinClockStep(std::int64_t aMs, std::int64_t bMs)
{
    return aMs - bMs <= kMaxClockStepMs && bMs - aMs <= kMaxClockStepMs;
}

bool CFrameTimeline::InFile(std::int64_t stampMs) const
{
    return stampMs >= -kMaxGapMs && (m_durationMs <= 0 || stampMs <= m_durationMs + kMaxGapMs);
}

// A stamp off the last sane one by more than a step between two frames and
// no more than the clock steps: a gap or a step of the clock when the next
// stamp follows it.
bool CFrameTimeline::MayStep(std::int64_t stampMs) const
{
    return InFile(stampMs) && !AreNear(*m_lastSaneMs, stampMs) && WithinClockStep(*m_lastSaneMs, stampMs);
}

// Before the anchor, any stamp within the file; then later than the last
// sane stamp, and near the frame before: at most one frame back (a frame
// placed after it may have been given too late a time) and not much later;
// or just after the stamp before when that one may have been a gap or a
// step of the clock (MayStep), forward or back: a lone far stamp is damage.
bool CFrameTimeline::Sane(std::int64_t stampMs, std::int64_t frameMs) const
{
    if (m_recordedTimes)
        return true;
    if (!InFile(stampMs))
        return false;
    if (!m_lastSaneMs)
        return true;
    const std::int64_t reachMs = std::max(kMaxStepMs, 2 * frameMs);
    const bool nearLast = stampMs >= *m_lastMs - frameMs && stampMs <= *m_lastMs + reachMs;
    if (stampMs > *m_lastSaneMs && nearLast)
        return true;
    const bool followsStamp = m_lastStampMs && stampMs > *m_lastStampMs && stampMs <= *m_lastStampMs + reachMs;
    const bool afterNearStamp = stampMs > *m_lastSaneMs && AreNear(*m_lastSaneMs, *m_lastStampMs);
    return followsStamp && (afterNearStamp || MayStep(*m_lastStampMs));
}

}  // namespace PLAY_MODULE
