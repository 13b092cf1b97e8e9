/*
 * Checks the helpers that lay out and paint check boxes, edit buttons and their glyphs, in two
 * layers. The geometry tests pass fixed sizes to functions that return rectangles, rows or widths
 * and compare the numbers. The painting tests draw on a fresh bitmap and look either at its pixels
 * or at the canvas calls captured between StartRecording and StopRecording. Some of them take
 * their expected positions from the geometry functions, so a layout error is best looked for in
 * the geometry tests first. Tests that need a style state set it through a TStyleServicesScope
 * object.
 */
#include "gridbase/ControlPaintKx.h"

#include "gridbase/ToolCtrlsKx.h"
#include "platform/graphics/Gdi.h"
#include "platform/ui/Themes.h"
#include "tests/platform/GraphicsTestSupport.h"

#include <vector>

namespace kx::test {
namespace {

TEST(ControlPaintKxGeometryTest, AlignCheckBoxRectPlacesTheGlyph) {
    // The measurement has to come before the size is read. The ASSERT ends the test if the glyph
    // is not 13 x 13, as every expected rectangle assumes that size.
    MeasureSystemCheckBox();
    ASSERT_EQ(CheckBoxSize(), (TSize{13, 13}));
    struct Case {
        TRect Cell;
        int Horz, Vert;
        TRect Expected;
        const char* What;
    };
    // The two codes are not numbered alike: horizontally 0 is left, 1 right and 2 centre, while
    // vertically 0 is top, 1 centre and 2 bottom. For right and bottom in the first cell, 120 - 13
    // = 107 and 70 - 13 = 57.
    const Case Cases[] = {
        {{100, 50, 120, 70}, 1, 2, {107, 57, 120, 70}, "bottom-right of 20 x 20"},
        {{100, 50, 120, 70}, 0, 0, {100, 50, 113, 63}, "top-left"},
        {{100, 50, 121, 71}, 2, 1, {104, 54, 117, 67}, "centre: 21 / 2 - 13 / 2 = 4"},
        {{0, 0, 10, 8}, 2, 1, {0, 0, 10, 8}, "a small cell limits the glyph"},
        {{0, 0, 30, 8}, 1, 2, {17, 0, 30, 8}, "a low cell limits only the height"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        EXPECT_EQ(AlignCheckBoxRect(C.Cell, C.Horz, C.Vert), C.Expected);
    }
}

TEST(ControlPaintKxGeometryTest, EditButtonWidthParityAndCap) {
    struct Case {
        int FontHeight;
        bool Styled;
        int Expected;
    };
    // Classic widths come out odd and styled ones even, so height 12 gives 9 and 8. The cap of 17
    // overrides this: at height 40 the styled width is 17 as well.
    const Case Cases[] = {
        {13, false, 9}, {13, true, 10}, {12, false, 9}, {12, true, 8}, {40, false, 17}, {40, true, 17},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.FontHeight << (C.Styled ? " styled" : " classic"));
        EXPECT_EQ(EditButtonWidthForFont(C.FontHeight, C.Styled, 17), C.Expected);
    }
    for (const bool Styled : {false, true}) {
        TStyleServicesScope Scope(Styled);
        const int W = DefaultEditButtonWidth();
        // A styled width of 17, which the table above allows for a large font, would fail here, so
        // the default font has to give a smaller one.
        EXPECT_EQ(W % 2, Styled ? 0 : 1);
        EXPECT_LE(W, 17);
        EXPECT_GT(W, 0);
    }
    // The flag adds 5 to the extent; without it the value comes back unchanged.
    EXPECT_EQ(FlatButtonExtent(16, true), 21);
    EXPECT_EQ(FlatButtonExtent(16, false), 16);
}

TEST(ControlPaintKxGeometryTest, EllipsisDotsBySize) {
    struct Case {
        int Width, Dot, Gap;
    };
    // The widths sit on both sides of each step: dots grow from 1 to 2 pixels between 7 and 8, and
    // the gap from 1 to 2 between 11 and 12.
    const Case Cases[] = {{12, 2, 2}, {8, 2, 1}, {7, 1, 1}, {11, 2, 1}};
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Width);
        const std::vector<TRect> Dots = EllipsisGlyphRects(TRect{10, 10, 10 + C.Width, 20}, false);
        ASSERT_EQ(Dots.size(), 3u);
        for (const TRect& D : Dots) {
            EXPECT_EQ(D.Width(), C.Dot);
            EXPECT_EQ(D.Height(), C.Dot);
            EXPECT_EQ(D.Top, Dots[0].Top);
        }
        EXPECT_EQ(Dots[1].Left - Dots[0].Right, C.Gap);
        EXPECT_EQ(Dots[2].Left - Dots[1].Right, C.Gap);
        // The middle dot is centred with each half rounded down: width 12 gives 10 + 6 - 1 = 15,
        // width 7 gives 10 + 3 - 0 = 13.
        EXPECT_EQ(Dots[1].Left, 10 + C.Width / 2 - C.Dot / 2);
    }
    const std::vector<TRect> Pressed = EllipsisGlyphRects(TRect{10, 10, 22, 20}, true);
    EXPECT_EQ(Pressed[1].Left, EllipsisGlyphRects(TRect{10, 10, 22, 20}, false)[1].Left + 1);
    // Top 10, plus half the height 5, plus 1 for the pressed shift, minus half of the 2-pixel dot.
    EXPECT_EQ(Pressed[1].Top, 10 + 5 + 1 - 1);
}

