#include "Platform/PlayModule/Engine/PlayBackward.h"

#include "Platform/PlayModule/Engine/ClockFollower.h"
#include "Platform/PlayModule/Engine/FrameFeed.h"
#include "Platform/PlayModule/Engine/FramePresenter.h"
#include "Platform/PlayModule/Engine/LatePictures.h"
#include "Platform/PlayModule/Engine/ReverseAhead.h"
#include "Platform/PlayModule/Engine/ReversePlay.h"
#include "Platform/PlayModule/Engine/TurnNotes.h"

#include <utility>

namespace PLAY_MODULE {

void CPlayBackward::PlayOnce()
{
    if (PutsOff())
        return;
    if (m_parts.ahead.WantedNow(m_caughtUp)) {
        m_parts.ahead.DecodeWhilePlaying();
        return;
    }
    const PlanarPicture* picture = nullptr;
    if (!DecodePictureBack(picture))
        return;
    if (m_host.KeepsToRuns(picture ? std::optional(FramePlace{picture->groupPos, picture->number, picture->timeMs})
                                   : std::nullopt))
        return;
    if (!picture) {
        m_host.ReachedEndPlaying(true);
        return;
    }
    ShowPictureBack(*picture);
}

// Notes the turn and the take-over; a file readied backward may put its
// decoding off meanwhile.
bool CPlayBackward::PutsOff()
{
    CReversePlay& reverse = m_parts.reverse;
    m_parts.turns.NoteStandingBackward();
    m_parts.feed.StopReplay();
    reverse.SetMayReduce(true);
    // A request served (a window joining its group) keeps the pace found:
    // where whole groups fell behind, the group before is not decoded whole.
    const bool requestServed = !std::exchange(m_keepsEveryAtSpeed, true);
    reverse.SetPlayingBack(!m_host.ClockStands());
    if (m_parts.turns.PutsOffPreroll())
        return true;
    // Put off too: room made while windows turn is taken from their first pictures back.
    if (m_host.ClockStands())
        m_parts.presenter.MakeRoom(m_host.Width(), m_host.Height());
    // Turned fast, or faster than whole groups decode, the first picture
    // back is the key frame before: whole groups wait until their pace is
    // known. A file readied where whole groups fell behind stands on its
    // last key frame alone.
    if (reverse.BlocksDecoded() == 0)
        reverse.SetKeysOnly(m_host.ClockStands() ? m_host.GroupsOutpaced() : m_host.TurnsBackOnKeyFrame());
    else if (requestServed)
        reverse.SetKeysOnly(m_host.GroupsOutpaced());
    m_parts.turns.NoteTurn(m_host.CurrentTimeMs());
    m_parts.turns.NoteTakeOver(m_host.CurrentTimeMs());
    return false;
}

// Made fast while the turn's first group is decoded: that group ends on its
// key frame, by the rule the turn itself keeps.
void CPlayBackward::EndTurnGroupOnKeyFrameIfFast()
{
    CReversePlay& reverse = m_parts.reverse;
    if (reverse.ReadingBlock() && reverse.BlocksDecoded() == 0 && !reverse.KeysOnly() && !m_host.ClockStands() &&
        m_host.TurnsBackOnKeyFrame())
        reverse.SetKeysOnly(true);
}

// The picture before the shown one (null at the file's start), the clock
// held at a turn while it is decoded.
bool CPlayBackward::DecodePictureBack(const PlanarPicture*& picture)
{
    CReversePlay& reverse = m_parts.reverse;
    const std::int64_t startUs = m_host.ClockWallUs();
    const std::uint64_t blocks = reverse.BlocksDecoded();
    m_host.HoldClockForTurn(reverse.DecodesForPreviousPicture());
    picture = reverse.PreviousPicture();
    // Turned forward meanwhile: forward play goes on from the shown picture.
    if (!picture && reverse.CutByTurn()) {
        m_host.ReleaseTurnHold();
        return false;
    }
    if (reverse.BlocksDecoded() != blocks && !reverse.KeysOnly())
        m_parts.ahead.TimeBlockDecoding(startUs, true);
    if (m_parts.ahead.KeepsTurnHold(picture, m_caughtUp))
        return false;
    m_host.ReleaseTurnHold();
    return true;
}

void CPlayBackward::ShowPictureBack(const PlanarPicture& picture)
{
    m_parts.follower.PassOverBreak(picture.timeMs, m_host.CurrentTimeMs());
    if (!m_parts.follower.WaitUntilDue(picture.timeMs, true, false))
        return;
    // The picture of the moment a catch-up went to is shown however late:
    // decoding its group took the time it is late by.
    const bool caughtUp = std::exchange(m_caughtUp, false);
    if (!caughtUp && m_host.CatchUpWithGroup(picture.timeMs))
        return;
    // Falling behind at high speed, or decoding whole groups slower than
    // they play: show key frames only, decoding no more.
    m_parts.reverse.SetKeysOnly(m_parts.follower.IsLate(picture.timeMs) || m_host.GroupsOutpaced());
    if (!caughtUp && PassesOverLate(picture)) {
        m_host.NoteShown({picture.groupPos, picture.number, picture.timeMs});
        return;
    }
    m_host.ShowPicture(picture);
}

bool CPlayBackward::PassesOverLate(const PlanarPicture& picture) const
{
    return m_parts.late.PassesOverBackward(picture, m_parts.reverse.KeysOnly(),
                                           [&] { return m_parts.follower.Lateness(picture.timeMs); });
}

}  // namespace PLAY_MODULE
