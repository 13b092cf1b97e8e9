// RecordsViewKx.cpp: the records view following its record store: refiltering, sorting, placing
// single changed records by bisection, and forwarding its changes as view events. See the header
// for ownership and invariants.
#include "memtable/RecordsViewKx.h"

#include "memtable/AggregatesKx.h"
#include "memtable/MTDataStructKx.h"
#include "memtable/MemTableDataKx.h"
#include "memtable/MemoryRecordKx.h"
#include "memtable/RecordTreeKx.h"
#include "memtable/SlabPoolKx.h"
#include "memtable/SortKeysKx.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Sort.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <iterator>
#include <unordered_map>
#include <utility>

namespace kx {

namespace {

// The first position in [From, To) where Pred stops holding; Pred holds on a prefix of the range.
// (A plain bisection: the ranges library's views do not build with every compiler the fuzz build uses.)
template <typename TPred> int PartitionPoint(int From, int To, TPred Pred) {
    while (From < To) {
        const int Mid = From + (To - From) / 2;
        if (Pred(Mid)) {
            From = Mid + 1;
        } else {
            To = Mid;
        }
    }
    return From;
}

[[noreturn]] void IndexError(int Index) {
    throw EListError(Format(u"List index out of bounds (%d)", {Index}));
}

// A sort works on the records beside their entries: comparing through each entry would fetch it
// from memory for every comparison.
struct TSortSlot {
    TMemoryRecordKx* Rec;
    TMemRecViewKx* Entry;
};

// Where a record belongs among N ordered entries; CompareAt(I) compares entry I with the record.
template <class TCompareAt> int BisectInsertPosition(int N, int Hint, const TCompareAt& CompareAt) {
    if (N == 0 || CompareAt(0) > 0) {
        return 0;
    }
    if (CompareAt(N - 1) < 0) {
        return N;
    }
    if (Hint >= 0 && Hint <= N && (Hint == 0 || CompareAt(Hint - 1) <= 0) && (Hint == N || CompareAt(Hint) >= 0)) {
        return Hint;
    }
    int Low = 0;
    int High = N - 1;
    int Probe = High / 2;
    for (;;) {
        const int Result = CompareAt(Probe);
        if (Result == 0) {
            return Probe;
        }
        int Next = 0;
        if (Result < 0) {
            Low = Probe;
            Next = (High + Probe) / 2;
        } else {
            High = Probe;
            Next = (Low + Probe) / 2;
        }
        if (Next == Probe) {
            return Probe + 1;
        }
        Probe = Next;
    }
}

void SortEntries(TMemRecViewListKx& Entries, int L, int R, TObject* ParamSort, const TCompareRecords& Compare) {
    if (L >= R) {
        return;
    }
    std::vector<TSortSlot> Slots;
    Slots.reserve(static_cast<std::size_t>(R - L + 1));
    for (int I = L; I <= R; ++I) {
        TMemRecViewKx* Entry = Entries[static_cast<std::size_t>(I)];
        Slots.push_back({Entry->Rec(), Entry});
    }
    // A comparison that raises leaves the list as it was.
    QuickSortRange(
        0, R - L,
        [&](int I, int J) {
            return Compare(Slots[static_cast<std::size_t>(I)].Rec, Slots[static_cast<std::size_t>(J)].Rec, ParamSort);
        },
        [&](int I, int J) { std::swap(Slots[static_cast<std::size_t>(I)], Slots[static_cast<std::size_t>(J)]); });
    for (int I = L; I <= R; ++I) {
        Entries[static_cast<std::size_t>(I)] = Slots[static_cast<std::size_t>(I - L)].Entry;
    }
}

} // namespace

TCountedSlotKx& TViewEntryTrackerKx::SlotOf(const TMemRecViewKx* Entry) {
    return Entry->FViewSlot;
}

// --- TMemRecViewKx ---

const TClassRef& TMemRecViewKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TMemRecViewKx>(u"TMemRecViewKx", &TBaseTreeNodeKx::StaticClass());
    return Ref;
}

void* TMemRecViewKx::operator new(std::size_t Size) {
    return SlabAllocateKx(Size);
}

void TMemRecViewKx::operator delete(void* Block, std::size_t Size) noexcept {
    SlabFreeKx(Block, Size);
}

void TMemRecViewKx::Destroy() {
    if (TMemoryTreeListKx* Tree = NodeOwner()) {
        Tree->NodeDestroying(this);
    }
    TBaseTreeNodeKx::Destroy();
}

int TMemRecViewKx::InSortedListIndex() const {
    if (FRecordsView) {
        FRecordsView->EnsureSortedListIndexes();
    }
    return FInSortedListIndex;
}

TMemoryRecordKx* TMemRecViewKx::Rec() const {
    return static_cast<TMemoryRecordKx*>(Data());
}

TMemoryTreeListKx* TMemRecViewKx::NodeOwner() const {
    return Owner() ? dynamic_cast<TMemoryTreeListKx*>(Owner()) : nullptr;
}

TMemRecViewKx* TMemRecViewKx::NodeParent() const {
    return static_cast<TMemRecViewKx*>(Parent());
}

void TMemRecViewKx::SetNodeExpanded(bool Value) {
    SetExpanded(Value);
}

bool TMemRecViewKx::NodeHasVisibleChildren() {
    return AnyChildVisible();
}

void TMemRecViewKx::MarkVisibleItemsObsolete() {
    TBaseTreeNodeKx::MarkVisibleItemsObsolete();
    if (TMemoryTreeListKx* Tree = NodeOwner()) {
        Tree->VisibleItemsBecomeObsolete();
    }
}

TMemRecViewKx* TMemRecViewKx::GetItem(int Index) const {
    return static_cast<TMemRecViewKx*>(Items(Index));
}

TRecDataValues& TMemRecViewKx::LookupBuffer() {
    if (!FLookupBuffer) {
        FLookupBuffer = std::make_unique<TRecDataValues>();
    }
    return *FLookupBuffer;
}

