// GraphicsInternal.h: what the graphics sources share and nothing outside platform/graphics may
// include: access to a canvas's Cairo context, raw pixel access, colour conversions, raster
// operations and the Pango font machinery.
// Pixels of image surfaces are Cairo's native 32-bit words 0xAARRGGBB (premultiplied alpha for
// ARGB32 surfaces; the top byte of RGB24 surfaces is ignored); a TColorRef is 0x00BBGGRR.
#pragma once

#include "platform/classes/Forward.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Forward.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/Types.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace kx {

struct TCanvasAccess {
    static cairo_t* Cr(TCanvas& C) { return C.FCr; }
    static void RequireState(TCanvas& C) { C.RequireState(); }
    static std::unique_ptr<TTextContext, TTextContextDeleter>& TextContext(TCanvas& C) { return C.FTextContext; }
    static void Changing(TCanvas& C) { C.Changing(); }
    static void Changed(TCanvas& C) { C.Changed(); }
};

inline std::uint32_t RefToPixel(TColorRef C) {
    return 0xFF000000u | ((C & 0xFFu) << 16) | (C & 0xFF00u) | ((C >> 16) & 0xFFu);
}
inline TColorRef PixelToRef(std::uint32_t P) {
    return ((P >> 16) & 0xFFu) | (P & 0xFF00u) | ((P & 0xFFu) << 16);
}
// Undoes premultiplication of one ARGB32 pixel (RGB24 pixels pass through with alpha 255).
std::uint32_t Unpremultiply(std::uint32_t P);
std::uint32_t Premultiply(std::uint32_t P);

void SetSourceColor(cairo_t* Cr, TColor Color);

// A view of an image surface's pixels; flushes on creation and marks the surface dirty when
// Dirty() was called before destruction.
class TPixelView {
public:
    explicit TPixelView(cairo_surface_t* Surface);
    ~TPixelView();
    TPixelView(const TPixelView&) = delete;
    TPixelView& operator=(const TPixelView&) = delete;

    bool Valid() const { return FData != nullptr; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    bool HasAlpha() const { return FHasAlpha; }
    std::uint32_t* Row(int Y) const { return reinterpret_cast<std::uint32_t*>(FData + std::ptrdiff_t(Y) * FStride); }
    std::uint32_t& At(int X, int Y) const { return Row(Y)[X]; }
    void Dirty() { FDirty = true; }

private:
    cairo_surface_t* FSurface;
    unsigned char* FData = nullptr;
    int FWidth = 0;
    int FHeight = 0;
    int FStride = 0;
    bool FHasAlpha = false;
    bool FDirty = false;
};

// The pixels of R that drawing may touch: R within the surface and the clip region.
TRegion VisibleRegion(TCanvas& C, const TRect& R);

// Binary (pen) and ternary (blit) raster operations on 24-bit RGB values.
std::uint32_t ApplyRop2(TPenMode Mode, std::uint32_t Pen, std::uint32_t Dest);
std::uint32_t ApplyRop3(Cardinal Rop, std::uint32_t Pattern, std::uint32_t Source, std::uint32_t Dest);
// The brush colour the pattern has at a device pixel (hatches and pattern bitmaps included).
std::uint32_t BrushPixelAt(TCanvas& C, int X, int Y);

// Sets the canvas brush as the source of Cr (solid, hatch or pattern bitmap, from the device
// origin); false for a clear brush.
bool SetBrushSource(TCanvas& C, cairo_t* Cr);

// Paints with Paint (which fills or strokes with the source already set) in the pen mode: pmCopy
// draws straight on the surface; other modes render a coverage mask and combine its pixels.
void PaintWithMode(TCanvas& C, TColor Color, TPenMode Mode, const std::function<void(cairo_t*)>& Paint);

// The surface of the canvas as an image surface that a blit may read (a copy when Src == Dest).
cairo_surface_t* BlitSource(TCanvas& Src, TCanvas& Dest, const TRect& SrcRect, int& OffsetX, int& OffsetY);

// Pango: the process's font map (made on first use with the application font folder added), a
// context bound to a Cairo context, and the description of a font. StartFontSetUp begins
// fontconfig's set-up in the background; the first font map waits for it.
void StartFontSetUp();
PangoFontMap* GraphicsFontMap();
void ReleaseGraphicsFontMap();
PangoContext* CreatePangoContext(cairo_t* Cr);
PangoFontDescription* CreateFontDescription(const TFont& Font);
std::string FontFamilyList(const String& Name);

// The points that PolyPolyline's counts take, or -1 when a count is below 2.
long PolyPolylineNeed(const std::vector<int>& Counts);

// Picture loading: the bytes from the stream's position to its end, and a decoded image copied
// into a bitmap whose pixel format the caller chose (the decoded surface is destroyed).
TBytes ReadRest(TStream& Stream);
void TakeDecodedSurface(TBitmap& Dest, cairo_surface_t* Decoded);

// An image surface that holds its pixels: Cairo hands out a surface in an error state, with no
// pixel memory, for a side over 32,767 or when memory runs out; that raises EInvalidGraphic here.
cairo_surface_t* NewImageSurface(cairo_format_t Format, int Width, int Height);

// The most pixels a picture read from outside may have: 64 megapixels (256 MB as 32-bit pixels),
// far above any picture the program shows, far below what exhausts a desktop machine.
constexpr std::int64_t MaxPicturePixels = std::int64_t(64) << 20;
constexpr int MaxSurfaceSide = 32767;
// Raises EInvalidGraphic with Refusal, before any pixel buffer is made, for a picture whose header
// gives a size a surface cannot hold, more than MaxPicturePixels, or more pixels than DataSize bytes
// of the format can describe (MaxPixelsPerByte: the format's best compression of a blank picture).
void CheckPictureSize(std::int64_t Width, std::int64_t Height, std::size_t DataSize, std::int64_t MaxPixelsPerByte,
                      const String& Refusal);

} // namespace kx
