#include "Platform/PlayModule/Source/ContainerPictureWalk.h"

#include "Platform/PlayModule/Engine/FrameTimeline.h"
#include "Platform/PlayModule/Source/ContainerTimes.h"
#include "Platform/PlayModule/Source/LocalMediaInput.h"
#include "Platform/PlayModule/Source/MediaPacket.h"

#include <memory>

extern "C" {
#include <libavformat/avformat.h>
}

namespace PLAY_MODULE {

namespace {

// Walked at open where it reads little, as a ".kvx" recording's records are,
// and, whatever its length, where its times do not rise.
constexpr std::int64_t kMaxWalkBytes = 64 << 20;
constexpr std::size_t kMaxWalkPictures = 4096;
// A walk of a file whose times do not rise: 46 h at 25 fps.
constexpr std::size_t kMaxWholeWalkPictures = 1u << 22;

// The stamp at the stream's end, read nearest its start, lies before it.
bool EndReadsBeforeStart(const AVStream& video)
{
    const std::int64_t start = VideoStartPts(video);
    std::int64_t end = 0;
    if (video.duration == AV_NOPTS_VALUE || video.duration <= 0 || __builtin_add_overflow(start, video.duration, &end))
        return false;
    return NearestStamp(end, start, video.pts_wrap_bits) < start;
}

struct InputCloser {
    void operator()(AVFormatContext* input) const { avformat_close_input(&input); }
};

}  // namespace

std::optional<CContainerPictureWalk> CContainerPictureWalk::Walk(const std::string& path, int videoStream,
                                                                 const TimeOf& timeOf, bool stepBackKnown,
                                                                 const std::atomic<bool>* cancel)
{
    // Opened as the source opens it, so the packets' positions are the same.
    std::unique_ptr<AVFormatContext, InputCloser> input(OpenLocalMediaInput(path));
    if (!input || !input->pb || int(input->nb_streams) <= videoStream)
        return std::nullopt;
    const bool whole = stepBackKnown || EndReadsBeforeStart(*input->streams[videoStream]);
    if (!whole && avio_size(input->pb) > kMaxWalkBytes)
        return std::nullopt;
    for (unsigned i = 0; i < input->nb_streams; ++i)
        if (int(i) != videoStream)
            input->streams[i]->discard = AVDISCARD_ALL;
    CContainerPictureWalk walk;
    AVPacketPtr packet(av_packet_alloc());
    while (packet && av_read_frame(input.get(), packet.get()) >= 0) {
        if (packet->stream_index == videoStream) {
            if (walk.m_stamps.size() == (whole ? kMaxWholeWalkPictures : kMaxWalkPictures) ||
                (cancel && cancel->load(std::memory_order_relaxed)))
                return std::nullopt;
            // A picture without a stamp, or with one further off than the
            // clock steps (damage, as in play), follows the one before.
            const std::int64_t before = walk.m_stamps.empty() ? 0 : walk.m_stamps.back().timeMs;
            auto timeMs = timeOf(*packet);
            if (timeMs && !walk.m_stamps.empty() && !CFrameTimeline::WithinClockStep(before, *timeMs))
                timeMs.reset();
            const bool key = (packet->flags & AV_PKT_FLAG_KEY) != 0;
            walk.m_stamps.push_back({timeMs.value_or(before), std::uint64_t(packet->pos), key});
        }
        av_packet_unref(packet.get());
    }
    const CRecordingPictures judged = walk.Pictures(0);
    if (judged.Empty() || !walk.StepsBack())
        return std::nullopt;
    walk.m_earliestMs = judged.EarliestMs();
    return walk;
}

CRecordingPictures CContainerPictureWalk::Pictures(std::int64_t startMs) const
{
    CRecordingPictures pictures;
    for (const Stamped& stamped : m_stamps)
        pictures.Add(stamped.timeMs - m_earliestMs + startMs, stamped.position, stamped.key);
    pictures.Finish();
    return pictures;
}

bool CContainerPictureWalk::StepsBack() const
{
    for (std::size_t i = 1; i < m_stamps.size(); ++i) {
        const std::int64_t before = m_stamps[i - 1].timeMs;
        if (m_stamps[i].timeMs < before && !CFrameTimeline::AreNear(before, m_stamps[i].timeMs))
            return true;
    }
    return false;
}

}  // namespace PLAY_MODULE
