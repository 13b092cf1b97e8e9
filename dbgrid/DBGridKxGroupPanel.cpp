// DBGridKxGroupPanel.cpp: the grouping panel: the strip above the titles with a box per active
// group level, its layout and painting, and the drags of titles and boxes on it.
// The drag between the panel and the titles uses the grid foundation's shared move line; a box
// dragged below the strip becomes the base grid's column move of its column.
#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridColumnsKxInternal.h"
#include "dbgrid/DBGridKx.h"
#include "dbgrid/DBGridKxParams.h"
#include "dbgrid/DBGridKxParts.h"
#include "dbgrid/DBGridKxStyle.h"

#include "axisgrid/DBGridKxGrouping.h"
#include "gridbase/GridAppearanceKx.h"
#include "gridbase/GridToolWindowsKx.h"
#include "gridbase/ToolCtrlsKx.h"
#include "platform/classes/TypInfo.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Themes.h"

namespace kx {

namespace {

// Each group level that has a column gets a box rectangle, measured from the top of the strip by
// the layout. Painting, hit tests and drop marking shift it by the strip's current top, so the
// layout must have run first. A press on a box opens the filter list, starts a title click that
// flips the level's sort order on release, or starts a drag. A drag carries a level index or a
// title's column: over the strip it moves the shared line and a drop edits the level collection,
// while below the strip an ordinary column move takes over.
TColumnKx* PanelLevelColumn(TGridDataGroupLevelKx* Level) {
    return dynamic_cast<TColumnKx*>(Level->Column());
}

// Turns a stored box into grid client coordinates: a box with Top 4 in a strip that starts at 20
// is drawn and hit at 24.
TRect PanelOffsetRect(const TRect& R, int DY) {
    return TRect{R.Left, R.Top + DY, R.Right, R.Bottom + DY};
}

// The last active level that has a box, nullptr for none.
TGridDataGroupLevelKx* PanelLastBoxLevel(TDBGridKxDataGroupsKx* Groups) {
    // Walks backwards because a level whose column is not a TColumnKx gets no box, so the last
    // active level may not be the one wanted.
    for (int I = Groups->ActiveGroupLevelsCount() - 1; I >= 0; --I) {
        if (PanelLevelColumn(Groups->GetActiveGroupLevels(I)) != nullptr) {
            return Groups->GetActiveGroupLevels(I);
        }
    }
    return nullptr;
}

} // namespace

// ---- the panel object

const TClassRef& TDBGridKxGroupingPanelKx::StaticClass() {
    using P = TDBGridKxGroupingPanelKx;
    static const TClassRef Ref = TClassBuilder<P>(u"TDBGridKxGroupingPanelKx", &TPersistent::StaticClass())
                                     .IntProp(u"Color", &P::Color, &P::SetColor)
                                     .Default(clDefault)
                                     .Build();
    return Ref;
}

void TDBGridKxGroupingPanelKx::Create(TDBGridKxDataGroupsKx* ADataGroups) {
    TPersistent::Create();
    FDataGroups = ADataGroups;
}

void TDBGridKxGroupingPanelKx::Assign(const TPersistent* Source) {
    if (const auto* Other = dynamic_cast<const TDBGridKxGroupingPanelKx*>(Source)) {
        SetColor(Other->Color());
        return;
    }
    TPersistent::Assign(Source);
}

TColor TDBGridKxGroupingPanelKx::GetColor() {
    TCustomDBGridKx* Grid = FDataGroups != nullptr ? FDataGroups->DBGrid() : nullptr;
    // An explicit colour wins over the style. With clDefault the style is asked, and clBtnFace
    // stands in when there is no grid or no style to ask.
    if (FColor != clDefault || Grid == nullptr || Grid->Style() == nullptr) {
        return FColor == clDefault ? clBtnFace : FColor;
    }
    return Grid->Style()->GetGroupPanelColor(Grid);
}

void TDBGridKxGroupingPanelKx::SetColor(TColor Value) {
    if (Value == FColor) {
        return;
    }
    FColor = Value;
    if (FDataGroups != nullptr && FDataGroups->DBGrid() != nullptr) {
        FDataGroups->DBGrid()->Invalidate();
    }
}

void TDBGridKxDataGroupsKx::Destroy() {
    // The panel points back to this object, so it is released before the base teardown begins.
    FGroupPanel.reset();
    TGridDataGroupsKx::Destroy();
}

// ---- layout

void TCustomDBGridKx::RelayoutWithGroupPanel() {
    // The boxes read FTitleRowHeight and the strip's height is read from the last box, so the
    // boxes are placed after a first layout pass and before the top indent is updated. The second
    // pass then works with the new indent.
    LayoutChangedNotify();
    if (FDataGrouping->GroupPanelVisible()) {
        LayoutGroupPanelBoxes();
    }
    UpdateTopIndent();
    LayoutChangedNotify();
}

void TCustomDBGridKx::LayoutGroupPanelBoxes() {
    // Text cannot be measured without a window, so the rectangles keep their former values until a
    // later layout.
    if (!HandleAllocated()) {
        return;
    }
    TCanvas* C = Canvas();
    const TCanvasFontScope Scope(C, Font());
    // W and S are derived the same way, from the grid's font, in painting and in the drop marking.
    // A change here must be made there too, or connectors and markers miss the boxes.
    const int W = C->TextWidth(u"o");
    const int S = W * 2 / 3;
    // The title row's height caps the box, so a tall title font cannot make a box higher than the
    // titles themselves.
    const int H = std::min(FTitleRowHeight, FontLinesHeight(GetTitleFont(), 1, 7));
    const int FilterWidth =
        FSTFilter->Visible() && FSTFilter->Location() == stflInTitleFilterKx ? InTitleFilterButtonWidth() : 0;
    int X = W;
    int Y = S;
    for (int I = 0; I < FDataGrouping->ActiveGroupLevelsCount(); ++I) {
        TGridDataGroupLevelKx* Level = FDataGrouping->GetActiveGroupLevels(I);
        TColumnKx* Column = PanelLevelColumn(Level);
        // A level without a box takes no room: X and Y stay put and its rectangle is left as it
        // was.
        if (Column == nullptr) {
            continue;
        }
        String Text = Column->Title()->Caption();
        if (FCenter != nullptr) {
            FCenter->GetGroupingPanelBoxText(this, Column, Text);
        }
        const int Width = C->TextWidth(Text) + Column->Title()->ImageAreaWidth() + Interlinear() + 7 + 16 + FilterWidth;
        // Boxes form a staircase, each starting S to the right of the previous one and half a box
        // lower. With W 6, S 4, H 18 and a width of 80 the first box spans 6 to 86 across and 4 to
        // 24 down, and the next starts at 90, 14.
        Level->GroupPanelRect = TRect{X, Y, X + Width, Y + H + 2};
        X = Level->GroupPanelRect.Right + S;
        Y += Level->GroupPanelRect.Height() / 2;
    }
}

int TCustomDBGridKx::GroupPanelHeight() {
    if (!FDataGrouping->GroupPanelVisible() || !HandleAllocated()) {
        return 0;
    }
    // Tops only grow from box to box, so the last box is also the lowest. A last box ending at 34
    // makes the strip 39 high.
    if (TGridDataGroupLevelKx* Last = PanelLastBoxLevel(FDataGrouping)) {
        return Last->GroupPanelRect.Bottom + 5;
    }
    TCanvas* C = Canvas();
    const TCanvasFontScope Scope(C, Font());
    // With no boxes the strip still needs room for one line of hint text, so its height comes from
    // the font alone.
    return C->TextWidth(u"o") * 2 / 3 + C->TextHeight(u"Wg") + Interlinear() + 8;
}

// ---- painting

void TCustomDBGridKx::PaintTopOutBoundary(const TRect& ARect) {
    TRect R = ARect;
    R.Top = FDataGrouping->Top();
    // The part of the boundary above the strip belongs to the base grid and is painted by it. With
    // the panel hidden the rest goes there as well, unless it is empty.
    if (R.Top > ARect.Top) {
        TCustomDBAxisGridKx::PaintTopOutBoundary(TRect{ARect.Left, ARect.Top, ARect.Right, R.Top});
    }
    if (!FDataGrouping->GroupPanelVisible()) {
        if (R.Bottom > R.Top) {
            TCustomDBAxisGridKx::PaintTopOutBoundary(R);
        }
        return;
    }
    TCanvas& C = *Canvas();
    C.Brush()->SetStyle(bsSolid);
    C.Brush()->SetColor(FDataGrouping->GroupPanel()->GetColor());
    C.FillRect(R);
    C.Pen()->SetWidth(1);
    C.Pen()->SetColor(FTitleParams->GetHorzLineColor());
    // Bottom is exclusive, so the dividing line takes the strip's own last pixel row.
    C.MoveTo(R.Left, R.Bottom - 1);
    C.LineTo(R.Right, R.Bottom - 1);
    C.Font()->Assign(Font());
    const int W = C.TextWidth(u"o");
    const int S = W * 2 / 3;
    const TColor Dark = GridLineParams()->GetDarkColor();
    if (PanelLastBoxLevel(FDataGrouping) == nullptr) {
        const TColor Ink = ColorToRGB(Dark);
        const TColor Text = ColorToRGB(Font()->Color());
        // Averages one colour channel at a time so that no carry spills into its neighbour: 0x40
        // and 0x80 give 0x60. Both colours pass through ColorToRGB first, because a system colour
        // constant holds no channel values.
        const auto Mid = [](TColor A, TColor B, int Shift) {
            return (((A >> Shift) & 0xFF) + ((B >> Shift) & 0xFF)) / 2 << Shift;
        };
        C.Font()->SetColor(static_cast<TColor>(Mid(Ink, Text, 0) | Mid(Ink, Text, 8) | Mid(Ink, Text, 16)));
        // A clear brush lets the hint text lie on the strip's fill without a background block. The
        // solid style is put back before leaving.
        C.Brush()->SetStyle(bsClear);
        const int Offset = R.Height() / 6;
        C.TextOut(R.Left + Offset, R.Top + Offset, u"Перетащите сюда заголовок, чтобы сгруппировать по столбцу");
        C.Brush()->SetStyle(bsSolid);
        return;
    }
    TGridDataGroupLevelKx* Prev = nullptr;
    for (int I = 0; I < FDataGrouping->ActiveGroupLevelsCount(); ++I) {
        TGridDataGroupLevelKx* Level = FDataGrouping->GetActiveGroupLevels(I);
        if (PanelLevelColumn(Level) == nullptr) {
            continue;
        }
        if (Prev != nullptr) {
            // The connector drops from the previous box's bottom edge, then runs right to the next
            // box's left edge, which the layout put S away. For a box from 6, 4 to 86, 24 with W 6
            // and S 4 it goes from 80, 24 to 80, 28 and on to 90, 28.
            const TRect P = PanelOffsetRect(Prev->GroupPanelRect, R.Top);
            C.Pen()->SetColor(Dark);
            C.MoveTo(P.Right - W, P.Bottom);
            C.LineTo(P.Right - W, P.Bottom + S);
            C.LineTo(P.Right + S, P.Bottom + S);
        }
        PaintGroupPanelBox(PanelOffsetRect(Level->GroupPanelRect, R.Top), Level);
        Prev = Level;
    }
}

void TCustomDBGridKx::PaintGroupPanelBox(const TRect& ARect, TGridDataGroupLevelKx* Level) {
    TColumnKx* Column = PanelLevelColumn(Level);
    if (Column == nullptr) {
        return;
    }
    TCanvas& C = *Canvas();
    C.Brush()->SetStyle(bsSolid);
    C.Brush()->SetColor(GridLineParams()->GetDarkColor());
    C.FrameRect(ARect);
    // The title is drawn one pixel inside on each side, which keeps the frame just painted
    // visible.
    TRect Inner{ARect.Left + 1, ARect.Top + 1, ARect.Right - 1, ARect.Bottom - 1};
    const int Index = Level->Index();
    // This draw state is a member reused from one box to the next, so the values are set afresh
    // here; one left out would carry over from an earlier cell.
    TDBGridDrawTitleCellParamsKx& P = *FTitleCellDrawState;
    TColumnTitleKx* Title = Column->Title();
    P.Column = Column;
    P.MultiTitleNode = nullptr;
    P.MultiTitle = false;
    P.WordWrap = false;
    P.Highlight = false;
    P.Orientation = tohHorizontal;
    P.Draw3DBorder = FOptionsKx.Contains(dghFixed3D);
    P.DrawByThemes = (IsStyleServicesEnabled() && FTitleParams->GetActualFillStyle() == cfstThemedKx) ||
                     TDBGridKxStyle::IsCustomStyleActive();
    P.DrawByThemesOverLines = P.DrawByThemes && FStyle->ThemeTitleFillElement() == gtfeSplitButtonKx;
    // The box looks pressed only while its own level is being tracked and FPressed holds, the same
    // flag that decides on release whether the click counts.
    P.Down = FDBGridKxState == dgsGroupPanelTitleDown && FPressedDataGroupLevelIdx == Index && FPressed;
    P.Text = Title->Caption();
    P.Color = Title->Color();
    P.SecondColor = FTitleParams->SecondColor();
    P.Alignment = Title->Alignment();
    P.DrawFilterButton = FSTFilter->Visible() && FSTFilter->Location() == stflInTitleFilterKx;
    P.CellMultiSelected = false;
    // A box always carries a sort marker, and any order other than soAscKx shows as down. The
    // release of a click uses the same two-way split.
    P.SortMarker = Level->SortOrder() == soAscKx ? smUpKx : smDownKx;
    P.DrawSortIndex = false;
    P.Font->Assign(Font());
    P.VertBorderInFillStyle = false;
    P.HorzBorderInFillStyle = false;
    P.Layout = tlCenter;
    P.EndEllipsis = false;
    P.CellState = TGridDrawState{gdFixed};
    if (FDataGrouping->HotTrackGroupLevelIdx() == Index) {
        P.CellState.Include(gdHotTrack);
    }
    P.ForeXDataOffset = P.Draw3DBorder ? 1 : 2;
    P.ForeYDataOffset = P.ForeXDataOffset;
    P.ForeInsideRect = Inner;
    C.Font()->Assign(P.Font.get());
    C.Brush()->SetColor(P.Color);
    if (P.DrawByThemes) {
        FillCellBackground(cfstThemedKx, Inner, P.Down, false, P.DrawByThemesOverLines ? nullptr : &Inner, clDefault);
    }
    DefaultDrawTitleCell(C, Inner, P);
    // The raised edges go on last, over the finished cell, and only where no theme has drawn the
    // background.
    if (P.Draw3DBorder && !P.DrawByThemes) {
        PaintCellFixedEdges(Inner);
    }
}

// ---- hit tests and the drag

int TCustomDBGridKx::GroupPanelLevelAt(int X, int Y) {
    if (!FDataGrouping->GroupPanelVisible()) {
        return -1;
    }
    // Boxes are stored left to right, so in a right-to-left grid the mouse is mirrored instead of
    // the boxes: in a client width of 300, X 10 is tested as 289.
    const int PX = UseRightToLeftAlignment() ? ClientWidth() - 1 - X : X;
    for (int I = 0; I < FDataGrouping->ActiveGroupLevelsCount(); ++I) {
        TGridDataGroupLevelKx* Level = FDataGrouping->GetActiveGroupLevels(I);
        if (PanelLevelColumn(Level) == nullptr) {
            continue;
        }
        TRect R = PanelOffsetRect(Level->GroupPanelRect, FDataGrouping->Top());
        // The one-pixel frame does not count as part of the box.
        R = TRect{R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1};
        if (PtInRect(R, TPoint{PX, Y})) {
            // Returns the level's place in the whole collection, not its place among the active
            // levels. The pressed, hot-tracked and moving indexes are all of this kind, while a
            // drop index counts active levels.
            return Level->Index();
        }
    }
    return -1;
}

void TCustomDBGridKx::GroupPanelMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Button != mbLeft) {
        return;
    }
    const int Index = GroupPanelLevelAt(X, Y);
    if (Index < 0) {
        return;
    }
    // A hit is reported only for a level that has a TColumnKx column, so Column needs no null
    // check below.
    TGridDataGroupLevelKx* Level = FDataGrouping->GroupLevels()->GetDataGroup(Index);
    TColumnKx* Column = PanelLevelColumn(Level);
    const bool Designing = ComponentState().Contains(csDesigning);
    TRect Box = PanelOffsetRect(Level->GroupPanelRect, FDataGrouping->Top());
    // The filter button fills the right end of the box inside the frame. At design time it is
    // ignored, and a press there starts a drag like a press anywhere else on the box.
    if (FSTFilter->Visible() && FSTFilter->Location() == stflInTitleFilterKx && !Designing) {
        const int ButtonWidth = InTitleFilterButtonWidth();
        const TRect Button{Box.Right - 1 - ButtonWidth, Box.Top + 1, Box.Right - 1, Box.Bottom - 1};
        const int PX = UseRightToLeftAlignment() ? ClientWidth() - 1 - X : X;
        if (PtInRect(Button, TPoint{PX, Y})) {
            if (FInTitleFilterListboxVisible) {
                CloseTitleFilterListbox(false);
            } else {
                DropDownTitleFilterForm(Column, Box);
                // The level is remembered only if the list did open, since TitleFilterGroupLevel
                // later uses the index to tie the list to this box.
                if (FInTitleFilterListboxVisible) {
                    FTitleFilterGroupLevelIdx = Index;
                }
            }
            Invalidate();
            return;
        }
    }
    bool Enabled = Column->Title()->TitleButton();
    if (Enabled) {
        CheckTitleButton(Column->Index(), Enabled);
    }
    // A title that does not act as a button has no click to wait for, so the drag starts at once.
    // The index is set first because a non-negative value marks the drag as one of a box.
    if (!Enabled || Designing) {
        FGroupDataMovingIndex = Index;
        StartGroupPanelDrag(Shift, X, Y);
        return;
    }
    // Without the mouse capture the release could go elsewhere, so the press is tracked only when
    // the capture is held.
    if (MouseCapture()) {
        FTracking = true;
        FPressedCol = -1;
        FPressedDataCol = Column->Index();
        FPressedDataGroupLevelIdx = Index;
        FDBGridKxState = dgsGroupPanelTitleDown;
        TrackPressedTitle(X, Y);
    }
}

