// DBGridKxMouse.cpp: the data grid's mouse: presses, moves and releases with the gesture state,
// the in-cell controls, check-box cells, title clicks and the sort markers, the wheel, and the end
// of tracking. The drag gestures the presses start are carried on in DBGridKxGestures.cpp.
//
// The platform has no drag manager: a press on a selected cell never starts dragging records or
// cells out of the grid.
#include "axisgrid/AxisBarPartsKx.h"
#include "axisgrid/CellBoxesKx.h"
#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKx.h"
#include "dbgrid/DBGridKxParts.h"
#include "dbgrid/DBGridKxSelection.h"
#include "gridbase/InplaceEditKx.h"
#include "platform/db/DataSet.h"
#include "platform/graphics/Canvas.h"
#include "platform/ui/Forms.h"

#include <cstdlib>

namespace kx {

namespace {

// A title must be dragged further than this before its column moves.
constexpr int MouseColumnMoveThreshold = 3;
// A press this close to the bottom of a title selects columns; the selection scrolls this often.
constexpr int MouseColumnSelectionZone = 7;
constexpr Cardinal MouseColumnSelectionInterval = 60;

// Tells whether a click on the column's cell changes its value directly. Null is accepted and
// answers false, so callers pass the result of ValueCellColumnAt without testing it first.
bool MouseStepsValue(TColumnKx* Column) {
    if (Column == nullptr) {
        return false;
    }
    const TAxisBarKxType Kind = Column->GetBarType();
    return Kind == ctCheckboxes || Kind == ctKeyImageList;
}

// The data rows fully shown, at least one.
int MouseWheelPage(TCustomDBGridKx& Grid) {
    // Counts both end rows: with the first visible row at 10 and the last fully shown at 14 the
    // page is 14 - 10 + 1 = 5. When not even one row fits, the difference may fall to zero or
    // below, and the floor of 1 keeps the wheel moving.
    return std::max(Grid.LastFullVisibleRow() - Grid.VertAxis()->StartVisCel() + 1, 1);
}

} // namespace

// Turns a raw grid column into its data column. An index outside the collection, negative ones
// included, gives null, and callers use that null as their test for a point that is over no data
// column.
TColumnKx* TCustomDBGridKx::DataColumnAt(int RawCol) const {
    const int Index = RawToDataColumn(RawCol);
    TDBGridColumnsKx* Cols = Columns();
    if (Cols == nullptr || Index < 0 || Index >= Cols->Count()) {
        return nullptr;
    }
    return Cols->GetColumn(Index);
}

// ---- events of clicks

void TCustomDBGridKx::CellClick(TColumnKx* Column) {
    if (OnCellClick) {
        OnCellClick(Column);
    }
}

void TCustomDBGridKx::TitleClick(TColumnKx* Column) {
    if (OnTitleClick) {
        OnTitleClick(Column);
    }
}

// The inherited double click runs only while MouseDoubleClickPress holds FCallingDblClick set. A
// double click that fitted a column's width therefore raises no event, and one that reaches this
// method by another way is dropped.
void TCustomDBGridKx::DblClick() {
    if (FCallingDblClick) {
        TCustomDBAxisGridKx::DblClick();
    }
}

// Refuses the double click when it hits a tree node's button in the data rows. The last argument
// of TreeNodeButtonClick is true here, which only asks about the hit; MouseDataPress passes false
// to carry the click out.
bool TCustomDBGridKx::CellDoubleClickAllowed(const TGridCoord& Cell, TMouseButton Button, const TPoint& InCellPoint,
                                             const TPoint& ClientPoint, TShiftState Shift) {
    if (Cell.Y >= TopDataOffset() && IntMemTable() != nullptr &&
        TreeNodeButtonClick(ClientPoint.X, ClientPoint.Y, true)) {
        return false;
    }
    return true;
}

// ---- sort marking

void TCustomDBGridKx::ApplyMarkedSorting() {
    // Takes a snapshot of the marked columns with their markers, in marking order. It is complete
    // before SortMarkingChanged runs, so MarkedSortingPending already answers false for anything
    // that call starts.
    FAppliedSortMarkers.clear();
    for (int I = 0; I < FSortMarkedColumns->Count(); ++I) {
        TColumnKx* Column = FSortMarkedColumns->GetColumn(I);
        if (Column != nullptr) {
            FAppliedSortMarkers.emplace_back(Column, Column->Title()->SortMarker());
        }
    }
    SortMarkingChanged();
}

// Compares the marked columns with the snapshot by position, so order counts as well as the
// markers. With A, B applied, marking B, A differs at position 0; marking A alone matches there
// but ends with 1 against 2, which is pending too. Null columns are skipped here as in
// ApplyMarkedSorting, which keeps the positions in step.
bool TCustomDBGridKx::MarkedSortingPending() const {
    size_t Marked = 0;
    for (int I = 0; I < FSortMarkedColumns->Count(); ++I) {
        TColumnKx* Column = FSortMarkedColumns->GetColumn(I);
        if (Column == nullptr) {
            continue;
        }
        if (Marked >= FAppliedSortMarkers.size() || FAppliedSortMarkers[Marked].first != Column ||
            FAppliedSortMarkers[Marked].second != Column->Title()->SortMarker()) {
            return true;
        }
        ++Marked;
    }
    return Marked != FAppliedSortMarkers.size();
}

// Closes a run of Ctrl clicks on titles, which MouseTitleRelease opens by setting FSortMarking.
// The flag is cleared before the sorting is applied, so a nested call returns at once, and the
// sorting is not repeated when the snapshot already matches the markers.
void TCustomDBGridKx::EndSortMarking() {
    if (!FSortMarking) {
        return;
    }
    FSortMarking = false;
    if (MarkedSortingPending()) {
        ApplyMarkedSorting();
    }
}

// ---- press

void TCustomDBGridKx::WriteTypedValueBeforePress() {
    // An inactive link has no record to write to. UpdateRecord may raise when the record refuses
    // the value, so callers run this before they hide the editor or change the gesture state.
    if (DataLink()->Active()) {
        DataLink()->UpdateRecord();
    }
}

// Sorts a press by place, and the first match takes it: the grouping panel, a double click, a
// sizing edge, a point outside the cells, a group row, a title, then a data row. The order
// matters, because a sizing edge lies over titles and a group row lies among the data rows.
void TCustomDBGridKx::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Button == mbLeft) {
        SetMouseCapture(true);
    }
    // Drops what the previous gesture left behind. The value -1 means none in these fields, and
    // MouseMove, MouseUp and MouseCellRelease read them to decide what the press began.
    FGroupDataMovingIndex = -1;
    FCellTreeElementMouseDown = false;
    FStartShiftState = Shift;
    FPressedCell = TGridCoord{-1, -1};
    FPressedDataCol = -1;
    FDownMousePos = TPoint{X, Y};
    FDblClickPressed = Shift.Contains(ssDouble);
    FEdgeDblClickPressed = false;
    TGridCoord Cell{-1, -1};
    // Without focus in the grid or its editor, Cell stays at -1, -1. Unless the panel,
    // double-click or sizing branch takes it, such a press goes to the base below, and its release
    // cannot step a check box, since FPressedCell matches no data cell.
    if (GridOrEditorFocused()) {
        Cell = MouseCoord(X, Y);
        FPressedCell = Cell;
    }
    if (FDataGrouping->GroupPanelVisible() && Y >= FDataGrouping->Top() && Y < OutBoundaryData()->TopIndent()) {
        // A box dragged out shows its column again and lays the editor out anew from the field:
        // what was typed goes there first.
        WriteTypedValueBeforePress();
        GroupPanelMouseDown(Button, Shift, X, Y);
        TCustomControlKx::MouseDown(Button, Shift, X, Y);
        return;
    }
    // Comes before the sizing test because MouseDoubleClickPress works out the sizing state
    // itself: a double click on an edge fits the column instead of starting to size it.
    if (Button == mbLeft && Shift.Contains(ssDouble)) {
        MouseDoubleClickPress(Cell, Shift, X, Y);
        return;
    }
    if (SizingStateAt(X, Y) != gsNormalKx) {
        WriteTypedValueBeforePress();
        int Ofs = 0;
        int Pos = 0;
        int Index = -1;
        TGridStateKx State = gsNormalKx;
        if (Button == mbLeft && FOptionsKx.Contains(dghTraceColSizing)) {
            CalcSizingStateAtPos(X, Y, Ofs, Pos, Index, State);
        }
        // The calculation is repeated for the panel because the one above is skipped when
        // dghTraceColSizing is off or the button is not the left one, and Index would still be -1.
        if (FGridRowPanel->Active()) {
            // The base draws the sizing line; the release sizes the panel cell.
            CalcSizingStateAtPos(X, Y, Ofs, Pos, Index, State);
            FRowPanelSizingIndex = Index;
            FRowPanelSizingDown = TPoint{X, Y};
            TCustomDBAxisGridKx::MouseDown(Button, Shift, X, Y);
            return;
        }
        // Sizing that follows the mouse keeps two numbers. With the edge at 200, a width of 80 and
        // the press at 198, the offset is 2 and the start is 120. Adding the offset to the mouse
        // position gives the edge, 198 + 2 = 200, and taking the start away gives the width, 200 -
        // 120 = 80, so the column does not jump by the 2 pixels.
        if (State == gsColSizingKx) {
            HideInplaceEditor();
            FGridState = gsColSizingKx;
            FTraceSizingIndex = Index;
            FTraceSizingOfs = Pos - X;
            FTraceSizingStart = Pos - GetColWidthAt(Index);
            TCustomControlKx::MouseDown(Button, Shift, X, Y);
            return;
        }
        TCustomDBAxisGridKx::MouseDown(Button, Shift, X, Y);
        return;
    }
    if (Cell.X < 0 || Cell.Y < 0) {
        // The base hides the editor, which then shows the field again: what was typed goes there
        // first, as when another cell is pressed.
        WriteTypedValueBeforePress();
        TCustomDBAxisGridKx::MouseDown(Button, Shift, X, Y);
        return;
    }
    // A group row takes its press itself.
    if (Cell.Y >= TopDataOffset() && Cell.X >= FIndicatorOffset && !FGridRowPanel->Active()) {
        TGroupDataTreeNodeKx* Node = GroupListNodeAt(Cell.Y - TopDataOffset());
        if (Node != nullptr && Node->NodeType() == dntDataGroupKx) {
            // The group row becomes current, or its group opens or closes, and the editor leaves its
            // cell: what was typed goes to its record first, and a value it refuses keeps the editor.
            WriteTypedValueBeforePress();
            GroupRowMouseDown(Node, Button, Shift, X, Y);
            TCustomControlKx::MouseDown(Button, Shift, X, Y);
            return;
        }
    }
    if (Cell.Y < TopDataOffset()) {
        // A point above the leaf of a multi-level title belongs to no single column's title, so
        // the base takes it and no title button, filter button or column selection is tried.
        if (Cell.Y == 0 && PointAboveMultiTitleLeaf(Cell.X, Y)) {
            TCustomDBAxisGridKx::MouseDown(Button, Shift, X, Y);
            return;
        }
        MouseTitlePress(Cell, Button, Shift, X, Y);
        return;
    }
    // Filter editing ends before the press can move the record or open the cell editor.
    if (FFilterEditMode) {
        StopFilterEdit();
    }
    // The last FContraColCount columns take no data press. With 10 columns in full and 2 of those,
    // raw columns 0 to 7 pass; a press further right reaches just the inherited handler below.
    if (DataLink()->Active() && Cell.X < FullColCount() - FContraColCount) {
        MouseDataPress(Cell, Button, Shift, X, Y);
    }
    TCustomControlKx::MouseDown(Button, Shift, X, Y);
}

