/*
 * Receives play-object callbacks by handle and resolves each handle to a grid window and a file
 * entry through the play-manager UI logic, which is held weakly. Every callback does nothing once
 * that logic is gone. Frames are drawn into the grid; time spans and positions go to the main time
 * line, and spans that arrive before their entry exists are parked in m_pendingTimeInfo until
 * TakePendingTimeInfo takes them. End-of-file reports decide between stopping, repeating, stepping
 * within a channel or moving to the next list item.
 */
#include "Main/MainPlayListener.h"

#include <QDebug>

#include "Base/PostTask.h"
#include "Base/SFDateTime.h"
#include "Common/LangString.h"
#include "Common/UserMessages.h"
#include "FileIndex/FileIndexTypes.h"
#include "Main/MainPageEventImp.h"
#include "Main/MainPageFileList.h"
#include "Main/MainTimeLineEventImp.h"
#include "Main/PathNames.h"
#include "Main/PlayBarEventImp.h"
#include "Main/PlayManagerUILogic.h"
#include "Main/PlayWinManagerEventImp.h"
#include "Widgets/SFVideoWindow.h"
#include "Main/MainLog.h"
#include "PlayManager/SynSmartPtr.h"

namespace {

boost::shared_ptr<CMainPageEventImp> MainPageOf(const boost::shared_ptr<CPlayManagerUILogic>& ui)
{
    boost::shared_ptr<CPlayWinManagerEventImp> manager = ui->GetPlayWinManager();
    return manager ? manager->GetMainPage() : boost::shared_ptr<CMainPageEventImp>();
}

boost::shared_ptr<CMainTimeLineEventImp> TimeLineOf(const boost::shared_ptr<CPlayManagerUILogic>& ui)
{
    boost::shared_ptr<CMainPageEventImp> page = MainPageOf(ui);
    return page ? page->GetMainTimeLine() : boost::shared_ptr<CMainTimeLineEventImp>();
}

}  // namespace

bool CMainPlayListener::GridAlive(const boost::shared_ptr<CPlayManagerUILogic>& ui) const
{
    // The grid goes with the play-window manager; a frame still queued then draws nothing.
    return m_videoWindow && ui->GetPlayWinManager();
}

// Looks up the handle's shown window first, then the window the handle was readied with. It
// returns true even when both give -1, so the callers still acknowledge the frame but draw
// nothing.
bool CMainPlayListener::WindowToDraw(void* handle, int& window) const
{
    boost::shared_ptr<CPlayManagerUILogic> ui = m_uiLogic.lock();
    if (!ui || !GridAlive(ui))
        return false;
    window = ui->GetWindowOfHandle(handle);
    if (window < 0)
        window = ui->GetWindowReadiedWith(handle);
    return true;
}

CMainPlayListener::CMainPlayListener(boost::weak_ptr<CPlayManagerUILogic> uiLogic, CSFVideoWindow* videoWindow)
    : m_uiLogic(std::move(uiLogic)), m_videoWindow(videoWindow)
{
}

// Returns 0 without touching the token when the grid is gone. After drawing, the sync token is
// released here, before the frame's buffer goes.
int CMainPlayListener::OnQTRenderSubWin(void* handle, boost::shared_ptr<unsigned char[]> frame, int width,
                                        int height, boost::shared_ptr<SynSmartPtr> token)
{
    int window = -1;
    if (!WindowToDraw(handle, window))
        return 0;
    if (window >= 0)
        m_videoWindow->RenderSubWin(window, frame.get(), RENDER_DATA_QIMAGE, width, height);
    token.reset();
    return 1;
}

int CMainPlayListener::OnQTPlanarSubWin(void* handle, boost::shared_ptr<unsigned char[]> frame, int width,
                                        int height, boost::shared_ptr<SynSmartPtr> token)
{
    int window = -1;
    if (!WindowToDraw(handle, window))
        return 0;
    if (window >= 0)
        m_videoWindow->RenderPlanarSubWin(window, std::move(frame), width, height);
    token.reset();
    return 1;
}

// Unlike the Qt paths, the token is not reset here. Its keep-alive pointer is handed to the grid
// together with the surface, so it lasts as long as the kept frame.
int CMainPlayListener::OnDDRenderSubWinEx(void* handle, boost::shared_ptr<int>, unsigned char* frame, int width,
                                          int height, boost::shared_ptr<SynSmartPtr> token, int overlayPort,
                                          int overlayValue)
{
    int window = -1;
    if (!WindowToDraw(handle, window))
        return 0;
    if (window >= 0)
        m_videoWindow->RenderKeptOffScreenSurface(window, frame, token ? token->KeptAlive() : boost::shared_ptr<void>(),
                                                  width, height, overlayPort, overlayValue);
    return 1;
}

