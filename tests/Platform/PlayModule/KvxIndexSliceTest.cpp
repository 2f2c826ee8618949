/*
 * Checks that the key-frame index scanner finds the same index whatever slice size it reads a file
 * in, and that a key-frame lookup by time without an index returns the position the index names.
 * The fixture builds the sample records once, and each test writes variants of its bytes to a
 * file. Each variant's scan or lookup is compared against a reference: one whole scan, or the
 * sample's own index.
 */
#include <algorithm>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/PlayModule/Source/KvxIndexScanner.h"
#include "KvxSampleFixture.h"

using namespace PLAY_MODULE;
using namespace PLAY_MODULE_TEST;

namespace {

class KvxIndexSlices : public CKvxSampleFixture {
protected:
    void SetUp() override { MakeSample(6, 40); }

    std::uint64_t Offset(std::size_t record) const { return m_records[record].offset; }
};

}  // namespace

// A scan in slices of a few KB (so that slices meet inside records, damage
// and cut-offs) finds what one scan from the start finds.
TEST_F(KvxIndexSlices, ScanInSlicesFindsWhatOneScanFinds)
{
    const std::size_t middle = m_records.size() / 2;
    std::vector<std::pair<const char*, std::vector<std::uint8_t>>> files;
    files.emplace_back("intact", m_bytes);
    auto damaged = m_bytes;
    // Flipping byte 9 of the middle record's header damages it, so the walk must find its way back
    // to later records.
    damaged[Offset(middle) + 9] ^= 0x5A;
    files.emplace_back("damaged header", damaged);
    auto cut = m_bytes;
    // The cut starts 60 bytes into the middle record, so a part of a record is left before record
    // middle+3.
    cut.erase(cut.begin() + std::ptrdiff_t(Offset(middle) + 60), cut.begin() + std::ptrdiff_t(Offset(middle + 3)));
    files.emplace_back("records cut out", cut);
    auto junk = m_bytes;
    junk.insert(junk.begin() + std::ptrdiff_t(Offset(middle)), 5000, 0x4B);
    files.emplace_back("junk between records", junk);
    auto truncated = m_bytes;
    // The file now ends 70 bytes into the second-to-last record, dropping the last record and the
    // footer after it.
    truncated.resize(Offset(m_records.size() - 2) + 70);
    files.emplace_back("truncated", truncated);

    for (const auto& [name, bytes] : files) {
        const std::string path = m_folder.File("slices.kvx");
        ASSERT_TRUE(WriteFileBytes(path, bytes));
        CKeyFrameIndex whole;
        // A slice of UINT64_MAX reads everything in one slice and gives the reference index.
        ASSERT_TRUE(CKvxIndexScanner::Scan(path, whole, nullptr, UINT64_MAX)) << name;
        for (const std::uint64_t slice : {std::uint64_t(1000), std::uint64_t(4096), bytes.size() / 3}) {
            CKeyFrameIndex sliced;
            ASSERT_TRUE(CKvxIndexScanner::Scan(path, sliced, nullptr, slice)) << name;
            EXPECT_EQ(whole, sliced) << name << ", slices of " << slice;
        }
    }
}

// Without an index, a seek finds the key frame the index would name: from
// the footer, and by the walk of its records in a file without one.
TEST_F(KvxIndexSlices, KeyFrameFoundWithoutAnIndexIsTheIndexedOne)
{
    CKeyFrameIndex index;
    ASSERT_TRUE(CKvxIndexScanner::Scan(m_path, index));
    ASSERT_GE(index.entries.size(), 6u);
    const std::string footerless = m_folder.File("footerless.kvx");
    const auto& last = m_records.back();
    // Keeping bytes only up to the end of the last record drops the footer, so lookups must walk
    // the records.
    ASSERT_TRUE(WriteFileBytes(footerless, {m_bytes.begin(), m_bytes.begin() + std::ptrdiff_t(last.offset + last.TotalSize())}));
    for (const std::string& path : {m_path, footerless}) {
        for (std::int64_t t = index.startTimeMs - 500; t <= index.endTimeMs + 500; t += 130) {
            // The expected position is the last entry at or before t; a t before the first entry,
            // such as startTimeMs - 500, expects the first entry.
            auto after = std::upper_bound(index.entries.begin(), index.entries.end(), t,
                                          [](std::int64_t time, const auto& entry) { return time < entry.timeMs; });
            const std::uint64_t expected =
                after == index.entries.begin() ? index.entries.front().position : std::prev(after)->position;
            EXPECT_EQ(CKvxIndexScanner::FindKeyFrame(path, t), expected) << path << " " << t - index.startTimeMs;
        }
    }
    EXPECT_FALSE(CKvxIndexScanner::FindKeyFrame(m_folder.File("missing.kvx"), 0));
}
