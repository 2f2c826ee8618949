// The export engine on one generated ".kvx" recording (in the page cache),
// one run each, against what bounds it:
//   raw export vs copying the bytes with read/write      (goal >= 0.8x)
//   AVI export vs feeding the stream player directly     (goal >= 0.9x)
//   AVI export vs the copy                               (goal >= 0.5x)
//   JPEG series at 1 s vs decoding the range alone      (goal >= 0.9x)
//   raw export started through the page (offscreen, progress shown)
//   vs the engine alone                                  (goal >= 0.95x)
// EXPORT_BENCH_MB sets the recording's size (default 24; the figures asked
// for use 500), EXPORT_BENCH_ROUNDS the rounds whose best figure counts
// (default 3). Other arguments (a benchmark runner's) are ignored.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>

#include <boost/make_shared.hpp>

#include "Base/MessageLoopIds.h"
#include "Base/PostTask.h"
#include "Base/SFMessageLoopManager.h"
#include "Base/WorkerLoops.h"
#include "Export/ExportObject.h"
#include "Export/ExportSimplePlayerViewEventImp.h"
#include "Export/ExportViewEventImp.h"
#include "Export/ExportViewUILogic.h"
#include "FileIndex/FileManager.h"
#include "Support/PageBench.h"
#include "Base/TextCodec.h"
#include "Widgets/SFComboBox.h"
#include "Widgets/SFTreeCtrl.h"
#include "Widgets/SFView.h"
#include "Export/ExportTarget.h"
#include "Export/IExportObjectListener.h"
#include "KvxWriter/SyntheticRecording.h"
#include "KvxWriter/TestRecorderKey.h"
#include "Platform/PlayModule/Stream/PlaySdkWrapper.h"

using namespace LumivexBase;
using BENCH::WaitFor;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::size_t kBlock = 1u << 20;

struct Folder {
    Folder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "exportbench-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            path = pattern;
    }
    ~Folder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// A recording of about megabytes MB at 704x576; its length is found from a
// short one, since the encoder does not reach the bit rate on the pattern.
bool MakeRecording(const std::string& path, double megabytes)
{
    KVX_WRITER::SyntheticOptions options;
    options.bitrateKbps = 20000;
    options.seconds = 4;
    options.signer = KVX_WRITER::TestRecorderSigner();
    if (!KVX_WRITER::WriteSyntheticRecording(options, path))
        return false;
    const double bytesPerSecond = double(std::filesystem::file_size(path)) / options.seconds;
    options.seconds = std::max(2.0, std::floor(megabytes * 1024 * 1024 / bytesPerSecond));
    return KVX_WRITER::WriteSyntheticRecording(options, path);
}

double CopyBytes(const std::string& source, const std::string& target)
{
    const auto start = Clock::now();
    const int in = ::open(source.c_str(), O_RDONLY);
    const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char> block(kBlock);
    ssize_t count = 0;
    while ((count = ::read(in, block.data(), block.size())) > 0)
        if (::write(out, block.data(), std::size_t(count)) != count)
            break;
    ::close(in);
    ::close(out);
    return Seconds(start);
}

void Feed(PLAY_MODULE::CPlaySdkWrapper& player, const std::string& source)
{
    const int in = ::open(source.c_str(), O_RDONLY);
    std::vector<unsigned char> block(kBlock);
    ssize_t count = 0;
    while ((count = ::read(in, block.data(), block.size())) > 0)
        while (!player.InputData(block.data(), (unsigned long)count))
            std::this_thread::sleep_for(std::chrono::microseconds(100));
    ::close(in);
    while (player.GetBufferValue(3) + player.GetSourceBufferRemain() != 0)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
}

double FeedAvi(const std::string& source, std::string target)
{
    const auto start = Clock::now();
    PLAY_MODULE::CPlaySdkWrapper player;
    player.SetStreamOpenMode(1);
    player.OpenStream(0x100000);
    player.StartAVIConvert(target.data());
    player.Play(nullptr);
    player.SetSpeed(64);
    Feed(player, source);
    player.StopAVIConvert();
    player.Stop();
    player.CloseStream();
    return Seconds(start);
}

