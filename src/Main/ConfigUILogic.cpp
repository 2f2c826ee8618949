#include "Main/ConfigUILogic.h"

#include <cwchar>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Base/FileSystemHelpers.h"
#include "Base/SFAutoMutexLock.h"
#include "Common/ConfigManager.h"
#include "FileIndex/FileManager.h"
#include "Main/ConfigViewEventImp.h"
#include "Main/MainFrameEventImp.h"

namespace {

// Folder names run to thousands of characters: hashed on their length and
// a sample of their bytes (the start, the end and evenly between, where
// folders of one tree differ), compared whole.
struct SampledFolderHash {
    std::size_t operator()(std::string_view folder) const
    {
        constexpr std::size_t kEnds = 64;
        constexpr std::size_t kBetween = 32;
        if (folder.size() <= 2 * kEnds + kBetween)
            return std::hash<std::string_view>{}(folder);
        std::string sample(folder.substr(0, kEnds));
        const std::size_t step = (folder.size() - 2 * kEnds) / kBetween;
        for (std::size_t i = 0; i < kBetween; ++i)
            sample += folder[kEnds + i * step];
        sample += folder.substr(folder.size() - kEnds);
        return std::hash<std::string>{}(sample) ^ (folder.size() * std::size_t(0x9E3779B97F4A7C15ull));
    }
};

// The folders of the files in the index, as the encoded texts the records
// share: those remembered are only marked, the others are held once each,
// in the order met. No name is decoded or copied: at the settings file's
// bound the list runs to tens of MB.
struct OpenFolders {
    explicit OpenFolders(const std::vector<CCompactPath::Folder>& remembered) : stillOpen(remembered.size(), false)
    {
        rememberedAt.reserve(remembered.size());
        for (std::size_t i = 0; i < remembered.size(); ++i)
            if (remembered[i])
                rememberedAt.emplace(*remembered[i], i);  // the first of equal ones
    }

    std::unordered_map<std::string_view, std::size_t, SampledFolderHash> rememberedAt;
    std::vector<bool> stillOpen;  // by place in the remembered list
    std::deque<CCompactPath::Folder> added;
    std::unordered_set<std::string_view, SampledFolderHash> addedKnown;
    const std::string* last = nullptr;  // the folder of the record met last
};

// Marks the folder when it was remembered, else adds it once, in the order
// first met.
void AddFolder(const CCompactPath::Folder& folder, OpenFolders& folders)
{
    if (folder.get() == folders.last)
        return;  // the records of a folder come one after another
    folders.last = folder.get();
    const auto remembered = folders.rememberedAt.find(*folder);
    if (remembered != folders.rememberedAt.end()) {
        folders.stillOpen[remembered->second] = true;
        return;
    }
    if (folders.addedKnown.count(*folder) > 0)
        return;
    folders.added.push_back(folder);
    folders.addedKnown.insert(*folders.added.back());
}

// The same for a path held whole (its folder is encoded here). The text
// made for it goes when it was not kept: the next one made may take its
// address, which then names another folder.
void AddFolderOf(const std::wstring& path, OpenFolders& folders)
{
    const std::size_t slash = path.rfind(L'/');
    if (slash == std::wstring::npos)
        return;
    AddFolder(CCompactPath::MakeFolder(std::wstring_view(path.data(), slash + 1)), folders);
    folders.last = nullptr;
}

// The folders still open, those remembered before first in their order,
// then the ones opened since: the oldest lead.
std::vector<CCompactPath::Folder> RememberedFirst(std::vector<CCompactPath::Folder>& remembered,
                                                  OpenFolders& folders)
{
    folders.rememberedAt.clear();  // its keys look into the texts moved below
    folders.addedKnown.clear();
    std::vector<CCompactPath::Folder> ordered;
    ordered.reserve(folders.added.size() + remembered.size());
    for (std::size_t i = 0; i < remembered.size(); ++i)
        if (folders.stillOpen[i])
            ordered.push_back(std::move(remembered[i]));
    for (CCompactPath::Folder& folder : folders.added)
        ordered.push_back(std::move(folder));
    return ordered;
}

// Adds the folders of the indexed recordings.
void CollectGroupFileFolders(CFileManager& manager, OpenFolders& folders)
{
    SF_SOFT_BASE::CSFAutoMutexLock lock(manager.GetLock());
    const _FILE_INDEX* index = manager.GetFileIndex();
    if (!index)
        return;
    for (const auto& group : index->groups)
        for (const auto& day : group.second->days)
            for (const auto& channel : *day.second)
                for (const auto& file : channel.second->files) {
                    if (file.second->GetFolder())
                        AddFolder(file.second->GetFolder(), folders);
                    else
                        AddFolderOf(file.second->GetPathString(), folders);
                }
}

// Adds the folders of the single files.
void CollectSingleFileFolders(CFileManager& manager, OpenFolders& folders)
{
    std::list<_SINGLE_FILE_INFO> singles;
    manager.GetSingleFileList(&singles, nullptr);
    for (const auto& single : singles)
        AddFolderOf(single.path, folders);
}

bool IsLanguageNumber(const std::wstring& item)
{
    return !item.empty() && item.find_first_not_of(L" 0123456789") == std::wstring::npos &&
           item.find_first_of(L"0123456789") != std::wstring::npos;
}

}  // namespace

