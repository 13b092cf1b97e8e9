#include "platform/sys/HeapAdvice.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace kx {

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
