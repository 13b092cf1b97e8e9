// MemTableKx.cpp: TCustomMemTableKx as a whole: construction, streaming, the shared store, opening
// and closing, field objects, the record-buffer pool and the view-update bracket. Field access is
// in MemTableKxFields.cpp, navigation in MemTableKxNavigation.cpp, editing in MemTableKxEditing.cpp.
#include "memtable/MemTableKx.h"

#include "memtable/AggregatesKx.h"
#include "memtable/DataDriverKx.h"
#include "memtable/DataSetExprParserKx.h"
#include "memtable/ExtraFiltersKx.h"
#include "memtable/MTDataStructKx.h"
#include "memtable/MTIndexKx.h"
#include "memtable/MemTableDataKx.h"
#include "memtable/MemTableKxInternal.h"
#include "memtable/MemoryRecordKx.h"
#include "memtable/RecordsListKx.h"
#include "memtable/RecordsViewKx.h"
#include "memtable/TreeListSettingsKx.h"

#include "gridbase/ValueRoutinesKx.h"
#include "platform/classes/Filer.h"
#include "platform/classes/TypInfo.h"
#include "platform/db/DBConsts.h"
#include "platform/db/DataLink.h"
#include "platform/db/Field.h"
#include "platform/db/FieldDefs.h"
#include "platform/rtl/Exceptions.h"

#include <algorithm>

namespace kx {

namespace {

constexpr const Char* SMemTableDataName = u"MemTableData";
constexpr const Char* SNoData = u"MemTable doesn't have data.";
constexpr const Char* SExternalWithDriver = u"Assigning to ExternalMemData is not allowed if DataDriver is assigned";
constexpr const Char* SDriverWithExternal = u"Assigning to DataDriver is not allowed if ExternalMemData is assigned";
constexpr const Char* SCachedChangesLeft = u"Cached updates stay on: some logged changes could not be applied.";

bool IsDataField(const TField* Field) {
    return Field->FieldNo() > 0;
}

bool IsCalcOrLookup(const TField* Field) {
    return Field->FieldKind() == fkCalculated || Field->FieldKind() == fkLookup;
}

} // namespace

// --- TMTRecBuf ---

Variant TMTRecBuf::GetValue(const TField* Field) const {
    return GetValueAt(Field, Field->Index());
}

Variant TMTRecBuf::GetValueAt(const TField* Field, int Index) const {
    if (UseMemRec && MemRec && IsDataField(Field)) {
        return MemRec->GetDataValue(Field->FieldNo() - 1, dvvValueKx);
    }
    return FValues.at(Index);
}

bool TMTRecBuf::ReadRecordValue(const TField* Field, Variant& Into) const {
    if (!UseMemRec || !MemRec || !IsDataField(Field)) {
        return false;
    }
    MemRec->ReadDataValue(Field->FieldNo() - 1, Into);
    return true;
}

void TMTRecBuf::SetValue(const TField* Field, Variant&& Value) {
    if (UseMemRec && !IsCalcOrLookup(Field)) {
        // Copy on first write: the buffer takes the record's values and leaves the record alone.
        for (TField* Other : Field->DataSet()->Fields().Items()) {
            if (IsDataField(Other) && MemRec) {
                FValues.at(Other->Index()) = MemRec->GetDataValue(Other->FieldNo() - 1, dvvValueKx);
            }
        }
        UseMemRec = false;
    }
    FValues.at(Field->Index()) = std::move(Value);
}

Variant TMTRecBuf::GetOldValue(const TField* Field) const {
    if (!UseMemRec || !MemRec || !IsDataField(Field)) {
        return FValues.at(Field->Index());
    }
    if (MemRec->HasOldData()) {
        return MemRec->GetDataValue(Field->FieldNo() - 1, dvvOldValueKx);
    }
    return GetValue(Field);
}

void TMTRecBuf::SetLength(int Count) {
    if (Count != ValueCount()) {
        FValues.resize(Count);
    }
    Clear();
}

void TMTRecBuf::Clear() {
    for (Variant& Value : FValues) {
        if (!Value.IsNull()) {
            Value = Variant::FromRawBits(varNull, 0);
        }
    }
}

void TMTRecBuf::CopyFrom(const TMTRecBuf& Source) {
    BookmarkData = Source.BookmarkData;
    BookmarkFlag = Source.BookmarkFlag;
    RecordStatus = Source.RecordStatus;
    RecordNumber = Source.RecordNumber;
    RecView = Source.RecView;
    MemRec = Source.MemRec;
    FValues = Source.FValues;
    UseMemRec = Source.UseMemRec;
}

void TMTRecBuf::Reorder(const std::vector<int>& From) {
    if (FValues.size() != From.size()) {
        return;
    }
    std::vector<Variant> Moved(FValues.size());
    for (std::size_t I = 0; I < From.size(); ++I) {
        Moved[I] = std::move(FValues[static_cast<std::size_t>(From[I])]);
    }
    FValues = std::move(Moved);
}

// --- Construction and destruction ---

const TClassRef& TCustomMemTableKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TCustomMemTableKx>(u"TCustomMemTableKx", &TDataSet::StaticClass());
    return Ref;
}

TCustomMemTableKx::TCustomMemTableKx() = default;

TCustomMemTableKx::~TCustomMemTableKx() = default;

