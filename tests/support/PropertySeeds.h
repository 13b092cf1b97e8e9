// PropertySeeds.h: the seeds of the random runs (test code only). CI runs each walk's fixed seeds;
// KX_PROPERTY_SEED names a first seed and KX_PROPERTY_RUNS how many from it to run instead, to look
// for more failures (a failure names its seed). The sanitizer pass (KX_SANITIZER_PASS=1, set by
// test.sh --sanitize) runs a fixed share of each walk's default seeds and steps and of each long
// cover's cases: the sanitizers look for memory faults, which a shorter walk shows as well, and run
// the code several times slower.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <numeric>
#include <vector>

namespace kx::test {

// Whether the tests run in the sanitizer pass (KX_SANITIZER_PASS set and not 0).
inline bool SanitizerPass() {
    const char* Pass = std::getenv("KX_SANITIZER_PASS");
    return Pass != nullptr && *Pass != '\0' && !(Pass[0] == '0' && Pass[1] == '\0');
}

// The share of a walk's default seeds and steps the sanitizer pass runs: one in SanitizerShare.
inline constexpr std::size_t SanitizerShare = 3;

// Whether the walks run a share: in the sanitizer pass, unless KX_PROPERTY_SEED names a seed.
inline bool RunsSanitizerShare() {
    return SanitizerPass() && std::getenv("KX_PROPERTY_SEED") == nullptr;
}

// A walk's default count of steps (or runs): Default, or in the sanitizer pass without
// KX_PROPERTY_SEED a third of it, rounded up.
inline int PropertyStepsOr(int Default) {
    if (!RunsSanitizerShare()) {
        return Default;
    }
    const int Share = static_cast<int>(SanitizerShare);
    return std::max(1, (Default + Share - 1) / Share);
}

// Whether the Index-th case of a long cover runs: every case, or in the sanitizer pass without
// KX_PROPERTY_SEED one in SanitizerShare. A caller rotates Index over what it varies (a field, a way,
// a finish), so the share still meets every one of them.
inline bool InSanitizerShare(std::size_t Index) {
    return !RunsSanitizerShare() || Index % SanitizerShare == 0;
}

// The seeds of a random walk: Defaults, or when KX_PROPERTY_SEED names a first seed,
// KX_PROPERTY_RUNS seeds from it (one when not given), to look for more failures. The sanitizer pass
// runs the first third of Defaults, rounded up.
inline std::vector<unsigned> PropertySeedsOr(std::vector<unsigned> Defaults) {
    if (const char* First = std::getenv("KX_PROPERTY_SEED")) {
        const char* Runs = std::getenv("KX_PROPERTY_RUNS");
        std::vector<unsigned> Seeds(Runs != nullptr ? std::max(1, std::atoi(Runs)) : 1);
        std::iota(Seeds.begin(), Seeds.end(), static_cast<unsigned>(std::strtoul(First, nullptr, 10)));
        return Seeds;
    }
    if (SanitizerPass()) {
        Defaults.resize((Defaults.size() + SanitizerShare - 1) / SanitizerShare);
    }
    return Defaults;
}

// The seed of a walk that runs one: KX_PROPERTY_SEED when given, else Default.
inline unsigned PropertySeed(unsigned Default) {
    return PropertySeedsOr({Default}).front();
}

} // namespace kx::test
