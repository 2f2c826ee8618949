/*
 * Tests that CPlayModule plays sample files in several containers, checked through what a
 * RecordingListener records. Each sample is made once, on first use, from its SampleSpec, and
 * Player pairs a listener with the module that reports to it. Most tests call Play then Pause
 * before seeking or stepping, then wait on the listener because frames arrive from the play thread
 * after the call returns. The listener's frames are compared against stamps and frame numbers
 * derived from the spec. The ReverseMemory tests check that the engine's reverse-held bytes and
 * the CReverseBudget counters fall to zero once reverse play ends.
 */
#include "RecordingListener.h"
#include "SampleFiles.h"
#include "TestClocks.h"

#include "Platform/PlayModule/Engine/PlayEngine.h"
#include "Platform/PlayModule/PlayModule.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

using namespace PLAY_MODULE;
using namespace PlayModuleTest;

namespace PlayModuleTest {

// The map is built once by the lambda on first call and shared after that. Fields not set here
// keep SampleSpec's defaults, so frames, fps and size come from those. clip265.ps copies the ps
// spec and later.mp4 copies the mp4 spec, so each differs from its source only in the fields
// changed after the copy.
const std::map<std::string, SampleSpec>& Samples()
{
    static const std::map<std::string, SampleSpec> samples = [] {
        std::map<std::string, SampleSpec> all;
        SampleSpec mp4;
        mp4.format = "mp4";
        mp4.creationTime = "2024-05-01T10:00:00.000000Z";
        mp4.audio = true;
        all["clip.mp4"] = mp4;
        SampleSpec avi;
        avi.format = "avi";
        all["clip.avi"] = avi;
        SampleSpec ts;
        ts.format = "mpegts";
        all["clip.ts"] = ts;
        SampleSpec ps;
        ps.format = "ps";
        all["clip.ps"] = ps;
        SampleSpec hevc = ps;
        hevc.hevc = true;
        all["clip265.ps"] = hevc;
        SampleSpec later = mp4;
        later.audio = false;
        later.creationTime = "2024-05-01T10:00:01.000000Z";
        all["later.mp4"] = later;
        return all;
    }();
    return samples;
}

// The static mutex makes concurrent callers build a missing file one at a time, so two threads
// cannot write the same path. A file already at TempPath(name) is reused as is. A failed build is
// only reported by EXPECT_TRUE and the path is still returned, so later steps fail on open. at()
// throws for a name not in Samples().
std::string Sample(const std::string& name)
{
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    const std::string path = TempPath(name);
    if (!std::filesystem::exists(path)) {
        const bool made = MakeSample(path, Samples().at(name));
        EXPECT_TRUE(made) << name;
    }
    return path;
}

}  // namespace PlayModuleTest

namespace {

// The listener is declared before the module, so it is built first and destroyed after it. The
// module holds a pointer to the listener, so reordering these members would leave it with a dead
// pointer.
struct Player {
    RecordingListener listener;
    std::unique_ptr<CPlayModule> module = std::make_unique<CPlayModule>(&listener);

    // A given time source is set before Open, because it cannot be installed after opening here.
    // Any nonzero Open result counts as success.
    bool Open(const std::string& path, std::shared_ptr<ITimeSource> clock = nullptr)
    {
        if (clock)
            module->SetTimeSource(std::move(clock));
        return module->Open(path.c_str()) != 0;
    }
};

// Start time in whole seconds: second-based seeks add their offset to it, so Base(player) + 1u
// means one second into the file.
unsigned Base(Player& player)
{
    return player.module->GetFileStartTime();
}

// Decodes the frame number carried in numberBlock, rounding to the nearest step of 8 above 16. For
// example, 16 gives 0, 24 gives 1, and 20 to 27 all give 1.
int FrameNumber(const ShownFrame& frame)
{
    return (frame.numberBlock - 16 + 4) / 8;
}

class EveryContainer : public ::testing::TestWithParam<std::string> {
protected:
    // Set before each test, so every module in it renders the same way.
    void SetUp() override { CPlayModule::SetRenderType(PM_RENDER_QT); }
};

}  // namespace

