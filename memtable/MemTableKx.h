// MemTableKx.h: TCustomMemTableKx, the in-memory dataset, and TMemTableKx, its published form.
//
// The table holds no rows itself: they live in a record store (its own TMemTableDataKx, named
// "MemTableData", or another table's when ExternalMemData is set) and the cursor walks a records
// view (TRecordsViewKx) of that store. A table sharing the store of a table that a data driver fills
// on demand reads on through that table's driver. The dataset base knows record buffers only as handles: a
// handle is the 1-based position of a TMTRecBuf in the table's pool and never changes while the
// buffer is taken. A buffer filled from a record reads the record's values in place (UseMemRec) and
// copies them into its own Values only on its first write. A resync in browse state leaves the
// buffer outside the window without values of its own.
// Cursor: FRecordPos is a 0-based view row, -1 before the first row, the view count after the last.
// View-update bracket: every operation that changes the view or the cursor runs between
// BeginViewUpdate and EndViewUpdate; a Resync asked for inside it is held and done once when the
// outermost bracket closes with its resync flag set.
// Bookmarks (TBookmarkDataKx) name a record by its never-reused serial (HashCode); the record
// pointer and the two positions are only hints, tested against live records and never dereferenced
// on their own, so a bookmark of a freed record can never resolve to a newer one at the same address.
// Invariants: every taken buffer has one value per field object; UseMemRec implies MemRec; the
// instant-read stack is empty exactly when InstantReadMode() is false; -1 <= FRecordPos <= count.
#pragma once

#include "gridbase/MemTableIntfKx.h"
#include "memtable/Forward.h"
#include "platform/db/DataSet.h"
#include "platform/rtl/Event.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/Variant.h"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace kx {

class TIndexDefs;
class TField;
class TDataDriverKx;
class TDataSource;
class TOrderByList;
class TBaseTreeNodeKx;
class TMasterDataLinkKx;
class TMemTableFiltersKx;
class TMemTableFilterItemKx;
class TUpdateErrorKx;
class TMemTableTreeListKx;
class TMTAggregateKx;
enum class TRecordsListNotification : Byte;

enum class TMemTableOptionKx : Byte { mtoPersistentStructKx, mtoTextFieldsCaseInsensitive };
using enum TMemTableOptionKx;
using TMemTableOptionsKx = TSet<TMemTableOptionKx>;

// Who applies the master's key: the table filtering its own records, the data driver reading only
// the key's records, or the driver reading each key's records once and the table filtering them.
enum class TMasterDetailSideKx : Byte { mdsOnSelfKx, mdsOnProviderKx, mdsOnSelfAfterProviderKx };
using enum TMasterDetailSideKx;

using TMemTableChangeFieldValueEventKx = TEvent<void(TCustomMemTableKx* MemTable, TField* Field, Variant& Value)>;
// RecNo is the row's 1-based number, 0 for a node outside the shown rows.
using TMemTableTreeNodeExpandingEventKx = TEvent<void(TCustomMemTableKx* Sender, int RecNo, bool& AllowExpansion)>;
using TRecordsViewTreeNodeExpandingEventKx =
    TEvent<void(TCustomMemTableKx* Sender, TMemRecViewKx* Node, bool& AllowExpansion)>;
using TRecordsViewTreeNodeExpandedEventKx = TEvent<void(TCustomMemTableKx* Sender, TMemRecViewKx* Node)>;
// False refuses the move.
using TRecordsViewCheckMoveNodeEventKx = TEvent<bool(TCustomMemTableKx* Sender, TMemRecViewKx* SourceNode,
                                                     TMemRecViewKx* AppointedParent, int AppointedIndex)>;

// What a bookmark holds, in this order; the byte layout of TBookmark.
struct TBookmarkDataKx {
    TMemoryRecordKx* Rec = nullptr; // hint only: compared with live records, never dereferenced alone
    UInt64 HashCode = 0;            // the record's serial: what identifies the row; 0 for none
    int ViewPos = -1;               // row in the view when made or last resolved; -1 unknown
    int SortedPos = -1;             // place in the view's full list; -1 unknown
};

// One row's values in the table's buffer pool.
class TMTRecBuf {
public:
    bool InUse = false;
    TBookmarkDataKx BookmarkData;
    TBookmarkFlag BookmarkFlag = bfCurrent;
    int RecordStatus = -2;
    int RecordNumber = -2; // view row of the record; -2 freshly taken, -1 released or not in the view
    // The record's view entry; outside tree mode nullptr until asked for through BufferRecView.
    TMemRecViewKx* RecView = nullptr;
    TMemoryRecordKx* MemRec = nullptr; // nullptr for a new row
    bool UseMemRec = false;            // data-field values come from MemRec, not Values
    bool NeedUpdateCalcFields = false;
    bool NewTreeNodeExpanded = false; // tree state asked for a row without a node
    bool NewTreeNodeHasChildren = false;

