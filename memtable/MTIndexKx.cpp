// MTIndexKx.cpp: building, searching and maintaining the key indexes. See the header for the
// order of entries and the rule that locates a record's own entry.
#include "memtable/MTIndexKx.h"

#include "memtable/MemTableKxInternal.h"
#include "memtable/MemoryRecordKx.h"
#include "memtable/RecordsListKx.h"

#include "gridbase/ValueRoutinesKx.h"
#include "platform/db/DBConsts.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Sort.h"
#include "platform/rtl/SysUtils.h"

#include <utility>

namespace kx {

namespace {

// Keeps arrays of key and record position pairs sorted by key, so that records can be found by
// bisection instead of a scan of the list. Announcements from the records list go through the
// collection to each index, which checks keys before an addition or edit and then inserts, moves
// or erases one entry. The sort order depends on keys alone, so a record that merely changes
// position needs new position numbers but no re-sorting. An edit arrives in two steps, and the key
// from before it is held between them to find the entry again. Code that shifts positions must run
// after the list itself has changed.
bool KeyGreater(const Variant& A, const Variant& B) {
    return CompareVariants(A, B) == TVariantRelationship::vrGreaterThan;
}

// Records marked for deletion stay in the list but have no entry, so that a unique index accepts
// their key again; a cancelled mark comes back with the rebuild of the list change.
bool Indexable(const TMemoryRecordKx* Rec) {
    // The null test must come first, because the status is read through the pointer.
    return Rec && Rec->UpdateStatus() != usDeleted;
}

[[noreturn]] void EntryIndexError(int Index) {
    throw EListError(Format(u"List index out of bounds (%d)", {Index}));
}

} // namespace

// --- TMTIndexKx ---

const TClassRef& TMTIndexKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TMTIndexKx>(u"TMTIndexKx", &TCollectionItem::StaticClass());
    return Ref;
}

void TMTIndexKx::Create(TCollection* Collection) {
    TCollectionItem::Create(Collection);
}

void TMTIndexKx::Destroy() {
    ClearIndex();
    TCollectionItem::Destroy();
}

// The index starts inactive and without fields, so its maker has to set both. It sits in no
// collection, so UpdateRecordInIndexes does not reach it and its maker must also keep it current.
TMTIndexKx* TMTIndexKx::CreateApart(TRecordsListKx* ARecordsList) {
    auto* Index = New<TMTIndexKx>(static_cast<TCollection*>(nullptr));
    Index->FRecordsList = ARecordsList;
    return Index;
}

TRecordsListKx* TMTIndexKx::RecordsList() const {
    // A list given by CreateApart wins. Otherwise the list comes from the owning collection, and
    // an index in no such collection gets nullptr, which RebuildIndex treats as having no records.
    if (FRecordsList) {
        return FRecordsList;
    }
    const auto* Indexes = dynamic_cast<const TMTIndexesKx*>(Collection());
    return Indexes ? Indexes->RecList() : nullptr;
}

// Built before it is set, so a name the structure lacks leaves the index as it was.
void TMTIndexKx::SetActive(bool Value) {
    if (Value == FActive) {
        return;
    }
    if (Value) {
        RebuildIndex();
    } else {
        ClearIndex();
    }
    FActive = Value;
}

// The rebuild reads FFields, so the new text has to be stored before it runs and put back if it
// throws. The rebuild also runs while the index is inactive, so entries can exist that
// FindKeyValueIndex will not use.
void TMTIndexKx::SetFields(const String& Value) {
    if (Value == FFields) {
        return;
    }
    const String OldFields = FFields;
    FFields = Value;
    try {
        RebuildIndex();
    } catch (...) {
        FFields = OldFields;
        throw;
    }
}

// Turning the flag on does not look for duplicates already present. The flag takes effect at the
// next addition or edit, through CheckUnique.
void TMTIndexKx::SetPrimary(bool Value) {
    if (Value == FPrimary) {
        return;
    }
    FPrimary = Value;
    RebuildIndex();
}

void TMTIndexKx::SetUnical(bool Value) {
    if (Value == FUnical) {
        return;
    }
    FUnical = Value;
    RebuildIndex();
}

