/*
 * Checks how tree glyphs and dotted connectors are painted, and where a pop-up lands next to an
 * edit rectangle. The painting tests share a white bitmap and ask whether a small probe rectangle
 * holds ink, so it has to be cleared between drawings that overlap. The placement tests put two
 * made-up monitors in place, let the helper move and shrink a real control, and then compare its
 * position, its size and the grip messages it received.
 */
#include "gridbase/TreeElementKx.h"

#include "platform/graphics/GraphicsObjects.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Messages.h"
#include "platform/ui/PlatformInit.h"
#include "platform/ui/Themes.h"
#include "platform/ui/WinApi.h"
#include "tests/platform/GraphicsTestSupport.h"

#include <vector>

namespace kx::test {
namespace {

class TreeElementKxTest : public GraphicsTest {
protected:
    void SetUp() override {
        Bmp = MakeBitmap(100, 60);
        C = Bmp->Canvas();
        C->Pen()->SetColor(clBlack);
        C->Brush()->SetColor(clWhite);
    }

    // True as soon as one pixel differs from white, so a dotted line counts as ink if the probe is
    // at least two pixels long.
    bool Ink(const TRect& R) { return CountOther(*Bmp, R, clWhite) > 0; }
    void Clear() {
        C->Brush()->SetColor(clWhite);
        C->FillRect(TRect{0, 0, 100, 60});
    }

