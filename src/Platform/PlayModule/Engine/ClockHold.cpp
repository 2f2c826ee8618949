#include "Platform/PlayModule/Engine/ClockHold.h"

#include <utility>

namespace PLAY_MODULE {

void CClockHold::HoldAtEnd(std::shared_ptr<CPlayClock> clock, std::int64_t clockMs)
{
    m_clock = std::move(clock);
    m_clock->Hold(m_holder, kMaxEndHoldUs, clockMs);
}

// Turned backward on a running clock, it stands at the turn while the
// first pictures back are decoded (and, where they play briefly, the group
// before begins to be): play goes back from where it stood, none of them
// late (a group's members together). A file that has shown nothing
// yet (one taking over at a change) turns nowhere.
void CClockHold::HoldForTurn(std::shared_ptr<CPlayClock> clock, bool decodes, bool shownAny)
{
    if (!std::exchange(m_turnPending, false) || !decodes || !shownAny || m_clock || clock->IsPaused())
        return;
    m_clock = std::move(clock);
    m_forTurn = true;
    m_clock->HoldAtTurn(m_holder, kMaxTurnHoldUs);
}

void CClockHold::ReleaseTurn()
{
    if (m_forTurn)
        Release();
}

void CClockHold::Release()
{
    m_forTurn = false;
    if (m_clock)
        m_clock->ReleaseHold(m_holder);
    m_clock.reset();
}

}  // namespace PLAY_MODULE
