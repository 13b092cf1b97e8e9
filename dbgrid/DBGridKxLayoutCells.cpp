// DBGridKxLayoutCells.cpp: the rectangles inside the data grid's cells (data, editor, in-cell
// boxes) and the sizing hit tests and lines.
// The first visible column carries the row's indents: the grouping indent, the tree lines of a
// tree-view table (on the current row only, where their width is known) and the row detail strip.
// In the row panel each column's box and editor rectangle is its panel data cell.
#include "dbgrid/DBGridKx.h"

#include "axisgrid/CellBoxesKx.h"
#include "axisgrid/DBAxisGridDefaultsKx.h"
#include "axisgrid/DBGridKxGrouping.h"
#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKxParams.h"
#include "dbgrid/DBGridKxParts.h"

#include "gridbase/GridAppearanceKx.h"
#include "gridbase/GridAxisKx.h"
#include "gridbase/MemTableIntfKx.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/ScopeExit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kx {

namespace {

constexpr int CellsRowDetailStrip = 18;
constexpr int CellsTitleGrabZone = 7;

// Takes Width off the rectangle's reading-start side when the rest keeps some room.
void CellsNarrowStart(TRect& R, int Width, bool RightToLeft) {
    if (!RightToLeft) {
        if (R.Left + Width < R.Right) {
            R.Left += Width;
        }
        return;
    }
    if (R.Left < R.Right - Width) {
        R.Right -= Width;
    }
}

} // namespace

bool TCustomDBGridKx::IsFirstVisibleColumn(const TColumnKx* Column) const {
    return Column != nullptr && VisibleAxisBars().Count() > 0 && VisibleAxisBars().GetAxisBar(0) == Column;
}

TRect TCustomDBGridKx::CellDataRect(int ACol, int ARow) {
    TRect R = TCustomDBAxisGridKx::CellDataRect(ACol, ARow);
    const int DataCol = RawToDataColumn(ACol);
    if (DataCol < 0 || DataCol >= Columns()->Count() || ARow < 0 || ARow >= FullRowCount()) {
        return R;
    }
    TColumnKx* Column = Columns()->GetColumn(DataCol);
    TRect Bounds = CalcCellRectAbs(ACol, ARow);
    Bounds.Left += Column->GetCellEditorLeftMargin();
    Bounds.Right -= Column->GetCellEditorRightMargin();
    R.Left = std::max(R.Left, Bounds.Left);
    R.Right = std::min(R.Right, Bounds.Right);
    if (R.Right < R.Left) {
        R.Left = R.Right;
    }
    if (!IsFirstVisibleColumn(Column)) {
        return R;
    }
    const bool Rtl = UseRightToLeftAlignment();
    if (GroupingWorks() && FDataGrouping->ActiveGroupLevelsCount() > 0 && InstantReadRecordCount() > 0) {
        R.Left += FExtraFirstColumnWidth;
        if (ARow >= TopDataOffset() && GridLineParams()->DataHorzLines()) {
            R.Bottom -= GridLineWidth();
        }
    }
    if (UsesMemTable() && IntMemTable()->ViewIsTree() && ARow == Row()) {
        CellsNarrowStart(R, GetCellTreeElmentsAreaWidth(), Rtl);
    }
    if (FRowDetailPanel->Active()) {
        CellsNarrowStart(R, CellsRowDetailStrip, Rtl);
    }
    if (FRowDetailPanel->Visible() && ARow == Row() && ARow >= TopDataOffset()) {
        R.Bottom = std::min(R.Bottom, R.Top + GetDataRowHeight(ARow - TopDataOffset()));
    }
    return R;
}

