// AxisGridInplaceEditKx.h: TDBAxisGridInplaceEdit, the axis grid's cell editor: the grid
// foundation's masked cell editor with an edit style per cell, the column's edit buttons, one
// drop-down list per style (pick list, the column's pop-up data grid, calendar, calculator),
// type-ahead completion from those lists and the clipboard rules of list columns.
//
// The editor exchanges the value being edited through the grid's EditText and EditKeyValue; the
// grid's UpdateData writes them back. Lists never take the focus: they are shown without
// activation and the editor forwards the keys meant for them (DispatchListKey).
// The pop-up data grid is the grid add-ons'; the editor reaches it only through
// IPopupDataListKx, which the grid made by the pop-up data grid factory implements.
#pragma once

#include "axisgrid/AxisGridTypesKx.h"
#include "axisgrid/Forward.h"
#include "gridbase/Forward.h"
#include "gridbase/InplaceEditKx.h"
#include "gridbase/MemTableIntfKx.h"
#include "platform/rtl/Variant.h"

namespace kx {

class TDataSet;
class TDataSource;
class TEditButtonsBoxKx;
class TEditButtonControlKx;
class TEditButtonKx;
class TMRUListboxKx;

enum class TEditStyle : Byte {
    esSimple,
    esEllipsis,
    esPickList,
    esLookupDataList,
    esDateCalendar,
    esUpDown,
    esDropDown,
    esAltUpDown,
    esAltDropDown,
    esAltCalendar,
    esAltPickList,
    esAltLookupDataList,
    esDataList,
    esAltDataList
};
using enum TEditStyle;

bool IsLookupStyle(TEditStyle Style);
bool IsPickListStyle(TEditStyle Style);
bool IsCalendarStyle(TEditStyle Style);
bool IsUpDownStyle(TEditStyle Style);
bool IsDropDownStyle(TEditStyle Style);

// What the cell editor asks of the column's pop-up data grid while it hosts it.
class IPopupDataListKx {
public:
    // Binds the list to its rows: key field(s), the shown field(s) and which of them is the text.
    virtual void SetListBinding(TDataSource* Source, const String& KeyFieldNames, const String& ListFieldNames,
                                int ListFieldIndex) = 0;
    virtual Variant KeyValue() = 0;
    virtual void SetKeyValue(const Variant& Value) = 0;
    // Whether the key value names a row of the list (or the spec row is selected).
    virtual bool LocateKey() = 0;
    virtual bool SpecRowSelected() = 0;
    // The text of the list field in the selected row.
    virtual String SelectedDisplayText() = 0;
    virtual void SetRowCount(int Value) = 0;
    virtual int RowCount() = 0;
    virtual void SetShowTitles(bool Value) = 0;
    // The client width that shows every column.
    virtual int FitColumnsWidth() = 0;
    virtual bool SizeGripResized() = 0;
    virtual void SetSizeGripResized(bool Value) = 0;
    virtual void SetSizeGripAlwaysShow(bool Value) = 0;
    // The client area of its rows (titles and scroll bars left out): a press there picks a row.
    virtual TRect DataRect() = 0;
    // The name of the shown field that is the text, empty when none.
    virtual String ListFieldName() = 0;
    // Text to mark in its cells; empty marks nothing.
    virtual void SetHighlightText(const String& Value) = 0;
    // Called when the operator releases a press that picked a row: Accept when released on the
    // rows, not when released outside the list.
    virtual void SetMouseCloseUpHandler(const TEvent<void(TObject* Sender, bool Accept)>& Handler) = 0;
    // The column's drop-down special row (copied), and whether the columns fit the list's width.
    virtual void SetSpecRow(const TSpecRowKx* Value) = 0;
    virtual void SetAutoFitColWidths(bool Value) = 0;
    // Titles of several levels (captions split by "|").
    virtual void SetUseMultiTitle(bool Value) = 0;
    // The list's options and its local-sort switch, kept for the column's drop-down box.
    virtual TDBLookupGridKxOptions LookupOptions() = 0;
    virtual void SetLookupOptions(TDBLookupGridKxOptions Value) = 0;
    virtual bool SortLocal() = 0;
    virtual void SetSortLocal(bool Value) = 0;
    // How its titles draw the sort marker.
    virtual void SetSortMarkerStyle(TSortMarkerStyleKx Value) = 0;
    // Called when the operator moves one of its columns; its spec row's cells then follow.
    virtual void SetColumnMovedHandler(const TNotifyEvent& Handler) = 0;
    virtual const TSpecRowKx* ListSpecRow() = 0;
    // Its own events, which the column's drop-down box reads and writes.
    virtual TPopupDataListEventsKx ListEvents() = 0;

protected:
    ~IPopupDataListKx() = default;
};

class TDBAxisGridInplaceEdit : public TInplaceEdit, public IComboEditKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TComponent* AOwner) override;
    // The field of the cell the editor loaded last.
    const String& LoadedFieldName() const { return FLoadedFieldName; }
    // The record of the cell the editor loaded last; empty for a new row or an empty view.
    const TBookmark& LoadedRecord() const { return FLoadedRecord; }
    void Destroy() override;

    TCustomDBAxisGridKx* InplaceEditGridOf() const;
    TAxisBarKx* CurrentAxisBar() const;
    TEditButtonsBoxKx* ButtonsBox() const { return FButtonsBox; }
    int FirstVisibleButtonIndex() const;
    bool FirstButtonPressed() const;
    void SetFirstButtonPressed(bool Value);

    TEditStyle EditStyle() const { return FEditStyle; }
    void SetEditStyle(TEditStyle Value);
    TEditStyle EditButtonStyle() const { return FEditButtonStyle; }
    void SetEditButtonStyle(TEditStyle Value);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);
    bool ReadOnlyStored() const { return FReadOnlyStored; }
    bool LockCloseList() const { return FLockCloseList; }
    void SetLockCloseList(bool Value) { FLockCloseList = Value; }
    int ImageIndex() const { return FImageIndex; }

    TWinControl* ActiveList() const { return FActiveList; }
    TPopupListboxKx* PickList() const { return FPickList; }
    TMRUListboxKx* MRUListBox() const { return FMRUListControl; }
    // A column going tells the editor first: the editor closes and drops that column's list.
    void ReleaseColumnMRUList(const TMRUListKx* List);
    // A column's edit button going tells the editor first: the buttons box's slot showing it is
    // emptied, hidden editor or not, until the box is laid out again.
    void ReleaseEditButton(const TEditButtonKx* Button);
    bool ListVisible() const { return FListVisible; }
    bool DroppedDown() const { return FDroppedDown; }
    bool UsesCalculator() const;

    void LoadCellContents() override;
    void ApplyTextMargins() override;
    // In a text of several lines, at the end of its first line, which so stays in view: at the text's
    // end a cell one line high would show only the last line.
    void PlaceCaretOnOpen() override;
    void UpdateEditStyle();

    // ---- the drop-down lists (AxisGridInplaceEditKxLists.cpp)
    virtual void ShowActiveList();
    void CloseUp(bool Accept) override;
    virtual void OpenDropDown(bool Down, bool& Handled);
    void StepValue(bool Down);
    // Filters the rows of the drop-down box's list source to those that match Text; an empty text
    // lifts the filter.
    void ApplyListTextFilter(const String& Text);

    // ---- typing (AxisGridInplaceEditKxTyping.cpp)
    virtual void LocateListText(String& Text);
    void UpdateEditKeyFromText();
    String TextWithoutSelection();

    virtual Variant EditorValue();
    virtual void PutEditorValue(const Variant& Value);
    virtual void UpdateCurrentImage();
    virtual void UserTextChanged();

