// CustomGridKxPaint.cpp: how TCustomGridKx paints itself: the cell blocks of the fixed, rolling
// and contra areas under their clips, the draw state of each cell, the right and bottom cell lines,
// the contra boundary lines, the empty strips beside and below the rolling data, the out-boundary
// strips, buffered painting through a memory bitmap and the canvas mirroring of right-to-left.
// Cell rectangles are worked out from the axes as the blocks are walked; only the visible cells of
// each area are visited, so the cost of a paint does not depend on the number of rows.
#include "gridbase/CustomGridKx.h"

#include "gridbase/GridAppearanceKx.h"
#include "gridbase/SpeedButtonsKx.h"
#include "gridbase/ToolCtrlsKx.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Themes.h"
#include "platform/ui/WinApi.h"

#include <algorithm>

namespace kx {

// One rectangular block of cells: indexes [FirstCol, EndCol) x [FirstRow, EndRow) laid from
// (XStart, YStart) until XStop / YStop, painted with gdFixed when Fixed.
struct TCustomGridKx::TPaintBlockKx {
    // Blocks are built with positional initialisers, so the order of these fields matters: the
    // column range and its pixels, then the same four values for rows, then Fixed. XStart and
    // YStart may lie before the visible area when the first rolling cell is partly scrolled away.
    int FirstCol = 0;
    int EndCol = 0;
    int XStart = 0;
    int XStop = 0;
    int FirstRow = 0;
    int EndRow = 0;
    int YStart = 0;
    int YStop = 0;
    bool Fixed = true;
};

namespace {

// Walks the cells of one axis from First (absolute) while they start before Stop and lie before
// End; Visit(Index, Start, Length) is called for cells longer than 0.
template <class F> void WalkAxis(const TGridAxisDataKx& Axis, int First, int End, int Start, int Stop, F&& Visit) {
    // Stop is tested against a cell's start, so the last cell visited may reach past it and the
    // callers have to clip or clamp. With lengths 20, 0 and 30 for cells 0 to 2 and Start 100, the
    // visits are cell 0 at 100 and cell 2 at 120; the empty cell takes no room.
    int Pos = Start;
    for (int I = First; I < End && Pos < Stop; ++I) {
        const int Len = Axis.GetCelLens(I);
        if (Len <= 0) {
            continue;
        }
        Visit(I, Pos, Len);
        Pos += Len;
    }
}

int RgbLuminance(TColor Color) {
    return ColorLuminance(StyleServices()->GetSystemColor(Color));
}

} // namespace

// ---- paint message and buffered painting

void TCustomGridKx::WMPaint(TMessage& Message) {
    if (PaintLocked()) {
        // The update region is still taken away (so no paint repeats forever); Paint draws nothing.
        TCustomControlKx::WMPaint(Message);
        return;
    }
    if (UseBufferedPaint() || DoubleBuffered()) {
        FBufferedPaint = true;
    }
    // A paint message that carries a canvas in WParam has to be painted straight onto that canvas.
    // PaintBuffered sends this window such a message for its memory image; without this test it
    // would start another buffered paint, and so on without end.
    if (!FBufferedPaint || Message.WParam != 0) {
        TCustomControlKx::WMPaint(Message);
        return;
    }
    PaintBuffered(Message);
}

// Paints through a bitmap: the update rectangle is erased and painted by sending WM_ERASEBKGND and
// WM_PAINT back to this window with the memory canvas as target, and the finished image is copied
// to the screen in one step, so half-drawn stages do not show.
void TCustomGridKx::PaintBuffered(TMessage& Message) {
    if (!FPaintBuffer) {
        FPaintBuffer.reset(New<TBitmap>());
    }
    FPaintBuffer->SetSize(std::max(ClientWidth(), 1), std::max(ClientHeight(), 1));
    // A canvas of its own each paint, so no font, clip or mapping is left over from the last one.
    TOwnedPtr<TCanvas> MemoryCanvas(New<TCanvas>());
    MemoryCanvas->SetSurface(FPaintBuffer->Surface());
    HDC Memory = MemoryCanvas.get();
    TPaintStruct Ps;
    HDC DC = BeginPaint(WindowHandle(), Ps);
    try {
        // Confines the work in memory to the rectangle that needs painting. The bitmap may hold
        // old pixels outside it, but the BitBlt of the whole client area does not show them,
        // because the DC from BeginPaint is itself clipped to the update region.
        IntersectClipRect(Memory, Ps.RcPaint.Left, Ps.RcPaint.Top, Ps.RcPaint.Right, Ps.RcPaint.Bottom);
        // What a new image holds, where the last paint left its pixels: the erase paints nothing.
        Memory->Brush()->SetColor(clWhite);
        Memory->Brush()->SetStyle(bsSolid);
        Memory->FillRect(Ps.RcPaint);
        // Erasing comes before painting; the other way round the background would cover the cells.
        Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(Memory), 0);
        Perform(WM_PAINT, reinterpret_cast<WPARAM>(Memory), 0);
        BitBlt(DC, 0, 0, ClientWidth(), ClientHeight(), Memory, 0, 0, SRCCOPY);
    } catch (...) {
        // BeginPaint needs its EndPaint on the failing path too, before the exception goes on to
        // the caller.
        EndPaint(WindowHandle(), Ps);
        throw;
    }
    EndPaint(WindowHandle(), Ps);
    Message.Result = 0;
}

