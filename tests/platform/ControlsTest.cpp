// Tests of the control model: mouse events of windowed and graphic controls, focus moves by
// SetFocus and Tab, and the focus messages the controls get.
#include "platform/ui/Controls.h"

#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/Clock.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/PlatformInit.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace kx {
namespace {

// Puts three focusable controls on a borderless form, feeds them simulated mouse, wheel and key
// input, and compares the events they record with expected sequences. Input is queued at
// HeadlessBackend() and handled once Pump runs the message loop, so a test queues, pumps and then
// compares; direct SetFocus calls are checked without pumping. The controls write through this
// global pointer, which SetUp aims at the fixture's Log before it creates them and TearDown clears
// after the form is gone.
std::vector<std::string>* GLog = nullptr;

// A focusable control that logs its focus messages and mouse events by name.
class TLoggingControl : public TCustomControl {
public:
    // Prefix of the control's log entries; SetUp hands out "a", "b" and "c" in creation order,
    // which is also the tab order the tests expect.
    std::string Tag;
    // Runs inside Click, after the click is logged and before the release is, so a test can start
    // a nested message loop in the middle of a mouse event.
    std::function<void()> AfterClick;

protected:
    // Logs before calling the base handler, so this entry comes ahead of anything that handler
    // sets off in turn.
    void WMSetFocus(TMessage& Message) override {
        GLog->push_back(Tag + ":setfocus");
        TCustomControl::WMSetFocus(Message);
    }
    void WMKillFocus(TMessage& Message) override {
        GLog->push_back(Tag + ":killfocus");
        TCustomControl::WMKillFocus(Message);
    }
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override {
        // The shift state is what tells the second press of a double click from a plain one.
        GLog->push_back(Tag + (Shift.Contains(ssDouble) ? ":down2" : ":down"));
    }
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override { GLog->push_back(Tag + ":up"); }
    void Click() override {
        GLog->push_back(Tag + ":click");
        if (AfterClick) {
            AfterClick();
        }
    }
    void DblClick() override { GLog->push_back(Tag + ":dblclick"); }
    // The base method's answer is passed on, so logging a notch does not change whether it counts
    // as handled.
    bool DoMouseWheelDown(TShiftState Shift, const TPoint& MousePos) override {
        GLog->push_back(Tag + ":wheeldown");
        return TCustomControl::DoMouseWheelDown(Shift, MousePos);
    }
    bool DoMouseWheelUp(TShiftState Shift, const TPoint& MousePos) override {
        GLog->push_back(Tag + ":wheelup");
        return TCustomControl::DoMouseWheelUp(Shift, MousePos);
    }
};

class TLoggingGraphic : public TGraphicControl {
protected:
    // The position is part of the entry, so a test can tell the control's own coordinates from
    // those of the form.
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override {
        GLog->push_back("graphic:down@" + std::to_string(X) + "," + std::to_string(Y));
    }
    void Paint() override {}
};

class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitPlatform();
        GLog = &Log;
        Form = New<TForm>(nullptr);
        Form->SetFormBorderStyle(bsNone);
        Form->SetBounds(100, 100, 300, 200);
        // Gives 50-pixel-wide controls at left edges 10, 70 and 130, so 10 pixels of bare form
        // separate neighbours.
        for (int I = 0; I < 3; ++I) {
            auto* C = New<TLoggingControl>(Form);
            C->Tag = std::string(1, static_cast<char>('a' + I));
            C->SetBounds(10 + 60 * I, 10, 50, 30);
            C->SetTabStop(true);
            C->SetParent(Form);
            Controls.push_back(C);
        }
        Form->Show();
        // Showing the form can move the focus and log it; pumping first and clearing afterwards
        // lets each test start from an empty log.
        Pump();
        Log.clear();
    }
    void TearDown() override {
        // The form goes first: it owns the controls, and one that gets a focus message while being
        // destroyed still logs through GLog.
        Form->Free();
        GLog = nullptr;
    }
    void Pump() { Application()->ProcessMessages(); }
    // Takes a point in the control's client coordinates and handles the whole click before
    // returning. Tests that need several inputs waiting together call the backend directly
    // instead.
    void ClickAt(TControl* C, int X, int Y) {
        HeadlessBackend().Click(C->ClientToScreen({X, Y}));
        Pump();
    }

    // Time between clicks comes from this clock, so the double click test does not depend on how
    // fast the machine runs.
    TVirtualClockScope Clock;
    std::vector<std::string> Log;
    TForm* Form = nullptr;
    std::vector<TLoggingControl*> Controls;
};

TEST_F(ControlsTest, ClickGivesDownClickUpAndAFastSecondPressADoubleClick) {
    ClickAt(Controls[0], 5, 5);
    // The platform's order: the click fires on the button release, before the up event.
    EXPECT_EQ(Log, (std::vector<std::string>{"a:down", "a:click", "a:up"}));
    Log.clear();
    // A short step keeps the second press within the double click time. That press gives dblclick
    // and then down2, and its release gives no second click.
    Clock.Advance(100);
    ClickAt(Controls[0], 5, 5);
    EXPECT_EQ(Log, (std::vector<std::string>{"a:dblclick", "a:down2", "a:up"}));
}

