// DBComboBoxKx.cpp: the combo box's item modes, typed search and its drop-down list.
#include "editors/DBComboBoxKx.h"

#include "editors/DBCtrlsKx.h"
#include "editors/DBEditKxInternal.h"
#include "editors/EditButtonsBoxKx.h"
#include "editors/EditImageKx.h"
#include "editors/FieldDataLinkKx.h"
#include "editors/FieldTextKx.h"

#include "gridbase/CustomListboxKx.h"
#include "gridbase/EditButtonsKx.h"
#include "gridbase/KxLibVCL.h"
#include "gridbase/ToolCtrlsKx.h"
#include "gridbase/TreeElementKx.h"
#include "gridbase/ValueRoutinesKx.h"
#include "platform/classes/Strings.h"
#include "platform/db/DBConsts.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/ImageList.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WinApi.h"

#include <algorithm>

namespace kx {

// --- TDropDownBoxKx ---

const TClassRef& TDropDownBoxKx::StaticClass() {
    // The reference is a function static, built on the first call and shared afterwards; it names
    // the base class's reference as its parent.
    static const TClassRef Ref = MakeClassRef<TDropDownBoxKx>(u"TDropDownBoxKx", &TPersistent::StaticClass());
    return Ref;
}

// Another drop-down box gives its settings field by field, with no setter run; a source of a
// different type is left to TPersistent.
void TDropDownBoxKx::Assign(const TPersistent* Source) {
    if (const auto* Box = dynamic_cast<const TDropDownBoxKx*>(Source)) {
        FAlign = Box->FAlign;
        FAutoDrop = Box->FAutoDrop;
        FRows = Box->FRows;
        FSizable = Box->FSizable;
        FWidth = Box->FWidth;
        return;
    }
    TPersistent::Assign(Source);
}

// --- TCustomDBComboBoxKx ---

const TClassRef& TCustomDBComboBoxKx::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TCustomDBComboBoxKx>(u"TCustomDBComboBoxKx", &TCustomDBEditKx::StaticClass());
    return Ref;
}

TCustomDBComboBoxKx::TCustomDBComboBoxKx() = default;
TCustomDBComboBoxKx::~TCustomDBComboBoxKx() = default;

// The lists get their change handlers only once they exist. Items compare without regard to case
// and keys with it, so IndexOf on keys tells "a" from "A". Overrides that can run while the lists
// do not exist test the list pointers first.
void TCustomDBComboBoxKx::Create(TComponent* AOwner) {
    TCustomDBEditKx::Create(AOwner);
    FItems.reset(New<TStringList>());
    FItems->SetCaseSensitive(false);
    FItems->OnChange = TNotifyEvent(this, &TCustomDBComboBoxKx::ItemsChanged);
    FKeyItems.reset(New<TStringList>());
    FKeyItems->SetCaseSensitive(true);
    FKeyItems->OnChange = TNotifyEvent(this, &TCustomDBComboBoxKx::KeyItemsChanged);
    FDropDownBox.reset(New<TDropDownBoxKx>());
    FVarValue = Null();
    ButtonsBox()->OnMouseMove = TMouseMoveEvent(this, &TCustomDBComboBoxKx::ButtonMouseMove);
    RefreshEditButtons();
}

void TCustomDBComboBoxKx::Destroy() {
    FDropDownBox.reset();
    FKeyItems.reset();
    FItems.reset();
    TCustomDBEditKx::Destroy();
}

TEditButtonKx* TCustomDBComboBoxKx::NewEditButton() {
    return New<TVisibleEditButtonKx>(static_cast<TWinControl*>(this));
}

TStrings* TCustomDBComboBoxKx::Items() const {
    return FItems.get();
}

// The strings are copied into the box's own list, whose OnChange then runs ItemsChanged; the
// caller keeps its list.
void TCustomDBComboBoxKx::SetItems(const TStrings* Value) {
    FItems->Assign(Value);
}

TStrings* TCustomDBComboBoxKx::KeyItems() const {
    return FKeyItems.get();
}

void TCustomDBComboBoxKx::SetKeyItems(const TStrings* Value) {
    FKeyItems->Assign(Value);
}

// Works out how many items can be chosen and whether the value is a key. With keys, item and key
// pair up by index, so 5 items with 3 keys give FItemsCount 3 and items 3 and 4 cannot be chosen.
void TCustomDBComboBoxKx::Recount() {
    FItemsCount = FItems->Count();
    FKeyBased = FKeyItems->Count() > 0;
    if (FKeyBased) {
        FItemsCount = std::min(FItemsCount, FKeyItems->Count());
        // The inherited method is called directly because the box's own PutEditText ignores a text
        // that is not an item, which an empty text usually is not.
        TCustomDBEditKx::PutEditText(String());
    }
    UpdateReadOnlyState();
}

void TCustomDBComboBoxKx::ItemsChanged(TObject*) {
    Recount();
    SyncItemIndexFromText();
    ResetFieldMaxLength();
}

// Recount runs first, since the later steps read FKeyBased, and it empties the text in key mode.
// LoadFieldValue then looks the value up again among the new keys and puts the matching item back.
void TCustomDBComboBoxKx::KeyItemsChanged(TObject*) {
    Recount();
    SyncItemIndexFromText();
    ResetFieldMaxLength();
    LoadFieldValue();
}

