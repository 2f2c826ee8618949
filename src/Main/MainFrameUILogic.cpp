/*
 * Drives the GUI-thread side of building and playing the file list. Build requests are posted to
 * the helper loop, whose help logic answers through the listener methods:
 * Task_GenerateFileList_Ret hands a rebuilt list to the file-list tree and the pages, then tries
 * to play the path last dropped. Task_GetFilePath_Ret receives resolved file paths and turns them
 * into StartPlayOneFile calls on the owner page's grid. Those answers are deferred while earlier
 * play requests are unanswered, and the user is asked to reload when files have changed on disk.
 * Instances must come from Create, because both the help-logic link and shared_from_this need
 * shared ownership.
 */
#include "Main/MainFrameUILogic.h"

#include <algorithm>

#include <QDebug>
#include <QTimer>

#include <boost/make_shared.hpp>

#include "Base/MessageLoopIds.h"
#include "Base/PostTask.h"
#include "Base/SFSystem.h"
#include "Base/TextCodec.h"
#include "Common/ConfigManager.h"
#include "Common/FileNameHelpers.h"
#include "Common/LangString.h"
#include "Common/UserMessages.h"
#include "FileIndex/NamingRuleParser.h"
#include "FileIndex/RecordFormats.h"
#include "Main/FileListEventImp.h"
#include "Main/FileListHost.h"
#include "Main/FileListOwner.h"
#include "Main/MainFrameHelpLogic.h"
#include "Main/PathNames.h"
#include "Widgets/SFTreeCtrl.h"
#include "Widgets/SFVideoWindow.h"
#include "Main/MainLog.h"

namespace {

// Passed with every task posted to the helper loop as its source label.
constexpr const char* kSourceText = ".\\Main\\MainFrame_UILogic";
constexpr int kReverseRadioId = 158;

void Notify(const wchar_t* key)
{
    ShowNotifyMessage(GetLangString(key), true);
}

// Picks the caller's list when it is given and non-empty, else the configured record formats, else
// the built-in defaults when the configuration holds none.
std::list<std::wstring> PickExtensions(const std::list<std::wstring>* extensions)
{
    if (extensions && !extensions->empty())
        return *extensions;
    const std::list<std::wstring>& settings = CConfigManager::GetInstance()->GetRecordFormats();
    return settings.empty() ? FileIndexFormats::GetDefaultRecordFormats() : settings;
}

// Copies the identifying and time fields of a path answer into a fresh play record, starting it
// forward, unpaused and not at its end, and bound to the given grid window.
boost::shared_ptr<_QUERY_FILE_INFO> MakePlayRecord(const _QUERY_FILE_INFO& answer, int window)
{
    auto record = boost::make_shared<_QUERY_FILE_INFO>();
    record->path = answer.path;
    record->queryType = answer.queryType;
    record->requestKey = answer.requestKey;
    record->channelKey = answer.channelKey;
    record->fileId = answer.fileId;
    record->startTime = answer.startTime;
    record->endTime = answer.endTime;
    record->endMark = 0;
    record->directionMark = 1;
    record->pauseMark = 0;
    record->indexMark = 0;
    record->fileType = GetFileTypeByExtension(answer.path);
    record->window = window;
    return record;
}

}  // namespace

// The help logic gets only a weak reference to this object as its listener, so it never keeps the
// UI logic alive. It also receives the address of m_extensions rather than a copy of the list.
boost::shared_ptr<CMainFrameUILogic> CMainFrameUILogic::Create(const boost::shared_ptr<IFileListHost>& owner,
                                                               const std::list<std::wstring>* extensions)
{
    boost::shared_ptr<CMainFrameUILogic> logic(new CMainFrameUILogic(owner, extensions));
    logic->m_helpLogic = CMainFrameHelpLogic::Create(
        boost::weak_ptr<IMainFrameHelpListener>(boost::shared_ptr<IMainFrameHelpListener>(logic)),
        &logic->m_extensions);
    return logic;
}

CMainFrameUILogic::CMainFrameUILogic(const boost::shared_ptr<IFileListHost>& owner,
                                     const std::list<std::wstring>* extensions)
    : m_owner(owner), m_extensions(PickExtensions(extensions))
{
}

