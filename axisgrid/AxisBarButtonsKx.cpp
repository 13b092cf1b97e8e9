// AxisBarButtonsKx.cpp: how wide and high a bar's edit buttons are drawn in its cells, the room
// its cell buttons take from the cell editor, and the hooks of its drop-down forms.
#include "axisgrid/AxisBarKx.h"
#include "axisgrid/AxisBarPartsKx.h"
#include "axisgrid/AxisGridRoutinesKx.h"
#include "axisgrid/DBAxisGridKx.h"
#include "editors/DBCtrlsKx.h"
#include "gridbase/ControlPaintKx.h"
#include "gridbase/DropDownFormParamsKx.h"
#include "gridbase/GridAxisKx.h"
#include "gridbase/ToolCtrlsKx.h"
#include "platform/db/Field.h"

#include <algorithm>
#include <cmath>

namespace kx {

// Works out the sizes of a bar's buttons, decides when its main edit button shows and which button
// gets the default action, and passes drop-down form events to their handlers. A button's own
// nonzero width wins and a zero width is derived from the grid's look; the width sums all go
// through that one rule. The main button's visibility is either an explicit value or one derived
// from the bar, and its cell button style is not stored but computed from that state and the edit
// style.
int TAxisBarKx::EditButtonWidth(TEditButtonKx* Button) {
    if (Button->Width() != 0) {
        return Button->Width();
    }
    TCustomDBAxisGridKx* G = Grid();
    if (G != nullptr && G->Flat()) {
        return FlatEditButtonFaceWidth() + (IsStyleServicesEnabled() ? 0 : 1);
    }
    return GetSystemMetrics(SM_CXVSCROLL);
}

// Hidden buttons take no room. On a flat grid without style services each visible extra button
// adds one pixel more: a main button of 20 and one extra of 20 give 20 + 20 + 1 = 41.
int TAxisBarKx::EditButtonsWidth() {
    TCustomDBAxisGridKx* G = Grid();
    const int FlatExtra = G != nullptr && G->Flat() && !IsStyleServicesEnabled() ? 1 : 0;
    int Result = FEditButton->Visible() ? EditButtonWidth(FEditButton.get()) : 0;
    for (int I = 0; I < FEditButtons->Count(); ++I) {
        TEditButtonKx* B = FEditButtons->Items(I);
        if (B->Visible()) {
            Result += EditButtonWidth(B) + FlatExtra;
        }
    }
    return Result;
}

// Unlike EditButtonsWidth(), this gives the main button's width even while it is hidden.
int TAxisBarKx::InplaceEditorButtonWidth() {
    return EditButtonWidth(FEditButton.get());
}

void TAxisBarKx::DefaultDropDownForm(TCustomForm*& DropDownForm, bool& FreeFormOnClose) {
    DropDownForm = nullptr;
    if (GetBarType() != ctGraphicData && DefaultDropDownEditorFormClassKx != nullptr) {
        DropDownForm = DropDownFormGlobalRef(*DefaultDropDownEditorFormClassKx);
    }
    // The flag is cleared only when a form was found, so that closing does not free the form;
    // otherwise the caller's value stays.
    if (DropDownForm != nullptr) {
        FreeFormOnClose = false;
    }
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

namespace kx {

bool TAxisBarMainEditButtonKx::Visible() const {
    return FVisibleStored ? FVisible : DefaultVisible();
}

void TAxisBarMainEditButtonKx::SetVisible(bool Value) {
    if (FVisibleStored && FVisible == Value) {
        return;
    }
    // From here on the value is explicit, even when it equals the derived one, and no longer
    // follows the bar.
    FVisibleStored = true;
    FVisible = Value;
    OnChanged(this);
}

void TAxisBarMainEditButtonKx::SetVisibleStored(bool Value) {
    if (FVisibleStored != Value) {
        FVisibleStored = Value;
        // Seeding with the derived value means that turning storage on leaves Visible() unchanged
        // at that moment. OnChanged is not called here, so callers that need it call it
        // themselves.
        FVisible = DefaultVisible();
    }
}

// The first matching reason wins. Pick lists and date fields need an editable bar, while an active
// lookup, a data list or a drop-down form shows the button on a read-only bar too.
bool TAxisBarMainEditButtonKx::DefaultVisible() const {
    if (FBar == nullptr) {
        return false;
    }
    if (FBar->LookupParams()->LookupActive()) {
        return true;
    }
    const TAxisBarKxType Type = FBar->GetBarType();
    if (((Type == ctPickList || Type == ctKeyPickList) && !FBar->ReadOnly()) || Type == ctDataList) {
        return true;
    }
    if (TField* F = FBar->BoundField()) {
        const TFieldType T = F->DataType();
        if ((T == ftDate || T == ftDateTime || T == ftTimeStamp) && !FBar->ReadOnly()) {
            return true;
        }
    }
    const TDropDownFormCallParamsKx* P = DropDownFormParams();
    return P != nullptr && (P->DropDownForm() != nullptr || !P->DropDownFormClassName().empty());
}

namespace {

struct TButtonStyleMapKx {
    TCellButtonStyleKx Cell;
    TEditButtonStyleKx Edit;
};

// The styles a stored, visible main button reads as; any other reads as cbsAuto.
const TButtonStyleMapKx ButtonStyleMap[] = {
    {cbsEllipsis, ebsEllipsisKx},   {cbsUpDown, ebsUpDownKx},           {cbsDropDown, ebsDropDownKx},
    {cbsAltUpDown, ebsAltUpDownKx}, {cbsAltDropDown, ebsAltDropDownKx},
};

} // namespace

TCellButtonStyleKx TAxisBarMainEditButtonKx::AxisBarButtonStyle() const {
    if (!FVisibleStored) {
        return cbsAuto;
    }
    if (!FVisible) {
        return cbsNone;
    }
    for (const TButtonStyleMapKx& M : ButtonStyleMap) {
        if (M.Edit == Style()) {
            return M.Cell;
        }
    }
    return cbsAuto;
}

// The style is translated back into visibility and edit style, the reverse of
// AxisBarButtonStyle(). A value that is neither in the map nor auto or none changes nothing.
void TAxisBarMainEditButtonKx::SetAxisBarButtonStyle(TCellButtonStyleKx Value) {
    if (Value == AxisBarButtonStyle()) {
        return;
    }
    if (Value == cbsAuto) {
        SetVisibleStored(false);
        OnChanged(this);
        return;
    }
    if (Value == cbsNone) {
        SetVisible(false);
        // The edit style does not affect the reading here, since AxisBarButtonStyle() tests
        // visibility first and returns cbsNone.
        SetStyle(ebsDropDownKx);
        return;
    }
    for (const TButtonStyleMapKx& M : ButtonStyleMap) {
        if (M.Cell == Value) {
            SetVisible(true);
            SetStyle(M.Edit);
        }
    }
}

} // namespace kx

namespace kx {

// At most one button gets the default action: the main one if it is visible and has no handler of
// its own, else the first extra button without handlers. The flag is written on every button, so
// one that lost its claim is cleared. If the main button has a click handler, the first free extra
// button takes over.
void TAxisBarKx::UpdateEditButtonsDefaultActions() {
    bool Taken = FEditButton->Visible() && !OnEditButtonClick && !OnEditButtonDown;
    FEditButton->SetParentDefinedDefaultAction(Taken);
    for (int I = 0; I < FEditButtons->Count(); ++I) {
        TEditButtonKx* B = FEditButtons->Items(I);
        const bool Gets = !Taken && !B->OnClick() && !B->OnDown();
        B->SetParentDefinedDefaultAction(Gets);
        Taken = Taken || Gets;
    }
}

int TAxisBarKx::CellButtonsWidth(TEditButtonHorzPlacementKx Placement) {
    int Result = 0;
    for (int I = 0; I < FCellButtons->Count(); ++I) {
        TCellButtonKx* B = FCellButtons->Items(I);
        if (B->Visible() && B->HorzPlacement() == Placement) {
            Result += EditButtonWidth(B);
        }
    }
    return Result;
}

int TAxisBarKx::GetCellEditorLeftMargin() {
    return CellButtonsWidth(ebhpLeftKx);
}

int TAxisBarKx::GetCellEditorRightMargin() {
    return CellButtonsWidth(ebhpRightKx);
}

TAxisBarEditButtonKx* TAxisBarKx::NewAxisBarEditButton() {
    return New<TAxisBarEditButtonKx>(static_cast<TWinControl*>(nullptr));
}

void TAxisBarKx::DoOpenDropDownForm(TEditButtonKx* Button, TCustomForm*& DropDownForm, TDynVarsKx* DynParams) {
    // The form is passed by reference, so a handler can supply or replace it; without a handler it
    // stays as the caller set it.
    if (OnOpenDropDownForm) {
        OnOpenDropDownForm(Grid(), this, Button, DropDownForm, DynParams);
    }
}

void TAxisBarKx::DoCloseDropDownForm(TEditButtonKx* Button, bool Accept, TCustomForm* DropDownForm,
                                     TDynVarsKx* DynParams) {
    if (OnCloseDropDownForm) {
        OnCloseDropDownForm(Grid(), this, Button, Accept, DropDownForm, DynParams);
    }
}

void TAxisBarKx::CheckDataIsReadOnly(TObject* Sender, bool& ReadOnly) {
    // The incoming value is overwritten, so the bar alone decides.
    ReadOnly = !CanModify(false);
}

} // namespace kx
