#include "LocalTimes.h"
#include "RecordingListener.h"

#include "Base/SFDateTime.h"
#include "Platform/PlayModule/PlayModule.h"
#include "Platform/PlayModule/Source/KvxFooterKeyFrames.h"
#include "Platform/PlayModule/Source/KvxIndexScanner.h"
#include "Platform/PlayModule/Support/FooterEdits.h"
#include "Platform/PlayModule/Support/SampleFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace PLAY_MODULE;
using namespace PlayModuleTest;
using PLAY_MODULE_TEST::CSampleFolder;

namespace {

// 5 s of 160x120, a key frame every second.
KVX_WRITER::SyntheticOptions SpanOptions()
{
    KVX_WRITER::SyntheticOptions options;
    options.seconds = 5;
    options.width = 160;
    options.height = 120;
    options.gopSeconds = 1;
    return options;
}

}  // namespace

// Read from the footer alone, a span's groups are those the opened
// recording's lookups find for its two ends (the export's road), at its ends
// and past them; a recording without a footer has no such answer.
TEST(KvxFooter, SpanFromTheFooterAloneIsTheOpenedRecordingsSpan)
{
    CSampleFolder folder;
    const KVX_WRITER::SyntheticOptions options = SpanOptions();
    const std::string path = folder.MakeKvx(options);
    ASSERT_FALSE(path.empty());
    RecordingListener listener;
    CPlayModule module(&listener);
    ASSERT_EQ(1, module.Open(path.c_str()));
    ASSERT_TRUE(listener.WaitFor([&] { return listener.refFinished > 0; }));
    const std::int64_t t0 = options.startUtcMs;
    for (const std::int64_t start : {t0 - 5000, t0, t0 + 1500, t0 + 4999, t0 + 9000})
        for (const std::int64_t last : {t0 + 999, t0 + 1000, t0 + 3500, t0 + 4999, t0 + 60000}) {
            const auto span = KvxFooterKeyFrames(path, start, last);
            ASSERT_TRUE(span);
            EXPECT_EQ(*span, SpanByLookups(module, start, last))
                << start - t0 << " " << last - t0;
        }
    module.Close();

    const auto size = std::filesystem::file_size(path);
    std::filesystem::resize_file(path, size - 48);
    EXPECT_FALSE(KvxFooterKeyFrames(path, t0, t0 + 1000));
}

// A footer that leaves out every key frame but its first and last: the
// opened recording's lookups and the span from the footer still start at
// the key frame at or before a time and end at the first after it.
TEST(KvxFooter, KeyFramesTheFooterLeavesOutStillBoundTheSpan)
{
    using namespace PLAY_MODULE_TEST;
    CSampleFolder folder;
    const std::string path = folder.MakeKvx(SpanOptions());
    CKeyFrameIndex walked;
    ASSERT_TRUE(CKvxIndexScanner::Scan(path, walked));
    ASSERT_EQ(walked.entries.size(), 5u);
    ASSERT_TRUE(WriteFileBytes(path, WithFooterEdit(ReadFileBytes(path), FooterEdit::InnerLeftOut)));
    RecordingListener listener;
    CPlayModule module(&listener);
    ASSERT_EQ(1, module.Open(path.c_str()));
    ASSERT_TRUE(listener.WaitFor([&] { return listener.refFinished > 0; }));
    for (std::size_t i = 0; i + 1 < walked.entries.size(); ++i) {
        const std::int64_t time = walked.entries[i].timeMs + 500;
        const KeyFrameSpan want{walked.entries[i].position, walked.entries[i + 1].position};
        FRAME_POS first;
        FRAME_POS next;
        ASSERT_EQ(1, module.GetKeyFramePosByAbsTime(LocalSystemTime(time), first));
        ASSERT_EQ(1, module.GetNextKeyFramePosByAbsTime(LocalSystemTime(time), next));
        EXPECT_EQ(want, (KeyFrameSpan{std::uint64_t(first.nFilePos), std::uint64_t(next.nFilePos)})) << i;
        EXPECT_EQ(want, KvxFooterKeyFrames(path, time, time)) << i;
    }
    module.Close();
}
