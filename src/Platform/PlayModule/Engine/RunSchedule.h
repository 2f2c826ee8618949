#pragma once

#include "Platform/PlayModule/Engine/FramePlace.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace PLAY_MODULE {

class CRecordingPictures;

// The order in which a member of a play group shows its recording's
// pictures: that of their recorded times, so that each is shown at its
// moment on the group's clock. File order runs in stretches whose times
// rise one picture after the other; a recorder's clock set back, or groups
// written out of order, put a stretch recorded earlier after one recorded
// later. Playing on, the member takes the pictures in file order while
// they follow the one shown in time; where the file goes elsewhere (or
// ends), it goes to the picture that comes next in time.
//
// Stretches that overlap in time cannot all be shown at their moments: as
// for a time recorded twice (CRecordingPictures), the first in file order
// is shown over its span; a later one's pictures inside that span are left
// out. Damaged stamps count for no time and are passed over.
class CRunSchedule {
public:
    CRunSchedule() = default;
    // Times are file times: recorded time less startAbsMs.
    CRunSchedule(const CRecordingPictures& pictures, std::int64_t startAbsMs);

    // Whether time order leaves file order anywhere (else play keeps to it).
    bool Active() const { return m_active; }

    struct Move {
        enum Kind { Go, Jump, End } kind = Go;
        FramePlace to;  // Jump: the picture to show next
    };
    // After the picture shown at shownMs, playing forward or backward, with
    // next the picture file order gives (none at the file's end, or start):
    // Go on with it, Jump to the one due next in time, or End (none is).
    // A jump that did not land is not made again: play then goes on.
    Move Next(std::int64_t shownMs, const std::optional<FramePlace>& next, bool backward);
    // Whether Next would go on with next (it follows the one shown in time).
    bool Follows(std::int64_t shownMs, const FramePlace& next, bool backward) const;
    // The time of the picture shown at a moment: forward the latest at or
    // before it, backward the earliest at or after it (past the ends, the
    // nearer one); the moment itself when there is none.
    std::int64_t PictureAt(std::int64_t momentMs, bool backward) const;
    // The time of the picture after ms, backward the one before it (none
    // past the ends).
    std::optional<std::int64_t> PictureNextTo(std::int64_t ms, bool backward) const;
    // Whether the picture shown at shownMs starts the recording: its
    // earliest, or the first in file order (none without pictures).
    bool AtStart(std::int64_t shownMs) const;
    std::int64_t FirstInFileOrderMs() const { return m_firstMs; }
    bool Empty() const { return m_entries.empty(); }

private:
    struct Entry {
        FramePlace place;
        std::size_t stretch = 0;
    };
    void Build(const CRecordingPictures& pictures, std::int64_t startAbsMs);
    const Entry* Due(std::int64_t shownMs, bool backward) const;
    const Entry* At(std::int64_t timeMs) const;
    bool GoesOn(const Entry& due, const FramePlace& next, bool backward) const;

    std::vector<Entry> m_entries;  // the pictures shown, in time order
    bool m_active = false;
    std::int64_t m_firstMs = 0;  // the first picture shown in file order
    std::optional<FramePlace> m_lastJump;
};

}  // namespace PLAY_MODULE
