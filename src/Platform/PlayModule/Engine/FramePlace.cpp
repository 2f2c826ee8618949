/*
 * Keeps a decoded frame's group place in a small buffer on its opaque_ref and reads it back. The
 * time is not stored: the reader passes it in.
 */
#include "Platform/PlayModule/Engine/FramePlace.h"

extern "C" {
#include <libavutil/buffer.h>
#include <libavutil/frame.h>
}

#include <cstring>

namespace PLAY_MODULE {

namespace {

struct StoredPlace {
    std::int64_t groupPos;
    std::int64_t number;
};

}  // namespace

FramePlace PlaceOfFrame(const AVFrame& frame, std::int64_t timeMs)
{
    FramePlace place;
    place.timeMs = timeMs;
    // A missing or too small buffer leaves groupPos at -1, a place with no known group.
    if (frame.opaque_ref && frame.opaque_ref->size >= sizeof(StoredPlace)) {
        StoredPlace stored;
        std::memcpy(&stored, frame.opaque_ref->data, sizeof(stored));
        place.groupPos = stored.groupPos;
        place.number = stored.number;
    }
    return place;
}

void SetFramePlace(AVFrame& frame, std::int64_t groupPos, std::int64_t number)
{
    // Any earlier place is dropped first, so a negative groupPos or a failed allocation leaves the
    // frame with none.
    av_buffer_unref(&frame.opaque_ref);
    if (groupPos < 0)
        return;
    frame.opaque_ref = av_buffer_alloc(sizeof(StoredPlace));
    if (!frame.opaque_ref)
        return;
    const StoredPlace stored{groupPos, number};
    std::memcpy(frame.opaque_ref->data, &stored, sizeof(stored));
}

}  // namespace PLAY_MODULE
