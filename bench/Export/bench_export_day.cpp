// The export page over a recorder's day of recordings a minute apart, each a
// file of its own: tick the whole day, untick it, tick it again, begin an
// export of the whole day and stop it while it prepares and once it has
// prepared, begin it again and of 5 minutes and stop each once its first clip is written (the
// "begin" row times "Begin Export" to that clip; the analysis of the span's
// recordings is timed to its end, in files a second), export the whole day
// of the small day to its end (every clip written), and close the page's
// files, at a small and a large number of files a channel. For each step:
// wall time, GUI-thread CPU time, the longest the GUI loop went unanswered,
// and the cost per file; then the ratio of the large day's cost per file to
// the small one's (goal: under 1.2) and resident memory per file ticked.
// Goals: the first clip within 2 s of Begin, "Begin Export" back within
// 0.5 s of each stop (the exit status is 1 when one is missed).
// "--full" (or EXPORT_DAY_FULL=1) takes the user's day, 16 channels at 100
// and at 1,440 files a channel; without it a smoke run of 2 channels at 10
// and 100. "--day FOLDER" times a day made beforehand (e.g. by make-day.py)
// instead; "--cold" empties the page cache before each begin (as root);
// "--busy N" runs N busy loops beside.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <boost/make_shared.hpp>

#include <thread>

#include <unistd.h>

#include "Base/MessageLoopIds.h"
#include "Base/SFDateTime.h"
#include "Base/SFMessageLoopManager.h"
#include "Base/TextCodec.h"
#include "Common/LangString.h"
#include "Base/WorkerLoops.h"
#include "Export/ExportSimplePlayerViewEventImp.h"
#include "Export/ExportViewEventImp.h"
#include "Export/ExportViewUILogic.h"
#include "FileIndex/FileIndexTypes.h"
#include "FileIndex/FileManager.h"
#include "FileIndex/NamingRuleParser.h"
#include "KvxWriter/RecordingName.h"
#include "KvxWriter/SyntheticRecording.h"
#include "KvxWriter/TestRecorderKey.h"
#include "Support/BusyLoops.h"
#include "Support/DayOfRecordings.h"
#include "Support/PageBench.h"
#include "Widgets/SFButton.h"
#include "Widgets/SFProgressCtrl.h"
#include "Widgets/SFView.h"

using namespace LumivexBase;
using BENCH::WaitFor;
using Clock = std::chrono::steady_clock;

namespace {

constexpr double kFirstClipGoal = 2.0;  // seconds from Begin
constexpr double kStopGoal = 0.5;       // seconds from Stop to "Begin Export"
constexpr double kRecordingSeconds = 2;  // of each file the bench writes

// What a run is asked for on the command line.
struct Options {
    bool full = false;
    bool cold = false;
    int busy = 0;
    std::string day;  // a day made beforehand
};

// A recorder's day in a folder of separate recordings, a minute apart.
struct Day {
    std::string folder;
    std::wstring group;
    int dayKey = 0;
    std::uint32_t start = 0;  // the day's first second
    int files = 0;
};

// channels x minutes recordings of kRecordingSeconds (content times equal
// their names), written by a few threads at once.
bool WriteDay(const std::string& folder, int channels, int minutes)
{
    const auto signer = KVX_WRITER::TestRecorderSigner();
    std::atomic<int> next{0};
    std::atomic<bool> ok{true};
    const auto writer = [&] {
        for (int file = next++; file < channels * minutes && ok; file = next++) {
            KVX_WRITER::SyntheticOptions options;
            options.startUtcMs = BenchSupport::DayOfRecordings::kDayStartMs + std::int64_t(file % minutes) * 60000;
            options.seconds = kRecordingSeconds;
            options.width = 176;
            options.height = 144;
            options.bitrateKbps = 128;
            options.signer = signer;
            const auto endMs = options.startUtcMs + std::int64_t(kRecordingSeconds * 1000);
            const std::string name =
                KVX_WRITER::RecordingFileName("REC", file / minutes + 1, 0, options.startUtcMs, endMs);
            if (!KVX_WRITER::WriteSyntheticRecording(options, folder + "/" + name))
                ok = false;
        }
    };
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < std::max(1u, std::thread::hardware_concurrency() / 2); ++i)
        threads.emplace_back(writer);
    for (auto& thread : threads)
        thread.join();
    return ok;
}

