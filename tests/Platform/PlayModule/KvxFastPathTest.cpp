#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/PlayModule/Format/ByteOrder.h"
#include "Platform/PlayModule/Format/Crc32.h"
#include "Platform/PlayModule/Format/KvxFileReader.h"
#include "Platform/PlayModule/Format/KvxIndexFooter.h"
#include "Platform/PlayModule/Source/KeyFrameLookup.h"
#include "Platform/PlayModule/Source/KvxIndexScanner.h"
#include "Platform/PlayModule/Source/KvxMediaSource.h"
#include "Platform/PlayModule/Support/FooterEdits.h"
#include "Platform/PlayModule/Support/KvxReferenceWalk.h"
#include "Platform/PlayModule/Support/PlannedRecording.h"
#include "Platform/PlayModule/Support/SampleFolder.h"

using namespace PLAY_MODULE;
using namespace PLAY_MODULE_TEST;

namespace {

constexpr std::int64_t kStart = kPlanStartMs;

std::uint64_t RecordsEnd(const std::string& path)
{
    CKvxFileReader reader;
    return reader.Open(path) ? reader.RecordsEnd() : 0;
}

// Cuts the footer off, then makes the file size bytes long with zeros
// (sparse: nothing is written).
void ZerosAfterRecords(const std::string& path, std::uint64_t size)
{
    std::filesystem::resize_file(path, RecordsEnd(path));
    std::filesystem::resize_file(path, size);
}

// Cuts the file in the middle of its record at about fraction of its records.
void CutInsideRecord(const std::string& path, double fraction)
{
    const auto records = ReadAllRecords(path);
    const auto& record = records[std::size_t(double(records.size()) * fraction)];
    std::filesystem::resize_file(path, record.offset + record.TotalSize() / 2);
}

// A record whose length field reaches two bytes into the next record's
// header (its checksum mended): the next record cut it off.
void LengthIntoNextHeader(const std::string& path, double fraction)
{
    const auto records = ReadAllRecords(path);
    const std::size_t at = std::size_t(double(records.size()) * fraction);
    auto bytes = ReadFileBytes(path);
    std::uint8_t* header = &bytes[records[at].offset];
    StoreU32(header + 8, std::uint32_t(records[at].payload.size() + 2));
    StoreU32(header + 44, Crc32(header, 44));
    ASSERT_TRUE(WriteFileBytes(path, bytes));
}

void Append(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::app).write(reinterpret_cast<const char*>(bytes.data()),
                                                               std::streamsize(bytes.size()));
}

// Appends the footer that names every record of the file, also those the
// reader does not reach (after apart, where a second recording begins).
void AppendFooterNamingEveryRecord(const std::string& path, std::uint64_t apart)
{
    CKvxIndexFooter footer;
    for (const auto& record : ReadAllRecords(path))
        if (record.offset < apart) footer.Note(record.header, record.offset);
    const auto bytes = ReadFileBytes(path);
    for (std::uint64_t at = apart; at < bytes.size();) {
        KvxRecordHeader header;
        ASSERT_TRUE(header.Decode(&bytes[at]));
        footer.NoteApart(header, at);
        at += kvx::kHeaderSize + header.payloadSize;
    }
    const auto encoded = footer.Encode(bytes.size());
    ASSERT_FALSE(encoded.empty());
    Append(path, encoded);
}

// Ends the file with a footer naming the key frames the reference walk
// reads (all, or the first alone): where its records end, or after all its bytes.
void EndWithWalkedFooter(const std::string& path, bool firstAlone, bool atRecordsEnd)
{
    std::vector<std::pair<KvxRecordHeader, std::uint64_t>> records;
    for (const auto& record : ReferenceWalk(path)) records.emplace_back(record.header, record.position);
    ASSERT_FALSE(records.empty());
    const auto& [header, position] = records.back();
    if (atRecordsEnd) std::filesystem::resize_file(path, position + kvx::kHeaderSize + header.payloadSize);
    Append(path, FooterAt(records, std::filesystem::file_size(path), firstAlone));
}

std::int64_t OpenedLengthMs(const std::string& path)
{
    CKvxMediaSource source(nullptr);
    return source.Open(path) ? source.DurationMs() : -1;
}

std::uint64_t ProcessReadBytes()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value)
        if (key == "rchar:") return value;
    return 0;
}

class KvxFastPaths : public ::testing::Test {
protected:
    CSampleFolder m_folder;
};

}  // namespace