// DropIndex is the number of boxes whose middle lies at or left of the mouse. With boxes at 6 to
// 86 and 90 to 170 and W 6, a mouse at 100 gives 1 and a marker at 87, just before the second box;
// a mouse at 140 gives 2 and a marker at 173, after the last.
void TCustomDBGridKx::CalcGroupPanelDropPlace(int X, int Y, int& DropIndex, int& MarkerHeight, TPoint& MarkerPos) {
    const bool Rtl = UseRightToLeftAlignment();
    const int PX = Rtl ? ClientWidth() - 1 - X : X;
    TCanvas* C = Canvas();
    const TCanvasFontScope Scope(C, Font());
    const int W = C->TextWidth(u"o");
    const int S = W * 2 / 3;
    MarkerHeight = C->TextHeight(u"Wg") + Interlinear() + 3;
    const int Top = FDataGrouping->Top();
    MarkerPos = TPoint{W - W / 2, Top + S};
    DropIndex = 0;
    const int Count = FDataGrouping->ActiveGroupLevelsCount();
    for (int I = 0; I < Count; ++I) {
        const TRect R = PanelOffsetRect(FDataGrouping->GetActiveGroupLevels(I)->GroupPanelRect, Top);
        // Boxes run left to right, so the first middle beyond the mouse ends the search.
        if ((R.Left + R.Right) / 2 > PX) {
            break;
        }
        DropIndex = I + 1;
        if (I + 1 < Count) {
            const TRect Next = PanelOffsetRect(FDataGrouping->GetActiveGroupLevels(I + 1)->GroupPanelRect, Top);
            MarkerPos = TPoint{Next.Left - W / 2, Next.Top};
        } else {
            MarkerPos = TPoint{R.Right + W / 2, R.Top};
        }
    }
    // The place was worked out in mirrored coordinates, so the marker is turned back to real
    // client coordinates.
    if (Rtl) {
        MarkerPos.X = ClientWidth() - 1 - MarkerPos.X;
    }
}