// The group, day and file count of a folder of recordings, by their names.
bool DescribeDay(Day& day)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(day.folder, error)) {
        CNamingRuleParser parser;
        const std::wstring name = SF_SOFT_BASE::Utf8ToWide(entry.path().filename().string());
        if (entry.path().extension() != ".kvx" || !parser.Parse(name.c_str()))
            continue;
        if (day.files++ == 0) {
            day.group = parser.name;
            day.dayKey = GetDayKey(parser.start);
            SF_SOFT_BASE::CSFDateTime midnight(parser.start.year, parser.start.month, parser.start.day, 0, 0, 0);
            day.start = midnight.ToTime();
        }
    }
    return day.files > 0;
}

// Empties the page cache, so the day is read from the disk (root only).
void DropCaches(bool cold)
{
    if (!cold)
        return;
    ::sync();
    if (FILE* drop = std::fopen("/proc/sys/vm/drop_caches", "w")) {
        std::fputs("3", drop);
        std::fclose(drop);
    } else {
        std::fputs("bench_export_day: cannot empty the page cache (not root?)\n", stderr);
    }
}

struct StepCost {
    double wall = 0;
    double guiCpu = 0;
    double longestStall = 0;
};

// Runs a step and the GUI loop until done(), noting the longest gap
// between two ticks of a 5 ms timer (the step's own call included).
StepCost Measure(const std::function<void()>& step, const std::function<bool()>& done)
{
    StepCost cost;
    auto last = Clock::now();
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        const auto now = Clock::now();
        cost.longestStall = std::max(cost.longestStall, std::chrono::duration<double>(now - last).count());
        last = now;
    });
    ticks.start(5);
    const auto start = Clock::now();
    const double cpu = BenchSupport::ThreadCpuSeconds();
    step();
    WaitFor(done, 1800);
    cost.wall = std::chrono::duration<double>(Clock::now() - start).count();
    cost.guiCpu = BenchSupport::ThreadCpuSeconds() - cpu;
    cost.longestStall = std::max(cost.longestStall, std::chrono::duration<double>(Clock::now() - last).count());
    return cost;
}

struct Analysis {
    int files = 0;
    double seconds = -1;
    double firstClip = -1;  // none written: the export ended without one
};

struct WholeExport {
    int files = 0;
    int clips = -1;
    double seconds = -1;
};

struct DayRun {
    int files = 0;
    double residentPerFileKb = 0;
    std::map<std::string, StepCost> steps;
    std::map<std::string, Analysis> analyses;
    WholeExport whole;
};

bool ButtonReads(CExportViewEventImp& page, const wchar_t* text)
{
    wchar_t shown[64] = {};
    page.GetSimplePlayerView()->GetExportButton()->GetWindowTextW(shown, 64);
    return std::wstring(shown) == GetLangString(text);
}

// Whole clips in the folder (not temporaries being written).
int ClipsIn(const QTemporaryDir& out)
{
    int clips = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(out.path().toStdString(), error))
        clips += entry.path().extension() == ".kvx" ? 1 : 0;
    return clips;
}

bool HasClip(const QTemporaryDir& out)
{
    return ClipsIn(out) > 0;
}

// The span's recordings are analysed: the bar read "Preparing 100%", or the
// engine reports its progress.
bool AnalysisOver(CExportViewEventImp& page)
{
    return !page.IsPreparingExport() || page.GetSimplePlayerView()->GetProgressCtrl()->GetPos() == 100;
}

int FilesInSpan(CExportViewUILogic& ui, std::uint32_t start, std::uint32_t end)
{
    int files = 0;
    for (const auto& [handle, entry] : ui.GetHandleTable())
        files += entry.startTime <= end && entry.endTime >= start ? 1 : 0;
    return files;
}

// Begins a KVX export of [start, end] over every file ticked and stops it
// when its first clip is written (or the export ended without one: the
// bench's recordings all hold the day's first seconds, so a span after them
// writes nothing); the stop ends when the button offers to begin again.
void MeasureExport(CExportViewEventImp& page, const std::string& span, std::uint32_t start, std::uint32_t end,
                   DayRun& run, bool cold)
{
    QTemporaryDir out;
    DropCaches(cold);
    auto ui = page.GetUILogic();
    const std::wstring folder = out.path().toStdWString();
    Analysis& analysis = run.analyses[span];
    analysis.files = FilesInSpan(*ui, start, end);
    Clock::time_point begun;
    const auto since = [&] { return std::chrono::duration<double>(Clock::now() - begun).count(); };
    run.steps["begin " + span] = Measure(
        [&] {
            begun = Clock::now();
            ui->StartExport(2, folder, start, end, 6);
        },
        [&] {
            if (analysis.seconds < 0 && AnalysisOver(page))
                analysis.seconds = since();
            if (analysis.firstClip < 0 && HasClip(out))
                analysis.firstClip = since();
            return analysis.seconds >= 0 && (analysis.firstClip >= 0 || ButtonReads(page, L"Begin Export"));
        });
    run.steps["stop " + span] = Measure([&] { ui->StopExport(); },
                                        [&] { return ButtonReads(page, L"Begin Export"); });
}

