/*
 * Checks colour arithmetic, gradient fills and lines, clip saving, text placement in cells and the
 * swallowing of mouse presses. The drawing tests work on a fresh white bitmap and judge a helper
 * by the pixels it leaves or by the calls logged between StartRecording and StopRecording;
 * recording does not hold back the drawing itself. WriteTextInRectTest builds on the drawing
 * fixture with a larger bitmap and with helpers that isolate one text call or measure the inked
 * area. The press tests need a real form instead, because they post messages to its queue and
 * count what is left there. The alpha buffer is shared between tests, so a capture has to be
 * released before the next one starts.
 */
#include "gridbase/ToolCtrlsKx.h"

#include "gridbase/CacheAlphaBitmapKx.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/Region.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Messages.h"
#include "platform/ui/PlatformInit.h"
#include "platform/ui/WinApi.h"
#include "tests/platform/GraphicsTestSupport.h"

#include <vector>

namespace kx::test {
namespace {

// ---- colours

struct PercentCase {
    TColor From, To;
    int Percent;
    // Compared after ColorToRGB, so a system colour and its plain RGB value count as equal here.
    TColorRef Expected;
    const char* What;
};

// The percentage is the weight of the second colour, applied to each channel: From + (To - From) *
// Percent / 100. White to black at -20 would give 255 + 51 = 306, which has to stop at 255 instead
// of spilling into the neighbouring channel.
TEST(ToolCtrlsKxColorTest, MixColorsByPercentRoundsHalfToEvenAndClamps) {
    const PercentCase Cases[] = {
        {clBlack, clWhite, 50, RGB(128, 128, 128), "127.5 rounds to the even 128"},
        {clBlack, static_cast<TColor>(RGB(1, 3, 5)), 50, RGB(0, 2, 2), "0.5 -> 0, 1.5 -> 2, 2.5 -> 2"},
        {clBlack, clWhite, 150, RGB(255, 255, 255), "extrapolation is clamped"},
        {clWhite, clBlack, -20, RGB(255, 255, 255), "negative percentage is clamped"},
        {static_cast<TColor>(RGB(10, 20, 30)), clWhite, 0, RGB(10, 20, 30), "0 gives the first colour"},
        {static_cast<TColor>(RGB(10, 20, 30)), clWhite, 100, RGB(255, 255, 255), "100 gives the second"},
        {clBtnShadow, clBlack, 30, RGB(90, 90, 90), "system colours convert first (128 * 0.7 = 89.6)"},
    };
    for (const PercentCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        EXPECT_EQ(ColorToRGB(MixColorsByPercent(Case.From, Case.To, Case.Percent)), Case.Expected);
    }
}

// Here the weight runs from 0 to 255, not to 100, and may have a fraction. Only the step is cut
// towards zero, not the sum: black to white at 85.33 adds trunc(85.33) = 85.
TEST(ToolCtrlsKxColorTest, MixColorsTruncatesTowardFrom) {
    EXPECT_EQ(ColorToRGB(MixColors(clBlack, clWhite, 128)), RGB(128, 128, 128));
    EXPECT_EQ(ColorToRGB(MixColors(clBlack, clWhite, 85.33)), RGB(85, 85, 85));
    EXPECT_EQ(ColorToRGB(MixColors(clBlack, clWhite, 0)), RGB(0, 0, 0));
    EXPECT_EQ(ColorToRGB(MixColors(clBlack, clWhite, 255)), RGB(255, 255, 255));
    // 10 - 10 / 255 * 128 = 4.98: truncating the step keeps 5, where rounding would give 5 too,
    // but 255 - 170.67 = 84.33 shows the truncation of the step: 255 + trunc(-170.67) = 85.
    EXPECT_EQ(GetRValue(ColorToRGB(MixColors(static_cast<TColor>(RGB(10, 0, 0)), clBlack, 128))), 5);
    EXPECT_EQ(ColorToRGB(MixColors(clWhite, clBlack, 170.67)), RGB(85, 85, 85));
}

TEST(ToolCtrlsKxColorTest, LuminanceAndDarkerColor) {
    EXPECT_EQ(ColorLuminance(clWhite), 255);
    EXPECT_EQ(ColorLuminance(clBlack), 0);
    EXPECT_EQ(ColorLuminance(static_cast<TColor>(RGB(255, 0, 0))), 76);
    // Pure green weighs 0.587 * 255 = 149.7, and 149 is expected, so a version that rounds to
    // nearest would fail here.
    EXPECT_EQ(ColorToRGB(GrayOfColor(static_cast<TColor>(RGB(0, 255, 0)))), RGB(149, 149, 149));
    // Equal grey levels answer the first colour, even when the second is the same RGB.
    const TColor Face = static_cast<TColor>(ColorToRGB(clBtnFace));
    // The result is compared without ColorToRGB on purpose: clBtnFace and Face convert to the same
    // RGB but are different TColor values, so this shows which argument came back.
    EXPECT_EQ(DarkerColor(clBtnFace, Face), clBtnFace);
    EXPECT_EQ(DarkerColor(clWhite, clBlack), clBlack);
    EXPECT_EQ(DarkerColor(clBlack, clWhite), clBlack);
}

// Lightness is on a scale of 0 to 256. Red at 64 is a quarter of the way up, so its strongest
// channel is half of full, 128, and the others stay 0. Black and white have no hue, so they turn
// into plain greys.
TEST(ToolCtrlsKxColorTest, ColorWithLightnessKeepsHue) {
    EXPECT_EQ(ColorToRGB(ColorWithLightness(static_cast<TColor>(RGB(255, 0, 0)), 64)), RGB(128, 0, 0));
    EXPECT_EQ(ColorToRGB(ColorWithLightness(clBlack, 256)), RGB(255, 255, 255));
    EXPECT_EQ(ColorToRGB(ColorWithLightness(clWhite, 128)), RGB(128, 128, 128));
}

// ---- gradients, clipping, tests of kinds

class ToolCtrlsKxDrawTest : public GraphicsTest {
protected:
    void SetUp() override {
        Bmp = MakeBitmap(120, 60);
        C = Bmp->Canvas();
    }
    // Runs even when a test stops early. A capture left open would send the line drawing of later
    // tests into the shared buffer and leave their canvas blank.
    void TearDown() override {
        if (IsAlphaBitmapCaptured()) {
            SharedCacheAlphaBitmap(0, 0)->Release();
        }
    }

