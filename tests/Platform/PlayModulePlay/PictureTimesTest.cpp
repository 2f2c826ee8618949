#include "LocalTimes.h"
#include "RecordingListener.h"
#include "TestClocks.h"

#include "Platform/PlayModule/PlayModule.h"
#include "Platform/PlayModule/Source/KvxSpanBytes.h"
#include "Platform/PlayModule/Support/FooterEdits.h"
#include "Platform/PlayModule/Support/RetimedRecordings.h"
#include "Platform/PlayModule/Support/SampleFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <set>

using namespace PLAY_MODULE;
using namespace PlayModuleTest;
using PLAY_MODULE_TEST::CSampleFolder;

namespace {

using PLAY_MODULE_TEST::TimesCase;

class PictureTimes : public ::testing::TestWithParam<TimesCase> {
protected:
    void SetUp() override
    {
        CPlayModule::SetRenderType(PM_RENDER_QT);
        path = m_folder.File("times.kvx");
        ASSERT_TRUE(PLAY_MODULE_TEST::WriteFileBytes(path, PLAY_MODULE_TEST::RetimedRecording(m_folder, GetParam())));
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

// The export's bytes of every second holding recorded pictures are the
// groups holding the pictures recorded in it, in file order, and no other
// (a clock set back takes from each run what was recorded in the span), with
// the file's footer and without (then, where the pictures rise in time, by
// the opened recording's lookups). Those lookups give bytes holding a group
// of one of them.
TEST_P(PictureTimes, EverySecondsSpanHoldsTheGroupsOfItsPicturesAlone)
{
    const auto walked = WalkPictures();
    ASSERT_FALSE(walked.empty());
    const std::string withFooter = m_folder.File("footer.kvx");
    ASSERT_TRUE(PLAY_MODULE_TEST::WriteFileBytes(
        withFooter, PLAY_MODULE_TEST::WithOwnFooter(PLAY_MODULE_TEST::ReadFileBytes(path))));
    std::map<std::int64_t, std::set<std::size_t>> groupsOfSecond;  // by the index of their key frame
    for (std::size_t i = 0; i < walked.size(); ++i)
        if (walked[i])
            groupsOfSecond[*walked[i] / 1000 * 1000].insert(
                std::size_t(std::lower_bound(keys.begin(), keys.end(), groups[i]) - keys.begin()));
    for (const auto& [second, ofSecond] : groupsOfSecond) {
        SCOPED_TRACE(second - kStartMs);
        const KeyFrameSpan span = SpanByLookups(*module, second, second + 999);
        bool aGroupInSpan = false;
        ByteRanges want;
        for (const std::size_t group : ofSecond) {
            const std::uint64_t end = group + 1 < keys.size() ? keys[group + 1] : recordsEnd;
            aGroupInSpan = aGroupInSpan || (span.first <= keys[group] && end <= span.next);
            if (!want.empty() && want.back().second == keys[group])
                want.back().second = end;
            else
                want.emplace_back(keys[group], end);
        }
        // Without a footer, a file whose pictures rise is left to the opened recording.
        const auto fromFile = KvxSpanBytes(path, second, second + 999);
        const ByteRanges opened{{span.first, span.next}};
        EXPECT_EQ(want, fromFile.value_or(opened));
        EXPECT_EQ(want, KvxSpanBytes(withFooter, second, second + 999));
        EXPECT_TRUE(aGroupInSpan);
    }
    // A span holding every picture takes every group, by the footer alone as by the walk.
    std::int64_t earliest = LLONG_MAX;
    std::int64_t latest = LLONG_MIN;
    for (const auto& time : walked)
        if (time) {
            earliest = std::min(earliest, *time);
            latest = std::max(latest, *time);
        }
    const ByteRanges all{{keys.front(), recordsEnd}};
    EXPECT_EQ(all, KvxSpanBytes(withFooter, earliest, latest));
    EXPECT_EQ(all, KvxSpanBytes(path, earliest, latest).value_or(all));
}

INSTANTIATE_TEST_SUITE_P(Steps, PictureTimes, ::testing::ValuesIn(PLAY_MODULE_TEST::RetimedCases()),
                         [](const ::testing::TestParamInfo<TimesCase>& info) { return std::string(info.param.name); });