void TCustomDBGridKx::StartGroupPanelDrag(TShiftState Shift, int X, int Y) {
    // Any mode in progress is cancelled before the line, the capture and the state are set, so the
    // cancel cannot undo them.
    CancelMode();
    int Index = 0;
    int Height = 0;
    TPoint At;
    CalcGroupPanelDropPlace(X, Y, Index, Height, At);
    SharedGridMoveLine()->StartShow(this, At, true, Height, nullptr);
    SetMouseCapture(true);
    FDBGridKxState = dgsGroupPanelTitleMoving;
}

void TCustomDBGridKx::TrackGroupPanelDrag(TShiftState Shift, int X, int Y) {
    if (Y < OutBoundaryData()->TopIndent()) {
        int Index = 0;
        int Height = 0;
        TPoint At;
        CalcGroupPanelDropPlace(X, Y, Index, Height, At);
        SharedGridMoveLine()->MoveToFor(this, At);
        return;
    }
    TColumnKx* Column = FGroupPanelDragColumn;
    // A box drag finds its column through the level; a title drag has it in FGroupPanelDragColumn.
    if (FGroupDataMovingIndex >= 0) {
        Column = PanelLevelColumn(FDataGrouping->GroupLevels()->GetDataGroup(FGroupDataMovingIndex));
    }
    // With Drop false no level changes and FGroupDataMovingIndex keeps its value, which
    // ReturnDraggedLevelColumn needs later to ungroup the column when the column move lands.
    FinishGroupPanelDrag(Shift, X, false, Y);
    if (Column == nullptr) {
        return;
    }
    // Back in the titles: the base grid's column move of the dragged column takes over, or in the
    // row panel the panel's cell move, its drag box centred on the mouse.
    SetMouseCapture(true);
    if (!FGridRowPanel->Active()) {
        // Grid columns count the indicator, data columns do not, hence the offset.
        StartColumnMove(Column->Index() + FIndicatorOffset, X, Y);
        return;
    }
    const int Index = Column->Index();
    // The press did not happen on a cell of the row panel, so the press data its move works from
    // is filled in here before the move starts.
    FPressedDataCol = Index;
    FDownMousePos = TPoint{X, Y};
    FMoveMousePos = TPoint{X, Y};
    StartRowPanelColumnMove(Shift, X, Index, Y);
    // The start may not lead to a move, and then there is no drag box to place.
    if (!RowPanelColumnMoving()) {
        return;
    }
    // A grouped column is hidden and has no cell in the panel: its own width and lines stand in.
    const TRect Cell = RowPanelCellRect(0, Index);
    const int W = std::max(Cell.Width() > 0 ? Cell.Width() : Column->Width(), 1);
    const int H = std::max(Cell.Height() > 0 ? Cell.Height() : InRowPanelLineHeight() * Column->InRowLineHeight(), 1);
    // The offset runs from the mouse to the box's corner. For a cell of 80 by 20 it is -40, -10,
    // so a mouse at 200, 50 puts the box at 160, 40.
    FRowPanelMoveOffset = TPoint{-(W / 2), -(H / 2)};
    SharedGridDragBox()->MoveToFor(this, TPoint{X - W / 2, Y - H / 2}, W, H);
    TrackRowPanelColumnMove(Shift, X, Y);
}

