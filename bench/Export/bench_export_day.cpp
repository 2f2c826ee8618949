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
// Goals: the GUI loop never unanswered over 0.1 s at Begin, "Stop Export"
// shown within 0.1 s of Begin, the first clip within 2 s of it, "Begin
// Export" back within 0.1 s of each stop, and a process whose page is closed
// mid-export (a child of the bench) gone within 1 s. The exit status is 2
// when a step did not end within its limit (every wait has one), 1 when a
// goal was missed in a run of the user's day ("--full" or "--day"); a smoke
// run, often on a loaded sanitizer build, only reports its misses.
// "--full" (or EXPORT_DAY_FULL=1) takes the user's day, 16 channels at 100
// and at 1,440 files a channel; without it a smoke run of 2 channels at 10
// and 100. "--day FOLDER" times a day made beforehand (e.g. by make-day.py)
// instead; "--cold" empties the page cache before the tick and each begin
// (the whole cache as root, else the day's files);
// "--busy N" (or EXPORT_DAY_BUSY=N) runs N busy loops beside.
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

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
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
#include "Platform/PlayModule/Format/KvxRecordingStart.h"
#include "Support/BusyLoops.h"
#include "Support/DayOfRecordings.h"
#include "Support/PageBench.h"
#include "Widgets/SFButton.h"
#include "Widgets/SFProgressCtrl.h"
#include "Widgets/SFView.h"

using namespace LumivexBase;
using Clock = std::chrono::steady_clock;

