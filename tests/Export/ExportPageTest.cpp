/*
 * Drives the real export page and its widgets through its event interface, with message loops
 * running. The fixture creates the page for a host double and points the global prompt dialog and
 * notify handler at vectors. It also swaps in a folder chooser that returns the fixture's folder
 * field and counts the asks. Tests fill the tree from group and single-file lists, drive checks,
 * double clicks, pickers and buttons, then read back tree texts, item data, prompt texts and host
 * calls. Tests that open synthetic recordings wait with ProcessUntil and Settle for the open, play
 * and close work that runs on the loops.
 */
#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QTest>

#include <QComboBox>
#include <QProgressBar>
#include <QWidget>

#include <cerrno>
#include <cstring>

#include <boost/make_shared.hpp>

#include "Base/MessageLoopIds.h"
#include "Base/SFDateTime.h"
#include "Base/TextCodec.h"
#include "Common/UserMessages.h"
#include "Export/ExportSimplePlayerViewEventImp.h"
#include "Export/ExportTestSupport.h"
#include "Export/ExportTimeLinePopDlgEventImp.h"
#include "Export/ExportTimeLineViewEventImp.h"
#include "Export/ExportViewEventImp.h"
#include "Export/ExportViewUILogic.h"
#include "FileIndex/FileManager.h"
#include "PageServices/PageHost.h"
#include "Support/ProcessUntil.h"
#include "Support/TempFolder.h"
#include "VideoWidgets/SFQTPlayProgressPanel.h"
#include "Widgets/SFButton.h"
#include "Widgets/SFComboBox.h"
#include "Widgets/SFDateTimeCtrl.h"
#include "Widgets/SFDialog.h"
#include "Widgets/SFRadioBox.h"
#include "Widgets/SFTreeCtrl.h"
#include "Widgets/SFNumSpiner.h"
#include "Widgets/SFProgressCtrl.h"
#include "Widgets/SFSliderCtrl.h"
#include "Widgets/SFSystemTime.h"
#include "Widgets/SFView.h"

using namespace EXPORT_TEST;
using namespace LumivexBase;
using SF_SOFT_BASE::Utf8ToWide;

