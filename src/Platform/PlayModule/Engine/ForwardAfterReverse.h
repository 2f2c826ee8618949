#pragma once

#include "Platform/PlayModule/Engine/FramePlace.h"
#include "Platform/PlayModule/Engine/GroupPace.h"
#include "Platform/PlayModule/Output/PlanarPicture.h"

#include <cstdint>
#include <optional>

namespace PLAY_MODULE {

class CFrameFeed;
class CLatePictures;
class CReversePlay;

// What going on forward after reverse asks of the engine, on the play thread.
class IForwardAfterReverseHost {
public:
    virtual FramePlace ShownPlace() const = 0;
    virtual double Speed() const = 0;
    virtual GroupPace Pace() const = 0;
    virtual std::int64_t ClockWallUs() const = 0;
    // The time of the picture on the screen (INT64_MIN before the first).
    virtual std::int64_t PresentedMs() const = 0;
    // On a group's clock where play left file order (CRunSchedule).
    virtual bool PlaysRuns() const = 0;
    // A member that has shown no picture yet: the group's moment in file
    // time, within the file; nullopt on its own clock or once one was shown.
    virtual std::optional<std::int64_t> MomentBeforeFirstPicture() const = 0;
    // Readied backward, then turned forward: it stands at its end
    // (StandAtEnd) with its feed where it was opened, until its first picture.
    virtual bool StandsAtUnshownEnd() const = 0;

protected:
    ~IForwardAfterReverseHost() = default;
};

// Forward after a turn from reverse goes on with the picture after the one
// reverse showed, in file order: faster than normal speed from the pictures
// reverse kept, or from the next key frame where whole groups fall behind.
class CForwardAfterReverse {
public:
    struct Parts {
        CReversePlay& reverse;
        CFrameFeed& feed;
        CLatePictures& late;
    };

    CForwardAfterReverse(IForwardAfterReverseHost& host, const Parts& parts) : m_host(host), m_parts(parts) {}

    // Forward decodes from elsewhere than the feed stands: after reverse
    // play, or from the end a file readied backward stood at unshown.
    bool RepositionDue();
    // Where the decoding goes on; playing: for forward play, not a step.
    void Reposition(bool playing);
    // The picture reverse kept after the shown one, shown before the frames
    // decoded on; null when none is left.
    const PlanarPicture* PictureNext();

private:
    bool TurnsFast() const;
    void RestartWhereNothingShown();

    IForwardAfterReverseHost& m_host;
    Parts m_parts;
    bool m_leftUnshownEnd = false;
};

}  // namespace PLAY_MODULE
