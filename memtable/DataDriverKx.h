// DataDriverKx.h: TDataDriverKx, the component that fills a record store from an outside dataset
// and writes the store's cached changes back into it.
//
// Every step (producing the reader, building the structure, reading a record, assigning a value,
// applying a record, refreshing one, deciding what an update error means) can be taken over by an
// event; behind each event stands a Default... virtual doing the standard work.
// Ownership: the provider dataset is not owned (free-notified); a reader produced with FreeOnEof is
// owned and freed when the end of data is reached or the driver goes. The consumer (the table that
// uses the driver) is a plain reference the table keeps up to date.
// Apply rule: a record whose apply failed is never merged unless its error action says so
// (ueaCountinueKx), so a failing apply loses no change; the error of the last failed attempt of
// each record stays in the record (TMemoryRecordKx::UpdateError) until its change is merged.
// The process-wide key-field type set is filled by InitDataDriverKxUnit (ServerOperationsKx.h).
#pragma once

#include "memtable/Forward.h"
#include "memtable/MemoryRecordKx.h"
#include "platform/classes/Component.h"
#include "platform/db/DBTypes.h"
#include "platform/rtl/Event.h"

#include <map>
#include <memory>
#include <vector>

namespace kx {

class EDatabaseError;
class TDataSet;
class TFields;
class TParams;
class TDataDriverKx;

enum class TUpdateErrorActionKx : Byte {
    ueaBreakAbortKx, // stop applying; the failed change stays logged
    ueaBreakRaiseKx, // re-raise the error (the default)
    ueaCountinueKx,  // record the error, drop the failed change and go on
    ueaRetryKx,      // record the error and try the same record again (MaxUpdateRetriesKx times at most)
    ueaCountinueSkip // record the error, keep the failed change and go on
};
using enum TUpdateErrorActionKx;

// How often one record's change is tried again on ueaRetryKx before its error is raised.
inline constexpr int MaxUpdateRetriesKx = 10;

using TDataDriverProduceDataReaderKxEvent =
    TEvent<void(TDataDriverKx* DataDriver, TDataSet*& DataReader, bool& FreeOnEof)>;
using TDataDriverBuildDataStructKxEvent = TEvent<void(TDataDriverKx* DataDriver, TMTDataStructKx* DataStruct)>;
using TDataDriverReadRecordKxEvent =
    TEvent<void(TDataDriverKx* DataDriver, TMemTableDataKx* MemTableData, TMemoryRecordKx* MemRec, bool& ProviderEOF)>;
using TDataDriverAssignFieldValueKxEvent =
    TEvent<void(TDataDriverKx* DataDriver, TMemTableDataKx* MemTableData, TMemoryRecordKx* MemRec, int DataFieldIndex,
                TDataValueVersionKx DataValueVersion, TDataSet* ReaderDataSet)>;
using TDataDriverRecordKxEvent =
    TEvent<void(TDataDriverKx* DataDriver, TMemTableDataKx* MemTableData, TMemoryRecordKx* MemRec)>;
using TDataDriverUpdateErrorKxEvent = TEvent<void(TDataDriverKx* DataDriver, TMemTableDataKx* MemTableData,
                                                  TMemoryRecordKx* MemRec, TUpdateErrorActionKx& Action)>;

// Through it a table tells its driver that it is the driver's consumer (nullptr: none).
class IDataDriverConsumerKx {
public:
    virtual void SetDataDriverConsumer(TObject* ADataDriverConsumer) = 0;
    virtual TObject* GetDataDriverConsumer() const = 0;

protected:
    ~IDataDriverConsumerKx() = default;
};

// A dataset offers it to hand its parameter list to a driver for master-detail linking (the
// platform dataset has no provider-support interface of its own).
class IProviderParamsKx {
public:
    virtual TParams* PSGetParams() = 0;

protected:
    ~IProviderParamsKx() = default;
};

// Field types whose fields may identify a provider row when KeyFields is empty.
TFieldTypes& DefaultKeyFieldTypes();

class TDataDriverKx : public TComponent, public IDataDriverConsumerKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TComponent* AOwner) override;
    // Refused while the driver reads or refreshes a record: its handlers run on it.
    void BeforeDestruction() override;
    void Destroy() override;

    // --- IDataDriverConsumerKx ---
    void SetDataDriverConsumer(TObject* ADataDriverConsumer) override { FDataDriverConsumer = ADataDriverConsumer; }
    TObject* GetDataDriverConsumer() const override { return FDataDriverConsumer; }

    // ";"-separated names that identify a provider row.
    const String& KeyFields() const { return FKeyFields; }
    void SetKeyFields(const String& Value) { FKeyFields = Value; }
    TDataSet* ProviderDataSet() const { return FProviderDataSet; }
    // Refused while the driver reads or refreshes a record.
    void SetProviderDataSet(TDataSet* Value);
    bool ProviderEOF() const { return FProviderEOF; }
    // Setting true frees a reader the driver owns.
    void SetProviderEOF(bool Value);
    TDataSet* ReaderDataSet() const { return FReaderDataSet; }
    bool ResolveToDataSet() const { return FResolveToDataSet; }
    void SetResolveToDataSet(bool Value) { FResolveToDataSet = Value; }
    // The database error the record keeps from its last failed apply attempt; nullptr when none.
    const EDatabaseError* UpdateError(const TMemoryRecordKx* MemRec) const;

    virtual bool IsSideParent(TComponent* AComponent) const;
    virtual void SetSideParent(TComponent* AComponent);
    virtual bool ConnectionIsPostponed() { return false; }
    virtual void AddPostponedActivationDataSet(TDataSet* ADataSet) {}
    // The number of records applied without error.
    virtual int ApplyUpdates(TMemTableDataKx* MemTableData);
    virtual int DefaultUpdateRecord(TMemTableDataKx* MemTableData, TMemoryRecordKx* MemRec);
    virtual TDataSet* GetDataReader();
    // Reads up to Count records (all for a negative Count) into the store; the number read.
    virtual int ReadData(TMemTableDataKx* MemTableData, int Count);
    // Whether a reader parameter differs from the master field of its name.
    virtual bool RefreshReaderParamsFromCursor(TDataSet* DataSet);
    virtual void AssignFieldValue(TMemTableDataKx* MemTableData, TMemoryRecordKx* MemRec, int DataFieldIndex,
                                  TDataValueVersionKx DataValueVersion, TDataSet* ReaderDataSet);
    virtual void BuildDataStruct(TMTDataStructKx* DataStruct);
    virtual void ConsumerClosed(TDataSet* ConsumerDataSet);
    virtual void DefaultAssignFieldValue(TMemTableDataKx* MemTableData, TMemoryRecordKx* MemRec, int DataFieldIndex,
                                         TDataValueVersionKx DataValueVersion, TDataSet* ReaderDataSet);
    virtual void DefaultBuildDataStruct(TMTDataStructKx* DataStruct);
    virtual void DefaultProduceDataReader(TDataSet*& DataSet, bool& FreeOnEof);
    virtual void DefaultReadRecord(TMemTableDataKx* MemTableData, TMemoryRecordKx* Rec, bool& AProviderEOF);
    virtual void DefaultRefreshRecord(TMemoryRecordKx* MemRecord);
    virtual void DefaultUpdateError(TMemTableDataKx* MemTableData, TMemoryRecordKx* MemRec,
                                    TUpdateErrorActionKx& Action);
    virtual void RefreshReader();
    // Takes the record's values from the provider; a record read as ReadData reads one: the same
    // changes are refused until it is over.
    virtual void RefreshRecord(TMemoryRecordKx* MemRecord);
    virtual void SetReaderParamsFromCursor(TDataSet* DataSet);
    virtual int UpdateRecord(TMemTableDataKx* MemTableData, TMemoryRecordKx* MemRec);

    TDataDriverAssignFieldValueKxEvent OnAssignFieldValue;
    TDataDriverBuildDataStructKxEvent OnBuildDataStruct;
    TDataDriverProduceDataReaderKxEvent OnProduceDataReader;
    TDataDriverReadRecordKxEvent OnReadRecord;
    TDataDriverRecordKxEvent OnRefreshRecord;
    TDataDriverUpdateErrorKxEvent OnUpdateError;
    TDataDriverRecordKxEvent OnUpdateRecord;

