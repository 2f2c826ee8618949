#pragma once

#include <atomic>
#include <thread>

namespace BENCH {

// A thread that sleeps 10 ms at a time for as long as this lives and keeps
// the longest it overslept: how long the machine itself left a thread
// waiting while the figures beside it were taken. A hold no longer than
// that is the machine's, whatever the program does.
class MachineStallProbe {
public:
    MachineStallProbe();
    ~MachineStallProbe();
    MachineStallProbe(const MachineStallProbe&) = delete;
    MachineStallProbe& operator=(const MachineStallProbe&) = delete;

    double LongestStallMs() const { return m_longestUs.load() / 1000.0; }

private:
    void Run();

    std::atomic<bool> m_stop{false};
    std::atomic<long long> m_longestUs{0};
    std::thread m_thread;
};

}  // namespace BENCH
