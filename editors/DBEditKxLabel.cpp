// DBEditKxLabel.cpp: TCustomDBEditKx's attached label and placeholder: where the label goes, its
// default caption, and keeping both in step with the box.
#include "editors/DBEditKx.h"
#include "editors/EditButtonsBoxKx.h"
#include "platform/db/Field.h"

namespace kx {

// Zero until the buttons box has been created, so callers need no test of their own.
int TCustomDBEditKx::ButtonsWidth() const {
    return FButtonsBox ? FButtonsBox->ButtonsWidth() : 0;
}

void TCustomDBEditKx::SetControlLabelLocation(const TControlLabelLocationKx* Value) {
    FControlLabelLocation->Assign(Value);
}

void TCustomDBEditKx::SetEmptyDataInfo(const TControlEmptyDataInfoKx* Value) {
    FEmptyDataInfo->Assign(Value);
}

String TCustomDBEditKx::DefaultLabelCaption() {
    return DefaultControlLabelCaption(Field(), *this);
}

void TCustomDBEditKx::PlaceControlLabel() {
    PlaceControlLabelByLocation(FControlLabel, FControlLabelLocation.get());
}

// Nothing is placed while the component is loading, since its other properties may not have been
// read yet.
void TCustomDBEditKx::ControlLabelLocationChanged() {
    if (!ComponentState().Contains(csLoading)) {
        PlaceControlLabel();
    }
}

// The inherited call comes first, so that the label is placed against the new bounds.
void TCustomDBEditKx::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    TCustomMaskEdit::SetBounds(ALeft, ATop, AWidth, AHeight);
    PlaceControlLabel();
}

// The default caption may depend on the name. It is updated before the placing, so that the label
// is positioned with its new text.
void TCustomDBEditKx::SetName(const String& NewName) {
    TCustomMaskEdit::SetName(NewName);
    if (FControlLabel) {
        FControlLabel->UpdateCaption();
    }
    PlaceControlLabel();
}

// The box gets its parent first, and the label then follows it there.
void TCustomDBEditKx::SetParent(TWinControl* AParent) {
    TCustomMaskEdit::SetParent(AParent);
    ControlLabelFollowParent(FControlLabel);
}

// The label is a separate control, so it has to be told when the box is shown or hidden.
void TCustomDBEditKx::CMVisibleChanged(TMessage& Message) {
    TCustomMaskEdit::CMVisibleChanged(Message);
    if (FControlLabel) {
        FControlLabel->UpdateVisibility();
    }
}

} // namespace kx
