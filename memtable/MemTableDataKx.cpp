// MemTableDataKx.cpp: the record store, its auto-increment counter and its shadow. See the header
// for ownership and the order in which a change is announced.
#include "memtable/MemTableDataKx.h"

#include "memtable/MTDataStructKx.h"
#include "memtable/MTIndexKx.h"
#include "memtable/MemTableKxInternal.h"
#include "memtable/MemoryRecordKx.h"
#include "memtable/RecordsListKx.h"
#include "memtable/ValueConversionsKx.h"

#include "platform/classes/TypInfo.h"
#include "platform/db/DBConsts.h"

#include <algorithm>
#include <utility>

namespace kx {

// --- TAutoIncrementKx ---

const TClassRef& TAutoIncrementKx::StaticClass() {
    // Holds the records together with their field structure and an auto-increment counter, and
    // passes changes on to registered listeners. When a record has been added or changed, its
    // calculated fields are filled in before listeners hear of it, so they see finished values.
    // Separate checks refuse changes to the records while a view is being built from them or the
    // data driver is reading. A shadow store keeps records of its own but takes the field
    // structure from the store that owns it, which is why the code here asks DataStruct() for
    // fields.
    static const TClassRef Ref =
        TClassBuilder<TAutoIncrementKx>(u"TAutoIncrementKx", &TPersistent::StaticClass())
            .IntProp(u"Step", &TAutoIncrementKx::Step, &TAutoIncrementKx::SetStep)
            .Default(-1)
            .IntProp(u"InitValue", &TAutoIncrementKx::InitValue, &TAutoIncrementKx::SetInitValue)
            .Default(-1)
            .Build();
    return Ref;
}

void TAutoIncrementKx::Create() {
    TPersistent::Create();
    // Both values match the defaults declared in StaticClass and must change together with them.
    FStep = -1;
    FInitValue = -1;
    Reset();
}

// Copies the step and the initial value but not how far the source has counted. A source of
// another kind is left to the base class.
void TAutoIncrementKx::Assign(const TPersistent* Source) {
    const auto* Src = dynamic_cast<const TAutoIncrementKx*>(Source);
    if (!Src) {
        TPersistent::Assign(Source);
        return;
    }
    SetStep(Src->Step());
    SetInitValue(Src->InitValue());
}

void TAutoIncrementKx::SetInitValue(int Value) {
    // While the counter still stands at its initial value, it follows the new one. With both at
    // -1, setting 100 makes the next value 100. Once a value has been taken and the counter stands
    // at -2, it carries on from -2.
    if (FCurValue == FInitValue) {
        FCurValue = Value;
    }
    FInitValue = Value;
}

// Hands out the value from before the step. With a step of -1 and the counter at -1, successive
// calls return -1, -2 and -3.
int TAutoIncrementKx::Promote() {
    const int Result = FCurValue;
    FCurValue += FStep;
    return Result;
}

// --- TMemTableDataKx ---

const TClassRef& TMemTableDataKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TMemTableDataKx>(u"TMemTableDataKx", &TComponent::StaticClass());
    return Ref;
}

void TMemTableDataKx::Create(TComponent* AOwner) {
    TComponent::Create(AOwner);
    // The structure is made before the records list, whose records depend on it. The working copy
    // for restructuring gets no owner component, so only its smart pointer frees it.
    FDataStruct.reset(New<TMTDataStructKx>(this));
    FDataStruct->SetName(u"DataStruct");
    FNewDataStruct.reset(New<TMTDataStructKx>(nullptr));
    FRecordsList.reset(CreateRecordsList());
    FRecordsList->SetName(u"RecordsList");
    FAutoIncrement.reset(New<TAutoIncrementKx>());
}

void TMemTableDataKx::Destroy() {
    // Works on a copy, because RemoveNotificator erases from FNotificators and would upset a loop
    // running over it.
    const std::vector<TRecordsListNotificatorKx*> Listeners = FNotificators;
    for (TRecordsListNotificatorKx* Listener : Listeners) {
        // A listener attached to this store is told to let go of it. One that already points
        // elsewhere keeps its store and is only dropped from this list.
        if (Listener->DataObject() == this) {
            Listener->SetDataObject(nullptr);
        } else {
            RemoveNotificator(Listener);
        }
    }
    // Freed here, records before the structure they are made for: the structure is also one of this
    // store's components, which TComponent::Destroy would free on its own.
    FRecordsList.reset();
    FDataStruct.reset();
    TComponent::Destroy();
}

TRecordsListKx* TMemTableDataKx::CreateRecordsList() {
    return New<TRecordsListKx>(this);
}

// Copies the settings into the store's own counter, so the caller's object is not kept.
void TMemTableDataKx::SetAutoIncrement(const TAutoIncrementKx* Value) {
    FAutoIncrement->Assign(Value);
}

