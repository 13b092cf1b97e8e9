// Tests of the size grip: its corner, cursor and triangular region, and dragging it in each
// corner, held inside a work area that the test sets.
#include "gridbase/SizeGripKx.h"

#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/graphics/Region.h"
#include "platform/rtl/Clock.h"
#include "platform/ui/Forms.h"
#include "platform/ui/PlatformInit.h"

#include <gtest/gtest.h>

namespace kx {
namespace {

// One monitor whose work area leaves a band on every side, so that each edge can be hit.
const TRect FakeWork{100, 50, 900, 650};

// Gives each test a shown, borderless host form with a grip in it, on one fake monitor. Resized
// counts the grip's OnParentResized calls, so a test can tell a drag that resized the host from
// one that did nothing.
class SizeGripKxTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitPlatform();
        SetMonitors({TMonitorInfo{TRect{0, 0, 1280, 1024}, FakeWork, true}});
        Host = New<TForm>(nullptr);
        // Without a border the client area is as large as the window, so the grip's client
        // coordinates and the host's screen rectangle can be worked out from the same width and
        // height.
        Host->SetFormBorderStyle(bsNone);
        Host->SetBounds(300, 200, 200, 150);
        Grip = New<TSizeGripKx>(Host);
        Grip->SetParent(Host);
        Grip->OnParentResized = [this](TObject*) { ++Resized; };
        Host->Show();
        Application()->ProcessMessages();
    }
    void TearDown() override {
        // Only the host is freed here. The grip was made with the host as its owner and goes with
        // it.
        Host->Free();
        SetMonitors({});
    }

    // A point inside the grip's triangle, near its corner.
    TPoint PressPoint() const {
        // Each axis is chosen from the corner, because a fixed point would miss the triangle in
        // the opposite corner. At the bottom right the point is (Width - 3, Height - 3), at the
        // top left (2, 2).
        const bool Right = Grip->Position() == sgpBottomRight || Grip->Position() == sgpTopRight;
        const bool Bottom = Grip->Position() == sgpBottomRight || Grip->Position() == sgpBottomLeft;
        return Grip->ClientToScreen({Right ? Grip->Width() - 3 : 2, Bottom ? Grip->Height() - 3 : 2});
    }
    void Drag(int DX, int DY) {
        // The press point is taken once, in screen coordinates. The grip moves with its corner
        // during the drag, so asking again later would give a shifted point. With DX = 30 the
        // mouse goes to From.X + 15 and then From.X + 30; adding the second travel to the already
        // grown host would widen it by 45 instead of 30.
        const TPoint From = PressPoint();
        HeadlessBackend().MouseMove(From);
        HeadlessBackend().MouseDown(From);
        Application()->ProcessMessages();
        // Two steps: the second travel is measured from the press, not from the first step.
        HeadlessBackend().MouseMove({From.X + DX / 2, From.Y + DY / 2});
        // Pumping between the moves lets the half-way resize take effect before the final position
        // arrives.
        Application()->ProcessMessages();
        HeadlessBackend().MouseMove({From.X + DX, From.Y + DY});
        Application()->ProcessMessages();
        HeadlessBackend().MouseUp({From.X + DX, From.Y + DY});
        Application()->ProcessMessages();
    }
    // The grip's rectangle as the corner of Position would put it.
    TRect CornerRect() const {
        const int W = Grip->Width();
        const int H = Grip->Height();
        const bool Right = Grip->Position() == sgpBottomRight || Grip->Position() == sgpTopRight;
        const bool Bottom = Grip->Position() == sgpBottomRight || Grip->Position() == sgpBottomLeft;
        // Worked out from the host's present client size in the host's client coordinates, so it
        // can be compared with BoundsRect both before and after a drag.
        const int X = Right ? Host->ClientWidth() - W : 0;
        const int Y = Bottom ? Host->ClientHeight() - H : 0;
        return TRect{X, Y, X + W, Y + H};
    }

    TForm* Host = nullptr;
    TSizeGripKx* Grip = nullptr;
    int Resized = 0;
};