// The flag steers both FindItem's second pass and every IndexOf on the items, so the list's own
// case setting has to change with it.
void TCustomDBComboBoxKx::SetCaseInsensitiveTextSearch(bool Value) {
    if (Value == FCaseInsensitiveTextSearch) {
        return;
    }
    FCaseInsensitiveTextSearch = Value;
    FItems->SetCaseSensitive(!Value);
}

// With keys the box is limited to its items unless an OnNotInList handler is there to deal with
// other texts. The key list is tested because this can be asked while it does not exist.
bool TCustomDBComboBoxKx::DefaultLimitTextToListValues() const {
    return FKeyItems && FKeyItems->Count() > 0 && !OnNotInList;
}

bool TCustomDBComboBoxKx::LimitTextToListValues() const {
    return FLimitTextToListValuesStored ? FLimitTextToListValues : DefaultLimitTextToListValues();
}

// The first assignment counts even when it equals the current value: from then on the explicit
// setting holds, whatever happens to the keys or the handler.
void TCustomDBComboBoxKx::SetLimitTextToListValues(bool Value) {
    if (FLimitTextToListValuesStored && Value == FLimitTextToListValues) {
        return;
    }
    FLimitTextToListValuesStored = true;
    FLimitTextToListValues = Value;
    UpdateReadOnlyState();
}

// Switching in either direction resets the explicit value to the current default, so turning
// storage on does not change the behaviour by itself.
void TCustomDBComboBoxKx::SetLimitTextToListValuesStored(bool Value) {
    if (Value == FLimitTextToListValuesStored) {
        return;
    }
    FLimitTextToListValuesStored = Value;
    FLimitTextToListValues = DefaultLimitTextToListValues();
    UpdateReadOnlyState();
}

// The way in for code: the dataset goes into edit state, the item is chosen and the data written
// at once. At design time a bound box ignores the call. If any step throws, the link is reset and
// the caller still gets the exception.
void TCustomDBComboBoxKx::SetItemIndex(int Value) {
    if (ComponentState().Contains(csDesigning) && !DataIndependent()) {
        return;
    }
    try {
        if (!DataIndependent() && DataSource() && DataSource()->DataSet()) {
            DataSource()->DataSet()->Edit();
        }
        ChangeItemIndex(Value);
        UpdateData();
    } catch (...) {
        DataLink()->Reset();
        throw;
    }
}

// With keys the value lives in FVarValue, not in the text, so it is the value that is set to Null.
void TCustomDBComboBoxKx::Clear() {
    if (FKeyBased) {
        SetValue(Null());
        return;
    }
    TCustomDBEditKx::Clear();
}

bool TCustomDBComboBoxKx::CanModifyEdit() {
    return EditCanModify();
}

// The handler is asked only while the list is empty. Strings it adds raise ItemsChanged, so
// FItemsCount is up to date when this returns; if it adds none, it is asked again next time.
void TCustomDBComboBoxKx::RequestItemsList() {
    if (FItems->Count() == 0 && OnGetItemsList) {
        OnGetItemsList(this);
    }
}

// Chooses an item for the box without writing the field. Any index outside 0 to FItemsCount - 1
// means no item and gives index -1, a Null value and an empty text. An unchanged index returns at
// once and leaves the text alone.
void TCustomDBComboBoxKx::ChangeItemIndex(int Index) {
    if (Index == FItemIndex) {
        return;
    }
    RequestItemsList();
    // The check comes after the list request, which can change FItemsCount, and before any
    // assignment, so a refused item leaves index, value and text as they were.
    if (Index >= 0 && Index < FItemsCount) {
        CheckItemFitsField(Index);
    }
    if (Index < 0 || Index >= FItemsCount) {
        FItemIndex = -1;
        FVarValue = Null();
    } else {
        FItemIndex = Index;
        if (FKeyBased) {
            FVarValue = Variant(FKeyItems->Get(Index));
        }
    }
    UpdateImageIndex();
    SyncListItemIndex();
    // Change looks the index up again from the text and finds the first match. With items A, B, A
    // and index 2 chosen, that lookup would give 0; putting Kept back restores 2.
    const int Kept = FItemIndex;
    TCustomDBEditKx::PutEditText(Kept >= 0 ? FItems->Get(Kept) : String());
    FItemIndex = Kept; // an item listed twice keeps the one chosen
}

// What a chosen item writes must be stored as given: an item too long for its string field is
// refused with the field's size error, one the field would change with the link's beep, before the
// box shows it.
void TCustomDBComboBoxKx::CheckItemFitsField(int Index) const {
    const TField* F = Field();
    if (DataIndependent() || !F) {
        return;
    }
    // With keys the field receives the key, so only the key has to fit. In a field of size 2, item
    // "Germany" with key "DE" passes, while without keys its 7 characters are refused.
    const String Written = FKeyBased ? FKeyItems->Get(Index) : FItems->Get(Index);
    if (IsStringFieldKx(F) && F->Size() > 0 && static_cast<int>(Written.size()) > F->Size()) {
        DatabaseErrorFmt(dbconsts::SFieldSizeError, {F->DisplayName(), F->Size()});
    }
    CheckFieldStoresTextKx(F, Written);
}

