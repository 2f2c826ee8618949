/*
 * Checks the key-frame index from end to end. It covers the byte form of the index, which must
 * round-trip and be refused when damaged, truncated, inconsistent or made for a file of another
 * size. It covers KeyFrameAt lookup over entries that are not in time order. It covers
 * ScanRecordingIndex over kvx recordings and over avi, mp4, ps and ts files, compared against full
 * decodes or plain libavformat demuxes. Each test writes its files into a CSampleFolder, and the
 * helpers build a valid index, map byte positions to packet numbers, patch mp4 sample sizes and
 * compare a scanned index with the reference key frames.
 */
#include <algorithm>
#include <random>

#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include <filesystem>

extern "C" {
#include <libavformat/avformat.h>
}

#include "Platform/PlayModule/Source/KeyFrameLookup.h"
#include "Platform/PlayModule/Source/KvxIndexScanner.h"
#include "Platform/PlayModule/Source/RecordingIndexScanner.h"
#include "Platform/PlayModule/Support/ContainerSample.h"
#include "Platform/PlayModule/Support/FullDecode.h"
#include "Platform/PlayModule/Support/PlainDemux.h"
#include "Platform/PlayModule/Support/SampleFolder.h"
#include "Platform/PlayModule/Support/ThreadIo.h"

using namespace PLAY_MODULE;
using namespace PLAY_MODULE_TEST;

namespace {

// Builds an index that passes the consistency checks below. It has 30 entries 2000 ms apart, from
// startTimeMs to +58000, which is inside endTimeMs. The positions run 7, 30007, up to 870007, all
// below the file size of 1,000,000.
CKeyFrameIndex SampleIndex()
{
    CKeyFrameIndex index;
    index.container = CKeyFrameIndex::Container::Kvx;
    index.absoluteTimes = true;
    index.fileSize = 1000000;
    index.startTimeMs = 1700000000000;
    index.endTimeMs = 1700000060000;
    for (int i = 0; i < 30; ++i) index.entries.push_back({1700000000000 + i * 2000, std::uint64_t(i) * 30000 + 7});
    return index;
}

// The number of the video sample at a position, counted as demuxed.
int SampleNumberAt(const std::string& path, std::int64_t position)
{
    // Counts every packet av_read_frame returns, in demux order. The function returns -1 when the
    // file cannot be opened or no packet starts at the position.
    AVFormatContext* in = nullptr;
    if (avformat_open_input(&in, path.c_str(), nullptr, nullptr) < 0) return -1;
    AVPacket* packet = av_packet_alloc();
    int number = 0;
    int found = -1;
    while (found < 0 && av_read_frame(in, packet) >= 0) {
        if (packet->pos == position) found = number;
        ++number;
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&in);
    return found;
}

// Writes one sample's size into an ".mp4"'s table of sample sizes.
bool SetSampleSize(std::vector<std::uint8_t>& bytes, int sample, std::uint32_t size)
{
    // In an stsz box, the four bytes of the type are followed by version and flags, one default
    // sample size and the sample count. Entry i therefore starts 16 + 4i bytes after the tag.
    const std::string tag = "stsz";
    const auto at = std::search(bytes.begin(), bytes.end(), tag.begin(), tag.end());
    const std::size_t entry = std::size_t(at - bytes.begin()) + 16 + 4 * std::size_t(sample);
    // Fails when no tag is found or the entry would run past the buffer.
    if (at == bytes.end() || entry + 4 > bytes.size()) return false;
    // Writes the size big-endian, most significant byte first.
    for (int i = 0; i < 4; ++i) bytes[entry + i] = std::uint8_t(size >> (24 - 8 * i));
    return true;
}

// Two seconds of B-frame groups, closed or open in each joined part.
ContainerSampleOptions BFrameMp4Options(kvx::VideoCodec codec, const std::vector<bool>& partsOpen)
{
    // Two seconds at 96x64, with a key frame every 0.5 s and 2 B-frames; partsOpen holds one flag
    // per joined part.
    ContainerSampleOptions options;
    options.seconds = 2;
    options.width = 96;
    options.height = 64;
    options.gopSeconds = 0.5;
    options.bFrames = 2;
    options.codec = codec;
    options.joinedPartsOpen = partsOpen;
    return options;
}

// An ".avi" has no shown times to demux: a full decode times its key frames,
// from its first picture on.
void ExpectIndexMatchesAFullDecode(const std::string& path)
{
    // Decoded times are taken relative to the first decoded key frame, because the index starts at
    // 0 at the first picture. Positions must match exactly.
    const auto decoded = DecodeContainerKeyFrames(path);
    CKeyFrameIndex index;
    ASSERT_TRUE(ScanRecordingIndex(path, index));
    ASSERT_EQ(index.entries.size(), decoded.size());
    for (std::size_t i = 0; i < decoded.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "key frame " << i);
        EXPECT_EQ(index.entries[i].timeMs, decoded[i].timeMs - decoded.front().timeMs);
        EXPECT_EQ(std::int64_t(index.entries[i].position), decoded[i].position);
    }
}

