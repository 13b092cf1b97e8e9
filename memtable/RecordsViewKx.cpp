// RecordsViewKx.cpp: the records view following its record store: refiltering, sorting, placing
// single changed records by bisection, and forwarding its changes as view events. See the header
// for ownership and invariants.
#include "memtable/RecordsViewKx.h"

#include "memtable/AggregatesKx.h"
#include "memtable/MTDataStructKx.h"
#include "memtable/MemTableDataKx.h"
#include "memtable/MemTableKxInternal.h"
#include "memtable/MemoryRecordKx.h"
#include "memtable/RecordTreeKx.h"
#include "memtable/SortKeysKx.h"

#include "gridbase/SlabPoolKx.h"
#include "platform/db/DataSet.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Sort.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <iterator>
#include <unordered_map>
#include <unordered_set>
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

// Counts a stretch in which the view's lists are half made while its owner's filter or comparison
// runs (a program's handler), in the view and in its store: a record of the store changed then would
// be missed or freed under it, and one read from a driver would be missed or shown twice.
class TListWorkScope {
public:
    TListWorkScope(int& Depth, TMemTableDataKx* Store, const TComponent* Worker) : FDepth(Depth), FStore(Store) {
        ++Depth;
        if (Store) {
            Store->BeginListWork(Worker);
        }
    }
    ~TListWorkScope() {
        --FDepth;
        if (FStore) {
            FStore->EndListWork();
        }
    }
    TListWorkScope(const TListWorkScope&) = delete;
    TListWorkScope& operator=(const TListWorkScope&) = delete;

private:
    int& FDepth;
    TMemTableDataKx* FStore;
};

[[noreturn]] void ViewIndexError(int Index) {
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

void SortRecords(TViewRecordListKx& Recs, TObject* ParamSort, const TCompareRecords& Compare) {
    if (Recs.size() < 2) {
        return;
    }
    // On a copy: a comparison that raises leaves the list as it was.
    TViewRecordListKx Sorted = Recs;
    QuickSortRange(
        0, static_cast<int>(Sorted.size()) - 1,
        [&](int I, int J) {
            return Compare(Sorted[static_cast<std::size_t>(I)], Sorted[static_cast<std::size_t>(J)], ParamSort);
        },
        [&](int I, int J) { std::swap(Sorted[static_cast<std::size_t>(I)], Sorted[static_cast<std::size_t>(J)]); });
    Recs = std::move(Sorted);
}

} // namespace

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
    // A node of the record tree is given its place by the tree.
    return FRecordsView && !Owner() ? FRecordsView->SortedPlaceOf(Rec()) : FInSortedListIndex;
}

TMemoryRecordKx* TMemRecViewKx::Rec() const {
    return static_cast<TMemoryRecordKx*>(FData);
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
    ClearEntries();
    FMemoryViewList.clear();
    FSortedViewList.clear();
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
    TComponent* Object = DataObject();
    if (Object != FStoreObject) {
        FStoreObject = Object;
        FStore = Object ? dynamic_cast<TMemTableDataKx*>(Object) : nullptr;
    }
    return FStore;
}

void TRecordsViewKx::SetMemTableData(TMemTableDataKx* Value) {
    if (Value != MemTableData()) {
        InvalidateSortedList();
        FRecordsFollowed = false;
    }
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
    return EntryOf(GetRec(Index));
}

TMemoryRecordKx* TRecordsViewKx::GetRec(int Index) const {
    if (FViewAsTreeList) {
        TMemRecViewKx* Node = FMemoryTreeList->GetVisibleExpandedItem(Index);
        return Node ? Node->Rec() : nullptr;
    }
    if (Index < 0 || Index >= FMemoryViewList.Count()) {
        ViewIndexError(Index);
    }
    FReadHint = Index;
    return FMemoryViewList.At(Index);
}

TMemoryRecordKx* TRecordsViewKx::GetAccountableRecord(int Index) const {
    if (!FViewAsTreeList) {
        return GetRec(Index);
    }
    TMemRecViewKx* Node = FMemoryTreeList->GetAccountableItem(Index);
    return Node ? Node->Rec() : nullptr;
}

