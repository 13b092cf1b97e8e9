// MemTableKxGrid.cpp: what TCustomMemTableKx offers the grids: instant reads of any view row, the
// row-change notifications to registered receivers (IMTEventReceiverKx), the IMemTableKx interface,
// range aggregates, the tree queries and changes of the current row and of any row, and record moves
// (flat or within the tree) for dragging rows.
// Row numbers exchanged with the grids count a shown insert row: while the table inserts, grids show
// the new row at FStateInsertRowNum, and view rows at or after the edited row are one further down.
// The events a post sends while it stores the row describe the stored view, though the table is
// still in edit or insert state: an instant read of a stored row answers it as stored.
// Receivers are components, registered once and free-notified, so one that dies is dropped.
#include "memtable/MemTableKx.h"

#include "memtable/AggregatesKx.h"

#include "memtable/DistinctValuesKx.h"
#include "memtable/MTDataStructKx.h"
#include "memtable/MemTableDataKx.h"
#include "memtable/MemoryRecordKx.h"
#include "memtable/RecordTreeKx.h"
#include "memtable/RecordsListKx.h"
#include "memtable/RecordsViewKx.h"
#include "memtable/TreeListSettingsKx.h"

#include "gridbase/BookmarkListKx.h"
#include "gridbase/DataLinkKx.h"
#include "gridbase/MemTableIntfKx.h"
#include "platform/classes/Strings.h"
#include "platform/db/Field.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FmtBcd.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cstring>

