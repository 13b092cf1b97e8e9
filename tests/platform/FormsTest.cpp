// Tests of forms and the application: the modal loop, the error box, client sizes, hints and timers.
#include "platform/ui/Forms.h"

#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/classes/Strings.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Unicode.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/PlatformInit.h"
#include "platform/ui/StdEdit.h"
#include "platform/ui/Timer.h"
#include "tests/support/CaughtAssertions.h"

#include <gtest/gtest.h>

namespace kx {
namespace {

// A button-like control that sets its form's modal result when clicked.
class TResultButton : public TCustomControl {
public:
    TModalResult Result = mrOk;

protected:
    void Click() override {
        TCustomControl::Click();
        GetParentForm(this)->SetModalResult(Result);
    }
};

class FormsTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitPlatform();
        SetErrorBoxHook([this](const String& Title, const String& Text) { Errors.push_back(Text); });
        Form = New<TForm>(nullptr);
        Form->SetFormBorderStyle(bsDialog);
        Form->SetBounds(0, 0, 200, 120);
        Form->SetPosition(poScreenCenter);
        Button = New<TResultButton>(Form);
        Button->SetBounds(10, 10, 60, 25);
        Button->SetParent(Form);
    }
    void TearDown() override {
        Form->Free();
        HeadlessBackend().OnWait = nullptr;
        SetErrorBoxHook(nullptr);
        Application()->ResetTerminated();
    }

    TVirtualClockScope Clock;
    std::vector<String> Errors;
    TForm* Form = nullptr;
    TResultButton* Button = nullptr;
};

TEST_F(FormsTest, ShowModalReturnsTheResultAControlSets) {
    auto* Other = New<TForm>(nullptr);
    Other->Show();
    bool OtherDisabledMeanwhile = false;
    HeadlessBackend().OnWait = [&] {
        OtherDisabledMeanwhile = !IsWindowEnabled(Other->Handle());
        HeadlessBackend().ClickWindow(Button->Handle(), {5, 5});
    };
    Button->Result = mrYes;
    EXPECT_EQ(Form->ShowModal(), mrYes);
    EXPECT_TRUE(OtherDisabledMeanwhile);
    EXPECT_TRUE(IsWindowEnabled(Other->Handle()));
    EXPECT_FALSE(Form->Visible());
    // The form was centred in the work area when it was shown.
    EXPECT_EQ(Form->Left(), (1280 - 200) / 2);
    Other->Free();
}

TEST_F(FormsTest, CloseQueryCanKeepAModalFormOpen) {
    int Asked = 0;
    Form->OnCloseQuery = [&](TObject*, bool& CanClose) { CanClose = ++Asked > 1; };
    HeadlessBackend().OnWait = [&] { HeadlessBackend().ClickWindow(Button->Handle(), {5, 5}); };
    EXPECT_EQ(Form->ShowModal(), mrOk);
    EXPECT_EQ(Asked, 2); // the first click was refused
}

TEST_F(FormsTest, ShowModalOnAVisibleFormIsRefused) {
    Form->Show();
    EXPECT_THROW(Form->ShowModal(), EInvalidOperation);
}

TEST_F(FormsTest, ExceptionInAHandlerReachesTheErrorBoxAndTheLoopGoesOn) {
    Button->OnMouseDown = [](TObject*, TMouseButton, TShiftState, int, int) {
        throw EConvertError(u"'abc' is not a valid integer value");
    };
    int Presses = 0;
    HeadlessBackend().OnWait = [&] {
        ++Presses;
        if (Presses == 2) {
            Button->OnMouseDown = nullptr;
        }
        HeadlessBackend().ClickWindow(Button->Handle(), {5, 5});
        Clock.Advance(1000); // no double click
    };
    EXPECT_EQ(Form->ShowModal(), mrOk);
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_EQ(Errors[0], u"'abc' is not a valid integer value.");
}

