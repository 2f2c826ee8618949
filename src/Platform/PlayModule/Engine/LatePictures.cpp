#include "Platform/PlayModule/Engine/LatePictures.h"

#include <algorithm>

namespace PLAY_MODULE {

namespace {

// How long a speed at which whole groups did not keep pace holds: then a
// whole group is tried again.
constexpr std::int64_t kGroupPaceHoldsUs = 5'000'000;
// Recorded milliseconds of frames behind the clock in a row before the lag's
// pace is trusted: a stall of a busy machine is caught up within them.
constexpr std::int64_t kLagPaceMinMs = 400;

}  // namespace

// Faster than normal speed up to the next key frame, in a group at any
// speed up to the group's moment. One is shown at least every half second.
bool CLatePictures::PassesOverBackward(const PlanarPicture& picture, bool keysOnly,
                                       const std::function<Lateness()>& late) const
{
    if (!m_pacer.ShownRecently())
        return false;
    if (keysOnly)
        return !picture.key;
    const Lateness lateness = late();
    return CFramePacer::IsLate(lateness.lateUs, lateness.speed, lateness.inGroup);
}

// Forward shows the frames reverse keeps: every so many by the recording's
// frame times, and the key frames, so that a window shows about a picture a
// frame time and converts and hands over no more. Like a late frame, one is
// passed over only while frames keep being shown: play goes on from the
// picture it stood on with the next frame.
bool CLatePictures::PassesOverAtSpeed(bool key, std::int64_t timeMs, std::int64_t frameMs, double speed) const
{
    return m_pacer.ShownRecently() && !KeptAtSpeed(key, timeMs, frameMs, speed);
}

bool CLatePictures::KeptAtSpeed(bool key, std::int64_t timeMs, std::int64_t frameMs, double speed)
{
    const std::int64_t keepEvery = std::max(1, int(speed));
    if (keepEvery == 1 || key)
        return true;
    return (timeMs + frameMs / 2) / frameMs % keepEvery == 0;
}

// A group member drops late frames at any speed to keep the group's moment.
// Above 1X the decoding skips to the key frames, which are shown; at 1X and
// below it goes on, so the moment's frame comes next. Non-key packets are
// skipped up to the next key frame unless one was already fed (this frame
// then only left the decoder late) or the lag is short and shrinks fast
// enough for the next key frame to come on time.
CLatePictures::Drop CLatePictures::DropsForward(std::int64_t timeMs, bool key, const Lateness& late)
{
    const bool skipsToKey = CFramePacer::SkipsToKeyFrame(late.speed);
    NoteLateRun(timeMs, key, late.lateUs);
    if ((key && skipsToKey) || !CFramePacer::IsLate(late.lateUs, late.speed, late.inGroup) ||
        !m_pacer.ShownRecently())
        return Drop::None;
    if (skipsToKey && timeMs >= m_spans.LastKeyFedMs() &&
        (LagOutlastsHalfAKeyWait(late.lateUs, late.speed) || LagReachesNextKeyFrame(timeMs, late.lateUs)))
        return Drop::UpToKeyFrame;
    return Drop::Frame;
}

void CLatePictures::NoteLateRun(std::int64_t timeMs, bool key, std::int64_t lateUs)
{
    const bool behind = lateUs > 0;
    if (key || !behind || timeMs <= m_lateRun.timeMs)
        m_lateRun = {};
    if (!key && behind && m_lateRun.timeMs == INT64_MIN)
        m_lateRun = {timeMs, lateUs};
}

// At the pace the lag kept over the frames behind the clock in a row,
// decoding on would leave the next key frame late as well: a decoder slower
// than the speed stands for the key frame instead, which then comes on time.
bool CLatePictures::LagReachesNextKeyFrame(std::int64_t timeMs, std::int64_t lateUs) const
{
    const std::int64_t spanMs = m_spans.SpanMs();
    const std::optional<double> lagUsPerMs = LagUsPerMs(timeMs, lateUs);
    if (spanMs <= 0 || m_spans.LastKeyFedMs() == INT64_MIN || !lagUsPerMs)
        return false;
    const std::int64_t nextKeyMs = m_spans.LastKeyFedMs() + spanMs;
    return double(lateUs) + *lagUsPerMs * double(nextKeyMs - timeMs) > 0;
}

// Wall µs the lag grew by a recorded ms, once measured over enough frames.
std::optional<double> CLatePictures::LagUsPerMs(std::int64_t timeMs, std::int64_t lateUs) const
{
    const std::int64_t measuredMs = timeMs - m_lateRun.timeMs;
    if (m_lateRun.timeMs == INT64_MIN || measuredMs < kLagPaceMinMs)
        return std::nullopt;
    return double(lateUs - m_lateRun.lateUs) / double(measuredMs);
}

// A recorded ms takes the clock's wall time at the speed and the lag's growth.
std::optional<double> CLatePictures::LagPace(std::int64_t timeMs, const Lateness& late) const
{
    const std::optional<double> lagUsPerMs = LagUsPerMs(timeMs, late.lateUs);
    if (!lagUsPerMs || *lagUsPerMs <= 0 || late.speed <= 0)
        return std::nullopt;
    return 1000.0 / (1000.0 / late.speed + *lagUsPerMs);
}

bool CLatePictures::GroupsOutpaced(double speed, const GroupPace& pace,
                                   const std::function<std::int64_t()>& nowUs) const
{
    return m_spans.KeyFramesComeOften(speed) && WholeGroupsSlower(speed, pace, nowUs);
}

bool CLatePictures::TurnsBackOnKeyFrame(double speed, const GroupPace& pace, bool fromShown,
                                        const std::function<std::int64_t()>& nowUs) const
{
    return m_spans.KeyFramesComeOften(speed) || (fromShown && WholeGroupsSlower(speed, pace, nowUs));
}

bool CLatePictures::WholeGroupsSlower(double speed, const GroupPace& pace,
                                      const std::function<std::int64_t()>& nowUs) const
{
    return pace.keepsPaceBelow > 0 && speed >= pace.keepsPaceBelow && PaceHolds(pace, nowUs);
}

// Stood on a key frame alone, nothing is decoded again: forward goes on at
// the next key frame where key frames alone are shown. Inside a group, where
// key frames are too far apart to be shown alone at the speed, it does so
// where decoding the group again from its key frame would come too late.
bool CLatePictures::GoesOnAtNextKeyFrame(double speed, const GroupPace& pace, bool stoodOnKeyAlone,
                                         std::optional<std::int64_t> intoGroupMs,
                                         const std::function<std::int64_t()>& nowUs) const
{
    if (stoodOnKeyAlone)
        return GroupsOutpaced(speed, pace, nowUs);
    if (m_spans.KeyFramesComeOften(speed) || !intoGroupMs || *intoGroupMs <= 0)
        return false;
    return ReplayComesTooLate(speed, pace, *intoGroupMs, nowUs);
}

// The group's whole decoding, at the pace whole groups decoded lately, lasts
// longer than the wait for the next key frame: its pictures after the stood
// one come later the further they lie, the next key frame too.
bool CLatePictures::ReplayComesTooLate(double speed, const GroupPace& pace, std::int64_t intoGroupMs,
                                       const std::function<std::int64_t()>& nowUs) const
{
    const double spanMs = double(m_spans.SpanMs());
    if (spanMs <= 0 || pace.keepsPaceBelow <= 0)
        return false;
    const double untilNextKeyMs = std::max(0.0, spanMs - double(intoGroupMs));
    return spanMs / pace.keepsPaceBelow >= untilNextKeyMs / speed && PaceHolds(pace, nowUs);
}

// The wall time is asked for last: on some clocks asking costs.
bool CLatePictures::PaceHolds(const GroupPace& pace, const std::function<std::int64_t()>& nowUs) const
{
    return nowUs() - pace.foundUs < kGroupPaceHoldsUs;
}

// Late by half the wall time a group plays in at this speed: standing for
// the next key frame beats decoding on. A shorter lag (a new file's first
// pictures) is caught up by dropping frames as they come.
bool CLatePictures::LagOutlastsHalfAKeyWait(std::int64_t lateUs, double speed) const
{
    const double groupWallUs = double(m_spans.SpanMs()) * 1000.0 / speed;
    return double(lateUs) * 2.0 >= groupWallUs;
}

}  // namespace PLAY_MODULE
