#pragma once

#include <cstdint>

#include "VideoWidgets/TimeLineDate.h"

// One local day of the time line as the clocks ran: 23, 24 or 25 hours
// long. Places on a bar stand for true time; labels give the clock time.
class CTimeLineDay {
public:
    explicit CTimeLineDay(const TimeLineDate& date);

    // Local midnight, seconds since 1970 UTC.
    std::int64_t Start() const { return m_start; }
    // Seconds until the next local midnight.
    std::int64_t Length() const { return m_length; }

    // The place of a time on a bar of the width (pixels from its left end).
    long long PlaceOf(std::int64_t time, long long width) const;
    // Seconds since the day's start at a place on a bar of the width.
    std::int64_t SecondsAt(long long place, long long width) const;
    // The clock's seconds since midnight at a time of the day; the day's
    // end reads 24:00:00.
    int ClockSeconds(std::int64_t time) const;

private:
    std::int64_t OffsetAt(std::int64_t time) const;

    std::int64_t m_start = 0;
    std::int64_t m_length = 86400;
    // The clocks' one change within the day, if any.
    std::int64_t m_change = 0;
    std::int64_t m_offsetBefore = 0;
    std::int64_t m_offsetAfter = 0;
};
