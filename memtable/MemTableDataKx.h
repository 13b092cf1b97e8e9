// MemTableDataKx.h: TMemTableDataKx, the record store (the data of one in-memory table without its
// cursor): its field structure, its records list with the change log, an auto-increment counter,
// the field-calculation handler and the listeners that hear of every change.
//
// Ownership: the store owns its structure (a component named "DataStruct"), its records list
// (named "RecordsList"), the restructure copy and the counter. Listeners are not owned; they
// register through their DataObject and the store detaches them all before it goes.
// Order of one record change: the records list's indexes, then (for added and changed records) the
// field calculation, then every listener in registration order. An exception from the handler or
// a listener reaches the caller and stops the listeners after it.
// A shadow store borrows its master's structure and carries one change at a time to the listeners'
// apply handlers while cached updates are off.
// Views built: every table whose view stands on the store counts its builds here (its filter, a sort
// or calculated fields running a program's handler, a rebuild putting the cursor in its rows). A
// change that empties, reloads, reorders or replaces the records, changes the structure, or opens or
// closes one of those tables, is refused while any of them builds: the half-made view would keep
// records that are gone. The same holds while a data driver reads a record into the store: the
// record takes its values one by one from the reader, which a reload would open anew.
// A record joining (but for one a driver reads on), changing or leaving the store is refused too,
// before any index or listener hears of it: the view being built would count it and not show it.
// Streaming (MemTableStreamKx.cpp): the store writes its counter, structure and records into a
// component stream and reads them back only after a trial read of the same bytes went through.
#pragma once

#include "gridbase/ValueRoutinesKx.h"
#include "memtable/Forward.h"
#include "memtable/RecordsListKx.h"
#include "platform/classes/Component.h"
#include "platform/rtl/Event.h"

#include <vector>

namespace kx {

// Computes the calculated fields of a record: FieldValues holds one Unassigned per definition; an
// element the handler leaves Unassigned makes its calculated field Null.
using TMemoryRecordEventKx = TEvent<void(TMemoryRecordKx* MemRec, TVariantArrayKx& FieldValues)>;

// Hands out auto-increment values: CurValue first, then each Promote moves it by Step.
class TAutoIncrementKx : public TPersistent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create() override;
    void Assign(const TPersistent* Source) override;

    int Step() const { return FStep; }
    void SetStep(int Value) { FStep = Value; }
    int InitValue() const { return FInitValue; }
    // Moves CurValue along while the counter has not handed anything out since its last reset.
    void SetInitValue(int Value);
    int CurValue() const { return FCurValue; }
    // Read back from a stream only.
    void SetCurValue(int Value) { FCurValue = Value; }

    int Promote();
    void Reset() { FCurValue = FInitValue; }

private:
    int FStep = -1;
    int FInitValue = -1;
    int FCurValue = -1;
};

