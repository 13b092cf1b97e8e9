// Canvas.h: TCanvas, the drawing surface every control and picture paints on, over a Cairo
// surface, with its pen, brush and font.
//
// The canvas is its own device context: HDC is a TCanvas*. The context's text colour, background
// colour and background mode follow the font and brush that changed since they were last brought
// up to date (as the platform selects its objects lazily); every drawing entry point, the canvas's
// own and the GDI-style routines of Gdi.h alike, brings them up to date first, so no caller needs a
// Handle() call. SetBkMode(Canvas, ...) followed by a text call keeps the explicit mode until the
// brush changes again.
// Geometry follows the platform's pixel rules: rectangles exclude their right and bottom edges,
// LineTo leaves out its end point, shapes and 1-pixel lines are drawn without anti-aliasing;
// text is anti-aliased. Pen modes other than pmCopy and raster operations other than SRCCOPY
// work on the pixels of image surfaces (all surfaces of this platform are image surfaces).
// The clip region is kept here in device pixels (a TRegion), so reading it back is exact.
// Mapping: logical coordinates reach the device through the mapping mode (TCanvasMapping), which
// is the Cairo context's matrix, so shapes, text and pictures are scaled, mirrored or flipped
// alike. Rectangles map as areas (their edges map); points of lines and polygons map as the
// platform maps points, to the device pixel at the mapped point, so under a mirrored x axis a
// line at logical x lands on device W - x while a one-pixel rectangle at x lands on W - x - 1
// (drawing code of mirrored grids shifts its lines by one pixel for that reason). Clip regions
// are device pixels; clip rectangles (IntersectClipRect, ClipRect) are logical. A new surface
// starts with the plain mapping.
#pragma once

#include "platform/classes/Persistent.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Forward.h"
#include "platform/graphics/Region.h"
#include "platform/rtl/Event.h"
#include "platform/rtl/Rect.h"
#include "platform/rtl/Set.h"

#include <memory>
#include <mutex>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo cairo_t;

namespace kx {

enum class TTextFormats {
    tfBottom,
    tfCalcRect,
    tfCenter,
    tfEditControl,
    tfEndEllipsis,
    tfPathEllipsis,
    tfExpandTabs,
    tfExternalLeading,
    tfLeft,
    tfModifyString,
    tfNoClip,
    tfNoPrefix,
    tfRight,
    tfRtlReading,
    tfSingleLine,
    tfTop,
    tfVerticalCenter,
    tfWordBreak,
    tfHidePrefix,
    tfNoFullWidthCharBreak,
    tfPrefixOnly,
    tfTabStop,
    tfWordEllipsis,
    tfComposited
};
using TTextFormat = TSet<TTextFormats, 32>;

using HDC = TCanvas*;
using TCopyMode = Cardinal;

// Background modes and text alignment of the device context.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;
constexpr unsigned TA_LEFT = 0;
constexpr unsigned TA_RIGHT = 2;
constexpr unsigned TA_CENTER = 6;
constexpr unsigned TA_TOP = 0;
constexpr unsigned TA_BOTTOM = 8;
constexpr unsigned TA_BASELINE = 24;

// Stretch modes: deleting scans picks the nearest source pixel, halftone averages.
constexpr int BLACKONWHITE = 1;
constexpr int WHITEONBLACK = 2;
constexpr int COLORONCOLOR = 3;
constexpr int HALFTONE = 4;
constexpr int STRETCH_DELETESCANS = COLORONCOLOR;
constexpr int STRETCH_HALFTONE = HALFTONE;

// Mapping modes: MM_TEXT maps one logical unit to one device pixel (origins still count);
// MM_ANISOTROPIC scales each axis by viewport extent / window extent.
constexpr int MM_TEXT = 1;
constexpr int MM_ANISOTROPIC = 8;

// Device = (Logical - WindowOrg) * ViewportExt / WindowExt + ViewportOrg, per axis. Extents are
// never zero; under MM_TEXT they are (1, 1).
struct TCanvasMapping {
    int Mode = MM_TEXT;
    TPoint WindowOrg;
    TPoint ViewportOrg;
    TSize WindowExt{1, 1};
    TSize ViewportExt{1, 1};

