#pragma once

#include "Platform/PlayModule/Engine/FramePlace.h"
#include "Platform/PlayModule/Engine/StreamDecoder.h"

#include <cstdint>
#include <optional>

namespace PLAY_MODULE {

// The moment a seek decodes up to from the key frame before it: decoded
// frames before it are dropped, and the first frame passed is the one that
// holds the moment.
class CSeekTarget {
public:
    // Drops frames that end at or before timeMs; the last of them is shown
    // when the next starts after timeMs or before it (the recorder's clock
    // was set back: the pictures up to the step hold none later), or when
    // no frame follows.
    void DropEndingBy(std::int64_t timeMs);
    // Where the source knows the picture a seek to a time shows
    // (CRecordingPictures), drops the frames before the first one of its time.
    void DropBefore(std::int64_t pictureMs);
    // Drops frames at or before timeMs (play resumes after the shown one).
    void DropThrough(std::int64_t timeMs);
    // Drops the frames up to place in forward play's order (where its group
    // is known; else by its time).
    void DropThrough(const FramePlace& place);
    void Clear();
    // Frames are still dropped up to a target.
    bool Active() const { return m_untilMs != INT64_MIN; }

    // Takes the decoded frames in order: null while they are dropped, else the
    // frame to show. A frame that comes after the one returned goes to held.
    AVFramePtr Pass(AVFramePtr frame, std::int64_t timeMs, std::int64_t durationMs,
                    AVFramePtr& held);
    // No frame follows: the last one dropped holds the moment, if any.
    AVFramePtr Finish();

private:
    bool Drops(const AVFrame& frame, std::int64_t timeMs, std::int64_t durationMs) const;
    bool StepsBack(std::int64_t timeMs) const;

    std::int64_t m_untilMs = INT64_MIN;
    std::optional<FramePlace> m_throughPlace;
    bool m_inclusive = false;
    bool m_toPicture = false;  // m_untilMs is the time of the picture to show
    AVFramePtr m_lastDropped;
    std::int64_t m_lastDroppedMs = INT64_MIN;
};

}  // namespace PLAY_MODULE
