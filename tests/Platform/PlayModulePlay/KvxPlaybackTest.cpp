/*
 * Tests playback of a synthetic KVX recording through CPlayModule. The suite writes one recording
 * into a shared sample folder, and the tests read it: 6 s, 320x240, 25 fps, a key frame every 2 s.
 * Each test gets a fresh listener and module. Tests that need key-frame lookups or index bytes
 * first wait for the listener's refFinished count, then play, seek, step or record and compare
 * what the listener saw with the file's records. Some tests write edited copies of the file into
 * the same folder: footer edits, a key-frame byte range, overwritten bytes.
 */
#include "RecordingListener.h"
#include "TestClocks.h"

#include "Platform/PlayModule/Format/KvxChainVerifier.h"
#include "Platform/PlayModule/PlayModule.h"
#include "Platform/PlayModule/Support/FooterEdits.h"
#include "Platform/PlayModule/Support/SampleFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

using namespace PLAY_MODULE;
using namespace PlayModuleTest;
using PLAY_MODULE_TEST::CSampleFolder;

namespace {

// A whole second, so kStartMs / 1000 is exact and the second-based calls (Seek, GetFileStartTime)
// land on frame 0.
constexpr std::int64_t kStartMs = 1451703845000;  // 2016-01-02 03:04:05 UTC

// With the default 6 s: 6 x 25 = 150 frames 40 ms apart, key frames at 0, 2 and 4 s, and 50 frames
// per key-frame group. The tests below check these numbers.
KVX_WRITER::SyntheticOptions SmallRecording(double seconds = 6)
{
    KVX_WRITER::SyntheticOptions options;
    options.startUtcMs = kStartMs;
    options.seconds = seconds;
    options.width = 320;
    options.height = 240;
    options.fps = 25;
    options.gopSeconds = 2;
    options.bitrateKbps = 256;
    return options;
}

class KvxPlayback : public ::testing::Test {
protected:
    // Made once per suite, so each test opens the same file rather than writing its own.
    static void SetUpTestSuite()
    {
        s_folder = new CSampleFolder;
        s_path = s_folder->MakeKvx(SmallRecording());
    }
    static void TearDownTestSuite()
    {
        delete s_folder;
        s_folder = nullptr;
    }
    // The render type is set through a static call, so a setting left by an earlier test could
    // otherwise carry over.
    void SetUp() override
    {
        CPlayModule::SetRenderType(PM_RENDER_QT);
        // MakeKvx yields an empty path on failure; stopping here keeps a test from opening an
        // empty name.
        ASSERT_FALSE(s_path.empty());
    }

    bool OpenFast(const std::string& path)
    {
        // Set before Open, so the play that follows runs on the rushing source rather than the
        // wall clock. True when Open returns nonzero.
        module->SetTimeSource(std::make_shared<RushingTimeSource>());
        return module->Open(path.c_str()) != 0;
    }

    static CSampleFolder* s_folder;
    static std::string s_path;
    RecordingListener listener;
    // Declared after listener, so it is destroyed first and never calls back into a destroyed
    // listener.
    std::unique_ptr<CPlayModule> module = std::make_unique<CPlayModule>(&listener);
};

CSampleFolder* KvxPlayback::s_folder = nullptr;
std::string KvxPlayback::s_path;

// A two-call read: a null buffer asks only for the size, then a buffer of that size is filled. The
// result is empty when the size is zero or the second call fails.
std::vector<std::uint8_t> IndexBytes(CPlayModule& module)
{
    unsigned size = 0;
    module.GetRefValue(nullptr, &size);
    std::vector<std::uint8_t> bytes(size);
    if (size == 0 || !module.GetRefValue(bytes.data(), &size))
        bytes.clear();
    return bytes;
}

}  // namespace

