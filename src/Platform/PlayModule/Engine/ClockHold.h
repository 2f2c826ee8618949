#pragma once

#include "Platform/PlayModule/Engine/PlayClock.h"

#include <cstdint>
#include <memory>

namespace PLAY_MODULE {

// A group member's hold on its shared clock: at its file's end, for its next
// file to join; at a turn backward, while it decodes its first pictures back.
// Called under the engine's lock (the group may swap the clock at any time).
class CClockHold {
public:
    explicit CClockHold(const void* holder) : m_holder(holder) {}
    CClockHold(const CClockHold&) = delete;
    CClockHold& operator=(const CClockHold&) = delete;

    // The longest a file's end holds a shared clock for its next file: a next
    // file slow to open holds the other windows briefly, then catches up.
    static constexpr std::int64_t kMaxEndHoldUs = 200'000;
    // The longest a player turned backward holds its clock (a group's shared
    // one too) at the turn while it decodes its first pictures back.
    static constexpr std::int64_t kMaxTurnHoldUs = 1'000'000;

    void HoldAtEnd(std::shared_ptr<CPlayClock> clock, std::int64_t clockMs);
    // Turned: the next picture back may hold the clock at the turn.
    void Turned(bool backward) { m_turnPending = backward; }
    // The first picture back is decoded next (decodes: it takes decoding,
    // shownAny: the player has shown a picture to turn from).
    void HoldForTurn(std::shared_ptr<CPlayClock> clock, bool decodes, bool shownAny);
    bool HoldsForTurn() const { return m_forTurn; }
    void ReleaseTurn();
    void Release();

private:
    const void* m_holder;
    std::shared_ptr<CPlayClock> m_clock;
    bool m_forTurn = false;
    bool m_turnPending = false;  // turned backward, no picture back yet
};

}  // namespace PLAY_MODULE
