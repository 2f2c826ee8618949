#include "Main/MainFrameHelpLogic.h"

#include <algorithm>
#include <cstdint>

#include <sys/stat.h>
#include <unistd.h>

#include "Base/FileSystemHelpers.h"
#include "Base/MessageLoopIds.h"
#include "Base/PostTask.h"
#include "Base/SFAutoMutexLock.h"
#include "Base/SFSystem.h"
#include "Base/TextCodec.h"
#include "FileIndex/FileManager.h"
#include "Main/MainFrameHelpListener.h"
#include "PageServices/FileManagerQuery.h"
#include "Platform/PlayModule/Format/KvxRecordingStart.h"

namespace {

// Passed as the source with every task posted back, together with the posting line and the texts
// naming the answer and its poster.
constexpr const char* kSourceText = ".\\Main\\MainFrame_HelpLogic";

// A path that cannot be read counts as a folder.
bool IsFolderOrMissing(const std::wstring& path)
{
    struct stat st;
    // A failed stat, such as for a path that no longer exists, takes the folder branch, so
    // MakeScanPattern scans the path itself rather than its parent.
    if (::stat(SF_SOFT_BASE::WideToUtf8(path).c_str(), &st) != 0)
        return true;
    return S_ISDIR(st.st_mode);
}

void PostAnswer(const boost::shared_ptr<LumivexBase::CSFTask>& task, int line, const char* answerText,
                const char* posterText)
{
    // Every answer goes to the main loop (ML_MAIN), whatever loop ran the task.
    LumivexBase::PostTaskToLoop(LumivexBase::ML_MAIN, task, kSourceText, line, answerText, posterText);
}

}  // namespace

boost::shared_ptr<CMainFrameHelpLogic> CMainFrameHelpLogic::Create(boost::weak_ptr<IMainFrameHelpListener> owner,
                                                                   const std::list<std::wstring>* extensions)
{
    boost::shared_ptr<CMainFrameHelpLogic> logic(new CMainFrameHelpLogic(std::move(owner)));
    // Init must run before the pointer is handed out: every task and the destructor use
    // m_fileManager without checking it.
    logic->Init(extensions);
    return logic;
}

CMainFrameHelpLogic::CMainFrameHelpLogic(boost::weak_ptr<IMainFrameHelpListener> owner)
    : m_owner(std::move(owner))
{
}

CMainFrameHelpLogic::~CMainFrameHelpLogic()
{
    // The file manager may outlive this object in other hands.
    m_fileManager->SetListener(nullptr);
}

void CMainFrameHelpLogic::Init(const std::list<std::wstring>* extensions)
{
    // This object is the file manager's listener; the destructor clears that link again.
    m_fileManager = boost::shared_ptr<CFileManager>(new CFileManager(this, extensions));
    // The probe converts the wide path to UTF-8 and reads the recording's start seconds from its
    // KVX header.
    m_fileManager->SetOwnStartProbe([](const wchar_t* path) {
        return PLAY_MODULE::ReadKvxStartSeconds(SF_SOFT_BASE::WideToUtf8(path));
    });
}

