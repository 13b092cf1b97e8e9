// PopupDateTimePickerKx.cpp: see the header.
#include "editors/PopupDateTimePickerKx.h"

#include "gridbase/LibManagerKx.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WinApi.h"

namespace kx {

namespace {

// Turns the calendar picker into a drop-down window that leaves the focus with the edit control.
// ShowAtPoint stores the close callback, sets the date and shows the window; a picked date or the
// Enter or Esc key then reports through that callback. Nothing here hides the window after a
// report, so hiding is a separate call to HidePicker.
constexpr int ActionDateSelected = 7;

} // namespace

const TClassRef& TPopupDateTimeCalendarPickerKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TPopupDateTimeCalendarPickerKx>(
        u"TPopupDateTimeCalendarPickerKx", &TDateTimeCalendarPickerKx::StaticClass());
    return Ref;
}

void TPopupDateTimeCalendarPickerKx::Create(TComponent* AOwner) {
    TDateTimeCalendarPickerKx::Create(AOwner);
    TControlStyle Style = ControlStyle();
    Style.Include(csReplicatable);
    SetControlStyle(Style);
    SetVisible(false);
    // Hanging from the application window, it shows without activation above any form.
    SetParentWindow(Application()->Handle());
    SetAutoSize(true);
}

void TPopupDateTimeCalendarPickerKx::CreateParams(TCreateParams& Params) {
    TDateTimeCalendarPickerKx::CreateParams(Params);
    // A child window would be clipped to its parent; as a popup it can reach past the form's edge
    // and is placed in screen coordinates.
    Params.Style = (Params.Style & ~WS_CHILD) | WS_POPUP;
    Params.ExStyle |= WS_EX_TOOLWINDOW;
    Params.WindowClassStyle |= CS_SAVEBITS | CS_DROPSHADOW;
    Params.WndParent = 0;
}

bool TPopupDateTimeCalendarPickerKx::CanAutoSize(int& NewWidth, int& NewHeight) {
    // Without a window no size is worked out, and the two arguments stay as they came.
    if (!HandleAllocated()) {
        return false;
    }
    GetPreferredSize(NewWidth, NewHeight);
    return true;
}

void TPopupDateTimeCalendarPickerKx::WndProc(TMessage& Message) {
    if (Message.Msg == WM_MOUSEACTIVATE) {
        // MA_NOACTIVATE keeps the window inactive but still lets the click through, so dates can
        // be picked while the edit control has the focus.
        Message.Result = MA_NOACTIVATE;
        return;
    }
    TDateTimeCalendarPickerKx::WndProc(Message);
}

TFont* TPopupDateTimeCalendarPickerKx::GetCalendarMasterFont() {
    return FOwnerFont ? FOwnerFont : Font();
}

void TPopupDateTimeCalendarPickerKx::HidePicker() {
    if (HandleAllocated()) {
        SetWindowPos(Handle(), 0, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
    }
    // The window is already hidden by the call above; this brings the control's own visible flag
    // into line.
    SetVisible(false);
}

void TPopupDateTimeCalendarPickerKx::SetOwnerFont(TFont* Font, int) {
    // The font is borrowed and must outlive its use here. The calendar fonts are rebuilt from it
    // before the size is measured.
    FOwnerFont = Font;
    RefreshCalendarFonts();
    AdjustToPreferredSize();
}

void TPopupDateTimeCalendarPickerKx::ShowAtPoint(const TPoint& Pos, const TCloseWinCallbackProcKx& CloseCallback,
                                                 TDateTime ADateTime) {
    FCloseCallback = CloseCallback;
    // The date and the starting view are set before the window shows, so the previous drop-down's
    // state never appears.
    SetDateTime(ADateTime);
    ResetStartCalendarView();
    SetBounds(Pos.X, Pos.Y, Width(), Height());
    HandleNeeded();
    SetWindowPos(Handle(), HWND_TOPMOST, Pos.X, Pos.Y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    SetVisible(true);
}

void TPopupDateTimeCalendarPickerKx::NotifyAction(int Code) {
    if (Code != ActionDateSelected || !FCloseCallback) {
        return;
    }
    FCloseCallback(this, true);
    FOwnerFont = nullptr;
}

void TPopupDateTimeCalendarPickerKx::KeyDown(Word& Key, TShiftState Shift) {
    // The inherited handler sees the key first and may clear it, in which case the picker stays
    // open.
    TDateTimeCalendarPickerKx::KeyDown(Key, Shift);
    if (Key != VK_RETURN && Key != VK_ESCAPE) {
        return;
    }
    // The choice is read before Key is cleared; clearing marks Enter or Esc as handled.
    const bool Accept = Key == VK_RETURN;
    Key = 0;
    if (FCloseCallback) {
        FCloseCallback(this, Accept);
    }
}

void InitPopupDateTimePickerKxUnit() {
    if (TKxLibManager* Manager = GlobalKxLibManager()) {
        Manager->SetPopupDateTimePickerClass(&TPopupDateTimeCalendarPickerKx::StaticClass());
    }
}

void DonePopupDateTimePickerKxUnit() {
    if (TKxLibManager* Manager = GlobalKxLibManager()) {
        Manager->SetPopupDateTimePickerClass(nullptr);
    }
}

} // namespace kx
