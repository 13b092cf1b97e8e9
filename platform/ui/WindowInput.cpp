// WindowInput.cpp: turns a backend's mouse and key input into queued messages.
// The target is found when the input arrives: the capture window takes every mouse message in its
// client coordinates; otherwise the deepest enabled window under the pointer that does not answer
// HTTRANSPARENT to WM_NCHITTEST. A press on an inactive top-level window asks WM_MOUSEACTIVATE
// first, so pop-ups (WS_EX_NOACTIVATE or MA_NOACTIVATE) never take activation or focus.
// A second press of the same button on the same window within GetDoubleClickTime() and inside the
// SM_CXDOUBLECLK x SM_CYDOUBLECLK rectangle around the first becomes a double click; the press
// after a double click starts over.
#include "platform/ui/WinApi.h"

#include "platform/ui/WindowInternal.h"

#include "platform/rtl/Clock.h"

#include <cstdlib>

namespace kx {

namespace {

struct TMouseTarget {
    HWND Wnd = 0;
    LRESULT Hit = HTNOWHERE;
};

WPARAM KeyFlags() {
    WPARAM Flags = 0;
    if (GetAsyncKeyState(VK_LBUTTON) < 0) {
        Flags |= MK_LBUTTON;
    }
    if (GetAsyncKeyState(VK_RBUTTON) < 0) {
        Flags |= MK_RBUTTON;
    }
    if (GetAsyncKeyState(VK_MBUTTON) < 0) {
        Flags |= MK_MBUTTON;
    }
    if (GetAsyncKeyState(VK_SHIFT) < 0) {
        Flags |= MK_SHIFT;
    }
    if (GetAsyncKeyState(VK_CONTROL) < 0) {
        Flags |= MK_CONTROL;
    }
    return Flags;
}

TMouseTarget FindTarget(const TPoint& Screen) {
    if (WM().Capture != 0) {
        return {WM().Capture, HTCLIENT};
    }
    HWND Wnd = WindowFromPoint(Screen);
    while (Wnd != 0) {
        const LRESULT Hit = SendMessage(Wnd, WM_NCHITTEST, 0, MakeLParam(Screen.X, Screen.Y));
        if (Hit != HTTRANSPARENT) {
            return {Wnd, Hit};
        }
        TWndRec* W = FindWnd(Wnd);
        Wnd = W ? W->Parent : 0;
    }
    return {};
}

bool AcceptsInput(HWND Wnd) {
    return IsWindowEnabled(Wnd) && IsWindowEnabled(GetTopLevelWindow(Wnd));
}

void PostMouse(const TMouseTarget& T, UINT ClientMsg, const TPoint& Screen) {
    if (T.Hit == HTCLIENT) {
        const TPoint P = ScreenToClient(T.Wnd, Screen);
        PostInput(T.Wnd, ClientMsg, KeyFlags(), MakeLParam(P.X, P.Y));
        return;
    }
    // Non-client messages carry the hit-test code and screen coordinates.
    const UINT NcMsg = ClientMsg - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
    PostInput(T.Wnd, NcMsg, static_cast<WPARAM>(T.Hit), MakeLParam(Screen.X, Screen.Y));
}

void SetHover(HWND Wnd) {
    TWindowManager& M = WM();
    if (M.Hover == Wnd) {
        return;
    }
    if (M.Hover != 0 && IsWindow(M.Hover)) {
        PostInput(M.Hover, WM_MOUSELEAVE, 0, 0);
    }
    M.Hover = Wnd;
}

void SetKeyDown(int Vk, bool Down) {
    Byte& S = WM().KeyStates[Vk & 0xFF];
    if (Down) {
        if (!(S & 0x80)) {
            S ^= 1;
        }
        S |= 0x80;
    } else {
        S &= static_cast<Byte>(~0x80);
    }
}

UINT ButtonDownMsg(TMouseButton Button) {
    switch (Button) {
    case TMouseButton::mbRight:
        return WM_RBUTTONDOWN;
    case TMouseButton::mbMiddle:
        return WM_MBUTTONDOWN;
    default:
        return WM_LBUTTONDOWN;
    }
}

int ButtonKey(TMouseButton Button) {
    switch (Button) {
    case TMouseButton::mbRight:
        return VK_RBUTTON;
    case TMouseButton::mbMiddle:
        return VK_MBUTTON;
    default:
        return VK_LBUTTON;
    }
}

bool IsDoubleClick(const TMouseTarget& T, UINT DownMsg, const TPoint& Screen) {
    TWindowManager& M = WM();
    TWndRec* W = FindWnd(T.Wnd);
    const bool Wants = W && (T.Hit != HTCLIENT || (W->ClassStyle & CS_DBLCLKS));
    const Cardinal Now = GetTickCount();
    const bool Near = std::abs(Screen.X - M.LastClickPos.X) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
                      std::abs(Screen.Y - M.LastClickPos.Y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
    const bool Double = Wants && M.LastClickWnd == T.Wnd && M.LastClickMsg == DownMsg &&
                        Now - M.LastClickTime <= GetDoubleClickTime() && Near;
    if (Double) {
        M.LastClickWnd = 0;
    } else {
        M.LastClickWnd = T.Wnd;
        M.LastClickMsg = DownMsg;
        M.LastClickTime = Now;
        M.LastClickPos = Screen;
    }
    return Double;
}

// Activation by a press; false when the press must be eaten.
bool ActivateByClick(const TMouseTarget& T, UINT DownMsg) {
    const HWND Top = GetTopLevelWindow(T.Wnd);
    if (Top == GetActiveWindow()) {
        return true;
    }
    const LRESULT Answer = SendMessage(T.Wnd, WM_MOUSEACTIVATE, Top, MakeLParam(static_cast<int>(T.Hit), DownMsg));
    TWndRec* TopRec = FindWnd(Top);
    const bool Activate = (Answer == MA_ACTIVATE || Answer == MA_ACTIVATEANDEAT || Answer == 0) && TopRec &&
                          !(TopRec->ExStyle & WS_EX_NOACTIVATE);
    if (Activate) {
        SetActiveWindow(Top);
    }
    return Answer != MA_ACTIVATEANDEAT && Answer != MA_NOACTIVATEANDEAT;
}

// Extra carries bits above the classic 32 of a key message's LParam (see KeyCharDecided).
void PostKey(Word VirtualKey, bool Down, LPARAM Extra) {
    const bool WasDown = GetAsyncKeyState(VirtualKey) < 0;
    SetKeyDown(VirtualKey, Down);
    if (VirtualKey == VK_LSHIFT || VirtualKey == VK_RSHIFT) {
        SetKeyDown(VK_SHIFT, Down);
    } else if (VirtualKey == VK_LCONTROL || VirtualKey == VK_RCONTROL) {
        SetKeyDown(VK_CONTROL, Down);
    } else if (VirtualKey == VK_LMENU || VirtualKey == VK_RMENU) {
        SetKeyDown(VK_MENU, Down);
    }
    const HWND Focus = WM().Focus;
    const HWND Target = Focus != 0 ? Focus : WM().Active;
    if (Target == 0) {
        return;
    }
    const bool Alt = GetAsyncKeyState(VK_MENU) < 0;
    const bool Sys = Focus == 0 || Alt || VirtualKey == VK_F10 || VirtualKey == VK_MENU;
    LPARAM Data = 1 | Extra;
    if (Alt) {
        Data |= LPARAM(1) << 29;
    }
    if (WasDown) {
        Data |= LPARAM(1) << 30;
    }
    if (!Down) {
        Data |= static_cast<LPARAM>(0x80000000u);
    }
    UINT Msg = Down ? WM_KEYDOWN : WM_KEYUP;
    if (Sys) {
        Msg = Down ? WM_SYSKEYDOWN : WM_SYSKEYUP;
    }
    PostInput(Target, Msg, VirtualKey, Data);
}

} // namespace

void UpdateHover() {
    if (WM().Hover != 0 && !IsWindow(WM().Hover)) {
        WM().Hover = 0;
    }
}

void InputMouseMove(const TPoint& Screen) {
    WM().CursorPos = Screen;
    const TMouseTarget T = FindTarget(Screen);
    SetHover(T.Wnd);
    if (T.Wnd == 0 || !AcceptsInput(T.Wnd)) {
        return;
    }
    if (WM().Capture == 0) {
        SendMessage(T.Wnd, WM_SETCURSOR, T.Wnd, MakeLParam(static_cast<int>(T.Hit), WM_MOUSEMOVE));
    }
    PostMouse(T, WM_MOUSEMOVE, Screen);
}

void InputMouseButton(TMouseButton Button, bool Down, const TPoint& Screen) {
    WM().CursorPos = Screen;
    SetKeyDown(ButtonKey(Button), Down);
    const TMouseTarget T = FindTarget(Screen);
    if (T.Wnd == 0 || !AcceptsInput(T.Wnd)) {
        return;
    }
    const UINT DownMsg = ButtonDownMsg(Button);
    if (!Down) {
        PostMouse(T, DownMsg + 1, Screen);
        return;
    }
    if (WM().Capture == 0) {
        if (!ActivateByClick(T, DownMsg)) {
            return;
        }
        SendMessage(T.Wnd, WM_SETCURSOR, T.Wnd, MakeLParam(static_cast<int>(T.Hit), DownMsg));
    }
    PostMouse(T, IsDoubleClick(T, DownMsg, Screen) ? DownMsg + 2 : DownMsg, Screen);
}

void InputMouseWheel(int Delta, const TPoint& Screen) {
    WM().CursorPos = Screen;
    const HWND Target = WM().Focus != 0 ? WM().Focus : WM().Active;
    if (Target == 0 || !AcceptsInput(Target)) {
        return;
    }
    PostInput(Target, WM_MOUSEWHEEL, MakeWParam(static_cast<int>(KeyFlags()), Delta), MakeLParam(Screen.X, Screen.Y));
}

void InputKey(Word VirtualKey, bool Down) { PostKey(VirtualKey, Down, 0); }

void InputKeyChar(Word VirtualKey, Char Ch) {
    PostKey(VirtualKey, true, KeyCharDecided | (static_cast<LPARAM>(Ch) << 32));
}

void InputChar(Char Ch) {
    const HWND Target = WM().Focus;
    if (Target != 0) {
        PostInput(Target, WM_CHAR, Ch, 1);
    }
}

} // namespace kx