// The editor and the cell buttons' drop-downs start after the tree lines and the grouping indent.
// With the row panel a cell at the panel's left edge under grouping takes the panel's data cell
// (DataCellLeft, DataCellWidth) for the editor and the cell buttons alike, as its in-cell boxes do:
// the indent is inside the placement already, so no second grouping shift.
TRect TCustomDBGridKx::CellEditRect(int ACol, int ARow, TAxisBarKx* Bar) {
    TRect R = TCustomDBAxisGridKx::CellEditRect(ACol, ARow, Bar);
    auto* Column = dynamic_cast<TColumnKx*>(Bar);
    if (FGridRowPanel->Active() && Column != nullptr) {
        const TColumnKxInRowPanelPlacement& P = Column->RowPlacement();
        // Right-to-left, the panel's cells are mirrored inside the grid cell.
        const int Left =
            UseRightToLeftAlignment() ? R.Right - P.DataCellLeft - P.DataCellWidth : R.Left + P.DataCellLeft;
        const int Top = R.Top + P.Top;
        return TRect{Left, Top, Left + P.DataCellWidth, Top + P.Height};
    }
    if (!IsFirstVisibleColumn(Column)) {
        return R;
    }
    if (UsesMemTable() && IntMemTable()->ViewIsTree() && ARow >= TopDataOffset()) {
        InstantReadRow(ARow - TopDataOffset(), [&] { R.Left += GetCellTreeElmentsAreaWidth(); });
    }
    if (GroupingWorks() && FDataGrouping->ActiveGroupLevelsCount() > 0 &&
        FDataGrouping->GroupDataTree()->FlatVisibleCount() > 0) {
        R.Left += FExtraFirstColumnWidth;
    }
    return R;
}

void TCustomDBGridKx::UpdatePlaceBoxListForCell(int ACol, int ARow, TInCellPlaceBoxKx* Box) {
    const int DataCol = RawToDataColumn(ACol);
    const int Top = TopDataOffset();
    const int FirstContraRow = RowCount();
    if (DataCol < 0 || DataCol >= Columns()->Count() || ARow < Top || ARow >= FirstContraRow) {
        return;
    }
    // The panel's box holds one child per column, hidden ones included, at the column's index.
    if (FGridRowPanel->Active()) {
        Box->Clear();
        for (int I = 0; I < Columns()->Count(); ++I) {
            TColumnKx* Column = Columns()->GetColumn(I);
            const TColumnKxInRowPanelPlacement& P = Column->RowPlacement();
            FillCellPlaceBox(ACol, ARow, TRect{0, 0, P.DataCellWidth, P.Height}, Column, Box->AddChild());
        }
        return;
    }
    TColumnKx* Column = Columns()->GetColumn(DataCol);
    TRect R{0, 0, GetColWidthAt(ACol), GetRowHeightAt(ARow)};
    ExcludeCellLines(ACol, ARow, R);
    if (FRowDetailPanel->Active() && FRowDetailPanel->Visible() && ARow == Row()) {
        R.Bottom -= FRowDetailPanel->Height();
    }
    if (IsFirstVisibleColumn(Column)) {
        if (UsesMemTable() && IntMemTable()->ViewIsTree()) {
            InstantReadRow(ARow - Top, [&] { R.Right -= GetCellTreeElmentsAreaWidth(); });
        }
        if (GroupingWorks() && FDataGrouping->ActiveGroupLevelsCount() > 0 &&
            FDataGrouping->GroupDataTree()->FlatVisibleCount() > 0) {
            R.Right -= FExtraFirstColumnWidth;
        }
        if (FRowDetailPanel->Active()) {
            R.Right -= CellsRowDetailStrip;
        }
    }
    FillCellPlaceBox(ACol, ARow, R, Column, Box);
}

