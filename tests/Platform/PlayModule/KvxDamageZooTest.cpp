#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/PlayModule/Format/ByteOrder.h"
#include "Platform/PlayModule/Format/KvxFileReader.h"
#include "Platform/PlayModule/Format/KvxIndexFooter.h"
#include "Platform/PlayModule/Source/KvxFooterKeyFrames.h"
#include "Platform/PlayModule/Source/KvxIndexScanner.h"
#include "Platform/PlayModule/Source/KvxMediaSource.h"
#include "Platform/PlayModule/Source/MediaSourceFactory.h"
#include "Platform/PlayModule/Source/RecordingIndexScanner.h"
#include "Platform/PlayModule/Support/FooterEdits.h"
#include "Platform/PlayModule/Support/KvxReferenceWalk.h"
#include "Platform/PlayModule/Support/PlannedRecording.h"
#include "Platform/PlayModule/Support/SampleFolder.h"
#include "Platform/PlayModule/Support/ThreadIo.h"

using namespace PLAY_MODULE;
using namespace PLAY_MODULE_TEST;

namespace {

constexpr std::uint64_t kMiB = 1u << 20;
using Bytes = std::vector<std::uint8_t>;

Bytes Zeros(std::uint64_t size) { return Bytes(size, 0); }

Bytes Junk(std::uint64_t size)
{
    std::mt19937 random(static_cast<unsigned>(size));
    Bytes bytes(size);
    for (auto& byte : bytes) byte = std::uint8_t(random());
    return bytes;
}

Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// The footer of a recording made to name also a key frame planted in its
// first picture (the header's checksum holds, the picture's digest not).
Bytes WithPlantedKeyFrameNamed(Bytes bytes, std::int64_t timeMs)
{
    const std::uint64_t at = kvx::kHeaderSize + 1000;
    KvxRecordHeader planted;
    planted.flags = kvx::kFlagKeyFrame;
    planted.sequence = 1;
    planted.timeMs = timeMs;
    planted.Encode(&bytes[at]);
    std::uint8_t* count = &bytes[bytes.size() - CKvxIndexFooter::kTrailerSize + 8];
    const std::size_t table = bytes.size() - CKvxIndexFooter::kTrailerSize - LoadU32(count) * CKvxIndexFooter::kEntrySize;
    StoreU32(count, LoadU32(count) + 1);
    Bytes entry(CKvxIndexFooter::kEntrySize);
    StoreU64(entry.data(), std::uint64_t(timeMs));
    StoreU64(entry.data() + 8, at);
    bytes.insert(bytes.begin() + std::ptrdiff_t(table + CKvxIndexFooter::kEntrySize), entry.begin(), entry.end());
    ResealFooter(bytes);
    return bytes;
}

// The footer at the end of the file moved behind a hole of hole bytes
// (sparse: nothing is written) after its first recordsEnd bytes.
void ApartByAHole(const std::string& path, std::uint64_t recordsEnd, std::uint64_t hole)
{
    Bytes footer = ReadFileBytes(path);
    footer.erase(footer.begin(), footer.begin() + std::ptrdiff_t(recordsEnd));
    std::filesystem::resize_file(path, recordsEnd + hole);
    StoreU64(&footer[footer.size() - CKvxIndexFooter::kTrailerSize], recordsEnd + hole);
    ResealFooter(footer);
    std::ofstream(path, std::ios::binary | std::ios::app)
        .write(reinterpret_cast<const char*>(footer.data()), std::streamsize(footer.size()));
}

class KvxDamageZoo : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_folder = new CSampleFolder;
        s_recording = Recording("a.kvx", {10000, 100, 25, 25});
        s_later = Recording("b.kvx", {10000, 100, 25, 25, false, kPlanStartMs + 10000});
        s_large = Recording("large.kvx", {(16u << 20) - 64, 3, 1, 3});
        s_long = Recording("long.kvx", {20000, 1300, 25, 25});  // more than kvx::kMaxGapBytes
    }
    static void TearDownTestSuite() { delete s_folder; }

    // The file of our writer with its footer, and its records alone.
    struct Written {
        Bytes file;
        Bytes records;
    };
    static Written Recording(const std::string& name, const Plan& plan)
    {
        const std::string path = s_folder->File(name);
        EXPECT_TRUE(WriteRecording(path, plan));
        CKvxFileReader reader;
        EXPECT_TRUE(reader.Open(path));
        Written written{ReadFileBytes(path), {}};
        written.records.assign(written.file.begin(), written.file.begin() + std::ptrdiff_t(reader.RecordsEnd()));
        return written;
    }

    std::string Write(const Bytes& bytes) const
    {
        const std::string path = s_folder->File("zoo.kvx");
        EXPECT_TRUE(WriteFileBytes(path, bytes));
        return path;
    }

    static CSampleFolder* s_folder;
    static Written s_recording;
    static Written s_later;
    static Written s_large;
    static Written s_long;
};

