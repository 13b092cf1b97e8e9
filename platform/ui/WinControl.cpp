// WinControl.cpp: TWinControl (window life cycle, painting, focus, keys, alignment) and
// TCustomControl.
// Keys follow the platform's route: the application offers a key-down to the control as
// CN_KEYDOWN first; a Tab, arrow, Enter or Escape the control does not want (WM_GETDLGCODE,
// CM_WANTSPECIALKEY) becomes CM_DIALOGKEY for the form, which moves the focus. Otherwise the key
// arrives as WM_KEYDOWN: the form sees it first when KeyPreview is on, then KeyDown/OnKeyDown.
#include "platform/ui/Controls.h"

#include "platform/ui/Cursors.h"
#include "platform/ui/Forms.h"
#include "platform/ui/MainMenu.h"
#include "platform/ui/Menus.h"

#include "platform/graphics/Canvas.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <unordered_map>

namespace kx {

namespace {

// The map is a function-local static, so it is built on first use whatever the start-up order of
// other units. It holds plain pointers and owns nothing: entries are added while a window is being
// created, and they leave in DestroyWindowHandle and WMNCDestroy.
std::unordered_map<HWND, TWinControl*>& ControlMap() {
    static std::unordered_map<HWND, TWinControl*> Map;
    return Map;
}

TPoint WinMessagePoint(const TMessage& M) {
    return {LParamX(M.LParam), LParamY(M.LParam)};
}

// Asks the form around the control to let go of it as its focused control. Without a form there is
// nothing to tell, so the call does nothing.
void RemoveFocusOf(TWinControl* Control, bool Removing) {
    if (TCustomForm* Form = GetParentForm(Control)) {
        Form->DefocusControl(Control, Removing);
    }
}

// Shared by CreateParams and NonClientInsets, so the frame estimated before the window exists is the
// frame the window gets.
void AddBorderStyleBits(TBorderStyle Border, bool Ctl3D, Cardinal& Style, Cardinal& ExStyle) {
    // Only bsSingle changes the styles, and then exactly one of the two bits is set: the sunken 3D
    // edge in ExStyle or the flat border in Style.
    if (Border != bsSingle) {
        return;
    }
    if (Ctl3D) {
        ExStyle |= WS_EX_CLIENTEDGE;
    } else {
        Style |= WS_BORDER;
    }
}

} // namespace

TWinControl* FindControl(HWND Wnd) {
    auto It = ControlMap().find(Wnd);
    return It == ControlMap().end() ? nullptr : It->second;
}

// The walk starts at the control itself, so a form gets itself back. Without TopForm it stops at
// the nearest form; with TopForm it climbs to the root and keeps overwriting Found, which leaves
// the outermost form. The result is nullptr when no form is on the way up.
TCustomForm* GetParentForm(const TControl* Control, bool TopForm) {
    const TControl* C = Control;
    const TCustomForm* Found = nullptr;
    while (C) {
        if (auto* F = dynamic_cast<const TCustomForm*>(C)) {
            Found = F;
            if (!TopForm) {
                break;
            }
        }
        C = C->Parent();
    }
    return const_cast<TCustomForm*>(Found); // NOLINT: the tree hands out mutable controls
}

// The strict twin of GetParentForm for callers that cannot go on without a form: it raises
// EInvalidOperation instead of returning nullptr.
TCustomForm* ValidParentForm(const TControl* Control) {
    TCustomForm* F = GetParentForm(Control);
    if (!F) {
        throw EInvalidOperation(Format(u"Control '%s' has no parent window", {Control->Name()}));
    }
    return F;
}

const TClassRef& TWinControl::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TWinControl>(u"TWinControl", &TControl::StaticClass());
    return Ref;
}

void TWinControl::Create(TComponent* AOwner) {
    TControl::Create(AOwner);
}

// The new control has no owner and no Parent, only a foreign window to live in, so whoever calls
// this must free it. SetParentWindow creates the window at once when the control is visible.
TWinControl* TWinControl::CreateParented(HWND ParentWindow) {
    TWinControl* C = New<TWinControl>(nullptr);
    C->SetParentWindow(ParentWindow);
    return C;
}

// The focus is given up while the parent chain can still lead to the form, and the window goes
// before the children are freed. DestroyWindowHandle is used rather than DestroyWnd because the
// text need not be kept for a later window.
void TWinControl::Destroy() {
    Destroying();
    if (Parent()) {
        RemoveFocusOf(this, true);
    }
    if (FHandle != 0) {
        DestroyWindowHandle();
    }
    // The list is read afresh on each pass because RemoveControl shortens it. Removing comes
    // before freeing, so the child no longer has a Parent when its own Destroy runs.
    while (!FControls.empty()) {
        TControl* Child = FControls.back();
        RemoveControl(Child);
        Child->Free();
    }
    TControl::Destroy();
}

HWND TWinControl::Handle() {
    HandleNeeded();
    return FHandle;
}

// Creates windows from the root down: a child window needs its parent's handle at creation, so the
// recursion climbs to the first ancestor that has one and creates the rest on the way back.
void TWinControl::HandleNeeded() {
    if (FHandle != 0) {
        return;
    }
    if (Parent()) {
        Parent()->HandleNeeded();
    }
    CreateHandle();
}

void TWinControl::SetParentWindow(HWND Value) {
    if (Value == FParentWindow) {
        return;
    }
    // FParentWindow matters to the window only when there is no Parent (see CreateParams). Only
    // then must the existing window go, so that UpdateControlState can build a new one inside the
    // new parent window.
    if (FHandle != 0 && Parent() == nullptr) {
        DestroyHandle();
    }
    FParentWindow = Value;
    UpdateControlState();
}

void TWinControl::CreateHandle() {
    if (FHandle != 0) {
        return;
    }
    CreateWnd();
    // From here on ClientRect answers from the real window instead of the estimate, so the
    // children refresh their anchor rules against it.
    for (TControl* C : FControls) {
        C->UpdateAnchorRules();
    }
}

void TWinControl::CreateParams(TCreateParams& Params) {
    Params = TCreateParams{};
    Params.Caption = Caption();
    Params.Style = WS_CHILD | WS_CLIPSIBLINGS;
    if (FControlStyle.Contains(csAcceptsControls)) {
        Params.Style |= WS_CLIPCHILDREN;
    }
    if (!Enabled()) {
        Params.Style |= WS_DISABLED;
    }
    if (FTabStop) {
        Params.Style |= WS_TABSTOP;
    }
    AddBorderStyleBits(FBorderStyle, FCtl3D, Params.Style, Params.ExStyle);
    Params.X = Left();
    Params.Y = Top();
    Params.Width = Width();
    Params.Height = Height();
    // Parent wins over FParentWindow. Handle() creates the parent's window when it does not exist
    // yet.
    if (Parent()) {
        Params.WndParent = Parent()->Handle();
    } else {
        Params.WndParent = FParentWindow;
    }
    Params.WindowClassStyle = CS_VREDRAW | CS_HREDRAW;
    if (FControlStyle.Contains(csDoubleClicks)) {
        Params.WindowClassStyle |= CS_DBLCLKS;
    }
    Params.WinClassName = ClassName();
}

