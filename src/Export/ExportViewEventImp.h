/*
 * Declares the export page object. It receives view, tree, date-time, spinner and combo events and
 * implements IExportView, so the UI logic calls back into the same object. It shares ownership of
 * the player view, the time line and three logics. It keeps raw pointers to its controls and only
 * a weak pointer to the host. Because it derives from enable_shared_from_this, shared_from_this
 * works only once a boost::shared_ptr owns the object, and the static Create returns one.
 */
#pragma once

#include <array>
#include <deque>
#include <functional>
#include <list>
#include <string>

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "Common/GroupItems.h"
#include "Export/IExportView.h"
#include "FileIndex/FileIndexTypes.h"
#include "Widgets/SFControlEvents.h"
#include "Widgets/SFTreeCtrl.h"
#include "Widgets/SFViewEvent.h"

// Forward declarations are enough because this header names these types only through pointers,
// references and shared pointers.
class CExportSimplePlayerViewEventImp;
class CExportTimeLineViewEventImp;
class CExportViewExportLogic;
class CExportViewPlayLogic;
class CExportViewUILogic;
class CFileManager;
class CSFComboBox;
class CSFDateTimeCtrl;
class CSFNumSpiner;
class CSFStatic;
class CSFTreeCtrl;
class CSFView;
class IFileIndexService;
class IPageHost;
struct _SF_SYSTEMTIME;