// ---- the paint

void TCustomGridKx::Paint() {
    if (PaintLocked()) {
        return;
    }
    const bool Rtl = UseRightToLeftAlignment();
    if (Rtl) {
        ReflectCanvasRightToLeft(true);
    }
    // Puts the mapping back if painting throws. On the normal path Paint does so itself before the
    // sizing lines and then clears On, so the canvas is not restored a second time.
    struct TUnreflect {
        TCustomGridKx& Grid;
        bool On;
        ~TUnreflect() {
            if (On) {
                Grid.ReflectCanvasRightToLeft(false);
            }
        }
    } Unreflect{*this, Rtl};

    // Selection and focus are read once here; CellDrawState and PaintCell use these copies, so the
    // cells of one paint agree with one another.
    FPaintSelection = SelectionGridRect();
    FPaintFocused = Focused();
    UpdateAxesPositions();
    FetchStyleColors();
    if (IsBackgroundShowing()) {
        FBackgroundData->PaintBackgroundData();
    }
    PaintOutBoundary();

    const TGridAxisDataKx& H = *FHorzAxis;
    const TGridAxisDataKx& V = *FVertAxis;
    // The first visible rolling cell can be partly scrolled off, so its block starts that much
    // before the fixed boundary. With the boundary at 50 and 15 pixels hidden, RolX is 35; a cell
    // of 60 then spans 35 to 95 and the clip cuts off the part before 50.
    const int RolX = H.FixedBoundary() - H.RolStartVisCelOfst();
    const int RolY = V.FixedBoundary() - V.RolStartVisCelOfst();
    // Fixed corner, then fixed rows over the rolling columns, fixed columns over the rolling rows.
    PaintCellBlock({0, H.FixedCelCount(), H.GridClientStart(), H.FixedBoundary(), 0, V.FixedCelCount(),
                    V.GridClientStart(), V.FixedBoundary(), true});
    {
        // The clips keep partly visible rolling cells from running into the fixed cells before
        // them or the contra cells after them. Each guard ends with its braces, so the next block
        // starts from an unclipped canvas.
        const TClipGuard Clip(*Canvas(), TRect{H.FixedBoundary(), 0, H.ContraStart(), V.ContraStart()});
        PaintCellBlock({H.StartVisCel(), H.CelCount(), RolX, H.ContraStart(), 0, V.FixedCelCount(), V.GridClientStart(),
                        V.FixedBoundary(), true});
    }
    {
        const TClipGuard Clip(*Canvas(), TRect{0, V.FixedBoundary(), H.ContraStart(), V.ContraStart()});
        PaintCellBlock({0, H.FixedCelCount(), H.GridClientStart(), H.FixedBoundary(), V.StartVisCel(), V.CelCount(),
                        RolY, V.ContraStart(), true});
    }
    {
        const TClipGuard Clip(*Canvas(), TRect{H.FixedBoundary(), V.FixedBoundary(), H.ContraStart(), V.ContraStart()});
        PaintCellBlock({H.StartVisCel(), H.CelCount(), RolX, H.ContraStart(), V.StartVisCel(), V.CelCount(), RolY,
                        V.ContraStart(), false});
    }
    PaintContraAreas();
    PaintEmptyAreas();
    // Sizing positions are kept in client coordinates, so the mirroring has to be off before
    // DrawSizingLines; left on, the column line would appear on the opposite side.
    if (Rtl) {
        ReflectCanvasRightToLeft(false);
        Unreflect.On = false;
    }
    if (FGridState == gsRowSizingKx || FGridState == gsColSizingKx) {
        DrawSizingLines();
    }
}

