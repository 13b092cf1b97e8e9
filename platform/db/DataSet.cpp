// DataSet.cpp: TDataSet's state machine, editing and events. The buffer window, navigation and
// data events are in DataSetBuffers.cpp; field lookups and values by name in DataSetFields.cpp.
#include "platform/db/DataSet.h"

#include "platform/db/DBConsts.h"
#include "platform/db/DataLink.h"
#include "platform/db/Field.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/FieldTypes.h"
#include "platform/rtl/Variant.h"

namespace kx {

namespace {

// A persistent field may differ from its definition only where the platform's field classes
// stand for several types.
bool FieldTypesCompatible(TFieldType FieldType, TFieldType DefType) {
    // Equal types pass at once; otherwise the pair must be listed below, in either order. The
    // pairs do not chain: ftString goes with both ftFixedChar and ftGuid, yet an ftFixedChar field
    // on an ftGuid definition is refused.
    if (FieldType == DefType) {
        return true;
    }
    auto Either = [&](TFieldType A, TFieldType B) {
        return (FieldType == A && DefType == B) || (FieldType == B && DefType == A);
    };
    return Either(ftInteger, ftAutoInc) || Either(ftString, ftFixedChar) || Either(ftWideString, ftFixedWideChar) ||
           Either(ftString, ftGuid) || Either(ftMemo, ftFmtMemo) || Either(ftBlob, ftTypedBinary);
}

} // namespace

const TClassRef& TDataSet::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TDataSet>(u"TDataSet", &TComponent::StaticClass());
    return Ref;
}

void TDataSet::Create(TComponent* AOwner) {
    TComponent::Create(AOwner);
    FFields = std::make_unique<TFields>(this);
    FAggFields = std::make_unique<TFields>(this);
}

void TDataSet::BeforeDestruction() {
    TComponent::BeforeDestruction();
}

void TDataSet::Destroy() {
    // Closing calls the descendant's hooks, which still exist: Destroy runs before any C++
    // destructor. csDestroying suppresses the close events.
    if (Active()) {
        SetActive(false);
    }
    // The loop ends because each source leaves FDataSources when its dataset becomes nullptr.
    // Taking the last one each time avoids stepping through a list that shrinks underneath; the
    // two field loops below work the same way.
    while (!FDataSources.empty()) {
        FDataSources.back()->SetDataSet(nullptr);
    }
    while (FFields->Count() > 0) {
        FFields->Fields(FFields->Count() - 1)->SetDataSet(nullptr);
    }
    while (FAggFields->Count() > 0) {
        FAggFields->Fields(FAggFields->Count() - 1)->SetDataSet(nullptr);
    }
    // Freed here, not with the members: the definitions talk to their dataset as they go, and the
    // derived parts of it are gone by the time members are destroyed.
    FFieldDefs.reset();
    TComponent::Destroy();
}

// The lazily made parts keep the dataset they serve as a writable pointer, as when made eagerly.
TFieldDefs& TDataSet::FieldDefs() const {
    if (!FFieldDefs) {
        FFieldDefs.reset(New<TFieldDefs>(const_cast<TDataSet*>(this)));
    }
    return *FFieldDefs;
}

TFieldDefList& TDataSet::FieldDefList() const {
    if (!FFieldDefList) {
        FFieldDefList = std::make_unique<TFieldDefList>(const_cast<TDataSet*>(this));
    }
    return *FFieldDefList;
}

TFieldList& TDataSet::FieldList() const {
    if (!FFieldList) {
        FFieldList = std::make_unique<TFieldList>(const_cast<TDataSet*>(this));
    }
    return *FFieldList;
}

// Climbs from detail to master: this dataset's source, then that source's dataset, and so on. The
// null test comes first, so asking about a null source answers false.
bool TDataSet::IsLinkedTo(const TDataSource* ADataSource) const {
    const TDataSet* Current = this;
    while (Current) {
        const TDataSource* Source = Current->DataSource();
        if (!Source) {
            return false;
        }
        if (Source == ADataSource) {
            return true;
        }
        Current = Source->DataSet();
    }
    return false;
}

// --- Opening and closing ---

void TDataSet::Loaded() {
    TComponent::Loaded();
    AfterLoading();
}

void TDataSet::AfterLoading() {
    if (FStreamedActive) {
        // Cleared before the open, so that an open that raises leaves no stale request behind.
        FStreamedActive = false;
        SetActive(true);
    }
}

