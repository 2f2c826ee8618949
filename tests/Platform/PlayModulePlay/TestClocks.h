#pragma once

#include "Platform/PlayModule/Engine/TimeSource.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

namespace PlayModuleTest {

// Every reading is a second later: a play clock on it finds every frame due.
class RushingTimeSource : public PLAY_MODULE::ITimeSource {
public:
    std::int64_t NowUs() const override { return m_now += 1'000'000; }

private:
    mutable std::atomic<std::int64_t> m_now{0};
};

// Every reading is a millisecond later: a frame is never found late by
// the amounts that pass frames over, however slow the machine.
class InchingTimeSource : public PLAY_MODULE::ITimeSource {
public:
    std::int64_t NowUs() const override { return m_now += 1'000; }

private:
    mutable std::atomic<std::int64_t> m_now{0};
};

// Stands still until the test moves it.
class ManualTimeSource : public PLAY_MODULE::ITimeSource {
public:
    std::int64_t NowUs() const override { return m_now.load(); }
    void AdvanceMs(std::int64_t ms) { m_now += ms * 1000; }
    // Moves a millisecond at a time, giving play 5 ms to answer each, until
    // done() or maxMs of media time at speed; returns the media time moved.
    template <typename Done>
    std::int64_t MoveUntil(Done done, double speed, std::int64_t maxMs)
    {
        std::int64_t movedMs = 0;
        while (!done() && movedMs < maxMs) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (done())
                break;
            AdvanceMs(1);
            movedMs += std::int64_t(speed);
        }
        return movedMs;
    }

private:
    std::atomic<std::int64_t> m_now{1'000'000'000};
};

}  // namespace PlayModuleTest
