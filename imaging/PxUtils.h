// PxUtils.h: the small graphics services the picture classes share: drawing a bitmap stretched
// with one colour left transparent, choosing and drawing an icon's best image at its own size,
// palette and row-size helpers, and the imaging unit's start-up (the drag cursor slots).
//
// All surfaces here are true colour (the screen depth is 32 bits), so palette routines are
// identities and a transparent stretch takes, for each destination pixel, the nearest source
// pixel and keeps the destination where that pixel has the key colour.
// Icon file directory (all little-endian): reserved, type (1 icon, 2 cursor) and entry count as
// 16-bit values, then 16-byte entries: width, height (8 bits each), colour count (16 bits, the
// count byte with the reserved byte), planes, bit count (16 bits each), image bytes and image
// offset from the file's start (32 bits each).
#pragma once

#include "platform/classes/Object.h"
#include "platform/graphics/Forward.h"
#include "platform/graphics/Gdi.h"
#include "platform/rtl/Guid.h"
#include "platform/rtl/Rect.h"

#include <cstdint>
#include <vector>

namespace kx {

class TStream;

// Bits per pixel of the screen the best icon image is chosen for.
constexpr int ScreenBitsPerPixel = 32;

// Source pixels of TransparentColor (an RGB value) leave the destination unchanged.
void StretchBltMasked(HDC DstDC, int DstX, int DstY, int DstW, int DstH, HDC SrcDC, int SrcX, int SrcY, int SrcW,
                      int SrcH, TColorRef TransparentColor);
// Destination sizes below 1 take the bitmap's size; a source size below 1 takes the whole bitmap.
// clNone draws opaque, clDefault takes the bitmap's bottom-left pixel, and a monochrome bitmap
// always leaves its white pixels out.
void StretchBitmapWithTransparency(TCanvas& Dest, TBitmap& Bitmap, TColor TransparentColor, int DstX, int DstY,
                                   int DstW, int DstH, int SrcX, int SrcY, int SrcW, int SrcH);
void StretchBitmapRectWithTransparency(TCanvas& Dest, int DstX, int DstY, int DstW, int DstH, const TRect& SrcRect,
                                       TBitmap& Bitmap, TColor TransparentColor);

// The colour's RGB value marked palette-relative (bit 0x02000000).
TColorRef PaletteRelativeColor(TColor Color);
int PaletteEntryCount(const std::vector<TColorRef>& Palette);
bool SameGUID(const TGUID& A, const TGUID& B);
// Bytes of a device-independent bitmap row of Bits bits, padded to 32 bits.
int DIBRowBytes(int Bits);
// 2, 16 or 256 for 1, 4 or 8 bits, else 0.
int IconColorCount(int BitCount);

struct TIconDirEntry {
    int Width = 0;
    int Height = 0;
    int ColorCount = 0;
    int Planes = 0;
    int BitCount = 0;
    std::uint32_t BytesInRes = 0;
    std::uint32_t ImageOffset = 0;
};

// The entry to draw on a screen of ScreenDepth bits: on a true-colour screen (more than 8 bits)
// the deepest image, the first of equals (bit count times planes, else told by the colour count);
// on a palette screen the first whose colour count is the screen's, else the first not above it,
// replaced by each later one above that first's count; entry 0 when nothing fits.
int ChooseIconEntry(const std::vector<TIconDirEntry>& Entries, int ScreenDepth = ScreenBitsPerPixel);
// Reads Count directory entries at the stream's position, StartOffset bytes after the file's start,
// and makes a one-image icon of the chosen entry. A directory or image that does not fit in the
// stream raises EInvalidGraphic and puts the stream back; on success the stream is after the image.
TOwnedPtr<TIcon> ReadBestIconImage(TStream& Stream, int Count, int StartOffset, int ScreenDepth = ScreenBitsPerPixel);
// A one-image icon of Icon's best image; a cursor is copied whole; an empty icon gives an empty one.
TOwnedPtr<TIcon> IconFromBestImage(TIcon& Icon, int ScreenDepth = ScreenBitsPerPixel);
// The icon's current image size, else the system icon size.
void IconHandleSize(const TIcon& Icon, int& Width, int& Height);
// Draws the icon's best image at (X, Y) at its own size.
void DrawIconActualSize(TCanvas& Canvas, TIcon& Icon, int X, int Y);

// Screen cursor slots 368 to 371 take the stock multi-drag, drag, multi-drag and multi-drag cursors.
void AliasDragCursors();

void InitPxUtilsUnit();
void DonePxUtilsUnit();

} // namespace kx