void TCustomMemTableKx::Create(TComponent* AOwner) {
    TDataSet::Create(AOwner);
    FInLoaded = false;
    FRecordPos = -1;
    FInstantReadCurRowNum = -1;
    CreateRecordStore();
    FRecordsView.reset(New<TRecordsViewKx>(static_cast<TDataSet*>(this)));
    WireRecordsView();
    CreateSortFilterParts();
}

void TCustomMemTableKx::CreateRecordStore() {
    FInternMemTableData = New<TMemTableDataKx>(this);
    FInternMemTableData->SetName(SMemTableDataName);
}

void TCustomMemTableKx::WireRecordsView() {
    FRecordsView->OnViewDataEvent = TRecordsListNotificatorDataEventKx(this, &TCustomMemTableKx::HandleViewDataEvent);
    FRecordsView->OnStructChanged = TRecordsListApplyUpdatesEventKx(this, &TCustomMemTableKx::HandleStructChanged);
    FRecordsView->OnFetchRecords = TRecordsListFetchRecordsEventKx(this, &TCustomMemTableKx::FetchDriverRecords);
    WireGridEvents();
    FRecordsView->SetMemTableData(FInternMemTableData);
}

void TCustomMemTableKx::BeforeDestruction() {
    if (!ComponentState().Contains(csDestroying)) {
        MemTableData()->CheckViewsSteady(u"The table", this);
    }
    TDataSet::BeforeDestruction();
}

void TCustomMemTableKx::Destroy() {
    if (Active()) {
        SetActive(false);
    }
    SetDataDriver(nullptr);
    if (!FExternalMemData) {
        ClearStoreRecords();
    }
    if (FExternalMemData) {
        FExternalMemData->RemoveFreeNotification(this);
        FExternalMemData = nullptr;
    }
    DestroySortFilterParts();
    // Freed here, not with the members: the view's events call back into this table, which must
    // still be whole.
    FRecordsView.reset();
    FInstantBuffers.clear();
    TDataSet::Destroy();
    FRecordCache.clear();
}

void TCustomMemTableKx::ClearStoreRecords() {
    TMemTableDataKx* Store = MemTableData();
    Store->RecordsList()->Clear();
    Store->AutoIncrement()->Reset();
    FRecordPos = -1;
    FInstantReadCurRowNum = -1;
}

// --- Properties ---

TMemTableDataKx* TCustomMemTableKx::MemTableData() const {
    return FExternalMemData ? FExternalMemData->OwnMemTableData() : FInternMemTableData;
}

// The lazily made parts keep the table they serve as a writable pointer, as when made eagerly.
TIndexDefs& TCustomMemTableKx::IndexDefs() const {
    if (!FIndexDefs) {
        FIndexDefs.reset(New<TIndexDefs>(static_cast<TDataSet*>(const_cast<TCustomMemTableKx*>(this))));
    }
    return *FIndexDefs;
}

TAutoIncrementKx* TCustomMemTableKx::AutoIncrement() const {
    return MemTableData()->AutoIncrement();
}

void TCustomMemTableKx::SetAutoIncrement(const TAutoIncrementKx* Value) {
    MemTableData()->SetAutoIncrement(Value);
}

bool TCustomMemTableKx::CachedUpdates() const {
    return MemTableData()->RecordsList()->CachedUpdates();
}

// Without cached updates nothing is logged, and a Cancel or an immediate change takes back or hands
// on whatever the log holds: changes logged until now are applied first, and caching stays on while
// any of them is left.
void TCustomMemTableKx::SetCachedUpdates(bool Value) {
    TRecordsListKx* List = MemTableData()->RecordsList();
    if (!Value && List->CachedUpdates() && List->HasCachedChanges()) {
        MemTableData()->CheckViewsSteady(u"The change log", this);
        if (Active()) {
            ApplyUpdates(-1);
        } else {
            ResolveChanges(MemTableData(), -1);
        }
        if (List->HasCachedChanges()) {
            throw Exception(SCachedChangesLeft);
        }
    }
    List->SetCachedUpdates(Value);
}

void TCustomMemTableKx::SetReadOnly(bool Value) {
    if (Value == FReadOnly) {
        return;
    }
    FReadOnly = Value;
    DataEvent(deDataSetChange, 0);
}

void TCustomMemTableKx::SetExternalMemData(TCustomMemTableKx* Value) {
    if (Value == FExternalMemData) {
        return;
    }
    if (Value == this) {
        throw Exception(dbconsts::SCircularDataLink);
    }
    if (Value && FDataDriver) {
        throw Exception(SExternalWithDriver);
    }
    // The table leaves one store and opens on the other.
    if (Active()) {
        MemTableData()->CheckViewsSteady(u"The store", this);
        (Value ? Value->OwnMemTableData() : FInternMemTableData)->CheckViewsSteady(u"The store", this);
    }
    const bool WasActive = Active();
    if (!ComponentState().Contains(csLoading)) {
        Close();
    }
    if (FExternalMemData) {
        FExternalMemData->RemoveFreeNotification(this);
    }
    FRecordsView->SetMemTableData(Value ? Value->OwnMemTableData() : FInternMemTableData);
    FExternalMemData = Value;
    if (Value) {
        Value->FreeNotification(this);
    }
    if (WasActive && !ComponentState().Contains(csDestroying)) {
        Open();
    }
}

