// WindowManager.cpp: the window tree, geometry, visibility, activation, focus, capture and the
// default window procedure. Painting lives in WindowPaint.cpp, input in WindowInput.cpp.
// Geometry changes invalidate what they uncover in the parent (and in the children under it), so
// the next paint pass shows a consistent picture without any window repainting everything.
#include "platform/ui/WinApi.h"

#include "platform/ui/WindowInternal.h"

#include "platform/graphics/Color.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Unicode.h"

#include <cairo.h>

#include <algorithm>

namespace kx {

namespace {

// Created by the first call of WM() and dropped by DoneWindowsUnit. FindWnd tests it without
// creating it, so a lookup made after shutdown finds nothing instead of starting a new manager.
std::unique_ptr<TWindowManager> GManager;
// Not owned. UiBackend prefers this one to the default below, and the TUiBackend destructor clears
// whichever of the two pointers names the dying object, so neither is left dangling.
TUiBackend* GBackend = nullptr;
// The backends sit above this layer, so the headless one registers itself as the default.
TUiBackend* GDefaultBackend = nullptr;

// The last resort of UiBackend when neither pointer is set: window code can then notify a backend
// without testing for null. It overrides only the wait, and the other calls get the base class
// behaviour.
class TStandInBackend final : public TUiBackend {
public:
    bool Wait(Int64 MaxWaitMs) override { return WaitWithoutDisplay(MaxWaitMs); }
};

TRect FrameInsets(const TWndRec& W) {
    return WindowFrameInsets(W.Style, W.ExStyle);
}

void SetStyleBit(TWndRec& W, Cardinal Bit, bool On) {
    if (On) {
        W.Style |= Bit;
    } else {
        W.Style &= ~Bit;
    }
}

// Returns the live list, not a copy, chosen by the Parent the record has now. A caller that
// changes Parent must therefore unlink before the change and link after it, as SetParent does. A
// nonzero Parent must be in Windows, because the lookup is not checked.
std::vector<HWND>& SiblingList(TWndRec& W) {
    if (W.Parent != 0) {
        return FindWnd(W.Parent)->Children;
    }
    return WM().TopLevels;
}

// Removes the handle from its list and does nothing when it is not there. The record itself stays
// in Windows.
void Unlink(TWndRec& W) {
    auto& List = SiblingList(W);
    List.erase(std::remove(List.begin(), List.end(), W.Handle), List.end());
}

// Places a top-level window at the front of its band (top-most windows stay in front).
void LinkFront(TWndRec& W) {
    auto& List = SiblingList(W);
    // Bands exist only among top-level windows; a child goes to the very front whatever its
    // extended style says.
    if (W.Parent != 0) {
        List.insert(List.begin(), W.Handle);
        return;
    }
    auto It = List.begin();
    // With TopLevels [A, B, C], where A and B are top-most, a normal window D is placed after
    // them, giving [A, B, D, C]. A top-most D skips the loop and gives [D, A, B, C].
    if (!(W.ExStyle & WS_EX_TOPMOST)) {
        while (It != List.end() && (FindWnd(*It)->ExStyle & WS_EX_TOPMOST)) {
            ++It;
        }
    }
    List.insert(It, W.Handle);
}

void LinkBack(TWndRec& W) {
    auto& List = SiblingList(W);
    // Children and normal top-level windows go to the very end. A top-most window goes only to the
    // end of its own band: with A top-most and C normal, [A, C] becomes [A, W, C].
    if (W.Parent != 0 || !(W.ExStyle & WS_EX_TOPMOST)) {
        List.push_back(W.Handle);
        return;
    }
    auto It = List.begin();
    while (It != List.end() && (FindWnd(*It)->ExStyle & WS_EX_TOPMOST)) {
        ++It;
    }
    List.insert(It, W.Handle);
}

// Runs WM_NCCALCSIZE so the window procedure may change the client area.
void RecalcClient(TWndRec& W) {
    // The procedure receives the whole window with its corner at (0, 0) and shrinks it in place,
    // so the result is already in the window coordinates that Client is stored in.
    TRect R = Rect(0, 0, W.Bounds.Width(), W.Bounds.Height());
    SendMessage(W.Handle, WM_NCCALCSIZE, 0, reinterpret_cast<LPARAM>(&R));
    // The handler may have destroyed the window, so the record is looked up again instead of using
    // W.
    if (TWndRec* Again = FindWnd(W.Handle)) {
        // A window smaller than its frame would get an inverted rectangle. At a width of 5 with
        // insets of 4, Left is 4 and Right is 1; Right is raised to 4 and the client width becomes
        // 0, not -3.
        R.Right = std::max(R.Right, R.Left);
        R.Bottom = std::max(R.Bottom, R.Top);
        Again->Client = R;
    }
}

// Invalidates the area a window covers (or covered) in its parent, so what it leaves is repainted.
void InvalidateUnder(TWndRec& W, const TRect& BoundsInParent) {
    // A top-level window has no parent image to repair; what it uncovers on the screen is left to
    // the backend.
    if (W.Parent == 0) {
        return;
    }
    TWndRec* P = FindWnd(W.Parent);
    if (P && P->Visible()) {
        InvalidateTree(*P, BoundsInParent);
    }
}

// Requests the frame as well as the client area. The update region is in client coordinates, which
// is why the rectangle starts at (0, 0) and not at Client's corner.
void InvalidateWhole(TWndRec& W) {
    W.FrameNeeded = true;
    InvalidateTree(W, Rect(0, 0, W.Client.Width(), W.Client.Height()));
}

void DestroyTree(HWND Wnd);

// Takes the frontmost window that can be activated, passing over the leaving one and those that
// are hidden, disabled or marked WS_EX_NOACTIVATE. With no candidate the active window becomes 0,
// which also clears the focus.
void ActivateAnother(HWND Leaving) {
    for (HWND H : WM().TopLevels) {
        TWndRec* T = FindWnd(H);
        if (H != Leaving && T && T->Visible() && !(T->Style & WS_DISABLED) && !(T->ExStyle & WS_EX_NOACTIVATE)) {
            SetActiveWindow(H);
            // Leaving at once matters: SetActiveWindow relinks the window in TopLevels, the list
            // this loop is walking.
            return;
        }
    }
    SetActiveWindow(0);
}

// Takes capture, focus and hover away from the window and its descendants. IsChild climbs the
// Parent links, so this has to run while the tree is still whole, before DestroyTree. Capture and
// focus go through their routines so the losers are told; hover is simply forgotten.
void ReleaseStateOf(HWND Wnd) {
    TWindowManager& M = WM();
    if (M.Capture != 0 && (M.Capture == Wnd || IsChild(Wnd, M.Capture))) {
        ReleaseCapture();
    }
    if (M.Focus != 0 && (M.Focus == Wnd || IsChild(Wnd, M.Focus))) {
        SetFocus(0);
    }
    if (M.Hover == Wnd || (M.Hover != 0 && IsChild(Wnd, M.Hover))) {
        M.Hover = 0;
    }
}

// Tears down a subtree. For a parent P with one child C the order is WM_DESTROY to P, WM_DESTROY
// and WM_NCDESTROY to C, then WM_NCDESTROY to P, so P's procedure can still reach C during its
// WM_DESTROY and finds C gone at its WM_NCDESTROY.
void DestroyTree(HWND Wnd) {
    TWndRec* W = FindWnd(Wnd);
    if (!W) {
        return;
    }
    // Makes DestroyWindow refuse this handle from now on, so a handler that destroys the window
    // again during WM_DESTROY does not start a second teardown.
    W->Destroying = true;
    SendMessage(Wnd, WM_DESTROY, 0, 0);
    // A copy, because each recursive call unlinks its window from the parent's list. The lookup is
    // repeated since WM_DESTROY ran code that may have removed the record.
    const std::vector<HWND> Children = FindWnd(Wnd) ? FindWnd(Wnd)->Children : std::vector<HWND>{};
    for (HWND C : Children) {
        DestroyTree(C);
    }
    SendMessage(Wnd, WM_NCDESTROY, 0, 0);
    // Timers and posted messages go after the last message was sent, so those a handler added
    // during the teardown are removed too.
    RemoveWindowTimers(Wnd);
    PurgeWindowMessages(Wnd);
    if (TWndRec* Again = FindWnd(Wnd)) {
        // Unlinking reads the record's Parent and handle, so it comes before the erase, which
        // frees the record.
        Unlink(*Again);
        FreeSurface(*Again);
        WM().Windows.erase(Wnd);
    }
}

} // namespace

TRect WindowFrameInsets(Cardinal Style, Cardinal ExStyle) {
    // Only top-level windows get the thick and dialog frames and a caption; a child's frame is its border.
    const bool TopLevel = !(Style & WS_CHILD);
    int Edge = 0;
    // The tests run from the thickest frame to the thinnest and the first match wins. The order
    // counts because WS_CAPTION contains the bits of WS_DLGFRAME and WS_BORDER: a sizable window
    // with a caption matches all three and gets the width of 4.
    if (TopLevel && (Style & WS_THICKFRAME)) {
        Edge = GetSystemMetrics(SM_CXFRAME);
    } else if (TopLevel && (Style & WS_DLGFRAME)) {
        Edge = GetSystemMetrics(SM_CXDLGFRAME);
    } else if (Style & WS_BORDER) {
        Edge = GetSystemMetrics(SM_CXBORDER);
    }
    // The edge styles add to the frame chosen above. A child with WS_BORDER and WS_EX_CLIENTEDGE
    // gets 1 + 2 = 3 on each side.
    if (ExStyle & WS_EX_CLIENTEDGE) {
        Edge += GetSystemMetrics(SM_CXEDGE);
    }
    if (ExStyle & WS_EX_STATICEDGE) {
        Edge += GetSystemMetrics(SM_CXBORDER);
    }
    TRect R{Edge, Edge, Edge, Edge};
    // WS_CAPTION is two bits, so the whole mask is compared; a plain test would give a window with
    // only a border a caption. A sizable window with a normal caption ends with insets of 4 and a
    // top of 4 + 19 = 23.
    if (TopLevel && (Style & WS_CAPTION) == WS_CAPTION) {
        R.Top += GetSystemMetrics((ExStyle & WS_EX_TOOLWINDOW) ? SM_CYSMCAPTION : SM_CYCAPTION);
    }
    return R;
}

// Creates the manager on demand, with an empty monitor list until InitWindowsUnit or SetMonitors
// fills it. A call after DoneWindowsUnit starts a fresh, empty manager.
TWindowManager& WM() {
    if (!GManager) {
        GManager = std::make_unique<TWindowManager>();
    }
    return *GManager;
}

// The pointer belongs to the manager and lasts until the window is destroyed; creating other
// windows does not move the record, since the map holds it by pointer. Sending a message may
// destroy the window, so callers keep the handle and look the record up again afterwards.
TWndRec* FindWnd(HWND Wnd) {
    if (Wnd == 0 || !GManager) {
        return nullptr;
    }
    auto It = GManager->Windows.find(Wnd);
    return It == GManager->Windows.end() ? nullptr : It->second.get();
}

TWndRec& WndOrFail(HWND Wnd, const char* Routine) {
    TWndRec* W = FindWnd(Wnd);
    if (!W) {
        throw EInvalidOperation(Utf8ToUtf16(std::string(Routine) + ": invalid window handle " + std::to_string(Wnd)));
    }
    return *W;
}

TWndRec* TopLevelOf(TWndRec* W) {
    while (W && W->Parent != 0) {
        W = FindWnd(W->Parent);
    }
    return W;
}

// Climbs to the top-level window by turns with SurfaceClientOrigin, adding each level's bounds and
// client offset. For a child at (10, 5) in a top-level window whose client area starts at (4, 23),
// the result is (14, 28).
TPoint SurfaceOrigin(const TWndRec& W) {
    if (W.Parent == 0) {
        return {0, 0};
    }
    const TWndRec* P = FindWnd(W.Parent);
    const TPoint PC = SurfaceClientOrigin(*P);
    return {PC.X + W.Bounds.Left, PC.Y + W.Bounds.Top};
}

TPoint SurfaceClientOrigin(const TWndRec& W) {
    const TPoint O = SurfaceOrigin(W);
    return {O.X + W.Client.Left, O.Y + W.Client.Top};
}

HWND CreateWindowEx(const TCreateWindowParams& Params) {
    const bool Child = (Params.Style & WS_CHILD) != 0;
    if (Child && !IsWindow(Params.Parent)) {
        throw EInvalidOperation(u"CreateWindowEx: a child window needs a parent window");
    }
    // The hook runs before the record exists, so a nonzero answer cancels the creation with
    // nothing to undo; the caller gets 0.
    if (HasHooks(WH_CBT)) {
        TCbtCreateWnd Info{&Params};
        if (CallHooks(WH_CBT, HCBT_CREATEWND, 0, reinterpret_cast<LPARAM>(&Info)) != 0) {
            return 0;
        }
    }
    auto Rec = std::make_unique<TWndRec>();
    TWndRec& W = *Rec;
    // Incremented before use, so the first handle is 0x1001. Handles are not reused while the
    // manager lives, and a stale one therefore finds no window instead of a newer one.
    W.Handle = ++WM().NextHandle;
    // Visibility is held back until the end, where ShowWindow makes it a real change from hidden
    // to shown. With the bit set already, ShowWindow would see no change and send no
    // WM_SHOWWINDOW.
    W.Style = Params.Style & ~WS_VISIBLE;
    W.ExStyle = Params.ExStyle;
    W.ClassStyle = Params.ClassStyle;
    W.Id = Params.Id;
    W.Text = Params.Caption;
    W.Proc = Params.WndProc;
    W.ClassCursor = Params.ClassCursor;
    W.ClassBackground = Params.ClassBackground;
    W.Bounds = Bounds(Params.X, Params.Y, std::max(0, Params.Width), std::max(0, Params.Height));
    // The Parent parameter has two meanings: for a child it is the containing window, for a
    // top-level window it is the owner. Only one of the two fields is set.
    W.Parent = Child ? Params.Parent : 0;
    W.Owner = Child ? 0 : Params.Parent;
    const HWND Handle = W.Handle;
    // The record must be in the map before anything below, since linking, messages and the backend
    // find it by handle. Handle is kept apart because a creation handler may destroy the window
    // and W with it.
    WM().Windows.emplace(Handle, std::move(Rec));
    LinkFront(W);
    if (!Child) {
        UiBackend().WindowCreated(Handle);
    }
    // The client area is settled before WM_CREATE, so a handler that lays out children there reads
    // real dimensions.
    RecalcClient(W);
    SendMessage(Handle, WM_NCCREATE, 0, 0);
    SendMessage(Handle, WM_CREATE, 0, 0);
    // The results of the two messages are not read; a handler that wants no window destroys it,
    // and the caller then gets 0.
    if (!IsWindow(Handle)) {
        return 0;
    }
    if (Params.Style & WS_VISIBLE) {
        // SW_SHOWNA shows the new window without activating it; activation is a separate step for
        // the caller.
        ShowWindow(Handle, SW_SHOWNA);
    }
    return Handle;
}

// Hides the window, takes its input state away, destroys the windows it owns, then its own tree,
// and tells the backend last. Returns false for an unknown handle, for one already being
// destroyed, and when a hook refuses.
bool DestroyWindow(HWND Wnd) {
    TWndRec* W = FindWnd(Wnd);
    if (!W || W->Destroying) {
        return false;
    }
    if (HasHooks(WH_CBT) && CallHooks(WH_CBT, HCBT_DESTROYWND, Wnd, 0) != 0) {
        return false;
    }
    if (W->Visible()) {
        // Hiding goes first, while the window is still whole: SetWindowPos then repaints what was
        // beneath it and hands activation to another window.
        ShowWindow(Wnd, SW_HIDE);
    }
    // Hiding has done this for a window that was visible, but a hidden one can still hold the
    // capture or the focus.
    ReleaseStateOf(Wnd);
    // Remembered now, because the record is gone by the time the backend has to be told.
    const bool WasTop = FindWnd(Wnd) && FindWnd(Wnd)->Parent == 0;
    if (WasTop) {
        // Owned windows go with their owner.
        std::vector<HWND> Owned;
        // The owned handles are collected first, because destroying a window erases it from the
        // map being walked. If one disappears together with an earlier one, its own call returns
        // false and does nothing.
        for (auto& [H, Rec] : WM().Windows) {
            if (Rec->Owner == Wnd) {
                Owned.push_back(H);
            }
        }
        for (HWND H : Owned) {
            DestroyWindow(H);
        }
    }
    DestroyTree(Wnd);
    if (WasTop) {
        UiBackend().WindowDestroyed(Wnd);
    }
    UpdateHover();
    return true;
}

bool IsWindow(HWND Wnd) {
    return FindWnd(Wnd) != nullptr;
}

HWND GetParent(HWND Wnd) {
    TWndRec* W = FindWnd(Wnd);
    if (!W) {
        return 0;
    }
    // A child reports its parent; a top-level or pop-up window reports its owner, or 0 when it has
    // none.
    return W->Parent != 0 ? W->Parent : W->Owner;
}

HWND SetParent(HWND Child, HWND NewParent) {
    TWndRec& W = WndOrFail(Child, "SetParent");
    // A window cannot go under itself or one of its own descendants: that would close a loop in
    // the Parent links, and the walks in TopLevelOf and IsChild would not end.
    if (NewParent != 0 && (NewParent == Child || IsChild(Child, NewParent) || !IsWindow(NewParent))) {
        return 0;
    }
    const HWND Old = W.Parent;
    if (Old == NewParent) {
        return Old;
    }
    // Done while Parent still names the old parent, since that is where the uncovered area is. The
    // matching call at the end uses the new one.
    if (W.Visible()) {
        InvalidateUnder(W, W.Bounds);
    }
    Unlink(W);
    // Becoming top-level means dropping WS_CHILD, joining TopLevels and being announced to the
    // backend. Bounds keeps its numbers, which from now on are read as screen coordinates.
    if (NewParent == 0) {
        W.Parent = 0;
        W.Style &= ~WS_CHILD;
        LinkFront(W);
        FreeSurface(W); // a window that was top-level already starts a blank image
        UiBackend().WindowCreated(Child);
    } else {
        // Only top-level windows have an image and a backend counterpart, so both are given up
        // before the window joins its parent's child list. Moving from one parent to another needs
        // neither step.
        if (Old == 0) {
            FreeSurface(W);
            UiBackend().WindowDestroyed(Child);
        }
        W.Parent = NewParent;
        W.Style |= WS_CHILD;
        LinkFront(W);
    }
    if (W.Visible()) {
        InvalidateWhole(W);
        InvalidateUnder(W, W.Bounds);
    }
    return Old;
}

HWND GetWindow(HWND Wnd, UINT Cmd) {
    TWndRec* W = FindWnd(Wnd);
    if (!W) {
        return 0;
    }
    if (Cmd == GW_CHILD) {
        return W->Children.empty() ? 0 : W->Children.front();
    }
    if (Cmd == GW_OWNER) {
        return W->Owner;
    }
    // A live window is in its sibling list, so the list is not empty and the search succeeds; the
    // cases below rely on that when they dereference front, back and the neighbours.
    const auto& List = SiblingList(*W);
    auto It = std::find(List.begin(), List.end(), Wnd);
    switch (Cmd) {
    case GW_HWNDFIRST:
        return List.front();
    case GW_HWNDLAST:
        return List.back();
    case GW_HWNDNEXT:
        return (It + 1) == List.end() ? 0 : *(It + 1);
    case GW_HWNDPREV:
        return It == List.begin() ? 0 : *(It - 1);
    default:
        return 0;
    }
}

HWND GetTopLevelWindow(HWND Wnd) {
    TWndRec* T = TopLevelOf(FindWnd(Wnd));
    return T ? T->Handle : 0;
}

// True for a descendant at any depth, but not for the window itself, and ownership does not count.
// A Wnd of 0 gives false, so callers can pass the focus or capture without testing it first.
bool IsChild(HWND Parent, HWND Wnd) {
    TWndRec* W = FindWnd(Wnd);
    while (W && W->Parent != 0) {
        if (W->Parent == Parent) {
            return true;
        }
        W = FindWnd(W->Parent);
    }
    return false;
}

std::vector<HWND> GetTopLevelWindows() {
    return WM().TopLevels;
}

NativeInt GetWindowLong(HWND Wnd, int Index) {
    TWndRec* W = FindWnd(Wnd);
    if (!W) {
        return 0;
    }
    switch (Index) {
    case GWL_STYLE:
        return static_cast<NativeInt>(W->Style);
    case GWL_EXSTYLE:
        return static_cast<NativeInt>(W->ExStyle);
    case GWL_ID:
        return W->Id;
    case GWL_USERDATA:
        return W->UserData;
    default:
        return 0;
    }
}

// Only stores the value: nothing is laid out or repainted. After a change of frame styles the
// client area is recomputed by SetWindowPos with SWP_FRAMECHANGED. Returns the previous value, or
// 0 for an unknown window or index.
NativeInt SetWindowLong(HWND Wnd, int Index, NativeInt Value) {
    TWndRec* W = FindWnd(Wnd);
    if (!W) {
        return 0;
    }
    const NativeInt Old = GetWindowLong(Wnd, Index);
    switch (Index) {
    case GWL_STYLE: {
        // Visibility and enabling change only through ShowWindow and EnableWindow.
        const Cardinal Keep = W->Style & (WS_VISIBLE | WS_DISABLED | WS_CHILD);
        // Writing 0 to a visible child leaves WS_VISIBLE and WS_CHILD set. WS_CHILD has to agree
        // with Parent and with the list the window is in, so it changes through SetParent.
        W->Style = (static_cast<Cardinal>(Value) & ~(WS_VISIBLE | WS_DISABLED | WS_CHILD)) | Keep;
        break;
    }
    case GWL_EXSTYLE:
        W->ExStyle = static_cast<Cardinal>(Value);
        break;
    case GWL_ID:
        W->Id = Value;
        break;
    case GWL_USERDATA:
        W->UserData = Value;
        break;
    default:
        break;
    }
    return Old;
}

TWndProc GetWindowProc(HWND Wnd) {
    TWndRec* W = FindWnd(Wnd);
    return W ? W->Proc : TWndProc{};
}

TWndProc SetWindowProc(HWND Wnd, TWndProc Proc) {
    TWndRec& W = WndOrFail(Wnd, "SetWindowProc");
    TWndProc Old = std::move(W.Proc);
    W.Proc = std::move(Proc);
    return Old;
}

// An empty procedure falls back to the default one, so a value from GetWindowProc can be called
// even when the window did not exist.
LRESULT CallWindowProc(const TWndProc& Proc, HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (!Proc) {
        return DefWindowProc(Wnd, Msg, WParam, LParam);
    }
    return Proc(Wnd, Msg, WParam, LParam);
}

bool SetWindowText(HWND Wnd, const String& Text) {
    // The message carries a pointer to the caller's string, which is good only while the message
    // is being handled. A handler has to copy the text, as DefWindowProc does.
    return SendMessage(Wnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(&Text)) != 0;
}

String GetWindowText(HWND Wnd) {
    TWndRec* W = FindWnd(Wnd);
    return W ? W->Text : String();
}

// Works out the flags and leaves the change to SetWindowPos. The result is the former visibility,
// not success: showing a hidden window returns false.
bool ShowWindow(HWND Wnd, int Cmd) {
    TWndRec* W = FindWnd(Wnd);
    if (!W) {
        return false;
    }
    const bool WasVisible = W->Visible();
    const bool Show = Cmd != SW_HIDE;
    const bool Activate = Show && Cmd != SW_SHOWNA && Cmd != SW_SHOWNOACTIVATE && Cmd != SW_SHOWMINIMIZED;
    UINT Flags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | (Show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW);
    if (!Activate) {
        Flags |= SWP_NOACTIVATE;
    }
    // Sent only on a real change, and before it takes effect, so a handler still sees the old
    // visibility.
    if (Show != WasVisible) {
        SendMessage(Wnd, WM_SHOWWINDOW, Show ? 1 : 0, 0);
    }
    SetWindowPos(Wnd, 0, 0, 0, 0, 0, Flags);
    return WasVisible;
}

// The window's own bit is not enough: one hidden ancestor hides it, so the chain is checked up to
// the top-level window.
bool IsWindowVisible(HWND Wnd) {
    TWndRec* W = FindWnd(Wnd);
    while (W) {
        if (!W->Visible()) {
            return false;
        }
        if (W->Parent == 0) {
            return true;
        }
        W = FindWnd(W->Parent);
    }
    return false;
}

// Returns whether the window was disabled before. When it is already in the wanted state nothing
// is sent.
bool EnableWindow(HWND Wnd, bool Enable) {
    TWndRec* W = FindWnd(Wnd);
    if (!W) {
        return false;
    }
    const bool WasDisabled = (W->Style & WS_DISABLED) != 0;
    if (WasDisabled == !Enable) {
        return WasDisabled;
    }
    if (!Enable) {
        // The bit is set before focus and capture are taken away, so the handlers that run then
        // already find the window disabled and SetFocus refuses to give it the focus back.
        // Descendants lose both as well, though their own style stays as it is.
        W->Style |= WS_DISABLED;
        if (WM().Focus == Wnd || IsChild(Wnd, WM().Focus)) {
            SetFocus(0);
        }
        if (WM().Capture == Wnd || IsChild(Wnd, WM().Capture)) {
            ReleaseCapture();
        }
    } else {
        W->Style &= ~WS_DISABLED;
    }
    SendMessage(Wnd, WM_ENABLE, Enable ? 1 : 0, 0);
    return WasDisabled;
}

bool IsWindowEnabled(HWND Wnd) {
    TWndRec* W = FindWnd(Wnd);
    return W && !(W->Style & WS_DISABLED);
}

namespace {

void ApplyZOrder(TWndRec& W, HWND InsertAfter) {
    if (InsertAfter == HWND_TOPMOST || InsertAfter == HWND_NOTOPMOST) {
        if (W.Parent == 0) {
            // The style changes before relinking because LinkFront reads it to choose the band.
            // For a child both values just mean the front of its list.
            if (InsertAfter == HWND_TOPMOST) {
                W.ExStyle |= WS_EX_TOPMOST;
            } else {
                W.ExStyle &= ~WS_EX_TOPMOST;
            }
        }
        Unlink(W);
        LinkFront(W);
        return;
    }
    Unlink(W);
    if (InsertAfter == HWND_TOP) {
        LinkFront(W);
        return;
    }
    if (InsertAfter == HWND_BOTTOM) {
        LinkBack(W);
        return;
    }
    auto& List = SiblingList(W);
    auto It = std::find(List.begin(), List.end(), InsertAfter);
    // With siblings [A, B, C], placing C after A gives [A, C, B]. A handle that is not a sibling
    // puts the window at the front.
    List.insert(It == List.end() ? List.begin() : It + 1, W.Handle);
}

// A sizable top-level window keeps to the track sizes its procedure answers, as the classic
// desktop's default handling of a position change keeps it, whoever asks for the size (the program,
// or a desktop without a window manager to hold the limits): it is laid out for the size it gets.
void KeepToTrackSize(HWND Wnd, int& Cx, int& Cy) {
    const TWndRec* W = FindWnd(Wnd);
    if (W->Parent != 0 || !(W->Style & WS_THICKFRAME) || (W->Style & (WS_CHILD | WS_MINIMIZE))) {
        return;
    }
    TMinMaxInfo Info;
    // The upper limit starts so high that it hardly restricts anything unless the procedure lowers
    // it.
    Info.MaxTrackSize = {32767, 32767};
    SendMessage(Wnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&Info));
    // The minimum is applied last and wins over a smaller maximum: with a maximum of 100 and a
    // minimum of 200, a request for 150 first becomes 100 and then 200.
    Cx = std::max(std::min(Cx, Info.MaxTrackSize.X), Info.MinTrackSize.X);
    Cy = std::max(std::min(Cy, Info.MaxTrackSize.Y), Info.MinTrackSize.Y);
}

} // namespace