// Also forgets a pending edit, because the remembered key would otherwise be searched for among
// entries it no longer belongs to.
void TMTIndexKx::ClearIndex() {
    FRecList.clear();
    FOldRecord = nullptr;
    FOldValue = Variant();
}

void TMTIndexKx::RebuildIndex() {
    // Entries are collected apart, so an exception while reading a key leaves the present ones in
    // place. Records with keys 30, 10 and 20 at positions 0 to 2 give (30,0), (10,1), (20,2),
    // which sort to (10,1), (20,2), (30,0).
    std::vector<TIndexItemKx> Items;
    const TRecordsListKx* List = RecordsList();
    if (!FFields.empty() && List) {
        Items.reserve(static_cast<std::size_t>(List->Count()));
        for (int I = 0; I < List->Count(); ++I) {
            const TMemoryRecordKx* Rec = List->GetRec(I);
            if (Indexable(Rec)) {
                Items.push_back({RecordKey(Rec), I});
            }
        }
    }
    ClearIndex();
    FRecList = std::move(Items);
    if (Count() > 1) {
        QuickSort(0, Count() - 1);
    }
}

const TIndexItemKx& TMTIndexKx::GetItems(int Index) const {
    if (Index < 0 || Index >= Count()) {
        EntryIndexError(Index);
    }
    return FRecList[static_cast<std::size_t>(Index)];
}

void TMTIndexKx::SetKeyValue(int Index, const Variant& Value) {
    // Called only for its range check, which throws before the entry is touched.
    GetItems(Index);
    FRecList[static_cast<std::size_t>(Index)].Value = Value;
}

// Reads the record's dvvValueKx version, while RecordChanging takes the key from before an edit
// from dvvCurValueKx. Mixing the two would make an edited record look unchanged.
Variant TMTIndexKx::RecordKey(const TMemoryRecordKx* MemRec) const {
    return MemRec->GetDataValues(FFields, dvvValueKx);
}

// Works whether or not the index is active, since upkeep needs it too. With keys 10, 20, 20, 40, a
// search for 20 stops at entry 1. A search for 30 moves Lo to 2 and then 3, finds 40 greater, and
// ends with Index 3 and false. An empty index gives 0 and false.
bool TMTIndexKx::SearchKey(const Variant& Value, int& Index) const {
    int Lo = 0;
    int Hi = Count() - 1;
    bool Found = false;
    while (Lo <= Hi) {
        const int Mid = (Lo + Hi) / 2;
        switch (CompareVariants(FRecList[static_cast<std::size_t>(Mid)].Value, Value)) {
        case TVariantRelationship::vrNotEqual:
            // Neither bound moves for keys that have no order between them, so without this throw
            // the loop would never end.
            throw Exception(u"TMTIndexKx.FindKeyValueIndex: values is not comparable.");
        case TVariantRelationship::vrLessThan:
            Lo = Mid + 1;
            break;
        case TVariantRelationship::vrGreaterThan:
            Hi = Mid - 1;
            break;
        case TVariantRelationship::vrEqual:
            // Sets Lo to the hit and Hi just below it, which ends the loop and lets Index take the
            // hit's position from Lo.
            Lo = Mid;
            Hi = Lo - 1;
            Found = true;
            break;
        }
    }
    Index = Lo;
    return Found;
}

bool TMTIndexKx::FindKeyValueIndex(const Variant& Value, int& Index) const {
    if (!FActive) {
        Index = 0;
        return false;
    }
    return SearchKey(Value, Index);
}

bool TMTIndexKx::FindRecordIndexByKey(const Variant& Value, int& Index) const {
    if (!FindKeyValueIndex(Value, Index)) {
        return false;
    }
    Index = FRecList[static_cast<std::size_t>(Index)].RecIndex;
    return true;
}