void TDataSet::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove) {
        ComponentRemoved(AComponent);
    }
}

void TDataSet::SetActive(bool Value) {
    // While the component is being read from a stream, its other properties may not be set yet, so
    // the wish is noted and AfterLoading carries it out.
    if (ComponentState().Contains(csReading)) {
        FStreamedActive = Value;
        return;
    }
    // Active() is false in dsOpening too, so a close asked for in that state returns here without
    // doing anything.
    if (Value == Active()) {
        return;
    }
    if (Value) {
        FireEvent(BeforeOpen);
        try {
            OpenCursorData(false);
        } catch (...) {
            // If the store failed to open, FInternalOpenComplete is still false and
            // OpenCursorComplete takes the half-made open back to dsInactive before the error goes
            // on to the caller.
            if (FState != dsOpening) {
                OpenCursorComplete();
            }
            throw;
        }
        // A state still at dsOpening means the open has not finished, so neither browse state nor
        // AfterOpen may come yet.
        if (FState != dsOpening) {
            OpenCursorComplete();
        }
        return;
    }
    const bool Destroying = ComponentState().Contains(csDestroying);
    if (!Destroying) {
        FireEvent(BeforeClose);
    }
    // The state changes before the cursor closes, so whoever receives deUpdateState already sees
    // an inactive dataset, while the rows are not torn down until CloseCursor.
    SetState(dsInactive);
    CloseCursor();
    if (!Destroying) {
        FireEvent(AfterClose);
    }
}

void TDataSet::OpenCursorData(bool InfoOnly) {
    if (InfoOnly) {
        BuildFieldDefinitions();
        return;
    }
    if (FState != dsOpening) {
        DoInternalOpen();
    }
}

// A closed dataset is opened for information and closed again through CloseCursor, without
// SetState or any open or close event; an open cursor is left open. Marking the definitions
// updated comes last, so a failed build does not count as up to date.
void TDataSet::InitFieldDefs() {
    if (CursorIsOpen()) {
        BuildFieldDefinitions();
    } else {
        OpenCursorData(true);
        CloseCursor();
    }
    FieldDefs().SetUpdated(true);
}

void TDataSet::DoInternalOpen() {
    // Taken before OpenRecordStore: no field objects at this point means that the dataset works
    // with default fields rather than persistent ones.
    FDefaultFields = FFields->Count() == 0;
    FInternalOpenComplete = false;
    OpenRecordStore();
    // From here on the open counts as done: OpenCursorComplete goes to browse state instead of
    // rolling back, and CloseCursor calls CloseCursorData even if CursorIsOpen() answers false.
    FInternalOpenComplete = true;
    UpdateBufferCount();
    FBOF = true;
}

void TDataSet::OpenCursorComplete() {
    if (!FInternalOpenComplete) {
        SetState(dsInactive);
        CloseCursor();
        return;
    }
    SetState(dsBrowse);
    FireEvent(AfterOpen);
    if (!IsEmpty()) {
        FireEvent(AfterScroll);
    }
}

void TDataSet::CloseCursor() {
    // The row list is emptied first, while the descendant's cursor is still there. CloseCursor may
    // also run after a failed or information-only open, hence the test before CloseCursorData.
    SetBufListSize(0);
    if (CursorIsOpen() || FInternalOpenComplete) {
        FInternalOpenComplete = false;
        CloseCursorData();
    }
    FBufferCount = 0;
    FRecordCount = 0;
    FActiveRecord = 0;
    FCurrentRecord = -1;
    FBOF = false;
    FEOF = false;
}

void TDataSet::CheckActive() const {
    if (FState == dsInactive) {
        DatabaseError(dbconsts::SDataSetClosed, this);
    }
}

void TDataSet::CheckInactive() const {
    if (FState == dsInactive) {
        return;
    }
    DatabaseError(dbconsts::SDataSetOpen, this);
}

void TDataSet::SetState(TDataSetState Value) {
    if (Value == FState) {
        return;
    }
    FState = Value;
    // Every real state change forgets the modified mark, and does so before the event, so
    // receivers see the new state with Modified() false. Setting the same state again keeps the
    // mark and sends nothing.
    FModified = false;
    DataEvent(deUpdateState, 0);
}

// Unlike SetState this leaves FModified alone, so an edit in progress survives the detour. The
// caller keeps the returned state and must restore it on the error path as well, as RunCalcFields
// does.
TDataSetState TDataSet::SetTempState(TDataSetState Value) {
    const TDataSetState Old = FState;
    FState = Value;
    return Old;
}