// Pictures of hundreds of kilobytes, then megabytes without any (zeros
// after a crash): the length still runs to the last picture, though a
// probe of the search may lie inside one picture.
TEST_F(KvxFastPaths, LargePicturesBeforeMegabytesOfZerosKeepTheirLength)
{
    for (const std::size_t pictureBytes : {387000u, 575000u}) {
        SCOPED_TRACE(pictureBytes);
        const std::string path = m_folder.File("large.kvx");
        Plan plan{pictureBytes, 60, 10, 10};
        ASSERT_TRUE(WriteRecording(path, plan));
        ZerosAfterRecords(path, RecordsEnd(path) + (8u << 20));
        CKvxMediaSource source(nullptr);
        ASSERT_TRUE(source.Open(path));
        EXPECT_EQ(6000, source.DurationMs());
        EXPECT_EQ("", FastPathDisagreement(path));
    }
}

// A recording cut inside a record, then a second one written on into the
// same file: the index names the second one's first key frame, which the
// reader plays, and a seek there shows it.
TEST_F(KvxFastPaths, RecordingResumedAfterACutRecordKeepsItsFirstKeyFrame)
{
    const std::string path = m_folder.File("resumed.kvx");
    const std::string second = m_folder.File("second.kvx");
    ASSERT_TRUE(WriteRecording(path, {100000, 96, 10, 40}));
    const auto first = ReadAllRecords(path);
    const auto cut = std::find_if(first.begin(), first.end(), [](const KvxRecord& record) {
        return record.header.timeMs == kStart + 9500;
    });
    ASSERT_NE(cut, first.end());
    std::filesystem::resize_file(path, cut->offset + cut->TotalSize() / 2);
    ASSERT_TRUE(WriteRecording(second, {100000, 20, 10, 10, false, kStart + 12000}));
    Append(path, ReadFileBytes(second));

    CKeyFrameIndex index;
    ASSERT_TRUE(CKvxIndexScanner::Index(path, index));
    std::vector<std::int64_t> keyTimes;
    for (const auto& entry : index.entries) keyTimes.push_back(entry.timeMs - kStart);
    EXPECT_EQ((std::vector<std::int64_t>{0, 4000, 8000, 12000, 13000}), keyTimes);

    auto shared = std::make_shared<CSharedKeyFrameIndex>();
    shared->Set(std::make_shared<const CKeyFrameIndex>(index));
    CKvxMediaSource source(shared);
    ASSERT_TRUE(source.Open(path));
    for (const std::int64_t seek : {12000, 12500}) {
        ASSERT_TRUE(source.SeekKeyFrame(seek));
        MediaPacket packet;
        ASSERT_EQ(1, source.ReadPacket(packet));
        EXPECT_EQ(12000, packet.timeMs);
    }
    EXPECT_EQ("", FastPathDisagreement(path));
}

// A minute followed by gigabytes of zeros: the index and the reader pass
// the zeros within a bounded read and end at the minute's last record (the
// open reads on as far as the reader passes where its pictures seem to stop).
TEST_F(KvxFastPaths, MinuteFollowedByGigabytesOfZerosIsIndexedAndReadFromABoundedRead)
{
    const std::string path = m_folder.File("minute.kvx");
    const Plan plan{10000, 300, 5, 10, true};
    ASSERT_TRUE(WriteRecording(path, plan));
    const std::uint64_t records = RecordsEnd(path);
    ZerosAfterRecords(path, std::uint64_t(4) << 30);
    const std::uint64_t bound = records + 2 * kvx::kMaxGapBytes + (4u << 20);

    std::uint64_t before = ProcessReadBytes();
    CKeyFrameIndex index;
    ASSERT_TRUE(CKvxIndexScanner::Index(path, index));
    EXPECT_LT(ProcessReadBytes() - before, bound);
    EXPECT_EQ(FrameTime(plan, plan.frames - 1), index.endTimeMs);
    EXPECT_EQ(std::size_t(plan.frames / plan.gop), index.entries.size());

    before = ProcessReadBytes();
    CKvxMediaSource source(nullptr);
    ASSERT_TRUE(source.Open(path));
    MediaPacket packet;
    int video = 0;
    while (source.ReadPacket(packet) == 1) video += packet.kind == PacketKind::Video;
    EXPECT_EQ(plan.frames, video);
    EXPECT_LT(ProcessReadBytes() - before, bound + kvx::kMaxGapBytes + records);
}

