// Tests of the application's hints over a control that answers per cell: when the control is
// asked again, the pause it sets, and what of its answer reaches the hint window.
#include "platform/ui/Forms.h"

#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/Clock.h"
#include "platform/ui/PlatformInit.h"

#include <gtest/gtest.h>

#include <vector>

namespace kx {
namespace {

// Moves a headless mouse over a control divided into cells, lets virtual time pass and looks at
// the hint window that results. The control answers the application's two questions, how long to
// wait and what to show, and records being asked. A test moves the mouse first and advances the
// clock after, with messages processed after each step so that due timers run. Time stands still
// otherwise, which lets the tests check the last millisecond of a pause.
constexpr int HintCellWidth = 40;

// Four cells of 40 x 20 side by side, each with a hint of its own but the last, whose text fits.
class TCellHintControl : public TCustomControl {
public:
    // What one pause question brought along, copied when it arrives: WPARAM tells whether a hint
    // was showing, and PauseIn is the pause before the control changes it.
    struct TPauseAsk {
        WPARAM HintShowing;
        int PauseIn;
    };

    int Asks = 0;
    int PauseAnswer = -1; // -1 leaves the pause as it comes
    std::vector<TPauseAsk> PauseAsks;
    // Null asks for the plain hint window. The pointer is kept and not copied, so it has to refer
    // to a lasting class reference.
    const TClassRef* WindowClass = nullptr;
    void* Data = nullptr;
    TColor Color = clInfoBk;

protected:
    void CMHintShow(TMessage& Message) override {
        // LParam holds the address of the application's record, and the answer is written straight
        // into it.
        auto& Info = *reinterpret_cast<THintInfo*>(Message.LParam);
        ++Asks;
        // Integer division gives the cell: X 45 is cell 1, whose rectangle runs from 40 up to but
        // not including 80. The control is 160 wide, so the cells are 0 to 3.
        const int Cell = Info.CursorPos.X / HintCellWidth;
        Info.CursorRect = Rect(Cell * HintCellWidth, 0, (Cell + 1) * HintCellWidth, 20);
        // The last cell returns an empty text but still a rectangle of its own, and that keeps it
        // from being asked again while the mouse stays inside.
        Info.HintStr = Cell == 3 ? String() : u"cell " + String(1, static_cast<Char>(u'0' + Cell));
        Info.HintWindowClass = WindowClass;
        Info.HintData = Data;
        Info.HintColor = Color;
    }
    void CMHintShowPause(TMessage& Message) override {
        int& Pause = *reinterpret_cast<int*>(Message.LParam);
        // Recorded before the answer overwrites it, as the message passes the pause by address.
        PauseAsks.push_back({Message.WParam, Pause});
        // Zero is a real answer, a hint without delay, so only negative values leave the pause
        // alone.
        if (PauseAnswer >= 0) {
            Pause = PauseAnswer;
        }
    }
};

// Keeps what the application handed over.
class TDataHintWindow : public THintWindow {
public:
    // The reference is built on the first call and shared from then on, so its address can be
    // stored in the control's answer.
    static const TClassRef& StaticClass() {
        static const TClassRef Ref = MakeClassRef<TDataHintWindow>(u"TDataHintWindow", &THintWindow::StaticClass());
        return Ref;
    }
    const TClassRef& ClassType() const override { return StaticClass(); }

    // Keeps the pointer for the test and then lets the base do the showing.
    void ActivateHintData(const TRect& Rect, const String& AHint, void* AData) override {
        Data = AData;
        THintWindow::ActivateHintData(Rect, AHint, AData);
    }

    void* Data = nullptr;
};

// Holds one form with a row of four cells, and helpers that move the mouse, pass time and read the
// hint on the screen.
class ApplicationHintsTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitPlatform();
        Form = New<TForm>(nullptr);
        Form->SetFormBorderStyle(bsNone);
        Form->SetBounds(100, 100, 300, 120);
        Cells = New<TCellHintControl>(Form);
        Cells->SetBounds(10, 10, 4 * HintCellWidth, 20);
        Cells->SetParent(Form);
        Cells->SetShowHint(true);
        Form->Show();
        Application()->ProcessMessages();
    }
    void TearDown() override {
        // The application outlives the form, so a pending or visible hint is dropped while the
        // control it came from still exists.
        Application()->CancelHint();
        Form->Free();
    }