namespace {

// Base time in seconds; Day offsets from it in whole days, and the picker tests compare only
// against values built from it.
constexpr std::uint32_t kT0 = 1451703845;

// Stores page ids from Task_OnCloseSuccess and tab ids from ResetPageTab. It offers no file index
// service and never reports that it is closing.
class CHostDouble : public IPageHost {
public:
    void Task_OnCloseSuccess(int pageId) override { closed.push_back(pageId); }
    void ResetPageTab(int tabId) override { tabs.push_back(tabId); }
    boost::shared_ptr<IFileIndexService> GetFileIndexService() override { return nullptr; }
    int IsClosing() override { return 0; }
    std::vector<int> closed;
    std::vector<int> tabs;
};

class CPromptDouble : public IPromptDialog {
public:
    int ShowMsg(const wchar_t* text, const wchar_t* title, int) override
    {
        // A null text or title is stored as an empty string, so comparisons with std::wstring
        // work; every prompt answers 1.
        shown.emplace_back(text ? text : L"", title ? title : L"");
        return 1;
    }
    std::vector<std::pair<std::wstring, std::wstring>> shown;
};

template <class T>
QWidget* Widget(T* control)
{
    // dynamic_cast gives null for a control that is no QWidget, which the tests assert on where it
    // matters.
    return dynamic_cast<QWidget*>(control);
}

// left, top, right, bottom of a widget as the page's rectangles count them.
std::array<int, 4> Edges(QWidget* widget)
{
    // QRect's right() and bottom() are inclusive, left plus width minus one.
    const QRect g = widget->geometry();
    return {g.left(), g.top(), g.right(), g.bottom()};
}

_GROUP_FILE_INFO Group(const std::wstring& name, int dayKey, std::initializer_list<int> channels)
{
    // Each listed channel becomes a map key with a null value, so a channel listed twice appears
    // once.
    _GROUP_FILE_INFO group{name, dayKey, {}};
    for (int channel : channels)
        group.channels[channel] = nullptr;
    return group;
}

int Day(int offset)
{
    SF_SOFT_BASE::CSFDateTime date;
    // Adds whole days of 86400 seconds, so Day(2) is the day key of kT0 + 172800.
    date.FromTime(kT0 + std::uint32_t(offset) * 86400);
    return GetDayKey(date);
}

class PageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Loops start before the page is created, and the page needs them for its posted work.
        StartLoops();
        host = boost::make_shared<CHostDouble>();
        page = CExportViewEventImp::Create(host);
        tree = page->GetTree();
        SetPromptDialog(&prompt);
        // The prompt dialog and notify handler are global hooks, so every prompt and note from the
        // page lands in this fixture.
        SetNotifyMessageHandler([this](const std::wstring& text, bool) { notes.push_back(text); });
        page->SetFolderChooser([this](std::wstring& chosen) {
            ++folderAsks;
            chosen = folder;
            // An empty folder makes the chooser return false, which the page treats as a cancelled
            // choice.
            return !folder.empty();
        });
    }
    void TearDown() override
    {
        // Clears the global hooks first, so they don't keep pointing at this fixture's members
        // once it is gone.
        SetPromptDialog(nullptr);
        SetNotifyMessageHandler({});
        // Closes every file and lets the play loop finish that work before the loops stop.
        page->GetUILogic()->DeleteFilesAll();
        Settle(ML_PLAY);
        StopLoops();
    }

    std::vector<std::wstring> TopTexts() const { return Texts(SF_TVI_ROOT); }
    std::vector<std::wstring> Texts(void* parent) const
    {
        std::vector<std::wstring> texts;
        // Walks only the direct children of parent, in tree order.
        for (void* item = tree->GetChildItem(parent); item; item = tree->GetNextSiblingItem(item)) {
            wchar_t text[64] = {};
            // Texts longer than 63 characters come back cut short.
            tree->GetTreeItemText(item, text, 64);
            texts.push_back(text);
        }
        return texts;
    }
    void* Find(const std::wstring& text, void* parent = SF_TVI_ROOT) const
    {
        return tree->FindChildItem(text.c_str(), parent);
    }
    void Fill(std::initializer_list<_GROUP_FILE_INFO> groups)
    {
        // The initializer list is copied into the shared list the page takes.
        page->FillFileTree(boost::make_shared<std::list<_GROUP_FILE_INFO>>(groups));
    }
    void AddSingles(std::initializer_list<_SINGLE_FILE_INFO> files)
    {
        page->AddFiles(boost::make_shared<std::list<_SINGLE_FILE_INFO>>(files));
    }
    std::wstring DateText(int offset) const
    {
        SF_SOFT_BASE::CSFDateTime date;
        // The day key itself is fed back in as a time. The result is formatted like the tree's
        // date labels, for example 4-digit year, then 2-digit month and day.
        date.FromTime(std::uint32_t(Day(offset)));
        wchar_t text[12];
        std::swprintf(text, 12, L"%4d-%02d-%02d", date.year, date.month, date.day);
        return text;
    }
    void SetPickers(std::uint32_t start, std::uint32_t end)
    {
        // Which 0 is the start picker pair and 1 the end pair.
        page->SetCutTime(start, 0);
        page->SetCutTime(end, 1);
    }
    // The predicate never holds, so this just pumps pending messages until the limit of 50 runs
    // out.
    void ProcessMessages() { ProcessUntil([] { return false; }, 50); }

    boost::shared_ptr<CHostDouble> host;
    boost::shared_ptr<CExportViewEventImp> page;
    CSFTreeCtrl* tree = nullptr;
    CPromptDouble prompt;
    std::vector<std::wstring> notes;
    std::wstring folder;
    int folderAsks = 0;
};

}  // namespace