namespace kx {

namespace {

constexpr const Char* SNotInInstantRead = u"TCustomMemTableKx not in instant read mode.";

bool IsAggregatableType(TVarType Type) {
    return VarTypeIsInteger(Type) || Type == varSingle || Type == varDouble || Type == varCurrency || Type == varDate ||
           Type == VarFMTBcd();
}

// A sum of 64-bit integers that leaves their range goes on as a floating value, as an aggregate's
// does, rather than failing the footer that asked for it.
Variant AddToRangeSum(const Variant& Sum, const Variant& Value) {
    try {
        return Sum + Value;
    } catch (const EVariantOverflowError&) {
        return Variant(Sum.AsDouble() + Value.AsDouble());
    }
}

TMemRecViewKx* AsView(TBaseTreeNodeKx* Node) {
    return static_cast<TMemRecViewKx*>(Node);
}

} // namespace

// --- Instant reads ---

TRecordBuffer TCustomMemTableKx::PushInstantBuffer() {
    const TRecordBuffer Buffer = TakeRecordBuffer();
    FInstantBuffers.push_back(Buffer);
    return Buffer;
}

void TCustomMemTableKx::InstantReadEnter(int RowNum) {
    const bool Inserting = State() == dsInsert;
    // While a post stores an edited row, the row at its old place is whatever the view holds now.
    const bool Editing = Inserting || (State() == dsEdit && !FStoringPost);
    const int EditedRowNum = Inserting ? ShownInsertRow() : FInstantReadCurRowNum;
    const bool EditedRow = Editing && RowNum == EditedRowNum && WindowRecordCount() > 0;
    int Row = RowNum;
    if (Inserting && Row > EditedRowNum) {
        --Row;
    }
    const int Count = ViewCount();
    // Refused before a buffer is pushed, so the caller's paired leave cannot unbalance the stack.
    if (!EditedRow && (Row < 0 || Row >= Count)) {
        throw EListError(
            Format(u"TCustomMemTableKx.InstantReadEnter: row %d is outside the view of %d rows", {RowNum, Count}));
    }
    const TRecordBuffer Buffer = PushInstantBuffer();
    TMTRecBuf& Buf = *RecBuf(Buffer);
    if (EditedRow) {
        // The grid sees the values being typed.
        Buf.CopyFrom(*RecBuf(ActiveBuffer()));
        if (State() == dsInsert) {
            Buf.RecordNumber = -1;
            Buf.MemRec = nullptr;
            Buf.RecView = nullptr;
            Buf.BookmarkData = TBookmarkDataKx{};
        }
        return;
    }
    try {
        FillBufferFromRow(Row, Buffer);
    } catch (...) {
        InstantReadLeave();
        throw;
    }
}

void TCustomMemTableKx::InstantReadEnter(TMemRecViewKx* ARecView, int RowNum) {
    const TRecordBuffer Buffer = PushInstantBuffer();
    try {
        FillBufferFromRecord(ARecView->Rec(), RowNum, Buffer, ARecView);
    } catch (...) {
        InstantReadLeave();
        throw;
    }
}

void TCustomMemTableKx::InstantReadEnter(TMemoryRecordKx* MemRec, int RowNum) {
    const TRecordBuffer Buffer = PushInstantBuffer();
    try {
        FillBufferFromRecord(MemRec, RowNum, Buffer);
    } catch (...) {
        InstantReadLeave();
        throw;
    }
}

void TCustomMemTableKx::InstantReadLeave() {
    if (FInstantBuffers.empty()) {
        throw Exception(SNotInInstantRead);
    }
    TRecordBuffer Buffer = FInstantBuffers.back();
    FInstantBuffers.pop_back();
    ReleaseRecordBuffer(Buffer);
}

int TCustomMemTableKx::InstantReadIndexOfBookmark(const TBookmark& ABookmark) {
    if (ABookmark.empty()) {
        return -1;
    }
    return BookmarkToRecNo(ABookmark) - 1;
}

int TCustomMemTableKx::CurrentViewRow() {
    UpdateCursorPos();
    return FInstantReadCurRowNum;
}

int TCustomMemTableKx::InstantReadViewRow() {
    if (FInstantBuffers.empty()) {
        return CurrentViewRow();
    }
    const int Row = RecBuf(FInstantBuffers.back())->RecordNumber;
    if (State() != dsInsert) {
        return Row;
    }
    const int Shown = ShownInsertRow();
    if (Row == -1) {
        return Shown;
    }
    return Row >= Shown ? Row + 1 : Row;
}

int TCustomMemTableKx::InstantReadRowCount() {
    if (FRecordsViewUpdating == 0) {
        UpdateCursorPos();
    }
    return RecordCount() + (State() == dsInsert ? 1 : 0);
}

TMemRecViewKx* TCustomMemTableKx::RecView() {
    TMTRecBuf* Buffer = ActiveRecordBuffer(false);
    return Buffer ? BufferRecView(*Buffer) : nullptr;
}

TMemoryRecordKx* TCustomMemTableKx::CurrentRecordObject() {
    CheckActive();
    return Rec();
}

// --- Fetching, wildcards, controls ---

int TCustomMemTableKx::FetchRecords(int Count) {
    if (!Active()) {
        return 0;
    }
    TViewUpdateGuard Bracket(*this);
    const int Fetched = MemTableData()->FetchRecords(Count);
    Bracket.Close(Fetched > 0);
    return Fetched;
}

bool TCustomMemTableKx::ReservedRowQuery(int Row) {
    return false;
}

bool TCustomMemTableKx::ViewIsTree() {
    return FRecordsView->ViewAsTreeList();
}

String TCustomMemTableKx::SingleCharWildcard() {
    return u"_";
}

String TCustomMemTableKx::AnyTextWildcard() {
    return u"%";
}

void TCustomMemTableKx::MTDisableControls() {
    DisableControls();
}

void TCustomMemTableKx::MTEnableControls(bool ForceUpdateState) {
    const bool Disabled = ControlsDisabled();
    if (Disabled) {
        // Held like any event, so whatever changed meanwhile reaches the grids as one whole-view change.
        NotifyEventReceivers(-1, mtViewDataChangedKx, -1);
    }
    EnableControls();
    if (Disabled && ForceUpdateState && !ControlsDisabled()) {
        DataEvent(deDisabledStateChange, 0);
    }
}

TIntfPtr<IMemTableDataFieldValueListKx> TCustomMemTableKx::FieldValueListFor(const String& FieldName) {
    TField* Field = FindField(FieldName);
    if (!Field) {
        return nullptr;
    }
    if (Field->FieldKind() == fkLookup) {
        TDatasetFieldValueListKx* List = New<TDatasetFieldValueListKx>();
        TIntfPtr<IMemTableDataFieldValueListKx> Result(List);
        List->SetDataSet(Field->LookupDataSet());
        List->SetFieldName(Field->LookupResultField());
        return Result;
    }
    TMemTableDataFieldValueListKx* List = New<TMemTableDataFieldValueListKx>(static_cast<TDataSet*>(this));
    TIntfPtr<IMemTableDataFieldValueListKx> Result(List);
    List->SetDataObject(MemTableData());
    List->SetFieldName(FieldName);
    return Result;
}

// --- Event receivers ---

void TCustomMemTableKx::AddEventReceiver(TComponent* Receiver) {
    if (!Receiver || std::find(FEventReceivers.begin(), FEventReceivers.end(), Receiver) != FEventReceivers.end()) {
        return;
    }
    FEventReceivers.push_back(Receiver);
    Receiver->FreeNotification(this);
}

void TCustomMemTableKx::RemoveEventReceiver(TComponent* Receiver) {
    const auto It = std::find(FEventReceivers.begin(), FEventReceivers.end(), Receiver);
    if (It == FEventReceivers.end()) {
        return;
    }
    FEventReceivers.erase(It);
    Receiver->RemoveFreeNotification(this);
}

void TCustomMemTableKx::Notification(TComponent* AComponent, TOperation Operation) {
    TDataSet::Notification(AComponent, Operation);
    if (Operation == opRemove) {
        // A grid that dies without unregistering must not be called again.
        std::erase(FEventReceivers, AComponent);
    }
}

void TCustomMemTableKx::NotifyEventReceivers(int RowNum, TMTViewEventTypeKx Event, int OldRowNum) {
    if (!Active()) {
        return;
    }
    // Before the receivers hear of it, so that a receiver reading rows finds the shown row where
    // the event has put it; and when the event happens, not when a held one is released: by then
    // the shown row may be the event's own (an insert begun with the controls disabled).
    ShiftShownInsertRow(RowNum, Event);
    if (ControlsDisabled()) {
        FMTViewDataEventInactiveCount = std::min(FMTViewDataEventInactiveCount + 1, 2);
        if (FMTViewDataEventInactiveCount == 1) {
            FInactiveEventRowNum = RowNum;
            FInactiveEvent = Event;
            FInactiveEventOldRowNum = OldRowNum;
        }
        return;
    }
    FMTViewDataEventInactiveCount = 0;
    if (!FEventReceivers.empty()) {
        CallEventReceivers(RowNum, Event, OldRowNum);
    }
}

void TCustomMemTableKx::CallEventReceivers(int RowNum, TMTViewEventTypeKx Event, int OldRowNum) {
    // A receiver may unregister (or another one) while it handles the event.
    const std::vector<TComponent*> Receivers = FEventReceivers;
    for (TComponent* Receiver : Receivers) {
        if (std::find(FEventReceivers.begin(), FEventReceivers.end(), Receiver) == FEventReceivers.end()) {
            continue;
        }
        if (auto* Target = dynamic_cast<IMTEventReceiverKx*>(Receiver)) {
            Target->HandleMemTableEvent(RowNum, Event, OldRowNum);
        }
    }
}

// The grids' rows moved under the shown insert row: an inserted row before it pushes it down, a
// deleted one pulls it up; other events leave the rows where they are.
void TCustomMemTableKx::ShiftShownInsertRow(int RowNum, TMTViewEventTypeKx Event) {
    if (!FStateInsert || RowNum < 0) {
        return;
    }
    if (Event == mtRowInsertedKx && RowNum <= FStateInsertRowNum) {
        ++FStateInsertRowNum;
    } else if (Event == mtRowDeletedKx && RowNum < FStateInsertRowNum) {
        --FStateInsertRowNum;
    }
}

int TCustomMemTableKx::GridRowOfViewRow(int Row) const {
    if (FStateInsert && Row >= ShownInsertRow()) {
        return Row + 1;
    }
    return Row;
}

// In insert state, the grids' row of the new row. It stands at the cursor row, except while a post
// stores the new record: the stored record may land before it, and the row stays shown, moved by
// the stored record's event, until the post is over.
int TCustomMemTableKx::ShownInsertRow() const {
    return FStoringPost && FStateInsert ? FStateInsertRowNum : FInstantReadCurRowNum;
}

void TCustomMemTableKx::NotifyViewDataEvent(int Index, TRecordsListNotification Action) {
    switch (Action) {
    case rlnRecAddedKx:
        NotifyEventReceivers(GridRowOfViewRow(Index), mtRowInsertedKx, -1);
        break;
    case rlnRecChangedKx:
        NotifyEventReceivers(GridRowOfViewRow(Index), mtRowChangedKx, -1);
        break;
    case rlnRecDeletedKx:
        NotifyEventReceivers(GridRowOfViewRow(Index), mtRowDeletedKx, -1);
        break;
    case rlnListChangedKx:
        NotifyEventReceivers(-1, mtViewDataChangedKx, -1);
        break;
    default:
        break;
    }
}

// Held like every other event while the controls are disabled: a change released alone after a move
// it came with would name a row the receivers never saw the record move to.
void TCustomMemTableKx::HandleViewRecordMoved(TMemoryRecordKx* Item, int OldIndex, int NewIndex) {
    if (!Active()) {
        return;
    }
    NotifyEventReceivers(GridRowOfViewRow(NewIndex), mtRowMovedKx, GridRowOfViewRow(OldIndex));
}

void TCustomMemTableKx::ReleaseHeldEvents() {
    const int Held = FMTViewDataEventInactiveCount;
    FMTViewDataEventInactiveCount = 0;
    // The shown insert row already moved when the held events happened.
    if (FEventReceivers.empty()) {
        return;
    }
    if (Held == 1) {
        CallEventReceivers(FInactiveEventRowNum, FInactiveEvent, FInactiveEventOldRowNum);
    } else if (Held > 1) {
        CallEventReceivers(-1, mtViewDataChangedKx, -1);
    }
}

void TCustomMemTableKx::FollowInsertState() {
    if (State() == dsInsert && !FStateInsert) {
        FStateInsert = true;
        const int Row = CurrentViewRow();
        NotifyEventReceivers(Row, mtRowInsertedKx, -1);
        FStateInsertRowNum = Row;
        return;
    }
    if (State() == dsBrowse && FStateInsert) {
        FStateInsert = false;
        NotifyEventReceivers(FStateInsertRowNum, mtRowDeletedKx, -1);
        FStateInsertRowNum = -1;
    }
}

// Most events find the table open and the controls held or not as at the last one, and ask nothing
// of the table itself (an import posts a million rows with the controls held). When no code of
// others runs either, nothing can close the table or hold or release the controls meanwhile, and
// the bookkeeping around the data set's handling has nothing to do.
void TCustomMemTableKx::HandleDataEvent(TDataEvent Event, NativeInt Info) {
    const bool Steady = Active() && FActiveAtLastEvent && FControlsDisabledAtLastEvent == ControlsDisabled() &&
                        Event != deLayoutChange && Event != deUpdateState && Event != deFieldListChange;
    if (Steady && !DataEventCallsOut(Event)) {
        TDataSet::HandleDataEvent(Event, Info);
        return;
    }
    TrackDataEvent(Event, Info, Steady);
}

void TCustomMemTableKx::TrackDataEvent(TDataEvent Event, NativeInt Info, bool Steady) {
    if (!Steady) {
        PrepareDataEvent(Event);
    }
    TDataSet::HandleDataEvent(Event, Info);
    if (Active() && FActiveAtLastEvent) {
        FControlsDisabledAtLastEvent = ControlsDisabled();
        return;
    }
    FinishDataEvent();
}

void TCustomMemTableKx::PrepareDataEvent(TDataEvent Event) {
    if (Active() && FControlsDisabledAtLastEvent && !ControlsDisabled()) {
        ReleaseHeldEvents();
    }
    if (Event == deLayoutChange || Event == deFieldListChange) {
        FollowFieldMoves();
    }
    if (Event == deLayoutChange) {
        FRecordsView->UpdateAllLookupBuffer();
    } else if (Event == deUpdateState) {
        FollowInsertState();
    }
    // Aggregates compile only for an open table: they are bound when it has just opened, and
    // bound again to a changed list of fields.
    const bool Opened = Active() && !FActiveAtLastEvent;
    const bool FieldsChanged = Event == deFieldListChange && Active() && !ComponentState().Contains(csLoading);
    if (Opened || FieldsChanged) {
        FRecordsView->Aggregates()->Reset();
    }
    if (FieldsChanged) {
        Resync({});
    }
}

void TCustomMemTableKx::FinishDataEvent() {
    if (Active() && !FActiveAtLastEvent) {
        NotifyEventReceivers(-1, mtViewDataChangedKx, -1);
    }
    if (!Active()) {
        FStateInsert = false;
        FStateInsertRowNum = -1;
    }
    FControlsDisabledAtLastEvent = ControlsDisabled();
    FActiveAtLastEvent = Active();
}

// --- Range aggregates ---

void TCustomMemTableKx::GetAggregatedValuesForRange(const TBookmark& FromBM, const TBookmark& ToBM,
                                                    const String& FieldName, TAggrResultArr& ResultArr,
                                                    TAggrFunctionsKx AggrFuncs) {
    ResultArr.fill(Null());
    ResultArr[static_cast<std::size_t>(agfCountKx)] = Variant(0);
    if (!Active()) {
        return;
    }
    if ((!FromBM.empty() && !BookmarkValid(FromBM)) || (!ToBM.empty() && !BookmarkValid(ToBM))) {
        return;
    }
    const int First = FromBM.empty() ? 1 : BookmarkToRecNo(FromBM);
    const int Last = ToBM.empty() ? RecordCount() : BookmarkToRecNo(ToBM);
    if (First < 1 || Last < 1) {
        return;
    }
    if (FieldName.empty() && AggrFuncs == TAggrFunctionsKx{agfCountKx}) {
        ResultArr[static_cast<std::size_t>(agfCountKx)] = Variant(std::max(Last - First + 1, 0));
        return;
    }
    const TMTDataFieldKx* DataField = MemTableData()->DataStruct()->FindField(FieldName);
    if (!DataField) {
        return;
    }
    AggregateRows(First, Last, DataField->Index(), DataField->GetVarDataType(), ResultArr, AggrFuncs);
}

void TCustomMemTableKx::AggregateRows(int First, int Last, int Column, TVarType Type, TAggrResultArr& ResultArr,
                                      TAggrFunctionsKx AggrFuncs) const {
    Variant& Sum = ResultArr[static_cast<std::size_t>(agfSumKx)];
    Variant& Count = ResultArr[static_cast<std::size_t>(agfCountKx)];
    Variant& Min = ResultArr[static_cast<std::size_t>(agfMin)];
    Variant& Max = ResultArr[static_cast<std::size_t>(agfMax)];
    const bool Counts = AggrFuncs.Contains(agfCountKx) || AggrFuncs.Contains(agfAvg);
    const bool Sums = (AggrFuncs.Contains(agfSumKx) || AggrFuncs.Contains(agfAvg)) && Type != varDate;
    const bool Numeric = IsAggregatableType(Type);
    for (int Row = First; Row <= Last; ++Row) {
        const Variant Value = ViewRecord(Row - 1)->GetDataValue(Column, dvvValueKx);
        if (Value.IsNull() || Value.IsEmpty()) {
            continue;
        }
        if (Counts) {
            Count = Variant(Count.AsInteger() + 1);
        }
        if (!Numeric) {
            continue;
        }
        if (Sums) {
            Sum = Sum.IsNull() ? Value : AddToRangeSum(Sum, Value);
        }
        if (AggrFuncs.Contains(agfMin) && (Min.IsNull() || Value < Min)) {
            Min = Value;
        }
        if (AggrFuncs.Contains(agfMax) && (Max.IsNull() || Max < Value)) {
            Max = Value;
        }
    }
    if (AggrFuncs.Contains(agfAvg) && !Sum.IsNull() && Count.AsInteger() > 0) {
        ResultArr[static_cast<std::size_t>(agfAvg)] = Sum / Count;
    }
}

// --- Tree state of the current row ---

TMemRecViewKx* TCustomMemTableKx::TreeNode() {
    CheckActive();
    return RecView();
}

int TCustomMemTableKx::TreeNodeLevel() {
    TMemRecViewKx* Node = TreeNode();
    return Node ? Node->NodeLevel() : -1;
}

bool TCustomMemTableKx::TreeNodeExpanded() {
    TMemRecViewKx* Node = TreeNode();
    return Node && Node->NodeExpanded();
}

bool TCustomMemTableKx::TreeNodeHasChildren() {
    TMemRecViewKx* Node = TreeNode();
    return Node && Node->NodeHasChildren();
}

bool TCustomMemTableKx::TreeNodeHasVisibleChildren() {
    TMemRecViewKx* Node = TreeNode();
    return Node && Node->NodeHasVisibleChildren();
}

int TCustomMemTableKx::TreeNodeChildCount() {
    TMemRecViewKx* Node = TreeNode();
    return Node ? Node->VisibleNodesCount() : -1;
}

void TCustomMemTableKx::SetTreeNodeExpanded(bool Value) {
    CheckActive();
    TMTRecBuf* Buffer = ActiveRecordBuffer(false);
    if (!Buffer) {
        return;
    }
    TMemRecViewKx* Node = BufferRecView(*Buffer);
    if (!Node) {
        Buffer->NewTreeNodeExpanded = Value;
        return;
    }
    // The tree asks OnTreeNodeExpanding (through TreeNodeExpanding) before a collapsed node opens.
    Node->SetNodeExpanded(Value);
    Resync({});
}

void TCustomMemTableKx::SetTreeNodeHasVisibleChildren(bool Value) {
    CheckActive();
    TMTRecBuf* Buffer = ActiveRecordBuffer(false);
    if (!Buffer) {
        return;
    }
    TMemRecViewKx* Node = BufferRecView(*Buffer);
    if (!Node) {
        Buffer->NewTreeNodeHasChildren = Value;
        return;
    }
    Node->SetNodeHasVisibleChildren(Value);
    Resync({});
}

bool TCustomMemTableKx::CurrentNodeExpanded() {
    return TreeNodeExpanded();
}

bool TCustomMemTableKx::CurrentNodeHasVisibleChildren() {
    return TreeNodeHasVisibleChildren();
}

int TCustomMemTableKx::CurrentNodeLevel() {
    return TreeNodeLevel();
}

int TCustomMemTableKx::PriorRowNodeLevel() {
    if (!FRecordsView->ViewAsTreeList() || RecNo() < 2) {
        return -1;
    }
    TMemRecViewKx* Node = FRecordsView->MemoryTreeList()->GetVisibleExpandedItem(RecNo() - 2);
    return Node ? Node->NodeLevel() : -1;
}

int TCustomMemTableKx::NextRowNodeLevel() {
    if (!FRecordsView->ViewAsTreeList() || RecNo() < 1 || RecNo() >= RecordCount()) {
        return -1;
    }
    TMemRecViewKx* Node = FRecordsView->MemoryTreeList()->GetVisibleExpandedItem(RecNo());
    return Node ? Node->NodeLevel() : -1;
}

TMemRecViewKx* TCustomMemTableKx::CurrentNodeAncestorAt(int Level) {
    if (Level <= 0) {
        return nullptr;
    }
    TMemRecViewKx* Node = TreeNode();
    while (Node && Node->NodeLevel() > Level) {
        Node = Node->NodeParent();
    }
    return Node;
}

bool TCustomMemTableKx::HasNextVisibleSiblingAt(int Level) {
    TMemRecViewKx* Node = CurrentNodeAncestorAt(Level);
    return Node && FRecordsView->MemoryTreeList()->NextVisibleSibling(Node);
}

bool TCustomMemTableKx::HasPriorVisibleSiblingAt(int Level) {
    TMemRecViewKx* Node = CurrentNodeAncestorAt(Level);
    return Node && FRecordsView->MemoryTreeList()->PreviousVisibleSibling(Node);
}

// --- Expanding and collapsing ---

void TCustomMemTableKx::WireGridEvents() {
    FRecordsView->OnViewRecordMovedEvent =
        TRecordsListRecordMovedEventKx(this, &TCustomMemTableKx::HandleViewRecordMoved);
    TMemoryTreeListKx* Tree = FRecordsView->MemoryTreeList();
    Tree->OnExpandedChanging = TTreeNodeNotifyResultEvent(this, &TCustomMemTableKx::TreeNodeExpanding);
    Tree->OnExpandedChanged = TTreeNodeNotifyEvent(this, &TCustomMemTableKx::TreeNodeExpandedChanged);
}

int TCustomMemTableKx::VisibleRowOfNode(TMemRecViewKx* Node) {
    const auto& Rows = FRecordsView->MemoryTreeList()->VisibleExpandedItems();
    const auto It = std::find(Rows.begin(), Rows.end(), Node);
    return It == Rows.end() ? -1 : static_cast<int>(It - Rows.begin());
}

bool TCustomMemTableKx::TreeNodeExpanding(TBaseTreeNodeKx* ANode) {
    TMemRecViewKx* Node = AsView(ANode);
    bool Allow = true;
    if (Node->NodeExpanded()) {
        return Allow;
    }
    if (OnRecordsViewTreeNodeExpanding) {
        OnRecordsViewTreeNodeExpanding(this, Node, Allow);
    }
    if (!Active() || !OnTreeNodeExpanding) {
        return Allow;
    }
    if (Node == RecView()) {
        OnTreeNodeExpanding(this, RecNo(), Allow);
        return Allow;
    }
    const int Row = VisibleRowOfNode(Node);
    // A node outside the shown rows has no row number: the handler reads its record with RecNo 0.
    if (Row < 0) {
        InstantReadEnter(Node, -1);
    } else {
        InstantReadEnter(Row);
    }
    try {
        OnTreeNodeExpanding(this, Row + 1, Allow);
    } catch (...) {
        InstantReadLeave();
        throw;
    }
    InstantReadLeave();
    return Allow;
}

void TCustomMemTableKx::TreeNodeExpandedChanged(TBaseTreeNodeKx* ANode) {
    if (!Active()) {
        return;
    }
    TMemoryTreeListKx* Tree = FRecordsView->MemoryTreeList();
    if (ControlsDisabled()) {
        Tree->VisibleItemsBecomeObsolete();
    } else {
        Tree->BuildVisibleItems();
        SyncCursorToActiveRecord();
        Resync({});
        if (AfterScroll) {
            AfterScroll(this);
        }
    }
    NotifyEventReceivers(-1, mtViewDataChangedKx, -1);
}

int TCustomMemTableKx::SetNodeExpandedAt(int RowNum, bool Expanded) {
    CheckActive();
    TMemRecViewKx* Current = RecView();
    TMemRecViewKx* Node = nullptr;
    {
        TInstantReadGuard Guard(*this, RowNum);
        Node = RecView();
    }
    if (!Node) {
        return -1;
    }
    TMemoryTreeListKx* Tree = FRecordsView->MemoryTreeList();
    Node->SetNodeExpanded(Expanded);
    Tree->BuildVisibleItems();
    int Result = -1;
    if (Current) {
        bool Climbed = false;
        while (VisibleRowOfNode(Current) < 0 && Current->NodeLevel() > 1) {
            Current = Current->NodeParent();
            Climbed = true;
        }
        const int Row = VisibleRowOfNode(Current);
        if (Climbed && Row >= 0) {
            Result = Row + 1;
        }
    }
    Resync({});
    if (AfterScroll) {
        AfterScroll(this);
    }
    return Result;
}

// --- Record moves ---

bool TCustomMemTableKx::MoveRecord(int FromIndex, int ToIndex, int TreeLevel, bool CheckOnly) {
    const int Count = Active() ? ViewCount() : 0;
    // An index equal to the count names no row.
    if (!Active() || FromIndex < 0 || ToIndex < 0 || FromIndex >= Count || ToIndex >= Count) {
        return false;
    }
    if (!CheckOnly) {
        MemTableData()->CheckViewsSteady(u"The records' order", this);
    }
    if (!FRecordsView->ViewAsTreeList()) {
        if (!CheckOnly) {
            MoveFlatRecord(FromIndex, ToIndex);
        }
        return true;
    }
    TViewUpdateGuard Bracket(*this);
    TMemoryRecordKx* Remembered = Rec();
    const bool Result = MoveTreeRecord(FromIndex, ToIndex, TreeLevel, CheckOnly);
    if (CheckOnly) {
        return Result;
    }
    KeepCursorOn(Remembered);
    Bracket.Close(true);
    return Result;
}

// The cursor follows its record to its new row; the closing bracket then resyncs.
void TCustomMemTableKx::KeepCursorOn(TMemoryRecordKx* MemRec) {
    const int Row = MemRec ? FRecordsView->IndexOfRec(MemRec) : -1;
    if (Row >= 0) {
        FRecordPos = Row;
        CursorPosChanged();
    }
    FRecordsViewUpdated = true;
}

void TCustomMemTableKx::MoveFlatRecord(int FromIndex, int ToIndex) {
    TViewUpdateGuard Bracket(*this);
    TMemoryRecordKx* Remembered = Rec();
    TMemoryRecordKx* Moved = ViewRecord(FromIndex);
    const int Target = ViewRecord(ToIndex)->Index();
    MemTableData()->RecordsList()->Move(Moved->Index(), Target);
    KeepCursorOn(Remembered);
    Bracket.Close(true);
}

bool TCustomMemTableKx::MoveTreeRecord(int FromIndex, int ToIndex, int TreeLevel, bool CheckOnly) {
    TMemoryTreeListKx* Tree = FRecordsView->MemoryTreeList();
    const int Count = ViewCount();
    TMemRecViewKx* Source = Tree->GetVisibleExpandedItem(FromIndex);
    TMemRecViewKx* Target = nullptr;
    TMemRecViewKx* Next = nullptr;
    if (FromIndex < ToIndex) {
        Target = Tree->GetVisibleExpandedItem(ToIndex);
        Next = ToIndex + 1 < Count ? Tree->GetVisibleExpandedItem(ToIndex + 1) : nullptr;
    } else {
        Target = ToIndex > 0 ? Tree->GetVisibleExpandedItem(ToIndex - 1) : nullptr;
        Next = Tree->GetVisibleExpandedItem(ToIndex);
    }
    if (Target && Target->NodeLevel() == TreeLevel) {
        return PlaceNode(Source, Target, TNodePlacement::After, CheckOnly);
    }
    if (Next && Next->NodeLevel() == TreeLevel) {
        return PlaceNode(Source, Next, TNodePlacement::Before, CheckOnly);
    }
    if (Target && Target->NodeLevel() < TreeLevel) {
        return PlaceNode(Source, Target, TNodePlacement::Child, CheckOnly);
    }
    if (!Target) {
        return true;
    }
    while (Target->NodeLevel() > TreeLevel) {
        Target = Target->NodeParent();
        if (!Target || Target->NodeLevel() == 0) {
            return true;
        }
    }
    return PlaceNode(Source, Target, TNodePlacement::After, CheckOnly);
}

bool TCustomMemTableKx::PlaceNode(TMemRecViewKx* Source, TMemRecViewKx* Anchor, TNodePlacement Placement,
                                  bool CheckOnly) {
    const String& RefFields = FRecordsView->TreeViewRefParentFieldName();
    TMemoryRecordKx* SourceRec = Source->Rec();
    TMemoryRecordKx* AnchorRec = Anchor->Rec();
    const int SourcePos = SourceRec->Index();
    const int AnchorPos = AnchorRec->Index();
    Variant NewParentKey;
    TMemRecViewKx* AppointedParent = Anchor->NodeParent();
    int AppointedIndex = 0;
    switch (Placement) {
    case TNodePlacement::After:
        NewParentKey = AnchorRec->GetDataValues(RefFields, dvvValueKx);
        AppointedIndex = SourcePos >= AnchorPos ? AnchorPos + 1 : AnchorPos;
        break;
    case TNodePlacement::Before:
        NewParentKey = AnchorRec->GetDataValues(RefFields, dvvValueKx);
        AppointedIndex = SourcePos < AnchorPos ? AnchorPos - 1 : AnchorPos;
        break;
    case TNodePlacement::Child:
        NewParentKey = AnchorRec->GetDataValues(FRecordsView->TreeViewKeyFieldName(), dvvValueKx);
        AppointedParent = Anchor;
        break;
    }
    if (OnRecordsViewCheckMoveNode && !OnRecordsViewCheckMoveNode(this, Source, AppointedParent, AppointedIndex)) {
        return false;
    }
    if (CheckOnly) {
        return !FRecordsView->MemoryTreeList()->CheckReferenceLoop(SourceRec, NewParentKey);
    }
    SourceRec->Edit();
    try {
        SourceRec->SetDataValues(RefFields, dvvValueKx, NewParentKey);
        SourceRec->Post();
    } catch (...) {
        if (SourceRec->EditState() == resEditKx) {
            SourceRec->Cancel();
        }
        throw;
    }
    if (!CachedUpdates()) {
        ResolveChanges(MemTableData(), -1);
    }
    if (Placement == TNodePlacement::Child) {
        return true;
    }
    // Positions again: posting may have re-sorted nothing, but a resolve can renumber the list.
    const int From = SourceRec->Index();
    const int At = AnchorRec->Index();
    int To = At;
    if (Placement == TNodePlacement::After) {
        To = From < At ? At : At + 1;
    } else {
        To = From < At ? At - 1 : At;
    }
    if (To != From && To >= 0 && To < MemTableData()->RecordsList()->Count()) {
        MemTableData()->RecordsList()->Move(From, To);
    }
    return true;
}

bool TCustomMemTableKx::MoveRecords(TBMListKx* BookmarkList, int ToRecNo, int TreeLevel, bool CheckOnly) {
    // Per bookmark its record, nullptr for one the view does not hold.
    std::vector<TMemoryRecordKx*> Marked;
    std::vector<TMemoryRecordKx*> Records;
    for (int I = 0; I < BookmarkList->Count(); ++I) {
        const int Row = BookmarkToRecNo(BookmarkList->GetItem(I)) - 1;
        Marked.push_back(Row >= 0 ? ViewRecord(Row) : nullptr);
        if (Row >= 0) {
            Records.push_back(Marked.back());
        }
    }
    int Target = ToRecNo - 1;
    TViewUpdateGuard Bracket(*this);
    bool Result = true;
    for (std::size_t I = Records.size(); I-- > 0;) {
        const int Row = FRecordsView->IndexOfRec(Records[I]);
        if (I + 1 != Records.size() && Row < Target) {
            --Target;
        }
        if (!MoveRecord(Row, Target, TreeLevel, CheckOnly)) {
            Result = false;
            break;
        }
    }
    if (CheckOnly) {
        return Result;
    }
    std::vector<TBookmark> Marks;
    for (std::size_t I = 0; I < Marked.size(); ++I) {
        Marks.push_back(Marked[I] ? RecToBookmark(Marked[I]) : BookmarkList->GetItem(static_cast<int>(I)));
    }
    std::stable_sort(Marks.begin(), Marks.end(),
                     [this](const TBookmark& A, const TBookmark& B) { return CompareBookmarks(A, B) < 0; });
    for (int I = 0; I < static_cast<int>(Marks.size()); ++I) {
        BookmarkList->SetItem(I, Marks[static_cast<std::size_t>(I)]);
    }
    FRecordsViewUpdated = true;
    Bracket.Close(true);
    return Result;
}

// --- Tree settings ---

// Made as IndexDefs is: the settings keep the table as a writable pointer.
TMemTableTreeListKx* TCustomMemTableKx::TreeList() const {
    if (!FTreeList) {
        FTreeList.reset(New<TMemTableTreeListKx>(const_cast<TCustomMemTableKx*>(this)));
    }
    return FTreeList.get();
}

// Before the streamed Active opens the table, so it opens as a tree.
void TCustomMemTableKx::ApplyLoadedTreeList() {
    if (FTreeList && FTreeList->LoadingActive()) {
        FRecordsView->SetViewAsTreeList(true);
    }
}

} // namespace kx
