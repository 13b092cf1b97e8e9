// DBGridKxDetailPanel.cpp: the row detail panel's settings and the grid's side of it: opening and
// closing with their permission, placing the control under the current row, that row's extra
// height, the plus and minus sign and its hit tests, and the focus moving into the panel.
// Design-time behaviour (opening on activation, zero bounds, designer notices) is left out: nothing
// designs a grid on this platform.
#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKx.h"
#include "dbgrid/DBGridKxParams.h"
#include "dbgrid/DBGridKxParts.h"

#include "axisgrid/AxisGridDataLinkKx.h"
#include "gridbase/GridAxisKx.h"
#include "gridbase/TreeElementKx.h"
#include "platform/db/DataSet.h"
#include "platform/graphics/Canvas.h"

#include <algorithm>

namespace kx {

namespace {

// Keeps one detail control hung under the grid's current row. The settings object holds the
// values: its setters store a changed value and end in PlaceRowDetailControl, which copies the
// settings into the control, works out its bounds and then refreshes the row's height. Opening and
// closing pass through SetVisible, where the grid's centre and its events are asked before
// FVisible changes, and then through RowDetailPanelVisibleChanged, which places, scrolls and
// repaints in that order. The painting of the sign and its hit tests share DetailSignWidth with
// the placement, so a change of that width moves all three together.
constexpr int DetailSignWidth = 18;
// The most the panel adds to its row: the tallest window a surface can paint. A stored form may
// hold any height, but a row that no screen shows whole only costs paint and scroll arithmetic.
constexpr int MaxDetailPanelRowShare = 32767;
// Tree elements without connector lines: the minus box and the plus box.
constexpr int DetailSignOpenElement = 4;
constexpr int DetailSignClosedElement = 9;

void DetailPanelPlace(TCustomDBGridKx* Grid) {
    if (Grid != nullptr) {
        Grid->PlaceRowDetailControl();
    }
}

} // namespace

// ---- settings

void TRowDetailPanelKx::SetVisible(bool Value) {
    if (Value == FVisible) {
        return;
    }
    // With no grid there is nobody to ask and nothing to place, so the value is just stored.
    if (FGrid == nullptr) {
        FVisible = Value;
        return;
    }
    // Hiding starts out as allowed, showing starts from the state of the data. The centre and then
    // the grid's event are called before Allowed is tested, so the test below sees the final
    // answer.
    bool Allowed = true;
    if (Value) {
        TDataSet* DS = FGrid->DataLink()->DataSet();
        // No record in the buffer (an empty dataset) has nothing to show details of.
        Allowed = FGrid->DataLink()->Active() && DS != nullptr && DS->ActiveRecord() < DS->WindowRecordCount();
    }
    // While the grid is being destroyed neither the centre nor the events are called, so closing
    // then goes through unasked.
    if (!FGrid->ComponentState().Contains(csDestroying)) {
        TDBGridKxCenter* Center = FGrid->Center();
        if (Value) {
            if (Center != nullptr) {
                Center->RowDetailPanelShow(FGrid, Allowed);
            }
            if (FGrid->OnRowDetailPanelShow) {
                FGrid->OnRowDetailPanelShow(FGrid, Allowed);
            }
        } else {
            if (Center != nullptr) {
                Center->RowDetailPanelHide(FGrid, Allowed);
            }
            if (FGrid->OnRowDetailPanelHide) {
                FGrid->OnRowDetailPanelHide(FGrid, Allowed);
            }
        }
    }
    if (!Allowed) {
        return;
    }
    // The flag must change before the grid is told: the placement and RowDetailPanelExtraHeight
    // both read Visible() to decide between showing and hiding.
    FVisible = Value;
    FGrid->RowDetailPanelVisibleChanged();
}

void TRowDetailPanelKx::SetWidth(int Value) {
    if (Value != FWidth) {
        FWidth = Value;
        DetailPanelPlace(FGrid);
    }
}

void TRowDetailPanelKx::SetHeight(int Value) {
    if (Value == FHeight) {
        return;
    }
    // The minimum is applied first and the maximum last, so the maximum wins if the two conflict:
    // with a minimum of 50 and a maximum of 40, a request for 10 becomes 50 and then 40. A maximum
    // of 0 or less means no upper limit.
    Value = std::max(Value, FMinHeight);
    if (FMaxHeight > 0 && Value > FMaxHeight) {
        Value = FMaxHeight;
    }
    FHeight = Value;
    DetailPanelPlace(FGrid);
}

void TRowDetailPanelKx::SetBevelEdges(TBevelEdges Value) {
    if (Value != FBevelEdges) {
        FBevelEdges = Value;
        DetailPanelPlace(FGrid);
    }
}

void TRowDetailPanelKx::SetBevelInner(TBevelCut Value) {
    if (Value != FBevelInner) {
        FBevelInner = Value;
        DetailPanelPlace(FGrid);
    }
}

void TRowDetailPanelKx::SetBevelOuter(TBevelCut Value) {
    if (Value != FBevelOuter) {
        FBevelOuter = Value;
        DetailPanelPlace(FGrid);
    }
}

void TRowDetailPanelKx::SetBevelKind(TBevelKind Value) {
    if (Value != FBevelKind) {
        FBevelKind = Value;
        DetailPanelPlace(FGrid);
    }
}

void TRowDetailPanelKx::SetBevelWidth(int Value) {
    if (Value != FBevelWidth) {
        FBevelWidth = Value;
        DetailPanelPlace(FGrid);
    }
}

void TRowDetailPanelKx::SetBorderStyle(TBorderStyle Value) {
    if (Value != FBorderStyle) {
        FBorderStyle = Value;
        DetailPanelPlace(FGrid);
    }
}

void TRowDetailPanelKx::SetColor(TColor Value) {
    if (Value != FColor) {
        FColor = Value;
        // A colour set explicitly ends the inheriting. The placement hands over the colour first
        // and the parent flag after it, so a flag left true would follow the new colour into the
        // control.
        FParentColor = false;
        DetailPanelPlace(FGrid);
    }
}

void TRowDetailPanelKx::SetParentColor(bool Value) {
    if (Value != FParentColor) {
        FParentColor = Value;
        DetailPanelPlace(FGrid);
    }
}

void TRowDetailPanelKx::SetVertSizing(bool Value) {
    if (Value == FVertSizing) {
        return;
    }
    FVertSizing = Value;
    // The stored height can be above the maximum at this point, because SetMaxHeight does not
    // touch it; switching the sizing brings it back within the limit.
    if (FMaxHeight > 0 && FHeight > FMaxHeight) {
        FHeight = FMaxHeight;
    }
    DetailPanelPlace(FGrid);
}

void TRowDetailPanelKx::SetMaxHeight(int Value) {
    if (Value != FMaxHeight) {
        FMaxHeight = Value;
        DetailPanelPlace(FGrid);
    }
}

void TRowDetailPanelKx::SetMinHeight(int Value) {
    if (Value == FMinHeight) {
        return;
    }
    FMinHeight = Value;
    // Raising the minimum lifts a smaller height at once (40 becomes 60 for a minimum of 60);
    // lowering it leaves the height as it is.
    FHeight = std::max(FHeight, FMinHeight);
    DetailPanelPlace(FGrid);
}

void TRowDetailPanelKx::SetSizingBarHeight(int Value) {
    if (Value != FSizingBarHeight) {
        FSizingBarHeight = Value;
        DetailPanelPlace(FGrid);
    }
}

void TRowDetailPanelKx::SetSizingBarBeveled(bool Value) {
    if (Value != FSizingBarBeveled) {
        FSizingBarBeveled = Value;
        DetailPanelPlace(FGrid);
    }
}

// ---- the grid's side

int TCustomDBGridKx::RowDetailPanelExtraHeight(int ARow) const {
    // Extra height belongs to the current row alone, so moving to another row takes it from the
    // old row and gives it to the new one. A stored height of 40000 counts as 32767 here, while
    // the panel keeps its own value.
    if (FRowDetailPanel == nullptr || !FRowDetailPanel->Active() || !FRowDetailPanel->Visible() || ARow != Row()) {
        return 0;
    }
    return std::min(FRowDetailPanel->Height(), MaxDetailPanelRowShare);
}

void TCustomDBGridKx::PlaceRowDetailControl() {
    TRowDetailPanelKx* Panel = FRowDetailPanel;
    TRowDetailPanelControlKx* Control = FRowDetailControl;
    if (Panel == nullptr || Control == nullptr || !HandleAllocated()) {
        return;
    }
    const int CurRow = Row();
    // With frozen columns the panel lines up with column FIndicatorOffset, otherwise with the
    // first column after the fixed ones.
    const int FirstCol = FrozenCols() >= 1 ? FIndicatorOffset : GetFixedColCount();
    TRect R = CalcCellRect(FirstCol, CurRow);
    // The placeholder row of an empty table has no record to measure.
    const int DataRow = CurRow - TopDataOffset();
    const bool Readable = DataRow >= 0 && DataRow < InstantReadRecordCount();
    // The cell rectangle may already include the panel's share, so the bottom is reset to the
    // row's own height; the control starts there. While FWholeGridChanged is set, rows are neither
    // measured here nor updated at the end.
    if (!FWholeGridChanged && Readable) {
        R.Bottom = R.Top + GetDataRowHeight(DataRow);
    }
    if (Panel->Active() && Panel->Visible()) {
        Control->SetVertSizing(Panel->VertSizing());
        Control->SetSizingBarHeight(Panel->SizingBarHeight());
        Control->SetSizingBarBeveled(Panel->SizingBarBeveled());
        // A current row outside the fully visible rows hides the control only. The panel stays
        // open in its settings, and a later placement with the row back in view shows it again.
        if (CurRow < GetTopRolRow() || CurRow > LastFullVisibleRow()) {
            Control->SetVisible(false);
        } else {
            const int ClientW = ClientWidth();
            int TreeWidth = 0;
            if (UsesMemTable() && IntMemTable() != nullptr && IntMemTable()->ViewIsTree() &&
                CurRow >= TopDataOffset()) {
                TreeWidth = GetCellTreeElmentsAreaWidth();
            }
            const bool Rtl = UseRightToLeftAlignment();
            // Start is the distance from the leading edge, which is the right one in right-to-left
            // mode. With no tree or extra width, a cell starting at 12 gives 12 + 18 = 30;
            // mirrored in a client width of 400, a cell ending at 388 gives 400 - 388 + 18 = 30 as
            // well. Left turns the mirrored distance back into a real coordinate.
            const int Start = Rtl ? TreeWidth + ClientW - R.Right + DetailSignWidth + FExtraFirstColumnWidth
                                  : R.Left + TreeWidth + DetailSignWidth + FExtraFirstColumnWidth;
            // A width of 0 means filling up to the scrolling area's boundary: 400 - 30 - 1 = 369
            // with a one pixel grid line.
            const int Width =
                Panel->Width() != 0 ? Panel->Width() : HorzAxis()->RolInClientBoundary() - Start - GridLineWidth();
            const int ContraTop = VertAxis()->ContraStart();
            const int Wanted = RowDetailPanelExtraHeight(CurRow);
            // A panel that does not fit above the contra area is cut to what is left: with the row
            // ending at 250, the area starting at 300 and 120 wanted, it gets 50. A height of 0
            // takes all of the remaining space.
            const int Height = Wanted != 0 && R.Bottom + Wanted <= ContraTop ? Wanted : ContraTop - R.Bottom;
            const int Left = Rtl ? ClientW - Width - Start : Start;
            // Negative sizes, possible in a very small grid, become 0. The bounds are set before
            // the control is shown, so it does not appear in its old place first.
            Control->SetBounds(Left, R.Bottom, std::max(Width, 0), std::max(Height, 0));
            Control->SetVisible(true);
            Control->SetBevelEdges(Panel->BevelEdges());
            Control->SetBevelInner(Panel->BevelInner());
            Control->SetBevelOuter(Panel->BevelOuter());
            Control->SetBevelKind(Panel->BevelKind());
            Control->SetBevelWidth(Panel->BevelWidth());
            Control->SetBorderStyle(Panel->BorderStyle());
            Control->SetColor(Panel->Color());
            Control->SetParentColor(Panel->ParentColor());
        }
    } else {
        Control->SetVisible(false);
    }
    // Runs for a closed panel too, so the row is updated on closing as well as on opening.
    if (!FWholeGridChanged && Readable) {
        UpdateDataRowHeight(DataRow);
    }
}

void TCustomDBGridKx::RowDetailPanelVisibleChanged() {
    // Placement comes first because it refreshes the row height that the scrolling below measures.
    PlaceRowDetailControl();
    const bool Destroying = ComponentState().Contains(csDestroying);
    if (FRowDetailPanel->Visible()) {
        ScrollToShowRowDetailPanel();
        Invalidate();
    } else if (!Destroying) {
        Invalidate();
    }
    if (!Destroying) {
        UpdateScrollBars();
    }
}

void TCustomDBGridKx::ScrollToShowRowDetailPanel() {
    TGridAxisDataKx* Axis = VertAxis();
    // Fixed rows and rows past the scrolling ones have no scroll position, so they end the method
    // here.
    const int Local = Row() - GetFixedRowCount();
    if (Local < 0 || Local >= Axis->RolCelCount()) {
        return;
    }
    // The positions read next are cached and must be brought up to date first, since the row has
    // just changed height.
    Axis->CheckUpdateRolCelPosArr();
    const Int64 Top = Axis->GetRolLocCelPosArr(Local);
    const Int64 Bottom = Top + Axis->GetRolCelLens(Local);
    // The smallest scroll position that shows the row's end: a row at 500 that is 160 high ends at
    // 660, so a client length of 400 needs position 260.
    Int64 Pos = std::max<Int64>(Bottom - Axis->RolClientLen(), 0);
    // Without smooth scrolling the top has to fall on a row's start, so a position inside a row is
    // rounded up to the next row; rounding down would cut off the panel's end.
    if (!IsVertSmoothScroll()) {
        int Cel = 0;
        int Offset = 0;
        Axis->RolCellAtPos(Pos, Cel, Offset);
        if (Offset > 0 && Cel < Axis->RolCelCount() - 1) {
            Pos = Axis->GetRolLocCelPosArr(Cel + 1);
        }
    }
    if (Pos > GetVertScrollPos()) {
        // Limiting to Top keeps the start of a row taller than the view on screen. For a row at
        // 500 that is 500 high, in a view of 400, Pos is 600 but the grid goes to 500. The control
        // was placed for the old position, so it is placed again.
        SetVertScrollPos(std::min(Pos, Top));
        PlaceRowDetailControl();
    }
}

bool TCustomDBGridKx::CurrentRowHasDetailPanel() {
    bool Has = FRowDetailPanel != nullptr && FRowDetailPanel->Active();
    // The event is asked only when the panel exists and is active, so a handler cannot give
    // details to a grid whose panel is inactive.
    if (Has && OnCheckRowHaveDetailPanel) {
        OnCheckRowHaveDetailPanel(this, Has);
    }
    return Has;
}

void TCustomDBGridKx::FocusRowDetailPanel() {
    if (Loading() || ComponentState().Contains(csDesigning) || FRowDetailControl == nullptr) {
        return;
    }
    // The control chosen in the settings comes first, then the first tab stop inside the panel. If
    // neither can take the focus, it stays where it is.
    TWinControl* Target = FRowDetailPanel->ActiveControl();
    if (Target == nullptr) {
        Target = FRowDetailControl->FindNextControl(nullptr, true, true, false);
    }
    if (Target != nullptr && Target->CanFocus()) {
        Target->SetFocus();
    }
}

// Returns the width of the strip it painted, or 0 when there is no active panel and nothing was
// drawn. The brush colour is put back before leaving, as the canvas is shared with the rest of the
// cell painting.
int TCustomDBGridKx::DrawRowDetailPanelSign(const TRect& ARect, int ARow, TGridDrawState AState, TColor Background) {
    if (FRowDetailPanel == nullptr || !FRowDetailPanel->Active()) {
        return 0;
    }
    TCanvas& C = *Canvas();
    const TColor OldBrush = C.Brush()->Color();
    const bool Rtl = UseRightToLeftAlignment();
    const TRect Strip = Rtl ? TRect{ARect.Right - DetailSignWidth, ARect.Top, ARect.Right, ARect.Bottom}
                            : TRect{ARect.Left, ARect.Top, ARect.Left + DetailSignWidth, ARect.Bottom};
    C.Brush()->SetColor(Background);
    C.FillRect(Strip);
    const bool Open = FRowDetailPanel->Visible() && ARow == Row();
    // The sign keeps to the row's own height when the panel hangs under it.
    TRect Sign = Strip;
    if (Open && ARow >= TopDataOffset()) {
        // With a row of 20 and a panel of 140 below it, the sign is drawn in the top 20 pixels and
        // not across all 160.
        Sign.Bottom = std::min(Sign.Bottom, Sign.Top + GetDataRowHeight(ARow - TopDataOffset()));
    }
    PaintTreeElement(C, Sign, Open ? DetailSignOpenElement : DetailSignClosedElement,
                     TreeViewParams()->GetActualGlyphStyle(), true, false, 1.0, 1.0, 0);
    C.Brush()->SetColor(OldBrush);
    return DetailSignWidth;
}

bool TCustomDBGridKx::RowDetailPanelSignHitTest(const TPoint& InCellPos, const TRect& CellRect, TColumnKx* Column) {
    if (!CurrentRowHasDetailPanel() || Column == nullptr || !IsFirstVisibleColumn(Column)) {
        return false;
    }
    int Start = 0;
    if (UsesMemTable() && IntMemTable() != nullptr && IntMemTable()->ViewIsTree()) {
        Start += GetCellTreeElmentsAreaWidth();
    }
    if (FGridRowPanel == nullptr || !FGridRowPanel->Active()) {
        Start += FExtraFirstColumnWidth;
    }
    // Mirrors the position so that one range serves both directions: in a cell 100 wide, X = 95
    // becomes 4 from the right. With Start at 0 the sign covers 0 to 17.
    const int X = UseRightToLeftAlignment() ? CellRect.Width() - 1 - InCellPos.X : InCellPos.X;
    return X >= Start && X < Start + DetailSignWidth;
}

bool TCustomDBGridKx::MouseOverRowDetailPanelSign(const TPoint& P) {
    const TGridCoord Cell = MouseCoord(P.X, P.Y);
    if (Cell.X < FIndicatorOffset || Cell.Y < TopDataOffset() || Cell.Y >= RowCount()) {
        return false;
    }
    if (GroupingWorks() && FDataGrouping->ActiveGroupLevelsCount() > 0 &&
        FDataGrouping->GroupDataTree()->FlatVisibleCount() > 0) {
        bool GroupRow = false;
        // The node is the one for this row only inside the read, so the answer is carried out in
        // GroupRow. Group rows and footers carry no sign.
        InstantReadRow(Cell.Y - TopDataOffset(), [&] {
            TGroupDataTreeNodeKx* Node = InstantReadCurDataNode();
            GroupRow = Node != nullptr && Node->NodeType() != dntDataSetRecordKx;
        });
        if (GroupRow) {
            return false;
        }
    }
    // The hit test expects a position relative to the cell, so the cell's corner is subtracted.
    const TRect R = CalcCellRect(Cell.X, Cell.Y);
    return RowDetailPanelSignHitTest(TPoint{P.X - R.Left, P.Y - R.Top}, R, DataColumnAt(Cell.X));
}

} // namespace kx