// Every fast path against the reference walk, over recordings cut, resumed,
// joined, followed by zeros or junk, of pictures from 10 kB to 2 MB; and
// each ended with a footer naming every key frame the walk reads, or the
// first alone, so that the index comes by the footer's road where it holds.
TEST_F(KvxFastPaths, ZooOfRecordingsAgreesWithAFullWalk)
{
    const auto withFooters = [](const std::string& path, bool atRecordsEnd) {
        const std::uint64_t size = std::filesystem::file_size(path);
        for (const bool firstAlone : {false, true}) {
            SCOPED_TRACE(firstAlone ? "a footer naming the first key frame alone" : "a footer naming every key frame");
            std::filesystem::resize_file(path, size);
            EndWithWalkedFooter(path, firstAlone, atRecordsEnd);
            EXPECT_EQ("", FastPathDisagreement(path));
        }
    };
    const std::string path = m_folder.File("zoo.kvx");
    const std::string other = m_folder.File("other.kvx");
    const std::vector<Plan> plans{{10000, 150, 25, 25, true}, {575000, 12, 5, 4, true}, {2000000, 6, 2, 2}};
    const std::uint64_t zeros[] = {2u << 20, 20u << 20, 8u << 20};
    std::mt19937 random(7);
    for (std::size_t p = 0; p < plans.size(); ++p) {
        const Plan& plan = plans[p];
        Plan later = plan;
        later.frames = std::max(plan.frames / 3, plan.gop + 1);
        later.startMs = FrameTime(plan, plan.frames) + 2000;
        ASSERT_TRUE(WriteRecording(other, later));
        const auto laterBytes = ReadFileBytes(other);
        ASSERT_TRUE(WriteRecording(path, plan));
        const auto bytes = ReadFileBytes(path);
        const std::vector<std::pair<const char*, std::function<void()>>> damages{
            {"clean", [] {}},
            {"cut inside a record", [&] { CutInsideRecord(path, 0.7); }},
            {"cut off at its last bytes", [&] { LengthIntoNextHeader(path, 0.4); }},
            {"resumed after a cut",
             [&] {
                 CutInsideRecord(path, 0.5);
                 Append(path, laterBytes);
             }},
            {"zeros after the records", [&] { ZerosAfterRecords(path, RecordsEnd(path) + zeros[p]); }},
            {"junk after the records",
             [&] {
                 std::filesystem::resize_file(path, RecordsEnd(path));
                 std::vector<std::uint8_t> junk(2u << 20);
                 for (auto& byte : junk) byte = std::uint8_t(random());
                 Append(path, junk);
             }},
            {"two recordings joined", [&] { Append(path, laterBytes); }},
            {"zeros between two recordings",
             [&] {
                 ZerosAfterRecords(path, RecordsEnd(path) + zeros[p]);
                 Append(path, laterBytes);
             }},
        };
        for (const auto& [name, damage] : damages) {
            SCOPED_TRACE(std::to_string(plan.pictureBytes) + " " + name);
            ASSERT_TRUE(WriteFileBytes(path, bytes));
            damage();
            EXPECT_EQ("", FastPathDisagreement(path));
            withFooters(path, true);
        }
    }
    // A key frame's stamp that its pictures do not bear out is damage: every
    // road names the key frame by the time of the picture before (after, for
    // the first).
    for (const int damaged : {0, 50, 125}) {
        SCOPED_TRACE("key frame " + std::to_string(damaged) + " stamped a day late");
        ASSERT_TRUE(WriteRecording(path, plans[0], [=](int frame) { return frame == damaged ? 86'400'000 : 0; }));
        EXPECT_EQ("", FastPathDisagreement(path));
        withFooters(path, true);
    }
    SCOPED_TRACE("past 1 GiB");
    ASSERT_TRUE(WriteRecording(path, plans[0]));
    ZerosAfterRecords(path, (std::uint64_t(1) << 30) + 4097);
    EXPECT_EQ("", FastPathDisagreement(path));
    withFooters(path, false);
}