    // Data fields read the record while UseMemRec; the rest read Values by the field's Index().
    Variant GetValue(const TField* Field) const;
    // As GetValue, for a caller that knows the field's Index().
    Variant GetValueAt(const TField* Field, int Index) const;
    // The value the buffer itself holds for the field of that Index(), whatever UseMemRec says.
    const Variant& HeldValueAt(int Index) const { return FValues.at(static_cast<std::size_t>(Index)); }
    // A data field's value read from the record into Into, whose text storage is reused where no
    // copy shares it; false, leaving Into alone, when the value does not come from the record.
    bool ReadRecordValue(const TField* Field, Variant& Into) const;
    void SetValue(const TField* Field, Variant&& Value);
    Variant GetOldValue(const TField* Field) const;
    int ValueCount() const { return static_cast<int>(FValues.size()); }
    void SetLength(int Count);
    // Every value Null.
    void Clear();
    void CopyFrom(const TMTRecBuf& Source);
    // The values laid out for a new order of the fields: value I comes from place From[I].
    void Reorder(const std::vector<int>& From);

private:
    std::vector<Variant> FValues; // one per field object, by field Index()
};

class TCustomMemTableKx : public TDataSet, public IMemTableKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    // Out of line: the dataset base's parts are complete only in the table's sources.
    TCustomMemTableKx();
    ~TCustomMemTableKx() override;

    void Create(TComponent* AOwner) override;
    // Refused, as closing is, while a view over the table's store is being built.
    void BeforeDestruction() override;
    void Destroy() override;

    // Opening and closing are refused while a view over the table's store is being built: an open
    // may reload the store (a driver) and sets its calculation, a close frees what a build fills.
    void SetActive(bool Value) override;

    // --- Structure and store ---
    // The store the table shows: ExternalMemData's own store when set, else the table's own.
    TMemTableDataKx* MemTableData() const;
    TMemTableDataKx* OwnMemTableData() const { return FInternMemTableData; }
    TRecordsViewKx* RecordsView() const { return FRecordsView.get(); }
    TCustomMemTableKx* ExternalMemData() const { return FExternalMemData; }
    void SetExternalMemData(TCustomMemTableKx* Value);
    TMemTableOptionsKx Options() const { return FOptions; }
    // Case-insensitive text fields also make the filter and the sort order ignore case.
    void SetOptions(TMemTableOptionsKx Value);
    bool StoreDefs() const { return FStoreDefs; }
    void SetStoreDefs(bool Value) { FStoreDefs = Value; }
    TIndexDefs& IndexDefs() const;
    TAutoIncrementKx* AutoIncrement() const;
    void SetAutoIncrement(const TAutoIncrementKx* Value);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value);
    bool CachedUpdates() const;
    // Switching off applies the logged changes first (as ApplyUpdates); should any stay logged,
    // caching stays on and the error says so.
    void SetCachedUpdates(bool Value);

    // --- Data driver: fills the store on open and refresh, takes the changes on apply ---
    TDataDriverKx* DataDriver() const { return FDataDriver; }
    // The table becomes the driver's only consumer (another table using it loses it).
    void SetDataDriver(TDataDriverKx* Value);
    // Reads every remaining record when more rows are needed, instead of one at a time.
    bool FetchAllOnOpen() const { return FFetchAllOnOpen; }
    void SetFetchAllOnOpen(bool Value) { FFetchAllOnOpen = Value; }

    // --- Navigation ---
    int RecordCount() const override;
    int RecNo() const override;
    void SetRecNo(int Value) override;
    bool IsSequenced() const override { return true; }
    bool GetCurrentRecord(TRecordBuffer Buffer) override { return false; }
    void Resync(TResyncMode Mode) override;
    TBookmark GetBookmark() override;
    bool BookmarkValid(const TBookmark& ABookmark) override;
    int CompareBookmarks(const TBookmark& Bookmark1, const TBookmark& Bookmark2) override;
    TBookmark RecToBookmark(TMemoryRecordKx* Rec) const;
    // 1-based row of the bookmark's record in the view; 0 when the view does not hold it.
    int BookmarkToRecNo(const TBookmark& ABookmark) const;
    // 0-based row of the bookmark's record; -1 for none.
    int InstantReadIndexOfBookmark(const TBookmark& ABookmark) override;
    bool Locate(const String& KeyFields, const Variant& KeyValues, TLocateOptions Options) override;
    Variant Lookup(const String& KeyFields, const Variant& KeyValues, const String& ResultFields) override;
    // 0-based row of the first match at or after StartRecIndex; -1 for none.
    int FindRec(const String& KeyFields, const Variant& KeyValues, TLocateOptions Options, int StartRecIndex,
                bool TryUseIndex);
    bool GotoRecord(TMemoryRecordKx* Rec) override;
    // The record of the buffer field reads use; nullptr for none.
    TMemoryRecordKx* Rec();

    // --- Instant reads: field reads, RecNo and GetBookmark show another row without moving ---
    // RowNum must be below the view count (or the edited row); refused before anything changes.
    void InstantReadEnter(int RowNum) override;
    void InstantReadEnter(TMemRecViewKx* ARecView, int RowNum);
    void InstantReadEnter(TMemoryRecordKx* MemRec, int RowNum);
    void InstantReadLeave() override;
    bool InstantReadMode() const { return !FInstantBuffers.empty(); }
    // The view row as the grids count it (a shown insert row included).
    int InstantReadViewRow() override;
    int InstantReadRowCount() override;
    int InstantReadCurRow() const { return FInstantReadCurRowNum; }
    int CurrentViewRow() override;
    // The view node of the reading buffer; nullptr for none.
    TMemRecViewKx* RecView();
    TMemoryRecordKx* CurrentRecordObject() override;

    // --- Grids (MemTableKxGrid.cpp): row-change receivers, fetching, range aggregates ---
    // Receivers are free-notified: one that is destroyed is dropped from the list.
    void AddEventReceiver(TComponent* Receiver) override;
    void RemoveEventReceiver(TComponent* Receiver) override;
    int FetchRecords(int Count) override;
    bool ReservedRowQuery(int Row) override;
    bool ViewIsTree() override;
    String SingleCharWildcard() override;
    String AnyTextWildcard() override;
    void MTDisableControls() override;
    void MTEnableControls(bool ForceUpdateState) override;
    TIntfPtr<IMemTableDataFieldValueListKx> FieldValueListFor(const String& FieldName) override;
    void GetAggregatedValuesForRange(const TBookmark& FromBM, const TBookmark& ToBM, const String& FieldName,
                                     TAggrResultArr& ResultArr, TAggrFunctionsKx AggrFuncs) override;

    // --- Tree (MemTableKxGrid.cpp); the table must be open ---
    // Made on first use; owned.
    TMemTableTreeListKx* TreeList() const;
    TMemRecViewKx* TreeNode();
    int TreeNodeLevel();
    bool TreeNodeExpanded();
    void SetTreeNodeExpanded(bool Value);
    bool TreeNodeHasChildren();
    bool TreeNodeHasVisibleChildren();
    void SetTreeNodeHasVisibleChildren(bool Value);
    int TreeNodeChildCount();
    bool CurrentNodeExpanded() override;
    bool CurrentNodeHasVisibleChildren() override;
    int CurrentNodeLevel() override;
    int PriorRowNodeLevel() override;
    int NextRowNodeLevel() override;
    bool HasNextVisibleSiblingAt(int Level) override;
    bool HasPriorVisibleSiblingAt(int Level) override;
    // The row the cursor should go to (the current row's ancestor when it was hidden), or -1.
    int SetNodeExpandedAt(int RowNum, bool Expanded) override;
    // View rows; false for a refused move or an index outside the rows.
    bool MoveRecord(int FromIndex, int ToIndex, int TreeLevel, bool CheckOnly);
    bool MoveRecords(TBMListKx* BookmarkList, int ToRecNo, int TreeLevel, bool CheckOnly) override;

    TMemTableTreeNodeExpandingEventKx OnTreeNodeExpanding;
    TRecordsViewTreeNodeExpandingEventKx OnRecordsViewTreeNodeExpanding;
    TRecordsViewTreeNodeExpandedEventKx OnRecordsViewTreeNodeExpanded; // stored only; nothing fires it
    TRecordsViewCheckMoveNodeEventKx OnRecordsViewCheckMoveNode;

    // --- Editing ---
    TUpdateStatus UpdateStatus() const override;
    int ApplyUpdates(int MaxErrors);
    void CancelUpdates();
    void EmptyTable();

    // --- Field data ---
    // A TMemBlobStreamKx (BlobStreamKx.h); the caller frees it.
    TStream* CreateBlobStream(TField* Field, TBlobStreamMode Mode) override;
    bool GetFieldData(TField* Field, Variant& Value) override;
    bool GetFieldData(TField* Field, Variant& Value, bool NativeFormat) override;
    // Data fields of a row read in place; the rest (and any read OnGetFieldValue may change) go
    // through GetFieldData.
    bool PeekFieldData(TField* Field, TFieldDataPeek& Peek) override;
    void StoreFieldData(TField* Field, const Variant& Value) override;
    void StoreFieldData(TField* Field, const Variant& Value, bool NativeFormat) override;
    // Each of the three writes through WriteField; a descendant overriding one overrides all.
    void StoreFieldData(TField* Field, Variant&& Value) override;
    // Value Null and false when the row has none.
    virtual bool GetFieldValue(TField* Field, Variant& Value);
    // Precision checks and rounding of BCD values.
    void CheckFieldDataVarValue(TField* Field, Variant& VarValue) const;
    // The aggregate fields' values follow the shown rows while on; Null while off.
    bool AggregatesActive() const;
    void SetAggregatesActive(bool Value);

    // --- Sorting, filtering and master-detail (MemTableKxSortFilter.cpp) ---
    // Field names, each optionally followed by ASC or DESC, separated by ";" or ",".
    const String& SortOrder() const { return FSortOrder; }
    // A text the view refuses raises and keeps the previous order.
    void SetSortOrder(const String& Value);
    // Reorders the stored records themselves by Text, once; refused in instant-read mode.
    virtual void SortByOrderText(const String& OrderByText);
    // Terms resolved against the field objects; the caller frees the list.
    TOrderByList* ParseOrderByText(const String& OrderByText) const;
    // Negative, 0 or positive; equal keys keep the records' stored order.
    virtual int CompareRecords(TMemoryRecordKx* Rec1, TMemoryRecordKx* Rec2, TObject* ParamSort);
    virtual int CompareTreeNodeRecords(TBaseTreeNodeKx* Node1, TBaseTreeNodeKx* Node2, TObject* ParamSort);
    // Filter text, Filtered and OnFilterRecord: a text that does not compile raises and the table
    // keeps filtering as it did.
    void SetFiltered(bool Value) override;
    void SetOnFilterRecord(const TFilterRecordEvent& Value) override;
    void SetFilterOptions(TFilterOptions Value) override;
    TUpdateStatusSet StatusFilter() const;
    void SetStatusFilter(TUpdateStatusSet Value);
    TMemTableFiltersKx* ExtraFilters() const { return FExtraFilters.get(); }
    void SetExtraFilters(const TMemTableFiltersKx* Value);
    // Whether a record passes the table's filter, the master's key and the extra filters.
    bool FilterViewRecord(TMemoryRecordKx* Rec, TMemRecViewKx* RecView);
    // The view's range field: the filter expression's, when nothing else filters.
    int FilterRangeField();
    TMemTableFilterItemKx* AddExtraFilter(const String& Text, const TFilterRecordEvent& Callback) override;
    bool UpdateExtraFilter(TMemTableFilterItemKx* Item, const String& Text,
                           const TFilterRecordEvent& Callback) override;
    bool RemoveExtraFilter(TMemTableFilterItemKx* Item) override;
    void AbortFiltering() override;
    TDataSource* MasterSource() const;
    void SetMasterSource(TDataSource* Value);
    const String& MasterFields() const;
    void SetMasterFields(const String& Value);
    const String& DetailFields() const { return FDetailFields; }
    void SetDetailFields(const String& Value);
    TMasterDetailSideKx MasterDetailSide() const { return FMasterDetailSide; }
    void SetMasterDetailSide(TMasterDetailSideKx Value);
    TDataSource* DataSource() const override { return MasterSource(); }
    bool DetailMode() const { return FDetailMode; }
    // The update error of the current buffer's record; nullptr when it has none.
    TUpdateErrorKx* UpdateError();
    // The object reference a field holds in the reading buffer; false (and nullptr) for none.
    bool GetFieldDataAsObject(const TField* Field, TObject*& Value);
    void SetFieldDataAsObject(TField* Field, TObject* Value);

    // --- View-update bracket ---
    void BeginViewUpdate() { ++FRecordsViewUpdating; }
    void EndViewUpdate(bool Resync);

    // --- View build ---
    // While the view is being built (its filter or a sort reading calculated fields runs a program's
    // handler, a rebuild or an open has yet to put the cursor in it) its lists are half made: a change
    // of the view asked then (What names it) is refused before anything changes, as is one whose
    // rebuild would read on through the driver while another view goes through the store's records.
    // A change of the store or of the table's being open is refused while any view over the store is
    // being built (TMemTableDataKx::CheckViewsSteady).
    bool ViewBuilding() const { return FViewBuilding > 0; }
    void CheckViewSteady(const String& What) const;

    TMemTableChangeFieldValueEventKx OnGetFieldValue;
    TMemTableChangeFieldValueEventKx OnSetFieldValue;

