#pragma once

#include <cstdint>
#include <deque>
#include <optional>

namespace PLAY_MODULE {

// The one rule for a picture's time. Each decoded frame, in the order
// frames leave the decoder, is shown at its own time stamp where that is
// sane, else at the time after the frame before it.
// Where stamps are the times the pictures were recorded (".kvx"), every
// stamp is sane: a recording that pauses, resumes after a crash or whose
// clock steps goes on at its records' times. A stamp is damage there only
// when the records around it do not bear it out (IsLoneStamp, IsFarEdgeStamp); its source
// hands such a frame on without a stamp.
// Other containers' stamps are sane when they lie within the file and come
// after the last sane one, near the frame before it; or near the stamp
// before it when that one lay far off (MayStep): a gap or a step of the
// clock, forward or back, that the stamps after it bear out. Missing and
// garbage stamps are thus never handed out. After a restart, the first sane
// stamp anchors the frames before it, whose times were only guessed; a far
// stamp waits so for the next one, which times it.
class CFrameTimeline {
public:
    // The file's length in ms (0: unknown); stamps far past it are damage.
    void SetFileLength(std::int64_t durationMs) { m_durationMs = durationMs; }
    // The stamps are the times the pictures were recorded.
    void SetRecordedTimes(bool recorded) { m_recordedTimes = recorded; }
    // A recorded time far from both the one before it and the one after it
    // while those two agree: damage, not a pause or a step of the clock.
    static bool IsLoneStamp(std::int64_t beforeMs, std::int64_t stampMs, std::int64_t afterMs);
    // The same at a file's first or last picture, which has a neighbour on
    // one side only: far from it while it and the one past it agree.
    static bool IsFarEdgeStamp(std::int64_t edgeMs, std::int64_t nearMs, std::int64_t pastMs);
    // Two times close enough to follow one another in one recording.
    static bool AreNear(std::int64_t aMs, std::int64_t bMs);
    // Two stamps of a container no further apart than its clock steps
    // within a file (half a day); a run of stamps further off is damage.
    static bool WithinClockStep(std::int64_t aMs, std::int64_t bMs);
    // Decoding starts again at a key frame: no frame comes before it, and
    // one without a sane stamp of its own is placed at fromMs.
    void Restart(std::int64_t fromMs);
    // The time of the next frame out of the decoder; frameMs is its length.
    std::int64_t Place(std::optional<std::int64_t> stampMs, std::int64_t frameMs);
    // Frames placed since the restart while no sane stamp came, or since a
    // far stamp not yet borne out: their times were guessed. 0 once one came.
    std::size_t Unanchored() const { return m_lastSaneMs ? m_awaiting : m_placed; }

    // A key frame's packet at this byte position went to the decoder.
    void KeyFed(std::int64_t position);
    // The group (its key frame's position, -1 when none was fed) and the
    // number in it of the next frame out of the decoder, made from the
    // packet at packetPos: the group is that of the last key frame fed at
    // or before it.
    struct GroupPlace {
        std::int64_t groupPos = -1;
        std::int64_t number = 0;
    };
    GroupPlace PlaceNext(std::int64_t packetPos);

private:
    bool Sane(std::int64_t stampMs, std::int64_t frameMs) const;
    bool MayStep(std::int64_t stampMs) const;
    bool InFile(std::int64_t stampMs) const;

    std::int64_t m_durationMs = 0;
    bool m_recordedTimes = false;
    std::int64_t m_restartMs = 0;
    std::size_t m_placed = 0;
    std::size_t m_awaiting = 0;  // frames placed since a far stamp not yet borne out
    std::optional<std::int64_t> m_lastMs;       // the time given to the frame before
    std::optional<std::int64_t> m_lastSaneMs;   // the last time taken from a stamp
    std::optional<std::int64_t> m_lastStampMs;  // the stamp of the frame before, sane or not
    std::deque<std::int64_t> m_keysFed;         // the last key frames' positions, in file order
    GroupPlace m_lastPlace;
};

}  // namespace PLAY_MODULE
