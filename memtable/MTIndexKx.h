// MTIndexKx.h: the key indexes of a records list: TMTIndexKx, one index over one or more fields,
// and TMTIndexesKx, the collection of them that the records list keeps and tells of every change.
//
// An index holds one entry (key, record position) per record of the list that is not marked for
// deletion, sorted by CompareVariants of the keys (Null first, arrays element by element). While
// active it follows every change the list announces (one bisection search and one insertion,
// move or removal per record); a list-wide change rebuilds it. A unique or primary index refuses a
// duplicate key while the record is being added or its edit posted, before anything has changed.
// Equal keys may stand in any order among themselves; an entry to update or remove is the one
// whose key and record position both match, so a non-unique index never touches a neighbour's.
// An inactive index keeps whatever entries it had and answers no look-up.
// Ownership: the collection owns its indexes and each index owns its entries; an index made apart
// (CreateApart) belongs to whoever made it and reads the records of the list given there.
// Invariant (CheckInvariants): while active, the entries are sorted, each names a distinct record
// position of the list, and each key equals that record's key.
#pragma once

#include "memtable/Forward.h"
#include "memtable/RecordsListKx.h"
#include "platform/classes/Collection.h"
#include "platform/rtl/Variant.h"

#include <vector>

namespace kx {

// One entry: the key (a bare value for one field, a Variant array for several) and the record's
// position in the records list.
struct TIndexItemKx {
    Variant Value;
    int RecIndex = -1;
};

class TMTIndexKx : public TCollectionItem {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TCollection* Collection) override;
    void Destroy() override;
    // An inactive index outside any collection over ARecordsList; the caller frees it.
    static TMTIndexKx* CreateApart(TRecordsListKx* ARecordsList);

    bool Active() const { return FActive; }
    void SetActive(bool Value);
    // Key field names separated by ";".
    const String& Fields() const { return FFields; }
    void SetFields(const String& Value);
    bool Primary() const { return FPrimary; }
    void SetPrimary(bool Value);
    bool Unical() const { return FUnical; }
    void SetUnical(bool Value);
    TRecordsListKx* RecordsList() const;

    void ClearIndex();
    // One entry per record not marked for deletion, sorted; does not check uniqueness.
    void RebuildIndex();
    int Count() const { return static_cast<int>(FRecList.size()); }
    // Raises the platform's list error for a bad position.
    const TIndexItemKx& GetItems(int Index) const;
    Variant GetKeyValue(int Index) const { return GetItems(Index).Value; }
    void SetKeyValue(int Index, const Variant& Value);

    // Bisection search. Found: Index is an entry with an equal key (not necessarily the first of
    // several); not found: the position where the key would go. False with Index 0 while inactive.
    bool FindKeyValueIndex(const Variant& Value, int& Index) const;
    // As FindKeyValueIndex; when found, Index becomes the record position of the entry.
    bool FindRecordIndexByKey(const Variant& Value, int& Index) const;
    // Appends every record whose key equals Value: those before the entry found in descending
    // entry order, then the found one and those after it. Nothing while inactive.
    void FillMatchedRecsList(const Variant& Value, std::vector<TMemoryRecordKx*>& List) const;
    // FillMatchedRecsList for a key that may not compare with the index's (a text for a number, one
    // value for two fields): false for such a key, which the index cannot judge, List untouched.
    bool TryFillMatchedRecsList(const Variant& Value, std::vector<TMemoryRecordKx*>& List) const;
    void QuickSort(int L, int R);

    // Follows one change announced by the records list (nothing while inactive or without fields).
    void UpdateRecord(TMemoryRecordKx* MemRec, int Index, TRecordsListNotification Action);
    virtual void RecordMoved(TMemoryRecordKx* Item, int OldIndex, int NewIndex);

    // Raises EAssertionFailed naming the first broken rule.
    void CheckInvariants() const;

protected:
    // Appends the entry when Index equals Count(), else inserts it at Index.
    virtual void InsertItem(int Index, const Variant& Value, TIndexItemKx Item);

private:
    Variant RecordKey(const TMemoryRecordKx* MemRec) const;
    bool SearchKey(const Variant& Value, int& Index) const;
    // The entry with key Value and record position RecIndex; -1 when there is none.
    int FindEntry(const Variant& Value, int RecIndex) const;
    int FindEntryByRecIndex(int RecIndex) const;
    void ShiftRecIndexes(int From, int Delta);
    void CheckUnique(const Variant& Key) const;
    void RecordAdded(TMemoryRecordKx* MemRec, int Index);
    void RecordChanging(TMemoryRecordKx* MemRec, int Index);
    void RecordChanged(TMemoryRecordKx* MemRec, int Index);
    void RecordRemoved(TMemoryRecordKx* MemRec, int Index, bool Deleted);

    std::vector<TIndexItemKx> FRecList; // sorted by key
    String FFields;
    Variant FOldValue;                      // key before the edit, from changing to changed
    TMemoryRecordKx* FOldRecord = nullptr;  // the record FOldValue belongs to; none outside an edit
    TRecordsListKx* FRecordsList = nullptr; // only for an index made apart
    bool FActive = false;
    bool FPrimary = false;
    bool FUnical = false;
};

class TMTIndexesKx : public TCollection {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    virtual void Create(TRecordsListKx* ARecList);

    TRecordsListKx* RecList() const { return FRecList; }
    TMTIndexKx* Add() { return static_cast<TMTIndexKx*>(TCollection::Add()); }
    TMTIndexKx* GetItem(int Index) const { return static_cast<TMTIndexKx*>(Items(Index)); }
    // The first active index whose Fields text equals Fields (ASCII case ignored, compared whole);
    // nullptr when there is none. An inactive index could not answer the search it is wanted for.
    TMTIndexKx* GetIndexForFields(const String& Fields) const;
    void UpdateRecordInIndexes(TMemoryRecordKx* MemRec, int Index, TRecordsListNotification Action);
    virtual void RecordMoved(TMemoryRecordKx* Item, int OldIndex, int NewIndex);

private:
    TRecordsListKx* FRecList = nullptr;
};

} // namespace kx