CMainFrameUILogic::~CMainFrameUILogic() = default;

// Empty when the host is gone or has no file-list page; every caller checks for that.
boost::shared_ptr<IFileListOwner> CMainFrameUILogic::GetOwnerPage() const
{
    boost::shared_ptr<IFileListHost> owner = m_owner.lock();
    return owner ? owner->GetFileListOwner() : boost::shared_ptr<IFileListOwner>();
}

// Replaces any earlier dropped path; PlayDropDownFile clears it once it has played.
void CMainFrameUILogic::SetDropFiles(boost::shared_ptr<std::wstring> path)
{
    m_openedPath = std::move(path);
}

// The build runs on the helper loop, and its result comes back through Task_GenerateFileList_Ret.
void CMainFrameUILogic::GenerateFileList(boost::shared_ptr<std::wstring> path)
{
    LumivexBase::PostTaskToLoop(LumivexBase::ML_HELPER,
                                LumivexBase::MakeTask(&CMainFrameHelpLogic::Task_BuildFileList, m_helpLogic, path),
                                kSourceText, __LINE__, "&CMainFrameHelpLogic::Task_BuildFileList",
                                "CMainFrameUILogic::GenerateFileList");
}

// Unlike one GenerateFileList per path, this posts the folders of every path as one task, so a
// single answer covers them all.
void CMainFrameUILogic::GenerateFileLists(CMainFrameHelpLogic::PackedPaths paths)
{
    LumivexBase::PostTaskToLoop(LumivexBase::ML_HELPER,
                                LumivexBase::MakeTask(&CMainFrameHelpLogic::Task_BuildFileLists, m_helpLogic, paths),
                                kSourceText, __LINE__, "&CMainFrameHelpLogic::Task_BuildFileLists",
                                "CMainFrameUILogic::GenerateFileLists");
}

// An empty-folder report is shown even when the host or the lists are gone. When noMatch is
// non-zero, stale tree items are still removed but nothing is added, no pages are filled and no
// dropped file is played.
void CMainFrameUILogic::Task_GenerateFileList_Ret(boost::shared_ptr<std::list<_GROUP_FILE_INFO>> groups,
                                                  boost::shared_ptr<std::list<_SINGLE_FILE_INFO>> singles,
                                                  boost::shared_ptr<std::vector<std::wstring>> paths, int noMatch,
                                                  int emptyFolders)
{
    qCDebug(lcMain, "file list answered");
    if (emptyFolders != 0)
        Notify(L"No Video Files Found!");
    boost::shared_ptr<IFileListHost> owner = m_owner.lock();
    if (!owner || !groups || !singles || !paths)
        return;
    boost::shared_ptr<IFileListOwner> page = owner->GetFileListOwner();
    boost::shared_ptr<CFileListEventImp> fileList = page ? page->GetFileList() : nullptr;
    // The tree shows the index as it is now, also after files went away.
    if (fileList)
        fileList->RemoveItemsNotIn(*groups, *singles);
    if (noMatch != 0)
        return;
    if (fileList) {
        fileList->AddGroupFiles(groups);
        fileList->AddSingleFiles(singles);
    }
    owner->FillWatermarkPage(groups, singles);
    owner->FillExportPage(m_helpLogic, groups, singles);
    owner->FillPreviewPage(singles, paths);
    PlayDropDownFile(groups, singles);
    // The select-all check is set to 1 only when the answer holds no single files.
    owner->SetSelectAllCheck(singles->empty() ? 1 : 0);
    qCDebug(lcMain, "file list filled: %zu paths", paths->size());
    // What the answer held (every path as wide text) goes back to the system
    // once the answer is gone.
    QTimer::singleShot(0, [] { SF_SOFT_BASE::CSFSystem::GiveBackFreedMemory(); });
}

void CMainFrameUILogic::Task_GetFileManager_Ret(boost::shared_ptr<CFileManager> manager)
{
    if (boost::shared_ptr<IFileListHost> owner = m_owner.lock())
        owner->SetFileManager(manager);
}

