// HeadlessBackend.h: the backend of every test and of runs without a display.
// Top-level windows paint into their in-memory images (GetWindowImage reads them back); input is
// injected by screen position or by window and queued like real input, so a test then runs the
// message loop (Application()->ProcessMessages()) to deliver it. Waiting for input never blocks:
// the backend first runs the test's OnWait script (which may inject input), then, when a timer is
// pending, moves the virtual clock (or sleeps on the real one) until the timer is due; with
// nothing to wait for it reports so, and the waiting loop raises an error instead of hanging.
// Without a script a cosmetic timer (a caret's blink) is nothing to wait for.
#pragma once

#include "platform/ui/WinApi.h"

#include <functional>
#include <vector>

namespace kx {

class THeadlessBackend : public TUiBackend {
public:
    bool Wait(Int64 MaxWaitMs) override;
    void Present(HWND Wnd, const TRect& Dirty) override { ++FPresentCount; }

    int PresentCount() const { return FPresentCount; }
    void Beep(UINT Type) override { ++FBeepCount; }
    int BeepCount() const { return FBeepCount; }

    // Mouse input in screen coordinates.
    void MouseMove(const TPoint& Screen);
    void MouseDown(const TPoint& Screen, TMouseButton Button = mbLeft);
    void MouseUp(const TPoint& Screen, TMouseButton Button = mbLeft);
    void Click(const TPoint& Screen, TMouseButton Button = mbLeft);
    void Wheel(const TPoint& Screen, int Delta);
    // The same at a point of a window's client area.
    TPoint ScreenPoint(HWND Wnd, const TPoint& Client) const { return ClientToScreen(Wnd, Client); }
    void ClickWindow(HWND Wnd, const TPoint& Client, TMouseButton Button = mbLeft);
    void MoveToWindow(HWND Wnd, const TPoint& Client);

    // Key input to the focused window. KeyStroke presses the modifiers, the key, and releases them.
    void KeyDown(Word VirtualKey) { InputKey(VirtualKey, true); }
    void KeyUp(Word VirtualKey) { InputKey(VirtualKey, false); }
    void KeyStroke(Word VirtualKey, bool Shift = false, bool Ctrl = false, bool Alt = false);
    // Each character as WM_CHAR alone, as an input method delivers text.
    void TypeText(const String& Text);

    // Drops the files at a screen point as a desktop drag would (FileDrop.h); the window that
    // gets WM_DROPFILES, or 0 when nothing there takes drops.
    HWND DropFiles(const TPoint& Screen, const std::vector<String>& Files);

    // Moves the virtual clock in force (raises EInvalidOperation when the real clock is in force).
    void AdvanceClock(UInt64 Ms);

    // Runs when a message loop would wait; it may inject input or change state.
    std::function<void()> OnWait;

private:
    int FPresentCount = 0;
    int FBeepCount = 0;
};

// The process's headless backend; the first call makes it the default backend, so a test's OnWait
// runs in every message loop while no other backend is installed.
THeadlessBackend& HeadlessBackend();

} // namespace kx
