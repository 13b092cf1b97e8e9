// DBEditKxInplace.cpp: the edit box hosted in place of a cell editor: the host check, the
// in-place visibility, placement and focus, and the messages the host sees first.
#include "editors/DBEditKx.h"

#include "editors/DBEditKxInternal.h"

#include "gridbase/ValueRoutinesKx.h"

#include "platform/ui/Forms.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WinApi.h"

namespace kx {

// The interface is checked before any member changes, so a refused holder leaves the previous one
// in place. A null holder is allowed and ends the in-place mode.
void TCustomDBEditKx::SetInplaceEditHolder(TWinControl* Holder) {
    if (Holder == FInplaceEditHolder) {
        return;
    }
    auto* Intf = dynamic_cast<IInplaceEditHolderKx*>(Holder);
    if (Holder && !Intf) {
        throw Exception(u"InplaceEditHolder have to support IInplaceEditHolderKx interface");
    }
    if (FInplaceEditHolder) {
        FInplaceEditHolder->RemoveFreeNotification(this);
    }
    FInplaceEditHolder = Holder;
    FIntfInplaceEditHolder = Intf;
    FInplaceMode = Holder != nullptr;
    if (Holder) {
        Holder->FreeNotification(this);
    }
}

// In place, Hide and InplacePlace show and hide the window directly, past the Visible property, so
// the window's own style bit is what tells the truth.
bool TCustomDBEditKx::Visible() const {
    if (!FInplaceMode) {
        return TCustomMaskEdit::Visible();
    }
    return HandleAllocated() && (GetWindowLong(WindowHandle(), GWL_STYLE) & WS_VISIBLE) != 0;
}

void TCustomDBEditKx::SetVisible(bool Value) {
    if (FInplaceMode && !Value) {
        Hide();
        return;
    }
    TCustomMaskEdit::SetVisible(Value);
}

void TCustomDBEditKx::Hide() {
    if (!FInplaceMode) {
        TCustomMaskEdit::SetVisible(false);
        return;
    }
    if (!HandleAllocated() || !IsWindowVisible(WindowHandle())) {
        return;
    }
    // The focus has to be read before hiding, because a hidden window can lose it. It then goes
    // back to the host, and only if the editor really had it.
    const bool HadFocus = GetFocus() == WindowHandle();
    Invalidate();
    SetWindowPos(WindowHandle(), 0, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
    if (HadFocus && FInplaceEditHolder) {
        ::kx::SetFocus(FInplaceEditHolder->Handle());
    }
}

void TCustomDBEditKx::Move(const TRect& Rect) {
    if (FInplaceMode) {
        InplacePlace(Rect, true);
        return;
    }
    SetBoundsRect(Rect);
}

// An empty rectangle means hide. Otherwise the window is created if needed, then moved, raised and
// shown in one call.
void TCustomDBEditKx::InplacePlace(const TRect& Rect, bool Redraw) {
    if (Rect.IsEmpty()) {
        Hide();
        return;
    }
    HandleNeeded();
    Redraw = Redraw || !IsWindowVisible(WindowHandle());
    Invalidate();
    Perform(CM_CANCELMODE, 0, reinterpret_cast<LPARAM>(FInplaceEditHolder));
    SetWindowPos(WindowHandle(), HWND_TOP, Rect.Left, Rect.Top, Rect.Width(), Rect.Height(), SWP_SHOWWINDOW);
    if (Redraw) {
        Invalidate();
    }
    // The editor takes the focus only from the host itself, so placing it while another control is
    // focused does not steal the focus.
    if (FInplaceEditHolder && FInplaceEditHolder->HandleAllocated() &&
        GetFocus() == FInplaceEditHolder->WindowHandle()) {
        ::kx::SetFocus(WindowHandle());
    }
}

void TCustomDBEditKx::SetFocus() {
    if (!FInplaceMode) {
        TCustomMaskEdit::SetFocus();
        return;
    }
    if (HandleAllocated() && IsWindowVisible(WindowHandle())) {
        ::kx::SetFocus(WindowHandle());
    }
}

// True when the message is finished here.
bool TCustomDBEditKx::InplaceWindowMessage(TMessage& Message) {
    // Zeroed first, so that a nonzero result after the hook can only mean the host has finished
    // the message.
    Message.Result = 0;
    FIntfInplaceEditHolder->EditHolderWindowMessageHook(this, Message);
    if (Message.Result != 0) {
        return true;
    }
    if (Message.Msg == WM_SETFOCUS) {
        TCustomForm* Form = GetParentForm(this);
        // The form is told that the host is focused, not the editor. If it refuses, the message
        // ends here; otherwise it is dispatched directly, without passing through the inherited
        // WndProc.
        if (Form && !Form->SetFocusedControl(FInplaceEditHolder)) {
            return true;
        }
        Dispatch(Message);
        return true;
    }
    if (Message.Msg == WM_LBUTTONDOWN) {
        TPoint HostPos;
        int HostTime = 0;
        FIntfInplaceEditHolder->TakeMouseDownInfo(HostPos, HostTime);
        const TPoint Here = ClientToScreen(MessagePointKx(Message));
        // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10
        // gives 32 ms.
        const Cardinal Elapsed = GetMessageTime() - static_cast<Cardinal>(HostTime);
        // The first click went to the host and the second to this window, so the system does not
        // join them into a double click. It is done here; a HostTime of 0 means there is no host
        // press to pair with.
        if (HostTime != 0 && IsDoubleClickPoint(HostPos, Here, Elapsed)) {
            Message.Msg = WM_LBUTTONDBLCLK;
        }
    }
    return false;
}

// The host sees a message first, then the open MRU list, and only what both leave reaches the
// inherited handling.
void TCustomDBEditKx::WndProc(TMessage& Message) {
    if (FInplaceMode && FIntfInplaceEditHolder && InplaceWindowMessage(Message)) {
        return;
    }
    if (MRUListWindowMessage(Message)) {
        return;
    }
    TCustomMaskEdit::WndProc(Message);
}

} // namespace kx