TEST_F(KvxPlayback, PlaysToTheEndWithItsOwnTimesAndOverlays)
{
    ASSERT_TRUE(OpenFast(s_path));
    ASSERT_EQ(1, module->OpenIVSTrack());
    ASSERT_EQ(1, module->Play(nullptr));
    ASSERT_TRUE(listener.WaitForEnd());

    // 6 s x 25 fps = 150 frames.
    EXPECT_EQ(150u, listener.FrameCount());
    EXPECT_EQ(1, module->IsGetFileTimeInfo());
    EXPECT_EQ(unsigned(kStartMs / 1000), module->GetFileStartTime());
    EXPECT_EQ(unsigned(kStartMs / 1000 + 6), module->GetFileEndTime());
    EXPECT_EQ(1, listener.timeReports.load());
    EXPECT_EQ(unsigned(kStartMs / 1000), listener.reportedStart.load());
    EXPECT_GT(listener.overlayBlocks.load(), 0);
    // Audio and overlay blocks are counted as stream blocks too, so the stream count exceeds the
    // video count.
    EXPECT_GT(listener.streamBlocks.load(), listener.videoBlocks.load());
    const auto records = PLAY_MODULE_TEST::ReadAllRecords(s_path);  // the key-frame footer is no stream data
    EXPECT_EQ(std::int64_t(records.back().offset + records.back().TotalSize()), listener.streamBytes.load());
    const auto frames = listener.Frames();
    EXPECT_EQ(kStartMs, frames.front().absMs);
    // The last of 150 frames is 149 x 40 = 5960 ms after the first.
    EXPECT_EQ(kStartMs + 149 * 40, frames.back().absMs);

    MEDIA_INFO info;
    ASSERT_EQ(1, module->GetMediaInfo(&info));
    EXPECT_EQ(320, info.nWidth);
    EXPECT_EQ(240, info.nHeight);
    EXPECT_EQ(25, info.nFrameRate);
    EXPECT_NE(0, info.nAudioCodec);
}

TEST_F(KvxPlayback, ExactSeekByAbsoluteTimeAndKeyFramePositions)
{
    ASSERT_EQ(1, module->Open(s_path.c_str()));
    // Waits so that the key-frame lookups below run against the finished index.
    ASSERT_TRUE(listener.WaitFor([&] { return listener.refFinished > 0; }));
    EXPECT_EQ(1, listener.refResult.load());
    ASSERT_EQ(1, module->Play(nullptr));
    module->Pause();
    // 3 s lies in the group that starts at the 2 s key frame, so the exact seek must decode from
    // 2000 up to the frame stamped 3000.
    ASSERT_EQ(1, module->Seek(unsigned(kStartMs / 1000) + 3, 1));
    ASSERT_TRUE(listener.WaitFor([&] { return listener.LastFrame().stampMs == 3000; }));
    EXPECT_EQ(kStartMs + 3000, module->GetCurrentPlayTimeMs());

    FRAME_POS key, next, last;
    ASSERT_EQ(1, module->GetKeyFramePos(unsigned(kStartMs / 1000) + 3, &key));
    ASSERT_EQ(1, module->GetNextKeyFramePos(unsigned(kStartMs / 1000) + 3, &next));
    ASSERT_EQ(1, module->GetNextKeyFramePos(unsigned(kStartMs / 1000) + 5, &last));
    // Key frames at 0, 2 and 4 s: for 3 s the key at or before is 2 s and the next is 4 s.
    EXPECT_EQ(kStartMs + 2000, key.nFrameTimeMs);
    EXPECT_EQ(kStartMs + 4000, next.nFrameTimeMs);
    EXPECT_LT(key.nFilePos, next.nFilePos);
    const auto records = PLAY_MODULE_TEST::ReadAllRecords(s_path);
    // Past the last key frame: where the records end (the footer follows).
    EXPECT_EQ(std::int64_t(records.back().offset + records.back().TotalSize()), last.nFilePos);
    // The match must be a key-frame record at the time the lookup reported, not just any record at
    // that offset.
    bool keyFound = false;
    for (const auto& record : records)
        if (std::int64_t(record.offset) == key.nFilePos)
            keyFound = record.header.IsKeyFrame() && record.header.timeMs == kStartMs + 2000;
    EXPECT_TRUE(keyFound);
}