TEST_F(ControlsTest, ReleaseOutsideTheControlGivesNoClick) {
    const TPoint Inside = Controls[1]->ClientToScreen({5, 5});
    // The control is 50 by 30, so (200, 100) in its own coordinates lies well outside it.
    const TPoint Outside = Controls[1]->ClientToScreen({200, 100});
    // One burst: input finds its window when it is taken, after the press took the capture.
    HeadlessBackend().MouseDown(Inside);
    HeadlessBackend().MouseMove(Outside); // the control captured the mouse, so it still hears
    HeadlessBackend().MouseUp(Outside);
    Pump();
    EXPECT_EQ(Log, (std::vector<std::string>{"b:down", "b:up"}));
    // The release must also give the capture back, or later mouse input would still go to this
    // control.
    EXPECT_EQ(GetCapture(), 0u);
}

// Regression: input used to find its window when it arrived, so a click queued behind the one
// that opens a modal form reached the form the modal one had disabled meanwhile.
TEST_F(ControlsTest, ClickQueuedForAFormAModalFormDisabledIsRefused) {
    auto* Modal = New<TForm>(nullptr);
    Modal->SetBounds(500, 500, 100, 100);
    bool WasDisabled = false;
    // ShowModal runs its own loop inside the first control's Click. That loop meets the second
    // queued click while the main form is disabled; OnWait then notes the disabled state and sets
    // the modal result, ShowModal returns, and "a:up" is logged last.
    Controls[0]->AfterClick = [&] {
        HeadlessBackend().OnWait = [&] {
            WasDisabled = !IsWindowEnabled(Form->Handle());
            Modal->SetModalResult(mrOk);
            PostMessage(Modal->Handle(), WM_NULL, 0, 0); // wakes the modal loop
        };
        Modal->ShowModal();
    };
    // Both clicks are queued before anything is pumped, so the second is already waiting when the
    // modal form opens.
    HeadlessBackend().Click(Controls[0]->ClientToScreen({5, 5}));
    HeadlessBackend().Click(Controls[1]->ClientToScreen({5, 5}));
    Pump();
    // The callback refers to Modal and to locals of this test, so it has to be removed before they
    // go away.
    HeadlessBackend().OnWait = nullptr;
    Modal->Free();
    EXPECT_TRUE(WasDisabled);
    std::vector<std::string> Mouse; // the modal form moved the focus away and back meanwhile
    for (const std::string& Entry : Log) {
        if (Entry.find("focus") == std::string::npos) {
            Mouse.push_back(Entry);
        }
    }
    EXPECT_EQ(Mouse, (std::vector<std::string>{"a:down", "a:click", "a:up"}));
}

TEST_F(ControlsTest, WheelNotchesReachDoMouseWheelDownAndUp) {
    Controls[0]->SetFocus();
    Pump();
    struct WheelCase {
        std::vector<int> Deltas;
        std::vector<std::string> Expected;
        const char* What;
    };
    // The order matters, because a partial notch carries over between cases: with WHEEL_DELTA at
    // 120, the third case leaves 60 pending and the fourth adds 60 to complete one notch.
    const WheelCase Cases[] = {
        {{-WHEEL_DELTA}, {"a:wheeldown"}, "a notch towards the user scrolls down"},
        {{2 * WHEEL_DELTA}, {"a:wheelup", "a:wheelup"}, "two notches in one message"},
        {{WHEEL_DELTA / 2}, {}, "half a notch waits"},
        {{WHEEL_DELTA / 2}, {"a:wheelup"}, "and the other half completes it"},
    };
    const TPoint Inside = Controls[0]->ClientToScreen({5, 5});
    for (const WheelCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        Log.clear();
        for (int Delta : Case.Deltas) {
            HeadlessBackend().Wheel(Inside, Delta);
        }
        Pump();
        EXPECT_EQ(Log, Case.Expected);
    }
    // A handled OnMouseWheel keeps the notch from them.
    Controls[0]->OnMouseWheel = [](TObject*, TShiftState, int, const TPoint&, bool& Handled) { Handled = true; };
    Log.clear();
    HeadlessBackend().Wheel(Inside, -WHEEL_DELTA);
    Pump();
    EXPECT_TRUE(Log.empty());
}

TEST_F(ControlsTest, GraphicControlGetsTheMouseInItsOwnCoordinates) {
    auto* G = New<TLoggingGraphic>(Form);
    G->SetBounds(20, 100, 40, 40);
    G->SetParent(Form);
    Pump();
    // The click is aimed at the form at (25, 110); less the control's corner at (20, 100), that is
    // (5, 10).
    ClickAt(Form, 25, 110);
    EXPECT_EQ(Log, (std::vector<std::string>{"graphic:down@5,10"}));
}

