/*
 * Builds and drives the export page: a file tree of groups, dates and channels plus single ".kvx"
 * files, a format combo, date and time pickers, interval spinners, a player and a time line.
 * Create makes the view and wires the UI, play and export logics; OnCreate then builds the child
 * controls. Tree clicks, cut-time changes and the export button are passed to the UI logic, which
 * calls back into the Set… and On… methods to update checks, highlights, pickers and progress.
 * Export results are posted as window messages to the page's own window and shown by
 * OnExportResultMsg, with texts that name files queued in m_namedResults in posting order. A close
 * (ProcDestroy) or a leave (CloseAll) that cannot finish at once starts closing and is completed
 * later by ResetAfterExport.
 */
#include "Export/ExportViewEventImp.h"

#include <algorithm>
#include <cwctype>
#include <vector>

#include <boost/make_shared.hpp>

#include "Common/FileTreeLabels.h"
#include "Base/PostTask.h"
#include "Base/SFDateTime.h"
#include "Common/LangString.h"
#include "Common/SaveFolders.h"
#include "Common/UserMessages.h"
#include "Export/ExportSimplePlayerViewEventImp.h"
#include "Export/ExportTimeLineViewEventImp.h"
#include "Export/ExportViewExportLogic.h"
#include "Export/ExportViewPlayLogic.h"
#include "Export/ExportViewUILogic.h"
#include "Export/LocalTimeFields.h"
#include "FileIndex/FileIndexTypes.h"
#include "PageServices/FileIndexService.h"
#include "PageServices/PageHost.h"
#include "Widgets/PageComboStyle.h"
#include "Widgets/FileTreeStyle.h"
#include "Widgets/SFApplication.h"
#include "Widgets/SFButton.h"
#include "Widgets/SFComboBox.h"
#include "Widgets/SFCustomEvent.h"
#include "Widgets/SFDateTimeCtrl.h"
#include "Widgets/SFDialogEvent.h"
#include "Widgets/SFNumSpiner.h"
#include "Widgets/SFProgressCtrl.h"
#include "Widgets/SFStatic.h"
#include "Widgets/SFSystemTime.h"
#include "Widgets/SFTreeCtrl.h"
#include "Widgets/SFView.h"
#include "Widgets/SFWidgetFactory.h"
#include "Widgets/SkinStyles.h"
#include "Widgets/SkinTextColour.h"

using namespace LumivexBase;

namespace {

constexpr DWORD kChild = 0x50010000;
// Passed to ExpandTreeItem for each group and date that FillFileTree fills.
constexpr int kExpand = 2;
// Kinds of tree entry understood by FindItems, SetTreeItemCheck and SetTreeItemHilight: a whole
// day of a group, one channel of a day, or a single file found by its file id.
constexpr int kKindDay = 0;
constexpr int kKindChannel = 1;
constexpr int kKindSingle = 2;
// Row width, in characters, of the record SFShowFileDialog fills; ChooseFolderByDialog gives it
// four rows and reads the folder from the third.
constexpr int kFolderRow = 520;

// Indexes into kLabelTexts and m_labels; the enum, the text array and the label array must keep
// the same order and count.
enum Label { kVideoPreview, kFiles, kSetup, kExportFormat, kStartDate, kStartTime, kEndDate, kEndTime,
             kInterval, kHours, kMinutes, kSeconds };
// The English keys given to GetLangString for each label, in Label order.
const wchar_t* const kLabelTexts[] = {L"Video Preview", L"Files", L"Setup", L"Export Format", L"Start Date",
                                      L"Start Time", L"End Date", L"End Time", L"Interval", L"h", L"m", L"s"};
// Indexes into m_pickers; SetPickers chooses a start or an end pair of them from its which
// argument.
enum Picker { kPickStartDate, kPickStartTime, kPickEndDate, kPickEndTime };

// Export-result texts by code.
const wchar_t* const kResultTexts[] = {L"No export file!", L"Export the end!", L"Export failed!",
                                       L"File is too large, export failed!"};
// Results that name files (kept in order until shown).
constexpr WPARAM kNamedResult = 4;
// Said before an export for the recordings the chosen format cannot be made
// of, by ExportRefusal; %1 stands for their names, joined by "\", \"".
const wchar_t* const kRefusalTexts[] = {
    L"\"%1\" cannot be exported as KVX: a part of an MP4 or AVI file does not play without the rest of "
    L"the file. Choose AVI, JPG or BMP.",
    L"\"%1\" cannot be exported: only H.264 and H.265 video can be cut to the chosen span."};
const wchar_t* const kNothingPlayableText = L"Export failed! Nothing in the span of \"%1\" plays.";
// %1 the recording, %2 how many clips were written, %3 their folder.
const wchar_t* const kUnreadableText = L"Export failed! \"%1\" could not be read; %2 clips were written in \"%3\".";

// Replaces only the first occurrence of mark and always removes two characters, so it is meant for
// marks of the form "%1"; a mark that is absent leaves the text unchanged.
void ReplaceMark(std::wstring& text, const wchar_t* mark, const std::wstring& by)
{
    const std::size_t at = text.find(mark);
    if (at != std::wstring::npos)
        text.replace(at, 2, by);
}

// Lowercases each wide character with towlower, so the comparison that follows ignores case, e.g.
// ".KVX" becomes ".kvx".
std::wstring Lower(std::wstring text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return wchar_t(std::towlower(c)); });
    return text;
}

tagRECT Rect(int left, int top, int right, int bottom)
{
    return tagRECT{left, top, right, bottom};
}

// Shows the system folder dialog and copies the chosen folder out of the record; a cancelled
// dialog returns false and leaves folder unchanged.
bool ChooseFolderByDialog(void* parent, std::wstring& folder)
{
    std::vector<wchar_t> record(4 * kFolderRow, L'\0');
    wchar_t title[256] = {};
    if (!SFShowFileDialog(record.data(), title, 256, 0, 0, nullptr, 0, 0x800206, nullptr, parent))
        return false;
    // The folder is read from the start of the third row (offset 2 * 520) and runs up to the first
    // null character.
    folder = record.data() + 2 * kFolderRow;
    return true;
}

}  // namespace