// A failed assertion once aborted the process and took the editor's unsaved work with it. It
// throws now: the error box shows the rule and its place, and the loop goes on.
TEST_F(FormsTest, AFailedAssertionInAHandlerReachesTheErrorBoxAndTheLoopGoesOn) {
    const test::TExpectCaughtAssertions Caught;
    Button->OnMouseDown = [](TObject*, TMouseButton, TShiftState, int, int) {
        TOwnedPtr<TStringList> List(New<TStringList>());
        List->EndUpdate(); // without BeginUpdate: the list's own check fails
    };
    int Presses = 0;
    HeadlessBackend().OnWait = [&] {
        ++Presses;
        if (Presses == 2) {
            Button->OnMouseDown = nullptr;
        }
        HeadlessBackend().ClickWindow(Button->Handle(), {5, 5});
        Clock.Advance(1000); // no double click
    };
    EXPECT_EQ(Form->ShowModal(), mrOk) << "the second click still closes the form";
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_EQ(Errors[0].rfind(u"EndUpdate without BeginUpdate (classes/Strings.cpp, line ", 0), 0u)
        << Utf16ToUtf8(Errors[0]);
    ASSERT_EQ(Caught.Messages().size(), 1u);
    EXPECT_EQ(Caught.Messages()[0], Errors[0]);
}

TEST_F(FormsTest, AbortIsSilent) {
    Button->OnMouseDown = [](TObject*, TMouseButton, TShiftState, int, int) { Abort(); };
    HeadlessBackend().OnWait = [&] { HeadlessBackend().ClickWindow(Button->Handle(), {5, 5}); };
    EXPECT_EQ(Form->ShowModal(), mrOk);
    EXPECT_TRUE(Errors.empty());
}

// Without an error-box hook the application shows the error the way the platform does: a message
// box with the application's title, an OK button and the error icon; it used to go to stderr only.
TEST_F(FormsTest, UnhookedErrorBoxIsAnErrorMessageBox) {
    SetErrorBoxHook(nullptr);
    struct TShown {
        String Text, Caption;
        UINT Flags;
    };
    std::vector<TShown> Shown;
    const TMessageBoxHook OldBoxHook = SetMessageBoxHook([&](const String& Text, const String& Caption, UINT Flags) {
        Shown.push_back({Text, Caption, Flags});
        return IDOK;
    });
    const String OldTitle = Application()->Title();
    Application()->SetTitle(u"Kestrix");
    Button->OnMouseDown = [](TObject*, TMouseButton, TShiftState, int, int) { Abort(); };
    HeadlessBackend().OnWait = [&] {
        HeadlessBackend().ClickWindow(Button->Handle(), {5, 5});
        Clock.Advance(1000);
        Button->OnMouseDown = [](TObject*, TMouseButton, TShiftState, int, int) {
            throw EConvertError(u"'abc' is not a valid integer value");
        };
    };
    const TModalResult Result = Form->ShowModal();
    SetMessageBoxHook(OldBoxHook);
    Application()->SetTitle(OldTitle);
    EXPECT_EQ(Result, mrOk);
    ASSERT_EQ(Shown.size(), 1u) << "the aborted click shows nothing, the failed one a box";
    EXPECT_EQ(Shown[0].Text, u"'abc' is not a valid integer value.");
    EXPECT_EQ(Shown[0].Caption, u"Kestrix");
    EXPECT_EQ(Shown[0].Flags, MB_OK | MB_ICONERROR);
}

// With no hook at all the headless box has nobody to answer it; the error must neither hang the
// test nor escape from the error handling.
TEST_F(FormsTest, UnhookedErrorBoxWithNobodyToAnswerDoesNotBlock) {
    SetErrorBoxHook(nullptr);
    EXPECT_NO_THROW(Application()->ShowException(u"Nobody reads this"));
}

