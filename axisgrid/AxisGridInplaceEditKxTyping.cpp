// AxisGridInplaceEditKxTyping.cpp: the cell editor's typing rules: type-ahead completion from a
// pick list or a lookup list, the keys with a meaning of their own (Delete, Backspace,
// Ctrl+Enter, edit-button short cuts) and paste, cut and clear in list columns.
//
// Text is UTF-16: a character outside the basic plane arrives as two WM_CHAR messages, which are
// taken together, and deleting or cutting never splits such a pair.
#include "axisgrid/AxisBarKx.h"
#include "axisgrid/AxisBarPartsKx.h"
#include "axisgrid/AxisGridInplaceEditKx.h"
#include "axisgrid/AxisGridRoutinesKx.h"
#include "axisgrid/DBAxisGridKx.h"
#include "axisgrid/DBLookupDataKx.h"
#include "editors/EditButtonsBoxKx.h"
#include "editors/FieldTextKx.h"
#include "editors/PasteTextKx.h"
#include "gridbase/CustomListboxKx.h"
#include "gridbase/EditButtonsKx.h"
#include "gridbase/MRUListKx.h"
#include "gridbase/SpecRowKx.h"
#include "gridbase/SpeedButtonsKx.h"
#include "gridbase/ToolCtrlsKx.h"
#include "gridbase/ValueRoutinesKx.h"
#include "platform/classes/Strings.h"
#include "platform/db/DataLink.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/FieldTypes.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Unicode.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WinApi.h"

