#include "Export/ExportViewPlayLogic.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include <unistd.h>

#include "Base/SFSystem.h"
#include "Export/ExportLog.h"

#include "Base/PostTask.h"
#include "Base/FileSystemHelpers.h"
#include "Base/SFStreamConvert.h"
#include "Common/IndexFileStore.h"
#include "Export/ExportRecordingChecks.h"
#include "Export/ExportViewUILogic.h"
#include "Export/LocalTimeFields.h"
#include "FileIndex/NamingRuleParser.h"
#include "PlayManager/PlayHandle.h"
#include "PlayManager/PlayManager.h"
#include "PlayManager/PlayObject.h"
#include "PlayManager/RecordingOpener.h"
#include "Platform/PlayModule/PlayModuleTypes.h"
#include "Platform/PlayModule/Source/KvxFooterKeyFrames.h"
#include "Platform/Win32/Win32Types.h"

using namespace LumivexBase;

namespace {

constexpr int kPlayWithIndexSeek = 1;

std::string MultiByte(const std::wstring& path)
{
    return SF_SOFT_BASE::CSFStreamConvert(path.c_str(), 0).GetMultiByteString();
}

// The last millisecond of a lookup's span: the end of its last second.
std::int64_t LastMsOf(unsigned int lastSecond) { return std::int64_t(lastSecond) * 1000 + 999; }

// A readable regular file (a FIFO is refused without blocking the loop).
bool IsReadable(const std::string& path)
{
    const int fd = SF_SOFT_BASE::OpenRegularFileForReading(path);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

}  // namespace

CExportViewPlayLogic::CExportViewPlayLogic() : CExportViewPlayLogic(CPlayManager::Create()) {}

CExportViewPlayLogic::CExportViewPlayLogic(boost::shared_ptr<CPlayManager> manager)
    : m_playManager(std::move(manager))
{
}

CExportViewPlayLogic::~CExportViewPlayLogic()
{
    m_files.clear();
}

void* CExportViewPlayLogic::Find(int key) const
{
    const auto found = m_files.find(key);
    return found == m_files.end() ? nullptr : found->second.handle;
}

// Opens a kept file under its handle; false when it cannot be opened.
bool CExportViewPlayLogic::Wake(int key)
{
    File& file = m_files.at(key);
    if (file.open)
        return true;
    boost::shared_ptr<CExportViewUILogic> listener = m_uiLogic.lock();
    if (!OpenRecording(*m_playManager, kPlayWithIndexSeek, file.handle, listener, file.path))
        return false;
    file.open = true;
    TimeByName(file.handle, file.path);
    return true;
}

// Closes a file's play object (keeping an index it built) and keeps its record.
void CExportViewPlayLogic::Sleep(int key)
{
    const auto found = m_files.find(key);
    m_lookupOpen.erase(key);
    if (found == m_files.end() || !found->second.open)
        return;
    Task_SaveRef(key, found->second.path);
    CloseRecording(*m_playManager, found->second.handle);
    found->second.open = false;
    StartWaitingLookups();
}

template <class Method, class... Args>
void CExportViewPlayLogic::Answer(Method method, const char* name, Args... args)
{
    boost::shared_ptr<CExportViewUILogic> target = m_uiLogic.lock();
    if (!target)
        return;  // the page is going
    PostTaskToLoop(ML_MAIN, MakeTask(method, target, args...), ".\\Export\\ExportView_PlayLogic", __LINE__,
                   name, "CExportViewPlayLogic");
}

void CExportViewPlayLogic::Task_OpenFileWithName(int key, std::wstring path)
{
    const std::string file = MultiByte(path);
    if (!IsReadable(file)) {
        Answer(&CExportViewUILogic::Task_OnOpenFileFailed, "&CExportViewUILogic::Task_OnOpenFileFailed", key);
        return;
    }
    // Kept as its record: the library opens it when it plays or is looked up.
    void* handle = NewPlayHandle();
    m_files[key] = File{handle, path, false};
    Answer(&CExportViewUILogic::Task_OnCreatePlayHandle, "&CExportViewUILogic::Task_OnCreatePlayHandle", handle,
           key);
    if (!IsIndexFileValid(path))
        Answer(&CExportViewUILogic::Task_OnGetLocalIndexFailed,
               "&CExportViewUILogic::Task_OnGetLocalIndexFailed", handle, key);
    Answer(&CExportViewUILogic::Task_OnOpenFileWithNameSuccess,
           "&CExportViewUILogic::Task_OnOpenFileWithNameSuccess", handle, key);
}

// A recording without times of its own is placed by its name, as the page
// places it: the library finds the key frames of the page's span on the
// page's clock, and the export times its frames on it.
void CExportViewPlayLogic::TimeByName(void* handle, const std::wstring& path)
{
    const boost::shared_ptr<CPlayObject> object = m_playManager->GetSptrPlayObject(handle);
    IPlayLibrary* library = object ? object->Library() : nullptr;
    if (!library || library->IsGetFileTimeInfo() == 1)
        return;
    CNamingRuleParser parser;
    const std::wstring name = path.substr(path.find_last_of(L"/\\") + 1);
    if (parser.Parse(name.c_str()))
        library->SetFileTimeInfo(parser.StartKey(), parser.EndKey());
}

void CExportViewPlayLogic::Task_OpenFile(int key)
{
    Answer(&CExportViewUILogic::Task_OnOpenFileSuccess, "&CExportViewUILogic::Task_OnOpenFileSuccess", Find(key),
           key);
}

void CExportViewPlayLogic::Task_Play(int key)
{
    void* handle = Find(key);
    if (handle && !Wake(key)) {
        // Refused by the library: the open ends, then the file goes.
        Answer(&CExportViewUILogic::Task_OnOpenFileFailed, "&CExportViewUILogic::Task_OnOpenFileFailed", key);
        Task_DeleteHandle(key);
        handle = nullptr;
    }
    if (handle && m_lookupOpen.erase(key))
        StartWaitingLookups();
    // A refused play answers as an unknown key, so the request ends.
    if (handle && !m_playManager->Play(handle, nullptr))
        handle = nullptr;
    Answer(&CExportViewUILogic::Task_OnPlay, "&CExportViewUILogic::Task_OnPlay", handle, key);
}

void CExportViewPlayLogic::Task_Pause(int key)
{
    void* handle = Find(key);
    if (!handle)
        return;
    m_playManager->Pause(handle);
    Answer(&CExportViewUILogic::Task_OnPause, "&CExportViewUILogic::Task_OnPause", handle, key);
}

void CExportViewPlayLogic::Task_Stop(int key)
{
    void* handle = Find(key);
    if (handle)
        m_playManager->Pause(handle);
    Answer(&CExportViewUILogic::Task_OnStop, "&CExportViewUILogic::Task_OnStop", handle, key);
}

void CExportViewPlayLogic::Task_StopAndReset(int key)
{
    void* handle = Find(key);
    if (handle) {
        m_playManager->Stop(handle);
        Sleep(key);
    }
    Answer(&CExportViewUILogic::Task_OnStop, "&CExportViewUILogic::Task_OnStop", handle, key);
}

void CExportViewPlayLogic::Task_Close(int key)
{
    void* handle = Find(key);
    if (handle) {
        m_playManager->Stop(handle);
        Sleep(key);
    }
    Answer(&CExportViewUILogic::Task_OnClose, "&CExportViewUILogic::Task_OnClose", handle, key);
}

void CExportViewPlayLogic::Task_SetSpeed(int key, float speed)
{
    if (void* handle = Find(key))
        m_playManager->SetSpeed(handle, speed);
}

void CExportViewPlayLogic::Task_SetPlayDirection(int key, unsigned int direction)
{
    if (void* handle = Find(key))
        m_playManager->SetPlayDirection(handle, direction);
}

void CExportViewPlayLogic::Task_Seek(int key, unsigned int time)
{
    if (void* handle = Find(key))
        m_playManager->SeekByTime(handle, time);
}

void CExportViewPlayLogic::Task_RePlay(int key)
{
    if (void* handle = Find(key))
        m_playManager->SeekByPercent(handle, 0.0f);
}

void CExportViewPlayLogic::Task_StepForward(int key)
{
    void* handle = Find(key);
    if (!handle)
        return;
    Task_Pause(key);
    m_playManager->StepForward(handle);
}

void CExportViewPlayLogic::Task_StepBackward(int key)
{
    void* handle = Find(key);
    if (!handle)
        return;
    Task_Pause(key);
    m_playManager->StepBackward(handle);
}

void CExportViewPlayLogic::Task_SaveRef(int key, std::wstring path)
{
    void* handle = Find(key);
    if (!handle || IsIndexFileValid(path))
        return;
    // Asked without a buffer, the library answers 0 and the length it needs.
    unsigned int length = 0;
    m_playManager->GetRefValue(handle, nullptr, &length);
    if (length == 0)
        return;
    std::vector<unsigned char> index(length);
    if (m_playManager->GetRefValue(handle, index.data(), &length) && length > 0 && length <= index.size())
        SaveIndexFile(index.data(), length, path);
}

void CExportViewPlayLogic::Task_AnalyseFilePos(int key, unsigned int startTime, unsigned int lastSecond)
{
    if (!Find(key))
        return;
    m_lookups.push_back(Lookup{key, startTime, lastSecond});
    PostLookups();
}

void CExportViewPlayLogic::Task_AnalyseFilePositions(std::vector<SpanAsk> asks)
{
    for (const SpanAsk& ask : asks)
        if (Find(ask.key))
            m_lookups.push_back(Lookup{ask.key, ask.startTime, ask.lastSecond});
    PostLookups();
}

void CExportViewPlayLogic::PostLookups()
{
    if (m_lookupsPosted || m_lookups.empty() || m_stopLookups)  // a stop: the drop comes next
        return;
    m_lookupsPosted = true;
    PostTaskToLoop(ML_PLAY, MakeTask(&CExportViewPlayLogic::Task_RunLookups, shared_from_this()),
                   ".\\Export\\ExportView_PlayLogic", __LINE__, "&CExportViewPlayLogic::Task_RunLookups",
                   "CExportViewPlayLogic");
}

void CExportViewPlayLogic::Task_RunLookups()
{
    m_lookupsPosted = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLookupSliceMs);
    while (!m_lookups.empty() && !m_stopLookups && std::chrono::steady_clock::now() < end) {
        const Lookup lookup = m_lookups.front();
        m_lookups.pop_front();
        Take(lookup);
    }
    PostLookups();
}