// Routes kExportResultMessage, which PostExportResult sends, to OnExportResultMsg on the page's UI
// thread.
SF_BEGIN_MESSAGE_MAP(CExportViewEventImp)
SF_ON_UI_MESSAGE(CExportViewEventImp::kExportResultMessage, OnExportResultMsg)
SF_END_MESSAGE_MAP()

// ---- creation and layout ----

boost::shared_ptr<CExportViewEventImp> CExportViewEventImp::Create(const boost::shared_ptr<IPageHost>& mainFrame)
{
    // The page must be owned by a shared pointer before CreateLogics, because CreateLogics calls
    // shared_from_this.
    auto page = boost::make_shared<CExportViewEventImp>(mainFrame);
    // The main window is a dialog event object; its window parents the page.
    auto* frameEvents = dynamic_cast<ISFDialogEvent*>(mainFrame.get());
    // When the host is not a dialog event object, the view is created without a parent window.
    page->CreateView(frameEvents ? frameEvents->GetUIWnd() : nullptr);
    page->CreateLogics();
    return page;
}

CExportViewEventImp::CExportViewEventImp(const boost::shared_ptr<IPageHost>& mainFrame) : m_mainFrame(mainFrame)
{
}

CExportViewEventImp::~CExportViewEventImp() = default;

void CExportViewEventImp::CreateView(void* parentWindow)
{
    m_view = SFCreateView(this);
    m_view->SetBackground(L"bg_monitor.png");
    m_view->SetBGClr(0xd0dae3);
    // Created with kPageId; its child controls are made later in OnCreate.
    m_view->Create(nullptr, L"Export", 0x40000000, Rect(0, 0, 800, 600), parentWindow, kPageId);
}

void CExportViewEventImp::CreateLogics()
{
    // All three logics are made before any link is set, so each setter gets a live object. The UI
    // logic holds the page, the play logic and the export logic; the play logic reports to the UI
    // logic, and the export logic uses the UI logic as its listener.
    m_uiLogic = boost::make_shared<CExportViewUILogic>();
    m_playLogic = boost::make_shared<CExportViewPlayLogic>();
    m_exportLogic = boost::make_shared<CExportViewExportLogic>();
    m_uiLogic->SetPage(shared_from_this());
    m_uiLogic->SetPlayLogic(m_playLogic);
    m_uiLogic->SetExportLogic(m_exportLogic);
    m_playLogic->SetUILogic(m_uiLogic);
    m_exportLogic->SetListener(m_uiLogic);
}

int CExportViewEventImp::OnCreate()
{
    // The player is made first and the time line last; ResetTimePickers must follow
    // CreateControls, because CreatePickers, called from CreateControls, is what creates the
    // pickers it fills.
    m_player = CExportSimplePlayerViewEventImp::Create(shared_from_this(), GetUIWnd());
    CreateControls();
    ResetTimePickers();
    CreateSpinners();
    m_timeLine = CExportTimeLineViewEventImp::Create(shared_from_this(), GetUIWnd());
    return 1;
}

void CExportViewEventImp::CreateControls()
{
    UITreeCtrlStyle treeStyle = SFFileTreeStyle();
    treeStyle.str4 = L"434343";  // a darker ground than the other pages' trees
    m_tree = SFCreateTreeCtrl(this);
    m_tree->SetSkin(&treeStyle);
    m_tree->Create(0x10000004, Rect(0, 0, 300, 300), GetUIWnd(), kTreeId, 1);
    m_tree->ShowWindow(1);
    CreateLabels();

    ImageComboBoxStyle comboStyle = SFPageComboStyle();
    m_formatCombo = SFCreateComboBox(this);
    m_formatCombo->SetSkin(&comboStyle);
    m_formatCombo->Create(0x50010003, Rect(0, 0, 100, 200), GetUIWnd(), kFormatComboId);
    // The order of these strings fixes the combo indexes that SelectChanged tests (2 is KVX, 3 is
    // AVI) and that StartExport receives: JPG 0, BMP 1, KVX 2, AVI 3. These are not the ExportType
    // numbers.
    for (const wchar_t* format : {L"JPG", L"BMP", L"KVX", L"AVI"})
        m_formatCombo->AddString(format);
    m_formatCombo->SetCurSel(0);
    CreatePickers();
}

void CExportViewEventImp::CreateLabels()
{
    for (std::size_t i = 0; i < m_labels.size(); ++i) {
        m_labels[i] = SFCreateStatic(nullptr);
        m_labels[i]->Create(GetLangString(kLabelTexts[i]), 0x10010000, Rect(0, 0, 50, 24), GetUIWnd(), UINT(-1));
        m_labels[i]->SetTextAlignFlag(0x24);
        m_labels[i]->SetTextColor(kSkinTextColour);
    }
    // Only the three section headings are bold; the field labels keep the normal weight.
    for (Label bold : {kVideoPreview, kFiles, kSetup})
        m_labels[bold]->SetTextBold(1);
}

void CExportViewEventImp::CreatePickers()
{
    ImageDateTimeStyle style;
    style.str0 = L"bg_time_noal.png";
    style.str1 = L"bg_time_noal.png";  // the dates take typed input as the times do
    style.str2 = L"0,0,100,24";
    style.str3 = L"0,24,100,24";
    style.str4 = L"0,48,100,24";
    style.str5 = L"0,72,100,24";
    style.str10 = L"80,0,20,24";
    style.str11 = L"80,12,20,12";
    style.str12 = L"80,0,20,12";
    // Date pickers are created with the second argument 1 and time pickers with 0, and they get
    // different skin fields.
    for (Picker date : {kPickStartDate, kPickEndDate}) {
        m_pickers[date] = SFCreateDateTimeCtrl(this, 1);
        m_pickers[date]->SetSkin(&style);
        m_pickers[date]->Create(kChild, Rect(0, 0, 100, 24), GetUIWnd(),
                                date == kPickStartDate ? kStartDateId : kEndDateId);
    }
    // The same style object is refilled with these time-picker fields after both date pickers have
    // been created and skinned.
    const wchar_t* timeFields[] = {L"bg_time_noal.png", L"bg_time_noal.png", L"0,0,100,24", L"0,0,100,24",
                                   L"0,24,100,24",     L"0,72,100,24",     L"0,0,100,24", L"0,0,100,24",
                                   L"0,48,100,24",     L"0,72,100,24"};
    std::wstring* fields[] = {&style.str0, &style.str1, &style.str2, &style.str3, &style.str4,
                              &style.str5, &style.str6, &style.str7, &style.str8, &style.str9};
    for (std::size_t i = 0; i < std::size(fields); ++i)
        *fields[i] = timeFields[i];
    for (Picker time : {kPickStartTime, kPickEndTime}) {
        m_pickers[time] = SFCreateDateTimeCtrl(this, 0);
        m_pickers[time]->SetSkin(&style);
        m_pickers[time]->Create(kChild, Rect(0, 0, 100, 24), GetUIWnd(),
                                time == kPickStartTime ? kStartTimeId : kEndTimeId);
    }
}

