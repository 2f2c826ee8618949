/*
 * Carries out the play loop's tasks for the windows: opening, waking, sleeping and closing files,
 * group play, speed, direction, seeking, audio, recording and snapshots, with answers posted as
 * tasks to the main loop's UI logic. m_playTable holds the files open and playing, by handle.
 * m_asleep holds the records of files behind a shown one that are not playing. m_sleptOpen holds
 * the slept files whose close is deferred until CloseIfSlept. A file is woken under its own
 * handle, adopting the object CNextFileReadier opened ahead when there is one and otherwise
 * opening it anew; Task_ReadyFile and Task_ReadyFileAfter ask for that readying and link the shown
 * file to its successor. m_standing, m_wokenAtStart and m_wokenForSeek track files prerolled
 * without a clock, files woken at their start, and files woken during a group seek that wait for
 * the group to move.
 */
#include "Main/PlayManagerPlayLogic.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

#include <QDebug>

#include "Base/PostTask.h"
#include "Base/TextCodec.h"
#include "Common/ConfigManager.h"
#include "Common/IndexFileStore.h"
#include "Main/NextFileReadier.h"
#include "Main/PlayManagerUILogic.h"
#include "PlayManager/IPlayObjectListener.h"
#include "PlayManager/PlayHandle.h"
#include "PlayManager/PlayObject.h"
#include "PlayManager/RecordingOpener.h"
#include "Main/MainLog.h"

using LumivexBase::ML_MAIN;
using SF_SOFT_BASE::WideToUtf8;

namespace {

// A span longer than this is shown as zero by FormatDuration, which keeps the hours at two digits.
constexpr unsigned int kMaxDurationSeconds = 356400;  // 99 hours
// Extra play attempts after a successful percent seek, spaced 10 ms apart.
constexpr int kPlayRetries = 5;
// How long a window's change of file waits for its next file still opening ahead.
constexpr int kReadiedOpenWaitMs = 3000;

}  // namespace

// The readier shares the play manager, so objects it opens ahead can later be adopted here.
CPlayManagerPlayLogic::CPlayManagerPlayLogic(boost::weak_ptr<CPlayManagerUILogic> uiLogic, CPlayBackends backends)
    : m_playManager(CPlayManager::Create(std::move(backends))),
      m_uiLogic(std::move(uiLogic)),
      m_readier(std::make_unique<CNextFileReadier>(m_playManager)),
      m_overlayFlags(CConfigManager::GetInstance()->ShowTrace)
{
}

CPlayManagerPlayLogic::~CPlayManagerPlayLogic()
{
    // Reset first so its opening threads are joined before the tables are cleared.
    m_readier.reset();
    m_playTable.clear();
    m_asleep.clear();
}

template <class Method, class... Args>
void CPlayManagerPlayLogic::Answer(Method method, const char* name, Args&&... args)
{
    // Nothing is posted once the UI logic is gone; the arguments are bound into a task for the
    // main loop, so the answer arrives asynchronously.
    boost::shared_ptr<CPlayManagerUILogic> ui = m_uiLogic.lock();
    if (!ui)
        return;
    LumivexBase::PostTaskToLoop(ML_MAIN, LumivexBase::MakeTask(method, ui, std::forward<Args>(args)...),
                                __FILE__, __LINE__, name, "CPlayManagerPlayLogic");
}

bool CPlayManagerPlayLogic::IsNormalSpeed() const
{
    // The tolerance makes, for example, 1.00005 count as normal speed.
    return std::fabs(m_speed - 1.0f) <= 0.0001f;
}

int CPlayManagerPlayLogic::PlayInDirection(void* handle)
{
    auto it = m_playTable.find(handle);
    // A directionMark of 0 means backward; handles missing from the table play forward.
    if (it != m_playTable.end() && it->second.directionMark == 0)
        return m_playManager->PlayBackward(handle);
    return m_playManager->PlayForward(handle);
}

bool CPlayManagerPlayLogic::WindowHasOpenFile(int window) const
{
    return OpenFileOfWindow(window) != nullptr;
}

void* CPlayManagerPlayLogic::OpenFileOfWindow(int window) const
{
    // Returns the first open file found for the window; files asleep are not in m_playTable, so
    // they never match.
    for (const auto& entry : m_playTable)
        if (entry.second.window == window)
            return entry.first;
    return nullptr;
}

