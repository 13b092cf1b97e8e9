// RecordsViewKx.h: TRecordsViewKx, the list of records that a table's cursor walks, its entries
// (TMemRecViewKx) and the resolver of its sort terms (TRecordsViewOrderByList).
//
// The view listens to one record store and keeps, in step with every change of the store's
// records list, a full list (one entry per record) and a visible list (the entries that pass the
// status filter and the table's record filter, in view order). In tree mode the records are
// arranged in a record tree (RecordTreeKx.h) instead, and view positions are the tree's visible
// expanded nodes. Every change of the view is forwarded as a view event: first OnViewDataEvent
// (the table), then the registered notificators in registration order.
// Ownership: the view owns the full list's entries, its aggregates, its tree and its order-by
// list. Notificators are not owned; the view detaches them all before it goes.
// Invariants: the full list holds exactly one entry per record of the store; outside tree mode
// every visible entry is also a full-list entry; in tree mode the visible list is empty.
#pragma once

#include "gridbase/MemTreeKx.h"
#include "gridbase/OrderByListKx.h"
#include "memtable/CountedListKx.h"
#include "memtable/Forward.h"
#include "memtable/MemoryRecordKx.h"
#include "memtable/RecordsListKx.h"
#include "platform/db/DBTypes.h"
#include "platform/rtl/Event.h"
#include "platform/rtl/Variant.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace kx {

class TDataSet;
class TMemoryTreeListKx;
class TMTAggregatesKx;

using TMemRecViewListKx = std::vector<TMemRecViewKx*>;
// A shown entry knows the leaf of the visible list that holds it, so its row is found through the
// count tree.
struct TViewEntryTrackerKx {
    static TCountedSlotKx& SlotOf(const TMemRecViewKx* Entry);
};
using TVisibleEntriesKx = TCountedListKx<TMemRecViewKx, TViewEntryTrackerKx>;
using TRecordEntriesKx = TCountedListKx<TMemRecViewKx>;
using TRecordsListCalcLookupBufferEventKx = TEvent<void(TMemoryRecordKx* Item, TMemRecViewKx* RecView)>;
using TRecordsViewFilterEventKx = TEvent<bool(TMemoryRecordKx* Rec, TMemRecViewKx* Node)>;
// A list of view entries to filter instead of the full list; nullptr for the full list.
using TGetPrefilteredListEventKx = TEvent<const TMemRecViewListKx*()>;
// The stored field (its index in the store's structure) on which the filter is only a range: the
// records it passes then lie together in any order whose first term is that field. -1 for none.
using TGetFilterRangeFieldEventKx = TEvent<int()>;
using TParseOrderByStrEventKx = TEvent<TObject*(const String& OrderByStr)>;

// One entry of a view: a free node outside tree mode, a node of the record tree in it.
class TMemRecViewKx : public TBaseTreeNodeKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
    // From the engine's slabs: a view holds an entry per record.
    static void* operator new(std::size_t Size);
    static void operator delete(void* Block, std::size_t Size) noexcept;

    void Destroy() override;

    TMemoryRecordKx* Rec() const;
    TMemoryTreeListKx* NodeOwner() const;
    TMemRecViewKx* NodeParent() const;
    int NodeLevel() const { return Level(); }
    int NodeIndex() const { return Index(); }
    int VisibleNodeIndex() const { return VisibleIndex(); }
    bool NodeExpanded() const { return Expanded(); }
    // Through the tree's expand handling with its events.
    void SetNodeExpanded(bool Value);
    bool NodeHasChildren() const { return FNodeHasChildren; }
    void SetNodeHasChildren(bool Value) { FNodeHasChildren = Value; }
    // Read: whether any child is visible; write: stores the flag only.
    bool NodeHasVisibleChildren();
    void SetNodeHasVisibleChildren(bool Value) { FNodeHasVisibleChildren = Value; }
    bool NodeVisible() const { return Visible(); }
    int NodesCount() const { return Count(); }
    int VisibleNodesCount() { return CountVisibleChildren(); }
    TMemRecViewKx* GetItem(int Index) const;

    // A sort orders only the shown entries; the full-list places it used to give are derived on
    // this first read after it.
    int InSortedListIndex() const;
    void SetInSortedListIndex(int Value) { FInSortedListIndex = Value; }
    // Made on first use: most entries of a large table never hold lookup values.
    TRecDataValues& LookupBuffer();
    const TRecDataValues& LookupBuffer() const;
    void SetLookupBufferLength(int NewLength);
    void ClearLookupBuffer() { FLookupBuffer.reset(); }
    TRecordsViewKx* RecordsView() const { return FRecordsView; }
    void SetRecordsView(TRecordsViewKx* Value) { FRecordsView = Value; }

