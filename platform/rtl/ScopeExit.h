// ScopeExit.h: TScopeExit, the one guard that runs a clean-up when its scope ends, also when the
// scope is left by an exception. Begin/end pairs with a name of their own keep their own guards;
// this one is for the ad-hoc restore ("put the flag back", "unhook the handler").
// The clean-up must not throw: it may run while an exception unwinds.
#pragma once

#include <utility>

namespace kx {

template <class F> class TScopeExit {
public:
    explicit TScopeExit(F Fn) : FFn(std::move(Fn)) {}
    ~TScopeExit() { FFn(); }
    TScopeExit(const TScopeExit&) = delete;
    TScopeExit& operator=(const TScopeExit&) = delete;

private:
    F FFn;
};

} // namespace kx
