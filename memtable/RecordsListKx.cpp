// RecordsListKx.cpp: attaching, deleting, moving and sorting records, the change log with its
// merge and cancel, and the listeners' registration. See the header for ownership and the order
// of announcements.
#include "memtable/RecordsListKx.h"

#include "gridbase/ValueRoutinesKx.h"
#include "memtable/MTDataStructKx.h"
#include "memtable/MTIndexKx.h"
#include "memtable/MemTableDataKx.h"
#include "memtable/MemoryRecordKx.h"

#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/Sort.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Unicode.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace kx {

namespace {

class TListUpdateGuard {
public:
    explicit TListUpdateGuard(TRecordsListKx& List) : FList(List) { FList.BeginUpdate(); }
    ~TListUpdateGuard() noexcept(false) {
        RunCleanup(FUncaught, [this] { FList.EndUpdate(); });
    }
    TListUpdateGuard(const TListUpdateGuard&) = delete;
    TListUpdateGuard& operator=(const TListUpdateGuard&) = delete;

private:
    TRecordsListKx& FList;
    int FUncaught = std::uncaught_exceptions();
};

class TCachedUpdatesOffGuard {
public:
    TCachedUpdatesOffGuard(TRecordsListKx& List) : FList(List), FOld(List.CachedUpdates()) {
        FList.SetCachedUpdates(false);
    }
    ~TCachedUpdatesOffGuard() { FList.SetCachedUpdates(FOld); }
    TCachedUpdatesOffGuard(const TCachedUpdatesOffGuard&) = delete;
    TCachedUpdatesOffGuard& operator=(const TCachedUpdatesOffGuard&) = delete;

private:
    TRecordsListKx& FList;
    bool FOld;
};

// A larger record would leave the slabs; values that need more move out of their record.
constexpr std::size_t MaxPlaceSize = 256 - sizeof(TMemoryRecordKx) + TRecValuesPlaceKx::MinSize;

[[noreturn]] void IndexError(int Index) {
    throw EListError(Format(u"List index out of bounds (%d)", {Index}));
}

// Announces a change the list has just taken, then runs Then (handing it on). A listener that
// raises on hearing of it (a filter handler that aborts, a grid that fails), or Then raising, must
// not leave the change stored and reported as failed: Undo takes it back, every listener then
// rebuilds from the list as it was, and the exception passes on. A listener failing again while it
// rebuilds is not reported over the first.
// An Undo that cannot take the change back everywhere raises, once it has done what it can, the
// error the user is to see instead of the refusal.
template <class TUndo, class TThen = void (*)()>
void AnnounceTaken(
    TRecordsListKx& List, TMemoryRecordKx* Rec, int Index, TRecordsListNotification Action, TUndo&& Undo,
    TThen&& Then = [] {}) {
    try {
        List.Notify(Rec, Index, Action);
        Then();
    } catch (...) {
        std::exception_ptr UndoFailure;
        try {
            Undo();
        } catch (...) {
            UndoFailure = std::current_exception();
        }
        try {
            List.Notify(nullptr, -1, rlnListChangedKx);
        } catch (...) {
        }
        if (UndoFailure) {
            std::rethrow_exception(UndoFailure);
        }
        throw;
    }
}

String MessageOfCurrentException() {
    try {
        throw;
    } catch (const Exception& E) {
        return E.Message();
    } catch (const std::exception& E) {
        return Utf8ToUtf16(E.what());
    } catch (...) {
        return u"Unknown error";
    }
}

// Called while the refusal is being handled: one error that tells both, so the user does not take
// the change for gone where the apply handlers keep it.
void RaiseIfUndoFailed(const String& UndoFailure) {
    if (!UndoFailure.empty()) {
        throw Exception(MessageOfCurrentException() + u"\nThe change could not be taken back: " + UndoFailure);
    }
}

bool SameValues(const TRecValuesKx& A, const TRecValuesKx& B) {
    if (A.Count() != B.Count()) {
        return false;
    }
    for (int I = 0; I < A.Count(); ++I) {
        if (!VariantsEqual(A.Get(I), B.Get(I))) {
            return false;
        }
    }
    return true;
}

} // namespace