TGridDrawState TCustomGridKx::CellDrawState(int ACol, int ARow, bool Fixed) const {
    TGridDrawState State;
    if (Fixed) {
        State.Include(gdFixed);
    }
    const bool Current = ACol == FCurCell.X && ARow == FCurCell.Y;
    if (Current) {
        State.Include(gdCurrent);
        if (FPaintFocused) {
            State.Include(gdFocused);
        }
    }
    // The current cell counts as selected even when the selection rectangle does not hold it.
    // gdFocused also needs the grid to have had the focus when the paint began, so an unfocused
    // grid shows its current cell with gdCurrent and gdSelected but without gdFocused.
    if (Current || CellInGridRect(ACol, ARow, FPaintSelection)) {
        State.Include(gdSelected);
    }
    if (FOptions.Contains(goRowSelectKx) && ARow == FCurCell.Y) {
        State.Include(gdRowSelected);
    }
    if (ACol == FHotTrackCell.X && ARow == FHotTrackCell.Y) {
        State.Include(gdHotTrack);
    }
    return State;
}

void TCustomGridKx::PaintCellBlock(const TPaintBlockKx& Block) {
    WalkAxis(*FVertAxis, Block.FirstRow, Block.EndRow, Block.YStart, Block.YStop, [&](int ARow, int Y, int RowH) {
        WalkAxis(*FHorzAxis, Block.FirstCol, Block.EndCol, Block.XStart, Block.XStop, [&](int ACol, int X, int ColW) {
            TRect R{X, Y, X + ColW, Y + RowH};
            PaintCellWithBorders(ACol, ARow, CellDrawState(ACol, ARow, Block.Fixed), R);
        });
    });
}

// The boundary line before the contra columns, one segment per row in [FromRow, ToRow) laid from
// YStart, each in the colour of the first contra column's left side in that row.
void TCustomGridKx::PaintContraVertLine(int FromRow, int ToRow, int YStart, int YStop) {
    const int X = FHorzAxis->ContraStart();
    const int FirstContra = FHorzAxis->CelCount();
    WalkAxis(*FVertAxis, FromRow, ToRow, YStart, YStop, [&](int ARow, int Y, int RowH) {
        bool Extend = false;
        bool Draw = false;
        TColor Color = clNone;
        CellBorderParams(FirstContra, ARow, Extend, Color, Draw, cbtLeftKx);
        if (!Draw) {
            // This leaves the visitor, not the walk: a row without a left side makes a gap in the
            // line, and the rows after it still get their segments.
            return;
        }
        Canvas()->Pen()->SetColor(StyleServices()->GetSystemColor(Color));
        // Polyline leaves out its end point, so a row of 20 pixels starting at 40 paints 40 to 59
        // and the next segment begins at 60 without overlap.
        DrawPolylineRtl({TPoint{X, Y}, TPoint{X, Y + RowH}});
    });
}

// The counterpart for the line above the contra rows: one segment per column, with its colour and
// presence taken from the top side of the first contra row.
void TCustomGridKx::PaintContraHorzLine(int FromCol, int ToCol, int XStart, int XStop) {
    const int Y = FVertAxis->ContraStart();
    const int FirstContra = FVertAxis->CelCount();
    WalkAxis(*FHorzAxis, FromCol, ToCol, XStart, XStop, [&](int ACol, int X, int ColW) {
        bool Extend = false;
        bool Draw = false;
        TColor Color = clNone;
        CellBorderParams(ACol, FirstContra, Extend, Color, Draw, cbtTopKx);
        if (!Draw) {
            return;
        }
        Canvas()->Pen()->SetColor(StyleServices()->GetSystemColor(Color));
        DrawPolylineRtl({TPoint{X, Y}, TPoint{X + ColW, Y}});
    });
}

