/*
 * The UI half of the main page's playback runs on the GUI loop and keeps its window bookkeeping in
 * m_files: the file shown in each window, plus the hidden files kept for later. It updates the
 * play bar, video grid, timeline and file list, then posts each engine request as a Task_ method
 * of CPlayManagerPlayLogic to the play loop through POST_PLAY. The play loop answers through the
 * *_Ret methods, which update the bookkeeping. The counters m_nWantedReturnNum, m_wantedShowNum,
 * m_closeWantedNum and m_deferredCloses track answers still due, and ReportClosedWhenDone uses
 * them to end a closing page. While m_synPlay is 1, pause, speed, direction and seek go to the
 * group tasks instead of per-handle lists.
 */
#include "Main/PlayManagerUILogic.h"

#include <algorithm>
#include <cmath>

#include <QDebug>
#include <QTimer>

#include "Base/PostTask.h"
#include "Common/ConfigManager.h"
#include "Common/FileNameHelpers.h"
#include "Common/LangString.h"
#include "Common/SaveFolders.h"
#include "Common/UserMessages.h"
#include "FileIndex/NamingRuleParser.h"
#include "Main/MainPageEventImp.h"
#include "Main/MainPageFileList.h"
#include "Main/MainPlayListener.h"
#include "Main/MainTimeLineEventImp.h"
#include "Main/PathNames.h"
#include "Main/PlayBarEventImp.h"
#include "Main/PlayManagerPlayLogic.h"
#include "Main/PlayWinManagerEventImp.h"
#include "Main/VideoInfoDlgEventImp.h"
#include "PageServices/PageHost.h"
#include "Widgets/SFPlayProgressPanel.h"
#include "Widgets/SFVideoWindow.h"
#include "Main/MainLog.h"

using LumivexBase::ML_MAIN;
using LumivexBase::ML_PLAY;

namespace {

// Play bar button ids passed to UpdatePlayBar, which sets the button unchecked (0) or checked (1).
constexpr int kRepeatOneButton = 156;
constexpr int kSyncPlayButton = 157;
constexpr int kReverseButton = 158;
constexpr int kPlayButton = 159;
// Only these recordings can be cut into a new one.
constexpr int kKvxFileType = 1;
// Reverse pressed while a shown file's index is built waits this long for
// it before it is refused.
constexpr int kReverseIndexWaitMs = 3000;

// Speeds within 0.0001 of 1 count as 1X, so a float that is not exactly 1.0f still counts as
// normal speed (for example 1.00005f).
bool IsNormalSpeed(float speed)
{
    return std::fabs(speed - 1.0f) <= 0.0001f;
}

// The list is held by a shared pointer so it can be posted to the play loop and outlive the call
// that filled it.
PlayHandleList NewHandleList()
{
    return PlayHandleList(new std::list<void*>);
}

// Looks the key up in the language strings and shows the translated text as a notify message.
void Notify(const wchar_t* key)
{
    ShowNotifyMessage(GetLangString(key), true);
}

// "Record Failed!", naming the recordings' folder and why when it cannot be
// written to, then what follows.
void NotifyRecordFailed(const std::wstring& following = {})
{
    const std::wstring failed =
        WithFolderProblem(GetLangString(L"Record Failed!"), CConfigManager::GetInstance()->VideoPath);
    // With nothing following, only the failure text is shown; otherwise the two are joined by one
    // space.
    ShowNotifyMessage(following.empty() ? failed : failed + L" " + following, true);
}

}  // namespace

// Posts a call of the named CPlayManagerPlayLogic method on m_playLogic to the ML_PLAY loop;
// ##__VA_ARGS__ drops the trailing comma when the task takes no arguments.
#define POST_PLAY(method, ...) SF_POST_TASK(ML_PLAY, &CPlayManagerPlayLogic::method, m_playLogic, ##__VA_ARGS__)

// The object is wrapped in a shared_ptr before Init runs, because Init hands weak_from_this() to
// the listener and the play logic. Both would get an empty weak pointer if Init ran earlier. The
// play logic is built inside Init, so Create must run on the GUI thread, as its constructor
// requires.
boost::shared_ptr<CPlayManagerUILogic> CPlayManagerUILogic::Create(boost::weak_ptr<CPlayWinManagerEventImp> owner,
                                                                   CPlayBackends backends)
{
    boost::shared_ptr<CPlayManagerUILogic> logic(new CPlayManagerUILogic(std::move(owner)));
    logic->Init(std::move(backends));
    return logic;
}

// Only the owner is stored here; the listener and play logic need the finished shared object, so
// Init makes them.
CPlayManagerUILogic::CPlayManagerUILogic(boost::weak_ptr<CPlayWinManagerEventImp> owner) : m_owner(std::move(owner))
{
}

CPlayManagerUILogic::~CPlayManagerUILogic() = default;

void CPlayManagerUILogic::Init(CPlayBackends backends)
{
    m_listener.reset(new CMainPlayListener(weak_from_this(), VideoWindow()));
    m_playLogic.reset(new CPlayManagerPlayLogic(weak_from_this(), std::move(backends)));
}

// Each accessor locks the owner on every call and returns null once the owner is gone; callers
// check the result before using it.
CSFVideoWindow* CPlayManagerUILogic::VideoWindow() const
{
    boost::shared_ptr<CPlayWinManagerEventImp> owner = m_owner.lock();
    return owner ? owner->GetVideoWindow() : nullptr;
}

boost::shared_ptr<CPlayBarEventImp> CPlayManagerUILogic::PlayBar() const
{
    boost::shared_ptr<CPlayWinManagerEventImp> owner = m_owner.lock();
    return owner ? owner->GetPlayBar() : nullptr;
}

// The timeline is reached through the owner's main page, so it is null when either of them is
// missing.
boost::shared_ptr<CMainTimeLineEventImp> CPlayManagerUILogic::TimeLine() const
{
    boost::shared_ptr<CPlayWinManagerEventImp> owner = m_owner.lock();
    boost::shared_ptr<CMainPageEventImp> page = owner ? owner->GetMainPage() : nullptr;
    return page ? page->GetMainTimeLine() : nullptr;
}

