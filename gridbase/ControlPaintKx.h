// ControlPaintKx.h: painting of the small controls drawn inside cells and edit boxes: check boxes,
// button faces and the edit-button kinds (drop-down arrow, ellipsis, up-down, plus, minus and
// their alternative forms). Each kind paints through the style services when they are enabled
// (IsStyleServicesEnabled) and with the classic frame controls and edges otherwise.
// The glyph geometry routines are pure: painters and tests share them, so a glyph is where its
// geometry says. Sizes derive from the rectangle, the system check box and the screen font.
#pragma once

#include "gridbase/GridTypesKx.h"
#include "platform/graphics/Color.h"
#include "platform/rtl/Rect.h"
#include "platform/ui/StdCtrls.h"

#include <vector>

namespace kx {

class TCanvas;
using HDC = TCanvas*;

// ---- sizes

// Measures the system check box once (start-up); CheckBoxSize answers it (13 x 13 until then).
void MeasureSystemCheckBox();
TSize CheckBoxSize();
// One check-box glyph placed in ARect: HorzAlign 0 left, 1 right, 2 centre; VertAlign 0 top,
// 1 centre, 2 bottom. The glyph never exceeds the rectangle.
TRect AlignCheckBoxRect(const TRect& ARect, int HorzAlign, int VertAlign);
// The default width of flat edit buttons: two thirds of the screen font's height, even with styles
// on and odd without, at most the vertical scroll-bar width. Measured once at start-up
// (RefreshDefaultEditButtonWidth) and kept; the first read after a look switch measures it again,
// since its parity follows the look. Edit boxes and the axis grid read this one value.
int DefaultEditButtonWidth();
void RefreshDefaultEditButtonWidth();
int EditButtonWidthForFont(int FontHeight, bool Styled, int ScrollBarWidth);
// Extent * 4 / 3 rounded when Flat, else Extent.
int FlatButtonExtent(int Extent, bool Flat);

// ---- glyph geometry (R is the rectangle the glyph is drawn in, after the face's shrink)

// The three d x d dots of the ellipsis.
std::vector<TRect> EllipsisGlyphRects(const TRect& R, bool Pressed);
// The bar of a minus, or the two bars of a plus.
std::vector<TRect> PlusMinusGlyphRects(const TRect& R, bool Plus, bool Flat, bool Pressed);
// The rows of an arrow, each a run [first.X, second.X) on row first.Y, first row first. Extent is
// the smaller side of the part before the face's shrink, which decides the arrow's width.
std::vector<std::pair<TPoint, TPoint>> ArrowGlyphRows(const TRect& R, int Extent, bool Down, bool Pressed, bool Styled);
// The two halves of an up-down button; with an odd height the middle row belongs to neither.
void UpDownHalves(const TRect& R, TRect& Upper, TRect& Lower);

// ---- painters

void PaintCheckBox(HDC DC, const TRect& ARect, TCheckBoxState State, bool Enabled, bool Flat, bool Pressed, bool Hot);
void PaintButtonFace(TCanvas& Canvas, const TRect& ARect, TColor BackColor, bool Enabled, bool Hot, bool Flat,
                     bool Pressed);
// A whole edit button: PressedPart 0 none, 1 the first or upper part, 2 the lower part. Glyphs are
// sized from the rectangle, so Scale (given by callers that scale their buttons) changes nothing.
void PaintButtonControl(TCanvas& Canvas, const TRect& ARect, TColor FrameColor, TDrawButtonControlStyleKx Style,
                        int PressedPart, bool Flat, bool Active, bool Enabled, TCheckBoxState CheckState, bool DrawBack,
                        double Scale = 1.0);
// Face and glyph of one part; DownDirect picks the lower arrow of up-down kinds.
void PaintButtonControlContent(TCanvas& Canvas, TDrawButtonControlStyleKx Style, const TRect& ARect, bool DrawBack,
                               bool DownDirect, bool Pressed, bool Active, bool Flat, bool Enabled);
void PaintEditButtonControlFace(TCanvas& Canvas, const TRect& ARect, TColor BackColor, bool Enabled, bool Active,
                                bool Flat, bool Pressed);

} // namespace kx
