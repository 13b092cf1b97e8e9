// Tests of the style services: both looks paint the elements the system asks for, classic by
// default, and what they leave transparent stays as it was.
#include "platform/ui/Themes.h"

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/PlatformInit.h"
#include "platform/ui/StdCtrls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

namespace kx {
namespace {

// Draws themed and classic elements into a small off-screen bitmap and reads pixels back. The
// bitmap is first filled with this colour, so a pixel that still has it was left alone by the
// element, which is how the tests find transparent parts, glyph shapes and drawing outside the
// rectangle. TStyleServicesScope selects the look for as long as it lives, so it has to exist
// before Draw is called, and its end brings the previous look back. The last test uses a live form
// instead and counts the messages that such a switch sends.
constexpr TColor Background = 0x0000FF; // pure red: no element paints it

class UiThemesTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitPlatform();
        Bmp = New<TBitmap>();
        // Pixels are compared for exact equality, so the bitmap needs a format that keeps all
        // eight bits of each colour channel.
        Bmp->SetPixelFormat(pf24bit);
        Bmp->SetSize(40, 40);
    }
    void TearDown() override { Bmp->Free(); }

    // Fills the bitmap with the background and draws the element over (0, 0, W, H).
    void Draw(const TThemedElementDetails& Details, int W, int H) {
        TCanvas* C = Bmp->Canvas();
        C->Brush()->SetColor(Background);
        // The whole bitmap is filled again for each element, so nothing from an earlier case can
        // pass for ink or hide a missing stroke.
        C->FillRect(Rect(0, 0, 40, 40));
        StyleServices()->DrawElement(C->Handle(), Details, Rect(0, 0, W, H));
    }
    TColor Pixel(int X, int Y) { return Bmp->Canvas()->Pixel(X, Y); }

    TBitmap* Bmp = nullptr;
};

TEST_F(UiThemesTest, ClassicIsTheDefault) {
    EXPECT_FALSE(StyleServices()->Enabled());
    // Both functions return the same object, so a look switched through one is seen through the
    // other.
    EXPECT_EQ(ThemeServices(), StyleServices());
}

// One probe: the element is drawn over W x H at the origin under the given look, and the pixel at
// (X, Y) must have the expected colour.
struct PixelCase {
    bool Themed;
    TThemedElementDetails Details;
    int W, H, X, Y;
    TColor Expected;
    const char* What;
};

TEST_F(UiThemesTest, BothLooksPaintTheirElements) {
    TCustomStyleServices* S = StyleServices();
    // System colours are indexes, while the bitmap gives back real colour values, so they are
    // resolved before the comparison.
    const TColor Face = static_cast<TColor>(ColorToRGB(clBtnFace));
    const TColor Highlight = static_cast<TColor>(ColorToRGB(clHighlight));
    // The details are all fetched while the classic look is active and are then drawn under either
    // look, so they must not depend on the look. The literals are TColor values with blue in the
    // high byte: 0xD77800 is blue D7, green 78 and red 00.
    const PixelCase Cases[] = {
        {false, S->GetElementDetails(tbPushButtonNormal), 30, 20, 15, 10, Face, "classic button face"},
        {true, S->GetElementDetails(tbPushButtonNormal), 30, 20, 15, 10, 0xE1E1E1, "themed button face"},
        {true, S->GetElementDetails(tbPushButtonNormal), 30, 20, 0, 0, 0xADADAD, "themed button border"},
        {true, S->GetElementDetails(tbPushButtonHot), 30, 20, 0, 0, 0xD77800, "themed hot border"},
        {false, S->GetElementDetails(tbCheckBoxUncheckedNormal), 13, 13, 6, 6,
         static_cast<TColor>(ColorToRGB(clWindow)), "classic empty check box"},
        {true, S->GetElementDetails(tbCheckBoxUncheckedNormal), 13, 13, 0, 0, 0x333333, "themed check box frame"},
        {true, S->GetElementDetails(tbCheckBoxUncheckedDisabled), 13, 13, 6, 6, 0xF4F4F4, "themed disabled inside"},
        {false, S->GetElementDetails(tgCellSelected), 20, 10, 5, 5, Highlight, "classic selected cell"},
        {true, S->GetElementDetails(tgCellSelected), 20, 10, 5, 5, 0xFFD8B0, "themed selected cell"},
        {true, S->GetElementDetails(tgFixedCellNormal), 20, 10, 19, 5, 0xD9D9D9, "themed fixed cell line"},
        {false, S->GetElementDetails(ttbButtonNormal), 20, 20, 10, 10, Background, "classic tool button shows through"},
        {true, S->GetElementDetails(ttbButtonNormal), 20, 20, 10, 10, Background, "themed tool button shows through"},
        {true, S->GetElementDetails(ttbButtonPressed), 20, 20, 10, 10, 0xF7E4CC, "themed pressed tool button"},
        {true, S->GetElementDetails(ttPane), 30, 30, 15, 15, clWhite, "themed tab pane"},
    };
    for (const PixelCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        // The scope lives inside the loop, so the look is put back before the next case chooses
        // its own.
        TStyleServicesScope Look(Case.Themed);
        Draw(Case.Details, Case.W, Case.H);
        EXPECT_EQ(Pixel(Case.X, Case.Y), Case.Expected);
        // The largest rectangle drawn is 30 x 30, so this corner is outside in every case.
        EXPECT_EQ(Pixel(39, 39), Background); // nothing outside the rectangle
    }
}

