// WindowInput.cpp: turns a backend's mouse and key input into queued messages.
// Input is queued as it arrives (with the time, the pointer and the key flags of that moment) and
// its target is found only when the queue hands it out, as the classic desktop does: a press
// whose handler takes the capture sends the moves queued behind it to the capturing window, and
// a form that went modal meanwhile refuses a click queued for a window it disabled.
// The capture window takes every mouse message in its client coordinates; otherwise the deepest
// enabled window under the pointer that does not answer HTTRANSPARENT to WM_NCHITTEST takes it.
// Keys and the wheel go to the focused window of that moment. A press on an inactive top-level
// window asks WM_MOUSEACTIVATE first, so pop-ups (WS_EX_NOACTIVATE or MA_NOACTIVATE) never take
// activation or focus. A second press of the same button on the same window within
// GetDoubleClickTime() and inside the SM_CXDOUBLECLK x SM_CYDOUBLECLK rectangle around the first
// becomes a double click; the press after a double click starts over.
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

TMsg Addressed(const TMsg& Raw, HWND Wnd, UINT Message, WPARAM WParam, LPARAM LParam) {
    TMsg M = Raw;
    M.Hwnd = Wnd;
    M.Message = Message;
    M.WParam = WParam;
    M.LParam = LParam;
    return M;
}

// Raw carries the MK_ flags and the screen point of its arrival.
TMsg MouseMessage(const TMouseTarget& T, UINT ClientMsg, const TMsg& Raw) {
    const TPoint Screen{Raw.PtX, Raw.PtY};
    if (T.Hit == HTCLIENT) {
        const TPoint P = ScreenToClient(T.Wnd, Screen);
        return Addressed(Raw, T.Wnd, ClientMsg, Raw.WParam, MakeLParam(P.X, P.Y));
    }
    // Non-client messages carry the hit-test code and screen coordinates.
    const UINT NcMsg = ClientMsg - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
    return Addressed(Raw, T.Wnd, NcMsg, static_cast<WPARAM>(T.Hit), MakeLParam(Screen.X, Screen.Y));
}