TEST_F(ControlsTest, SetFocusAndTabMoveTheFocusWithItsMessages) {
    Controls[0]->SetFocus();
    EXPECT_TRUE(Controls[0]->Focused());
    EXPECT_EQ(Form->ActiveControl(), Controls[0]);
    Log.clear();
    // Nothing is pumped before the comparison: both focus messages arrive during SetFocus itself,
    // the loser's before the winner's.
    Controls[2]->SetFocus();
    EXPECT_EQ(Log, (std::vector<std::string>{"a:killfocus", "c:setfocus"}));
    struct TabCase {
        bool Shift;
        int Expected;
        const char* What;
    };
    // Each case starts where the previous one ended, so the focus goes from c to a, then to b, and
    // back to a.
    const TabCase Cases[] = {
        {false, 0, "Tab from the last wraps to the first"},
        {false, 1, "Tab goes on in tab order"},
        {true, 0, "Shift+Tab goes back"},
    };
    for (const TabCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        HeadlessBackend().KeyStroke(VK_TAB, Case.Shift);
        Pump();
        EXPECT_TRUE(Controls[Case.Expected]->Focused());
        EXPECT_EQ(Screen()->ActiveControl(), Controls[Case.Expected]);
    }
}

TEST_F(ControlsTest, TabSkipsControlsThatCannotTakeTheFocus) {
    Controls[1]->SetEnabled(false);
    Controls[0]->SetFocus();
    HeadlessBackend().KeyStroke(VK_TAB);
    Pump();
    EXPECT_TRUE(Controls[2]->Focused());
    Controls[2]->SetTabStop(false);
    Controls[0]->SetFocus();
    HeadlessBackend().KeyStroke(VK_TAB);
    Pump();
    EXPECT_TRUE(Controls[0]->Focused()); // nothing else to go to
}

TEST_F(ControlsTest, HidingTheFocusedControlClearsTheFormsActiveControl) {
    Controls[1]->SetFocus();
    Controls[1]->Hide();
    EXPECT_EQ(Form->ActiveControl(), nullptr);
    EXPECT_FALSE(Controls[1]->Focused());
}

TEST_F(ControlsTest, KeyPreviewLetsTheFormSeeKeysFirst) {
    std::vector<std::string> Keys;
    Form->SetKeyPreview(true);
    // Zeroing Key swallows the keystroke: 'A' reaches the form and then the control, while 'X'
    // stops at the form.
    Form->OnKeyDown = [&](TObject*, Word& Key, TShiftState) {
        Keys.push_back("form");
        if (Key == 'X') {
            Key = 0;
        }
    };
    Controls[0]->OnKeyDown = [&](TObject*, Word& Key, TShiftState) { Keys.push_back("control"); };
    Controls[0]->SetFocus();
    HeadlessBackend().KeyStroke('A');
    HeadlessBackend().KeyStroke('X');
    Pump();
    EXPECT_EQ(Keys, (std::vector<std::string>{"form", "control", "form"}));
}

TEST_F(ControlsTest, AnchorsFollowTheParentsSize) {
    auto* C = New<TLoggingControl>(Form);
    C->SetBounds(200, 150, 80, 30);
    C->SetAnchors({akLeft, akTop, akRight, akBottom});
    C->SetParent(Form);
    auto* Top = New<TLoggingControl>(Form);
    Top->SetHeight(20);
    Top->SetAlign(alTop);
    Top->SetParent(Form);
    // The form grows from 300 x 200 to 400 x 250. With all four anchors set, the right edge moves
    // from 280 to 380 and the bottom from 180 to 230, while left and top stay.
    Form->SetBounds(100, 100, 400, 250);
    EXPECT_EQ(C->BoundsRect(), Rect(200, 150, 380, 230));
    EXPECT_EQ(Top->BoundsRect(), Rect(0, 0, 400, 20));
}

TEST_F(ControlsTest, GraphicControlPaintsThroughTheMappingOfTheDeviceContext) {
    // A control painted into a foreign device context (a picture of a form, a parent drawing its
    // children) lands where the context's origin puts it.
    auto* Shape = New<TShape>(Form);
    Shape->SetBounds(0, 0, 10, 10);
    Shape->Pen()->SetColor(clRed);
    Shape->Brush()->SetColor(clRed);
    Shape->SetParent(Form);
    TBitmap* Bmp = New<TBitmap>();
    Bmp->SetPixelFormat(pf24bit);
    Bmp->SetSize(60, 40);
    HDC DC = Bmp->Canvas()->Handle();
    // Moves the shape's (0, 0) to (20, 10), so its 10 x 10 area covers (25, 15). Had the origin
    // been ignored, (5, 5) would be red instead of white.
    SetViewportOrgEx(DC, 20, 10, nullptr);
    Shape->Perform(WM_PAINT, reinterpret_cast<WPARAM>(DC), 0);
    // Restores the origin, so that the Pixel calls below address the bitmap's own coordinates.
    SetViewportOrgEx(DC, 0, 0, nullptr);
    EXPECT_EQ(Bmp->Canvas()->Pixel(25, 15), clRed);
    EXPECT_EQ(Bmp->Canvas()->Pixel(5, 5), clWhite);
    Bmp->Free();
}

} // namespace
} // namespace kx
