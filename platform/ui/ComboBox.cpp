// ComboBox.cpp: the combo box and its dropped list.
#include "platform/ui/ComboBox.h"

#include "platform/classes/Strings.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Messages.h"
#include "platform/ui/StdEdit.h"
#include "platform/ui/Themes.h"

#include <algorithm>

namespace kx {

namespace {

// Posted by the press watch: the list closes once the press that closes it was taken out.
constexpr UINT CM_CLOSELIST = CM_BASE + 0x400;

} // namespace

// The list the combo drops: rows of the combo's items, the hot one highlighted. A pop-up window of
// its own, shown without activation, so it may reach past the form; the combo keeps the focus.
class TComboList : public TCustomControl {
public:
    // AOwner must be the combo: the cast is not checked. The highlight starts on the combo's
    // current item, or on none at -1.
    void Create(TComponent* AOwner) override {
        TCustomControl::Create(AOwner);
        FCombo = static_cast<TComboBox*>(AOwner);
        SetVisible(false);
        SetColor(clWindow);
        SetParentFont(false);
        Font()->Assign(FCombo->Font());
        FHot = FCombo->ItemIndex();
        SetParentWindow(Application()->Handle());
    }
    int Hot() const { return FHot; }
    // Clamps the row and scrolls just enough to show it. With 8 rows visible from 0, moving to row
    // 10 sets FTop to 3, so rows 3 to 10 show. Only the highlight moves; the combo's item changes
    // when the list closes with acceptance.
    void SetHot(int Value) {
        const int Count = FCombo->Items()->Count();
        // For an empty list both bounds are -1, which keeps the clamp valid; otherwise -1 is
        // raised to row 0.
        Value = std::clamp(Value, Count > 0 ? 0 : -1, Count - 1);
        if (Value == FHot) {
            return;
        }
        FHot = Value;
        if (FHot >= 0 && FHot < FTop) {
            FTop = FHot;
        } else if (FHot >= FTop + Rows()) {
            FTop = FHot - Rows() + 1;
        }
        Invalidate();
    }
    // The 2 is the frame's top and bottom line, which SetDroppedDown adds to the height. At an
    // item height of 15, a list 122 high has 8 rows.
    int Rows() const { return std::max(1, (ClientHeight() - 2) / FCombo->ItemHeight()); }
    // The first pixel line is the frame. With FTop 3 and rows 15 high, Y = 20 gives 3 + 19 / 15 =
    // 4. Below the last item the result is -1.
    int RowAt(int Y) const {
        const int Row = FTop + (Y - 1) / FCombo->ItemHeight();
        return Y >= 1 && Row < FCombo->Items()->Count() ? Row : -1;
    }

protected:
    void CreateParams(TCreateParams& Params) override {
        TCustomControl::CreateParams(Params);
        // A child window would be clipped to its parent; as a pop-up the list can extend beyond
        // the form.
        Params.Style = (Params.Style & ~WS_CHILD) | WS_POPUP;
        Params.ExStyle |= WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
        Params.WindowClassStyle |= CS_SAVEBITS;
        Params.WndParent = 0;
    }
    void WndProc(TMessage& Message) override {
        if (Message.Msg == WM_MOUSEACTIVATE) {
            // The press is still delivered to MouseDown but does not activate the list. If the
            // focus moved here, a list-style combo would close the list in WMKillFocus before the
            // row was chosen.
            Message.Result = MA_NOACTIVATE;
            return;
        }
        TCustomControl::WndProc(Message);
    }
    void Paint() override {
        TCanvas* C = Canvas();
        C->SetFont(Font());
        TRect R = ClientRect();
        FillRect(C->Handle(), R, clWindow);
        C->Brush()->SetColor(clWindowFrame);
        C->FrameRect(R);
        const int H = FCombo->ItemHeight();
        for (int I = FTop; I < FCombo->Items()->Count() && I < FTop + Rows(); ++I) {
            // Rows are counted from FTop and lie one pixel inside the frame on each side.
            TRect Row{1, 1 + (I - FTop) * H, R.Right - 1, 1 + (I - FTop + 1) * H};
            const bool Selected = I == FHot;
            FillRect(C->Handle(), Row, Selected ? clHighlight : clWindow);
            Row.Left += 2;
            C->Brush()->SetStyle(bsClear);
            C->Font()->SetColor(Selected ? clHighlightText : clWindowText);
            DrawText(C->Handle(), FCombo->Items()->Strings(I), -1, Row, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
            C->Brush()->SetStyle(bsSolid);
        }
    }
    void MouseMove(TShiftState Shift, int X, int Y) override {
        // The highlight follows the mouse with no button needed, and stays on the last row when
        // the mouse is not over one.
        if (const int Row = RowAt(Y); Row >= 0) {
            SetHot(Row);
        }
    }
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override {
        if (Button != mbLeft || RowAt(Y) < 0) {
            return;
        }
        SetHot(RowAt(Y));
        // CloseUp frees this list, so no member may be used after the call.
        FCombo->CloseUp(true);
    }

private:
    TComboBox* FCombo = nullptr;
    int FHot = -1;
    int FTop = 0;
};

const TClassRef& TComboBox::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TComboBox>(u"TComboBox", &TCustomControl::StaticClass());
    return Ref;
}

TComboBox::TComboBox() = default;
TComboBox::~TComboBox() = default;

void TComboBox::Create(TComponent* AOwner) {
    TCustomControl::Create(AOwner);
    // OnClick tells of a choice, not of a click on the box.
    SetControlStyle(TControlStyle{csDoubleClicks, csOpaque});
    FItems.reset(New<TStringList>());
    FItems->OnChange = TNotifyEvent(this, &TComboBox::ItemsChanged);
    SetBounds(Left(), Top(), 145, 21);
    SetColor(clWindow);
    SetTabStop(true);
    SetStyle(csDropDown);
}

// Closing the list also removes the message hook, whose procedure holds a pointer to this combo
// and must not outlive it.
void TComboBox::Destroy() {
    SetDroppedDown(false);
    TCustomControl::Destroy();
}

TStrings* TComboBox::Items() const {
    return FItems.get();
}

void TComboBox::SetStyle(TComboBoxStyle Value) {
    // The csDropDown style counts as set only once its edit exists, so the call in Create builds
    // the edit whatever FStyle held before.
    if (Value == FStyle && (Value == csDropDownList || FEdit)) {
        return;
    }
    // The text is read before the edit is freed, because GetText takes it from the edit.
    const String Old = Text();
    FStyle = Value;
    if (FStyle == csDropDownList && FEdit) {
        FEdit->Free();
        FEdit = nullptr;
    }
    if (FStyle == csDropDown && !FEdit) {
        FEdit = New<TEdit>(this);
        FEdit->SetBorderStyle(bsNone);
        FEdit->SetParent(this);
        FEdit->OnChange = TNotifyEvent(this, &TComboBox::EditChange);
        FEdit->OnKeyDown = TKeyEvent(this, &TComboBox::EditKeyDown);
        FEdit->OnKeyPress = TKeyPressEvent(this, &TComboBox::EditKeyPress);
        FEdit->OnExit = TNotifyEvent(this, &TComboBox::EditExit);
        Resize();
    }
    // Puts the text into the new form. Changing to the list style loses a text that matches no
    // item: the index becomes -1 and the text empty.
    SetTextValue(Old);
    Invalidate();
}

// An index out of range selects nothing and empties the text. OnChange does not fire; SelectByUser
// adds that for the user's choices.
void TComboBox::SetItemIndex(int Value) {
    if (Value < -1 || Value >= FItems->Count()) {
        Value = -1;
    }
    FItemIndex = Value;
    // The base class's method is called directly, because the combo's own SetTextValue calls back
    // here in the list style.
    TControl::SetTextValue(Value >= 0 ? FItems->Strings(Value) : String());
    UpdateEdit();
    Invalidate();
}

void TComboBox::SetSorted(bool Value) {
    if (Value == FSorted) {
        return;
    }
    FSorted = Value;
    // Sorting moves the items, so the choice is remembered by its text and found again afterwards:
    // with items b, a and b chosen, the index goes from 0 to 1.
    const String Current = FItemIndex >= 0 ? FItems->Strings(FItemIndex) : String();
    FItems->SetSorted(Value);
    if (FItemIndex >= 0) {
        SetItemIndex(FItems->IndexOf(Current));
    }
}

String TComboBox::GetText() const {
    return FEdit ? FEdit->Text() : TControl::GetText();
}

void TComboBox::SetTextValue(const String& Value) {
    // Before the item list exists a text simply matches no item.
    const int Index = FItems ? FItems->IndexOf(Value) : -1;
    if (FStyle == csDropDownList) {
        // The list style shows only its items' texts.
        SetItemIndex(Index);
        return;
    }
    // The edit style keeps a text that matches no item, with the index at -1.
    FItemIndex = Index;
    TControl::SetTextValue(Value);
    UpdateEdit();
}

void TComboBox::UpdateEdit() {
    if (!FEdit) {
        return;
    }
    // The flag stops EditChange from taking this update for the user's typing and firing OnChange.
    FSettingEdit = true;
    FEdit->SetText(TControl::GetText());
    FEdit->SelectAll();
    FSettingEdit = false;
}

int TComboBox::ItemHeight() {
    // The text is measured with the canvas's font, so the combo's font is set first. The dropped
    // list uses the same height for its rows.
    Canvas()->SetFont(Font());
    return Canvas()->TextHeight(u"Wg") + 2;
}

// With a scroll bar width of 17, a combo of 145 by 21 has its button from 126 to 143 across and
// from 2 to 19 down.
TRect TComboBox::ButtonRect() const {
    const int W = GetSystemMetrics(SM_CXVSCROLL);
    return TRect{Width() - 2 - W, 2, Width() - 2, Height() - 2};
}

TCustomControl* TComboBox::DropList() const {
    return FList;
}

void TComboBox::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    TCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    Resize();
}

