// The start and close with many remembered folders of long names, as the
// main window does them: the settings load, every folder scanned and the
// file list filled; then the close's rebuild of the folders from the file
// index, its save and the list going. The folders are missing or each holds
// a recording. Counters, in MiB: the settings file, the process's resident
// size after the start and its peak until then; the close's peak above
// what the start held; the close's time in seconds, and of it the rebuild's
// and the save's; the list's items.
// Size: --folders=18878 (a settings file at its 64 MiB bound; default 300).
// Run it without sanitizers: their allocator keeps what is freed.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <malloc.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "Base/MessageLoopIds.h"
#include "Base/PostTask.h"
#include "Base/SFConcreteTask.h"
#include "Base/SFMessageLoopManager.h"
#include "Base/WorkerLoops.h"
#include "Common/ConfigManager.h"
#include "FileListFrame.h"
#include "Main/ConfigUILogic.h"
#include "Main/MainFrameHelpLogic.h"
#include "Main/MainFrameUILogic.h"
#include "Support/BenchRun.h"
#include "Support/FolderOfRecordings.h"
#include "Widgets/SFTreeCtrl.h"

namespace {

constexpr std::size_t kNameLength = 3400;
int g_folders = 300;

// A name component of about kNameLength characters in parts a folder name may have.
std::string LongPart()
{
    std::string part;
    while (part.size() + 40 < kNameLength)
        part += "/" + std::string(240, 'd');
    return part;
}

// A recorder-named (empty) recording of its own time in each folder.
void PutRecording(const std::string& folder, int i)
{
    const std::uint32_t start = SF_SOFT_BASE::CSFDateTime(2016, 1, 1, 0, 0, 0).ToTime() + std::uint32_t(i) * 10;
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "Cam01_ch1_main_" + BenchSupport::Stamp(start) + "_" + BenchSupport::Stamp(start + 5) +
                  ".kvx");
}

// A program folder whose settings remember g_folders folders under it,
// made with a recording each when wanted.
std::string MakeProgramFolder(bool makeFolders)
{
    char pattern[] = "/tmp/lumivex-bench-XXXXXX";
    const std::string folder = ::mkdtemp(pattern);
    std::filesystem::create_directory(folder + "/Config");
    const std::string base = folder + "/rec" + LongPart();
    std::ofstream out(folder + "/Config/config.xml");
    out << "<Setting><UIConfig><OldPath value=\"";
    for (int i = 0; i < g_folders; ++i) {
        const std::string remembered = base + "/" + std::to_string(i) + "/";
        if (makeFolders)
            PutRecording(remembered, i);
        out << remembered << ";";
    }
    out << "\" /></UIConfig></Setting>";
    return folder;
}

// Until the helper loop has done what was posted to it before, and the GUI
// loop what that posted back.
void WaitForScans()
{
    auto done = std::make_shared<std::atomic<bool>>(false);
    LumivexBase::PostTaskToLoop(LumivexBase::ML_HELPER,
                                LumivexBase::MakeTask<int>([done] { *done = true; }), __FILE__, __LINE__,
                                "mark", "WaitForScans");
    while (!*done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    QCoreApplication::processEvents();
}

double Seconds(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// Starts the process's resident peak (VmHWM) anew.
void ResetResidentPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

void BM_StartAndCloseWithRememberedFolders(benchmark::State& state)
{
    const std::string folder = MakeProgramFolder(state.range(0) != 0);
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    const double fileMiB = double(std::filesystem::file_size("Config/config.xml")) / (1 << 20);
    ResetResidentPeak();
    double started = 0, startPeak = 0, closePeak = 0, closeSeconds = 0, rebuildSeconds = 0, saveSeconds = 0;
    unsigned items = 0;
    CConfigManager* config = CConfigManager::GetInstance();
    for (auto _ : state) {
        config->Init();
        auto frame = boost::make_shared<FileListFrame>();
        frame->page->fileList = CFileListEventImp::Create(frame->page);
        boost::shared_ptr<CMainFrameUILogic> logic = CMainFrameUILogic::Create(frame);
        logic->GenerateFileLists(CMainFrameHelpLogic::PackPaths(config->GetOpenedPaths()));
        WaitForScans();
        started = BENCH::StatusMiB("VmRSS");
        startPeak = BENCH::StatusMiB("VmHWM");
        items = frame->page->fileList->GetTreeCtrl()->GetCount();
        ResetResidentPeak();
        const auto closing = std::chrono::steady_clock::now();
        CConfigUILogic::RebuildOpenedPaths(frame->fileManager);
        const auto rebuilt = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(config->SaveOpenedPaths());
        const auto saved = std::chrono::steady_clock::now();
        logic.reset();
        frame.reset();
        WaitForScans();
        const auto gone = std::chrono::steady_clock::now();
        closeSeconds = Seconds(closing, gone);
        rebuildSeconds = Seconds(closing, rebuilt);
        saveSeconds = Seconds(rebuilt, saved);
        closePeak = BENCH::StatusMiB("VmHWM") - started;
        // What the settings hold goes too: the next case starts afresh.
        std::vector<std::wstring>().swap(config->GetOpenedPaths());
        std::wstring().swap(config->OldPath);
        ::malloc_trim(0);
    }
    state.counters["file_MiB"] = fileMiB;
    state.counters["resident_after_start_MiB"] = started;
    state.counters["start_peak_MiB"] = startPeak;
    state.counters["close_peak_above_start_MiB"] = closePeak;
    state.counters["close_s"] = closeSeconds;
    state.counters["rebuild_s"] = rebuildSeconds;
    state.counters["save_s"] = saveSeconds;
    state.counters["tree_items"] = items;
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_StartAndCloseWithRememberedFolders)
    ->ArgName("existing")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Takes "--folders=N" out of the arguments.
void TakeFolderCount(int& argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--folders=", 10) != 0)
            continue;
        g_folders = std::stoi(argv[i] + 10);
        for (int j = i; j + 1 < argc; ++j)
            argv[j] = argv[j + 1];
        --argc;
        return;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    UseOffscreenUnlessTold();
    QApplication app(argc, argv);
    if (!StartFileListLoops())
        return 1;
    TakeFolderCount(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    LumivexBase::CSFMessageLoopManager::GetInstance()->ExitMessageLoops();
    return 0;
}