    TOwned<TBitmap> Bmp;
    TCanvas* C = nullptr;
};

TEST_F(TreeElementKxTest, EachElementDrawsItsBoxAndConnectors) {
    // A 20 x 20 cell: centre (10, 10), box (6, 6, 15, 15), bars inset by 2.
    struct Case {
        int Element;
        bool Box, Plus, Up, Down, Right;
    };
    // Elements 0 to 4 have a minus box, 5 to 9 the same connectors with a plus box, and 10 to 14
    // no box. The last group breaks the pattern: 13 is a plain vertical line and 14 a lone stub to
    // the right.
    const Case Cases[] = {
        {0, true, false, true, true, true},     {1, true, false, true, false, true},
        {2, true, false, false, true, true},    {3, true, false, false, false, true},
        {4, true, false, false, false, false},  {5, true, true, true, true, true},
        {6, true, true, true, false, true},     {7, true, true, false, true, true},
        {8, true, true, false, false, true},    {9, true, true, false, false, false},
        {10, false, false, true, true, true},   {11, false, false, true, false, true},
        {12, false, false, false, true, true},  {13, false, false, true, true, false},
        {14, false, false, false, false, true},
    };
    for (const Case& K : Cases) {
        SCOPED_TRACE(K.Element);
        Clear();
        PaintTreeElement(*C, TRect{0, 0, 20, 20}, K.Element, tvgsClassicKx, false, false, 1.0, 1.0, 0);
        EXPECT_EQ(Ink(TRect{6, 6, 7, 15}), K.Box) << "box";
        if (K.Box) {
            EXPECT_TRUE(Ink(TRect{8, 10, 13, 11})) << "bar";
            // Probes rows 8 and 9 only, above the horizontal bar in row 10, which would otherwise
            // pass for a plus.
            EXPECT_EQ(Ink(TRect{10, 8, 11, 10}), K.Plus) << "plus bar";
        }
        EXPECT_EQ(Ink(TRect{10, 0, 11, 5}), K.Up) << "up";
        EXPECT_EQ(Ink(TRect{10, 16, 11, 20}), K.Down) << "down";
        EXPECT_EQ(Ink(TRect{16, 10, 20, 11}), K.Right) << "right";
        EXPECT_FALSE(Ink(TRect{0, 0, 5, 5})) << "nothing else";
    }
    // The minus bar runs from box left + 2 to box right - 2.
    Clear();
    PaintTreeElement(*C, TRect{0, 0, 20, 20}, 4, tvgsClassicKx, false, false, 1.0, 1.0, 0);
    EXPECT_FALSE(Ink(TRect{7, 10, 8, 11}));
    EXPECT_TRUE(Ink(TRect{8, 10, 9, 11}));
    EXPECT_TRUE(Ink(TRect{12, 10, 13, 11}));
    EXPECT_FALSE(Ink(TRect{13, 10, 14, 11}));
}

TEST_F(TreeElementKxTest, GlyphStylesDrawTheBoxTheirWay) {
    PaintTreeElement(*C, TRect{0, 0, 20, 20}, 9, tvgsDefaultKx, false, false, 1.0, 1.0, 0);
    EXPECT_FALSE(Ink(TRect{6, 6, 7, 15})) << "the default style has no box";
    EXPECT_TRUE(Ink(TRect{10, 8, 11, 13}));
    PaintTreeElement(*C, TRect{20, 0, 40, 20}, 9, tvgsClassicKx, false, true, 1.0, 1.0, 0);
    // In this cell the box would normally cover columns 26 to 34. Moved by one it covers 25 to 33,
    // so column 34 has to be blank.
    EXPECT_TRUE(Ink(TRect{25, 6, 26, 15})) << "shifted one pixel left";
    EXPECT_FALSE(Ink(TRect{34, 6, 35, 15}));
    // Themed styles with styles off fall back to the classic box; with styles on the style's glyph.
    PaintTreeElement(*C, TRect{40, 0, 60, 20}, 9, tvgsThemedKx, false, false, 1.0, 1.0, 0);
    EXPECT_TRUE(Ink(TRect{46, 6, 47, 15}));
    // Stays in force to the end of the test, so the scaled drawing below also runs with styles on.
    TStyleServicesScope Styled(true);
    for (const TTreeViewGlyphStyleKx Style : {tvgsThemedKx, tvgsExplorerThemedKx}) {
        Clear();
        PaintTreeElement(*C, TRect{0, 0, 20, 20}, 9, Style, true, false, 1.0, 1.0, 0);
        // Looks for ink anywhere in the box area, since the exact pixels are up to the style.
        EXPECT_TRUE(Ink(TRect{6, 6, 15, 15})) << int(Style);
    }
    // Scaled: the box grows with the scale.
    Clear();
    PaintTreeElement(*C, TRect{0, 0, 40, 40}, 4, tvgsClassicKx, false, false, 2.0, 2.0, 0);
    // The centre is at 20 and the box reaches 4 * 2 = 8 pixels from it, so it starts at 12. An
    // unscaled box would start at 16 and leave this column blank.
    EXPECT_TRUE(Ink(TRect{12, 12, 13, 29}));
}

TEST_F(TreeElementKxTest, DotsContinueAcrossRowsOfAnyHeight) {
    // Rows of 19 pixels: the second row starts on an odd y, and its dots still alternate.
    for (int Row = 0; Row < 3; ++Row) {
        PaintTreeElement(*C, TRect{0, Row * 19, 20, Row * 19 + 19}, 13, tvgsClassicKx, false, false, 1.0, 1.0, 0);
    }
    // If each row began its dots afresh, y = 18, the last line of the first row, and y = 19, the
    // first of the second, would both be inked.
    for (int Y = 0; Y + 1 < 57; ++Y) {
        EXPECT_NE(Ink(TRect{10, Y, 11, Y + 1}), Ink(TRect{10, Y + 1, 11, Y + 2})) << Y;
    }
    // The parity flips the pattern.
    Clear();
    PaintTreeElement(*C, TRect{0, 0, 20, 20}, 13, tvgsClassicKx, false, false, 1.0, 1.0, 1);
    EXPECT_FALSE(Ink(TRect{10, 0, 11, 1}));
    EXPECT_TRUE(Ink(TRect{10, 1, 11, 2}));
}

// A length of 9 puts dots at 0, 2, 4, 6 and 8. They have to go out together in one call, not one
// call per dot.
TEST_F(TreeElementKxTest, DottedLineIsOnePolyPolylineCall) {
    C->StartRecording();
    DrawDottedLine(*C, TPoint{0, 0}, 9, 0, true);
    const std::vector<TCanvasCall> Calls = C->StopRecording();
    ASSERT_EQ(Calls.size(), 1u);
    EXPECT_EQ(Calls[0].Name, u"PolyPolyline");
    for (int X = 0; X < 10; ++X) {
        EXPECT_EQ(Ink(TRect{X, 0, X + 1, 1}), X % 2 == 0 && X < 9) << X;
    }
}

// ---- pop-up placement

class TRecordingPopup : public TWinControl {
public:
    std::vector<TSizeGripChangePosition> Grips;

protected:
    void WndProc(TMessage& Message) override {
        if (Message.Msg == WM_USER + 100) {
            Grips.push_back(static_cast<TSizeGripChangePosition>(Message.WParam));
        }
        TWinControl::WndProc(Message);
    }
};

class PlacePopupTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitPlatform();
        // The second monitor's work area starts at y = 20 and is 600 wide, so limits taken from
        // the wrong monitor or from its full bounds can be told apart.
        SetMonitors({{TRect{0, 0, 1000, 800}, TRect{0, 0, 1000, 760}, true},
                     {TRect{1000, 0, 1600, 400}, TRect{1000, 20, 1600, 400}, false}});
        Popup = New<TRecordingPopup>(nullptr);
    }
    void TearDown() override {
        Popup->Free();
        // The monitor list is not part of the fixture, so the made-up one would otherwise reach
        // later tests.
        SetMonitors({});
    }

