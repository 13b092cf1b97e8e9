// CountedListKxTest.cpp: the counted leaf list against a plain vector under long random runs of
// inserts, erases, moves and replacements, enough to split, join and drop leaves many times.
#include "memtable/CountedListKx.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

namespace kx {
namespace {

struct TItem {
    mutable TCountedSlotKx Slot;
};

struct TItemTracker {
    static TCountedSlotKx& SlotOf(const TItem* Item) { return Item->Slot; }
};

using TItemList = TCountedListKx<TItem, TItemTracker>;

void ExpectSame(const TItemList& List, const std::vector<TItem*>& Model) {
    ASSERT_NO_THROW(List.CheckInvariants());
    ASSERT_EQ(List.Count(), static_cast<int>(Model.size()));
    EXPECT_EQ(List.ToVector(), Model);
    for (std::size_t I = 0; I < Model.size(); I += 37) {
        EXPECT_EQ(List.At(static_cast<int>(I)), Model[I]);
        EXPECT_EQ(List.PositionOf(Model[I]), static_cast<int>(I));
    }
}

TEST(CountedListKxTest, FollowsAVectorThroughRandomEditsAndAnswersPositions) {
    std::vector<std::unique_ptr<TItem>> Pool;
    std::vector<TItem*> Model;
    TItemList List;
    std::mt19937 Random(22);
    auto NewItem = [&] {
        Pool.push_back(std::make_unique<TItem>());
        return Pool.back().get();
    };
    // Grow past several leaves, churn, then shrink to nothing: splits, joins and empty leaves.
    const struct {
        int Steps;
        int InsertPercent;
    } Phases[] = {{6000, 90}, {6000, 50}, {8000, 5}};
    for (const auto& Phase : Phases) {
        for (int Step = 0; Step < Phase.Steps; ++Step) {
            const int Size = static_cast<int>(Model.size());
            const int Roll = static_cast<int>(Random() % 100);
            if (Size == 0 || Roll < Phase.InsertPercent) {
                const int At = static_cast<int>(Random() % (Size + 1));
                TItem* Item = NewItem();
                List.Insert(At, Item);
                Model.insert(Model.begin() + At, Item);
            } else if (Roll < Phase.InsertPercent + (100 - Phase.InsertPercent) / 2 || Size < 2) {
                const int At = static_cast<int>(Random() % Size);
                EXPECT_EQ(List.Erase(At), Model[static_cast<std::size_t>(At)]);
                EXPECT_EQ(Model[static_cast<std::size_t>(At)]->Slot.Leaf, nullptr);
                Model.erase(Model.begin() + At);
            } else {
                const int From = static_cast<int>(Random() % Size);
                const int To = static_cast<int>(Random() % Size);
                List.Move(From, To);
                TItem* Item = Model[static_cast<std::size_t>(From)];
                Model.erase(Model.begin() + From);
                Model.insert(Model.begin() + To, Item);
            }
        }
        ExpectSame(List, Model);
    }
}

TEST(CountedListKxTest, AssignSetAndHolesKeepEveryEntryTracked) {
    std::vector<std::unique_ptr<TItem>> Pool;
    std::vector<TItem*> Model;
    for (int I = 0; I < 3000; ++I) {
        Pool.push_back(std::make_unique<TItem>());
        Model.push_back(Pool.back().get());
    }
    TItemList List;
    List.Assign(Model);
    ExpectSame(List, Model);

    // A hole (as the records list leaves during a merge) is untracked and holds its place.
    TItem* Removed = Model[1500];
    List.Set(1500, nullptr);
    Model[1500] = nullptr;
    EXPECT_EQ(Removed->Slot.Leaf, nullptr);
    EXPECT_EQ(List.PositionOf(Removed), -1);
    EXPECT_EQ(List.PositionOf(Model[2999]), 2999);
    ASSERT_NO_THROW(List.CheckInvariants());

    TItemList Moved(std::move(List));
    EXPECT_EQ(Moved.PositionOf(Model[2999]), 2999);
    Moved.clear();
    EXPECT_EQ(Model[0]->Slot.Leaf, nullptr);
    EXPECT_EQ(Moved.Count(), 0);
    EXPECT_TRUE(Moved.begin() == Moved.end());
}

// A lazily cleared list leaves its old entries pointing at freed leaves: they must count as out of
// it (without a read of those leaves) until they are placed again, in it or in another list.
TEST(CountedListKxTest, EntriesOfALazilyClearedListAreOutOfIt) {
    std::vector<std::unique_ptr<TItem>> Pool;
    std::vector<TItem*> Model;
    for (int I = 0; I < 2000; ++I) {
        Pool.push_back(std::make_unique<TItem>());
        Model.push_back(Pool.back().get());
    }
    TItemList List;
    List.Assign(Model);
    EXPECT_TRUE(List.Holds(Model[1999]));
    List.ClearLazily();
    EXPECT_EQ(List.Count(), 0);
    for (TItem* Item : {Model[0], Model[1000], Model[1999]}) {
        EXPECT_FALSE(List.Holds(Item));
        EXPECT_EQ(List.PositionOf(Item), -1);
    }

    // Every other one back, in a different order: only those are in it, at their new places.
    std::vector<TItem*> Back;
    for (std::size_t I = Model.size(); I-- > 0;) {
        if (I % 2 == 0) {
            Back.push_back(Model[I]);
        }
    }
    List.Assign(Back);
    ExpectSame(List, Back);
    EXPECT_FALSE(List.Holds(Model[1]));
    EXPECT_EQ(List.PositionOf(Model[1]), -1);

    // An entry of the old generation placed in another list is found there, not here.
    TItemList Other;
    Other.Insert(0, Model[1]);
    EXPECT_EQ(Other.PositionOf(Model[1]), 0);
    EXPECT_EQ(List.PositionOf(Model[1]), -1);
    List.ClearLazily();
    EXPECT_EQ(Other.PositionOf(Model[1]), 0);
    EXPECT_FALSE(List.Holds(Model[0]));
}

} // namespace
} // namespace kx