void TWinControl::CreateWindowHandle(const TCreateParams& Params) {
    TCreateWindowParams P;
    P.Caption = Params.Caption;
    P.Style = Params.Style;
    P.ExStyle = Params.ExStyle;
    P.ClassStyle = Params.WindowClassStyle;
    P.X = Params.X;
    P.Y = Params.Y;
    P.Width = Params.Width;
    P.Height = Params.Height;
    P.Parent = Params.WndParent;
    P.ClassCursor = Params.WindowClassCursor;
    // The closure keeps a bare this, so the control must outlive its window; Destroy sees to that
    // by destroying the window first. Exceptions from handlers stop here and go to the
    // application, so none passes through the window manager, and the sender gets whatever Result
    // held by then.
    P.WndProc = [this](HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) -> LRESULT {
        if (FHandle == 0) {
            // The first messages arrive while CreateWindowEx runs.
            FHandle = Wnd;
            ControlMap()[Wnd] = this;
        }
        TMessage M{Msg, WParam, LParam, 0};
        try {
            WindowProc(M);
        } catch (...) {
            Application()->HandleException(this);
        }
        return M.Result;
    };
    const HWND Wnd = CreateWindowEx(P);
    if (Wnd == 0) {
        FHandle = 0;
        return;
    }
    // This covers a creation during which no message reached the window procedure; otherwise it
    // stores the same values again.
    FHandle = Wnd;
    ControlMap()[Wnd] = this;
}

// Both failures become exceptions, so a normal return means FHandle is set. The parent check
// applies to WS_CHILD windows only; a control whose CreateParams drops that style may stand
// without a parent.
void TWinControl::CreateWnd() {
    TCreateParams Params;
    CreateParams(Params);
    if ((Params.Style & WS_CHILD) && Params.WndParent == 0) {
        throw EInvalidOperation(Format(u"Control '%s' has no parent window", {Name()}));
    }
    FDefWndProc = nullptr;
    CreateWindowHandle(Params);
    if (FHandle == 0) {
        throw EOSError(Format(u"Error creating window of control '%s'", {Name()}));
    }
}

void TWinControl::DestroyWnd() {
    // While the window exists GetText reads from it, and the window may hold text that never went
    // through SetTextValue. Saving it here lets GetText go on answering and lets a recreated
    // window start with the same text.
    FText = GetWindowText(FHandle);
    DestroyWindowHandle();
}

void TWinControl::DestroyWindowHandle() {
    // The handle is copied first because WMNCDestroy can run inside DestroyWindow and set FHandle
    // to 0. The erase and the resets below then find nothing left to do, but they keep the state
    // right if that message did not come.
    const HWND Wnd = FHandle;
    DestroyWindow(Wnd);
    ControlMap().erase(Wnd);
    FHandle = 0;
    FShowing = false;
}

void TWinControl::DestroyHandle() {
    if (FHandle == 0) {
        return;
    }
    // Children go first, deepest level before its parent, so each passes through DestroyWnd and
    // keeps its text. If the parent's window went first, it would take the child windows along
    // without that step.
    for (TControl* C : FControls) {
        if (auto* Win = dynamic_cast<TWinControl*>(C)) {
            Win->DestroyHandle();
        }
    }
    DestroyWnd();
}

void TWinControl::RecreateWnd() {
    if (FHandle != 0) {
        Perform(CM_RECREATEWND, 0, 0);
    }
}

// The focus is noted before the old window goes, since Focused() compares handles.
// UpdateControlState builds the new window only if the control is visible and its ancestors are
// showing; otherwise FHandle stays 0, the focus is not restored, and a later HandleNeeded creates
// the window. csRecreating is set through both steps so that other code can tell this from a real
// removal.
void TWinControl::CMRecreateWnd(TMessage& Message) {
    const bool WasFocused = Focused();
    FControlState.Include(csRecreating);
    DestroyHandle();
    UpdateControlState();
    FControlState.Exclude(csRecreating);
    if (WasFocused && FHandle != 0) {
        ::kx::SetFocus(FHandle);
    }
}

// Climbs to the root and gives up at the first ancestor that is not showing: that ancestor's own
// UpdateShowing comes down to this control when it is shown. At the root, windows are made only
// under a form or inside a foreign parent window, so a tree that hangs from neither stays without
// them.
void TWinControl::UpdateControlState() {
    const TWinControl* Control = this;
    while (Control->Parent()) {
        Control = Control->Parent();
        if (!Control->Showing()) {
            return;
        }
    }
    if (dynamic_cast<const TCustomForm*>(Control) || Control->FParentWindow != 0) {
        UpdateShowing();
    }
}

// Brings windows in line with Visible. A visible control gets its window first, then its children
// are updated, and only then is it shown itself, so the whole branch is ready when it appears. A
// hidden control leaves its children alone; their windows vanish with it.
void TWinControl::UpdateShowing() {
    const bool ShowControl = Visible();
    if (ShowControl) {
        if (FHandle == 0) {
            CreateHandle();
        }
        // The loop runs over a copy, since handlers called below may add or remove controls and
        // would invalidate iterators into FControls.
        for (TControl* C : std::vector<TControl*>(FControls)) {
            if (auto* Win = dynamic_cast<TWinControl*>(C)) {
                Win->UpdateShowing();
            }
        }
    }
    if (FHandle != 0 && FShowing != ShowControl) {
        // FShowing is set before the message goes out because CMShowingChanged reads it to choose
        // between showing and hiding.
        FShowing = ShowControl;
        Perform(CM_SHOWINGCHANGED, ShowControl ? 1 : 0, 0);
    }
}

