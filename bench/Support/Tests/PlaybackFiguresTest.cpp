#include <gtest/gtest.h>

#include "Support/PlaybackFigures.h"

using namespace BENCH;

namespace {

constexpr double kFileMs = 4000;

// A window playing forward at 1X from footage fromMs, a picture every 40 ms,
// handed over from wall time startUs on; holdAtMs stands that long before it.
std::vector<ShownPicture> Played(double fromMs, double toMs, std::int64_t startUs, double holdAtMs = -1,
                                 std::int64_t holdUs = 0)
{
    std::vector<ShownPicture> shown;
    std::int64_t wallUs = startUs;
    for (double ms = fromMs; ms < toMs; ms += 40) {
        if (ms == holdAtMs)
            wallUs += holdUs;
        const int file = int(ms / kFileMs);
        shown.push_back({file, std::int64_t(ms) - std::int64_t(file * kFileMs), wallUs});
        wallUs += 40000;
    }
    return shown;
}

PlaybackRun ForwardRun(bool sync)
{
    PlaybackRun run;
    run.fileMs = kFileMs;
    run.sync = sync;
    return run;
}

}  // namespace

TEST(PlaybackFigures, SmoothPlayMeetsTheQuietGoals)
{
    const ShownPictures pictures{{0, Played(0, 8000, 0)}, {1, Played(0, 8000, 0)}};
    const PlaybackFigures figures = MeasurePlayback(pictures, ForwardRun(true));
    EXPECT_EQ(figures.changes, 2);
    EXPECT_DOUBLE_EQ(figures.fpsMin, 25);
    EXPECT_DOUBLE_EQ(figures.secondShareMin, 1);
    EXPECT_TRUE(MissedGoals(figures, ForwardRun(true), 500).empty());
}

TEST(PlaybackFigures, AStandInsideAFileAndSkippedFramesAreMisses)
{
    // Stands 300 ms at 2 s, then passes over the frames it missed.
    std::vector<ShownPicture> late = Played(0, 2000, 0);
    const std::vector<ShownPicture> after = Played(2320, 8000, 2000000 + 320000);
    late.insert(late.end(), after.begin(), after.end());
    const PlaybackFigures figures = MeasurePlayback({{0, late}}, ForwardRun(false));
    EXPECT_DOUBLE_EQ(figures.holdInsideMs, 360);
    EXPECT_DOUBLE_EQ(figures.holdChangeMs, 40);
    EXPECT_LT(figures.secondShareMin, 0.7);
    EXPECT_EQ(MissedGoals(figures, ForwardRun(false), 500).size(), 3u);  // hold, frames a second, share
}

TEST(PlaybackFigures, SpreadCountsWindowsAheadAsWellAsBehind)
{
    const ShownPictures pictures{{0, Played(0, 4000, 0)}, {1, Played(0, 4000, 0)}, {2, Played(200, 4200, 0)}};
    const PlaybackFigures figures = MeasurePlayback(pictures, ForwardRun(true));
    EXPECT_DOUBLE_EQ(figures.spreadMs, 200);
    EXPECT_DOUBLE_EQ(figures.offMomentMs, 200);
    EXPECT_DOUBLE_EQ(figures.offMomentD1Ms, 200);
    EXPECT_FALSE(MissedGoals(figures, ForwardRun(true), 500).empty());
}

TEST(PlaybackFigures, ForwardTheStartUpIsNotHeldToTheGroupsMoment)
{
    // Window 1 starts two frames late and catches up within 0.2 s.
    std::vector<ShownPicture> late = Played(0, 200, 80000);
    const std::vector<ShownPicture> after = Played(200, 4000, 200000);
    late.insert(late.end(), after.begin(), after.end());
    const ShownPictures pictures{{0, Played(0, 4000, 0)}, {1, late}, {2, Played(0, 4000, 0)}};
    EXPECT_DOUBLE_EQ(MeasurePlayback(pictures, ForwardRun(true)).offMomentMs, 0);
    // Later on, a window that stands 80 ms is.
    const ShownPictures laterOn{{0, Played(0, 4000, 0)}, {1, Played(0, 4000, 0, 2000, 80000)}, {2, Played(0, 4000, 0)}};
    EXPECT_GT(MeasurePlayback(laterOn, ForwardRun(true)).offMomentMs, 40);
}

TEST(PlaybackFigures, BesideBusyLoopsOnlyTheD1WindowsAreHeldToTheGroupsMoment)
{
    // The 1080p window (2) stands 3 s behind the two D1 windows at 16X.
    const ShownPictures pictures{{0, Played(3000, 7000, 0)}, {1, Played(3000, 7000, 0)}, {2, Played(0, 4000, 0)}};
    PlaybackRun run = ForwardRun(true);
    run.speed = 16;
    run.busy = true;
    run.firstLargeWindow = 2;
    const PlaybackFigures figures = MeasurePlayback(pictures, run);
    EXPECT_DOUBLE_EQ(figures.offMomentMs, 3000);
    EXPECT_DOUBLE_EQ(figures.offMomentD1Ms, 0);
    EXPECT_TRUE(MissedGoals(figures, run, 500).empty());
    run.firstLargeWindow = 3;
    EXPECT_EQ(MissedGoals(MeasurePlayback(pictures, run), run, 500).size(), 1u);
}