    TOwned<TBitmap> Bmp;
    // Borrowed from Bmp, so it is valid only as long as that bitmap is.
    TCanvas* C = nullptr;
};

TEST_F(ToolCtrlsKxDrawTest, FillGradientRectPaintsRowByRow) {
    const TColor Red = static_cast<TColor>(RGB(255, 0, 0));
    const TColor Blue = static_cast<TColor>(RGB(0, 0, 255));
    FillGradientRect(*C, TRect{10, 10, 20, 13}, Red, Blue);
    EXPECT_EQ(Px(*Bmp, 10, 10), RGB(255, 0, 0));
    EXPECT_EQ(Px(*Bmp, 19, 11), RGB(128, 0, 128));
    EXPECT_EQ(Px(*Bmp, 15, 12), RGB(0, 0, 255));
    EXPECT_EQ(Px(*Bmp, 20, 11), RGB(255, 255, 255)) << "the right edge is excluded";
    EXPECT_EQ(Px(*Bmp, 15, 13), RGB(255, 255, 255)) << "the bottom edge is excluded";

    // One pixel wide goes through the pen; a single row is the first colour; no height, nothing.
    FillGradientRect(*C, TRect{40, 10, 41, 12}, Red, Blue);
    EXPECT_EQ(Px(*Bmp, 40, 10), RGB(255, 0, 0));
    EXPECT_EQ(Px(*Bmp, 40, 11), RGB(0, 0, 255));
    FillGradientRect(*C, TRect{50, 10, 60, 11}, Red, Blue);
    EXPECT_EQ(Px(*Bmp, 55, 10), RGB(255, 0, 0));
    // An empty rectangle is checked through the call log, since a stray fill of zero height would
    // leave no pixel to find.
    C->StartRecording();
    FillGradientRect(*C, TRect{0, 30, 10, 30}, Red, Blue);
    EXPECT_TRUE(C->StopRecording().empty());
}

// A grid whose title height was read as a large negative number asked for a gradient millions of
// rows tall, and the fill drew every one of them. Only the rows inside the clip box are drawn, each
// in the colour of its place in the whole rectangle.
TEST_F(ToolCtrlsKxDrawTest, AGradientDrawsOnlyTheRowsInsideTheClipBox) {
    const TColor Red = static_cast<TColor>(RGB(255, 0, 0));
    const TColor Blue = static_cast<TColor>(RGB(0, 0, 255));
    // Leaves rows 20 to 29 drawable, which is where the ten expected calls come from.
    IntersectClipRect(C, 0, 20, 120, 30);
    // 511 rows: row Y is (Y + 200) / 510 of the way, so each channel moves half a step a row.
    C->StartRecording();
    FillGradientRect(*C, TRect{10, -200, 20, 311}, Red, Blue);
    EXPECT_EQ(C->StopRecording().size(), 10u) << "one fill for each of the ten clip rows";
    // Row 20 is 220 / 510 of the way: blue is 255 * 220 / 510 = 110 and red 255 - 110 = 145. A
    // gradient restarted at the clip edge would show pure red here.
    EXPECT_EQ(Px(*Bmp, 15, 20), RGB(145, 0, 110));
    EXPECT_EQ(Px(*Bmp, 15, 29), RGB(140, 0, 114)) << "140.5 and 114.5 round half to even";

    // Four billion rows, wide and one pixel wide (drawn with the pen): the middle of the way.
    C->StartRecording();
    // Both edges fit in a 32-bit int, but their distance of 4,000,000,000 does not, so the height
    // has to be worked out in a wider type. Row 25 lies a hair past the middle: red is just under
    // 127.5 and gives 127, blue just over and gives 128.
    FillGradientRect(*C, TRect{10, -2000000000, 20, 2000000000}, Red, Blue);
    EXPECT_EQ(C->StopRecording().size(), 10u);
    FillGradientRect(*C, TRect{30, -2000000000, 31, 2000000000}, Red, Blue);
    EXPECT_EQ(Px(*Bmp, 15, 25), RGB(127, 0, 128));
    EXPECT_EQ(Px(*Bmp, 30, 25), RGB(127, 0, 128));

    C->StartRecording();
    // The clip box covers columns 0 to 119 and rows 20 to 29. The first rectangle starts at row 40
    // and the second at column 200, so each misses it in one direction only.
    FillGradientRect(*C, TRect{10, 40, 20, 50}, Red, Blue);
    FillGradientRect(*C, TRect{200, 0, 220, 60}, Red, Blue);
    EXPECT_TRUE(C->StopRecording().empty()) << "below and beside the clip box nothing";
}

// Points come in twos, a start and an end, relative to the given origin. The colour steps once per
// pair, so three pairs sit at 0, 0.5 and 1 of the way from black to white. The end point is left
// out, as with GDI lines: 4 pixels from x = 10 cover 10 to 13.
TEST_F(ToolCtrlsKxDrawTest, GradientLinesColourEachPairAndStopBeforeTheSecondPoint) {
    const std::vector<TPoint> Pairs = {{0, 0}, {4, 0}, {0, 1}, {4, 1}, {0, 2}, {4, 2}};
    DrawGradientHorzLines(*C, TPoint{10, 20}, Pairs, clBlack, clWhite);
    EXPECT_EQ(Px(*Bmp, 10, 20), RGB(0, 0, 0));
    EXPECT_EQ(Px(*Bmp, 13, 21), RGB(128, 128, 128));
    EXPECT_EQ(Px(*Bmp, 13, 22), RGB(255, 255, 255));
    EXPECT_EQ(Px(*Bmp, 14, 20), RGB(255, 255, 255)) << "the second point is not drawn";

    // With one pair there is no last pair to measure against: the divisor, pairs minus one, would
    // be 0.
    const std::vector<TPoint> One = {{0, 0}, {3, 0}};
    DrawGradientHorzLines(*C, TPoint{30, 30}, One, static_cast<TColor>(RGB(0, 0, 200)), clWhite);
    EXPECT_EQ(Px(*Bmp, 32, 30), RGB(0, 0, 200)) << "a single line takes FromColor";
}

// The alpha buffer and the canvas must cover the same pixels for one line, or buffered glyphs
// come out one pixel wider than direct ones.
TEST_F(ToolCtrlsKxDrawTest, CapturedAlphaBitmapGetsTheSameRunAsTheCanvas) {
    const std::vector<TPoint> Pair = {{2, 0}, {6, 0}};
    // Drawn before the capture, so this run lands on the canvas and serves as the reference for
    // the buffer.
    DrawGradientHorzLines(*C, TPoint{0, 5}, Pair, clBlack, clBlack);
    TCacheAlphaBitmapKx* Alpha = SharedCacheAlphaBitmap(10, 10);
    Alpha->Canvas()->Brush()->SetColor(clWhite);
    // The buffer is shared and may hold earlier drawing, so it is wiped to the white that the
    // canvas starts with. Otherwise the pixel comparison below could fail on leftovers.
    Alpha->Canvas()->FillRect(TRect{0, 0, 10, 10});
    Alpha->Capture();
    C->StartRecording();
    DrawGradientHorzLines(*C, TPoint{0, 5}, Pair, clBlack, clBlack);
    EXPECT_TRUE(C->StopRecording().empty()) << "captured: nothing goes to the canvas";
    // Ends the capture but leaves the pixels in place, so the buffer can still be read below.
    Alpha->Release();
    for (int X = 0; X < 10; ++X) {
        SCOPED_TRACE(X);
        EXPECT_EQ(Alpha->Canvas()->Pixel(X, 5), C->Pixel(X, 5));
    }
    // Pins the run itself, since the loop would also pass if both surfaces were wrong in the same
    // way: from x = 2 to 6 the last black pixel is 5.
    EXPECT_EQ(Alpha->Canvas()->Pixel(5, 5), clBlack);
    EXPECT_EQ(Alpha->Canvas()->Pixel(6, 5), clWhite);
}

// A null region from the helper means that the canvas had no clip before, and handing it back has
// to remove the clip altogether. A clip of the full bitmap size would look the same on screen but
// would fail the HasClipRegion check.
TEST_F(ToolCtrlsKxDrawTest, ClipIntersectionIsUndoneExactly) {
    HRGN None = IntersectCanvasClipRect(*C, TRect{0, 0, 10, 10});
    EXPECT_EQ(None, nullptr);
    EXPECT_TRUE(C->HasClipRegion());
    RestoreCanvasClipRegion(*C, None);
    EXPECT_FALSE(C->HasClipRegion());

    IntersectClipRect(C, 0, 0, 50, 50);
    HRGN Saved = IntersectCanvasClipRect(*C, TRect{40, 40, 100, 100});
    ASSERT_NE(Saved, nullptr);
    // The new rectangle is intersected with the old clip rather than replacing it: 40 to 100 cut
    // by 0 to 50 leaves 40 to 50.
    EXPECT_EQ(C->ClipRegion().BoundsRect(), (TRect{40, 40, 50, 50}));
    RestoreCanvasClipRegion(*C, Saved);
    EXPECT_EQ(C->ClipRegion().BoundsRect(), (TRect{0, 0, 50, 50}));

    TSavedClipKx Clip;
    SaveAndIntersectClip(*C, TRect{5, 5, 8, 8}, Clip);
    EXPECT_EQ(C->ClipRegion().BoundsRect(), (TRect{5, 5, 8, 8}));
    RestoreClip(*C, Clip);
    EXPECT_EQ(C->ClipRegion().BoundsRect(), (TRect{0, 0, 50, 50}));
}

// Being a whole number is not what decides: ftFloat and ftCurrency are accepted, while ftLargeint,
// ftAutoInc and ftByte are refused.
TEST(ToolCtrlsKxKindTest, FieldTypesThatCanBeImageIndexes) {
    for (TFieldType T : {ftSmallint, ftInteger, ftWord, ftFloat, ftCurrency, ftBCD, ftFMTBcd, ftSingle}) {
        EXPECT_TRUE(FieldTypeCanBeImageIndex(T)) << int(T);
    }
    for (TFieldType T : {ftLargeint, ftAutoInc, ftShortint, ftByte, ftExtended, ftString, ftBoolean}) {
        EXPECT_FALSE(FieldTypeCanBeImageIndex(T)) << int(T);
    }
}

// Only the first character is looked at. A digit followed by a Hebrew letter is run with both
// defaults: a search for the first letter with a direction would answer true each time, whereas
// here the answer follows the default.
TEST(ToolCtrlsKxKindTest, TextStartsRightToLeftByFirstCharacter) {
    struct Case {
        String Text;
        bool Default, Expected;
        const char* What;
    };
    const Case Cases[] = {
        {u"", true, false, "empty"},
        {u"\u05D0bc", false, true, "Hebrew letter"},
        {u"\u0627", false, true, "Arabic letter"},
        {u"\u0661", false, true, "Arabic-Indic digit"},
        {u"abc", true, false, "Latin letter"},
        {u"1\u05D0", true, true, "European digit answers the default"},
        {u"1\u05D0", false, false, "European digit answers the default"},
        {u" x", true, true, "space answers the default"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        EXPECT_EQ(TextStartsRightToLeft(C.Text, C.Default), C.Expected);
    }
}

// ---- WriteTextInRect

class WriteTextInRectTest : public ToolCtrlsKxDrawTest {
protected:
    // Replaces the base SetUp instead of extending it, because these tests need a larger bitmap
    // and fixed font and brush colours. TearDown is still the inherited one.
    void SetUp() override {
        Bmp = MakeBitmap(300, 200);
        C = Bmp->Canvas();
        C->Font()->SetColor(clBlack);
        C->Brush()->SetColor(clWhite);
    }

    // Runs WriteTextInRect and returns the one call that put text on the canvas. The defaults
    // select the simple way; setting Wrap, Ellipsis or a margin, or clearing SingleLine, selects
    // the formatted one. The check on the count does not stop the test, so an empty call comes
    // back when nothing was drawn; look at Args.size() before indexing.
    TCanvasCall OnlyCall(const TRect& R, bool Fill, int DX, int DY, const String& Text, TAlignment A, TTextLayout L,
                         bool Wrap = false, bool Ellipsis = false, int LeftMargin = 0, int RightMargin = 0,
                         bool SingleLine = true) {
        C->StartRecording();
        WriteTextInRect(*C, R, Fill, DX, DY, Text, A, L, Wrap, Ellipsis, LeftMargin, RightMargin, false, SingleLine);
        std::vector<TCanvasCall> Calls = C->StopRecording();
        // Fills and measuring calls aside, one drawing call.
        std::erase_if(Calls, [](const TCanvasCall& Call) {
            // The last argument of a recorded DrawText holds its flags, and DT_CALCRECT marks a
            // call that measures without drawing.
            return Call.Name == u"FillRect" || (Call.Name == u"DrawText" && (Call.Args.back() & DT_CALCRECT));
        });
        EXPECT_EQ(Calls.size(), 1u);
        return Calls.empty() ? TCanvasCall{} : Calls.back();
    }

    // The columns and rows that hold ink.
    TRect InkBox(const TRect& R) {
        // Starts inside out, so the first ink pixel sets all four edges. With no ink it stays that
        // way and counts as empty. Right and Bottom lie one past the last ink pixel, hence the + 1
        // below.
        TRect Box{R.Right, R.Bottom, R.Left, R.Top};
        for (int Y = R.Top; Y < R.Bottom; ++Y) {
            for (int X = R.Left; X < R.Right; ++X) {
                if (Px(*Bmp, X, Y) != RGB(255, 255, 255)) {
                    Box = {std::min(Box.Left, X), std::min(Box.Top, Y), std::max(Box.Right, X + 1),
                           std::max(Box.Bottom, Y + 1)};
                }
            }
        }
        return Box;
    }

    // InkBox takes anything but pure white for ink, so the wipe needs a solid white brush whatever
    // brush a test has set before.
    void Clear() {
        C->Brush()->SetStyle(bsSolid);
        C->Brush()->SetColor(clWhite);
        C->FillRect(TRect{0, 0, 300, 200});
    }
};

// The expected positions fix the integer division too. The centred X halves the width by itself:
// for a width of 21 it is 60 - 10 = 50, where (120 - 21) / 2 would give 49. The centred Y halves
// the whole sum: for a height of 13 it is (90 - 13) / 2 = 38. Neither centred position uses its
// indent.
TEST_F(WriteTextInRectTest, SimpleWayPlacesTheTextByAlignmentLayoutAndIndents) {
    const TRect Cell{10, 20, 110, 70}; // 100 x 50
    const String Text = u"Cell";
    const int W = C->TextWidth(Text);
    const int H = C->TextHeight(Text);
    struct Case {
        TAlignment A;
        TTextLayout L;
        int X, Y;
        const char* What;
    };
    const int DX = 2, DY = 3;
    const Case Cases[] = {
        {taLeftJustify, tlTop, 10 + DX, 20 + DY, "left top"},
        {taRightJustify, tlTop, 110 - W - DX - 1, 20 + DY, "right: right - width - DX - 1"},
        {taCenter, tlTop, 50 + 10 - W / 2, 20 + DY, "centre ignores DX"},
        {taLeftJustify, tlCenter, 10 + DX, (20 + 70 - H) / 2, "vertical centre"},
        {taLeftJustify, tlBottom, 10 + DX, 70 - H - DY, "bottom"},
    };
    for (const Case& K : Cases) {
        SCOPED_TRACE(K.What);
        const TCanvasCall Call = OnlyCall(Cell, true, DX, DY, Text, K.A, K.L);
        EXPECT_EQ(Call.Name, u"TextRect");
        ASSERT_EQ(Call.Args.size(), 6u);
        EXPECT_EQ((std::vector<int>{Call.Args.begin(), Call.Args.begin() + 4}), (std::vector<int>{10, 20, 110, 70}));
        EXPECT_EQ(Call.Args[4], K.X);
        EXPECT_EQ(Call.Args[5], K.Y);
    }
    // A cell too low for the text keeps it at the top.
    const TCanvasCall Low = OnlyCall(TRect{0, 0, 100, H}, true, 0, 1, Text, taLeftJustify, tlBottom);
    EXPECT_EQ(Low.Args[5], 1);
}

TEST_F(WriteTextInRectTest, BackgroundIsFilledOnlyWhenAskedAndTheBrushIsKept) {
    C->Brush()->SetColor(static_cast<TColor>(RGB(0, 200, 0)));
    WriteTextInRect(*C, TRect{0, 0, 100, 30}, false, 2, 0, u"x", taLeftJustify, tlTop, false, false, 0, 0, false, true);
    // Far to the right of and below the single "x", so this pixel tells about the background and
    // not about the glyph.
    EXPECT_EQ(Px(*Bmp, 90, 25), RGB(255, 255, 255));
    // Drawing text without a background may need another brush style for a moment; the caller's
    // style and colour have to be back afterwards.
    EXPECT_EQ(C->Brush()->Style(), bsSolid);
    EXPECT_EQ(C->Brush()->Color(), static_cast<TColor>(RGB(0, 200, 0)));
    WriteTextInRect(*C, TRect{0, 0, 100, 30}, true, 2, 0, u"x", taLeftJustify, tlTop, false, false, 0, 0, false, true);
    EXPECT_EQ(Px(*Bmp, 90, 25), RGB(0, 200, 0));
    // The formatted way too.
    WriteTextInRect(*C, TRect{0, 40, 100, 70}, false, 2, 0, u"x", taLeftJustify, tlTop, true, false, 0, 0, false, true);
    EXPECT_EQ(Px(*Bmp, 90, 65), RGB(255, 255, 255));
    WriteTextInRect(*C, TRect{0, 40, 100, 70}, true, 2, 0, u"x", taLeftJustify, tlTop, true, false, 0, 0, false, true);
    EXPECT_EQ(Px(*Bmp, 90, 65), RGB(0, 200, 0));
}

// Each case turns on a single reason for the formatted way and leaves the others off, so a lost
// condition shows up as a TextRect call in its own case. Word breaking goes without DT_SINGLELINE
// even though SingleLine is true, because with that flag DrawText does not wrap.
TEST_F(WriteTextInRectTest, FormattedWayIsTakenForWrapEllipsisMarginsLongTextAndMultiLine) {
    const TRect Cell{0, 0, 100, 40};
    const String Long(40000, u'w');
    struct Case {
        bool Wrap, Ellipsis;
        int LeftMargin;
        String Text;
        bool SingleLine;
        unsigned Flags;
        const char* What;
    };
    const Case Cases[] = {
        {true, false, 0, u"a b", true, 0x840 | DT_WORDBREAK, "wrap"},
        {false, true, 0, u"a b", true, 0x840 | DT_SINGLELINE | DT_END_ELLIPSIS, "ellipsis"},
        {false, false, 4, u"a b", true, 0x840 | DT_SINGLELINE, "margin"},
        {false, false, 0, Long, true, 0x840 | DT_SINGLELINE, "40000 characters"},
        {false, false, 0, u"a\nb", false, 0x840, "not single-line"},
    };
    for (const Case& K : Cases) {
        SCOPED_TRACE(K.What);
        const TCanvasCall Call = OnlyCall(Cell, false, 3, 0, K.Text, taLeftJustify, tlTop, K.Wrap, K.Ellipsis,
                                          K.LeftMargin, 0, K.SingleLine);
        EXPECT_EQ(Call.Name, u"DrawText");
        ASSERT_EQ(Call.Args.size(), 5u);
        // This also holds for the case with a left margin of 4: the margin is not added to the
        // rectangle passed to DrawText.
        EXPECT_EQ(Call.Args[0], 3) << "the left edge moves by DX";
        EXPECT_EQ(unsigned(Call.Args[4]), K.Flags);
    }
    const TCanvasCall Centre = OnlyCall(Cell, false, 3, 0, u"a", taCenter, tlTop, true);
    EXPECT_EQ(Centre.Args[2], 97) << "centred text loses DX on both sides";
    EXPECT_EQ(unsigned(Centre.Args[4]), 0x841u | DT_WORDBREAK);
}

// "a" fits on one line even with wrapping on, so its measured height equals TextHeight. The indent
// counts for top (10 + 4 = 14) and bottom, but not for centre.
TEST_F(WriteTextInRectTest, FormattedLayoutMovesTheTop) {
    const TRect Cell{0, 10, 100, 60};
    const int H = C->TextHeight(u"a");
    EXPECT_EQ(OnlyCall(Cell, false, 0, 4, u"a", taLeftJustify, tlTop, true).Args[1], 14);
    EXPECT_EQ(OnlyCall(Cell, false, 0, 4, u"a", taLeftJustify, tlBottom, true).Args[1], 60 - H - 4);
    EXPECT_EQ(OnlyCall(Cell, false, 0, 4, u"a", taLeftJustify, tlCenter, true).Args[1], (10 + 60 - H) / 2);
}

// The right margin of a right-aligned formatted text is RightMargin + DX, so the indent counts
// from the right edge as the simple way's does.
TEST_F(WriteTextInRectTest, RightAlignedFormattedTextHonoursRightMarginAndIndent) {
    const TRect Cell{0, 0, 200, 30};
    WriteTextInRect(*C, Cell, false, 3, 0, u"Right", taRightJustify, tlTop, false, false, 1, 5, false, true);
    const TRect Ink = InkBox(Cell);
    Clear();
    // The reference is a plain DrawText whose right edge is already moved in by hand: 200 - 5 - 3
    // = 192. Equal ink boxes mean that both texts end on the same column, whatever the font.
    TRect Ref{0, 0, 200 - 5 - 3, 30};
    DrawText(C, u"Right", Ref, DT_RIGHT | DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_EQ(Ink, InkBox(Cell));
}

// Centring a text taller than its cell puts its top above the cell, so drawing needs a clip. The
// ink is searched over the whole bitmap, because a search inside the cell could not see an
// overflow.
TEST_F(WriteTextInRectTest, CentredTextTallerThanTheCellIsClippedToIt) {
    const TRect Cell{20, 50, 80, 70}; // 20 pixels high
    const String Tall = u"one two three four five six seven eight nine ten";
    WriteTextInRect(*C, Cell, false, 0, 0, Tall, taLeftJustify, tlCenter, true, false, 0, 0, false, true);
    EXPECT_FALSE(C->HasClipRegion()) << "the clip is given back";
    const TRect Ink = InkBox(TRect{0, 0, 300, 200});
    ASSERT_FALSE(Ink.IsEmpty());
    EXPECT_GE(Ink.Top, 50);
    EXPECT_LE(Ink.Bottom, 70);
    // Centred, the first lines lie above the cell; top-aligned, the text starts at the cell top.
    Clear();
    WriteTextInRect(*C, Cell, false, 0, 0, Tall, taLeftJustify, tlTop, true, false, 0, 0, false, true);
    EXPECT_LE(InkBox(TRect{0, 0, 300, 200}).Top, 50 + C->TextHeight(u"o") / 2);
}

} // namespace
} // namespace kx::test

// ---- pop-up closing clicks

namespace kx::test {
namespace {

// A control without a window of its own: mouse messages for it arrive at the parent form, in the
// form's coordinates.
class TQuietGraphic : public TGraphicControl {
protected:
    void Paint() override {}
};

class PeekMouseDownTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitPlatform();
        Form = New<TForm>(nullptr);
        // Without a border the client area starts at the form's corner and keeps the full 300 x
        // 200.
        Form->SetFormBorderStyle(bsNone);
        Form->SetBounds(100, 100, 300, 200);
        Button = New<TQuietGraphic>(Form);
        Button->SetBounds(50, 40, 30, 20);
        Button->SetParent(Form);
        Form->Show();
        // Handles what showing the form has queued, so that the tests start with nothing but their
        // own posted messages.
        Application()->ProcessMessages();
    }
    void TearDown() override { Form->Free(); }

