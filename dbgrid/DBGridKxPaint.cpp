// DBGridKxPaint.cpp: the painting frame of the data grid: the dispatch of a cell by its area,
// 3-D frames, the themed-fill decision, footer cells, the focus rectangle and hot tracking.
// Data, title and indicator cells have files of their own.
// The rows of the grouping view go to their own painting (DBGridKxGroupPaint.cpp).
#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKx.h"
#include "dbgrid/DBGridKxFooters.h"
#include "dbgrid/DBGridKxParams.h"
#include "dbgrid/DBGridKxParts.h"
#include "dbgrid/DBGridKxStyle.h"

#include "axisgrid/AxisBarKx.h"
#include "axisgrid/AxisBarPartsKx.h"
#include "axisgrid/DBGridKxGrouping.h"
#include "gridbase/GridAppearanceKx.h"
#include "gridbase/GridAxisKx.h"
#include "gridbase/ToolCtrlsKx.h"
#include "platform/db/DataLink.h"
#include "platform/db/DataSet.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/graphics/ImageList.h"
#include "platform/ui/Themes.h"

namespace kx {

namespace {

// The column of a data column index (hidden columns keep their grid column, without width);
// nullptr outside the columns.
TColumnKx* PaintColumnAt(TCustomDBGridKx& Grid, int AreaCol) {
    if (AreaCol < 0 || AreaCol >= Grid.Columns()->Count()) {
        return nullptr;
    }
    return Grid.Columns()->GetColumn(AreaCol);
}

} // namespace

// The base handles the notification first; the style object is told only if there is one.
void TCustomDBGridKx::RefreshOnStyleNotification(TMessage& Message) {
    TCustomDBAxisGridKx::RefreshOnStyleNotification(Message);
    if (FStyle != nullptr) {
        FStyle->SysColorsChanged();
    }
}

// ---- the frame

void TCustomDBGridKx::Paint() {
    // What the last frame recorded about drawn groups, super-titles and duplicates is emptied
    // before the base paints, or cells of this frame would be taken for already handled. The
    // empty-data text comes last so that it lies over the cells.
    if (FDrawnGroupList) {
        FDrawnGroupList->Clear();
    }
    ResetMultiTitleDrawn();
    ClearCheckedDuplicates();
    TCustomDBAxisGridKx::Paint();
    if (FEmptyDataInfo != nullptr && FEmptyDataInfo->Showing()) {
        FEmptyDataInfo->PaintEmptyDataInfo();
    }
}

// Sends a cell to its painter, and the order of the tests matters: the indicator comes first, so
// it is painted the same way in every view; the row panel then takes all other cells; the grouping
// view gets its chance before the plain data cells. AreaCol and AreaRow count from the start of
// the cell's own area, ACol and ARow from the grid's corner.
void TCustomDBGridKx::PaintCell(int ACol, int ARow, TGridDrawState State, const TRect& ARect) {
    int AreaCol = 0;
    int AreaRow = 0;
    const TCellAreaTypeKx Area = GetCellAreaType(ACol, ARow, AreaCol, AreaRow);
    if (Area.HorzType == hctIndicatorKx) {
        PaintIndicatorCell(ACol, ARow, AreaCol, AreaRow, ARect, State, Area);
        return;
    }
    if (FGridRowPanel->Active()) {
        // The panel is painted once, by the one data column that is as wide as it.
        if (ARect.Right <= ARect.Left) {
            return;
        }
        if (Area.VertType == vctFooterKx) {
            PaintRowPanelFooterRow(ACol, ARow, AreaCol, AreaRow, ARect, State, Area);
        } else if (Area.VertType == vctDataKx) {
            PaintRowPanelDataRow(ACol, ARow, AreaCol, AreaRow, ARect, State, Area);
        } else {
            PaintRowPanelTitleRow(ACol, ARow, AreaCol, AreaRow, ARect, State, Area);
        }
        return;
    }
    // A true result means the grouping view has dealt with the cell; on false it is painted as an
    // ordinary data cell below.
    if (Area.VertType == vctDataKx && PaintGroupListCell(ACol, ARow, AreaCol, AreaRow, ARect, State)) {
        return;
    }
    switch (Area.VertType) {
    case vctFooterKx:
        PaintFooterCell(ACol, ARow, AreaCol, AreaRow, ARect, State, Area);
        return;
    case vctDataKx:
        PaintDataCell(ACol, ARow, AreaCol, AreaRow, ARect, State, Area);
        return;
    default:
        PaintTitleAreaCell(ACol, ARow, AreaCol, AreaRow, ARect, State, Area);
        return;
    }
}

bool TCustomDBGridKx::IsCellDrawnByThemes(int ACol, int ARow, bool The3D, const TCellAreaTypeKx& Area,
                                          TGridDrawState AState, int AreaCol, int AreaRow) {
    // A custom style takes over every cell, whatever the fill styles say. Without one, the fill
    // style of the cell's area decides, and only while style services are on. The title test
    // precedes the indicator test, so a cell that is both goes by the title parameters. Data cells
    // outside the indicator end up false.
    if (TDBGridKxStyle::IsCustomStyleActive()) {
        return true;
    }
    if (!IsStyleServicesEnabled()) {
        return false;
    }
    if (Area.VertType == vctTitleKx) {
        return FTitleParams->GetActualFillStyle() == cfstThemedKx;
    }
    if (Area.HorzType == hctIndicatorKx) {
        return FIndicatorParams->GetActualFillStyle() == cfstThemedKx;
    }
    return Area.VertType == vctFooterKx && FFooterParams->GetActualFillStyle() == cfstThemedKx;
}

bool TCustomDBGridKx::IsCell3DFramed(int ACol, int ARow, TGridDrawState State) {
    // Both numbers are negative before the data area. With one title row and ten data rows, grid
    // row 0 gives DataRow -1, row 1 gives 0, and row 11 gives 10, which is the first footer row.
    const int DataCol = ACol - FIndicatorOffset;
    const int DataRow = ARow - TopDataOffset();
    // The footer rows are the contra rows after the data rows.
    const int FirstFooter = DataRowCount();
    // The base paints the contra (footer) rows as fixed cells too; for the footer and data rules
    // a fixed cell is one in the title rows or the indicator.
    const bool Fixed = DataCol < 0 || DataRow < 0;
    // The footer count is checked too, so without footer rows a cell past the data is judged by
    // the data rule.
    const bool InFooter = FullFooterRowCount() > 0 && DataRow >= FirstFooter;
    if (State.Contains(gdFixed) && FOptionsKx.Contains(dghFixed3D) && Fixed) {
        return true;
    }
    if (FOptionsKx.Contains(dghFooter3D) && !Fixed && InFooter) {
        return true;
    }
    if (FOptionsKx.Contains(dghData3D) && !Fixed && !InFooter) {
        return true;
    }
    // Frozen columns are framed in the data rows only; their title and footer cells follow the
    // rules above.
    return FOptionsKx.Contains(dghFrozen3D) && DataRow >= 0 && DataRow < FirstFooter && DataCol >= 0 &&
           DataCol < FFrozenCols;
}

void TCustomDBGridKx::PaintCellFixedEdges(const TRect& ARect) {
    const bool Styles = IsStyleServicesEnabled();
    PaintFixedCellEdges(*Canvas(), ARect, false, true, !(Flat() && Styles), Flat());
}

void TCustomDBGridKx::PaintDataCellFocus(int ACol, int ARow, const TRect& ARect, TGridDrawState AState,
                                         bool ThemedSelection) {
    // With row selection each cell of the current row takes part in the frame, so the row is
    // compared; otherwise only the cell marked gdFocused has one.
    const bool RowSelect = FOptions.Contains(dgRowSelect);
    const bool Focus = RowSelect ? ARow == Row() : AState.Contains(gdFocused);
    if (!DefaultDrawing() || !Focus || !Focused() || UpdateLock() > 0 || !SelectionDrawParams()->DrawFocusFrame()) {
        return;
    }
    TCanvas& C = *Canvas();
    C.Brush()->SetStyle(bsSolid);
    if (!RowSelect) {
        TRect R = ARect;
        // Pulled in by one pixel so that the focus rectangle lies inside the edge of the themed
        // selection.
        if (ThemedSelection) {
            InflateRect(R, -1, -1);
        }
        PaintFocusRect(C, R, nullptr);
        return;
    }
    // The rectangle spans the rolling part of the row; each cell draws only its own piece.
    const TGridAxisDataKx& H = *HorzAxis();
    const int FirstRolling = GetFixedColCount();
    const int LastRolling = FixedRolColCount() - 1;
    // Fixed and contra cells are not part of the rolling span and get a closed rectangle of their
    // own.
    if (ACol < FirstRolling || ACol > LastRolling) {
        PaintFocusRect(C, ARect, &ARect);
        return;
    }
    const TRect First = CalcCellRectAbs(FirstRolling, ARow);
    const TRect Last = CalcCellRectAbs(LastRolling, ARow);
    const TRect Mine = CalcCellRectAbs(ACol, ARow);
    // The absolute rectangles take no account of where this cell is being painted, so the
    // difference for this cell is applied to the whole span. If Mine.Left is 300 and ARect.Left is
    // 120, Shift is -180; a First.Left of 40 then becomes -140 and a Last.Right of 700 becomes
    // 520, less one pixel when there are rolling cells.
    const int Shift = ARect.Left - Mine.Left;
    TRect Span{First.Left + Shift, ARect.Top, Last.Right + Shift - (H.CelCount() > 0 ? 1 : 0), ARect.Bottom};
    // Clipped to the cell, so the left and right sides of the span show only in the cells at its
    // ends, while the cells between them show just the top and bottom lines.
    PaintFocusRect(C, Span, &ARect);
}

void TCustomDBGridKx::PaintFocusRect(TCanvas& ACanvas, const TRect& ARect, const TRect* ClipRect) {
    if (ClipRect == nullptr) {
        ACanvas.DrawFocusRect(ARect);
        return;
    }
    // The old clip region has to be put back after drawing, otherwise whatever is painted next on
    // this canvas would be cut to this cell.
    HRGN Saved = IntersectCanvasClipRect(ACanvas, *ClipRect);
    ACanvas.DrawFocusRect(ARect);
    RestoreCanvasClipRegion(ACanvas, Saved);
}

bool TCustomDBGridKx::IsRowFocusFrameWanted() {
    return FOptions.Contains(dgRowSelect) && DefaultDrawing() && Focused();
}

// ---- footers

void TCustomDBGridKx::PaintFooterCell(int ACol, int ARow, int AreaCol, int AreaRow, const TRect& ARect,
                                      TGridDrawState AState, const TCellAreaTypeKx& Area) {
    TCanvas& C = *Canvas();
    TColumnKx* Column = PaintColumnAt(*this, AreaCol);
    // Column footer rows come first, then the group footers' grand totals.
    TGridDataGroupFooterColumnItemKx* TotalItem = nullptr;
    Variant TotalValue;
    TGroupDataTreeNodeKx* TotalNode = nullptr;
    // Rows from FFooterRowCount on belong to the group totals and are counted from 0 again: with
    // two column footer rows, AreaRow 3 asks for total row 1. The test short-circuits, so
    // TotalItem is only used when Total is true.
    const bool Total = Column != nullptr && AreaRow >= FFooterRowCount &&
                       GroupTotalFooterItem(AreaRow - FFooterRowCount, Column, TotalNode, TotalItem, TotalValue);
    // Nothing to show here: either no column stands at this place or the total row has no item for
    // it. The cell gets the plain footer color, and OnDrawFooterCell is not called.
    if (Column == nullptr || (AreaRow >= FFooterRowCount && !Total)) {
        C.Brush()->SetColor(FFooterParams->GetColor());
        C.FillRect(ARect);
        return;
    }
    const bool The3D = IsCell3DFramed(ACol, ARow, AState);
    // From here on a framed footer counts as fixed, for the background drawing as well as for the
    // event handlers that receive AState.
    if (The3D) {
        AState.Include(gdFixed);
    }
    const bool ByThemes = IsCellDrawnByThemes(ACol, ARow, The3D, Area, AState, AreaCol, AreaRow);
    const TGridCellFillStyleKx FillStyle = FFooterParams->GetActualFillStyle();
    int XOffset = 2;
    TRect TextRect = ARect;
    // The themed element's rectangle reaches over the cell's lines, so the text keeps the insets of
    // the classic frame instead: off the right line, in line with the classic look's footers.
    if (The3D && !(ByThemes && FillStyle == cfstGradientKx)) {
        // The rectangle has moved in by one pixel, so the offset drops from 2 to 1 and
        // left-aligned text still begins two pixels from the cell's left edge, in line with
        // unframed footers.
        XOffset = 1;
        if (Flat()) {
            TextRect.Left += 1;
            TextRect.Top += 1;
        } else {
            InflateRect(TextRect, -1, -1);
        }
    }
    // In a flat grid the text sits one pixel higher. Framed, the top moves by 1 and YOffset is 0;
    // unframed, the top stays and YOffset is 1, so both give one pixel.
    const int YOffset = Flat() ? XOffset - 1 : XOffset;
    // Stays nullptr for a total, so Footer may only be used in the branch for column footers.
    TColumnFooterKx* Footer = Total ? nullptr : Column->UsedFooter(AreaRow);
    TColor Background = clNone;
    TAlignment Alignment = taLeftJustify;
    String Text;
    bool Wrap = false;
    if (Total) {
        C.Font()->Assign(TotalItem->Font());
        // The color is set on the canvas font after the copy, so the item keeps its own color and
        // the active style can replace a system color for this drawing.
        C.Font()->SetColor(StyleServices()->GetSystemColor(TotalItem->Font()->Color()));
        Background = StyleServices()->GetSystemColor(TotalItem->Color());
        Alignment = TotalItem->Alignment();
        Text = TotalItem->ConvertToDisplayText(TotalValue);
        if (OnDataGroupGetFooterParams) {
            // The parameter object is shared by all total cells, so it is filled anew before each
            // call. Only Color, Text and Font are read back; what a handler puts into State or
            // Value has no effect on the drawing.
            TGroupFooterParamsKx& P = *FGroupFooterParams;
            P.Color = Background;
            P.Text = Text;
            P.Font->Assign(C.Font());
            P.State = AState;
            P.Value = TotalValue;
            OnDataGroupGetFooterParams(this, TotalNode, TotalItem, &P);
            Background = P.Color;
            Text = P.Text;
            C.Font()->Assign(P.Font.get());
        }
    } else {
        C.Font()->Assign(Footer->Font());
        C.Font()->SetColor(StyleServices()->GetSystemColor(Footer->Font()->Color()));
        Background = StyleServices()->GetSystemColor(Footer->Color());
        Alignment = Footer->Alignment();
        Text = GetFooterValue(AreaRow, Column);
        GetFooterParams(AreaCol, AreaRow, Column, C.Font(), Background, Alignment, AState, Text);
        Wrap = Footer->WordWrap();
    }
    // A footer row stands for no record, so the selection is asked with an empty bookmark.
    const bool Selected = CellInSelection(ACol, ARow, TBookmark(), AreaCol);
    TFont* Font = C.Font();
    // Runs once the font and background are settled by the footer and its handlers.
    // State.FontColor is read from the canvas font only after this call.
    SelectedCellColors(ACol, ARow, Font, Background, Selected, AState, Area, AreaCol, AreaRow);
    // Without default drawing, the background and text are left to OnDrawFooterCell; the classic
    // frame below is still painted.
    if (DefaultDrawing()) {
        TDBGridDrawFixedStateKx State;
        State.FillColor = Background;
        State.Selected = Selected;
        State.The3DRect = The3D;
        State.DrawByThemesOverLines = ByThemes && FStyle->ThemeTitleFillElement() == gtfeSplitButtonKx;
        State.FontColor = C.Font()->Color();
        State.FillStyle = FillStyle;
        C.Brush()->SetColor(Background);
        TRect Inside;
        FStyle->DrawFixedCellBackground(this, C, ARect, FillStyle != cfstSolidKx, Inside, AState, State);
        // The background drawing worked on the same canvas, so the brush color is set again and
        // not taken for granted.
        C.Brush()->SetColor(Background);
        // The text may fill its rectangle only over a solid background, as it would wipe out a
        // gradient or a themed element. It also stays unfilled when cells are transparent and this
        // one has the grid's own color.
        const bool Opaque = FillStyle == cfstSolidKx && !(IsCellBackgroundTransparent() && Background == Color());
        WriteCellText(Column, C, TextRect, Opaque, XOffset, YOffset, Text, Alignment, Column->Layout(), Wrap, true, 0,
                      0, !Wrap);
    }
    if (The3D && !ByThemes) {
        C.Brush()->SetColor(Background);
        PaintCellFixedEdges(ARect);
    }
    // Comes last, so that a handler can paint over the finished cell.
    if (OnDrawFooterCell) {
        OnDrawFooterCell(this, AreaCol, AreaRow, Column, ARect, AState);
    }
}

// ---- hot tracking

bool TCustomDBGridKx::IsCellHotTrackable(int ACol, int ARow) {
    // With dghHotTrack any cell with valid coordinates can be hot, titles and footers included;
    // without it the base class decides.
    if (FOptionsKx.Contains(dghHotTrack)) {
        return ACol >= 0 && ARow >= 0;
    }
    return TCustomDBAxisGridKx::IsCellHotTrackable(ACol, ARow);
}

void TCustomDBGridKx::TrackHotCell(int X, int Y) {
    // Has to be read before the base call, which moves the hot cell on.
    const TGridCoord Old = HotTrackCell();
    TCustomDBAxisGridKx::TrackHotCell(X, Y);
    const TGridCoord New = HotTrackCell();
    // In the row panel the hot cell is the panel's cell under the mouse, not the panel's grid cell.
    if (FGridRowPanel->Active()) {
        int HotCol = -1;
        // HotCol stays -1 when the mouse is over the indicator or outside the cells, so no column
        // of the panel is hot then.
        if (New.X >= FIndicatorOffset && New.Y >= 0) {
            const TRect Panel = CellRect(New.X, New.Y);
            const bool Title = New.Y < TopDataOffset();
            if (TColumnKx* Column = GetColumnInRowPanelAtPos(TPoint{X - Panel.Left, Y - Panel.Top}, Title)) {
                HotCol = Column->Index();
            }
        }
        // A panel record is a single grid cell, so moving between its columns does not change the
        // base's hot cell; the row is repainted here, and only when the column differs.
        if (HotCol != FRowPanelHotCol) {
            FRowPanelHotCol = HotCol;
            if (New.Y >= 0) {
                InvalidateVisibleRow(New.Y);
            }
        }
    }
    if (!FOptionsKx.Contains(dghHotTrack)) {
        return;
    }
    const bool RowChanged = Old.Y != New.Y;
    // Crossing between the indicator and the data counts as a change even within a row. With an
    // indicator offset of 1, going from column 0 to 1 does, going from 2 to 3 does not.
    const bool SideChanged = (Old.X < FIndicatorOffset) != (New.X < FIndicatorOffset);
    // Whole rows need repainting only where the hot look covers the row, by highlighting or by row
    // selection.
    if (!(RowChanged || SideChanged) || !(FOptionsKx.Contains(dghRowHighlight) || FOptions.Contains(dgRowSelect))) {
        return;
    }
    // A negative row means there was no hot cell, so there is nothing to repaint for it.
    if (Old.Y >= 0) {
        InvalidateVisibleRow(Old.Y);
    }
    if (New.Y >= 0) {
        InvalidateVisibleRow(New.Y);
    }
}

void TCustomDBGridKx::UpdateCellTextBoundsAtPos(int ACol, int ARow) {
    // Data cells show no clickable text parts until their own drawing lays them out.
}

// ---- themed selection

bool TCustomDBGridKx::SelectionElementDetails(TGridSelectionDrawStyleKx Style, TGridDrawState State,
                                              TThemedElementDetails& Details) {
    TCustomStyleServices& S = *StyleServices();
    // The grid element looks the same for every state, so State is not looked at. The list view
    // style below does depend on it.
    if (Style == gsdsGridThemedKx) {
        Details = S.GetElementDetails(tgCellSelected);
        return true;
    }
    if (Style != gsdsListViewThemedKx) {
        return false;
    }
    const bool Marked = State.Contains(gdSelected) || State.Contains(gdFocused);
    if (Marked && Focused()) {
        Details = S.GetElementDetails(tlGroupHeaderCloseSelected);
        return true;
    }
    // Reached by marked cells while the grid lacks the focus, and by cells that are merely
    // current; the latter get the unfocused look even in a focused grid.
    if (Marked || State.Contains(gdCurrent)) {
        Details = S.GetElementDetails(tlGroupHeaderCloseSelectedNotFocused);
        return true;
    }
    return false;
}

void TCustomDBGridKx::DrawThemedSelection(int ACol, int ARow, TGridDrawState State, const TRect& ARect) {
    TThemedElementDetails Details;
    // Details is filled in only when the result is true; the remaining selection styles have no
    // themed element and are not drawn here.
    if (!SelectionElementDetails(SelectionDrawParams()->GetActualSelectionStyle(), State, Details)) {
        return;
    }
    TCustomStyleServices& S = *StyleServices();
    if (!FOptions.Contains(dgRowSelect)) {
        S.DrawElement(Canvas()->Handle(), Details, ARect);
        return;
    }
    TRect Element = ARect;
    // In a selected row the cells should look like one bar. The element is drawn 10 pixels too
    // wide on each inner side and clipped to the cell, so its side borders fall outside: a cell
    // from 100 to 180 draws from 90 to 190. The first data column keeps its left border.
    if (ACol > FIndicatorOffset) {
        Element.Left -= 10;
    }
    // The last column keeps its right border, unless the grid's look is extended into the empty
    // space beside it and the bar has to run on.
    if (ACol != FixedRolColCount() - 1 || GridLineParams()->HorzEmptySpaceStyle() == deshExtendGridWideSpaceKx) {
        Element.Right += 10;
    }
    S.DrawElement(Canvas()->Handle(), Details, Element, &ARect);
}

void TCustomDBGridKx::PaintCellSelection(int ACol, int ARow, TGridDrawState State, const TRect& ARect) {
    DrawThemedSelection(ACol, ARow, State, ARect);
}

// ---- look helpers

void TCustomDBGridKx::ThemeTitleFillRect(TRect& AFillRect, bool IncVerBoundary, bool IncHorzBoundary) {
    FStyle->GetThemeTitleFillRect(AFillRect, IncVerBoundary, IncHorzBoundary);
}

bool TCustomDBGridKx::GridDefaultDrawFocusFrame() {
    // The base class answers as long as there is no style object.
    return FStyle != nullptr ? FStyle->IsDrawFocusRect() : TCustomDBAxisGridKx::GridDefaultDrawFocusFrame();
}

TColor TCustomDBGridKx::StyledColumnColor(TColumnKx* Column) {
    return FStyle->GetColumnColor(Column);
}

TColor TCustomDBGridKx::StyledColumnFontColor(TColumnKx* Column, TGridDrawState AState) {
    return FStyle->GetColumnFontColor(Column, AState);
}

} // namespace kx
