// DataDriverKx.cpp: reading a record store from a dataset, resolving its change log into the
// provider dataset, refreshing records and master-detail parameters.
#include "memtable/DataDriverKx.h"

#include "gridbase/ValueRoutinesKx.h"
#include "memtable/ExtraFiltersKx.h"
#include "memtable/MTDataStructKx.h"
#include "memtable/MemTableDataKx.h"
#include "memtable/MemTableKxInternal.h"
#include "memtable/MemoryRecordKx.h"
#include "memtable/RecordsListKx.h"
#include "platform/classes/Filer.h"
#include "platform/db/DBConsts.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/Params.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/SysUtils.h"

#include <exception>

namespace kx {

namespace {

// Goes back to the provider row remembered at construction when it still exists, whatever
// happens in between; Forget() drops it (the row is about to be deleted). A provider that stood
// past its last row goes back past its last row: as the driver's reader it has delivered every row,
// and one it stood on again would be read twice. The move runs the provider's scroll handlers:
// what else than a refusal they raise is raised as any clean-up's (ScopeExit.h).
class TProviderPositionKeeper {
public:
    explicit TProviderPositionKeeper(TDataSet* DataSet)
        : FDataSet(DataSet), FBookmark(DataSet->GetBookmark()), FPastEnd(DataSet->Eof()) {}
    ~TProviderPositionKeeper() noexcept(false) {
        RunCleanup(FUncaught, [this] {
            try {
                if (FPastEnd) {
                    FDataSet->Last();
                    FDataSet->Next();
                } else if (!FBookmark.empty() && FDataSet->BookmarkValid(FBookmark)) {
                    FDataSet->GotoBookmark(FBookmark);
                }
            } catch (const Exception&) {
                // A position that can no longer be reached is not worth hiding the real error for.
            }
        });
    }
    TProviderPositionKeeper(const TProviderPositionKeeper&) = delete;
    TProviderPositionKeeper& operator=(const TProviderPositionKeeper&) = delete;

    bool AtRememberedRow() {
        return !FBookmark.empty() && FDataSet->CompareBookmarks(FBookmark, FDataSet->GetBookmark()) == 0;
    }
    void Forget() { FBookmark.clear(); }

private:
    TDataSet* FDataSet;
    TBookmark FBookmark;
    bool FPastEnd;
    int FUncaught = std::uncaught_exceptions();
};

// Marks the store as having a record read into it, whose values come one by one from the reader:
// a handler on the way must not reload, empty or close what the record is read for, nor free the
// driver or take its provider away (DriverReads is the driver's count of such reads).
class TDriverReadScope {
public:
    TDriverReadScope(int& DriverReads, TMemTableDataKx& Store) : FDriverReads(DriverReads), FStore(Store) {
        Store.BeginDriverRead();
        ++DriverReads;
    }
    ~TDriverReadScope() {
        --FDriverReads;
        FStore.EndDriverRead();
    }
    TDriverReadScope(const TDriverReadScope&) = delete;
    TDriverReadScope& operator=(const TDriverReadScope&) = delete;

private:
    int& FDriverReads;
    TMemTableDataKx& FStore;
};

// Puts the reader back on the row Start marks when a read moved it on (to its end too). A row that
// cannot be reached again is not worth hiding the read's own error for.
void ReturnReader(TDataSet* Reader, const TBookmark& Start) {
    try {
        if (!Reader->Active() || !Reader->BookmarkValid(Start)) {
            return;
        }
        if (Reader->Eof() || Reader->CompareBookmarks(Start, Reader->GetBookmark()) != 0) {
            Reader->GotoBookmark(Start);
        }
    } catch (const Exception&) {
    }
}

} // namespace

TFieldTypes& DefaultKeyFieldTypes() {
    static TFieldTypes Types;
    return Types;
}

const TClassRef& TDataDriverKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TDataDriverKx>(u"TDataDriverKx", &TComponent::StaticClass());
    return Ref;
}

void TDataDriverKx::Create(TComponent* AOwner) {
    TComponent::Create(AOwner);
    FResolveToDataSet = true;
    FSideParentable = false;
}