// With the rushing time source, play runs straight to the end and every frame is recorded.
TEST_P(EveryContainer, PlaysEveryFrameInOrderAndReportsTheEnd)
{
    const SampleSpec& spec = Samples().at(GetParam());
    Player player;
    ASSERT_TRUE(player.Open(Sample(GetParam()), std::make_shared<RushingTimeSource>()));
    ASSERT_EQ(1, player.module->Play(nullptr));
    ASSERT_TRUE(player.listener.WaitForEnd());

    const auto frames = player.listener.Frames();
    ASSERT_EQ(std::size_t(spec.frames), frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // Stamps are expected at i * 1000 / fps and frame numbers at i % 25, so the sample's
        // numbers repeat every 25 frames.
        EXPECT_EQ(std::int64_t(i) * 1000 / spec.fps, frames[i].stampMs) << i;
        EXPECT_EQ(int(i % 25), FrameNumber(frames[i])) << i;
        EXPECT_EQ(spec.width, frames[i].width);
        EXPECT_EQ(spec.height, frames[i].height);
    }
    EXPECT_EQ(1, frames.front().key);
    // Every byte of the file is handed out once, in order.
    EXPECT_EQ(std::int64_t(std::filesystem::file_size(Sample(GetParam()))),
              player.listener.streamBytes.load());
    EXPECT_EQ(1, player.listener.fileEnds.load());
    EXPECT_EQ(0, player.module->IsPlaying());
}

// Exact seek with flag 1, key-frame seek with flag 0, and a percent seek for mp4 and avi only.
TEST_P(EveryContainer, ExactAndKeySeeksLandOnTheRightFrame)
{
    const SampleSpec& spec = Samples().at(GetParam());
    Player player;
    ASSERT_TRUE(player.Open(Sample(GetParam())));
    ASSERT_EQ(1, player.module->Play(nullptr));
    player.module->Pause();

    ASSERT_EQ(1, player.module->Seek(Base(player) + 1u, 1));
    ASSERT_TRUE(player.listener.WaitFor([&] { return player.listener.LastFrame().stampMs == 1000; }));
    // The frame at one second is frame number fps, and its number is taken modulo 25 like the
    // others.
    EXPECT_EQ(spec.fps % 25, FrameNumber(player.listener.LastFrame()));

    // 1.5 s exactly and by key frame (one key frame a second).
    player.listener.ClearFrames();
    // Percent of the whole duration that falls at 1.5 s. For example, 100 frames at 25 fps last
    // 4000 ms, giving 37.5.
    const float percent = 1500.0f * 100.0f / float(spec.frames * 1000 / spec.fps);
    if (GetParam() == "clip.mp4" || GetParam() == "clip.avi") {
        ASSERT_EQ(1, player.module->Seek(percent));
        ASSERT_TRUE(player.listener.WaitForFrames(1));
        // 1.5 s falls between two 40 ms frames, and the frame at 1480, just before it, is the one
        // expected.
        EXPECT_EQ(1480, player.listener.LastFrame().stampMs);
    }
    player.listener.ClearFrames();
    ASSERT_EQ(1, player.module->Seek(Base(player) + 2u, 0));
    ASSERT_TRUE(player.listener.WaitForFrames(1));
    EXPECT_EQ(2000, player.listener.LastFrame().stampMs);
    EXPECT_EQ(1, player.listener.LastFrame().key);
    EXPECT_EQ(2u, player.module->GetFilePlayedTime());
}

