// WinApi.h: the window manager and message queue of the platform, as free routines in the style
// of the classic desktop API that the system's code calls (CreateWindowEx, SendMessage,
// PeekMessage, SetFocus, SetCapture, InvalidateRect, SetTimer, SetWindowsHookEx...).
//
// Everything lives in this process on the one user-interface thread. Windows form a tree: a
// child's bounds are relative to its parent's client area, a top-level or pop-up window's bounds
// are screen coordinates and it owns one Cairo image that it and all its descendants paint into.
// A window never paints outside its visible region: its parent's client area, minus the siblings
// above it and minus its own children, so a child always clips its parent's painting.
// Queue order: sent messages run at once; PeekMessage returns posted messages in the order they
// were posted, then input in the order it arrived, then WM_QUIT, then WM_PAINT for windows with
// an update region, then WM_TIMER for due timers. Input finds its window (capture, hit test,
// enabled state, focus) only when it is taken from the queue. Time comes from the platform clock (PlatformClock()), so
// a virtual clock drives timers and double clicks in tests. A backend (TUiBackend) only presents top-level images,
// feeds input through the Input* routines and waits for input; the headless backend is the default.
#pragma once

#include "platform/graphics/Forward.h"
#include "platform/rtl/Rect.h"
#include "platform/ui/Messages.h"

#include <functional>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

