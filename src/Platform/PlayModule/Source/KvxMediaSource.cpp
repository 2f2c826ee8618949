#include "Platform/PlayModule/Source/KvxMediaSource.h"

#include "Platform/PlayModule/Format/KvxAudioPayload.h"
#include "Platform/PlayModule/Source/KeyFrameLookup.h"
#include "Platform/PlayModule/Source/KvxIndexScanner.h"
#include "Platform/PlayModule/Source/VideoTimeSpan.h"
#include "Platform/PlayModule/Engine/FrameTimeline.h"
#include "Platform/PlayModule/Format/KvxRecord.h"
#include "Platform/PlayModule/Format/KvxVideoPayload.h"

#include <algorithm>
#include <cstring>
#include <iterator>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

namespace PLAY_MODULE {

namespace {

constexpr int kHeadRecordLimit = 4096;
// After the first key frame, the head is read this long for a sound record.
constexpr std::int64_t kAudioWaitMs = 1000;
// Tails searched for the last picture, shortest first.
constexpr std::uint64_t kTailBytes[] = {192u << 10, 4u << 20};
// Bytes read at most for the head: the first picture past as much damage
// as the reader passes, as large as the format allows. A damaged file of
// gigabytes (zeros after its records) opens about as fast as a sound one.
constexpr std::uint64_t kHeadBytes = kvx::kMaxGapBytes + kvx::kMaxRecordBytes;
// Bytes read at least by each probe that searches the last pictures when no tail holds one.
constexpr std::uint64_t kProbeBytes = 512u << 10;
// Headers of the footer's last group read at most for the end time (a long
// group of pictures with its sound); a longer group's end is read from the
// tail before the footer, as for a file without one.
constexpr int kMaxGroupHeaders = 256;
// Records read ahead at most for the next picture's time.
constexpr std::size_t kMaxRecordsAhead = 64;
// Before the index is built, the key frame before a position is looked for
// this far back first, then four times as far each time.
constexpr std::uint64_t kKeySearchBytes = 1u << 20;

AVCodecID VideoCodecId(kvx::VideoCodec codec)
{
    return codec == kvx::VideoCodec::H265 ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264;
}

AVCodecID AudioCodecId(kvx::AudioCodec codec)
{
    switch (codec) {
    case kvx::AudioCodec::G711ALaw: return AV_CODEC_ID_PCM_ALAW;
    case kvx::AudioCodec::G711MuLaw: return AV_CODEC_ID_PCM_MULAW;
    case kvx::AudioCodec::AacAdts: return AV_CODEC_ID_AAC;
    }
    return AV_CODEC_ID_NONE;
}

AVPacketPtr PacketOf(std::span<const std::uint8_t> bytes)
{
    AVPacketPtr packet(av_packet_alloc());
    if (!packet || av_new_packet(packet.get(), int(bytes.size())) < 0)
        return nullptr;
    if (!bytes.empty())
        std::memcpy(packet->data, bytes.data(), bytes.size());
    return packet;
}

}  // namespace

CKvxMediaSource::CKvxMediaSource(std::shared_ptr<CSharedKeyFrameIndex> index)
    : m_index(index ? std::move(index) : std::make_shared<CSharedKeyFrameIndex>())
{
}

CKvxMediaSource::~CKvxMediaSource()
{
    avcodec_parameters_free(&m_video);
    avcodec_parameters_free(&m_audio);
}

bool CKvxMediaSource::Open(const std::string& path, const std::atomic<bool>* cancel)
{
    m_path = path;
    if (!m_reader.Open(path))
        return false;
    m_reader.SetReadLimit(kHeadBytes);
    if (!ReadHead())
        return false;
    ReadEndTime();
    // A picture read before the first key frame's time, or an index given
    // with the file whose key frames go back: the clock stepped back.
    const auto given = m_index->Get();
    const bool stepBackSeen = m_earliestAbsMs < m_startAbsMs || (given && given->TimesGoBack());
    // The length covers every picture, also those of a clock set back.
    m_startAbsMs = std::min(m_startAbsMs, m_earliestAbsMs);
    ReadPictures(stepBackSeen, cancel);
    if (!m_audio && m_endHasSound)
        ReadLateSoundFacts();
    m_reader.SetReadLimit(CKvxFileReader::kNoLimit);
    m_reader.Seek(0);
    m_waitForKey = true;
    return true;
}

bool CKvxMediaSource::ReadHead()
{
    KvxRecord record;
    for (int count = 0; count < kHeadRecordLimit && !HeadKnown(record.header) && m_reader.ReadNext(record);
         ++count) {
        m_largestRecord = std::max<std::uint64_t>(m_largestRecord, record.TotalSize());
        if (record.header.kind == kvx::RecordKind::Audio && !m_audio)
            TakeAudioFacts(record);
        if (!record.header.IsKeyFrame() || m_video)
            continue;
        KvxVideoPayload video;
        if (!video.Decode(record.payload, true))
            continue;
        m_video = avcodec_parameters_alloc();
        if (!m_video)
            return false;
        m_video->codec_type = AVMEDIA_TYPE_VIDEO;
        m_video->codec_id = VideoCodecId(video.codec);
        m_video->width = video.width;
        m_video->height = video.height;
        if (video.frameRateMilli > 0 && video.frameRateMilli < 1'000'000)
            m_frameRate = video.frameRateMilli / 1000.0;
        m_startAbsMs = record.header.timeMs;
        m_endAbsMs = m_startAbsMs;
        m_earliestAbsMs = m_startAbsMs;
    }
    return m_video != nullptr;
}

// Where the file is cheap to walk, or its times may not rise, its pictures
// give its span: earliest to latest, wherever they lie in the file, damaged
// stamps left out.
void CKvxMediaSource::ReadPictures(bool stepBackSeen, const std::atomic<bool>* cancel)
{
    auto pictures = CRecordingPictures::ReadByTimes(m_path, cancel, m_reader.RecordsEnd(), stepBackSeen);
    if (!pictures)
        return;
    m_startAbsMs = pictures->EarliestMs();
    m_endAbsMs = pictures->LatestMs() + std::int64_t(1000.0 / m_frameRate);
    m_pictures = std::make_shared<const CRecordingPictures>(std::move(*pictures));
}

// Sound that began later than the head was read for: its facts from its
// first record.
void CKvxMediaSource::ReadLateSoundFacts()
{
    m_reader.SetReadLimit(kHeadBytes);
    m_reader.Seek(0);
    KvxRecord record;
    for (int count = 0; count < kHeadRecordLimit && !m_audio && m_reader.ReadNext(record); ++count)
        if (record.header.kind == kvx::RecordKind::Audio)
            TakeAudioFacts(record);
}

// The pictures' facts are known, and the sound's, or no sound came soon
// after the first key frame (the end of the file tells whether it came later).
bool CKvxMediaSource::HeadKnown(const KvxRecordHeader& last) const
{
    return m_video && (m_audio || last.timeMs - m_startAbsMs >= kAudioWaitMs);
}

void CKvxMediaSource::TakeAudioFacts(const KvxRecord& record)
{
    KvxAudioPayload audio;
    if (!audio.Decode(record.payload) || audio.sampleRate == 0 || audio.sampleRate > 192000 ||
        audio.channels == 0 || audio.channels > 8)
        return;
    m_audio = avcodec_parameters_alloc();
    if (!m_audio)
        return;
    m_audio->codec_type = AVMEDIA_TYPE_AUDIO;
    m_audio->codec_id = AudioCodecId(audio.codec);
    m_audio->sample_rate = int(audio.sampleRate);
    av_channel_layout_default(&m_audio->ch_layout, audio.channels);
}

CKvxMediaSource::Probe CKvxMediaSource::ReadLatestVideoTime(std::uint64_t from)
{
    m_reader.Seek(from);
    Probe found = Probe::NoRecord;
    CVideoTimeSpan times;
    KvxRecord record;
    while (m_reader.ReadNext(record)) {
        m_largestRecord = std::max<std::uint64_t>(m_largestRecord, record.TotalSize());
        m_endHasSound = m_endHasSound || record.header.kind == kvx::RecordKind::Audio;
        if (record.header.kind != kvx::RecordKind::Video) {
            found = found == Probe::NoRecord ? Probe::NoPictures : found;
            continue;
        }
        times.Add(record.header.timeMs);
        m_lastPictureAt = record.offset;
        found = Probe::Pictures;
    }
    if (TakeTimes(times))
        m_endFrom = from;
    return found;
}

// From the footer's last key frame, the record headers alone up to the
// footer: Broken when their chain does not reach it, TooLong when it holds
// more than kMaxGroupHeaders records.
CKvxMediaSource::GroupRead CKvxMediaSource::ReadLatestVideoTimeByHeaders(std::uint64_t from)
{
    const std::uint64_t end = m_reader.RecordsEnd();
    CVideoTimeSpan times;
    KvxRecordHeader header;
    for (int records = 0; from < end; ++records) {
        if (records == kMaxGroupHeaders)
            return GroupRead::TooLong;
        if (end - from < kvx::kHeaderSize || !m_reader.ReadHeaderAt(from, header) ||
            header.payloadSize > end - from - kvx::kHeaderSize)
            return GroupRead::Broken;
        if (header.kind == kvx::RecordKind::Video)
            times.Add(header.timeMs);
        m_endHasSound = m_endHasSound || header.kind == kvx::RecordKind::Audio;
        from += kvx::kHeaderSize + header.payloadSize;
    }
    TakeTimes(times);
    return GroupRead::Whole;
}

// Widens the file's span by the times read; true when they reach its end.
bool CKvxMediaSource::TakeTimes(CVideoTimeSpan& times)
{
    times.Finish();
    if (!times.Latest())
        return false;
    m_earliestAbsMs = std::min(m_earliestAbsMs, *times.Earliest());
    const bool reachesEnd = *times.Latest() >= m_endAbsMs;
    m_endAbsMs = std::max(m_endAbsMs, *times.Latest());
    return reachesEnd;
}

// A footer whose key frames stand close enough that the records cannot end
// before its table gives the end time from its last group, or from the tail
// before the table when that group is long; otherwise the records are
// searched for their end as in a file without a footer.
void CKvxMediaSource::ReadEndTime()
{
    const auto lastKey = m_reader.FooterLastKeyFrame();
    const GroupRead group = lastKey ? ReadLatestVideoTimeByHeaders(*lastKey) : GroupRead::Broken;
    if (group == GroupRead::TooLong)
        ReadEndTimeFromTail(m_reader.RecordsEnd());
    else if (group == GroupRead::Broken)
        ReadEndTimeBefore(m_reader.FileSize());
    // The last frame lasts one frame interval.
    m_endAbsMs += std::int64_t(1000.0 / m_frameRate);
}

// The latest picture before end. When the records read from the start end
// before the read that found it (at a gap the reader does not pass), the
// latest picture before where they end.
void CKvxMediaSource::ReadEndTimeBefore(std::uint64_t end)
{
    ReadEndTimeFromTail(end);
    if (const auto recordsEnd = CKvxIndexScanner::GapBefore(m_path, m_endFrom)) {
        m_endAbsMs = m_startAbsMs;
        m_earliestAbsMs = m_startAbsMs;
        ReadEndTimeFromTail(*recordsEnd);
    }
}

void CKvxMediaSource::ReadEndTimeFromTail(std::uint64_t size)
{
    m_searchEnd = size;
    m_reader.SetReadLimit(size);
    for (const std::uint64_t bytes : kTailBytes) {
        if (size <= bytes) {
            ReadLatestVideoTime(0);
            return;
        }
        if (ReadLatestVideoTime(size - bytes) == Probe::Pictures)
            return;
    }
    // A tail without pictures (sound only, inside one large record, or
    // damaged): where the pictures stop is found by halves.
    SearchLastPictures(size - kTailBytes[std::size(kTailBytes) - 1]);
}

// Pictures are in the head and none are in [end, size): a probe in the middle
// of what is left tells which half they stop in. A probe inside a break of
// the records (damage the reader passes) finds none: where the halves meet,
// the records are read on as far as the reader passes, and when pictures
// follow the break, the halves are searched again from the last one.
void CKvxMediaSource::SearchLastPictures(std::uint64_t end)
{
    std::uint64_t withPictures = 0;
    for (;;) {
        std::uint64_t without = end;
        while (without - withPictures > ProbeBytes()) {
            const std::uint64_t middle = withPictures + (without - withPictures) / 2;
            (PicturesFrom(middle) ? withPictures : without) = middle;
        }
        m_lastPictureAt = 0;
        ProbeLatestVideoTime(withPictures, without - withPictures + kvx::kMaxGapBytes + ProbeBytes());
        if (m_lastPictureAt <= without || m_lastPictureAt >= end)
            return;
        withPictures = m_lastPictureAt;
    }
}

// A probe holds two of the largest records read, so that one inside the
// pictures meets a whole record; a record it meets that runs past it widens it.
// Only a probe that meets no record start tells that the pictures stopped before.
bool CKvxMediaSource::PicturesFrom(std::uint64_t from)
{
    std::uint64_t bytes = ProbeBytes();
    for (;;) {
        const Probe probe = ProbeLatestVideoTime(from, bytes);
        if (probe != Probe::NoRecord)
            return probe == Probe::Pictures;
        const auto pendingEnd = m_reader.PendingRecordEnd();
        if (!pendingEnd || *pendingEnd <= from + bytes)
            return false;
        bytes = *pendingEnd - from + kvx::kHeaderSize;
    }
}

std::uint64_t CKvxMediaSource::ProbeBytes() const
{
    return std::max(kProbeBytes, 2 * m_largestRecord);
}

CKvxMediaSource::Probe CKvxMediaSource::ProbeLatestVideoTime(std::uint64_t from, std::uint64_t bytes)
{
    m_reader.SetReadLimit(std::min(from + bytes, m_searchEnd));
    return ReadLatestVideoTime(from);
}

std::int64_t CKvxMediaSource::FileSize() const
{
    return std::int64_t(m_reader.FileSize());
}

std::int64_t CKvxMediaSource::DataEnd()
{
    return std::int64_t(m_reader.RecordsEnd());
}

bool CKvxMediaSource::ToPacket(KvxRecord& record, MediaPacket& out)
{
    const KvxRecordHeader& header = record.header;
    out = MediaPacket{};
    out.timeMs = header.timeMs - m_startAbsMs;
    out.position = std::int64_t(record.offset);
    out.recordKind = int(header.kind);
    switch (header.kind) {
    case kvx::RecordKind::Video: {
        const bool key = header.IsKeyFrame();
        KvxVideoPayload video;
        if (!video.Decode(record.payload, key))
            return false;
        out.kind = PacketKind::Video;
        out.key = key;
        out.packet = key ? PacketOf(video.DecodableBytes()) : PacketOf(video.frame);
        break;
    }
    case kvx::RecordKind::Audio: {
        KvxAudioPayload audio;
        if (!audio.Decode(record.payload))
            return false;
        out.kind = PacketKind::Audio;
        out.packet = PacketOf(audio.data);
        break;
    }
    case kvx::RecordKind::OverlayRules:
    case kvx::RecordKind::OverlayTargets:
        out.kind = PacketKind::Overlay;
        out.overlayKind = int(header.kind);
        out.packet = PacketOf(record.payload);
        break;
    default:
        out.kind = PacketKind::Other;
        break;
    }
    out.rawStorage.resize(kvx::kHeaderSize + record.payload.size());
    header.Encode(out.rawStorage.data());
    std::copy(record.payload.begin(), record.payload.end(),
              out.rawStorage.begin() + kvx::kHeaderSize);
    out.raw = out.rawStorage.data();
    out.rawSize = int(out.rawStorage.size());
    return true;
}

int CKvxMediaSource::ReadPacket(MediaPacket& out)
{
    KvxRecord record;
    while (NextRecord(record)) {
        if (m_waitForKey && !record.header.IsKeyFrame())
            continue;
        if (!ToPacket(record, out))
            continue;
        m_waitForKey = false;
        if (out.kind == PacketKind::Video)
            JudgeVideoTime(out);
        return 1;
    }
    return 0;
}

bool CKvxMediaSource::NextRecord(KvxRecord& record)
{
    if (m_ahead.empty())
        return m_reader.ReadNext(record);
    record = std::move(m_ahead.front());
    m_ahead.pop_front();
    return true;
}

// The time of the next video record, read ahead up to it.
std::optional<std::int64_t> CKvxMediaSource::NextVideoTime()
{
    for (const KvxRecord& ahead : m_ahead)
        if (ahead.header.kind == kvx::RecordKind::Video)
            return ahead.header.timeMs;
    KvxRecord record;
    while (m_ahead.size() < kMaxRecordsAhead && m_reader.ReadNext(record)) {
        const bool video = record.header.kind == kvx::RecordKind::Video;
        const std::int64_t timeMs = record.header.timeMs;
        m_ahead.push_back(std::move(record));
        if (video)
            return timeMs;
    }
    return std::nullopt;
}

// A picture's record time is its time unless the records after it do not
// bear it out: such a picture goes on without a time of its own.
void CKvxMediaSource::JudgeVideoTime(MediaPacket& packet)
{
    if (const auto* picture = m_pictures ? m_pictures->AtPosition(std::uint64_t(packet.position)) : nullptr) {
        packet.timed = picture->timed;
        packet.timeMs = picture->timeMs - m_startAbsMs;
        return;
    }
    const std::int64_t timeMs = m_startAbsMs + packet.timeMs;
    if (m_lastVideoMs && !CFrameTimeline::AreNear(*m_lastVideoMs, timeMs)) {
        const auto next = NextVideoTime();
        if (next && CFrameTimeline::IsLoneStamp(*m_lastVideoMs, timeMs, *next)) {
            packet.timed = false;
            packet.timeMs = *m_lastVideoMs - m_startAbsMs;
            return;
        }
    }
    m_lastVideoMs = timeMs;
}

bool CKvxMediaSource::SeekKeyFrame(std::int64_t timeMs)
{
    const auto index = m_index->Get();
    std::uint64_t position = 0;
    if (const auto* shown = m_pictures ? m_pictures->ShownAt(m_startAbsMs + timeMs) : nullptr) {
        position = m_pictures->KeyOf(*shown).position;
    } else if (!index) {
        // The library's scan has not finished: find the key frame without it.
        position = CKvxIndexScanner::FindKeyFrame(m_path, m_startAbsMs + timeMs).value_or(0);
    } else if (!index->entries.empty()) {
        const std::int64_t wanted = index->absoluteTimes ? m_startAbsMs + timeMs : timeMs;
        position = KeyFrameAt(index->entries, wanted, false)->position;
        // The records of its group name the key frames an index taken from a footer may leave out.
        if (index->absoluteTimes)
            position = CKvxIndexScanner::KeyFrameOnTheWay(m_path, index->entries, wanted, false, m_reader.RecordsEnd())
                           .value_or(CKeyFrameIndex::Entry{0, position})
                           .position;
    }
    SeekTo(position);
    return true;
}

bool CKvxMediaSource::SeekKeyFrameAt(std::int64_t position, bool before, std::int64_t timeMs)
{
    if (position < 0)
        return SeekKeyFrame(timeMs);
    const auto key = before ? KeyFrameBefore(std::uint64_t(position)) : std::optional(std::uint64_t(position));
    if (!key)
        return false;
    SeekTo(*key);
    return true;
}

void CKvxMediaSource::SeekTo(std::uint64_t position)
{
    m_reader.Seek(position);
    m_ahead.clear();
    m_lastVideoMs.reset();
    m_waitForKey = true;
}

// The index's, else the last one found reading back from the position in
// ever larger windows.
std::optional<std::uint64_t> CKvxMediaSource::KeyFrameBefore(std::uint64_t position)
{
    if (const auto index = m_index->Get(); index && !index->entries.empty()) {
        std::optional<std::uint64_t> found;
        for (const CKeyFrameIndex::Entry& entry : index->entries)
            if (entry.position < position)
                found = entry.position;
        return found;
    }
    for (std::uint64_t window = kKeySearchBytes;; window *= 4) {
        const std::uint64_t from = position > window ? position - window : 0;
        if (const auto key = LastKeyFrameBetween(from, position))
            return key;
        if (from == 0)
            return std::nullopt;
    }
}

std::optional<std::uint64_t> CKvxMediaSource::LastKeyFrameBetween(std::uint64_t from, std::uint64_t to)
{
    m_reader.Seek(from);
    std::optional<std::uint64_t> key;
    KvxRecord record;
    while (m_reader.ReadNext(record) && record.offset < to)
        if (record.header.kind == kvx::RecordKind::Video && record.header.IsKeyFrame())
            key = record.offset;
    return key;
}

}  // namespace PLAY_MODULE