void ExpectIndexMatchesAPlainDemux(const std::string& path)
{
    // Times and positions from the demux are compared exactly as they are, with no offset.
    const auto demuxed = DemuxContainerKeyFrames(path);
    CKeyFrameIndex index;
    ASSERT_TRUE(ScanRecordingIndex(path, index));
    ASSERT_EQ(index.entries.size(), demuxed.size());
    for (std::size_t i = 0; i < demuxed.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "key frame " << i);
        EXPECT_EQ(index.entries[i].timeMs, demuxed[i].timeMs);
        EXPECT_EQ(std::int64_t(index.entries[i].position), demuxed[i].position);
    }
}

}  // namespace

// An index with no entries and only a file size must also come back whole.
TEST(KeyFrameIndexBytes, RoundTrip)
{
    const auto index = SampleIndex();
    const auto back = CKeyFrameIndex::FromBytes(index.ToBytes());
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, index);
    CKeyFrameIndex empty;
    empty.fileSize = 10;
    EXPECT_EQ(CKeyFrameIndex::FromBytes(empty.ToBytes()), empty);
}

// A kept index serves only the file of its size, and only with a key frame.
TEST(KeyFrameIndexBytes, AKeptIndexServesTheFileOfItsSizeAlone)
{
    CSampleFolder folder;
    const std::string path = folder.File("rec.ts");
    // A file of 1,000,000 zero bytes matches SampleIndex's size. ForFile checks the size and not
    // the contents.
    ASSERT_TRUE(WriteFileBytes(path, std::vector<std::uint8_t>(1000000)));
    CKeyFrameIndex noKeys = SampleIndex();
    noKeys.entries.clear();
    CKeyFrameIndex otherSize = SampleIndex();
    otherSize.fileSize = 999999;
    EXPECT_EQ(CKeyFrameIndex::ForFile(SampleIndex().ToBytes(), path), SampleIndex());
    EXPECT_FALSE(CKeyFrameIndex::ForFile(otherSize.ToBytes(), path)) << "another file's size";
    EXPECT_FALSE(CKeyFrameIndex::ForFile(noKeys.ToBytes(), path)) << "no key frame";
    EXPECT_FALSE(CKeyFrameIndex::ForFile(SampleIndex().ToBytes(), folder.File("gone.ts"))) << "no file";
}

TEST(KeyFrameIndexBytes, DamagedTruncatedOrForeignBytesAreRefused)
{
    const auto bytes = SampleIndex().ToBytes();
    // Flipping one bit of any single byte must be refused, so every byte is covered by some check.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        auto damaged = bytes;
        damaged[i] ^= 0x10;
        EXPECT_FALSE(CKeyFrameIndex::FromBytes(damaged).has_value()) << i;
    }
    // Cuts to 0, 3, 43 and one short of the full length, then one extra byte, then seeded noise of
    // the same length.
    for (std::size_t keep : {std::size_t(0), std::size_t(3), std::size_t(43), bytes.size() - 1})
        EXPECT_FALSE(CKeyFrameIndex::FromBytes({bytes.data(), keep}).has_value()) << keep;
    auto longer = bytes;
    longer.push_back(0);
    EXPECT_FALSE(CKeyFrameIndex::FromBytes(longer).has_value());
    std::mt19937 random(3);
    std::vector<std::uint8_t> noise(bytes.size());
    for (auto& b : noise) b = static_cast<std::uint8_t>(random());
    EXPECT_FALSE(CKeyFrameIndex::FromBytes(noise).has_value());
}

