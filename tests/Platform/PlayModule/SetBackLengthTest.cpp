#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include <gtest/gtest.h>

#include "Platform/PlayModule/Engine/RunSchedule.h"
#include "Platform/PlayModule/Format/KvxFileReader.h"
#include "Platform/PlayModule/Source/KvxMediaSource.h"
#include "Platform/PlayModule/Source/KvxSpanBytes.h"
#include "Platform/PlayModule/Source/RecordingIndexScanner.h"
#include "Platform/PlayModule/Source/RecordingPictures.h"
#include "Platform/PlayModule/Support/KvxReferenceWalk.h"
#include "Platform/PlayModule/Support/PlannedRecording.h"
#include "Platform/PlayModule/Support/SampleFolder.h"

using namespace PLAY_MODULE;
using namespace PLAY_MODULE_TEST;

namespace {

// The plain reference: the groups holding a picture recorded in [fromMs, toMs], neighbours joined.
ByteRanges GroupsRecordedIn(const std::vector<ReferenceRecord>& records, std::int64_t fromMs, std::int64_t toMs)
{
    ByteRanges ranges;
    for (std::size_t i = 0, next = 1; i < records.size(); i = next++) {
        while (next < records.size() && !records[next].header.IsKeyFrame()) ++next;
        const auto in = [&](const ReferenceRecord& r) { return r.header.timeMs >= fromMs && r.header.timeMs <= toMs; };
        if (!std::any_of(records.begin() + std::ptrdiff_t(i), records.begin() + std::ptrdiff_t(next), in))
            continue;
        const auto& last = records[next - 1];
        const std::uint64_t end = next < records.size() ? records[next].position
                                                        : last.position + kvx::kHeaderSize + last.header.payloadSize;
        if (!ranges.empty() && ranges.back().second == records[i].position) ranges.back().second = end;
        else ranges.emplace_back(records[i].position, end);
    }
    return ranges;
}

}  // namespace

// A recording whose clock stepped back is read by its recorded times at any
// length and with bytes after its records: the export of a second gives the
// groups holding the pictures recorded in it, and the open spans the earliest
// to the latest picture and knows them (Sync Play leaves file order), where
// it sees the step (a footer's key frames, its last pictures, an index
// given with it). A long
// recording whose footer's key frames rise is not walked at open.
TEST(SetBackLengths, EverySpanAndTheOpenGoByTheRecordedTimes)
{
    enum Tail { Footer, NoFooter, Junk, FooterThenJunk };
    struct Case {
        const char* name;
        int frames, backFrom;
        std::int64_t backMs;
        Tail tail;
        bool openSees = true;  // the open reads the pictures
    };
    const Case cases[] = {
        {"long, 1 h back at half", 5000, 2500, 3600000, Footer},
        {"long, 1 h back at half, no footer", 5000, 2500, 3600000, NoFooter},
        {"long, 5 s back at 40%", 5000, 2000, 5000, Footer},
        {"long, 5 s back at 40%, no footer (the open sees no step)", 5000, 2000, 5000, NoFooter, false},
        {"short, junk after", 200, 100, 5000, Junk},
        {"short, a footer then junk", 200, 100, 5000, FooterThenJunk},
        {"long, times rising", 5000, 5000, 0, Footer, false},
    };
    CSampleFolder folder;
    const std::string path = folder.File("set-back.kvx");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto back = [&](int frame) { return frame < c.backFrom ? 0 : -c.backMs; };
        ASSERT_TRUE(WriteRecording(path, {200, c.frames, 25, 25}, back));
        CKvxFileReader reader;
        if (c.tail == NoFooter || c.tail == Junk)
            std::filesystem::resize_file(path, reader.Open(path) ? reader.RecordsEnd() : 0);
        if (c.tail >= Junk) std::ofstream(path, std::ios::app) << std::string(65536, 'j');
        const auto records = ReferenceWalk(path);
        ASSERT_EQ(std::size_t(c.frames), records.size());
        std::set<std::int64_t> seconds;  // holding pictures: every ninth is exported
        for (const auto& record : records) seconds.insert(record.header.timeMs / 1000 * 1000);
        std::size_t n = 0;
        for (const std::int64_t second : seconds) {
            if (n++ % 9 == 0) {
                EXPECT_EQ(GroupsRecordedIn(records, second, second + 999), KvxSpanBytes(path, second, second + 999))
                    << second;
            }
        }
        // Given the file's index (as a page hands in the one it saved), the open sees every step.
        auto scanned = std::make_shared<CKeyFrameIndex>();
        ASSERT_TRUE(ScanRecordingIndex(path, *scanned));
        for (const bool indexGiven : {false, true}) {
            SCOPED_TRACE(indexGiven ? "index given" : "no index");
            auto index = std::make_shared<CSharedKeyFrameIndex>();
            if (indexGiven) index->Set(scanned);
            CKvxMediaSource source(index);
            ASSERT_TRUE(source.Open(path));
            const bool sees = c.openSees || (indexGiven && c.backMs != 0);
            ASSERT_EQ(sees, source.Pictures() != nullptr);
            if (!sees) continue;
            const auto [first, last] = std::minmax_element(records.begin(), records.end(),
                                                           [](const auto& a, const auto& b) {
                                                               return a.header.timeMs < b.header.timeMs;
                                                           });
            EXPECT_EQ(first->header.timeMs, source.OwnStartTimeMs());
            EXPECT_EQ(last->header.timeMs + 40, source.OwnStartTimeMs() + source.DurationMs());
            EXPECT_TRUE(CRunSchedule(*source.Pictures(), source.OwnStartTimeMs()).Active());
        }
    }
}