TEST_F(PageTest, TreeKeepsGroupsAboveFilesAndDatesInOrder)
{
    // Only .kvx files are taken, in any case; the .avi goes, and a repeated id 41 adds nothing.
    // Names show without their extension.
    AddSingles({{41, L"/r/one.kvx"}, {42, L"/r/Two.KVX"}, {43, L"/r/clip.avi"}, {41, L"/r/again.kvx"}});
    EXPECT_EQ(TopTexts(), (std::vector<std::wstring>{L"one", L"Two"}));
    // A channel key with 1 << 24 added names the first extra stream: 3 shows as Channel3_main and
    // 3 + (1 << 24) as Channel3_extra1.
    Fill({Group(L"B", Day(2), {3, 3 + (1 << 24)})});
    // Group B gets Day(0) sorted before its Day(2); the new group A lands after B and before the
    // files.
    Fill({Group(L"B", Day(0), {3}), Group(L"A", Day(1), {1})});
    Fill({Group(L"B", Day(2), {3, 3 + (1 << 24)})});  // again: nothing new
    // A new group goes first among files only, then after the last group.
    EXPECT_EQ(TopTexts(), (std::vector<std::wstring>{L"B", L"A", L"one", L"Two"}));
    void* groupB = Find(L"B");
    EXPECT_EQ(Texts(groupB), (std::vector<std::wstring>{DateText(0), DateText(2)}));
    void* date = Find(DateText(2), groupB);
    EXPECT_EQ(Texts(date), (std::vector<std::wstring>{L"Channel3_main", L"Channel3_extra1"}));
    EXPECT_EQ(page->ChannelKeyOf(Find(L"Channel3_main", date)), 3);
    EXPECT_EQ(page->ChannelKeyOf(Find(L"Channel3_extra1", date)), 3 + (1 << 24));
    // Date items carry their day key as item data, and single files carry their id.
    EXPECT_EQ(tree->GetItemData(date), DWORD(Day(2)));
    EXPECT_EQ(tree->GetItemData(Find(L"Two")), 42u);

    // Checked and highlighted lists.
    tree->SetCheck(Find(L"Channel3_extra1", date), 1);
    tree->SetCheck(Find(L"one"), 1);
    tree->SetItemHilight(Find(L"one"), 1);
    // One entry per group and day with only its checked channels, then one per checked single
    // file, named by its text and keyed by its id.
    auto checked = page->GetCheckedChannelNames();
    ASSERT_EQ(checked->size(), 2u);
    EXPECT_EQ(checked->front().groupName, L"B");
    EXPECT_EQ(checked->front().key, Day(2));
    EXPECT_EQ(checked->front().channels.count(3 + (1 << 24)), 1u);
    EXPECT_EQ(checked->back().groupName, L"one");
    EXPECT_EQ(checked->back().key, 41);
    auto hilighted = page->GetHilightCheckedChannelNames();
    ASSERT_EQ(hilighted->size(), 1u);
    EXPECT_EQ(hilighted->front().key, 41);

    // Deleting some channels removes only those; a whole day its date and
    // the emptied group; a single file goes by its id.
    AddSingles({{44, L"/other/one.kvx"}});
    auto some = boost::make_shared<std::list<_GROUP_FILE_INFO>>(
        std::list<_GROUP_FILE_INFO>{Group(L"B", Day(2), {3})});
    // Only channel 3 is named, so its sibling extra stream stays under the date.
    page->DeleteSelectedItem(some);
    EXPECT_EQ(Texts(date), std::vector<std::wstring>{L"Channel3_extra1"});
    auto whole = boost::make_shared<std::list<_GROUP_FILE_INFO>>(std::list<_GROUP_FILE_INFO>{
        Group(L"A", Day(1), {1}), _GROUP_FILE_INFO{L"one", 44, {}}});
    // A's only date goes, taking the group with it. The single is matched by id 44, not by its
    // shown text "one".
    page->DeleteSelectedItem(whole);
    EXPECT_EQ(TopTexts(), (std::vector<std::wstring>{L"B", L"one", L"Two"}));
    // The remaining "one" is id 41, so the id-44 twin was the one removed.
    EXPECT_EQ(tree->GetItemData(Find(L"one")), 41u);
}

