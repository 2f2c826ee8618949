/*
 * Builds the time-ordered list of pictures a play-group member shows and answers, during play,
 * which picture comes next. Build walks file order in stretches of rising, near times. It leaves
 * out pictures whose time an earlier stretch already covered, numbers the stretches, then sorts by
 * time. Due's binary search over that sorted list serves Next, Follows, PictureAt and
 * PictureNextTo. Only Next changes state, by remembering its last jump.
 */
#include "Platform/PlayModule/Engine/RunSchedule.h"

#include "Platform/PlayModule/Engine/FrameTimeline.h"
#include "Platform/PlayModule/Source/RecordingPictures.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <numeric>
#include <utility>

namespace PLAY_MODULE {

namespace {

// Closed spans of time that stretches earlier in file order take.
class CTakenSpans {
public:
    // Finds the last span starting at or before timeMs and checks that its end reaches it: with
    // spans {10→20, 30→40}, 25 finds 10→20 and is not held, while 30 is.
    bool Holds(std::int64_t timeMs) const
    {
        auto it = m_spans.upper_bound(timeMs);
        return it != m_spans.begin() && std::prev(it)->second >= timeMs;
    }
    void Add(std::int64_t fromMs, std::int64_t toMs)
    {
        // Starts at a span that already reaches fromMs, if any, so that overlapping or touching
        // spans merge: with {10→20, 30→40}, Add(15, 32) erases both and stores 10→40.
        auto it = m_spans.upper_bound(fromMs);
        if (it != m_spans.begin() && std::prev(it)->second >= fromMs)
            --it;
        while (it != m_spans.end() && it->first <= toMs) {
            fromMs = std::min(fromMs, it->first);
            toMs = std::max(toMs, it->second);
            it = m_spans.erase(it);
        }
        m_spans.emplace(fromMs, toMs);
    }

private:
    // Start time mapped to end time; Add keeps the spans disjoint, which Holds relies on by
    // checking only one span.
    std::map<std::int64_t, std::int64_t> m_spans;
};

// The picture after one recorded at beforeMs in the same stretch: later,
// and near it.
bool NextInStretch(std::int64_t beforeMs, std::int64_t timeMs)
{
    // Strictly later, so a repeated or falling time ends the stretch.
    return timeMs > beforeMs && CFrameTimeline::AreNear(beforeMs, timeMs);
}

}  // namespace

CRunSchedule::CRunSchedule(const CRecordingPictures& pictures, std::int64_t startAbsMs)
{
    Build(pictures, startAbsMs);
}

// Walks the pictures in file order, stretch by stretch: those inside a span
// an earlier stretch took are left out (a new stretch begins after them).
void CRunSchedule::Build(const CRecordingPictures& pictures, std::int64_t startAbsMs)
{
    const auto& all = pictures.InFileOrder();
    CTakenSpans taken;
    std::size_t stretch = 0;
    bool leftOut = false;
    for (std::size_t i = 0; i < all.size();) {
        if (!all[i].timed) {
            ++i;
            continue;
        }
        // One stretch: [i, end).
        std::size_t end = i + 1;
        // Untimed pictures inside a stretch stay in [i, end) but never move lastMs; the first
        // timed picture that does not follow ends the stretch.
        for (std::int64_t lastMs = all[i].timeMs; end < all.size(); ++end) {
            if (!all[end].timed)
                continue;
            if (!NextInStretch(lastMs, all[end].timeMs))
                break;
            lastMs = all[end].timeMs;
        }
        ++stretch;
        // A run of left-out pictures splits the stretch: the picture kept after it takes a new
        // stretch number, so GoesOn will not join pictures across the gap.
        bool afterLeftOut = false;
        for (std::size_t j = i; j < end; ++j) {
            const auto& picture = all[j];
            if (!picture.timed)
                continue;
            if (taken.Holds(picture.timeMs)) {
                leftOut = afterLeftOut = true;
                continue;
            }
            stretch += std::exchange(afterLeftOut, false) ? 1 : 0;
            // Key picture's position, offset from that key in file order, and file time; taken
            // spans stay in recorded (absolute) times.
            const FramePlace place{std::int64_t(pictures.KeyOf(picture).position),
                                   std::int64_t(j - picture.keyIndex), picture.timeMs - startAbsMs};
            m_entries.push_back({place, stretch});
        }
        taken.Add(all[i].timeMs, all[end - 1].timeMs);
        i = end;
    }
    // Read before sorting, so it is the first kept picture in file order, not the earliest.
    m_firstMs = m_entries.empty() ? 0 : m_entries.front().place.timeMs;
    // Made in file order: where sorting moves them, time order leaves it.
    std::vector<std::size_t> order(m_entries.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    // Sorts indices rather than entries so that an unsorted index list shows that time order left
    // file order, e.g. file times 100, 140, 60 give order [2, 0, 1].
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return m_entries[a].place.timeMs < m_entries[b].place.timeMs;
    });
    std::vector<Entry> sorted;
    sorted.reserve(order.size());
    for (const std::size_t k : order)
        sorted.push_back(m_entries[k]);
    m_entries = std::move(sorted);
    m_active = leftOut || !std::is_sorted(order.begin(), order.end());
}