// A double click fits a column's width when it falls on a sizing edge, or steps the value of a
// check-box or image-list cell. A fit replaces the double-click event, while a step is still
// followed by it.
void TCustomDBGridKx::MouseDoubleClickPress(const TGridCoord& Cell, TShiftState Shift, int X, int Y) {
    int Ofs = 0;
    int Pos = 0;
    int Index = -1;
    TGridStateKx State = gsNormalKx;
    CalcSizingStateAtPos(X, Y, Ofs, Pos, Index, State);
    bool Optimized = false;
    if (State == gsColSizingKx && FGridRowPanel->Active()) {
        // The sizing index is the panel column's own.
        FitRowPanelCellWidth(Index);
        Optimized = true;
        // MouseUp reads this flag: the release that follows must not count as a click on the title
        // beside the edge.
        FEdgeDblClickPressed = true;
    } else if (State == gsColSizingKx && FOptionsKx.Contains(dghDblClickOptimizeColWidth)) {
        if (TColumnKx* Column = DataColumnAt(Index)) {
            OptimizeSelectedColsWidth(Column, FCenter != nullptr ? FCenter->ColWidthsOptimizationMaxWaitingTime() : 0);
            Optimized = true;
            FEdgeDblClickPressed = true;
        }
    } else if (State == gsNormalKx && Cell.Y >= TopDataOffset() && DataLink()->Active()) {
        TColumnKx* Column = ValueCellColumnAt(Cell, X, Y);
        // A column with DblClickNextVal steps here and is passed over in MouseCellRelease, so one
        // gesture does not step the value twice. Shift steps backwards.
        if (MouseStepsValue(Column) && Column->DblClickNextVal()) {
            Column->StepCellValue(Shift.Contains(ssShift) ? -1 : 1);
        }
    }
    if (!Optimized) {
        // The flag opens the gate in DblClick for this one call. The scope exit closes it again
        // even when an event handler throws.
        FCallingDblClick = true;
        TScopeExit Reset([this] { FCallingDblClick = false; });
        DblClick();
    }
    TCustomControlKx::MouseDown(mbLeft, Shift, X, Y);
}

