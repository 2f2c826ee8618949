/*
 * Defers heap trims while any Player is counted in s_playing. GiveBack trims at once when no other
 * player plays; otherwise it sets s_owed. The Player whose Set(false) brings the count to 0 then
 * pays that trim through PayOwed.
 */
#include "Base/HeapTrim.h"

#include "Base/SFSystem.h"

namespace SF_SOFT_BASE {

std::atomic<int> CHeapTrim::s_playing{0};
std::atomic<bool> CHeapTrim::s_owed{false};
std::atomic<unsigned> CHeapTrim::s_trims{0};

void CHeapTrim::Player::Set(bool playing)
{
    if (playing == m_counted)
        return;
    m_counted = playing;
    if (playing)
        ++s_playing;
    else if (--s_playing == 0)
        PayOwed();
}

void CHeapTrim::Player::GiveBack()
{
    // Leaves out its own count, so its own playing defers nothing.
    GiveBackBeside(s_playing.load() - (m_counted ? 1 : 0));
}

void CHeapTrim::GiveBack()
{
    GiveBackBeside(s_playing.load());
}

unsigned CHeapTrim::TrimsGiven()
{
    return s_trims.load();
}

void CHeapTrim::GiveBackBeside(int playing)
{
    if (playing <= 0) {
        Trim();
        return;
    }
    s_owed = true;
    // The last one may have stopped meanwhile.
    if (s_playing.load() == 0)
        PayOwed();
}

void CHeapTrim::Trim()
{
    CSFSystem::TrimHeapNow();
    ++s_trims;
}

void CHeapTrim::PayOwed()
{
    // exchange lets only one of several racing payers trim.
    if (s_owed.exchange(false))
        Trim();
}

}  // namespace SF_SOFT_BASE
