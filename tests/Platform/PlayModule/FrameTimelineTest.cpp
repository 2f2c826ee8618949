#include <gtest/gtest.h>

#include "Platform/PlayModule/Engine/FrameTimeline.h"

#include <optional>
#include <vector>

using PLAY_MODULE::CFrameTimeline;

namespace {

constexpr std::int64_t kFrameMs = 40;
const std::optional<std::int64_t> kNone;

// The times the frames with these stamps are shown at.
std::vector<std::int64_t> Place(const std::vector<std::optional<std::int64_t>>& stamps, std::int64_t fromMs = 0,
                                std::int64_t fileMs = 10'000)
{
    CFrameTimeline timeline;
    timeline.SetFileLength(fileMs);
    timeline.Restart(fromMs);
    std::vector<std::int64_t> times;
    for (const auto& stamp : stamps)
        times.push_back(timeline.Place(stamp, kFrameMs));
    return times;
}

}  // namespace

TEST(FrameTimeline, SaneStampsAreKept)
{
    EXPECT_EQ((std::vector<std::int64_t>{0, 40, 80, 200, 240}), Place({0, 40, 80, 200, 240}));
}

TEST(FrameTimeline, FramesWithoutStampsFollowTheFrameBefore)
{
    EXPECT_EQ((std::vector<std::int64_t>{0, 40, 80, 120, 160}), Place({0, kNone, kNone, 120, kNone}));
    EXPECT_EQ((std::vector<std::int64_t>{2000, 2040}), Place({kNone, kNone}, 2000));
}

TEST(FrameTimeline, GarbageStampsAreNeverHandedOut)
{
    const std::int64_t far = 47'727'000;
    EXPECT_EQ((std::vector<std::int64_t>{0, 40, 80, 120, 160}), Place({0, 40, far + 80, far + 120, far + 160}));
    EXPECT_EQ((std::vector<std::int64_t>{1000, 1040, 1080, 1120}), Place({1000, -far, 3, 1120}));
    // Within the file but far from the frame before, unconfirmed.
    EXPECT_EQ((std::vector<std::int64_t>{0, 40, 80, 120}), Place({0, 40, 9000, 120}));
    // A stamp going back is damage.
    EXPECT_EQ((std::vector<std::int64_t>{0, 40, 80, 120, 160}), Place({0, 40, 80, 40, 160}));
}

// A gap or a step of the clock, forward or back, that the next stamp bears
// out is followed, its first frame held until then (Unanchored) and timed
// by it; a lone far stamp, or a run further off than the clock steps, is not.
TEST(FrameTimeline, AGapOrAStepIsFollowedOnceTheNextFrameBearsItOut)
{
    const std::int64_t far = 47'727'000;
    const struct {
        const char* name;
        std::vector<std::optional<std::int64_t>> stamps;
        std::int64_t fileMs;
        std::vector<std::int64_t> times;
        std::vector<std::size_t> held;
    } cases[] = {
        {"gap of 5 s", {0, 40, 5000, 5040, 5080}, 10'000, {0, 40, 80, 5040, 5080}, {0, 0, 1, 0, 0}},
        {"gap of 30 s", {0, 40, 30'000, 30'040, 30'080}, 60'000, {0, 40, 80, 30'040, 30'080}, {0, 0, 1, 0, 0}},
        {"step back 3 s", {5000, 5040, 2000, 2040, 2080}, 10'000, {5000, 5040, 5080, 2040, 2080}, {0, 0, 1, 0, 0}},
        {"lone far stamp", {0, 40, 9000, 120, 160}, 10'000, {0, 40, 80, 120, 160}, {0, 0, 1, 0, 0}},
        {"run half a day on", {0, 40, far, far + 40, far + 80}, far + 60'000, {0, 40, 80, 120, 160}, {0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CFrameTimeline timeline;
        timeline.SetFileLength(c.fileMs);
        timeline.Restart(c.times.front());
        for (std::size_t i = 0; i < c.stamps.size(); ++i) {
            EXPECT_EQ(c.times[i], timeline.Place(c.stamps[i], kFrameMs)) << i;
            EXPECT_EQ(c.held[i], timeline.Unanchored()) << i;
        }
    }
}

TEST(FrameTimeline, TheFirstSaneStampAfterARestartAnchorsTheGuessedTimes)
{
    CFrameTimeline timeline;
    timeline.SetFileLength(10'000);
    timeline.Restart(3000);
    EXPECT_EQ(3000, timeline.Place(kNone, kFrameMs));
    EXPECT_EQ(3040, timeline.Place(kNone, kFrameMs));
    EXPECT_EQ(2u, timeline.Unanchored());
    // Earlier than the guesses: the guesses were wrong, not the stamp.
    EXPECT_EQ(2680, timeline.Place(2680, kFrameMs));
    EXPECT_EQ(0u, timeline.Unanchored());
    EXPECT_EQ(2720, timeline.Place(kNone, kFrameMs));
    EXPECT_EQ(2760, timeline.Place(2760, kFrameMs));
}
