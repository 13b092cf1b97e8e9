// Graphics.h: the graphics unit as one include, and its start-up and shut-down.
// InitGraphicsUnit() makes the application font folder known to fontconfig (before any text is
// measured), registers the graphic classes for streaming and the picture formats (bmp, ico, cur,
// png, jpg, jpeg) with their stream signatures. DoneGraphicsUnit() undoes it in reverse. Both may
// be called more than once; only the first Init after a Done does the work.
#pragma once

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/Graphic.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/graphics/Icon.h"
#include "platform/graphics/ImageList.h"
#include "platform/graphics/JpegImage.h"
#include "platform/graphics/Metafile.h"
#include "platform/graphics/PngImage.h"
#include "platform/graphics/Region.h"
#include "platform/rtl/Rect.h"

namespace kx {

void InitGraphicsUnit();
void DoneGraphicsUnit();

} // namespace kx