// The lowest pixels of a first-row title where a press selects columns.
bool TCustomDBGridKx::InColumnSelectionZone(int X, int Y) {
    if (!SelectionTypeAllowed(gstColumns) || !DataLink()->Active()) {
        return false;
    }
    const TGridCoord Cell = MouseCoord(X, Y);
    if (Cell.Y != 0 || Cell.X < FIndicatorOffset || DataColumnAt(Cell.X) == nullptr) {
        return false;
    }
    const TRect R = CalcCellRect(Cell.X, 0);
    // The bottom edge itself is outside the zone. For a title whose bottom is 20 the zone is 20 -
    // 7 = 13 up to 19; a press at 12 is an ordinary title press.
    return Y >= R.Bottom - MouseColumnSelectionZone && Y < R.Bottom;
}

// Tries the uses of a title from the smallest target to the largest: the filter button, a row
// panel title, the column selection zone, the title button, and last the base with its column
// move. The filter button answers presses of any mouse button, the selection zone and the title
// button the left one alone.
void TCustomDBGridKx::MouseTitlePress(const TGridCoord& Cell, TMouseButton Button, TShiftState Shift, int X, int Y) {
    TRect FilterButton;
    TRect FilterCell;
    TColumnKx* FilterColumn = nullptr;
    if (HitTestTitleFilterButton(Cell, TPoint{X, Y}, FilterButton, FilterColumn, FilterCell) != 0) {
        // The same button opens and closes the list, so a press while the list is shown closes it.
        // The title row is repainted either way.
        if (FInTitleFilterListboxVisible) {
            CloseTitleFilterListbox(false);
        } else {
            ShowTitleFilterDropDown(FilterColumn);
        }
        InvalidateVisibleRow(0);
        return;
    }
    if (FGridRowPanel->Active() && RowPanelTitlePress(Cell, Button, Shift, X, Y)) {
        return;
    }
    if (Button == mbLeft && InColumnSelectionZone(X, Y)) {
        TColumnKx* Column = DataColumnAt(Cell.X);
        InvalidateVisibleCol(Cell.X);
        // From here MouseMove hands the drag to MouseColumnSelectMove. The timer keeps running
        // until MouseUp or CancelMode sees that the state is not dgsNormal and switches it off.
        FDBGridKxState = dgsColSelecting;
        SwitchGridTimer(true, MouseColumnSelectionInterval);
        TDBGridKxSelectionCols* Cols = FSelection->Columns();
        if (Shift.Contains(ssShift)) {
            Cols->SelectShift(Column);
        } else if (Shift.Contains(ssCtrl)) {
            Cols->InvertSelect(Column);
        } else {
            Invalidate();
            Cols->Select(Column, false);
        }
        TCustomControlKx::MouseDown(Button, Shift, X, Y);
        return;
    }
    if (Button == mbLeft && Cell.X >= FIndicatorOffset) {
        TColumnKx* Column = DataColumnAt(Cell.X);
        bool Enabled = Column != nullptr && Column->Title()->TitleButton();
        if (Enabled) {
            // Enabled goes in as a variable and is tested again afterwards, so the check can turn
            // the press down.
            CheckTitleButton(Cell.X - FIndicatorOffset, Enabled);
        }
        // The capture is tested after CheckTitleButton, which may have lost it; without it the
        // release might not arrive and the title would stay pressed. The base is not told of the
        // press yet: MouseMove replays it there once the mouse has gone far enough to move the
        // column.
        if (Enabled && MouseCapture()) {
            FTracking = true;
            FPressedCol = Cell.X;
            FPressedDataCol = Cell.X - FIndicatorOffset;
            TrackPressedTitle(X, Y);
            TCustomControlKx::MouseDown(Button, Shift, X, Y);
            return;
        }
    }
    // Before the indicator's title hides the editor: a value the record refuses keeps it.
    WriteTypedValueBeforePress();
    if (Cell.X < FIndicatorOffset && Cell.Y == 0) {
        IndicatorTitlePress(Cell, Button, Shift, X, Y);
    }
    Canvas()->Pen()->SetColor(static_cast<TColor>(12632256));
    TCustomDBAxisGridKx::MouseDown(Button, Shift, X, Y);
}

// The center decides; a grid without one runs its own handling.
void TCustomDBGridKx::IndicatorTitlePress(const TGridCoord& Cell, TMouseButton Button, TShiftState Shift, int X,
                                          int Y) {
    // Both routes get the point relative to the cell's top left corner, not to the grid: with the
    // cell's left edge at 10, a press at 14 arrives as 4.
    const TRect R = CalcCellRect(Cell.X, Cell.Y);
    if (FCenter != nullptr) {
        FCenter->IndicatorTitleMouseDown(this, Cell, Button, Shift, X - R.Left, Y - R.Top);
    } else {
        FireIndicatorTitleMouseDown(Cell, Button, Shift, X - R.Left, Y - R.Top);
    }
    HideCellEditor();
}