// A focused edit's caret blinks on a timer, and the headless wait used to count it: a modal form
// with nothing to answer it then advanced the clock blink by blink for ever. The blink is cosmetic,
// so the wait now reports that no input can come; a working timer still ends the wait.
TEST_F(FormsTest, AModalFormNobodyAnswersRaisesInsteadOfWaitingOnACaret) {
    auto* Edit = New<TEdit>(Form);
    Edit->SetBounds(10, 50, 100, 21);
    Edit->SetParent(Form);
    bool Focused = false;
    Form->OnActivate = [&](TObject*) {
        Edit->SetFocus(); // its caret starts blinking
        Focused = GetFocus() == Edit->Handle();
    };
    EXPECT_THROW(Form->ShowModal(), EInvalidOperation);
    EXPECT_TRUE(Focused);
    EXPECT_FALSE(Form->Visible());

    auto* Closer = New<TTimer>(Form);
    Closer->SetInterval(2000);
    Closer->SetOnTimer([&](TObject*) {
        Closer->SetEnabled(false);
        Form->SetModalResult(mrCancel);
    });
    EXPECT_EQ(Form->ShowModal(), mrCancel);
}

// A client size set before the window exists used to be taken as the whole window, so the frame
// (8 x 27 px for a sizeable form) came off the client area once the window was made.
struct ClientSizeCase {
    TFormBorderStyle Border;
    int FrameX, FrameY; // the window manager's frame metrics: sizing 4, dialog 3, border 1, caption 19 or 15
    const char* What;
};

constexpr ClientSizeCase ClientSizeCases[] = {
    {bsSizeable, 8, 27, "sizeable"},
    {bsSingle, 6, 25, "single"},
    {bsDialog, 6, 25, "dialog"},
    {bsToolWindow, 6, 21, "tool window"},
    {bsSizeToolWin, 8, 23, "sizeable tool window"},
    {bsNone, 0, 0, "none"},
};

TEST_F(FormsTest, ClientSizeSetBeforeTheWindowExistsSurvivesIt) {
    for (const ClientSizeCase& Case : ClientSizeCases) {
        SCOPED_TRACE(Case.What);
        TForm* F = New<TForm>(nullptr);
        F->SetFormBorderStyle(Case.Border);
        F->SetBounds(10, 10, 300, 200);
        F->SetClientWidth(250);
        F->SetClientHeight(150);
        ASSERT_FALSE(F->HandleAllocated());
        EXPECT_EQ(F->Width(), 250 + Case.FrameX);
        EXPECT_EQ(F->Height(), 150 + Case.FrameY);
        F->HandleNeeded();
        EXPECT_EQ(F->Width(), 250 + Case.FrameX);
        EXPECT_EQ(F->Height(), 150 + Case.FrameY);
        EXPECT_EQ(F->ClientWidth(), 250);
        EXPECT_EQ(F->ClientHeight(), 150);
        F->Free();
    }
}

// A child's frame is its border: the sunken edge or the flat line it will get.
TEST_F(FormsTest, ChildClientRectBeforeItsWindowAgreesWithTheWindow) {
    struct ChildCase {
        TBorderStyle Border;
        bool Ctl3D;
        int Edge;
        const char* What;
    };
    constexpr ChildCase Cases[] = {
        {bsNone, true, 0, "no border"}, {bsSingle, true, 2, "sunken edge"}, {bsSingle, false, 1, "flat border"}};
    for (const ChildCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        auto* Child = New<TCustomControl>(Form);
        Child->SetBorderStyle(Case.Border);
        Child->SetCtl3D(Case.Ctl3D);
        Child->SetBounds(0, 40, 100, 50);
        Child->SetParent(Form);
        ASSERT_FALSE(Child->HandleAllocated());
        EXPECT_EQ(Child->ClientRect(), Rect(0, 0, 100 - 2 * Case.Edge, 50 - 2 * Case.Edge));
        Child->HandleNeeded();
        EXPECT_EQ(Child->ClientRect(), Rect(0, 0, 100 - 2 * Case.Edge, 50 - 2 * Case.Edge));
        Child->Free();
    }
}

