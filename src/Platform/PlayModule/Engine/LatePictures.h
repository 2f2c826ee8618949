#pragma once

#include "Platform/PlayModule/Engine/FramePacer.h"
#include "Platform/PlayModule/Engine/GroupPace.h"
#include "Platform/PlayModule/Engine/GroupSpans.h"
#include "Platform/PlayModule/Output/PlanarPicture.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace PLAY_MODULE {

// Which late pictures a player passes over, forward and back, and when it
// shows key frames alone. Play thread only.
class CLatePictures {
public:
    // How late a picture is against the clock, at what speed, in a group or not.
    struct Lateness {
        std::int64_t lateUs = 0;
        double speed = 1.0;
        bool inGroup = false;
    };
    enum class Drop { None, Frame, UpToKeyFrame };

    CLatePictures(const CFramePacer& pacer, const CGroupSpans& spans) : m_pacer(pacer), m_spans(spans) {}

    // Backward a late picture, decoded already, is passed over. The
    // lateness is asked for only when it decides.
    bool PassesOverBackward(const PlanarPicture& picture, bool keysOnly,
                            const std::function<Lateness()>& late) const;
    // Faster than normal speed forward a frame not kept at the speed is
    // passed over, while frames keep being shown.
    bool PassesOverAtSpeed(bool key, std::int64_t timeMs, std::int64_t frameMs, double speed) const;
    // The frames shown faster than normal speed, in either direction: the
    // key frames and every so many by their recorded times.
    static bool KeptAtSpeed(bool key, std::int64_t timeMs, std::int64_t frameMs, double speed);
    // Forward: whether a late frame goes unshown, and whether the decoding
    // skips to the next key frame. Every frame judged is told, so that the
    // lag's pace is known.
    Drop DropsForward(std::int64_t timeMs, bool key, const Lateness& late);
    // Forward: the decoding's pace (recorded ms a wall ms) over the frames
    // behind the clock in a row, where it is slower than the speed.
    std::optional<double> LagPace(std::int64_t timeMs, const Lateness& late) const;
    // Key frames alone, where whole groups fell behind lately at this speed
    // and key frames still come often (the wall time asked for last).
    bool GroupsOutpaced(double speed, const GroupPace& pace, const std::function<std::int64_t()>& nowUs) const;
    // Turning back on a running clock, the first picture back is the key
    // frame before, decoded alone: where key frames come often at the speed,
    // or, turned from a picture shown, where whole groups lately decoded
    // slower than it (the pictures up to the turn would come after the clock
    // passed them). A file taking over that showed none yet shows its end.
    bool TurnsBackOnKeyFrame(double speed, const GroupPace& pace, bool fromShown,
                             const std::function<std::int64_t()>& nowUs) const;
    // Forward after a turn faster than 1X where reverse's block does not
    // serve: whether it goes on at the next key frame. Stood on a key frame
    // reverse showed alone, or intoGroupMs inside a group (where known).
    bool GoesOnAtNextKeyFrame(double speed, const GroupPace& pace, bool stoodOnKeyAlone,
                              std::optional<std::int64_t> intoGroupMs,
                              const std::function<std::int64_t()>& nowUs) const;

private:
    // The first of the frames behind the clock in a row since a key frame.
    struct LateRun {
        std::int64_t timeMs = INT64_MIN;
        std::int64_t lateUs = 0;
    };

    bool ReplayComesTooLate(double speed, const GroupPace& pace, std::int64_t intoGroupMs,
                            const std::function<std::int64_t()>& nowUs) const;
    bool PaceHolds(const GroupPace& pace, const std::function<std::int64_t()>& nowUs) const;
    bool WholeGroupsSlower(double speed, const GroupPace& pace, const std::function<std::int64_t()>& nowUs) const;
    bool LagOutlastsHalfAKeyWait(std::int64_t lateUs, double speed) const;
    void NoteLateRun(std::int64_t timeMs, bool key, std::int64_t lateUs);
    bool LagReachesNextKeyFrame(std::int64_t timeMs, std::int64_t lateUs) const;
    std::optional<double> LagUsPerMs(std::int64_t timeMs, std::int64_t lateUs) const;

    const CFramePacer& m_pacer;
    const CGroupSpans& m_spans;
    LateRun m_lateRun;
};

}  // namespace PLAY_MODULE
