// Tests of a form's window state and restored bounds: maximising fills its monitor's work area,
// minimising hides it, and either way back to normal puts the restored bounds back, which stay
// readable and settable meanwhile.
#include "platform/ui/Forms.h"

#include "platform/rtl/Exceptions.h"
#include "platform/ui/PlatformInit.h"

#include <gtest/gtest.h>

namespace kx {
namespace {

// Gives each test a form with known bounds on the second of two made-up monitors, so that
// maximising onto the wrong monitor would show in the coordinates.
class FormPlacementTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitPlatform();
        // The monitor list outlives the test, so the old one is kept for TearDown to put back.
        SavedMonitors = GetMonitors();
        // Two monitors side by side, each with a task bar along its bottom.
        SetMonitors({{Rect(0, 0, 1024, 768), Rect(0, 0, 1024, 738), true},
                     {Rect(1024, 0, 2304, 1024), Rect(1024, 0, 2304, 994), false}});
        // Created without an owner, so TearDown has to free it.
        Form = New<TForm>(nullptr);
        Form->SetBounds(1100, 60, 400, 300);
    }
    void TearDown() override {
        // The form goes before the monitor list changes back, so it does not live to see the swap.
        Form->Free();
        SetMonitors(SavedMonitors);
    }
    void Pump() { Application()->ProcessMessages(); }
    // Masks out all style bits but these two, so 0 means neither maximised nor minimised, whatever
    // else the window's style holds.
    Cardinal StateStyle() const {
        return static_cast<Cardinal>(GetWindowLong(Form->WindowHandle(), GWL_STYLE)) & (WS_MAXIMIZE | WS_MINIMIZE);
    }

    std::vector<TMonitorInfo> SavedMonitors;
    TForm* Form = nullptr;
    // The same place as SetBounds in SetUp, which takes a width and height where Rect takes edges:
    // 1100 + 400 = 1500 and 60 + 300 = 360.
    const TRect Normal = Rect(1100, 60, 1500, 360);
};

TEST_F(FormPlacementTest, AMaximisedFormRestoresItsBoundsWhichStayReadableMeanwhile) {
    Form->Show();
    Pump();
    Form->SetWindowState(wsMaximized);
    EXPECT_EQ(Form->WindowState(), wsMaximized);
    EXPECT_EQ(Form->BoundsRect(), Rect(1024, 0, 2304, 994)) << "the work area of the form's own monitor";
    EXPECT_EQ(StateStyle(), WS_MAXIMIZE);
    EXPECT_EQ(Form->RestoredBounds(), Normal);

    // Differs from Normal in position and size, so the return to normal below shows which bounds
    // were used.
    const TRect Moved = Rect(1200, 100, 1500, 300);
    Form->SetRestoredBounds(Moved);
    EXPECT_EQ(Form->RestoredBounds(), Moved);
    EXPECT_EQ(Form->BoundsRect(), Rect(1024, 0, 2304, 994)) << "a maximised form stays where it is";

    Form->SetWindowState(wsNormal);
    EXPECT_EQ(Form->WindowState(), wsNormal);
    EXPECT_EQ(Form->BoundsRect(), Moved);
    EXPECT_EQ(Form->RestoredBounds(), Moved);
    EXPECT_EQ(StateStyle(), 0u);
}

TEST_F(FormPlacementTest, AMinimisedFormIsHiddenUntilRestored) {
    Form->Show();
    Pump();
    Form->SetWindowState(wsMinimized);
    EXPECT_FALSE(IsWindowVisible(Form->WindowHandle()));
    EXPECT_TRUE(Form->Visible()) << "the form still means to be seen";
    EXPECT_EQ(Form->RestoredBounds(), Normal);
    EXPECT_EQ(StateStyle(), WS_MINIMIZE);

    // Goes from one state straight to the other: the window must become visible again, and the
    // restored bounds must not be taken from the minimised state.
    Form->SetWindowState(wsMaximized);
    EXPECT_TRUE(IsWindowVisible(Form->WindowHandle()));
    EXPECT_EQ(Form->RestoredBounds(), Normal) << "from minimised to maximised keeps the normal bounds";
    Form->SetWindowState(wsNormal);
    EXPECT_EQ(Form->BoundsRect(), Normal);
}

TEST_F(FormPlacementTest, AStateSetBeforeTheWindowExistsHoldsWhenItShows) {
    // Set before Show: the bounds change at once, and the style bit is checked once the window is
    // up.
    Form->SetWindowState(wsMaximized);
    EXPECT_EQ(Form->BoundsRect(), Rect(1024, 0, 2304, 994));
    Form->Show();
    Pump();
    EXPECT_EQ(StateStyle(), WS_MAXIMIZE);
    EXPECT_EQ(Form->WindowState(), wsMaximized) << "the window's first WM_SIZE reports it maximised";
    Form->SetWindowState(wsNormal);
    EXPECT_EQ(Form->BoundsRect(), Normal);
}

TEST_F(FormPlacementTest, TheDesktopMaximisingTheWindowKeepsTheRestoredBounds) {
    Form->Show();
    Pump();
    // What a desktop backend does when the user maximises the window.
    const HWND Wnd = Form->WindowHandle();
    // Sets the style bit and sends the message without calling SetWindowState, so the form has to
    // learn its new state from WM_SIZE and still keep the earlier bounds.
    SetWindowLong(Wnd, GWL_STYLE, GetWindowLong(Wnd, GWL_STYLE) | WS_MAXIMIZE);
    SendMessage(Wnd, WM_SIZE, SIZE_MAXIMIZED, MakeLParam(Form->ClientWidth(), Form->ClientHeight()));
    EXPECT_EQ(Form->WindowState(), wsMaximized);
    EXPECT_EQ(Form->RestoredBounds(), Normal);
}

TEST_F(FormPlacementTest, PixelsPerInchIs96UnlessSet) {
    EXPECT_EQ(Form->PixelsPerInch(), 96);
    Form->SetPixelsPerInch(144);
    EXPECT_EQ(Form->PixelsPerInch(), 144);
    // Zero is refused, and the 144 set before stays.
    EXPECT_THROW(Form->SetPixelsPerInch(0), EInvalidOperation);
    EXPECT_EQ(Form->PixelsPerInch(), 144);
}

} // namespace
} // namespace kx