TEST_F(FormsTest, CloseHidesAndAskedActionsApply) {
    Form->Show();
    Application()->ProcessMessages();
    struct CloseCase {
        TCloseAction Action;
        bool VisibleAfter;
        const char* What;
    };
    const CloseCase Cases[] = {{caNone, true, "caNone keeps it"}, {caHide, false, "caHide hides it"}};
    for (const CloseCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        Form->Show();
        Form->OnClose = [&](TObject*, TCloseAction& Action) { Action = Case.Action; };
        SendMessage(Form->Handle(), WM_CLOSE, 0, 0);
        EXPECT_EQ(Form->Visible(), Case.VisibleAfter);
    }
}

TEST_F(FormsTest, TimerFiresOnTheVirtualClockThroughTheLoop) {
    auto* Timer = New<TTimer>(Form);
    int Ticks = 0;
    Timer->SetInterval(300);
    Timer->SetOnTimer([&](TObject*) { ++Ticks; });
    Clock.Advance(299);
    Application()->ProcessMessages();
    EXPECT_EQ(Ticks, 0);
    Clock.Advance(1);
    Application()->ProcessMessages();
    EXPECT_EQ(Ticks, 1);
    Timer->SetEnabled(false);
    Clock.Advance(600);
    Application()->ProcessMessages();
    EXPECT_EQ(Ticks, 1);
}

TEST_F(FormsTest, HintShowsAfterThePauseWithoutTakingTheFocus) {
    Button->SetHint(u"Open an existing file|long text");
    Button->SetShowHint(true);
    Form->Show();
    Application()->ProcessMessages();
    const HWND Focus = GetFocus();
    String Shown;
    HeadlessBackend().MoveToWindow(Button->Handle(), {5, 5});
    Application()->ProcessMessages();
    EXPECT_FALSE(Application()->HintWindow() && Application()->HintWindow()->HandleAllocated());
    Clock.Advance(500);
    Application()->ProcessMessages();
    THintWindow* Hint = Application()->HintWindow();
    ASSERT_NE(Hint, nullptr);
    ASSERT_TRUE(Hint->HandleAllocated());
    EXPECT_TRUE(IsWindowVisible(Hint->Handle()));
    EXPECT_EQ(Hint->Caption(), u"Open an existing file");
    EXPECT_EQ(GetFocus(), Focus);
    Clock.Advance(2500);
    Application()->ProcessMessages();
    EXPECT_FALSE(Hint->HandleAllocated());
}

// A hint rectangle past an edge of a monitor's work area is moved back inside that work area: two
// monitors side by side, each with a task bar along its bottom, and a 200 x 40 hint.
TEST_F(FormsTest, AHintPastAMonitorsEdgeIsMovedInsideItsWorkArea) {
    const std::vector<TMonitorInfo> Saved = GetMonitors();
    SetMonitors({{Rect(0, 0, 1024, 768), Rect(0, 0, 1024, 738), true},
                 {Rect(1024, 0, 2304, 1024), Rect(1024, 0, 2304, 994), false}});
    const struct {
        const char* What;
        TRect Asked;
        TPoint Shown;
    } Cases[] = {
        {"inside the first", Bounds(100, 100, 200, 40), {100, 100}},
        {"past the first's right edge, mostly on it", Bounds(900, 100, 200, 40), {824, 100}},
        {"past the first's left edge", Bounds(-50, 100, 200, 40), {0, 100}},
        {"past the first's top edge", Bounds(100, -10, 200, 40), {100, 0}},
        {"onto the first's task bar", Bounds(100, 720, 200, 40), {100, 698}},
        {"past the second's right edge", Bounds(2200, 500, 200, 40), {2104, 500}},
        {"past the second's right and bottom edges", Bounds(2250, 990, 200, 40), {2104, 954}},
        {"past the second's left edge, mostly on it", Bounds(980, 500, 200, 40), {1024, 500}},
        {"off every monitor: the nearest", Bounds(3000, 100, 200, 40), {2104, 100}},
        {"wider than the first's work area: from its left", Bounds(100, 100, 1100, 40), {0, 100}},
    };
    THintWindow* Hint = New<THintWindow>(nullptr);
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        Hint->ActivateHint(Case.Asked, u"hint");
        TRect Shown;
        GetWindowRect(Hint->Handle(), Shown);
        EXPECT_EQ(Shown.TopLeft(), Case.Shown);
        EXPECT_EQ(Shown.Width(), Case.Asked.Width());
        EXPECT_EQ(Shown.Height(), Case.Asked.Height());
    }
    Hint->Free();
    SetMonitors(Saved);
}