TEST_F(SizeGripKxTest, SitsInItsCornerWithTheMatchingCursorAndTriangle) {
    EXPECT_EQ(Grip->Width(), GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_EQ(Grip->Height(), GetSystemMetrics(SM_CYHSCROLL));
    // Inside and Outside are client points of the grip. Those at 14 need a grip of at least 15
    // pixels each way, or the region could not contain them.
    const struct {
        TSizeGripPosition Position;
        TCursor Cursor;
        TPoint Inside, Outside;
        const char* What;
    } Cases[] = {
        {sgpTopLeft, crSizeNWSE, {2, 2}, {14, 14}, "top left"},
        {sgpTopRight, crSizeNESW, {14, 2}, {2, 14}, "top right"},
        {sgpBottomLeft, crSizeNESW, {2, 14}, {14, 2}, "bottom left"},
        {sgpBottomRight, crSizeNWSE, {14, 14}, {2, 2}, "bottom right"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        // The handle is read before the position changes and again afterwards, as a handle kept
        // across SetPosition would name the old window.
        const HWND Before = Grip->Handle();
        Grip->SetPosition(Case.Position);
        EXPECT_NE(Grip->Handle(), Before) << "the window is made anew";
        EXPECT_EQ(Grip->BoundsRect(), CornerRect());
        EXPECT_EQ(Grip->Cursor(), Case.Cursor);
        TRegion Region;
        ASSERT_TRUE(GetWindowRgn(Grip->Handle(), Region));
        EXPECT_TRUE(Region.Contains(Case.Inside.X, Case.Inside.Y));
        EXPECT_FALSE(Region.Contains(Case.Outside.X, Case.Outside.Y));
    }
    Grip->SetTriangleWindow(false);
    TRegion Region;
    EXPECT_FALSE(GetWindowRgn(Grip->Handle(), Region)) << "a plain rectangle";
}

TEST_F(SizeGripKxTest, GoesBackToItsCornerWhenMovedAway) {
    // The size stays the same and UpdatePosition is not called, so it is the grip itself that
    // undoes the move to (5, 5).
    Grip->SetBounds(5, 5, Grip->Width(), Grip->Height());
    EXPECT_EQ(Grip->BoundsRect(), CornerRect());
}

TEST_F(SizeGripKxTest, VisibleShowsAndHidesTheWindow) {
    EXPECT_TRUE(Grip->Visible());
    Grip->SetVisible(false);
    EXPECT_FALSE(IsWindowVisible(Grip->Handle()));
    EXPECT_FALSE(Grip->Visible());
    Grip->SetVisible(true);
    EXPECT_TRUE(IsWindowVisible(Grip->Handle()));
}

struct DragCase {
    TSizeGripPosition Position;
    int DX, DY;
    TRect Expected; // the host's screen rectangle after the drag
    const char* What;
};

// The host starts at (300, 200)-(500, 350); the work area is (100, 50)-(900, 650).
constexpr DragCase DragCases[] = {
    {sgpBottomRight, 30, 20, {300, 200, 530, 370}, "bottom right grows by the travel"},
    {sgpBottomRight, -50, -40, {300, 200, 450, 310}, "bottom right shrinks"},
    {sgpBottomRight, 2000, 2000, {300, 200, 900, 650}, "bottom right stops at the work area"},
    {sgpBottomLeft, -30, 20, {270, 200, 500, 370}, "bottom left keeps the right edge"},
    {sgpBottomLeft, -2000, 2000, {100, 200, 500, 650}, "bottom left stops at the work area"},
    {sgpTopLeft, -30, -20, {270, 180, 500, 350}, "top left keeps the bottom-right corner"},
    {sgpTopLeft, -2000, -2000, {100, 50, 500, 350}, "top left stops at the work area"},
    {sgpTopRight, 30, -20, {300, 180, 530, 350}, "top right keeps the left and bottom edges"},
    {sgpTopRight, 2000, -2000, {300, 50, 900, 350}, "top right stops at the work area"},
};

TEST_F(SizeGripKxTest, DraggingResizesTheHostInsideTheWorkArea) {
    for (const DragCase& Case : DragCases) {
        SCOPED_TRACE(Case.What);
        // SetBounds takes left, top, width and height, while Expected holds edges. For the top
        // left dragged by -2000 each way, the left edge would be 300 - 2000 = -1700 and is held at
        // 100, the top is held at 50, and the right and bottom edges stay at 500 and 350.
        Host->SetBounds(300, 200, 200, 150);
        Grip->SetPosition(Case.Position);
        Grip->UpdatePosition(); // the host's owner moves the grip after resizing the host itself
        // Cleared after the setup calls, so that only signals from the drag itself are counted.
        Resized = 0;
        Drag(Case.DX, Case.DY);
        EXPECT_EQ(Host->BoundsRect(), Case.Expected);
        EXPECT_GT(Resized, 0);
        EXPECT_EQ(Grip->BoundsRect(), CornerRect()) << "the grip follows its corner";
    }
}

TEST_F(SizeGripKxTest, TheNearestMonitorsWorkAreaHolds) {
    const TRect SecondWork{1280, 0, 1920, 1000};
    SetMonitors({TMonitorInfo{TRect{0, 0, 1280, 1024}, FakeWork, true},
                 TMonitorInfo{TRect{1280, 0, 1920, 1080}, SecondWork, false}});
    Host->SetBounds(1400, 700, 200, 150);
    Grip->UpdatePosition();
    Drag(2000, 2000);
    // The right edge would reach 1600 + 2000 = 3600 and stops at 1920. The bottom stops at 1000,
    // not at the monitor's own 1080, which shows that the second monitor's work area is the limit.
    EXPECT_EQ(Host->BoundsRect(), (TRect{1400, 700, 1920, 1000}));
}

TEST_F(SizeGripKxTest, AMoveWithoutTheButtonResizesNothing) {
    const TPoint From = PressPoint();
    HeadlessBackend().MouseMove(From);
    Application()->ProcessMessages();
    HeadlessBackend().MouseMove({From.X + 40, From.Y + 40});
    Application()->ProcessMessages();
    EXPECT_EQ(Host->BoundsRect(), (TRect{300, 200, 500, 350}));
    EXPECT_EQ(Resized, 0);
}

TEST_F(SizeGripKxTest, AGripWithAHostAndNoParentLivesInTheHostsWindow) {
    auto* Host2 = New<TForm>(nullptr);
    Host2->SetFormBorderStyle(bsNone);
    Host2->SetBounds(400, 300, 120, 90);
    Host2->Show();
    auto* Hosted = New<TSizeGripKx>(nullptr);
    Hosted->SetHostControl(Host2);
    EXPECT_EQ(Hosted->HostControl(), Host2);
    Hosted->SetPosition(sgpBottomLeft);
    EXPECT_EQ(GetParent(Hosted->Handle()), Host2->Handle());
    EXPECT_EQ(Hosted->BoundsRect(), (TRect{0, 90 - Hosted->Height(), Hosted->Width(), 90}));
    HeadlessBackend().MouseMove(Hosted->ClientToScreen({2, Hosted->Height() - 3}));
    HeadlessBackend().MouseDown(Hosted->ClientToScreen({2, Hosted->Height() - 3}));
    Application()->ProcessMessages();
    // The grip has not moved yet, so this is the press point shifted by (-10, 10).
    HeadlessBackend().MouseMove(Hosted->ClientToScreen({2 - 10, Hosted->Height() - 3 + 10}));
    Application()->ProcessMessages();
    // By now the grip has moved with its corner by (-10, 10), so the same client point gives the
    // screen point of the last move, and the release adds no travel.
    HeadlessBackend().MouseUp(Hosted->ClientToScreen({2, Hosted->Height() - 3}));
    Application()->ProcessMessages();
    // The left edge goes from 400 to 390 and the bottom from 390 to 400, while the top and right
    // edges stay.
    EXPECT_EQ(Host2->BoundsRect(), (TRect{390, 300, 520, 400}));
    // The host goes first on purpose: the grip has no owner, outlives it and must drop its
    // pointer. The test then frees the grip itself.
    Host2->Free();
    EXPECT_EQ(Hosted->HostControl(), nullptr) << "the host's going is noticed";
    Hosted->Free();
}

TEST_F(SizeGripKxTest, TheClassRegistryKnowsTheGripOnceTheUnitRegistersIt) {
    RegisterClass(TSizeGripKx::StaticClass());
    EXPECT_EQ(GetClass(u"TSizeGripKx"), &TSizeGripKx::StaticClass());
    // The registry outlasts the test, so the class is taken out again.
    UnRegisterClass(TSizeGripKx::StaticClass());
}

} // namespace
} // namespace kx
