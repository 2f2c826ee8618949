#pragma once

#include "Platform/PlayModule/Engine/FramePlace.h"
#include "Platform/PlayModule/Engine/FrameTimeline.h"
#include "Platform/PlayModule/Engine/GroupReplay.h"
#include "Platform/PlayModule/Engine/GroupSpans.h"
#include "Platform/PlayModule/Engine/SeekTarget.h"
#include "Platform/PlayModule/Engine/StreamDecoder.h"
#include "Platform/PlayModule/Source/MediaSource.h"

#include <algorithm>
#include <cstdint>
#include <deque>

namespace PLAY_MODULE {

// What reading and decoding ask of the engine, on the play thread.
class IFrameFeedHost {
public:
    // Every packet read goes by the engine first (its taps, sound and
    // listeners); the video is decoded after.
    virtual void HandOutPacket(MediaPacket& packet) = 0;
    // The decoding restarts: what the engine decodes beside goes too.
    virtual void DecodingReset() = 0;
    virtual bool Quitting() const = 0;
    virtual bool RequestQueued() const = 0;
    virtual bool ClockStands() const = 0;
    virtual double Speed() const = 0;
    virtual std::int64_t FrameTimeMs(const AVFrame& frame) const = 0;
    // Playing forward where whole groups fall behind: the packets after a
    // key frame are read, not decoded, up to the next one.
    virtual bool DecodesKeyFramesAlone() const = 0;

protected:
    ~IFrameFeedHost() = default;
};

// Reads the source, decodes its video and hands out the frames in order,
// each timed on the file's timeline and placed in its group; restarts at a
// key frame for seeks, reverse play and catch-ups, and takes the decoder
// threads the streams playing call for.
class CFrameFeed {
public:
    CFrameFeed(IFrameFeedHost& host, CGroupSpans& spans) : m_host(host), m_spans(spans) {}

    // A packet without a time of its own goes to a decoder without one.
    static std::int64_t DecoderTimeMs(const MediaPacket& packet);

    bool Open(IMediaSource& source, std::int64_t durationMs, double frameRate);
    // Another source of the same recording takes over; a seek comes next.
    void TakeSource(IMediaSource& source, std::int64_t durationMs);
    std::int64_t FrameDurationMs(const AVFrame& frame) const;
    // A frame's length by the frame rate.
    std::int64_t NominalFrameMs() const { return std::max<std::int64_t>(1, std::int64_t(1000.0 / m_frameRate)); }

    // The next frame (the held one first); null at the end.
    AVFramePtr Next();
    void Hold(AVFramePtr frame) { m_held = std::move(frame); }
    bool Empty() const { return !m_held && m_decoded.empty(); }
    // Late forward: the decoding skips to the next key frame.
    void CatchUpToKeyFrame() { m_catchUp = true; }
    bool CatchingUp() const { return m_catchUp; }

    // Forgets what was read and decoded.
    void Reset();
    void RestartAt(std::int64_t timeMs);
    // Frames ending by / up to timeMs are dropped.
    void RestartEndingBy(std::int64_t timeMs);
    void RestartAfter(std::int64_t timeMs);
    // At the key frame of the pictures before end in forward play's order.
    bool RestartBefore(const FramePlace& end, std::int64_t timeMs);
    // Forward goes on with the picture after shown in file order.
    void RestartAfterShown(const FramePlace& shown);
    // Forward goes on at the key frame after shown's group, shown being a
    // key frame: the packets between are read, not decoded.
    void RestartAtKeyFrameAfter(const FramePlace& shown);
    // The picture at place comes next.
    void RestartAtPicture(const FramePlace& place);
    // An exact seek drops the frames before the picture shown at timeMs.
    void SeekTo(std::int64_t timeMs, bool exact);

    void StopReplay() { m_replay.Stop(); }
    // A frame shown (dueAtOnce: without a wait): played faster than one
    // thread decodes in its first group, the stream takes its threads now.
    void NoteShown(bool dueAtOnce, std::int64_t shownMs);

    // Standing before play (presentedAny: not for the first time), the frames
    // after the first are decoded too.
    void DecodeAheadWhileStanding(bool presentedAny);
    // Readied for fast play but played at 1X or slower: the frames passed
    // over while it stood are decoded again.
    void DecodeAgainWhatStandingPassedOver(std::int64_t presentedMs);

private:
    bool FeedDecoder();
    bool PassesCatchUp(bool key);
    bool TakeDecodedFrames();
    void TimeGuessedFrames(std::size_t count);
    bool AwaitingTime() const;
    void FeedVideo(MediaPacket& packet);
    void TakeThreadsNow(std::int64_t shownMs);
    void AdaptDecoderThreads();
    int DecoderThreads() const;
    void DropPassedOverAtSpeed();

    IFrameFeedHost& m_host;
    CGroupSpans& m_spans;
    IMediaSource* m_source = nullptr;
    double m_frameRate = 25.0;
    CStreamDecoder m_video;
    std::deque<AVFramePtr> m_decoded;
    AVFramePtr m_held;
    bool m_sourceEnded = false;
    bool m_catchUp = false;
    bool m_catchUpPassesKey = false;  // the first key frame read is passed over too
    bool m_passedOverStanding = false;  // readied for fast play, frames after the held one were dropped
    std::uint64_t m_framesDecoded = 0;  // numbers the frames (in their opaque field)
    CGroupReplay m_replay;
    CSeekTarget m_seekTarget;
    CFrameTimeline m_timeline;
};

}  // namespace PLAY_MODULE
