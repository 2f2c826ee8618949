// A folder of ".ps" recordings opened, indexed, checked for export and
// exported (raw copies through the engine), each step with the files out of
// the page cache: the bytes read (/proc/self/io read_bytes, from the disk,
// and rchar, by read calls) against the files' size, and against the same
// open and index told the files are no ".kvx" beforehand (the roads before
// the search for a damaged ".kvx" head came in). Goal: no more than those.
// LUMIVEX_BENCH_PS_FILES (default 3) files of LUMIVEX_BENCH_PS_SECONDS
// (default 4) of D1 at 4 Mbit/s as FFmpeg writes them (no stream map); the
// figures asked for: 30 files of 60 s. Benchmark runner arguments are ignored.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>

#include <boost/make_shared.hpp>

#include "Base/MessageLoopIds.h"
#include "Base/PostTask.h"
#include "Base/SFMessageLoopManager.h"
#include "Base/TextCodec.h"
#include "Base/WorkerLoops.h"
#include "Export/ExportObject.h"
#include "Export/ExportRecordingChecks.h"
#include "Export/ExportTarget.h"
#include "Export/IExportObjectListener.h"
#include "Platform/PlayModule/Format/KvxContentProbe.h"
#include "Platform/PlayModule/Source/MediaSourceFactory.h"
#include "Platform/PlayModule/Source/RecordingIndexScanner.h"

using namespace LumivexBase;

