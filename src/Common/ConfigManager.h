#pragma once

#include "Common/ConfigItem.h"
#include "Common/IConfigPersistent.h"
#include "FileIndex/CompactPath.h"

#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The program's settings: live variables bound to (group, key) entries of
// "Config/config.xml", loaded by Init at start and written by Save at exit.
class CConfigManager {
public:
    CConfigManager() = default;
    CConfigManager(const CConfigManager&) = delete;
    CConfigManager& operator=(const CConfigManager&) = delete;

    // The process-wide registry.
    static CConfigManager* GetInstance();

    // The store the next Init reads from (and lets go of); without one Init
    // reads "Config/config.xml".
    void SetPersistent(std::shared_ptr<IConfigPersistent> persistent);
    // Registers the program's settings (once), loads every setting, and splits OldPath and
    // strRecordFormat into their lists (OldPath stays empty: the save writes the list). A settings file that cannot be read
    // is renamed aside ("config.xml.bad", or ".bad.2" and on when taken).
    void Init();
    // Writes every setting, OldPath from the opened paths, to
    // "Config/config.xml" (creating "Config"); false when it was not written.
    // The file stays within what Init reads: opened paths beyond it (past
    // tens of thousands of long folder names) are left out from the first
    // (the oldest remembered) and the error output says how many.
    // An unreadable file that could not be set aside is never overwritten.
    bool Save();
    // Marks the save at exit as begun on the thread that owns the settings
    // (before the folders are rebuilt for it): SaveAtExitUnlessTried waits
    // for it.
    void BeginExitSave();
    // The save at exit from another thread while the GUI thread may be
    // stuck: writes the text the save at exit took, never the live
    // settings, which the GUI thread may be changing. A save at exit under
    // way is given up to waitMs to end; when it took its text but has not
    // written it by then, the text is written here. False, nothing written,
    // when that save has ended, or none was begun or it took no text in
    // time (the file then keeps what it held).
    bool SaveAtExitUnlessTried(int waitMs);
    // What the user is to be told about the settings file Init met, in the
    // current language: empty when it loaded or was missing.
    std::wstring GetLoadNotice() const;
    // Used by the main window when it closes: the same as Save, as the save
    // at exit; the text it writes is kept for SaveAtExitUnlessTried.
    bool SaveOpenedPaths();
    // What the user is to be told about the last save: folders left out, or
    // why it failed (empty when it was whole, or when the folder cannot be
    // written to at all, which the start already told).
    std::wstring GetSaveNotice() const { return m_saveNotice; }

    void RegisterUIConfig();
    void AddBool(const wchar_t* group, const wchar_t* key, bool* value, bool defaultValue);
    void AddInt(const wchar_t* group, const wchar_t* key, std::int32_t* value,
                std::int32_t defaultValue, std::int32_t scale, std::int32_t min, std::int32_t max);
    void AddDouble(const wchar_t* group, const wchar_t* key, double* value, double defaultValue);
    void AddString(const wchar_t* group, const wchar_t* key, std::wstring* value,
                   const std::wstring& defaultValue);

    // The folders and files open at the last exit (OldPath split at ";"),
    // the oldest remembered first, each held compactly (the list runs to tens
    // of MB) and shared with the file index's records of that folder.
    std::vector<CCompactPath::Folder>& GetOpenedFolders() { return m_openedPaths; }
    // The same as text.
    const std::vector<std::wstring> GetOpenedPaths() const;
    void SetOpenedPaths(const std::vector<std::wstring>& paths);
    // The recording extensions (strRecordFormat split at ";", empty entries
    // skipped, each cut to 7 characters and lower-cased). Its address stays
    // the same for the run.
    const std::list<std::wstring>& GetRecordFormats() const { return m_recordFormats; }
    const std::vector<std::unique_ptr<ConfigItem>>& GetItems() const { return m_items; }

    // Live values of the UIConfig group.
    std::wstring strRecordFormat;
    std::wstring OldPath;
    std::wstring SnapPath;
    std::wstring VideoPath;
    std::int32_t Proportion = 0;
    std::int32_t ShowTrace = 0;
    std::int32_t Language = 0;
    bool VerticalSyn = false;
    std::int32_t SnapFormat = 0;
    std::int32_t VideoFormat = 0;
    std::int32_t VideoLayout = 147;

private:
    void NoteSaveFailure(const std::string& target, int error);
    // A new item of the group and key at the end of the list.
    ConfigItem& AddItem(const wchar_t* group, const wchar_t* key);
    void LoadItem(IConfigPersistent& store, ConfigItem& item);
    void SplitLists();
    void SetAsideUnreadableFile();
    // The document text, within the size the loader reads: the oldest
    // opened paths are left out when all of them would not fit.
    std::string BuildReadableText();
    // Leaves out the oldest opened paths that take at least bytes in the text.
    void DropOldestOpenedPaths(std::size_t bytes);
    bool SaveLocked(bool keepForExit);
    void KeepExitText(std::shared_ptr<const std::string> text);
    // Writes text over the settings file; *error gets the errno of a failure.
    static bool WriteSettingsFile(const std::string& text, std::string& target, int* error);

    std::mutex m_saving;
    // The save at exit: the text the close took, until either thread has
    // written it (m_exitSaveDone).
    std::mutex m_exitMutex;
    std::condition_variable m_exitChanged;
    std::shared_ptr<const std::string> m_exitText;
    bool m_exitSaveDone = false;
    bool m_exitSaveUnderWay = false;
    bool m_registered = false;
    bool m_keepUnreadableFile = false;
    std::wstring m_setAsidePath;  // where an unreadable file was put
    std::size_t m_droppedOpenedPaths = 0;  // left out by the last save
    std::wstring m_saveNotice;
    std::shared_ptr<IConfigPersistent> m_persistent;
    std::vector<CCompactPath::Folder> m_openedPaths;
    std::list<std::wstring> m_recordFormats;
    std::vector<std::unique_ptr<ConfigItem>> m_items;
};
