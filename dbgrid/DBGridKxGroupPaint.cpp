// DBGridKxGroupPaint.cpp: the rows of the grouping view painted: a group row as one wide band
// (indent stripes, expand box, text, image, footer values in the row), the group indent before a
// record's first cell, and group-footer cells with their indent. Every measure is the group
// indent of 18 pixels a level.
#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKx.h"
#include "dbgrid/DBGridKxParams.h"
#include "dbgrid/DBGridKxParts.h"
#include "dbgrid/DBGridKxStyle.h"

#include "axisgrid/DBGridKxGrouping.h"
#include "gridbase/GridAppearanceKx.h"
#include "gridbase/GridAxisKx.h"
#include "gridbase/ToolCtrlsKx.h"
#include "gridbase/TreeElementKx.h"
#include "platform/classes/List.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/graphics/ImageList.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/ui/Themes.h"

namespace kx {

namespace {

// Paints the rows that grouping adds to the grid and the indents of the records below them.
// PaintGroupListCell looks up the row's node and hands the cell to the painter for its type; a
// false result leaves the cell to ordinary painting. A group row is painted whole on its first
// cell, and FDrawnGroupList keeps its other cells from repeating it. AdjustGroupListBorder
// switches off the ordinary lines these painters draw themselves, so the two must change together.
// Colours build up in order: level or footer item, selection highlight, then the event handler's
// changes.
constexpr int GroupIndent = 18;

// AreaCol counts data columns without the indicator. Cells beyond the last column give nullptr,
// which callers must handle.
TColumnKx* GroupPaintColumn(TCustomDBGridKx& Grid, int AreaCol) {
    if (AreaCol < 0 || AreaCol >= Grid.Columns()->Count()) {
        return nullptr;
    }
    return Grid.Columns()->GetColumn(AreaCol);
}

void GroupPaintFill(TCanvas& C, const TRect& R, TColor Color) {
    // Indents and stripes can come out with no width, so empty or inverted rectangles are skipped
    // here instead of at each caller.
    if (R.Right <= R.Left || R.Bottom <= R.Top) {
        return;
    }
    C.Brush()->SetStyle(bsSolid);
    C.Brush()->SetColor(Color);
    C.FillRect(R);
}

// Through the grid's line routine, so that a right-to-left grid's mirrored canvas puts the line
// on the same pixels as the fills beside it.
void GroupPaintLine(TCustomGridKx& Grid, TColor Color, int X1, int Y1, int X2, int Y2) {
    TCanvas& C = *Grid.Canvas();
    C.Pen()->SetStyle(psSolid);
    C.Pen()->SetWidth(1);
    C.Pen()->SetColor(Color);
    Grid.DrawPolylineRtl({TPoint{X1, Y1}, TPoint{X2, Y2}});
}

// Both clDefault and clNone become the bright line colour, so a caller that decides to draw gets a
// real colour.
TColor GroupLineColorOrBright(TDBGridLineParamsKx* L, TColor Color) {
    return Color == clDefault || Color == clNone ? L->GetBrightColor() : Color;
}

} // namespace

// ---- the dispatch

TGroupDataTreeNodeKx* TCustomDBGridKx::GroupListNodeAt(int AreaRow) {
    // Past the last visible node the result is nullptr as well. The painters rely on this when
    // they ask for AreaRow + 1 to learn what follows the bottom row.
    if (!GroupingWorks() || FDataGrouping->ActiveGroupLevelsCount() == 0 || AreaRow < 0) {
        return nullptr;
    }
    TGridGroupDataTreeKx* Tree = FDataGrouping->GroupDataTree();
    return AreaRow < Tree->FlatVisibleCount() ? Tree->GetFlatVisibleItem(AreaRow) : nullptr;
}

bool TCustomDBGridKx::PaintGroupListCell(int ACol, int ARow, int AreaCol, int AreaRow, const TRect& ARect,
                                         TGridDrawState State) {
    // With an active row panel the group painters and AdjustGroupListBorder both step aside.
    if (FGridRowPanel->Active()) {
        return false;
    }
    TGroupDataTreeNodeKx* Node = GroupListNodeAt(AreaRow);
    if (Node == nullptr) {
        return false;
    }
    switch (Node->NodeType()) {
    case dntDataGroupKx:
        PaintGroupRow(ACol, ARow, AreaCol, AreaRow, ARect, State, Node);
        return true;
    case dntDataGroupFooterKx:
        PaintGroupFooterCell(ACol, ARow, AreaCol, AreaRow, ARect, State, Node);
        return true;
    default:
        break;
    }
    TColumnKx* Column = GroupPaintColumn(*this, AreaCol);
    // Record rows differ from ordinary ones only in their first visible column, which carries the
    // indent. Other cells return false and are painted as usual.
    if (Column == nullptr || !IsFirstVisibleColumn(Column) || FExtraFirstColumnWidth <= 0) {
        return false;
    }
    TRect Rest = ARect;
    // The indent painter narrows Rest to what is left for the data: an indent of 36 in a cell from
    // 0 to 100 leaves 36 to 100, one pixel lower if a bottom line was drawn.
    PaintGroupIndent(ACol, ARow, AreaRow, Rest, State, Node);
    int DummyCol = 0;
    int DummyRow = 0;
    PaintDataCell(ACol, ARow, AreaCol, AreaRow, Rest, State, GetCellAreaType(ACol, ARow, DummyCol, DummyRow));
    return true;
}

// Group rows draw their own lines; the first cell of a record or footer row draws its bottom line
// after the indent, by the kind of the row below.
void TCustomDBGridKx::AdjustGroupListBorder(int ACol, int ARow, int AreaCol, int AreaRow, bool Vertical, bool& Draw) {
    // PaintGroupIndent sets this flag while it asks for the ordinary border, so that the answer is
    // not suppressed here.
    if (FGridRowPanel->Active() || FOrdinaryGroupListBorder) {
        return;
    }
    TGroupDataTreeNodeKx* Node = GroupListNodeAt(AreaRow);
    if (Node == nullptr) {
        return;
    }
    if (Node->NodeType() == dntDataGroupKx) {
        // Inside a group row the only ordinary line kept is the vertical one at the right of the
        // last shown column. Others would cut through the band.
        if (!Vertical || ACol != LastShownColumn()) {
            Draw = false;
        }
        return;
    }
    TColumnKx* Column = GroupPaintColumn(*this, AreaCol);
    // PaintGroupIndent and PaintGroupFooterIndent draw this bottom line themselves, beginning
    // after the indent.
    if (!Vertical && Column != nullptr && IsFirstVisibleColumn(Column) && FExtraFirstColumnWidth > 0) {
        Draw = false;
    }
}

// The grand total of grouping footer Index for Column: the root's footer node, the column's item
// and its value; false without working grouping, such a footer or an item for the column.
bool TCustomDBGridKx::GroupTotalFooterItem(int Index, TColumnKx* Column, TGroupDataTreeNodeKx*& Node,
                                           TGridDataGroupFooterColumnItemKx*& Item, Variant& Value) {
    if (!GroupingWorks() || Column == nullptr || Index < 0) {
        return false;
    }
    TGroupDataTreeNodeKx* Root = FDataGrouping->GroupDataTree()->Root();
    if (Index >= Root->FooterItemCount()) {
        return false;
    }
    // Node is written before the column's item is looked up, so callers may use the outputs only
    // after a true result.
    Node = Root->GetFooterItem(Index);
    TGridDataGroupFooterKx* Footer = Node->DataGroupFooter();
    const int ItemIndex = Footer != nullptr ? Footer->ColumnItems()->ItemIndexByColumn(Column) : -1;
    if (ItemIndex < 0) {
        return false;
    }
    Item = Footer->ColumnItems()->GetItem(ItemIndex);
    // An item without a computed value yet gives an empty Variant instead of an index past the
    // end.
    Value = ItemIndex < Node->FooterValueCount() ? Node->GetFooterValues(ItemIndex) : Variant();
    return true;
}

// ---- colours

bool TCustomDBGridKx::HighlightGroupDataCellColor(int DataCol, int DataRow, const String& Value, TGridDrawState& AState,
                                                  TColor& AColor, TFont* AFont) {
    // The whole current row is highlighted, whichever column is current, by adding gdSelected to
    // the caller's state and bypassing the focus and option tests.
    const bool Current = DataRow + TopDataOffset() == Row();
    bool F = Focused() && FOptionsKx.Contains(dghHighlightFocus);
    if (Current) {
        F = true;
        AState.Include(gdSelected);
    }
    // Rows other than the current one need gdSelected plus either dgAlwaysShowSelection or a
    // focused grid with dghHighlightFocus. During an update lock nothing is highlighted and the
    // caller's colours stand.
    if (!((AState.Contains(gdSelected) || Current) && (FOptions.Contains(dgAlwaysShowSelection) || F) &&
          UpdateLock() == 0)) {
        return false;
    }
    const bool Themed = UseThemedSelectionForState(DataCol + FIndicatorOffset, DataRow + TopDataOffset(), AState);
    // Without focus the current row gets the inactive selection colour, while other selected rows
    // get the button face and keep their font colour.
    if (!FocusInsideGrid()) {
        if (Current) {
            AColor = FStyle != nullptr ? FStyle->GetSelectionInactiveColor() : clBtnShadow;
            if (AFont != nullptr) {
                AFont->SetColor(FStyle != nullptr ? FStyle->GetSelectionFontColor() : clHighlightText);
            }
        } else {
            AColor = clBtnFace;
        }
        return true;
    }
    // With a themed selection the background colour passed in is kept. The font changes then only
    // under a custom style.
    if (!Themed) {
        AColor = FStyle != nullptr ? FStyle->GetSelectionColor() : clHighlight;
    }
    if (AFont != nullptr && (!Themed || TDBGridKxStyle::IsCustomStyleActive())) {
        AFont->SetColor(FStyle != nullptr ? FStyle->GetSelectionFontColor() : clHighlightText);
    }
    return true;
}

// The level's colour and font colour, with a custom style's replacements.
void TCustomDBGridKx::GroupLevelColors(TGridDataGroupLevelKx* Level, TColor& Color, TFont* AFont) {
    // Only the standard clWindowText and clWindow give way to a custom style; colours set
    // explicitly on a level survive. AFont must not be null, which is why the stripe loops pass a
    // throwaway font.
    Color = Level->Color();
    AFont->Assign(Level->Font());
    if (TDBGridKxStyle::IsCustomStyleActive()) {
        if (AFont->Color() == clWindowText) {
            AFont->SetColor(InternalFontColor());
        }
        if (Color == clWindow) {
            Color = InternalColor();
        }
    }
}

// Any one of three settings brings the lines: horizontal data lines, dgRowLines, or an explicit
// colour on the group rows' bottom line.
bool TCustomDBGridKx::GroupRowLinesShown() {
    TGridGroupLinePenKx* Pen = FDataGrouping->GroupRowDefValues()->BottomLine();
    return GridLineParams()->DataHorzLines() || FOptions.Contains(dgRowLines) || Pen->Color() != clDefault;
}

// ---- group rows

// The band spans every data column, from the first one (scrolled off or not) to the last. With
// frozen columns it starts at the fixed boundary less their width, else where the first scrolling
// column would start. DataLeft is the indicator's right.
int TCustomDBGridKx::GroupBandLeft(int& DataLeft) {
    TGridAxisDataKx& Axis = *HorzAxis();
    DataLeft = 0;
    for (int Col = 0; Col < FIndicatorOffset; ++Col) {
        DataLeft += GetColWidthAt(Col);
    }
    if (FFrozenCols > 0) {
        return DataLeft;
    }
    // With a fixed boundary of 20, a scroll offset of 5 and two scrolled-off columns of 50 and 60,
    // the band starts at 20 - 5 - 110 = -95.
    int Left = Axis.FixedBoundary() - Axis.RolStartVisCelOfst();
    for (int Col = FIndicatorOffset; Col < Axis.StartVisCel(); ++Col) {
        Left -= GetColWidthAt(Col);
    }
    return Left;
}

// Paints back to front: outer level stripes, band, expand box, footer values, image, text, bottom
// line and focus rectangle. Later steps depend on the canvas font and the band edges set by
// earlier ones.
void TCustomDBGridKx::PaintGroupRow(int ACol, int ARow, int AreaCol, int AreaRow, const TRect& ARect,
                                    TGridDrawState State, TGroupDataTreeNodeKx* Node) {
    TCanvas& C = *Canvas();
    TDBGridLineParamsKx* L = GridLineParams();
    TGridDataGroupLevelKx* Level = Node->DataGroupLevel();
    TGridGroupLinePenKx* Pen = FDataGrouping->GroupRowDefValues()->BottomLine();
    const TColor BottomColor = GroupLineColorOrBright(L, Pen->Color());
    const int BottomWidth = std::max(1, Pen->Width());
    const bool Lines = GroupRowLinesShown();
    TColor Color = clWindow;
    // Cells right of the scrolling columns lie outside the band, so each is filled separately in
    // the level's colour, without text.
    if (ACol >= FixedRolColCount()) {
        GroupLevelColors(Level, Color, C.Font());
        TGridDrawState S = State;
        HighlightGroupDataCellColor(AreaCol, AreaRow, String(), S, Color, C.Font());
        GroupPaintFill(C, ARect, Color);
        if (Lines) {
            C.Pen()->SetWidth(BottomWidth);
            GroupPaintLine(*this, BottomColor, ARect.Left, ARect.Bottom - 1, ARect.Right, ARect.Bottom - 1);
            C.Pen()->SetWidth(1);
        }
        return;
    }
    // Each cell of the row leads here, but the first call paints the full width. Repeating it
    // would paint over finished work and call the row event again.
    if (FDrawnGroupList->IndexOf(Node) >= 0) {
        return;
    }
    FDrawnGroupList->Add(Node);
    int DataLeft = 0;
    const int Left = GroupBandLeft(DataLeft);
    TGridAxisDataKx& Axis = *HorzAxis();
    const int RolX = Axis.FixedBoundary() - Axis.RolStartVisCelOfst();
    int Right = RolX;
    // The right edge is the sum of the widths from the first visible scrolling column on: starting
    // at 15 with columns of 80 and 70 gives 165.
    for (int Col = Axis.StartVisCel(); Col < FixedRolColCount(); ++Col) {
        Right += GetColWidthAt(Col);
    }
    // Scrolled off to the left, the band stays off the indicator.
    const TClipGuard Clip(C, TRect{DataLeft, ARect.Top, ClientWidth(), ARect.Bottom});
    const int Last = LastShownColumn();
    if (Last >= 0) {
        bool Extend = false;
        bool Draw = false;
        TColor LineColor = clNone;
        CellBorderParams(Last, ARow, Extend, LineColor, Draw, cbtRightKx);
        // The last column's vertical line is still drawn by the ordinary border code, so the band
        // stops short of it.
        if (Draw) {
            Right -= GridLineWidth();
        }
    }
    TRect Band{Left, ARect.Top, Right, ARect.Bottom};
    // Kept apart because Band.Left moves right by the indent below, while stripes and footer
    // values are still measured from the unindented edge.
    const int BandLeft = Band.Left;
    if (Focused() && ARow == Row()) {
        State.Include(gdFocused);
    }
    TGroupDataTreeNodeKx* Next = GroupListNodeAt(AreaRow + 1);
    // Level 0 after the last row makes the stripes of all outer levels end here.
    const int NextLevel = Next != nullptr ? Next->Level() : 0;
    const int L1 = Node->Level();
    const TColor H = GroupLineColorOrBright(L, L->DataHorzColor());
    const TColor V = GroupLineColorOrBright(L, L->DataVertColor());
    const bool StripeLines = FOptions.Contains(dgRowLines) || Pen->Color() != clDefault;
    // Runs from the innermost outer level outwards. For a row at level 3, K = 0 paints active
    // level 1 with its right edge at BandLeft + 36, then K = 1 paints active level 0 at BandLeft +
    // 18. A row at level 1 has no stripes.
    for (int K = 0; K <= L1 - 2; ++K) {
        TGridDataGroupLevelKx* Outer = FDataGrouping->GetActiveGroupLevels(L1 - K - 2);
        const int StripeRight = BandLeft + GroupIndent * (L1 - 1 - K);
        TColor StripeColor = clWindow;
        TOwnedPtr<TFont> Dummy(New<TFont>());
        GroupLevelColors(Outer, StripeColor, Dummy.get());
        GroupPaintFill(C, TRect{StripeRight - GroupIndent, Band.Top, StripeRight, Band.Bottom}, StripeColor);
        if (StripeLines) {
            GroupPaintLine(*this, V, StripeRight - 1, Band.Top, StripeRight - 1, Band.Bottom);
            // A stripe gets its bottom line when its group ends with this row. At level 3 followed
            // by a row of level 2, K = 0 closes (2 < 3) and K = 1 stays open (3 < 3 fails).
            const bool Closes = NextLevel + K < L1 || (!FDataGrouping->ShiftFolldataGroupRow() && Next != nullptr &&
                                                       Next->NodeType() == dntDataGroupFooterKx && NextLevel + K == L1);
            if (Closes) {
                GroupPaintLine(*this, H, StripeRight - 1, Band.Bottom - 1, StripeRight - 1 - GroupIndent,
                               Band.Bottom - 1);
            }
        }
    }
    // Skips the stripes just painted: level 3 starts 36 pixels in, level 1 at the edge.
    Band.Left += GroupIndent * std::max(0, L1 - 1);

    GroupLevelColors(Level, Color, C.Font());
    const String Text = Level->GetGroupRowText(Node);
    HighlightGroupDataCellColor(AreaCol, AreaRow, Text, State, Color, C.Font());
    // One parameter object serves all group rows, so every field is set again here. An image left
    // by the previous row's handler would otherwise show in this row.
    TGroupRowParamsKx& P = *FGroupRowParams;
    P.Color = Color;
    P.Images = nullptr;
    P.ImageIndex = 0;
    P.GroupRowText = Text;
    P.Font->Assign(C.Font());
    P.State = State;
    if (OnDataGroupGetRowParams) {
        OnDataGroupGetRowParams(this, Node, &P);
    }
    Color = P.Color;
    // The handler's font has to reach the canvas before the text height is measured below.
    C.Font()->Assign(P.Font.get());
    const bool HasImage = P.Images != nullptr && P.ImageIndex >= 0;
    const bool Tall = Level->RowHeight() != 0 || Level->RowLines() != 0;
    // A level with its own row height or line count puts text and expand box at the bottom, unless
    // an image is shown.
    const bool AtBottom = Tall && !HasImage;
    int Margin = Flat() ? 1 : 2;
    if (AtBottom) {
        Margin *= 2;
    }

    if (Lines) {
        // The pixels of the bottom line are taken off the band first, so that fills, text and the
        // focus rectangle stay above it.
        Band.Bottom -= BottomWidth;
    }
    GroupPaintFill(C, Band, Color);
    // The expand box in the first 18 pixels, on the text line of a tall row.
    TRect BoxRect{Band.Left, Band.Top, Band.Left + GroupIndent, Band.Bottom};
    const int TextH = C.TextHeight(u"Wg");
    // With a text height of 13 in a band 40 high, the box takes only the bottom 17 pixels, level
    // with the text. Lower bands use their full height.
    if (AtBottom && Band.Height() > TextH + 4) {
        BoxRect.Top = Band.Bottom - TextH - 4;
    }
    // The box takes its own colours, as every other expand box does: the pen left by the cells
    // painted before it differs from row to row.
    PaintTreeElement(C, BoxRect, Node->Expanded() ? 4 : 9, FTreeViewParams->GetActualGlyphStyle(), true, false, 1.0,
                     1.0, 0);
    if (Lines) {
        TColor Under = BottomColor;
        // When the row is expanded and the following rows are shifted, the part under the box
        // takes the band's colour, so no line separates it from the indent below.
        if (Node->Expanded() && FDataGrouping->ShiftFolldataGroupRow()) {
            Under = Color;
        }
        C.Pen()->SetWidth(BottomWidth);
        GroupPaintLine(*this, Under, Band.Left, Band.Bottom + BottomWidth - 1, Band.Left + GroupIndent,
                       Band.Bottom + BottomWidth - 1);
        C.Pen()->SetWidth(1);
    }
    TRect TextRect{Band.Left + GroupIndent, Band.Top, Band.Right, Band.Bottom};
    // With frozen columns the band is laid out unscrolled from the indicator on; whatever lies past
    // the fixed boundary is moved by the scroll and clipped there.
    int Scrolled = Axis.RolStartVisCelOfst();
    for (int Col = Axis.FixedCelCount(); Col < Axis.StartVisCel(); ++Col) {
        Scrolled += GetColWidthAt(Col);
    }
    // Without frozen columns GroupBandLeft has already moved the band by the scroll, so shifting
    // again would count it twice.
    const bool Split = FFrozenCols > 0 && Scrolled > 0;
    const int Fixed = Axis.FixedBoundary();
    const TRect FrozenClip{DataLeft, Band.Top, Fixed, Band.Bottom};
    const TRect RollingClip{Fixed, Band.Top, ClientWidth(), Band.Bottom};
    // A separate right limit is needed because the scrolled copy of the text ends at a shifted
    // column position, while TextRect.Right stays unscrolled.
    int RollingRight = TextRect.Right;

    // Footer values shown in the group row stand under their columns; the text stops before them.
    if (Level->FooterInGroupRow() && Level->VisibleFootersCount() > 0 && Node->FooterItemCount() > 0) {
        TGridDataGroupFooterKx* Footer = Level->GetVisibleFooter(0);
        TGroupDataTreeNodeKx* Values = Node->GetFooterItem(0);
        // X advances over the columns in unscrolled positions, and CellX is where the column
        // really stands.
        int X = BandLeft;
        bool PastFirst = false;
        bool InValues = false;
        for (int I = 0; I < Columns()->Count(); ++I) {
            TColumnKx* Column = Columns()->GetColumn(I);
            const int GridCol = DataToRawColumn(I);
            const int Width = GridCol < FullColCount() ? GetColWidthAt(GridCol) : 0;
            const int ItemIndex = Footer->ColumnItems()->ItemIndexByColumn(Column);
            TGridDataGroupFooterColumnItemKx* Item =
                ItemIndex >= 0 ? Footer->ColumnItems()->GetItem(ItemIndex) : nullptr;
            const bool HasValue = Item != nullptr && Item->ValueType() != gfvNonKx;
            const bool Rolls = Split && GridCol >= Axis.FixedCelCount();
            const int CellX = Rolls ? X - Scrolled : X;
            // Values begin at the first column with a value type after the first visible column,
            // which is kept for the group text. Both text limits are cut at that column's left
            // edge.
            if (!InValues && PastFirst && HasValue && Width > 0) {
                InValues = true;
                TextRect.Right = std::min(TextRect.Right, X);
                RollingRight = std::min(RollingRight, CellX);
            }
            // Once values have begun, each later column with an item is painted, even one of type
            // gfvNonKx, so its item colour fills the cell.
            if (InValues && Width > 0 && Item != nullptr) {
                const TRect Cell{CellX, Band.Top, CellX + Width, Band.Bottom};
                const Variant Value =
                    ItemIndex < Values->FooterValueCount() ? Values->GetFooterValues(ItemIndex) : Variant();
                // In the split layout a value must not cross the fixed boundary, so frozen and
                // scrolling cells are clipped to their own side.
                const TClipGuard Part(C, !Split  ? TRect{DataLeft, ARect.Top, ClientWidth(), ARect.Bottom}
                                         : Rolls ? RollingClip
                                                 : FrozenClip);
                PaintGroupFooterValue(C, Cell, Column, Item, Node, Value, State, AreaRow);
            }
            // Set after the test above, so the first visible column itself cannot start the
            // values.
            if (Column->Visible() && Width > 0) {
                PastFirst = true;
            }
            X += Width;
        }
        // PaintGroupFooterValue leaves its own font and brush on the canvas, and the group text
        // still has to be drawn with the row's.
        C.Font()->Assign(P.Font.get());
        C.Brush()->SetColor(Color);
    }
    if (HasImage) {
        // Two pixels are left on each side of the image, so a 16 pixel image moves the text by 20.
        const int Box = P.Images->Width() + 4;
        const int ImageTop = AtBottom ? TextRect.Bottom - P.Images->Height() - 2 : TextRect.Top + 2;
        P.Images->Draw(&C, TextRect.Left + 2, ImageTop, P.ImageIndex);
        TextRect.Left += Box;
    }
    C.Brush()->SetColor(Color);
    const auto WriteText = [&](const TRect& R) {
        // The text comes from the parameter object and not from Text, so a handler's replacement
        // is what appears.
        WriteCellText(nullptr, C, R, false, Margin, 2, P.GroupRowText, taLeftJustify, AtBottom ? tlBottom : tlTop,
                      false, false, 0, 0, true);
    };
    // Over frozen columns the text stays put, clipped at the fixed boundary; past it the text runs
    // on under the scrolling columns and scrolls with them.
    if (Split) {
        {
            const TClipGuard Frozen(C, FrozenClip);
            WriteText(TextRect);
        }
        const TClipGuard Rolling(C, RollingClip);
        WriteText(TRect{TextRect.Left - Scrolled, TextRect.Top, RollingRight, TextRect.Bottom});
    } else {
        WriteText(TextRect);
    }
    if (Lines) {
        C.Pen()->SetWidth(BottomWidth);
        // Only the part right of the expand box is drawn here; the part beneath the box had its
        // own colour above.
        GroupPaintLine(*this, BottomColor, Band.Left + GroupIndent, Band.Bottom + BottomWidth - 1, Band.Right,
                       Band.Bottom + BottomWidth - 1);
        C.Pen()->SetWidth(1);
    }
    // Drawn last so that no fill covers it, and left out in the designer and during an update
    // lock.
    if (State.Contains(gdFocused) && Focused() && !ComponentState().Contains(csDesigning) && UpdateLock() == 0) {
        PaintFocusRect(C, Band, nullptr);
    }
}

// ---- record rows

void TCustomDBGridKx::PaintGroupIndent(int ACol, int ARow, int AreaRow, TRect& ARect, TGridDrawState State,
                                       TGroupDataTreeNodeKx* Node) {
    TCanvas& C = *Canvas();
    TDBGridLineParamsKx* L = GridLineParams();
    // The indent is as wide as FExtraFirstColumnWidth and is filled with the grid's colour, over
    // which the level stripes are then laid.
    const TRect Indent{ARect.Left, ARect.Top, ARect.Left + FExtraFirstColumnWidth, ARect.Bottom};
    GroupPaintFill(C, Indent, Color());
    // The ordinary rule first; then the row below decides.
    bool Extend = false;
    bool Draw = false;
    TColor H = clNone;
    // Without the flag AdjustGroupListBorder would answer that no line is drawn for this very
    // cell. The scope guard clears it again even if the call throws.
    FOrdinaryGroupListBorder = true;
    {
        const TScopeExit Back([this] { FOrdinaryGroupListBorder = false; });
        CellBorderParams(ACol, ARow, Extend, H, Draw, cbtBottomKx);
    }
    TColor V = L->ActualDataVertColor();
    TGroupDataTreeNodeKx* Next = GroupListNodeAt(AreaRow + 1);
    // With horizontal data lines on, the line is left out only for the current row while its
    // detail panel is open. The other branches handle grids without such lines, and a following
    // record keeps the ordinary answer.
    if (L->DataHorzLines()) {
        Draw = !(FRowDetailPanel->Visible() && ARow == Row());
    } else if (Next == nullptr) {
        Draw = true;
        if (!L->GridBoundaries()) {
            H = DarkerColor(V, H);
        } else if (L->DataBoundaryColor() != clDefault) {
            H = L->DataBoundaryColor();
        } else if (V == H && V != clNone) {
            H = L->GetDarkColor();
        }
    } else if (Next->NodeType() == dntDataGroupKx) {
        Draw = true;
        H = L->ActualDataHorzColor();
    } else if (Next->NodeType() == dntDataGroupFooterKx) {
        // Above a group footer the footer's line settings decide, not those of the data rows.
        if (FFooterParams->HorzLines()) {
            if (FFooterParams->GetHorzLineColor() != clNone) {
                Draw = true;
                H = FFooterParams->GetHorzLineColor();
            }
        } else {
            Draw = false;
        }
        if (ARow == FullRowCount() - 1 && FFooterParams->GetVertLineColor() != clNone) {
            H = DarkerColor(H, FFooterParams->GetVertLineColor());
        }
    }
    // Draw may be true while the colour is still clNone, so both colours are made drawable before
    // use.
    if (H == clNone) {
        H = L->GetBrightColor();
    }
    if (V == clNone) {
        V = L->GetBrightColor();
    }
    if (Draw) {
        // Where the horizontal line is the darker one, it runs one pixel further, over the
        // vertical line at the cell's right edge.
        const int Extra = L->DataVertLines() && DarkerColor(H, V) == H ? 1 : 0;
        GroupPaintLine(*this, StyleServices()->GetSystemColor(H), Indent.Right - 1, ARect.Bottom - 1,
                       ARect.Right + Extra, ARect.Bottom - 1);
    }
    // Without shifted rows the stripe nearest the data is left out, and the remaining ones move
    // right to fill its place.
    const int S = FDataGrouping->ShiftFolldataGroupRow() ? 0 : 1;
    const int Level = Node->Level();
    const int NextLevel = Next != nullptr ? Next->Level() : 0;
    const bool StripeLines = FOptions.Contains(dgRowLines) || L->DataHorzLines() ||
                             FDataGrouping->GroupRowDefValues()->BottomLine()->Color() != clDefault;
    // At level 4 with shifted rows and the indent ending at 100, active levels 2, 1 and 0 get
    // right edges at 100, 82 and 64. Unshifted, only levels 1 and 0 remain, at 100 and 82.
    for (int K = S; K <= Level - 2; ++K) {
        TGridDataGroupLevelKx* Outer = FDataGrouping->GetActiveGroupLevels(Level - K - 2);
        const int StripeRight = Indent.Right - GroupIndent * (K - S);
        TColor StripeColor = clWindow;
        TOwnedPtr<TFont> Dummy(New<TFont>());
        GroupLevelColors(Outer, StripeColor, Dummy.get());
        // The fill stops one pixel early to leave room for the stripe's vertical line.
        GroupPaintFill(C, TRect{StripeRight - GroupIndent, ARect.Top, StripeRight - 1, ARect.Bottom}, StripeColor);
        if (StripeLines) {
            // The stripe beside the data ends a pixel higher when a bottom line is drawn, which
            // leaves the corner pixel to that line.
            const int Bottom = K == S && Draw ? ARect.Bottom - 1 : ARect.Bottom;
            GroupPaintLine(*this, StyleServices()->GetSystemColor(V), StripeRight - 1, ARect.Top, StripeRight - 1,
                           Bottom);
            // A stripe is closed where its group ends: at level 4 before a row of level 2, K = 0
            // and K = 1 close (2 and 3 are below 4), but K = 2 runs on.
            if (FOptions.Contains(dgRowLines) && Draw && NextLevel + K < Level) {
                GroupPaintLine(*this, StyleServices()->GetSystemColor(H), StripeRight - 1, ARect.Bottom - 1,
                               StripeRight - 1 - GroupIndent, ARect.Bottom - 1);
            }
        }
    }
    // The caller paints the data in what remains. Giving up the bottom pixel keeps that cell's
    // fill from covering the line just drawn.
    ARect.Left = Indent.Right;
    if (Draw) {
        --ARect.Bottom;
    }
}

// ---- group footers

void TCustomDBGridKx::PaintGroupFooterValue(TCanvas& C, const TRect& ARect, TColumnKx* Column,
                                            TGridDataGroupFooterColumnItemKx* Item, TGroupDataTreeNodeKx* Node,
                                            const Variant& Value, TGridDrawState State, int AreaRow) {
    // Used for footer cells and for values inside a group row alike; it leaves its font and brush
    // on the canvas. As in GroupLevelColors, a custom style replaces only the standard window
    // colours.
    TColor Color = Item->Color();
    C.Font()->Assign(Item->Font());
    if (TDBGridKxStyle::IsCustomStyleActive()) {
        if (C.Font()->Color() == clWindowText) {
            C.Font()->SetColor(InternalFontColor());
        }
        if (Color == clWindow) {
            Color = InternalColor();
        }
    }
    const String Text = Item->ConvertToDisplayText(Value);
    HighlightDataCellColor(Column->Index(), AreaRow, Text, State, Color, C.Font());
    TGroupFooterParamsKx& P = *FGroupFooterParams;
    P.Color = Color;
    P.Text = Text;
    P.Font->Assign(C.Font());
    P.State = State;
    // The value is there for the handler to read. Only the text, font and colour are taken back,
    // so a handler changes what is shown through P.Text.
    P.Value = Value;
    if (OnDataGroupGetFooterParams) {
        OnDataGroupGetFooterParams(this, Node, Item, &P);
    }
    C.Font()->Assign(P.Font.get());
    GroupPaintFill(C, ARect, P.Color);
    C.Brush()->SetColor(P.Color);
    // Alignment belongs to the footer item, while vertical layout and end ellipsis come from the
    // column.
    WriteCellText(Column, C, ARect, false, 2, 2, P.Text, Item->Alignment(), Column->Layout(), false,
                  Column->EndEllipsis(), 0, 0, true);
}

// Paints one cell at a time, unlike a group row. A cell without a footer item is only filled, in
// the footer's colour or, with no footer, the grid's.
void TCustomDBGridKx::PaintGroupFooterCell(int ACol, int ARow, int AreaCol, int AreaRow, const TRect& ARect,
                                           TGridDrawState State, TGroupDataTreeNodeKx* Node) {
    TCanvas& C = *Canvas();
    TColumnKx* Column = GroupPaintColumn(*this, AreaCol);
    if (Column == nullptr) {
        GroupPaintFill(C, ARect, Color());
        return;
    }
    if (Focused() && ARow == Row() && ACol == Col()) {
        State.Include(gdFocused);
    }
    TRect R = ARect;
    if (IsFirstVisibleColumn(Column) && FExtraFirstColumnWidth > 0) {
        PaintGroupFooterIndent(ACol, ARow, AreaRow, R, Node);
        const int Level = Node->Level();
        // This has to equal the indent width in PaintGroupFooterIndent, or the value would leave a
        // gap or cover the stripes. At level 3 it is 36 with shifted rows and 18 without.
        R.Left += FDataGrouping->ShiftFolldataGroupRow() ? GroupIndent * Level - GroupIndent
                                                         : GroupIndent * (Level - 1) - GroupIndent;
        if (FOptions.Contains(dgRowLines) || GridLineParams()->DataHorzLines() || FFooterParams->HorzLines()) {
            // The same condition as for the indent's lines: the value's fill must leave the bottom
            // pixel where that line was drawn.
            --R.Bottom;
        }
    }
    TGridDataGroupFooterKx* Footer = Node->DataGroupFooter();
    const int ItemIndex = Footer != nullptr ? Footer->ColumnItems()->ItemIndexByColumn(Column) : -1;
    if (ItemIndex < 0) {
        GroupPaintFill(C, R, Footer != nullptr ? Footer->Color() : Color());
        return;
    }
    // Values are matched to items by index, and an item beyond the stored values is shown from an
    // empty Variant.
    const Variant Value = ItemIndex < Node->FooterValueCount() ? Node->GetFooterValues(ItemIndex) : Variant();
    PaintGroupFooterValue(C, R, Column, Footer->ColumnItems()->GetItem(ItemIndex), Node, Value, State, AreaRow);
}

// Works on a constant rectangle, so the caller moves its own left edge afterwards. Stripes go from
// the value outwards to the left, clipped at the cell's left edge.
void TCustomDBGridKx::PaintGroupFooterIndent(int ACol, int ARow, int AreaRow, const TRect& ARect,
                                             TGroupDataTreeNodeKx* Node) {
    TCanvas& C = *Canvas();
    TDBGridLineParamsKx* L = GridLineParams();
    const bool Shift = FDataGrouping->ShiftFolldataGroupRow();
    const int Level = Node->Level();
    const int W = Shift ? GroupIndent * Level - GroupIndent : GroupIndent * Level - 2 * GroupIndent;
    const TRect Indent{ARect.Left, ARect.Top, ARect.Left + std::max(0, W), ARect.Bottom};
    GroupPaintFill(C, Indent, Color());
    const bool Lines = FOptions.Contains(dgRowLines) || L->DataHorzLines() || FFooterParams->HorzLines();
    const TColor FooterH =
        StyleServices()->GetSystemColor(GroupLineColorOrBright(L, FFooterParams->GetHorzLineColor()));
    const TColor Bright = StyleServices()->GetSystemColor(L->GetBrightColor());
    if (Lines) {
        // The bottom line starts on the last pixel of the indent, so it meets the vertical line of
        // the nearest stripe.
        GroupPaintLine(*this, FooterH, std::max(ARect.Left, Indent.Right - 1), ARect.Bottom - 1, ARect.Right,
                       ARect.Bottom - 1);
    }
    TGroupDataTreeNodeKx* Next = GroupListNodeAt(AreaRow + 1);
    const bool NextFooter = Next != nullptr && Next->NodeType() == dntDataGroupFooterKx;
    const int NextLevel = Next != nullptr ? Next->Level() : 0;
    const int N = Shift ? Level : Level - 1;
    // With shifted rows at level 3, N is 3: K = 0 paints active level 1 ending 36 pixels in, and K
    // = 1 paints active level 0 ending 18 pixels in.
    for (int K = 0; K <= N - 2; ++K) {
        TGridDataGroupLevelKx* Outer = FDataGrouping->GetActiveGroupLevels(Level - K - 2);
        const int StripeRight = Indent.Right - GroupIndent * K;
        // Stripes only move further left from here, so the first one outside the cell ends the
        // loop.
        if (StripeRight <= ARect.Left) {
            break;
        }
        TColor StripeColor = clWindow;
        TOwnedPtr<TFont> Dummy(New<TFont>());
        GroupLevelColors(Outer, StripeColor, Dummy.get());
        GroupPaintFill(C,
                       TRect{std::max(ARect.Left, StripeRight - GroupIndent), ARect.Top, StripeRight - 1, ARect.Bottom},
                       StripeColor);
        if (!Lines) {
            continue;
        }
        // The stripe next to the value takes the footer's line colour, the outer ones the bright
        // one.
        GroupPaintLine(*this, K == 0 ? FooterH : Bright, StripeRight - 1, ARect.Top, StripeRight - 1, ARect.Bottom);
        // Decides whether the stripe's group ends here. With shifted rows at level 3 before a row
        // of level 2, K = 0 gives 2 and is closed, while K = 1 gives 3 and stays open. Unshifted,
        // a following row that is no footer counts one level deeper.
        const int Reach = NextLevel + K + (!NextFooter && !Shift ? 1 : 0);
        if (Reach < Level) {
            GroupPaintLine(*this, K == 0 && NextFooter ? FooterH : Bright, StripeRight - 1, ARect.Bottom - 1,
                           std::max(ARect.Left - 1, StripeRight - 1 - GroupIndent), ARect.Bottom - 1);
        }
    }
}

} // namespace kx