// Due finds the entry next in time; End when there is none, Go when the file's next picture may
// stand in for it, otherwise Jump to it.
CRunSchedule::Move CRunSchedule::Next(std::int64_t shownMs, const std::optional<FramePlace>& next, bool backward)
{
    const Entry* due = Due(shownMs, backward);
    if (!due)
        return {Move::End, {}};
    if (next && GoesOn(*due, *next, backward)) {
        m_lastJump.reset();
        return {};
    }
    // The jump target has not been passed since the last call, so the jump did not land; play goes
    // on instead of jumping again.
    if (m_lastJump == due->place)
        return {};
    m_lastJump = due->place;
    return {Move::Jump, due->place};
}

bool CRunSchedule::Follows(std::int64_t shownMs, const FramePlace& next, bool backward) const
{
    const Entry* due = Due(shownMs, backward);
    return due && GoesOn(*due, next, backward);
}

std::int64_t CRunSchedule::PictureAt(std::int64_t momentMs, bool backward) const
{
    if (m_entries.empty())
        return momentMs;
    // Shifting by one turns Due's strict search into an inclusive one: entries 100, 140 forward at
    // 120 search before 121 and give 100; backward at 120 search after 119 and give 140; past the
    // ends the nearer entry is used.
    const Entry* due = Due(backward ? momentMs - 1 : momentMs + 1, !backward);
    return due ? due->place.timeMs : (backward ? m_entries.back() : m_entries.front()).place.timeMs;
}

std::optional<std::int64_t> CRunSchedule::PictureNextTo(std::int64_t ms, bool backward) const
{
    const Entry* next = Due(ms, backward);
    return next ? std::optional(next->place.timeMs) : std::nullopt;
}

bool CRunSchedule::AtStart(std::int64_t shownMs) const
{
    return !m_entries.empty() && (shownMs == m_entries.front().place.timeMs || shownMs == m_firstMs);
}

// Forward the first picture after shownMs, backward the last before it.
const CRunSchedule::Entry* CRunSchedule::Due(std::int64_t shownMs, bool backward) const
{
    const auto byTime = [](const Entry& entry, std::int64_t ms) { return entry.place.timeMs < ms; };
    if (backward) {
        // The first entry at or after shownMs; the one before it is the last strictly earlier.
        const auto it = std::lower_bound(m_entries.begin(), m_entries.end(), shownMs, byTime);
        return it == m_entries.begin() ? nullptr : &*std::prev(it);
    }
    const auto it = std::upper_bound(m_entries.begin(), m_entries.end(), shownMs,
                                     [](std::int64_t ms, const Entry& entry) { return ms < entry.place.timeMs; });
    return it == m_entries.end() ? nullptr : &*it;
}

const CRunSchedule::Entry* CRunSchedule::At(std::int64_t timeMs) const
{
    const auto it = std::lower_bound(m_entries.begin(), m_entries.end(), timeMs,
                                     [](const Entry& entry, std::int64_t ms) { return entry.place.timeMs < ms; });
    // Only an entry with exactly this time counts.
    return it != m_entries.end() && it->place.timeMs == timeMs ? &*it : nullptr;
}

// The picture file order gives is the one due, or one after it in its
// stretch (late pictures dropped, or fast play passing some over), in its
// group.
bool CRunSchedule::GoesOn(const Entry& due, const FramePlace& next, bool backward) const
{
    // The file's picture must be one kept in the schedule, from the same numbered stretch as the
    // due one.
    const Entry* entry = At(next.timeMs);
    if (!entry || entry->stretch != due.stretch)
        return false;
    if (next.Known() && entry->place.groupPos != next.groupPos)
        return false;
    // Forward, next must be the due picture or lie later in its stretch, as when late pictures are
    // dropped.
    return backward ? next.timeMs <= due.place.timeMs : next.timeMs >= due.place.timeMs;
}

}  // namespace PLAY_MODULE