void CExportViewEventImp::CreateSpinners()
{
    ImageNumSpinerStyle style;
    style.str0 = L"spiner_time_normal.png";
    style.str1 = style.str2 = L"down_button_normal.png";
    style.str3 = L"down_button_press.png";
    style.str4 = L"down_button_disable.png";
    style.str8 = style.str9 = L"up_button_normal.png";
    style.str10 = L"up_button_press.png";
    style.str11 = L"up_button_disable.png";
    // m_spinners holds hours, minutes and seconds in that order; OnExportButton relies on this
    // order to weigh them as 3600, 60 and 1.
    const int ids[] = {kHoursId, kMinutesId, kSecondsId};
    const int maxima[] = {23, 59, 59};
    // The default interval is 0 h 0 m 6 s, so an untouched page exports with an interval of 6
    // seconds.
    const int defaults[] = {0, 0, 6};
    for (std::size_t i = 0; i < m_spinners.size(); ++i) {
        m_spinners[i] = SFCreateNumSpiner(this);
        m_spinners[i]->SetSkin(&style);
        m_spinners[i]->Create(L"", Rect(0, 0, 60, 24), GetUIWnd(), UINT(ids[i]));
        m_spinners[i]->SetRange(0, maxima[i]);
        m_spinners[i]->SetCurrentNum(defaults[i]);
        m_spinners[i]->ShowWindow(1);
        m_spinners[i]->SetCircleStep(1);
    }
}

void CExportViewEventImp::ResetTimePickers()
{
    SF_SOFT_BASE::CSFDateTime now;
    now.Now();
    // Both the start and the end pickers show the current time, so before the user picks anything
    // the span is empty: begin equals end.
    SetPickers(now.ToTime(), 0);
    SetPickers(now.ToTime(), 1);
}

// Positions are taken from the right and bottom edges: the file tree, the setup labels, the
// pickers and the spinners sit in a column starting 385 px from the right, the player fills the
// left area down to 150 px above the bottom, and the time line spans the last 100 px at full
// width.
void CExportViewEventImp::OnSize(UINT, int cx, int cy)
{
    const int w = cx;
    const int h = cy;
    // Skips controls that do not exist yet, since OnSize can run before OnCreate has made them
    // all.
    auto move = [](auto* control, tagRECT rect) {
        if (control)
            control->MoveWindow(&rect);
    };
    if (m_player)
        move(m_player->GetView(), Rect(30, 50, w - 430, h - 150));
    move(m_labels[kVideoPreview], Rect(30, 13, 110, 37));
    move(m_tree, Rect(w - 385, 50, w - 45, h - 350));
    move(m_labels[kFiles], Rect(w - 385, 13, w - 305, 37));
    move(m_labels[kSetup], Rect(w - 385, h - 337, w - 305, h - 313));
    move(m_labels[kExportFormat], Rect(w - 385, h - 300, w - 305, h - 276));
    move(m_formatCombo, Rect(w - 300, h - 300, w - 200, h - 278));
    move(m_labels[kStartDate], Rect(w - 385, h - 263, w - 335, h - 239));
    move(m_pickers[kPickStartDate], Rect(w - 330, h - 263, w - 230, h - 239));
    move(m_labels[kStartTime], Rect(w - 215, h - 263, w - 165, h - 239));
    move(m_pickers[kPickStartTime], Rect(w - 160, h - 263, w - 60, h - 239));
    move(m_labels[kEndTime], Rect(w - 215, h - 226, w - 165, h - 202));
    move(m_pickers[kPickEndTime], Rect(w - 160, h - 226, w - 60, h - 202));
    move(m_labels[kEndDate], Rect(w - 385, h - 226, w - 335, h - 202));
    move(m_pickers[kPickEndDate], Rect(w - 330, h - 226, w - 230, h - 202));
    move(m_labels[kInterval], Rect(w - 385, h - 189, w - 335, h - 165));
    move(m_spinners[0], Rect(w - 330, h - 189, w - 270, h - 165));
    move(m_labels[kHours], Rect(w - 265, h - 189, w - 235, h - 165));
    move(m_spinners[1], Rect(w - 233, h - 189, w - 173, h - 165));
    move(m_labels[kMinutes], Rect(w - 165, h - 189, w - 135, h - 165));
    move(m_spinners[2], Rect(w - 133, h - 189, w - 73, h - 165));
    move(m_labels[kSeconds], Rect(w - 65, h - 189, w - 35, h - 165));
    if (m_timeLine)
        move(m_timeLine->GetView(), Rect(0, h - 100, w, h));
}

// ---- file tree ----

int CExportViewEventImp::ChannelKeyOf(void* item) const
{
    // Channel items store their channel key as item data; any item that is not a channel gives -1.
    return IsChannelItem(item) ? int(m_tree->GetItemData(item)) : -1;
}

bool CExportViewEventImp::IsChannelItem(void* item) const
{
    // A channel is the only item three levels deep (group, date, channel), so it is the only item
    // whose parent also has a parent.
    void* date = m_tree->GetParentItem(item);
    return date && m_tree->GetParentItem(date);
}

std::wstring CExportViewEventImp::ItemText(void* item, int size) const
{
    // Reads at most size characters into a buffer that is one character longer and zero-filled, so
    // the text always ends in a null even if it is cut short.
    std::vector<wchar_t> text(std::size_t(size) + 1, L'\0');
    m_tree->GetTreeItemText(item, text.data(), size);
    return text.data();
}