// --- Streaming ---

void TCustomMemTableKx::ReadStoredState(TReader& Reader) {
    // A streamed store is read into the store the table already has, never made anew.
    const auto SavedCreate = Reader.OnCreateComponent;
    const auto SavedAncestor = Reader.OnAncestorNotFound;
    Reader.OnCreateComponent = [this, SavedCreate](TReader* R, const TClassRef* Class, TComponent*& Component) {
        if (Class && Class->InheritsFrom(TMemTableDataKx::StaticClass())) {
            Component = MemTableData();
            return;
        }
        if (SavedCreate) {
            SavedCreate(R, Class, Component);
        }
    };
    Reader.OnAncestorNotFound = [this, SavedAncestor](TReader* R, const String& Name, const TClassRef* Class,
                                                      TComponent*& Component) {
        if (Name == SMemTableDataName) {
            Component = MemTableData();
            return;
        }
        if (SavedAncestor) {
            SavedAncestor(R, Name, Class, Component);
        }
    };
    try {
        TDataSet::ReadStoredState(Reader);
    } catch (...) {
        Reader.OnCreateComponent = SavedCreate;
        Reader.OnAncestorNotFound = SavedAncestor;
        throw;
    }
    Reader.OnCreateComponent = SavedCreate;
    Reader.OnAncestorNotFound = SavedAncestor;
}

void TCustomMemTableKx::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
    TDataSet::GetChildren(Proc, Root);
    TMemTableDataKx* Store = FInternMemTableData;
    if (!FExternalMemData && !FDataDriver && Store->DataStruct()->Count() > 0) {
        Store->SetStoreStructInStream(true);
        Store->SetStoreRecordsInStream(true);
        Proc(Store);
        return;
    }
    // The driver brings the records again; only a structure the table keeps is worth writing.
    if (!FExternalMemData && FDataDriver && FOptions.Contains(mtoPersistentStructKx)) {
        Store->SetStoreStructInStream(true);
        Store->SetStoreRecordsInStream(false);
        Proc(Store);
        return;
    }
    Store->SetStoreStructInStream(true);
    Store->SetStoreRecordsInStream(true);
}

void TCustomMemTableKx::AfterLoading() {
    FInLoaded = true;
    ApplyLoadedTreeList();
    try {
        TDataSet::AfterLoading();
    } catch (...) {
        FInLoaded = false;
        throw;
    }
    FInLoaded = false;
}

void TCustomMemTableKx::ComponentRemoved(TComponent* AComponent) {
    if (AComponent == FExternalMemData) {
        // The store goes with its table. Reopened on its own store without a structure, this table
        // would raise out of the other table's destruction and leave it half freed: it stays closed.
        if (FInternMemTableData->DataStruct()->Count() == 0) {
            Close();
        }
        SetExternalMemData(nullptr);
    }
    if (AComponent == FDataSetReader) {
        FDataSetReader = nullptr;
    }
    if (AComponent == FDataDriver) {
        SetDataDriver(nullptr);
    }
}

// --- Opening and closing ---

void TCustomMemTableKx::SetActive(bool Value) {
    // Read from a stream or freed (refused before), the table is not opened or closed by a handler.
    const bool Asked = !ComponentState().Contains(csReading) && !ComponentState().Contains(csDestroying);
    if (Value != Active() && Asked) {
        MemTableData()->CheckViewsSteady(u"Active", this);
        // The post goes on with the row once its handler returns: closed under it, the table would
        // be left in browse state with no buffers.
        if (BeforePostRunning()) {
            DatabaseError(u"Active cannot be changed while a row is being posted.", this);
        }
    }
    TDataSet::SetActive(Value);
}

void TCustomMemTableKx::OpenCursorData(bool InfoOnly) {
    if (InfoOnly) {
        TDataSet::OpenCursorData(true);
        return;
    }
    // A structure the driver builds reopens the tables sharing the store, before any view is built.
    if (FDataDriver) {
        OpenThroughDriver();
    } else if (MemTableData()->DataStruct()->Count() == 0) {
        DatabaseError(SNoData, this);
    }
    // The open builds the view: the store is read and the first rows filled until it returns.
    const TViewBuildGuard Building(*this);
    CreateIndexesFromDefs();
    FActive = true;
    try {
        TDataSet::OpenCursorData(false);
    } catch (...) {
        FActive = false;
        throw;
    }
    RebuildView();
    Resync({});
}

void TCustomMemTableKx::OpenRecordStore() {
    SetBookmarkSize(sizeof(TBookmarkDataKx));
    FieldDefs().SetUpdated(false);
    FieldDefs().Update();
    if (DefaultFields()) {
        CreateFieldObjects();
    }
    BindFields(true);
    if (FieldCount() == 0) {
        BindFields(false);
        DatabaseError(dbconsts::SNoFieldsDefined);
    }
    FBufferFieldOrder = Fields().Items();
    FRecBufSize = -1;
    MoveBeforeFirst();
    RecomputeDetailMode(false);
    CompileFilter(Filtered() ? Filter() : String());
    FExtraFilters->RecreateFilterExpr();
    FRecordsView->UpdateFields();
    FRecordsView->Aggregates()->Reset();
    ApplySortOrderToView();
    // Computed values are stored in the records, so every road into the store computes them; a
    // shared store belongs to the other table.
    const bool StoreCalculates = HasInternalCalcFields() && !FExternalMemData;
    MemTableData()->SetOnFieldCalculation(
        StoreCalculates ? TMemoryRecordEventKx(this, &TCustomMemTableKx::CalculateInternalFields) : nullptr);
}

