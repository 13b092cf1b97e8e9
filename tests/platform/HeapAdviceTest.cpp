// Tests of the huge-page advice for a thread's heap: the mapping that holds the thread's heap blocks
// is the one advised, as the kernel reports it.
#include "platform/sys/HeapAdvice.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace kx {
namespace {

bool HugePagesAvailable() {
    std::ifstream Mode("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string Text;
    std::getline(Mode, Text);
    return !Text.empty() && Text.find("[never]") == std::string::npos;
}

// The VmFlags line of the mapping that holds Address, from /proc/self/smaps.
std::string FlagsOfMappingAt(const void* Address) {
    const auto A = reinterpret_cast<std::uintptr_t>(Address);
    std::ifstream Smaps("/proc/self/smaps");
    bool Inside = false;
    for (std::string Line; std::getline(Smaps, Line);) {
        unsigned long Start = 0;
        unsigned long End = 0;
        char Dash = 0;
        std::istringstream Range(Line);
        if (Range >> std::hex >> Start >> Dash >> End && Dash == '-') {
            Inside = A >= Start && A < End;
        } else if (Inside && Line.rfind("VmFlags:", 0) == 0) {
            return Line;
        }
    }
    return {};
}

TEST(HeapAdviceTest, TheMappingOfTheThreadsHeapIsAdvisedForHugePages) {
#if defined(KX_ADDRESS_SANITIZER)
    GTEST_SKIP() << "the address sanitizer's allocator keeps no heap of the C library's to advise";
#endif
    if (!HugePagesAvailable()) {
        GTEST_SKIP() << "no transparent huge pages on this machine";
    }
    for (const bool OwnThread : {false, true}) {
        std::string Flags;
        auto Advise = [&Flags] {
            AdviseHugePagesForThreadHeap();
            void* Block = std::malloc(256);
            Flags = FlagsOfMappingAt(Block);
            std::free(Block);
        };
        if (OwnThread) {
            std::thread(Advise).join();
        } else {
            Advise();
        }
        EXPECT_NE(Flags.find(" hg"), std::string::npos) << (OwnThread ? "thread: " : "main: ") << Flags;
    }
}

} // namespace
} // namespace kx
