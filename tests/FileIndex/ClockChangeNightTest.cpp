#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Base/SFAutoMutexLock.h"
#include "Base/TextCodec.h"
#include "FileIndex/FileManager.h"
#include "FileIndex/FileManagerListener.h"
#include "RecordingNames.h"
#include "Support/ScopedTimeZone.h"
#include "Support/TempFolder.h"

using SF_SOFT_BASE::CSFDateTime;

namespace {

class QuietListener : public IFileManagerListener {
public:
    void OnSingleFile(int, CFileInfo*) override {}
    void OnGroupDay(const wchar_t*, int, CSFDateTime*, std::vector<int>*) override {}
};

struct Night {
    const char* zone;
    std::uint32_t change;  // UTC of the clock change
};

// Back and forward, in Europe and America, as 2026 has them.
const Night kNights[] = {
    {"Europe/Berlin", 1792890000},     // 2026-10-25 01:00 UTC, back
    {"Europe/Berlin", 1774746000},     // 2026-03-29 01:00 UTC, forward
    {"America/New_York", 1793512800},  // 2026-11-01 06:00 UTC, back
    {"America/New_York", 1772953200},  // 2026-03-08 07:00 UTC, forward
};

// 26 recordings of 7 minutes from 90 minutes before the change, named by
// local time as recorders name them; their own starts are known by path.
class ClockChangeNight : public ::testing::TestWithParam<Night> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.IsValid());
        for (std::uint32_t start = GetParam().change - 90 * 60, i = 0; i < 26; ++i, start += 7 * 60) {
            const std::string name = "Site_ch1_main_" + LocalStamp(start) + "_" + LocalStamp(start + 7 * 60) + ".kvx";
            ASSERT_TRUE(folder.Touch(name));
            ownStarts[SF_SOFT_BASE::Utf8ToWide(folder.File(name))] = start;
            starts.push_back(start);
        }
    }

    // Start and end of every listed recording of channel 1, in the channel's order.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> Scan(bool withOwnStarts)
    {
        QuietListener listener;
        CFileManager manager(&listener);
        if (withOwnStarts)
            manager.SetOwnStartProbe([this](const wchar_t* path) { return std::int64_t(ownStarts.at(path)); });
        int noMatch = 1;
        manager.LoadPath(folder.Pattern().c_str(), &noMatch);
        std::vector<std::pair<std::uint32_t, std::uint32_t>> listed;
        SF_SOFT_BASE::CSFAutoMutexLock lock(manager.GetLock());
        for (const auto& [name, group] : manager.GetFileIndex()->groups)
            for (const auto& [day, channels] : group->days)
                for (const auto& [key, record] : channels->at(FileIndexKeys::MakeChannelKey(1, 0))->files) {
                    EXPECT_EQ(std::uint32_t(key), record->StartValue());
                    listed.emplace_back(record->StartValue(), record->EndValue());
                }
        return listed;
    }

    ScopedTimeZone zone{GetParam().zone};
    TempFolder folder;
    std::map<std::wstring, std::uint32_t> ownStarts;
    std::vector<std::uint32_t> starts;
};

TEST_P(ClockChangeNight, EveryRecordingIsListedInOrderAtItsOwnTime)
{
    const auto listed = Scan(true);
    ASSERT_EQ(listed.size(), starts.size());
    for (std::size_t i = 0; i < starts.size(); ++i) {
        EXPECT_EQ(listed[i].first, starts[i]) << i;
        EXPECT_EQ(listed[i].second, starts[i] + 7 * 60) << i;
    }
}

// Without times of their own, a name in the repeated hour reads as the
// first pass; none is lost, and each keeps its length.
TEST_P(ClockChangeNight, WithoutOwnTimesEveryRecordingIsListedWithItsLength)
{
    const auto listed = Scan(false);
    ASSERT_EQ(listed.size(), starts.size());
    for (const auto& [start, end] : listed)
        EXPECT_EQ(end - start, 7u * 60);
    EXPECT_EQ(listed.front().first, starts.front());
    EXPECT_EQ(listed.back().first, starts.back());
}

INSTANTIATE_TEST_SUITE_P(Zones, ClockChangeNight, ::testing::ValuesIn(kNights));

}  // namespace