void* CExportViewEventImp::FindTopItemByData(DWORD data) const
{
    // Only top-level items without children are matched, which skips group items. Single files
    // carry their file id as item data.
    for (void* item = m_tree->GetChildItem(SF_TVI_ROOT); item; item = m_tree->GetNextSiblingItem(item))
        if (m_tree->GetItemData(item) == data && !m_tree->ItemHasChildren(item))
            return item;
    return nullptr;
}

void* CExportViewEventImp::FindDateItem(void* group, int dayKey) const
{
    for (void* date = m_tree->GetChildItem(group); date; date = m_tree->GetNextSiblingItem(date))
        if (m_tree->GetItemData(date) == DWORD(dayKey))
            return date;
    return nullptr;
}

void* CExportViewEventImp::FindChannelItem(void* date, int channelKey) const
{
    for (void* channel = m_tree->GetChildItem(date); channel; channel = m_tree->GetNextSiblingItem(channel))
        if (ChannelKeyOf(channel) == channelKey)
            return channel;
    return nullptr;
}

// Groups stay above the single files, in the order they came.
void* CExportViewEventImp::InsertGroupItem(const std::wstring& group)
{
    // Walks the top level: it remembers the last group, which has children, and stops at the first
    // single file. The new group then goes after that last group, or first if no group comes
    // before the files. With [G1, G2, f1] it goes after G2; with no single files it is appended
    // last.
    void* after = SF_TVI_LAST;
    void* lastGroup = nullptr;
    for (void* item = m_tree->GetChildItem(SF_TVI_ROOT); item; item = m_tree->GetNextSiblingItem(item)) {
        if (m_tree->ItemHasChildren(item)) {
            lastGroup = item;
            continue;
        }
        after = lastGroup ? lastGroup : SF_TVI_FIRST;
        break;
    }
    void* item = m_tree->InsertItem(group.c_str(), SF_TVI_ROOT, after);
    // Group items can never be checked by the user and carry data 0, which OnItemCheckStateChanged
    // and CheckedItems use to tell them apart from dates and files.
    m_tree->SetItemUserCheckable(item, 0);
    m_tree->SetItemData(item, 0);
    m_groups.Add(group, item);
    return item;
}

// Dates stay in ascending order of their text.
void* CExportViewEventImp::InsertDateItem(void* group, int dayKey)
{
    const std::wstring text = DayLabel(dayKey);
    void* after = SF_TVI_LAST;
    void* previous = nullptr;
    for (void* date = m_tree->GetChildItem(group); date; date = m_tree->GetNextSiblingItem(date)) {
        // Existing labels are read with a size of 12 and compared as strings; the new date goes
        // before the first label that compares greater, after the item just before it.
        if (ItemText(date, 12) > text) {
            after = previous ? previous : SF_TVI_FIRST;
            break;
        }
        previous = date;
    }
    void* item = m_tree->InsertItem(text.c_str(), group, after);
    m_tree->SetItemData(item, DWORD(dayKey));
    return item;
}

void CExportViewEventImp::FillFileTree(boost::shared_ptr<std::list<_GROUP_FILE_INFO>> groups)
{
    if (!groups || !m_tree)
        return;
    // Entries for single files are skipped here; AddFiles puts those in the tree. Groups, dates
    // and channels already present are reused, so calling this again with overlapping lists adds
    // only what is missing.
    for (const _GROUP_FILE_INFO& entry : *groups) {
        if (entry.IsSingleFile())
            continue;
        void* group = m_groups.Find(entry.groupName);
        if (!group)
            group = InsertGroupItem(entry.groupName);
        void* date = FindDateItem(group, entry.key);
        if (!date)
            date = InsertDateItem(group, entry.key);
        for (const auto& [channelKey, unused] : entry.channels) {
            if (FindChannelItem(date, channelKey))
                continue;
            void* channel = m_tree->InsertItem(ChannelLabel(channelKey).c_str(), date, SF_TVI_LAST);
            m_tree->SetItemData(channel, DWORD(channelKey));
        }
        m_tree->ExpandTreeItem(group, kExpand);
        m_tree->ExpandTreeItem(date, kExpand);
    }
}

void CExportViewEventImp::AddFiles(boost::shared_ptr<std::list<_SINGLE_FILE_INFO>> files)
{
    if (!files || !m_tree)
        return;
    for (const _SINGLE_FILE_INFO& file : *files) {
        // A file whose id is already in the tree is not added twice.
        if (FindTopItemByData(DWORD(file.fileId)))
            continue;
        const std::size_t slash = file.path.rfind(L'/');
        const std::wstring name = slash == std::wstring::npos ? file.path : file.path.substr(slash + 1);
        const std::size_t dot = name.rfind(L'.');
        // Only an extension of exactly ".kvx", in any case, passes: substr(dot, 7) keeps longer
        // endings such as ".kvxbak" whole, so they differ. For "cam1.KVX" the item shows "cam1"
        // and its tooltip shows "cam1.KVX".
        if (dot == std::wstring::npos || Lower(name.substr(dot, 7)) != L".kvx")
            continue;
        void* item = m_tree->InsertItem(name.substr(0, dot).c_str(), SF_TVI_ROOT, SF_TVI_LAST);
        m_tree->SetItemData(item, DWORD(file.fileId));
        m_tree->SetToolTipText(item, name.c_str());
    }
}

