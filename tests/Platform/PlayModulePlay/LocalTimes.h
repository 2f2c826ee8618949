#pragma once

#include <cstdint>

#include "Base/SFDateTime.h"
#include "Platform/PlayModule/PlayModule.h"
#include "Platform/PlayModule/Source/KvxFooterKeyFrames.h"
#include "Platform/Win32/Win32Types.h"

namespace PlayModuleTest {

// The writer's default start of a recording, and the spans the tests step by.
constexpr std::int64_t kStartMs = 1451703845000;  // 2016-01-02 03:04:05 UTC
constexpr std::int64_t kMinuteMs = 60'000;
constexpr std::int64_t kHourMs = 60 * kMinuteMs;
constexpr std::int64_t kDayMs = 24 * kHourMs;

// The local wall time of a moment in milliseconds since 1970 (UTC), as the
// library's absolute-time calls take it.
inline _SYSTEMTIME LocalSystemTime(std::int64_t ms)
{
    SF_SOFT_BASE::CSFDateTime date;
    date.FromTime(unsigned(ms / 1000));
    _SYSTEMTIME local{};
    local.wYear = WORD(date.year);
    local.wMonth = WORD(date.month);
    local.wDay = WORD(date.day);
    local.wHour = WORD(date.hour);
    local.wMinute = WORD(date.minute);
    local.wSecond = WORD(date.second);
    local.wMilliseconds = WORD(ms % 1000);
    return local;
}

// The group's time in ms since 1970; -1 when it has none.
inline std::int64_t GroupTimeMs(PLAY_MODULE::CPlayModule& group)
{
    PLAY_MODULE::__DATETIME_INFO time;
    if (group.GroupPlay_QueryGroupPlayingTime(&time) != 1)
        return -1;
    const std::int64_t seconds = SF_SOFT_BASE::CSFDateTime::MakeTime(
        time.nYear, time.nMonth, time.nDay, time.nHour, time.nMinute, time.nSecond);
    return seconds * 1000 + time.nMillisecond;
}

// The bytes of a span [startMs, endMs] by the opened recording's lookups,
// as the export takes them: the groups of its two ends.
inline PLAY_MODULE::KeyFrameSpan SpanByLookups(PLAY_MODULE::CPlayModule& module, std::int64_t startMs,
                                               std::int64_t endMs)
{
    PLAY_MODULE::KeyFrameSpan groups[2];
    for (int i = 0; i < 2; ++i) {
        PLAY_MODULE::FRAME_POS first;
        PLAY_MODULE::FRAME_POS next;
        const _SYSTEMTIME time = LocalSystemTime(i == 0 ? startMs : endMs);
        if (module.GetKeyFramePosByAbsTime(time, first) != 1 || module.GetNextKeyFramePosByAbsTime(time, next) != 1)
            return {};
        groups[i] = {std::uint64_t(first.nFilePos), std::uint64_t(next.nFilePos)};
    }
    return PLAY_MODULE::GroupsOfSpan(groups[0], groups[1]);
}

}  // namespace PlayModuleTest
