// DBGridKxFilterDropDown.h: the drop-down forms of the title filter buttons.
//
// TFilterDropDownForm is a general value-list drop-down: a search box on top, the values (each
// with a check box) under a select-all row, OK and Cancel at the bottom. TDBGridFilterDropDownForm
// adds menu-like buttons above the search box for sorting, clearing filters and the simple filter
// dialog; one instance, made on first use with the application as owner, serves every grid through
// the data grid's TitleFilterFormProc.
//
// The grid fills the form before showing it (ITitleFilterFormKx): the column, the values, the
// ticks. A visible row refers to its value by index into BaseList (ListRefCheckingState; -1 for
// the select-all row); the ticks follow BaseList, so a search hides values without touching their
// ticks. The rows' objects are shared items made by the unit start-up; they keep their state in
// the form that owns the list.
#pragma once

#include "dbgrid/DBGridKxFilterItems.h"
#include "editors/DropDownFormKx.h"
#include "gridbase/CustomListboxKx.h"
#include "gridbase/GridTypesKx.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/StdCtrls.h"

#include <vector>

namespace kx {

class TButton;
class TCustomDBGridKx;
class TDBEditKx;
class TFilterDropDownForm;
class TPanel;
class TStringList;

// The message table's texts of the forms.
constexpr int SFilterDropDownOkKx = 64978;
constexpr int SFilterDropDownCancelKx = 64979;
constexpr int SFilterDropDownEmptyValueKx = 65041;
constexpr int SFilterDropDownSelectAllKx = 65044;
constexpr int SFilterDropDownClearFilterKx = 65045;
constexpr int SFilterDropDownClearColumnFilterKx = 65046;

// ---- the list items of the base form

// The base of the form's rows: never available as a value of its own.
class TDDFormFilterPopupListboxItemKx : public TCustomListboxItemKx {
public:
    bool ItemAvailable(TCustomListboxKx* ListBox, int Index) override { return false; }
    // The form that owns the list; nullptr for another list.
    static TFilterDropDownForm* ListForm(TCustomListboxKx* ListBox);
};

// A value row: its check box, its text ("(Пустые)" for the empty value) with the search text's
// occurrences highlighted; a click ticks it, a drag ticks a range.
class TDDFormListboxItemKxData : public TDDFormFilterPopupListboxItemKx {
public:
    void GetDisplayText(TCustomListboxKx* ListBox, int Index, String& Text) override;
    void DrawItem(TCustomListboxKx* ListBox, int Index, const TRect& ARect, TGridDrawState State) override;
    void ItemMouseDown(TCustomListboxKx* ListBox, int Index, TMouseButton Button, TShiftState Shift,
                       const TPoint& P) override;
    void ItemMouseMove(TCustomListboxKx* ListBox, int Index, TShiftState Shift, const TPoint& P) override;
    void ItemMouseUp(TCustomListboxKx* ListBox, int Index, TMouseButton Button, TShiftState Shift,
                     const TPoint& P) override;
    // Toggles the value's tick (alone, unless the other ticks are to stay).
    void Execute(TCustomListboxKx* Sender, int ItemIndex, const TPoint& InItemPos, TShiftState Shift) override;
};

// The select-all row: a three-state check box over the visible values.
class TDDFormListboxItemKxSelectAll : public TDDFormFilterPopupListboxItemKx {
public:
    bool IsDataItem() override { return false; }
    void DrawItem(TCustomListboxKx* ListBox, int Index, const TRect& ARect, TGridDrawState State) override;
    void ItemMouseDown(TCustomListboxKx* ListBox, int Index, TMouseButton Button, TShiftState Shift,
                       const TPoint& P) override;
    void ItemMouseUp(TCustomListboxKx* ListBox, int Index, TMouseButton Button, TShiftState Shift,
                     const TPoint& P) override;
    // Unchecked becomes checked, anything else unchecked; every visible value takes that tick.
    void Execute(TCustomListboxKx* Sender, int ItemIndex, const TPoint& InItemPos, TShiftState Shift) override;
};

// ---- the base form

class TFilterDropDownForm : public TCustomDropDownFormKx, public ITitleFilterFormKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void CreateNew(TComponent* AOwner) override;
    void Destroy() override;

    TStringList* BaseStringList() const { return FBaseList.get(); }
    TCustomListboxKx* FilterList() const { return FFilterList; }
    TDBEditKx* SearchEdit() const { return FSearchEdit; }
    TPanel* Panel1() const { return FPanel1; }
    TButton* bOk() const { return FbOk; }
    TButton* bCancel() const { return FbCancel; }
    TCheckBoxState SelectAllState() const { return FSelectAllState; }
    const std::vector<int>& ListRefCheckingState() const { return FListRefCheckingState; }
    int MenuItemHeight() const { return FMenuItemHeight; }
    int LeftMargin() const { return FLeftMargin; }