// The window the pointer left hears of it before the move that leaves it.
void SetHover(HWND Wnd, const TMsg& Raw, std::vector<TMsg>& Out) {
    TWindowManager& M = WM();
    if (M.Hover == Wnd) {
        return;
    }
    if (M.Hover != 0 && IsWindow(M.Hover)) {
        Out.push_back(Addressed(Raw, M.Hover, WM_MOUSELEAVE, 0, 0));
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

// Time and Screen are those of the press's arrival, so a slow queue never makes a double click.
bool IsDoubleClick(const TMouseTarget& T, UINT DownMsg, const TPoint& Screen, Cardinal Now) {
    TWindowManager& M = WM();
    TWndRec* W = FindWnd(T.Wnd);
    const bool Wants = W && (T.Hit != HTCLIENT || (W->ClassStyle & CS_DBLCLKS));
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
void QueueKey(Word VirtualKey, bool Down, LPARAM Extra) {
    const bool WasDown = GetAsyncKeyState(VirtualKey) < 0;
    SetKeyDown(VirtualKey, Down);
    if (VirtualKey == VK_LSHIFT || VirtualKey == VK_RSHIFT) {
        SetKeyDown(VK_SHIFT, Down);
    } else if (VirtualKey == VK_LCONTROL || VirtualKey == VK_RCONTROL) {
        SetKeyDown(VK_CONTROL, Down);
    } else if (VirtualKey == VK_LMENU || VirtualKey == VK_RMENU) {
        SetKeyDown(VK_MENU, Down);
    }
    const bool Alt = GetAsyncKeyState(VK_MENU) < 0;
    const bool Sys = Alt || VirtualKey == VK_F10 || VirtualKey == VK_MENU;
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
    QueueInput(TQueuedInput::Key, Msg, VirtualKey, Data);
}

std::vector<TMsg> ResolveMouseMove(const TMsg& Raw) {
    std::vector<TMsg> Out;
    const TPoint Screen{Raw.PtX, Raw.PtY};
    const TMouseTarget T = FindTarget(Screen);
    SetHover(T.Wnd, Raw, Out);
    if (T.Wnd == 0 || !AcceptsInput(T.Wnd)) {
        return Out;
    }
    if (WM().Capture == 0) {
        SendMessage(T.Wnd, WM_SETCURSOR, T.Wnd, MakeLParam(static_cast<int>(T.Hit), WM_MOUSEMOVE));
    }
    Out.push_back(MouseMessage(T, WM_MOUSEMOVE, Raw));
    return Out;
}

bool IsButtonDown(UINT Msg) {
    return Msg == WM_LBUTTONDOWN || Msg == WM_RBUTTONDOWN || Msg == WM_MBUTTONDOWN;
}

std::vector<TMsg> ResolveMouseButton(const TMsg& Raw) {
    const TPoint Screen{Raw.PtX, Raw.PtY};
    const TMouseTarget T = FindTarget(Screen);
    if (T.Wnd == 0 || !AcceptsInput(T.Wnd)) {
        return {};
    }
    if (!IsButtonDown(Raw.Message)) {
        return {MouseMessage(T, Raw.Message, Raw)};
    }
    if (WM().Capture == 0) {
        if (!ActivateByClick(T, Raw.Message)) {
            return {};
        }
        SendMessage(T.Wnd, WM_SETCURSOR, T.Wnd, MakeLParam(static_cast<int>(T.Hit), Raw.Message));
    }
    const bool Double = IsDoubleClick(T, Raw.Message, Screen, Raw.Time);
    return {MouseMessage(T, Double ? Raw.Message + 2 : Raw.Message, Raw)};
}

std::vector<TMsg> ResolveWheel(const TMsg& Raw) {
    const HWND Target = WM().Focus != 0 ? WM().Focus : WM().Active;
    if (Target == 0 || !AcceptsInput(Target)) {
        return {};
    }
    return {Addressed(Raw, Target, Raw.Message, Raw.WParam, Raw.LParam)};
}

// Without a focused window the active one takes keys as system keys, as menus expect.
std::vector<TMsg> ResolveKey(const TMsg& Raw) {
    const HWND Focus = WM().Focus;
    const HWND Target = Focus != 0 ? Focus : WM().Active;
    if (Target == 0) {
        return {};
    }
    UINT Msg = Raw.Message;
    if (Focus == 0) {
        Msg = (Msg == WM_KEYDOWN || Msg == WM_SYSKEYDOWN) ? WM_SYSKEYDOWN : WM_SYSKEYUP;
    }
    return {Addressed(Raw, Target, Msg, Raw.WParam, Raw.LParam)};
}

std::vector<TMsg> ResolveChar(const TMsg& Raw) {
    if (WM().Focus == 0) {
        return {};
    }
    return {Addressed(Raw, WM().Focus, Raw.Message, Raw.WParam, Raw.LParam)};
}

bool RangeMeets(UINT First, UINT Last, UINT Min, UINT Max) {
    return (Min == 0 && Max == 0) || (First <= Max && Min <= Last);
}

} // namespace

void UpdateHover() {
    if (WM().Hover != 0 && !IsWindow(WM().Hover)) {
        WM().Hover = 0;
    }
}

std::vector<TMsg> ResolveInput(const TQueuedMsg& Raw) {
    switch (Raw.Input) {
    case TQueuedInput::MouseMove:
        return ResolveMouseMove(Raw.Msg);
    case TQueuedInput::MouseButton:
        return ResolveMouseButton(Raw.Msg);
    case TQueuedInput::Wheel:
        return ResolveWheel(Raw.Msg);
    case TQueuedInput::Key:
        return ResolveKey(Raw.Msg);
    case TQueuedInput::Char:
        return ResolveChar(Raw.Msg);
    default:
        return {Raw.Msg};
    }
}

bool InputMayBecome(TQueuedInput Input, UINT Min, UINT Max) {
    switch (Input) {
    case TQueuedInput::MouseMove:
    case TQueuedInput::MouseButton:
        return RangeMeets(WM_MOUSEFIRST, WM_MBUTTONDBLCLK, Min, Max) ||
               RangeMeets(WM_NCMOUSEMOVE, WM_NCMBUTTONUP + 1, Min, Max) ||
               RangeMeets(WM_MOUSELEAVE, WM_MOUSELEAVE, Min, Max);
    case TQueuedInput::Wheel:
        return RangeMeets(WM_MOUSEWHEEL, WM_MOUSEWHEEL, Min, Max);
    case TQueuedInput::Key:
        return RangeMeets(WM_KEYDOWN, WM_SYSKEYUP, Min, Max);
    case TQueuedInput::Char:
        return RangeMeets(WM_CHAR, WM_CHAR, Min, Max);
    default:
        return false;
    }
}

void InputMouseMove(const TPoint& Screen) {
    WM().CursorPos = Screen;
    QueueInput(TQueuedInput::MouseMove, WM_MOUSEMOVE, KeyFlags(), 0);
}

void InputMouseButton(TMouseButton Button, bool Down, const TPoint& Screen) {
    WM().CursorPos = Screen;
    SetKeyDown(ButtonKey(Button), Down);
    const UINT DownMsg = ButtonDownMsg(Button);
    QueueInput(TQueuedInput::MouseButton, Down ? DownMsg : DownMsg + 1, KeyFlags(), 0);
}

void InputMouseWheel(int Delta, const TPoint& Screen) {
    WM().CursorPos = Screen;
    QueueInput(TQueuedInput::Wheel, WM_MOUSEWHEEL, MakeWParam(static_cast<int>(KeyFlags()), Delta),
               MakeLParam(Screen.X, Screen.Y));
}

void InputKey(Word VirtualKey, bool Down) {
    QueueKey(VirtualKey, Down, 0);
}

void InputKeyChar(Word VirtualKey, Char Ch) {
    QueueKey(VirtualKey, true, KeyCharDecided | (static_cast<LPARAM>(Ch) << 32));
}

void InputChar(Char Ch) {
    QueueInput(TQueuedInput::Char, WM_CHAR, Ch, 1);
}

} // namespace kx