TEST_P(EveryContainer, StepsBothWaysAcrossKeyFrames)
{
    Player player;
    ASSERT_TRUE(player.Open(Sample(GetParam())));
    ASSERT_EQ(1, player.module->Play(nullptr));
    // Frames counted before the seek let WaitForFrameAt ignore any 1000 ms frame shown earlier.
    const std::size_t shownBefore = player.listener.FrameCount();
    ASSERT_EQ(1, player.module->Seek(Base(player) + 1u, 1));
    // Play goes on after the seek: the frame may be gone by the time we look.
    ASSERT_TRUE(player.listener.WaitForFrameAt(1000, shownBefore));
    player.module->Pause();
    ASSERT_TRUE(player.listener.WaitUntilQuiet());
    player.listener.ClearFrames();
    // Once paused and quiet, the second seek makes the seek frame the first entry of the cleared
    // list.
    player.module->Seek(Base(player) + 1u, 1);
    ASSERT_TRUE(player.listener.WaitForFrames(1));

    // Three steps back from 1000 cross the key frame there into the previous group, then four
    // steps forward return past it.
    const std::int64_t expected[] = {960, 920, 880, 920, 960, 1000, 1040};
    const bool forward[] = {false, false, false, true, true, true, true};
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        ASSERT_EQ(1, forward[i] ? player.module->StepForward() : player.module->StepBackward());
        // i + 2 counts the seek frame and each step's frame so far.
        ASSERT_TRUE(player.listener.WaitForFrames(i + 2)) << i;
        EXPECT_EQ(expected[i], player.listener.LastFrame().stampMs) << i;
    }
    EXPECT_EQ(0, player.module->IsPlaying());
}

TEST_P(EveryContainer, ReversePlayShowsFramesInFallingTimeOrder)
{
    const SampleSpec& spec = Samples().at(GetParam());
    Player player;
    ASSERT_TRUE(player.Open(Sample(GetParam()), std::make_shared<RushingTimeSource>()));
    ASSERT_EQ(1, player.module->Play(nullptr));
    player.module->Pause();
    // A whole second past half the length, for example 100 frames at 25 fps gives 4 / 2 + 1 = 3.
    const unsigned middle = unsigned(spec.frames / spec.fps / 2 + 1);
    player.module->Seek(Base(player) + middle, 1);
    ASSERT_TRUE(player.listener.WaitFor(
        [&] { return player.listener.LastFrame().stampMs == std::int64_t(middle) * 1000; }));
    player.listener.ClearFrames();
    ASSERT_EQ(1, player.module->SetPlayDirection(1));
    player.module->Resume();
    ASSERT_TRUE(player.listener.WaitForEnd());

    const auto frames = player.listener.Frames();
    // Reverse from middle seconds shows every earlier frame once, down to stamp 0, each one frame
    // time below the last.
    ASSERT_EQ(std::size_t(middle * spec.fps), frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i)
        EXPECT_EQ(std::int64_t(middle) * 1000 - std::int64_t(i + 1) * 1000 / spec.fps,
                  frames[i].stampMs)
            << i;
}