void TCustomMemTableKx::CloseCursorData() {
    FActive = false;
    CloseSortFilterParts();
    FRecordsView->Aggregates()->Reset();
    // The handler needs the field objects; the next open sets it again, recalculating every record.
    if (!FExternalMemData) {
        MemTableData()->SetOnFieldCalculation(nullptr);
    }
    BindFields(false);
    if (DefaultFields()) {
        DestroyFields();
    }
    FMasterValList.clear();
    SetDataSetReader(nullptr);
    if (FDataDriver) {
        FDataDriver->ConsumerClosed(this);
    }
}

void TCustomMemTableKx::BuildFieldDefinitions() {
    MemTableData()->DataStruct()->BuildFieldDefsFromStruct(FieldDefs());
}

void TCustomMemTableKx::CreateFieldObjects() {
    TDataSet::CreateFieldObjects();
    AssignStructPropsToFields();
    const String KeyFields = ProviderKeyFields();
    int Pos = 1;
    while (Pos <= static_cast<int>(KeyFields.size())) {
        if (TField* Field = FindField(ExtractFieldName(KeyFields, Pos))) {
            Field->SetProviderFlags(Field->ProviderFlags() | TProviderFlags{pfInKey});
        }
    }
}

void TCustomMemTableKx::AssignStructPropsToFields() {
    TMTDataStructKx* Struct = MemTableData()->DataStruct();
    for (TField* Field : Fields().Items()) {
        if (TMTDataFieldKx* DataField = Struct->FindField(Field->FieldName())) {
            DataField->AssignPropsTo(Field);
        }
    }
}

void TCustomMemTableKx::UpdateIndexDefs() {
    if (!FIndexDefs || !Active() || FIndexDefs->Updated()) {
        return;
    }
    FieldDefs().Update();
    FIndexDefs->Clear();
    FIndexDefs->SetUpdated(true);
}

void TCustomMemTableKx::CreateIndexesFromDefs() {
    if (!FIndexDefs || FIndexDefs->Count() == 0) {
        return;
    }
    // The definitions replace the store's indexes, so reopening does not pile up copies.
    TMTIndexesKx* Indexes = MemTableData()->RecordsList()->Indexes();
    Indexes->Clear();
    for (int I = 0; I < FIndexDefs->Count(); ++I) {
        const TIndexDef* Def = FIndexDefs->Items(I);
        TMTIndexKx* Index = Indexes->Add();
        Index->SetFields(Def->Fields());
        Index->SetUnical(Def->Options().Contains(ixUnique));
        Index->SetPrimary(Def->Options().Contains(ixPrimary));
    }
    for (int I = 0; I < FIndexDefs->Count(); ++I) {
        Indexes->GetItem(I)->SetActive(true);
    }
}

void TCustomMemTableKx::HandleStructChanged(TMemTableDataKx* AMemTableData) {
    if (!Active()) {
        return;
    }
    // Detached, the driver neither rebuilds the structure nor drops the records on reopening, and
    // keeps its place in the rows it still has to deliver.
    TDataDriverKx* Driver = FDataDriver;
    if (Driver) {
        SetDataDriver(nullptr);
    }
    try {
        Close();
        if (MemTableData()->DataStruct()->Count() > 0) {
            Open();
        }
    } catch (...) {
        if (Driver) {
            SetDataDriver(Driver);
        }
        throw;
    }
    if (Driver) {
        SetDataDriver(Driver);
    }
}

// --- Data driver ---

void TCustomMemTableKx::SetDataDriver(TDataDriverKx* Value) {
    if (Value == FDataDriver) {
        return;
    }
    if (Value && FExternalMemData) {
        throw Exception(SDriverWithExternal);
    }
    // The driver reading a record goes on with it and with its reader; a driver that goes (refused
    // while it reads, but for its owner's going) is let go of.
    if (FDataDriver && !ComponentState().Contains(csDestroying) &&
        !FDataDriver->ComponentState().Contains(csDestroying)) {
        MemTableData()->CheckDriverIdle(u"DataDriver", this);
    }
    auto* Previous = Value ? dynamic_cast<TCustomMemTableKx*>(Value->GetDataDriverConsumer()) : nullptr;
    if (Previous == this) {
        Previous = nullptr;
    }
    if (Previous) {
        Previous->MemTableData()->CheckDriverIdle(u"DataDriver", Previous);
    }
    if (FDataDriver) {
        FDataDriver->SetDataDriverConsumer(nullptr);
        FDataDriver->RemoveFreeNotification(this);
    }
    FDataDriver = nullptr;
    FRecordsView->OnApplyUpdates = nullptr;
    if (!Value) {
        return;
    }
    // A driver serves one table: the one that used it so far lets go.
    if (Previous) {
        Previous->SetDataDriver(nullptr);
    }
    Value->SetDataDriverConsumer(this);
    FDataDriver = Value;
    Value->FreeNotification(this);
    DataEvent(dePropertyChange, 0);
    FRecordsView->OnApplyUpdates = TRecordsListApplyUpdatesEventKx(this, &TCustomMemTableKx::HandleDriverApplyUpdates);
}

