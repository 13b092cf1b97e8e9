// HeadlessBackend.cpp: the in-memory backend (see the header for how waiting works).
#include "platform/backend/headless/HeadlessBackend.h"

#include "platform/rtl/Clock.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/FileDrop.h"

#include <memory>

namespace kx {

namespace {

// Null when the clock in force is not a virtual one, which is how AdvanceClock tells that it has
// nothing it may move.
TVirtualClock* VirtualClockInForce() {
    return dynamic_cast<TVirtualClock*>(&PlatformClock());
}

} // namespace

bool THeadlessBackend::Wait(Int64 MaxWaitMs) {
    if (OnWait) {
        // A copy is called because the script may replace or clear OnWait while it runs, which
        // would destroy the function being executed.
        const std::function<void()> Script = OnWait;
        Script();
        // Messages the script queued end the wait at once, before any time passes, so timers do
        // not move on ahead of the input.
        if (HasPendingMessages()) {
            return true;
        }
        // The caller's limit was worked out before the script ran. The script may have set or
        // stopped timers, so the time is asked for again.
        MaxWaitMs = MsUntilNextTimer();
        return WaitWithoutDisplay(MaxWaitMs);
    }
    // Without a script no input can come, and a blinking caret ends no loop: waiting for it would
    // spin for ever (a modal form with nothing to answer it), so only a working timer is waited for.
    return WaitWithoutDisplay(MsUntilNextTimer(false));
}

void THeadlessBackend::MouseMove(const TPoint& Screen) {
    InputMouseMove(Screen);
}

void THeadlessBackend::MouseDown(const TPoint& Screen, TMouseButton Button) {
    // The move comes first, so the pointer is already at the point when the button goes down.
    // MouseUp sends no move, so a drag needs its own MouseMove calls before the release.
    InputMouseMove(Screen);
    InputMouseButton(Button, true, Screen);
}

void THeadlessBackend::MouseUp(const TPoint& Screen, TMouseButton Button) {
    InputMouseButton(Button, false, Screen);
}

void THeadlessBackend::Click(const TPoint& Screen, TMouseButton Button) {
    MouseDown(Screen, Button);
    MouseUp(Screen, Button);
}

void THeadlessBackend::Wheel(const TPoint& Screen, int Delta) {
    InputMouseWheel(Delta, Screen);
}

void THeadlessBackend::ClickWindow(HWND Wnd, const TPoint& Client, TMouseButton Button) {
    Click(ScreenPoint(Wnd, Client), Button);
}

void THeadlessBackend::MoveToWindow(HWND Wnd, const TPoint& Client) {
    MouseMove(ScreenPoint(Wnd, Client));
}

// Modifiers are released in the reverse of the order they were pressed: with Shift and Ctrl the
// sequence is Shift, Ctrl, key down, key up, Ctrl, Shift.
void THeadlessBackend::KeyStroke(Word VirtualKey, bool Shift, bool Ctrl, bool Alt) {
    if (Shift) {
        InputKey(VK_SHIFT, true);
    }
    if (Ctrl) {
        InputKey(VK_CONTROL, true);
    }
    if (Alt) {
        InputKey(VK_MENU, true);
    }
    InputKey(VirtualKey, true);
    InputKey(VirtualKey, false);
    if (Alt) {
        InputKey(VK_MENU, false);
    }
    if (Ctrl) {
        InputKey(VK_CONTROL, false);
    }
    if (Shift) {
        InputKey(VK_SHIFT, false);
    }
}

void THeadlessBackend::TypeText(const String& Text) {
    // Goes by UTF-16 code unit, so a character outside the basic plane is injected as two
    // surrogates.
    for (Char Ch : Text) {
        InputChar(Ch);
    }
}

HWND THeadlessBackend::DropFiles(const TPoint& Screen, const std::vector<String>& Files) {
    return DropFilesAt(Screen, Files);
}

void THeadlessBackend::AdvanceClock(UInt64 Ms) {
    TVirtualClock* Clock = VirtualClockInForce();
    if (!Clock) {
        throw EInvalidOperation(u"AdvanceClock needs a virtual clock in force (TVirtualClockScope)");
    }
    Clock->Advance(Ms);
}

THeadlessBackend& HeadlessBackend() {
    static THeadlessBackend Backend;
    // A static initialiser runs once, so later calls do not take the default back from a backend
    // set in the meantime.
    static const bool Registered = (SetDefaultUiBackend(&Backend), true);
    (void)Registered;
    return Backend;
}

} // namespace kx
