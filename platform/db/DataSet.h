// DataSet.h: TDataSet, the dataset base every table derives from and every data link reads.
//
// The base runs the state machine (inactive, browse, edit, insert and the temporary states),
// fires the before/after events in the platform's order, keeps the field objects and the window
// of record buffers that data links read, and calls hooks that a descendant overrides to reach
// its records. It never touches a record itself: record buffers are integer handles that the
// descendant gives out (TakeRecordBuffer) and fills (ReadViewRecord).
//
// Record-buffer window. FBuffers holds BufferCount() row handles plus spares; rows
// [0, FRecordCount) hold consecutive records in the dataset's order and FActiveRecord indexes the
// current one (0 when the window is empty). The buffer at index FRecordCount is the scratch that
// the next fetch reads into. FCurrentRecord is the row the descendant's cursor is on, -1 when not
// known; before a fetch relative to a row the base puts the cursor there by the row's bookmark
// flag (bfBOF: MoveBeforeFirst, bfEOF: MoveAfterLast, else MoveToBufferRecord). Rules:
//  1. Forward fetch reads the record after the last row; a full window slides up by one (the first
//     row's buffer becomes the scratch), otherwise it grows. Backward fetch mirrors it at the top.
//  2. MoveBy moves FActiveRecord inside the window and fetches only at its edges, so the active
//     row stays at the bottom (top) while scrolling down (up) past the window.
//  3. BufferCount is the largest BufferCount of the attached data links, at least 1. Growing it
//     fetches following records, then preceding ones; shrinking drops rows from the end first and
//     never drops the active row.
//  4. Resync rebuilds the window around the record the descendant's cursor is on (callers that did
//     not move the cursor themselves run UpdateCursorPos first): without rmCenter the active row keeps
//     its index when enough records precede it; with rmCenter it goes to (BufferCount - 1) / 2.
//     The window then fills forward, and backward when the end of data leaves rows empty.
//  5. Insert puts the new row at the active index and pushes the rows below it down (the last row
//     drops from a full window); Append rebuilds the window with the new row last and the records
//     before it above, so it ends at the bottom. Post, Cancel and Delete end with a Resync.
//  6. Each data link keeps the index of its first row in this window. Operations that move rows
//     to other indexes (rule 1 during MoveBy and buffer growth) move the links' first rows with
//     them; every data event of the change, scroll or layout kind then clamps each link so that
//     it shows the active row and stays inside the window (DataLink.h).
// Invariants (CheckInvariants): 0 <= FRecordCount <= BufferCount; FActiveRecord < FRecordCount or
// both are 0; every handle of FBuffers is non-zero and distinct.
#pragma once

#include "platform/classes/Component.h"
#include "platform/db/DBTypes.h"
#include "platform/db/Forward.h"
#include "platform/rtl/Event.h"

#include <memory>
#include <span>
#include <vector>