class TMemTableDataKx : public TComponent, public INotificatorSourceKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TComponent* AOwner) override;
    void Destroy() override;

    virtual TAutoIncrementKx* AutoIncrement() const { return FAutoIncrement.get(); }
    // Takes the given counter's settings.
    virtual void SetAutoIncrement(const TAutoIncrementKx* Value);
    virtual TMTDataStructKx* DataStruct() const { return FDataStruct.get(); }
    virtual TRecordsListKx* RecordsList() const { return FRecordsList.get(); }
    bool IsEmpty() const;
    // A table's view over this store is being built (Builder, the table, is named by a refusal);
    // BeginViewBuild and EndViewBuild pair up.
    void BeginViewBuild(const TComponent* Builder) { FViewBuilders.push_back(Builder); }
    void EndViewBuild() { FViewBuilders.pop_back(); }
    // A data driver is reading a record into the store; BeginDriverRead and EndDriverRead pair up.
    bool DriverReading() const { return FDriverReads > 0; }
    void BeginDriverRead() { ++FDriverReads; }
    void EndDriverRead() { --FDriverReads; }
    // Refuses the change What asked of Asker (the message names both) while a view is being built or
    // a driver reads a record.
    void CheckViewsSteady(const String& What, const TComponent* Asker) const;
    // Refuses What asked of Asker while a driver reads a record only.
    void CheckDriverIdle(const String& What, const TComponent* Asker) const;
    // A view goes through the records with its lists half made (its owner's filter or comparison
    // runs): no record may join, change or leave the store. Worker is the view's dataset, which the
    // refusal names; BeginListWork and EndListWork pair up.
    bool ListWorking() const { return !FListWorkers.empty(); }
    void BeginListWork(const TComponent* Worker) { FListWorkers.push_back(Worker); }
    void EndListWork() { FListWorkers.pop_back(); }
    // Refuses a record's Action (adding, changing or deleting it) while a view's lists are half made,
    // and, but for a record a driver reads on (Fetched), while a view is being built.
    void CheckRecordChange(TRecordsListNotification Action, bool Fetched) const;
    // The same refusals for any change of the records, a driver's read named as Asker's.
    void CheckRecordsSteady(bool Fetched, const TComponent* Asker) const;
    bool RestructMode() const { return FRestructMode; }
    bool StoreStructInStream() const { return FStoreStructInStream; }
    void SetStoreStructInStream(bool Value) { FStoreStructInStream = Value; }
    bool StoreRecordsInStream() const { return FStoreRecordsInStream; }
    void SetStoreRecordsInStream(bool Value) { FStoreRecordsInStream = Value; }
    const TMemoryRecordEventKx& OnFieldCalculation() const { return FOnFieldCalculation; }
    // A new handler recalculates every active record.
    void SetOnFieldCalculation(const TMemoryRecordEventKx& Value);

    // Indexes and records cleared, counter reset, structure cleared.
    virtual void DestroyTable();
    // As DestroyTable, keeping the structure.
    virtual void ResetRecords();
    // The restructure copy, filled with copies of the current definitions.
    virtual TMTDataStructKx* BeginRestruct();
    virtual void CancelRestruct();
    virtual void CommitRestruct();
    // The sum of what every listener fetched.
    virtual int FetchRecords(int Count);

    void AddNotificator(TRecordsListNotificatorKx* Item) override;
    void RemoveNotificator(TRecordsListNotificatorKx* Item) override;
    const std::vector<TRecordsListNotificatorKx*>& Notificators() const { return FNotificators; }
    bool AnyApplyUpdatesHandler() const;
    virtual void NotifyApplyUpdates(TMemTableDataKx* AMemTableData);
    // Called before a definition's field name changes.
    virtual void FieldRenaming(TMTDataFieldKx* Field, const String& NewName) {}
    virtual void RecordsListNotify(TMemoryRecordKx* MemRec, int Index, TRecordsListNotification Action);
    virtual void RecordMoved(TMemoryRecordKx* Item, int OldIndex, int NewIndex);
    virtual void AssignAutoIncValues(TMemoryRecordKx* Rec);
    virtual void DataStructChanged();

    // Streaming: the structure and the records list are children when StoreStructInStream and
    // StoreRecordsInStream say so. Reading first tries the stream on a scratch store, so a broken
    // stream raises before this store changes; then it reads into its own structure and list.
    void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
    void ReadState(TReader& Reader) override;

protected:
    virtual TRecordsListKx* CreateRecordsList();
    // "AutoIncCurValue": the counter's position, written when it moved off InitValue.
    void DefineProperties(TFiler* Filer) override;

private:
    void CalculateFields(TMemoryRecordKx* Rec);
    // Makes this (new, empty) store stand in for Source on a trial read: the same definitions and
    // key indexes, so the trial refuses what the real read would.
    void PrepareTrialOf(const TMemTableDataKx& Source);
    void CheckStreamReadable(TReader& Reader);
    // Properties and children with the reader's component hooks pointing at this store's own
    // structure and records list.
    void ReadOwnState(TReader& Reader);
    // A structure read from a stream replaces the definitions, and the records made for them go.
    void TakeStructForReading();

    TOwnedPtr<TAutoIncrementKx> FAutoIncrement;
    TOwnedPtr<TMTDataStructKx> FDataStruct;                // also this store's component "DataStruct"
    TOwnedPtr<TMTDataStructKx> FNewDataStruct;             // restructure copy; bound to no store
    std::vector<TRecordsListNotificatorKx*> FNotificators; // registration order; not owned
    TOwnedPtr<TRecordsListKx> FRecordsList;
    TMemoryRecordEventKx FOnFieldCalculation;
    std::vector<const TComponent*> FViewBuilders; // the tables whose views are being built, innermost last
    int FDriverReads = 0;                         // the records a driver is reading into the store, nested ones too
    std::vector<const TComponent*> FListWorkers;  // the datasets of the views with half-made lists, innermost last
    bool FRestructMode = false;
    bool FStoreStructInStream = false;
    bool FStoreRecordsInStream = false;
};

class TMemTableDataShadowKx : public TMemTableDataKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    // AOwner is the master store, whose structure the shadow answers.
    void Create(TComponent* AOwner) override;

    TMTDataStructKx* DataStruct() const override;
    TMemTableDataKx* MasterTable() const { return FMasterTable; }
    void AssignAutoIncValues(TMemoryRecordKx* Rec) override {}

private:
    TMemTableDataKx* FMasterTable = nullptr;
};

// Registers the classes that the component stream reader makes by name; Done unregisters them.
void InitMemTableDataKxUnit();
void DoneMemTableDataKxUnit();

} // namespace kx
