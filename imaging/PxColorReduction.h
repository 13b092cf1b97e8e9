// PxColorReduction.h: a bitmap written as a complete BMP file in a new memory stream at a chosen
// pixel format; at 8 bits per pixel the picture is first reduced to at most 256 colours by one of
// six methods. The 8-bit file: "BM" header, 40-byte info header, a 256-entry colour table (blue,
// green, red, 0), bottom-up rows of one index byte per pixel padded to 4 bytes.
#pragma once

#include "platform/classes/Object.h"
#include "platform/graphics/Bitmap.h"

namespace kx {

class TMemoryStream;

enum TColorReductionMethod { crmHistogram, crmMedianCut, crmTrunc784, crmTrunc666, crmChannelCycle, crmGrayscale };

// The method used when a caller does not choose one.
inline TColorReductionMethod DefaultColorReduction = crmHistogram;

// A new stream at position 0. A bitmap at the asked format is saved unchanged (grey-scale always
// converts). Raises EInvalidGraphic "Bitmap image is not valid" without a bitmap, EPxException for
// a format other than 1, 4, 8 or 24 bits when a conversion is needed.
// A KeyColor other than clNone (a transparent colour) survives a reduction to 8 bits exactly: it
// gets a colour-table entry of its own, which its pixels and no others take, and no other entry
// has its colour.
TOwnedPtr<TMemoryStream> BitmapToMemoryStream(TBitmap* Bitmap, TPixelFormat PixelFormat, TColorReductionMethod Method,
                                              TColor KeyColor = clNone);
// Up to 2 colours: 1 bit; up to 16: 4 bits; up to 256: 8 bits; more: 24 bits.
TOwnedPtr<TMemoryStream> BitmapToMemoryStreamForColors(TBitmap* Bitmap, int Colors);
// Reloads Bitmap from its own reduction to Colors colours; nothing without a bitmap or colours.
void ReduceBitmapColors(TBitmap* Bitmap, int Colors);
// 2, 16 and 256 for 1, 4 and 8 bits; 0 for any other format.
int PixelFormatColorCount(TPixelFormat PixelFormat);

} // namespace kx
