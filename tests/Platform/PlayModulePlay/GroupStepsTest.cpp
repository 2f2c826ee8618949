#include "LocalTimes.h"
#include "RecordingListener.h"
#include "TestClocks.h"

#include "Platform/PlayModule/PlayModule.h"
#include "Platform/PlayModule/Support/SampleFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <thread>

using namespace PLAY_MODULE;
using namespace PlayModuleTest;
using PLAY_MODULE_TEST::CSampleFolder;

namespace {

// A record's new offset from the start, given the writer's.
using Retime = std::function<std::int64_t(std::int64_t offsetMs)>;

struct StepsCase {
    const char* name;
    Retime retime;
};

Retime StepBack(std::int64_t atMs, std::int64_t backMs)
{
    return [=](std::int64_t ms) { return ms >= atMs ? ms - backMs : ms; };
}

const StepsCase kCases[] = {
    {"NoStep", StepBack(0, 0)},
    {"Pause5sAt6s", StepBack(6000, -5000)},
    {"Back5minAt6s", StepBack(6000, 5 * kMinuteMs)},
    {"Back5minAt5s", StepBack(5000, 5 * kMinuteMs)},
    {"Back5minAt10s", StepBack(10000, 5 * kMinuteMs)},
    {"Back2500msAt5s", StepBack(5000, 2500)},
    {"Back2500msAt6s", StepBack(6000, 2500)},
    {"GroupsSwapped",
     [](std::int64_t ms) { return ms >= 4000 && ms < 6000 ? ms + 2000 : ms >= 6000 && ms < 8000 ? ms - 2000 : ms; }},
};

// A 12-s recording at 10 fps, a key frame every 2 s, its records re-timed
// (no footer); the pictures' times in file order go to stamps.
std::string WriteRecording(const CSampleFolder& folder, const std::string& name, const Retime& retime,
                           std::vector<std::int64_t>& stamps)
{
    KVX_WRITER::SyntheticOptions options;
    options.startUtcMs = kStartMs;
    options.seconds = 12;
    options.fps = 10;
    options.width = 160;
    options.height = 120;
    options.gopSeconds = 2;
    options.bitrateKbps = 128;
    std::vector<std::uint8_t> bytes;
    for (KvxRecord record : PLAY_MODULE_TEST::ReadAllRecords(folder.MakeKvx(options, false, name))) {
        record.header.timeMs = kStartMs + retime(record.header.timeMs - kStartMs);
        if (record.header.kind == kvx::RecordKind::Video)
            stamps.push_back(record.header.timeMs);
        PLAY_MODULE_TEST::AppendRecord(bytes, record);
    }
    const std::string path = folder.File(name + ".kvx");
    return PLAY_MODULE_TEST::WriteFileBytes(path, bytes) ? path : std::string();
}

// The slow reference: the pictures a member shows on a group's clock, in
// time order. File order runs in stretches (each picture later than the
// one before by at most a second); a picture inside the span of a stretch
// earlier in the file is left out, every other one is shown.
std::vector<std::int64_t> ShownInTimeOrder(const std::vector<std::int64_t>& stamps)
{
    std::vector<std::pair<std::int64_t, std::int64_t>> earlier;
    std::vector<std::int64_t> shown;
    std::size_t start = 0;
    for (std::size_t i = 1; i <= stamps.size(); ++i) {
        if (i < stamps.size() && stamps[i] > stamps[i - 1] && stamps[i] - stamps[i - 1] <= 1000)
            continue;
        for (std::size_t j = start; j < i; ++j)
            if (std::none_of(earlier.begin(), earlier.end(),
                             [&](const auto& span) { return span.first <= stamps[j] && stamps[j] <= span.second; }))
                shown.push_back(stamps[j]);
        earlier.emplace_back(stamps[start], stamps[i - 1]);
        start = i;
    }
    std::sort(shown.begin(), shown.end());
    return shown;
}

struct Member {
    std::vector<std::int64_t> shown;  // in time order
    RecordingListener listener;
    std::unique_ptr<CPlayModule> module;

