// Application.cpp: TApplication (message loop, exceptions, hints) and the unit's start-up.
#include "platform/ui/Forms.h"

#include "platform/ui/Dialogs.h"

#include "platform/classes/Strings.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/Unicode.h"

#include <cstdio>
#include <exception>
#include <utility>

namespace kx {

namespace {

TApplication* GApplication = nullptr;
TScreen* GScreen = nullptr;
TErrorBoxHook GErrorBoxHook;

// The pause timer also times ReshowTimeout: both end in asking the control again.
constexpr NativeUInt HintPauseTimer = 1;
constexpr NativeUInt HintHideTimer = 2;
// A pause of 0: the control is asked once the mouse move that started it has been handled (the
// control may track the mouse in that move), not in the middle of it.
constexpr UINT HintShowNow = WM_USER + 1;

// Cuts at the first bar: "Open|Opens a file" gives "Open", and "|Opens a file" gives an empty
// string, for which ActivateHint shows nothing unless the control fills in a text.
String ShortHint(const String& Hint) {
    const auto Bar = Hint.find(u'|');
    return Bar == String::npos ? Hint : Hint.substr(0, Bar);
}

bool IsMouseMsg(UINT Msg) {
    return (Msg >= WM_MOUSEFIRST && Msg <= WM_MOUSELAST) || Msg == WM_MOUSELEAVE || Msg == WM_NCMOUSEMOVE;
}

// A clean-up's exception raised while another one unwinds goes to the error handler at once: the
// one unwinding reaches the message loop on its own.
void HandleCleanupException(std::exception_ptr E) {
    try {
        // HandleException works on the exception being handled, so E has to be thrown again and
        // caught here first. Without an application it goes on to the caller.
        std::rethrow_exception(E);
    } catch (...) {
        if (!GApplication) {
            throw;
        }
        GApplication->HandleException(GApplication);
    }
}

TControl* HintControlFor(TControl* Control) {
    while (Control && !Control->ShowHint()) {
        Control = Control->Parent();
    }
    return Control;
}

} // namespace

void SetErrorBoxHook(TErrorBoxHook Hook) {
    GErrorBoxHook = std::move(Hook);
}

TApplication* Application() {
    return GApplication;
}
TScreen* Screen() {
    return GScreen;
}

const TClassRef& TApplication::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TApplication>(u"TApplication", &TComponent::StaticClass());
    return Ref;
}

void TApplication::Create(TComponent* AOwner) {
    TComponent::Create(AOwner);
    TCreateWindowParams P;
    P.Caption = u"Application";
    P.Style = WS_POPUP;
    // This window receives the hint timers and the posted HintShowNow. The lambda keeps a bare
    // this, so Destroy must destroy the window before the object goes.
    P.WndProc = [this](HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) { return WndProc(Wnd, Msg, WParam, LParam); };
    FHandle = CreateWindowEx(P);
}

void TApplication::Destroy() {
    // Stops the timers while FHandle is still valid. The application owns the hint window, which
    // goes with DestroyComponents, so the pointer is dropped right after.
    CancelHint();
    Destroying();
    DestroyComponents();
    FHintWindow = nullptr;
    FMainForm = nullptr;
    DestroyWindow(FHandle);
    FHandle = 0;
    TComponent::Destroy();
}

void TApplication::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation != opRemove) {
        return;
    }
    if (AComponent == FMainForm) {
        FMainForm = nullptr;
    }
    if (AComponent == FHintWindow) {
        FHintWindow = nullptr;
    }
}

LRESULT TApplication::WndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (Msg != WM_TIMER && Msg != HintShowNow) {
        return DefWindowProc(Wnd, Msg, WParam, LParam);
    }
    try {
        // A posted show outlived by a cancel or a newer pause is stale.
        const bool ShowNow = Msg == HintShowNow && std::exchange(FHintShowPosted, false);
        if (ShowNow || (Msg == WM_TIMER && WParam == HintPauseTimer)) {
            TPoint P;
            GetCursorPos(P);
            ActivateHint(P);
        } else if (Msg == WM_TIMER && WParam == HintHideTimer) {
            // FHintControl and FHintAsked stay as they are, so mouse moves do not bring a
            // timed-out hint back until they leave its CursorRect or the control.
            HideHint();
        }
    } catch (...) {
        HandleException(this);
    }
    return 0;
}