CSampleFolder* KvxDamageZoo::s_folder = nullptr;
KvxDamageZoo::Written KvxDamageZoo::s_recording;
KvxDamageZoo::Written KvxDamageZoo::s_later;
KvxDamageZoo::Written KvxDamageZoo::s_large;
KvxDamageZoo::Written KvxDamageZoo::s_long;

std::string Describe(const std::string& what, std::int64_t got, std::int64_t want)
{
    std::ostringstream text;
    text << what << ": " << got << " instead of " << want << "\n";
    return text.str();
}

std::vector<ReferenceRecord> KeyFrames(const std::vector<ReferenceRecord>& records)
{
    std::vector<ReferenceRecord> keys;
    for (const auto& record : records)
        if (record.header.IsKeyFrame()) keys.push_back(record);
    return keys;
}

// The module plays every picture the walk reads, from its first key frame on.
std::string ComparePlay(IMediaSource& source, const std::vector<ReferenceRecord>& records)
{
    std::vector<std::int64_t> want;
    for (const auto& record : records)
        if (record.header.kind == kvx::RecordKind::Video && (!want.empty() || record.header.IsKeyFrame()))
            want.push_back(std::int64_t(record.position));
    std::vector<std::int64_t> played;
    MediaPacket packet;
    while (source.ReadPacket(packet))
        if (packet.kind == PacketKind::Video) played.push_back(packet.position);
    if (played == want) return {};
    return Describe("pictures played", std::int64_t(played.size()), std::int64_t(want.size()));
}

// A key seek to each key frame's time, and to just before the next one,
// lands on that key frame; with the index the library made and without.
std::string CompareSeeks(const std::string& path, const std::vector<ReferenceRecord>& keys, bool withIndex)
{
    auto shared = std::make_shared<CSharedKeyFrameIndex>();
    if (withIndex) {
        auto index = std::make_shared<CKeyFrameIndex>();
        if (!ScanRecordingIndex(path, *index)) return "no index\n";
        shared->Set(index);
    }
    CKvxMediaSource source(shared);
    if (!source.Open(path)) return "no open\n";
    std::string out;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const std::int64_t time = keys[i].header.timeMs - source.OwnStartTimeMs();
        const std::int64_t before = i + 1 < keys.size() ? keys[i + 1].header.timeMs - source.OwnStartTimeMs() - 1 : time;
        for (const std::int64_t target : {time, before}) {
            MediaPacket packet;
            if (!source.SeekKeyFrame(target) || !source.ReadPacket(packet) ||
                packet.position != std::int64_t(keys[i].position))
                out += Describe(withIndex ? "seek with the index" : "seek", packet.position,
                                std::int64_t(keys[i].position));
        }
    }
    return out;
}

// The export page's span of one key frame's second, from the footer.
std::string CompareFooterLookup(const std::string& path, const std::vector<ReferenceRecord>& keys,
                                std::uint64_t recordsEnd)
{
    std::string out;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const auto span = KvxFooterKeyFrames(path, keys[i].header.timeMs, keys[i].header.timeMs);
        if (!span) return {};
        const std::uint64_t next = i + 1 < keys.size() ? keys[i + 1].position : recordsEnd;
        if (span->first != keys[i].position) out += Describe("span from", span->first, keys[i].position);
        if (span->next != next) out += Describe("span to", span->next, next);
    }
    return out;
}