const TRecDataValues& TMemRecViewKx::LookupBuffer() const {
    static const TRecDataValues NoValues;
    return FLookupBuffer ? *FLookupBuffer : NoValues;
}

void TMemRecViewKx::SetLookupBufferLength(int NewLength) {
    LookupBuffer().resize(static_cast<std::size_t>(std::max(NewLength, 0)));
}

// --- TRecordsViewOrderByList ---

const TClassRef& TRecordsViewOrderByList::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TRecordsViewOrderByList>(u"TRecordsViewOrderByList", &TOrderByList::StaticClass());
    return Ref;
}

void TRecordsViewOrderByList::Create(TRecordsViewKx* ARecordsView) {
    TOrderByList::Create();
    FRecordsView = ARecordsView;
}

void TRecordsViewOrderByList::SetItemFieldIndex(TOrderByItemKx* Item, int FieldIndex) {
    Item->MTFieldIndex = FieldIndex;
}

int TRecordsViewOrderByList::FindFieldIndex(const String& Name) const {
    TMemTableDataKx* Store = FRecordsView ? FRecordsView->MemTableData() : nullptr;
    return Store && Store->DataStruct() ? Store->DataStruct()->FieldIndex(Name) : -1;
}

// --- TRecordsViewKx: life and settings ---

const TClassRef& TRecordsViewKx::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TRecordsViewKx>(u"TRecordsViewKx", &TRecordsListNotificatorKx::StaticClass());
    return Ref;
}

TRecordsViewKx::TRecordsViewKx() = default;
TRecordsViewKx::~TRecordsViewKx() = default;

void TRecordsViewKx::Create(TDataSet* ADataSet) {
    TRecordsListNotificatorKx::Create(nullptr);
    FDataSet = ADataSet;
    FAggregates.reset(New<TMTAggregatesKx>(this));
    FMemoryTreeList.reset(New<TMemoryTreeListKx>(this));
    FOrderByList.reset(New<TRecordsViewOrderByList>(this));
    FStatusFilter = TUpdateStatusSet{usUnmodified, usModified, usInserted};
}

void TRecordsViewKx::Destroy() {
    SetMemTableData(nullptr);
    ClearRecordEntries();
    FMemoryViewList.clear();
    // Each notificator unregisters itself while it lets go of this view.
    while (!FNotificators.empty()) {
        TRecordsListNotificatorKx* Notificator = FNotificators.back();
        Notificator->SetDataObject(nullptr);
        RemoveNotificator(Notificator);
    }
    // Freed here, in this order, not with the members: the tree's nodes report their going to the
    // tree, which reaches back into this view and its table.
    FAggregates.reset();
    FMemoryTreeList.reset();
    TRecordsListNotificatorKx::Destroy();
}

TMemTableDataKx* TRecordsViewKx::MemTableData() const {
    return DataObject() ? dynamic_cast<TMemTableDataKx*>(DataObject()) : nullptr;
}

void TRecordsViewKx::SetMemTableData(TMemTableDataKx* Value) {
    SetDataObject(Value);
}

TRecordsListKx* TRecordsViewKx::RecordsList() const {
    TMemTableDataKx* Store = MemTableData();
    return Store ? Store->RecordsList() : nullptr;
}

void TRecordsViewKx::CopyCaseFlagToItems() {
    for (int I = 0; I < FOrderByList->Count(); ++I) {
        FOrderByList->GetItem(I)->CaseIns = FSortOrderCaseInsensitive;
    }
}

void TRecordsViewKx::SetSortOrder(const String& Value) {
    if (Value == FSortOrder) {
        return;
    }
    FOrderByList->ParseOrderByStr(Value);
    CopyCaseFlagToItems();
    FSortOrder = Value;
    ApplySortOrder();
}

void TRecordsViewKx::SetSortOrderCaseInsensitive(bool Value) {
    if (Value == FSortOrderCaseInsensitive) {
        return;
    }
    FSortOrderCaseInsensitive = Value;
    CopyCaseFlagToItems();
    ApplySortOrder();
}

void TRecordsViewKx::SetStatusFilter(TUpdateStatusSet Value) {
    if (Value == FStatusFilter) {
        return;
    }
    FStatusFilter = Value;
    RefreshFilteredRecsList();
}

void TRecordsViewKx::SetTreeViewKeyFieldName(const String& Value) {
    if (Value == FTreeViewKeyFieldName) {
        return;
    }
    FTreeViewKeyFieldName = Value;
    UpdateFields();
}

void TRecordsViewKx::SetTreeViewRefParentFieldName(const String& Value) {
    if (Value == FTreeViewRefParentFieldName) {
        return;
    }
    FTreeViewRefParentFieldName = Value;
    UpdateFields();
}

void TRecordsViewKx::UpdateFields() {
    TMemTableDataKx* Store = MemTableData();
    TMTDataStructKx* Struct = Store ? Store->DataStruct() : nullptr;
    FTreeViewKeyFields.clear();
    FTreeViewRefParentFields.clear();
    if (Struct && !FTreeViewKeyFieldName.empty()) {
        FTreeViewKeyFields = Struct->FieldsIndex(FTreeViewKeyFieldName);
    }
    if (Struct && !FTreeViewRefParentFieldName.empty()) {
        FTreeViewRefParentFields = Struct->FieldsIndex(FTreeViewRefParentFieldName);
    }
}

void TRecordsViewKx::SetViewAsTreeList(bool Value) {
    if (Value == FViewAsTreeList) {
        return;
    }
    FViewAsTreeList = Value;
    InvalidateSortedList();
    if (Value) {
        RebuildMemoryTreeList();
    } else {
        FMemoryTreeList->Clear();
    }
    RefreshFilteredRecsList();
}

// --- positions ---

int TRecordsViewKx::Count() const {
    if (FViewAsTreeList) {
        return FMemoryTreeList->VisibleExpandedCount();
    }
    return FMemoryViewList.Count();
}

int TRecordsViewKx::AccountableItemsCount() const {
    return FViewAsTreeList ? FMemoryTreeList->AccountableCount() : Count();
}

