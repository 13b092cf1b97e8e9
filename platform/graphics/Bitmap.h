// Bitmap.h: TBitmap, a picture held in a Cairo image surface, with BMP reading and writing.
//
// Storage: 32-bit words 0xAARRGGBB per pixel for every pixel format. pf32bit bitmaps use an ARGB32
// surface whose colours are premultiplied by alpha (Cairo's format); all other formats use an
// RGB24 surface and are opaque. PixelFormat otherwise only says how the bitmap is saved (1, 4, 8,
// 24 or 32 bits per pixel). ScanLine(Row) hands out the row's 32-bit words in that layout (not the
// packed bytes of the file format); writing through it needs no further call.
// A new or grown bitmap is white (pf32bit: fully transparent). Pixels of a pf32bit bitmap with
// AlphaFormat afIgnored draw as opaque; with afDefined or afPremultiplied they blend.
// Loading decodes into a new surface and swaps it in only when the whole file was valid.
#pragma once

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Graphic.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace kx {

enum TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };
enum TAlphaFormat { afIgnored, afDefined, afPremultiplied };
enum TTransparentMode { tmAuto, tmFixed };
enum TBitmapHandleType { bmDIB, bmDDB };

class TBitmap : public TGraphic {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
    // The clipboard's CF_BITMAP, whose bytes are a BMP file (Clipboard.cpp checks the number).
    static constexpr Word ClipboardFormat = 2;

    TBitmap();
    ~TBitmap() override;
    void Destroy() override;

    void Assign(const TPersistent* Source) override;

    bool Empty() const override { return FWidth == 0 || FHeight == 0; }
    int Width() const override { return FWidth; }
    void SetWidth(int Value) override { SetSize(Value, FHeight); }
    int Height() const override { return FHeight; }
    void SetHeight(int Value) override { SetSize(FWidth, Value); }
    // Keeps the pixels that stay inside; new ones are white (pf32bit: transparent).
    void SetSize(int AWidth, int AHeight) override;

    TCanvas* Canvas();
    cairo_surface_t* Surface() const { return FSurface; }
    std::uint32_t* ScanLine(int Row);

    TPixelFormat PixelFormat() const { return FPixelFormat; }
    void SetPixelFormat(TPixelFormat Value);
    TAlphaFormat AlphaFormat() const { return FAlphaFormat; }
    void SetAlphaFormat(TAlphaFormat Value);
    bool Monochrome() const { return FPixelFormat == pf1bit; }
    void SetMonochrome(bool Value);
    TBitmapHandleType HandleType() const { return FHandleType; }
    void SetHandleType(TBitmapHandleType Value) { FHandleType = Value; }
    bool IgnorePalette() const { return FIgnorePalette; }
    void SetIgnorePalette(bool Value) { FIgnorePalette = Value; }

    // tmAuto: the bottom-left pixel's colour; tmFixed: the colour set last.
    TColor TransparentColor() const;
    void SetTransparentColor(TColor Value);
    TTransparentMode TransparentMode() const { return FTransparentMode; }
    void SetTransparentMode(TTransparentMode Value);

    // The colours of the palette read from the file (empty for true-colour files); used again when
    // the bitmap is saved with 8 or fewer bits per pixel.
    const std::vector<TColorRef>& PaletteColors() const { return FPalette; }
    void SetPaletteColors(const std::vector<TColorRef>& Value) { FPalette = Value; }

    // Kept for the platform's interface; the image always lives in memory.
    void Dormant() {}
    void FreeImage() {}
    void Mask(TColor TransparentColor);

    void LoadFromStream(TStream& Stream) override;
    void SaveToStream(TStream& Stream) override;
    void LoadFromClipboardFormat(Word Format, const TBytes& Data) override;
    void SaveToClipboardFormat(Word& Format, TBytes& Data) override;

protected:
    void Draw(TCanvas& ACanvas, const TRect& R) override;
    void DrawTransparent(TCanvas& ACanvas, const TRect& R, Byte Opacity) override;
    void AssignTo(TPersistent* Dest) const override;

private:
    void CanvasChanged(TObject* Sender);
    // Makes the bitmap take Surface (owned from now on) as its image.
    void TakeSurface(cairo_surface_t* Surface, TPixelFormat Format);

    cairo_surface_t* FSurface = nullptr; // owned; null while empty
    TOwnedPtr<TCanvas> FCanvas;
    int FWidth = 0;
    int FHeight = 0;
    TPixelFormat FPixelFormat = pfDevice;
    TAlphaFormat FAlphaFormat = afIgnored;
    TTransparentMode FTransparentMode = tmAuto;
    TColor FTransparentColor = clDefault;
    TBitmapHandleType FHandleType = bmDIB;
    bool FIgnorePalette = false;
    std::vector<TColorRef> FPalette;
};

// BMP codec shared with icons: decodes a DIB (info header onward). Height is the header's height
// divided by HeightDivisor (2 for icon images, whose mask follows the colours).
struct TDibImage {
    cairo_surface_t* Surface = nullptr; // ARGB32 (straight pixels premultiplied) or RGB24
    int Width = 0;
    int Height = 0;
    int BitCount = 0;
    bool HasAlpha = false; // any pixel with alpha other than 0
    std::vector<TColorRef> Palette;
    std::size_t BytesUsed = 0; // header, palette and pixel rows
};
TDibImage DecodeDib(const Byte* Data, std::size_t Size, int HeightDivisor, std::size_t PixelOffset);

// Writes Pixels as a PNG file or stream for looking at test results; throws EInvalidGraphic when
// the file cannot be written.
void SaveSurfacePng(TCanvas& Canvas, const String& FileName);
void SaveSurfacePng(TBitmap& Bitmap, const String& FileName);

} // namespace kx
