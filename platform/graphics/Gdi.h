// Gdi.h: the GDI-style routines the system calls on a device context (HDC = TCanvas*): text
// drawing and metrics, block transfers with raster operations, alpha and colour-key blending,
// the classic 3-D edges and frame controls, and clip-region routines.
// Coordinates are logical and go through the context's mapping (Canvas.h), except for clip
// regions, which are device pixels; rectangles exclude their right and bottom edges.
#pragma once

#include "platform/graphics/Canvas.h"

#include <vector>

namespace kx {

// ---- device context state

int SetBkMode(HDC DC, int Mode); // returns the previous mode
int GetBkMode(HDC DC);
TColorRef SetBkColor(HDC DC, TColor Color);
TColorRef GetBkColor(HDC DC);
TColorRef SetTextColor(HDC DC, TColor Color);
TColorRef GetTextColor(HDC DC);
unsigned SetTextAlign(HDC DC, unsigned Align);
int SetStretchBltMode(HDC DC, int Mode);
constexpr TColorRef CLR_INVALID = 0xFFFFFFFF;

// ---- mapping modes (TCanvasMapping in Canvas.h). Each routine puts the previous value in Old
// when given. SetMapMode answers the previous mode, or 0 for a mode other than MM_TEXT and
// MM_ANISOTROPIC; switching to MM_TEXT resets both extents to (1, 1). The extent routines change
// nothing under MM_TEXT, and refuse a zero extent (false).

int SetMapMode(HDC DC, int Mode);
bool SetWindowOrgEx(HDC DC, int X, int Y, TPoint* Old);
bool SetWindowExtEx(HDC DC, int X, int Y, TSize* Old);
bool SetViewportOrgEx(HDC DC, int X, int Y, TPoint* Old);
bool SetViewportExtEx(HDC DC, int X, int Y, TSize* Old);
// Converts the points in place between logical and device coordinates.
bool LPtoDP(HDC DC, TPoint* Points, int Count);
bool DPtoLP(HDC DC, TPoint* Points, int Count);

// ---- clipping. GetClipRgn answers 1 and copies the clip region, or 0 when there is none.

int GetClipRgn(HDC DC, HRGN Region);
int SelectClipRgn(HDC DC, HRGN Region); // nullptr removes the clip region
int ExtSelectClipRgn(HDC DC, HRGN Region, TRegionCombine Mode);
int IntersectClipRect(HDC DC, int Left, int Top, int Right, int Bottom);
int ExcludeClipRect(HDC DC, int Left, int Top, int Right, int Bottom);
int GetClipBox(HDC DC, TRect& R);
// Saved-and-intersected clip for code that must stay inside a rectangle; restores on destruction.
class TClipGuard {
public:
    TClipGuard(TCanvas& Canvas, const TRect& R);
    ~TClipGuard();
    TClipGuard(const TClipGuard&) = delete;
    TClipGuard& operator=(const TClipGuard&) = delete;

private:
    TCanvas& FCanvas;
    TRegion FSaved;
    bool FHadClip;
};

// ---- text

constexpr unsigned DT_TOP = 0x0;
constexpr unsigned DT_LEFT = 0x0;
constexpr unsigned DT_CENTER = 0x1;
constexpr unsigned DT_RIGHT = 0x2;
constexpr unsigned DT_VCENTER = 0x4;
constexpr unsigned DT_BOTTOM = 0x8;
constexpr unsigned DT_WORDBREAK = 0x10;
constexpr unsigned DT_SINGLELINE = 0x20;
constexpr unsigned DT_EXPANDTABS = 0x40;
constexpr unsigned DT_TABSTOP = 0x80;
constexpr unsigned DT_NOCLIP = 0x100;
constexpr unsigned DT_EXTERNALLEADING = 0x200;
constexpr unsigned DT_CALCRECT = 0x400;
constexpr unsigned DT_NOPREFIX = 0x800;
constexpr unsigned DT_INTERNAL = 0x1000;
constexpr unsigned DT_EDITCONTROL = 0x2000;
constexpr unsigned DT_PATH_ELLIPSIS = 0x4000;
constexpr unsigned DT_END_ELLIPSIS = 0x8000;
constexpr unsigned DT_MODIFYSTRING = 0x10000;
constexpr unsigned DT_RTLREADING = 0x20000;
constexpr unsigned DT_WORD_ELLIPSIS = 0x40000;
constexpr unsigned DT_HIDEPREFIX = 0x100000;

struct TDrawTextParams {
    unsigned cbSize = sizeof(TDrawTextParams);
    int iTabLength = 8; // in average character widths
    int iLeftMargin = 0;
    int iRightMargin = 0;
    unsigned uiLengthDrawn = 0; // out: characters processed
};
using DRAWTEXTPARAMS = TDrawTextParams;

// Returns the height of the text (with DT_VCENTER or DT_BOTTOM, the offset from R.Top to the
// bottom of the drawn text); with DT_CALCRECT nothing is drawn and R receives the text's extent.
// Count < 0 takes the whole text. The text shows in the context's text colour, on the background
// colour when the background mode is OPAQUE; '&' marks the next letter for underlining unless
// DT_NOPREFIX ("&&" is one '&'). Ellipses are three full stops.
int DrawText(HDC DC, const String& Text, int Count, TRect& R, unsigned Format);
int DrawTextEx(HDC DC, const String& Text, int Count, TRect& R, unsigned Format, TDrawTextParams* Params);
inline int DrawText(HDC DC, const String& Text, TRect& R, unsigned Format) {
    return DrawText(DC, Text, -1, R, Format);
}

constexpr unsigned ETO_OPAQUE = 0x2;
constexpr unsigned ETO_CLIPPED = 0x4;
// Text at (X, Y) under the text alignment; ETO_OPAQUE fills R with the background colour first,
// ETO_CLIPPED keeps the text inside R.
bool ExtTextOut(HDC DC, int X, int Y, unsigned Options, const TRect* R, const String& Text);
bool TextOut(HDC DC, int X, int Y, const String& Text);

struct TTextMetric {
    int tmHeight = 0;
    int tmAscent = 0;
    int tmDescent = 0;
    int tmInternalLeading = 0;
    int tmExternalLeading = 0;
    int tmAveCharWidth = 0;
    int tmMaxCharWidth = 0;
    int tmWeight = 400;
    int tmOverhang = 0;
    Byte tmItalic = 0;
    Byte tmUnderlined = 0;
    Byte tmStruckOut = 0;
    Byte tmPitchAndFamily = 0;
    Byte tmCharSet = 0;
};
bool GetTextMetrics(HDC DC, TTextMetric& Metric);
bool GetTextExtentPoint32(HDC DC, const String& Text, TSize& Size);
// Extents of the first Count UTF-16 units of Text (Count < 0: all): Size of them all; Dx (when
// given) gets one cumulative extent per unit, so Dx[i] is the width of units 0..i; Fit (when
// given) the number of units whose cumulative extent is at most MaxExtent. A cluster of several
// units (a surrogate pair, a letter with combining marks) adds its whole width at its first unit
// and nothing at the others, so a fit never ends inside a cluster.
bool GetTextExtentExPoint(HDC DC, const String& Text, int Count, int MaxExtent, int* Fit, std::vector<int>* Dx,
                          TSize& Size);

// ---- lines

// Counts[i] points each, taken in turn from Points, as separate polylines in the pen; false (and
// nothing drawn) when a count is below 2 or the counts need more points than there are.
bool PolyPolyline(HDC DC, const std::vector<TPoint>& Points, const std::vector<int>& Counts);

// ---- block transfers. Raster operation codes as the platform numbers them.

constexpr Cardinal SRCCOPY = 0x00CC0020;
constexpr Cardinal SRCPAINT = 0x00EE0086;
constexpr Cardinal SRCAND = 0x008800C6;
constexpr Cardinal SRCINVERT = 0x00660046;
constexpr Cardinal SRCERASE = 0x00440328;
constexpr Cardinal NOTSRCCOPY = 0x00330008;
constexpr Cardinal NOTSRCERASE = 0x001100A6;
constexpr Cardinal MERGECOPY = 0x00C000CA;
constexpr Cardinal MERGEPAINT = 0x00BB0226;
constexpr Cardinal PATCOPY = 0x00F00021;
constexpr Cardinal PATPAINT = 0x00FB0A09;
constexpr Cardinal PATINVERT = 0x005A0049;
constexpr Cardinal DSTINVERT = 0x00550009;
constexpr Cardinal BLACKNESS = 0x00000042;
constexpr Cardinal WHITENESS = 0x00FF0062;

// Raster operations combine source, destination and the destination's brush (the pattern)
// bitwise in RGB; any ternary operation code works, the named ones above are the ones in use.
bool BitBlt(HDC Dest, int X, int Y, int Width, int Height, HDC Src, int XSrc, int YSrc, Cardinal Rop);
bool StretchBlt(HDC Dest, int X, int Y, int Width, int Height, HDC Src, int XSrc, int YSrc, int WidthSrc, int HeightSrc,
                Cardinal Rop);
bool PatBlt(HDC DC, int X, int Y, int Width, int Height, Cardinal Rop);
bool InvertRect(HDC DC, const TRect& R);
bool FillRect(HDC DC, const TRect& R, TColor Color);
bool FrameRect(HDC DC, const TRect& R, TColor Color);
bool DrawFocusRect(HDC DC, const TRect& R);

constexpr Byte AC_SRC_OVER = 0;
constexpr Byte AC_SRC_ALPHA = 1;
struct TBlendFunction {
    Byte BlendOp = AC_SRC_OVER;
    Byte BlendFlags = 0;
    Byte SourceConstantAlpha = 255;
    Byte AlphaFormat = 0; // AC_SRC_ALPHA: the source's per-pixel (premultiplied) alpha counts too
};
bool AlphaBlend(HDC Dest, int X, int Y, int Width, int Height, HDC Src, int XSrc, int YSrc, int WidthSrc, int HeightSrc,
                const TBlendFunction& Blend);
// Source pixels of the key colour leave the destination unchanged.
bool TransparentBlt(HDC Dest, int X, int Y, int Width, int Height, HDC Src, int XSrc, int YSrc, int WidthSrc,
                    int HeightSrc, TColorRef TransparentColor);

// ---- the classic 3-D edges

constexpr unsigned BDR_RAISEDOUTER = 0x1;
constexpr unsigned BDR_SUNKENOUTER = 0x2;
constexpr unsigned BDR_RAISEDINNER = 0x4;
constexpr unsigned BDR_SUNKENINNER = 0x8;
constexpr unsigned BDR_OUTER = 0x3;
constexpr unsigned BDR_INNER = 0xC;
constexpr unsigned BDR_RAISED = 0x5;
constexpr unsigned BDR_SUNKEN = 0xA;
constexpr unsigned EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER;
constexpr unsigned EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER;
constexpr unsigned EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER;
constexpr unsigned EDGE_BUMP = BDR_RAISEDOUTER | BDR_SUNKENINNER;

constexpr unsigned BF_LEFT = 0x1;
constexpr unsigned BF_TOP = 0x2;
constexpr unsigned BF_RIGHT = 0x4;
constexpr unsigned BF_BOTTOM = 0x8;
constexpr unsigned BF_TOPLEFT = BF_TOP | BF_LEFT;
constexpr unsigned BF_TOPRIGHT = BF_TOP | BF_RIGHT;
constexpr unsigned BF_BOTTOMLEFT = BF_BOTTOM | BF_LEFT;
constexpr unsigned BF_BOTTOMRIGHT = BF_BOTTOM | BF_RIGHT;
constexpr unsigned BF_RECT = BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM;
constexpr unsigned BF_MIDDLE = 0x800;
constexpr unsigned BF_SOFT = 0x1000;
constexpr unsigned BF_ADJUST = 0x2000;
constexpr unsigned BF_FLAT = 0x4000;
constexpr unsigned BF_MONO = 0x8000;

// Draws the edge inside R; BF_ADJUST shrinks R by the edge drawn, BF_MIDDLE fills the inside
// with the button face.
bool DrawEdge(HDC DC, TRect& R, unsigned Edge, unsigned Flags);

constexpr unsigned DFC_CAPTION = 1;
constexpr unsigned DFC_MENU = 2;
constexpr unsigned DFC_SCROLL = 3;
constexpr unsigned DFC_BUTTON = 4;

constexpr unsigned DFCS_CAPTIONCLOSE = 0x0;
constexpr unsigned DFCS_CAPTIONMIN = 0x1;
constexpr unsigned DFCS_CAPTIONMAX = 0x2;
constexpr unsigned DFCS_CAPTIONRESTORE = 0x3;
constexpr unsigned DFCS_SCROLLUP = 0x0;
constexpr unsigned DFCS_SCROLLDOWN = 0x1;
constexpr unsigned DFCS_SCROLLLEFT = 0x2;
constexpr unsigned DFCS_SCROLLRIGHT = 0x3;
constexpr unsigned DFCS_SCROLLCOMBOBOX = 0x5;
constexpr unsigned DFCS_SCROLLSIZEGRIP = 0x8;
constexpr unsigned DFCS_SCROLLSIZEGRIPRIGHT = 0x10;
constexpr unsigned DFCS_BUTTONCHECK = 0x0;
constexpr unsigned DFCS_BUTTONRADIOIMAGE = 0x1;
constexpr unsigned DFCS_BUTTONRADIOMASK = 0x2;
constexpr unsigned DFCS_BUTTONRADIO = 0x4;
constexpr unsigned DFCS_BUTTON3STATE = 0x8;
constexpr unsigned DFCS_BUTTONPUSH = 0x10;
constexpr unsigned DFCS_INACTIVE = 0x100;
constexpr unsigned DFCS_PUSHED = 0x200;
constexpr unsigned DFCS_CHECKED = 0x400;
constexpr unsigned DFCS_TRANSPARENT = 0x800;
constexpr unsigned DFCS_HOT = 0x1000;
constexpr unsigned DFCS_ADJUSTRECT = 0x2000;
constexpr unsigned DFCS_FLAT = 0x4000;
constexpr unsigned DFCS_MONO = 0x8000;

// Frame controls in the classic look: push buttons, 13 x 13 check boxes (grey inside when
// inactive or three-state checked), radio buttons, scroll arrows, the combo-box arrow, the size
// grip and the caption's close button.
bool DrawFrameControl(HDC DC, TRect& R, unsigned Type, unsigned State);

} // namespace kx
