// DBComboBoxKx.h: TCustomDBComboBoxKx, the list-choosing kind of the data-aware edit box, its
// drop-down settings TDropDownBoxKx, and TDBComboBoxKx, its published form.
//
// Without KeyItems the box edits a free text and ItemIndex follows the text; with KeyItems it is
// key-based: the field receives the key at the chosen item's index and a field value shows as the
// text of its key. LimitTextToListValues restricts input to list values, searching by the typed
// prefix (case-sensitively first). The list is gridbase's pop-up list box, made on first use.
#pragma once

#include "editors/DBEditKx.h"
#include "gridbase/GridTypesKx.h"

namespace kx {

class TPopupListboxKx;
class TStrings;
class TStringList;

using TCloseUpEventKx = TEvent<void(TObject* Sender, bool Accept)>;
using TAcceptEventKx = TEvent<void(TObject* Sender, bool& Accept)>;
using TListGetImageIndexEventKx = TEvent<void(TObject* Sender, int ItemIndex, int& ImageIndex)>;
using TNotInListEventKx = TEvent<void(TObject* Sender, const String& NewText, bool& RecheckInList)>;

class TDropDownBoxKx : public TPersistent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Assign(const TPersistent* Source) override;

    TDropDownAlign Align() const { return FAlign; }
    void SetAlign(TDropDownAlign Value) { FAlign = Value; }
    bool AutoDrop() const { return FAutoDrop; }
    void SetAutoDrop(bool Value) { FAutoDrop = Value; }
    int Rows() const { return FRows; }
    void SetRows(int Value) { FRows = Value; }
    bool Sizable() const { return FSizable; }
    void SetSizable(bool Value) { FSizable = Value; }
    // -1 fits the widest item; below 1 takes the box's width.
    int Width() const { return FWidth; }
    void SetWidth(int Value) { FWidth = Value; }

private:
    TDropDownAlign FAlign = daLeft;
    bool FAutoDrop = false;
    int FRows = 7;
    bool FSizable = false;
    int FWidth = 0;
};

class TCustomDBComboBoxKx : public TCustomDBEditKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TCustomDBComboBoxKx();
    ~TCustomDBComboBoxKx() override;
    void Create(TComponent* AOwner) override;
    void Destroy() override;

    TStrings* Items() const;
    void SetItems(const TStrings* Value);
    TStrings* KeyItems() const;
    void SetKeyItems(const TStrings* Value);
    TDropDownBoxKx* DropDownBox() const { return FDropDownBox.get(); }
    void SetDropDownBox(const TDropDownBoxKx* Value) { FDropDownBox->Assign(Value); }
    int ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int Value);
    // Items usable for values: all of Items, or key-based the smaller of the two counts.
    int ItemsCount() const { return FItemsCount; }
    bool KeyBased() const { return FKeyBased; }
    bool CaseInsensitiveTextSearch() const { return FCaseInsensitiveTextSearch; }
    void SetCaseInsensitiveTextSearch(bool Value);
    bool LimitTextToListValues() const;
    void SetLimitTextToListValues(bool Value);
    bool LimitTextToListValuesStored() const { return FLimitTextToListValuesStored; }
    void SetLimitTextToListValuesStored(bool Value);
    bool ListVisible() const { return FListVisible; }
    TPopupListboxKx* PopupListbox() const { return FPopupListbox; }

    void Clear();
    void CloseUp(bool Accept) override;
    virtual void DropDown(TEditButtonKx* Button = nullptr);
    virtual void SelectNextValue(bool IsPrior);

    TNotifyEvent OnDropDown;
    TCloseUpEventKx OnCloseUp;
    TAcceptEventKx OnClosingUp;
    TListGetImageIndexEventKx OnGetItemImageIndex;
    TNotifyEvent OnGetItemsList;
    TNotInListEventKx OnNotInList;

protected:
    virtual TColor ListColor() const { return Color(); }
    virtual TFont* ListFont() const { return Font(); }
    // Whether the item index changed.
    virtual bool LocateItemText(const String& Text, bool Partial);
    virtual void ApplyTypedText(const String& Typed);
    virtual void RequestItemsList();
    virtual void ChangeItemIndex(int Index);
    virtual void SyncItemIndexFromText();
    virtual void SyncListItemIndex();

    TEditButtonKx* NewEditButton() override;
    TAlignment FieldAlignment() const override;
    Variant TextAsVariant() const override;
    bool AcceptsChar(Char Key) const override;
    void ResetFieldMaxLength() override;
    void UpdateReadOnlyState() override;
    void LoadFieldValue() override;
    void ApplyVariantValue(const Variant& Value) override;
    void PutEditText(const String& Text) override;
    void PushValueToLink() override;
    void UpdateData() override;
    void UpdateImageIndex() override;
    int DefaultImageIndex() const override { return FDefaultItemIndex; }
    String DisplayTextForPaintCopy() const override;
    void DefaultButtonClickAction(TEditButtonKx* Button, TEditButtonControlKx* Control, bool& Handled) override {}
    void DefaultButtonDownAction(TEditButtonKx* Button, TEditButtonControlKx* Control, bool TopButton, bool& AutoRepeat,
                                 bool& Handled) override;

    void Change() override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(Char& Key) override;
    void WMChar(TMessage& Message) override;
    void WMPaste(TMessage& Message) override;
    void WMKillFocus(TMessage& Message) override;
    void DefaultHandler(TMessage& Message) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void Click() override;
    void CMWantSpecialKey(TMessage& Message) override;
    void WMSetCursor(TMessage& Message) override;
    void CMCancelMode(TMessage& Message) override;
    void WndProc(TMessage& Message) override;
    bool DoMouseWheel(TShiftState Shift, int WheelDelta, const TPoint& MousePos) override;
    bool DoMouseWheelDown(TShiftState Shift, const TPoint& MousePos) override;
    bool DoMouseWheelUp(TShiftState Shift, const TPoint& MousePos) override;

private:
    void ItemsChanged(TObject* Sender);
    void KeyItemsChanged(TObject* Sender);
    void Recount();
    bool CanModifyEdit();
    bool DefaultLimitTextToListValues() const;
    void ListGetImageIndex(TObject* Sender, int ItemIndex, int& ImageIndex);
    void ListMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void ButtonMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void CompleteFreeText(Char Ch);
    // The first item equal to Text (starting with it when Partial), without regard to case when
    // the case-sensitive pass finds none and the box allows it; -1 when none.
    int FindItem(const String& Text, bool Partial) const;
    void ClearValueByKey();
    void CheckItemFitsField(int Index) const;

    TOwnedPtr<TStringList> FItems;
    TOwnedPtr<TStringList> FKeyItems;
    TOwnedPtr<TDropDownBoxKx> FDropDownBox;
    TPopupListboxKx* FPopupListbox = nullptr; // owned by the box as a component
    Variant FVarValue;
    int FItemIndex = -1;
    int FItemsCount = 0;
    int FDefaultItemIndex = -1;
    bool FKeyBased = false;
    bool FCaseInsensitiveTextSearch = true;
    bool FLimitTextToListValues = false;
    bool FLimitTextToListValuesStored = false;
    bool FListVisible = false;
    bool FWheelEventInListbox = false;
};

class TDBComboBoxKx : public TCustomDBComboBoxKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
};

} // namespace kx