TEST_F(PageTest, CheckAndHighlightFollowTheUILogic)
{
    Fill({Group(L"G", Day(0), {1, 2}), Group(L"G", Day(1), {1})});
    AddSingles({{7, L"/r/file.kvx"}});
    void* group = Find(L"G");
    void* day0 = Find(DateText(0), group);
    void* day1 = Find(DateText(1), group);
    void* ch1 = Find(L"Channel1_main", day0);

    // The arguments are group, key, channel key, kind and state; kind 1 marks one channel.
    page->SetTreeItemCheck(L"G", Day(0), 1, 1, 1);
    EXPECT_EQ(tree->GetCheck(ch1), 1);
    EXPECT_EQ(tree->GetCheck(day0), 0);  // not all its channels
    page->SetTreeItemCheck(L"G", Day(0), 2, 1, 1);
    EXPECT_EQ(tree->GetCheck(day0), 1);
    EXPECT_EQ(tree->GetCheck(group), 0);  // not all its dates
    // Kind 0 with channel key 0 acts on the whole date, which checks its channel and, with both
    // dates full, the group.
    page->SetTreeItemCheck(L"G", Day(1), 0, 0, 1);
    EXPECT_EQ(tree->GetCheck(Find(L"Channel1_main", day1)), 1);
    EXPECT_EQ(tree->GetCheck(group), 1);

    // Highlighting a channel highlights its date and group as well.
    page->SetTreeItemHilight(L"G", Day(0), 1, 1, 1);
    EXPECT_TRUE(tree->IsItemHilight(ch1) && tree->IsItemHilight(day0) && tree->IsItemHilight(group));
    page->SetTreeItemHilight(L"G", Day(0), 1, 1, 0);
    EXPECT_FALSE(tree->IsItemHilight(ch1));
    EXPECT_TRUE(tree->IsItemHilight(day0));
    page->SetTreeItemCheck(L"G", Day(0), 1, 1, 0);
    EXPECT_EQ(tree->GetCheck(ch1), 0);
    EXPECT_EQ(tree->GetCheck(day0), 0);
    EXPECT_EQ(tree->GetCheck(group), 0);
    EXPECT_TRUE(tree->IsItemHilight(day0));  // channel 2 is still checked
    page->SetTreeItemCheck(L"G", Day(0), 2, 1, 0);
    // With no checked channel left under the date, its highlight goes.
    EXPECT_FALSE(tree->IsItemHilight(day0));
    page->SetTreeItemHilight(L"G", Day(1), 0, 0, 1);
    EXPECT_TRUE(tree->IsItemHilight(Find(L"Channel1_main", day1)));
    page->SetTreeItemHilight(L"G", Day(1), 0, 0, 0);
    EXPECT_FALSE(tree->IsItemHilight(day1));
    // A single file is addressed with an empty group, its id as key, channel key -1 and kind 2.
    page->SetTreeItemCheck(L"", 7, -1, 2, 1);
    page->SetTreeItemHilight(L"", 7, -1, 2, 1);
    EXPECT_EQ(tree->GetCheck(Find(L"file")), 1);
    EXPECT_TRUE(tree->IsItemHilight(Find(L"file")));

    // Turning checking off disables the page's controls, and turning it on enables them again.
    page->SetTreeCheckable(0);
    EXPECT_EQ(page->AreControlsEnabled(), 0);
    page->SetTreeCheckable(1);
    EXPECT_EQ(page->AreControlsEnabled(), 1);
}

TEST_F(PageTest, ItemsWithNothingToOpenDoNotStayChecked)
{
    // No file list taken over yet: nothing is known about any item.
    Fill({Group(L"G", Day(0), {1})});
    AddSingles({{7, L"/r/file.kvx"}});
    void* day = Find(DateText(0), Find(L"G"));
    for (void* item : {Find(L"Channel1_main", day), day, Find(L"file")}) {
        tree->SetCheck(item, 1);
        // With no file manager set, the logic finds nothing to open, so each item is unchecked
        // again and the controls stay enabled.
        page->OnItemCheckStateChanged(item, 1);
        EXPECT_EQ(tree->GetCheck(item), 0);
        EXPECT_EQ(page->AreControlsEnabled(), 1);
    }
}

TEST_F(PageTest, LayoutAndFormatControls)
{
    page->GetView()->MoveWindow(0, 0, 1200, 800);
    // OnSize must follow the move, since the layout is computed from the size it is given.
    page->OnSize(0, 1200, 800);
    EXPECT_EQ(Edges(Widget(tree)), (std::array<int, 4>{815, 50, 1155, 450}));
    EXPECT_EQ(Edges(Widget(page->GetTimeLine()->GetView())), (std::array<int, 4>{0, 700, 1200, 800}));
    auto player = page->GetSimplePlayerView();
    const QRect view = Widget(player->GetView())->geometry();
    player->OnSize(0, view.width(), view.height());
    // The player's controls form a strip 281 wide centred in the view: a 1000-wide view gives x0 =
    // 359.
    const int x0 = (view.width() - 281) / 2;
    EXPECT_EQ(Edges(Widget(player->GetPlayButton()))[0], x0);
    EXPECT_EQ(Edges(Widget(player->GetSpeedSlider()))[2], x0 + 281);

    EXPECT_EQ(page->GetFormatCombo()->GetCurSel(), 0);
    EXPECT_EQ(dynamic_cast<QComboBox*>(page->GetFormatCombo())->currentText(), "JPG");
    EXPECT_EQ(page->GetSpinner(0)->GetCurrentNum(), 0);
    EXPECT_EQ(page->GetSpinner(1)->GetCurrentNum(), 0);
    // Default spinner values are 0, 0 and 6.
    EXPECT_EQ(page->GetSpinner(2)->GetCurrentNum(), 6);
    // Formats 0 and 1 enable the spinners and 2 and 3 disable them; the order 2, 3, 0, 1 covers
    // both changes.
    for (int index : {2, 3, 0, 1}) {
        page->SelectChanged(CExportViewEventImp::kFormatComboId, index);
        for (int spinner = 0; spinner < 3; ++spinner)
            EXPECT_EQ(Widget(page->GetSpinner(spinner))->isEnabled(), index < 2) << index;
    }
}