void TDataDriverKx::BeforeDestruction() {
    if (FRecordReads > 0 && !ComponentState().Contains(csDestroying)) {
        RefuseDuringDriverRead(u"The data driver", this);
    }
    TComponent::BeforeDestruction();
}

void TDataDriverKx::Destroy() {
    SetProviderEOF(true);
    AttachProvider(nullptr);
    TComponent::Destroy();
}

void TDataDriverKx::SetProviderDataSet(TDataSet* Value) {
    if (Value == FProviderDataSet) {
        return;
    }
    // The consumer table reading from itself would recurse without end.
    if (Value != nullptr && Value == FDataDriverConsumer) {
        DatabaseError(u"Circular of ProviderDataSet and TMemTableKx.DataDriver assigning is not allowed");
    }
    if (FRecordReads > 0) {
        RefuseDuringDriverRead(u"ProviderDataSet", this);
    }
    AttachProvider(Value);
}

void TDataDriverKx::AttachProvider(TDataSet* Value) {
    if (FProviderDataSet != nullptr) {
        FProviderDataSet->RemoveFreeNotification(this);
    }
    FProviderDataSet = Value;
    FDataToRecFields.clear();
    if (FProviderDataSet != nullptr) {
        FProviderDataSet->FreeNotification(this);
    }
}

void TDataDriverKx::SetProviderEOF(bool Value) {
    if (Value == FProviderEOF) {
        return;
    }
    FProviderEOF = Value;
    if (FProviderEOF && FReaderDataSetFreeOnEof) {
        TDataSet* Reader = FReaderDataSet;
        FReaderDataSet = nullptr;
        FReaderDataSetFreeOnEof = false;
        FDataToRecFields.clear();
        if (Reader != nullptr) {
            Reader->Free();
        }
    }
}

const EDatabaseError* TDataDriverKx::UpdateError(const TMemoryRecordKx* MemRec) const {
    const TUpdateErrorKx* Error = MemRec->UpdateError();
    return Error ? dynamic_cast<const EDatabaseError*>(Error->ExceptionObject()) : nullptr;
}

bool TDataDriverKx::IsSideParent(TComponent* AComponent) const {
    return FSideParentable && AComponent == FSideParent;
}

void TDataDriverKx::SetSideParent(TComponent* AComponent) {
    if (FSideParentable) {
        FSideParent = AComponent;
    }
}

void TDataDriverKx::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation != opRemove) {
        return;
    }
    // A provider that goes is let go of whatever the driver does: its destruction cannot be refused.
    if (AComponent == FProviderDataSet) {
        AttachProvider(nullptr);
    }
    if (AComponent == FReaderDataSet) {
        FReaderDataSet = nullptr;
        FReaderDataSetFreeOnEof = false;
        FDataToRecFields.clear();
    }
    if (AComponent == FSideParent) {
        FSideParent = nullptr;
    }
}

void TDataDriverKx::DefineProperties(TFiler* Filer) {
    TComponent::DefineProperties(Filer);
    if (!FSideParentable) {
        return;
    }
    Filer->DefineProperty(
        u"SideParentName", [this](TReader& Reader) { FSideParentName = Reader.ReadString(); },
        [this](TWriter& Writer) { Writer.WriteString(FSideParent->Name()); }, FSideParent != nullptr);
}

void TDataDriverKx::Loaded() {
    TComponent::Loaded();
    if (FSideParentable && !FSideParentName.empty() && Owner() != nullptr) {
        FSideParent = Owner()->FindComponent(FSideParentName);
    }
    FSideParentName.clear();
}

// --- Reading ---

TDataSet* TDataDriverKx::GetDataReader() {
    FDataToRecFields.clear();
    if (FReaderDataSet != nullptr && !FProviderEOF) {
        return FReaderDataSet;
    }
    FReaderDataSetFreeOnEof = false;
    SetProviderEOF(false);
    TDataSet* Reader = FReaderDataSet;
    bool FreeOnEof = false;
    if (OnProduceDataReader) {
        OnProduceDataReader(this, Reader, FreeOnEof);
    } else {
        DefaultProduceDataReader(Reader, FreeOnEof);
    }
    FReaderDataSet = Reader;
    FReaderDataSetFreeOnEof = FreeOnEof && Reader != nullptr;
    return FReaderDataSet;
}