    bool operator==(const TCanvasMapping&) const = default;
    bool IsDefault() const { return *this == TCanvasMapping(); }
    double ScaleX() const { return double(ViewportExt.cx) / WindowExt.cx; }
    double ScaleY() const { return double(ViewportExt.cy) / WindowExt.cy; }
    TPoint ToDevice(const TPoint& P) const;
    TPoint ToLogical(const TPoint& P) const;
    // A rectangle's edges mapped and put in order (right >= left, bottom >= top).
    TRect ToDevice(const TRect& R) const;
    TRect ToLogical(const TRect& R) const;
};

// The canvas's text machinery (CanvasText.cpp), made on its first text call.
struct TTextContext;
struct TTextContextDeleter {
    void operator()(TTextContext* Context) const;
};

// One recorded drawing call (see TCanvas::StartRecording).
struct TCanvasCall {
    String Name;             // "TextOut", "TextRect", "FillRect", "DrawText"...
    std::vector<int> Args;   // coordinates in call order, then flags where the call has them
    String Text;             // the text of text calls
    TColor Color = clNone;   // the brush colour of fills, the font colour of text
    String ToString() const; // e.g. TextOut(2,3,"abc")
};

class TCanvas : public TPersistent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TCanvas();
    ~TCanvas() override;
    void Destroy() override;

    // The surface drawn on; the canvas holds a reference while attached. nullptr detaches.
    void SetSurface(cairo_surface_t* Surface);
    cairo_surface_t* Surface() const { return FSurface; }
    bool HandleAllocated() const { return FSurface != nullptr; }
    // The device context, its text and background state brought up to date (see the header).
    HDC Handle();
    int Width() const;
    int Height() const;

    TFont* Font() const { return FFont.get(); }
    void SetFont(const TFont* Value);
    TPen* Pen() const { return FPen.get(); }
    void SetPen(const TPen* Value);
    TBrush* Brush() const { return FBrush.get(); }
    void SetBrush(const TBrush* Value);
    TPoint PenPos() const { return FPenPos; }
    void SetPenPos(const TPoint& Value) { FPenPos = Value; }
    TCopyMode CopyMode() const { return FCopyMode; }
    void SetCopyMode(TCopyMode Value) { FCopyMode = Value; }

    void MoveTo(int X, int Y);
    void LineTo(int X, int Y);
    void FillRect(const TRect& R);
    void FrameRect(const TRect& R);
    void Rectangle(int X1, int Y1, int X2, int Y2);
    void Rectangle(const TRect& R) { Rectangle(R.Left, R.Top, R.Right, R.Bottom); }
    void RoundRect(int X1, int Y1, int X2, int Y2, int X3, int Y3);
    void Ellipse(int X1, int Y1, int X2, int Y2);
    void Ellipse(const TRect& R) { Ellipse(R.Left, R.Top, R.Right, R.Bottom); }
    void Polygon(const std::vector<TPoint>& Points);
    void Polyline(const std::vector<TPoint>& Points);
    // Separate polylines: Counts[i] points each, taken in turn from Points; the pen position is
    // not used or moved. Throws EInvalidGraphicOperation, drawing nothing, when a count is below 2
    // or the counts need more points than there are.
    void PolyPolyline(const std::vector<TPoint>& Points, const std::vector<int>& Counts);
    void DrawFocusRect(const TRect& R);

    // The pixel at a logical point; CLR_INVALID (-1) outside the surface or the clip region.
    TColor Pixel(int X, int Y) const;
    void SetPixel(int X, int Y, TColor Color);

    void TextOut(int X, int Y, const String& Text);
    // Text at (X, Y) clipped to R; R is filled with the brush first unless the brush is clear.
    void TextRect(const TRect& R, int X, int Y, const String& Text);
    // DrawText with the format's flags; with tfCalcRect, R receives the measured rectangle.
    void TextRect(TRect& R, String& Text, TTextFormat Format);
    int TextWidth(const String& Text);
    int TextHeight(const String& Text);
    TSize TextExtent(const String& Text);