// Takes the index from the shown text: the first equal item, or -1. It does not touch FVarValue,
// so in key mode the value can stay while the index changes.
void TCustomDBComboBoxKx::SyncItemIndexFromText() {
    if (!FItems) {
        return;
    }
    FItemIndex = FItems->IndexOf(Text());
    SyncListItemIndex();
    UpdateImageIndex();
}

// A closed list is left alone; DropDown sets its index when it opens.
void TCustomDBComboBoxKx::SyncListItemIndex() {
    if (FPopupListbox && FListVisible) {
        FPopupListbox->SetItemIndex(FItemIndex);
    }
}

// The text is first looked for as given, and only after a miss, if the flag allows it, without
// regard to case. An item found in the first pass therefore wins over an earlier one that differs
// only in case.
int TCustomDBComboBoxKx::FindItem(const String& Text, bool Partial) const {
    TLocateOptions Options;
    if (Partial) {
        Options.Include(loPartialKey);
    }
    const int Found = FindInStrings(*FItems, Text, Options);
    if (Found >= 0 || !FCaseInsensitiveTextSearch) {
        return Found;
    }
    Options.Include(loCaseInsensitive);
    return FindInStrings(*FItems, Text, Options);
}

// The result tells whether the index changed, not whether an item was found: finding the current
// item again returns false.
bool TCustomDBComboBoxKx::LocateItemText(const String& Text, bool Partial) {
    if (!CanModifyEdit()) {
        return false;
    }
    const int Old = FItemIndex;
    try {
        const int Found = FindItem(Text, Partial);
        if (Found < 0) {
            if (!LimitTextToListValues()) {
                // Change has normally set the index to -1 already for a text that is no item, so
                // this call returns at once and the free text stays.
                ChangeItemIndex(-1);
            }
        } else {
            ChangeItemIndex(Found);
            const String Item = FItems->Get(Found);
            // ChangeItemIndex does nothing when the found item is already the current one, so the
            // full item text is put here again in place of the typed part.
            TCustomDBEditKx::PutEditText(Item);
            FItemIndex = Found;
            // The selection is anchored at the item's end and runs back to the typed length. For
            // "Ge" and item "Germany" it goes from 7 to 2: "rmany" is selected, and the next
            // character replaces it.
            SendMessage(Handle(), EM_SETSEL, Item.size(), Text.size());
        }
        return FItemIndex != Old;
    } catch (...) {
        // ChangeItemIndex throws for an item the field cannot take. The old item is put back, and
        // a second refusal is dropped too, so typing ends with false and not with an exception.
        try {
            ChangeItemIndex(Old);
        } catch (...) {
        }
        return false;
    }
}

// Typed has three forms: a backspace character shortens the prefix, an empty text completes what
// is there, and anything else is added to the prefix before the selection.
void TCustomDBComboBoxKx::ApplyTypedText(const String& Typed) {
    if (!(DataIndependent() || Field()) || !CanModifyEdit()) {
        return;
    }
    const int Length = static_cast<int>(Text().size());
    if (Typed == u"\b") {
        // Backspace shortens the typed prefix by one: the selected remainder grows to the left.
        const int Selected = std::min(SelLength(), Length);
        // In "Germany" with "many" selected, Length is 7 and Selected 4, so From is 2 and the
        // prefix shrinks from "Ger" to "Ge". With the whole text selected From is 6. An empty text
        // gives -1, which is raised to 0. Only the selection moves; text and index stay.
        const int From = Selected >= Length ? Length - 1 : Length - (Selected + 1);
        SendMessage(Handle(), EM_SETSEL, Length, std::max(0, From));
        return;
    }
    // The text before the selection is the prefix typed so far: "Ge" plus "r" searches for "Ger".
    // It is read before the list request, because filling the lists in key mode empties the text
    // through Recount.
    const String Search = Text().substr(0, std::min(SelStart(), Length)) + Typed;
    RequestItemsList();
    if (Search.empty()) {
        return;
    }
    // Limited to its items, the box refuses what none starts with: the text stays as it was.
    if (!Typed.empty() && LimitTextToListValues() && FindItem(Search, true) < 0) {
        MessageBeep(0);
        return;
    }
    LocateItemText(Search, true);
}

// --- values and the field ---

TAlignment TCustomDBComboBoxKx::FieldAlignment() const {
    // The field's alignment suits its own value, but with keys the box shows an item's text
    // instead.
    return FKeyBased ? taLeftJustify : TCustomDBEditKx::FieldAlignment();
}

Variant TCustomDBComboBoxKx::TextAsVariant() const {
    return FKeyBased ? FVarValue : TCustomDBEditKx::TextAsVariant();
}

// With keys the characters search the item texts and do not make up the field's value, so a
// numeric field's box must still accept letters.
bool TCustomDBComboBoxKx::AcceptsChar(Char Key) const {
    return FKeyBased || TCustomDBEditKx::AcceptsChar(Key);
}

// A box without a limit keeps none. With keys the limit is lifted, since the field's size applies
// to the key and not to the item text shown.
void TCustomDBComboBoxKx::ResetFieldMaxLength() {
    if (MaxLength() <= 0) {
        return;
    }
    if (FKeyBased) {
        SetMaxLength(0);
        return;
    }
    TCustomDBEditKx::ResetFieldMaxLength();
}