void TDataDriverKx::DefaultProduceDataReader(TDataSet*& DataSet, bool& FreeOnEof) {
    if (FProviderDataSet == nullptr) {
        return;
    }
    FProviderDataSet->Open();
    FProviderDataSet->First();
    DataSet = FProviderDataSet;
    FreeOnEof = false;
}

int TDataDriverKx::ReadData(TMemTableDataKx* MemTableData, int Count) {
    if (FProviderEOF || Count == 0) {
        return 0;
    }
    TRecordsListKx* List = MemTableData->RecordsList();
    int Result = 0;
    while (Count < 0 || Result < Count) {
        TMemoryRecordKx* Rec = List->NewRecord();
        bool Eof = false;
        try {
            ReadRecord(MemTableData, Rec, Eof);
        } catch (...) {
            Rec->Free();
            throw;
        }
        if (Eof) {
            Rec->Free();
            SetProviderEOF(true);
            break;
        }
        try {
            List->FetchRecord(Rec);
        } catch (...) {
            // A listener refused it: taken back, the record is detached and the reader's to free.
            if (!Rec->Attached()) {
                Rec->Free();
            }
            throw;
        }
        ++Result;
    }
    return Result;
}

void TDataDriverKx::ReadRecord(TMemTableDataKx* MemTableData, TMemoryRecordKx* Rec, bool& Eof) {
    TDataSet* const Reader = FReaderDataSet;
    const TBookmark Start =
        Reader != nullptr && Reader->Active() && !Reader->Eof() ? Reader->GetBookmark() : TBookmark();
    const TDriverReadScope Reading(FRecordReads, *MemTableData);
    try {
        if (OnReadRecord) {
            OnReadRecord(this, MemTableData, Rec, Eof);
        } else {
            DefaultReadRecord(MemTableData, Rec, Eof);
        }
    } catch (...) {
        // The record goes with the error: the row it was read from must not go with it.
        if (!Start.empty() && Reader == FReaderDataSet) {
            ReturnReader(Reader, Start);
        }
        throw;
    }
}

void TDataDriverKx::DefaultReadRecord(TMemTableDataKx* MemTableData, TMemoryRecordKx* Rec, bool& AProviderEOF) {
    TDataSet* Reader = FReaderDataSet;
    AProviderEOF = Reader == nullptr || !Reader->Active() || Reader->Eof();
    if (AProviderEOF) {
        return;
    }
    const int FieldCount = Rec->DataStruct()->Count();
    for (int I = 0; I < FieldCount; ++I) {
        AssignFieldValue(MemTableData, Rec, I, dvvValueKx, Reader);
    }
    Reader->Next();
}

void TDataDriverKx::AssignFieldValue(TMemTableDataKx* MemTableData, TMemoryRecordKx* MemRec, int DataFieldIndex,
                                     TDataValueVersionKx DataValueVersion, TDataSet* ReaderDataSet) {
    if (OnAssignFieldValue) {
        OnAssignFieldValue(this, MemTableData, MemRec, DataFieldIndex, DataValueVersion, ReaderDataSet);
        return;
    }
    DefaultAssignFieldValue(MemTableData, MemRec, DataFieldIndex, DataValueVersion, ReaderDataSet);
}

void TDataDriverKx::DefaultAssignFieldValue(TMemTableDataKx* MemTableData, TMemoryRecordKx* MemRec, int DataFieldIndex,
                                            TDataValueVersionKx DataValueVersion, TDataSet* ReaderDataSet) {
    // The map belongs to one dataset: a refresh reads from another one than the reader.
    if (FDataToRecFields.empty() || FDataToRecFieldsSource != ReaderDataSet) {
        BuildDataToRecFields(MemRec->DataStruct(), ReaderDataSet);
    }
    if (DataFieldIndex < 0 || DataFieldIndex >= static_cast<int>(FDataToRecFields.size())) {
        return;
    }
    const int ReaderIndex = FDataToRecFields[DataFieldIndex];
    if (ReaderIndex < 0) {
        return;
    }
    MemRec->SetDataValue(DataFieldIndex, DataValueVersion, ReaderDataSet->Fields()[ReaderIndex]->Value());
}

