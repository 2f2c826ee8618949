/*
 * Measures one local day as the clocks ran it. The constructor takes the day's true length from
 * the next day's local midnight. When the UTC offsets at the day's two ends differ, it searches
 * out the second the offset changed. Bar places map to true seconds in proportion to that length,
 * and ClockSeconds adds the offset change back for labels.
 */
#include "VideoWidgets/TimeLineDay.h"

#include <ctime>

namespace {

constexpr std::int64_t kNominalDay = 86400;

std::int64_t UtcOffset(std::int64_t time)
{
    const std::time_t t = static_cast<std::time_t>(time);
    std::tm tm{};
    return localtime_r(&t, &tm) ? tm.tm_gmtoff : 0;
}

TimeLineDate NextDate(const TimeLineDate& date)
{
    std::tm tm{};
    tm.tm_year = date.year - 1900;
    tm.tm_mon = date.month - 1;
    tm.tm_mday = date.day + 1;
    tm.tm_hour = 12;
    tm.tm_isdst = -1;
    if (timegm(&tm) == static_cast<std::time_t>(-1))
        return date;
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

}  // namespace

CTimeLineDay::CTimeLineDay(const TimeLineDate& date) : m_start(LocalMidnight(date))
{
    // On a day the clocks go forward, next - m_start is 82800, an hour short of 86400.
    const std::int64_t next = LocalMidnight(NextDate(date));
    // A day the clocks cannot hold keeps its nominal length.
    if (next - m_start >= kNominalDay / 2 && next - m_start <= kNominalDay * 3 / 2)
        m_length = next - m_start;
    m_offsetBefore = UtcOffset(m_start);
    m_offsetAfter = UtcOffset(m_start + m_length);
    m_change = m_start + m_length;
    if (m_offsetBefore == m_offsetAfter)
        return;
    // The first second of the new offset.
    std::int64_t low = m_start, high = m_start + m_length;
    // low always keeps the old offset and high the new one; halving ends with them one second
    // apart.
    while (high - low > 1) {
        const std::int64_t middle = low + (high - low) / 2;
        (UtcOffset(middle) == m_offsetBefore ? low : high) = middle;
    }
    m_change = high;
}

std::int64_t CTimeLineDay::OffsetAt(std::int64_t time) const
{
    return time < m_change ? m_offsetBefore : m_offsetAfter;
}

long long CTimeLineDay::PlaceOf(std::int64_t time, long long width) const
{
    return (time - m_start) * width / m_length;
}

std::int64_t CTimeLineDay::SecondsAt(long long place, long long width) const
{
    return width <= 0 ? 0 : place * m_length / width;
}

int CTimeLineDay::ClockSeconds(std::int64_t time) const
{
    // With the clocks an hour forward since 02:00, a time 10800 s after midnight reads 10800 +
    // 3600 = 14400, which is 04:00.
    return static_cast<int>(time - m_start + OffsetAt(time) - m_offsetBefore);
}
