// ControlScaling.cpp: the size rules of controls, AutoSize and scaling by a ratio.
#include "platform/ui/Controls.h"

#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/FloatUtils.h"

#include <vector>

namespace kx {

// Resizes controls by rule. Turning AutoSize on fits the control at once, except while loading,
// and the scaling methods multiply bounds and font height by M/D. For a windowed control the
// children are scaled too, with alignment held off until the end.
void TControl::SetAutoSize(bool Value) {
    if (Value == FAutoSize) {
        return;
    }
    FAutoSize = Value;
    if (Value) {
        AdjustSize();
    }
}

void TControl::AdjustSize() {
    if (!FAutoSize || ComponentState().Contains(csLoading)) {
        return;
    }
    int NewWidth = FWidth;
    int NewHeight = FHeight;
    if (CanAutoSize(NewWidth, NewHeight)) {
        SetBounds(FLeft, FTop, NewWidth, NewHeight);
    }
}

void TControl::ChangeScale(int M, int D) {
    if (M == D || D == 0) {
        return;
    }
    SetBounds(MulDiv(FLeft, M, D), MulDiv(FTop, M, D), MulDiv(FWidth, M, D), MulDiv(FHeight, M, D));
    // A font taken from the parent is skipped: changing it here would end the link through
    // FontChanged.
    if (!FParentFont) {
        FFont->SetHeight(MulDiv(FFont->Height(), M, D));
    }
}

// Children first, so a child aligned to this control is laid out once, at the new size.
void TWinControl::ChangeScale(int M, int D) {
    if (M == D || D == 0) {
        return;
    }
    DisableAlign();
    ScaleControls(M, D);
    TControl::ChangeScale(M, D);
    EnableAlign();
}

void TWinControl::ScaleControls(int M, int D) {
    if (M == D || D == 0) {
        return;
    }
    DisableAlign();
    // Walks a copy, so a resize handler that reorders FControls does not upset the loop.
    for (TControl* Child : std::vector<TControl*>(FControls)) {
        Child->ChangeScale(M, D);
    }
    EnableAlign();
}

void TWinControl::ScaleBy(int M, int D) {
    if (M == D || D == 0) {
        return;
    }
    DisableAlign();
    ScaleControls(M, D);
    // Left and Top stay put, unlike in ChangeScale: 100 by 50 at 3/2 becomes 150 by 75 in place.
    SetBounds(Left(), Top(), MulDiv(Width(), M, D), MulDiv(Height(), M, D));
    if (!ParentFont()) {
        Font()->SetHeight(MulDiv(Font()->Height(), M, D));
    }
    EnableAlign();
}

} // namespace kx
