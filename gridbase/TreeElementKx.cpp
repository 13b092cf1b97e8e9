// TreeElementKx.cpp: see the header.
#include "gridbase/TreeElementKx.h"

#include "gridbase/ToolCtrlsKx.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Themes.h"
#include "platform/ui/WinApi.h"

#include <algorithm>
#include <vector>

namespace kx {

namespace {

// Set and cleared by the theme handle functions at the end of the file; the painting code above
// them does not consult it.
bool GTreeViewThemeOpen = false;

// Pixel positions of one cell, worked out once so that the box, its sign and the connector lines
// share the same centre and edges.
struct TTreeGeometryKx {
    int CX, CY;
    int InsetH, InsetV;
    TRect Box;
};

// Halves and scaled sizes drop their fraction. Box ends one past its last pixel, so its sides are
// odd and CX, CY is the true middle. A cell 0,0..18,20 at scale 1 gives centre 9,10 and box
// 5,6..14,15, nine pixels each way; at scale 1.5 the half size is 6 and the box 13 pixels wide.
TTreeGeometryKx TreeGeometry(const TRect& R, double HorzScale, double VertScale) {
    TTreeGeometryKx G;
    G.CX = (R.Left + R.Right) / 2;
    G.CY = (R.Top + R.Bottom) / 2;
    const int HX = static_cast<int>(4 * HorzScale);
    const int HY = static_cast<int>(4 * VertScale);
    G.InsetH = static_cast<int>(2 * HorzScale);
    G.InsetV = static_cast<int>(2 * VertScale);
    G.Box = {G.CX - HX, G.CY - HY, G.CX + HX + 1, G.CY + HY + 1};
    return G;
}

// LineTo leaves out the end point, so callers pass one past the last pixel they want.
void DrawLine(TCanvas& Canvas, int X1, int Y1, int X2, int Y2) {
    Canvas.MoveTo(X1, Y1);
    Canvas.LineTo(X2, Y2);
}

// The plain themed glyph is stretched to the computed box; the explorer glyph keeps the style's
// own size and is centred in the cell.
void DrawThemedGlyph(TCanvas& Canvas, const TRect& Cell, const TRect& Box, bool Plus, bool Explorer) {
    TCustomStyleServices* S = StyleServices();
    const TThemedElementDetails Glyph = S->GetElementDetails(Plus ? ttGlyphClosed : ttGlyphOpened);
    if (!Explorer) {
        S->DrawElement(&Canvas, Glyph, Box);
        return;
    }
    // 9 by 9 is the starting size, in force unless the style reports another one.
    TSize Size{9, 9};
    S->GetElementSize(&Canvas, Glyph, esActual, Size);
    const int X = (Cell.Left + Cell.Right - Size.cx) / 2;
    const int Y = (Cell.Top + Cell.Bottom - Size.cy) / 2;
    const TRect At{X, Y, X + Size.cx, Y + Size.cy};
    // In a cell whose shorter side is 15 pixels or less the glyph may be larger than the cell, so
    // it is clipped there. A 17 pixel glyph in a cell 13 wide starts at -2 and would otherwise
    // paint over the neighbours.
    const int Square = std::min(Cell.Right - Cell.Left, Cell.Bottom - Cell.Top);
    const TRect Clip = Cell;
    S->DrawElement(&Canvas, Glyph, At, Square <= 15 ? &Clip : nullptr);
}

// The box with its sign; the pen then stays as the bars left it.
void DrawBox(TCanvas& Canvas, const TRect& Cell, const TTreeGeometryKx& G, bool Plus, TTreeViewGlyphStyleKx GlyphStyle,
             bool UseStyleColors, bool ShiftBoxLeft) {
    // With styles switched off, both themed kinds fall through to the hand-drawn frame and bars
    // below.
    const bool Themed = GlyphStyle == tvgsThemedKx || GlyphStyle == tvgsExplorerThemedKx;
    if (Themed && IsStyleServicesEnabled()) {
        DrawThemedGlyph(Canvas, Cell, G.Box, Plus, GlyphStyle == tvgsExplorerThemedKx);
        return;
    }
    // The default kind gets no frame, just the bars. For the others Rectangle also fills the
    // inside with the current brush, which PaintTreeElement has set to the window colour when
    // style colours are used.
    if (GlyphStyle != tvgsDefaultKx) {
        const int Shift = ShiftBoxLeft ? 1 : 0;
        Canvas.Rectangle(G.Box.Left - Shift, G.Box.Top, G.Box.Right - Shift, G.Box.Bottom);
        // The frame is already drawn in the shadow colour; the pen changes here so that the bars
        // come out in the text colour.
        if (UseStyleColors) {
            Canvas.Pen()->SetColor(StyleServices()->GetSystemColor(clWindowText));
        }
    }
    // For the box 5..14 with inset 2 this runs from 7 to 12 and paints pixels 7 to 11, symmetrical
    // about the centre 9.
    DrawLine(Canvas, G.Box.Left + G.InsetH, G.CY, G.Box.Right - G.InsetH, G.CY);
    if (Plus) {
        DrawLine(Canvas, G.CX, G.Box.Top + G.InsetV, G.CX, G.Box.Bottom - G.InsetV);
    }
}

// Draws the dotted lines around a box or, from element 10 on, lines alone through the cell's
// centre.
void DrawConnectors(TCanvas& Canvas, const TRect& R, const TTreeGeometryKx& G, int Element, int LineParity,
                    bool UseStyleColors) {
    // DrawBox may have left the pen in the text colour, so the line colour is set again.
    if (UseStyleColors) {
        Canvas.Pen()->SetColor(StyleServices()->GetSystemColor(clBtnShadow));
    }
    const auto Right = [&](int FromX) { DrawDottedLine(Canvas, TPoint{FromX, G.CY}, R.Right - FromX, 0, true); };
    // Vertical runs take the caller's LineParity, because they have to join the runs of adjoining
    // rows; horizontal ones stay in their row and use parity 0.
    const auto Vertical = [&](int FromY, int ToY) {
        DrawDottedLine(Canvas, TPoint{G.CX, FromY}, ToY - FromY, LineParity, false);
    };
    if (Element >= 10) {
        switch (Element) {
        case 10:
            Vertical(R.Top, R.Bottom);
            Right(G.CX);
            break;
        case 11:
            Vertical(R.Top, G.CY);
            Right(G.CX);
            break;
        case 12:
            Vertical(G.CY, R.Bottom);
            Right(G.CX);
            break;
        case 13:
            Vertical(R.Top, R.Bottom);
            break;
        default:
            Right(G.CX);
            break;
        }
        return;
    }
    // The remainder drops the plus or minus distinction: 2 and 7 both give kind 2. Lines of boxed
    // elements start at the box's edges, so they do not cross the sign.
    const int Kind = Element % 5;
    if (Kind != 4) {
        Right(G.Box.Right);
    }
    if (Kind == 0 || Kind == 1) {
        Vertical(R.Top, G.Box.Top);
    }
    if (Kind == 0 || Kind == 2) {
        Vertical(G.Box.Bottom, R.Bottom);
    }
}

} // namespace

void DrawDottedLine(TCanvas& Canvas, const TPoint& StartPoint, int Length, int Parity, bool Horizontal) {
    const int Step = 2 * std::max(Canvas.Pen()->Width(), 1);
    TPoint P = StartPoint;
    // Dots belong on pixels where X + Y + Parity is even. A vertical run from (9,0) with parity 0
    // has an odd sum, so it starts at (9,1) and is one pixel shorter.
    if (((Parity & 1) ^ (P.X & 1)) != (P.Y & 1)) {
        (Horizontal ? P.X : P.Y) += 1;
        --Length;
    }
    // Also keeps a negative count away from the vector below.
    if (Length <= 0) {
        return;
    }
    // An odd length has room for one more dot: with step 2, length 7 gives four dots at 0, 2, 4, 6
    // and length 6 gives three. With a wider pen a short run can come to none, as length 2 with
    // step 4 does.
    const int Count = Length / Step + (Length % 2 == 1 ? 1 : 0);
    std::vector<TPoint> Points;
    std::vector<int> Counts(Count, 2);
    for (int I = 0; I < Count; ++I) {
        const TPoint Dot = Horizontal ? TPoint{P.X + I * Step, P.Y} : TPoint{P.X, P.Y + I * Step};
        Points.push_back(Dot);
        Points.push_back(Horizontal ? TPoint{Dot.X + 1, Dot.Y} : TPoint{Dot.X, Dot.Y + 1});
    }
    if (Count > 0) {
        Canvas.PolyPolyline(Points, Counts);
    }
}

void PaintTreeElement(TCanvas& Canvas, const TRect& ARect, int Element, TTreeViewGlyphStyleKx GlyphStyle,
                      bool UseStyleColors, bool ShiftBoxLeft, double HorzScale, double VertScale, int LineParity) {
    if (Element < 0 || Element > 14) {
        return;
    }
    // The colours saved next are put back only under UseStyleColors; without it the caller's own
    // brush and pen are used and not changed by the hand-drawn parts.
    const TTreeGeometryKx G = TreeGeometry(ARect, HorzScale, VertScale);
    const TColor SavedBrush = Canvas.Brush()->Color();
    const TColor SavedPen = Canvas.Pen()->Color();
    const TPenStyle SavedPenStyle = Canvas.Pen()->Style();
    if (UseStyleColors) {
        Canvas.Brush()->SetColor(StyleServices()->GetSystemColor(clWindow));
        Canvas.Pen()->SetColor(StyleServices()->GetSystemColor(clBtnShadow));
        Canvas.Pen()->SetStyle(psSolid);
    }
    if (Element < 10) {
        DrawBox(Canvas, ARect, G, Element >= 5, GlyphStyle, UseStyleColors, ShiftBoxLeft);
    }
    DrawConnectors(Canvas, ARect, G, Element, LineParity, UseStyleColors);
    if (UseStyleColors) {
        Canvas.Brush()->SetColor(SavedBrush);
        Canvas.Pen()->SetColor(SavedPen);
        Canvas.Pen()->SetStyle(SavedPenStyle);
    }
}

// ---- pop-up placement

namespace {

// Prefers the monitor sharing the largest area with R; distance decides only when neither
// candidate touches it. On a tie the earlier monitor in the list stays.
TRect NearestWorkArea(const TRect& R) {
    const std::vector<TMonitorInfo> Monitors = GetMonitors();
    if (Monitors.empty()) {
        return MonitorFromPoint(TPoint{R.Left, R.Top}).WorkArea;
    }
    const auto Overlap = [&R](const TRect& M) {
        // Both sides are held at zero, otherwise two negative gaps would multiply into a positive
        // area.
        const long W = std::max(0, std::min(R.Right, M.Right) - std::max(R.Left, M.Left));
        const long H = std::max(0, std::min(R.Bottom, M.Bottom) - std::max(R.Top, M.Top));
        return W * H;
    };
    const auto Distance = [&R](const TRect& M) {
        // The gap along one axis, 0 where the ranges meet. A rectangle ending at -10 beside a
        // monitor starting at 0 has DX 10; squares suffice for comparing.
        const long DX = std::max({0, M.Left - R.Right, R.Left - M.Right});
        const long DY = std::max({0, M.Top - R.Bottom, R.Top - M.Bottom});
        return DX * DX + DY * DY;
    };
    const TMonitorInfo* Best = &Monitors[0];
    for (const TMonitorInfo& M : Monitors) {
        const long A = Overlap(M.Monitor), B = Overlap(Best->Monitor);
        if (A > B || (A == B && A == 0 && Distance(M.Monitor) < Distance(Best->Monitor))) {
            Best = &M;
        }
    }
    return Best->WorkArea;
}

} // namespace

void PlacePopupNearRect(const TRect& ScreenRect, TWinControl* Popup, int Align, TPoint& Pos) {
    const TRect Work = NearestWorkArea(ScreenRect);
    const int RoomAbove = ScreenRect.Top - Work.Top;
    const int RoomBelow = Work.Bottom - ScreenRect.Bottom;
    int Height = Popup->Height();
    const bool FitsAbove = ScreenRect.Top - Height >= Work.Top;
    const bool FitsBelow = ScreenRect.Bottom + Height <= Work.Bottom;
    int Top = 0;
    // Below is preferred; above is taken when it alone fits, or when neither side fits and it is
    // roomier. In a work area 0..1000 with the rectangle at 700..720, a height of 400 goes above
    // at 300, and a height of 800 is cut to 700 and placed at 0.
    if ((!FitsBelow && FitsAbove) || (!FitsAbove && RoomBelow < RoomAbove)) {
        Height = FitsAbove ? Height : RoomAbove;
        Top = ScreenRect.Top - Height;
        Popup->SetHeight(Height);
        Popup->Perform(WM_SIZEGRIPCHANGEPOSITION_KX, WPARAM(sgcpToTop), 0);
    } else {
        Height = FitsBelow ? Height : RoomBelow;
        Top = ScreenRect.Bottom;
        Popup->SetHeight(Height);
        Popup->Perform(WM_SIZEGRIPCHANGEPOSITION_KX, WPARAM(sgcpToBottom), 0);
    }
    const int RectWidth = ScreenRect.Right - ScreenRect.Left;
    int Width = Popup->Width();
    int Left = ScreenRect.Left;
    if (Align == 1) {
        Left = ScreenRect.Right - Width;
    } else if (Align == 2) {
        // A pop-up of 200 under a rectangle of 100 starts 50 to its left.
        Left = ScreenRect.Left - (Width - RectWidth) / 2;
    }
    // Must come before the edge checks: with the width limited to the work area, pushing the
    // pop-up in from the right cannot carry it past the left edge.
    if (Work.Right - Work.Left < Width) {
        Width = Work.Right - Work.Left;
        Popup->SetWidth(Width);
    }
    // The grip goes to the side that is free to grow; the pushes below override it when an edge of
    // the work area holds the pop-up.
    TSizeGripChangePosition Grip = Align == 1 ? sgcpToLeft : sgcpToRight;
    if (Left + Width > Work.Right) {
        Left = Work.Right - Width;
        Grip = sgcpToLeft;
    } else if (Left < Work.Left) {
        Left = Work.Left;
        Grip = sgcpToRight;
    }
    Popup->Perform(WM_SIZEGRIPCHANGEPOSITION_KX, WPARAM(Grip), 0);
    // The pop-up has been resized and notified by now, but moving it to Pos is left to the caller.
    Pos = {Left, Top};
}

// Left and Top are relative to the parent, so the parent converts them; without a parent they are
// taken as screen coordinates.
void PlacePopupNearEdit(TControl* Edit, TWinControl* Popup, int Align, TPoint& Pos) {
    const TPoint TopLeft = Edit->Parent() ? Edit->Parent()->ClientToScreen(TPoint{Edit->Left(), Edit->Top()})
                                          : TPoint{Edit->Left(), Edit->Top()};
    PlacePopupNearRect(TRect{TopLeft.X, TopLeft.Y, TopLeft.X + Edit->Width(), TopLeft.Y + Edit->Height()}, Popup, Align,
                       Pos);
}

void OpenTreeViewThemeHandle() {
    GTreeViewThemeOpen = true;
}

void CloseTreeViewThemeHandle() {
    GTreeViewThemeOpen = false;
}

bool TreeViewThemeHandle() {
    return GTreeViewThemeOpen;
}

} // namespace kx
