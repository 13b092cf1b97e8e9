// MemTableKx.h: TCustomMemTableKx, the in-memory dataset, and TMemTableKx, its published form.
//
// The table holds no rows itself: they live in a record store (its own TMemTableDataKx, named
// "MemTableData", or another table's when ExternalMemData is set) and the cursor walks a records
// view (TRecordsViewKx) of that store. The dataset base knows record buffers only as handles: a
// handle is the 1-based position of a TMTRecBuf in the table's pool and never changes while the
// buffer is taken. A buffer filled from a record reads the record's values in place (UseMemRec) and
// copies them into its own Values only on its first write.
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

#include "memtable/Forward.h"
#include "platform/db/DataSet.h"
#include "platform/rtl/Event.h"
#include "platform/rtl/Variant.h"

#include <memory>
#include <vector>

namespace kx {

class TIndexDefs;
class TField;
enum class TRecordsListNotification : Byte;

enum class TMemTableOptionKx : Byte { mtoPersistentStructKx, mtoTextFieldsCaseInsensitive };
using enum TMemTableOptionKx;
using TMemTableOptionsKx = TSet<TMemTableOptionKx>;

using TMemTableChangeFieldValueEventKx = TEvent<void(TCustomMemTableKx* MemTable, TField* Field, Variant& Value)>;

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
    TMemRecViewKx* RecView = nullptr;
    TMemoryRecordKx* MemRec = nullptr; // nullptr for a new row
    bool UseMemRec = false;            // data-field values come from MemRec, not Values
    bool NeedUpdateCalcFields = false;

    // Data fields read the record while UseMemRec; the rest read Values by the field's Index().
    Variant GetValue(const TField* Field) const;
    void SetValue(const TField* Field, const Variant& Value);
    Variant GetOldValue(const TField* Field) const;
    int ValueCount() const { return static_cast<int>(FValues.size()); }
    void SetLength(int Count);
    // Every value Null.
    void Clear();
    void CopyFrom(const TMTRecBuf& Source);

private:
    std::vector<Variant> FValues; // one per field object, by field Index()
};

class TCustomMemTableKx : public TDataSet {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    // Out of line: the dataset base's parts are complete only in the table's sources.
    TCustomMemTableKx();
    ~TCustomMemTableKx() override;

    void Create(TComponent* AOwner) override;
    void Destroy() override;

    // --- Structure and store ---
    // The store the table shows: ExternalMemData's own store when set, else the table's own.
    TMemTableDataKx* MemTableData() const;
    TMemTableDataKx* OwnMemTableData() const { return FInternMemTableData; }
    TRecordsViewKx* RecordsView() const { return FRecordsView; }
    TCustomMemTableKx* ExternalMemData() const { return FExternalMemData; }
    void SetExternalMemData(TCustomMemTableKx* Value);
    TMemTableOptionsKx Options() const { return FOptions; }
    void SetOptions(TMemTableOptionsKx Value) { FOptions = Value; }
    bool StoreDefs() const { return FStoreDefs; }
    void SetStoreDefs(bool Value) { FStoreDefs = Value; }
    TIndexDefs& IndexDefs();
    TAutoIncrementKx* AutoIncrement() const;
    void SetAutoIncrement(const TAutoIncrementKx* Value);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value);
    bool CachedUpdates() const;
    void SetCachedUpdates(bool Value);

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
    int InstantReadIndexOfBookmark(const TBookmark& ABookmark) const;
    bool Locate(const String& KeyFields, const Variant& KeyValues, TLocateOptions Options) override;
    Variant Lookup(const String& KeyFields, const Variant& KeyValues, const String& ResultFields) override;
    // 0-based row of the first match at or after StartRecIndex; -1 for none.
    int FindRec(const String& KeyFields, const Variant& KeyValues, TLocateOptions Options, int StartRecIndex,
                bool TryUseIndex);
    bool GotoRecord(TMemoryRecordKx* Rec);
    // The record of the buffer field reads use; nullptr for none.
    TMemoryRecordKx* Rec();

    // --- Instant reads: field reads, RecNo and GetBookmark show another row without moving ---
    // RowNum must be below the view count (or the edited row); refused before anything changes.
    void InstantReadEnter(int RowNum);
    void InstantReadEnter(TMemoryRecordKx* MemRec, int RowNum);
    void InstantReadLeave();
    bool InstantReadMode() const { return !FInstantBuffers.empty(); }

    // --- Editing ---
    TUpdateStatus UpdateStatus() const override;
    int ApplyUpdates(int MaxErrors);
    void CancelUpdates();
    void EmptyTable();

    // --- Field data ---
    bool GetFieldData(TField* Field, Variant& Value) override;
    bool GetFieldData(TField* Field, Variant& Value, bool NativeFormat) override;
    void StoreFieldData(TField* Field, const Variant& Value) override;
    void StoreFieldData(TField* Field, const Variant& Value, bool NativeFormat) override;
    // Value Null and false when the row has none.
    virtual bool GetFieldValue(TField* Field, Variant& Value);
    // Precision checks and rounding of BCD values.
    void CheckFieldDataVarValue(TField* Field, Variant& VarValue) const;

    // --- View-update bracket ---
    void BeginViewUpdate() { ++FRecordsViewUpdating; }
    void EndViewUpdate(bool Resync);

    TMemTableChangeFieldValueEventKx OnGetFieldValue;
    TMemTableChangeFieldValueEventKx OnSetFieldValue;