// The "Export File" page: the file tree, the small player, the time line,
// the export settings and the run controls. Work with files, playback and
// export is done by its UI logic; the page turns input into calls on it and
// shows what it is told.
class CExportViewEventImp : public ISFViewEvent,
                            public ISFTreeCtrlEvent,
                            public ISFDateTimeCtrlEvent,
                            public ISFNumSpinerEvent,
                            public ISFComboBoxEvent,
                            public IExportView,
                            public boost::enable_shared_from_this<CExportViewEventImp> {
    SF_DECLARE_MESSAGE_MAP()

public:
    // The date, time and spinner ids are consecutive, from 319 to 325. The start and end dates are
    // 319 and 320, the start and end times 321 and 322, and the hours, minutes and seconds
    // spinners 323 to 325.
    enum ControlId {
        kPageId = 116,
        kFormatComboId = 318,
        kStartDateId = 319,
        kEndDateId = 320,
        kStartTimeId = 321,
        kEndTimeId = 322,
        kHoursId = 323,
        kMinutesId = 324,
        kSecondsId = 325,
        kTreeId = 326,
        kExportResultMessage = 2002,
    };
    static constexpr int kPageNumber = 3;
    static constexpr int kTabId = 172;
    // A length limit, as a std::size_t count, for the export folder.
    static constexpr std::size_t kMaxFolderLength = 200;
    // Asks for the export folder; false when cancelled.
    using FolderChooser = std::function<bool(std::wstring& folder)>;

    static boost::shared_ptr<CExportViewEventImp> Create(const boost::shared_ptr<IPageHost>& mainFrame);
    explicit CExportViewEventImp(const boost::shared_ptr<IPageHost>& mainFrame);
    ~CExportViewEventImp() override;

    // ISFViewEvent
    int OnCreate() override;
    // Empty: the view's destroy event does no work on this page.
    void OnDestroy() override {}
    void OnSize(UINT type, int cx, int cy) override;
    // ISFTreeCtrlEvent
    void OnItemDbClick(void* item, tagPOINT& point) override;
    // Ignores both arguments and returns 1 for every click.
    int OnItemClick(void*, UINT) override { return 1; }
    void OnItemCheckStateChanged(void* item, int checked) override;
    void OnItemCheckBoxClick(void* item, UINT checkable) override;
    // ISFComboBoxEvent
    void SelectChanged(int id, int index) override;

    // The main window and its file logic.
    CSFView* GetView() const { return m_view; }
    void FillFileTree(boost::shared_ptr<std::list<_GROUP_FILE_INFO>> groups);
    void AddFiles(boost::shared_ptr<std::list<_SINGLE_FILE_INFO>> files);
    void UpdateFileManager(const boost::shared_ptr<IFileIndexService>& fileIndex);
    void SetFileManager(boost::shared_ptr<CFileManager>& fileManager);
    void ProcDestroy();
    boost::shared_ptr<CExportSimplePlayerViewEventImp> GetSimplePlayerView() const { return m_player; }

    // The tab bar.
    void CloseAll();
    int IsExporting() const;
    void DeleteSelectedItem(boost::shared_ptr<std::list<_GROUP_FILE_INFO>>& items);
    boost::shared_ptr<std::list<_GROUP_FILE_INFO>> GetCheckedChannelNames();
    boost::shared_ptr<std::list<_GROUP_FILE_INFO>> GetHilightCheckedChannelNames();

    // IExportView: the UI logic.
    CSFVideoWindow* GetVideoWindow() override;
    boost::shared_ptr<IExportTimeLine> GetTimeLineView() override;
    void SetTreeCheckable(int enable) override;
    // The group, key and kind locate a group item and a date item under it. The channelKey then
    // picks a channel under that date, following the group, date, channel nesting of the Find
    // helpers.
    void SetTreeItemCheck(const std::wstring& group, int key, int channelKey, int kind, int check) override;
    void SetTreeItemHilight(const std::wstring& group, int key, int channelKey, int kind, int hilight) override;
    void SetCutTime(unsigned int time, int which) override;
    void ShowPlaying(int lineId) override;
    void ResetPlayButton() override;
    void ResetAfterExport() override;
    void PostNoExportFile() override;
    void PostFileTooLarge() override;
    void PostCannotExport(const std::vector<std::wstring>& fileNames, ExportRefusal reason) override;
    void PostExportFailed(const std::wstring& folder) override;
    void PostNothingPlayable(const std::wstring& fileName) override;
    void PostRecordingUnreadable(const std::wstring& fileName, int clipsWritten,
                                 const std::wstring& folder) override;
    void OnExportStarted() override;
    void OnExportFinished() override;
    void OnExportStopped() override;
    void SetExportProgress(int percent) override;
    void SetPrepareProgress(int percent) override;
    // The bar tells how much of the span is prepared.
    bool IsPreparingExport() const { return m_preparing; }
    void DisableExportButton() override;

    // The player view and the time line.
    void OnExportButton(int start);
    void PauseFromPlayer();
    int SetPlaySpeed(float speed);
    boost::shared_ptr<CExportViewUILogic> GetUILogic() const { return m_uiLogic; }
    boost::shared_ptr<CExportTimeLineViewEventImp> GetTimeLine() const { return m_timeLine; }
    void OnCutTimeChanged(unsigned int time, int which);
    void OnExportResultMsg(WPARAM wParam, LPARAM lParam);

    // Seams and views for tests and the main window.
    void SetFolderChooser(FolderChooser chooser) { m_chooseFolder = std::move(chooser); }
    CSFTreeCtrl* GetTree() const { return m_tree; }
    CSFComboBox* GetFormatCombo() const { return m_formatCombo; }
    // std::array operator[] does no bounds check, so the index must be 0 to 2 in the order hours,
    // minutes, seconds.
    CSFNumSpiner* GetSpinner(int index) const { return m_spinners[std::size_t(index)]; }
    // Unchecked index 0 to 3, in the order of m_pickers: start date, start time, end date, end
    // time.
    CSFDateTimeCtrl* GetPicker(int index) const { return m_pickers[std::size_t(index)]; }
    int AreControlsEnabled() const { return m_controlsEnabled; }
    // The channel key of a channel item (-1 for other items).
    int ChannelKeyOf(void* item) const;

private:
    void ShowPreparing(bool preparing);
    void CreateView(void* parentWindow);
    void CreateLogics();
    void CreateControls();
    void CreateLabels();
    void CreatePickers();
    void CreateSpinners();
    void ResetTimePickers();
    void ShowBusyMessage();
    bool NothingToClose() const;
    void StartClosing();
    void PostExportResult(int code);
    void PostNamedResult(const wchar_t* text, const std::wstring& names);
    std::wstring ItemText(void* item, int size) const;
    bool IsChannelItem(void* item) const;
    // The top level is matched by the item's DWORD data. Dates are matched by dayKey under a group
    // item, and channels by channelKey under a date item.
    void* FindTopItemByData(DWORD data) const;
    void* FindDateItem(void* group, int dayKey) const;
    void* FindChannelItem(void* date, int channelKey) const;
    void* InsertGroupItem(const std::wstring& group);
    void* InsertDateItem(void* group, int dayKey);
    bool AllChildrenChecked(void* parent) const;
    bool AnyChildChecked(void* parent) const;
    void CheckChildren(void* parent, int check);
    void HilightChildren(void* parent, int hilight);
    // Returns the group and date items through the two pointer references, with a bool result.
    bool FindItems(const std::wstring& group, int key, int kind, void*& groupItem, void*& dateItem) const;
    boost::shared_ptr<std::list<_GROUP_FILE_INFO>> CheckedItems(bool hilightedOnly);
    // Joins a date picker and a time picker into one 32-bit time. With the m_pickers order, the
    // span start comes from (0, 1) and the end from (2, 3).
    std::uint32_t PickerTime(int dateIndex, int timeIndex) const;
    void SetPickers(unsigned int time, int which);

    // Shared owners of the player view, the time line and the three logics.
    boost::shared_ptr<CExportSimplePlayerViewEventImp> m_player;
    boost::shared_ptr<CExportTimeLineViewEventImp> m_timeLine;
    boost::shared_ptr<CExportViewUILogic> m_uiLogic;
    boost::shared_ptr<CExportViewPlayLogic> m_playLogic;
    boost::shared_ptr<CExportViewExportLogic> m_exportLogic;
    // Raw control pointers stay null until the page builds its window and controls, so nothing may
    // use them before then.
    CSFView* m_view = nullptr;
    CSFTreeCtrl* m_tree = nullptr;
    CGroupItems m_groups;
    // Twelve label slots, all null until the labels are created.
    std::array<CSFStatic*, 12> m_labels{};
    CSFComboBox* m_formatCombo = nullptr;
    std::array<CSFDateTimeCtrl*, 4> m_pickers{};  // start date, start time, end date, end time
    std::array<CSFNumSpiner*, 3> m_spinners{};    // hours, minutes, seconds
    // Weak, so the page does not keep its host alive. It must be locked before each use and may
    // then be empty.
    boost::weak_ptr<IPageHost> m_mainFrame;
    // Close state, kept as int and bool flags, that starts cleared.
    int m_closing = 0;
    // Starts at 1, meaning the controls begin enabled.
    int m_controlsEnabled = 1;
    int m_leavePending = 0;
    bool m_closeReported = false;
    // The value IsPreparingExport reports.
    bool m_preparing = false;
    // Replaceable through SetFolderChooser.
    FolderChooser m_chooseFolder;
    // A deque, so named messages can be kept in the order they were queued.
    std::deque<std::wstring> m_namedResults;  // messages naming files, still to show
};
