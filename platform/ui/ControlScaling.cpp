// ControlScaling.cpp: the size rules of controls, AutoSize and scaling by a ratio.
#include "platform/ui/Controls.h"

#include "platform/graphics/GraphicsObjects.h"

#include <cmath>
#include <vector>

namespace kx {

namespace {

// V * M / D rounded half away from zero, as the platform's MulDiv.
int Scaled(int V, int M, int D) {
    return static_cast<int>(std::lround(static_cast<double>(V) * M / D));
}

} // namespace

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
    SetBounds(Scaled(FLeft, M, D), Scaled(FTop, M, D), Scaled(FWidth, M, D), Scaled(FHeight, M, D));
    if (!FParentFont) {
        FFont->SetHeight(Scaled(FFont->Height(), M, D));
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
    SetBounds(Left(), Top(), Scaled(Width(), M, D), Scaled(Height(), M, D));
    if (!ParentFont()) {
        Font()->SetHeight(Scaled(Font()->Height(), M, D));
    }
    EnableAlign();
}

} // namespace kx
