// DBGridKxRowPanelMove.cpp: the row panel under the mouse: the panel cell a press or a click is
// in, a press on a panel cell's title, its click, and moving the cell by dragging its title to
// another place in the panel.
// The drag shows the shared drag box under the mouse and the shared move line after the target
// cell on the target line; the drop gives the moved column the target line and an index right
// after the cells that end within the target's right edge, so the layout puts it after the target.
#include "dbgrid/DBGridKx.h"

#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKxParts.h"
#include "gridbase/GridAxisKx.h"
#include "gridbase/GridToolWindowsKx.h"
#include "platform/db/DataLink.h"

#include <algorithm>
#include <cstdlib>

namespace kx {

namespace {

constexpr int RowPanelMoveThreshold = 3;
constexpr Cardinal RowPanelMoveScrollInterval = 60;

} // namespace

TRect TCustomDBGridKx::RowPanelCellRect(int GridRow, int Index) {
    const TRect Row = CellRectAbs(FirstDataRawColumn(), GridRow, false);
    if (Index < 0 || Index >= Columns()->Count()) {
        return TRect{Row.Left, Row.Top, Row.Left, Row.Top};
    }
    const TColumnKxInRowPanelPlacement& P = Columns()->GetColumn(Index)->RowPlacement();
    // Right-to-left, the panel's cells are mirrored inside the grid cell.
    const int Left = UseRightToLeftAlignment() ? Row.Right - P.Left - P.Width : Row.Left + P.Left;
    return TRect{Left, Row.Top + P.Top, Left + P.Width, Row.Top + P.Top + P.Height};
}

// ---- press and click

bool TCustomDBGridKx::RowPanelTitlePress(const TGridCoord& Cell, TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Button != mbLeft || Cell.Y != 0 || Cell.X < FIndicatorOffset) {
        return false;
    }
    const TRect Title = CellRectAbs(FirstDataRawColumn(), 0, false);
    TColumnKx* Column = GetColumnInRowPanelAtPos(TPoint{X - Title.Left, Y - Title.Top}, true);
    // The base's own column moving would move the panel's grid column: the panel keeps the press.
    if (Column != nullptr && MouseCapture()) {
        bool Enabled = Column->Title()->TitleButton();
        if (Enabled) {
            CheckTitleButton(Column->Index(), Enabled);
        }
        FRowPanelTitleButton = Enabled;
        FTracking = true;
        FPressedCol = Cell.X;
        FPressedDataCol = Column->Index();
        if (Enabled) {
            TrackPressedTitle(X, Y);
        }
    }
    WriteTypedValueBeforePress();
    TCustomControlKx::MouseDown(Button, Shift, X, Y);
    return true;
}

TColumnKx* TCustomDBGridKx::RowPanelTitleClickColumn(int X, int Y) {
    if (!FRowPanelTitleButton || FPressedDataCol < 0 || FPressedDataCol >= Columns()->Count()) {
        return nullptr;
    }
    const TRect Title = CellRectAbs(FirstDataRawColumn(), 0, false);
    TColumnKx* Column = GetColumnInRowPanelAtPos(TPoint{X - Title.Left, Y - Title.Top}, true);
    return Column != nullptr && Column->Index() == FPressedDataCol ? Column : nullptr;
}

TColumnKx* TCustomDBGridKx::RowPanelColumnAtPoint(const TGridCoord& Cell, int X, int Y) {
    if (Cell.X < FIndicatorOffset || Cell.Y < 0) {
        return nullptr;
    }
    const TRect Panel = CellRectAbs(FirstDataRawColumn(), Cell.Y, false);
    return GetColumnInRowPanelAtPos(TPoint{X - Panel.Left, Y - Panel.Top}, Cell.Y < TopDataOffset());
}

TColumnKx* TCustomDBGridKx::ValueCellColumnAt(const TGridCoord& Cell, int X, int Y) {
    return FGridRowPanel->Active() ? RowPanelColumnAtPoint(Cell, X, Y) : DataColumnAt(Cell.X);
}

// ---- the drag

void TCustomDBGridKx::StartRowPanelColumnMove(TShiftState /*Shift*/, int X, int Index, int Y) {
    if (Index < 0 || Index >= Columns()->Count()) {
        return;
    }
    FGridState = gsColMovingKx;
    FRowPanelMoveIndex = Index;
    FRowPanelMoveTarget = Index;
    FRowPanelMoveLine = Columns()->GetColumn(Index)->InRowLinePos();
    const TRect Cell = RowPanelCellRect(0, Index);
    FRowPanelMoveOffset = TPoint{Cell.Left - X, Cell.Top - Y};
    DrawRowPanelMoveMarker();
    SharedGridDragBox()->StartShow(this, Cell.TopLeft(), std::max(Cell.Width(), 1), std::max(Cell.Height(), 1));
    SwitchGridTimer(true, RowPanelMoveScrollInterval);
}