// Begins an export of the span and stops it once phase() holds.
void MeasureStopWhen(CExportViewEventImp& page, const std::string& name, const std::function<bool()>& phase,
                     std::uint32_t start, std::uint32_t end, DayRun& run, bool cold)
{
    QTemporaryDir out;
    DropCaches(cold);
    auto ui = page.GetUILogic();
    ui->StartExport(2, out.path().toStdWString(), start, end, 6);
    WaitFor(phase, 1800);
    run.steps[name] = Measure([&] { ui->StopExport(); }, [&] { return ButtonReads(page, L"Begin Export"); });
}

// Exports the span to its end: every recording gives its clip.
void MeasureWholeExport(CExportViewEventImp& page, std::uint32_t start, std::uint32_t end, DayRun& run)
{
    QTemporaryDir out;
    auto ui = page.GetUILogic();
    run.whole.files = FilesInSpan(*ui, start, end);
    const auto begun = Clock::now();
    ui->StartExport(2, out.path().toStdWString(), start, end, 6);
    WaitFor([&] { return ui->IsExporting() == 0; }, 1800);
    run.whole.seconds = std::chrono::duration<double>(Clock::now() - begun).count();
    run.whole.clips = ClipsIn(out);
}

DayRun RunDay(const Day& day, const Options& options, bool wholeExport)
{
    DayRun run;
    run.files = day.files;
    auto host = boost::make_shared<BENCH::CIdlePageHost>();
    auto page = CExportViewEventImp::Create(host);
    page->GetView()->MoveWindow(0, 0, 1200, 800);
    page->GetView()->ShowWindow(1);
    auto manager = boost::make_shared<CFileManager>(nullptr);
    int noMatch = 1;
    manager->LoadPath((SF_SOFT_BASE::Utf8ToWide(day.folder) + L"/*.*").c_str(), &noMatch);
    page->SetFileManager(manager);
    WaitFor([] { return false; }, 0.5);

    const int dayKey = day.dayKey;
    const std::uint32_t dayStart = day.start;
    auto ui = page->GetUILogic();
    BENCH::BusyLoops busy(options.busy);
    const auto allOpen = [&] {
        return ui->GetBusyState() == 0 && int(ui->GetHandleTable().size()) == run.files;
    };
    const double before = BenchSupport::ResidentMb();
    run.steps["tick all"] = Measure([&] { ui->OpenDay(day.group, dayKey); }, allOpen);
    run.residentPerFileKb = (BenchSupport::ResidentMb() - before) * 1024 / run.files;
    run.steps["untick"] =
        Measure([&] { ui->CloseDay(day.group, dayKey); }, [&] { return ui->GetBusyState() == 0; });
    ui->OpenDay(day.group, dayKey);
    WaitFor(allOpen, 1800);
    // Stopped while the recordings are looked up, and when all are.
    MeasureStopWhen(*page, "stop prepare", [&] { return page->IsPreparingExport(); }, dayStart, dayStart + 86399,
                    run, options.cold);
    MeasureStopWhen(*page, "stop prepared", [&] { return AnalysisOver(*page); }, dayStart, dayStart + 86399, run,
                    options.cold);
    MeasureExport(*page, "day", dayStart, dayStart + 86399, run, options.cold);
    // From a second after a minute's start: a recording that ends at the
    // span's first second shows nothing in it, and fails the export.
    MeasureExport(*page, "5 min", dayStart + 61, dayStart + 360, run, options.cold);
    if (wholeExport)
        MeasureWholeExport(*page, dayStart, dayStart + 86399, run);
    run.steps["close"] = Measure([&] { page->CloseAll(); },
                                 [&] { return ui->HasNoPlayHandle() && ui->GetFileTable().empty(); });
    WaitFor([] { return false; }, 0.5);
    page.reset();
    return run;
}

Options ParseOptions(int argc, char** argv)
{
    Options options;
    options.full = BenchSupport::WantsFullDay(argc, argv, "EXPORT_DAY_FULL");
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--cold")
            options.cold = true;
        else if (argument == "--busy" && i + 1 < argc)
            options.busy = std::atoi(argv[++i]);
        else if (argument == "--day" && i + 1 < argc)
            options.day = argv[++i];
    }
    return options;
}

