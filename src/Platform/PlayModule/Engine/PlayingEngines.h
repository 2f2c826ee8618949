#pragma once

#include <atomic>

namespace PLAY_MODULE {

// The engines of the process that play, and the heap's trim they owe. A trim
// holds each arena's lock in turn, stalling every thread that allocates
// meanwhile (beside busy programs for a tenth of a second and more): with
// engines playing, the freed memory is theirs to reuse, and the trim waits
// until the last of them stops.
class CPlayingEngines {
public:
    CPlayingEngines() = default;
    CPlayingEngines(const CPlayingEngines&) = delete;
    CPlayingEngines& operator=(const CPlayingEngines&) = delete;
    ~CPlayingEngines() { Set(false); }

    // This engine plays / no longer plays.
    void Set(bool playing);
    // Hands the heap's free memory back to the system now when no other
    // engine plays, else once the last one stops.
    void GiveBackFreedMemory();
    // Trims handed to the heap so far.
    static unsigned TrimsGiven();

private:
    static void Trim();
    static void PayOwedTrim();

    bool m_counted = false;
    static std::atomic<int> s_playing;
    static std::atomic<bool> s_trimOwed;
    static std::atomic<unsigned> s_trims;
};

}  // namespace PLAY_MODULE
