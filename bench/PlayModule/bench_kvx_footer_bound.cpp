// A half-megabyte ".kvx" recording whose footer claims 2^24 key frames (a
// table of 256 MiB that its records cannot hold): the footer read, the
// module's open and the index, each refusing the table before reading it;
// and the probe that tells ".kvx" from other files, on a file that is none.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "Platform/PlayModule/Format/ByteOrder.h"
#include "Platform/PlayModule/Format/KvxContentProbe.h"
#include "Platform/PlayModule/Format/KvxFileWriter.h"
#include "Platform/PlayModule/Format/KvxIndexFooter.h"
#include "Platform/PlayModule/Source/KvxIndexScanner.h"
#include "Platform/PlayModule/Source/KvxMediaSource.h"

using namespace PLAY_MODULE;

namespace {

constexpr std::uint32_t kClaimed = CKvxIndexFooter::kMaxKeyFrames;

std::string WorkPath(const char* name)
{
    return (std::filesystem::temp_directory_path() / name).string();
}

// 50 pictures of 10 kB, their footer cut off, then a table of kClaimed
// entries (sparse zeros) and a trailer that names it.
std::string ClaimingFile()
{
    const std::string path = WorkPath("lumivex-bench-claiming.kvx");
    CKvxFileWriter writer;
    if (!writer.Open(path)) return {};
    const std::vector<std::uint8_t> picture(10000, 0x11);
    const std::vector<std::uint8_t> params{0, 0, 0, 1, 0x67, 1};
    for (int i = 0; i < 50; ++i) {
        KvxVideoFrame frame;
        frame.keyFrame = i % 25 == 0;
        frame.width = frame.height = 64;
        frame.frameRateMilli = 25000;
        frame.timeMs = 1700000000000 + i * 40;
        frame.parameterSets = params;
        frame.data = picture;
        writer.WriteVideo(frame);
    }
    writer.Close();
    const int fd = ::open(path.c_str(), O_RDONLY);
    const auto footer = CKvxIndexFooter::ReadFrom(fd, std::filesystem::file_size(path));
    ::close(fd);
    if (!footer) return {};
    const std::uint64_t table = footer->trailer.tableOffset;
    std::filesystem::resize_file(path, table + std::uint64_t(kClaimed) * CKvxIndexFooter::kEntrySize);
    std::uint8_t trailer[CKvxIndexFooter::kTrailerSize] = {};
    StoreU64(trailer, table);
    StoreU32(trailer + 8, kClaimed);
    StoreU64(trailer + 16, std::uint64_t(footer->trailer.startTimeMs));
    StoreU64(trailer + 24, std::uint64_t(footer->trailer.endTimeMs));
    std::memcpy(trailer + 40, "KVXINDEX", 8);
    std::ofstream(path, std::ios::binary | std::ios::app).write(reinterpret_cast<const char*>(trailer), sizeof trailer);
    return path;
}

// 64 MiB that are no ".kvx" (zeros, sparse).
std::string OtherFile()
{
    const std::string path = WorkPath("lumivex-bench-other.bin");
    std::ofstream(path, std::ios::trunc).close();
    std::filesystem::resize_file(path, 64u << 20);
    return path;
}

const std::string& Claiming()
{
    static const std::string path = ClaimingFile();
    return path;
}

void BM_FooterRead(benchmark::State& state)
{
    const int fd = ::open(Claiming().c_str(), O_RDONLY);
    const std::uint64_t size = std::filesystem::file_size(Claiming());
    for (auto _ : state) benchmark::DoNotOptimize(CKvxIndexFooter::ReadFrom(fd, size));
    ::close(fd);
}

void BM_ModuleOpen(benchmark::State& state)
{
    for (auto _ : state) {
        CKvxMediaSource source(nullptr);
        if (!source.Open(Claiming())) state.SkipWithError("no open");
    }
}

void BM_Index(benchmark::State& state)
{
    for (auto _ : state) {
        CKeyFrameIndex index;
        if (!CKvxIndexScanner::Index(Claiming(), index)) state.SkipWithError("no index");
    }
}

void BM_ProbeOfAFileThatIsNoKvx(benchmark::State& state)
{
    const std::string path = OtherFile();
    for (auto _ : state)
        if (FileLooksLikeKvx(path)) state.SkipWithError("taken for .kvx");
    std::filesystem::remove(path);
}

}  // namespace

BENCHMARK(BM_FooterRead)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_ModuleOpen)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Index)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ProbeOfAFileThatIsNoKvx)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (Claiming().empty()) {
        std::fprintf(stderr, "could not make the recording\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    std::filesystem::remove(Claiming());
    return 0;
}