    void MoveTo(int X) {
        // X counts from the left edge of the cells, and the fixed Y of 5 lies within their height
        // of 20.
        HeadlessBackend().MoveToWindow(Cells->Handle(), {X, 5});
        Application()->ProcessMessages();
    }
    void Wait(int Ms) {
        Clock.Advance(Ms);
        Application()->ProcessMessages();
    }
    // The text of the hint on the screen, nullptr when none shows.
    const char16_t* ShownHint() {
        // A window may exist without a handle or be hidden, and both count as no hint.
        THintWindow* Window = Application()->HintWindow();
        if (!Window || !Window->HandleAllocated() || !IsWindowVisible(Window->Handle())) {
            return nullptr;
        }
        // Kept in a member because the returned pointer refers to its characters. The next call
        // that finds a hint replaces them.
        Shown = Window->Caption();
        return Shown.c_str();
    }

    TVirtualClockScope Clock;
    TForm* Form = nullptr;
    TCellHintControl* Cells = nullptr;
    String Shown;
};

void ExpectHint(const char16_t* Actual, const char16_t* Expected) {
    if (!Expected) {
        EXPECT_EQ(Actual, nullptr);
        return;
    }
    // Stops before a String is made from a null pointer. It leaves only this helper, so the
    // calling test goes on.
    ASSERT_NE(Actual, nullptr);
    EXPECT_EQ(String(Actual), String(Expected));
}

TEST_F(ApplicationHintsTest, ControlIsAskedAgainOnlyWhenTheMouseLeavesTheAnswersCursorRect) {
    struct Step {
        // Asks is the running total since the start of the test, not the number for the step.
        int X, Wait, Asks;
        const char16_t* Shown;
        const char* What;
    };
    // The application's pause is 500 ms, the hint hides 2500 ms after it shows.
    const Step Steps[] = {
        {5, 499, 0, nullptr, "the pause runs"},
        {5, 1, 1, u"cell 0", "the pause is over"},
        {30, 1000, 1, u"cell 0", "within the cell the answer holds"},
        {45, 0, 1, nullptr, "into the next cell: hidden at once"},
        {45, 499, 1, nullptr, "the next cell's pause runs"},
        {45, 1, 2, u"cell 1", "the next cell's own hint"},
        {125, 500, 3, nullptr, "a cell whose text fits has none"},
        {135, 1000, 3, nullptr, "nor is it asked again while the mouse stays in it"},
        {85, 500, 4, u"cell 2", "out of the cell without a hint"},
    };
    for (const Step& S : Steps) {
        SCOPED_TRACE(S.What);
        // A step with the same X as the one before leaves the mouse where it is, so the waits add
        // up: 499 and 1 make the 500 ms of the first cell's pause.
        MoveTo(S.X);
        Wait(S.Wait);
        EXPECT_EQ(Cells->Asks, S.Asks);
        ExpectHint(ShownHint(), S.Shown);
    }
}

