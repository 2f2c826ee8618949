#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace SF_SOFT_BASE {

// Static system helpers.
class CSFSystem {
public:
    static void Sleep(std::uint32_t ms);
    // Opens a file or folder with the desktop's default application.
    // 1 when the opener was started, 0 otherwise.
    static int ShellOpen(const char* path);
    // Folder of the running program, with its trailing '/'; empty when unknown.
    static std::string GetModuleDir();
    // Blocks up to this size come from the heap, larger ones are mapped.
    static constexpr int kHeapBlockBytes = 1 << 20;
    // Keeps the allocator handing freed memory back to the system. By itself
    // glibc raises its trim threshold after each large free (up to 64 MiB), so
    // the arenas of the decoder threads kept what a closed player freed.
    // Blocks up to kHeapBlockBytes (a D1 picture, a decoder's tables) come
    // from the heap.
    static void ReturnFreedMemoryEagerly();
    // Hands the heap's free memory back to the system after a large release
    // (a closed player, a finished check): now, or once no player plays
    // (CHeapTrim).
    static void GiveBackFreedMemory();
    // The trim itself. Nothing under a sanitizer, whose allocator holds the
    // heap.
    static void TrimHeapNow();
    // Sizes a byte buffer; a grown one has its fresh pages mapped writable in
    // one call (MADV_POPULATE_WRITE) before they are written: left to fault
    // in one by one, they took twice as long.
    static void ResizeFaultedIn(std::vector<std::uint8_t>& bytes, std::size_t size);
};

}  // namespace SF_SOFT_BASE
