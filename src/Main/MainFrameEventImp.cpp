/*
 * The main window's event object: it builds the window, its bars and dialogs, and the pages (the
 * main page at once, the others through factories that run on first use and place the built view),
 * lays them out, and routes keys, drops and the file-list host hooks to the pages. Fills for pages
 * that may not be built go through Post on the page holders. Closing runs in steps: Dlg_Close
 * calls CloseAllPages, which hides the window, saves settings and asks each registered closer to
 * close. Each page answers through Task_OnCloseSuccess, or the grace timer gives up. FinishClosing
 * then sends WM_CLOSE, whose second pass through Dlg_Close quits the loop.
 */
#include "Main/MainFrameEventImp.h"

#include <sys/stat.h>

#include <algorithm>

#include <QCoreApplication>

#include <boost/make_shared.hpp>

#include "Base/FileSystemHelpers.h"
#include "Base/SFSystem.h"
#include "Base/TextCodec.h"
#include "Common/AppDir.h"
#include "Common/ConfigManager.h"
#include "Common/LangString.h"
#include "Common/UserMessages.h"
#include "Export/ExportSimplePlayerViewEventImp.h"
#include "Export/ExportViewEventImp.h"
#include "Main/AboutDlgEventImp.h"
#include "Main/ConfigUILogic.h"
#include "Main/FileListEventImp.h"
#include "Main/MainFrameHelpLogic.h"
#include "Main/MainFrameUILogic.h"
#include "Main/MainPageEventImp.h"
#include "Main/PlayBarEventImp.h"
#include "Main/PlayManagerUILogic.h"
#include "Main/PlayWinManagerEventImp.h"
#include "Main/ConfigViewEventImp.h"
#include "Main/MessageNotifier.h"
#include "Main/MsgDlgEventImp.h"
#include "Main/ShellSkins.h"
#include "Main/TabBarEventImp.h"
#include "Main/ToolBarEventImp.h"
#include "Main/TopPopDlgEventImp.h"
#include "Preview/PreviewFileListEventImp.h"
#include "Preview/PreviewPageEventImp.h"
#include "Preview/PreviewSimplePlayerEventImp.h"
#include "Search/SeachViewEventImp.h"
#include "Watermark/WatermarkEventImp.h"
#include "Widgets/SFWidgetFactory.h"