// Limited to list values the window never takes typing itself: the box searches instead.
void TCustomDBComboBoxKx::UpdateReadOnlyState() {
    // Only the window is made read-only, past the box's own SetReadOnly. Key, wheel and list code
    // can still test ReadOnly() to learn whether the user may change the value.
    if (FItems && LimitTextToListValues()) {
        TCustomMaskEdit::SetReadOnly(true);
        return;
    }
    TCustomDBEditKx::UpdateReadOnlyState();
}

void TCustomDBComboBoxKx::LoadFieldValue() {
    if (!FKeyBased) {
        TCustomDBEditKx::LoadFieldValue();
        return;
    }
    // The value comes from the OnGetFieldData handler if it reports Handled, else from the field's
    // text, which can be compared with the string keys. A box bound to nothing uses the value kept
    // in the link, and a bound one without a field gets Null.
    Variant Value = Null();
    if (TField* F = Field()) {
        bool Handled = false;
        if (OnGetFieldData) {
            OnGetFieldData(this, Value, Handled);
        }
        if (!Handled) {
            Value = F->IsNull() ? Null() : Variant(F->Text());
        }
    } else if (DataIndependent()) {
        Value = DataLink()->DataIndependentValue;
    }
    ApplyVariantValue(Value);
    UpdateReadOnlyState();
    // Cleared last, since showing the loaded value changes the text and must not count as the
    // user's edit.
    SetModified(false);
}

void TCustomDBComboBoxKx::ApplyVariantValue(const Variant& Value) {
    if (!FKeyBased) {
        TCustomDBEditKx::ApplyVariantValue(Value);
        SyncItemIndexFromText();
        return;
    }
    // The value is kept even if no key matches. With keys "1" and "2", a value of "9" shows an
    // empty text and index -1, but the box still holds "9" and does not lose it.
    FVarValue = Value;
    int Index = -1;
    if (!VarIsNull(Value)) {
        Index = FKeyItems->IndexOf(VarToStrSafe(Value));
    }
    const bool Shown = Index >= 0 && Index < FItemsCount;
    TCustomDBEditKx::PutEditText(Shown ? FItems->Get(Index) : String());
    FItemIndex = Shown ? Index : -1;
    UpdateImageIndex();
    SyncListItemIndex();
}

void TCustomDBComboBoxKx::PutEditText(const String& Text) {
    if (!FKeyBased) {
        TCustomDBEditKx::PutEditText(Text);
        SyncItemIndexFromText();
        return;
    }
    const int Index = FItems->IndexOf(Text);
    // In key mode a text that is no item, or an item without a key, is ignored, and the box keeps
    // its value and text.
    if (Index < 0 || Index >= FItemsCount) {
        return;
    }
    CheckItemFitsField(Index);
    FItemIndex = Index;
    SyncListItemIndex();
    // Item and key are set before the text, so code that runs on the text change already finds the
    // new value.
    FVarValue = Variant(FKeyItems->Get(Index));
    TCustomDBEditKx::PutEditText(Text);
    FItemIndex = Index;
}

void TCustomDBComboBoxKx::PushValueToLink() {
    if (!DataIndependent()) {
        // The link of a bound box takes the value as text, which for a keyed box is the key and
        // not the item shown; Null goes as an empty text.
        const Variant V = Value();
        DataLink()->SetText(VarIsNull(V) ? String() : VarToStrSafe(V));
        return;
    }
    if (FKeyBased) {
        DataLink()->SetValue(Value()); // a Null key stays Null
        return;
    }
    TCustomDBEditKx::PushValueToLink();
}

void TCustomDBComboBoxKx::UpdateData() {
    // The handler runs before the data is written, for an empty text as well when no item is
    // chosen. If it adds the text to the items, ItemsChanged finds the index at once.
    if (OnNotInList && FItemIndex == -1) {
        bool Recheck = false;
        OnNotInList(this, Text(), Recheck);
    }
    TCustomDBEditKx::UpdateData();
}

// The item's own index is the default image index; a handler may replace it before the inherited
// method goes on.
void TCustomDBComboBoxKx::UpdateImageIndex() {
    FDefaultItemIndex = FItemIndex;
    if (OnGetItemImageIndex) {
        OnGetItemImageIndex(this, FItemIndex, FDefaultItemIndex);
    }
    TCustomDBEditKx::UpdateImageIndex();
}

// A copy painted for another data row shows that row's item for its key.
String TCustomDBComboBoxKx::DisplayTextForPaintCopy() const {
    const TField* F = Field();
    if (!FKeyBased || !F || !FControlState.Contains(csPaintCopy) ||
        (ComponentState().Contains(csDesigning) && !DataLink()->Active())) {
        return TCustomDBEditKx::DisplayTextForPaintCopy();
    }
    // The key is read from the field because FVarValue belongs to the box's own row, not to the
    // one being painted.
    const int Index = FKeyItems->IndexOf(F->Text());
    const String Shown = Index >= 0 && Index < FItems->Count() ? FItems->Get(Index) : String();
    // The text is returned for painting without passing through the edit window, so the letter
    // case is applied here.
    switch (CharCase()) {
    case ecUpperCase:
        return AnsiUpperCase(Shown);
    case ecLowerCase:
        return AnsiLowerCase(Shown);
    default:
        return Shown;
    }
}