protected:
    // Also tells the owning record tree that its derived lists are stale.
    void MarkVisibleItemsObsolete() override;

private:
    friend struct TViewEntryTrackerKx;
    friend class TRecordsViewKx;

    mutable TCountedSlotKx FViewSlot; // where the visible list holds the entry; no leaf when hidden
    std::unique_ptr<TRecDataValues> FLookupBuffer;
    TRecordsViewKx* FRecordsView = nullptr;
    int FInSortedListIndex = -1; // full-list position, or flat-list position in tree mode
    bool FNodeHasChildren = false;
    bool FNodeHasVisibleChildren = false;
};

// Resolves sort-term names against the field structure of the view's record store.
class TRecordsViewOrderByList : public TOrderByList {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    using TOrderByList::Create;
    virtual void Create(TRecordsViewKx* ARecordsView);

    TRecordsViewKx* RecordsView() const { return FRecordsView; }

protected:
    void SetItemFieldIndex(TOrderByItemKx* Item, int FieldIndex) override;
    int FindFieldIndex(const String& Name) const override;

private:
    TRecordsViewKx* FRecordsView = nullptr;
};

class TRecordsViewKx : public TRecordsListNotificatorKx, public INotificatorSourceKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    // Out of line: the owned parts are complete only in the view's source.
    TRecordsViewKx();
    ~TRecordsViewKx() override;

    using TRecordsListNotificatorKx::Create;
    // ADataSet is the table that owns the view; the view itself has no owner component.
    virtual void Create(TDataSet* ADataSet);
    void Destroy() override;

    TDataSet* DataSet() const { return FDataSet; }
    TMemTableDataKx* MemTableData() const;
    void SetMemTableData(TMemTableDataKx* Value);
    TMTAggregatesKx* Aggregates() const { return FAggregates.get(); }
    bool CatchChanged() const { return FCatchChanged; }
    void SetCatchChanged(bool Value) { FCatchChanged = Value; }
    bool FilterAborted() const { return FFilterAborted; }
    void SetFilterAborted(bool Value) { FFilterAborted = Value; }
    TMemoryTreeListKx* MemoryTreeList() const { return FMemoryTreeList.get(); }
    const TVisibleEntriesKx& MemoryViewList() const { return FMemoryViewList; }
    // The full list in sort order, derived when it is read (a sort orders only the shown entries).
    const TMemRecViewListKx& SortedViewList() const;
    TRecordsViewOrderByList* OrderByList() const { return FOrderByList.get(); }
    const String& SortOrder() const { return FSortOrder; }
    // A refused text raises the order-by list's exception and keeps the previous order.
    void SetSortOrder(const String& Value);
    bool SortOrderCaseInsensitive() const { return FSortOrderCaseInsensitive; }
    void SetSortOrderCaseInsensitive(bool Value);
    TUpdateStatusSet StatusFilter() const { return FStatusFilter; }
    void SetStatusFilter(TUpdateStatusSet Value);
    const String& TreeViewKeyFieldName() const { return FTreeViewKeyFieldName; }
    void SetTreeViewKeyFieldName(const String& Value);
    const std::vector<int>& TreeViewKeyFields() const { return FTreeViewKeyFields; }
    const String& TreeViewRefParentFieldName() const { return FTreeViewRefParentFieldName; }
    void SetTreeViewRefParentFieldName(const String& Value);
    const std::vector<int>& TreeViewRefParentFields() const { return FTreeViewRefParentFields; }
    bool ViewAsTreeList() const { return FViewAsTreeList; }
    // Set by an owner whose OnCompareRecords orders by the sort terms' stored values (Null first)
    // and then by record-list position: a sort may then compare key values copied out once.
    bool KeyedSort() const { return FKeyedSort; }
    void SetKeyedSort(bool Value) { FKeyedSort = Value; }
    void SetViewAsTreeList(bool Value);
    const std::vector<TRecordsListNotificatorKx*>& Notificators() const { return FNotificators; }

    // View positions: the tree's visible expanded nodes in tree mode, else the visible list.
    int Count() const;
    int ViewItemsCount() const { return Count(); }
    // Rows that aggregates count: visible nodes regardless of expansion in tree mode.
    int AccountableItemsCount() const;
    TMemoryRecordKx* GetRec(int Index) const;
    TMemoryRecordKx* GetViewRecord(int Index) const { return GetRec(Index); }
    TMemRecViewKx* GetRecordView(int Index) const;
    TMemoryRecordKx* GetAccountableRecord(int Index) const;
    // The records of every accountable position, in order.
    std::vector<TMemoryRecordKx*> AccountableRecords() const;
    int IndexOfRec(TMemoryRecordKx* Rec) const;
    int IndexOfSortedListRec(TMemoryRecordKx* Rec) const;
    TMemRecViewKx* GetSortedListItem(int Index) const;
    int SortedListItemCount() const;
    void UpdateSortedListIndexes();

    TMemoryRecordKx* NewRecord();
    void AddRecord(TMemoryRecordKx* Rec);
    void MergeChangeLog();
    void CancelUpdates();
    // Index is a view position.
    void DeleteRecord(int Index);
    void InsertRecord(int Index, TMemoryRecordKx* Rec);

    void RefreshFilteredRecsList();
    void SortData(TObject* ParamSort, const TCompareRecords& Compare);
    void QuickSort(TMemRecViewListKx& ViewList, int L, int R, TObject* ParamSort, const TCompareRecords& Compare);
    void RebuildMemoryTreeList();
    void CalcLookupBuffer(TMemRecViewKx* Entry);
    void UpdateAllLookupBuffer();
    // Where Rec belongs in List by CompareViewRecords; Hint is tried first when in 0..count.
    int FindInsertPosition(const TVisibleEntriesKx& List, TMemoryRecordKx* Rec, int Hint) const;
    int FindInsertPosition(const TMemRecViewListKx& List, TMemoryRecordKx* Rec, int Hint) const;
    // OnCompareRecords with a sort order, else the record-list order.
    int CompareViewRecords(TMemoryRecordKx* A, TMemoryRecordKx* B) const;

    virtual bool IsRecordInFilter(TMemoryRecordKx* Rec, int Index, TMemRecViewKx* Node);
    void AddNotificator(TRecordsListNotificatorKx* Notificator) override;
    void RemoveNotificator(TRecordsListNotificatorKx* Notificator) override;
    virtual void ViewDataEvent(TMemoryRecordKx* MemRec, int Index, TRecordsListNotification Action);
    virtual void ViewRecordMoved(TMemoryRecordKx* Item, int OldIndex, int NewIndex);
    virtual void ApplySortOrder();
    virtual void UpdateFields();

    void DataEvent(TMemoryRecordKx* MemRec, int Index, TRecordsListNotification Action) override;
    void RecordMoved(TMemoryRecordKx* Item, int OldIndex, int NewIndex) override;
    void StructChanged(TMemTableDataKx* AMemTableData) override;

    TRecordsListCalcLookupBufferEventKx OnCalcLookupBuffer;
    TCompareRecords OnCompareRecords;
    TCompareNodesKx OnCompareTreeNode;
    TRecordsViewFilterEventKx OnFilterRecord;
    TGetPrefilteredListEventKx OnGetPrefilteredList;
    TGetFilterRangeFieldEventKx OnGetFilterRangeField;
    TParseOrderByStrEventKx OnParseOrderByStr;
    TRecordsListNotificatorDataEventKx OnViewDataEvent;
    TRecordsListRecordMovedEventKx OnViewRecordMovedEvent;