void TDataSet::RestoreState(TDataSetState Value) {
    FState = Value;
}

// --- Fields ---

void TDataSet::CreateFieldObjects() {
    TFieldDefList& Defs = FieldDefList();
    Defs.Update();
    for (int I = 0; I < Defs.Count(); ++I) {
        TFieldDef* Def = Defs.FieldDefs(I);
        // A definition of unknown type has no field class to make, unless it is an internally
        // calculated one.
        if (Def->DataType() == ftUnknown && !Def->InternalCalcField()) {
            continue;
        }
        if (Def->Attributes().Contains(faHiddenCol)) {
            continue;
        }
        Def->CreateField(this, Defs.Names(I));
    }
}

void TDataSet::DestroyFields() {
    // Default fields are owned by the dataset; persistent ones by whoever made them.
    for (int I = FFields->Count() - 1; I >= 0; --I) {
        TField* Field = FFields->Fields(I);
        if (Field->Owner() == this) {
            Field->Free();
        }
    }
}

const TClassRef& TDataSet::GetFieldClass(TFieldType FieldType) const {
    const TClassRef* Class = DefaultFieldClass(FieldType);
    if (!Class) {
        DatabaseErrorFmt(dbconsts::SUnknownFieldType, {FieldTypeName(FieldType)}, this);
    }
    return *Class;
}

// Sets each field's number: 0 when unbound, -1 for calculated and lookup fields, the definition's
// own number for stored ones. It also recounts what GetCalcFields tests, so two calculated fields
// and one lookup field give FCalcFieldCount 3. A missing or incompatible definition raises at that
// field, leaving the later ones unbound by this call.
void TDataSet::BindFields(bool Binding) {
    FCalcFieldCount = 0;
    FInternalCalcFields = false;
    for (int I = 0; I < FFields->Count(); ++I) {
        TField* Field = FFields->Fields(I);
        if (!Binding) {
            Field->Bind(false);
            Field->SetFieldNo(0);
            continue;
        }
        if (Field->FieldKind() == fkCalculated || Field->FieldKind() == fkLookup) {
            Field->SetFieldNo(-1);
            ++FCalcFieldCount;
        } else if (Field->FieldKind() == fkData || Field->FieldKind() == fkInternalCalc) {
            const int DefIndex = FieldDefs().IndexOf(Field->FieldName());
            if (DefIndex < 0) {
                DatabaseErrorFmt(dbconsts::SFieldNotFound, {Field->DisplayName()}, this);
            }
            TFieldDef* Def = FieldDefs().Items(DefIndex);
            if (!FieldTypesCompatible(Field->DataType(), Def->DataType())) {
                DatabaseErrorFmt(
                    dbconsts::SFieldTypeMismatch,
                    {Field->DisplayName(), FieldTypeName(Field->DataType()), FieldTypeName(Def->DataType())}, this);
            }
            Field->SetFieldNo(Def->FieldNo());
            if (Def->InternalCalcField() || Field->FieldKind() == fkInternalCalc) {
                FInternalCalcFields = true;
            }
        }
        Field->Bind(true);
    }
    FieldList().SetUpdated(false);
}

void TDataSet::RunCalcFields(TRecordBuffer Buffer) {
    // Field reads and writes depend on the state, so dsCalcFields must be in force during the
    // calculation and must end even when a handler raises; otherwise the dataset would be stuck in
    // it.
    const TDataSetState Saved = SetTempState(dsCalcFields);
    try {
        CalculateFieldValues(Buffer);
    } catch (...) {
        RestoreState(Saved);
        throw;
    }
    RestoreState(Saved);
}

void TDataSet::CalculateFieldValues(TRecordBuffer Buffer) {
    FCalcBuffer = Buffer;
    // In dsInternalCalc the old values and lookups are left as they are and just the event fires.
    // Otherwise the order matters: clearing first drops the values of the previous calculation,
    // and lookups come before OnCalcFields so that a handler can use them.
    if (FState != dsInternalCalc) {
        ClearCalculatedValues(Buffer);
        for (TField* Field : FFields->Items()) {
            if (Field->FieldKind() == fkLookup) {
                Field->CalcLookupValue();
            }
        }
    }
    FireEvent(OnCalcFields);
}

Variant TDataSet::AggregateFieldValue(TField* Field) {
    return Null();
}

void TDataSet::ResetAggregateField(TField* Field) {
    if (Active()) {
        DataEvent(deDataSetChange, 0);
    }
}

