/*
 * Tracks the key frames fed to the decoder and gives a group's span from the best source it knows,
 * which the speed checks below rely on.
 */
#include "Platform/PlayModule/Engine/GroupSpans.h"

namespace PLAY_MODULE {

bool CGroupSpans::NoteKeyFed(std::int64_t timeMs)
{
    // Only a later key frame in the same row sets the interval: keys fed at 1000 and then 3000
    // give 2000.
    if (m_lastKeyFedMs != INT64_MIN && timeMs > m_lastKeyFedMs)
        m_keyIntervalMs = timeMs - m_lastKeyFedMs;
    m_lastKeyFedMs = timeMs;
    // The count is read before it grows, so only the first call returns true.
    return m_keyFramesFed++ == 0;
}

std::int64_t CGroupSpans::SpanMs() const
{
    if (m_wholeGroupMs > 0)
        return m_wholeGroupMs;
    if (m_keyIntervalMs > 0)
        return m_keyIntervalMs;
    const auto index = m_keyIndex ? m_keyIndex->Get() : nullptr;
    if (!index || index->entries.size() < 2)
        return m_followedMs;
    // Key frames at 0 and 6000 over four entries give 6000 / 3 = 2000 ms.
    return (index->entries.back().timeMs - index->entries.front().timeMs) / std::int64_t(index->entries.size() - 1);
}

bool CGroupSpans::KeyFramesComeOften(double speed) const
{
    const std::int64_t spanMs = SpanMs();
    // With a 2000 ms span, 16X gives 125 ms (often) and 8X gives 250 ms (not often).
    return speed > 1.0 && spanMs > 0 && double(spanMs) / speed <= kKeysOnlyHoldMs;
}

bool CGroupSpans::KeyFrameOnTheWay(std::int64_t momentMs) const
{
    return m_keyIntervalMs > 0 && m_lastKeyFedMs != INT64_MIN && momentMs >= m_lastKeyFedMs + m_keyIntervalMs;
}

}  // namespace PLAY_MODULE