// Runs a press in the data rows in a fixed order: write the typed value, move the record, move the
// column, start a selection, then offer the press to an in-cell control and the editor. The moves
// run handlers that can change the view, so the later steps test again whether the pressed cell is
// still under the mouse.
void TCustomDBGridKx::MouseDataPress(const TGridCoord& Cell, TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (StartRecordMoving(X, Y, false)) {
        return;
    }
    // The first call only tests for a hit, the second acts on it. The flag is set in between and
    // stops MouseCellRelease from stepping the cell's value on the release of this press.
    if (IntMemTable() != nullptr && TreeNodeButtonClick(X, Y, true)) {
        FCellTreeElementMouseDown = true;
        TreeNodeButtonClick(X, Y, false);
        return;
    }
    TDataSet* DS = DataLink()->DataSet();
    const bool DataColumn = Cell.X >= FIndicatorOffset;
    const bool InIndicator = !DataColumn;
    const bool Ctrl = Shift.Contains(ssCtrl);
    const bool ShiftKey = Shift.Contains(ssShift);
    // The old position is saved before anything moves. It anchors a Shift rectangle at the cell
    // that was current, and it tells a press on the current cell, which may open the editor, from
    // a first press elsewhere. An empty dataset has no record to bookmark.
    const TGridCoord OldCell{Col(), Row()};
    const int OldDataCol = SelectedIndex();
    const TBookmark OldBookmark = DS->IsEmpty() ? TBookmark() : DS->GetBookmark();
    // Writing comes before hiding: if the record refuses the value, the exception leaves the
    // editor open with what was typed.
    DataLink()->UpdateRecord();
    HideCellEditor();
    const bool DetailSignHit = FRowDetailPanel->Active() && DataColumn && MouseOverRowDetailPanelSign(TPoint{X, Y});
    // Moving the record closes the panel, even by no distance: the state to toggle is the one
    // before the move.
    const bool DetailOpenHere = FRowDetailPanel->Visible() && Cell.Y == Row();
    // Chosen before the record moves: the move's handlers may change the view under the press.
    const int PressedDataCol = DetailSignHit ? -1 : MousePressedDataColumn(Cell, X, Y);
    auto TakePressedColumn = [&] {
        if (PressedDataCol >= 0) {
            MoveToColumn(PressedDataCol, 0, false);
        }
    };
    // A handler of the record's move (the dataset's AfterScroll) may sort or filter the table: the
    // pressed row then shows another record, or none, and the point another cell.
    auto StillOnPressedCell = [&] { return Row() == Cell.Y && MouseCoord(X, Y) == Cell; };
    // A Shift press that extends a row selection does not move the record here, because
    // MoveRowsWithSelection must travel from the old row to the new one below. A Shift press on a
    // data cell without dgRowSelect is not such a press and moves at once.
    if (!(ShiftKey && FOptions.Contains(dgMultiSelect)) || (!FOptions.Contains(dgRowSelect) && DataColumn)) {
        try {
            // The lock covers the record's move alone. When MoveBy throws, the scope exit has
            // released it before the catch block moves the column.
            FLockAutoShowCurCell = true;
            TScopeExit Unlock([this] { FLockAutoShowCurCell = false; });
            MoveBy(Cell.Y - Row());
        } catch (...) {
            // The record refused to be left (a rule of its table), but the press still chose the
            // column: what is typed next goes there in the record that stays, where the grid shows it.
            TakePressedColumn();
            throw;
        }
        // A press on the detail sign goes on even if the rows have shifted, since the move may
        // close an open panel and the toggle below works from the state saved before it.
        if (!DetailSignHit && !StillOnPressedCell()) {
            // The press ends on the record it moved to, wherever the view put it.
            TakePressedColumn();
            return;
        }
    }
    if (DetailSignHit) {
        FRowDetailPanel->SetVisible(!DetailOpenHere);
        return;
    }
    TakePressedColumn();
    // Handlers run by the moves above may have ended the capture, for instance by showing a
    // window. Without it the release might go elsewhere, so no tracking or selection is started.
    if (!MouseCapture()) {
        return;
    }
    const bool MultiRowSelect = FOptions.Contains(dgMultiSelect) && FOptions.Contains(dgRowSelect);
    const bool RowChecks = FIndicatorOptions.Contains(gioShowRowselCheckboxesKx);
    if (PtInRect(CalcCellRangeRect(DataBox(), true), TPoint{X, Y}) && !MultiRowSelect) {
        FTracking = true;
        FDataTracking = true;
        if (!Ctrl && !ShiftKey && FOptionsKx.Contains(dghClearSelection)) {
            // A press with another button inside the selected cells keeps the selection, so it can
            // still be acted on. Outside them, or on the indicator, it is reset as for the left
            // button.
            const bool KeepSelected = Button != mbLeft && DataColumn && !DS->IsEmpty() &&
                                      FSelection->DataCellSelected(RawToDataColumn(Cell.X), DS->GetBookmark());
            if (!KeepSelected) {
                ResetSelecting();
            }
        }
        if (DataColumn && SelectionTypeAllowed(gstRectangle) && Button == mbLeft && !DS->IsEmpty()) {
            if (ShiftKey) {
                InSelectionUpdate(*FSelection, [&] {
                    // If another kind of selection was active, the rectangle first gets its fixed
                    // corner at the cell that was current before the press; with column 2 current
                    // and a press in column 5 it spans 2 to 5. An existing rectangle keeps its
                    // fixed corner and just its moving corner is set again.
                    if (FSelection->SelectionType() != gstRectangle) {
                        FSelection->Rect()->Clear();
                        FSelection->Rect()->Select(OldDataCol, OldBookmark, false);
                    }
                    FSelection->Rect()->Select(SelectedIndex(), DS->GetBookmark(), true);
                });
            } else if (FOptionsKx.Contains(dghClearSelection)) {
                FSelection->Clear();
            }
            FDBGridKxState = dgsRectSelecting;
        }
    }
    // Row selection starts from the indicator, or from a data cell when dgRowSelect is on or
    // rectangles are not allowed. With row check boxes shown, a press in a data cell leaves the
    // selected rows alone and the indicator is the way to change them.
    if (SelectionTypeAllowed(gstRecordBookmarks) && ((FOptions.Contains(dgRowSelect) && !RowChecks) || InIndicator ||
                                                     (!SelectionTypeAllowed(gstRectangle) && !RowChecks))) {
        FSelecting = false;
        // Extends the selection over the rows between the old and the pressed one. With
        // dgRowSelect or in the indicator the record has not moved yet, so Cell.Y - Row() is the
        // full distance: from row 4 to row 7 it is 3.
        if (ShiftKey && Cell.Y != OldCell.Y) {
            FSelecting = true;
            FAntiSelection = true;
            MoveRowsWithSelection(true, Cell.Y - Row(), true, false);
        } else if (Ctrl || !FOptionsKx.Contains(dghClearSelection) || RowChecks) {
            if (Button == mbLeft) {
                FBookmarks->SetCurrentRowSelected(!FBookmarks->CurrentRowSelected());
            }
        } else if (Button == mbLeft) {
            InSelectionUpdate(*FSelection, [&] {
                ResetSelecting();
                FBookmarks->SetCurrentRowSelected(true);
            });
        }
        // Prepares a drag over further rows, which MouseSelectMove carries on. The anchor is read
        // after the press has changed the row, so the value stored is the opposite of the row's
        // present state: a row just selected stores false.
        if ((FOptions.Contains(dgRowSelect) || !SelectionTypeAllowed(gstRectangle) ||
             (InIndicator && !FOptions.Contains(dgRowSelect))) &&
            MouseCapture()) {
            FIndicatorPressed = true;
            FTracking = true;
            FSelecting = true;
            FSelectionAnchorSelected = !FBookmarks->CurrentRowSelected();
            FSelectionAnchor = DS->IsEmpty() ? TBookmark() : DS->GetBookmark();
            FAntiSelection = Ctrl || !FOptionsKx.Contains(dghClearSelection) || RowChecks;
            FDBGridKxState = dgsRowSelecting;
        }
    }
    // The cell is tested a second time because the column move and the selection ran after the
    // first test and may have scrolled the view.
    if (Button == mbRight || InIndicator || !StillOnPressedCell()) {
        return;
    }
    MouseInCellPress(Cell, Button, Shift, X, Y);
    TColumnKx* ValueColumn = ValueCellColumnAt(Cell, X, Y);
    // Kept for the release: in the row panel several columns share one grid cell, so comparing
    // grid cells cannot tell whether the mouse left the pressed one.
    FRowPanelPressedValueCol = FGridRowPanel->Active() && ValueColumn != nullptr ? ValueColumn->Index() : -1;
    if (MouseStepsValue(ValueColumn)) {
        FPressedCell = Cell;
    }
    // A first press only makes the cell current; a second press on it opens the editor, unless
    // dgAlwaysShowEditor opens it at once. A press held by an in-cell control does not open it
    // here.
    if (MouseDownInCellPlaceBox() == nullptr && Button == mbLeft &&
        (Cell == OldCell || FOptions.Contains(dgAlwaysShowEditor)) && EditorModeAllowed()) {
        ShowCellEditor();
    }
}

