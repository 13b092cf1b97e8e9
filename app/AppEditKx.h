// AppEditKx.h: TAppEditKx, the single-line box the main window uses where the system's data-aware
// edit box (used unbound) belongs, until that box exists. It keeps the one surface the editor's
// rules rely on: writing Text raises OnChange as typing does, Clear goes through Text, ReadOnly
// refuses typing but not code, Hint is plain storage, and one edit button whose click reaches
// OnEditButtonClick. The button is a flat speed button placed by the owner (ButtonControl), so
// swapping in the real box changes no handler.
#pragma once

#include "platform/ui/StdEdit.h"

namespace kx {

class TSpeedButton;

// Sender and Handled (false on entry; the editor leaves it unchanged).
using TAppEditButtonClickEvent = TEvent<void(TObject* Sender, bool& Handled)>;

class TAppEditKx : public TEdit {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TComponent* AOwner) override;

    // Kept for the real box's look; the stand-in paints its usual frame.
    bool Flat() const { return FFlat; }
    void SetFlat(bool Value) { FFlat = Value; }
    bool AlwaysShowBorder() const { return FAlwaysShowBorder; }
    void SetAlwaysShowBorder(bool Value) { FAlwaysShowBorder = Value; }

    // The button that stands for the box's edit button; nullptr when the box has none.
    TSpeedButton* ButtonControl() const { return FButton; }
    void SetButtonControl(TSpeedButton* Value);
    // What a click on the edit button does.
    void ClickEditButton();

    TAppEditButtonClickEvent OnEditButtonClick;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    void ButtonClick(TObject* Sender) { ClickEditButton(); }

    bool FFlat = false;
    bool FAlwaysShowBorder = false;
    TSpeedButton* FButton = nullptr; // cleared on free notification
};

} // namespace kx
