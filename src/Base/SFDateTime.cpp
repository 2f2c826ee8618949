/*
 * Converts between seconds since 1970 and local calendar fields through localtime_r and timegm.
 * ReadLocalTime reads the fields under each UTC offset in force a day either side and keeps the
 * readings that hold. ToTime and MakeTime take the earlier of those readings, and FromTime goes
 * the other way. Every conversion first loads the time zone once.
 */
#include "Base/SFDateTime.h"

#include <algorithm>
#include <ctime>
#include <limits>

namespace SF_SOFT_BASE {
namespace {

constexpr int kLastYearSince1900 = 137;  // 2037

// Loads the time zone once before any thread converts: later conversions
// only read what glibc set up here.
void LoadTimeZoneOnce()
{
    // This is a function-local static, so C++ runs its initialiser once, even when first calls
    // race.
    static const bool loaded = (::tzset(), true);
    (void)loaded;
}

std::int64_t UtcOffsetAt(std::int64_t time)
{
    const std::time_t t = static_cast<std::time_t>(time);
    std::tm tm{};
    // tm_gmtoff is seconds east of UTC; the result is 0 when the value cannot convert.
    return ::localtime_r(&t, &tm) ? tm.tm_gmtoff : 0;
}

}  // namespace

// Fields read as UTC, then shifted by each UTC offset in force a day before
// and after: a reading holds when the zone has that offset at its time.
LocalTimeReadings ReadLocalTime(std::int32_t year, std::int32_t month, std::int32_t day,
                                std::int32_t hour, std::int32_t minute, std::int32_t second)
{
    // The month check keeps month - 1 from overflowing.
    if (year < 1900 || month == std::numeric_limits<std::int32_t>::min())
        return {};
    std::tm tm{};
    tm.tm_year = year - 1900;
    if (tm.tm_year > kLastYearSince1900)
        tm.tm_year = kLastYearSince1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    LoadTimeZoneOnce();
    // timegm normalises loose fields, so month 13 reads as January of the next year.
    const std::int64_t naive = static_cast<std::int64_t>(::timegm(&tm));
    constexpr std::int64_t kDay = 86400;
    const std::int64_t before = naive - UtcOffsetAt(naive - kDay);
    const std::int64_t after = naive - UtcOffsetAt(naive + kDay);
    // Take a zone at UTC+2 in summer and UTC+1 after its clocks go back at 01:00 UTC. Local 02:30
    // that night has naive 02:30 UTC, so before is 00:30 UTC and after is 01:30 UTC. The offsets
    // at those times (+2 and +1) give each one back, so both hold. On a skipped 02:30 neither
    // holds, and before, read with the old offset, is returned.
    const bool beforeHolds = naive - UtcOffsetAt(before) == before;
    const bool afterHolds = naive - UtcOffsetAt(after) == after;
    if (beforeHolds && afterHolds)
        return {std::min(before, after), std::max(before, after)};
    if (afterHolds)
        return {after, after};
    return {before, before};
}

std::int64_t LocalTimeReadings::Nearest(std::int64_t from, std::int64_t to) const
{
    const auto distance = [&](std::int64_t t) { return t < from ? from - t : t > to ? t - to : 0; };
    // The comparison is strict, so a tie, such as both readings lying inside the range, gives
    // earlier.
    return distance(later) < distance(earlier) ? later : earlier;
}

namespace {

std::int64_t ConvertLocal(std::int32_t year, std::int32_t month, std::int32_t day,
                          std::int32_t hour, std::int32_t minute, std::int32_t second)
{
    // Takes the earlier reading, so an hour named twice converts to its first pass.
    return ReadLocalTime(year, month, day, hour, minute, second).earlier;
}

}  // namespace

CSFDateTime::CSFDateTime(std::int32_t y, std::int32_t mo, std::int32_t d, std::int32_t h,
                         std::int32_t mi, std::int32_t s)
{
    SetFields(y, mo, d, h, mi, s);
}

void CSFDateTime::SetFields(std::int32_t y, std::int32_t mo, std::int32_t d, std::int32_t h,
                            std::int32_t mi, std::int32_t s)
{
    year = y;
    month = mo;
    day = d;
    hour = h;
    minute = mi;
    second = s;
}

std::uint32_t CSFDateTime::FromTime(std::uint32_t time)
{
    std::time_t t = static_cast<std::time_t>(time);
    std::tm tm{};
    LoadTimeZoneOnce();
    if (::localtime_r(&t, &tm))
        SetFields(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return time;
}

void CSFDateTime::Now() { FromTime(static_cast<std::uint32_t>(std::time(nullptr))); }

std::uint32_t CSFDateTime::ToTime() const
{
    std::int64_t t = ConvertLocal(year, month, day, hour, minute, second);
    // Any result outside 0..UINT32_MAX gives 0, including the -1 returned for years before 1900.
    return t < 0 || t > std::numeric_limits<std::uint32_t>::max() ? 0 : static_cast<std::uint32_t>(t);
}

std::int32_t CSFDateTime::MakeTime(std::int32_t y, std::int32_t mo, std::int32_t d,
                                   std::int32_t h, std::int32_t mi, std::int32_t s)
{
    // Day 0 passes these checks and normalises, so March 0 becomes the last day of February.
    if (y < 1900 || y > 3000 || mo < 1 || mo > 12 || d < 0 || h < 0 || mi < 0 || s < 0)
        return 0;
    const std::int64_t t = ConvertLocal(y, mo, d, h, mi, s);
    // Loose fields may normalise past what the value can hold.
    if (t > std::numeric_limits<std::int32_t>::max())
        return 0;
    return static_cast<std::int32_t>(t);
}

std::int32_t MakeLocalTime(std::int32_t y, std::int32_t mo, std::int32_t d, std::int32_t h,
                           std::int32_t mi, std::int32_t s)
{
    return CSFDateTime::MakeTime(y, mo, d, h, mi, s);
}

std::int32_t GetTodayStartTime()
{
    CSFDateTime now;
    now.Now();
    now.SetFields(now.year, now.month, now.day, 0, 0, 0);
    return static_cast<std::int32_t>(now.ToTime());
}

}  // namespace SF_SOFT_BASE
