#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <string_view>

#include "Base/SFDateTime.h"
#include "FileIndex/LocalTimeCache.h"

// The recorders' file-naming rule:
//   <name>_ch<channel>_[main_|extra<N>_]<yyyyMMddhhmmss>_<yyyyMMddhhmmss>[tail]
// plus the supported-extension test and the date-folder test ("2016-1-2").
// After a successful Parse the members describe the name; after a failed one
// they may be partly overwritten.
class CNamingRuleParser {
public:
    // Copies the extension list (each with its dot); null or empty gives
    // {".kvx"}.
    explicit CNamingRuleParser(const std::list<std::wstring>* extensions = nullptr);
    virtual ~CNamingRuleParser() = default;

    // Tests and splits one file name (no folder; extension optional).
    bool Parse(const wchar_t* fileName);
    // Compares the first 7 characters of the extension, lower-cased, with
    // each entry of the list.
    bool IsSupportedExtension(const wchar_t* extension) const;
    // True for a folder named as a date; stores it in folderDate.
    bool ParseDateFolder(const wchar_t* folderName);

    // After a successful Parse: the start's and end's time values and the
    // day key. A name in the hour the clocks go back reads as the span with
    // its end after its start that is shortest, the earlier of equals.
    std::uint32_t StartKey() const { return m_startKey; }
    std::uint32_t EndKey() const { return m_endKey; }
    std::int32_t DayKey() const { return m_dayKey; }
    // The name's times have more than one reading.
    bool IsAmbiguous() const { return m_startReadings.IsAmbiguous() || m_endReadings.IsAmbiguous(); }
    // Reads the name as the span whose start is nearest to the recording's
    // own start (time value), then as the shortest.
    void ResolveByOwnStart(std::int64_t ownStart) { ResolveSpan(ownStart); }

    std::wstring name;          // recorder (group) name
    std::int32_t channel = -1;  // channel key
    SF_SOFT_BASE::CSFDateTime start;
    SF_SOFT_BASE::CSFDateTime end;
    SF_SOFT_BASE::CSFDateTime folderDate;
    std::list<std::wstring> extensions;

private:
    bool MatchesRule(const wchar_t* fileName) const;
    bool SplitName(std::wstring_view fileName);
    // Picks the readings of start and end; false when no end is after its start.
    bool ResolveSpan(std::int64_t ownStart);

    CLocalTimeCache m_times;
    SF_SOFT_BASE::LocalTimeReadings m_startReadings;
    SF_SOFT_BASE::LocalTimeReadings m_endReadings;
    std::uint32_t m_startKey = 0;
    std::uint32_t m_endKey = 0;
    std::int32_t m_dayKey = 0;
};