void TApplication::Run() {
    if (FMainForm) {
        FMainForm->Show();
    }
    while (!FTerminated) {
        try {
            HandleMessage();
        } catch (...) {
            HandleException(this);
        }
    }
}

void TApplication::Terminate() {
    // Only asks for the end: FTerminated is set when ProcessMessage takes WM_QUIT from the queue,
    // so the handler that calls this runs to its end first.
    PostQuitMessage(0);
}

bool TApplication::IsKeyMsg(TMsg& Msg) {
    if (Msg.Message < WM_KEYFIRST || Msg.Message > WM_KEYLAST || !FindControl(Msg.Hwnd)) {
        return false;
    }
    // Offers the key to the control as a CN_ message before normal dispatch. A nonzero answer
    // means the control used it, and ProcessMessage then neither translates nor dispatches it.
    return SendMessage(Msg.Hwnd, CN_BASE + Msg.Message, Msg.WParam, Msg.LParam) != 0;
}

bool TApplication::ProcessMessage(TMsg& Msg) {
    if (!PeekMessage(Msg, 0, 0, 0, PM_REMOVE)) {
        return false;
    }
    if (Msg.Message == WM_QUIT) {
        // The flag, not the message, ends Run: a WM_QUIT taken by a nested ProcessMessages would
        // otherwise be lost to the outer loop. The result is true because a message was taken.
        FTerminated = true;
        return true;
    }
    bool Handled = false;
    if (OnMessage) {
        OnMessage(Msg, Handled);
    }
    if (Msg.Message == WM_KEYDOWN || Msg.Message == WM_SYSKEYDOWN || Msg.Message == WM_LBUTTONDOWN ||
        Msg.Message == WM_RBUTTONDOWN || Msg.Message == WM_MBUTTONDOWN || Msg.Message == WM_MOUSELEAVE) {
        // Comes before the dispatch and regardless of Handled, so a key or button press takes the
        // hint down before the control reacts.
        CancelHint();
    }
    if (!Handled && !IsKeyMsg(Msg)) {
        TranslateMessage(Msg);
        DispatchMessage(Msg);
    }
    if (IsMouseMsg(Msg.Message)) {
        TrackMouseControl();
    }
    return true;
}

void TApplication::HandleMessage() {
    TMsg Msg;
    if (!ProcessMessage(Msg)) {
        Idle(Msg);
    }
}

void TApplication::ProcessMessages() {
    TMsg Msg;
    while (ProcessMessage(Msg)) {
    }
}

void TApplication::Idle(const TMsg& Msg) {
    bool Done = true;
    try {
        if (OnIdle) {
            OnIdle(this, Done);
        }
    } catch (...) {
        HandleException(this);
    }
    // With Done left true the thread sleeps until the next message. An OnIdle that sets it to
    // false is called again as soon as the queue is empty, without a wait.
    if (Done) {
        WaitMessage();
    }
}

void TApplication::TrackMouseControl() {
    TPoint P;
    GetCursorPos(P);
    TControl* Target = FindDragTarget(P, true);
    TControl* Capture = GetCaptureControl();
    if (FMouseControl == Target) {
        return;
    }
    // While a control holds the capture, it alone hears of leaving and entering. With the capture
    // on A, a move from A to B sends A the leave and B nothing; moving back sends A the enter.
    // FMouseControl follows the mouse either way.
    if ((FMouseControl && !Capture) || (Capture && FMouseControl == Capture)) {
        FMouseControl->Perform(CM_MOUSELEAVE, 0, 0);
    }
    FMouseControl = Target;
    if ((FMouseControl && !Capture) || (Capture && FMouseControl == Capture)) {
        FMouseControl->Perform(CM_MOUSEENTER, 0, 0);
    }
}