// -1 when no grid exists; no window has that id, so comparisons with it fail.
int CPlayManagerUILogic::CurrentWindow() const
{
    CSFVideoWindow* grid = VideoWindow();
    return grid ? grid->GetCurrentSubWinID() : -1;
}

void CPlayManagerUILogic::UpdatePlayBar(int id, int check) const
{
    if (boost::shared_ptr<CPlayBarEventImp> bar = PlayBar())
        bar->UpdateButtonState(id, check);
}

bool CPlayManagerUILogic::IsPlayBarPlaying() const
{
    boost::shared_ptr<CPlayBarEventImp> bar = PlayBar();
    return bar && bar->IsPlaying();
}

// Sets or clears the highlight of the file list item described by the entry; does nothing once the
// owner is gone.
void CPlayManagerUILogic::MarkPlaying(const _QUERY_FILE_INFO& entry, int on) const
{
    boost::shared_ptr<CPlayWinManagerEventImp> owner = m_owner.lock();
    if (owner)
        MainPageFileList::SetFilesHilight(owner->GetMainPage(), MainPageFileList::DescribeItem(entry), on);
}

// ---- window state and opening ----

void CPlayManagerUILogic::StartPlayOneFile(std::wstring path, boost::shared_ptr<_QUERY_FILE_INFO> record,
                                           int syncPlay)
{
    // The record starts a new play: forward, not ended, not paused, no index yet.
    record->endMark = 0;
    // Marks are reset before posting, because later answers and controls read them: Pause sets
    // pauseMark, SaveIndex sets indexMark, and the end handlers set endMark.
    record->directionMark = 1;
    record->pauseMark = 0;
    record->indexMark = 0;
    const int window = record->window;
    // A window shows one file at a time, so the file it already shows is closed before the new one
    // takes its place.
    if (m_files.ShownEntry(window))
        CloseFiles(nullptr, window);
    // The play button and grid slot are set before the open is answered; a failed open undoes them
    // in Task_PlayOneFile_Ret.
    UpdatePlayBar(kPlayButton, 1);
    MarkPlaying(*record, 1);
    if (CSFVideoWindow* grid = VideoWindow())
        grid->SetSubWinVideoByID(window, 1);
    boost::shared_ptr<IPlayObjectListener> listener = m_listener;
    POST_PLAY(Task_PlayOneFile, path, listener, record, syncPlay);
}

// Answers one posted Task_PlayOneFile. m_nWantedReturnNum counts the batch's opens still
// unanswered, and it falls on failure as well.
void CPlayManagerUILogic::Task_PlayOneFile_Ret(int result, void* handle, boost::shared_ptr<_QUERY_FILE_INFO> record)
{
    --m_nWantedReturnNum;
    qCDebug(lcMain, "Task_PlayOneFile_Ret playid = %p result = %d", handle, result);
    if (m_nWantedReturnNum <= 0)
        qCDebug(lcMain, "m_nWantedReturnNum <= 0");
    unsigned int start = 0;
    unsigned int end = 0;
    // The pending time report is taken on both paths, so none is left behind for a failed handle;
    // on success it is replayed below as if it had just arrived.
    const bool pendingTime = m_listener->TakePendingTimeInfo(handle, start, end);
    if (result != 1) {
        // A failed open still counts as answered, so the batch goes on.
        MarkPlaying(*record, 0);
        if (CSFVideoWindow* grid = VideoWindow())
            grid->SetSubWinVideoByID(record->window, 0);
        // The play button goes off only when no window shows a file and the whole batch has
        // answered. Otherwise a later open may still succeed.
        if (m_files.NoneShown() && m_nWantedReturnNum <= 0)
            UpdatePlayBar(kPlayButton, 0);
        Notify(L"open or play record failed!");
    } else {
        const int window = record->window;
        // An earlier file of the batch already holds the window, so this one is kept hidden. It is
        // readied when it comes before the file readied so far.
        if (m_files.ShownEntry(window)) {
            m_files.Hide(handle, *record);
            ReadyIfNextFile(handle);
            qCDebug(lcMain, "Hide ---playid = %p at winid = %d", handle, window);
        } else {
            m_files.Show(handle, *record);
            // The play loop may have kept it as a record when the window's first file failed.
            POST_PLAY(Task_WakeFile, handle, 0u, true);
            ShowInWindow(*record);
            ReadyNextFile(window);
            qCDebug(lcMain, "Show ---playid = %p at winid = %d", handle, window);
        }
        // A time report that came before this answer goes through the listener now; without one,
        // the record's own times (if any) go to the timeline.
        if (pendingTime)
            m_listener->OnPlayTimeInfoChanged(handle, start, end);
        else if (CWindowFiles::HasTimes(*record))
            AddTimeSpan(*record);
    }
    if (m_wantedShowNum > 0)
        --m_wantedShowNum;
    // When the last open of a batch answers (count exactly 0), every shown file is resumed
    // together.
    if (m_nWantedReturnNum == 0)
        Pause(0, nullptr, -1);
    // May start synchronised play now that one more file is shown, as long as the play bar asks
    // for it and all shown files have times.
    CheckSynPlay();
    // Audio follows the current window, so only a file shown there opens its sound.
    if (result == 1 && GetWindowOfHandle(handle) == CurrentWindow())
        POST_PLAY(Task_OpenAudio, handle);
}

void CPlayManagerUILogic::ShowInWindow(const _QUERY_FILE_INFO& record)
{
    // An earlier file of the window that failed to open blanked it and its list item.
    MarkPlaying(record, 1);
    if (CSFVideoWindow* grid = VideoWindow())
        grid->SetSubWinVideoByID(record.window, 1);
}

// Nothing is done when the wake succeeded or the handle no longer belongs to any window, for
// example because it was closed meanwhile.
void CPlayManagerUILogic::Task_WakeFile_Ret(void* handle, int woken)
{
    if (woken || GetWindowOfHandle(handle) < 0)
        return;
    // A file that no longer opens ends where it stands: its window goes on with the next one.
    Notify(L"open or play record failed!");
    m_listener->OnFileEnd(handle);
}