void TCustomMemTableKx::HandleDriverApplyUpdates(TMemTableDataKx* AMemTableData) {
    ResolveChanges(AMemTableData, -1);
}

void TCustomMemTableKx::SetDataSetReader(TDataSet* Value) {
    if (Value == FDataSetReader) {
        return;
    }
    if (FDataSetReader) {
        FDataSetReader->RemoveFreeNotification(this);
    }
    FDataSetReader = Value;
    if (Value) {
        Value->FreeNotification(this);
    }
}

void TCustomMemTableKx::OpenThroughDriver() {
    if (DriverReadsByMaster()) {
        SetDriverParamsFromMaster();
    }
    SetDataSetReader(FDataDriver->GetDataReader());
    TMemTableDataKx* Store = MemTableData();
    if (FOptions.Contains(mtoPersistentStructKx)) {
        Store->ResetRecords();
        return;
    }
    // Either way the structure is made anew, which also drops the records of an earlier open.
    if (FieldCount() > 0) {
        Store->DataStruct()->BuildStructFromFields(Fields());
        return;
    }
    FDataDriver->BuildDataStruct(Store->DataStruct());
}

bool TCustomMemTableKx::DriverReadsByMaster() const {
    return FDataDriver && MasterSource() &&
           (FMasterDetailSide == mdsOnProviderKx || FMasterDetailSide == mdsOnSelfAfterProviderKx);
}

TDataSet* TCustomMemTableKx::MasterForDriver() const {
    TDataSet* Master = MasterSource() ? MasterSource()->DataSet() : nullptr;
    if (!FDataDriver || !Master || !Master->Active() || Master->State() == dsSetKey) {
        return nullptr;
    }
    return Master;
}

void TCustomMemTableKx::SetDriverParamsFromMaster() {
    TDataSet* Master = MasterForDriver();
    if (!Master) {
        return;
    }
    FDataDriver->SetReaderParamsFromCursor(Master);
    if (FMasterDetailSide == mdsOnSelfAfterProviderKx) {
        FMasterValList.push_back(MasterKeyValues());
    }
}

void TCustomMemTableKx::RefreshFromProvider() {
    TDataSet* Master = MasterForDriver();
    if (Master && FMasterDetailSide == mdsOnProviderKx) {
        if (FDataDriver->RefreshReaderParamsFromCursor(Master)) {
            Close();
            Open();
        }
        return;
    }
    if (FMasterDetailSide != mdsOnSelfAfterProviderKx) {
        return;
    }
    const Variant Key = MasterKeyValues();
    const bool Fetched = std::any_of(FMasterValList.begin(), FMasterValList.end(),
                                     [&Key](const Variant& Known) { return VariantsEqual(Known, Key); });
    if (Master && !Fetched) {
        DisableControls();
        try {
            // The records of the keys read so far stay; the new key's records are read after them.
            FetchFromDriver(true);
            FDataDriver->ConsumerClosed(this);
            SetDriverParamsFromMaster();
            SetDataSetReader(FDataDriver->GetDataReader());
        } catch (...) {
            EnableControls();
            throw;
        }
        EnableControls();
    }
    RefilterView();
}

const TCustomMemTableKx* TCustomMemTableKx::StoreReader() const {
    if (FDataDriver) {
        return this;
    }
    return FExternalMemData && FExternalMemData->FDataDriver ? FExternalMemData : nullptr;
}

bool TCustomMemTableKx::DriverHasMoreRecords() const {
    const TCustomMemTableKx* Reader = StoreReader();
    return Reader && !Reader->FDataDriver->ProviderEOF();
}

int TCustomMemTableKx::FetchDriverRecords(int Count) {
    if (!FDataDriver) {
        return 0;
    }
    TMemTableDataKx* Store = MemTableData();
    // Refused before the driver reads: the provider's row it read would be gone, and a read within
    // a record's read would move the reader under it.
    if (Store->ListWorking()) {
        RefuseDuringViewBuild(u"The records", this);
    }
    Store->CheckDriverIdle(u"The records", this);
    const int Wanted = ViewCount() + Count;
    int Result = FDataDriver->ReadData(Store, Count);
    // Records the filter hides do not count towards the rows asked for.
    while (Count > 0 && !FDataDriver->ProviderEOF() && ViewCount() < Wanted) {
        const int Read = FDataDriver->ReadData(Store, 1);
        if (Read == 0) {
            break;
        }
        Result += Read;
    }
    return Result;
}

// The store asks its tables' views, and the store table's reads through its driver until its own
// view shows a row more: a record it shows may be one this table's filter hides.
void TCustomMemTableKx::FetchFromDriver(bool All) {
    if (!DriverHasMoreRecords()) {
        return;
    }
    TViewUpdateGuard Bracket(*this);
    const int Shown = ViewCount();
    int Read = 0;
    do {
        Read = MemTableData()->FetchRecords(All ? -1 : 1);
    } while (!All && Read > 0 && ViewCount() == Shown && DriverHasMoreRecords());
    Bracket.Close(false);
}

// --- Record-buffer pool ---