namespace {

constexpr double kBeginStallGoal = 0.1;  // longest the GUI loop waits at Begin
constexpr double kStopShownGoal = 0.1;   // seconds from Begin to "Stop Export"
constexpr double kFirstClipGoal = 2.0;   // seconds from Begin
constexpr double kStopGoal = 0.1;        // seconds from Stop to "Begin Export"
constexpr double kCloseGoal = 1.0;       // seconds from the page's close to the process's end
// Limits of the waits: a step that takes longer ends the run with status 2.
// Seconds a tick, an export, a phase or a close may take: a minute and 20 ms
// a file (a cold day of separate files is read at a few hundred a second).
constexpr double kBaseStepLimit = 60;
constexpr double kStepLimitPerFile = 0.02;
constexpr double kRecordingSeconds = 2;  // of each file the bench writes

// What a run is asked for on the command line.
struct Options {
    bool full = false;
    bool cold = false;
    int busy = 0;
    std::string day;  // a day made beforehand
    bool closeChild = false;  // the child that closes its page mid-export
};

// Steps that did not end within their limit, which is set by the day's size.
std::vector<std::string> g_overLimit;
double g_stepLimit = kBaseStepLimit;

void SetStepLimit(int files)
{
    g_stepLimit = kBaseStepLimit + kStepLimitPerFile * files;
}

// Runs the GUI loop until done() or seconds have passed, without spinning (a
// 5 ms timer wakes it); whether done() came.
bool RunLoopUntil(const std::function<bool()>& done, double seconds)
{
    QTimer wake;
    wake.start(5);
    const auto start = Clock::now();
    while (!done()) {
        if (std::chrono::duration<double>(Clock::now() - start).count() >= seconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// The same for a step of the run: one that outlives its limit is noted.
bool WaitFor(const std::function<bool()>& done, double seconds, const std::string& step)
{
    if (RunLoopUntil(done, seconds))
        return true;
    g_overLimit.push_back(step);
    std::fprintf(stderr, "bench_export_day: %s did not end within %.0f s\n", step.c_str(), seconds);
    return false;
}

void Settle(double seconds)
{
    RunLoopUntil([] { return false; }, seconds);
}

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

// The folder of the day being timed, whose pages a cold step evicts.
std::string g_dayFolder;

// Asks the kernel to forget the cached pages of the day's files (clean pages
// go at once; no privilege needed).
void EvictDayFolder()
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(g_dayFolder, error)) {
        const int fd = ::open(entry.path().c_str(), O_RDONLY);
        if (fd < 0)
            continue;
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

// Empties the page cache, so the day is read from the disk: the whole cache
// as root, else the day's own files.
void DropCaches(bool cold)
{
    if (!cold)
        return;
    ::sync();
    if (FILE* drop = std::fopen("/proc/sys/vm/drop_caches", "w")) {
        std::fputs("3", drop);
        std::fclose(drop);
    } else {
        EvictDayFolder();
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
    WaitFor(done, g_stepLimit, "a step");
    cost.wall = std::chrono::duration<double>(Clock::now() - start).count();
    cost.guiCpu = BenchSupport::ThreadCpuSeconds() - cpu;
    cost.longestStall = std::max(cost.longestStall, std::chrono::duration<double>(Clock::now() - last).count());
    return cost;
}

struct Analysis {
    int files = 0;
    double seconds = -1;
    double stopShown = -1;  // "Stop Export" on the button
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
    double closeToEnd = -1;  // of the child closed mid-export; -1 not measured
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
            if (analysis.stopShown < 0 && ButtonReads(page, L"Stop Export"))
                analysis.stopShown = since();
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
    WaitFor(phase, g_stepLimit, name.c_str());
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
    WaitFor([&] { return ui->IsExporting() == 0; }, g_stepLimit, "whole export");
    run.whole.seconds = std::chrono::duration<double>(Clock::now() - begun).count();
    run.whole.clips = ClipsIn(out);
}

// A host that notes the page's close.
class CClosingHost : public BENCH::CIdlePageHost {
public:
    void Task_OnCloseSuccess(int) override { closed = true; }
    bool closed = false;
};

// The export page, shown, over the day's folder; the page holds its file
// manager weakly, so the manager lives beside it.
struct ShownPage {
    boost::shared_ptr<CFileManager> manager;
    boost::shared_ptr<CExportViewEventImp> page;
};

ShownPage ShowPage(const Day& day, const boost::shared_ptr<IPageHost>& host)
{
    ShownPage shown{boost::make_shared<CFileManager>(nullptr), CExportViewEventImp::Create(host)};
    // As the program does: a name in the hour the clocks go back over reads
    // by the recording's own start.
    shown.manager->SetOwnStartProbe([](const wchar_t* path) {
        return PLAY_MODULE::ReadKvxStartSeconds(SF_SOFT_BASE::WideToUtf8(path));
    });
    shown.page->GetView()->MoveWindow(0, 0, 1200, 800);
    shown.page->GetView()->ShowWindow(1);
    int noMatch = 1;
    shown.manager->LoadPath((SF_SOFT_BASE::Utf8ToWide(day.folder) + L"/*.*").c_str(), &noMatch);
    shown.page->SetFileManager(shown.manager);
    Settle(0.5);
    return shown;
}

// Ticks the whole day; whether every file opened in time.
bool TickDay(CExportViewUILogic& ui, const Day& day, const std::string& step)
{
    ui.OpenDay(day.group, day.dayKey);
    if (WaitFor([&] { return ui.GetBusyState() == 0 && int(ui.GetHandleTable().size()) == day.files; },
                g_stepLimit, step))
        return true;
    std::fprintf(stderr, "bench_export_day: %zu of %d files open\n", ui.GetHandleTable().size(), day.files);
    return false;
}

DayRun RunDay(const Day& day, const Options& options, bool wholeExport)
{
    SetStepLimit(day.files);
    g_dayFolder = day.folder;
    DayRun run;
    run.files = day.files;
    ShownPage shown = ShowPage(day, boost::make_shared<BENCH::CIdlePageHost>());
    auto& page = shown.page;

    const int dayKey = day.dayKey;
    const std::uint32_t dayStart = day.start;
    auto ui = page->GetUILogic();
    BENCH::BusyLoops busy(options.busy);
    const auto allOpen = [&] {
        return ui->GetBusyState() == 0 && int(ui->GetHandleTable().size()) == run.files;
    };
    const double before = BenchSupport::ResidentMb();
    DropCaches(options.cold);
    run.steps["tick all"] = Measure([&] { ui->OpenDay(day.group, dayKey); }, allOpen);
    run.residentPerFileKb = (BenchSupport::ResidentMb() - before) * 1024 / run.files;
    run.steps["untick"] =
        Measure([&] { ui->CloseDay(day.group, dayKey); }, [&] { return ui->GetBusyState() == 0; });
    if (TickDay(*ui, day, "tick again")) {
        // Stopped while the recordings are looked up, and when all are.
        MeasureStopWhen(*page, "stop prepare", [&] { return page->IsPreparingExport(); }, dayStart,
                        dayStart + 86399, run, options.cold);
        MeasureStopWhen(*page, "stop prepared", [&] { return AnalysisOver(*page); }, dayStart, dayStart + 86399,
                        run, options.cold);
        MeasureExport(*page, "day", dayStart, dayStart + 86399, run, options.cold);
        // From a second after a minute's start: a recording that ends at the
        // span's first second shows nothing in it, and fails the export.
        MeasureExport(*page, "5 min", dayStart + 61, dayStart + 360, run, options.cold);
        if (wholeExport)
            MeasureWholeExport(*page, dayStart, dayStart + 86399, run);
    }
    run.steps["close"] = Measure([&] { page->CloseAll(); },
                                 [&] { return ui->HasNoPlayHandle() && ui->GetFileTable().empty(); });
    Settle(0.5);
    page.reset();
    return run;
}

// The child: ticks the day, begins its export and, once the first clip is
// written, says "closing" and closes the page as the window's close does,
// then ends as the program does (its loops ended). Status 3: a step did not
// end within its limit.
int RunClosingChild(const Day& day)
{
    SetStepLimit(day.files);
    auto host = boost::make_shared<CClosingHost>();
    ShownPage shown = ShowPage(day, host);
    auto& page = shown.page;
    auto ui = page->GetUILogic();
    QTemporaryDir out;
    if (!TickDay(*ui, day, "the child's tick"))
        return 3;
    ui->StartExport(2, out.path().toStdWString(), day.start, day.start + 86399, 6);
    if (!WaitFor([&] { return HasClip(out); }, g_stepLimit, "the child's first clip"))
        return 3;
    std::printf("closing\n");
    std::fflush(stdout);
    page->ProcDestroy();
    const bool closed = WaitFor([&] { return host->closed; }, g_stepLimit, "the child's close");
    page.reset();
    CSFMessageLoopManager::GetInstance()->ExitMessageLoops();
    return closed ? 0 : 3;
}

// Reads the child's "closing" line; false at its end or when the limit passed.
bool ReadClosing(int fd, double seconds)
{
    std::string said;
    const auto start = Clock::now();
    while (said.find('\n') == std::string::npos) {
        const double left = seconds - std::chrono::duration<double>(Clock::now() - start).count();
        pollfd ready{fd, POLLIN, 0};
        if (left <= 0 || ::poll(&ready, 1, int(left * 1000) + 1) <= 0)
            return false;
        char bytes[64];
        const ssize_t count = ::read(fd, bytes, sizeof bytes);
        if (count <= 0)
            return false;
        said.append(bytes, std::size_t(count));
    }
    return said.rfind("closing\n", 0) == 0;
}

// Waits for the child's end, killing it when the limit passed; its exit
// status, or -1 when it was killed.
int ReapChild(pid_t child, double seconds)
{
    const auto start = Clock::now();
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::duration<double>(Clock::now() - start).count() >= seconds) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Seconds from the child's close of its page mid-export to its end; -1
// when it failed or outlived its limit.
double MeasureCloseInChild(const Day& day)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::string program = "/proc/self/exe";
    std::string dayFolder = day.folder;
    char closeFlag[] = "--close-child";
    char dayFlag[] = "--day";
    char* childArgs[] = {program.data(), closeFlag, dayFlag, dayFolder.data(), nullptr};
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, childArgs, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    double seconds = -1;
    if (spawned == 0) {
        const bool closing = ReadClosing(pipeFds[0], 3 * g_stepLimit);
        const auto closed = Clock::now();
        const int status = ReapChild(child, closing ? g_stepLimit : 0);
        if (closing && status == 0)
            seconds = std::chrono::duration<double>(Clock::now() - closed).count();
        else
            g_overLimit.push_back("the closing child (status " + std::to_string(status) + ")");
    }
    ::close(pipeFds[0]);
    return seconds;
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
        else if (argument == "--close-child")
            options.closeChild = true;
    }
    if (const char* busy = std::getenv("EXPORT_DAY_BUSY"); busy && options.busy == 0)
        options.busy = std::atoi(busy);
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
        std::printf("  analysis %-6s %6d files  %8.3f s  %9.1f files/s  \"Stop Export\" %6.3f s  first clip "
                    "%8.3f s\n",
                    span.c_str(), analysis.files, analysis.seconds,
                    analysis.seconds > 0 ? analysis.files / analysis.seconds : 0.0, analysis.stopShown,
                    analysis.firstClip);
    if (run.closeToEnd != -1)
        std::printf("  closed mid-export: the process ended %.3f s later\n", run.closeToEnd);
    if (run.whole.clips >= 0)
        std::printf("  whole day exported: %d clips of %d files in %.3f s\n", run.whole.clips, run.whole.files,
                    run.whole.seconds);
    std::printf("  resident memory per file ticked: %.2f KB\n", run.residentPerFileKb);
}

// Whether the run kept the goals (see the top of the file) and wrote every
// clip of a whole export.
bool KeepsGoals(const DayRun& run, bool closeMeasured)
{
    bool kept = true;
    const auto keep = [&](bool held, const std::string& what, double seconds, double goal) {
        if (!held) {
            std::printf("  missed: %s %.3f s (goal %.1f s)\n", what.c_str(), seconds, goal);
            kept = false;
        }
    };
    for (const auto& [span, analysis] : run.analyses) {
        keep(analysis.firstClip >= 0 && analysis.firstClip <= kFirstClipGoal, "first clip of " + span + " after",
             analysis.firstClip, kFirstClipGoal);
        keep(analysis.stopShown >= 0 && analysis.stopShown <= kStopShownGoal,
             "\"Stop Export\" of " + span + " after", analysis.stopShown, kStopShownGoal);
    }
    for (const auto& [name, cost] : run.steps) {
        if (name.rfind("stop", 0) == 0)
            keep(cost.wall <= kStopGoal, name + " took", cost.wall, kStopGoal);
        if (name.rfind("begin", 0) == 0)
            keep(cost.longestStall <= kBeginStallGoal, name + ": the GUI loop waited", cost.longestStall,
                 kBeginStallGoal);
    }
    if (closeMeasured)
        keep(run.closeToEnd >= 0 && run.closeToEnd <= kCloseGoal, "the closed process ended after", run.closeToEnd,
             kCloseGoal);
    if (run.whole.clips >= 0 && run.whole.clips != run.whole.files) {
        std::printf("  missed: %d clips of %d files\n", run.whole.clips, run.whole.files);
        kept = false;
    }
    return kept;
}

// The run's status: 2 when a step outlived its limit, 1 when a goal was missed.
int Status(bool kept)
{
    for (const std::string& step : g_overLimit)
        std::printf("  over its limit: %s\n", step.c_str());
    return !g_overLimit.empty() ? 2 : kept ? 0 : 1;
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

    if (!options.day.empty()) {
        Day day;
        day.folder = options.day;
        if (!DescribeDay(day)) {
            std::fprintf(stderr, "bench_export_day: no recordings in %s\n", options.day.c_str());
            return 2;
        }
        if (options.closeChild)
            return RunClosingChild(day);
        DayRun run = RunDay(day, options, false);
        {
            BENCH::BusyLoops busy(options.busy);
            run.closeToEnd = MeasureCloseInChild(day);
        }
        std::printf("%s (%d files):\n", day.folder.c_str(), run.files);
        Print(run);
        const int result = Status(KeepsGoals(run, true));
        CSFMessageLoopManager::GetInstance()->ExitMessageLoops();
        return result;
    }
    bool kept = true;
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
        const bool large = minutes == sizes.back();
        if (large) {
            BENCH::BusyLoops busy(options.busy);
            runs.back().closeToEnd = MeasureCloseInChild(day);
        }
        std::printf("%d channels x %d files (%d):\n", channels, minutes, runs.back().files);
        Print(runs.back());
        kept = KeepsGoals(runs.back(), large) && kept;
    }
    const DayRun& small = runs.front();
    const DayRun& large = runs.back();
    for (const auto& [name, cost] : large.steps) {
        const auto base = small.steps.find(name);
        if (base == small.steps.end())
            continue;
        const double wallRatio = (cost.wall / large.files) / (base->second.wall / small.files);
        const double cpuRatio = (cost.guiCpu / large.files) / (base->second.guiCpu / small.files);
        std::printf("per-file ratio %d/%d %-13s wall %.2f  gui cpu %.2f\n", sizes.back(), sizes.front(),
                    name.c_str(), wallRatio, cpuRatio);
        if (options.full && (wallRatio >= 1.2 || cpuRatio >= 1.2))
            kept = false;
    }
    std::printf("per-file ratio %d/%d memory %.2f\n", sizes.back(), sizes.front(),
                small.residentPerFileKb > 0 ? large.residentPerFileKb / small.residentPerFileKb : 0.0);
    const int result = Status(kept || !options.full);
    CSFMessageLoopManager::GetInstance()->ExitMessageLoops();
    return result;
}
