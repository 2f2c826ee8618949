/*
 * Support for the export tests. It runs the message loops and waits for posted work to drain, and
 * builds small signed synthetic recordings. It checks clips by parsing their records, verifying
 * the chain and signatures and comparing the key-frame footer with the records. It asks the
 * watermark check whether a file reads as original, and uses libavformat to count or blank video
 * packets in container files. WaitForEnd relies on Settle so that reports queued after the end or
 * stop still reach the listener.
 */
#include "Export/ExportTestSupport.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>

extern "C" {
#include <libavformat/avformat.h>
}

#include "Base/MessageLoopIds.h"
#include "Base/PostTask.h"
#include "Base/SFMessageLoopManager.h"
#include "Base/TextCodec.h"
#include "Base/WorkerLoops.h"
#include "Common/IndexFileStore.h"
#include "KvxWriter/RecordingName.h"
#include "KvxWriter/TestRecorderKey.h"
#include "Platform/PlayModule/Format/KvxChainVerifier.h"
#include "Platform/PlayModule/Format/KvxIndexFooter.h"
#include "Platform/PlayModule/Format/KvxRecordParser.h"
#include "Platform/PlayModule/Stream/IWatermarkCheckListener.h"
#include "Platform/PlayModule/Stream/WatermarkChecker.h"
#include "Support/ProcessUntil.h"

using namespace LumivexBase;

