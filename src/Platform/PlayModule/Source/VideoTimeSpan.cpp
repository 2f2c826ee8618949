/*
 * Keeps the earliest and latest video times while holding one time back. Each new time judges the
 * pending one against the last taken time, and a lone stamp is dropped. Finish takes the final
 * pending time.
 */
#include "Platform/PlayModule/Source/VideoTimeSpan.h"

#include "Platform/PlayModule/Engine/FrameTimeline.h"

#include <algorithm>

namespace PLAY_MODULE {

void CVideoTimeSpan::Add(std::int64_t timeMs)
{
    if (m_pending) {
        // A dropped stamp leaves m_before unchanged, so the next judgment still uses the last time
        // that was taken.
        if (m_before && CFrameTimeline::IsLoneStamp(*m_before, *m_pending, timeMs)) {
            m_pending = timeMs;
            return;
        }
        Take(*m_pending);
    }
    m_pending = timeMs;
}

void CVideoTimeSpan::Finish()
{
    if (m_pending)
        Take(*m_pending);
    m_pending.reset();
}

void CVideoTimeSpan::Take(std::int64_t timeMs)
{
    m_before = timeMs;
    m_earliest = std::min(m_earliest.value_or(timeMs), timeMs);
    m_latest = std::max(m_latest.value_or(timeMs), timeMs);
}

}  // namespace PLAY_MODULE
