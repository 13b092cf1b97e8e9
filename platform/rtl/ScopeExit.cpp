// ScopeExit.cpp: the clean-up hook.
#include "platform/rtl/ScopeExit.h"

#include <cstdio>

namespace kx {

namespace {

TCleanupExceptionHook& CleanupHookSlot() {
    static TCleanupExceptionHook Hook;
    return Hook;
}

// Rethrowing is what gives access to the error's type. E must not be null; ReportCleanupException
// filters that out before it calls here.
void WriteCleanupException(std::exception_ptr E) noexcept {
    try {
        std::rethrow_exception(E);
    } catch (const std::exception& Error) {
        std::fprintf(stderr, "clean-up failed while an error was handled: %s\n", Error.what());
    } catch (...) {
        std::fprintf(stderr, "clean-up failed while an error was handled\n");
    }
}

} // namespace

void SetCleanupExceptionHook(TCleanupExceptionHook Hook) {
    CleanupHookSlot() = std::move(Hook);
}

const TCleanupExceptionHook& CleanupExceptionHook() {
    return CleanupHookSlot();
}

void ReportCleanupException(std::exception_ptr E) noexcept {
    if (!E) {
        return;
    }
    if (!CleanupHookSlot()) {
        WriteCleanupException(E);
        return;
    }
    try {
        CleanupHookSlot()(E);
    } catch (...) {
        // The clean-up's own error is written first, since the hook did not finish with it, then
        // the hook's. An exception leaving this noexcept function would end the program.
        WriteCleanupException(E);
        WriteCleanupException(std::current_exception());
    }
}

} // namespace kx