void TCustomGridKx::PaintContraAreas() {
    const TGridAxisDataKx& H = *FHorzAxis;
    const TGridAxisDataKx& V = *FVertAxis;
    const bool VertLine = H.ContraCelCount() > 0 && FOptions.Contains(goContraVertBoundaryLineKx);
    const bool HorzLine = V.ContraCelCount() > 0 && FOptions.Contains(goContraHorzBoundaryLineKx);
    // A boundary line takes one pixel of its own at the contra start, and the contra cells begin
    // after it: with ContraStart 300 the line is at 300 and the first cell at 301. Without the
    // line the cells begin at 300.
    const int XC = H.ContraStart() + (VertLine ? 1 : 0);
    const int YC = V.ContraStart() + (HorzLine ? 1 : 0);
    const int RolX = H.FixedBoundary() - H.RolStartVisCelOfst();
    const int RolY = V.FixedBoundary() - V.RolStartVisCelOfst();
    Canvas()->Pen()->SetWidth(1);
    Canvas()->Pen()->SetStyle(psSolid);
    if (H.ContraCelCount() > 0) {
        if (VertLine) {
            PaintContraVertLine(0, V.FixedCelCount(), V.GridClientStart(), V.FixedBoundary());
        }
        // The fixed rows do not scroll, so this block needs no clip and must come before the one
        // below, which starts at the fixed boundary and would cut it away.
        PaintCellBlock({H.CelCount(), H.FullCelCount(), XC, H.GridClientStop(), 0, V.FixedCelCount(),
                        V.GridClientStart(), V.FixedBoundary(), true});
        const TClipGuard Clip(*Canvas(),
                              TRect{H.ContraStart(), V.FixedBoundary(), H.GridClientStop(), V.ContraStart()});
        if (VertLine) {
            PaintContraVertLine(V.StartVisCel(), V.CelCount(), RolY, V.ContraStart());
        }
        PaintCellBlock({H.CelCount(), H.FullCelCount(), XC, H.GridClientStop(), V.StartVisCel(), V.CelCount(), RolY,
                        V.ContraStart(), true});
    }
    if (V.ContraCelCount() > 0) {
        if (HorzLine) {
            PaintContraHorzLine(0, H.FixedCelCount(), H.GridClientStart(), H.FixedBoundary());
        }
        PaintCellBlock({0, H.FixedCelCount(), H.GridClientStart(), H.FixedBoundary(), V.CelCount(), V.FullCelCount(),
                        YC, V.GridClientStop(), true});
        // This clip works along the columns: it keeps a partly visible rolling column off the
        // fixed cells on one side and off the contra corner on the other.
        const TClipGuard Clip(*Canvas(),
                              TRect{H.FixedBoundary(), V.ContraStart(), H.ContraStart(), V.GridClientStop()});
        if (HorzLine) {
            PaintContraHorzLine(H.StartVisCel(), H.CelCount(), RolX, H.ContraStart());
        }
        PaintCellBlock({H.StartVisCel(), H.CelCount(), RolX, H.ContraStart(), V.CelCount(), V.FullCelCount(), YC,
                        V.GridClientStop(), true});
    }
    if (H.ContraCelCount() == 0 || V.ContraCelCount() == 0) {
        return;
    }
    if (VertLine) {
        PaintContraVertLine(V.CelCount(), V.FullCelCount(), YC, V.GridClientStop());
    }
    if (HorzLine) {
        PaintContraHorzLine(H.CelCount(), H.FullCelCount(), XC, H.GridClientStop());
    }
    // In the corner the vertical line starts at YC and the horizontal one at XC, each one past the
    // contra start, so the pixel where they cross belongs to neither and would stay unpainted. It
    // takes the top-side colour of the corner cell.
    if (VertLine && HorzLine) {
        bool Extend = false;
        bool Draw = false;
        TColor Color = clNone;
        CellBorderParams(H.CelCount(), V.CelCount(), Extend, Color, Draw, cbtTopKx);
        if (Draw) {
            Canvas()->Pen()->SetColor(StyleServices()->GetSystemColor(Color));
            DrawPolylineRtl({TPoint{H.ContraStart(), V.ContraStart()}, TPoint{H.ContraStart() + 1, V.ContraStart()}});
        }
    }
    PaintCellBlock({H.CelCount(), H.FullCelCount(), XC, H.GridClientStop(), V.CelCount(), V.FullCelCount(), YC,
                    V.GridClientStop(), true});
}

