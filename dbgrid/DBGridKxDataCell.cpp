// DBGridKxDataCell.cpp: one data cell of the data grid: its colours (column, alternating rows,
// events, selection), the draw events in turn, the standard drawing by column kind, hidden
// duplicates, the required-field mark and the 3-D frame.
// Group rows and footers are painted whole elsewhere (DBGridKxGroupPaint.cpp); a record's cell
// starts after its group indent, which is painted before it.
#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKx.h"
#include "dbgrid/DBGridKxFooters.h"
#include "dbgrid/DBGridKxParams.h"
#include "dbgrid/DBGridKxParts.h"
#include "dbgrid/DBGridKxStyle.h"

#include "axisgrid/AxisBarKx.h"
#include "axisgrid/AxisBarPartsKx.h"
#include "axisgrid/CellBoxesKx.h"
#include "gridbase/ControlPaintKx.h"
#include "gridbase/GridAxisKx.h"
#include "gridbase/MemTableIntfKx.h"
#include "gridbase/ToolCtrlsKx.h"
#include "platform/db/DataLink.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/graphics/ImageList.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/ui/Themes.h"

#include <algorithm>

namespace kx {

namespace {

// Turns one grid cell into pixels in three stages. PaintDataCell settles geometry and colours,
// fills the grid's one shared cell-parameter object while the row is being read, lets the
// parameter events change it, and offers the cell to the draw events. What they leave goes to
// DefaultDrawColumnDataCell, which resolves highlight and duplicates, then calls the background
// and main-content methods in that order. The flags IsCellFilled and CellBackgroundDrawnByThemed
// travel in those parameters, so a later stage knows what is already painted. The duplicate flags
// live in the columns and last until ClearCheckedDuplicates resets them.
TColumnKx* DataCellColumnAt(TCustomDBGridKx& Grid, int AreaCol) {
    if (AreaCol < 0 || AreaCol >= Grid.Columns()->Count()) {
        return nullptr;
    }
    return Grid.Columns()->GetColumn(AreaCol);
}

// Shifts both corners by the same amount, so the size is kept: {0, 0, 80, 20} moved by 100 and 40
// gives {100, 40, 180, 60}.
TRect DataCellOffsetRect(const TRect& R, int DX, int DY) {
    return TRect{R.Left + DX, R.Top + DY, R.Right + DX, R.Bottom + DY};
}

} // namespace

// Everything that depends on the record's values runs inside InstantReadRow, because Column's
// text, image and checkbox state are those of the row being read. A position past the last column
// is simply filled in the grid's colour, and a row without data gets its column's colour; neither
// reaches the events.
void TCustomDBGridKx::PaintDataCell(int ACol, int ARow, int AreaCol, int AreaRow, const TRect& AFullRect,
                                    TGridDrawState AState, const TCellAreaTypeKx& Area) {
    TCanvas& C = *Canvas();
    TColumnKx* Column = DataCellColumnAt(*this, AreaCol);
    if (Column == nullptr) {
        C.Brush()->SetColor(Color());
        C.FillRect(AFullRect);
        return;
    }
    // Under an open detail panel the row's cells keep their own height; the panel's strip below
    // them takes the grid's colour, and in a tree table the first column's strip carries the
    // row's tree lines on down to the next row.
    TRect ARect = AFullRect;
    // ARect is cut to the row's own height and used from here on, while AFullRect still spans the
    // panel strip. With an own height of 20 in a cell 120 high, the cell is painted in the top 20
    // and the strip takes the other 100.
    if (RowDetailPanelExtraHeight(ARow) > 0 && ARow >= TopDataOffset()) {
        const int Own = GetDataRowHeight(ARow - TopDataOffset());
        if (ARect.Height() > Own) {
            ARect.Bottom = ARect.Top + Own;
            const TRect Below{AFullRect.Left, ARect.Bottom, AFullRect.Right, AFullRect.Bottom};
            C.Brush()->SetColor(Color());
            C.FillRect(Below);
            // The row must be checked against the readable count before InstantReadRow is called
            // for its tree lines, since this comes ahead of the general check for rows without
            // data.
            if (AreaCol == 0 && UsesMemTable() && IntMemTable()->ViewIsTree() && AreaRow >= 0 &&
                AreaRow < InstantReadRecordCount()) {
                const TColor OldPen = C.Pen()->Color();
                C.Pen()->SetColor(Color());
                InstantReadRow(AreaRow, [&] { DrawMemTreeElements(C, Below, true, 1); });
                C.Pen()->SetColor(OldPen);
            }
            // Under grouping the first column's indent needs nothing here: it was painted over the
            // row's whole height, this lower part included, before the cell (which starts after it).
        }
    }
    C.Font()->Assign(Column->Font());
    TGridDrawState FontState = AState;
    // Without a themed selection the selected state is kept out of the font colour lookup only.
    // AState itself stays whole for the events and for the highlight decision, which may set
    // another font colour later.
    if (!UseThemedSelectionForState(ACol, ARow, AState)) {
        FontState.Exclude(gdSelected);
    }
    C.Font()->SetColor(StyledColumnFontColor(Column, FontState));
    C.Brush()->SetColor(StyledColumnColor(Column));
    TDataSet* DS = DataLink()->DataSet();
    // Any row past the readable ones has no data, also in an empty table (whose active record is
    // not below its record count either).
    if (!DataLink()->Active() || DS == nullptr || !DS->Active() || AreaRow < 0 || AreaRow >= InstantReadRecordCount()) {
        // A transparent grid leaves the cell unfilled so that what is behind it stays visible, but
        // only where the column has no colour of its own to show.
        if (!(IsCellBackgroundTransparent() && C.Brush()->Color() == Color())) {
            C.FillRect(ARect);
        }
        return;
    }
    // This object is reused from cell to cell, so each field that drawing reads has to be set
    // again below, or a value from the cell painted before would leak into this one.
    TColCellParamsKx& P = static_cast<TColCellParamsKx&>(*CellParams());
    InstantReadRow(AreaRow, [&] {
        const String Text = Column->DisplayText();
        P.The3DRect = IsCell3DFramed(ACol, ARow, AState);
        P.DrawCellByThemes = IsCellDrawnByThemes(ACol, ARow, P.The3DRect, Area, AState, AreaCol, AreaRow);
        P.XFrameOffs = FStyle->GetDataCellHorzOffset(this, Column);
        if (P.The3DRect) {
            --P.XFrameOffs;
        }
        // The vertical offset starts at 2 at most and loses a pixel for each true step, stopping
        // at 0. With XFrameOffs 3 in a framed cell of a flat grid, X becomes 2 and Y goes 2, 1, 0;
        // a row hardly taller than its text would take a third pixel, but none is left.
        P.YFrameOffs = std::min(P.XFrameOffs, 2);
        const bool Steps[] = {Flat(), P.The3DRect, StdDefaultTextHeight() >= StdDefaultRowHeight() - 1};
        for (const bool Step : Steps) {
            if (Step && P.YFrameOffs > 0) {
                --P.YFrameOffs;
            }
        }
        TRect CellRect = ARect;
        if (ComponentState().Contains(csDesigning) && !DefaultDrawing()) {
            C.FillRect(CellRect);
        }
        TColor Background = StyledColumnColor(Column);
        TDBGridKxSumList* Sums = SumList();
        // Alternating colours apply only where the column has the grid's own colour, so a column
        // coloured on its own keeps it. They also need sequenced records, as the parity comes from
        // the record number and not from the screen row: record 7 stays odd while the grid
        // scrolls.
        if (Column->Color() == Color() && OddRowColor() != EvenRowColor() &&
            (DS->IsSequenced() || (Sums != nullptr && Sums->IsSequenced()))) {
            const int RecNo = Sums != nullptr ? Sums->RecNo() : DS->RecNo();
            Background = RecNo % 2 == 1 ? OddRowColor() : EvenRowColor();
        }
        C.Brush()->SetColor(Background);
        P.ReadOnly = !Column->CanModify(false);
        P.State = AState;
        P.Font = C.Font();
        P.Alignment = Column->Alignment();
        P.Background = Background;
        P.SuppressActiveCellColor = false;
        P.Text = Text;
        P.ImageIndex = Column->GetImageIndex();
        P.CheckboxState = Column->CheckboxState();
        P.BlankCell = false;
        P.Col = AreaCol;
        P.Row = AreaRow;
        // This keeps the whole cell. The local CellRect shrinks below as the tree area and the
        // panel sign take their parts, and the draw events receive both.
        P.CellRect = ARect;
        P.TextEditing = Column->TextEditing();
        P.Highlight = false;
        P.IsCellFilled = false;
        P.CellBackgroundDrawnByThemed = false;
        bool HasPanel = FRowDetailPanel->Active();
        // The grid's event runs before the column's parameters are gathered, so the column works
        // on what the grid's handler left in the background and has the last word.
        if (OnGetCellParams) {
            OnGetCellParams(this, Column, C.Font(), P.Background, AState);
        }
        Column->GetColCellParams(false, &P);
        if (OnCheckRowHaveDetailPanel) {
            OnCheckRowHaveDetailPanel(this, HasPanel);
        }
        // The tree area and then the panel sign are cut from CellRect in this order, so the sign
        // stands after the tree lines and the content after both.
        if (AreaCol == 0 && GetCellTreeElmentsAreaWidth() > 0) {
            const int Width = GetCellTreeElmentsAreaWidth();
            PaintTreeElementsArea(AreaCol, AreaRow, false,
                                  TRect{CellRect.Left, CellRect.Top, CellRect.Left + Width, CellRect.Bottom}, AState);
            CellRect.Left += Width;
        }
        if (FRowDetailPanel->Active() && IsFirstVisibleColumn(Column)) {
            const bool Rtl = UseRightToLeftAlignment();
            int Taken = 0;
            // A row whose handler denies it a panel still gives up 18 pixels, filled with its own
            // background, so its content does not start at the cell's edge. In right-to-left
            // layout the strip comes off the right side.
            if (HasPanel) {
                Taken = DrawRowDetailPanelSign(CellRect, ARow, AState, P.Background);
            } else {
                Taken = 18;
                C.Brush()->SetColor(P.Background);
                C.FillRect(Rtl ? TRect{CellRect.Right - Taken, CellRect.Top, CellRect.Right, CellRect.Bottom}
                               : TRect{CellRect.Left, CellRect.Top, CellRect.Left + Taken, CellRect.Bottom});
            }
            if (Rtl) {
                CellRect.Right -= Taken;
            } else {
                CellRect.Left += Taken;
            }
        }
        const TGridCoord Cell{ACol, ARow};
        const TGridCoord AreaCell{AreaCol, AreaRow};
        // One flag runs through the chain: the grid's handler, then the column's, then the
        // standard drawing. The first handler to set it stops the rest. A handler that leaves it
        // false may still have changed P, and the later stages use those changes.
        bool Processed = false;
        if (OnAdvDrawDataCell) {
            OnAdvDrawDataCell(this, Cell, AreaCell, Column, CellRect, &P, Processed);
        }
        if (!Processed && Column->OnAdvDrawDataCell) {
            Column->OnAdvDrawDataCell(this, Cell, AreaCell, Column, CellRect, &P, Processed);
        }
        if (!Processed) {
            DefaultDrawColumnDataCell(Cell, AreaCell, Column, CellRect, P);
        }
    });
    // Focus is painted last and over ARect, so it surrounds the tree area and the panel sign too.
    // The flag tells it whether a themed selection was already drawn, and it stays false when a
    // handler took over the cell without setting it.
    PaintDataCellFocus(ACol, ARow, ARect, AState, P.CellBackgroundDrawnByThemed);
}

// Steps are painted from back to front: background, content, required mark, events, search match,
// covered lines, frame. FillRect is the inside of the frame and AreaRect the whole cell; moving a
// step in this order changes what covers what.
void TCustomDBGridKx::DefaultDrawColumnDataCell(const TGridCoord& Cell, const TGridCoord& AreaCell, TColumnKx* Column,
                                                const TRect& AreaRect, TColCellParamsKx& Params) {
    TCanvas& C = *Canvas();
    // BlankCell can be set by the parameter events, after the frame was decided, so the frame is
    // decided again here.
    if (Params.BlankCell && !Params.The3DRect) {
        Params.The3DRect = FOptionsKx.Contains(dghFixed3D);
    }
    TRect FillRect = AreaRect;
    if (Params.The3DRect) {
        if (Params.DrawCellByThemes) {
            // A flat frame takes a pixel at the left and top only, the other one a pixel on all
            // four sides: {0, 0, 100, 20} becomes {1, 1, 100, 20} or {1, 1, 99, 19}.
            FStyle->GetThemeTitleFillRect(FillRect, true, true);
        } else if (Flat()) {
            FillRect.Left += 1;
            FillRect.Top += 1;
        } else {
            FillRect = TRect{FillRect.Left + 1, FillRect.Top + 1, FillRect.Right - 1, FillRect.Bottom - 1};
        }
    }
    // The highlight is resolved before the brush is set, so that the fill uses the background it
    // leaves in Params.
    ResolveDataCellHighlight(Cell, AreaCell, Params, Params.Font);
    C.Brush()->SetColor(Params.Background);

    // Hidden duplicates: a row equal to the one above shows nothing and the line between them is
    // covered; the flags tell the row below that its top line is done.
    bool CoverTop = false;
    bool CoverBottom = false;
    if (Column->HideDuplicates() && !Params.BlankCell) {
        std::vector<bool>& Flags = Column->CheckedDuplicates();
        // Flags[Pos] stands for the line above the row and Flags[Pos + 1] for the line below it,
        // so the list needs Pos + 2 entries: the row at position 3 needs five. A negative position
        // skips the flags altogether.
        const int Pos = Cell.Y - VertAxis()->StartVisCel();
        if (Pos >= 0 && static_cast<int>(Flags.size()) < Pos + 2) {
            Flags.resize(Pos + 2, false);
        }
        const String Text = Params.Text;
        if (Pos >= 0 && AreaCell.Y + 1 < InstantReadRecordCount() && !Flags[Pos + 1] &&
            CheckColumnDuplicateValues(Column, AreaCell.Y, Text, false)) {
            CoverBottom = true;
        }
        // The first visible row, at position 0, keeps its text even when it equals the row
        // scrolled off above it; otherwise a run of equal values could fill the screen without
        // showing the value once.
        if (Pos > 0 && CheckColumnDuplicateValues(Column, AreaCell.Y, Text, true)) {
            Params.Text = String();
            Params.ImageIndex = -1;
            // The line is covered once and then marked, and it is left alone at the start of the
            // scrolling area, where it borders on what is above the records.
            if (!Flags[Pos] && FillRect.Top > VertAxis()->RolStartVisPos()) {
                CoverTop = true;
                Flags[Pos] = true;
            }
        }
    }

    DrawColumnDataCellBackground(Cell, AreaCell, Column, FillRect, Params);
    if (!Params.BlankCell && DefaultDrawing() && FillRect.Width() > 0) {
        TInCellPlaceBoxKx* Box = PlaceBoxAtCell(Cell.X, Cell.Y);
        // The row panel's cell box holds one box per column.
        if (Box != nullptr && RowPanel()->Active()) {
            Box = Column->Index() < Box->ChildCount() ? Box->GetChildItem(Column->Index()) : nullptr;
        }
        if (Box != nullptr) {
            // A box with an in-cell control lets that control draw itself, and a box without any
            // control is the place of the column's own value. A box holding some other kind of
            // control draws nothing here.
            for (int I = 0; I < Box->ChildCount(); ++I) {
                TInCellPlaceBoxKx* Child = Box->GetChildItem(I);
                if (auto* Control = dynamic_cast<IInCellControlKx*>(Child->Control())) {
                    Control->DrawInCell(C, Cell, AreaCell, Column, FillRect, Params.State, Child);
                } else if (Child->Control() == nullptr) {
                    DrawColumnDataCellMainContent(Cell, AreaCell, Column, FillRect, Params, Child->CtrlClientRect());
                }
            }
        }
    }
    // The mark needs the active record in edit or insert state and a required field that is still
    // null. The column's event sees that result and may turn it either way, even for a column
    // without a field.
    if (!Params.BlankCell && Column->HighlightRequired() && IsActiveRecordRow(AreaCell.Y)) {
        TDataSet* DS = DataLink()->DataSet();
        TField* Field = Column->Field();
        bool DrawState = DS != nullptr && (DS->State() == dsEdit || DS->State() == dsInsert) && Field != nullptr &&
                         Field->Required() && Field->IsNull();
        if (Column->OnCheckDrawRequiredState) {
            Column->OnCheckDrawRequiredState(this, Params.Text, DrawState);
        }
        if (DrawState) {
            const TColor OldColor = C.Pen()->Color();
            const TPenStyle OldStyle = C.Pen()->Style();
            C.Pen()->SetColor(clRed);
            C.Pen()->SetStyle(psDot);
            C.MoveTo(FillRect.Left + 2, FillRect.Bottom - 1);
            C.LineTo(FillRect.Right - 3, FillRect.Bottom - 1);
            C.Pen()->SetColor(OldColor);
            C.Pen()->SetStyle(OldStyle);
        }
    }
    if (Columns()->State() == csDefault && OnDrawDataCell) {
        OnDrawDataCell(this, FillRect, Column->Field(), Params.State);
    }
    if (OnDrawColumnCell) {
        OnDrawColumnCell(this, FillRect, AreaCell.X, Column, Params.State);
    }
    if (!Params.BlankCell && InplaceSearchMatchShown(Cell, Params)) {
        DrawInplaceSearchMatch(Column, FillRect, Params);
    }
    // The grid lines lie outside the cell: for a cell from 20 to 40 they are at 19 and 40. They
    // are painted over in the column's colour after the events, so a handler's drawing does not
    // bring them back.
    if (FOptions.Contains(dgRowLines) && (CoverTop || CoverBottom)) {
        C.Pen()->SetColor(StyledColumnColor(Column));
        if (CoverTop) {
            C.MoveTo(AreaRect.Left, AreaRect.Top - 1);
            C.LineTo(AreaRect.Right, AreaRect.Top - 1);
        }
        if (CoverBottom) {
            C.MoveTo(AreaRect.Left, AreaRect.Bottom);
            C.LineTo(AreaRect.Right, AreaRect.Bottom);
        }
    }
    if (Params.BlankCell) {
        C.Brush()->SetColor(Params.Background);
        FillHighlightedCell(FillRect, Params.Highlight, Params.The3DRect, Params);
    }
    if (Params.The3DRect && !Params.DrawCellByThemes && !Params.CellBackgroundDrawnByThemed) {
        PaintCellFixedEdges(AreaRect);
    }
}

// On return IsCellFilled is true on every path, either because something was painted or because a
// transparent background is meant to show through. The content step relies on this to avoid
// filling over what was drawn here.
void TCustomDBGridKx::DrawColumnDataCellBackground(const TGridCoord& Cell, const TGridCoord& AreaCell,
                                                   TColumnKx* Column, const TRect& AreaRect, TColCellParamsKx& Params) {
    TCanvas& C = *Canvas();
    Params.CellBackgroundDrawnByThemed = false;
    Params.IsCellFilled = CheckFillDataCell(Cell, AreaCell, Column, AreaRect, Params);
    if (!Params.IsCellFilled && IsCellBackgroundTransparent() && C.Brush()->Color() == InternalColor()) {
        Params.IsCellFilled = true;
    }
    if (Params.Highlight && FOptions.Contains(dgRowSelect) &&
        UseThemedSelectionForState(Cell.X, Cell.Y, Params.State)) {
        // Under row selection the rectangle is grown back over the frame's pixels, so that the
        // selection runs on through neighbouring cells without gaps. It mirrors the inset taken in
        // DefaultDrawColumnDataCell, which is why the flat grid grows only at the left and top.
        TRect R = AreaRect;
        if (Params.The3DRect) {
            R.Left -= 1;
            R.Top -= 1;
            if (!Flat()) {
                R.Right += 1;
                R.Bottom += 1;
            }
        }
        if (!Params.IsCellFilled) {
            C.FillRect(R);
        }
        DrawThemedSelection(Cell.X, Cell.Y, Params.State, R);
        Params.CellBackgroundDrawnByThemed = true;
        Params.IsCellFilled = true;
        return;
    }
    if (!Params.IsCellFilled) {
        C.FillRect(AreaRect);
        Params.IsCellFilled = true;
    }
}

bool TCustomDBGridKx::CheckFillDataCell(const TGridCoord& Cell, const TGridCoord& AreaCell, TAxisBarKx* Bar,
                                        const TRect& AreaRect, TAxisColCellParamsKx& Params) {
    if (IsStyleServicesEnabled()) {
        const TGridCoord Hot = HotTrackCell();
        const bool HotTrack = FOptionsKx.Contains(dghHotTrack);
        const bool RowHighlight = FOptionsKx.Contains(dghRowHighlight);
        // Three cases get the gradient: the other cells of the current row under row highlighting,
        // the hot cell under hot tracking, and the whole hot row when both options are on.
        // Returning true means the cell is filled; all else goes to the base class.
        if ((RowHighlight && Cell.Y == Row() && !Params.State.Contains(gdCurrent)) ||
            (Params.State.Contains(gdHotTrack) && HotTrack) || (RowHighlight && HotTrack && Cell.Y == Hot.Y)) {
            TCanvas& C = *Canvas();
            if (Params.State.Contains(gdFocused)) {
                C.FillRect(AreaRect);
            } else {
                const TColor Brush = C.Brush()->Color();
                FillGradientRect(C, AreaRect, MixColors(Brush, clBtnHighlight, 85), Brush);
            }
            return true;
        }
    }
    return TCustomDBAxisGridKx::CheckFillDataCell(Cell, AreaCell, Bar, AreaRect, Params);
}

void TCustomDBGridKx::DrawColumnDataCellMainContent(const TGridCoord& Cell, const TGridCoord& AreaCell,
                                                    TColumnKx* Column, const TRect& AreaRect, TColCellParamsKx& Params,
                                                    const TRect& ContentRect) {
    // ContentRect is relative to the cell, so it is moved to the cell's corner before use.
    TRect R = DataCellOffsetRect(ContentRect, AreaRect.Left, AreaRect.Top);
    if (R.IsEmpty()) {
        return;
    }
    TCanvas& C = *Canvas();
    const auto FillIfNeeded = [&](const TRect& Box) {
        if (!Params.IsCellFilled) {
            C.FillRect(Box);
        }
    };
    if (Column->ImageList() != nullptr && Column->ShowImageAndText()) {
        // The image strip is the image width plus 4, cut at the cell's right edge. With 16-pixel
        // images and a left edge of 100 it spans 100 to 120, and the text starts at 121.
        const TRect Strip{R.Left, R.Top, std::min(R.Right, R.Left + Column->ImageList()->Width() + 4), R.Bottom};
        FillIfNeeded(R);
        DrawCellImage(Column, Strip, Params.ImageIndex);
        R.Left = Strip.Right + 1;
    }
    // The background step draws a themed selection only under row selection, so a selected single
    // cell gets its own here, beside the image and not under it.
    if (!Params.CellBackgroundDrawnByThemed && Params.Highlight &&
        UseThemedSelectionForState(Cell.X, Cell.Y, Params.State)) {
        FillIfNeeded(R);
        DrawThemedSelection(Cell.X, Cell.Y, Params.State, R);
        Params.CellBackgroundDrawnByThemed = true;
        Params.IsCellFilled = true;
    }
    switch (Column->GetBarType()) {
    case ctKeyImageList:
        FillIfNeeded(R);
        if (Column->ImageList() != nullptr) {
            DrawCellImage(Column, R, Params.ImageIndex);
        }
        return;
    case ctCheckboxes: {
        FillIfNeeded(R);
        const TSize Size = CheckBoxSize();
        // The box is never larger than the cell and is centred in it: a box of 13 in a cell 60 by
        // 20 starts 23 from the left and 3 from the top.
        const int W = std::min(Size.cx, R.Width());
        const int H = std::min(Size.cy, R.Height());
        TRect Box{R.Left + (R.Width() - W) / 2, R.Top + (R.Height() - H) / 2, 0, 0};
        Box.Right = Box.Left + W;
        Box.Bottom = Box.Top + H;
        const bool Mirrored = UnmirrorForRect(C, Box);
        const TScopeExit Back([&] {
            if (Mirrored) {
                ReflectCanvasOn();
            }
        });
        PaintButtonControl(C, Box, C.Brush()->Color(), bcsCheckboxKx, 0, Flat(), false, true,
                           static_cast<TCheckBoxState>(Params.CheckboxState), true);
        return;
    }
    case ctGraphicData:
        PaintGraphicCell(C, Column, R, !Params.IsCellFilled, 1.0);
        return;
    default: {
        // Wrapping depends on the height available, so the same column may wrap in a tall row and
        // not in a low one. The parameter text highlight comes after the text because it works on
        // what has been written.
        const bool Wrap = Column->CurLineWordWrap(R.Height());
        WriteCellText(Column, C, R, !Params.IsCellFilled, Params.XFrameOffs, Params.YFrameOffs, Params.Text,
                      Params.Alignment, Column->Layout(), Wrap, Column->EndEllipsis(), 0, 0, !Wrap);
        HighlightParamsTextInCell(Column, R, Params.Text, Params, Wrap, Cell.Y == Row() && Cell.X == Col());
        return;
    }
    }
}

// The neighbour is found from the row being read now, so a call is valid only inside
// InstantReadRow for the row that s belongs to. Grouped data and a missing neighbour both count as
// no duplicate.
bool TCustomDBGridKx::CheckColumnDuplicateValues(TColumnKx* Column, int DataRow, const String& s, bool CheckPrevRow) {
    if (GroupingWorks()) {
        return false;
    }
    const auto ValueOf = [&](const String& Text) {
        Variant V(Text);
        if (Column->OnGetHideDuplicatesValue) {
            Column->OnGetHideDuplicatesValue(this, Column, V);
        }
        return V;
    };
    // The other row's text, passed through the same events as a painted cell's.
    const auto OtherText = [&] {
        // A separate parameter object and a dummy font are used because the painted cell's own are
        // still in use by the caller. The background a handler sets for the other row is dropped;
        // only the text matters.
        TAxisColCellParamsKx& P = *LinkTestColCellParams();
        Column->FillColCellParams(&P);
        TColor Background = P.Background;
        if (OnGetCellParams) {
            OnGetCellParams(this, Column, DummiFont(), Background, TGridDrawState{});
        }
        Column->GetColCellParams(false, &P);
        return P.Text;
    };
    String Other;
    if (UsesMemTable()) {
        IMemTableKx* MT = IntMemTable();
        const int ViewRow = MT->InstantReadViewRow();
        const int OtherRow = CheckPrevRow ? ViewRow - 1 : ViewRow + 1;
        if (OtherRow < 0 || OtherRow >= MT->InstantReadRowCount()) {
            return false;
        }
        MT->InstantReadEnter(OtherRow);
        // The guard leaves the neighbour's row even if a handler throws, so the caller goes on
        // reading its own row. The other branch restores the active record in the same way.
        const TScopeExit Leave([MT] { MT->InstantReadLeave(); });
        Other = OtherText();
    } else {
        TDataLink* Link = DataLink();
        const int Old = Link->ActiveRecord();
        const int OtherRecord = CheckPrevRow ? Old - 1 : Old + 1;
        if (OtherRecord < 0 || OtherRecord >= Link->RecordCount()) {
            return false;
        }
        Link->SetActiveRecord(OtherRecord);
        const TScopeExit Back([Link, Old] { Link->SetActiveRecord(Old); });
        Other = OtherText();
    }
    // With a handler both texts become Variants it may replace, so rows can count as equal by
    // another value than the one shown.
    if (Column->OnGetHideDuplicatesValue) {
        return ValueOf(s) == ValueOf(Other);
    }
    return Other == s;
}

// Each option in the set adds a condition and all of them must hold. With an empty set, a column
// that asks for its button shows it on every row.
bool TCustomDBGridKx::IsDrawEditButton(TColumnKx* Column, int ARow) {
    if (Column == nullptr || !Column->AlwaysShowEditButton()) {
        return false;
    }
    const TEditButtonsShowOptionsKx Show = FEditButtonsShowOptions;
    if (Show.Contains(sebShowOnlyForCurCellKx) && (ARow != Row() || Column->Index() != SelectedIndex())) {
        return false;
    }
    if (Show.Contains(sebShowOnlyForCurRowKx) && ARow != Row()) {
        return false;
    }
    if (Show.Contains(sebShowOnlyWhenGridActiveKx) && !FocusInsideGrid()) {
        return false;
    }
    if (Show.Contains(sebShowOnlyWhenDataEditingKx)) {
        TDataSet* DS = DataLink()->Active() ? DataLink()->DataSet() : nullptr;
        if (DS == nullptr || (DS->State() != dsEdit && DS->State() != dsInsert)) {
            return false;
        }
    }
    return true;
}

void TCustomDBGridKx::ClearCheckedDuplicates() {
    for (int I = 0; I < Columns()->Count(); ++I) {
        // Two cleared entries are enough to start with, since painting extends the list as lower
        // rows need it. Without clearing, lines marked in an earlier pass would not be covered
        // again.
        Columns()->GetColumn(I)->CheckedDuplicates().assign(VertAxis()->RolCelCount() > 0 ? 2 : 0, false);
    }
}

} // namespace kx