// The bisection may land anywhere in a run of equal keys, so the run is walked both ways from
// there. If entries 0 to 3 are equal and the search stops at 1, the records are appended in the
// order of entries 0, 1, 2, 3; had it stopped at 2, the order would be 1, 0, 2, 3.
void TMTIndexKx::FillMatchedRecsList(const Variant& Value, std::vector<TMemoryRecordKx*>& List) const {
    int Found = 0;
    if (!FindKeyValueIndex(Value, Found)) {
        return;
    }
    const TRecordsListKx* Records = RecordsList();
    for (int I = Found - 1; I >= 0 && VariantsEqual(FRecList[static_cast<std::size_t>(I)].Value, Value); --I) {
        List.push_back(Records->GetRec(FRecList[static_cast<std::size_t>(I)].RecIndex));
    }
    for (int I = Found; I < Count() && VariantsEqual(FRecList[static_cast<std::size_t>(I)].Value, Value); ++I) {
        List.push_back(Records->GetRec(FRecList[static_cast<std::size_t>(I)].RecIndex));
    }
}

bool TMTIndexKx::TryFillMatchedRecsList(const Variant& Value, std::vector<TMemoryRecordKx*>& List) const {
    std::vector<TMemoryRecordKx*> Matches;
    try {
        // Matches are gathered apart so that a failure halfway adds nothing to the caller's list.
        FillMatchedRecsList(Value, Matches);
    } catch (const EAbort&) {
        throw;
    } catch (const Exception&) {
        return false;
    }
    List.insert(List.end(), Matches.begin(), Matches.end());
    return true;
}

// Compares and swaps whole entries by position in FRecList, so each key keeps its record position
// while sorting. Both bounds are inclusive.
void TMTIndexKx::QuickSort(int L, int R) {
    QuickSortRange(
        L, R,
        [this](int I, int J) {
            return CompareValuesOrder(FRecList[static_cast<std::size_t>(I)].Value,
                                      FRecList[static_cast<std::size_t>(J)].Value);
        },
        [this](int I, int J) {
            std::swap(FRecList[static_cast<std::size_t>(I)], FRecList[static_cast<std::size_t>(J)]);
        });
}

// The caller supplies a position that keeps the keys sorted, since no order is checked here. Value
// repeats the key held in Item and is not used by this implementation.
void TMTIndexKx::InsertItem(int Index, const Variant& Value, TIndexItemKx Item) {
    if (Index == Count()) {
        FRecList.push_back(std::move(Item));
        return;
    }
    FRecList.insert(FRecList.begin() + Index, std::move(Item));
}

// Equal keys have no fixed order among themselves, so the position decides. With entries (20,4),
// (20,1), (20,7) and a hit in the middle, asking for position 4 walks down to entry 0 and asking
// for 7 walks up to entry 2.
int TMTIndexKx::FindEntry(const Variant& Value, int RecIndex) const {
    int Found = 0;
    if (!SearchKey(Value, Found)) {
        return -1;
    }
    for (int I = Found; I >= 0 && VariantsEqual(FRecList[static_cast<std::size_t>(I)].Value, Value); --I) {
        if (FRecList[static_cast<std::size_t>(I)].RecIndex == RecIndex) {
            return I;
        }
    }
    for (int I = Found + 1; I < Count() && VariantsEqual(FRecList[static_cast<std::size_t>(I)].Value, Value); ++I) {
        if (FRecList[static_cast<std::size_t>(I)].RecIndex == RecIndex) {
            return I;
        }
    }
    return -1;
}

// Scans every entry in turn, at a cost that grows with the index. It serves as the fallback when
// the key the entry was filed under is not known.
int TMTIndexKx::FindEntryByRecIndex(int RecIndex) const {
    for (int I = 0; I < Count(); ++I) {
        if (FRecList[static_cast<std::size_t>(I)].RecIndex == RecIndex) {
            return I;
        }
    }
    return -1;
}

// Changes positions only, so the entries stay sorted. Each one is visited because key order says
// nothing about record positions.
void TMTIndexKx::ShiftRecIndexes(int From, int Delta) {
    for (TIndexItemKx& Item : FRecList) {
        if (Item.RecIndex >= From) {
            Item.RecIndex += Delta;
        }
    }
}

// Must run before the record has an entry under this key, since its own entry would count as a
// duplicate.
void TMTIndexKx::CheckUnique(const Variant& Key) const {
    int Found = 0;
    if (SearchKey(Key, Found)) {
        DatabaseError(u"Unique key violation \r\n FieldNames: " + FFields + u"\r\n Value: \"" +
                      VariantArrayToText(Key) + u"\"");
    }
}