void* CPlayManagerPlayLogic::AdoptReadiedFile(void* handle)
{
    // Waits up to kReadiedOpenWaitMs for an open still running. A timeout, a failed open or a
    // refused adoption all give null, and the caller then opens the file itself.
    boost::shared_ptr<CPlayObject> readied = m_readier->Take(handle, kReadiedOpenWaitMs);
    return readied && m_playManager->AdoptPlayObject(readied) ? handle : nullptr;
}

void* CPlayManagerPlayLogic::OpenFile(const _QUERY_FILE_INFO& record, void* wanted, bool* adopted)
{
    // Adopting keeps the handle the UI already knows, and *adopted is only ever set to true, so
    // callers start it at false. Otherwise OpenRecording opens the file with the listener stored
    // by Task_PlayOneFile.
    if (wanted && AdoptReadiedFile(wanted)) {
        if (adopted)
            *adopted = true;
        return wanted;
    }
    return OpenRecording(*m_playManager, PlayTypeOfFileType(record.fileType), wanted, m_fileListener.lock(),
                         record.path);
}

bool CPlayManagerPlayLogic::PlayOpenedFile(void* handle, const _QUERY_FILE_INFO& record)
{
    // A file that fails to play is closed at once and never enters m_playTable.
    if (!m_playManager->Play(handle, nullptr)) {
        CloseRecording(*m_playManager, handle);
        return false;
    }
    KeepOpenedFile(handle, record);
    return true;
}

void CPlayManagerPlayLogic::KeepOpenedFile(void* handle, const _QUERY_FILE_INFO& record)
{
    // Every file that reaches play, whether adopted or freshly opened, gets its table entry, the
    // overlay track and the current speed here.
    m_playTable[handle] = record;
    if (m_overlayFlags)
        m_playManager->OpenIVSTrack(handle, m_overlayFlags);
    m_playManager->SetSpeed(handle, m_speed);
}

void* CPlayManagerPlayLogic::OpenAndPlay(const _QUERY_FILE_INFO& record, void* wanted)
{
    void* handle = OpenFile(record, wanted);
    return handle && PlayOpenedFile(handle, record) ? handle : nullptr;
}

// Its first frame decoded, the file waits on a stopped clock: the windows
// of a day start together when the group forms, none ahead of the others.
void* CPlayManagerPlayLogic::OpenToStand(const _QUERY_FILE_INFO& record)
{
    // A null wanted means no readied object is looked for.
    void* handle = OpenFile(record, nullptr);
    if (!handle)
        return nullptr;
    boost::shared_ptr<CPlayObject> object = m_playManager->GetSptrPlayObject(handle);
    // If it cannot preroll, the file simply plays at once instead of standing.
    if (!object || !object->Preroll())
        return PlayOpenedFile(handle, record) ? handle : nullptr;
    KeepOpenedFile(handle, record);
    // It leaves m_standing through PlayStandingFile, by joining a group, or when it is slept or
    // closed.
    m_standing.insert(handle);
    return handle;
}

void CPlayManagerPlayLogic::PlayStandingFile(void* handle)
{
    // Only a file that is still standing is started, so repeated calls do nothing.
    if (m_standing.erase(handle))
        m_playManager->Play(handle, nullptr);
}

int CPlayManagerPlayLogic::Task_PlayOneFile(std::wstring, const boost::shared_ptr<IPlayObjectListener>& listener,
                                            boost::shared_ptr<_QUERY_FILE_INFO> record, int syncPlay)
{
    m_fileListener = listener;
    void* handle = nullptr;
    // Checked before anything is opened, so a window never gets a second playing file from this
    // task.
    if (WindowHasOpenFile(record->window)) {
        // A file behind a shown one: only its record until a window needs it.
        handle = NewPlayHandle();
        m_asleep[handle] = *record;
    } else if (syncPlay == 1 && record->queryType == QUERY_FILEPATH_DAY) {
        handle = OpenToStand(*record);
    } else {
        handle = OpenAndPlay(*record, nullptr);
    }
    // A sleeping file also gets a non-null handle, so it too answers 1.
    const int result = handle ? 1 : 0;
    Answer(&CPlayManagerUILogic::Task_PlayOneFile_Ret, "&CPlayManagerUILogic::Task_PlayOneFile_Ret", result,
           handle, record);
    return result;
}