// The data column a press makes current; in the row panel, the panel's cell under the point. -1
// for none: the indicator, or between the panel's cells.
int TCustomDBGridKx::MousePressedDataColumn(const TGridCoord& Cell, int X, int Y) {
    if (Cell.X < FIndicatorOffset) {
        return -1;
    }
    if (!FGridRowPanel->Active()) {
        return RawToDataColumn(Cell.X);
    }
    // The panel's cells are laid out relative to the record's rectangle, so the point is shifted
    // by its corner before the search.
    const TRect Panel = CellRect(Cell.X, Cell.Y);
    TColumnKx* Pressed = GetColumnInRowPanelAtPos(TPoint{X - Panel.Left, Y - Panel.Top}, false);
    return Pressed != nullptr ? Pressed->Index() : -1;
}

// A press on an in-cell control (a cell button) goes to it in its own coordinates; a control that
// wants the editor gets the editor shown and the press handed to the editor's window.
void TCustomDBGridKx::MouseInCellPress(const TGridCoord& Cell, TMouseButton Button, TShiftState Shift, int X, int Y) {
    TColumnKx* Column = DataColumnAt(Cell.X);
    if (Column == nullptr) {
        return;
    }
    const TRect R = CalcCellRect(Cell.X, Cell.Y);
    const int CX = X - R.Left;
    const int CY = Y - R.Top;
    TInCellPlaceBoxKx* Box = PlaceBoxChildAt(Cell.X, Cell.Y, Column, CX, CY);
    IInCellControlKx* Control = Box != nullptr ? dynamic_cast<IInCellControlKx*>(Box->Control()) : nullptr;
    if (Control == nullptr) {
        return;
    }
    // The point is moved into the control's coordinates in two steps. With the cell at 100, the
    // control at 60 inside it and the mouse at 165, CX is 65 and OX is 5.
    const int OX = CX - Box->CtrlClientRect().Left;
    const int OY = CY - Box->CtrlClientRect().Top;
    if (Control->PassMouseDownToEditor(Cell.X, Cell.Y, Box, Button, Shift, OX, OY)) {
        if (EditorModeAllowed()) {
            ShowCellEditor();
        }
        TInplaceEdit* Editor = InplaceEditor();
        // If the editor did not appear, the press is dropped. Otherwise tracking ends first,
        // because the editor's window takes over the gesture, and the point goes through screen
        // coordinates, as grid and editor have different origins.
        if (Editor != nullptr && Editor->Visible()) {
            StopTracking();
            const TPoint P = Editor->ScreenToClient(ClientToScreen(TPoint{X, Y}));
            Editor->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(P.X, P.Y));
        }
        return;
    }
    Control->InCellMouseDown(Cell.X, Cell.Y, Box, Button, Shift, OX, OY);
}

// ---- move

void TCustomDBGridKx::MouseMove(TShiftState Shift, int X, int Y) {
    // The latest mouse position is stored before any branch can return, so it is current during a
    // panel drag as well. The gestures that own the mouse come first; the title, selection and
    // record drags at the end also reach the base.
    FMoveMousePos = TPoint{X, Y};
    if (FDBGridKxState == dgsGroupPanelTitleMoving) {
        TrackGroupPanelDrag(Shift, X, Y);
        TCustomControlKx::MouseMove(Shift, X, Y);
        return;
    }
    // A title dragged up into the grouping panel's strip leaves the column move for the panel.
    if (FGridState == gsColMovingKx && FDataGrouping->GroupPanelVisible() && !FGridRowPanel->Active() &&
        Y < OutBoundaryData()->TopIndent() && Y >= FDataGrouping->Top()) {
        // The moved column is read while the base's column move is still in progress. Then its
        // marker, timer and state are cleared before the panel's drag begins, so the two drags do
        // not run together. With neither a column nor a group box to drag, the move simply ends.
        FGroupPanelDragColumn = DataColumnAt(MoveIndex());
        HideMoveMarker();
        SwitchGridTimer(false, 0);
        FGridState = gsNormalKx;
        if (FGroupPanelDragColumn != nullptr || FGroupDataMovingIndex >= 0) {
            StartGroupPanelDrag(Shift, X, Y);
        }
        TCustomControlKx::MouseMove(Shift, X, Y);
        return;
    }
    // The box under the mouse is painted hot.
    if (FDataGrouping->GroupPanelVisible() && FGridState == gsNormalKx && FDBGridKxState == dgsNormal) {
        // Below the panel's strip Hot is -1, which clears the last hot box. The grid is repainted
        // only when the level changes, not on each mouse move.
        const int Hot = Y < OutBoundaryData()->TopIndent() ? GroupPanelLevelAt(X, Y) : -1;
        if (Hot != FDataGrouping->HotTrackGroupLevelIdx()) {
            FDataGrouping->SetHotTrackGroupLevelIdx(Hot);
            Invalidate();
        }
    }
    if (FDBGridKxState == dgsGroupPanelTitleDown) {
        TrackPressedTitle(X, Y);
        TCustomControlKx::MouseMove(Shift, X, Y);
        return;
    }
    if (FGridState == gsColSizingKx && FTraceSizingIndex >= 0) {
        TracedColSizingMove(X);
        TCustomControlKx::MouseMove(Shift, X, Y);
        return;
    }
    if (RowPanelColumnMoving()) {
        // A panel cell dragged up into the grouping panel's strip, as a title in the plain grid.
        if (FDataGrouping->GroupPanelVisible() && Y < OutBoundaryData()->TopIndent() && Y >= FDataGrouping->Top()) {
            // The column is looked up before the panel move is ended. That move is ended with
            // false, where MouseUp passes true to complete the drop.
            FGroupPanelDragColumn = Columns()->GetColumn(FRowPanelMoveIndex);
            EndRowPanelColumnMove(Shift, X, false, Y);
            StartGroupPanelDrag(Shift, X, Y);
        } else {
            TrackRowPanelColumnMove(Shift, X, Y);
        }
        TCustomControlKx::MouseMove(Shift, X, Y);
        return;
    }
    if (FTracking && FPressedCol >= 0 && FGridRowPanel->Active()) {
        if (FRowPanelTitleButton) {
            TrackPressedTitle(X, Y);
        }
        // The distance must exceed 3 pixels on one axis: pressed at 100, the mouse at 103 still
        // counts as a click and at 104 as a drag.
        const bool Far = std::abs(X - FDownMousePos.X) > MouseColumnMoveThreshold ||
                         std::abs(Y - FDownMousePos.Y) > MouseColumnMoveThreshold;
        if (Far && FPressedDataCol >= 0 && MouseCapture() && TitleRowCount() > 0 && FGridState == gsNormalKx &&
            FDBGridKxState == dgsNormal && (Designing() || FOptionsKx.Contains(dghColumnMove))) {
            // StopTracking resets FPressedDataCol to -1 and gives up the capture, so the index is
            // copied first and the capture taken again after it.
            const int Index = FPressedDataCol;
            StopTracking();
            SetMouseCapture(true);
            // The cell keeps the point the press grabbed it by.
            StartRowPanelColumnMove(Shift, FDownMousePos.X, Index, FDownMousePos.Y);
            TrackRowPanelColumnMove(Shift, X, Y);
        }
        TCustomControlKx::MouseMove(Shift, X, Y);
        return;
    }
    if (FTracking && FPressedCol >= 0) {
        TrackPressedTitle(X, Y);
        const bool Far = std::abs(X - FDownMousePos.X) > MouseColumnMoveThreshold ||
                         std::abs(Y - FDownMousePos.Y) > MouseColumnMoveThreshold;
        if (FDBGridKxState != dgsTitleDown && FDBGridKxState != dgsTitleFilterButtonDown && Far &&
            FOptionsKx.Contains(dghColumnMove)) {
            // The drag has passed the threshold, so the press is no longer a title click. It is
            // replayed to the base with its original point and shift state, and the base starts
            // the column move as if it had been given the press at once.
            StopTracking();
            if (Shift.Contains(ssLeft)) {
                SetMouseCapture(true);
            }
            Canvas()->Pen()->SetColor(static_cast<TColor>(12632256));
            TCustomDBAxisGridKx::MouseDown(mbLeft, FStartShiftState, FDownMousePos.X, FDownMousePos.Y);
        }
    } else if (FIndicatorPressed || FDataTracking || FDBGridKxState == dgsRectSelecting) {
        MouseSelectMove(Shift, X, Y);
    } else if (FDBGridKxState == dgsColSelecting) {
        MouseColumnSelectMove(Shift, X, Y);
    } else if (FDBGridKxState == dgsRowMoving) {
        TrackRecordMoving(X, MouseCoord(X, Y).Y, TPoint{X, Y});
    }
    TCustomDBAxisGridKx::MouseMove(Shift, X, Y);
}

