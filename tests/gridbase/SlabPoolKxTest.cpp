#include "gridbase/SlabPoolKx.h"

#include "tests/platform/MappingFlagsSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace kx {
namespace {

struct TBlock {
    unsigned char* Bytes;
    std::size_t Size;
};

void Fill(const TBlock& Block, unsigned char Seed) {
    std::memset(Block.Bytes, Seed, Block.Size);
}

bool Holds(const TBlock& Block, unsigned char Seed) {
    for (std::size_t I = 0; I < Block.Size; ++I) {
        if (Block.Bytes[I] != Seed) {
            return false;
        }
    }
    return true;
}

// Blocks of many sizes, taken one at a time and in runs, freed in an order unlike the one they
// were made in, keep their bytes to themselves, are aligned for 8-byte values, and leave no slab
// behind but a spare per size.
TEST(SlabPoolKxTest, BlocksStayApartAndSlabsGoWithTheirLastBlock) {
    const std::size_t SlabsBefore = SlabCountKx();
    const std::vector<std::size_t> Sizes = {1, 8, 9, 56, 72, 120, 255, 256, 257, 4000};
    std::vector<TBlock> Blocks;
    const auto Keep = [&](void* Bytes, std::size_t Size) {
        TBlock Block{static_cast<unsigned char*>(Bytes), Size};
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(Block.Bytes) % 8, 0u);
        Fill(Block, static_cast<unsigned char>(Blocks.size()));
        Blocks.push_back(Block);
    };
    for (int Round = 0; Round < 3000; ++Round) {
        for (std::size_t Size : Sizes) {
            Keep(SlabAllocateKx(Size), Size);
            if (Round % 100 == 0) {
                void* Run[37];
                SlabAllocateBatchKx(Size, std::size(Run), Run);
                for (void* Bytes : Run) {
                    Keep(Bytes, Size);
                }
            }
        }
    }
    // Every other block first: slabs that were full get room again and are handed out from.
    for (std::size_t I = 0; I < Blocks.size(); I += 2) {
        SlabFreeKx(Blocks[I].Bytes, Blocks[I].Size);
        Blocks[I].Bytes = nullptr;
    }
    for (std::size_t I = 0; I < Blocks.size(); I += 2) {
        Blocks[I].Bytes = static_cast<unsigned char*>(SlabAllocateKx(Blocks[I].Size));
        Fill(Blocks[I], static_cast<unsigned char>(I));
    }
    for (std::size_t I = 0; I < Blocks.size(); ++I) {
        ASSERT_TRUE(Holds(Blocks[I], static_cast<unsigned char>(I))) << "block " << I;
    }
    for (auto It = Blocks.rbegin(); It != Blocks.rend(); ++It) {
        SlabFreeKx(It->Bytes, It->Size);
    }
    EXPECT_LE(SlabCountKx(), SlabsBefore + Sizes.size());
    SlabFreeKx(nullptr, 8);
}

// Large blocks fill their slabs four to one, keep their bytes to themselves, and leave no slab
// behind but a spare.
TEST(SlabPoolKxTest, LargeBlocksShareSlabsAndSlabsGoWithTheirLastBlock) {
    const std::size_t SlabsBefore = SlabCountKx();
    std::vector<TBlock> Blocks;
    for (int I = 0; I < 400; ++I) {
        Blocks.push_back({static_cast<unsigned char*>(SlabAllocateLargeKx()), SlabLargeBlockKx});
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(Blocks.back().Bytes) % 8, 0u);
        Fill(Blocks.back(), static_cast<unsigned char>(I));
    }
    EXPECT_LE(SlabCountKx(), SlabsBefore + Blocks.size() / 4);
    for (std::size_t I = 0; I < Blocks.size(); I += 3) {
        SlabFreeLargeKx(Blocks[I].Bytes);
    }
    for (std::size_t I = 0; I < Blocks.size(); I += 3) {
        Blocks[I].Bytes = static_cast<unsigned char*>(SlabAllocateLargeKx());
        Fill(Blocks[I], static_cast<unsigned char>(I));
    }
    for (std::size_t I = 0; I < Blocks.size(); ++I) {
        ASSERT_TRUE(Holds(Blocks[I], static_cast<unsigned char>(I))) << "block " << I;
    }
    for (const TBlock& Block : Blocks) {
        SlabFreeLargeKx(Block.Bytes);
    }
    EXPECT_LE(SlabCountKx(), SlabsBefore + 1);
    SlabFreeLargeKx(nullptr);
}

// A million rows' blocks cost a page fault per huge page only when the slabs lie in memory advised
// for huge pages; slabs taken from the heap one by one never are.
TEST(SlabPoolKxTest, SlabsLieInMemoryAdvisedForHugePages) {
#if defined(KX_ADDRESS_SANITIZER)
    GTEST_SKIP() << "under the address sanitizer every block comes from the heap";
#endif
    if (!HugePagesAvailable()) {
        GTEST_SKIP() << "no transparent huge pages on this machine";
    }
    std::vector<void*> Blocks(20'000);
    SlabAllocateBatchKx(96, Blocks.size(), Blocks.data());
    for (std::size_t I = 0; I < Blocks.size(); I += 4999) {
        EXPECT_TRUE(AdvisedForHugePages(Blocks[I])) << "block " << I << ": " << FlagsOfMappingAt(Blocks[I]);
    }
    for (void* Block : Blocks) {
        SlabFreeKx(Block, 96);
    }
    std::vector<void*> Large(1'000);
    for (void*& Block : Large) {
        Block = SlabAllocateLargeKx();
    }
    for (std::size_t I = 0; I < Large.size(); I += 333) {
        EXPECT_TRUE(AdvisedForHugePages(Large[I])) << "large block " << I << ": " << FlagsOfMappingAt(Large[I]);
    }
    for (void* Block : Large) {
        SlabFreeLargeKx(Block);
    }
}

} // namespace
} // namespace kx
