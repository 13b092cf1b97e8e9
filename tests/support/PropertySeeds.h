// PropertySeeds.h: the seeds of the random runs (test code only). CI runs each walk's fixed seeds;
// KX_PROPERTY_SEED names a first seed and KX_PROPERTY_RUNS how many from it to run instead, to look
// for more failures (a failure names its seed).
#pragma once

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <vector>

namespace kx::test {

// The seeds of a random walk: Defaults, or when KX_PROPERTY_SEED names a first seed,
// KX_PROPERTY_RUNS seeds from it (one when not given), to look for more failures.
inline std::vector<unsigned> PropertySeedsOr(std::vector<unsigned> Defaults) {
    if (const char* First = std::getenv("KX_PROPERTY_SEED")) {
        const char* Runs = std::getenv("KX_PROPERTY_RUNS");
        std::vector<unsigned> Seeds(Runs != nullptr ? std::max(1, std::atoi(Runs)) : 1);
        std::iota(Seeds.begin(), Seeds.end(), static_cast<unsigned>(std::strtoul(First, nullptr, 10)));
        return Seeds;
    }
    return Defaults;
}

// The seed of a walk that runs one: KX_PROPERTY_SEED when given, else Default.
inline unsigned PropertySeed(unsigned Default) {
    return PropertySeedsOr({Default}).front();
}

} // namespace kx::test