// A form that limits its size as the editor's main window does.
class TLimitedForm : public TForm {
public:
    TPoint MinSize{300, 200};
    TPoint MaxSize{800, 600};

protected:
    void Dispatch(TMessage& Message) override {
        TForm::Dispatch(Message);
        if (Message.Msg == WM_GETMINMAXINFO) {
            auto* Info = reinterpret_cast<TMinMaxInfo*>(Message.LParam);
            Info->MinTrackSize = MinSize;
            Info->MaxTrackSize = MaxSize;
        }
    }
};

// Regression: a size outside the limits a sizable window answers (WM_GETMINMAXINFO) was taken as
// asked, so the controls were laid out for it while a desktop holding the limits showed the window
// at its minimum: a grey band beside them and right-anchored controls in its middle. The window now
// gets the size within its limits, whoever asks, and its controls are laid out for that size.
TEST_F(FormsTest, ASizeOutsideTheWindowsLimitsIsKeptToThemAndLaidOutForThem) {
    TLimitedForm* Limited = New<TLimitedForm>(nullptr);
    Limited->SetBounds(10, 10, 400, 300);
    TCustomControl* Right = New<TCustomControl>(Limited);
    Right->SetParent(Limited);
    Right->SetBounds(Limited->ClientWidth() - 60, 5, 50, 20);
    Right->SetAnchors(TAnchors{akTop, akRight});
    TCustomControl* Filling = New<TCustomControl>(Limited);
    Filling->SetParent(Limited);
    Filling->SetAlign(alBottom);
    Filling->SetHeight(40);
    Limited->Show();
    Application()->ProcessMessages();
    const struct {
        const char* What;
        int Width, Height;
        bool ByTheDesktop; // asked through the window manager's call, as a backend does
        int KeptWidth, KeptHeight;
    } Cases[] = {
        {"below the minimum", 150, 100, false, 300, 200},
        {"below the minimum, from the desktop", 120, 90, true, 300, 200},
        {"above the maximum", 1000, 700, false, 800, 600},
        {"narrower only", 250, 400, true, 300, 400},
        {"within the limits", 500, 350, false, 500, 350},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        if (Case.ByTheDesktop) {
            SetWindowPos(Limited->Handle(), 0, 10, 10, Case.Width, Case.Height, SWP_NOZORDER | SWP_NOACTIVATE);
        } else {
            Limited->SetBounds(10, 10, Case.Width, Case.Height);
        }
        Application()->ProcessMessages();
        TRect Window;
        GetWindowRect(Limited->Handle(), Window);
        EXPECT_EQ(Window.Width(), Case.KeptWidth);
        EXPECT_EQ(Window.Height(), Case.KeptHeight);
        EXPECT_EQ(Limited->Width(), Case.KeptWidth);
        EXPECT_EQ(Limited->Height(), Case.KeptHeight);
        EXPECT_EQ(Right->Left() + Right->Width(), Limited->ClientWidth() - 10);
        EXPECT_EQ(Filling->Width(), Limited->ClientWidth());
        EXPECT_EQ(Filling->Top() + Filling->Height(), Limited->ClientHeight());
    }
    Limited->Free();
}