// The index is saved only for a successful reference pass.
void CMainPlayListener::OnFileRefFinished(void* handle, int success)
{
    boost::shared_ptr<CPlayManagerUILogic> ui = m_uiLogic.lock();
    if (!ui)
        return;
    if (success)
        ui->SaveIndex(handle);
}

// The low 24 bits of channelKey are the channel and the high 8 bits the stream. For example,
// 0x01000005 gives channel 5, stream 1, and the label Channel5_extra1.
std::wstring CMainPlayListener::MakeRecordLabel(const _QUERY_FILE_INFO& entry)
{
    if (entry.queryType == QUERY_FILEPATH_SINGLE)
        return FileNameWithoutExtension(entry.path);
    const unsigned int channel = unsigned(entry.channelKey) & 0xFFFFFF;
    const unsigned int stream = unsigned(entry.channelKey) >> 24;
    const std::wstring streamText = stream ? GetLangString(L"extra") + std::to_wstring(stream)
                                           : std::wstring(GetLangString(L"main"));
    return GetLangString(L"Channel") + std::to_wstring(channel) + L"_" + streamText;
}

// Spans with end <= start are ignored. A span starting at 0 is relative to today: start 0, end
// 3600 becomes today's start to one hour later.
void CMainPlayListener::OnPlayTimeInfoChanged(void* handle, unsigned int start, unsigned int end)
{
    boost::shared_ptr<CPlayManagerUILogic> ui = m_uiLogic.lock();
    if (!ui || end <= start)
        return;
    if (start == 0) {
        const unsigned int today = unsigned(SF_SOFT_BASE::GetTodayStartTime());
        start = today;
        end += today;
    }
    _QUERY_FILE_INFO* entry = ui->GetEntry(handle);
    if (!entry) {
        // A span for a handle without an entry is parked only while opens are pending, and a newer
        // one replaces an older one. Otherwise it is dropped.
        if (ui->GetWantedReturnNum() > 0) {
            m_pendingTimeInfo[handle] = {start, end};
            qCDebug(lcMain, "time info --- %p", handle);
        }
        return;
    }
    entry->startTime = std::int32_t(start);
    entry->endTime = std::int32_t(end);
    if (boost::shared_ptr<CMainTimeLineEventImp> timeLine = TimeLineOf(ui))
        timeLine->UpdateTimeRecord(entry->window, MakeRecordLabel(*entry), entry->fileId, start, end);
    ui->CheckSynPlay();
}

void CMainPlayListener::OnPlayPositionChanged(void* handle, unsigned int time)
{
    boost::shared_ptr<CPlayManagerUILogic> ui = m_uiLogic.lock();
    if (!ui)
        return;
    // A null handle under sync play reports the group's moment. It is noted even without a time
    // line, and it is shown on all rows (-1) clamped to the shown times.
    const bool groupMoment = !handle && ui->GetSynPlay();
    if (groupMoment)
        ui->NoteGroupMoment(time);
    boost::shared_ptr<CMainTimeLineEventImp> timeLine = TimeLineOf(ui);
    if (!timeLine)
        return;
    if (groupMoment) {
        timeLine->SetPlayTime(-1, int(ui->ClampToShownTimes(time)));
        return;
    }
    const int window = ui->GetWindowOfHandle(handle);
    if (window >= 0)
        timeLine->SetPlayTime(window, int(time));
}

void CMainPlayListener::OnRecordFailed(void* handle, std::wstring keptPath, unsigned int keptSeconds)
{
    if (boost::shared_ptr<CPlayManagerUILogic> ui = m_uiLogic.lock())
        ui->RecordFailed(handle, keptPath, keptSeconds);
}