protected:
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
    void InitNewRecordValues() override;
    bool GetCanModify() const override { return !FReadOnly; }
    // Accepts the store's logged changes; the answer is the count of errors.
    virtual int ResolveChanges(TMemTableDataKx* AMemTableData, int MaxErrors);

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
    // Rebuilds the view's rows from the store.
    virtual void RefilterView();

    // Fields.
    void CalculateFieldValues(TRecordBuffer Buffer) override;
    void ClearCalculatedValues(TRecordBuffer Buffer) override;
    void RefreshInternalCalcFields(TRecordBuffer Buffer) override;

    // The buffer that field reads (ForWrite false) or writes use; nullptr for none.
    TMTRecBuf* ActiveRecordBuffer(bool ForWrite);
    // The buffer reads use, without the refill of the old-value states (their row is the same).
    const TMTRecBuf* ReadingBuffer() const;
    // The buffer of the current state (the active row in the old-value states); 0 for none.
    TRecordBuffer StateBuffer() const;
    // Points the buffer at the record (read in place) and computes its calculated fields; RecView
    // is the record's view node when known.
    void FillBufferFromRecord(TMemoryRecordKx* MemRec, int Row, TRecordBuffer Buffer, TMemRecViewKx* RecView = nullptr);
    virtual void CopyBufferToRecord(const TMTRecBuf& Buffer, TMemoryRecordKx* MemRec);

private:
    // Closes the view-update bracket on every path; Close(true) lets a held resync run.
    class TViewUpdateGuard {
    public:
        explicit TViewUpdateGuard(TCustomMemTableKx& Table) : FTable(Table) { Table.BeginViewUpdate(); }
        ~TViewUpdateGuard() {
            if (!FClosed) {
                FTable.EndViewUpdate(false);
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
    };
    // Pairs an instant-read enter with its leave, also when the work in between fails.
    class TInstantReadGuard {
    public:
        TInstantReadGuard(TCustomMemTableKx& Table, int RowNum) : FTable(Table) { Table.InstantReadEnter(RowNum); }
        ~TInstantReadGuard() { FTable.InstantReadLeave(); }
        TInstantReadGuard(const TInstantReadGuard&) = delete;
        TInstantReadGuard& operator=(const TInstantReadGuard&) = delete;

    private:
        TCustomMemTableKx& FTable;
    };

    void WireRecordsView();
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
    // The first shown row of the key through an index of exactly KeyFields; -2 when there is none.
    int FindRecByIndex(const String& KeyFields, const Variant& KeyValues);
    TRecordBuffer PushInstantBuffer();
    void WriteField(TField* Field, const Variant& Value, bool CheckInternalCalc);

    std::vector<std::unique_ptr<TMTRecBuf>> FRecordCache; // the pool; handle = position + 1
    std::vector<TRecordBuffer> FInstantBuffers;           // instant-read stack, top last
    TMemTableDataKx* FInternMemTableData = nullptr;       // owned component "MemTableData"
    TRecordsViewKx* FRecordsView = nullptr;               // owned; made in Create()
    TCustomMemTableKx* FExternalMemData = nullptr;        // free-notified
    TIndexDefs* FIndexDefs = nullptr;                     // owned; made on first use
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
