/*
 * Keeps an index of recordings found by scanning listed folder patterns. Files whose names parse
 * by the naming rule go under group, day key and channel key, keyed by start; the others become
 * single files under a fresh file id. A load scans each pattern into a PendingScan and inserts its
 * recordings in sorted batches under the lock. It then drops files that vanished from fully listed
 * folders, sorts the day and start lists and publishes the index to the listener. m_loadMark,
 * m_seenSingles and m_folderListed carry state between the steps of one load, and m_lock guards
 * the index and the listener.
 */
#include "FileIndex/FileManager.h"
#include "FileIndex/NaturalOrder.h"

#include <algorithm>
#include <tuple>

#include "Base/SFAutoMutexLock.h"
#include "FileIndex/FileManagerListener.h"
#include "FileIndex/NamingRuleParser.h"
#include "FileIndex/RecordFormats.h"
#include "FileIndex/SFFileFind.h"

using SF_SOFT_BASE::CSFAutoMutexLock;
using SF_SOFT_BASE::CSFDateTime;

namespace {

// A day's channel keys, copied out so that the listener is called without the lock held.
struct PublishedDay {
    std::wstring group;
    int dayKey;
    std::vector<int> channelKeys;
};

// Appends the paths in start order. The scan leaves the records scattered
// in memory, so those a few steps ahead are fetched early.
void AppendPaths(const std::map<int, std::unique_ptr<CFileInfo>>& files, std::vector<std::wstring>& paths)
{
    constexpr int kAhead = 8;
    auto ahead = files.begin();
    for (int i = 0; i < kAhead && ahead != files.end(); ++i, ++ahead)
        __builtin_prefetch(ahead->second.get());
    for (const auto& [startKey, record] : files) {
        if (ahead != files.end())
            __builtin_prefetch((ahead++)->second.get());
        paths.push_back(record->GetPathString());
    }
}

void SortList(std::list<int>& keys)
{
    // The sort is skipped when the list is already in order, as it is when starts arrive
    // ascending.
    if (!std::is_sorted(keys.begin(), keys.end()))
        keys.sort();
}

}  // namespace

CFileManager::CFileManager(IFileManagerListener* listener, const std::list<std::wstring>* extensions)
    : m_index(std::make_unique<_FILE_INDEX>()),
      m_listener(listener),
      m_extensions(extensions ? *extensions : FileIndexFormats::GetDefaultRecordFormats())
{
}

CFileManager::~CFileManager() = default;

void CFileManager::SetListener(IFileManagerListener* listener)
{
    CSFAutoMutexLock lock(&m_lock);
    m_listener = listener;
}

bool CFileManager::LoadPath(const wchar_t* pattern, int* noMatch)
{
    // A null pattern returns false and leaves noMatch untouched.
    if (!pattern)
        return false;
    std::vector<int> flags;
    LoadPaths({std::wstring(pattern)}, &flags);
    if (noMatch)
        *noMatch = flags.front();
    return true;
}

void CFileManager::LoadPaths(const std::vector<std::wstring>& patterns, std::vector<int>* noMatch)
{
    LoadPaths(patterns.size(), [&patterns](std::size_t i) { return ListedPattern{patterns[i], nullptr}; }, noMatch);
}

void CFileManager::LoadPaths(std::size_t count, const std::function<ListedPattern(std::size_t)>& listedAt,
                             std::vector<int>* noMatch)
{
    // Records met by this load take the new mark, so records still carrying an older mark were not
    // met.
    ++m_loadMark;
    m_seenSingles.clear();
    // What a load into an empty index holds, it met.
    const bool mayHaveVanished = !IsEmpty();
    // The listed folders are kept only to find what vanished from them.
    std::set<std::wstring> listedFolders;
    std::set<std::wstring>* listed = mayHaveVanished ? &listedFolders : nullptr;
    // Each pattern counts as matching nothing until a file with a supported extension is met in
    // it.
    std::vector<int> flags(count, 1);
    for (std::size_t i = 0; i < count; ++i)
        ScanListedFolder(listedAt(i), &flags[i], listed);
    // Only folders whose listing ran to its end are searched for vanished files.
    if (mayHaveVanished && !listedFolders.empty())
        RemoveVanishedFiles(listedFolders);
    // Cleared again so seen paths are not kept from one load to the next.
    m_seenSingles.clear();
    // Sorted before publishing, so the listener sees days and starts in order.
    SortIndex();
    PublishIndex();
    if (noMatch)
        *noMatch = std::move(flags);
}