// --- TRecordsListKx ---

const TClassRef& TRecordsListKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TRecordsListKx>(u"TRecordsListKx", &TComponent::StaticClass());
    return Ref;
}

TRecordsListKx::TRecordsListKx() {
    FRecList.SetLeafOwner(this);
}
// After Destroy: the records, and with them their changes, are gone.
TRecordsListKx::~TRecordsListKx() {
    TMemoryRecordKx::FreeChanges(FChanges);
}

void TRecordsListKx::Create(TComponent* AOwner) {
    auto* Store = dynamic_cast<TMemTableDataKx*>(AOwner);
    if (AOwner && !Store) {
        throw Exception(AOwner->ClassName());
    }
    TComponent::Create(nullptr);
    FMemTableData = Store;
    FIndexes.reset(New<TMTIndexesKx>(this));
}

void TRecordsListKx::Destroy() {
    for (TMemoryRecordKx* Rec : FRecList) {
        if (Rec) {
            Rec->SetUpdateIndex(-1);
        }
    }
    Clear();
    // Freed here, not with the members: the indexes refer to the records list as they go.
    FIndexes.reset();
    TComponent::Destroy();
}

TMTDataStructKx* TRecordsListKx::DataStruct() const {
    return FMemTableData ? FMemTableData->DataStruct() : nullptr;
}

int TRecordsListKx::RecValCount() const {
    const TMTDataStructKx* Struct = DataStruct();
    return Struct ? Struct->Count() : 0;
}

TMemoryRecordKx* TRecordsListKx::NewRecord() {
    if (FNewHashCode >> 48) {
        throw EListError(u"TRecordsListKx: out of record serial numbers");
    }
    const int Count = RecValCount();
    // The room the records last added need, with their calculated values and all, so that rows
    // alike fit their records and seldom move out; room for the Nulls at least; rounded so that the
    // record fills its slab block. Rows alike still differ in their texts' lengths: the room is the
    // longest need among the recent records, not the last one's, which would send every row longer
    // than the one before out of its record.
    std::size_t Needed = static_cast<std::size_t>(Count) + 2;
    if (const TMemoryRecordKx* Last = FRecList.empty() ? nullptr : FRecList.back()) {
        const std::size_t LastNeeds = Last->FData.SizeNeeded(); // walks the values: asked once
        if (LastNeeds <= MaxPlaceSize) {
            constexpr int RecentRecords = 64;
            if (LastNeeds >= FRecentNeeds || ++FRecentNeedsAge >= RecentRecords) {
                FRecentNeeds = LastNeeds;
                FRecentNeedsAge = 0;
            }
            Needed = std::max(Needed, FRecentNeeds);
        }
    } else {
        FRecentNeeds = 0;
        FRecentNeedsAge = 0;
    }
    auto* Rec = TMemoryRecordKx::Make(this, (Needed + 7) & ~std::size_t{7});
    Rec->FHashCode = FNewHashCode++;
    Rec->FData.AssignNulls(Count);
    return Rec;
}

TMemoryRecordKx* TRecordsListKx::GetRec(int Index) const {
    if (Index < 0 || Index >= Count()) {
        IndexError(Index);
    }
    return FRecList.At(Index);
}

void TRecordsListKx::AppendToLog(TMemoryRecordKx* Rec) {
    Rec->SetUpdateIndex(static_cast<int>(FDeltaList.size()));
    FDeltaList.push_back(Rec);
}

void TRecordsListKx::EmptyLogSlot(TMemoryRecordKx* Rec) {
    const int Slot = Rec->UpdateIndex();
    if (Slot >= 0 && Slot < static_cast<int>(FDeltaList.size()) && FDeltaList[static_cast<std::size_t>(Slot)] == Rec) {
        FDeltaList[static_cast<std::size_t>(Slot)] = nullptr;
    }
    Rec->SetUpdateIndex(-1);
}

