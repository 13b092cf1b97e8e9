// DBGridKxTitleCell.cpp: the title row's cells (caption or image, sort marker and index, filter
// button and filter sign, multi-level parents) and the filter-row cells under the titles.
// The events run in this order: OnGetBtnParams, OnGetTitleParams, OnDrawTitleCell. The default
// behaviour object has no title parameters of its own yet, so OnGetBtnParams runs once.
#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKx.h"
#include "dbgrid/DBGridKxParams.h"
#include "dbgrid/DBGridKxParts.h"
#include "dbgrid/DBGridKxStyle.h"
#include "dbgrid/DBGridKxUnit.h"

#include "gridbase/ControlPaintKx.h"
#include "gridbase/GridAppearanceKx.h"
#include "gridbase/ImageDrawKx.h"
#include "gridbase/ToolCtrlsKx.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/graphics/ImageList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/WinApi.h"

namespace kx {

namespace {

// A filter button away from the mouse is drawn a little faded. Faded further (80) its glyph turned
// the pale grey of a disabled button's, so the buttons read as disabled until hovered.
constexpr int IdleFilterButtonTransparency = 30;

// Returns null for an index outside the columns, including the -1 that FillMultiTitleNodeParams
// passes for a parent title.
TColumnKx* TitleCellColumnAt(TCustomDBGridKx& Grid, int AreaCol) {
    if (AreaCol < 0 || AreaCol >= Grid.Columns()->Count()) {
        return nullptr;
    }
    return Grid.Columns()->GetColumn(AreaCol);
}

} // namespace

// Design time shows the button even for fbdtNeverKx. In the remaining mode an open list keeps its
// button visible after the mouse has left the cell, while hovering counts only when the grid is
// idle.
bool TitleFilterButtonShownKx(TDBGridFilterButtonDrawTimeKx DrawTime, bool Designing, bool ListOpenForColumn,
                              bool CellHot, bool Idle) {
    if (DrawTime == fbdtAlwaysKx || Designing) {
        return true;
    }
    if (DrawTime == fbdtNeverKx) {
        return false;
    }
    return ListOpenForColumn || (CellHot && Idle);
}

// DrawMultiTitleParents skips nodes whose Drawn flag is set, so the flags have to be cleared
// before the parent titles can be painted again.
void TCustomDBGridKx::ResetMultiTitleDrawn() {
    if (FHeadTree == nullptr) {
        return;
    }
    for (TBaseTreeNodeKx* Node = FHeadTree->GetFirst(); Node != nullptr; Node = FHeadTree->GetNext(Node)) {
        static_cast<TDBGridMultiTitleNodeKx*>(Node)->Drawn = false;
    }
}

// Returns without a repaint when nothing changes. DataCol counts data columns and FPressedCol
// counts grid columns: with an indicator offset of 1, data column 2 is stored as grid column 3. A
// negative DataCol gives -1 whatever the offset.
void TCustomDBGridKx::SetTitlePressed(int DataCol, bool Pressed) {
    if (FPressedDataCol == DataCol && FPressed == Pressed) {
        return;
    }
    FPressedDataCol = DataCol;
    FPressedCol = DataCol < 0 ? -1 : DataCol + FIndicatorOffset;
    FPressed = Pressed;
    Invalidate();
}

void TCustomDBGridKx::TitleBtnClick(int ACol, TColumnKx* Column) {
    if (OnTitleBtnClick) {
        OnTitleBtnClick(this, ACol, Column);
    }
}

// The result tells whether ACol is a valid column, not whether its button is enabled. Enabled is
// changed by the handler alone, so the caller must set it to a default first.
bool TCustomDBGridKx::CheckTitleButton(int ACol, bool& Enabled) {
    if (ACol < 0 || ACol >= Columns()->Count()) {
        return false;
    }
    if (OnCheckButton) {
        OnCheckButton(this, ACol, Columns()->GetColumn(ACol), Enabled);
    }
    return true;
}

// The handler receives the parameters by pointer, so what it changes is seen by the drawing that
// follows.
void TCustomDBGridKx::FireGetTitleParams(TDBGridDrawTitleCellParamsKx& Params) {
    if (OnGetTitleParams) {
        OnGetTitleParams(this, &Params);
    }
}

// ---- the title row

void TCustomDBGridKx::PaintTitleAreaCell(int ACol, int ARow, int AreaCol, int AreaRow, const TRect& ARect,
                                         TGridDrawState AState, const TCellAreaTypeKx& Area) {
    TCanvas& C = *Canvas();
    // One state object is reused from cell to cell, so fields not set for this cell still hold
    // values from the one before.
    TDBGridDrawTitleCellParamsKx& P = *FTitleCellDrawState;
    TColumnKx* Column = TitleCellColumnAt(*this, AreaCol);
    // Cells of the title area outside the title row, such as the filter row, are handled here. The
    // selection and theme flags must be set before PaintSubTitleCell, which reads them from the
    // shared state.
    if (Area.VertType != vctTitleKx) {
        P.Draw3DBorder = IsCell3DFramed(ACol, ARow, AState);
        P.DrawByThemes = IsCellDrawnByThemes(ACol, ARow, P.Draw3DBorder, Area, AState, AreaCol, AreaRow);
        P.DrawByThemesOverLines = P.DrawByThemes && FStyle->ThemeTitleFillElement() == gtfeSplitButtonKx;
        P.CellMultiSelected = Column != nullptr && FSelection->SelectionType() == gstColumns &&
                              FSelection->Columns()->ColumnSelected(Column);
        // The themed background goes under the cell's content, while the classic edges are painted
        // after it, because the content's own fill would cover them.
        if (P.Draw3DBorder && P.DrawByThemes) {
            TRect Fill = ARect;
            FStyle->GetThemeTitleFillRect(Fill, true, true);
            FillCellBackground(cfstThemedKx, Fill, false, P.CellMultiSelected,
                               P.DrawByThemesOverLines ? nullptr : &ARect, clDefault);
        }
        bool Highlight = false;
        PaintSubTitleCell(ACol, ARow, Highlight, AState, ARect, Area, AreaCol, AreaRow);
        if (P.Draw3DBorder && !P.DrawByThemes) {
            PaintCellFixedEdges(ARect);
        }
        return;
    }

    P.Column = Column;
    // The node must be set before FillTitleCellParams, which takes the caption from it when there
    // is one.
    P.MultiTitleNode = IsUseMultiTitle() ? MultiTitleLeaf(Column) : nullptr;
    FillTitleCellParams(ACol, ARow, P, Area, AState, ARect, AreaCol, AreaRow);
    TDBGridMultiTitleNodeKx* Leaf = P.MultiTitleNode;
    TRect CellRect = ARect;
    // In a multi-level title the separator is drawn here and takes the cell's right column. The
    // last shown column goes without it, unless the columns are auto-fitted and the grid draws no
    // boundaries.
    if (Leaf != nullptr && FTitleParams->VertLines() && !FTitleParams->BorderInFillStyle() &&
        (ACol != LastShownColumn() || (FAutoFitColWidths && !GridLineParams()->GridBoundaries()))) {
        CellRect.Right -= 1;
        C.Pen()->SetColor(FTitleParams->GetVertLineColor());
        C.MoveTo(CellRect.Right, CellRect.Bottom - 1);
        // The line runs upwards beside the leaf's own level only; the levels above get theirs in
        // DrawMultiTitleParents. With a bottom of 60 and a leaf height of 20 it covers rows 59 to
        // 40.
        C.LineTo(CellRect.Right, CellRect.Bottom - 1 - Leaf->Height);
    }
    TRect CaptionRect = CellRect;
    if (Leaf != nullptr) {
        // The leaf's caption takes the lowest level of the cell. With a bottom of 60 and a height
        // of 20 it starts at row 41, and that edge becomes the bottom of the parent above, whose
        // horizontal line falls on row 40.
        CaptionRect.Top = CaptionRect.Bottom - Leaf->Height + 1;
    }
    C.Font()->Assign(P.Font.get());
    C.Brush()->SetColor(P.Color);
    // Fired once the parameters are complete and before anything is painted, so the handler can
    // still override them for both custom and default drawing.
    FireGetTitleParams(P);
    bool Processed = false;
    if (OnDrawTitleCell) {
        OnDrawTitleCell(this, &C, CaptionRect, &P, Processed);
    }
    if (!Processed) {
        DefaultDrawTitleCell(C, CaptionRect, P);
    }
    if (Leaf == nullptr) {
        return;
    }
    C.Font()->Assign(FTitleParams->Font());
    P.CellMultiSelected = FSelection->SelectionType() == gstAll;
    TColor Color = TDBGridKxStyle::IsCustomStyleActive() ? clBtnFace : FTitleParams->Color();
    SelectedCellColors(ACol, ARow, C.Font(), Color, P.CellMultiSelected, AState, Area, AreaCol, AreaRow);
    P.Color = Color;
    // A leaf directly under the root has no parent titles to paint.
    auto* Parent = static_cast<TDBGridMultiTitleNodeKx*>(Leaf->Parent());
    if (Parent != nullptr && Parent->NodeType() != gmtnRootKx) {
        P.Down = false;
        DrawMultiTitleParents(Leaf, CaptionRect);
    }
}

// Fills the parameters in layers: the column's title or the title-wide defaults, then the custom
// style's colours, then the OnGetBtnParams handler, and last the selection colours. A later layer
// overrides an earlier one, so moving a step changes which colour wins. MultiTitleNode must
// already be set by the caller.
void TCustomDBGridKx::FillTitleCellParams(int ACol, int ARow, TDBGridDrawTitleCellParamsKx& Params,
                                          const TCellAreaTypeKx& Area, TGridDrawState AState, const TRect& ARect,
                                          int AreaCol, int AreaRow) {
    Params.Draw3DBorder = IsCell3DFramed(ACol, ARow, AState);
    Params.DrawByThemes = IsCellDrawnByThemes(ACol, ARow, Params.Draw3DBorder, Area, AState, AreaCol, AreaRow);
    Params.DrawByThemesOverLines = Params.DrawByThemes && FStyle->ThemeTitleFillElement() == gtfeSplitButtonKx;
    TColumnKx* Column = TitleCellColumnAt(*this, AreaCol);
    TColumnTitleKx* Title = Column != nullptr ? Column->Title() : nullptr;
    if (Title != nullptr) {
        Params.Color = Title->Color();
        Params.Font->Assign(Title->Font());
        Params.Alignment = Title->Alignment();
        Params.SortMarker = Title->SortMarker();
        Params.Orientation = Title->Orientation();
        Params.EndEllipsis = Title->EndEllipsis();
    } else {
        // Used when there is no column behind the cell, which includes parent titles of a
        // multi-level header.
        Params.Color = FTitleParams->Color();
        Params.Font->Assign(FTitleParams->Font());
        Params.Alignment = taCenter;
        Params.SortMarker = smNoneKx;
        Params.Orientation = tohHorizontal;
        Params.EndEllipsis = false;
    }
    Params.SecondColor = FTitleParams->SecondColor();
    if (TDBGridKxStyle::IsCustomStyleActive()) {
        Params.Color = clBtnFace;
        Params.SecondColor = clDefault;
    }
    // The pressed look needs the grid in its normal state, so it disappears while the grid is in
    // any other state even though FPressed stays set.
    Params.Down = Column != nullptr && AreaCol == FPressedDataCol && FPressed && GridState() == gsNormalKx;
    if (Params.MultiTitleNode != nullptr) {
        Params.Text = Params.MultiTitleNode->Text();
    } else {
        Params.Text = Title != nullptr ? Title->Caption() : String();
    }
    Params.DrawFilterButton = false;
    Params.DrawSortIndex = true;
    // The button is considered only if the filter is shown inside the titles and is visible for
    // this column; the draw-time setting then decides.
    if (Column != nullptr && FSTFilter->Visible() && FSTFilter->Location() == stflInTitleFilterKx &&
        FSTFilter->ColumnFilterVisible(Column)) {
        const bool Idle = GridState() == gsNormalKx;
        Params.DrawFilterButton =
            TitleFilterButtonShownKx(FSTFilter->FilterButtonDrawTime(), ComponentState().Contains(csDesigning),
                                     FSTFilter->TitleFilterListColumn() == Column, AState.Contains(gdHotTrack), Idle);
    }
    // A column with no field does not raise the event. Font, colour, marker and pressed state can
    // all be changed here, ahead of the selection colours.
    if (Column != nullptr && Column->Field() != nullptr && OnGetBtnParams) {
        OnGetBtnParams(this, Column, Params.Font.get(), Params.Color, Params.SortMarker, Params.Down);
    }
    Params.CellMultiSelected =
        Column != nullptr && FSelection->SelectionType() == gstColumns && FSelection->Columns()->ColumnSelected(Column);
    // Taken after OnGetBtnParams, so a caption colour chosen by the handler is the one put back
    // below.
    const TColor CaptionColor = Params.Font->Color();
    Params.Highlight = SelectedCellColors(ACol, ARow, Params.Font.get(), Params.Color, Params.CellMultiSelected, AState,
                                          Area, AreaCol, AreaRow);
    // A themed title paints a selected column as its light pressed header item, not in the dark
    // selection colour: a white caption would not read there.
    if (Params.CellMultiSelected && IsStyleServicesEnabled() && FTitleParams->GetActualFillStyle() == cfstThemedKx) {
        Params.Font->SetColor(CaptionColor);
    }
    // A title with several levels, or with a set row height or line count, has room for more than
    // one line: it wraps and is centred vertically. Otherwise the caption is a single line at the
    // top.
    Params.WordWrap = IsUseMultiTitle() || FTitleParams->RowHeight() != 0 || FTitleParams->RowLines() != 0;
    // The last shown column gets no vertical border inside its fill.
    Params.VertBorderInFillStyle = FTitleParams->BorderInFillStyle() && ACol != LastShownColumn();
    Params.HorzBorderInFillStyle = false;
    Params.Layout = Params.WordWrap ? tlCenter : tlTop;
    Params.MultiTitle = FTitleParams->MultiTitle();
    Params.CellState = AState;
    Params.ForeXDataOffset = Params.Draw3DBorder ? 1 : 2;
    Params.ForeYDataOffset = Params.ForeXDataOffset;
    // A provisional value; DrawTitleCellBackground replaces it with the rectangle its painting
    // leaves free. A handler that draws the whole cell itself sees the full cell here.
    Params.ForeInsideRect = ARect;
}

// Prepares the shared parameters for a parent title, which has no column of its own. Initialize
// first resets them through FillTitleCellParams with indexes of -1, because they still hold the
// values of the leaf just drawn.
void TCustomDBGridKx::FillMultiTitleNodeParams(const TRect& ARect, TDBGridMultiTitleNodeKx* Node, bool Initialize,
                                               TDBGridDrawTitleCellParamsKx& Params) {
    Params.Column = nullptr;
    Params.MultiTitleNode = Node;
    if (Initialize) {
        TCellAreaTypeKx Area;
        Area.HorzType = hctDataKx;
        Area.VertType = vctTitleKx;
        // Cleared during the reset so that the text does not come from the node there; the node
        // and its text are set afterwards.
        Params.MultiTitleNode = nullptr;
        FillTitleCellParams(-1, -1, Params, Area, TGridDrawState{gdFixed}, TRect(), -1, -1);
        Params.MultiTitleNode = Node;
    }
    Params.Color = FTitleParams->Color();
    Params.Font->Assign(FTitleParams->Font());
    Params.SecondColor = FTitleParams->SecondColor();
    Params.Alignment = taCenter;
    Params.Text = Node != nullptr ? Node->Text() : String();
    Params.ForeInsideRect = ARect;
    // The text is centred, so it gets no horizontal offset.
    Params.ForeXDataOffset = 0;
    Params.HorzBorderInFillStyle = false;
}

// Climbs from a leaf to the root and paints the parents that have not been drawn yet. Each
// parent's rectangle is worked out from the child's, so whichever child is painted first can draw
// the whole parent, including the part above its siblings.
void TCustomDBGridKx::DrawMultiTitleParents(TDBGridMultiTitleNodeKx* Leaf, const TRect& ARect) {
    TCanvas& C = *Canvas();
    TDBGridMultiTitleNodeKx* Child = Leaf;
    TRect ChildRect = ARect;
    auto* Parent = static_cast<TDBGridMultiTitleNodeKx*>(Child->Parent());
    while (Parent != nullptr && Parent->NodeType() != gmtnRootKx) {
        const int VLine = FTitleParams->VertLines() ? 1 : 0;
        int Left = ChildRect.Left;
        // Steps back over the siblings before this child to find the parent's left edge. With the
        // child at 200, siblings 60 and 80 wide and one-pixel lines between them, Left becomes 200
        // - 61 - 81 = 58.
        for (int I = 0; I < Parent->Count() && Parent->Items(I) != Child; ++I) {
            Left -= static_cast<TDBGridMultiTitleNodeKx*>(Parent->Items(I))->Width + VLine;
        }
        const TRect ParentRect{Left, ChildRect.Top - Parent->Height, Left + Parent->Width, ChildRect.Top};
        // A parent shared by several leaves is painted once. The climb goes on even when it is
        // skipped, since the next level's rectangle depends on this one.
        if (!Parent->Drawn) {
            TDBGridDrawTitleCellParamsKx& P = *FTitleCellDrawState;
            FillMultiTitleNodeParams(ParentRect, Parent, true, P);
            FireGetTitleParams(P);
            C.Font()->Assign(P.Font.get());
            C.Brush()->SetColor(P.Color);
            TRect DrawRect = ParentRect;
            // Keeps the last row free for the horizontal line drawn below.
            // FillMultiTitleNodeParams sets the flag to false, so it is true here only if the
            // OnGetTitleParams handler turned it on.
            if (FTitleParams->HorzLines() && !P.HorzBorderInFillStyle) {
                DrawRect.Bottom -= 1;
            }
            bool Processed = false;
            if (OnDrawTitleCell) {
                OnDrawTitleCell(this, &C, DrawRect, &P, Processed);
            }
            if (!Processed) {
                DefaultDrawTitleCell(C, DrawRect, P);
            }
            if (FTitleParams->VertLines() && !FTitleParams->BorderInFillStyle()) {
                C.Pen()->SetColor(FTitleParams->GetVertLineColor());
                // The separator stands at ParentRect.Right, one column beyond the cell's own area,
                // in the gap that VLine allows for between siblings.
                C.MoveTo(ParentRect.Right, ParentRect.Top);
                C.LineTo(ParentRect.Right, ParentRect.Bottom);
            }
            if (FTitleParams->HorzLines()) {
                C.Pen()->SetColor(FTitleParams->GetHorzLineColor());
                C.MoveTo(ParentRect.Left, ParentRect.Bottom - 1);
                // One pixel past the right edge, so that the line also covers the separator's
                // column and the two join at the corner.
                C.LineTo(ParentRect.Right + 1, ParentRect.Bottom - 1);
            }
            Parent->Drawn = true;
        }
        Child = Parent;
        ChildRect = ParentRect;
        Parent = static_cast<TDBGridMultiTitleNodeKx*>(Child->Parent());
    }
}

// The background must come first: it stores ForeInsideRect, which the foreground uses to place its
// content.
void TCustomDBGridKx::DefaultDrawTitleCell(TCanvas& ACanvas, const TRect& ARect,
                                           TDBGridDrawTitleCellParamsKx& ATitleState) {
    DrawTitleCellBackground(ACanvas, ARect, ATitleState);
    DrawTitleCellForeground(ACanvas, ARect, ATitleState);
}

void TCustomDBGridKx::DrawTitleCellBackground(TCanvas& ACanvas, const TRect& ARect,
                                              TDBGridDrawTitleCellParamsKx& ATitleState) {
    TRect Inside;
    // The empty clip rectangle turns off the style's extra clipping.
    FStyle->DrawTitleCellBackground(this, ATitleState.Column, ACanvas, ARect, true, Inside, ATitleState.CellState,
                                    ATitleState, TRect());
    ATitleState.ForeInsideRect = Inside;
}

void TCustomDBGridKx::DrawTitleCellForeground(TCanvas& ACanvas, const TRect& ARect,
                                              TDBGridDrawTitleCellParamsKx& ATitleState) {
    // A leaf of a multi-level title has both a column and a node and is drawn as a column title.
    // Just a node without a column, that is a parent, gets the plain text below.
    if (ATitleState.Column != nullptr || ATitleState.MultiTitleNode == nullptr) {
        DrawColumnTitleContent(ATitleState.Column, ARect, ATitleState);
        return;
    }
    // The text is written with a clear brush so that the background just painted stays visible;
    // the solid style is put back for later fills.
    ACanvas.Brush()->SetStyle(bsClear);
    WriteCellText(nullptr, ACanvas, ATitleState.ForeInsideRect, false, ATitleState.ForeXDataOffset,
                  ATitleState.ForeYDataOffset, ATitleState.Text, ATitleState.Alignment, ATitleState.Layout,
                  ATitleState.WordWrap, ATitleState.EndEllipsis, 0, 0, !ATitleState.WordWrap);
    ACanvas.Brush()->SetStyle(bsSolid);
}

// Divides the title from the right: first the filter button, then the sort marker and its index,
// and the image and caption share what remains. Inside keeps its unpressed position, so parts
// placed from it add N themselves, while TextRect has already been moved.
void TCustomDBGridKx::DrawColumnTitleContent(TColumnKx* Column, const TRect& ARect,
                                             TDBGridDrawTitleCellParamsKx& Params) {
    TCanvas& C = *Canvas();
    TColumnTitleKx* Title = Column != nullptr ? Column->Title() : nullptr;
    C.Font()->Assign(Title != nullptr ? Title->Font() : FTitleParams->Font());
    C.Brush()->SetColor(Params.Color);
    TRect Inside = Params.ForeInsideRect;
    const bool Styled = IsStyleServicesEnabled();

    const bool InFrame = Params.Draw3DBorder && !Params.DrawByThemes;
    int XOffset = InFrame ? 1 : 2;
    // Gives -1 inside a 3-D frame and 0 elsewhere. Vertical captions add 2 to it further down.
    const int YOffset = XOffset - 2;
    // Inside a 3-D frame YOffset would lay the caption's first line against the frame's top edge;
    // the caption keeps one pixel below it, as the text of a framed data cell does.
    const int CaptionYOffset = InFrame ? 1 : YOffset;
    if (Params.DrawByThemes ||
        (FTitleParams->GetActualFillStyle() == cfstGradientKx && (Styled || FStyle->GradientEnabledInClassicTheme()))) {
        XOffset = 0;
    }

    TRect ButtonRect;
    if (Params.DrawFilterButton) {
        int Width = Flat() ? DefaultEditButtonWidth() + (Styled ? 0 : 1) : GetSystemMetrics(SM_CXVSCROLL);
        // The button takes at most half the title, so a 17-pixel button in a 30-pixel interior
        // shrinks to 15.
        Width = std::min(Width, Inside.Width() / 2);
        ButtonRect = TRect{Inside.Right - Width, Inside.Top, Inside.Right, Inside.Bottom};
        // With no 3-D border the button moves one pixel left and stays a row clear of the cell's
        // top and bottom.
        if (!Params.Draw3DBorder) {
            OffsetRect(ButtonRect, -1, 0);
            ButtonRect.Top = std::max(ButtonRect.Top, ARect.Top + 1);
            ButtonRect.Bottom = std::min(ButtonRect.Bottom, ARect.Bottom - 1);
        }
        const int EditorHeight = DefaultRowHeight();
        // In a tall title the button is kept to the default row height and centred: for 40 pixels
        // and a row height of 18 it starts 11 pixels down.
        if (EditorHeight < ButtonRect.Height()) {
            ButtonRect.Top += (ButtonRect.Height() - EditorHeight) / 2;
            ButtonRect.Bottom = ButtonRect.Top + EditorHeight;
        }
        // From here on Inside excludes the button, so the filter sign, sort marker and caption all
        // stay to its left.
        Inside.Right -= Width;
    }
    TRect SignBox{Inside.Right - 6, Inside.Top, Inside.Right, Inside.Top + 6};

    TImageList* Images = TitleImages();
    const bool HasImage = Images != nullptr && Title != nullptr && Title->ImageIndex() != -1;
    String Text = Params.Text;
    int KeepWidth = 0;
    // An image shown alone replaces the caption. Its width is remembered so that the sort marker
    // is dropped before it can eat into the image.
    if (HasImage && !Title->ShowImageAndText()) {
        Text.clear();
        KeepWidth = Images->Width();
    }

    int N = 0;
    TRect TextRect = Inside;
    if (Params.Down) {
        // The whole caption moves, so that a centred one moves as far as the glyphs.
        N = IsUseMultiTitle() || FTitleParams->RowHeight() != 0 || FTitleParams->RowLines() != 0 ? 2 : 1;
        OffsetRect(TextRect, N, N);
    }

    bool DrawMarker = Params.SortMarker == smDownKx || Params.SortMarker == smUpKx;
    int IndexWidth = 0;
    TFont* IndexFont = SortMarkerFontKx();
    if (DrawMarker) {
        TextRect.Right -= 16;
        // The index number appears once at least two columns are sorted; for a single one it would
        // say nothing.
        if (Params.DrawSortIndex && SortMarkedColumns()->Count() >= 2 && Title != nullptr && IndexFont != nullptr) {
            C.Font()->Assign(IndexFont);
            IndexWidth = C.TextWidth(IntToStr(Title->SortIndex()));
            TextRect.Right -= IndexWidth;
        }
        // When space runs out the marker goes first and the index second. With 20 pixels and a
        // 6-pixel index the width falls to -2; dropping the marker returns 14, leaving 12, and the
        // index stays. With 5 pixels it goes from -17 to -3, so the index is dropped too and 5
        // remain.
        if (TextRect.Width() < KeepWidth || TextRect.Width() < 0) {
            TextRect.Right += 14;
            DrawMarker = false;
        }
        if (IndexWidth > 0 && (TextRect.Width() < KeepWidth || TextRect.Width() < 0)) {
            TextRect.Right += IndexWidth + 2;
            IndexWidth = 0;
        }
    }
    // Measuring the index may have left its font on the canvas, so the caption's font is set
    // again.
    C.Font()->Assign(Params.Font.get());

    if (HasImage) {
        TRect ImageBox = TextRect;
        if (Title->ShowImageAndText()) {
            // The image gets its width plus 5 pixels, and the caption starts where that box ends:
            // a 16-pixel image takes 21.
            ImageBox.Right = ImageBox.Left + Images->Width() + 4 + 1;
            TextRect.Left = ImageBox.Right;
        }
        const TAlignment Align = IsUseMultiTitle() ? taCenter : Title->Alignment();
        DrawImageInRect(Images, nullptr, C, ImageBox, Title->ImageIndex(), 0, N, Align, ImageBox, 1.0, true);
    }

    C.Brush()->SetStyle(bsClear);
    // A vertical caption is written from the bottom without wrapping, using the plain text
    // routine.
    if (Params.Orientation == tohVertical) {
        WriteSimpleText(Column, C, TextRect, false, XOffset, YOffset + 2, Text, Params.Alignment, tlBottom);
    } else {
        WriteCellText(Column, C, TextRect, false, XOffset, CaptionYOffset, Text, Params.Alignment, Params.Layout,
                      Params.WordWrap, Params.EndEllipsis, 0, 0, !Params.WordWrap);
    }
    C.Brush()->SetStyle(bsSolid);

    if (DrawMarker) {
        const TSortMarkerStyleKx MarkerStyle = FTitleParams->SortMarkerStyle();
        const TSize Size = FStyle->GetSortMarkerSize(&C, MarkerStyle);
        // The marker stands left of the index, and the index ends 2 pixels before the right edge.
        // With Inside.Right at 100 and a 6-pixel index, the index starts at 92 and the marker's
        // glyph ends there.
        const int Left = Inside.Right + N - SortMarkerGlyphWidthKx - IndexWidth - 2;
        const int Top = (Inside.Top + Inside.Bottom - Size.cy) / 2 + N;
        FStyle->DrawSortMarker(this, C, MarkerStyle, Column, Params.SortMarker, Params.CellMultiSelected,
                               TRect{Left, Top, Left + Size.cx - 1, Top + Size.cy - 1});
    }
    // Tested apart from DrawMarker, because the index can survive when the marker had no room.
    if (IndexWidth > 0) {
        C.Font()->Assign(IndexFont);
        C.Font()->SetColor(Params.Highlight ? clWhite : MixColors(GridLineParams()->DarkColor(), cl3DDkShadow, 128));
        C.Brush()->SetStyle(bsClear);
        C.TextOut(Inside.Right + N - IndexWidth - 2, (Inside.Top + Inside.Bottom - SortMarkerGlyphHeightKx) / 2 + N,
                  IntToStr(Title->SortIndex()));
        C.Brush()->SetStyle(bsSolid);
        C.Font()->Assign(Params.Font.get());
    }

    if (Params.DrawFilterButton) {
        OffsetRect(ButtonRect, N, N);
        const bool ListOpen = FSTFilter->TitleFilterListColumn() == Column;
        const bool Idle = GridState() == gsNormalKx;
        const bool Hot = Params.CellState.Contains(gdHotTrack);
        const bool MouseOnButton = Hot && MouseOverGridRect(ButtonRect);
        const bool Designing = ComponentState().Contains(csDesigning);
        // The button is faded unless its list is open or the idle grid has the mouse over it.
        // Design time starts from the faded look.
        int Transparency = !Designing && ((MouseOnButton && Idle) || ListOpen) ? 0 : IdleFilterButtonTransparency;
        bool ButtonBack = true;
        // When the button's background is not always painted, fading is switched off, and the
        // background appears at most while the mouse is over the button.
        if (FSTFilter->FilterButtonDrawBackTime() != edbtAlwaysKx) {
            ButtonBack = FSTFilter->FilterButtonDrawBackTime() == edbtWhenHotKx && MouseOnButton;
            Transparency = 0;
        } else if (MouseOnButton) {
            Transparency = 0;
        }
        PaintInCellButton(Column, C, FStyle->InTitleFitlerButtonStyle(), ButtonRect, ARect, ListOpen ? 1 : 0,
                          MouseOnButton || ListOpen, Flat(), DataLink()->Active(), C.Brush()->Color(), nullptr,
                          Transparency, nullptr, -1, ButtonBack);
    }
    // The sign does not depend on the button being shown, so a filtered column stays recognisable
    // when its button is hidden. It sits in the top right corner of what the button left free.
    if (Column != nullptr && FSTFilter->Visible() && FSTFilter->Location() == stflInTitleFilterKx &&
        FSTFilter->ColumnFilterHasExpression(Column)) {
        OffsetRect(SignBox, N, N);
        DrawTitleFilterGlyph(SignBox, Params.CellMultiSelected);
    }
}

// Only the top left corner of ARect is used; the glyph spans six rows, 0 to 5, the height of the
// caller's SignBox. On a selected title it is drawn in light colours to stand out.
void TCustomDBGridKx::DrawTitleFilterGlyph(const TRect& ARect, bool Selected) {
    const TColor Dark = GridLineParams()->DarkColor();
    const TColor From = Selected ? MixColorsByPercent(clWhite, Dark, 7) : MixColorsByPercent(Dark, clBlack, 30);
    const TColor To = Selected ? clWhite : Dark;
    // A funnel: a wide brim narrowing to a two-row stem.
    DrawGradientHorzLines(
        *Canvas(), ARect.TopLeft(),
        {{0, 0}, {6, 0}, {1, 1}, {5, 1}, {2, 2}, {4, 2}, {2, 3}, {4, 3}, {2, 4}, {4, 4}, {2, 5}, {3, 5}}, From, To);
}

// ---- the filter row

void TCustomDBGridKx::PaintSubTitleCell(int ACol, int ARow, bool& Highlight, TGridDrawState AState, const TRect& ARect,
                                        const TCellAreaTypeKx& Area, int AreaCol, int AreaRow) {
    TCanvas& C = *Canvas();
    TColumnKx* Column = TitleCellColumnAt(*this, AreaCol);
    // A cell that fails any of these tests, the indicator column among them, is painted further
    // down as an ordinary fixed cell.
    const bool FilterCell = Area.VertType == vctSubTitleKx && Area.HorzType == hctDataKx && Column != nullptr &&
                            FSTFilter->Visible() && FSTFilter->Location() == stflUnderTitleFilterKx &&
                            FSTFilter->ColumnFilterVisible(Column) && (ACol > 0 || !FOptions.Contains(dgIndicator));
    if (FilterCell) {
        C.Pen()->SetColor(clBlack);
        TRect TextRect = ARect;
        const int ButtonWidth = Flat() ? DefaultEditButtonWidth() : GetSystemMetrics(SM_CXVSCROLL);
        const bool DropDown = FSTFilter->ColumnFilterHasDropDownList(Column);
        if (DropDown) {
            // A flat grid gives up one more pixel for the separator: with the cell ending at 100
            // and a 16-pixel button, the text ends at 83 and the line stands in column 83.
            TextRect.Right -= ButtonWidth + (Flat() ? 1 : 0);
        }
        C.Font()->Assign(FSTFilter->Font());
        TColor Color = FSTFilter->GetColor();
        Highlight = SelectedCellColors(ACol, ARow, C.Font(), Color, FTitleCellDrawState->CellMultiSelected, AState,
                                       Area, AreaCol, AreaRow);
        C.Brush()->SetColor(Color);
        WriteCellText(Column, C, TextRect, true, 1, 1, FSTFilter->ColumnFilterText(Column), taLeftJustify,
                      Column->Layout(), false, false, 0, 0, true);
        if (!DropDown) {
            return;
        }
        // The button is shown at full strength while the filter row is being edited, except at
        // design time.
        int Transparency =
            !ComponentState().Contains(csDesigning) && FSTFilter->Editing() ? 0 : IdleFilterButtonTransparency;
        if (Flat()) {
            C.Pen()->SetColor(FSTFilter->GetVertLineColor());
            C.MoveTo(TextRect.Right, ARect.Top);
            C.LineTo(TextRect.Right, ARect.Bottom);
        }
        TRect ButtonRect{TextRect.Right, ARect.Top, TextRect.Right + ButtonWidth,
                         std::min(ARect.Bottom, ARect.Top + DefaultRowHeight())};
        if (Flat() && !IsStyleServicesEnabled()) {
            ButtonRect.Left -= 1;
        }
        const bool MouseOn = MouseOverGridRect(ButtonRect);
        bool ButtonBack = true;
        // The same rule as for the button in the title: hovering removes the fade, and other
        // background modes do without fading altogether.
        if (FSTFilter->FilterButtonDrawBackTime() == edbtAlwaysKx) {
            if (MouseOn) {
                Transparency = 0;
            }
        } else {
            ButtonBack = FSTFilter->FilterButtonDrawBackTime() == edbtWhenHotKx && MouseOn;
            Transparency = 0;
        }
        PaintInCellButton(Column, C, ebsDropDownKx, ButtonRect, ARect, 0, MouseOn, Flat(), DataLink()->Active(), Color,
                          nullptr, Transparency, nullptr, -1, ButtonBack);
        // Fills what a short button leaves open below it: in a 30-pixel row with a default height
        // of 18, the lower 12 pixels.
        if (ButtonRect.Bottom < ARect.Bottom) {
            C.FillRect(TRect{ButtonRect.Left, ButtonRect.Bottom, ButtonRect.Right, ARect.Bottom});
        }
        return;
    }
    // A cell with no column behind it takes the grid's fixed colour instead of a title colour.
    TColor Color = Column != nullptr ? Column->Title()->Color() : FixedColor();
    Highlight = SelectedCellColors(ACol, ARow, C.Font(), Color, FTitleCellDrawState->CellMultiSelected, AState, Area,
                                   AreaCol, AreaRow);
    C.Brush()->SetColor(Color);
    TDBGridDrawFixedStateKx State;
    State.FillColor = Color;
    State.FillStyle = FTitleParams->GetActualFillStyle();
    // The themed fill needs style services; when they are off the cell is filled solid instead.
    if (State.FillStyle == cfstThemedKx && !IsStyleServicesEnabled()) {
        State.FillStyle = cfstSolidKx;
    }
    // Both flags were set for this cell by PaintTitleAreaCell just before the call.
    State.Selected = FTitleCellDrawState->CellMultiSelected;
    State.DrawByThemesOverLines = FTitleCellDrawState->DrawByThemesOverLines;
    State.HorzLineColor = FSTFilter->GetHorzLineColor();
    State.VertLineColor = FSTFilter->GetVertLineColor();
    TRect Inside;
    FStyle->DrawFixedCellBackground(this, C, ARect, true, Inside, AState, State);
    C.Brush()->SetColor(Color);
}

} // namespace kx
