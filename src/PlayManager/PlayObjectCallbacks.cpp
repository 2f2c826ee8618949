/*
 * Relays play library callbacks, which arrive on library threads, to the play loop (ML_PLAY) or
 * straight to the listener on the main loop (ML_MAIN); the play-loop tasks in turn post the
 * listener calls to the main loop. Video frames are drawn on the calling thread under
 * m_picturesMutex, and each drawn frame then reports at most one pending seek and one pending
 * position. The flags m_seekPending and m_positionPending are shared with the code that asks for a
 * seek or a step, and each is read and cleared in a single exchange. At a file's end, m_next
 * (guarded by m_nextMutex) lets the following object start a prerolled file before the end is
 * reported. m_postedTime holds the last position sent, so a paused object posts a position only
 * when it changes.
 */
#include <algorithm>
#include <cstring>

#include "Base/PostTask.h"
#include "Base/SFDateTime.h"
#include "Base/TextCodec.h"
#include "PlayManager/AVIRecorder.h"
#include "PlayManager/IOverlayDrawer.h"
#include "PlayManager/IPlayObjectListener.h"
#include "PlayManager/PlayObject.h"
#include "PlayManager/PostWeakTask.h"

using LumivexBase::ML_MAIN;
using LumivexBase::ML_PLAY;

// ---- library threads ----

void CPlayObject::OnFileRefFinished(PLAY_MODULE::CPlayModule*, int result)
{
    // Files played as PLAY_TYPE_NO_INDEX never report that their reference is finished.
    if (m_playType == PLAY_TYPE_NO_INDEX)
        return;
    // The object is passed as a weak pointer, so the queued task does not keep it alive.
    PostWeakTask(ML_PLAY, weak_from_this(), "&CPlayObject::Task_OnFileRefFinished",
                 "CPlayObject::OnFileRefFinished",
                 [result](CPlayObject& self) { self.Task_OnFileRefFinished(result); });
}

void CPlayObject::OnFileEnd(PLAY_MODULE::CPlayModule*)
{
    // The library's end direction is inverted into the flag: 1 gives 0, and any other value gives
    // 1.
    const int forward = m_library->GetEndDirection() == 1 ? 0 : 1;
    boost::shared_ptr<CPlayObject> next;
    {
        // m_next is copied under the lock, and the lock is released before PlayIfPrerolled runs,
        // so the next object's library is never called while m_nextMutex is held.
        std::lock_guard lock(m_nextMutex);
        next = m_next.lock();
    }
    // Its window's change of file then costs no trip through the loops.
    const int tookOver = next && next->PlayIfPrerolled(m_library.get()) ? 1 : 0;
    // tookOver is fixed on the library thread before posting, so the listener learns whether the
    // next file had already started playing.
    PostWeakTask(ML_PLAY, weak_from_this(), "&CPlayObject::Task_OnFileEnd", "CPlayObject::OnFileEnd",
                 [forward, tookOver](CPlayObject& self) { self.Task_OnFileEnd(forward, tookOver); });
}

int CPlayObject::PlayIfPrerolled(IPlayLibrary* after)
{
    // The finishing library is handed over so the prerolled library can follow on from it; a
    // nonzero result is also recorded in m_tookOver.
    const int played = m_library->PlayIfPrerolled(after);
    if (played)
        m_tookOver = true;
    return played;
}

void CPlayObject::SetNextFile(const boost::shared_ptr<CPlayObject>& next)
{
    std::lock_guard lock(m_nextMutex);
    // Only a weak reference is kept, so this object does not keep the next one alive; OnFileEnd
    // locks it when the file ends.
    m_next = next;
}

void CPlayObject::OnFileTimeDone(PLAY_MODULE::CPlayModule*, unsigned start, unsigned end)
{
    // The values are passed on unchanged; Task_OnPlayTimeInfoChanged drops an end of 0 and treats
    // a start of 0 as a time relative to today.
    PostWeakTask(
        ML_PLAY, weak_from_this(), "&CPlayObject::Task_OnPlayTimeInfoChanged",
        "CPlayObject::OnFileTimeDone",
        [start, end](CPlayObject& self) { self.Task_OnPlayTimeInfoChanged(start, end); });
}

// Straight to the page, so it comes before the answer of a stop that failed.
void CPlayObject::OnRecordFailed(PLAY_MODULE::CPlayModule*, const std::string& keptPath, std::int64_t keptMs)
{
    // A negative kept length is clamped to 0 and then cut to whole seconds: 2500 ms gives 2, and
    // -40 ms gives 0.
    if (boost::shared_ptr<IPlayObjectListener> listener = LockListener())
        SF_POST_TASK(ML_MAIN, &IPlayObjectListener::OnRecordFailed, listener, m_handle,
                     SF_SOFT_BASE::Utf8ToWide(keptPath), unsigned(std::max<std::int64_t>(keptMs, 0) / 1000));
}

void CPlayObject::OnStreamData(PLAY_MODULE::CPlayModule*, unsigned char* data, int length,
                               PLAY_MODULE::PM_FRAME_INFO* info, int)
{
    // The recorder is made on the play loop before feeding is switched on
    // and is kept for the object's life.
    if (m_aviFeeding && info)
        m_recorder->InputData(data, length, *info);
}