// Fills the room the rolling cells leave free before the contra start: strips right of the data,
// one per row, and strips below it, one per column. PaintEmptyArea gets the row or column a strip
// belongs to and -1 for the direction that has no cell. When the data reach the contra start both
// ways, nothing is filled.
void TCustomGridKx::PaintEmptyAreas() {
    const TGridAxisDataKx& H = *FHorzAxis;
    const TGridAxisDataKx& V = *FVertAxis;
    const int DataRight = H.RolInClientBoundary();
    const int DataBottom = V.RolInClientBoundary();
    const int RolX = H.FixedBoundary() - H.RolStartVisCelOfst();
    const int RolY = V.FixedBoundary() - V.RolStartVisCelOfst();
    const int YC = V.ContraStart() + (V.ContraCelCount() > 0 && FOptions.Contains(goContraHorzBoundaryLineKx) ? 1 : 0);
    const int XC = H.ContraStart() + (H.ContraCelCount() > 0 && FOptions.Contains(goContraVertBoundaryLineKx) ? 1 : 0);
    if (DataRight < H.ContraStart()) {
        auto Strip = [&](int ARow, int Top, int Bottom) {
            PaintEmptyArea(-1, ARow, TRect{DataRight, Top, H.ContraStart(), Bottom});
        };
        WalkAxis(V, 0, V.FixedCelCount(), V.GridClientStart(), V.FixedBoundary(),
                 [&](int ARow, int Y, int Len) { Strip(ARow, Y, Y + Len); });
        // No clip is set here, so the strip of a partly visible row is cut by hand. With the fixed
        // boundary at 20, a row that starts at 12 and is 18 high gives a strip from 20 to 30.
        WalkAxis(V, V.StartVisCel(), V.CelCount(), RolY, V.ContraStart(), [&](int ARow, int Y, int Len) {
            Strip(ARow, std::max(Y, V.FixedBoundary()), std::min(Y + Len, V.ContraStart()));
        });
        WalkAxis(V, V.CelCount(), V.FullCelCount(), YC, V.GridClientStop(),
                 [&](int ARow, int Y, int Len) { Strip(ARow, Y, Y + Len); });
        // The corner beyond both the last column and the last row belongs to no cell, hence -1
        // twice. The column strips below do not cover it, because they end with the columns.
        if (DataBottom < V.ContraStart()) {
            PaintEmptyArea(-1, -1, TRect{DataRight, DataBottom, H.ContraStart(), V.ContraStart()});
        }
    }
    if (DataBottom >= V.ContraStart()) {
        return;
    }
    auto Strip = [&](int ACol, int Left, int Right) {
        PaintEmptyArea(ACol, -1, TRect{Left, DataBottom, Right, V.ContraStart()});
    };
    WalkAxis(H, 0, H.FixedCelCount(), H.GridClientStart(), H.FixedBoundary(),
             [&](int ACol, int X, int Len) { Strip(ACol, X, X + Len); });
    WalkAxis(H, H.StartVisCel(), H.CelCount(), RolX, H.ContraStart(), [&](int ACol, int X, int Len) {
        Strip(ACol, std::max(X, H.FixedBoundary()), std::min(X + Len, H.ContraStart()));
    });
    WalkAxis(H, H.CelCount(), H.FullCelCount(), XC, H.GridClientStop(),
             [&](int ACol, int X, int Len) { Strip(ACol, X, X + Len); });
}

// ---- cells, borders and selection

void TCustomGridKx::PaintCellWithBorders(int ACol, int ARow, TGridDrawState State, TRect& ARect) {
    // Borders go first because they take their lines off ARect; PaintCell then fills what is left
    // and does not paint over them.
    PaintCellBorders(ACol, ARow, TGridCellBorderSidesKx{cbtBottomKx, cbtRightKx}, State, ARect);
    PaintCell(ACol, ARow, State, ARect);
}

// Asks CellBorderParams about each requested side, draws the lines in the cell's own last column
// and row of pixels, and hands back in ARect the area without them. A side that is not drawn takes
// no pixel away.
void TCustomGridKx::PaintCellBorders(int ACol, int ARow, TGridCellBorderSidesKx Sides, TGridDrawState /*State*/,
                                     TRect& ARect) {
    bool RightExtend = false;
    bool RightDraw = false;
    TColor RightColor = clNone;
    bool BottomExtend = false;
    bool BottomDraw = false;
    TColor BottomColor = clNone;
    if (Sides.Contains(cbtRightKx)) {
        CellBorderParams(ACol, ARow, RightExtend, RightColor, RightDraw, cbtRightKx);
    }
    if (Sides.Contains(cbtBottomKx)) {
        CellBorderParams(ACol, ARow, BottomExtend, BottomColor, BottomDraw, cbtBottomKx);
    }
    // The corner pixel goes to the darker line; on equal luminance the right line keeps it.
    if (RightDraw && BottomDraw && RightExtend && BottomExtend && RightColor != BottomColor) {
        // With a black bottom line and a light grey right line the test holds, so the right line
        // ends one pixel early and the corner is black. Lines of the same colour skip the choice,
        // since it makes no difference which one paints the corner.
        if (RgbLuminance(BottomColor) < RgbLuminance(RightColor)) {
            RightExtend = false;
        } else {
            BottomExtend = false;
        }
    }
    TPen& Pen = *Canvas()->Pen();
    Pen.SetWidth(1);
    Pen.SetStyle(psSolid);
    if (RightDraw) {
        Pen.SetColor(StyleServices()->GetSystemColor(RightColor));
        // The end point is not painted, so ending at ARect.Bottom covers the corner pixel and
        // ending one earlier leaves it out: in a cell from 10 to 30 the line reaches 29 or 28.
        DrawPolylineRtl({TPoint{ARect.Right - 1, ARect.Top},
                         TPoint{ARect.Right - 1, RightExtend ? ARect.Bottom : ARect.Bottom - 1}});
    }
    if (BottomDraw) {
        Pen.SetColor(StyleServices()->GetSystemColor(BottomColor));
        DrawPolylineRtl({TPoint{ARect.Left, ARect.Bottom - 1},
                         TPoint{BottomExtend ? ARect.Right : ARect.Right - 1, ARect.Bottom - 1}});
    }
    // The rectangle shrinks after both lines are drawn, since each position above is worked out
    // from the full cell.
    if (RightDraw) {
        --ARect.Right;
    }
    if (BottomDraw) {
        --ARect.Bottom;
    }
}