// A path that cannot play yet, because it is not in these lists, stays kept, so the next list
// answer tries it again.
void CMainFrameUILogic::PlayDropDownFile(const boost::shared_ptr<std::list<_GROUP_FILE_INFO>>& groups,
                                         const boost::shared_ptr<std::list<_SINGLE_FILE_INFO>>& singles)
{
    if (!m_openedPath || !groups || !singles)
        return;
    const std::wstring path = *m_openedPath;
    const std::wstring fileName = FileNameOf(path);
    const std::size_t dot = fileName.rfind(L'.');
    CNamingRuleParser parser(&m_extensions);
    // With no dot in the file name, or an unsupported extension, the dropped path is given up at
    // once.
    if (dot == std::wstring::npos || !parser.IsSupportedExtension(fileName.substr(dot).c_str())) {
        m_openedPath.reset();  // a folder or another file plays nothing
        return;
    }
    // Played once: later rebuilds of the list (other folders, reloads) must
    // not open it again over what the user plays by then.
    const bool played = parser.Parse(fileName.c_str()) ? PlayRecording(fileName, *groups)
                                                      : PlaySingleFile(path, *singles);
    if (played)
        m_openedPath.reset();
}

// Finds the group with the parsed name and day key. If that group lacks the parsed channel, the
// search stops with false. Otherwise it asks the helper for that channel's file paths, with window
// -1 for the current window. The return value only means that the request was posted; playing
// happens later in Task_GetFilePath_Ret.
bool CMainFrameUILogic::PlayRecording(const std::wstring& fileName, const std::list<_GROUP_FILE_INFO>& groups)
{
    CNamingRuleParser parser(&m_extensions);
    if (!parser.Parse(fileName.c_str()))
        return false;
    const int dayKey = GetDayKey(parser.start);
    for (const _GROUP_FILE_INFO& group : groups) {
        if (group.groupName != parser.name || group.key != dayKey)
            continue;
        if (!group.channels.count(parser.channel))
            return false;
        auto channels = boost::make_shared<std::map<int, void*>>();
        (*channels)[parser.channel] = nullptr;
        // Passing this object as the IFileManagerQuery sends the answer back to
        // Task_GetFilePath_Ret.
        LumivexBase::PostTaskToLoop(
            LumivexBase::ML_HELPER,
            LumivexBase::MakeTask(&CMainFrameHelpLogic::Task_GetFilePath, m_helpLogic, QUERY_FILEPATH_CHANNEL,
                                  static_cast<unsigned int>(dayKey), parser.name, channels,
                                  boost::shared_ptr<IFileManagerQuery>(shared_from_this()), -1),
            kSourceText, __LINE__, "&CMainFrameHelpLogic::Task_GetFilePath", "CMainFrameUILogic::PlayDropDownFile");
        return true;
    }
    return false;
}

// Matches the full path exactly and plays it straight away through the same path-answer handling,
// with no round trip to the helper loop.
bool CMainFrameUILogic::PlaySingleFile(const std::wstring& path, const std::list<_SINGLE_FILE_INFO>& singles)
{
    for (const _SINGLE_FILE_INFO& single : singles) {
        if (single.path != path)
            continue;
        auto files = boost::make_shared<std::list<_QUERY_FILE_INFO>>();
        _QUERY_FILE_INFO file;
        file.path = path;
        file.queryType = QUERY_FILEPATH_SINGLE;
        file.requestKey = single.fileId;
        file.channelKey = FileIndexKeys::kSingleFileChannel;
        file.window = -1;
        file.fileId = single.fileId;
        file.startTime = 0;
        file.endTime = 1;
        files->push_back(std::move(file));
        Task_GetFilePath_Ret(files);
        return true;
    }
    return false;
}

void CMainFrameUILogic::Task_GetFilePath_Ret(boost::shared_ptr<std::list<_QUERY_FILE_INFO>> files)
{
    HandleFilePaths(std::move(files), 0);
}