void TWinControl::CMShowingChanged(TMessage& Message) {
    // Only the visibility may change here: the flags keep size, position, stacking and activation,
    // so the zero coordinates in the call are ignored.
    const UINT Flags = SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE;
    SetWindowPos(FHandle, 0, 0, 0, 0, 0, Flags | (FShowing ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

// The container check runs before anything changes. The parent must be set before the CM_PARENT
// messages, because handlers such as CMParentCtl3DChanged read Parent() and return without one.
// While csLoading is set those messages are skipped. CM_CONTROLCHANGE with 1 goes out last, when
// the child is fully in place.
void TWinControl::InsertControl(TControl* AControl) {
    AControl->ValidateContainer(this);
    FControls.push_back(AControl);
    if (auto* Win = dynamic_cast<TWinControl*>(AControl)) {
        FTabList.push_back(Win);
    }
    AControl->SetParentValue(this);
    if (!ComponentState().Contains(csLoading)) {
        AControl->Perform(CM_PARENTCOLORCHANGED, 0, 0);
        AControl->Perform(CM_PARENTFONTCHANGED, 0, 0);
        AControl->Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
        AControl->Perform(CM_PARENTBIDIMODECHANGED, 0, 0);
        AControl->Perform(CM_PARENTCTL3DCHANGED, 0, 0);
    }
    AControl->UpdateAnchorRules();
    // A windowed child gets its window and is shown through UpdateControlState. A graphic child
    // has no window, so its area of this one is marked for painting instead.
    if (auto* Win = dynamic_cast<TWinControl*>(AControl)) {
        Win->UpdateControlState();
    } else if (FHandle != 0) {
        AControl->Invalidate();
    }
    Realign();
    Perform(CM_CONTROLCHANGE, reinterpret_cast<WPARAM>(AControl), 1);
}

// Undoes InsertControl in reverse: CM_CONTROLCHANGE with 0 goes out while the child is still
// listed, and focus and window are given up while Parent() still leads to the form. The child is
// not freed; that stays with the caller, as in Destroy.
void TWinControl::RemoveControl(TControl* AControl) {
    Perform(CM_CONTROLCHANGE, reinterpret_cast<WPARAM>(AControl), 0);
    if (auto* Win = dynamic_cast<TWinControl*>(AControl)) {
        RemoveFocusOf(Win, true);
        Win->DestroyHandle();
        FTabList.erase(std::remove(FTabList.begin(), FTabList.end(), Win), FTabList.end());
    } else if (FHandle != 0) {
        // This comes before the parent is cleared, since the area to repaint belongs to the
        // parent's window.
        AControl->InvalidateControl(AControl->Visible(), false);
    }
    FControls.erase(std::remove(FControls.begin(), FControls.end(), AControl), FControls.end());
    AControl->SetParentValue(nullptr);
    Realign();
}

// A control contains itself, and nullptr is contained nowhere: the climb then ends at nullptr,
// which differs from this.
bool TWinControl::ContainsControl(const TControl* Control) const {
    while (Control && Control != this) {
        Control = Control->Parent();
    }
    return Control == this;
}

TControl* TWinControl::ControlAtPos(const TPoint& Pos, bool AllowDisabled, bool AllowWinControls,
                                    bool AllLevels) const {
    // Later controls lie above earlier ones, so the search runs from the back and the first hit is
    // the one the user sees.
    for (auto It = FControls.rbegin(); It != FControls.rend(); ++It) {
        TControl* C = *It;
        const bool IsWin = dynamic_cast<TWinControl*>(C) != nullptr;
        if ((IsWin && !AllowWinControls) || !C->Visible() || (!C->Enabled() && !AllowDisabled)) {
            continue;
        }
        if (!C->BoundsRect().Contains(Pos)) {
            continue;
        }
        // Positions are relative to each container. With Pos (50, 30) and a child at (40, 20),
        // Inner is (10, 10). A child that answers CM_HITTEST with 0 is treated as a hole at that
        // point, and the search goes on with the controls below it.
        const TPoint Inner{Pos.X - C->Left(), Pos.Y - C->Top()};
        if (C->Perform(CM_HITTEST, 0, MakeLParam(Inner.X, Inner.Y)) == 0) {
            continue;
        }
        if (AllLevels && IsWin) {
            if (TControl* Deeper = static_cast<TWinControl*>(C)->ControlAtPos(Inner, AllowDisabled, true, true)) {
                return Deeper;
            }
        }
        return C;
    }
    return nullptr;
}

// One message record goes from child to child until one sets a nonzero Result, which is how a
// dialog key finds its taker. NotifyControls uses the same loop, so a child that answers nonzero
// there also ends the round.
void TWinControl::Broadcast(TMessage& Message) {
    for (TControl* C : std::vector<TControl*>(FControls)) {
        C->WindowProc(Message);
        if (Message.Result != 0) {
            return;
        }
    }
}

void TWinControl::NotifyControls(UINT Msg) {
    TMessage M{Msg, 0, 0, 0};
    Broadcast(M);
}

// Lists each control directly before its own descendants. A panel holding two edits, followed by a
// button, gives panel, edit, edit, button; that is the order in which Tab walks the form.
void TWinControl::GetTabOrderList(std::vector<TWinControl*>& List) const {
    for (TWinControl* C : FTabList) {
        List.push_back(C);
        C->GetTabOrderList(List);
    }
}

TWinControl* TWinControl::FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop,
                                          bool CheckParent) const {
    std::vector<TWinControl*> List;
    GetTabOrderList(List);
    if (List.empty()) {
        return nullptr;
    }
    const int Count = static_cast<int>(List.size());
    auto Found = std::find(List.begin(), List.end(), CurControl);
    // When CurControl is not in the list, the start is chosen so that the first step lands on the
    // proper end. With four entries, forward starts at 3 and (3 + 1) % 4 is 0; backward starts at
    // 0 and (0 + 4 - 1) % 4 is 3.
    int Start = Found == List.end() ? (GoForward ? Count - 1 : 0) : static_cast<int>(Found - List.begin());
    int I = Start;
    // The step comes before the test, so the loop goes once round the ring and looks at the start
    // entry last. CurControl is never returned, hence nullptr when nothing else can take the
    // focus.
    do {
        I = GoForward ? (I + 1) % Count : (I + Count - 1) % Count;
        TWinControl* C = List[I];
        if (C != CurControl && C->CanFocus() && (!CheckTabStop || C->TabStop()) &&
            (!CheckParent || C->Parent() == this)) {
            return C;
        }
    } while (I != Start);
    return nullptr;
}

void TWinControl::SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop) {
    // The last argument ties two rules together: a move that ignores TabStop stays among the
    // direct children of this control, while a move by tab stops may enter nested containers.
    if (TWinControl* C = FindNextControl(CurControl, GoForward, CheckTabStop, !CheckTabStop)) {
        C->SetFocus();
    }
}

void TWinControl::EnableAlign() {
    // Calls nest, so only the one that brings the level back to 0 aligns, and only if Realign was
    // asked for in the meantime. However many requests came in, one pass serves them all.
    if (--FAlignLevel == 0 && FRealignPending) {
        FRealignPending = false;
        Realign();
    }
}

void TWinControl::Realign() {
    // While alignment is disabled or csLoading is set, the request is remembered in
    // FRealignPending. During destruction, or when the call comes from inside AlignControls, whose
    // SetBounds calls can lead back here, it is dropped.
    if (FAlignLevel > 0 || ComponentState().Contains(csLoading) || ComponentState().Contains(csDestroying) ||
        FControlState.Contains(csAligning)) {
        FRealignPending = FAlignLevel > 0 || ComponentState().Contains(csLoading);
        return;
    }
    TRect R = ClientRect();
    AdjustClientRect(R);
    AlignControls(nullptr, R);
}

void TWinControl::RequestAlign() {
    TControl::RequestAlign();
}

// Places the control on its edge of R and cuts that strip off. In a 200 by 100 area, an alTop
// control 20 high gets (0, 0, 200, 20) and R.Top becomes 20; an alLeft control 50 wide then gets
// (0, 20, 50, 80); alClient is left with (50, 20, 150, 80). alClient cuts nothing off, so several
// such controls lie on top of each other.
void TWinControl::AlignOne(TControl* C, TRect& R) {
    switch (C->Align()) {
    case alTop:
        C->SetBounds(R.Left, R.Top, R.Width(), C->Height());
        // The height is read again after SetBounds, so the strip matches the size the control
        // really took.
        R.Top += C->Height();
        break;
    case alBottom:
        C->SetBounds(R.Left, R.Bottom - C->Height(), R.Width(), C->Height());
        R.Bottom -= C->Height();
        break;
    case alLeft:
        C->SetBounds(R.Left, R.Top, C->Width(), R.Height());
        R.Left += C->Width();
        break;
    case alRight:
        C->SetBounds(R.Right - C->Width(), R.Top, C->Width(), R.Height());
        R.Right -= C->Width();
        break;
    case alClient:
        C->SetBounds(R.Left, R.Top, R.Width(), R.Height());
        break;
    default:
        break;
    }
}

// Two passes: first the anchored controls without an Align are moved or stretched, then the
// aligned ones share out Rect. csAligning is set throughout and makes Realign return at once if a
// SetBounds below leads to it.
void TWinControl::AlignControls(TControl* AControl, TRect& Rect) {
    FControlState.Include(csAligning);
    const TRect PC = ClientRect();
    for (TControl* C : FControls) {
        // Controls anchored left and top only are skipped, because a change of the parent's size
        // never moves them.
        if (C->Align() != alNone || !C->FAnchorRulesValid || C->Anchors() == TAnchors{akLeft, akTop}) {
            continue;
        }
        const TRect& Rule = C->FAnchorRules;
        // DX and DY tell how far the parent's client area has grown since the rule was recorded.
        // For a control at Left 150, Width 40 in a parent that went from 200 to 260, DX is 60:
        // anchored right only, Left becomes 210; left and right, Width becomes 100; neither, Left
        // becomes 180.
        const int DX = PC.Width() - C->FAnchorParent.cx;
        const int DY = PC.Height() - C->FAnchorParent.cy;
        int L = Rule.Left;
        int W = Rule.Width();
        int T = Rule.Top;
        int H = Rule.Height();
        if (C->Anchors().Contains(akRight)) {
            C->Anchors().Contains(akLeft) ? W += DX : L += DX;
        } else if (!C->Anchors().Contains(akLeft)) {
            L += DX / 2;
        }
        if (C->Anchors().Contains(akBottom)) {
            C->Anchors().Contains(akTop) ? H += DY : T += DY;
        } else if (!C->Anchors().Contains(akTop)) {
            T += DY / 2;
        }
        C->SetBounds(L, T, W, H);
    }
    // The order decides who gets the corners: top and bottom controls span the full width, left
    // and right ones the height that remains, and alClient takes the rest, so it must come last.
    static constexpr TAlign Order[] = {alTop, alBottom, alLeft, alRight, alClient};
    for (TAlign Kind : Order) {
        std::vector<TControl*> List;
        for (TControl* C : FControls) {
            if (C->Align() == Kind && C->Visible()) {
                List.push_back(C);
            }
        }
        // Within one kind the control already nearest the edge is placed first, so the present
        // order on screen is kept: of two alBottom controls with lower edges at 300 and 280, the
        // one at 300 stays outermost. The stable sort keeps the order of FControls for ties.
        std::stable_sort(List.begin(), List.end(), [Kind](TControl* A, TControl* B) {
            switch (Kind) {
            case alTop:
                return A->Top() < B->Top();
            case alBottom:
                return A->Top() + A->Height() > B->Top() + B->Height();
            case alLeft:
                return A->Left() < B->Left();
            case alRight:
                return A->Left() + A->Width() > B->Left() + B->Width();
            default:
                return false;
            }
        });
        for (TControl* C : List) {
            AlignOne(C, Rect);
        }
    }
    FControlState.Exclude(csAligning);
}

TPoint TWinControl::ClientOrigin() const {
    if (FHandle != 0) {
        return ::kx::ClientToScreen(FHandle, {0, 0});
    }
    if (!Parent()) {
        return {Left(), Top()};
    }
    return TControl::ClientOrigin();
}

bool TWinControl::Focused() const {
    return FHandle != 0 && GetFocus() == FHandle;
}

// Every control from this one up to the form must be visible and enabled, and then the form
// itself. Called on a form, the loop does not run and only the last test counts. Without a form,
// the control must sit in a foreign window or have no parent at all.
bool TWinControl::CanFocus() const {
    TCustomForm* Form = GetParentForm(this);
    const TControl* C = this;
    while (C && C != Form) {
        if (!C->Visible() || !C->Enabled()) {
            return false;
        }
        C = C->Parent();
    }
    if (Form) {
        return Form->Visible() && Form->Enabled();
    }
    return FParentWindow != 0 || Parent() == nullptr;
}

void TWinControl::SetFocus() {
    if (TCustomForm* Form = GetParentForm(this)) {
        // Inside a form the form moves the focus, so its record of the focused control stays in
        // step with the window focus.
        Form->FocusControl(this);
        return;
    }
    if (FParentWindow != 0 || Parent() == nullptr) {
        ::kx::SetFocus(Handle());
        return;
    }
    // No form was found above, so this call raises EInvalidOperation; it is made for the
    // exception, not for its result.
    ValidParentForm(this);
}

void TWinControl::SetTabStop(bool Value) {
    if (Value == FTabStop) {
        return;
    }
    FTabStop = Value;
    UpdateTabStopStyle();
}

void TWinControl::UpdateTabStopStyle() {
    if (FHandle == 0) {
        return;
    }
    // The tab stop is a style bit that can be switched on the live window, so no recreation is
    // needed, unlike for the border.
    NativeInt Style = GetWindowLong(FHandle, GWL_STYLE);
    Style = FTabStop ? (Style | WS_TABSTOP) : (Style & ~static_cast<NativeInt>(WS_TABSTOP));
    SetWindowLong(FHandle, GWL_STYLE, Style);
}

int TWinControl::TabOrder() const {
    if (!Parent()) {
        return -1;
    }
    const auto& List = Parent()->FTabList;
    auto It = std::find(List.begin(), List.end(), this);
    return It == List.end() ? -1 : static_cast<int>(It - List.begin());
}

void TWinControl::SetTabOrder(int Value) {
    if (!Parent()) {
        return;
    }
    auto& List = Parent()->FTabList;
    auto It = std::find(List.begin(), List.end(), this);
    if (It == List.end()) {
        return;
    }
    // The control leaves the list before the limit is worked out. In a list of four, a Value of 10
    // is clamped to 3, the end of the three that remain; a negative Value puts the control first.
    List.erase(It);
    Value = std::clamp(Value, 0, static_cast<int>(List.size()));
    List.insert(List.begin() + Value, this);
}

void TWinControl::SetCtl3D(bool Value) {
    if (Value == FCtl3D) {
        return;
    }
    FCtl3D = Value;
    // Setting the value directly ends following the parent; a later change there no longer reaches
    // this control until SetParentCtl3D(true).
    FParentCtl3D = false;
    Perform(CM_CTL3DCHANGED, 0, 0);
}

void TWinControl::SetParentCtl3D(bool Value) {
    if (Value == FParentCtl3D) {
        return;
    }
    FParentCtl3D = Value;
    // Switching the link on adopts the parent's value at once. Switching it off keeps the present
    // one.
    if (Parent() && Value) {
        Perform(CM_PARENTCTL3DCHANGED, 0, 0);
    }
}

void TWinControl::SetBorderStyle(TBorderStyle Value) {
    if (Value == FBorderStyle) {
        return;
    }
    FBorderStyle = Value;
    // The border is fixed by the creation styles, so a live window has to be built anew; without a
    // window the next creation picks it up.
    RecreateWnd();
}

void TWinControl::Invalidate() {
    Perform(CM_INVALIDATE, 0, 0);
}

void TWinControl::Update() {
    if (FHandle != 0) {
        UpdateWindow(FHandle);
    }
}

void TWinControl::Repaint() {
    Invalidate();
    Update();
}

// Negative sizes become 0, and unchanged bounds end the call early, which also stops alignment
// rounds from running on. With a window, the fields are not written here: they follow from the
// window through UpdateBounds in WMSize and WMMove. Without one, they are set directly and the
// children are realigned on a change of size.
void TWinControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    AWidth = std::max(0, AWidth);
    AHeight = std::max(0, AHeight);
    if (ALeft == Left() && ATop == Top() && AWidth == Width() && AHeight == Height()) {
        return;
    }
    if (FHandle != 0) {
        SetWindowPos(FHandle, 0, ALeft, ATop, AWidth, AHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
        const bool Sized = AWidth != Width() || AHeight != Height();
        FLeft = ALeft;
        FTop = ATop;
        FWidth = AWidth;
        FHeight = AHeight;
        if (Sized) {
            Realign();
        }
    }
    UpdateAnchorRules();
    TControl::RequestAlign();
}

TRect TWinControl::GetClientRect() const {
    if (FHandle == 0) {
        // The frame must come off now too: a client size set before the window exists has to give the same
        // outer size the window will have.
        const TRect In = NonClientInsets();
        // The size is held at 0 or above: a control 3 wide with insets of 2 on each side has a
        // client width of 0, not -1.
        return Rect(0, 0, std::max(0, Width() - In.Left - In.Right), std::max(0, Height() - In.Top - In.Bottom));
    }
    TRect R;
    ::kx::GetClientRect(FHandle, R);
    return R;
}

TRect TWinControl::NonClientInsets() const {
    Cardinal Style = WS_CHILD;
    Cardinal ExStyle = 0;
    AddBorderStyleBits(FBorderStyle, FCtl3D, Style, ExStyle);
    return WindowFrameInsets(Style, ExStyle);
}

String TWinControl::GetText() const {
    return FHandle != 0 ? GetWindowText(FHandle) : FText;
}

bool TWinControl::DoMouseWheel(TShiftState Shift, int WheelDelta, const TPoint& MousePos) {
    bool Handled = false;
    if (OnMouseWheel) {
        OnMouseWheel(this, Shift, WheelDelta, MousePos, Handled);
    }
    // An event handler that sets Handled keeps the inherited handling from running, since the
    // right side is then not evaluated.
    return Handled || TControl::DoMouseWheel(Shift, WheelDelta, MousePos);
}

bool TWinControl::DoMouseWheelDown(TShiftState Shift, const TPoint& MousePos) {
    bool Handled = false;
    if (OnMouseWheelDown) {
        OnMouseWheelDown(this, Shift, MousePos, Handled);
    }
    return Handled;
}

bool TWinControl::DoMouseWheelUp(TShiftState Shift, const TPoint& MousePos) {
    bool Handled = false;
    if (OnMouseWheelUp) {
        OnMouseWheelUp(this, Shift, MousePos, Handled);
    }
    return Handled;
}

void TWinControl::SetTextValue(const String& Value) {
    FText = Value;
    if (FHandle != 0) {
        SetWindowText(FHandle, Value);
    }
}

void TWinControl::UpdateBounds() {
    TRect R;
    GetWindowRect(FHandle, R);
    const HWND ParentWnd = GetParent(FHandle);
    // GetParent also returns the owner of a top-level window, whose bounds stay in screen
    // coordinates, hence the test for WS_CHILD. For a child at screen (130, 90) in a parent whose
    // client area starts at (100, 50), Left becomes 30 and Top 40.
    if (ParentWnd != 0 && (GetWindowLong(FHandle, GWL_STYLE) & WS_CHILD)) {
        const TPoint P = ::kx::ScreenToClient(ParentWnd, R.TopLeft());
        R = Bounds(P.X, P.Y, R.Width(), R.Height());
    }
    FLeft = R.Left;
    FTop = R.Top;
    FWidth = R.Width();
    FHeight = R.Height();
    UpdateAnchorRules();
}

// Looks at messages before Dispatch does, mainly on behalf of graphic children: they have no
// window, so hit tests, mouse messages and the loss of capture must be passed on from here.
void TWinControl::WndProc(TMessage& Message) {
    switch (Message.Msg) {
    case WM_NCHITTEST:
        Dispatch(Message);
        // A window that lets the mouse through would also lose it for the graphic children it
        // shows. If one lies under the point, the window claims the hit so that IsControlMouseMsg
        // can forward the mouse.
        if (Message.Result == HTTRANSPARENT &&
            ControlAtPos(ScreenToClient(WinMessagePoint(Message)), false) != nullptr) {
            Message.Result = HTCLIENT;
        }
        return;
    case WM_KILLFOCUS:
        // While csFocusing is set the loss of focus is swallowed, so neither handlers nor the
        // default procedure see it.
        if (FControlState.Contains(csFocusing)) {
            return;
        }
        break;
    case WM_CANCELMODE:
        if (GetCapture() == FHandle) {
            TControl* Capture = GetCaptureControl();
            if (Capture && Capture != this && Capture->Parent() == this) {
                Capture->Perform(WM_CANCELMODE, 0, 0);
            }
        }
        break;
    default:
        // Wheel messages lie within the mouse range but are left out: they are not forwarded by
        // position to a graphic child.
        if (Message.Msg >= WM_MOUSEFIRST && Message.Msg <= WM_MOUSELAST && Message.Msg != WM_MOUSEWHEEL &&
            Message.Msg != WM_MOUSEHWHEEL && IsControlMouseMsg(Message)) {
            return;
        }
        break;
    }
    TControl::WndProc(Message);
}

bool TWinControl::IsControlMouseMsg(TMessage& Message) {
    TControl* Control = nullptr;
    // While this window has the capture, only the capturing child gets the mouse, even outside its
    // bounds. If the control captured for itself, Control stays nullptr and the message is handled
    // here. Without capture, the position decides.
    if (FHandle != 0 && GetCapture() == FHandle) {
        TControl* Capture = GetCaptureControl();
        if (Capture && Capture != this && Capture->Parent() == this) {
            Control = Capture;
        }
    } else {
        Control = ControlAtPos(WinMessagePoint(Message), false);
    }
    if (!Control) {
        return false;
    }
    const TPoint P = WinMessagePoint(Message);
    Message.Result =
        Control->Perform(Message.Msg, Message.WParam, MakeLParam(P.X - Control->Left(), P.Y - Control->Top()));
    return true;
}

void TWinControl::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case WM_PAINT:
        WMPaint(Message);
        break;
    case WM_ERASEBKGND:
        WMEraseBkgnd(Message);
        break;
    case WM_NCPAINT:
        WMNCPaint(Message);
        break;
    case WM_NCCALCSIZE:
        WMNCCalcSize(Message);
        break;
    case WM_NCHITTEST:
        WMNCHitTest(Message);
        break;
    case WM_SIZE:
        WMSize(Message);
        break;
    case WM_MOVE:
        WMMove(Message);
        break;
    case WM_SETFOCUS:
        WMSetFocus(Message);
        break;
    case WM_KILLFOCUS:
        WMKillFocus(Message);
        break;
    case WM_SETCURSOR:
        WMSetCursor(Message);
        break;
    case WM_KEYDOWN:
        WMKeyDown(Message);
        break;
    case WM_SYSKEYDOWN:
        WMSysKeyDown(Message);
        break;
    case WM_KEYUP:
        WMKeyUp(Message);
        break;
    case WM_SYSKEYUP:
        WMSysKeyUp(Message);
        break;
    case WM_CHAR:
        WMChar(Message);
        break;
    case WM_GETDLGCODE:
        WMGetDlgCode(Message);
        break;
    case WM_COMMAND:
        WMCommand(Message);
        break;
    case WM_HSCROLL:
        WMHScroll(Message);
        break;
    case WM_VSCROLL:
        WMVScroll(Message);
        break;
    case WM_TIMER:
        WMTimer(Message);
        break;
    case WM_DESTROY:
        WMDestroy(Message);
        break;
    case WM_NCDESTROY:
        WMNCDestroy(Message);
        break;
    case WM_MOUSEACTIVATE:
        WMMouseActivate(Message);
        break;
    case CN_KEYDOWN:
    case CN_SYSKEYDOWN:
        CNKeyDown(Message);
        break;
    case CN_KEYUP:
    case CN_SYSKEYUP:
        CNKeyUp(Message);
        break;
    case CN_CHAR:
    case CN_SYSCHAR:
        CNChar(Message);
        break;
    case CM_DIALOGKEY:
        CMDialogKey(Message);
        break;
    case CM_DIALOGCHAR:
        CMDialogChar(Message);
        break;
    case CM_CHILDKEY:
        CMChildKey(Message);
        break;
    case CM_WANTSPECIALKEY:
        CMWantSpecialKey(Message);
        break;
    case CM_ENTER:
        CMEnter(Message);
        break;
    case CM_EXIT:
        CMExit(Message);
        break;
    case CM_SHOWINGCHANGED:
        CMShowingChanged(Message);
        break;
    case CM_CTL3DCHANGED:
        CMCtl3DChanged(Message);
        break;
    case CM_PARENTCTL3DCHANGED:
        CMParentCtl3DChanged(Message);
        break;
    case CM_RECREATEWND:
        CMRecreateWnd(Message);
        break;
    case CM_INVALIDATE:
        CMInvalidate(Message);
        break;
    case CM_FOCUSCHANGED:
        CMFocusChanged(Message);
        break;
    case CM_SYSCOLORCHANGE:
        CMSysColorChange(Message);
        break;
    case CM_SHOWHINTCHANGED:
        NotifyControls(CM_PARENTSHOWHINTCHANGED);
        break;
    case CM_PARENTSHOWHINTCHANGED:
        // The control updates its own setting first, so that its children find the new value when
        // the message reaches them.
        CMParentShowHintChanged(Message);
        NotifyControls(CM_PARENTSHOWHINTCHANGED);
        break;
    default:
        TControl::Dispatch(Message);
        break;
    }
}

