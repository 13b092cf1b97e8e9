// RecordsListKx.h: TRecordsListKx, the records of a record store with their change log, and
// TRecordsListNotificatorKx, a listener of a store's announcements.
//
// Ownership: the active list and the deleted list own their records; the change log only refers
// to records of the active list, and its slots can be empty (none) after a record left the log.
// Order of an announcement (Notify): the key indexes follow first, then the store runs its field
// calculation and calls every listener in registration order; nothing is announced while an update
// bracket is open, and closing the last bracket announces one list change. When a listener raises
// on hearing that a record was added, changed, deleted or marked for deletion, the list takes the
// change back (its change log included) and announces a list change, then the exception passes
// on: a change is never both stored and reported as failed. Without cached updates an added or
// edited record is handed to the apply handlers before it is announced (the provider's values, a
// generated key, come back into it), and a change refused then is handed to them once more,
// reversed; a deletion is handed to them only after every listener has taken it. Should they refuse
// the reversal, the error says so and the reversal is owed: the next change hands it to them first,
// and the same change posted again is not handed on a second time.
// Cached updates on: inserts, posted edits and deletions are logged (usInserted, usModified with old
// values, usDeleted still in the active list) until MergeChangeLog or CancelUpdates. Off: nothing is
// logged and each change is handed at once, through a shadow store, to the listeners' apply handlers.
// Invariant (CheckInvariants): every active record's Index() is its place in the list, and every
// logged record's UpdateIndex() names the slot that refers to it.
#pragma once

#include "memtable/CountedListKx.h"
#include "memtable/Forward.h"
#include "platform/classes/Component.h"
#include "platform/db/DBTypes.h"
#include "platform/rtl/Event.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace kx {

class TRecValuesKx;
struct TRecordChangesKx;

enum class TRecordsListNotification : Byte {
    rlnRecAddingKx,
    rlnRecAddedKx,
    rlnRecChangingKx,
    rlnRecChangedKx,
    rlnRecDeletingKx,
    rlnRecDeletedKx,
    rlnListChangingKx,
    rlnListChangedKx,
    rlnRecMarkingForDelKx, // never announced
    rlnRecMarkedForDelKx
};
using enum TRecordsListNotification;

using TRecordsListNotificatorDataEventKx =
    TEvent<void(TMemoryRecordKx* MemRec, int Index, TRecordsListNotification Action)>;
using TRecordsListApplyUpdatesEventKx = TEvent<void(TMemTableDataKx* AMemTableData)>;
using TRecordsListFetchRecordsEventKx = TEvent<int(int Count)>;
using TRecordsListRecordMovedEventKx = TEvent<void(TMemoryRecordKx* Item, int OldIndex, int NewIndex)>;
// Below 0 when Rec1 sorts first, above 0 when Rec2 does.
using TCompareRecords = TEvent<int(TMemoryRecordKx* Rec1, TMemoryRecordKx* Rec2, TObject* ParamSort)>;

// Each active record knows the leaf of the active list that holds it, so its position is found
// through the count tree instead of being renumbered on every insert and delete. The record packs
// the leaf and the hint into its own words (the leaves' owner is the records list).
struct TRecordsListTrackerKx {
    static TCountedLeafKx* LeafOf(const TMemoryRecordKx* Rec);
    static int HintOf(const TMemoryRecordKx* Rec);
    static void Place(const TMemoryRecordKx* Rec, TCountedLeafKx* Leaf, int Hint);
};
using TActiveRecordsKx = TCountedListKx<TMemoryRecordKx, TRecordsListTrackerKx>;