CConfigUILogic::CConfigUILogic(const boost::shared_ptr<CConfigViewEventImp>& page) : m_page(page) {}

void CConfigUILogic::SetFileManager(const boost::shared_ptr<CFileManager>& manager)
{
    m_fileManager = manager;
}

void CConfigUILogic::UpdateOpenedPaths()
{
    RebuildOpenedPaths(m_fileManager.lock());
}

void CConfigUILogic::RebuildOpenedPaths(const boost::shared_ptr<CFileManager>& manager)
{
    // Without a file index nothing was opened this run: the folders
    // remembered from the last one stay.
    if (!manager)
        return;
    std::vector<CCompactPath::Folder>& remembered = CConfigManager::GetInstance()->GetOpenedFolders();
    OpenFolders folders(remembered);
    CollectGroupFileFolders(*manager, folders);
    CollectSingleFileFolders(*manager, folders);
    std::vector<CCompactPath::Folder> ordered = RememberedFirst(remembered, folders);
    remembered.swap(ordered);
}

void CConfigUILogic::SetShowTrace(int mask)
{
    auto page = m_page.lock();
    auto owner = page ? page->GetOwner() : nullptr;
    if (owner)
        owner->ShowTraceOnMainPage(mask);
}

void CConfigUILogic::SetVerticalSync(int on)
{
    auto page = m_page.lock();
    auto owner = page ? page->GetOwner() : nullptr;
    if (owner)
        owner->SetMainVerticalSync(on);
}

CConfigUILogic::FolderTextCheck CConfigUILogic::CheckFolderText(const std::wstring& text)
{
    if (text.size() > kMaxFolderLength)
        return kFolderTextTooLong;
    return text.empty() ? kFolderTextEmpty : kFolderTextOk;
}

std::wstring CConfigUILogic::NormaliseFolderText(const std::wstring& text)
{
    std::wstring folder = text;
    std::replace(folder.begin(), folder.end(), L'\\', L'/');
    if (folder.empty() || folder.back() != L'/')
        folder += L'/';
    return folder;
}

std::wstring CConfigUILogic::MakeStoredFolder(const std::wstring& normalised)
{
    std::wstring folder = SF_SOFT_BASE::MakeAbsoluteDirPath(normalised);
    if (!folder.empty())
        folder.pop_back();
    while (!folder.empty() && folder.back() == L'.')
        folder.pop_back();
    if (folder.empty() || folder.back() != L'/')
        folder += L'/';
    return folder;
}

std::vector<CConfigUILogic::LanguageChoice> CConfigUILogic::MakeLanguageChoices(
    const std::wstring& list, int inUse, const std::function<std::wstring(int)>& nameOf)
{
    std::vector<LanguageChoice> choices;
    auto offer = [&](int number) {
        for (const LanguageChoice& choice : choices)
            if (choice.first == number)
                return;
        std::wstring name = nameOf(number);
        if (!name.empty())
            choices.emplace_back(number, std::move(name));
    };
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = list.find(L',', start);
        const std::wstring item = list.substr(start, comma == std::wstring::npos ? std::wstring::npos : comma - start);
        // Without a language file the list is its own key: no numbers, no entries.
        if (IsLanguageNumber(item))
            offer(static_cast<int>(std::wcstol(item.c_str(), nullptr, 10)));
        if (comma == std::wstring::npos)
            break;
        start = comma + 1;
    }
    offer(inUse);
    offer(1);
    return choices;
}