void CExportViewEventImp::DeleteSelectedItem(boost::shared_ptr<std::list<_GROUP_FILE_INFO>>& items)
{
    if (!items || !m_tree)
        return;
    for (const _GROUP_FILE_INFO& entry : *items) {
        if (entry.IsSingleFile()) {
            // By file id: two files may share a name.
            void* item = FindTopItemByData(DWORD(entry.key));
            if (!item)
                continue;
            // The UI logic is told only about a file that was checked, presumably because only
            // such a file was opened; the item is removed either way.
            if (m_tree->GetCheck(item) == 1)
                m_uiLogic->DeleteSingleFile(entry.key);
            m_tree->DeleteItem(item);
            continue;
        }
        void* group = m_groups.Find(entry.groupName);
        void* date = group ? FindDateItem(group, entry.key) : nullptr;
        if (!date)
            continue;
        // The choice is made by count, not by keys. If the entry lists fewer channels than the
        // date holds (say 2 of 4), each listed channel is deleted one by one and the date stays,
        // even if it ends up empty. If it lists as many, the whole day goes with a single
        // DeleteGroup, and its group goes too once it has no dates left.
        if (entry.channels.size() != m_tree->GetChildrenCount(date)) {
            for (const auto& [channelKey, unused] : entry.channels) {
                if (void* channel = FindChannelItem(date, channelKey)) {
                    m_uiLogic->DeleteChannel(entry.groupName, entry.key, channelKey);
                    m_tree->DeleteItem(channel);
                }
            }
            continue;
        }
        m_uiLogic->DeleteGroup(entry.groupName, entry.key);
        m_tree->DeleteItem(date);
        if (!m_tree->ItemHasChildren(group)) {
            m_groups.Remove(group);
            m_tree->DeleteItem(group);
        }
    }
}

boost::shared_ptr<std::list<_GROUP_FILE_INFO>> CExportViewEventImp::CheckedItems(bool hilightedOnly)
{
    auto items = boost::make_shared<std::list<_GROUP_FILE_INFO>>();
    if (!m_tree)
        return items;
    // With hilightedOnly set, a channel or file counts only if it is both checked and highlighted.
    auto wanted = [&](void* item) {
        return m_tree->GetCheck(item) == 1 && (!hilightedOnly || m_tree->IsItemHilight(item));
    };
    for (void* top = m_tree->GetChildItem(SF_TVI_ROOT); top; top = m_tree->GetNextSiblingItem(top)) {
        if (!m_tree->ItemHasChildren(top)) {
            // Single files come back with their tree text (read up to 520 characters), their file
            // id as key and no channels.
            if (m_tree->GetItemData(top) && wanted(top))
                items->push_back({ItemText(top, 520), int(m_tree->GetItemData(top)), {}});
            continue;
        }
        for (void* date = m_tree->GetChildItem(top); date; date = m_tree->GetNextSiblingItem(date)) {
            // A date is reported only through its checked channels, held as channel key to tree
            // item; the check states of the group and the date themselves are not read.
            _GROUP_FILE_INFO entry{m_groups.NameOf(top), int(m_tree->GetItemData(date)), {}};
            for (void* channel = m_tree->GetChildItem(date); channel; channel = m_tree->GetNextSiblingItem(channel))
                if (wanted(channel))
                    entry.channels[ChannelKeyOf(channel)] = channel;
            if (!entry.channels.empty())
                items->push_back(entry);
        }
    }
    return items;
}

boost::shared_ptr<std::list<_GROUP_FILE_INFO>> CExportViewEventImp::GetCheckedChannelNames()
{
    return CheckedItems(false);
}

boost::shared_ptr<std::list<_GROUP_FILE_INFO>> CExportViewEventImp::GetHilightCheckedChannelNames()
{
    return CheckedItems(true);
}

void CExportViewEventImp::OnItemDbClick(void* item, tagPOINT&)
{
    // Only a checked channel plays on a double click; a click on anything else does nothing.
    if (!IsChannelItem(item) || m_tree->GetCheck(item) != 1)
        return;
    // While the controls are disabled, the user is told why instead of the channel being played.
    if (!m_controlsEnabled) {
        ShowBusyMessage();
        return;
    }
    void* date = m_tree->GetParentItem(item);
    void* group = date ? m_tree->GetParentItem(date) : nullptr;
    if (group)
        m_uiLogic->PlayChannel(m_groups.NameOf(group), int(m_tree->GetItemData(date)), ChannelKeyOf(item));
}

void CExportViewEventImp::OnItemCheckStateChanged(void* item, int checked)
{
    const DWORD data = m_tree->GetItemData(item);
    void* parent = m_tree->GetParentItem(item);
    // The kind of item is told by its place and data: depth three is a channel, a top item with
    // nonzero data is a single file, and an item with a parent and nonzero data is a date. Groups
    // carry data 0, so a group's check change reaches none of the branches.
    if (IsChannelItem(item)) {
        void* group = m_tree->GetParentItem(parent);
        const std::wstring groupName = m_groups.NameOf(group);
        const int dayKey = int(m_tree->GetItemData(parent));
        if (checked)
            m_uiLogic->OpenChannel(groupName, dayKey, ChannelKeyOf(item));
        else
            m_uiLogic->CloseChannel(groupName, dayKey, ChannelKeyOf(item));
    } else if (data && !parent) {  // a single file
        if (checked)
            m_uiLogic->OpenSingleFile(int(data));
        else
            m_uiLogic->CloseSingleFile(int(data));
    } else if (data && parent) {  // a date
        if (checked)
            m_uiLogic->OpenDay(m_groups.NameOf(parent), int(data));
        else
            m_uiLogic->CloseDay(m_groups.NameOf(parent), int(data));
    }
}

void CExportViewEventImp::OnItemCheckBoxClick(void* item, UINT checkable)
{
    // Clicks on a group's box are ignored; for any other item, a box the user may not change shows
    // the reason through ShowBusyMessage.
    if (!m_tree->GetParentItem(item) && m_tree->ItemHasChildren(item))
        return;  // a group
    if (!checkable)
        ShowBusyMessage();
}

void CExportViewEventImp::SelectChanged(int id, int index)
{
    if (id != kFormatComboId)
        return;
    const int enable = index == 2 || index == 3 ? 0 : 1;  // "KVX" and "AVI" take no interval
    for (CSFNumSpiner* spinner : m_spinners)
        spinner->EnableWindow(enable);
}

void CExportViewEventImp::SetTreeCheckable(int enable)
{
    // Stored even when the tree is missing, because OnItemDbClick and OnExportButton check this
    // flag before acting.
    m_controlsEnabled = enable;
    if (!m_tree)
        return;
    // Single files, dates and channels are switched; group items are left alone, since they are
    // never checkable (InsertGroupItem).
    for (void* top = m_tree->GetChildItem(SF_TVI_ROOT); top; top = m_tree->GetNextSiblingItem(top)) {
        if (!m_tree->ItemHasChildren(top)) {
            m_tree->SetItemUserCheckable(top, enable);
            continue;
        }
        for (void* date = m_tree->GetChildItem(top); date; date = m_tree->GetNextSiblingItem(date)) {
            m_tree->SetItemUserCheckable(date, enable);
            for (void* channel = m_tree->GetChildItem(date); channel; channel = m_tree->GetNextSiblingItem(channel))
                m_tree->SetItemUserCheckable(channel, enable);
        }
    }
}

