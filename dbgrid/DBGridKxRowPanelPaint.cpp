// DBGridKxRowPanelPaint.cpp: painting one row of the row panel: the title row with the titles,
// a data row with the record's cells and a footer row with the footers, each cell at its
// placement moved to the row's origin and painted by the grid's own cell painters.
// The grid draws the lines around the whole row; the lines between the cells inside it are drawn
// here, under and right of every cell that does not reach the row's edge.
#include "dbgrid/DBGridKx.h"

#include "axisgrid/DBGridKxGrouping.h"
#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKxParams.h"
#include "dbgrid/DBGridKxParts.h"
#include "gridbase/ToolCtrlsKx.h"
#include "platform/graphics/Canvas.h"

namespace kx {

namespace {

// Placements are relative to the panel, so the row's origin is added here: a placement at 60, 21
// sized 40 by 20 in a row starting at 10, 100 becomes 70..110 by 121..141.
TRect RowPanelCellAt(const TRect& Row, int Left, int Top, int Width, int Height) {
    return TRect{Row.Left + Left, Row.Top + Top, Row.Left + Left + Width, Row.Top + Top + Height};
}

} // namespace

void TCustomDBGridKx::RowPanelCellLines(const TRect& Cell, const TRect& Row, TColor LineColor) {
    TCanvas* C = Canvas();
    C->Brush()->SetColor(LineColor);
    if (FOptions.Contains(dgRowLines) && Cell.Bottom < Row.Bottom) {
        C->FillRect(TRect{Cell.Left, Cell.Bottom, Cell.Right + 1, Cell.Bottom + GridLineWidth()});
    }
    if (FOptions.Contains(dgColLines) && Cell.Right < Row.Right) {
        C->FillRect(TRect{Cell.Right, Cell.Top, Cell.Right + GridLineWidth(), Cell.Bottom + 1});
    }
}

// AState describes the whole grid cell, which holds the entire panel, so the marks are rebuilt for
// the single column I. With MarkCurrent false, gdCurrent stays as it came in AState.
TGridDrawState TCustomDBGridKx::RowPanelCellState(TGridDrawState AState, int ARow, int I, bool MarkCurrent) {
    const bool Current = ARow == Row();
    const bool Selected = I == FInRowPanelCol;
    // Left in, these three would mark every cell of the row alike.
    TGridDrawState State = AState - TGridDrawState{gdSelected, gdFocused, gdHotTrack};
    if (MarkCurrent) {
        State.Exclude(gdCurrent);
        if (Current && Selected) {
            State.Include(gdCurrent);
        }
    }
    if (Current && Selected) {
        State.Include(gdSelected);
    }
    // Under dgRowSelect each cell of the current row gets gdFocused, while gdSelected stays with
    // the cell at FInRowPanelCol.
    if (Focused() && Current && (Selected || FOptions.Contains(dgRowSelect))) {
        State.Include(gdFocused);
    }
    if (HotTrackCell().Y == ARow && FRowPanelHotCol == I) {
        State.Include(gdHotTrack);
    }
    return State;
}

void TCustomDBGridKx::PaintRowPanelTitleRow(int ACol, int ARow, int /*AreaCol*/, int AreaRow, const TRect& ARect,
                                            TGridDrawState AState, const TCellAreaTypeKx& Area) {
    TCanvas* C = Canvas();
    C->Brush()->SetColor(ColumnDefValues()->Title()->Color());
    // Panel lines may end at different right edges, so the whole row is filled first and no spot
    // between or beyond the cells stays unpainted.
    C->FillRect(ARect);
    const TColor Dark = GridLineParams()->GetDarkColor();
    TDBGridColumnsKx* Cols = Columns();
    for (int I = 0; I < Cols->Count(); ++I) {
        TColumnKx* Column = Cols->GetColumn(I);
        // A hidden column still has a placement with a height; without this skip its separator
        // lines would be drawn.
        if (!Column->Visible()) {
            continue;
        }
        const TColumnKxInRowPanelPlacement& P = Column->RowPlacement();
        const TRect Cell = RowPanelCellAt(ARect, P.Left, P.Top, P.Width, P.Height);
        RowPanelCellLines(Cell, ARect, Dark);
        PaintTitleAreaCell(ACol, ARow, I, AreaRow, Cell, RowPanelCellState(AState, ARow, I, false), Area);
    }
}

void TCustomDBGridKx::PaintRowPanelDataRow(int ACol, int ARow, int AreaCol, int AreaRow, const TRect& ARect,
                                           TGridDrawState AState, const TCellAreaTypeKx& Area) {
    TCanvas* C = Canvas();
    TRect Rest = ARect;
    if (TGroupDataTreeNodeKx* Node = GroupListNodeAt(AreaRow)) {
        // A group row has no column cells: it is painted across the whole panel. Other nodes,
        // group footers included, go on to the cells below.
        if (Node->NodeType() == dntDataGroupKx) {
            PaintGroupRow(ACol, ARow, AreaCol, AreaRow, ARect, AState, Node);
            return;
        }
        // The panel's left cells already start after the indent.
        TRect Indent{ARect.Left, ARect.Top, ARect.Left + FExtraFirstColumnWidth, ARect.Bottom};
        PaintGroupIndent(ACol, ARow, AreaRow, Indent, AState, Node);
        // Indent.Left is read back after the call, so the background fill starts at the edge
        // PaintGroupIndent left there.
        Rest.Left = Indent.Left;
    }
    C->Brush()->SetColor(Color());
    C->FillRect(Rest);
    const bool Current = ARow == Row();
    const int LineHeight = InRowPanelLineHeight();
    // The first test also guards the division. With 20 pixel lines and a 1 pixel separator, two
    // panel lines are 41 high and 41 / 20 gives 2, so the panel is not a single line.
    const bool OneLine = LineHeight <= 0 || FGridMasterCellHeight / LineHeight <= 1;
    const TColor Bright = GridLineParams()->GetBrightColor();
    const TColor Lines = Current || OneLine ? Bright : MixColorsByPercent(Bright, clWindow, 66);
    TDBGridColumnsKx* Cols = Columns();
    for (int I = 0; I < Cols->Count(); ++I) {
        TColumnKx* Column = Cols->GetColumn(I);
        if (!Column->Visible()) {
            continue;
        }
        const TColumnKxInRowPanelPlacement& P = Column->RowPlacement();
        // With an indent of 16, a 100 wide first cell has its title at 0..116 and its data at
        // 16..116: the right edges agree, so the separators line up.
        const TRect Cell = RowPanelCellAt(ARect, P.DataCellLeft, P.Top, P.DataCellWidth, P.Height);
        RowPanelCellLines(Cell, ARect, Lines);
        PaintDataCell(ACol, ARow, I, AreaRow, Cell, RowPanelCellState(AState, ARow, I, true), Area);
    }
}

void TCustomDBGridKx::PaintRowPanelFooterRow(int ACol, int ARow, int /*AreaCol*/, int AreaRow, const TRect& ARect,
                                             TGridDrawState AState, const TCellAreaTypeKx& Area) {
    TCanvas* C = Canvas();
    C->Brush()->SetColor(Color());
    C->FillRect(ARect);
    const TColor Bright = GridLineParams()->GetBrightColor();
    TDBGridColumnsKx* Cols = Columns();
    for (int I = 0; I < Cols->Count(); ++I) {
        TColumnKx* Column = Cols->GetColumn(I);
        if (!Column->Visible()) {
            continue;
        }
        const TColumnKxInRowPanelPlacement& P = Column->RowPlacement();
        // Footers use the full placement, as titles do, so a cell at the left edge also covers the
        // indent.
        const TRect Cell = RowPanelCellAt(ARect, P.Left, P.Top, P.Width, P.Height);
        RowPanelCellLines(Cell, ARect, Bright);
        // AState is passed on unchanged: footer cells get no marks of their own for the current or
        // hot column.
        PaintFooterCell(ACol, ARow, I, AreaRow, Cell, AState, Area);
    }
}

} // namespace kx