namespace kx {

class Variant;
class Exception;
class EDatabaseError;
class TStream;
class TStrings;

using TDataSetNotifyEvent = TEvent<void(TDataSet* DataSet)>;
using TDataSetErrorEvent = TEvent<void(TDataSet* DataSet, EDatabaseError& E, TDataAction& Action)>;
using TFilterRecordEvent = TEvent<void(TDataSet* DataSet, bool& Accept)>;

class TDataSet : public TComponent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TComponent* AOwner) override;
    void BeforeDestruction() override;
    void Destroy() override;

    // --- Opening and state ---
    bool Active() const { return FState != dsInactive && FState != dsOpening; }
    virtual void SetActive(bool Value);
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }
    TDataSetState State() const { return FState; }
    bool Modified() const { return FModified; }
    bool CanModify() const { return GetCanModify(); }
    bool AutoCalcFields() const { return FAutoCalcFields; }
    void SetAutoCalcFields(bool Value) { FAutoCalcFields = Value; }
    // The master's data source of a detail dataset; nullptr for the base.
    virtual TDataSource* DataSource() const { return nullptr; }
    bool IsLinkedTo(const TDataSource* ADataSource) const;

    // --- Navigation ---
    void First();
    void Last();
    void Next() { MoveBy(1); }
    void Prior() { MoveBy(-1); }
    // Moves the cursor Distance records (negative: backwards); the answer is how far it moved.
    int MoveBy(int Distance);
    bool Bof() const { return FBOF; }
    bool Eof() const { return FEOF; }
    bool IsEmpty() const { return Active() && FRecordCount == 0; }
    // -1 when the descendant does not know; the base knows no count.
    virtual int RecordCount() const;
    virtual int RecNo() const { return -1; }
    virtual void SetRecNo(int Value) {}
    virtual bool IsSequenced() const { return false; }
    virtual void Resync(TResyncMode Mode);
    void Refresh();

    // --- Editing ---
    void Edit();
    void Insert();
    void Append();
    void Post();
    void Cancel();
    void Delete();
    // Posts pending edits (or cancels an unmodified edit) so the dataset is in browse state.
    void CheckBrowseMode();
    // Asks the data links to hand over their edits (deUpdateRecord).
    void UpdateRecord();
    void ClearFields();
    virtual TUpdateStatus UpdateStatus() const { return usUnmodified; }

    // --- Bookmarks ---
    virtual TBookmark GetBookmark();
    TBookmark Bookmark() { return GetBookmark(); }
    void GotoBookmark(const TBookmark& ABookmark);
    virtual bool BookmarkValid(const TBookmark& ABookmark) { return false; }
    // -1, 0 or 1; an empty bookmark orders first.
    virtual int CompareBookmarks(const TBookmark& Bookmark1, const TBookmark& Bookmark2);
    int BookmarkSize() const { return FBookmarkSize; }

    // --- Searching; the base finds nothing and answers Null ---
    virtual bool Locate(const String& KeyFields, const Variant& KeyValues, TLocateOptions Options);
    virtual Variant Lookup(const String& KeyFields, const Variant& KeyValues, const String& ResultFields);

    // --- Controls ---
    // Data events are held from the first DisableControls to the matching EnableControls, which
    // sends one state change (when the state differs) and one dataset or layout change. The one
    // exception is the request to hand over edits (deUpdateRecord) for the edit that was open when
    // the controls were held: a walk that leaves that record writes what the user typed into a
    // control first, or stops where it is when the value is refused. Once that edit ends, nothing
    // a link still holds was typed for the records edited later, and the request stays held.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return FDisableCount != 0; }

    // --- Fields ---
    TFields& Fields() const { return *FFields; }
    TFieldList& FieldList() const;
    TFields& AggFields() const { return *FAggFields; }
    TFieldDefs& FieldDefs() const;
    TFieldDefList& FieldDefList() const;
    int FieldCount() const;
    bool DefaultFields() const { return FDefaultFields; }
    // Names compare without regard to case; FieldByName raises "Field '%s' not found".
    TField* FindField(const String& FieldName) const;
    TField* FieldByName(const String& FieldName) const;
    TField* FieldByNumber(int FieldNo) const;
    // The fields of a ";"-separated list, in its order; raises for a name that names no field.
    void GetFieldList(std::vector<TField*>& List, const String& FieldNames) const;
    void GetFieldNames(TStrings& List) const;
    // One name: that field's value; several (";"): a Variant array of their values.
    Variant FieldValues(const String& FieldNames) const;
    void SetFieldValues(const String& FieldNames, const Variant& Value);
    // Writes into this dataset's current row the values of Source's fields of the same names
    // (compared without regard to case); the answer is how many fields were copied.
    int CopyFields(TDataSet* Source);

    // --- Field data transfer; values travel as Variants end to end ---
    // Reads Field's value of the current buffer; false when it has none (Value then untouched).
    virtual bool GetFieldData(TField* Field, Variant& Value);
    virtual bool GetFieldData(TField* Field, Variant& Value, bool NativeFormat);
    // Field's value of the current buffer read in place, for the typed readers that need no Variant;
    // false when the descendant cannot answer so, and the reader asks GetFieldData. Answering must
    // not change what a following GetFieldData sees or fire anything.
    virtual bool PeekFieldData(TField* Field, TFieldDataPeek& Peek) { return false; }
    virtual void StoreFieldData(TField* Field, const Variant& Value);
    virtual void StoreFieldData(TField* Field, const Variant& Value, bool NativeFormat);
    // A value the caller gives up, which a descendant may keep without copying it; by default
    // stored as any other. A descendant that overrides it stores the value exactly as its other
    // overloads would.
    virtual void StoreFieldData(TField* Field, Variant&& Value);
    // A stream over a blob field's value; the caller frees it.
    virtual TStream* CreateBlobStream(TField* Field, TBlobStreamMode Mode);
    virtual void CloseBlob(TField* Field) {}
    virtual bool GetCurrentRecord(TRecordBuffer Buffer) { return false; }

    // --- Filtering settings; the descendant applies them ---
    const String& Filter() const { return FFilterText; }
    void SetFilter(const String& Value) { SetFilterText(Value); }
    bool Filtered() const { return FFiltered; }
    virtual void SetFiltered(bool Value);
    TFilterOptions FilterOptions() const { return FFilterOptions; }
    virtual void SetFilterOptions(TFilterOptions Value);
    const TFilterRecordEvent& OnFilterRecord() const { return FOnFilterRecord; }
    virtual void SetOnFilterRecord(const TFilterRecordEvent& Value);

    // --- Buffer window, as data links and grids read it ---
    int BufferCount() const { return FBufferCount; }
    int ActiveRecord() const { return FActiveRecord; }
    // Rows of the window that hold records.
    int WindowRecordCount() const { return FRecordCount; }
    TRecordBuffer ActiveBuffer() const { return FBuffers.empty() ? 0 : FBuffers[FActiveRecord]; }
    // Puts the cursor back on the active row when it was moved off it.
    void UpdateCursorPos();
    void CursorPosChanged() { FCurrentRecord = -1; }
    void CheckInvariants() const;

    // Sends a data event to the data sources (held while controls are disabled).
    void DataEvent(TDataEvent Event, NativeInt Info) { HandleDataEvent(Event, Info); }

    TDataSetNotifyEvent BeforeOpen;
    TDataSetNotifyEvent AfterOpen;
    TDataSetNotifyEvent BeforeClose;
    TDataSetNotifyEvent AfterClose;
    TDataSetNotifyEvent BeforeInsert;
    TDataSetNotifyEvent AfterInsert;
    TDataSetNotifyEvent BeforeEdit;
    TDataSetNotifyEvent AfterEdit;
    TDataSetNotifyEvent BeforePost;
    TDataSetNotifyEvent AfterPost;
    TDataSetNotifyEvent BeforeCancel;
    TDataSetNotifyEvent AfterCancel;
    TDataSetNotifyEvent BeforeDelete;
    TDataSetNotifyEvent AfterDelete;
    TDataSetNotifyEvent BeforeScroll;
    TDataSetNotifyEvent AfterScroll;
    TDataSetNotifyEvent BeforeRefresh;
    TDataSetNotifyEvent AfterRefresh;
    TDataSetNotifyEvent OnCalcFields;
    TDataSetErrorEvent OnDeleteError;
    TDataSetErrorEvent OnEditError;
    TDataSetNotifyEvent OnNewRecord;
    TDataSetErrorEvent OnPostError;
    // Every event member above, for code that hooks them all (a tracer, a test's handlers); an event
    // member added above is added to its list too. OnFilterRecord has its setter.
    static std::span<TDataSetNotifyEvent TDataSet::*const> NotifyEvents();
    static std::span<TDataSetErrorEvent TDataSet::*const> ErrorEvents();

