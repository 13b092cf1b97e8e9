/*
 * Checks region arithmetic on pixel sets, first through TRegion values and then through GDI-style
 * handles. Results are judged by kind, area, bounds and membership of chosen pixels, so the tests
 * do not fix how a region is cut into rectangles. Right and bottom bounds are exclusive
 * throughout.
 */
#include "platform/graphics/Region.h"

#include <gtest/gtest.h>

namespace kx {
namespace {

struct CombineCase {
    TRegionCombine Mode;
    int Kind;
    int Area;
    const char* What;
};

// Adds up the rectangles of R. The sum equals the pixel count only if they do not overlap, so a
// union that listed the shared corner twice would give 200 instead of 175.
int Area(const TRegion& R) {
    int Sum = 0;
    for (const TRect& Part : R.Rects()) {
        Sum += Part.Width() * Part.Height();
    }
    return Sum;
}

// Two 10 x 10 squares overlapping in a 5 x 5 corner: areas follow from inclusion-exclusion.
constexpr CombineCase CombineCases[] = {
    {RGN_AND, SIMPLEREGION, 25, "intersection is the shared corner"},
    {RGN_OR, COMPLEXREGION, 175, "union counts the corner once"},
    {RGN_XOR, COMPLEXREGION, 150, "xor drops the corner"},
    {RGN_DIFF, COMPLEXREGION, 75, "difference keeps A without the corner"},
    {RGN_COPY, SIMPLEREGION, 100, "copy is A"},
};

TEST(GraphicsRegionTest, CombineModesGiveExpectedAreasAndKinds) {
    const TRegion A(TRect{0, 0, 10, 10});
    const TRegion B(TRect{5, 5, 15, 15});
    for (const CombineCase& Case : CombineCases) {
        SCOPED_TRACE(Case.What);
        const TRegion R = TRegion::Combine(A, B, Case.Mode);
        EXPECT_EQ(R.Kind(), Case.Kind);
        EXPECT_EQ(Area(R), Case.Area);
    }
}

TEST(GraphicsRegionTest, EqualPixelSetsHaveEqualForms) {
    // Built from two halves in either order, a square equals the square made at once.
    const TRegion Left(TRect{0, 0, 5, 10}), Right(TRect{5, 0, 10, 10});
    EXPECT_EQ(TRegion::Combine(Left, Right, RGN_OR), TRegion(TRect{0, 0, 10, 10}));
    EXPECT_EQ(TRegion::Combine(Right, Left, RGN_OR), TRegion(TRect{0, 0, 10, 10}));
    // The same must hold for halves stacked vertically: SIMPLEREGION shows that the two bands were
    // merged into one rectangle.
    const TRegion Top(TRect{0, 0, 10, 4}), Bottom(TRect{0, 4, 10, 10});
    EXPECT_EQ(TRegion::Combine(Top, Bottom, RGN_OR).Kind(), SIMPLEREGION);
}

TEST(GraphicsRegionTest, DifferenceLeavesAHole) {
    const TRegion Frame = TRegion::Combine(TRegion(TRect{0, 0, 10, 10}), TRegion(TRect{2, 2, 8, 8}), RGN_DIFF);
    EXPECT_TRUE(Frame.Contains(0, 0));
    EXPECT_TRUE(Frame.Contains(9, 9));
    EXPECT_FALSE(Frame.Contains(5, 5));
    // Column 10 is already outside, because the right bound is exclusive.
    EXPECT_FALSE(Frame.Contains(10, 5));
    EXPECT_EQ(Frame.BoundsRect(), (TRect{0, 0, 10, 10}));
    // The hole ends before 8, so this rectangle meets the frame at pixel 8. The next one lies
    // within the bounds but wholly in the hole, so a test against the bounds alone would wrongly
    // accept it.
    EXPECT_TRUE(Frame.Intersects(TRect{7, 7, 9, 9}));
    EXPECT_FALSE(Frame.Intersects(TRect{3, 3, 7, 7}));
}

TEST(GraphicsRegionTest, PolygonCoversPixelCentresInside) {
    // A right triangle with legs of 10: a pixel is in when its centre (x + .5, y + .5) has x + y < 9.
    const TPoint Tri[] = {{0, 0}, {10, 0}, {0, 10}};
    const TRegion R = TRegion::FromPolygon(Tri, 3);
    EXPECT_TRUE(R.Contains(0, 0));
    EXPECT_TRUE(R.Contains(8, 0));
    EXPECT_FALSE(R.Contains(9, 1));
    EXPECT_TRUE(R.Contains(0, 8));
    EXPECT_FALSE(R.Contains(0, 9)); // its centre lies on the hypotenuse
    EXPECT_FALSE(R.Contains(5, 5));
    // The last pixel inside on either axis is 8, as 8.5 + 0.5 = 9 is below 10, so the exclusive
    // bound is 9 and not the triangle's 10.
    EXPECT_EQ(R.BoundsRect(), (TRect{0, 0, 9, 9}));
}

TEST(GraphicsRegionTest, GdiStyleHandlesCombineAndOffset) {
    HRGN A = CreateRectRgn(0, 0, 4, 4);
    HRGN B = CreateRectRgn(2, 2, 6, 6);
    // CombineRgn writes its result into an existing region, so an empty one is made first.
    HRGN Dest = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(CombineRgn(Dest, A, B, RGN_AND), SIMPLEREGION);
    TRect Box;
    GetRgnBox(Dest, Box);
    EXPECT_EQ(Box, (TRect{2, 2, 4, 4}));
    OffsetRgn(Dest, 10, 20);
    // The offset moves the box from {2, 2, 4, 4} to {12, 22, 14, 24}, so this is its first pixel.
    EXPECT_TRUE(PtInRegion(Dest, 12, 22));
    EXPECT_FALSE(PtInRegion(Dest, 2, 2));
    EXPECT_EQ(CombineRgn(Dest, A, nullptr, RGN_OR), RGN_ERROR);
    // Combining leaves the sources with the caller, so all three handles are deleted here.
    DeleteObject(A);
    DeleteObject(B);
    DeleteObject(Dest);
}

} // namespace
} // namespace kx
