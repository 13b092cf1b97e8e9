/*
 * Keeps an ordered array of pointers and lets a descendant free what drops out of it. Add() ends
 * in Insert(), while Remove(), Pack(), Clear() and a shrinking SetCount() end in Delete(). These
 * change FList first and then call the virtual Notify(), where TObjectList frees an owned object.
 * Move(), Exchange() and Sort() only reorder and notify nobody.
 */
#include "platform/classes/List.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Sort.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>

namespace kx {

namespace {

[[noreturn]] void ListError(const char16_t* What, int Value) {
    throw EListError(String(What) + u" (" + IntToStr(Value) + u")");
}

} // namespace

// TList

TList::~TList() = default;

const TClassRef& TList::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TList>(u"TList", &TObject::StaticClass());
    return Ref;
}

void TList::Destroy() {
    // Clearing here rather than in the C++ destructor lets Notify() still reach a descendant's
    // override.
    Clear();
    TObject::Destroy();
}

int TList::Add(void* Item) {
    const int Index = Count();
    Insert(Index, Item);
    return Index;
}

void TList::Insert(int Index, void* Item) {
    if (Index < 0 || Index > Count()) {
        ListError(u"List index out of bounds", Index);
    }
    if (Count() == FCapacity) {
        // The platform's growth steps: 4, 8, 16, then by a quarter.
        SetCapacity(FCapacity > 64 ? FCapacity + FCapacity / 4 : (FCapacity > 8 ? FCapacity + 16 : FCapacity + 4));
    }
    FList.insert(FList.begin() + Index, Item);
    if (Item) {
        Notify(Item, lnAdded);
    }
}

void TList::Delete(int Index) {
    CheckIndex(Index);
    void* Item = FList[static_cast<size_t>(Index)];
    // Erased before notifying, so a handler that looks at the list sees it without this entry.
    FList.erase(FList.begin() + Index);
    if (Item) {
        Notify(Item, lnDeleted);
    }
}

int TList::Remove(void* Item) {
    const int Index = IndexOf(Item);
    if (Index >= 0) {
        Delete(Index);
    }
    return Index;
}

void* TList::Extract(void* Item) {
    const int Index = IndexOf(Item);
    if (Index < 0) {
        return nullptr;
    }
    FList.erase(FList.begin() + Index);
    Notify(Item, lnExtracted);
    return Item;
}

int TList::IndexOf(void* Item) const {
    auto It = std::find(FList.begin(), FList.end(), Item);
    return It == FList.end() ? -1 : static_cast<int>(It - FList.begin());
}

void TList::Move(int CurIndex, int NewIndex) {
    if (CurIndex == NewIndex) {
        return;
    }
    CheckIndex(CurIndex);
    CheckIndex(NewIndex);
    void* Item = FList[static_cast<size_t>(CurIndex)];
    // NewIndex is the final position, counted after this erase: Move(0, 2) on A, B, C, D gives B,
    // C, A, D.
    FList.erase(FList.begin() + CurIndex);
    FList.insert(FList.begin() + NewIndex, Item);
}

void TList::Exchange(int Index1, int Index2) {
    CheckIndex(Index1);
    CheckIndex(Index2);
    std::swap(FList[static_cast<size_t>(Index1)], FList[static_cast<size_t>(Index2)]);
}

void TList::Sort(const TListSortCompare& Compare) {
    QuickSortRange(
        0, Count() - 1,
        [&](int I, int J) { return Compare(FList[static_cast<size_t>(I)], FList[static_cast<size_t>(J)]); },
        [&](int I, int J) { std::swap(FList[static_cast<size_t>(I)], FList[static_cast<size_t>(J)]); });
}

void TList::Pack() {
    // Runs backwards because Delete() then shifts only entries already checked.
    for (int I = Count() - 1; I >= 0; --I) {
        if (!FList[static_cast<size_t>(I)]) {
            Delete(I);
        }
    }
}

void TList::Clear() {
    // The count must reach 0 first, as SetCapacity() raises for a value below Count().
    SetCount(0);
    SetCapacity(0);
}

void* TList::Items(int Index) const {
    CheckIndex(Index);
    return FList[static_cast<size_t>(Index)];
}

void TList::SetItem(int Index, void* Item) {
    CheckIndex(Index);
    void* Old = FList[static_cast<size_t>(Index)];
    // Without this test, storing the same pointer again would report it as deleted, and an owning
    // list would free the object it still holds.
    if (Old == Item) {
        return;
    }
    FList[static_cast<size_t>(Index)] = Item;
    if (Old) {
        Notify(Old, lnDeleted);
    }
    if (Item) {
        Notify(Item, lnAdded);
    }
}

void TList::SetCount(int NewCount) {
    if (NewCount < 0) {
        ListError(u"List count out of bounds", NewCount);
    }
    if (NewCount > FCapacity) {
        SetCapacity(NewCount);
    }
    if (NewCount > Count()) {
        FList.resize(static_cast<size_t>(NewCount), nullptr);
        return;
    }
    for (int I = Count() - 1; I >= NewCount; --I) {
        Delete(I);
    }
}

void TList::SetCapacity(int NewCapacity) {
    if (NewCapacity < Count()) {
        ListError(u"List capacity out of bounds", NewCapacity);
    }
    FCapacity = NewCapacity;
    FList.reserve(static_cast<size_t>(NewCapacity));
}

void TList::CheckIndex(int Index) const {
    // Last() on an empty list asks for index -1 and so raises here.
    if (Index < 0 || Index >= Count()) {
        ListError(u"List index out of bounds", Index);
    }
}

// TObjectList

TObjectList::~TObjectList() {
    // A list used as a plain member or local never runs Destroy(); its owned objects go here.
    if (!FOwnsObjects) {
        return;
    }
    // After Destroy() the list is already empty and this loop does nothing. A nullptr entry is
    // taken out and nothing is freed for it.
    while (Count() > 0) {
        TObject* Object = Last();
        TList::Extract(Object);
        FreeAndNil(Object);
    }
}

const TClassRef& TObjectList::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TObjectList>(u"TObjectList", &TList::StaticClass());
    return Ref;
}

int TObjectList::FindInstanceOf(const TClassRef& AClass, bool AExact, int AStartAt) const {
    // A negative start counts as 0; to find the next match, pass the last result plus 1.
    for (int I = std::max(AStartAt, 0); I < Count(); ++I) {
        TObject* Object = Items(I);
        if (!Object) {
            continue;
        }
        // Exact matching compares addresses, as StaticClass() returns the same static reference on
        // each call.
        if (AExact ? &Object->ClassType() == &AClass : Object->InheritsFrom(AClass)) {
            return I;
        }
    }
    return -1;
}

void TObjectList::Notify(void* Ptr, TListNotification Action) {
    // The flag is read as an item leaves, so turning ownership off before Clear() keeps the
    // objects alive.
    if (Action == lnDeleted && FOwnsObjects) {
        static_cast<TObject*>(Ptr)->Free();
    }
    TList::Notify(Ptr, Action);
}

} // namespace kx
