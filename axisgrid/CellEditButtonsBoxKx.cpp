// CellEditButtonsBoxKx.cpp: the box of edit buttons the grid shows in its current cell when the
// cell has no text editor (a picture column). The grid owns one box and places it after every move
// of the current cell or of the visible area; the selected bar fills it with its main button and
// further buttons and answers their clicks and presses.
#include "axisgrid/AxisBarKx.h"
#include "axisgrid/AxisBarPartsKx.h"
#include "axisgrid/DBAxisGridKx.h"
#include "editors/EditButtonsBoxKx.h"
#include "gridbase/SpeedButtonsKx.h"
#include "gridbase/ToolCtrlsKx.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WinApi.h"

namespace kx {

// ---- the grid's side

TEditButtonsBoxKx* TCustomDBAxisGridKx::CellEditButtonsBox() {
    // The box is made on first use and owned by the grid. It gets its empty bounds and is hidden
    // before it gets a parent, so it cannot show up before PlaceEditButtonsBox has given it a
    // place.
    if (FCellEditButtonsBox == nullptr) {
        FCellEditButtonsBox = New<TEditButtonsBoxKx>(this);
        FCellEditButtonsBox->SetBounds(0, 0, 0, 0);
        FCellEditButtonsBox->SetVisible(false);
        FCellEditButtonsBox->SetParent(this);
        FCellEditButtonsBox->OnCreateEditButtonControl =
            TCreateEditButtonControlEvent(this, &TCustomDBAxisGridKx::NewEditButtonControl);
    }
    return FCellEditButtonsBox;
}

bool TCustomDBAxisGridKx::EditButtonsBoxVisible() const {
    return FCellEditButtonsBox != nullptr && FCellEditButtonsBox->Visible();
}

void TCustomDBAxisGridKx::NewEditButtonControl(TEditButtonControlKx*& EditButtonControl) {
    // The box calls this for each button control it needs and takes the new control through the
    // reference. The size is only a starting one.
    EditButtonControl = New<TEditButtonControlKx>(this);
    EditButtonControl->SetControlStyle(ControlStyle() | csReplicatable);
    EditButtonControl->SetWidth(10);
    EditButtonControl->SetHeight(17);
    EditButtonControl->SetVisible(true);
    EditButtonControl->SetTransparent(false);
}

void TCustomDBAxisGridKx::HideEditButtonsBox() {
    // The test also covers a box that was never made, so hiding does not create one.
    if (EditButtonsBoxVisible()) {
        FCellEditButtonsBox->SetVisible(false);
    }
}

// Decides between hiding the box and handing it to the selected bar. It can be called at any time:
// without a valid selected bar, without a window handle, or for a bar that has a text editor, the
// box is merely hidden.
void TCustomDBAxisGridKx::PlaceEditButtonsBox() {
    const int Index = SelectedIndex();
    TAxisBarKx* Bar = Index >= 0 && Index < AxisBars()->Count() ? AxisBars()->GetAxisBar(Index) : nullptr;
    if (Bar == nullptr || !Bar->UsesCellEditButtonsBox() || !HandleAllocated()) {
        HideEditButtonsBox();
        return;
    }
    TRect R = CellRect(Col(), Row());
    // An empty rectangle means there is no visible cell to put the box in, for instance after the
    // current cell was scrolled away.
    if (R.IsEmpty()) {
        HideEditButtonsBox();
        return;
    }
    // The bar may narrow the rectangle first; the box is then laid out against what is left.
    Bar->AdjustEditButtonsBoxRect(R);
    Bar->AttachEditButtonsBox(CellEditButtonsBox(), R);
}

void TCustomDBAxisGridKx::CellPointChanged(TGridCoord OldCell) {
    // The base class handles the move first, so the box is placed for the new current cell.
    TCustomGridKx::CellPointChanged(OldCell);
    PlaceEditButtonsBox();
}

// ---- the bar's side

bool TAxisBarKx::UsesCellEditButtonsBox() {
    // The same condition sends a default action to the picture branch of TDBAxisGridKxCenter, so
    // the two have to change together.
    return GetBarType() == ctGraphicData && !TextEditing();
}

void TAxisBarKx::AttachEditButtonsBox(TEditButtonsBoxKx* Box, const TRect& ARect) {
    if (!UsesCellEditButtonsBox()) {
        return;
    }
    // One box serves all bars of the grid, so each placement binds the events to the bar that is
    // now selected and replaces those of the bar before it.
    Box->OnDown = TButtonDownEventKx(this, &TAxisBarKx::EditButtonsBoxDown);
    Box->OnClick = TNotifyEvent(this, &TAxisBarKx::EditButtonsBoxClick);
    Box->OnMouseMove = TMouseMoveEvent(this, &TAxisBarKx::EditButtonsBoxMouseMove);
    Box->OnMouseUp = TMouseEvent(this, &TAxisBarKx::EditButtonsBoxMouseUp);
    LayOutEditButtonsBox(Box, ARect);
    RefreshEditButtonsBox(Box, ARect);
}

void TAxisBarKx::LayOutEditButtonsBox(TEditButtonsBoxKx* Box, const TRect& ARect) {
    Box->BeginLayout();
    try {
        // Slot 0 is the main button and the further ones follow, moved up by one: with two further
        // buttons there are three slots, and Items(0) sits in slot 1. The count is set first
        // because the loop below writes to slots that must exist.
        Box->SetButtonsCount(EditButtons()->Count() + 1);
        Box->SetFlat(Grid() != nullptr && Grid()->Flat());
        Box->SetMaxButtonHeight(ARect.Height());
        Box->BtnCtlList()[0].EditButton = EditButton();
        for (int I = 0; I < EditButtons()->Count(); ++I) {
            Box->BtnCtlList()[I + 1].EditButton = EditButtons()->Items(I);
        }
    } catch (...) {
        // Each BeginLayout needs its EndLayout, also when filling the slots throws; otherwise the
        // box would stay in its layout state.
        Box->EndLayout();
        throw;
    }
    Box->EndLayout();
    // The width is known only after the layout has ended. With no button to show it is 0, and the
    // box is hidden instead of placed.
    if (Box->ButtonsWidth() < 1) {
        Box->SetVisible(false);
        return;
    }
    // The box sits at the right edge over the full height: with the right edge at 200 and buttons
    // 34 wide in all, it starts at 166.
    Box->SetBounds(ARect.Right - Box->ButtonsWidth(), ARect.Top, Box->ButtonsWidth(), ARect.Height());
    Box->SetVisible(true);
}

void TAxisBarKx::RefreshEditButtonsBox(TEditButtonsBoxKx* Box, const TRect& ARect) {
    Box->SetBorderActive(true);
    Box->UpdateEditButtonControlsState();
    UpdateEditButtonsDefaultActions();
}

// The box's control Sender shows the main button (slot 0) or a further one.
TEditButtonKx* TAxisBarKx::EditButtonsBoxButtonOf(TObject* Sender) {
    auto* Control = dynamic_cast<TControl*>(Sender);
    if (Control == nullptr) {
        return nullptr;
    }
    // The control's tag is its slot number, in the order LayOutEditButtonsBox fills the slots.
    const int Slot = Control->Tag();
    if (Slot == 0) {
        return EditButton();
    }
    // A slot past the present buttons gives null, as when a button was removed after the last
    // layout; the callers then do nothing.
    return Slot - 1 < EditButtons()->Count() ? EditButtons()->Items(Slot - 1) : nullptr;
}

void TAxisBarKx::EditButtonsBoxClick(TObject* Sender) {
    TCustomDBAxisGridKx* G = Grid();
    TEditButtonKx* Button = EditButtonsBoxButtonOf(Sender);
    if (G == nullptr || Button == nullptr) {
        return;
    }
    bool Handled = false;
    if (Button == EditButton()) {
        const TCellButtonStyleKx Style = ButtonStyle();
        // The grid's own event comes first and cannot set Handled, so the bar's event and the
        // default action still follow it.
        if (Style == cbsEllipsis || Style == cbsDropDown || Style == cbsAltDropDown) {
            G->DoEditButtonClick();
        }
        if (OnEditButtonClick) {
            OnEditButtonClick(Sender, Handled);
        }
    } else {
        Button->Click(Sender, Handled);
    }
    if (!Handled && Button->DefaultAction()) {
        // The box and rectangle arguments stay empty because the picture branch, where bars using
        // this box end up, does not read them. False marks a release, which is when an ellipsis
        // button acts.
        G->EditButtonDefaultAction(this, nullptr, nullptr, Button, dynamic_cast<TEditButtonControlKx*>(Sender), TRect(),
                                   false, Handled);
    }
}

void TAxisBarKx::EditButtonsBoxDown(TObject* Sender, bool TopButton, bool& AutoRepeat, bool& Handled) {
    Handled = false;
    TCustomDBAxisGridKx* G = Grid();
    TEditButtonKx* Button = EditButtonsBoxButtonOf(Sender);
    if (G == nullptr || Button == nullptr) {
        return;
    }
    // The grid takes the focus before any handler runs, so a handler may move it elsewhere.
    G->SetFocus();
    if (Button == EditButton()) {
        if (OnEditButtonDown) {
            OnEditButtonDown(Sender, TopButton, AutoRepeat, Handled);
        }
    } else {
        if (Button->OnDown()) {
            Button->OnDown()(Sender, TopButton, AutoRepeat, Handled);
        }
        auto* Control = dynamic_cast<TControl*>(Sender);
        if (!Handled && Button->DropdownMenu() != nullptr && Control != nullptr) {
            // The platform's pop-up menus open left-aligned only.
            const TPoint P = Control->ClientToScreen(TPoint{0, Control->Height()});
            Button->DropdownMenu()->Popup(P.X, P.Y);
            // The press that closed the menu is dropped, and the button is let up.
            PeekMouseDownOnControl(Control);
            // The menu took the real release, so the control gets one here and does not stay
            // pressed.
            Control->Perform(WM_LBUTTONUP, 0, 0);
            Handled = true;
        }
    }
    // This is the press half of the default action: drop-down buttons open their menu now, while
    // an ellipsis button waits for EditButtonsBoxClick.
    if (!Handled && Button->DefaultAction()) {
        G->EditButtonDefaultAction(this, nullptr, nullptr, Button, dynamic_cast<TEditButtonControlKx*>(Sender), TRect(),
                                   true, Handled);
    }
}

} // namespace kx