TEST_F(FormsTest, ClipboardKeepsSeveralFormatsSetBetweenOpenAndClose) {
    const UINT Custom = RegisterClipboardFormat(u"Kestrix Rows");
    EXPECT_GE(Custom, 0xC000u);
    EXPECT_EQ(RegisterClipboardFormat(u"KESTRIX ROWS"), Custom);
    TClipboard* C = Clipboard();
    C->Open();
    C->SetAsText(u"Телефон");
    C->SetAsData(Custom, {1, 2, 3});
    C->Close();
    EXPECT_TRUE(C->HasFormat(CF_UNICODETEXT));
    EXPECT_TRUE(C->HasFormat(CF_TEXT));
    EXPECT_EQ(C->AsData(Custom), (TBytes{1, 2, 3}));
    EXPECT_EQ(C->AsText(), u"Телефон");
    C->SetAsText(u"x"); // outside Open/Close: replaces everything
    EXPECT_FALSE(C->HasFormat(Custom));
    EXPECT_EQ(C->AsData(CF_TEXT), (TBytes{'x', 0}));
}

// A text block ends at its first zero for every program reading it: a NUL inside the text is put
// as a blank, so what follows it is read too, in both text forms.
TEST_F(FormsTest, ClipboardTextWithANulInsideIsReadWhole) {
    TClipboard* C = Clipboard();
    C->SetAsText(std::u16string(u"nul\0inside\r\nnext", 16));
    EXPECT_EQ(C->AsText(), u"nul inside\r\nnext");
    EXPECT_EQ(C->AsData(CF_TEXT), TextClipboardBlock(u"nul inside\r\nnext", CF_TEXT));
    EXPECT_EQ(C->AsData(CF_UNICODETEXT), TextClipboardBlock(u"nul inside\r\nnext", CF_UNICODETEXT));
    const TBytes Unicode = C->AsData(CF_UNICODETEXT);
    ASSERT_EQ(Unicode.size(), 34u);
    EXPECT_EQ(Unicode[6], ' ');
    EXPECT_EQ(Unicode[7], 0);
}

TEST_F(FormsTest, ClipboardDesktopRenderingsGoWithTheirFormatsBlock) {
    const UINT Csv = RegisterClipboardFormat(u"Kestrix Csv");
    const UINT Other = RegisterClipboardFormat(u"Kestrix Other");
    const TBytes Utf8{0xCE, 0xB1};
    TClipboard* C = Clipboard();
    C->Open();
    C->SetAsData(Csv, {'?', 0});
    C->SetDesktopRendering(Csv, "text/csv", Utf8);
    C->SetDesktopRendering(Other, "text/plain", {1}); // no block of that format: nothing kept
    C->SetAsData(Other, {2});
    C->Close();
    EXPECT_EQ(C->FormatCount(), 2) << "a rendering is not a format";
    EXPECT_EQ(C->DesktopRendering(Csv, "text/csv"), Utf8);
    EXPECT_TRUE(C->DesktopRendering(Csv, "application/csv").empty());
    EXPECT_TRUE(C->DesktopRendering(Other, "text/plain").empty());

    C->SetAsData(Other, {3}); // outside Open/Close: replaces everything
    EXPECT_TRUE(C->DesktopRendering(Csv, "text/csv").empty());
    C->Open();
    C->SetAsData(Csv, {'a', 0});
    C->SetDesktopRendering(Csv, "text/csv", {'a'});
    C->SetAsData(Csv, {'b', 0});
    C->Close();
    EXPECT_TRUE(C->DesktopRendering(Csv, "text/csv").empty()) << "a new block drops the old block's renderings";
    C->Open();
    C->SetDesktopRendering(Csv, "text/csv", {'b'});
    C->Close();
    EXPECT_EQ(C->AsData(Csv), (TBytes{'b', 0})) << "setting a rendering changes no block";
    C->Clear();
    EXPECT_TRUE(C->DesktopRendering(Csv, "text/csv").empty());
}