// Runs either directly from an answer (attempt 0) or from a RetryLater timer. The checks are
// ordered: pending opens first, then missing files, then a file already playing.
void CMainFrameUILogic::HandleFilePaths(boost::shared_ptr<std::list<_QUERY_FILE_INFO>> files, int attempt)
{
    if (!files || files->empty())
        return;
    boost::shared_ptr<IFileListOwner> page = GetOwnerPage();
    if (!page)
        return;
    // A positive wanted-return count means files from an earlier request are still opening. Only
    // answers aimed at a particular window are retried, at most kMaxRetries times, 100 ms apart,
    // which is about five seconds in all. Answers for the current window (-1) get the notice at
    // once.
    if (page->GetWantedReturnNum() > 0) {
        // Files are still opening: an answer for a particular window waits.
        if (files->front().window != -1 && attempt < kMaxRetries)
            RetryLater(files, attempt + 1);
        else
            Notify(L"This operation can't accomplish as the videos are opening now, please retry later!");
        return;
    }
    // A reload runs only when the message box returns 1.
    if (!AreAllFilesPresent(*files)) {
        if (ShowMessageBox(GetLangString(L"The files or directory have changed, should you reload them?"),
                           GetLangString(L"Prompt"), 1) == 1)
            ReloadFiles();
        return;
    }
    if (!StepPastPlayingFile(*page, files->front()))
        PlayFiles(*page, *files);
}

// Windows that end at once each ask for the next file not playing, the same
// one, before any of them plays it: a step's answer for a file that plays
// by now steps on past it, and the window closes when none is left.
bool CMainFrameUILogic::StepPastPlayingFile(IFileListOwner& page, const _QUERY_FILE_INFO& file)
{
    // Only per-window answers for a channel or a single file can step. Whole-day answers and
    // current-window answers always go on to PlayFiles.
    if (file.window == -1 || file.queryType == QUERY_FILEPATH_DAY)
        return false;
    boost::shared_ptr<CFileListEventImp> fileList = page.GetFileList();
    void* item = fileList ? fileList->FindFileItem(file) : nullptr;
    // A highlighted tree item is taken as a file that is already playing.
    if (!item || !fileList->GetTreeCtrl()->IsItemHilight(item))
        return false;
    // Steps forward (direction 1) outside day mode in the same window. When no next file exists,
    // that window is closed. Either way the answer counts as handled.
    if (!fileList->PlayAdjacentFile(item, 1, 0, file.window))
        page.CloseFiles(0, file.window);
    return true;
}

// The timer holds only a weak reference, so a pending retry never keeps this object alive and is
// dropped if it has been destroyed. The list itself is shared into the lambda and stays valid
// until then.
void CMainFrameUILogic::RetryLater(boost::shared_ptr<std::list<_QUERY_FILE_INFO>> files, int attempt)
{
    boost::weak_ptr<CMainFrameUILogic> weakThis(shared_from_this());
    QTimer::singleShot(kRetryIntervalMs, [weakThis, files, attempt] {
        if (boost::shared_ptr<CMainFrameUILogic> self = weakThis.lock())
            self->HandleFilePaths(files, attempt);
    });
}

// The files that get a window, and the number of channel runs: every file,
// or of a whole day the files of its first kMaxDayWindows channel runs.
std::vector<const _QUERY_FILE_INFO*> CMainFrameUILogic::PickFilesToPlay(const std::list<_QUERY_FILE_INFO>& files,
                                                                        bool wholeDay, int& runs)
{
    // A new run starts whenever channelKey differs from the previous file's. Channels A,A,B,A
    // therefore make three runs. The runs == 0 test starts the first run even when the first key
    // equals the initial lastChannel.
    std::vector<const _QUERY_FILE_INFO*> picked;
    runs = 0;
    int lastChannel = FileIndexKeys::kSingleFileChannel;
    for (const _QUERY_FILE_INFO& file : files) {
        if (wholeDay && (runs == 0 || file.channelKey != lastChannel)) {
            ++runs;
            lastChannel = file.channelKey;
        }
        // Outside whole-day mode, runs stays 0 and every file is picked. In whole-day mode with 40
        // runs, only the files of runs 1 to 36 are picked, and runs is left at 40.
        if (!wholeDay || runs <= kMaxDayWindows)
            picked.push_back(&file);
    }
    return picked;
}