// A footer that leaves out the first key frame is not the index: exact
// seeks into the first group show their own second, and the first key frame
// is where the file starts.
TEST_F(KvxPlayback, FooterLeavingOutTheFirstKeyFrameIsNotTheIndex)
{
    const std::string path = s_folder->File("first_left_out.kvx");
    ASSERT_TRUE(PLAY_MODULE_TEST::WriteFileBytes(
        path, PLAY_MODULE_TEST::WithFooterEdit(PLAY_MODULE_TEST::ReadFileBytes(s_path),
                                               PLAY_MODULE_TEST::FooterEdit::FirstLeftOut)));
    ASSERT_EQ(1, module->Open(path.c_str()));
    ASSERT_TRUE(listener.WaitFor([&] { return listener.refFinished > 0; }));
    FRAME_POS key;
    ASSERT_EQ(1, module->GetKeyFramePos(unsigned(kStartMs / 1000), &key));
    EXPECT_EQ(0, key.nFilePos);
    EXPECT_EQ(kStartMs, key.nFrameTimeMs);
    ASSERT_EQ(1, module->Play(nullptr));
    module->Pause();
    // Both seconds fall in the first group (0 to 2 s), whose key frame the edited footer leaves
    // out.
    for (const unsigned second : {0u, 1u}) {
        SCOPED_TRACE(second);
        ASSERT_EQ(1, module->Seek(unsigned(kStartMs / 1000) + second, 1));
        EXPECT_TRUE(listener.WaitFor([&] { return listener.LastFrame().stampMs == second * 1000; }));
        EXPECT_EQ(kStartMs + second * 1000, module->GetCurrentPlayTimeMs());
    }
}

TEST_F(KvxPlayback, IndexBytesComeBackAndSpareTheScanUnlessDamaged)
{
    ASSERT_EQ(1, module->Open(s_path.c_str()));
    ASSERT_TRUE(listener.WaitFor([&] { return listener.refFinished > 0; }));
    // 1: the module built the index itself. After bytes handed in through SetRefValue, it reports
    // 2.
    EXPECT_EQ(1, module->GetIndexOrigin());
    std::vector<std::uint8_t> bytes = IndexBytes(*module);
    ASSERT_FALSE(bytes.empty());
    unsigned shortLength = 4;
    std::uint8_t tiny[4];
    // Too small a buffer: the call fails but writes back the length it needs.
    EXPECT_EQ(0, module->GetRefValue(tiny, &shortLength));
    EXPECT_EQ(bytes.size(), shortLength);
    module->Close();

    RecordingListener second;
    CPlayModule reopened(&second);
    ASSERT_EQ(1, reopened.SetRefValue(bytes.data(), unsigned(bytes.size())));
    ASSERT_EQ(1, reopened.Open(s_path.c_str()));
    ASSERT_TRUE(second.WaitFor([&] { return second.refFinished > 0; }));
    EXPECT_EQ(2, reopened.GetIndexOrigin());
    EXPECT_EQ(bytes, IndexBytes(reopened));

    std::vector<std::uint8_t> damaged = bytes;
    // One flipped bit: SetRefValue refuses the bytes (returns 0), so the module scans again and
    // the origin stays 1.
    damaged[damaged.size() / 2] ^= 0x40;
    RecordingListener third;
    CPlayModule rescanned(&third);
    EXPECT_EQ(0, rescanned.SetRefValue(damaged.data(), unsigned(damaged.size())));
    ASSERT_EQ(1, rescanned.Open(s_path.c_str()));
    ASSERT_TRUE(third.WaitFor([&] { return third.refFinished > 0; }));
    EXPECT_EQ(1, rescanned.GetIndexOrigin());
}

TEST_F(KvxPlayback, ForeignIndexBytesAreIgnored)
{
    // A 3 s recording under another name and a different number, so its index bytes belong to
    // another file.
    const std::string other = s_folder->MakeKvx(SmallRecording(3), true, "Cam02", 2);
    {
        RecordingListener first;
        CPlayModule module(&first);
        ASSERT_EQ(1, module.Open(other.c_str()));
        ASSERT_TRUE(first.WaitFor([&] { return first.refFinished > 0; }));
        const auto bytes = IndexBytes(module);
        // this-> is needed because the local module shadows the fixture's member. SetRefValue
        // accepts the bytes here; the check that they belong elsewhere shows only on Open.
        ASSERT_EQ(1, this->module->SetRefValue(const_cast<std::uint8_t*>(bytes.data()),
                                               unsigned(bytes.size())));
    }
    ASSERT_EQ(1, module->Open(s_path.c_str()));
    ASSERT_TRUE(listener.WaitFor([&] { return listener.refFinished > 0; }));
    EXPECT_EQ(1, module->GetIndexOrigin());
}

