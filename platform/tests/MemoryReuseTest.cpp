// Freed memory stays with the process for the next allocation once the program asks for it.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdlib>
#include <cstring>

#include "platform/MemoryReuse.h"
#include "testsupport/Sanitizer.h"

TEST(MemoryReuse, FreedBlocksStayWithTheProcess) {
#ifdef CORVANE_ADDRESS_SANITIZER
    GTEST_SKIP() << "the address sanitizer has an allocator of its own";
#else
    ASSERT_TRUE(platform::KeepFreedMemoryForReuse());
    constexpr std::size_t kBlock = 20u << 20;  // above the library's default mapping threshold
    void* block = std::malloc(kBlock);
    ASSERT_NE(block, nullptr);
    std::memset(block, 1, kBlock);
    const std::size_t mappedBefore = mallinfo2().hblkhd;
    std::free(block);
    // Neither a mapping of its own nor given back at the top of the heap: free for the next block.
    EXPECT_EQ(mallinfo2().hblkhd, mappedBefore);
    EXPECT_GE(mallinfo2().fordblks, kBlock);
    void* again = std::malloc(kBlock);
    EXPECT_NE(again, nullptr);
    std::free(again);
#endif
}
