#include "SampleFiles.h"
#include "TestClocks.h"

#include "Platform/PlayModule/Engine/PlayEngine.h"
#include "Platform/PlayModule/Engine/PlayWaits.h"
#include "Platform/PlayModule/Engine/ReverseBudget.h"
#include "Platform/PlayModule/IPlayModuleListener.h"
#include "Platform/PlayModule/Source/MediaSourceFactory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <thread>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using namespace PLAY_MODULE;
using namespace PlayModuleTest;

namespace {

#if defined(__SANITIZE_THREAD__)
constexpr bool kUnderThreadSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr bool kUnderThreadSanitizer = true;
#else
constexpr bool kUnderThreadSanitizer = false;
#endif
#else
constexpr bool kUnderThreadSanitizer = false;
#endif

constexpr std::int64_t kFrameMs = 40;
constexpr std::int64_t kPacketUs = 10'000;
constexpr std::int64_t kWaitStepUs = 5'000;

// Wall time that runs with the player's work alone: each packet read costs
// kPacketUs, and a reading with no packet read since the one before (the
// player waits for a picture to fall due) moves on kWaitStepUs.
class WorkClock : public ITimeSource {
public:
    explicit WorkClock(std::int64_t waitStepUs = kWaitStepUs) : m_waitStepUs(waitStepUs) {}
    std::int64_t NowUs() const override
    {
        std::lock_guard lock(m_mutex);
        if (m_packets == m_packetsAtReading)
            m_nowUs += m_waitStepUs;
        m_packetsAtReading = m_packets;
        return m_nowUs;
    }
    void PacketRead(std::int64_t costUs = kPacketUs)
    {
        std::lock_guard lock(m_mutex);
        m_nowUs += costUs;
        ++m_packets;
    }
    std::int64_t PeekUs() const
    {
        std::lock_guard lock(m_mutex);
        return m_nowUs;
    }

private:
    const std::int64_t m_waitStepUs;
    mutable std::mutex m_mutex;
    mutable std::int64_t m_nowUs = 0;
    mutable std::int64_t m_packetsAtReading = -1;
    std::int64_t m_packets = 0;
};

// A recording whose every packet costs its reader: time on a work clock, or
// a real wait; a key frame's packet costs keyCost more.
class CostlySource : public IMediaSource {
public:
    CostlySource(std::unique_ptr<IMediaSource> source, std::function<void()> cost,
                 std::function<void()> keyCost = {})
        : m_source(std::move(source)), m_cost(std::move(cost)), m_keyCost(std::move(keyCost))
    {
    }
    const AVCodecParameters* VideoParameters() const override { return m_source->VideoParameters(); }
    const AVCodecParameters* AudioParameters() const override { return m_source->AudioParameters(); }
    int ReadPacket(MediaPacket& out) override
    {
        m_cost();
        const int read = m_source->ReadPacket(out);
        if (read == 1 && out.key && m_keyCost)
            m_keyCost();
        return read;
    }
    bool SeekKeyFrame(std::int64_t timeMs) override { return m_source->SeekKeyFrame(timeMs); }
    bool SeeksByPosition() const override { return m_source->SeeksByPosition(); }
    bool SeekKeyFrameAt(std::int64_t position, bool before, std::int64_t timeMs) override
    {
        return m_source->SeekKeyFrameAt(position, before, timeMs);
    }
    std::int64_t DurationMs() const override { return m_source->DurationMs(); }
    double FrameRate() const override { return m_source->FrameRate(); }
    std::int64_t OwnStartTimeMs() const override { return m_source->OwnStartTimeMs(); }
    std::int64_t FileSize() const override { return m_source->FileSize(); }

private:
    std::unique_ptr<IMediaSource> m_source;
    std::function<void()> m_cost;
    std::function<void()> m_keyCost;
};

struct HandedOver {
    std::int64_t stampMs;
    std::int64_t wallUs;
    int width;
};

// The pictures handed over, each with its time and when (read by now).
class HandOverLog : public IPlayModuleListener {
public:
    explicit HandOverLog(std::function<std::int64_t()> now) : m_now(std::move(now)) {}

    void OnFrameVisible(CPlayModule*, int, unsigned char*, int, PM_FRAME_INFO* info) override
    {
        {
            std::lock_guard lock(m_mutex);
            m_shown.push_back({info->nStampMs, m_now(), info->nWidth});
        }
        if (m_onShown)
            m_onShown(info->nStampMs);
    }
    // Called on the play thread with each picture's time, after it is logged.
    void OnShown(std::function<void(std::int64_t)> onShown) { m_onShown = std::move(onShown); }
    void OnFileEnd(CPlayModule*) override
    {
        {
            std::lock_guard lock(m_mutex);
            m_ended = true;
        }
        m_changed.notify_all();
    }
    void OnFileRefFinished(CPlayModule*, int) override {}
    void OnStreamData(CPlayModule*, unsigned char*, int, PM_FRAME_INFO*, int) override {}
    void OnFileTimeDone(CPlayModule*, unsigned, unsigned) override {}
    int OnOverlayData(CPlayModule*, unsigned char*, int, int, int, int) override { return 1; }

    bool WaitForEnd()
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(60), [&] { return std::exchange(m_ended, false); });
    }
    std::vector<HandedOver> Shown() const
    {
        std::lock_guard lock(m_mutex);
        return m_shown;
    }

private:
    std::function<std::int64_t()> m_now;
    std::function<void(std::int64_t)> m_onShown;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<HandedOver> m_shown;
    bool m_ended = false;
};

// Seeks the recording to fromMs and plays it back to its start, on a clock
// that runs with the work alone: the pictures handed over, the sought one
// first.
std::vector<HandedOver> PlayBackToTheStart(const std::string& path, std::int64_t fromMs, double speed = 1.0)
{
    auto clock = std::make_shared<WorkClock>();
    HandOverLog log([&] { return clock->PeekUs(); });
    CPlayEngine engine(nullptr, &log);
    engine.SetTimeSource(clock);
    if (!engine.Start(std::make_unique<CostlySource>(OpenMediaSource(path), [clock] { clock->PacketRead(); })))
        return {};
    engine.Seek(fromMs, true);
    engine.SetBackward(true);
    engine.SetSpeed(speed);
    engine.Play();
    const bool ended = log.WaitForEnd();
    engine.Shutdown();
    return ended ? log.Shown() : std::vector<HandedOver>();
}

void ExpectEveryFrameBackFrom(const std::vector<HandedOver>& shown, std::int64_t fromMs)
{
    ASSERT_EQ(std::size_t(fromMs / kFrameMs + 1), shown.size());
    for (std::size_t i = 0; i < shown.size(); ++i)
        ASSERT_EQ(fromMs - std::int64_t(i) * kFrameMs, shown[i].stampMs) << i;
}

// The longest wait between two pictures after the first one back (which
// waits for its group).
std::int64_t LongestHoldAfterTheTurnUs(const std::vector<HandedOver>& shown)
{
    std::int64_t longestUs = 0;
    for (std::size_t i = 2; i < shown.size(); ++i)
        longestUs = std::max(longestUs, shown[i].wallUs - shown[i - 1].wallUs);
    return longestUs;
}

// A recording without B-frames; empty when it could not be made.
std::string SampleWithoutBFrames(const char* name, int width, int height, int frames, int gop)
{
    SampleSpec spec;
    spec.width = width;
    spec.height = height;
    spec.frames = frames;
    spec.gop = gop;
    spec.bFrames = 0;
    const std::string path = TempPath(name);
    return MakeSample(path, spec) ? path : std::string();
}

