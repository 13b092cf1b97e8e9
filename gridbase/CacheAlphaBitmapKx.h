// CacheAlphaBitmapKx.h: the shared 32-bit alpha bitmap that drawing code uses as a buffer.
// Code that buffers into it captures it first and releases it afterwards; while it is captured,
// DrawGradientHorzLines (ToolCtrlsKx.h) writes its lines into it instead of onto the canvas.
// The bitmap only grows; the foundation's shutdown frees it (FreeSharedCacheAlphaBitmap).
#pragma once

#include "platform/graphics/Bitmap.h"

namespace kx {

class TCacheAlphaBitmapKx : public TBitmap {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    // Raises "CacheAlphaBitmap have captured" when captured already; the first capture stays.
    void Capture();
    void Release() { FCapture = false; }
    bool Captured() const { return FCapture; }

    // Writes Length opaque pixels of AColor on row Point.Y from x = Point.X rightward, clipped to
    // the bitmap: the same run a canvas line from Point to Point + (Length, 0) covers.
    void DrawHorzLine(const TPoint& Point, int Length, TColor AColor);

private:
    bool FCapture = false;
};

// The shared bitmap, made on the first call, grown to at least Width x Height.
TCacheAlphaBitmapKx* SharedCacheAlphaBitmap(int Width, int Height);
bool IsAlphaBitmapCaptured();
void FreeSharedCacheAlphaBitmap();

} // namespace kx