// The module's roads (open, length, play, seeks, index, footer lookup)
// against the walk; fastPaths: also every fast path (FastPathDisagreement),
// whose index holds what a footer that leaves key frames out names.
std::string RoadsDisagreement(const std::string& path, bool fastPaths = true)
{
    const auto records = ReferenceWalk(path);
    const auto keys = KeyFrames(records);
    std::string out = fastPaths ? FastPathDisagreement(path) : "";
    CKeyFrameIndex index;
    if (ScanRecordingIndex(path, index) != !records.empty()) out += "index made: " + std::to_string(records.empty()) + "\n";
    auto source = OpenMediaSource(path, nullptr);
    if (!dynamic_cast<CKvxMediaSource*>(source.get()) != keys.empty()) {
        out += "module opened: " + std::to_string(keys.empty()) + "\n";
        return out;
    }
    if (keys.empty()) return out;
    CKvxMediaSource walked(nullptr);
    walked.Open(path);
    if (source->DurationMs() != walked.DurationMs())
        out += Describe("module length", source->DurationMs(), walked.DurationMs());
    out += ComparePlay(*source, records);
    out += CompareSeeks(path, keys, false);
    out += CompareSeeks(path, keys, true);
    const std::uint64_t recordsEnd = records.back().position + kvx::kHeaderSize + records.back().header.payloadSize;
    out += CompareFooterLookup(path, keys, recordsEnd);
    return out;
}

}  // namespace

// Bytes before the first record: as far as the reader passes (24 MiB - 1),
// a flipped first header, junk, and a first picture of 16 MiB behind
// 20 MiB; at 24 MiB no road takes the records.
TEST_F(KvxDamageZoo, AnyBytesBeforeTheFirstRecord)
{
    Bytes flipped = s_recording.file;
    flipped[9] ^= 0x10;
    const std::vector<std::pair<std::string, Bytes>> cases = {
        {"1 B", Join({Zeros(1), s_recording.file})},
        {"1 KiB", Join({Zeros(1024), s_recording.file})},
        {"8 KiB of junk", Join({Junk(8192), s_recording.file})},
        {"24 MiB - 1", Join({Zeros(kvx::kMaxGapBytes - 1), s_recording.file})},
        {"24 MiB", Join({Zeros(kvx::kMaxGapBytes), s_recording.file})},
        {"flipped first header", flipped},
        {"20 MiB before 16 MiB", Join({Zeros(20 * kMiB), s_large.file})},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ("", RoadsDisagreement(Write(bytes)));
    }
}

// A, a break, B, then a tail of zeros or junk (a preallocated file cut
// short), and a recording killed in the middle of a record.
TEST_F(KvxDamageZoo, BreaksInsideAndDamagedEnds)
{
    const Bytes& a = s_recording.records;
    const Bytes& b = s_later.records;
    const std::vector<std::pair<std::string, Bytes>> cases = {
        {"4 KiB + 1, 4 MiB of zeros", Join({a, Zeros(4097), b, Zeros(4 * kMiB)})},
        {"1 MiB, 4 MiB of junk", Join({a, Zeros(kMiB), b, Junk(4 * kMiB)})},
        {"1 MiB, 20 MiB of zeros", Join({a, Zeros(kMiB), b, Zeros(20 * kMiB)})},
        {"20 MiB, 1 MiB of zeros", Join({a, Zeros(20 * kMiB), b, Zeros(kMiB)})},
        {"20 MiB, 20 MiB of junk", Join({a, Zeros(20 * kMiB), b, Junk(20 * kMiB)})},
        {"killed mid-record", Bytes(a.begin(), a.begin() + std::ptrdiff_t(a.size() * 2 / 3))},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ("", RoadsDisagreement(Write(bytes)));
    }
}

// Footers at the bounds of their checks, and footers that lie: every road
// agrees with the walk. Honest footers naming more key frames than the
// sample reads, or groups of pictures over kvx::kMaxGapBytes (walked, not
// trusted), open and index fully. One claiming more key frames than its
// records hold, one naming a key frame planted in a picture, and one whose
// entry that the sample passes over lands on no record are refused (the file
// is walked); one that leaves key frames out still lets clips and seeks start
// at the key frames the records name.
TEST_F(KvxDamageZoo, FootersThatLie)
{
    const Bytes many = Recording("many.kvx", {2000, 200, 25, 2}).file;
    ASSERT_GT(200 / 2, int(CKvxIndexFooter::kSampledEntries));
    struct Case {
        const char* name;
        Bytes bytes;
        bool taken;
        bool fastPaths = true;
    };
    const std::vector<Case> cases = {
        {"honest, more key frames than the sample", many, true},
        {"honest, groups over 24 MiB", Recording("wide.kvx", {1u << 20, 50, 25, 25}).file, false},
        {"more than its records hold", WithFooterEdit(s_recording.file, FooterEdit::MoreThanRecordsHold), false},
        {"inner key frames left out", WithFooterEdit(s_recording.file, FooterEdit::InnerLeftOut), true, false},
        {"a planted key frame named", WithPlantedKeyFrameNamed(s_recording.file, kPlanStartMs + 100), false},
        {"an entry the sample passes over moved", WithFooterEdit(many, FooterEdit::UnsampledMoved), false},
    };
    for (const auto& [name, bytes, taken, fastPaths] : cases) {
        SCOPED_TRACE(name);
        const std::string path = Write(bytes);
        CKeyFrameIndex fromFooter;
        std::uint64_t recordsEnd = 0;
        EXPECT_EQ(taken, CKvxIndexScanner::FooterIndex(path, fromFooter, recordsEnd));
        EXPECT_EQ("", RoadsDisagreement(path, fastPaths));
    }
}

