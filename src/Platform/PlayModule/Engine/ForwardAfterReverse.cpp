#include "Platform/PlayModule/Engine/ForwardAfterReverse.h"

#include "Platform/PlayModule/Engine/FrameFeed.h"
#include "Platform/PlayModule/Engine/LatePictures.h"
#include "Platform/PlayModule/Engine/ReversePlay.h"

#include <algorithm>
#include <utility>

namespace PLAY_MODULE {

bool CForwardAfterReverse::RepositionDue()
{
    if (m_parts.reverse.NeedsReposition())
        return true;
    if (!m_host.StandsAtUnshownEnd()) {
        m_leftUnshownEnd = false;
        return false;
    }
    // Once, for a member: alone, a file readied backward starts from its start.
    return m_host.MomentBeforeFirstPicture() && !std::exchange(m_leftUnshownEnd, true);
}

void CForwardAfterReverse::Reposition(bool playing)
{
    CReversePlay& reverse = m_parts.reverse;
    CFrameFeed& feed = m_parts.feed;
    reverse.Repositioned();
    const FramePlace shown = m_host.ShownPlace();
    const double speed = m_host.Speed();
    const bool fast = playing && TurnsFast();
    const std::optional<FramePlace> nextGroup =
        fast ? reverse.GoesOnForwardFrom(shown, std::max(1, int(speed))) : std::nullopt;
    if (nextGroup)
        feed.RestartAtPicture(*nextGroup);
    else if (fast && m_parts.late.GoesOnAtNextKeyFrame(speed, m_host.Pace(), reverse.StoodOnKeyAlone(shown),
                                                       reverse.TimeIntoGroupMs(shown, feed.NominalFrameMs()),
                                                       [this] { return m_host.ClockWallUs(); }))
        feed.RestartAtKeyFrameAfter(shown);
    else if (!shown.Known())
        RestartWhereNothingShown();
    else
        feed.RestartAfterShown(shown);
}

const PlanarPicture* CForwardAfterReverse::PictureNext()
{
    return m_parts.reverse.NextPictureForward(m_host.ShownPlace());
}

// Faster than normal speed (no sound to play along), forward after a turn
// decodes no picture reverse showed again: it shows the pictures reverse
// kept after the shown one and decodes on from the next group, or, where
// whole groups fell behind lately at this speed so that decoding the group
// again would bring none of them in time, stands while the next key frame
// is decoded.
bool CForwardAfterReverse::TurnsFast() const
{
    return m_host.Speed() > 1.0 && m_host.PresentedMs() != INT64_MIN && !m_host.PlaysRuns();
}

// Where reverse showed nothing (a file that took over a member's place
// backward, turned before its first picture back) a member goes on from the
// group's moment, not from where that file stood readied (its end).
void CForwardAfterReverse::RestartWhereNothingShown()
{
    if (const std::optional<std::int64_t> momentMs = m_host.MomentBeforeFirstPicture())
        m_parts.feed.RestartEndingBy(*momentMs);
    else
        m_parts.feed.RestartAfter(m_host.ShownPlace().timeMs);
}

}  // namespace PLAY_MODULE