// A recording, zeros, then a second one: with zeros just below the bound
// the file plays on into the second; just above it, the open, the index
// (also from a footer that names the second one's key frames), the key
// frames found without an index and an export's cut all end with the first.
TEST_F(KvxFastPaths, ZerosBetweenTwoRecordingsEndTheFirstOnEveryRoadFromTheBoundOn)
{
    const std::string path = m_folder.File("gap.kvx");
    const std::string second = m_folder.File("second.kvx");
    const Plan first{10000, 150, 25, 25, true};
    ASSERT_TRUE(WriteRecording(second, {10000, 100, 25, 25, true, kStart + 12000}));
    std::filesystem::resize_file(second, RecordsEnd(second));
    for (const bool footer : {false, true}) {
        for (const std::int64_t beside : {-4096, 0, 4096}) {
            SCOPED_TRACE(std::to_string(beside) + (footer ? " with a footer" : ""));
            ASSERT_TRUE(WriteRecording(path, first));
            const std::uint64_t gapFrom = RecordsEnd(path);
            const std::uint64_t apart = gapFrom + kvx::kMaxGapBytes + std::uint64_t(beside);
            ZerosAfterRecords(path, apart);
            Append(path, ReadFileBytes(second));
            if (footer) AppendFooterNamingEveryRecord(path, apart);
            EXPECT_EQ(beside < 0 ? 16000 : 6000, OpenedLengthMs(path));
            const std::uint64_t size = std::filesystem::file_size(path);
            EXPECT_EQ(beside < 0 ? size : gapFrom, CKvxIndexScanner::CutEnd(path, 0, size));
            EXPECT_EQ("", FastPathDisagreement(path));
        }
    }
}

// A record cut off by a crash, then a new recording written on, where the
// cut record's claimed length ends just where a record of the new one
// begins: the new recording's first picture is read with its own time.
TEST_F(KvxFastPaths, CutRecordWhoseLengthEndsAtARecordOfTheResumedRecordingGivesWayToIt)
{
    const std::string path = m_folder.File("resumed.kvx");
    const std::string second = m_folder.File("second.kvx");
    ASSERT_TRUE(WriteRecording(path, {100000, 60, 10, 20}));
    ASSERT_TRUE(WriteRecording(second, {10000, 30, 10, 10, false, kStart + 12000}));
    const auto later = ReadAllRecords(second);
    const auto records = ReadAllRecords(path);
    const auto cut = std::find_if(records.begin(), records.end(), [](const KvxRecord& record) {
        return record.header.timeMs == kStart + 3500;
    });
    ASSERT_NE(cut, records.end());
    const std::uint64_t landing = later[3].offset;  // the claimed end lands on this record
    ASSERT_LT(landing + kvx::kHeaderSize, cut->TotalSize());
    std::filesystem::resize_file(path, cut->offset + cut->TotalSize() - landing);
    Append(path, ReadFileBytes(second));

    CKvxMediaSource source(nullptr);
    ASSERT_TRUE(source.Open(path));
    std::vector<std::int64_t> times;
    for (MediaPacket packet; source.ReadPacket(packet) == 1;)
        if (packet.kind == PacketKind::Video && packet.timeMs > 3000) times.push_back(packet.timeMs);
    ASSERT_GE(times.size(), 3u);
    EXPECT_EQ((std::vector<std::int64_t>{3100, 3200, 3300, 3400, 12000, 12100}),
              std::vector<std::int64_t>(times.begin(), times.begin() + 6));
    EXPECT_EQ("", FastPathDisagreement(path));
}

// The format allows pictures of 16 MiB: a recording whose first picture is
// that large opens, also after 20 MiB of damage the reader passes.
TEST_F(KvxFastPaths, FirstPictureOfMoreThanEightMebibytesOpens)
{
    const std::string path = m_folder.File("large.kvx");
    const std::string recording = m_folder.File("recording.kvx");
    for (const std::size_t pictureBytes : {9u << 20, (16u << 20) - 64}) {
        for (const std::uint64_t damage : {0u, 20u << 20}) {
            SCOPED_TRACE(std::to_string(pictureBytes) + " after " + std::to_string(damage));
            ASSERT_TRUE(WriteRecording(recording, {pictureBytes, 3, 1, 3}));
            std::ofstream(path, std::ios::trunc).close();
            std::filesystem::resize_file(path, damage);
            Append(path, ReadFileBytes(recording));
            EXPECT_EQ(3000, OpenedLengthMs(path));
        }
    }
}