// A lookup is answered by its recording's pictures (a ".kvx" cheap to walk
// whose pictures do not rise in time, or a longer one walked whole: see
// KvxSpanBytes), by its footer, by the open recording,
// or by opening it when fewer than kLookupOpens are open for lookups; else it
// waits for one of them to close.
void CExportViewPlayLogic::Take(Lookup lookup)
{
    const auto found = m_files.find(lookup.key);
    if (found == m_files.end())
        return;
    if (!lookup.footerRead) {
        if (AnswerFromFile(lookup, !found->second.open))
            return;
        if (m_stopLookups) {  // cut short: answered by the drop
            m_lookups.push_front(lookup);
            return;
        }
        lookup.footerRead = true;
    }
    if (!found->second.open && m_lookupOpen.size() >= kLookupOpens) {
        m_waitingOpen.push_back(lookup);
        return;
    }
    LookUp(lookup);
}

bool CExportViewPlayLogic::AnswerFromFile(const Lookup& lookup, bool footer)
{
    const File& file = m_files.at(lookup.key);
    const auto ranges = PLAY_MODULE::KvxSpanBytes(MultiByte(file.path), std::int64_t(lookup.startTime) * 1000,
                                                  LastMsOf(lookup.lastSecond), &m_stopLookups, footer);
    if (!ranges)
        return false;
    AnswerSpan(file.handle, lookup.key, *ranges);
    return true;
}