TEST(ControlPaintKxGeometryTest, PlusAndMinusBars) {
    // 13 x 13: L = 13 * 4 / 7 = 7, T = 2; raised keeps 7; a plus with odd L and even T at m >= 12
    // shrinks L to 6.
    const std::vector<TRect> Minus = PlusMinusGlyphRects(TRect{0, 0, 13, 13}, false, false, false);
    ASSERT_EQ(Minus.size(), 1u);
    // Centred by (13 - 7) / 2 = 3 across and (13 - 2) / 2 = 5 down.
    EXPECT_EQ(Minus[0], (TRect{3, 5, 10, 7}));
    const std::vector<TRect> Plus = PlusMinusGlyphRects(TRect{0, 0, 13, 13}, true, false, false);
    ASSERT_EQ(Plus.size(), 2u);
    // The shorter bar is what lets the two cross evenly. From 3 to 9 its edges add up to 12, the
    // same as 5 + 7 for the upright bar; a length of 7 would give 3 + 10 = 13 and sit half a pixel
    // off.
    EXPECT_EQ(Plus[0], (TRect{3, 5, 9, 7}));
    EXPECT_EQ(Plus[1], (TRect{5, 3, 7, 9}));
    // Whatever the size, the bars of a plus cross at their centres and stay inside the part.
    for (int Size = 3; Size <= 30; ++Size) {
        for (const bool Flat : {false, true}) {
            SCOPED_TRACE(testing::Message() << Size << (Flat ? " flat" : ""));
            const TRect R{0, 0, Size, Size};
            const std::vector<TRect> P = PlusMinusGlyphRects(R, true, Flat, false);
            // Left plus right is twice the centre, so comparing the sums avoids any rounding.
            EXPECT_EQ(P[0].Left + P[0].Right, P[1].Left + P[1].Right);
            EXPECT_EQ(P[0].Top + P[0].Bottom, P[1].Top + P[1].Bottom);
            EXPECT_GE(P[1].Top, 0);
            EXPECT_LE(P[0].Right, Size);
            EXPECT_GE(P[0].Width(), 1);
        }
    }
}

TEST(ControlPaintKxGeometryTest, ArrowWidthFollowsTheExtent) {
    struct Case {
        int Extent;
        bool Styled;
        int Width;
    };
    // Pairs such as 19 and 18, 16 and 15, 12 and 11 lie on either side of a change in width. The
    // last entry shows that a styled arrow is wider at the same extent, 5 instead of 3.
    const Case Cases[] = {{19, false, 9}, {18, false, 7}, {16, false, 7}, {15, false, 5},
                          {12, false, 5}, {11, false, 3}, {11, true, 5}};
    for (const Case& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Extent << (C.Styled ? " styled" : ""));
        const TRect R{0, 0, 40, 40};
        const auto Down = ArrowGlyphRows(R, C.Extent, true, false, C.Styled);
        // Each row is two pixels narrower than the one before, down to 1, so width 9 takes 9, 7,
        // 5, 3, 1: 9 / 2 + 1 = 5 rows.
        ASSERT_EQ(static_cast<int>(Down.size()), C.Width / 2 + 1);
        EXPECT_EQ(Down.front().second.X - Down.front().first.X, C.Width);
        EXPECT_EQ(Down.back().second.X - Down.back().first.X, 1);
        const auto Up = ArrowGlyphRows(R, C.Extent, false, false, C.Styled);
        EXPECT_EQ(Up.front().second.X - Up.front().first.X, 1);
        EXPECT_EQ(Up.back().second.X - Up.back().first.X, C.Width);
        // The rectangle only centres the arrow and Extent alone varies its size: width 9 starts at
        // (40 - 9) / 2 = 15, and its 5 rows at (40 - 5) / 2 = 17.
        EXPECT_EQ(Down.front().first.X, (40 - C.Width) / 2);
        EXPECT_EQ(Down.front().first.Y, (40 - static_cast<int>(Down.size())) / 2);
    }
}