    // The picture of the group's moment: forward the latest at or before
    // it, backward the earliest at or after it (past the ends, the nearer).
    std::int64_t At(std::int64_t momentMs, bool backward) const
    {
        if (backward) {
            const auto it = std::lower_bound(shown.begin(), shown.end(), momentMs);
            return it == shown.end() ? shown.back() : *it;
        }
        const auto it = std::upper_bound(shown.begin(), shown.end(), momentMs);
        return it == shown.begin() ? shown.front() : *std::prev(it);
    }
};

class GroupSteps : public ::testing::TestWithParam<StepsCase> {
protected:
    void SetUp() override
    {
        CPlayModule::SetRenderType(PM_RENDER_QT);
        group.SetTimeSource(wall);
        ASSERT_EQ(1, group.GroupPlay_Open());
        for (int i = 0; i < 2; ++i) {
            Member& member = members[i];
            std::vector<std::int64_t> stamps;
            const std::string path = WriteRecording(m_folder, i == 0 ? "Cam01" : "Cam02",
                                                    i == 1 ? GetParam().retime : StepBack(0, 0), stamps);
            member.shown = ShownInTimeOrder(stamps);
            member.module = std::make_unique<CPlayModule>(&member.listener);
            ASSERT_EQ(1, member.module->Open(path.c_str()));
            // Each stands on its first picture in file order, as a day's files wait for the group.
            ASSERT_EQ(1, member.module->Preroll());
            ASSERT_EQ(1, group.GroupPlay_AddToPlayGroup(member.module.get()));
        }
    }
    void TearDown() override { group.GroupPlay_Close(); }

