/*
 * Runs the export page's logic on the GUI loop, keeping a record per file key in m_files and an
 * entry per play handle in m_handles, filled from the file manager's index and from the play
 * logic's answers. Tree operations post open, play, stop and close requests to the play logic,
 * each noted in m_pending, and the tree stays locked until the last answer comes and UpdatePage
 * runs. Time-line and span changes are gathered and applied once per batch by a single-shot
 * QTimer. An export goes StartExport, a recordings check on the play loop, BeginRun with one batch
 * of key-frame lookups and the engine started, one Task_AddFile per answered span, then
 * Task_EndOfFiles once every selected recording is answered. Stops, failures and dropped lookups
 * end in EndRun and ShowStopWhenOver, which offers the export again once the engine and the
 * lookups are both over.
 */
#include "Export/ExportViewUILogic.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <limits>
#include <unordered_map>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Export/ExportLog.h"
#include "Export/ExportRecordingChecks.h"
#include <QTimer>

#include "Base/PostTask.h"
#include "Base/SFAutoMutexLock.h"
#include "Base/SFDateTime.h"
#include "Base/TextCodec.h"
#include "Common/LangString.h"
#include "Common/UserMessages.h"
#include "Export/ExportTarget.h"
#include "Export/ExportViewExportLogic.h"
#include "Export/ExportViewPlayLogic.h"
#include "Export/IExportTimeLine.h"
#include "Export/IExportView.h"
#include "FileIndex/FileIndexTypes.h"
#include "FileIndex/FileManager.h"
#include "FileIndex/NamingRuleParser.h"
#include "Platform/PlayModule/Format/KvxContentProbe.h"
#include "Platform/PlayModule/Source/RecordingCut.h"
#include "Platform/PlayModule/Stream/ContainerRangeReader.h"
#include "Widgets/SFVideoWindow.h"
#include "Widgets/WidgetTypes.h"

using namespace LumivexBase;

