// DBGridKxIndicatorCell.cpp: the indicator column's cells: the indicator title with its drop-down
// sign, the row glyph of the active record, row-select check boxes, record numbers and the record
// count in the first footer row.
// A record-number step below 1 numbers only the rows always numbered (first, last, active) and
// dots the rest; the half-way rule would otherwise divide by it.
#include "dbgrid/DBGridKx.h"
#include "dbgrid/DBGridKxParams.h"
#include "dbgrid/DBGridKxParts.h"
#include "dbgrid/DBGridKxStyle.h"
#include "dbgrid/DBGridKxToolImages.h"
#include "dbgrid/DBGridKxUnit.h"

#include "gridbase/ControlPaintKx.h"
#include "gridbase/ImageDrawKx.h"
#include "gridbase/ToolCtrlsKx.h"
#include "platform/db/DataLink.h"
#include "platform/db/DataSet.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/graphics/ImageList.h"
#include "platform/rtl/SysUtils.h"

namespace kx {

namespace {

// Rows of the right-pointing triangle glyph, each a run from x 0 to its width (exclusive).
std::vector<TPoint> IndicatorTriangleRows() {
    // Each row adds two points, the start and the exclusive end of one horizontal run, which is
    // the pairing DrawGradientHorzLines is given. The fifth row, for example, adds (0,4) and (5,4)
    // and so covers x 0 to 4; the nine widths make 18 points.
    std::vector<TPoint> Points;
    static constexpr int Widths[] = {1, 2, 3, 4, 5, 4, 3, 2, 1};
    int Y = 0;
    for (int W : Widths) {
        Points.push_back(TPoint{0, Y});
        Points.push_back(TPoint{W, Y});
        ++Y;
    }
    return Points;
}

// The darker-first pair of the indicator's own glyphs.
void IndicatorDarkGlyphColors(TColor& From, TColor& To) {
    From = MixColorsByPercent(cl3DDkShadow, clBlack, 30);
    To = cl3DDkShadow;
}

} // namespace

// The text for one row of record numbers. With a step of 10, 47 records and no active row in
// sight, records 1, 10, 20, 30, 40 and 47 show their number, 5, 15, 25, 35 and 45 a dash, and the
// others a middle dot.
String IndicatorRecNoTextKx(const TIndicatorRecNoKx& R) {
    // A group line and a row without a number stay blank, and so does the active row during an
    // insert, since the new record has no number yet. This test comes first because the active row
    // would otherwise be numbered below.
    if (R.RecNo < 1 || R.GroupRow || (R.ActiveRow && R.Inserting)) {
        return String();
    }
    // The test for a positive step has to stand before the remainder, which would divide by zero
    // at step 0.
    const bool Stepped = R.Step > 0 && R.RecNo % R.Step == 0;
    if (Stepped || R.RecNo == 1 || R.RecNo == R.RecordCount || R.ActiveRow) {
        return IntToStr(R.RecNo);
    }
    // An odd step has no middle record, so only an even one gets the dash. At step 2 the half is
    // 1, so the odd records show dashes unless they are first, last or active.
    if (R.Step > 1 && R.Step % 2 == 0 && R.RecNo % R.Step == R.Step / 2) {
        return u"-";
    }
    return u"\u00B7";
}

// Kind is chosen in PaintIndicatorCell: 0 for the plain active row, 1 for an active row that is
// selected, 2 while editing, 3 while inserting and 4 during an in-place search. Without style
// services the glyph comes from an image list; with them the edit and insert signs are images and
// the triangle is drawn line by line.
void TCustomDBGridKx::DrawIndicatorRowGlyph(int ACol, int ARow, int Kind, int YOffset, int XOffset,
                                            const TRect& ARect) {
    TCanvas& C = *Canvas();
    const int X = ARect.Left + (ARect.Width() - IndicatorGlyphWidthKx) / 2 + XOffset;
    const int Y = ARect.Top + (ARect.Height() - IndicatorGlyphHeightKx) / 2 + YOffset;
    if (!IsStyleServicesEnabled()) {
        // Indexed by Kind, giving the image number: kind 1 takes image 5 and kind 4 image 6. A new
        // kind needs an entry here and a wider range check below.
        static constexpr int ImageOfKind[] = {0, 5, 1, 2, 6};
        TImageList* Glyphs = DBGridKxIndicatorImages();
        if (Glyphs != nullptr && Kind >= 0 && Kind < 5) {
            Glyphs->Draw(&C, X, Y, ImageOfKind[Kind]);
        }
        return;
    }
    // The tool images have a size of their own, so they are centred by that size and not by the X
    // and Y worked out above for the triangle.
    if (Kind == 2 || Kind == 3) {
        // The custom style's light pictures are not kept: that style is never active here.
        TImageList* Tools = DBGridKxToolImages10();
        if (Tools != nullptr) {
            const int Image = Kind == 2 ? tiEditKx : tiInsertKx;
            Tools->Draw(&C, ARect.Left + (ARect.Width() - Tools->Width()) / 2 + XOffset,
                        ARect.Top + (ARect.Height() - Tools->Height()) / 2 + YOffset + 1, Image);
        }
        return;
    }
    TColor From = clBlack;
    TColor To = clBlack;
    // A selected row gets a near-white triangle, since the dark pair used for the other rows would
    // be lost on selection colours.
    if (Kind == 1) {
        From = MixColorsByPercent(clWhite, clBlack, 7);
        To = clWhite;
    } else if (Kind == 4) {
        From = InplaceSearchHighlightColor;
        To = InplaceSearchHighlightColor;
    } else {
        IndicatorDarkGlyphColors(From, To);
    }
    DrawGradientHorzLines(C, TPoint{X + 3, Y + 1}, IndicatorTriangleRows(), From, To);
}

void TCustomDBGridKx::DrawIndicatorTitleDropDownSign(int ACol, int ARow, bool Selected, const TRect& ARect) {
    TCanvas& C = *Canvas();
    if (!IsStyleServicesEnabled()) {
        TImageList* Signs = DBGridKxSortMarkerImages();
        if (Signs != nullptr) {
            Signs->Draw(&C, ARect.Left + (ARect.Width() - Signs->Width()) / 2,
                        ARect.Top + (ARect.Height() - Signs->Height()) / 2, 2);
        }
        return;
    }
    // The four-line sign is left out of a cell lower than 7 pixels.
    if (ARect.Height() < 7) {
        return;
    }
    TColor From = clBlack;
    TColor To = clBlack;
    if (Selected) {
        From = MixColorsByPercent(clWhite, clBlack, 7);
        To = clWhite;
    } else {
        IndicatorDarkGlyphColors(From, To);
    }
    // The sign is 7 wide and 4 high. In a box 12 by 20 it starts 2 pixels from the left and 8 from
    // the top, and its runs shrink from 7 to 5, 3 and 1 pixels, which makes a triangle pointing
    // down.
    const TPoint Origin{ARect.Left + (ARect.Width() - 7) / 2, ARect.Top + (ARect.Height() - 4) / 2};
    DrawGradientHorzLines(C, Origin, {{0, 0}, {7, 0}, {1, 1}, {6, 1}, {2, 2}, {5, 2}, {3, 3}, {4, 3}}, From, To);
}

// Three kinds of cell take separate ways here: the indicator title, a data row that has a record,
// and the rest, meaning footers and data rows past the last record. The backgrounds fill ARect,
// while the glyph, check box and number are placed in Inner, which leaves out the frame and the
// height of an open detail panel.
void TCustomDBGridKx::PaintIndicatorCell(int ACol, int ARow, int AreaCol, int AreaRow, const TRect& ARect,
                                         TGridDrawState AState, const TCellAreaTypeKx& Area) {
    TCanvas& C = *Canvas();
    C.Brush()->SetColor(FIndicatorParams->Color());
    const bool The3D = IsCell3DFramed(ACol, ARow, AState);
    const bool ByThemes = IsCellDrawnByThemes(ACol, ARow, The3D, Area, AState, AreaCol, AreaRow);
    TRect Inner = ARect;
    // A frame the grid draws itself takes room from the contents: one pixel at the left and top in
    // the flat or gradient look, one on each side otherwise.
    if (The3D && !ByThemes) {
        if (Flat() || FIndicatorParams->GetActualFillStyle() == cfstGradientKx) {
            Inner.Left += 1;
            Inner.Top += 1;
        } else {
            InflateRect(Inner, -1, -1);
        }
    }
    // Under an open detail panel the cell runs down beside the panel; its glyph, check box and
    // number keep to the record's own line.
    if (Area.VertType == vctDataKx && RowDetailPanelExtraHeight(ARow) > 0) {
        // With a cell 60 high and a record line of 20, the bottom of Inner goes up by 40, so
        // centring happens within the first 20 pixels.
        const int Own = GetDataRowHeight(AreaRow);
        if (Own < ARect.Height()) {
            Inner.Bottom -= ARect.Height() - Own;
        }
    }
    // The glyph gives up two pixels of width and its one-pixel shift when record numbers share the
    // column. Without dgIndicator its box has no width, and the check box moves to the right edge.
    int GlyphWidth = FOptions.Contains(dgIndicator) ? 11 : 0;
    int GlyphXOffset = 1;
    if (FOptionsKx.Contains(dghShowRecNo)) {
        GlyphWidth = GlyphWidth != 0 ? 9 : 0;
        GlyphXOffset = 0;
    }
    const bool AllSelected = FSelection->SelectionType() == gstAll;
    TDBGridDrawFixedStateKx State;
    State.Selected = AllSelected;
    State.The3DRect = The3D;
    State.HorzLineColor = FIndicatorParams->GetHorzLineColor();
    State.VertLineColor = FIndicatorParams->GetVertLineColor();
    State.FontColor = FTitleParams->Font()->Color();
    State.DrawByThemesOverLines = ByThemes && FStyle->ThemeTitleFillElement() == gtfeSplitButtonKx;
    // The background of every kind of indicator cell, in the brush colour.
    auto PaintBackground = [&](TGridCellFillStyleKx FillStyle) {
        // The fill colour is read from the canvas brush, so a caller must set the brush before
        // calling this. The lambda also changes the shared State, whose Pressed and Selected
        // fields must be set by then too.
        State.FillColor = C.Brush()->Color();
        State.FillStyle = FillStyle;
        if (ByThemes && TDBGridKxStyle::IsCustomStyleActive()) {
            FStyle->DrawCustomStyleCellBackground(this, C, ARect, FillStyle, State.FillColor, AState, ACol, ARow,
                                                  State.Pressed, TRect());
            return;
        }
        // A themed fill is kept only for cells the theme really draws; a themed setting on another
        // cell falls back to a solid fill.
        if (ByThemes) {
            State.FillStyle = cfstThemedKx;
        } else if (State.FillStyle == cfstThemedKx) {
            State.FillStyle = cfstSolidKx;
        }
        TRect Inside;
        FStyle->DrawFixedCellBackground(this, C, ARect, true, Inside, AState, State);
    };
    // The boxes are laid out from the right edge, each starting where the last one ended. With
    // Inner from 0 to 40, a glyph of 9 and check boxes of 16, the glyph takes 31 to 40, the check
    // box 15 to 31 and the number 0 to 15.
    const TRect GlyphBox{Inner.Right - GlyphWidth, Inner.Top, Inner.Right, Inner.Bottom};
    const TRect CheckBoxBox{GlyphBox.Left - FRowselCheckboxesWidth, Inner.Top, GlyphBox.Left, Inner.Bottom};
    const TRect NumberBox{Inner.Left, Inner.Top, CheckBoxBox.Left, Inner.Bottom};
    auto WriteNumber = [&](const String& Text) {
        if (Text.empty()) {
            return;
        }
        C.Font()->Assign(Font());
        C.Font()->SetSize(Font()->Size() - 1);
        // The clear brush keeps the text from painting over the background already drawn; the
        // solid style is put back for later fills.
        C.Brush()->SetStyle(bsClear);
        WriteCellText(nullptr, C, NumberBox, false, 0, 0, Text, taCenter, tlCenter, true, false, 0, 0, false);
        C.Brush()->SetStyle(bsSolid);
    };

    if (Area.VertType == vctTitleKx) {
        TColor Color = TDBGridKxStyle::IsCustomStyleActive() ? clBtnFace : FTitleParams->Color();
        if (AllSelected) {
            SelectedCellColors(ACol, ARow, C.Font(), Color, true, AState, Area, AreaCol, AreaRow);
        }
        C.Brush()->SetColor(Color);
        State.Pressed = FIndicatorTitle->Down() && FPressed;
        State.StartGradientColor = FTitleParams->SecondColor();
        PaintBackground(FTitleParams->GetActualFillStyle());
        if (FIndicatorTitle->ShowDropDownSign()) {
            // The offset moves only the left and top edges, so the centred sign shifts by about
            // half of it: in a title 20 high a pressed sign moves one pixel right and one down.
            const int Offset = State.Pressed ? 2 : 0;
            DrawIndicatorTitleDropDownSign(
                ACol, ARow, AllSelected,
                TRect{ARect.Right - 12 + Offset, ARect.Top + Offset, ARect.Right, ARect.Bottom});
        }
        return;
    }

    const TGridCellFillStyleKx FillStyle = FIndicatorParams->GetActualFillStyle();
    if (Area.VertType == vctDataKx && DataLink()->Active() && AreaRow < InstantReadRecordCount()) {
        bool RowSelected = false;
        int RecNo = 0;
        TGroupDataTreeNodeKx* Node = nullptr;
        // The bookmark, node and record number belong to the row being read only inside this
        // bracket, so they are copied to locals here and the painting follows outside it.
        InstantReadRow(AreaRow, [&] {
            Node = InstantReadCurDataNode();
            const bool GroupLine = Node != nullptr && Node->NodeType() != dntDataSetRecordKx;
            // A group line has no bookmark of its own to look up, so it counts as selected only
            // when the whole grid is.
            RowSelected =
                GroupLine ? AllSelected : CellInSelection(ACol, ARow, DataLink()->DataSet()->Bookmark(), AreaCol);
            // The sum list numbers the records of a record buffer (its virtual records when kept); a
            // table's view numbers its own rows.
            if (GroupLine) {
                RecNo = 0;
            } else if (Node != nullptr) {
                RecNo = Node->DataSetRecordViewNo() + 1;
            } else {
                RecNo = UsesMemTable() ? AreaRow + 1 : FSumList->RecNo();
            }
        });
        const bool GroupLine = Node != nullptr && Node->NodeType() != dntDataSetRecordKx;
        const bool ActiveRow = IsActiveRecordRow(AreaRow);
        C.Font()->Assign(Font());
        TColor Color = FIndicatorParams->Color();
        // The active row's tint goes in before the selection colours, which take this colour as
        // their starting point.
        if (ActiveRow && IsStyleServicesEnabled()) {
            Color = MixColorsByPercent(Color, clBlack, 10);
        }
        if (RowSelected) {
            SelectedCellColors(ACol, ARow, C.Font(), Color, true, AState, Area, AreaCol, AreaRow);
        }
        State.Selected = RowSelected;
        C.Brush()->SetColor(Color);
        PaintBackground(FillStyle);
        TDataSet* DS = DataLink()->DataSet();
        if (FOptions.Contains(dgIndicator) && ActiveRow) {
            // Dataset states other than edit, insert and browse keep the plain triangle. In browse
            // state selection goes before the search colour.
            int Kind = 0;
            if (DS->State() == dsEdit) {
                Kind = 2;
            } else if (DS->State() == dsInsert) {
                Kind = 3;
            } else if (DS->State() == dsBrowse) {
                Kind = RowSelected ? 1 : InplaceSearching() ? 4 : 0;
            }
            DrawIndicatorRowGlyph(ACol, ARow, Kind, 0, GlyphXOffset, GlyphBox);
        }
        if (ActiveRow && AreaRow == DataLink()->ActiveRecord()) {
            FSelRow = TopDataOffset() + AreaRow;
        }
        if (FIndicatorOptions.Contains(gioShowRowselCheckboxesKx) && !GroupLine) {
            const TRect Box = AlignCheckBoxRect(CheckBoxBox, 2, 1);
            // The hot area reaches over the neighbouring grid lines, so the box stays lit while
            // the pointer is on a line at its edge.
            TRect HotBox = Box;
            InflateRect(HotBox, VertLineWidth(), HorzLineWidth());
            const bool Hot = HotTrackCell().X == ACol && HotTrackCell().Y == ARow && MouseOverGridRect(HotBox);
            PaintButtonControl(C, Box, Color, bcsCheckboxKx, 0, Flat(), Hot, true,
                               RowSelected ? cbChecked : cbUnchecked, true);
        }
        if (FOptionsKx.Contains(dghShowRecNo)) {
            TIndicatorRecNoKx R;
            R.RecNo = RecNo;
            R.Step = FIndicatorParams->RecNoShowStep();
            R.RecordCount = FSumList->RecordCount();
            R.ActiveRow = ActiveRow;
            R.Inserting = DS->State() == dsInsert;
            R.GroupRow = GroupLine;
            WriteNumber(IndicatorRecNoTextKx(R));
        }
        return;
    }

    TColor Color = FIndicatorParams->Color();
    if (AllSelected) {
        SelectedCellColors(ACol, ARow, C.Font(), Color, true, AState, Area, AreaCol, AreaRow);
    }
    C.Brush()->SetColor(Color);
    PaintBackground(FillStyle);
    // The record count belongs to the first footer row alone, and gives way when the scroll bar's
    // extra panel is visible.
    if (Area.VertType != vctFooterKx || AreaRow != 0 || !FOptionsKx.Contains(dghShowRecNo) || !DataLink()->Active() ||
        HorzScrollBar()->ExtraPanel()->Visible()) {
        return;
    }
    const int Count = FSumList->RecordCount();
    // No count is written for an empty set, nor while a new record stands in the first data row.
    const bool InsertingFirst = DataLink()->DataSet()->State() == dsInsert && IsActiveRecordRow(0);
    if (Count >= 1 && !InsertingFirst) {
        WriteNumber(IntToStr(Count));
    }
}

} // namespace kx