    void Post(UINT Msg, int X, int Y) { PostMessage(Form->Handle(), Msg, 0, MakeLParam(X, Y)); }
    // Removes the messages as it counts them, so the next step starts clean. The range from
    // WM_LBUTTONDOWN to WM_LBUTTONDBLCLK also takes in WM_LBUTTONUP, so releases are counted as
    // well.
    int PendingPresses() {
        int N = 0;
        TMsg Msg;
        while (PeekMessage(Msg, Form->Handle(), WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, PM_REMOVE)) {
            ++N;
        }
        return N;
    }

    TForm* Form = nullptr;
    TQuietGraphic* Button = nullptr;
};

TEST_F(PeekMouseDownTest, ThePressOnTheControlIsSwallowed) {
    Post(WM_LBUTTONDOWN, 55, 45);
    EXPECT_TRUE(PeekMouseDownOnControl(Button));
    EXPECT_EQ(PendingPresses(), 0);

    // The control covers x 50 to 79 and y 40 to 59 on the form, so (79, 59) is its bottom right
    // pixel and x = 80 below is the first one outside.
    Post(WM_LBUTTONDBLCLK, 79, 59);
    EXPECT_TRUE(PeekMouseDownOnControl(Button)) << "a double click counts, on the last pixel";
    EXPECT_EQ(PendingPresses(), 0);

    Post(WM_LBUTTONDOWN, 80, 45);
    EXPECT_FALSE(PeekMouseDownOnControl(Button)) << "beside the control";
    EXPECT_EQ(PendingPresses(), 1);

    Post(WM_LBUTTONUP, 55, 45);
    Post(WM_LBUTTONDOWN, 55, 45);
    EXPECT_FALSE(PeekMouseDownOnControl(Button)) << "a release ahead of the press";
    EXPECT_FALSE(PeekMouseDownInControlRect(Button, TRect{0, 0, 30, 20}));
    // Neither message was taken: the release and the press are both still queued, even after two
    // tries.
    EXPECT_EQ(PendingPresses(), 2);
}

// The data grid passes the rectangle of the cell whose menu was open: a press elsewhere in the
// grid must reach the grid.
TEST_F(PeekMouseDownTest, ThePressMustLieInTheGivenRectangle) {
    const TRect Cell{10, 5, 20, 15}; // client coordinates of the control
    // The message carries form coordinates, while the rectangle counts from the control's corner:
    // (62, 46) less the control's position (50, 40) is (12, 6), inside the cell.
    Post(WM_LBUTTONDOWN, 50 + 12, 40 + 6);
    EXPECT_TRUE(PeekMouseDownInControlRect(Button, Cell));
    EXPECT_EQ(PendingPresses(), 0);

    Post(WM_LBUTTONDOWN, 50 + 20, 40 + 6);
    EXPECT_FALSE(PeekMouseDownInControlRect(Button, Cell)) << "right edge excluded";
    EXPECT_EQ(PendingPresses(), 1);

    // A windowed control tests its own client area.
    Post(WM_LBUTTONDOWN, 5, 5);
    EXPECT_TRUE(PeekMouseDownInControlRect(Form, TRect{0, 0, 10, 10}));
    Post(WM_LBUTTONDOWN, 15, 5);
    EXPECT_FALSE(PeekMouseDownInControlRect(Form, TRect{0, 0, 10, 10}));
    // One message is left, the press at x = 15. The one at x = 5 was removed by the successful
    // call, otherwise there would be two.
    EXPECT_EQ(PendingPresses(), 1);
}

} // namespace
} // namespace kx::test
