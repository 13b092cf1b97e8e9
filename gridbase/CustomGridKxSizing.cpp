// CustomGridKxSizing.cpp: sizing rows and columns by dragging their boundaries, and moving them
// by dragging their title or indicator cells, with the sizing line, the drop marker and the
// automatic scrolling while a column or row is dragged past the edge. The mouse handlers and the
// timer that drive these states are in CustomGridKxInput.cpp.
//
// Positions along the column axis are axis coordinates (left to right); under right-to-left the
// pointer is mirrored into them and the sizing line and the marker are mirrored back to the
// client. A column drop follows the half of the target column the pointer is in, which is also
// where the marker shows: the left half places the column before the target, the right half
// after it, whichever way the column travels.
#include "gridbase/CustomGridKx.h"

#include "gridbase/GridToolWindowsKx.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/Themes.h"

#include <algorithm>
#include <cmath>

namespace kx {

namespace {

// Hit in ScanSizingBoundaries splits the band round an edge, both ends included: 7 accepts 3
// pixels before the edge to 4 after it, and 5 accepts 2 before to 3 after.
constexpr int ColSizingBand = 7;
constexpr int RowSizingBand = 5;
constexpr Cardinal MoveTimerInterval = 60;
constexpr Cardinal MoveAfterScrollInterval = 360;

// The farther past the edge (Distance, up to Reach), the shorter the wait.
Cardinal EdgeScrollInterval(int Reach, int Distance) {
    // With Reach 200, up to 11 pixels past the edge give 300 + 60 = 360, 20 pixels give 200 / 10 *
    // 1.5 + 60 = 90, and 200 pixels or more give 62. The added MoveTimerInterval keeps the wait
    // from shrinking to nothing.
    const int Near = std::min(Distance, Reach);
    const double Divisor = Near <= 10 ? 1.0 : Near - 10;
    return static_cast<Cardinal>(std::lround(Reach / Divisor * 1.5)) + MoveTimerInterval;
}

} // namespace

// ---- sizing hit test

bool TCustomGridKx::ScanSizingBoundaries(TGridAxisDataKx& Axis, int P, int Width, bool FixedSizable, int& Boundary,
                                         int& Index) {
    // Looks for a cell edge near P in the fixed, then the rolling, then the contra cells, and the
    // first hit wins: with edges at 100 and 103, P 101 finds 100. Index comes back as an absolute
    // cell index; Boundary and Index are left untouched when the result is false.
    const int Half = Width / 2;
    auto Hit = [P, Width, Half](Int64 Edge) { return Edge - Half <= P && P <= Edge + Width - Half; };
    auto Found = [&Boundary, &Index](Int64 Edge, int Cell) {
        Boundary = static_cast<int>(Edge);
        Index = Cell;
        return true;
    };
    const int Fixed = Axis.FixedCelCount();
    // Unless the fixed cells may be sized, the scan starts at the frozen ones, which are the last
    // of the fixed cells.
    int First = Fixed - Axis.FrozenCelCount();
    Int64 Edge = Axis.FixedBoundary() - Axis.FrozenLen();
    if (FixedSizable) {
        First = 0;
        Edge = Axis.GridClientStart();
    }
    for (int I = First; I < Fixed; ++I) {
        Edge += Axis.GetCelLens(I);
        if (Edge >= Axis.GridClientStop()) {
            break;
        }
        if (Hit(Edge)) {
            return Found(Edge, I);
        }
    }
    Axis.CheckUpdateRolCelPosArr();
    // Starts before the fixed boundary by the hidden part of the first visible cell, so that
    // adding its full length gives its true end edge.
    Edge = Axis.FixedBoundary() - Axis.RolStartVisCelOfst();
    for (int I = Axis.RolStartVisCel(); I < Axis.RolCelCount(); ++I) {
        Edge += Axis.GetRolCelLens(I);
        if (Edge >= Axis.ContraStart()) {
            break;
        }
        if (Hit(Edge)) {
            return Found(Edge, Fixed + I);
        }
    }
    const int ContraStart = Axis.ContraStart();
    const Int64 DataEnd = Axis.FixedBoundary() + Axis.RolLen() - Axis.RolStartVisPos();
    // When the data end exactly at the contra start, one edge serves two cells. The pixels up to
    // and including it size the last visible rolling cell, and those after it fall to the next
    // test, which sizes the first contra cell.
    if (Axis.RolCelCount() > 0 && DataEnd == ContraStart && ContraStart - Half <= P && P <= ContraStart) {
        return Found(ContraStart, Fixed + Axis.RolLastVisCel());
    }
    if (Axis.ContraCelCount() > 0 && ContraStart <= P && P <= ContraStart + Half) {
        return Found(ContraStart, Axis.CelCount());
    }
    // Contra cells are pinned to the end, so a boundary sizes the contra cell after it.
    Edge = ContraStart;
    // The far edge of the last contra cell is left out, as no contra cell follows it. With contra
    // lengths 40 and 30 from 300, the edge at 340 sizes the second one.
    for (int J = 0; J + 1 < Axis.ContraCelCount(); ++J) {
        Edge += Axis.GetContraCelLens(J);
        if (Hit(Edge)) {
            return Found(Edge, Axis.CelCount() + J + 1);
        }
    }
    return false;
}

void TCustomGridKx::CalcSizingStateAtPos(int X, int Y, int& Ofs, int& Pos, int& Index, TGridStateKx& State) {
    State = gsNormalKx;
    Index = -1;
    TGridOptionsKx Opts = FOptions;
    if (ComponentState().Contains(csDesigning)) {
        Opts = Opts | FDesignOptionsBoost;
    }
    if (!Opts.Contains(goRowSizingKx) && !Opts.Contains(goColSizingKx)) {
        return;
    }
    TGridAxisDataKx& H = *FHorzAxis;
    TGridAxisDataKx& V = *FVertAxis;
    const bool Rtl = UseRightToLeftAlignment();
    const int ColA = FixedColsSizable() ? H.GridClientStart() : H.FixedBoundary() - H.FrozenLen();
    const bool AfterA = Rtl ? X < H.RightToLeftReflect(ColA) : X > ColA;
    int Boundary = 0;
    if (AfterA && Opts.Contains(goColSizingKx)) {
        const int P = Rtl ? H.RightToLeftReflect(X) : X;
        if (Y < V.FixedBoundary() - V.FrozenLen() && Y >= V.GridClientStart() &&
            ScanSizingBoundaries(H, P, ColSizingBand, FixedColsSizable(), Boundary, Index)) {
            State = gsColSizingKx;
            Pos = Boundary;
            Ofs = Boundary - P;
        }
        // Returns even without a hit: with column sizing on, a point past ColA is not tried for
        // row sizing.
        return;
    }
    const int RowA = H.FixedBoundary() - H.FrozenLen();
    const bool BeforeA = Rtl ? X > H.RightToLeftReflect(RowA) : X < RowA;
    if (Y > V.FixedBoundary() - V.FrozenLen() && Opts.Contains(goRowSizingKx) && BeforeA &&
        ScanSizingBoundaries(V, Y, RowSizingBand, FixedRowsSizable(), Boundary, Index)) {
        State = gsRowSizingKx;
        Pos = Boundary;
        Ofs = Boundary - Y;
    }
}

TGridStateKx TCustomGridKx::SizingStateAt(int X, int Y) {
    // While an operation runs its own state is returned, so the cursor does not change when the
    // pointer leaves the boundary.
    if (FGridState != gsNormalKx) {
        return FGridState;
    }
    int Ofs = 0;
    int Pos = 0;
    int Index = -1;
    TGridStateKx State = gsNormalKx;
    CalcSizingStateAtPos(X, Y, Ofs, Pos, Index, State);
    return State;
}

// ---- sizing operation

bool TCustomGridKx::StartSizingAt(int X, int Y) {
    int Ofs = 0;
    int Pos = 0;
    int Index = -1;
    TGridStateKx State = gsNormalKx;
    CalcSizingStateAtPos(X, Y, Ofs, Pos, Index, State);
    if (State == gsNormalKx) {
        return false;
    }
    const bool Col = State == gsColSizingKx;
    if (Col && UseRightToLeftAlignment()) {
        Pos = FHorzAxis->RightToLeftReflect(Pos);
    }
    // The state, index and position have to be set before CalcSizingLinePositions, which reads all
    // three.
    FGridState = State;
    FSizingIndex = Index;
    FSizingPos = Pos;
    // Kept in client coordinates, so the line keeps its distance to the pointer either way.
    FSizingOfs = Pos - (Col ? X : Y);
    CalcSizingLinePositions();
    RefreshSizingLine();
    return true;
}

void TCustomGridKx::CalcSizingLinePositions() {
    FDrawenSizingPos2 = FSizingPos;
    const bool Col = FGridState == gsColSizingKx;
    TGridAxisDataKx& Axis = Col ? *FHorzAxis : *FVertAxis;
    const int Index = FSizingIndex;
    // Works out a second line at the edge that stays put while the other is dragged: the start of
    // a rolling cell or the end of a contra cell. With contra lengths 40 and 30 from 300, sizing
    // the first gives 340. It stays -1, meaning no line, for fixed cells and when the start is
    // scrolled under the fixed area.
    Int64 Pos1 = -1;
    if (Index >= Axis.FixedCelCount() && Index < Axis.CelCount()) {
        Axis.CheckUpdateRolCelPosArr();
        Pos1 = Axis.GetRolLocCelPosArr(Index - Axis.FixedCelCount()) + Axis.FixedBoundary() - Axis.RolStartVisPos();
    } else if (Index >= Axis.CelCount()) {
        Pos1 = Axis.ContraStart() + SumCelLens(Axis, Axis.CelCount(), Index - Axis.CelCount() + 1);
    }
    if (Pos1 < Axis.FixedBoundary()) {
        Pos1 = -1;
    }
    FDrawenSizingPos1 = static_cast<int>(Pos1);
    if (Col && FDrawenSizingPos1 >= 0 && UseRightToLeftAlignment()) {
        FDrawenSizingPos1 = Axis.RightToLeftReflect(FDrawenSizingPos1);
    }
    Invalidate();
}

void TCustomGridKx::RedrawSizingLine() {
    if (!HandleAllocated()) {
        return;
    }
    const bool Col = FGridState == gsColSizingKx;
    // The line is drawn at Pos - 1, so the strip covers just that pixel. Both the position last
    // painted and the new one are invalidated, which removes the old line and shows the new one in
    // the same Update.
    auto Strip = [this, Col](int Pos) {
        const TRect R = Col ? TRect{Pos - 1, 0, Pos, ClientHeight()} : TRect{0, Pos - 1, ClientWidth(), Pos};
        ::kx::InvalidateRect(WindowHandle(), &R, false);
    };
    Strip(FDrawenSizingPos2);
    Strip(FSizingPos);
    Update();
    FDrawenSizingPos2 = FSizingPos;
}

// A tracking line of every other pixel, as desktops draw the line that follows a dragged boundary;
// a solid line read as one more grid line.
void TCustomGridKx::DrawSizingLines() {
    TCanvas& C = *Canvas();
    const TPenStyle OldStyle = C.Pen()->Style();
    const TScopeExit RestoreStyle([&C, OldStyle] { C.Pen()->SetStyle(OldStyle); });
    C.Pen()->SetStyle(psAlternate);
    C.Pen()->SetColor(StyleServices()->GetSystemColor(cl3DDkShadow));
    int Start = 0;
    int Stop = 0;
    GetSizingLineExtent(Start, Stop);
    const bool Col = FGridState == gsColSizingKx;
    auto Line = [&C, Col, Start, Stop](int Pos) {
        if (Col) {
            C.MoveTo(Pos - 1, Start);
            C.LineTo(Pos - 1, Stop);
        } else {
            C.MoveTo(Start, Pos - 1);
            C.LineTo(Stop, Pos - 1);
        }
    };
    Line(FSizingPos);
    if (FDrawenSizingPos1 >= 0) {
        Line(FDrawenSizingPos1);
    }
}

// Under right-to-left a row's line spans the mirrored cell area.
void TCustomGridKx::GetSizingLineExtent(int& Start, int& Stop) {
    const TGridAxisDataKx& Across = FGridState == gsColSizingKx ? *FVertAxis : *FHorzAxis;
    Start = Across.GridClientStart();
    Stop = Across.GridClientStop();
    if (FGridState != gsColSizingKx && UseRightToLeftAlignment()) {
        FHorzAxis->SwapRightToLeftPoses(Start, Stop);
    }
}

void TCustomGridKx::MoveSizingLine(int X, int Y) {
    RefreshSizingLine();
    // FSizingOfs keeps the distance from the press: a press at 203 on an edge at 200 gives -3, so
    // a pointer at 250 puts the line at 247.
    FSizingPos = (FGridState == gsColSizingKx ? X : Y) + FSizingOfs;
    RefreshSizingLine();
}

// Measures the cell from its fixed edge to FSizingPos, which must be in axis coordinates by now;
// FinishSizing mirrors it first. For a rolling cell the sum starts at the first visible cell: with
// the fixed boundary at 50, 15 pixels hidden and a first cell of 60, the second starts at 95, and
// a line at 150 makes it 55 long.
int TCustomGridKx::SizingNewLength(TGridAxisDataKx& Axis) {
    const int Index = FSizingIndex;
    if (Index < Axis.FixedCelCount()) {
        return FSizingPos - static_cast<int>(Axis.GridClientStart() + SumCelLens(Axis, 0, Index));
    }
    if (Index < Axis.CelCount()) {
        const int First = Axis.StartVisCel();
        return FSizingPos - static_cast<int>(Axis.FixedBoundary() - Axis.RolStartVisCelOfst() +
                                             SumCelLens(Axis, First, Index - First));
    }
    // A contra cell keeps its end and moves its start, so it grows as the line moves back: with
    // its end at 340, a line at 290 gives 50.
    return static_cast<int>(Axis.ContraStart() + SumCelLens(Axis, Axis.CelCount(), Index - Axis.CelCount() + 1)) -
           FSizingPos;
}

void TCustomGridKx::FinishSizing(int /*X*/, int /*Y*/) {
    RefreshSizingLine();
    const bool Col = FGridState == gsColSizingKx;
    if (Col && UseRightToLeftAlignment()) {
        FSizingPos = FHorzAxis->RightToLeftReflect(FSizingPos);
    }
    const int NewLength = SizingNewLength(Col ? *FHorzAxis : *FVertAxis);
    // A boundary dragged onto or past the cell's other edge changes nothing, and the designer is
    // not notified.
    if (NewLength <= 1) {
        return;
    }
    if (Col) {
        SetColWidthAt(FSizingIndex, NewLength);
    } else {
        SetRowHeightAt(FSizingIndex, NewLength);
    }
    NotifyDesignerModified();
}

void TCustomGridKx::EraseSizingLine() {
    RefreshSizingLine();
    Invalidate();
}

// Keeps the pointer position for WMSetCursor, since WM_SETCURSOR carries a hit-test code but no
// coordinates. The system sends the hit test first, so the stored point is the current one.
void TCustomGridKx::WMNCHitTest(TMessage& Message) {
    TCustomControlKx::WMNCHitTest(Message);
    FHitTest = ScreenToClient(LParamToPoint(Message.LParam));
}

void TCustomGridKx::WMSetCursor(TMessage& Message) {
    const int Hit = static_cast<SmallInt>(Message.LParam & 0xFFFF);
    // Child windows pass this message up to their parent, so the window in WParam is compared to
    // leave their cursors alone.
    if (Hit == HTCLIENT && HandleAllocated() && static_cast<HWND>(Message.WParam) == WindowHandle()) {
        const TGridStateKx State = SizingStateAt(FHitTest.X, FHitTest.Y);
        if (State == gsRowSizingKx || State == gsColSizingKx) {
            ::kx::SetCursor(CursorHandle(State == gsRowSizingKx ? crVSplit : crHSplit));
            Message.Result = 1;
            return;
        }
    }
    TCustomControlKx::WMSetCursor(Message);
}

// ---- moving

bool TCustomGridKx::StartMoveAt(const TGridCoord& Cell, int X, int Y) {
    const TPoint P{X, Y};
    if (FOptions.Contains(goRowMovingKx) && Cell.X >= 0 && Cell.X < GetFixedColCount() &&
        Cell.Y >= GetFixedRowCount() && Cell.Y < FixedRolRowCount()) {
        FMoveIndex = Cell.Y;
        FMovePos = Cell.Y;
        if (!CanBeginRowMove(FMoveIndex, FMovePos, P)) {
            return false;
        }
        FGridState = gsRowMovingKx;
        Update();
        DrawMoveMarker();
        SwitchGridTimer(true, MoveTimerInterval);
        return true;
    }
    if (FOptions.Contains(goColMovingKx) && Cell.Y >= 0 && Cell.Y < GetFixedRowCount() &&
        Cell.X >= GetFixedColCount() && Cell.X < FixedRolColCount()) {
        int From = Cell.X;
        int To = Cell.X;
        if (CanBeginColMove(From, To, P)) {
            StartColumnMove(From, X, Y);
        }
    }
    return false;
}

void TCustomGridKx::StartColumnMove(int Index, int X, int Y) {
    TGridAxisDataKx& H = *FHorzAxis;
    const int P = UseRightToLeftAlignment() ? H.RightToLeftReflect(X) : X;
    FMoveIndex = Index;
    FMovePos = MouseCoord(X, Y).X;
    // The pointer is over no cell: past the data the last rolling column becomes the target,
    // otherwise the first visible one.
    if (FMovePos < 0) {
        FMovePos = P >= H.RolInClientBoundary() ? H.CelCount() - 1 : H.StartVisCel();
    }
    FMovePosRightSite = MoveRightSide(P, FMovePos, H);
    FGridState = gsColMovingKx;
    Update();
    DrawMoveMarker();
    SwitchGridTimer(true, MoveTimerInterval);
}

void TCustomGridKx::StartRowMove(int Index) {
    FMoveIndex = Index;
    FMovePos = Index;
    FGridState = gsRowMovingKx;
    Update();
    DrawMoveMarker();
    SwitchGridTimer(true, MoveTimerInterval);
}

// Rows: the drop goes below the target when the row travels down. Columns: the pointer's half of
// the target decides (the marker shows the same).
bool TCustomGridKx::MoveRightSide(int Pos, int Target, TGridAxisDataKx& Axis) {
    if (&Axis == FVertAxis.get() || Target < 0 || Target >= Axis.FullCelCount()) {
        return FMoveIndex < FMovePos;
    }
    // For a column from 100 to 160 the middle is 130, so 129 is the left half and 130 the right.
    const Int64 Start = CellStartEdge(Axis, Target, false);
    const Int64 End = CellEndEdge(Axis, Target, false);
    return Pos >= Start + (End - Start) / 2;
}

void TCustomGridKx::UpdateMovePosition(int Pos, int Target, const TPoint& P, bool IsVert, TGridAxisDataKx& Axis) {
    if (!IsVert && UseRightToLeftAlignment()) {
        Pos = Axis.RightToLeftReflect(Pos);
    }
    if (Target == FMovePos && MoveRightSide(Pos, Target, Axis) == FMovePosRightSite) {
        return;
    }
    Axis.CheckUpdateRolCelPosArr();
    const int FirstRolling = Axis.FixedCelCount();
    const int LastRolling = Axis.CelCount() - 1;
    // The marker is already at the first rolling cell and nothing is scrolled off, so there is
    // nowhere further to go; the next test does the same at the other end.
    if (Axis.RolStartVisCelOfst() == 0 && FMovePos == FirstRolling && Pos < Axis.FixedBoundary()) {
        return;
    }
    if (FMovePos == LastRolling && Pos > Axis.ContraStart()) {
        return;
    }
    const int Kind = IsVert ? 1 : 0;
    if (Pos < Axis.FixedBoundary()) {
        if (FMovePos > FirstRolling || Axis.RolStartVisCelOfst() > 0) {
            HandleScrollCommand(Kind, scLineUp, 0, 0);
            Update();
        }
        Target = Axis.StartVisCel();
    } else if (Pos < Axis.GridClientStop()) {
        // Past the end of the data the last rolling cell is the target; in another place without a
        // cell the marker stays where it was. A contra cell under the pointer is brought back to
        // the last rolling one by the clamp below.
        if (Target == -1 && Pos >= Axis.RolInClientBoundary()) {
            Target = LastRolling;
        } else if (Target < 0) {
            Target = FMovePos;
        }
    } else {
        Axis.CheckUpdateRolCelPosArr();
        // Scrolls only once the marker is on the last fully visible cell, so the marker first
        // travels to the edge and the cells start to move on a later call.
        if (FirstRolling + Axis.RolLastFullVisCel() == FMovePos && FMovePos != LastRolling) {
            HandleScrollCommand(Kind, scLineDown, 0, 0);
            Update();
        }
        Axis.CheckUpdateRolCelPosArr();
        Target = FirstRolling + Axis.RolLastFullVisCel();
    }
    // A move never crosses into the fixed or the contra cells (the axis refuses such a move).
    Target = std::clamp(Target, FirstRolling, std::max(LastRolling, FirstRolling));
    const bool Right = MoveRightSide(Pos, Target, Axis);
    int From = FMoveIndex;
    const bool Allowed = IsVert ? CanMoveRowTo(From, Target, P) : CanMoveColTo(From, Target, P);
    if (Allowed) {
        FMovePos = Target;
        // For rows the side follows from FMovePos, so it is worked out again after FMovePos has
        // changed; Right was computed with the old value.
        FMovePosRightSite = IsVert ? FMoveIndex < FMovePos : Right;
    }
    DrawMoveMarker();
}

// Turns a target cell and a side into the index the column ends up at. Moving 2 to the left half
// of 5 gives 4, because the columns between shift back by one; moving 5 to the right half of 2
// gives 3. Moving 4 to the left half of 5 gives 4 again, which FinishMove treats as no move.
bool TCustomGridKx::AdjustMoveTarget(int& FromIndex, int& ToIndex, const TPoint& /*P*/) {
    if (FromIndex < ToIndex && !FMovePosRightSite) {
        --ToIndex;
    } else if (FromIndex > ToIndex && FMovePosRightSite) {
        ++ToIndex;
    }
    return true;
}

void TCustomGridKx::DrawMoveMarker() {
    TGridMoveLineKx* Marker = SharedGridMoveLine();
    const bool Rtl = UseRightToLeftAlignment();
    const TGridAxisDataKx& H = *FHorzAxis;
    const TGridAxisDataKx& V = *FVertAxis;
    TPoint At;
    int Length = 0;
    bool Vert = false;
    if (FGridState == gsRowMovingKx) {
        const TRect R = CalcCellRect(0, FMovePos);
        int Start = H.GridClientStart();
        int Stop = H.GridClientStop();
        if (Rtl) {
            H.SwapRightToLeftPoses(Start, Stop);
        }
        At = TPoint{Start, FMoveIndex < FMovePos ? R.Bottom : R.Top};
        Length = H.GridClientLen();
    } else {
        const TRect R = CalcCellRect(FMovePos, 0);
        int X = 0;
        // The right side is meant along the axis, so under right-to-left it is the left edge of
        // the cell on screen.
        if (FMovePosRightSite) {
            X = Rtl ? R.Left : R.Right;
        } else {
            X = Rtl ? R.Right : R.Left - 1;
        }
        At = TPoint{X, V.GridClientStart()};
        Length =
            FOptions.Contains(goExtendVertLinesKx) ? V.RolInClientBoundary() - V.GridClientStart() : V.GridClientLen();
        Vert = true;
    }
    if (Marker->Visible()) {
        Marker->MoveToFor(this, At);
    } else {
        Marker->StartShow(this, At, Vert, Length, nullptr);
    }
}

void TCustomGridKx::HideMoveMarker() {
    TGridMoveLineKx* Marker = SharedGridMoveLine();
    if (Marker->Visible()) {
        Marker->Hide();
    }
}

void TCustomGridKx::FinishMove(int X, int Y) {
    const TPoint P{X, Y};
    const bool Row = FGridState == gsRowMovingKx;
    HideMoveMarker();
    SwitchGridTimer(false, 0);
    // Copies are passed on, so an adjusted target does not alter FMoveIndex or FMovePos.
    int From = FMoveIndex;
    int To = FMovePos;
    const bool Allowed = Row ? CanFinishMove(From, To, P) : AdjustMoveTarget(From, To, P);
    if (Allowed && From != To) {
        if (Row) {
            MoveRowCell(From, To);
        } else {
            MoveColCell(From, To);
        }
        NotifyDesignerModified();
    }
    UpdateCellEditor();
}

void TCustomGridKx::AutoScrollWhileMoving() {
    // The pointer is read afresh, because a mouse held still past the edge sends no move messages
    // while the scrolling has to go on.
    const TPoint P = ScreenToClient(CursorPosOrZero());
    const TGridCoord Cell = MouseCoord(P.X, P.Y);
    if (FGridState == gsRowMovingKx) {
        UpdateMovePosition(P.Y, Cell.Y, P, true, *FVertAxis);
        return;
    }
    // Taken before UpdateMovePosition, which may scroll; the interval is then chosen by comparing
    // with the values afterwards.
    const int FirstVis = FHorzAxis->StartVisCel();
    const Int64 HorzPos = GetHorzScrollPos();
    UpdateMovePosition(P.X, Cell.X, P, false, *FHorzAxis);
    SwitchGridTimer(true, ColMoveAutoScrollInterval(FirstVis, HorzPos));
}

// Distances are measured on the screen along the axis, from the edge the pointer is past.
Cardinal TCustomGridKx::ColMoveAutoScrollInterval(int FirstVisColBefore, Int64 PosBefore) {
    TGridAxisDataKx& H = *FHorzAxis;
    if (FMovePos < H.FixedCelCount()) {
        return MoveTimerInterval;
    }
    const bool Rtl = UseRightToLeftAlignment();
    const int Pointer = CursorPosOrZero().X;
    const int Desktop = GetSystemMetrics(SM_CXSCREEN);
    auto ScreenX = [this, &H, Rtl](int AxisPos) {
        return ClientToScreen(TPoint{Rtl ? H.RightToLeftReflect(AxisPos) : AxisPos, 0}).X;
    };
    const int Fixed = ScreenX(H.FixedBoundary());
    const int Contra = ScreenX(H.ContraStart());
    // Along the axis: before the fixed boundary, between, or after the contra start.
    const int Before = Rtl ? Pointer - Fixed : Fixed - Pointer;
    const int After = Rtl ? Contra - Pointer : Pointer - Contra;
    if (Before > 0) {
        // Reach is the room between the boundary and the screen edge, at most 200. With the fixed
        // boundary at screen x 120 and the pointer at 100, Reach is 120 and Distance 20, which
        // gives 120 / 10 * 1.5 + 60 = 78.
        return EdgeScrollInterval(std::min(Rtl ? Desktop - Fixed : Fixed, 200), Before);
    }
    if (After > 0) {
        return EdgeScrollInterval(std::min(Rtl ? Contra : Desktop - Contra, 200), After);
    }
    // With the pointer back between the edges, a scroll that has just happened is followed by the
    // longer wait.
    const bool Scrolled = H.StartVisCel() != FirstVisColBefore || GetHorzScrollPos() != PosBefore;
    return Scrolled ? MoveAfterScrollInterval : MoveTimerInterval;
}

// Keeps the current cell on the same column after a move. Moving 2 to 5 turns a current column 4
// into 3, moving 5 to 2 turns 3 into 4, and columns outside the moved range keep their index.
void TCustomGridKx::HandleColMoved(int FromIndex, int ToIndex) {
    const int Cur = FCurCell.X;
    int NewCol = Cur;
    if (FromIndex == Cur) {
        NewCol = ToIndex;
    } else if (FromIndex < Cur && Cur <= ToIndex) {
        NewCol = Cur - 1;
    } else if (ToIndex <= Cur && Cur < FromIndex) {
        NewCol = Cur + 1;
    }
    // Compared before FCurCell changes; afterwards an anchor that sat on the current cell could no
    // longer be told apart, and a single-cell selection would grow into a range.
    const bool AnchorOnCurrent = FAnchorCell == FCurCell;
    FCurCell.X = NewCol;
    if (AnchorOnCurrent) {
        FAnchorCell = FCurCell;
    }
}

} // namespace kx
