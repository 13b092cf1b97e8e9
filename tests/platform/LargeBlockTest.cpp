// Tests of the large blocks: from the threshold up a block is whole huge pages, aligned to one and
// advised for them, as the kernel reports it; below it, a plain heap block. Every byte of the room
// the block reports can be used.
#include "platform/sys/LargeBlock.h"

#include "tests/platform/MappingFlagsSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace kx {
namespace {

struct BlockCase {
    std::size_t Bytes;
    std::size_t Room;
    bool Huge;
};

constexpr BlockCase BlockCases[] = {
    {100, 100, false},
    {LargeBlockMinKx - 1, LargeBlockMinKx - 1, false},
    {LargeBlockMinKx, HugePageBytesKx, true},
    {HugePageBytesKx, HugePageBytesKx, true},
    {HugePageBytesKx + 1, 2 * HugePageBytesKx, true},
    {40 << 20, 40 << 20, true}, // above the heap's mmap threshold of the editor
};

TEST(LargeBlockTest, BlocksFromTheThresholdUpAreWholeHugePagesAdvisedForThem) {
#if defined(KX_ADDRESS_SANITIZER)
    GTEST_SKIP() << "the address sanitizer's allocator places blocks its own way";
#endif
    for (const BlockCase& Case : BlockCases) {
        SCOPED_TRACE(Case.Bytes);
        EXPECT_EQ(LargeBlockRoomKx(Case.Bytes), Case.Room);
        auto* Block = static_cast<unsigned char*>(AllocateLargeBlockKx(Case.Bytes));
        std::memset(Block, 0xA5, Case.Room);
        EXPECT_EQ(Block[Case.Room - 1], 0xA5);
        if (Case.Huge) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(Block) % HugePageBytesKx, 0u);
            if (HugePagesAvailable()) {
                EXPECT_TRUE(AdvisedForHugePages(Block)) << FlagsOfMappingAt(Block);
                EXPECT_TRUE(AdvisedForHugePages(Block + Case.Room - 1)) << FlagsOfMappingAt(Block + Case.Room - 1);
            }
        }
        FreeLargeBlockKx(Block);
    }
    FreeLargeBlockKx(nullptr);
}

TEST(LargeBlockTest, AVectorGrowsThroughLargeBlocksKeepingItsValues) {
    std::vector<std::uint64_t, TLargeBlockAllocatorKx<std::uint64_t>> Values;
    for (std::uint64_t I = 0; I < 300'000; ++I) {
        Values.push_back(I * 7);
    }
    for (std::uint64_t I = 0; I < Values.size(); I += 997) {
        ASSERT_EQ(Values[I], I * 7);
    }
    TLargeArrayKx<std::uint32_t> Array = MakeLargeArrayKx<std::uint32_t>(1 << 20);
    Array[(1 << 20) - 1] = 5;
    EXPECT_EQ(Array[(1 << 20) - 1], 5u);
}

} // namespace
} // namespace kx