// Tests for fields, not records: a store with a structure but no records does not count as empty.
bool TMemTableDataKx::IsEmpty() const {
    return DataStruct()->Count() == 0;
}

void RefuseDuringViewBuild(const String& What, const TComponent* Asker) {
    DatabaseError(What + u" cannot be changed while the view is being built.", Asker);
}

void RefuseDuringDriverRead(const String& What, const TComponent* Asker) {
    DatabaseError(What + u" cannot be changed while the data driver reads a record.", Asker);
}

// Stricter than CheckDriverIdle, as it also refuses while any view builder is registered.
void TMemTableDataKx::CheckViewsSteady(const String& What, const TComponent* Asker) const {
    if (!FViewBuilders.empty()) {
        RefuseDuringViewBuild(What, Asker);
    }
    CheckDriverIdle(What, Asker);
}

void TMemTableDataKx::CheckDriverIdle(const String& What, const TComponent* Asker) const {
    if (FDriverReads > 0) {
        RefuseDuringDriverRead(What, Asker);
    }
}

void TMemTableDataKx::CheckRecordChange(TRecordsListNotification Action, bool Fetched) const {
    // Only the announcements made before a change are checked. By the later ones the change has
    // happened, and refusing it would come too late.
    if (Action != rlnRecAddingKx && Action != rlnRecChangingKx && Action != rlnRecDeletingKx) {
        return;
    }
    CheckRecordsSteady(Fetched, Owner());
}

// A list worker blocks every change, fetched records included. A view builder blocks only changes
// that are not fetches, so a view may load records while it is being built. A driver read blocks
// both.
void TMemTableDataKx::CheckRecordsSteady(bool Fetched, const TComponent* Asker) const {
    if (!FListWorkers.empty()) {
        RefuseDuringViewBuild(u"The records", FListWorkers.back());
    }
    if (!Fetched && !FViewBuilders.empty()) {
        RefuseDuringViewBuild(u"The records", FViewBuilders.back());
    }
    CheckDriverIdle(u"The records", Asker);
}

void TMemTableDataKx::SetOnFieldCalculation(const TMemoryRecordEventKx& Value) {
    if (Value == FOnFieldCalculation) {
        return;
    }
    // Stored before the loop, because CalculateFields calls whatever handler the store holds at
    // that moment.
    FOnFieldCalculation = Value;
    for (int I = 0; I < FRecordsList->Count(); ++I) {
        CalculateFields(FRecordsList->GetRec(I));
    }
}

void TMemTableDataKx::DestroyTable() {
    // The records go before the fields they are laid out by.
    ResetRecords();
    FDataStruct->Clear();
}

void TMemTableDataKx::ResetRecords() {
    // Removes the indexes themselves, not just their entries, so they must be defined again
    // afterwards. Going first, they need not follow the clearing of the records.
    FRecordsList->Indexes()->Clear();
    FRecordsList->Clear();
    FAutoIncrement->Reset();
}

// Returns a working copy that the store still owns, so the caller must not free it. Edits to it
// leave the structure in use alone.
TMTDataStructKx* TMemTableDataKx::BeginRestruct() {
    if (FRestructMode) {
        throw Exception(u"MemTableData already in RestructMode.");
    }
    FNewDataStruct->Assign(DataStruct());
    // Set only after the copy succeeded, so a failed Assign does not leave the store in
    // restructure mode.
    FRestructMode = true;
    return FNewDataStruct.get();
}

void TMemTableDataKx::CancelRestruct() {
    FRestructMode = false;
    FNewDataStruct->Clear();
}

// FIXME: applying the edited copy (structure replaced, records converted) is not settled; nothing
// calls it, so committing only leaves restructure mode.
void TMemTableDataKx::CommitRestruct() {
    FRestructMode = false;
}

int TMemTableDataKx::FetchRecords(int Count) {
    int Result = 0;
    for (std::size_t I = 0; I < FNotificators.size(); ++I) {
        // Each listener is asked for the full Count, so the total can exceed it: two listeners
        // that each fetch 10 give 20.
        Result += FNotificators[I]->DoFetchRecords(Count);
    }
    return Result;
}

// Keeps a bare pointer without owning it, so a listener must be removed before it is freed.
// Nothing guards against a second registration, which would deliver each event twice.
void TMemTableDataKx::AddNotificator(TRecordsListNotificatorKx* Item) {
    FNotificators.push_back(Item);
}

void TMemTableDataKx::RemoveNotificator(TRecordsListNotificatorKx* Item) {
    const auto It = std::find(FNotificators.begin(), FNotificators.end(), Item);
    // Removing a listener that is not registered does nothing.
    if (It != FNotificators.end()) {
        FNotificators.erase(It);
    }
}