TEST_F(FormsTest, WindowStateFollowsTheStateABackendPutsIntoTheStyle) {
    Form->Show();
    Application()->ProcessMessages();
    const HWND Wnd = Form->Handle();
    const NativeInt Plain = GetWindowLong(Wnd, GWL_STYLE);
    struct Case {
        Cardinal Bits;
        TWindowState State;
    };
    const Case Cases[] = {{WS_MAXIMIZE, wsMaximized}, {WS_MINIMIZE, wsMinimized}, {0, wsNormal}};
    int Width = 200;
    for (const Case& C : Cases) {
        SetWindowLong(Wnd, GWL_STYLE, Plain | C.Bits);
        // Any size change afterwards reports the state in its size kind.
        SetWindowPos(Wnd, 0, 0, 0, ++Width, 120, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        EXPECT_EQ(Form->WindowState(), C.State);
    }
}

// A control whose exit takes the focus back (a box refusing to be left) made the form send an exit
// to the control the focus was going to, which was never entered; two such controls sent each other
// exits until the stack ran out. Only the control that was entered is exited, and an exit that is
// running is never started again, whatever the exit does.
TEST_F(FormsTest, AnExitThatMovesTheFocusNeverExitsAControlThatWasNotEntered) {
    enum class TOnExit { TakeBack, TakeBackAndRaise, MoveToThird };
    const struct {
        TOnExit Action;
        std::vector<String> Log;
        int Focused;
        const char* What;
    } Cases[] = {
        {TOnExit::TakeBack, {u"exit 0"}, 0, "taken back"},
        {TOnExit::TakeBackAndRaise, {u"exit 0"}, 0, "taken back with an error"},
        {TOnExit::MoveToThird, {u"exit 0", u"enter 2"}, 2, "moved on to a third control"},
    };
    Form->SetBounds(0, 0, 300, 200);
    Form->Show();
    TEdit* Edits[3] = {};
    std::vector<String> Log;
    TOnExit Action = TOnExit::TakeBack;
    int Exits = 0;
    bool Stubborn = false;
    for (int I = 0; I < 3; ++I) {
        TEdit* Edit = New<TEdit>(Form);
        Edit->SetBounds(10, 40 + I * 30, 100, 21);
        Edit->SetParent(Form);
        Edit->OnEnter = [&Log, I](TObject*) { Log.push_back(u"enter " + IntToStr(I)); };
        Edit->OnExit = [&, I](TObject*) {
            Log.push_back(u"exit " + IntToStr(I));
            if (!Stubborn || ++Exits > 20) { // the bound only keeps a recursion from ending the run
                return;
            }
            if (Action == TOnExit::MoveToThird) {
                Edits[2]->SetFocus();
                return;
            }
            Edits[I]->SetFocus();
            if (Action == TOnExit::TakeBackAndRaise) {
                throw EInvalidOperation(u"stay");
            }
        };
        Edits[I] = Edit;
    }
    Application()->ProcessMessages();
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.What);
        Stubborn = false;
        Edits[0]->SetFocus();
        Application()->ProcessMessages();
        ASSERT_EQ(Form->FocusedControl(), Edits[0]);
        Log.clear();
        Exits = 0;
        Action = C.Action;
        Stubborn = true;
        try {
            Edits[1]->SetFocus();
        } catch (const EInvalidOperation& E) {
            EXPECT_EQ(C.Action, TOnExit::TakeBackAndRaise) << Utf16ToUtf8(E.Message());
        }
        Application()->ProcessMessages();
        Stubborn = false;
        EXPECT_EQ(Log, C.Log);
        EXPECT_EQ(Form->FocusedControl(), Edits[C.Focused]);
        EXPECT_EQ(GetFocus(), Edits[C.Focused]->Handle());
    }
}

} // namespace
} // namespace kx
