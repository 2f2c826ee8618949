// Opening a folder of recorder-named files until the file list shows it,
// against `find` listing the same folder. Sizes: --sizes=10000,100000,400000
// (default 10000).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>

#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "Base/MessageLoopIds.h"
#include "Base/SFMessageLoopManager.h"
#include "Base/TextCodec.h"
#include "Base/WorkerLoops.h"
#include "Main/FileListEventImp.h"
#include "Main/MainFrameUILogic.h"
#include "Widgets/SFTreeCtrl.h"
#include "Support/FolderOfRecordings.h"
#include "FileListFrame.h"

namespace {

// Each count gets one folder, made on its first request and kept for the whole run, so both
// benchmarks at that size share it. Creation happens before any timed loop starts.
const BenchSupport::FolderOfRecordings& Folder(int count)
{
    static std::map<int, std::unique_ptr<BenchSupport::FolderOfRecordings>> folders;
    std::unique_ptr<BenchSupport::FolderOfRecordings>& folder = folders[count];
    if (!folder)
        folder = std::make_unique<BenchSupport::FolderOfRecordings>(count);
    return *folder;
}

void BM_FindListing(benchmark::State& state)
{
    BenchSupport::TimeFindListing(state, Folder(static_cast<int>(state.range(0))).Path());
}

// From the opened path to the filled tree: the build on the helper loop,
// its answer on the GUI loop, the tree filled.
void BM_OpenFolderToTree(benchmark::State& state)
{
    const auto path = boost::make_shared<std::wstring>(
        SF_SOFT_BASE::Utf8ToWide(Folder(static_cast<int>(state.range(0))).Path()));
    std::size_t listed = 0;
    unsigned items = 0;
    for (auto _ : state) {
        // Building and tearing down the frame and logic are untimed; only the drop, the generate
        // and the wait until the list is filled are measured.
        state.PauseTiming();
        auto frame = boost::make_shared<FileListFrame>();
        frame->page->fileList = CFileListEventImp::Create(frame->page);
        boost::shared_ptr<CMainFrameUILogic> logic = CMainFrameUILogic::Create(frame);
        state.ResumeTiming();

        logic->SetDropFiles(path);
        logic->GenerateFileList(path);
        // done is set by SetSelectAllCheck on the frame. The wait wakes at least every 5 ms.
        while (!frame->done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);

        state.PauseTiming();
        // listed comes from the paths FillPreviewPage was given, items from the tree itself.
        listed = frame->listed;
        items = frame->page->fileList->GetTreeCtrl()->GetCount();
        // The logic is released before the frame it was created with.
        logic.reset();
        frame.reset();
        state.ResumeTiming();
    }
    state.counters["recordings"] = static_cast<double>(listed);
    state.counters["tree items"] = items;
}

// Only the first "--sizes=" is taken and removed, so benchmark::Initialize never sees it;
// "--sizes=100,2000" gives {100, 2000}, and no flag gives {10000}. A non-numeric entry makes stoi
// throw.
std::vector<int> TakeSizes(int& argc, char** argv)
{
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--sizes=", 8) != 0)
            continue;
        std::stringstream list(argv[i] + 8);
        for (std::string size; std::getline(list, size, ',');)
            sizes.push_back(std::stoi(size));
        for (int j = i; j + 1 < argc; ++j)
            argv[j] = argv[j + 1];
        --argc;
        break;
    }
    return sizes.empty() ? std::vector<int>{10000} : sizes;
}

}  // namespace

int main(int argc, char** argv)
{
    // The platform has to be set before QApplication is built.
    UseOffscreenUnlessTold();
    QApplication app(argc, argv);
    if (!StartFileListLoops())
        return 1;
    // Each size registers one find listing and one open-to-tree run.
    for (int size : TakeSizes(argc, argv)) {
        benchmark::RegisterBenchmark("BM_FindListing", BM_FindListing)->Arg(size)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_OpenFolderToTree", BM_OpenFolderToTree)
            ->Arg(size)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The worker loops are stopped after all benchmarks have finished.
    LumivexBase::CSFMessageLoopManager::GetInstance()->ExitMessageLoops();
    return 0;
}