void CPlayObject::OnFrameVisible(PLAY_MODULE::CPlayModule*, int renderKind, unsigned char* data,
                                 int value, PLAY_MODULE::PM_FRAME_INFO* info)
{
    // A frame from the library's own buffer carries an empty owner, so receivers can use it only
    // during this call.
    if (info)
        FrameVisible(renderKind, {m_handle, data, value, info->nWidth, info->nHeight, {}}, info);
}

// The library's buffer is handed on as it is: the receivers share it.
void CPlayObject::OnSharedFrameVisible(PLAY_MODULE::CPlayModule*, int renderKind,
                                       std::shared_ptr<const unsigned char> frame, int value,
                                       PLAY_MODULE::PM_FRAME_INFO* info)
{
    if (!info || !frame)
        return;
    // The const is removed only because the frame type holds a mutable pointer.
    unsigned char* data = const_cast<unsigned char*>(frame.get());
    // The deleter does nothing, but it captures frame by value, so the buffer lives as long as any
    // copy of owner.
    const CFrameHandOver::Buffer owner(data, [frame](unsigned char*) {});
    FrameVisible(renderKind, {m_handle, data, value, info->nWidth, info->nHeight, owner}, info);
}

void CPlayObject::FrameVisible(int renderKind, const CFrameHandOver::Frame& frame, PLAY_MODULE::PM_FRAME_INFO* info)
{
    // Only frames of type PM_FRAME_VIDEO_SHOWN are drawn or trigger reports.
    if (info->nType != PLAY_MODULE::PM_FRAME_VIDEO_SHOWN)
        return;
    // Drawing and both reports run while m_picturesMutex is held, and m_picturesStopped is checked
    // under it.
    std::lock_guard lock(m_picturesMutex);
    if (m_picturesStopped)
        return;
    // Other render kinds draw nothing, but they still run the reports below.
    if (renderKind == PLAY_MODULE::PM_RENDER_DDRAW)
        DDrawRender(frame);
    else if (renderKind == PLAY_MODULE::PM_RENDER_QT)
        QTRender(frame);
    // exchange(0) reads and clears the flag in one step, so each request is reported once.
    if (m_seekPending.exchange(0) == 1)
        ReportSeekDone();
    // Runs on every shown frame; it does nothing once the library has file time info or the play
    // type is exact.
    ApplyFileTimeFallback();
    // Paused, the timer reports nothing: the picture a seek or step brought
    // reports its time itself.
    if (m_positionPending.exchange(0) == 1 && m_library->IsGetFileTimeInfo() != 0)
        PostPosition(PositionTime());
}

int CPlayObject::OnOverlayData(PLAY_MODULE::CPlayModule*, unsigned char* data, int kind, int length,
                               int, int)
{
    // A cheap check before the library queries; it is repeated under m_overlayMutex because the
    // track can close in between.
    if (!m_overlayOpen)
        return 0;
    const int value = OverlayValue();
    // The frame rate times three, for example 25 gives 75, is applied to both of the port's hold
    // settings.
    const int hold = 3 * m_library->GetCurrentVideoFrameRate();
    std::lock_guard<std::mutex> lock(m_overlayMutex);
    if (!m_overlayOpen)
        return 0;
    const int port = m_overlayPort;
    m_overlay->SetHoldFrames(port, 1, hold);
    m_overlay->SetHoldFrames(port, 2, hold);
    // Kind 5 goes to the rules and kind 6 to the targets; any other kind is dropped and returns 0.
    if (kind == 5)
        return m_overlay->InputRules(port, data, length, value);
    if (kind == 6)
        return m_overlay->InputTargets(port, 0, data, length, value);
    return 0;
}

int CPlayObject::OverlayValue()
{
    // The buffer starts zeroed and the returned size is not checked, so a failed or short query
    // gives 0. memcpy reads the four bytes as an int in host byte order.
    char buffer[4] = {};
    int returned = 0;
    m_library->QueryInfo(4, buffer, sizeof buffer, &returned);
    int value = 0;
    std::memcpy(&value, buffer, sizeof value);
    return value;
}

bool CPlayObject::ShouldStopWaiting() const
{
    // Passed to the hand-over as its wait predicate: waiting stops once the object stops, the
    // pictures stop, or the library is stopping.
    return m_stopped != 0 || m_picturesStopped || m_library->IsStopping();
}

void CPlayObject::QTRender(const CFrameHandOver::Frame& frame)
{
    // Without an open track no port is this object's: -1 draws no overlays.
    const int overlayPort = m_overlayOpen ? m_overlayPort.load() : -1;
    // The library is asked for the overlay value only when a port will be drawn.
    const int overlayValue = overlayPort >= 0 ? OverlayValue() : 0;
    m_handOver.QtFrame(*m_library, LockListener(), frame,
                       [this] { return ShouldStopWaiting(); }, overlayPort, overlayValue);
}