void TWinControl::DefaultHandler(TMessage& Message) {
    if (FHandle == 0) {
        TControl::DefaultHandler(Message);
        return;
    }
    // A context-menu request goes up the parent chain before the default handling; the first
    // nonzero answer ends it, so an outer control can serve its children.
    if (Message.Msg == WM_CONTEXTMENU && Parent()) {
        Message.Result = Parent()->Perform(Message.Msg, Message.WParam, Message.LParam);
        if (Message.Result != 0) {
            return;
        }
    }
    Message.Result = CallWindowProc(FDefWndProc, FHandle, Message.Msg, Message.WParam, Message.LParam);
}

void TWinControl::DefaultWindowProc(TMessage& Message) {
    DefaultHandler(Message);
}

void TWinControl::WMPaint(TMessage& Message) {
    PaintHandler(Message);
}

void TWinControl::PaintHandler(TMessage& Message) {
    // A device context in WParam means the caller wants the picture painted there. It stays the
    // caller's, so neither BeginPaint nor EndPaint is called.
    if (Message.WParam != 0) {
        HDC DC = reinterpret_cast<HDC>(Message.WParam);
        PaintWindow(DC);
        PaintControls(DC, nullptr);
        return;
    }
    // The update region is read before BeginPaint, which marks the window as painted; the graphic
    // children still need it afterwards. They are painted after EndPaint, and so appear above what
    // the control painted itself.
    const TRegion Update = GetUpdateRegion(FHandle);
    TPaintStruct Ps;
    HDC DC = BeginPaint(FHandle, Ps);
    try {
        PaintWindow(DC);
    } catch (...) {
        EndPaint(FHandle, Ps);
        throw;
    }
    EndPaint(FHandle, Ps);
    PaintGraphicChildren(Update);
}