void TMTIndexKx::UpdateRecord(TMemoryRecordKx* MemRec, int Index, TRecordsListNotification Action) {
    if (!FActive || FFields.empty()) {
        return;
    }
    switch (Action) {
    case rlnRecAddingKx:
        // At this stage only the key is checked. No entry is made until the record is announced as
        // added.
        if (FUnical || FPrimary) {
            CheckUnique(RecordKey(MemRec));
        }
        return;
    case rlnRecAddedKx:
        RecordAdded(MemRec, Index);
        return;
    case rlnRecChangingKx:
        RecordChanging(MemRec, Index);
        return;
    case rlnRecChangedKx:
        RecordChanged(MemRec, Index);
        return;
    case rlnRecDeletedKx:
        RecordRemoved(MemRec, Index, true);
        return;
    case rlnRecMarkedForDelKx:
        RecordRemoved(MemRec, Index, false);
        return;
    case rlnListChangedKx:
        RebuildIndex();
        return;
    default:
        return;
    }
}

void TMTIndexKx::RecordAdded(TMemoryRecordKx* MemRec, int Index) {
    const Variant Key = RecordKey(MemRec);
    int Pos = 0;
    SearchKey(Key, Pos);
    // An appended record leaves every other position as it was; loading a table appends.
    if (Index < RecordsList()->Count() - 1) {
        ShiftRecIndexes(Index, 1);
    }
    InsertItem(Pos, Key, {Key, Index});
}

void TMTIndexKx::RecordChanging(TMemoryRecordKx* MemRec, int Index) {
    Variant OldValue = MemRec->GetDataValues(FFields, dvvCurValueKx);
    if (FUnical || FPrimary) {
        const Variant Key = RecordKey(MemRec);
        // An edit that leaves the key alone must skip the check, because the search would find
        // this record's own entry and refuse the edit.
        if (!VariantsEqual(Key, OldValue)) {
            CheckUnique(Key);
        }
    }
    // Remembered only after the check has passed, so a refused edit does not replace what was held
    // before.
    FOldValue = std::move(OldValue);
    FOldRecord = MemRec;
}

// An edit posted without a changing announcement (a refresh) is found by its record position.
void TMTIndexKx::RecordChanged(TMemoryRecordKx* MemRec, int Index) {
    // The remembered key is used only if it belongs to this same record. Otherwise FindEntry is
    // skipped and the position search below takes over.
    int Entry = FOldRecord == MemRec ? FindEntry(FOldValue, Index) : -1;
    FOldRecord = nullptr;
    FOldValue = Variant();
    if (Entry < 0) {
        Entry = FindEntryByRecIndex(Index);
    }
    // A record without an entry, such as one marked for deletion, is not given one by an edit.
    if (Entry < 0) {
        return;
    }
    const Variant Key = RecordKey(MemRec);
    int Pos = 0;
    SearchKey(Key, Pos);
    // Pos was found with the old entry still in place, so erasing an earlier entry moves the
    // target down by one. Changing 10 to 25 in 10, 20, 30 gives Pos 2 and Entry 0. Pos becomes 1,
    // and erasing and inserting yields 20, 25, 30.
    if (Entry < Pos) {
        --Pos;
    }
    TIndexItemKx Item = std::move(FRecList[static_cast<std::size_t>(Entry)]);
    Item.Value = Key;
    FRecList.erase(FRecList.begin() + Entry);
    InsertItem(Pos, Key, std::move(Item));
}

// A record deleted while in edit still has its entry under the key from before the edit, and one
// marked for deletion earlier has none; the position finds the first, and nothing the second.
void TMTIndexKx::RecordRemoved(TMemoryRecordKx* MemRec, int Index, bool Deleted) {
    int Entry = FindEntry(RecordKey(MemRec), Index);
    if (Entry < 0) {
        Entry = FindEntryByRecIndex(Index);
    }
    if (Entry >= 0) {
        FRecList.erase(FRecList.begin() + Entry);
    }
    // Only a real deletion closes the gap in the list. Deleting position 2 turns 3 and 4 into 2
    // and 3, while a record merely marked keeps its place and so do its neighbours.
    if (Deleted) {
        ShiftRecIndexes(Index + 1, -1);
    }
}