void TComboBox::Resize() {
    TCustomControl::Resize();
    if (FEdit) {
        const TRect B = ButtonRect();
        // The edit ends one pixel before the button: with the button's left at 126 it is 122 wide,
        // from 3 to 125.
        FEdit->SetBounds(3, 3, B.Left - 4, Height() - 6);
    }
}

void TComboBox::Paint() {
    TCanvas* C = Canvas();
    C->SetFont(Font());
    HDC DC = C->Handle();
    TRect R = ClientRect();
    TCustomStyleServices* Styles = StyleServices();
    FillRect(DC, R, Enabled() ? Styles->GetStyleColor(scEdit) : clBtnFace);
    if (Styles->Enabled()) {
        C->Brush()->SetColor(Focused() || DroppedDown() ? clHighlight : clBtnShadow);
        C->FrameRect(R);
    } else {
        DrawEdge(DC, R, EDGE_SUNKEN, BF_RECT);
    }
    const TRect B = ButtonRect();
    const TThemedComboBox State = !Enabled()      ? tcDropDownButtonDisabled
                                  : DroppedDown() ? tcDropDownButtonPressed
                                                  : tcDropDownButtonNormal;
    Styles->DrawElement(DC, Styles->GetElementDetails(State), B);
    // In the edit style the inner edit shows the text, so only the frame and the button are drawn
    // here.
    if (FEdit) {
        return;
    }
    TRect Text{3, 3, B.Left - 1, Height() - 3};
    // While the list is down the highlight is shown there, not in the box.
    const bool Selected = Focused() && !DroppedDown();
    FillRect(DC, Text, Selected ? clHighlight : Styles->GetStyleColor(scEdit));
    C->Brush()->SetStyle(bsClear);
    C->Font()->SetColor(Selected ? clHighlightText : Font()->Color());
    TRect T = Text;
    T.Left += 2;
    DrawText(DC, TControl::GetText(), -1, T, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    C->Brush()->SetStyle(bsSolid);
    if (Selected) {
        C->DrawFocusRect(Text);
    }
}

void TComboBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    // Focusing also counts the inner edit, so a press does not take the focus away from it.
    if (Button == mbLeft && CanFocus() && !Focusing()) {
        SetFocus();
    }
    TCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft) {
        return;
    }
    // In the list style the whole box opens and closes the list, in the edit style only the button
    // does.
    if (FStyle == csDropDownList || PtInRect(ButtonRect(), {X, Y})) {
        SetDroppedDown(!DroppedDown());
    }
}