protected:
    friend class TField;
    friend class TAggregateField;
    friend class TFields;
    friend class TFieldDefs;
    friend class TFieldDef;
    friend class TIndexDefs;
    friend class TDataSource;
    friend class TDataLink;

    // BeforePost is running: the row it is about to post is in the buffers the post goes on with.
    bool BeforePostRunning() const { return FBeforePostRuns > 0; }
    // Every move fires BeforeScroll through here and ends at once when it answers false: a handler
    // closed the table, and the move has no rows left to go on from.
    bool FireBeforeScroll();

    // --- Hooks a descendant overrides (names as the table engine knows them) ---
    void Loaded() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void ReadState(TReader& Reader) override { ReadStoredState(Reader); }
    virtual void AfterLoading();
    virtual void ComponentRemoved(TComponent* AComponent) {}
    virtual void ReadStoredState(TReader& Reader) { TComponent::ReadState(Reader); }

    // Buffer pool: a new handle, and giving one back (the caller's handle becomes 0).
    virtual TRecordBuffer TakeRecordBuffer() = 0;
    virtual void ReleaseRecordBuffer(TRecordBuffer& Buffer) = 0;
    // Empties a buffer for a new row; InitRecordBuffer adds the base's steps around it.
    virtual void ClearRecordBuffer(TRecordBuffer Buffer) {}
    virtual void InitRecordBuffer(TRecordBuffer Buffer);
    virtual int RecordSize() const { return 0; }

    // Fetch by direction into Buffer; DoCheck makes a failing current fetch an error.
    virtual TGetResult ReadViewRecord(TRecordBuffer Buffer, TGetMode GetMode, bool DoCheck) = 0;
    virtual void MoveBeforeFirst() = 0;
    virtual void MoveAfterLast() = 0;
    virtual void MoveToBookmark(const TBookmark& ABookmark) = 0;
    virtual void MoveToBufferRecord(TRecordBuffer Buffer) = 0;
    virtual void CopyBookmarkData(TRecordBuffer Buffer, TBookmark& Data) const {}
    virtual void StoreBookmarkData(TRecordBuffer Buffer, const TBookmark& Data) {}
    virtual TBookmarkFlag ReadBookmarkFlag(TRecordBuffer Buffer) const { return bfCurrent; }
    virtual void WriteBookmarkFlag(TRecordBuffer Buffer, TBookmarkFlag Value) {}

    // Editing steps. PostRecordBuffer of the base is the required-field check.
    virtual void AddRecordFromBuffer(TRecordBuffer Buffer, bool Append) = 0;
    virtual void DeleteCurrentRecord() = 0;
    virtual void PostRecordBuffer();
    virtual void CancelRecordChanges() {}
    virtual void BeginRecordEdit() {}
    virtual void BeginRecordInsert() {}
    virtual void RefreshFromSource() {}
    // Refuses a Refresh before anything of it happens (a post, an event); the base refuses none.
    virtual void CheckCanRefresh() const {}
    // Refuses an Edit, Insert or Append before anything of it happens (an event, a buffer moved);
    // the base refuses none.
    virtual void CheckCanEditRecord() const {}
    // Default values and OnNewRecord of a new row.
    virtual void InitNewRecordValues();

    // Opening: OpenCursorData(true) only builds field definitions; otherwise it opens.
    virtual void OpenCursorData(bool InfoOnly);
    virtual void OpenRecordStore() = 0;
    virtual void CloseCursorData() = 0;
    virtual void BuildFieldDefinitions() = 0;
    virtual bool CursorIsOpen() const = 0;
    virtual void ReportException(const Exception& E) {}
    virtual void DefinitionsChanged(TObject* Sender) {}
    virtual void UpdateIndexDefs() {}
    virtual String ProviderKeyFields() const { return String(); }

    // Fields.
    virtual void CreateFieldObjects();
    virtual void BindFields(bool Binding);
    virtual void DestroyFields();
    virtual const TClassRef& GetFieldClass(TFieldType FieldType) const;
    virtual void CalculateFieldValues(TRecordBuffer Buffer);
    virtual void ClearCalculatedValues(TRecordBuffer Buffer) {}
    virtual void RefreshInternalCalcFields(TRecordBuffer Buffer) {}
    virtual Variant AggregateFieldValue(TField* Field);
    // Rebinds an aggregate field after its settings changed; the base signals a change of the rows.
    virtual void ResetAggregateField(TField* Field);
    virtual bool GetCanModify() const { return true; }

    virtual void SetFilterText(const String& Value);
    virtual void HandleDataEvent(TDataEvent Event, NativeInt Info);
    // Whether the handling of the event may run code of others: the data sources' (not while the
    // controls are held, but for the held edit's update request), or a field's calculation and
    // change handlers.
    bool DataEventCallsOut(TDataEvent Event) const {
        return Event == deFieldChange || (!FDataSources.empty() && DataEventReachesSources(Event));
    }
    bool DataEventReachesSources(TDataEvent Event) const {
        if (FState == dsBlockRead) {
            return false;
        }
        return !ControlsDisabled() || (Event == deUpdateRecord && FHeldEditOpen);
    }

    // --- Services for descendants ---
    void CheckActive() const;
    void CheckInactive() const;
    // Raises the dataset errors of a field write: not writable in this state, read-only field.
    void CheckFieldWritable(TField* Field) const;
    void CheckRequiredFields();
    void SetState(TDataSetState Value);
    // Enters a temporary state without events; RestoreState goes back.
    TDataSetState SetTempState(TDataSetState Value);
    void RestoreState(TDataSetState Value);
    void SetModified(bool Value) { FModified = Value; }
    void SetBookmarkSize(int Value) { FBookmarkSize = Value; }
    // Runs the calc-fields state around CalculateFieldValues when the dataset has calculated fields.
    void GetCalcFields(TRecordBuffer Buffer) {
        // Asked for every row a cursor passes; most datasets calculate nothing.
        if (FCalcFieldCount != 0 || FInternalCalcFields || OnCalcFields) {
            RunCalcFields(Buffer);
        }
    }
    TRecordBuffer CalcBuffer() const { return FCalcBuffer; }
    TRecordBuffer TempBuffer() const { return FBuffers[FRecordCount]; }
    TRecordBuffer Buffers(int Index) const { return FBuffers[Index]; }
    int CurrentRecord() const { return FCurrentRecord; }
    bool HasCalcFields() const { return FCalcFieldCount > 0; }
    bool HasInternalCalcFields() const { return FInternalCalcFields; }
    void ClearBuffers();
    void ActivateBuffers();
    bool GetNextRecord();
    bool GetPriorRecord();
    int GetNextRecords();
    int GetPriorRecords();
    void SetCurrentRecord(int Index);
    void SetBufferCount(int Value);
    void UpdateBufferCount();
    // Brings FieldDefs up to date: from the open cursor, else through an information-only open.
    void InitFieldDefs();
    // Makes row Value of the window the active one without events (data links paint rows this way).
    void SetActiveRecord(int Value);

