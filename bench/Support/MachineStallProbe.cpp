/*
 * One background thread sleeps 10 ms at a time and keeps its largest oversleep in microseconds;
 * the destructor stops it and joins it, so at most one more sleep runs.
 */
#include "Support/MachineStallProbe.h"

#include <algorithm>
#include <chrono>

namespace BENCH {

namespace {

constexpr auto kSleep = std::chrono::milliseconds(10);

}  // namespace

// m_thread is declared last, so both atomics are set before Run starts.
MachineStallProbe::MachineStallProbe() : m_thread([this] { Run(); }) {}

MachineStallProbe::~MachineStallProbe()
{
    m_stop = true;
    m_thread.join();
}

void MachineStallProbe::Run()
{
    using Clock = std::chrono::steady_clock;
    while (!m_stop) {
        const Clock::time_point start = Clock::now();
        std::this_thread::sleep_for(kSleep);
        // A wake-up 12 ms after the start gives 2000 µs over.
        const auto overUs = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start - kSleep);
        m_longestUs = std::max<long long>(m_longestUs.load(), overUs.count());
    }
}

}  // namespace BENCH