class CDecodeOnly : public PLAY_MODULE::IImageSnapshotListener {
public:
    void OnSnapshot(char*, long, long, long, long, long) override { ++frames; }
    int frames = 0;
};

double DecodeRange(const std::string& source)
{
    const auto start = Clock::now();
    PLAY_MODULE::CPlaySdkWrapper player;
    CDecodeOnly listener;
    player.SetImageSnapShotListener(&listener);
    player.SetStreamOpenMode(1);
    player.OpenStream(0x100000);
    player.EnableDisplayCallBack(1);
    player.Play(nullptr);
    player.SetSpeed(64);
    Feed(player, source);
    player.EnableDisplayCallBack(0);
    player.Stop();
    player.CloseStream();
    return Seconds(start);
}

class CEndListener : public IExportObjectListener {
public:
    void OnExportEnd() override { done = ended = true; }
    void OnExportProgress(int) override {}
    void OnExportStop() override { done = true; }
    void OnExportFailed(int) override {}
    bool done = false;
    bool ended = false;
};

// One job through the engine on the export loop, timed until its end is
// reported on the GUI loop; negative when it did not end well.
double RunEngine(std::uint32_t type, const std::string& source, const std::string& target, unsigned startTime)
{
    auto engine = boost::make_shared<ExportObject>();
    auto listener = boost::make_shared<CEndListener>();
    engine->SetListener(listener);
    const auto size = std::filesystem::file_size(source);
    PostTaskToLoop(ML_EXPORT, MakeTask<int>([=] {
                       engine->AddFile(int(type), source, target, {{0, size}}, 1, startTime, 0u, 0u);
                   }),
                   __FILE__, __LINE__, "&ExportObject::AddFile", "bench_export");
    const auto start = Clock::now();
    SF_POST_TASK(ML_EXPORT, &ExportObject::Export, engine);
    while (!listener->done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double seconds = Seconds(start);
    return listener->ended ? seconds : -seconds;
}

// The recording as a single file on a shown page, opened in its player; the
// raw export started with the page's button, timed until it ended.
double RunPage(const std::string& recording, const std::string& folder)
{
    auto host = boost::make_shared<BENCH::CIdlePageHost>();
    auto page = CExportViewEventImp::Create(host);
    page->GetView()->MoveWindow(0, 0, 1200, 800);
    page->GetView()->ShowWindow(1);
    auto manager = boost::make_shared<CFileManager>(nullptr);
    manager->AddSingleFile(SF_SOFT_BASE::Utf8ToWide(recording).c_str());
    auto singles = boost::make_shared<std::list<_SINGLE_FILE_INFO>>();
    manager->GetSingleFileList(singles.get(), nullptr);
    page->SetFileManager(manager);
    page->AddFiles(singles);
    CSFTreeCtrl* tree = page->GetTree();
    void* item = tree->GetChildItem(SF_TVI_ROOT);
    tree->SetCheck(item, 1);
    page->OnItemCheckStateChanged(item, 1);
    auto uiLogic = page->GetUILogic();
    // Until it is open, its times are known and shown as the span, and its
    // index is built (the library reads the file; the index may come first).
    WaitFor([&] {
        const auto& handles = uiLogic->GetHandleTable();
        if (handles.empty())
            return false;
        const auto& handle = handles.begin()->second;
        return handle.isIndexReady && handle.hasTimes && uiLogic->GetSpanEnd() != 0 && page->AreControlsEnabled();
    }, 600);
    page->GetFormatCombo()->SetCurSel(2);
    page->SetFolderChooser([&](std::wstring& chosen) {
        chosen = SF_SOFT_BASE::Utf8ToWide(folder);
        return true;
    });
    const auto start = Clock::now();
    page->OnExportButton(1);
    if (!uiLogic->IsExporting())
        return -1;
    WaitFor([&] { return !uiLogic->IsExporting(); }, 600);
    const double seconds = Seconds(start);
    std::uintmax_t bytes = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        bytes += entry.file_size();
    std::printf("page clip: %.1f MB\n", double(bytes) / (1024 * 1024));
    const bool written = bytes > 0;
    uiLogic->DeleteFilesAll();
    WaitFor([&] { return uiLogic->HasNoPlayHandle(); }, 10);
    return written ? seconds : -seconds;
}

void Row(const char* what, double seconds, double reference, double megabytes, double goal)
{
    const double ratio = seconds > 0 ? reference / seconds : 0;
    std::printf("%-44s %8.3f s %9.1f MB/s  %5.2fx (goal %.2fx)%s\n", what, seconds,
                seconds > 0 ? megabytes / seconds : 0, ratio, goal, ratio >= goal ? "" : "  BELOW GOAL");
}

}  // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const char* size = std::getenv("EXPORT_BENCH_MB");
    const double wanted = size ? std::atof(size) : 24;
    Folder folder;
    const std::string recording = folder.path + "/REC_ch1_main_bench.kvx";
    if (folder.path.empty() || !MakeRecording(recording, wanted)) {
        std::fprintf(stderr, "cannot make the recording\n");
        return 1;
    }
    const double megabytes = double(std::filesystem::file_size(recording)) / (1024 * 1024);
    RegisterGuiLoop();
    StartWorkerLoop(ML_EXPORT);
    StartWorkerLoop(ML_PLAY);
    CopyBytes(recording, folder.path + "/warm.kvx");  // into the page cache

    // Each output goes before the next run, so no run pays for another's
    // pages. The machine is shared: each figure is the best of a few rounds,
    // every round running each pair back to back.
    auto drop = [&](const char* name) {
        std::error_code ignored;
        std::filesystem::remove_all(folder.path + name, ignored);
    };
    drop("/warm.kvx");
    auto best = [](double& kept, double seconds) {
        if (seconds <= 0 || kept <= 0)
            kept = seconds <= 0 ? seconds : (kept == 0 ? seconds : kept);
        else
            kept = std::min(kept, seconds);
    };
    double copy = 0, raw = 0, directAvi = 0, avi = 0, decode = 0, jpeg = 0, engineRaw = 0, page = 0;
    const char* roundsText = std::getenv("EXPORT_BENCH_ROUNDS");
    const int rounds = std::max(1, roundsText ? std::atoi(roundsText) : 3);
    for (int round = 0; round < rounds; ++round) {
        best(copy, CopyBytes(recording, folder.path + "/copy.kvx"));
        drop("/copy.kvx");
        best(raw, RunEngine(EXPORT_TYPE_RAW, recording, folder.path + "/raw.kvx", 0));
        drop("/raw.kvx");
        best(directAvi, FeedAvi(recording, folder.path + "/direct.avi"));
        drop("/direct.avi");
        best(avi, RunEngine(EXPORT_TYPE_AVI, recording, folder.path + "/engine.avi", 0));
        drop("/engine.avi");
        best(decode, DecodeRange(recording));
        best(jpeg, RunEngine(EXPORT_TYPE_JPEG, recording, folder.path + "/pictures", 1451703845));
        drop("/pictures");
        best(engineRaw, RunEngine(EXPORT_TYPE_RAW, recording, folder.path + "/raw2.kvx", 0));
        drop("/raw2.kvx");
        std::filesystem::create_directory(folder.path + "/page");
        best(page, RunPage(recording, folder.path + "/page"));
        drop("/page");
    }

    std::printf("recording: %.1f MB\n", megabytes);
    Row("copy with read/write", copy, copy, megabytes, 0);
    Row("raw export (engine) vs copy", raw, copy, megabytes, 0.8);
    Row("AVI fed to the stream player directly", directAvi, directAvi, megabytes, 0);
    Row("AVI export (engine) vs direct feed", avi, directAvi, megabytes, 0.9);
    Row("AVI export (engine) vs copy", avi, copy, megabytes, 0.5);
    Row("decoding the range alone", decode, decode, megabytes, 0);
    Row("JPEG series at 1 s (engine) vs decoding", jpeg, decode, megabytes, 0.9);
    const double engineAlone = engineRaw > 0 && raw > 0 ? std::min(raw, engineRaw) : engineRaw;
    Row("raw export (engine alone, best of both)", engineAlone, engineAlone, megabytes, 0);
    Row("raw export through the page vs engine", page, engineAlone, megabytes, 0.95);
    CSFMessageLoopManager::GetInstance()->ExitMessageLoops();
    return raw > 0 && avi > 0 && jpeg > 0 && page > 0 ? 0 : 1;
}
