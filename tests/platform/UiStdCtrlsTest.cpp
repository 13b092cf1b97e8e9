// Tests of the standard controls: label accelerators, speed-button groups, splitter drags and the
// keys of push buttons.
#include "platform/ui/StdCtrls.h"

#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/Clock.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/PlatformInit.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace kx {
namespace {

// Drives forms and controls through the headless backend: a test builds controls on the fixture's
// form, shows it, injects mouse or key input, pumps the message queue and then compares focus,
// state, size or pixels. The form and the virtual clock are shared by the helpers; Put makes and
// parents a control, ShowForm has to come before simulated clicks, and Key and ClickAt pump
// messages themselves. Tests that call the backend directly must pump on their own before
// checking. The modal test is the exception, since ShowModal runs its own loop and the input comes
// from the backend's wait hook.
class UiStdCtrlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitPlatform();
        Form = New<TForm>(nullptr);
        // Without a border the client area equals the window, so control coordinates match the
        // pixels of the window image and the splitter test can count on a client width of 300.
        Form->SetFormBorderStyle(bsNone);
        Form->SetBounds(100, 100, 300, 200);
    }
    void TearDown() override {
        Form->Free();
        // The modal test installs a lambda that refers to its own locals; left in place, a later
        // wait would call it after those locals are gone.
        HeadlessBackend().OnWait = nullptr;
    }
    // Creates a control with the form as both owner and parent. The bounds are set before the
    // parent, so the control already has its place when it joins the form.
    template <class T> T* Put(int X, int Y, int W, int H, const String& Caption = String()) {
        T* C = New<T>(Form);
        C->SetBounds(X, Y, W, H);
        C->SetParent(Form);
        C->SetCaption(Caption);
        return C;
    }
    // Shows and activates the form: a click that activates a form cancels the mouse capture its
    // controls took on that press, so tests start from an active form.
    void ShowForm() {
        Form->Show();
        Form->SetFocus();
        Application()->ProcessMessages();
    }
    void Key(Word VirtualKey, bool Shift = false) {
        HeadlessBackend().KeyStroke(VirtualKey, Shift);
        Application()->ProcessMessages();
    }
    // Clicks a graphic control at a point of its own.
    void ClickAt(TControl* C, int X, int Y) {
        // The backend takes screen positions. With the form at (100, 100) and a control at (10,
        // 10), the control's point (5, 5) becomes (115, 115).
        HeadlessBackend().Click(C->ClientToScreen({X, Y}));
        Application()->ProcessMessages();
        Clock.Advance(1000); // no double clicks between steps
    }

    TVirtualClockScope Clock;
    TForm* Form = nullptr;
};