TRecordsListKx::TLogStateKx TRecordsListKx::LogStateOf(const TMemoryRecordKx* Rec) const {
    return {Rec->UpdateIndex(), Rec->UpdateStatus(), FDeltaList.size()};
}

// The log slots appended since State was taken go (none of them was emptied meanwhile by anything
// but this record), and the record is in its slot again when it had one.
void TRecordsListKx::RestoreLogState(TMemoryRecordKx* Rec, const TLogStateKx& State) {
    if (Rec->UpdateIndex() != State.Slot) {
        EmptyLogSlot(Rec);
    }
    FDeltaList.resize(std::min(FDeltaList.size(), State.LogSize));
    if (State.Slot >= 0 && static_cast<std::size_t>(State.Slot) < FDeltaList.size()) {
        FDeltaList[static_cast<std::size_t>(State.Slot)] = Rec;
        Rec->SetUpdateIndex(State.Slot);
    }
    Rec->SetUpdateStatus(State.Status);
}

int TRecordsListKx::AddRecord(TMemoryRecordKx* Rec) {
    return AttachRecord(Rec, Count(), false);
}

void TRecordsListKx::InsertRecord(int Index, TMemoryRecordKx* Rec) {
    if (Index < 0 || Index > Count()) {
        IndexError(Index);
    }
    AttachRecord(Rec, Index, false);
}

int TRecordsListKx::FetchRecord(TMemoryRecordKx* Rec) {
    TCachedUpdatesOffGuard Guard(*this);
    return AttachRecord(Rec, Count(), true);
}

int TRecordsListKx::AttachRecord(TMemoryRecordKx* Rec, int Index, bool Fetching) {
    if (Rec->RecordsList() != this) {
        throw Exception(u"Record.RecordsList is not the same.");
    }
    if (Rec->Attached()) {
        throw Exception(u"The record is already attached to RecordsList.");
    }
    if (FMemTableData) {
        FMemTableData->CheckRecordChange(rlnRecAddingKx, Fetching);
    }
    Notify(Rec, Index, rlnRecAddingKx);
    bool Applied = false;
    if (!Fetching) {
        SetAutoIncValue(Rec);
        Applied = AppliesAtOnce();
        if (Applied) {
            ApplyChange(Rec, TChangeKind::Insert);
        }
    }
    const TLogStateKx Before = LogStateOf(Rec);
    FRecList.Insert(Index, Rec);
    if (FCachedUpdates) {
        Rec->SetUpdateStatus(usInserted);
        if (Rec->UpdateIndex() == -1) {
            AppendToLog(Rec);
        }
    } else {
        Rec->SetUpdateStatus(usUnmodified);
    }
    Rec->SetEditState(resBrowseKx);
    // Taken back, the record is detached again and its maker's to free.
    AnnounceTaken(*this, Rec, Index, rlnRecAddedKx, [&] {
        const String UndoFailure =
            Applied ? UnapplyValues(TChangeKind::Insert, TRecValuesKx(), Rec->CopyOf(dvvValueKx)) : String();
        FRecList.Erase(Rec->Index());
        RestoreLogState(Rec, Before);
        Rec->SetEditState(resInsertKx);
        RaiseIfUndoFailed(UndoFailure);
    });
    return Index;
}

