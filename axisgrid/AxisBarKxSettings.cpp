// The settings of a bar that follow the grid, its bar defaults or its field until the bar is
// given its own value (the assigned-value flags).
#include "axisgrid/AxisBarKx.h"

#include "axisgrid/AxisGridRoutinesKx.h"
#include "axisgrid/DBAxisGridKx.h"
#include "platform/db/Field.h"
#include "platform/graphics/GraphicsObjects.h"

namespace kx {

namespace {

// The field types whose text wraps when the bar has no word wrap setting of its own; WordWrap()
// takes its default from here.
bool IsWordWrapType(TFieldType T) {
    return T == ftString || T == ftMemo || T == ftFmtMemo || T == ftWideString || T == ftOraClob || T == ftWideMemo;
}

} // namespace

// ---- settings that follow a default until set

void TAxisBarKx::StoreFlagged(bool& Own, bool Value, TAxisBarKxValue Flag, bool CurrentValue, bool Signal) {
    if (Flagged(Flag) && CurrentValue == Value) {
        return;
    }
    Own = Value;
    FAssignedValues.Include(Flag);
    if (Signal) {
        NotifyChanged(false);
    }
}

TColor TAxisBarKx::Color() const {
    return Flagged(cvColor) ? FColor : DefaultColor();
}

void TAxisBarKx::SetColor(TColor Value) {
    if (Flagged(cvColor) && FColor == Value) {
        return;
    }
    FColor = Value;
    FAssignedValues.Include(cvColor);
    NotifyChanged(false);
}

// An own color that equals the present default gives false, so the answer can change when the
// default does, without the bar being touched.
bool TAxisBarKx::IsColorStored() const {
    return Flagged(cvColor) && FColor != DefaultColor();
}

// Reading the font can change the bar: while no own font is set, FFont serves as a copy of the
// default and is brought up to date here when the comparison finds a difference. Once cvFont is
// set the default is no longer looked at.
TFont* TAxisBarKx::Font() {
    if (!Flagged(cvFont)) {
        TFont* Default = DefaultFont();
        if (Default != nullptr && Default != FFont.get() && !FontsEqualButColor(*Default, *FFont)) {
            RefreshDefaultFont();
        }
    }
    return FFont.get();
}

// Assigns into the existing FFont object, so a pointer obtained from Font() still refers to the
// bar's font. There is no equality test: each call sets the flag and notifies.
void TAxisBarKx::SetFont(const TFont* Value) {
    FFont->Assign(Value);
    FAssignedValues.Include(cvFont);
    NotifyChanged(false);
}

TAlignment TAxisBarKx::Alignment() const {
    return Flagged(cvAlignment) ? FAlignment : DefaultAlignment();
}

void TAxisBarKx::SetAlignment(TAlignment Value) {
    // For such a bar neither FAlignment nor its flag is touched. Without an active data link or a
    // field the value is dropped, as the return is taken either way.
    if (IsNotStored()) {
        // A bar the grid made for a field shows the field's own setting.
        if (Grid() != nullptr && Grid()->DataLink()->Active() && Field() != nullptr) {
            Field()->SetAlignment(Value);
        }
        return;
    }
    if (Flagged(cvAlignment) && FAlignment == Value) {
        return;
    }
    FAlignment = Value;
    FAssignedValues.Include(cvAlignment);
    NotifyChanged(false);
}

bool TAxisBarKx::IsAlignmentStored() const {
    return Flagged(cvAlignment) && FAlignment != DefaultAlignment();
}

bool TAxisBarKx::ReadOnly() const {
    return Flagged(cvReadOnly) ? FReadonly : DefaultReadOnly();
}

void TAxisBarKx::SetReadOnly(bool Value) {
    // Unlike the alignment setter, this one falls through when there is no active link or field,
    // and the bar then keeps the value itself under cvReadOnly.
    if (IsNotStored() && Grid() != nullptr && Grid()->DataLink()->Active() && Field() != nullptr) {
        Field()->SetReadOnly(Value);
        return;
    }
    StoreFlagged(FReadonly, Value, cvReadOnly, FReadonly, true);
}

bool TAxisBarKx::IsReadOnlyStored() const {
    return Flagged(cvReadOnly) && FReadonly != DefaultReadOnly();
}

TImeMode TAxisBarKx::ImeMode() const {
    return Flagged(cvImeMode) ? FImeMode : DefaultImeMode();
}

// A value equal to the default is not recorded while the flag is unset, so the bar goes on
// following the default. Once the flag is set each value is recorded, the default included; the
// flag is not cleared here. NotifyChanged runs in both cases.
void TAxisBarKx::SetImeMode(TImeMode Value) {
    if (Flagged(cvImeMode) || Value != DefaultImeMode()) {
        FImeMode = Value;
        FAssignedValues.Include(cvImeMode);
    }
    NotifyChanged(false);
}

TImeName TAxisBarKx::ImeName() const {
    return Flagged(cvImeName) ? FImeName : DefaultImeName();
}

void TAxisBarKx::SetImeName(const TImeName& Value) {
    if (Flagged(cvImeName) || Value != DefaultImeName()) {
        FImeName = Value;
        FAssignedValues.Include(cvImeName);
    }
    NotifyChanged(false);
}

// Without an own setting the answer comes from the field's type and needs a grid as well: an
// ftMemo field gives true, an ftBoolean one false, and a bar outside a grid false.
bool TAxisBarKx::WordWrap() const {
    if (Flagged(cvWordWrap)) {
        return FWordWrap;
    }
    return Grid() != nullptr && FField != nullptr && IsWordWrapType(FField->DataType());
}

void TAxisBarKx::SetWordWrap(bool Value) {
    // Must be read before the flag is set, since WordWrap() returns FWordWrap from then on.
    // Setting true on an unflagged ftMemo bar in a grid records the flag but does not notify, as
    // the visible result stays the same.
    const bool Old = WordWrap();
    FWordWrap = Value;
    FAssignedValues.Include(cvWordWrap);
    if (Old != Value) {
        NotifyChanged(false);
    }
}

String TAxisBarKx::LookupDisplayFields() const {
    return Flagged(cvLookupDisplayFields) ? FLookupDisplayFields : FLookupParams->LookupDisplayFieldName();
}

// Follows the same rule as the IME setters: the name the lookup parameters already give is not
// recorded until the bar has its own value.
void TAxisBarKx::SetLookupDisplayFields(const String& Value) {
    if (Flagged(cvLookupDisplayFields) || Value != FLookupParams->LookupDisplayFieldName()) {
        FLookupDisplayFields = Value;
        FAssignedValues.Include(cvLookupDisplayFields);
    }
    NotifyChanged(false);
}

// A boolean field shows checkboxes by default. SetCheckboxes(false) on such a bar sets the flag
// even if FCheckboxes is already false, and that is what turns them off.
bool TAxisBarKx::Checkboxes() const {
    if (Flagged(cvCheckboxes)) {
        return FCheckboxes;
    }
    return FField != nullptr && FField->DataType() == ftBoolean;
}

void TAxisBarKx::SetCheckboxes(bool Value) {
    StoreFlagged(FCheckboxes, Value, cvCheckboxes, FCheckboxes, true);
}

bool TAxisBarKx::AlwaysShowEditButton() const {
    if (Flagged(cvAlwaysShowEditButton)) {
        return FAlwaysShowEditButton;
    }
    return DefValues() != nullptr && DefValues()->AlwaysShowEditButton();
}

void TAxisBarKx::SetAlwaysShowEditButton(bool Value) {
    StoreFlagged(FAlwaysShowEditButton, Value, cvAlwaysShowEditButton, FAlwaysShowEditButton, true);
}

bool TAxisBarKx::EndEllipsis() const {
    if (Flagged(cvEndEllipsis)) {
        return FEndEllipsis;
    }
    return DefValues() != nullptr && DefValues()->EndEllipsis();
}

void TAxisBarKx::SetEndEllipsis(bool Value) {
    StoreFlagged(FEndEllipsis, Value, cvEndEllipsis, FEndEllipsis, true);
}

// The default is written out again because EndEllipsis() returns the bar's own value once the flag
// is set, and the comparison would then always be equal. It must stay in step with the getter's
// fallback; without bar defaults that is false.
bool TAxisBarKx::IsEndEllipsisStored() const {
    return Flagged(cvEndEllipsis) && FEndEllipsis != (DefValues() != nullptr && DefValues()->EndEllipsis());
}

TTextLayout TAxisBarKx::Layout() const {
    if (Flagged(cvLayout)) {
        return FLayout;
    }
    return DefValues() != nullptr ? DefValues()->Layout() : tlTop;
}

void TAxisBarKx::SetLayout(TTextLayout Value) {
    if (Flagged(cvLayout) && FLayout == Value) {
        return;
    }
    FLayout = Value;
    FAssignedValues.Include(cvLayout);
    NotifyChanged(false);
}

// Repeats the getter's fallback, tlTop without bar defaults, for the same reason as the end
// ellipsis test.
bool TAxisBarKx::IsLayoutStored() const {
    return Flagged(cvLayout) && FLayout != (DefValues() != nullptr ? DefValues()->Layout() : tlTop);
}

bool TAxisBarKx::HighlightRequired() const {
    if (Flagged(cvHighlightRequired)) {
        return FHighlightRequired;
    }
    return DefValues() != nullptr && DefValues()->HighlightRequired();
}

void TAxisBarKx::SetHighlightRequired(bool Value) {
    StoreFlagged(FHighlightRequired, Value, cvHighlightRequired, FHighlightRequired, true);
}

TBiDiMode TAxisBarKx::BiDiMode() const {
    if (Flagged(cvBiDiMode)) {
        return FBiDiMode;
    }
    // Without a grid the bar's own field is returned even though its flag is unset.
    return Grid() != nullptr ? Grid()->BiDiMode() : FBiDiMode;
}

void TAxisBarKx::SetBiDiMode(TBiDiMode Value) {
    if (Flagged(cvBiDiMode) && FBiDiMode == Value) {
        return;
    }
    FBiDiMode = Value;
    FAssignedValues.Include(cvBiDiMode);
    NotifyChanged(false);
}

bool TAxisBarKx::AutoDropDown() const {
    // The conditional binds looser than &&, so the test of DefValues() belongs to the default
    // branch alone; an own value is returned without looking at the defaults.
    return Flagged(cvAutoDropDown) ? FAutoDropDown : DefValues() != nullptr && DefValues()->AutoDropDown();
}

void TAxisBarKx::SetAutoDropDown(bool Value) {
    // Passes false for Signal: the value is recorded without NotifyChanged, as in the setters
    // below that do the same.
    StoreFlagged(FAutoDropDown, Value, cvAutoDropDown, FAutoDropDown, false);
}

bool TAxisBarKx::DblClickNextVal() const {
    return Flagged(cvDblClickNextVal) ? FDblClickNextVal : DefValues() != nullptr && DefValues()->DblClickNextVal();
}

void TAxisBarKx::SetDblClickNextVal(bool Value) {
    StoreFlagged(FDblClickNextVal, Value, cvDblClickNextVal, FDblClickNextVal, false);
}

bool TAxisBarKx::ToolTips() const {
    return Flagged(cvToolTips) ? FToolTips : DefValues() != nullptr && DefValues()->ToolTips();
}

void TAxisBarKx::SetToolTips(bool Value) {
    StoreFlagged(FToolTips, Value, cvToolTips, FToolTips, false);
}

bool TAxisBarKx::IsToolTipsStored() const {
    return Flagged(cvToolTips) && FToolTips != (DefValues() != nullptr && DefValues()->ToolTips());
}

bool TAxisBarKx::DropDownSizing() const {
    return Flagged(cvDropDownSizing) ? FDropDownSizing : DefValues() != nullptr && DefValues()->DropDownSizing();
}

void TAxisBarKx::SetDropDownSizing(bool Value) {
    StoreFlagged(FDropDownSizing, Value, cvDropDownSizing, FDropDownSizing, false);
}

bool TAxisBarKx::DropDownShowTitles() const {
    return Flagged(cvDropDownShowTitles) ? FDropDownShowTitles
                                         : DefValues() != nullptr && DefValues()->DropDownShowTitles();
}

void TAxisBarKx::SetDropDownShowTitles(bool Value) {
    StoreFlagged(FDropDownShowTitles, Value, cvDropDownShowTitles, FDropDownShowTitles, false);
}

bool TAxisBarKx::TextEditing() const {
    if (Flagged(cvTextEditing)) {
        return FTextEditing;
    }
    // GetBarType() is not const, hence the cast. The default follows the bar's current type: image
    // lists, checkboxes and graphics are not edited as text, other types are.
    TAxisBarKxType T = const_cast<TAxisBarKx*>(this)->GetBarType();
    return T != ctKeyImageList && T != ctCheckboxes && T != ctGraphicData;
}

void TAxisBarKx::SetTextEditing(bool Value) {
    TCustomDBAxisGridKx* G = Grid();
    const bool Loading = G != nullptr && G->ComponentState().Contains(csLoading);
    // While the grid is loading, a value equal to the default is recorded too, so a later change
    // of bar type cannot alter it. Outside loading, setting true on an unflagged text bar records
    // nothing, and the bar would turn to false if its type became ctCheckboxes.
    if (Flagged(cvTextEditing) || Value != TextEditing() || Loading) {
        FTextEditing = Value;
        FAssignedValues.Include(cvTextEditing);
    }
    NotifyChanged(false);
}

bool TAxisBarKx::IsTextEditingStored() const {
    if (!Flagged(cvTextEditing)) {
        return false;
    }
    TAxisBarKxType T = const_cast<TAxisBarKx*>(this)->GetBarType();
    // The same type test as in TextEditing(), which cannot be called here as it would return
    // FTextEditing itself; the two must be changed together.
    return FTextEditing != (T != ctKeyImageList && T != ctCheckboxes && T != ctGraphicData);
}

// Whether the value is the bar's own is kept in a separate bool, not in FAssignedValues. By
// default only lookup and key pick list bars limit the text, and assigning an OnNotInList handler
// lifts that limit.
bool TAxisBarKx::LimitTextToListValues() const {
    if (FLimitTextToListValuesStored) {
        return FLimitTextToListValues;
    }
    TAxisBarKxType T = const_cast<TAxisBarKx*>(this)->GetBarType();
    return (T == ctLookupField || T == ctKeyPickList) && !OnNotInList;
}

void TAxisBarKx::SetLimitTextToListValues(bool Value) {
    if (FLimitTextToListValuesStored && FLimitTextToListValues == Value) {
        return;
    }
    FLimitTextToListValuesStored = true;
    FLimitTextToListValues = Value;
}

void TAxisBarKx::SetLimitTextToListValuesStored(bool Value) {
    if (Value == FLimitTextToListValuesStored) {
        return;
    }
    // Cleared first so that LimitTextToListValues() computes the default instead of returning the
    // own value. Turning the flag on thus freezes the present default as the bar's value: true for
    // a ctLookupField bar without a handler, even if one is assigned later. Turning it off returns
    // the bar to the default.
    FLimitTextToListValuesStored = false;
    const bool Default = LimitTextToListValues();
    FLimitTextToListValuesStored = Value;
    FLimitTextToListValues = Default;
}

} // namespace kx
