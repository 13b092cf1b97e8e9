/*
 * Draws 3-D edges and frame controls, then compares single pixels with the system colours expected
 * there. Before each test the fixture makes a fresh white 40 x 40 bitmap and takes its canvas
 * handle, so drawing goes through DC while Px and CountOther read back through Bmp. Table cases
 * paint over one another at the same origin, so each relies on its own drawing to cover what the
 * last one left.
 */
#include "GraphicsTestSupport.h"

namespace kx::test {
namespace {

class GraphicsEdgeTest : public GraphicsTest {
protected:
    void SetUp() override {
        Bmp = MakeBitmap(40, 40);
        DC = Bmp->Canvas()->Handle();
    }
    TOwned<TBitmap> Bmp;
    // Borrowed from Bmp's canvas, so it must be taken again if Bmp is ever replaced.
    HDC DC = nullptr;
};

// Outer is the ring on the rectangle's border, Inner the ring one pixel further in.
struct EdgeCase {
    unsigned Edge;
    TColor OuterTopLeft, OuterBottomRight, InnerTopLeft, InnerBottomRight;
    const char* What;
};

// The classic 3-D look: raised is lit from the top left, sunken the reverse.
constexpr EdgeCase EdgeCases[] = {
    {EDGE_RAISED, cl3DLight, cl3DDkShadow, clBtnHighlight, clBtnShadow, "raised"},
    {EDGE_SUNKEN, clBtnShadow, clBtnHighlight, cl3DDkShadow, cl3DLight, "sunken"},
    {EDGE_ETCHED, clBtnShadow, clBtnHighlight, clBtnHighlight, clBtnShadow, "etched"},
    {EDGE_BUMP, cl3DLight, cl3DDkShadow, cl3DDkShadow, cl3DLight, "bump"},
};

TEST_F(GraphicsEdgeTest, EdgesUseTheClassicColoursOnEachSide) {
    for (const EdgeCase& Case : EdgeCases) {
        SCOPED_TRACE(Case.What);
        TRect R{0, 0, 20, 20};
        // BF_MIDDLE fills the interior, and BF_ADJUST shrinks R by both rings: 0 + 2 = 2 and 20 -
        // 2 = 18.
        DrawEdge(DC, R, Case.Edge, BF_RECT | BF_MIDDLE | BF_ADJUST);
        // Right and bottom are exclusive, so the outer ring lies at 0 and 19 and the inner one at
        // 1 and 18.
        EXPECT_EQ(Px(*Bmp, 5, 0), ColorToRGB(Case.OuterTopLeft));
        EXPECT_EQ(Px(*Bmp, 0, 5), ColorToRGB(Case.OuterTopLeft));
        EXPECT_EQ(Px(*Bmp, 5, 19), ColorToRGB(Case.OuterBottomRight));
        EXPECT_EQ(Px(*Bmp, 19, 5), ColorToRGB(Case.OuterBottomRight));
        EXPECT_EQ(Px(*Bmp, 19, 0), ColorToRGB(Case.OuterBottomRight)); // top-right corner
        EXPECT_EQ(Px(*Bmp, 0, 19), ColorToRGB(Case.OuterBottomRight)); // bottom-left corner
        EXPECT_EQ(Px(*Bmp, 5, 1), ColorToRGB(Case.InnerTopLeft));
        EXPECT_EQ(Px(*Bmp, 18, 5), ColorToRGB(Case.InnerBottomRight));
        EXPECT_EQ(Px(*Bmp, 10, 10), ColorToRGB(clBtnFace));
        EXPECT_EQ(R, (TRect{2, 2, 18, 18}));
    }
}

TEST_F(GraphicsEdgeTest, OnlyRequestedSidesAreDrawnAndAdjusted) {
    TRect R{0, 0, 20, 20};
    DrawEdge(DC, R, BDR_SUNKENOUTER, BF_LEFT | BF_TOP | BF_ADJUST);
    EXPECT_EQ(Px(*Bmp, 5, 0), ColorToRGB(clBtnShadow));
    // Sides that were not requested keep the bitmap's white. This edge has a single ring, so R
    // moves by one pixel, on the left and top only.
    EXPECT_EQ(Px(*Bmp, 19, 5), ColorToRGB(clWhite));
    EXPECT_EQ(Px(*Bmp, 5, 19), ColorToRGB(clWhite));
    EXPECT_EQ(R, (TRect{1, 1, 20, 20}));
    TRect Flat{20, 20, 30, 30};
    // BF_FLAT replaces the light and dark pair with one colour, so left (20) and right (29) match.
    DrawEdge(DC, Flat, BDR_SUNKENOUTER, BF_RECT | BF_FLAT);
    EXPECT_EQ(Px(*Bmp, 20, 25), ColorToRGB(clBtnShadow));
    EXPECT_EQ(Px(*Bmp, 29, 25), ColorToRGB(clBtnShadow));
}

TEST_F(GraphicsEdgeTest, CheckBoxShowsStateInside) {
    struct CheckCase {
        unsigned State;
        TColor Inside;
        bool Marked;
        const char* What;
    };
    const CheckCase Cases[] = {
        {DFCS_BUTTONCHECK, clWindow, false, "cleared"},
        {DFCS_BUTTONCHECK | DFCS_CHECKED, clWindow, true, "checked"},
        {DFCS_BUTTONCHECK | DFCS_CHECKED | DFCS_INACTIVE, clBtnFace, true, "inactive"},
        {DFCS_BUTTON3STATE | DFCS_CHECKED, clBtnFace, true, "grayed"},
        {DFCS_BUTTONCHECK | DFCS_PUSHED, clBtnFace, false, "pushed"},
    };
    for (const CheckCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        TRect R{0, 0, 13, 13};
        DrawFrameControl(DC, R, DFC_BUTTON, Case.State);
        EXPECT_EQ(Px(*Bmp, 6, 0), ColorToRGB(clBtnShadow));  // sunken outer
        EXPECT_EQ(Px(*Bmp, 6, 1), ColorToRGB(cl3DDkShadow)); // sunken inner
        EXPECT_EQ(Px(*Bmp, 6, 12), ColorToRGB(clBtnHighlight));
        EXPECT_EQ(Px(*Bmp, 2, 2), ColorToRGB(Case.Inside));
        // Two rings around a 13-pixel box leave pixels 2 to 10, and whatever differs from the fill
        // there is the mark. Only its presence is checked, not its shape.
        const int Ink = CountOther(*Bmp, TRect{2, 2, 11, 11}, Case.Inside);
        EXPECT_EQ(Ink > 0, Case.Marked);
    }
}

TEST_F(GraphicsEdgeTest, ScrollArrowsAndButtonsUseTheFace) {
    TRect Up{0, 0, 17, 17};
    DrawFrameControl(DC, Up, DFC_SCROLL, DFCS_SCROLLUP);
    EXPECT_EQ(Px(*Bmp, 8, 0), ColorToRGB(clBtnHighlight)); // soft raised edge
    EXPECT_EQ(Px(*Bmp, 8, 16), ColorToRGB(cl3DDkShadow));
    EXPECT_GT(CountOther(*Bmp, TRect{4, 4, 13, 13}, clBtnFace), 5); // the arrow
    EXPECT_EQ(CountOther(*Bmp, TRect{2, 2, 4, 4}, clBtnFace), 0);
    TRect Down{20, 0, 37, 17};
    DrawFrameControl(DC, Down, DFC_SCROLL, DFCS_SCROLLDOWN | DFCS_INACTIVE);
    EXPECT_GT(CountOther(*Bmp, TRect{24, 4, 33, 13}, clBtnFace), 5);
    // The area holds 9 x 9 = 81 pixels, so a count of 81 means that not one has the text colour.
    EXPECT_EQ(CountOther(*Bmp, TRect{24, 4, 33, 13}, clBtnText), 81); // grey, not black
    TRect Push{0, 20, 30, 40};
    DrawFrameControl(DC, Push, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_PUSHED | DFCS_ADJUSTRECT);
    EXPECT_EQ(Px(*Bmp, 10, 20), ColorToRGB(clBtnShadow));
    // DFCS_ADJUSTRECT takes two pixels off each side, as BF_ADJUST does for a double edge.
    EXPECT_EQ(Push, (TRect{2, 22, 28, 38}));
}

} // namespace
} // namespace kx::test