int CPlayManagerPlayLogic::Task_WakeFile(void* handle, unsigned int time, bool forSeek)
{
    // A slept file still open under this handle is closed first, so the handle can be opened
    // again.
    CloseIfSlept(handle);
    auto it = m_asleep.find(handle);
    // A handle that is unknown or already awake counts as success and gets no answer.
    if (it == m_asleep.end())
        return 1;
    const _QUERY_FILE_INFO record = it->second;
    m_asleep.erase(it);
    // Looked up before OpenFile, because adoption takes the entry out of the readier.
    const boost::shared_ptr<CPlayObject> readiedObject = m_readier->Readying(handle);
    const bool readied = readiedObject != nullptr;
    // One readied backward stands at its end; one that took over plays on.
    const bool placed = m_readier->ReadiedBackward(handle) || (readied && readiedObject->TookOver());
    bool adopted = false;
    const int woken =
        OpenFile(record, handle, &adopted) && StartWokenFile(handle, record, time, forSeek, adopted && placed) ? 1 : 0;
    if (woken)
        m_wokenAtStart[handle] = readied && time == 0;
    else
        m_asleep[handle] = record;
    Answer(&CPlayManagerUILogic::Task_WakeFile_Ret, "&CPlayManagerUILogic::Task_WakeFile_Ret", handle, woken);
    return woken;
}

// A file plays from where it is needed, never first from its start: played
// backward a start ends at once, and the end would move its window on. One
// placed already stays: readied backward, it stands at its end with its last
// group decoded; having taken over at its neighbour's end, it plays on, the
// way its window plays now (a turn after the take-over reached no group).
void CPlayManagerPlayLogic::PlaceWokenFile(void* handle, const _QUERY_FILE_INFO& record, unsigned int time,
                                           bool placed)
{
    // Example: time 0, backward, freshly opened: the file seeks to 100% and then plays backward
    // from its end.
    if (time)
        m_playManager->SeekByTime(handle, time);
    else if (record.directionMark == 0 && !placed)
        m_playManager->SeekByPercent(handle, 100.0f);
    if (record.directionMark == 0)
        m_playManager->PlayBackward(handle);
    else if (placed)
        m_playManager->PlayForward(handle);
}

bool CPlayManagerPlayLogic::StartWokenFile(void* handle, const _QUERY_FILE_INFO& record, unsigned int time,
                                           bool forSeek, bool placed)
{
    PlaceWokenFile(handle, record, time, placed);
    // During a group seek with a group present, the file is kept but not played;
    // PlayFilesWokenForSeek starts it after GroupPlay_Seek.
    if (time && forSeek && HasGroup()) {
        // The group still stands at its old moment, in another file.
        KeepOpenedFile(handle, record);
        m_wokenForSeek.push_back(handle);
        return true;
    }
    if (!PlayOpenedFile(handle, record))
        return false;
    // Joins the group only once it is playing.
    if (HasGroup())
        m_playManager->GroupPlay_AddToPlayGroup(m_group, handle);
    return true;
}

void CPlayManagerPlayLogic::PlayFilesWokenForSeek()
{
    std::vector<void*> woken;
    // Swapped out, so the list is empty before any handle is started.
    woken.swap(m_wokenForSeek);
    for (void* handle : woken) {
        // Files closed or slept since their wake are skipped.
        if (!m_playTable.count(handle))
            continue;
        if (HasGroup())
            m_playManager->GroupPlay_AddToPlayGroup(m_group, handle);
        m_playManager->Play(handle, nullptr);
    }
}

void CPlayManagerPlayLogic::StopPlayObject(void* handle)
{
    if (HasGroup())
        m_playManager->GroupPlay_DelFromPlayGroup(m_group, handle);
    CloseLeftObject(handle);
}

// Stops a play object out of any group; closing its recording is the caller's.
void CPlayManagerPlayLogic::CloseLeftObject(void* handle)
{
    // Releases the overlay, data recording and audio before the play stops.
    if (m_overlayFlags)
        m_playManager->CloseIVSTrack(handle);
    m_playManager->StopDataRecord(handle);
    m_playManager->CloseAudio(handle);
    m_playManager->Stop(handle);
}

