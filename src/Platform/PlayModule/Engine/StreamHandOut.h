#pragma once

#include "Platform/PlayModule/Engine/StreamDecoder.h"
#include "Platform/PlayModule/Output/PlanarPicture.h"
#include "Platform/PlayModule/PlayModuleTypes.h"
#include "Platform/PlayModule/Source/MediaPacket.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

struct AVCodecParameters;

namespace PLAY_MODULE {

class CPlayModule;
class IPlayModuleListener;
class IStreamTap;

// What the play thread hands out beside its pictures: every packet read to
// the stream tap, the listener and (playing forward at 1X) the sound sink,
// and each shown picture to the listener. Setters come from any thread;
// no lock is held while calling out.
class CStreamHandOut {
public:
    // The stream as the frame information tells it.
    struct Stream {
        int width = 0;
        int height = 0;
        double frameRate = 25.0;
        std::int64_t startAbsMs = 0;
    };

    CStreamHandOut(CPlayModule* owner, IPlayModuleListener* listener) : m_owner(owner), m_listener(listener) {}

    void SetStreamTap(std::shared_ptr<IStreamTap> tap);
    void SetAudioSink(std::function<void(const AVFrame&)> sink);
    void EnableOverlays(bool enable) { m_overlays = enable; }

    // Play thread. Packets read for reverse play's blocks (readingBlock) go
    // to no one; soundPlays is asked for a sound packet only.
    void HandOutPacket(const MediaPacket& packet, const Stream& stream, bool readingBlock,
                       const AVCodecParameters* audioParameters, const std::function<bool()>& soundPlays);
    void FlushSound() { m_audio.Flush(); }
    void HandOverShown(const std::shared_ptr<PlanarPicture>& shown, const Stream& stream, int renderKind);

private:
    static void FillFrameInfo(PM_FRAME_INFO& info, const Stream& stream, std::int64_t timeMs, bool key, int size,
                              PM_FRAME_KIND kind);
    void DecodeAudio(const MediaPacket& packet, const std::function<void(const AVFrame&)>& sink,
                     const AVCodecParameters* parameters);

    CPlayModule* m_owner;
    IPlayModuleListener* m_listener;
    std::mutex m_mutex;
    std::shared_ptr<IStreamTap> m_tap;
    std::function<void(const AVFrame&)> m_audioSink;
    std::atomic<bool> m_overlays{false};
    CStreamDecoder m_audio;
    bool m_audioFailed = false;
};

}  // namespace PLAY_MODULE
