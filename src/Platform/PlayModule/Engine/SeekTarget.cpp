/*
 * Filters decoded frames during a seek until the frame holding the target is reached. The Drop…
 * setters each choose one rule; Pass then applies it to every frame. Under the time rules, Pass
 * keeps the last frame dropped so it can be shown in place of a later frame. Finish hands that
 * kept frame out when decoding ends.
 */
#include "Platform/PlayModule/Engine/SeekTarget.h"

namespace PLAY_MODULE {

void CSeekTarget::DropEndingBy(std::int64_t timeMs)
{
    Clear();
    m_untilMs = timeMs;
    m_inclusive = false;
}

void CSeekTarget::DropBefore(std::int64_t pictureMs)
{
    DropEndingBy(pictureMs);
    m_toPicture = true;
}

void CSeekTarget::DropThrough(std::int64_t timeMs)
{
    Clear();
    m_untilMs = timeMs;
    m_inclusive = true;
}

void CSeekTarget::DropThrough(const FramePlace& place)
{
    DropThrough(place.timeMs);
    if (place.Known())
        m_throughPlace = place;
}

void CSeekTarget::Clear()
{
    m_untilMs = INT64_MIN;
    m_throughPlace.reset();
    m_toPicture = false;
    m_lastDropped.reset();
}

bool CSeekTarget::Drops(const AVFrame& frame, std::int64_t timeMs, std::int64_t durationMs) const
{
    // A place target wins over every time rule: frames at or before the place in forward order are
    // dropped.
    if (m_throughPlace)
        return !m_throughPlace->Before(PlaceOfFrame(frame, timeMs));
    if (m_untilMs == INT64_MIN)
        return false;
    if (m_toPicture)
        return timeMs != m_untilMs;
    if (m_inclusive)
        return timeMs <= m_untilMs;
    // Example: target 1000, a frame at 960 lasting 33 ms ends at 993 and is dropped.
    return timeMs + durationMs <= m_untilMs;
}

AVFramePtr CSeekTarget::Pass(AVFramePtr frame, std::int64_t timeMs, std::int64_t durationMs,
                             AVFramePtr& held)
{
    // A frame earlier than the last dropped one ends the dropping.
    if (Drops(*frame, timeMs, durationMs) && !StepsBack(timeMs)) {
        // Only DropEndingBy and DropBefore keep a dropped frame to show.
        if (!m_inclusive) {
            m_lastDropped = std::move(frame);
            m_lastDroppedMs = timeMs;
        }
        return nullptr;
    }
    // A duration rounded to whole ms may end a frame before the next begins:
    // a target between them still lies in the dropped one.
    const bool startsLater = !m_toPicture && (timeMs > m_untilMs || StepsBack(timeMs));
    AVFramePtr lastDropped = std::move(m_lastDropped);
    Clear();
    // Continuing the example, a frame at 1010 passes, so the kept 960 frame is returned and the
    // 1010 frame goes to held; a frame at exactly 1000 is shown itself.
    if (lastDropped && startsLater) {
        held = std::move(frame);
        return lastDropped;
    }
    return frame;
}

bool CSeekTarget::StepsBack(std::int64_t timeMs) const
{
    return !m_toPicture && m_lastDropped && timeMs < m_lastDroppedMs;
}

AVFramePtr CSeekTarget::Finish()
{
    AVFramePtr lastDropped = std::move(m_lastDropped);
    Clear();
    return lastDropped;
}

}  // namespace PLAY_MODULE