int CPlayManagerPlayLogic::Task_SleepFile(void* handle)
{
    auto it = m_playTable.find(handle);
    if (it == m_playTable.end()) {
        // A handle that is not playing still gets its stopped answer, and the task returns 0.
        AnswerLeftStopped(handle);
        return 0;
    }
    // The record goes back to asleep so the file can wake again, while the open object waits in
    // m_sleptOpen for CloseIfSlept.
    m_asleep[handle] = it->second;
    m_playTable.erase(it);
    m_wokenAtStart.erase(handle);
    m_standing.erase(handle);
    // Stopping an ended file takes tens of milliseconds on a busy machine:
    // as all windows change file, the closes wait for the next files' readying.
    // Its pictures stop at once, so the file readied again meanwhile (a turn)
    // is drawn without waiting for the close.
    if (HasGroup())
        m_playManager->GroupPlay_DelFromPlayGroup(m_group, handle);
    // Only the pictures stop now; the object and its recording stay open.
    m_playManager->StopPictures(handle);
    AnswerLeftStopped(handle);
    m_sleptOpen.insert(handle);
    Answer(&CPlayManagerUILogic::Task_SleepFile_Ret, "&CPlayManagerUILogic::Task_SleepFile_Ret", handle);
    return 1;
}

int CPlayManagerPlayLogic::Task_CloseSlept(void* handle)
{
    // Once the close is done, the window's file-after can be readied, because ReadyFileAfter skips
    // a handle that is still slept open.
    CloseIfSlept(handle);
    if (auto asleep = m_asleep.find(handle); asleep != m_asleep.end())
        ReadyFileAfter(asleep->second.window);
    return 1;
}

// Answered after the pictures the stopped play handed over: they reach the
// page before it.
void CPlayManagerPlayLogic::AnswerLeftStopped(void* handle)
{
    Answer(&CPlayManagerUILogic::Task_LeftFileStopped_Ret, "&CPlayManagerUILogic::Task_LeftFileStopped_Ret", handle);
}

void CPlayManagerPlayLogic::CloseIfSlept(void* handle)
{
    // Only handles slept open are closed here, so repeated calls do nothing.
    if (!m_sleptOpen.erase(handle))
        return;
    CloseLeftObject(handle);
    CloseRecording(*m_playManager, handle);
}

int CPlayManagerPlayLogic::Task_CloseFiles(PlayHandleList handles)
{
    qCDebug(lcMain, "Task_CloseFiles begin");
    // In three passes: slept files are closed, playing ones leave the group and stop, and then
    // each handle is closed and forgotten.
    for (void* handle : *handles)
        CloseIfSlept(handle);
    for (void* handle : *handles)
        if (m_playTable.count(handle))
            StopPlayObject(handle);
    for (void* handle : *handles) {
        int closed = 1;
        if (m_playTable.erase(handle)) {
            // Only the low bit of Close's result is reported; a handle that was not playing
            // reports 1.
            closed = m_playManager->Close(handle) & 1;
            m_playManager->DestroyPlayObject(handle);
        }
        m_asleep.erase(handle);
        m_readier->Drop(handle);
        // Removes window entries that point at this handle, so ReadyFileAfter never readies a
        // closed file.
        std::erase_if(m_readyAfter, [handle](const auto& after) { return after.second == handle; });
        m_wokenAtStart.erase(handle);
        m_standing.erase(handle);
        Answer(&CPlayManagerUILogic::Task_CloseFiles_Ret, "&CPlayManagerUILogic::Task_CloseFiles_Ret", handle,
               closed);
    }
    // The group is closed once no file plays.
    if (m_playTable.empty() && HasGroup()) {
        m_playManager->SetGroupPlayFlag(0);
        m_playManager->GroupPlay_Close(m_group);
        m_groupFlag = 0;
    }
    qCDebug(lcMain, "Task_CloseFiles end");
    return 1;
}

int CPlayManagerPlayLogic::Task_Pause(PlayHandleList handles, int pause)
{
    // Files readied for these windows pause with them.
    if (pause)
        PauseReadiedFiles(*handles);
    int result = 1;
    for (void* handle : *handles) {
        if (!m_playTable.count(handle))
            continue;
        if (pause) {
            result &= m_playManager->Pause(handle);
        } else {
            // A standing file starts before Resume, and PlayInDirection restores a backward
            // direction; any failed Resume or Pause makes the result 0.
            PlayStandingFile(handle);
            result &= m_playManager->Resume(handle);
            PlayInDirection(handle);
        }
    }
    Answer(&CPlayManagerUILogic::Task_Pause_Ret, "&CPlayManagerUILogic::Task_Pause_Ret", result, pause);
    return result;
}

