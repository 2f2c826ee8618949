// The start and close of the program with many remembered folders of long
// names, missing or each holding a recording, as a user meets them: the
// program (this build's own) starts on a settings file that remembers them,
// fills its window's lists, keeps a change (the settings name a language
// without a file here: the run falls back to English) and is closed by
// SIGTERM, as a desktop's logout sends it (the settings are saved first, then
// every window closes as the close button closes it). Counters, in MiB and
// seconds: the settings file; the program's resident size after the start
// (goal: at most 3x the file) and its peak until then; the close's peak
// (sampled every 2 ms) and its time from the signal to the end (goal: 1 s);
// the folders and the change read back from the file it wrote.
// Size: --folders=N (default 18878, a settings file at its 64 MiB bound; a
// smoke run 300).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "Base/SFDateTime.h"
#include "Support/BenchRun.h"
#include "Support/FolderOfRecordings.h"

namespace {

constexpr std::size_t kNameLength = 3400;
constexpr int kStartLimitMs = 600000;  // a start that never reports is given up
constexpr int kCloseLimitMs = 60000;
int g_folders = 0;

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
    std::filesystem::create_directory(folder);
    std::ofstream(folder + "Cam01_ch1_main_" + BenchSupport::Stamp(start) + "_" + BenchSupport::Stamp(start + 5) +
                  ".kvx");
}

// A program folder holding a copy of the program and settings that remember
// g_folders folders under it (made with a recording each when wanted) in a
// language without a file here.
std::string MakeProgramFolder(bool makeFolders)
{
    char pattern[] = "/tmp/lumivex-bench-XXXXXX";
    const std::string folder = ::mkdtemp(pattern);
    std::filesystem::copy_file(LUMIVEX_PROGRAM, folder + "/lumivex");
    std::filesystem::create_directory(folder + "/Config");
    const std::string base = folder + "/rec" + LongPart();
    if (makeFolders)
        std::filesystem::create_directories(base);
    std::ofstream out(folder + "/Config/config.xml");
    out << "<Setting>\n    <UIConfig>\n        <Language value=\"0\" />\n        <OldPath value=\"";
    for (int i = 0; i < g_folders; ++i) {
        const std::string remembered = base + "/" + std::to_string(i) + "/";
        if (makeFolders)
            PutRecording(remembered, i);
        out << remembered << ";";
    }
    out << "\" />\n    </UIConfig>\n</Setting>\n";
    return folder;
}

// A field of the process's status ("VmRSS", "VmHWM"), in MiB; 0 once it is gone.
double StatusMiBOf(qint64 pid, const char* field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    const std::size_t length = std::strlen(field);
    for (std::string line; std::getline(status, line);)
        if (line.compare(0, length, field) == 0 && line.size() > length && line[length] == ':')
            return std::stod(line.substr(length + 1)) / 1024;
    return 0;
}

void StartProgram(QProcess& program, const std::string& folder)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains("QT_QPA_PLATFORM"))
        env.insert("QT_QPA_PLATFORM", "offscreen");
    const QString home = QString::fromStdString(folder);
    std::filesystem::create_directory(folder + "/runtime");
    std::filesystem::permissions(folder + "/runtime", std::filesystem::perms::owner_all);
    env.insert("XDG_RUNTIME_DIR", home + "/runtime");
    env.insert("XDG_CONFIG_HOME", home + "/config");
    env.insert("XDG_DATA_HOME", home + "/data");
    env.insert("QT_LOGGING_RULES", "lumivex.main.debug=true");
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::SeparateChannels);
    program.start(home + "/lumivex", {});
    program.waitForStarted(kCloseLimitMs);
}

// Until the program's error output holds text, it ended, or the limit passed
// (its output then goes to the error output).
bool WaitForOutput(QProcess& program, const char* text, int limitMs)
{
    QByteArray output;
    const auto start = std::chrono::steady_clock::now();
    while (!output.contains(text) && program.state() == QProcess::Running &&
           BENCH::SecondsSince(start) * 1000 < limitMs) {
        program.waitForReadyRead(100);
        output += program.readAllStandardError();
    }
    if (!output.contains(text))
        std::fprintf(stderr, "%s\n", output.constData());
    return output.contains(text);
}

// The remembered folders and the language in the file the program wrote.
void ReadBack(const std::string& folder, double& folders, double& changeKept)
{
    std::ifstream in(folder + "/Config/config.xml");
    std::stringstream text;
    text << in.rdbuf();
    const std::string settings = text.str();
    changeKept = settings.find("<Language value=\"1\"") != std::string::npos ? 1 : 0;
    const std::size_t list = settings.find("<OldPath value=\"");
    const std::size_t end = list == std::string::npos ? list : settings.find('"', list + 16);
    folders = end == std::string::npos ? 0 : double(std::count(settings.begin() + long(list), settings.begin() + long(end), ';'));
}

void BM_StartAndCloseWithRememberedFolders(benchmark::State& state)
{
    const std::string folder = MakeProgramFolder(state.range(0) != 0);
    const double fileMiB = double(std::filesystem::file_size(folder + "/Config/config.xml")) / (1 << 20);
    double started = 0, startPeak = 0, closePeak = 0, closeSeconds = 0, kept = 0, changeKept = 0;
    for (auto _ : state) {
        QProcess program;
        StartProgram(program, folder);
        if (!WaitForOutput(program, "file list answered", kStartLimitMs)) {
            program.kill();
            program.waitForFinished(kCloseLimitMs);
            state.SkipWithError("the program did not fill its lists");
            break;
        }
        // The answer's own memory goes back once the lists are filled.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const qint64 pid = program.processId();
        started = StatusMiBOf(pid, "VmRSS");
        startPeak = StatusMiBOf(pid, "VmHWM");
        std::ofstream("/proc/" + std::to_string(pid) + "/clear_refs") << "5";
        const auto signalled = std::chrono::steady_clock::now();
        ::kill(pid_t(pid), SIGTERM);
        while (program.state() != QProcess::NotRunning && BENCH::SecondsSince(signalled) * 1000 < kCloseLimitMs) {
            closePeak = std::max(closePeak, StatusMiBOf(pid, "VmHWM"));
            program.waitForFinished(2);
        }
        closeSeconds = BENCH::SecondsSince(signalled);
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(kCloseLimitMs);
            state.SkipWithError("the program did not end after SIGTERM");
        }
        ReadBack(folder, kept, changeKept);
    }
    state.counters["file_MiB"] = fileMiB;
    state.counters["resident_after_start_MiB"] = started;
    state.counters["resident_goal_MiB"] = 3 * fileMiB;
    state.counters["start_peak_MiB"] = startPeak;
    state.counters["close_peak_MiB"] = closePeak;
    state.counters["close_s"] = closeSeconds;
    state.counters["folders_kept"] = kept;
    state.counters["change_kept"] = changeKept;
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_StartAndCloseWithRememberedFolders)
    ->ArgName("existing")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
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
    QCoreApplication app(argc, argv);
    TakeFolderCount(argc, argv);
    BENCH::ParseArguments(argc, argv);
    if (g_folders == 0)
        g_folders = BENCH::Pick(18878, 300);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