    // ---- ITitleFilterFormKx
    void SetColumn(TColumnKx* Value) override {}
    TStrings* BaseList() override;
    void InitDataForBaseList() override;
    std::vector<bool>& ListValuesCheckingState() override { return FListValuesCheckingState; }

    // ---- the state of the list's rows (the shared items keep theirs here)
    int PopupListboxDownIndex() const { return FPopupListboxDownIndex; }
    void SetPopupListboxDownIndex(int Value) { FPopupListboxDownIndex = Value; }
    int PopupListboxDragHoverIndex() const { return FPopupListboxDragHoverIndex; }
    void SetPopupListboxDragHoverIndex(int Value) { FPopupListboxDragHoverIndex = Value; }
    bool EnterNotClearData() const { return FEnterNotClearData; }
    void SetEnterNotClearData(bool Value) { FEnterNotClearData = Value; }
    bool InFilterListBox() const { return FInFilterListBox; }
    void SetInFilterListBox(bool Value) { FInFilterListBox = Value; }
    void SetSelectAllState(TCheckBoxState Value) { FSelectAllState = Value; }
    // The BaseList index of visible row Row; -1 for the select-all row or a row out of range.
    int BaseIndexOfRow(int Row) const;

    virtual void FillFilterList();
    virtual void SearchEditButtonClick(TObject* Sender, bool& Handled);
    virtual void FilterListKeyPress(TObject* Sender, Char& Key);
    virtual void Init();
    virtual void RealignControls();
    // Over the visible values: none ticked, all, or some.
    void UpdateSelectAllState();

protected:
    void DoShow() override;
    // The search box's place and the list below it down to the bottom panel.
    void PlaceSearchAndList(int Top);

private:
    void CustomDropDownFormKxInitForm(TCustomDropDownFormKx* Sender, TDynVarsKx* DynParams);
    void CustomDropDownFormKxKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void SearchEditChange(TObject* Sender);
    void bOkClick(TObject* Sender);
    void bCancelClick(TObject* Sender);

    TOwnedPtr<TStringList> FBaseList;
    bool FEnterNotClearData = false;
    TCustomListboxKx* FFilterList = nullptr;
    bool FInFilterListBox = false;
    bool FInternalChanging = false;
    bool FListActiveOnShow = false; // Init ran before the form could take a focus
    std::vector<int> FListRefCheckingState;
    std::vector<bool> FListValuesCheckingState;
    int FPopupListboxDownIndex = -1;
    int FPopupListboxDragHoverIndex = -1;
    TDBEditKx* FSearchEdit = nullptr;
    TCheckBoxState FSelectAllState = cbUnchecked;
    int FMenuItemHeight = 0;
    int FLeftMargin = 0;
    TPanel* FPanel1 = nullptr;
    TButton* FbOk = nullptr;
    TButton* FbCancel = nullptr;
};

// ---- the menu buttons

// A flat, menu-like button; its click executes ActionItem. A caption "-" makes a separator line.
class TMenuButtonKx : public TBitBtn {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TCustomListboxItemKx* ActionItem() const { return FActionItem; }
    void SetActionItem(TCustomListboxItemKx* Value) { FActionItem = Value; }
    int CaptionMargin() const { return FCaptionMargin; }
    void SetCaptionMargin(int Value) { FCaptionMargin = Value; }
    TFilterDropDownForm* DropDownForm() const { return FDropDownForm; }
    void SetDropDownForm(TFilterDropDownForm* Value) { FDropDownForm = Value; }
    bool MouseInControl() const { return FMouseInControl; }
    bool IsLine() const;

protected:
    void Paint() override;
    void CMMouseEnter(TMessage& Message) override;
    void CMMouseLeave(TMessage& Message) override;

private:
    TCustomListboxItemKx* FActionItem = nullptr; // shared, not owned
    bool FMouseInControl = false;
    int FCaptionMargin = 0;
    TFilterDropDownForm* FDropDownForm = nullptr;
};

// A menu button that shows the sort marker of its sort command in a square at its start.
class TDBGridMenuButtonKx : public TMenuButtonKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TSortMarkerKx SortState() const { return FSortState; }
    void SetSortState(TSortMarkerKx Value) { FSortState = Value; }
    virtual void DrawSortMarket(const TRect& ARect);

protected:
    void Paint() override;

private:
    TSortMarkerKx FSortState = smNoneKx;
};

// ---- the data grid's form and its command items

class TDBGridFilterDropDownForm;

