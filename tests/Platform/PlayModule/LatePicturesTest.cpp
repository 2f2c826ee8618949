#include <gtest/gtest.h>

#include "Platform/PlayModule/Engine/LatePictures.h"

#include <string>
#include <utility>
#include <vector>

using PLAY_MODULE::CFramePacer;
using PLAY_MODULE::CGroupSpans;
using PLAY_MODULE::CLatePictures;

namespace {

constexpr std::int64_t kFrameMs = 40;
constexpr std::int64_t kKeyIntervalMs = 2000;

// Frames 40 ms apart after a key frame at 0, played at 4X in a group, on
// time until firstBehindMs and then behind by a lag that moves by
// lagUsPerFrame: what becomes of the last one, and the decoding's pace then
// (recorded ms a wall ms, 0 where none is slower than the speed).
struct LagCase {
    std::string what;
    std::int64_t lastMs;
    std::int64_t firstBehindMs;  // the frames before it are on time
    std::int64_t lateAtFirstUs;  // the lag of that first frame behind
    std::int64_t lagUsPerFrame;  // and how it moves with each frame after
    std::int64_t keyFedMs;       // the last key frame fed to the decoder
    CLatePictures::Drop expected;
    double pace;
};

std::pair<CLatePictures::Drop, double> LastFramesDropAndPace(const LagCase& c)
{
    CFramePacer pacer;
    CGroupSpans spans;
    spans.NoteKeyFed(0);
    spans.NoteWholeGroup(kKeyIntervalMs);
    if (c.keyFedMs > 0)
        spans.NoteKeyFed(c.keyFedMs);
    CLatePictures late(pacer, spans);
    CLatePictures::Drop drop = CLatePictures::Drop::None;
    CLatePictures::Lateness lateness;
    for (std::int64_t timeMs = 0; timeMs <= c.lastMs; timeMs += kFrameMs) {
        pacer.MarkShown();
        lateness.speed = 4;
        lateness.inGroup = true;
        lateness.lateUs = timeMs < c.firstBehindMs
                              ? -5000
                              : c.lateAtFirstUs + (timeMs - c.firstBehindMs) / kFrameMs * c.lagUsPerFrame;
        drop = late.DropsForward(timeMs, timeMs == 0, lateness);
    }
    return {drop, late.LagPace(c.lastMs, lateness).value_or(0.0)};
}

}  // namespace

// Forward faster than normal speed, a late frame skips the decoding to the
// next key frame when decoding on cannot bring that key frame on time, and
// only then: a lag that shrinks fast enough is caught up by dropping frames.
// A lag that grows measures the decoding's pace (at 4X a recorded ms is
// due every 250 wall µs, and takes that and the lag's growth).
TEST(LatePictures, ALagThatWouldMakeTheNextKeyFrameLateSkipsToIt)
{
    using Drop = CLatePictures::Drop;
    const std::vector<LagCase> cases = {
        {"decoder slower than the speed: the lag grows", 1000, 400, 5000, 6000, 0, Drop::UpToKeyFrame, 2.5},
        {"decoder just at the speed: the lag stays", 1000, 400, 90000, 0, 0, Drop::UpToKeyFrame, 0},
        {"lag shrinks, too slowly for the key frame", 1000, 400, 150000, -1000, 0, Drop::UpToKeyFrame, 0},
        {"a new file's first pictures: the lag shrinks fast", 800, 400, 200000, -8000, 0, Drop::Frame, 0},
        {"a stall just now: too few frames to judge the pace", 600, 400, 95000, 0, 0, Drop::Frame, 0},
        {"over half a key frame's wait late at once", 600, 600, 260000, 0, 0, Drop::UpToKeyFrame, 0},
        {"the next key frame is fed already", 1000, 400, 5000, 6000, 2000, Drop::Frame, 2.5},
        {"behind, but not late yet", 1000, 400, 5000, 1000, 0, Drop::None, 1000.0 / 275},
    };
    for (const LagCase& c : cases) {
        const auto [drop, pace] = LastFramesDropAndPace(c);
        EXPECT_EQ(drop, c.expected) << c.what;
        EXPECT_NEAR(pace, c.pace, 1e-9) << c.what;
    }
}
