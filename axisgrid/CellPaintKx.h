// CellPaintKx.h: the pure rules of the axis grid's cell painting, kept apart so that the layout
// of pictures and the blending of buttons can be checked without a
// canvas.
#pragma once

#include "platform/rtl/Rect.h"
#include "platform/rtl/Types.h"

#include <cstddef>

namespace kx {

// Where a picture of W x H goes in ARect: fitted with its aspect kept when it is larger, at its
// own size otherwise, and centred.
TRect FitPictureRect(int W, int H, const TRect& ARect);

// The constant alpha a button of Transparency percent is blended with.
int InCellButtonAlpha(int Transparency);

} // namespace kx