void TWinControl::PaintWindow(HDC DC) {}

void TWinControl::PaintControls(HDC DC, TControl* First) {
    // Graphic children paint through their own device contexts (see PaintGraphicChildren);
    // painting into a foreign DC has no origin to offset them by.
}

void TWinControl::PaintGraphicChildren(const TRegion& Update) {
    for (TControl* C : std::vector<TControl*>(FControls)) {
        // Windowed children receive their own WM_PAINT. FHandle is tested on each pass because a
        // child's paint code may have destroyed the window.
        if (dynamic_cast<TWinControl*>(C) || !C->Visible() || FHandle == 0) {
            continue;
        }
        const TRect R = C->BoundsRect();
        if (!Update.Intersects(R)) {
            continue;
        }
        // The clip is the part of the child that needs painting, moved into the child's
        // coordinates. For a child at (40, 20), an update area from (50, 25) to (60, 35) becomes
        // (10, 5) to (20, 15).
        TRegion Clip = TRegion::Combine(Update, TRegion(R), RGN_AND);
        Clip.Offset(-R.Left, -R.Top);
        HDC DC = GetDCEx(FHandle, R, &Clip);
        try {
            C->Perform(WM_PAINT, reinterpret_cast<WPARAM>(DC), 0);
        } catch (...) {
            ReleaseDC(FHandle, DC);
            throw;
        }
        ReleaseDC(FHandle, DC);
    }
}

