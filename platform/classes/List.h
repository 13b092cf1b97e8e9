// List.h: TList, the platform's list of untyped pointers, and TObjectList, which may own its objects.
//
// Every change reports itself through the virtual Notify after the list has changed: lnAdded for a
// pointer put in, lnDeleted for one dropped (Delete, Remove, Clear, a shrinking SetCount, one
// replaced by SetItem) and lnExtracted for one taken out with Extract. nullptr entries are not
// reported. TObjectList frees the objects it owns on lnDeleted, so Extract hands one over alive.
// Indexes out of range raise EListError "List index out of bounds (%d)".
#pragma once

#include "platform/classes/Forward.h"
#include "platform/classes/Object.h"

#include <functional>
#include <vector>

namespace kx {

enum TListNotification { lnAdded, lnExtracted, lnDeleted };

// Negative when Item1 goes before Item2, 0 when equal, positive after.
using TListSortCompare = std::function<int(void* Item1, void* Item2)>;

class TList : public TObject {
public:
    ~TList() override;

    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Destroy() override;

    int Add(void* Item);
    void Insert(int Index, void* Item);
    void Delete(int Index);
    // The index the item had, -1 when absent.
    int Remove(void* Item);
    // Takes the item out without lnDeleted; nullptr when absent.
    void* Extract(void* Item);
    int IndexOf(void* Item) const;
    void Move(int CurIndex, int NewIndex);
    void Exchange(int Index1, int Index2);
    // Quicksort: the order of equal items is not kept.
    void Sort(const TListSortCompare& Compare);
    void Pack();
    void Clear();

    void* Items(int Index) const;
    void SetItem(int Index, void* Item);
    void* First() const { return Items(0); }
    void* Last() const { return Items(Count() - 1); }
    int Count() const { return static_cast<int>(FList.size()); }
    // Growing appends nullptr entries; shrinking deletes the last ones.
    void SetCount(int NewCount);
    int Capacity() const { return FCapacity; }
    void SetCapacity(int NewCapacity);

protected:
    virtual void Notify(void* Ptr, TListNotification Action) {}

private:
    void CheckIndex(int Index) const;

    std::vector<void*> FList;
    int FCapacity = 0; // the platform's capacity, kept >= Count(); storage follows it
};

class TObjectList : public TList {
public:
    TObjectList() = default;
    explicit TObjectList(bool AOwnsObjects) : FOwnsObjects(AOwnsObjects) {}
    ~TObjectList() override;

    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create() override {}
    virtual void Create(bool AOwnsObjects) { FOwnsObjects = AOwnsObjects; }

    bool OwnsObjects() const { return FOwnsObjects; }
    void SetOwnsObjects(bool Value) { FOwnsObjects = Value; }

    int Add(TObject* Object) { return TList::Add(Object); }
    void Insert(int Index, TObject* Object) { TList::Insert(Index, Object); }
    int Remove(TObject* Object) { return TList::Remove(Object); }
    TObject* Extract(TObject* Item) { return static_cast<TObject*>(TList::Extract(Item)); }
    int IndexOf(TObject* Object) const { return TList::IndexOf(Object); }
    TObject* Items(int Index) const { return static_cast<TObject*>(TList::Items(Index)); }
    void SetItem(int Index, TObject* Object) { TList::SetItem(Index, Object); }
    TObject* First() const { return static_cast<TObject*>(TList::First()); }
    TObject* Last() const { return static_cast<TObject*>(TList::Last()); }
    // The first object from AStartAt on that is of AClass (Exact) or descends from it; -1 if none.
    int FindInstanceOf(const TClassRef& AClass, bool AExact = true, int AStartAt = 0) const;

protected:
    void Notify(void* Ptr, TListNotification Action) override;

private:
    bool FOwnsObjects = true;
};

} // namespace kx