TMemRecViewKx* TRecordsViewKx::GetRecordView(int Index) const {
    if (FViewAsTreeList) {
        return FMemoryTreeList->GetVisibleExpandedItem(Index);
    }
    if (Index < 0 || Index >= FMemoryViewList.Count()) {
        IndexError(Index);
    }
    return FMemoryViewList.At(Index);
}

TMemoryRecordKx* TRecordsViewKx::GetRec(int Index) const {
    TMemRecViewKx* Entry = GetRecordView(Index);
    return Entry ? Entry->Rec() : nullptr;
}

TMemoryRecordKx* TRecordsViewKx::GetAccountableRecord(int Index) const {
    if (!FViewAsTreeList) {
        return GetRec(Index);
    }
    TMemRecViewKx* Node = FMemoryTreeList->GetAccountableItem(Index);
    return Node ? Node->Rec() : nullptr;
}

std::vector<TMemoryRecordKx*> TRecordsViewKx::AccountableRecords() const {
    std::vector<TMemoryRecordKx*> Records;
    if (!FViewAsTreeList) {
        Records.reserve(FMemoryViewList.size());
        for (TMemRecViewKx* Entry : FMemoryViewList) {
            Records.push_back(Entry->Rec());
        }
        return Records;
    }
    for (TMemRecViewKx* Node : FMemoryTreeList->AccountableItems()) {
        Records.push_back(Node->Rec());
    }
    return Records;
}

// The last position is tried first: a table usually asks for the record it has just appended.
int TRecordsViewKx::IndexOfRec(TMemoryRecordKx* Rec) const {
    const int N = Count();
    if (N == 0) {
        return -1;
    }
    if (GetRec(N - 1) == Rec) {
        return N - 1;
    }
    if (!FViewAsTreeList) {
        return IndexOfVisibleRec(Rec);
    }
    for (int I = 0; I < N; ++I) {
        if (GetRec(I) == Rec) {
            return I;
        }
    }
    return -1;
}

int TRecordsViewKx::IndexOfSortedListRec(TMemoryRecordKx* Rec) const {
    const int N = SortedListItemCount();
    if (N == 0) {
        return -1;
    }
    if (GetSortedListItem(N - 1)->Rec() == Rec) {
        return N - 1;
    }
    if (FViewAsTreeList) {
        for (int I = 0; I < N; ++I) {
            if (GetSortedListItem(I)->Rec() == Rec) {
                return I;
            }
        }
        return -1;
    }
    // Pointers only, as for IndexOfRec: the record may be gone.
    if (FSortOrder.empty()) {
        int I = 0;
        for (TMemRecViewKx* Entry : FRecordEntries) {
            if (Entry->Rec() == Rec) {
                return I;
            }
            ++I;
        }
        return -1;
    }
    const TMemRecViewListKx& Sorted = SortedViewList();
    const auto Found =
        std::find_if(Sorted.begin(), Sorted.end(), [Rec](const TMemRecViewKx* Entry) { return Entry->Rec() == Rec; });
    return Found == Sorted.end() ? -1 : static_cast<int>(Found - Sorted.begin());
}

TMemRecViewKx* TRecordsViewKx::GetSortedListItem(int Index) const {
    if (FViewAsTreeList) {
        return FMemoryTreeList->GetFlatListItem(Index);
    }
    if (Index < 0 || Index >= FRecordEntries.Count()) {
        IndexError(Index);
    }
    return FSortOrder.empty() ? FRecordEntries.At(Index) : SortedViewList()[static_cast<std::size_t>(Index)];
}

int TRecordsViewKx::SortedListItemCount() const {
    if (FViewAsTreeList) {
        return FMemoryTreeList->FlatListCount();
    }
    TRecordsListKx* List = RecordsList();
    return List ? List->Count() : 0;
}

void TRecordsViewKx::UpdateSortedListIndexes() {
    if (FViewAsTreeList) {
        FMemoryTreeList->UpdateSortedListIndexes();
    }
}

// The shown entries keep their sort order, so the full list in that order is the shown entries
// merged with the hidden ones sorted alone: no sort of the whole list is needed.
const TMemRecViewListKx& TRecordsViewKx::SortedViewList() const {
    if (FSortedListValid && FSortedViewList.size() == FRecordEntries.size()) {
        return FSortedViewList;
    }
    FSortedViewList.clear();
    if (FSortOrder.empty() || FViewAsTreeList || !OnCompareRecords || !FVisibleInOrder) {
        FSortedViewList = FRecordEntries.ToVector();
        if (!FSortOrder.empty() && OnCompareRecords) {
            SortByOwnOrder(FSortedViewList, true);
        }
    } else {
        TMemRecViewListKx Hidden;
        for (TMemRecViewKx* Entry : FRecordEntries) {
            if (!FMemoryViewList.Holds(Entry)) {
                Hidden.push_back(Entry);
            }
        }
        SortByOwnOrder(Hidden, true);
        FSortedViewList.reserve(FRecordEntries.size());
        auto Next = Hidden.begin();
        for (TMemRecViewKx* Entry : FMemoryViewList) {
            for (; Next != Hidden.end() && CompareViewRecords((*Next)->Rec(), Entry->Rec()) < 0; ++Next) {
                FSortedViewList.push_back(*Next);
            }
            FSortedViewList.push_back(Entry);
        }
        FSortedViewList.insert(FSortedViewList.end(), Next, Hidden.end());
    }
    for (std::size_t I = 0; I < FSortedViewList.size(); ++I) {
        FSortedViewList[I]->SetInSortedListIndex(static_cast<int>(I));
    }
    FSortedListValid = !FSortOrder.empty() && !FViewAsTreeList;
    FSortedIndexesPending = false;
    FSortedPlaceOfRecord.clear();
    if (FSortedListValid) {
        FSortedPlaceOfRecord.reserve(FRecordEntries.size());
        for (TMemRecViewKx* Entry : FRecordEntries) {
            FSortedPlaceOfRecord.push_back(Entry->InSortedListIndex());
        }
    }
    return FSortedViewList;
}

void TRecordsViewKx::InvalidateSortedList() {
    FSortedListValid = false;
}