void CPlayManagerUILogic::Task_SleepFile_Ret(void* handle)
{
    // The slept file's play object is closed on the play loop only once its sleep has been
    // answered.
    POST_PLAY(Task_CloseSlept, handle);
}

void CPlayManagerUILogic::AddTimeSpan(const _QUERY_FILE_INFO& record)
{
    // A show is posted to the GUI loop only when Add returns true; the spans reach the timeline
    // later, in ShowPendingTimeSpans, and not here.
    if (m_pendingSpans.Add(record))
        SF_POST_TASK(ML_MAIN, &CPlayManagerUILogic::ShowPendingTimeSpans, shared_from_this());
}

void CPlayManagerUILogic::ShowPendingTimeSpans()
{
    m_pendingSpans.Show(TimeLine().get(), m_files);
}

void* CPlayManagerUILogic::HandleOrWindowHandle(void* handle, int window) const
{
    // An explicit handle wins; with no handle and a negative window the result is null, and
    // callers then return without posting.
    if (handle || window < 0)
        return handle;
    return GetHandleOfWindow(window);
}

void CPlayManagerUILogic::SetFileEndMark(void* handle, int value)
{
    // Does nothing for a handle that has no entry.
    if (_QUERY_FILE_INFO* entry = GetEntry(handle))
        entry->endMark = value;
}

int CPlayManagerUILogic::SetRepeatOne(int mode)
{
    // Repeat-one is refused while a group plays: the button is unchecked again and 0 is returned.
    // Otherwise the previous mode is returned.
    if (m_synPlay == 1 && mode == 1) {
        UpdatePlayBar(kRepeatOneButton, 0);
        return 0;
    }
    const int previous = m_repeatOne;
    m_repeatOne = mode;
    // Turning repeat on while a day is shown re-runs the end handling of files already at their
    // end, so they repeat at once.
    if (mode == 1 && ShowsDay())
        ReannounceEndedFiles();
    return previous;
}

void CPlayManagerUILogic::Task_SetPlayDirection_FailedRet(PlayHandleList failed, int forward)
{
    // Only a failed turn to backward needs undoing. The failed files are marked forward again, and
    // the Reverse button then shows the current window's real direction.
    if (forward != 0)
        return;
    for (void* handle : *failed)
        if (_QUERY_FILE_INFO* entry = GetEntry(handle))
            entry->directionMark = 1;
    if (_QUERY_FILE_INFO* current = GetWindowEntry(CurrentWindow()))
        UpdatePlayBar(kReverseButton, current->directionMark == 1 ? 0 : 1);
    Notify(L"Failed to play backward!");
}

void CPlayManagerUILogic::Task_Pause_Ret(int, int)
{
    // Pause clears this flag before posting, so it tells whether the latest pause has been
    // answered.
    m_pauseAnswered = 1;
}

int CPlayManagerUILogic::VerticalSyncEnable(int enable)
{
    CSFVideoWindow* grid = VideoWindow();
    return grid ? grid->VerticalSyncEnable(enable) : 0;
}

// ---- closing ----

void CPlayManagerUILogic::ClearWindow(int window)
{
    m_recordingWindows.erase(window);  // closing the file ends its recording
    // The window's data is cleared before m_files drops the window. The highlight below still
    // finds the entry through GetWindowEntry only because of this order.
    m_pendingSpans.DropWindow(window);
    if (boost::shared_ptr<CMainTimeLineEventImp> timeLine = TimeLine())
        timeLine->RemoveChannelRecord(window);
    if (CSFVideoWindow* grid = VideoWindow()) {
        grid->SetSubWinVideoByID(window, 0);
        grid->SetSubWinRecordState(window, 0);
    }
    if (_QUERY_FILE_INFO* entry = GetWindowEntry(window))
        MarkPlaying(*entry, 0);
}

void CPlayManagerUILogic::CloseOneWindow(void* handle, std::list<void*>& closing)
{
    const int window = GetWindowOfHandle(handle);
    ClearWindow(window);
    m_files.RemoveWindow(window, closing);
}

// A null handle with window -1 closes every window. A window below -1, a window without a file, or
// a handle shown in no window closes nothing.
void CPlayManagerUILogic::CloseFiles(void* handle, int window)
{
    PlayHandleList closing = NewHandleList();
    if (!handle && window == -1) {
        for (const auto& shown : m_files.ShownHandles())
            ClearWindow(shown.second);
        // RemoveAll fills the list with every handle to close; after it, the bookkeeping holds no
        // files even though the closes are answered later.
        m_files.RemoveAll(*closing);
    } else {
        if (!handle) {
            if (window < -1)
                return;
            handle = GetHandleOfWindow(window);
            if (!handle)
                return;
        }
        if (GetWindowOfHandle(handle) < 0)
            return;
        CloseOneWindow(handle, *closing);
    }
    if (m_files.NoneShown())
        UpdatePlayBar(kPlayButton, 0);
    // With no files left the group state is dropped, so the next files do not count as
    // synchronised.
    if (m_files.Empty())
        ForgetGroup();
    if (closing->empty()) {
        // Nothing to close: the exit may go on unless closes are still answering.
        m_closeWantedNum = std::max(m_closeWantedNum, 0);
        ReportClosedWhenDone();
        return;
    }
    // Closes already in flight still answer: add to them.
    m_closeWantedNum = std::max(m_closeWantedNum, 0) + int(closing->size());
    POST_PLAY(Task_CloseFiles, closing);
}

void CPlayManagerUILogic::ForgetGroup()
{
    // The play loop closes the group with its last file; the Sync Play
    // button stays as the user left it, so the next files form a new group.
    m_synPlay = 0;
    m_groupMoment = 0;
}

// Called once per closed handle. Each call takes one from the count that CloseFiles added and
// tries to finish a page close.
void CPlayManagerUILogic::Task_CloseFiles_Ret(void* handle, int)
{
    m_files.LeftPlayStopped(handle);
    --m_closeWantedNum;
    ReportClosedWhenDone();
}