bool TDataSet::GetFieldData(TField* Field, Variant& Value) {
    return false;
}

bool TDataSet::GetFieldData(TField* Field, Variant& Value, bool NativeFormat) {
    // The format flag is dropped, so a descendant that overrides the two-argument overload serves
    // both. The storing overloads below funnel into one in the same way.
    return GetFieldData(Field, Value);
}

void TDataSet::StoreFieldData(TField* Field, const Variant& Value) {}

void TDataSet::StoreFieldData(TField* Field, const Variant& Value, bool NativeFormat) {
    StoreFieldData(Field, Value);
}

void TDataSet::StoreFieldData(TField* Field, Variant&& Value) {
    // The cast names the const overload explicitly, so this one cannot call itself.
    StoreFieldData(Field, static_cast<const Variant&>(Value));
}

TStream* TDataSet::CreateBlobStream(TField* Field, TBlobStreamMode Mode) {
    return nullptr;
}

void TDataSet::CheckFieldWritable(TField* Field) const {
    if (!dsWriteModes.Contains(FState)) {
        DatabaseError(dbconsts::SNotEditing, this);
    }
    // Read-only matters for stored fields alone, so calculated and lookup fields can be filled
    // whatever their flag. In dsSetKey and dsFilter the value is a search or filter value, not a
    // change to the record, so read-only fields accept it too.
    const bool Stored = Field->FieldKind() == fkData || Field->FieldKind() == fkInternalCalc;
    if (Stored && Field->ReadOnly() && FState != dsSetKey && FState != dsFilter) {
        DatabaseErrorFmt(dbconsts::SFieldReadOnly, {Field->DisplayName()});
    }
}

void TDataSet::CheckRequiredFields() {
    for (TField* Field : FFields->Items()) {
        if (Field->Required() && !Field->ReadOnly() && Field->FieldKind() == fkData && Field->IsNull()) {
            // The focus moves before the raise, so the user lands on the first empty field.
            // Read-only fields were skipped above, as the user could not fill them.
            Field->FocusControl();
            DatabaseErrorFmt(dbconsts::SFieldRequired, {Field->DisplayName()});
        }
    }
}

// --- Editing ---

void TDataSet::DoOperation(void (TDataSet::*Operation)(), const TDataSetErrorEvent& ErrorEvent) {
    // Each pass puts the cursor back on the active row, since a failed try may have moved it.
    // Without a handler the action stays daFail and the error goes on; daAbort ends through
    // Abort(); any other action tries again. A post that fails twice and is retried runs
    // PostRecordBuffer three times, but Post fires AfterPost once.
    for (;;) {
        try {
            UpdateCursorPos();
            (this->*Operation)();
            return;
        } catch (EDatabaseError& E) {
            TDataAction Action = daFail;
            if (ErrorEvent) {
                ErrorEvent(this, E, Action);
            }
            if (Action == daFail) {
                throw;
            }
            if (Action == daAbort) {
                Abort();
            }
        }
    }
}

void TDataSet::InitRecordBuffer(TRecordBuffer Buffer) {
    ClearRecordBuffer(Buffer);
    ClearCalculatedValues(Buffer);
    // Insert and Append may replace this flag with bfBOF or bfEOF. With none of the three is the
    // row bfCurrent, so GetBookmark answers empty for a new row.
    WriteBookmarkFlag(Buffer, bfInserted);
}

void TDataSet::InitNewRecordValues() {
    FireEvent(OnNewRecord);
}

void TDataSet::PostRecordBuffer() {
    CheckRequiredFields();
}

void TDataSet::Edit() {
    if (FState == dsEdit || FState == dsInsert) {
        return;
    }
    // A closed dataset has no rows either; it goes to Insert, whose CheckBrowseMode raises the
    // closed-dataset error.
    if (FRecordCount == 0) {
        Insert();
        return;
    }
    CheckBrowseMode();
    if (!CanModify()) {
        DatabaseError(dbconsts::SDataSetReadOnly, this);
    }
    CheckCanEditRecord();
    FireEvent(BeforeEdit);
    // Runs before SetState, so a refused edit leaves the dataset browsing.
    DoOperation(&TDataSet::BeginRecordEdit, OnEditError);
    GetCalcFields(ActiveBuffer());
    SetState(dsEdit);
    DataEvent(deRecordChange, 0);
    FireEvent(AfterEdit);
}