void TRecordsListKx::PostRecordEdit(TMemoryRecordKx* Rec) {
    Notify(Rec, Rec->Index(), rlnRecChangingKx);
    const TLogStateKx Before = LogStateOf(Rec);
    bool TookOldData = false;
    if (FCachedUpdates) {
        if (Rec->UpdateStatus() == usUnmodified) {
            Rec->SetUpdateStatus(usModified);
        }
        if (Rec->UpdateIndex() == -1) {
            AppendToLog(Rec);
        }
        if (Rec->UpdateStatus() == usModified && !Rec->HasOldData() && Rec->HasEditData()) {
            TMemoryRecordKx::TChangeKx* Change = Rec->FindChange();
            Change->OldData = Change->TmpOldRecValue;
            TookOldData = true;
        }
    } else {
        ApplyChange(Rec, TChangeKind::Modify);
    }
    const bool Applied = AppliesAtOnce();
    // The values from before the edit, kept until every listener has heard of it.
    TRecValuesKx Edited;
    if (TMemoryRecordKx::TChangeKx* Change = Rec->FindChange()) {
        Edited = std::move(Change->TmpOldRecValue);
    }
    Rec->SetEditState(resBrowseKx);
    AnnounceTaken(*this, Rec, Rec->Index(), rlnRecChangedKx, [&] {
        const String UndoFailure =
            Applied && Edited.Exists() ? UnapplyValues(TChangeKind::Modify, Edited, Rec->CopyOf(dvvValueKx)) : String();
        if (Edited.Exists()) {
            Rec->FData = std::move(Edited);
        }
        if (TMemoryRecordKx::TChangeKx* Change = TookOldData ? Rec->FindChange() : nullptr) {
            Change->OldData.Reset();
        }
        RestoreLogState(Rec, Before);
        Rec->TrimChange();
        RaiseIfUndoFailed(UndoFailure);
    });
}

void TRecordsListKx::DeleteRecord(int Index) {
    TMemoryRecordKx* Rec = GetRec(Index);
    if (!FCachedUpdates) {
        PersistDeleteRecord(Index);
        return;
    }
    switch (Rec->UpdateStatus()) {
    case usDeleted:
        throw Exception(u"Can't MarkDel the Deleted record");
    case usInserted:
        // Its log slot goes with it, and comes back with it when the deletion is refused.
        PersistDeleteRecord(Index);
        return;
    case usModified:
    case usUnmodified:
        MarkDeleted(Rec);
        return;
    }
}

// A modified record keeps its old values when it is marked, so that cancelling the log brings back
// the values from before the edit, not only the record.
void TRecordsListKx::MarkDeleted(TMemoryRecordKx* Rec) {
    const TLogStateKx Before = LogStateOf(Rec);
    EmptyLogSlot(Rec);
    Rec->SetUpdateStatus(usDeleted);
    AppendToLog(Rec);
    AnnounceTaken(*this, Rec, Rec->Index(), rlnRecMarkedForDelKx, [&] { RestoreLogState(Rec, Before); });
}

void TRecordsListKx::PersistDeleteRecord(int Index) {
    TMemoryRecordKx* Rec = GetRec(Index);
    Notify(Rec, Index, rlnRecDeletingKx);
    const TLogStateKx Before = LogStateOf(Rec);
    EmptyLogSlot(Rec);
    FRecList.Erase(Index);
    // Nothing comes back from a deletion, so it is handed on once the listeners have taken it.
    AnnounceTaken(
        *this, Rec, Index, rlnRecDeletedKx,
        [&] {
            FRecList.Insert(Index, Rec);
            RestoreLogState(Rec, Before);
        },
        [&] {
            if (!FCachedUpdates) {
                ApplyChange(Rec, TChangeKind::Delete);
            }
        });
    Rec->Free();
}

void TRecordsListKx::PersistRemoveRecord(int Index) {
    TMemoryRecordKx* Rec = GetRec(Index);
    Notify(Rec, Index, rlnRecDeletingKx);
    FDeletedList.push_back(Rec);
    FRecList.Erase(Index);
    Notify(Rec, Index, rlnRecDeletedKx);
}

void TRecordsListKx::RemoveLeavingHole(int Index) {
    TMemoryRecordKx* Rec = FRecList.At(Index);
    Notify(Rec, Index, rlnRecDeletingKx);
    FDeletedList.push_back(Rec);
    FRecList.Set(Index, nullptr);
    Notify(Rec, Index, rlnRecDeletedKx);
}

bool TRecordsListKx::AppliesAtOnce() const {
    return !FCachedUpdates && FMemTableData && FMemTableData->AnyApplyUpdatesHandler();
}