void TDataDriverKx::BuildDataToRecFields(TMTDataStructKx* DataStruct, TDataSet* DataSet) {
    FDataToRecFieldsSource = DataSet;
    FDataToRecFields.assign(DataStruct->Count(), -1);
    const TFields& Fields = DataSet->Fields();
    for (int I = 0; I < DataStruct->Count(); ++I) {
        const String& Name = DataStruct->GetDataField(I)->FieldName();
        for (int J = 0; J < Fields.Count(); ++J) {
            if (AnsiSameText(Fields[J]->FieldName(), Name)) {
                FDataToRecFields[I] = J;
                break;
            }
        }
    }
}

// --- Structure ---

void TDataDriverKx::BuildDataStruct(TMTDataStructKx* DataStruct) {
    if (OnBuildDataStruct) {
        OnBuildDataStruct(this, DataStruct);
        return;
    }
    if (OnProduceDataReader) {
        if (TDataSet* Reader = GetDataReader()) {
            BuildStructFromDataSet(Reader, DataStruct, false);
        }
        return;
    }
    DefaultBuildDataStruct(DataStruct);
}

void TDataDriverKx::DefaultBuildDataStruct(TMTDataStructKx* DataStruct) {
    if (FReaderDataSet != nullptr) {
        BuildStructFromDataSet(FReaderDataSet, DataStruct, true);
        return;
    }
    if (FProviderDataSet != nullptr) {
        BuildStructFromDataSet(FProviderDataSet, DataStruct, true);
    }
}

void TDataDriverKx::BuildStructFromDataSet(TDataSet* DataSet, TMTDataStructKx* DataStruct, bool Adjust) {
    const bool OpenForBuild = DataSet->Fields().Count() == 0 && !DataSet->Active();
    if (OpenForBuild) {
        DataSet->Open();
    }
    try {
        DataStruct->BuildStructFromFields(DataSet->Fields());
        if (Adjust) {
            AdjustDataStruct(DataSet->Fields(), DataStruct);
        }
    } catch (...) {
        if (OpenForBuild) {
            DataSet->Close();
        }
        throw;
    }
    if (OpenForBuild) {
        DataSet->Close();
    }
}

void TDataDriverKx::ConsumerClosed(TDataSet* ConsumerDataSet) {
    if (FProviderDataSet != nullptr) {
        FProviderDataSet->Close();
    }
    SetProviderEOF(true);
}

// --- Applying updates ---

int TDataDriverKx::ApplyUpdates(TMemTableDataKx* MemTableData) {
    TRecordsListKx* List = MemTableData->RecordsList();
    // The provider may still hold a change the table took back: it is given back before any other
    // change reaches the provider, unless the log holds that very change, which the provider has.
    const TMemoryRecordKx* HeldAlready = List->SettleOwedUndoWithLog();
    const int Count = static_cast<int>(List->DeltaList().size());
    int Applied = HeldAlready ? 1 : 0;
    for (int I = 0; I < Count && I < static_cast<int>(List->DeltaList().size()); ++I) {
        TMemoryRecordKx* Rec = List->DeltaList()[I];
        if (Rec == nullptr || Rec == HeldAlready) {
            continue;
        }
        TUpdateErrorActionKx Action = ueaBreakRaiseKx;
        std::unique_ptr<EDatabaseError> Error;
        const bool Failed = !UpdateRecordWithRetry(MemTableData, Rec, Applied, Action, Error);
        // A failed change is dropped only when the handler asked for it.
        if ((!Failed || Action == ueaCountinueKx) && Action != ueaBreakAbortKx) {
            Rec->MergeChanges();
        }
        // Attached after the merge, which frees a record's error: the failure stays readable.
        if (Failed) {
            Rec->SetUpdateError(New<TUpdateErrorKx>(std::unique_ptr<Exception>(std::move(Error))));
        }
        if (Failed && Action == ueaBreakAbortKx) {
            break;
        }
    }
    List->CleanupChangedRecs();
    return Applied;
}