// Clears the bare pointers to a dying control; otherwise the next mouse move or hint timer would
// call into freed memory.
void TApplication::ControlDestroyed(TControl* Control) {
    if (FMouseControl == Control) {
        FMouseControl = nullptr;
    }
    if (FHintControl == Control) {
        CancelHint();
    }
}

void TApplication::HandleException(TObject* Sender) {
    // A bare throw with no exception in flight calls std::terminate, so a call from outside a
    // catch block has to return here.
    if (!std::current_exception()) {
        return;
    }
    try {
        // Rethrows to sort by type; the first matching clause wins. EAbort ends silently.
        // OnException is offered only what the Exception clause catches: assertion failures and
        // standard exceptions go straight to ShowException.
        throw;
    } catch (const EAbort&) {
    } catch (const EAssertionFailed& E) {
        NotifyCaughtAssertion(E);
        ShowException(E.Message());
    } catch (const Exception& E) {
        if (OnException) {
            OnException(Sender, E);
        } else {
            ShowException(E.Message());
        }
    } catch (const std::exception& E) {
        ShowException(Utf8ToUtf16(E.what()));
    } catch (...) {
        ShowException(u"Unknown exception");
    }
}

void TApplication::ShowException(const String& Text) {
    String Msg = Text;
    // The platform's error box ends every sentence with a full stop.
    if (!Msg.empty() && Msg.back() > u'.') {
        Msg += u'.';
    }
    const String Title = FTitle.empty() ? String(u"Error") : FTitle;
    if (GErrorBoxHook) {
        GErrorBoxHook(Title, Msg);
        return;
    }
    try {
        MessageBox(Msg, Title, MB_OK | MB_ICONERROR);
    } catch (const Exception& E) {
        // The box could not be shown (headless with nothing to answer it): the error must still
        // not be lost, and an exception escaping here would leave the window procedure.
        std::fprintf(stderr, "%s: %s (%s)\n", Utf16ToUtf8(Title).c_str(), Utf16ToUtf8(Msg).c_str(),
                     Utf16ToUtf8(E.Message()).c_str());
    }
}

void TApplication::SetHint(const String& Value) {
    if (Value == FHint) {
        return;
    }
    FHint = Value;
    if (OnHint) {
        OnHint(this);
    }
}

void TApplication::HintMouseMessage(TControl* Control, TMessage& Message) {
    if (!FShowHint) {
        return;
    }
    TPoint P;
    GetCursorPos(P);
    TControl* Target = HintControlFor(FindDragTarget(P, true));
    if (Target && Target == FHintControl) {
        // The answer holds while the mouse stays in its CursorRect; out of it the control is asked
        // again after a pause of its own, so a grid gives each cell its own hint.
        if (!FHintAsked || PtInRect(FHintCursorRect, Target->ScreenToClient(P))) {
            return;
        }
        const bool WasShowing = FHintActive;
        // WasShowing must be read before HideHint clears FHintActive. The control gets it with
        // CM_HINTSHOWPAUSE and can choose a different pause when a hint was already up.
        HideHint();
        StartHintPause(WasShowing);
        return;
    }
    CancelHint();
    FHintControl = Target;
    // A control without a hint text of its own may still supply one in CM_HINTSHOW (an edit box's
    // tool tip of a text that does not fit), so every control that shows hints starts the pause.
    if (Target) {
        StartHintPause(false);
    }
}

void TApplication::StartHintPause(bool HintShowing) {
    // Needs FHintControl set. A running pause or a posted show is dropped first, so at most one
    // request is pending. With FHintAsked false, further moves within the control leave the new
    // pause running instead of restarting it.
    KillTimer(FHandle, HintPauseTimer);
    FHintShowPosted = false;
    FHintAsked = false;
    int Pause = FHintPause;
    FHintControl->Perform(CM_HINTSHOWPAUSE, HintShowing ? 1 : 0, reinterpret_cast<LPARAM>(&Pause));
    if (Pause > 0) {
        SetTimer(FHandle, HintPauseTimer, static_cast<UINT>(Pause));
        return;
    }
    FHintShowPosted = true;
    PostMessage(FHandle, HintShowNow, 0, 0);
}