// The caller guarantees that files is non-empty.
void CMainFrameUILogic::PlayFiles(IFileListOwner& page, const std::list<_QUERY_FILE_INFO>& files)
{
    const _QUERY_FILE_INFO& first = files.front();
    const bool wholeDay = first.queryType == QUERY_FILEPATH_DAY;
    const int sync = page.IsSyncPlay();
    int runs = 0;
    const std::vector<const _QUERY_FILE_INFO*> toPlay = PickFilesToPlay(files, wholeDay, runs);
    const int count = static_cast<int>(toPlay.size());

    // A whole day replaces everything: all windows close first. Under sync play, the wanted show
    // count and the time-line flag are set before any file starts.
    if (wholeDay) {
        page.CloseFiles(0, -1);
        if (sync == 1) {
            page.SetWantedShowNum(count);
            page.SetTimeLineDisplayFlag(1);
        }
        // The layout first, so that the window ids are those of the new grid.
        page.SelectLayoutByWndCount(std::min(runs, kMaxDayWindows));
    } else {
        // A non-day answer leaves other windows open but turns sync play off and resets play
        // states.
        page.SetWantedShowNum(-1);
        page.SetSynPlay(0);
        page.ResetPlayStates();
    }
    CSFVideoWindow* grid = page.GetVideoWindow();
    // Set before any file starts, so HandleFilePaths defers later answers until these count files
    // have answered.
    page.SetWantedReturnNum(count);
    qCDebug(lcMain, "Task_GetFilePath_Ret==%d", count);
    const int currentWindow = grid ? grid->GetCurrentSubWinID() : -1;
    // The play-bar button is updated only when the target is the window currently selected in the
    // grid.
    if (first.window == -1 || first.window == currentWindow)
        page.UpdatePlayBarButton(kReverseRadioId, 0);

    int run = -1;
    int lastChannel = FileIndexKeys::kSingleFileChannel;
    for (const _QUERY_FILE_INFO* file : toPlay) {
        // Window -1 means the grid's current sub-window. In whole-day mode, each channel run
        // instead gets the grid's sub-window at index run: 0 for the first run, 1 for the next,
        // and so on, matching the layout chosen above.
        int window = file->window == -1 ? currentWindow : file->window;
        if (wholeDay) {
            if (run < 0 || file->channelKey != lastChannel) {
                ++run;
                lastChannel = file->channelKey;
            }
            window = grid ? grid->GetSubWinIDByIndex(run) : -1;
        }
        page.StartPlayOneFile(file->path, MakePlayRecord(*file, window), sync);
    }
    // The notice appears only when PickFilesToPlay dropped runs beyond kMaxDayWindows.
    if (runs > kMaxDayWindows)
        Notify(L"Only the first 36 channels of the day are played!");
}

bool CMainFrameUILogic::AreAllFilesPresent(const std::list<_QUERY_FILE_INFO>& files)
{
    return std::all_of(files.begin(), files.end(), [](const _QUERY_FILE_INFO& file) {
        // A negative present mark means the helper never checked the file, so the disk is asked.
        // Otherwise only a mark of 1 counts as present. An empty list yields true.
        return file.present < 0 ? CMainFrameHelpLogic::IsPresentOnDisk(file.path) : file.present == 1;
    });
}

// Windows close before files are dropped. Every tree item is then checked so that
// DeleteCheckedFiles removes them all, and the folders stored in the configuration are opened
// again.
void CMainFrameUILogic::ReloadFiles()
{
    boost::shared_ptr<IFileListHost> owner = m_owner.lock();
    if (!owner)
        return;
    boost::shared_ptr<IFileListOwner> page = owner->GetFileListOwner();
    if (page)
        page->CloseFiles(0, -1);
    owner->UpdateOpenedPaths();
    boost::shared_ptr<CFileListEventImp> fileList = page ? page->GetFileList() : nullptr;
    if (fileList && fileList->GetTreeCtrl())
        fileList->GetTreeCtrl()->SetAllItemCheck(1);
    owner->DeleteCheckedFiles();
    owner->OpenDroppedPaths(CConfigManager::GetInstance()->GetOpenedFolders());
}