class ControlPaintKxTest : public GraphicsTest {
protected:
    void SetUp() override {
        Bmp = MakeBitmap(100, 60);
        C = Bmp->Canvas();
    }

    TOwned<TBitmap> Bmp;
    // Borrowed from Bmp, so it is valid only as long as that bitmap is.
    TCanvas* C = nullptr;
};

TEST_F(ControlPaintKxTest, UpDownWithAnOddHeightFillsTheMiddleRowInTheFrameColour) {
    TRect Upper, Lower;
    // 21 / 2 = 10 rows go to each half, which leaves row 10 to neither. Painted from Y = 10 below,
    // that row is Y = 20.
    UpDownHalves(TRect{0, 0, 17, 21}, Upper, Lower);
    EXPECT_EQ(Upper, (TRect{0, 0, 17, 10}));
    EXPECT_EQ(Lower, (TRect{0, 11, 17, 21}));
    const TColor Frame = static_cast<TColor>(RGB(200, 0, 0));
    PaintButtonControl(*C, TRect{10, 10, 27, 31}, Frame, bcsUpDownKx, 0, false, false, true, cbUnchecked, true);
    for (int X = 10; X < 27; ++X) {
        EXPECT_EQ(Px(*Bmp, X, 20), RGB(200, 0, 0)) << X;
    }
    EXPECT_NE(Px(*Bmp, 15, 19), RGB(200, 0, 0));
    EXPECT_NE(Px(*Bmp, 15, 21), RGB(200, 0, 0));
    // An even height has no middle row.
    PaintButtonControl(*C, TRect{40, 10, 57, 30}, Frame, bcsUpDownKx, 0, false, false, true, cbUnchecked, true);
    // CountOther returns the pixels that differ from the frame colour, so the full 17 * 20 = 340
    // means that none has it.
    EXPECT_EQ(CountOther(*Bmp, TRect{40, 10, 57, 30}, static_cast<TColor>(RGB(200, 0, 0))), 17 * 20);
}

TEST_F(ControlPaintKxTest, ClassicCheckBoxFlagsFollowTheState) {
    struct Case {
        TCheckBoxState State;
        bool Enabled, Pressed;
        unsigned Flags;
        const char* What;
    };
    // The flags add up independently: grayed keeps DFCS_CHECKED and adds the three-state flag,
    // while disabled and pressed each add one of their own.
    const Case Cases[] = {
        {cbUnchecked, true, false, DFCS_BUTTONCHECK, "cleared"},
        {cbChecked, true, false, DFCS_BUTTONCHECK | DFCS_CHECKED, "set"},
        {cbGrayed, true, false, DFCS_BUTTONCHECK | DFCS_CHECKED | DFCS_BUTTON3STATE, "grayed"},
        {cbChecked, false, true, DFCS_BUTTONCHECK | DFCS_CHECKED | DFCS_INACTIVE | DFCS_PUSHED, "disabled, pressed"},
    };
    for (const Case& K : Cases) {
        SCOPED_TRACE(K.What);
        C->StartRecording();
        PaintCheckBox(C, TRect{10, 10, 30, 24}, K.State, K.Enabled, false, K.Pressed, false);
        const std::vector<TCanvasCall> Calls = C->StopRecording();
        ASSERT_FALSE(Calls.empty());
        EXPECT_EQ(Calls[0].Name, u"DrawFrameControl");
        // The 20 x 14 rectangle holds a square of 14, so the left edge is 10 + (20 - 14) / 2 = 13
        // and the right edge 27, over the full height.
        EXPECT_EQ(Calls[0].Args, (std::vector<int>{13, 10, 27, 24, int(DFC_BUTTON), int(K.Flags)}))
            << "the largest centred square";
    }
}

