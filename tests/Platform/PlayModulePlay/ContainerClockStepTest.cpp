#include "RecordingListener.h"
#include "TestClocks.h"

#include "Platform/PlayModule/PlayModule.h"
#include "Platform/PlayModule/Source/RecordingIndexScanner.h"
#include "Platform/PlayModule/Support/ContainerSample.h"
#include "Platform/PlayModule/Support/SampleFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace PLAY_MODULE;
using namespace PLAY_MODULE_TEST;
using namespace PlayModuleTest;

namespace {

constexpr int kFps = 10;
constexpr int kFrames = 200;

struct StepCase {
    const char* name;
    ContainerSampleOptions::StampShift shift;
    unsigned lengthSeconds;
    std::vector<unsigned> seekSeconds;  // into each run and the gap
    std::int64_t clockStartMs = 0;
    std::size_t fillerBytes = 0;  // per frame
    // Where its index comes from: its own scan after the open, or handed
    // in before it (only the index tells of a step its open does not see).
    enum Index { Scanned, Given, ScannedFirst } index = Scanned;
};

// The time of the picture shown index-th: its stamp, unless that one alone
// is off, counted from the earliest picture (a clock set back puts it later).
std::int64_t OwnTimeMs(const StepCase& c, int index)
{
    const auto stamp = [&](int i) {
        const bool moved = c.shift.from >= 0 && i >= c.shift.from && !c.shift.alone;
        return i * 1000 / kFps + (moved ? c.shift.ms : 0);
    };
    std::int64_t earliest = 0;
    for (int i = 0; i < kFrames; ++i) earliest = std::min(earliest, stamp(i));
    return stamp(index) - earliest;
}

// The picture recorded at or just before timeMs (of two recorded at one
// time, the first in the file).
int RecordedAtOrBefore(const StepCase& c, std::int64_t timeMs)
{
    int found = -1;
    for (int i = 0; i < kFrames; ++i)
        if (OwnTimeMs(c, i) <= timeMs && (found < 0 || OwnTimeMs(c, i) > OwnTimeMs(c, found))) found = i;
    return std::max(found, 0);
}

}  // namespace

// Where a container's stamps carry a gap or a step of the clock that every
// stamp after it bears out, its pictures show their own times: the length
// read at open, forward play, an exact seek into each run. A lone far stamp
// is damage: its picture shows in its place.
TEST(ContainerClockSteps, PicturesShowTheirOwnTimesAcrossAGap)
{
    CPlayModule::SetRenderType(PM_RENDER_QT);
    const std::vector<StepCase> cases{
        {"jump 30 s on after 4.9 s", {50, 30'000, false}, 50, {2, 10, 40, 49}},
        {"lone stamp 47,727 s on", {75, 47'727'000, true}, 20, {2, 7, 8, 19}},
        {"clock back 300 s at 5 s", {50, -300'000, false}, 300, {2, 10, 290, 299}},
        // Longer than a file read whole at open.
        {"clock back 300 s at 5 s, 70 MB", {50, -300'000, false}, 300, {2, 10, 290, 299}, 0, 350'000},
        // Its last stamp after its first: only its index tells of the step.
        {"clock back 3 s at 10 s, 70 MB, index given", {100, -3'000, false}, 17, {2, 8, 12, 16}, 0, 350'000,
         StepCase::Given},
        {"clock back 3 s at 10 s, 70 MB, index scanned", {100, -3'000, false}, 17, {2, 8, 12, 16}, 0, 350'000,
         StepCase::ScannedFirst},
        // 2^33 / 90 kHz is 95,443,717.7 ms: the stamps pass it at 5.7 s.
        {"stamps wrap at 5.7 s", {}, 20, {2, 5, 6, 19}, 95'438'000},
    };
    CSampleFolder folder;
    for (const ContainerKind kind : {ContainerKind::Mp4, ContainerKind::Ts, ContainerKind::Ps})
        for (const StepCase& c : cases) {
            // An ".mp4" cannot hold decoding times that go back.
            if (kind == ContainerKind::Mp4 && c.shift.ms < 0 && !c.shift.alone) continue;
            SCOPED_TRACE(::testing::Message() << c.name << ", " << ContainerExtension(kind));
            const std::string path = folder.File(std::string("stepped") + ContainerExtension(kind));
            ContainerSampleOptions options;
            options.seconds = double(kFrames) / kFps;
            options.width = 96;
            options.height = 64;
            options.fps = kFps;
            options.stampShift = c.shift;
            options.clockStartMs = c.clockStartMs;
            options.fillerBytes = c.fillerBytes;
            ASSERT_TRUE(MakeContainerSample(path, kind, options));
            RecordingListener listener;
            CPlayModule module(&listener);
            module.SetTimeSource(std::make_shared<RushingTimeSource>());
            if (c.index == StepCase::Given) {
                CKeyFrameIndex index;
                ASSERT_TRUE(ScanRecordingIndex(path, index));
                std::vector<std::uint8_t> bytes = index.ToBytes();
                ASSERT_EQ(1, module.SetRefValue(bytes.data(), unsigned(bytes.size())));
            }
            ASSERT_EQ(1, module.Open(path.c_str()));
            if (c.index == StepCase::ScannedFirst) {
                ASSERT_TRUE(listener.WaitFor([&] { return listener.refFinished > 0; }, std::chrono::seconds(60)));
            }
            EXPECT_EQ(c.lengthSeconds, module.GetFileLengthOfTime());
            ASSERT_EQ(1, module.Play(nullptr));
            ASSERT_TRUE(listener.WaitForEnd());
            std::vector<std::int64_t> shown;
            for (const ShownFrame& frame : listener.Frames()) shown.push_back(frame.stampMs);
            std::vector<std::int64_t> own;
            for (int i = 0; i < kFrames; ++i) own.push_back(OwnTimeMs(c, i));
            EXPECT_EQ(own, shown);
            module.Pause();
            for (const unsigned second : c.seekSeconds) {
                listener.ClearFrames();
                ASSERT_EQ(1, module.Seek(module.GetFileStartTime() + second, 1));
                ASSERT_TRUE(listener.WaitForFrames(1));
                EXPECT_EQ(OwnTimeMs(c, RecordedAtOrBefore(c, second * 1000)), listener.LastFrame().stampMs)
                    << "seek to " << second << " s";
            }
            listener.ClearFrames();
            ASSERT_EQ(1, module.SetPlayDirection(1));
            module.Resume();
            ASSERT_TRUE(listener.WaitForEnd(2));
            std::vector<std::int64_t> back;
            for (const ShownFrame& frame : listener.Frames()) back.push_back(frame.stampMs);
            // Backward: the pictures forward shows before the last one sought, reversed.
            const int from = RecordedAtOrBefore(c, c.seekSeconds.back() * 1000);
            const std::vector<std::int64_t> ownBack(own.rend() - from, own.rend());
            EXPECT_EQ(ownBack, back) << "backward from picture " << from;
        }
}