// The bytes of a span found; none (the key frames of its ends are one, all
// of them after the span, or no picture was recorded in it) leave nothing of
// the span to play.
void CExportViewPlayLogic::AnswerSpan(void* handle, int key, PLAY_MODULE::ByteRanges ranges)
{
    std::erase_if(ranges, [](const auto& range) { return range.second == range.first; });
    if (ranges.empty()) {
        Answer(&CExportViewUILogic::Task_OnNothingInSpan, "&CExportViewUILogic::Task_OnNothingInSpan", handle, key);
        return;
    }
    // Kept before its clip is written: the export times a container's
    // pictures by what the index tells of its clock.
    if (const auto found = m_files.find(key); found != m_files.end())
        Task_SaveRef(key, found->second.path);
    Answer(&CExportViewUILogic::Task_OnAnalyseFileSuccess, "&CExportViewUILogic::Task_OnAnalyseFileSuccess", handle,
           key, ranges);
}

void CExportViewPlayLogic::Task_CheckRecordings(int run, std::vector<int> keys, std::uint32_t exportType,
                                                std::shared_ptr<std::atomic<bool>> stop)
{
    std::vector<std::wstring> paths;
    paths.reserve(keys.size());
    for (int key : keys)
        if (const auto found = m_files.find(key); found != m_files.end())
            paths.push_back(found->second.path);
    Answer(&CExportViewUILogic::Task_OnRecordingsChecked, "&CExportViewUILogic::Task_OnRecordingsChecked", run,
           CheckExportRecordings(paths, exportType, *stop));
}

