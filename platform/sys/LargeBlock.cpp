#include "platform/sys/LargeBlock.h"

#include <sys/mman.h>

#include <cstdlib>
#include <new>

namespace kx {

std::size_t LargeBlockRoomKx(std::size_t Bytes) {
    if (Bytes < LargeBlockMinKx) {
        return Bytes;
    }
    return (Bytes + HugePageBytesKx - 1) / HugePageBytesKx * HugePageBytesKx;
}

void* AllocateLargeBlockKx(std::size_t Bytes) {
    const std::size_t Room = LargeBlockRoomKx(Bytes == 0 ? 1 : Bytes);
    void* Block = Room < LargeBlockMinKx ? std::malloc(Room) : std::aligned_alloc(HugePageBytesKx, Room);
    if (!Block) {
        throw std::bad_alloc();
    }
    if (Room >= LargeBlockMinKx) {
        // Only advice: the kernel may refuse it, or back the block with huge pages anyway.
        madvise(Block, Room, MADV_HUGEPAGE);
    }
    return Block;
}

void FreeLargeBlockKx(void* Block) noexcept {
    std::free(Block);
}

} // namespace kx