// The one place where position, size, z-order and visibility change. It repairs the old area,
// updates the record, lays out the client area, invalidates the new area, informs the backend, and
// then sends WM_WINDOWPOSCHANGED. Messages go out at several points, so the record is looked up
// again between the stages.
bool SetWindowPos(HWND Wnd, HWND InsertAfter, int X, int Y, int Cx, int Cy, UINT Flags) {
    if (!FindWnd(Wnd)) {
        return false;
    }
    if (!(Flags & SWP_NOSIZE)) {
        // Asked before the record is read, since the handler may move, resize or destroy the
        // window.
        KeepToTrackSize(Wnd, Cx, Cy);
    }
    TWndRec* W = FindWnd(Wnd);
    if (!W) {
        return false;
    }
    const TRect OldBounds = W->Bounds;
    const TRect OldClient = W->Client;
    const bool WasVisible = W->Visible();
    TRect NewBounds = OldBounds;
    if (!(Flags & SWP_NOMOVE)) {
        NewBounds = Bounds(X, Y, NewBounds.Width(), NewBounds.Height());
    }
    if (!(Flags & SWP_NOSIZE)) {
        // Measured from the new left edge, so moving and sizing combine in one call. Negative
        // sizes count as 0.
        NewBounds.Right = NewBounds.Left + std::max(0, Cx);
        NewBounds.Bottom = NewBounds.Top + std::max(0, Cy);
    }
    const bool Moved = NewBounds.TopLeft() != OldBounds.TopLeft();
    const bool Sized = NewBounds.Width() != OldBounds.Width() || NewBounds.Height() != OldBounds.Height();
    bool NowVisible = WasVisible;
    if (Flags & SWP_SHOWWINDOW) {
        NowVisible = true;
    }
    if (Flags & SWP_HIDEWINDOW) {
        NowVisible = false;
    }
    if (WasVisible) {
        // The old area is invalidated before the record changes, because the parent must repaint
        // what the window leaves even when it is only moved.
        InvalidateUnder(*W, OldBounds);
    }
    W->Bounds = NewBounds;
    SetStyleBit(*W, WS_VISIBLE, NowVisible);
    if (!(Flags & SWP_NOZORDER)) {
        ApplyZOrder(*W, InsertAfter);
    }
    if (Sized || (Flags & SWP_FRAMECHANGED)) {
        FreeSurface(*W); // the next image is made at the new size
        RecalcClient(*W);
    }
    W = FindWnd(Wnd);
    if (!W) {
        return false;
    }
    if (NowVisible && (!WasVisible || Sized || Moved || (Flags & (SWP_FRAMECHANGED)) || !(Flags & SWP_NOZORDER))) {
        // A top-level window that only moved keeps its image and the backend shows it elsewhere. A
        // child is painted into the image it shares with its parent, so a move or a new place in
        // the z-order means painting it again.
        if (!WasVisible || Sized || (Flags & SWP_FRAMECHANGED) || W->Parent != 0) {
            InvalidateWhole(*W);
        }
        InvalidateUnder(*W, NewBounds);
    }
    if (!NowVisible && WasVisible) {
        // A hidden window cannot keep capture or focus. These go first, then activation passes on
        // if it was the active window.
        ReleaseStateOf(Wnd);
        if (WM().Active == Wnd) {
            ActivateAnother(Wnd);
        }
    }
    if (W->Parent == 0 && (Moved || Sized || NowVisible != WasVisible || !(Flags & SWP_NOZORDER))) {
        UiBackend().WindowChanged(Wnd);
    }
    TWindowPos Pos{Wnd, InsertAfter, NewBounds.Left, NewBounds.Top, NewBounds.Width(), NewBounds.Height(), Flags};
    // The flags are rewritten to tell what really changed, since DefWindowProc derives WM_MOVE and
    // WM_SIZE from them. A MoveWindow to the present bounds ends with both SWP_NOMOVE and
    // SWP_NOSIZE, and neither message follows.
    if (!Moved) {
        Pos.Flags |= SWP_NOMOVE;
    }
    // A changed client area counts as a size change even at equal bounds, for instance when
    // SWP_FRAMECHANGED made room for a scroll bar, so the layout still gets its WM_SIZE.
    if (!Sized && W->Client == OldClient) {
        Pos.Flags |= SWP_NOSIZE;
    } else {
        Pos.Flags &= ~SWP_NOSIZE;
    }
    SendMessage(Wnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&Pos));
    // Activation comes only with the step from hidden to shown, after the handlers have seen the
    // new position. A window that was visible already is not activated here.
    if (NowVisible && !WasVisible && W->Parent == 0 && !(Flags & SWP_NOACTIVATE) && IsWindow(Wnd)) {
        TWndRec* Again = FindWnd(Wnd);
        if (Again && !(Again->ExStyle & WS_EX_NOACTIVATE)) {
            SetActiveWindow(Wnd);
        }
    }
    UpdateHover();
    return true;
}

