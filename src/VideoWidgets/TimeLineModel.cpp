/*
 * Holds a time-line panel's row, day, cursor and zoom state over a channel-to-record map it
 * borrows by reference, and maps between times and x positions in two views. In the day view each
 * channel shows one local day out of the days its segments touch. A place there is measured on a
 * virtual bar of dayZoom times visibleWidth, shifted by dayOffset, and the first row's day sets
 * the scale. In the single view one channel's record or segment fills singleVirtualWidth, shifted
 * by singleOffset. Rescale and the zoom calls keep visibleWidth and the virtual widths consistent
 * for the mappings.
 */
#include "VideoWidgets/TimeLineModel.h"

#include <algorithm>
#include <cstdlib>

const UISF_Channel* CTimeLineModel::Record(int channel) const
{
    // A negative channel and a channel missing from records both give null.
    if (channel < 0)
        return nullptr;
    auto it = records.find(channel);
    return it == records.end() ? nullptr : &it->second;
}

// The span runs from the smallest start to the largest end: segments 100..200 and 50..150 give
// 50..200. It counts only when it is at least one second long, computed in long long so the
// difference cannot overflow int.
bool CTimeLineModel::Span(const UISF_Channel& record, int& start, int& end)
{
    if (record.segments.empty())
        return false;
    start = record.segments.front().start;
    end = record.segments.front().end;
    for (const auto& s : record.segments) {
        start = std::min(start, s.start);
        end = std::max(end, s.end);
    }
    return static_cast<long long>(end) - start >= 1;
}

const UISF_TimeSegment* CTimeLineModel::SegmentAt(const UISF_Channel& record, int time)
{
    // Both bounds are strict, so a time on a segment's edge matches none; the first matching
    // segment in list order wins.
    for (const auto& s : record.segments)
        if (s.start < time && s.end > time)
            return &s;
    return nullptr;
}

long long CTimeLineModel::Duration(const UISF_Channel& record)
{
    long long total = 0;
    for (const auto& s : record.segments)
        total += static_cast<long long>(s.end) - s.start;
    return total;
}

// Each segment is filed under the local day of its start and, when it ends on another day, under
// that day too.
std::map<TimeLineDate, std::list<UISF_TimeSegment>> CTimeLineModel::DaysOf(const UISF_Channel& record)
{
    std::map<TimeLineDate, std::list<UISF_TimeSegment>> result;
    for (const auto& s : record.segments) {
        const TimeLineDate first = TimeLineDateOf(s.start), last = TimeLineDateOf(s.end);
        result[first].push_back(s);
        if (!(last == first))
            result[last].push_back(s);
    }
    return result;
}

void CTimeLineModel::RebuildRows()
{
    visibleRows.fill(-1);
    // With no records every row stays -1 and no first row is kept.
    if (records.empty()) {
        firstVisibleRow = -1;
        return;
    }
    const int count = static_cast<int>(records.size());
    // The first row is clamped so four rows stay filled when there are enough records: with 6
    // records and firstVisibleRow 5 it becomes 2, showing keys 2 to 5 in map order. With fewer
    // than four records it is 0 and the rows left over stay -1.
    firstVisibleRow = std::clamp(firstVisibleRow, 0, std::max(0, count - 4));
    auto it = std::next(records.begin(), firstVisibleRow);
    for (int row = 0; row < 4 && it != records.end(); ++row, ++it)
        visibleRows[row] = it->first;
}

int CTimeLineModel::RowTop(int row) const
{
    // Each row is an integer quarter of the column's height. A column 0..99 gives rows starting at
    // 0, 25, 50 and 75, ending at 24, 49, 74 and 99; any remainder pixels are left below the last
    // row.
    const int h = nameColumn.bottom - nameColumn.top + 1;
    return nameColumn.top + row * (h / 4);
}

int CTimeLineModel::RowBottom(int row) const
{
    const int h = nameColumn.bottom - nameColumn.top + 1;
    return RowTop(row) + h / 4 - 1;
}

