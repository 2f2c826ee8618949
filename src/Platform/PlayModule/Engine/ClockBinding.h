#pragma once

#include "Platform/PlayModule/Engine/ClockHold.h"
#include "Platform/PlayModule/Engine/FollowedClock.h"
#include "Platform/PlayModule/Engine/PlayClock.h"

#include <cstdint>
#include <memory>

namespace PLAY_MODULE {

// The clock a player follows: its own, or its group's from a join until it
// leaves; the user's requests move the own clock only. With the player's
// holds on a group's clock (at a file's end, at a turn). Under the engine's
// lock: the group may swap the clock at any time.
class CClockBinding {
public:
    explicit CClockBinding(const void* holder);
    CClockBinding(const CClockBinding&) = delete;
    CClockBinding& operator=(const CClockBinding&) = delete;

    bool Own() const { return m_clock == m_own; }
    CPlayClock& Clock() const { return *m_clock; }
    // Never swapped: its time source is set without the lock.
    CPlayClock& OwnClock() const { return *m_own; }
    FollowedClock Followed(bool backward) const { return {*m_clock, Own(), m_offsetMs, backward}; }
    // The followed clock's moment in file time.
    std::int64_t MomentMs() const { return m_clock->NowMs() - m_offsetMs; }
    CClockHold& Hold() { return m_hold; }

    // The group's clock, whose time is offsetMs + file time.
    void Join(std::shared_ptr<CPlayClock> clock, std::int64_t offsetMs);
    // The file's times moved by shiftMs: the moment followed moves with them.
    void ShiftFileTimes(std::int64_t shiftMs);
    // Back on its own clock, at currentMs (the shown picture's time).
    void Leave(std::int64_t currentMs, bool backward, bool paused);
    // The own clock goes on from atMs / stands / turns at atMs.
    void ResumeOwn(std::int64_t atMs);
    void PauseOwn();
    void Turn(bool backward, std::int64_t atMs);
    void SetSpeed(double speed);
    // Turned backward: the first picture back is decoded next (decodes: it
    // takes decoding, shownAny: a picture was shown to turn from).
    void HoldForTurn(bool decodes, bool shownAny) { m_hold.HoldForTurn(m_clock, decodes, shownAny); }

    // On a group's clock, the end of the file holds it until this player
    // leaves it (its next file joins first), or a bound passes.
    void SetHoldAtEnd(bool hold);
    void HoldAtEnd(std::int64_t endFileMs);

private:
    std::shared_ptr<CPlayClock> m_own;
    std::shared_ptr<CPlayClock> m_clock;
    std::int64_t m_offsetMs = 0;
    bool m_holdAtEnd = false;
    CClockHold m_hold;
};

}  // namespace PLAY_MODULE