void TCustomDBGridKx::TrackRowPanelColumnMove(TShiftState /*Shift*/, int X, int Y) {
    if (FRowPanelMoveIndex < 0) {
        return;
    }
    const bool Rtl = UseRightToLeftAlignment();
    TGridAxisDataKx* Axis = HorzAxis();
    const int AlongX = Rtl ? ClientWidth() - 1 - X : X;
    const int Step = std::max(1, Axis->GetScrollStep() / 2);
    if (AlongX < Axis->FixedBoundary()) {
        SetHorzScrollPos(Axis->CheckRolStartVisPos(GetHorzScrollPos() - Step));
    } else if (AlongX >= Axis->GridClientStop()) {
        SetHorzScrollPos(Axis->CheckRolStartVisPos(GetHorzScrollPos() + Step));
    }
    const TRect Row = CellRectAbs(FirstDataRawColumn(), 0, false);
    const int LineHeight = std::max(InRowPanelLineHeight(), 1);
    const int Line = std::clamp((Y + FRowPanelMoveOffset.Y - Row.Top) / LineHeight, 0,
                                std::max(FGridMasterCellHeight / LineHeight, 0));
    const int MouseX = Rtl ? Row.Right - X : X - Row.Left;
    int Target = -1;
    int TargetRight = 0;
    for (int I = 0; I < Columns()->Count(); ++I) {
        TColumnKx* C = Columns()->GetColumn(I);
        const TColumnKxInRowPanelPlacement& P = C->RowPlacement();
        const bool Covers = C->InRowLinePos() <= Line && Line < C->InRowLinePos() + C->InRowLineHeight();
        const int Right = P.Left + P.Width;
        if (C->Visible() && Covers && Right <= MouseX && (Target < 0 || Right > TargetRight)) {
            Target = I;
            TargetRight = Right;
        }
    }
    if (Target >= 0 && (Target != FRowPanelMoveTarget || Line != FRowPanelMoveLine)) {
        FRowPanelMoveTarget = Target;
        FRowPanelMoveLine = Line;
        DrawRowPanelMoveMarker();
    }
    TGridDragBoxKx* Box = SharedGridDragBox();
    if (Box->Visible()) {
        Box->MoveToFor(this, TPoint{X + FRowPanelMoveOffset.X, Y + FRowPanelMoveOffset.Y});
    }
}

// A vertical mark one panel line high on the target cell's far edge, at the target line.
void TCustomDBGridKx::DrawRowPanelMoveMarker() {
    if (!HandleAllocated() || FRowPanelMoveTarget < 0) {
        return;
    }
    const TRect Cell = RowPanelCellRect(0, FRowPanelMoveTarget);
    const TRect Row = CellRectAbs(FirstDataRawColumn(), 0, false);
    const int Pitch = InRowPanelLineHeight() + HorzLineWidth();
    const TPoint At{UseRightToLeftAlignment() ? Cell.Left : Cell.Right,
                    static_cast<int>(Row.Top) + FRowPanelMoveLine * Pitch};
    TGridMoveLineKx* Marker = SharedGridMoveLine();
    if (Marker->Visible()) {
        Marker->MoveToFor(this, At);
    } else {
        Marker->StartShow(this, At, true, std::max(InRowPanelLineHeight(), 1), nullptr);
    }
}

void TCustomDBGridKx::EndRowPanelColumnMove(TShiftState /*Shift*/, int /*X*/, bool Drop, int /*Y*/) {
    if (FRowPanelMoveIndex < 0) {
        return;
    }
    const int Moved = FRowPanelMoveIndex;
    const int Target = FRowPanelMoveTarget;
    const int Line = FRowPanelMoveLine;
    FRowPanelMoveIndex = -1;
    FRowPanelMoveTarget = -1;
    SwitchGridTimer(false, 0);
    for (TGridDragWinKx* Win :
         {static_cast<TGridDragWinKx*>(SharedGridDragBox()), static_cast<TGridDragWinKx*>(SharedGridMoveLine())}) {
        if (Win->Visible()) {
            Win->Hide();
        }
    }
    FGridState = gsNormalKx;
    TDBGridColumnsKx* Cols = Columns();
    if (!Drop || Target == Moved || Target < 0 || Moved >= Cols->Count() || Target >= Cols->Count()) {
        Invalidate();
        return;
    }
    TColumnKx* MovedColumn = Cols->GetColumn(Moved);
    const TColumnKxInRowPanelPlacement& T = Cols->GetColumn(Target)->RowPlacement();
    const int TargetRight = T.Left + T.Width;
    // The placements are read before any of them is laid out again.
    TColumnKx* After = Cols->GetColumn(Target);
    for (int I = 0; I < Cols->Count(); ++I) {
        TColumnKx* C = Cols->GetColumn(I);
        if (C != MovedColumn && C->RowPlacement().Left + C->RowPlacement().Width <= TargetRight) {
            After = C;
        }
    }
    const int To =
        std::min(MovedColumn->Index() > After->Index() ? After->Index() + 1 : After->Index(), Cols->Count() - 1);
    InColumnsUpdate([&] {
        MovedColumn->SetInRowLinePos(Line);
        if (MovedColumn->Index() != To) {
            MovedColumn->SetIndex(To);
        }
    });
    Invalidate();
}

} // namespace kx