void TCustomMemTableKx::FollowFieldMoves() {
    const std::vector<TField*>& Items = Fields().Items();
    if (Items == FBufferFieldOrder) {
        return;
    }
    // Fields added or taken away: the buffers are laid out again when next taken or cleared.
    std::vector<int> From(Items.size(), -1);
    bool Moved = Items.size() == FBufferFieldOrder.size();
    for (std::size_t I = 0; Moved && I < Items.size(); ++I) {
        const auto Old = std::find(FBufferFieldOrder.begin(), FBufferFieldOrder.end(), Items[I]);
        Moved = Old != FBufferFieldOrder.end();
        From[I] = Moved ? static_cast<int>(Old - FBufferFieldOrder.begin()) : -1;
    }
    if (Moved) {
        for (const std::unique_ptr<TMTRecBuf>& Buf : FRecordCache) {
            Buf->Reorder(From);
        }
    }
    FBufferFieldOrder = Items;
}

TMTRecBuf* TCustomMemTableKx::RecBuf(TRecordBuffer Buffer) const {
    Assert(Buffer > 0 && Buffer <= static_cast<TRecordBuffer>(FRecordCache.size()), "not a buffer of this table");
    return FRecordCache[static_cast<std::size_t>(Buffer - 1)].get();
}

TRecordBuffer TCustomMemTableKx::TakeRecordBuffer() {
    std::size_t Pos = 0;
    while (Pos < FRecordCache.size() && FRecordCache[Pos]->InUse) {
        ++Pos;
    }
    if (Pos == FRecordCache.size()) {
        FRecordCache.push_back(std::make_unique<TMTRecBuf>());
    }
    TMTRecBuf& Buf = *FRecordCache[Pos];
    Buf.InUse = true;
    Buf.RecordNumber = -2;
    Buf.SetLength(FieldCount());
    return static_cast<TRecordBuffer>(Pos + 1);
}

void TCustomMemTableKx::ReleaseRecordBuffer(TRecordBuffer& Buffer) {
    const auto Pos = static_cast<std::size_t>(Buffer - 1);
    const int Spare = static_cast<int>(FRecordCache.size()) - 2;
    // The pool shrinks only from its end and keeps two spares beyond what the base uses.
    if (Pos + 1 == FRecordCache.size() && BufferCount() < Spare) {
        FRecordCache.pop_back();
        Buffer = 0;
        return;
    }
    TMTRecBuf& Buf = *FRecordCache[Pos];
    Buf.InUse = false;
    Buf.RecordNumber = -1;
    Buf.Clear();
    Buf.RecView = nullptr;
    Buf.MemRec = nullptr;
    Buf.UseMemRec = false;
    Buffer = 0;
}

void TCustomMemTableKx::ClearRecordBuffer(TRecordBuffer Buffer) {
    TMTRecBuf& Buf = *RecBuf(Buffer);
    Buf.SetLength(FieldCount());
    Buf.RecView = nullptr;
    Buf.MemRec = nullptr;
    Buf.UseMemRec = false;
}

void TCustomMemTableKx::InitRecordBuffer(TRecordBuffer Buffer) {
    TDataSet::InitRecordBuffer(Buffer);
    TMTRecBuf& Buf = *RecBuf(Buffer);
    Buf.BookmarkData = TBookmarkDataKx{};
    Buf.BookmarkFlag = bfInserted;
    Buf.RecordNumber = -1;
}

void TCustomMemTableKx::FillBufferFromRecord(TMemoryRecordKx* MemRec, int Row, TRecordBuffer Buffer,
                                             TMemRecViewKx* RecView) {
    FillBuffer(MemRec, Row, Buffer, RecView, Row >= 0 && RecView ? RecView->InSortedListIndex() : -1);
}

void TCustomMemTableKx::FillBufferFromRow(int Row, TRecordBuffer Buffer) {
    if (FRecordsView->ViewAsTreeList()) {
        TMemRecViewKx* Node = FRecordsView->GetRecordView(Row);
        FillBufferFromRecord(Node ? Node->Rec() : nullptr, Row, Buffer, Node);
        return;
    }
    TMemoryRecordKx* MemRec = ViewRecord(Row);
    FillBuffer(MemRec, Row, Buffer, nullptr, FRecordsView->SortedPlaceHint(MemRec, Row));
}

// The row may have moved since the buffer was filled; the record is looked for by pointer then.
TMemRecViewKx* TCustomMemTableKx::BufferRecView(TMTRecBuf& Buf) {
    if (Buf.RecView || !Buf.MemRec || Buf.RecordNumber < 0 || FRecordsView->ViewAsTreeList()) {
        return Buf.RecView;
    }
    int Row = Buf.RecordNumber;
    if (Row >= ViewCount() || ViewRecord(Row) != Buf.MemRec) {
        Row = FRecordsView->IndexOfRec(Buf.MemRec);
    }
    if (Row >= 0) {
        Buf.RecView = FRecordsView->GetRecordView(Row);
    }
    return Buf.RecView;
}

void TCustomMemTableKx::FillBuffer(TMemoryRecordKx* MemRec, int Row, TRecordBuffer Buffer, TMemRecViewKx* RecView,
                                   int SortedPos) {
    TMTRecBuf& Buf = *RecBuf(Buffer);
    Buf.RecordNumber = Row;
    Buf.BookmarkFlag = bfCurrent;
    Buf.MemRec = MemRec;
    Buf.RecView = RecView;
    Buf.BookmarkData.Rec = MemRec;
    Buf.BookmarkData.HashCode = MemRec ? MemRec->HashCode() : 0;
    Buf.BookmarkData.ViewPos = Row;
    // Unknown (-1) until a bookmark needs it when the view cannot tell it at once: a search per
    // row would make scrolling quadratic.
    Buf.BookmarkData.SortedPos = SortedPos;
    Buf.UseMemRec = true;
    Buf.NeedUpdateCalcFields = true;
    GetCalcFields(Buffer);
}