void TCustomGridKx::PaintCell(int ACol, int ARow, TGridDrawState State, const TRect& ARect) {
    TCanvas& C = *Canvas();
    TCustomStyleServices& S = *StyleServices();
    // Frozen cells are part of the fixed count but are coloured as data. With 3 fixed columns of
    // which 1 is frozen, columns from 2 on count as data, contra columns included.
    const bool DataCell =
        ACol >= GetFixedColCount() - FrozenColCount() && ARow >= GetFixedRowCount() - FrozenRowCount();
    C.Font()->SetColor(S.GetSystemColor(clWindowText));
    C.Brush()->SetStyle(bsSolid);
    C.Brush()->SetColor(DataCell ? S.GetSystemColor(clWindow) : clMoneyGreen);
    if (State.Contains(gdSelected)) {
        C.Font()->SetColor(S.GetSystemColor(clHighlightText));
        C.Brush()->SetColor(S.GetSystemColor(FPaintFocused ? clHighlight : clBtnShadow));
    }
    // Text is written on the unmirrored canvas, so that it reads the right way round, and from the
    // cell's starting edge, which is its right one under right-to-left.
    TRect R = ARect;
    // If the canvas was mirrored, R comes back in client coordinates, so the fill and the text
    // below have to use R and not ARect. The mirroring must be put back afterwards, or the cells
    // that follow would land on the wrong side.
    const bool Mirrored = UnreflectCanvasForRect(R);
    const String Text = IntToStr(ACol) + u":" + IntToStr(ARow);
    C.FillRect(R);
    C.TextOut(Mirrored ? R.Right - 2 - C.TextWidth(Text) : R.Left + 2, R.Top + 2, Text);
    if (Mirrored) {
        ReflectCanvasOn();
    }
}

// The grid look asks for the focused cell, while the list view look also accepts the current cell
// of an unfocused grid. With goRowSelectKx both looks take selected cells and the cells of the
// selected row as well. Without enabled styles the answer is false whatever the state.
bool TCustomGridKx::UseThemedSelectionForState(int /*ACol*/, int /*ARow*/, TGridDrawState State) {
    if (!StyleServices()->Enabled()) {
        return false;
    }
    const TGridSelectionDrawStyleKx Style = FSelectionDrawParams->GetActualSelectionStyle();
    if (Style == gsdsGridThemedKx && State.Contains(gdFocused)) {
        return true;
    }
    if (Style == gsdsListViewThemedKx && (State.Contains(gdFocused) || State.Contains(gdCurrent))) {
        return true;
    }
    const bool Themed = Style == gsdsGridThemedKx || Style == gsdsListViewThemedKx;
    return Themed && FOptions.Contains(goRowSelectKx) && (State.Contains(gdSelected) || State.Contains(gdRowSelected));
}

void TCustomGridKx::PaintCellSelection(int ACol, int ARow, TGridDrawState State, const TRect& ARect) {
    TCustomStyleServices& S = *StyleServices();
    const TGridSelectionDrawStyleKx Style = FSelectionDrawParams->GetActualSelectionStyle();
    const bool Marked = State.Contains(gdSelected) || State.Contains(gdFocused);
    TThemedElementDetails Details;
    if (Style == gsdsListViewThemedKx) {
        if (Marked && FPaintFocused) {
            Details = S.GetElementDetails(tlGroupHeaderCloseSelected);
        } else if (State.Contains(gdSelected) || State.Contains(gdCurrent)) {
            Details = S.GetElementDetails(tlGroupHeaderCloseSelectedNotFocused);
        } else {
            return;
        }
    } else if (Style == gsdsGridThemedKx) {
        if (!Marked || !FPaintFocused) {
            return;
        }
        Details = S.GetElementDetails(tgCellSelected);
    } else {
        return;
    }
    if (!FOptions.Contains(goRowSelectKx)) {
        S.DrawElement(Canvas(), Details, ARect);
        return;
    }
    // A selected row shows one band: the element's ends appear only at its first and last cells.
    TRect Element = ARect;
    TRect Clip = ARect;
    // Where the row goes on past this cell, the element is made 10 pixels wider and then clipped
    // to the cell, so its edge falls outside the clip. A middle cell from 100 to 160 draws 90 to
    // 170 and shows 100 to 160.
    if (ACol != GetFixedColCount()) {
        Element.Left -= 10;
    }
    if (ACol != FullColCount() - 1) {
        Element.Right += 10;
    } else if (CellHasGridLine(ACol, ARow, cbtRightKx)) {
        ++Clip.Right;
    }
    S.DrawElement(Canvas(), Details, Element, &Clip);
}