// The window is looked up before recording stops. endMark follows the play direction.
void CMainPlayListener::OnFileEnd(void* handle)
{
    boost::shared_ptr<CPlayManagerUILogic> ui = m_uiLogic.lock();
    if (!ui)
        return;
    const int window = ui->GetWindowOfHandle(handle);
    _QUERY_FILE_INFO* entry = ui->GetShownEntry(handle);
    if (!entry)
        return;
    ui->StopRecord(handle, window);
    const bool forward = entry->directionMark != 0;
    entry->endMark = forward ? 1 : 0;
    boost::shared_ptr<CPlayWinManagerEventImp> manager = ui->GetPlayWinManager();
    boost::shared_ptr<CPlayBarEventImp> playBar = manager ? manager->GetPlayBar() : nullptr;
    const bool playing = playBar && playBar->IsPlaying();
    // When stopped after an answered pause, the file was stepped to its edge. The user is told,
    // and the last frame is kept.
    if (!playing && ui->GetPauseAnswered() == 1) {
        ShowNotifyMessage(GetLangString(L"It had step to the end or the begin of file!"), true);
        if (GridAlive(ui))
            m_videoWindow->SnapLastFrame(window);
        return;
    }
    // Repeat-one: going backward, a channel or day file steps to the previous file in its channel,
    // then the last frame is kept. Going forward, a single file seeks back to its start, and a
    // channel or day file plays its channel's next file.
    if (ui->GetRepeatOne() == 1) {
        if (!forward) {
            if (entry->queryType != QUERY_FILEPATH_SINGLE)
                ui->ChannelFileEndAndPlayPrev(handle, 0);
            if (GridAlive(ui))
                m_videoWindow->SnapLastFrame(window);
        } else if (entry->queryType == QUERY_FILEPATH_SINGLE) {
            // Restarting clears the end mark, or every later Play would restart it.
            entry->endMark = 0;
            ui->SeekRelativePos(handle, 0.0f, -1);
        } else {
            ui->ChannelFileEndAndPlayNext(handle, 1);
        }
        return;
    }
    ActOnEndInList(ui, handle, window, *entry);
}

// Heard of after the window turned: what the file reached lies behind its
// play now. The file readied next may have taken its place in the group
// already, where it plays on: the window shows it. Else the group may have
// played on past the end before it turned: the window follows its moment.
void CMainPlayListener::OnFileEndReached(void* handle, int forward, int tookOver)
{
    boost::shared_ptr<CPlayManagerUILogic> ui = m_uiLogic.lock();
    const _QUERY_FILE_INFO* entry = ui ? ui->GetShownEntry(handle) : nullptr;
    // A direction that differs from the entry's means the window turned after the end was reached.
    if (entry && (entry->directionMark != 0) != (forward != 0)) {
        if (tookOver)
            ui->ShowFileThatTookOver(handle, forward != 0);
        else
            ui->ShowFileOfGroupMoment(handle);
        return;
    }
    OnFileEnd(handle);
}

// Copied before the calls below, which act on the same handle, so the values read afterwards are
// the ones from the end. Going backward, channel and day files step back in their channel, while
// single files only keep their last frame. A day that runs out in every window moves to the next
// list item in day mode. Otherwise the window plays the next list item or closes.
void CMainPlayListener::ActOnEndInList(const boost::shared_ptr<CPlayManagerUILogic>& ui, void* handle, int window,
                                       const _QUERY_FILE_INFO& entry)
{
    const _QUERY_FILE_INFO copy = entry;
    boost::shared_ptr<CMainPageEventImp> page = MainPageOf(ui);
    void* item = MainPageFileList::FindFileItem(page, copy);
    if (copy.directionMark == 0) {
        if (copy.queryType == QUERY_FILEPATH_DAY || copy.queryType == QUERY_FILEPATH_CHANNEL)
            ui->ChannelFileEndAndPlayPrev(handle, 0);
        if (GridAlive(ui))
            m_videoWindow->SnapLastFrame(window);
        return;
    }
    if (copy.queryType == QUERY_FILEPATH_DAY) {
        if (!ui->ChannelFileEndAndPlayNext(handle, 0) && ui->AreAllFilesEnded())
            MainPageFileList::PlayAdjacentFile(page, item, 1, 1, -1);
        return;
    }
    if (copy.queryType == QUERY_FILEPATH_CHANNEL && ui->ChannelFileEndAndPlayNext(handle, 0))
        return;
    if (!MainPageFileList::PlayAdjacentFile(page, item, 1, 0, copy.window))
        ui->CloseFiles(nullptr, copy.window);
}

// Each parked span is returned at most once; false when the handle has none.
bool CMainPlayListener::TakePendingTimeInfo(void* handle, unsigned int& start, unsigned int& end)
{
    auto it = m_pendingTimeInfo.find(handle);
    if (it == m_pendingTimeInfo.end())
        return false;
    start = it->second.first;
    end = it->second.second;
    m_pendingTimeInfo.erase(it);
    return true;
}
