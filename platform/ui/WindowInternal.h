// WindowInternal.h: the state of the window manager and message queue, shared by the ui .cpp
// files that implement WinApi.h. Nothing outside platform/ui includes it.
// Invariants: every handle in a child list or the top-level list is in Windows; a child list is
// in z-order, front first; top-most top-level windows come before all others; Focus, Capture and
// Active are 0 or live windows; only top-level windows have a Surface.
#pragma once

#include "platform/graphics/Region.h"
#include "platform/ui/ScrollBarGeometry.h"
#include "platform/ui/WinApi.h"

#include <cstddef>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo cairo_t;

namespace kx {

struct TWndRec {
    HWND Handle = 0;
    HWND Parent = 0; // 0 for top-level and pop-up windows
    HWND Owner = 0;
    std::vector<HWND> Children; // z-order, front first
    Cardinal Style = 0;
    Cardinal ExStyle = 0;
    Cardinal ClassStyle = 0;
    NativeInt Id = 0;
    NativeInt UserData = 0;
    TRect Bounds; // parent client coordinates for a child, screen coordinates otherwise
    TRect Client; // client area in window coordinates
    TWndProc Proc;
    String Text;
    TRegion Update; // client coordinates
    bool EraseNeeded = false;
    bool FrameNeeded = false;
    bool Destroying = false;
    TCursor ClassCursor = crArrow;
    Integer ClassBackground = -1;
    TScrollInfo Scroll[2];
    Byte Alpha = 255;
    Integer ColorKey = -1;  // 0x00BBGGRR whose pixels neither show nor take input; -1: none
    int CaretHideCount = 0; // HideCaret calls not yet matched by ShowCaret
    TWindowImage Icon;
    std::unique_ptr<TRegion> Shape;     // window coordinates; null: the whole rectangle
    cairo_surface_t* Surface = nullptr; // top-level windows only; read through SurfaceOf; owned

    TWndRec() = default;
    TWndRec(const TWndRec&) = delete;
    TWndRec& operator=(const TWndRec&) = delete;
    ~TWndRec(); // frees the surface, also for windows still alive when the process ends

    bool Visible() const { return (Style & WS_VISIBLE) != 0; }
    bool IsChild() const { return (Style & WS_CHILD) != 0; }
};

struct TTimerRec {
    HWND Wnd = 0;
    NativeUInt Id = 0;
    UINT Interval = 0;
    UInt64 Due = 0;
    TTimerProc Proc;
    bool Cosmetic = false; // SetCosmeticTimer's
};

struct THookRec {
    HHOOK Handle = 0;
    int Kind = 0;
    THookProc Proc;
};

// A device context handed out by BeginPaint/GetDC: its canvas paints into Buffer (the size of
// the client or window area); Visible is what may reach the top-level image, in DC coordinates.
struct TDcRec {
    HWND Wnd = 0;
    HWND Top = 0;
    TPoint Origin; // the DC's (0, 0) in the top-level image
    TRegion Visible;
    cairo_surface_t* Buffer = nullptr;
};

// What a queue entry is and how it finds its window. Input from a backend waits unaddressed
// (Hwnd 0) until a message is taken from the queue, so what the messages before it did (a press that took the
// capture, a form that went modal) decides where it goes, as on the classic desktop.
enum class TQueuedInput : Byte {
    None,        // a posted message; these go before all input, as on the classic desktop
    Addressed,   // input resolved to its window
    MouseMove,   // Pt is the screen point, WParam the MK_ flags when it arrived
    MouseButton, // Message is the client down or up message of the button; as MouseMove otherwise
    Wheel,       // a complete WM_MOUSEWHEEL for the focus (else the active window)
    Key,         // a key message for the focus; the active window takes it as a system key
    Char,        // a WM_CHAR for the focus only
    Resolving,   // being resolved now; a nested peek passes over it
};

struct TQueuedMsg {
    TMsg Msg;
    TQueuedInput Input = TQueuedInput::None;
    UInt64 Serial = 0; // finds the entry again after resolving it ran handlers that changed the queue
};

// Device context images given back (FinishDc), for the next device context of the same size:
// a window's every paint takes a client-sized image, which over a large heap would come from fresh
// pages each time. The newest are kept; each is freed with the manager.
struct TSpareDcBuffers {
    static constexpr std::size_t Max = 8;
    std::vector<cairo_surface_t*> Buffers; // oldest first
    TSpareDcBuffers() = default;
    TSpareDcBuffers(const TSpareDcBuffers&) = delete;
    TSpareDcBuffers& operator=(const TSpareDcBuffers&) = delete;
    ~TSpareDcBuffers();
};

struct TWindowManager {
    std::unordered_map<HWND, std::unique_ptr<TWndRec>> Windows;
    std::vector<HWND> TopLevels; // front first
    HWND NextHandle = 0x1000;
    HWND Focus = 0;
    HWND Active = 0;
    HWND Capture = 0;
    HWND Hover = 0; // the window the pointer was over at the last mouse move
    TCursor Cursor = crDefault;
    TPoint CursorPos;
    Byte KeyStates[256] = {};     // as the input arrived (GetAsyncKeyState)
    Byte SyncKeyStates[256] = {}; // as of the last message taken from the queue (GetKeyState)
    std::vector<TMonitorInfo> Monitors;