void TWinControl::WMEraseBkgnd(TMessage& Message) {
    HDC DC = reinterpret_cast<HDC>(Message.WParam);
    if (!DC) {
        return;
    }
    DC->Brush()->SetColor(Color());
    DC->Brush()->SetStyle(bsSolid);
    DC->FillRect(ClientRect());
    // A nonzero result reports that the background is done. Without a device context nothing is
    // painted and Result stays as it came.
    Message.Result = 1;
}

void TWinControl::WMSize(TMessage& Message) {
    // The new bounds are stored first, so Realign and the Resize handlers already see them.
    UpdateBounds();
    DefaultHandler(Message);
    Realign();
    if (!ComponentState().Contains(csLoading)) {
        Resize();
    }
}

void TWinControl::WMMove(TMessage& Message) {
    DefaultHandler(Message);
    UpdateBounds();
}

void TWinControl::WMWindowPosChanged(TMessage& Message) {
    if (Message.LParam != 0) {
        UpdateBounds();
    }
    DefaultHandler(Message);
}

void TWinControl::WMSetFocus(TMessage& Message) {
    DefaultHandler(Message);
    if (TCustomForm* Form = GetParentForm(this)) {
        // Reports the focus to the form also when it came by another way than
        // TWinControl::SetFocus, such as a direct call to the window layer.
        Form->SetFocusedControl(this);
    }
}

