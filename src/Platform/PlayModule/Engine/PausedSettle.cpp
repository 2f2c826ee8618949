#include "Platform/PlayModule/Engine/PausedSettle.h"

#include "Platform/PlayModule/Engine/ReversePlay.h"

#include <utility>

namespace PLAY_MODULE {

void CPausedSettle::SettleAt(const Stand& stand, std::int64_t targetMs)
{
    const std::int64_t current = stand.currentMs;
    const std::int64_t behindMs = stand.backward ? current - targetMs : targetMs - current;
    // Frames dropped or skipped while catching up were never shown: the one
    // of the moment may be among them.
    const bool skipped = stand.catchingUp || current != stand.presentedMs;
    if (skipped || behindMs < 0 || behindMs > kSettleByDecodingMs)
        SettleBySeek(stand.backward, targetMs);
    else if (stand.backward)
        SettleBackward(targetMs);
    else
        SettleForward(targetMs);
}

// Cut short by a seek, a step or a resume, settling shows nothing: what
// comes next decides the frame.
void CPausedSettle::SettleForward(std::int64_t targetMs)
{
    AVFramePtr due;
    for (;;) {
        if (m_host.SettleInterrupted()) {
            if (due)
                m_host.HoldFrame(std::move(due));
            return;
        }
        AVFramePtr frame = m_host.NextFrame();
        if (!frame)
            break;
        if (m_host.FrameTimeMs(*frame) > targetMs) {
            m_host.HoldFrame(std::move(frame));
            break;
        }
        due = std::move(frame);
    }
    if (due)
        m_host.PresentFrame(*due);
}

void CPausedSettle::SettleBackward(std::int64_t targetMs)
{
    const FramePlace shown = m_host.ShownPlace();
    PlanarPicture due;
    bool found = false;
    for (;;) {
        if (m_host.SettleInterrupted()) {
            m_host.NoteShown(shown);
            return;
        }
        // Walks the kept block back without showing what it passes.
        const PlanarPicture* picture = m_reverse.PreviousPicture();
        if (!picture || picture->timeMs < targetMs)
            break;
        due = *picture;
        m_host.NoteShown({picture->groupPos, picture->number, picture->timeMs});
        found = true;
    }
    if (found)
        m_host.ShowPicture(due);
}

void CPausedSettle::ShowWhole(std::int64_t shownMs)
{
    m_reverse.Clear();
    m_host.RestartEndingBy(shownMs);
    AVFramePtr frame = m_host.NextFrame();
    if (frame && m_host.FrameTimeMs(*frame) < shownMs)
        frame = m_host.NextFrame();
    if (frame && m_host.FrameTimeMs(*frame) == shownMs)
        m_host.PresentFrame(*frame);
}

void CPausedSettle::SettleBySeek(bool backward, std::int64_t targetMs)
{
    m_reverse.ForgetShownBlock();
    m_host.RestartEndingBy(targetMs);
    AVFramePtr frame = m_host.NextFrame();
    // Backward the moment's frame is the one after the frame that holds it.
    if (frame && backward && m_host.FrameTimeMs(*frame) < targetMs)
        if (AVFramePtr next = m_host.NextFrame())
            frame = std::move(next);
    if (frame)
        m_host.PresentFrame(*frame);
}

}  // namespace PLAY_MODULE