void TCustomDBComboBoxKx::Change() {
    // Done before the inherited Change so that code it runs sees the index that belongs to the new
    // text.
    SyncItemIndexFromText();
    TCustomDBEditKx::Change();
}

// --- stepping and keys ---

void TCustomDBComboBoxKx::SelectNextValue(bool IsPrior) {
    if (!CanModifyEdit()) {
        return;
    }
    // Steps stop at the ends and do not wrap. With 3 items and none chosen, going back picks 2 and
    // going forward picks 0; from 2, forward changes nothing. In an empty list the index stays -1.
    int Index = FItemIndex;
    if (IsPrior) {
        if (Index > 0) {
            --Index;
        } else if (Index == -1) {
            Index = FItemsCount - 1;
        }
    } else if (Index < FItemsCount - 1) {
        ++Index;
    }
    if (Index != FItemIndex) {
        ChangeItemIndex(Index);
        SelectAll();
    }
}

void TCustomDBComboBoxKx::KeyDown(Word& Key, TShiftState Shift) {
    if (Key == VK_DOWN && Shift == TShiftState{ssAlt}) {
        if (FListVisible) {
            CloseUp(true);
        } else {
            DropDown();
        }
        Key = 0;
        return;
    }
    const bool Limit = LimitTextToListValues();
    // Taken before the read-only window of a limited box refuses the key.
    if (Key == VK_DELETE && Shift.Empty() && Limit && !ReadOnly() && CanModifyEdit() &&
        (DataIndependent() || !Field() || !Field()->Required())) {
        ClearValueByKey();
        Key = 0;
        return;
    }
    TCustomDBEditKx::KeyDown(Key, Shift);
    // A key set to 0 has been used up by the inherited handler and must not step the value as
    // well.
    if (Key == 0) {
        return;
    }
    if ((Key == VK_UP || Key == VK_DOWN) && Shift.Empty() && !ReadOnly() && !FListVisible) {
        // In a word-wrapped box the arrows have to move the caret between lines, so they step the
        // value only when the whole text is selected. An empty text counts as selected.
        const bool WholeSelected = SelLength() >= static_cast<int>(Text().size());
        if ((!WordWrap() || WholeSelected) && CanModifyEdit()) {
            SelectNextValue(Key == VK_UP);
            Key = 0;
        }
    } else if (Key == 'V' && Shift == TShiftState{ssCtrl} && Limit && !ReadOnly()) {
        // The message is sent explicitly so that WMPaste can search for the clipboard text
        // although the window is read-only.
        Perform(WM_PASTE, 0, 0);
        Key = 0;
    }
}

// A key that is not in the list already shows an empty text, so emptying it changes no text and
// the window would report no change: the value's own change must reach the data.
void TCustomDBComboBoxKx::ClearValueByKey() {
    const bool WasNull = VarIsNull(Value());
    ApplyVariantValue(Null());
    if (!WasNull) {
        DataLink()->Modified();
        SetModified(true);
    }
}

void TCustomDBComboBoxKx::KeyPress(Char& Key) {
    // Enter takes the list's item and Escape drops it. The key is cleared so that it does nothing
    // further in the edit.
    if (FListVisible && (Key == u'\r' || Key == 27)) {
        CloseUp(Key == u'\r');
        Key = 0;
        return;
    }
    // Limited to list values, the box searches before the read-only window could refuse the key.
    if (LimitTextToListValues() && !ReadOnly() && (Key == VK_BACK || Key >= 0x20)) {
        // The list opens before the search, so SyncListItemIndex can show the found item in it.
        if (Key >= 0x20 && FDropDownBox->AutoDrop() && !FListVisible) {
            DropDown();
        }
        const String Whole = GetCompleteKeyPress().empty() ? String(1, Key) : GetCompleteKeyPress();
        ApplyTypedText(Key == VK_BACK ? String(u"\b") : Whole);
        Key = 0;
        return;
    }
    TCustomDBEditKx::KeyPress(Key);
    // Key is tested again after the inherited call: one that was refused and set to 0 there does
    // not open the list.
    if (Key >= 0x20 && FDropDownBox->AutoDrop() && !FListVisible) {
        DropDown();
    }
}

void TCustomDBComboBoxKx::WMChar(TMessage& Message) {
    // The inherited handler goes first so that the character is already in the text being
    // completed. A held Ctrl, which GetKeyState reports as a negative value, means a command and
    // not typing.
    TCustomDBEditKx::WMChar(Message);
    const Char Ch = static_cast<Char>(Message.WParam);
    if (!LimitTextToListValues() && Ch != 0 && Ch != u'.' && GetKeyState(VK_CONTROL) >= 0) {
        CompleteFreeText(Ch);
    }
}

// Typing at the end completes to the first item that starts with the text; elsewhere only an
// exact item is taken.
void TCustomDBComboBoxKx::CompleteFreeText(Char Ch) {
    const int Length = static_cast<int>(Text().size());
    const int Caret = SelStart();
    // Backspace is left out, or the completion would put back at once what the user has just
    // deleted.
    if (Caret == Length && SelLength() == 0 && Ch != VK_BACK) {
        ApplyTypedText(String());
        return;
    }
    if (LocateItemText(Text(), false)) {
        SendMessage(Handle(), EM_SETSEL, Text().size(), Caret);
    }
}