TEST_F(KvxPlayback, AKeyFrameToKeyFrameByteRangePlays)
{
    ASSERT_EQ(1, module->Open(s_path.c_str()));
    ASSERT_TRUE(listener.WaitFor([&] { return listener.refFinished > 0; }));
    FRAME_POS from, to;
    // At 2 s the range runs from the key frame at 2 s to the one at 4 s: one whole group.
    ASSERT_EQ(1, module->GetKeyFramePos(unsigned(kStartMs / 1000) + 2, &from));
    ASSERT_EQ(1, module->GetNextKeyFramePos(unsigned(kStartMs / 1000) + 2, &to));
    const auto all = PLAY_MODULE_TEST::ReadFileBytes(s_path);
    const std::string range = s_folder->File("range.kvx");
    ASSERT_TRUE(PLAY_MODULE_TEST::WriteFileBytes(
        range, std::vector<std::uint8_t>(all.begin() + from.nFilePos, all.begin() + to.nFilePos)));

    RecordingListener rangeListener;
    CPlayModule rangeModule(&rangeListener);
    rangeModule.SetTimeSource(std::make_shared<RushingTimeSource>());
    ASSERT_EQ(1, rangeModule.Open(range.c_str()));
    ASSERT_EQ(1, rangeModule.Play(nullptr));
    ASSERT_TRUE(rangeListener.WaitForEnd());
    // One group: 2 s x 25 fps = 50 frames, and the copy's start time is that of its first record,
    // 2 s in.
    EXPECT_EQ(50u, rangeListener.FrameCount());
    EXPECT_EQ(unsigned(kStartMs / 1000) + 2, rangeModule.GetFileStartTime());
}

TEST_F(KvxPlayback, ANativeRecordingPlaysBackAndKeepsItsWatermark)
{
    const std::string copy = s_folder->File("copy.kvx");
    ASSERT_TRUE(OpenFast(s_path));
    ASSERT_EQ(1, module->StartDataRecord(copy.c_str(), 0));
    // A second start while already recording is refused, as is a second stop below.
    EXPECT_EQ(0, module->StartDataRecord(copy.c_str(), 0));
    ASSERT_EQ(1, module->Play(nullptr));
    ASSERT_TRUE(listener.WaitForEnd());
    ASSERT_EQ(1, module->StopDataRecord());
    EXPECT_EQ(0, module->StopDataRecord());

    const auto records = PLAY_MODULE_TEST::ReadAllRecords(copy);
    // The copy also holds audio and overlay records, so it has more than the 150 video records.
    ASSERT_GT(records.size(), 150u);
    // One verifier checks each record in file order.
    CKvxChainVerifier verifier;
    int signatures = 0;
    for (const auto& record : records) {
        const auto result = verifier.Check(record);
        EXPECT_TRUE(result == CKvxChainVerifier::Result::Ok ||
                    result == CKvxChainVerifier::Result::SignatureValid)
            << int(result) << " at " << record.offset;
        signatures += result == CKvxChainVerifier::Result::SignatureValid;
    }
    EXPECT_GE(signatures, 3);

    RecordingListener playback;
    CPlayModule copyModule(&playback);
    copyModule.SetTimeSource(std::make_shared<RushingTimeSource>());
    ASSERT_EQ(1, copyModule.Open(copy.c_str()));
    ASSERT_EQ(1, copyModule.Play(nullptr));
    ASSERT_TRUE(playback.WaitForEnd());
    EXPECT_EQ(150u, playback.FrameCount());
}

