#include "platform/sys/HeapAdvice.h"

#include <malloc.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace kx {

void GrowHeapsInLargeSteps() {
    // A thread's heap grows a page at a time by default: one mprotect per page, each changing the
    // address space the other threads are faulting their libraries into. Growing heaps in large
    // steps brings a multi-threaded start's first window several milliseconds sooner, and gives a
    // thread a heap large enough from the outset to be backed by huge pages. The price: a heap
    // keeps up to that much freed memory at its top.
    mallopt(M_TOP_PAD, 16 << 20);
    // Setting the pad also stops the C library from raising its mmap threshold as large blocks are
    // freed, so it is set where that adaptation would end: window-sized paint buffers and a loaded
    // file's text keep coming from the heap instead of fresh zeroed pages each time.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
}

void AdviseHugePagesForThreadHeap() {
    void* Block = std::malloc(64); // small enough to come from the heap itself, never a mapping of its own
    if (!Block) {
        return;
    }
    const auto Address = reinterpret_cast<std::uintptr_t>(Block);
    if (std::FILE* Maps = std::fopen("/proc/self/maps", "r")) {
        char Line[4096 + 128]; // a path is at most 4096 bytes
        while (std::fgets(Line, sizeof Line, Maps)) {
            unsigned long Start = 0;
            unsigned long End = 0;
            if (std::sscanf(Line, "%lx-%lx", &Start, &End) == 2 && Address >= Start && Address < End) {
                madvise(reinterpret_cast<void*>(Start), End - Start, MADV_HUGEPAGE);
                break;
            }
        }
        std::fclose(Maps);
    }
    std::free(Block);
}

} // namespace kx