int CPlayManagerPlayLogic::Task_GroupPause(int pause)
{
    int result = 1;
    if (HasGroup())
        result = (pause ? m_playManager->GroupPlay_Pause(m_group) : m_playManager->GroupPlay_Resume(m_group)) & 1;
    Answer(&CPlayManagerUILogic::Task_Pause_Ret, "&CPlayManagerUILogic::Task_Pause_Ret", result, pause);
    return result;
}

int CPlayManagerPlayLogic::Task_SetPlaySpeed(PlayHandleList, float speed)
{
    m_speed = speed;
    // Objects opening ahead take the new speed, and ReadyFilesAfter looks again, since the
    // file-after is only readied above 1X.
    m_readier->SetSpeed(speed);
    ReadyFilesAfter();
    for (auto& [handle, record] : m_playTable) {
        // Sound and data recording run at normal speed only, so both are stopped at any other
        // speed.
        if (!IsNormalSpeed()) {
            m_playManager->CloseAudio(handle);
            m_playManager->StopDataRecord(handle);
        }
        m_playManager->SetSpeed(handle, speed);
    }
    return 1;
}

int CPlayManagerPlayLogic::Task_GroupPlaySpeed(float speed)
{
    m_speed = speed;
    m_readier->SetSpeed(speed);
    ReadyFilesAfter();
    // Without a group the speed is still stored for files opened later, and 0 is returned.
    if (!HasGroup())
        return 0;
    m_playManager->GroupPlay_SetPlaySpeed(m_group, speed);
    return 1;
}

int CPlayManagerPlayLogic::Task_SetPlayDirection(PlayHandleList handles, int forward)
{
    PlayHandleList failed(new std::list<void*>);
    for (void* handle : *handles) {
        // Sleeping files take the direction too, so they wake playing in it.
        if (auto asleep = m_asleep.find(handle); asleep != m_asleep.end())
            asleep->second.directionMark = forward;
        auto it = m_playTable.find(handle);
        if (it == m_playTable.end())
            continue;
        it->second.directionMark = forward;
        if (forward) {
            m_playManager->PlayForward(handle);
            continue;
        }
        m_playManager->StopDataRecord(handle);
        // A file that cannot play backward is marked forward again and reported to the UI.
        if (!m_playManager->PlayBackward(handle)) {
            it->second.directionMark = 1;
            failed->push_back(handle);
        }
    }
    if (!failed->empty() && !forward)
        Answer(&CPlayManagerUILogic::Task_SetPlayDirection_FailedRet,
               "&CPlayManagerUILogic::Task_SetPlayDirection_FailedRet", failed, 0);
    return 1;
}

int CPlayManagerPlayLogic::Task_GroupPlayDirection(int forward)
{
    // The marks change even without a group, in which case 0 is returned.
    for (auto& entry : m_playTable)
        entry.second.directionMark = forward;
    for (auto& entry : m_asleep)
        entry.second.directionMark = forward;
    if (!HasGroup())
        return 0;
    if (forward)
        m_playManager->GroupPlay_PlayForward(m_group);
    else
        m_playManager->GroupPlay_PlayBackward(m_group);
    return 1;
}

int CPlayManagerPlayLogic::Task_OneStepPlay(PlayHandleList handles, int forward)
{
    for (void* handle : *handles) {
        if (forward)
            m_playManager->StepForward(handle);
        else
            m_playManager->StepBackward(handle);
    }
    return 1;
}

int CPlayManagerPlayLogic::Task_Seek(void* handle, unsigned int time)
{
    // An explicit seek ends the skip of a seek to the start.
    m_wokenAtStart.erase(handle);
    m_playManager->SeekByTime(handle, time);
    PlayInDirection(handle);
    return 1;
}

int CPlayManagerPlayLogic::Task_GroupSeek(unsigned int time)
{
    // Every start mark is cleared; the files woken for this seek then join and play.
    m_wokenAtStart.clear();
    const int result = HasGroup() ? m_playManager->GroupPlay_Seek(m_group, time) : 0;
    PlayFilesWokenForSeek();
    return result;
}

