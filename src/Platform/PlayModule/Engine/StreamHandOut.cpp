/*
 * Sends each packet the play thread reads to the stream tap, the listener and the sound decoder,
 * and each shown picture to the listener. Setters swap the tap and sink under m_mutex.
 * HandOutPacket copies them under that lock and calls out with no lock held. FillFrameInfo fills
 * the listener's frame information for both kinds of handout.
 */
#include "Platform/PlayModule/Engine/StreamHandOut.h"

#include "Base/SFDateTime.h"
#include "Platform/PlayModule/Engine/FrameFeed.h"
#include "Platform/PlayModule/Engine/StreamTap.h"
#include "Platform/PlayModule/IPlayModuleListener.h"

#include <algorithm>

namespace PLAY_MODULE {

void CStreamHandOut::SetStreamTap(std::shared_ptr<IStreamTap> tap)
{
    std::lock_guard lock(m_mutex);
    m_tap = std::move(tap);
}

void CStreamHandOut::SetAudioSink(std::function<void(const AVFrame&)> sink)
{
    std::lock_guard lock(m_mutex);
    m_audioSink = std::move(sink);
}

void CStreamHandOut::HandOutPacket(const MediaPacket& packet, const Stream& stream, bool readingBlock,
                                   const AVCodecParameters* audioParameters, const std::function<bool()>& soundPlays)
{
    std::shared_ptr<IStreamTap> tap;
    std::function<void(const AVFrame&)> audioSink;
    {
        // Copies, so a setter running meanwhile neither blocks on nor changes the call under way.
        std::lock_guard lock(m_mutex);
        tap = m_tap;
        audioSink = m_audioSink;
    }
    if (tap && !readingBlock)
        tap->OnPacket(packet);
    // Empty packets and those read for reverse play's blocks reach no listener.
    if (m_listener && !readingBlock && packet.raw && packet.rawSize > 0) {
        PM_FRAME_INFO info;
        const PM_FRAME_KIND kind = packet.kind == PacketKind::Video ? PM_FRAME_VIDEO_DATA
                                   : packet.kind == PacketKind::Audio ? PM_FRAME_AUDIO_DATA
                                   : packet.kind == PacketKind::Overlay ? PM_FRAME_OVERLAY_DATA
                                                                        : PM_FRAME_OTHER_DATA;
        FillFrameInfo(info, stream, packet.timeMs, packet.key, packet.rawSize, kind);
        // The listener's call takes a non-const pointer, hence the const_cast.
        m_listener->OnStreamData(m_owner, const_cast<unsigned char*>(packet.raw), packet.rawSize, &info, 0);
        // Overlay packets also go out as overlay data, but only while EnableOverlays is on.
        if (packet.kind == PacketKind::Overlay && packet.packet && m_overlays)
            m_listener->OnOverlayData(m_owner, packet.packet->data, packet.overlayKind, packet.packet->size, 0, 0);
    }
    // Sound only at normal speed, forward, in step with the pictures.
    if (packet.kind == PacketKind::Audio && audioSink && !readingBlock && packet.packet && soundPlays())
        DecodeAudio(packet, audioSink, audioParameters);
}

void CStreamHandOut::DecodeAudio(const MediaPacket& packet, const std::function<void(const AVFrame&)>& sink,
                                 const AVCodecParameters* parameters)
{
    // Opens the decoder at the first sound packet. After a failed open, m_audioFailed stays set
    // and no open is tried again.
    if (!m_audio.IsOpen() && (m_audioFailed || !m_audio.Open(parameters, 1))) {
        m_audioFailed = true;
        return;
    }
    // A packet the decoder refuses yields no sound frames.
    if (!m_audio.Send(packet.packet.get(), CFrameFeed::DecoderTimeMs(packet), packet.hasPts))
        return;
    AVFramePtr frame = MakeFrame();
    // Drains every frame this packet yields, reusing one frame for each.
    while (m_audio.Receive(frame.get()))
        sink(*frame);
}

void CStreamHandOut::HandOverShown(const std::shared_ptr<PlanarPicture>& shown, const Stream& stream, int renderKind)
{
    // Only the DDRAW and QT render kinds hand shown pictures to the listener.
    if (!m_listener || (renderKind != PM_RENDER_DDRAW && renderKind != PM_RENDER_QT))
        return;
    PM_FRAME_INFO info;
    const int size = int(shown->bytes.size());
    FillFrameInfo(info, stream, shown->timeMs, shown->key, size, PM_FRAME_VIDEO_SHOWN);
    info.nWidth = shown->width;
    info.nHeight = shown->height;
    // The aliasing pointer shares ownership of the whole picture, keeping its bytes alive while
    // the listener holds them.
    m_listener->OnSharedFrameVisible(m_owner, renderKind,
                                     std::shared_ptr<const unsigned char>(shown, shown->bytes.data()), size, &info);
}

void CStreamHandOut::FillFrameInfo(PM_FRAME_INFO& info, const Stream& stream, std::int64_t timeMs, bool key,
                                   int size, PM_FRAME_KIND kind)
{
    info.nWidth = stream.width;
    info.nHeight = stream.height;
    // Rounds to the nearest whole rate: 25.4 gives 25, 25.5 gives 26.
    info.nFrameRate = int(stream.frameRate + 0.5);
    info.nType = kind;
    info.nKeyFrame = key ? 1 : 0;
    info.nStampMs = std::int32_t(timeMs);
    info.nDataSize = size;
    // Recorded time is the stream's start plus the file time.
    const std::int64_t absMs = stream.startAbsMs + timeMs;
    SF_SOFT_BASE::CSFDateTime date;
    // Whole seconds for the date, never below zero: absMs 5250 gives 5, and the millisecond field
    // below gets 250.
    date.FromTime(std::uint32_t(std::max<std::int64_t>(0, absMs / 1000)));
    info.nYear = date.year;
    info.nMonth = date.month;
    info.nDay = date.day;
    info.nHour = date.hour;
    info.nMinute = date.minute;
    info.nSecond = date.second;
    info.nMillisecond = std::int32_t(absMs % 1000);
}

}  // namespace PLAY_MODULE