INSTANTIATE_TEST_SUITE_P(Containers, EveryContainer,
                         ::testing::Values("clip.mp4", "clip.avi", "clip.ts", "clip.ps",
                                           "clip265.ps"),
                         [](const auto& info) {
                             // Test names allow only letters, digits and underscores, so clip.mp4
                             // becomes clip_mp4.
                             std::string name = info.param;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

// Random seeks and steps on a paused player, against a model of the frames.
TEST_P(EveryContainer, RandomSeeksAndStepsShowTheExpectedFrame)
{
    const SampleSpec& spec = Samples().at(GetParam());
    // Integer frame time, for example 40 ms at 25 fps. The model's stamps, its last frame and the
    // percent duration all use it.
    const std::int64_t frameMs = 1000 / spec.fps;
    const std::int64_t lastMs = (spec.frames - 1) * frameMs;
    const std::int64_t durationMs = spec.frames * frameMs;
    Player player;
    ASSERT_TRUE(player.Open(Sample(GetParam())));
    ASSERT_EQ(1, player.module->Play(nullptr));
    player.module->Pause();
    const std::int64_t base = std::int64_t(Base(player)) * 1000;
    std::int64_t expected = -1;
    unsigned seed = 12345;
    // A fixed-seed linear congruential generator keeps runs repeatable, and the shift drops its
    // low bits, which cycle quickly.
    auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 8; };
    for (int op = 0; op < 150; ++op) {
        const unsigned choice = next() % 10;
        // About a fifth of operations seek, and the first always does, because the model has no
        // frame before it. Of the rest, half step each way.
        if (choice < 2 || expected < 0) {
            const std::int64_t frame = std::int64_t(next() % unsigned(spec.frames));
            // The target is mid-frame, for example frame 10 at 40 ms gives 420 ms, so an exact
            // seek should land on the frame starting at 400.
            const std::int64_t target = frame * frameMs + frameMs / 2;
            ASSERT_EQ(1, player.module->Seek(float(double(target) * 100.0 / double(durationMs))));
            expected = frame * frameMs;
        } else if (choice < 6) {
            player.module->StepForward();
            // Steps stop at the first and last frames, so the model clamps to 0 and lastMs.
            expected = std::min(expected + frameMs, lastMs);
        } else {
            player.module->StepBackward();
            expected = std::max<std::int64_t>(expected - frameMs, 0);
        }
        // The call waits for its frame only so long: a step back into a
        // group still being decoded may show it later on a loaded machine.
        const bool shown = player.listener.WaitFor([&] {
            // The module's play time is absolute, so base (the start in ms) is added to the
            // model's stamp.
            return player.listener.LastFrame().stampMs == expected &&
                   player.module->GetCurrentPlayTimeMs() == base + expected;
        });
        ASSERT_TRUE(shown) << "operation " << op << " showed " << player.listener.LastFrame().stampMs << " at "
                           << player.module->GetCurrentPlayTimeMs() - base << ", not " << expected;
    }
}

namespace {

// Moves the hand-driven wall on a frame at a time until the listener has
// that many frames, each waited for: a turn holds the player's clock while
// its first pictures back are decoded, and wall time passed then moves
// nothing.
bool AdvanceForFrames(ManualTimeSource& clock, RecordingListener& listener, std::size_t frames, std::int64_t frameMs)
{
    // Up to 100 frame-times of wall movement, each followed by a wait of up to 5 s for one more
    // frame. Returns false if the count is still short after that.
    for (int i = 0; i < 100; ++i) {
        const std::size_t have = listener.FrameCount();
        if (have >= frames)
            return true;
        clock.AdvanceMs(frameMs);
        listener.WaitForFrames(have + 1, std::chrono::seconds(5));
    }
    return false;
}

}  // namespace

// Stretches of forward and reverse play between random steps: every step
// afterwards still lands next to the frame play stopped at.
TEST_P(EveryContainer, StepsAfterStretchesOfPlayInBothDirections)
{
    const SampleSpec& spec = Samples().at(GetParam());
    const std::int64_t frameMs = 1000 / spec.fps;
    const std::int64_t lastMs = (spec.frames - 1) * frameMs;
    Player player;
    // Each stretch gets the time of its frames: paused, the player then stands
    // where its clock stopped.
    auto clock = std::make_shared<ManualTimeSource>();
    // The manual clock stays still until AdvanceForFrames moves it, so the player stands at the
    // frame the stretch ended on.
    ASSERT_TRUE(player.Open(Sample(GetParam()), clock));
    ASSERT_EQ(1, player.module->Play(nullptr));
    player.module->Pause();
    ASSERT_EQ(1, player.module->Seek(50.0f));
    unsigned seed = 2024;
    auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 8; };
    for (int round = 0; round < 25; ++round) {
        const std::int64_t before = player.listener.LastFrame().stampMs;
        // Within 10 frames of the start play goes forward and within 10 of the end it goes back,
        // so a stretch of up to 6 frames stays inside the file.
        const bool forward = before < frameMs * 10 || (before < lastMs - frameMs * 10 && next() % 2);
        player.module->SetPlayDirection(forward ? 0 : 1);
        const std::size_t shown = player.listener.FrameCount();
        const unsigned count = 2 + next() % 5;
        player.module->Resume();
        ASSERT_TRUE(AdvanceForFrames(*clock, player.listener, shown + count, frameMs));
        player.module->Pause();
        ASSERT_TRUE(player.listener.WaitUntilQuiet());
        // Steps are modelled from the frame the stretch stopped at once the listener is quiet.
        std::int64_t expected = player.listener.LastFrame().stampMs;
        EXPECT_TRUE(forward ? expected > before : expected < before) << round;
        // No frame left out on the way.
        const auto frames = player.listener.Frames();
        std::int64_t previous = before;
        for (std::size_t i = shown; i < frames.size(); ++i) {
            EXPECT_EQ(previous + (forward ? frameMs : -frameMs), frames[i].stampMs) << round;
            previous = frames[i].stampMs;
        }
        // One to four random steps after each stretch, clamped at the file's ends as in the model.
        for (unsigned step = next() % 4 + 1; step > 0; --step) {
            const bool ahead = next() % 2;
            ahead ? player.module->StepForward() : player.module->StepBackward();
            expected = ahead ? std::min(expected + frameMs, lastMs)
                             : std::max<std::int64_t>(expected - frameMs, 0);
            // As with a seek, a step back into a group still being decoded
            // may show its frame after the call on a loaded machine.
            ASSERT_TRUE(player.listener.WaitFor([&] { return player.listener.LastFrame().stampMs == expected; }))
                << round << ": showed " << player.listener.LastFrame().stampMs << ", not " << expected;
        }
    }
}

