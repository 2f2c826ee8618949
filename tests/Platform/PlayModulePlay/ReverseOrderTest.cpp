#include "RecordingListener.h"
#include "TestClocks.h"

#include "Platform/PlayModule/PlayModule.h"
#include "Platform/PlayModule/Support/SampleFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>

using namespace PLAY_MODULE;
using namespace PlayModuleTest;
using PLAY_MODULE_TEST::CSampleFolder;

namespace {

constexpr std::int64_t kStartMs = 1451703845000;  // 2016-01-02 03:04:05 UTC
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

class ReverseOrder : public ::testing::TestWithParam<OrderCase> {
protected:
    void SetUp() override
    {
        CPlayModule::SetRenderType(PM_RENDER_QT);
        KVX_WRITER::SyntheticOptions options;
        options.startUtcMs = kStartMs;
        options.seconds = GetParam().seconds;
        options.width = 160;
        options.height = 120;
        options.fps = GetParam().fps;
        options.bitrateKbps = 128;
        std::vector<std::uint8_t> bytes;
        int picture = 0;
        for (KvxRecord record : PLAY_MODULE_TEST::ReadAllRecords(m_folder.MakeKvx(options, false))) {
            const bool video = record.header.kind == kvx::RecordKind::Video;
            record.header.timeMs = GetParam().retime(record.header.timeMs, video ? picture++ : -1);
            PLAY_MODULE_TEST::AppendRecord(bytes, record);
        }
        path = m_folder.File("order.kvx");
        ASSERT_TRUE(PLAY_MODULE_TEST::WriteFileBytes(path, bytes));
    }

    std::unique_ptr<CPlayModule> Open(RecordingListener& listener)
    {
        auto module = std::make_unique<CPlayModule>(&listener);
        module->SetTimeSource(std::make_shared<RushingTimeSource>());
        if (module->Open(path.c_str()) != 1)
            return nullptr;
        listener.WaitFor([&] { return listener.refFinished > 0; });
        return module;
    }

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

INSTANTIATE_TEST_SUITE_P(Zoo, ReverseOrder, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<OrderCase>& info) { return info.param.name; });