void CFileManager::ScanListedFolder(const ListedPattern& listed, int* noMatch, std::set<std::wstring>* listedFolders)
{
    // ScanEntries sets this at depth 1 only when the listing ended normally.
    m_folderListed = false;
    const std::wstring folder = listed.pattern.substr(0, listed.pattern.rfind(L'/') + 1);
    PendingScan scan;
    // A folder handed in with the pattern is reused by FolderOf for paths whose folder text equals
    // it, so those records share the caller's block.
    if (listed.folder) {
        scan.folderText = folder;
        scan.folder = listed.folder;
    }
    ScanEntries(listed.pattern, 1, noMatch, scan);
    AddPendingRecordings(scan);
    AddPendingSingles(scan);
    if (m_folderListed && listedFolders)
        listedFolders->insert(folder);
}

bool CFileManager::IsEmpty() const
{
    CSFAutoMutexLock lock(&m_lock);
    return m_index->groups.empty() && m_index->singleFiles.empty();
}

// Unlike a load, this neither moves the load mark, removes vanished files, sorts nor publishes.
bool CFileManager::ScanFolder(const std::wstring& pattern, const std::wstring& /*folderName*/,
                              int depth, int* noMatch)
{
    PendingScan scan;
    ScanEntries(pattern, depth, noMatch, scan);
    AddPendingRecordings(scan);
    AddPendingSingles(scan);
    return true;
}

void CFileManager::AddPendingSingles(PendingScan& scan)
{
    // Sorted with NaturalLess, so the file ids of the batch are handed out in that order.
    std::sort(scan.singles.begin(), scan.singles.end(), NaturalLess);
    for (const std::wstring& path : scan.singles) {
        AddSingleFile(path.c_str());
        // Noted even when the path was already indexed, because singles carry no load mark and
        // this set alone keeps them from removal as vanished.
        m_seenSingles.insert(path);
    }
}

void CFileManager::ScanEntries(const std::wstring& pattern, int depth, int* noMatch, PendingScan& scan)
{
    *noMatch = 1;
    if (depth > 1)
        return;
    CSFFileFind find;
    // A pattern that cannot be opened leaves m_folderListed false, so nothing in its folder is
    // removed as vanished.
    if (!find.FindFile(pattern.c_str()))
        return;
    CNamingRuleParser parser(&m_extensions);
    // Every entry once; a read error ends the folder.
    do {
        ExamineEntry(find, parser, depth, noMatch, scan);
    } while (find.FindNextFile());
    // A listing cut short by a read error is not counted as listed.
    if (depth == 1)
        m_folderListed = find.GetLastError() == CSFFileFind::kErrorNoMoreFiles;
    find.Close();
}