// The pictures decoded for reverse play and back-steps stay within their
// budget and are given back once reverse ends: the direction turned
// forward (paused, or playing at 4X once forward showed the pictures
// reverse kept), or play going forward after steps back.
TEST(ReverseMemory, HeldPicturesGoWhenReverseEnds)
{
    // 1 plays in reverse at 1X and then pauses, 4 keeps playing in reverse at 4X, and 0 steps back
    // five times without playing.
    for (const int reversePlay : {1, 4, 0}) {
        Player player;
        ASSERT_TRUE(player.Open(Sample("clip.mp4")));
        ASSERT_EQ(1, player.module->Play(nullptr));
        player.module->Pause();
        ASSERT_EQ(1, player.module->Seek(75.0f));
        // Reference into the module's engine, valid while the player lives.
        const CPlayEngine& engine = *player.module->Engine();
        const std::size_t shown = player.listener.FrameCount();
        if (reversePlay) {
            player.module->SetPlayDirection(1);
            player.module->SetSpeed(float(reversePlay));
            player.module->Resume();
            ASSERT_TRUE(player.listener.WaitForFrames(shown + 5));
            if (reversePlay == 1)
                player.module->Pause();
        } else {
            for (int step = 0; step < 5; ++step)
                player.module->StepBackward();
        }
        EXPECT_GT(engine.ReverseHeldBytes(), 0u) << reversePlay;
        EXPECT_LE(engine.ReverseHeldBytes(), CReverseBudget::kModuleBytes) << reversePlay;
        // Reverse ends by turning forward for the played cases, and by resuming forward play after
        // the steps.
        if (reversePlay)
            player.module->SetPlayDirection(0);
        else
            player.module->Resume();
        EXPECT_TRUE(player.listener.WaitFor([&] { return engine.ReverseHeldBytes() == 0; })) << reversePlay;
        EXPECT_TRUE(player.listener.WaitFor([] { return CReverseBudget::Holders() == 0; })) << reversePlay;
    }
}

// A seek in reverse leaves no picture, yet reverse ending gives the module's
// share of the budget back, and the room it kept while playing back.
TEST(ReverseMemory, ShareGoesWhenReverseEndsAfterASeek)
{
    // After reverse play this module is the only holder of the budget and the only one playing
    // back. A seek and a turn forward must clear both counts.
    Player player;
    ASSERT_TRUE(player.Open(Sample("clip.mp4")));
    ASSERT_EQ(1, player.module->Play(nullptr));
    player.module->Pause();
    ASSERT_EQ(1, player.module->Seek(75.0f));
    player.module->SetPlayDirection(1);
    player.module->Resume();
    ASSERT_TRUE(player.listener.WaitForFrames(player.listener.FrameCount() + 5));
    ASSERT_EQ(1u, CReverseBudget::Holders());
    ASSERT_EQ(1u, CReverseBudget::PlayingBack());
    player.module->Pause();
    ASSERT_EQ(1, player.module->Seek(50.0f));
    player.module->SetPlayDirection(0);
    EXPECT_TRUE(player.listener.WaitFor([] { return CReverseBudget::Holders() == 0; }));
    EXPECT_TRUE(player.listener.WaitFor([] { return CReverseBudget::PlayingBack() == 0; }));
}