bool TDataSet::BeginInsertAppend() {
    CheckBrowseMode();
    if (!CanModify()) {
        DatabaseError(dbconsts::SDataSetReadOnly, this);
    }
    CheckCanEditRecord();
    FireEvent(BeforeInsert);
    return FireBeforeScroll();
}

bool TDataSet::FireBeforeScroll() {
    FireEvent(BeforeScroll);
    return Active();
}

void TDataSet::EndInsertAppend() {
    // The state must be dsInsert before the defaults and OnNewRecord, because field writes are
    // refused outside the write modes.
    SetState(dsInsert);
    try {
        InitNewRecordValues();
    } catch (...) {
        UpdateCursorPos();
        SetState(dsBrowse);
        Resync({});
        throw;
    }
    // Default values do not count as user changes. An insert nobody touched is therefore
    // cancelled, not posted, when CheckBrowseMode ends it.
    FModified = false;
    DataEvent(deDataSetChange, 0);
    FireEvent(AfterInsert);
    FireEvent(AfterScroll);
}

void TDataSet::Insert() {
    if (!BeginInsertAppend()) {
        return;
    }
    UpdateCursorPos();
    const bool HadRecords = FRecordCount > 0;
    // The scratch buffer becomes the new row at the active index; rows below move down.
    MoveBuffer(FRecordCount, FActiveRecord);
    const TRecordBuffer Buffer = ActiveBuffer();
    InitRecordBuffer(Buffer);
    if (!HadRecords) {
        WriteBookmarkFlag(Buffer, bfBOF);
    } else {
        // The new row stands before the record now below it, which is where the cursor goes back to.
        TBookmark Next;
        CopyBookmarkData(FBuffers[FActiveRecord + 1], Next);
        StoreBookmarkData(Buffer, Next);
        FEOF = false;
    }
    // With room for 5 rows, 3 filled and row 1 active, the scratch at index 3 moves to 1, old rows
    // 1 and 2 become 2 and 3, and the count grows to 4. In a full window the last row has become
    // the scratch, so the count stays.
    if (FRecordCount < FBufferCount) {
        ++FRecordCount;
    }
    FCurrentRecord = -1;
    BeginRecordInsert();
    EndInsertAppend();
}

void TDataSet::Append() {
    if (!BeginInsertAppend()) {
        return;
    }
    ClearBuffers();
    const TRecordBuffer Buffer = FBuffers[0];
    InitRecordBuffer(Buffer);
    // The flag makes the backward fetch start after the last record. With BufferCount 4 and ten
    // records, GetPriorRecords puts records 8, 9 and 10 above, and the new row ends at index 3.
    // FRecordCount must be 1 before that fetch, so that the new row counts as part of the window.
    WriteBookmarkFlag(Buffer, bfEOF);
    FRecordCount = 1;
    FBOF = false;
    GetPriorRecords();
    BeginRecordInsert();
    EndInsertAppend();
}

void TDataSet::Post() {
    // Comes first because a control may still hold typed text; outside the edit modes it raises.
    UpdateRecord();
    if (FState != dsEdit && FState != dsInsert) {
        return;
    }
    DataEvent(deCheckBrowseMode, 0);
    ++FBeforePostRuns;
    try {
        FireEvent(BeforePost);
    } catch (...) {
        --FBeforePostRuns;
        throw;
    }
    --FBeforePostRuns;
    // If this raises, the lines below are skipped: the dataset stays in its edit or insert state
    // with the values intact, and the user can correct them and post again.
    DoOperation(&TDataSet::PostRecordBuffer, OnPostError);
    SetState(dsBrowse);
    Resync({});
    FireEvent(AfterPost);
}

void TDataSet::Cancel() {
    if (FState != dsEdit && FState != dsInsert) {
        return;
    }
    DataEvent(deCheckBrowseMode, 0);
    FireEvent(BeforeCancel);
    // Dropping an inserted row moves the cursor to another row, so the scroll rules run as for
    // any other move.
    const bool Scrolls = FState == dsInsert;
    if (Scrolls && !FireBeforeScroll()) {
        return;
    }
    UpdateCursorPos();
    CancelRecordChanges();
    SetState(dsBrowse);
    Resync({});
    FireEvent(AfterCancel);
    if (Scrolls) {
        FireEvent(AfterScroll);
    }
}