protected:
    void CreateParams(TCreateParams& Params) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void WndProc(TMessage& Message) override;
    void DefaultHandler(TMessage& Message) override;
    void PaintWindow(HDC DC) override;
    void WMSetCursor(TMessage& Message) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyUp(Word& Key, TShiftState Shift) override;
    void KeyPress(Char& Key) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    bool DoMouseWheel(TShiftState Shift, int WheelDelta, const TPoint& MousePos) override;
    void WMSetFocus(TMessage& Message) override;
    void WMKillFocus(TMessage& Message) override;
    void CNCommand(TMessage& Message) override;
    void WMPaste(TMessage& Message) override;
    void WMCut(TMessage& Message) override;
    void WMClear(TMessage& Message) override;
    void CMCancelMode(TMessage& Message) override;
    void Change() override;
    // A masked cell asks the column's field, as a bound masked box does: a character the field
    // would cut or change is refused with a beep.
    bool HoldsValue(const String& Value) override;

    virtual void CalcEditRect(TRect& Rect);
    virtual void NewEditButtonControl(TEditButtonControlKx*& Control);
    virtual bool DropDownClosePending(TEditButtonControlKx* ButtonControl, TEditButtonKx* Button);
    virtual void ShowButtonDropDownForm(TEditButtonKx* Button, TEditButtonControlKx* ButtonControl, bool& Handled);
    virtual void EditButtonClicked(TObject* Sender);
    virtual void EditButtonPressed(TObject* Sender, bool TopButton, bool& AutoRepeat, bool& Handled);
    virtual void EditButtonMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    virtual void EditButtonMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void FilterMRUItem(const String& Item, bool& Accept);
    virtual TWinControl* PopupCalculatorControl();
    // The text a paste puts into the editor: the clipboard's, its lines joined by spaces where the
    // cell holds one line (no WordWrap), as an edit box joins them.
    virtual String ClipboardPasteText();