namespace EXPORT_TEST {

void StartLoops()
{
    RegisterGuiLoop();
    StartWorkerLoop(ML_EXPORT);
    StartWorkerLoop(ML_PLAY);
}

void StopLoops()
{
    CSFMessageLoopManager::GetInstance()->ExitMessageLoops();
}

// Declared ahead because WaitForEnd calls it before its definition below.
void Settle(int loopId);

bool WaitForEnd(const CListenerDouble& listener, int ms)
{
    // On timeout this returns false without settling, so late reports may still be queued.
    if (!ProcessUntil([&] { return listener.Finished(); }, ms))
        return false;
    // The export loop and then the GUI loop are drained, so reports posted around the end or stop
    // reach the listener before the test reads it.
    Settle(ML_EXPORT);
    return true;
}

namespace {
// A flag set by a posted task; atomic because another loop's thread sets it while the GUI loop
// polls it.
struct Marker {
    void Run() { done = true; }
    std::atomic<bool> done{false};
};
}  // namespace

void Settle(int loopId)
{
    // Shared ownership keeps the marker valid for the posted task however long it waits.
    auto marker = boost::make_shared<Marker>();
    SF_POST_TASK(loopId, &Marker::Run, marker);
    ProcessUntil([&] { return marker->done.load(); });
    // The GUI loop is then flushed the same way, so tasks the first loop's work posted to it are
    // handled too.
    auto guiMarker = boost::make_shared<Marker>();
    SF_POST_TASK(ML_MAIN, &Marker::Run, guiMarker);
    ProcessUntil([&] { return guiMarker->done.load(); });
}

// Small 160x120 pictures at 256 kbps, a key frame every 2 s, signed with the test recorder's key.
KVX_WRITER::SyntheticOptions SmallOptions(double seconds)
{
    KVX_WRITER::SyntheticOptions options;
    options.seconds = seconds;
    options.width = 160;
    options.height = 120;
    options.gopSeconds = 2;
    options.bitrateKbps = 256;
    options.signer = KVX_WRITER::TestRecorderSigner();
    return options;
}

std::string MakeRecording(const std::string& folder, KVX_WRITER::SyntheticOptions options,
                          const std::string& recorder, int channel, int stream)
{
    // The end is derived from the length; for example, 6 s gives an end 6000 ms after startUtcMs.
    // Both times go into the file name.
    const auto endMs = options.startUtcMs + std::int64_t(options.seconds * 1000);
    const std::string path =
        folder + "/" + KVX_WRITER::RecordingFileName(recorder, channel, stream, options.startUtcMs, endMs);
    // An empty path means the write failed.
    return KVX_WRITER::WriteSyntheticRecording(options, path) ? path : std::string();
}

bool HoldsTheRecordsOf(const std::vector<PLAY_MODULE::KvxRecord>& clip,
                       const std::vector<PLAY_MODULE::KvxRecord>& source,
                       const std::vector<std::pair<std::uint64_t, std::uint64_t>>& ranges)
{
    // The source records whose offset lies in any half-open range [first, second), kept in file
    // order.
    std::vector<const PLAY_MODULE::KvxRecord*> want;
    for (const auto& record : source)
        if (std::any_of(ranges.begin(), ranges.end(),
                        [&](const auto& range) { return range.first <= record.offset && record.offset < range.second; }))
            want.push_back(&record);
    // Offsets are left out of the comparison because a record sits at a different place in the
    // clip than in the source.
    const auto same = [](const PLAY_MODULE::KvxRecord* a, const PLAY_MODULE::KvxRecord& b) {
        return a->header.sequence == b.header.sequence && a->header.timeMs == b.header.timeMs &&
               a->header.digest == b.header.digest && a->payload == b.payload;
    };
    // The sizes are compared first, so std::equal never reads past the clip's end.
    return want.size() == clip.size() && std::equal(want.begin(), want.end(), clip.begin(), same);
}

ClipCheck CheckClip(const std::string& path)
{
    ClipCheck check;
    const std::string bytes = ReadBytes(path);
    // Without a readable footer, every byte of the file counts as records.
    check.recordsEnd = bytes.size();
    std::optional<PLAY_MODULE::CKvxIndexFooter::Contents> footer;
    if (const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC); fd >= 0) {
        footer = PLAY_MODULE::CKvxIndexFooter::ReadFrom(fd, bytes.size());
        check.footer = footer.has_value();
        // With a footer, the records end where its table begins. The parser is fed only that far,
        // so footer bytes are not taken for damaged records.
        check.recordsEnd = footer ? std::size_t(footer->trailer.tableOffset) : bytes.size();
        ::close(fd);
    }
    PLAY_MODULE::CKvxRecordParser parser;
    parser.Feed({reinterpret_cast<const std::uint8_t*>(bytes.data()), check.recordsEnd});
    PLAY_MODULE::CKvxChainVerifier verifier;
    PLAY_MODULE::CKvxIndexFooter noted;
    PLAY_MODULE::KvxRecord record;
    using Result = PLAY_MODULE::CKvxChainVerifier::Result;
    while (parser.Next(record) == PLAY_MODULE::CKvxRecordParser::Status::Record) {
        // A footer is rebuilt from the parsed records and compared with the file's own at the end.
        noted.Note(record.header, record.offset);
        ++check.records;
        check.keyFrames += record.header.IsKeyFrame() ? 1 : 0;
        const Result result = verifier.Check(record);
        // Only Ok and SignatureValid pass; any other result adds one error.
        check.errors += result == Result::Ok || result == Result::SignatureValid ? 0 : 1;
        // This is overwritten for each record, so it reflects the last record alone.
        check.endsSigned = result == Result::SignatureValid;
    }
    // Skipped or leftover bytes add a single error, however many there are.
    check.errors += parser.SkippedBytes() > 0 || parser.PendingBytes() > 0 ? 1 : 0;
    check.footerNamesRecords = footer && noted.Describes(*footer);
    return check;
}

namespace {

// Zeroes a packet's bytes where they stand in the file: at its position or
// just after a chunk header there.
void ZeroPacketBytes(std::string& bytes, const AVPacket& packet)
{
    const auto size = std::size_t(packet.size);
    for (std::size_t at : {std::size_t(packet.pos), std::size_t(packet.pos) + 8}) {
        // The bytes are cleared only where they equal the packet's data. A negative pos, or a span
        // past the end, is passed over, and nothing changes if neither spot matches.
        if (packet.pos >= 0 && at + size <= bytes.size() && bytes.compare(at, size, (const char*)packet.data, size) == 0) {
            std::fill_n(bytes.begin() + std::ptrdiff_t(at), size, '\0');
            return;
        }
    }
}

}  // namespace