void TWinControl::WMKillFocus(TMessage& Message) {
    DefaultHandler(Message);
}

void TWinControl::WMSetCursor(TMessage& Message) {
    // The hit code is the signed low word: 0xFFFF must read as -1, hence the cast to SmallInt.
    const int Hit = static_cast<SmallInt>(Message.LParam & 0xFFFF);
    if (static_cast<HWND>(Message.WParam) == FHandle && Hit == HTCLIENT) {
        // The order of precedence is the screen-wide cursor, then that of the graphic child under
        // the mouse, then the control's own. If none yields a shape, the default handling chooses.
        if (Screen() && Screen()->Cursor() != crDefault) {
            const HCURSOR Shown = CursorHandle(Screen()->Cursor());
            ::kx::SetCursor(Shown == crDefault ? crArrow : Shown);
            Message.Result = 1;
            return;
        }
        TPoint P;
        GetCursorPos(P);
        TCursor Cur = Cursor();
        if (TControl* C = ControlAtPos(ScreenToClient(P), false)) {
            Cur = C->Cursor();
        }
        // An empty custom slot shows the window's own cursor, as crDefault does.
        if (const HCURSOR Shown = CursorHandle(Cur); Shown != crDefault) {
            ::kx::SetCursor(Shown);
            Message.Result = 1;
            return;
        }
    }
    DefaultHandler(Message);
}

bool TWinControl::DoKeyDown(TMessage& Message) {
    TCustomForm* Form = GetParentForm(this);
    // With KeyPreview the form sees the key first and may consume it. The test Form != this keeps
    // a form from calling itself without end.
    if (Form && Form != this && Form->KeyPreview() && Form->DoKeyDown(Message)) {
        return true;
    }
    Word Key = static_cast<Word>(Message.WParam);
    if (!FControlStyle.Contains(csNoStdEvents)) {
        KeyDown(Key, KeyDataToShiftState(Message.LParam));
        // The handler may change the key, and the change goes back into the message so that the
        // default handling works with it. A key set to 0 counts as consumed.
        Message.WParam = Key;
        if (Key == 0) {
            return true;
        }
    }
    return false;
}

bool TWinControl::DoKeyUp(TMessage& Message) {
    TCustomForm* Form = GetParentForm(this);
    if (Form && Form != this && Form->KeyPreview() && Form->DoKeyUp(Message)) {
        return true;
    }
    Word Key = static_cast<Word>(Message.WParam);
    if (!FControlStyle.Contains(csNoStdEvents)) {
        KeyUp(Key, KeyDataToShiftState(Message.LParam));
        Message.WParam = Key;
        if (Key == 0) {
            return true;
        }
    }
    return false;
}

bool TWinControl::DoKeyPress(TMessage& Message) {
    TCustomForm* Form = GetParentForm(this);
    if (Form && Form != this && Form->KeyPreview() && Form->DoKeyPress(Message)) {
        return true;
    }
    Char Key = static_cast<Char>(Message.WParam);
    if (!FControlStyle.Contains(csNoStdEvents)) {
        KeyPress(Key);
        // A handler that turns 'a' (97) into 'A' (65) makes 65 reach the default handling; one
        // that sets 0 swallows the character.
        Message.WParam = Key;
        if (Key == 0) {
            return true;
        }
    }
    return false;
}

void TWinControl::KeyDown(Word& Key, TShiftState Shift) {
    if (OnKeyDown) {
        OnKeyDown(this, Key, Shift);
    }
}

void TWinControl::KeyUp(Word& Key, TShiftState Shift) {
    if (OnKeyUp) {
        OnKeyUp(this, Key, Shift);
    }
}

void TWinControl::KeyPress(Char& Key) {
    if (OnKeyPress) {
        OnKeyPress(this, Key);
    }
}

void TWinControl::DoEnter() {
    if (OnEnter) {
        OnEnter(this);
    }
}

void TWinControl::DoExit() {
    if (OnExit) {
        OnExit(this);
    }
}

void TWinControl::WMKeyDown(TMessage& Message) {
    if (!DoKeyDown(Message)) {
        DefaultHandler(Message);
    }
}

void TWinControl::WMSysKeyDown(TMessage& Message) {
    WMKeyDown(Message);
}

void TWinControl::WMKeyUp(TMessage& Message) {
    if (!DoKeyUp(Message)) {
        DefaultHandler(Message);
    }
}

void TWinControl::WMSysKeyUp(TMessage& Message) {
    WMKeyUp(Message);
}

void TWinControl::WMChar(TMessage& Message) {
    if (!DoKeyPress(Message)) {
        DefaultHandler(Message);
    }
}

void TWinControl::WMCommand(TMessage& Message) {
    // A child window sends its notifications to its parent, with its handle in LParam. They are
    // sent back to the child's control under CN_BASE, so the control can handle its own events;
    // unknown senders get the default handling.
    if (TWinControl* Child = FindControl(static_cast<HWND>(Message.LParam)); Child && Child != this) {
        Message.Result = Child->Perform(CN_BASE + Message.Msg, Message.WParam, Message.LParam);
        return;
    }
    DefaultHandler(Message);
}

void TWinControl::WMNCDestroy(TMessage& Message) {
    // The default handling runs while FHandle is still valid, since DefaultHandler takes another
    // path at 0. Afterwards the control counts as windowless, and HandleNeeded can create a new
    // window.
    DefaultHandler(Message);
    ControlMap().erase(FHandle);
    FHandle = 0;
    FShowing = false;
}