private:
    // The text rectangle over the editor's full height: the part that takes the mouse.
    TRect MouseTextRect();
    void PaintCellImage(HDC DC);
    void LayOutButtonsBox();
    void UpdateButtonsDefaultAction();
    void CreateActiveList();
    TEditStyle ResolveButtonStyle(TAxisBarKx* Bar);
    IPopupDataListKx* DataListIntf() const;
    TPopupListboxKx* PickListBox();
    TWinControl* CalendarControl();
    void HideListWindow(TWinControl* List);
    void PickListMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void PickerCloseUp(TWinControl* Control, bool Accept);
    void DataListMouseCloseUp(TObject* Sender, bool Accept);
    bool HandleListKey(Word& Key, TShiftState Shift);
    void ForwardButtonDragToList(TEditButtonControlKx* ButtonControl, int X, int Y);
    // The drop-down box's list source dataset when the box filters it while the user types.
    TDataSet* AutoFilteredListDataSet() const;
    void ClearListTextFilter();
    // Around a change of the text while the list is shown: holds the filtered list's controls and
    // lifts its filter (the dataset held, or none); the end filters by the prefix and lets go.
    TDataSet* BeginListFilterChange();
    void EndListFilterChange(TDataSet* Held);
    // Routes a key message of the list styles; true when it ended here.
    bool DispatchListKey(TMessage& Message);
    void LocateCharKey(Char& Key);
    bool EnterEditState();
    void SetTextSelectingCompletion(const String& Text, int TypedLength);
    void PasteIntoListColumn(const String& Clip);
    void TakeFromLookupList(TDataSet* List, const String& T);
    // ---- the recently-used texts (AxisGridInplaceEditKxMRU.cpp)
    TMRUListboxKx* MRUListControl();
    void DropDownMRUList();
    void CloseMRUList(bool Accept);
    void MRUListMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    // Follows a text the user changed: drops the list down, or closes it on an empty text.
    void FollowUserTextInMRUList();
    // Routes the keys of a dropped-down list; true when the message ended here.
    bool DispatchMRUListKey(TMessage& Message);
    void SyncListToKey();
    void SelectPickListItem(int Index);
    // The key of the entry Text names as the column finds it (of entries showing it alike, the
    // record's own); Found when Text names no one entry or the column keeps no keys.
    Variant ListKeyNamedBy(const String& Text, const Variant& Found);
    // Of the key pick list's entries showing the text of entry Found, the one ListKeyNamedBy gives;
    // Found when none (or no entry: -1).
    int PickListEntryNamed(int Found);
    // The open list's row: its key in the data list, its index in the pick list.
    Variant ListRow();
    // The editor has put the open list on its row: no row is the user's choice until the user moves.
    void NoteListRowPlaced();
    // Whether the open list's row is the user's (moved to by keys or mouse, or clicked).
    bool ListRowChosen();

    TWinControl* FActiveList = nullptr;       // one of the lists below or the column's data list
    TEditButtonsBoxKx* FButtonsBox = nullptr; // the editor's component: freed here first, else by the owner
    String FCharKeyStr;
    TCustomDBAxisGridKx* FDataList = nullptr; // the column's; the editor is told when it goes
    bool FDroppedDown = false;
    TEditStyle FEditButtonStyle = esSimple;
    TEditStyle FEditStyle = esSimple;
    int FImageIndex = -1;
    bool FLockCloseList = false;
    TDataSource* FLookupSource = nullptr; // the editor's component; its owner frees it
    bool FNoClickCloseUp = false;
    TPopupListboxKx* FPickList = nullptr;       // the editor's component; made on first use
    TWinControl* FPopupCalculator = nullptr;    // the editor's component; made on first use
    TWinControl* FPopupMonthCalendar = nullptr; // the editor's component; made on first use
    bool FUserTextChanged = false;
    bool FWordWrap = false;
    bool FListVisible = false;
    bool FListColumnMoved = false; // the operator moved a column of the open data list
    bool FListRowChosen = false;   // the user moved to the open list's row or clicked one
    Variant FListRowPlaced;        // the row (ListRow) the editor last put the open list on
    bool FReadOnlyStored = false;
    String FLoadedFieldName;                  // the field of the cell loaded last
    TBookmark FLoadedRecord;                  // the record of the cell loaded last
    int FLoadCount = 0;                       // cells loaded so far: tells a text typed from one loaded
    TMRUListKx* FMRUList = nullptr;           // the column's
    TMRUListboxKx* FMRUListControl = nullptr; // the editor's component; made on first use
    Word FMRUClosingChar = 0;                 // Enter or Esc closed the list; its character follows
};

} // namespace kx