TEST_F(UiStdCtrlsTest, LabelAcceleratorFocusesItsFocusControl) {
    auto* First = Put<TButton>(10, 10, 75, 25, u"First");
    auto* Target = Put<TCheckBox>(10, 80, 100, 17, u"Target");
    auto* Label = Put<TLabel>(10, 50, 60, 13, u"&Name");
    Label->SetFocusControl(Target);
    ShowForm();
    // The focus must start away from Target; otherwise neither case could tell a move from no
    // move.
    First->SetFocus();
    struct Case {
        Word Key;
        TWinControl* Expected;
        const char* What;
    };
    const Case Cases[] = {
        {'X', First, "a letter no label marks leaves the focus"},
        {'N', Target, "the marked letter moves the focus"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        Key(C.Key);
        EXPECT_EQ(Form->ActiveControl(), C.Expected);
    }
    EXPECT_FALSE(Target->Checked()); // a label focuses; it does not click
    // The label still refers to Target here. It has to drop that reference when the target dies,
    // or its next accelerator would reach a freed control.
    Target->Free();
    EXPECT_EQ(Label->FocusControl(), nullptr);
}

TEST_F(UiStdCtrlsTest, AcceleratorHelpers) {
    // Matching ignores case, here for a Latin letter and below for a Cyrillic one. Only the letter
    // after a single ampersand counts: "Ye&s" marks the s, and a doubled ampersand stands for a
    // literal one and marks nothing.
    EXPECT_TRUE(IsAccel(u'y', u"&Yes"));
    EXPECT_FALSE(IsAccel(u'Y', u"Ye&s"));
    EXPECT_FALSE(IsAccel(u'B', u"a&&b"));
    EXPECT_TRUE(IsAccel(u'н', u"&Нет"));
    EXPECT_EQ(StripHotkey(u"a&&b &Yes"), u"a&b Yes");
}

TEST_F(UiStdCtrlsTest, SpeedButtonGroupKeepsOneDown) {
    TSpeedButton* Buttons[3];
    for (int I = 0; I < 3; ++I) {
        // The buttons are 25 wide and 30 apart, at 10, 40 and 70, so a click at a button's point
        // (5, 5) hits no other button.
        Buttons[I] = Put<TSpeedButton>(10 + I * 30, 10, 25, 25);
        Buttons[I]->SetGroupIndex(1);
    }
    auto* Other = Put<TSpeedButton>(10, 50, 25, 25);
    Other->SetGroupIndex(2);
    Other->SetDown(true);
    ShowForm();
    // Gives the group's state as one string, so a single comparison covers both the button that
    // went down and those that had to come up.
    auto DownPattern = [&] {
        std::string S;
        for (TSpeedButton* B : Buttons) {
            S += B->Down() ? '1' : '0';
        }
        return S;
    };
    int Clicks = 0;
    Buttons[1]->OnClick = [&](TObject*) { ++Clicks; };
    struct Case {
        int Button;
        const char* Expected;
        const char* What;
    };
    const Case Cases[] = {
        {0, "100", "the first press puts one down"},
        {1, "010", "another releases it"},
        {1, "010", "without AllowAllUp the down one stays down"},
        {2, "001", "and the last one again"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        ClickAt(Buttons[C.Button], 5, 5);
        EXPECT_EQ(DownPattern(), C.Expected);
    }
    // Button 1 was clicked in two cases, and the second click left it down. The count shows that
    // OnClick fires even when the state does not change.
    EXPECT_EQ(Clicks, 2);
    EXPECT_TRUE(Other->Down()); // another group is left alone
    // The property is set on button 0 but tried on button 2, which shows that it holds for the
    // whole group. A click on the button that is down now releases it and gives "000".
    Buttons[0]->SetAllowAllUp(true);
    ClickAt(Buttons[2], 5, 5);
    EXPECT_EQ(DownPattern(), "000");
    // A button outside any group never stays down.
    auto* Plain = Put<TSpeedButton>(200, 10, 25, 25);
    Plain->SetDown(true);
    EXPECT_FALSE(Plain->Down());
}

TEST_F(UiStdCtrlsTest, SpeedButtonReleasedOutsideDoesNotClick) {
    auto* Button = Put<TSpeedButton>(10, 10, 25, 25);
    int Clicks = 0;
    Button->OnClick = [&](TObject*) { ++Clicks; };
    ShowForm();
    HeadlessBackend().MouseDown(Button->ClientToScreen({5, 5}));
    // The press is handled before the pointer moves, so that the pressed state can be seen on its
    // own. The release at (100, 100) is well outside the 25 x 25 button.
    Application()->ProcessMessages();
    EXPECT_EQ(Button->State(), bsDown);
    HeadlessBackend().MouseMove(Button->ClientToScreen({100, 100}));
    HeadlessBackend().MouseUp(Button->ClientToScreen({100, 100}));
    Application()->ProcessMessages();
    EXPECT_EQ(Button->State(), bsUp);
    EXPECT_EQ(Clicks, 0);
}

// A caption against a side used to start right at the bevel's inner edge, so a letter without a
// side bearing ("L") touched the bevel.
TEST_F(UiStdCtrlsTest, PanelCaptionAgainstASideKeepsClearOfTheBevel) {
    struct SideCase {
        TAlignment Alignment;
        const char16_t* Caption;
        const char* What;
    };
    const SideCase Cases[] = {
        {taLeftJustify, u"Lowered, left", "left"},
        {taRightJustify, u"Right, lowered", "right"},
    };
    for (const SideCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        auto* Panel = Put<TPanel>(10, 10, 140, 40, Case.Caption);
        Panel->SetBevelOuter(bvLowered);
        Panel->SetAlignment(Case.Alignment);
        ShowForm();
        const TWindowImage Image = GetWindowImage(Form->Handle());
        // The bevel is the panel's outermost column on each side; the face begins inside it.
        int FirstInk = 1000, LastInk = -1;
        // The panel covers columns 10 to 149 and rows 10 to 49. Starting at 11 and stopping at 148
        // and 48 leaves out the one-pixel bevel, which must not count as caption ink.
        for (int Y = 11; Y < 49; ++Y) {
            for (int X = 11; X < 149; ++X) {
                if (Image.PixelColor(X, Y) == static_cast<Integer>(ColorToRGB(clBlack))) {
                    FirstInk = std::min(FirstInk, X);
                    LastInk = std::max(LastInk, X);
                }
            }
        }
        // Without this check a caption that was not drawn at all would pass the left case, as
        // FirstInk would still be 1000.
        ASSERT_GE(LastInk, 0);
        if (Case.Alignment == taLeftJustify) {
            // The face starts at column 11, so ink from 13 on leaves columns 11 and 12 clear. On
            // the right the face ends at 148, and ink up to 146 leaves 147 and 148 clear.
            EXPECT_GE(FirstInk, 11 + 2);
        } else {
            EXPECT_LE(LastInk, 148 - 2);
        }
        // The next case puts its panel at the same place, so this one has to go first.
        Panel->Free();
    }
}

// Loading a form hands its font to every label again and again; a label measures its caption
// only when the text or the font really changed.
TEST_F(UiStdCtrlsTest, LabelMeasuresItsCaptionOnlyWhenTextOrFontChanged) {
    auto* Label = Put<TLabel>(10, 10, 10, 10, u"Name:");
    Label->SetLayout(tlCenter);
    ShowForm();
    // Records the label's canvas calls while the step runs and its messages are handled, then
    // counts the DrawText calls whose last argument, the flags, has DT_CALCRECT. Calls that really
    // paint text lack that flag and are not counted.
    auto Measurements = [&](const std::function<void()>& Step) {
        Label->Canvas()->StartRecording();
        Step();
        Application()->ProcessMessages();
        int N = 0;
        for (const TCanvasCall& Call : Label->Canvas()->StopRecording()) {
            N += Call.Name == u"DrawText" && (Call.Args.back() & DT_CALCRECT) ? 1 : 0;
        }
        return N;
    };
    struct StepCase {
        std::function<void()> Step;
        int Expected;
        const char* What;
    };
    // The steps build on each other. "Name:" is still the caption when it is set again, and the
    // bold font is measured with the longer caption set just before it.
    const StepCase Steps[] = {
        {[&] { Form->Font()->Assign(Form->Font()); }, 0, "the same font handed down"},
        {[&] { Label->Invalidate(); }, 0, "a repaint"},
        {[&] { Label->SetCaption(u"Name:"); }, 0, "the same caption"},
        {[&] { Label->SetCaption(u"Telephone name:"); }, 1, "a new caption"},
        {[&] { Form->Font()->SetStyle({fsBold}); }, 1, "a bold font"},
    };
    const int Before = Label->Width();
    for (const StepCase& Case : Steps) {
        SCOPED_TRACE(Case.What);
        EXPECT_EQ(Measurements(Case.Step), Case.Expected);
    }
    EXPECT_GT(Label->Width(), Before);
}

TEST_F(UiStdCtrlsTest, SplitterDragResizesItsNeighbourWithinMinSize) {
    auto* Left = Put<TPanel>(0, 0, 100, 200);
    Left->SetAlign(alLeft);
    auto* Split = Put<TSplitter>(100, 0, 4, 200);
    Split->SetAlign(alLeft);
    auto* Rest = Put<TPanel>(104, 0, 196, 200);
    Rest->SetAlign(alClient);
    Split->SetResizeStyle(rsUpdate);
    ShowForm();
    // The drags below are computed from this start: the left panel fills 0 to 99, the splitter 100
    // to 103 and the rest the remaining 196 pixels.
    ASSERT_EQ(Split->Left(), 100);
    struct Case {
        int Delta;
        int Expected;
        const char* What;
    };
    // The form is 300 wide: the neighbour may grow to 300 - 4 (splitter) - 30 (MinSize) = 266.
    const Case Cases[] = {
        {40, 140, "a drag to the right widens it"},
        {-100, 40, "a drag to the left narrows it"},
        {-100, 30, "never below MinSize"},
        {500, 266, "the other side keeps MinSize"},
    };
    int Moved = 0;
    Split->OnMoved = [&](TObject*) { ++Moved; };
    // Each drag is one burst of input: the moves find the capture the press took.
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        // The splitter moved with the previous drag, so its screen position has to be asked for
        // again each time.
        const TPoint Start = Split->ClientToScreen({1, 50});
        const TPoint End{Start.X + C.Delta, Start.Y};
        HeadlessBackend().MouseDown(Start);
        HeadlessBackend().MouseMove(End);
        HeadlessBackend().MouseUp(End);
        Application()->ProcessMessages();
        Clock.Advance(1000);
        EXPECT_EQ(Left->Width(), C.Expected);
        EXPECT_EQ(Split->Left(), C.Expected); // the splitter follows its neighbour
    }
    // OnMoved fires once per drag, also for the two drags that stop at a limit.
    EXPECT_EQ(Moved, 4);
}

TEST_F(UiStdCtrlsTest, SplitterCanResizeMayRefuse) {
    auto* Top = Put<TPanel>(0, 0, 300, 50);
    Top->SetAlign(alTop);
    auto* Split = New<TSplitter>(Form);
    Split->SetAlign(alTop);
    Split->SetBounds(0, 50, 300, 4);
    Split->SetParent(Form);
    // The panel starts 50 high. The first move asks for 50 + 20 = 70 and is accepted; the second
    // asks for 50 + 60 = 110 and is refused, so the height stays at the last accepted 70.
    Split->OnCanResize = [](TObject*, int& NewSize, bool& Accept) { Accept = NewSize <= 80; };
    ShowForm();
    const TPoint Start = Split->ClientToScreen({50, 1});
    HeadlessBackend().MouseMove(Start);
    HeadlessBackend().MouseDown(Start);
    HeadlessBackend().MouseMove({Start.X, Start.Y + 20});
    HeadlessBackend().MouseMove({Start.X, Start.Y + 60});
    HeadlessBackend().MouseUp({Start.X, Start.Y + 60});
    Application()->ProcessMessages();
    EXPECT_EQ(Top->Height(), 70);
}

TEST_F(UiStdCtrlsTest, ButtonsAnswerEnterEscapeAndSpace) {
    auto* Ok = Put<TButton>(10, 10, 75, 25, u"OK");
    Ok->SetDefault(true);
    Ok->SetModalResult(mrOk);
    auto* Cancel = Put<TButton>(90, 10, 75, 25, u"Cancel");
    Cancel->SetCancel(true);
    Cancel->SetModalResult(mrCancel);
    auto* Check = Put<TCheckBox>(10, 50, 100, 17, u"Check");
    struct Case {
        TWinControl* Focus;
        Word Key;
        TModalResult Expected;
        const char* What;
    };
    // The third case matters most: Ok is the default button, yet Enter gives mrCancel because the
    // focused button comes before the default one.
    const Case Cases[] = {
        {Check, VK_RETURN, mrOk, "Enter presses the default button"},
        {Check, VK_ESCAPE, mrCancel, "Escape presses the Cancel button"},
        {Cancel, VK_RETURN, mrCancel, "Enter presses the focused button"},
        {Ok, VK_SPACE, mrOk, "Space presses the focused button"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        // The form is shown anew for each case, so the focus is set from OnShow, when the modal
        // run has begun.
        Form->OnShow = [&](TObject*) { Form->SetActiveControl(C.Focus); };
        // ShowModal does not return until a button closes the form, so the key has to arrive from
        // inside its loop. The lambda refers to the loop variable and is replaced in the next
        // round.
        HeadlessBackend().OnWait = [&] { HeadlessBackend().KeyStroke(C.Key); };
        EXPECT_EQ(Form->ShowModal(), C.Expected);
    }
    EXPECT_FALSE(Check->Checked()); // Enter and Escape on a check box go to the buttons
}

TEST_F(UiStdCtrlsTest, CheckBoxCyclesThroughGrayedAndRadioButtonsExcludeEachOther) {
    auto* Check = Put<TCheckBox>(10, 10, 100, 17, u"Check");
    Check->SetAllowGrayed(true);
    auto* R1 = Put<TRadioButton>(10, 40, 100, 17, u"One");
    auto* R2 = Put<TRadioButton>(10, 60, 100, 17, u"Two");
    ShowForm();
    // The box starts unchecked, so three clicks go once round the cycle and end where they began.
    const TCheckBoxState Expected[] = {cbGrayed, cbChecked, cbUnchecked};
    for (TCheckBoxState State : Expected) {
        ClickAt(Check, 5, 8);
        EXPECT_EQ(Check->State(), State);
    }
    ClickAt(R1, 5, 8);
    // R1 was checked by the click before, so finding it unchecked afterwards shows that R2
    // released it.
    ClickAt(R2, 5, 8);
    EXPECT_FALSE(R1->Checked());
    EXPECT_TRUE(R2->Checked());
}

// A check box that logs the notifications its clicks produce.
class TLoggingCheckBox : public TCheckBox {
public:
    std::vector<Word> Commands;

protected:
    // The high word of the command message's wParam is the notification code. The inherited
    // handler must still run, since it does the toggling that the test checks.
    void CNCommand(TMessage& Message) override {
        Commands.push_back(Message.WParamHi());
        TCheckBox::CNCommand(Message);
    }
};

TEST_F(UiStdCtrlsTest, CheckBoxAnswersButtonMessagesAndTogglesOnTheReflectedClick) {
    auto* Check = Put<TLoggingCheckBox>(10, 10, 100, 17, u"Check");
    int Clicks = 0;
    Check->OnClick = [&](TObject*) { ++Clicks; };
    ShowForm();
    const HWND Wnd = Check->Handle();
    EXPECT_EQ(SendMessage(Wnd, BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_UNCHECKED));
    // BM_SETCHECK sets the window's state without a click.
    SendMessage(Wnd, BM_SETCHECK, BST_INDETERMINATE, 0);
    EXPECT_EQ(Check->State(), cbGrayed);
    EXPECT_EQ(SendMessage(Wnd, BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_INDETERMINATE));
    EXPECT_EQ(Clicks, 0);

    // The click starts from the grayed state that BM_SETCHECK left, and must give one
    // notification, one OnClick and the checked state.
    ClickAt(Check, 5, 8);
    ASSERT_EQ(Check->Commands.size(), 1u);
    EXPECT_EQ(Check->Commands[0], BN_CLICKED);
    EXPECT_EQ(Check->State(), cbChecked);
    EXPECT_EQ(Clicks, 1);
    EXPECT_EQ(SendMessage(Wnd, BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_CHECKED));
    Check->Toggle();
    EXPECT_EQ(Check->State(), cbUnchecked);
}

TEST_F(UiStdCtrlsTest, WordWrapBreaksTheCheckBoxCaptionOverLines) {
    auto* Check = Put<TCheckBox>(10, 10, 80, 60, u"a caption long enough to wrap");
    Check->SetColor(clWhite);
    Check->Font()->SetColor(clBlack);
    ShowForm();
    // Rows of the client area that hold caption ink.
    auto InkRows = [&]() {
        const TWindowImage Image = GetWindowImage(Check->Handle());
        int Rows = 0;
        for (int Y = 0; Y < Image.Height; ++Y) {
            // Starting at column 20 leaves out the box itself, whose rows would otherwise count as
            // caption ink.
            for (int X = 20; X < Image.Width; ++X) {
                if (Image.PixelColor(X, Y) != static_cast<Integer>(ColorToRGB(clWhite))) {
                    ++Rows;
                    break;
                }
            }
        }
        return Rows;
    };
    const int SingleLine = InkRows();
    Check->SetWordWrap(true);
    Application()->ProcessMessages();
    // More than twice the rows of the unwrapped caption means that the text went on past a second
    // line.
    EXPECT_GT(InkRows(), 2 * SingleLine);
}

} // namespace
} // namespace kx
