// AppEditKx.cpp: the stand-in box over the platform's edit.
#include "app/AppEditKx.h"

#include "platform/ui/Buttons.h"

namespace kx {

// Ties an edit box to a speed button that it does not own. SetButtonControl routes the button's
// click through ButtonClick to OnEditButtonClick, and the free notification registered there lets
// Notification drop the pointer when the button is destroyed first.
const TClassRef& TAppEditKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TAppEditKx>(u"TAppEditKx", &TEdit::StaticClass());
    return Ref;
}

void TAppEditKx::Create(TComponent* AOwner) {
    TEdit::Create(AOwner);
}

void TAppEditKx::SetButtonControl(TSpeedButton* Value) {
    if (Value == FButton) {
        return;
    }
    // The old button loses both ties before the new one is stored, so its clicks stop reaching
    // this box.
    if (FButton) {
        FButton->RemoveFreeNotification(this);
        FButton->OnClick = nullptr;
    }
    FButton = Value;
    if (FButton) {
        FButton->FreeNotification(this);
        FButton->OnClick = TNotifyEvent(this, &TAppEditKx::ButtonClick);
    }
}

void TAppEditKx::ClickEditButton() {
    bool Handled = false;
    if (OnEditButtonClick) {
        OnEditButtonClick(this, Handled);
    }
}

void TAppEditKx::Notification(TComponent* AComponent, TOperation Operation) {
    TEdit::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FButton) {
        FButton = nullptr;
    }
}

} // namespace kx
