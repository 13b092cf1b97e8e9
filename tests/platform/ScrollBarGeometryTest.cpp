// Tests of the one scroll-bar geometry and painter: layout and hit testing, and the classic look
// of TScrollBar and of a window's non-client bar (checkered track, thumb, inactive arrows).
#include "platform/ui/ScrollBarGeometry.h"

#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/graphics/Color.h"
#include "platform/ui/Forms.h"
#include "platform/ui/PlatformInit.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/WinApi.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace kx {
namespace {

// One row gives a bar's scroll values and the layout expected from them. The arrows and the track
// are not stored, because the test works them out from Length.
struct LayoutCase {
    // Max is inclusive, so 0 to 99 is 100 values, and with a page of 50 the last position is 99 -
    // 50 + 1 = 50.
    int Length, Min, Max, Page, Pos;
    int ThumbTop, ThumbBottom; // 0, 0: no thumb
    // Kept apart from the thumb, since a bar can scroll and still be too short to show one, as the
    // 30-pixel row does.
    bool Scrolls;
    const char* What;
};

// A vertical bar 17 pixels broad: 17-pixel arrows at both ends, the track between them.
constexpr LayoutCase LayoutCases[] = {
    {117, 0, 99, 0, 0, 17, 34, true, "no page: a square thumb at the top"},
    {117, 0, 99, 0, 99, 83, 100, true, "no page: a square thumb at the bottom"},
    {117, 0, 99, 50, 50, 59, 100, true, "half the range in a page: half the track, at the end"},
    {117, 0, 999, 1, 0, 17, 25, true, "a tiny page keeps the least thumb"},
    {117, 5, 5, 0, 5, 0, 0, false, "an empty range scrolls nothing"},
    {117, 0, 9, 10, 0, 0, 0, false, "a page that holds the range scrolls nothing"},
    {30, 0, 99, 0, 0, 0, 0, true, "a short bar has arrows and no room for a thumb"},
};

// The track of a 117-pixel bar runs from 17 to 100, 83 pixels. A page of 50 in 100 values takes 83
// * 50 / 100 = 41 of them, so at the last position the thumb spans 59 to 100. A page of 1 in 1000
// would round to nothing and gets 8 pixels instead.
TEST(ScrollBarGeometryTest, LaysOutArrowsTrackAndThumb) {
    for (const LayoutCase& Case : LayoutCases) {
        SCOPED_TRACE(Case.What);
        const TScrollBarGeometry G(Rect(0, 0, ScrollBarSize, Case.Length), true, Case.Min, Case.Max, Case.Page,
                                   Case.Pos);
        // Arrows shrink when two full ones do not fit: a length of 30 gives min(17, 15) = 15, and
        // the track from 15 to 15 is empty.
        const int Arrow = std::min(ScrollBarSize, Case.Length / 2);
        EXPECT_EQ(G.FirstArrow, Rect(0, 0, ScrollBarSize, Arrow));
        EXPECT_EQ(G.SecondArrow, Rect(0, Case.Length - Arrow, ScrollBarSize, Case.Length));
        EXPECT_EQ(G.Track, Rect(0, Arrow, ScrollBarSize, Case.Length - Arrow));
        EXPECT_EQ(G.Scrolls, Case.Scrolls);
        // Zero can mark a missing thumb because a real one starts below the first arrow, so its
        // bottom is above zero.
        if (Case.ThumbBottom == 0) {
            EXPECT_TRUE(G.Thumb.IsEmpty());
            continue;
        }
        EXPECT_EQ(G.Thumb, Rect(0, Case.ThumbTop, ScrollBarSize, Case.ThumbBottom));
    }
}

// The bar lies flat here, with its track from 17 to 283. Positions run from 0 to 50 - 10 + 1 = 41,
// which leaves several pixels of thumb travel for each position, so a pixel can be turned back
// into exactly one position.
TEST(ScrollBarGeometryTest, HitTestingAndDraggingFollowTheLayout) {
    const TScrollBarGeometry G(Rect(0, 0, 300, ScrollBarSize), false, 0, 50, 10, 20);
    struct HitCase {
        int X;
        TScrollBarPart Part;
    };
    // Each boundary is tried on both sides. Parts are half-open: pixel 16 still belongs to the
    // arrow, 17 to the track, and 300 is already outside the bar.
    const HitCase Hits[] = {
        {0, TScrollBarPart::FirstArrow},
        {16, TScrollBarPart::FirstArrow},
        {17, TScrollBarPart::PageBefore},
        {G.Thumb.Left - 1, TScrollBarPart::PageBefore},
        {G.Thumb.Left, TScrollBarPart::Thumb},
        {G.Thumb.Right - 1, TScrollBarPart::Thumb},
        {G.Thumb.Right, TScrollBarPart::PageAfter},
        {282, TScrollBarPart::PageAfter},
        {283, TScrollBarPart::SecondArrow},
        {300, TScrollBarPart::None},
    };
    for (const HitCase& Hit : Hits) {
        SCOPED_TRACE(Hit.X);
        EXPECT_EQ(G.PartAt({Hit.X, 5}), Hit.Part);
    }
    // Dragging the thumb's leading edge to where a position puts it gives that position back.
    for (int Pos = 0; Pos <= 41; ++Pos) {
        SCOPED_TRACE(Pos);
        // A second geometry supplies the thumb's place for Pos while G stays at position 20, so
        // the answer of PositionAt must not depend on where G's own thumb stands.
        const TScrollBarGeometry At(Rect(0, 0, 300, ScrollBarSize), false, 0, 50, 10, Pos);
        EXPECT_EQ(G.PositionAt(At.ThumbStart()), Pos);
    }
    // A drag beyond either end of the track is held to the first or the last position.
    EXPECT_EQ(G.PositionAt(-100), 0);
    EXPECT_EQ(G.PositionAt(1000), 41);
}

// Reads pixels of a window image as 0xBBGGRR values.
using TPixelAt = std::function<TColorRef(int X, int Y)>;

// The track is the 50 % checker of highlight and face: neighbours differ, diagonals match.
void ExpectChecker(const TPixelAt& Px, int X, int Y) {
    const TColorRef Face = ColorToRGB(clBtnFace), Light = ColorToRGB(clBtnHighlight);
    // A set accepts either phase of the checker. Two equal neighbours collapse into one element
    // and fail the comparison, so a flat fill is caught.
    const std::set<TColorRef> Colors{Px(X, Y), Px(X + 1, Y)};
    EXPECT_EQ(Colors, (std::set<TColorRef>{Face, Light})) << "at " << X << "," << Y;
    EXPECT_EQ(Px(X, Y), Px(X + 1, Y + 1));
    EXPECT_EQ(Px(X + 1, Y), Px(X, Y + 1));
}

// Counts the pixels of R in Color.
int CountIn(const TPixelAt& Px, const TRect& R, TColor Color) {
    // Right and Bottom are exclusive, as in the layout rectangles, so adjoining parts never share
    // a counted pixel.
    int N = 0;
    for (int Y = R.Top; Y < R.Bottom; ++Y) {
        for (int X = R.Left; X < R.Right; ++X) {
            N += Px(X, Y) == ColorToRGB(Color) ? 1 : 0;
        }
    }
    return N;
}

// Gives each test a form of 300 by 200 without a border, so that pixel positions in the window's
// image are also positions on the form.
class ScrollBarPaintTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitPlatform();
        Form = New<TForm>(nullptr);
        Form->SetFormBorderStyle(bsNone);
        Form->SetBounds(100, 100, 300, 200);
    }
    void TearDown() override { Form->Free(); }

    // Handles pending messages first so that outstanding painting gets done, then takes a
    // snapshot. The returned reader never sees later painting, so a test must call this again
    // after each change of state.
    TPixelAt ImageOf(HWND Wnd) {
        Application()->ProcessMessages();
        // Shared ownership keeps the image alive for as long as any copy of the returned function
        // exists.
        auto Image = std::make_shared<TWindowImage>(GetWindowImage(Wnd));
        return [Image](int X, int Y) { return static_cast<TColorRef>(Image->PixelColor(X, Y)); };
    }

    TForm* Form = nullptr;
};