// The base of the command rows; the column of a list is its form's Column.
class TDBGridDDFormFilterPopupListboxItemKx : public TCustomListboxItemKx {
public:
    bool ItemAvailable(TCustomListboxKx* ListBox, int Index) override { return false; }
    bool IsDataItem() override { return false; }
    static TDBGridFilterDropDownForm* ListForm(TCustomListboxKx* ListBox);
};

// Sets the column title's sort marker and sorts.
class TDDFormListboxItemKxSort : public TDBGridDDFormFilterPopupListboxItemKx {
public:
    using TDBGridDDFormFilterPopupListboxItemKx::Create;
    void Create(TSortMarkerKx State);
    TSortMarkerKx SortState() const { return FSortState; }
    void Execute(TCustomListboxKx* Sender, int ItemIndex, const TPoint& InItemPos, TShiftState Shift) override;

private:
    TSortMarkerKx FSortState = smNoneKx;
};

enum class TDDFormSpecItemTypeKx : Byte {
    ptFilterSpecItemClearFilter,
    ptFilterSpecItemClearColumnFilter,
    ptFilterSpecItemDialog,
    ptFilterApply
};

// Clear every filter, clear the column's, the condition dialog, or apply the form's ticks.
class TDDFormListboxItemKxSpec : public TDBGridDDFormFilterPopupListboxItemKx {
public:
    using TDBGridDDFormFilterPopupListboxItemKx::Create;
    void Create(TDDFormSpecItemTypeKx Type);
    TDDFormSpecItemTypeKx Type() const { return FType; }
    void Execute(TCustomListboxKx* Sender, int ItemIndex, const TPoint& InItemPos, TShiftState Shift) override;

private:
    TDDFormSpecItemTypeKx FType = TDDFormSpecItemTypeKx::ptFilterSpecItemClearFilter;
};

class TDBGridFilterDropDownForm : public TFilterDropDownForm {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void CreateNew(TComponent* AOwner) override;
    void Destroy() override;

    // The column the form was opened for while its grid still holds it; nullptr once it is gone.
    TColumnKx* Column() const;
    void SetColumn(TColumnKx* Value) override;
    TDBGridMenuButtonKx* SortButton1() const { return FSortButton1; }
    TDBGridMenuButtonKx* SortButton2() const { return FSortButton2; }
    TDBGridMenuButtonKx* LineMenuButton1() const { return FLineMenuButton1; }
    TDBGridMenuButtonKx* LineMenuButton2() const { return FLineMenuButton2; }
    TDBGridMenuButtonKx* ClearFilterButton() const { return FClearFilterButton; }
    TDBGridMenuButtonKx* ClearColumnFilterButton() const { return FClearColumnFilterButton; }
    TDBGridMenuButtonKx* CustomFilterButton() const { return FCustomFilterButton; }

    void RealignControls() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void DoClose(TCloseAction& Action) override;
    // Executes the button's item on the value list after closing the form with Cancel, so the
    // grid builds no filter from the ticks.
    virtual void MenuButtonClick(TObject* Sender);

    // The process-wide form, made on first use with the application as owner.
    static TDBGridFilterDropDownForm* GetGlobalRef();

private:
    TDBGridMenuButtonKx* NewMenuButton(const String& Caption, TCustomListboxItemKx* Item, TSortMarkerKx Sort);

    TDBGridMenuButtonKx* FClearColumnFilterButton = nullptr;
    TDBGridMenuButtonKx* FClearFilterButton = nullptr;
    TColumnKx* FColumn = nullptr;
    TCustomDBGridKx* FGrid = nullptr; // FColumn's grid, watched: a column has no free notification
    TDBGridMenuButtonKx* FCustomFilterButton = nullptr;
    TDBGridMenuButtonKx* FLineMenuButton1 = nullptr;
    TDBGridMenuButtonKx* FLineMenuButton2 = nullptr;
    TDBGridMenuButtonKx* FSortButton1 = nullptr;
    TDBGridMenuButtonKx* FSortButton2 = nullptr;
};

// The shared items; nullptr outside the unit's life.
TDDFormListboxItemKxData* DDFormDataItemKx();
TDDFormListboxItemKxSelectAll* DDFormSelectAllItemKx();
TDDFormListboxItemKxSort* DDFormSortItemKx(TSortMarkerKx State);
TDDFormListboxItemKxSpec* DDFormSpecItemKx(TDDFormSpecItemTypeKx Type);

// The filter dialogs' unit: the simple filter dialog and the title filter form join the data
// grid's seams; the shared items and the texts are made here and freed at shut-down.
void InitDBGridKxFilterFormsUnit();
void DoneDBGridKxFilterFormsUnit();

} // namespace kx