TEST(PlaybackFigures, ReverseTimesTheClickToTheFirstEarlierPictureAndJudgesHoldsFromIt)
{
    std::vector<ShownPicture> shown = Played(6000, 6480, 0);  // forward a little past the click at 400 ms
    for (int i = 0; i < 10; ++i)  // the first earlier picture is handed 250 ms after the click
        shown.push_back({1, 2320 - 40 * i, 650000 + 40000 * i});
    PlaybackRun run = ForwardRun(false);
    run.backward = true;
    run.clickWallUs = 400000;
    const PlaybackFigures figures = MeasurePlayback({{0, shown}}, run);
    EXPECT_DOUBLE_EQ(figures.firstBackMs, 250);
    // The wait for the turn is not a hold.
    EXPECT_DOUBLE_EQ(figures.holdInsideMs, 40);
    // Over half a second to the first picture back is a miss.
    PlaybackFigures slow = figures;
    slow.firstBackMs = 650;
    EXPECT_EQ(MissedGoals(slow, run, 500).size(), MissedGoals(figures, run, 500).size() + 1);
}

TEST(PlaybackFigures, ReverseAtNormalSpeedIsHeldToForwardPlaysCpu)
{
    PlaybackRun run = ForwardRun(false);
    run.backward = true;
    PlaybackFigures figures = MeasurePlayback({{0, Played(0, 4000, 0)}}, run);
    figures.cpuPerFootageS = 1.4;
    const std::size_t unknown = MissedGoals(figures, run, 500).size();
    run.forwardCpuPerFootageS = 1.0;
    EXPECT_EQ(MissedGoals(figures, run, 500).size(), unknown + 1);
    figures.cpuPerFootageS = 1.2;
    EXPECT_EQ(MissedGoals(figures, run, 500).size(), unknown);
}

TEST(PlaybackFigures, ForwardAfterReverseIsJudgedFromWhereEachWindowStood)
{
    // Window 0 stood on 1:0 and goes on from it; window 1 stood on 1:40 and
    // jumps to 1:2000; window 2 showed nothing after.
    const ShownPictures stood{{0, Played(4000, 4040, 0)}, {1, Played(4040, 4080, 0)}, {2, Played(0, 40, 0)}};
    const ShownPictures wentOn{{0, Played(4000, 4200, 100000)}, {1, Played(6000, 6200, 100000)}};
    EXPECT_DOUBLE_EQ(ForwardFromStoodMs(stood, {{0, wentOn.at(0)}}, kFileMs), 0);
    PlaybackFigures figures;
    figures.forwardFromStoodMs = ForwardFromStoodMs(stood, wentOn, kFileMs);
    EXPECT_DOUBLE_EQ(figures.forwardFromStoodMs, 1960);
    PlaybackRun run = ForwardRun(false);
    run.backward = true;
    run.speed = 4;
    EXPECT_EQ(MissedGoals(figures, run, 500).size(), 1u);
    figures.forwardFromStoodMs = 160;  // the next picture at 4X
    EXPECT_TRUE(MissedGoals(figures, run, 500).empty());
}

// Quick turns: a window's longest stand counts the last picture up to the
// run's end (a window still standing then), and the spread is in frames.
TEST(PlaybackFigures, QuickTurnsJudgeEveryWindowsLongestStandUpToTheEnd)
{
    struct Case {
        const char* what;
        std::vector<ShownPicture> second;
        double secondStandMs;
        std::size_t misses;
    };
    const std::vector<Case> cases = {
        {"both play on", Played(0, 4000, 0), 40, 0},
        {"stands 1.2 s inside", Played(0, 4000, 0, 2000, 1'160'000), 1200, 0},
        {"stands from 1 s to the end", Played(0, 1000, 0), 3040, 1},
    };
    for (const Case& c : cases) {
        const ShownPictures pictures{{0, Played(0, 4000, 0)}, {1, c.second}};
        const std::map<int, double> stands = LongestStandsMs(pictures, 0, 4'000'000);
        EXPECT_DOUBLE_EQ(stands.at(0), 40) << c.what;
        EXPECT_DOUBLE_EQ(stands.at(1), c.secondStandMs) << c.what;
        EXPECT_EQ(MissedTurnGoals(stands, 1000, ForwardRun(true)).size(), c.misses) << c.what;
    }
    EXPECT_EQ(MissedTurnGoals({{0, 40}}, 2040, ForwardRun(true)).size(), 1u) << "spread of 51 frames";
}