bool ZeroVideoPayloads(const std::string& path, double fromSeconds, double toSeconds)
{
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0)
        return false;
    // The edits go into this copy, which is written back once the demuxer has closed the file.
    std::string bytes = ReadBytes(path);
    const int video = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    std::int64_t first = AV_NOPTS_VALUE;
    AVPacket* packet = av_packet_alloc();
    while (video >= 0 && av_read_frame(format, packet) >= 0) {
        const std::int64_t stamp = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        if (packet->stream_index == video && stamp != AV_NOPTS_VALUE) {
            // Times are measured from the smallest video stamp seen so far. For example, with a
            // 1/90000 time base, a stamp 180000 past the first is 2.0 s.
            first = first == AV_NOPTS_VALUE ? stamp : std::min(first, stamp);
            const double at = double(stamp - first) * av_q2d(format->streams[video]->time_base);
            if (at >= fromSeconds && at < toSeconds)
                ZeroPacketBytes(bytes, *packet);
        }
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&format);
    // The file is rewritten even when no video stream was found; its bytes are then unchanged.
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
    return video >= 0;
}

bool ReadsOriginal(const std::string& path)
{
    const std::string text = ReadBytes(path);
    const std::span bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    PLAY_MODULE::CKvxRecordParser parser;
    PLAY_MODULE::CWatermarkChecker checker;
    std::vector<PLAY_MODULE::WatermarkReport> reports;
    PLAY_MODULE::KvxRecord record;
    parser.Feed(bytes);
    // Parsing goes on as long as the parser can step over a cut-off record, so records after it
    // are still checked.
    do {
        while (parser.Next(record) == PLAY_MODULE::CKvxRecordParser::Status::Record)
            checker.Check(record, reports);
    } while (parser.SkipCutOffRecord());
    // Clamped to the file size, so the subspan holding the trailing bytes stays in range.
    const std::uint64_t recordsEnd = std::min<std::uint64_t>(checker.RecordsEnd(), bytes.size());
    checker.Finish(reports, bytes.size(), bytes.subspan(recordsEnd));
    // No reports at all also counts as original.
    return std::all_of(reports.begin(), reports.end(),
                       [](const auto& report) { return report.result == PLAY_MODULE::kWatermarkResultOk; });
}

int CountVideoPackets(const std::string& path, double* seconds)
{
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0)
        return -1;
    if (avformat_find_stream_info(format, nullptr) < 0) {
        avformat_close_input(&format);
        return -1;
    }
    const int video = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    int count = 0;
    std::int64_t first = AV_NOPTS_VALUE;
    std::int64_t last = AV_NOPTS_VALUE;
    AVPacket* packet = av_packet_alloc();
    // With no video stream, video is negative and matches no packet, so the count stays 0 and -1
    // is returned.
    while (av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == video) {
            ++count;
            const std::int64_t stamp = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
            if (first == AV_NOPTS_VALUE)
                first = stamp;
            last = stamp;
        }
        av_packet_unref(packet);
    }
    if (seconds && video >= 0 && first != AV_NOPTS_VALUE)
        *seconds = double(last - first + 1) * av_q2d(format->streams[video]->time_base);
    av_packet_free(&packet);
    avformat_close_input(&format);
    return video >= 0 ? count : -1;
}

std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    // The error-code form makes a missing folder give an empty list instead of throwing.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        names.push_back(entry.path().filename().string());
    // Sorted, so tests can pick names by position.
    std::sort(names.begin(), names.end());
    return names;
}

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that does not open gives an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void RemoveKeptIndex(const std::string& recordingPath)
{
    std::error_code error;
    // The error is ignored, so a recording with no kept index is not a failure.
    std::filesystem::remove(SF_SOFT_BASE::WideToUtf8(GetIndexFilePath(SF_SOFT_BASE::Utf8ToWide(recordingPath))), error);
}

}  // namespace EXPORT_TEST