bool TComboBox::Focusing() const {
    return Focused() || (FEdit && FEdit->Focused());
}

void TComboBox::SetDroppedDown(bool Value) {
    if (Value == DroppedDown()) {
        return;
    }
    if (!Value) {
        if (FPressHook != 0) {
            UnhookWindowsHookEx(FPressHook);
            FPressHook = 0;
        }
        TComboList* List = FList;
        // FList is cleared before the list is freed and OnCloseUp runs, so a nested CloseUp finds
        // no list and returns.
        FList = nullptr;
        List->Free();
        Invalidate();
        if (OnCloseUp) {
            OnCloseUp(this);
        }
        return;
    }
    TCustomForm* Form = GetParentForm(this);
    if (!Form) {
        return;
    }
    // OnDropDown runs before the list is made and its rows are counted, so a handler can still
    // fill the items.
    if (OnDropDown) {
        OnDropDown(this);
    }
    FList = New<TComboList>(this);
    // An empty combo still drops one blank row. FDropDownCount must be at least 1 for the clamp to
    // be valid.
    const int Rows = std::clamp(FItems->Count(), 1, FDropDownCount);
    const int ListHeight = Rows * ItemHeight() + 2;
    TPoint P = ClientToScreen({0, Height()});
    // With a screen 768 high, the box's bottom at 700, its height 21 and a list of 122, the list
    // would end at 822, so it opens at 557 above the box. If it fits neither way it opens below.
    if (P.Y + ListHeight > Screen()->Height() && P.Y - Height() - ListHeight >= 0) {
        P.Y -= Height() + ListHeight; // no room below: it opens upwards
    }
    FList->SetBounds(P.X, P.Y, Width(), ListHeight);
    SetWindowPos(FList->Handle(), HWND_TOPMOST, P.X, P.Y, Width(), ListHeight, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    FList->Invalidate();
    // A press anywhere but on the list or the combo closes the list, as a press outside a menu does.
    FPressHook = SetWindowsHookEx(WH_GETMESSAGE, [this](int Code, WPARAM WParam, LPARAM LParam) {
        // The message is passed on first, so the other hooks see it whatever is decided here.
        const LRESULT Result = CallNextHookEx(FPressHook, Code, WParam, LParam);
        // The hook also sees messages that are only peeked at; testing PM_REMOVE makes one press
        // count once.
        if (WParam == PM_REMOVE && IsPressOutside(*reinterpret_cast<const TMsg*>(LParam))) {
            // Closing the list directly would remove this hook while its procedure is still
            // running.
            PostMessage(Handle(), CM_CLOSELIST, 0, 0);
        }
        return Result;
    });
    Invalidate();
}

bool TComboBox::IsPressOutside(const TMsg& Msg) {
    const UINT M = Msg.Message;
    const bool Press = M == WM_LBUTTONDOWN || M == WM_RBUTTONDOWN || M == WM_MBUTTONDOWN || M == WM_LBUTTONDBLCLK ||
                       M == WM_NCLBUTTONDOWN || M == WM_NCRBUTTONDOWN;
    if (!Press || !FList || !HandleAllocated()) {
        return false;
    }
    // Presses on the combo itself are left to MouseDown, which toggles the list. IsChild covers
    // the inner edit, so a press there does not close it.
    return Msg.Hwnd != FList->Handle() && Msg.Hwnd != Handle() && !IsChild(Handle(), Msg.Hwnd);
}

void TComboBox::CloseUp(bool Accept) {
    if (!FList) {
        return;
    }
    // The highlighted row is read before SetDroppedDown frees the list. OnCloseUp therefore runs
    // before the new item is selected.
    const int Hot = FList->Hot();
    SetDroppedDown(false);
    if (Accept && Hot >= 0) {
        SelectByUser(Hot);
    }
}

void TComboBox::SelectByUser(int Index) {
    // Choosing the current item again does nothing, unless the text differs from the item's; then
    // the item's text is put back and the events fire.
    if (Index < 0 || Index >= FItems->Count() || (Index == FItemIndex && Text() == FItems->Strings(Index))) {
        return;
    }
    SetItemIndex(Index);
    Change();
    Click();
}

void TComboBox::Change() {
    if (OnChange) {
        OnChange(this);
    }
}

// Shared by KeyDown and the inner edit's EditKeyDown; true means the key is used up. With the list
// down the keys move only its highlight, otherwise they select an item at once.
bool TComboBox::HandleKey(Word Key, TShiftState Shift) {
    const bool Alt = Shift.Contains(ssAlt);
    if (Key == VK_F4 || (Alt && (Key == VK_DOWN || Key == VK_UP))) {
        if (DroppedDown()) {
            CloseUp(true);
        } else {
            SetDroppedDown(true);
        }
        return true;
    }
    // Enter accepts the highlighted row and Escape drops it. With the list closed both fall
    // through to false and are left to others.
    if (FList && (Key == VK_RETURN || Key == VK_ESCAPE)) {
        CloseUp(Key == VK_RETURN);
        return true;
    }
    const int Last = FItems->Count() - 1;
    int Target = -2;
    const int From = FList ? FList->Hot() : FItemIndex;
    switch (Key) {
    case VK_UP:
    case VK_LEFT:
        // With nothing selected, From is -1 and Up goes to the first item.
        Target = std::max(From - 1, 0);
        break;
    case VK_DOWN:
    case VK_RIGHT:
        Target = std::min(From + 1, Last);
        break;
    case VK_HOME:
        Target = 0;
        break;
    case VK_END:
        Target = Last;
        break;
    case VK_PRIOR:
        // A page is one row less than the list shows, so one row stays in common: with 8 rows,
        // from 10 it goes up to 3 or down to 17.
        Target = std::max(From - FDropDownCount + 1, 0);
        break;
    case VK_NEXT:
        Target = std::min(From + FDropDownCount - 1, Last);
        break;
    default:
        return false;
    }
    // Left and Right move the caret in the edit style.
    if (FEdit && (Key == VK_LEFT || Key == VK_RIGHT || Key == VK_HOME || Key == VK_END)) {
        // Home and End are left to the edit for the same reason.
        return false;
    }
    // With no items the key is still used up, though there is nothing to select.
    if (Last < 0) {
        return true;
    }
    if (FList) {
        FList->SetHot(Target);
    } else {
        SelectByUser(Target);
    }
    return true;
}

void TComboBox::KeyDown(Word& Key, TShiftState Shift) {
    TCustomControl::KeyDown(Key, Shift);
    // A handler called by the base class may set Key to 0, and the combo then does nothing with
    // it.
    if (Key != 0 && HandleKey(Key, Shift)) {
        Key = 0;
    }
}

void TComboBox::SelectByLetter(Char Key) {
    const String Upper = AnsiUpperCase(String(1, Key));
    const int Count = FItems->Count();
    const int From = FList ? FList->Hot() : FItemIndex;
    for (int Step = 1; Step <= Count; ++Step) {
        // The search starts after the current item and reaches it last, so repeating a letter
        // steps through the items that begin with it. With 5 items and From 3 the order is 4, 0,
        // 1, 2, 3; with From -1 it starts at 0.
        const int I = (From + Step + Count) % Count;
        const String S = FItems->Strings(I);
        if (!S.empty() && AnsiUpperCase(S.substr(0, 1)) == Upper) {
            if (FList) {
                FList->SetHot(I);
            } else {
                SelectByUser(I);
            }
            return;
        }
    }
}

void TComboBox::KeyPress(Char& Key) {
    TCustomControl::KeyPress(Key);
    // Control characters pass through. In the edit style letters are typed, not searched for.
    if (Key >= u' ' && !FEdit) {
        SelectByLetter(Key);
        Key = 0;
    }
}

void TComboBox::WMSetFocus(TMessage& Message) {
    TCustomControl::WMSetFocus(Message);
    if (FEdit) {
        // The edit style hands the focus on to its inner edit, so the combo loses it again at
        // once.
        FEdit->SetFocus();
    }
    Invalidate();
}

void TComboBox::WMKillFocus(TMessage& Message) {
    TCustomControl::WMKillFocus(Message);
    // In the edit style losing the focus may just mean that the inner edit has taken it, so the
    // list stays open; EditExit closes it when the focus leaves the edit.
    if (!FEdit) {
        CloseUp(false);
    }
    Invalidate();
}

void TComboBox::WndProc(TMessage& Message) {
    if (Message.Msg == CM_CLOSELIST) {
        // The list may have closed since the message was posted; CloseUp then does nothing.
        CloseUp(false);
        return;
    }
    TCustomControl::WndProc(Message);
}

void TComboBox::DoExit() {
    CloseUp(false);
    TCustomControl::DoExit();
}

void TComboBox::ItemsChanged(TObject*) {
    // After items are removed the index may lie past the end; the choice and its text are then
    // cleared.
    if (FItemIndex >= FItems->Count()) {
        SetItemIndex(-1);
    }
    if (FList) {
        FList->Invalidate();
    }
}

void TComboBox::EditChange(TObject*) {
    if (FSettingEdit) {
        return;
    }
    // The stored text is brought in line with the edit through the base class. The combo's own
    // SetTextValue would write back into the edit and select all its text while the user types.
    TControl::SetTextValue(FEdit->Text());
    FItemIndex = FItems->IndexOf(FEdit->Text());
    Change();
}

// The inner edit receives the keys, so the combo's handler is called from here with the combo as
// Sender. Setting Key to 0 keeps the edit from acting on a key the combo has used.
void TComboBox::EditKeyDown(TObject*, Word& Key, TShiftState Shift) {
    if (OnKeyDown) {
        OnKeyDown(this, Key, Shift);
    }
    if (Key != 0 && HandleKey(Key, Shift)) {
        Key = 0;
    }
}

void TComboBox::EditKeyPress(TObject*, Char& Key) {
    if (OnKeyPress) {
        OnKeyPress(this, Key);
    }
}

void TComboBox::EditExit(TObject*) {
    // Leaving the inner edit counts as leaving the combo, which also closes the list.
    DoExit();
}

} // namespace kx