void TRecordsViewKx::EnsureSortedListIndexes() const {
    if (FSortedIndexesPending && !FViewAsTreeList) {
        SortedViewList();
    }
}

int TRecordsViewKx::IndexOfVisibleRec(TMemoryRecordKx* Rec) const {
    const int N = FMemoryViewList.Count();
    if (FPositionHint >= 0 && FPositionHint < N && FMemoryViewList.At(FPositionHint)->Rec() == Rec) {
        return FPositionHint;
    }
    int I = 0;
    for (TMemRecViewKx* Entry : FMemoryViewList) {
        if (Entry->Rec() == Rec) {
            FPositionHint = I;
            return I;
        }
        ++I;
    }
    return -1;
}

TMemRecViewKx* TRecordsViewKx::EntryOf(TMemoryRecordKx* Rec, int Index) const {
    if (Index >= 0 && Index < FRecordEntries.Count() && FRecordEntries.At(Index)->Rec() == Rec) {
        return FRecordEntries.At(Index);
    }
    for (TMemRecViewKx* Entry : FRecordEntries) {
        if (Entry->Rec() == Rec) {
            return Entry;
        }
    }
    return nullptr;
}

// --- record operations ---

TMemoryRecordKx* TRecordsViewKx::NewRecord() {
    return RecordsList()->NewRecord();
}

void TRecordsViewKx::AddRecord(TMemoryRecordKx* Rec) {
    RecordsList()->AddRecord(Rec);
}

void TRecordsViewKx::MergeChangeLog() {
    RecordsList()->MergeChangeLog();
}

void TRecordsViewKx::CancelUpdates() {
    RecordsList()->CancelUpdates();
}

void TRecordsViewKx::DeleteRecord(int Index) {
    TMemoryRecordKx* Rec = GetRec(Index);
    RecordsList()->DeleteRecord(Rec->Index());
}

// A position past the last row inserts after the record of the last row.
void TRecordsViewKx::InsertRecord(int Index, TMemoryRecordKx* Rec) {
    TRecordsListKx* List = RecordsList();
    if (FViewAsTreeList && Index > 0) {
        TMemRecViewKx* Prior = FMemoryTreeList->GetVisibleExpandedItem(Index - 1);
        if (!Prior) {
            IndexError(Index);
        }
        List->InsertRecord(Prior->Rec()->Index() + 1, Rec);
        return;
    }
    if (!FMemoryViewList.empty()) {
        const int N = FMemoryViewList.Count();
        const int Target = Index < N ? GetRec(Index)->Index() : GetRec(N - 1)->Index() + 1;
        List->InsertRecord(Target, Rec);
        return;
    }
    List->InsertRecord(0, Rec);
}

// --- filtering and sorting ---

bool TRecordsViewKx::IsRecordInFilter(TMemoryRecordKx* Rec, int Index, TMemRecViewKx* Node) {
    if (!FStatusFilter.Contains(Rec->UpdateStatus())) {
        return false;
    }
    return OnFilterRecord ? OnFilterRecord(Rec, Node) : true;
}

TMemRecViewKx* TRecordsViewKx::NewEntry(TMemoryRecordKx* Rec, int SortedIndex) {
    auto* Entry = New<TMemRecViewKx>();
    Entry->SetData(Rec);
    Entry->SetInSortedListIndex(SortedIndex);
    Entry->SetRecordsView(this);
    return Entry;
}

void TRecordsViewKx::ClearRecordEntries() {
    InvalidateSortedList();
    FEntriesInSync = false;
    FSortedViewList.clear();
    FMemoryViewList.clear();
    for (TMemRecViewKx* Entry : FRecordEntries) {
        Entry->Free();
    }
    FRecordEntries.Abandon();
}

// Entries are compared with the records by pointer only: after a clear the old records are gone.
void TRecordsViewKx::SyncRecordEntries() {
    if (FEntriesInSync) {
        return;
    }
    TRecordsListKx* List = RecordsList();
    const int N = List ? List->Count() : 0;
    bool Same = FRecordEntries.Count() == N;
    for (int I = 0; Same && I < N; ++I) {
        Same = FRecordEntries.At(I)->Rec() == List->GetRec(I);
    }
    if (Same) {
        FEntriesInSync = true;
        return;
    }
    ClearRecordEntries();
    std::vector<TMemRecViewKx*> Entries;
    Entries.reserve(static_cast<std::size_t>(N));
    for (int I = 0; I < N; ++I) {
        Entries.push_back(NewEntry(List->GetRec(I), I));
    }
    FRecordEntries.Assign(Entries);
    FEntriesInSync = true;
}

void TRecordsViewKx::RefreshFilteredRecsList() {
    // A filter that raises leaves the view showing what it showed before: the same entries when
    // they stay, else the same records (read only when the entries are about to be checked).
    const bool EntriesStay = FEntriesInSync;
    TMemRecViewListKx ShownEntries;
    std::vector<TMemoryRecordKx*> Shown;
    if (EntriesStay) {
        ShownEntries = FMemoryViewList.ToVector();
    } else {
        Shown.reserve(FMemoryViewList.size());
        for (TMemRecViewKx* Entry : FMemoryViewList) {
            Shown.push_back(Entry->Rec());
        }
    }
    // Half a million shown entries need not each be told that they are hidden.
    FMemoryViewList.ClearLazily();
    FVisibleInListOrder = false;
    SyncRecordEntries();
    TRecordsListKx* List = RecordsList();
    bool InSortOrder = false;
    if (List && !FViewAsTreeList) {
        FFilterAborted = false;
        TMemRecViewListKx Passing;
        try {
            InSortOrder = CollectPassingEntries(Passing);
        } catch (...) {
            FVisibleInListOrder = false;
            if (EntriesStay) {
                FMemoryViewList.Assign(ShownEntries);
            } else {
                RestoreShownRecords(Shown);
            }
            throw;
        }
        if (!FFilterAborted) {
            FMemoryViewList.Assign(Passing);
            CalcShownLookupBuffers(Passing);
        }
    }
    FMemoryTreeList->UpdateNodesState(nullptr);
    if (!FMemoryTreeList->FilterNodeIfParentVisible()) {
        FMemoryTreeList->ShowSubtreesOfVisibleLeaves(nullptr);
    }
    if (!FSortOrder.empty() && !InSortOrder) {
        ApplySortOrder();
        return;
    }
    FVisibleInOrder = true;
    ViewDataEvent(nullptr, -1, rlnListChangedKx);
}