TEST_F(PageTest, RunControlsCheckTheSpanAndTheFolderAndShowTheResult)
{
    // An end one second before the start is refused; equal times pass.
    SetPickers(kT0, kT0 - 1);
    page->OnExportButton(1);
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.shown[0], std::make_pair(std::wstring(L"Wrong time,please reset!"), std::wstring()));
    // The span check comes before the folder chooser, which is never asked.
    EXPECT_EQ(folderAsks, 0);
    SetPickers(kT0, kT0);
    page->OnExportButton(1);  // cancelled folder: nothing
    EXPECT_EQ(folderAsks, 1);
    EXPECT_EQ(prompt.shown.size(), 1u);

    // 201 characters are refused, 200 taken (nothing is open: code 0).
    folder = L"/" + std::wstring(200, L'f');
    // "/" plus 200 characters makes 201, one over the limit.
    page->OnExportButton(1);
    ASSERT_EQ(prompt.shown.size(), 2u);
    EXPECT_EQ(prompt.shown[1],
              std::make_pair(std::wstring(L"The path is too long. Please select again!"), std::wstring(L"Prompt")));
    folder.pop_back();
    page->OnExportButton(1);
    // The "No export file" prompt only shows after pending messages are handled.
    ProcessMessages();
    ASSERT_EQ(prompt.shown.size(), 3u);
    EXPECT_EQ(prompt.shown[2], std::make_pair(std::wstring(L"No export file!"), std::wstring(L"Prompt")));

    // The result message: four texts, nothing for 4.
    prompt.shown.clear();
    for (WPARAM code = 0; code <= 4; ++code)
        page->OnExportResultMsg(code, CExportViewEventImp::kExportResultMessage);
    const std::vector<std::wstring> texts = {L"No export file!", L"Export the end!", L"Export failed!",
                                             L"File is too large, export failed!"};
    ASSERT_EQ(prompt.shown.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(prompt.shown[i], std::make_pair(texts[i], std::wstring(L"Prompt")));
    // A failure in a folder that cannot be written to says which and why.
    TempFolder scratch;
    // A plain file sits where the Picture folder should be, so writing into it fails with ENOTDIR.
    WriteFile(scratch.File("Picture"), "a file where the folder should be");
    const std::wstring pictures = scratch.WidePath() + L"/Picture";
    page->PostExportFailed(pictures);
    ProcessMessages();
    ASSERT_EQ(prompt.shown.size(), 5u);
    EXPECT_EQ(prompt.shown[4].first,
              L"Export failed! " + pictures + L": " + SF_SOFT_BASE::Utf8ToWide(std::strerror(ENOTDIR)));
    // A recording that could not be read is named, with the clips written before.
    page->PostRecordingUnreadable(L"REC_ch1.kvx", 861, L"/out");
    ProcessMessages();
    ASSERT_EQ(prompt.shown.size(), 6u);
    // The message quotes the file, the clip count and the output folder.
    EXPECT_EQ(prompt.shown[5].first, L"Export failed! \"REC_ch1.kvx\" could not be read; 861 clips were written in \"/out\".");

    // Caption and button state through a run.
    auto player = page->GetSimplePlayerView();
    auto caption = [&] {
        wchar_t text[64] = {};
        // Reads at most 63 characters of the button caption.
        player->GetExportButton()->GetWindowTextW(text, 64);
        return std::wstring(text);
    };
    // While a run is on, the caption offers Stop Export and the format combo is disabled.
    page->OnExportStarted();
    EXPECT_EQ(caption(), L"Stop Export");
    EXPECT_FALSE(Widget(page->GetFormatCombo())->isEnabled());
    page->DisableExportButton();
    EXPECT_FALSE(Widget(player->GetExportButton())->isEnabled());
    // The bar tells while the span is prepared, then how far the export is.
    auto bar = dynamic_cast<QProgressBar*>(player->GetProgressCtrl());
    ASSERT_TRUE(bar);
    // Prepare progress sets the preparing state and a "Preparing" prefix; export progress ends
    // that state and shows the bare percentage.
    page->SetPrepareProgress(30);
    EXPECT_TRUE(page->IsPreparingExport());
    EXPECT_EQ(bar->text(), "Preparing 30%");
    page->SetExportProgress(40);
    EXPECT_FALSE(page->IsPreparingExport());
    EXPECT_EQ(bar->text(), "40%");
    EXPECT_EQ(player->GetProgressCtrl()->GetPos(), 40);
    // Stopping restores the caption, enables the button and zeroes the bar.
    page->OnExportStopped();
    EXPECT_EQ(caption(), L"Begin Export");
    EXPECT_TRUE(Widget(player->GetExportButton())->isEnabled());
    EXPECT_EQ(player->GetProgressCtrl()->GetPos(), 0);

    // Steps up to 8X; 16X and faster refuse.
    for (int position : {9, 10}) {
        notes.clear();
        player->GetSpeedSlider()->SetPos(position);
        player->OnBnNextFrame();
        EXPECT_EQ(notes.size(), position > 9 ? 1u : 0u) << position;
    }
    EXPECT_EQ(notes.back(), L"Can not step play while fast playing upon 16x speed!");
    EXPECT_STREQ(CExportSimplePlayerViewEventImp::SpeedLabel(13), L"1X");
    EXPECT_EQ(CExportSimplePlayerViewEventImp::SpeedOf(-1), 1.0f);
}