// The control used to fill its track with one flat colour.
TEST_F(ScrollBarPaintTest, ScrollBarShowsACheckeredTrackAThumbAndArrowsInTheirStates) {
    auto* Bar = New<TScrollBar>(Form);
    Bar->SetBounds(10, 10, 200, ScrollBarSize);
    Bar->SetParent(Form);
    Bar->SetParams(0, 0, 100);
    Form->Show();
    const TPixelAt Px = ImageOf(Form->Handle());
    // Rebuilds the layout in the form's coordinates from the values given to the bar, so the
    // pixels below are checked against the shared geometry. The thumb should lie from 27 to 44 and
    // the track end at 193.
    const TScrollBarGeometry G(Rect(10, 10, 210, 10 + ScrollBarSize), false, 0, 100, 0, 0);
    ExpectChecker(Px, G.Thumb.Right + 20, 15);
    EXPECT_EQ(Px((G.Thumb.Left + G.Thumb.Right) / 2, 18), ColorToRGB(clBtnFace)) << "the thumb's face";
    EXPECT_GT(CountIn(Px, G.FirstArrow, clBlack), 0) << "an active arrow";

    struct IdleCase {
        std::function<void()> Make;
        const char* What;
    };
    // The second case restores the range before disabling the bar, so that being disabled is its
    // only reason to look idle.
    const IdleCase Idle[] = {
        {[&] { Bar->SetParams(0, 0, 0); }, "nothing to scroll"},
        {[&] {
             Bar->SetParams(0, 0, 100);
             Bar->SetEnabled(false);
         },
         "disabled"},
    };
    for (const IdleCase& Case : Idle) {
        SCOPED_TRACE(Case.What);
        Case.Make();
        const TPixelAt IdlePx = ImageOf(Form->Handle());
        for (const TRect& Arrow : {G.FirstArrow, G.SecondArrow}) {
            EXPECT_EQ(CountIn(IdlePx, Arrow, clBlack), 0);
            EXPECT_GT(CountIn(IdlePx, Arrow, clBtnShadow), 4) << "the greyed arrow";
        }
        // The sample at X = 31 lies inside the old thumb, so the checker there proves that the
        // thumb is gone.
        ExpectChecker(IdlePx, G.Thumb.Left + 4, 15); // no thumb where it was
    }
}