void CPlayManagerUILogic::ReportClosedWhenDone()
{
    // Nothing is reported while opens, closes or deferred closes are still due, or while any file
    // remains. The host hears of success only when it is closing.
    if (m_closeWantedNum >= 1 || m_nWantedReturnNum >= 1 || m_deferredCloses > 0)
        return;
    if (!m_files.Empty())
        return;
    boost::shared_ptr<CPlayWinManagerEventImp> owner = m_owner.lock();
    boost::shared_ptr<CMainPageEventImp> page = owner ? owner->GetMainPage() : nullptr;
    boost::shared_ptr<IPageHost> host = page ? page->GetMainFrame() : nullptr;
    if (host && host->IsClosing() == 1) {
        host->Task_OnCloseSuccess(0);
        qCDebug(lcMain, "all playmodule closed,main page close successfully!");
    }
}

void CPlayManagerUILogic::CertainCloseFiles(void* handle, int window)
{
    // A close runs at once only when no open or close is still being answered. Otherwise it is
    // retried through the GUI loop until they have all arrived.
    if (m_closeWantedNum <= 0 && m_nWantedReturnNum <= 0) {
        CloseFiles(handle, window);
        return;
    }
    // Answers arriving meanwhile must not end the page before this close ran.
    ++m_deferredCloses;
    SF_POST_TASK(ML_MAIN, &CPlayManagerUILogic::RetryCertainClose, shared_from_this(), handle, window);
}

void CPlayManagerUILogic::RetryCertainClose(void* handle, int window)
{
    // The deferral is taken back before retrying; a retry that must wait again counts itself once
    // more.
    --m_deferredCloses;
    CertainCloseFiles(handle, window);
}

int CPlayManagerUILogic::CloseFilesOfDeletedItems(boost::shared_ptr<std::list<_GROUP_FILE_INFO>> items)
{
    // Closing a window changes the shown map being walked, so each loop breaks right after a
    // close. Each item, or each of its channels, closes at most one window.
    for (const _GROUP_FILE_INFO& item : *items) {
        // Items without channels are matched by request key alone. Items with channels must also
        // match the channel key, and the file name must parse to the item's group name.
        if (item.channels.empty()) {
            for (const auto& [window, entry] : m_files.Shown())
                if (entry.requestKey == item.key) {
                    CloseFiles(nullptr, window);
                    break;
                }
            continue;
        }
        for (const auto& channel : item.channels) {
            for (const auto& [window, entry] : m_files.Shown()) {
                if (entry.requestKey != item.key || entry.channelKey != channel.first)
                    continue;
                CNamingRuleParser parser(nullptr);
                if (parser.Parse(FileNameOf(entry.path).c_str()) && parser.name == item.groupName) {
                    CloseFiles(nullptr, window);
                    break;
                }
            }
        }
    }
    // Always returns 1.
    return 1;
}

void CPlayManagerUILogic::Task_StartRecord_Ret(int result, int window)
{
    // The set tracks only running recordings; Task_StopRecord_Ret uses it to tell a real stop from
    // one posted where nothing recorded.
    if (result == RECORD_STARTED)
        m_recordingWindows.insert(window);
    else
        m_recordingWindows.erase(window);
    if (result == RECORD_FAILED)
        NotifyRecordFailed();
    else if (result == RECORD_REFUSED)
        Notify(L"It can not record as playing under abnormal playing state!");
    if (CSFVideoWindow* grid = VideoWindow())
        grid->SetSubWinRecordState(window, result == RECORD_STARTED ? 1 : 0);
}

void CPlayManagerUILogic::Task_StopRecord_Ret(int result, int window)
{
    // Stops are also posted where nothing records (a file switch, a seek,
    // a speed change): only a running recording's stop can fail.
    if (m_recordingWindows.erase(window) && !result)
        NotifyRecordFailed();
    if (CSFVideoWindow* grid = VideoWindow())
        grid->SetSubWinRecordState(window, 0);
}

void CPlayManagerUILogic::RecordFailed(void* handle, const std::wstring& keptPath, unsigned int keptSeconds)
{
    // For a handle shown in no window the window is -1, so the grid is left alone.
    const int window = GetWindowOfHandle(handle);
    m_recordingWindows.erase(window);
    if (CSFVideoWindow* grid = VideoWindow(); grid && window >= 0)
        grid->SetSubWinRecordState(window, 0);
    // With a kept path and keptSeconds 12, the message reads "12 s were kept in" followed by the
    // path, in the translated wording.
    const std::wstring kept = keptPath.empty()
                                  ? std::wstring(GetLangString(L"Nothing was kept."))
                                  : std::to_wstring(keptSeconds) + GetLangString(L" s were kept in ") + keptPath;
    NotifyRecordFailed(kept);
}

// ---- play controls ----

void CPlayManagerUILogic::Pause(int pause, void* handle, int window)
{
    PlayHandleList handles = NewHandleList();
    // A null handle with window -1 pauses or resumes every shown file and sets each file's
    // pauseMark; otherwise only the one handle is affected.
    if (!handle && window == -1) {
        for (const auto& [shownHandle, shownWindow] : m_files.ShownHandles()) {
            handles->push_back(shownHandle);
            m_files.ShownEntry(shownWindow)->pauseMark = pause;
        }
    } else {
        if (!handle)
            handle = GetHandleOfWindow(window);
        handles->push_back(handle);
        if (_QUERY_FILE_INFO* entry = GetEntry(handle))
            entry->pauseMark = pause;
    }
    // Empty only when all files were asked for and none is shown.
    if (handles->empty())
        return;
    m_pauseAnswered = 0;
    // A group is paused or resumed as one, and ended files are not announced again.
    if (m_synPlay == 1) {
        POST_PLAY(Task_GroupPause, pause);
        return;
    }
    POST_PLAY(Task_Pause, handles, pause);
    // Resuming re-runs the end handling of files that had already ended, so they move on to their
    // next file now.
    if (pause == 0)
        ReannounceEndedFiles();
}

void CPlayManagerUILogic::ReannounceEndedFiles()
{
    // A copy: the end handling may close windows.
    const std::map<void*, int> shown = m_files.ShownHandles();
    for (const auto& [handle, window] : shown) {
        // The entry is fetched again on each pass, because the end handling of an earlier file may
        // have changed or closed its window.
        _QUERY_FILE_INFO* entry = GetWindowEntry(window);
        if (entry && entry->endMark == 1)
            m_listener->OnFileEnd(handle);
    }
}