// The records are tested in list order, where they lie in memory, not in sort order. When the
// full list in sort order is known, the passing entries are then taken from it in that order, so
// they need no sort; answers whether that was so.
bool TRecordsViewKx::CollectPassingEntries(TMemRecViewListKx& Passing) {
    if (OnGetPrefilteredList) {
        if (const TMemRecViewListKx* Source = OnGetPrefilteredList()) {
            for (std::size_t I = 0; I < Source->size() && !FFilterAborted; ++I) {
                TMemRecViewKx* Entry = (*Source)[I];
                if (IsRecordInFilter(Entry->Rec(), static_cast<int>(I), nullptr)) {
                    Passing.push_back(Entry);
                }
            }
            return false;
        }
    }
    TRecordsListKx* List = RecordsList();
    const bool Sorted = FSortedListValid && FSortedViewList.size() == FRecordEntries.size() &&
                        FSortedPlaceOfRecord.size() == FRecordEntries.size();
    TFilterRangeKx Range;
    const bool Ranged = Sorted && FindFilterRange(Range);
    std::vector<char> Passes(Sorted ? FRecordEntries.size() : 0, 0);
    int I = 0;
    for (auto It = FRecordEntries.begin(); It != FRecordEntries.end() && !FFilterAborted; ++It, ++I) {
        if (Ranged && !Range.MayPass(FSortedPlaceOfRecord[static_cast<std::size_t>(I)])) {
            continue;
        }
        if (!IsRecordInFilter(List->GetRec(I), I, nullptr)) {
            continue;
        }
        if (Sorted) {
            Passes[static_cast<std::size_t>(FSortedPlaceOfRecord[static_cast<std::size_t>(I)])] = 1;
        } else {
            Passing.push_back(*It);
        }
    }
    if (!Sorted) {
        FVisibleInListOrder = true;
        return false;
    }
    for (std::size_t Place = 0; Place < Passes.size(); ++Place) {
        if (Passes[Place]) {
            Passing.push_back(FSortedViewList[Place]);
        }
    }
    return true;
}

// The filter bounds the first sort term's values, so among the records with a value it passes
// one block of the full list in sort order. A block that holds the first of them ends where the
// filter first refuses one, one that holds the last starts where it first passes one: both found
// by bisection. The records without a value (Null or Unassigned, together at one end) may pass or
// not whatever their neighbours do, so they are tested one by one, like the block's own records
// (status filter included), in list order like any refilter.
bool TRecordsViewKx::FindFilterRange(TFilterRangeKx& Range) const {
    const int Field = OnGetFilterRangeField ? OnGetFilterRangeField() : -1;
    if (Field < 0 || !OnFilterRecord || FOrderByList->Count() == 0 || FOrderByList->GetItem(0)->MTFieldIndex != Field) {
        return false;
    }
    const int N = static_cast<int>(FSortedViewList.size());
    auto RecAt = [&](int I) { return FSortedViewList[static_cast<std::size_t>(I)]->Rec(); };
    auto HasValue = [&](int I) {
        const TRecValueRefKx Value = RecAt(I)->ValueRef(Field);
        return !Value.IsNull() && !Value.IsEmpty();
    };
    const bool Desc = FOrderByList->GetItem(0)->Desc;
    const int Split = Desc ? PartitionPoint(0, N, HasValue) : PartitionPoint(0, N, [&](int I) { return !HasValue(I); });
    const int ValuesFrom = Desc ? 0 : Split;
    const int ValuesTo = Desc ? Split : N;
    auto InRange = [&](int I) { return OnFilterRecord(RecAt(I), nullptr); };
    int First = ValuesFrom;
    int Last = ValuesFrom;
    if (ValuesFrom < ValuesTo) {
        if (InRange(ValuesFrom)) {
            Last = PartitionPoint(ValuesFrom + 1, ValuesTo, InRange);
        } else if (InRange(ValuesTo - 1)) {
            First = PartitionPoint(ValuesFrom, ValuesTo - 1, [&](int I) { return !InRange(I); });
            Last = ValuesTo;
        } else {
            return false;
        }
    }
    Range.MissingFrom = Desc ? Split : 0;
    Range.MissingTo = Desc ? N : Split;
    Range.First = First;
    Range.Last = Last;
    return true;
}

void TRecordsViewKx::RestoreShownRecords(const std::vector<TMemoryRecordKx*>& Shown) {
    std::unordered_map<const TMemoryRecordKx*, TMemRecViewKx*> EntryByRec;
    EntryByRec.reserve(FRecordEntries.size());
    for (TMemRecViewKx* Entry : FRecordEntries) {
        EntryByRec.emplace(Entry->Rec(), Entry);
    }
    std::vector<TMemRecViewKx*> Entries;
    Entries.reserve(Shown.size());
    for (TMemoryRecordKx* Rec : Shown) {
        const auto Found = EntryByRec.find(Rec);
        if (Found != EntryByRec.end()) {
            Entries.push_back(Found->second);
        }
    }
    FMemoryViewList.Assign(Entries);
}

int TRecordsViewKx::CompareViewRecords(TMemoryRecordKx* A, TMemoryRecordKx* B) const {
    if (FSortOrder.empty()) {
        return A->Index() - B->Index();
    }
    if (!OnCompareRecords) {
        throw Exception(u"TRecordsViewKx: OnCompareRecords must be assigned to sort");
    }
    return OnCompareRecords(A, B, FOrderByList.get());
}