namespace {

// Timer id for ending a close whose pages have not all answered. CloseAllPages starts it only when
// m_closeGraceMs > 0, OnDlgTimer acts on it, and FinishClosing kills it.
constexpr UINT kCloseGraceTimer = 1;
// Offset from the tool bar's top to the tab bar's top in LayOutPages. With the tool bar starting
// at 1, the tab bar spans 62 to 94.
constexpr int kToolBarHeight = 61;

// The shared prompt dialog. CreateChildren makes it, GetMsgDlg hands it out, and the destructor
// unregisters it with SetPromptDialog(nullptr) before releasing it.
boost::shared_ptr<CMsgDlgEventImp> g_msgDlg;
// Play/pause button id on the play bar. ToggleMainPlayback passes it to both the button update and
// the simulated click.
constexpr int kPlayPauseId = 159;

// Copies a boost-held list into a new std::shared_ptr list. A null input gives an empty list, not
// null, so callers can read the result without a check.
GroupFileListPtr ToShared(const boost::shared_ptr<std::list<_GROUP_FILE_INFO>>& list)
{
    return list ? std::make_shared<GroupFileList>(*list) : std::make_shared<GroupFileList>();
}

template <class Page>
CSFView* ViewOf(const boost::shared_ptr<Page>& page)
{
    return page ? page->GetView() : nullptr;
}

// A path counts as present only when stat succeeds. A missing path and one stat cannot reach are
// both treated as absent.
bool PathExists(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

}  // namespace

SF_BEGIN_MESSAGE_MAP(CMainFrameEventImp)
SF_END_MESSAGE_MAP()

boost::shared_ptr<CMsgDlgEventImp> GetMsgDlg()
{
    return g_msgDlg;
}

// A null file gives the empty string, which OpenInitialFiles reads as "no command-line file".
CMainFrameEventImp::CMainFrameEventImp(const char* file) : m_commandLineFile(file ? file : "") {}

// The notify handler is cleared before the notifier's dialog is destroyed, so no notification is
// routed to a dialog that is gone.
CMainFrameEventImp::~CMainFrameEventImp()
{
    SetNotifyMessageHandler(nullptr);
    CMessageNotifier::GetInstance()->DestroyDlg();
    if (g_msgDlg) {
        SetPromptDialog(nullptr);
        g_msgDlg.reset();
    }
    // The dialogs' windows are children of the main window; the pages' and
    // bars' views go with it while their event objects still live.
    m_topPopDlg.reset();
    m_aboutDlg.reset();
    SFDestroyMainWindow(m_pMainWindow);
    m_pMainWindow = nullptr;
}

// make_shared gives the frame an owner before ShowMainFrame, because CreateChildren and the page
// factories call shared_from_this. The frame is returned even if the window could not be made.
boost::shared_ptr<CMainFrameEventImp> CMainFrameEventImp::Create(const char* file)
{
    auto frame = boost::make_shared<CMainFrameEventImp>(file);
    frame->ShowMainFrame();
    return frame;
}

// A path that exists is kept byte for byte. Only a path that is not found has its backslashes
// turned to slashes, so "C:\rec\a.kvx" becomes "C:/rec/a.kvx". The result is converted from UTF-8
// to wide text.
std::wstring CMainFrameEventImp::MakeCommandLinePath(const std::string& file)
{
    std::string path = file;
    if (!PathExists(path))
        std::replace(path.begin(), path.end(), '\\', '/');
    return SF_SOFT_BASE::Utf8ToWide(path);
}

// Returns 0 both when the window cannot be made and when it is shown. The window starts at
// 1000×730, centred.
int CMainFrameEventImp::ShowMainFrame()
{
    DialogStyle style = MakeMainFrameStyle();
    m_pMainWindow = SFCreateMainWindow(this, nullptr);
    if (!m_pMainWindow)
        return 0;
    m_pMainWindow->SetSkin(&style);
    m_pMainWindow->Create(L"", nullptr);
    m_pMainWindow->SetWindowTextW(GetLangString(L"ProductName"));
    m_pMainWindow->SetDlgIcon(L"Lumivex.png");
    CMessageNotifier::GetInstance()->CreateDlg(GetUIWnd());
    SetNotifyMessageHandler([](const std::wstring& text, bool show) {
        CMessageNotifier::GetInstance()->Notify(text, show);
    });
    m_pMainWindow->MoveWindow(0, 0, 1000, 730);
    m_pMainWindow->CenterWindow(nullptr);
    m_pMainWindow->ShowWindow(1);
    return 0;
}

// Only reason 1 builds the children and opens the first files; any other reason returns without
// doing anything.
void CMainFrameEventImp::Dlg_OnInitDialog(int reason)
{
    if (reason != 1)
        return;
    CreateChildren();
    OpenInitialFiles();
}

// The file logic and the pages come after the bars and dialogs. Vertical sync is applied last
// because it reaches the play logic through m_mainPage, which CreatePages sets.
void CMainFrameEventImp::CreateChildren()
{
    auto self = shared_from_this();
    m_toolBar = CToolBarEventImp::Create(self);
    m_tabBar = CTabBarEventImp::Create(self);
    g_msgDlg = CMsgDlgEventImp::Create(self);
    SetPromptDialog(g_msgDlg.get());
    m_topPopDlg = CTopPopDlgEventImp::Create(self);
    m_fileLogic = CMainFrameUILogic::Create(self, &CConfigManager::GetInstance()->GetRecordFormats());
    CreatePages();
    SetPageFactory(m_configView, [this] { return CConfigViewEventImp::Create(shared_from_this()); });
    // What the settings page applies when built, the main page needs at once.
    SetMainVerticalSync(CConfigManager::GetInstance()->VerticalSyn ? 1 : 0);
}

// The about dialog is built on first request. Without a main window, or when weak_from_this finds
// no owner (as during destruction), nothing is built and the current value, possibly null, is
// returned.
boost::shared_ptr<CAboutDlgEventImp> CMainFrameEventImp::GetAboutDlg()
{
    if (m_aboutDlg || !m_pMainWindow)
        return m_aboutDlg;
    if (auto self = weak_from_this().lock())
        m_aboutDlg = CAboutDlgEventImp::Create(self);
    return m_aboutDlg;
}

// Each page id gets a closer. Every closer ends either in the page's own close or in an immediate
// Task_OnCloseSuccess, so CloseAllPages can count the answers.
void CMainFrameEventImp::CreatePages()
{
    auto self = shared_from_this();
    m_mainPage = CMainPageEventImp::Create(self, GetUIWnd());
    SetPageFactory(m_previewPage, [this] { return CPreviewPageEventImp::Create(shared_from_this(), GetUIWnd()); });
    SetPageFactory(m_searchView, [this] { return CSeachViewEventImp::Create(shared_from_this(), GetUIWnd()); });
    SetPageFactory(m_watermarkPage, [this] { return CWatermarkEventImp::Create(shared_from_this()); });
    SetPageFactory(m_exportView, [this] { return CExportViewEventImp::Create(shared_from_this()); });
    // With play logic, the main page closes through CertainCloseFiles; without it, the page
    // reports closed at once.
    RegisterPageCloser(kMainPlayPage, [this] {
        auto manager = m_mainPage && m_mainPage->GetPlayWinManager() ? m_mainPage->GetPlayWinManager()->GetPlayManagerUILogic()
                                                                      : nullptr;
        if (manager)
            manager->CertainCloseFiles(nullptr, -1);
        else
            Task_OnCloseSuccess(kMainPlayPage);
    });
    // A page never built has nothing open (files handed to it are only
    // held): it answers at once, and is not built for the close.
    RegisterPageCloser(kPreviewPage, [this] {
        if (auto page = m_previewPage.Built())
            page->ProcDestroy();
        else
            Task_OnCloseSuccess(kPreviewPage);
    });
    RegisterPageCloser(kExportPage, [this] {
        if (auto page = m_exportView.Built())
            page->ProcDestroy();
        else
            Task_OnCloseSuccess(kExportPage);
    });
    // A built watermark page closes through ClosePage(1). An unbuilt one only has its tab reset
    // before it reports closed.
    RegisterPageCloser(kWatermarkPage, [this] {
        if (auto page = m_watermarkPage.Built()) {
            page->ClosePage(1);
            return;
        }
        ResetPageTab(CTabBarEventImp::kWatermarkTab);
        Task_OnCloseSuccess(kWatermarkPage);
    });
}

// Wraps a page factory so each page it builds is moved into the current page rectangle before it
// is returned. A null page from make passes through unplaced.
template <class Page>
void CMainFrameEventImp::SetPageFactory(CLazyPart<Page>& page, typename CLazyPart<Page>::Factory make)
{
    page.SetFactory([this, make] {
        boost::shared_ptr<Page> built = make();
        if (built)
            PlaceBuiltPage(built->GetView());
        return built;
    });
}

// m_pageRect is empty until LayOutPages has run. A page built before then keeps its own position
// until the next layout.
void CMainFrameEventImp::PlaceBuiltPage(CSFView* view) const
{
    if (view && m_pageRect) {
        tagRECT page = *m_pageRect;
        view->MoveWindow(&page);
    }
}

// Without a command-line file, the folders remembered in the settings are reopened in one build.
// Otherwise that one path is opened the way a drop would open it.
void CMainFrameEventImp::OpenInitialFiles()
{
    if (m_commandLineFile.empty()) {
        OpenDroppedPaths(CConfigManager::GetInstance()->GetOpenedFolders());
        return;
    }
    const std::wstring path = MakeCommandLinePath(m_commandLineFile);
    OnDlgFileDrop(path.c_str());
}

// Size events that arrive before the tool bar exists are ignored. In full screen only the main
// page is moved, and it takes the whole client area.
void CMainFrameEventImp::OnDlgSize(UINT, int& cx, int& cy)
{
    if (!m_toolBar)
        return;
    if (m_fullScreen) {
        SetMainPageFullScreen(1);
        if (m_mainPage && m_mainPage->GetView())
            m_mainPage->GetView()->MoveWindow(0, 0, cx, cy);
        return;
    }
    LayOutPages(cx, cy);
}

// For cx=1000, cy=730: tool bar {1,1,998,62}, tab bar {1,62,998,94}, pages {1,94,998,728}. The
// page rectangle is kept for pages built later. The loop walks tab ids from kPlayWindowTab to
// kConfigTab, and unbuilt pages are skipped because GetPageView gives null for them.
void CMainFrameEventImp::LayOutPages(int cx, int cy)
{
    tagRECT rect{1, 1, cx - 2, 62};
    if (m_toolBar->GetView())
        m_toolBar->GetView()->MoveWindow(&rect);
    rect.top += kToolBarHeight;
    rect.bottom = rect.top + 32;
    if (m_tabBar && m_tabBar->GetView())
        m_tabBar->GetView()->MoveWindow(&rect);
    tagRECT page{1, rect.bottom, cx - 2, cy - 2};
    m_pageRect = page;
    SetMainPageFullScreen(0);
    for (int tab = CTabBarEventImp::kPlayWindowTab; tab <= CTabBarEventImp::kConfigTab; ++tab)
        if (CSFView* view = GetPageView(tab))
            view->MoveWindow(&page);
}

// Does nothing when the state is unchanged or there is no window. Entering full screen hides both
// bars before the layout and then parks and shows the pop dialog. Leaving reverses these steps.
void CMainFrameEventImp::SetFullScreen(int on)
{
    if (on == m_fullScreen || !m_pMainWindow)
        return;
    m_fullScreen = on;
    CSFDialog* pop = m_topPopDlg ? m_topPopDlg->GetDlg() : nullptr;
    if (on == 1) {
        if (m_toolBar && m_toolBar->GetView())
            m_toolBar->GetView()->ShowWindow(0);
        if (m_tabBar && m_tabBar->GetView())
            m_tabBar->GetView()->ShowWindow(0);
        m_pMainWindow->MacShowFullScreen(true);
        LayOutClientArea();
        if (pop) {
            m_topPopDlg->Park();
            pop->ShowWindow(1);
        }
        return;
    }
    m_pMainWindow->MacShowFullScreen(false);
    LayOutClientArea();
    if (pop)
        pop->ShowWindow(0);
    if (m_toolBar && m_toolBar->GetView())
        m_toolBar->GetView()->ShowWindow(1);
    if (m_tabBar && m_tabBar->GetView())
        m_tabBar->GetView()->ShowWindow(1);
}

// A change of window state need not resize the window (maximized to full
// screen without panels), so the layout follows the state at once; a resize
// that comes later lays out again.
void CMainFrameEventImp::LayOutClientArea()
{
    tagRECT client{};
    m_pMainWindow->GetDlgClientRect(&client);
    // Width and height add 1 to the rectangle's difference, so a client rectangle {0,0,999,729}
    // lays out as 1000×730.
    int cx = client.right - client.left + 1;
    int cy = client.bottom - client.top + 1;
    OnDlgSize(0, cx, cy);
}

// Space toggles playback only while the play-window tab is checked, so it does nothing while
// another page is in front.
void CMainFrameEventImp::OnDlgKeyDown(UINT, UINT key)
{
    switch (key) {
    case VK_ESCAPE:
        if (m_fullScreen)
            SetFullScreen(0);
        break;
    case VK_SPACE:
        if (m_tabBar && m_tabBar->IsPageTabChecked(CTabBarEventImp::kPlayWindowTab))
            ToggleMainPlayback();
        break;
    case VK_F1:
        OpenManual();
        break;
    default:
        break;
    }
}

void CMainFrameEventImp::OpenManual()
{
    // The manual's name is the localised text for the guide, placed in the application folder and
    // converted to UTF-8 for the checks and the open.
    const std::string path = SF_SOFT_BASE::WideToUtf8(SFGetAppDir() + L"/" + GetLangString(L"Player User's Guide.pdf"));
    // A FIFO or device would hang the viewer.
    if (SF_SOFT_BASE::IsRegularFile(path))
        SF_SOFT_BASE::CSFSystem::ShellOpen(path.c_str());
}

// Drops are ignored until CreateChildren has made the file logic. A null path becomes the empty
// string, and the drop text is set before the list is generated from it.
void CMainFrameEventImp::OnDlgFileDrop(const wchar_t* path)
{
    if (!m_fileLogic)
        return;
    auto dropped = boost::make_shared<std::wstring>(path ? path : L"");
    m_fileLogic->SetDropFiles(dropped);
    m_fileLogic->GenerateFileList(dropped);
}

void CMainFrameEventImp::OnMsgScreenLock(int lock)
{
    if (CSFVideoWindow* grid = GetMainVideoWindow())
        grid->SetLockScreen(lock);
}

// The first call starts the close and returns 1. Later calls return 0 while pages are still
// closing. The call made by FinishClosing's WM_CLOSE finds m_closeFinished set and quits.
int CMainFrameEventImp::Dlg_Close()
{
    if (m_closing) {
        // The window is hidden already, so its close does not end the loop.
        if (m_closeFinished)
            QCoreApplication::quit();
        return 0;
    }
    CloseAllPages();
    return 1;
}

// One closer per page id; registering the same id again replaces the earlier closer.
void CMainFrameEventImp::RegisterPageCloser(int pageId, std::function<void()> close)
{
    m_pageClosers[pageId] = std::move(close);
}

// Told before the program ends: the window is already hidden.
void CMainFrameEventImp::TellSaveNotice()
{
    const std::wstring notice = CConfigManager::GetInstance()->GetSaveNotice();
    if (!notice.empty())
        ShowMessageBox(notice.c_str(), GetLangString(L"Prompt"), 0);
}

// The flag makes the save happen once. UpdateOpenedPaths must run before SaveOpenedPaths so that
// the list saved comes from the current file index.
void CMainFrameEventImp::SaveSettingsOnce()
{
    if (m_settingsSaved)
        return;
    m_settingsSaved = true;
    CConfigManager* settings = CConfigManager::GetInstance();
    settings->BeginExitSave();
    UpdateOpenedPaths();
    settings->SaveOpenedPaths();
}

// Every page is marked open before any closer runs. A closer may answer synchronously through
// Task_OnCloseSuccess, and with a partly filled map IsAllPagesClosed would finish the close too
// early. Settings are saved while the pages still exist. The grace timer starts only when some
// page has not yet answered.
void CMainFrameEventImp::CloseAllPages()
{
    if (m_pMainWindow)
        m_pMainWindow->ShowWindow(0);
    m_closing = 1;
    for (const auto& closer : m_pageClosers)
        m_pageClose[closer.first] = 0;
    SaveSettingsOnce();
    TellSaveNotice();
    for (const auto& closer : m_pageClosers)
        if (closer.second)
            closer.second();
    if (IsAllPagesClosed()) {
        FinishClosing();
        return;
    }
    if (m_pMainWindow && m_closeGraceMs > 0)
        m_pMainWindow->SetDlgTimer(kCloseGraceTimer, static_cast<UINT>(m_closeGraceMs));
}

// Outside a close this only records the page as closed; the finish is checked only while m_closing
// is set.
void CMainFrameEventImp::Task_OnCloseSuccess(int pageId)
{
    m_pageClose[pageId] = 1;
    if (m_closing && IsAllPagesClosed())
        FinishClosing();
}

// An empty map counts as all pages closed.
int CMainFrameEventImp::IsAllPagesClosed() const
{
    for (const auto& entry : m_pageClose)
        if (entry.second == 0)
            return 0;
    return 1;
}

// Other timers, a timer outside a close, and one that fires after the close has finished are all
// ignored. m_closeForced records that the close ended without every answer.
void CMainFrameEventImp::OnDlgTimer(UINT timerId)
{
    if (timerId != kCloseGraceTimer || !m_closing || m_closeFinished)
        return;
    m_closeForced = 1;
    FinishClosing();
}

// Runs once. The WM_CLOSE it sends comes back through Dlg_Close, which quits the loop.
void CMainFrameEventImp::FinishClosing()
{
    if (m_closeFinished)
        return;
    m_closeFinished = 1;
    if (m_pMainWindow) {
        m_pMainWindow->KillDlgTimer(kCloseGraceTimer);
        m_pMainWindow->SendDlgMessage(WM_CLOSE, 0, 0);
    }
    CMessageNotifier::GetInstance()->CloseDlg();
}

void CMainFrameEventImp::ResetPageTab(int tabId)
{
    if (m_tabBar)
        m_tabBar->ResetPageTab(tabId);
}

// Page hookups: where the shell reaches the pages of the other subsystems.

boost::shared_ptr<CMainFrameHelpLogic> CMainFrameEventImp::GetHelpLogic()
{
    return m_fileLogic ? m_fileLogic->GetHelpLogic() : nullptr;
}

boost::shared_ptr<IFileIndexService> CMainFrameEventImp::GetFileIndexService()
{
    return GetHelpLogic();
}

boost::shared_ptr<IFileListOwner> CMainFrameEventImp::GetFileListOwner()
{
    return m_mainPage;
}

// The lists are shared, not copied, into the posted work. Group files are added before single
// files.
void CMainFrameEventImp::FillWatermarkPage(boost::shared_ptr<std::list<_GROUP_FILE_INFO>> groups,
                                           boost::shared_ptr<std::list<_SINGLE_FILE_INFO>> singles)
{
    m_watermarkPage.Post([groups, singles](CWatermarkEventImp& page) {
        page.AddGroupFiles(groups);
        page.AddSingleFiles(singles);
    });
}

// helpLogic is captured by value so the posted work has its own reference. The lambda is mutable
// because UpdateFileManager takes a non-const reference.
void CMainFrameEventImp::FillExportPage(boost::shared_ptr<CMainFrameHelpLogic>& helpLogic,
                                        boost::shared_ptr<std::list<_GROUP_FILE_INFO>> groups,
                                        boost::shared_ptr<std::list<_SINGLE_FILE_INFO>> singles)
{
    m_exportView.Post([helpLogic, groups, singles](CExportViewEventImp& page) mutable {
        page.UpdateFileManager(helpLogic);
        page.FillFileTree(groups);
        page.AddFiles(singles);
    });
    // The preview page, when built, takes its paths from the index.
    if (helpLogic)
        m_fileManager = helpLogic->GetFileManager();
    // The folders kept at exit come from the file index also while the
    // export page, which asks for it, is not built.
    if (!m_exportView.Built() && helpLogic) {
        boost::shared_ptr<CFileManager> manager = helpLogic->GetFileManager();
        SetFileManager(manager);
    }
}

void CMainFrameEventImp::FillPreviewPage(boost::shared_ptr<std::list<_SINGLE_FILE_INFO>> singles,
                                         boost::shared_ptr<std::vector<std::wstring>> paths)
{
    // A built page, or a call without a path list, gets the paths exactly as given.
    if (m_previewPage.Built() || !paths) {
        m_previewPage.Post([singles, paths](CPreviewPageEventImp& page) { page.SetFiles(singles, paths); });
        return;
    }
    // Taken from the file index when the page is built: the files of many
    // remembered folders run to hundreds of MB as wide text, and the index
    // holds them already.
    if (boost::shared_ptr<CFileManager> index = m_fileManager.lock()) {
        // A weak pointer keeps the queued work from holding the index alive until the page is
        // built.
        const boost::weak_ptr<CFileManager> indexOfNow = index;
        m_previewPage.Post([singles, indexOfNow](CPreviewPageEventImp& page) {
            page.SetFiles(singles, CMainFrameHelpLogic::GroupFilePaths(indexOfNow.lock()));
        });
        return;
    }
    // Held until then without an index.
    const CMainFrameHelpLogic::HeldPaths held = CMainFrameHelpLogic::HoldPaths(*paths);
    m_previewPage.Post([singles, held](CPreviewPageEventImp& page) {
        page.SetFiles(singles, CMainFrameHelpLogic::WidenPaths(*held));
    });
}

void CMainFrameEventImp::SetSelectAllCheck(int check)
{
    if (m_tabBar)
        m_tabBar->SetSelectAllCheck(check);
}

// Stores the manager for later use, then hands it to the export page and after that to the
// settings page.
void CMainFrameEventImp::SetFileManager(boost::shared_ptr<CFileManager>& fileManager)
{
    m_fileManager = fileManager;
    m_exportView.Post([fileManager](CExportViewEventImp& page) mutable { page.SetFileManager(fileManager); });
    m_configView.Post([fileManager](CConfigViewEventImp& page) { page.SetFileManager(fileManager); });
}

void CMainFrameEventImp::UpdateOpenedPaths()
{
    // The settings page need not be built: it keeps nothing of its own here.
    CConfigUILogic::RebuildOpenedPaths(m_fileManager.lock());
}

void CMainFrameEventImp::DeleteCheckedFiles()
{
    if (m_tabBar)
        m_tabBar->OnSFBtnDelete();
}

// Does nothing without file logic or with an empty list. The last folder becomes the drop text,
// and all folders are packed into one build.
void CMainFrameEventImp::OpenDroppedPaths(const std::vector<CCompactPath::Folder>& paths)
{
    if (!m_fileLogic || paths.empty())
        return;
    m_fileLogic->SetDropFiles(boost::make_shared<std::wstring>(CCompactPath::FolderText(paths.back())));
    m_fileLogic->GenerateFileLists(CMainFrameHelpLogic::PackPaths(paths));
}

// Looks only at built pages, so a page that was never shown gives null and is not built here.
CSFView* CMainFrameEventImp::GetPageView(int tabId) const
{
    switch (tabId) {
    case CTabBarEventImp::kPlayWindowTab: return m_mainPage ? m_mainPage->GetView() : nullptr;
    case CTabBarEventImp::kSearchTab: return ViewOf(m_searchView.Built());
    case CTabBarEventImp::kPreviewTab: return ViewOf(m_previewPage.Built());
    case CTabBarEventImp::kExportTab: return ViewOf(m_exportView.Built());
    case CTabBarEventImp::kWatermarkTab: return ViewOf(m_watermarkPage.Built());
    case CTabBarEventImp::kConfigTab: return ViewOf(m_configView.Built());
    default: return nullptr;
    }
}

// Builds search, preview, export, watermark and settings pages on demand. The play-window tab and
// unknown ids fall through to the lookup that builds nothing.
CSFView* CMainFrameEventImp::BuildPageView(int tabId)
{
    switch (tabId) {
    case CTabBarEventImp::kSearchTab: return ViewOf(m_searchView.Get());
    case CTabBarEventImp::kPreviewTab: return ViewOf(m_previewPage.Get());
    case CTabBarEventImp::kExportTab: return ViewOf(m_exportView.Get());
    case CTabBarEventImp::kWatermarkTab: return ViewOf(m_watermarkPage.Get());
    case CTabBarEventImp::kConfigTab: return ViewOf(m_configView.Get());
    default: return GetPageView(tabId);
    }
}

void CMainFrameEventImp::SetMainPageFullScreen(int on)
{
    if (m_mainPage)
        m_mainPage->SetFullScreen(on);
}

namespace {

boost::shared_ptr<CPlayManagerUILogic> PlayLogicOf(const boost::shared_ptr<CMainPageEventImp>& page)
{
    return page && page->GetPlayWinManager() ? page->GetPlayWinManager()->GetPlayManagerUILogic() : nullptr;
}

boost::shared_ptr<CPlayBarEventImp> PlayBarOf(const boost::shared_ptr<CMainPageEventImp>& page)
{
    return page && page->GetPlayWinManager() ? page->GetPlayWinManager()->GetPlayBar() : nullptr;
}

}  // namespace

CSFVideoWindow* CMainFrameEventImp::GetMainVideoWindow() const
{
    return m_mainPage && m_mainPage->GetPlayWinManager() ? m_mainPage->GetPlayWinManager()->GetVideoWindow()
                                                          : nullptr;
}

// Without a file list or its contract radio, the list counts as shown (1). Otherwise a radio check
// of 1 means shown.
int CMainFrameEventImp::IsFileListShown() const
{
    auto fileList = m_mainPage ? m_mainPage->GetFileList() : nullptr;
    if (!fileList || !fileList->GetContractRadio())
        return 1;
    return fileList->GetContractRadio()->GetCheck() == 1 ? 1 : 0;
}

void CMainFrameEventImp::ShowFileList(int show)
{
    // The main page arranges the tab bar's header with its file list.
    if (m_mainPage && m_mainPage->GetFileList())
        m_mainPage->ShowFileList(show);
    else if (m_tabBar)
        m_tabBar->ArrangePageTabs(show);
}

void CMainFrameEventImp::CheckAllFileListItems(int check)
{
    auto fileList = m_mainPage ? m_mainPage->GetFileList() : nullptr;
    if (fileList && fileList->GetTreeCtrl())
        fileList->GetTreeCtrl()->SetAllItemCheck(check);
}

// A playing bar gets 0 (pause) and any other state gets 1. The button state is set before the
// click is simulated at {1,1}.
void CMainFrameEventImp::ToggleMainPlayback()
{
    auto playBar = PlayBarOf(m_mainPage);
    if (!playBar)
        return;
    const int play = playBar->IsPlaying() ? 0 : 1;
    playBar->UpdateButtonState(kPlayPauseId, play);
    playBar->RADIO_OnClicked(play, kPlayPauseId, tagPOINT{1, 1});
}

void CMainFrameEventImp::StopPreview()
{
    // A preview page not yet built plays nothing.
    if (m_previewPage.Built())
        m_previewPage.Built()->StopPlay();
}

// The watermark tab closes its page with ClosePage(0) and the export tab calls CloseAll. Any other
// tab, or one of these tabs without a page, only has its tab reset.
void CMainFrameEventImp::ClosePageOfTab(int tabId)
{
    auto watermark = tabId == CTabBarEventImp::kWatermarkTab ? GetWatermarkPage() : nullptr;
    auto exportView = tabId == CTabBarEventImp::kExportTab ? GetExportView() : nullptr;
    if (watermark)
        watermark->ClosePage(0);
    else if (exportView)
        exportView->CloseAll();
    else
        ResetPageTab(tabId);
}

// Without a main file list, checked is empty and playing is null. Pages that were never touched
// add nothing, so their fields keep the values they had.
void CMainFrameEventImp::FillDeleteUsage(DeleteUsage& usage) const
{
    auto fileList = m_mainPage ? m_mainPage->GetFileList() : nullptr;
    usage.checked = fileList ? ToShared(fileList->GetCheckedFileList()) : std::make_shared<GroupFileList>();
    usage.playing = fileList ? ToShared(fileList->GetHilightFileList()) : nullptr;
    if (auto watermark = m_watermarkPage.IfTouched()) {
        usage.watermark = ToShared(watermark->GetCheckedFiles());
        usage.watermarkChecking = watermark->IsChecking();
    }
    auto preview = m_previewPage.IfTouched();
    if (preview && preview->GetFileListView())
        usage.preview = ToShared(preview->GetFileListView()->LoadFileItems());
    if (auto exportView = m_exportView.IfTouched()) {
        usage.exportChecked = ToShared(exportView->GetCheckedChannelNames());
        usage.exportPlaying = ToShared(exportView->GetHilightCheckedChannelNames());
        usage.exporting = exportView->IsExporting();
    }
}

int CMainFrameEventImp::GetWantedReturnNum() const
{
    auto logic = PlayLogicOf(m_mainPage);
    return logic ? logic->GetWantedReturnNum() : 0;
}

// Returns true only when this call paused playback that was running, so the caller knows whether
// ResumeMainPlayback is due.
bool CMainFrameEventImp::PauseMainPlayback()
{
    auto playBar = PlayBarOf(m_mainPage);
    auto logic = PlayLogicOf(m_mainPage);
    if (!playBar || !logic || playBar->IsPlaying() != 1)
        return false;
    logic->Pause(1, nullptr, -1);
    return true;
}

void CMainFrameEventImp::ResumeMainPlayback()
{
    if (auto logic = PlayLogicOf(m_mainPage))
        logic->Pause(0, nullptr, -1);
}

// Each stop flag acts only on a page that exists; an untouched page is skipped even when its flag
// is set.
void CMainFrameEventImp::StopDeleteUses(const DeleteStops& stops, const DeleteUsage& usage)
{
    auto logic = PlayLogicOf(m_mainPage);
    if (stops.closeMainWindows && logic)
        logic->CloseFilesOfDeletedItems(ToItemList(SplitGroupFileList(usage.checked, usage.playing, 1)));
    auto watermark = stops.stopWatermark ? m_watermarkPage.IfTouched() : nullptr;
    if (watermark)
        watermark->StopCheck();
    auto exportView = stops.closeExport ? m_exportView.IfTouched() : nullptr;
    if (exportView)
        exportView->CloseAll();
    auto preview = stops.stopPreview ? m_previewPage.IfTouched() : nullptr;
    if (preview)
        preview->StopPlay();
}

// The items are converted once and removed from every list that exists. Untouched pages are
// skipped.
void CMainFrameEventImp::RemoveFromPageLists(const GroupFileListPtr& items)
{
    auto list = ToItemList(items);
    auto fileList = m_mainPage ? m_mainPage->GetFileList() : nullptr;
    if (fileList)
        fileList->DeleteFileItems(list);
    if (auto watermark = m_watermarkPage.IfTouched())
        watermark->DeleteFileItems(list);
    if (auto exportView = m_exportView.IfTouched())
        exportView->DeleteSelectedItem(list);
    auto preview = m_previewPage.IfTouched();
    if (preview && preview->GetFileListView())
        preview->GetFileListView()->DeleteFileItems(list);
}

void CMainFrameEventImp::ShowTraceOnMainPage(int mask)
{
    if (auto logic = PlayLogicOf(m_mainPage))
        logic->ShowTrace(mask);
}

void CMainFrameEventImp::SetMainVerticalSync(int on)
{
    if (auto logic = PlayLogicOf(m_mainPage))
        logic->VerticalSyncEnable(on);
}

// The same cell proportion is applied to the main grid and to the export and preview players
// wherever each has a video window.
void CMainFrameEventImp::SetGridProportion(int w, int h)
{
    if (CSFVideoWindow* grid = GetMainVideoWindow())
        grid->SetSubWinProportion(w, h);
    auto exportView = GetExportView();
    auto exportPlayer = exportView ? exportView->GetSimplePlayerView() : nullptr;
    if (exportPlayer && exportPlayer->GetVideoWindow())
        exportPlayer->GetVideoWindow()->SetSubWinProportion(w, h);
    auto preview = GetPreviewPage();
    auto player = preview ? preview->GetSimplePlayerView() : nullptr;
    if (player && player->GetVideoWindow())
        player->GetVideoWindow()->SetSubWinProportion(w, h);
}