void CPlayManagerUILogic::SetPlaySpeed(float speed)
{
    const bool normal = IsNormalSpeed(speed);
    // In a group, any speed other than 1X stops the recording of every shown window, because
    // recording is refused outside normal play.
    if (m_synPlay == 1) {
        POST_PLAY(Task_GroupPlaySpeed, speed);
        if (!normal) {
            const std::map<void*, int> shown = m_files.ShownHandles();
            for (const auto& [handle, window] : shown)
                StopRecord(handle, window);
        }
        return;
    }
    const int current = CurrentWindow();
    void* currentHandle = nullptr;
    PlayHandleList handles = NewHandleList();
    CSFVideoWindow* grid = VideoWindow();
    for (const auto& [handle, window] : m_files.ShownHandles()) {
        // Away from 1X each window's record mark is cleared on the grid. Sound plays only at 1X,
        // and only for the current window's file.
        if (!normal && grid)
            grid->SetSubWinRecordState(window, 0);
        if (window == current)
            currentHandle = handle;
        handles->push_back(handle);
    }
    POST_PLAY(Task_SetPlaySpeed, handles, speed);
    if (!currentHandle)
        return;
    if (normal)
        POST_PLAY(Task_OpenAudio, currentHandle);
    else
        POST_PLAY(Task_CloseAudio, currentHandle);
}

bool CPlayManagerUILogic::ShowsDay() const
{
    const std::map<int, _QUERY_FILE_INFO>& shown = m_files.Shown();
    // The query type of the first shown entry, the lowest window id, stands for the whole view.
    return !shown.empty() && shown.begin()->second.queryType == QUERY_FILEPATH_DAY;
}

bool CPlayManagerUILogic::CanPlayBackward() const
{
    const std::map<int, _QUERY_FILE_INFO>& shown = m_files.Shown();
    // A shown day needs every shown file indexed. Otherwise only the current window counts: it
    // passes when it has no entry, no handle, or an index. For example, a current window whose
    // indexMark is 0 fails, and SetPlayDirection then waits.
    if (ShowsDay())
        return std::all_of(shown.begin(), shown.end(), [](const auto& entry) { return entry.second.indexMark == 1; });
    const int current = CurrentWindow();
    const _QUERY_FILE_INFO* entry = m_files.ShownEntry(current);
    return !entry || !GetHandleOfWindow(current) || entry->indexMark == 1;
}

void CPlayManagerUILogic::FlipDirection(int forward, std::list<void*>& handles)
{
    CSFVideoWindow* grid = VideoWindow();
    // A shown day turns every shown and hidden file. Otherwise only the current window's file
    // turns, plus that window's hidden files when the query is by channel, so its next files
    // follow the new direction.
    if (ShowsDay()) {
        for (const auto& [handle, window] : m_files.ShownHandles()) {
            if (!forward && grid)
                grid->SetSubWinRecordState(window, 0);
            handles.push_back(handle);
        }
        for (auto& shown : m_files.Shown())
            TurnEntry(shown.second, forward);
        for (auto& hidden : m_files.Hidden()) {
            handles.push_back(hidden.first);
            TurnEntry(hidden.second, forward);
        }
        return;
    }
    const int current = CurrentWindow();
    _QUERY_FILE_INFO* entry = GetWindowEntry(current);
    if (!entry)
        return;
    if (void* handle = GetHandleOfWindow(current)) {
        if (!forward && grid)
            grid->SetSubWinRecordState(current, 0);
        handles.push_back(handle);
        TurnEntry(*entry, forward);
    }
    if (entry->queryType != QUERY_FILEPATH_CHANNEL)
        return;
    for (auto& hidden : m_files.Hidden()) {
        if (hidden.second.window != current)
            continue;
        handles.push_back(hidden.first);
        TurnEntry(hidden.second, forward);
    }
}

// An end reached the other way lies behind the file's play now.
void CPlayManagerUILogic::TurnEntry(_QUERY_FILE_INFO& entry, int forward)
{
    // For example, a file that ended forward (endMark 1) and is then turned backward gets endMark
    // 0, so resuming does not announce that end again.
    if (entry.directionMark != forward)
        entry.endMark = 0;
    entry.directionMark = forward;
}

void CPlayManagerUILogic::SetPlayDirection(int forward)
{
    // Each press advances the count. That ends any wait started by AwaitIndexForReverse, because
    // its timer and SaveIndex compare against the count they recorded.
    ++m_reverseIndexWaits;
    if (forward == 0 && !CanPlayBackward()) {
        AwaitIndexForReverse();
        return;
    }
    UpdatePlayBar(kReverseButton, forward ? 0 : 1);
    PlayHandleList handles = NewHandleList();
    if (!m_files.Shown().empty())
        FlipDirection(forward, *handles);
    if (m_synPlay == 1)
        POST_PLAY(Task_GroupPlayDirection, forward);
    else
        POST_PLAY(Task_SetPlayDirection, handles, forward);
    // Each shown window readies its next file in the new direction.
    for (const auto& shown : m_files.Shown())
        ReadyNextFile(shown.first);
}

// A file that took over at a change of file is still being indexed: Reverse
// stays pressed and turns play once the index comes, or is refused after a
// while; another press of Reverse or Forward ends the wait.
void CPlayManagerUILogic::AwaitIndexForReverse()
{
    UpdatePlayBar(kReverseButton, 1);
    // Example: with the count at 5, the timer keeps 5 and m_reverseAwaitedWait becomes 5. If the
    // index comes first, SaveIndex sees 5 equal to 5 and calls SetPlayDirection(0), which moves
    // the count to 6. The timer then finds 6 and does nothing.
    const int wait = m_reverseIndexWaits;
    boost::weak_ptr<CPlayManagerUILogic> weakThis(shared_from_this());
    QTimer::singleShot(kReverseIndexWaitMs, [weakThis, wait] {
        boost::shared_ptr<CPlayManagerUILogic> self = weakThis.lock();
        // The weak pointer lets the timer do nothing once the logic is gone; a changed count means
        // another press or the index already ended this wait.
        if (!self || self->m_reverseIndexWaits != wait)
            return;
        // Advancing the count also stops a later SaveIndex from turning play after the refusal.
        ++self->m_reverseIndexWaits;
        self->UpdatePlayBar(kReverseButton, 0);
        Notify(L"System is creating index!Can not play in reverse!");
    });
    m_reverseAwaitedWait = wait;
}

