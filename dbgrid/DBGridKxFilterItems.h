// DBGridKxFilterItems.h: the row objects of the filter drop-down lists. Every list points its rows
// at the same shared items, which the data grid unit makes at start-up and frees at shut-down: a
// separator line, the two sort rows, one special row of each kind and the data row.
//
// An item finds its column through its list box's owner: the grid's open title filter list, or
// the filter row's editor. The value rows keep their ticks and the pressed and dragged-over rows in
// that column's filter (ListValuesCheckingState and the list state beside it).
#pragma once

#include "gridbase/CustomListboxKx.h"
#include "gridbase/GridTypesKx.h"

#include <vector>

namespace kx {

class TColumnKx;
class TCustomForm;
class TStrings;

enum class TPopupListboxItemKxSpecType : Byte {
    ptFilterSpecItemClearFilter,
    ptFilterSpecItemAll,
    ptFilterSpecItemEmpties,
    ptFilterSpecItemNotEmties,
    ptFilterSpecItemDialog,
    ptFilterApply
};
using enum TPopupListboxItemKxSpecType;
constexpr int PopupListboxItemKxSpecTypeCount = 6;

// No filter row can be picked as a value of its own: only the data row counts as data.
class TDBGridFilterPopupListboxItemKx : public TPopupListboxItemKx {
public:
    bool ItemAvailable(TCustomListboxKx* ListBox, int Index) override { return false; }
    bool IsDataItem() override { return false; }
    // The column the list belongs to; nullptr when the list box has no such owner.
    virtual TColumnKx* ListColumn(TCustomListboxKx* ListBox);

protected:
    // Clears the check-box column in the list's colour and gives back the rectangle beside it.
    TRect ClearCheckBoxColumn(TCustomListboxKx* ListBox, const TRect& ARect, TRect& BoxRect);
};

// A separator; executing it keeps the list open.
class TPopupListboxItemKxLine : public TDBGridFilterPopupListboxItemKx {
public:
    void DrawItem(TCustomListboxKx* ListBox, int Index, const TRect& ARect, TGridDrawState State) override;
    bool CloseOnExecute(TCustomListboxKx* Sender, int ItemIndex) override { return false; }
};

class TPopupListboxItemKxSort : public TDBGridFilterPopupListboxItemKx {
public:
    using TDBGridFilterPopupListboxItemKx::Create;
    void Create(TSortMarkerKx State);
    TSortMarkerKx SortState() const { return FSortState; }
    void DrawItem(TCustomListboxKx* ListBox, int Index, const TRect& ARect, TGridDrawState State) override;
    // The column's title takes the marker and the grid sorts by its markers.
    void Execute(TCustomListboxKx* Sender, int ItemIndex, const TPoint& InItemPos, TShiftState Shift) override;

private:
    TSortMarkerKx FSortState = smNoneKx;
};

class TPopupListboxItemKxSpec : public TDBGridFilterPopupListboxItemKx {
public:
    using TDBGridFilterPopupListboxItemKx::Create;
    void Create(TPopupListboxItemKxSpecType Type);
    TPopupListboxItemKxSpecType Type() const { return FType; }
    void DrawItem(TCustomListboxKx* ListBox, int Index, const TRect& ARect, TGridDrawState State) override;
    // Clear: every filter, all: this column's, empties «=Null», not empties «<>Null», the condition
    // dialog, apply; the filter is then applied as the kind and the settings ask.
    void Execute(TCustomListboxKx* Sender, int ItemIndex, const TPoint& InItemPos, TShiftState Shift) override;

private:
    TPopupListboxItemKxSpecType FType = ptFilterSpecItemClearFilter;
};

// A value with its check box. A click or Ctrl+Space adds or removes the value; a drag over rows
// gives them all the opposite of the first row's tick; each change rebuilds the filter.
class TPopupListboxItemKxData : public TDBGridFilterPopupListboxItemKx {
public:
    bool IsDataItem() override { return true; }
    // The value, or "(Пустые)" for the empty one.
    void GetDisplayText(TCustomListboxKx* ListBox, int Index, String& Text) override;
    void DrawItem(TCustomListboxKx* ListBox, int Index, const TRect& ARect, TGridDrawState State) override;
    void ItemMouseDown(TCustomListboxKx* ListBox, int Index, TMouseButton Button, TShiftState Shift,
                       const TPoint& P) override;
    void ItemMouseMove(TCustomListboxKx* ListBox, int Index, TShiftState Shift, const TPoint& P) override;
    // The release ticks (or, after a drag, sets the range) and keeps the list open.
    void DecideCloseOnClick(TCustomListboxKx* ListBox, int Index, TMouseButton Button, TShiftState Shift,
                            const TPoint& P, bool& IsCloseListbox) override;
    bool CloseOnExecute(TCustomListboxKx* Sender, int ItemIndex) override { return false; }
    // Toggles the row's tick (alone, unless the other ticks are to stay) and rebuilds the filter.
    void Execute(TCustomListboxKx* Sender, int ItemIndex, const TPoint& InItemPos, TShiftState Shift) override;
};

// The seams to the filter dialogs, which live above this library; unassigned, the condition command
// and the title filter button do nothing. The simple filter dialog answers whether it closed with
// OK. The title filter form procedure gives the shared title filter form; the grid fills and shows
// it through ITitleFilterFormKx and IDropDownFormKx.
using TExecuteGridSimpleFilterDialogProcKx = bool (*)(TColumnKx* Column);
extern TExecuteGridSimpleFilterDialogProcKx ExecuteGridSimpleFilterDialog;
using TTitleFilterFormProcKx = TCustomForm* (*)();
extern TTitleFilterFormProcKx TitleFilterFormProc;

// What the grid needs of the title filter form: its column, its value rows (each with a list item
// object once prepared) and their ticks.
class ITitleFilterFormKx {
public:
    virtual void SetColumn(TColumnKx* Column) = 0;
    virtual TStrings* BaseList() = 0;
    // Rows without object get the shared value item; the ticks become one False per row.
    virtual void InitDataForBaseList() = 0;
    virtual std::vector<bool>& ListValuesCheckingState() = 0;

protected:
    ~ITitleFilterFormKx() = default;
};

// The shared items; nullptr outside the unit's life.
TPopupListboxItemKxLine* FilterPopupLineItemKx();
// smUpKx or smDownKx; nullptr for smNoneKx.
TPopupListboxItemKxSort* FilterPopupSortItemKx(TSortMarkerKx State);
TPopupListboxItemKxSpec* FilterPopupSpecItemKx(TPopupListboxItemKxSpecType Type);
TPopupListboxItemKxData* FilterPopupDataItemKx();

} // namespace kx
