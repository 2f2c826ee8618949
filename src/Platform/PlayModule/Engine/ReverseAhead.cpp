#include "Platform/PlayModule/Engine/ReverseAhead.h"

#include "Platform/PlayModule/Engine/ClockHold.h"
#include "Platform/PlayModule/Engine/FramePacer.h"
#include "Platform/PlayModule/Engine/ReversePlay.h"

#include <utility>

namespace PLAY_MODULE {

bool CReverseAhead::WantedNow(bool caughtUp)
{
    return !caughtUp && !std::exchange(m_gaveWay, false) && !m_host.ClockStands() && m_reverse.AheadWanted(LeadMs());
}

void CReverseAhead::DecodeWhilePlaying()
{
    const std::int64_t startUs = m_host.ClockWallUs();
    m_hold.Begin(startUs);
    m_decoding = true;
    const bool decoded = m_reverse.DecodeBlockAhead(true);
    m_decoding = false;
    if (decoded || m_gaveWay)
        TimeBlockDecoding(startUs, decoded);
    if (m_gaveWay)
        m_reverse.SetKeysOnly(m_host.GroupsOutpaced());
    m_host.ReleaseTurnHold();
}

std::int64_t CReverseAhead::LeadMs() const
{
    return m_hold.LeadMs(m_host.FrameRate());
}

// Turned just after a key frame, the pictures decoded at the turn play for
// less time than decoding the group before takes: the clock stands on while
// that decoding begins (it shows them once the clock goes on), so play back
// does not stop again a few pictures later.
bool CReverseAhead::KeepsTurnHold(const PlanarPicture* picture, bool caughtUp)
{
    {
        const std::unique_lock lock = m_host.LockState();
        if (!m_host.TurnHold().HoldsForTurn() || !picture)
            return false;
    }
    return !caughtUp && !m_reverse.KeysOnly() && m_reverse.AheadWanted(LeadMs());
}

// Held. The wall time is read only once decoding ahead began.
bool CReverseAhead::OnCourse(const FollowedClock& followed) const
{
    return m_reverse.AheadShareLeft() < 1.0 && m_hold.OnCourse(Course(followed));
}

// Held.
CAheadHold::Course CReverseAhead::Course(const FollowedClock& followed) const
{
    CAheadHold::Course course;
    course.shareLeft = m_reverse.AheadShareLeft();
    course.nowUs = followed.clock.WallUs();
    course.speed = followed.clock.Speed();
    course.shownSpanBeforeMs = m_reverse.ShownBlockSpanBeforeMs(m_host.ShownPlace().timeMs);
    course.keepsPaceBelow = m_host.KeepsPaceBelow();
    course.turnedUs = followed.clock.TurnedWallUs();
    return course;
}

// A block decoded playing back times when the next decoding ahead starts
// (in wall time at the play speed) and up to which speed whole groups keep
// pace; a decoding ahead that gave way to late play sets that speed. One
// decoded on a standing clock (a file readied to take over) shares the
// cores with fewer and times nothing.
void CReverseAhead::TimeBlockDecoding(std::int64_t startUs, bool whole)
{
    const std::int64_t groupMs = m_spans.SpanMs();
    const std::int64_t decodedMs = m_reverse.DecodedSpanMs();
    const bool part = m_reverse.HoldsGroupStartOnly();
    if (whole && !part)
        m_spans.NoteWholeGroup(decodedMs);
    if (m_host.ClockStands())
        return;
    const std::int64_t nowUs = m_host.ClockWallUs();
    const double wallMs = double(nowUs - startUs) / 1000.0;
    if (wallMs <= 0)
        return;
    // A group's first part alone: decoding it whole takes longer.
    const double scale = part && decodedMs > 0 && groupMs > decodedMs ? double(groupMs) / double(decodedMs) : 1.0;
    if (whole)
        m_hold.NoteBlockTimed(wallMs * scale, m_host.Speed(), m_host.FrameRate());
    m_host.NoteGroupPace(whole ? double(decodedMs) / wallMs : m_host.Speed(), nowUs);
}

// Between the frames decoded ahead: the shown block's next picture once it
// is due. A request, a pause or a turn ends the decoding.
bool CReverseAhead::ShowDueWhileDecoding()
{
    const PlanarPicture* next = nullptr;
    {
        const std::unique_lock lock = m_host.LockState();
        if (m_host.AheadCutShort())
            return true;
        const FollowedClock followed = m_host.Followed();
        // Held at the turn, the picture there stands until the clock goes on
        // (at the latest when the hold runs out).
        if (m_host.TurnHold().HoldsForTurn()) {
            if (!OnCourse(followed) && followed.clock.IsHeld())
                return false;
            m_host.TurnHold().Release();
        }
        next = m_reverse.ShownBlockPictureBefore(m_host.ShownPlace());
        // One across a step of the recorder's clock waits for the block's end.
        if (next && m_host.LeavesRuns(*next))
            next = nullptr;
        if (!next)
            return GivesWayToKeyFrames(followed) || CutsAheadAtTheClock(followed);
        const std::int64_t lateUs = followed.LateUs(next->timeMs);
        if (lateUs < 0)
            return false;
        // Late at normal speed or slower, the picture of the clock's moment is
        // shown, the ones between dropped, and the decoding goes on; faster,
        // play goes on without it (key frames alone when it stays late).
        if (CFramePacer::IsLate(lateUs, followed.clock.Speed(), !followed.own)) {
            if (followed.clock.Speed() > 1.0)
                return m_gaveWay = true;
            next = m_reverse.ShownBlockPictureFrom(followed.MomentMs());
        }
    }
    if (next)
        m_host.ShowPicture(*next);
    return false;
}

// Held, the shown block used up: where key frames alone stand briefly, play
// goes on with them once the shown picture is late and the group ahead has
// its first frame (its key frame, then not decoded again).
bool CReverseAhead::GivesWayToKeyFrames(const FollowedClock& followed)
{
    const double speed = followed.clock.Speed();
    const std::int64_t lateUs = followed.LateUs(m_host.ShownPlace().timeMs);
    if (!m_spans.KeyFramesComeOften(speed) || !m_reverse.AheadDecodingBegun() ||
        !CFramePacer::IsLate(lateUs, speed, !followed.own))
        return false;
    return m_gaveWay = true;
}

// Held, the shown block used up: where late pictures are passed over
// (faster than 1X, or in a group), the decoding ahead ends once the clock's
// moment came down to what it decoded, as the pictures after that would be
// passed over.
bool CReverseAhead::CutsAheadAtTheClock(const FollowedClock& followed)
{
    const bool passesOverLate = followed.clock.Speed() > 1.0 || !followed.own;
    return passesOverLate && m_reverse.CutAheadAt(followed.MomentMs());
}

}  // namespace PLAY_MODULE
