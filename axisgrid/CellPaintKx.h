// CellPaintKx.h: the pure rules of the axis grid's cell painting, kept apart so that the layout
// of pictures, the graphic blob header and the blending of buttons can be checked without a
// canvas.
#pragma once

#include "platform/rtl/Rect.h"
#include "platform/rtl/Types.h"

#include <cstddef>

namespace kx {

// Where a picture of W x H goes in ARect: fitted with its aspect kept when it is larger, at its
// own size otherwise, and centred.
TRect FitPictureRect(int W, int H, const TRect& ARect);

// The size of the graphic header some databases put before a picture (a 16-bit count 1, a
// 16-bit type 0x0100 and a 32-bit size of what follows), or 0 when the data does not start with one.
std::size_t GraphicBlobHeaderSize(const Byte* Data, std::size_t Size);

// The constant alpha a button of Transparency percent is blended with.
int InCellButtonAlpha(int Transparency);

} // namespace kx