// The shadow store's log holds the one change with its values before and after, which is what an
// apply handler expects to find in cached-update mode. Without a handler nobody would read it and
// the values would come back unchanged, so no shadow is made.
void TRecordsListKx::ApplyChange(TMemoryRecordKx* Rec, TChangeKind Kind) {
    if (!FMemTableData || !FMemTableData->AnyApplyUpdatesHandler()) {
        return;
    }
    const TRecValuesKx Before = Kind == TChangeKind::Insert ? TRecValuesKx() : Rec->CopyOf(dvvOldestValue);
    const TRecValuesKx After = Kind == TChangeKind::Delete ? TRecValuesKx() : Rec->CopyOf(dvvValueKx);
    if (SettleOwedUndo(Kind, Before, After)) {
        return;
    }
    TRecValuesKx Back = ApplyValues(Kind, Before, After);
    if (Kind != TChangeKind::Delete) {
        Rec->FData = std::move(Back);
    }
}

TRecValuesKx TRecordsListKx::ApplyValues(TChangeKind Kind, const TRecValuesKx& Before, const TRecValuesKx& After) {
    auto* Shadow = New<TMemTableDataShadowKx>(FMemTableData);
    TRecValuesKx Back;
    try {
        TRecordsListKx* Shadows = Shadow->RecordsList();
        Shadows->SetCachedUpdates(true);
        TMemoryRecordKx* ShadowRec = Shadows->NewRecord();
        try {
            if (Kind == TChangeKind::Insert) {
                ShadowRec->FData = After;
                ShadowRec->Post();
            } else {
                ShadowRec->FData = Before;
                Shadows->FetchRecord(ShadowRec);
            }
        } catch (...) {
            if (!ShadowRec->Attached()) {
                ShadowRec->Free();
            }
            throw;
        }
        if (Kind == TChangeKind::Modify) {
            ShadowRec->Edit();
            ShadowRec->FData = After;
            ShadowRec->Post();
        } else if (Kind == TChangeKind::Delete) {
            Shadows->DeleteRecord(0);
        }
        FMemTableData->NotifyApplyUpdates(Shadow);
        if (Kind != TChangeKind::Delete) {
            Back = ShadowRec->CopyOf(dvvValueKx);
        }
    } catch (...) {
        Shadow->Free();
        throw;
    }
    Shadow->Free();
    return Back;
}

struct TRecordsListKx::TOwedUndoKx {
    TChangeKind Kind;
    TRecValuesKx Before;
    TRecValuesKx After;
};

void TRecordsListKx::HandBack(const TOwedUndoKx& Change) {
    ApplyValues(Change.Kind == TChangeKind::Insert ? TChangeKind::Delete : TChangeKind::Modify, Change.After,
                Change.Before);
}

String TRecordsListKx::UnapplyValues(TChangeKind Kind, const TRecValuesKx& Before, const TRecValuesKx& After) {
    auto Change = std::make_unique<TOwedUndoKx>(TOwedUndoKx{Kind, Before, After});
    try {
        HandBack(*Change);
        return String();
    } catch (...) {
        FOwedUndo = std::move(Change);
        return MessageOfCurrentException();
    }
}

bool TRecordsListKx::IsOwedChange(TChangeKind Kind, const TRecValuesKx& Before, const TRecValuesKx& After) const {
    return FOwedUndo && FOwedUndo->Kind == Kind && SameValues(FOwedUndo->Before, Before) &&
           SameValues(FOwedUndo->After, After);
}

void TRecordsListKx::HandBackOwedUndo() {
    try {
        HandBack(*FOwedUndo);
    } catch (...) {
        throw Exception(u"An earlier change could not be taken back: " + MessageOfCurrentException());
    }
    FOwedUndo.reset();
}

// While the handlers keep a change the list took back, handing them another would widen the gap,
// and the same change again (a retried post) would be stored twice.
bool TRecordsListKx::SettleOwedUndo(TChangeKind Kind, const TRecValuesKx& Before, const TRecValuesKx& After) {
    if (!FOwedUndo) {
        return false;
    }
    if (IsOwedChange(Kind, Before, After)) {
        FOwedUndo.reset();
        return true;
    }
    HandBackOwedUndo();
    return false;
}