bool TDataDriverKx::UpdateRecordWithRetry(TMemTableDataKx* MemTableData, TMemoryRecordKx* MemRec, int& Applied,
                                          TUpdateErrorActionKx& Action, std::unique_ptr<EDatabaseError>& Error) {
    for (int Retries = 0;; ++Retries) {
        try {
            UpdateRecord(MemTableData, MemRec);
            ++Applied;
            return true;
        } catch (const EDatabaseError& E) {
            TMemTableDataKx* RecStore = MemRec->RecordsList()->MemTableData();
            if (OnUpdateError) {
                OnUpdateError(this, RecStore, MemRec, Action);
            } else {
                DefaultUpdateError(RecStore, MemRec, Action);
            }
            // A handler that keeps asking for a retry of a change the server keeps refusing would
            // hang the apply: past the limit the error is raised as ueaBreakRaiseKx raises it.
            if (Action == ueaBreakRaiseKx || (Action == ueaRetryKx && Retries >= MaxUpdateRetriesKx)) {
                throw;
            }
            Error = std::make_unique<EDatabaseError>(E);
            if (Action != ueaRetryKx) {
                return false;
            }
        }
    }
}

void TDataDriverKx::DefaultUpdateError(TMemTableDataKx* MemTableData, TMemoryRecordKx* MemRec,
                                       TUpdateErrorActionKx& Action) {
    Action = ueaBreakRaiseKx;
}

int TDataDriverKx::UpdateRecord(TMemTableDataKx* MemTableData, TMemoryRecordKx* MemRec) {
    if (OnUpdateRecord) {
        OnUpdateRecord(this, MemTableData, MemRec);
        return 1;
    }
    return DefaultUpdateRecord(MemTableData, MemRec);
}

String TDataDriverKx::ProviderKeyFieldNames() const {
    if (!FKeyFields.empty()) {
        return FKeyFields;
    }
    String Result;
    const TFields& Fields = FProviderDataSet->Fields();
    for (int I = 0; I < Fields.Count(); ++I) {
        if (!DefaultKeyFieldTypes().Contains(Fields[I]->DataType())) {
            continue;
        }
        if (!Result.empty()) {
            Result += u';';
        }
        Result += Fields[I]->FieldName();
    }
    return Result;
}

int TDataDriverKx::DefaultUpdateRecord(TMemTableDataKx* MemTableData, TMemoryRecordKx* MemRec) {
    if (!FResolveToDataSet || FProviderDataSet == nullptr) {
        return 0;
    }
    const TUpdateStatus Status = MemRec->UpdateStatus();
    TProviderPositionKeeper Position(FProviderDataSet);
    if (Status == usModified || Status == usDeleted) {
        const String Keys = ProviderKeyFieldNames();
        const Variant KeyValues = MemRec->GetDataValues(Keys, dvvOldestValue);
        // A row that is gone must not look applied: its change would be merged and lost.
        if (!FProviderDataSet->Locate(Keys, KeyValues, {})) {
            DatabaseError(u"Key is not found in ProviderDataSet");
        }
        if (Status == usDeleted && Position.AtRememberedRow()) {
            Position.Forget();
        }
    }
    ResolveIntoProvider(MemRec);
    return 1;
}

void TDataDriverKx::ResolveIntoProvider(TMemoryRecordKx* MemRec) {
    const TUpdateStatus Status = MemRec->UpdateStatus();
    if (Status == usDeleted) {
        FProviderDataSet->Delete();
        return;
    }
    if (Status != usModified && Status != usInserted) {
        return;
    }
    try {
        if (Status == usModified) {
            FProviderDataSet->Edit();
        } else {
            FProviderDataSet->Insert();
        }
        TMTDataStructKx* Struct = MemRec->DataStruct();
        for (int I = 0; I < Struct->Count(); ++I) {
            TField* Field = FProviderDataSet->FindField(Struct->GetDataField(I)->FieldName());
            if (Field != nullptr && !Field->ReadOnly()) {
                Field->SetValue(MemRec->GetDataValue(I, dvvValueKx));
            }
        }
        FProviderDataSet->Post();
    } catch (...) {
        // Whatever refused it (an Abort in BeforePost too), the provider must not stay in insert or
        // edit: its next post would store the refused values.
        if (dsEditModes.Contains(FProviderDataSet->State())) {
            FProviderDataSet->Cancel();
        }
        throw;
    }
    ReadBackProviderValues(MemRec);
}

