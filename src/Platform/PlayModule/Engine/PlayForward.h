#pragma once

#include "Platform/PlayModule/Engine/PlayOnceHost.h"
#include "Platform/PlayModule/Engine/StreamDecoder.h"
#include "Platform/PlayModule/Output/PlanarPicture.h"

#include <cstdint>

namespace PLAY_MODULE {

class CClockFollower;
class CFrameFeed;
class CFramePresenter;
class CLatePictures;
class CTurnNotes;

// What playing forward asks of the engine, on the play thread.
class IPlayForwardHost : public IPlayOnceHost {
public:
    // The next frame to play; after a turn from reverse, the pictures reverse
    // kept may come first (TurnPictureNext).
    virtual AVFramePtr NextFrameToPlay() = 0;
    virtual std::int64_t FrameTimeMs(const AVFrame& frame) const = 0;
    // The time of the picture on the screen (INT64_MIN before the first).
    virtual std::int64_t PresentedMs() const = 0;
    virtual std::int64_t DurationMs() const = 0;
    // Whether the file's pictures keep time order in file order (CRunSchedule).
    virtual bool TimesInFileOrder() const = 0;
    virtual std::int64_t KeyFrameSpanMs() const = 0;
    virtual void PresentFrame(const AVFrame& frame) = 0;
    // After a turn from reverse: the picture reverse kept after the shown
    // one, shown before the frames decoded on; null when none is left.
    virtual const PlanarPicture* TurnPictureNext() = 0;
    virtual void ShowPicture(const PlanarPicture& picture) = 0;
    // Whole groups decoded slower than the speed (recorded ms a wall ms).
    virtual void NoteGroupPace(double keepsPaceBelow, std::int64_t nowUs) = 0;
    virtual std::int64_t ClockWallUs() const = 0;

protected:
    ~IPlayForwardHost() = default;
};

// Playing forward, one frame a call: a file readied to take over puts its
// decoding off, frames are passed over at speed or dropped late, a frame
// not due is made into a picture while it waits, a member far behind
// catches up with its group, and the frame is shown when due.
class CPlayForward {
public:
    struct Parts {
        CTurnNotes& turns;
        CFrameFeed& feed;
        CFramePresenter& presenter;
        CClockFollower& follower;
        CLatePictures& late;
    };

    CPlayForward(IPlayForwardHost& host, const Parts& parts) : m_host(host), m_parts(parts) {}

    void PlayOnce();
    // Where the next file takes over after the picture shown at shownMs:
    // the end of that picture; where play at speed passed over the pictures
    // after it (at most passedOverMs of them), the file's end (durationMs).
    static std::int64_t TakeOverMs(std::int64_t shownMs, std::int64_t frameMs, std::int64_t durationMs,
                                   std::int64_t passedOverMs);
    // What play at speed passes over at most after a picture: the frames the
    // speed leaves out, or a group where key frames are shown alone.
    static std::int64_t PassedOverMs(double speed, std::int64_t frameMs, std::int64_t keySpanMs, bool timesInOrder);

private:
    bool WaitsForEnd();
    // False when the wait was left; atOnce: due without any wait.
    bool WaitForFrame(const AVFrame& frame, std::int64_t timeMs, bool& atOnce);
    bool PassesOverAtSpeed(const AVFrame& frame, std::int64_t timeMs) const;
    bool DropsLate(std::int64_t timeMs, bool key);
    bool ShowsTurnPicture(AVFramePtr& frame);

    IPlayForwardHost& m_host;
    Parts m_parts;
};

}  // namespace PLAY_MODULE
