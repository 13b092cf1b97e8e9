// DBGridKxEditPanel.cpp: the cell editor inside the row panel. The grid's current cell is the
// whole panel, so the editor remembers the panel column and the grid row it was loaded for and
// lies over that column's data cell rather than over the grid cell.
#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKx.h"
#include "dbgrid/DBGridKxEdit.h"
#include "dbgrid/DBGridKxParts.h"

#include "gridbase/GridAxisKx.h"
#include "platform/ui/Messages.h"

#include <algorithm>

namespace kx {

namespace {

constexpr int EditPanelDetailSignWidth = 18;

} // namespace

// A plain window invalidation: the grid part under the editor is a panel cell the grid repaints
// whole with its row, so the base's repaint of the grid under the editor's bounds is not wanted.
void TDBGridInplaceEdit::Invalidate() {
    TCustomDBGridKx* G = DBGrid();
    if (G != nullptr && G->RowPanel()->Active()) {
        Perform(CM_INVALIDATE, 0, 0);
        return;
    }
    TDBAxisGridInplaceEdit::Invalidate();
}

void TCustomDBGridKx::ShowCellEditor() {
    if (FilterEditMode()) {
        SetFilterEditMode(false);
    }
    if (FGridRowPanel->Active()) {
        ScrollRowPanelCellIntoView(FInRowPanelCol);
    }
    TCustomDBAxisGridKx::ShowCellEditor();
}

void TCustomDBGridKx::HideCellEditor() {
    TCustomDBAxisGridKx::HideCellEditor();
    if (FGridRowPanel->Active()) {
        if (HandleAllocated() && Row() < FullRowCount()) {
            InvalidateVisibleRow(Row());
        }
        ForgetPanelEditorCell();
    }
}

void TCustomDBGridKx::ResetInplaceEditor() {
    ForgetPanelEditorCell();
    TCustomDBAxisGridKx::ResetInplaceEditor();
}

void TCustomDBGridKx::ForgetPanelEditorCell() {
    FInplaceColInRowPanel = -1;
    FInplaceRowInPanel = -1;
}

void TCustomDBGridKx::FlushEditorText(bool Flag) {
    if (!FGridRowPanel->Active()) {
        TCustomDBAxisGridKx::FlushEditorText(Flag);
        return;
    }
    if (FInplaceColInRowPanel != -1 && FInplaceRowInPanel != -1 && InplaceEditor() != nullptr) {
        SetCellEditText(Col(), FInplaceRowInPanel, InplaceEditor()->Text());
    }
}

void TCustomDBGridKx::UpdateCellEditor() {
    if (LockEditorCount() > 0) {
        return;
    }
    if (!FGridRowPanel->Active()) {
        TCustomDBAxisGridKx::UpdateCellEditor();
        return;
    }
    if (!EditorCanBeShown() || FInRowPanelCol < 0 || FInRowPanelCol >= Columns()->Count()) {
        HideInplaceEditor();
        return;
    }
    bool Load = EnsureInplaceEditor();
    if (!Load && (FInRowPanelCol != FInplaceColInRowPanel || Row() != FInplaceRowInPanel)) {
        HideInplaceEditor();
        Load = true;
    }
    if (Load) {
        FInplaceColInRowPanel = FInRowPanelCol;
        FInplaceRowInPanel = Row();
        InplaceEditor()->LoadCellContents();
        InplaceEditor()->SelectAll();
    }
    if (EditorCanBeShown()) {
        InplaceEditor()->Move(RowPanelEditorRect());
    }
}

// The current panel column's data cell, less the column's editor margins and, on the first
// visible column with the detail panel on, the room of the detail panel's sign.
TRect TCustomDBGridKx::RowPanelEditorRect() {
    TColumnKx* Column = Columns()->GetColumn(FInRowPanelCol);
    TRect R = CellEditRect(Col(), Row(), Column);
    R.Left += Column->GetCellEditorLeftMargin();
    R.Right -= Column->GetCellEditorRightMargin();
    if (FRowDetailPanel->Active() && IsFirstVisibleColumn(Column) && R.Left + EditPanelDetailSignWidth < R.Right) {
        if (UseRightToLeftAlignment()) {
            R.Right -= EditPanelDetailSignWidth;
        } else {
            R.Left += EditPanelDetailSignWidth;
        }
    }
    if (R.Right < R.Left) {
        R.Left = R.Right;
    }
    const int Boundary = VertAxis()->FixedBoundary();
    if (Row() >= VertAxis()->FixedCelCount() && R.Top < Boundary) {
        R.Top = Boundary;
    }
    return R;
}

// ---- the filter row

TRect TCustomDBGridKx::RowPanelFilterCellRect(int DataCol) {
    const int FilterRow = TopDataOffset() - 1;
    const TRect Row = CellRectAbs(FirstDataRawColumn(), FilterRow, false);
    TRect R = RowPanelCellRect(FilterRow, DataCol);
    R.Top = std::min(R.Top, Row.Bottom);
    R.Bottom = std::min(R.Bottom, Row.Bottom);
    return R;
}

int TCustomDBGridKx::RowPanelFilterColumnAt(int X, int Y) {
    const int FilterRow = TopDataOffset() - 1;
    const TRect Shown = CellRect(FirstDataRawColumn(), FilterRow, false);
    if (X < Shown.Left || X >= Shown.Right || Y < Shown.Top || Y >= Shown.Bottom) {
        return -1;
    }
    const TRect Row = CellRectAbs(FirstDataRawColumn(), FilterRow, false);
    TColumnKx* Column = GetColumnInRowPanelAtPos(TPoint{X - Row.Left, Y - Row.Top}, true);
    return Column != nullptr ? Column->Index() : -1;
}

} // namespace kx
