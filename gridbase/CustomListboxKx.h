// CustomListboxKx.h: list boxes on the grid base: TCustomListboxKx (one column, one row per item
// of a string list or, in virtual mode, of a row count whose texts come from elsewhere), the row
// objects that draw, name and handle their own rows, TPopupListboxKx (the drop-down list of combo
// boxes and lookup editors) and TMRUListboxKx (the pop-up of the most-recently-used list).
//
// Ownership: a list box owns its Items list; the external items of a pop-up list, the image list
// and the row objects among the objects of Items belong to whoever supplied them.
// Invariant: the grid has max(Count(), 1) rows, all of the default row height (UpdateRowCount).
// A pop-up list never takes the focus: its owner keeps the focus and forwards keys to it, and the
// list paints as focused (Focused() answers true). It is a top-level tool window placed in screen
// coordinates, always a whole number of rows high.
#pragma once

#include "gridbase/CustomGridKx.h"
#include "platform/classes/Strings.h"

namespace kx {

class TImageList;
class TStringList;
class TStrings;

using TLBGetDataEvent = TEvent<void(TWinControl* Control, int Index, String& Data)>;
using TLBGetDataObjectEvent = TEvent<void(TWinControl* Control, int Index, TObject*& DataObject)>;
using TListGetImageIndexEventKx = TEvent<void(TObject* Sender, int ItemIndex, int& ImageIndex)>;

// A row that draws, names and handles itself; it is the object of its row in Items.
class TCustomListboxItemKx : public TObject {
public:
    virtual bool ItemAvailable(TCustomListboxKx* ListBox, int Index) { return true; }
    virtual void GetDisplayText(TCustomListboxKx* ListBox, int Index, String& Text);
    virtual void DrawItem(TCustomListboxKx* ListBox, int Index, const TRect& ARect, TGridDrawState State);
    virtual void ItemMouseDown(TCustomListboxKx* ListBox, int Index, TMouseButton Button, TShiftState Shift,
                               const TPoint& P) {}
    virtual void ItemMouseMove(TCustomListboxKx* ListBox, int Index, TShiftState Shift, const TPoint& P) {}
    virtual void ItemMouseUp(TCustomListboxKx* ListBox, int Index, TMouseButton Button, TShiftState Shift,
                             const TPoint& P) {}
    virtual void ItemKeyPress(TCustomListboxKx* ListBox, int Index, Char& Key, TShiftState Shift) {}
    // Special rows of descendants answer false.
    virtual bool IsDataItem() { return true; }
    virtual void Execute(TCustomListboxKx* Sender, int ItemIndex, const TPoint& InItemPos, TShiftState Shift) {}
};

class TPopupListboxItemKx : public TCustomListboxItemKx {
public:
    void Execute(TCustomListboxKx* Sender, int ItemIndex, const TPoint& InItemPos, TShiftState Shift) override {}
    virtual void DecideCloseOnClick(TCustomListboxKx* ListBox, int Index, TMouseButton Button, TShiftState Shift,
                                    const TPoint& P, bool& IsCloseListbox);
    virtual bool CloseOnExecute(TCustomListboxKx* Sender, int ItemIndex) { return true; }
};

class TCustomListboxKx : public TCustomGridKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TComponent* AOwner) override;
    void Destroy() override;

    // Virtual mode: the virtual count; else the number of Items. Writing outside virtual mode
    // raises and changes nothing.
    int Count() const;
    void SetCount(int Value);
    TImageList* ImageList() const { return FImageList; }
    void SetImageList(TImageList* Value) { FImageList = Value; }
    int ItemHeight() const { return FItemHeight; }
    void SetItemHeight(int Value);
    // The current row while a row is selected, else -1; a negative value only clears the flag.
    int ItemIndex() const;
    void SetItemIndex(int Value);
    TStrings* Items() { return ReadItems(); }
    void SetItems(TStrings* Value) { AssignItems(Value); }
    bool UseItemObjects() const { return FUseItemObjects; }
    void SetUseItemObjects(bool Value) { FUseItemObjects = Value; }
    bool VirtualItems() const { return FVirtualItems; }
    void SetVirtualItems(bool Value);
    TAlignment ItemAlignment() const { return FItemAlignment; }
    void SetItemAlignment(TAlignment Value) { FItemAlignment = Value; }

    // The row under a client point, -1 when none; Existing has no effect.
    int ItemAtPos(const TPoint& Pos, bool Existing = true);
    // The row for a point that may lie outside the client area (above: the first visible row,
    // below: the row at the last client line).
    int StrictIndexToClient(int X, int Y);
    void InvalidateIndex(int AItemIndex);

    virtual TStrings* ReadItems();
    virtual void ItemDisplayText(int Index, String& Text);
    virtual void DrawItemCell(int Index, const TRect& ARect, TGridDrawState State);
    virtual void DefaultItemText(int Index, String& Text);
    virtual void AssignItems(TStrings* Strings);
    virtual void DefaultDrawItem(int Index, const TRect& ARect, TGridDrawState State);
    // Text metrics height plus both leadings of the list's font.
    virtual int GetTextHeight();

    TListGetImageIndexEventKx OnGetImageIndex;
    TLBGetDataEvent OnData;             // kept for descendants; the list boxes never call it
    TLBGetDataObjectEvent OnDataObject; // kept for descendants; the list boxes never call it