bool TMemTableDataKx::AnyApplyUpdatesHandler() const {
    // With no listeners the answer is false.
    return std::any_of(FNotificators.begin(), FNotificators.end(),
                       [](const TRecordsListNotificatorKx* N) { return static_cast<bool>(N->OnApplyUpdates); });
}

void TMemTableDataKx::NotifyApplyUpdates(TMemTableDataKx* AMemTableData) {
    for (std::size_t I = 0; I < FNotificators.size(); ++I) {
        FNotificators[I]->DoApplyUpdates(AMemTableData);
    }
}

void TMemTableDataKx::RecordsListNotify(TMemoryRecordKx* MemRec, int Index, TRecordsListNotification Action) {
    // Done before the loop below, so that listeners already find the calculated values in the
    // record.
    if (Action == rlnRecAddedKx || Action == rlnRecChangedKx) {
        CalculateFields(MemRec);
    }
    // By position: a listener may leave the list while it hears of a change.
    for (std::size_t I = 0; I < FNotificators.size(); ++I) {
        FNotificators[I]->DataEvent(MemRec, Index, Action);
    }
}

void TMemTableDataKx::RecordMoved(TMemoryRecordKx* Item, int OldIndex, int NewIndex) {
    for (std::size_t I = 0; I < FNotificators.size(); ++I) {
        FNotificators[I]->RecordMoved(Item, OldIndex, NewIndex);
    }
}

void TMemTableDataKx::DataStructChanged() {
    for (std::size_t I = 0; I < FNotificators.size(); ++I) {
        FNotificators[I]->StructChanged(this);
    }
}

// Every value is converted before the first is stored, so a refused value changes nothing.
void TMemTableDataKx::CalculateFields(TMemoryRecordKx* Rec) {
    if (!FOnFieldCalculation) {
        return;
    }
    const TMTDataStructKx* Struct = DataStruct();
    // One slot per field, numbered as in the structure. The handler receives the array and fills
    // the slots it has values for.
    TVariantArrayKx Values(static_cast<std::size_t>(Struct->Count()));
    FOnFieldCalculation(Rec, Values);
    std::vector<std::pair<int, Variant>> Results;
    for (int I = 0; I < Struct->Count(); ++I) {
        const TMTDataFieldKx* Field = Struct->GetDataField(I);
        // Whatever the handler puts in the slot of an ordinary field is ignored. If only the third
        // of three fields is calculated, slot 2 alone reaches the record.
        if (!Field->Calculated()) {
            continue;
        }
        const auto Slot = static_cast<std::size_t>(I);
        // The size is tested again because the handler could have shortened the array. A slot that
        // is gone or left unset stores Null, so no earlier result lingers.
        if (Slot >= Values.size() || VarIsClear(Values[Slot])) {
            Results.emplace_back(I, Null());
            continue;
        }
        Variant Converted;
        CastVariantToType(Converted, Values[Slot], Field->VarDataType());
        Results.emplace_back(I, std::move(Converted));
    }
    for (const auto& [Index, Value] : Results) {
        Rec->SetDataValue(Index, dvvValueKx, Value);
    }
}

void TMemTableDataKx::AssignAutoIncValues(TMemoryRecordKx* Rec) {
    const TMTDataStructKx* Struct = DataStruct();
    if (!Struct->HasAutoIncFields()) {
        return;
    }
    // The counter moves once per record, and only when a field needs it. With two such fields and
    // the counter at -3, both receive -3, and with a step of -1 the next record gets -4.
    bool Taken = false;
    int Value = 0;
    for (int I = 0; I < Struct->Count(); ++I) {
        const TMTDataFieldKx* Field = Struct->GetDataField(I);
        if (Field->DataType() != ftAutoInc && !Field->AutoIncrement()) {
            continue;
        }
        if (!Taken) {
            Value = FAutoIncrement->Promote();
            Taken = true;
        }
        Rec->SetDataValue(I, dvvValueKx, Variant(static_cast<Integer>(Value)));
    }
}

// --- TMemTableDataShadowKx ---

const TClassRef& TMemTableDataShadowKx::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TMemTableDataShadowKx>(u"TMemTableDataShadowKx", &TMemTableDataKx::StaticClass());
    return Ref;
}

void TMemTableDataShadowKx::Create(TComponent* AOwner) {
    // Set before the base Create, so that a call to DataStruct() during construction already
    // reaches the master's structure. An owner that is not a store leaves it null, and the shadow
    // then uses its own structure.
    FMasterTable = dynamic_cast<TMemTableDataKx*>(AOwner);
    TMemTableDataKx::Create(AOwner);
}

TMTDataStructKx* TMemTableDataShadowKx::DataStruct() const {
    // Asks the master each time instead of keeping a pointer to its structure. If the master is
    // itself a shadow, the question travels on to its own master.
    return FMasterTable ? FMasterTable->DataStruct() : TMemTableDataKx::DataStruct();
}

} // namespace kx