private:
    void RunCalcFields(TRecordBuffer Buffer);
    void SetBufListSize(int Value);
    void MoveBuffer(int CurIndex, int NewIndex);
    void ShiftLinks(int Delta);
    void AddDataSource(TDataSource* ADataSource);
    void RemoveDataSource(TDataSource* ADataSource);
    void DoInternalOpen();
    void OpenCursorComplete();
    void CloseCursor();
    bool BeginInsertAppend();
    void EndInsertAppend();
    void DoOperation(void (TDataSet::*Operation)(), const TDataSetErrorEvent& ErrorEvent);
    void FireEvent(const TDataSetNotifyEvent& Event) {
        if (Event) {
            Event(this);
        }
    }
    void UpdateFieldCounts();
    void FieldChanged(TField* Field);
    void NotifyDataSources(TDataEvent Event, NativeInt Info);
    // To the data sources, or noted for when the controls are enabled again.
    void SendDataEvent(TDataEvent Event, NativeInt Info);

    std::unique_ptr<TFields> FFields;    // made in Create(); field objects in order
    std::unique_ptr<TFields> FAggFields; // aggregate fields, kept apart as the platform does
    // Made on first use, by const readers too: building them changes nothing a caller can observe.
    mutable TOwnedPtr<TFieldDefs> FFieldDefs;
    mutable std::unique_ptr<TFieldList> FFieldList; // flat list
    mutable std::unique_ptr<TFieldDefList> FFieldDefList;
    std::vector<TDataSource*> FDataSources; // sources that follow this dataset; not owned
    std::vector<TRecordBuffer> FBuffers;    // FBufferCount row handles plus one scratch when open
    TDataSetState FState = dsInactive;
    TDataSetState FDisableState = dsInactive;
    TDataEvent FEnableEvent = deDataSetChange;
    TFilterOptions FFilterOptions;
    TFilterRecordEvent FOnFilterRecord;
    String FFilterText;
    TRecordBuffer FCalcBuffer = 0;
    int FBufferCount = 0;
    int FRecordCount = 0;
    int FActiveRecord = 0;
    int FCurrentRecord = -1;
    int FDisableCount = 0;
    int FBookmarkSize = 0;
    int FCalcFieldCount = 0; // calculated and lookup fields
    int FBeforePostRuns = 0; // BeforePost handlers running, nested posts' too
    bool FBOF = false;
    bool FEOF = false;
    bool FModified = false;
    bool FFiltered = false;
    bool FAutoCalcFields = true;
    bool FDefaultFields = false;
    bool FInternalCalcFields = false;
    bool FInternalOpenComplete = false;
    bool FStreamedActive = false;
    bool FHoldLinkShifts = false; // set while Resync rebuilds the window in place
    // While the controls are held: the edit open when they were held goes on (no state change since).
    bool FHeldEditOpen = false;
};