// True for an item without children, so an empty date or group counts as fully checked.
bool CExportViewEventImp::AllChildrenChecked(void* parent) const
{
    for (void* child = m_tree->GetChildItem(parent); child; child = m_tree->GetNextSiblingItem(child))
        if (m_tree->GetCheck(child) != 1)
            return false;
    return true;
}

bool CExportViewEventImp::AnyChildChecked(void* parent) const
{
    for (void* child = m_tree->GetChildItem(parent); child; child = m_tree->GetNextSiblingItem(child))
        if (m_tree->GetCheck(child) == 1)
            return true;
    return false;
}

void CExportViewEventImp::CheckChildren(void* parent, int check)
{
    for (void* child = m_tree->GetChildItem(parent); child; child = m_tree->GetNextSiblingItem(child))
        m_tree->SetCheck(child, check);
}

void CExportViewEventImp::HilightChildren(void* parent, int hilight)
{
    for (void* child = m_tree->GetChildItem(parent); child; child = m_tree->GetNextSiblingItem(child))
        m_tree->SetItemHilight(child, hilight);
}

bool CExportViewEventImp::FindItems(const std::wstring& group, int key, int kind, void*& groupItem,
                                    void*& dateItem) const
{
    if (!m_tree)
        return false;
    // For a single file the file item is returned through groupItem and dateItem is left unset;
    // for a day or a channel the call succeeds only when both the group and the date are found.
    if (kind == kKindSingle) {
        groupItem = FindTopItemByData(DWORD(key));
        return groupItem != nullptr;
    }
    groupItem = m_groups.Find(group);
    dateItem = groupItem ? FindDateItem(groupItem, key) : nullptr;
    return dateItem != nullptr;
}

void CExportViewEventImp::SetTreeItemCheck(const std::wstring& group, int key, int channelKey, int kind, int check)
{
    void* groupItem = nullptr;
    void* date = nullptr;
    if (!FindItems(group, key, kind, groupItem, date))
        return;
    if (kind == kKindSingle) {
        m_tree->SetCheck(groupItem, check);
        return;
    }
    // Checking a day checks all its channels and the date, and checks the group only when every
    // date of the group is now checked; unchecking a day always unchecks the group.
    if (kind == kKindDay) {
        CheckChildren(date, check);
        m_tree->SetCheck(date, check);
        m_tree->SetCheck(groupItem, check && AllChildrenChecked(groupItem) ? 1 : 0);
        return;
    }
    void* channel = FindChannelItem(date, channelKey);
    if (!channel)
        return;
    if (check) {
        // The date is made user-checkable again before its channel is checked; after that, the
        // date and then the group are checked when all their children are.
        m_tree->SetItemUserCheckable(date, 1);
        m_tree->SetCheck(channel, 1);
        if (AllChildrenChecked(date))
            m_tree->SetCheck(date, 1);
        if (AllChildrenChecked(groupItem))
            m_tree->SetCheck(groupItem, 1);
        return;
    }
    // Unchecking one channel always unchecks its date and group. Their highlight is cleared only
    // when no child is checked any more; for the group this reads the date that was just
    // unchecked.
    m_tree->SetCheck(channel, 0);
    m_tree->SetCheck(groupItem, 0);
    m_tree->SetCheck(date, 0);
    if (!AnyChildChecked(date))
        m_tree->SetItemHilight(date, 0);
    if (!AnyChildChecked(groupItem))
        m_tree->SetItemHilight(groupItem, 0);
}

void CExportViewEventImp::SetTreeItemHilight(const std::wstring& group, int key, int channelKey, int kind,
                                             int hilight)
{
    void* groupItem = nullptr;
    void* date = nullptr;
    if (!FindItems(group, key, kind, groupItem, date))
        return;
    if (kind == kKindSingle) {
        m_tree->SetItemHilight(groupItem, hilight);
        return;
    }
    if (kind == kKindDay) {
        HilightChildren(date, hilight);
        m_tree->SetItemHilight(date, hilight);
        // The group is highlighted only when every one of its dates is checked; this tests check
        // states, not highlights.
        m_tree->SetItemHilight(groupItem, hilight && AllChildrenChecked(groupItem) ? 1 : 0);
        return;
    }
    void* channel = FindChannelItem(date, channelKey);
    if (!channel)
        return;
    m_tree->SetItemHilight(channel, hilight);
    // Highlighting a channel highlights its date and group; removing the highlight leaves them as
    // they are.
    if (hilight) {
        m_tree->SetItemHilight(date, 1);
        m_tree->SetItemHilight(groupItem, 1);
    }
}

void CExportViewEventImp::ShowBusyMessage()
{
    const wchar_t* text = nullptr;
    // The UI logic's busy state picks the text: 1, 3 and 5 give the opening text, 2, 4 and 6 the
    // closing one, and 7 the playing one. Any other state, or a missing UI logic (read as 0),
    // shows nothing.
    switch (m_uiLogic ? m_uiLogic->GetBusyState() : 0) {
    case 1:
    case 3:
    case 5: text = L"This operation can't accomplish as the videos are opening now, please retry later!"; break;
    case 2:
    case 4:
    case 6: text = L"This operation can't accomplish as the videos are closing now, please retry later!"; break;
    case 7: text = L"This operation can't accomplish as the videos are playing now, please retry later!"; break;
    default: return;
    }
    ShowNotifyMessage(GetLangString(text), true);
}

// ---- main window, file logic and tab bar ----

void CExportViewEventImp::UpdateFileManager(const boost::shared_ptr<IFileIndexService>& fileIndex)
{
    // The file manager is asked for on the ML_HELPER loop rather than on this thread; a null
    // service asks for nothing.
    if (fileIndex)
        PostTaskToLoop(ML_HELPER, MakeTask(&IFileIndexService::Task_GetFileManager, fileIndex),
                       ".\\Export\\ExportViewEventImp", 647, "&CMainFrameHelpLogic::Task_GetFileManager",
                       "CExportViewEventImp::UpdateFileManager");
}

