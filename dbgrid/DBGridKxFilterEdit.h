// DBGridKxFilterEdit.h: TInplaceFilterEditKx, the combo box the data grid places over a cell of its
// filter row to edit that column's filter text.
//
// The grid owns the editor (made on first use by its NewFilterEdit) and hosts it in place through
// IInplaceEditKx; the editor knows the column it edits (nullptr while hidden). Its list rows are
// the shared filter list items (DBGridKxFilterItems.h): the editor never matches its text against
// them, so typing a filter never picks a row by itself.
#pragma once

#include "editors/DBComboBoxKx.h"

namespace kx {

class TColumnKx;
class TCustomDBGridKx;

class TInplaceFilterEditKx : public TDBComboBoxKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TColumnKx* Column() const { return FColumn; }
    void SetColumn(TColumnKx* Value) { FColumn = Value; }
    // The owner.
    TCustomDBGridKx* Grid() const;
    // Whether the drop-down list draws its rows through their item objects (check boxes).
    bool ListUsesItemObjects() const { return FListUsesItemObjects; }
    void SetListUsesItemObjects(bool Value) { FListUsesItemObjects = Value; }
    // The text without OnChange.
    void SetTextQuietly(const String& Value);
    // No rows and no row chosen, without OnChange or a request for rows; the text goes too.
    void ResetList();

    // A fresh list: no row selected; the grid's selection look.
    void DropDown(TEditButtonKx* Button = nullptr) override;
    // Nothing while a value row of the column's filter is being executed.
    void CloseUp(bool Accept) override;
    // Steps over command rows to the next (previous) value row.
    void SelectNextValue(bool IsPrior) override;
    void CalcEditTextRect(TRect& Rect) override;

protected:
    TColor ListColor() const override;
    TFont* ListFont() const override;
    bool LocateItemText(const String& Text, bool Partial) override { return false; }
    void SyncItemIndexFromText() override {}
    void SyncListItemIndex() override {}
    // Ctrl+Space over the open list reaches the key-press handler as a space.
    void KeyDown(Word& Key, TShiftState Shift) override;
    bool DoMouseWheelDown(TShiftState Shift, const TPoint& MousePos) override;
    bool DoMouseWheelUp(TShiftState Shift, const TPoint& MousePos) override;

private:
    bool ValueRow(int Index) const;

    TColumnKx* FColumn = nullptr; // the column being edited; cleared when the editor hides
    bool FListUsesItemObjects = false;
};

} // namespace kx
