#include <gtest/gtest.h>

#include <cstdlib>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "Base/SFSystem.h"

using SF_SOFT_BASE::CSFSystem;

namespace {

[[maybe_unused]] std::size_t MappedBlocks()
{
#ifdef __GLIBC__
    return mallinfo2().hblks;
#else
    return 0;
#endif
}

[[maybe_unused]] void* Touched(std::size_t bytes)
{
    auto* block = static_cast<unsigned char*>(std::malloc(bytes));
    block[0] = 1;
    asm volatile("" : : "g"(block) : "memory");
    return block;
}

}  // namespace

// A D1 picture is a heap block, not a mapping of its own whose pages fault
// in at every picture; a block past the bound is mapped and unmapped at its free.
TEST(HeapSettingsTest, PicturesComeFromTheHeapLargerBlocksAreMapped)
{
#if !defined(__GLIBC__) || defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the heap is not glibc's";
#else
    CSFSystem::ReturnFreedMemoryEagerly();
    const std::size_t before = MappedBlocks();
    void* picture = Touched(704 * 576 * 3 / 2);
    EXPECT_EQ(before, MappedBlocks());
    void* large = Touched(std::size_t(CSFSystem::kHeapBlockBytes) + 1);
    EXPECT_EQ(before + 1, MappedBlocks());
    std::free(large);
    EXPECT_EQ(before, MappedBlocks());
    std::free(picture);
#endif
}

// A buffer grown with its pages faulted in keeps what it held and is zero
// beyond; shrunk, it keeps its room.
TEST(HeapSettingsTest, ABufferGrownFaultedInKeepsItsBytes)
{
    std::vector<std::uint8_t> bytes{7, 8, 9};
    CSFSystem::ResizeFaultedIn(bytes, 3 << 20);
    ASSERT_EQ(std::size_t(3 << 20), bytes.size());
    EXPECT_EQ(7, bytes[0]);
    EXPECT_EQ(9, bytes[2]);
    EXPECT_EQ(0, bytes[3]);
    EXPECT_EQ(0, bytes.back());
    const std::uint8_t* room = bytes.data();
    CSFSystem::ResizeFaultedIn(bytes, 16);
    EXPECT_EQ(16u, bytes.size());
    EXPECT_EQ(room, bytes.data());
}