void CFileManager::ExamineEntry(CSFFileFind& find, CNamingRuleParser& parser, int depth, int* noMatch,
                                PendingScan& scan)
{
    if (find.IsDots() || find.IsHidden() || find.IsTemporary() || find.IsSystem())
        return;
    // The path stays valid while only the title and extension are asked for.
    const wchar_t* path = find.GetFilePath();
    if (!path)
        return;
    if (find.IsDirectory()) {
        const std::wstring folder(path);
        const std::wstring title = find.GetFileTitle();
        if (!parser.ParseDateFolder(title.c_str()))
            return;
        int folderNoMatch = 1;
        ScanEntries(folder + L"/*.*", depth + 1, &folderNoMatch, scan);
        if (folderNoMatch == 0)
            *noMatch = 0;
        return;
    }
    if (!parser.IsSupportedExtension(find.GetFileExt()))
        return;
    *noMatch = 0;
    if (parser.Parse(find.GetFileTitle())) {
        // Used only when the name leaves the start in doubt and an own-start reader is set; a
        // negative own start keeps the parse as read.
        if (parser.IsAmbiguous() && m_ownStart) {
            const std::int64_t ownStart = m_ownStart(path);
            if (ownStart >= 0)
                parser.ResolveByOwnStart(ownStart);
        }
        scan.Queue(parser, MakeRecord(parser), path);
    } else {
        scan.singles.emplace_back(path);
    }
}

bool CFileManager::AddSingleFile(const wchar_t* path)
{
    if (!path)
        return false;
    CSFAutoMutexLock lock(&m_lock);
    // A path already listed keeps its id and no new id is taken.
    if (!m_index->singleFilePaths.insert(path).second)
        return false;
    auto record = std::make_unique<CFileInfo>();
    record->SetPath(path);
    m_index->singleFiles[FileIndexKeys::TakeNextFileId()] = std::move(record);
    return true;
}

bool CFileManager::AddRecording(const CNamingRuleParser* parsed, const wchar_t* path)
{
    if (!parsed || !path)
        return false;
    // The record is built before the lock is taken, so the lock covers only the index lookup and
    // insert.
    std::unique_ptr<CFileInfo> record = MakeRecord(*parsed);
    record->SetPath(path);
    CSFAutoMutexLock lock(&m_lock);
    _CHANNEL_INDEX& channel = ChannelOf(GroupOf(parsed->name), parsed->DayKey(), parsed->channel);
    return InsertFile(channel, static_cast<int>(parsed->StartKey()), std::move(record));
}

std::unique_ptr<CFileInfo> CFileManager::MakeRecord(const CNamingRuleParser& parsed) const
{
    auto record = std::make_unique<CFileInfo>();
    record->SetStartTime(parsed.start);
    record->SetEndTime(parsed.end);
    record->SetTimeValues(parsed.StartKey(), parsed.EndKey());
    record->SetLoadMark(m_loadMark);
    return record;
}

void CFileManager::PendingScan::Queue(const CNamingRuleParser& parsed, std::unique_ptr<CFileInfo> record,
                                      const wchar_t* path)
{
    // Each group name is mapped once to its index in names; the pending recordings carry that
    // index rather than the string.
    const auto [name, added] = groups.try_emplace(parsed.name, int(names.size()));
    if (added)
        names.push_back(parsed.name);
    const std::wstring_view fullPath(path);
    // With no '/', npos + 1 wraps to 0: the folder is empty and the whole path is the name.
    const std::size_t nameStart = fullPath.rfind(L'/') + 1;
    record->SetPath(FolderOf(fullPath.substr(0, nameStart)), fullPath.substr(nameStart));
    recordings.push_back(
        {name->second, parsed.DayKey(), parsed.channel, static_cast<int>(parsed.StartKey()), std::move(record)});
}

const CCompactPath::Folder& CFileManager::PendingScan::FolderOf(std::wstring_view text)
{
    // The last folder made is reused while consecutive paths share its text, so the files of one
    // folder share one block; a new text makes a new block.
    if (!folder || folderText != text) {
        folderText.assign(text);
        folder = CCompactPath::MakeFolder(text);
    }
    return folder;
}

