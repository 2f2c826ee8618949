#pragma once

#include <atomic>

namespace SF_SOFT_BASE {

// The heap's trim, put off while players play. A trim holds each of malloc's
// arenas in turn and stalls every thread that allocates meanwhile (beside busy
// programs for a tenth of a second and more): while players play, the freed
// memory is theirs to reuse, and the last one to stop gives the trim.
class CHeapTrim {
public:
    // One player's part in the count.
    class Player {
    public:
        Player() = default;
        Player(const Player&) = delete;
        Player& operator=(const Player&) = delete;
        ~Player() { Set(false); }

        // It plays / no longer plays.
        void Set(bool playing);
        // Trims now unless another player plays, else once the last stops.
        void GiveBack();

    private:
        bool m_counted = false;
    };

    // Trims now unless a player plays, else once the last stops.
    static void GiveBack();
    // Trims given so far.
    static unsigned TrimsGiven();

private:
    static void GiveBackBeside(int playing);
    static void Trim();
    static void PayOwed();

    static std::atomic<int> s_playing;
    static std::atomic<bool> s_owed;
    static std::atomic<unsigned> s_trims;
};

}  // namespace SF_SOFT_BASE