TEST_F(ApplicationHintsTest, HintShowPauseAnswerSetsThePause) {
    struct Case {
        int Answer, Pause;
        const char* What;
    };
    const Case Cases[] = {
        {-1, 500, "left alone: the application's pause"},
        {0, 0, "0: at once, before any time passes"},
        {1200, 1200, "the control's own pause"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        // The case before ends with the mouse in the next cell and its pause asked for, so the
        // hint is dropped to let every case start afresh.
        Application()->CancelHint();
        Cells->PauseAnswer = C.Answer;
        Cells->PauseAsks.clear();
        MoveTo(5);
        ASSERT_EQ(Cells->PauseAsks.size(), 1u);
        // The control is handed the application's pause, which is why leaving it alone gives the
        // usual delay.
        EXPECT_EQ(Cells->PauseAsks[0].PauseIn, Application()->HintPause());
        EXPECT_EQ(Cells->PauseAsks[0].HintShowing, 0u);
        // With a pause of 0 the hint shows during MoveTo already, and waiting for one less than
        // the pause would mean a negative time.
        if (C.Pause > 0) {
            Wait(C.Pause - 1);
            ExpectHint(ShownHint(), nullptr);
            Wait(1);
        }
        ExpectHint(ShownHint(), u"cell 0");
        // Into the next cell while the hint shows: asked again, and told so.
        MoveTo(45);
        ASSERT_EQ(Cells->PauseAsks.size(), 2u);
        EXPECT_EQ(Cells->PauseAsks[1].HintShowing, 1u);
    }
}

TEST_F(ApplicationHintsTest, ReshowTimeoutAsksTheControlAgainWhileTheMouseRests) {
    struct TReshowControl : TCellHintControl {
        int Reshow = 0;
        void CMHintShow(TMessage& Message) override {
            // The base counts the question first, so the number added below is that of the current
            // one: the first text is "cell 0 #1".
            TCellHintControl::CMHintShow(Message);
            auto& Info = *reinterpret_cast<THintInfo*>(Message.LParam);
            Info.ReshowTimeout = Reshow;
            Info.HintStr += u" #" + String(1, static_cast<Char>(u'0' + Asks));
        }
    };
    auto* Reshowing = New<TReshowControl>(Form);
    Reshowing->SetBounds(10, 50, 4 * HintCellWidth, 20);
    Reshowing->SetParent(Form);
    Reshowing->SetShowHint(true);
    Reshowing->Reshow = 300;
    // MoveTo aims at the fixture's own cells, so this control's window is addressed directly.
    HeadlessBackend().MoveToWindow(Reshowing->Handle(), {5, 5});
    Application()->ProcessMessages();
    Wait(500);
    ExpectHint(ShownHint(), u"cell 0 #1");
    Wait(299);
    ExpectHint(ShownHint(), u"cell 0 #1");
    Wait(1);
    ExpectHint(ShownHint(), u"cell 0 #2");
    // Without a timeout the answer stands until the hint hides.
    Reshowing->Reshow = 0;
    // The second answer still carried 300 ms, so a third question follows. Its answer carries 0
    // and ends the series.
    Wait(300);
    ExpectHint(ShownHint(), u"cell 0 #3");
    Wait(1000);
    EXPECT_EQ(Reshowing->Asks, 3);
}

TEST_F(ApplicationHintsTest, AnswersClassColourAndDataReachTheHintWindow) {
    // Any object would do, since the test only compares its address.
    TOwnedPtr<TFont> Font(New<TFont>());
    Cells->WindowClass = &TDataHintWindow::StaticClass();
    Cells->Data = Font.get();
    Cells->Color = clLime;
    MoveTo(5);
    Wait(500);
    // The cast succeeds only if the application built the window from the class named in the
    // answer.
    auto* Window = dynamic_cast<TDataHintWindow*>(Application()->HintWindow());
    ASSERT_NE(Window, nullptr);
    EXPECT_EQ(Window->Data, Font.get());
    EXPECT_EQ(Window->Color(), clLime);
    const TWindowImage Image = GetWindowImage(Window->Handle());
    // Reads a painted pixel near the far corner, since the Color property alone would not show
    // that the colour reaches the screen.
    EXPECT_EQ(Image.PixelColor(Image.Width - 3, Image.Height - 3), static_cast<Integer>(ColorToRGB(clLime)));
    // The next answer names no class: the plain window again, in its colour.
    Cells->WindowClass = nullptr;
    Cells->Color = clInfoBk;
    MoveTo(45);
    Wait(500);
    ASSERT_NE(ShownHint(), nullptr);
    // Compares the exact class: a cast to THintWindow would accept the derived window too.
    EXPECT_EQ(&Application()->HintWindow()->ClassType(), &THintWindow::StaticClass());
    EXPECT_EQ(Application()->HintWindow()->Color(), clInfoBk);
}

} // namespace
} // namespace kx
