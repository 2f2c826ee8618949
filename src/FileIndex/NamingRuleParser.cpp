/*
 * Parses recording names of the form name_chN[_main|_extraM]_yyyyMMddhhmmss_yyyyMMddhhmmss once
 * NamingRule accepts them, filling the name, channel key, start and end fields, the day key and
 * the start and end keys. Parse chains the steps: rule match, field split, local-time readings
 * through m_times, day key, then ResolveSpan, which picks one start and end when a wall time reads
 * two ways. The parser also checks extensions against its list and reads date folder names into
 * folderDate.
 */
#include "FileIndex/NamingRuleParser.h"

#include <cstdlib>
#include <cwctype>
#include <limits>
#include <optional>
#include <tuple>
#include <string_view>

#include "FileIndex/FileIndexTypes.h"
#include "FileIndex/NamingRule.h"

namespace {

// Longest extension, dot included, that is compared; longer ones are cut to this many characters.
constexpr std::size_t kExtensionCompareLength = 7;

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// Reads up to maxDigits decimal digits at pos; false when there is none.
bool ReadNumber(std::wstring_view text, std::size_t& pos, std::size_t maxDigits, std::int64_t& value)
{
    value = 0;
    std::size_t digits = 0;
    while (pos < text.size() && digits < maxDigits && IsDigit(text[pos])) {
        value = value * 10 + (text[pos] - L'0');
        ++pos;
        ++digits;
    }
    return digits > 0;
}

// Reads an unbounded number; values past the limit read as limit + 1.
bool ReadBoundedNumber(std::wstring_view text, std::size_t pos, std::int64_t limit, std::int64_t& value)
{
    // Saturates instead of overflowing: with limit 99, the digits 12345 read 1, 12, then 100 for
    // every later digit, leaving the caller's validity check to refuse it.
    value = 0;
    if (pos >= text.size() || !IsDigit(text[pos]))
        return false;
    for (; pos < text.size() && IsDigit(text[pos]); ++pos)
        value = std::min<std::int64_t>(value * 10 + (text[pos] - L'0'), limit + 1);
    return true;
}

bool IsLeapYear(std::int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

std::int64_t DaysInMonth(std::int64_t year, std::int64_t month)
{
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Reads "yyyyMMddhhmmss" by fixed widths (a field ends early at a
// non-digit) and refuses fields that are no real date-time.
bool ReadDateTime(std::wstring_view text, SF_SOFT_BASE::CSFDateTime& out)
{
    // Only the seconds can end short: a non-digit inside an earlier field leaves the next read
    // with no digit, which fails. Text after the fourteenth digit, such as an extension, is never
    // looked at.
    static constexpr std::size_t kWidths[6] = {4, 2, 2, 2, 2, 2};
    std::int64_t fields[6] = {};
    std::size_t pos = 0;
    for (int i = 0; i < 6; ++i) {
        if (!ReadNumber(text, pos, kWidths[i], fields[i]))
            return false;
    }
    const auto [year, month, day, hour, minute, second] = fields;
    if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23 ||
        minute > 59 || second > 59)
        return false;
    out.SetFields(static_cast<std::int32_t>(year), static_cast<std::int32_t>(month),
                  static_cast<std::int32_t>(day), static_cast<std::int32_t>(hour),
                  static_cast<std::int32_t>(minute), static_cast<std::int32_t>(second));
    return true;
}

}  // namespace

CNamingRuleParser::CNamingRuleParser(const std::list<std::wstring>* list)
{
    // A null or empty list leaves .kvx as the only extension.
    if (list && !list->empty())
        extensions = *list;
    else
        extensions.push_back(L".kvx");
}

bool CNamingRuleParser::Parse(const wchar_t* fileName)
{
    if (!fileName || !MatchesRule(fileName))
        return false;
    if (!SplitName(fileName))
        return false;
    m_startReadings = m_times.Readings(start);
    m_endReadings = m_times.Readings(end);
    m_dayKey = m_times.DayKey(start);
    // A day key of 0 or less refuses the name; an own start of -1 makes the distance term 0 for
    // every pairing.
    return m_dayKey > 0 && ResolveSpan(-1);
}

bool CNamingRuleParser::ResolveSpan(std::int64_t ownStart)
{
    using Key = std::tuple<std::int64_t, std::int64_t, std::int64_t>;
    std::optional<Key> best;
    for (const std::int64_t s : {m_startReadings.earlier, m_startReadings.later}) {
        for (const std::int64_t e : {m_endReadings.earlier, m_endReadings.later}) {
            // A start before 1970 has no time value: it would give every
            // such recording the same keys.
            if (s <= 0 || e <= s || e > std::numeric_limits<std::uint32_t>::max())
                continue;
            // Tuples compare in order: closest to the own start, then shortest span, then earliest
            // start. A start read as 1000 or 4600 with an end of 8000 gives spans 7000 and 3400,
            // so 4600 is taken.
            const Key key{ownStart < 0 ? 0 : std::abs(s - ownStart), e - s, s};
            if (!best || key < *best)
                best = key;
        }
    }
    if (!best)
        return false;
    const auto [distance, length, first] = *best;
    m_startKey = static_cast<std::uint32_t>(first);
    m_endKey = static_cast<std::uint32_t>(first + length);
    return true;
}

bool CNamingRuleParser::MatchesRule(const wchar_t* fileName) const
{
    return NamingRule::Matches(fileName);
}

bool CNamingRuleParser::SplitName(std::wstring_view text)
{
    using namespace FileIndexKeys;
    // Example: cam_ch2_extra1_20240102080000_20240102090000.kvx gives name cam, channel 2, stream
    // 1, and 08:00 to 09:00 on 2024-01-02.
    const std::size_t first = text.find(L'_');
    if (first == std::wstring::npos)
        return false;
    name.assign(text.substr(0, first));

    const std::size_t second = text.find(L'_', first + 1);
    if (second == std::wstring::npos || text.substr(first + 1, 2) != L"ch")
        return false;
    std::int64_t number = 0;
    if (!ReadBoundedNumber(text, first + 3, kMaxChannel, number) || !IsValidChannel(number))
        return false;
    const std::int32_t channelNumber = static_cast<std::int32_t>(number);

    std::int64_t stream = 0;
    std::size_t timeBegin = second + 1;
    // A non-digit after the channel's underscore starts a stream tag: main is stream 0 and extraM
    // is stream M.
    if (timeBegin < text.size() && !IsDigit(text[timeBegin])) {
        const std::size_t streamEnd = text.find(L'_', timeBegin);
        if (streamEnd == std::wstring::npos)
            return false;
        const std::wstring_view part = text.substr(timeBegin, streamEnd - timeBegin);
        if (part.substr(0, 5) == L"extra") {
            if (!ReadBoundedNumber(part, 5, kMaxStream, stream) || !IsValidStream(stream))
                return false;
        } else if (part != L"main") {
            return false;
        }
        timeBegin = streamEnd + 1;
    }
    channel = MakeChannelKey(channelNumber, static_cast<std::int32_t>(stream));

    // The end's text runs to the end of the name, extension included; ReadDateTime reads only its
    // fourteen digits.
    const std::size_t timeSplit = text.find(L'_', timeBegin);
    if (timeSplit == std::wstring::npos)
        return false;
    return ReadDateTime(text.substr(timeBegin, timeSplit - timeBegin), start) &&
           ReadDateTime(text.substr(timeSplit + 1), end);
}

bool CNamingRuleParser::IsSupportedExtension(const wchar_t* extension) const
{
    if (!extension)
        return false;
    // Only the extension is lowered, so list entries match only when stored in lower case.
    wchar_t buffer[kExtensionCompareLength];
    std::size_t length = 0;
    for (; length < kExtensionCompareLength && extension[length]; ++length)
        buffer[length] = static_cast<wchar_t>(std::towlower(static_cast<std::wint_t>(extension[length])));
    const std::wstring_view lowered(buffer, length);
    for (const std::wstring& entry : extensions) {
        if (entry == lowered)
            return true;
    }
    return false;
}

bool CNamingRuleParser::ParseDateFolder(const wchar_t* folderName)
{
    if (!folderName || !NamingRule::MatchesDateFolder(folderName))
        return false;
    const std::wstring text(folderName);
    std::int64_t fields[3] = {};
    std::size_t pos = 0;
    for (int i = 0; i < 3; ++i) {
        if (i > 0)
            ++pos;  // the hyphen
        // Each field takes up to four digits after one skipped separator: 2024-01-02 reads 2024, 1
        // and 2.
        if (!ReadNumber(text, pos, 4, fields[i]))
            return false;
    }
    // Fields go to folderDate as read, at midnight; no month or day range test is made here.
    folderDate.SetFields(static_cast<std::int32_t>(fields[0]), static_cast<std::int32_t>(fields[1]),
                         static_cast<std::int32_t>(fields[2]), 0, 0, 0);
    return true;
}
