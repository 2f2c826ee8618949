/*
 * Checks CSFDateTime and the free time helpers, which convert between calendar fields and a 32-bit
 * count of seconds in local time. ToTime and FromTime convert in each direction. MakeTime,
 * MakeLocalTime and ReadLocalTime take the fields directly. Field results are compared with ToTime
 * and with localtime_r. The clock-change test sets a fixed zone, so its expected counts hold in
 * any zone the test runs in.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>

#include "Base/SFDateTime.h"
#include "Support/ScopedTimeZone.h"

using SF_SOFT_BASE::CSFDateTime;

// Any year from 2038 on gives the count of the same moment in 2037. The result therefore stays
// positive and at most 0x7FFFFFFF, the largest signed 32-bit value.
TEST(DateTimeTest, YearsFrom2038OnConvertAs2037)
{
    CSFDateTime later(2040, 6, 1, 12, 0, 0);
    CSFDateTime capped(2037, 6, 1, 12, 0, 0);
    EXPECT_EQ(later.ToTime(), capped.ToTime());
    EXPECT_GT(capped.ToTime(), 0u);
    EXPECT_LE(capped.ToTime(), 0x7FFFFFFFu);
}

// A default-constructed value has every field at zero, and ToTime maps that to 0 rather than to
// some date.
TEST(DateTimeTest, AllZeroFieldsGiveZero)
{
    CSFDateTime zero;
    EXPECT_EQ(zero.ToTime(), 0u);
}

// 0 is MakeTime's failure value. The years 1899 and 3001, months 0 and 13, and any negative day,
// hour, minute or second all give it. Day 0 is not refused but normalised.
TEST(DateTimeTest, MakeTimeRangeChecks)
{
    EXPECT_EQ(CSFDateTime::MakeTime(1899, 5, 5, 0, 0, 0), 0);
    EXPECT_EQ(CSFDateTime::MakeTime(3001, 5, 5, 0, 0, 0), 0);
    EXPECT_EQ(CSFDateTime::MakeTime(2013, 13, 1, 0, 0, 0), 0);
    EXPECT_EQ(CSFDateTime::MakeTime(2013, 0, 1, 0, 0, 0), 0);
    EXPECT_EQ(CSFDateTime::MakeTime(2013, 5, -1, 0, 0, 0), 0);
    EXPECT_EQ(CSFDateTime::MakeTime(2013, 5, 1, -1, 0, 0), 0);
    EXPECT_EQ(CSFDateTime::MakeTime(2013, 5, 1, 0, -1, 0), 0);
    EXPECT_EQ(CSFDateTime::MakeTime(2013, 5, 1, 0, 0, -1), 0);
    // Day 0 is the last day of the month before.
    EXPECT_EQ(static_cast<std::uint32_t>(CSFDateTime::MakeTime(2013, 2, 0, 0, 0, 0)),
              CSFDateTime(2013, 1, 31, 0, 0, 0).ToTime());
    // The clamp to 2037 applies in MakeTime as well, not only in ToTime.
    EXPECT_EQ(CSFDateTime::MakeTime(2040, 1, 1, 0, 0, 0), CSFDateTime::MakeTime(2037, 1, 1, 0, 0, 0));
    // MakeLocalTime returns the same count as ToTime, read as a signed 32-bit value.
    EXPECT_EQ(SF_SOFT_BASE::MakeLocalTime(2013, 2, 3, 4, 5, 6),
              static_cast<std::int32_t>(CSFDateTime(2013, 2, 3, 4, 5, 6).ToTime()));
}

TEST(DateTimeTest, FromTimeThenToTimeRoundTrips)
{
    CSFDateTime endOf2037(2037, 12, 31, 23, 59, 59);
    const std::uint32_t last = endOf2037.ToTime();
    // The step is 86400 * 37 + 3613 = 3,200,413 seconds. It is not a whole number of days, so the
    // hour, minute and second of the samples keep changing across the whole range. FromTime
    // returns the count it was given.
    for (std::uint64_t t = 0; t <= last; t += 86400 * 37 + 3613) {
        CSFDateTime dt;
        EXPECT_EQ(dt.FromTime(static_cast<std::uint32_t>(t)), t);
        EXPECT_EQ(dt.ToTime(), t) << dt.year << "-" << dt.month << "-" << dt.day;
    }
    CSFDateTime dt;
    dt.FromTime(last);
    // The last second of 2037 maps back to exactly those fields, so the top of the range is
    // covered too.
    EXPECT_EQ(dt, endOf2037);
}

// The fields are local calendar fields: localtime_r of the count gives back the same year, month
// and day.
TEST(DateTimeTest, FieldsFollowTheLocalCalendar)
{
    CSFDateTime dt(2013, 5, 6, 7, 8, 9);
    CSFDateTime back;
    back.FromTime(dt.ToTime());
    EXPECT_EQ(back, dt);
    std::time_t t = dt.ToTime();
    std::tm tm{};
    localtime_r(&t, &tm);
    EXPECT_EQ(tm.tm_year + 1900, 2013);
    EXPECT_EQ(tm.tm_mon + 1, 5);
    EXPECT_EQ(tm.tm_mday, 6);
}

// 25 hours rather than 24 leave room for a day made one hour longer by a clock change.
TEST(DateTimeTest, TodayStartIsLocalMidnightOfToday)
{
    std::int32_t midnight = SF_SOFT_BASE::GetTodayStartTime();
    CSFDateTime dt;
    dt.FromTime(static_cast<std::uint32_t>(midnight));
    EXPECT_EQ(dt.hour, 0);
    EXPECT_EQ(dt.minute, 0);
    EXPECT_EQ(dt.second, 0);
    std::int64_t now = std::time(nullptr);
    EXPECT_LE(midnight, now);
    EXPECT_GT(midnight, now - 25 * 3600);
}

// 597000 hours is about 68 years past the end of 2037, far beyond a signed 32-bit count. The
// result must be 0, not a wrapped negative value. The unsigned ToTime result gives 0 as well.
TEST(DateTimeTest, FieldsBeyondTheTimeRangeGiveZeroNotAWrappedTime)
{
    // Loose fields normalise far past 2038: the value no longer fits.
    EXPECT_EQ(CSFDateTime::MakeTime(2037, 12, 31, 597000, 0, 0), 0);
    EXPECT_EQ(CSFDateTime::MakeTime(2037, 12, 65535, 65535, 65535, 65535), 0);
    EXPECT_EQ(CSFDateTime(2037, 12, 31, 1200000, 0, 0).ToTime(), 0u);
    // A time just past the end of 2037 is still fine.
    EXPECT_EQ(CSFDateTime::MakeTime(2037, 12, 31, 24, 0, 0),
              static_cast<std::int32_t>(CSFDateTime(2037, 12, 31, 0, 0, 0).ToTime()) + 86400);
}

// The most negative int32 in the year or the month gives 0 from both MakeTime and ToTime.
TEST(DateTimeTest, ExtremeFieldValuesAreRejectedWithoutOverflow)
{
    constexpr std::int32_t lowest = INT32_MIN;
    EXPECT_EQ(CSFDateTime::MakeTime(lowest, 1, 1, 0, 0, 0), 0);
    EXPECT_EQ(CSFDateTime(lowest, 1, 1, 0, 0, 0).ToTime(), 0u);
    EXPECT_EQ(CSFDateTime(2013, lowest, 1, 0, 0, 0).ToTime(), 0u);
}

// A local time the clocks go back over names two times, one they skip
// reads with the offset from before; neither depends on earlier conversions.
TEST(DateTimeTest, ClockChangeHoursReadTheSameWhateverCameBefore)
{
    ScopedTimeZone zone("Europe/Berlin");
    using SF_SOFT_BASE::ReadLocalTime;
    const std::int64_t back = 1792890000;  // 2026-10-25 01:00 UTC
    // Each pass first converts a different hour: 01:00 before the change, then 03:00 after it,
    // then 02:00 inside it. The readings must not rest on what the runtime remembered from the
    // call before.
    for (int hour : {1, 3, 2}) {
        CSFDateTime(2026, 10, 25, hour, 0, 0).ToTime();  // warms the runtime's guess
        // 02:30 on this day happens twice. earlier is the summer-time reading (back - 1800), later
        // the winter-time one (back + 1800), and ToTime takes the earlier.
        const auto readings = ReadLocalTime(2026, 10, 25, 2, 30, 0);
        EXPECT_EQ(readings.earlier, back - 1800);
        EXPECT_EQ(readings.later, back + 1800);
        EXPECT_EQ(CSFDateTime(2026, 10, 25, 2, 30, 0).ToTime(), back - 1800);
        // Nearest picks the reading closest to the given range. The range back+600..back+3000
        // holds back+1800. The range back-9000..back-7000 lies nearer to back-1800.
        EXPECT_EQ(readings.Nearest(back + 600, back + 3000), back + 1800);
        EXPECT_EQ(readings.Nearest(back - 9000, back - 7000), back - 1800);
    }
    const auto skipped = ReadLocalTime(2026, 3, 29, 2, 30, 0);  // read as 01:30 UTC, 03:30 summer time
    EXPECT_FALSE(skipped.IsAmbiguous());
    EXPECT_EQ(skipped.earlier, 1774746000 + 1800);
    // 03:30 comes after the repeated hour, so it has only one reading.
    EXPECT_FALSE(ReadLocalTime(2026, 10, 25, 3, 30, 0).IsAmbiguous());
}