namespace kx {

namespace {

// A one-character text of a control character other than Backspace.
bool IsControlCharText(const String& Text) {
    // Tab (9) or Ctrl+C (3) qualifies and is not looked up in a list. Backspace (8) is let through
    // because LocateListText has rules for it.
    return Text.size() == 1 && Text[0] < 32 && Text[0] != VK_BACK;
}

bool IsListBar(TAxisBarKxType Type) {
    return Type == ctPickList || Type == ctLookupField || Type == ctKeyPickList || Type == ctDataList;
}

} // namespace

// Called before the text is changed; on false the record could not be edited and most callers
// leave text and key as they were.
bool TDBAxisGridInplaceEdit::EnterEditState() {
    TCustomDBAxisGridKx* G = InplaceEditGridOf();
    if (!G->EditShownRecord()) {
        return false;
    }
    G->DataLink()->Modified();
    return true;
}

// The caret ends the text; what follows the typed part is selected, so typing on replaces it.
void TDBAxisGridInplaceEdit::SetTextSelectingCompletion(const String& Text, int TypedLength) {
    SetText(Text);
    const int Len = static_cast<int>(Text.size());
    // With "Ne" typed and "Netherlands" found, characters 2 to 11 are selected. SelStart is then
    // 2, which LocateListText uses as the end of the typed part at the next key. The limit covers
    // a typed text longer than the entry.
    const int Typed = std::min(TypedLength, Len);
    SendMessage(Handle(), EM_SETSEL, static_cast<WPARAM>(Len), Typed);
}

// The pick list is filled only when it drops down: an index it does not hold yet selects nothing.
void TDBAxisGridInplaceEdit::SelectPickListItem(int Index) {
    if (FPickList != nullptr) {
        FPickList->SetItemIndex(Index < FPickList->Items()->Count() ? Index : -1);
    }
}

String TDBAxisGridInplaceEdit::TextWithoutSelection() {
    const String T = Text();
    // Both values are limited to the text's size, since substr throws on a start beyond the end.
    const size_t Start = std::min(static_cast<size_t>(SelStart()), T.size());
    const size_t Length = std::min(static_cast<size_t>(SelLength()), T.size() - Start);
    return T.substr(0, Start) + T.substr(Start + Length);
}

// Found is the caller's fallback: it is returned unless the column stores list keys and the text
// names exactly one of them.
Variant TDBAxisGridInplaceEdit::ListKeyNamedBy(const String& Text, const Variant& Found) {
    TAxisBarKx* Bar = CurrentAxisBar();
    Variant Key;
    if (Bar == nullptr || !Bar->StoresListKeys() || Bar->LocateListKey(Text, Key) != TListTextNamesKx::One) {
        return Found;
    }
    return Key;
}

// Turns the position of a text into the position of the key that text stands for, which matters
// when entries share a text. If "A" stands at 0 and 1 with keys 10 and 20, and the column names
// 20, Found 0 becomes 1. A negative Found passes through as not found.
int TDBAxisGridInplaceEdit::PickListEntryNamed(int Found) {
    TAxisBarKx* Bar = CurrentAxisBar();
    if (Found < 0 || Bar == nullptr || !Bar->HasKeyList() || Found >= Bar->PickList()->Count()) {
        return Found;
    }
    const Variant Key = ListKeyNamedBy(Bar->PickList()->Get(Found), Variant());
    const int Index = Key.IsEmpty() ? -1 : Bar->KeyList()->IndexOf(VarToStr(Key));
    return Index >= 0 ? Index : Found;
}

// Reads the text and key held by the grid, not the editor's, so it has to run after
// UpdateEditKeyFromText has stored them.
void TDBAxisGridInplaceEdit::SyncListToKey() {
    TCustomDBAxisGridKx* G = InplaceEditGridOf();
    if (IsLookupStyle(FEditStyle)) {
        if (IPopupDataListKx* List = DataListIntf()) {
            List->SetKeyValue(ListKeyNamedBy(G->EditText(), G->EditKeyValue()));
        }
    } else if (FPickList != nullptr && CurrentAxisBar() != nullptr) {
        SelectPickListItem(PickListEntryNamed(CurrentAxisBar()->LocatePickList(G->EditText())));
    }
}

// Passes the text to the grid and derives the key again from it. A text that matches no entry gets
// a Null key, so an old key does not stay behind under a new text.
void TDBAxisGridInplaceEdit::UpdateEditKeyFromText() {
    TAxisBarKx* Bar = CurrentAxisBar();
    TCustomDBAxisGridKx* G = InplaceEditGridOf();
    if (Bar == nullptr || !Bar->CanModify(true)) {
        return;
    }
    G->SetEditText(Text());
    if (IsLookupStyle(FEditStyle)) {
        TDataSet* List = Bar->ColumnLookupListDataSet();
        // Without loPartialKey the whole text has to match: "Ne" does not take the key of
        // "Netherlands".
        if (List != nullptr && List->Locate(Bar->GetDropDownBoxListField(), Variant(Text()),
                                            TLocateOptions{TLocateOption::loCaseInsensitive})) {
            G->SetEditKeyValue(ListKeyNamedBy(Text(), List->FieldValues(Bar->LookupParams()->LookupKeyFieldNames())));
        } else {
            G->SetEditKeyValue(Null());
        }
    } else if (Bar->GetBarType() == ctKeyPickList) {
        const int V = PickListEntryNamed(Bar->LocatePickList(Text()));
        // The key list may be shorter than the pick list; position 5 with only 4 keys gives Null.
        G->SetEditKeyValue(V >= 0 && V < Bar->KeyList()->Count() ? Variant(Bar->KeyList()->Get(V)) : Null());
    }
}

// Locates T in the list field (partially; again without regard to case when the column allows)
// and takes the row's text, with the completion selected, and key (of rows showing that text alike,
// the record's own); an unknown text is taken as it is with no key, unless the column is limited
// to its list: then it is refused with a beep.
void TDBAxisGridInplaceEdit::TakeFromLookupList(TDataSet* List, const String& T) {
    TAxisBarKx* Bar = CurrentAxisBar();
    TCustomDBAxisGridKx* G = InplaceEditGridOf();
    const String ListField = Bar->GetDropDownBoxListField();
    bool Found = List->Locate(ListField, Variant(T), TLocateOptions{TLocateOption::loPartialKey});
    if (!Found && Bar->CaseInsensitiveTextSearch()) {
        Found = List->Locate(ListField, Variant(T),
                             TLocateOptions{TLocateOption::loPartialKey, TLocateOption::loCaseInsensitive});
    }
    // Refused before EnterEditState, so an unknown text does not put the record into edit state.
    if (!Found && Bar->LimitTextToListValues()) {
        MessageBeep(0);
        return;
    }
    Variant Key = Null();
    String Shown = T;
    if (Found) {
        Shown = List->FieldByName(ListField)->Text();
        // A data list column has no separate key: the list field's own value serves as one.
        Key = Bar->GetBarType() == ctDataList
                  ? List->FieldByName(ListField)->Value()
                  : ListKeyNamedBy(Shown, List->FieldValues(Bar->LookupParams()->LookupKeyFieldNames()));
    }
    if (!EnterEditState()) {
        return;
    }
    // The text, the key and the list's key change together between Begin and End. Held has to be
    // handed back, so no return may come between the two calls.
    TDataSet* Held = BeginListFilterChange();
    if (Found) {
        SetTextSelectingCompletion(Shown, static_cast<int>(T.size()));
    } else {
        SetText(T);
        Deselect();
    }
    G->SetEditKeyValue(Key);
    G->SetEditText(Text());
    if (IPopupDataListKx* DataList = DataListIntf()) {
        DataList->SetKeyValue(Key);
    }
    EndListFilterChange(Held);
}

// Text is both input and answer: cleared, it means the character was dealt with here, and
// LocateCharKey then drops the key; left as it is, the edit control handles the character itself.
void TDBAxisGridInplaceEdit::LocateListText(String& Text) {
    if (Text.empty() || IsControlCharText(Text)) {
        return;
    }
    TAxisBarKx* Bar = CurrentAxisBar();
    TCustomDBAxisGridKx* G = InplaceEditGridOf();
    if (Bar == nullptr) {
        return;
    }
    const bool Backspace = Text.size() == 1 && Text[0] == VK_BACK;
    // Only what stands before the selection counts as typed, so a selected completion drops out:
    // "Ne" with "therlands" selected, plus "w", is looked up as "New".
    const String Prefix = this->Text().substr(0, std::min<size_t>(SelStart(), this->Text().size()));
    const TAxisBarKxType Type = Bar->GetBarType();
    TDataSet* List = IsLookupStyle(FEditStyle) ? Bar->ColumnLookupListDataSet() : nullptr;
    if (List != nullptr && G->CanEditCurrentCell() && G->AllowsDataUpdate()) {
        if (Backspace) {
            if (FListVisible && AutoFilteredListDataSet() != nullptr) {
                // The open list is narrowed to the part before the caret, the same prefix that
                // typing searches with.
                ApplyListTextFilter(Prefix);
            }
            if (IsListBar(Type)) {
                Text.clear();
            }
            return;
        }
        const String T = Prefix + Text;
        // Cleared before the lookup, so a refused character is consumed too and does not reach the
        // text.
        Text.clear();
        TakeFromLookupList(List, T);
        return;
    }
    if ((Type != ctPickList && Type != ctKeyPickList) || !G->CanEditCurrentCell()) {
        return;
    }
    if (Backspace) {
        // KeyDown has its own handling of Backspace for these columns, moving the caret or
        // deleting; the character that follows would delete once more.
        if (Bar->LimitTextToListValues() || Type == ctKeyPickList) {
            Text.clear();
        }
        return;
    }
    const String T = Prefix + Text;
    // The second argument lets the beginning of an entry match, as a completion needs;
    // UpdateEditKeyFromText leaves it out and matches finished texts.
    const int V = PickListEntryNamed(Bar->LocatePickList(T, true));
    if (V < 0) {
        if (Bar->LimitTextToListValues()) {
            MessageBeep(0);
            Text.clear();
            return;
        }
        if (!EnterEditState()) {
            return;
        }
        SetText(T);
        Deselect();
        // A text outside the list has no key, and the list's selection is removed with it so that
        // the two agree.
        G->SetEditKeyValue(Null());
        G->SetEditText(T);
        SelectPickListItem(-1);
        Text.clear();
        return;
    }
    Text.clear();
    EnterEditState();
    SetTextSelectingCompletion(Bar->PickList()->Get(V), static_cast<int>(T.size()));
    G->SetEditText(this->Text());
    if (Bar->HasKeyList()) {
        G->SetEditKeyValue(V < Bar->KeyList()->Count() ? Variant(Bar->KeyList()->Get(V)) : Null());
    }
    SelectPickListItem(V);
}

// A high surrogate waits for its low half in the queue, so the pair is located as one character.
void TDBAxisGridInplaceEdit::LocateCharKey(Char& Key) {
    FCharKeyStr = String(1, Key);
    bool Paired = false;
    TMsg Next;
    // The low half is only looked at here. It is taken off the queue once the pair has been
    // consumed; otherwise it arrives as a message of its own and the edit control receives both
    // halves.
    if (IsHighSurrogate(Key) && PeekMessage(Next, Handle(), WM_CHAR, WM_CHAR, PM_NOREMOVE) &&
        IsLowSurrogate(static_cast<Char>(Next.WParam))) {
        FCharKeyStr += static_cast<Char>(Next.WParam);
        Paired = true;
    }
    LocateListText(FCharKeyStr);
    if (FCharKeyStr.empty()) {
        Key = 0;
        if (Paired) {
            PeekMessage(Next, Handle(), WM_CHAR, WM_CHAR, PM_REMOVE);
        }
    }
}

void TDBAxisGridInplaceEdit::KeyPress(Char& Key) {
    TAxisBarKx* Bar = CurrentAxisBar();
    // Comma and point both become the locale's decimal separator, so either key works in a number
    // cell.
    if (Bar != nullptr && dynamic_cast<TNumericField*>(Bar->Field()) != nullptr && (Key == u',' || Key == u'.')) {
        Key = FormatSettings().DecimalSeparator;
    }
    LocateCharKey(Key);
    // Ctrl+Enter arrives as character 10, a line break, which a single-line cell must not receive.
    if (Key == 10 && !FWordWrap && ReadKeyboardShiftState() == TShiftState{ssCtrl}) {
        Key = 0;
    }
    // The inherited handler may change Key, and DropLowHalfOfRefused needs both the character as
    // typed and what became of it.
    const Char Typed = Key;
    TInplaceEdit::KeyPress(Key);
    DropLowHalfOfRefused(Typed, Key);
    // Backspace in an empty text offers the whole list.
    if (Key == VK_BACK && FMRUList != nullptr && FMRUList->Active() && Visible() && !FDroppedDown && Text().empty()) {
        DropDownMRUList();
    }
}

// The branches run from the most specific to the general, and the first that applies ends the
// call. Key set to 0 marks the key as used; keys with no rule here reach the inherited handler at
// the end.
void TDBAxisGridInplaceEdit::KeyDown(Word& Key, TShiftState Shift) {
    TAxisBarKx* Bar = CurrentAxisBar();
    TCustomDBAxisGridKx* G = InplaceEditGridOf();
    if (Bar == nullptr) {
        TInplaceEdit::KeyDown(Key, Shift);
        return;
    }
    const TAxisBarKxType Type = Bar->GetBarType();
    if (Key == VK_RETURN && Shift == TShiftState{ssCtrl} && (FEditStyle == esEllipsis || FEditStyle == esDropDown)) {
        // The character already queued for this key press is removed first, or it would reach the
        // editor after the button's action.
        RemovePendingMessage(Handle(), WM_CHAR);
        G->DoEditButtonClick();
        Key = 0;
        return;
    }
    const bool KeyBar = Type == ctLookupField || Type == ctKeyPickList;
    // In these columns the text stands for a list entry, so Delete may not simply remove
    // characters. With everything selected it clears text and key; with less it works only if the
    // column has an OnNotInList handler. In other cases the key is swallowed.
    if (Key == VK_DELETE && Shift.Empty() && (KeyBar || (Type == ctPickList && Bar->LimitTextToListValues())) &&
        Bar->CanModify(false)) {
        const int Len = static_cast<int>(Text().size());
        const bool All = SelStart() == 0 && SelLength() == Len;
        if (All && Bar->CanModify(true)) {
            if (IsLookupStyle(FEditStyle)) {
                TDataSet* DS = G->DataLink()->DataSet();
                // A lookup can write several key fields, and all this is checked before the record
                // enters edit state.
                if (FieldsArrayCanModify(FieldsArrayByNames(*DS, G, Bar->LookupParams()->KeyFieldNames())) &&
                    EnterEditState()) {
                    G->SetEditKeyValue(Null());
                    SetText(u"");
                    G->SetEditText(u"");
                    if (IPopupDataListKx* List = DataListIntf()) {
                        List->SetKeyValue(Null());
                    }
                    if (FListVisible) {
                        ClearListTextFilter();
                    }
                }
            } else if (IsPickListStyle(FEditStyle) && Type == ctKeyPickList) {
                SetText(u"");
                G->SetEditText(u"");
                G->SetEditKeyValue(Null());
            }
        } else if (!All && Bar->OnNotInList && Bar->CanModify(true)) {
            const int Start = SelStart();
            SetText(TextWithoutSelection());
            // Setting the text loses the caret, so it is put back where the removed part began.
            SetSelStart(Start);
            UpdateEditKeyFromText();
            SyncListToKey();
        }
        Key = 0;
        return;
    }
    if (Key == VK_BACK && IsListBar(Type)) {
        if (Bar->LimitTextToListValues()) {
            // A limited column may not hold part of an entry, so Backspace moves the caret left
            // and deletes nothing.
            Key = VK_LEFT;
            TInplaceEdit::KeyDown(Key, Shift);
            return;
        }
        // Deletes here and not through WM_CHAR, because the key has to be found again from the
        // shortened text.
        if (KeyBar && Bar->CanModify(true)) {
            G->DataLink()->Edit();
            const String T = Text();
            int Start = std::min<int>(SelStart(), static_cast<int>(T.size()));
            const int Length = std::min<int>(SelLength(), static_cast<int>(T.size()) - Start);
            int From = Start;
            // Removes the selection and also the character before it. With "therlands" selected in
            // "Netherlands", SelStart 2 gives From 1 and leaves "N"; removing only the selection
            // would just bring the text back to what was typed.
            if (From > 0) {
                --From;
                if (From > 0 && IsLowSurrogate(T[From]) && IsHighSurrogate(T[From - 1])) {
                    --From;
                }
            }
            SetText(T.substr(0, From) + T.substr(Start + Length));
            SetSelStart(From);
            UpdateEditKeyFromText();
            SyncListToKey();
            Key = 0;
            return;
        }
        // Other list bars: the character itself deletes (WM_CHAR); the grid sees nothing.
        return;
    }
    if ((Key == VK_UP || Key == VK_DOWN) && FWordWrap && !Shift.Contains(ssAlt)) {
        const int Len = static_cast<int>(Text().size());
        const bool All = SelStart() == 0 && SelLength() == Len && Len > 0;
        // An index of -1 asks for the line of the caret, or of the selection's start.
        const int Line = static_cast<int>(SendMessage(Handle(), EM_LINEFROMCHAR, static_cast<WPARAM>(-1), 0));
        const int Lines = static_cast<int>(SendMessage(Handle(), EM_GETLINECOUNT, 0, 0));
        const bool Edge = Key == VK_UP ? Line == 0 : Line >= Lines - 1;
        if (!G->Options().Contains(goAlwaysShowEditorKx) || !(All || Edge)) {
            TCustomMaskEdit::KeyDown(Key, Shift);
            return;
        }
    }
    const TShortCut Cut = ShortCut(Key, Shift);
    TSpecRowKx* SpecRow = Bar->DropDownSpecRow();
    // The special row's short cut chooses it without opening the list: its first cell gives the
    // text and its Value the key.
    if (Cut != 0 && SpecRow != nullptr && SpecRow->Visible() && IsLookupStyle(FEditStyle) &&
        SpecRow->ShortCut() == Cut && Bar->CanModify(false)) {
        if (Bar->CanModify(true)) {
            SetText(SpecRow->GetCellText(0));
            G->SetEditText(Text());
            G->SetEditKeyValue(SpecRow->Value());
            if (IPopupDataListKx* List = DataListIntf()) {
                List->SetKeyValue(SpecRow->Value());
            }
            SelectAll();
        }
        // Consumed: the key's own effect on the text would undo the choice.
        Key = 0;
        return;
    }
    for (int I = 0; I < Bar->EditButtons()->Count(); ++I) {
        TEditButtonKx* Button = Bar->EditButtons()->Items(I);
        // A button with no short cut has 0, which must not match a key that forms none.
        if (Button->ShortCut() != Cut || Cut == 0) {
            continue;
        }
        // The click goes through the button's control on screen; if the button has none, the
        // search goes on and the key may still reach the inherited handler.
        for (const TEditButtonControlLineRec& Rec : ButtonsBox()->BtnCtlList()) {
            if (Rec.EditButton == Button && Rec.EditButtonControl != nullptr) {
                bool AutoRepeat = false;
                Rec.EditButtonControl->EditButtonDown(0, AutoRepeat);
                Rec.EditButtonControl->Click();
                Key = 0;
                return;
            }
        }
    }
    TInplaceEdit::KeyDown(Key, Shift);
}

// A list column's text is no value of its field (its key is).
bool TDBAxisGridInplaceEdit::HoldsValue(const String& Value) {
    TAxisBarKx* Bar = CurrentAxisBar();
    return Bar == nullptr || Bar->HasKeyList() || FieldHoldsMaskedTextKx(Bar->Field(), Value);
}

// The window dropped a character typed past the field's size: the user must hear it, as in an edit box.
void TDBAxisGridInplaceEdit::CNCommand(TMessage& Message) {
    if (Message.WParamHi() == EN_MAXTEXT) {
        MessageBeep(0);
    }
    TInplaceEdit::CNCommand(Message);
}

// ---- clipboard

void TDBAxisGridInplaceEdit::PasteIntoListColumn(const String& Clip) {
    // Replaces the selection with the pasted text and looks up the whole result, unlike typing,
    // which drops what follows the caret: "X" pasted over "cd" in "abcdef" is looked up as
    // "abXef".
    TAxisBarKx* Bar = CurrentAxisBar();
    TCustomDBAxisGridKx* G = InplaceEditGridOf();
    const String Current = Text();
    const size_t Start = std::min<size_t>(SelStart(), Current.size());
    const size_t End = std::min(Current.size(), Start + static_cast<size_t>(SelLength()));
    const String T = Current.substr(0, Start) + Clip + Current.substr(End);
    const TAxisBarKxType Type = Bar->GetBarType();
    TDataSet* List = Bar->ColumnLookupListDataSet();
    if ((Type == ctLookupField || Type == ctDataList) && List != nullptr) {
        TakeFromLookupList(List, T);
        return;
    }
    const int V = G->CanEditCurrentCell() ? PickListEntryNamed(Bar->LocatePickList(T, true)) : -1;
    // A limited list refuses the paste as a whole, before text, key or edit state change.
    if (V < 0 && Bar->LimitTextToListValues()) {
        MessageBeep(0);
        return;
    }
    EnterEditState();
    if (V >= 0) {
        SetTextSelectingCompletion(Bar->PickList()->Get(V), static_cast<int>(T.size()));
    } else {
        SetText(T);
        Deselect();
    }
    G->SetEditText(Text());
    // Pasted text outside the list gets a Null key, as typed text does.
    if (Bar->HasKeyList()) {
        G->SetEditKeyValue(V >= 0 && V < Bar->KeyList()->Count() ? Variant(Bar->KeyList()->Get(V)) : Null());
    }
    SelectPickListItem(V);
}

// All tests that can refuse the paste come before EnterEditState, so a refused paste leaves the
// record's state and the cell's text unchanged.
void TDBAxisGridInplaceEdit::WMPaste(TMessage& Message) {
    TAxisBarKx* Bar = CurrentAxisBar();
    TCustomDBAxisGridKx* G = InplaceEditGridOf();
    if (Bar == nullptr) {
        TInplaceEdit::WMPaste(Message);
        return;
    }
    // A cell that takes no text (read-only, or a field no text is written to) says so, as it does
    // to a typed key.
    if (ReadOnly() || !G->AllowsDataUpdate() || !Bar->CanModify(false)) {
        MessageBeep(0);
        return;
    }
    const TAxisBarKxType Type = Bar->GetBarType();
    const bool Limited = (Type == ctPickList || Type == ctDataList) && Bar->LimitTextToListValues();
    TClipboard* Clip = Clipboard();
    // Free text is pasted here; columns whose text must name a key or a list entry go to
    // PasteIntoListColumn instead.
    if (Type != ctLookupField && Type != ctKeyPickList && !Limited) {
        const bool HasText = Clip->HasFormat(CF_TEXT) || Clip->HasFormat(CF_OEMTEXT) || Clip->HasFormat(CF_UNICODETEXT);
        // Refused before the editor may modify, which puts the record in edit state.
        String P;
        // A number cell reads the lines itself: joined, two numbers would read as one.
        const bool Number = dynamic_cast<TNumericField*>(Bar->Field()) != nullptr;
        if (HasText && !Bar->GetPastedEditText(Number ? Clip->AsText() : ClipboardPasteText(), P)) {
            MessageBeep(0);
            return;
        }
        const String Current = Text();
        const int SelLen = SelLength();
        // A mask bounds the text by its places and asks the field whether it holds the result.
        if (HasText && (IsMasked() ? !TakesPaste(P)
                                   : !PasteFits(static_cast<int>(Current.size()), SelLen, static_cast<int>(P.size()),
                                                MaxLength()))) {
            MessageBeep(0);
            return;
        }
        // A clipboard with no text (a picture alone, nothing) would paste an empty text over the
        // selection: the cell's value would go.
        if (!HasText) {
            MessageBeep(0);
            return;
        }
        if (!EditCanModify()) {
            TInplaceEdit::WMPaste(Message);
            return;
        }
        if (!EnterEditState()) {
            return;
        }
        // With a mask the characters have to be fitted into its places, so the plain joining below
        // does not apply.
        if (IsMasked()) {
            PasteText(P);
        } else {
            const size_t Start = std::min<size_t>(SelStart(), Current.size());
            const size_t End = std::min(Current.size(), Start + static_cast<size_t>(SelLen));
            SetText(Current.substr(0, Start) + P + Current.substr(End));
            // The caret goes behind the pasted part: 3 characters pasted at position 2 leave it at
            // 5.
            SetSelStart(static_cast<int>(Start + P.size()));
        }
        G->SetEditText(Text());
        // Brings the caret into view after a paste longer than the cell shows.
        SendMessage(Handle(), EM_SCROLLCARET, 0, 0);
        return;
    }
    if (!Clip->HasFormat(CF_TEXT) && !Clip->HasFormat(CF_UNICODETEXT)) {
        MessageBeep(0);
        return;
    }
    PasteIntoListColumn(ClipboardPasteText());
}

// As the bar's own paste takes the text.
String TDBAxisGridInplaceEdit::ClipboardPasteText() {
    const String Text = Clipboard()->AsText();
    if (TAxisBarKx* Bar = CurrentAxisBar()) {
        return Bar->PastedCellText(Text, FWordWrap);
    }
    // Without a column the same choice is made here: a wrapped cell keeps its lines, a single-line
    // one has them joined.
    return FWordWrap ? UnifyLineBreaks(Text) : FlattenLineBreaks(Text);
}

void TDBAxisGridInplaceEdit::WMCut(TMessage& Message) {
    TAxisBarKx* Bar = CurrentAxisBar();
    // Cutting part of an entry would leave a text the list does not hold, so a limited column
    // allows only a cut of the whole text. A refused cut returns before the clipboard is touched.
    if (Bar != nullptr && Bar->LimitTextToListValues() &&
        !(SelStart() == 0 && SelLength() == static_cast<int>(Text().size()))) {
        return;
    }
    TInplaceEdit::WMCut(Message);
}

void TDBAxisGridInplaceEdit::WMClear(TMessage& Message) {
    TAxisBarKx* Bar = CurrentAxisBar();
    // The same rule as for cutting: the whole text or nothing.
    if (Bar != nullptr && Bar->LimitTextToListValues() &&
        !(SelStart() == 0 && SelLength() == static_cast<int>(Text().size()))) {
        return;
    }
    TInplaceEdit::WMClear(Message);
}

} // namespace kx