protected:
    // Grid notifications around the base's dispatch.
    void HandleDataEvent(TDataEvent Event, NativeInt Info) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

    // Stream hooks.
    void AfterLoading() override;
    void ComponentRemoved(TComponent* AComponent) override;
    void ReadStoredState(TReader& Reader) override;
    void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;

    // Buffer pool.
    TRecordBuffer TakeRecordBuffer() override;
    void ReleaseRecordBuffer(TRecordBuffer& Buffer) override;
    void ClearRecordBuffer(TRecordBuffer Buffer) override;
    void InitRecordBuffer(TRecordBuffer Buffer) override;
    int RecordSize() const override { return FRecBufSize & 0xFFFF; }
    TMTRecBuf* RecBuf(TRecordBuffer Buffer) const;
    int RecordCacheCount() const { return static_cast<int>(FRecordCache.size()); }

    // Cursor moves and bookmarks.
    TGetResult ReadViewRecord(TRecordBuffer Buffer, TGetMode GetMode, bool DoCheck) override;
    void MoveBeforeFirst() override;
    void MoveAfterLast() override;
    void MoveToBookmark(const TBookmark& ABookmark) override;
    void MoveToBufferRecord(TRecordBuffer Buffer) override;
    void CopyBookmarkData(TRecordBuffer Buffer, TBookmark& Data) const override;
    void StoreBookmarkData(TRecordBuffer Buffer, const TBookmark& Data) override;
    TBookmarkFlag ReadBookmarkFlag(TRecordBuffer Buffer) const override;
    void WriteBookmarkFlag(TRecordBuffer Buffer, TBookmarkFlag Value) override;

    // Editing steps.
    void AddRecordFromBuffer(TRecordBuffer Buffer, bool Append) override;
    void DeleteCurrentRecord() override;
    void PostRecordBuffer() override;
    void CancelRecordChanges() override;
    void BeginRecordEdit() override;
    void BeginRecordInsert() override;
    void RefreshFromSource() override;
    void CheckCanRefresh() const override;
    void CheckCanEditRecord() const override;
    void InitNewRecordValues() override;
    bool GetCanModify() const override { return !FReadOnly; }
    // Hands the store's logged changes to the data driver (the answer is the count it applied), or
    // without one accepts them (the answer is 0).
    virtual int ResolveChanges(TMemTableDataKx* AMemTableData, int MaxErrors);
    // A table sharing another's store: the changes go to the store table's driver.
    int ResolveThroughStoreTable(TMemTableDataKx* AMemTableData, int MaxErrors);

    // Opening and closing.
    void OpenCursorData(bool InfoOnly) override;
    void OpenRecordStore() override;
    void CloseCursorData() override;
    void BuildFieldDefinitions() override;
    bool CursorIsOpen() const override { return FActive; }
    void DefinitionsChanged(TObject* Sender) override { FStoreDefs = true; }
    void UpdateIndexDefs() override;
    void CreateFieldObjects() override;
    virtual void CreateRecordStore();
    virtual void CreateIndexesFromDefs();
    // Rebuilds the view's rows from the store and, on an open table, shows its first row.
    virtual void RefilterView();
    virtual void ApplySortOrderToView();
    void SetFilterText(const String& Value) override;

    // Fields.
    void CalculateFieldValues(TRecordBuffer Buffer) override;
    void ClearCalculatedValues(TRecordBuffer Buffer) override;
    void RefreshInternalCalcFields(TRecordBuffer Buffer) override;
    // The value of the view's aggregate bound to the field; Null while aggregates are off or no row
    // is current.
    Variant AggregateFieldValue(TField* Field) override;
    // Takes the field's expression and switch into its aggregate and recomputes it.
    void ResetAggregateField(TField* Field) override;
    // The store's field-calculation hook: the internal-calculated fields of a record, whatever
    // brought it into the store.
    void CalculateInternalFields(TMemoryRecordKx* MemRec, std::vector<Variant>& FieldValues);

    // The buffer that field reads (ForWrite false) or writes use; nullptr for none.
    TMTRecBuf* ActiveRecordBuffer(bool ForWrite);
    // The buffer reads use, without the refill of the old-value states (their row is the same).
    const TMTRecBuf* ReadingBuffer() const;
    // The buffer of the current state (the active row in the old-value states); 0 for none.
    TRecordBuffer StateBuffer() const;
    // Points the buffer at the record (read in place) and computes its calculated fields; RecView
    // is the record's view node when known.
    void FillBufferFromRecord(TMemoryRecordKx* MemRec, int Row, TRecordBuffer Buffer, TMemRecViewKx* RecView = nullptr);
    // The record at a view row. Outside tree mode the row's view entry is left to be made when the
    // buffer's RecView is first asked for (BufferRecView): scrolling makes none.
    void FillBufferFromRow(int Row, TRecordBuffer Buffer);
    // The buffer's view entry, made on demand for a row filled outside tree mode.
    TMemRecViewKx* BufferRecView(TMTRecBuf& Buf);
    virtual void CopyBufferToRecord(const TMTRecBuf& Buffer, TMemoryRecordKx* MemRec);

