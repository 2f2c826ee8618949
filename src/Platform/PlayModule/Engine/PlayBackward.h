#pragma once

#include "Platform/PlayModule/Engine/PlayOnceHost.h"
#include "Platform/PlayModule/Output/PlanarPicture.h"

#include <cstdint>

namespace PLAY_MODULE {

class CClockFollower;
class CFrameFeed;
class CFramePresenter;
class CLatePictures;
class CReverseAhead;
class CReversePlay;
class CTurnNotes;

// What playing back asks of the engine, on the play thread.
class IPlayBackwardHost : public IPlayOnceHost {
public:
    virtual bool GroupsOutpaced() const = 0;
    virtual bool TurnsBackOnKeyFrame() const = 0;
    virtual std::int64_t ClockWallUs() const = 0;
    // The clock held at a turn while the picture back is decoded (decodes:
    // it takes decoding), and let go.
    virtual void HoldClockForTurn(bool decodes) = 0;
    virtual void ReleaseTurnHold() = 0;
    virtual void ShowPicture(const PlanarPicture& picture) = 0;

protected:
    ~IPlayBackwardHost() = default;
};

// Playing back, one picture a call: the turn and the take-over noted (a
// file readied backward may put its decoding off), the group before decoded
// ahead when due, the clock held at a turn while the picture before is
// decoded, a member far behind catching up with its group, late pictures
// passed over, and the picture shown when due.
class CPlayBackward {
public:
    struct Parts {
        CTurnNotes& turns;
        CFrameFeed& feed;
        CReversePlay& reverse;
        CFramePresenter& presenter;
        CReverseAhead& ahead;
        CClockFollower& follower;
        CLatePictures& late;
    };

    CPlayBackward(IPlayBackwardHost& host, const Parts& parts) : m_host(host), m_parts(parts) {}

    void PlayOnce();
    // A request served: the next play starts afresh.
    void Reset()
    {
        m_keepsEveryAtSpeed = false;
        m_caughtUp = false;
    }
    // On each frame read: a turn made fast meanwhile ends its first group
    // on the key frame.
    void EndTurnGroupOnKeyFrameIfFast();
    // A catch-up went to the group's moment: its picture is shown next.
    void NoteCaughtUp() { m_caughtUp = true; }
    // Playing back (not stepping): blocks keep every so many frames at the speed.
    bool KeepsEveryAtSpeed() const { return m_keepsEveryAtSpeed; }

private:
    bool PutsOff();
    // False while the hold stands on for the decoding ahead.
    bool DecodePictureBack(const PlanarPicture*& picture);
    void ShowPictureBack(const PlanarPicture& picture);
    bool PassesOverLate(const PlanarPicture& picture) const;

    IPlayBackwardHost& m_host;
    Parts m_parts;
    bool m_caughtUp = false;  // the next picture is the group's moment
    bool m_keepsEveryAtSpeed = false;  // false from a request served to the next play back
};

}  // namespace PLAY_MODULE
