/*
 * Drives the main frame through its public handlers on a shown window whose settings live in a
 * temporary folder. The tests check pixel layout, tab and tool bar behaviour, full screen, the
 * notice pop-up and the shutdown handshake. The fixture creates one frame per test after entering
 * an AppTestSession and destroys it before leaving. Its helpers convert view rectangles into
 * client coordinates of the main window or the tab bar. Closing is observed through the page close
 * table: Dlg_Close asks the registered closers, pages report through Task_OnCloseSuccess, and a
 * grace period can force the close. A few tests run without the fixture and set up their own
 * session, skin path or loops.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QTableWidget>
#include <QTreeWidget>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <filesystem>
#include <list>
#include <vector>

#include <boost/make_shared.hpp>

#include "Base/MessageLoopIds.h"
#include "Common/ConfigManager.h"
#include "Common/LangString.h"
#include "FileIndex/FileManager.h"
#include "Common/UserMessages.h"
#include "FileIndex/RecordingNames.h"
#include "Main/FileListEventImp.h"
#include "Main/MainPageEventImp.h"
#include "Main/ConfigViewEventImp.h"
#include "Main/MainFrameEventImp.h"
#include "Main/MessageNotifier.h"
#include "Preview/PreviewFileListEventImp.h"
#include "Preview/PreviewPageEventImp.h"
#include "Main/TabBarEventImp.h"
#include "Main/ToolBarEventImp.h"
#include "Main/TopPopDlgEventImp.h"
#include "Support/AppTestSession.h"
#include "Support/ProcessUntil.h"
#include "Support/TempFolder.h"
#include "Widgets/SFApplication.h"
#include "Widgets/SFButton.h"
#include "Widgets/SFDialog.h"
#include "Widgets/SFRadioBox.h"
#include "Widgets/SFTreeCtrl.h"
#include "Widgets/SFView.h"

namespace {

// A shown main frame whose settings file goes to a temporary folder.
class MainFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The session is entered only in a valid folder, and the frame is created only after that,
        // so the frame is built while the session is already entered; each step asserts, so a
        // failed step stops the test before a half-built frame is used.
        ASSERT_TRUE(m_folder.IsValid());
        ASSERT_TRUE(m_session.Enter(m_folder.Path()));
        m_frame = CMainFrameEventImp::Create(nullptr);
        ASSERT_NE(m_frame->GetMainWindow(), nullptr);
        // Handles the events queued while the frame was created and shown, before any test reads
        // its state.
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // The frame is released before the session is left, the reverse of the order in SetUp.
        m_frame.reset();
        m_session.Leave();
    }

    // The view's window rectangle is mapped by Screen2Client into the main window's client
    // coordinates, so rectangles of different views compare directly; the tests treat right and
    // bottom as inclusive, so a width is right - left + 1.
    tagRECT ClientRectOf(CSFView* view)
    {
        tagRECT r{};
        view->GetViewWindowRect(&r);
        m_frame->GetMainWindow()->Screen2Client(&r);
        return r;
    }
    // Gives the left edge of a tab in the tab bar's own client coordinates rather than the main
    // window's, so tab positions do not depend on where the bar sits.
    int TabLeft(int id)
    {
        tagRECT r{};
        m_frame->GetTabBar()->GetPageTab(id)->GetRadioWindowRect(&r);
        m_frame->GetTabBar()->GetView()->Screen2Client(&r);
        return r.left;
    }
    // Feeds a client size straight to the frame's size handler, as if the window had reported it,
    // with 0 as the first argument.
    void Resize(int cx, int cy)
    {
        m_frame->OnDlgSize(0, cx, cy);
    }

    TempFolder m_folder;
    AppTestSession m_session;
    // Created anew in each SetUp and reset in TearDown; the tests reach the bars and pages through
    // it.
    boost::shared_ptr<CMainFrameEventImp> m_frame;
};

}  // namespace

TEST_F(MainFrameTest, ANoticeIsShownWholeAboveTheMainWindowAlsoWhenAPromptFollows)
{
    const std::wstring notice = L"The settings file could not be read and was kept as /home/someone/programs/"
                                L"lumivex-2026-12/Config/config.xml.unreadable-20261208104809";
    // The notice is shown before the prompt, so the pop-up already exists when the prompt opens.
    ShowNotifyMessage(notice, true);
    QWidget* popUp = static_cast<QWidget*>(CMessageNotifier::GetInstance()->GetUIWnd());
    ASSERT_NE(popUp, nullptr);
    // A prompt follows, as the offer of the file association does at a start.
    bool shownDuringPrompt = false;
    // The zero-delay timer fires only when events are next processed, which happens while the
    // prompt is open if ShowMessageBox runs a modal loop. It samples the pop-up's visibility at
    // that moment and closes the active modal widget so the call returns.
    QTimer::singleShot(0, [&] {
        shownDuringPrompt = popUp->isVisible();
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    ShowMessageBox(L"Open these files with Lumivex?", nullptr, 1);
    EXPECT_TRUE(shownDuringPrompt);
    EXPECT_TRUE(popUp->isVisible());
    // Stacked above the main window: a window of it, not one of its own.
    ASSERT_NE(popUp->windowHandle(), nullptr);
    EXPECT_EQ(popUp->windowHandle()->transientParent(),
              static_cast<QWidget*>(m_frame->GetUIWnd())->windowHandle());
    // Whole: its row is tall enough for every line the text takes at the row's width.
    auto* list = popUp->findChild<QTableWidget*>();
    ASSERT_NE(list, nullptr);
    // The notice is expected in the last row, possibly after other text in the same cell, hence
    // endsWith.
    const int row = list->rowCount() - 1;
    const QString text = list->item(row, 0)->text();
    ASSERT_TRUE(text.endsWith(QString::fromStdWString(notice)));
    const QFontMetrics metrics(list->font());
    // Estimates the wrapped lines from the text's full width: an advance of 900 in a column 400
    // wide gives 900 / 400 + 1 = 3 lines.
    const int lines = metrics.horizontalAdvance(text) / list->columnWidth(0) + 1;
    // At least two lines are required, so the height check below really tests wrapping and not a
    // single line.
    EXPECT_GE(lines, 2);
    // Each line needs one font height, so a shorter row would cut off part of the notice.
    EXPECT_GE(list->rowHeight(row), lines * metrics.height());
}

TEST(MainFrameCommandLine, BackslashesTurnIntoSlashesOnlyWhenThePathIsMissing)
{
    TempFolder folder;
    // On a POSIX file system a backslash is an ordinary name character, so this is a single file
    // whose name contains it, not a file inside a folder named a.
    ASSERT_TRUE(folder.Touch("a\\b.kvx"));
    const std::string real = folder.File("a\\b.kvx");
    // A path that exists comes back unchanged apart from the conversion to a wide string,
    // backslash included.
    EXPECT_EQ(CMainFrameEventImp::MakeCommandLinePath(real), SF_SOFT_BASE::Utf8ToWide(real));
    // A path that does not exist has each backslash turned into a slash, while one already using
    // slashes passes through as it is.
    EXPECT_EQ(CMainFrameEventImp::MakeCommandLinePath("\\rec\\x.kvx"), L"/rec/x.kvx");
    EXPECT_EQ(CMainFrameEventImp::MakeCommandLinePath("/rec/x.kvx"), L"/rec/x.kvx");
}

TEST(ToolBarLogo, ALanguageWithoutItsOwnLogoShowsTheEnglishOne)
{
    TempFolder skin;
    ASSERT_TRUE(skin.Touch("logo_1.png"));
    SFSetSkinPath(SF_SOFT_BASE::Utf8ToWide(skin.Path() + "/"));
    // With language 2 and only logo_1.png present, the lookup falls back to logo_1.png; once
    // logo_2.png exists it is picked, so the file system is checked on each call.
    SetLanguageNumber(2);
    EXPECT_EQ(CToolBarEventImp::LogoImage(), L"logo_1.png");
    ASSERT_TRUE(skin.Touch("logo_2.png"));
    EXPECT_EQ(CToolBarEventImp::LogoImage(), L"logo_2.png");
    // Language and skin path are global settings, so they are put back for the tests that follow.
    SetLanguageNumber(1);
    SFSetSkinPath(L"");
}

TEST_F(MainFrameTest, BarsAndPagesShareTheClientArea)
{
    // A 1000 by 730 client area with inclusive coordinates and a one-pixel border leaves x from 1
    // to 998 and y from 1 to 728. The tab bar takes rows 62 to 94, and the page's top equals the
    // tab bar's bottom.
    Resize(1000, 730);
    const tagRECT tool = ClientRectOf(m_frame->GetToolBar()->GetView());
    const tagRECT tab = ClientRectOf(m_frame->GetTabBar()->GetView());
    const tagRECT page = ClientRectOf(m_frame->GetConfigView()->GetView());
    EXPECT_EQ(tool.left, 1);
    EXPECT_EQ(tool.top, 1);
    EXPECT_EQ(tool.right, 998);
    EXPECT_EQ(tab.top, 62);
    EXPECT_EQ(tab.bottom, 94);
    EXPECT_EQ(page.top, 94);
    EXPECT_EQ(page.left, 1);
    EXPECT_EQ(page.right, 998);
    EXPECT_EQ(page.bottom, 728);
}

TEST_F(MainFrameTest, ToolBarWindowButtonsFollowTheRightEdge)
{
    // Only the tool bar is sized, to 800 wide; its height of 62 matches where the tab bar starts
    // in the frame layout.
    m_frame->GetToolBar()->OnSize(0, 800, 62);
    auto left = [&](int id) {
        tagRECT r{};
        m_frame->GetToolBar()->GetButton(id)->GetBTNWindowRect(&r);
        m_frame->GetToolBar()->GetView()->Screen2Client(&r);
        return r.left;
    };
    // From the right edge the window buttons step 21 pixels apart (771, 750, 729, 708); config
    // lies 93 to the left of about, and watermark 57 to the left of config.
    EXPECT_EQ(left(CToolBarEventImp::kCloseId), 771);
    EXPECT_EQ(left(CToolBarEventImp::kMaximizeId), 750);
    EXPECT_EQ(left(CToolBarEventImp::kMinimizeId), 729);
    EXPECT_EQ(left(CToolBarEventImp::kAboutId), 708);
    EXPECT_EQ(left(CToolBarEventImp::kConfigId), 615);
    EXPECT_EQ(left(CToolBarEventImp::kWatermarkId), 558);
}

TEST_F(MainFrameTest, TabsOpenCloseAndLineUp)
{
    auto tabs = m_frame->GetTabBar();
    // Opening search and then export leaves export checked, so ShowPageTab selects the tab it
    // opens.
    tabs->ShowPageTab(CTabBarEventImp::kSearchTab);
    tabs->ShowPageTab(CTabBarEventImp::kExportTab);
    EXPECT_TRUE(tabs->IsPageTabChecked(CTabBarEventImp::kExportTab));
    EXPECT_FALSE(tabs->IsPageTabChecked(CTabBarEventImp::kPlayWindowTab));
    // Header hidden on other pages: tabs start at 10.
    EXPECT_EQ(TabLeft(169), 10);
    // The three open tabs sit 104 pixels apart: 10, 114, 218.
    EXPECT_EQ(TabLeft(170), 114);
    EXPECT_EQ(TabLeft(172), 218);
    tabs->RADIO_OnClicked(1, CTabBarEventImp::kPlayWindowTab, tagPOINT{50, 5});
    // Selecting the play window tab moves every tab right by 230 (from 10 to 240), the room its
    // header takes.
    EXPECT_EQ(TabLeft(169), 240);
    EXPECT_EQ(TabLeft(170), 344);
    EXPECT_EQ(TabLeft(172), 448);
    // A click on the close mark of the unselected "Search" tab closes it.
    tabs->RADIO_OnClicked(1, CTabBarEventImp::kSearchTab, tagPOINT{90, 8});
    EXPECT_FALSE(tabs->IsPageTabOpen(CTabBarEventImp::kSearchTab));
    EXPECT_TRUE(tabs->IsPageTabChecked(CTabBarEventImp::kPlayWindowTab));
    // Closing search pulls the tab after it back one slot, from 448 to 448 - 104 = 344, while the
    // selection stays on the play window tab.
    EXPECT_EQ(TabLeft(172), 344);
    // Clicking the selected tab again keeps it selected.
    tabs->RADIO_OnClicked(0, CTabBarEventImp::kPlayWindowTab, tagPOINT{90, 8});
    EXPECT_TRUE(tabs->IsPageTabChecked(CTabBarEventImp::kPlayWindowTab));
}

TEST_F(MainFrameTest, ConfigTabShowsTheSettingsPage)
{
    CSFView* page = m_frame->GetConfigView()->GetView();
    auto* widget = static_cast<QWidget*>(page->GetUIWnd());
    // The settings page exists from the start but stays hidden until its tab is shown.
    EXPECT_FALSE(widget->isVisible());
    m_frame->GetTabBar()->ShowPageTab(CTabBarEventImp::kConfigTab);
    EXPECT_TRUE(widget->isVisible());
    // A click at this point on the config tab closes the tab, as the close-mark click in the tab
    // test does; closing both hides the page and removes the tab.
    m_frame->GetTabBar()->RADIO_OnClicked(1, CTabBarEventImp::kConfigTab, tagPOINT{86, 3});
    EXPECT_FALSE(widget->isVisible());
    EXPECT_FALSE(m_frame->GetTabBar()->IsPageTabOpen(CTabBarEventImp::kConfigTab));
}

TEST_F(MainFrameTest, AHiddenPageIsBuiltWhenShownWithTheFilesHandedToItBefore)
{
    Resize(1000, 730);
    // No preview view exists before its tab is shown, so the page is built on demand.
    EXPECT_EQ(m_frame->GetPageView(CTabBarEventImp::kPreviewTab), nullptr);
    auto singles = boost::make_shared<std::list<_SINGLE_FILE_INFO>>(
        std::list<_SINGLE_FILE_INFO>{{1, L"/rec/first.kvx"}, {2, L"/rec/second.kvx"}});
    // Two single files and one path are handed over while the page does not exist yet; the path
    // holds non-ASCII characters, one of them outside the Basic Multilingual Plane.
    m_frame->FillPreviewPage(singles, boost::make_shared<std::vector<std::wstring>>(
                                          std::vector<std::wstring>{L"/rec/d\u00fc\U0001F600/third.kvx"}));
    m_frame->GetTabBar()->ShowPageTab(CTabBarEventImp::kPreviewTab);

    CSFView* view = m_frame->GetPageView(CTabBarEventImp::kPreviewTab);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(static_cast<QWidget*>(view->GetUIWnd())->isVisible());
    const tagRECT page = ClientRectOf(view);
    // After the Resize above, the built page gets the same area as the settings page in the layout
    // test: rows 94 to 728, columns 1 to 998.
    EXPECT_EQ(page.top, 94);
    EXPECT_EQ(page.left, 1);
    EXPECT_EQ(page.right, 998);
    EXPECT_EQ(page.bottom, 728);
    CSFTreeCtrl* files = m_frame->GetPreviewPage()->GetFileListView()->GetTree();
    // Three items, the two single files plus the one path, so the files held before building are
    // all filled in.
    EXPECT_EQ(files->GetCount(), 3u);
}

TEST_F(MainFrameTest, PagesNeverBuiltAnswerTheCloseAtOnce)
{
    // The closer is registered but never reports, so this page's entry in the table stays 0.
    m_frame->RegisterPageCloser(CMainFrameEventImp::kMainPlayPage, [] {});
    m_frame->SetCloseGracePeriod(0);
    EXPECT_EQ(m_frame->Dlg_Close(), 1);
    // Pages 2, 3 and 4 were never built and count as closed at once; only key 0 is still pending.
    const std::map<int, int> table{{0, 0}, {2, 1}, {3, 1}, {4, 1}};
    EXPECT_EQ(m_frame->GetPageCloseTable(), table);
    EXPECT_EQ(m_frame->GetPageView(CTabBarEventImp::kExportTab), nullptr);
}

// Files handed to pages never shown are only held: closing builds none of
// them (building the preview page fills its tree with every file).
TEST_F(MainFrameTest, ClosingBuildsNoPageThatWasNeverShown)
{
    auto singles = boost::make_shared<std::list<_SINGLE_FILE_INFO>>(
        std::list<_SINGLE_FILE_INFO>{{1, L"/rec/first.kvx"}, {2, L"/rec/second.kvx"}});
    auto groups = boost::make_shared<std::list<_GROUP_FILE_INFO>>();
    // The preview and watermark pages receive files but are never shown, so the data is only held.
    m_frame->FillPreviewPage(singles, boost::make_shared<std::vector<std::wstring>>());
    m_frame->FillWatermarkPage(groups, singles);
    m_frame->RegisterPageCloser(CMainFrameEventImp::kMainPlayPage, [] {});
    m_frame->SetCloseGracePeriod(0);
    EXPECT_EQ(m_frame->Dlg_Close(), 1);
    // Each of the three views is still null after the close; the tab id is streamed on failure to
    // tell which one was built.
    for (int tab : {CTabBarEventImp::kPreviewTab, CTabBarEventImp::kWatermarkTab, CTabBarEventImp::kExportTab})
        EXPECT_EQ(m_frame->GetPageView(tab), nullptr) << tab;
    // Same table as when no files were handed over: held files do not make a page count as open.
    const std::map<int, int> table{{0, 0}, {2, 1}, {3, 1}, {4, 1}};
    EXPECT_EQ(m_frame->GetPageCloseTable(), table);
}

TEST_F(MainFrameTest, FullScreenParksThePopUpAndEscapeLeaves)
{
    // Escape outside full screen changes nothing.
    m_frame->OnDlgKeyDown(0, VK_ESCAPE);
    EXPECT_EQ(m_frame->IsFullScreen(), 0);
    // The play window tab is current here; the next test shows that full screen is refused from
    // another tab.
    m_frame->GetToolBar()->OnSFBtnFullScreen();
    ASSERT_EQ(m_frame->IsFullScreen(), 1);
    CSFDialog* pop = m_frame->GetTopPopDlg()->GetDlg();
    EXPECT_TRUE(pop->IsDlgVisible());
    tagRECT r{};
    pop->GetDlgWindowRect(&r);
    // Parked, the bar hangs above the screen with only kParkedVisible rows showing. With inclusive
    // coordinates, bottom + 1 rows lie at or below 0 and bottom - top + 1 is the full kHeight; for
    // kHeight 40 and kParkedVisible 4 that means a top of -36 and a bottom of 3.
    EXPECT_EQ(r.bottom + 1, CTopPopDlgEventImp::kParkedVisible);
    EXPECT_EQ(r.bottom - r.top + 1, CTopPopDlgEventImp::kHeight);
    m_frame->GetTopPopDlg()->OnDlgMouseHover();
    pop->GetDlgWindowRect(&r);
    // Hovering slides the whole bar into view with its top at 0; leaving parks it again.
    EXPECT_EQ(r.top, 0);
    m_frame->GetTopPopDlg()->OnDlgMouseLeave();
    pop->GetDlgWindowRect(&r);
    EXPECT_EQ(r.bottom + 1, CTopPopDlgEventImp::kParkedVisible);
    // Zoom on the bar checks zoom in the tool bar and clears drag.
    m_frame->GetTopPopDlg()->RADIO_OnClicked(1, 135, tagPOINT{1, 1});
    m_frame->GetTopPopDlg()->RADIO_OnClicked(1, 134, tagPOINT{1, 1});
    EXPECT_EQ(m_frame->GetToolBar()->IsDigitalZoomChecked(), 1);
    EXPECT_EQ(m_frame->GetToolBar()->IsDragChecked(), 0);
    // Escape leaves full screen and hides the bar.
    m_frame->OnDlgKeyDown(0, VK_ESCAPE);
    EXPECT_EQ(m_frame->IsFullScreen(), 0);
    EXPECT_FALSE(pop->IsDlgVisible());
}

TEST_F(MainFrameTest, FullScreenOnlyFromThePlayWindow)
{
    // With the settings tab current, the full-screen button has no effect.
    m_frame->GetTabBar()->ShowPageTab(CTabBarEventImp::kConfigTab);
    m_frame->GetToolBar()->OnSFBtnFullScreen();
    EXPECT_EQ(m_frame->IsFullScreen(), 0);
}

TEST_F(MainFrameTest, ClosingSavesFoldersAndWaitsForThePages)
{
    CConfigManager::GetInstance()->SetOpenedPaths({L"/rec/a/"});
    // A setting changed through the config page must reach the saved file at close.
    m_frame->GetConfigView()->SelectChanged(CConfigViewEventImp::kSnapFormatCombo, 1);
    m_frame->SetCloseGracePeriod(0);
    // The export page reports closed before the close starts.
    m_frame->Task_OnCloseSuccess(CMainFrameEventImp::kExportPage);
    EXPECT_EQ(m_frame->Dlg_Close(), 1);
    // The close flag is set and the main window is hidden at once, while pages may still be
    // reporting.
    EXPECT_EQ(m_frame->IsClosing(), 1);
    EXPECT_FALSE(m_frame->GetMainWindow()->IsDlgVisible());
    // Without a file index (nothing opened this run) the remembered folders are kept.
    EXPECT_EQ(CConfigManager::GetInstance()->GetOpenedPaths(), std::vector<std::wstring>{L"/rec/a/"});
    // Saved folders are written joined, each followed by a semicolon.
    EXPECT_NE(ReadFile(m_folder.File("Config/config.xml")).find("<OldPath value=\"/rec/a/;\""), std::string::npos);
    EXPECT_NE(ReadFile(m_folder.File("Config/config.xml")).find("<SnapFormat value=\"1\""), std::string::npos);
    // A second close during the same shutdown returns 0 instead of starting again.
    EXPECT_EQ(m_frame->Dlg_Close(), 0);
}

TEST_F(MainFrameTest, ClosingRemembersTheFoldersOfTheFileIndexAlsoWhenTheSettingsPageWasNeverShown)
{
    CConfigManager::GetInstance()->SetOpenedPaths({L"/rec/a/"});
    // A file index holding one file in /rec/b/ is given to the frame before the close.
    auto manager = boost::make_shared<CFileManager>(nullptr);
    ASSERT_TRUE(manager->AddSingleFile(L"/rec/b/single.kvx"));
    m_frame->SetFileManager(manager);
    m_frame->SetCloseGracePeriod(0);
    EXPECT_EQ(m_frame->Dlg_Close(), 1);
    // At close the folder of the indexed file, with a trailing slash, replaces /rec/a/ and is
    // saved even though the settings page was never shown.
    EXPECT_EQ(CConfigManager::GetInstance()->GetOpenedPaths(), std::vector<std::wstring>{L"/rec/b/"});
    EXPECT_NE(ReadFile(m_folder.File("Config/config.xml")).find("<OldPath value=\"/rec/b/;\""), std::string::npos);
}

TEST_F(MainFrameTest, CloseTableNeedsEveryPage)
{
    // Reports from all four pages fill the table even without Dlg_Close; there is no page 1 in it.
    for (int id : {0, 2, 3, 4})
        m_frame->Task_OnCloseSuccess(id);
    EXPECT_EQ(m_frame->IsAllPagesClosed(), 1);
    const std::map<int, int> table{{0, 1}, {2, 1}, {3, 1}, {4, 1}};
    EXPECT_EQ(m_frame->GetPageCloseTable(), table);
}

TEST_F(MainFrameTest, PagesAreAskedInOrderAndTheLastReportCloses)
{
    std::vector<int> asked;
    for (int id : {CMainFrameEventImp::kWatermarkPage, CMainFrameEventImp::kMainPlayPage,
                   CMainFrameEventImp::kPreviewPage})
        m_frame->RegisterPageCloser(id, [&asked, id] { asked.push_back(id); });
    m_frame->SetCloseGracePeriod(0);
    EXPECT_EQ(m_frame->Dlg_Close(), 1);
    EXPECT_EQ(asked, (std::vector<int>{0, 2, 4}));
    // Asking is not closing: the close completes only once every asked page has reported, in
    // whatever order the reports arrive.
    EXPECT_EQ(m_frame->IsAllPagesClosed(), 0);
    m_frame->Task_OnCloseSuccess(4);
    m_frame->Task_OnCloseSuccess(0);
    EXPECT_EQ(m_frame->IsAllPagesClosed(), 0);
    m_frame->Task_OnCloseSuccess(2);
    EXPECT_EQ(m_frame->IsAllPagesClosed(), 1);
    // Every report arrived, so the grace period did not force the close.
    EXPECT_EQ(m_frame->WasCloseForced(), 0);
}

TEST_F(MainFrameTest, AStuckPageIsGivenUpAfterTheGracePeriod)
{
    m_frame->RegisterPageCloser(CMainFrameEventImp::kExportPage, [] {});
    // The export closer never reports; with a grace period of 50 the close is forced, but not
    // before Dlg_Close returns.
    m_frame->SetCloseGracePeriod(50);
    EXPECT_EQ(m_frame->Dlg_Close(), 1);
    EXPECT_EQ(m_frame->WasCloseForced(), 0);
    // Forcing happens only while events are processed, so ProcessUntil runs the loop until the
    // flag turns to 1.
    EXPECT_TRUE(ProcessUntil([&] { return m_frame->WasCloseForced() == 1; }));
}

// Full screen lays the play page over the whole window, also when the
// window keeps its size (a maximized window on a screen without panels).
TEST_F(MainFrameTest, AMaximizedWindowGivesThePlayPageTheWholeWindowInFullScreen)
{
    // The main window is a QWidget, so Qt can maximize it and report its size directly.
    auto* window = dynamic_cast<QWidget*>(m_frame->GetMainWindow());
    ASSERT_NE(window, nullptr);
    CSFView* playPage = m_frame->GetPageView(CTabBarEventImp::kPlayWindowTab);
    auto PlayPageRect = [&] { return ClientRectOf(playPage); };
    window->showMaximized();
    ASSERT_TRUE(ProcessUntil([&] { return window->isMaximized(); }));
    // A predicate that is never true makes ProcessUntil simply run events for 100, so late size
    // changes from the window manager arrive first.
    ProcessUntil([] { return false; }, 100);
    const QSize size = window->size();
    int cx = size.width();
    int cy = size.height();
    m_frame->OnDlgSize(0, cx, cy);  // as the window reports its size
    // Before full screen the bars sit above the play page, so its top lies below the 62 rows of
    // the tool bar.
    ASSERT_GT(PlayPageRect().top, 60);
    m_frame->GetToolBar()->OnSFBtnFullScreen();
    ASSERT_EQ(m_frame->IsFullScreen(), 1);
    ASSERT_TRUE(ProcessUntil([&] { return window->isFullScreen(); }));
    ProcessUntil([] { return false; }, 100);
    // Full screen must keep the maximized size here; if the size changed, the frame would get a
    // new size and the unchanged-size case would not be exercised.
    ASSERT_EQ(window->size(), size) << "the screen has panels: this case does not arise";
    const tagRECT full = PlayPageRect();
    EXPECT_EQ(full.left, 0);
    EXPECT_EQ(full.top, 0);
    // With inclusive coordinates, right - left + 1 is the width, so the page covers every column
    // and every row of the window.
    EXPECT_EQ(full.right - full.left + 1, size.width());
    EXPECT_EQ(full.bottom - full.top + 1, size.height());
    // Leaving full screen brings the bars' layout back.
    m_frame->OnDlgKeyDown(0, VK_ESCAPE);
    // Events run for a while, so the layout restored on leaving full screen is applied before the
    // check.
    ProcessUntil([] { return false; }, 100);
    EXPECT_GT(PlayPageRect().top, 60);
}

// The folders remembered from the last run come back at start, in their
// order, an empty one among them.
TEST(MainFrameStart, OpensEveryRememberedFolder)
{
    // This test uses no fixture: the remembered folders must be set before the frame is created,
    // and the helper loop is started for it.
    TempFolder work, files;
    AppTestSession session;
    ASSERT_TRUE(session.Enter(work.Path()));
    ASSERT_TRUE(session.StartLoops({LumivexBase::ML_HELPER}));
    const SF_SOFT_BASE::CSFDateTime start(2016, 1, 2, 8, 0, 0);
    std::vector<std::wstring> remembered;
    // Folders are remembered in the order b, empty, a, c; the folder named empty gets no file.
    for (const char* name : {"b", "empty", "a", "c"}) {
        ASSERT_TRUE(files.MakeFolder(name));
        remembered.push_back(SF_SOFT_BASE::Utf8ToWide(files.File(name)));
    }
    CConfigManager::GetInstance()->SetOpenedPaths(remembered);
    // Two files named by the recording scheme, plus two ordinary video files.
    ASSERT_TRUE(files.Touch("a/" + RecordingName("Cam01", 1, 0, start, 60)));
    ASSERT_TRUE(files.Touch("b/" + RecordingName("Cam02", 1, 0, start, 60)));
    ASSERT_TRUE(files.Touch("c/clip.avi"));
    ASSERT_TRUE(files.Touch("b/site.mp4"));

    auto frame = CMainFrameEventImp::Create(nullptr);
    auto* tree = dynamic_cast<QTreeWidget*>(frame->GetMainPage()->GetFileList()->GetTreeCtrl());
    ASSERT_NE(tree, nullptr);
    // The folders are listed asynchronously, so the test waits for the four files to appear; the
    // empty folder adds no item.
    EXPECT_TRUE(ProcessUntil([&] { return tree->topLevelItemCount() == 4; }));
    QStringList names;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        names << tree->topLevelItem(i)->text(0);
    // The expected list puts the two recordings first, then site from b before clip from c,
    // following the remembered folder order.
    EXPECT_EQ(names.join(","), "Cam01,Cam02,site,clip");
    // The frame is released before the loops stop and the session is left.
    frame.reset();
    session.StopLoops();
    session.Leave();
}