void TDataDriverKx::ReadBackProviderValues(TMemoryRecordKx* MemRec) {
    // A refresh edit takes the provider's values (generated keys...) without logging a new change.
    TMTDataStructKx* Struct = MemRec->DataStruct();
    MemRec->EditForRefresh();
    try {
        for (int I = 0; I < Struct->Count(); ++I) {
            if (TField* Field = FProviderDataSet->FindField(Struct->GetDataField(I)->FieldName())) {
                MemRec->SetDataValue(I, dvvValueKx, Field->Value());
            }
        }
    } catch (...) {
        MemRec->Post();
        throw;
    }
    MemRec->Post();
}

// --- Refreshing ---

void TDataDriverKx::RefreshRecord(TMemoryRecordKx* MemRecord) {
    TMemTableDataKx* Store = MemRecord->RecordsList()->MemTableData();
    const TDriverReadScope Reading(FRecordReads, *Store);
    if (OnRefreshRecord) {
        OnRefreshRecord(this, Store, MemRecord);
        return;
    }
    DefaultRefreshRecord(MemRecord);
}

void TDataDriverKx::DefaultRefreshRecord(TMemoryRecordKx* MemRecord) {
    if (FProviderDataSet == nullptr) {
        return;
    }
    if (FKeyFields.empty()) {
        throw Exception(u"It is required to set DataDriver.KeyFields to refresh record values");
    }
    TProviderPositionKeeper Position(FProviderDataSet);
    const TDataValueVersionKx KeyVersion = MemRecord->UpdateStatus() == usModified ? dvvOldValueKx : dvvValueKx;
    const Variant KeyValues = MemRecord->GetDataValues(FKeyFields, KeyVersion);
    if (!FProviderDataSet->Locate(FKeyFields, KeyValues, {})) {
        throw Exception(u"Key is not found in ProviderDataSet");
    }
    TMemTableDataKx* Store = MemRecord->RecordsList()->MemTableData();
    // Called on its own too: its field handlers run on the record as RefreshRecord's do.
    const TDriverReadScope Reading(FRecordReads, *Store);
    for (int I = 0; I < MemRecord->DataStruct()->Count(); ++I) {
        AssignFieldValue(Store, MemRecord, I, dvvRefreshValue, FProviderDataSet);
    }
}

void TDataDriverKx::RefreshReader() {
    if (FProviderDataSet == nullptr) {
        return;
    }
    FProviderDataSet->Refresh();
    FProviderDataSet->First();
}

// --- Master-detail ---

TParams* TDataDriverKx::ProviderParams() const {
    auto* Intf = dynamic_cast<IProviderParamsKx*>(FProviderDataSet);
    return Intf == nullptr ? nullptr : Intf->PSGetParams();
}

void TDataDriverKx::AssignParamsFromMaster(TParams& Params, TDataSet& Master, bool BoundToo) {
    Master.FieldDefs().Update();
    for (int I = 0; I < Params.Count(); ++I) {
        TParam* Param = Params.Items(I);
        if (Param->Bound() && !BoundToo) {
            continue;
        }
        TField* Field = Master.FieldByName(Param->Name());
        Param->AssignFieldValue(Field, Field->Value());
        Param->SetBound(false);
    }
}

bool TDataDriverKx::ParamsDifferFromMaster(const TParams& Params, const TDataSet& Master) {
    for (int I = 0; I < Params.Count(); ++I) {
        const TParam* Param = Params.Items(I);
        const TField* Field = Master.FindField(Param->Name());
        if (Field != nullptr && !VariantsEqual(Param->Value(), Field->Value())) {
            return true;
        }
    }
    return false;
}

void TDataDriverKx::SetReaderParamsFromCursor(TDataSet* DataSet) {
    TParams* Params = ProviderParams();
    if (FProviderDataSet == nullptr || Params == nullptr) {
        return;
    }
    AssignParamsFromMaster(*Params, *DataSet, false);
}

bool TDataDriverKx::RefreshReaderParamsFromCursor(TDataSet* DataSet) {
    TParams* Params = ProviderParams();
    return FProviderDataSet != nullptr && Params != nullptr && ParamsDifferFromMaster(*Params, *DataSet);
}

} // namespace kx
