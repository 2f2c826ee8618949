#pragma once

#include "Platform/PlayModule/Format/KvxFileReader.h"
#include "Platform/PlayModule/Format/KvxFormat.h"
#include "Platform/PlayModule/Source/MediaSource.h"
#include "Platform/PlayModule/Source/SharedKeyFrameIndex.h"

#include <deque>
#include <memory>
#include <optional>
#include <string>

namespace PLAY_MODULE {

struct KvxRecord;
struct KvxRecordHeader;
struct MediaPacket;
class CVideoTimeSpan;

// Demuxer for our ".kvx" recordings: video records become Annex B packets
// (parameter sets in band), audio, overlay, watermark and signature records
// are handed on as they are.
class CKvxMediaSource : public IMediaSource {
public:
    explicit CKvxMediaSource(std::shared_ptr<CSharedKeyFrameIndex> index);
    ~CKvxMediaSource() override;
    CKvxMediaSource(const CKvxMediaSource&) = delete;
    CKvxMediaSource& operator=(const CKvxMediaSource&) = delete;

    // cancel stops a walk of its pictures (it then opens without them).
    bool Open(const std::string& path, const std::atomic<bool>* cancel = nullptr);

    const AVCodecParameters* VideoParameters() const override { return m_video; }
    const AVCodecParameters* AudioParameters() const override { return m_audio; }
    int ReadPacket(MediaPacket& out) override;
    bool SeekKeyFrame(std::int64_t timeMs) override;
    bool SeeksByPosition() const override { return true; }
    bool SeekKeyFrameAt(std::int64_t position, bool before, std::int64_t timeMs) override;
    std::int64_t DurationMs() const override { return m_endAbsMs - m_startAbsMs; }
    double FrameRate() const override { return m_frameRate; }
    std::int64_t OwnStartTimeMs() const override { return m_startAbsMs; }
    bool StampsAreRecordTimes() const override { return true; }
    std::int64_t FileSize() const override;
    std::int64_t DataEnd() override;
    std::shared_ptr<const CRecordingPictures> Pictures() const override { return m_pictures; }
    std::int64_t TimesCountFromMs() const override { return m_startAbsMs; }

private:
    bool ReadHead();
    void ReadLateSoundFacts();
    void ReadPictures(bool stepBackSeen, const std::atomic<bool>* cancel);
    bool HeadKnown(const KvxRecordHeader& last) const;
    void ReadEndTime();
    void ReadEndTimeBefore(std::uint64_t end);
    void ReadEndTimeFromTail(std::uint64_t size);
    // What the records read held.
    enum class Probe { Pictures, NoPictures, NoRecord };
    // Latest video time from `from` to the end.
    Probe ReadLatestVideoTime(std::uint64_t from);
    // How a read of the last group's headers went.
    enum class GroupRead { Whole, TooLong, Broken };
    GroupRead ReadLatestVideoTimeByHeaders(std::uint64_t from);
    void SearchLastPictures(std::uint64_t end);
    bool PicturesFrom(std::uint64_t from);
    std::uint64_t ProbeBytes() const;
    // As ReadLatestVideoTime, reading bytes from `from` at most.
    Probe ProbeLatestVideoTime(std::uint64_t from, std::uint64_t bytes);
    void TakeAudioFacts(const KvxRecord& record);
    bool ToPacket(KvxRecord& record, MediaPacket& out);
    bool TakeTimes(CVideoTimeSpan& times);
    bool NextRecord(KvxRecord& record);
    std::optional<std::int64_t> NextVideoTime();
    void JudgeVideoTime(MediaPacket& packet);
    void SeekTo(std::uint64_t position);
    std::optional<std::uint64_t> KeyFrameBefore(std::uint64_t position);
    std::optional<std::uint64_t> LastKeyFrameBetween(std::uint64_t from, std::uint64_t to);

    std::string m_path;
    CKvxFileReader m_reader;
    std::shared_ptr<CSharedKeyFrameIndex> m_index;
    std::shared_ptr<const CRecordingPictures> m_pictures;  // where the open read them
    AVCodecParameters* m_video = nullptr;
    AVCodecParameters* m_audio = nullptr;
    std::int64_t m_startAbsMs = 0;
    std::int64_t m_endAbsMs = 0;
    std::int64_t m_earliestAbsMs = 0;          // the earliest picture time read
    std::deque<KvxRecord> m_ahead;             // records read ahead of the next packet
    std::optional<std::int64_t> m_lastVideoMs; // the last picture time borne out
    double m_frameRate = 25.0;
    bool m_waitForKey = true;
    bool m_endHasSound = false;  // the records read for the end time hold sound
    std::uint64_t m_largestRecord = 0;  // bytes of the largest record read
    std::uint64_t m_endFrom = 0;        // where the read that found the latest picture began
    std::uint64_t m_searchEnd = 0;      // the end time is searched before this position
    std::uint64_t m_lastPictureAt = 0;  // position of the last picture read
};

}  // namespace PLAY_MODULE