// The row panel maps the point into the data cell under it and asks that column's box: a point
// relative to the panel when no column is named, else one relative to the named column's data cell
// (as a hint's cell rectangle gives it). Without the panel the base's box answers.
TInCellPlaceBoxKx* TCustomDBGridKx::PlaceBoxChildAt(int ACol, int ARow, TAxisBarKx* Bar, int X, int Y) {
    if (!FGridRowPanel->Active()) {
        return TCustomDBAxisGridKx::PlaceBoxChildAt(ACol, ARow, Bar, X, Y);
    }
    TInCellPlaceBoxKx* Box = PlaceBoxAtCell(ACol, ARow);
    TColumnKx* Column = dynamic_cast<TColumnKx*>(Bar);
    if (Column == nullptr) {
        Column = GetColumnInRowPanelAtPos(TPoint{X, Y}, false);
        if (Column != nullptr) {
            const TColumnKxInRowPanelPlacement& P = Column->RowPlacement();
            X = (UseRightToLeftAlignment() ? FGridMasterCellWidth - X : X) - P.DataCellLeft;
            Y -= P.Top;
        }
    }
    if (Box == nullptr || Column == nullptr || Column->Index() >= Box->ChildCount()) {
        return nullptr;
    }
    return Box->GetChildItem(Column->Index())->GetChildAtPos(X, Y);
}

// ---- sizing

void TCustomDBGridKx::CalcSizingStateAtPos(int X, int Y, int& Ofs, int& Pos, int& Index, TGridStateKx& State) {
    if (FGridRowPanel->Active() && CalcRowPanelSizingState(X, Y, Ofs, Pos, Index, State)) {
        return;
    }
    TCustomDBAxisGridKx::CalcSizingStateAtPos(X, Y, Ofs, Pos, Index, State);
    // The designer's sizing is narrower than the base's boost.
    if (ComponentState().Contains(csDesigning)) {
        const TGridOptionsKx Effective = EffectiveGridOptions();
        if ((State == gsColSizingKx && !Effective.Contains(goColSizingKx)) ||
            (State == gsRowSizingKx && !Effective.Contains(goRowSizingKx))) {
            State = gsNormalKx;
            Index = -1;
            return;
        }
    }
    if (State != gsRowSizingKx) {
        return;
    }
    int IndicatorRight = HorzAxis()->GridClientStart();
    for (int C = 0; C < FIndicatorOffset && C < FullColCount(); ++C) {
        IndicatorRight += GetColWidthAt(C);
    }
    const int P = UseRightToLeftAlignment() ? ClientWidth() - 1 - X : X;
    if (FGridRowPanel->Active() || P >= IndicatorRight) {
        State = gsNormalKx;
        Index = -1;
    }
}

// In the panel's title row a cell's right edge sizes its width and its bottom edge its lines; the
// index is the column's. Answers whether the point lies in the panel's title row at all.
bool TCustomDBGridKx::CalcRowPanelSizingState(int X, int Y, int& Ofs, int& Pos, int& Index, TGridStateKx& State) {
    const TGridOptionsKx Effective = EffectiveGridOptions();
    const bool ColSizing = Effective.Contains(goColSizingKx);
    const bool RowSizing = Effective.Contains(goRowSizingKx);
    const TGridCoord Cell = CellAtClientPoint(X, Y);
    if ((!ColSizing && !RowSizing) || !FOptions.Contains(dgTitles) || Cell.Y != 0 || Cell.X < GetFixedColCount()) {
        return false;
    }
    State = gsNormalKx;
    Index = -1;
    const TRect Title = CellRect(FirstDataRawColumn(), 0);
    const int PX = UseRightToLeftAlignment() ? Title.Right - 1 - X + Title.Left : X;
    for (int I = 0; I < Columns()->Count(); ++I) {
        TColumnKx* Column = Columns()->GetColumn(I);
        if (!Column->Visible()) {
            continue;
        }
        const TColumnKxInRowPanelPlacement& P = Column->RowPlacement();
        const TRect R{Title.Left + P.Left, Title.Top + P.Top, Title.Left + P.Left + P.Width,
                      Title.Top + P.Top + P.Height};
        if (ColSizing && Y >= R.Top && Y < R.Bottom && std::abs(PX - R.Right) <= 3) {
            State = gsColSizingKx;
            Pos = R.Right;
            Ofs = R.Right - PX;
            Index = I;
            return true;
        }
        if (RowSizing && PX >= R.Left && PX < R.Right && std::abs(Y - R.Bottom) <= 3) {
            State = gsRowSizingKx;
            Pos = R.Bottom;
            Ofs = R.Bottom - Y;
            Index = I;
            return true;
        }
    }
    return true;
}