void CExportViewEventImp::SetFileManager(boost::shared_ptr<CFileManager>& fileManager)
{
    m_uiLogic->SetFileManager(fileManager);
}

int CExportViewEventImp::IsExporting() const
{
    return m_uiLogic->IsExporting();
}

bool CExportViewEventImp::NothingToClose() const
{
    // The page can close at once only when no export runs and the UI logic holds no play handle.
    return !m_uiLogic->IsExporting() && m_uiLogic->HasNoPlayHandle();
}

void CExportViewEventImp::StartClosing()
{
    // Closing saves with SaveRefAll, then deletes all files, then stops the export, in that order.
    m_uiLogic->SaveRefAll();
    m_uiLogic->DeleteFilesAll();
    m_uiLogic->StopExport();
}

void CExportViewEventImp::ProcDestroy()
{
    // m_closing is set first so that ResetAfterExport, if closing goes on after this call,
    // completes a close rather than a leave.
    m_closing = 1;
    if (!NothingToClose()) {
        StartClosing();
        return;
    }
    // Marked reported, so a later ResetAfterExport does not report the close a second time.
    m_closeReported = true;
    if (auto mainFrame = m_mainFrame.lock())
        mainFrame->Task_OnCloseSuccess(kPageNumber);
}

void CExportViewEventImp::CloseAll()
{
    if (NothingToClose()) {
        if (auto mainFrame = m_mainFrame.lock())
            mainFrame->ResetPageTab(kTabId);
        return;
    }
    // A leave already under way is not started again; ResetAfterExport clears m_leavePending when
    // it completes.
    if (m_leavePending)
        return;
    m_leavePending = 1;
    StartClosing();
}

// Completes a close or a leave that was asked for, once.
void CExportViewEventImp::ResetAfterExport()
{
    auto mainFrame = m_mainFrame.lock();
    // A close takes precedence over a pending leave; when neither was asked for, the player is
    // left alone. After either one completes, the player is set back to its stopped state and
    // default speed.
    if (m_closing) {
        if (m_closeReported)
            return;
        m_closeReported = true;
        if (mainFrame)
            mainFrame->Task_OnCloseSuccess(kPageNumber);
    } else if (m_leavePending) {
        m_leavePending = 0;
        if (mainFrame)
            mainFrame->ResetPageTab(kTabId);
    } else {
        return;
    }
    if (m_player) {
        m_player->SetPlayState(0);
        m_player->SetSpeedPosition(CExportSimplePlayerViewEventImp::kDefaultSpeedPosition);
    }
}

// ---- player, time line and pickers ----

CSFVideoWindow* CExportViewEventImp::GetVideoWindow()
{
    return m_player ? m_player->GetVideoWindow() : nullptr;
}

boost::shared_ptr<IExportTimeLine> CExportViewEventImp::GetTimeLineView()
{
    return m_timeLine;
}

std::uint32_t CExportViewEventImp::PickerTime(int dateIndex, int timeIndex) const
{
    _SF_SYSTEMTIME date{};
    _SF_SYSTEMTIME time{};
    // The day comes from the date picker and the hours, minutes and seconds from the time picker;
    // for example the chosen day with 08:30:15 becomes that day's seconds count at 08:30:15, via
    // CSFDateTime::ToTime.
    m_pickers[std::size_t(dateIndex)]->GetDate(&date);
    m_pickers[std::size_t(timeIndex)]->GetTime(&time);
    return SF_SOFT_BASE::CSFDateTime(date.wYear, date.wMonth, date.wDay, time.wHour, time.wMinute, time.wSecond)
        .ToTime();
}

void CExportViewEventImp::SetPickers(unsigned int time, int which)
{
    // which 0 sets the start pair and any other value the end pair; both pickers of the pair get
    // the same local-time fields, and a picker not yet created is skipped.
    _SF_SYSTEMTIME value = LocalTimeFields<_SF_SYSTEMTIME>(time);
    if (m_pickers[which ? kPickEndDate : kPickStartDate])
        m_pickers[which ? kPickEndDate : kPickStartDate]->SetDate(&value);
    if (m_pickers[which ? kPickEndTime : kPickStartTime])
        m_pickers[which ? kPickEndTime : kPickStartTime]->SetTime(&value);
}

void CExportViewEventImp::SetCutTime(unsigned int time, int which)
{
    // Used when the logic sets a cut: the time line mark and the pickers both move.
    if (m_timeLine)
        m_timeLine->SetCutMark(which ? 1 : 0, time);
    SetPickers(time, which);
}

void CExportViewEventImp::OnCutTimeChanged(unsigned int time, int which)
{
    // Used when the user drags a cut on the time line: it updates the pickers and seeks, but does
    // not set the time line mark back.
    SetPickers(time, which);
    m_uiLogic->Seek(time, which);
}

void CExportViewEventImp::ShowPlaying(int lineId)
{
    if (m_timeLine)
        m_timeLine->SetHighlightChannel(lineId);
    if (m_player)
        m_player->SetPlayState(1);
}

void CExportViewEventImp::ResetPlayButton()
{
    if (m_player)
        m_player->SetPlayState(0);
}

void CExportViewEventImp::PauseFromPlayer()
{
    // The last frame is captured in the video window before the pause is asked for.
    if (CSFVideoWindow* window = GetVideoWindow())
        window->SnapLastFrame(-1);
    m_uiLogic->Pause();
}

int CExportViewEventImp::SetPlaySpeed(float speed)
{
    m_uiLogic->SetPlaySpeed(speed);
    return 1;
}

// ---- export run ----