void TCustomDBGridKx::FinishGroupPanelDrag(TShiftState Shift, int X, bool Drop, int Y) {
    int DropIndex = 0;
    int Height = 0;
    TPoint At;
    CalcGroupPanelDropPlace(X, Y, DropIndex, Height, At);
    if (SharedGridMoveLine()->Visible()) {
        SharedGridMoveLine()->Hide();
    }
    FDBGridKxState = dgsNormal;
    // A drag that is abandoned or handed over ends here, with the line hidden and the state back
    // to normal but the levels untouched.
    if (!Drop) {
        return;
    }
    TGridDataGroupLevelsKx* Levels = FDataGrouping->GroupLevels();
    // Active levels count first; a level's place among them is its place in the collection.
    const auto CollectionIndex = [this, Levels](int ActiveIndex) {
        if (ActiveIndex < FDataGrouping->ActiveGroupLevelsCount()) {
            return FDataGrouping->GetActiveGroupLevels(ActiveIndex)->Index();
        }
        return Levels->Count() - 1;
    };
    if (FGroupDataMovingIndex < 0) {
        TColumnKx* Column = FGroupPanelDragColumn;
        // Cleared before any of the exits below, including the exception, so no later drag can
        // find this column left over.
        FGroupPanelDragColumn = nullptr;
        if (Column == nullptr) {
            return;
        }
        TGridDataGroupLevelKx* Bound = nullptr;
        // The whole collection is searched, inactive levels included, so a column that already has
        // a level gets that one moved and never a second one.
        for (int I = 0; I < Levels->Count(); ++I) {
            if (Levels->GetDataGroup(I)->Column() == Column) {
                Bound = Levels->GetDataGroup(I);
            }
        }
        if (FRowDetailPanel->Visible()) {
            FRowDetailPanel->SetVisible(false);
        }
        if (Bound != nullptr) {
            int To = DropIndex;
            // Taking the level out shifts those after it down by one: a level at 0 dropped at 2
            // ends at 1.
            if (Bound->Index() < To) {
                --To;
            }
            Bound->SetIndex(std::min(To, Levels->Count() - 1));
            return;
        }
        // Checked before a level is added, so a refused column leaves the collection as it was.
        if (FCenter != nullptr && !FCenter->ColumnValueTypeIsComparable(this, Column)) {
            throw Exception(u"Группировка по этому полю невозможна");
        }
        // Worked out before Add, when Count() equals the index the new level will get, so a drop
        // after the last box leaves it at the end.
        const int To =
            DropIndex < FDataGrouping->ActiveGroupLevelsCount() ? CollectionIndex(DropIndex) : Levels->Count();
        BeginLayout();
        // The guard closes the layout bracket even if adding or binding the level throws.
        TScopeExit Done([this] { EndLayout(); });
        TGridDataGroupLevelKx* Level = Levels->Add();
        Level->SetIndex(To);
        Level->SetColumn(Column);
        // The grouped column is hidden only while another one is visible, so grouping cannot empty
        // the grid of columns.
        if (VisibleAxisBars().Count() > 1) {
            Column->SetVisible(false);
        }
        return;
    }
    TGridDataGroupLevelKx* Level = Levels->GetDataGroup(FGroupDataMovingIndex);
    int ActiveFrom = -1;
    for (int I = 0; I < FDataGrouping->ActiveGroupLevelsCount(); ++I) {
        if (FDataGrouping->GetActiveGroupLevels(I) == Level) {
            ActiveFrom = I;
        }
    }
    int To = DropIndex;
    if (ActiveFrom >= 0 && ActiveFrom < To) {
        --To;
    }
    // A box dropped on either side of itself stays put: from place 1, drop indexes 1 and 2 both
    // come out as 1 and nothing is touched.
    if (To == ActiveFrom) {
        return;
    }
    if (FRowDetailPanel->Visible()) {
        FRowDetailPanel->SetVisible(false);
    }
    Level->SetIndex(CollectionIndex(To));
}