bool MoveWindow(HWND Wnd, int X, int Y, int Width, int Height, bool Repaint) {
    return SetWindowPos(Wnd, 0, X, Y, Width, Height, SWP_NOZORDER | SWP_NOACTIVATE | (Repaint ? 0 : SWP_NOREDRAW));
}

bool BringWindowToTop(HWND Wnd) {
    return SetWindowPos(Wnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

bool GetWindowRect(HWND Wnd, TRect& R) {
    TWndRec* W = FindWnd(Wnd);
    if (!W) {
        return false;
    }
    // A child's bounds are in its parent's client coordinates and need mapping to the screen; a
    // top-level window's are screen coordinates already.
    const TPoint Origin = W->Parent == 0 ? W->Bounds.TopLeft() : MapWindowPoint(W->Parent, 0, W->Bounds.TopLeft());
    R = Bounds(Origin.X, Origin.Y, W->Bounds.Width(), W->Bounds.Height());
    return true;
}

bool GetClientRect(HWND Wnd, TRect& R) {
    TWndRec* W = FindWnd(Wnd);
    if (!W) {
        R = {};
        return false;
    }
    R = Rect(0, 0, W->Client.Width(), W->Client.Height());
    return true;
}

TPoint ClientToScreen(HWND Wnd, const TPoint& P) {
    return MapWindowPoint(Wnd, 0, P);
}
TPoint ScreenToClient(HWND Wnd, const TPoint& P) {
    return MapWindowPoint(0, Wnd, P);
}

// Goes through screen coordinates. A handle of 0, or one without a window, has the origin (0, 0)
// and so stands for the screen. For a top-level window at (100, 100) with its client area at (4,
// 23), the client point (5, 5) maps to the screen point (109, 128).
TPoint MapWindowPoint(HWND From, HWND To, const TPoint& P) {
    auto ClientScreenOrigin = [](HWND H) -> TPoint {
        TWndRec* W = FindWnd(H);
        if (!W) {
            return {0, 0};
        }
        TWndRec* T = TopLevelOf(W);
        const TPoint O = SurfaceClientOrigin(*W);
        return {T->Bounds.Left + O.X, T->Bounds.Top + O.Y};
    };
    const TPoint A = ClientScreenOrigin(From);
    const TPoint B = ClientScreenOrigin(To);
    return {P.X + A.X - B.X, P.Y + A.Y - B.Y};
}

namespace {

// The point is in the coordinates Bounds uses: the parent's client area for a child, the screen
// for a top-level window. Shape is in window coordinates, hence the subtraction.
bool WindowContains(const TWndRec& W, const TPoint& InParent) {
    if (!W.Bounds.Contains(InParent)) {
        return false;
    }
    return !W.Shape || W.Shape->Contains(InParent.X - W.Bounds.Left, InParent.Y - W.Bounds.Top);
}

// The deepest visible descendant under a point in W's client coordinates; skips disabled
// children when asked, as WindowFromPoint does.
TWndRec* DeepestAt(TWndRec& W, TPoint Client, bool SkipDisabled) {
    // The list is front first, so the first child that contains the point wins and those behind it
    // are not tried. A hidden child, or a point cut away by a child's shape, falls through to the
    // next one.
    for (HWND H : W.Children) {
        TWndRec* C = FindWnd(H);
        if (!C || !C->Visible() || !WindowContains(*C, Client)) {
            continue;
        }
        if (SkipDisabled && (C->Style & WS_DISABLED)) {
            continue;
        }
        // Takes off the child's position and its client offset, giving the point in the child's
        // own client coordinates for the next level. On the child's border it can be negative, and
        // the child itself is then the likely answer.
        const TPoint Inner{Client.X - C->Bounds.Left - C->Client.Left, Client.Y - C->Bounds.Top - C->Client.Top};
        return DeepestAt(*C, Inner, SkipDisabled);
    }
    return &W;
}

} // namespace

namespace {

// Whether the top-level window's own image holds its key colour at a point of the screen.
bool IsKeyPixel(TWndRec& T, const TPoint& Screen) {
    // The colour key is tested first so that a window without one does not get an image made just
    // for a hit test.
    cairo_surface_t* Image = T.ColorKey < 0 ? nullptr : SurfaceOf(T);
    if (!Image) {
        return false;
    }
    // Cairo may hold back drawing; its surfaces must be flushed before their pixels are read
    // directly.
    cairo_surface_flush(Image);
    const int X = Screen.X - T.Bounds.Left;
    const int Y = Screen.Y - T.Bounds.Top;
    if (X < 0 || Y < 0 || X >= cairo_image_surface_get_width(Image) || Y >= cairo_image_surface_get_height(Image)) {
        return false;
    }
    // Rows are found by the stride in bytes, which can exceed the width times the pixel size.
    const unsigned char* Row =
        cairo_image_surface_get_data(Image) + static_cast<size_t>(Y) * cairo_image_surface_get_stride(Image);
    return PixelToColor(reinterpret_cast<const Cardinal*>(Row)[X]) == T.ColorKey;
}

} // namespace

// A top-level window that answers HTTRANSPARENT (a hint shown over the cell it explains) lets the
// point through to the windows beneath, as the classic desktop does for its own thread's windows.
HWND WindowFromPoint(const TPoint& Screen) {
    for (HWND H : WM().TopLevels) {
        TWndRec* T = FindWnd(H);
        if (!T || !T->Visible() || !WindowContains(*T, Screen) || IsKeyPixel(*T, Screen)) {
            continue;
        }
        if (SendMessage(H, WM_NCHITTEST, 0, MakeLParam(Screen.X, Screen.Y)) == HTTRANSPARENT) {
            continue;
        }
        const TPoint Client{Screen.X - T->Bounds.Left - T->Client.Left, Screen.Y - T->Bounds.Top - T->Client.Top};
        // A disabled child does not take the point: a sibling behind it or the parent gets it
        // instead.
        return DeepestAt(*T, Client, true)->Handle;
    }
    return 0;
}

// Looks only at direct children and, unlike WindowFromPoint, accepts disabled ones. The parent
// itself is the answer when no child is hit, and 0 when the point is outside the parent's
// rectangle.
HWND ChildWindowFromPoint(HWND Parent, const TPoint& Client) {
    TWndRec* W = FindWnd(Parent);
    if (!W) {
        return 0;
    }
    // The given point is in client coordinates, but the frame counts as inside too, so the test is
    // made in window coordinates.
    const TPoint InWindow{Client.X + W->Client.Left, Client.Y + W->Client.Top};
    if (!Rect(0, 0, W->Bounds.Width(), W->Bounds.Height()).Contains(InWindow)) {
        return 0;
    }
    for (HWND H : W->Children) {
        TWndRec* C = FindWnd(H);
        if (C && C->Visible() && WindowContains(*C, Client)) {
            return H;
        }
    }
    return Parent;
}

bool SetWindowRgn(HWND Wnd, const TRegion* Region, bool Redraw) {
    TWndRec* W = FindWnd(Wnd);
    if (!W) {
        return false;
    }
    if (W->Visible()) {
        // Repairs the parent across the full rectangle, so parts that the new shape cuts away show
        // what is beneath them.
        InvalidateUnder(*W, W->Bounds);
    }
    // The region is copied and stays the caller's. Null takes the shape away and the whole
    // rectangle counts again.
    W->Shape = Region ? std::make_unique<TRegion>(*Region) : nullptr;
    if (W->Visible() && Redraw) {
        InvalidateWhole(*W);
    }
    if (W->Parent == 0) {
        UiBackend().WindowChanged(Wnd);
    }
    return true;
}

bool GetWindowRgn(HWND Wnd, TRegion& Region) {
    TWndRec* W = FindWnd(Wnd);
    if (!W || !W->Shape) {
        return false;
    }
    Region = *W->Shape;
    return true;
}

bool SetLayeredWindowAttributes(HWND Wnd, Integer Key, Byte Alpha, Cardinal Flags) {
    TWndRec* W = FindWnd(Wnd);
    if (!W || !(W->ExStyle & WS_EX_LAYERED)) {
        return false;
    }
    // An attribute whose flag is missing goes back to its default, not to its last value: a call
    // with only LWA_COLORKEY makes the window fully opaque.
    W->Alpha = (Flags & LWA_ALPHA) ? Alpha : 255;
    // The mask keeps the key between 0 and 0xFFFFFF, so it cannot be mistaken for -1, which means
    // no key.
    W->ColorKey = (Flags & LWA_COLORKEY) ? static_cast<Integer>(ColorToRGB(Key) & 0xFFFFFF) : -1;
    UiBackend().WindowChanged(Wnd);
    return true;
}

bool GetLayeredWindowAttributes(HWND Wnd, Integer& Key, Byte& Alpha, Cardinal& Flags) {
    TWndRec* W = FindWnd(Wnd);
    if (!W || !(W->ExStyle & WS_EX_LAYERED)) {
        return false;
    }
    Key = W->ColorKey < 0 ? 0 : W->ColorKey;
    Alpha = W->Alpha;
    // The flags are worked out from the values, as the ones passed in are not stored. An alpha of
    // 255 that was set explicitly is reported without LWA_ALPHA.
    Flags = (W->ColorKey >= 0 ? LWA_COLORKEY : 0) | (W->Alpha != 255 ? LWA_ALPHA : 0);
    return true;
}

bool SetWindowIcon(HWND Wnd, const TWindowImage& Icon) {
    TWndRec* W = FindWnd(Wnd);
    if (!W || W->IsChild()) {
        return false;
    }
    W->Icon = Icon;
    UiBackend().WindowChanged(Wnd);
    return true;
}

TWindowImage GetWindowIcon(HWND Wnd) {
    TWndRec* W = FindWnd(Wnd);
    return W ? W->Icon : TWindowImage();
}

Byte GetWindowOpacity(HWND Wnd) {
    TWndRec* W = FindWnd(Wnd);
    return W ? W->Alpha : 255;
}

// A child stands for its top-level window. The old window is told first, then the new one is
// raised and told. Returns the previously active window, which may be 0, and also 0 when a hook
// refuses.
HWND SetActiveWindow(HWND Wnd) {
    TWindowManager& M = WM();
    TWndRec* T = TopLevelOf(FindWnd(Wnd));
    const HWND New = T ? T->Handle : 0;
    const HWND Old = M.Active;
    if (New == Old) {
        return Old;
    }
    if (HasHooks(WH_CBT) && CallHooks(WH_CBT, HCBT_ACTIVATE, New, 0) != 0) {
        return 0;
    }
    // Active still names the old window while it handles these messages.
    if (IsWindow(Old)) {
        SendMessage(Old, WM_NCACTIVATE, 0, 0);
        SendMessage(Old, WM_ACTIVATE, WA_INACTIVE, static_cast<LPARAM>(New));
    }
    // The old window's handlers may have destroyed the new one; then nothing is active, and the
    // focus is cleared with it.
    M.Active = IsWindow(New) ? New : 0;
    if (M.Active == 0) {
        if (M.Focus != 0) {
            SetFocus(0);
        }
        return Old;
    }
    TWndRec* W = FindWnd(New);
    Unlink(*W);
    LinkFront(*W);
    UiBackend().WindowChanged(New);
    SendMessage(New, WM_NCACTIVATE, 1, 0);
    // The default handling of this message gives the window the focus. SetFocus finds Active
    // already set to this window, so the two routines do not call each other without end.
    SendMessage(New, WM_ACTIVATE, WA_ACTIVE, static_cast<LPARAM>(Old));
    return Old;
}

HWND GetActiveWindow() {
    return WM().Active;
}
HWND GetForegroundWindow() {
    return WM().Active;
}
bool SetForegroundWindow(HWND Wnd) {
    SetActiveWindow(Wnd);
    // Compares the outcome, because the result of SetActiveWindow can be 0 both for a refusal and
    // when no window was active before.
    return GetActiveWindow() == GetTopLevelWindow(Wnd);
}

// Activates the target's top-level window if needed, then moves the focus with a message to each
// side. Returns the focus at entry, or 0 when the target is missing or disabled or a hook refuses.
// Passing 0 clears the focus without asking the hooks.
HWND SetFocus(HWND Wnd) {
    TWindowManager& M = WM();
    const HWND Old = M.Focus;
    if (Wnd != 0) {
        TWndRec* W = FindWnd(Wnd);
        if (!W || (W->Style & WS_DISABLED)) {
            return 0;
        }
        if (HasHooks(WH_CBT) && CallHooks(WH_CBT, HCBT_SETFOCUS, Wnd, static_cast<LPARAM>(Old)) != 0) {
            return 0;
        }
        const HWND Top = GetTopLevelWindow(Wnd);
        if (Top != M.Active) {
            SetActiveWindow(Top);
        }
        // Activation may have put the focus here already, for example when Wnd is the top-level
        // window itself; a second WM_SETFOCUS is avoided.
        if (M.Focus == Wnd) {
            return Old;
        }
    }
    // Read again because activation may have moved the focus. WM_KILLFOCUS must go to the window
    // that has it now, not to the one that had it at entry.
    const HWND Before = M.Focus;
    if (Before == Wnd) {
        return Old;
    }
    if (IsWindow(Before)) {
        SendMessage(Before, WM_KILLFOCUS, Wnd, 0);
    }
    // The handler of WM_KILLFOCUS may have destroyed the target, so it is checked once more before
    // it is recorded.
    M.Focus = IsWindow(Wnd) ? Wnd : 0;
    if (M.Focus != 0) {
        SendMessage(M.Focus, WM_SETFOCUS, Before, 0);
    }
    return Old;
}

HWND GetFocus() {
    return WM().Focus;
}

HWND SetCapture(HWND Wnd) {
    TWindowManager& M = WM();
    const HWND Old = M.Capture;
    if (!IsWindow(Wnd)) {
        return Old;
    }
    // Recorded before the old holder is told, so GetCapture already gives the new window inside
    // its handler. A handle without a window leaves the capture as it was.
    M.Capture = Wnd;
    if (Old != 0 && Old != Wnd && IsWindow(Old)) {
        SendMessage(Old, WM_CAPTURECHANGED, 0, static_cast<LPARAM>(Wnd));
    }
    return Old;
}

bool ReleaseCapture() {
    TWindowManager& M = WM();
    const HWND Old = M.Capture;
    // Cleared before the message goes out: a handler that calls ReleaseCapture again finds 0 and
    // sends nothing more.
    M.Capture = 0;
    if (Old != 0 && IsWindow(Old)) {
        SendMessage(Old, WM_CAPTURECHANGED, 0, 0);
    }
    return true;
}

HWND GetCapture() {
    return WM().Capture;
}

TCursor SetCursor(TCursor Cursor) {
    const TCursor Old = WM().Cursor;
    WM().Cursor = Cursor;
    return Old;
}

TCursor GetCursor() {
    return WM().Cursor;
}

bool HideCaret(HWND Wnd) {
    TWndRec* W = FindWnd(Wnd);
    if (!W) {
        return false;
    }
    // Calls nest: after two hides the caret returns only with the second ShowCaret. The window is
    // repainted each time so that the picture follows the count.
    ++W->CaretHideCount;
    InvalidateRect(Wnd, nullptr, false);
    return true;
}

bool ShowCaret(HWND Wnd) {
    TWndRec* W = FindWnd(Wnd);
    // A show without a matching hide is refused, which keeps the count from going below 0.
    if (!W || W->CaretHideCount == 0) {
        return false;
    }
    --W->CaretHideCount;
    InvalidateRect(Wnd, nullptr, false);
    return true;
}

bool IsCaretHidden(HWND Wnd) {
    const TWndRec* W = FindWnd(Wnd);
    return W && W->CaretHideCount > 0;
}

bool GetCursorPos(TPoint& P) {
    P = WM().CursorPos;
    return true;
}

bool SetCursorPos(int X, int Y) {
    // Only the recorded position changes; no mouse move is queued for it.
    WM().CursorPos = {X, Y};
    return true;
}

namespace {

// Moves the pressed bit 0x80 to the sign bit and keeps bit 0, the toggle state. A byte of 0x81
// gives 0x8001, which is -32767 as a SmallInt, so callers can test for a pressed key with "less
// than 0".
SmallInt KeyStateValue(Byte S) {
    return static_cast<SmallInt>(((S & 0x80) ? 0x8000 : 0) | (S & 1));
}

} // namespace

SmallInt GetKeyState(int VirtualKey) {
    // The mask keeps the index within the 256 entries.
    return KeyStateValue(WM().SyncKeyStates[VirtualKey & 0xFF]);
}

SmallInt GetAsyncKeyState(int VirtualKey) {
    return KeyStateValue(WM().KeyStates[VirtualKey & 0xFF]);
}

int GetSystemMetrics(int Index) {
    // Screen sizes come from the first monitor. Before there is one, they fall back to the size
    // InitWindowsUnit would set. The frame and caption sizes below are fixed and feed
    // WindowFrameInsets, so changing one changes the client area of windows laid out afterwards.
    const TRect Screen = WM().Monitors.empty() ? Rect(0, 0, 1280, 1024) : WM().Monitors.front().Monitor;
    switch (Index) {
    case SM_CXSCREEN:
        return Screen.Width();
    case SM_CYSCREEN:
        return Screen.Height();
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
        return ScrollBarSize;
    case SM_CYCAPTION:
        return 19;
    case SM_CYSMCAPTION:
        return 15;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    case SM_CXEDGE:
    case SM_CYEDGE:
        return 2;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return 3;
    case SM_CXFRAME:
    case SM_CYFRAME:
        return 4;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
        return 4;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
        return 32;
    case SM_CXSMICON:
    case SM_CYSMICON:
        return 16;
    case SM_CXSMSIZE:
    case SM_CYSMSIZE:
        return 15;
    case SM_CMONITORS:
        return static_cast<int>(std::max<size_t>(1, WM().Monitors.size()));
    default:
        return 0;
    }
}

Cardinal GetDoubleClickTime() {
    return 500;
}

std::vector<TMonitorInfo> GetMonitors() {
    return WM().Monitors;
}

void SetMonitors(const std::vector<TMonitorInfo>& Monitors) {
    // An empty list is ignored: MonitorFromPoint and MonitorFromRect take the first entry without
    // testing for one.
    if (Monitors.empty()) {
        return;
    }
    WM().Monitors = Monitors;
}

TMonitorInfo MonitorFromPoint(const TPoint& P) {
    for (const TMonitorInfo& M : WM().Monitors) {
        if (M.Monitor.Contains(P)) {
            return M;
        }
    }
    // A point outside the monitors belongs to the first one. The list must have been filled by
    // InitWindowsUnit or SetMonitors.
    return WM().Monitors.front();
}

// Picks the monitor with the largest overlap, or the nearest one when nothing overlaps. On a tie
// the earlier monitor stays.
TMonitorInfo MonitorFromRect(const TRect& R) {
    const TMonitorInfo* Best = &WM().Monitors.front();
    // Starts below any possible area, so the first monitor is taken even when it does not overlap,
    // and its distance becomes the one to beat.
    Int64 BestArea = -1;
    Int64 BestDistance = -1;
    for (const TMonitorInfo& M : WM().Monitors) {
        TRect Common;
        const Int64 Area = IntersectRect(Common, R, M.Monitor) ? Int64{Common.Width()} * Common.Height() : 0;
        // The gap along one axis, or 0 where the spans meet. For a rectangle from 2600 to 2700 the
        // gap is 1320 to a monitor ending at 1280, but 40 to one spanning 1280 to 2560. With no
        // vertical gap the squares are 1742400 and 1600, so the second wins.
        const Int64 DX = std::max({0, M.Monitor.Left - R.Right, R.Left - M.Monitor.Right});
        const Int64 DY = std::max({0, M.Monitor.Top - R.Bottom, R.Top - M.Monitor.Bottom});
        const Int64 Distance = DX * DX + DY * DY;
        if (Area > BestArea || (Area == 0 && BestArea == 0 && Distance < BestDistance)) {
            Best = &M;
            BestArea = Area;
            BestDistance = Distance;
        }
    }
    return *Best;
}

// --- Default window procedure ---

namespace {

LRESULT DefNcHitTest(TWndRec& W, LPARAM LParam) {
    TRect WR;
    GetWindowRect(W.Handle, WR);
    const TPoint P{LParamX(LParam) - WR.Left, LParamY(LParam) - WR.Top};
    if (!Rect(0, 0, WR.Width(), WR.Height()).Contains(P)) {
        return HTNOWHERE;
    }
    if (W.Client.Contains(P)) {
        return HTCLIENT;
    }
    // The bars lie just outside the client area, in the strips DefNcCalcSize took from it. The
    // corner where both strips meet belongs to neither and is reported as border.
    if ((W.Style & WS_VSCROLL) && P.X >= W.Client.Right && P.X < W.Client.Right + ScrollBarSize &&
        P.Y >= W.Client.Top && P.Y < W.Client.Bottom) {
        return HTVSCROLL;
    }
    if ((W.Style & WS_HSCROLL) && P.Y >= W.Client.Bottom && P.Y < W.Client.Bottom + ScrollBarSize &&
        P.X >= W.Client.Left && P.X < W.Client.Right) {
        return HTHSCROLL;
    }
    // The left inset is the frame width without the caption, so the top rows of the frame stay
    // border. For a sizable window with insets of 4 and a top of 23, rows 4 to 22 are caption.
    if (!W.IsChild() && (W.Style & WS_CAPTION) == WS_CAPTION && P.Y < W.Client.Top && P.Y >= FrameInsets(W).Left) {
        return HTCAPTION;
    }
    return HTBORDER;
}

void DefNcCalcSize(TWndRec& W, LPARAM LParam) {
    TRect& R = *reinterpret_cast<TRect*>(LParam);
    // The rectangle arrives as the whole window and leaves as the client area. At 200 by 100, a
    // sizable window with a caption gets (4, 23) to (196, 96), less the scroll bars. RecalcClient
    // corrects a result that turns inside out.
    const TRect In = FrameInsets(W);
    R.Left += In.Left;
    R.Top += In.Top;
    R.Right -= In.Right;
    R.Bottom -= In.Bottom;
    if (W.Style & WS_VSCROLL) {
        R.Right -= ScrollBarSize;
    }
    if (W.Style & WS_HSCROLL) {
        R.Bottom -= ScrollBarSize;
    }
}

LRESULT DefSetCursor(TWndRec& W, WPARAM WParam, LPARAM LParam) {
    const HWND Self = W.Handle;
    // The parent goes first and can settle the cursor by answering nonzero. Otherwise its default
    // handling sets its own cursor and returns 0, and the child then replaces it, so the innermost
    // window decides.
    if (W.Parent != 0 && SendMessage(W.Parent, WM_SETCURSOR, WParam, LParam) != 0) {
        return 1;
    }
    TWndRec* Again = FindWnd(Self);
    if (!Again) {
        return 0;
    }
    // Read as a signed word, because some hit codes are negative.
    const int Hit = static_cast<SmallInt>(LParam & 0xFFFF);
    if (Hit == HTCLIENT) {
        SetCursor(Again->ClassCursor);
    } else {
        SetCursor(crArrow);
    }
    return 0;
}

void DefScrollClick(TWndRec& W, WPARAM Hit, LPARAM LParam) {
    const bool Vert = Hit == HTVSCROLL;
    const HWND Self = W.Handle;
    TRect WR;
    GetWindowRect(Self, WR);
    // The message gives the point on the screen, while the scroll bar layout is in window
    // coordinates.
    const TPoint P{LParamX(LParam) - WR.Left, LParamY(LParam) - WR.Top};
    WPARAM Code = SB_ENDSCROLL;
    switch (NcScrollBar(W, Vert ? SB_VERT : SB_HORZ).PartAt(P)) {
    // The codes for up and down serve the horizontal bar too, where the same values mean left and
    // right.
    case TScrollBarPart::FirstArrow:
        Code = SB_LINEUP;
        break;
    case TScrollBarPart::SecondArrow:
        Code = SB_LINEDOWN;
        break;
    case TScrollBarPart::PageBefore:
        Code = SB_PAGEUP;
        break;
    case TScrollBarPart::PageAfter:
        Code = SB_PAGEDOWN;
        break;
    default:
        return; // the thumb is not dragged from here, and an idle bar does nothing
    }
    const UINT Msg = Vert ? WM_VSCROLL : WM_HSCROLL;
    SendMessage(Self, Msg, Code, 0);
    SendMessage(Self, Msg, SB_ENDSCROLL, 0);
}

} // namespace

LRESULT DefWindowProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    TWndRec* W = FindWnd(Wnd);
    if (!W) {
        return 0;
    }
    switch (Msg) {
    case WM_NCCREATE:
        return 1;
    case WM_WINDOWPOSCHANGED: {
        const auto* Pos = reinterpret_cast<const TWindowPos*>(LParam);
        if (!Pos) {
            return 0;
        }
        // The classic default procedure turns a position change into WM_MOVE and WM_SIZE.
        if (!(Pos->Flags & SWP_NOMOVE)) {
            // WM_MOVE reports the corner of the client area, not of the window: for bounds at
            // (100, 100) and a client offset of (4, 23) it carries (104, 123).
            const TPoint P{W->Bounds.Left + W->Client.Left, W->Bounds.Top + W->Client.Top};
            SendMessage(Wnd, WM_MOVE, 0, MakeLParam(P.X, P.Y));
        }
        // WM_MOVE may have destroyed the window, hence the test and the fresh lookup.
        if (!(Pos->Flags & SWP_NOSIZE) && IsWindow(Wnd)) {
            W = FindWnd(Wnd);
            // The size kind follows the state a backend put into the style.
            const WPARAM Kind = (W->Style & WS_MINIMIZE)   ? SIZE_MINIMIZED
                                : (W->Style & WS_MAXIMIZE) ? SIZE_MAXIMIZED
                                                           : SIZE_RESTORED;
            SendMessage(Wnd, WM_SIZE, Kind, MakeLParam(W->Client.Width(), W->Client.Height()));
        }
        return 0;
    }
    case WM_NCCALCSIZE:
        DefNcCalcSize(*W, LParam);
        return 0;
    case WM_NCHITTEST:
        return DefNcHitTest(*W, LParam);
    case WM_NCPAINT:
        DefNcPaint(*W);
        return 0;
    case WM_PAINT:
        return DefPaint(*W);
    case WM_ERASEBKGND:
        return DefEraseBackground(*W, WParam);
    case WM_SETTEXT:
        W->Text = *reinterpret_cast<const String*>(LParam);
        // Only a window that is not a child shows its text in the frame, so only there does the
        // caption need painting again.
        if (!W->IsChild()) {
            W->FrameNeeded = true;
        }
        return 1;
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(W->Text.size());
    case WM_SETCURSOR:
        return DefSetCursor(*W, WParam, LParam);
    case WM_MOUSEACTIVATE:
        // Ancestors are asked first, and the first nonzero answer from above stands. The window's
        // own style decides only when none of them objects.
        if (W->Parent != 0) {
            const LRESULT R = SendMessage(W->Parent, WM_MOUSEACTIVATE, WParam, LParam);
            if (R != 0) {
                return R;
            }
        }
        return (W->ExStyle & WS_EX_NOACTIVATE) ? MA_NOACTIVATE : MA_ACTIVATE;
    case WM_ACTIVATE:
        // The focus stays where it is if it is already inside the window, so a control that was
        // focused before the message keeps it.
        if (WParam != WA_INACTIVE && WM().Focus != Wnd && !IsChild(Wnd, WM().Focus)) {
            SetFocus(Wnd);
        }
        return 0;
    case WM_NCACTIVATE:
        W->FrameNeeded = true;
        return 1;
    case WM_CLOSE:
        DestroyWindow(Wnd);
        return 0;
    case WM_CANCELMODE:
        if (WM().Capture == Wnd) {
            ReleaseCapture();
        }
        return 0;
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
    case WM_CONTEXTMENU:
        // Unhandled wheel and context menu messages climb from parent to parent until a procedure
        // takes them; the top-level window ends the climb with 0.
        if (W->Parent != 0) {
            return SendMessage(W->Parent, Msg, WParam, LParam);
        }
        return 0;
    case WM_NCLBUTTONDOWN:
        if (WParam == static_cast<WPARAM>(HTVSCROLL) || WParam == static_cast<WPARAM>(HTHSCROLL)) {
            DefScrollClick(*W, WParam, LParam);
        }
        return 0;
    case WM_RBUTTONUP: {
        // The button message has client coordinates and WM_CONTEXTMENU wants screen ones. WParam
        // keeps the clicked window even as the message climbs to its parents.
        const TPoint S = ClientToScreen(Wnd, {LParamX(LParam), LParamY(LParam)});
        SendMessage(Wnd, WM_CONTEXTMENU, Wnd, MakeLParam(S.X, S.Y));
        return 0;
    }
    default:
        return 0;
    }
}

// Supplies one monitor unless some were set already, so the monitor lookups have an entry to
// return. The work area is 40 rows shorter than the screen.
void InitWindowsUnit() {
    TWindowManager& M = WM();
    if (M.Monitors.empty()) {
        TMonitorInfo Primary;
        Primary.Monitor = Rect(0, 0, 1280, 1024);
        Primary.WorkArea = Rect(0, 0, 1280, 984);
        Primary.Primary = true;
        M.Monitors.push_back(Primary);
    }
}

void DoneWindowsUnit() {
    if (!GManager) {
        return;
    }
    // A copy, since destroying windows changes the list. Owned windows may be gone before their
    // turn, and DestroyWindow then just returns false.
    const std::vector<HWND> Tops = GManager->TopLevels;
    for (HWND H : Tops) {
        DestroyWindow(H);
    }
    ResetQueue();
    GManager->Hooks.clear();
    // Comes last because the steps above still use the manager. Windows whose destruction a hook
    // refused are freed here with their records.
    GManager.reset();
}

TUiBackend& UiBackend() {
    if (GBackend) {
        return *GBackend;
    }
    if (GDefaultBackend) {
        return *GDefaultBackend;
    }
    // Built on the first call that needs it, so it does not depend on the order in which the
    // program's globals are set up.
    static TStandInBackend StandIn;
    return StandIn;
}

TUiBackend::~TUiBackend() {
    if (GBackend == this) {
        GBackend = nullptr;
    }
    if (GDefaultBackend == this) {
        GDefaultBackend = nullptr;
    }
}

void SetUiBackend(TUiBackend* Backend) {
    GBackend = Backend;
}

void SetDefaultUiBackend(TUiBackend* Backend) {
    GDefaultBackend = Backend;
}

} // namespace kx