int CTimeLineModel::RowAt(int y) const
{
    // Edges are excluded, so y = 25, row 1's top, gives -1 here but 1 from RowAtInclusive.
    for (int row = 0; row < 4; ++row)
        if (y > RowTop(row) && y < RowBottom(row))
            return row;
    return -1;
}

int CTimeLineModel::RowAtInclusive(int y) const
{
    for (int row = 0; row < 4; ++row)
        if (y >= RowTop(row) && y <= RowBottom(row))
            return row;
    return -1;
}

CTimeLineDay CTimeLineModel::DayOf(int channel) const
{
    auto it = days.find(channel);
    // A channel with no days entry gets the day of the default date, 1970-01-01.
    return CTimeLineDay(it == days.end() ? TimeLineDate{} : it->second.current);
}

// With no first row RowChannel gives -1, which has no days entry, so the default day is used.
CTimeLineDay CTimeLineModel::ShownDay() const { return DayOf(RowChannel(0)); }

std::int64_t CTimeLineModel::MidnightOfCurrentDay(int channel) const { return DayOf(channel).Start(); }

bool CTimeLineModel::HasEarlierDay(int channel) const
{
    auto it = days.find(channel);
    // days is ordered by TimeLineDate's operator<, so its first key is the earliest listed day.
    return it != days.end() && !it->second.days.empty() && it->second.days.begin()->first < it->second.current;
}

bool CTimeLineModel::HasLaterDay(int channel) const
{
    auto it = days.find(channel);
    return it != days.end() && !it->second.days.empty() && it->second.current < it->second.days.rbegin()->first;
}

void CTimeLineModel::RecomputeDayFlags()
{
    // Each flag ends true if any one channel can step that way.
    canGoBack = canGoForward = false;
    for (const auto& entry : days) {
        canGoBack = canGoBack || HasEarlierDay(entry.first);
        canGoForward = canGoForward || HasLaterDay(entry.first);
    }
}

// Every channel that can step moves its current day to the neighbouring listed day, and
// dayCounters keeps each channel's net number of steps. With moveOffset, a forward step shows the
// new day from its left end and a backward step from its right end.
void CTimeLineModel::StepAll(bool forward, bool moveOffset)
{
    for (auto& [channel, entry] : days) {
        if (forward ? !HasLaterDay(channel) : !HasEarlierDay(channel))
            continue;
        auto it = entry.days.find(entry.current);
        // When the current day is not listed, lower_bound gives the first listed day after it.
        if (it == entry.days.end())
            it = entry.days.lower_bound(entry.current);
        if (forward) {
            it = it == entry.days.end() ? it : std::next(it);
        } else {
            it = it == entry.days.begin() ? it : std::prev(it);
        }
        if (it == entry.days.end())
            continue;
        entry.current = it->first;
        dayCounters[channel] += forward ? 1 : -1;
        if (moveOffset)
            dayOffset = forward ? 0 : std::max(0, dayVirtualWidth - visibleWidth);
    }
    // Only the direction just stepped is rechecked; the other is set true, since the day left
    // behind can be reached again.
    bool any = false;
    for (const auto& entry : days)
        any = any || (forward ? HasLaterDay(entry.first) : HasEarlierDay(entry.first));
    if (forward) {
        canGoForward = any;
        canGoBack = true;
    } else {
        canGoBack = any;
        canGoForward = true;
    }
}

void CTimeLineModel::FollowCursorDay(int channel)
{
    // Does nothing in the single view or when the channel has no cursor.
    if (singleView)
        return;
    auto cursor = cursors.find(channel);
    if (cursor == cursors.end())
        return;
    auto entry = days.find(channel);
    if (entry != days.end() && !entry->second.days.empty()) {
        const TimeLineDate date = TimeLineDateOf(cursor->second);
        const auto& list = entry->second.days;
        // n is the cursor day's index in the channel's list, and d is how far the common counter
        // is from it. With commonDayCounter 1 and n 3, d is -2, so every channel steps forward
        // twice and the counter becomes 3.
        auto found = list.find(date);
        const int n = static_cast<int>(std::distance(list.begin(), found));
        const int d = commonDayCounter - n;
        for (int i = 0; i < std::abs(d); ++i)
            StepAll(d < 1, false);
        commonDayCounter = n;
    }
    // The cursor is centred: with a virtual width of 2000, a visible width of 500 and the cursor
    // at place 1200, the offset is 950, which lies inside the clamp range 0..1500.
    dayOffset = static_cast<int>(DayOf(channel).PlaceOf(cursor->second, dayVirtualWidth) - visibleWidth / 2);
    ClampDayOffset();
}