void CPlayManagerUILogic::OneStepPlay(int forward)
{
    // Stepping is refused during synchronised play and at 16X or faster, as read from the play
    // bar.
    if (m_synPlay == 1) {
        Notify(L"Can not step play while synchronous playing!");
        return;
    }
    boost::shared_ptr<CPlayBarEventImp> bar = PlayBar();
    if (bar && bar->GetSpeed() >= 16.0f) {
        Notify(L"Can not step play while fast playing upon 16x speed!");
        return;
    }
    PlayHandleList handles = NewHandleList();
    for (const auto& [handle, window] : m_files.ShownHandles()) {
        handles->push_back(handle);
        // A backward step leaves the end behind, so the file's end mark is cleared.
        if (!forward && m_files.ShownEntry(window)->endMark == 1)
            m_files.ShownEntry(window)->endMark = 0;
    }
    if (!handles->empty())
        POST_PLAY(Task_OneStepPlay, handles, forward);
}

void CPlayManagerUILogic::SetPlayVolume(int volume)
{
    PlayHandleList handles = NewHandleList();
    for (const auto& shown : m_files.ShownHandles())
        handles->push_back(shown.first);
    // The volume is clamped to 0..100 and mapped to -100..100: 75 gives 50, 0 gives -100, and 150
    // clamps to 100.
    const int level = std::clamp(volume, 0, 100);
    POST_PLAY(Task_SetPlayVolume, handles, 2 * level - 100);
}

void CPlayManagerUILogic::SetMutePlay(int mute)
{
    PlayHandleList handles = NewHandleList();
    const int current = CurrentWindow();
    // Only the current window's file is muted or unmuted, since only that file has its sound open.
    for (const auto& [handle, window] : m_files.ShownHandles())
        if (window == current)
            handles->push_back(handle);
    POST_PLAY(Task_MutePlay, handles, mute);
}

void CPlayManagerUILogic::ChangeAudio(int newWindow, int oldWindow)
{
    void* newHandle = nullptr;
    void* oldHandle = nullptr;
    for (const auto& [handle, window] : m_files.ShownHandles()) {
        if (window == newWindow)
            newHandle = handle;
        if (window == oldWindow)
            oldHandle = handle;
    }
    // The old window's sound closes before the new one opens.
    if (oldHandle)
        POST_PLAY(Task_CloseAudio, oldHandle);
    if (newHandle)
        POST_PLAY(Task_OpenAudio, newHandle);
}

void CPlayManagerUILogic::SeekRelativePos(void* handle, float percent, int window)
{
    handle = HandleOrWindowHandle(handle, window);
    if (!handle)
        return;
    POST_PLAY(Task_SeekRelativePos, handle, percent);
}

// ---- snapshot, recording, index, video information ----

void CPlayManagerUILogic::SnapPicture(void* handle, const std::wstring& path, int imageType, int window)
{
    handle = HandleOrWindowHandle(handle, window);
    if (!handle)
        return;
    // The image type is passed on as given, cast to the play module's enum.
    POST_PLAY(Task_SnapPicure, handle, path, PLAY_MODULE::PM_IMAGE_TYPE(imageType));
}

void CPlayManagerUILogic::Task_SnapPicure_Ret(int result)
{
    if (result != 1)
        ShowNotifyMessage(WithFolderProblem(GetLangString(L"Snapshot Failed!"), CConfigManager::GetInstance()->SnapPath),
                          true);
}

int CPlayManagerUILogic::StartRecord(void* handle, const std::wstring& path, int recordType, int window)
{
    // A handle is looked up from the window when none is given, but the entry checked is always
    // the window's.
    if (!handle && window >= 0)
        handle = GetHandleOfWindow(window);
    _QUERY_FILE_INFO* entry = GetWindowEntry(window);
    if (!entry)
        return 0;
    // Returns 1 once the start is posted; whether recording really started arrives in
    // Task_StartRecord_Ret.
    if (GetFileTypeByExtension(entry->path) != kKvxFileType) {
        Notify(L"Only .kvx files can be recorded!");
        return 0;
    }
    POST_PLAY(Task_StartRecord, handle, path, recordType, window);
    return 1;
}

void CPlayManagerUILogic::StopRecord(void* handle, int window)
{
    handle = HandleOrWindowHandle(handle, window);
    if (!handle)
        return;
    POST_PLAY(Task_StopRecord, handle, window);
}

void CPlayManagerUILogic::SaveIndex(void* handle)
{
    _QUERY_FILE_INFO* entry = GetEntry(handle);
    if (!entry)
        return;
    // The file is marked indexed before its index is saved, so CanPlayBackward counts it at once.
    entry->indexMark = 1;
    POST_PLAY(Task_SaveRef, handle, entry->path);
    // If a Reverse press is still waiting for this index and backward play is now possible, play
    // turns now.
    if (m_reverseAwaitedWait == m_reverseIndexWaits && CanPlayBackward())
        SetPlayDirection(0);
}

void CPlayManagerUILogic::PopVideoInfoDlg(int window)
{
    void* handle = window > -1 ? GetHandleOfWindow(window) : nullptr;
    if (handle)
        POST_PLAY(Task_GetVideoInfo, handle);
}

void CPlayManagerUILogic::Task_GetVideoInfo_Ret(void* handle, std::wstring resolution, std::wstring frameRate,
                                                std::wstring duration)
{
    // Answers for a file that is no longer shown are dropped.
    _QUERY_FILE_INFO* entry = GetShownEntry(handle);
    if (!entry)
        return;
    boost::shared_ptr<CPlayWinManagerEventImp> owner = m_owner.lock();
    boost::shared_ptr<CVideoInfoDlgEventImp> dialog = owner ? owner->GetVideoInfoDlg() : nullptr;
    if (dialog)
        dialog->SetVideoInfo(resolution, frameRate, duration, entry->path);
}