// The key climbs from parent to parent, with the original control in LParam, until an override
// answers nonzero. At the root Result stays as it was.
void TWinControl::CMChildKey(TMessage& Message) {
    if (TWinControl* P = Parent()) {
        Message.Result = P->Perform(CM_CHILDKEY, Message.WParam, Message.LParam);
    }
}

void TWinControl::CNKeyDown(TMessage& Message) {
    // Result starts as taken, so each early return below means the key is used up; only the last
    // line releases it to travel on as WM_KEYDOWN.
    Message.Result = 1;
    const Word Key = static_cast<Word>(Message.WParam);
    if (Perform(CM_CHILDKEY, Key, reinterpret_cast<LPARAM>(this)) != 0) {
        return;
    }
    // The shortcuts of the context menus of the control and its parents come before dialog keys.
    const TShiftState Shift = KeyDataToShiftState(Message.LParam);
    for (TControl* C = this; C; C = C->Parent()) {
        if (C->PopupMenu() && C->PopupMenu()->IsShortCut(Key, Shift)) {
            return;
        }
    }
    if (IsMainMenuKey(this, Key, Shift)) {
        return;
    }
    LRESULT Mask = 0;
    switch (Key) {
    case VK_TAB:
        Mask = DLGC_WANTTAB;
        break;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
        Mask = DLGC_WANTARROWS;
        break;
    case VK_RETURN:
    case VK_ESCAPE:
    case VK_CANCEL:
        Mask = DLGC_WANTALLKEYS;
        break;
    default:
        break;
    }
    // A dialog key goes to the form only if the control declines it twice: in CM_WANTSPECIALKEY
    // and in the flags of WM_GETDLGCODE. A control that returns DLGC_WANTTAB thus receives Tab
    // itself. Other keys have a Mask of 0 and skip this step.
    if (Mask != 0 && Perform(CM_WANTSPECIALKEY, Key, Message.LParam) == 0 &&
        (Perform(WM_GETDLGCODE, 0, 0) & Mask) == 0) {
        TCustomForm* Form = GetParentForm(this);
        if (Form && Form->Perform(CM_DIALOGKEY, Key, Message.LParam) != 0) {
            return;
        }
    }
    Message.Result = 0;
}

void TWinControl::CNKeyUp(TMessage& Message) {
    Message.Result = IsMainMenuKeyUp(this, static_cast<Word>(Message.WParam)) ? 1 : 0;
}

void TWinControl::CNChar(TMessage& Message) {
    Message.Result = 1;
    // A control that does not want characters lets the form offer them round as CM_DIALOGCHAR
    // first, which is where accelerator letters are matched. If nobody takes the character, it
    // goes on to the control.
    if ((Perform(WM_GETDLGCODE, 0, 0) & DLGC_WANTCHARS) == 0) {
        TCustomForm* Form = GetParentForm(this);
        if (Form && Form->Perform(CM_DIALOGCHAR, Message.WParam, Message.LParam) != 0) {
            return;
        }
    }
    Message.Result = 0;
}

void TWinControl::CMDialogKey(TMessage& Message) {
    Broadcast(Message);
}
void TWinControl::CMDialogChar(TMessage& Message) {
    Broadcast(Message);
}

void TWinControl::CMVisibleChanged(TMessage& Message) {
    // The focus moves away before UpdateControlState hides the window, so it is not left on a
    // control nobody can see.
    if (!Visible() && Parent()) {
        RemoveFocusOf(this, false);
    }
    UpdateControlState();
}

void TWinControl::CMEnabledChanged(TMessage& Message) {
    if (!Enabled() && Parent()) {
        RemoveFocusOf(this, false);
    }
    if (FHandle != 0) {
        EnableWindow(FHandle, Enabled());
    }
    Invalidate();
}

void TWinControl::CMColorChanged(TMessage& Message) {
    Invalidate();
    NotifyControls(CM_PARENTCOLORCHANGED);
}

void TWinControl::CMFontChanged(TMessage& Message) {
    Invalidate();
    NotifyControls(CM_PARENTFONTCHANGED);
}

void TWinControl::CMBiDiModeChanged(TMessage& Message) {
    TControl::CMBiDiModeChanged(Message);
    NotifyControls(CM_PARENTBIDIMODECHANGED);
}

void TWinControl::CMCtl3DChanged(TMessage& Message) {
    // Only a bsSingle border depends on Ctl3D (see AddBorderStyleBits), so other controls keep
    // their window. The children are told either way.
    if (FBorderStyle == bsSingle) {
        RecreateWnd();
    }
    NotifyControls(CM_PARENTCTL3DCHANGED);
}

void TWinControl::CMParentCtl3DChanged(TMessage& Message) {
    // An equal value ends the chain here: without a change no CM_CTL3DCHANGED follows, so the
    // branch below is not visited and no window is rebuilt for nothing.
    if (!FParentCtl3D || !Parent() || FCtl3D == Parent()->Ctl3D()) {
        return;
    }
    FCtl3D = Parent()->Ctl3D();
    Perform(CM_CTL3DCHANGED, 0, 0);
}

void TWinControl::CMInvalidate(TMessage& Message) {
    if (FHandle == 0) {
        return;
    }
    if (Message.WParam == 0) {
        // An opaque control covers its whole area when it paints, so erasing first would only
        // cause flicker.
        InvalidateRect(FHandle, nullptr, !FControlStyle.Contains(csOpaque));
    }
}

void TWinControl::CMFocusChanged(TMessage& Message) {
    Broadcast(Message);
}

void TWinControl::CMCancelMode(TMessage& Message) {
    const HWND Capture = GetCapture();
    // The capture may belong to this window or to one deeper inside it; the window that holds it
    // is told to cancel. A capture elsewhere is left alone.
    if (FHandle != 0 && Capture != 0 && (Capture == FHandle || IsChild(FHandle, Capture))) {
        SendMessage(Capture, WM_CANCELMODE, 0, 0);
    }
}

void TWinControl::Notification(TComponent* AComponent, TOperation Operation) {
    TControl::Notification(AComponent, Operation);
}

// --- TCustomControl ---

const TClassRef& TCustomControl::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TCustomControl>(u"TCustomControl", &TWinControl::StaticClass());
    return Ref;
}

TCustomControl::TCustomControl() = default;
TCustomControl::~TCustomControl() = default;

void TCustomControl::Create(TComponent* AOwner) {
    TWinControl::Create(AOwner);
    FCanvas.reset(New<TCanvas>());
}

void TCustomControl::Destroy() {
    TWinControl::Destroy();
    // The canvas goes last, when the window is already destroyed and no paint message can ask for
    // it any more.
    FCanvas.reset();
}

void TCustomControl::PaintWindow(HDC DC) {
    // The canvas borrows the device context for this scope only. The local object ends the loan on
    // return and also when Paint throws, before PaintHandler closes the painting.
    const TCanvasOnDc Lent(*FCanvas, DC);
    Paint();
}

} // namespace kx