void TDataSet::Delete() {
    // Deleting a row that is still being inserted just cancels it, with the cancel events. An edit
    // in progress is not posted first; its changes go with the record.
    CheckActive();
    if (FState == dsInsert || FState == dsSetKey) {
        Cancel();
        return;
    }
    // Refused before any event, as Edit and Insert refuse.
    if (!CanModify()) {
        DatabaseError(dbconsts::SDataSetReadOnly, this);
    }
    if (FRecordCount == 0) {
        DatabaseError(dbconsts::SDataSetEmpty, this);
    }
    DataEvent(deCheckBrowseMode, 0);
    FireEvent(BeforeDelete);
    if (!FireBeforeScroll()) {
        return;
    }
    DoOperation(&TDataSet::DeleteCurrentRecord, OnDeleteError);
    SetState(dsBrowse);
    Resync({});
    FireEvent(AfterDelete);
    FireEvent(AfterScroll);
}

void TDataSet::CheckBrowseMode() {
    CheckActive();
    DataEvent(deCheckBrowseMode, 0);
    if (FState == dsEdit || FState == dsInsert) {
        // The hand-over comes before the FModified test, since a value still held by a control can
        // be what marks the record as modified.
        UpdateRecord();
        if (FModified) {
            Post();
        } else {
            Cancel();
        }
        return;
    }
    if (FState == dsSetKey) {
        Post();
    }
}

void TDataSet::UpdateRecord() {
    if (!dsEditModes.Contains(FState)) {
        DatabaseError(dbconsts::SNotEditing, this);
    }
    DataEvent(deUpdateRecord, 0);
}

void TDataSet::ClearFields() {
    if (!dsEditModes.Contains(FState)) {
        DatabaseError(dbconsts::SNotEditing, this);
    }
    for (TField* Field : FFields->Items()) {
        if (Field->FieldKind() == fkData && !Field->ReadOnly()) {
            Field->Clear();
        }
    }
}

void TDataSet::Refresh() {
    CheckCanRefresh();
    CheckBrowseMode();
    FireEvent(BeforeRefresh);
    // CheckBrowseMode or a handler may have left the cursor elsewhere, and Resync rebuilds the
    // window around wherever the cursor is.
    UpdateCursorPos();
    RefreshFromSource();
    Resync({});
    FireEvent(AfterRefresh);
}

// --- Bookmarks ---

TBookmark TDataSet::GetBookmark() {
    TBookmark Result;
    // Rows without a stored record give an empty bookmark. GotoBookmark ignores an empty one
    // before it posts or fires anything, so saving and restoring a position also works on an empty
    // table.
    if (FRecordCount > 0 && ReadBookmarkFlag(ActiveBuffer()) == bfCurrent) {
        CopyBookmarkData(ActiveBuffer(), Result);
    }
    return Result;
}

void TDataSet::GotoBookmark(const TBookmark& ABookmark) {
    if (ABookmark.empty()) {
        return;
    }
    CheckBrowseMode();
    if (!FireBeforeScroll()) {
        return;
    }
    MoveToBookmark(ABookmark);
    // Centring puts the found record at index (BufferCount - 1) / 2, which is row 4 of 10.
    Resync({rmExact, rmCenter});
    FireEvent(AfterScroll);
}

int TDataSet::CompareBookmarks(const TBookmark& Bookmark1, const TBookmark& Bookmark2) {
    if (Bookmark1.empty() || Bookmark2.empty()) {
        // Two empty bookmarks are equal, and an empty one against a filled one gives -1 or 1 by
        // its side. Two filled ones compare as 0 here, because the base cannot read their content;
        // a descendant must override this to order records.
        return Bookmark1.empty() == Bookmark2.empty() ? 0 : (Bookmark1.empty() ? -1 : 1);
    }
    return 0;
}

bool TDataSet::Locate(const String& KeyFields, const Variant& KeyValues, TLocateOptions Options) {
    return false;
}

Variant TDataSet::Lookup(const String& KeyFields, const Variant& KeyValues, const String& ResultFields) {
    return Null();
}

// --- Filtering settings ---

void TDataSet::SetFiltered(bool Value) {
    // This setter and the three below just store the setting; no row is fetched again and no event
    // is sent.
    FFiltered = Value;
}

void TDataSet::SetFilterOptions(TFilterOptions Value) {
    FFilterOptions = Value;
}

void TDataSet::SetOnFilterRecord(const TFilterRecordEvent& Value) {
    FOnFilterRecord = Value;
}

void TDataSet::SetFilterText(const String& Value) {
    FFilterText = Value;
}

} // namespace kx
