// FormPlacement.cpp: a form's window state and restored bounds.
// The window layer keeps only bounds; the state lives in the form and in the window's style bits
// (WS_MAXIMIZE, WS_MINIMIZE), which the default procedure turns into the WM_SIZE kind and a
// desktop backend into the desktop window's state. Leaving the normal state keeps the bounds it had
// as the restored bounds; going back to normal puts them back.
#include "platform/ui/Forms.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace kx {

Cardinal TCustomForm::WindowStateStyle(TWindowState State) {
    switch (State) {
    case wsMaximized:
        return WS_MAXIMIZE;
    case wsMinimized:
        return WS_MINIMIZE;
    default:
        return 0;
    }
}

void TCustomForm::SetWindowState(TWindowState Value) {
    if (Value == FWindowState) {
        return;
    }
    if (FWindowState == wsNormal) {
        FRestoredBounds = BoundsRect();
    }
    FWindowState = Value;
    ApplyWindowState();
}

void TCustomForm::ApplyWindowState() {
    const HWND Wnd = WindowHandle();
    if (Wnd != 0) {
        // Before the bounds change, so the WM_SIZE it brings tells the new state.
        const auto Style = static_cast<Cardinal>(GetWindowLong(Wnd, GWL_STYLE));
        SetWindowLong(Wnd, GWL_STYLE,
                      static_cast<NativeInt>((Style & ~(WS_MAXIMIZE | WS_MINIMIZE)) | WindowStateStyle(FWindowState)));
    }
    switch (FWindowState) {
    case wsMaximized:
        SetBoundsRect(MonitorFromRect(FRestoredBounds).WorkArea);
        break;
    case wsMinimized:
        break;
    case wsNormal:
        SetBoundsRect(FRestoredBounds);
        break;
    }
    if (Wnd == 0 || Parent()) {
        return;
    }
    if (FWindowState == wsMinimized) {
        ShowWindow(Wnd, SW_HIDE);
    } else if (Showing() && !IsWindowVisible(Wnd)) {
        ShowWindow(Wnd, SW_SHOWNORMAL);
    }
    UiBackend().WindowChanged(Wnd);
}

TRect TCustomForm::RestoredBounds() const {
    return FWindowState == wsNormal ? BoundsRect() : FRestoredBounds;
}

void TCustomForm::SetRestoredBounds(const TRect& Value) {
    if (FWindowState == wsNormal) {
        SetBoundsRect(Value);
        return;
    }
    FRestoredBounds = Value;
}

void TCustomForm::SetPixelsPerInch(int Value) {
    if (Value <= 0) {
        throw EInvalidOperation(u"Pixels per inch must be positive, not " + IntToStr(Value));
    }
    FPixelsPerInch = Value;
}

} // namespace kx
