// Tests of the huge-page advice for a thread's heap: the mapping that holds the thread's heap blocks
// is the one advised, as the kernel reports it.
#include "platform/sys/HeapAdvice.h"

#include "tests/platform/MappingFlagsSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>

namespace kx {
namespace {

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
