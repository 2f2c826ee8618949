#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include <boost/make_shared.hpp>

#include "Base/MessageLoopIds.h"
#include "Base/PostTask.h"
#include "Export/ExportObject.h"
#include "Export/ExportTestSupport.h"
#include "Platform/PlayModule/Source/KvxSpanBytes.h"
#include "Platform/PlayModule/Support/RetimedRecordings.h"
#include "Platform/PlayModule/Support/SampleFolder.h"

using namespace EXPORT_TEST;
using namespace LumivexBase;
using PLAY_MODULE::ByteRanges;
using PLAY_MODULE::KvxRecord;
using PLAY_MODULE_TEST::TimesCase;

namespace {

// Each record's group: the index of the key frame at or before it (-1 before the first).
std::map<std::uint32_t, int> GroupsBySequence(const std::vector<KvxRecord>& records)
{
    std::map<std::uint32_t, int> groups;
    int group = -1;
    for (const KvxRecord& record : records) {
        group += record.header.IsKeyFrame() ? 1 : 0;
        groups[record.header.sequence] = group;
    }
    return groups;
}

// The pictures of each group stamped in [fromMs, toMs].
std::map<int, int> StampedIn(const std::vector<KvxRecord>& records, std::int64_t fromMs, std::int64_t toMs)
{
    std::map<int, int> counts;
    int group = -1;
    for (const KvxRecord& record : records) {
        group += record.header.IsKeyFrame() ? 1 : 0;
        const std::int64_t time = record.header.timeMs;
        if (record.header.kind == PLAY_MODULE::kvx::RecordKind::Video && fromMs <= time && time <= toMs)
            ++counts[group];
    }
    return counts;
}

class SpanClips : public ::testing::TestWithParam<TimesCase> {
protected:
    void SetUp() override
    {
        StartLoops();
        engine = boost::make_shared<ExportObject>();
        listener = boost::make_shared<CListenerDouble>();
        engine->SetListener(listener);
        const std::string retimed = folder.File("retimed.kvx");
        path = folder.File("signed.kvx");
        ASSERT_TRUE(PLAY_MODULE_TEST::WriteFileBytes(retimed, PLAY_MODULE_TEST::RetimedRecording(folder, GetParam())));
        ASSERT_TRUE(PLAY_MODULE_TEST::WriteSigned(retimed, path));
    }
    void TearDown() override { StopLoops(); }

    // Exports the raw clip of each job (the source's ranges, the span's
    // first second) in one run; whether it ended.
    bool Export(const std::vector<std::pair<ByteRanges, std::int64_t>>& jobs)
    {
        auto target = engine;
        for (const auto& [ranges, second] : jobs) {
            const auto seconds = unsigned(second / 1000);
            const std::string clip = Clip(second);
            PostTaskToLoop(ML_EXPORT, MakeTask<int>([target, ranges, seconds, clip, source = path] {
                               target->AddFile(int(EXPORT_TYPE_RAW), source, clip, ranges, 0, seconds, seconds, 0u);
                           }),
                           __FILE__, __LINE__, "&ExportObject::AddFile", "SpanClips");
        }
        SF_POST_TASK(ML_EXPORT, &ExportObject::Export, engine);
        return WaitForEnd(*listener) && listener->events.back() == "end";
    }
    std::string Clip(std::int64_t second) const { return folder.File("clip" + std::to_string(second) + ".kvx"); }

    PLAY_MODULE_TEST::CSampleFolder folder;
    std::string path;
    boost::shared_ptr<ExportObject> engine;
    boost::shared_ptr<CListenerDouble> listener;
};

}  // namespace

// A clip of every second holding pictures of a recording re-timed and
// re-signed: its records are the whole records of the bytes the export's
// road names for the span (the groups holding the pictures recorded in it,
// checked against the forward walk in PictureTimes), back to back in file
// order, with one footer naming them; no group without a picture stamped in
// the span. It verifies record by record, and reads "Original", but where
// two of its ranges lie apart in the source (records left out between).
TEST_P(SpanClips, EverySecondsClipHoldsTheRecordsOfItsSpanAlone)
{
    const auto records = PLAY_MODULE_TEST::ReadAllRecords(path);
    const auto groups = GroupsBySequence(records);
    std::set<std::int64_t> seconds;
    for (const KvxRecord& record : records)
        if (record.header.kind == PLAY_MODULE::kvx::RecordKind::Video)
            seconds.insert(record.header.timeMs / 1000 * 1000);
    std::vector<std::pair<ByteRanges, std::int64_t>> jobs;
    for (const std::int64_t second : seconds)
        if (const auto ranges = PLAY_MODULE::KvxSpanBytes(path, second, second + 999); ranges && !ranges->empty())
            jobs.emplace_back(*ranges, second);
    ASSERT_GE(jobs.size(), 15u);
    ASSERT_TRUE(Export(jobs));
    for (const auto& [ranges, second] : jobs) {
        SCOPED_TRACE(second);
        const auto clip = PLAY_MODULE_TEST::ReadAllRecords(Clip(second));
        EXPECT_TRUE(HoldsTheRecordsOf(clip, records, ranges));
        // A group in the clip holds a picture stamped in the span; one that
        // holds two (more than a lone damaged stamp) is in the clip.
        std::set<int> copied;
        for (const KvxRecord& record : clip)
            copied.insert(groups.at(record.header.sequence));
        const auto stamped = StampedIn(records, second, second + 999);
        for (const int group : copied)
            EXPECT_TRUE(stamped.count(group)) << "group " << group;
        for (const auto& [group, pictures] : stamped)
            EXPECT_TRUE(pictures < 2 || copied.count(group)) << "group " << group;
        const ClipCheck check = CheckClip(Clip(second));
        EXPECT_TRUE(check.footerNamesRecords);
        EXPECT_TRUE(check.endsSigned);
        EXPECT_EQ(int(ranges.size()) - 1, check.errors);
        EXPECT_EQ(ranges.size() == 1, ReadsOriginal(Clip(second)));
    }
}

INSTANTIATE_TEST_SUITE_P(Steps, SpanClips, ::testing::ValuesIn(PLAY_MODULE_TEST::RetimedCases()),
                         [](const ::testing::TestParamInfo<TimesCase>& info) { return std::string(info.param.name); });
