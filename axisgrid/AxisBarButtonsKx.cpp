// AxisBarButtonsKx.cpp: how wide and high a bar's edit buttons are drawn in its cells.
#include "axisgrid/AxisBarKx.h"
#include "axisgrid/AxisBarPartsKx.h"
#include "axisgrid/DBAxisGridKx.h"
#include "gridbase/ControlPaintKx.h"
#include "gridbase/GridAxisKx.h"
#include "gridbase/ToolCtrlsKx.h"

#include <algorithm>
#include <cmath>

namespace kx {

int TAxisBarKx::EditButtonWidth(TEditButtonKx* Button) {
    if (Button->Width() != 0) {
        return Button->Width();
    }
    TCustomDBAxisGridKx* G = Grid();
    if (G != nullptr && G->Flat()) {
        return DefaultEditButtonWidth() + (IsStyleServicesEnabled() ? 0 : 1);
    }
    return GetSystemMetrics(SM_CXVSCROLL);
}

int TAxisBarKx::EditButtonsWidth() {
    TCustomDBAxisGridKx* G = Grid();
    const int FlatExtra = G != nullptr && G->Flat() && !IsStyleServicesEnabled() ? 1 : 0;
    int Result = FEditButton->Visible() ? EditButtonWidth(FEditButton) : 0;
    for (int I = 0; I < FEditButtons->Count(); ++I) {
        TEditButtonKx* B = FEditButtons->Items(I);
        if (B->Visible()) {
            Result += EditButtonWidth(B) + FlatExtra;
        }
    }
    return Result;
}

int TAxisBarKx::InplaceEditorButtonWidth() {
    return EditButtonWidth(FEditButton);
}

int TAxisBarKx::CalcEditorButtonHeight() {
    TCustomDBAxisGridKx* G = Grid();
    const int GridHeight = G != nullptr ? G->InplaceEditorButtonHeight() : 0;
    bool AllZero = FEditButton->Width() == 0;
    // 1.5 x width, rounded to the nearest integer with ties to even (the default FP rounding).
    int H = static_cast<int>(std::nearbyint(1.5 * FEditButton->Width()));
    for (int I = 0; I < FEditButtons->Count(); ++I) {
        const int W = FEditButtons->Items(I)->Width();
        AllZero = AllZero && W == 0;
        H = std::min(H, static_cast<int>(std::nearbyint(1.5 * W)));
    }
    if (AllZero || H < GridHeight) {
        return GridHeight;
    }
    return G != nullptr ? std::min(H, G->VertAxis()->DefaultCelLen()) : H;
}

} // namespace kx