    // Moves the group's moment to atMs and waits until every member shows
    // its picture of that moment.
    ::testing::AssertionResult ShowsAt(std::int64_t atMs, bool backward)
    {
        // A member turning may hold the clock a while: it goes on after.
        for (int i = 0; i < 1000; ++i) {
            const std::int64_t leftMs = backward ? GroupTimeMs(group) - atMs : atMs - GroupTimeMs(group);
            if (leftMs <= 0)
                break;
            wall->AdvanceMs(leftMs);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        for (Member& member : members) {
            const std::int64_t expected = member.At(atMs, backward);
            if (!member.listener.WaitFor([&] { return member.listener.LastFrame().absMs == expected; },
                                         std::chrono::seconds(10)))
                return ::testing::AssertionFailure()
                       << "member " << &member - members << " at " << atMs - kStartMs << " ms shows "
                       << member.listener.LastFrame().absMs - kStartMs << " ms, not " << expected - kStartMs;
        }
        return ::testing::AssertionSuccess();
    }

    // The pictures of every member, in time order.
    std::vector<std::int64_t> Moments() const
    {
        std::vector<std::int64_t> moments;
        for (const Member& member : members)
            moments.insert(moments.end(), member.shown.begin(), member.shown.end());
        std::sort(moments.begin(), moments.end());
        moments.erase(std::unique(moments.begin(), moments.end()), moments.end());
        return moments;
    }

    CSampleFolder m_folder;
    std::shared_ptr<ManualTimeSource> wall = std::make_shared<ManualTimeSource>();
    CPlayModule group{nullptr};
    Member members[2];
};

// The frames a member showed since play began from its picture at fromMs:
// the pictures after it, in the order given.
std::vector<std::int64_t> After(const std::vector<std::int64_t>& order, std::int64_t fromMs)
{
    const auto from = std::find(order.begin(), order.end(), fromMs);
    return {from == order.end() ? order.end() : from + 1, order.end()};
}

}  // namespace

// With Sync Play the group goes by its moment from the earliest picture of
// every member to the latest and back: each member shows each of its
// pictures once the moment reaches its recorded time, in time order,
// whatever order its file holds them in. Formed by members at their
// starts, the group starts at the earliest.
TEST_P(GroupSteps, EveryPictureOfEveryMemberIsShownAtItsMoment)
{
    const std::vector<std::int64_t> moments = Moments();
    ASSERT_EQ(moments.front(), GroupTimeMs(group));
    ASSERT_TRUE(ShowsAt(moments.front(), false));
    std::size_t from[2];
    for (int i = 0; i < 2; ++i)
        from[i] = members[i].listener.FrameCount();
    for (const std::int64_t moment : moments)
        ASSERT_TRUE(ShowsAt(moment, false));
    for (int i = 0; i < 2; ++i) {
        const Member& member = members[i];
        const auto frames = member.listener.FrameTimes();
        EXPECT_EQ(After(member.shown, member.At(moments.front(), false)),
                  std::vector<std::int64_t>(frames.begin() + std::ptrdiff_t(from[i]), frames.end()));
        from[i] = frames.size();
    }

    ASSERT_EQ(1, group.GroupPlay_PlayBackward());
    for (auto moment = moments.rbegin(); moment != moments.rend(); ++moment) {
        ASSERT_TRUE(ShowsAt(*moment, true));
        // Paused inside a break, every member stands on its picture of the moment.
        if (moment + 1 != moments.rend() && *moment - moment[1] > 1000) {
            ASSERT_TRUE(ShowsAt(*moment - 500, true));
            ASSERT_EQ(1, group.GroupPlay_Pause());
            for (Member& member : members) {
                // The pause's settle may come late on a loaded machine; nothing follows it.
                const std::int64_t expected = member.At(*moment - 500, true);
                member.listener.WaitFor([&] { return member.listener.LastFrame().absMs == expected; },
                                        std::chrono::seconds(10));
                ASSERT_TRUE(member.listener.WaitUntilQuiet(std::chrono::milliseconds(300)));
                EXPECT_EQ(expected, member.listener.LastFrame().absMs);
            }
            ASSERT_EQ(1, group.GroupPlay_Resume());
        }
    }
    for (int i = 0; i < 2; ++i) {
        const Member& member = members[i];
        const std::vector<std::int64_t> backward(member.shown.rbegin(), member.shown.rend());
        // Turned or paused, a member may show the picture it stands on again.
        auto all = member.listener.FrameTimes();
        all.erase(std::unique(all.begin() + std::ptrdiff_t(from[i]), all.end()), all.end());
        const auto turned = std::find_if(all.begin() + std::ptrdiff_t(from[i]), all.end(),
                                         [&](std::int64_t ms) { return ms != backward.front(); });
        EXPECT_EQ(After(backward, backward.front()), std::vector<std::int64_t>(turned, all.end()));
    }
}

// A frame step moves the group's moment to the next picture of any member
// (the one before, stepping back); each member shows its picture recorded
// at or just before that moment.
TEST_P(GroupSteps, FrameStepsGoByTheGroupsMoment)
{
    const std::vector<std::int64_t> moments = Moments();
    ASSERT_TRUE(ShowsAt(moments.front(), false));
    ASSERT_EQ(1, group.GroupPlay_Pause());
    const auto steps = [&](auto from, auto to, bool forward) {
        for (auto moment = from; moment != to; ++moment) {
            ASSERT_EQ(1, forward ? group.GroupPlay_StepForward() : group.GroupPlay_StepBackward());
            for (Member& member : members) {
                const std::int64_t expected = member.At(*moment, false);
                member.listener.WaitFor([&] { return member.listener.LastFrame().absMs == expected; },
                                        std::chrono::seconds(10));
                ASSERT_EQ(expected, member.listener.LastFrame().absMs)
                    << "member " << &member - members << " at " << *moment - kStartMs;
            }
            EXPECT_EQ(*moment, GroupTimeMs(group));
        }
    };
    steps(moments.begin() + 1, moments.end(), true);
    steps(moments.rbegin() + 1, moments.rend(), false);
}

INSTANTIATE_TEST_SUITE_P(Steps, GroupSteps, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<StepsCase>& info) { return std::string(info.param.name); });