// The release of a panel cell's sizing: its width follows the mouse's travel (snapped to another
// cell's right edge within 4 pixels), its lines the travel in whole lines. Without Shift the
// cells whose right edge (or last line) is the same follow by as much.
void TCustomDBGridKx::FinishRowPanelSizing(bool ColSizing, TShiftState Shift, int X, int Y) {
    const int Index = FRowPanelSizingIndex;
    FRowPanelSizingIndex = -1;
    if (Index < 0 || Index >= Columns()->Count()) {
        return;
    }
    TColumnKx* Sized = Columns()->GetColumn(Index);
    const bool Others = !Shift.Contains(ssShift);
    if (ColSizing) {
        const int Travel = UseRightToLeftAlignment() ? FRowPanelSizingDown.X - X : X - FRowPanelSizingDown.X;
        const int Left = Sized->RowPlacement().Left;
        const int OldRight = Left + Sized->Width();
        int NewWidth = Sized->Width() + Travel;
        for (int I = 0; I < Columns()->Count(); ++I) {
            TColumnKx* C = Columns()->GetColumn(I);
            const int Right = C->RowPlacement().Left + C->Width();
            if (C != Sized && C->Visible() && std::abs(Left + NewWidth - Right) <= 4) {
                NewWidth = Right - Left;
                break;
            }
        }
        if (NewWidth <= 1) {
            return;
        }
        const int Diff = NewWidth - Sized->Width();
        InColumnsUpdate([&] {
            for (int I = 0; Others && I < Columns()->Count(); ++I) {
                TColumnKx* C = Columns()->GetColumn(I);
                if (C != Sized && C->RowPlacement().Left + C->Width() == OldRight && C->Width() + Diff > 1) {
                    C->SetWidth(C->Width() + Diff);
                }
            }
            Sized->SetWidth(NewWidth);
        });
        return;
    }
    const int L = InRowPanelLineHeight();
    const int NewLines = static_cast<int>(
        std::lround(static_cast<double>(L * Sized->InRowLineHeight() + Y - FRowPanelSizingDown.Y) / L));
    if (NewLines <= 0) {
        return;
    }
    const int Diff = NewLines - Sized->InRowLineHeight();
    const int OldEnd = Sized->InRowLinePos() + Sized->InRowLineHeight();
    InColumnsUpdate([&] {
        for (int I = 0; Others && I < Columns()->Count(); ++I) {
            TColumnKx* C = Columns()->GetColumn(I);
            if (C != Sized && C->InRowLinePos() + C->InRowLineHeight() == OldEnd && C->InRowLineHeight() + Diff > 0) {
                C->SetInRowLineHeight(C->InRowLineHeight() + Diff);
            }
        }
        Sized->SetInRowLineHeight(NewLines);
    });
}

