// ScopeExit.h: TScopeExit, the one guard that runs a clean-up when its scope ends, also when the
// scope is left by an exception, and RunCleanup, the rule every guard's destructor follows.
// Begin/end pairs with a name of their own keep their own guards; TScopeExit is for the ad-hoc
// restore ("put the flag back", "end the layout").
// A clean-up may throw (ending a layout or a lock runs handlers). With no exception unwinding past
// the guard, its exception leaves the destructor like any other error and reaches the message
// loop's error box. While one unwinds, a second one would end the program, so it is handed to the
// clean-up hook, which the application sets to its error handler; the first goes on unwinding.
#pragma once

#include <exception>
#include <functional>
#include <utility>

namespace kx {

// Hears an exception a clean-up raised while another one was unwinding. An empty hook restores the
// default, which writes the error to the standard error stream.
using TCleanupExceptionHook = std::function<void(std::exception_ptr E)>;
void SetCleanupExceptionHook(TCleanupExceptionHook Hook);
const TCleanupExceptionHook& CleanupExceptionHook();
// Gives E to the hook; whatever the hook itself raises is written to the standard error stream.
void ReportCleanupException(std::exception_ptr E) noexcept;

// Runs a clean-up that may not throw at all (a deleter): what it raises goes to the hook.
template <class F> void RunCleanupReporting(F&& Fn) noexcept {
    try {
        std::forward<F>(Fn)();
    } catch (...) {
        ReportCleanupException(std::current_exception());
    }
}

// Runs a guard's clean-up: UncaughtAtEntry is std::uncaught_exceptions() when the guard was made.
// A guard made while an exception unwinds (in another destructor) may still throw into that
// destructor's own scope, as long as no new exception passes it.
template <class F> void RunCleanup(int UncaughtAtEntry, F&& Fn) {
    if (std::uncaught_exceptions() <= UncaughtAtEntry) {
        std::forward<F>(Fn)();
        return;
    }
    RunCleanupReporting(std::forward<F>(Fn));
}

template <class F> class TScopeExit {
public:
    explicit TScopeExit(F Fn) : FFn(std::move(Fn)) {}
    ~TScopeExit() noexcept(false) { RunCleanup(FUncaught, FFn); }
    TScopeExit(const TScopeExit&) = delete;
    TScopeExit& operator=(const TScopeExit&) = delete;

private:
    F FFn;
    int FUncaught = std::uncaught_exceptions();
};

} // namespace kx