// Renumbers the records between the two places by one. A move from 4 to 1 turns 1, 2, 3 into 2, 3,
// 4, and a move from 1 to 4 turns 2, 3, 4 into 1, 2, 3.
void TMTIndexKx::RecordMoved(TMemoryRecordKx* Item, int OldIndex, int NewIndex) {
    if (!FActive || OldIndex == NewIndex) {
        return;
    }
    const int Low = std::min(OldIndex, NewIndex);
    const int High = std::max(OldIndex, NewIndex);
    const int Delta = NewIndex < OldIndex ? 1 : -1;
    for (TIndexItemKx& Entry : FRecList) {
        // Tested before the range, because OldIndex lies within Low and High and would otherwise
        // be shifted by one instead of moved.
        if (Entry.RecIndex == OldIndex) {
            Entry.RecIndex = NewIndex;
        } else if (Entry.RecIndex >= Low && Entry.RecIndex <= High) {
            Entry.RecIndex += Delta;
        }
    }
}

void TMTIndexKx::CheckInvariants() const {
    if (!FActive) {
        return;
    }
    const TRecordsListKx* List = RecordsList();
    const int RecCount = List ? List->Count() : 0;
    std::vector<bool> Seen(static_cast<std::size_t>(RecCount), false);
    int Expected = 0;
    // Without fields RebuildIndex makes no entries, so the expected count stays zero.
    for (int I = 0; I < RecCount && !FFields.empty(); ++I) {
        Expected += Indexable(List->GetRec(I)) ? 1 : 0;
    }
    if (Count() != Expected) {
        AssertionFailed(Format(u"TMTIndexKx: %d entries for %d records", {Count(), Expected}));
    }
    for (int I = 0; I < Count(); ++I) {
        const TIndexItemKx& Item = FRecList[static_cast<std::size_t>(I)];
        // The range tests come first, so that Seen is not read outside its bounds. Seen then
        // catches two entries that name the same record.
        if (Item.RecIndex < 0 || Item.RecIndex >= RecCount || Seen[static_cast<std::size_t>(Item.RecIndex)]) {
            AssertionFailed(Format(u"TMTIndexKx: entry %d names a wrong record", {I}));
        }
        Seen[static_cast<std::size_t>(Item.RecIndex)] = true;
        if (!VariantsEqual(Item.Value, RecordKey(List->GetRec(Item.RecIndex)))) {
            AssertionFailed(Format(u"TMTIndexKx: entry %d holds a stale key", {I}));
        }
        if (I > 0 && KeyGreater(FRecList[static_cast<std::size_t>(I - 1)].Value, Item.Value)) {
            AssertionFailed(Format(u"TMTIndexKx: entry %d is out of order", {I}));
        }
    }
}

// --- TMTIndexesKx ---

const TClassRef& TMTIndexesKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TMTIndexesKx>(u"TMTIndexesKx", &TCollection::StaticClass());
    return Ref;
}

void TMTIndexesKx::Create(TRecordsListKx* ARecList) {
    // Fixes the item class, which the static casts in Add and GetItem rely on.
    TCollection::Create(TMTIndexKx::StaticClass());
    FRecList = ARecList;
}

TMTIndexKx* TMTIndexesKx::GetIndexForFields(const String& Fields) const {
    for (int I = 0; I < Count(); ++I) {
        TMTIndexKx* Index = GetItem(I);
        // The field text must match as a whole, so an index on "A;B" does not serve a request for
        // "B;A".
        if (Index->Active() && SameText(Index->Fields(), Fields)) {
            return Index;
        }
    }
    return nullptr;
}

// A unique index may throw during the adding or changing announcement, which keeps later indexes
// from being asked. Neither announcement alters entries, so the indexes still agree with the list.
void TMTIndexesKx::UpdateRecordInIndexes(TMemoryRecordKx* MemRec, int Index, TRecordsListNotification Action) {
    for (int I = 0; I < Count(); ++I) {
        GetItem(I)->UpdateRecord(MemRec, Index, Action);
    }
}

void TMTIndexesKx::RecordMoved(TMemoryRecordKx* Item, int OldIndex, int NewIndex) {
    for (int I = 0; I < Count(); ++I) {
        GetItem(I)->RecordMoved(Item, OldIndex, NewIndex);
    }
}

} // namespace kx
