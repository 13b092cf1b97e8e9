// ComboBox.h: TComboBox, a choice among Items with an edit box (csDropDown) or a fixed text
// (csDropDownList), and the list it drops down.
//
// The dropped list is a pop-up window of its own below the combo (above it when the screen has no
// room below), so the form does not clip it; it shows DropDownCount rows at most. A press anywhere
// but on the list or the combo closes it unchanged, and the press goes on to where it was made. A choice the user makes
// (a click in the list, the arrow keys, Home/End, a letter in the list style) sets ItemIndex and Text, then fires
// OnChange and OnClick; typing in the edit style fires OnChange only. Setting ItemIndex or Text in code fires nothing.
// F4 and Alt+Down open and close the list, Enter takes the highlighted row, Escape closes it unchanged. Invariant:
// ItemIndex() is -1 or a valid index of Items().
#pragma once

#include "platform/ui/Controls.h"

namespace kx {

class TStrings;
class TStringList;
class TEdit;
class TComboList;

enum TComboBoxStyle { csDropDown, csDropDownList };

class TComboBox : public TCustomControl {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TComboBox();
    ~TComboBox() override;
    void Create(TComponent* AOwner) override;
    void Destroy() override;
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

    TComboBoxStyle Style() const { return FStyle; }
    void SetStyle(TComboBoxStyle Value);
    TStrings* Items() const;
    int ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int Value);
    bool Sorted() const { return FSorted; }
    void SetSorted(bool Value);
    int DropDownCount() const { return FDropDownCount; }
    void SetDropDownCount(int Value) { FDropDownCount = Value < 1 ? 1 : Value; }
    bool DroppedDown() const { return FList != nullptr; }
    void SetDroppedDown(bool Value);
    // The height of a row of the list and of the text.
    int ItemHeight();
    // The drop-down button, in client coordinates.
    TRect ButtonRect() const;
    // The dropped list; nullptr while closed.
    TCustomControl* DropList() const;

    TNotifyEvent OnChange;
    TNotifyEvent OnDropDown;
    TNotifyEvent OnCloseUp;

protected:
    friend class TComboList;

    String GetText() const override;
    void SetTextValue(const String& Value) override;
    void Paint() override;
    void Resize() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(Char& Key) override;
    void WMGetDlgCode(TMessage& Message) override { Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS; }
    void WMSetFocus(TMessage& Message) override;
    void WMKillFocus(TMessage& Message) override;
    void DoExit() override;
    void WndProc(TMessage& Message) override;
    virtual void Change();
    // The user's choice of a row: sets it and fires OnChange and OnClick when it moved.
    void SelectByUser(int Index);

private:
    void ItemsChanged(TObject* Sender);
    void EditChange(TObject* Sender);
    void EditKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void EditKeyPress(TObject* Sender, Char& Key);
    void EditExit(TObject* Sender);
    bool HandleKey(Word Key, TShiftState Shift);
    void SelectByLetter(Char Key);
    void UpdateEdit();
    void CloseUp(bool Accept);
    bool Focusing() const;
    bool IsPressOutside(const TMsg& Msg);

    TOwnedPtr<TStringList> FItems;
    TEdit* FEdit = nullptr;      // the edit of csDropDown; owned by the combo
    TComboList* FList = nullptr; // while dropped; owned by the combo
    TComboBoxStyle FStyle = csDropDown;
    int FItemIndex = -1;
    bool FSorted = false;
    int FDropDownCount = 8;
    bool FSettingEdit = false; // the edit's text changes from code are not the user's
    HHOOK FPressHook = 0;      // watches for presses outside while the list is dropped
};

} // namespace kx
