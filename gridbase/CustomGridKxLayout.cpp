// CustomGridKxLayout.cpp: the coordinate model of TCustomGridKx: the layout step that writes the
// axes' client boundaries, cell rectangles and hit tests, scrolling by pixel and by cell, the
// scroll-bar values and the placing of the scroll-bar panels and size grips.
#include "gridbase/CustomGridKx.h"

#include "gridbase/GridAppearanceKx.h"
#include "gridbase/GridToolWindowsKx.h"
#include "platform/ui/WinApi.h"

#include <algorithm>
#include <limits>

namespace kx {

namespace {

// Client coordinates are 32-bit; a far rolling cell of an unclipped rectangle saturates.
int ToClient(Int64 Value) {
    // Clamping here rather than casting keeps the order of edges: a start far beyond the int range
    // becomes the largest int and still compares as right of every visible edge, where a plain
    // cast could wrap it to a negative coordinate.
    return static_cast<int>(std::clamp<Int64>(Value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// The low 32 bits, as the scroll bars and the window scroll take a position.
int Low32(Int64 Value) {
    // This wraps where ToClient saturates: 4294967301 (2^32 + 5) becomes 5. A difference of two
    // positions taken before the call comes out right as long as the difference itself fits in an
    // int.
    return static_cast<int>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(Value)));
}

// Cell indexes on an axis run through three groups: fixed cells from 0, rolling cells from
// FixedCelCount up to but not including CelCount, then contra cells from CelCount on. The
// accessors with Rol in their name take an index counted from the first rolling cell, so callers
// subtract FixedCelCount first.
bool IsRolling(const TGridAxisDataKx& Axis, int Index) {
    return Index >= Axis.FixedCelCount() && Index < Axis.CelCount();
}

struct TBarThickness {
    bool Showing = false;
    int Size = 0; // the bar's thickness when it shows, else 0
};

// ActualSize is not a sign that a bar shows, so the two are read together and the size is forced
// to 0 for a hidden bar.
TBarThickness BarThickness(TGridScrollBarKx& Bar) {
    TBarThickness Result;
    Result.Showing = Bar.IsScrollBarShowing();
    Result.Size = Result.Showing ? Bar.ActualSize() : 0;
    return Result;
}

} // namespace

// ---- layout step

void TCustomGridKx::LayoutAxis(TGridAxisDataKx& Axis, int WinSta, int WinSto, int IndentSta, int IndentSto,
                               TGridOptionKx BoundaryOption) {
    // The setters build on each other: ContraStart needs GridClientStop and ContraLen, and
    // FixedBoundary needs GridClientStart. With a window of 0 to 500, indents of 2, contra cells
    // of 60 in total and a boundary line of 1, the stop is 498, the contra length 61 and
    // ContraStart 437; fixed cells of 40 put FixedBoundary at 42.
    Axis.SetWinClientBounds(WinSta, WinSto);
    Axis.SetGridClientStart(WinSta + IndentSta);
    Axis.SetGridClientStop(WinSto - IndentSto);
    Int64 ContraLen = SumCelLens(Axis, Axis.CelCount(), Axis.ContraCelCount());
    // The line between rolling and contra cells takes its room from the contra side, and only when
    // there are contra cells to separate.
    if (Axis.ContraCelCount() > 0 && FOptions.Contains(BoundaryOption)) {
        ContraLen += FGridLineWidth;
    }
    Axis.SetContraLen(ToClient(ContraLen));
    Axis.SetContraStart(Axis.GridClientStop() - Axis.ContraLen());
    Axis.SetFixedBoundary(ToClient(Axis.GridClientStart() + SumCelLens(Axis, 0, Axis.FixedCelCount())));
    const int Frozen = Axis.FrozenCelCount();
    // The frozen cells are the last ones of the fixed group, so their sum starts at FixedCelCount
    // - Frozen and is already part of FixedBoundary.
    Axis.SetFrozenLen(ToClient(SumCelLens(Axis, Axis.FixedCelCount() - Frozen, Frozen)));
}

// A bar's space comes off the other axis's end; the horizontal bar may become necessary only
// after the vertical one took its space, so it is asked again then.
void TCustomGridKx::TakeScrollBarSpace() {
    // ContraStart moves by the same amount as the stop, so the contra cells keep their length and
    // the loss falls on the rolling area between FixedBoundary and ContraStart.
    auto Shrink = [](TGridAxisDataKx& Axis, int By) {
        Axis.SetGridClientStop(Axis.GridClientStop() - By);
        Axis.SetContraStart(Axis.ContraStart() - By);
    };
    if (FHorzScrollBar->IsScrollBarShowing()) {
        Shrink(*FVertAxis, FHorzScrollBar->ActualSize());
        // The vertical bar is asked after the height has shrunk, because a horizontal bar of 16
        // pixels can be just what makes the rows no longer fit.
        if (FVertScrollBar->IsScrollBarShowing()) {
            Shrink(*FHorzAxis, FVertScrollBar->ActualSize());
        }
        return;
    }
    if (!FVertScrollBar->IsScrollBarShowing()) {
        return;
    }
    Shrink(*FHorzAxis, FVertScrollBar->ActualSize());
    if (FHorzScrollBar->IsScrollBarShowing()) {
        Shrink(*FVertAxis, FHorzScrollBar->ActualSize());
    }
}

// Recomputes both axes from the window size down to the scroll-bar panels. Callers may invoke it
// on any change, since it returns at once while a layout is already running, during loading and
// during destruction; a call made inside the layout itself therefore does not recurse.
void TCustomGridKx::RecalcAxesLayout() {
    if (BoundariesUpdating() || ComponentState().Contains(csLoading) || ComponentState().Contains(csDestroying)) {
        return;
    }
    BeginBoundariesUpdate();
    try {
        // Before the window handle exists the control's own Width and Height stand in for the
        // client size.
        FWinClientBoundary =
            HandleAllocated() ? TRect{0, 0, ClientWidth(), ClientHeight()} : TRect{0, 0, Width(), Height()};
        // Rolling positions are refreshed before the boundaries are computed from cell lengths,
        // and both axes are laid out before either gives up space to a bar.
        FHorzAxis->CheckUpdateRolCelPosArr();
        FVertAxis->CheckUpdateRolCelPosArr();
        LayoutAxis(*FHorzAxis, FWinClientBoundary.Left, FWinClientBoundary.Right, FOutBoundaryData->LeftIndent(),
                   FOutBoundaryData->RightIndent(), goContraVertBoundaryLineKx);
        LayoutAxis(*FVertAxis, FWinClientBoundary.Top, FWinClientBoundary.Bottom, FOutBoundaryData->TopIndent(),
                   FOutBoundaryData->BottomIndent(), goContraHorzBoundaryLineKx);
        // This must follow both LayoutAxis calls, which set GridClientStop and ContraStart afresh
        // and would undo the space taken. The scroll positions are fitted next, and the visible
        // cells are worked out from the fitted positions.
        TakeScrollBarSpace();
        FitScrollPositions(!IsVertSmoothScroll(), !IsHorzSmoothScroll());
        FHorzAxis->UpdateVisCells();
        FVertAxis->UpdateVisCells();
        UpdateScrollBars();
        if (FInplaceEdit) {
            UpdateCellEditor();
        }
    } catch (...) {
        // The update has to be closed on the failure path too; left open, BoundariesUpdating would
        // stay true and every later layout would return at the guard above.
        EndBoundariesUpdate();
        throw;
    }
    EndBoundariesUpdate();
    Invalidate();
}

void TCustomGridKx::LayoutChanged() {
    RecalcAxesLayout();
}

void TCustomGridKx::AxisPositionsChanged() {
    RecalcAxesLayout();
}

void TCustomGridKx::ScrollBarSizeChanged(TGridScrollBarKx* /*Bar*/) {
    RecalcAxesLayout();
}

void TCustomGridKx::Resize() {
    TCustomControlKx::Resize();
    RecalcAxesLayout();
}

void TCustomGridKx::UpdateAxesPositions() {
    FHorzAxis->CheckUpdateRolCelPosArr();
    FVertAxis->CheckUpdateRolCelPosArr();
}

void TCustomGridKx::RefreshAxesPositions() {
    UpdateAxesPositions();
}

// Only asks whether the cached positions are current and leaves them as they are, unlike
// UpdateAxesPositions.
bool TCustomGridKx::AxesPositionsCurrent() const {
    return !FHorzAxis->RolLocCelPosArrObsolete() && !FVertAxis->RolLocCelPosArrObsolete();
}

void TCustomGridKx::AxisCellsChanged(TGridAxisDataKx* Axis, int Index) {
    // A fixed or contra cell's length feeds FixedBoundary or ContraStart, so its change needs a
    // new layout. A rolling cell leaves those boundaries where they are.
    if (!IsRolling(*Axis, Index)) {
        RecalcAxesLayout();
    }
    if (Axis == FHorzAxis.get()) {
        HandleColWidthsChanged();
    } else {
        HandleRowHeightsChanged();
    }
}

void TCustomGridKx::HandleColWidthsChanged() {
    // With obsolete positions the editor is not moved here; a layout places it again after
    // refreshing them.
    if (AxesPositionsCurrent()) {
        UpdateCellEditor();
    }
}

void TCustomGridKx::HandleRowHeightsChanged() {
    if (AxesPositionsCurrent()) {
        UpdateCellEditor();
    }
}

void TCustomGridKx::AxisCellMoved(TGridAxisDataKx* Axis, int FromIndex, int ToIndex) {
    Invalidate();
    if (Axis == FHorzAxis.get()) {
        HandleColMoved(FromIndex, ToIndex);
    } else {
        HandleRowMoved(FromIndex, ToIndex);
    }
}

// ---- cell geometry

Int64 TCustomGridKx::SumCelLens(TGridAxisDataKx& Axis, int Start, int Count) {
    if (Count <= 0) {
        return 0;
    }
    const int End = Start + Count;
    const int Fixed = Axis.FixedCelCount();
    const int Cels = Axis.CelCount();
    Int64 Sum = 0;
    for (int I = Start; I < std::min(End, Fixed); ++I) {
        Sum += Axis.GetCelLens(I);
    }
    const int RolFrom = std::max(Start, Fixed);
    const int RolTo = std::min(End, Cels);
    if (RolFrom < RolTo) {
        // The cached starts are brought up to date only when the range touches rolling cells.
        Axis.CheckUpdateRolCelPosArr();
        auto StartOf = [&Axis, Fixed](int Index) {
            // The end of the last rolling cell has no start position of a following cell to read,
            // so RolLen takes its place.
            return Index - Fixed >= Axis.RolCelCount() ? Axis.RolLen() : Axis.GetRolLocCelPosArr(Index - Fixed);
        };
        Sum += StartOf(RolTo) - StartOf(RolFrom);
    }
    for (int I = std::max(Start, Cels); I < End; ++I) {
        Sum += Axis.GetCelLens(I);
    }
    return Sum;
}

Int64 TCustomGridKx::SumColWidths(int Start, int Count) {
    return SumCelLens(*FHorzAxis, Start, Count);
}

Int64 TCustomGridKx::SumRowHeights(int Start, int Count) {
    return SumCelLens(*FVertAxis, Start, Count);
}

// Gives the left or top edge in unmirrored client coordinates; CalcCellRangeRect does the
// mirroring. With Clip, a rolling cell whose start has scrolled behind the fixed cells begins at
// FixedBoundary. The start is not limited on the ContraStart side, which is how cells past the
// view are recognised later.
int TCustomGridKx::CellStartEdge(TGridAxisDataKx& Axis, int Index, bool Clip) {
    if (Index < Axis.FixedCelCount()) {
        return ToClient(Axis.GridClientStart() + SumCelLens(Axis, 0, Index));
    }
    if (Index < Axis.CelCount()) {
        Axis.CheckUpdateRolCelPosArr();
        const Int64 X = Axis.GetRolLocCelPosArr(Index - Axis.FixedCelCount()) - Axis.RolStartVisPos();
        return (Clip && X < 0) ? Axis.FixedBoundary() : ToClient(Axis.FixedBoundary() + X);
    }
    return ToClient(Axis.ContraStart() + SumCelLens(Axis, Axis.CelCount(), Index - Axis.CelCount()));
}

// Gives the exclusive right or bottom edge, to match CellStartEdge. A fixed cell is cut at
// ContraStart whatever Clip says, while the rolling edge is cut only with Clip.
int TCustomGridKx::CellEndEdge(TGridAxisDataKx& Axis, int Index, bool Clip) {
    if (Index < Axis.FixedCelCount()) {
        return std::min(ToClient(Axis.GridClientStart() + SumCelLens(Axis, 0, Index + 1)), Axis.ContraStart());
    }
    if (Index >= Axis.CelCount()) {
        return ToClient(Axis.ContraStart() + SumCelLens(Axis, Axis.CelCount(), Index - Axis.CelCount() + 1));
    }
    Axis.CheckUpdateRolCelPosArr();
    const int Local = Index - Axis.FixedCelCount();
    const Int64 E = Axis.GetRolLocCelPosArr(Local) + Axis.GetRolCelLens(Local) - Axis.RolStartVisPos();
    if (Clip && E < 0) {
        // One pixel before FixedBoundary puts the end before the clipped start, so a rolling cell
        // scrolled fully out of view turns into ZeroRect in CalcCellRangeRect.
        return Axis.FixedBoundary() - 1;
    }
    const int Edge = ToClient(Axis.FixedBoundary() + E);
    return Clip ? std::min(Edge, Axis.ContraStart()) : Edge;
}

TRect TCustomGridKx::CalcCellRangeRect(const TGridRect& Range, bool Clip) {
    if (Range.Right < Range.Left || Range.Bottom < Range.Top) {
        return ZeroRect();
    }
    TRect R{CellStartEdge(*FHorzAxis, Range.Left, Clip), CellStartEdge(*FVertAxis, Range.Top, Clip),
            CellEndEdge(*FHorzAxis, Range.Right, Clip), CellEndEdge(*FVertAxis, Range.Bottom, Clip)};
    // Catches cells outside the view on both sides: a rolling cell starting beyond ContraStart has
    // its end cut back to ContraStart, which lies before its start. Equal edges pass, so a cell
    // that starts exactly at ContraStart yields a rectangle of zero width, not ZeroRect.
    if (R.Right < R.Left || R.Bottom < R.Top) {
        return ZeroRect();
    }
    // The swap is left out while the canvas is itself reflected, since the coordinates would
    // otherwise be mirrored twice.
    if (UseRightToLeftAlignment() && !FCanvasRightToLeftReflected) {
        FHorzAxis->SwapRightToLeftPoses(R.Left, R.Right);
    }
    return R;
}

TRect TCustomGridKx::CalcCellRect(int ACol, int ARow) {
    return CalcCellRangeRect(TGridRect{ACol, ARow, ACol, ARow}, true);
}

TRect TCustomGridKx::CalcCellRangeRectAbs(const TGridRect& Range) {
    return CalcCellRangeRect(Range, false);
}

TRect TCustomGridKx::CalcCellRectAbs(int ACol, int ARow) {
    return CalcCellRangeRect(TGridRect{ACol, ARow, ACol, ARow}, false);
}

TRect TCustomGridKx::CellDataRect(int ACol, int ARow) {
    TRect R = CalcCellRect(ACol, ARow);
    // A column cut by clipping is narrower than its full width and keeps all of its visible part;
    // the line's width is taken off only when the whole column shows.
    if (CellHasGridLine(ACol, ARow, cbtRightKx) && R.Width() >= GetColWidthAt(ACol)) {
        if (UseRightToLeftAlignment()) {
            R.Left += FGridLineWidth;
        } else {
            R.Right -= FGridLineWidth;
        }
    }
    if (CellHasGridLine(ACol, ARow, cbtBottomKx)) {
        R.Bottom -= FGridLineWidth;
    }
    return R;
}

// The answer along one axis; RollingUpTo is ContraStart included for columns and excluded for
// rows, which keeps the pixel line at ContraStart a rolling column but a contra row.
namespace {

// Returns a full cell index, -1 for a pixel before the grid or on no cell, and FullCelCount past
// the last cell, so callers must test both ends. The caller refreshes the rolling positions and
// undoes any mirroring first. Each walk stops at the first end greater than P, so a cell of zero
// length is never hit.
int CellAlongAxis(const TGridAxisDataKx& Axis, int P, bool ContraStartIsRolling) {
    if (P < Axis.GridClientStart()) {
        return -1;
    }
    if (P < Axis.FixedBoundary()) {
        int End = Axis.GridClientStart();
        for (int I = 0; I < Axis.FixedCelCount(); ++I) {
            End += Axis.GetFixedCelLens(I);
            if (End > P) {
                return I;
            }
        }
        return -1;
    }
    const bool InContra = ContraStartIsRolling ? P > Axis.ContraStart() : P >= Axis.ContraStart();
    if (InContra) {
        if (P >= Axis.GridClientStop()) {
            return Axis.FullCelCount();
        }
        // Pixels after the last contra cell but before GridClientStop belong to no cell. When
        // ContraLen includes the boundary line, contra cells of 60 in a length of 61 leave one
        // such pixel, which gives -1.
        int End = Axis.ContraStart();
        for (int I = 0; I < Axis.ContraCelCount(); ++I) {
            End += Axis.GetContraCelLens(I);
            if (End > P) {
                return Axis.CelCount() + I;
            }
        }
        return -1;
    }
    // The walk starts at the first visible cell instead of the first rolling one, so its cost
    // depends on the view. FixedBoundary 100 with an offset of 15 puts that cell's start at 85;
    // with a length of 40 it ends at 125, so pixel 124 hits it and 125 hits the next.
    Int64 End = Axis.FixedBoundary() - Axis.RolStartVisCelOfst();
    for (int I = Axis.RolStartVisCel(); I < Axis.RolCelCount(); ++I) {
        End += Axis.GetRolCelLens(I);
        if (End > P) {
            return Axis.FixedCelCount() + I;
        }
    }
    return Axis.FullCelCount();
}

} // namespace

int TCustomGridKx::ColAtClientX(int X) {
    FHorzAxis->CheckUpdateRolCelPosArr();
    // Cell rectangles mirror whole pixel intervals ([L, R) shows as [W - R, W - L)), so the pixel
    // at X stands for the pixel at W - 1 - X, not W - X.
    if (UseRightToLeftAlignment()) {
        X = FHorzAxis->RightToLeftReflect(X) - 1;
    }
    return CellAlongAxis(*FHorzAxis, X, true);
}

int TCustomGridKx::RowAtClientY(int Y) {
    FVertAxis->CheckUpdateRolCelPosArr();
    return CellAlongAxis(*FVertAxis, Y, false);
}

TGridCoord TCustomGridKx::CellAtClientPoint(int X, int Y) {
    return TGridCoord{ColAtClientX(X), RowAtClientY(Y)};
}

// Each coordinate is judged by itself, so a point below the last row still reports its column with
// a row of -1. ValidateCellCoord instead drops both as soon as one is out of range.
TGridCoord TCustomGridKx::MouseCoord(int X, int Y) {
    TGridCoord Cell = CellAtClientPoint(X, Y);
    if (Cell.X < 0 || Cell.X >= FullColCount()) {
        Cell.X = -1;
    }
    if (Cell.Y < 0 || Cell.Y >= FullRowCount()) {
        Cell.Y = -1;
    }
    return Cell;
}

void TCustomGridKx::ClampCellCoord(int& ACol, int& ARow) {
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow. In an empty grid the result is therefore 0, an index with no cell behind it.
    ACol = std::clamp(ACol, 0, std::max(FullColCount() - 1, 0));
    ARow = std::clamp(ARow, 0, std::max(FullRowCount() - 1, 0));
}

void TCustomGridKx::ValidateCellCoord(TGridCoord& Coord) {
    if (Coord.X < 0 || Coord.X >= FullColCount() || Coord.Y < 0 || Coord.Y >= FullRowCount()) {
        Coord = TGridCoord{-1, -1};
    }
}

// ---- visible range and positions

int TCustomGridKx::GetLeftRolCol() const {
    return FHorzAxis->StartVisCel();
}

// ACol is a full column index and must name a rolling column: it is turned into a rolling index by
// subtraction, with no range check here.
void TCustomGridKx::SetLeftRolCol(int ACol) {
    FHorzAxis->CheckUpdateRolCelPosArr();
    SetHorzScrollPos(FHorzAxis->GetRolLocCelPosArr(ACol - GetFixedColCount()));
}

int TCustomGridKx::GetTopRolRow() const {
    return FVertAxis->StartVisCel();
}

void TCustomGridKx::SetTopRolRow(int ARow) {
    FVertAxis->CheckUpdateRolCelPosArr();
    SetVertScrollPos(FVertAxis->GetRolLocCelPosArr(ARow - GetFixedRowCount()));
}

int TCustomGridKx::GetLeftColOffset() const {
    return FHorzAxis->RolStartVisCelOfst();
}

int TCustomGridKx::LastFullVisibleCol() {
    FHorzAxis->CheckUpdateRolCelPosArr();
    // The axis answers with a rolling index; adding the fixed count makes it a full column index.
    return GetFixedColCount() + FHorzAxis->RolLastFullVisCel();
}

int TCustomGridKx::LastFullVisibleRow() {
    FVertAxis->CheckUpdateRolCelPosArr();
    return GetFixedRowCount() + FVertAxis->RolLastFullVisCel();
}

int TCustomGridKx::FullVisibleRolColCount() {
    return LastFullVisibleCol() - GetLeftRolCol() + 1;
}

int TCustomGridKx::FullVisibleRolRowCount() {
    return LastFullVisibleRow() - GetTopRolRow() + 1;
}

Int64 TCustomGridKx::GetHorzScrollPos() const {
    return FHorzAxis->RolStartVisPos();
}

// The value is passed on without limiting it here, so callers limit it beforehand, as SetTopPos
// does through CheckRolStartVisPos.
void TCustomGridKx::SetHorzScrollPos(Int64 Value) {
    FHorzAxis->SetRolStartVisPos(Value);
}

Int64 TCustomGridKx::GetVertScrollPos() const {
    return FVertAxis->RolStartVisPos();
}

void TCustomGridKx::SetVertScrollPos(Int64 Value) {
    FVertAxis->SetRolStartVisPos(Value);
}

void TCustomGridKx::SetTopPos(Int64 ATopPos) {
    SetVertScrollPos(FVertAxis->CheckRolStartVisPos(ATopPos));
}

void TCustomGridKx::SafeScrollRowToTop(int ARow) {
    FVertAxis->SafeSetRolStartVisCel(ARow, sstByPixelKx);
}

bool TCustomGridKx::IsHorzSmoothScroll() const {
    return FHorzScrollBar->SmoothStep();
}

bool TCustomGridKx::IsVertSmoothScroll() const {
    return FVertScrollBar->SmoothStep();
}

// A twentieth of the rolling area's height: 400 pixels give 20. Below 20 pixels the division gives
// 0, and the minimum of 1 keeps a step from standing still.
int TCustomGridKx::VertPixelScrollStep() {
    return std::max((FVertAxis->ContraStart() - FVertAxis->FixedBoundary()) / 20, 1);
}

// ---- bringing a cell into view and pulling back

void TCustomGridKx::MakeAxisCellVisible(TGridAxisDataKx& Axis, int Index, Int64& Pos) {
    if (!IsRolling(Axis, Index)) {
        return;
    }
    const int Local = Index - Axis.FixedCelCount();
    const Int64 S = Axis.GetRolLocCelPosArr(Local);
    const Int64 W = Axis.GetRolCelLens(Local);
    const Int64 L = Axis.RolClientLen();
    if (S < Pos) {
        Pos = S;
        return;
    }
    if (S + W > Pos + L) {
        Pos = S + W - L;
        // A cell longer than the view cannot fit, so its start wins: at 300 with length 250 in a
        // view of 200, Pos would be 350 and is brought back to 300.
        if (Pos > S) {
            Pos = S;
        }
    }
}

void TCustomGridKx::MakeCellVisible(TGridCoord Cell, bool Horz, bool Vert) {
    if (!HandleAllocated()) {
        return;
    }
    UpdateAxesPositions();
    // Both positions are worked on as local copies and both are written back. An axis whose flag
    // is false keeps its position except for the alignment to a cell start.
    Int64 H = GetHorzScrollPos();
    Int64 V = GetVertScrollPos();
    if (Horz) {
        MakeAxisCellVisible(*FHorzAxis, Cell.X, H);
    }
    if (Vert) {
        MakeAxisCellVisible(*FVertAxis, Cell.Y, V);
    }
    if (!IsHorzSmoothScroll()) {
        int Cel = 0;
        int Offset = 0;
        FHorzAxis->RolCellAtPos(H, Cel, Offset);
        H -= Offset;
    }
    SetHorzScrollPos(H);
    if (!IsVertSmoothScroll()) {
        int Cel = 0;
        int Offset = 0;
        FVertAxis->RolCellAtPos(V, Cel, Offset);
        // Rounding up to the next row start keeps the target's bottom in view. It cannot pass the
        // target, because V is at most the target's start and that is itself a row start.
        if (Offset > 0) {
            V = V - Offset + FVertAxis->GetRolCelLens(Cel);
        }
    }
    SetVertScrollPos(V);
}

// The greatest useful scroll position, 0 when all cells fit. With Align it moves up to a cell
// start, so that the end of the last cell stays reachable: length 1000, view 330 and cells of 100
// give 670, which lies inside cell 6, so the result is 700, the start of cell 7.
Int64 TCustomGridKx::MaxScrollPosition(TGridAxisDataKx& Axis, bool Align) {
    Int64 Pos = std::max<Int64>(Axis.RolLen() - Axis.RolClientLen(), 0);
    if (!Align) {
        return Pos;
    }
    Axis.CheckUpdateRolCelPosArr();
    int Cel = 0;
    int Offset = 0;
    Axis.RolCellAtPos(Pos, Cel, Offset);
    // The last rolling cell has no successor, so a position inside it goes back to its own start.
    if (Offset > 0 && Cel < Axis.RolCelCount() - 1) {
        ++Cel;
    }
    return Axis.GetRolLocCelPosArr(Cel);
}

void TCustomGridKx::CalcMaxScrollPositions(Int64& H, Int64& V, bool AlignVert, bool AlignHorz) {
    H = MaxScrollPosition(*FHorzAxis, AlignHorz);
    V = MaxScrollPosition(*FVertAxis, AlignVert);
}

// Only pulls back a position that has become too large, for example after the window grew or cells
// were removed; a smaller one is left as it is.
void TCustomGridKx::FitScrollPositions(bool AlignVert, bool AlignHorz) {
    Int64 H = FHorzAxis->RolLen();
    Int64 V = FVertAxis->RolLen();
    CalcMaxScrollPositions(H, V, AlignVert, AlignHorz);
    if (H < GetHorzScrollPos()) {
        SetHorzScrollPos(H);
    }
    if (V < GetVertScrollPos()) {
        SetVertScrollPos(V);
    }
}

// ---- scroll commands

void TCustomGridKx::HandleScrollCommand(int Kind, TScrollCode Code, int Mirror, int Pos) {
    if (Kind == 1) {
        HandleVertScrollCommand(Code, Pos);
        return;
    }
    if (UseRightToLeftAlignment() && Mirror != 0) {
        switch (Code) {
        case scLineUp:
            Code = scLineDown;
            break;
        case scLineDown:
            Code = scLineUp;
            break;
        case scPageUp:
            Code = scPageDown;
            break;
        case scPageDown:
            Code = scPageUp;
            break;
        case scTop:
            Code = scBottom;
            break;
        case scBottom:
            Code = scTop;
            break;
        case scPosition:
        case scTrack: {
            int BarPos = 0;
            int Min = 0;
            int Page = 0;
            int Max = 0;
            CalcHorzScrollBarData(BarPos, Min, Page, Max);
            // Max is the length less 1, so this equals length - page - Pos, the distance from the
            // opposite end. For a length of 1000 and a page of 300, a bar position of 0 becomes
            // 999 - 0 - 300 + 1 = 700.
            Pos = Max - Pos - Page + 1;
            break;
        }
        default:
            break;
        }
    }
    HandleHorzScrollCommand(Code, Pos);
}

void TCustomGridKx::HandleHorzScrollCommand(TScrollCode Code, int Pos) {
    if (FHorzScrollBar->SmoothStep()) {
        PixelScroll(*FHorzAxis, *FHorzScrollBar, Code, Pos);
    } else {
        CellScroll(*FHorzAxis, *FHorzScrollBar, Code, Pos);
    }
}

void TCustomGridKx::HandleVertScrollCommand(TScrollCode Code, int Pos) {
    if (FVertScrollBar->SmoothStep()) {
        PixelScroll(*FVertAxis, *FVertScrollBar, Code, Pos);
    } else {
        CellScroll(*FVertAxis, *FVertScrollBar, Code, Pos);
    }
}

// Scrolls by pixels: each code becomes a distance from the current position, and the sum goes
// through CheckRolStartVisPos before it is set, because a line or page step may overshoot either
// end. An unlisted code gives a distance of 0 and so sets the checked current position again.
void TCustomGridKx::PixelScroll(TGridAxisDataKx& Axis, TGridScrollBarKx& Bar, TScrollCode Code, int Pos) {
    const Int64 Current = Axis.RolStartVisPos();
    Int64 D = 0;
    switch (Code) {
    case scLineUp:
        D = -Axis.GetScrollStep();
        break;
    case scLineDown:
        D = Axis.GetScrollStep();
        break;
    case scPageUp:
        D = -Axis.RolClientLen();
        break;
    case scPageDown:
        D = Axis.RolClientLen();
        break;
    case scTop:
        D = -Current;
        break;
    case scBottom:
        D = Axis.RolStopVisPos() - Current;
        break;
    case scTrack:
        // Without live tracking the drag is ignored and the grid moves when scPosition arrives.
        if (!Bar.Tracking()) {
            return;
        }
        D = Pos - Current;
        break;
    case scPosition:
        D = Pos - Current;
        break;
    default:
        break;
    }
    Axis.SetRolStartVisPos(Axis.CheckRolStartVisPos(Current + D));
}

// Scrolls so that a whole cell is at the start of the view: each code selects a rolling index, and
// the last call makes it the first visible cell. Unlike PixelScroll, an unlisted code leaves
// without setting anything.
void TCustomGridKx::CellScroll(TGridAxisDataKx& Axis, TGridScrollBarKx& Bar, TScrollCode Code, int Pos) {
    Axis.CheckUpdateRolCelPosArr();
    const int Start = Axis.RolStartVisCel();
    int Cel = 0;
    int Offset = 0;
    switch (Code) {
    case scLineUp:
        // When the first cell is partly scrolled out, a step up first brings back its hidden part;
        // only a cell that is already aligned gives way to the one before it.
        Cel = Axis.RolStartVisCelOfst() > 0 ? Start : Start - 1;
        break;
    case scLineDown:
        Cel = Start + 1;
        break;
    case scPageUp:
        Axis.RolCellAtPos(Axis.RolStartVisPos() - Axis.RolClientLen(), Cel, Offset);
        // Rounding up avoids skipping cells. With cells of 100, a view of 330 and a position of
        // 700, the target 370 lies in cell 3; starting at cell 4 shows 400 to 730, which still
        // includes everything just before the old start.
        if (Offset > 0) {
            ++Cel;
        }
        break;
    case scPageDown:
        // A last cell that is cut off becomes the first of the next page, so it is seen whole; if
        // the last cell was complete, the page starts after it.
        Cel = Axis.RolLastFullVisCel() == Axis.RolLastVisCel() ? Axis.RolLastVisCel() + 1 : Axis.RolLastVisCel();
        break;
    case scTop:
        Cel = 0;
        break;
    case scBottom:
        Cel = Axis.RolCelCount();
        break;
    case scTrack:
    case scPosition:
        if (Code == scTrack && !Bar.Tracking()) {
            return;
        }
        // At the very end of the track the last cell is chosen outright, since rounding could fall
        // short: with length 1000, view 360 and cells of 100 the end is 640, which would round
        // down to cell 6 at 600 and leave the last 40 pixels out of view.
        if (Pos == Axis.RolLen() - Axis.RolClientLen()) {
            Cel = Axis.RolCelCount() - 1;
            break;
        }
        Axis.RolCellAtPos(Pos, Cel, Offset);
        // Rounds to the nearer cell start; an offset of exactly half the cell stays with the cell.
        if (Offset > Axis.GetRolCelLens(Cel) / 2) {
            ++Cel;
        }
        break;
    default:
        return;
    }
    // Indexes outside the range do arrive here: a line up at the first cell gives -1 and scBottom
    // gives RolCelCount. The limiting is left to this call, so a plain position setter cannot
    // replace it.
    Axis.SafeSetRolStartVisCel(Cel, sstByPixelKx);
}

// ---- scroll bars and panels

void TCustomGridKx::CalcHorzScrollBarData(int& Pos, int& Min, int& Page, int& Max) {
    Pos = Low32(FHorzAxis->RolStartVisPos());
    Min = 0;
    const Int64 Len = FHorzAxis->RolLen();
    // The bar's maximum is inclusive, so a length of 1000 gives 999; an empty axis keeps 0 instead
    // of -1.
    Max = Len > 0 ? Low32(Len - 1) : 0;
    Page = FHorzAxis->RolClientLen();
    if (UseRightToLeftAlignment()) {
        Pos += Page;
    }
}

void TCustomGridKx::CalcVertScrollBarData(int& Pos, int& Min, int& Page, int& Max) {
    Pos = Low32(FVertAxis->RolStartVisPos());
    Min = 0;
    Max = Low32(FVertAxis->RolLen() - 1);
    Page = FVertAxis->RolClientLen();
}

void TCustomGridKx::UpdateScrollBars() {
    for (TGridScrollBarKx* Bar : {FHorzScrollBar.get(), FVertScrollBar.get()}) {
        int Pos = 0;
        int Min = 0;
        int Max = 0;
        int Page = 0;
        Bar->GetScrollBarParams(Pos, Min, Max, Page);
        if (Bar == FHorzScrollBar.get()) {
            CalcHorzScrollBarData(Pos, Min, Page, Max);
        } else {
            CalcVertScrollBarData(Pos, Min, Page, Max);
        }
        Bar->SetScrollParams(Pos, Min, Page, Max);
    }
    LayoutScrollBarPanels();
}

// Places the two bar panels, the corner panel between them and the extra size grip. The grip sits
// either in the corner panel, for sgpBottomRight, or in the separate grip control for the other
// corners, never in both. A hidden bar counts with thickness 0.
void TCustomGridKx::LayoutScrollBarPanels() {
    if (!HandleAllocated()) {
        return;
    }
    const int CW = ClientWidth();
    const int CH = ClientHeight();
    const TBarThickness Vert = BarThickness(*FVertScrollBar);
    const TBarThickness Horz = BarThickness(*FHorzScrollBar);
    const int V = Vert.Size;
    const int H = Horz.Size;
    const bool Rtl = UseRightToLeftAlignment();
    const bool BothOrAlways = (Vert.Showing && Horz.Showing) || FSizeGripAlwaysShow;
    int CornerW = 0;
    int CornerH = 0;
    int TopOffset = 0;
    int LeftOffset = 0;
    if (FSizeGripPostion == sgpBottomRight) {
        FExtraSizeGripControl->SetVisible(false);
        FCornerScrollBarPanelControl->SetGripActiveStatus(FSizeGripAlwaysShow ? gasAlwaysKx : gasAutoKx);
        // Right to left the corner panel sits at the bottom left: its grip faces, and sizes from, there.
        FCornerScrollBarPanelControl->SetPosition(Rtl ? sgpBottomLeft : sgpBottomRight);
        if (!Rtl && BothOrAlways) {
            // ActualSize is used instead of V, because a grip that always shows needs its corner
            // even while the bars are hidden and V and H are 0.
            CornerW = FVertScrollBar->ActualSize();
            CornerH = FHorzScrollBar->ActualScrollBarBoxSize();
        }
    } else {
        FCornerScrollBarPanelControl->SetGripActiveStatus(gasNeverKx);
        TSizeGripPanelKx& Grip = *FExtraSizeGripControl;
        Grip.SetGripActiveStatus(gasAlwaysKx);
        Grip.SetPosition(FSizeGripPostion);
        const int GripW = FHorzScrollBar->ActualSize();
        const int GripH = FVertScrollBar->ActualSize();
        switch (FSizeGripPostion) {
        case sgpTopLeft:
            Grip.SetBounds(0, 0, GripW, GripH);
            Grip.SetTriangleWindow(true);
            break;
        case sgpTopRight:
            Grip.SetBounds(CW - GripW, 0, GripW, GripH);
            Grip.SetTriangleWindow(!Vert.Showing);
            // The vertical panel starts below the grip, whose height is this same size.
            TopOffset = FVertScrollBar->ActualSize();
            break;
        case sgpBottomLeft:
            Grip.SetBounds(0, CH - GripH, GripW, GripH);
            Grip.SetTriangleWindow(!Horz.Showing);
            LeftOffset = FVertScrollBar->ActualSize();
            break;
        case sgpBottomRight:
            break;
        }
        Grip.SetVisible(true);
        Grip.BringToFront();
        if (Rtl && BothOrAlways) {
            CornerW = FVertScrollBar->ActualSize();
            CornerH = FHorzScrollBar->ActualScrollBarBoxSize();
        }
    }
    if (!Rtl) {
        // The vertical panel runs beside the horizontal one when the corner leaves it room; the
        // horizontal panel then ends where the vertical one begins.
        const int VertBottom = CH - CornerH;
        // Numbers for the test: with CH 300 and H 16, a corner of height 16 puts VertBottom at
        // 284, the horizontal panel's top, and nothing more is taken off. Without a corner
        // VertBottom is 300, the two panels would overlap, and the horizontal one gives up V.
        const int BesideVert = VertBottom > CH - H ? V : 0;
        FVertScrollBarPanelControl->SetBounds(CW - V, TopOffset, V, CH - CornerH - TopOffset);
        FHorzScrollBarPanelControl->SetBounds(LeftOffset, CH - H, CW - LeftOffset - std::max(CornerW, BesideVert), H);
        FCornerScrollBarPanelControl->SetBounds(CW - CornerW, CH - CornerH, CornerW, CornerH);
    } else {
        // The vertical panel ends where the corner panel begins, whichever corner the grip is in.
        FVertScrollBarPanelControl->SetBounds(0, 0, V, CH - H);
        FHorzScrollBarPanelControl->SetBounds(V, CH - H, CW - V, H);
        FCornerScrollBarPanelControl->SetBounds(0, CH - H, V, H);
    }
    // The panels stay visible even when their bar is hidden; the bounds just set have then shrunk
    // to zero thickness.
    FVertScrollBarPanelControl->SetVisible(true);
    FHorzScrollBarPanelControl->SetVisible(true);
    FCornerScrollBarPanelControl->SetVisible(true);
    FVertScrollBarPanelControl->SetKeepMaxSizeInDefault(FVertScrollBar->IsKeepMaxSizeInDefault());
    FHorzScrollBarPanelControl->SetKeepMaxSizeInDefault(FHorzScrollBar->IsKeepMaxSizeInDefault());
    FCornerScrollBarPanelControl->SetTriangleWindow(!Vert.Showing && !Horz.Showing && FSizeGripAlwaysShow);
    // The last reported state is stored before the notification, which goes out only when a bar
    // appeared or disappeared, not on each layout.
    if (Vert.Showing != FVertScrollBarIsShowing || Horz.Showing != FHorzScrollBarIsShowing) {
        FVertScrollBarIsShowing = Vert.Showing;
        FHorzScrollBarIsShowing = Horz.Showing;
        ScrollBarPanelsLaidOut();
    }
}

// ---- reactions to scrolling

void TCustomGridKx::AxisScrollPosChanged(TGridAxisDataKx* Axis, Int64 OldPos) {
    if (Axis == FHorzAxis.get()) {
        CellAreaChanged(OldPos, GetVertScrollPos());
    } else {
        CellAreaChanged(GetHorzScrollPos(), OldPos);
    }
}

void TCustomGridKx::CellAreaChanged(Int64 OldHorzPos, Int64 OldVertPos) {
    // The bars follow the new position first; everything after the handle test needs a window.
    UpdateScrollBars();
    if (!HandleAllocated()) {
        return;
    }
    if (FEditorMode && FInplaceEdit) {
        UpdateCellEditor();
    }
    // Scrolling puts another cell under a resting pointer, so the hot cell is looked up again.
    // This is skipped during a layout, when boundaries may be half updated, and while the mouse is
    // captured.
    if (!PaintLocked() && !BoundariesUpdating() && !MouseCapture()) {
        const TPoint P = ScreenToClient(CursorPosOrZero());
        TrackHotCell(P.X, P.Y);
    }
    if (IsBackgroundShowing()) {
        // With a background showing, shifting the pixels would carry it along with the cells, so
        // the whole client area is repainted.
        Invalidate();
    } else {
        ScrollCellArea(OldHorzPos, OldVertPos);
    }
    AfterCellAreaChanged();
}

// The rolling data's end may move left with the scroll: the larger of the old and the new end
// bounds the moved strip, so no cell is left behind beyond the new end. The strip never reaches
// into the contra area, in either direction of reading.
void TCustomGridKx::ScrollCellArea(Int64 OldHorzPos, Int64 OldVertPos) {
    // Old minus new gives the direction in which the pixels move: scrolling from 100 to 130 gives
    // -30, and the contents shift left or up.
    const int DX = Low32(OldHorzPos - GetHorzScrollPos());
    const int DY = Low32(OldVertPos - GetVertScrollPos());
    TGridAxisDataKx& HA = *FHorzAxis;
    TGridAxisDataKx& VA = *FVertAxis;
    if (DY != 0) {
        if (DX != 0) {
            // One strip cannot serve both directions, as the fixed rows move only sideways and the
            // fixed columns only up and down.
            Invalidate();
            return;
        }
        // The vertical strip spans the full width, fixed and contra columns included, since they
        // scroll with their rows; the fixed and contra rows above and below stay put.
        TRect R{HA.GridClientStart(), VA.FixedBoundary(), HA.GridClientStop(), VA.ContraStart()};
        if (UseRightToLeftAlignment()) {
            HA.SwapRightToLeftPoses(R.Left, R.Right);
        }
        // The strip serves as both scroll and clip rectangle, so no pixel outside it changes, and
        // SW_INVALIDATE marks the uncovered part for painting.
        ScrollWindowEx(Handle(), 0, DY, &R, &R, nullptr, nullptr, SW_INVALIDATE);
        return;
    }
    if (DX == 0) {
        return;
    }
    const Int64 FirstPos = std::min(OldHorzPos, GetHorzScrollPos());
    // With FixedBoundary 50, length 1000 and ContraStart 500, going from 600 to 700 moves the data
    // end from 450 to 350. The strip reaches to 450, so the old last cells are moved or repainted.
    const int DataEnd = ToClient(std::min<Int64>(HA.ContraStart(), HA.FixedBoundary() + HA.RolLen() - FirstPos));
    // Under right-to-left the same strip, mirrored, moves the other way; the contra columns stay.
    TRect R{HA.FixedBoundary(), VA.GridClientStart(), DataEnd, VA.GridClientStop()};
    int Shift = DX;
    if (UseRightToLeftAlignment()) {
        HA.SwapRightToLeftPoses(R.Left, R.Right);
        Shift = -DX;
    }
    ScrollWindowEx(Handle(), Shift, 0, &R, &R, nullptr, nullptr, SW_INVALIDATE);
}

} // namespace kx