std::vector<TMemoryRecordKx*> TRecordsViewKx::AccountableRecords() const {
    if (!FViewAsTreeList) {
        return FMemoryViewList.ToVector();
    }
    std::vector<TMemoryRecordKx*> Records;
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
    if (!FViewAsTreeList) {
        return FMemoryViewList.back() == Rec ? N - 1 : IndexOfVisibleRec(Rec);
    }
    if (GetRec(N - 1) == Rec) {
        return N - 1;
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
    if (GetSortedListRec(N - 1) == Rec) {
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
        TRecordsListKx* List = RecordsList();
        for (int I = 0; I < N; ++I) {
            if (List->GetRec(I) == Rec) {
                return I;
            }
        }
        return -1;
    }
    if (VisibleIsSortedList()) {
        return IndexOfVisibleRec(Rec);
    }
    const TViewRecordListKx& Sorted = SortedViewList();
    const auto Found = std::find(Sorted.begin(), Sorted.end(), Rec);
    return Found == Sorted.end() ? -1 : static_cast<int>(Found - Sorted.begin());
}

TMemRecViewKx* TRecordsViewKx::GetSortedListItem(int Index) const {
    if (FViewAsTreeList) {
        return FMemoryTreeList->GetFlatListItem(Index);
    }
    return EntryOf(GetSortedListRec(Index));
}

TMemoryRecordKx* TRecordsViewKx::GetSortedListRec(int Index) const {
    if (FViewAsTreeList) {
        TMemRecViewKx* Node = FMemoryTreeList->GetFlatListItem(Index);
        return Node ? Node->Rec() : nullptr;
    }
    if (Index < 0 || Index >= SortedListItemCount()) {
        ViewIndexError(Index);
    }
    if (FSortOrder.empty()) {
        return RecordsList()->GetRec(Index);
    }
    if (VisibleIsSortedList()) {
        return FMemoryViewList.At(Index);
    }
    return SortedViewList()[static_cast<std::size_t>(Index)];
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

// A filter or a sort that left every record shown in order has nothing left to merge.
bool TRecordsViewKx::VisibleIsSortedList() const {
    return !FViewAsTreeList && OnCompareRecords && FMemoryViewList.Count() == SortedListItemCount();
}

int TRecordsViewKx::SortedPlaceHint(TMemoryRecordKx* Rec, int Row) const {
    if (FViewAsTreeList || !Rec || Row < 0) {
        return -1;
    }
    if (FSortOrder.empty()) {
        // The record's place in its own list (its Index), found from the record rather than through
        // the store; the row a post has just appended needs no walk up the record tree.
        if (!Rec->Attached()) {
            return -1;
        }
        const TRecordsListKx* List = Rec->RecordsList();
        return List->Last() == Rec ? List->Count() - 1 : List->PositionOf(Rec);
    }
    if (VisibleIsSortedList()) {
        return Row;
    }
    EnsureSortedListIndexes();
    if (!FSortedListValid) {
        return -1;
    }
    const int ListIndex = Rec->Index();
    return ListIndex >= 0 && static_cast<std::size_t>(ListIndex) < FSortedPlaceOfRecord.size()
               ? FSortedPlaceOfRecord[static_cast<std::size_t>(ListIndex)]
               : -1;
}

int TRecordsViewKx::SortedPlaceOf(TMemoryRecordKx* Rec) const {
    if (FViewAsTreeList || !Rec || Rec->RecordsList() != RecordsList()) {
        return -1;
    }
    const int ListIndex = Rec->Index();
    if (ListIndex < 0 || FSortOrder.empty()) {
        return ListIndex;
    }
    if (VisibleIsSortedList()) {
        return PositionOfLiveRec(Rec, ListIndex);
    }
    SortedViewList();
    return static_cast<std::size_t>(ListIndex) < FSortedPlaceOfRecord.size()
               ? FSortedPlaceOfRecord[static_cast<std::size_t>(ListIndex)]
               : -1;
}

// The shown records keep their sort order, so the full list in that order is the shown records
// merged with the hidden ones sorted alone: no sort of the whole list is needed.
const TViewRecordListKx& TRecordsViewKx::SortedViewList() const {
    TRecordsListKx* List = RecordsList();
    const int N = List ? List->Count() : 0;
    if (FSortedListValid && FSortedViewList.size() == static_cast<std::size_t>(N)) {
        return FSortedViewList;
    }
    if (FSortedListValid && VisibleIsSortedList()) {
        FSortedViewList = FMemoryViewList.ToVector();
        return FSortedViewList;
    }
    FSortedViewList.clear();
    FSortedViewList.reserve(static_cast<std::size_t>(N));
    if (FSortOrder.empty() || FViewAsTreeList || !OnCompareRecords) {
        for (int I = 0; I < N; ++I) {
            FSortedViewList.push_back(List->GetRec(I));
        }
        if (!FSortOrder.empty() && OnCompareRecords) {
            SortByOwnOrder(FSortedViewList, true);
        }
    } else {
        std::vector<char> Shown(static_cast<std::size_t>(N), 0);
        for (TMemoryRecordKx* Rec : FMemoryViewList) {
            if (const int ListIndex = Rec->Index(); ListIndex >= 0) {
                Shown[static_cast<std::size_t>(ListIndex)] = 1;
            }
        }
        TViewRecordListKx Hidden;
        for (int I = 0; I < N; ++I) {
            if (!Shown[static_cast<std::size_t>(I)]) {
                Hidden.push_back(List->GetRec(I));
            }
        }
        SortByOwnOrder(Hidden, true);
        auto Next = Hidden.begin();
        for (TMemoryRecordKx* Rec : FMemoryViewList) {
            for (; Next != Hidden.end() && CompareViewRecords(*Next, Rec) < 0; ++Next) {
                FSortedViewList.push_back(*Next);
            }
            FSortedViewList.push_back(Rec);
        }
        FSortedViewList.insert(FSortedViewList.end(), Next, Hidden.end());
    }
    FSortedListValid = !FSortOrder.empty() && !FViewAsTreeList;
    FSortedIndexesPending = false;
    FSortedPlaceOfRecord.clear();
    if (FSortedListValid) {
        FSortedPlaceOfRecord.assign(static_cast<std::size_t>(N), -1);
        for (std::size_t Place = 0; Place < FSortedViewList.size(); ++Place) {
            if (const int ListIndex = FSortedViewList[Place]->Index(); ListIndex >= 0) {
                FSortedPlaceOfRecord[static_cast<std::size_t>(ListIndex)] = static_cast<int>(Place);
            }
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
    for (const int Hint : {FPositionHint, FReadHint}) {
        if (Hint >= 0 && Hint < N && FMemoryViewList.At(Hint) == Rec) {
            return Hint;
        }
    }
    int I = 0;
    for (TMemoryRecordKx* Shown : FMemoryViewList) {
        if (Shown == Rec) {
            FPositionHint = I;
            return I;
        }
        ++I;
    }
    return -1;
}

// Bisection finds the record where the visible list is in the view's order and the order never
// ties; a scan answers whatever the order, also for a record that is not shown.
int TRecordsViewKx::PositionOfLiveRec(TMemoryRecordKx* Rec, int ListIndex) const {
    const int N = FMemoryViewList.Count();
    for (const int Hint : {FPositionHint, FReadHint}) {
        if (Hint >= 0 && Hint < N && FMemoryViewList.At(Hint) == Rec) {
            return Hint;
        }
    }
    int Found = N;
    if (FSortOrder.empty()) {
        // A record that has left the list reads -1 as its place: it is never compared.
        Found = PartitionPoint(0, N, [&](int I) {
            TMemoryRecordKx* Shown = FMemoryViewList.At(I);
            return Shown != Rec && Shown->Index() < ListIndex;
        });
    } else if (OnCompareRecords && Rec->Index() >= 0) {
        Found = PartitionPoint(0, N, [&](int I) {
            TMemoryRecordKx* Shown = FMemoryViewList.At(I);
            return Shown != Rec && CompareViewRecords(Shown, Rec) < 0;
        });
    }
    if (Found < N && FMemoryViewList.At(Found) == Rec) {
        FPositionHint = Found;
        return Found;
    }
    return IndexOfVisibleRec(Rec);
}

TMemRecViewKx* TRecordsViewKx::EntryOf(TMemoryRecordKx* Rec) const {
    if (!Rec) {
        return nullptr;
    }
    TMemRecViewKx*& Entry = FEntries[Rec];
    if (!Entry) {
        Entry = New<TMemRecViewKx>();
        Entry->SetData(Rec);
        Entry->SetRecordsView(const_cast<TRecordsViewKx*>(this));
    }
    return Entry;
}

void TRecordsViewKx::DropEntry(TMemoryRecordKx* Rec) {
    if (FEntries.empty()) {
        return;
    }
    const auto Found = FEntries.find(Rec);
    if (Found != FEntries.end()) {
        TMemRecViewKx* Entry = Found->second;
        FEntries.erase(Found);
        Entry->Free();
    }
}

void TRecordsViewKx::ClearEntries() {
    std::unordered_map<const TMemoryRecordKx*, TMemRecViewKx*> Entries;
    Entries.swap(FEntries);
    for (const auto& [Rec, Entry] : Entries) {
        Entry->Free();
    }
}

void TRecordsViewKx::DropEntriesOfGoneRecords() {
    if (FEntries.empty()) {
        return;
    }
    TRecordsListKx* List = RecordsList();
    std::unordered_map<const TMemoryRecordKx*, TMemRecViewKx*> Kept;
    for (int I = 0; List && I < List->Count() && !FEntries.empty(); ++I) {
        const auto Found = FEntries.find(List->GetRec(I));
        if (Found != FEntries.end()) {
            Kept.insert(*Found);
            FEntries.erase(Found);
        }
    }
    ClearEntries();
    FEntries.swap(Kept);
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
            ViewIndexError(Index);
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

void TRecordsViewKx::RefreshFilteredRecsList() {
    // The refilter walks the full list in sort order, which is the visible list itself while every
    // record is shown.
    if (FSortedListValid && FSortedViewList.size() != FMemoryViewList.size() && VisibleIsSortedList()) {
        FSortedViewList = FMemoryViewList.ToVector();
    }
    // A filter that raises leaves the view showing what it showed before (those of its records
    // that are still in the list).
    TVisibleRecordsKx Shown;
    Shown.Swap(FMemoryViewList);
    const bool ShownStay = FRecordsFollowed;
    FVisibleInListOrder = false;
    if (!FRecordsFollowed) {
        DropEntriesOfGoneRecords();
        FRecordsFollowed = true;
    }
    TRecordsListKx* List = RecordsList();
    bool InSortOrder = false;
    if (List && !FViewAsTreeList) {
        FFilterAborted = false;
        TViewRecordListKx Passing;
        try {
            const TListWorkScope Working(FListWork, MemTableData(), FDataSet);
            InSortOrder = CollectPassingRecords(Passing);
        } catch (...) {
            FVisibleInListOrder = false;
            if (ShownStay) {
                FMemoryViewList.Swap(Shown);
            } else {
                RestoreShownRecords(Shown);
            }
            // The records may have changed since the rows were shown (a change being taken back).
            FAggregates->Recalc();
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
    if (FSortedListValid && VisibleIsSortedList()) {
        TViewRecordListKx().swap(FSortedViewList);
    }
    ViewDataEvent(nullptr, -1, rlnListChangedKx);
}

// The records are tested in list order, where they lie in memory, not in sort order. When the
// full list in sort order is known, the passing records are then taken from it in that order, so
// they need no sort; answers whether that was so.
bool TRecordsViewKx::CollectPassingRecords(TViewRecordListKx& Passing) {
    if (OnGetPrefilteredList) {
        if (const TViewRecordListKx* Source = OnGetPrefilteredList()) {
            for (std::size_t I = 0; I < Source->size() && !FFilterAborted; ++I) {
                TMemoryRecordKx* Rec = (*Source)[I];
                if (IsRecordInFilter(Rec, static_cast<int>(I), nullptr)) {
                    Passing.push_back(Rec);
                }
            }
            return false;
        }
    }
    TRecordsListKx* List = RecordsList();
    const std::size_t N = static_cast<std::size_t>(List->Count());
    const bool Sorted = FSortedListValid && FSortedViewList.size() == N && FSortedPlaceOfRecord.size() == N;
    TFilterRangeKx Range;
    const bool Ranged = Sorted && FindFilterRange(Range);
    std::vector<char> Passes(Sorted ? N : 0, 0);
    std::size_t PassCount = 0;
    // Room for every record at once: grown step by step, a list of a million passing records (an
    // unfilter) would be copied some twenty times over.
    if (!Sorted) {
        Passing.reserve(N);
    }
    for (int I = 0; I < static_cast<int>(N) && !FFilterAborted; ++I) {
        if (Ranged && !Range.MayPass(FSortedPlaceOfRecord[static_cast<std::size_t>(I)])) {
            continue;
        }
        TMemoryRecordKx* Rec = List->GetRec(I);
        if (!IsRecordInFilter(Rec, I, nullptr)) {
            continue;
        }
        if (Sorted) {
            Passes[static_cast<std::size_t>(FSortedPlaceOfRecord[static_cast<std::size_t>(I)])] = 1;
            ++PassCount;
        } else {
            Passing.push_back(Rec);
        }
    }
    if (!Sorted) {
        FVisibleInListOrder = true;
        return false;
    }
    Passing.reserve(PassCount);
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
    auto RecAt = [&](int I) { return FSortedViewList[static_cast<std::size_t>(I)]; };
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

// After a list change the records shown before may be gone: only those still in the list come
// back, compared by pointer.
void TRecordsViewKx::RestoreShownRecords(const TVisibleRecordsKx& Shown) {
    TRecordsListKx* List = RecordsList();
    std::unordered_set<const TMemoryRecordKx*> Live;
    for (int I = 0; List && I < List->Count(); ++I) {
        Live.insert(List->GetRec(I));
    }
    TViewRecordListKx Kept;
    Kept.reserve(Shown.size());
    for (TMemoryRecordKx* Rec : Shown) {
        if (Live.contains(Rec)) {
            Kept.push_back(Rec);
        }
    }
    FMemoryViewList.Assign(Kept);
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

int TRecordsViewKx::FindInsertPosition(const TVisibleRecordsKx& List, TMemoryRecordKx* Rec, int Hint) const {
    if (FSortOrder.empty()) {
        // A record at the end of the store follows every other record the view shows: no place
        // in the store need be looked up, which for each record costs a walk up its tree.
        const int N = List.Count();
        const TRecordsListKx* Store = RecordsList();
        if (N > 0 && Rec && Store && Store->Last() == Rec && List.back() != Rec) {
            return N;
        }
        // List order: the record's own place is looked up once, not once for each comparison.
        const int RecIndex = Rec->Index();
        return BisectInsertPosition(List.Count(), Hint, [&](int I) { return List.At(I)->Index() - RecIndex; });
    }
    return BisectInsertPosition(List.Count(), Hint, [&](int I) { return CompareViewRecords(List.At(I), Rec); });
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

// Without a sort order the shown records go back to record-list order: the same order as sorting
// them by their list positions, without a comparison sort.
void TRecordsViewKx::RestoreRecordOrder() {
    InvalidateSortedList();
    TRecordsListKx* List = RecordsList();
    const int N = List ? List->Count() : 0;
    TViewRecordListKx InOrder;
    // With every record shown that order is the records list itself; else the shown ones are
    // picked out of it.
    if (!List || FMemoryViewList.Count() != N || !TakeListRecords(InOrder)) {
        InOrder = ShownInListOrder();
    }
    FMemoryViewList.Assign(InOrder);
    FVisibleInListOrder = true;
    FSortedIndexesPending = false;
    ViewDataEvent(nullptr, -1, rlnListChangedKx);
}

TViewRecordListKx TRecordsViewKx::ShownInListOrder() const {
    TRecordsListKx* List = RecordsList();
    const int N = List ? List->Count() : 0;
    std::vector<char> Shown(static_cast<std::size_t>(N), 0);
    for (TMemoryRecordKx* Rec : FMemoryViewList) {
        if (const int ListIndex = Rec->Index(); ListIndex >= 0 && ListIndex < N) {
            Shown[static_cast<std::size_t>(ListIndex)] = 1;
        }
    }
    TViewRecordListKx InOrder;
    InOrder.reserve(FMemoryViewList.size());
    for (int I = 0; I < N; ++I) {
        if (Shown[static_cast<std::size_t>(I)]) {
            InOrder.push_back(List->GetRec(I));
        }
    }
    return InOrder;
}

// Only the shown records are sorted; the full list in sort order is derived when it is read.
void TRecordsViewKx::SortData(TObject* ParamSort, const TCompareRecords& Compare) {
    InvalidateSortedList();
    bool PlacesKnown = false;
    {
        const TListWorkScope Working(FListWork, MemTableData(), FDataSet);
        PlacesKnown = SortVisibleList(ParamSort, Compare);
    }
    FSortedIndexesPending = false;
    if (!FSortOrder.empty() && !FViewAsTreeList) {
        if (FMemoryViewList.size() == static_cast<std::size_t>(SortedListItemCount())) {
            // Cheap here (no sort), and a refilter then finds the passing records in order.
            TakeShownAsSortedList(PlacesKnown);
        } else {
            FSortedIndexesPending = true;
        }
    }
    ViewDataEvent(nullptr, -1, rlnListChangedKx);
}

// Every record is shown in order, so the visible list is the full list in sort order: only each
// record's place in it is kept, not a second list of a pointer per record.
void TRecordsViewKx::TakeShownAsSortedList(bool PlacesKnown) {
    TViewRecordListKx().swap(FSortedViewList);
    FSortedListValid = true;
    FSortedIndexesPending = false;
    if (PlacesKnown) {
        return;
    }
    const int N = SortedListItemCount();
    FSortedPlaceOfRecord.assign(static_cast<std::size_t>(N), -1);
    int Place = 0;
    for (TMemoryRecordKx* Rec : FMemoryViewList) {
        if (const int ListIndex = Rec->Index(); ListIndex >= 0 && ListIndex < N) {
            FSortedPlaceOfRecord[static_cast<std::size_t>(ListIndex)] = Place;
        }
        ++Place;
    }
}

bool TRecordsViewKx::SortVisibleList(TObject* ParamSort, const TCompareRecords& Compare) {
    if (FMemoryViewList.size() < 2) {
        return false;
    }
    const bool OwnOrder = ParamSort == FOrderByList.get() && Compare == OnCompareRecords;
    TViewRecordListKx Recs;
    // With every record shown, the records list holds the shown records in list order: equal keys
    // then need no list position looked up, and each record's place in Recs is its list position.
    const bool Whole = OwnOrder && FMemoryViewList.Count() == SortedListItemCount() && TakeListRecords(Recs);
    if (!Whole) {
        Recs = FMemoryViewList.ToVector();
    }
    bool PlacesKnown = false;
    if (OwnOrder) {
        PlacesKnown = SortByOwnOrder(Recs, Whole || FVisibleInListOrder, Whole ? &FSortedPlaceOfRecord : nullptr);
    } else {
        SortRecords(Recs, ParamSort, Compare);
    }
    FMemoryViewList.Assign(Recs);
    FVisibleInListOrder = false;
    return PlacesKnown;
}

bool TRecordsViewKx::TakeListRecords(TViewRecordListKx& Recs) const {
    Recs = RecordsList()->Records();
    if (std::find(Recs.begin(), Recs.end(), nullptr) == Recs.end()) {
        return true;
    }
    Recs.clear();
    return false;
}

// With a comparison that never ties, the order is unique, so sorting copied-out keys gives what
// the partition sort over OnCompareRecords gives.
bool TRecordsViewKx::SortByOwnOrder(TViewRecordListKx& Recs, bool InListOrder, std::vector<int>* PlaceOfRow) const {
    if (Recs.size() < 2) {
        return false;
    }
    if (FKeyedSort && SortRecordsByKeys(Recs, *FOrderByList, InListOrder, PlaceOfRow)) {
        return PlaceOfRow != nullptr;
    }
    SortRecords(Recs, FOrderByList.get(), OnCompareRecords);
    return false;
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

// No lookup values until they are computed for this showing. Without a handler there is nothing
// to compute, and no entry is made.
void TRecordsViewKx::CalcShownLookupBuffers(const TViewRecordListKx& Shown) {
    if (!OnCalcLookupBuffer) {
        return;
    }
    for (TMemoryRecordKx* Rec : Shown) {
        TMemRecViewKx* Entry = EntryOf(Rec);
        Entry->ClearLookupBuffer();
        CalcLookupBuffer(Entry);
    }
}

void TRecordsViewKx::UpdateAllLookupBuffer() {
    if (!FViewAsTreeList && !OnCalcLookupBuffer) {
        // Nothing to compute: only entries already made can hold values to clear.
        for (auto It = FMemoryViewList.begin(); !FEntries.empty() && It != FMemoryViewList.end(); ++It) {
            if (const auto Found = FEntries.find(*It); Found != FEntries.end()) {
                Found->second->ClearLookupBuffer();
            }
        }
        return;
    }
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
    // Refused before the record changes (or, for a deletion marked in the log, taken back by the list).
    if (FListWork > 0 && (Action == rlnRecAddingKx || Action == rlnRecChangingKx || Action == rlnRecDeletingKx ||
                          Action == rlnRecMarkedForDelKx)) {
        RefuseDuringViewBuild(u"The records", FDataSet);
    }
    if (Action == rlnListChangedKx) {
        FStoreObject = nullptr;
        FStore = nullptr;
    }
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
        FRecordsFollowed = false;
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
    const TListWorkScope Working(FListWork, MemTableData(), FDataSet);
    if (FViewAsTreeList || !IsRecordInFilter(MemRec, Index, nullptr)) {
        return;
    }
    const int Position = std::min(FindInsertPosition(FMemoryViewList, MemRec, -1), FMemoryViewList.Count());
    FMemoryViewList.Insert(Position, MemRec);
    FPositionHint = Position;
    if (OnCalcLookupBuffer) {
        TMemRecViewKx* Entry = EntryOf(MemRec);
        Entry->ClearLookupBuffer();
        CalcLookupBuffer(Entry);
    }
    ViewDataEvent(MemRec, Position, rlnRecAddedKx);
}

void TRecordsViewKx::RecordChangedInList(TMemoryRecordKx* MemRec, TRecordsListNotification Action) {
    if (FViewAsTreeList) {
        return;
    }
    InvalidateSortedList();
    FVisibleInListOrder = false;
    const int ListIndex = MemRec ? MemRec->Index() : -1;
    if (ListIndex < 0) {
        return;
    }
    int Old = -1;
    int New = -1;
    {
        const TListWorkScope Working(FListWork, MemTableData(), FDataSet);
        Old = PositionOfLiveRec(MemRec, ListIndex);
        // Asked before the visible list changes: a filter that raises leaves the view as it was.
        const bool Passes = IsRecordInFilter(MemRec, ListIndex, nullptr);
        if (Old >= 0) {
            FMemoryViewList.Erase(Old);
        }
        New = Passes ? PlaceVisibleRecord(MemRec, Old) : -1;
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

// Inserts a record that is out of the visible list where the view's order puts it, trying Hint
// first; a comparison that raises puts it back at Hint.
int TRecordsViewKx::PlaceVisibleRecord(TMemoryRecordKx* MemRec, int Hint) {
    int New = 0;
    try {
        New = std::min(FindInsertPosition(FMemoryViewList, MemRec, Hint), FMemoryViewList.Count());
    } catch (...) {
        if (Hint >= 0) {
            FMemoryViewList.Insert(Hint, MemRec);
        }
        throw;
    }
    FMemoryViewList.Insert(New, MemRec);
    FPositionHint = New;
    return New;
}

// Index is the position the record had in the list; the record itself is already out of it, and
// its entry goes with it (after the listeners heard of its going).
void TRecordsViewKx::RecordDeletedFromList(TMemoryRecordKx* MemRec, int Index) {
    InvalidateSortedList();
    if (!FViewAsTreeList) {
        const int Old = PositionOfLiveRec(MemRec, Index);
        if (Old >= 0) {
            FMemoryViewList.Erase(Old);
            ViewDataEvent(MemRec, Old, rlnRecDeletedKx);
        }
    }
    DropEntry(MemRec);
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
    if (FViewAsTreeList) {
        MoveTreeNode(Item);
        return;
    }
    if (!FSortOrder.empty()) {
        PlaceMovedRecord(Item);
        return;
    }
    MoveVisibleEntry(NewIndex, OldIndex);
}

// Records that tie on the sort terms follow the records-list order, so a move changes the place of
// the moved record among its ties, and only that: the records it passed keep their order among
// themselves. The visible list thus stays what the same sort gives from scratch.
void TRecordsViewKx::PlaceMovedRecord(TMemoryRecordKx* Item) {
    const int Old = IndexOfVisibleRec(Item);
    if (Old < 0) {
        return;
    }
    int New = Old;
    {
        const TListWorkScope Working(FListWork, MemTableData(), FDataSet);
        FMemoryViewList.Erase(Old);
        New = PlaceVisibleRecord(Item, Old);
    }
    if (New != Old) {
        ViewDataEvent(nullptr, -1, rlnListChangingKx);
    }
}

// Without a sort order the visible list is in record-list order around the moved record: its entry
// goes before the first entry of a record that now follows it.
void TRecordsViewKx::MoveVisibleEntry(int NewIndex, int OldIndex) {
    const int N = FMemoryViewList.Count();
    int Source = -1;
    int Destination = -1;
    int I = 0;
    if (NewIndex < OldIndex) {
        for (auto It = FMemoryViewList.begin(); It != FMemoryViewList.end(); ++It, ++I) {
            const int RecIndex = (*It)->Index();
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
            const int RecIndex = (*It)->Index();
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
