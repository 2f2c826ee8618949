/*
 * Binds live member variables to (group, key) items, loads them at Init from an IConfigPersistent
 * store and writes them back as one document built by CSettingsDocument. RegisterUIConfig fills
 * m_items through AddItem. Init loads every item but OldPath, whose stored text is split straight
 * into compact folders, then releases the store, splits strRecordFormat and sets aside a file it
 * could not read. Save and SaveOpenedPaths both run SaveLocked under m_saving, which bounds the
 * text by dropping the oldest folders before writing. At exit, BeginExitSave, m_exitText and
 * m_exitSaveDone under m_exitMutex let SaveAtExitUnlessTried on another thread write the same text
 * if the GUI thread's save stalls.
 */
#include "Common/ConfigManager.h"

#include <cerrno>

#include <chrono>

#include "Base/TextCodec.h"
#include "Common/AppDir.h"
#include "Base/AtomicFileWriter.h"
#include "Base/FileSystemHelpers.h"
#include "Common/ConfigXMLPersistImp.h"
#include "Common/LangString.h"
#include "Common/SaveFolders.h"
#include "Common/SettingText.h"
#include "Common/SettingsDocument.h"

#include <algorithm>
#include <cstdio>
#include <cwctype>
#include <filesystem>
#include <sys/stat.h>

