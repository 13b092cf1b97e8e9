// DBGridKxKeys.cpp: the data grid's key-down chain and its two key tables, the key-up end of a sort
// marking, and the edit actions' checks the shortcuts go through.
// The chain runs: OnKeyDown, the right-to-left exchange, the link and key-filter gate, the
// shortcuts in their fixed order (each may act; the key still reaches the tables), the Ctrl or the
// plain table, then Delete on a check-box cell. The clipboard and find-dialog work is the center's;
// the in-place search only keeps its state here.
// Left out until their features come: group rows and the title filter's drop-down shortcut.
#include "dbgrid/DBGridKx.h"

#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKxClipboard.h"
#include "dbgrid/DBGridKxEdit.h"
#include "dbgrid/DBGridKxParts.h"
#include "dbgrid/DBGridKxSelection.h"
#include "dbgrid/DBGridKxUnit.h"
#include "gridbase/BookmarkListKx.h"
#include "gridbase/MemTableIntfKx.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Menus.h"
#include "platform/ui/WinApi.h"

#include <algorithm>

namespace kx {

namespace {

// Compares Shift, Ctrl and Alt only, so other flags in the set, such as mouse buttons, make no
// difference. Ctrl+Shift does not match a wanted Ctrl.
bool KeysShiftIsExactly(TShiftState Shift, TShiftState Wanted) {
    return (Shift & TShiftState{ssShift, ssCtrl, ssAlt}) == Wanted;
}

bool KeysNoModifiers(TShiftState Shift) {
    return KeysShiftIsExactly(Shift, TShiftState{});
}

} // namespace

// ---- the chain

void TCustomDBGridKx::KeyDown(Word& Key, TShiftState Shift) {
    // Set before the handler runs, so the flag is up to date even when OnKeyDown swallows the key
    // by setting it to 0.
    FAntiSelection = Shift.Contains(ssCtrl) || !FOptionsKx.Contains(dghClearSelection);
    if (OnKeyDown) {
        OnKeyDown(this, Key, Shift);
    }
    if (Key == 0) {
        return;
    }
    if (FilterRowEntryKey(Key, Shift)) {
        Key = 0;
        return;
    }
    // The exchange comes before the shortcuts and tables, so there VK_RIGHT means the next column
    // in either reading direction. The handler above still sees the key as pressed.
    if (UseRightToLeftAlignment()) {
        if (Key == VK_LEFT) {
            Key = VK_RIGHT;
        } else if (Key == VK_RIGHT) {
            Key = VK_LEFT;
        }
    }
    // The code below uses the dataset without asking for null, which relies on the active link
    // checked here.
    if (!DataLink()->Active() || !KeyAllowed(Key, Shift)) {
        return;
    }
    // The answer is left unused on purpose: Escape during an in-place search ends the search here
    // and then still reaches CancelKey in the plain table.
    KeyShortCutDown(Key, Shift);
    // A group row or a group-footer row takes its keys first; record rows go the ordinary way.
    if (GroupingWorks() && (GroupNodeKeyDown(Key, Shift) || GroupViewNavigationKeyDown(Key, Shift))) {
        return;
    }
    if (Shift.Contains(ssCtrl)) {
        CtrlKeyDown(Key, Shift);
    } else {
        PlainKeyDown(Key, Shift);
    }
    NullCheckBoxCellKey(Key, Shift);
}

// Up on the first record, or Ctrl+Up anywhere, enters a filter row shown under the titles: in the
// current column, or under row selection in the first visible column from the leftmost scrolled
// into view.
bool TCustomDBGridKx::FilterRowEntryKey(Word Key, TShiftState Shift) {
    if (Key != VK_UP || FilterRowCount() == 0 || !DataLink()->Active()) {
        return false;
    }
    // Without Ctrl, Up is taken only when there is no record above to go to; otherwise it stays an
    // ordinary step up.
    if (!DataLink()->DataSet()->Bof() && !MoveGoesNowhere(-1) && !Shift.Contains(ssCtrl)) {
        return false;
    }
    if (!FOptions.Contains(dgRowSelect)) {
        StartFilterEdit(SelectedIndex());
        return true;
    }
    TDBGridColumnsKx* Cols = Columns();
    // A negative data column, as an indicator column would give, starts the search at 0, and the
    // contra columns at the end are left out. When no visible column is found the key still counts
    // as handled.
    for (int I = std::max(RawToDataColumn(GetLeftRolCol()), 0); I < Cols->Count() - FContraColCount; ++I) {
        if (Cols->GetColumn(I)->Visible()) {
            StartFilterEdit(I);
            return true;
        }
    }
    return true;
}

// The shortcuts in their order; the first that matches acts. Answers whether one did.
bool TCustomDBGridKx::KeyShortCutDown(Word Key, TShiftState Shift) {
    // Key and modifiers are packed into one value, so each shortcut below is a single comparison.
    // In a right-to-left grid Left and Right arrive here already exchanged.
    const TShortCut Cut = ShortCut(Key, Shift);
    if (FSearchPanel != nullptr && FSearchPanel->Enabled() && Cut == FSearchPanel->ShortCut()) {
        SetSearchEditorMode(true);
        return true;
    }
    if (Cut == CopyFromPrevRecordShortCut) {
        SetValueFromPrevRecord();
        return true;
    }
    if (Cut == IncSearchShortCut && FOptionsKx.Contains(dghIncSearch)) {
        // When both shortcuts are the same, say Ctrl+F, the first press starts the in-place
        // search, and a second press during it stops the search and opens the find dialog.
        if (InplaceSearching() && FOptionsKx.Contains(dghDialogFind) && FindDialogShortCut == IncSearchShortCut) {
            StopInplaceSearch();
            ShowFindDialog(u"", IsFindDialogShowAsModal());
        } else {
            StartInplaceSearch(u"", -1, TLocateTextDirectionKx::ltdAllKx);
        }
        return true;
    }
    if (Cut == FindDialogShortCut && FOptionsKx.Contains(dghDialogFind)) {
        ShowFindDialog(u"", IsFindDialogShowAsModal());
        return true;
    }
    // The keys below belong to a running search; outside one they go on to the tables untouched.
    if (!InplaceSearching()) {
        return false;
    }
    if ((Key == VK_RETURN || Key == VK_ESCAPE || Key == VK_F2) && KeysNoModifiers(Shift)) {
        StopInplaceSearch();
        return true;
    }
    if (Key == VK_BACK && KeysNoModifiers(Shift)) {
        String& Text = FInplaceSearchText;
        // Counts UTF-16 units to remove: 0 for an empty text, so the resize below cannot wrap
        // round, 1 for an ordinary character and 2 for a surrogate pair. A letter followed by an
        // emoji is 3 units long and keeps 1.
        size_t Cut16 = Text.empty() ? 0 : 1;
        // A character outside the basic plane goes whole.
        if (Text.size() >= 2 && Text.back() >= 0xDC00 && Text.back() <= 0xDFFF && Text[Text.size() - 2] >= 0xD800 &&
            Text[Text.size() - 2] <= 0xDBFF) {
            Cut16 = 2;
        }
        Text.resize(Text.size() - Cut16);
        Invalidate();
        RestartInplaceSearchTimer();
        return true;
    }
    if (Cut == IncSearchNextShortCut) {
        StartInplaceSearch(u"", FInplaceSearchTimeOut, TLocateTextDirectionKx::ltdDownKx);
        return true;
    }
    if (Cut == IncSearchPriorShortCut) {
        StartInplaceSearch(u"", FInplaceSearchTimeOut, TLocateTextDirectionKx::ltdUpKx);
        return true;
    }
    return false;
}

// ---- the Ctrl table

void TCustomDBGridKx::CtrlKeyDown(Word Key, TShiftState Shift) {
    const bool Extend = Shift.Contains(ssShift) && FOptions.Contains(dgMultiSelect);
    const bool Vertical =
        Key == VK_PRIOR || Key == VK_NEXT || Key == VK_END || Key == VK_HOME || Key == VK_UP || Key == VK_DOWN;
    // Ctrl with a vertical key drops the selection unless Shift is held. The sideways and letter
    // keys leave it alone, since copy, cut and delete need it.
    if (Vertical && !Shift.Contains(ssShift)) {
        ResetSelecting();
    }
    TDataSet* DS = DataLink()->DataSet();
    const int Active = DataLink()->ActiveRecord();
    // Distance from the active record to the last row of the link's buffer. With 20 buffered rows
    // and active record 5, Page Down moves by 14 and Page Up by -5, so both stay within the rows
    // shown.
    const int LastShown = DataLink()->BufferCount() - Active - 1;
    switch (Key) {
    case VK_PRIOR:
    case VK_UP:
        if (Extend) {
            MoveRowsWithSelection(true, -Active, false, false);
        } else {
            MoveBy(-Active);
        }
        return;
    case VK_DOWN:
        // With the detail panel in use Ctrl+Down opens it and moves the focus in, and does not
        // page even on a row without a panel. Visibility is asked again after setting it, so that
        // focus goes only to a panel that did open.
        if (FRowDetailPanel->Active()) {
            if (CurrentRowHasDetailPanel()) {
                FRowDetailPanel->SetVisible(true);
                if (FRowDetailPanel->Visible()) {
                    FocusRowDetailPanel();
                }
            }
            return;
        }
        [[fallthrough]];
    case VK_NEXT:
        if (Extend) {
            MoveRowsWithSelection(true, LastShown, false, false);
        } else {
            MoveBy(LastShown);
        }
        return;
    case VK_END:
        if (Extend) {
            MoveRowsWithSelection(true, 1, false, true);
        } else if (!MoveGoesNowhere(1)) {
            DS->Last();
        }
        return;
    case VK_HOME:
        if (Extend) {
            MoveRowsWithSelection(true, -1, false, true);
        } else if (!MoveGoesNowhere(-1)) {
            DS->First();
        }
        return;
    case VK_LEFT:
        MoveToColumn(0, 1, false);
        return;
    case VK_RIGHT:
        MoveToColumn(Columns()->Count() - 1, -1, false);
        return;
    case VK_INSERT:
    case u'C':
        if (EditActionAllowed(geaCopyKx)) {
            RunEditAction(geaCopyKx);
        }
        return;
    case VK_DELETE:
        // With no selection, or with the delete action switched off, the key deletes records. With
        // a selection the action must pass its own check, and a refusal does not fall back to
        // deleting records.
        if (!FEditActions.Contains(geaDeleteKx) || FSelection->SelectionType() == gstNon) {
            DeleteRecordsKey();
        } else if (CheckDeleteAction()) {
            RunEditAction(geaDeleteKx);
        }
        return;
    case u'A':
        // Ctrl+Shift+A and Ctrl+Alt+A are left alone. Selecting the whole grid is tried first;
        // bookmarking every record is the fallback where that is not offered.
        if (!KeysShiftIsExactly(Shift, TShiftState{ssCtrl})) {
            return;
        }
        if (CheckSelectAllAction() && FEditActions.Contains(geaSelectAllKx)) {
            FSelection->SelectAll();
        } else if (FAllowedSelections.Contains(gstRecordBookmarks) && FOptions.Contains(dgMultiSelect)) {
            FBookmarks->SelectAll();
        }
        return;
    case u'V':
        if (InplaceSearching()) {
            StartInplaceSearch(Clipboard()->AsText(), FInplaceSearchTimeOut, TLocateTextDirectionKx::ltdAllKx);
        } else {
            PasteKey();
        }
        return;
    case u'X':
        if (EditActionAllowed(geaCutKx)) {
            RunEditAction(geaCutKx);
        }
        return;
    default:
        return;
    }
}

// Asked before inserting or appending from the keyboard. It includes the dgEditing option but not
// AllowedOperations, which callers test for the operation they want.
bool TCustomDBGridKx::ModifyAllowed() {
    TDataSet* DS = DataLink()->DataSet();
    return DS != nullptr && DS->CanModify() && !ReadOnly() && FOptions.Contains(dgEditing);
}

void TCustomDBGridKx::DeleteRecordsKey() {
    TDataSet* DS = DataLink()->DataSet();
    if (ReadOnly() || DS == nullptr || !DS->CanModify() || !AllowedOperations().Contains(alopDeleteKx)) {
        return;
    }
    // Without a current record there is nothing to delete. These tests come before the
    // confirmation, so the user is not asked about a delete that cannot happen.
    if (DataLink()->ActiveRecord() >= DataLink()->RecordCount() || DS->IsEmpty()) {
        return;
    }
    if (!ConfirmDeleteRecords()) {
        return;
    }
    // Bookmarked records are deleted in place of the current one, not along with it.
    if (FBookmarks->Count() > 0) {
        FBookmarks->Delete();
        return;
    }
    DS->Delete();
}

// ---- the plain table

void TCustomDBGridKx::PlainKeyDown(Word Key, TShiftState Shift) {
    const bool Extend = Shift.Contains(ssShift) && FOptions.Contains(dgMultiSelect);
    // Selection goes by whole records when the grid does not allow cell rectangles.
    const bool ByRows = !FAllowedSelections.Contains(gstRectangle);
    const int Page = FullVisibleRolRowCount();
    switch (Key) {
    case VK_TAB:
        if (!Shift.Contains(ssAlt)) {
            TabStep(!Shift.Contains(ssShift));
        }
        return;
    case VK_RETURN:
        if (FOptionsKx.Contains(dghEnterAsTab)) {
            TabStep(!Shift.Contains(ssShift));
        }
        return;
    case VK_ESCAPE:
        CancelKey();
        return;
    case VK_PRIOR:
    case VK_NEXT: {
        const int Distance = Key == VK_PRIOR ? -Page : Page;
        if (Extend) {
            MoveRowsWithSelection(true, Distance, ByRows, false);
            return;
        }
        ResetSelecting();
        // The rows are fetched before the move so that they are there to move onto.
        // FetchAheadForPage uses the table without a null test, so the check must stay here.
        if (Key == VK_NEXT && IntMemTable() != nullptr) {
            FetchAheadForPage();
        }
        MoveBy(Distance);
        return;
    }
    case VK_INSERT:
        if (!Shift.Contains(ssShift)) {
            InsertKey();
        } else if (InplaceSearching()) {
            StartInplaceSearch(Clipboard()->AsText(), FInplaceSearchTimeOut, TLocateTextDirectionKx::ltdAllKx);
        } else {
            PasteKey();
        }
        return;
    // Only Shift+Delete acts here, as a cut. Plain Delete passes through to NullCheckBoxCellKey at
    // the end of the chain.
    case VK_DELETE:
        if (Shift.Contains(ssShift) && EditActionAllowed(geaCutKx)) {
            RunEditAction(geaCutKx);
        }
        return;
    case VK_F2:
        // The row is brought into view first so the editor has a cell to open over. Editor mode
        // may be set without an editor appearing, as in a cell that cannot be edited; the beep
        // tells the user so.
        ShowCurrentRow();
        SetEditorMode(true);
        if (!IsInplaceEditorVisible(this)) {
            MessageBeep(0);
        }
        return;
    case VK_MULTIPLY:
    case VK_ADD:
    case VK_SUBTRACT:
        TreeNodeKey(Key);
        return;
    default:
        PlainArrowKeyDown(Key, Shift);
        return;
    }
}

// Home, End and the four arrows of the plain table.
void TCustomDBGridKx::PlainArrowKeyDown(Word Key, TShiftState Shift) {
    const bool Extend = Shift.Contains(ssShift) && FOptions.Contains(dgMultiSelect);
    const bool RowSelect = FOptions.Contains(dgRowSelect);
    // One data column before the contra columns: Home and End go to the first and last record.
    const bool OneDataColumn = FixedRolColCount() == FIndicatorOffset + 1;
    TDataSet* DS = DataLink()->DataSet();
    switch (Key) {
    case VK_END:
    case VK_HOME: {
        const bool ToEnd = Key == VK_END;
        if (RowSelect || OneDataColumn) {
            if (!MoveGoesNowhere(ToEnd ? 1 : -1)) {
                ToEnd ? DS->Last() : DS->First();
            }
            return;
        }
        MoveToColumn(ToEnd ? Columns()->Count() - 1 : 0, ToEnd ? -1 : 1, Extend);
        return;
    }
    case VK_LEFT:
    case VK_RIGHT: {
        if (RowSelect) {
            TCustomDBAxisGridKx::KeyDown(Key, Shift);
            return;
        }
        const int Step = Key == VK_RIGHT ? 1 : -1;
        if (!Extend) {
            ResetSelecting();
        }
        // In a cell-to-cell row panel the next column is the neighbour in the panel's layout,
        // which may differ from the next index. Extending a selection with Shift still goes by
        // column index.
        if (!Extend && CellToCellRowPanel()) {
            if (TColumnKx* Current = CurrentColumnOrNull()) {
                SetSelectedIndex(Columns()->GetNextHorzColumn(Current, Key == VK_RIGHT, false, false)->Index());
            }
            return;
        }
        MoveToColumn(SelectedIndex() + Step, Step, Extend);
        return;
    }
    case VK_UP:
    case VK_DOWN:
        // An open detail panel takes the Down key before either kind of step, so the focus goes
        // into the panel instead of to the next record.
        if (Key == VK_DOWN && FRowDetailPanel->Visible()) {
            FocusRowDetailPanel();
        } else if (CellToCellRowPanel()) {
            RowPanelVertStep(Key == VK_DOWN);
        } else if (Key == VK_UP) {
            UpStep(Shift);
        } else {
            DownStep(Shift);
        }
        return;
    default:
        return;
    }
}

// The numeric pad's *, + and - toggle, expand and collapse the current node of a tree-view table,
// else the row detail panel.
void TCustomDBGridKx::TreeNodeKey(Word Key) {
    IMemTableKx* Table = IntMemTable();
    if (Table == nullptr || !Table->ViewIsTree()) {
        if (FRowDetailPanel->Active() && CurrentRowHasDetailPanel()) {
            // Plus shows the panel, minus hides it and the star turns it round: star on a hidden
            // panel gives true, on a visible one false.
            FRowDetailPanel->SetVisible(Key == VK_ADD || (Key == VK_MULTIPLY && !FRowDetailPanel->Visible()));
        }
        return;
    }
    const bool Expanded = Key == VK_ADD || (Key == VK_MULTIPLY && !Table->CurrentNodeExpanded());
    // The table wants a data row, so the rows above the data are taken off: grid row 5 with an
    // offset of 2 is data row 3.
    Table->SetNodeExpandedAt(Row() - TopDataOffset(), Expanded);
}

// Insert is preferred and append is used where only that is allowed; when neither is, the
// selection is still reset but no record is added.
void TCustomDBGridKx::InsertKey() {
    if (!ModifyAllowed()) {
        return;
    }
    ResetSelecting();
    if (AllowedOperations().Contains(alopInsertKx)) {
        DataInsert();
    } else if (AllowedOperations().Contains(alopAppendKx)) {
        DataAppend();
    }
}

// True for a new record nobody has typed into. The link is asked as well as the dataset, because
// an edit may be pending in the link before the dataset counts as modified. The dataset must
// exist.
bool TCustomDBGridKx::UntouchedInsert() {
    TDataSet* DS = DataLink()->DataSet();
    return DS->State() == dsInsert && !DS->Modified() && !DataLink()->IsModified();
}

void TCustomDBGridKx::DownStep(TShiftState Shift) {
    TDataSet* DS = DataLink()->DataSet();
    if (UntouchedInsert()) {
        // An empty new record at the end stays; elsewhere it goes.
        if (!DS->Eof()) {
            DS->Cancel();
        }
        return;
    }
    const bool ByRows = !FAllowedSelections.Contains(gstRectangle);
    if (Shift.Contains(ssShift)) {
        // Shift without dgMultiSelect still moves one record, but with the selecting argument
        // false.
        MoveRowsWithSelection(FOptions.Contains(dgMultiSelect), 1, ByRows, false);
    } else {
        MoveRowsWithSelection(false, 1, true, false);
    }
    // The end is tested after the move, so Down on the last record opens a new one if editing and
    // appending are allowed. TabStep relies on this too: Tab from the last column of the last
    // record adds a record.
    if (ModifyAllowed() && AllowedOperations().Contains(alopAppendKx) && Eof()) {
        DataAppend();
    }
}

void TCustomDBGridKx::UpStep(TShiftState Shift) {
    TDataSet* DS = DataLink()->DataSet();
    // Leaving an untouched new record at the end cancels it, and the cancel takes the place of the
    // step. Anywhere else the ordinary move runs.
    if (UntouchedInsert() && Eof()) {
        DS->Cancel();
        return;
    }
    const bool ByRows = !FAllowedSelections.Contains(gstRectangle);
    if (Shift.Contains(ssShift)) {
        MoveRowsWithSelection(FOptions.Contains(dgMultiSelect), -1, ByRows, false);
    } else {
        MoveRowsWithSelection(false, -1, true, false);
    }
}

bool TCustomDBGridKx::CellToCellRowPanel() const {
    return FGridRowPanel->Active() && FGridRowPanel->NavKeysNavigationType() == rpntCellToCellKx;
}

// Gives null when the selected index lies outside the columns, as in a grid without columns.
TColumnKx* TCustomDBGridKx::CurrentColumnOrNull() {
    const int Cur = SelectedIndex();
    return Cur >= 0 && Cur < Columns()->Count() ? Columns()->GetColumn(Cur) : nullptr;
}

// Inside a cell-to-cell panel Up and Down walk the cells above and below; past the panel's edge
// the record changes and the walk goes on from the far edge of the same stack of cells. The base
// column keeps the horizontal place over a run of moves.
void TCustomDBGridKx::RowPanelVertStep(bool Down) {
    TColumnKx* Current = CurrentColumnOrNull();
    if (Current == nullptr) {
        return;
    }
    TDBGridColumnsKx* Cols = Columns();
    // Read before the moves and written back at the end, so the column the run started from
    // survives whatever the selection changes in between do to it.
    TColumnKx* Base = Cols->UpDownBaseColumn() != nullptr ? Cols->UpDownBaseColumn() : Current;
    TColumnKx* Target = Cols->GetNextVertColumn(Current, Down);
    // Getting the same column back means the panel's edge is reached. The record changes only
    // then, and only if there is another record to go to; otherwise the column found is simply
    // selected.
    if (Target != Current || (Down ? Eof() : Bof()) || MoveGoesNowhere(Down ? 1 : -1)) {
        SetSelectedIndex(Target->Index());
    } else if (!Down) {
        SetSelectedIndex(Cols->GetBottomColumn(Target)->Index());
        UpStep(TShiftState{});
        // When the step ran into the first record there is no record above to continue in, so the
        // selection goes back to the cell it came from.
        if (Bof()) {
            SetSelectedIndex(Target->Index());
        }
    } else {
        SetSelectedIndex(Cols->GetTopColumn(Target)->Index());
        // Automatic scrolling to the current cell is held back while the record changes. The scope
        // exit lifts the lock even if the step throws, for instance when the dataset refuses to
        // post.
        FLockAutoShowCurCell = true;
        {
            TScopeExit Unlock([this] { FLockAutoShowCurCell = false; });
            DownStep(TShiftState{});
        }
        if (Eof()) {
            SetSelectedIndex(Target->Index());
        }
    }
    Cols->SetUpDownBaseColumn(Base);
}

// The inner block ends the update lock before the editor is refreshed, so the editor is placed
// over the final cell. The scope exit also covers the early return for a missing column.
void TCustomDBGridKx::TabStep(bool Forward) {
    {
        BeginUpdateLock();
        TScopeExit EndLock([this] { EndUpdateLock(); });
        ResetSelecting();
        TDBGridColumnsKx* Cols = Columns();
        const int Cur = SelectedIndex();
        TColumnKx* Current = Cur >= 0 && Cur < Cols->Count() ? Cols->GetColumn(Cur) : nullptr;
        if (Current == nullptr) {
            return;
        }
        TColumnKx* Next = Cols->GetNextTabColumn(Current, Forward);
        // The same column coming back means there is no further tab column. With tab columns 0 to
        // 3, Tab in column 3 goes one record down and on to column 0.
        if (Next == Current && Forward) {
            DownStep(TShiftState{});
            Next = Cols->GetFirstTabColumn();
        } else if (Next == Current) {
            UpStep(TShiftState{});
            // Without grouping Shift+Tab from the first column stays in it, one record up.
            if (!GroupingWorks()) {
                Next = Current;
            }
        }
        if (Next != nullptr) {
            SetSelectedIndex(Next->Index());
        }
    }
    if (EditorMode()) {
        UpdateCellEditor();
    }
}

void TCustomDBGridKx::CancelKey() {
    auto* Link = static_cast<TAxisGridDataLinkKx*>(DataLink());
    Link->Reset();
    ResetAllSelection();
    if (!FOptions.Contains(dgAlwaysShowEditor)) {
        HideCellEditor();
    }
    // A sizing or moving drag in progress is ended by the message Windows itself uses to cancel
    // such modes, so Escape and a system cancel share one way out.
    const TGridStateKx State = GridState();
    const TDBGridKxState Own = DBGridKxState();
    if (State == gsRowSizingKx || State == gsColSizingKx || State == gsColMovingKx || Own == dgsColSizing ||
        Own == dgsRowMoving || Own == dgsGroupPanelTitleMoving) {
        Perform(WM_CANCELMODE, 0, 0);
    }
}

// Asks the table for the rows a page down needs below the window.
void TCustomDBGridKx::FetchAheadForPage() {
    const int LastFull = LastFullVisibleRow();
    // With 100 rows, a top row of 80 and 15 as the last full row, 5 rows are left below, fewer
    // than a page, so 10 more are asked for.
    const int RowsBelow = RowCount() - GetTopRolRow() - LastFull;
    if (RowsBelow < LastFull) {
        IntMemTable()->FetchRecords(LastFull - RowsBelow);
    }
}

// Delete on a check-box or key-image cell clears a value that may be empty.
void TCustomDBGridKx::NullCheckBoxCellKey(Word Key, TShiftState Shift) {
    // Under row selection no single cell is meant, and Ctrl+Delete already has its own meaning in
    // the Ctrl table, so neither clears a value.
    if (Key != VK_DELETE || Shift.Contains(ssCtrl) || FOptions.Contains(dgRowSelect)) {
        return;
    }
    const int Cur = SelectedIndex();
    if (Cur < 0 || Cur >= Columns()->Count()) {
        return;
    }
    TColumnKx* Column = Columns()->GetColumn(Cur);
    if (Column->GetBarType() != ctKeyImageList && Column->GetBarType() != ctCheckboxes) {
        return;
    }
    TField* Field = Column->Field();
    // A required field must not become null, and the column has to allow the change as well.
    if (Field == nullptr || Field->Required() || !Column->CanModify(true)) {
        return;
    }
    Column->SetValueAsVariant(Null());
}

// ---- key up

void TCustomDBGridKx::KeyUp(Word& Key, TShiftState Shift) {
    // Releasing Ctrl closes a sort marking over several titles; the base class still receives the
    // key.
    if (Key == VK_CONTROL) {
        EndSortMarking();
    }
    TCustomDBAxisGridKx::KeyUp(Key, Shift);
}

// ---- the edit actions' checks and the seams to the clipboard add-on; an operation whose clipboard
// hook is empty is never offered

bool TCustomDBGridKx::CheckCopyAction() {
    return DataLink()->Active() && GridCopyToClipboardProc != nullptr;
}

bool TCustomDBGridKx::CheckCutAction() {
    // A cut is a copy followed by a delete, so it needs both. Since the delete check refuses when
    // nothing is selected, so does this one.
    return GridCutToClipboardProc != nullptr && CheckCopyAction() && CheckDeleteAction();
}

bool TCustomDBGridKx::PasteTargetAllowed() {
    TDataSet* DS = DataLink()->Active() ? DataLink()->DataSet() : nullptr;
    if (DS == nullptr || ReadOnly() || !DS->CanModify() || GridPasteFromClipboardProc == nullptr) {
        return false;
    }
    // A record being inserted takes a paste even where updates are not allowed, because the values
    // belong to the new record.
    return DS->State() == dsInsert || AllowedOperations().Contains(alopUpdateKx);
}

bool TCustomDBGridKx::CheckPasteAction() {
    // Registering a known format name returns the same number again, so asking on each check adds
    // no new format. Plain and Unicode text will do as well as the grid's own format.
    return PasteTargetAllowed() &&
           (Clipboard()->HasFormat(RegisterClipboardFormat(GridInterchangeClipboardFormatName)) ||
            Clipboard()->HasFormat(CF_TEXT) || Clipboard()->HasFormat(CF_UNICODETEXT));
}

void TCustomDBGridKx::PasteKey() {
    if (EditActionAllowed(geaPasteKx)) {
        RunEditAction(geaPasteKx);
        return;
    }
    // Beeps when the grid could take a paste but the clipboard holds nothing usable. A read-only
    // grid or a disabled paste action stays silent.
    if (FEditActions.Contains(geaPasteKx) && PasteTargetAllowed()) {
        MessageBeep(0);
    }
}

bool TCustomDBGridKx::CheckDeleteAction() {
    TDataSet* DS = DataLink()->Active() ? DataLink()->DataSet() : nullptr;
    if (DS == nullptr || ReadOnly() || !DS->CanModify() || DataLink()->ActiveRecord() >= DataLink()->RecordCount() ||
        GridDeleteSelectionProc == nullptr) {
        return false;
    }
    // Selected records or the whole grid need permission to delete, while a rectangle or columns
    // count as changes to records that stay and need permission to update. No selection gives
    // false, which makes a cut impossible too.
    switch (FSelection->SelectionType()) {
    case gstRecordBookmarks:
    case gstAll:
        return AllowedOperations().Contains(alopDeleteKx);
    case gstRectangle:
    case gstColumns:
        return AllowedOperations().Contains(alopUpdateKx);
    default:
        return false;
    }
}

bool TCustomDBGridKx::CheckSelectAllAction() {
    return DataLink()->Active() && DataLink()->ActiveRecord() < DataLink()->RecordCount() &&
           !DataLink()->DataSet()->IsEmpty() && FAllowedSelections.Contains(gstAll);
}

void TCustomDBGridKx::DataInsert() {
    // The new record joins the current record's group; an empty view has none to join.
    const bool Keyed = GroupingWorks() && !DataLink()->DataSet()->IsEmpty();
    if (Keyed) {
        // The key must be in place before Insert starts, since the new record takes its group from
        // it.
        FDataGrouping->SetInsertingKeyValue(FDataGrouping->GetKeyValueForViewRecNo(IntMemTable()->CurrentViewRow()));
    }
    // The flag holds only while Insert runs, and the scope exit clears it after an exception as
    // well.
    FDataAdding = true;
    TScopeExit Clear([this] { FDataAdding = false; });
    try {
        DataLink()->DataSet()->Insert();
    } catch (...) {
        // A key no new row took would go to the next one, of another group.
        if (Keyed) {
            FDataGrouping->ClearInsertingKeyValue();
        }
        throw;
    }
}

// Sets no group key, unlike DataInsert, so a record appended here is not tied to the current
// record's group.
void TCustomDBGridKx::DataAppend() {
    FDataAdding = true;
    TScopeExit Clear([this] { FDataAdding = false; });
    DataLink()->DataSet()->Append();
}

void TCustomDBGridKx::ShowFindDialog(const String& Text, bool Modal) {
    // The center comes first and the global hook is used when the grid has none; with neither, the
    // call does nothing.
    if (FCenter != nullptr) {
        FCenter->ShowFindDialog(this, Text, Modal);
    } else if (GridFindDialogProc) {
        GridFindDialogProc(this, Text, String(), TColumnFieldsArrKx(), Modal);
    }
}

} // namespace kx
