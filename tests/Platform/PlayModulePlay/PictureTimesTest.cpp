#include "LocalTimes.h"
#include "RecordingListener.h"
#include "TestClocks.h"

#include "Platform/PlayModule/PlayModule.h"
#include "Platform/PlayModule/Source/KvxFooterKeyFrames.h"
#include "Platform/PlayModule/Support/FooterEdits.h"
#include "Platform/PlayModule/Support/SampleFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <random>
#include <set>

using namespace PLAY_MODULE;
using namespace PlayModuleTest;
using PLAY_MODULE_TEST::CSampleFolder;

namespace {

// A new time for a record: its offset from the start, and the index of its
// picture in file order among count (a record other than a picture: npos).
using Retime = std::function<std::int64_t(std::int64_t offsetMs, std::size_t picture, std::size_t count)>;

struct TimesCase {
    const char* name;
    int fps;
    Retime retime;
    int damaged = 0;  // pictures whose stamps are damage (-1: not told)
};

void PrintTo(const TimesCase& times, std::ostream* out)
{
    *out << times.name;
}

TimesCase StepBack(const char* name, std::int64_t atMs, std::int64_t backMs)
{
    return {name, 10, [=](std::int64_t ms, std::size_t, std::size_t) { return ms >= atMs ? ms - backMs : ms; }};
}

// One picture's stamp moved by offMs (the first, the last, or at a time).
TimesCase FarStamp(const char* name, int fps, std::function<bool(std::int64_t, std::size_t, std::size_t)> which,
                   std::int64_t offMs)
{
    return {name, fps, [=](std::int64_t ms, std::size_t picture, std::size_t count) {
                return picture != std::string::npos && which(ms, picture, count) ? ms + offMs : ms;
            },
            1};
}

bool First(std::int64_t, std::size_t picture, std::size_t) { return picture == 0; }
bool Last(std::int64_t, std::size_t picture, std::size_t count) { return picture + 1 == count; }

const TimesCase kCases[] = {
    StepBack("Back50msAt2s", 2000, 50),
    StepBack("Back2500msAt10s", 10'000, 2500),
    StepBack("Back60sAt5s", 5000, kMinuteMs),
    StepBack("Back5minAt3s", 3000, 5 * kMinuteMs),
    StepBack("Back5minAt10s", 10'000, 5 * kMinuteMs),
    StepBack("Back10minAt8s", 8000, 10 * kMinuteMs),
    StepBack("Back1hAt10s", 10'000, kHourMs),
    {"GroupsSwapped", 10,
     [](std::int64_t ms, std::size_t, std::size_t) {
         return ms >= 10'000 && ms < 12'000 ? ms + 2000 : ms >= 12'000 && ms < 14'000 ? ms - 2000 : ms;
     }},
    FarStamp("FirstADayLate", 25, First, kDayMs),
    FarStamp("First5sLate", 25, First, 5000),
    FarStamp("LastADayLate", 25, Last, kDayMs),
    FarStamp("KeyFrameAt10sAnHourLate", 25, [](std::int64_t ms, std::size_t, std::size_t) { return ms == 10'000; },
             kHourMs),
    {"Jitter600ms", 10,
     [](std::int64_t ms, std::size_t picture, std::size_t) {
         return picture == std::string::npos ? ms : ms + std::int64_t(std::mt19937(unsigned(picture))() % 1201) - 600;
     },
     -1},
};

// Writes a 20-s recording whose records carry the case's times (no footer).
std::vector<std::uint8_t> MakeRecording(const CSampleFolder& folder, const TimesCase& times)
{
    KVX_WRITER::SyntheticOptions options;
    options.startUtcMs = kStartMs;
    options.seconds = 20;
    options.fps = times.fps;
    options.width = 160;
    options.height = 120;
    options.gopSeconds = 2;
    options.bitrateKbps = 128;
    const auto records = PLAY_MODULE_TEST::ReadAllRecords(folder.MakeKvx(options, false));
    const auto count = std::size_t(std::count_if(records.begin(), records.end(), [](const KvxRecord& record) {
        return record.header.kind == kvx::RecordKind::Video;
    }));
    std::vector<std::uint8_t> bytes;
    std::size_t picture = 0;
    for (const KvxRecord& record : records) {
        KvxRecord retimed = record;
        const bool video = record.header.kind == kvx::RecordKind::Video;
        retimed.header.timeMs =
            kStartMs + times.retime(record.header.timeMs - kStartMs, video ? picture++ : std::string::npos, count);
        PLAY_MODULE_TEST::AppendRecord(bytes, retimed);
    }
    return bytes;
}

class PictureTimes : public ::testing::TestWithParam<TimesCase> {
protected:
    void SetUp() override
    {
        CPlayModule::SetRenderType(PM_RENDER_QT);
        path = m_folder.File("times.kvx");
        ASSERT_TRUE(PLAY_MODULE_TEST::WriteFileBytes(path, MakeRecording(m_folder, GetParam())));
        std::uint64_t position = 0;
        for (const KvxRecord& record : PLAY_MODULE_TEST::ReadAllRecords(path)) {
            if (record.header.kind == kvx::RecordKind::Video) {
                stamps.push_back(record.header.timeMs);
                if (record.header.IsKeyFrame())
                    keys.push_back(position);
                groups.push_back(keys.back());
            }
            position += record.TotalSize();
        }
        recordsEnd = position;
        module = std::make_unique<CPlayModule>(&listener);
        module->SetTimeSource(std::make_shared<RushingTimeSource>());
        ASSERT_EQ(1, module->Open(path.c_str()));
        ASSERT_TRUE(listener.WaitFor([&] { return listener.refFinished > 0; }));
    }

    // The slow reference: forward play shows every picture in file order;
    // those shown at their own stamp are the recorded ones (the others'
    // stamps were judged damage): each picture's recorded time, or none.
    std::vector<std::optional<std::int64_t>> WalkPictures()
    {
        RecordingListener walk;
        CPlayModule reader(&walk);
        reader.SetTimeSource(std::make_shared<RushingTimeSource>());
        std::vector<std::optional<std::int64_t>> pictures;
        if (reader.Open(path.c_str()) != 1 || reader.Play(nullptr) != 1 || !walk.WaitForEnd())
            return pictures;
        const auto frames = walk.Frames();
        for (std::size_t i = 0; i < frames.size() && i < stamps.size(); ++i)
            pictures.push_back(frames[i].absMs == stamps[i] ? std::optional(stamps[i]) : std::nullopt);
        return pictures;
    }
    std::vector<std::int64_t> RecordedByTheWalk()
    {
        std::vector<std::int64_t> recorded;
        for (const auto& picture : WalkPictures())
            if (picture)
                recorded.push_back(*picture);
        return recorded;
    }

    CSampleFolder m_folder;
    std::string path;
    std::vector<std::int64_t> stamps;  // the pictures' stamps in file order
    std::vector<std::uint64_t> keys;    // the key frames' positions
    std::vector<std::uint64_t> groups;  // each picture's key frame position
    std::uint64_t recordsEnd = 0;
    RecordingListener listener;
    std::unique_ptr<CPlayModule> module;
};

// The picture the rule gives: the latest recorded at or before the time,
// the first in file order of equal times.
std::int64_t ShownAt(const std::vector<std::int64_t>& recorded, std::int64_t ms)
{
    std::int64_t best = INT64_MIN;
    for (const std::int64_t picture : recorded)
        if (picture <= ms && picture > best)
            best = picture;
    return best == INT64_MIN ? *std::min_element(recorded.begin(), recorded.end()) : best;
}

}  // namespace

// The length read at open runs from the earliest recorded picture to the
// latest, wherever they lie in the file; damaged edge stamps left out.
TEST_P(PictureTimes, TheLengthCoversTheEarliestToTheLatestPicture)
{
    const auto recorded = RecordedByTheWalk();
    ASSERT_FALSE(recorded.empty());
    if (GetParam().damaged >= 0) {
        EXPECT_EQ(stamps.size() - std::size_t(GetParam().damaged), recorded.size());
    }
    const auto [earliest, latest] = std::minmax_element(recorded.begin(), recorded.end());
    EXPECT_EQ(unsigned(*earliest / 1000), module->GetFileStartTime());
    EXPECT_EQ(unsigned((*latest + 1000 / GetParam().fps) / 1000), module->GetFileEndTime());
}

// An exact seek to every recorded second shows the picture the rule gives
// over the pictures the forward walk shows.
TEST_P(PictureTimes, ASeekShowsThePictureRecordedAtOrJustBefore)
{
    const auto recorded = RecordedByTheWalk();
    ASSERT_FALSE(recorded.empty());
    ASSERT_EQ(1, module->Play(nullptr));
    module->Pause();
    ASSERT_TRUE(listener.WaitUntilQuiet());
    std::set<std::int64_t> seconds;
    for (const std::int64_t picture : recorded)
        seconds.insert(picture / 1000 * 1000);
    for (const std::int64_t second : seconds) {
        SCOPED_TRACE(second - kStartMs);
        ASSERT_EQ(1, module->Seek(unsigned(second / 1000), 1));
        EXPECT_EQ(ShownAt(recorded, second), listener.LastFrame().absMs);
    }
}

// Every second holding recorded pictures gives the export bytes that hold
// the whole group of one of its pictures (never a failure, never nothing in
// the span). From the footer alone where its key frames go back in time
// (then not trusted), where it holds, the same bytes as the opened
// recording gives.
TEST_P(PictureTimes, EverySecondsSpanHoldsAGroupOfItsPictures)
{
    const auto walked = WalkPictures();
    ASSERT_FALSE(walked.empty());
    const std::string withFooter = m_folder.File("footer.kvx");
    ASSERT_TRUE(PLAY_MODULE_TEST::WriteFileBytes(
        withFooter, PLAY_MODULE_TEST::WithOwnFooter(PLAY_MODULE_TEST::ReadFileBytes(path))));
    std::vector<std::int64_t> keyTimes;
    std::map<std::int64_t, std::vector<KeyFrameSpan>> groupsOfSecond;
    for (std::size_t i = 0; i < walked.size(); ++i) {
        const auto next = std::upper_bound(keys.begin(), keys.end(), groups[i]);
        if (next - keys.begin() > std::ptrdiff_t(keyTimes.size()))
            keyTimes.push_back(stamps[i]);
        if (walked[i])
            groupsOfSecond[*walked[i] / 1000 * 1000].push_back({groups[i], next == keys.end() ? recordsEnd : *next});
    }
    const bool footerTrusted = std::is_sorted(keyTimes.begin(), keyTimes.end());
    for (const auto& [second, ofSecond] : groupsOfSecond) {
        SCOPED_TRACE(second - kStartMs);
        const KeyFrameSpan span = SpanByLookups(*module, second, second + 999);
        EXPECT_TRUE(std::any_of(ofSecond.begin(), ofSecond.end(), [&](const KeyFrameSpan& group) {
            return span.first <= group.first && group.next <= span.next;
        }));
        if (const auto fromFooter = KvxFooterKeyFrames(withFooter, second, second + 999); !footerTrusted && fromFooter) {
            EXPECT_EQ(span, *fromFooter);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Steps, PictureTimes, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TimesCase>& info) { return std::string(info.param.name); });
