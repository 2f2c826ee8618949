#include "Platform/PlayModule/Engine/AheadHold.h"

namespace PLAY_MODULE {

namespace {

// Held on past the turn, the clock goes on once the decoding ahead at its
// pace so far would end this much sooner than needed.
constexpr double kAheadMargin = 1.25;
constexpr std::int64_t kFastTurnLaterHoldUs = 100'000;
// Faster than 1X the decoding ahead holds the turn at most this long after
// it: a window slow to decode stands later on a key frame instead of
// holding back every window's first picture.
constexpr std::int64_t kFastTurnAheadHoldUs = 300'000;
// A file's first decoding ahead starts with this much of the shown group
// left, and up to the stagger steps in frame times more: windows in step
// then do not all start decoding at the same moment.
constexpr std::int64_t kFirstAheadLeadMs = 1000;

}  // namespace

std::int64_t CAheadHold::LeadMs(double frameRate) const
{
    if (m_leadMs > 0)
        return m_leadMs;
    return kFirstAheadLeadMs + m_staggerSteps * std::int64_t(1000.0 / frameRate);
}

void CAheadHold::NoteBlockTimed(double wallMs, double speed, double frameRate)
{
    m_leadMs = 2 * std::int64_t(wallMs * speed) + std::int64_t(1000.0 / frameRate);
}

// Faster than 1X, where the block at the turn decoded faster than it plays,
// at most a tenth of a second after: a hold there beats standing at the
// turn until the pace is sure; or once the turn held long enough.
bool CAheadHold::OnCourse(const Course& course) const
{
    const double left = course.shareLeft;
    if (left >= 1.0)
        return false;
    if (FastTurnHeldLongEnough(course))
        return true;
    const double spentUs = double(course.nowUs - m_startUs);
    const double playUs = double(course.shownSpanBeforeMs) * 1000.0 / course.speed;
    const bool fastAndPaced = course.speed > 1.0 && course.keepsPaceBelow > course.speed;
    const double holdUs = fastAndPaced ? double(kFastTurnLaterHoldUs) : 0.0;
    return spentUs * left / (1.0 - left) * kAheadMargin <= playUs + holdUs;
}

// Faster than 1X, where the groups are known to be too long for key frames
// alone to stand in.
bool CAheadHold::FastTurnHeldLongEnough(const Course& course) const
{
    return course.speed > 1.0 && m_spans.SpanMs() > 0 && !m_spans.KeyFramesComeOften(course.speed) &&
           course.turnedUs != INT64_MIN && course.nowUs - course.turnedUs >= kFastTurnAheadHoldUs;
}

}  // namespace PLAY_MODULE