void TCustomDBGridKx::MouseSelectMove(TShiftState Shift, int X, int Y) {
    if (!DataLink()->Active()) {
        return;
    }
    // Skips an empty data area: std::clamp needs a lower bound that is not above the upper one,
    // and the bounds below are Left and Right - 1.
    const TRect Area = CalcCellRangeRect(DataBox(), true);
    if (Area.Right <= Area.Left || Area.Bottom <= Area.Top) {
        return;
    }
    // A mouse outside the data area selects up to the nearest edge cell: with the area from 0 to
    // 100, X = 130 becomes 99. The real point is kept for SelectionAutoScroll below, which needs
    // to know that the mouse is outside.
    const TPoint P{std::clamp(X, Area.Left, Area.Right - 1), std::clamp(Y, Area.Top, Area.Bottom - 1)};
    const TGridCoord Cell = MouseCoord(P.X, P.Y);
    // A move reported at the very point of the press is no drag, so a still mouse does not extend
    // the selection.
    const bool Dragged = Shift.Contains(ssLeft) && !(TPoint{X, Y} == FDownMousePos);
    if (Cell.Y >= TopDataOffset() && Cell.Y != Row()) {
        MoveRowsWithSelection(Dragged, Cell.Y - Row(), FDBGridKxState != dgsRectSelecting, false);
    }
    if (FDataTracking && Cell.X >= FIndicatorOffset && Cell.X != Col()) {
        MoveToColumn(RawToDataColumn(Cell.X), Cell.X > Col() ? 1 : -1,
                     Shift.Contains(ssLeft) && SelectionTypeAllowed(gstRectangle));
    }
    FTimerMousePos = TPoint{X, Y};
    FMouseShift = Shift;
    SelectionAutoScroll(FTimerMousePos, false, FDBGridKxState == dgsRectSelecting);
}

// Over a data column the column selection extends to it; outside the data area the view scrolls.
void TCustomDBGridKx::MouseColumnSelectMove(TShiftState Shift, int X, int Y) {
    const TRect Area = CalcCellRangeRect(DataBox(), true);
    // Only the horizontal position is limited here, so the selection follows the mouse over titles
    // and data rows alike.
    if (X >= Area.Left && X < Area.Right) {
        const TGridCoord Cell = MouseCoord(X, Y);
        if (TColumnKx* Column = Cell.X >= FIndicatorOffset ? DataColumnAt(Cell.X) : nullptr) {
            FSelection->Columns()->SelectShift(Column);
        }
    }
    FTimerMousePos = TPoint{X, Y};
    FMouseShift = Shift;
    SelectionAutoScroll(FTimerMousePos, true, false);
}

// ---- release

bool TCustomDBGridKx::TitleClickCounts(int X, int Y) const {
    // With the capture held, the release may come from outside the window, so the client area is
    // tested before the cell is looked up. The casts are there because MouseCoord and
    // PointAboveMultiTitleLeaf are not const.
    if (X < 0 || Y < 0 || X >= ClientWidth() || Y >= ClientHeight()) {
        return false;
    }
    const TGridCoord Cell = const_cast<TCustomDBGridKx*>(this)->MouseCoord(X, Y);
    return Cell.Y == 0 && Cell.X == FPressedCol &&
           !const_cast<TCustomDBGridKx*>(this)->PointAboveMultiTitleLeaf(Cell.X, Y);
}