void CExportViewPlayLogic::Task_EndAnalysis(int key)
{
    if (m_lookupOpen.count(key))
        Sleep(key);
}

void CExportViewPlayLogic::Task_DropLookups()
{
    m_stopLookups = false;
    std::list<int> keys;
    for (const std::deque<Lookup>* queue : {&m_lookups, &m_waitingOpen})
        for (const Lookup& lookup : *queue)
            keys.push_back(lookup.key);
    m_lookups.clear();
    m_waitingOpen.clear();
    if (!keys.empty())
        Answer(&CExportViewUILogic::Task_OnLookupsDropped, "&CExportViewUILogic::Task_OnLookupsDropped", keys);
}

// Lookups waiting for a place go first, as many as there are places.
void CExportViewPlayLogic::StartWaitingLookups()
{
    const std::size_t places =
        std::min(kLookupOpens - std::min(kLookupOpens, m_lookupOpen.size()), m_waitingOpen.size());
    m_lookups.insert(m_lookups.begin(), m_waitingOpen.begin(), m_waitingOpen.begin() + std::ptrdiff_t(places));
    m_waitingOpen.erase(m_waitingOpen.begin(), m_waitingOpen.begin() + std::ptrdiff_t(places));
    PostLookups();
}

// The groups of the span's start and end, by the opened recording's lookups.
std::optional<PLAY_MODULE::KeyFrameSpan> CExportViewPlayLogic::GroupsOfSpan(void* handle, const _SYSTEMTIME& start,
                                                                           const _SYSTEMTIME& end)
{
    PLAY_MODULE::KeyFrameSpan groups[2];
    for (int i = 0; i < 2; ++i) {
        const _SYSTEMTIME* time = i == 0 ? &start : &end;
        PLAY_MODULE::FRAME_POS first;
        PLAY_MODULE::FRAME_POS next;
        if (!m_playManager->GetKeyFramePosByAbsTime(handle, time, first) ||
            !m_playManager->GetNextKeyFramePosByAbsTime(handle, time, next) || first.nFilePos < 0 ||
            next.nFilePos < first.nFilePos)
            return std::nullopt;
        groups[i] = {std::uint64_t(first.nFilePos), std::uint64_t(next.nFilePos)};
    }
    return PLAY_MODULE::GroupsOfSpan(groups[0], groups[1]);
}