namespace {

// Item kinds given to the page's SetTreeItemCheck and SetTreeItemHilight: a day, a channel of a
// day, and a single file.
constexpr int kKindDay = 0;
constexpr int kKindChannel = 1;
constexpr int kKindSingle = 2;
// Source name passed with every task posted from here.
constexpr const char* kSource = ".\\Export\\ExportView_UILogic";

// One counter for the whole process; a key is never reused.
int TakeFileKey()
{
    // The first key taken is 1, so callers use 0 as "no key" (toPlay, CurrentKey, a lineId of 0 in
    // AddRecord).
    static std::atomic<int> counter{0};
    return ++counter;
}

std::wstring FileNameOf(const std::wstring& path)
{
    // Only '/' counts as a separator: a path without one is returned whole.
    const std::size_t slash = path.rfind(L'/');
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

std::wstring StampText(std::uint32_t time)
{
    // Fourteen digits, year first and then month, day, hour, minute and second, each but the year
    // padded to two digits; the buffer of 32 holds them with room to spare.
    SF_SOFT_BASE::CSFDateTime local;
    local.FromTime(time);
    wchar_t text[32];
    std::swprintf(text, 32, L"%4d%02d%02d%02d%02d%02d", local.year, local.month, local.day, local.hour,
                  local.minute, local.second);
    return text;
}

std::uint32_t ExportTypeOf(int comboIndex)
{
    // Combo indexes 0 to 3 map to the four named export types; any other index is passed on as the
    // type value itself.
    switch (comboIndex) {
    case 0: return EXPORT_TYPE_JPEG;
    case 1: return EXPORT_TYPE_BMP;
    case 2: return EXPORT_TYPE_RAW;
    case 3: return EXPORT_TYPE_AVI;
    default: return std::uint32_t(comboIndex);
    }
}

// "/" separators, no trailing one.
std::wstring NormalFolder(std::wstring folder)
{
    // Backslashes become slashes first, so trailing ones of either kind are trimmed; the size test
    // keeps a lone "/" as it is. For example "a\\b\\" becomes "a/b".
    std::replace(folder.begin(), folder.end(), L'\\', L'/');
    while (folder.size() > 1 && folder.back() == L'/')
        folder.pop_back();
    return folder;
}

}  // namespace

CExportViewUILogic::CExportViewUILogic() = default;
CExportViewUILogic::~CExportViewUILogic() = default;

// The page, play logic, export logic and file manager are held weakly: every use locks them, and a
// post or page call after one of them has gone is skipped.
void CExportViewUILogic::SetPage(const boost::shared_ptr<IExportView>& page) { m_page = page; }
void CExportViewUILogic::SetPlayLogic(const boost::shared_ptr<CExportViewPlayLogic>& playLogic)
{
    m_playLogic = playLogic;
}
void CExportViewUILogic::SetExportLogic(const boost::shared_ptr<CExportViewExportLogic>& exportLogic)
{
    m_exportLogic = exportLogic;
}
void CExportViewUILogic::SetFileManager(const boost::shared_ptr<CFileManager>& fileManager)
{
    m_fileManager = fileManager;
}

// ---- records ----

_EXPORT_FILE_INFO* CExportViewUILogic::Record(int key)
{
    // The pointer points into m_files and stays valid while other keys are added, but not once
    // this key is erased.
    const auto found = m_files.find(key);
    return found == m_files.end() ? nullptr : &found->second;
}

_EXPORT_HANDLE_INFO* CExportViewUILogic::HandleEntry(void* handle)
{
    // A null handle finds no entry even if one were stored under null.
    const auto found = m_handles.find(handle);
    return handle && found != m_handles.end() ? &found->second : nullptr;
}

_EXPORT_HANDLE_INFO* CExportViewUILogic::HandleOf(const _EXPORT_FILE_INFO& record)
{
    return HandleEntry(record.playHandle);
}

// A record without a handle entry never counts as playing.
bool CExportViewUILogic::HasLiveHandle(const _EXPORT_FILE_INFO& record)
{
    const _EXPORT_HANDLE_INFO* handle = HandleOf(record);
    return handle && handle->IsLive();
}

// Single files have isChannelFile 0, so they never match a channel or a day.
bool CExportViewUILogic::IsChannelOf(const _EXPORT_FILE_INFO& record, const std::wstring& group,
                                     int dayKey) const
{
    return record.isChannelFile == 1 && record.groupName == group && record.dayKey == dayKey;
}

bool CExportViewUILogic::IsChannelOf(const _EXPORT_FILE_INFO& record, const std::wstring& group, int dayKey,
                                     int channelKey) const
{
    return IsChannelOf(record, group, dayKey) && record.channelKey == channelKey;
}

// A lineId of 0 makes the record start its own time-line row under its own key. The path is mapped
// to the newest key: a later record with the same path takes the mapping over, and ForgetPath
// removes it only while it still names its key.
int CExportViewUILogic::AddRecord(const CFileInfo& info, int fileId, int channelKey, int lineId, int dayKey,
                                  const std::wstring& group, int isChannelFile)
{
    const int key = TakeFileKey();
    _EXPORT_FILE_INFO& record = m_files[key];
    record.fileInfo = info;
    record.fileId = fileId;
    record.channelKey = channelKey;
    record.lineId = lineId ? lineId : key;
    record.dayKey = dayKey;
    record.groupName = group;
    record.isChannelFile = isChannelFile;
    m_paths[info.GetPathString()] = key;
    return key;
}

// Returns 1 when the channel's records were made, and 0 when the channel already has records, the
// file manager is gone, or its day or channel is not in the index.
int CExportViewUILogic::AddChannelFiles(const std::wstring& group, int dayKey, int channelKey)
{
    for (const auto& [key, record] : m_files)
        if (IsChannelOf(record, group, dayKey, channelKey))
            return 0;
    boost::shared_ptr<CFileManager> manager = m_fileManager.lock();
    if (!manager)
        return 0;
    std::vector<std::pair<int, CFileInfo>> files;
    {
        // The files are copied while the manager's lock is held and their records are made after
        // it is released, so AddRecord runs without the lock.
        SF_SOFT_BASE::CSFAutoMutexLock lock(manager->GetLock());
        _CHANNEL_MAP* day = manager->FindChannelMap(group.c_str(), dayKey);
        // With no day the default iterator is never compared, because the !day test comes first.
        const auto channel = day ? day->find(channelKey) : _CHANNEL_MAP::iterator();
        if (!day || channel == day->end())
            return 0;
        for (const auto& [fileId, info] : channel->second->files)
            files.emplace_back(fileId, *info);
    }
    // The first record made gives its key as the row of the rest: keys 7, 8 and 9 all get lineId 7
    // and share one time-line row.
    int lineId = 0;
    for (const auto& [fileId, info] : files) {
        const int key = AddRecord(info, fileId, channelKey, lineId, dayKey, group, 1);
        lineId = lineId ? lineId : key;
    }
    return 1;
}

// Unlike AddChannelFiles, files whose path is already known are skipped, so opening a day again
// adds only its new files; returns 1 only when at least one record was made.
int CExportViewUILogic::AddDayFiles(const std::wstring& group, int dayKey)
{
    boost::shared_ptr<CFileManager> manager = m_fileManager.lock();
    if (!manager)
        return 0;
    std::vector<std::pair<int, std::vector<std::pair<int, CFileInfo>>>> channels;
    {
        SF_SOFT_BASE::CSFAutoMutexLock lock(manager->GetLock());
        _CHANNEL_MAP* day = manager->FindChannelMap(group.c_str(), dayKey);
        if (!day)
            return 0;
        for (const auto& [channelKey, channel] : *day) {
            channels.emplace_back(channelKey, std::vector<std::pair<int, CFileInfo>>());
            for (const auto& [fileId, info] : channel->files)
                channels.back().second.emplace_back(fileId, *info);
        }
    }
    int made = 0;
    for (const auto& [channelKey, files] : channels) {
        // The row restarts per channel: the first record made for a channel in this call gives its
        // key as the lineId of the others made in the same call.
        int lineId = 0;
        for (const auto& [fileId, info] : files) {
            if (m_paths.count(info.GetPathString()))
                continue;
            const int key = AddRecord(info, fileId, channelKey, lineId, dayKey, group, 1);
            lineId = lineId ? lineId : key;
            made = 1;
        }
    }
    return made;
}

// A single file is kept once per fileId among non-channel records; it gets channelKey -1, dayKey
// -1, an empty group and a row of its own.
int CExportViewUILogic::AddSingleFile(int fileId)
{
    for (const auto& [key, record] : m_files)
        if (record.isChannelFile == 0 && record.fileId == fileId)
            return 0;
    boost::shared_ptr<CFileManager> manager = m_fileManager.lock();
    if (!manager)
        return 0;
    CFileInfo info;
    {
        SF_SOFT_BASE::CSFAutoMutexLock lock(manager->GetLock());
        const CFileInfo* found = manager->GetFileInfo(fileId);
        if (!found)
            return 0;
        info = *found;
    }
    AddRecord(info, fileId, -1, 0, -1, std::wstring(), 0);
    return 1;
}

// ---- tree operations ----

void CExportViewUILogic::LockTree(int busyState)
{
    // The busy state stays set until UnlockWhenIdle or the EndPending that empties m_pending.
    if (auto page = m_page.lock())
        page->SetTreeCheckable(0);
    m_busyState = busyState;
}

// A tree operation that posted nothing unlocks the tree at once.
void CExportViewUILogic::UnlockWhenIdle()
{
    // Nothing is done while an answer is due: the last answer's EndPending unlocks the tree
    // instead.
    if (!m_pending.empty() || m_busyState == BUSY_NONE)
        return;
    m_busyState = BUSY_NONE;
    if (auto page = m_page.lock())
        page->SetTreeCheckable(1);
}

// isOpen is cleared before the close is posted, so later passes over m_files in the same operation
// already see the record as closed.
void CExportViewUILogic::CloseRecord(int key, _EXPORT_FILE_INFO& record)
{
    record.isOpen = 0;
    CloseFile(key);
}

// Each file's open is posted before its play, so the play logic knows the key when the play
// request reaches it.
void CExportViewUILogic::OpenAndPlay(const std::list<int>& openList, const std::list<int>& reopenList,
                                     int toPlay)
{
    for (int key : openList) {
        OpenFileWithName(key, m_files[key].fileInfo.GetPathString());
        if (key == toPlay)
            Play(key);
    }
    for (int key : reopenList) {
        OpenFile(key);
        if (key == toPlay)
            Play(key);
    }
}

// When no records were added (already known, or not in the index): with none known the item is
// unchecked; with the channel's first record open there is nothing to do.
void CExportViewUILogic::OpenChannel(const std::wstring& group, int dayKey, int channelKey)
{
    if (!AddChannelFiles(group, dayKey, channelKey)) {
        const auto first = std::find_if(m_files.begin(), m_files.end(), [&](const auto& entry) {
            return IsChannelOf(entry.second, group, dayKey, channelKey);
        });
        if (first == m_files.end())
            UncheckItem(group, dayKey, channelKey, kKindChannel);
        if (first == m_files.end() || first->second.isOpen)
            return;
    }
    LockTree(BUSY_OPEN_CHANNEL);
    std::list<int> openList;
    std::list<int> reopenList;
    int toPlay = 0;
    // Records of the channel open and the lowest key plays; other channels of the same day stay
    // open but stop; every other open record closes. A record with a handle is reopened, one
    // without is opened by its path.
    for (auto& [key, record] : m_files) {
        if (IsChannelOf(record, group, dayKey, channelKey)) {
            record.isOpen = 1;
            toPlay = toPlay ? toPlay : key;
            (record.playHandle ? reopenList : openList).push_back(key);
        } else if (IsChannelOf(record, group, dayKey)) {
            if (record.isOpen)
                Stop(key);
        } else if (record.isOpen) {
            CloseRecord(key, record);
        }
    }
    OpenAndPlay(openList, reopenList, toPlay);
    // When every request went out, the tree is unlocked by the last answer rather than here.
    UnlockWhenIdle();
}

void CExportViewUILogic::OpenDay(const std::wstring& group, int dayKey)
{
    // Nothing is done when no record was added and every record of the day is already open; a day
    // with no record at all is unchecked.
    const bool added = AddDayFiles(group, dayKey) != 0;
    bool anyOpen = false;
    bool allOpen = true;
    bool known = false;
    for (const auto& [key, record] : m_files) {
        if (!IsChannelOf(record, group, dayKey))
            continue;
        known = true;
        anyOpen = anyOpen || record.isOpen;
        allOpen = allOpen && record.isOpen;
    }
    if (!known)
        UncheckItem(group, dayKey, 0, kKindDay);
    if (!added && allOpen)
        return;
    LockTree(BUSY_OPEN_DAY);
    std::list<int> openList;
    std::list<int> reopenList;
    // A file plays only when no record of the day was open before; otherwise whatever already
    // plays keeps playing.
    int toPlay = 0;
    for (auto& [key, record] : m_files) {
        if (IsChannelOf(record, group, dayKey)) {
            if (record.isOpen)
                continue;
            record.isOpen = 1;
            if (!anyOpen && !toPlay)
                toPlay = key;
            (record.playHandle ? reopenList : openList).push_back(key);
        } else if (record.isOpen) {
            CloseRecord(key, record);
        }
    }
    OpenAndPlay(openList, reopenList, toPlay);
    UnlockWhenIdle();
}

void CExportViewUILogic::OpenSingleFile(int fileId)
{
    // AddSingleFile refuses a fileId already known, so at most one record matches below.
    AddSingleFile(fileId);
    if (std::none_of(m_files.begin(), m_files.end(), [fileId](const auto& entry) {
            return entry.second.isChannelFile == 0 && entry.second.fileId == fileId;
        })) {
        UncheckItem(L"", fileId, -1, kKindSingle);
        return;
    }
    LockTree(BUSY_OPEN_SINGLE);
    // Each holds the matching key, or 0, depending on whether the record already has a play
    // handle.
    int withHandle = 0;
    int withoutHandle = 0;
    for (auto& [key, record] : m_files) {
        if (record.isChannelFile == 0 && record.fileId == fileId) {
            record.isOpen = 1;
            (record.playHandle ? withHandle : withoutHandle) = key;
        } else if (record.isOpen) {
            CloseRecord(key, record);
        }
    }
    if (withHandle) {
        OpenFile(withHandle);
        Play(withHandle);
    } else if (withoutHandle) {
        OpenFileWithName(withoutHandle, m_files[withoutHandle].fileInfo.GetPathString());
        Play(withoutHandle);
    }
    UnlockWhenIdle();
}

void CExportViewUILogic::CloseChannel(const std::wstring& group, int dayKey, int channelKey)
{
    bool closed = false;
    for (auto& [key, record] : m_files) {
        if (record.isOpen && IsChannelOf(record, group, dayKey, channelKey)) {
            CloseRecord(key, record);
            closed = true;
        }
    }
    // The tree is locked after the closes are posted; their answers' EndPending unlocks it.
    if (closed)
        LockTree(BUSY_CLOSE_CHANNEL);
}

void CExportViewUILogic::CloseDay(const std::wstring& group, int dayKey)
{
    // A day closes only when every record of it is open; a single closed record leaves the whole
    // day as it is.
    for (const auto& [key, record] : m_files)
        if (IsChannelOf(record, group, dayKey) && !record.isOpen)
            return;
    bool closed = false;
    for (auto& [key, record] : m_files) {
        if (IsChannelOf(record, group, dayKey)) {
            CloseRecord(key, record);
            closed = true;
        }
    }
    if (closed)
        LockTree(BUSY_CLOSE_DAY);
}

void CExportViewUILogic::CloseSingleFile(int fileId)
{
    bool closed = false;
    for (auto& [key, record] : m_files) {
        // Matches any open record with this fileId, a channel file's as well as a single file's.
        if (record.isOpen && record.fileId == fileId) {
            CloseRecord(key, record);
            closed = true;
        }
    }
    if (closed)
        LockTree(BUSY_CLOSE_SINGLE);
}

void CExportViewUILogic::PlayChannel(const std::wstring& group, int dayKey, int channelKey)
{
    int active = 0;
    int first = 0;
    for (const auto& [key, record] : m_files) {
        if (!record.isOpen || !IsChannelOf(record, group, dayKey, channelKey))
            continue;
        // An open record of the channel that plays already leaves the channel as it is and the
        // tree unlocked.
        if (HasLiveHandle(record))
            return;  // the channel plays already
        first = first ? first : key;
        if (record.isActive && !active)
            active = key;
    }
    LockTree(BUSY_PLAY_CHANNEL);
    // The record marked active plays, else the channel's lowest key; the tree is locked even when
    // nothing plays, and UnlockWhenIdle frees it at once then.
    if (active || first)
        Play(active ? active : first);
    UnlockWhenIdle();
}

// ---- requests to the play logic ----

template <class Method, class... Args>
void CExportViewUILogic::PostPlay(Method method, const char* name, Args... args)
{
    // With the play logic gone the request is dropped, and any pending entry added for it is never
    // ended.
    if (boost::shared_ptr<CExportViewPlayLogic> target = m_playLogic.lock())
        PostTaskToLoop(ML_PLAY, MakeTask(method, target, args...), kSource, __LINE__, name,
                       "CExportViewUILogic");
}

// The task holds the export logic by a copied shared pointer, so it lives until the task has run;
// nothing is posted once it is gone.
template <class Method, class... Args>
void CExportViewUILogic::PostExport(Method method, const char* name, Args... args)
{
    // A call rather than a bind: a job takes more arguments than a bind does.
    if (boost::shared_ptr<CExportViewExportLogic> target = m_exportLogic.lock())
        PostTaskToLoop(ML_EXPORT, MakeTask<int>([target, method, args...] { ((*target).*method)(args...); }),
                       kSource, __LINE__, name, "CExportViewUILogic");
}

void CExportViewUILogic::AddPending(int key, int op)
{
    // Key and operation share one int, distinct while each operation is below 8: key 5 with
    // operation 2 is 42. Adding the same pair twice leaves one entry.
    m_pending.insert(key * 8 + op);
}

void CExportViewUILogic::EndPending(int key, int op)
{
    // An unknown pair, or one whose removal leaves others due, changes nothing; only the answer
    // that empties the set updates the page.
    if (m_pending.erase(key * 8 + op) == 0 || !m_pending.empty())
        return;
    UpdatePage();
    // UpdatePage can start a play through SettleClosedDays, which adds a pending entry again, so
    // the set is tested once more before the unlock.
    if (!m_pending.empty())
        return;  // the update started a play
    m_busyState = BUSY_NONE;
    if (auto page = m_page.lock())
        page->SetTreeCheckable(1);
}

void CExportViewUILogic::OpenFile(int key)
{
    AddPending(key, PENDING_OPEN);
    PostPlay(&CExportViewPlayLogic::Task_OpenFile, "&CExportViewPlayLogic::Task_OpenFile", key);
}

void CExportViewUILogic::OpenFileWithName(int key, const std::wstring& path)
{
    AddPending(key, PENDING_OPEN);
    PostPlay(&CExportViewPlayLogic::Task_OpenFileWithName, "&CExportViewPlayLogic::Task_OpenFileWithName", key,
             path);
}

// Only one open record of a channel stays active; the direction is reset to 0 and the page's speed
// is applied after each play request.
void CExportViewUILogic::Play(int key)
{
    _EXPORT_FILE_INFO& played = m_files[key];
    played.isActive = 1;
    if (played.isChannelFile)
        for (auto& [other, record] : m_files)
            if (other != key && record.isOpen &&
                IsChannelOf(record, played.groupName, played.dayKey, played.channelKey))
                record.isActive = 0;
    AddPending(key, PENDING_PLAY);
    PostPlay(&CExportViewPlayLogic::Task_Play, "&CExportViewPlayLogic::Task_Play", key);
    PostPlay(&CExportViewPlayLogic::Task_SetPlayDirection, "&CExportViewPlayLogic::Task_SetPlayDirection", key,
             0u);
    PostPlay(&CExportViewPlayLogic::Task_SetSpeed, "&CExportViewPlayLogic::Task_SetSpeed", key, m_speed);
}

// The play logic pauses on this request, keeping the recording open; StopAndReset stops it and
// closes its play object.
void CExportViewUILogic::Stop(int key)
{
    AddPending(key, PENDING_STOP);
    PostPlay(&CExportViewPlayLogic::Task_Stop, "&CExportViewPlayLogic::Task_Stop", key);
}

void CExportViewUILogic::StopAndReset(int key)
{
    AddPending(key, PENDING_STOP);
    PostPlay(&CExportViewPlayLogic::Task_StopAndReset, "&CExportViewPlayLogic::Task_StopAndReset", key);
}

void CExportViewUILogic::CloseFile(int key)
{
    // Two pending entries, a stop and a close, so the tree stays locked until both are answered.
    Stop(key);
    AddPending(key, PENDING_CLOSE);
    PostPlay(&CExportViewPlayLogic::Task_Close, "&CExportViewPlayLogic::Task_Close", key);
}

// ---- answers of the play logic ----

void CExportViewUILogic::Task_OnCreatePlayHandle(void* handle, int key)
{
    // The record may be gone by now; the handle entry is made anyway and carries the key it
    // belongs to.
    if (_EXPORT_FILE_INFO* record = Record(key))
        record->playHandle = handle;
    _EXPORT_HANDLE_INFO entry;
    entry.fileKey = key;
    m_handles[handle] = entry;
}

void CExportViewUILogic::Task_OnGetLocalIndexFailed(void* handle, int /*key*/)
{
    // Marks the handle for SaveRefAll, which saves its index once the library reports it ready.
    if (_EXPORT_HANDLE_INFO* entry = HandleEntry(handle))
        entry->needsIndexSave = 1;
}

void CExportViewUILogic::Task_OnOpenFileWithNameSuccess(void* handle, int key)
{
    _EXPORT_HANDLE_INFO* entry = HandleEntry(handle);
    _EXPORT_FILE_INFO* record = Record(key);
    if (entry && record) {
        // A new handle's index is not ready until the library says so, which
        // may come before this answer (an index stored in the recording).
        entry->state = 2;
        if (record->isChannelFile) {
            // A channel file takes its times from the index only when both are known and the
            // library has not already given times through OnPlayTimeInfoChanged.
            const std::uint32_t start = record->fileInfo.StartValue();
            const std::uint32_t end = record->fileInfo.EndValue();
            if (start && end && !entry->hasTimes) {
                entry->hasTimes = 1;
                entry->startTime = start;
                entry->endTime = end;
            }
        }
        if (entry->hasTimes)
            UpdateChannelInfo(handle, key);
    }
    EndPending(key, PENDING_OPEN);
}

void CExportViewUILogic::Task_OnOpenFileSuccess(void* handle, int key)
{
    // A reopened handle keeps the times it had, so its segment goes back on the time line.
    if (_EXPORT_HANDLE_INFO* entry = HandleEntry(handle)) {
        entry->state = 2;
        if (entry->hasTimes)
            UpdateChannelInfo(handle, key);
    }
    EndPending(key, PENDING_OPEN);
}

void CExportViewUILogic::Task_OnOpenFileFailed(int key)
{
    if (_EXPORT_FILE_INFO* failed = Record(key)) {
        failed->isOpen = 0;
        // A failed single file is unchecked. For a channel file: when it was active, another open
        // record of its channel plays instead; when its channel has no other open record, the
        // channel is unchecked and, if it was active, a record of the day that plays or an open
        // record of another channel of that day plays.
        if (!failed->isChannelFile) {
            CheckItem(*failed, 0);
        } else {
            int dayPlayer = 0;
            int mate = 0;
            int otherChannel = 0;
            for (const auto& [other, record] : m_files) {
                if (other == key || !IsChannelOf(record, failed->groupName, failed->dayKey))
                    continue;
                if (HasLiveHandle(record))
                    dayPlayer = other;
                if (record.isOpen && record.channelKey == failed->channelKey)
                    mate = mate ? mate : other;
                if (record.isOpen && record.channelKey != failed->channelKey)
                    otherChannel = otherChannel ? otherChannel : other;
            }
            if (failed->isActive && mate) {
                Play(mate);
            } else if (!mate) {
                CheckItem(*failed, 0);
                if (failed->isActive && (dayPlayer || otherChannel))
                    Play(dayPlayer ? dayPlayer : otherChannel);
            }
        }
    }
    // The pending open ends before the message, so the tree can unlock even when the user is shown
    // a failure.
    EndPending(key, PENDING_OPEN);
    ShowNotifyMessage(GetLangString(L"Open the video file unsuccessfully"), true);
}

void CExportViewUILogic::Task_OnPlay(void* handle, int key)
{
    _EXPORT_HANDLE_INFO* entry = HandleEntry(handle);
    _EXPORT_FILE_INFO* record = Record(key);
    if (entry && record) {
        if (CSFVideoWindow* window = VideoWindow()) {
            // The current sub-window is remembered and its video turned on; ClearPlayerWhenIdle
            // turns that same sub-window off later.
            m_subWinId = window->GetCurrentSubWinID();
            window->SetSubWinVideoByID(m_subWinId, 1);
        }
        // The scan stops at the first open record of the day that plays: it is stopped unless it
        // is this one, so one recording of a day plays at a time.
        if (record->isChannelFile)
            for (const auto& [other, sibling] : m_files)
                if (sibling.isOpen && IsChannelOf(sibling, record->groupName, record->dayKey) &&
                    HasLiveHandle(sibling)) {
                    if (other != key)
                        Stop(other);  // one recording of a day plays at a time
                    break;
                }
        entry->state = 0;
        if (auto page = m_page.lock())
            page->ShowPlaying(record->lineId);
        HilightItem(*record, 1);
    }
    EndPending(key, PENDING_PLAY);
}

// No pending entry is kept for a pause, so this answer does not touch the tree lock.
void CExportViewUILogic::Task_OnPause(void* handle, int /*key*/)
{
    if (_EXPORT_HANDLE_INFO* entry = HandleEntry(handle))
        entry->state = 1;
    if (auto page = m_page.lock())
        page->ResetPlayButton();
}

void CExportViewUILogic::Task_OnStop(void* handle, int key)
{
    _EXPORT_HANDLE_INFO* entry = HandleEntry(handle);
    _EXPORT_FILE_INFO* record = Record(key);
    if (entry && record) {
        // Stopped and closed recordings keep their entries; state 2 is also what an opened but not
        // yet playing handle holds.
        entry->state = 2;
        HilightItem(*record, 0);
    }
    EndPending(key, PENDING_STOP);
}

void CExportViewUILogic::Task_OnClose(void* handle, int key)
{
    _EXPORT_HANDLE_INFO* entry = HandleEntry(handle);
    _EXPORT_FILE_INFO* record = Record(key);
    if (entry && record) {
        entry->state = 3;
        // What plays next is settled once for all the closes of a batch.
        if (record->isChannelFile)
            m_closedDays.emplace(record->groupName, record->dayKey);
        else
            m_singleClosed = true;
        if (entry->isOnTimeLine) {
            // The row goes with the first of its files that closes.
            m_rowUpdates.erase(record->lineId);
            auto timeLine = TimeLine();
            if (timeLine && timeLine->GetChannelRecord(record->lineId))
                timeLine->RemoveChannelRecord(record->lineId);
            entry->isOnTimeLine = 0;
        }
        // The span shrinks without moving the cut marks the user set.
        UpdateSpan(false);
        CheckItem(*record, 0);
    }
    EndPending(key, PENDING_CLOSE);
}

// After closes: a day with nothing playing plays another channel of it still
// open, and a player with nothing open is cleared and shows play.
void CExportViewUILogic::SettleClosedDays()
{
    // The set is moved out so plays started below note into a fresh one; the moved-from member is
    // cleared because a move leaves it in an unspecified state.
    const std::set<std::pair<std::wstring, int>> days = std::move(m_closedDays);
    m_closedDays.clear();
    bool clear = std::exchange(m_singleClosed, false);
    for (const auto& [group, dayKey] : days) {
        bool dayPlays = false;
        int otherChannel = -1;
        // A day where nothing plays plays the channel of its lowest-key open record; a day with
        // nothing open clears the player, as a closed single file does.
        for (const auto& [key, sibling] : m_files) {
            if (!sibling.isOpen || !IsChannelOf(sibling, group, dayKey))
                continue;
            dayPlays = dayPlays || HasLiveHandle(sibling);
            otherChannel = otherChannel == -1 ? sibling.channelKey : otherChannel;
        }
        if (!dayPlays && otherChannel != -1)
            PlayChannel(group, dayKey, otherChannel);
        else if (!dayPlays)
            clear = true;
    }
    if (clear)
        ClearPlayerWhenIdle();
}

void CExportViewUILogic::ClearPlayerWhenIdle()
{
    // The player is cleared only when no record is open and no handle plays.
    for (const auto& [key, record] : m_files)
        if (record.isOpen)
            return;
    for (const auto& [handle, entry] : m_handles)
        if (entry.IsLive())
            return;
    if (CSFVideoWindow* window = VideoWindow())
        window->SetSubWinVideoByID(m_subWinId, 0);
    if (auto page = m_page.lock())
        page->ResetPlayButton();
}

// The record, its handle entry and any lookup still due for it go together.
void CExportViewUILogic::Task_OnDeletePlayHandle(void* handle, int key)
{
    m_analysesDue.erase(key);
    m_handles.erase(handle);
    m_files.erase(key);
}

void CExportViewUILogic::Task_OnForgotten(std::vector<std::pair<void*, int>> forgotten)
{
    // Each forgotten file runs the stop, close and delete answers in that order, so its highlight,
    // time-line row, check mark and span go as after separate answers before its entries are
    // erased.
    for (const auto& [handle, key] : forgotten) {
        Task_OnStop(handle, key);
        Task_OnClose(handle, key);
        Task_OnDeletePlayHandle(handle, key);
    }
}

void CExportViewUILogic::Task_OnDeleteFilesAll()
{
    // While an export runs the page is not reset here; ShowStopWhenOver resets it when the export
    // ends with no handles left.
    if (IsExporting())
        return;
    if (auto page = m_page.lock())
        page->ResetAfterExport();
}

// ---- play objects ----

int CExportViewUILogic::OnQTRenderSubWin(void*, boost::shared_ptr<unsigned char[]> frame, int width, int height,
                                         boost::shared_ptr<SynSmartPtr>)
{
    // The sub-window is read again for each frame, so frames follow whichever sub-window is
    // current.
    if (CSFVideoWindow* window = VideoWindow()) {
        m_subWinId = window->GetCurrentSubWinID();
        window->RenderSubWin(m_subWinId, frame.get(), RENDER_DATA_QIMAGE, width, height);
    }
    return 1;
}

int CExportViewUILogic::OnDDRenderSubWinEx(void*, boost::shared_ptr<int>, unsigned char* frame, int width,
                                           int height, boost::shared_ptr<SynSmartPtr>, int, int)
{
    if (CSFVideoWindow* window = VideoWindow()) {
        m_subWinId = window->GetCurrentSubWinID();
        window->RenderOffScreenSurface(m_subWinId, frame, width, height, -1, -1);
    }
    return 1;
}

// A lookup that waits for this index is asked again now.
void CExportViewUILogic::OnFileRefFinished(void* handle, int)
{
    // The readiness is kept even when no lookup waits, so a later failed lookup with the index
    // done is asked again at once.
    _EXPORT_HANDLE_INFO* entry = HandleEntry(handle);
    if (!entry)
        return;
    entry->isIndexReady = 1;
    if (entry->awaitsIndex)
        AskAgain(entry->fileKey);
}

void CExportViewUILogic::OnFileEnd(void* handle)
{
    _EXPORT_HANDLE_INFO* entry = HandleEntry(handle);
    _EXPORT_FILE_INFO* ended = entry ? Record(entry->fileKey) : nullptr;
    if (!ended)
        return;
    const int key = entry->fileKey;
    // A single file starts over from its beginning.
    if (!ended->isChannelFile) {
        PostPlay(&CExportViewPlayLogic::Task_RePlay, "&CExportViewPlayLogic::Task_RePlay", key);
        return;
    }
    // The next open record of the same row and day by key plays, wrapping to the row's lowest key.
    // Row keys 3, 5 and 9: after 5 ends 9 plays; after 9 ends 3 plays; a row of one replays
    // itself.
    int next = 0;
    int first = 0;
    for (const auto& [other, record] : m_files) {
        if (!record.isOpen || record.lineId != ended->lineId ||
            !IsChannelOf(record, ended->groupName, ended->dayKey))
            continue;
        if (other > key && !next)
            next = other;
        if (other <= key && !first)
            first = other;
    }
    if (!next && first == key) {
        PostPlay(&CExportViewPlayLogic::Task_RePlay, "&CExportViewPlayLogic::Task_RePlay", key);
        return;
    }
    if (next || first) {
        StopAndReset(key);
        Play(next ? next : first);
    }
}

void CExportViewUILogic::OnPlayTimeInfoChanged(void* handle, unsigned int start, unsigned int end)
{
    _EXPORT_HANDLE_INFO* entry = HandleEntry(handle);
    _EXPORT_FILE_INFO* record = entry ? Record(entry->fileKey) : nullptr;
    // Times given by the library replace any from the index; a closed record ignores them.
    if (!record || !record->isOpen)
        return;
    entry->hasTimes = 1;
    entry->startTime = start;
    entry->endTime = end;
    UpdateChannelInfo(handle, entry->fileKey);
}

void CExportViewUILogic::OnPlayPositionChanged(void* handle, unsigned int position)
{
    _EXPORT_HANDLE_INFO* entry = HandleEntry(handle);
    _EXPORT_FILE_INFO* record = entry ? Record(entry->fileKey) : nullptr;
    // Positions reach the time line only for a record whose segment has been put on it.
    if (!record || !record->isOpen || !entry->isOnTimeLine)
        return;
    if (auto timeLine = TimeLine())
        timeLine->SetPlayTime(record->lineId, int(position));
}

// ---- page, player and time line ----

void CExportViewUILogic::CheckItem(const _EXPORT_FILE_INFO& record, int check)
{
    // A channel file's item is found by its day key and channel key, a single file's by its
    // fileId.
    if (auto page = m_page.lock())
        page->SetTreeItemCheck(record.groupName, record.isChannelFile ? record.dayKey : record.fileId,
                               record.channelKey, record.isChannelFile ? kKindChannel : kKindSingle, check);
}

// An item with nothing known to open (the list is not taken over yet, or
// its files left the index) does not stay checked.
void CExportViewUILogic::UncheckItem(const std::wstring& group, int key, int channelKey, int kind)
{
    if (auto page = m_page.lock())
        page->SetTreeItemCheck(group, key, channelKey, kind, 0);
}

void CExportViewUILogic::HilightItem(const _EXPORT_FILE_INFO& record, int hilight)
{
    if (auto page = m_page.lock())
        page->SetTreeItemHilight(record.groupName, record.isChannelFile ? record.dayKey : record.fileId,
                                 record.channelKey, record.isChannelFile ? kKindChannel : kKindSingle,
                                 hilight);
}

CSFVideoWindow* CExportViewUILogic::VideoWindow()
{
    // The window is fetched from the page once and cached as a raw pointer, and the cached one is
    // returned afterwards.
    if (!m_videoWindow)
        if (auto page = m_page.lock())
            m_videoWindow = page->GetVideoWindow();
    return m_videoWindow;
}

boost::shared_ptr<IExportTimeLine> CExportViewUILogic::TimeLine()
{
    // Held weakly and fetched again from the page whenever the cached one has gone.
    boost::shared_ptr<IExportTimeLine> timeLine = m_timeLine.lock();
    if (!timeLine)
        if (auto page = m_page.lock()) {
            timeLine = page->GetTimeLineView();
            m_timeLine = timeLine;
        }
    return timeLine;
}

std::wstring CExportViewUILogic::RowLabel(const _EXPORT_FILE_INFO& record) const
{
    if (!record.isChannelFile)
        return FileNameOf(record.fileInfo.GetPathString());
    // Before translation the label reads "Channel:3_main" for channel number 3 and stream 0, and
    // "Channel:3_extra2" for stream 2.
    const int stream = FileIndexKeys::GetStreamIndex(record.channelKey);
    std::wstring label = std::wstring(GetLangString(L"Channel")) + L":" +
                         std::to_wstring(FileIndexKeys::GetChannelNumber(record.channelKey)) + L"_";
    if (stream)
        return label + GetLangString(L"extra") + std::to_wstring(stream);
    return label + GetLangString(L"main");
}

void CExportViewUILogic::UpdateChannelInfo(void* handle, int key)
{
    _EXPORT_HANDLE_INFO* entry = HandleEntry(handle);
    _EXPORT_FILE_INFO* record = Record(key);
    // Nothing goes on the time line until the handle has times.
    if (!entry || !record || !entry->hasTimes)
        return;
    // Segments gather per row until UpdateRows; the row's label is taken with its first segment of
    // the batch. The segment's id is the file key, and the times are cast to signed 32-bit.
    RowUpdate& update = m_rowUpdates[record->lineId];
    if (update.segments.empty())
        update.name = RowLabel(*record);
    update.segments.push_back({key, std::int32_t(entry->startTime), std::int32_t(entry->endTime), 1});
    entry->isOnTimeLine = 1;
    UpdateSpan(true);
}

// The rows' segments that changed, one row update each.
void CExportViewUILogic::UpdateRows()
{
    // The batch is taken even when the time line is unavailable, so its updates are dropped then.
    std::map<int, RowUpdate> updates = std::move(m_rowUpdates);
    m_rowUpdates.clear();
    auto timeLine = updates.empty() ? nullptr : TimeLine();
    if (!timeLine)
        return;
    for (auto& [lineId, update] : updates) {
        UISF_Channel row;
        // An existing row keeps its name and its other segments; a new row is named from the
        // batch.
        if (const UISF_Channel* existing = timeLine->GetChannelRecord(lineId)) {
            row = *existing;
        } else {
            row.channel = lineId;
            row.name = std::move(update.name);
        }
        std::unordered_map<int, UISF_TimeSegment*> byId;
        for (UISF_TimeSegment& segment : row.segments)
            byId.emplace(segment.id, &segment);
        // A segment matched by id takes the new times, an unknown one is appended: a row holding 7
        // and 8, updated with 8 and 9, keeps 7, changes 8 and gains 9.
        for (const UISF_TimeSegment& segment : update.segments) {
            const auto found = byId.find(segment.id);
            if (found != byId.end()) {
                found->second->start = segment.start;
                found->second->end = segment.end;
            } else {
                row.segments.push_back(segment);
                byId.emplace(segment.id, &row.segments.back());
            }
        }
        timeLine->SetChannelRecord(row);
    }
}

// The span is worked out once per batch of answers (a batch that both moved
// and kept the cut marks is worked out where it changes from one to the other).
void CExportViewUILogic::UpdateSpan(bool movesCutMarks)
{
    // Answers true, true, false in one batch: at the false one the due span is computed with the
    // cut marks moving, then a span that keeps them is due.
    if (m_spanDue && m_spanMovesCutMarks != movesCutMarks)
        ComputeSpan(m_spanMovesCutMarks);
    m_spanDue = true;
    m_spanMovesCutMarks = movesCutMarks;
    RequestPageUpdate();
}

// Within a tree operation its last answer updates the page; other answers
// are gathered for a short while.
void CExportViewUILogic::RequestPageUpdate()
{
    // One timer serves a whole batch; it holds the logic weakly, so a timer that fires after the
    // logic has gone does nothing.
    if (m_pageUpdatePosted)
        return;
    m_pageUpdatePosted = true;
    boost::weak_ptr<CExportViewUILogic> self = shared_from_this();
    QTimer::singleShot(m_pageUpdateMs, [self] {
        if (auto logic = self.lock())
            logic->UpdatePage();
    });
}

void CExportViewUILogic::UpdatePage()
{
    m_pageUpdatePosted = false;
    // Rows go first because the span reads which handles are on the time line; closed days are
    // settled last because they can start plays that ask for another update.
    UpdateRows();
    if (std::exchange(m_spanDue, false))
        ComputeSpan(m_spanMovesCutMarks);
    if (!m_closedDays.empty() || m_singleClosed)
        SettleClosedDays();
}

// The earliest start and latest end of the recordings on the time line; the
// cut marks follow a bound that changed.
void CExportViewUILogic::ComputeSpan(bool movesCutMarks)
{
    // A start of 0 means none found yet, so a recording starting at 0 counts as unset. Recordings
    // [100,200] and [150,300] give 100 to 300; with none on the time line both bounds are 0.
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    for (auto& [key, record] : m_files) {
        const _EXPORT_HANDLE_INFO* entry = record.isOpen ? HandleOf(record) : nullptr;
        if (!entry || !entry->isOnTimeLine || !entry->hasTimes)
            continue;
        start = start == 0 ? entry->startTime : std::min(start, entry->startTime);
        end = std::max(end, entry->endTime);
    }
    if (start > end)
        std::swap(start, end);
    // The bounds are kept even when the marks stay, so a later batch moves a mark only on a
    // further change.
    auto page = movesCutMarks ? m_page.lock() : boost::shared_ptr<IExportView>();
    if (start != m_spanStart && page)
        page->SetCutTime(start, 0);
    if (end != m_spanEnd && page)
        page->SetCutTime(end, 1);
    m_spanStart = start;
    m_spanEnd = end;
}

// ---- player controls ----

int CExportViewUILogic::CurrentKey()
{
    // The lowest key of an open record that plays, or 0 when none does.
    for (const auto& [key, record] : m_files)
        if (record.isOpen && HasLiveHandle(record))
            return key;
    return 0;
}

void CExportViewUILogic::PlayCurrent()
{
    if (const int key = CurrentKey())
        Play(key);
}

void CExportViewUILogic::Pause()
{
    if (const int key = CurrentKey())
        PostPlay(&CExportViewPlayLogic::Task_Pause, "&CExportViewPlayLogic::Task_Pause", key);
}

void CExportViewUILogic::PlayNext()
{
    if (const int key = CurrentKey())
        PostPlay(&CExportViewPlayLogic::Task_StepForward, "&CExportViewPlayLogic::Task_StepForward", key);
}

void CExportViewUILogic::PlayPrev()
{
    if (const int key = CurrentKey())
        PostPlay(&CExportViewPlayLogic::Task_StepBackward, "&CExportViewPlayLogic::Task_StepBackward", key);
}

void CExportViewUILogic::SetPlaySpeed(float speed)
{
    // The speed is kept for later plays too, since Play sends m_speed with each request.
    m_speed = speed;
    if (const int key = CurrentKey())
        PostPlay(&CExportViewPlayLogic::Task_SetSpeed, "&CExportViewPlayLogic::Task_SetSpeed", key, speed);
}

void CExportViewUILogic::Seek(std::uint32_t time, int /*which*/)
{
    // The first playing handle found in m_handles is taken as the current one.
    const auto live = std::find_if(m_handles.begin(), m_handles.end(),
                                   [](const auto& entry) { return entry.second.IsLive(); });
    if (live == m_handles.end())
        return;
    const int key = live->second.fileKey;
    const _EXPORT_FILE_INFO* current = Record(key);
    if (!current || !current->playHandle)
        return;
    // Both ends are exclusive: with a recording spanning [100,200], neither 100 nor 200 seeks
    // inside it.
    const auto inside = [time](const _EXPORT_HANDLE_INFO& entry) {
        return entry.startTime < time && time < entry.endTime;
    };
    if (inside(live->second)) {
        PostPlay(&CExportViewPlayLogic::Task_Seek, "&CExportViewPlayLogic::Task_Seek", key, time);
        return;
    }
    // Outside the current recording, another open record of the same channel that holds the time
    // plays and is sought to; current [100,200], time 250 and a sibling [200,300] switch to the
    // sibling. A single file matches no sibling, so nothing happens.
    for (auto& [other, record] : m_files) {
        const _EXPORT_HANDLE_INFO* entry = HandleOf(record);
        if (other == key || !record.isOpen || !entry || !inside(*entry) ||
            !IsChannelOf(record, current->groupName, current->dayKey, current->channelKey))
            continue;
        StopAndReset(key);
        Play(other);
        PostPlay(&CExportViewPlayLogic::Task_Seek, "&CExportViewPlayLogic::Task_Seek", other, time);
        return;
    }
}

// ---- removal ----

void CExportViewUILogic::SaveRefAll()
{
    // Only handles that had no valid index file at open and whose index the library reported
    // ready; the play logic skips any whose index file became valid meanwhile.
    for (const auto& [key, record] : m_files) {
        const _EXPORT_HANDLE_INFO* entry = HandleEntry(record.playHandle);
        if (entry && entry->needsIndexSave && entry->isIndexReady)
            PostPlay(&CExportViewPlayLogic::Task_SaveRef, "&CExportViewPlayLogic::Task_SaveRef", key,
                     record.fileInfo.GetPathString());
    }
}

void CExportViewUILogic::DeleteSingleFile(int fileId)
{
    // The first record with this fileId, channel file or not.
    const auto found = std::find_if(m_files.begin(), m_files.end(),
                                    [&](const auto& entry) { return entry.second.fileId == fileId; });
    if (found == m_files.end())
        return;
    const int key = found->first;
    // The path goes first, while the record can still be read.
    ForgetPath(key, found->second);
    // A record that never got a handle and is not open has nothing on the play side and is erased
    // here; otherwise the play logic's Task_OnForgotten answer erases it.
    if (!found->second.playHandle && !found->second.isOpen) {
        m_files.erase(found);
    } else {
        found->second.isOpen = 0;
        PostPlay(&CExportViewPlayLogic::Task_DeleteHandle, "&CExportViewPlayLogic::Task_DeleteHandle", key);
    }
}

void CExportViewUILogic::ForgetPath(int key, const _EXPORT_FILE_INFO& record)
{
    const auto found = m_paths.find(record.fileInfo.GetPathString());
    if (found != m_paths.end() && found->second == key)
        m_paths.erase(found);
}

void CExportViewUILogic::DeleteChannel(const std::wstring& group, int dayKey, int channelKey)
{
    // No isChannelFile test: single files carry an empty group and -1 keys, so they match only
    // those values.
    const std::list<int> keys = RemoveRecords([&](const _EXPORT_FILE_INFO& record) {
        return record.groupName == group && record.dayKey == dayKey && record.channelKey == channelKey;
    });
    if (!keys.empty())
        PostPlay(&CExportViewPlayLogic::Task_DeleteHandles, "&CExportViewPlayLogic::Task_DeleteHandles", keys);
}

void CExportViewUILogic::DeleteGroup(const std::wstring& group, int dayKey)
{
    const std::list<int> keys = RemoveRecords([&](const _EXPORT_FILE_INFO& record) {
        return record.groupName == group && record.dayKey == dayKey;
    });
    if (!keys.empty())
        PostPlay(&CExportViewPlayLogic::Task_DeleteHandles, "&CExportViewPlayLogic::Task_DeleteHandles", keys);
}

void CExportViewUILogic::DeleteFilesAll()
{
    const std::list<int> keys = RemoveRecords([](const _EXPORT_FILE_INFO&) { return true; });
    m_paths.clear();
    // With nothing held by the play logic, or the play logic gone, the page is reset at once;
    // otherwise after Task_OnForgotten, by Task_OnDeleteFilesAll.
    if (keys.empty() || !m_playLogic.lock()) {
        Task_OnDeleteFilesAll();
        return;
    }
    PostPlay(&CExportViewPlayLogic::Task_DeleteAllHandles, "&CExportViewPlayLogic::Task_DeleteAllHandles", keys);
}

// Records that hold nothing go at once; the others are closed and their keys
// returned, for the play logic to delete their play objects.
std::list<int> CExportViewUILogic::RemoveRecords(const std::function<bool(const _EXPORT_FILE_INFO&)>& matches)
{
    std::list<int> keys;
    // erase returns the next iterator, so the loop advances without touching an erased element.
    for (auto entry = m_files.begin(); entry != m_files.end();) {
        _EXPORT_FILE_INFO& record = entry->second;
        if (!matches(record)) {
            ++entry;
            continue;
        }
        const int key = entry->first;
        ForgetPath(key, record);
        if (!record.playHandle && !record.isOpen) {
            entry = m_files.erase(entry);
            continue;
        }
        record.isOpen = 0;
        keys.push_back(key);
        ++entry;
    }
    return keys;
}

// ---- export run ----

void CExportViewUILogic::StartExport(int comboIndex, const std::wstring& folder, std::uint32_t start,
                                     std::uint32_t end, std::uint32_t interval)
{
    auto page = m_page.lock();
    if (!page)
        return;
    // Export needs at least one open record.
    if (std::none_of(m_files.begin(), m_files.end(), [](const auto& entry) { return entry.second.isOpen; })) {
        page->PostNoExportFile();
        return;
    }
    m_snapshotInterval = interval;
    m_exportStart = start;
    m_exportEnd = end;
    m_exportFolder = NormalFolder(folder);
    m_exportType = ExportTypeOf(comboIndex);
    std::vector<int> keys;
    for (auto& [key, record] : m_files) {
        const _EXPORT_HANDLE_INFO* entry = record.isOpen ? HandleOf(record) : nullptr;
        if (!entry)
            continue;
        // Both ends are inclusive: a recording [100,200] takes part in a span [200,300]; TakePart
        // later decides whether any of it is left.
        if (entry->startTime <= end && entry->endTime >= start)
            keys.push_back(key);
        else
            record.isSelected = 0;
    }
    if (keys.empty()) {
        page->PostNoExportFile();
        return;
    }
    // Until the check answers, m_checking makes a stop end the check alone.
    m_exporting = 1;
    m_checking = true;
    m_checkedKeys = keys;
    page->OnExportStarted();
    page->SetPrepareProgress(0);
    m_preparedShown = 0;
    CheckRecordings(keys);
}

// The recordings are stat'ed and their heads read on the play loop, which
// knows their paths by their keys, so that the page answers meanwhile (a day
// of separate files has thousands); the verdict comes back here.
void CExportViewUILogic::CheckRecordings(const std::vector<int>& keys)
{
    // Each run gets a new stop flag and a new run number, so a stopped run's late answer is
    // ignored and its flag does not stop the next run.
    m_checkStop = std::make_shared<std::atomic<bool>>(false);
    PostPlay(&CExportViewPlayLogic::Task_CheckRecordings, "&CExportViewPlayLogic::Task_CheckRecordings",
             ++m_checkRuns, keys, m_exportType, m_checkStop);
}

// A stop or a close ends the checks at the next recording.
void CExportViewUILogic::EndChecks()
{
    // The flag is shared with the play loop, which reads it between recordings.
    m_checking = false;
    if (m_checkStop)
        m_checkStop->store(true);
}

void CExportViewUILogic::Task_OnRecordingsChecked(int run, ExportCheckVerdict verdict)
{
    // An answer from an earlier run, or one that arrives after a stop, is ignored.
    if (!m_checking || run != m_checkRuns)
        return;  // stopped meanwhile
    m_checking = false;
    auto page = m_page.lock();
    const std::vector<int> keys = std::exchange(m_checkedKeys, {});
    // Files deleted while the check ran have no record or handle left; a run with none left ends.
    const bool anyLeft = std::any_of(keys.begin(), keys.end(), [this](int key) {
        const _EXPORT_FILE_INFO* record = Record(key);
        return record && HandleOf(*record);
    });
    if (!page || !verdict.Passes() || !anyLeft) {
        m_exporting = 0;
        ClearExportMarks();
        if (!page)
            return;
        page->OnExportStopped();
        if (verdict.tooLarge)
            page->PostFileTooLarge();
        for (const auto& [reason, names] : verdict.refused)
            page->PostCannotExport(names, reason);
        // A verdict that passes with no file left is told as no file to export.
        if (verdict.Passes())
            page->PostNoExportFile();
        return;
    }
    BeginRun(keys);
}

void CExportViewUILogic::BeginRun(const std::vector<int>& keys)
{
    qCDebug(lcExport, "CExportViewUILogic::StartExport  %d", int(keys.size()));
    m_analysisFailed = false;
    m_clipsAsked = 0;
    m_clipsWritten = 0;
    m_unreadable.clear();
    // One pass over the keys (ascending, as m_files holds them): a day of
    // separate files has thousands.
    std::vector<CExportViewPlayLogic::SpanAsk> asks;
    asks.reserve(keys.size());
    // Only records that keep a part of the span are asked for; none at all ends the run as nothing
    // in the span.
    for (int key : keys) {
        _EXPORT_FILE_INFO* record = Record(key);
        _EXPORT_HANDLE_INFO* entry = record ? HandleOf(*record) : nullptr;
        if (!entry || !TakePart(*record, *entry))
            continue;
        // The index readiness at asking time decides later whether a failed lookup is asked again.
        entry->askedWithIndexReady = entry->isIndexReady;
        m_analysesDue.emplace_hint(m_analysesDue.end(), key);
        asks.push_back({key, record->exportStart, record->exportLastSecond});
    }
    if (asks.empty()) {
        EndWithNothingInSpan();
        return;
    }
    m_analysesAsked = asks.size();
    // All of a run's lookups go to the play loop in one task.
    PostPlay(&CExportViewPlayLogic::Task_AnalyseFilePositions, "&CExportViewPlayLogic::Task_AnalyseFilePositions",
             std::move(asks));
    // The engine writes each clip as soon as its key frames are found.
    m_engineRunning = true;
    ++m_engineRuns;
    PostExport(&CExportViewExportLogic::Task_BeginExport, "&CExportViewExportLogic::Task_BeginExport");
    ShowPrepared();
}

// The span ends where its end second begins; a recording ends with its last
// second. A recording whose part of the span is empty (its first second is
// the span's end) takes no part.
bool CExportViewUILogic::TakePart(_EXPORT_FILE_INFO& record, const _EXPORT_HANDLE_INFO& entry)
{
    // Recording [100,200] with span [150,180]: start 150, end 180, last second 179, selected. Span
    // [50,100]: start 100, last second 99, not selected. An end of 0 selects nothing and avoids
    // taking 1 from it.
    record.exportStart = std::max(entry.startTime, m_exportStart);
    record.exportEnd = std::min(entry.endTime, m_exportEnd);
    record.exportLastSecond = m_exportEnd == 0 ? 0 : std::min(entry.endTime, m_exportEnd - 1);
    record.isSelected = m_exportEnd > 0 && record.exportLastSecond >= record.exportStart ? 1 : 0;
    return record.isSelected;
}

void CExportViewUILogic::EndWithNothingInSpan()
{
    // No lookup or engine was started, so the page is told at once.
    m_exporting = 0;
    ClearExportMarks();
    if (auto page = m_page.lock()) {
        page->OnExportStopped();
        page->PostNoExportFile();
    }
}

// The share of the span's recordings whose key frames are found.
void CExportViewUILogic::ShowPrepared()
{
    auto page = m_page.lock();
    if (!page || !m_exporting || m_analysesAsked == 0)
        return;
    // Clamped so a count due above the asked number gives 0: with 8 asked and 3 due, 5 are done
    // and 62 percent is shown (integer division). The page is told only on a change.
    const std::size_t done = m_analysesAsked - std::min(m_analysesAsked, m_analysesDue.size());
    const int percent = int(done * 100 / m_analysesAsked);
    if (percent == m_preparedShown)
        return;
    m_preparedShown = percent;
    page->SetPrepareProgress(percent);
}

void CExportViewUILogic::StopExport()
{
    if (!m_exporting)
        return;
    auto page = m_page.lock();
    if (page)
        page->DisableExportButton();
    // During the check no lookups and no engine are running yet, so ending the check and showing
    // the stop is enough.
    if (m_checking) {
        EndChecks();
        m_exporting = 0;
        ClearExportMarks();
        ShowStopWhenOver();
        return;
    }
    EndRun();
}

// The export ends early: the engine stops (a read in hand ends at once) and
// the lookups still queued are dropped.
void CExportViewUILogic::EndRun()
{
    m_exporting = 0;
    EndChecks();
    // The direct call reaches the engine at once, so a long read in hand ends before the posted
    // stop task runs.
    if (auto logic = m_exportLogic.lock())
        logic->AskStop();
    PostExport(&CExportViewExportLogic::Task_StopExport, "&CExportViewExportLogic::Task_StopExport");
    // The flag stops lookups before the drop task runs; the play logic then answers the dropped
    // keys in Task_OnLookupsDropped.
    if (!m_analysesDue.empty()) {
        if (auto play = m_playLogic.lock())
            play->AskStopLookups();
        PostPlay(&CExportViewPlayLogic::Task_DropLookups, "&CExportViewPlayLogic::Task_DropLookups");
    }
    EndIndexWaits();
    // With m_exporting already 0, this ends the run's lookups when none are due.
    ContinueAfterAnalysis(false);
    if (!m_engineRunning)
        return;
    // If the engine never reports its stop, the page goes on after kEngineStopWaitMs; the run
    // number lets a later run ignore this timer.
    boost::weak_ptr<CExportViewUILogic> self = shared_from_this();
    QTimer::singleShot(kEngineStopWaitMs, [self, run = m_engineRuns] {
        if (auto logic = self.lock())
            logic->GiveUpEngineStop(run);
    });
}

// When the export ends before it wrote, lookups that wait for their index
// count as answered at once; whether there were any.
bool CExportViewUILogic::EndIndexWaits()
{
    bool ended = false;
    // A copy of the keys is walked because EndLookups erases from m_analysesDue.
    for (int key : std::vector<int>(m_analysesDue.begin(), m_analysesDue.end())) {
        _EXPORT_FILE_INFO* record = Record(key);
        _EXPORT_HANDLE_INFO* entry = record ? HandleOf(*record) : nullptr;
        if (!entry || !entry->awaitsIndex)
            continue;
        entry->awaitsIndex = 0;
        entry->isAnalysed = 1;
        EndLookups(key);
        ended = true;
    }
    return ended;
}

// The engine never reported after the stop: the page goes on without it.
void CExportViewUILogic::GiveUpEngineStop(int run)
{
    // Ignored when the engine did report, or when a newer run started.
    if (!m_engineRunning || run != m_engineRuns)
        return;
    qCDebug(lcExport, "CExportViewUILogic: the engine did not report its stop in time");
    OnExportStop();
}

void CExportViewUILogic::Task_OnAnalyseFileSuccess(void* handle, int key, PLAY_MODULE::ByteRanges ranges)
{
    qCDebug(lcExport, "CExportViewUILogic::Task_OnAnalyseFileSuccess %d", key);
    _EXPORT_HANDLE_INFO* entry = HandleEntry(handle);
    _EXPORT_FILE_INFO* record = Record(key);
    if (!entry || !record)
        return;
    entry->isAnalysed = 1;
    entry->isAnalyseOk = 1;
    // The play logic answers success only with a non-empty list, so front and back exist.
    entry->analysedStart = ranges.front().first;
    entry->analysedEnd = ranges.back().second;
    EndLookups(key);
    ShowPrepared();
    // After a stop the answer is still counted, but no clip is added.
    if (m_exporting) {
        ++m_clipsAsked;
        PostExport(&CExportViewExportLogic::Task_AddFile, "&CExportViewExportLogic::Task_AddFile",
                   int(m_exportType), record->fileInfo.GetPathString(), TargetOf(*record), ranges,
                   int(m_snapshotInterval), record->exportStart, record->exportLastSecond, entry->startTime);
    }
    ContinueAfterAnalysis(true);
}

void CExportViewUILogic::EndLookups(int key)
{
    // The play logic closes a file that was opened for its lookups alone.
    m_analysesDue.erase(key);
    PostPlay(&CExportViewPlayLogic::Task_EndAnalysis, "&CExportViewPlayLogic::Task_EndAnalysis", key);
}

void CExportViewUILogic::AskKeyFrames(int key, const _EXPORT_FILE_INFO& record, _EXPORT_HANDLE_INFO& entry)
{
    // The readiness noted here decides whether a failure of this ask is retried.
    entry.askedWithIndexReady = entry.isIndexReady;
    m_analysesDue.insert(key);
    PostPlay(&CExportViewPlayLogic::Task_AnalyseFilePos, "&CExportViewPlayLogic::Task_AnalyseFilePos", key,
             record.exportStart, record.exportLastSecond);
}

// A lookup asked while the library still built the recording's index is
// asked again when the index is done (built or failed); a lookup asked with
// the index done fails the export when it fails.
void CExportViewUILogic::Task_OnAnalyseFileFailed(void* handle, int key)
{
    qCDebug(lcExport, "CExportViewUILogic::Task_OnAnalyseFileFailed %d", key);
    _EXPORT_HANDLE_INFO* entry = HandleEntry(handle);
    if (!entry)
        return;
    entry->isAnalyseOk = 0;
    // While exporting, a lookup asked before its index was ready is retried, up to kAnalyseRetries
    // times; any other failure marks the file unreadable and ends the run.
    if (m_exporting && !entry->askedWithIndexReady && entry->analyseRetries < kAnalyseRetries) {
        ++entry->analyseRetries;
        entry->isAnalysed = 0;
        AskAgainWhenIndexed(key, *entry);
        return;
    }
    entry->isAnalysed = 1;
    EndLookups(key);
    if (m_exporting) {
        m_analysisFailed = true;
        if (const _EXPORT_FILE_INFO* record = Record(key))
            m_unreadable = FileNameOf(record->fileInfo.GetPathString());
        EndRun();
        return;
    }
    // Outside an export a failure only counts as an answer.
    ContinueAfterAnalysis(false);
}

// Nothing of the recording plays in its part of the span (its pictures start
// after it): it gets no clip. When no recording gives one, the user is told
// as when none meets the span.
void CExportViewUILogic::Task_OnNothingInSpan(void* handle, int key)
{
    _EXPORT_HANDLE_INFO* entry = HandleEntry(handle);
    _EXPORT_FILE_INFO* record = Record(key);
    if (!entry || !record)
        return;
    entry->isAnalysed = 1;
    entry->isAnalyseOk = 0;
    EndLookups(key);
    ShowPrepared();
    if (!m_exporting) {
        ContinueAfterAnalysis(false);
        return;
    }
    // Deselected so the run does not wait for it; m_clipsAsked stays as it was, and a run where
    // every recording answers this way ends with nothing in the span.
    record->isSelected = 0;
    ContinueAfterAnalysis(true);
}

// Lookups a stop dropped before they ran: each counts as answered.
void CExportViewUILogic::Task_OnLookupsDropped(std::list<int> keys)
{
    for (int key : keys) {
        _EXPORT_FILE_INFO* record = Record(key);
        // Keys deleted meanwhile have no entry; they are taken off the due set anyway.
        if (_EXPORT_HANDLE_INFO* entry = record ? HandleOf(*record) : nullptr) {
            entry->isAnalysed = 1;
            entry->isAnalyseOk = 0;
        }
        m_analysesDue.erase(key);
    }
    ContinueAfterAnalysis(false);
}

// At once when the index was done meanwhile, else when its report comes
// (OnFileRefFinished), or after the fallback wait.
void CExportViewUILogic::AskAgainWhenIndexed(int key, _EXPORT_HANDLE_INFO& entry)
{
    if (entry.isIndexReady) {
        AskKeyFrames(key, m_files.at(key), entry);
        return;
    }
    entry.awaitsIndex = 1;
    boost::weak_ptr<CExportViewUILogic> self = shared_from_this();
    // The round is captured, so a timer from an earlier round, or one whose wait the index report
    // already ended, does nothing in RetryAnalysis.
    QTimer::singleShot(m_analyseRetryMs, [self, key, round = entry.analyseRetries] {
        if (auto logic = self.lock())
            logic->RetryAnalysis(key, round);
    });
}

// The fallback wait of the lookup failed in this round is over.
void CExportViewUILogic::RetryAnalysis(int key, int round)
{
    _EXPORT_FILE_INFO* record = Record(key);
    _EXPORT_HANDLE_INFO* entry = record ? HandleOf(*record) : nullptr;
    if (entry && entry->awaitsIndex && entry->analyseRetries == round)
        AskAgain(key);
}

// The wait of a lookup for its index is over: asked again, or, when the
// export ended meanwhile, answered.
void CExportViewUILogic::AskAgain(int key)
{
    _EXPORT_FILE_INFO* record = Record(key);
    _EXPORT_HANDLE_INFO* entry = record ? HandleOf(*record) : nullptr;
    if (!entry)
        return;
    entry->awaitsIndex = 0;
    // Outside an export the wait ends as an answer instead of a new ask.
    if (m_exporting) {
        AskKeyFrames(key, *record, *entry);
        return;
    }
    entry->isAnalysed = 1;
    EndLookups(key);
    ContinueAfterAnalysis(false);
}

void CExportViewUILogic::ContinueAfterAnalysis(bool succeeded)
{
    // Waits while any lookup is due; while exporting, a selected record without a successful
    // answer also keeps it waiting.
    if (!m_analysesDue.empty())
        return;  // more answers are due
    bool anySelected = false;
    for (const auto& [key, record] : m_files) {
        if (!record.isSelected)
            continue;
        anySelected = true;
        const _EXPORT_HANDLE_INFO* entry = HandleOf(record);
        if (!entry || !entry->isAnalysed || (m_exporting && !entry->isAnalyseOk))
            return;  // more answers are due
    }
    // Every lookup succeeded without a single clip: the run ends and ShowStopWhenOver tells the
    // page there was nothing in the span.
    if (m_exporting && succeeded && m_clipsAsked == 0) {
        m_nothingInSpan = true;
        EndRun();
        return;
    }
    if (m_exporting && succeeded) {
        // The engine goes on with its clips; only the run's marks are cleared here.
        PostExport(&CExportViewExportLogic::Task_EndOfFiles, "&CExportViewExportLogic::Task_EndOfFiles");
        ClearExportMarks();
        return;
    }
    // A run still going after a failure is ended by the failure's own EndRun.
    if (m_exporting || !anySelected)
        return;
    // The export was given up before all its recordings were looked up.
    ClearExportMarks();
    ShowStopWhenOver();
}

bool CExportViewUILogic::LookupsOver() const
{
    // Over when nothing is due and no record is still selected for the run.
    return m_analysesDue.empty() &&
           std::none_of(m_files.begin(), m_files.end(), [](const auto& entry) { return entry.second.isSelected; });
}

void CExportViewUILogic::ClearExportMarks()
{
    // Every handle's lookup flags and retry count go back to 0, so the next run starts afresh.
    m_analysesDue.clear();
    for (auto& [key, record] : m_files) {
        record.isSelected = 0;
        if (_EXPORT_HANDLE_INFO* entry = HandleOf(record)) {
            entry->isAnalysed = 0;
            entry->isAnalyseOk = 0;
            entry->analyseRetries = 0;
            entry->askedWithIndexReady = 0;
            entry->awaitsIndex = 0;
        }
    }
}

std::wstring CExportViewUILogic::TargetOf(const _EXPORT_FILE_INFO& record) const
{
    // Pictures go into the folder itself, or for a channel file into a sub-folder named by its
    // channel key.
    if (m_exportType == EXPORT_TYPE_JPEG || m_exportType == EXPORT_TYPE_BMP)
        return record.channelKey != -1 ? m_exportFolder + L"/" + std::to_wstring(record.channelKey)
                                       : m_exportFolder;
    const std::wstring fileName = FileNameOf(record.fileInfo.GetPathString());
    std::wstring name;
    // A channel file's name is the parsed name with "@ch", the channel number and "@main" or
    // "@extra" with the stream index; a single file drops its extension, and one without a '.'
    // keeps its whole name.
    if (record.channelKey != -1) {
        CNamingRuleParser parser;
        parser.Parse(fileName.c_str());
        const int stream = FileIndexKeys::GetStreamIndex(record.channelKey);
        name = parser.name + L"@ch" + std::to_wstring(FileIndexKeys::GetChannelNumber(record.channelKey)) +
               (stream ? L"@extra" + std::to_wstring(stream) : std::wstring(L"@main"));
    } else {
        name = fileName.substr(0, fileName.rfind(L'.'));
    }
    // Every clip type but AVI gets ".kvx"; a single file "cam.kvx" exported as AVI becomes the
    // folder, "/cam_", the start stamp, "_", the end stamp and ".avi".
    const wchar_t* extension = m_exportType == EXPORT_TYPE_AVI ? L".avi" : L".kvx";
    return m_exportFolder + L"/" + name + L"_" + StampText(record.exportStart) + L"_" +
           StampText(record.exportEnd) + extension;
}

// ---- engine reports ----

void CExportViewUILogic::OnExportEnd()
{
    // The engine finished on its own, so no stop is shown.
    m_exporting = 0;
    m_engineRunning = false;
    if (auto page = m_page.lock())
        page->OnExportFinished();
}

void CExportViewUILogic::OnExportProgress(int percent)
{
    if (auto page = m_page.lock())
        page->SetExportProgress(percent);
}

void CExportViewUILogic::OnExportStop()
{
    // After a stop from the page m_exporting is already 0, so EndRun is not run twice.
    m_engineRunning = false;
    if (m_exporting)  // the engine ended the export (a failure): its lookups end too
        EndRun();
    ShowStopWhenOver();
}

// "Begin Export" is offered again once the engine stopped and no lookup of
// the export is left; a failure found by the lookups is told then.
void CExportViewUILogic::ShowStopWhenOver()
{
    // Both the engine and the lookups must be over; whichever ends last shows the stop.
    if (m_engineRunning || !LookupsOver())
        return;
    // Both flags are taken once, so a failure or an empty span is told for one run only.
    const bool failed = std::exchange(m_analysisFailed, false);
    const bool nothingInSpan = std::exchange(m_nothingInSpan, false);
    auto page = m_page.lock();
    if (page) {
        page->OnExportStopped();
        // Files deleted during the export were not reset by Task_OnDeleteFilesAll, so the page
        // resets here once no handle is left.
        if (m_handles.empty())
            page->ResetAfterExport();
    }
    if (failed)
        OnExportFailed(0);
    else if (nothingInSpan && page)
        page->PostNoExportFile();
}

// The user is told where the part of a clip cut short is, or that it went.
void CExportViewUILogic::OnExportClipCut(std::string target, std::string keptPath)
{
    // An empty kept path means the part cut short was removed.
    const std::wstring text =
        keptPath.empty()
            ? std::wstring(GetLangString(L"The clip cut short was removed: ")) + SF_SOFT_BASE::Utf8ToWide(target)
            : std::wstring(GetLangString(L"The clip cut short is kept as ")) + SF_SOFT_BASE::Utf8ToWide(keptPath);
    ShowNotifyMessage(text, true);
}

void CExportViewUILogic::OnExportPicturesRenamed(std::string folder, int count)
{
    ShowNotifyMessage(std::to_wstring(count) +
                          GetLangString(L" pictures were saved under new names, as theirs were taken, in ") +
                          SF_SOFT_BASE::Utf8ToWide(folder),
                      true);
}

void CExportViewUILogic::OnExportClipRenamed(std::string /*target*/, std::string placedPath)
{
    ShowNotifyMessage(std::wstring(GetLangString(L"The clip was saved under a new name, as its own was taken: ")) +
                          SF_SOFT_BASE::Utf8ToWide(placedPath),
                      true);
}

// The count is shown when a recording turns out unreadable, with the folder the clips went to.
void CExportViewUILogic::OnExportJobWritten() { ++m_clipsWritten; }

void CExportViewUILogic::OnExportNothingPlayable(std::string source)
{
    // Kept until OnExportFailed tells the user which recording had nothing to play.
    m_unplayable = FileNameOf(SF_SOFT_BASE::Utf8ToWide(source));
}

void CExportViewUILogic::OnExportFailed(int)
{
    // An unreadable recording is told before one with nothing playable; both names are cleared
    // once used.
    m_exporting = 0;
    const std::wstring unplayable = std::exchange(m_unplayable, {});
    const std::wstring unreadable = std::exchange(m_unreadable, {});
    auto page = m_page.lock();
    if (!page)
        return;
    if (!unreadable.empty())
        page->PostRecordingUnreadable(unreadable, int(m_clipsWritten), m_exportFolder);
    else if (!unplayable.empty())
        page->PostNothingPlayable(unplayable);
    else
        page->PostExportFailed(m_exportFolder);
}
