#pragma once

#include "Platform/PlayModule/Engine/GroupSpans.h"

#include <cstdint>

namespace PLAY_MODULE {

// Playing back, the group before the shown one is decoded while the shown
// one plays: when that decoding starts, and how long a turn's hold on the
// clock waits for it. Play thread only.
class CAheadHold {
public:
    // Where the decoding ahead stands at a moment of wall time.
    struct Course {
        double shareLeft = 1.0;  // of the group ahead still to decode
        std::int64_t nowUs = 0;
        double speed = 1.0;
        std::int64_t shownSpanBeforeMs = 0;  // the shown block's play time before the shown picture
        double keepsPaceBelow = 0;  // the speed below which whole groups kept pace (0: not known)
        std::int64_t turnedUs = INT64_MIN;  // the clock's turn in wall time
    };

    CAheadHold(const CGroupSpans& spans, int staggerSteps) : m_spans(spans), m_staggerSteps(staggerSteps) {}

    void Begin(std::int64_t nowUs) { m_startUs = nowUs; }
    // Play time left in the shown block when decoding the group before
    // begins: twice what the last block's decoding took, once one was timed.
    std::int64_t LeadMs(double frameRate) const;
    void NoteBlockTimed(double wallMs, double speed, double frameRate);
    // The decoding ahead, at its pace so far, ends before the shown block's
    // pictures before the shown one are played (a turn's hold then ends).
    bool OnCourse(const Course& course) const;

private:
    bool FastTurnHeldLongEnough(const Course& course) const;

    const CGroupSpans& m_spans;
    const int m_staggerSteps;
    std::int64_t m_startUs = 0;
    std::int64_t m_leadMs = 0;
};

}  // namespace PLAY_MODULE