// ToBytes writes these entries with a valid checksum, so FromBytes must check the content itself.
TEST(KeyFrameIndexBytes, InconsistentEntriesAreRefusedEvenWithAGoodChecksum)
{
    auto beyondFile = SampleIndex();
    // A position equal to the file size counts as outside the file.
    beyondFile.entries.back().position = beyondFile.fileSize;
    EXPECT_FALSE(CKeyFrameIndex::FromBytes(beyondFile.ToBytes()).has_value());
    auto unordered = SampleIndex();
    std::swap(unordered.entries[3], unordered.entries[4]);
    EXPECT_FALSE(CKeyFrameIndex::FromBytes(unordered.ToBytes()).has_value());
    for (std::int64_t timeMs : {INT64_MAX, INT64_MIN}) {
        auto farEntry = SampleIndex();
        farEntry.entries[2].timeMs = timeMs;
        EXPECT_FALSE(CKeyFrameIndex::FromBytes(farEntry.ToBytes()).has_value()) << timeMs;
        auto farEnd = SampleIndex();
        farEnd.endTimeMs = timeMs;
        EXPECT_FALSE(CKeyFrameIndex::FromBytes(farEnd.ToBytes()).has_value()) << timeMs;
    }
}

// Groups not in time order (10-12 s written after 12-14 s), then the clock
// set back: each time finds its own group, and the span to the next key
// frame in the file holds it and no other; a time before every key frame
// finds the earliest, with an empty span.
TEST(KeyFrameLookup, FindsTheKeyFrameOfATimeWhateverTheOrderOfTheEntries)
{
    // Listed in file order. KeyFrameAt picks the entry with the greatest time not after ms, and
    // with next set, the entry that follows it in this list. At 11000 it picks 10000 (position
    // 300), whose follower is position 400.
    const std::vector<CKeyFrameIndex::Entry> entries = {
        {8000, 100}, {12'000, 200}, {10'000, 300}, {14'000, 400}, {5000, 500}, {7000, 600}};
    const auto at = [&](std::int64_t ms, bool next) {
        const CKeyFrameIndex::Entry* entry = KeyFrameAt(entries, ms, next);
        return entry ? std::int64_t(entry->position) : -1;
    };
    EXPECT_EQ(300, at(10'000, false));
    EXPECT_EQ(300, at(11'000, false));
    EXPECT_EQ(400, at(11'000, true));
    EXPECT_EQ(200, at(13'000, false));
    EXPECT_EQ(300, at(13'000, true));
    EXPECT_EQ(100, at(9000, false));
    EXPECT_EQ(200, at(9000, true));
    EXPECT_EQ(500, at(6000, false));
    EXPECT_EQ(600, at(6000, true));
    // 1000 is before every key frame, so it gets the earliest (5000 at 500) for both flags.
    EXPECT_EQ(500, at(1000, false));
    EXPECT_EQ(500, at(1000, true));
    // 14000 is found at position 400, and the entry after it in the list is at 500.
    EXPECT_EQ(500, at(15'000, true));
    // 7500 finds 7000 at position 600, the last in the list, so there is nothing after it.
    EXPECT_EQ(-1, at(7500, true));
}

TEST(KvxIndexScan, ListsEveryKeyFrameRecordWithItsTimeAndPosition)
{
    CSampleFolder folder;
    KVX_WRITER::SyntheticOptions options;
    options.seconds = 4;
    options.width = 160;
    options.height = 120;
    options.gopSeconds = 1;
    const auto path = folder.MakeKvx(options);
    CKeyFrameIndex index;
    ASSERT_TRUE(ScanRecordingIndex(path, index));
    EXPECT_EQ(index.container, CKeyFrameIndex::Container::Kvx);
    EXPECT_TRUE(index.absoluteTimes);
    EXPECT_EQ(index.fileSize, ReadFileBytes(path).size());
    EXPECT_EQ(index.startTimeMs, options.startUtcMs);
    // 3960 ms is one 40 ms frame short of the four seconds.
    EXPECT_GE(index.endTimeMs, options.startUtcMs + 3960);

    std::vector<CKeyFrameIndex::Entry> expected;
    for (const auto& r : ReadAllRecords(path))
        if (r.header.IsKeyFrame()) expected.push_back({r.header.timeMs, r.offset});
    EXPECT_EQ(index.entries, expected);
    ASSERT_EQ(index.entries.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(index.entries[i].timeMs, options.startUtcMs + std::int64_t(i) * 1000);

    // Each listed position starts a range that decodes from its first frame.
    const auto bytes = ReadFileBytes(path);
    // Decoding from key frame 2 to the end covers the last two seconds, 50 frames.
    EXPECT_EQ(DecodeKvxVideo({bytes.data() + index.entries[2].position, bytes.size() - index.entries[2].position}), 50);
    EXPECT_EQ(CKeyFrameIndex::FromBytes(index.ToBytes()), index);
}

TEST(KvxIndexScan, H265RecordingIsIndexedAndDecodes)
{
    CSampleFolder folder;
    KVX_WRITER::SyntheticOptions options;
    options.seconds = 2;
    options.width = 160;
    options.height = 128;
    options.gopSeconds = 1;
    options.codec = kvx::VideoCodec::H265;
    // AAC audio is added alongside the H.265 video; two seconds in one-second groups gives two key
    // frames.
    options.audio = kvx::AudioCodec::AacAdts;
    const auto path = folder.MakeKvx(options);
    CKeyFrameIndex index;
    ASSERT_TRUE(ScanRecordingIndex(path, index));
    EXPECT_EQ(index.entries.size(), 2u);
    EXPECT_EQ(DecodeKvxVideo(ReadFileBytes(path)), 50);
}

TEST(KvxIndexScan, CancelStopsTheScan)
{
    CSampleFolder folder;
    KVX_WRITER::SyntheticOptions options;
    options.seconds = 1;
    options.width = 160;
    options.height = 120;
    const auto path = folder.MakeKvx(options);
    // The flag is set before the call, so the scan must give up and report failure.
    std::atomic<bool> cancel{true};
    CKeyFrameIndex index;
    EXPECT_FALSE(ScanRecordingIndex(path, index, &cancel));
}

class ContainerIndexScan : public ::testing::TestWithParam<ContainerKind> {};

// Four seconds in one-second groups gives 100 frames and 4 key frames at 0, 1000, 2000 and 3000.
// The times are relative to the file, not absolute.
TEST_P(ContainerIndexScan, KeyFramesMatchAFullDecode)
{
    CSampleFolder folder;
    const auto path = folder.File(std::string("sample") + ContainerExtension(GetParam()));
    ContainerSampleOptions options;
    options.seconds = 4;
    options.gopSeconds = 1;
    ASSERT_TRUE(MakeContainerSample(path, GetParam(), options));

    int frames = 0;
    const auto decoded = DecodeContainerKeyFrames(path, &frames);
    EXPECT_EQ(frames, 100);
    ASSERT_EQ(decoded.size(), 4u);

    CKeyFrameIndex index;
    ASSERT_TRUE(ScanRecordingIndex(path, index));
    EXPECT_NE(index.container, CKeyFrameIndex::Container::Kvx);
    EXPECT_FALSE(index.absoluteTimes);
    EXPECT_EQ(index.fileSize, ReadFileBytes(path).size());
    ASSERT_EQ(index.entries.size(), decoded.size());
    for (std::size_t i = 0; i < decoded.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(index.entries[i].timeMs, decoded[i].timeMs);
        EXPECT_EQ(static_cast<std::int64_t>(index.entries[i].position), decoded[i].position);
        EXPECT_EQ(index.entries[i].timeMs, std::int64_t(i) * 1000);
    }
    EXPECT_EQ(index.endTimeMs, 4000);
    EXPECT_EQ(CKeyFrameIndex::FromBytes(index.ToBytes()), index);
}

// An ".mp4" lists its samples in the header: the scan takes the key frames
// from there rather than reading the file through.
TEST(Mp4IndexScan, ReadsTheHeaderNotThePackets)
{
    CSampleFolder folder;
    const auto path = folder.File("long.mp4");
    ContainerSampleOptions options;
    options.seconds = 30;
    options.gopSeconds = 2;
    ASSERT_TRUE(MakeContainerSample(path, ContainerKind::Mp4, options));
    const std::uint64_t size = ReadFileBytes(path).size();

    // ThreadReadBytes counts this thread's reads. Reading less than half the file shows that the
    // packets were not read through.
    const std::uint64_t before = ThreadReadBytes();
    CKeyFrameIndex index;
    ASSERT_TRUE(ScanRecordingIndex(path, index));
    EXPECT_LT(ThreadReadBytes() - before, size / 2);
    // 30 s in 2 s groups gives 15 key frames.
    ASSERT_EQ(index.entries.size(), 15u);
    for (std::size_t i = 0; i < index.entries.size(); ++i)
        EXPECT_EQ(index.entries[i].timeMs, std::int64_t(i) * 2000);
    EXPECT_EQ(index.endTimeMs, 30000);
}

// Groups with B-frames: the key frames' shown times equal what a full decode
// shows, open groups (frames after a key frame shown before it) too. They
// are taken from the header and the key-frame packets without reading the
// file through.
TEST(Mp4IndexScan, BFrameGroupsMatchAFullDecode)
{
    struct Case {
        kvx::VideoCodec codec;
        bool openGroups;
    };
    CSampleFolder folder;
    // H.264 and H.265 with closed groups, then H.265 with open groups; each case writes
    // bframes.mp4 again.
    for (const Case c : {Case{kvx::VideoCodec::H264, false}, Case{kvx::VideoCodec::H265, false},
                         Case{kvx::VideoCodec::H265, true}}) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.codec)) + (c.openGroups ? " open" : " closed"));
        const auto path = folder.File("bframes.mp4");
        ContainerSampleOptions options;
        options.seconds = 8;
        options.gopSeconds = 2;
        options.bFrames = 2;
        options.openGroups = c.openGroups;
        options.codec = c.codec;
        ASSERT_TRUE(MakeContainerSample(path, ContainerKind::Mp4, options));
        int frames = 0;
        const auto decoded = DecodeContainerKeyFrames(path, &frames);
        // 8 s in 2 s groups gives 200 frames and 4 key frames.
        EXPECT_EQ(frames, 200);
        ASSERT_EQ(decoded.size(), 4u);

        const std::uint64_t size = ReadFileBytes(path).size();
        const std::uint64_t before = ThreadReadBytes();
        CKeyFrameIndex index;
        ASSERT_TRUE(ScanRecordingIndex(path, index));
        EXPECT_LT(ThreadReadBytes() - before, size / 2);
        EXPECT_EQ(index.container, CKeyFrameIndex::Container::Mp4);
        ASSERT_EQ(index.entries.size(), decoded.size());
        for (std::size_t i = 0; i < decoded.size(); ++i) {
            EXPECT_EQ(index.entries[i].timeMs, decoded[i].timeMs);
            EXPECT_EQ(std::int64_t(index.entries[i].position), decoded[i].position);
        }
        EXPECT_EQ(index.endTimeMs, 8000);
    }
}

// The index from the sample table against a plain demux of every packet,
// over B-frame files with closed, open and mixed groups (recordings of
// different encoders joined), parts whose key frames show after different
// delays (".avi" too) and junk behind the last box: every key frame is timed
// as shown, whatever the groups around it.
TEST(Mp4IndexScan, SampleTableIndexMatchesAPlainDemux)
{
    // partsOpen sets one group style per joined part. partsBFrames instead sets each part's
    // B-frame count, which changes how long its key frames wait before they show.
    struct Case {
        kvx::VideoCodec codec;
        std::vector<bool> partsOpen;
        bool junkTail;
        std::vector<int> partsBFrames = {};
        ContainerKind kind = ContainerKind::Mp4;
    };
    const auto h264 = kvx::VideoCodec::H264;
    const auto h265 = kvx::VideoCodec::H265;
    const std::vector<int> delays{3, 1, 0, 3};
    CSampleFolder folder;
    for (const Case& c : {Case{h264, {false}, false}, Case{h265, {true}, false}, Case{h264, {false, true}, true},
                          Case{h265, {true, false, true}, false}, Case{h265, {false, false}, true},
                          Case{h264, {}, false, delays}, Case{h265, {}, true, delays},
                          Case{h264, {}, false, delays, ContainerKind::Avi}}) {
        const auto path = folder.File(std::string("zoo") + ContainerExtension(c.kind));
        ContainerSampleOptions options = BFrameMp4Options(c.codec, c.partsOpen);
        options.joinedPartsBFrames = c.partsBFrames;
        ASSERT_TRUE(MakeContainerSample(path, c.kind, options));
        if (c.junkTail) {
            auto bytes = ReadFileBytes(path);
            // 333 bytes of filler are appended after the last box.
            bytes.insert(bytes.end(), 333, 0xA5);
            ASSERT_TRUE(WriteFileBytes(path, bytes));
        }
        // A case fills only one of the two lists, so their sizes add up to the number of parts.
        SCOPED_TRACE(::testing::Message() << path << ": " << c.partsOpen.size() + c.partsBFrames.size() << " parts");
        // An avi gives no shown times to demux, so it is checked against a full decode instead.
        if (c.kind == ContainerKind::Avi)
            ExpectIndexMatchesAFullDecode(path);
        else
            ExpectIndexMatchesAPlainDemux(path);
    }
}

// Damaged sample tables: an empty sample at a key frame's position, a key
// frame whose size cannot be read, samples past the file's end. The index
// lists what the demuxer reads, as it times it.
TEST(Mp4IndexScan, DamagedSampleTablesMatchAPlainDemux)
{
    CSampleFolder folder;
    const auto original = folder.File("whole.mp4");
    ASSERT_TRUE(MakeContainerSample(original, ContainerKind::Mp4, BFrameMp4Options(kvx::VideoCodec::H265, {true})));
    const auto keys = DemuxContainerKeyFrames(original);
    ASSERT_GE(keys.size(), 3u);
    // The packet numbers of the second and third key frames serve as their entries in the
    // sample-size table.
    const int second = SampleNumberAt(original, keys[1].position);
    const int third = SampleNumberAt(original, keys[2].position);
    // A positive number keeps second - 1 a valid sample.
    ASSERT_GT(second, 0);
    struct Damage {
        int sample;
        std::uint32_t size;
    };
    // Sets the sample before the second key frame to empty, the second key frame to a size far
    // past the file, the third key frame to empty, and the sample before it to a size of 16 MiB.
    for (const Damage& d : {Damage{second - 1, 0}, Damage{second, 0x30000000}, Damage{third, 0},
                            Damage{third - 1, 0x01000000}}) {
        SCOPED_TRACE(::testing::Message() << "sample " << d.sample << " of size " << d.size);
        const auto path = folder.File("damaged.mp4");
        // Each damage starts from a fresh copy of the undamaged file.
        auto bytes = ReadFileBytes(original);
        ASSERT_TRUE(SetSampleSize(bytes, d.sample, d.size));
        ASSERT_TRUE(WriteFileBytes(path, bytes));
        ExpectIndexMatchesAPlainDemux(path);
    }
}

// A transport stream's packets are read straight from the file: H.265 too.
TEST(TsIndexScan, H265KeyFramesMatchAFullDecode)
{
    CSampleFolder folder;
    const auto path = folder.File("h265.ts");
    ContainerSampleOptions options;
    options.seconds = 6;
    options.gopSeconds = 2;
    options.codec = kvx::VideoCodec::H265;
    ASSERT_TRUE(MakeContainerSample(path, ContainerKind::Ts, options));
    const auto decoded = DecodeContainerKeyFrames(path);
    // 6 s in 2 s groups gives 3 key frames; the end time of 6000 covers the whole file.
    ASSERT_EQ(decoded.size(), 3u);
    CKeyFrameIndex index;
    ASSERT_TRUE(ScanRecordingIndex(path, index));
    ASSERT_EQ(index.entries.size(), decoded.size());
    for (std::size_t i = 0; i < decoded.size(); ++i) {
        EXPECT_EQ(index.entries[i].timeMs, decoded[i].timeMs);
        EXPECT_EQ(std::int64_t(index.entries[i].position), decoded[i].position);
    }
    EXPECT_EQ(index.endTimeMs, 6000);
}

TEST(ContainerIndexScanNames, NamesThatLookLikeProtocolsAreLocalFiles)
{
    CSampleFolder folder;
    const auto clip = folder.File("clip.ts");
    ContainerSampleOptions options;
    options.seconds = 2;
    options.gopSeconds = 1;
    ASSERT_TRUE(MakeContainerSample(clip, ContainerKind::Ts, options));
    CKeyFrameIndex index;
    // A "concat:" name must not be opened as a libavformat protocol joining two copies.
    EXPECT_FALSE(ScanRecordingIndex("concat:" + clip + "|" + clip, index));
    // A local name with a colon, a pipe, a percent escape and a non-UTF-8 byte must be scanned as
    // a plain file. The copy of the 2 s clip in 1 s groups gives 2 key frames.
    const auto oddName = folder.File("a:b|c%20 \xff.ts");
    std::filesystem::copy_file(clip, oddName);
    ASSERT_TRUE(ScanRecordingIndex(oddName, index));
    EXPECT_EQ(index.entries.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Containers, ContainerIndexScan,
                         ::testing::Values(ContainerKind::Avi, ContainerKind::Mp4, ContainerKind::Ps, ContainerKind::Ts),
                         [](const auto& info) { return std::string(ContainerExtension(info.param) + 1); });

TEST(ContainerSamples, ProgramStreamIsProbedAsMpegWithItsVideoCodec)
{
    CSampleFolder folder;
    for (auto codec : {kvx::VideoCodec::H264, kvx::VideoCodec::H265}) {
        const auto path = folder.File("sample.ps");
        ContainerSampleOptions options;
        options.seconds = 1;
        options.codec = codec;
        ASSERT_TRUE(MakeContainerSample(path, ContainerKind::Ps, options));
        AVFormatContext* ctx = nullptr;
        ASSERT_GE(avformat_open_input(&ctx, path.c_str(), nullptr, nullptr), 0);
        avformat_find_stream_info(ctx, nullptr);
        // A program stream must be probed by libavformat's "mpeg" demuxer, with a single stream of
        // the chosen codec.
        EXPECT_STREQ(ctx->iformat->name, "mpeg");
        ASSERT_EQ(ctx->nb_streams, 1u);
        EXPECT_EQ(ctx->streams[0]->codecpar->codec_id,
                  codec == kvx::VideoCodec::H264 ? AV_CODEC_ID_H264 : AV_CODEC_ID_HEVC);
        avformat_close_input(&ctx);
    }
}

TEST(ContainerSamples, CreationTimeGivesAbsoluteIndexTimes)
{
    CSampleFolder folder;
    const auto path = folder.File("dated.mp4");
    ContainerSampleOptions options;
    options.seconds = 2;
    // With a creation time set, the key-frame times become absolute, counted from that instant.
    options.creationUtcMs = 1600000000000;
    ASSERT_TRUE(MakeContainerSample(path, ContainerKind::Mp4, options));
    CKeyFrameIndex index;
    ASSERT_TRUE(ScanRecordingIndex(path, index));
    EXPECT_TRUE(index.absoluteTimes);
    ASSERT_EQ(index.entries.size(), 2u);
    EXPECT_EQ(index.entries[0].timeMs, 1600000000000);
    EXPECT_EQ(index.entries[1].timeMs, 1600000001000);
    EXPECT_EQ(index.startTimeMs, 1600000000000);
}

TEST(RecordingIndexScan, UnreadableFilesGiveNoIndex)
{
    CSampleFolder folder;
    CKeyFrameIndex index;
    EXPECT_FALSE(ScanRecordingIndex(folder.File("missing.kvx"), index));
    // A missing file, an empty file and 100000 bytes of seeded noise named as an avi must all give
    // no index.
    WriteFileBytes(folder.File("empty.ts"), {});
    EXPECT_FALSE(ScanRecordingIndex(folder.File("empty.ts"), index));
    std::vector<std::uint8_t> noise(100000);
    std::mt19937 random(5);
    for (auto& b : noise) b = static_cast<std::uint8_t>(random());
    WriteFileBytes(folder.File("noise.avi"), noise);
    EXPECT_FALSE(ScanRecordingIndex(folder.File("noise.avi"), index));
}