// Sorted by group, day, channel and start (stable: of two recordings with
// one start, the last met stays, as with AddRecording).
void CFileManager::AddPendingRecordings(PendingScan& scan)
{
    const auto key = [](const PendingRecording& r) { return std::tie(r.group, r.dayKey, r.channel, r.startKey); };
    // Sorting by start within each channel lets InsertFile take its append-at-end path for most
    // files.
    std::stable_sort(scan.recordings.begin(), scan.recordings.end(),
                     [&](const PendingRecording& a, const PendingRecording& b) { return key(a) < key(b); });
    {
        CSFAutoMutexLock lock(&m_lock);
        _CHANNEL_INDEX* channel = nullptr;
        const PendingRecording* previous = nullptr;
        for (PendingRecording& r : scan.recordings) {
            // The index lookup runs only when group, day or channel differs from the previous
            // recording.
            if (!previous || r.group != previous->group || r.dayKey != previous->dayKey ||
                r.channel != previous->channel)
                channel = &ChannelOf(GroupOf(scan.names[std::size_t(r.group)]), r.dayKey, r.channel);
            InsertFile(*channel, r.startKey, std::move(r.record));
            previous = &r;
        }
    }
    scan.recordings.clear();
}

_GROUP_INDEX& CFileManager::GroupOf(const std::wstring& name)
{
    // operator[] makes a null entry for a new name, which is filled here.
    std::unique_ptr<_GROUP_INDEX>& group = m_index->groups[name];
    if (!group)
        group = std::make_unique<_GROUP_INDEX>();
    return *group;
}

_CHANNEL_INDEX& CFileManager::ChannelOf(_GROUP_INDEX& group, int dayKey, int channelKey)
{
    std::unique_ptr<_CHANNEL_MAP>& day = group.days[dayKey];
    if (!day) {
        day = std::make_unique<_CHANNEL_MAP>();
        // Day keys are appended as met; SortIndex puts them in order.
        group.dayKeys.push_back(dayKey);
    }
    std::unique_ptr<_CHANNEL_INDEX>& channel = (*day)[channelKey];
    if (!channel)
        channel = std::make_unique<_CHANNEL_INDEX>();
    return *channel;
}

// A start later than every one of the channel goes to the tree's end at once.
// A file met again takes the running load's mark; another copy of a listed
// recording (same start, other path) takes its place: the copy opened last is listed.
bool CFileManager::InsertFile(_CHANNEL_INDEX& channel, int startKey, std::unique_ptr<CFileInfo> record)
{
    auto& files = channel.files;
    const bool last = files.empty() || std::prev(files.end())->first < startKey;
    const auto slot = last ? files.emplace_hint(files.end(), startKey, nullptr) : files.try_emplace(startKey).first;
    const bool known = slot->second != nullptr;
    // The same path met again only takes this load's mark and reports no change.
    if (known && slot->second->HasSamePath(*record)) {
        slot->second->SetLoadMark(m_loadMark);
        return false;
    }
    if (known) {
        *slot->second = std::move(*record);
    } else {
        slot->second = std::move(record);
        // Appended unsorted; SortIndex orders startTimes after a load.
        channel.startTimes.push_back(startKey);
    }
    return true;
}

void CFileManager::SortIndex()
{
    CSFAutoMutexLock lock(&m_lock);
    for (auto& [name, group] : m_index->groups) {
        SortList(group->dayKeys);
        for (auto& [dayKey, day] : group->days) {
            for (auto& [channelKey, channel] : *day)
                SortList(channel->startTimes);
        }
    }
}

