// ToolCtrlsKx.h: the free drawing and tool routines every grid, edit box and drop-down of the
// library paints with: colour mixing and grey levels, gradient fills and gradient line stacks, the
// one text painter of cells (WriteTextInRect), clip-region save and restore, the style tests, the
// keyboard shift state and the swallowing of the mouse press that closed a pop-up.
// The routines keep no state except the shared text bitmap (reference counted; the foundation's
// start-up acquires it once and its shutdown releases it, which also frees the shared alpha bitmap
// of CacheAlphaBitmapKx.h).
// Halving is integer division that drops the fraction throughout.
#pragma once

#include "gridbase/Forward.h"
#include "platform/db/DBTypes.h"
#include "platform/graphics/Color.h"
#include "platform/rtl/Rect.h"
#include "platform/ui/Controls.h"
#include "platform/ui/StdCtrls.h"

#include <vector>

namespace kx {

class TCanvas;
class TRegion;
using HRGN = TRegion*;

// ---- colours (system colours are converted to RGB first)

// Per channel From + truncate((To - From) / 255 * Weight), clamped; Weight 0..255.
TColor MixColors(TColor FromColor, TColor ToColor, double Weight);
// Per channel Color1 + Percent * (Color2 - Color1) / 100, rounded half to even and clamped, so
// percentages outside 0..100 extrapolate. The result is a plain RGB colour.
TColor MixColorsByPercent(TColor Color1, TColor Color2, int Percent);
// Grey level 0..255: (77 R + 150 G + 29 B) >> 8.
int ColorLuminance(TColor Color);
TColor GrayOfColor(TColor Color);
// B only when it is strictly darker than A.
TColor DarkerColor(TColor A, TColor B);
// Hue and saturation kept, lightness set to Lightness / 256.
TColor ColorWithLightness(TColor Color, int Lightness);

// ---- gradients

// One pixel row at a time from FromColor (top row) to ToColor (bottom row); only the rows inside
// the canvas's clip box are drawn, so the cost follows what shows, not the rectangle's height.
void FillGradientRect(TCanvas& Canvas, const TRect& Rect, TColor FromColor, TColor ToColor);
// Points are taken in pairs, each pair one line from Origin + first to Origin + second, which
// covers the pixels from the first x to one before the second x. Line i of n gets the colour i /
// (n - 1) of the way; lines outside the clip box are skipped. While the shared alpha bitmap is
// captured the lines go into it instead.
void DrawGradientHorzLines(TCanvas& Canvas, const TPoint& Origin, const std::vector<TPoint>& Points, TColor FromColor,
                           TColor ToColor);

// ---- style and input state

bool IsStyleServicesEnabled();
bool IsVclCustomStyleActive();
// Shift, Alt and Ctrl as the keyboard has them now; never mouse buttons.
TShiftState ReadKeyboardShiftState();
bool FieldTypeCanBeImageIndex(TFieldType FieldType);

// ---- clip regions

// Narrows the clip to R and returns the previous region (the caller hands it to
// RestoreCanvasClipRegion), or nullptr when the canvas had no clip region.
HRGN IntersectCanvasClipRect(TCanvas& Canvas, const TRect& R);
// nullptr removes the clipping; otherwise selects Region and deletes it.
void RestoreCanvasClipRegion(TCanvas& Canvas, HRGN Region);

struct TSavedClipKx {
    bool HadClip = false;
    HRGN Region = nullptr; // a copy of the clip region; freed by RestoreClip
};
void SaveAndIntersectClip(TCanvas& Canvas, const TRect& R, TSavedClipKx& Saved);
void RestoreClip(TCanvas& Canvas, TSavedClipKx& Saved);

// ---- pop-up closing clicks

// Removes the pending left press on Control (a graphic control of the window the press went to)
// and answers true; false, removing nothing, when the next press is elsewhere or a release comes
// first.
bool PeekMouseDownOnControl(TControl* Control);
// As PeekMouseDownOnControl, and the press must lie inside Rect (Control's client coordinates,
// left and top inclusive) as well as inside the client area.
bool PeekMouseDownInControlRect(TControl* Control, const TRect& Rect);

// ---- text

// Whether the first character reads right to left (right-to-left letters and Arabic digits); for
// neutral characters Default; false for an empty text.
bool TextStartsRightToLeft(const String& Text, bool Default = false);
int TextWidthByDrawText(TCanvas& Canvas, const String& Text);

// The text painter of cells: aligns, wraps, indents and shortens Text in ARect. Single-line text
// without margins, wrap or ellipsis goes out in one clipped text call; the rest through DrawTextEx.
// Without FillRect the background under the text stays as it was.
void WriteTextInRect(TCanvas& Canvas, const TRect& ARect, bool FillRect, int DX, int DY, const String& Text,
                     TAlignment Alignment, TTextLayout Layout, bool WordWrap, bool EndEllipsis, int LeftMargin,
                     int RightMargin, bool RightToLeft, bool SingleLine);

// Text turned by Angle degrees (counter-clockwise) in ARect, aligned along the rectangle's width
// and laid out along its height. Answers the text's width; CalcOnly draws nothing. Turned text has
// no overhang on this platform. The canvas font is given back unchanged.
int WriteRotatedText(TCanvas& Canvas, const TRect& ARect, bool FillRect, int DX, int DY, const String& Text,
                     TAlignment Alignment, TTextLayout Layout, int Angle, bool CalcOnly);
// Text running upward (90 degrees).
int WriteVerticalText(TCanvas& Canvas, const TRect& ARect, bool FillRect, int DX, int DY, const String& Text,
                      TAlignment Alignment, TTextLayout Layout, bool CalcOnly);

// ---- process-wide drawing objects

void AcquireSharedTextBitmap();
void ReleaseSharedTextBitmap();
int SharedTextBitmapRefCount();

// The foundation's start-up calls these in its order: the shared text bitmap, the graphic-provider
// list with the BMP provider; the done function frees them and the shared alpha bitmap.
void InitToolCtrlsKxDrawing();
void DoneToolCtrlsKxDrawing();

} // namespace kx
