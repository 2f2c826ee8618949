#pragma once

#include "Platform/PlayModule/Engine/ReverseTurns.h"

#include <cstddef>
#include <cstdint>

namespace PLAY_MODULE {

class CReversePlay;

// What the turn's notes ask of the engine, on the play thread.
class ITurnNotesHost {
public:
    // A file readied to take over stands on a paused clock.
    virtual bool ClockStands() const = 0;
    virtual double Speed() const = 0;
    virtual bool GroupsOutpaced() const = 0;
    // Standing readied, a short wait while windows turn or take over
    // (counted from fromUs, set at the first call); true while it waits on.
    virtual bool WaitForTakeOvers(std::int64_t& fromUs) = 0;

protected:
    ~ITurnNotesHost() = default;
};

// Whether this module counts as turning (reverse play begun on a running
// clock) or as taking over a window's play (a file readied standing), and
// a readied file's putting its own decoding off while any module does, so
// as not to share the cores with the windows awaiting their first pictures.
class CTurnNotes {
public:
    // Frames decoded ahead by a player standing before play: past the
    // reordering of B-frames, the costly part of a decoder's start, and the
    // first pictures of a large one while every window changes file at once.
    static constexpr std::size_t kFramesDecodedStanding = 4;

    CTurnNotes(ITurnNotesHost& host, CReversePlay& reverse) : m_host(host), m_reverse(reverse) {}

    // Reverse play or stepping back ended.
    void EndReverse();
    void EndForwardTakeOver() { m_forwardTakeOver.Set(false); }
    void NoteShown() { ++m_shownCount; }

    // Playing back, before the next picture; currentMs: the shown one's time.
    void NoteStandingBackward();
    bool PutsOffPreroll();
    void NoteTurn(std::int64_t currentMs);
    void NoteTakeOver(std::int64_t currentMs);
    // A faster speed set meanwhile may bring the file's start near.
    void EndTurnNearStart(std::int64_t currentMs);

    // Playing forward, before the next frame.
    void NoteForwardTakeOver(bool presentedAny, std::int64_t currentMs, std::int64_t durationMs);
    // nothingDecoded: no picture shown, none decoded yet.
    bool PutsOffForwardPreroll(bool nothingDecoded);

private:
    bool WaitsForTakeOvers(std::int64_t& fromUs);
    bool TurnsStill(std::uint64_t decoded, std::int64_t currentMs) const;
    bool LongToPlayBack(std::int64_t currentMs, std::int64_t wallUs) const;

    ITurnNotesHost& m_host;
    CReversePlay& m_reverse;
    CReverseTurns m_turn;
    CReverseTurns m_takingOver;
    bool m_readiedStanding = false;  // played back on a standing clock: a file readied to take over
    std::uint64_t m_takeOverBlocks = 0;  // blocks decoded when it took over
    std::int64_t m_prerollWaitFromUs = INT64_MIN;  // a file readied backward put its decoding off
    // Forward: readied on a standing clock, then taking over a window's play
    // until it has shown a few pictures.
    CReverseTurns m_forwardTakeOver;
    bool m_forwardReadied = false;
    std::uint64_t m_shownCount = 0;
    std::uint64_t m_takeOverShownAt = 0;
    std::int64_t m_forwardWaitFromUs = INT64_MIN;  // a file readied forward put its decoding off
};

}  // namespace PLAY_MODULE
