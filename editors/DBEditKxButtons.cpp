// DBEditKxButtons.cpp: TCustomDBEditKx's edit buttons: the buttons box layout, the routing of a
// button's press and click, the drop-down form step and the unit's default button action.
//
// Every drop-down form opened from the box goes through the button's TDropDownFormCallParamsKx
// (CheckShowDropDownForm), connected here to the box: so the press path and the default action
// share the opening, the write-back (edit state, value, post of a dataset put into edit state),
// the failure report, the release of the buttons and the closed notice.
#include "editors/DBCtrlsKx.h"
#include "editors/DBEditKx.h"
#include "editors/EditButtonsBoxKx.h"
#include "editors/FieldDataLinkKx.h"
#include "editors/MemoEditFormsKx.h"
#include "gridbase/DropDownFormParamsKx.h"
#include "gridbase/DynVarsKx.h"
#include "gridbase/EditButtonsKx.h"
#include "gridbase/KxLibVCL.h"
#include "gridbase/SpeedButtonsKx.h"
#include "gridbase/ToolCtrlsKx.h"
#include "platform/db/Field.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WinApi.h"

namespace kx {

// The new control is built by the shared box helper with this edit box passed in, and handed back
// through the reference.
void TCustomDBEditKx::NewEditButtonControl(TEditButtonControlKx*& Control) {
    Control = NewBoxEditButtonControl(this);
}

// The main button answers with its visibility alone. An extra button answers true only when
// nothing has been attached to it: no click or down handler, no form, no form class name and no
// menu. RefreshEditButtons passes the answer on as the button's parent-defined default action.
bool TCustomDBEditKx::EditButtonUseful(TEditButtonKx* Button) const {
    if (Button == FEditButton.get()) {
        return Button->Visible();
    }
    const TDropDownFormCallParamsKx* Params = Button->DropDownFormParams();
    return !Button->OnClick() && !Button->OnDown() && !Params->DropDownForm() &&
           Params->DropDownFormClassName().empty() && !Button->DropdownMenu();
}

// Slot 0 belongs to the main button and slot I + 1 to extra button I, so two extra buttons make
// three slots. EditButtonClicked and EditButtonPressed find the button again by using the
// control's Tag as the slot number, so this order must stay the same in all three places.
void TCustomDBEditKx::UpdateEditButtonsBox() {
    if (!FButtonsBox) {
        return;
    }
    FButtonsBox->BeginLayout();
    FButtonsBox->SetButtonsCount(FEditButtons->Count() + 1);
    FButtonsBox->SetFlat(FFlat);
    FButtonsBox->SetMaxButtonHeight(ButtonsBoxRect().Height());
    FButtonsBox->BtnCtlList()[0].EditButton = FEditButton.get();
    for (int I = 0; I < FEditButtons->Count(); ++I) {
        FButtonsBox->BtnCtlList()[I + 1].EditButton = FEditButtons->Items(I);
    }
    FButtonsBox->EndLayout();
    // The width is read only after EndLayout, when every slot has its button. A width below 1
    // means there is nothing to show, and the box is hidden instead of being given an empty strip.
    if (FButtonsBox->ButtonsWidth() >= 1) {
        FButtonsBox->SetBoundsRect(ButtonsBoxRect());
        FButtonsBox->SetVisible(true);
    } else {
        FButtonsBox->SetVisible(false);
        if (FButtonsBox->HandleAllocated()) {
            ShowWindow(FButtonsBox->WindowHandle(), SW_HIDE);
        }
    }
}

// This only pushes state into the box and buttons and does no layout, which is why
// EditButtonChanged can call it even while the edit box has no window.
void TCustomDBEditKx::RefreshEditButtons() {
    if (!FButtonsBox) {
        return;
    }
    FButtonsBox->SetBorderActive(FBorderActive);
    FButtonsBox->UpdateEditButtonControlsState();
    FEditButton->SetParentDefinedDefaultAction(EditButtonUseful(FEditButton.get()));
    for (int I = 0; I < FEditButtons->Count(); ++I) {
        FEditButtons->Items(I)->SetParentDefinedDefaultAction(EditButtonUseful(FEditButtons->Items(I)));
    }
}

// Without a window only the button states are refreshed. With one, the box is laid out first, so
// that the refresh then works on controls that match the current set of buttons.
void TCustomDBEditKx::EditButtonChanged(TObject*) {
    if (!HandleAllocated()) {
        RefreshEditButtons();
        return;
    }
    UpdateEditButtonsBox();
    RefreshEditButtons();
    UpdateTextRect();
    Invalidate();
}

// A linear search over the slots. The result is null when the box has not been created or no slot
// holds the button, so callers must test it.
TEditButtonControlKx* TCustomDBEditKx::GetEditButtonControlByEditButton(TEditButtonKx* Button) const {
    if (!FButtonsBox) {
        return nullptr;
    }
    for (const TEditButtonControlLineRec& Rec : FButtonsBox->BtnCtlList()) {
        if (Rec.EditButton == Button) {
            return Rec.EditButtonControl;
        }
    }
    return nullptr;
}

TEditButtonKx* TCustomDBEditKx::EditButtonByShortCut(Word Key) const {
    // Zero stands for no short cut. Without this test a key of 0 would match the first visible
    // button that has none assigned.
    if (Key == 0) {
        return nullptr;
    }
    // A hidden button has no control to press, so it does not hide a shown one's short cut.
    auto Takes = [&](TEditButtonKx* Button) { return Button->ShortCut() == Key && Button->Visible(); };
    // The main button is tried before the extra ones, and the first match wins. Enabled is not
    // looked at here: PressButtonByShortCut finds a disabled match and reports the key as not
    // taken.
    if (Takes(FEditButton.get())) {
        return FEditButton.get();
    }
    for (int I = 0; I < FEditButtons->Count(); ++I) {
        if (Takes(FEditButtons->Items(I))) {
            return FEditButtons->Items(I);
        }
    }
    return nullptr;
}

bool TCustomDBEditKx::PressButtonByShortCut(Word Key) {
    TEditButtonKx* Found = EditButtonByShortCut(Key);
    TEditButtonControlKx* Control = Found ? GetEditButtonControlByEditButton(Found) : nullptr;
    if (!Control || !Found->Enabled()) {
        return false;
    }
    // The press and the click are both run, as a mouse would do, because some buttons act on the
    // press and others on the click. The auto-repeat answer is dropped, since no mouse button is
    // held.
    bool AutoRepeat = false;
    Control->EditButtonDown(0, AutoRepeat);
    Control->Click();
    return true;
}

// A click is offered in turn to the button's own handler, to OnButtonClick for the main button
// only, to the default action and finally to the close of an open form. Each step runs only while
// Handled is still false.
void TCustomDBEditKx::EditButtonClicked(TObject* Sender) {
    auto* Control = dynamic_cast<TEditButtonControlKx*>(Sender);
    // The Tag is used as an index below, so a control whose Tag lies beyond the current button
    // count is ignored.
    if (!Control || !FButtonsBox || Control->Tag() >= FButtonsBox->ButtonsCount()) {
        return;
    }
    bool Handled = false;
    TEditButtonKx* Button = FButtonsBox->BtnCtlList()[Control->Tag()].EditButton;
    Button->Click(Sender, Handled);
    if (!Handled && Button == FEditButton.get() && OnButtonClick) {
        OnButtonClick(Sender, Handled);
    }
    // The global procedure is tested here because DefaultButtonClickAction calls it without a test
    // of its own.
    if (!Handled && Button->DefaultAction() && DefaultEditButtonActionProcKx) {
        DefaultButtonClickAction(Button, Control, Handled);
    }
    // Clicking the button whose form is open closes that form without accepting. FNoClickCloseUp
    // holds this back for one click, and is cleared afterwards whether or not it was needed, so
    // the next click can close.
    if (!Handled && FDroppedDown && !FNoClickCloseUp && Control == FDroppedDownButtonControl) {
        CloseUp(false);
    }
    FNoClickCloseUp = false;
}

// A press goes through the down handler, the form set on the button, its menu and then the default
// action, stopping at the first that sets Handled. A form therefore wins over a menu on the same
// button.
void TCustomDBEditKx::EditButtonPressed(TObject* Sender, bool TopButton, bool& AutoRepeat, bool& Handled) {
    auto* Control = dynamic_cast<TEditButtonControlKx*>(Sender);
    if (!Control || !FButtonsBox || Control->Tag() >= FButtonsBox->ButtonsCount()) {
        return;
    }
    SetFocus();
    // The caller's value is discarded, so the steps below start from false.
    Handled = false;
    TEditButtonKx* Button = FButtonsBox->BtnCtlList()[Control->Tag()].EditButton;
    const bool Main = Button == FEditButton.get();
    if (Main) {
        if (!Control->Enabled()) {
            return;
        }
        if (OnButtonDown) {
            OnButtonDown(Sender, TopButton, AutoRepeat, Handled);
        }
    } else if (Button->OnDown()) {
        Button->OnDown()(Sender, TopButton, AutoRepeat, Handled);
    }
    if (!Handled) {
        // False asks only for a form set on the button itself. The shared default form comes last,
        // when DefaultEditControlButtonAction calls the same method with true.
        ExecuteEditButtonDropDownForm(Button, Control, false, Handled);
    }
    if (!Handled && Button->DropdownMenu()) {
        TPopupMenu* Menu = Button->DropdownMenu();
        // The platform's pop-up menu has no alignment of its own: it opens at the left corner.
        const TPoint P = Control->ClientToScreen(TPoint{0, Control->Height()});
        Menu->Popup(P.X, P.Y);
        // The menu runs its own message loop and can take the mouse release meant for the control,
        // so the control is sent one here to end its pressed state.
        if (PeekMouseDownOnControl(Control)) {
            Control->Perform(WM_LBUTTONUP, 0, 0);
        }
        Handled = true;
    }
    // A main button with an Action assigned skips the default down action, while an extra button
    // gets it even with an Action.
    if (!Handled && (!Main || !Button->Action()) && Button->DefaultAction()) {
        DefaultButtonDownAction(Button, Control, TopButton, AutoRepeat, Handled);
    }
}

// A release outside the control brings no click, so EditButtonClicked would not get to clear the
// flag. Clearing it here keeps the next real click from being ignored as a close.
void TCustomDBEditKx::EditButtonMouseUp(TObject* Sender, TMouseButton, TShiftState, int X, int Y) {
    auto* Control = dynamic_cast<TControl*>(Sender);
    if (Control && (X < 0 || X >= Control->ClientWidth() || Y < 0 || Y > Control->ClientHeight())) {
        FNoClickCloseUp = false;
    }
}

// The notice is a WM_USER message to this window that carries the window handle and the button. It
// is only peeked at, so it stays queued for its normal handling, and only the first such message
// in the queue is compared.
bool TCustomDBEditKx::ClosedDropDownNoticeWaiting(TObject* Button) const {
    if (!HandleAllocated()) {
        return false;
    }
    const HWND Wnd = WindowHandle();
    TMsg Msg;
    return PeekMessage(Msg, Wnd, WM_USER, WM_USER, PM_NOREMOVE) && Msg.WParam == HandleToWParam(Wnd) &&
           Msg.LParam == ObjectToMessageParam(Button);
}

// An inactive data link does not make the box read-only; then FReadOnly alone decides.
bool TCustomDBEditKx::DropDownDataReadOnly() const {
    return FReadOnly || (FDataLink->Active() && !FDataLink->CanModify());
}

TCustomForm* TCustomDBEditKx::DefaultDropDownForm() {
    return DefaultDropDownEditorFormClassKx ? DropDownFormGlobalRef(*DefaultDropDownEditorFormClassKx) : nullptr;
}

// Handled stays false when there is no form to open, which lets EditButtonPressed go on to the
// menu and the default action. It becomes true without opening anything when the form is already
// open or has just been closed by this same press.
void TCustomDBEditKx::ExecuteEditButtonDropDownForm(TEditButtonKx* Button, TEditButtonControlKx* Control,
                                                    bool UseDefaultForm, bool& Handled) {
    if (Control && Control->AlwaysDown()) {
        Handled = true; // its form is open
        return;
    }
    // The press that closed this button's form (the notice is still queued) must not reopen it.
    if (ClosedDropDownNoticeWaiting(Button ? static_cast<TObject*>(Button) : static_cast<TObject*>(this))) {
        Handled = true;
        return;
    }
    TDropDownFormCallParamsKx* Params = Button->DropDownFormParams();
    if (!UseDefaultForm && !Params->DropDownForm() && Params->DropDownFormClassName().empty()) {
        return;
    }
    // The parameters live with the button, so everything that depends on the box is filled in
    // before each opening; the field and the read-only state may have changed since the last one.
    Params->FDataLink = FDataLink.get();
    Params->FEditButton = Button;
    Params->FEditButtonControl = Control;
    Params->FEditControl = this;
    Params->FField = Field();
    Params->FEditControlReadOnly = DropDownDataReadOnly();
    Params->FOnGetVarValueProc = TGetVarValueProcKx(this, &TCustomDBEditKx::GetVarValueProc);
    Params->FOnSetVarValueProc = TSetVarValueProcKx(this, &TCustomDBEditKx::SetVarValueProc);
    Params->FOnOpenDropDownFormProc =
        TEditControlShowDropDownFormEventKx(this, &TCustomDBEditKx::OpenDropDownFormEvent);
    Params->FOnCloseDropDownFormProc =
        TEditControlCloseDropDownFormEventKx(this, &TCustomDBEditKx::ParamsCloseDropDownForm);
    // Cleared each time, so that a callback left from an opening with the default form does not
    // override a form set on the button since.
    Params->FOnGetActualDropDownFormProc = nullptr;
    if (UseDefaultForm && !Params->DropDownForm() && Params->DropDownFormClassName().empty()) {
        Params->FOnGetActualDropDownFormProc = [this](TCustomForm*& Form, bool& FreeFormOnClose) {
            Form = DefaultDropDownForm();
            // The default form is obtained through a global reference and shared, so closing it
            // must not free it.
            FreeFormOnClose = false;
        };
    }
    Params->CheckShowDropDownForm(Handled);
    // ParamsCloseDropDownForm releases the controls, so one still held down here means the form is
    // still open. A form that has already closed must leave no dropped-down state behind.
    if (Handled && Control && Control->AlwaysDown()) {
        SetDroppedDownState(Button, Control);
    }
}

void TCustomDBEditKx::OpenDropDownFormEvent(TWinControl* EditControl, TEditButtonKx* Button, TCustomForm*& DropDownForm,
                                            TDynVarsKx* DynParams) {
    if (OnOpenDropDownForm) {
        OnOpenDropDownForm(EditControl, Button, DropDownForm, DynParams);
    }
}

// All buttons are released and the dropped-down state is cleared before OnCloseDropDownForm runs,
// so a handler there already finds the box closed.
void TCustomDBEditKx::ParamsCloseDropDownForm(TWinControl* EditControl, TEditButtonKx* Button, bool Accept,
                                              TCustomForm* DropDownForm, TDynVarsKx* DynParams) {
    if (FButtonsBox) {
        for (const TEditButtonControlLineRec& Rec : FButtonsBox->BtnCtlList()) {
            Rec.EditButtonControl->SetAlwaysDown(false);
        }
    }
    FDroppedDownButtonControl = nullptr;
    ClearDroppedDownState();
    if (OnCloseDropDownForm) {
        OnCloseDropDownForm(EditControl, Button, Accept, DropDownForm, DynParams);
    }
}

// The caller must have checked that the global procedure is set. The false argument marks a click
// rather than a press.
void TCustomDBEditKx::DefaultButtonClickAction(TEditButtonKx* Button, TEditButtonControlKx* Control, bool& Handled) {
    bool AutoRepeat = false;
    DefaultEditButtonActionProcKx(this, Button, Control, false, AutoRepeat, Handled);
}

// Unlike the click variant this tests the procedure itself, because EditButtonPressed does not.
void TCustomDBEditKx::DefaultButtonDownAction(TEditButtonKx* Button, TEditButtonControlKx* Control, bool,
                                              bool& AutoRepeat, bool& Handled) {
    if (DefaultEditButtonActionProcKx) {
        DefaultEditButtonActionProcKx(this, Button, Control, true, AutoRepeat, Handled);
    }
}

// Drop-down styles act on the press and ellipsis or glyph styles on the click. As this is called
// for both, the other combinations return with Handled untouched.
void DefaultEditControlButtonAction(TCustomDBEditKx* EditControl, TEditButtonKx* Button,
                                    TEditButtonControlKx* ButtonControl, bool IsMouseDown, bool& /*AutoRepeat*/,
                                    bool& Handled) {
    const TEditButtonStyleKx Style = Button->Style();
    if ((Style == ebsDropDownKx || Style == ebsAltDropDownKx) && IsMouseDown) {
        EditControl->ExecuteEditButtonDropDownForm(Button, ButtonControl, true, Handled);
        return;
    }
    if ((Style == ebsEllipsisKx || Style == ebsGlyphKx) && !IsMouseDown && DefaultEditTextProcKx) {
        // The procedure edits a local copy, which is written back only if it returns true. Handled
        // is set either way, so a cancelled edit still counts as a dealt-with click.
        String Text = EditControl->Text();
        if (DefaultEditTextProcKx(Text, TRect{}, EditControl->DropDownDataReadOnly())) {
            EditControl->SetText(Text);
        }
        Handled = true;
    }
}

} // namespace kx
