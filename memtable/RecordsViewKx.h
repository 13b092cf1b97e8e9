// RecordsViewKx.h: TRecordsViewKx, the list of records that a table's cursor walks, its entries
// (TMemRecViewKx) and the resolver of its sort terms (TRecordsViewOrderByList).
//
// The view listens to one record store and keeps, in step with every change of the store's
// records list, a visible list: the records that pass the status filter and the table's record
// filter, in view order. The full list is the store's records list itself (in sort order when the
// view has one, derived when it is read). In tree mode the records are arranged in a record tree
// (RecordTreeKx.h) instead, and view positions are the tree's visible expanded nodes. Every change
// of the view is forwarded as a view event: first OnViewDataEvent (the table), then the registered
// notificators in registration order.
// Outside tree mode a record has an entry (TMemRecViewKx) only once someone asks for it (its lookup
// values, its full-list place, the table's tree-node calls on its row): a table of a million rows
// would otherwise hold a tree node per row. The view keeps such entries by record and frees an
// entry when its record leaves the store.
// Ownership: the view owns its entries, its aggregates, its tree and its order-by list; the visible
// list refers to the store's records without owning them. Notificators are not owned; the view
// detaches them all before it goes.
// Invariants: outside tree mode every visible record is a record of the store's list, at most once,
// in the view's order (records that tie on the sort terms in records-list order, also after a move);
// in tree mode the visible list is empty. A record's place in the visible list is found from a
// remembered position, else by bisection in the view's order, else by a scan. A change the view
// hears of and cannot follow (its filter raises) leaves the visible list as it was. A record change
// announced while the view builds its lists (a filter or comparison handler of its owner changing
// the store through another table) is refused before it is made; the store counts those stretches
// too, so that no record is read into it from a driver meanwhile.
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
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace kx {

class TDataSet;
class TMemoryTreeListKx;
class TMTAggregatesKx;

using TMemRecViewListKx = std::vector<TMemRecViewKx*>;
using TViewRecordListKx = std::vector<TMemoryRecordKx*>;
// The records know nothing of the views that show them (several views may share a store).
using TVisibleRecordsKx = TCountedListKx<TMemoryRecordKx>;
using TRecordsListCalcLookupBufferEventKx = TEvent<void(TMemoryRecordKx* Item, TMemRecViewKx* RecView)>;
using TRecordsViewFilterEventKx = TEvent<bool(TMemoryRecordKx* Rec, TMemRecViewKx* Node)>;
// The records to filter instead of the full list, in record-list order; nullptr for the full list.
using TGetPrefilteredListEventKx = TEvent<const TViewRecordListKx*()>;
// The stored field (its index in the store's structure) on which the filter is only a range: the
// records it passes then lie together in any order whose first term is that field. -1 for none.
using TGetFilterRangeFieldEventKx = TEvent<int()>;
using TParseOrderByStrEventKx = TEvent<TObject*(const String& OrderByStr)>;

// One entry of a view: a free node made on demand outside tree mode, a node of the record tree in it.
class TMemRecViewKx : public TBaseTreeNodeKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
    // From the engine's slabs: a record tree holds a node per record.
    static void* operator new(std::size_t Size);
    static void operator delete(void* Block, std::size_t Size) noexcept;

    void Destroy() override;
    // The record, kept here: every entry has one.
    TObject* Data() const override { return FData; }
    void SetData(TObject* Value) override { FData = Value; }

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

    // The record's place in the full list: asked of the view for an entry it made on demand (a
    // sort orders only the shown records, and the full list is derived on this read when stale).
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
    friend class TRecordsViewKx;

    std::unique_ptr<TRecDataValues> FLookupBuffer;
    TRecordsViewKx* FRecordsView = nullptr;
    TObject* FData = nullptr;    // the record; not owned
    int FInSortedListIndex = -1; // flat-list position in tree mode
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
    const TVisibleRecordsKx& MemoryViewList() const { return FMemoryViewList; }
    // The full list in sort order, derived when it is read (a sort orders only the shown records).
    const TViewRecordListKx& SortedViewList() const;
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
    // Outside tree mode the entry is made on first request and kept until its record goes.
    TMemRecViewKx* GetRecordView(int Index) const;
    TMemoryRecordKx* GetAccountableRecord(int Index) const;
    // The records of every accountable position, in order.
    std::vector<TMemoryRecordKx*> AccountableRecords() const;
    int IndexOfRec(TMemoryRecordKx* Rec) const;
    int IndexOfSortedListRec(TMemoryRecordKx* Rec) const;
    TMemRecViewKx* GetSortedListItem(int Index) const;
    TMemoryRecordKx* GetSortedListRec(int Index) const;
    int SortedListItemCount() const;
    // The full-list place of the record shown at Row, when it is known without deriving the full
    // list in sort order; -1 otherwise. Outside tree mode.
    int SortedPlaceHint(TMemoryRecordKx* Rec, int Row) const;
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
    int FindInsertPosition(const TVisibleRecordsKx& List, TMemoryRecordKx* Rec, int Hint) const;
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
    // The entry of a record of the store, made when first asked for.
    TMemRecViewKx* EntryOf(TMemoryRecordKx* Rec) const;
    void DropEntry(TMemoryRecordKx* Rec);
    void ClearEntries();
    // After a list change (which may have freed any record): only the entries of records still in
    // the list stay. Records are compared by pointer only.
    void DropEntriesOfGoneRecords();
    // The visible list again of the given records, in their order, after a failed refilter.
    void RestoreShownRecords(const TVisibleRecordsKx& Shown);
    bool CollectPassingRecords(TViewRecordListKx& Passing);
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
    void CalcShownLookupBuffers(const TViewRecordListKx& Shown);
    void InvalidateSortedList();
    // Derives the full list after a sort that left it to be read.
    void EnsureSortedListIndexes() const;
    // The full-list place of a live record of the store, deriving the full list when stale.
    int SortedPlaceOf(TMemoryRecordKx* Rec) const;
    // The visible list is the full list in sort order: every record is shown, in order.
    bool VisibleIsSortedList() const;
    void RestoreRecordOrder();
    TViewRecordListKx ShownInListOrder() const;
    // PlacesKnown: the sort has put each record's place by its list position in FSortedPlaceOfRecord.
    void TakeShownAsSortedList(bool PlacesKnown);
    // Recs becomes the store's records in list order; false (Recs empty) while the list has a hole.
    bool TakeListRecords(TViewRecordListKx& Recs) const;
    // True when it has put every record's place by its list position in FSortedPlaceOfRecord.
    bool SortVisibleList(TObject* ParamSort, const TCompareRecords& Compare);
    // Sorts Recs with the view's own terms and comparison, on copied-out keys where it can. True
    // when PlaceOfRow was given and the keyed sort filled it with each record's new place by its
    // place in Recs before.
    bool SortByOwnOrder(TViewRecordListKx& Recs, bool InListOrder, std::vector<int>* PlaceOfRow = nullptr) const;
    void FollowListEvent(TMemoryRecordKx* MemRec, int Index, TRecordsListNotification Action);
    void FollowTreeEvent(TMemoryRecordKx* MemRec, TRecordsListNotification Action);
    void RecordAddedToList(TMemoryRecordKx* MemRec, int Index);
    void RecordChangedInList(TMemoryRecordKx* MemRec, TRecordsListNotification Action);
    void RecordDeletedFromList(TMemoryRecordKx* MemRec, int Index);
    void CheckTreeReferenceLoop(TMemoryRecordKx* MemRec);
    void ReattachDeletedNodeChildren(TMemoryRecordKx* MemRec);
    int PlaceVisibleRecord(TMemoryRecordKx* MemRec, int Hint);
    void MoveVisibleEntry(int NewIndex, int OldIndex);
    void PlaceMovedRecord(TMemoryRecordKx* Item);
    void MoveTreeNode(TMemoryRecordKx* Item);
    // Compares pointers only: a bookmark may hold a record that is gone.
    int IndexOfVisibleRec(TMemoryRecordKx* Rec) const;
    // The visible position of a record that is still alive (its values and list position may be
    // read); ListIndex is its place in the records list, or the one it had before it left it.
    int PositionOfLiveRec(TMemoryRecordKx* Rec, int ListIndex) const;
    void CopyCaseFlagToItems();

    TOwnedPtr<TMTAggregatesKx> FAggregates;
    TOwnedPtr<TMemoryTreeListKx> FMemoryTreeList;          // made in Create
    TVisibleRecordsKx FMemoryViewList;                     // the visible list; records not owned
    std::vector<TRecordsListNotificatorKx*> FNotificators; // registration order; not owned
    TOwnedPtr<TRecordsViewOrderByList> FOrderByList;
    // Entries made on demand outside tree mode, by record; owned.
    mutable std::unordered_map<const TMemoryRecordKx*, TMemRecViewKx*> FEntries;
    // The full list in sort order, when derived; not kept while the visible list is that list.
    mutable TViewRecordListKx FSortedViewList;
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
    // The full list in sort order is known (FSortedViewList, or the visible list while every record
    // is shown in order) and the records have not changed since: a refilter walking it finds the
    // passing records already in sort order.
    mutable bool FSortedListValid = false;
    // A sort left the full-list places to be derived when first read.
    mutable bool FSortedIndexesPending = false;
    // The visible list is in record-list order, as a refilter without a sort order leaves it.
    bool FVisibleInListOrder = false;
    // Nesting of the stretches in which the lists are half made and the owner's filter or comparison
    // runs: a record change the store announces then is refused.
    int FListWork = 0;
    // The view has followed the records list one change at a time since it last looked at the
    // whole list; a list change (which may free or reorder any record) clears it.
    bool FRecordsFollowed = false;
    // Cache of the visible position last found or placed, and of the row last read; both checked
    // before use. The row last read is where a table's edit or delete of its current row starts.
    mutable int FPositionHint = -1;
    mutable int FReadHint = -1;
    // The store DataObject() is, found once per data object: every record operation asks for it.
    // Looked for again when the data object changes, and on every list change, which setting
    // the data object sends (a component at a freed one's address may be another kind).
    mutable TComponent* FStoreObject = nullptr;
    mutable TMemTableDataKx* FStore = nullptr;
};

} // namespace kx
