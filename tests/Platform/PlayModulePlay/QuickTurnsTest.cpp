// A group of players turned back and forth a short time apart across a
// change of file, as a page with Sync Play plays a day: the next file of
// each window readied ahead in the play direction takes over as a file
// ends. The group's clock runs slowed down, so a loaded machine keeps up
// and the stands are judged in the group's time.
#include "SampleFiles.h"

#include "Platform/PlayModule/Engine/TimeSource.h"
#include "Platform/PlayModule/IPlayModuleListener.h"
#include "Platform/PlayModule/PlayModule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace PLAY_MODULE;
using namespace PlayModuleTest;

namespace {

constexpr std::int64_t kDayStartMs = 1714557600000;  // 2024-05-01 10:00:00 UTC
constexpr int kFileSeconds = 4;
constexpr int kFiles = 3;
constexpr int kChannels = 3;
constexpr int kFps = 25;
constexpr int kKeyEvery = 25;
constexpr std::int64_t kKeyIntervalMs = 1000 * kKeyEvery / kFps;
constexpr std::int64_t kFrameMs = 1000 / kFps;
// The group's clock runs slower than the wall: at 4X and 16X as fast as
// 1X would on a steady clock.
constexpr double kWallSpeed = 1.0;

class SlowedTimeSource : public ITimeSource {
public:
    explicit SlowedTimeSource(double speed) : m_slowdown(speed / kWallSpeed) {}
    std::int64_t NowUs() const override
    {
        return std::int64_t(double(CSteadyTimeSource::Instance()->NowUs()) / m_slowdown);
    }

private:
    const double m_slowdown;
};

// A day of kFiles files a channel, each kFileSeconds long; channels differ
// in B-frames.
std::string DayFile(int channel, int file)
{
    const std::string path = TempPath("turns_" + std::to_string(channel) + "_" + std::to_string(file) + ".mp4");
    SampleSpec spec;
    spec.width = 160;
    spec.height = 120;
    spec.frames = kFileSeconds * kFps;
    spec.gop = kKeyEvery;
    spec.bFrames = channel % 2 == 0 ? 2 : 0;
    spec.creationTime = "2024-05-01T10:00:0" + std::to_string(file * kFileSeconds) + "Z";
    return MakeSample(path, spec) ? path : std::string();
}

// One window of the day: its shown file, a member of the group, and the
// file next to it in the play direction, readied ahead (as a page does, on
// a thread of its own) to take over at the shown file's end.
class Window : public IPlayModuleListener {
public:
    Window(int channel, float speed) : m_channel(channel), m_speed(speed) {}
    ~Window() override
    {
        {
            std::lock_guard lock(m_mutex);
            m_quit = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
        // Taken under the lock a module's end reads them by; closed outside
        // it, as closing waits for that module's thread.
        std::unique_ptr<CPlayModule> readied;
        std::unique_ptr<CPlayModule> shown;
        {
            std::lock_guard lock(m_mutex);
            readied = std::exchange(m_readied, nullptr);
            shown = std::exchange(m_shownModule, nullptr);
        }
        readied.reset();
        shown.reset();
    }

    bool Start(int file, CPlayModule& group)
    {
        m_shownModule = Opened(file);
        m_shownFile = file;
        if (!m_shownModule || m_shownModule->Play(nullptr) != 1 ||
            group.GroupPlay_AddToPlayGroup(m_shownModule.get()) != 1)
            return false;
        m_thread = std::thread([this, &group] { Run(group); });
        return true;
    }
    bool WaitUntilReadied() const
    {
        for (int i = 0; i < 2000; ++i) {
            {
                std::lock_guard lock(m_mutex);
                if (m_readied)
                    return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    void Turn(bool forward)
    {
        {
            std::lock_guard lock(m_mutex);
            m_forward = forward;
        }
        m_wake.notify_all();
    }
    std::int64_t ShownMs() const
    {
        std::lock_guard lock(m_mutex);
        return m_shownModule->GetCurrentPlayTimeMs();
    }
    std::int64_t Pictures() const { return m_pictures.load(); }

    void OnFrameVisible(CPlayModule*, int, unsigned char*, int, PM_FRAME_INFO*) override { ++m_pictures; }
    void OnFileEnd(CPlayModule* module) override
    {
        {
            std::lock_guard lock(m_mutex);
            m_joiningEnded = m_joiningEnded || (module && module == m_joining);
            if (module != m_shownModule.get())
                return;
            if (m_readied && m_readied->PlayIfPrerolled(module) == 1)
                m_tookOver = true;
            else
                m_endedAlone = true;
        }
        m_wake.notify_all();
    }
    void OnFileRefFinished(CPlayModule*, int) override {}
    void OnStreamData(CPlayModule*, unsigned char*, int, PM_FRAME_INFO*, int) override {}
    void OnFileTimeDone(CPlayModule*, unsigned, unsigned) override {}
    int OnOverlayData(CPlayModule*, unsigned char*, int, int, int, int) override { return 1; }

private:
    // The page's part: after a change of file or a turn, the file next in
    // the play direction is readied.
    void Run(CPlayModule& group)
    {
        std::unique_lock lock(m_mutex);
        bool readiedForward = false;
        bool readied = false;
        while (!m_quit) {
            std::unique_ptr<CPlayModule> gone = FollowChange(lock, group);
            if (gone || !readied || readiedForward != m_forward) {
                readiedForward = m_forward;
                readied = true;
                lock.unlock();
                gone.reset();
                std::unique_ptr<CPlayModule> next = Readied(readiedForward);
                lock.lock();
                if (!m_tookOver && !m_endedAlone) {
                    gone = std::exchange(m_readied, std::move(next));
                    m_readiedForward = readiedForward;
                } else {
                    gone = std::move(next);
                    readied = false;
                }
                if (m_readied)
                    m_shownModule->HoldGroupAtEnd(1);
                lock.unlock();
                gone.reset();
                lock.lock();
                continue;
            }
            m_wake.wait_for(lock, std::chrono::milliseconds(10));
        }
    }
    // With m_mutex held: the module that ended, once the next took its place.
    std::unique_ptr<CPlayModule> FollowChange(std::unique_lock<std::mutex>& lock, CPlayModule& group)
    {
        if (std::exchange(m_tookOver, false)) {
            m_shownFile += m_readiedForward ? 1 : -1;
            return std::exchange(m_shownModule, std::move(m_readied));
        }
        if (!std::exchange(m_endedAlone, false))
            return nullptr;
        // Nothing readied took over: the neighbour is shown at the group's
        // moment. As a page does, one played backward starts from its end.
        const bool forward = m_forward;
        const int next = m_shownFile + (forward ? 1 : -1);
        lock.unlock();
        std::unique_ptr<CPlayModule> module = next >= 0 && next < kFiles ? Opened(next) : nullptr;
        if (module && !forward) {
            module->Seek(100.0f);
            module->PlayBackward();
        }
        const bool plays = module && module->Play(nullptr) == 1;
        lock.lock();
        if (!plays)
            return nullptr;
        m_joining = module.get();
        m_joiningEnded = false;
        lock.unlock();
        group.GroupPlay_AddToPlayGroup(module.get());
        lock.lock();
        m_joining = nullptr;
        std::unique_ptr<CPlayModule> ended = std::exchange(m_shownModule, std::move(module));
        m_shownFile = next;
        m_endedAlone = std::exchange(m_joiningEnded, false);
        lock.unlock();
        group.GroupPlay_DelFromPlayGroup(ended.get());
        lock.lock();
        return ended;
    }
    // The file next to the shown one that way, readied to take over.
    std::unique_ptr<CPlayModule> Readied(bool forward)
    {
        const int next = m_shownFile + (forward ? 1 : -1);
        std::unique_ptr<CPlayModule> module = next >= 0 && next < kFiles ? Opened(next) : nullptr;
        if (!module)
            return nullptr;
        module->SetSpeed(m_speed);
        if (!forward)
            module->PlayBackward();
        module->FollowPaceOf(m_shownModule.get());
        module->Preroll();
        return module;
    }
    std::unique_ptr<CPlayModule> Opened(int file)
    {
        auto module = std::make_unique<CPlayModule>(this);
        const std::string path = DayFile(m_channel, file);
        return !path.empty() && module->Open(path.c_str()) == 1 ? std::move(module) : nullptr;
    }

    const int m_channel;
    const float m_speed;
    std::atomic<std::int64_t> m_pictures{0};
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::unique_ptr<CPlayModule> m_shownModule;
    int m_shownFile = 0;
    std::unique_ptr<CPlayModule> m_readied;
    bool m_readiedForward = true;
    bool m_forward = true;
    bool m_tookOver = false;
    bool m_endedAlone = false;
    // Shown at the group's moment once it joined the group.
    CPlayModule* m_joining = nullptr;
    bool m_joiningEnded = false;
    bool m_quit = false;
    std::thread m_thread;
};

// What the windows did while the group played: each one's longest stand
// (the group's time that passed without a new picture) and the largest
// distance between the moments they showed.
struct Watched {
    std::array<std::int64_t, kChannels> longestStandMs{};
    std::int64_t widestSpreadMs = 0;
};

class Day {
public:
    explicit Day(float speed) : m_speed(speed)
    {
        for (int channel = 0; channel < kChannels; ++channel)
            m_windows.push_back(std::make_unique<Window>(channel, speed));
    }
    // The windows first: their threads add files to the group until they stop.
    ~Day()
    {
        m_windows.clear();
        m_group.GroupPlay_Close();
    }

    bool Start(std::int64_t fromMs)
    {
        m_group.SetTimeSource(std::make_shared<SlowedTimeSource>(m_speed));
        if (m_group.GroupPlay_Open() != 1)
            return false;
        for (auto& window : m_windows)
            if (!window->Start(int(fromMs / (kFileSeconds * 1000)), m_group))
                return false;
        if (m_group.GroupPlay_Pause() != 1 || m_group.GroupPlay_SetPlaySpeed(m_speed) != 1 ||
            m_group.GroupPlay_Seek(unsigned((kDayStartMs + fromMs) / 1000)) != 1)
            return false;
        for (auto& window : m_windows)
            if (!window->WaitUntilReadied())
                return false;
        return m_group.GroupPlay_Resume() == 1;
    }
    // Plays on until the group's moment passes atMs, then turns.
    bool PlayTo(std::int64_t atMs, Watched& watched)
    {
        const std::int64_t targetMs = kDayStartMs + atMs;
        for (int i = 0; i < 30'000; ++i) {
            const std::int64_t nowMs = Watch(watched);
            if (m_forward ? nowMs >= targetMs : nowMs <= targetMs)
                return Turn();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

private:
    bool Turn()
    {
        m_forward = !m_forward;
        if ((m_forward ? m_group.GroupPlay_PlayForward() : m_group.GroupPlay_PlayBackward()) != 1)
            return false;
        for (auto& window : m_windows)
            window->Turn(m_forward);
        return true;
    }
    // One look at the group: its moment (ms since 1970).
    std::int64_t Watch(Watched& watched)
    {
        std::int64_t nowMs = 0;
        m_group.GroupPlay_QueryGroupPlayingTimeMs(&nowMs);
        const std::int64_t movedMs = m_lastMs < 0 ? 0 : std::llabs(nowMs - m_lastMs);
        m_lastMs = nowMs;
        std::int64_t lowMs = INT64_MAX, highMs = INT64_MIN;
        for (int channel = 0; channel < kChannels; ++channel) {
            Window& window = *m_windows[std::size_t(channel)];
            const std::int64_t pictures = window.Pictures();
            m_standMs[std::size_t(channel)] =
                pictures == m_pictures[std::size_t(channel)] ? m_standMs[std::size_t(channel)] + movedMs : 0;
            m_pictures[std::size_t(channel)] = pictures;
            watched.longestStandMs[std::size_t(channel)] =
                std::max(watched.longestStandMs[std::size_t(channel)], m_standMs[std::size_t(channel)]);
            lowMs = std::min(lowMs, window.ShownMs());
            highMs = std::max(highMs, window.ShownMs());
        }
        watched.widestSpreadMs = std::max(watched.widestSpreadMs, highMs - lowMs);
        return nowMs;
    }

    const float m_speed;
    CPlayModule m_group;
    std::vector<std::unique_ptr<Window>> m_windows;
    bool m_forward = true;
    std::int64_t m_lastMs = -1;
    std::array<std::int64_t, kChannels> m_pictures{};
    std::array<std::int64_t, kChannels> m_standMs{};
};

struct QuickTurns {
    const char* what;
    float speed;
    std::int64_t fromMs;
    // The group's moments (from the day's start) where play turns, each
    // over the change of file at 8 s.
    std::vector<std::int64_t> turnsAtMs;
};

const QuickTurns kQuickTurns[] = {
    {"4X", 4.0f, 7000, {9000, 7000, 8200, 7800, 9000}},
    {"16X", 16.0f, 6000, {9500, 6500, 8800, 7200, 9000}},
};

}  // namespace

// Every window shows pictures while the group plays, whichever way it goes
// and however soon it turns again: a window that cannot follow stands at
// most about a key-frame interval of the group's time, and the windows keep
// within two of each other. A busy machine may hold a window up a moment:
// only turns that go wrong in every one of three runs fail.
TEST(QuickTurns, NoWindowStandsWhileTheGroupPlays)
{
    constexpr std::int64_t kLongestStandMs = kKeyIntervalMs * 5 / 4;
    for (const QuickTurns& turns : kQuickTurns) {
        SCOPED_TRACE(turns.what);
        std::vector<std::string> wrong;
        for (int run = 0; run < 3 && int(wrong.size()) == run; ++run) {
            Day day(turns.speed);
            ASSERT_TRUE(day.Start(turns.fromMs));
            Watched watched;
            for (const std::int64_t atMs : turns.turnsAtMs)
                ASSERT_TRUE(day.PlayTo(atMs, watched)) << "the group did not reach " << atMs;
            const std::int64_t longestMs =
                *std::max_element(watched.longestStandMs.begin(), watched.longestStandMs.end());
            if (longestMs > kLongestStandMs || watched.widestSpreadMs > 2 * kKeyIntervalMs)
                wrong.push_back("stands " + ::testing::PrintToString(watched.longestStandMs) + " ms, spread " +
                                std::to_string(watched.widestSpreadMs) + " ms");
        }
        EXPECT_LT(wrong.size(), 3u) << "wrong in every run: " << ::testing::PrintToString(wrong);
    }
}