void TCustomMemTableKx::CopyBufferToRecord(const TMTRecBuf& Buffer, TMemoryRecordKx* MemRec) {
    if (State() == dsFilter) {
        DatabaseError(dbconsts::SNotEditing, this);
    }
    const std::vector<TField*>& Items = Fields().Items();
    if (!Buffer.UseMemRec || !Buffer.MemRec) {
        // The buffer holds every value itself: the record takes them from where they are.
        std::vector<std::pair<int, const Variant*>>& Refs = FPostValueRefs;
        Refs.clear();
        for (std::size_t I = 0; I < Items.size(); ++I) {
            if (IsDataField(Items[I])) {
                Refs.emplace_back(Items[I]->FieldNo() - 1, &Buffer.HeldValueAt(static_cast<int>(I)));
            }
        }
        MemRec->AssignDataValues(Refs);
        return;
    }
    // The list keeps its room from post to post; its values are dropped on every way out, so the
    // buffer's texts are not held on to.
    std::vector<std::pair<int, Variant>>& Values = FPostValues;
    Values.clear();
    for (std::size_t I = 0; I < Items.size(); ++I) {
        if (IsDataField(Items[I])) {
            Values.emplace_back(Items[I]->FieldNo() - 1, Buffer.GetValueAt(Items[I], static_cast<int>(I)));
        }
    }
    try {
        MemRec->AssignDataValues(Values);
    } catch (...) {
        Values.clear();
        throw;
    }
    Values.clear();
}

TRecordBuffer TCustomMemTableKx::StateBuffer() const {
    switch (State()) {
    case dsBrowse:
    case dsOldValue:
    case dsCurValue:
        return IsEmpty() ? 0 : ActiveBuffer();
    case dsEdit:
    case dsInsert:
    case dsNewValue:
        return ActiveBuffer();
    case dsCalcFields:
        return FCalcBuffer;
    case dsFilter:
        return TempBuffer();
    case dsInternalCalc:
        return InstantReadMode() ? FInstantBuffers.back() : 0;
    default:
        return 0;
    }
}

TMTRecBuf* TCustomMemTableKx::ActiveRecordBuffer(bool ForWrite) {
    if (InstantReadMode() && !ForWrite) {
        return RecBuf(FInstantBuffers.back());
    }
    if (State() == dsOldValue || State() == dsCurValue) {
        // The stored record, not the values being typed into the active buffer.
        UpdateCursorPos();
        const TBookmarkFlag Flag = RecBuf(ActiveBuffer())->BookmarkFlag;
        if (Flag != bfCurrent || FRecordPos < 0 || FRecordPos >= ViewCount()) {
            return nullptr;
        }
        FillBufferFromRow(FRecordPos, TempBuffer());
        return RecBuf(TempBuffer());
    }
    const TRecordBuffer Buffer = StateBuffer();
    return Buffer ? RecBuf(Buffer) : nullptr;
}

const TMTRecBuf* TCustomMemTableKx::ReadingBuffer() const {
    if (InstantReadMode()) {
        return RecBuf(FInstantBuffers.back());
    }
    const TRecordBuffer Buffer = StateBuffer();
    return Buffer ? RecBuf(Buffer) : nullptr;
}

// Beside ReadingBuffer, which it can then take in: typed reads call it for every value.
bool TCustomMemTableKx::PeekFieldData(TField* Field, TFieldDataPeek& Peek) {
    const int No = Field->FieldNo();
    // The old-value states fill a buffer (and calculate its fields) on every read: one read only.
    if (No <= 0 || OnGetFieldValue || Field->FieldKind() == fkAggregate || State() == dsOldValue ||
        State() == dsCurValue) {
        return false;
    }
    const TMTRecBuf* Buffer = ReadingBuffer();
    if (!Buffer) {
        Peek.VarType = varNull;
        return true;
    }
    if (!Buffer->UseMemRec || !Buffer->MemRec) {
        return false;
    }
    const TRecValueRefKx Ref = Buffer->MemRec->ValueRef(No - 1);
    if (Ref.Boxed) {
        return false;
    }
    Peek.VarType = Ref.IsEmpty() ? varNull : Ref.Type;
    Peek.Bits = Ref.Bits;
    Peek.Ansi = Ref.Ansi;
    Peek.Wide = Ref.Wide;
    Peek.Length = Ref.Length;
    return true;
}

// --- View-update bracket ---

void TCustomMemTableKx::Resync(TResyncMode Mode) {
    if (FRecordsViewUpdating > 0) {
        FRecordsViewUpdated = true;
        return;
    }
    FRecordsViewUpdated = false;
    TDataSet::Resync(Mode);
    // After a post the buffer the row was typed into has just left the window, and it is filled from
    // a record or emptied for a new row before anything reads it again. Its texts are freed now, not
    // kept until the buffer is next taken for a row: a run of posts then makes the heap grow and
    // shrink (and fault its pages in again) far less often.
    if (State() == dsBrowse && WindowRecordCount() > 0) {
        RecBuf(TempBuffer())->Clear();
    }
}