inline std::span<TDataSetNotifyEvent TDataSet::*const> TDataSet::NotifyEvents() {
    static constexpr TDataSetNotifyEvent TDataSet::*Events[] = {
        &TDataSet::BeforeOpen,    &TDataSet::AfterOpen,    &TDataSet::BeforeClose,  &TDataSet::AfterClose,
        &TDataSet::BeforeInsert,  &TDataSet::AfterInsert,  &TDataSet::BeforeEdit,   &TDataSet::AfterEdit,
        &TDataSet::BeforePost,    &TDataSet::AfterPost,    &TDataSet::BeforeCancel, &TDataSet::AfterCancel,
        &TDataSet::BeforeDelete,  &TDataSet::AfterDelete,  &TDataSet::BeforeScroll, &TDataSet::AfterScroll,
        &TDataSet::BeforeRefresh, &TDataSet::AfterRefresh, &TDataSet::OnCalcFields, &TDataSet::OnNewRecord};
    return Events;
}

inline std::span<TDataSetErrorEvent TDataSet::*const> TDataSet::ErrorEvents() {
    static constexpr TDataSetErrorEvent TDataSet::*Events[] = {&TDataSet::OnDeleteError, &TDataSet::OnEditError,
                                                               &TDataSet::OnPostError};
    return Events;
}

} // namespace kx