bool CMainFrameHelpLogic::IsPresentOnDisk(const std::wstring& path)
{
    // A negative descriptor means the path cannot be opened as a regular file; the descriptor is
    // closed at once because only its presence is wanted.
    const int fd = SF_SOFT_BASE::OpenRegularFileForReading(SF_SOFT_BASE::WideToUtf8(path));
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

std::wstring CMainFrameHelpLogic::MakeScanPattern(const std::wstring& path)
{
    if (path.empty())
        return {};  // names no folder (not the root)
    std::wstring folder = path;
    if (IsFolderOrMissing(path)) {
        if (folder.empty() || folder.back() != L'/')
            folder += L'/';
    } else {
        const std::size_t slash = folder.rfind(L'/');
        folder = slash == std::wstring::npos ? std::wstring(L"./") : folder.substr(0, slash + 1);
    }
    return folder + L"*.*";
}

void CMainFrameHelpLogic::Task_BuildFileList(boost::shared_ptr<std::wstring> path)
{
    // A null path loads nothing and posts no answer; the reference capture is sound because
    // BuildFileLists runs the lambda before returning.
    if (path)
        BuildFileLists(1, [&path](std::size_t) { return CFileManager::ListedPattern{MakeScanPattern(*path), nullptr}; });
}

CMainFrameHelpLogic::PackedPaths CMainFrameHelpLogic::PackPaths(const std::vector<std::wstring>& paths)
{
    auto packed = boost::make_shared<std::vector<CCompactPath::Folder>>();
    packed->reserve(paths.size());
    for (const std::wstring& path : paths)
        packed->push_back(CCompactPath::MakeFolder(path));
    return packed;
}

CMainFrameHelpLogic::PackedPaths CMainFrameHelpLogic::PackPaths(const std::vector<CCompactPath::Folder>& paths)
{
    return boost::make_shared<std::vector<CCompactPath::Folder>>(paths);
}

CMainFrameHelpLogic::HeldPaths CMainFrameHelpLogic::HoldPaths(const std::vector<std::wstring>& paths)
{
    // Sized first, then each slot assigned, so index i of the result matches index i of the input.
    auto held = std::make_shared<std::vector<CCompactPath>>(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i)
        (*held)[i].Assign(paths[i]);
    return held;
}

boost::shared_ptr<std::vector<std::wstring>> CMainFrameHelpLogic::WidenPaths(const std::vector<CCompactPath>& held)
{
    auto paths = boost::make_shared<std::vector<std::wstring>>();
    paths->reserve(held.size());
    for (const CCompactPath& path : held)
        paths->push_back(path.ToWide());
    return paths;
}

boost::shared_ptr<std::vector<std::wstring>> CMainFrameHelpLogic::GroupFilePaths(
    const boost::shared_ptr<CFileManager>& index)
{
    auto paths = boost::make_shared<std::vector<std::wstring>>();
    std::list<_GROUP_FILE_INFO> groups;
    // Only the paths are kept; the group list is filled and dropped. A null index gives an empty
    // vector.
    if (index)
        index->GetGroupFileList(&groups, paths.get());
    return paths;
}

void CMainFrameHelpLogic::Task_BuildFileLists(PackedPaths paths)
{
    // A null or empty list loads nothing and posts no answer.
    if (!paths || paths->empty())
        return;
    // Each pattern is made when its folder is scanned; a folder's own text
    // is shared by its records.
    BuildFileLists(paths->size(), [&paths](std::size_t i) {
        const CCompactPath::Folder& folder = (*paths)[i];
        const std::wstring path = CCompactPath::FolderText(folder);
        CFileManager::ListedPattern listed{MakeScanPattern(path), nullptr};
        if (!path.empty() && path.back() == L'/' && listed.pattern == path + L"*.*")
            listed.folder = folder;
        return listed;
    });
    // What the list and the scan held goes back to the system (the posted
    // task keeps the pointer until it is destroyed).
    std::vector<CCompactPath::Folder>().swap(*paths);
    SF_SOFT_BASE::CSFSystem::GiveBackFreedMemory();
}

void CMainFrameHelpLogic::BuildFileLists(std::size_t count,
                                         const std::function<CFileManager::ListedPattern(std::size_t)>& listedAt)
{
    std::vector<int> noMatches;
    m_fileManager->LoadPaths(count, listedAt, &noMatches);
    // Entries equal to 1 count as empty folders; {1,0,1} gives 2 empty folders and noMatch 0,
    // {1,1} gives 2 and 1. An empty vector also gives noMatch 1 with 0 empty folders.
    const int emptyFolders = int(std::count(noMatches.begin(), noMatches.end(), 1));
    const int noMatch = emptyFolders == int(noMatches.size()) ? 1 : 0;

    // The load has already changed the index even when the owner is gone and no answer follows.
    boost::shared_ptr<IMainFrameHelpListener> owner = m_owner.lock();
    if (!owner)
        return;
    auto groups = boost::make_shared<std::list<_GROUP_FILE_INFO>>();
    auto singles = boost::make_shared<std::list<_SINGLE_FILE_INFO>>();
    auto filePaths = boost::make_shared<std::vector<std::wstring>>();
    // filePaths is filled from the groups only; the singles are asked for without paths.
    const bool hasGroups = m_fileManager->GetGroupFileList(groups.get(), filePaths.get());
    const bool hasSingles = m_fileManager->GetSingleFileList(singles.get(), nullptr);
    // Also answered when nothing matched, so that the user hears of it.
    if (!hasGroups && !hasSingles && emptyFolders == 0)
        return;
    PostAnswer(
        LumivexBase::MakeTask(&IMainFrameHelpListener::Task_GenerateFileList_Ret, owner, groups, singles,
                              filePaths, noMatch, emptyFolders),
        __LINE__, "&CMainFrameUILogic::Task_GenerateFileList_Ret", "CMainFrameHelpLogic::BuildFileLists");
}

void CMainFrameHelpLogic::Task_GetFilePath(QUERY_FILEPATH_TYPE type, unsigned int key, std::wstring group,
                                           boost::shared_ptr<std::map<int, void*>> channelFilter,
                                           boost::shared_ptr<IFileManagerQuery> replyTarget, int window)
{
    auto files = boost::make_shared<std::list<_QUERY_FILE_INFO>>();
    // Collection takes the file manager's lock inside CollectFiles, so the disk checks below run
    // after it is released.
    CollectFiles(type, static_cast<int>(key), group, channelFilter.get(), window, *files);
    if (!replyTarget || files->empty())
        return;
    // Looked at here, off the GUI thread: a cold disk takes seconds for a day.
    for (_QUERY_FILE_INFO& file : *files)
        file.present = IsPresentOnDisk(file.path) ? 1 : 0;
    PostAnswer(LumivexBase::MakeTask(&IFileManagerQuery::Task_GetFilePath_Ret, replyTarget, files),
                                  __LINE__, "&IFileManagerQuery::Task_GetFilePath_Ret",
                                  "CMainFrameHelpLogic::Task_GetFilePath");
}

void CMainFrameHelpLogic::SetNameTimes(const CFileInfo& record, _QUERY_FILE_INFO& file)
{
    // The span its name gives, so that files not yet opened have their place in time.
    const std::uint32_t start = record.StartValue();
    const std::uint32_t end = record.EndValue();
    // Rejects a zero start, an end not after the start, and an end beyond INT32_MAX so the casts
    // stay positive; e.g. start 100, end 50 leaves both times at their defaults.
    if (start == 0 || end <= start || end > std::uint32_t(INT32_MAX))
        return;
    file.startTime = std::int32_t(start);
    file.endTime = std::int32_t(end);
}

void CMainFrameHelpLogic::CollectFiles(QUERY_FILEPATH_TYPE type, int key, const std::wstring& group,
                                       const std::map<int, void*>* channelFilter, int window,
                                       std::list<_QUERY_FILE_INFO>& files)
{
    // Held for the whole walk because the records are read through pointers owned by the file
    // manager.
    SF_SOFT_BASE::CSFAutoMutexLock lock(m_fileManager->GetLock());
    if (type == QUERY_FILEPATH_SINGLE) {
        // A single-file query yields at most one entry, with fileId equal to the requested key.
        const CFileInfo* record = m_fileManager->GetFileInfo(key);
        if (!record)
            return;
        _QUERY_FILE_INFO file;
        file.path = record->GetPathString();
        file.queryType = QUERY_FILEPATH_SINGLE;
        file.requestKey = key;
        file.channelKey = FileIndexKeys::kSingleFileChannel;
        file.window = window;
        file.fileId = key;
        files.push_back(std::move(file));
        return;
    }
    // Any other query type yields nothing.
    if (type != QUERY_FILEPATH_CHANNEL && type != QUERY_FILEPATH_DAY)
        return;
    const _CHANNEL_MAP* channels = m_fileManager->FindChannelMap(group.c_str(), key);
    if (!channels)
        return;
    // A null or empty filter lets every channel through.
    const bool filtered = channelFilter && !channelFilter->empty();
    for (const auto& [channelKey, channel] : *channels) {
        if (filtered && !channelFilter->count(channelKey))
            continue;
        for (const auto& [startKey, record] : channel->files) {
            _QUERY_FILE_INFO file;
            file.path = record->GetPathString();
            file.queryType = type;
            file.requestKey = key;
            file.channelKey = channelKey;
            file.window = window;
            // For channel and day queries, fileId is the record's key in the channel's file map,
            // not the request key.
            file.fileId = startKey;
            SetNameTimes(*record, file);
            files.push_back(std::move(file));
        }
    }
}

void CMainFrameHelpLogic::Task_GetFileManager()
{
    boost::shared_ptr<IMainFrameHelpListener> owner = m_owner.lock();
    if (!owner)
        return;
    // The answer hands out the shared file manager itself, so the owner can keep it alive past
    // this object.
    PostAnswer(
        LumivexBase::MakeTask(&IMainFrameHelpListener::Task_GetFileManager_Ret, owner, m_fileManager), __LINE__,
        "&CMainFrameUILogic::Task_GetFileManager_Ret", "CMainFrameHelpLogic::Task_GetFileManager");
}

void CMainFrameHelpLogic::Task_DelCertainFile(boost::shared_ptr<std::list<_GROUP_FILE_INFO>> items)
{
    if (!items)
        return;
    for (const _GROUP_FILE_INFO& item : *items) {
        // An item without channels is removed as a single file by its key, with an empty group
        // name and 0 in place of the group key.
        if (item.channels.empty()) {
            m_fileManager->RemoveFiles(L"", 0, FileIndexKeys::kSingleFileChannel, item.key);
            continue;
        }
        for (const auto& [channelKey, handle] : item.channels)
            m_fileManager->RemoveFiles(item.groupName.c_str(), item.key, channelKey, 0);
    }
}