int TRecordsViewKx::FindInsertPosition(const TVisibleEntriesKx& List, TMemoryRecordKx* Rec, int Hint) const {
    if (FSortOrder.empty()) {
        // List order: the record's own place is looked up once, not once for each comparison.
        const int RecIndex = Rec->Index();
        return BisectInsertPosition(List.Count(), Hint, [&](int I) { return List.At(I)->Rec()->Index() - RecIndex; });
    }
    return BisectInsertPosition(List.Count(), Hint, [&](int I) { return CompareViewRecords(List.At(I)->Rec(), Rec); });
}

int TRecordsViewKx::FindInsertPosition(const TMemRecViewListKx& List, TMemoryRecordKx* Rec, int Hint) const {
    return BisectInsertPosition(static_cast<int>(List.size()), Hint, [&](int I) {
        return CompareViewRecords(List[static_cast<std::size_t>(I)]->Rec(), Rec);
    });
}

void TRecordsViewKx::ApplySortOrder() {
    if (FSortOrder.empty()) {
        RestoreRecordOrder();
    } else {
        if (!OnCompareRecords) {
            throw Exception(u"TRecordsViewKx: OnCompareRecords must be assigned to sort");
        }
        SortData(FOrderByList.get(), OnCompareRecords);
    }
    if (FViewAsTreeList) {
        FMemoryTreeList->SetSortOrder(FSortOrder);
    }
}

// Without a sort order the shown entries go back to record-list order, which the full list keeps:
// the same order as sorting them by their list positions, without a sort.
void TRecordsViewKx::RestoreRecordOrder() {
    InvalidateSortedList();
    TMemRecViewListKx Shown;
    Shown.reserve(FMemoryViewList.size());
    for (TMemRecViewKx* Entry : FRecordEntries) {
        if (FMemoryViewList.Holds(Entry)) {
            Shown.push_back(Entry);
        }
    }
    FMemoryViewList.Assign(Shown);
    FVisibleInOrder = true;
    FVisibleInListOrder = true;
    SortedViewList();
    ViewDataEvent(nullptr, -1, rlnListChangedKx);
}

// Only the shown entries are sorted; the full list in sort order is derived when it is read.
void TRecordsViewKx::SortData(TObject* ParamSort, const TCompareRecords& Compare) {
    InvalidateSortedList();
    SortVisibleList(ParamSort, Compare);
    FVisibleInOrder = true;
    if (FSortOrder.empty() || FMemoryViewList.size() == FRecordEntries.size()) {
        // Cheap here (no sort) and it keeps each entry's full-list place current.
        SortedViewList();
    } else {
        FSortedIndexesPending = !FViewAsTreeList;
    }
    ViewDataEvent(nullptr, -1, rlnListChangedKx);
}

void TRecordsViewKx::SortVisibleList(TObject* ParamSort, const TCompareRecords& Compare) {
    if (FMemoryViewList.size() < 2) {
        return;
    }
    TMemRecViewListKx Entries = FMemoryViewList.ToVector();
    if (ParamSort == FOrderByList.get() && Compare == OnCompareRecords) {
        SortByOwnOrder(Entries, FVisibleInListOrder);
    } else {
        SortEntries(Entries, 0, static_cast<int>(Entries.size()) - 1, ParamSort, Compare);
    }
    FMemoryViewList.Assign(Entries);
    FVisibleInListOrder = false;
}

// With a comparison that never ties, the order is unique, so sorting copied-out keys gives what
// the partition sort over OnCompareRecords gives.
void TRecordsViewKx::SortByOwnOrder(TMemRecViewListKx& Entries, bool InListOrder) const {
    if (Entries.size() < 2) {
        return;
    }
    if (FKeyedSort) {
        std::vector<TMemoryRecordKx*> Recs;
        Recs.reserve(Entries.size());
        for (TMemRecViewKx* Entry : Entries) {
            Recs.push_back(Entry->Rec());
        }
        std::vector<std::uint32_t> Order;
        if (SortOrderByKeys(Recs, *FOrderByList, InListOrder, Order)) {
            TMemRecViewListKx Sorted;
            Sorted.reserve(Entries.size());
            for (std::uint32_t I : Order) {
                Sorted.push_back(Entries[I]);
            }
            Entries = std::move(Sorted);
            return;
        }
    }
    SortEntries(Entries, 0, static_cast<int>(Entries.size()) - 1, FOrderByList.get(), OnCompareRecords);
}

void TRecordsViewKx::QuickSort(TMemRecViewListKx& ViewList, int L, int R, TObject* ParamSort,
                               const TCompareRecords& Compare) {
    SortEntries(ViewList, L, R, ParamSort, Compare);
}

void TRecordsViewKx::RebuildMemoryTreeList() {
    FMemoryTreeList->Clear();
    TRecordsListKx* List = RecordsList();
    if (!FViewAsTreeList || !List) {
        return;
    }
    for (int I = 0; I < List->Count(); ++I) {
        FMemoryTreeList->AddChildAtKey(u"", FTreeViewKeyFieldName, List->GetRec(I), FTreeViewRefParentFieldName);
    }
}

void TRecordsViewKx::CalcLookupBuffer(TMemRecViewKx* Entry) {
    if (OnCalcLookupBuffer) {
        OnCalcLookupBuffer(Entry->Rec(), Entry);
    }
}

// As new entries: no lookup values until they are computed for this showing. Without a handler
// there is nothing to compute, and the entries are not touched.
void TRecordsViewKx::CalcShownLookupBuffers(const TMemRecViewListKx& Shown) {
    if (!OnCalcLookupBuffer) {
        return;
    }
    for (TMemRecViewKx* Entry : Shown) {
        Entry->ClearLookupBuffer();
        CalcLookupBuffer(Entry);
    }
}

void TRecordsViewKx::UpdateAllLookupBuffer() {
    for (int I = 0; I < Count(); ++I) {
        TMemRecViewKx* Entry = GetRecordView(I);
        Entry->ClearLookupBuffer();
        CalcLookupBuffer(Entry);
    }
}

// --- notificators and view events ---