private:
    friend class TMemRecViewKx;

    TRecordsListKx* RecordsList() const;
    void ClearRecordEntries();
    // One entry per record of the store in record-list order, reusing the current entries when
    // they already are exactly that.
    void SyncRecordEntries();
    // The visible list again of the given records, in their order, after a failed refilter.
    void RestoreShownRecords(const std::vector<TMemoryRecordKx*>& Shown);
    bool CollectPassingEntries(TMemRecViewListKx& Passing);
    // Places in the full list in sort order that a range filter on the first sort term may pass:
    // the run of records without a value, and the block found by bisection among the others.
    struct TFilterRangeKx {
        int MissingFrom = 0;
        int MissingTo = 0;
        int First = 0;
        int Last = 0;
        bool MayPass(int Place) const {
            return (Place >= First && Place < Last) || (Place >= MissingFrom && Place < MissingTo);
        }
    };
    // False when the filter is no such range, or its block neither starts nor ends the values.
    bool FindFilterRange(TFilterRangeKx& Range) const;
    void CalcShownLookupBuffers(const TMemRecViewListKx& Shown);
    // The entry of a live record of the store (Index is its list position, or its last one).
    TMemRecViewKx* EntryOf(TMemoryRecordKx* Rec, int Index) const;
    void InvalidateSortedList();
    // Derives the full list after a sort that left it to be read.
    void EnsureSortedListIndexes() const;
    void RestoreRecordOrder();
    void SortVisibleList(TObject* ParamSort, const TCompareRecords& Compare);
    // Sorts Entries with the view's own terms and comparison, on copied-out keys where it can.
    void SortByOwnOrder(TMemRecViewListKx& Entries, bool InListOrder) const;
    void FollowListEvent(TMemoryRecordKx* MemRec, int Index, TRecordsListNotification Action);
    void FollowTreeEvent(TMemoryRecordKx* MemRec, TRecordsListNotification Action);
    void RecordAddedToList(TMemoryRecordKx* MemRec, int Index);
    void RecordChangedInList(TMemoryRecordKx* MemRec, TRecordsListNotification Action);
    void RecordDeletedFromList(TMemoryRecordKx* MemRec, int Index);
    void CheckTreeReferenceLoop(TMemoryRecordKx* MemRec);
    void ReattachDeletedNodeChildren(TMemoryRecordKx* MemRec);
    void MoveVisibleEntry(int NewIndex, int OldIndex);
    void MoveRecordEntry(TMemoryRecordKx* Item, int OldIndex, int NewIndex);
    void MoveTreeNode(TMemoryRecordKx* Item);
    // Compares pointers only: a bookmark may hold a record that is gone.
    int IndexOfVisibleRec(TMemoryRecordKx* Rec) const;
    TMemRecViewKx* NewEntry(TMemoryRecordKx* Rec, int SortedIndex);
    void CopyCaseFlagToItems();

    TOwnedPtr<TMTAggregatesKx> FAggregates;
    TOwnedPtr<TMemoryTreeListKx> FMemoryTreeList;          // made in Create
    TVisibleEntriesKx FMemoryViewList;                     // the visible list; entries owned by FRecordEntries
    std::vector<TRecordsListNotificatorKx*> FNotificators; // registration order; not owned
    TOwnedPtr<TRecordsViewOrderByList> FOrderByList;
    TRecordEntriesKx FRecordEntries;               // one entry per record in record-list order; owned
    mutable TMemRecViewListKx FSortedViewList;     // the full list in sort order, when derived
    mutable std::vector<int> FSortedPlaceOfRecord; // while valid: place in it by list position
    String FSortOrder;
    String FTreeViewKeyFieldName;
    std::vector<int> FTreeViewKeyFields;
    String FTreeViewRefParentFieldName;
    std::vector<int> FTreeViewRefParentFields;
    TDataSet* FDataSet = nullptr;
    TUpdateStatusSet FStatusFilter;
    bool FCatchChanged = false;
    bool FFilterAborted = false;
    bool FSortOrderCaseInsensitive = false;
    bool FViewAsTreeList = false;
    bool FKeyedSort = false;
    // FSortedViewList is derived and the records have not changed since: a refilter walking it
    // finds the passing entries already in sort order.
    mutable bool FSortedListValid = false;
    // A sort left the entries' full-list places to be derived when first read.
    mutable bool FSortedIndexesPending = false;
    // The visible list is in the current sort order (a record move may break it).
    bool FVisibleInOrder = true;
    // The visible list is in record-list order, as a refilter without a sort order leaves it.
    bool FVisibleInListOrder = false;
    // FRecordEntries follows the records list one change at a time; only a list change (which may
    // free or reorder any record) or a change the view could not follow makes it check again.
    bool FEntriesInSync = false;
    // Cache of the visible position last found or placed; checked before use.
    mutable int FPositionHint = -1;
};

} // namespace kx