// ---- seek and synchronised play ----

void CPlayManagerUILogic::SwapWindow(int window, void* shown, void* hidden, unsigned int time, bool forSeek)
{
    qCDebug(lcMain, "Hide ---playid = %p at winid = %d", shown, window);
    qCDebug(lcMain, "Show ---playid = %p at winid = %d", hidden, window);
    // The bookkeeping swaps first, so ReadyNextFile below readies the neighbour of the newly shown
    // file.
    m_files.Swap(window, shown, hidden);
    // Only shown files play: the new one opens before the old one closes.
    POST_PLAY(Task_WakeFile, hidden, time, forSeek);
    POST_PLAY(Task_SleepFile, shown);
    ReadyNextFile(window);
}

void CPlayManagerUILogic::ChangeShownFile(int window, void* shown, void* target, unsigned int time, bool forSeek)
{
    // The outgoing file's recording stops, and its sound closes if its window is current, before
    // the swap.
    StopRecord(shown, window);
    if (CurrentWindow() == window)
        POST_PLAY(Task_CloseAudio, shown);
    SwapWindow(window, shown, target, time, forSeek);
    // It may have played to its end before: resuming must not announce that end again.
    SetFileEndMark(target, 0);
}

void* CPlayManagerUILogic::ShowFileOfTime(int window, void* shown, unsigned int time)
{
    const _QUERY_FILE_INFO* entry = m_files.ShownEntry(window);
    // The window keeps its shown file while that file covers the time. Otherwise it takes a hidden
    // file that covers it, and keeps the shown one if none does.
    void* target = entry && CWindowFiles::Covers(*entry, time) ? nullptr : m_files.HiddenCovering(window, time);
    if (!target)
        return shown;
    ChangeShownFile(window, shown, target, time);
    // Outside a group, the new file follows the play bar: it plays if the bar plays and is paused
    // otherwise.
    if (m_synPlay != 1)
        Pause(IsPlayBarPlaying() ? 0 : 1, target, -1);
    return target;
}

void CPlayManagerUILogic::Seek(void* handle, unsigned int time, int window)
{
    if (!handle && window >= 0)
        handle = GetHandleOfWindow(window);
    const int shownWindow = GetWindowOfHandle(handle);
    if (shownWindow < 0)
        return;
    // A handle that no window shows is ignored. In a group, the moment is stored for
    // ShowFileOfGroupMoment, every window switches to its file of that time, and the whole group
    // seeks; it stays paused when the bar is not playing.
    if (m_synPlay == 1) {
        // The group seeks every file: each window shows the one of that time.
        m_groupMoment = time;
        const std::map<void*, int> shown = m_files.ShownHandles();
        for (const auto& [shownHandle, groupWindow] : shown)
            ShowFileOfTime(groupWindow, shownHandle, time);
        POST_PLAY(Task_GroupSeek, time);
        if (!IsPlayBarPlaying())
            POST_PLAY(Task_GroupPause, 1);
        return;
    }
    // Outside a group, only this window seeks, on whichever file now covers the time; sound
    // reopens on that file when its window is current.
    void* target = ShowFileOfTime(shownWindow, handle, time);
    POST_PLAY(Task_Seek, target, time);
    if (CurrentWindow() == shownWindow)
        POST_PLAY(Task_OpenAudio, target);
}

int CPlayManagerUILogic::SetSynPlay(int on)
{
    boost::shared_ptr<CMainTimeLineEventImp> timeLine = TimeLine();
    CSFPlayProgressPanel* panel = timeLine ? timeLine->GetPlayProgressPanel() : nullptr;
    // The cursor and button are set first, and refuse undoes both, clears m_synPlay and returns 0.
    if (panel)
        panel->ShowCommonCursor(on != 0);
    UpdatePlayBar(kSyncPlayButton, on);
    auto refuse = [&] {
        UpdatePlayBar(kSyncPlayButton, 0);
        if (panel)
            panel->ShowCommonCursor(false);
        m_synPlay = 0;
        return 0;
    };
    // Refused when asked on with nothing shown, when any shown file is not of a day query, or when
    // any file lacks its times. The last two apply even when turning off.
    if (on == 1 && m_files.NoneShown())
        return refuse();
    PlayHandleList handles = NewHandleList();
    for (const auto& [handle, window] : m_files.ShownHandles()) {
        if (m_files.ShownEntry(window)->queryType != QUERY_FILEPATH_DAY)
            return refuse();
        handles->push_back(handle);
    }
    if (!m_files.AllHaveTimes()) {
        Notify(L"It can't synchronizing play , because of file parsing uncompletely!");
        return refuse();
    }
    // With nothing shown the flag is stored without posting. When a group forms or ends, the files
    // are paused unless the bar plays, and repeat-one is switched off.
    if (!handles->empty()) {
        boost::shared_ptr<IPlayObjectListener> listener = m_listener;
        POST_PLAY(Task_GroupSyn, handles, on, listener);
        if (!IsPlayBarPlaying())
            Pause(1, nullptr, -1);
        UpdatePlayBar(kRepeatOneButton, 0);
        SetRepeatOne(0);
    }
    m_synPlay = on;
    return 1;
}

// ---- end of file and next file ----

void CPlayManagerUILogic::PostReady(int window, void* handle, bool forward)
{
    // The ready task is posted only when m_files.SetReadied accepts the handle for the window.
    if (m_files.SetReadied(window, handle))
        POST_PLAY(Task_ReadyFile, window, handle, forward ? 1 : 0);
}

void CPlayManagerUILogic::ReadyNextFile(int window)
{
    const _QUERY_FILE_INFO* shown = m_files.ShownEntry(window);
    if (!shown)
        return;
    // The neighbour in the play direction is readied, and it may be null. Backward play also
    // readies the file after the shown one forward, as Task_ReadyFileAfter expects.
    const bool forward = shown->directionMark != 0;
    PostReady(window, m_files.Neighbour(window, shown->fileId, forward, false), forward);
    if (!forward)
        POST_PLAY(Task_ReadyFileAfter, window, m_files.Neighbour(window, shown->fileId, true, false));
}