// A change posted again with cached updates on is logged, not handed on: the apply of the log is
// where it would reach the handlers a second time.
TMemoryRecordKx* TRecordsListKx::SettleOwedUndoWithLog() {
    if (!FOwedUndo) {
        return nullptr;
    }
    for (TMemoryRecordKx* Rec : FDeltaList) {
        if (Rec == nullptr) {
            continue;
        }
        const TUpdateStatus Status = Rec->UpdateStatus();
        if (Status != usInserted && Status != usModified) {
            continue;
        }
        const TChangeKind Kind = Status == usInserted ? TChangeKind::Insert : TChangeKind::Modify;
        const TRecValuesKx Before = Kind == TChangeKind::Insert ? TRecValuesKx() : Rec->CopyOf(dvvOldestValue);
        if (IsOwedChange(Kind, Before, Rec->CopyOf(dvvValueKx))) {
            FOwedUndo.reset();
            Rec->MergeChanges();
            return Rec;
        }
    }
    HandBackOwedUndo();
    return nullptr;
}

void TRecordsListKx::Move(int CurIndex, int NewIndex) {
    if (CurIndex == NewIndex) {
        return;
    }
    TMemoryRecordKx* Rec = GetRec(CurIndex);
    if (NewIndex < 0 || NewIndex >= Count()) {
        IndexError(NewIndex);
    }
    FRecList.Move(CurIndex, NewIndex);
    RecordMoved(Rec, CurIndex, NewIndex);
}

void TRecordsListKx::RecordMoved(TMemoryRecordKx* Item, int OldIndex, int NewIndex) {
    if (FIndexes) {
        FIndexes->RecordMoved(Item, OldIndex, NewIndex);
    }
    if (FMemTableData) {
        FMemTableData->RecordMoved(Item, OldIndex, NewIndex);
    }
}

void TRecordsListKx::SortData(const TCompareRecords& Compare, TObject* ParamSort) {
    if (Count() > 1) {
        QuickSort(0, Count() - 1, Compare, ParamSort);
    }
    Notify(nullptr, -1, rlnListChangedKx);
}

void TRecordsListKx::QuickSort(int L, int R, const TCompareRecords& Compare, TObject* ParamSort) {
    if (L >= R) {
        return;
    }
    // On a copy of the records, so that a comparison that raises leaves the list as it was, and so
    // that positions read during the sort are those from before it.
    std::vector<TMemoryRecordKx*> Recs = FRecList.ToVector();
    QuickSortRange(
        L, R,
        [&](int I, int J) {
            return Compare(Recs[static_cast<std::size_t>(I)], Recs[static_cast<std::size_t>(J)], ParamSort);
        },
        [&](int I, int J) { std::swap(Recs[static_cast<std::size_t>(I)], Recs[static_cast<std::size_t>(J)]); });
    FRecList.Assign(Recs);
}

void TRecordsListKx::FreeDeletedRecords() {
    std::vector<TMemoryRecordKx*> Deleted;
    Deleted.swap(FDeletedList);
    for (TMemoryRecordKx* Rec : Deleted) {
        Rec->Free();
    }
}

void TRecordsListKx::Clear() {
    // What fills the list again is read from the source: nothing is owed to it any more.
    FOwedUndo.reset();
    FDeltaList.clear();
    // Destroy of a list whose Create refused its owner comes here without indexes.
    for (int I = 0; FIndexes && I < FIndexes->Count(); ++I) {
        FIndexes->GetItem(I)->ClearIndex();
    }
    FreeDeletedRecords();
    TActiveRecordsKx Records;
    Records.Swap(FRecList);
    // Listeners (views) drop their entries for these records before the records go, so no view
    // ever holds a pointer to a freed record.
    Notify(nullptr, -1, rlnListChangedKx);
    for (TMemoryRecordKx* Rec : Records) {
        Rec->SetUpdateIndex(-1);
        TRecordsListTrackerKx::Place(Rec, nullptr, 0);
        Rec->Free();
    }
    Records.Abandon();
}