// A window's own scroll bar used to fill its track with plain white and painted its parts apart
// from the control's painter.
TEST_F(ScrollBarPaintTest, WindowScrollBarPaintsLikeTheControl) {
    Form->Show();
    const HWND Wnd = Form->Handle();
    TScrollInfo Si;
    Si.Mask = SIF_RANGE | SIF_PAGE | SIF_POS;
    Si.Min = 0;
    Si.Max = 99;
    Si.Page = 20;
    Si.Pos = 0;
    SetScrollInfo(Wnd, SB_VERT, Si, true);
    // The bar belongs to the window's frame, so RDW_FRAME is needed for it to be painted again,
    // and RDW_UPDATENOW has that done before the image is taken.
    RedrawWindow(Wnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    const TPixelAt Px = ImageOf(Wnd);
    const int X = 300 - ScrollBarSize;
    // The bar takes the rightmost 17 columns, 283 to 300, over the full height of 200, as there is
    // no horizontal bar to leave a corner for.
    const TScrollBarGeometry G(Rect(X, 0, 300, 200), true, 0, 99, 20, 0);
    ExpectChecker(Px, X + 4, G.Thumb.Bottom + 10);
    EXPECT_GT(CountIn(Px, G.SecondArrow, clBlack), 0);
    EXPECT_EQ(Px(X + 8, (G.Thumb.Top + G.Thumb.Bottom) / 2), ColorToRGB(clBtnFace));

    // SIF_DISABLENOSCROLL keeps a bar with nothing to scroll visible but inactive, where it would
    // otherwise be hidden. A page of 20 more than holds the 11 values from 0 to 10.
    Si.Mask = SIF_RANGE | SIF_PAGE | SIF_DISABLENOSCROLL;
    Si.Max = 10;
    Si.Page = 20;
    SetScrollInfo(Wnd, SB_VERT, Si, true);
    RedrawWindow(Wnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    const TPixelAt Idle = ImageOf(Wnd);
    EXPECT_EQ(CountIn(Idle, G.FirstArrow, clBlack), 0) << "inactive arrows when nothing scrolls";
    EXPECT_GT(CountIn(Idle, G.FirstArrow, clBtnShadow), 4);
    ExpectChecker(Idle, X + 4, (G.Thumb.Top + G.Thumb.Bottom) / 2);
}

} // namespace
} // namespace kx