namespace kx {

using TWndProc = std::function<LRESULT(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)>;
using TTimerProc = std::function<void(HWND Wnd, UINT Msg, NativeUInt IdEvent, Cardinal Time)>;
using THookProc = std::function<LRESULT(int Code, WPARAM WParam, LPARAM LParam)>;

// The screen cursors (TCursor of the controls); a window's cursor is one of these numbers.
using TCursor = HCURSOR;
constexpr TCursor crDefault = 0;
constexpr TCursor crNone = -1;
constexpr TCursor crArrow = -2;
constexpr TCursor crCross = -3;
constexpr TCursor crIBeam = -4;
constexpr TCursor crSize = -22;
constexpr TCursor crSizeNESW = -6;
constexpr TCursor crSizeNS = -7;
constexpr TCursor crSizeNWSE = -8;
constexpr TCursor crSizeWE = -9;
constexpr TCursor crUpArrow = -10;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crDrag = -12;
constexpr TCursor crNoDrop = -13;
constexpr TCursor crHSplit = -14;
constexpr TCursor crVSplit = -15;
constexpr TCursor crMultiDrag = -16;
constexpr TCursor crSQLWait = -17;
constexpr TCursor crNo = -18;
constexpr TCursor crAppStart = -19;
constexpr TCursor crHelp = -20;
constexpr TCursor crHandPoint = -21;
constexpr TCursor crSizeAll = -22;

struct TCreateWindowParams {
    String Caption;
    Cardinal Style = 0;
    Cardinal ExStyle = 0;
    Cardinal ClassStyle = 0;
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
    HWND Parent = 0; // the parent of a WS_CHILD window, else the owner of a top-level or pop-up
    NativeInt Id = 0;
    TWndProc WndProc; // DefWindowProc when empty
    TCursor ClassCursor = crArrow;
    Integer ClassBackground = -1; // a TColor that DefWindowProc erases with; -1 erases nothing
};

// The WM_GETMINMAXINFO record; its address travels in LParam. A window answers by changing the
// sizes it wants limited (outer window sizes); the sender fills in the defaults first.
struct TMinMaxInfo {
    TPoint Reserved;
    TPoint MaxSize;
    TPoint MaxPosition;
    TPoint MinTrackSize;
    TPoint MaxTrackSize;
};

// --- Windows ---
HWND CreateWindowEx(const TCreateWindowParams& Params);
bool DestroyWindow(HWND Wnd);
bool IsWindow(HWND Wnd);
// The parent of a child window, the owner of a top-level or pop-up one.
HWND GetParent(HWND Wnd);
HWND SetParent(HWND Child, HWND NewParent);
HWND GetWindow(HWND Wnd, UINT Cmd);
// The top-level or pop-up window that holds Wnd (Wnd itself when it is one).
HWND GetTopLevelWindow(HWND Wnd);
bool IsChild(HWND Parent, HWND Wnd);
std::vector<HWND> GetTopLevelWindows(); // front to back
NativeInt GetWindowLong(HWND Wnd, int Index);
NativeInt SetWindowLong(HWND Wnd, int Index, NativeInt Value);
TWndProc GetWindowProc(HWND Wnd);
TWndProc SetWindowProc(HWND Wnd, TWndProc Proc); // returns the previous procedure
LRESULT CallWindowProc(const TWndProc& Proc, HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
LRESULT DefWindowProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
bool SetWindowText(HWND Wnd, const String& Text);
String GetWindowText(HWND Wnd);

bool ShowWindow(HWND Wnd, int Cmd);
bool IsWindowVisible(HWND Wnd); // the window and all its ancestors are visible
bool EnableWindow(HWND Wnd, bool Enable);
bool IsWindowEnabled(HWND Wnd);
bool SetWindowPos(HWND Wnd, HWND InsertAfter, int X, int Y, int Cx, int Cy, UINT Flags);
bool MoveWindow(HWND Wnd, int X, int Y, int Width, int Height, bool Repaint);
bool BringWindowToTop(HWND Wnd);
bool GetWindowRect(HWND Wnd, TRect& Rect); // screen coordinates
bool GetClientRect(HWND Wnd, TRect& Rect); // (0, 0, client width, client height)
TPoint ClientToScreen(HWND Wnd, const TPoint& P);
TPoint ScreenToClient(HWND Wnd, const TPoint& P);
TPoint MapWindowPoint(HWND From, HWND To, const TPoint& P); // 0 stands for the screen
// The deepest visible, enabled window under a screen point (pop-ups and top-most windows first).
HWND WindowFromPoint(const TPoint& Screen);
// The direct child of Parent under a client point, Parent itself, or 0 outside it.
HWND ChildWindowFromPoint(HWND Parent, const TPoint& Client);

// A window region, in window coordinates: the window shows and takes input only inside it. The
// region is copied; nullptr removes it.
bool SetWindowRgn(HWND Wnd, const TRegion* Region, bool Redraw);
// The window's region; false when it has none.
bool GetWindowRgn(HWND Wnd, TRegion& Region);
constexpr Cardinal LWA_COLORKEY = 0x1;
constexpr Cardinal LWA_ALPHA = 0x2;
// Opacity and colour key of a top-level window (WS_EX_LAYERED), which the backend applies when it
// presents it. Flags says which of the two are in force: without LWA_ALPHA the window is opaque,
// without LWA_COLORKEY it has no key. Pixels of the key colour (a TColor) show what lies below and
// let the mouse through to it.
bool SetLayeredWindowAttributes(HWND Wnd, Integer Key, Byte Alpha, Cardinal Flags);
bool GetLayeredWindowAttributes(HWND Wnd, Integer& Key, Byte& Alpha, Cardinal& Flags);
Byte GetWindowOpacity(HWND Wnd);

// --- Painting ---
// A device context is a canvas (as in the graphics layer): it paints into a buffer the size of
// the window's client (or whole) area, in that area's coordinates, clipped to the visible part of
// the update region; EndPaint/ReleaseDC copies the visible part into the top-level image, so
// nothing a window paints (even after removing the canvas's clip) reaches another window.
using HDC = TCanvas*;

struct TPaintStruct {
    HDC Dc = nullptr;
    bool Erase = false;
    TRect RcPaint; // bounding box of the update region, client coordinates
};

bool InvalidateRect(HWND Wnd, const TRect* Rect, bool Erase); // nullptr: the whole client area
bool InvalidateRgn(HWND Wnd, const TRegion* Region, bool Erase);
bool ValidateRect(HWND Wnd, const TRect* Rect);
bool GetUpdateRect(HWND Wnd, TRect* Rect, bool Erase);
TRegion GetUpdateRegion(HWND Wnd);
bool RedrawWindow(HWND Wnd, const TRect* Rect, const TRegion* Region, UINT Flags);
// Sends WM_PAINT at once (to Wnd and then to its children) when an update region is pending.
bool UpdateWindow(HWND Wnd);
HDC BeginPaint(HWND Wnd, TPaintStruct& Paint);
bool EndPaint(HWND Wnd, const TPaintStruct& Paint);
HDC GetDC(HWND Wnd);       // client area, clipped to the visible region
HDC GetWindowDC(HWND Wnd); // whole window including the non-client area
// A device context over Area of the client area, with (0, 0) at Area's top-left, clipped to Clip
// (in those coordinates) when given; graphic controls paint through one.
HDC GetDCEx(HWND Wnd, const TRect& Area, const TRegion* Clip);
int ReleaseDC(HWND Wnd, HDC Dc);
// Paints the frame the window manager gives Wnd (borders, edges, caption, scroll bars) onto Dc in
// window coordinates, whether the window shows or not.
bool PaintWindowFrame(HWND Wnd, HDC Dc);
HWND WindowFromDC(HDC Dc);
// Scrolls the pixels of the client area by (DX, DY) and invalidates the uncovered part.
bool ScrollWindowEx(HWND Wnd, int DX, int DY, const TRect* Scroll, const TRect* Clip, TRegion* UpdateRgn, TRect* Update,
                    UINT Flags);
bool ScrollWindow(HWND Wnd, int DX, int DY, const TRect* Scroll, const TRect* Clip);

// --- Scroll bars of a window (WS_HSCROLL/WS_VSCROLL in the non-client area) ---
int SetScrollInfo(HWND Wnd, int Bar, const TScrollInfo& Info, bool Redraw);
bool GetScrollInfo(HWND Wnd, int Bar, TScrollInfo& Info);
int SetScrollPos(HWND Wnd, int Bar, int Pos, bool Redraw);
int GetScrollPos(HWND Wnd, int Bar);
bool SetScrollRange(HWND Wnd, int Bar, int Min, int Max, bool Redraw);
bool ShowScrollBar(HWND Wnd, int Bar, bool Show);

// --- Focus, activation, capture, cursor ---
HWND SetFocus(HWND Wnd); // returns the previous focus; 0 when refused
HWND GetFocus();
HWND SetActiveWindow(HWND Wnd);
HWND GetActiveWindow();
HWND GetForegroundWindow();
bool SetForegroundWindow(HWND Wnd);
HWND SetCapture(HWND Wnd);
bool ReleaseCapture();
HWND GetCapture();
TCursor SetCursor(TCursor Cursor);
TCursor GetCursor();
// A window's caret: HideCaret calls nest, and the caret shows again after as many ShowCaret calls;
// ShowCaret on a window whose caret is not hidden fails. Controls that draw a caret ask
// IsCaretHidden before they draw it.
bool HideCaret(HWND Wnd);
bool ShowCaret(HWND Wnd);
bool IsCaretHidden(HWND Wnd);
bool GetCursorPos(TPoint& P);
bool SetCursorPos(int X, int Y);
// High bit set while the key is down, low bit toggled by each press (as the classic API).
SmallInt GetKeyState(int VirtualKey);
SmallInt GetAsyncKeyState(int VirtualKey);

// --- Metrics and monitors (DESIGN 5.8: fixed) ---
int GetSystemMetrics(int Index);
// The frame widths (left, top, right, bottom) the window manager gives a window of these styles, caption
// included; scroll bars are left out because they come and go with the content.
TRect WindowFrameInsets(Cardinal Style, Cardinal ExStyle);
Cardinal GetDoubleClickTime();
struct TMonitorInfo {
    TRect Monitor;
    TRect WorkArea;
    bool Primary = false;

    TRect BoundsRect() const { return Monitor; }
    TRect WorkareaRect() const { return WorkArea; }
};
std::vector<TMonitorInfo> GetMonitors();
// A backend reports the real monitors; the default is one 1280x1024 monitor with a 40-pixel
// task bar at the bottom.
void SetMonitors(const std::vector<TMonitorInfo>& Monitors);
TMonitorInfo MonitorFromPoint(const TPoint& P);
// The monitor sharing the largest area with R, else the one nearest to it.
TMonitorInfo MonitorFromRect(const TRect& R);

// --- Messages ---
bool PostMessage(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
LRESULT SendMessage(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
void PostQuitMessage(int ExitCode);
// Wnd 0: any message; Wnd (HWND)-1: only messages posted to no window; else that window's.
// Min = Max = 0 takes every message number.
bool PeekMessage(TMsg& Msg, HWND Wnd, UINT Min, UINT Max, UINT RemoveFlags);
// Waits (through the backend) until a message comes; false for WM_QUIT.
bool GetMessage(TMsg& Msg, HWND Wnd, UINT Min, UINT Max);
// Asks the backend to wait for input or the next due timer. Raises EInvalidOperation when no
// input and no timer can ever come (headless: a test that waits for nothing would hang).
void WaitMessage();
// Posts the WM_CHAR a key-down of a character key produces.
bool TranslateMessage(const TMsg& Msg);
LRESULT DispatchMessage(const TMsg& Msg);
Cardinal GetMessageTime();
TPoint GetMessagePos();
// Whether a posted or input message waits in the queue (paint and timers not counted).
bool HasPendingMessages();
// Extra information of the last input message; no input source here supplies any.
LPARAM GetMessageExtraInfo();
// Sends WM_SETTINGCHANGE to every top-level window, after a change of the format settings or
// another user setting, so windows that show them can re-read them.
void BroadcastSettingChange();

// The alert sound; the backend plays it (the headless one counts it).
bool MessageBeep(UINT Type);

// --- Timers ---
NativeUInt SetTimer(HWND Wnd, NativeUInt IdEvent, UINT Elapse, TTimerProc Proc = {});
// A timer that only refreshes the look (a caret's blink) and so can end no waiting loop.
NativeUInt SetCosmeticTimer(HWND Wnd, NativeUInt IdEvent, UINT Elapse);
bool KillTimer(HWND Wnd, NativeUInt IdEvent);
// Milliseconds until the earliest timer is due (0 when one is due); -1 without timers. Cosmetic
// timers count only with CountCosmetic.
Int64 MsUntilNextTimer(bool CountCosmetic = true);

// --- Hooks ---
struct TCbtCreateWnd {
    const TCreateWindowParams* Params = nullptr;
};
HHOOK SetWindowsHookEx(int HookKind, THookProc Proc);
bool UnhookWindowsHookEx(HHOOK Hook);
LRESULT CallNextHookEx(HHOOK Hook, int Code, WPARAM WParam, LPARAM LParam);

// --- Window images: what a top-level window shows ---
// The colour value 0x00BBGGRR (comparable with ColorToRGB()) of an image pixel 0xAARRGGBB.
constexpr Integer PixelToColor(Cardinal Pixel) {
    return static_cast<Integer>(((Pixel >> 16) & 0xFF) | (Pixel & 0xFF00) | ((Pixel & 0xFF) << 16));
}

struct TWindowImage {
    int Width = 0;
    int Height = 0;
    std::vector<Cardinal> Pixels; // 0xAARRGGBB, row by row

    bool Empty() const { return Pixels.empty(); }
    // The pixel as a colour value 0x00BBGGRR, comparable with ColorToRGB(); -1 outside.
    Integer PixelColor(int X, int Y) const;
};
// The image of a window (a child's part of its top-level image), in window coordinates.
TWindowImage GetWindowImage(HWND Wnd);
// The picture the desktop shows for a top-level window (title bar, task switcher), in the pixels of
// TWindowImage, premultiplied by alpha; an empty one leaves the picture to the desktop. The backend
// hears of a change through WindowChanged.
bool SetWindowIcon(HWND Wnd, const TWindowImage& Icon);
TWindowImage GetWindowIcon(HWND Wnd);
// The image a top-level or pop-up window paints into, sized to its window rectangle, for a backend
// to present without copying; nullptr for other windows. The window manager owns it; a resize or
// the window's destruction replaces it, so a backend fetches it again for every presentation.
cairo_surface_t* GetWindowSurface(HWND Wnd);

// --- Input from a backend ---
enum class TMouseButton { mbLeft, mbRight, mbMiddle };
constexpr TMouseButton mbLeft = TMouseButton::mbLeft;
constexpr TMouseButton mbRight = TMouseButton::mbRight;
constexpr TMouseButton mbMiddle = TMouseButton::mbMiddle;
void InputMouseMove(const TPoint& Screen);
void InputMouseButton(TMouseButton Button, bool Down, const TPoint& Screen);
void InputMouseWheel(int Delta, const TPoint& Screen);
// A key stroke goes to the focused window (WM_SYSKEYDOWN while Alt is down or for F10).
void InputKey(Word VirtualKey, bool Down);
// Text that no key produces (typed through an input method) arrives as WM_CHAR alone.
void InputChar(Char Ch);
// A key press whose character the backend's keyboard layout or input method decided (0: none):
// TranslateMessage posts Ch instead of what the key gives on the default layout, so a Cyrillic
// layout types Cyrillic while WParam keeps the key's own code.
void InputKeyChar(Word VirtualKey, Char Ch);

// --- Backend ---
class TUiBackend {
public:
    // A backend that goes away (a static one at exit) stops being the one in use, so windows
    // destroyed after it reach the stand-in instead of a dead object.
    virtual ~TUiBackend();
    virtual void WindowCreated(HWND Wnd) {}
    virtual void WindowDestroyed(HWND Wnd) {}
    virtual void WindowChanged(HWND Wnd) {} // bounds, visibility, opacity or shape
    virtual void Present(HWND Wnd, const TRect& Dirty) {}
    // Blocks until input is queued or MaxWaitMs (-1: no limit) passed; false when nothing can
    // ever arrive.
    virtual bool Wait(Int64 MaxWaitMs) = 0;
    // Runs when PeekMessage finds the queue empty, so input and window events reach a program that
    // pumps messages without ever waiting (ProcessMessages during a long operation).
    virtual void Poll() {}
    virtual void ClipboardChanged() {}
    // Runs before the clipboard is read; a backend that shares the clipboard with the desktop
    // brings in what another program put there.
    virtual void ClipboardNeeded() {}
    virtual void Beep(UINT Type) {}
};
// The backend in force: the installed one, else the default. The headless backend makes itself
// the default when it is first asked for; before that the window layer's own stands in, which
// presents nothing and waits as the headless one does. Not owned.
TUiBackend& UiBackend();
void SetUiBackend(TUiBackend* Backend);
void SetDefaultUiBackend(TUiBackend* Backend);
// How a backend without a display waits: the virtual clock in force moves (on the real clock the
// thread sleeps) by MaxWaitMs; false at once when MaxWaitMs is -1, as nothing can ever arrive.
bool WaitWithoutDisplay(Int64 MaxWaitMs);

// Unit start-up and shut-down of the window layer (InitPlatform() calls them). Shut-down destroys
// every window still there.
void InitWindowsUnit();
void DoneWindowsUnit();

} // namespace kx