namespace {

// Only an unset variable gives the fallback; any set value goes through atoi and is raised to at
// least 1, so "30" gives 30 while "0", "-2" or "abc" all give 1.
int EnvOr(const char* name, int fallback)
{
    const char* text = std::getenv(name);
    return text ? std::max(1, std::atoi(text)) : fallback;
}

// The two /proc/self/io counters compared: read_bytes counts what the process made storage
// deliver, rchar counts every byte passed through read-like calls, page cache hits included.
struct Io {
    std::uint64_t readBytes = 0;
    std::uint64_t rchar = 0;
};

Io ProcessIo()
{
    std::ifstream io("/proc/self/io");
    Io now;
    std::string key;
    std::uint64_t value = 0;
    // Each line reads as a key with its colon, then a number, so "rchar: 1234" sets rchar to 1234;
    // keys not asked for are skipped, and an unopened file leaves both at 0.
    while (io >> key >> value) {
        if (key == "rchar:") now.rchar = value;
        if (key == "read_bytes:") now.readBytes = value;
    }
    return now;
}

void DropFromCache(const std::vector<std::string>& paths)
{
    for (const std::string& path : paths) {
        // A file that will not open is skipped without notice. fdatasync comes before the advice
        // because dirty pages are not dropped; without it the fresh copies could stay cached and
        // the first step would show almost no disk reads.
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        ::fdatasync(fd);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

// file_size throws std::filesystem::filesystem_error for a missing path.
std::uint64_t TotalSize(const std::vector<std::string>& paths)
{
    std::uint64_t total = 0;
    for (const std::string& path : paths) total += std::filesystem::file_size(path);
    return total;
}

void Report(const char* step, const std::vector<std::string>& paths, const std::function<void()>& work)
{
    // The cache is dropped before the counters are sampled, and the sizes are taken only after the
    // second sample, so the stat calls stay out of the figures.
    DropFromCache(paths);
    const Io before = ProcessIo();
    const auto start = std::chrono::steady_clock::now();
    work();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const Io after = ProcessIo();
    // Decimal megabytes. For example, 3 files of 4 s at 4 Mbit/s come to about 3 × 2 MB = 6 MB in
    // the files column, and one full read of each from disk shows about 6 MB in disk as well.
    const double mb = 1e6;
    std::printf("%-34s disk %9.1f MB  read calls %9.1f MB  files %9.1f MB  %7.2f s\n", step,
                double(after.readBytes - before.readBytes) / mb, double(after.rchar - before.rchar) / mb,
                double(TotalSize(paths)) / mb, seconds);
}

// done is set on end, stop or failure, so the wait in ExportWhole ends however the export
// finishes; progress is ignored.
class CEndListener : public IExportObjectListener {
public:
    void OnExportEnd() override { done = true; }
    void OnExportProgress(int) override {}
    void OnExportStop() override { done = true; }
    void OnExportFailed(int) override { done = true; }
    bool done = false;
};

// Every AddFile is posted to ML_EXPORT before Export is posted there. The range {0, size} covers
// the whole source, and the targets are clip0.ps, clip1.ps and so on in the given folder.
void ExportWhole(const std::vector<std::string>& paths, const std::string& folder)
{
    auto engine = boost::make_shared<ExportObject>();
    auto listener = boost::make_shared<CEndListener>();
    engine->SetListener(listener);
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const std::string source = paths[i];
        const std::string target = folder + "/clip" + std::to_string(i) + ".ps";
        const auto size = std::filesystem::file_size(source);
        // Capture by value, because source, target and size go out of scope before the loop runs
        // the task.
        PostTaskToLoop(ML_EXPORT, MakeTask<int>([=] {
                           engine->AddFile(int(EXPORT_TYPE_RAW), source, target, {{0, size}}, 1, 0u, 0u, 0u);
                       }),
                       __FILE__, __LINE__, "&ExportObject::AddFile", "bench_ps_folder_bytes");
    }
    SF_POST_TASK(ML_EXPORT, &ExportObject::Export, engine);
    while (!listener->done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

}  // namespace

int main(int argc, char** argv)
{
    // Needed for the processEvents wait in ExportWhole.
    QCoreApplication app(argc, argv);
    const int files = EnvOr("LUMIVEX_BENCH_PS_FILES", 3);
    const int seconds = EnvOr("LUMIVEX_BENCH_PS_SECONDS", 4);
    // mkdtemp rewrites the XXXXXX in place, so afterwards pattern holds the created folder's path.
    char pattern[] = "/tmp/lumivex-bench-ps-XXXXXX";
    if (!::mkdtemp(pattern)) return 1;
    const std::string folder = pattern;
    const std::string first = folder + "/REC_ch1_main_0.ps";
    // "-f vob" writes an MPEG program stream of 704x576 at 25 fps; "-g 50" puts a key frame every
    // 2 s, and the temporal noise keeps the encoder near its 4 Mbit/s cap.
    const std::string make = "ffmpeg -v error -y -f lavfi -i testsrc2=size=704x576:rate=25,noise=alls=12:allf=t -t " +
                             std::to_string(seconds) +
                             " -c:v libx264 -preset ultrafast -b:v 4M -maxrate 4M -bufsize 4M -g 50 -f vob '" + first +
                             "'";
    // Non-zero when ffmpeg is missing or fails.
    if (std::system(make.c_str()) != 0) {
        std::fprintf(stderr, "cannot make the recording\n");
        return 1;
    }
    // The other files are byte copies of the first, following the same REC_ch1_main_N.ps naming.
    std::vector<std::string> paths{first};
    for (int i = 1; i < files; ++i) {
        paths.push_back(folder + "/REC_ch1_main_" + std::to_string(i) + ".ps");
        std::filesystem::copy_file(first, paths.back());
    }
    // ML_EXPORT must be running before ExportWhole posts to it.
    RegisterGuiLoop();
    StartWorkerLoop(ML_EXPORT);
    std::printf("%d files of %d s\n", files, seconds);
    // Passing false skips any ".kvx" probing, giving the baseline the probed step is measured
    // against.
    Report("open and index, told no .kvx", paths, [&] {
        for (const std::string& path : paths) {
            PLAY_MODULE::CKeyFrameIndex index;
            PLAY_MODULE::OpenMediaSource(path, false, nullptr);
            PLAY_MODULE::ScanRecordingIndex(path, false, index);
        }
    });
    Report("open and index, probed once", paths, [&] {
        for (const std::string& path : paths) {
            PLAY_MODULE::CKeyFrameIndex index;
            // The probe runs once per file, and its answer is handed to both the open and the
            // scan.
            const bool kvx = PLAY_MODULE::FileLooksLikeKvx(path);
            PLAY_MODULE::OpenMediaSource(path, kvx, nullptr);
            PLAY_MODULE::ScanRecordingIndex(path, kvx, index);
        }
    });
    std::vector<std::wstring> wide;
    for (const std::string& path : paths) wide.push_back(SF_SOFT_BASE::Utf8ToWide(path));
    // Never set, so both checks run over every file.
    const std::atomic<bool> stop{false};
    Report("Begin Export's check, raw", paths, [&] { CheckExportRecordings(wide, EXPORT_TYPE_RAW, stop); });
    Report("Begin Export's check, AVI", paths, [&] { CheckExportRecordings(wide, EXPORT_TYPE_AVI, stop); });
    const std::string clips = folder + "/clips";
    std::filesystem::create_directory(clips);
    Report("raw export of every file", paths, [&] { ExportWhole(paths, clips); });
    // The loops stop before the folder is removed.
    CSFMessageLoopManager::GetInstance()->ExitMessageLoops();
    std::filesystem::remove_all(folder);
    return 0;
}
