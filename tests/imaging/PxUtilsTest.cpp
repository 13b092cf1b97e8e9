/*
 * Checks bitmap drawing by reading single pixels back, along with small helpers for colours, row
 * sizes, GUIDs and cursors. The stretching cases form a table: each gets a fresh checkerboard
 * destination and a fresh source bitmap, its function draws, and its probes name the pixels to
 * compare. A probe without a colour expects the checkerboard to have survived at that spot.
 */
#include "imaging/PxUtils.h"

#include "ImagingTestSupport.h"

#include "platform/graphics/Gdi.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Forms.h"
#include "platform/ui/WinApi.h"

#include <optional>

namespace kx::test {
namespace {

class PxUtilsTest : public ImagingTest {};

// ---- transparent stretching

constexpr TColorRef PatternA = RGB(200, 200, 200), PatternB = RGB(90, 90, 90);
constexpr TColorRef Red = RGB(255, 0, 0), Blue = RGB(0, 0, 255), Lime = RGB(0, 255, 0), Yellow = RGB(255, 255, 0);

// Neither grey occurs in the source bitmap, so a surviving background pixel cannot be mistaken for
// a drawn one.
TColorRef PatternAt(int X, int Y) {
    return (X + Y) % 2 ? PatternA : PatternB;
}

// 4 x 4: left half red, right half blue, lime at (1, 1), yellow at the bottom-left corner.
TOwned<TBitmap> Source() {
    return Picture(4, 4, [](int X, int Y) {
        if (X == 1 && Y == 1) {
            return Lime;
        }
        if (X == 0 && Y == 3) {
            return Yellow;
        }
        return X < 2 ? Red : Blue;
    });
}

struct Probe {
    int X, Y;
    std::optional<TColorRef> Colour; // none: the background pattern shows
};

struct StretchCase {
    const char* What;
    void (*Draw)(TCanvas& Dest, TBitmap& Bmp);
    std::vector<Probe> Probes;
};

// In the first case 4 x 4 pixels become 8 x 8 from (2, 2), so source pixel (x, y) covers two
// columns from 2 + 2x and two rows from 2 + 2y. Lime at (1, 1) lands on 4 to 5 both ways, where
// the background must show. In the zero-size case the source offset (1, 1) is ignored too: (2, 2)
// shows the red of source pixel (0, 0).
const StretchCase StretchCases[] = {
    {"key colour keeps the destination, stretched twice",
     [](TCanvas& D, TBitmap& B) { StretchBitmapWithTransparency(D, B, Lime, 2, 2, 8, 8, 0, 0, 4, 4); },
     {{2, 2, Red},
      {4, 4, {}},
      {5, 5, {}},
      {3, 4, Red},
      {6, 4, Blue},
      {8, 2, Blue},
      {9, 9, Blue},
      {10, 10, {}},
      {2, 9, Yellow}}},
    {"clNone draws opaque",
     [](TCanvas& D, TBitmap& B) { StretchBitmapWithTransparency(D, B, clNone, 2, 2, 8, 8, 0, 0, 4, 4); },
     {{4, 4, Lime}, {2, 9, Yellow}}},
    {"zero sizes mean the bitmap's own size and the whole bitmap",
     [](TCanvas& D, TBitmap& B) { StretchBitmapWithTransparency(D, B, Lime, 2, 2, 0, 0, 1, 1, 0, 0); },
     {{2, 2, Red}, {3, 3, {}}, {5, 5, Blue}, {6, 6, {}}, {2, 5, Yellow}}},
    {"clDefault takes the bottom-left pixel",
     [](TCanvas& D, TBitmap& B) { StretchBitmapWithTransparency(D, B, clDefault, 2, 2, 4, 4, 0, 0, 4, 4); },
     {{2, 5, {}}, {3, 3, Lime}, {2, 2, Red}}},
    {"a source rectangle picks part of the bitmap",
     [](TCanvas& D, TBitmap& B) {
         // The rectangle takes columns 2 and 3 of rows 0 and 1, all blue, and enlarges them three
         // times; (6, 6) is the first pixel beyond the target.
         StretchBitmapRectWithTransparency(D, 0, 0, 6, 6, TRect{2, 0, 4, 2}, B, Lime);
     },
     {{0, 0, Blue}, {5, 5, Blue}, {6, 6, {}}}},
};

TEST_F(PxUtilsTest, StretchBitmapWithTransparencyTable) {
    for (const StretchCase& Case : StretchCases) {
        SCOPED_TRACE(Case.What);
        auto Dest = Picture(14, 14, PatternAt);
        auto Bmp = Source();
        bool Changed = false;
        // Attached only after the source has been painted, so that just the drawing under test can
        // set the flag.
        Bmp->OnChange = [&](TObject*) { Changed = true; };
        Case.Draw(*Dest->Canvas(), *Bmp);
        for (const Probe& P : Case.Probes) {
            EXPECT_EQ(PixelOf(*Dest, P.X, P.Y), P.Colour.value_or(PatternAt(P.X, P.Y))) << P.X << "," << P.Y;
        }
        EXPECT_FALSE(Changed) << "drawing from the bitmap does not signal it changed";
        EXPECT_TRUE(Bmp->OnChange) << "its handler is back";
    }
}

TEST_F(PxUtilsTest, MonochromeBitmapLeavesWhiteOutWhateverTheColour) {
    auto Mono = Picture(2, 1, [](int X, int) { return X == 0 ? RGB(0, 0, 0) : RGB(255, 255, 255); });
    Mono->SetPixelFormat(pf1bit);
    // Black is among the colours on purpose: taken as the key it would hide the black pixel, which
    // must still be drawn.
    for (const TColor Colour : {TColor(clBlack), TColor(clRed), TColor(clDefault)}) {
        SCOPED_TRACE(Colour);
        auto Dest = Picture(4, 2, PatternAt);
        StretchBitmapWithTransparency(*Dest->Canvas(), *Mono, Colour, 0, 0, 4, 2, 0, 0, 2, 1);
        EXPECT_EQ(PixelOf(*Dest, 1, 1), RGB(0, 0, 0));
        EXPECT_EQ(PixelOf(*Dest, 2, 0), PatternAt(2, 0));
        EXPECT_EQ(PixelOf(*Dest, 3, 1), PatternAt(3, 1));
    }
}

TEST_F(PxUtilsTest, SmallHelpers) {
    EXPECT_EQ(PaletteRelativeColor(clRed), 0x020000FFu);
    // Rows are rounded up to whole 32-bit units: 33 bits take 64, which is 8 bytes, and three
    // 24-bit pixels take 72, rounded to 96, which is 12 bytes.
    EXPECT_EQ(DIBRowBytes(1), 4);
    EXPECT_EQ(DIBRowBytes(33), 8);
    EXPECT_EQ(DIBRowBytes(24 * 3), 12);
    EXPECT_EQ(IconColorCount(1), 2);
    EXPECT_EQ(IconColorCount(4), 16);
    EXPECT_EQ(IconColorCount(8), 256);
    EXPECT_EQ(IconColorCount(24), 0);
    const TGUID A = CreateGUID();
    TGUID B = A;
    EXPECT_TRUE(SameGUID(A, B));
    B.D1 ^= 1;
    EXPECT_FALSE(SameGUID(A, B));
}

TEST_F(PxUtilsTest, DragCursorSlotsAliasTheStockCursors) {
    ASSERT_NE(Screen(), nullptr);
    // The slots live in the screen's cursor table, hence the check for a screen first. Only 369
    // gets the single drag cursor; the other three share the multiple one.
    AliasDragCursors();
    EXPECT_EQ(Screen()->Cursors(368), Screen()->Cursors(crMultiDrag));
    EXPECT_EQ(Screen()->Cursors(369), Screen()->Cursors(crDrag));
    EXPECT_EQ(Screen()->Cursors(370), Screen()->Cursors(crMultiDrag));
    EXPECT_EQ(Screen()->Cursors(371), Screen()->Cursors(crMultiDrag));
}

} // namespace
} // namespace kx::test
