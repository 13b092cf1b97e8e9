// CountedListKx.h: TCountedListKx, a list of pointers kept in leaves of at most LeafCapacity
// entries, with a count tree (Fenwick tree of leaf sizes) over the leaves. Reading by position,
// inserting, erasing, moving and finding an entry's position take O(log n) plus one leaf's worth of
// pointer moves, where a flat array moves every later pointer; the engine's lists hold a million
// records and a single edit must not move megabytes.
//
// Tracking: a Tracker policy gives each entry a slot (static TCountedSlotKx& SlotOf(const T*), a
// mutable member) with its leaf; PositionOf then answers an entry's position. A packing tracker
// (TCountedPackingTrackerKx) keeps the leaf and the hint in its entries' own words instead, without
// a generation (such a list cannot ClearLazily). With TUntrackedKx the entries know nothing and
// PositionOf is unavailable. Null entries are allowed and never tracked (the records list keeps
// holes during a merge). Each leaf carries the owner the list was given (SetLeafOwner) when the
// leaf was made, so that an entry that knows its leaf knows its owner; a swap moves leaves with
// their owner.
// Invariants (CheckInvariants): the leaves are non-empty, their Number is their place, the count
// tree sums their sizes, and every tracked entry points at the leaf that holds it.
#pragma once

#include "platform/rtl/Exceptions.h"

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <iterator>
#include <memory>
#include <type_traits>
#include <vector>