// Both states and the cell are read first, since the branches reset the states and may change the
// layout. Gestures with their own ending return early; the rest share the cleanup in the middle
// and go on to the cell's click.
void TCustomDBGridKx::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    const TGridStateKx BaseState = FGridState;
    const TDBGridKxState State = FDBGridKxState;
    const TGridCoord Cell = MouseCoord(X, Y);
    if (RowPanelColumnMoving()) {
        EndRowPanelColumnMove(Shift, X, true, Y);
        ReturnDraggedLevelColumn();
        SetMouseCapture(false);
        TCustomControlKx::MouseUp(Button, Shift, X, Y);
        return;
    }
    // Does not return: the common path below still resets the state, and the saved State makes it
    // switch the timer off.
    if (State == dgsRowMoving) {
        EndRecordMoving(X, Y, true);
    }
    if (SelectionTypeAllowed(gstRecordBookmarks) &&
        (FOptions.Contains(dgRowSelect) || (Cell.X >= 0 && Cell.X < FIndicatorOffset) ||
         !SelectionTypeAllowed(gstRectangle)) &&
        DataLink()->Active() && !Shift.Contains(ssCtrl) && FBookmarks->Count() == 1 &&
        FBookmarks->CurrentRowSelected()) {
        FBookmarks->SetCurrentRowSelected(false);
    }
    if ((BaseState == gsColSizingKx || BaseState == gsRowSizingKx) && FRowPanelSizingIndex >= 0 &&
        FGridRowPanel->Active()) {
        // Called while FGridState still names the sizing gesture, and before the new size is set,
        // so that the line is handled at the place where it was drawn.
        RefreshSizingLine();
        FGridState = gsNormalKx;
        SetMouseCapture(false);
        FinishRowPanelSizing(BaseState == gsColSizingKx, Shift, X, Y);
        TCustomControlKx::MouseUp(Button, Shift, X, Y);
        return;
    }
    // TracedColSizingMove has been following the mouse during the drag, so the release has no size
    // to set; it ends the gesture and brings the scroll bars up to date.
    if (BaseState == gsColSizingKx && FTraceSizingIndex >= 0) {
        FTraceSizingIndex = -1;
        FGridState = gsNormalKx;
        UpdateScrollBars();
        SetMouseCapture(false);
        TCustomControlKx::MouseUp(Button, Shift, X, Y);
        return;
    }
    // A release on a group row ends data tracking and nothing else.
    if (State == dgsNormal && BaseState == gsNormalKx && Cell.Y >= TopDataOffset() && Cell.X >= FIndicatorOffset &&
        !FGridRowPanel->Active()) {
        TGroupDataTreeNodeKx* Node = GroupListNodeAt(Cell.Y - TopDataOffset());
        if (Node != nullptr && Node->NodeType() == dntDataGroupKx) {
            FDataTracking = false;
            SetMouseCapture(false);
            TCustomControlKx::MouseUp(Button, Shift, X, Y);
            return;
        }
    }
    if (State == dgsGroupPanelTitleMoving) {
        SetMouseCapture(false);
        FinishGroupPanelDrag(Shift, X, true, Y);
        TCustomControlKx::MouseUp(Button, Shift, X, Y);
        return;
    }
    if (State == dgsGroupPanelTitleDown) {
        GroupPanelBoxMouseUp(Button, Shift);
        TCustomControlKx::MouseUp(Button, Shift, X, Y);
        return;
    }
    // Reset before the title is released, because MouseTitleRelease may throw and would skip the
    // lines after it.
    FDBGridKxState = dgsNormal;
    FSelecting = false;
    if (FTracking && FPressedCol >= 0) {
        MouseTitleRelease(Shift, X, Y);
    }
    FIndicatorPressed = false;
    FDataTracking = false;
    // A title press has been ended by MouseTitleRelease already; this ends the tracking of data
    // cells and rows.
    if (FTracking) {
        StopTracking();
    }
    if (State != dgsNormal) {
        SwitchGridTimer(false, 0);
    }
    TCustomDBAxisGridKx::MouseUp(Button, Shift, X, Y);
    // The release of a double click on a sizing line ends the sizing gesture, not a title click.
    if (BaseState == gsRowSizingKx || BaseState == gsColSizingKx || FEdgeDblClickPressed) {
        FEdgeDblClickPressed = false;
        SetMouseCapture(false);
        return;
    }
    TInplaceEdit* Editor = InplaceEditor();
    // A release over the visible editor belongs to the editor, so it raises no cell click and
    // steps no value.
    if (Editor != nullptr && Editor->Visible() && PtInRect(Editor->BoundsRect(), TPoint{X, Y})) {
        return;
    }
    MouseCellRelease(Cell, Button, Shift, X, Y, BaseState);
}

// The title click: counted only on the pressed title. A column whose values cannot be compared
// raises once tracking, the timer and the capture are given up, its markers left as they were.
void TCustomDBGridKx::MouseTitleRelease(TShiftState Shift, int X, int Y) {
    // The click test, the pressed column and the panel column are read before StopTracking, which
    // sets FPressedCol to -1.
    const bool Counts = TitleClickCounts(X, Y);
    const int Pressed = FPressedCol;
    const bool Panel = FGridRowPanel->Active();
    TColumnKx* PanelColumn = Panel && Counts ? RowPanelTitleClickColumn(X, Y) : nullptr;
    StopTracking();
    if (!Counts) {
        return;
    }
    TColumnKx* Column = Panel ? PanelColumn : DataColumnAt(Pressed);
    if (Column == nullptr) {
        return;
    }
    // The event gets a data column index. In the plain grid the indicator takes raw column 0, so
    // raw column 3 is reported as 2 when it is shown and as 3 when it is not.
    TitleBtnClick(Panel ? Column->Index() : (IndicatorShown() ? Pressed - 1 : Pressed), Column);
    const bool Ctrl = Shift.Contains(ssCtrl);
    FSortMarking = Ctrl;
    if (FCenter != nullptr && !FCenter->ColumnValueTypeIsComparable(this, Column)) {
        SwitchGridTimer(false, 0);
        SetMouseCapture(false);
        throw Exception(u"Сортировка по этому полю невозможна");
    }
    if (FOptionsKx.Contains(dghAutoSortMarking)) {
        Column->Title()->SetNextSortMarkerValue(!Ctrl);
    }
    // A Ctrl click that leaves no column marked applies nothing yet. The snapshot then still holds
    // the old markers, and EndSortMarking finds the difference and applies it.
    if (!Ctrl || FSortMarkedColumns->Count() > 0) {
        ApplyMarkedSorting();
    }
}

void TCustomDBGridKx::MouseCellRelease(const TGridCoord& Cell, TMouseButton Button, TShiftState Shift, int X, int Y,
                                       TGridStateKx BaseState) {
    // The control that took the press gets the release too, measured from the cell where it was
    // pressed, so the point can lie outside the control. A release over the titles or the
    // indicator is not passed on, but the box is let go and its cell repainted all the same.
    if (TInCellPlaceBoxKx* Box = MouseDownInCellPlaceBox()) {
        const TGridCoord DownCell = TCustomDBAxisGridKx::MouseDownCell();
        if (Cell.Y >= TopDataOffset() && Cell.X >= FIndicatorOffset) {
            if (auto* Control = dynamic_cast<IInCellControlKx*>(Box->Control())) {
                const TRect R = CalcCellRect(DownCell.X, DownCell.Y);
                Control->InCellMouseUp(DownCell.X, DownCell.Y, Box, Button, Shift,
                                       X - R.Left - Box->CtrlClientRect().Left, Y - R.Top - Box->CtrlClientRect().Top);
            }
        }
        SetMouseDownInCellPlaceBox(nullptr, TGridCoord{-1, -1});
        InvalidateCellAt(DownCell.X, DownCell.Y);
    } else if (Button == mbLeft && Cell.X >= FIndicatorOffset && Cell.Y >= 0) {
        TColumnKx* Clicked = FGridRowPanel->Active() ? RowPanelColumnAtPoint(Cell, X, Y) : DataColumnAt(Cell.X);
        if (TColumnKx* Column = Clicked) {
            if (Cell.Y < TopDataOffset()) {
                TitleClick(Column);
            } else if (IntMemTable() == nullptr || !TreeNodeButtonClick(X, Y, true)) {
                CellClick(Column);
            }
        }
    }
    FDefaultRowChanged = false;
    // The value steps only if press and release fall in the same data cell and the press did not
    // go to a tree button or the detail panel's sign.
    if (Cell == FPressedCell && Cell.Y >= TopDataOffset() && !FCellTreeElementMouseDown && DataLink()->Active() &&
        !(FRowDetailPanel->Active() && MouseOverRowDetailPanelSign(TPoint{X, Y}))) {
        TColumnKx* Column = ValueCellColumnAt(Cell, X, Y);
        // In the panel the release must be in the pressed panel cell too.
        if (FGridRowPanel->Active() && Column != nullptr && Column->Index() != FRowPanelPressedValueCol) {
            Column = nullptr;
        }
        if (MouseStepsValue(Column)) {
            // The step asks itself whether the cell may change, as it does for Space: asked here
            // first, the record would be marked changed before a box that takes no tick refuses.
            if (!Column->DblClickNextVal() && Button == mbLeft && !FDblClickPressed) {
                // Skipped on the release of a double click, whose first click has had its own
                // release, and for columns that step on the double click itself.
                Column->StepCellValue(Shift.Contains(ssShift) ? -1 : 1);
            }
            // Forgets the press, so another release without a new press does not step the value
            // again.
            FPressedCell = TGridCoord{-1, -1};
            SetMouseCapture(false);
            return;
        }
    }
    SetMouseCapture(false);
}