// The cell grows until its right edge meets the nearest cell starting right of it on any of its
// lines (leaving that cell's line), or the panel's right edge when none does.
void TCustomDBGridKx::FitRowPanelCellWidth(int Index) {
    if (Index < 0 || Index >= Columns()->Count()) {
        return;
    }
    TColumnKx* Sized = Columns()->GetColumn(Index);
    const TColumnKxInRowPanelPlacement& P = Sized->RowPlacement();
    const int Right = P.Left + Sized->Width();
    const int FirstLine = Sized->InRowLinePos();
    const int LastLine = FirstLine + Sized->InRowLineHeight() - 1;
    int Target = FGridMasterCellWidth;
    bool ByCell = false;
    for (int I = 0; I < Columns()->Count(); ++I) {
        TColumnKx* C = Columns()->GetColumn(I);
        const int Left = C->RowPlacement().Left;
        const bool SharesLine =
            C->InRowLinePos() <= LastLine && C->InRowLinePos() + C->InRowLineHeight() - 1 >= FirstLine;
        if (C != Sized && C->Visible() && SharesLine && Left >= Right && (!ByCell || Left < Target)) {
            Target = Left;
            ByCell = true;
        }
    }
    const int NewWidth = Target - P.Left - (ByCell ? VertLineWidth() : 0);
    if (NewWidth > 1 && NewWidth != Sized->Width()) {
        Sized->SetWidth(NewWidth);
    }
}

// The frozen columns' right lines in the title rows; a zone of 7 pixels centred on a thin line,
// or the line itself from 7 pixels on.
bool TCustomDBGridKx::CalcTitleColSizingState(int X, int Y, int& Ofs, int& Pos, int& Index) {
    if (!TCustomGridKx::Options().Contains(goColSizingKx)) {
        return false;
    }
    if (UseRightToLeftAlignment()) {
        X = ClientWidth() - 1 - X;
    }
    if (Y >= OutBoundaryData()->TopIndent() + SumRowHeights(0, TopDataOffset())) {
        return false;
    }
    const int Line = GridLineWidth();
    const int Zone = std::max(Line, CellsTitleGrabZone);
    const int Lead = Line >= CellsTitleGrabZone ? 0 : (CellsTitleGrabZone - Line) / 2;
    const int Boundary = HorzAxis()->GridClientStop();
    int Right = HorzAxis()->GridClientStart();
    for (int C = 0; C < FIndicatorOffset && C < FullColCount(); ++C) {
        Right += GetColWidthAt(C);
    }
    int Stopped = -1;
    for (int C = FIndicatorOffset; C < GetFixedColCount(); ++C) {
        const int Width = GetColWidthAt(C);
        Right += Width;
        if (Right > Boundary) {
            Stopped = C;
            break;
        }
        const int ZoneStart = Right - Line - Lead;
        if (Width > 0 && X >= ZoneStart && X < ZoneStart + Zone) {
            Pos = Right;
            Ofs = Pos - X;
            Index = C;
            return true;
        }
    }
    if (Stopped < 0 || Boundary != ClientWidth() || Line >= CellsTitleGrabZone) {
        return false;
    }
    if (X >= Boundary - Lead && X <= Boundary) {
        Pos = Boundary;
        Ofs = Pos - X;
        Index = Stopped;
        return true;
    }
    return false;
}

void TCustomDBGridKx::DrawSizingLine(int Extent) {
    TCanvas& C = *Canvas();
    TPen* Pen = C.Pen();
    const TColor OldColor = Pen->Color();
    const TPenStyle OldStyle = Pen->Style();
    const TPenMode OldMode = Pen->Mode();
    const int OldWidth = Pen->Width();
    TScopeExit Restore([&] {
        Pen->SetColor(OldColor);
        Pen->SetStyle(OldStyle);
        Pen->SetMode(OldMode);
        Pen->SetWidth(OldWidth);
    });
    Pen->SetStyle(psDot);
    Pen->SetMode(pmXor);
    Pen->SetWidth(1);
    const int At = SizingPos();
    if (GridState() == gsRowSizingKx) {
        C.MoveTo(0, At);
        C.LineTo(Extent, At);
        return;
    }
    C.MoveTo(At, 0);
    C.LineTo(At, Extent);
}

void TCustomDBGridKx::DrawSizingLines() {
    if (GridState() == gsColSizingKx && FOptionsKx.Contains(dghTraceColSizing)) {
        return;
    }
    TCustomDBAxisGridKx::DrawSizingLines();
}

} // namespace kx