void CFileManager::PublishIndex()
{
    // Copied under the lock, reported without it.
    std::vector<PublishedDay> days;
    std::vector<std::pair<int, CFileInfo>> singles;
    IFileManagerListener* listener = nullptr;
    {
        CSFAutoMutexLock lock(&m_lock);
        // With no listener, nothing is copied or reported.
        listener = m_listener;
        if (!listener)
            return;
        for (const auto& [name, group] : m_index->groups) {
            for (int dayKey : group->dayKeys) {
                auto day = group->days.find(dayKey);
                if (day == group->days.end() || !day->second)
                    continue;
                PublishedDay published{name, dayKey, {}};
                for (const auto& entry : *day->second)
                    published.channelKeys.push_back(entry.first);
                // Ordered by channel number, then stream, rather than by raw key value.
                std::sort(published.channelKeys.begin(), published.channelKeys.end(), ChannelStreamKey());
                days.push_back(std::move(published));
            }
        }
        for (const auto& [fileId, record] : m_index->singleFiles)
            singles.emplace_back(fileId, *record);
    }
    for (PublishedDay& day : days) {
        CSFDateTime date;
        // The day key is a time value, turned back into a date for the listener.
        date.FromTime(static_cast<std::uint32_t>(day.dayKey));
        listener->OnGroupDay(day.group.c_str(), day.dayKey, &date, &day.channelKeys);
    }
    for (auto& [fileId, record] : singles)
        listener->OnSingleFile(fileId, &record);
}

CFileInfo* CFileManager::GetFileInfo(int fileId)
{
    CSFAutoMutexLock lock(&m_lock);
    auto found = m_index->singleFiles.find(fileId);
    return found == m_index->singleFiles.end() ? nullptr : found->second.get();
}

_CHANNEL_MAP* CFileManager::FindChannelMap(const wchar_t* group, int dayKey)
{
    if (!group)
        return nullptr;
    CSFAutoMutexLock lock(&m_lock);
    auto foundGroup = m_index->groups.find(group);
    if (foundGroup == m_index->groups.end())
        return nullptr;
    auto foundDay = foundGroup->second->days.find(dayKey);
    return foundDay == foundGroup->second->days.end() ? nullptr : foundDay->second.get();
}

bool CFileManager::GetGroupFileList(std::list<_GROUP_FILE_INFO>* groups, std::vector<std::wstring>* paths)
{
    if (!groups)
        return false;
    CSFAutoMutexLock lock(&m_lock);
    // Without a listener nothing is added; the result only says whether the list already held
    // items.
    if (!m_listener)
        return !groups->empty();
    if (paths)
        paths->reserve(paths->size() + CountGroupFiles());
    for (const auto& [name, group] : m_index->groups) {
        for (int dayKey : group->dayKeys) {
            auto day = group->days.find(dayKey);
            if (day == group->days.end() || !day->second)
                continue;
            _GROUP_FILE_INFO item;
            item.groupName = name;
            item.key = dayKey;
            for (const auto& [channelKey, channel] : *day->second) {
                // The item handle starts null; only the key is set here.
                item.channels[channelKey] = nullptr;
                if (paths)
                    AppendPaths(channel->files, *paths);
            }
            groups->push_back(std::move(item));
        }
    }
    return !groups->empty();
}

std::size_t CFileManager::CountGroupFiles() const
{
    std::size_t count = 0;
    for (const auto& [name, group] : m_index->groups)
        for (const auto& [dayKey, day] : group->days)
            for (const auto& [channelKey, channel] : *day)
                count += channel->files.size();
    return count;
}

bool CFileManager::GetSingleFileList(std::list<_SINGLE_FILE_INFO>* singles, std::vector<std::wstring>*)
{
    if (!singles)
        return false;
    CSFAutoMutexLock lock(&m_lock);
    for (const auto& [fileId, record] : m_index->singleFiles)
        singles->push_back(_SINGLE_FILE_INFO{fileId, record->GetPathString()});
    return !singles->empty();
}

void CFileManager::RemoveFiles(const wchar_t* group, int dayKey, int channelKey, int fileId)
{
    CSFAutoMutexLock lock(&m_lock);
    // A nonzero file id removes only that single file; the other arguments are ignored.
    if (fileId != 0) {
        RemoveSingleFile(fileId);
        return;
    }
    if (!group)
        return;
    auto foundGroup = m_index->groups.find(group);
    if (foundGroup == m_index->groups.end())
        return;
    // channelKey -1 with a nonzero day key removes that day; -1 with day key 0 removes the whole
    // group.
    if (channelKey != FileIndexKeys::kSingleFileChannel)
        RemoveChannel(foundGroup, dayKey, channelKey);
    else if (dayKey != 0)
        RemoveDay(foundGroup, dayKey);
    else
        m_index->groups.erase(foundGroup);
    SortIndex();
}