void TApplication::ActivateHint(const TPoint& CursorPos) {
    KillTimer(FHandle, HintPauseTimer);
    FHintShowPosted = false;
    if (!FHintControl || !FHintControl->ShowHint()) {
        return;
    }
    THintInfo Info;
    Info.HintControl = FHintControl;
    Info.HintStr = ShortHint(FHintControl->Hint());
    // With the cursor at (300, 200) the hint goes to (300, 220), below the pointer. The values
    // filled in here are defaults, which the control can change through the pointer it gets with
    // CM_HINTSHOW.
    Info.HintPos = {CursorPos.X, CursorPos.Y + 20};
    Info.HintMaxWidth = GetSystemMetrics(SM_CXSCREEN);
    Info.HintColor = clInfoBk;
    Info.CursorRect = FHintControl->ClientRect();
    Info.CursorPos = FHintControl->ScreenToClient(CursorPos);
    Info.HideTimeout = FHintHidePause;
    const bool Refused = FHintControl->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&Info)) != 0;
    // Set for a refusal too: the answer holds within CursorRect, so HintMouseMessage does not ask
    // again with each move.
    FHintAsked = true;
    FHintCursorRect = Info.CursorRect;
    if (Refused || Info.HintStr.empty()) {
        HideHint();
        return;
    }
    UseHintWindowClass(Info.HintWindowClass ? *Info.HintWindowClass : THintWindow::StaticClass());
    TRect R = FHintWindow->CalcHintRect(Info.HintMaxWidth, Info.HintStr, Info.HintData);
    OffsetRect(R, Info.HintPos.X, Info.HintPos.Y);
    FHintWindow->SetColor(Info.HintColor);
    FHintWindow->ActivateHintData(R, Info.HintStr, Info.HintData);
    FHintActive = true;
    // A hide timer left from the hint shown before would cut the new one short. A HideTimeout of 0
    // or less starts no timer, and the hint stays until it is cancelled or replaced.
    KillTimer(FHandle, HintHideTimer);
    if (Info.HideTimeout > 0) {
        SetTimer(FHandle, HintHideTimer, static_cast<UINT>(Info.HideTimeout));
    }
    if (Info.ReshowTimeout > 0) {
        SetTimer(FHandle, HintPauseTimer, static_cast<UINT>(Info.ReshowTimeout));
    }
}

void TApplication::UseHintWindowClass(const TClassRef& Class) {
    // Compares the exact class, so a descendant's window is not reused for its ancestor. The new
    // instance is checked before the old window is freed, so a wrong class leaves the old one in
    // place.
    if (FHintWindow && &FHintWindow->ClassType() == &Class) {
        return;
    }
    auto* Window = dynamic_cast<THintWindow*>(Class.NewInstance());
    if (!Window) {
        throw EInvalidOperation(u"'" + Class.ClassName() + u"' is not a hint window class");
    }
    if (FHintWindow) {
        FHintWindow->Free();
    }
    FHintWindow = detail::Construct(Window, static_cast<TComponent*>(this));
}

void TApplication::HideHint() {
    KillTimer(FHandle, HintHideTimer);
    if (FHintWindow && FHintActive) {
        FHintWindow->ReleaseHandle();
    }
    FHintActive = false;
}

void TApplication::CancelHint() {
    KillTimer(FHandle, HintPauseTimer);
    HideHint();
    FHintControl = nullptr;
    FHintAsked = false;
    FHintShowPosted = false;
}

void InitFormsUnit() {
    if (GApplication) {
        return;
    }
    GApplication = New<TApplication>(nullptr);
    GScreen = New<TScreen>(nullptr);
    SetCleanupExceptionHook(HandleCleanupException);
}

void DoneFormsUnit() {
    if (!GApplication) {
        return;
    }
    // The hook goes first, so the teardown no longer reports through it. GApplication is cleared
    // only after Free, so code that runs during the teardown still finds the object through
    // Application().
    SetCleanupExceptionHook(nullptr);
    TApplication* App = GApplication;
    App->Free();
    GApplication = nullptr;
    GScreen->Free();
    GScreen = nullptr;
}

} // namespace kx