namespace kx {

struct TCountedLeafKx {
    int Number = 0;        // place among the list's leaves
    void* Owner = nullptr; // the list's leaf owner when the leaf was made
};

// What a tracked entry keeps: its leaf, and its place in the leaf as last known (a hint, checked
// before use, since inserts and erases before it in the same leaf move it).
struct TCountedSlotKx {
    TCountedLeafKx* Leaf = nullptr;
    int Hint = 0;
    // The list's generation when the entry was placed: a list emptied by ClearLazily takes a new
    // one, and an entry of an older generation is not in it, whatever Leaf still says.
    unsigned Generation = 0;
};

// Never 0, never the same twice (until the counter wraps after four billion clears).
inline unsigned NewCountedGenerationKx() {
    static unsigned Last = 0;
    if (++Last == 0) {
        ++Last;
    }
    return Last;
}

struct TUntrackedKx {};

// A tracker that packs each entry's leaf and hint into the entry itself. Place with no leaf means
// the entry left the list; a hint given back may be any number (it is checked before use).
template <class Tracker, class T>
concept TCountedPackingTrackerKx = requires(const T* Item, TCountedLeafKx* Leaf, int Hint) {
    { Tracker::LeafOf(Item) } -> std::same_as<TCountedLeafKx*>;
    { Tracker::HintOf(Item) } -> std::same_as<int>;
    Tracker::Place(Item, Leaf, Hint);
};

template <class T, class Tracker = TUntrackedKx> class TCountedListKx {
public:
    static constexpr int LeafCapacity = 1024;
    static constexpr bool Tracked = !std::is_same_v<Tracker, TUntrackedKx>;
    static constexpr bool Packed = TCountedPackingTrackerKx<Tracker, T>;

    TCountedListKx() = default;
    TCountedListKx(const TCountedListKx&) = delete;
    TCountedListKx& operator=(const TCountedListKx&) = delete;
    TCountedListKx(TCountedListKx&& Other) noexcept { Swap(Other); }
    TCountedListKx& operator=(TCountedListKx&& Other) noexcept {
        TCountedListKx Empty;
        Swap(Empty);
        Swap(Other);
        return *this;
    }
    ~TCountedListKx() { Untrack(); }

    class const_iterator {
    public:
        using value_type = T*;
        using difference_type = std::ptrdiff_t;
        using iterator_category = std::forward_iterator_tag;
        using pointer = T* const*;
        using reference = T* const&;

        const_iterator() = default;
        const_iterator(const TCountedListKx* List, std::size_t Leaf, std::size_t Slot)
            : FList(List), FLeaf(Leaf), FSlot(Slot) {}
        T* const& operator*() const { return FList->FLeaves[FLeaf]->Items[FSlot]; }
        const_iterator& operator++() {
            if (++FSlot == FList->FLeaves[FLeaf]->Items.size()) {
                ++FLeaf;
                FSlot = 0;
            }
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator Old = *this;
            ++*this;
            return Old;
        }
        bool operator==(const const_iterator& Other) const { return FLeaf == Other.FLeaf && FSlot == Other.FSlot; }

    private:
        const TCountedListKx* FList = nullptr;
        std::size_t FLeaf = 0;
        std::size_t FSlot = 0;
    };

    const_iterator begin() const { return const_iterator(this, 0, 0); }
    const_iterator end() const { return const_iterator(this, FLeaves.size(), 0); }

    int Count() const { return FCount; }
    std::size_t size() const { return static_cast<std::size_t>(FCount); }
    bool empty() const { return FCount == 0; }

    T* operator[](std::size_t Index) const { return At(static_cast<int>(Index)); }
    T* At(int Index) const {
        Assert(Index >= 0 && Index < FCount, "TCountedListKx: index out of range");
        // The last entry (a row just appended) needs no walk down the tree.
        if (Index == FCount - 1) {
            return back();
        }
        const TPlace Place = Locate(Index);
        return FLeaves[Place.Leaf]->Items[Place.Slot];
    }
    T* front() const { return At(0); }
    T* back() const { return FLeaves.back()->Items.back(); }

    void Set(int Index, T* Item) {
        const TPlace Place = Locate(Index);
        TLeaf& Leaf = *FLeaves[Place.Leaf];
        Track(Leaf.Items[Place.Slot], nullptr, 0);
        Leaf.Items[Place.Slot] = Item;
        Track(Item, &Leaf, Place.Slot);
    }

    void push_back(T* Item) { Insert(FCount, Item); }

    void Insert(int Index, T* Item) {
        Assert(Index >= 0 && Index <= FCount, "TCountedListKx: insert position out of range");
        // Appending to a full last leaf starts a new one: no split, no entries moved or retracked.
        if (FLeaves.empty() || (Index == FCount && static_cast<int>(FLeaves.back()->Items.size()) >= LeafCapacity)) {
            AddLeafAt(FLeaves.size());
        }
        TPlace Place;
        if (Index == FCount) {
            Place = {FLeaves.size() - 1, FLeaves.back()->Items.size()};
        } else {
            Place = Locate(Index);
        }
        TLeaf& Leaf = *FLeaves[Place.Leaf];
        Leaf.Items.insert(Leaf.Items.begin() + static_cast<std::ptrdiff_t>(Place.Slot), Item);
        Track(Item, &Leaf, Place.Slot);
        ++FCount;
        FCacheLeaf = NoCache;
        if (static_cast<int>(Leaf.Items.size()) > LeafCapacity) {
            SplitLeaf(Place.Leaf);
            return;
        }
        AddToTree(Place.Leaf, 1);
    }

    // Takes the entry out and answers it.
    T* Erase(int Index) {
        Assert(Index >= 0 && Index < FCount, "TCountedListKx: erase position out of range");
        const TPlace Place = Locate(Index);
        TLeaf& Leaf = *FLeaves[Place.Leaf];
        T* Item = Leaf.Items[Place.Slot];
        Leaf.Items.erase(Leaf.Items.begin() + static_cast<std::ptrdiff_t>(Place.Slot));
        Track(Item, nullptr, 0);
        --FCount;
        FCacheLeaf = NoCache;
        if (Leaf.Items.empty()) {
            FLeaves.erase(FLeaves.begin() + static_cast<std::ptrdiff_t>(Place.Leaf));
            RenumberLeaves(Place.Leaf);
            return Item;
        }
        if (!JoinSmallLeaf(Place.Leaf)) {
            AddToTree(Place.Leaf, -1);
        }
        return Item;
    }

    void Move(int From, int To) {
        if (From == To) {
            return;
        }
        Insert(To, Erase(From));
    }

    // The entry's position; -1 when it is not in this list.
    int PositionOf(const T* Item) const requires Tracked {
        if (!Item) {
            return -1;
        }
        TCountedLeafKx* Leaf = CurrentLeafOf(Item);
        if (!Leaf || static_cast<std::size_t>(Leaf->Number) >= FLeaves.size() || FLeaves[Leaf->Number].get() != Leaf) {
            return -1;
        }
        const std::vector<T*>& Items = FLeaves[Leaf->Number]->Items;
        int Hint = HintOf(Item);
        if (Hint < 0 || static_cast<std::size_t>(Hint) >= Items.size() || Items[Hint] != Item) {
            Hint = SlotOf(Items, Item);
            Track(Item, Leaf, static_cast<std::size_t>(Hint));
        }
        return LeafStart(static_cast<std::size_t>(Leaf->Number)) + Hint;
    }

    bool Contains(const T* Item) const requires Tracked { return PositionOf(Item) >= 0; }
    // Whether the entry is in this list, answered from the entry alone; for an entry that is in
    // this list or in none.
    bool Holds(const T* Item) const requires Tracked { return CurrentLeafOf(Item) != nullptr; }

    // The owner that leaves made from now on carry.
    void SetLeafOwner(void* Owner) { FLeafOwner = Owner; }

    void clear() {
        Untrack();
        FLeaves.clear();
        FTree.clear();
        FCount = 0;
        FCacheLeaf = NoCache;
    }

    void reserve(std::size_t) {}

    // As clear, without a write to every entry: the list takes a new generation, and the entries
    // of the old one no longer count as in it (Holds, PositionOf).
    void ClearLazily() requires(!Packed) {
        FLeaves.clear();
        FTree.clear();
        FCount = 0;
        FCacheLeaf = NoCache;
        FGeneration = NewCountedGenerationKx();
    }

    // Drops every entry without telling the entries: for a caller that is freeing them itself
    // and has already let go of their slots.
    void Abandon() {
        FLeaves.clear();
        FTree.clear();
        FCount = 0;
        FCacheLeaf = NoCache;
    }

    // Replaces the contents in one pass; the leaves start half full so that inserts stay cheap.
    template <class Range> void Assign(const Range& Items) {
        clear();
        auto It = std::begin(Items);
        const auto End = std::end(Items);
        while (It != End) {
            auto Leaf = std::make_unique<TLeaf>();
            Leaf->Number = static_cast<int>(FLeaves.size());
            Leaf->Owner = FLeafOwner;
            Leaf->Items.reserve(LeafCapacity / 2);
            for (; It != End && static_cast<int>(Leaf->Items.size()) < LeafCapacity / 2; ++It) {
                Track(*It, Leaf.get(), Leaf->Items.size());
                Leaf->Items.push_back(*It);
            }
            FCount += static_cast<int>(Leaf->Items.size());
            FLeaves.push_back(std::move(Leaf));
        }
        RebuildTree();
    }

    std::vector<T*> ToVector() const {
        std::vector<T*> Result;
        Result.reserve(size());
        for (const auto& Leaf : FLeaves) {
            Result.insert(Result.end(), Leaf->Items.begin(), Leaf->Items.end());
        }
        return Result;
    }

    void Swap(TCountedListKx& Other) noexcept {
        FLeaves.swap(Other.FLeaves);
        FTree.swap(Other.FTree);
        std::swap(FCount, Other.FCount);
        std::swap(FGeneration, Other.FGeneration);
        FCacheLeaf = NoCache;
        Other.FCacheLeaf = NoCache;
    }

    // Throws EAssertionFailed naming the first broken rule.
    void CheckInvariants() const {
        int Total = 0;
        for (std::size_t L = 0; L < FLeaves.size(); ++L) {
            const TLeaf& Leaf = *FLeaves[L];
            Assert(!Leaf.Items.empty() && Leaf.Number == static_cast<int>(L) && LeafStart(L) == Total,
                   "TCountedListKx: leaf misplaced or empty");
            if constexpr (Tracked) {
                for (T* Item : Leaf.Items) {
                    Assert(!Item || CurrentLeafOf(Item) == &Leaf, "TCountedListKx: entry does not know its leaf");
                }
            }
            Total += static_cast<int>(Leaf.Items.size());
        }
        Assert(Total == FCount, "TCountedListKx: count differs from the leaves");
    }

private:
    struct TLeaf : TCountedLeafKx {
        std::vector<T*> Items;
    };
    struct TPlace {
        std::size_t Leaf = 0;
        std::size_t Slot = 0;
    };
    static constexpr std::size_t NoCache = static_cast<std::size_t>(-1);

    void Track(const T* Item, TCountedLeafKx* Leaf, std::size_t Place) const {
        if constexpr (Packed) {
            if (Item) {
                Tracker::Place(Item, Leaf, static_cast<int>(Place));
            }
        } else if constexpr (Tracked) {
            if (Item) {
                Tracker::SlotOf(Item) = {Leaf, static_cast<int>(Place), FGeneration};
            }
        }
    }

    // The leaf of this list that holds the entry, as the entry knows it; nullptr when it is in none.
    TCountedLeafKx* CurrentLeafOf(const T* Item) const {
        if constexpr (Packed) {
            return Tracker::LeafOf(Item);
        } else {
            const TCountedSlotKx& Slot = Tracker::SlotOf(Item);
            return Slot.Generation == FGeneration ? Slot.Leaf : nullptr;
        }
    }

    int HintOf(const T* Item) const {
        if constexpr (Packed) {
            return Tracker::HintOf(Item);
        } else {
            return Tracker::SlotOf(Item).Hint;
        }
    }

    void Untrack() {
        if constexpr (Tracked) {
            for (const auto& Leaf : FLeaves) {
                for (T* Item : Leaf->Items) {
                    Track(Item, nullptr, 0);
                }
            }
        }
    }

    // From both ends at once: the entries asked for most are a leaf's first and last (the first row,
    // the record just appended).
    static int SlotOf(const std::vector<T*>& Items, const T* Item) {
        std::size_t Front = 0;
        std::size_t Back = Items.size();
        while (Front < Back) {
            if (Items[Front] == Item) {
                return static_cast<int>(Front);
            }
            if (Items[--Back] == Item) {
                return static_cast<int>(Back);
            }
            ++Front;
        }
        AssertionFailed(u"TCountedListKx: a tracked entry is missing from its leaf");
        return 0;
    }

    // Sequential reads stay in one leaf, so the last leaf found answers most of them at once.
    TPlace Locate(int Index) const {
        if (FCacheLeaf != NoCache && Index >= FCacheStart &&
            Index < FCacheStart + static_cast<int>(FLeaves[FCacheLeaf]->Items.size())) {
            return {FCacheLeaf, static_cast<std::size_t>(Index - FCacheStart)};
        }
        // Descend the count tree to the leaf whose range holds Index.
        std::size_t Leaf = 0;
        int Before = 0;
        std::size_t Step = 1;
        while (Step * 2 <= FLeaves.size()) {
            Step *= 2;
        }
        for (; Step > 0; Step /= 2) {
            const std::size_t Next = Leaf + Step;
            if (Next <= FLeaves.size() && Before + FTree[Next] <= Index) {
                Leaf = Next;
                Before += FTree[Next];
            }
        }
        FCacheLeaf = Leaf;
        FCacheStart = Before;
        return {Leaf, static_cast<std::size_t>(Index - Before)};
    }

    int LeafStart(std::size_t Leaf) const {
        if (FCacheLeaf == Leaf) {
            return FCacheStart;
        }
        int Sum = 0;
        for (std::size_t I = Leaf; I > 0; I -= I & (~I + 1)) {
            Sum += FTree[I];
        }
        FCacheLeaf = Leaf;
        FCacheStart = Sum;
        return Sum;
    }

    void AddToTree(std::size_t Leaf, int Delta) {
        for (std::size_t I = Leaf + 1; I < FTree.size(); I += I & (~I + 1)) {
            FTree[I] += Delta;
        }
    }

    void RebuildTree() {
        FTree.assign(FLeaves.size() + 1, 0);
        for (std::size_t I = 1; I < FTree.size(); ++I) {
            FTree[I] += static_cast<int>(FLeaves[I - 1]->Items.size());
            const std::size_t Parent = I + (I & (~I + 1));
            if (Parent < FTree.size()) {
                FTree[Parent] += FTree[I];
            }
        }
        FCacheLeaf = NoCache;
    }

    void RenumberLeaves(std::size_t From) {
        for (std::size_t L = From; L < FLeaves.size(); ++L) {
            FLeaves[L]->Number = static_cast<int>(L);
        }
        RebuildTree();
    }

    void AddLeafAt(std::size_t Place) {
        auto Leaf = std::make_unique<TLeaf>();
        Leaf->Owner = FLeafOwner;
        // Full size at once: growing it step by step would leave a trail of freed blocks.
        Leaf->Items.reserve(LeafCapacity + 1);
        FLeaves.insert(FLeaves.begin() + static_cast<std::ptrdiff_t>(Place), std::move(Leaf));
        RenumberLeaves(Place);
    }

    void SplitLeaf(std::size_t Place) {
        TLeaf& Full = *FLeaves[Place];
        auto Second = std::make_unique<TLeaf>();
        Second->Owner = Full.Owner;
        const auto Half = Full.Items.begin() + static_cast<std::ptrdiff_t>(Full.Items.size() / 2);
        Second->Items.assign(Half, Full.Items.end());
        Full.Items.erase(Half, Full.Items.end());
        for (std::size_t I = 0; I < Second->Items.size(); ++I) {
            Track(Second->Items[I], Second.get(), I);
        }
        FLeaves.insert(FLeaves.begin() + static_cast<std::ptrdiff_t>(Place) + 1, std::move(Second));
        RenumberLeaves(Place + 1);
    }

    // A leaf shrunk to a few entries joins its successor, so that erasing leaves no trail of tiny
    // leaves behind; answers whether it did (the tree is then rebuilt).
    bool JoinSmallLeaf(std::size_t Place) {
        if (Place + 1 >= FLeaves.size()) {
            return false;
        }
        TLeaf& Leaf = *FLeaves[Place];
        TLeaf& Next = *FLeaves[Place + 1];
        if (static_cast<int>(Leaf.Items.size()) > LeafCapacity / 16 ||
            static_cast<int>(Leaf.Items.size() + Next.Items.size()) > LeafCapacity / 2) {
            return false;
        }
        for (std::size_t I = 0; I < Next.Items.size(); ++I) {
            Track(Next.Items[I], &Leaf, Leaf.Items.size() + I);
        }
        Leaf.Items.insert(Leaf.Items.end(), Next.Items.begin(), Next.Items.end());
        FLeaves.erase(FLeaves.begin() + static_cast<std::ptrdiff_t>(Place) + 1);
        RenumberLeaves(Place + 1);
        return true;
    }

    std::vector<std::unique_ptr<TLeaf>> FLeaves;
    std::vector<int> FTree; // Fenwick tree of leaf sizes, 1-based: FTree[0] is unused
    int FCount = 0;
    mutable std::size_t FCacheLeaf = NoCache; // leaf of the last lookup, with its first position
    mutable int FCacheStart = 0;
    unsigned FGeneration = NewCountedGenerationKx();
    void* FLeafOwner = nullptr; // not swapped: it belongs to the list object, not to its leaves
};

} // namespace kx