protected:
    // Hook after a structure was built from dataset fields.
    virtual void AdjustDataStruct(const TFields& Fields, TMTDataStructKx* DataStruct) {}
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void DefineProperties(TFiler* Filer) override;
    void Loaded() override;

    // The provider's parameter list through IProviderParamsKx; nullptr when it offers none.
    TParams* ProviderParams() const;
    // Builds the structure from a dataset's fields, opening it for the build when it is closed.
    void BuildStructFromDataSet(TDataSet* DataSet, TMTDataStructKx* DataStruct, bool Adjust);
    void SetSideParentable(bool Value) { FSideParentable = Value; }
    // Gives the parameters (all, or only the unbound ones) the value and type of the master field
    // of their name, leaving them unbound; a missing field raises the field-not-found error.
    static void AssignParamsFromMaster(TParams& Params, TDataSet& Master, bool BoundToo);
    // Whether a parameter's value differs from the master field of its name (others are skipped).
    static bool ParamsDifferFromMaster(const TParams& Params, const TDataSet& Master);

private:
    // One record read by OnReadRecord or DefaultReadRecord; one that raises leaves the reader on the
    // row it stood on, which the next read takes again.
    void ReadRecord(TMemTableDataKx* MemTableData, TMemoryRecordKx* Rec, bool& Eof);
    void AttachProvider(TDataSet* Value);
    void BuildDataToRecFields(TMTDataStructKx* DataStruct, TDataSet* DataSet);
    // Applies one record, asking for the error action on each database error; false to stop.
    // Error is the database error of the last failed attempt.
    bool UpdateRecordWithRetry(TMemTableDataKx* MemTableData, TMemoryRecordKx* MemRec, int& Applied,
                               TUpdateErrorActionKx& Action, std::unique_ptr<EDatabaseError>& Error);
    String ProviderKeyFieldNames() const;
    void ResolveIntoProvider(TMemoryRecordKx* MemRec);
    void ReadBackProviderValues(TMemoryRecordKx* MemRec);

    std::vector<int> FDataToRecFields; // reader field index per data field, -1 for none
    TObject* FDataDriverConsumer = nullptr;
    TDataSet* FDataToRecFieldsSource = nullptr; // the dataset FDataToRecFields was built for
    TDataSet* FProviderDataSet = nullptr;       // free-notified
    // Raw on purpose: owned only while FReaderDataSetFreeOnEof, and it may go from outside (the
    // notification clears it).
    TDataSet* FReaderDataSet = nullptr;
    TComponent* FSideParent = nullptr;
    int FRecordReads = 0; // the records being read or refreshed, nested ones too
    String FKeyFields;
    String FSideParentName; // read from the stream, resolved in Loaded
    bool FProviderEOF = false;
    bool FReaderDataSetFreeOnEof = false;
    bool FResolveToDataSet = true;
    bool FSideParentable = false;
};

} // namespace kx