TEST_F(PageTest, TimeLineMarksFollowThePickersAndThePopUpStaysHidden)
{
    auto timeLine = page->GetTimeLine();
    auto* panel = dynamic_cast<CSFQTPlayProgressPanel*>(timeLine->GetPanel());
    ASSERT_NE(panel, nullptr);
    // Cut marks stay off until a cut time is set.
    EXPECT_FALSE(panel->Model().cutMarksOn);
    page->SetCutTime(kT0, 0);
    EXPECT_TRUE(panel->Model().cutMarksOn);
    EXPECT_EQ(panel->Model().cutMarks[0], int(kT0));

    // Pickers 0 and 2 hold dates and 1 and 3 hold times; this joins one of each into seconds.
    auto pickerTime = [&](int date, int time) {
        _SF_SYSTEMTIME day{};
        _SF_SYSTEMTIME clock{};
        page->GetPicker(date)->GetDate(&day);
        page->GetPicker(time)->GetTime(&clock);
        return SF_SOFT_BASE::CSFDateTime(day.wYear, day.wMonth, day.wDay, clock.wHour, clock.wMinute, clock.wSecond)
            .ToTime();
    };
    // A start cut moves the start pickers, an end cut moves the end pickers, and any other type
    // leaves both as they were.
    timeLine->OnPositionChanged(309, 1, -1, int(kT0 + 100), VIDEOCUT_START);
    EXPECT_EQ(pickerTime(0, 1), kT0 + 100);
    timeLine->OnPositionChanged(309, 1, -1, int(kT0 + 200), VIDEOCUT_END);
    EXPECT_EQ(pickerTime(2, 3), kT0 + 200);
    timeLine->OnPositionChanged(309, 1, -1, int(kT0 + 300), VIDEOCUT_TYPE(2));
    EXPECT_EQ(pickerTime(0, 1), kT0 + 100);
    EXPECT_EQ(pickerTime(2, 3), kT0 + 200);

    ASSERT_TRUE(timeLine->GetPopUp());
    QWidget* popUp = Widget(timeLine->GetPopUp()->GetDialog());
    ASSERT_NE(popUp, nullptr);
    EXPECT_FALSE(popUp->isVisible());
}

// Each date picker takes a date typed over it, as the time pickers take times.
TEST_F(PageTest, TheDatePickersTakeTypedDates)
{
    for (int date : {0, 2}) {
        QWidget* picker = Widget(page->GetPicker(date));
        ASSERT_NE(picker, nullptr);
        EXPECT_TRUE(picker->isEnabled()) << date;
        picker->setFocus();
        // Selecting everything first makes the typed text replace the old value; Tab then commits
        // it.
        static_cast<QAbstractSpinBox*>(picker)->selectAll();
        QTest::keyClicks(picker, "2026-03-12");
        QTest::keyClick(picker, Qt::Key_Tab);
        _SF_SYSTEMTIME day{};
        page->GetPicker(date)->GetDate(&day);
        EXPECT_EQ(QDate(day.wYear, day.wMonth, day.wDay), QDate(2026, 3, 12)) << date;
    }
}

// A time typed into either time picker keeps every field when the picker is
// left with Tab, on a shown page where the focus really moves on.
TEST_F(PageTest, TheTimePickersKeepEveryFieldTypedWhenLeftWithTab)
{
    QWidget* view = Widget(page->GetView());
    view->show();
    view->activateWindow();
    // Tab moves focus only in an active, shown window, so the test waits for activation first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(view->window()));
    for (int time : {1, 3}) {
        auto* picker = static_cast<QAbstractSpinBox*>(Widget(page->GetPicker(time)));
        // "9:00:15" checks a one-digit hour, which the h:mm:ss format shows without a leading
        // zero.
        for (const char* typed : {"10:33:30", "10:32:47", "10:33:59", "9:00:15"}) {
            picker->setFocus();
            picker->selectAll();
            QTest::keyClicks(picker, typed);
            QTest::keyClick(picker, Qt::Key_Tab);
            EXPECT_FALSE(picker->hasFocus());
            _SF_SYSTEMTIME clock{};
            page->GetPicker(time)->GetTime(&clock);
            EXPECT_EQ(QTime(clock.wHour, clock.wMinute, clock.wSecond).toString("h:mm:ss").toStdString(), typed)
                << time;
        }
    }
}