int CPlayManagerPlayLogic::Task_SeekRelativePos(void* handle, float percent)
{
    if (!m_playTable.count(handle))
        return 0;
    if (SkipsSeekToStart(handle, percent))
        return 1;
    // Retrying the play only helps once the seek itself went through.
    if (!(m_playManager->SeekByPercent(handle, percent) & 1))
        return 0;
    int ok = PlayInDirection(handle) ? 1 : 0;
    // At most five retries spaced 10 ms apart.
    for (int retry = 0; !ok && retry < kPlayRetries; ++retry) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ok = PlayInDirection(handle) ? 1 : 0;
    }
    return ok;
}

bool CPlayManagerPlayLogic::SkipsSeekToStart(void* handle, float percent)
{
    // Seeking again would show its first frames twice (a readied file may
    // have started on its own already) and keep the loop from the other
    // windows' changes. Backward, waking stood the file at its end: a seek
    // near the end would skip its last frames.
    auto woken = m_wokenAtStart.find(handle);
    // Only the first seek after a wake is checked, because the mark is erased either way.
    if (woken == m_wokenAtStart.end())
        return false;
    const bool readied = woken->second;
    m_wokenAtStart.erase(woken);
    auto played = m_playTable.find(handle);
    if (played != m_playTable.end() && played->second.directionMark == 0)
        return percent >= 99.0f;
    // Forward, only a seek to exactly 0 is skipped, and only when the file was readied or has not
    // played yet.
    return percent == 0.0f && (readied || m_playManager->GetFilePlayedTime(handle) == 0);
}

void CPlayManagerPlayLogic::LinkWindowToNext(int window, void* next)
{
    // The shown file is chained to the readied object so it can hand over at its end; a null
    // object unlinks it. HoldGroupAtEnd gets 1 while a next file is linked.
    boost::shared_ptr<CPlayObject> chained = next ? m_readier->Readying(next) : nullptr;
    for (const auto& [handle, record] : m_playTable) {
        if (record.window != window)
            continue;
        m_playManager->SetNextFile(handle, chained);
        m_playManager->HoldGroupAtEnd(handle, next ? 1 : 0);
    }
}

void CPlayManagerPlayLogic::PauseReadiedFiles(const std::list<void*>& handles)
{
    for (void* handle : handles) {
        auto it = m_playTable.find(handle);
        if (it == m_playTable.end())
            continue;
        // Both directions are checked, since a window may have a file readied each way.
        for (bool forward : {true, false})
            if (boost::shared_ptr<CPlayObject> readied =
                    m_readier->Readying(m_readier->HandleOfWindow(it->second.window, forward)))
                readied->Pause();
    }
}

int CPlayManagerPlayLogic::Task_ReadyFile(int window, void* handle, int forward)
{
    // A handle that is slept open must close before it can be readied again.
    CloseIfSlept(handle);
    // A file readied backward holds a decoded group: forward keeps none.
    if (forward) {
        // Readying forward also drops the window's backward file and its pending file-after.
        m_readier->DropWindow(window, false);
        m_readyAfter.erase(window);
    }
    // On failure the window is unlinked, and the file readied in this direction is dropped.
    if (!ReadyAsleepFile(window, handle, forward != 0)) {
        LinkWindowToNext(window, nullptr);
        m_readier->DropWindow(window, forward != 0);
        return 0;
    }
    LinkWindowToNext(window, handle);
    return 1;
}

// Backward faster than 1X, the file after the shown one stands readied
// forward too, unlinked: a turn soon after a change of file finds the file
// just left. Slower there is time to ready it at the turn.
int CPlayManagerPlayLogic::Task_ReadyFileAfter(int window, void* handle)
{
    // Remembered so that speed changes and Task_CloseSlept can ready it again later.
    m_readyAfter[window] = handle;
    ReadyFileAfter(window);
    return 1;
}

// The file just left is readied once closed (Task_CloseSlept).
void CPlayManagerPlayLogic::ReadyFileAfter(int window)
{
    auto after = m_readyAfter.find(window);
    // Skipped while the handle is still slept open; Task_CloseSlept retries after the close.
    if (after == m_readyAfter.end() || m_sleptOpen.count(after->second))
        return;
    // For example, 1.00005 is not fast and 2 is.
    const bool fast = m_speed > 1.0f && !IsNormalSpeed();
    // Not fast, or not readied, drops the window's forward file.
    if (!fast || !ReadyAsleepFile(window, after->second, true))
        m_readier->DropWindow(window, true);
}

void CPlayManagerPlayLogic::ReadyFilesAfter()
{
    for (const auto& after : m_readyAfter)
        ReadyFileAfter(after.first);
}

