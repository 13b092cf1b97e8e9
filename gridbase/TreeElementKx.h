// TreeElementKx.h: the tree cell elements (expand boxes and dotted connector lines) that the
// grids' tree columns paint, and the placement of drop-down windows near the control that opened
// them.
// Dots sit on pixels chosen by their absolute position and LineParity, so the connector of one
// row continues the dot pattern of the row above whatever the row heights.
#pragma once

#include "gridbase/GridTypesKx.h"
#include "platform/rtl/Rect.h"

namespace kx {

class TCanvas;
class TControl;
class TWinControl;

enum class TTreeViewGlyphStyleKx : Byte { tvgsDefaultKx, tvgsClassicKx, tvgsThemedKx, tvgsExplorerThemedKx };
using enum TTreeViewGlyphStyleKx;
// Element 0..4: expanded box (minus), 5..9: collapsed box (plus); 10 branch, 11 last branch,
// 12 first branch, 13 pass-through, 14 right stub. Within each box group, 0/5 have lines up,
// down and right, 1/6 up and right, 2/7 down and right, 3/8 right only, 4/9 none.
void PaintTreeElement(TCanvas& Canvas, const TRect& ARect, int Element, TTreeViewGlyphStyleKx GlyphStyle,
                      bool UseStyleColors, bool ShiftBoxLeft, double HorzScale, double VertScale, int LineParity);
// One-pixel dots every second pixel (twice the pen width), all drawn with one PolyPolyline call.
void DrawDottedLine(TCanvas& Canvas, const TPoint& StartPoint, int Length, int Parity, bool Horizontal);

// The top-left screen position for Popup below ScreenRect (or above, when it only fits there or
// has more room there), on the work area of the monitor nearest the rectangle. Align: 0 left,
// 1 right, 2 centre. The pop-up shrinks to the room it gets and is told its grip corners.
void PlacePopupNearRect(const TRect& ScreenRect, TWinControl* Popup, int Align, TPoint& Pos);
void PlacePopupNearEdit(TControl* Edit, TWinControl* Popup, int Align, TPoint& Pos);

// The theme handle of explorer-look tree glyphs; the start-up opens it. The platform has one look
// of tree glyphs, so the handle only marks that the start-up ran.
void OpenTreeViewThemeHandle();
void CloseTreeViewThemeHandle();
bool TreeViewThemeHandle();

} // namespace kx
