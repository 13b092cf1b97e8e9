// CountedListKxPackedTest.cpp: a counted list whose entries pack their leaf and a short hint into
// their own words answers positions as a vector does, through splits, joins, sorts and swaps, and
// every leaf it makes carries the owner it was given, so that an entry knows its owner.
#include "memtable/CountedListKx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace kx {
namespace {

// The hint keeps 4 bits only, so that most hints are stale and the search behind them is used.
struct TPackedItem {
    mutable TCountedLeafKx* Leaf = nullptr;
    mutable int Hint = 0;
};

struct TPackedTracker {
    static TCountedLeafKx* LeafOf(const TPackedItem* Item) { return Item->Leaf; }
    static int HintOf(const TPackedItem* Item) { return Item->Hint; }
    static void Place(const TPackedItem* Item, TCountedLeafKx* Leaf, int Hint) {
        Item->Leaf = Leaf;
        Item->Hint = Hint & 0xF;
    }
};

using TPackedList = TCountedListKx<TPackedItem, TPackedTracker>;
static_assert(TPackedList::Packed);

void ExpectSame(const TPackedList& List, const std::vector<TPackedItem*>& Model, const void* Owner) {
    ASSERT_NO_THROW(List.CheckInvariants());
    ASSERT_EQ(List.ToVector(), Model);
    for (std::size_t I = 0; I < Model.size(); I += 29) {
        EXPECT_EQ(List.PositionOf(Model[I]), static_cast<int>(I));
        EXPECT_EQ(Model[I]->Leaf->Owner, Owner);
    }
}

TEST(CountedListKxPackedTest, PackedEntriesKnowTheirPlaceAndTheirOwner) {
    std::vector<std::unique_ptr<TPackedItem>> Pool;
    std::vector<TPackedItem*> Model;
    int Owner = 0;
    TPackedList List;
    List.SetLeafOwner(&Owner);
    std::mt19937 Random(7);
    for (int Step = 0; Step < 5000; ++Step) {
        const int Size = static_cast<int>(Model.size());
        if (Size == 0 || Random() % 100 < 75) {
            const int At = static_cast<int>(Random() % (Size + 1));
            Pool.push_back(std::make_unique<TPackedItem>());
            List.Insert(At, Pool.back().get());
            Model.insert(Model.begin() + At, Pool.back().get());
        } else {
            const int At = static_cast<int>(Random() % Size);
            TPackedItem* Gone = List.Erase(At);
            EXPECT_EQ(Gone->Leaf, nullptr);
            EXPECT_FALSE(List.Holds(Gone));
            Model.erase(Model.begin() + At);
        }
    }
    ExpectSame(List, Model, &Owner);

    std::shuffle(Model.begin(), Model.end(), Random);
    List.Assign(Model);
    ExpectSame(List, Model, &Owner);

    // Swapped leaves keep the owner they were made with; the list keeps its own for new ones.
    TPackedList Other;
    Other.Swap(List);
    ExpectSame(Other, Model, &Owner);
    TPackedItem Fresh;
    List.push_back(&Fresh);
    EXPECT_EQ(Fresh.Leaf->Owner, &Owner);
    EXPECT_EQ(List.PositionOf(&Fresh), 0);
    List.Erase(0);
    Other.clear();
    for (TPackedItem* Item : Model) {
        EXPECT_EQ(Item->Leaf, nullptr);
    }
}

} // namespace
} // namespace kx
