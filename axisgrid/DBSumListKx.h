// DBSumListKx.h: TDBSumListProducer, running totals (sums, averages, counts) over one dataset,
// kept current record by record as the dataset is edited, inserted into and deleted from.
//
// The producer hooks the dataset's after-edit, after-insert, after-post, before-delete, after-open,
// after-close, after-cancel and after-scroll events and the master's after-scroll (the master is
// the dataset of the data source in the dataset's published "MasterSource"), and calls the handler
// it replaced from its own. An edit or insert captures the record's old contribution in each item
// (Value, VarValue); the post replaces it with the new one (or with nothing when the post took the
// record out of the view), a delete takes it out. An in-memory table's whole-view changes (emptied,
// reloaded, its extra filters) recalculate, as the dataset's own filter changes do. A full
// recalculation asks an in-memory table for its aggregates (IMemTableKx) and walks any other
// dataset record by record. Optionally the producer keeps the bookmarks of all records in dataset
// order (virtual records) to answer record numbers for a dataset that is not sequenced.
//
// Ownership: the producer owns its item collection and bookmark list; the dataset and the master
// are not owned. Both are free-notified: a freed dataset or master is forgotten, with no handler
// written back into it. Unhooking puts a saved handler back only where the event still holds the
// producer's own, so a handler installed later by someone else is left alone.
// Currency values are the platform's fixed point; an average is the running sum over the non-Null
// count, rounded to the nearest unit (ties to even), 0 for no values. The running totals are kept
// exact in 128 bits, so a total that passed Currency's range comes back right when values leave;
// while it is past that range SumValue reads 0 and SumFits is false.
// The data grid's footer totals subclass the producer; its handlers are virtual for that reason.
#pragma once

#include "axisgrid/ExactTotalKx.h"
#include "axisgrid/Forward.h"
#include "gridbase/BookmarkListKx.h"
#include "platform/classes/Collection.h"
#include "platform/rtl/Event.h"
#include "platform/rtl/Variant.h"

namespace kx {

class TComponent;
class TDataSet;
class TField;
class IMemTableKx;
struct TPropInfo;

enum TGroupOperation { goSum, goAvg, goCount };

using TDataSetNotifyEvent = TEvent<void(TDataSet* DataSet)>;
// Lets the owner replace a field's value before it is totalled.
using TSumListGetFieldDataEventKx = TEvent<void(TField* Sender, Variant& Value, bool& Handled)>;

// One total. An item takes part when it counts (goCount) or names a field; a sum or an average
// without a field name is ignored everywhere.
class TDBSum : public TCollectionItem {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    // Copies the operation and field name through their setters, then Value and SumValue.
    void Assign(const TPersistent* Source) override;

    const String& FieldName() const { return FFieldName; }
    void SetFieldName(const String& Value);
    TGroupOperation GroupOperation() const { return FGroupOperation; }
    void SetGroupOperation(TGroupOperation Value);
    bool TakesPart() const { return FGroupOperation == goCount || !FFieldName.empty(); }

    // The total: sum, average or count; 0 while it does not fit Currency.
    Currency SumValue() const { return FSumValue; }
    bool SumFits() const { return FTotal.Outside == 0 && FSumFits; }
    // The total as a float, also past Currency's range; NaN while a value no exact total holds
    // (not finite, or 10^24 and beyond) takes part.
    double SumAsDouble() const;
    // The current record's contribution captured before an edit or insert.
    Currency Value() const { return FValue; }
    const Variant& VarValue() const { return FVarValue; }
    // goAvg: the non-Null values taken in and their sum.
    int NotNullRecordCount() const { return FNotNullRecordCount; }
    Currency SumValueAsSum() const { return FSumValueAsSum; }

private:
    friend class TDBSumListProducer;

    // The exact running total: a value enters (Sign 1) or leaves (-1).
    void AddExact(const Variant& V, int Sign);
    void AddCaptured(int Sign);
    void Capture(const Variant& V);
    void CaptureScaled(Int64 Scaled);
    void ResetTotals();
    // SumValue, SumValueAsSum and Value from the exact parts.
    void Settle();

    String FFieldName;
    TGroupOperation FGroupOperation = goSum;
    Currency FValue;
    Currency FSumValue;
    Currency FSumValueAsSum;
    Variant FVarValue;
    int FNotNullRecordCount = 0;
    TExactTotalKx FTotal;      // sums and counts: the total; averages: the sum of the values
    TExactSum FExactValue = 0; // the captured contribution
    bool FValueOutside = false;
    bool FSumFits = true;
};

// The producer's totals. Any change of an item or of the list recalculates, unless the producer's
// owner is loading or being destroyed.
class TDBSumCollection : public TOwnedCollection {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TDBSum* Items(int Index) const { return static_cast<TDBSum*>(TCollection::Items(Index)); }
    TDBSum* Add() { return static_cast<TDBSum*>(TCollection::Add()); }
    // The first item of that operation whose field name equals AFieldName regardless of case.
    TDBSum* GetSumByOpAndFName(TGroupOperation AGroupOperation, const String& AFieldName) const;

protected:
    void Update(TCollectionItem* Item) override;
};

// The virtual records: bookmarks of the producer's dataset in dataset order.
class TSLBookmarkListKx : public TBMListKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TDBSumListProducer* AProducer);

protected:
    TDataSet* LinkedDataSet() const override;

private:
    TDBSumListProducer* FSumListProducer = nullptr;
};

