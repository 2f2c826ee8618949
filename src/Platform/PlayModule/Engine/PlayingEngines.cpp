/*
 * Counts the process's playing engines and puts off a heap trim while others play: m_counted makes
 * Set change the count once per state change, and a trim owed by GiveBackFreedMemory is paid by
 * the Set that brings the count to zero.
 */
#include "Platform/PlayModule/Engine/PlayingEngines.h"

#include "Base/SFSystem.h"

namespace PLAY_MODULE {

std::atomic<int> CPlayingEngines::s_playing{0};
std::atomic<bool> CPlayingEngines::s_trimOwed{false};
std::atomic<unsigned> CPlayingEngines::s_trims{0};

void CPlayingEngines::Set(bool playing)
{
    if (playing == m_counted)
        return;
    m_counted = playing;
    if (playing)
        ++s_playing;
    else if (--s_playing == 0)
        PayOwedTrim();
}

void CPlayingEngines::GiveBackFreedMemory()
{
    const int others = s_playing.load() - (m_counted ? 1 : 0);
    if (others == 0) {
        Trim();
        return;
    }
    s_trimOwed = true;
    // The last one may have stopped meanwhile.
    if (s_playing.load() == 0)
        PayOwedTrim();
}

void CPlayingEngines::PayOwedTrim()
{
    // Clearing the flag as it is read lets only one caller pay the owed trim.
    if (s_trimOwed.exchange(false))
        Trim();
}

void CPlayingEngines::Trim()
{
    SF_SOFT_BASE::CSFSystem::GiveBackFreedMemory();
    ++s_trims;
}

unsigned CPlayingEngines::TrimsGiven()
{
    return s_trims.load();
}

}  // namespace PLAY_MODULE