class TRecordsListKx : public TComponent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
    // Out of line: the indexes are complete only in the list's source.
    TRecordsListKx();
    ~TRecordsListKx() override;

    // AOwner must be a record store or none; the list is not the store's component.
    void Create(TComponent* AOwner) override;
    void Destroy() override;

    bool CachedUpdates() const { return FCachedUpdates; }
    void SetCachedUpdates(bool Value) { FCachedUpdates = Value; }
    int Count() const { return FRecList.Count(); }
    TMTDataStructKx* DataStruct() const;
    const std::vector<TMemoryRecordKx*>& DeltaList() const { return FDeltaList; }
    TMTIndexesKx* Indexes() const { return FIndexes.get(); }
    TMemTableDataKx* MemTableData() const { return FMemTableData; }
    int RecValCount() const;

    // A detached record with one Null per definition, in resInsertKx.
    TMemoryRecordKx* NewRecord();
    int AddRecord(TMemoryRecordKx* Rec);
    void InsertRecord(int Index, TMemoryRecordKx* Rec);
    // Appends as fetched data: no auto-increment, nothing logged or applied.
    int FetchRecord(TMemoryRecordKx* Rec);
    void DeleteRecord(int Index);
    void PersistDeleteRecord(int Index);
    void PersistRemoveRecord(int Index);
    TMemoryRecordKx* GetRec(int Index) const;
    // The active records in order (with the holes a merge leaves, while it runs).
    std::vector<TMemoryRecordKx*> Records() const { return FRecList.ToVector(); }
    // The record at the end of the active list, nullptr when the list is empty.
    TMemoryRecordKx* Last() const { return FRecList.empty() ? nullptr : FRecList.back(); }
    TMemoryRecordKx* operator[](int Index) const { return GetRec(Index); }
    // The record's place in the active list, -1 when it is not there.
    int PositionOf(const TMemoryRecordKx* Rec) const { return FRecList.PositionOf(Rec); }
    void Move(int CurIndex, int NewIndex);
    void SortData(const TCompareRecords& Compare, TObject* ParamSort);
    virtual void QuickSort(int L, int R, const TCompareRecords& Compare, TObject* ParamSort);
    // Frees the active and the deleted records and empties the change log.
    void Clear();
    void SetAutoIncValue(TMemoryRecordKx* Rec);

    bool HasCachedChanges() const { return !FDeltaList.empty(); }
    void MergeChangeLog();
    void CancelUpdates();
    void CleanupChangedRecs();
    // Settles an undo the apply handlers refused, before the log is handed to them: a logged change
    // equal to the one they keep is merged as applied and returned; otherwise the undo is handed to
    // them first, raising when they refuse it again. Null when none was owed or it was handed back.
    TMemoryRecordKx* SettleOwedUndoWithLog();

    virtual void BeginUpdate() { ++FUpdateCount; }
    virtual void EndUpdate();

    virtual void Notify(TMemoryRecordKx* MemRec, int Index, TRecordsListNotification Action);
    virtual void RecordMoved(TMemoryRecordKx* Item, int OldIndex, int NewIndex);

    // Raises EAssertionFailed naming the first broken rule.
    void CheckInvariants() const;

protected:
    // "Data": the active records' values (written only when there are records, or when they differ
    // from the ancestor's).
    void DefineProperties(TFiler* Filer) override;