class TDBSumListProducer : public TPersistent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TDBSumListProducer();
    ~TDBSumListProducer() override;
    virtual void Create(TComponent* AOwner);
    void Destroy() override;

    // From another producer: Active, DataSet, ExternalRecalc, the items, SumListChanged,
    // VirtualRecords, OnAfterRecalcAll, OnRecalcAll (not OnGetFieldData).
    void Assign(const TPersistent* Source) override;
    TPersistent* GetOwner() const override;

    bool Active() const { return FActive; }
    void SetActive(bool Value);
    TDataSet* DataSet() const { return FDataSet; }
    void SetDataSet(TDataSet* Value);
    bool ExternalRecalc() const { return FExternalRecalc; }
    void SetExternalRecalc(bool Value);
    bool VirtualRecords() const { return FVirtualRecords; }
    void SetVirtualRecords(bool Value);
    TDBSumCollection* SumCollection() const { return FSumCollection.get(); }
    void SetSumCollection(const TDBSumCollection* Value);
    // The dataset's events hold the producer's handlers.
    bool EventsOverloaded() const { return FEventsOverloaded; }
    // An inserted record had no bookmark yet; it takes its place in the virtual records at post.
    bool TryedInsert() const { return FTryedInsert; }
    TDataSet* MasterDataSet() const { return FMasterDataset; }
    // Bookmarks of all records while virtual records are kept.
    const TBMListKx& VirtualRecList() const { return *FVirtualRecList; }

    int RecNo() { return GetRecNo(); }
    void SetRecNo(int Value) { DoSetRecNo(Value); }

    void Activate(bool ARecalcAll);
    void Deactivate(bool AClearSumValues);
    // After loading: activates when a dataset is set and Active.
    void ActivateIfAssigned();
    virtual void SetDataSetEvents();
    virtual void RestoreDataSetEvents();
    virtual void RecalcAll();
    virtual void RecalcAllForIntMemTable();
    virtual void ClearSumValues();
    virtual bool IsSequenced();
    virtual int RecordCount();
    // Index of Bookmark in the virtual records, -1 when absent; the search resumes where the
    // last one stopped.
    virtual int VirtualRecordIndex(const TBookmark& Bookmark);
    // A walk may go back to the current bookmark afterwards.
    bool KeepsPositionBookmark();
    void NotifySumListChanged();

    TNotifyEvent OnAfterRecalcAll;
    TNotifyEvent OnRecalcAll;
    TNotifyEvent SumListChanged;
    TSumListGetFieldDataEventKx OnGetFieldData;

protected:
    virtual int GetRecNo();
    virtual void DoSetRecNo(int Value);
    virtual void DataSetAfterCancel(TDataSet* DataSet);
    virtual void DataSetAfterClose(TDataSet* DataSet);
    virtual void DataSetAfterEdit(TDataSet* DataSet);
    virtual void DataSetAfterInsert(TDataSet* DataSet);
    virtual void DataSetAfterOpen(TDataSet* DataSet);
    virtual void DataSetAfterPost(TDataSet* DataSet);
    virtual void DataSetAfterScroll(TDataSet* DataSet);
    virtual void DataSetBeforeDelete(TDataSet* DataSet);
    virtual void MasterDataSetAfterScroll(TDataSet* DataSet);

    // The owner is being loaded from its stream.
    bool Loading() const;
    // The owner is being designed and the producer does not work at design time.
    bool DesignBlocked() const;
    TComponent* OwnerComponent() const { return FOwner; }

    bool FDesignTimeWork = false;
    bool Changing = false; // a full walk is moving the cursor

private:
    friend class TDBSumCollection;
    friend class TSumListFreeNotifierKx;

    void ComponentFreed(TComponent* AComponent);
    void ForgetMaster();
    void SaveFilterState();
    bool FilterChanged() const;
    bool UsesVirtualRecords();
    bool MemTablePathAllowed();
    Variant ReadValue(TDBSum& Item, TField* Field);
    void WalkRecords();
    void TakeInWalkedRecord(const std::vector<TField*>& Fields);
    void PlacePostedRecord();
    void ApplyPost(TDBSum& Item, const Variant& V);
    void ApplyDelete(TDBSum& Item, const Variant& V);
    void ApplyLeave(TDBSum& Item);
    bool PostedRecordInView();
    void DataSetViewChanged();

    TComponent* FOwner = nullptr;
    TDataSet* FDataSet = nullptr;       // free-notified
    TDataSet* FMasterDataset = nullptr; // free-notified while hooked
    const TPropInfo* FMasterPropInfo = nullptr;
    TOwnedPtr<TDBSumCollection> FSumCollection;
    TOwnedPtr<TSLBookmarkListKx> FVirtualRecList;
    TOwnedPtr<TComponent> FFreeNotifier; // hears of the dataset's and the master's end
    String Filter;
    bool Filtered = false;
    int FOldRecNo = -1;
    bool FActive = false;
    bool FEventsOverloaded = false;
    bool FExternalRecalc = false;
    bool FVirtualRecords = false;
    bool FTryedInsert = false;
    bool FDataSetChanging = false;
    int FCountBeforePost = -1;   // the dataset's record count when the edit or insert began
    bool FPostInserts = false;   // the pending post adds a record
    bool FRecalcPending = false; // the whole view changed during an edit or insert
    TDataSetNotifyEvent OldAfterCancel;
    TDataSetNotifyEvent OldAfterClose;
    TDataSetNotifyEvent OldAfterEdit;
    TDataSetNotifyEvent OldAfterInsert;
    TDataSetNotifyEvent OldAfterOpen;
    TDataSetNotifyEvent OldAfterPost;
    TDataSetNotifyEvent OldAfterScroll;
    TDataSetNotifyEvent OldBeforeDelete;
    TDataSetNotifyEvent OldMasterAfterScroll;
};

} // namespace kx