void TCustomDBGridKx::GroupPanelBoxMouseUp(TMouseButton Button, TShiftState Shift) {
    // The press data is copied first because the tracking is reset before the click is carried
    // out.
    const int Index = FPressedDataGroupLevelIdx;
    const bool WasPressed = FPressed;
    FPressedDataGroupLevelIdx = -1;
    StopTracking();
    Invalidate();
    // The index is checked against the collection again, as levels may have gone since the press.
    if (!WasPressed || Index < 0 || Index >= FDataGrouping->GroupLevels()->Count()) {
        return;
    }
    TGridDataGroupLevelKx* Level = FDataGrouping->GroupLevels()->GetDataGroup(Index);
    TColumnKx* Column = PanelLevelColumn(Level);
    if (Column == nullptr) {
        return;
    }
    // The title click is reported before the order flips, so its handler still sees the old sort
    // order.
    TitleBtnClick(Column->Index(), Column);
    Level->SetSortOrder(Level->SortOrder() == soAscKx ? soDescKx : soAscKx);
    GotoVisibleGroupNode(FCurGroupDataNode, true);
}

TGridDataGroupLevelKx* TCustomDBGridKx::TitleFilterGroupLevel() const {
    TGridDataGroupLevelsKx* Levels = FDataGrouping->GroupLevels();
    if (!FInTitleFilterListboxVisible || FTitleFilterGroupLevelIdx < 0 ||
        FTitleFilterGroupLevelIdx >= Levels->Count()) {
        return nullptr;
    }
    TGridDataGroupLevelKx* Level = Levels->GetDataGroup(FTitleFilterGroupLevelIdx);
    // The index may be left from an earlier opening, so the level counts only if its column is the
    // one the list is open for. A nullptr means the list does not belong to a box.
    return Level->Column() == FInTitleFilterListboxColumn ? Level : nullptr;
}

