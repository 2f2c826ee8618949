#pragma once

// The main window as far as its file list needs one, for the benchmarks
// that fill the list.
#include <QWidget>
#include <QtGlobal>

#include <boost/make_shared.hpp>

#include "Base/MessageLoopIds.h"
#include "Base/WorkerLoops.h"
#include "Main/FileListEventImp.h"
#include "Main/FileListHost.h"
#include "Main/FileListOwner.h"
#include "Main/MainFrameHelpLogic.h"

// The main page as far as the file list needs one.
class FileListPage : public IFileListOwner {
public:
    boost::shared_ptr<CFileListEventImp> GetFileList() override { return fileList; }
    void* GetFileListParentWnd() override { return &parent; }
    void ShowFileList(int) override {}
    void PassKeyToMainFrame(UINT, UINT) override {}
    boost::shared_ptr<CMainFrameUILogic> GetMainFrameUILogic() override { return nullptr; }
    int GetWantedReturnNum() override { return 0; }
    void SetWantedReturnNum(int) override {}
    void SetWantedShowNum(int) override {}
    void SetSynPlay(int) override {}
    void ResetPlayStates() override {}
    void CloseFiles(int, int) override {}
    void StartPlayOneFile(std::wstring, boost::shared_ptr<_QUERY_FILE_INFO>, int) override {}
    int IsSyncPlay() override { return 0; }
    void UpdatePlayBarButton(int, int) override {}
    CSFVideoWindow* GetVideoWindow() override { return nullptr; }
    int SelectLayoutByWndCount(int) override { return 0; }
    void SetTimeLineDisplayFlag(int) override {}

    boost::shared_ptr<CFileListEventImp> fileList;
    QWidget parent;
};

class FileListFrame : public IFileListHost {
public:
    boost::shared_ptr<IFileListOwner> GetFileListOwner() override { return page; }
    void FillWatermarkPage(GroupFileListP, SingleFileListP) override {}
    // The file index the close takes the folders from, once it has files.
    void FillExportPage(boost::shared_ptr<CMainFrameHelpLogic>& helpLogic, GroupFileListP, SingleFileListP) override
    {
        fileManager = helpLogic ? helpLogic->GetFileManager() : nullptr;
    }
    // The window's preview page, not yet built, takes them from the index later.
    void FillPreviewPage(SingleFileListP, boost::shared_ptr<std::vector<std::wstring>> paths) override
    {
        listed = paths->size();
    }
    void SetSelectAllCheck(int) override { done = true; }
    void SetFileManager(boost::shared_ptr<CFileManager>&) override {}
    void UpdateOpenedPaths() override {}
    void DeleteCheckedFiles() override {}
    void OpenDroppedPaths(const std::vector<CCompactPath::Folder>&) override {}

    boost::shared_ptr<FileListPage> page = boost::make_shared<FileListPage>();
    boost::shared_ptr<CFileManager> fileManager;
    bool done = false;
    std::size_t listed = 0;
};

// Before the application object: offscreen unless the environment says.
inline void UseOffscreenUnlessTold()
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// The GUI loop and the helper loop that scans for the file list.
inline bool StartFileListLoops()
{
    LumivexBase::RegisterGuiLoop();
    return LumivexBase::StartWorkerLoop(LumivexBase::ML_HELPER);
}
