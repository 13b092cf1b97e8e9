// DBGridKxGestures.cpp: the data grid's drag gestures once a press started them: traced column
// sizing, a column moved by the base grid, records moved in the indicator column, and the timer
// that scrolls while a gesture holds the mouse past the data area.
//
// Records of a tree-view table move at their own level only: the drop line's levels are left
// out. Dragging records out of the grid needs a drag manager, which the platform has not.
#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKx.h"
#include "dbgrid/DBGridKxParts.h"
#include "dbgrid/DBGridKxSelection.h"
#include "gridbase/GridToolWindowsKx.h"
#include "gridbase/KxLibVCL.h"
#include "gridbase/MemTableIntfKx.h"
#include "platform/db/DataSet.h"

namespace kx {

namespace {

// Turns mouse positions into column widths, column order and record moves. A record move runs in a
// fixed order: StartRecordMoving saves the source row and bookmark and sets dgsRowMoving,
// TrackRecordMoving shifts the destination, and EndRecordMoving clears that state and performs the
// drop. The timer feeds the same tracking method, so scrolling continues while the mouse rests
// outside the data area. Trial and real moves share MoveRecordsTo and differ only in CheckOnly, so
// a drop meets the same handler that accepted the destination.
constexpr Cardinal GestureRecordMoveInterval = 60;

} // namespace

// ---- column sizing traced live

void TCustomDBGridKx::TracedColSizingMove(int X) {
    const int Index = FTraceSizingIndex;
    if (Index < 0 || Index >= FullColCount()) {
        return;
    }
    // FTraceSizingOfs corrects the mouse position to the column's edge, and the width is measured
    // from FTraceSizingStart. Dragging left of the start still leaves one pixel.
    const int Pos = FTraceSizingOfs + X;
    const int Width = std::max(Pos - FTraceSizingStart, 1);
    // With auto-fitted widths the edge must leave a pixel for each column from Index on: with a
    // client width of 400, Index 2 and 6 columns, Pos has to stay below 396.
    if (!AutoFitColWidths() || Pos < ClientWidth() + Index - FullColCount()) {
        SetColWidthAt(Index, Width);
    }
}

// ---- column moving

void TCustomDBGridKx::HandleColMoved(int FromIndex, int ToIndex) {
    TCustomDBAxisGridKx::HandleColMoved(FromIndex, ToIndex);
    // The base grid counts the indicator columns, the Columns collection does not. With one
    // indicator column, grid column 3 is item 2.
    const int From = FromIndex - FIndicatorOffset;
    const int To = ToIndex - FIndicatorOffset;
    TDBGridColumnsKx* Cols = Columns();
    if (From == To || From < 0 || To < 0 || From >= Cols->Count() || To >= Cols->Count()) {
        return;
    }
    // The collection is reordered before the event fires, so a handler finds the column already at
    // To.
    Cols->GetColumn(From)->SetIndex(To);
    if (OnColumnMoved) {
        OnColumnMoved(this, From, To);
    }
}

// ---- record moving

bool TCustomDBGridKx::StartRecordMoving(int X, int Y, bool TestOnly) {
    if (!DataLink()->Active() || !FOptionsKx.Contains(dghRecordMoving)) {
        return false;
    }
    const TGridCoord Cell = MouseCoord(X, Y);
    const int DataRow = Cell.Y - TopDataOffset();
    // Only a press in the indicator columns and on a data row can start the move.
    if (Cell.X < 0 || Cell.X >= FIndicatorOffset || DataRow < 0 || DataRow >= DataRowCount()) {
        return false;
    }
    TDataSet* DS = DataLink()->DataSet();
    if (DS->IsEmpty() || FStartShiftState.Contains(ssCtrl)) {
        return false;
    }
    TBookmark Bookmark;
    // The bookmark is read at the pressed row, which need not be the active record.
    InstantReadRow(DataRow, [&] { Bookmark = DS->GetBookmark(); });
    if (SelectionTypeAllowed(gstRecordBookmarks)) {
        // Where record selection is allowed, the pressed record must already be selected; Shift
        // and Alt are left to selecting.
        if (FBookmarks->IndexOf(Bookmark) < 0 || FStartShiftState.Contains(ssShift) ||
            FStartShiftState.Contains(ssAlt)) {
            return false;
        }
    }
    // A test ends here, before any handler is asked or any gesture state changes.
    if (TestOnly) {
        return true;
    }
    int Sour = Cell.Y;
    int Dest = Cell.Y;
    if (!CanStartRecordMoving(Sour, Dest, TPoint{X, Y})) {
        return false;
    }
    FMoveRowSour = Cell.Y;
    FMoveRowDest = Cell.Y;
    FMoveRowSourLevel = -1;
    FMoveRowDestLevel = -1;
    // The bookmark identifies the record even after scrolling has put another one in the source
    // row.
    FMoveBookmarkSour = Bookmark;
    FDBGridKxState = dgsRowMoving;
    Invalidate();
    FMoveRowLeftBounds = RecordMoveLineLeft(Cell.Y, TPoint{X, Y}, FMoveRowDestLevel);
    DrawRecordMoveLine();
    SwitchGridTimer(true, GestureRecordMoveInterval);
    FTracking = true;
    return true;
}

// The line starts right of the indicator columns whatever the row or point, and Level is reported
// as -1, meaning no tree level.
int TCustomDBGridKx::RecordMoveLineLeft(int Row, const TPoint& P, int& Level) {
    Level = -1;
    int Left = HorzAxis()->GridClientStart();
    for (int C = 0; C < FIndicatorOffset && C < FullColCount(); ++C) {
        Left += GetColWidthAt(C);
    }
    return Left;
}

// The line lies on the destination's bottom edge when it comes after the source, else on its top.
void TCustomDBGridKx::DrawRecordMoveLine() {
    if (!HandleAllocated() || FMoveRowDest < 0) {
        return;
    }
    const TRect R = CalcCellRect(0, FMoveRowDest);
    const int Edge = FMoveRowDest > FMoveRowSour ? R.Bottom : R.Top;
    const int Left = FMoveRowLeftBounds;
    SharedGridMoveLine()->StartShow(this, TPoint{Left, Edge}, false, std::max(ClientWidth() - Left, 1), nullptr);
}

void TCustomDBGridKx::HideRecordMoveLine() {
    TGridMoveLineKx* Line = SharedGridMoveLine();
    if (Line->Visible()) {
        Line->Hide();
    }
}

// Called from the timer as well as with new mouse positions, so each call outside the data area
// scrolls by one more step.
void TCustomDBGridKx::TrackRecordMoving(int X, int Row, const TPoint& P) {
    if (FDBGridKxState != dgsRowMoving || !DataLink()->Active()) {
        return;
    }
    const TRect Area = CalcCellRangeRect(DataBox(), true);
    const int First = TopDataOffset();
    TGridAxisDataKx& Axis = *VertAxis();
    int Dest = Row;
    const bool Above = P.Y < Area.Top;
    // A row of -1 means the point hit no cell. It counts as below only because Above is tested
    // first.
    const bool Below = P.Y >= Area.Bottom || Row < 0;
    if (IntMemTable() != nullptr) {
        if (Above) {
            if (Axis.RolStartVisCel() > 0) {
                Axis.SafeSetRolStartVisCel(Axis.RolStartVisCel() - 1, sstByCellKx);
            }
            Dest = std::max(Axis.StartVisCel(), First);
        } else if (Below) {
            Axis.SafeSetRolStartVisCel(Axis.RolStartVisCel() + 1, sstByCellKx);
            Dest = std::min(LastFullVisibleRow(), First + DataRowCount() - 1);
        }
    } else if (Above || Below) {
        // The record window moves one record past its edge; the line hides meanwhile.
        HideRecordMoveLine();
        TGridDataLinkKx* Link = DataLink();
        if (Below) {
            // The active record first goes to the window's last row, so that the next step
            // scrolls. With 10 records in the window and record 3 active, it moves by 6 and then
            // by 1.
            MoveBy(Link->RecordCount() - 1 - Link->ActiveRecord());
            MoveBy(1);
            Dest = First + DataRowCount() - 1;
        } else {
            MoveBy(-Link->ActiveRecord());
            MoveBy(-1);
            Dest = First;
        }
        Invalidate();
    }
    if (Dest < First || Dest == FMoveRowDest) {
        return;
    }
    int Level = -1;
    const int Left = RecordMoveLineLeft(Dest, P, Level);
    // A destination refused by the trial run leaves the previous one, and its line, in force.
    if (!MoveRecordsTo(Dest - First, Level, true)) {
        return;
    }
    FMoveRowDest = Dest;
    FMoveRowDestLevel = Level;
    FMoveRowLeftBounds = Left;
    DrawRecordMoveLine();
}

void TCustomDBGridKx::EndRecordMoving(int X, int Y, bool Drop) {
    SwitchGridTimer(false, 0);
    HideRecordMoveLine();
    FDBGridKxState = dgsNormal;
    int From = FMoveRowSour;
    int To = FMoveRowDest;
    // Must be worked out before the fields are reset below. A drop on the source row at the same
    // level moves nothing.
    const bool Moved = FMoveRowDest != FMoveRowSour || FMoveRowDestLevel != FMoveRowSourLevel;
    const int DestRow = FMoveRowDest;
    FMoveRowSour = -1;
    FMoveRowDest = -1;
    Invalidate();
    // The gesture is already over when handlers run here, so they see the normal grid state;
    // DestRow still holds the row cleared above.
    if (Drop && Moved && DestRow >= TopDataOffset() && CanFinishMove(From, To, TPoint{X, Y})) {
        MoveRecordsTo(DestRow - TopDataOffset(), FMoveRowDestLevel, false);
    }
}

// A non-empty selection moves as a whole. Otherwise a temporary list carries just the pressed
// record's bookmark and is freed on return.
bool TCustomDBGridKx::MoveRecordsTo(int DataRow, int TreeLevel, bool CheckOnly) {
    const int ToRecNo = DataRowToRecNo(DataRow);
    if (FBookmarks->Count() > 0) {
        return FireMoveRecords(FBookmarks, ToRecNo, CheckOnly, TreeLevel);
    }
    TOwnedPtr<TBookmarkListKx> Single(New<TBookmarkListKx>(static_cast<TCustomDBGridKx*>(nullptr)));
    Single->AppendItem(FMoveBookmarkSour);
    return FireMoveRecords(Single.get(), ToRecNo, CheckOnly, TreeLevel);
}

// An assigned OnMoveRecords replaces the default move entirely, trial runs included. The event
// takes TreeLevel before CheckOnly, the reverse of this method's parameters.
bool TCustomDBGridKx::FireMoveRecords(TBookmarkListKx* BookmarkList, int ToRecNo, bool CheckOnly, int TreeLevel) {
    if (OnMoveRecords) {
        return OnMoveRecords(this, BookmarkList, ToRecNo, TreeLevel, CheckOnly);
    }
    return DefaultMoveDataRows(BookmarkList, ToRecNo, TreeLevel, CheckOnly);
}

bool TCustomDBGridKx::DefaultMoveDataRows(TBMListKx* BookmarkList, int ToRecNo, int TreeLevel, bool CheckOnly) {
    // A memory table moves its records itself; other datasets go through FCenter, and without one
    // the move is refused.
    if (IMemTableKx* Table = IntMemTable()) {
        return Table->MoveRecords(BookmarkList, ToRecNo, TreeLevel, CheckOnly);
    }
    if (FCenter == nullptr || DataLink()->DataSource() == nullptr || DataLink()->DataSet() == nullptr) {
        return false;
    }
    TDataSet* DS = DataLink()->DataSet();
    const int MiddleRow = std::max(DataRowCount() / 2, 0);
    // The record in the middle row is noted before the move and made current again afterwards,
    // which keeps the view near its place. With 9 data rows that is row 4.
    const int ViewRecNo = DataRowToRecNo(MiddleRow);
    const bool Result = FCenter->MoveDataRows(this, BookmarkList, ToRecNo, TreeLevel, CheckOnly);
    if (!CheckOnly && ViewRecNo > 0 && DS->Active()) {
        DS->SetRecNo(ViewRecNo);
    }
    return Result;
}

// ---- the timer while a gesture holds the mouse

void TCustomDBGridKx::AutoScrollWhileDragging(TObject* Sender) {
    const TPoint P = ScreenToClient(CursorPosOrZero());
    // The tests go from selecting to row moving to the row panel, and the first match ends the
    // call; the base grid gets what remains.
    if (FIndicatorPressed || FDataTracking || FDBGridKxState == dgsColSelecting) {
        SelectionAutoScroll(P, FDBGridKxState == dgsColSelecting, FDBGridKxState == dgsRectSelecting);
        return;
    }
    if (FDBGridKxState == dgsRowMoving) {
        TrackRecordMoving(P.X, MouseCoord(P.X, P.Y).Y, P);
        return;
    }
    if (RowPanelColumnMoving()) {
        TrackRowPanelColumnMove(KeyboardStateToShiftState(), P.X, P.Y);
        return;
    }
    TCustomDBAxisGridKx::AutoScrollWhileDragging(Sender);
}

} // namespace kx
