// Footers that lie, against the honest footer of the same records: open (the
// module's source), index, the export page's lookup (the footer, else the
// open and index the page then waits for) and Stop (a lookup or index asked
// to stop 20 ms in: the time it takes to return). Files:
//   honest      a recording with its own footer
//   only-first  the same recording, its footer naming its first key frame alone
//   claiming    a footer naming kClaimed key frames (a table that lands on no
//               record) behind a sparse hole
// LUMIVEX_BENCH_BIG=1 gives the sizes asked for (a 1-hour recording of about
// 1.8 GB with 1,800 key frames; 2^24 entries on a 1.07 GB file); else a
// 1-minute recording and 2^16 entries on 64 MiB, for the smoke run.
// Goals: each lying footer's open within 2x the honest one and 1 s; Stop
// within 0.1 s. Also the probe that tells ".kvx" from other files.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "Platform/PlayModule/Format/ByteOrder.h"
#include "Platform/PlayModule/Format/KvxContentProbe.h"
#include "Platform/PlayModule/Format/KvxFileWriter.h"
#include "Platform/PlayModule/Format/KvxIndexFooter.h"
#include "Platform/PlayModule/Source/KvxFooterKeyFrames.h"
#include "Platform/PlayModule/Source/KvxIndexScanner.h"
#include "Platform/PlayModule/Source/KvxMediaSource.h"

using namespace PLAY_MODULE;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::int64_t kStartMs = 1700000000000;
constexpr int kFps = 25;
constexpr int kKeyEvery = 50;  // 2 s

bool Big()
{
    const char* big = std::getenv("LUMIVEX_BENCH_BIG");
    return big && std::strcmp(big, "1") == 0;
}

std::string WorkPath(const char* name)
{
    return (std::filesystem::temp_directory_path() / name).string();
}

std::vector<std::uint8_t> Trailer(std::uint64_t table, std::uint32_t count, std::int64_t startMs,
                                  std::int64_t endMs)
{
    std::vector<std::uint8_t> trailer(CKvxIndexFooter::kTrailerSize, 0);
    StoreU64(trailer.data(), table);
    StoreU32(trailer.data() + 8, count);
    StoreU64(trailer.data() + 16, std::uint64_t(startMs));
    StoreU64(trailer.data() + 24, std::uint64_t(endMs));
    std::memcpy(trailer.data() + 40, "KVXINDEX", 8);
    return trailer;
}

void Append(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::app)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void Seal(std::vector<std::uint8_t>& table, std::vector<std::uint8_t>& trailer)
{
    StoreU32(trailer.data() + 32, CKvxIndexFooter::Checksum(table, trailer));
}

std::optional<CKvxIndexFooter::Contents> FooterOf(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY);
    auto footer = CKvxIndexFooter::ReadFrom(fd, std::filesystem::file_size(path));
    ::close(fd);
    return footer;
}

// frames pictures of pictureBytes, 25 a second, a key frame every 2 s.
bool WriteRecording(const std::string& path, int frames, std::size_t pictureBytes)
{
    CKvxFileWriter writer;
    if (!writer.Open(path)) return false;
    const std::vector<std::uint8_t> picture(pictureBytes, 0x11);
    const std::vector<std::uint8_t> params{0, 0, 0, 1, 0x67, 1};
    for (int i = 0; i < frames; ++i) {
        KvxVideoFrame frame;
        frame.keyFrame = i % kKeyEvery == 0;
        frame.width = frame.height = 64;
        frame.timeMs = kStartMs + std::int64_t(i) * 1000 / kFps;
        frame.parameterSets = params;
        frame.data = picture;
        if (!writer.WriteVideo(frame)) return false;
    }
    return writer.Close();
}

struct Files {
    std::string honest;
    std::string onlyFirst;
    std::string claiming;
};

// The recording's footer replaced by one naming its first key frame alone.
bool NameFirstKeyFrameAlone(const std::string& from, const std::string& to)
{
    const auto footer = FooterOf(from);
    if (!footer || !std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing))
        return false;
    const std::uint64_t table = footer->trailer.tableOffset;
    std::filesystem::resize_file(to, table);
    std::vector<std::uint8_t> entry(CKvxIndexFooter::kEntrySize);
    StoreU64(entry.data(), std::uint64_t(footer->keyFrames.front().timeMs));
    StoreU64(entry.data() + 8, footer->keyFrames.front().position);
    auto trailer = Trailer(table, 1, footer->trailer.startTimeMs, footer->trailer.endTimeMs);
    Seal(entry, trailer);
    Append(to, entry);
    Append(to, trailer);
    return true;
}

// 50 pictures of 10 kB, their footer cut off, a sparse hole, then a table of
// count entries: the first names the first key frame, the others rise
// through the hole.
bool WriteClaiming(const std::string& path, std::uint32_t count, std::uint64_t fileBytes)
{
    if (!WriteRecording(path, 50, 10000)) return false;
    const auto footer = FooterOf(path);
    if (!footer) return false;
    const std::uint64_t tableBytes = std::uint64_t(count) * CKvxIndexFooter::kEntrySize;
    const std::uint64_t table = fileBytes - tableBytes - CKvxIndexFooter::kTrailerSize;
    std::filesystem::resize_file(path, table);
    std::vector<std::uint8_t> entries(tableBytes);
    const std::uint64_t step = table / count;
    for (std::uint32_t i = 0; i < count; ++i) {
        StoreU64(entries.data() + i * CKvxIndexFooter::kEntrySize, std::uint64_t(footer->keyFrames[0].timeMs));
        StoreU64(entries.data() + i * CKvxIndexFooter::kEntrySize + 8, std::uint64_t(i) * step);
    }
    auto trailer = Trailer(table, count, footer->trailer.startTimeMs, footer->trailer.endTimeMs);
    Seal(entries, trailer);
    Append(path, entries);
    Append(path, trailer);
    return true;
}

