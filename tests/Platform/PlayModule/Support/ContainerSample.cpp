/*
 * Builds sample video files for tests. EncodePart codes test-pattern frames, possibly in several
 * parts with their own B-frame and open-group settings. MakeContainerSample adds filler to every
 * frame and picks a writer: CProgramStreamMuxer for ".ps", libavformat for AVI, MP4 and TS. When a
 * TS clock steps back and the shift is not limited to one frame, it writes two TS files and
 * appends one to the other. The options shape the stamps: a clock start, a shifted frame or run of
 * frames, frames without stamps, parameter sets kept everywhere, at the start or nowhere, and a
 * creation time.
 */
#include "Platform/PlayModule/Support/ContainerSample.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

#include "KvxWriter/TestPattern.h"
#include "KvxWriter/VideoEncoder.h"
#include "Platform/PlayModule/Source/AnnexB.h"
#include "Platform/PlayModule/Support/ProgramStreamMuxer.h"

namespace PLAY_MODULE_TEST {

using PLAY_MODULE::kvx::VideoCodec;

namespace {

// One coded access unit, kept in coded order.
struct CodedFrame {
    std::vector<std::uint8_t> data;
    // The display position counted across all parts, so with B frames it does not follow the
    // vector order.
    std::int64_t index = 0;
    bool key = false;
    int part = 0;  // the part with a decoding delay of its own
};

struct Part {
    bool openGroups = false;
    int bFrames = 0;
};

// Codes `seconds` of the pattern after `frames`, counting on from them.
bool EncodePart(const ContainerSampleOptions& o, const Part& part, int partNumber, std::vector<CodedFrame>& frames)
{
    KVX_WRITER::CVideoEncoder encoder;
    KVX_WRITER::CVideoEncoder::Settings s;
    s.codec = o.codec;
    s.width = o.width;
    s.height = o.height;
    s.fps = o.fps;
    // Group length in frames, rounded and at least 1. For example, 2 s at 25 fps gives 50.
    s.gop = std::max(1, static_cast<int>(std::lround(o.gopSeconds * o.fps)));
    s.bFrames = part.bFrames;
    s.openGroups = part.openGroups;
    if (!encoder.Open(s, nullptr)) return false;
    // Numbering continues from the frames already coded, so indexes and painted times run on
    // across parts.
    const auto first = static_cast<std::int64_t>(frames.size());
    // The encoder hands back its own display index i, which is offset by first.
    const auto sink = [&](std::int64_t i, std::span<const std::uint8_t> d, bool key) {
        frames.push_back({{d.begin(), d.end()}, first + i, key, partNumber});
    };
    const auto count = static_cast<std::int64_t>(std::llround(o.seconds * o.fps));
    for (std::int64_t i = 0; i < count; ++i) {
        // Paints the frame number and its time in ms (integer division), for example frame 50 at
        // 25 fps is 2000 ms.
        KVX_WRITER::CTestPattern::Paint(encoder.Picture(), first + i, (first + i) * 1000 / o.fps);
        encoder.Encode(i, sink);
    }
    // Finish flushes the frames the encoder still holds for reordering.
    encoder.Finish(sink);
    return true;
}

std::vector<CodedFrame> EncodeFrames(const ContainerSampleOptions& o)
{
    // One part per joinedPartsOpen entry, then one per joinedPartsBFrames entry. With neither, a
    // single part uses the base options.
    std::vector<Part> parts;
    for (const bool open : o.joinedPartsOpen) parts.push_back({open, o.bFrames});
    for (const int bFrames : o.joinedPartsBFrames) parts.push_back({o.openGroups, bFrames});
    if (parts.empty()) parts.push_back({o.openGroups, o.bFrames});
    std::vector<CodedFrame> frames;
    for (std::size_t p = 0; p < parts.size(); ++p)
        if (!EncodePart(o, parts[p], o.joinedPartsBFrames.empty() ? 0 : int(p), frames)) return {};
    return frames;
}

// What o.stampShift adds to the frame shown index-th, in units of 1/rate s:
// to its presentation time, and to its decoding time too where not alone.
std::pair<std::int64_t, std::int64_t> StampShift(const ContainerSampleOptions& o, int index, std::int64_t rate)
{
    const auto& shift = o.stampShift;
    // Nothing is shifted when from is negative, before from, or, for an alone shift, on any frame
    // other than from.
    if (shift.from < 0 || index < shift.from || (shift.alone && index != shift.from)) return {0, 0};
    // For example, -5000 ms is -450000 units at 90000 Hz or -125 at 25 fps.
    const std::int64_t units = shift.ms * rate / 1000;
    return {units, shift.alone ? 0 : units};
}

bool WriteProgramStream(const std::string& path, const ContainerSampleOptions& o,
                        const std::vector<CodedFrame>& frames)
{
    CProgramStreamMuxer muxer;
    if (!muxer.Open(path, o.codec)) return false;
    for (const CodedFrame& f : frames) {
        // Every unstampedEvery-th non-key frame by index is written with -1 for both stamps,
        // meaning it has none.
        const bool unstamped = o.unstampedEvery > 0 && !f.key && f.index % o.unstampedEvery == 0;
        // A 90 kHz stamp with an integer frame period (3600 at 25 fps), starting at 1 s plus the
        // clock start. The pts and dts differ only by the shift.
        const std::int64_t stamp = 90000 / o.fps * f.index + 90000 + o.clockStartMs * 90;
        const auto [pts, dts] = StampShift(o, f.index, 90000);
        // Keeps the low 33 bits, the width of MPEG stamps, so 2^33 wraps to 0.
        const auto wrapped = [](std::int64_t time) { return time & ((std::int64_t(1) << 33) - 1); };
        if (!muxer.WriteFrame(f.data, unstamped ? -1 : wrapped(stamp + pts), unstamped ? -1 : wrapped(stamp + dts),
                              f.key))
            return false;
    }
    return muxer.Close();
}

void SetCreationTime(AVFormatContext* ctx, std::int64_t utcMs)
{
    const std::time_t t = static_cast<std::time_t>(utcMs / 1000);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &tm);
    // Appends the milliseconds as microseconds, so 250 ms becomes ".250000Z".
    std::snprintf(text + std::strlen(text), sizeof text - std::strlen(text), ".%06dZ",
                  static_cast<int>(utcMs % 1000) * 1000);
    av_dict_set(&ctx->metadata, "creation_time", text, 0);
}

// The access unit without its parameter sets.
std::vector<std::uint8_t> WithoutParameterSets(const std::vector<std::uint8_t>& unit, VideoCodec codec)
{
    std::vector<std::uint8_t> out;
    for (const PLAY_MODULE::AnnexBUnit& nal : PLAY_MODULE::SplitAnnexB(unit, codec)) {
        // Parameter sets are NAL types 7-8 (SPS, PPS) in H.264 and 32-34 (VPS, SPS, PPS) in HEVC.
        const bool set = codec == VideoCodec::H264 ? (nal.type == 7 || nal.type == 8) : (nal.type >= 32 && nal.type <= 34);
        if (set) continue;
        // Each kept unit is written again with a 4-byte start code.
        out.insert(out.end(), {0, 0, 0, 1});
        out.insert(out.end(), nal.bytes.begin(), nal.bytes.end());
    }
    return out;
}

// A filler data unit of about bytes, which decoders step over.
void AddFiller(std::vector<std::uint8_t>& unit, VideoCodec codec, std::size_t bytes)
{
    if (bytes == 0) return;
    unit.insert(unit.end(), {0, 0, 0, 1});
    // The filler NAL is type 12 with a one-byte header in H.264. In HEVC it is type 38 with a
    // two-byte header and temporal id plus one set to 1.
    if (codec == VideoCodec::H264)
        unit.push_back(12);
    else
        unit.insert(unit.end(), {38 << 1, 1});
    // The 0xFF payload is followed by the 0x80 trailing byte. The unit adds bytes plus 4
    // start-code bytes, the header and 1.
    unit.insert(unit.end(), bytes, 0xFF);
    unit.push_back(0x80);
}

struct Stamps {
    std::int64_t pts = 0;
    std::int64_t dts = 0;
};

// Frames in coded order, each part's decoded as far ahead of its shown
// times as its furthest reordered frame needs. A part that would then be
// decoded before the one ahead of it ends is moved on in time.
std::vector<Stamps> FrameStamps(const std::vector<CodedFrame>& frames)
{
    std::vector<Stamps> stamps(frames.size());
    std::int64_t shift = 0;
    for (std::size_t begin = 0, end = 0; begin < frames.size(); begin = end) {
        std::int64_t delay = 0;
        // The delay is the largest coded position minus display index. For coded indexes 0 3 1 2
        // it is 1, giving dts -1 0 1 2 against pts 0 3 1 2, so dts never passes pts.
        for (end = begin; end < frames.size() && frames[end].part == frames[begin].part; ++end)
            delay = std::max(delay, std::int64_t(end) - frames[end].index);
        if (begin > 0)
            shift = std::max(shift, stamps[begin - 1].dts + 1 - (std::int64_t(begin) - delay));
        for (std::size_t i = begin; i < end; ++i)
            stamps[i] = {frames[i].index + shift, std::int64_t(i) - delay + shift};
    }
    return stamps;
}

// Writes frames [begin, end), their stamps moved on by baseUnits (1/fps s).
bool WriteWithLibavformat(const std::string& path, ContainerKind kind, const ContainerSampleOptions& o,
                          const std::vector<CodedFrame>& frames, std::size_t begin, std::size_t end,
                          std::int64_t baseUnits)
{
    // Any kind but Avi or Mp4 is written as mpegts; Ps never reaches here.
    const char* format = kind == ContainerKind::Avi ? "avi" : kind == ContainerKind::Mp4 ? "mp4" : "mpegts";
    AVFormatContext* ctx = nullptr;
    if (avformat_alloc_output_context2(&ctx, nullptr, format, path.c_str()) < 0) return false;
    AVStream* st = avformat_new_stream(ctx, nullptr);
    st->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
    st->codecpar->codec_id = o.codec == VideoCodec::H264 ? AV_CODEC_ID_H264 : AV_CODEC_ID_HEVC;
    st->codecpar->width = o.width;
    st->codecpar->height = o.height;
    st->time_base = {1, o.fps};
    st->avg_frame_rate = {o.fps, 1};
    using Sets = ContainerSampleOptions::ParameterSets;
    if (o.parameterSets == Sets::Everywhere) {
        const auto params = PLAY_MODULE::ExtractParameterSets(frames.front().data, o.codec);
        // libavformat needs extradata padded with AV_INPUT_BUFFER_PADDING_SIZE zero bytes. The
        // sets are taken from the first frame.
        st->codecpar->extradata = static_cast<std::uint8_t*>(av_mallocz(params.size() + AV_INPUT_BUFFER_PADDING_SIZE));
        std::copy(params.begin(), params.end(), st->codecpar->extradata);
        st->codecpar->extradata_size = static_cast<int>(params.size());
    }
    if (o.creationUtcMs >= 0) SetCreationTime(ctx, o.creationUtcMs);
    // The header is written only if the file opened.
    bool ok = avio_open(&ctx->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(ctx, nullptr) >= 0;
    AVPacket* pkt = av_packet_alloc();
    // Stamps are computed over all frames, so a range [begin, end) keeps its place in the whole
    // sequence.
    const std::vector<Stamps> stamps = FrameStamps(frames);
    for (std::size_t i = begin; ok && i < end; ++i) {
        // With AtStart, only the first frame written keeps its sets; otherwise they are stripped
        // unless Everywhere.
        const bool keepSets = o.parameterSets == Sets::Everywhere || (o.parameterSets == Sets::AtStart && i == begin);
        const std::vector<std::uint8_t> data = keepSets ? frames[i].data : WithoutParameterSets(frames[i].data, o.codec);
        av_new_packet(pkt, static_cast<int>(data.size()));
        std::copy(data.begin(), data.end(), pkt->data);
        const auto [pts, dts] = StampShift(o, frames[i].index, o.fps);
        pkt->pts = stamps[i].pts + pts + baseUnits;
        pkt->dts = stamps[i].dts + dts + baseUnits;
        pkt->duration = 1;
        pkt->flags = frames[i].key ? AV_PKT_FLAG_KEY : 0;
        // The muxer may change time_base in avformat_write_header, so the stamps are rescaled from
        // 1/fps units.
        av_packet_rescale_ts(pkt, {1, o.fps}, st->time_base);
        ok = av_interleaved_write_frame(ctx, pkt) >= 0;
        av_packet_unref(pkt);
    }
    av_packet_free(&pkt);
    // The trailer is written only if the file was opened, and a failure there also fails the call.
    if (ctx->pb) ok = av_write_trailer(ctx) >= 0 && ok;
    avio_closep(&ctx->pb);
    avformat_free_context(ctx);
    return ok;
}

// A ".ts" whose clock is set back inside it: a muxer takes no decoding time
// that goes back, so the stream after the step is muxed on its own and
// appended, as a recorder restarting its stream writes it. Every stamp is
// moved on to stay positive.
bool WriteTsSetBack(const std::string& path, const ContainerSampleOptions& o, const std::vector<CodedFrame>& frames)
{
    // The first coded frame whose display index reaches the shift starts the second file.
    const auto step = static_cast<std::size_t>(
        std::find_if(frames.begin(), frames.end(), [&](const CodedFrame& f) { return f.index >= o.stampShift.from; }) -
        frames.begin());
    // The base in frames is 1 s, minus the (negative) shift, plus the clock start. At 25 fps with
    // -5000 ms it is 25 + 125 = 150, so the shifted stamps stay positive.
    const std::int64_t base = o.fps - o.stampShift.ms * o.fps / 1000 + o.clockStartMs * o.fps / 1000;
    const std::string tail = path + ".tail";
    bool ok = WriteWithLibavformat(path, ContainerKind::Ts, o, frames, 0, step, base) &&
              WriteWithLibavformat(tail, ContainerKind::Ts, o, frames, step, frames.size(), base);
    if (ok) {
        std::ifstream in(tail, std::ios::binary);
        std::ofstream out(path, std::ios::binary | std::ios::app);
        out << in.rdbuf();
        ok = bool(out);
    }
    // The side file is removed whether or not writing succeeded.
    std::remove(tail.c_str());
    return ok;
}

}  // namespace

const char* ContainerExtension(ContainerKind kind)
{
    switch (kind) {
    case ContainerKind::Avi: return ".avi";
    case ContainerKind::Mp4: return ".mp4";
    case ContainerKind::Ps: return ".ps";
    case ContainerKind::Ts: return ".ts";
    }
    // Reached only for a value outside the enumerators.
    return "";
}

bool MakeContainerSample(const std::string& path, ContainerKind kind, const ContainerSampleOptions& o)
{
    auto frames = EncodeFrames(o);
    if (frames.empty()) return false;
    for (CodedFrame& frame : frames) AddFiller(frame.data, o.codec, o.fillerBytes);
    if (kind == ContainerKind::Ps) return WriteProgramStream(path, o, frames);
    const auto& shift = o.stampShift;
    // Only a TS whose shift goes back and covers every frame from its start takes the split path.
    if (kind == ContainerKind::Ts && shift.from >= 0 && shift.ms < 0 && !shift.alone)
        return WriteTsSetBack(path, o, frames);
    // The clock start in frames, for example 2000 ms at 25 fps gives 50.
    return WriteWithLibavformat(path, kind, o, frames, 0, frames.size(), o.clockStartMs * o.fps / 1000);
}

}  // namespace PLAY_MODULE_TEST