TEST_F(PageTest, ClosingReportsOnceWhenIdleOrOnceTheFilesAreClosed)
{
    // Idle: at once.
    page->CloseAll();
    // Idle, the page resets its tab at once.
    EXPECT_EQ(host->tabs, std::vector<int>{172});
    page->ResetAfterExport();  // no leave asked: nothing
    EXPECT_EQ(host->tabs, std::vector<int>{172});

    // Busy: a file open; two leave requests start one close-down.
    TempFolder files;
    const std::string recording = files.File("single.kvx");
    // A small synthetic recording gives the page a real file to open.
    ASSERT_TRUE(KVX_WRITER::WriteSyntheticRecording(SmallOptions(4), recording));
    auto manager = boost::make_shared<CFileManager>(nullptr);
    ASSERT_TRUE(manager->AddSingleFile(Utf8ToWide(recording).c_str()));
    std::list<_SINGLE_FILE_INFO> singles;
    manager->GetSingleFileList(&singles, nullptr);
    page->SetFileManager(manager);
    page->AddFiles(boost::make_shared<std::list<_SINGLE_FILE_INFO>>(singles));
    void* item = Find(L"single");
    ASSERT_NE(item, nullptr);
    tree->SetCheck(item, 1);
    page->OnItemCheckStateChanged(item, 1);
    // Opening runs on the loops, so the test waits until a play handle exists and the controls are
    // enabled again.
    ASSERT_TRUE(ProcessUntil([&] { return !page->GetUILogic()->HasNoPlayHandle() && page->AreControlsEnabled(); }));

    host->tabs.clear();
    page->CloseAll();
    // The second request must not start another close-down, so exactly one tab reset is expected.
    page->CloseAll();
    ASSERT_TRUE(ProcessUntil([&] { return !host->tabs.empty(); }));
    Settle(ML_PLAY);
    EXPECT_EQ(host->tabs, std::vector<int>{172});
    EXPECT_TRUE(page->GetUILogic()->HasNoPlayHandle());

    // Program exit while idle: page 3 at once, once.
    page->ProcDestroy();
    // Called after ProcDestroy, it adds no second entry to closed.
    page->ResetAfterExport();
    EXPECT_EQ(host->closed, std::vector<int>{3});
}

TEST_F(PageTest, BusyTreeRefusesDoubleClicksWithTheTextOfItsState)
{
    TempFolder files;
    KVX_WRITER::SyntheticOptions options = SmallOptions(4);
    for (int channel : {1, 2})
        ASSERT_FALSE(MakeRecording(files.Path(), options, "REC", channel, 0).empty());
    auto manager = boost::make_shared<CFileManager>(nullptr);
    int noMatch = 1;
    // The wildcard loads every recording in the folder; noMatch is an out value.
    ASSERT_TRUE(manager->LoadPath((files.WidePath() + L"/*.*").c_str(), &noMatch));
    page->SetFileManager(manager);
    Fill({Group(L"REC", Day(0), {1, 2})});
    void* date = Find(DateText(0), Find(L"REC"));
    void* ch1 = Find(L"Channel1_main", date);
    void* ch2 = Find(L"Channel2_main", date);

    // Opening: a double click on a checked channel says so; on a date or an
    // unchecked channel nothing is said.
    tree->SetCheck(ch1, 1);
    // Checking a channel starts opening it, which disables the controls until it is done.
    page->OnItemCheckStateChanged(ch1, 1);
    EXPECT_EQ(page->AreControlsEnabled(), 0);
    tagPOINT point{0, 0};
    page->OnItemDbClick(date, point);
    page->OnItemDbClick(ch2, point);
    EXPECT_TRUE(notes.empty());
    page->OnItemDbClick(ch1, point);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0], L"This operation can't accomplish as the videos are opening now, please retry later!");
    ASSERT_TRUE(ProcessUntil([&] { return page->AreControlsEnabled() == 1; }));
    Settle(ML_PLAY);

    // Playing: channel 2 plays, channel 1 stays open, stopped; asking it
    // to play again locks the tree until it does.
    tree->SetCheck(ch2, 1);
    page->OnItemCheckStateChanged(ch2, 1);
    ASSERT_TRUE(ProcessUntil([&] { return page->AreControlsEnabled() == 1; }));
    Settle(ML_PLAY);
    // Asking channel 1 to play locks the tree until the play has started.
    page->GetUILogic()->PlayChannel(L"REC", Day(0), 1);
    ASSERT_EQ(page->AreControlsEnabled(), 0);
    page->OnItemDbClick(ch1, point);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[1], L"This operation can't accomplish as the videos are playing now, please retry later!");
    ASSERT_TRUE(ProcessUntil([&] { return page->AreControlsEnabled() == 1; }));
    Settle(ML_PLAY);

    // Closing.
    tree->SetCheck(ch2, 0);
    // Unchecking channel 2 starts closing it, which is the busy state the next double click
    // reports.
    page->OnItemCheckStateChanged(ch2, 0);
    page->OnItemDbClick(ch1, point);
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(notes[2], L"This operation can't accomplish as the videos are closing now, please retry later!");
    ASSERT_TRUE(ProcessUntil([&] { return page->AreControlsEnabled() == 1; }));
    Settle(ML_PLAY);

    // The export button is refused while busy as well, whatever it reads.
    tree->SetCheck(ch1, 0);
    page->OnItemCheckStateChanged(ch1, 0);
    // Both button captions are refused while busy, so the folder chooser is never reached.
    page->OnExportButton(1);
    page->OnExportButton(0);
    EXPECT_EQ(folderAsks, 0);
    EXPECT_EQ(notes.back(), L"This operation can't accomplish as the videos are closing now, please retry later!");
    ASSERT_TRUE(ProcessUntil([&] { return page->AreControlsEnabled() == 1; }));
    Settle(ML_PLAY);
}