void CPlayObject::DDrawRender(const CFrameHandOver::Frame& frame)
{
    // Unlike QTRender, this path returns early once the object is stopped.
    if (m_stopped)
        return;
    boost::shared_ptr<IPlayObjectListener> listener = LockListener();
    // The overlay value is queried only when there is a listener to draw for.
    const int overlayValue = listener ? OverlayValue() : 0;
    // Without an open track no port is this object's: -1 draws no overlays.
    const int overlayPort = m_overlayOpen ? m_overlayPort.load() : -1;
    m_handOver.DDrawFrame(listener, frame, overlayPort,
                          overlayValue, [this] { return ShouldStopWaiting(); });
}

void CPlayObject::ReportSeekDone()
{
    if (boost::shared_ptr<IPlayObjectListener> listener = LockListener())
        SF_POST_TASK(ML_MAIN, &IPlayObjectListener::OnSeekSuccess, listener, m_handle);
}

void CPlayObject::ApplyFileTimeFallback()
{
    // The fallback applies only when the library lacks file time info and the play type is not
    // exact.
    if (m_library->IsGetFileTimeInfo() == 1 || m_playType == PLAY_TYPE_EXACT)
        return;
    const unsigned int length = m_library->GetFileLengthOfTime();
    if (length == 0)
        return;
    // The file is placed from the start of today: a length of 3600 gives start to start+3600. The
    // listener, however, is sent the relative range 0 to 3600.
    const unsigned int start = unsigned(SF_SOFT_BASE::GetTodayStartTime());
    m_library->SetFileTimeInfo(start, start + length);
    if (boost::shared_ptr<IPlayObjectListener> listener = LockListener())
        SF_POST_TASK(ML_MAIN, &IPlayObjectListener::OnPlayTimeInfoChanged, listener, m_handle, 0u,
                     length);
}

// ---- play loop ----

void CPlayObject::Task_OnFileRefFinished(int result)
{
    if (boost::shared_ptr<IPlayObjectListener> listener = LockListener())
        SF_POST_TASK(ML_MAIN, &IPlayObjectListener::OnFileRefFinished, listener, m_handle, result);
}

void CPlayObject::Task_OnFileEnd(int forward, int tookOver)
{
    if (boost::shared_ptr<IPlayObjectListener> listener = LockListener())
        SF_POST_TASK(ML_MAIN, &IPlayObjectListener::OnFileEndReached, listener, m_handle, forward, tookOver);
}

void CPlayObject::Task_OnPlayTimeInfoChanged(unsigned int start, unsigned int end)
{
    // An end of 0 carries no range, so nothing is set or reported.
    if (end == 0)
        return;
    // A start of 0 means a relative range, so it is shifted to today: (0, 600) becomes (T, T+600),
    // where T is today's start.
    if (start == 0) {
        start = unsigned(SF_SOFT_BASE::GetTodayStartTime());
        end += start;
    }
    m_library->SetFileTimeInfo(start, end);
    if (boost::shared_ptr<IPlayObjectListener> listener = LockListener())
        SF_POST_TASK(ML_MAIN, &IPlayObjectListener::OnPlayTimeInfoChanged, listener, m_handle,
                     start, end);
}

void CPlayObject::PostPosition(unsigned int time)
{
    // Saved so that MonitorPlayTimeChange can skip repeating the same time while paused.
    m_postedTime = time;
    if (boost::shared_ptr<IPlayObjectListener> listener = LockListener())
        SF_POST_TASK(ML_MAIN, &IPlayObjectListener::OnPlayPositionChanged, listener, m_handle,
                     time);
}

int CPlayObject::StepForward()
{
    // Set before the step so that the picture the step brings reports its own time in
    // FrameVisible.
    m_positionPending = 1;
    return AfterStep(m_library->StepForward());
}

int CPlayObject::StepBackward()
{
    m_positionPending = 1;
    return AfterStep(m_library->StepBackward());
}

// The time shown until the step's picture comes (the same time again when
// there is none, at either end).
int CPlayObject::AfterStep(int result)
{
    // Nothing is posted when the library lacks file time info.
    if (m_library->IsGetFileTimeInfo() != 0)
        PostPosition(m_library->GetCurrentPlayTime());
    return result;
}

unsigned int CPlayObject::PositionTime()
{
    // Exact play uses the library's current time; other types add the played time to the file's
    // start time, so 30 played from a start of 1000 gives 1030.
    return m_playType == PLAY_TYPE_EXACT ? m_library->GetCurrentPlayTime()
                                         : m_library->GetFilePlayedTime() + m_library->GetFileStartTime();
}

void CPlayObject::MonitorPlayTimeChange()
{
    if (m_stopped)
        return;
    // While playing, every call posts the position, even if it has not changed.
    if (m_library->IsPlaying() != 0) {
        PostPosition(PositionTime());
        return;
    }
    // Paused: a picture already on its way when a seek was asked may have
    // taken the seek's report; the position it really reached follows here.
    if (m_library->IsGetFileTimeInfo() == 0)
        return;
    const unsigned int time = PositionTime();
    if (time != m_postedTime)
        PostPosition(time);
}
