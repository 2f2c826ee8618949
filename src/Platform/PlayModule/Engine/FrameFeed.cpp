#include "Platform/PlayModule/Engine/FrameFeed.h"

#include "Platform/PlayModule/Engine/DecoderThreads.h"
#include "Platform/PlayModule/Engine/LatePictures.h"
#include "Platform/PlayModule/Engine/TurnNotes.h"

#include <algorithm>
#include <optional>
#include <utility>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace PLAY_MODULE {

namespace {

// Frames decoded after a restart are held back this long while none has a
// sane time stamp: the first one that has times them all.
constexpr std::size_t kMaxFramesAwaitingTime = 32;

}  // namespace

std::int64_t CFrameFeed::DecoderTimeMs(const MediaPacket& packet)
{
    return packet.timed ? packet.timeMs : AV_NOPTS_VALUE;
}

// One thread until the second key frame, which takes the count the streams
// playing then call for: the first of modules opened one after another into
// a grid never holds frame threads (and their pictures).
bool CFrameFeed::Open(IMediaSource& source, std::int64_t durationMs, double frameRate)
{
    m_source = &source;
    if (!m_video.Open(source.VideoParameters(), 1))
        return false;
    m_timeline.SetFileLength(durationMs);
    m_timeline.SetRecordedTimes(source.StampsAreRecordTimes());
    m_frameRate = frameRate;
    return true;
}

void CFrameFeed::TakeSource(IMediaSource& source, std::int64_t durationMs)
{
    Reset();
    m_source = &source;
    m_timeline.SetFileLength(durationMs);
    m_timeline.SetRecordedTimes(source.StampsAreRecordTimes());
}