bool CPlayManagerPlayLogic::ReadyAsleepFile(int window, void* handle, bool forward)
{
    // Only a sleeping file of this same window can be readied; a null handle returns false.
    auto asleep = handle ? m_asleep.find(handle) : m_asleep.end();
    if (asleep == m_asleep.end() || asleep->second.window != window)
        return false;
    // One that took over plays in the window already.
    const boost::shared_ptr<CPlayObject> readied = m_readier->Readying(handle);
    // Readies again when nothing is readied, or when an object that has not taken over faces the
    // other way: readied backward with forward requested gives true == true.
    if (!readied || (!readied->TookOver() && m_readier->ReadiedBackward(handle) == forward)) {
        // Keeps the pace of the window's playing file, if there is one.
        void* playing = OpenFileOfWindow(window);
        m_readier->Ready(handle, asleep->second, forward, m_fileListener.lock(),
                         playing ? m_playManager->GetSptrPlayObject(playing) : nullptr);
    }
    return true;
}

int CPlayManagerPlayLogic::Task_GroupSyn(PlayHandleList handles, int on, boost::shared_ptr<IPlayObjectListener> listener)
{
    // The group object is created on the first call, and the listener is set then.
    if (!m_group) {
        m_group = m_playManager->CreateGroupPlayObject();
        m_playManager->SetListener(listener);
    }
    // Needs the first handle to be open.
    if (handles->empty() || !m_playTable.count(handles->front()))
        return 0;
    // Without a group to start them, standing files play on their own.
    if (on != 1)
        for (void* handle : *handles)
            PlayStandingFile(handle);
    // Switching off acts only when the group is on; other values of on only start the standing
    // files.
    if (on == 0 && m_groupFlag == 1) {
        m_playManager->SetGroupPlayFlag(0);
        m_groupFlag = 0;
        for (void* handle : *handles)
            m_playManager->GroupPlay_DelFromPlayGroup(m_group, handle);
        m_playManager->GroupPlay_Close(m_group);
    } else if (on == 1) {
        m_playManager->GroupPlay_Open(m_group);
        m_groupFlag = 1;
        // A standing file starts on the group's clock.
        for (void* handle : *handles) {
            // A file the group refuses is started on its own.
            if (m_playManager->GroupPlay_AddToPlayGroup(m_group, handle))
                m_standing.erase(handle);
            else
                PlayStandingFile(handle);
        }
        m_playManager->SetGroupPlayFlag(1);
        // The group starts at the speed already set.
        m_playManager->GroupPlay_SetPlaySpeed(m_group, m_speed);
    }
    return 1;
}

int CPlayManagerPlayLogic::Task_OpenAudio(void* handle)
{
    // Sound plays at normal speed only.
    if (m_mute == 1 || !IsNormalSpeed())
        return 0;
    m_playManager->OpenAudio(handle);
    m_playManager->AdjustWaveAudio(handle, m_volume);
    return 0;
}

int CPlayManagerPlayLogic::Task_CloseAudio(void* handle)
{
    m_playManager->CloseAudio(handle);
    return 0;
}

int CPlayManagerPlayLogic::Task_SetPlayVolume(PlayHandleList, int level)
{
    m_volume = level;
    if (m_mute == 0)
        for (auto& entry : m_playTable)
            m_playManager->AdjustWaveAudio(entry.first, level);
    return 1;
}

int CPlayManagerPlayLogic::Task_MutePlay(PlayHandleList handles, int mute)
{
    // The same mute state as before returns 0 and changes nothing.
    if (mute == m_mute)
        return 0;
    m_mute = mute;
    for (void* handle : *handles) {
        if (mute == 0 && IsNormalSpeed()) {
            m_playManager->OpenAudio(handle);
            m_playManager->AdjustWaveAudio(handle, m_volume);
        } else {
            m_playManager->CloseAudio(handle);
        }
    }
    return 1;
}

int CPlayManagerPlayLogic::Task_SnapPicure(void* handle, std::wstring path, PLAY_MODULE::PM_IMAGE_TYPE type)
{
    // Gives 1 only when SnapPicture returns exactly 1.
    const int result = m_playManager->SnapPicture(handle, WideToUtf8(path).c_str(), type) == 1 ? 1 : 0;
    Answer(&CPlayManagerUILogic::Task_SnapPicure_Ret, "&CPlayManagerUILogic::Task_SnapPicure_Ret", result);
    return result;
}

