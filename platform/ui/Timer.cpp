// Timer.cpp: TTimer.
#include "platform/ui/Timer.h"

#include "platform/ui/Forms.h"

#include "platform/rtl/Exceptions.h"

namespace kx {

// Runs platform timer 1 on a popup window that Create makes and Destroy removes. The setters store
// a value and call UpdateTimer, which kills the timer and starts it again if it may run. A
// WM_TIMER message arrives in WndProc, goes on to Timer and from there to the OnTimer handler.
const TClassRef& TTimer::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TTimer>(u"TTimer", &TComponent::StaticClass());
    return Ref;
}

void TTimer::Create(TComponent* AOwner) {
    TComponent::Create(AOwner);
    TCreateWindowParams P;
    P.Style = WS_POPUP;
    P.WndProc = [this](HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) { return WndProc(Wnd, Msg, WParam, LParam); };
    FWindow = CreateWindowEx(P);
}

void TTimer::Destroy() {
    // With FEnabled cleared, UpdateTimer kills the timer without restarting it, while the window
    // still exists.
    FEnabled = false;
    UpdateTimer();
    DestroyWindow(FWindow);
    FWindow = 0;
    TComponent::Destroy();
}

void TTimer::SetEnabled(bool Value) {
    if (Value == FEnabled) {
        return;
    }
    FEnabled = Value;
    UpdateTimer();
}

void TTimer::SetInterval(Cardinal Value) {
    if (Value == FInterval) {
        return;
    }
    FInterval = Value;
    UpdateTimer();
}

void TTimer::SetOnTimer(TNotifyEvent Value) {
    FOnTimer = std::move(Value);
    UpdateTimer();
}

void TTimer::UpdateTimer() {
    KillTimer(FWindow, 1);
    if (FEnabled && FInterval > 0 && FOnTimer && FWindow != 0) {
        if (SetTimer(FWindow, 1, FInterval) == 0) {
            throw EOSError(u"Not enough timers available");
        }
    }
}

void TTimer::Timer() {
    if (FOnTimer) {
        FOnTimer(this);
    }
}

LRESULT TTimer::WndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (Msg != WM_TIMER) {
        return DefWindowProc(Wnd, Msg, WParam, LParam);
    }
    // A handler's exception goes to the application here instead of unwinding through the window
    // procedure's caller.
    try {
        Timer();
    } catch (...) {
        Application()->HandleException(this);
    }
    return 0;
}

} // namespace kx