std::int64_t CFrameFeed::FrameDurationMs(const AVFrame& frame) const
{
    if (frame.pkt_duration > 0 && frame.pkt_duration < 10'000)
        return frame.pkt_duration;
    return NominalFrameMs();
}

AVFramePtr CFrameFeed::Next()
{
    if (m_held)
        return std::move(m_held);
    for (;;) {
        while (!m_decoded.empty() && !AwaitingTime()) {
            AVFramePtr frame = std::move(m_decoded.front());
            m_decoded.pop_front();
            const std::int64_t timeMs = m_host.FrameTimeMs(*frame);
            const std::int64_t durationMs = FrameDurationMs(*frame);
            if (AVFramePtr shown = m_seekTarget.Pass(std::move(frame), timeMs, durationMs, m_held))
                return shown;
        }
        // An exact seek past the last frame's time shows the last frame.
        if (m_host.Quitting() || !FeedDecoder())
            return m_seekTarget.Finish();
    }
}

bool CFrameFeed::FeedDecoder()
{
    MediaPacket packet;
    if (m_sourceEnded || !m_source->ReadPacket(packet)) {
        if (!m_sourceEnded)
            m_video.SendEnd();
        m_sourceEnded = true;
    } else {
        m_host.HandOutPacket(packet);
        if (packet.kind == PacketKind::Video && packet.packet && PassesCatchUp(packet.key)) {
            FeedVideo(packet);
            if (packet.key && !m_seekTarget.Active() && m_host.DecodesKeyFramesAlone())
                m_catchUp = true;
        }
    }
    const bool produced = TakeDecodedFrames();
    return produced || !m_sourceEnded;
}

// Catching up, the packets up to the next key frame are read, not decoded.
bool CFrameFeed::PassesCatchUp(bool key)
{
    if (!m_catchUp)
        return true;
    if (!key || std::exchange(m_catchUpPassesKey, false))
        return false;
    m_catchUp = false;
    return true;
}

// Queues what the decoder has ready, each frame with its time on the timeline.
bool CFrameFeed::TakeDecodedFrames()
{
    bool taken = false;
    for (AVFramePtr frame = MakeFrame(); m_video.Receive(frame.get()); frame = MakeFrame()) {
        const std::int64_t stamp =
            frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
        const auto own = stamp != AV_NOPTS_VALUE ? std::optional(stamp) : std::nullopt;
        const std::size_t guessed = m_timeline.Unanchored();
        frame->best_effort_timestamp = m_timeline.Place(own, FrameDurationMs(*frame));
        const CFrameTimeline::GroupPlace place = m_timeline.PlaceNext(frame->pkt_pos);
        SetFramePlace(*frame, place.groupPos, place.number);
        frame->opaque = reinterpret_cast<void*>(std::uintptr_t(++m_framesDecoded));
        m_decoded.push_back(std::move(frame));
        if (guessed > 0 && m_timeline.Unanchored() == 0)
            TimeGuessedFrames(guessed);
        taken = true;
    }
    return taken;
}

// The frames before the last one queued, whose times were guessed, follow
// from its time backward, one frame length each.
void CFrameFeed::TimeGuessedFrames(std::size_t count)
{
    std::int64_t timeMs = m_decoded.back()->best_effort_timestamp;
    const std::size_t queued = m_decoded.size() - 1;
    for (std::size_t i = queued; i > 0 && queued - i < count; --i) {
        AVFrame& frame = *m_decoded[i - 1];
        timeMs -= FrameDurationMs(frame);
        frame.best_effort_timestamp = timeMs;
    }
}

// After a restart, frames wait (a bounded number) for one with a sane time.
bool CFrameFeed::AwaitingTime() const
{
    const std::size_t guessed = m_timeline.Unanchored();
    return guessed > 0 && guessed <= kMaxFramesAwaitingTime && !m_sourceEnded;
}

void CFrameFeed::FeedVideo(MediaPacket& packet)
{
    packet.packet->pos = packet.position;
    if (packet.key) {
        // Where the source seeks by time alone, reverse play goes by time.
        if (m_source->SeeksByPosition())
            m_timeline.KeyFed(packet.position);
        if (!m_spans.NoteKeyFed(packet.timeMs)) {
            m_replay.Stop();
            AdaptDecoderThreads();
        } else if (DecoderThreads() != m_video.Threads()) {
            m_replay.Start(m_timeline);
        }
    }
    m_replay.Keep(*packet.packet, DecoderTimeMs(packet), packet.hasPts);
    m_video.Send(packet.packet.get(), DecoderTimeMs(packet), packet.hasPts);
}

void CFrameFeed::NoteShown(bool dueAtOnce, std::int64_t shownMs)
{
    if (m_replay.Shown(dueAtOnce))
        TakeThreadsNow(shownMs);
}

// Played faster than one thread decodes in its first group: the stream
// takes its threads now, the group decoded again up to the shown frame.
void CFrameFeed::TakeThreadsNow(std::int64_t shownMs)
{
    const int wanted = DecoderThreads();
    const int threads = m_video.Threads();
    if (m_sourceEnded || wanted == threads) {
        m_replay.Stop();
        return;
    }
    if (!m_video.Open(m_source->VideoParameters(), wanted))
        m_video.Open(m_source->VideoParameters(), threads);
    m_decoded.clear();
    m_held.reset();
    m_seekTarget.Clear();
    m_timeline = m_replay.Timeline();
    m_replay.Resend(m_video, [this] { TakeDecodedFrames(); });
    m_replay.Stop();
    m_seekTarget.DropThrough(shownMs);
}

// At a key frame nothing decoded later needs the decoder's state: the
// decoder is drained and opened again when the streams playing call for
// another thread count.
void CFrameFeed::AdaptDecoderThreads()
{
    const int wanted = DecoderThreads();
    if (wanted == m_video.Threads() || !m_video.IsOpen())
        return;
    m_video.SendEnd();
    TakeDecodedFrames();
    m_video.Open(m_source->VideoParameters(), wanted);
}

int CFrameFeed::DecoderThreads() const
{
    const AVCodecParameters* params = m_source->VideoParameters();
    return params ? CDecoderThreads::ForNewDecoder(params->width, params->height) : 1;
}

// Standing before play (a file readied for its window), the frames after the
// first are decoded too: play then starts without the decoder's start-up.
void CFrameFeed::DecodeAheadWhileStanding(bool presentedAny)
{
    // A file readied to play faster than 1X decodes on to the next picture
    // its speed shows: once it plays, decoding the frames passed over
    // before it would hold the first picture (a 1080p window as every
    // window changes file).
    const bool readiedFast = !presentedAny && int(m_host.Speed()) > 1;
    const std::size_t wanted = readiedFast ? 1 : CTurnNotes::kFramesDecodedStanding;
    if (readiedFast)
        DropPassedOverAtSpeed();
    while (m_decoded.size() < wanted && !m_sourceEnded && !m_host.RequestQueued() && FeedDecoder()) {
        if (readiedFast)
            DropPassedOverAtSpeed();
    }
}

void CFrameFeed::DropPassedOverAtSpeed()
{
    while (!m_decoded.empty() && !AwaitingTime()) {
        const AVFrame& frame = *m_decoded.front();
        if (CLatePictures::KeptAtSpeed(frame.key_frame != 0, m_host.FrameTimeMs(frame), FrameDurationMs(frame),
                                       m_host.Speed()))
            return;
        m_decoded.pop_front();
        m_passedOverStanding = true;
    }
}

void CFrameFeed::DecodeAgainWhatStandingPassedOver(std::int64_t presentedMs)
{
    if (!m_passedOverStanding || m_host.ClockStands() || presentedMs == INT64_MIN)
        return;
    m_passedOverStanding = false;
    if (int(m_host.Speed()) <= 1)
        RestartAfter(presentedMs);
}

void CFrameFeed::Reset()
{
    m_replay.Stop();
    m_video.Flush();
    m_host.DecodingReset();
    m_decoded.clear();
    m_held.reset();
    m_passedOverStanding = false;
    m_sourceEnded = false;
    m_catchUp = false;
    m_catchUpPassesKey = false;
    m_spans.RestartFeeding();
    m_seekTarget.Clear();
}

void CFrameFeed::RestartAt(std::int64_t timeMs)
{
    Reset();
    m_timeline.Restart(timeMs);
    m_source->SeekKeyFrame(timeMs);
}

void CFrameFeed::RestartEndingBy(std::int64_t timeMs)
{
    RestartAt(timeMs);
    m_seekTarget.DropEndingBy(timeMs);
}

void CFrameFeed::RestartAfter(std::int64_t timeMs)
{
    RestartAt(timeMs);
    m_seekTarget.DropThrough(timeMs);
}

bool CFrameFeed::RestartBefore(const FramePlace& end, std::int64_t timeMs)
{
    if (!end.Known()) {
        RestartAt(timeMs);
        return true;
    }
    Reset();
    m_timeline.Restart(timeMs);
    return m_source->SeekKeyFrameAt(end.groupPos, end.number == 0, timeMs);
}

void CFrameFeed::RestartAfterShown(const FramePlace& shown)
{
    Reset();
    m_timeline.Restart(shown.timeMs);
    m_source->SeekKeyFrameAt(shown.groupPos, false, shown.timeMs);
    m_seekTarget.DropThrough(shown);
}

void CFrameFeed::RestartAtKeyFrameAfter(const FramePlace& shown)
{
    RestartAfterShown(shown);
    m_catchUp = true;
    m_catchUpPassesKey = true;
}

void CFrameFeed::RestartAtPicture(const FramePlace& place)
{
    Reset();
    m_timeline.Restart(place.timeMs);
    m_source->SeekKeyFrameAt(place.groupPos, false, place.timeMs);
    m_seekTarget.DropBefore(place.timeMs);
}

void CFrameFeed::SeekTo(std::int64_t timeMs, bool exact)
{
    RestartAt(timeMs);
    if (const auto pictureMs = exact ? m_source->ShownPictureMs(timeMs) : std::nullopt)
        m_seekTarget.DropBefore(*pictureMs);
    else if (exact)
        m_seekTarget.DropEndingBy(timeMs);
}

}  // namespace PLAY_MODULE
