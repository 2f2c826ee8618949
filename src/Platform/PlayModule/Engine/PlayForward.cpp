#include "Platform/PlayModule/Engine/PlayForward.h"

#include "Platform/PlayModule/Engine/ClockFollower.h"
#include "Platform/PlayModule/Engine/FrameFeed.h"
#include "Platform/PlayModule/Engine/FramePresenter.h"
#include "Platform/PlayModule/Engine/LatePictures.h"
#include "Platform/PlayModule/Engine/TurnNotes.h"

#include <algorithm>
#include <utility>

extern "C" {
#include <libavutil/frame.h>
}

namespace PLAY_MODULE {

void CPlayForward::PlayOnce()
{
    const std::int64_t presentedMs = m_host.PresentedMs();
    m_parts.turns.NoteForwardTakeOver(presentedMs != INT64_MIN, m_host.CurrentTimeMs(), m_host.DurationMs());
    if (m_parts.turns.PutsOffForwardPreroll(presentedMs == INT64_MIN && m_parts.feed.Empty()))
        return;
    m_parts.feed.DecodeAgainWhatStandingPassedOver(presentedMs);
    AVFramePtr frame = m_host.NextFrameToPlay();
    if (ShowsTurnPicture(frame))
        return;
    if (m_host.KeepsToRuns(frame ? std::optional(PlaceOfFrame(*frame, m_host.FrameTimeMs(*frame))) : std::nullopt))
        return;
    if (!frame) {
        if (!WaitsForEnd())
            m_host.ReachedEndPlaying(false);
        return;
    }
    const std::int64_t timeMs = m_host.FrameTimeMs(*frame);
    // A break in the recorded times moves the clock before lateness is judged.
    m_parts.follower.PassOverBreak(timeMs, m_host.CurrentTimeMs());
    if (PassesOverAtSpeed(*frame, timeMs)) {
        // Still timed: lagging far, the decoding skips to the next key frame.
        DropsLate(timeMs, false);
        m_host.NoteShown(PlaceOfFrame(*frame, timeMs));
        return;
    }
    bool atOnce = false;
    if (!WaitForFrame(*frame, timeMs, atOnce)) {
        m_parts.feed.Hold(std::move(frame));
        return;
    }
    if (m_host.CatchUpWithGroup(timeMs))
        return;
    if (DropsLate(timeMs, frame->key_frame != 0)) {
        m_host.NoteShown(PlaceOfFrame(*frame, timeMs));
        return;
    }
    m_host.PresentFrame(*frame);
    m_parts.feed.NoteShown(atOnce, m_host.CurrentTimeMs());
}

std::int64_t CPlayForward::TakeOverMs(std::int64_t shownMs, std::int64_t frameMs, std::int64_t durationMs,
                                     std::int64_t passedOverMs)
{
    const std::int64_t endMs = shownMs + frameMs;
    // A damaged stamp may put the file's end far beyond its pictures.
    return durationMs > endMs && durationMs - endMs <= passedOverMs ? durationMs : endMs;
}

std::int64_t CPlayForward::PassedOverMs(double speed, std::int64_t frameMs, std::int64_t keySpanMs, bool timesInOrder)
{
    if (speed <= 1.0 || !timesInOrder)
        return 0;
    return std::max(std::int64_t(speed * double(frameMs)), keySpanMs);
}

// Faster than normal speed the file ends as its last picture comes due, not
// once the last one shown is: the next file's first picture shows on time.
bool CPlayForward::WaitsForEnd()
{
    const std::int64_t shownMs = m_host.PresentedMs();
    if (shownMs == INT64_MIN || m_host.ClockStands())
        return false;
    const std::int64_t frameMs = m_parts.feed.NominalFrameMs();
    const std::int64_t passedOverMs =
        PassedOverMs(m_host.Speed(), frameMs, m_host.KeyFrameSpanMs(), m_host.TimesInFileOrder());
    const std::int64_t lastMs = TakeOverMs(shownMs, frameMs, m_host.DurationMs(), passedOverMs) - frameMs;
    return !m_parts.follower.WaitUntilDue(lastMs, false, false);
}

// A frame not due yet is made into a picture while it waits; standing (a
// file readied for its window), the frames after it are decoded too.
bool CPlayForward::WaitForFrame(const AVFrame& frame, std::int64_t timeMs, bool& atOnce)
{
    const bool waits = !m_parts.follower.DueNow(timeMs);
    if (waits) {
        m_parts.presenter.Prepare(frame, timeMs);
        if (m_host.ClockStands()) {
            m_parts.presenter.MakeRoom(m_host.Width(), m_host.Height());
            m_parts.feed.DecodeAheadWhileStanding(m_host.PresentedMs() != INT64_MIN);
        }
    }
    bool dueAtOnce = false;
    const bool due = m_parts.follower.WaitUntilDue(timeMs, false, m_host.PresentedMs() == INT64_MIN, &dueAtOnce);
    atOnce = dueAtOnce && !waits;
    return due;
}

bool CPlayForward::PassesOverAtSpeed(const AVFrame& frame, std::int64_t timeMs) const
{
    return m_parts.late.PassesOverAtSpeed(frame.key_frame != 0, timeMs, m_parts.feed.FrameDurationMs(frame),
                                          m_host.Speed());
}

// The frame, the first decoded on, waits while the pictures reverse kept
// before it are shown, each when due.
bool CPlayForward::ShowsTurnPicture(AVFramePtr& frame)
{
    const PlanarPicture* picture = m_host.TurnPictureNext();
    if (!picture)
        return false;
    const FramePlace place{picture->groupPos, picture->number, picture->timeMs};
    if (frame && !place.Before(PlaceOfFrame(*frame, m_host.FrameTimeMs(*frame))))
        return false;
    m_parts.feed.Hold(std::move(frame));
    m_parts.follower.PassOverBreak(place.timeMs, m_host.CurrentTimeMs());
    if (m_parts.late.PassesOverAtSpeed(picture->key, place.timeMs, m_parts.feed.NominalFrameMs(), m_host.Speed())) {
        m_host.NoteShown(place);
        return true;
    }
    if (!m_parts.follower.WaitUntilDue(place.timeMs, false, false) || m_host.CatchUpWithGroup(place.timeMs))
        return true;
    if (m_parts.late.DropsForward(place.timeMs, picture->key, m_parts.follower.Lateness(place.timeMs)) !=
        CLatePictures::Drop::None)
        m_host.NoteShown(place);
    else
        m_host.ShowPicture(*picture);
    return true;
}

// The caller notes the dropped frame as shown.
bool CPlayForward::DropsLate(std::int64_t timeMs, bool key)
{
    const CLatePictures::Lateness lateness = m_parts.follower.Lateness(timeMs);
    const CLatePictures::Drop drop = m_parts.late.DropsForward(timeMs, key, lateness);
    if (drop == CLatePictures::Drop::None)
        return false;
    if (drop == CLatePictures::Drop::UpToKeyFrame) {
        // A decoder slower than the speed then decodes key frames alone.
        if (const std::optional<double> pace = m_parts.late.LagPace(timeMs, lateness))
            m_host.NoteGroupPace(*pace, m_host.ClockWallUs());
        m_parts.feed.CatchUpToKeyFrame();
    }
    return true;
}

}  // namespace PLAY_MODULE