const Files& TheFiles()
{
    static const Files files = [] {
        Files made{WorkPath("lumivex-bench-honest.kvx"), WorkPath("lumivex-bench-only-first.kvx"),
                   WorkPath("lumivex-bench-claiming.kvx")};
        const int frames = Big() ? 3600 * kFps : 60 * kFps;
        const std::size_t picture = Big() ? 20000 : 4000;
        const bool ok = WriteRecording(made.honest, frames, picture) &&
                        NameFirstKeyFrameAlone(made.honest, made.onlyFirst) &&
                        WriteClaiming(made.claiming, Big() ? CKvxIndexFooter::kMaxKeyFrames : 1u << 16,
                                      Big() ? 1070000000ull : 64ull << 20);
        return ok ? made : Files{};
    }();
    return files;
}

const std::string& PathOf(int which)
{
    const Files& files = TheFiles();
    return which == 0 ? files.honest : which == 1 ? files.onlyFirst : files.claiming;
}

const char* NameOf(int which)
{
    return which == 0 ? "honest" : which == 1 ? "only-first" : "claiming";
}

// The export page's lookup of 10 s in the middle: the footer's answer, or
// else the open and the index the page waits for, and the lookup in it.
bool PageLookup(const std::string& path, const std::atomic<bool>& stop)
{
    const std::int64_t from = kStartMs + 60000;
    if (KvxFooterKeyFrames(path, from, from + 10000, &stop)) return true;
    if (stop) return false;
    CKvxMediaSource source(nullptr);
    CKeyFrameIndex index;
    if (!source.Open(path) || !CKvxIndexScanner::Index(path, index, &stop)) return false;
    return CKvxIndexScanner::KeyFrameOnTheWay(path, index.entries, from, false, source.DataEnd(), &stop)
        .has_value();
}

void BM_Open(benchmark::State& state)
{
    state.SetLabel(NameOf(int(state.range(0))));
    for (auto _ : state) {
        CKvxMediaSource source(nullptr);
        if (!source.Open(PathOf(int(state.range(0))))) state.SkipWithError("no open");
    }
}

void BM_Index(benchmark::State& state)
{
    state.SetLabel(NameOf(int(state.range(0))));
    for (auto _ : state) {
        CKeyFrameIndex index;
        if (!CKvxIndexScanner::Index(PathOf(int(state.range(0))), index)) state.SkipWithError("no index");
    }
}

void BM_PageLookup(benchmark::State& state)
{
    state.SetLabel(NameOf(int(state.range(0))));
    const std::atomic<bool> stop{false};
    for (auto _ : state)
        if (!PageLookup(PathOf(int(state.range(0))), stop)) state.SkipWithError("no span");
}

// The time from the stop to the return of a lookup (range 1: 0) or an
// index (1) asked to stop 20 ms after it began.
void BM_Stop(benchmark::State& state)
{
    const std::string& path = PathOf(int(state.range(0)));
    state.SetLabel(std::string(NameOf(int(state.range(0)))) + (state.range(1) ? " index" : " lookup"));
    for (auto _ : state) {
        std::atomic<bool> stop{false};
        std::thread work([&] {
            CKeyFrameIndex index;
            if (state.range(1)) CKvxIndexScanner::Index(path, index, &stop);
            else PageLookup(path, stop);
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const auto asked = Clock::now();
        stop = true;
        work.join();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - asked).count());
    }
}

void BM_FooterRead(benchmark::State& state)
{
    const std::string& path = TheFiles().claiming;
    const int fd = ::open(path.c_str(), O_RDONLY);
    const std::uint64_t size = std::filesystem::file_size(path);
    for (auto _ : state) benchmark::DoNotOptimize(CKvxIndexFooter::ReadFrom(fd, size));
    ::close(fd);
}

// 64 MiB that are no ".kvx" (zeros, sparse).
void BM_ProbeOfAFileThatIsNoKvx(benchmark::State& state)
{
    const std::string path = WorkPath("lumivex-bench-other.bin");
    std::ofstream(path, std::ios::trunc).close();
    std::filesystem::resize_file(path, 64u << 20);
    for (auto _ : state)
        if (FileLooksLikeKvx(path)) state.SkipWithError("taken for .kvx");
    std::filesystem::remove(path);
}

void Files3(benchmark::internal::Benchmark* bench)
{
    bench->Arg(0)->Arg(1)->Arg(2);
}

}  // namespace

BENCHMARK(BM_Open)->Apply(Files3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Index)->Apply(Files3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PageLookup)->Apply(Files3)->Unit(benchmark::kMillisecond)->UseRealTime();
// A fixed count: each stop waits 20 ms, which manual time leaves out.
BENCHMARK(BM_Stop)->ArgsProduct({{0, 1, 2}, {0, 1}})->Iterations(8)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_FooterRead)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_ProbeOfAFileThatIsNoKvx)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (TheFiles().honest.empty()) {
        std::fprintf(stderr, "could not make the recordings\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    for (int which = 0; which < 3; ++which) std::filesystem::remove(PathOf(which));
    return 0;
}