void CTimeLineModel::ClampDayOffset()
{
    // The offset stays between 0 and the part of the virtual bar that lies out of view, and is 0
    // when the bar fits.
    dayOffset = std::clamp(dayOffset, 0, std::max(0, dayVirtualWidth - visibleWidth));
}

int CTimeLineModel::DayXToSeconds(int channel, int x) const
{
    // dayOffset turns x into a place on the whole virtual bar before scaling it to seconds of the
    // channel's shown day.
    return static_cast<int>(DayOf(channel).SecondsAt(static_cast<long long>(dayOffset) + x, dayVirtualWidth));
}

int CTimeLineModel::DayTimeToX(std::int64_t time) const
{
    // The day is the time's own local day, not a channel's shown day. The result is a place on the
    // virtual bar, with no offset subtracted.
    return static_cast<int>(CTimeLineDay(TimeLineDateOf(time)).PlaceOf(time, dayVirtualWidth));
}

int CTimeLineModel::SingleXToTime(int x) const
{
    const UISF_Channel* record = Record(singleChannel);
    if (!record)
        return -1;
    auto cursor = cursors.find(singleChannel);
    const UISF_TimeSegment* segment = cursor == cursors.end() ? nullptr : SegmentAt(*record, cursor->second);
    if (!segment || singleVirtualWidth <= 0)
        return 0;
    // The place is mapped over the segment under the cursor, not over the whole record. With a
    // virtual width of 1000, offset 0 and x 250, segment 100..500 gives 0.25 * 400 + 100 = 200.
    return static_cast<int>(static_cast<double>(singleOffset + x) / singleVirtualWidth * (segment->end - segment->start) +
                            segment->start);
}

int CTimeLineModel::SingleTimeToX(int time) const
{
    const UISF_Channel* record = Record(singleChannel);
    int start = 0, end = 0;
    if (!record || !Span(*record, start, end))
        return -1;
    // This maps against the record's whole span, with no offset subtracted: span 0..1000 on a
    // virtual width of 2000 puts time 250 at 500.
    return static_cast<int>((static_cast<long long>(time) - start) * singleVirtualWidth /
                            (static_cast<long long>(end) - start));
}

double CTimeLineModel::XToPercentage(int x) const
{
    // In the single view a percentage is only given while the cursor lies inside a segment.
    // Without a record the result is -1, and without a cursor segment or a width it is 0.
    if (singleView) {
        const UISF_Channel* record = Record(singleChannel);
        if (!record)
            return -1;
        auto cursor = cursors.find(singleChannel);
        if (cursor == cursors.end() || !SegmentAt(*record, cursor->second) || singleVirtualWidth <= 0)
            return 0;
        return static_cast<double>(singleOffset + x) / singleVirtualWidth * 100;
    }
    return dayVirtualWidth <= 0 ? 0 : static_cast<double>(dayOffset + x) / dayVirtualWidth * 100;
}

