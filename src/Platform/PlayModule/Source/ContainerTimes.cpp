/*
 * Reads the container's creation time and the video stream's first stamp, judges presentation
 * stamps that lie too far from their decoding stamps as damage, and unwraps wrapping stamps to the
 * value nearest a reference.
 */
#include "Platform/PlayModule/Source/ContainerTimes.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/parseutils.h>
}

#include <cstdlib>

namespace PLAY_MODULE {

std::int64_t ContainerCreationTimeMs(const AVFormatContext& format, int videoStream)
{
    const AVDictionaryEntry* entry = av_dict_get(format.metadata, "creation_time", nullptr, 0);
    // The video stream's own metadata is asked only when the container has no creation time and
    // the index is in range.
    if (!entry && videoStream >= 0 && unsigned(videoStream) < format.nb_streams)
        entry = av_dict_get(format.streams[videoStream]->metadata, "creation_time", nullptr, 0);
    std::int64_t micros = 0;
    // A parsed time of zero or before 1970 counts as none.
    if (!entry || av_parse_time(&micros, entry->value, 0) < 0 || micros <= 0)
        return -1;
    return micros / 1000;
}

std::int64_t VideoStartPts(const AVStream& video)
{
    return video.start_time != AV_NOPTS_VALUE ? video.start_time : 0;
}

bool PtsIsDamaged(const AVPacket& packet, AVRational timeBase)
{
    constexpr std::int64_t kMaxReorderMs = 10'000;
    // Without both stamps there is nothing to compare, so the packet is not judged damaged.
    if (packet.pts == AV_NOPTS_VALUE || packet.dts == AV_NOPTS_VALUE)
        return false;
    return std::abs(av_rescale_q(packet.pts - packet.dts, timeBase, {1, 1000})) > kMaxReorderMs;
}

std::int64_t NearestStamp(std::int64_t stamp, std::int64_t near, int wrapBits)
{
    if (wrapBits <= 0 || wrapBits >= 63 || stamp == AV_NOPTS_VALUE)
        return stamp;
    const std::int64_t wrap = std::int64_t(1) << wrapBits;
    // On the clock's face first: no garbage stamp overflows.
    const auto onFace = [wrap](std::int64_t time) { return (time % wrap + wrap) % wrap; };
    const std::int64_t ahead = onFace(onFace(stamp) - onFace(near));
    // With 33 bits, near 2^33-100 and stamp 100 give ahead 200, so 2^33+100; a stamp 50 below near
    // gives ahead 2^33-50, over half the wrap, so near-50.
    return near + (ahead >= wrap / 2 ? ahead - wrap : ahead);
}

}  // namespace PLAY_MODULE