void CExportViewEventImp::OnExportButton(int start)
{
    if (!m_controlsEnabled) {
        ShowBusyMessage();
        return;
    }
    // start 0 is the stop button, which stops at once without reading the pickers.
    if (!start) {
        m_uiLogic->StopExport();
        return;
    }
    const std::uint32_t begin = PickerTime(kPickStartDate, kPickStartTime);
    const std::uint32_t end = PickerTime(kPickEndDate, kPickEndTime);
    // Only an end earlier than the start is refused; equal times go through to StartExport.
    if (end < begin) {
        ShowMessageBox(GetLangString(L"Wrong time,please reset!"), L"", 0);
        return;
    }
    std::wstring folder;
    // A folder chooser set in m_chooseFolder is used in place of the system dialog; a cancelled
    // choice ends the export quietly.
    const bool chosen = m_chooseFolder ? m_chooseFolder(folder) : ChooseFolderByDialog(GetUIWnd(), folder);
    if (!chosen)
        return;
    if (folder.size() > kMaxFolderLength) {
        ShowMessageBox(GetLangString(L"The path is too long. Please select again!"), GetLangString(L"Prompt"), 0);
        return;
    }
    // Hours, minutes and seconds are weighed 3600, 60 and 1: 1 h 2 m 3 s gives 3723 and the
    // largest setting, 23:59:59, gives 86399. The interval is passed even for KVX and AVI, whose
    // spinners SelectChanged disables.
    const std::uint32_t interval = std::uint32_t(m_spinners[0]->GetCurrentNum() * 3600 +
                                                 m_spinners[1]->GetCurrentNum() * 60 +
                                                 m_spinners[2]->GetCurrentNum());
    m_uiLogic->StartExport(m_formatCombo->GetCurSel(), folder, begin, end, interval);
}

void CExportViewEventImp::PostExportResult(int code)
{
    // Posted rather than shown here, so the message box opens later from the page's own message
    // loop (OnExportResultMsg).
    SFPostMessage(GetUIWnd(), kExportResultMessage, WPARAM(code));
}

void CExportViewEventImp::PostNoExportFile() { PostExportResult(0); }
void CExportViewEventImp::PostExportFailed(const std::wstring& folder)
{
    const std::wstring failed = GetLangString(kResultTexts[2]);
    const std::wstring said = WithFolderProblem(failed, folder);
    // When WithFolderProblem leaves the failure text unchanged, the plain code 2 is posted;
    // otherwise the longer text is queued and posted as a named result.
    if (said == failed) {
        PostExportResult(2);
        return;
    }
    m_namedResults.push_back(said);
    PostExportResult(kNamedResult);
}
void CExportViewEventImp::PostFileTooLarge() { PostExportResult(3); }

void CExportViewEventImp::PostCannotExport(const std::vector<std::wstring>& fileNames, ExportRefusal reason)
{
    std::wstring names;
    for (const std::wstring& name : fileNames)
        names += (names.empty() ? L"" : L"\", \"") + name;
    // kRefusalTexts is indexed by the ExportRefusal value, so its order must follow that enum.
    PostNamedResult(kRefusalTexts[int(reason)], names);
}

void CExportViewEventImp::PostNothingPlayable(const std::wstring& fileName)
{
    PostNamedResult(kNothingPlayableText, fileName);
}

void CExportViewEventImp::PostRecordingUnreadable(const std::wstring& fileName, int clipsWritten,
                                                  const std::wstring& folder)
{
    std::wstring said = GetLangString(kUnreadableText);
    // %2 and %3 are filled before %1, so a "%2" or "%3" inside the file name is never taken as a
    // mark.
    ReplaceMark(said, L"%2", std::to_wstring(clipsWritten));
    ReplaceMark(said, L"%3", folder);
    ReplaceMark(said, L"%1", fileName);
    m_namedResults.push_back(said);
    PostExportResult(kNamedResult);
}

void CExportViewEventImp::PostNamedResult(const wchar_t* text, const std::wstring& names)
{
    std::wstring said = GetLangString(text);
    ReplaceMark(said, L"%1", names);
    m_namedResults.push_back(said);
    PostExportResult(kNamedResult);
}

void CExportViewEventImp::OnExportResultMsg(WPARAM wParam, LPARAM)
{
    // Each named post pops one queued text, oldest first; a message that finds the queue empty
    // shows nothing.
    if (wParam == kNamedResult) {  // shown once for each posted
        if (m_namedResults.empty())
            return;
        const std::wstring text = m_namedResults.front();
        m_namedResults.pop_front();
        ShowMessageBox(text.c_str(), GetLangString(L"Prompt"), 0);
        return;
    }
    // Codes 0 to 3 index kResultTexts; any other code is ignored.
    if (wParam < std::size(kResultTexts))
        ShowMessageBox(GetLangString(kResultTexts[wParam]), GetLangString(L"Prompt"), 0);
}

void CExportViewEventImp::OnExportStarted()
{
    // Starting changes the button to "Stop Export", locks the format combo and shows text on the
    // progress bar.
    m_player->SetExportButtonText(GetLangString(L"Stop Export"));
    m_formatCombo->EnableWindow(0);
    m_player->GetProgressCtrl()->SetTextVisible(1);
}

void CExportViewEventImp::OnExportStopped()
{
    m_player->SetExportButtonText(GetLangString(L"Begin Export"));
    m_player->EnableExportButton(1);
    m_formatCombo->EnableWindow(1);
    ShowPreparing(false);
    m_player->SetProgressPos(0);
    m_player->GetProgressCtrl()->SetTextVisible(0);
}

void CExportViewEventImp::OnExportFinished()
{
    // The controls are reset before code 1 is posted, so the "Export the end!" box opens over a
    // page that is already back to its idle state.
    OnExportStopped();
    PostExportResult(1);
}

void CExportViewEventImp::SetExportProgress(int percent)
{
    ShowPreparing(false);
    m_player->SetProgressPos(percent);
}

void CExportViewEventImp::SetPrepareProgress(int percent)
{
    ShowPreparing(true);
    m_player->SetProgressPos(percent);
}

void CExportViewEventImp::ShowPreparing(bool preparing)
{
    // The progress text format changes only when the mode switches, either to the localized
    // "Preparing" prefix or back to the plain form.
    if (preparing == m_preparing)
        return;
    m_preparing = preparing;
    const std::wstring text = preparing ? std::wstring(GetLangString(L"Preparing")) + L" %p%" : L"%p%";
    m_player->GetProgressCtrl()->SetTextFormat(text.c_str());
}

void CExportViewEventImp::DisableExportButton()
{
    m_player->EnableExportButton(0);
}
