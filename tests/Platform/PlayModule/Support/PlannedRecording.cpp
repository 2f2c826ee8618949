/*
 * Writes a synthetic recording through CKvxFileWriter as the Plan describes. Each frame becomes
 * one video record at the plan's frame time plus an optional shift, and with sound each key frame
 * also gets a watermark and each frame an audio record. The first failed write ends the loop, but
 * the writer is still closed.
 */
#include "Platform/PlayModule/Support/PlannedRecording.h"

#include <random>
#include <vector>

#include "Platform/PlayModule/Format/KvxAudioPayload.h"
#include "Platform/PlayModule/Format/KvxFileWriter.h"

using namespace PLAY_MODULE;

namespace PLAY_MODULE_TEST {

bool WriteRecording(const std::string& path, const Plan& plan, const std::function<std::int64_t(int frame)>& shiftMs)
{
    CKvxFileWriter writer;
    if (!writer.Open(path)) return false;
    // The seed comes from the plan alone, so the same plan gives the same picture bytes on every
    // run.
    std::mt19937 random(unsigned(plan.pictureBytes + std::size_t(plan.frames)));
    std::vector<std::uint8_t> picture(plan.pictureBytes);
    const std::vector<std::uint8_t> params{0, 0, 0, 1, 0x67, 1, 2, 3, 0, 0, 0, 1, 0x68, 4};
    const std::vector<std::uint8_t> samples(320, 0xD5);
    bool ok = true;
    for (int i = 0; i < plan.frames && ok; ++i) {
        // One byte in every 4096 is changed per frame; with 10000 bytes that is offsets 0, 4096
        // and 8192.
        for (std::size_t at = 0; at < picture.size(); at += 4096) picture[at] = std::uint8_t(random());
        KvxVideoFrame video;
        // With gop 25, frames 0, 25 and 50 are key frames.
        video.keyFrame = i % plan.gop == 0;
        video.width = 1280;
        video.height = 720;
        video.frameRateMilli = std::uint32_t(plan.fps * 1000);
        // The shifted time is also the time of the watermark and the audio written after it.
        video.timeMs = FrameTime(plan, i) + (shiftMs ? shiftMs(i) : 0);
        video.parameterSets = params;
        video.data = picture;
        ok = writer.WriteVideo(video);
        if (ok && video.keyFrame && plan.sound) ok = writer.WriteWatermark(video.timeMs, "Cam 3");
        if (!ok || !plan.sound) continue;
        KvxAudioPayload audio;
        audio.data = samples;
        ok = writer.WriteAudio(audio, video.timeMs);
    }
    // Close runs even after a failed write, and a failed close fails the call.
    return writer.Close() && ok;
}

}  // namespace PLAY_MODULE_TEST