void TCustomDBComboBoxKx::WMPaste(TMessage& Message) {
    // An empty text chooses no item: it would clear the box (the edit's own paste says so).
    if (LimitTextToListValues() && !Clipboard()->AsText().empty()) {
        // Pasted text is treated like typed text: it is joined to the prefix before the selection,
        // and a result that no item starts with is refused with a beep.
        ApplyTypedText(Clipboard()->AsText());
        return;
    }
    TCustomDBEditKx::WMPaste(Message);
}

void TCustomDBComboBoxKx::CMWantSpecialKey(TMessage& Message) {
    const Word Key = static_cast<Word>(Message.WParam);
    // Claiming these keys while the list is open keeps a dialog's default and cancel buttons from
    // taking them, so they reach KeyPress and close the list.
    if (FListVisible && (Key == VK_RETURN || Key == VK_ESCAPE)) {
        Message.Result = 1;
        return;
    }
    TCustomDBEditKx::CMWantSpecialKey(Message);
}

// The open list takes its moving keys, with or without Alt, unless a button has the key as its
// short cut (Alt+Down closes the list through the box).
void TCustomDBComboBoxKx::WndProc(TMessage& Message) {
    if (FListVisible && FPopupListbox && (Message.Msg == WM_KEYDOWN || Message.Msg == WM_SYSKEYDOWN)) {
        const Word Key = static_cast<Word>(Message.WParam);
        const bool Ctrl = GetKeyState(VK_CONTROL) < 0;
        // Home and End belong to the list only with Ctrl; without it they go on to the edit and
        // move the caret.
        const bool ListKey = Key == VK_PRIOR || Key == VK_NEXT || Key == VK_UP || Key == VK_DOWN ||
                             (Ctrl && (Key == VK_HOME || Key == VK_END));
        if (ListKey && !EditButtonByShortCut(ShortCut(Key, ReadKeyboardShiftState()))) {
            SendMessage(FPopupListbox->Handle(), Message.Msg, Message.WParam, Message.LParam);
            return;
        }
    }
    TCustomDBEditKx::WndProc(Message);
}

// The open list takes the wheel first.
bool TCustomDBComboBoxKx::DoMouseWheel(TShiftState Shift, int WheelDelta, const TPoint& MousePos) {
    if (FListVisible && FPopupListbox && !FWheelEventInListbox) {
        // The flag stops a loop if the list hands the wheel message back to the box; the guard
        // clears it on every way out, exceptions included.
        FWheelEventInListbox = true;
        TScopeExit Guard([this] { FWheelEventInListbox = false; });
        // The delta travels in the high word. Narrowing it to a Word first keeps a negative delta
        // from filling the bits above: -120 becomes 0xFF88 and is sent as 0xFF880000.
        if (FPopupListbox->Perform(CM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<Word>(WheelDelta)) << 16, 0) != 0) {
            return true;
        }
    }
    return TCustomDBEditKx::DoMouseWheel(Shift, WheelDelta, MousePos);
}

bool TCustomDBComboBoxKx::DoMouseWheelDown(TShiftState Shift, const TPoint& MousePos) {
    if (TCustomDBEditKx::DoMouseWheelDown(Shift, MousePos)) {
        return true;
    }
    // The dataset is put into edit state only after the cheaper tests pass. The wheel counts as
    // handled even when nothing is stepped, so the same turn is not offered further.
    if (Shift.Empty() && !ReadOnly() && DataLink()->Edit()) {
        SelectNextValue(false);
    }
    return true;
}

bool TCustomDBComboBoxKx::DoMouseWheelUp(TShiftState Shift, const TPoint& MousePos) {
    if (TCustomDBEditKx::DoMouseWheelUp(Shift, MousePos)) {
        return true;
    }
    if (Shift.Empty() && !ReadOnly() && DataLink()->Edit()) {
        SelectNextValue(true);
    }
    return true;
}

void TCustomDBComboBoxKx::WMKillFocus(TMessage& Message) {
    TCustomDBEditKx::WMKillFocus(Message);
    // WParam is the window that gets the focus. Moving to the list itself keeps it open; anywhere
    // else closes it without taking its item.
    if (FListVisible && (!FPopupListbox || reinterpret_cast<HWND>(Message.WParam) != FPopupListbox->WindowHandle())) {
        CloseUp(false);
    }
}

// Limited to list values the box acts as a drop-down list: its text takes no mouse button, and a
// right-button release asks for the context menu as the edit window would have.
void TCustomDBComboBoxKx::DefaultHandler(TMessage& Message) {
    if (!IsMouseButtonMessageKx(Message.Msg) || !LimitTextToListValues() || !HandleAllocated()) {
        TCustomDBEditKx::DefaultHandler(Message);
        return;
    }
    if (Message.Msg == WM_RBUTTONUP) {
        const TPoint P = ClientToScreen(MessagePointKx(Message));
        // WM_CONTEXTMENU carries screen coordinates, so the client point of the release is
        // converted first.
        Message.Result = SendMessage(Handle(), WM_CONTEXTMENU, HandleToWParam(Handle()), MakeLParam(P.X, P.Y));
    }
}

