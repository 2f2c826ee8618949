#pragma once

#include "Platform/PlayModule/Engine/FramePlace.h"
#include "Platform/PlayModule/Engine/FrameStepper.h"

#include <cstdint>

namespace PLAY_MODULE {

class CReversePlay;

// What settling on the paused moment asks of the engine, on the play thread.
class IPausedSettleHost : public IFrameStepHost {
public:
    virtual std::int64_t FrameTimeMs(const AVFrame& frame) const = 0;
    virtual FramePlace ShownPlace() const = 0;
    // The shown picture's place, without showing one.
    virtual void NoteShown(const FramePlace& place) = 0;
    // The frame play goes on with next.
    virtual void HoldFrame(AVFramePtr frame) = 0;
    // Decoding restarts at the key frame before timeMs; frames ending by it go.
    virtual void RestartEndingBy(std::int64_t timeMs) = 0;
    // A seek, a step or a resume cuts settling short.
    virtual bool SettleInterrupted() const = 0;

protected:
    ~IPausedSettleHost() = default;
};

// Paused: the frame of the clock's moment is shown (a lagging player catches
// up to it, one ahead goes back to it). The frame of a moment is the one
// play would show there: forward the last frame at or before it, backward
// the first at or after it.
class CPausedSettle {
public:
    // Where the player stands as it settles.
    struct Stand {
        bool backward = false;
        std::int64_t currentMs = 0;
        std::int64_t presentedMs = INT64_MIN;  // the picture on the screen
        bool catchingUp = false;  // the decoding skips to a key frame
    };

    // A paused player this far from the clock's moment seeks instead of
    // decoding its way there.
    static constexpr std::int64_t kSettleByDecodingMs = 2000;

    CPausedSettle(IPausedSettleHost& host, CReversePlay& reverse) : m_host(host), m_reverse(reverse) {}

    void SettleAt(const Stand& stand, std::int64_t targetMs);
    // Shows the picture on the screen again, decoded whole: reverse play
    // may have kept it smaller. The blocks kept for reverse go with it.
    void ShowWhole(std::int64_t shownMs);
    // By a seek to the key frame before targetMs, the frame of the moment shown.
    void SettleBySeek(bool backward, std::int64_t targetMs);

private:
    void SettleForward(std::int64_t targetMs);
    void SettleBackward(std::int64_t targetMs);

    IPausedSettleHost& m_host;
    CReversePlay& m_reverse;
};

}  // namespace PLAY_MODULE