void Print(const DayRun& run)
{
    for (const auto& [name, cost] : run.steps)
        std::printf("  %-13s wall %8.3f s  gui cpu %8.3f s  longest stall %6.3f s  %7.4f ms/file wall  "
                    "%7.4f ms/file cpu\n",
                    name.c_str(), cost.wall, cost.guiCpu, cost.longestStall, cost.wall * 1000 / run.files,
                    cost.guiCpu * 1000 / run.files);
    for (const auto& [span, analysis] : run.analyses)
        std::printf("  analysis %-6s %6d files  %8.3f s  %9.1f files/s  first clip %8.3f s\n", span.c_str(),
                    analysis.files, analysis.seconds, analysis.seconds > 0 ? analysis.files / analysis.seconds : 0.0,
                    analysis.firstClip);
    if (run.whole.clips >= 0)
        std::printf("  whole day exported: %d clips of %d files in %.3f s\n", run.whole.clips, run.whole.files,
                    run.whole.seconds);
    std::printf("  resident memory per file ticked: %.2f KB\n", run.residentPerFileKb);
}

// Whether the run kept the goals: the first clip within 2 s of Begin,
// "Begin Export" within 0.5 s of each stop, every clip of a whole export.
bool KeepsGoals(const DayRun& run)
{
    bool kept = true;
    for (const auto& [span, analysis] : run.analyses)
        if (analysis.firstClip < 0 || analysis.firstClip > kFirstClipGoal) {
            std::printf("  missed: first clip of %s after %.3f s (goal %.1f s)\n", span.c_str(), analysis.firstClip,
                        kFirstClipGoal);
            kept = false;
        }
    for (const auto& [name, cost] : run.steps)
        if (name.rfind("stop", 0) == 0 && cost.wall > kStopGoal) {
            std::printf("  missed: %s took %.3f s (goal %.1f s)\n", name.c_str(), cost.wall, kStopGoal);
            kept = false;
        }
    if (run.whole.clips >= 0 && run.whole.clips != run.whole.files) {
        std::printf("  missed: %d clips of %d files\n", run.whole.clips, run.whole.files);
        kept = false;
    }
    return kept;
}

}  // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const Options options = ParseOptions(argc, argv);
    const int channels = options.full ? 16 : 2;
    const std::vector<int> sizes = options.full ? std::vector<int>{100, 1440} : std::vector<int>{10, 100};
    RegisterGuiLoop();
    StartWorkerLoop(ML_EXPORT);
    StartWorkerLoop(ML_PLAY);

    int result = 0;
    if (!options.day.empty()) {
        Day day;
        day.folder = options.day;
        if (!DescribeDay(day)) {
            std::fprintf(stderr, "bench_export_day: no recordings in %s\n", options.day.c_str());
            return 2;
        }
        const DayRun run = RunDay(day, options, false);
        std::printf("%s (%d files):\n", day.folder.c_str(), run.files);
        Print(run);
        result = KeepsGoals(run) ? 0 : 1;
        CSFMessageLoopManager::GetInstance()->ExitMessageLoops();
        return result;
    }
    std::vector<DayRun> runs;
    for (int minutes : sizes) {
        QTemporaryDir folder;
        Day day;
        day.folder = folder.path().toStdString();
        if (!WriteDay(day.folder, channels, minutes) || !DescribeDay(day)) {
            std::fprintf(stderr, "bench_export_day: cannot write the day\n");
            return 2;
        }
        runs.push_back(RunDay(day, options, minutes == sizes.front()));
        std::printf("%d channels x %d files (%d):\n", channels, minutes, runs.back().files);
        Print(runs.back());
        if (!KeepsGoals(runs.back()))
            result = 1;
    }
    const DayRun& small = runs.front();
    const DayRun& large = runs.back();
    for (const auto& [name, cost] : large.steps) {
        const StepCost& base = small.steps.at(name);
        const double wallRatio = (cost.wall / large.files) / (base.wall / small.files);
        const double cpuRatio = (cost.guiCpu / large.files) / (base.guiCpu / small.files);
        std::printf("per-file ratio %d/%d %-13s wall %.2f  gui cpu %.2f\n", sizes.back(), sizes.front(),
                    name.c_str(), wallRatio, cpuRatio);
        if (options.full && (wallRatio >= 1.2 || cpuRatio >= 1.2))
            result = 1;
    }
    std::printf("per-file ratio %d/%d memory %.2f\n", sizes.back(), sizes.front(),
                small.residentPerFileKb > 0 ? large.residentPerFileKb / small.residentPerFileKb : 0.0);
    CSFMessageLoopManager::GetInstance()->ExitMessageLoops();
    return result;
}
