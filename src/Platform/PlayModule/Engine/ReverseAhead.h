#pragma once

#include "Platform/PlayModule/Engine/AheadHold.h"
#include "Platform/PlayModule/Engine/FollowedClock.h"
#include "Platform/PlayModule/Engine/FramePlace.h"
#include "Platform/PlayModule/Output/PlanarPicture.h"

#include <cstdint>
#include <mutex>

namespace PLAY_MODULE {

class CClockHold;
class CReversePlay;

// What decoding ahead while playing back asks of the engine, on the play
// thread; "held": called with the engine's lock held.
class IReverseAheadHost {
public:
    virtual std::unique_lock<std::mutex> LockState() const = 0;
    // Held: a request, a pause, a stop or a turn forward cuts the decoding short.
    virtual bool AheadCutShort() const = 0;
    virtual FollowedClock Followed() const = 0;  // held
    virtual CClockHold& TurnHold() = 0;  // held
    virtual double KeepsPaceBelow() const = 0;  // held
    // Held: on a group's clock, the picture does not follow the shown one in time (CRunSchedule).
    virtual bool LeavesRuns(const PlanarPicture& picture) const = 0;
    virtual FramePlace ShownPlace() const = 0;
    virtual void ShowPicture(const PlanarPicture& picture) = 0;
    virtual bool ClockStands() const = 0;
    virtual double Speed() const = 0;
    virtual double FrameRate() const = 0;
    virtual bool GroupsOutpaced() const = 0;
    virtual std::int64_t ClockWallUs() const = 0;
    virtual void NoteGroupPace(double keepsPaceBelow, std::int64_t nowUs) = 0;
    virtual void ReleaseTurnHold() = 0;

protected:
    ~IReverseAheadHost() = default;
};

// Playing back, the group before the shown one is decoded while the shown
// one plays: between its frames the shown block's pictures come due, the
// clock's hold at a turn waits for it while it is on course, and each block
// decoded times the next decoding's start and the speed whole groups keep.
class CReverseAhead {
public:
    CReverseAhead(IReverseAheadHost& host, CReversePlay& reverse, CGroupSpans& spans, int staggerSteps)
        : m_host(host), m_reverse(reverse), m_spans(spans), m_hold(spans, staggerSteps)
    {
    }

    // The group before is to be decoded now (caughtUp: the next picture is
    // the group's moment, shown first).
    bool WantedNow(bool caughtUp);
    void DecodeWhilePlaying();
    // Between the frames decoded ahead: true when the decoding ends.
    bool ShowDueWhileDecoding();
    bool Decoding() const { return m_decoding; }
    // Held at a turn with picture to show: the hold stands on while the
    // decoding ahead begins.
    bool KeepsTurnHold(const PlanarPicture* picture, bool caughtUp);
    void TimeBlockDecoding(std::int64_t startUs, bool whole);

private:
    std::int64_t LeadMs() const;
    bool OnCourse(const FollowedClock& followed) const;
    CAheadHold::Course Course(const FollowedClock& followed) const;
    bool GivesWayToKeyFrames(const FollowedClock& followed);
    bool CutsAheadAtTheClock(const FollowedClock& followed);

    IReverseAheadHost& m_host;
    CReversePlay& m_reverse;
    CGroupSpans& m_spans;
    CAheadHold m_hold;
    bool m_decoding = false;  // the group before is decoded while playing back
    bool m_gaveWay = false;  // it ended as fast play fell behind
};

}  // namespace PLAY_MODULE