private:
    // Closes the view-update bracket on every path; Close(true) lets a held resync run.
    class TViewUpdateGuard {
    public:
        explicit TViewUpdateGuard(TCustomMemTableKx& Table) : FTable(Table) { Table.BeginViewUpdate(); }
        ~TViewUpdateGuard() noexcept(false) {
            if (!FClosed) {
                RunCleanup(FUncaught, [this] { FTable.EndViewUpdate(false); });
            }
        }
        TViewUpdateGuard(const TViewUpdateGuard&) = delete;
        TViewUpdateGuard& operator=(const TViewUpdateGuard&) = delete;
        void Close(bool Resync) {
            FClosed = true;
            FTable.EndViewUpdate(Resync);
        }

    private:
        TCustomMemTableKx& FTable;
        bool FClosed = false;
        int FUncaught = std::uncaught_exceptions();
    };
    // Marks the view as being built for its span, in the table and in the store it stands on (which
    // no change can replace or free while the mark stands).
    class TViewBuildGuard {
    public:
        explicit TViewBuildGuard(TCustomMemTableKx& Table);
        ~TViewBuildGuard();
        TViewBuildGuard(const TViewBuildGuard&) = delete;
        TViewBuildGuard& operator=(const TViewBuildGuard&) = delete;

    private:
        TCustomMemTableKx& FTable;
        TMemTableDataKx& FStore;
    };
    // Pairs an instant-read enter (of a view row, or of a record outside the rows) with its leave,
    // also when the work in between fails. A leave that fails (a handler in between left the mode
    // itself) raises as any clean-up does (ScopeExit.h).
    class TInstantReadGuard {
    public:
        TInstantReadGuard(TCustomMemTableKx& Table, int RowNum) : FTable(Table) { Table.InstantReadEnter(RowNum); }
        TInstantReadGuard(TCustomMemTableKx& Table, TMemoryRecordKx* MemRec) : FTable(Table) {
            Table.InstantReadEnter(MemRec, -1);
        }
        ~TInstantReadGuard() noexcept(false) {
            RunCleanup(FUncaught, [this] { FTable.InstantReadLeave(); });
        }
        TInstantReadGuard(const TInstantReadGuard&) = delete;
        TInstantReadGuard& operator=(const TInstantReadGuard&) = delete;

    private:
        TCustomMemTableKx& FTable;
        int FUncaught = std::uncaught_exceptions();
    };

    friend class TMemTableFiltersKx;
    friend class TMemBlobStreamKx;
    friend class TMemTableTreeListKx;

    enum class TNodePlacement : Byte { After, Before, Child };

    // Grids and tree (MemTableKxGrid.cpp).
    void WireGridEvents();
    void ApplyLoadedTreeList();
    void NotifyEventReceivers(int RowNum, TMTViewEventTypeKx Event, int OldRowNum);
    // Out of line: a table with no grid skips the copy of the list.
    [[gnu::noinline]] void CallEventReceivers(int RowNum, TMTViewEventTypeKx Event, int OldRowNum);
    void NotifyViewDataEvent(int Index, TRecordsListNotification Action);
    void HandleViewRecordMoved(TMemoryRecordKx* Item, int OldIndex, int NewIndex);
    void ShiftShownInsertRow(int RowNum, TMTViewEventTypeKx Event);
    int GridRowOfViewRow(int Row) const;
    int ShownInsertRow() const;
    void ReleaseHeldEvents();
    void FollowInsertState();
    // The table's bookkeeping around the data set's handling of an event; Steady when the event
    // asks nothing of the table before. Out of line, as are its parts before and after, so that the
    // common event stays a short call.
    [[gnu::noinline]] void TrackDataEvent(TDataEvent Event, NativeInt Info, bool Steady);
    [[gnu::noinline]] void PrepareDataEvent(TDataEvent Event);
    [[gnu::noinline]] void FinishDataEvent();
    void AggregateRows(int First, int Last, int Column, TVarType Type, TAggrResultArr& ResultArr,
                       TAggrFunctionsKx AggrFuncs) const;
    TMemRecViewKx* CurrentNodeAncestorAt(int Level);
    int VisibleRowOfNode(TMemRecViewKx* Node);
    bool TreeNodeExpanding(TBaseTreeNodeKx* ANode);
    void TreeNodeExpandedChanged(TBaseTreeNodeKx* ANode);
    void KeepCursorOn(TMemoryRecordKx* MemRec);
    void MoveFlatRecord(int FromIndex, int ToIndex);
    bool MoveTreeRecord(int FromIndex, int ToIndex, int TreeLevel, bool CheckOnly);
    bool PlaceNode(TMemRecViewKx* Source, TMemRecViewKx* Anchor, TNodePlacement Placement, bool CheckOnly);

    void WireRecordsView();
    // Sorting, filtering and master-detail parts: made in Create, set on open, cleared on close.
    void CreateSortFilterParts();
    void DestroySortFilterParts();
    void CloseSortFilterParts();
    void CompileFilter(const String& Text);
    bool NeedsRecordFilter() const;
    bool NeedsFilterBuffer() const;
    bool PassesRecordFilter(TMemoryRecordKx* Rec, TMemRecViewKx* RecView);
    void FillBuffer(TMemoryRecordKx* MemRec, int Row, TRecordBuffer Buffer, TMemRecViewKx* RecView, int SortedPos);
    bool PassesFilterSteps(TMemoryRecordKx* Rec, bool& Accept);
    bool MatchesMasterKey(TMemoryRecordKx* Rec) const;
    Variant MasterKeyValues() const;
    const std::vector<TMemoryRecordKx*>* PrefilteredDetailList();
    void FillDetailRecList();
    void RecomputeDetailMode(bool Refresh);
    void HandleMasterChange(TObject* Sender);
    void HandleMasterDisable(TObject* Sender);
    void AssignMasterKeyToNewRecord();
    TObject* ParseOrderByForView(const String& OrderByStr);
    int CompareValuesForSort(const Variant& A, const Variant& B, bool CaseIns) const;
    // The field object's value on the record, read in instant-read mode and left whatever happens.
    Variant FieldValueOf(TField* Field, TMemoryRecordKx* MemRec);
    // RefilterView's work, for an open that builds the view itself.
    void RebuildView();
    // Ends the build (Building) once the cursor stands on the first row, before the change is told.
    void ShowFirstRowAfterRefilter(std::optional<TViewBuildGuard>& Building);
    // Fills the window from the first row, or back from the last.
    void ShowEndRow(bool Last);
    void ReleaseRefilterChange();
    TMTAggregateKx* BoundAggregate(const TField* Field) const;
    // The records view's fetch callback: Count records through the driver (all for -1), then one at
    // a time until the view shows Count more rows; the number read.
    int FetchDriverRecords(int Count);
    // Rows for a cursor move past the last one: all remaining, or until this view shows one more
    // row; the view resync is held. A table sharing a store reads it on through the store table.
    void FetchFromDriver(bool All);
    // The table whose driver fills the store this table shows (this one, or the store table of a
    // table sharing its store); nullptr when no driver does.
    const TCustomMemTableKx* StoreReader() const;
    bool DriverHasMoreRecords() const;
    void OpenThroughDriver();
    void RefetchFromDriver();
    // The master dataset when the driver may take its parameters from it now; nullptr otherwise.
    TDataSet* MasterForDriver() const;
    bool DriverReadsByMaster() const;
    // The driver's reader parameters from the master's current row (a detail read by the driver).
    void SetDriverParamsFromMaster();
    // After the master moved: reopen on the new key, or read the new key's records once.
    void RefreshFromProvider();
    void SetDataSetReader(TDataSet* Value);
    void HandleDriverApplyUpdates(TMemTableDataKx* AMemTableData);
    void HandleViewDataEvent(TMemoryRecordKx* MemRec, int Index, TRecordsListNotification Action);
    void HandleStructChanged(TMemTableDataKx* AMemTableData);
    void ClearStoreRecords();
    // FRecordPos back on the active row's record after the view changed under it.
    void SyncCursorToActiveRecord();
    void AssignStructPropsToFields();
    int ViewCount() const;
    TMemoryRecordKx* ViewRecord(int Row) const;
    bool ResolveBookmark(TBookmarkDataKx& Data) const;
    int RowOfBookmark(const TBookmarkDataKx& Data) const;
    int RowOfRecord(TMemoryRecordKx* MemRec, UInt64 HashCode) const;
    // The view row of a record known to be alive; its list position is tried first.
    int RowOfLiveRecord(TMemoryRecordKx* MemRec) const;
    bool RecordMatchesByFields(const std::vector<TField*>& Keys, const Variant& KeyValues, TLocateOptions Options);
    bool RecordMatchesByValues(TMemoryRecordKx* MemRec, const std::vector<TField*>& Keys,
                               const Variant& KeyValues) const;
    // "Cannot perform this operation on an empty dataset" when the view shows no row.
    void CheckRowShown();
    // The row of the record being edited, made the cursor's; "Record not found" when it is not shown.
    int EditedRow();
    // The first shown row of the key through an index of exactly KeyFields; -2 when there is none
    // or the key does not compare with the index's keys.
    int FindRecByIndex(const String& KeyFields, const Variant& KeyValues);
    // Reads on from the data driver until a newly read record matches; its row, or -1.
    int FindRecInDriverRows(const std::vector<TField*>& Keys, const Variant& KeyValues, TLocateOptions Options);
    TRecordBuffer PushInstantBuffer();
    // Buffers hold values by the fields' places: a field moved while rows are held (a grid's column
    // dragged during an edit) takes its values along, so no field reads or writes another's.
    void FollowFieldMoves();
    // Takes the value over (it is moved into the buffer), so a value handed over is kept without a
    // copy or a move on its way; a caller that must keep its own passes a copy.
    void WriteField(TField* Field, Variant& Value, bool CheckInternalCalc);

    std::vector<std::unique_ptr<TMTRecBuf>> FRecordCache; // the pool; handle = position + 1
    std::vector<TField*> FBufferFieldOrder;               // the fields in the order the buffers hold them
    std::vector<TRecordBuffer> FInstantBuffers;           // instant-read stack, top last
    // Per data field's FieldNo() - 1: the last text handed out, whose storage the next read of the field
    // reuses once the reader has dropped its copy (a scroll then allocates no text per row).
    std::vector<Variant> FReadTexts;
    std::vector<std::pair<int, Variant>> FPostValues;           // empty between posts; keeps its room
    std::vector<std::pair<int, const Variant*>> FPostValueRefs; // a post's own buffer values; refilled each post
    TMemTableDataKx* FInternMemTableData = nullptr;             // component "MemTableData"; freed as one
    TOwnedPtr<TRecordsViewKx> FRecordsView;                     // made in Create()
    TCustomMemTableKx* FExternalMemData = nullptr;              // free-notified
    // Made on first use, by const readers too: building it changes nothing a caller can observe.
    mutable TOwnedPtr<TIndexDefs> FIndexDefs;
    TDataDriverKx* FDataDriver = nullptr; // free-notified; this table is its consumer
    TDataSet* FDataSetReader = nullptr;   // the driver's reader while open; free-notified
    std::vector<Variant> FMasterValList;  // master keys already read through the driver
    TRecordBuffer FCalcBuffer = 0;
    int FRecordPos = -1;
    int FInstantReadCurRowNum = -1;
    int FRecBufSize = 0; // 0 until the first open, then -1
    int FRecordsViewUpdating = 0;
    TMemTableOptionsKx FOptions;
    bool FRecordsViewUpdated = false;
    bool FActive = false;
    bool FReadOnly = false;
    bool FStoreDefs = false;
    bool FInLoaded = false;
    bool FFetchAllOnOpen = false;
    // Grids and tree.
    mutable TOwnedPtr<TMemTableTreeListKx> FTreeList; // made on first use, as FIndexDefs
    std::vector<TComponent*> FEventReceivers;         // registration order; free-notified
    int FMTViewDataEventInactiveCount = 0;            // events held while controls are disabled: 0, 1 or 2 (more)
    int FInactiveEventRowNum = -1;                    // the first held event
    TMTViewEventTypeKx FInactiveEvent = mtViewDataChangedKx;
    int FInactiveEventOldRowNum = -1;
    int FStateInsertRowNum = -1; // the grids' row of the shown insert row; -1 when none
    bool FStateInsert = false;   // the grids were told of the insert row
    // PostRecordBuffer is storing the row: its events describe the stored view, not the edit buffer.
    bool FStoringPost = false;
    bool FControlsDisabledAtLastEvent = false;
    bool FActiveAtLastEvent = false;
    // Sorting, filtering and master-detail.
    String FSortOrder;
    String FDetailFields;
    TOwnedPtr<TDataSetExprParserKx> FFilterExpr; // compiles Filter while Filtered
    TOwnedPtr<TMemTableFiltersKx> FExtraFilters;
    TOwnedPtr<TMasterDataLinkKx> FMasterLink;
    std::vector<TField*> FDetailFieldList;        // this table's fields named by DetailFields
    std::vector<TMemoryRecordKx*> FDetailRecList; // records of FMasterValues found through an index
    Variant FMasterValues;                        // the master key in force; Unassigned when off
    TMasterDetailSideKx FMasterDetailSide = mdsOnSelfKx;
    bool FDetailMode = false;
    bool FDetailRecListActive = false;
    bool FRefiltering = false; // a whole-view refilter is running
    // The refiltered view's change, told the receivers only once the cursor stands in the new view:
    // a grid hearing of it earlier reads rows and the cursor while the cursor's record may be gone.
    bool FRefilterChangeHeld = false;
    bool FFilterErrorShown = false; // one failing filter handler is shown once per refilter
    int FViewBuilding = 0;          // nesting of TViewBuildGuard
};

// The table as forms declare it; its properties are published for streaming.
class TMemTableKx : public TCustomMemTableKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
};

// Registers the table classes that component streams name; Done unregisters them.
void InitMemTableKxUnit();
void DoneMemTableKxUnit();

} // namespace kx