// ---- tracking

void TCustomDBGridKx::TrackPressedTitle(int X, int Y) {
    if (FDBGridKxState == dgsGroupPanelTitleDown) {
        const bool Held = FPressedDataGroupLevelIdx >= 0 && GroupPanelLevelAt(X, Y) == FPressedDataGroupLevelIdx;
        if (Held != FPressed) {
            FPressed = Held;
            Invalidate();
        }
        return;
    }
    // Shows the title pressed only while the mouse is over it, so dragging off raises it and
    // coming back presses it again. A point of -1, -1 counts as outside, which StopTracking uses
    // to raise the title. Repainting waits for a change.
    bool Pressed = false;
    if (FPressedCol >= 0 && X >= 0 && Y >= 0 && X < ClientWidth() && Y < ClientHeight()) {
        const TGridCoord Cell = MouseCoord(X, Y);
        Pressed = Cell.Y == 0 && Cell.X == FPressedCol && !PointAboveMultiTitleLeaf(Cell.X, Y);
    }
    if (Pressed != FPressed) {
        FPressed = Pressed;
        if (FPressedCol >= 0) {
            InvalidateCellAt(FPressedCol, 0);
        } else {
            InvalidateVisibleRow(0);
        }
    }
}

void TCustomDBGridKx::StopTracking() {
    // Safe to call repeatedly: once FTracking is false it does nothing. For that reason callers
    // that need a flag cleared without tracking, such as CancelMode, clear it themselves.
    if (!FTracking) {
        return;
    }
    if (FDBGridKxState == dgsRowMoving) {
        EndRecordMoving(0, 0, false);
    }
    SwitchGridTimer(false, 0);
    FIndicatorPressed = false;
    // Must come before FPressedCol is reset, because the repaint of the raised title needs the
    // column.
    TrackPressedTitle(-1, -1);
    if (FIndicatorTitle != nullptr) {
        FIndicatorTitle->SetDown(false);
    }
    FTracking = false;
    SetMouseCapture(false);
    FPressedCol = -1;
    FPressedDataCol = -1;
    FDataTracking = false;
    FDBGridKxState = dgsNormal;
}

void TCustomDBGridKx::CancelMode() {
    SetMouseCapture(false);
    EndRowPanelColumnMove(TShiftState{}, 0, false, 0);
    // Saved because StopTracking may set the state to dgsNormal, and the branches below must still
    // know which gesture was cancelled. The row panel's column move has its own ending and is
    // finished first.
    const TDBGridKxState State = FDBGridKxState;
    if (State == dgsGroupPanelTitleMoving) {
        FinishGroupPanelDrag(TShiftState{}, 0, false, 0);
    }
    TCustomDBAxisGridKx::CancelMode();
    FTraceSizingIndex = -1;
    StopTracking();
    if (State == dgsRowMoving) {
        EndRecordMoving(0, 0, false);
    } else if (State != dgsNormal) {
        SwitchGridTimer(false, 0);
    }
    // StopTracking returns early when nothing is tracked, so these are cleared here as well.
    FIndicatorPressed = false;
    FDataTracking = false;
    FSelecting = false;
    FDBGridKxState = dgsNormal;
}

// ---- wheel

bool TCustomDBGridKx::DoMouseWheelDown(TShiftState Shift, const TPoint& MousePos) {
    return ScrollOnWheelDown(Shift, MousePos);
}

bool TCustomDBGridKx::DoMouseWheelUp(TShiftState Shift, const TPoint& MousePos) {
    return ScrollOnWheelUp(Shift, MousePos);
}

// With a memory table and extended scrolling the plain wheel goes to the base grid's scrolling,
// and with Shift it moves the current record: by one, or by a page with Ctrl. Otherwise each turn
// moves one record. An event handler that answers true replaces the grid's own move.
bool TCustomDBGridKx::ScrollOnWheelDown(TShiftState Shift, const TPoint& MousePos) {
    if (IntMemTable() != nullptr && DataLink()->Active() && UseExtendedScrolling()) {
        if (!Shift.Contains(ssShift)) {
            return TCustomGridKx::ScrollOnWheelDown(Shift, MousePos);
        }
        if (FireMouseWheelDownEvent(Shift, MousePos)) {
            return false;
        }
        if (Shift.Contains(ssCtrl)) {
            MoveBy(MouseWheelPage(*this));
        } else if (!MoveGoesNowhere(1)) {
            DataLink()->DataSet()->Next();
        }
        return false;
    }
    if (!FireMouseWheelDownEvent(Shift, MousePos) && DataLink()->Active()) {
        MoveBy(1);
    }
    return true;
}

// Mirrors ScrollOnWheelDown with the opposite sign: a page of 5 rows becomes a move by -5, and the
// single step is Prior.
bool TCustomDBGridKx::ScrollOnWheelUp(TShiftState Shift, const TPoint& MousePos) {
    if (IntMemTable() != nullptr && DataLink()->Active() && UseExtendedScrolling()) {
        if (!Shift.Contains(ssShift)) {
            return TCustomGridKx::ScrollOnWheelUp(Shift, MousePos);
        }
        if (FireMouseWheelUpEvent(Shift, MousePos)) {
            return false;
        }
        if (Shift.Contains(ssCtrl)) {
            MoveBy(-MouseWheelPage(*this));
        } else if (!MoveGoesNowhere(-1)) {
            DataLink()->DataSet()->Prior();
        }
        return false;
    }
    if (!FireMouseWheelUpEvent(Shift, MousePos) && DataLink()->Active()) {
        MoveBy(-1);
    }
    return true;
}

} // namespace kx