int CPlayManagerPlayLogic::Task_StartRecord(void* handle, std::wstring path, int recordType, int window)
{
    // Refused at any speed other than normal, or when playing backward.
    int result = RECORD_REFUSED;
    auto it = m_playTable.find(handle);
    const bool backward = it != m_playTable.end() && it->second.directionMark == 0;
    if (IsNormalSpeed() && !backward)
        result = m_playManager->StartDataRecord(handle, WideToUtf8(path).c_str(), recordType) & 1;
    Answer(&CPlayManagerUILogic::Task_StartRecord_Ret, "&CPlayManagerUILogic::Task_StartRecord_Ret", result,
           window);
    return result;
}

int CPlayManagerPlayLogic::Task_StopRecord(void* handle, int window)
{
    const int stopped = m_playManager->StopDataRecord(handle) & 1;
    Answer(&CPlayManagerUILogic::Task_StopRecord_Ret, "&CPlayManagerUILogic::Task_StopRecord_Ret", stopped,
           window);
    return stopped;
}

void CPlayManagerPlayLogic::Task_SaveRef(void* handle, std::wstring recordingPath)
{
    // A readied file's index is saved before it is shown, not at its boundary.
    boost::shared_ptr<CPlayObject> object =
        m_playTable.count(handle) ? m_playManager->GetSptrPlayObject(handle) : m_readier->Opened(handle);
    if (!object)
        return;
    unsigned int size = 0;
    // The first call, with a null buffer, asks for the size.
    object->GetRefValue(nullptr, &size);
    // Nothing is saved when there is no index, or when a valid index file already exists for the
    // path.
    if (size == 0 || IsIndexFileValid(recordingPath))
        return;
    std::vector<unsigned char> buffer(size);
    // Saved only if the second call succeeds and the size still fits the buffer.
    if (object->GetRefValue(buffer.data(), &size) && size > 0 && size <= buffer.size())
        SaveIndexFile(buffer.data(), size, recordingPath);
}

std::wstring CPlayManagerPlayLogic::FormatDuration(unsigned int start, unsigned int end)
{
    // An end before the start, or a span over 99 hours, shows 00:00:00; for example, 3725 s gives
    // 01:02:05.
    unsigned int seconds = end >= start ? end - start : 0;
    if (seconds > kMaxDurationSeconds)
        seconds = 0;
    wchar_t text[10];
    // Ten wide characters fit hh:mm:ss and its terminator, since the cap keeps the hours at or
    // below 99.
    std::swprintf(text, 10, L"%0.2d:%0.2d:%0.2d", int(seconds / 3600), int(seconds % 3600 / 60), int(seconds % 60));
    return text;
}

int CPlayManagerPlayLogic::Task_GetVideoInfo(void* handle)
{
    PLAY_MODULE::MEDIA_INFO info;
    const int ok = m_playManager->GetMediaInfo(handle, &info) & 1;
    const unsigned int start = m_playManager->GetFileStartTime(handle);
    const unsigned int end = m_playManager->GetFileEndTime(handle);
    if (ok != 1)
        return 0;
    // A file without absolute times still knows its length.
    const std::wstring duration = start == 0 && end == 0 ? FormatDuration(0, info.nDurationMs / 1000)
                                                         : FormatDuration(start, end);
    Answer(&CPlayManagerUILogic::Task_GetVideoInfo_Ret, "&CPlayManagerUILogic::Task_GetVideoInfo_Ret", handle,
           std::to_wstring(info.nWidth) + L"*" + std::to_wstring(info.nHeight),
           std::to_wstring(info.nFrameRate) + L" fps", duration);
    return 1;
}

void CPlayManagerPlayLogic::Task_ShowTrace(PlayHandleList handles, int flags)
{
    for (void* handle : *handles) {
        if (!handle)
            continue;
        // Flags of 0 close the overlay; with none open, the overlay opens with these flags;
        // otherwise only the draw type changes.
        if (flags == 0)
            m_playManager->CloseIVSTrack(handle);
        else if (m_overlayFlags == 0)
            m_playManager->OpenIVSTrack(handle, flags);
        else
            m_playManager->SetIVSDrawType(handle, flags);
    }
    // Kept so that files opened later get the overlay in KeepOpenedFile.
    m_overlayFlags = flags;
}
