#pragma once

#include "Platform/PlayModule/Source/MediaPacket.h"
#include "Platform/PlayModule/Source/RecordingPictures.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

struct AVCodecParameters;

namespace PLAY_MODULE {

// A demuxer: hands out the packets of one recording in file order.
class IMediaSource {
public:
    virtual ~IMediaSource() = default;

    virtual const AVCodecParameters* VideoParameters() const = 0;
    virtual const AVCodecParameters* AudioParameters() const = 0;
    // 1 a packet, 0 end of the readable data.
    virtual int ReadPacket(MediaPacket& out) = 0;
    // Positions reading so that the next video packet is the last key frame
    // at or before timeMs (the first key frame when none is before it).
    virtual bool SeekKeyFrame(std::int64_t timeMs) = 0;
    // Whether SeekKeyFrameAt goes by position: packets' positions then
    // name the pictures' order (FramePlace).
    virtual bool SeeksByPosition() const { return false; }
    // Positions reading at the key frame handed out at byte position
    // `position` or, with before, at the last key frame before it in file
    // order; false when none is before it. A source that seeks by time
    // alone seeks to timeMs instead.
    virtual bool SeekKeyFrameAt(std::int64_t position, bool before, std::int64_t timeMs)
    {
        (void)position;
        (void)before;
        return SeekKeyFrame(timeMs);
    }
    virtual std::int64_t DurationMs() const = 0;
    virtual double FrameRate() const = 0;
    // Absolute start in ms since 1970 when the file carries its own time, else -1.
    virtual std::int64_t OwnStartTimeMs() const = 0;
    virtual std::int64_t FileSize() const = 0;
    // Whether packet times are the times the pictures were recorded: then
    // a recording may pause or its clock step (CFrameTimeline).
    virtual bool StampsAreRecordTimes() const { return false; }
    // Where the media data end: the file's end, or what follows them starts.
    virtual std::int64_t DataEnd() { return FileSize(); }
    // The recording's pictures in file order with their recorded times, where
    // the source read them at open; null otherwise.
    virtual std::shared_ptr<const CRecordingPictures> Pictures() const { return nullptr; }
    // Where file time 0 lies on the recording's own clock: two sources of
    // one recording time a picture this far apart less the other's.
    virtual std::int64_t TimesCountFromMs() const { return 0; }
    // The time Pictures' times count from: the file's own start, else 0.
    std::int64_t PicturesStartMs() const { return std::max<std::int64_t>(0, OwnStartTimeMs()); }
    // The time (from the start) of the picture an exact seek to timeMs shows,
    // where the source knows its pictures.
    std::optional<std::int64_t> ShownPictureMs(std::int64_t timeMs) const
    {
        const auto pictures = Pictures();
        const auto* shown = pictures ? pictures->ShownAt(PicturesStartMs() + timeMs) : nullptr;
        return shown ? std::optional(shown->timeMs - PicturesStartMs()) : std::nullopt;
    }
};

}  // namespace PLAY_MODULE