private:
    friend class TMemoryRecordKx;

    enum class TChangeKind { Insert, Modify, Delete };
    // What a change that is taken back restores of a record's place in the change log.
    struct TLogStateKx {
        int Slot;
        TUpdateStatus Status;
        std::size_t LogSize;
    };

    int AttachRecord(TMemoryRecordKx* Rec, int Index, bool Fetching);
    void AppendToLog(TMemoryRecordKx* Rec);
    void EmptyLogSlot(TMemoryRecordKx* Rec);
    TLogStateKx LogStateOf(const TMemoryRecordKx* Rec) const;
    void RestoreLogState(TMemoryRecordKx* Rec, const TLogStateKx& State);
    void MarkDeleted(TMemoryRecordKx* Rec);
    // Cached updates off and an apply handler listening: each change is handed on as it is made.
    bool AppliesAtOnce() const;
    // Hands one change to the listeners' apply handlers through a shadow store.
    void ApplyChange(TMemoryRecordKx* Rec, TChangeKind Kind);
    // The change from Before to After (a deletion or insertion when one is empty) through a shadow
    // store; the values the handlers leave in the shadow record (none for a deletion).
    TRecValuesKx ApplyValues(TChangeKind Kind, const TRecValuesKx& Before, const TRecValuesKx& After);
    struct TOwedUndoKx;
    // Hands a change to the handlers reversed: an insertion as a deletion, an edit back.
    void HandBack(const TOwedUndoKx& Change);
    // Hands an insertion or an edit a listener refused back reversed. When the handlers refuse that
    // too, the change stays owed (FOwedUndo) and the answer is their message; empty otherwise.
    String UnapplyValues(TChangeKind Kind, const TRecValuesKx& Before, const TRecValuesKx& After);
    // Whether the change is the owed one, which the handlers hold already; hands the owed undo to
    // them otherwise (raising when they refuse it again).
    bool SettleOwedUndo(TChangeKind Kind, const TRecValuesKx& Before, const TRecValuesKx& After);
    bool IsOwedChange(TChangeKind Kind, const TRecValuesKx& Before, const TRecValuesKx& After) const;
    // Hands the owed undo to the handlers, raising when they refuse it again.
    void HandBackOwedUndo();
    void PostRecordEdit(TMemoryRecordKx* Rec);
    void MergeLogSlots();
    // The merge of a whole log: the deleted record leaves an empty place in the active list.
    void RemoveLeavingHole(int Index);
    void FreeDeletedRecords();
    TMemoryRecordKx* CancelRecord(int Index);
    void ReadData(TReader& Reader);
    void WriteData(TWriter& Writer) const;

    std::unique_ptr<TOwedUndoKx> FOwedUndo;     // a refused change the handlers refused to take back
    TActiveRecordsKx FRecList;                  // active records in order; owned
    std::vector<TMemoryRecordKx*> FDeletedList; // taken out, destruction postponed; owned
    std::vector<TMemoryRecordKx*> FDeltaList;   // the change log; slots may be empty; not owned
    TMemTableDataKx* FMemTableData = nullptr;
    TOwnedPtr<TMTIndexesKx> FIndexes;     // made in Create
    UInt64 FNewHashCode = 1;              // next record serial; never reused within the list
    TRecordChangesKx* FChanges = nullptr; // of the records that have one; owned, made on first use
    std::size_t FRecentNeeds = 0;         // the room new records are made with (NewRecord)
    int FRecentNeedsAge = 0;              // records made since FRecentNeeds was last raised
    int FUpdateCount = 0;
    bool FCachedUpdates = false;
};

// What a notificator listens to: a record store, or a records view that passes its store's
// announcements on. Registration is not ownership; a notificator unregisters before it goes.
class INotificatorSourceKx {
public:
    virtual void AddNotificator(TRecordsListNotificatorKx* Item) = 0;
    virtual void RemoveNotificator(TRecordsListNotificatorKx* Item) = 0;

protected:
    ~INotificatorSourceKx() = default;
};

class TRecordsListNotificatorKx : public TComponent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Destroy() override;

    TComponent* DataObject() const { return FDataObject; }
    // Re-registers with a notificator source; any other component is only remembered.
    void SetDataObject(TComponent* Value);

    virtual int DoFetchRecords(int Count);
    virtual void AfterDataEvent(TMemoryRecordKx* MemRec, int Index, TRecordsListNotification Action);
    virtual void DataEvent(TMemoryRecordKx* MemRec, int Index, TRecordsListNotification Action);
    virtual void RecordAdded(TMemoryRecordKx* MemRec, int Index) {}
    virtual void RecordChanged(TMemoryRecordKx* MemRec, int Index) {}
    virtual void RecordDeleted(TMemoryRecordKx* MemRec, int Index) {}
    virtual void RecordListChanged() {}
    virtual void RecordMoved(TMemoryRecordKx* Item, int OldIndex, int NewIndex);
    virtual void StructChanged(TMemTableDataKx* AMemTableData);
    void DoApplyUpdates(TMemTableDataKx* AMemTableData);

    TRecordsListNotificatorDataEventKx OnAfterDataEvent;
    TRecordsListApplyUpdatesEventKx OnApplyUpdates;
    TRecordsListNotificatorDataEventKx OnDataEvent;
    TRecordsListFetchRecordsEventKx OnFetchRecords;
    TRecordsListRecordMovedEventKx OnRecordMoved;
    TRecordsListApplyUpdatesEventKx OnStructChanged;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TComponent* FDataObject = nullptr; // free-notified while registered
};

} // namespace kx
