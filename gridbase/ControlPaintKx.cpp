// ControlPaintKx.cpp: see the header. Classic flat buttons draw the 3-D frame control one or two
// pixels larger than the part under a clip, so only its inside shows, and frame it themselves.
#include "gridbase/ControlPaintKx.h"

#include "gridbase/ToolCtrlsKx.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/FloatUtils.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Themes.h"
#include "platform/ui/WinApi.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace kx {

namespace {

// Stays at 13 x 13 until MeasureSystemCheckBox stores the size the style reports.
// AlignCheckBoxRect and CheckBoxSize read it.
TSize GCheckBoxSize{13, 13};

// A negative By grows the rectangle, which the flat classic painters use to push a control's own
// border outside the clip. Nothing stops a small rectangle from turning inside out.
TRect Shrunk(const TRect& R, int By) {
    return {R.Left + By, R.Top + By, R.Right - By, R.Bottom - By};
}

// The largest square centred in R; the longer side loses half the difference at its near end.
TRect CentredSquare(const TRect& R) {
    const int W = R.Right - R.Left;
    const int H = R.Bottom - R.Top;
    // A 20 x 13 rectangle gives Near = 3, so the square starts 3 pixels in and leaves 4 at the far
    // end.
    if (W > H) {
        const int Near = (W - H) / 2;
        return {R.Left + Near, R.Top, R.Left + Near + H, R.Bottom};
    }
    const int Near = (H - W) / 2;
    return {R.Left, R.Top + Near, R.Right, R.Top + Near + W};
}

// Puts the caller's brush back afterwards. Painters here that call Canvas.FillRect directly rely
// on the brush the caller has set.
void FillWith(TCanvas& Canvas, const TRect& R, TColor Color) {
    const TColor Saved = Canvas.Brush()->Color();
    const TBrushStyle SavedStyle = Canvas.Brush()->Style();
    Canvas.Brush()->SetColor(Color);
    Canvas.Brush()->SetStyle(bsSolid);
    Canvas.FillRect(R);
    Canvas.Brush()->SetColor(Saved);
    Canvas.Brush()->SetStyle(SavedStyle);
}

// clNone means that no frame is wanted.
void FrameWith(TCanvas& Canvas, const TRect& R, TColor Color) {
    if (Color == clNone) {
        return;
    }
    FrameRect(&Canvas, R, Color);
}

void DrawOnePixelEdge(TCanvas& Canvas, const TRect& R, bool Pressed) {
    // DrawEdge takes a rectangle it may change, so it gets a copy.
    TRect E = R;
    DrawEdge(&Canvas, E, Pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
}

// Glyph rows in the styled look: one-pixel lines with a gradient from the first to the last.
void DrawStyledRows(TCanvas& Canvas, std::vector<std::pair<TPoint, TPoint>> Rows, bool Enabled, bool Reverse) {
    // Enabled glyphs run from the dark shadow colour toward black, disabled ones from a lightened
    // grey to the plain grey text colour. Reverse only swaps the two ends.
    TColor From = cl3DDkShadow;
    TColor To = MixColorsByPercent(cl3DDkShadow, clBlack, 30);
    if (!Enabled) {
        From = MixColorsByPercent(clGrayText, clWhite, 30);
        To = clGrayText;
    }
    if (Reverse) {
        std::swap(From, To);
    }
    // DrawGradientHorzLines takes a flat list in which each line is a start point followed by its
    // end point.
    std::vector<TPoint> Points;
    for (const auto& Row : Rows) {
        Points.push_back(Row.first);
        Points.push_back(Row.second);
    }
    DrawGradientHorzLines(Canvas, TPoint{0, 0}, Points, From, To);
}

// Cuts the rectangles into lines one pixel high, with the right end exclusive, for DrawStyledRows.
std::vector<std::pair<TPoint, TPoint>> RowsOfRects(const std::vector<TRect>& Rects) {
    std::vector<std::pair<TPoint, TPoint>> Rows;
    for (const TRect& R : Rects) {
        for (int Y = R.Top; Y < R.Bottom; ++Y) {
            Rows.push_back({TPoint{R.Left, Y}, TPoint{R.Right, Y}});
        }
    }
    // The gradient follows the order of the rows, so they must run from top to bottom across all
    // rectangles. Without the sort, a plus would shade its horizontal bar first and then start
    // again at the top of the vertical one.
    std::stable_sort(Rows.begin(), Rows.end(), [](const auto& A, const auto& B) { return A.first.Y < B.first.Y; });
    return Rows;
}

std::vector<TRect> Offset(std::vector<TRect> Rects, int By) {
    for (TRect& R : Rects) {
        R = {R.Left + By, R.Top + By, R.Right + By, R.Bottom + By};
    }
    return Rects;
}

// Dots and bars: a disabled glyph gets a highlight copy one pixel right and down first.
void DrawBlockGlyph(TCanvas& Canvas, const std::vector<TRect>& Rects, bool Enabled) {
    const bool Styled = IsStyleServicesEnabled();
    // The highlight copy goes down first so that the glyph itself covers it where the two overlap.
    if (!Enabled) {
        for (const TRect& R : Offset(Rects, 1)) {
            FillWith(Canvas, R, clBtnHighlight);
        }
    }
    if (Styled) {
        DrawStyledRows(Canvas, RowsOfRects(Rects), Enabled, false);
        return;
    }
    for (const TRect& R : Rects) {
        FillWith(Canvas, R, Enabled ? clBtnText : clBtnShadow);
    }
}

void DrawArrowGlyph(TCanvas& Canvas, const std::vector<std::pair<TPoint, TPoint>>& Rows, bool Down, bool Enabled) {
    if (IsStyleServicesEnabled()) {
        // An up arrow gets the gradient reversed, so either way the shading runs from the wide
        // base to the tip.
        DrawStyledRows(Canvas, Rows, Enabled, !Down);
        return;
    }
    const TColor Color = Enabled ? clWindowText : clGrayText;
    for (const auto& Row : Rows) {
        // The row's end X is exclusive, as a rectangle's right side is, so both looks cover the
        // same pixels.
        FillWith(Canvas, TRect{Row.first.X, Row.first.Y, Row.second.X, Row.first.Y + 1}, Color);
    }
}

// The push-button or (flat) tool-bar element for the state, as PaintButtonFace draws it.
TThemedElementDetails FaceElement(bool Enabled, bool Hot, bool Flat, bool Pressed) {
    // Disabled wins over pressed, and pressed over hot. A flat button has no normal state here:
    // when neither disabled nor pressed it takes the hot tool-bar element, whatever Hot says.
    TCustomStyleServices* S = StyleServices();
    if (Flat) {
        return S->GetElementDetails(!Enabled ? ttbButtonDisabled : Pressed ? ttbButtonPressed : ttbButtonHot);
    }
    return S->GetElementDetails(!Enabled  ? tbPushButtonDisabled
                                : Pressed ? tbPushButtonPressed
                                : Hot     ? tbPushButtonHot
                                          : tbPushButtonNormal);
}

// The face under the ellipsis, plus/minus and arrow glyphs; answers the glyph's rectangle.
TRect PaintGlyphFace(TCanvas& Canvas, const TRect& R, bool Pressed, bool Active, bool Flat, bool Enabled,
                     bool FillFirst) {
    if (IsStyleServicesEnabled()) {
        const TThemedElementDetails Face = FaceElement(Enabled, Active, Flat, Pressed);
        // A style element with transparent parts would let old pixels show through, so the
        // caller's brush fills the area first when asked to.
        if (FillFirst && StyleServices()->HasTransparentParts(Face)) {
            Canvas.FillRect(R);
        }
        StyleServices()->DrawElement(&Canvas, Face, R);
        return Shrunk(R, 2);
    }
    // The flat classic face is a plain fill that ignores Pressed and Active. The pressed look
    // comes from the shifted glyph and from the edge the caller draws around an active button.
    if (Flat) {
        FillWith(Canvas, R, clBtnFace);
        return Shrunk(R, 1);
    }
    TRect E = R;
    DrawEdge(&Canvas, E, Pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE);
    return Shrunk(R, 2);
}

void PaintDropDownPart(TCanvas& Canvas, const TRect& R, bool DrawBack, bool Pressed, bool Active, bool Flat,
                       bool Enabled) {
    // Without the background only a fill with the current brush is done, and no arrow is drawn,
    // because here the arrow is part of the system control.
    if (!DrawBack) {
        Canvas.FillRect(R);
        return;
    }
    if (IsStyleServicesEnabled()) {
        TCustomStyleServices* S = StyleServices();
        S->DrawElement(&Canvas,
                       S->GetElementDetails(!Enabled  ? tcDropDownButtonDisabled
                                            : Pressed ? tcDropDownButtonPressed
                                            : Active  ? tcDropDownButtonHot
                                                      : tcDropDownButtonNormal),
                       R);
        return;
    }
    TRect F = R;
    DrawFrameControl(&Canvas, F, DFC_SCROLL,
                     DFCS_SCROLLCOMBOBOX | (Pressed ? DFCS_PUSHED : 0) | (Flat ? DFCS_FLAT : 0) |
                         (Enabled ? 0 : DFCS_INACTIVE));
}

void PaintSpinPart(TCanvas& Canvas, const TRect& R, bool DrawBack, bool Down, bool Pressed, bool Active, bool Flat,
                   bool Enabled) {
    if (!DrawBack) {
        Canvas.FillRect(R);
        return;
    }
    if (IsStyleServicesEnabled()) {
        // The element is computed from its number: the up button's states are taken as 0 to 3 and
        // the down button's as 4 to 7, each in the order normal, hot, pressed, disabled. A pressed
        // down button is 4 + 2 = 6, so the order of TThemedSpin matters.
        const int State = !Enabled ? 3 : Pressed ? 2 : Active ? 1 : 0;
        StyleServices()->DrawElement(&Canvas, StyleServices()->GetElementDetails(TThemedSpin((Down ? 4 : 0) + State)),
                                     R);
        return;
    }
    TRect F = R;
    DrawFrameControl(&Canvas, F, DFC_SCROLL,
                     (Down ? DFCS_SCROLLDOWN : DFCS_SCROLLUP) | (Pressed ? DFCS_PUSHED : 0) | (Flat ? DFCS_FLAT : 0) |
                         (Enabled ? 0 : DFCS_INACTIVE));
}

void PaintEllipsisPart(TCanvas& Canvas, const TRect& R, bool DrawBack, bool Pressed, bool Active, bool Flat,
                       bool Enabled) {
    // Without a face the dots are centred in the whole of R, since there is no border to keep
    // clear of.
    const TRect Glyph = DrawBack ? PaintGlyphFace(Canvas, R, Pressed, Active, Flat, Enabled, false) : R;
    DrawBlockGlyph(Canvas, EllipsisGlyphRects(Glyph, Pressed), Enabled);
}

void PaintPlusMinusPart(TCanvas& Canvas, const TRect& R, bool Plus, bool DrawBack, bool Pressed, bool Active, bool Flat,
                        bool Enabled) {
    // The same inset PaintGlyphFace would answer, so the glyph keeps its size and place whether or
    // not the face is drawn.
    TRect Glyph = Shrunk(R, Flat && !IsStyleServicesEnabled() ? 1 : 2);
    if (DrawBack) {
        Glyph = PaintGlyphFace(Canvas, R, Pressed, Active, Flat, Enabled, false);
    }
    DrawBlockGlyph(Canvas, PlusMinusGlyphRects(Glyph, Plus, Flat, Pressed), Enabled);
}

void PaintArrowPart(TCanvas& Canvas, TRect R, TDrawButtonControlStyleKx Style, bool DrawBack, bool Down, bool Pressed,
                    bool Active, bool Flat, bool Enabled) {
    const bool Styled = IsStyleServicesEnabled();
    if (Style == bcsAltUpDownKx && Styled) {
        // The two halves share the row between them, as the styled spin halves do.
        (Down ? R.Top : R.Bottom) += Down ? -1 : 1;
    }
    // Taken before the face takes its border off, so the arrow's size follows the whole button and
    // not the area left inside it.
    const int Extent = std::min(R.Right - R.Left, R.Bottom - R.Top);
    // A drop-down arrow points down whatever Down says. Only the up-down style uses that flag.
    const bool ArrowDown = Style == bcsAltDropDownKx || Down;
    const TRect Glyph = DrawBack ? PaintGlyphFace(Canvas, R, Pressed, Active, Flat, Enabled, true) : R;
    DrawArrowGlyph(Canvas, ArrowGlyphRows(Glyph, Extent, ArrowDown, Pressed, Styled), ArrowDown, Enabled);
}

} // namespace

// ---- sizes

void MeasureSystemCheckBox() {
    TSize Size;
    TCustomStyleServices* S = StyleServices();
    // The classic check-box glyph; the platform draws it at the fixed size of its metrics.
    if (S->GetElementSize(nullptr, S->GetElementDetails(tbCheckBoxUncheckedNormal), esActual, Size) && Size.cx > 0 &&
        Size.cy > 0) {
        GCheckBoxSize = Size;
        return;
    }
    // Reached when the style gives no size or an empty one. It also replaces a size measured
    // earlier under another style.
    GCheckBoxSize = {13, 13};
}

TSize CheckBoxSize() {
    return GCheckBoxSize;
}

// The two alignments number their cases differently: horizontally 1 is right and 2 is centre,
// vertically 1 is centre and 2 is bottom. Other values keep the left or top side.
TRect AlignCheckBoxRect(const TRect& ARect, int HorzAlign, int VertAlign) {
    const int W = ARect.Right - ARect.Left;
    const int H = ARect.Bottom - ARect.Top;
    // The glyph is cut to the cell, so a cell smaller than the check box gets a rectangle of its
    // own size and no alignment on that side.
    const int GW = std::min(GCheckBoxSize.cx, W);
    const int GH = std::min(GCheckBoxSize.cy, H);
    TRect R = ARect;
    if (W > GW) {
        if (HorzAlign == 1) {
            R.Left = ARect.Right - GW;
        } else if (HorzAlign == 2) {
            // Both halves are rounded down separately: a 30-pixel cell and a 13-pixel glyph give
            // 15 - 6 = 9 pixels on the left and 8 on the right.
            R.Left = ARect.Left + W / 2 - GW / 2;
        }
    }
    if (H > GH) {
        if (VertAlign == 1) {
            R.Top = ARect.Top + H / 2 - GH / 2;
        } else if (VertAlign == 2) {
            R.Top = ARect.Bottom - GH;
        }
    }
    R.Right = R.Left + GW;
    R.Bottom = R.Top + GH;
    return R;
}

// Two thirds of the font height, made even in the styled look and odd in the classic one. A height
// of 15 gives 10, which stays 10 when styled and becomes 11 when classic.
int EditButtonWidthForFont(int FontHeight, bool Styled, int ScrollBarWidth) {
    int Width = MulDiv(FontHeight, 2, 3);
    if (Styled && Width % 2 == 1) {
        ++Width;
    } else if (!Styled && Width % 2 == 0) {
        ++Width;
    }
    // The scroll bar width is an upper limit applied last, so a limited width need not keep that
    // parity.
    return std::min(Width, ScrollBarWidth);
}

namespace {

// The measured width together with the look it belongs to, so that DefaultEditButtonWidth can tell
// when a switch of look has made it stale.
struct TKeptEditButtonWidth {
    int Width = 0;       // 0 until measured
    bool Styled = false; // the look it was measured in
};

TKeptEditButtonWidth& KeptEditButtonWidth() {
    static TKeptEditButtonWidth Kept;
    return Kept;
}

} // namespace

void RefreshDefaultEditButtonWidth() {
    // A screen-compatible surface with the default font stands for the screen's device context.
    TOwnedPtr<TBitmap> Screen(New<TBitmap>());
    Screen->SetSize(1, 1);
    TTextMetric Metric;
    GetTextMetrics(Screen->Canvas(), Metric);
    TKeptEditButtonWidth& Kept = KeptEditButtonWidth();
    // The look is stored before the width is computed from it, so the two fields describe the same
    // measurement.
    Kept.Styled = IsStyleServicesEnabled();
    Kept.Width = EditButtonWidthForFont(Metric.tmHeight, Kept.Styled, GetSystemMetrics(SM_CXVSCROLL));
}

int DefaultEditButtonWidth() {
    const TKeptEditButtonWidth& Kept = KeptEditButtonWidth();
    // Only a missing value or a changed look is noticed here. After a change of font or scroll bar
    // size, RefreshDefaultEditButtonWidth has to be called.
    if (Kept.Width == 0 || Kept.Styled != IsStyleServicesEnabled()) {
        RefreshDefaultEditButtonWidth();
    }
    return Kept.Width;
}

int FlatButtonExtent(int Extent, bool Flat) {
    // A flat button is a third larger, rounded to the nearest pixel: 12 becomes 16 and 17 becomes
    // 23.
    return Flat ? MulDiv(Extent, 4, 3) : Extent;
}

// ---- glyph geometry

std::vector<TRect> EllipsisGlyphRects(const TRect& R, bool Pressed) {
    // D is the side of a dot and G the gap between dots. In a 17-pixel-wide area both are 2, the
    // middle dot starts at 8 - 1 = 7, and the others start 4 pixels to either side, at 3 and 11.
    // Pressed shifts them all one pixel right and down.
    const int W = R.Right - R.Left;
    const int H = R.Bottom - R.Top;
    const int P = Pressed ? 1 : 0;
    const int D = W > 7 ? 2 : 1;
    const int G = W > 11 ? 2 : 1;
    const int X = R.Left + W / 2 + P - D / 2;
    const int Y = R.Top + H / 2 + P - D / 2;
    std::vector<TRect> Dots;
    for (const int DX : {-(G + D), 0, G + D}) {
        Dots.push_back({X + DX, Y, X + DX + D, Y + D});
    }
    return Dots;
}

// The first rectangle is the horizontal bar; a plus adds a vertical bar of the same length and
// thickness. L is the length and T the thickness, both taken from the shorter side M.
std::vector<TRect> PlusMinusGlyphRects(const TRect& R, bool Plus, bool Flat, bool Pressed) {
    const int W = R.Right - R.Left;
    const int H = R.Bottom - R.Top;
    const int P = Pressed ? 1 : 0;
    const int M = std::min(W, H);
    int L = std::max(M * 4 / 7, 1);
    const int T = std::max(L / 3, 1);
    const int Before = L;
    // Gives L the parity of M so that the bar can be centred exactly along that side. Where they
    // differ, a raised button rounds the length up and a flat one down: with M = 12 a length of 6
    // fits as it is, with M = 11 it becomes 7 or 5.
    L = Before + (Flat ? 0 : 1) - ((Before - (Flat ? 1 : 0)) % 2 == M % 2 ? 1 : 0);
    // The arms of a plus are equal only if length and thickness are both odd or both even. This
    // comes after the step above and may undo its parity. With M = 13, L is 7 and T is 2, so L
    // becomes 6.
    if (Plus && L % 2 != T % 2) {
        L += M < 12 ? 1 : -1;
    }
    // The flat rounding can take a length of 1 down to 0, for example with M = 2, so one pixel is
    // kept.
    L = std::max(L, 1);
    const int X = (W - L) / 2 + R.Left + P;
    const int Y = (H - T) / 2 + R.Top + P;
    std::vector<TRect> Bars = {{X, Y, X + L, Y + T}};
    if (Plus) {
        // Centres the vertical bar on the horizontal one. In a raised 13 x 13 area L = 6 and T = 2
        // give Shift = 2: the bars cover x 3 to 9 by y 5 to 7, and x 5 to 7 by y 3 to 9, ends
        // exclusive.
        const int Shift = L / 2 - T / 2;
        Bars.push_back({X + Shift, Y - Shift, X + Shift + T, Y - Shift + L});
    }
    return Bars;
}

std::vector<std::pair<TPoint, TPoint>> ArrowGlyphRows(const TRect& R, int Extent, bool Down, bool Pressed,
                                                      bool Styled) {
    // The base width steps with the button's size and is odd in each case, so the arrow ends in a
    // tip of one pixel. The styled look does not go below 5.
    const int A = Extent >= 19 ? 9 : Extent >= 16 ? 7 : (Extent > 11 || Styled) ? 5 : 3;
    const int Rows = A / 2 + 1;
    const int P = Pressed ? 1 : 0;
    const int X = (R.Left + R.Right - A) / 2 + P;
    const int Y = (R.Top + R.Bottom - Rows) / 2 + P;
    std::vector<std::pair<TPoint, TPoint>> Result;
    for (int I = 0; I < Rows; ++I) {
        // For a base of 7 there are four rows. Pointing down they are 7, 5, 3 and 1 pixels wide,
        // pointing up 1, 3, 5 and 7. The end X is exclusive.
        const int From = Down ? I : A / 2 - I;
        const int To = Down ? A - I : A / 2 + I + 1;
        Result.push_back({TPoint{X + From, Y + I}, TPoint{X + To, Y + I}});
    }
    return Result;
}

// Both halves get the same height, so an odd height leaves one row in the middle that belongs to
// neither: 15 rows split into 7, 1 and 7. PaintButtonControl fills that row with the frame colour.
void UpDownHalves(const TRect& R, TRect& Upper, TRect& Lower) {
    const int Half = (R.Bottom - R.Top) / 2;
    Upper = {R.Left, R.Top, R.Right, R.Top + Half};
    Lower = {R.Left, R.Bottom - Half, R.Right, R.Bottom};
}

// ---- painters

void PaintCheckBox(HDC DC, const TRect& ARect, TCheckBoxState State, bool Enabled, bool Flat, bool Pressed, bool Hot) {
    TCanvas& Canvas = *DC;
    const bool Styled = IsStyleServicesEnabled();
    TRect Square = CentredSquare(ARect);
    HRGN SavedClip = nullptr;
    if (Flat) {
        // The clip hides the border the system draws, which the flat look replaces with the single
        // line drawn at the end.
        SavedClip = IntersectCanvasClipRect(Canvas, Shrunk(Square, Styled ? 2 : 1));
        if (!Styled) {
            // Growing the square by one pixel moves the classic control's border out of the clip,
            // so only the inside and the check mark show.
            Square = Shrunk(Square, -1);
        }
    }
    if (Styled) {
        const int Base = State == cbChecked  ? tbCheckBoxCheckedNormal
                         : State == cbGrayed ? tbCheckBoxMixedNormal
                                             : tbCheckBoxUncheckedNormal;
        // Counts on the four states of each check-box kind following one another in the order
        // normal, hot, pressed, disabled.
        const int Offset = !Enabled ? 3 : Pressed ? 2 : Hot ? 1 : 0;
        StyleServices()->DrawElement(DC, StyleServices()->GetElementDetails(TThemedButton(Base + Offset)), ARect);
    } else {
        unsigned Flags = DFCS_BUTTONCHECK;
        // The grayed state needs both flags: a checked mark drawn in the three-state manner.
        Flags |= State == cbChecked ? DFCS_CHECKED : State == cbGrayed ? DFCS_CHECKED | DFCS_BUTTON3STATE : 0;
        Flags |= (Enabled ? 0 : DFCS_INACTIVE) | (Pressed ? DFCS_PUSHED : 0);
        TRect F = Square;
        DrawFrameControl(DC, F, DFC_BUTTON, Flags);
    }
    if (!Flat) {
        return;
    }
    // The clip has to go first, because the frame lies just outside it and would be cut away.
    RestoreCanvasClipRegion(Canvas, SavedClip);
    // In the classic look the square was grown by one, so shrinking it again puts the frame on the
    // edge of the original square. A hot classic box is framed in the face colour instead of the
    // shadow colour.
    FrameWith(Canvas, Shrunk(Square, 1), Styled || !Hot ? clBtnShadow : clBtnFace);
}

void PaintButtonFace(TCanvas& Canvas, const TRect& ARect, TColor BackColor, bool Enabled, bool Hot, bool Flat,
                     bool Pressed) {
    if (IsStyleServicesEnabled()) {
        // A style may leave corners or whole parts unpainted, so the background goes in first.
        // clNone leaves what is already on the canvas; the classic look does not use BackColor.
        if (BackColor != clNone) {
            FillWith(Canvas, ARect, BackColor);
        }
        StyleServices()->DrawElement(&Canvas, FaceElement(Enabled, Hot, Flat, Pressed), ARect);
        return;
    }
    if (Flat) {
        FillWith(Canvas, ARect, clBtnFace);
        return;
    }
    TRect E = ARect;
    DrawEdge(&Canvas, E, Pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE);
}

void PaintEditButtonControlFace(TCanvas& Canvas, const TRect& ARect, TColor BackColor, bool Enabled, bool Active,
                                bool Flat, bool Pressed) {
    const bool Classic = !IsStyleServicesEnabled();
    // Only an active flat button in the classic look needs the clip and the edge. In the other
    // cases PaintButtonFace does all the work.
    const bool Clipped = Active && Flat && Classic;
    HRGN SavedClip = Clipped ? IntersectCanvasClipRect(Canvas, Shrunk(ARect, 1)) : nullptr;
    // For an active button at 0 to 20 the clip covers 1 to 19 and the face is drawn from -1 to 21.
    // The outer one-pixel ring is left for the edge.
    const TRect Face = Flat && Classic ? Shrunk(ARect, Active ? -1 : -2) : ARect;
    PaintButtonFace(Canvas, Face, BackColor, Enabled, Active, Flat, Pressed);
    if (!Clipped) {
        return;
    }
    RestoreCanvasClipRegion(Canvas, SavedClip);
    // Drawn after the clip is restored, since it lies in the ring the clip had kept out.
    DrawOnePixelEdge(Canvas, ARect, Pressed);
}

void PaintButtonControlContent(TCanvas& Canvas, TDrawButtonControlStyleKx Style, const TRect& ARect, bool DrawBack,
                               bool DownDirect, bool Pressed, bool Active, bool Flat, bool Enabled) {
    const bool Classic = !IsStyleServicesEnabled();
    const bool Clipped = Active && Flat && Classic;
    HRGN SavedClip = Clipped ? IntersectCanvasClipRect(Canvas, Shrunk(ARect, 1)) : nullptr;
    // The part is drawn larger than its place so that its own border falls outside the clip. An
    // inactive flat part grows by two and is not clipped here; PaintButtonControl sets the clip
    // for that case.
    const TRect R = Flat && Classic ? Shrunk(ARect, Active ? -1 : -2) : ARect;
    switch (Style) {
    case bcsDropDownKx:
        PaintDropDownPart(Canvas, R, DrawBack, Pressed, Active, Flat, Enabled);
        break;
    case bcsEllipsisKx:
        PaintEllipsisPart(Canvas, R, DrawBack, Pressed, Active, Flat, Enabled);
        break;
    case bcsUpDownKx:
        PaintSpinPart(Canvas, R, DrawBack, DownDirect, Pressed, Active, Flat, Enabled);
        break;
    case bcsPlusKx:
    case bcsMinusKx:
        PaintPlusMinusPart(Canvas, R, Style == bcsPlusKx, DrawBack, Pressed, Active, Flat, Enabled);
        break;
    case bcsAltDropDownKx:
    case bcsAltUpDownKx:
        PaintArrowPart(Canvas, R, Style, DrawBack, DownDirect, Pressed, Active, Flat, Enabled);
        break;
    // Nothing is drawn for a check box here, because PaintButtonControl sends that style to
    // PaintCheckBoxButton before it gets this far.
    case bcsCheckboxKx:
        break;
    }
    if (!Clipped) {
        return;
    }
    RestoreCanvasClipRegion(Canvas, SavedClip);
    // The edge belongs to the background, so a caller that asked for the glyph alone does not get
    // it.
    if (DrawBack) {
        DrawOnePixelEdge(Canvas, ARect, Pressed);
    }
}

namespace {

void PaintCheckBoxButton(TCanvas& Canvas, const TRect& ARect, TColor FrameColor, int PressedPart, bool Flat,
                         bool Active, bool Enabled, TCheckBoxState CheckState) {
    const bool Classic = !IsStyleServicesEnabled();
    const int W = ARect.Right - ARect.Left;
    const int H = ARect.Bottom - ARect.Top;
    TRect Square = ARect;
    if (W > H) {
        Square.Left += (W - H) / 2;
        Square.Right = Square.Left + H;
    } else {
        Square.Top += (H - W) / 2;
        Square.Bottom = Square.Top + W;
    }
    if (Flat && Classic) {
        // Leaves a ring of one pixel for the outer frame. PaintCheckBox puts its own flat frame on
        // the edge of the square it is given, so the two frames lie side by side.
        Square = Shrunk(Square, 1);
    }
    PaintCheckBox(&Canvas, Square, CheckState, Enabled, Flat, PressedPart != 0, Active);
    if (!Flat) {
        return;
    }
    if (Classic) {
        // Undoes the shrinking above, so the edge or frame below runs around the full square.
        Square = Shrunk(Square, -1);
    }
    // An active classic box gets a sunken edge in place of FrameColor; the styled look keeps the
    // coloured frame even when active.
    if (Active && Classic) {
        TRect E = Square;
        DrawEdge(&Canvas, E, BDR_SUNKENOUTER, BF_RECT);
        return;
    }
    FrameWith(Canvas, Square, FrameColor);
}

} // namespace

// For the up-down styles PressedPart is 1 for the upper and 2 for the lower half; for the others,
// any value but 0 means pressed. Check boxes take a path of their own. What remains is drawn as
// content, with a frame around it in the flat idle classic look.
void PaintButtonControl(TCanvas& Canvas, const TRect& ARect, TColor FrameColor, TDrawButtonControlStyleKx Style,
                        int PressedPart, bool Flat, bool Active, bool Enabled, TCheckBoxState CheckState, bool DrawBack,
                        double /*Scale*/) {
    if (Style == bcsCheckboxKx) {
        PaintCheckBoxButton(Canvas, ARect, FrameColor, PressedPart, Flat, Active, Enabled, CheckState);
        return;
    }
    // Only an idle flat button in the classic look is framed here. When active it gets its edge in
    // PaintButtonControlContent, and the styled look brings its own border.
    const bool FlatFrame = Flat && !Active && !IsStyleServicesEnabled();
    TRect R = FlatFrame ? Shrunk(ARect, 1) : ARect;
    HRGN SavedClip = FlatFrame ? IntersectCanvasClipRect(Canvas, R) : nullptr;
    if (Style == bcsUpDownKx || Style == bcsAltUpDownKx) {
        TRect Upper, Lower;
        UpDownHalves(R, Upper, Lower);
        // Under the flat frame each half gives up one more pixel on each side, which makes room
        // for the dividing band.
        const int Part = FlatFrame ? 1 : 0;
        PaintButtonControlContent(Canvas, Style, Shrunk(Upper, Part), DrawBack, false, PressedPart == 1, Active, Flat,
                                  Enabled);
        PaintButtonControlContent(Canvas, Style, Shrunk(Lower, Part), DrawBack, true, PressedPart == 2, Active, Flat,
                                  Enabled);
        const bool Odd = (R.Bottom - R.Top) % 2 == 1;
        if ((FrameColor != clNone && Odd) || FlatFrame) {
            const int Middle = (R.Top + R.Bottom) / 2;
            TRect Band{R.Left, Middle, R.Right, Middle + (Odd ? 1 : 0)};
            // The flat band takes in one row of each half, so it is two rows high for an even
            // height and three for an odd one. With R from 1 to 14, Middle is 7 and the band
            // covers rows 6 to 8. It must be painted after the halves, because their enlarged
            // parts overlap it.
            if (FlatFrame) {
                Band.Top -= 1;
                Band.Bottom += 1;
            }
            if (FrameColor != clNone) {
                FillWith(Canvas, Band, FrameColor);
            }
        }
    } else {
        PaintButtonControlContent(Canvas, Style, R, DrawBack, true, PressedPart != 0, Active, Flat, Enabled);
    }
    if (!FlatFrame) {
        return;
    }
    // The frame runs along the edge of ARect, one pixel outside the clip, so the old clip has to
    // be back before it is drawn.
    RestoreCanvasClipRegion(Canvas, SavedClip);
    FrameWith(Canvas, ARect, FrameColor);
}

} // namespace kx