    void Draw(int X, int Y, TGraphic* Graphic);
    void Draw(int X, int Y, TGraphic* Graphic, Byte Opacity);
    void StretchDraw(const TRect& R, TGraphic* Graphic);
    // Copies Source of another canvas (or this one) onto Dest with CopyMode.
    void CopyRect(const TRect& Dest, TCanvas* Canvas, const TRect& Source);

    // Clipping. The platform's canvas has no clip region at first.
    TRect ClipRect() const;
    bool HasClipRegion() const { return FHasClip; }
    const TRegion& ClipRegion() const { return FClip; } // meaningful only when HasClipRegion()
    // nullptr removes the clip region; otherwise the region is copied.
    void SelectClipRegion(const TRegion* Region);
    void CombineClipRegion(const TRegion& Region, TRegionCombine Mode);

    // Device context state (the GDI-style routines of Gdi.h read and write these).
    int BkMode() const { return FBkMode; }
    void SetBkMode(int Value) { FBkMode = Value; }
    TColor BkColor() const { return FBkColor; }
    void SetBkColor(TColor Value) { FBkColor = Value; }
    TColor TextColor() const { return FTextColor; }
    void SetTextColor(TColor Value) { FTextColor = Value; }
    unsigned TextAlign() const { return FTextAlign; }
    void SetTextAlign(unsigned Value) { FTextAlign = Value; }
    int StretchBltMode() const { return FStretchMode; }
    void SetStretchBltMode(int Value) { FStretchMode = Value; }
    // Set through SetMapMode, SetWindowOrgEx and friends of Gdi.h, which check the values.
    const TCanvasMapping& Mapping() const { return FMapping; }
    void SetMapping(const TCanvasMapping& Value);

    void Lock();
    void Unlock();
    bool TryLock();
    int LockCount() const { return FLockCount; }
    void Refresh();

    // Test support: while recording, drawing calls also append a TCanvasCall to the log.
    void StartRecording();
    std::vector<TCanvasCall> StopRecording();
    bool Recording() const { return FRecording; }
    const std::vector<TCanvasCall>& RecordedCalls() const { return FCalls; }
    void Record(TCanvasCall Call);

    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;

protected:
    virtual void Changing();
    virtual void Changed();

private:
    friend struct TCanvasAccess;

    void FontChanged(TObject* Sender);
    void BrushChanged(TObject* Sender);
    void RequireState();
    void ApplyClip();
    void ApplyMapping();

    TOwnedPtr<TFont> FFont;
    TOwnedPtr<TPen> FPen;
    TOwnedPtr<TBrush> FBrush;
    cairo_surface_t* FSurface = nullptr;                             // referenced while attached
    cairo_t* FCr = nullptr;                                          // made with the surface; carries the clip
    std::unique_ptr<TTextContext, TTextContextDeleter> FTextContext; // bound to FCr; reset with it
    TPoint FPenPos;
    TCopyMode FCopyMode = 0x00CC0020; // SRCCOPY
    TRegion FClip;
    bool FHasClip = false;
    bool FFontValid = false;  // the context's text colour follows the font
    bool FBrushValid = false; // the context's background follows the brush
    int FBkMode = OPAQUE;
    TColor FBkColor = clWhite;
    TColor FTextColor = clBlack;
    unsigned FTextAlign = TA_LEFT | TA_TOP;
    int FStretchMode = BLACKONWHITE;
    TCanvasMapping FMapping;
    std::recursive_mutex FLock;
    int FLockCount = 0;
    bool FRecording = false;
    std::vector<TCanvasCall> FCalls;
};

// Locks a canvas for the guard's lifetime.
class TCanvasLock {
public:
    explicit TCanvasLock(TCanvas& Canvas) : FCanvas(Canvas) { FCanvas.Lock(); }
    ~TCanvasLock() { FCanvas.Unlock(); }
    TCanvasLock(const TCanvasLock&) = delete;
    TCanvasLock& operator=(const TCanvasLock&) = delete;

private:
    TCanvas& FCanvas;
};

} // namespace kx
