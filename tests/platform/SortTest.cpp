#include "platform/rtl/Sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace kx {
namespace {

// Items are a key digit and a letter naming the item; the sort sees only the key.
std::string SortedByKey(const std::string& Keys) {
    std::vector<std::pair<char, char>> Items;
    for (std::size_t I = 0; I < Keys.size(); ++I) {
        Items.emplace_back(Keys[I], static_cast<char>('a' + I));
    }
    QuickSortRange(
        0, static_cast<int>(Items.size()) - 1,
        [&](int I, int J) {
            return Items[static_cast<std::size_t>(I)].first - Items[static_cast<std::size_t>(J)].first;
        },
        [&](int I, int J) {
            EXPECT_NE(I, J) << "an item is never exchanged with itself";
            std::swap(Items[static_cast<std::size_t>(I)], Items[static_cast<std::size_t>(J)]);
        });
    std::string Result;
    for (const auto& Item : Items) {
        Result += Item.first;
        Result += Item.second;
    }
    return Result;
}

struct SortCase {
    const char* Keys;
    const char* Expected; // key and name of each item, in sorted order
    const char* What;
};

// The tie orders are those the hand-written partition sorts of the lists and views left, which
// shown views and stored settings have relied on: equal items do not keep their input order.
constexpr SortCase SortCases[] = {
    {"", "", "empty"},
    {"5", "5a", "one item"},
    {"123", "1a2b3c", "already in order"},
    {"321", "1c2b3a", "reversed"},
    {"2121212", "1d1f1b2a2g2c2e", "two keys interleaved"},
    {"313213213", "1e1h1b2g2d3a3i3c3f", "three keys, ties moved by the partition"},
    {"7777", "7c7d7a7b", "all equal"},
};

TEST(SortTest, QuickSortRangeOrdersKeysAndKeepsThePlatformTieOrder) {
    for (const SortCase& Case : SortCases) {
        SCOPED_TRACE(Case.What);
        EXPECT_EQ(SortedByKey(Case.Keys), Case.Expected);
    }
}

} // namespace
} // namespace kx