// ---- colours, empty areas and out-boundary strips

// A look or colour switch: the cached button faces and the colours painted were taken in the old
// look.
void TCustomGridKx::RefreshOnStyleNotification(TMessage& Message) {
    TCustomControlKx::WndProc(Message);
    ClearButtonsBitmapCache();
    FetchStyleColors();
    Invalidate();
}

void TCustomGridKx::FetchStyleColors() {
    FInternalColor = Color();
    FInternalFontColor = Font()->Color();
    FInternalFixedColor = FFixedColor;
    FInternalFixedFontColor = Font()->Color();
    if (!TStyleManager::IsCustomStyleActive()) {
        return;
    }
    TCustomStyleServices& S = *StyleServices();
    auto Take = [&S](TThemedGrid Element, TElementColor Which, TColor& Target) {
        TColor Value = clNone;
        // A style may have no colour for an element or give clNone; the control's own colour, set
        // above, then stays.
        if (S.GetElementColor(S.GetElementDetails(Element), Which, Value) && Value != clNone) {
            Target = Value;
        }
    };
    Take(tgCellNormal, ecFillColor, FInternalColor);
    Take(tgCellNormal, ecTextColor, FInternalFontColor);
    Take(tgClassicFixedCellNormal, ecFillColor, FInternalFixedColor);
    Take(tgClassicFixedCellNormal, ecTextColor, FInternalFixedFontColor);
}

void TCustomGridKx::PaintEmptyArea(int /*ACol*/, int /*ARow*/, const TRect& ARect) {
    Canvas()->Brush()->SetStyle(bsSolid);
    Canvas()->Brush()->SetColor(FInternalColor);
    Canvas()->FillRect(ARect);
}

// Handles the four sides one by one. R is shared between them and is used only after
// GetOutBoundaryRect has returned true for that side.
void TCustomGridKx::PaintOutBoundary() {
    TRect R;
    if (FOutBoundaryData->GetOutBoundaryRect(R, cbtTopKx)) {
        PaintTopOutBoundary(R);
    }
    if (FOutBoundaryData->GetOutBoundaryRect(R, cbtLeftKx)) {
        PaintLeftOutBoundary(R);
    }
    if (FOutBoundaryData->GetOutBoundaryRect(R, cbtBottomKx)) {
        PaintBottomOutBoundary(R);
    }
    if (FOutBoundaryData->GetOutBoundaryRect(R, cbtRightKx)) {
        PaintRightOutBoundary(R);
    }
}

namespace {

void FillWithColor(TCanvas& Canvas, const TRect& R, TColor Color) {
    Canvas.Brush()->SetStyle(bsSolid);
    Canvas.Brush()->SetColor(Color);
    Canvas.FillRect(R);
}

} // namespace

void TCustomGridKx::PaintTopOutBoundary(const TRect& ARect) {
    FillWithColor(*Canvas(), ARect, FFixedColor);
}

void TCustomGridKx::PaintLeftOutBoundary(const TRect& ARect) {
    FillWithColor(*Canvas(), ARect, FFixedColor);
}

void TCustomGridKx::PaintBottomOutBoundary(const TRect& ARect) {
    FillWithColor(*Canvas(), ARect, FFixedColor);
}

void TCustomGridKx::PaintRightOutBoundary(const TRect& ARect) {
    FillWithColor(*Canvas(), ARect, FFixedColor);
}

// ---- invalidation

void TCustomGridKx::InvalidateVisibleCol(int ACol) {
    FVertAxis->CheckUpdateRolCelPosArr();
    // RolLastVisCel counts from the first rolling row: with 2 fixed rows and a result of 9 the
    // grid row is 11. The limit in the next call keeps the range out of the contra rows.
    const int LastRow = GetFixedRowCount() + FVertAxis->RolLastVisCel();
    InvalidateRect(TGridRect{ACol, 0, ACol, std::min(LastRow, FixedRolRowCount() - 1)});
    // Rows scrolled out of view may lie between the last visible rolling row and the contra rows,
    // so the contra rows get a rectangle of their own.
    if (ContraRowCount() > 0) {
        InvalidateRect(TGridRect{ACol, FixedRolRowCount(), ACol, FullRowCount() - 1});
    }
}