namespace {

constexpr const wchar_t* kUIConfig = L"UIConfig";
// Relative, so it names a folder under the process's current directory; WriteSettingsFile creates
// it.
constexpr const char* kConfigFolder = "Config";

// Pieces of text that are each followed by ";" (a rest after the last ";"
// is not taken).
std::vector<std::wstring> SplitTerminated(const std::wstring& text)
{
    std::vector<std::wstring> pieces;
    std::size_t start = 0;
    // For ".kvx;.avi" the pieces are ".kvx" only, since ".avi" has no ';' after it; ";;" gives two
    // empty pieces.
    for (auto end = text.find(L';'); end != std::wstring::npos; end = text.find(L';', start)) {
        pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

// The first of "<path>.bad", "<path>.bad.2", ... that names nothing; empty
// when all are taken.
std::string FreeAsideName(const std::string& path)
{
    // At most 100 names are tried; when all exist the result is empty and the caller keeps the
    // file where it is.
    constexpr int kMaxAside = 100;
    for (int n = 1; n <= kMaxAside; ++n) {
        std::string name = path + ".bad";
        if (n > 1)
            name.append(".").append(std::to_string(n));
        // lstat does not follow links, so a link of that name, even one whose target is gone,
        // counts as taken.
        struct stat entry {};
        if (::lstat(name.c_str(), &entry) != 0)
            return name;
    }
    return {};
}

}  // namespace

CConfigManager* CConfigManager::GetInstance()
{
    // A function-local static: built on the first call, with initialization the language makes
    // thread-safe.
    static CConfigManager instance;
    return &instance;
}

void CConfigManager::SetPersistent(std::shared_ptr<IConfigPersistent> persistent)
{
    // Used only by the next Init, which releases it after reading.
    m_persistent = std::move(persistent);
}

void CConfigManager::RegisterUIConfig()
{
    const std::wstring appDir = SFGetAppDir();
    // Registration order is the order of the groups and items in the saved document.
    AddString(kUIConfig, L"SnapPath", &SnapPath, appDir + L"/Picture/");
    AddString(kUIConfig, L"VideoPath", &VideoPath, appDir + L"/Video/");
    // A scale of 0 turns off LoadItem's clamping, so these values are taken as stored.
    AddInt(kUIConfig, L"Proportion", &Proportion, 0, 0, 0, 0);
    AddInt(kUIConfig, L"ShowTrace", &ShowTrace, 0, 0, 0, 0);
    AddInt(kUIConfig, L"Language", &Language, 1, 0, 0, 0);
    AddBool(kUIConfig, L"VerticalSyn", &VerticalSyn, false);
    AddInt(kUIConfig, L"SnapFormat", &SnapFormat, 0, 0, 0, 0);
    AddInt(kUIConfig, L"VideoFormat", &VideoFormat, 0, 0, 0, 0);
    AddString(kUIConfig, L"OldPath", &OldPath, L"");
    // The default ends with ';' so SplitTerminated also takes its last extension.
    AddString(kUIConfig, L"strRecordFormat", &strRecordFormat, L".kvx;.kvx_;.avi;.mp4;.ps;.ts;");
    AddInt(kUIConfig, L"VideoLayout", &VideoLayout, 147, 0, 0, 0);
}

ConfigItem& CConfigManager::AddItem(const wchar_t* group, const wchar_t* key)
{
    // Held through unique_ptr, so the returned reference stays valid when m_items grows.
    auto item = std::make_unique<ConfigItem>();
    item->group = group;
    item->key = key;
    m_items.push_back(std::move(item));
    return *m_items.back();
}

void CConfigManager::AddBool(const wchar_t* group, const wchar_t* key, bool* value,
                             bool defaultValue)
{
    ConfigItem& item = AddItem(group, key);
    item.boolValue = value;
    item.boolDefault = defaultValue;
    item.max = 1;
    item.scale = 1;
}

// min and max are in unscaled units: LoadItem clamps to min*scale..max*scale, e.g. min 1, max 10,
// scale 100 gives 100..1000.
void CConfigManager::AddInt(const wchar_t* group, const wchar_t* key, std::int32_t* value,
                            std::int32_t defaultValue, std::int32_t scale, std::int32_t min,
                            std::int32_t max)
{
    ConfigItem& item = AddItem(group, key);
    item.intValue = value;
    item.intDefault = defaultValue;
    item.scale = scale;
    item.min = min;
    item.max = max;
}

void CConfigManager::AddDouble(const wchar_t* group, const wchar_t* key, double* value,
                               double defaultValue)
{
    ConfigItem& item = AddItem(group, key);
    item.doubleValue = value;
    item.doubleDefault = defaultValue;
}

void CConfigManager::AddString(const wchar_t* group, const wchar_t* key, std::wstring* value,
                               const std::wstring& defaultValue)
{
    ConfigItem& item = AddItem(group, key);
    item.stringValue = value;
    item.stringDefault = defaultValue;
}

void CConfigManager::Init()
{
    // Registration happens once, so a second Init reloads without duplicating items.
    if (!m_registered) {
        RegisterUIConfig();
        m_registered = true;
    }
    if (!m_persistent)
        m_persistent = std::make_shared<CConfigXMLPersistImp>(std::string());
    // OldPath is not read as one wide string: the raw stored UTF-8 below is split entry by entry,
    // so the whole list is never held wide.
    for (auto& item : m_items)
        if (item->stringValue != &OldPath)  // split from the stored text below
            LoadItem(*m_persistent, *item);
    m_openedPaths.clear();
    SplitSettingList(m_persistent->ReadUtf8(kUIConfig, L"OldPath"),
                     [this](std::wstring&& path) { m_openedPaths.push_back(CCompactPath::MakeFolder(path)); });
    m_openedPaths.shrink_to_fit();
    // The store's document is a few times the file's size: let go of it
    // once the list holds the folders.
    const bool unreadable = m_persistent->FileUnreadable();
    m_persistent.reset();
    SplitLists();
    // Swapping with an empty string frees the buffer; clear would keep its capacity.
    std::wstring().swap(OldPath);
    // Reset so the notice reflects only this load.
    m_keepUnreadableFile = false;
    m_setAsidePath.clear();
    if (unreadable)
        SetAsideUnreadableFile();
}

const std::vector<std::wstring> CConfigManager::GetOpenedPaths() const
{
    std::vector<std::wstring> paths;
    paths.reserve(m_openedPaths.size());
    for (const CCompactPath::Folder& folder : m_openedPaths)
        paths.push_back(CCompactPath::FolderText(folder));
    return paths;
}

void CConfigManager::SetOpenedPaths(const std::vector<std::wstring>& paths)
{
    m_openedPaths.clear();
    for (const std::wstring& path : paths)
        m_openedPaths.push_back(CCompactPath::MakeFolder(path));
}

void CConfigManager::SetAsideUnreadableFile()
{
    const std::string aside = FreeAsideName(CConfigXMLPersistImp::kSettingsPath);
    // When no free name exists or the rename fails, the flag set below makes SaveLocked refuse to
    // write, so the unreadable file is never overwritten.
    if (!aside.empty() && ::rename(CConfigXMLPersistImp::kSettingsPath, aside.c_str()) == 0) {
        std::error_code error;
        // Made absolute for the notice; on error the relative name is shown.
        const std::filesystem::path absolute = std::filesystem::absolute(aside, error);
        m_setAsidePath = SF_SOFT_BASE::Utf8ToWide(error ? aside : absolute.string());
        return;
    }
    m_keepUnreadableFile = true;
}

std::wstring CConfigManager::GetLoadNotice() const
{
    // A kept file outranks a set-aside one: only one notice is given.
    if (m_keepUnreadableFile)
        return GetLangString(L"The settings file could not be read. It is left as it is, the default settings "
                             L"are used and the changes of this run are not saved.");
    if (m_setAsidePath.empty())
        return {};
    return std::wstring(GetLangString(L"The settings file could not be read. It was kept as:")) + L"\n" +
           m_setAsidePath + L"\n" + GetLangString(L"The default settings are used.");
}

void CConfigManager::LoadItem(IConfigPersistent& store, ConfigItem& item)
{
    const wchar_t* group = item.group.c_str();
    const wchar_t* key = item.key.c_str();
    if (item.boolValue) {
        *item.boolValue = store.ReadBool(group, key, item.boolDefault, 0);
    } else if (item.intValue) {
        std::int32_t value = store.ReadInt(group, key, item.intDefault, 0);
        // Compared as unsigned: with min 0, max 10, scale 1 a stored -3 becomes 4294967293, which
        // is at least hi, so it is set to 10; a stored 5 stays.
        auto min = static_cast<std::uint32_t>(item.min);
        auto max = static_cast<std::uint32_t>(item.max);
        // A scale of 0, or min not below max, leaves the value as read.
        if (item.scale != 0 && min < max) {
            std::uint32_t lo = min * static_cast<std::uint32_t>(item.scale);
            std::uint32_t hi = max * static_cast<std::uint32_t>(item.scale);
            auto unsignedValue = static_cast<std::uint32_t>(value);
            if (unsignedValue <= lo)
                value = static_cast<std::int32_t>(lo);
            else if (unsignedValue >= hi)
                value = static_cast<std::int32_t>(hi);
        }
        *item.intValue = value;
    } else if (item.doubleValue) {
        *item.doubleValue = store.ReadDouble(group, key, item.doubleDefault, 0);
    } else if (item.stringValue) {
        *item.stringValue = store.ReadString(group, key, item.stringDefault);
        // An empty stored string falls back to a non-empty default, so such a setting reads back
        // as its default rather than empty.
        if (item.stringValue->empty() && !item.stringDefault.empty())
            *item.stringValue = item.stringDefault;
    }
}

void CConfigManager::SplitLists()
{
    m_recordFormats.clear();
    // ".KVX;;.mp4;" gives ".kvx" and ".mp4": the empty piece is skipped and each piece is cut to 7
    // characters, so ".verylongext" becomes ".verylo".
    for (std::wstring format : SplitTerminated(strRecordFormat)) {
        if (format.empty())
            continue;  // names no extension
        format.resize(std::min<std::size_t>(format.size(), 7));
        for (auto& c : format)
            c = static_cast<wchar_t>(std::towlower(c));
        m_recordFormats.push_back(format);
    }
}

bool CConfigManager::Save()
{
    // m_saving serializes this with SaveOpenedPaths; both rebuild the text from m_openedPaths and
    // set m_saveNotice.
    std::lock_guard lock(m_saving);
    return SaveLocked(false);
}

void CConfigManager::BeginExitSave()
{
    std::lock_guard lock(m_exitMutex);
    m_exitSaveUnderWay = true;
}

bool CConfigManager::SaveOpenedPaths()
{
    // Marked before m_saving is taken, so a waiting SaveAtExitUnlessTried waits for this save
    // instead of finding none begun.
    BeginExitSave();
    bool saved = false;
    {
        std::lock_guard lock(m_saving);
        saved = SaveLocked(true);
    }
    std::lock_guard lock(m_exitMutex);
    // Set whether or not the write succeeded, so the other thread never writes after this; the
    // notify wakes it to return false.
    m_exitSaveDone = true;
    m_exitText.reset();
    m_exitChanged.notify_all();
    return saved;
}

void CConfigManager::KeepExitText(std::shared_ptr<const std::string> text)
{
    std::lock_guard lock(m_exitMutex);
    m_exitText = std::move(text);
    // The waiter's predicate does not look at the text, so this wake-up leaves it waiting until
    // the save ends or waitMs passes.
    m_exitChanged.notify_all();
}

bool CConfigManager::SaveAtExitUnlessTried(int waitMs)
{
    std::shared_ptr<const std::string> text;
    {
        std::unique_lock lock(m_exitMutex);
        // The save under way holds what the user had: it is left to end.
        m_exitChanged.wait_for(lock, std::chrono::milliseconds(waitMs),
                               [this] { return m_exitSaveDone || !m_exitSaveUnderWay; });
        // False also when no exit save was begun: the predicate holds at once and no text was
        // kept.
        if (m_exitSaveDone || !m_exitText)
            return false;
        // Copying the pointer keeps the string alive after SaveOpenedPaths resets m_exitText.
        text = m_exitText;
        // Set under the lock so the GUI thread's later completion cannot lead to a second write
        // from here.
        m_exitSaveDone = true;
    }
    // Beside the save's own write of the same text, if that is still under
    // way: each goes through a temporary file of its own.
    std::string target;
    int error = 0;
    // Written outside the lock so the GUI thread can still mark its save done meanwhile.
    if (WriteSettingsFile(*text, target, &error))
        return true;
    std::error_code ignored;
    // Only logged; m_saveNotice is left to the thread that owns the settings.
    LogCannotSave(SF_SOFT_BASE::Utf8ToWide(std::filesystem::absolute(target, ignored).string()), error);
    return false;
}

std::string CConfigManager::BuildReadableText()
{
    // Written in one pass with room for the list and the other settings;
    // written again, the oldest folders left out, only when past the bound.
    constexpr std::size_t kOtherSettingsRoom = 64 * 1024;
    // The document holds pointers to m_items, OldPath and m_openedPaths, so each Text below sees
    // the folders dropped since.
    const CSettingsDocument document(m_items, &OldPath, &m_openedPaths);
    std::string text = document.Text(document.ListSizeGuess() + kOtherSettingsRoom);
    // With kMaxSettingsBytes 100 and a text of 130, over is 30; entries taking 12, 12 and 12 bytes
    // drop three (36 reaches 30). The loop repeats while still too large and folders remain.
    while (text.size() > CConfigXMLPersistImp::kMaxSettingsBytes && !m_openedPaths.empty()) {
        const std::size_t over = text.size() - CConfigXMLPersistImp::kMaxSettingsBytes;
        // Freed before dropping so the old and new texts are never held together.
        std::string().swap(text);
        DropOldestOpenedPaths(over);
        text = document.Text(document.ListSizeGuess() + kOtherSettingsRoom);
    }
    return text;
}

void CConfigManager::DropOldestOpenedPaths(std::size_t bytes)
{
    std::size_t dropped = 0;
    std::size_t count = 0;
    std::wstring stored;
    while (dropped < bytes && count < m_openedPaths.size()) {
        stored.clear();
        // Each entry is sized as the save writes it: list escapes, ';' and XML references
        // included.
        AppendSettingText(CCompactPath::FolderText(m_openedPaths[count]), stored, true);
        dropped += CSettingsDocument::ValueSize(stored);
        ++count;
    }
    m_openedPaths.erase(m_openedPaths.begin(), m_openedPaths.begin() + static_cast<std::ptrdiff_t>(count));
    // Accumulates over the loop's passes; SaveLocked resets it for each save.
    m_droppedOpenedPaths += count;
}

bool CConfigManager::WriteSettingsFile(const std::string& text, std::string& target, int* error)
{
    ::mkdir(kConfigFolder, 0755);
    // Through a link (settings kept with the user's other files) the file
    // it names is replaced, and the link stays.
    target = SF_SOFT_BASE::FollowLinks(CConfigXMLPersistImp::kSettingsPath);
    // Written as a whole through a temporary file, so a failed write leaves the old file in place.
    return SF_SOFT_BASE::CAtomicFileWriter::WriteWhole(target, text, error);
}

bool CConfigManager::SaveLocked(bool keepForExit)
{
    // A file that could not be read nor set aside is left untouched.
    if (m_keepUnreadableFile)
        return false;
    m_droppedOpenedPaths = 0;
    m_saveNotice.clear();
    // Const and shared, so the exit thread can write the same text without copying it.
    auto text = std::make_shared<const std::string>(BuildReadableText());
    // Kept before writing, so if this write stalls the other thread can write it.
    if (keepForExit)
        KeepExitText(text);
    std::string target;
    int error = 0;
    const bool written = WriteSettingsFile(*text, target, &error);
    // The folder-count notice is given only for a written file.
    if (written && m_droppedOpenedPaths > 0)
        m_saveNotice = LogOpenedPathsLeftOut(m_droppedOpenedPaths);
    if (written)
        return true;
    NoteSaveFailure(target, error);
    return false;
}

void CConfigManager::NoteSaveFailure(const std::string& target, int error)
{
    std::error_code ignored;
    const std::wstring text =
        LogCannotSave(SF_SOFT_BASE::Utf8ToWide(std::filesystem::absolute(target, ignored).string()), error);
    // A folder the user may not write to was told at start.
    if (error != EACCES && error != EPERM && error != EROFS)
        m_saveNotice = text;
}
