// SlabPoolKx.h: the allocator of small per-row blocks: the table engine's (records with their
// values, moved-out value blocks, record-tree nodes) and the grouping tree's record nodes. A table
// holds a million records; the general heap adds a header to every block and rounds it up to 16
// bytes, which costs a tenth to a quarter of a record. Blocks of up to SlabPoolMaxBlockKx bytes come instead from slabs
// that hold blocks of one size (a multiple of 8) side by side; larger ones come from the heap.
//
// A slab is freed as soon as its last block is (one empty slab per size is kept, so that a row
// added and deleted again does not make and free a slab each time). Slabs lie side by side in
// chunks of a huge page, advised for huge pages (platform/sys/LargeBlock.h); a chunk goes back to
// the heap with its last slab. Safe to use from several
// threads. Under the address sanitizer every block comes from the heap, so that it keeps finding
// misuse of single blocks.
#pragma once

#include <cstddef>

namespace kx {

inline constexpr std::size_t SlabPoolMaxBlockKx = 256;

// At least Size bytes, aligned for any type of up to 8 bytes; throws std::bad_alloc.
void* SlabAllocateKx(std::size_t Size);
// Count blocks as SlabAllocateKx gives them, into Blocks, taking the pool's lock once; on failure
// none is kept and std::bad_alloc passes.
void SlabAllocateBatchKx(std::size_t Size, std::size_t Count, void** Blocks);
// Size is the one the block was asked for with.
void SlabFreeKx(void* Block, std::size_t Size) noexcept;

// Blocks of SlabLargeBlockKx bytes, four filling a slab, for sequences of a million rows kept in
// pieces (the grouping tree's node lists), whose pieces from the heap would cost a page fault per
// small page. Aligned as SlabAllocateKx's blocks; SlabAllocateLargeKx throws std::bad_alloc.
inline constexpr std::size_t SlabLargeBlockKx = 8176;
void* SlabAllocateLargeKx();
void SlabFreeLargeKx(void* Block) noexcept;

// For tests: the slabs the pool holds now, over every size.
std::size_t SlabCountKx();

} // namespace kx
