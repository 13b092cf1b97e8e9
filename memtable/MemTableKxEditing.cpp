// MemTableKxEditing.cpp: TCustomMemTableKx's part of editing: new-row defaults, posting a buffer
// into its record or a new record, cancelling, deleting, cached updates and EmptyTable.
// A posted edit reaches its record inside the record's own edit, so a refused value (a cast, a
// unique key) cancels that edit and the record keeps what it had; the dataset base then keeps the
// table in edit state with the typed values. A change that a listener refuses while it hears of it
// is taken back by the records list, so a failed post or delete leaves the rows as they were.
// Emptying, reloading, cancelling or applying the store's records is refused before anything
// changes while any view over the store is being built (a sharing table's too) or a data driver
// reads a record into it. Emptying a store a driver has read in part ends the driver's reading.
#include "memtable/MemTableKx.h"

#include "memtable/DataDriverKx.h"
#include "memtable/MemTableDataKx.h"
#include "memtable/MemoryRecordKx.h"
#include "memtable/RecordsListKx.h"
#include "memtable/RecordsViewKx.h"

#include "platform/db/DBConsts.h"
#include "platform/db/Field.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ScopeExit.h"

#include <utility>

namespace kx {

void TCustomMemTableKx::InitNewRecordValues() {
    for (TField* Field : Fields().Items()) {
        if (!Field->DefaultExpression().empty() && Field->CanModify()) {
            Field->SetAsString(Field->DefaultExpression());
        }
    }
    AssignMasterKeyToNewRecord();
    TDataSet::InitNewRecordValues();
}

void TCustomMemTableKx::BeginRecordEdit() {
    // A BeforeEdit handler may have changed the view under the cursor: an edit of no record would
    // post nowhere.
    CheckRowShown();
    RecBuf(ActiveBuffer())->NeedUpdateCalcFields = true;
    TDataSet::BeginRecordEdit();
}

void TCustomMemTableKx::BeginRecordInsert() {
    const bool Appending = RecBuf(ActiveBuffer())->BookmarkFlag == bfEOF;
    // A row appended now would end up among records the driver has still to deliver.
    if (Appending && DriverHasMoreRecords()) {
        Resync({});
        throw Exception(u"Attempt to append a record before all records have been read from DataDriver.");
    }
    if (Appending) {
        FInstantReadCurRowNum = ViewCount();
    }
}

void TCustomMemTableKx::PostRecordBuffer() {
    // A BeforePost handler that changed the view posted the row itself (a view change posts a pending
    // row first): stored again, a new row would be stored twice.
    if (State() != dsEdit && State() != dsInsert) {
        return;
    }
    // Refused as the records list would refuse it, before the row is looked for: the rows may be
    // half made then.
    MemTableData()->CheckRecordChange(State() == dsInsert ? rlnRecAddingKx : rlnRecChangingKx, false);
    TDataSet::PostRecordBuffer();
    // The row events sent while the row is stored must let a receiver read the view as it now is,
    // though the table stays in edit or insert state until the post is over.
    const bool WasStoring = std::exchange(FStoringPost, true);
    const TScopeExit Stored([this, WasStoring] { FStoringPost = WasStoring; });
    TViewUpdateGuard Bracket(*this);
    UpdateCursorPos();
    if (State() != dsEdit) {
        AddRecordFromBuffer(ActiveBuffer(), Eof());
        Bracket.Close(false);
        return;
    }
    TMemoryRecordKx* MemRec = ViewRecord(EditedRow());
    MemRec->Edit();
    try {
        CopyBufferToRecord(*RecBuf(ActiveBuffer()), MemRec);
        MemRec->Post();
    } catch (...) {
        if (MemRec->EditState() == resEditKx) {
            MemRec->Cancel();
        }
        throw;
    }
    if (!CachedUpdates()) {
        ResolveChanges(MemTableData(), -1);
    }
    FRecordPos = RowOfLiveRecord(MemRec);
    Bracket.Close(false);
}

void TCustomMemTableKx::CheckRowShown() {
    if (WindowRecordCount() == 0 || ViewCount() == 0) {
        DatabaseError(dbconsts::SDataSetEmpty, this);
    }
}

// The row of the record the active buffer was filled from, wherever the view shows it now: while it
// was edited the rows may have moved under it (a refilter, a change from a table sharing the store),
// and the cursor's row may hold another record.
int TCustomMemTableKx::EditedRow() {
    const int Row = RowOfBookmark(RecBuf(ActiveBuffer())->BookmarkData);
    if (Row < 0) {
        DatabaseError(dbconsts::SRecordNotFound, this);
    }
    FRecordPos = Row;
    return Row;
}

void TCustomMemTableKx::AddRecordFromBuffer(TRecordBuffer Buffer, bool Append) {
    TMemoryRecordKx* MemRec = FRecordsView->NewRecord();
    const bool AtEnd = Append || FRecordPos >= ViewCount();
    try {
        CopyBufferToRecord(*RecBuf(Buffer), MemRec);
        if (AtEnd) {
            FRecordsView->AddRecord(MemRec);
        } else {
            FRecordsView->InsertRecord(FRecordPos < 0 ? 0 : FRecordPos, MemRec);
        }
    } catch (...) {
        if (!MemRec->Attached()) {
            MemRec->Free();
        }
        throw;
    }
    if (!AtEnd && !CachedUpdates()) {
        try {
            ResolveChanges(MemTableData(), -1);
        } catch (...) {
            FRecordsView->CancelUpdates();
            throw;
        }
    }
    FRecordPos = RowOfLiveRecord(MemRec);
}

void TCustomMemTableKx::CancelRecordChanges() {
    TViewUpdateGuard Bracket(*this);
    if (State() == dsEdit && FRecordPos >= 0 && FRecordPos < ViewCount()) {
        TMemoryRecordKx* MemRec = ViewRecord(FRecordPos);
        if (MemRec->EditState() == resEditKx) {
            MemRec->Cancel();
        }
    }
    if (!CachedUpdates() && MemTableData()->RecordsList()->HasCachedChanges()) {
        CancelUpdates();
    }
    Bracket.Close(false);
    if (State() == dsEdit) {
        TMTRecBuf& Buf = *RecBuf(ActiveBuffer());
        Buf.UseMemRec = Buf.MemRec != nullptr;
        Buf.NeedUpdateCalcFields = true;
    }
}

void TCustomMemTableKx::DeleteCurrentRecord() {
    // As for an edit: a handler of the delete may have emptied the view.
    CheckRowShown();
    TViewUpdateGuard Bracket(*this);
    FRecordsView->DeleteRecord(FRecordPos);
    if (!CachedUpdates()) {
        try {
            ResolveChanges(MemTableData(), -1);
        } catch (...) {
            FRecordsView->CancelUpdates();
            throw;
        }
    }
    if (FRecordPos >= ViewCount()) {
        --FRecordPos;
    }
    Bracket.Close(false);
}

int TCustomMemTableKx::ResolveChanges(TMemTableDataKx* AMemTableData, int MaxErrors) {
    // The store's log is the store table's, whose driver takes each change at once without cached
    // updates: merged here, the changes would count as applied while its provider never had them.
    if (!FDataDriver && FExternalMemData && FExternalMemData->DataDriver()) {
        return ResolveThroughStoreTable(AMemTableData, MaxErrors);
    }
    if (!FDataDriver) {
        FRecordsView->MergeChangeLog();
        return 0;
    }
    // The driver reads values back into the records; the rows are shown again once, afterwards.
    TViewUpdateGuard Bracket(*this);
    const int Result = FDataDriver->ApplyUpdates(AMemTableData);
    Bracket.Close(false);
    return Result;
}

int TCustomMemTableKx::ResolveThroughStoreTable(TMemTableDataKx* AMemTableData, int MaxErrors) {
    TCustomMemTableKx* Owner = FExternalMemData;
    const bool Logged = AMemTableData->RecordsList()->HasCachedChanges();
    TViewUpdateGuard Bracket(*this);
    const int Result = Owner->ResolveChanges(AMemTableData, MaxErrors);
    Bracket.Close(false);
    // The driver read values back into the records and merged the log: the store table's rows are
    // shown again as after its own apply.
    if (Logged && Owner->Active() && Owner->State() == dsBrowse) {
        Owner->SyncCursorToActiveRecord();
        Owner->Resync({});
    }
    return Result;
}

TUpdateStatus TCustomMemTableKx::UpdateStatus() const {
    CheckActive();
    const TMTRecBuf* Buffer = ReadingBuffer();
    if (!Buffer || Buffer->RecordNumber < 0 || !Buffer->MemRec) {
        return usUnmodified;
    }
    return Buffer->MemRec->UpdateStatus();
}

int TCustomMemTableKx::ApplyUpdates(int MaxErrors) {
    CheckActive();
    // Merged, the log frees the deleted records; the driver reads values back into the others.
    MemTableData()->CheckViewsSteady(u"The change log", this);
    const int Result = ResolveChanges(MemTableData(), MaxErrors);
    SyncCursorToActiveRecord();
    Resync({});
    return Result;
}

void TCustomMemTableKx::CancelUpdates() {
    MemTableData()->CheckViewsSteady(u"The change log", this);
    FRecordsView->CancelUpdates();
    if (!Active()) {
        return;
    }
    SyncCursorToActiveRecord();
    Resync({});
}

void TCustomMemTableKx::EmptyTable() {
    if (!Active()) {
        return;
    }
    MemTableData()->CheckViewsSteady(u"The records", this);
    TViewUpdateGuard Bracket(*this);
    CheckBrowseMode();
    // The driver's rows not read yet would fill the emptied table again (a table sharing the store
    // reads on as soon as it hears of the empty): the reading ends first, and a refresh or a reopen
    // reads the provider from its first row.
    if (const TCustomMemTableKx* Reader = StoreReader()) {
        Reader->FDataDriver->SetProviderEOF(true);
    }
    ClearStoreRecords();
    ClearBuffers();
    Bracket.Close(true);
}

// A driver reloads the store; without one only this table's view is rebuilt.
void TCustomMemTableKx::CheckCanRefresh() const {
    if (FDataDriver) {
        MemTableData()->CheckViewsSteady(u"The records", this);
    }
    CheckViewSteady(u"The records");
}

// Refused where its post would be: while a driver reads a record into the store or a view over it
// is built, a row put in edit or insert could be neither posted nor (its cancel taking back the
// logged changes) cancelled, and would stay pending for a later move to post.
void TCustomMemTableKx::CheckCanEditRecord() const {
    MemTableData()->CheckRecordsSteady(false, this);
}

void TCustomMemTableKx::RefreshFromSource() {
    if (FDataDriver) {
        DisableControls();
        try {
            RefetchFromDriver();
        } catch (...) {
            EnableControls();
            throw;
        }
        EnableControls();
    }
    RefilterView();
}

void TCustomMemTableKx::RefetchFromDriver() {
    FDataDriver->RefreshReader();
    if (DriverReadsByMaster()) {
        SetDriverParamsFromMaster();
    }
    SetDataSetReader(FDataDriver->GetDataReader());
    TViewUpdateGuard Bracket(*this);
    ClearStoreRecords();
    ClearBuffers();
    MemTableData()->FetchRecords(FFetchAllOnOpen ? -1 : 1);
    Bracket.Close(false);
}

} // namespace kx
