// DBGridKxFilterEdit.cpp: the filter row's editor.
#include "dbgrid/DBGridKxFilterEdit.h"

#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKx.h"
#include "dbgrid/STColumnFilterKx.h"
#include "gridbase/CustomListboxKx.h"
#include "gridbase/GridAppearanceKx.h"
#include "platform/classes/Strings.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/ui/WinApi.h"

namespace kx {

// Adapts a database combo box to editing in a data grid's filter row. The grid is looked up
// through the owner on each use and gives the popup its colour, font and selection look; under
// another owner the combo box's own colour and font stay. Text and list can be replaced with the
// event handlers switched off, so such a change is not taken for the user's. Stepping through the
// values asks for the list first and passes over rows that are not data items.
const TClassRef& TInplaceFilterEditKx::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TInplaceFilterEditKx>(u"TInplaceFilterEditKx", &TDBComboBoxKx::StaticClass());
    return Ref;
}

TCustomDBGridKx* TInplaceFilterEditKx::Grid() const {
    return dynamic_cast<TCustomDBGridKx*>(Owner());
}

void TInplaceFilterEditKx::SetTextQuietly(const String& Value) {
    // The scope guard puts the handler back even if SetText throws.
    const TNotifyEvent Saved = OnChange;
    OnChange = TNotifyEvent();
    TScopeExit Restore([this, &Saved] { OnChange = Saved; });
    SetText(Value);
}

void TInplaceFilterEditKx::ResetList() {
    const TNotifyEvent SavedChange = OnChange;
    const TNotifyEvent SavedRequest = OnGetItemsList;
    OnChange = TNotifyEvent();
    // With the request handler off too, emptying the list cannot call it to fill the list again.
    OnGetItemsList = TNotifyEvent();
    TScopeExit Restore([this, &SavedChange, &SavedRequest] {
        OnChange = SavedChange;
        OnGetItemsList = SavedRequest;
    });
    Items()->Clear();
    ChangeItemIndex(-1);
}

void TInplaceFilterEditKx::DropDown(TEditButtonKx* Button) {
    TDBComboBoxKx::DropDown(Button);
    TPopupListboxKx* List = PopupListbox();
    if (List == nullptr) {
        return;
    }
    List->SetUseItemObjects(FListUsesItemObjects);
    // The popup opens with no row selected, whatever item the editor holds.
    List->SetItemIndex(-1);
    if (TCustomDBGridKx* G = Grid()) {
        List->SelectionDrawParams()->SetSelectionStyle(G->SelectionDrawParams()->GetActualSelectionStyle());
        List->SelectionDrawParams()->SetDrawFocusFrame(G->SelectionDrawParams()->DrawFocusFrame());
    }
}

void TInplaceFilterEditKx::CloseUp(bool Accept) {
    // While the column's filter is in its list box, a close is dropped whether it accepts or
    // cancels.
    if (FColumn != nullptr && FColumn->STFilter()->InFilterListBox()) {
        return;
    }
    TDBComboBoxKx::CloseUp(Accept);
}

// A row without an object, or with one of another class, is no value. Index must be within Items.
bool TInplaceFilterEditKx::ValueRow(int Index) const {
    auto* Item = dynamic_cast<TCustomListboxItemKx*>(Items()->Objects(Index));
    return Item != nullptr && Item->IsDataItem();
}

void TInplaceFilterEditKx::SelectNextValue(bool IsPrior) {
    if (!EditCanModify()) {
        return;
    }
    RequestItemsList();
    // Count and position are read after the request, which may change both.
    const int Count = Items()->Count();
    const int Start = ItemIndex();
    int Index = Start;
    if (IsPrior) {
        for (int I = Start - 1; I >= 0; --I) {
            if (ValueRow(I)) {
                Index = I;
                break;
            }
        }
    } else {
        // From -1 the search starts at row 0. From 1, with rows 2 and 3 not values, it stops at 4;
        // with none found, Index stays at Start and nothing changes.
        for (int I = Start + 1; I < Count; ++I) {
            if (ValueRow(I)) {
                Index = I;
                break;
            }
        }
    }
    if (Index != Start) {
        ChangeItemIndex(Index);
        SelectAll();
    }
}

void TInplaceFilterEditKx::CalcEditTextRect(TRect& Rect) {
    TDBComboBoxKx::CalcEditTextRect(Rect);
    // Top and bottom move together, so the height is kept: 2 to 18 becomes 3 to 19.
    Rect.Top += 1;
    Rect.Bottom += 1;
    const TCustomDBGridKx* G = Grid();
    if (G != nullptr && G->UseRightToLeftAlignment()) {
        Rect.Left += 1;
    } else {
        Rect.Right -= 1;
    }
}

TColor TInplaceFilterEditKx::ListColor() const {
    const TCustomDBGridKx* G = Grid();
    return G != nullptr ? G->Color() : TDBComboBoxKx::ListColor();
}

TFont* TInplaceFilterEditKx::ListFont() const {
    const TCustomDBGridKx* G = Grid();
    return G != nullptr ? G->Font() : TDBComboBoxKx::ListFont();
}

// The platform's keyboard gives Ctrl+Space no character, so the key stands in for it.
void TInplaceFilterEditKx::KeyDown(Word& Key, TShiftState Shift) {
    if (Key == VK_SPACE && Shift == TShiftState{ssCtrl} && ListVisible() && OnKeyPress) {
        Char Ch = u' ';
        OnKeyPress(this, Ch);
        // A handler that takes the space sets it to 0; otherwise the key goes on to the combo box.
        if (Ch == 0) {
            Key = 0;
            return;
        }
    }
    TDBComboBoxKx::KeyDown(Key, Shift);
}

bool TInplaceFilterEditKx::DoMouseWheelDown(TShiftState Shift, const TPoint& MousePos) {
    TDBComboBoxKx::DoMouseWheelDown(Shift, MousePos);
    // The wheel counts as handled whatever the combo box returned.
    return true;
}

bool TInplaceFilterEditKx::DoMouseWheelUp(TShiftState Shift, const TPoint& MousePos) {
    TDBComboBoxKx::DoMouseWheelUp(Shift, MousePos);
    return true;
}

} // namespace kx