    // Double-click detection: the last press that could start a double click.
    HWND LastClickWnd = 0;
    UINT LastClickMsg = 0;
    Cardinal LastClickTime = 0;
    TPoint LastClickPos;

    std::deque<TQueuedMsg> Queue;
    UInt64 NextSerial = 1;
    bool QuitPosted = false;
    int QuitCode = 0;
    Cardinal LastMessageTime = 0;
    TPoint LastMessagePos;
    std::vector<TTimerRec> Timers;
    NativeUInt NextTimerId = 0x7FFF0000; // ids of timers without a window
    std::vector<THookRec> Hooks;         // newest first
    HHOOK NextHook = 1;
    std::unordered_map<HDC, TDcRec> Dcs;
    TSpareDcBuffers SpareDcBuffers;
};

// Set in a key-down's LParam when the backend decided the key's character, which then sits in
// bits 32 to 47; the classic flags use only the low 32 bits. TranslateMessage wants bits 48 to 63
// to be exactly this flag, so a sign-extended negative LParam never counts as decided.
constexpr LPARAM KeyCharDecided = LPARAM(1) << 48;
static_assert(sizeof(LPARAM) == 8, "a key's decided character travels above the classic LParam bits");

TWindowManager& WM();
TWndRec* FindWnd(HWND Wnd);
// Raises EInvalidOperation naming the routine when the window is not there.
TWndRec& WndOrFail(HWND Wnd, const char* Routine);
// Position of the window's top-left corner, and of its client area, in its top-level's image.
TPoint SurfaceOrigin(const TWndRec& W);
TPoint SurfaceClientOrigin(const TWndRec& W);
TWndRec* TopLevelOf(TWndRec* W);
LRESULT CallHooks(int Kind, int Code, WPARAM WParam, LPARAM LParam);
bool HasHooks(int Kind);
void RemoveWindowTimers(HWND Wnd);
void PurgeWindowMessages(HWND Wnd);
// Queues input from a backend, stamped with the clock and the cursor position of its arrival.
void QueueInput(TQueuedInput Input, UINT Msg, WPARAM WParam, LPARAM LParam);
// The messages queued input becomes now (none when it is refused), in order; sends what finding
// the target needs (WM_NCHITTEST, WM_MOUSEACTIVATE, WM_SETCURSOR).
std::vector<TMsg> ResolveInput(const TQueuedMsg& Raw);
// Whether queued input of that kind can become a message in the range (Min = Max = 0: any).
bool InputMayBecome(TQueuedInput Input, UINT Min, UINT Max);
// The layout of a window's non-client scroll bar (SB_HORZ or SB_VERT), in window coordinates.
TScrollBarGeometry NcScrollBar(const TWndRec& W, int Bar);
// The first window (top-levels front to back, parents before children) needing WM_PAINT.
HWND FindWindowToPaint(HWND Filter);
void ResetQueue();

// Painting (WindowPaint.cpp).
// Adds ClientRect (client coordinates) to the update region of W and of the children it covers.
void InvalidateTree(TWndRec& W, const TRect& ClientRect);
// A top-level window's image: made at the size of its bounds when first needed, and dropped by
// FreeSurface when the size changes, so a window sized several times before it is painted makes
// one image, not one per size. SurfaceOf is null for a child window.
cairo_surface_t* SurfaceOf(TWndRec& W);
void FreeSurface(TWndRec& W);
// The default window procedure's painting of the frame, the client and its background.
void DefNcPaint(TWndRec& W);
LRESULT DefPaint(TWndRec& W);
LRESULT DefEraseBackground(TWndRec& W, WPARAM WParam);

// Input (WindowInput.cpp): forgets the window last under the pointer once it is destroyed.
void UpdateHover();

} // namespace kx