// Two recorders whose names show alike: the shown text loses the bytes that
// are no UTF-8. Opening, marking, the checked list and deleting go by the
// recorder's own name.
TEST_F(PageTest, RecordersNamedInBytesThatAreNoUtf8OpenAndDeleteByTheirNames)
{
    TempFolder files;
    // The two names differ only in one byte that is not valid UTF-8.
    const std::string first = "Cam\xff" "01";
    const std::string second = "Cam\xfe" "01";
    for (const std::string& recorder : {first, second})
        ASSERT_FALSE(MakeRecording(files.Path(), SmallOptions(4), recorder, 1, 0).empty());
    auto manager = boost::make_shared<CFileManager>(nullptr);
    int noMatch = 1;
    ASSERT_TRUE(manager->LoadPath((files.WidePath() + L"/*.*").c_str(), &noMatch));
    page->SetFileManager(manager);
    Fill({Group(Utf8ToWide(first), Day(0), {1}), Group(Utf8ToWide(second), Day(0), {1})});
    ASSERT_EQ(TopTexts().size(), 2u);
    void* firstGroup = tree->GetChildItem(SF_TVI_ROOT);
    // Takes the first channel under the first date of the second group.
    void* channel = tree->GetChildItem(tree->GetChildItem(tree->GetNextSiblingItem(firstGroup)));
    ASSERT_EQ(page->ChannelKeyOf(channel), 1);

    tree->SetCheck(channel, 1);
    page->OnItemCheckStateChanged(channel, 1);
    ASSERT_TRUE(ProcessUntil([&] { return page->AreControlsEnabled() == 1; }));
    Settle(ML_PLAY);
    EXPECT_EQ(tree->GetCheck(channel), 1);  // the logic found its files
    EXPECT_TRUE(tree->IsItemHilight(channel));  // and marks it by that name

    auto checked = page->GetCheckedChannelNames();
    ASSERT_EQ(checked->size(), 1u);
    // The checked list carries the full converted name of the second recorder.
    EXPECT_EQ(checked->front().groupName, Utf8ToWide(second));
    page->DeleteSelectedItem(checked);
    ASSERT_EQ(TopTexts().size(), 1u);
    // The surviving item is the very first group item, so the delete hit only the second group.
    EXPECT_EQ(tree->GetChildItem(SF_TVI_ROOT), firstGroup);
}

TEST_F(PageTest, TheExportButtonStartsOnlyWhenItReadsBeginExport)
{
    auto player = page->GetSimplePlayerView();
    SetPickers(kT0, kT0);
    player->SetExportButtonText(L"Stop Export");
    player->OnBnExport();
    // A button reading Stop Export is taken as a stop request and asks for no folder.
    EXPECT_EQ(folderAsks, 0);  // a stop request
    player->SetExportButtonText(L"Begin Export");
    player->OnBnExport();
    EXPECT_EQ(folderAsks, 1);
}