void TCustomMemTableKx::EndViewUpdate(bool Resync) {
    if (FRecordsViewUpdating > 0) {
        --FRecordsViewUpdating;
    }
    if (!Resync || FRecordsViewUpdating != 0 || !FRecordsViewUpdated) {
        return;
    }
    FRecordsViewUpdated = false;
    if (State() != dsEdit && State() != dsInsert) {
        TDataSet::Resync({});
    }
}

void TCustomMemTableKx::HandleViewDataEvent(TMemoryRecordKx* MemRec, int Index, TRecordsListNotification Action) {
    if (!Active()) {
        return;
    }
    if (FRefiltering && Action == rlnListChangedKx) {
        FRefilterChangeHeld = true;
    } else {
        NotifyViewDataEvent(Index, Action);
    }
    if (FRecordsViewUpdating > 0) {
        FRecordsViewUpdated = true;
        return;
    }
    if (State() == dsEdit || State() == dsInsert) {
        return;
    }
    // The change came from elsewhere (a table sharing the store).
    SyncCursorToActiveRecord();
    Resync({});
}

void TCustomMemTableKx::SyncCursorToActiveRecord() {
    // Follow the active row's record, or stay inside the rows when it is gone.
    if (WindowRecordCount() > 0 && RecBuf(ActiveBuffer())->BookmarkFlag == bfCurrent) {
        const int Row = RowOfBookmark(RecBuf(ActiveBuffer())->BookmarkData);
        if (Row >= 0) {
            FRecordPos = Row;
        }
    }
    if (FRecordPos >= ViewCount()) {
        FRecordPos = ViewCount() - 1;
    }
    CursorPosChanged();
}

// --- TMemTableKx ---

// Read in this order: the settings first, Active last but one, so that a table read as open opens
// (after loading) with its tree, sort order, filter, indexes and master link in place.
const TClassRef& TMemTableKx::StaticClass() {
    using T = TMemTableKx;
    const auto IndexDefsOf = [](const T* Table) { return &Table->IndexDefs(); };
    static const TClassRef Ref =
        TClassBuilder<T>(u"TMemTableKx", &TCustomMemTableKx::StaticClass())
            .BoolProp(u"AggregatesActive", &T::AggregatesActive, &T::SetAggregatesActive)
            .Default(false)
            .BoolProp(u"AutoCalcFields", &T::AutoCalcFields, &T::SetAutoCalcFields)
            .Default(true)
            .ClassProp<TAutoIncrementKx>(u"AutoIncrement", &T::AutoIncrement)
            .BoolProp(u"CachedUpdates", &T::CachedUpdates, &T::SetCachedUpdates)
            .Default(false)
            .ClassProp<TDataDriverKx>(u"DataDriver", &T::DataDriver, &T::SetDataDriver)
            .StrProp(u"DetailFields", &T::DetailFields, &T::SetDetailFields)
            .ClassProp<TCustomMemTableKx>(u"ExternalMemData", &T::ExternalMemData, &T::SetExternalMemData)
            .BoolProp(u"FetchAllOnOpen", &T::FetchAllOnOpen, &T::SetFetchAllOnOpen)
            .Default(false)
            .StrProp(u"Filter", &T::Filter, &T::SetFilter)
            .BoolProp(u"Filtered", &T::Filtered, &T::SetFiltered)
            .Default(false)
            .ClassProp<TIndexDefs>(u"IndexDefs", IndexDefsOf)
            .EnumProp(u"MasterDetailSide", &T::MasterDetailSide, &T::SetMasterDetailSide,
                      {u"mdsOnSelfKx", u"mdsOnProviderKx", u"mdsOnSelfAfterProviderKx"})
            .Default(mdsOnSelfKx)
            .StrProp(u"MasterFields", &T::MasterFields, &T::SetMasterFields)
            .ClassProp<TDataSource>(u"MasterSource", &T::MasterSource, &T::SetMasterSource)
            .SetProp(u"Options", &T::Options, &T::SetOptions,
                     {u"mtoPersistentStructKx", u"mtoTextFieldsCaseInsensitive"})
            .BoolProp(u"ReadOnly", &T::ReadOnly, &T::SetReadOnly)
            .Default(false)
            .StrProp(u"SortOrder", &T::SortOrder, &T::SetSortOrder)
            .SetProp(u"StatusFilter", &T::StatusFilter, &T::SetStatusFilter,
                     {u"usUnmodified", u"usModified", u"usInserted", u"usDeleted"})
            .Default(TUpdateStatusSet{usUnmodified, usModified, usInserted})
            .BoolProp(u"StoreDefs", &T::StoreDefs, &T::SetStoreDefs)
            .Default(false)
            .ClassProp<TMemTableTreeListKx>(u"TreeList", &T::TreeList)
            .BoolProp(u"Active", &T::Active, &T::SetActive)
            .Default(false)
            .Build();
    return Ref;
}

void InitMemTableKxUnit() {
    RegisterClass(TMemTableKx::StaticClass());
}

void DoneMemTableKxUnit() {
    UnRegisterClass(TMemTableKx::StaticClass());
}

} // namespace kx