void CPlayManagerUILogic::ReadyIfNextFile(void* hidden)
{
    // Precondition: the hidden file's window shows a file, because its direction is read without a
    // check. This holds when the call comes from Task_PlayOneFile_Ret's hidden branch.
    if (!m_files.ComesBeforeReadied(hidden))
        return;
    const _QUERY_FILE_INFO* entry = m_files.HiddenEntry(hidden);
    PostReady(entry->window, hidden, m_files.ShownEntry(entry->window)->directionMark != 0);
}

// Returns 1 when the end was handled and 0 when the file stays ended. A next file clears its own
// end mark and marks this one ended. Without one, wrap takes the wrapped neighbour, or seeks this
// file back to its start when there is none, which repeats a single file.
int CPlayManagerUILogic::ChannelFileEndAndPlayNext(void* handle, int wrap)
{
    const int window = GetWindowOfHandle(handle);
    _QUERY_FILE_INFO* entry = GetShownEntry(handle);
    if (!entry)
        return 1;
    void* next = m_files.Neighbour(window, entry->fileId, true, false);
    if (next) {
        m_files.HiddenEntry(next)->endMark = 0;
        entry->endMark = 1;
    } else if (wrap == 1) {
        next = m_files.Neighbour(window, entry->fileId, true, true);
    }
    if (!next) {
        if (wrap == 1) {
            entry->endMark = 0;
            SeekRelativePos(handle, 0.0f, -1);
            return 1;
        }
        entry->endMark = 1;
        return 0;
    }
    SwapWindow(window, handle, next);
    if (CurrentWindow() == window)
        POST_PLAY(Task_OpenAudio, next);
    // The new file is resumed and seeked to 0% so it plays from its start.
    Pause(0, next, -1);
    SeekRelativePos(next, 0.0f, -1);
    return 1;
}

// Mirrors the forward case, but the previous file is placed at 99% so backward play has room
// before its start. With wrap and no file at all, this file seeks to 100%. Without wrap and no
// previous file, it returns 0 with the end mark cleared.
int CPlayManagerUILogic::ChannelFileEndAndPlayPrev(void* handle, int wrap)
{
    const int window = GetWindowOfHandle(handle);
    _QUERY_FILE_INFO* entry = GetShownEntry(handle);
    if (!entry)
        return 1;
    void* previous = m_files.Neighbour(window, entry->fileId, false, false);
    if (previous) {
        m_files.HiddenEntry(previous)->endMark = 0;
        entry->endMark = 0;
    } else if (wrap == 1) {
        previous = m_files.Neighbour(window, entry->fileId, false, true);
    }
    if (!previous) {
        entry->endMark = 0;
        if (wrap != 1)
            return 0;
        SeekRelativePos(handle, 100.0f, -1);
        return 1;
    }
    SwapWindow(window, handle, previous);
    Pause(0, previous, -1);
    if (CurrentWindow() == window)
        POST_PLAY(Task_OpenAudio, previous);
    SeekRelativePos(previous, 99.0f, -1);
    return 1;
}

// When a readied file has taken over at an end, the window's bookkeeping moves to the neighbour in
// the given direction, if there is one.
void CPlayManagerUILogic::ShowFileThatTookOver(void* ended, bool forward)
{
    const int window = GetWindowOfHandle(ended);
    _QUERY_FILE_INFO* entry = GetShownEntry(ended);
    if (void* next = entry ? m_files.Neighbour(window, entry->fileId, forward, false) : nullptr)
        ShowPlayingFile(window, ended, next);
}

void CPlayManagerUILogic::ShowFileOfGroupMoment(void* ended)
{
    const int window = GetWindowOfHandle(ended);
    const _QUERY_FILE_INFO* entry = GetShownEntry(ended);
    // At a change of file the moment lies in both files: the shown one keeps it.
    if (m_synPlay != 1 || m_groupMoment == 0 || !entry || CWindowFiles::Covers(*entry, m_groupMoment))
        return;
    // The file switched to is the hidden one covering the group's moment, placed at that moment.
    if (void* target = m_files.HiddenCovering(window, m_groupMoment))
        ShowPlayingFile(window, ended, target, m_groupMoment);
}

void CPlayManagerUILogic::ShowPlayingFile(int window, void* shown, void* target, unsigned int time)
{
    // Placed at the moment, its first picture is not the file's start.
    ChangeShownFile(window, shown, target, time, false);
    if (CurrentWindow() == window)
        POST_PLAY(Task_OpenAudio, target);
}

void CPlayManagerUILogic::ResetPlayStates()
{
    // The walk stops at the first entry that is not of a day query; day entries before it become
    // channel entries. Any group is then switched off.
    for (auto& shown : m_files.Shown()) {
        if (shown.second.queryType != QUERY_FILEPATH_DAY)
            break;
        shown.second.queryType = QUERY_FILEPATH_CHANNEL;
    }
    for (auto& hidden : m_files.Hidden()) {
        if (hidden.second.queryType != QUERY_FILEPATH_DAY)
            break;
        hidden.second.queryType = QUERY_FILEPATH_CHANNEL;
    }
    if (m_synPlay)
        SetSynPlay(0);
}

void CPlayManagerUILogic::CheckSynPlay()
{
    // Once the group runs, later time reports change nothing.
    if (m_synPlay == 1 || m_wantedShowNum != 0)
        return;
    // The group forms only when the play bar asks for Sync Play and every file has its times.
    boost::shared_ptr<CPlayBarEventImp> bar = PlayBar();
    if (!bar || bar->IsSyncPlay() != 1 || !m_files.AllHaveTimes())
        return;
    SetSynPlay(1);
}

void CPlayManagerUILogic::ShowTrace(int flags)
{
    PlayHandleList handles = NewHandleList();
    // Hidden files get the flags too, so a file shown later already carries them.
    for (const auto& shown : m_files.ShownHandles())
        handles->push_back(shown.first);
    for (const auto& hidden : m_files.Hidden())
        handles->push_back(hidden.first);
    POST_PLAY(Task_ShowTrace, handles, flags);
}
