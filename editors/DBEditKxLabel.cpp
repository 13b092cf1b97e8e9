// DBEditKxLabel.cpp: TCustomDBEditKx's attached label and placeholder: where the label goes, its
// default caption, and keeping both in step with the box.
#include "editors/DBEditKx.h"
#include "editors/EditButtonsBoxKx.h"
#include "platform/db/Field.h"

namespace kx {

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
    if (TField* F = Field()) {
        return F->DisplayName();
    }
    return Name();
}

void TCustomDBEditKx::PlaceControlLabel() {
    if (!FControlLabel || !FControlLabelLocation) {
        return;
    }
    const int W = FControlLabel->Width();
    const int H = FControlLabel->Height();
    const TPoint P = FControlLabelLocation->CalcLabelPosForControl(W, H);
    FControlLabel->SetBounds(P.X, P.Y, W, H);
}

void TCustomDBEditKx::ControlLabelLocationChanged() {
    if (!ComponentState().Contains(csLoading)) {
        PlaceControlLabel();
    }
}

void TCustomDBEditKx::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    TCustomMaskEdit::SetBounds(ALeft, ATop, AWidth, AHeight);
    PlaceControlLabel();
}

void TCustomDBEditKx::SetName(const String& NewName) {
    TCustomMaskEdit::SetName(NewName);
    if (FControlLabel) {
        FControlLabel->UpdateCaption();
    }
    PlaceControlLabel();
}

void TCustomDBEditKx::SetParent(TWinControl* AParent) {
    TCustomMaskEdit::SetParent(AParent);
    if (FControlLabel) {
        FControlLabel->UpdateParent();
        FControlLabel->UpdateVisibility();
        FControlLabel->UpdateCaption();
    }
}

void TCustomDBEditKx::CMVisibleChanged(TMessage& Message) {
    TCustomMaskEdit::CMVisibleChanged(Message);
    if (FControlLabel) {
        FControlLabel->UpdateVisibility();
    }
}

} // namespace kx
