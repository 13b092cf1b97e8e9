// CacheAlphaBitmapKx.cpp: see the header.
#include "gridbase/CacheAlphaBitmapKx.h"

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Gdi.h"
#include "platform/rtl/Exceptions.h"

#include <algorithm>
#include <memory>

namespace kx {

namespace {

// The one owner of the shared bitmap. It stays empty until SharedCacheAlphaBitmap fills it, so
// asking about capture does not create a bitmap.
TOwnedPtr<TCacheAlphaBitmapKx>& SharedAlpha() {
    static TOwnedPtr<TCacheAlphaBitmapKx> Shared;
    return Shared;
}

} // namespace

const TClassRef& TCacheAlphaBitmapKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TCacheAlphaBitmapKx>(u"TCacheAlphaBitmapKx", &TBitmap::StaticClass());
    return Ref;
}

void TCacheAlphaBitmapKx::Capture() {
    if (FCapture) {
        throw Exception(u"CacheAlphaBitmap have captured");
    }
    FCapture = true;
}

void TCacheAlphaBitmapKx::DrawHorzLine(const TPoint& Point, int Length, TColor AColor) {
    if (Point.Y < 0 || Point.Y >= Height() || Point.X >= Width()) {
        return;
    }
    // With X = -3, Length = 10 and a width of 5, From is 0 and To is min(7, 5) = 5, so five pixels
    // are written. A zero or negative Length ends at the next test.
    const int From = std::max(Point.X, 0);
    const int To = std::min(Point.X + Length, Width()); // exclusive
    if (From >= To) {
        return;
    }
    const TColorRef C = ColorToRGB(AColor);
    // TColorRef keeps red in its low byte, while the pixel wants it in bits 16 to 23, so the
    // channels are put in place one by one under a full alpha.
    const std::uint32_t Pixel =
        0xFF000000u | (std::uint32_t(GetRValue(C)) << 16) | (std::uint32_t(GetGValue(C)) << 8) | GetBValue(C);
    std::uint32_t* Row = ScanLine(Point.Y);
    std::fill(Row + From, Row + To, Pixel);
}

TCacheAlphaBitmapKx* SharedCacheAlphaBitmap(int Width, int Height) {
    auto& Shared = SharedAlpha();
    if (!Shared) {
        Shared.reset(New<TCacheAlphaBitmapKx>());
        Shared->SetPixelFormat(pf32bit);
        Shared->SetAlphaFormat(afDefined);
        SetBkMode(Shared->Canvas(), TRANSPARENT);
    }
    if (Width > Shared->Width() || Height > Shared->Height()) {
        // Each side grows separately: a 100 x 20 bitmap asked for 50 x 40 becomes 100 x 40.
        Shared->SetSize(std::max(Width, Shared->Width()), std::max(Height, Shared->Height()));
    }
    return Shared.get();
}

bool IsAlphaBitmapCaptured() {
    return SharedAlpha() && SharedAlpha()->Captured();
}

// Pointers handed out earlier must not be used after this. A later SharedCacheAlphaBitmap call
// makes a new bitmap.
void FreeSharedCacheAlphaBitmap() {
    SharedAlpha().reset();
}

} // namespace kx