void CExportViewPlayLogic::LookUp(const Lookup& lookup)
{
    const int key = lookup.key;
    void* handle = Find(key);
    if (!handle)
        return;
    const bool wasOpen = m_files[key].open;
    if (!Wake(key)) {
        // Cannot be opened: reported as an index that failed, so the export fails.
        Answer(&CExportViewUILogic::OnFileRefFinished, "&CExportViewUILogic::OnFileRefFinished", handle, 0);
        Answer(&CExportViewUILogic::Task_OnAnalyseFileFailed, "&CExportViewUILogic::Task_OnAnalyseFileFailed",
               handle, key);
        return;
    }
    if (!wasOpen)
        m_lookupOpen.insert(key);
    qCDebug(lcExport, "CExportViewPlayLogic::Task_AnalyseFilePos----1   %d  %p  %u  %u", key, handle, lookup.startTime,
            lookup.lastSecond);
    const _SYSTEMTIME start = LocalTimeFields<_SYSTEMTIME>(lookup.startTime);
    const std::int64_t lastMs = LastMsOf(lookup.lastSecond);
    _SYSTEMTIME end = LocalTimeFields<_SYSTEMTIME>(std::uint32_t(lastMs / 1000));
    end.wMilliseconds = WORD(lastMs % 1000);
    const auto span = GroupsOfSpan(handle, start, end);
    if (!span) {
        // Kept open: it is asked again when its index is built.
        qCDebug(lcExport, "CExportViewPlayLogic::Task_AnalyseFilePos----2   %d", key);
        Answer(&CExportViewUILogic::Task_OnAnalyseFileFailed, "&CExportViewUILogic::Task_OnAnalyseFileFailed",
               handle, key);
        return;
    }
    qCDebug(lcExport, "CExportViewPlayLogic::Task_AnalyseFilePos----5   %d", key);
    AnswerSpan(handle, key, {{span->first, span->next}});
    // Answered: a file opened for its lookups alone closes at once.
    if (m_lookupOpen.count(key))
        Sleep(key);
}

void CExportViewPlayLogic::Task_DeleteHandle(int key) { Task_DeleteHandles({key}); }

bool CExportViewPlayLogic::Forget(int key, std::vector<std::pair<void*, int>>& forgotten)
{
    void* handle = Find(key);
    if (!handle)
        return false;
    m_playManager->Pause(handle);
    m_playManager->Stop(handle);
    Sleep(key);
    forgotten.emplace_back(handle, key);
    m_files.erase(key);
    return true;
}

// The files gone are told to the page in one task, and their lookups are
// dropped in one pass over each queue: a close of a day of separate files
// forgets thousands.
void CExportViewPlayLogic::Task_DeleteHandles(std::list<int> keys)
{
    std::vector<std::pair<void*, int>> forgotten;
    std::set<int> gone;
    for (int key : keys)
        if (Forget(key, forgotten))
            gone.insert(key);
    if (gone.empty())
        return;
    Answer(&CExportViewUILogic::Task_OnForgotten, "&CExportViewUILogic::Task_OnForgotten", std::move(forgotten));
    for (std::deque<Lookup>* queue : {&m_lookups, &m_waitingOpen})
        std::erase_if(*queue, [&gone](const Lookup& lookup) { return gone.count(lookup.key) != 0; });
}

void CExportViewPlayLogic::Task_DeleteAllHandles(std::list<int> keys)
{
    Task_DeleteHandles(keys);
    // What the closed play objects' threads held goes back to the system.
    SF_SOFT_BASE::CSFSystem::GiveBackFreedMemory();
    Answer(&CExportViewUILogic::Task_OnDeleteFilesAll, "&CExportViewUILogic::Task_OnDeleteFilesAll");
}