void TCustomGridKx::InvalidateVisibleRow(int ARow) {
    FHorzAxis->CheckUpdateRolCelPosArr();
    const int LastCol = GetFixedColCount() + FHorzAxis->RolLastVisCel();
    InvalidateRect(TGridRect{0, ARow, std::min(LastCol, FixedRolColCount() - 1), ARow});
    if (ContraColCount() > 0) {
        InvalidateRect(TGridRect{FixedRolColCount(), ARow, FullColCount() - 1, ARow});
    }
}

// ---- right-to-left canvas and the line routines of descendants

void TCustomGridKx::ReflectCanvasRightToLeft(bool On) {
    HDC DC = Canvas();
    const int W = ClientWidth();
    const int Ht = ClientHeight();
    // Mirrors through a negative window extent: x lands on W - x, so with W 300 an x of 20 goes to
    // 280. The mapping mode has to be set first, because the extents have no effect in MM_TEXT.
    if (On) {
        SetMapMode(DC, MM_ANISOTROPIC);
        SetWindowOrgEx(DC, W, 0, nullptr);
        SetWindowExtEx(DC, -W, Ht, nullptr);
        SetViewportExtEx(DC, W, Ht, nullptr);
    } else {
        SetWindowOrgEx(DC, 0, 0, nullptr);
        SetWindowExtEx(DC, W, Ht, nullptr);
        SetViewportExtEx(DC, W, Ht, nullptr);
        SetMapMode(DC, MM_TEXT);
    }
    FCanvasRightToLeftReflected = On;
}

// Turns the mirroring off and converts ARect to the place it had on screen: with W 300, 20 to 80
// becomes 220 to 280. After a result of true the caller has to mirror the canvas again; on false
// nothing was changed.
bool TCustomGridKx::UnreflectCanvasForRect(TRect& ARect) {
    if (!FCanvasRightToLeftReflected) {
        return false;
    }
    const int W = ClientWidth();
    const int OldLeft = ARect.Left;
    ARect.Left = W - ARect.Right;
    ARect.Right = W - OldLeft;
    ReflectCanvasRightToLeft(false);
    return true;
}

// Mirroring sends x to W - x, but the pixel opposite x is W - 1 - x, so 1 is added first: with W
// 300, x 10 becomes 11 and lands on 289. Without the shift x 0 would fall on 300, just outside the
// client area.
void TCustomGridKx::DrawPolylineRtl(const std::vector<TPoint>& Points) {
    if (!UseRightToLeftAlignment()) {
        Canvas()->Polyline(Points);
        return;
    }
    std::vector<TPoint> Shifted(Points);
    for (TPoint& P : Shifted) {
        ++P.X;
    }
    Canvas()->Polyline(Shifted);
}

void TCustomGridKx::DrawPolyPolylineRtl(const std::vector<TPoint>& Points, const std::vector<int>& Counts) {
    if (!UseRightToLeftAlignment()) {
        Canvas()->PolyPolyline(Points, Counts);
        return;
    }
    std::vector<TPoint> Shifted(Points);
    for (TPoint& P : Shifted) {
        ++P.X;
    }
    Canvas()->PolyPolyline(Shifted, Counts);
}

// Draws Count lines side by side in one call. Lines with equal Y values are repeated downwards,
// others to the right: from (0, 5) to (50, 5) with Count 3 gives lines at y 5, 6 and 7.
void TCustomGridKx::DrawParallelLines(int X1, int Y1, int X2, int Y2, int Count) {
    if (Count <= 0) {
        return;
    }
    const bool Horizontal = Y1 == Y2;
    std::vector<TPoint> Points;
    std::vector<int> Counts(Count, 2);
    Points.reserve(static_cast<std::size_t>(Count) * 2);
    for (int I = 0; I < Count; ++I) {
        const int DX = Horizontal ? 0 : I;
        const int DY = Horizontal ? I : 0;
        Points.push_back(TPoint{X1 + DX, Y1 + DY});
        Points.push_back(TPoint{X2 + DX, Y2 + DY});
    }
    Canvas()->PolyPolyline(Points, Counts);
}

// A rectangle one pixel wide stands for a vertical line and gets the same shift as in
// DrawPolylineRtl; wider ones go through unchanged.
void TCustomGridKx::FillGradientRectRtl(TCanvas& ACanvas, const TRect& ARect, TColor Color1, TColor Color2) {
    TRect R = ARect;
    if (UseRightToLeftAlignment() && R.Width() == 1) {
        ++R.Left;
        ++R.Right;
    }
    FillGradientRect(ACanvas, R, Color1, Color2);
}

} // namespace kx