void TRecordsViewKx::AddNotificator(TRecordsListNotificatorKx* Notificator) {
    if (std::find(FNotificators.begin(), FNotificators.end(), Notificator) == FNotificators.end()) {
        FNotificators.push_back(Notificator);
    }
}

void TRecordsViewKx::RemoveNotificator(TRecordsListNotificatorKx* Notificator) {
    std::erase(FNotificators, Notificator);
}

void TRecordsViewKx::ViewDataEvent(TMemoryRecordKx* MemRec, int Index, TRecordsListNotification Action) {
    FCatchChanged = true;
    FAggregates->Recalc();
    if (OnViewDataEvent) {
        OnViewDataEvent(MemRec, Index, Action);
    }
    // By index: a listener may unregister itself while it hears of the change.
    for (std::size_t I = 0; I < FNotificators.size(); ++I) {
        FNotificators[I]->DataEvent(MemRec, Index, Action);
    }
}

void TRecordsViewKx::ViewRecordMoved(TMemoryRecordKx* Item, int OldIndex, int NewIndex) {
    if (OnViewRecordMovedEvent) {
        OnViewRecordMovedEvent(Item, OldIndex, NewIndex);
    }
    for (std::size_t I = 0; I < FNotificators.size(); ++I) {
        FNotificators[I]->RecordMoved(Item, OldIndex, NewIndex);
    }
}

// --- following the record store ---

void TRecordsViewKx::DataEvent(TMemoryRecordKx* MemRec, int Index, TRecordsListNotification Action) {
    TRecordsListNotificatorKx::DataEvent(MemRec, Index, Action);
    if (FViewAsTreeList && (Action == rlnRecAddingKx || Action == rlnRecChangingKx)) {
        CheckTreeReferenceLoop(MemRec);
    }
    // In tree mode the tree is rebuilt first: refiltering updates the state of its nodes.
    if (FViewAsTreeList && Action == rlnListChangedKx) {
        RebuildMemoryTreeList();
    }
    FollowListEvent(MemRec, Index, Action);
    if (FViewAsTreeList) {
        if (Action == rlnRecDeletedKx || Action == rlnRecMarkedForDelKx) {
            if (!FMemoryTreeList->GetNode(nullptr, MemRec)) {
                return;
            }
        }
        FollowTreeEvent(MemRec, Action);
        if (FMemoryTreeList->VisibleItemsObsolete()) {
            ViewDataEvent(nullptr, -1, rlnListChangedKx);
        }
    }
    switch (Action) {
    case rlnRecAddedKx:
    case rlnRecChangedKx:
    case rlnRecDeletedKx:
    case rlnListChangedKx:
    case rlnRecMarkedForDelKx:
        FAggregates->Recalc();
        break;
    default:
        break;
    }
}

void TRecordsViewKx::FollowListEvent(TMemoryRecordKx* MemRec, int Index, TRecordsListNotification Action) {
    switch (Action) {
    case rlnRecAddedKx:
        RecordAddedToList(MemRec, Index);
        break;
    case rlnRecChangedKx:
    case rlnRecMarkedForDelKx:
        RecordChangedInList(MemRec, Action);
        break;
    case rlnRecDeletedKx:
        RecordDeletedFromList(MemRec, Index);
        break;
    case rlnListChangedKx:
        // The store may have freed or reordered any record.
        InvalidateSortedList();
        FEntriesInSync = false;
        RefreshFilteredRecsList();
        break;
    default:
        break;
    }
}

// In tree mode the visible list stays empty; the tree places the record.
void TRecordsViewKx::RecordAddedToList(TMemoryRecordKx* MemRec, int Index) {
    InvalidateSortedList();
    FVisibleInListOrder = false;
    if (Index < 0 || Index > FRecordEntries.Count()) {
        FEntriesInSync = false;
    }
    const int SortedIndex = std::clamp(Index, 0, FRecordEntries.Count());
    TMemRecViewKx* Entry = NewEntry(MemRec, Index);
    FRecordEntries.Insert(SortedIndex, Entry);
    if (FViewAsTreeList || !IsRecordInFilter(MemRec, Index, nullptr)) {
        return;
    }
    const int Position = std::min(FindInsertPosition(FMemoryViewList, MemRec, -1), FMemoryViewList.Count());
    FMemoryViewList.Insert(Position, Entry);
    FPositionHint = Position;
    CalcLookupBuffer(Entry);
    ViewDataEvent(MemRec, Position, rlnRecAddedKx);
}

void TRecordsViewKx::RecordChangedInList(TMemoryRecordKx* MemRec, TRecordsListNotification Action) {
    if (FViewAsTreeList) {
        return;
    }
    InvalidateSortedList();
    FVisibleInListOrder = false;
    TMemRecViewKx* Entry = EntryOf(MemRec, MemRec->Index());
    if (!Entry) {
        return;
    }
    const int Old = FMemoryViewList.PositionOf(Entry);
    if (Old >= 0) {
        FMemoryViewList.Erase(Old);
    }
    int New = FindInsertPosition(FMemoryViewList, MemRec, Old);
    if (IsRecordInFilter(MemRec, MemRec->Index(), nullptr)) {
        New = std::min(New, FMemoryViewList.Count());
        FMemoryViewList.Insert(New, Entry);
        FPositionHint = New;
    } else {
        New = -1;
    }
    if (Old >= 0 && New >= 0) {
        if (New != Old) {
            ViewRecordMoved(MemRec, Old, New);
        }
        ViewDataEvent(MemRec, New, Action);
    } else if (New >= 0) {
        ViewDataEvent(MemRec, New, rlnRecAddedKx);
    } else if (Old >= 0) {
        ViewDataEvent(MemRec, Old, rlnRecDeletedKx);
    }
}