void CFileManager::RemoveSingleFile(int fileId)
{
    auto found = m_index->singleFiles.find(fileId);
    if (found == m_index->singleFiles.end())
        return;
    // The path leaves the set as well, so a later scan can add the file again under a new id.
    m_index->singleFilePaths.erase(found->second->GetPathString());
    m_index->singleFiles.erase(found);
}

bool CFileManager::IsInOneOf(const std::wstring& path, const std::set<std::wstring>& folders)
{
    const std::size_t slash = path.rfind(L'/');
    // A path with no '/' or ending in '/' lies in no folder.
    if (slash == std::wstring::npos || slash + 1 == path.size())
        return false;
    // Only direct children match: "/rec/a.kvx" looks up "/rec/", and a file in "/rec/x/" does not.
    return folders.count(path.substr(0, slash + 1)) != 0;
}

void CFileManager::RemoveVanishedFiles(const std::set<std::wstring>& folders)
{
    CSFAutoMutexLock lock(&m_lock);
    for (auto single = m_index->singleFiles.begin(); single != m_index->singleFiles.end();) {
        const std::wstring& path = single->second->GetPathString();
        // A single is kept if this load met it or if it lies outside every fully listed folder.
        if (m_seenSingles.count(path) || !IsInOneOf(path, folders)) {
            ++single;
            continue;
        }
        m_index->singleFilePaths.erase(path);
        single = m_index->singleFiles.erase(single);
    }
    for (auto group = m_index->groups.begin(); group != m_index->groups.end();) {
        auto& days = group->second->days;
        for (auto day = days.begin(); day != days.end();) {
            for (auto channel = day->second->begin(); channel != day->second->end();) {
                auto& files = channel->second->files;
                for (auto file = files.begin(); file != files.end();) {
                    const CFileInfo& record = *file->second;
                    // A recording is kept if it carries this load's mark or lies outside the
                    // listed folders.
                    if (record.GetLoadMark() == m_loadMark || !IsInOneOf(record.GetPathString(), folders)) {
                        ++file;
                        continue;
                    }
                    channel->second->startTimes.remove(file->first);
                    file = files.erase(file);
                }
                // A channel left without files is erased.
                channel = files.empty() ? day->second->erase(channel) : std::next(channel);
            }
            // An emptied day is erased together with its entry in dayKeys.
            if (day->second->empty()) {
                group->second->dayKeys.remove(day->first);
                day = days.erase(day);
            } else {
                ++day;
            }
        }
        // A group left without days is erased.
        group = days.empty() ? m_index->groups.erase(group) : std::next(group);
    }
}

void CFileManager::RemoveDay(std::map<std::wstring, std::unique_ptr<_GROUP_INDEX>>::iterator group, int dayKey)
{
    _GROUP_INDEX& index = *group->second;
    // A day that is not present removes nothing.
    if (index.days.erase(dayKey) == 0)
        return;
    index.dayKeys.remove(dayKey);
    RemoveGroupIfEmpty(group);
}

void CFileManager::RemoveChannel(std::map<std::wstring, std::unique_ptr<_GROUP_INDEX>>::iterator group,
                                 int dayKey, int channelKey)
{
    auto day = group->second->days.find(dayKey);
    if (day == group->second->days.end())
        return;
    if (day->second->erase(channelKey) == 0)
        return;
    // Removing a day's last channel removes the day, and that may remove the group.
    if (day->second->empty())
        RemoveDay(group, dayKey);
}

void CFileManager::RemoveGroupIfEmpty(std::map<std::wstring, std::unique_ptr<_GROUP_INDEX>>::iterator group)
{
    if (group->second->days.empty())
        m_index->groups.erase(group);
}
