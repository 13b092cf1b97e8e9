// GraphicsTestSupport.h: shared fixtures of the graphics tests: the unit started once, bitmaps
// with a canvas to paint on, and pixel reading as 0xBBGGRR colours.
#pragma once

#include "platform/classes/Stream.h"
#include "platform/graphics/Graphics.h"

#include <gtest/gtest.h>

#include <memory>

namespace kx::test {

template <class T> using TOwned = TOwnedPtr<T>;

class GraphicsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitGraphicsUnit(); }

    // A white bitmap of the given size (24-bit unless Format says otherwise).
    static TOwned<TBitmap> MakeBitmap(int W, int H, TPixelFormat Format = pf24bit) {
        TOwned<TBitmap> Bmp(New<TBitmap>());
        Bmp->SetPixelFormat(Format);
        Bmp->SetSize(W, H);
        return Bmp;
    }

    static TColorRef Px(TBitmap& Bmp, int X, int Y) { return static_cast<TColorRef>(Bmp.Canvas()->Pixel(X, Y)); }

    // Number of pixels in R that differ from Color.
    static int CountOther(TBitmap& Bmp, const TRect& R, TColor Color) {
        int N = 0;
        for (int Y = R.Top; Y < R.Bottom; ++Y) {
            for (int X = R.Left; X < R.Right; ++X) {
                N += Px(Bmp, X, Y) != ColorToRGB(Color) ? 1 : 0;
            }
        }
        return N;
    }
};

} // namespace kx::test