// Index is the position the record had in the list; the record itself is already out of it.
void TRecordsViewKx::RecordDeletedFromList(TMemoryRecordKx* MemRec, int Index) {
    InvalidateSortedList();
    TMemRecViewKx* Entry = EntryOf(MemRec, Index);
    if (!Entry) {
        FEntriesInSync = false;
        return;
    }
    const int Old = FMemoryViewList.PositionOf(Entry);
    if (Old >= 0) {
        FMemoryViewList.Erase(Old);
        ViewDataEvent(MemRec, Old, rlnRecDeletedKx);
    }
    int InFull = Index;
    if (InFull < 0 || InFull >= FRecordEntries.Count() || FRecordEntries.At(InFull) != Entry) {
        const auto Found = std::find(FRecordEntries.begin(), FRecordEntries.end(), Entry);
        InFull = Found == FRecordEntries.end() ? -1 : static_cast<int>(std::distance(FRecordEntries.begin(), Found));
    }
    if (InFull >= 0) {
        FRecordEntries.Erase(InFull);
        Entry->Free();
    }
}

void TRecordsViewKx::CheckTreeReferenceLoop(TMemoryRecordKx* MemRec) {
    if (MemRec && FMemoryTreeList->CheckReferenceLoop(MemRec, Variant())) {
        throw Exception(u"Reference-loop found");
    }
}

void TRecordsViewKx::FollowTreeEvent(TMemoryRecordKx* MemRec, TRecordsListNotification Action) {
    switch (Action) {
    case rlnRecAddedKx: {
        TMemRecViewKx* Node =
            FMemoryTreeList->AddChildAtKey(u"", FTreeViewKeyFieldName, MemRec, FTreeViewRefParentFieldName);
        FMemoryTreeList->UpdateNodeState(Node, true);
        break;
    }
    case rlnRecChangedKx:
        if (TMemRecViewKx* Node = FMemoryTreeList->GetNode(nullptr, MemRec)) {
            FMemoryTreeList->UpdateParent(Node, FTreeViewKeyFieldName, true, MemRec, FTreeViewRefParentFieldName);
            FMemoryTreeList->UpdateNodeState(Node, true);
        }
        break;
    case rlnRecDeletedKx:
    case rlnRecMarkedForDelKx:
        ReattachDeletedNodeChildren(MemRec);
        break;
    default:
        break;
    }
}

// The descendants of a deleted record are added again: each finds its parent anew, and those whose
// parent was the deleted record become top-level nodes.
void TRecordsViewKx::ReattachDeletedNodeChildren(TMemoryRecordKx* MemRec) {
    TMemRecViewKx* Node = FMemoryTreeList->GetNode(nullptr, MemRec);
    if (!Node) {
        return;
    }
    std::vector<TMemoryRecordKx*> Descendants;
    FMemoryTreeList->GetRecordsList(Descendants, Node, true);
    TMemRecViewKx* Parent = Node->NodeParent();
    FMemoryTreeList->DeleteNode(Node, true);
    for (TMemoryRecordKx* Rec : Descendants) {
        FMemoryTreeList->AddChildAtKey(u"", FTreeViewKeyFieldName, Rec, FTreeViewRefParentFieldName);
    }
    FMemoryTreeList->UpdateNodeState(Parent, true);
}

void TRecordsViewKx::RecordMoved(TMemoryRecordKx* Item, int OldIndex, int NewIndex) {
    InvalidateSortedList();
    FVisibleInListOrder = false;
    MoveRecordEntry(Item, OldIndex, NewIndex);
    if (FViewAsTreeList) {
        MoveTreeNode(Item);
        return;
    }
    if (!FSortOrder.empty()) {
        FVisibleInOrder = false;
    }
    MoveVisibleEntry(NewIndex, OldIndex);
}

void TRecordsViewKx::MoveRecordEntry(TMemoryRecordKx* Item, int OldIndex, int NewIndex) {
    const int N = FRecordEntries.Count();
    if (OldIndex >= 0 && OldIndex < N && NewIndex >= 0 && NewIndex < N && FRecordEntries.At(OldIndex)->Rec() == Item) {
        FRecordEntries.Move(OldIndex, NewIndex);
        return;
    }
    FEntriesInSync = false;
}

// The visible list is in record-list order around the moved record: its entry goes before the
// first entry of a record that now follows it.
void TRecordsViewKx::MoveVisibleEntry(int NewIndex, int OldIndex) {
    const int N = FMemoryViewList.Count();
    int Source = -1;
    int Destination = -1;
    int I = 0;
    if (NewIndex < OldIndex) {
        for (auto It = FMemoryViewList.begin(); It != FMemoryViewList.end(); ++It, ++I) {
            const int RecIndex = (*It)->Rec()->Index();
            if (RecIndex == NewIndex) {
                Source = I;
                break;
            }
            if (Destination < 0 && RecIndex >= NewIndex) {
                Destination = I;
            }
        }
        if (Destination < 0) {
            Destination = Source;
        }
    } else {
        for (auto It = FMemoryViewList.begin(); It != FMemoryViewList.end(); ++It, ++I) {
            const int RecIndex = (*It)->Rec()->Index();
            if (RecIndex == NewIndex) {
                Source = I;
            } else if (RecIndex > NewIndex) {
                Destination = I - 1;
                break;
            }
        }
        if (Destination < 0) {
            Destination = N - 1;
        }
    }
    if (Source < 0) {
        return;
    }
    FMemoryViewList.Move(Source, Destination);
    ViewDataEvent(nullptr, -1, rlnListChangingKx);
}

void TRecordsViewKx::MoveTreeNode(TMemoryRecordKx* Item) {
    TMemRecViewKx* Node = FMemoryTreeList->GetNode(nullptr, Item);
    if (!Node) {
        return;
    }
    TMemRecViewKx* Parent = Node->NodeParent();
    for (int I = 0; I < Parent->Count(); ++I) {
        TMemRecViewKx* Sibling = Parent->GetItem(I);
        if (Sibling != Node && Sibling->Rec()->Index() > Item->Index()) {
            FMemoryTreeList->MoveTo(Node, Sibling, naInsertKx, true);
            return;
        }
    }
    FMemoryTreeList->MoveTo(Node, Parent, naAddChildKx, true);
}

void TRecordsViewKx::StructChanged(TMemTableDataKx* AMemTableData) {
    TRecordsListNotificatorKx::StructChanged(AMemTableData);
    UpdateFields();
}

} // namespace kx