TEST_F(UiThemesTest, CheckedBoxesShowAMarkInBothLooks) {
    for (bool Themed : {false, true}) {
        SCOPED_TRACE(Themed ? "themed" : "classic");
        TStyleServicesScope Look(Themed);
        int Dark = 0;
        Draw(StyleServices()->GetElementDetails(tbCheckBoxCheckedNormal), 13, 13);
        // The inner 7 x 7 square, rows and columns 3 to 9, keeps clear of the box's frame, whose
        // dark pixels would otherwise count as a mark.
        for (int Y = 3; Y < 10; ++Y) {
            for (int X = 3; X < 10; ++X) {
                const TColorRef P = static_cast<TColorRef>(Pixel(X, Y));
                // Blue is not looked at, so a dark blue mark counts just like a black one.
                Dark += GetRValue(P) < 0x60 && GetGValue(P) < 0x60 ? 1 : 0;
            }
        }
        EXPECT_GT(Dark, 5);
    }
}

// The themed closed glyph once drew its two strokes crossed (an "X"), and the open one leaned off
// the column of the tree's connector lines, (Left + Right) / 2. Ink is what the element paints over
// the background; the closed glyph mirrors about its middle row, the open one about that column.
TEST_F(UiThemesTest, TreeGlyphsPointTheirWayAndSitOnTheConnectorsColumn) {
    const struct {
        bool Themed;
        TThemedTreeview State;
        int Size;
        const char* What;
    } Cases[] = {
        {true, ttGlyphClosed, 9, "themed closed 9"},   {true, ttGlyphOpened, 9, "themed open 9"},
        {true, ttGlyphClosed, 16, "themed closed 16"}, {true, ttGlyphOpened, 16, "themed open 16"},
        {false, ttGlyphClosed, 9, "classic closed"},   {false, ttGlyphOpened, 9, "classic open"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        TStyleServicesScope Look(Case.Themed);
        Draw(StyleServices()->GetElementDetails(Case.State), Case.Size, Case.Size);
        // The middle row and column: 4 for size 9 and 8 for size 16. Size 16 has no exact middle
        // pixel, and 8 is what (0 + 16) / 2 gives for the connector lines.
        const int C = Case.Size / 2;
        // The lower bounds are checked before the pixel is read, since a mirrored coordinate is
        // computed and not taken from the loop.
        const auto Ink = [this](int X, int Y) { return X >= 0 && Y >= 0 && Pixel(X, Y) != Background; };
        // The bounds start inside out, so the first ink pixel sets all four, and Right stays -1 if
        // there is none.
        int Left = Case.Size;
        int Right = -1;
        int Top = Case.Size;
        int Bottom = -1;
        for (int Y = 0; Y < Case.Size; ++Y) {
            for (int X = 0; X < Case.Size; ++X) {
                if (!Ink(X, Y)) {
                    continue;
                }
                Left = std::min(Left, X);
                Right = std::max(Right, X);
                Top = std::min(Top, Y);
                Bottom = std::max(Bottom, Y);
                if (Case.State == ttGlyphClosed) {
                    // For size 16 the mirror of row 0 is row 16, which lies outside the glyph and
                    // is never painted. Ink in row 0 would therefore fail here, as it should for a
                    // glyph about row 8.
                    EXPECT_TRUE(Ink(X, 2 * C - Y)) << "mirror of " << X << "," << Y << " about the middle row";
                } else {
                    EXPECT_TRUE(Ink(2 * C - X, Y)) << "mirror of " << X << "," << Y << " about the connector";
                }
            }
        }
        ASSERT_GE(Right, 0) << "the glyph shows";
        // The classic glyphs are held to symmetry and visibility only; the arrow shapes below
        // belong to the themed look.
        if (!Case.Themed) {
            continue;
        }
        if (Case.State == ttGlyphClosed) {
            // ">": the right-most column holds the apex alone, on the middle row; the ends, left of
            // it, lie above and below that row with nothing between them.
            for (int Y = Top; Y <= Bottom; ++Y) {
                // An equality of two conditions checks both ways: there is ink on the middle row
                // and none on the other rows of this column. Crossed strokes would fail, as they
                // end in two points at the right.
                EXPECT_EQ(Ink(Right, Y), Y == C) << "apex column, row " << Y;
            }
            EXPECT_TRUE(Ink(Left, Top) && Ink(Left, Bottom));
            EXPECT_LT(Top, C);
            EXPECT_FALSE(Ink(Left, C)) << "the base is open";
            EXPECT_GT(Right, Left);
            continue;
        }
        // "v": the lowest row holds the apex alone, on the connector's column; the top row has its two
        // ends on either side of it.
        for (int X = Left; X <= Right; ++X) {
            // The same two-way check, turned by a quarter: ink at the connector's column and
            // nowhere else in the lowest row.
            EXPECT_EQ(Ink(X, Bottom), X == C) << "apex row, column " << X;
        }
        EXPECT_FALSE(Ink(C, Top));
        EXPECT_TRUE(Ink(Left, Top) && Ink(Right, Top));
    }
}

// The themed check box once filled the whole cell it was given (17x17 in a grid, against the
// classic 13x13), its tick a chevron that climbed back only to its start, and its mixed state an
// 11x11 square of the glyph colour. The element keeps its own size centred in the cell; the mark is
// what differs from the box's inside colour.
TEST_F(UiThemesTest, ThemedCheckBoxesKeepTheirSizeAndMarkShapes) {
    const struct {
        TThemedButton State;
        int Mark; // 0 none, 1 tick, 2 mixed
        const char* What;
    } Cases[] = {
        {tbCheckBoxUncheckedNormal, 0, "unchecked"}, {tbCheckBoxCheckedNormal, 1, "checked"},
        {tbCheckBoxCheckedHot, 1, "checked hot"},    {tbCheckBoxCheckedDisabled, 1, "checked disabled"},
        {tbCheckBoxMixedNormal, 2, "mixed"},         {tbCheckBoxMixedPressed, 2, "mixed pressed"},
    };
    TStyleServicesScope Look(true);
    for (const auto& Case : Cases) {
        // A cell of 13 fits the box exactly, while 17 leaves two pixels on each side, so a box
        // that stretches to its cell shows up only in the second.
        for (const int Cell : {13, 17}) {
            SCOPED_TRACE(std::string(Case.What) + " in " + std::to_string(Cell));
            Draw(StyleServices()->GetElementDetails(Case.State), Cell, Cell);
            // Gives 0 for a cell of 13 and 2 for one of 17. In the larger cell columns 2 to 14
            // must be painted and 0, 1, 15 and 16 must keep the background.
            const int B = (Cell - 13) / 2; // the element's left and top
            for (int I = 0; I < Cell; ++I) {
                const bool Inside = I >= B && I < B + 13;
                // The lines through the box's middle row and column are compared in both
                // directions, so a box that is too small fails just like one that is too large.
                EXPECT_EQ(Pixel(I, B + 6) != Background, Inside) << "column " << I;
                EXPECT_EQ(Pixel(B + 6, I) != Background, Inside) << "row " << I;
            }
            // The first pixel inside the frame's corner serves as the inside colour, so the mark
            // is found without naming any colour of the hot, pressed or disabled states.
            const TColor Fill = Pixel(B + 1, B + 1);
            int Left = 13;
            int Right = -1;
            int Top = 13;
            int Bottom = -1;
            // Rows grow downwards, so the lowest pixel of a column has the largest Y. A column
            // without a mark keeps -1 here and 13 in HighestAt.
            int LowestAt[13];
            int HighestAt[13];
            for (int X = 0; X < 13; ++X) {
                LowestAt[X] = -1;
                HighestAt[X] = 13;
                for (int Y = 1; Y < 12; ++Y) {
                    // Columns 0 and 12 belong to the frame and are skipped here, not in the outer
                    // loop, so that their array entries are still set.
                    if (X < 1 || X > 11 || Pixel(B + X, B + Y) == Fill) {
                        continue;
                    }
                    Left = std::min(Left, X);
                    Right = std::max(Right, X);
                    Top = std::min(Top, Y);
                    Bottom = std::max(Bottom, Y);
                    LowestAt[X] = std::max(LowestAt[X], Y);
                    HighestAt[X] = std::min(HighestAt[X], Y);
                }
            }
            if (Case.Mark == 0) {
                EXPECT_EQ(Right, -1) << "no mark";
                continue;
            }
            ASSERT_GE(Right, 0) << "a mark";
            // The box's columns run from 0 to 12, so the two ends of a centred mark add up to 12,
            // as 3 and 9 do.
            EXPECT_EQ(Left + Right, 12) << "centred across";
            if (Case.Mark == 2) {
                EXPECT_EQ(Top + Bottom, 12) << "centred down";
                // A mixed mark of at most 7 pixels leaves a visible margin within the 11 x 11
                // inside of the box.
                EXPECT_LE(Right - Left + 1, 7);
                EXPECT_LE(Bottom - Top + 1, 7);
                continue;
            }
            EXPECT_GT(Bottom, LowestAt[Left]) << "the tick's lowest point is below its left end";
            EXPECT_GT(Bottom, LowestAt[Right]) << "and below its right end";
            // A smaller Y is higher up, so the right arm must end above the point where the left
            // arm starts. A plain chevron has both ends at the same height and fails.
            EXPECT_LT(HighestAt[Right], HighestAt[Left]) << "the right arm ends above the left one";
        }
    }
}

TEST_F(UiThemesTest, ClipRectKeepsTheRestUntouched) {
    TStyleServicesScope Look(true);
    TCanvas* C = Bmp->Canvas();
    C->Brush()->SetColor(Background);
    C->FillRect(Rect(0, 0, 40, 40));
    // The button's rectangle is 30 wide, but the clip ends before column 10. Column 5 is therefore
    // painted, while column 20 lies within the button and still keeps the background.
    const TRect Clip = Rect(0, 0, 10, 40);
    StyleServices()->DrawElement(C->Handle(), StyleServices()->GetElementDetails(tbPushButtonNormal),
                                 Rect(0, 0, 30, 20), &Clip);
    EXPECT_EQ(Pixel(5, 10), 0xE1E1E1);
    EXPECT_EQ(Pixel(20, 10), Background);
    // The clip must hold for this one call only; if it stayed on the canvas, later drawing would
    // be cut to the same ten columns.
    EXPECT_FALSE(C->HasClipRegion());
}

TEST_F(UiThemesTest, SizesTransparencyAndColours) {
    TCustomStyleServices* S = StyleServices();
    TSize Size;
    ASSERT_TRUE(S->GetElementSize(nullptr, S->GetElementDetails(tbCheckBoxCheckedNormal), esActual, Size));
    EXPECT_EQ(Size, (TSize{13, 13}));
    // A check box has a size of its own, while a push button fills whatever rectangle it is given
    // and so has no size to answer.
    EXPECT_FALSE(S->GetElementSize(nullptr, S->GetElementDetails(tbPushButtonNormal), esActual, Size));
    EXPECT_TRUE(S->HasTransparentParts(S->GetElementDetails(ttbButtonNormal)));
    EXPECT_FALSE(S->HasTransparentParts(S->GetElementDetails(tbPushButtonNormal)));
    EXPECT_EQ(S->GetSystemColor(clBtnFace), static_cast<TColor>(ColorToRGB(clBtnFace)));
    // From here on the same object answers for the themed look; the pointer fetched under the
    // classic look stays valid across the switch.
    TStyleServicesScope Look(true);
    EXPECT_EQ(S->GetSystemColor(clBtnFace), 0xF0F0F0);
    // A colour that is not a system colour has nothing to look up and comes back unchanged.
    EXPECT_EQ(S->GetSystemColor(clRed), clRed);
}

struct ElementCase {
    TThemedElementDetails Details;
    const char* What;
};

// The elements the grids, edit boxes, drop-down forms and calendars draw, beyond the basic ones.
std::vector<ElementCase> NewElements() {
    TCustomStyleServices* S = StyleServices();
    return {
        {S->GetElementDetails(tsSizeBoxRightAlign), "size box bottom right"},
        {S->GetElementDetails(tsSizeBoxLeftAlign), "size box bottom left"},
        {S->GetElementDetails(tsSizeBoxTopLeftAlign), "size box top left"},
        {S->GetElementDetails(tsSizeBoxTopRightAlign), "size box top right"},
        {S->GetElementDetails(tgClassicFixedCellNormal), "classic fixed cell"},
        {S->GetElementDetails(tgClassicFixedCellHot), "classic fixed cell hot"},
        {S->GetElementDetails(tgClassicFixedCellPressed), "classic fixed cell pressed"},
        {S->GetElementDetails(tgGradientFixedCellNormal), "gradient fixed cell"},
        {S->GetElementDetails(tgGradientFixedCellHot), "gradient fixed cell hot"},
        {S->GetElementDetails(tgGradientFixedCellPressed), "gradient fixed cell pressed"},
        {S->GetElementDetails(tlGroupHeaderCloseSelected), "list-view selection"},
        {S->GetElementDetails(tlGroupHeaderCloseSelectedNotFocused), "list-view selection not focused"},
        {S->GetElementDetails(twSmallCaptionActive), "small caption"},
        {S->GetElementDetails(twSmallFrameBottomActive), "small frame bottom"},
        {S->GetElementDetails(twSmallCloseButtonNormal), "small close button"},
        {S->GetElementDetails(twSmallCloseButtonHot), "small close button hot"},
        {S->GetElementDetails(twSmallCloseButtonPushed), "small close button pushed"},
        {S->GetElementDetails(tttCloseNormal), "tool-tip close"},
        {S->GetElementDetails(tttCloseHot), "tool-tip close hot"},
        {S->GetElementDetails(tttClosePressed), "tool-tip close pressed"},
        {S->GetElementDetails(tmcBackground), "calendar background"},
        {S->GetElementDetails(tmcGridCellBackgroundHot), "calendar cell hot"},
        {S->GetElementDetails(tmcGridCellBackgroundSelected), "calendar cell selected"},
        {S->GetElementDetails(tmcGridCellBackgroundSelectedHot), "calendar cell selected and hot"},
        {S->GetElementDetails(tmcGridCellBackgroundToday), "calendar cell today"},
        {S->GetElementDetails(thHeaderSortArrowSortedUp), "header sort arrow up"},
        {S->GetElementDetails(thHeaderSortArrowSortedDown), "header sort arrow down"},
    };
}

TEST_F(UiThemesTest, NewElementsPaintTheColoursTheyAnswerInBothLooks) {
    // Drawn over 30 x 20: the fill shows in the middle (or the background where the element
    // leaves it), the border at the bottom-right pixel, a gradient changes from top to bottom or
    // left to right, and nothing is drawn outside the rectangle.
    for (bool Themed : {false, true}) {
        TStyleServicesScope Look(Themed);
        TCustomStyleServices* S = StyleServices();
        // The list is built inside the scope, so the details are fetched under the look they are
        // drawn in.
        for (const ElementCase& Case : NewElements()) {
            SCOPED_TRACE(std::string(Themed ? "themed " : "classic ") + Case.What);
            Draw(Case.Details, 30, 20);
            TColor Fill = clNone, Border = clNone, Text = clNone;
            // The answers sort the elements into three kinds: with a fill colour the pixel must
            // match it, without one a transparent element must leave the background, and otherwise
            // a gradient is expected.
            const bool HasFill = S->GetElementColor(Case.Details, ecFillColor, Fill);
            const bool HasBorder = S->GetElementColor(Case.Details, ecBorderColor, Border);
            EXPECT_TRUE(S->GetElementColor(Case.Details, ecTextColor, Text));
            EXPECT_EQ(Text, S->GetElementTextColor(Case.Details));
            // Close buttons show their fill beside the cross in the middle.
            const bool Crossed =
                Case.Details.Element == TThemedElement::teWindow || Case.Details.Element == TThemedElement::teToolTip;
            // The middle of 30 x 20 is (15, 10), where the strokes of a close button cross. At (3,
            // 10) the row is the same but the fill is free of them.
            const TPoint P = Crossed ? TPoint{3, 10} : TPoint{15, 10};
            if (HasFill) {
                EXPECT_EQ(Pixel(P.X, P.Y), Fill);
            } else if (S->HasTransparentParts(Case.Details)) {
                EXPECT_EQ(Pixel(P.X, P.Y), Background);
            } else {
                EXPECT_NE(Pixel(P.X, P.Y), Background);
                // A gradient may run either way, so a difference between top and bottom or between
                // left and right is enough.
                EXPECT_TRUE(Pixel(15, 0) != Pixel(15, 19) || Pixel(0, 10) != Pixel(29, 10)) << "a gradient";
            }
            // The small caption and the frame bottom are window elements too, but they have no
            // cross, so their middle need not differ from their side.
            if (Crossed && Case.Details.State != twSmallCaptionActive &&
                Case.Details.State != twSmallFrameBottomActive) {
                EXPECT_NE(Pixel(15, 10), Pixel(P.X, P.Y)) << "the cross";
            }
            if (HasBorder) {
                // The right and bottom edges of a rectangle are exclusive, so (29, 19) is the last
                // pixel of 30 x 20.
                EXPECT_EQ(Pixel(29, 19), Border);
            }
            EXPECT_EQ(Pixel(35, 25), Background);
        }
    }
}

TEST_F(UiThemesTest, HeaderSortArrowsHaveASizeAndPointTheirWay) {
    // Each look answers its arrow's size; drawn into that size, the arrow's widest row is the
    // whole width at the bottom for an upward arrow and at the top for a downward one.
    for (bool Themed : {false, true}) {
        TStyleServicesScope Look(Themed);
        SCOPED_TRACE(Themed ? "themed" : "classic");
        TCustomStyleServices* S = StyleServices();
        TSize Size;
        // The size is asked for the upward arrow only and used for both directions, so the two
        // must share it.
        ASSERT_TRUE(S->GetElementSize(nullptr, S->GetElementDetails(thHeaderSortArrowSortedUp), esActual, Size));
        EXPECT_EQ(Size, Themed ? (TSize{9, 5}) : (TSize{7, 4}));
        for (bool Up : {true, false}) {
            SCOPED_TRACE(Up ? "up" : "down");
            Draw(S->GetElementDetails(Up ? thHeaderSortArrowSortedUp : thHeaderSortArrowSortedDown), Size.cx, Size.cy);
            // For the themed 9 x 5 arrow pointing up, row 4 has ink at columns 0 and 8, and row 0
            // has ink at column 4 but none at column 0. Pointing down, the two rows change places.
            const int Wide = Up ? Size.cy - 1 : 0;
            const int Tip = Up ? 0 : Size.cy - 1;
            EXPECT_NE(Pixel(0, Wide), Background);
            EXPECT_NE(Pixel(Size.cx - 1, Wide), Background);
            EXPECT_EQ(Pixel(0, Tip), Background);
            EXPECT_NE(Pixel(Size.cx / 2, Tip), Background);
        }
    }
}

TEST_F(UiThemesTest, SizeBoxesMarkTheirOwnCorner) {
    struct Corner {
        TThemedScrollBar Box;
        bool Right, Bottom;
    };
    const Corner Corners[] = {{tsSizeBoxRightAlign, true, true},
                              {tsSizeBoxLeftAlign, false, true},
                              {tsSizeBoxTopLeftAlign, false, false},
                              {tsSizeBoxTopRightAlign, true, false}};
    for (bool Themed : {false, true}) {
        TStyleServicesScope Look(Themed);
        for (const Corner& C : Corners) {
            SCOPED_TRACE(std::string(Themed ? "themed " : "classic ") + std::to_string(C.Box));
            const TThemedElementDetails Details = StyleServices()->GetElementDetails(C.Box);
            TColor Face = clNone;
            // The marks are found as pixels that differ from the face, so the face colour has to
            // be known before anything can be counted.
            ASSERT_TRUE(StyleServices()->GetElementColor(Details, ecFillColor, Face));
            Draw(Details, 17, 17);
            // The marks (pixels other than the face) lie toward the box's corner.
            int Count = 0, SumX = 0, SumY = 0;
            for (int Y = 0; Y < 17; ++Y) {
                for (int X = 0; X < 17; ++X) {
                    if (Pixel(X, Y) != Face) {
                        ++Count;
                        SumX += X;
                        SumY += Y;
                    }
                }
            }
            ASSERT_GT(Count, 6);
            // Coordinates run from 0 to 16 with 8 in the middle, so this asks whether the mean
            // column lies right of the middle without dividing. Ten marks with a mean of 10 give
            // 100 > 80.
            EXPECT_EQ(SumX > Count * 8, C.Right);
            EXPECT_EQ(SumY > Count * 8, C.Bottom);
            // Drawing a corner must leave the canvas with its default mapping, or the next corner
            // would be drawn and read at shifted or mirrored places.
            EXPECT_TRUE(Bmp->Canvas()->Mapping().IsDefault());
        }
    }
}

TEST_F(UiThemesTest, TodayMarkFramesTheCellFillUnderIt) {
    for (bool Themed : {false, true}) {
        SCOPED_TRACE(Themed ? "themed" : "classic");
        TStyleServicesScope Look(Themed);
        TCustomStyleServices* S = StyleServices();
        const TThemedElementDetails Selected = S->GetElementDetails(tmcGridCellBackgroundSelected);
        const TThemedElementDetails Today = S->GetElementDetails(tmcGridCellBackgroundToday);
        Draw(Selected, 24, 18);
        // Drawn directly and not through Draw, which would fill the bitmap again and wipe out the
        // selected cell beneath.
        S->DrawElement(Bmp->Canvas()->Handle(), Today, Rect(0, 0, 24, 18));
        TColor Fill = clNone, Frame = clNone;
        ASSERT_TRUE(S->GetElementColor(Selected, ecFillColor, Fill));
        ASSERT_TRUE(S->GetElementColor(Today, ecBorderColor, Frame));
        EXPECT_EQ(Pixel(12, 9), Fill);
        EXPECT_EQ(Pixel(0, 0), Frame);
        EXPECT_EQ(Pixel(23, 17), Frame);
        // If the two colours were equal, the pixel checks above could not tell a frame from a cell
        // that was painted over.
        EXPECT_NE(Fill, Frame);
    }
}

// A menu item fills its rectangle (the hot one in the selection colours, its text readable on
// them); the separator is a line across the middle and leaves the rows above and below as they were.
TEST_F(UiThemesTest, MenuItemsFillAndTheSeparatorIsALineInBothLooks) {
    for (bool Themed : {false, true}) {
        SCOPED_TRACE(Themed ? "themed" : "classic");
        TStyleServicesScope Look(Themed);
        TCustomStyleServices* S = StyleServices();
        TColor Normal = clNone, Hot = clNone;
        for (TThemedMenu State : {tmPopupItemNormal, tmPopupItemHot}) {
            const TThemedElementDetails D = S->GetElementDetails(State);
            // Each state's fill is also kept outside the inner loop, so that the normal and the
            // hot colour can be compared once both are known.
            TColor Fill = clNone;
            ASSERT_TRUE(S->GetElementColor(D, ecFillColor, Fill));
            (State == tmPopupItemHot ? Hot : Normal) = Fill;
            EXPECT_FALSE(S->HasTransparentParts(D));
            Draw(D, 30, 20);
            EXPECT_EQ(Pixel(15, 10), Fill);
            // The corner only has to be painted, not to match the fill, which leaves room for a
            // border.
            EXPECT_NE(Pixel(0, 0), Background);
            EXPECT_EQ(Pixel(35, 25), Background);
        }
        EXPECT_NE(Normal, Hot);
        const TColor HotText = S->GetElementTextColor(S->GetElementDetails(tmPopupItemHot));
        EXPECT_NE(HotText, Hot) << "hot text is readable on its fill";
        EXPECT_EQ(HotText, Themed ? clBlack : static_cast<TColor>(ColorToRGB(clHighlightText)));

        const TThemedElementDetails Line = S->GetElementDetails(tmPopupSeparator);
        EXPECT_TRUE(S->HasTransparentParts(Line));
        Draw(Line, 30, 10);
        // Rows 0, 2 and 9 of the ten must stay as they were, so a separator that fills its
        // rectangle or sits at an edge fails.
        EXPECT_EQ(Pixel(15, 0), Background);
        EXPECT_EQ(Pixel(15, 9), Background);
        EXPECT_EQ(Pixel(15, 2), Background);
        int LineRows = 0;
        for (int Y = 0; Y < 10; ++Y) {
            LineRows += Pixel(15, Y) != Background;
        }
        // The themed line is one row thick and the classic one two; in both looks row 4 has to be
        // part of it.
        EXPECT_EQ(LineRows, Themed ? 1 : 2);
        EXPECT_NE(Pixel(15, 4), Background) << "the line sits in the middle";
    }
}

TEST_F(UiThemesTest, EditColoursFollowTheLookAndNoCustomStyleIsActive) {
    TCustomStyleServices* S = StyleServices();
    EXPECT_FALSE(TStyleManager::IsCustomStyleActive());
    EXPECT_EQ(S->GetStyleColor(scEdit), static_cast<TColor>(ColorToRGB(clWindow)));
    EXPECT_EQ(S->GetStyleColor(scEditDisabled), static_cast<TColor>(ColorToRGB(clBtnFace)));
    EXPECT_EQ(S->GetStyleFontColor(sfEditBoxTextNormal), static_cast<TColor>(ColorToRGB(clWindowText)));
    EXPECT_EQ(S->GetStyleFontColor(sfEditBoxTextDisabled), static_cast<TColor>(ColorToRGB(clGrayText)));
    TStyleServicesScope Look(true);
    // The same object now answers with the themed system colours.
    EXPECT_EQ(S->GetStyleColor(scEditDisabled), S->GetSystemColor(clBtnFace));
    EXPECT_EQ(S->GetStyleFontColor(sfEditBoxTextDisabled), S->GetSystemColor(clGrayText));
    // The equality above would also hold if both calls still gave the classic gray, so the themed
    // one has to differ from it.
    EXPECT_NE(S->GetStyleFontColor(sfEditBoxTextDisabled), static_cast<TColor>(ColorToRGB(clGrayText)));
}

TEST_F(UiThemesTest, FlippingTheSwitchTellsTopLevelWindowsAndEveryControl) {
    TForm* Form = New<TForm>(nullptr);
    Form->SetBounds(50, 50, 200, 120);
    auto* Panel = New<TPanel>(Form);
    Panel->SetBounds(5, 5, 150, 80);
    Panel->SetParent(Form);
    auto* Button = New<TButton>(Form);
    Button->SetBounds(5, 5, 60, 25);
    Button->SetParent(Panel);
    auto* Label = New<TLabel>(Form);
    Label->SetBounds(5, 40, 60, 15);
    Label->SetParent(Panel);
    Form->Show();
    std::map<std::string, int> Got;
    // Puts a counting handler in front of the control's window procedure. The old procedure and
    // the name are copied into the lambda because they end with this call, while the counts are
    // shared by reference and must outlive the form.
    auto Watch = [&](TControl* Control, const std::string& Name) {
        TWndMethod Old = Control->WindowProc;
        Control->WindowProc = [&Got, Old, Name](TMessage& Message) {
            if (Message.Msg == WM_THEMECHANGED) {
                ++Got[Name + ":themechanged"];
            } else if (Message.Msg == CM_STYLECHANGED) {
                ++Got[Name + ":stylechanged"];
            }
            // The message has to go on to the old procedure; without it the controls would no
            // longer handle their messages, and a notice passed from parent to child could stop at
            // the first one.
            Old(Message);
        };
    };
    // The hooks go in after the form is shown, so only what the switch sends is counted.
    Watch(Form, "form");
    Watch(Panel, "panel");
    Watch(Button, "button");
    Watch(Label, "label");
    {
        TStyleServicesScope Look(true);
        StyleServices()->SetEnabled(true); // no change, no messages
        // The maps are compared whole, so an extra entry fails as well as a missing one: only the
        // form, the top-level window, may get the theme message. The label has no window of its
        // own and must still hear of the style change.
        const std::map<std::string, int> Expected = {{"form:themechanged", 1},
                                                     {"form:stylechanged", 1},
                                                     {"panel:stylechanged", 1},
                                                     {"button:stylechanged", 1},
                                                     {"label:stylechanged", 1}};
        EXPECT_EQ(Got, Expected);
    }
    // The scope has ended and switched the look back, which brings each of these counts from 1 to
    // 2.
    EXPECT_EQ(Got["form:themechanged"], 2); // switching back tells them again
    EXPECT_EQ(Got["label:stylechanged"], 2);
    // The form is freed while the map still exists, since messages sent during its destruction
    // still pass through the counting handlers.
    Form->Free();
}

} // namespace
} // namespace kx