void TRecordsListKx::SetAutoIncValue(TMemoryRecordKx* Rec) {
    if (FMemTableData) {
        FMemTableData->AssignAutoIncValues(Rec);
    }
}

void TRecordsListKx::MergeChangeLog() {
    if (FDeltaList.empty()) {
        return;
    }
    if (FDeltaList.size() == 1) {
        if (TMemoryRecordKx* Rec = FDeltaList.front()) {
            Rec->MergeChanges();
        }
        FreeDeletedRecords();
        FDeltaList.clear();
        return;
    }
    {
        TListUpdateGuard Guard(*this);
        MergeLogSlots();
        std::vector<TMemoryRecordKx*> Records = FRecList.ToVector();
        if (std::erase(Records, nullptr) > 0) {
            FRecList.Assign(Records);
        }
        FDeltaList.clear();
    }
    // After the listeners heard of the merge (the guard's end), as for cancelled inserts.
    FreeDeletedRecords();
}

void TRecordsListKx::MergeLogSlots() {
    for (std::size_t Slot = 0; Slot < FDeltaList.size(); ++Slot) {
        TMemoryRecordKx* Rec = FDeltaList[Slot];
        if (!Rec || Rec->UpdateStatus() == usUnmodified) {
            continue;
        }
        if (Rec->UpdateStatus() == usDeleted) {
            RemoveLeavingHole(Rec->Index());
        }
        Rec->DropChange();
    }
}

// The cancelled inserts are freed only after the listeners heard of the change: a view keeps
// entries by record, and drops them while the records still exist.
void TRecordsListKx::CancelUpdates() {
    std::vector<TMemoryRecordKx*> Dropped;
    for (int I = Count() - 1; I >= 0; --I) {
        if (TMemoryRecordKx* Rec = CancelRecord(I)) {
            Dropped.push_back(Rec);
        }
    }
    FDeltaList.clear();
    auto FreeDropped = [&Dropped] {
        for (TMemoryRecordKx* Rec : Dropped) {
            Rec->Free();
        }
    };
    try {
        Notify(nullptr, -1, rlnListChangedKx);
    } catch (...) {
        FreeDropped();
        throw;
    }
    FreeDropped();
}

// A modified record without old values (its status set directly) keeps its values and leaves the
// log like any other, so the records before it are still cancelled. Gives a cancelled insert,
// which has left the list and is the caller's to free.
TMemoryRecordKx* TRecordsListKx::CancelRecord(int Index) {
    TMemoryRecordKx* Rec = FRecList.At(Index);
    switch (Rec->UpdateStatus()) {
    case usUnmodified:
        return nullptr;
    case usInserted:
        EmptyLogSlot(Rec);
        FRecList.Erase(Index);
        return Rec;
    case usModified:
    case usDeleted:
        if (Rec->HasOldData()) {
            Rec->FData = std::move(Rec->FindChange()->OldData);
        }
        Rec->SetUpdateStatus(usUnmodified);
        Rec->SetUpdateIndex(-1);
        return nullptr;
    }
    return nullptr;
}

void TRecordsListKx::CleanupChangedRecs() {
    FreeDeletedRecords();
    std::erase(FDeltaList, nullptr);
    for (std::size_t Slot = 0; Slot < FDeltaList.size(); ++Slot) {
        FDeltaList[Slot]->SetUpdateIndex(static_cast<int>(Slot));
    }
}

void TRecordsListKx::EndUpdate() {
    if (FUpdateCount == 0) {
        return;
    }
    --FUpdateCount;
    if (FUpdateCount == 0) {
        Notify(nullptr, -1, rlnListChangedKx);
    }
}

void TRecordsListKx::Notify(TMemoryRecordKx* MemRec, int Index, TRecordsListNotification Action) {
    // Before any index or listener (a held notice too): one that heard of the change first would keep
    // it. A record joining is checked where it is known whether a driver reads it on.
    if (FMemTableData && Action != rlnRecAddingKx) {
        FMemTableData->CheckRecordChange(Action, false);
    }
    if (FUpdateCount > 0) {
        return;
    }
    if (FIndexes) {
        FIndexes->UpdateRecordInIndexes(MemRec, Index, Action);
    }
    if (FMemTableData) {
        FMemTableData->RecordsListNotify(MemRec, Index, Action);
    }
}