// Limited to list values, a press on the text opens the list; the click that ends that press
// leaves it open.
void TCustomDBComboBoxKx::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomDBEditKx::MouseDown(Button, Shift, X, Y);
    // A press on an edit button goes to the button's own control, never here.
    if (Button != mbLeft || Shift.Contains(ssDouble) || !LimitTextToListValues() || FListVisible ||
        !LinkActiveAndEnabled()) {
        return;
    }
    SetFocus();
    // Set before the list opens because the Click that ends this press would otherwise close it.
    // Click clears the flag again, so the next full click on the box does close the list.
    SetNoClickCloseUp(true);
    DropDown();
}

void TCustomDBComboBoxKx::Click() {
    TCustomDBEditKx::Click();
    if (FListVisible && !NoClickCloseUp()) {
        CloseUp(false);
    }
    SetNoClickCloseUp(false);
}

// A press on the box dragged into the open list picks the row it is released on.
void TCustomDBComboBoxKx::MouseMove(TShiftState Shift, int X, int Y) {
    if (FListVisible && PassDragIntoPopupKx(this, TPoint{X, Y}, FPopupListbox)) {
        return;
    }
    TCustomDBEditKx::MouseMove(Shift, X, Y);
}

void TCustomDBComboBoxKx::ButtonMouseMove(TObject* Sender, TShiftState, int X, int Y) {
    // Moves over the edit button arrive at the button's own control, not at the box, so a drag
    // that starts there is passed on from here, with the point relative to that control.
    auto* Control = dynamic_cast<TControl*>(Sender);
    if (FListVisible && Control && Control == GetEditButtonControlByEditButton(EditButton())) {
        PassDragIntoPopupKx(Control, TPoint{X, Y}, FPopupListbox);
    }
}

void TCustomDBComboBoxKx::WMSetCursor(TMessage& Message) {
    if (LimitTextToListValues()) {
        ::kx::SetCursor(crArrow);
        Message.Result = 1;
        return;
    }
    TCustomDBEditKx::WMSetCursor(Message);
}

void TCustomDBComboBoxKx::CMCancelMode(TMessage& Message) {
    TCustomDBEditKx::CMCancelMode(Message);
    const auto* Sender = reinterpret_cast<const TControl*>(Message.LParam);
    if (!FListVisible || Sender == this || Sender == FPopupListbox) {
        return;
    }
    // A click on a child of the box or of the list also counts as inside, hence the walk up the
    // parents. A null sender skips the loop and closes the list.
    for (const TControl* C = Sender; C; C = C->Parent()) {
        if (C == this || C == FPopupListbox) {
            return;
        }
    }
    CloseUp(false);
}

// --- the list ---

void TCustomDBComboBoxKx::DefaultButtonDownAction(TEditButtonKx* Button, TEditButtonControlKx* Control, bool TopButton,
                                                  bool& AutoRepeat, bool& Handled) {
    const TEditButtonStyleKx Style = Button->Style();
    // Up-down buttons step the value, the top one backwards, and the press counts as handled even
    // if the data cannot be edited. Other styles open the list.
    if (Style == ebsUpDownKx || Style == ebsAltUpDownKx) {
        if (!ReadOnly() && DataLink()->Edit()) {
            SelectNextValue(TopButton);
        }
        Handled = true;
        return;
    }
    if (!DroppedDown()) {
        DropDown(Button);
        SetNoClickCloseUp(true);
        Handled = true;
    }
}