// A footer that lies costs a bounded read before it is refused: a made-up
// table as long as the records let, found out on a sample of its entries
// (also behind a hole of a sparse file, which the open, the index and the
// lookup do not read), and one naming a long recording's first key frame
// alone (its group would be the whole file), refused without a walk; the
// index then walks once. Naming a short recording's first key frame alone,
// the footer gives the index its one read of the group finds.
TEST_F(KvxDamageZoo, FootersThatLieCostABoundedRead)
{
    const Bytes madeUp = WithFooterEdit(s_recording.file, FooterEdit::AsManyAsRecordsHold);
    struct Case {
        std::string name;
        Bytes bytes;
        std::uint64_t hole = 0;  // bytes of a hole before the footer
        bool taken = false;
    };
    const std::vector<Case> cases = {
        {"as many as the records hold", madeUp},
        {"as many as the records hold, behind a hole", madeUp, 1u << 30},
        {"first key frame alone", WithFooterEdit(s_long.file, FooterEdit::FirstAlone)},
        {"first key frame alone, a short recording", WithFooterEdit(s_recording.file, FooterEdit::FirstAlone), 0, true},
    };
    for (const auto& [name, bytes, hole, taken] : cases) {
        SCOPED_TRACE(name);
        const std::string path = Write(bytes);
        if (hole > 0) ApartByAHole(path, s_recording.records.size(), hole);
        const std::uint64_t before = ThreadReadBytes();
        CKeyFrameIndex fromFooter;
        std::uint64_t recordsEnd = 0;
        EXPECT_EQ(taken, CKvxIndexScanner::FooterIndex(path, fromFooter, recordsEnd));
        EXPECT_EQ(taken, KvxFooterKeyFrames(path, kPlanStartMs, kPlanStartMs + 1000).has_value());
        if (!taken) {
            EXPECT_LT(ThreadReadBytes() - before, 256u << 10);
        }
        CKeyFrameIndex index;
        CKeyFrameIndex walked;
        const std::uint64_t opened = ThreadReadBytes();
        CKvxMediaSource source(nullptr);
        ASSERT_TRUE(source.Open(path));
        ASSERT_TRUE(CKvxIndexScanner::Index(path, index));
        EXPECT_LT(ThreadReadBytes() - opened, bytes.size() + (8u << 20)) << "the open and the index";
        ASSERT_TRUE(CKvxIndexScanner::Scan(path, walked));
        EXPECT_EQ(walked, index);
        if (taken) {
            EXPECT_EQ(walked.entries, fromFooter.entries);
        }
    }
}

// The export page's footer lookup ends at its next slice of records once its
// stop flag is set: a footer that leaves key frames out is read from the
// last one it names, and a stopped lookup reads no further.
TEST_F(KvxDamageZoo, AFooterLookupEndsAtAStop)
{
    const std::string path = Write(WithFooterEdit(s_recording.file, FooterEdit::InnerLeftOut));
    const std::int64_t late = FrameTime({10000, 100, 25, 25}, 90);
    const std::atomic<bool> stop{true};
    for (const bool stopped : {false, true}) {
        SCOPED_TRACE(stopped);
        const std::uint64_t before = ThreadReadBytes();
        EXPECT_EQ(!stopped, KvxFooterKeyFrames(path, late, late, stopped ? &stop : nullptr).has_value());
        EXPECT_EQ(stopped, ThreadReadBytes() - before < (16u << 10));
    }
}