void TRecordsListKx::CheckInvariants() const {
    FRecList.CheckInvariants();
    int I = 0;
    for (const TMemoryRecordKx* Rec : FRecList) {
        if (!Rec || Rec->Index() != I++ || Rec->RecordsList() != this) {
            AssertionFailed(Format(u"TRecordsListKx: record at %d is misplaced", {I - 1}));
        }
    }
    for (std::size_t Slot = 0; Slot < FDeltaList.size(); ++Slot) {
        const TMemoryRecordKx* Rec = FDeltaList[Slot];
        if (!Rec) {
            continue;
        }
        const bool Listed = Rec->Index() >= 0;
        if (Rec->UpdateIndex() != static_cast<int>(Slot) || !Listed) {
            AssertionFailed(Format(u"TRecordsListKx: change-log slot %d is broken", {static_cast<int>(Slot)}));
        }
    }
}

// --- TRecordsListNotificatorKx ---

const TClassRef& TRecordsListNotificatorKx::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TRecordsListNotificatorKx>(u"TRecordsListNotificatorKx", &TComponent::StaticClass());
    return Ref;
}

void TRecordsListNotificatorKx::Destroy() {
    SetDataObject(nullptr);
    TComponent::Destroy();
}

void TRecordsListNotificatorKx::SetDataObject(TComponent* Value) {
    if (Value == FDataObject) {
        return;
    }
    DataEvent(nullptr, -1, rlnListChangingKx);
    if (FDataObject) {
        if (auto* Source = dynamic_cast<INotificatorSourceKx*>(FDataObject)) {
            Source->RemoveNotificator(this);
        }
        FDataObject->RemoveFreeNotification(this);
    }
    if (Value) {
        if (auto* Source = dynamic_cast<INotificatorSourceKx*>(Value)) {
            Source->AddNotificator(this);
        }
        // Any remembered component is watched, so that its end never leaves a dangling pointer.
        Value->FreeNotification(this);
    }
    FDataObject = Value;
    DataEvent(nullptr, -1, rlnListChangedKx);
}

void TRecordsListNotificatorKx::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FDataObject) {
        SetDataObject(nullptr);
    }
}

int TRecordsListNotificatorKx::DoFetchRecords(int Count) {
    return OnFetchRecords ? OnFetchRecords(Count) : 0;
}

void TRecordsListNotificatorKx::AfterDataEvent(TMemoryRecordKx* MemRec, int Index, TRecordsListNotification Action) {
    if (OnAfterDataEvent) {
        OnAfterDataEvent(MemRec, Index, Action);
    }
}

void TRecordsListNotificatorKx::DataEvent(TMemoryRecordKx* MemRec, int Index, TRecordsListNotification Action) {
    if (OnDataEvent) {
        OnDataEvent(MemRec, Index, Action);
    }
    switch (Action) {
    case rlnRecAddedKx:
        RecordAdded(MemRec, Index);
        break;
    case rlnRecChangedKx:
        RecordChanged(MemRec, Index);
        break;
    case rlnRecDeletedKx:
        RecordDeleted(MemRec, Index);
        break;
    case rlnListChangedKx:
        RecordListChanged();
        break;
    default:
        break;
    }
}

void TRecordsListNotificatorKx::RecordMoved(TMemoryRecordKx* Item, int OldIndex, int NewIndex) {
    if (OnRecordMoved) {
        OnRecordMoved(Item, OldIndex, NewIndex);
    }
}

void TRecordsListNotificatorKx::StructChanged(TMemTableDataKx* AMemTableData) {
    if (OnStructChanged) {
        OnStructChanged(AMemTableData);
    }
}

void TRecordsListNotificatorKx::DoApplyUpdates(TMemTableDataKx* AMemTableData) {
    if (OnApplyUpdates) {
        OnApplyUpdates(AMemTableData);
    }
}

} // namespace kx