    TRecordingPopup* Popup = nullptr;
};

TEST_F(PlacePopupTest, PlacesBelowAboveOrOnTheLargerSide) {
    struct Case {
        TRect Edit;
        int Width, Height, Align;
        TPoint Pos;
        int FinalWidth, FinalHeight;
        std::vector<TSizeGripChangePosition> Grips;
        const char* What;
    };
    // Align 0 lines up the left edges, 1 the right edges and 2 the centres: 150 - 150 / 2 = 75.
    // Where neither side has room, the height shrinks to the larger one: an edit at 200 to 220
    // leaves 200 above and 760 - 220 = 540 below. Sideways overflow moves the pop-up, 1000 - 150 =
    // 850, and turns the grip to the side where it can still grow.
    const Case Cases[] = {
        {{100, 100, 200, 120}, 150, 200, 0, {100, 120}, 150, 200, {sgcpToBottom, sgcpToRight}, "fits below"},
        {{100, 700, 200, 720}, 150, 200, 0, {100, 500}, 150, 200, {sgcpToTop, sgcpToRight}, "only above"},
        {{100, 500, 200, 520}, 150, 700, 1, {50, 0}, 150, 500, {sgcpToTop, sgcpToLeft}, "neither: more room above"},
        {{100, 200, 200, 220}, 150, 700, 2, {75, 220}, 150, 540, {sgcpToBottom, sgcpToRight}, "neither: below"},
        {{900, 100, 990, 120}, 150, 100, 0, {850, 120}, 150, 100, {sgcpToBottom, sgcpToLeft}, "overflow right"},
        {{10, 100, 60, 120}, 150, 100, 1, {0, 120}, 150, 100, {sgcpToBottom, sgcpToRight}, "overflow left"},
        {{1100, 100, 1200, 120},
         800,
         100,
         0,
         {1000, 120},
         600,
         100,
         {sgcpToBottom, sgcpToLeft},
         "second monitor: wider than its work area"},
    };
    for (const Case& K : Cases) {
        SCOPED_TRACE(K.What);
        // Set anew for each case, because the placement may have shrunk the pop-up in the one
        // before.
        Popup->SetBounds(0, 0, K.Width, K.Height);
        Popup->Grips.clear();
        TPoint Pos;
        PlacePopupNearRect(K.Edit, Popup, K.Align, Pos);
        EXPECT_EQ(Pos, K.Pos);
        EXPECT_EQ(Popup->Width(), K.FinalWidth);
        EXPECT_EQ(Popup->Height(), K.FinalHeight);
        EXPECT_EQ(Popup->Grips, K.Grips);
    }
}

} // namespace
} // namespace kx::test