// A recording whose every packet read is counted and takes 10 ms.
std::unique_ptr<IMediaSource> TenMillisecondsAPacket(const std::string& path, std::atomic<int>& reads)
{
    return std::make_unique<CostlySource>(OpenMediaSource(path), [&reads] {
        ++reads;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    });
}

// The index of a 10 s recording with a key frame each second.
std::shared_ptr<CSharedKeyFrameIndex> KeyFrameEachSecond()
{
    auto keyFrames = std::make_shared<CKeyFrameIndex>();
    for (std::int64_t ms = 0; ms < 10'000; ms += 1000)
        keyFrames->entries.push_back({ms, std::uint64_t(ms)});
    auto index = std::make_shared<CSharedKeyFrameIndex>();
    index->Set(keyFrames);
    return index;
}

// An engine whose pictures are logged with the wall clock's time.
struct LoggedEngine {
    HandOverLog log{[] { return CSteadyTimeSource::Instance()->NowUs(); }};
    CPlayEngine engine{nullptr, &log};
};

// A file readied backward, its packets read counted (each costing
// packetCost): Stand() puts it at its end on a paused clock, where it
// decodes its last group.
struct ReadiedFile {
    ReadiedFile(const std::string& path, std::chrono::milliseconds packetCost,
                std::shared_ptr<CSharedKeyFrameIndex> index = nullptr, bool backward = true)
    {
        if (index)
            engine.SetKeyFrameIndex(std::move(index));
        started = engine.Start(std::make_unique<CostlySource>(OpenMediaSource(path), [this, packetCost] {
            ++reads;
            std::this_thread::sleep_for(packetCost);
        }));
        if (!backward)
            return;
        engine.SetBackward(true);
        engine.StandAtEnd();
    }
    void Stand(double speed = 1.0)
    {
        auto standing = std::make_shared<CPlayClock>();
        standing->SetSpeed(speed);
        standing->Pause();
        engine.JoinClock(standing, 0);
    }

    HandOverLog log{[] { return 0; }};
    CPlayEngine engine{nullptr, &log};
    std::atomic<int> reads{0};
    bool started = false;
};

// A file readied waits for others at most so long: a machine too busy for
// them ends the wait there.
bool WaitedToTheBound(std::chrono::steady_clock::time_point stood)
{
    return std::chrono::steady_clock::now() - stood >= std::chrono::microseconds(CPlayWaits::kTakeOverWaitUs);
}

// Polls the condition every millisecond for at most 5 s.
void WaitUntil(const std::function<bool()>& condition)
{
    for (int i = 0; i < 5000 && !condition(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Turns the engine back once it has shown a picture at or after turnMs.
void TurnBackOnceShown(HandOverLog& log, CPlayEngine& engine, std::int64_t turnMs, std::atomic<bool>& turned)
{
    log.OnShown([&engine, &turned, turnMs](std::int64_t stampMs) {
        if (stampMs >= turnMs && !turned.exchange(true))
            engine.SetBackward(true);
    });
}

// Runs a play up to five times while it reports a picture late or passed
// over (a text, empty when none): a busy machine may hold a player up a
// moment, so only a play that goes wrong in every run fails.
void ExpectRightInOneOfFiveRuns(const std::function<std::string()>& play)
{
    std::vector<std::string> late;
    for (int run = 0; run < 5; ++run) {
        const std::string lateness = play();
        if (::testing::Test::HasFailure() || lateness.empty())
            return;
        late.push_back(lateness);
    }
    ADD_FAILURE() << "wrong in every run: " << ::testing::PrintToString(late);
}

}  // namespace

// Groups of 12 frames, each packet costing a quarter of a frame: decoding a
// group takes more than three frames' time, playing one back twelve.
TEST(ReversePace, EveryFrameWithoutAHoldAtAChangeOfGroup)
{
    const std::string path = SampleWithoutBFrames("reverse_pace.mp4", 160, 120, 75, 12);
    ASSERT_FALSE(path.empty());
    const std::vector<HandedOver> shown = PlayBackToTheStart(path, 2880);
    ExpectEveryFrameBackFrom(shown, 2880);
    // None after the first picture back waits much longer than a frame.
    EXPECT_LE(LongestHoldAfterTheTurnUs(shown), 2 * kFrameMs * 1000);
}

// At 16X a group of 25 frames plays in 62.5 ms and takes 250 ms to decode:
// after the turn, play keeps to key frames alone (a packet each) rather than
// standing for a group's decoding now and then.
TEST(ReversePace, FastPlayThatWholeGroupsCannotKeepUpWithShowsKeyFramesWithoutAHold)
{
    constexpr double kSpeed = 16.0;
    const std::string path = SampleWithoutBFrames("reverse_outpaced.mp4", 160, 120, 250, 25);
    ASSERT_FALSE(path.empty());
    const std::vector<HandedOver> shown = PlayBackToTheStart(path, 9960, kSpeed);
    ASSERT_GT(shown.size(), 5u);
    EXPECT_EQ(0, shown.back().stampMs);
    EXPECT_LE(LongestHoldAfterTheTurnUs(shown), 2 * std::int64_t(1'000'000 / kSpeed));
}

namespace {

struct FastTurn {
    std::vector<HandedOver> shown;  // from the sought picture on
    std::int64_t turnUs = 0;
};

// A recording with a key frame each second, played at 16X on a work clock
// (a key frame's packet costs keyPackets more), sought to 3.5 s and turned
// back there.
FastTurn TurnedBackAt16X(const char* name, int keyPackets)
{
    const std::string path = SampleWithoutBFrames(name, 160, 120, 250, 25);
    if (path.empty())
        return {};
    auto clock = std::make_shared<WorkClock>();
    HandOverLog log([&] { return clock->PeekUs(); });
    CPlayEngine engine(nullptr, &log);
    engine.SetTimeSource(clock);
    // Paused as 3.5 s is shown (from the test thread the pause could come
    // after the end on a loaded machine), so that no forward reading is
    // under way; then sought back there, since the pause settles on the
    // clock's moment, seconds on at 16X.
    std::atomic<bool> paused{false};
    log.OnShown([&](std::int64_t stampMs) {
        if (stampMs >= 3500 && !paused.exchange(true))
            engine.Pause();
    });
    auto keyCost = [clock, keyPackets] {
        for (int i = 0; i < keyPackets; ++i)
            clock->PacketRead();
    };
    if (!engine.Start(std::make_unique<CostlySource>(OpenMediaSource(path), [clock] { clock->PacketRead(); }, keyCost)))
        return {};
    engine.SetSpeed(16.0);
    engine.Play();
    WaitUntil([&] { return paused.load(); });
    engine.Seek(3500, true);
    WaitUntil([&] { return log.Shown().back().stampMs == 3480; });  // the frame at or before it
    const std::size_t sought = log.Shown().size();
    engine.SetBackward(true);
    FastTurn turn;
    turn.turnUs = clock->PeekUs();
    engine.Play();
    const bool ended = log.WaitForEnd();
    engine.Shutdown();
    const std::vector<HandedOver> all = log.Shown();
    if (ended)
        turn.shown.assign(all.begin() + std::ptrdiff_t(sought) - 1, all.end());
    return turn;
}

}  // namespace

// Turned at 16X, where a key frame every second stands 62.5 ms, the first
// picture back is the key frame before, decoded alone (a packet), not the
// group up to the turn (up to 25 packets); the group before it, tried whole,
// gives way to the next key frame as it falls due.
TEST(ReversePace, AFastTurnShowsKeyFramesFromTheOneBeforeAtOnce)
{
    const FastTurn turn = TurnedBackAt16X("reverse_fast_turn.mp4", 0);
    const std::vector<HandedOver>& shown = turn.shown;
    ASSERT_GT(shown.size(), 1u);
    ASSERT_EQ(3480, shown[0].stampMs);
    EXPECT_EQ(0, shown[1].stampMs % 1000) << shown[1].stampMs;
    // It falls due within a group's play (62.5 ms) of the turn.
    EXPECT_LE(shown[1].wallUs - turn.turnUs, 1'000'000 / 16 + 4 * kPacketUs);
    EXPECT_EQ(0, shown.back().stampMs);
    EXPECT_LE(LongestHoldAfterTheTurnUs(shown), 2 * 1'000'000 / 16);
}

// At 4X, where a key frame each second stands 250 ms, a group member whose
// whole groups decode at 2X (a packet costs 20 ms; the file it follows found
// that pace) turns back on the key frame before, decoded alone, when the
// group comes down to it: the group up to the turn would take longer to
// decode than the group takes to pass it.
TEST(ReversePace, AMemberSlowerThanTheSpeedTurnsBackOnTheKeyFrameBeforeWhenDue)
{
    constexpr std::int64_t kSlowPacketUs = 2 * kPacketUs;
    const std::string path = SampleWithoutBFrames("reverse_slow_turn.mp4", 160, 120, 250, 25);
    ASSERT_FALSE(path.empty());
    auto clock = std::make_shared<WorkClock>();
    auto group = std::make_shared<CPlayClock>(clock);
    HandOverLog log([&] { return clock->PeekUs(); });
    CPlayEngine engine(nullptr, &log);
    engine.SetTimeSource(clock);
    engine.SetHoldClockAtEnd(false);
    std::atomic<bool> turned{false};
    std::atomic<std::int64_t> turnMomentMs{0};
    log.OnShown([&](std::int64_t stampMs) {
        if (stampMs >= 3000 && !turned.exchange(true)) {
            group->SetBackward(true);
            turnMomentMs = group->NowMs();
            engine.SetBackward(true);
        }
    });
    ASSERT_TRUE(engine.Start(std::make_unique<CostlySource>(OpenMediaSource(path),
                                                            [clock] { clock->PacketRead(kSlowPacketUs); })));
    engine.Seek(0, true);
    WaitUntil([&] { return !log.Shown().empty(); });
    engine.FollowPace(GroupPace{2.0, clock->PeekUs(), 1000});
    group->Pause();
    group->Set(0);
    group->SetSpeed(4.0);
    engine.JoinClock(group, 0);
    group->Resume();
    ASSERT_TRUE(log.WaitForEnd());
    engine.Shutdown();
    const std::vector<HandedOver> shown = log.Shown();
    const auto turn = std::find_if(shown.begin(), shown.end(), [](const HandedOver& h) { return h.stampMs >= 3000; });
    ASSERT_TRUE(turn != shown.end() && turn + 1 != shown.end());
    const HandedOver& back = *(turn + 1);
    const std::int64_t keyBeforeMs = (turn->stampMs - kFrameMs) / 1000 * 1000;
    EXPECT_EQ(keyBeforeMs, back.stampMs) << "turned at " << turn->stampMs;
    EXPECT_LE(back.wallUs - turn->wallUs, (turnMomentMs - keyBeforeMs) * 1000 / 4 + 5 * kSlowPacketUs)
        << "turned at " << turn->stampMs << ", the group at " << turnMomentMs;
    EXPECT_EQ(0, shown.back().stampMs);
}

// Where a key frame's packet costs 60 ms, the group tried whole after a fast
// turn gives way with its key frame decoded: that one is shown within its
// due time and one key frame's decoding, not decoded a second time.
TEST(ReversePace, AGroupThatGivesWayToKeyFramesKeepsItsKeyFrame)
{
    constexpr int kKeyPackets = 5;
    const FastTurn turn = TurnedBackAt16X("reverse_gives_way.mp4", kKeyPackets);
    const std::vector<HandedOver>& shown = turn.shown;
    ASSERT_GE(shown.size(), 3u);
    ASSERT_EQ(2000, shown[2].stampMs);
    EXPECT_LE(shown[2].wallUs - shown[1].wallUs, 1'000'000 / 16 + (kKeyPackets + 2) * kPacketUs);
}

// Made 16X while its first group back is decoded (a packet each 10 ms), a
// turn ends that group on its key frame rather than decode it to the turn.
TEST(ReversePace, ATurnMadeFastWhileItsFirstGroupIsDecodedEndsOnItsKeyFrame)
{
    const std::string path = SampleWithoutBFrames("reverse_made_fast.mp4", 160, 120, 250, 25);
    ASSERT_FALSE(path.empty());
    std::atomic<int> reads{0};
    // A picture's "wall time" is the number of packets read when it came.
    HandOverLog log([&] { return std::int64_t(reads.load()); });
    CPlayEngine engine(nullptr, &log);
    engine.SetKeyFrameIndex(KeyFrameEachSecond());
    ASSERT_TRUE(engine.Start(TenMillisecondsAPacket(path, reads)));
    engine.Seek(3480, true);
    WaitUntil([&] { return !log.Shown().empty(); });
    engine.SetBackward(true);
    const int readsBefore = reads;
    engine.Play();
    WaitUntil([&] { return reads >= readsBefore + 3; });
    engine.SetSpeed(16.0);
    ASSERT_TRUE(log.WaitForEnd());
    engine.Shutdown();
    const std::vector<HandedOver> shown = log.Shown();
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(3000, shown[1].stampMs);
    // The group up to the turn reads 12 packets.
    EXPECT_LE(shown[1].wallUs - readsBefore, 7);
}

namespace {

// A window turned back at turnMs decodes its group while the file readied
// before another window's file (its last group, on a standing clock) waits:
// they do not share the cores at the turn.
void ExpectAFileReadiedFileToWaitWhileAWindowTurnsAt(std::int64_t turnMs)
{
    const std::string path = SampleWithoutBFrames("reverse_turn_first.mp4", 160, 120, 250, 25);
    ASSERT_FALSE(path.empty());
    LoggedEngine turned;
    std::atomic<int> turnedReads{0};
    // A group takes 0.25 s.
    ASSERT_TRUE(turned.engine.Start(TenMillisecondsAPacket(path, turnedReads)));
    turned.engine.Seek(turnMs, true);
    WaitUntil([&] { return !turned.log.Shown().empty(); });
    ReadiedFile readied(path, std::chrono::milliseconds(0));
    ASSERT_TRUE(readied.started);

    turned.engine.SetBackward(true);
    const int readsBefore = turnedReads;
    turned.engine.Play();
    WaitUntil([&] { return turnedReads >= readsBefore + 3; });
    const int readiedBefore = readied.reads;
    const auto stood = std::chrono::steady_clock::now();
    readied.Stand();
    // The sought picture, then the first one back.
    for (int i = 0; i < 2000 && turned.log.Shown().size() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_GE(turned.log.Shown().size(), 2u);
    EXPECT_TRUE(readiedBefore == readied.reads.load() || WaitedToTheBound(stood));
    turned.engine.Shutdown();
    readied.engine.Shutdown();
}

}  // namespace

TEST(ReversePace, AFileReadiedFileWaitsWhileAWindowTurns)
{
    ExpectAFileReadiedFileToWaitWhileAWindowTurnsAt(9960);
    // Near its start too, where the window's file plays back in a few seconds.
    ExpectAFileReadiedFileToWaitWhileAWindowTurnsAt(2960);
}

// A file readied backward (standing at its end, its last group decoded)
// takes over a window's play and decodes the group before at once; a file
// readied next meanwhile waits for that group rather than share the cores.
TEST(ReversePace, AFileReadiedFileWaitsWhileAFileThatTookOverDecodesItsFirstGroupAhead)
{
    const std::string path = SampleWithoutBFrames("reverse_take_over.mp4", 160, 120, 250, 25);
    ASSERT_FALSE(path.empty());
    ReadiedFile tookOver(path, std::chrono::milliseconds(10));
    ASSERT_TRUE(tookOver.started);
    tookOver.Stand();
    // Its last group decoded: no packet read for 200 ms.
    for (int read = -1; read != tookOver.reads;) {
        read = tookOver.reads;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    const int before = tookOver.reads;
    tookOver.engine.LeaveClock();
    WaitUntil([&] { return tookOver.reads > before; });

    ReadiedFile readied(path, std::chrono::milliseconds(0));
    ASSERT_TRUE(readied.started);
    const int readiedBefore = readied.reads;
    const auto stood = std::chrono::steady_clock::now();
    readied.Stand();
    // Most of the group before (25 packets) read.
    WaitUntil([&] { return tookOver.reads >= before + 20; });
    EXPECT_TRUE(readiedBefore == readied.reads.load() || WaitedToTheBound(stood));
    WaitUntil([&] { return readied.reads > readiedBefore; });
    EXPECT_GT(readied.reads.load(), readiedBefore);
    tookOver.engine.Shutdown();
    readied.engine.Shutdown();
}

// Forward too, a file readied as the windows change file waits while a file
// that took over shows its first pictures, rather than share the cores (on a
// machine too busy for them, to the wait's bound); not once a faster speed
// brings that file's end near.
TEST(ReversePace, AFileReadiedForwardWaitsWhileAFileTakesOver)
{
    const std::string path = SampleWithoutBFrames("forward_take_over.mp4", 160, 120, 250, 25);
    ASSERT_FALSE(path.empty());
    for (const bool raised : {false, true}) {
        SCOPED_TRACE(raised ? "raised to 16X" : "at 1X");
        ReadiedFile tookOver(path, std::chrono::milliseconds(20), nullptr, false);
        ASSERT_TRUE(tookOver.started);
        tookOver.Stand();
        for (int read = -1; read != tookOver.reads;) {
            read = tookOver.reads;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        ReadiedFile readied(path, std::chrono::milliseconds(0), nullptr, false);
        ASSERT_TRUE(readied.started);
        const int readiedBefore = readied.reads;
        tookOver.engine.LeaveClock();
        WaitUntil([&] { return !tookOver.log.Shown().empty(); });
        if (raised)
            tookOver.engine.SetSpeed(16.0);
        const auto stood = std::chrono::steady_clock::now();
        readied.Stand();
        WaitUntil([&] { return readied.reads > readiedBefore; });
        const std::size_t shownWhenReadiedRead = tookOver.log.Shown().size();
        if (raised)
            EXPECT_LT(shownWhenReadiedRead, 4u) << "it waited for a file whose end is near";
        else
            EXPECT_TRUE(shownWhenReadiedRead >= 4u || WaitedToTheBound(stood))
                << "it decoded while the other took over";
        tookOver.engine.Shutdown();
        readied.engine.Shutdown();
    }
}

// At 16X a file readied while a window turned (its decoding put off) that
// takes over before its last group is decoded does not turn: it plays back
// in under two seconds. A file readied next decodes meanwhile.
TEST(ReversePace, AFileTakingOverFastBeforeItsLastGroupIsDecodedLetsTheNextFileReadiedDecode)
{
    const std::string path = SampleWithoutBFrames("reverse_take_over_unready.mp4", 160, 120, 250, 25);
    ASSERT_FALSE(path.empty());
    LoggedEngine turned;
    std::atomic<int> turnedReads{0};
    ASSERT_TRUE(turned.engine.Start(TenMillisecondsAPacket(path, turnedReads)));
    turned.engine.Seek(9960, true);
    WaitUntil([&] { return !turned.log.Shown().empty(); });
    turned.engine.SetBackward(true);
    turned.engine.Play();
    WaitUntil([&] { return turnedReads >= 3; });

    ReadiedFile tookOver(path, std::chrono::milliseconds(20));
    ASSERT_TRUE(tookOver.started);
    tookOver.engine.SetSpeed(16.0);
    const int before = tookOver.reads;
    tookOver.Stand(16.0);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(before, tookOver.reads.load());
    tookOver.engine.LeaveClock();
    WaitUntil([&] { return tookOver.reads > before; });
    turned.engine.Shutdown();

    ReadiedFile next(path, std::chrono::milliseconds(0));
    ASSERT_TRUE(next.started);
    const int nextBefore = next.reads;
    next.Stand();
    WaitUntil([&] { return next.reads > nextBefore || tookOver.reads >= before + 25; });
    // Its last group (25 packets) was still being read.
    EXPECT_LT(tookOver.reads.load(), before + 20);
    EXPECT_GT(next.reads.load(), nextBefore);
    tookOver.engine.Shutdown();
    next.engine.Shutdown();
}

namespace {

// Plays path back at 16X from its end to its start, where whole groups
// (0.25 s to decode each) fall behind: the engine goes on with key frames alone.
void PlayBackOnKeyFramesAlone(const std::string& path, LoggedEngine& ended)
{
    ended.engine.SetKeyFrameIndex(KeyFrameEachSecond());
    std::atomic<int> endedReads{0};
    ASSERT_TRUE(ended.engine.Start(TenMillisecondsAPacket(path, endedReads)));
    ended.engine.Seek(9960, true);
    ended.engine.SetBackward(true);
    ended.engine.SetSpeed(16.0);
    ended.engine.Play();
    ASSERT_TRUE(ended.log.WaitForEnd());
}

// Stands a readied file at 16X and waits until it reads no more.
void StandUntilDecoded(ReadiedFile& readied)
{
    readied.engine.SetSpeed(16.0);
    readied.Stand(16.0);
    for (int read = -1; read != readied.reads;) {
        read = readied.reads;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
}

}  // namespace

// At 16X a window back on key frames alone hands its pace to the file that
// takes over: after its readied last group that file reads the key frame
// before, not the group before.
TEST(ReversePace, AFileTakingOverFromOneOnKeyFramesAloneGoesOnWithKeyFrames)
{
    const std::string path = SampleWithoutBFrames("reverse_follow_pace.mp4", 160, 120, 250, 25);
    ASSERT_FALSE(path.empty());
    LoggedEngine ended;
    PlayBackOnKeyFramesAlone(path, ended);

    ReadiedFile next(path, std::chrono::milliseconds(10), KeyFrameEachSecond());
    ASSERT_TRUE(next.started);
    StandUntilDecoded(next);
    std::atomic<int> readsAtKey{-1};
    next.log.OnShown([&](std::int64_t stampMs) {
        if (stampMs < 9000 && readsAtKey < 0)
            readsAtKey = next.reads.load();
    });
    const int before = next.reads;
    next.engine.FollowPace(ended.engine);
    next.engine.LeaveClock();
    ASSERT_TRUE(next.log.WaitForEnd());
    next.engine.Shutdown();
    ended.engine.Shutdown();
    const std::vector<HandedOver> shown = next.log.Shown();
    const auto key = std::find_if(shown.begin(), shown.end(), [](const HandedOver& h) { return h.stampMs < 9000; });
    ASSERT_NE(shown.end(), key);
    EXPECT_EQ(8000, key->stampMs);
    EXPECT_LE(readsAtKey - before, 2);
}

// Following the pace of a file on key frames alone at 16X, a file decodes
// key frames alone both ways. Readied backward, with no key frame index of
// its own yet, it stands on its last key frame: it reads that, not its last
// group of 25 packets. Played forward, it shows none of the sixteenth frames
// between key frames that a decoder keeping pace shows.
TEST(ReversePace, AFileFollowingOneOnKeyFramesAloneDecodesKeyFramesAloneBothWays)
{
    const std::string path = SampleWithoutBFrames("reverse_ready_at_pace.mp4", 160, 120, 250, 25);
    ASSERT_FALSE(path.empty());
    LoggedEngine ended;
    PlayBackOnKeyFramesAlone(path, ended);

    ReadiedFile next(path, std::chrono::milliseconds(10));
    ASSERT_TRUE(next.started);
    next.engine.FollowPace(ended.engine);
    StandUntilDecoded(next);
    EXPECT_LE(next.reads.load(), 3);
    next.engine.LeaveClock();
    ASSERT_TRUE(next.log.WaitForEnd());
    next.engine.Shutdown();
    ASSERT_FALSE(next.log.Shown().empty());
    EXPECT_EQ(9000, next.log.Shown().front().stampMs);

    LoggedEngine forward;
    ASSERT_TRUE(forward.engine.Start(OpenMediaSource(path)));
    forward.engine.FollowPace(ended.engine);
    forward.engine.SetSpeed(16.0);
    forward.engine.Play();
    ASSERT_TRUE(forward.log.WaitForEnd());
    forward.engine.Shutdown();
    ended.engine.Shutdown();
    const std::vector<HandedOver> shown = forward.log.Shown();
    ASSERT_GE(shown.size(), 5u);
    for (const HandedOver& picture : shown)
        EXPECT_EQ(0, picture.stampMs % 1000) << picture.stampMs;
}

// Back on key frames alone at 16X, a seek (a window joining its group on a
// key frame) keeps the pace found: from the sought key frame play goes on
// with the key frame before, not a whole group of 25 packets.
TEST(ReversePace, ASeekWhilePlayingBackOnKeyFramesAloneGoesOnWithKeyFrames)
{
    const std::string path = SampleWithoutBFrames("reverse_seek_at_pace.mp4", 160, 120, 250, 25);
    ASSERT_FALSE(path.empty());
    std::atomic<int> reads{0};
    HandOverLog log([&reads] { return std::int64_t(reads.load()); });  // reads, not wall time
    CPlayEngine engine(nullptr, &log);
    engine.SetKeyFrameIndex(KeyFrameEachSecond());
    ASSERT_TRUE(engine.Start(TenMillisecondsAPacket(path, reads)));
    engine.Seek(9960, true);
    engine.SetBackward(true);
    engine.SetSpeed(16.0);
    engine.Play();
    WaitUntil([&] { return log.Shown().back().stampMs <= 7000; });
    engine.Seek(9500, false);
    ASSERT_TRUE(log.WaitForEnd());
    engine.Shutdown();
    const std::vector<HandedOver> shown = log.Shown();
    // The sought picture is the first later than the one before it.
    std::size_t sought = 1;
    while (sought < shown.size() && shown[sought].stampMs < shown[sought - 1].stampMs)
        ++sought;
    ASSERT_LT(sought + 1, shown.size());
    EXPECT_EQ(9000, shown[sought].stampMs);
    EXPECT_EQ(8000, shown[sought + 1].stampMs);
    EXPECT_LE(shown[sought + 1].wallUs - shown[sought].wallUs, 2) << "packets read for the picture after the seek";
}

// Many windows playing back share the budget: the pictures are kept smaller
// than decoded, and the frame a window stands on is whole again for a
// snapshot and once paused.
TEST(ReversePace, PicturesKeptSmallerWhilePlayingBackAreWholeForASnapshotAndWhenPaused)
{
    constexpr int kWidth = 1280;
    constexpr int kHeight = 720;
    const std::string path = SampleWithoutBFrames("reverse_kept_smaller.mp4", kWidth, kHeight, 50, 25);
    ASSERT_FALSE(path.empty());
    std::array<CReverseBudget, 63> otherWindows;
    for (CReverseBudget& other : otherWindows)
        other.Join();
    HandOverLog log([] { return 0; });
    CPlayEngine engine(nullptr, &log);
    ASSERT_TRUE(engine.Start(OpenMediaSource(path)));
    engine.Seek(1960, true);
    engine.SetBackward(true);
    engine.Play();
    ASSERT_TRUE(log.WaitForEnd());
    const std::vector<HandedOver> shown = log.Shown();
    ASSERT_GT(shown.size(), 40u);
    EXPECT_LT(shown.back().width, kWidth);
    EXPECT_EQ(kWidth, engine.Width());
    EXPECT_LE(engine.ReverseHeldBytes(), 2 * CReverseBudget::kProcessBytes / 64);

    // Each call waits a second for the whole picture: a busy machine may
    // take longer.
    PlanarPicture snapshot;
    bool copied = false;
    for (int i = 0; i < 5 && !copied; ++i)
        copied = engine.CopyWholeShownPicture(snapshot);
    ASSERT_TRUE(copied);
    EXPECT_EQ(kWidth, snapshot.width);
    EXPECT_EQ(kHeight, snapshot.height);
    EXPECT_EQ(0, snapshot.timeMs);

    engine.Seek(1000, true);
    engine.Play();
    ASSERT_TRUE(log.WaitForEnd());
    engine.Pause();
    PlanarPicture paused;
    for (int i = 0; i < 500 && engine.CopyShownPicture(paused) && paused.width != kWidth; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(kWidth, paused.width);
    EXPECT_EQ(0, paused.timeMs);
    engine.Shutdown();
}

namespace {

constexpr std::int64_t kTurnMs = 1000;

// Plays a recording with a key frame each second (a packet each 10 ms)
// forward from 480 ms and turns back at turnMs: on the group's clock when one
// is given (each picture logged with its moment), else on the player's own
// clock at the speed (with readsAsTimes each picture logged with the packets
// read by then). Once turned, each packet read also tells the player
// not to hold the clock at its end, as a window may meanwhile, and costs
// costAfterTurn. The pictures from the turn on.
std::vector<HandedOver> TurnedBackAt(const char* name, const std::shared_ptr<CPlayClock>& group, double speed,
                                     std::int64_t turnMs,
                                     std::chrono::milliseconds costAfterTurn = std::chrono::milliseconds(10),
                                     bool readsAsTimes = false)
{
    const std::string path = SampleWithoutBFrames(name, 160, 120, 75, 25);
    if (path.empty())
        return {};
    std::atomic<int> reads{0};
    HandOverLog log([&] { return readsAsTimes ? std::int64_t(reads) : group ? group->NowMs() * 1000 : 0; });
    CPlayEngine engine(nullptr, &log);
    std::atomic<bool> turned{false};
    log.OnShown([&](std::int64_t stampMs) {
        if (stampMs >= turnMs && !turned.exchange(true)) {
            if (group)
                group->SetBackward(true);
            engine.SetBackward(true);
        }
    });
    const auto packetCost = [&] {
        ++reads;
        if (turned)
            engine.SetHoldClockAtEnd(false);
        std::this_thread::sleep_for(turned ? costAfterTurn : std::chrono::milliseconds(10));
    };
    if (!engine.Start(std::make_unique<CostlySource>(OpenMediaSource(path), packetCost)))
        return {};
    engine.Seek(480, true);
    WaitUntil([&] { return !log.Shown().empty(); });
    if (group) {
        group->Pause();
        group->Set(480);
        engine.JoinClock(group, 0);
        group->Resume();
    } else {
        engine.SetSpeed(speed);
        engine.Play();
    }
    const bool ended = log.WaitForEnd();
    engine.Shutdown();
    const std::vector<HandedOver> all = log.Shown();
    const auto turn = std::find_if(all.begin(), all.end(), [&](const HandedOver& p) { return p.stampMs >= turnMs; });
    return ended ? std::vector<HandedOver>(turn, all.end()) : std::vector<HandedOver>();
}

}  // namespace

// A group member turned back on a key frame while it plays forward holds the
// group at the turn while it decodes the group before: it goes back from
// there with the group's moment, none of its first pictures back passed over.
TEST(ReversePace, TheGroupWaitsAtTheTurnForAMemberDecodingItsFirstPicturesBack)
{
    auto group = std::make_shared<CPlayClock>();
    const std::vector<HandedOver> shown = TurnedBackAt("reverse_group_turn.mp4", group, 1.0, kTurnMs);
    ASSERT_GE(shown.size(), 2u);
    ASSERT_EQ(shown[0].stampMs, kTurnMs);
    EXPECT_EQ(shown[1].stampMs, kTurnMs - kFrameMs) << "the group did not wait at the turn";
    std::int64_t farthestMs = 0;
    for (std::size_t i = 1; i < shown.size(); ++i)
        farthestMs = std::max(farthestMs, std::abs(shown[i].stampMs - shown[i].wallUs / 1000));
    EXPECT_LE(farthestMs, 4 * kFrameMs);
}

// On its own clock at 2X, where its group back takes 250 ms to decode (half
// a second of play), a player goes back from the turn with every other
// picture (those that 2X shows), none passed over.
TEST(ReversePace, APlayerOnItsOwnClockGoesBackFromTheTurnWithEveryPictureItsSpeedShows)
{
    const std::vector<HandedOver> shown = TurnedBackAt("reverse_own_turn.mp4", nullptr, 2.0, kTurnMs);
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(kTurnMs - kFrameMs, shown[1].stampMs);
    for (std::size_t i = 2; i < shown.size(); ++i)
        EXPECT_EQ(2 * kFrameMs, shown[i - 1].stampMs - shown[i].stampMs) << i;
    EXPECT_EQ(0, shown.back().stampMs);
}

// Turned five pictures after a key frame, a member plays those back in less
// time than the group before takes to decode: the group stands at the turn
// until that decoding will be done in time, then goes back with every
// picture, each at the group's moment.
TEST(ReversePace, TurnedJustAfterAKeyFrameTheGroupStandsAtTheTurnThenShowsEveryPictureBack)
{
    const std::int64_t turnMs = kTurnMs + 5 * kFrameMs;
    ExpectRightInOneOfFiveRuns([&]() -> std::string {
        auto group = std::make_shared<CPlayClock>();
        const std::vector<HandedOver> shown = TurnedBackAt("reverse_group_late_turn.mp4", group, 1.0, turnMs);
        if (shown.size() < 2)
            return "fewer than two pictures from the turn";
        for (std::size_t i = 1; i < shown.size(); ++i) {
            const std::string picture = std::to_string(shown[i].stampMs);
            if (shown[i].stampMs != shown[0].stampMs - std::int64_t(i) * kFrameMs)
                return "picture passed over before " + picture;
            // A member that did not stand passes pictures over; a busy
            // machine may hand one over a frame late.
            if (std::abs(shown[i].stampMs - shown[i].wallUs / 1000) > 2 * kFrameMs)
                return picture + " shown at " + std::to_string(shown[i].wallUs / 1000);
        }
        return shown.back().stampMs == 0 ? std::string() : "ended at " + std::to_string(shown.back().stampMs);
    });
}

// Where the group before takes longer to decode than the longest hold at a
// turn, the member goes back with the group once the hold runs out, from
// the picture before the turn, instead of standing until that decoding ends.
TEST(ReversePace, AMemberTooSlowForTheHoldAtATurnGoesBackWhenTheHoldRunsOut)
{
    const std::int64_t turnMs = kTurnMs + 5 * kFrameMs;
    ExpectRightInOneOfFiveRuns([&]() -> std::string {
        auto group = std::make_shared<CPlayClock>();
        const std::vector<HandedOver> shown =
            TurnedBackAt("reverse_slow_turn.mp4", group, 1.0, turnMs, std::chrono::milliseconds(60));
        if (shown.size() < 2)
            return "fewer than two pictures from the turn";
        const bool onTime = shown[1].stampMs == turnMs - kFrameMs &&
                            std::abs(shown[1].stampMs - shown[1].wallUs / 1000) <= 2 * kFrameMs;
        return onTime ? std::string()
                      : std::to_string(shown[1].stampMs) + " shown at " + std::to_string(shown[1].wallUs / 1000);
    });
}

// A member whose groups decode at half the speed they play back stands at a
// key frame only until the group's moment comes down to what the group
// before has decoded so far, and plays that part back from there, instead
// of standing until the whole group is decoded.
TEST(ReversePace, AMemberDecodingSlowerThanPlayStandsOnlyUntilTheClockMeetsItsDecoding)
{
    auto group = std::make_shared<CPlayClock>();
    const std::vector<HandedOver> shown =
        TurnedBackAt("reverse_starved.mp4", group, 1.0, 2480, std::chrono::milliseconds(2 * kFrameMs));
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(0, shown.back().stampMs);
    // Logged with the group's moment, which runs down: about half a second
    // at each key frame (1.5 s standing for the whole group).
    std::int64_t longestMs = 0;
    for (std::size_t i = 2; i < shown.size(); ++i)
        longestMs = std::max(longestMs, (shown[i - 1].wallUs - shown[i].wallUs) / 1000);
    EXPECT_LE(longestMs, 800);
}

// Turned forward while it decodes its first group back (seconds for a 1080p
// group on a busy machine), a player goes on forward from the picture it
// stood on at once: the rest of that group is not decoded first.
TEST(ReversePace, TurnedForwardWhileDecodingItsFirstGroupBackGoesOnAtOnce)
{
    const std::string path = SampleWithoutBFrames("reverse_turned_forward.mp4", 160, 120, 75, 25);
    ASSERT_FALSE(path.empty());
    const std::int64_t turnMs = kTurnMs + 20 * kFrameMs;
    std::atomic<int> reads{0};
    HandOverLog log([&] { return std::int64_t(reads); });
    CPlayEngine engine(nullptr, &log);
    std::atomic<bool> turned{false};
    TurnBackOnceShown(log, engine, turnMs, turned);
    const auto read = [&] {
        ++reads;
        std::this_thread::sleep_for(std::chrono::milliseconds(turned ? 20 : 1));
    };
    ASSERT_TRUE(engine.Start(std::make_unique<CostlySource>(OpenMediaSource(path), read)));
    engine.Seek(turnMs - 2 * kFrameMs, true);
    engine.Play();
    WaitUntil([&] { return turned.load(); });
    const int atTurn = reads;
    WaitUntil([&] { return reads >= atTurn + 3; });
    const int atForward = reads;
    engine.SetBackward(false);
    WaitUntil([&] { return log.Shown().back().stampMs > turnMs; });
    engine.Shutdown();
    const std::vector<HandedOver> shown = log.Shown();
    const auto next = std::find_if(shown.begin(), shown.end(), [&](const HandedOver& p) { return p.stampMs > turnMs; });
    ASSERT_TRUE(next != shown.end());
    EXPECT_EQ(turnMs + kFrameMs, next->stampMs);
    // Forward again decodes the group from its key frame up to the picture
    // after the turn (21 packets); the group back would have taken 17 more.
    EXPECT_LE(next->wallUs - atForward, 30);
}

// On its own clock (one that runs with the work), turned five pictures after
// a key frame, a player stands at the turn until the group before will be
// decoded in time: after the first picture back none waits for it.
TEST(ReversePace, OnItsOwnClockAPlayerTurnedJustAfterAKeyFrameStandsOnlyAtTheTurn)
{
    const std::string path = SampleWithoutBFrames("reverse_own_late_turn.mp4", 160, 120, 75, 25);
    ASSERT_FALSE(path.empty());
    auto clock = std::make_shared<WorkClock>();
    HandOverLog log([&] { return clock->PeekUs(); });
    CPlayEngine engine(nullptr, &log);
    engine.SetTimeSource(clock);
    const std::int64_t turnMs = kTurnMs + 5 * kFrameMs;
    std::atomic<bool> turned{false};
    TurnBackOnceShown(log, engine, turnMs, turned);
    ASSERT_TRUE(engine.Start(std::make_unique<CostlySource>(OpenMediaSource(path), [clock] { clock->PacketRead(); })));
    engine.Seek(480, true);
    engine.Play();
    ASSERT_TRUE(log.WaitForEnd());
    engine.Shutdown();
    const std::vector<HandedOver> all = log.Shown();
    const auto turn = std::find_if(all.begin(), all.end(), [&](const HandedOver& p) { return p.stampMs >= turnMs; });
    const std::vector<HandedOver> shown(turn, all.end());
    ASSERT_GE(shown.size(), 2u);
    for (std::size_t i = 1; i < shown.size(); ++i)
        ASSERT_EQ(shown[0].stampMs - std::int64_t(i) * kFrameMs, shown[i].stampMs) << i;
    EXPECT_LE(LongestHoldAfterTheTurnUs(shown), 2 * kFrameMs * 1000);
}

// At 4X a player held up once for 150 ms (a new file's first pictures come
// about so late) drops the frames it is late for and goes on with the next
// ones, rather than standing 0.4 s for the next key frame.
TEST(FastForwardPace, AShortLagIsCaughtUpByDroppingFramesNotAtTheNextKeyFrame)
{
    const std::string path = SampleWithoutBFrames("forward_short_lag.mp4", 160, 120, 150, 50);
    ASSERT_FALSE(path.empty());
    ExpectRightInOneOfFiveRuns([&]() -> std::string {
        HandOverLog log([] { return 0; });
        CPlayEngine engine(nullptr, &log);
        std::atomic<int> packets{0};
        EXPECT_TRUE(engine.Start(std::make_unique<CostlySource>(OpenMediaSource(path), [&packets] {
            std::this_thread::sleep_for(std::chrono::milliseconds(++packets == 60 ? 150 : 2));
        })));
        engine.SetSpeed(4.0);
        engine.Play();
        EXPECT_TRUE(log.WaitForEnd());
        engine.Shutdown();
        const std::vector<HandedOver> shown = log.Shown();
        const bool showsBeforeTheNextKey = std::any_of(shown.begin(), shown.end(), [](const HandedOver& p) {
            return p.stampMs > 2600 && p.stampMs < 4000;
        });
        return showsBeforeTheNextKey ? std::string() : "nothing shown from 2.6 s to the key frame at 4 s";
    });
}

// At 4X forward shows every fourth frame by the recording's frame times and
// the key frames, as reverse keeps them.
TEST(FastForwardPace, FourTimesShowsEveryFourthFrameAndTheKeyFrames)
{
    const std::string path = SampleWithoutBFrames("forward_every_fourth.mp4", 160, 120, 100, 25);
    ASSERT_FALSE(path.empty());
    LoggedEngine played;
    ASSERT_TRUE(played.engine.Start(OpenMediaSource(path)));
    played.engine.Seek(1000, true);
    WaitUntil([&] { return !played.log.Shown().empty(); });
    played.engine.SetSpeed(4.0);
    played.engine.Play();
    ASSERT_TRUE(played.log.WaitForEnd());
    played.engine.Shutdown();
    const std::vector<HandedOver> shown = played.log.Shown();
    ASSERT_GE(shown.size(), 10u);
    for (std::size_t i = 1; i < shown.size(); ++i) {
        const std::int64_t frame = shown[i].stampMs / kFrameMs;
        EXPECT_TRUE(frame % 4 == 0 || frame % 25 == 0) << shown[i].stampMs;
    }
}


// Turned forward faster than 1X, a player decodes none of the pictures
// reverse showed again. At 4X, inside a group reverse played whole, it shows
// the pictures reverse kept after the one it stood on while it decodes on
// from the next group's key frame: it reads that key frame's packet alone,
// not its group again up to the turn (29 packets). Where whole groups decode
// slower than the wait for the next key frame (at 16X stood on a key frame
// alone; at 8X inside a group reverse kept at 2X), it goes on at the next
// key frame, not the frames between decoded again from the group's start.
TEST(FastForwardPace, ATurnForwardDecodesNoPictureReverseShowedAgain)
{
    const std::string path = SampleWithoutBFrames("forward_after_reverse.mp4", 160, 120, 300, 50);
    ASSERT_FALSE(path.empty());
    struct Case {
        int speed;
        int forwardSpeed;
        std::int64_t turnAtOrBeforeMs;
        bool fromNextKeyFrame;
        int readsToFirstPicture;  // -1: not judged (the packets between are read)
        std::int64_t packetUsBack;  // a packet's cost before the turn
        std::int64_t upToMs;
    };
    // With kPacketUs whole groups decode four times faster than 1X plays
    // them: at 16X, after the first, reverse shows key frames alone.
    for (const Case c : {Case{4, 4, 9000, false, 2, kPacketUs / 5, 11000}, Case{16, 16, 4000, true, -1, kPacketUs, 7000},
                         Case{2, 8, 9000, true, -1, kPacketUs, 11900}}) {
        SCOPED_TRACE(c.forwardSpeed);
        auto clock = std::make_shared<WorkClock>(kWaitStepUs / 5);
        std::atomic<int> reads{0};
        HandOverLog log([&] { return std::int64_t(reads); });
        CPlayEngine engine(nullptr, &log);
        engine.SetTimeSource(clock);
        std::atomic<bool> turned{false};
        log.OnShown([&](std::int64_t stampMs) {
            if (stampMs > c.turnAtOrBeforeMs || turned.exchange(true))
                return;
            engine.SetSpeed(c.forwardSpeed);
            engine.SetBackward(false);
        });
        ASSERT_TRUE(engine.Start(std::make_unique<CostlySource>(OpenMediaSource(path), [&] {
            ++reads;
            clock->PacketRead(turned ? kPacketUs / 5 : c.packetUsBack);
        })));
        engine.Seek(10000, true);
        engine.SetBackward(true);
        engine.SetSpeed(c.speed);
        engine.Play();
        ASSERT_TRUE(log.WaitForEnd());
        engine.Shutdown();
        const std::vector<HandedOver> all = log.Shown();
        const auto turn = std::find_if(all.begin(), all.end(),
                                       [&](const HandedOver& p) { return p.stampMs <= c.turnAtOrBeforeMs; });
        ASSERT_NE(turn, all.end());
        ASSERT_NE(turn + 1, all.end());
        std::vector<std::int64_t> forward;
        for (auto p = turn + 1; p != all.end() && p->stampMs <= c.upToMs; ++p)
            forward.push_back(p->stampMs);
        const std::int64_t turnFrame = turn->stampMs / kFrameMs;
        const std::int64_t firstFrame = c.fromNextKeyFrame ? (turnFrame / 50 + 1) * 50 : turnFrame + 1;
        std::vector<std::int64_t> expected;
        for (std::int64_t frame = firstFrame; frame * kFrameMs <= c.upToMs; ++frame)
            if (frame % c.forwardSpeed == 0 || frame % 50 == 0)
                expected.push_back(frame * kFrameMs);
        EXPECT_EQ(expected, forward);
        if (c.readsToFirstPicture >= 0) {
            EXPECT_LE((turn + 1)->wallUs - turn->wallUs, c.readsToFirstPicture)
                << "packets read from the turn to the first picture forward";
        }
    }
}

// At 3X, turned 12 frames after a key frame, a player decodes them (130 ms)
// faster than they play and the group before (250 ms) a little slower than
// they play: it stands at the turn only until that decoding would end
// within a tenth of a second of the shown pictures' end (24 to 26 packets
// read from the turn to the first picture back, also in sanitizer builds and
// beside busy programs), not until it keeps pace with them (30 to 31).
TEST(ReversePace, AFastTurnStandsOnlyUntilTheGroupBeforeComesWithinATenthOfASecond)
{
    if (kUnderThreadSanitizer)
        GTEST_SKIP() << "the turn's 13 packets decode slower than 3X plays them there";
    const std::int64_t turnMs = kTurnMs + 12 * kFrameMs;
    ExpectRightInOneOfFiveRuns([&]() -> std::string {
        const std::vector<HandedOver> shown =
            TurnedBackAt("reverse_fast_turn_hold.mp4", nullptr, 3.0, turnMs, std::chrono::milliseconds(10), true);
        if (shown.size() < 2)
            return "fewer than two pictures from the turn";
        const std::int64_t reads = shown[1].wallUs - shown[0].wallUs;
        return reads <= 28 ? std::string() : "first back after " + std::to_string(reads) + " packets read";
    });
}

// At 4X, turned five pictures after a key frame, a player whose group before
// takes a second to decode (40 ms a packet; its 25 pictures play in a
// quarter second) shows its first picture back about 0.3 s after the turn
// (the turn's 6 packets and a few more), not once that decoding is on
// course (about 25 packets). On a clock that runs with the work, forward
// play keeps pace whatever the machine's load, and the turn lands where
// it is asked for.
TEST(ReversePace, AFastTurnSlowToDecodeAheadShowsItsFirstPictureBackSoon)
{
    const std::string path = SampleWithoutBFrames("reverse_fast_slow_ahead.mp4", 160, 120, 75, 25);
    ASSERT_FALSE(path.empty());
    auto clock = std::make_shared<WorkClock>(kWaitStepUs / 5);
    std::atomic<int> reads{0};
    HandOverLog log([&] { return std::int64_t(reads); });
    CPlayEngine engine(nullptr, &log);
    engine.SetTimeSource(clock);
    const std::int64_t turnMs = kTurnMs + 5 * kFrameMs;
    std::atomic<bool> turned{false};
    TurnBackOnceShown(log, engine, turnMs, turned);
    const auto packetCost = [&] {
        ++reads;
        clock->PacketRead(turned ? 4 * kPacketUs : kPacketUs / 5);
    };
    ASSERT_TRUE(engine.Start(std::make_unique<CostlySource>(OpenMediaSource(path), packetCost)));
    engine.Seek(480, true);
    engine.SetSpeed(4.0);
    engine.Play();
    ASSERT_TRUE(log.WaitForEnd());
    engine.Shutdown();
    const std::vector<HandedOver> all = log.Shown();
    const auto turn = std::find_if(all.begin(), all.end(), [&](const HandedOver& p) { return p.stampMs >= turnMs; });
    ASSERT_NE(turn, all.end());
    ASSERT_LT(turn->stampMs, kTurnMs + 10 * kFrameMs) << "forward play passed over the turn";
    const auto back = std::find_if(turn, all.end(), [&](const HandedOver& p) { return p.stampMs < turn->stampMs; });
    ASSERT_NE(back, all.end());
    EXPECT_EQ(turn->stampMs - kFrameMs, back->stampMs);
    EXPECT_LE(back->wallUs - turn->wallUs, 14) << "packets read from the turn to the first picture back";
    EXPECT_EQ(0, all.back().stampMs);
}

// A group member turned back past its next picture forward, whether waiting
// for that picture's time or still decoding it (a busy machine), starts its
// turn at once: it reads its group back. On a clock that stands still the
// picture's time never comes back, so a member waiting for it reads nothing.
TEST(ReversePace, AMemberTurnedPastItsNextPictureForwardTurnsAtOnce)
{
    const std::string path = SampleWithoutBFrames("reverse_member_turn.mp4", 160, 120, 250, 25);
    ASSERT_FALSE(path.empty());
    for (const bool decoding : {false, true}) {
        SCOPED_TRACE(decoding ? "decoding its next picture" : "waiting for its next picture");
        HandOverLog log([] { return 0; });
        CPlayEngine engine(nullptr, &log);
        std::atomic<int> reads{0};
        std::atomic<bool> gateClosed{false};
        std::atomic<bool> atGate{false};
        ASSERT_TRUE(engine.Start(std::make_unique<CostlySource>(OpenMediaSource(path), [&] {
            ++reads;
            for (atGate = gateClosed.load(); gateClosed;)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        })));
        engine.Seek(1000, true);
        auto group = std::make_shared<CPlayClock>(std::make_shared<ManualTimeSource>());
        group->Set(1000);
        gateClosed = decoding;
        engine.JoinClock(group, 0);
        if (decoding) {
            WaitUntil([&] { return atGate.load(); });
            ASSERT_TRUE(atGate) << "the next picture forward was not read";
        } else {
            WaitUntil([&] { return engine.CurrentTimeMs() >= 1000; });
            // Its reads ahead done, it waits and reads nothing.
            for (int before = -1; before != reads;) {
                before = reads;
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        }
        // Counted before the turn: a busy machine may run all of the turn's
        // reads before this thread goes on.
        const int readsAtTurn = reads;
        group->SetBackward(true);
        group->Set(4000);
        engine.SetBackward(true);
        gateClosed = false;
        WaitUntil([&] { return reads > readsAtTurn; });
        EXPECT_GT(reads, readsAtTurn) << "the member waits for the clock to come back to its picture forward";
        engine.Shutdown();
    }
}