protected:
    void PaintCell(int ACol, int ARow, TGridDrawState State, const TRect& ARect) override;
    void MoveCurrentCell(int ACol, int ARow, bool MoveAnchor) override;
    // The mouse makes a cell current through here, without MoveCurrentCell.
    void SetCurrentCell(int ACol, int ARow, bool ScrollVert, bool ScrollHorz) override;
    void KeyPress(Char& Key) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void Resize() override;

    void UpdateRowCount();
    // The row's object when UseItemObjects is on and it is a list-box item, else nullptr.
    TCustomListboxItemKx* ItemObject(int Index);
    bool RowSelected() const { return FRowSeleced; }

private:
    void ItemsChanged(TObject* Sender);
    void FitColumn();

    TOwnedPtr<TStringList> FItems;
    TImageList* FImageList = nullptr; // not owned
    TAlignment FItemAlignment = taLeftJustify;
    int FItemHeight = 0;
    bool FRowSeleced = false;
    bool FUseItemObjects = false;
    bool FVirtualItems = false;
    int FVirtualRowCount = 0;

protected:
    bool FSorted = false; // stored for the MRU list's Sorted property; nothing reads it
};

class TPopupListboxKx : public TCustomListboxKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
    void Create(TComponent* AOwner) override;

    int BorderWidth() const { return FBorderWidth; }
    bool IsMouseUpCloseListbox() const { return FIsMouseUpCloseListbox; }
    void SetIsMouseUpCloseListbox(bool Value) { FIsMouseUpCloseListbox = Value; }
    // Rows that fit the current height.
    int RowCount() const { return FRowCount; }
    // Fits the height to max(Value, 1) rows.
    void SetRowCount(int Value);
    TStrings* ExtItems() const { return FExtItems; }
    void SetExtItems(TStrings* Value);
    int ResizedRowCount() const { return FResizedRowCount; }
    void SetResizedRowCount(int Value) { FResizedRowCount = Value; }
    int ResizedWidth() const { return FResizedWidth; }
    void SetResizedWidth(int Value) { FResizedWidth = Value; }
    bool SizeGripResized() const { return FSizeGripResized; }
    void SetSizeGripResized(bool Value) { FSizeGripResized = Value; }
    bool InternalResizing() const { return FInternalResizing; }
    void SetInternalResizing(bool Value) { FInternalResizing = Value; }
    // The frame's height: the window's less its client's, or what the style would add.
    int GetBorderSize();
    // Painted as focused without ever taking the focus.
    bool Focused() const override { return true; }
    bool CanFocus() const override { return false; }

    // Whole rows only; at least a scroll bar's width and arrow height (except while read or freed).
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    TStrings* ReadItems() override;
    void DefaultItemText(int Index, String& Text) override;
    void AssignItems(TStrings* Strings) override;
    virtual void PaintNonClientEdge();
    virtual void GetExternalItemObject(TWinControl* Control, int Index, TObject*& DataObject);

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void Dispatch(TMessage& Message) override;
    void KeyPress(Char& Key) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    bool DoMouseWheel(TShiftState Shift, int WheelDelta, const TPoint& MousePos) override;
    void CMCtl3DChanged(TMessage& Message) override;
    void CMMouseEnter(TMessage& Message) override;
    void CMMouseLeave(TMessage& Message) override;
    void CMHintShow(TMessage& Message) override { Message.Result = 1; }
    // A click neither activates the list nor moves the focus away from its owner.
    void WMMouseActivate(TMessage& Message) override { Message.Result = MA_NOACTIVATE; }
    void WMNCCalcSize(TMessage& Message) override;
    void WMNCPaint(TMessage& Message) override;
    void WMSize(TMessage& Message) override;
    virtual void CMSizeGripChangePosition(TMessage& Message);

private:
    int RowHeightForFit();
    int RowAtMouse(int X, int Y);
    void IncrementalSearch(Char& Key);

    int FBorderWidth = 2;
    TStrings* FExtItems = nullptr; // not owned
    int FMouseIndex = -1;
    TPoint FMousePos{-1, -1};
    int FRowCount = 0;
    String FSearchText;
    Cardinal FSearchTickCount = 0; // milliseconds of the platform clock
    bool FSizeGripResized = false;
    int FResizedRowCount = 0;
    int FResizedWidth = 0;
    bool FInternalResizing = false;
    bool FIsMouseUpCloseListbox = false;
};

class TMRUListboxKx : public TPopupListboxKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    bool Sorted() const { return FSorted; }
    void SetSorted(bool Value) { FSorted = Value; }
};

} // namespace kx