TEST_F(ControlPaintKxTest, FlatClassicCheckBoxIsFramedAndGivesTheClipBack) {
    PaintCheckBox(C, TRect{10, 10, 23, 23}, cbChecked, true, true, false, false);
    // The clip that hides the 3-D border must be gone afterwards, or later drawing on the same
    // canvas would be cut to this square.
    EXPECT_FALSE(C->HasClipRegion());
    EXPECT_EQ(Px(*Bmp, 10, 10), ColorToRGB(clBtnShadow)) << "one-pixel frame on the square's edge";
    EXPECT_EQ(Px(*Bmp, 11, 11), RGB(255, 255, 255)) << "the 3-D border stays outside the clip";
    EXPECT_EQ(Px(*Bmp, 9, 9), RGB(255, 255, 255));
    PaintCheckBox(C, TRect{30, 10, 43, 23}, cbChecked, true, true, false, true);
    EXPECT_EQ(Px(*Bmp, 30, 10), ColorToRGB(clBtnFace)) << "hot";
}

TEST_F(ControlPaintKxTest, EllipsisDotsPaintInTheGlyphColours) {
    const TRect Part{10, 10, 26, 26};
    C->StartRecording();
    PaintButtonControlContent(*C, bcsEllipsisKx, Part, true, true, false, false, false, true);
    std::vector<TCanvasCall> Calls = C->StopRecording();
    // Only the fills are compared, so other recorded calls do not disturb the count or the
    // indexes.
    std::erase_if(Calls, [](const TCanvasCall& Call) { return Call.Name != u"FillRect"; });
    ASSERT_EQ(Calls.size(), 3u);
    // The 16 x 16 part is reduced by 2 on each side before the dots are laid out, which leaves 12
    // x 12 and therefore dots of 2 x 2.
    const std::vector<TRect> Dots = EllipsisGlyphRects(TRect{12, 12, 24, 24}, false);
    for (std::size_t I = 0; I < 3; ++I) {
        EXPECT_EQ(Calls[I].Args, (std::vector<int>{Dots[I].Left, Dots[I].Top, Dots[I].Right, Dots[I].Bottom}));
        EXPECT_EQ(Calls[I].Color, clBtnText);
    }
    // Disabled: a highlight copy one pixel right and down first, then the shadow colour.
    C->StartRecording();
    PaintButtonControlContent(*C, bcsEllipsisKx, Part, true, true, false, false, false, false);
    Calls = C->StopRecording();
    std::erase_if(Calls, [](const TCanvasCall& Call) { return Call.Name != u"FillRect"; });
    // Three highlight dots come first and three shadow dots follow from index 3. A 2-pixel dot
    // moved by one overlaps its original, so the order decides which colour wins there.
    ASSERT_EQ(Calls.size(), 6u);
    EXPECT_EQ(Calls[0].Color, clBtnHighlight);
    EXPECT_EQ(Calls[0].Args[0], Dots[0].Left + 1);
    EXPECT_EQ(Calls[3].Color, clBtnShadow);
}

TEST_F(ControlPaintKxTest, StyledGlyphsAreGradientRows) {
    // Must exist before the painting call, which takes its style state from it, and stays in force
    // to the end of the test.
    TStyleServicesScope Styled(true);
    const TRect Part{10, 10, 30, 30};
    PaintButtonControlContent(*C, bcsAltDropDownKx, Part, false, true, false, false, false, true);
    const auto Rows = ArrowGlyphRows(Part, 20, true, false, true);
    const TPoint First = Rows.front().first;
    const TPoint Last = Rows.back().first;
    EXPECT_EQ(Px(*Bmp, First.X, First.Y), ColorToRGB(cl3DDkShadow));
    // The last row is a single pixel, so its first point is enough to read the end colour of the
    // gradient.
    EXPECT_EQ(Px(*Bmp, Last.X, Last.Y), ColorToRGB(MixColorsByPercent(cl3DDkShadow, clBlack, 30)));
    EXPECT_EQ(Px(*Bmp, First.X + 8, First.Y), ColorToRGB(cl3DDkShadow));
    EXPECT_EQ(Px(*Bmp, First.X + 9, First.Y), RGB(255, 255, 255)) << "nine pixels in the first row";
}

} // namespace
} // namespace kx::test
