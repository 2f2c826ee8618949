/*
 * Keeps a player on either its own clock or a group's shared one. Join adopts the group's clock
 * and offset. Leave returns to the own clock at the shown picture's time. While on a group's
 * clock, the own-clock requests do nothing. Each switch releases the player's hold first, so no
 * hold stays on a clock it no longer follows.
 */
#include "Platform/PlayModule/Engine/ClockBinding.h"

#include <utility>

namespace PLAY_MODULE {

CClockBinding::CClockBinding(const void* holder)
    : m_own(std::make_shared<CPlayClock>()), m_clock(m_own), m_hold(holder)
{
    m_own->Pause();
}

void CClockBinding::Join(std::shared_ptr<CPlayClock> clock, std::int64_t offsetMs)
{
    m_hold.Release();
    m_clock = std::move(clock);
    m_offsetMs = offsetMs;
}

void CClockBinding::ShiftFileTimes(std::int64_t shiftMs)
{
    // On a group's clock the offset takes the shift: moment = clock - offset, so offset 500 with
    // shift 100 becomes 400, moving the moment by +100 as on the own clock.
    if (Own())
        m_own->Set(m_own->NowMs() + shiftMs);
    else
        m_offsetMs -= shiftMs;
}

void CClockBinding::Leave(std::int64_t currentMs, bool backward, bool paused)
{
    m_hold.Release();
    m_clock = m_own;
    m_offsetMs = 0;
    m_own->Set(currentMs);
    m_own->SetBackward(backward);
    if (paused)
        m_own->Pause();
    else
        m_own->Resume();
}

void CClockBinding::ResumeOwn(std::int64_t atMs)
{
    if (!Own())
        return;
    m_clock->Set(atMs);
    m_clock->Resume();
}

void CClockBinding::PauseOwn()
{
    if (Own())
        m_clock->Pause();
}

void CClockBinding::Turn(bool backward, std::int64_t atMs)
{
    m_hold.Turned(backward);
    if (!Own())
        return;
    m_clock->Set(atMs);
    m_clock->SetBackward(backward);
}

void CClockBinding::SetSpeed(double speed)
{
    if (Own())
        m_clock->SetSpeed(speed);
    // The own clock takes the speed too, so after Leave it plays at it.
    m_own->SetSpeed(speed);
}

void CClockBinding::SetHoldAtEnd(bool hold)
{
    m_holdAtEnd = hold;
    // A hold at a turn is not one at the end.
    if (!hold && !m_hold.HoldsForTurn())
        m_hold.Release();
}

void CClockBinding::HoldAtEnd(std::int64_t endFileMs)
{
    if (!m_holdAtEnd || Own())
        return;
    m_hold.HoldAtEnd(m_clock, endFileMs + m_offsetMs);
}

}  // namespace PLAY_MODULE
