// LargeBlock.h: memory for arrays of a million rows, asked of the kernel in huge pages.
// Each small page of fresh memory costs a page fault on its first write, tens of microseconds on a
// loaded virtual machine: a million rows' arrays span tens of thousands of them. A block from
// LargeBlockMinKx bytes up is aligned to and sized in huge pages and advised for them, so it costs a
// fault per huge page instead. Smaller blocks come from the heap as they are. Either way the block
// comes from the C library's allocator and goes back to it, to be reused without faults.
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>

namespace kx {

inline constexpr std::size_t HugePageBytesKx = std::size_t(2) << 20;
inline constexpr std::size_t LargeBlockMinKx = HugePageBytesKx / 4;

// At least Bytes bytes, unwritten, aligned as malloc aligns; throws std::bad_alloc.
// Where the system has no transparent huge pages the block works all the same.
void* AllocateLargeBlockKx(std::size_t Bytes);
// Takes what AllocateLargeBlockKx gave, or nullptr.
void FreeLargeBlockKx(void* Block) noexcept;
// The bytes AllocateLargeBlockKx takes for Bytes (rounded up to huge pages from LargeBlockMinKx),
// all of which the caller may use.
std::size_t LargeBlockRoomKx(std::size_t Bytes);

struct TLargeBlockDeleterKx {
    void operator()(void* Block) const noexcept { FreeLargeBlockKx(Block); }
};

// An array of Count plain values in a large block, unwritten: every element is written before it
// is read, so no page is touched twice.
template <class T> using TLargeArrayKx = std::unique_ptr<T[], TLargeBlockDeleterKx>;
template <class T> TLargeArrayKx<T> MakeLargeArrayKx(std::size_t Count) {
    static_assert(std::is_trivially_default_constructible_v<T> && std::is_trivially_destructible_v<T>);
    return TLargeArrayKx<T>(static_cast<T*>(AllocateLargeBlockKx(Count * sizeof(T))));
}

// For a vector of a million rows' values.
template <class T> struct TLargeBlockAllocatorKx {
    using value_type = T;
    TLargeBlockAllocatorKx() = default;
    template <class U> TLargeBlockAllocatorKx(const TLargeBlockAllocatorKx<U>&) noexcept {}
    T* allocate(std::size_t Count) { return static_cast<T*>(AllocateLargeBlockKx(Count * sizeof(T))); }
    void deallocate(T* Block, std::size_t) noexcept { FreeLargeBlockKx(Block); }
    friend bool operator==(const TLargeBlockAllocatorKx&, const TLargeBlockAllocatorKx&) { return true; }
};

} // namespace kx
