// PxGIFLzw.h: the variable-code-size LZW compression of GIF image data.
//
// Image data is one byte, the minimum code size m, then sub-blocks (a length byte 1..255 and that
// many bytes) ended by a zero length byte; codes are packed least significant bit first, start at
// m + 1 bits and grow to 12. Clear = 2^m, End = Clear + 1.
// Pixel rows are those of a bottom-up device-independent bitmap of 1, 4 or 8 bits per pixel (the
// image's top row is the last one stored), each row padded to 32 bits, pixels packed most
// significant first. Interlaced images visit rows 0, 8, 16 ...; 4, 12 ...; 2, 6 ...; 1, 3 ....
//
// The decoder never reads or writes outside its tables and the target rows, whatever the data.
// Damage (a code size outside 2..9, a code beyond the table, a chain longer than the table, data
// that ends before the End code and before the image is full) raises EInvalidGraphicOperation,
// or, when tolerated, stops decoding with the rows decoded so far kept and the rest left as they
// were (zero). Data after the End code is skipped up to the zero length byte.
#pragma once

#include "platform/graphics/Graphic.h"
#include "platform/rtl/Event.h"
#include "platform/rtl/Types.h"

#include <cstddef>
#include <span>

namespace kx {

class TStream;

// The pixel rows on either side of the codec.
struct TLzwImage {
    int Width = 0;
    int Height = 0;
    int BitCount = 8; // 1, 4 or 8
    std::size_t RowBytes() const { return (std::size_t(Width) * BitCount + 31) / 32 * 4; }
    std::size_t Size() const { return RowBytes() * std::size_t(Height); }
};

// Stage, percentage done (0..100) and, on the ending stage of a failed run, the error's message.
using TLzwProgressEvent = TEvent<void(TProgressStage Stage, Byte PercentDone, const String& Msg)>;

// Decodes the image data at the stream's position into Rows (Image.Size() bytes). Codes below Clear
// are pixels, stored in Image.BitCount bits (higher bits dropped). Returns whether damage was
// tolerated; the stream is left after the image data's zero length byte (or at its end).
bool DecodeLZW(TStream& Data, const TLzwImage& Image, bool Interlaced, const TLzwProgressEvent& Progress,
               std::span<Byte> Rows, bool Tolerate);

// Writes Rows (Image.Size() bytes) as image data: minimum code size 2 for 1-bit rows, else the
// bit count; Clear again whenever 4094 codes have been assigned.
void EncodeLZW(TStream& Data, const TLzwImage& Image, bool Interlaced, const TLzwProgressEvent& Progress,
               std::span<const Byte> Rows);

// The row after Row in interlaced order; Pass (0..3) follows along. At or beyond Height when done.
int NextInterlacedRow(int Row, int Height, int& Pass);

} // namespace kx