// Gaps of zeros between two recordings just below and above every bound of
// the fast paths (tails the open reads, index slices, strides of the search
// for where the records end, the reader's gap), and first pictures over
// 8 MiB: every fast path agrees with the full walk.
TEST_F(KvxFastPaths, ZooOfGapsAroundEveryBoundAgreesWithAFullWalk)
{
    const std::string path = m_folder.File("zoo.kvx");
    const std::string other = m_folder.File("other.kvx");
    const std::string large = m_folder.File("large.kvx");
    ASSERT_TRUE(WriteRecording(other, {10000, 60, 25, 25, true, kStart + 60000}));
    std::filesystem::resize_file(other, RecordsEnd(other));
    const auto laterBytes = ReadFileBytes(other);
    for (const std::uint64_t bound : {192u << 10, 4u << 20, 8u << 20, 16u << 20, 24u << 20}) {
        for (const std::int64_t beside : {-4096, 4096}) {
            SCOPED_TRACE(std::to_string(bound) + " " + std::to_string(beside));
            ASSERT_TRUE(WriteRecording(path, {10000, 150, 25, 25, true}));
            ZerosAfterRecords(path, RecordsEnd(path) + bound + std::uint64_t(beside));
            Append(path, laterBytes);
            EXPECT_EQ("", FastPathDisagreement(path));
        }
    }
    SCOPED_TRACE("first picture over 8 MiB");
    ASSERT_TRUE(WriteRecording(large, {9u << 20, 4, 1, 2}));
    EXPECT_EQ("", FastPathDisagreement(large));
    ZerosAfterRecords(large, RecordsEnd(large) + (1u << 20));
    Append(large, laterBytes);
    EXPECT_EQ("", FastPathDisagreement(large));
}

// A key-frame header planted in the first key frame's picture, with a time
// before the target: the key frame found without an index is the first one.
TEST_F(KvxFastPaths, KeyFrameFoundWithoutAnIndexIsNeverOnePlantedInAPicture)
{
    const std::string path = m_folder.File("planted.kvx");
    ASSERT_TRUE(WriteRecording(path, {10000, 50, 25, 25}));
    std::filesystem::resize_file(path, RecordsEnd(path));
    auto bytes = ReadFileBytes(path);
    KvxRecordHeader planted;
    planted.flags = kvx::kFlagKeyFrame;
    planted.sequence = 7;
    planted.timeMs = kStart + 100;
    planted.Encode(&bytes[kvx::kHeaderSize + 1000]);
    ASSERT_TRUE(WriteFileBytes(path, bytes));
    EXPECT_EQ(std::optional<std::uint64_t>(0), CKvxIndexScanner::FindKeyFrame(path, kStart + 500));
    EXPECT_EQ("", FastPathDisagreement(path));
}

// Without an index, a seek in a file without a footer finds the key frame
// the reference walk of every record names, wherever the clock put the
// groups: the times of every key frame out of its place and of key frames
// spread over files of 2 MB (2000 pictures, a key frame every 5).
TEST_F(KvxFastPaths, KeyFrameFoundWithoutAnIndexIsTheWalkedOneInAnyOrder)
{
    constexpr int kGop = 5;
    constexpr std::int64_t kGroupMs = 200;
    const auto back = [](int fromGroup, int toGroup, std::int64_t ms) {
        return [=](int frame) { return frame / kGop >= fromGroup && frame / kGop < toGroup ? -ms : 0; };
    };
    const std::vector<std::pair<const char*, std::function<std::int64_t(int)>>> cases{
        {"time-ordered", nullptr},
        {"one group set back 1 h", back(237, 238, 3'600'000)},
        {"groups swapped",
         [](int frame) { return frame / kGop == 151 ? kGroupMs : frame / kGop == 152 ? -kGroupMs : 0; }},
        {"clock set back 2.5 s at half", back(200, 400, 2500)},
        {"clock set back 1 h at half", back(200, 400, 3'600'000)},
    };
    const std::string path = m_folder.File("any order.kvx");
    for (const auto& [name, shift] : cases) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(WriteRecording(path, {1000, 400 * kGop, 25, kGop}, shift));
        std::filesystem::resize_file(path, RecordsEnd(path));
        std::vector<CKeyFrameIndex::Entry> keys;
        for (const ReferenceRecord& record : ReferenceWalk(path))
            if (record.header.IsKeyFrame()) keys.push_back({record.header.timeMs, record.position});
        ASSERT_EQ(400u, keys.size());
        ASSERT_GT(std::filesystem::file_size(path), 2u << 20);
        std::vector<std::int64_t> times{keys.front().timeMs - 3'700'000, keys.back().timeMs + 1000};
        for (std::size_t i = 0; i < keys.size(); ++i) {
            const bool inPlace = i == 0 || keys[i].timeMs - keys[i - 1].timeMs == kGroupMs;
            if (!inPlace || i % 40 == 0) times.insert(times.end(), {keys[i].timeMs - 1, keys[i].timeMs + 1});
        }
        for (const std::int64_t t : times)
            EXPECT_EQ(CKvxIndexScanner::FindKeyFrame(path, t), KeyFrameAt(keys, t, false)->position) << t - kStart;
    }
}