// Gives the id of the segment at p percent and the percentage within that segment. When nothing
// matches, the id is -1 and p comes back unchanged.
CTimeLineModel::FoundSegment CTimeLineModel::FindSegment(int channel, double p) const
{
    FoundSegment found{-1, p};
    const UISF_Channel* record = Record(channel);
    int start = 0, end = 0;
    if (!record || !Span(*record, start, end))
        return found;
    if (singleView) {
        // In the single view p is a share of the segments' summed lengths, walked in list order.
        // With lengths 100 and 300 and p 50, pos is 200, which falls in the second segment at (200
        // - 100) * 100 / 300 = 33.3 percent.
        const long long pos = static_cast<long long>(Duration(*record) * p / 100);
        long long total = 0;
        for (const auto& s : record->segments) {
            const long long length = static_cast<long long>(s.end) - s.start;
            // Zero-length segments are passed over, which also keeps the division safe.
            if (total + length > pos && length > 0)
                return {s.id, static_cast<double>(pos - total) * 100 / length};
            total += length;
        }
        return found;
    }
    const CTimeLineDay day = DayOf(channel);
    // In the day view p is a share of the channel's day from its local midnight. The first segment
    // containing t, ends included, wins.
    const long long t = day.Start() + static_cast<long long>(p * static_cast<double>(day.Length()) / 100);
    for (const auto& s : record->segments) {
        if (s.start <= t && t <= s.end) {
            const double length = s.end - s.start;
            return {s.id, length > 0 ? (t - s.start) * 100 / length : 0.0};
        }
    }
    return found;
}

void CTimeLineModel::ApplyZoom(int factor, int anchor, bool clamp)
{
    factor = std::clamp(factor, 1, 100);
    if (dayVirtualWidth > 0)
        dayOffset = static_cast<int>((static_cast<long long>(dayOffset) + anchor) * factor * visibleWidth /
                                         dayVirtualWidth -
                                     anchor);
    else
        dayOffset = 0;
    if (clamp)
        dayOffset = std::clamp(dayOffset, 0, std::max(0, (factor - 1) * visibleWidth));
    dayZoom = factor;
    dayVirtualWidth = factor * visibleWidth;
}

void CTimeLineModel::ZoomIn(int anchor)
{
    int factor = dayZoom + 1;
    // Above 50 the zoom moves in steps of two: from 50, 51 doubled exceeds 100, so the zoom
    // becomes 52.
    if (factor * 2 > 100)
        ++factor;
    ApplyZoom(factor, anchor, false);
    ClampDayOffset();
}

void CTimeLineModel::ZoomOut(int anchor)
{
    int factor = dayZoom - 1;
    // Zooming out mirrors ZoomIn: 60 goes to 58, while 51 goes to 50 because 100 is not above 100.
    if (factor * 2 > 100)
        --factor;
    ApplyZoom(factor, anchor, true);
}

void CTimeLineModel::SetZoom(int value, int anchor) { ApplyZoom(value, anchor, true); }

void CTimeLineModel::Rescale(int dx)
{
    timeArea.right += dx;
    nextArrow.left += dx;
    nextArrow.right += dx;
    const int oldVirtual = dayVirtualWidth;
    visibleWidth = std::max(0, TimeAreaWidth());
    // The offset keeps its share of the bar: offset 300 on an old virtual width of 1000, with zoom
    // 2 and a new visible width of 600, becomes 300 * 2 * 600 / 1000 = 360.
    if (oldVirtual > 0)
        dayOffset = static_cast<int>(static_cast<long long>(dayOffset) * dayZoom * visibleWidth / oldVirtual);
    dayVirtualWidth = dayZoom * visibleWidth;
    singleVirtualWidth = singleZoom * visibleWidth;
}

void CTimeLineModel::CenterOnTime(int time)
{
    if (!singleView) {
        // In the day view the time's own place becomes the offset, so after clamping the time sits
        // at the view's left edge.
        dayOffset = DayTimeToX(time);
        ClampDayOffset();
        return;
    }
    const UISF_Channel* record = Record(singleChannel);
    int start = 0, end = 0;
    if (!record || !Span(*record, start, end))
        return;
    // The place of the time within the record, not within its day.
    const long long length = static_cast<long long>(end) - start;
    // Span 0..1000 on a virtual width of 2000 with visible width 500 puts time 500 at 1000 - 250 =
    // 750, clamped to 0..1500.
    const long long offset = static_cast<long long>(singleVirtualWidth) * (static_cast<long long>(time) - start) / length -
                             visibleWidth / 2;
    singleOffset = static_cast<int>(std::clamp<long long>(offset, 0, std::max(0, singleVirtualWidth - visibleWidth)));
}
