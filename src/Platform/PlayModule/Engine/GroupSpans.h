#pragma once

#include "Platform/PlayModule/Source/SharedKeyFrameIndex.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace PLAY_MODULE {

// How long a group of pictures lasts, as far as a player knows it: the last
// group decoded whole, else the last two key frames fed in a row, else the
// recording's key frames on average, else the span a file it follows found.
// Play thread only, but for the followed span and the key-frame index.
class CGroupSpans {
public:
    // The longest a picture may stand, at the play speed, for key frames
    // alone to be shown while whole groups fall behind.
    static constexpr double kKeysOnlyHoldMs = 200.0;

    // A key frame fed to the decoder; true for the first one ever.
    bool NoteKeyFed(std::int64_t timeMs);
    // The decoding restarts elsewhere: the next key frame fed starts a row.
    void RestartFeeding() { m_lastKeyFedMs = INT64_MIN; }
    void NoteWholeGroup(std::int64_t spanMs) { m_wholeGroupMs = spanMs; }
    void Follow(std::int64_t spanMs) { m_followedMs = spanMs; }
    void SetKeyFrameIndex(std::shared_ptr<const CSharedKeyFrameIndex> index) { m_keyIndex = std::move(index); }

    // 0 when none is known.
    std::int64_t SpanMs() const;
    // Faster than normal speed, key frames alone stand briefly at this speed.
    bool KeyFramesComeOften(double speed) const;
    // The moment lies at or past the key frame after the last one fed (as
    // far apart as the two before).
    bool KeyFrameOnTheWay(std::int64_t momentMs) const;
    std::int64_t LastKeyFedMs() const { return m_lastKeyFedMs; }

private:
    std::int64_t m_lastKeyFedMs = INT64_MIN;
    std::int64_t m_keyIntervalMs = 0;  // between the last two key frames fed in a row
    std::uint64_t m_keyFramesFed = 0;
    std::int64_t m_wholeGroupMs = 0;
    std::atomic<std::int64_t> m_followedMs{0};
    std::shared_ptr<const CSharedKeyFrameIndex> m_keyIndex;
};

}  // namespace PLAY_MODULE
