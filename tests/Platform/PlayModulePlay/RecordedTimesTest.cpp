#include "LocalTimes.h"
#include "RecordingListener.h"
#include "TestClocks.h"

#include "Platform/PlayModule/Engine/LatePictures.h"
#include "Platform/PlayModule/PlayModule.h"
#include "Platform/PlayModule/Support/SampleFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <set>
#include <thread>

using namespace PLAY_MODULE;
using namespace PlayModuleTest;
using PLAY_MODULE_TEST::CSampleFolder;

namespace {


// A recording as a recorder leaves it, and the time each of its pictures was recorded.
struct Spliced {
    std::vector<std::uint8_t> bytes;
    std::vector<std::int64_t> pictureMs;
};

// Writes records (no footer), each at the time retime gives it.
void Append(Spliced& out, const std::vector<KvxRecord>& records, std::size_t count,
            const std::function<std::int64_t(std::int64_t)>& retime)
{
    for (std::size_t i = 0; i < count && i < records.size(); ++i) {
        KvxRecord record = records[i];
        record.header.timeMs = retime(record.header.timeMs);
        PLAY_MODULE_TEST::AppendRecord(out.bytes, record);
        if (record.header.kind == kvx::RecordKind::Video)
            out.pictureMs.push_back(record.header.timeMs);
    }
}

// The first video record at or after atMs: a crash cuts it off there.
std::size_t VideoRecordAt(const std::vector<KvxRecord>& records, std::int64_t atMs)
{
    for (std::size_t i = 0; i < records.size(); ++i)
        if (records[i].header.kind == kvx::RecordKind::Video && records[i].header.timeMs >= atMs)
            return i;
    return records.size();
}

// The records up to atMs, then the record there cut off halfway.
void AppendCutAt(Spliced& out, const std::vector<KvxRecord>& records, std::int64_t atMs)
{
    const std::size_t cut = VideoRecordAt(records, atMs);
    Append(out, records, cut, [](std::int64_t t) { return t; });
    PLAY_MODULE_TEST::AppendRecord(out.bytes, records[cut], records[cut].payload.size() / 2);
}

struct ZooCase {
    const char* name;
    std::function<Spliced(const CSampleFolder&)> make;
};

std::vector<KvxRecord> Recording(const CSampleFolder& folder, std::int64_t startMs, double seconds)
{
    KVX_WRITER::SyntheticOptions options;
    options.startUtcMs = startMs;
    options.seconds = seconds;
    options.width = 160;
    options.height = 120;
    options.gopSeconds = 1;
    options.bitrateKbps = 128;
    return PLAY_MODULE_TEST::ReadAllRecords(folder.MakeKvx(options, false, "Cam01", int(startMs % 97) + 1));
}

// From fromMs on, the records' times lie shiftMs later: a pause of event
// recording, or the recorder's clock set forward or back.
ZooCase Shifted(const char* name, std::int64_t fromMs, std::int64_t shiftMs, double seconds = 6)
{
    return {name, [fromMs, shiftMs, seconds](const CSampleFolder& folder) {
                Spliced out;
                const auto records = Recording(folder, kStartMs, seconds);
                Append(out, records, records.size(),
                       [=](std::int64_t t) { return t >= kStartMs + fromMs ? t + shiftMs : t; });
                return out;
            }};
}

// Recording stops at 3 s and goes on pauseMs later.
ZooCase Pause(const char* name, std::int64_t pauseMs)
{
    return Shifted(name, 3000, pauseMs);
}

// From 3.5 s on, the recorder's clock reads stepMs more.
ZooCase ClockStep(const char* name, std::int64_t stepMs)
{
    return Shifted(name, 3500, stepMs);
}

// A crash cuts a record off at 3.5 s; a new recording is written on into the file gapMs later.
ZooCase Crash(const char* name, std::int64_t gapMs)
{
    return {name, [gapMs](const CSampleFolder& folder) {
                Spliced out;
                AppendCutAt(out, Recording(folder, kStartMs, 6), kStartMs + 3500);
                const auto resumed = Recording(folder, kStartMs + 3500 + gapMs, 3);
                Append(out, resumed, resumed.size(), [](std::int64_t t) { return t; });
                return out;
            }};
}

const ZooCase kZoo[] = {
    Pause("Pause1s", 1000),
    Pause("Pause8s", 8000),
    Pause("Pause30s", 30'000),
    Pause("Pause5min", 5 * kMinuteMs),
    Crash("Resumed5s", 5000),
    Crash("Resumed30s", 30'000),
    Crash("Resumed5min", 5 * kMinuteMs),
    {"TwoCutsInARow",
     [](const CSampleFolder& folder) {
         Spliced out;
         AppendCutAt(out, Recording(folder, kStartMs, 6), kStartMs + 3500);
         AppendCutAt(out, Recording(folder, kStartMs + 10'000, 3), kStartMs + 11'500);
         const auto third = Recording(folder, kStartMs + 20'000, 4);
         Append(out, third, third.size(), [](std::int64_t t) { return t; });
         return out;
     }},
    ClockStep("ClockBack2500ms", -2500),
    ClockStep("ClockBack5min", -5 * kMinuteMs),
    ClockStep("ClockForward1h", kHourMs),
    // The groups of 2-3 s and 3-4 s written the other way round.
    {"GroupsSwapped",
     [](const CSampleFolder& folder) {
         Spliced out;
         const auto records = Recording(folder, kStartMs, 6);
         Append(out, records, records.size(), [](std::int64_t t) {
             const std::int64_t ms = t - kStartMs;
             return ms >= 2000 && ms < 3000 ? t + 1000 : ms >= 3000 && ms < 4000 ? t - 1000 : t;
         });
         return out;
     }},
    // One picture's stamp an hour off between agreeing neighbours: damage,
    // shown at its own place in the recording.
    {"LoneGarbageStamp",
     [](const CSampleFolder& folder) {
         Spliced out;
         const std::int64_t badMs = kStartMs + 2520;
         const auto records = Recording(folder, kStartMs, 6);
         Append(out, records, records.size(), [=](std::int64_t t) { return t == badMs ? t + kHourMs : t; });
         std::replace(out.pictureMs.begin(), out.pictureMs.end(), badMs + kHourMs, badMs);
         return out;
     }},
    // Too long to walk at open, its last picture after its first: its index
    // alone shows the step (its earliest pictures, 10 s before its first).
    Shifted("LongClockBack60sInside", 50'000, -60'000, 90),
};

// The recording opened on a clock that never waits, its index built.
std::unique_ptr<CPlayModule> OpenRushing(const std::string& path, RecordingListener& listener)
{
    auto module = std::make_unique<CPlayModule>(&listener);
    module->SetTimeSource(std::make_shared<RushingTimeSource>());
    if (module->Open(path.c_str()) != 1)
        return nullptr;
    listener.WaitFor([&] { return listener.refFinished > 0; });
    return module;
}

class RecordedTimes : public ::testing::TestWithParam<ZooCase> {
protected:
    void SetUp() override
    {
        CPlayModule::SetRenderType(PM_RENDER_QT);
        Spliced spliced = GetParam().make(m_folder);
        pictures = spliced.pictureMs;
        path = m_folder.File("zoo.kvx");
        ASSERT_TRUE(PLAY_MODULE_TEST::WriteFileBytes(path, spliced.bytes));
    }

    std::unique_ptr<CPlayModule> OpenFast(RecordingListener& listener) { return OpenRushing(path, listener); }

    // The picture an exact seek to the second shows: recorded then, else
    // the last one recorded before it.
    std::int64_t PictureAt(std::int64_t ms) const
    {
        std::int64_t best = INT64_MIN;
        for (const std::int64_t picture : pictures)
            if (picture <= ms)
                best = std::max(best, picture);
        return best;
    }

    CSampleFolder m_folder;
    std::string path;
    std::vector<std::int64_t> pictures;
};

}  // namespace

// Forward at 1X, every picture in file order with its recorded time; faster,
// every picture shown still carries its own; the length covers them all.
TEST_P(RecordedTimes, PlayShowsEachPictureAtItsRecordedTime)
{
    RecordingListener listener;
    auto module = OpenFast(listener);
    ASSERT_TRUE(module);
    const auto [earliest, latest] = std::minmax_element(pictures.begin(), pictures.end());
    EXPECT_EQ(unsigned(*earliest / 1000), module->GetFileStartTime());
    EXPECT_EQ(unsigned((*latest + 40) / 1000), module->GetFileEndTime());
    ASSERT_EQ(1, module->Play(nullptr));
    ASSERT_TRUE(listener.WaitForEnd());
    EXPECT_EQ(pictures, listener.FrameTimes());

    const std::set<std::int64_t> recorded(pictures.begin(), pictures.end());
    for (const float speed : {4.0f, 16.0f}) {
        SCOPED_TRACE(speed);
        RecordingListener fast;
        auto faster = OpenFast(fast);
        ASSERT_TRUE(faster);
        ASSERT_EQ(1, faster->SetSpeed(speed));
        ASSERT_EQ(1, faster->Play(nullptr));
        ASSERT_TRUE(fast.WaitForEnd());
        for (const std::int64_t shown : fast.FrameTimes())
            EXPECT_TRUE(recorded.count(shown)) << shown;
    }
}

// Exact seeks to whole seconds of the recording show the picture of that
// moment; backward from the last second's picture, each picture before it
// in the file in turn, whatever their times.
TEST_P(RecordedTimes, SeeksAndBackwardPlayShowTheRecordedTimes)
{
    RecordingListener listener;
    auto module = OpenFast(listener);
    ASSERT_TRUE(module);
    ASSERT_EQ(1, module->Play(nullptr));
    module->Pause();
    std::set<std::int64_t> seconds;
    // Each picture's second and the one after it: inside a break, where
    // nothing was recorded, the last picture before it.
    for (const std::int64_t picture : pictures)
        for (const std::int64_t second : {picture / 1000 * 1000, picture / 1000 * 1000 + 1000})
            if (PictureAt(second) != INT64_MIN)
                seconds.insert(second);
    for (const std::int64_t second : seconds) {
        SCOPED_TRACE(second);
        ASSERT_EQ(1, module->Seek(unsigned(second / 1000), 1));
        EXPECT_EQ(PictureAt(second), module->GetCurrentPlayTimeMs());
        EXPECT_EQ(PictureAt(second), listener.LastFrame().absMs);
    }
    const std::int64_t lastSecond = pictures.back() / 1000;
    const std::int64_t from = PictureAt(lastSecond * 1000);
    ASSERT_EQ(1, module->Seek(unsigned(lastSecond), 1));
    ASSERT_EQ(from, listener.LastFrame().absMs);
    listener.ClearFrames();
    ASSERT_EQ(1, module->SetPlayDirection(1));
    module->Resume();
    ASSERT_TRUE(listener.WaitForEnd());
    // Backward goes by the file's order, from the picture the seek showed
    // (where its time was recorded twice, from either of them).
    const std::vector<std::int64_t> shown = listener.FrameTimes();
    bool matched = false;
    for (auto at = pictures.begin(); !matched && at != pictures.end(); ++at)
        matched = *at == from && std::vector<std::int64_t>(std::make_reverse_iterator(at), pictures.rend()) == shown;
    EXPECT_TRUE(matched) << shown.size() << " pictures shown back from " << from - kStartMs;
}

INSTANTIATE_TEST_SUITE_P(Zoo, RecordedTimes, ::testing::ValuesIn(kZoo),
                         [](const ::testing::TestParamInfo<ZooCase>& info) { return std::string(info.param.name); });

namespace {

// Each reading 20 ms on: a clock that plays at about the pace frames are shown.
class CreepingTimeSource : public ITimeSource {
public:
    std::int64_t NowUs() const override { return m_now += 20'000; }
    std::int64_t Read() const { return m_now.load(); }

private:
    mutable std::atomic<std::int64_t> m_now{0};
};

// Moves the group's hand-driven clock on in small steps until its moment reaches atMs.
bool AdvanceGroupTo(CPlayModule& group, ManualTimeSource& wall, std::int64_t atMs)
{
    for (int i = 0; i < 2000 && GroupTimeMs(group) < atMs; ++i) {
        wall.AdvanceMs(100);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return GroupTimeMs(group) >= atMs;
}

// One recording of the zoo, played by one module.
class ZooRecording : public ::testing::Test {
protected:
    void SetUp() override { CPlayModule::SetRenderType(PM_RENDER_QT); }
    std::string Write(const ZooCase& zoo)
    {
        const std::string path = m_folder.File("paused.kvx");
        return PLAY_MODULE_TEST::WriteFileBytes(path, zoo.make(m_folder).bytes) ? path : std::string();
    }

    CSampleFolder m_folder;
    RecordingListener listener;
    CPlayModule module{&listener};
};

}  // namespace

// Alone, a window passes over a five-minute pause instead of standing for it.
TEST_F(ZooRecording, PlayAlonePassesOverThePause)
{
    const std::string path = Write(kZoo[3]);
    const auto clock = std::make_shared<CreepingTimeSource>();
    module.SetTimeSource(clock);
    ASSERT_EQ(1, module.Open(path.c_str()));
    ASSERT_EQ(1, module.Play(nullptr));
    ASSERT_TRUE(listener.WaitForEnd(1, std::chrono::seconds(120)));
    EXPECT_LT(clock->Read(), 5 * kMinuteMs * 1000);
}

// With Sync Play a window holds its last picture through its file's pause,
// until the group's moment reaches the picture after it.
TEST_F(ZooRecording, InAGroupTheWindowHoldsItsLastPictureThroughThePause)
{
    const std::string path = Write(kZoo[2]);
    CPlayModule group(nullptr);
    const auto wall = std::make_shared<ManualTimeSource>();
    group.SetTimeSource(wall);
    ASSERT_EQ(1, module.Open(path.c_str()));
    ASSERT_EQ(1, module.Play(nullptr));
    ASSERT_EQ(1, group.GroupPlay_Open());
    ASSERT_EQ(1, group.GroupPlay_AddToPlayGroup(&module));
    ASSERT_EQ(1, group.GroupPlay_Seek(unsigned(kStartMs / 1000) + 2));
    ASSERT_TRUE(listener.WaitFor([&] { return listener.LastFrame().absMs == kStartMs + 2000; }));

    ASSERT_TRUE(AdvanceGroupTo(group, *wall, kStartMs + 20'000));
    ASSERT_TRUE(listener.WaitUntilQuiet());
    // Through the pause only pictures recorded before it were shown.
    for (const std::int64_t shown : listener.FrameTimes())
        EXPECT_LT(shown, kStartMs + 3000) << shown - kStartMs;
    listener.ClearFrames();

    ASSERT_TRUE(AdvanceGroupTo(group, *wall, kStartMs + 33'000));
    ASSERT_TRUE(listener.WaitFor([&] { return listener.FrameCount() > 0; }));
    EXPECT_EQ(kStartMs + 33'000, listener.Frames().front().absMs);
}

// The group's moment before a long recording's first picture shows the one
// recorded then, after the clock was set back, once its index told of it.
TEST_F(ZooRecording, InAGroupALongRecordingShowsWhatItsIndexFoundRecordedEarlier)
{
    const ZooCase* zoo = std::find_if(std::begin(kZoo), std::end(kZoo), [](const ZooCase& c) {
        return std::string(c.name) == "LongClockBack60sInside";
    });
    const std::string path = Write(*zoo);
    CPlayModule group(nullptr);
    group.SetTimeSource(std::make_shared<ManualTimeSource>());
    ASSERT_EQ(1, module.Open(path.c_str()));
    ASSERT_EQ(1, module.Play(nullptr));
    ASSERT_TRUE(listener.WaitFor([&] { return listener.refFinished > 0; }));
    EXPECT_EQ(unsigned((kStartMs - 10'000) / 1000), module.GetFileStartTime());
    ASSERT_EQ(1, group.GroupPlay_Open());
    ASSERT_EQ(1, group.GroupPlay_AddToPlayGroup(&module));
    for (const std::int64_t ms : {-9000, 20'000, -5000}) {
        ASSERT_EQ(1, group.GroupPlay_Seek(unsigned((kStartMs + ms) / 1000)));
        EXPECT_TRUE(listener.WaitFor([&] { return listener.LastFrame().absMs == kStartMs + ms; }))
            << ms << ": " << listener.LastFrame().absMs - kStartMs;
    }
}

// An export's span where groups are swapped: from the key frame of its
// start to the next one in the file after the one of its end; for 3 s it
// holds the group of 3-4 s alone, written before that of 2-3 s.
TEST_F(ZooRecording, TheSpanOfATimeHoldsItsGroupWhereGroupsAreSwapped)
{
    const std::string path = Write(kZoo[11]);
    ASSERT_EQ(1, module.Open(path.c_str()));
    ASSERT_TRUE(listener.WaitFor([&] { return listener.refFinished > 0; }));
    FRAME_POS first;
    FRAME_POS next;
    ASSERT_EQ(1, module.GetKeyFramePos(unsigned(kStartMs / 1000) + 3, &first));
    ASSERT_EQ(1, module.GetNextKeyFramePos(unsigned(kStartMs / 1000) + 3, &next));
    EXPECT_EQ(kStartMs + 3000, first.nFrameTimeMs);
    EXPECT_EQ(kStartMs + 2000, next.nFrameTimeMs);
    std::int64_t keyOfThree = -1;
    for (const KvxRecord& record : PLAY_MODULE_TEST::ReadAllRecords(path))
        if (record.header.IsKeyFrame() && record.header.timeMs == kStartMs + 3000)
            keyOfThree = std::int64_t(record.offset);
    EXPECT_EQ(keyOfThree, first.nFilePos);
    EXPECT_LT(first.nFilePos, next.nFilePos);
}

namespace {

constexpr std::int64_t kDayMs = 86'400'000;

// A record's time in the file written: the writer's time, and the number of
// the picture (-1 for other records).
using Retime = std::function<std::int64_t(std::int64_t timeMs, int picture)>;

// 11-s recordings at 25 fps (a step back of 50 ms then goes before the
// picture before it), a key frame every 2 s.
struct OrderCase {
    std::string name;
    Retime retime;
    int seconds = 11;
    int fps = 25;
};

// From atS on, the recorder's clock reads backMs less.
Retime StepBack(int atS, std::int64_t backMs)
{
    return [=](std::int64_t t, int) { return t >= kStartMs + atS * 1000 ? t - backMs : t; };
}

std::vector<OrderCase> Cases()
{
    std::vector<OrderCase> cases;
    const std::pair<const char*, std::int64_t> steps[] = {
        {"Back50ms", 50}, {"Back2500ms", 2500}, {"Back60s", 60'000}, {"Back5min", 300'000}, {"Back1h", 3'600'000}};
    for (const auto& [name, backMs] : steps)
        for (const int atS : {2, 5, 8, 10})
            cases.push_back({name + std::string("At") + std::to_string(atS) + "s", StepBack(atS, backMs)});
    // The groups of 4-6 s and 6-8 s written the other way round.
    cases.push_back({"GroupsSwapped", [](std::int64_t t, int) {
                         const std::int64_t ms = t - kStartMs;
                         return ms >= 4000 && ms < 6000 ? t + 2000 : ms >= 6000 && ms < 8000 ? t - 2000 : t;
                     }});
    cases.push_back({"FirstPictureADayLate", [](std::int64_t t, int picture) { return picture == 0 ? t + kDayMs : t; }});
    cases.push_back({"LastPictureADayLate", [](std::int64_t t, int picture) { return picture == 11 * 25 - 1 ? t + kDayMs : t; }});
    cases.push_back({"Jitter600ms", [](std::int64_t t, int picture) {
                         if (picture < 0)
                             return t;
                         std::mt19937 random(unsigned(picture) * 7919u + 17u);
                         return t + std::uniform_int_distribution<std::int64_t>(-600, 600)(random);
                     }});
    cases.push_back({"LongFileBack1hAtHalf", StepBack(20, 3'600'000), 40, 10});
    return cases;
}

// The case's recording, each picture at the time its clock gave it.
std::string WriteOrderCase(CSampleFolder& folder, const OrderCase& c)
{
    KVX_WRITER::SyntheticOptions options;
    options.startUtcMs = kStartMs;
    options.seconds = c.seconds;
    options.width = 160;
    options.height = 120;
    options.fps = c.fps;
    options.bitrateKbps = 128;
    std::vector<std::uint8_t> bytes;
    int picture = 0;
    for (KvxRecord record : PLAY_MODULE_TEST::ReadAllRecords(folder.MakeKvx(options, false))) {
        const bool video = record.header.kind == kvx::RecordKind::Video;
        record.header.timeMs = c.retime(record.header.timeMs, video ? picture++ : -1);
        PLAY_MODULE_TEST::AppendRecord(bytes, record);
    }
    const std::string path = folder.File(c.name + ".kvx");
    return PLAY_MODULE_TEST::WriteFileBytes(path, bytes) ? path : std::string();
}

class ReverseOrder : public ::testing::TestWithParam<OrderCase> {
protected:
    void SetUp() override
    {
        CPlayModule::SetRenderType(PM_RENDER_QT);
        path = WriteOrderCase(m_folder, GetParam());
        ASSERT_FALSE(path.empty());
    }

    std::unique_ptr<CPlayModule> Open(RecordingListener& listener) { return OpenRushing(path, listener); }

    CSampleFolder m_folder;
    std::string path;
};

}  // namespace

// Played back from the end, a recording shows every picture forward play
// showed, in the opposite order, each at the time forward showed it: the
// file's groups in the opposite order, whatever their times.
TEST_P(ReverseOrder, BackwardShowsForwardsPicturesReversed)
{
    RecordingListener listener;
    auto module = Open(listener);
    ASSERT_TRUE(module);
    ASSERT_EQ(1, module->Play(nullptr));
    ASSERT_TRUE(listener.WaitForEnd());
    const std::vector<std::int64_t> forward = listener.FrameTimes();
    ASSERT_FALSE(forward.empty());

    // Turned at the end, its last picture shown.
    listener.ClearFrames();
    module->Pause();
    ASSERT_EQ(1, module->SetPlayDirection(1));
    module->Resume();
    ASSERT_TRUE(listener.WaitForEnd(2));
    const std::vector<std::int64_t> expected(forward.rbegin() + 1, forward.rend());
    EXPECT_EQ(expected, listener.FrameTimes());
}

// Faster than 1X, forward shows every picture its speed keeps, whatever
// the order of their recorded times: a step back is no lateness.
TEST(FastForward, ShowsThePicturesItsSpeedKeepsAcrossAClockSetBack)
{
    CPlayModule::SetRenderType(PM_RENDER_QT);
    CSampleFolder folder;
    for (const OrderCase& c : Cases()) {
        if (c.name != "Back2500msAt5s" && c.name != "Back60sAt5s" && c.name != "GroupsSwapped")
            continue;
        const std::string path = WriteOrderCase(folder, c);
        RecordingListener listener;
        {
            auto module = OpenRushing(path, listener);
            ASSERT_TRUE(module) << c.name;
            ASSERT_EQ(1, module->Play(nullptr));
            ASSERT_TRUE(listener.WaitForEnd()) << c.name;
        }
        std::vector<std::int64_t> kept;
        for (const auto& frame : listener.Frames())
            if (CLatePictures::KeptAtSpeed(frame.key != 0, frame.stampMs, 1000 / c.fps, 4))
                kept.push_back(frame.stampMs);

        RecordingListener fast;
        CPlayModule module(&fast);
        module.SetTimeSource(std::make_shared<InchingTimeSource>());
        ASSERT_EQ(1, module.Open(path.c_str()));
        ASSERT_EQ(1, module.SetSpeed(4.0f));
        ASSERT_EQ(1, module.Play(nullptr));
        ASSERT_TRUE(fast.WaitForEnd(1, std::chrono::seconds(120))) << c.name;
        std::set<std::int64_t> shown;
        for (const auto& frame : fast.Frames())
            shown.insert(frame.stampMs);
        const auto missing = std::count_if(kept.begin(), kept.end(), [&](std::int64_t t) { return !shown.count(t); });
        EXPECT_EQ(0, missing) << c.name << ": of " << kept.size();
    }
}

INSTANTIATE_TEST_SUITE_P(Zoo, ReverseOrder, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<OrderCase>& info) { return info.param.name; });