TEST_F(KvxPlayback, DamagedRecordingPlaysUpToTheDamageAndPastIt)
{
    auto bytes = PLAY_MODULE_TEST::ReadFileBytes(s_path);
    // 3000 bytes from the middle are overwritten with a pattern, wrecking the records there but
    // leaving those after them intact.
    for (std::size_t i = bytes.size() / 2; i < bytes.size() / 2 + 3000; ++i)
        bytes[i] = std::uint8_t(i * 7);
    const std::string damaged = s_folder->File("damaged.kvx");
    ASSERT_TRUE(PLAY_MODULE_TEST::WriteFileBytes(damaged, bytes));
    ASSERT_TRUE(OpenFast(damaged));
    ASSERT_EQ(1, module->Play(nullptr));
    ASSERT_TRUE(listener.WaitForEnd());
    const auto frames = listener.Frames();
    ASSERT_GT(frames.size(), 100u);
    // Some frames are lost to the damage, but play resumes after it: the first frame is 0 and the
    // last is 5960 as in the undamaged file.
    EXPECT_LT(frames.size(), 150u);
    EXPECT_EQ(0, frames.front().stampMs);
    EXPECT_EQ(149 * 40, frames.back().stampMs);
}

TEST_F(KvxPlayback, StepsAndReversePlayAcrossKeyFrames)
{
    ASSERT_TRUE(OpenFast(s_path));
    ASSERT_EQ(1, module->Play(nullptr));
    module->Pause();
    const unsigned start = unsigned(kStartMs / 1000);
    // A step's call waits a bounded while for its picture: a slow machine
    // (a sanitizer's build) may show it later.
    const auto shows = [&](std::int64_t stampMs) {
        return listener.WaitFor([&] { return listener.LastFrame().stampMs == stampMs; });
    };
    ASSERT_EQ(1, module->Seek(start + 4, 1));
    EXPECT_TRUE(shows(4000)) << listener.LastFrame().stampMs;
    // 4000 is a key frame, so stepping back to 3960 means decoding the earlier group from its key
    // frame at 2 s.
    ASSERT_EQ(1, module->StepBackward());
    EXPECT_TRUE(shows(3960)) << listener.LastFrame().stampMs;
    ASSERT_EQ(1, module->StepForward());
    ASSERT_EQ(1, module->StepForward());
    EXPECT_TRUE(shows(4040)) << listener.LastFrame().stampMs;

    listener.ClearFrames();
    ASSERT_EQ(1, module->PlayBackward());
    module->Resume();
    ASSERT_TRUE(listener.WaitForEnd());
    const auto frames = listener.Frames();
    // From 4040 backward the first frame shown is 4000, then every frame down to 0: 4000 / 40 + 1
    // = 101.
    ASSERT_EQ(101u, frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i)
        EXPECT_EQ(4000 - std::int64_t(i) * 40, frames[i].stampMs) << i;
}

TEST_F(KvxPlayback, SeekToTheStartSecondOfARecordingStartingMidSecond)
{
    KVX_WRITER::SyntheticOptions options = SmallRecording(3);
    // The first frame is 600 ms into its second, and GetFileStartTime rounds down to that second.
    options.startUtcMs = kStartMs + 600;
    const std::string path = s_folder->MakeKvx(options, true, "MidSecond");
    ASSERT_FALSE(path.empty());
    ASSERT_EQ(1, module->Open(path.c_str()));
    ASSERT_EQ(unsigned(kStartMs / 1000), module->GetFileStartTime());
    ASSERT_EQ(1, module->Play(nullptr));
    module->Pause();
    ASSERT_EQ(1, module->Seek(unsigned(kStartMs / 1000) + 2, 1));
    // Second +2 is 2000 ms past the start second, which is 2000 - 600 = 1400 ms into the file.
    ASSERT_TRUE(listener.WaitFor([&] { return listener.LastFrame().stampMs == 1400; }));
    // The start second holds the first frame: seeking to it shows that frame.
    ASSERT_EQ(1, module->Seek(module->GetFileStartTime(), 1));
    EXPECT_TRUE(listener.WaitFor([&] { return listener.LastFrame().stampMs == 0; }));
    // The start second lies before the first frame, so the seek shows that frame at its own time,
    // 600 ms in.
    EXPECT_EQ(kStartMs + 600, module->GetCurrentPlayTimeMs());
    // A second before the start is outside the file.
    EXPECT_EQ(0, module->Seek(module->GetFileStartTime() - 1, 1));
}
