#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace PLAY_MODULE {

// Numbers the commands queued for a play thread and lets other threads
// wait, bounded, until it has carried one out: the caller of a seek reads
// the new position right after. Callers that queue several (the members of
// a group) wait with one deadline, so the threads work side by side.
class CCommandTickets {
public:
    using Deadline = std::chrono::steady_clock::time_point;

    static Deadline DeadlineFromNow();
    // The thread that carries the commands out (it never waits for one),
    // from its start until Quit.
    void ServedBy(std::thread::id thread);
    std::uint64_t Issue();
    // Play thread: the command numbered so, and those before it, are done.
    void Done(std::uint64_t number);
    // Returns at once before a thread serves the commands.
    void Wait(std::uint64_t number, Deadline deadline);
    // Ends every wait, now and later, until a thread serves them again.
    void Quit();

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::uint64_t m_issued = 0;
    std::uint64_t m_done = 0;
    bool m_quit = false;
    std::thread::id m_server;
};

}  // namespace PLAY_MODULE
