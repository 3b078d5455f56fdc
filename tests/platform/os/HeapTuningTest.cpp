#include "platform/os/HeapTuning.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdlib>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#define PW_OWN_ALLOCATOR 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PW_OWN_ALLOCATOR 0
#endif
#endif
#ifndef PW_OWN_ALLOCATOR
#define PW_OWN_ALLOCATOR 1
#endif

// After tuning, a block of several megabytes (the size of the software
// renderer's per-draw buffers) comes from the heap, and freeing it keeps the
// heap's memory for the next frame instead of handing it back.
TEST(HeapTuningTest, LargeBlocksStayOnTheHeap)
{
#if PW_OWN_ALLOCATOR
    ASSERT_TRUE(platform::TuneHeapForSteadyFrames());
    const size_t size = 16u * 1024 * 1024;
    static_assert(16u * 1024 * 1024 < platform::kHeapMmapThreshold);

    const struct mallinfo2 before = mallinfo2();
    void* block = std::malloc(size);
    ASSERT_NE(block, nullptr);
    std::memset(block, 1, size);
    const struct mallinfo2 held = mallinfo2();
    EXPECT_EQ(held.hblks, before.hblks) << "the block was mapped on its own";

    std::free(block);
    const struct mallinfo2 after = mallinfo2();
    EXPECT_EQ(after.arena, held.arena) << "the heap's top was given back";
#else
    GTEST_SKIP() << "the sanitizer's allocator stands in for the system's";
#endif
}
