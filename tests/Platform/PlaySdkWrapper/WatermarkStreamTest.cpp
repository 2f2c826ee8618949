/*
 * Tests the watermark check of a played stream. Each test builds a byte stream, feeds it through a
 * player and compares the reports the collector gathers. The stream is the signed sample
 * recording, edited by record or by byte, or else another recording or a container of another
 * kind. The suite writes the sample once and keeps its bytes in s_signed; tests copy those bytes
 * before changing them. Check holds the player's whole life, from open to close, and fails the
 * test if any report arrives after the drain; ErrorsOf and Seconds turn its reports into what the
 * tests compare.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "KvxWriter/TestRecorderKey.h"
#include "Platform/PlayModule/Format/ByteOrder.h"
#include "Platform/PlayModule/Format/Crc32.h"
#include "Platform/PlayModule/Format/KvxIndexFooter.h"
#include "Platform/PlayModule/Format/KvxRecordEncoder.h"
#include "Platform/PlayModule/Format/KvxSigner.h"
#include "Platform/PlayModule/Support/ContainerSample.h"
#include "Platform/PlayModule/Support/FooterEdits.h"
#include "Platform/PlayModule/Support/SampleFolder.h"
#include "StreamFeeding.h"

using namespace PLAY_MODULE;
using namespace PLAY_MODULE_TEST;
using namespace STREAM_TEST;

namespace {

// Default size of each block handed to Feed by Check, 128 KiB; tests that need blocks to end at
// chosen places pass their own size.
constexpr std::size_t kBlock = 131072;

class WatermarkStream : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so every test reads the same signed bytes;
    // MakeKvx writes the file into the folder and ReadFileBytes loads it whole.
    static void SetUpTestSuite()
    {
        s_folder = new CSampleFolder;
        s_signed = ReadFileBytes(s_folder->MakeKvx(ShortRecordingOptions()));
    }
    // Frees the folder object made in SetUpTestSuite; s_signed stays filled until the program
    // ends.
    static void TearDownTestSuite() { delete s_folder; }

    // Feeds the bytes as the watermark page does and collects the reports.
    std::vector<Report> Check(std::span<const std::uint8_t> bytes, std::size_t block = kBlock)
    {
        // Declared outside the player's scope so that it outlives the player it is registered
        // with, and its reports can still be read after the player is destroyed at the closing
        // brace.
        CReportCollector collector;
        {
            CPlaySdkWrapper player;
            player.SetWatermarkListener(&collector);
            player.SetStreamOpenMode(1);
            player.OpenStream(921600);
            player.EnableWaterMarkCallBackEx();
            player.Play(nullptr);
            EXPECT_TRUE(Feed(player, bytes, block));
            EXPECT_TRUE(Drain(player));
            // Counted before Stop and CloseStream, so the comparison below shows that stopping and
            // closing add no reports.
            const auto atDrain = collector.Reports().size();
            player.Stop();
            player.CloseStream();
            EXPECT_EQ(collector.Reports().size(), atDrain) << "reports after the drain";
            // The sender is compared only when a report arrived, since without one there is no
            // sender to compare.
            if (atDrain > 0) {
                EXPECT_EQ(collector.sender, &player);
            }
        }
        // Read after the inner scope has closed, so the player has already been destroyed when the
        // reports are returned.
        return collector.Reports();
    }

    static std::vector<KvxRecord> SignedRecords() { return Records(s_signed); }

    // Returns the index of the nth matching video record, counting from 0, among those whose
    // key-frame flag equals key. Because of the short-circuit, nth drops only on a match; for
    // example nth 1 with key true gives the second key frame. If too few records match, it returns
    // records.size(), which callers guard with ASSERT_LT.
    static std::size_t IndexOfVideo(const std::vector<KvxRecord>& records, int nth, bool key)
    {
        for (std::size_t i = 0; i < records.size(); ++i)
            if (records[i].header.kind == kvx::RecordKind::Video &&
                records[i].header.IsKeyFrame() == key && nth-- == 0)
                return i;
        return records.size();
    }

    // Keeps every report whose result is not OK, in the order the reports came.
    static std::vector<Report> ErrorsOf(const std::vector<Report>& reports)
    {
        std::vector<Report> errors;
        for (const Report& report : reports)
            if (report.result != kWatermarkResultOk) errors.push_back(report);
        return errors;
    }

    // Reports carry whole seconds, so record times are truncated the same way; for example,
    // 1451703845999 ms becomes 1451703845.
    static long Seconds(const KvxRecord& record) { return long(record.header.timeMs / 1000); }

    // Signed bytes of a recording that begins 12 s after the first one.
    static std::vector<std::uint8_t> LaterRecording()
    {
        // Same options as the shared sample except the start, which is 12000 ms later. It is
        // written signed under its own name, so it does not overwrite the shared file.
        KVX_WRITER::SyntheticOptions options = ShortRecordingOptions();
        options.startUtcMs += 12000;
        return ReadFileBytes(s_folder->MakeKvx(options, true, "Later"));
    }

    static CSampleFolder* s_folder;
    static std::vector<std::uint8_t> s_signed;
};

CSampleFolder* WatermarkStream::s_folder = nullptr;
std::vector<std::uint8_t> WatermarkStream::s_signed;

}  // namespace

// Only the first report's time is pinned; the first report belongs to the first group.
TEST_F(WatermarkStream, UntouchedRecordingGivesOnlyTextReportsOfResultOne)
{
    ASSERT_FALSE(s_signed.empty());
    const auto reports = Check(s_signed);
    ASSERT_EQ(reports.size(), 3u);  // one watermark text per group
    for (const Report& report : reports) {
        EXPECT_EQ(report.kind, kWatermarkKindText);
        EXPECT_EQ(report.result, kWatermarkResultOk);
        EXPECT_EQ(report.text, "Lumivex test recorder");
    }
    EXPECT_EQ(reports.front().time, 1451703845);
}

TEST_F(WatermarkStream, OneChangedByteFailsThatRecordsDataAtItsTime)
{
    auto records = SignedRecords();
    // The 31st non-key video record. Flipping one bit in the middle of its payload leaves its
    // header intact, so exactly one Data error at that record's time is expected.
    const std::size_t changed = IndexOfVideo(records, 30, false);
    ASSERT_LT(changed, records.size());
    records[changed].payload[records[changed].payload.size() / 2] ^= 0x40;
    const auto errors = ErrorsOf(Check(Serialize(records)));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].result, kWatermarkResultData);
    EXPECT_EQ(errors[0].time, Seconds(records[changed]));
}

TEST_F(WatermarkStream, RemovedRecordIsAFrameLossWhereTheGapIs)
{
    auto records = SignedRecords();
    const std::size_t removed = IndexOfVideo(records, 70, false);
    ASSERT_LT(removed + 1, records.size());
    // Taken before the erase: the gap shows at the record that followed the removed one, so that
    // record's time is where the first loss is reported.
    const long gapTime = Seconds(records[removed + 1]);
    records.erase(records.begin() + std::ptrdiff_t(removed));
    const auto errors = ErrorsOf(Check(Serialize(records)));
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors[0].result, kWatermarkResultFrameLoss);
    EXPECT_EQ(errors[0].time, gapTime);
    for (const Report& error : errors) EXPECT_EQ(error.result, kWatermarkResultFrameLoss);
}

TEST_F(WatermarkStream, SwappedRecordsAreAFrameLoss)
{
    auto records = SignedRecords();
    const std::size_t first = IndexOfVideo(records, 100, false);
    ASSERT_LT(first + 1, records.size());
    // After the swap, records[first] holds the record that was second, and the first error is
    // expected at that record's time.
    std::swap(records[first], records[first + 1]);
    const auto errors = ErrorsOf(Check(Serialize(records)));
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors[0].result, kWatermarkResultFrameLoss);
    EXPECT_EQ(errors[0].time, Seconds(records[first]));
}

// A recording that holds no signature of our key, or no watermark text, is
// reported once, for what it lacks, at its first record's time.
TEST_F(WatermarkStream, RecordingWithoutOurWatermarkIsReportedOnceForWhatItLacks)
{
    auto foreign = ShortRecordingOptions();
    // A freshly generated signer, so the signature belongs to some other key.
    foreign.signer = CKvxSigner::Generate();
    auto plain = ShortRecordingOptions();
    // Clearing the watermark leaves recordings without a text record, signed or not.
    plain.watermark.clear();
    const struct {
        const char* name;
        std::string path;
        long result;
    } cases[] = {
        {"another key", s_folder->MakeKvx(foreign, true, "Forged"), kWatermarkResultUnknownKey},
        {"unsigned", s_folder->MakeKvx(ShortRecordingOptions(), false, "Unsigned"), kWatermarkResultNoWatermark},
        {"unsigned, no text", s_folder->MakeKvx(plain, false, "Plain"), kWatermarkResultNoWatermark},
        {"signed, no text", s_folder->MakeKvx(plain, true, "NoText"), kWatermarkResultNoWatermark},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bytes = ReadFileBytes(c.path);
        const auto errors = ErrorsOf(Check(bytes));
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].kind, kWatermarkKindRecord);
        EXPECT_EQ(errors[0].result, c.result);
        // Records re-reads each case's own bytes, because the forged and plain recordings are
        // distinct files from the shared sample.
        EXPECT_EQ(errors[0].time, Seconds(Records(bytes).front()));
    }
}

TEST_F(WatermarkStream, KeyFrameToKeyFrameRangeChecksClean)
{
    const auto records = SignedRecords();
    // The range runs from the second key frame up to, but not including, the third: one whole
    // group, with no footer, giving one OK report at its first record's time.
    const std::size_t from = IndexOfVideo(records, 1, true);
    const std::size_t to = IndexOfVideo(records, 2, true);
    ASSERT_LT(to, records.size());
    const auto range = Serialize({records.begin() + std::ptrdiff_t(from), records.begin() + std::ptrdiff_t(to)});
    const auto reports = Check(range);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].result, kWatermarkResultOk);
    EXPECT_EQ(reports[0].time, Seconds(records[from]));
}

TEST_F(WatermarkStream, RecordingCutInsideARecordReportsTheUnsignedTailAndTheLeftOver)
{
    // Integer arithmetic keeps the first two thirds, for example 200000 of 300000 bytes, which
    // ends partway through some record. The tail after the last signature shows up as a Signature
    // error, and the partial record shows up as a Data error at the time of the last record still
    // readable.
    std::vector<std::uint8_t> cut(s_signed.begin(), s_signed.begin() + std::ptrdiff_t(s_signed.size() * 2 / 3));
    const auto errors = ErrorsOf(Check(cut));
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].result, kWatermarkResultSignature);
    EXPECT_EQ(errors[1].result, kWatermarkResultData);
    EXPECT_EQ(errors[1].time, Seconds(Records(cut).back()));
}

TEST_F(WatermarkStream, BytesThatAreNoRecordsFailAtTheRecordBesideThem)
{
    const auto records = SignedRecords();
    const std::size_t secondKey = IndexOfVideo(records, 1, true);
    ASSERT_LT(secondKey, records.size());
    // A fixed seed makes the junk the same on every run, so the expected counts hold.
    std::mt19937 random(11);
    auto junk = [&](std::size_t size) {
        std::vector<std::uint8_t> bytes(size);
        for (auto& byte : bytes) byte = std::uint8_t(random());
        return bytes;
    };
    struct Case {
        const char* name;
        std::size_t at;
        std::size_t size;
        long time;
        bool movesKeyFrames;  // the footer no longer names where they are
    };
    // Junk at the second key frame or at the front shifts every later offset, so the footer's
    // key-frame positions fail too, a second error at the last record. Junk appended after the
    // whole file, footer included, shifts nothing that the footer names.
    const std::vector<Case> cases = {
        {"between two groups", std::size_t(records[secondKey].offset), 4096, Seconds(records[secondKey]), true},
        {"prepended", 0, 8192, Seconds(records.front()), true},
        {"appended", s_signed.size(), 20, Seconds(records.back()), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto bytes = s_signed;
        const auto inserted = junk(c.size);
        bytes.insert(bytes.begin() + std::ptrdiff_t(c.at), inserted.begin(), inserted.end());
        const auto errors = ErrorsOf(Check(bytes));
        ASSERT_EQ(errors.size(), c.movesKeyFrames ? 2u : 1u);
        EXPECT_EQ(errors[0].kind, kWatermarkKindRecord);
        EXPECT_EQ(errors[0].result, kWatermarkResultData);
        EXPECT_EQ(errors[0].time, c.time);
        // In every case, the last error falls at the time of the last record.
        EXPECT_EQ(errors.back().time, Seconds(records.back()));
    }
}

TEST_F(WatermarkStream, WholeGroupsTrimmedAtEitherEndCheckClean)
{
    // A trim of the end loses the writer's key-frame footer; a clip from the
    // middle to the end gets its own, as the export writes it.
    const auto records = SignedRecords();
    const std::size_t secondKey = IndexOfVideo(records, 1, true);
    const std::size_t thirdKey = IndexOfVideo(records, 2, true);
    ASSERT_LT(thirdKey, records.size());
    // Asserts that bytes follow the last record, so s_signed carries the writer's footer, which
    // the trimmed clips either lose or replace.
    ASSERT_GT(s_signed.size(), records.back().offset + records.back().TotalSize());
    const auto from = s_signed.begin() + std::ptrdiff_t(records[secondKey].offset);
    const auto to = s_signed.begin() + std::ptrdiff_t(records[thirdKey].offset);
    const auto recordsEnd = s_signed.begin() + std::ptrdiff_t(records.back().offset + records.back().TotalSize());
    const std::vector<std::vector<std::uint8_t>> clips = {
        s_signed, {s_signed.begin(), to}, {from, to}, WithOwnFooter({from, recordsEnd})};
    for (std::size_t i = 0; i < clips.size(); ++i) {
        SCOPED_TRACE(i);
        const auto reports = Check(clips[i]);
        EXPECT_FALSE(reports.empty());
        EXPECT_TRUE(ErrorsOf(reports).empty());
    }
}

TEST_F(WatermarkStream, RandomBytesAndOtherContainersGiveErrors)
{
    // 300000 bytes of seeded noise and, below, ten zero bytes must each give at least one report.
    std::mt19937 random(7);
    std::vector<std::uint8_t> noise(300000);
    for (auto& byte : noise) byte = std::uint8_t(random());
    EXPECT_FALSE(Check(noise).empty());
    EXPECT_FALSE(Check(std::vector<std::uint8_t>(10, 0)).empty());

    const std::string ts = s_folder->File("sample.ts");
    ContainerSampleOptions options;
    options.seconds = 1;
    // A one-second TS sample: with no record to date it, it gets a single NoWatermark report at
    // the unknown time.
    ASSERT_TRUE(MakeContainerSample(ts, ContainerKind::Ts, options));
    const auto reports = Check(ReadFileBytes(ts));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].result, kWatermarkResultNoWatermark);
    EXPECT_EQ(reports[0].time, kWatermarkTimeUnknown) << "no record dates it";
}

TEST_F(WatermarkStream, ReportsOfOneByteBlocksMatchThoseOfWholeBlocks)
{
    auto records = SignedRecords();
    // One bit flipped in the eleventh non-key video record, so that both feedings have an error to
    // agree on.
    records[IndexOfVideo(records, 10, false)].payload[3] ^= 1;
    const auto bytes = Serialize(records);
    const auto whole = Check(bytes);
    CReportCollector collector;
    CPlaySdkWrapper player;
    player.SetWatermarkListener(&collector);
    // Opened with 4096 and fed in 997-byte blocks, so the blocks end inside records, unlike the
    // 128 KiB blocks Check uses; stream open mode is not set here.
    player.OpenStream(4096);
    player.EnableWaterMarkCallBackEx();
    player.Play(nullptr);
    ASSERT_TRUE(Feed(player, bytes, 997));
    ASSERT_TRUE(Drain(player));
    const auto small = collector.Reports();
    ASSERT_EQ(small.size(), whole.size());
    // Result and time must match report by report, in order, so the way the bytes are fed changes
    // neither what is found nor where.
    for (std::size_t i = 0; i < small.size(); ++i) {
        EXPECT_EQ(small[i].result, whole[i].result);
        EXPECT_EQ(small[i].time, whole[i].time);
    }
}

TEST_F(WatermarkStream, ChangedWatermarkTextIsReportedWithItsError)
{
    auto records = SignedRecords();
    auto text = std::find_if(records.begin(), records.end(), [](const KvxRecord& record) {
        return record.header.kind == kvx::RecordKind::Watermark;
    });
    ASSERT_NE(text, records.end());
    // The first byte of the first watermark record is changed; that group's text report carries
    // the changed text with a Data result, and later groups still verify.
    text->payload[0] = 'X';
    const auto reports = Check(Serialize(records));
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[0].kind, kWatermarkKindText);
    EXPECT_EQ(reports[0].text, "Xumivex test recorder");
    EXPECT_EQ(reports[0].result, kWatermarkResultData);
    EXPECT_EQ(reports[1].result, kWatermarkResultOk);
}

TEST_F(WatermarkStream, DamagedFirstRecordIsStillReadAsARecording)
{
    auto bytes = s_signed;
    bytes[5] ^= 0xFF;  // the first header fails its checks
    const auto reports = Check(bytes);
    const auto errors = ErrorsOf(reports);
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors[0].result, kWatermarkResultFrameLoss);
    EXPECT_GE(reports.size() - errors.size(), 2u);  // watermark texts of later groups
}

// The reserved header bytes lie outside the digest: a record whose reserved
// bytes are not 0 (its header checksum redone) is changed data, at its time.
TEST_F(WatermarkStream, ReservedHeaderBytesFailThatRecordAtItsTime)
{
    const auto records = SignedRecords();
    const std::size_t changed = IndexOfVideo(records, 40, false);
    ASSERT_LT(changed, records.size());
    auto bytes = s_signed;
    std::uint8_t* header = bytes.data() + records[changed].offset;
    // Bytes 40 to 43 of the header are written first, and then the checksum at 44 is redone over
    // the checked header bytes. This way the header passes its own check, and only the
    // reserved-bytes rule can flag the record.
    StoreU32(header + 40, 0x20202020);
    StoreU32(header + 44, Crc32(header, kvx::kChecksummedHeaderSize));
    const auto errors = ErrorsOf(Check(bytes));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].result, kWatermarkResultData);
    EXPECT_EQ(errors[0].time, Seconds(records[changed]));
}

// A footer that agrees with itself but not with the records before it is
// changed data at the last record's time.
TEST_F(WatermarkStream, FooterThatDoesNotNameTheseRecordsFailsAtTheLastRecord)
{
    auto options = ShortRecordingOptions();
    options.startUtcMs += 3600000;
    // A recording an hour later, passed to WithFooterEdit as the source of a footer that belongs
    // to other records.
    const auto other = ReadFileBytes(s_folder->MakeKvx(options, true, "Other"));
    const long lastTime = Seconds(SignedRecords().back());
    // Each edit must give exactly one Data error at the last record's time, and nothing at the
    // records themselves.
    for (const FooterEdit edit : {FooterEdit::FromOtherRecording, FooterEdit::PositionsMoved, FooterEdit::TableMovedToo,
                                  FooterEdit::TimesMoved, FooterEdit::ReservedSet, FooterEdit::MadeUpTable,
                                  FooterEdit::FirstLeftOut}) {
        SCOPED_TRACE(int(edit));
        const auto errors = ErrorsOf(Check(WithFooterEdit(s_signed, edit, other)));
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].result, kWatermarkResultData);
        EXPECT_EQ(errors[0].time, lastTime);
    }
}

// A footer verifies only when it names every key frame checked and no
// other: one that claims a front cut (key frames before the first record,
// invented or of a part really cut off) is changed data at the last record.
TEST_F(WatermarkStream, FooterClaimingAFrontCutFailsAtTheLastRecord)
{
    using Entries = std::vector<std::pair<std::int64_t, std::uint64_t>>;
    constexpr std::int64_t kHour = 3600000;
    const auto records = SignedRecords();
    const std::uint64_t cut = records[IndexOfVideo(records, 1, true)].offset;
    const std::int64_t start = records.front().header.timeMs;
    // Starts at the second key frame but keeps the whole file's footer, which still names key
    // frames that were cut off.
    const std::vector<std::uint8_t> frontCut(s_signed.begin() + std::ptrdiff_t(cut), s_signed.end());
    // 83 'x' characters whose first 45 are replaced by a 45-character sentence, so the length
    // stays 83.
    const std::string text = std::string(83, 'x').replace(0, 45, "Made up by hand: key frames before the start.");
    Entries textEntries;  // 83 bytes of text, five in each time
    // Packs up to five bytes of text into a zeroed 8-byte buffer, read as a time, with position at
    // times 16. This gives 17 entries; the last, at 80, takes the final 3 bytes at position 1280.
    for (std::size_t at = 0; at < text.size(); at += 5) {
        std::uint8_t time[8] = {};
        std::copy_n(text.begin() + std::ptrdiff_t(at), std::min<std::size_t>(5, text.size() - at), time);
        textEntries.emplace_back(std::int64_t(LoadU64(time)), at * 16);
    }
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"uncut, an hour earlier", WithClaimedFrontCut(s_signed, 4096, 4096, {{start - kHour, 0}, {start - kHour + 2000, 2048}})},
        {"uncut, a day earlier", WithClaimedFrontCut(s_signed, 1 << 20, 1 << 20, {{start - 24 * kHour, 0}})},
        {"uncut, 83 bytes of text", WithClaimedFrontCut(s_signed, 4096, 4096, textEntries)},
        {"cut, the whole file's footer", frontCut},
        {"cut, cut-off entries invented", WithClaimedFrontCut(frontCut, 0, cut, {{start - kHour, 0}, {start - 1000, 64}})},
    };
    const long lastTime = Seconds(records.back());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto reports = Check(c.bytes);
        const auto errors = ErrorsOf(reports);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].result, kWatermarkResultData);
        EXPECT_EQ(errors[0].time, lastTime);
        // The watermark text reports still verify, so the footer error is the only failure.
        EXPECT_GT(reports.size(), errors.size()) << "the watermark texts still verify";
    }
}

// Twelve hours at 25 fps, every picture a key frame (as MJPEG recorders
// write): the footer of our writer is over 16 MiB, and still no changed data.
TEST_F(WatermarkStream, FooterOfOverAMillionKeyFramesIsNoChangedData)
{
    // 1056000 frames at 40 ms each is 42240 s; every frame is marked a key frame, so the footer
    // gets one entry per frame.
    constexpr int kKeyFrames = 1056000;  // 11 h 44 min
    const std::vector<std::uint8_t> params{0, 0, 0, 1, 0x67, 1};
    const std::vector<std::uint8_t> picture{0, 0, 0, 1, 0x65, 2};
    KvxVideoFrame frame;
    frame.keyFrame = true;
    frame.width = frame.height = 32;
    frame.parameterSets = params;
    frame.data = picture;
    CKvxRecordEncoder encoder;
    std::vector<std::uint8_t> bytes;
    // Reserves about 96 bytes per record plus 17 MiB for the table up front.
    bytes.reserve(std::size_t(kKeyFrames) * 96 + (17u << 20));
    for (int i = 0; i < kKeyFrames; ++i) {
        // Frames are 40 ms apart, 25 per second.
        frame.timeMs = 1700000000000 + std::int64_t(i) * 40;
        encoder.AddVideo(frame, bytes);
    }
    CKvxIndexFooter footer;
    footer.NoteRecords(bytes, 0);
    const auto table = footer.Encode(bytes.size());
    ASSERT_GT(table.size(), 16u << 20);
    bytes.insert(bytes.end(), table.begin(), table.end());

    // Only a Data result is forbidden; other results, for instance about the signature, are not
    // checked here.
    for (const Report& report : ErrorsOf(Check(bytes)))
        EXPECT_NE(report.result, kWatermarkResultData) << report.time;
}

// A record cut in half, then a recording written on: a block that ends just
// after the cut record's claimed end changes nothing of the details.
TEST_F(WatermarkStream, RecordingResumedAfterACutRecordGivesTheSameDetailsHoweverItIsFed)
{
    const auto records = SignedRecords();
    const KvxRecord& cut = records[IndexOfVideo(records, 60, false)];
    // Keeps the signed bytes up to the middle of the 61st non-key video record, then appends a
    // later recording written on directly after it.
    std::vector<std::uint8_t> bytes(s_signed.begin(), s_signed.begin() + std::ptrdiff_t(cut.offset + cut.TotalSize() / 2));
    const auto later = LaterRecording();
    bytes.insert(bytes.end(), later.begin(), later.end());
    // Where the cut record's header says it ends, now inside the later recording.
    const std::size_t claimedEnd = std::size_t(cut.offset + cut.TotalSize());
    // Guarantees that the largest block size tried still leaves bytes for a second block.
    ASSERT_LT(claimedEnd + 4, bytes.size());
    const auto reference = Check(bytes);
    EXPECT_FALSE(ErrorsOf(reference).empty());
    // Blocks of one and three bytes past the claimed end make the first block stop just after it;
    // 997 gives many small blocks. All must give the same details as the default feeding.
    for (const std::size_t block : {claimedEnd + 1, claimedEnd + 3, std::size_t(997)}) {
        SCOPED_TRACE(block);
        const auto fed = Check(bytes, block);
        ASSERT_EQ(fed.size(), reference.size());
        for (std::size_t i = 0; i < fed.size(); ++i) {
            EXPECT_EQ(fed[i].result, reference[i].result);
            EXPECT_EQ(fed[i].time, reference[i].time);
        }
    }
}

// Records past a gap that the reader does not pass are bytes after the
// recording: changed data at its last record's time, not a loss of frames.
TEST_F(WatermarkStream, RecordingPastAGapOfZerosIsChangedDataAfterTheRecords)
{
    const auto records = SignedRecords();
    const auto recordsEnd = std::ptrdiff_t(records.back().offset + records.back().TotalSize());
    // The records only, with the footer dropped.
    std::vector<std::uint8_t> bytes(s_signed.begin(), s_signed.begin() + recordsEnd);
    // Zeros past the longest gap the reader passes, by 100 KiB, so the later recording lies beyond
    // it.
    bytes.resize(bytes.size() + kvx::kMaxGapBytes + (100u << 10), 0);
    const auto later = LaterRecording();
    bytes.insert(bytes.end(), later.begin(), later.end());
    const auto errors = ErrorsOf(Check(bytes));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].kind, kWatermarkKindRecord);
    EXPECT_EQ(errors[0].result, kWatermarkResultData);
    EXPECT_EQ(errors[0].time, Seconds(records.back()));
}

// A signed recording behind as many zeros as the reader passes or more: the
// detail says what was found, changed data at the start and the recording
// after it, each at its time.
TEST_F(WatermarkStream, SignedRecordingBehindZerosIsChangedDataAtItsStart)
{
    const auto records = SignedRecords();
    // One zero fewer than the reader passes, then exactly that many: both must date the start's
    // Data error at the first record.
    for (const std::size_t zeros : {std::size_t(kvx::kMaxGapBytes - 1), std::size_t(kvx::kMaxGapBytes)}) {
        SCOPED_TRACE(zeros);
        std::vector<std::uint8_t> bytes(zeros, 0);
        bytes.insert(bytes.end(), s_signed.begin(), s_signed.end());
        const auto reports = Check(bytes);
        const auto errors = ErrorsOf(reports);
        ASSERT_FALSE(errors.empty());
        EXPECT_EQ(errors[0].result, kWatermarkResultData);
        EXPECT_EQ(errors[0].time, Seconds(records.front()));
        // The three watermark texts still verify after the zeros.
        EXPECT_EQ(reports.size() - errors.size(), 3u) << "the recording's texts";
        // Every report carries a record's time; none is left at the unknown time.
        for (const Report& report : reports) EXPECT_NE(report.time, kWatermarkTimeUnknown);
    }
}