void TCustomDBComboBoxKx::DropDown(TEditButtonKx* Button) {
    if (FListVisible) {
        return;
    }
    // Opened by key or by code, the list is tied to the first button with the default action, so
    // that button shows the dropped state.
    if (!Button) {
        Button = GetFirstDefaultActionEditButton();
    }
    SetDroppedDownState(Button, Button ? GetEditButtonControlByEditButton(Button) : nullptr);
    // Raised before the items are read, so a handler can still fill or change them for this
    // opening.
    if (OnDropDown) {
        OnDropDown(this);
    }
    // The list window is created on the first opening and then reused; the box is its owner.
    if (!FPopupListbox) {
        FPopupListbox = New<TPopupListboxKx>(this);
        FPopupListbox->SetVisible(false);
        FPopupListbox->SetCtl3D(true);
        FPopupListbox->OnMouseUp = TMouseEvent(this, &TCustomDBComboBoxKx::ListMouseUp);
        FPopupListbox->OnGetImageIndex = TListGetImageIndexEventKx(this, &TCustomDBComboBoxKx::ListGetImageIndex);
    }
    TPopupListboxKx& List = *FPopupListbox;
    RequestItemsList();
    List.SetInternalResizing(true);
    List.SetColor(ListColor());
    List.SetFont(ListFont());
    TImageList* Images = EditImage()->Images();
    List.SetImageList(Images);
    int RowHeight = List.GetTextHeight();
    // Rows grow to hold an image and one pixel more: with text 13 high and images 16 high, the row
    // height is 17.
    if (Images && EditImage()->UseImageHeight() && RowHeight < Images->Height() + 1) {
        RowHeight = Images->Height() + 1;
    }
    List.SetItemHeight(RowHeight);
    List.SetItems(FItems.get());
    List.HandleNeeded();
    List.SetItemIndex(FItemIndex >= 0 && FItemIndex < List.Count() ? FItemIndex : -1);
    // The list shows no more rows than there are items but at least one: 7 rows set with 3 items
    // gives 3, and an empty list gives 1.
    const int Rows = std::max(1, std::min(FDropDownBox->Rows(), FItems->Count()));
    List.SetRowCount(Rows);
    int Width = FDropDownBox->Width();
    // A width of -1 fits the widest item: text 80 wide with images 16 wide makes 80 + 16 + 9 =
    // 105, plus what the list's frame takes from its client area. Any other value below 1 means
    // the box's width, and the list is not made narrower than the box.
    if (Width == -1) {
        TOwnedPtr<TCanvas> Measure(New<TCanvas>());
        Measure->SetFont(Font());
        int Widest = 0;
        for (int I = 0; I < FItems->Count(); ++I) {
            Widest = std::max(Widest, Measure->TextWidth(FItems->Get(I)));
        }
        Width = Widest + (Images ? Images->Width() + 9 : 5) + (List.Width() - List.ClientWidth());
    } else if (Width < 1) {
        Width = this->Width();
    }
    List.SetWidth(std::max(Width, this->Width()));
    int Align = static_cast<int>(FDropDownBox->Align());
    if (UseRightToLeftAlignment() && Align != static_cast<int>(daCenter)) {
        // For right-to-left layout this swaps the alignments numbered 0 and 1; the centred one is
        // left out above.
        Align = 1 - Align;
    }
    TPoint Pos;
    PlacePopupNearEdit(this, &List, Align, Pos);
    List.SetBounds(Pos.X, Pos.Y, List.Width(), List.Height());
    // The list is raised and shown without being activated, so the box keeps the focus and WndProc
    // can pass the moving keys on.
    SetWindowPos(List.Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
    ShowWindow(List.Handle(), SW_SHOWNOACTIVATE);
    List.SetVisible(true);
    List.SetSizeGripAlwaysShow(FDropDownBox->Sizable());
    // Cleared after the box's own sizing, so that CloseUp stores rows and width only if the user
    // dragged the grip during this opening.
    List.SetSizeGripResized(false);
    List.SetInternalResizing(false);
    FListVisible = true;
}

void TCustomDBComboBoxKx::CloseUp(bool Accept) {
    if (!FListVisible || !FPopupListbox) {
        return;
    }
    TPopupListboxKx& List = *FPopupListbox;
    // A drag still under way, in the list or elsewhere, is ended before the list is hidden.
    if (const HWND Capture = GetCapture()) {
        SendMessage(Capture, WM_CANCELMODE, 0, 0);
    }
    SetWindowPos(List.Handle(), 0, 0, 0, 0, 0,
                 SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_HIDEWINDOW);
    List.SetVisible(false);
    if (List.SizeGripResized()) {
        // The size the user dragged is kept for the next opening; a fixed width then replaces the
        // automatic one.
        FDropDownBox->SetRows(List.RowCount());
        FDropDownBox->SetWidth(List.Width());
    }
    // Cleared before any handler runs, so a nested CloseUp, for example from a focus change,
    // returns at once.
    FListVisible = false;
    TCustomDBEditKx::CloseUp(Accept);
    if (OnClosingUp) {
        OnClosingUp(this, Accept);
    }
    // OnClosingUp has run by now with the old value still in place, and OnCloseUp follows once the
    // new one is set. If the link cannot edit, the list closes and the value stays.
    if (Accept && !ReadOnly() && DataLink()->Edit()) {
        try {
            ChangeItemIndex(List.ItemIndex());
        } catch (...) {
            ClearDroppedDownState(); // a refused item leaves the list closed and the button up
            throw;
        }
        if (BoxFocused()) {
            SelectAll();
        }
    }
    ClearDroppedDownState();
    if (OnCloseUp) {
        OnCloseUp(this, Accept);
    }
}

void TCustomDBComboBoxKx::ListGetImageIndex(TObject*, int ItemIndex, int& ImageIndex) {
    // Follows the same rule as UpdateImageIndex, so a row in the list and the closed box ask for
    // their images in the same way.
    ImageIndex = ItemIndex;
    if (OnGetItemImageIndex) {
        OnGetItemImageIndex(this, ItemIndex, ImageIndex);
    }
}

void TCustomDBComboBoxKx::ListMouseUp(TObject*, TMouseButton Button, TShiftState, int X, int Y) {
    if (Button != mbLeft || !FPopupListbox || !FPopupListbox->IsMouseUpCloseListbox()) {
        return;
    }
    const TRect Client = FPopupListbox->ClientRect();
    // A release outside the client area closes the list without choosing. Right and bottom edges
    // are exclusive: in a client area 100 wide, X = 99 accepts and X = 100 cancels.
    CloseUp(X >= Client.Left && X < Client.Right && Y >= Client.Top && Y < Client.Bottom);
}

// --- TDBComboBoxKx ---

const TClassRef& TDBComboBoxKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TDBComboBoxKx>(u"TDBComboBoxKx", &TCustomDBComboBoxKx::StaticClass());
    return Ref;
}

} // namespace kx