// A level's column dragged back into the titles shows again and stops grouping.
bool TCustomDBGridKx::AdjustMoveTarget(int& FromIndex, int& ToIndex, const TPoint& P) {
    ReturnDraggedLevelColumn();
    return TCustomDBAxisGridKx::AdjustMoveTarget(FromIndex, ToIndex, P);
}

void TCustomDBGridKx::ReturnDraggedLevelColumn() {
    // An ordinary column move has no valid level index here and passes through unchanged.
    if (FGroupDataMovingIndex >= 0 && FGroupDataMovingIndex < FDataGrouping->GroupLevels()->Count()) {
        TGridDataGroupLevelKx* Level = FDataGrouping->GroupLevels()->GetDataGroup(FGroupDataMovingIndex);
        // Cleared before the level is freed, so a second call during the same move does nothing.
        FGroupDataMovingIndex = -1;
        if (FRowDetailPanel->Visible()) {
            FRowDetailPanel->SetVisible(false);
        }
        BeginLayout();
        {
            // The inner block ends the layout bracket before the repaint is asked for. The column
            // is fetched through the level, so it is shown before the level is freed.
            TScopeExit Done([this] { EndLayout(); });
            if (TColumnKx* Column = PanelLevelColumn(Level)) {
                Column->SetVisible(true);
            }
            Level->Free();
        }
        Invalidate();
    }
}

} // namespace kx
