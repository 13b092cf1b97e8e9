// DBCtrls.cpp: the field data link and the plain data-aware controls.
#include "platform/ui/DBCtrls.h"

#include "platform/db/DBConsts.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/FieldWriteHook.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/SysUtils.h"

namespace kx {

namespace {

// Whether Text is one of the ";"-separated values (case ignored).
bool ValueMatch(const String& Values, const String& Text) {
    // An empty part counts as a value. "Yes;Y" is tried as "Yes" (0 to 3) and "Y" (4 to 5), then
    // From is 6 and the loop ends. An empty list is tried once as the empty text, because From may
    // equal the size.
    size_t From = 0;
    while (From <= Values.size()) {
        size_t To = Values.find(u';', From);
        if (To == String::npos) {
            To = Values.size();
        }
        if (AnsiCompareText(Values.substr(From, To - From), Text) == 0) {
            return true;
        }
        From = To + 1;
    }
    return false;
}

// Without a ";" find gives npos and substr returns the whole text. "Yes;Y" gives "Yes".
String FirstValue(const String& Values) {
    return Values.substr(0, Values.find(u';'));
}

// Hands pending edits to the field when the control is left; a refused value keeps the user in
// the control with the text selected, then the error goes on to the error box.
template <class TEditControl> void UpdateOnExit(TEditControl* Control, TFieldDataLink* Link) {
    // UpdateRecord comes first in the callers' exit handling, so the rethrown error also skips
    // their DoExit.
    try {
        Link->UpdateRecord();
    } catch (...) {
        Control->SelectAll();
        Control->SetFocus();
        throw;
    }
}

} // namespace

// --- TFieldDataLink ---

const TClassRef& TFieldDataLink::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TFieldDataLink>(u"TFieldDataLink", &TDataLink::StaticClass());
    return Ref;
}

void TFieldDataLink::SetFieldName(const String& Value) {
    if (Value == FFieldName) {
        return;
    }
    FFieldName = Value;
    UpdateField();
}

// Needs a bound field, and both the link and the field must allow changes.
bool TFieldDataLink::CanModify() const {
    return !ReadOnly() && FField && FField->CanModify();
}

// The answer is the state kept by SetEditing, not whether an edit was requested, so a caller such
// as TDBCheckBox::Toggle can stop when editing didn't start.
bool TFieldDataLink::Edit() {
    if (CanModify()) {
        TDataLink::Edit();
    }
    return FEditing;
}

void TFieldDataLink::SetEditing(bool Value) {
    if (Value == FEditing) {
        return;
    }
    FEditing = Value;
    // Entering or leaving edit mode starts with no pending change; the flag is cleared before the
    // handler runs so that the handler sees the new state.
    FModified = false;
    if (OnEditingChange) {
        OnEditingChange(this);
    }
}

void TFieldDataLink::SetField(TField* Value) {
    if (Value == FField) {
        return;
    }
    FField = Value;
    // CanModify reads FField, so the field must be assigned before this call. The control's
    // editing state is then settled before RecordChanged loads the new data.
    EditingChanged();
    RecordChanged(nullptr);
}

void TFieldDataLink::UpdateField() {
    if (!Active() || FFieldName.empty()) {
        SetField(nullptr);
        return;
    }
    // Clearing the field first makes SetField see a change even when the lookup finds the same
    // object, so the control is refreshed. It also leaves no old pointer behind if the name isn't
    // found.
    FField = nullptr;
    TField* Found = DataSet()->FindField(FFieldName);
    if (!Found) {
        DatabaseErrorFmt(dbconsts::SFieldNotFound, {FFieldName}, FControl);
    }
    SetField(Found);
}

void TFieldDataLink::ActiveChanged() {
    UpdateField();
    if (OnActiveChange) {
        OnActiveChange(this);
    }
}

// A dataset in edit mode isn't enough: with a read-only link or field the control stays out of
// editing.
void TFieldDataLink::EditingChanged() {
    SetEditing(TDataLink::Editing() && CanModify());
}

void TFieldDataLink::FocusControl(TField*& Field) {
    auto* Control = dynamic_cast<TWinControl*>(FControl);
    if (!Field || Field != FField || !Control || !Control->CanFocus()) {
        return;
    }
    // Field is passed by reference; nulling it marks the request as handled, and a link called
    // later with it returns at the check above.
    Field = nullptr;
    Control->SetFocus();
}

void TFieldDataLink::LayoutChanged() {
    UpdateField();
}

// A null Field means that the whole record may have changed; a change to some other field is
// ignored.
void TFieldDataLink::RecordChanged(TField* Field) {
    if (Field && Field != FField) {
        return;
    }
    if (OnDataChange) {
        OnDataChange(this);
    }
    // Cleared after the handler, because loading text into a control can run its Change, which
    // calls Modified. Clearing first could make a plain load look like a user edit.
    FModified = false;
}

// Does nothing unless the user changed something. If the handler throws, the flag stays set, so
// the value is still pending and the next attempt tries it again.
void TFieldDataLink::UpdateData() {
    if (!FModified) {
        return;
    }
    if (FField && OnUpdateData) {
        OnUpdateData(this);
    }
    FModified = false;
}

// --- TDBEdit ---

const TClassRef& TDBEdit::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TDBEdit>(u"TDBEdit", &TCustomEdit::StaticClass());
    return Ref;
}

TDBEdit::TDBEdit() = default;
TDBEdit::~TDBEdit() = default;

void TDBEdit::Create(TComponent* AOwner) {
    TCustomEdit::Create(AOwner);
    FControlStyle.Include(csReplicatable);
    // The edit starts read-only; EditingChange lifts this once the link is editing.
    TCustomEdit::SetReadOnly(true);
    FDataLink.reset(New<TFieldDataLink>());
    FDataLink->SetControl(this);
    FDataLink->OnDataChange = TNotifyEvent(this, &TDBEdit::DataChange);
    FDataLink->OnEditingChange = TNotifyEvent(this, &TDBEdit::EditingChange);
    FDataLink->OnUpdateData = TNotifyEvent(this, &TDBEdit::UpdateData);
}

void TDBEdit::Destroy() {
    // The link goes before the base class is torn down, so it can't call handlers on a
    // half-destroyed control.
    FDataLink.reset();
    TCustomEdit::Destroy();
}

void TDBEdit::SetDataSource(TDataSource* Value) {
    FDataLink->SetDataSource(Value);
    if (Value) {
        // Asks the source to report its own destruction, which Notification answers by unhooking
        // it.
        Value->FreeNotification(this);
    }
}

void TDBEdit::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomEdit::Notification(AComponent, Operation);
    // The link is tested first because a notification can arrive before Create has made it or
    // after Destroy has dropped it.
    if (Operation == opRemove && FDataLink && AComponent == DataSource()) {
        SetDataSource(nullptr);
    }
}

// Focused, the control shows the text to edit; otherwise the field's display text.
void TDBEdit::DataChange(TObject* Sender) {
    TField* F = FDataLink->Field();
    if (!F) {
        // With no field, the designer shows the control's name and a running program shows
        // nothing.
        SetText(ComponentState().Contains(csDesigning) ? Name() : String());
        return;
    }
    SetAlignment(F->Alignment());
    // A focused control whose field can't be modified still shows the display text.
    SetText(FFocused && FDataLink->CanModify() ? F->Text() : F->DisplayText());
    SetModified(false);
}

void TDBEdit::EditingChange(TObject* Sender) {
    TCustomEdit::SetReadOnly(!FDataLink->Editing());
}

void TDBEdit::UpdateData(TObject* Sender) {
    WriteUserFieldText(FDataLink->Field(), Text());
}

void TDBEdit::SetFocused(bool Value) {
    if (Value == FFocused) {
        return;
    }
    // Set before the link is reset, so that a DataChange run from there picks the text for the new
    // focus state.
    FFocused = Value;
    FDataLink->Reset();
}

void TDBEdit::Change() {
    // The link is told before the base class, so a change handler already finds the edit marked as
    // pending.
    FDataLink->Modified();
    TCustomEdit::Change();
}

void TDBEdit::KeyDown(Word& Key, TShiftState Shift) {
    TCustomEdit::KeyDown(Key, Shift);
    // These keys change the text without passing through KeyPress as characters, so editing is
    // requested here. The base call comes first and takes Key by reference, so a key it clears
    // starts no edit.
    if (Key == VK_DELETE || (Key == VK_INSERT && Shift.Contains(ssShift))) {
        FDataLink->Edit();
    }
}

void TDBEdit::KeyPress(Char& Key) {
    TCustomEdit::KeyPress(Key);
    TField* F = FDataLink->Field();
    // A character the field refuses is swallowed before it can start an edit. Codes below 0x20
    // skip this test, which keeps Backspace working.
    if (Key >= 0x20 && F && !F->IsValidChar(Key)) {
        Key = 0;
        return;
    }
    if (Key == VK_BACK || Key == 22 || Key == 24 || Key >= 0x20) {
        FDataLink->Edit();
    } else if (Key == VK_ESCAPE) {
        // Escape drops the typed text by resetting the link, and zeroing Key ends its handling
        // here.
        FDataLink->Reset();
        SelectAll();
        Key = 0;
    }
}

void TDBEdit::CMEnter(TMessage& Message) {
    SetFocused(true);
    TCustomEdit::CMEnter(Message);
}

void TDBEdit::CMExit(TMessage& Message) {
    // The value is handed over while the control still counts as focused. If it is refused,
    // FFocused stays true and the edit text remains in place.
    UpdateOnExit(this, FDataLink.get());
    SetFocused(false);
    DoExit();
}

void TDBEdit::WMCut(TMessage& Message) {
    // Editing must be requested before the base class acts, since the control is read-only until
    // EditingChange runs. Paste and undo follow the same order.
    FDataLink->Edit();
    TCustomEdit::WMCut(Message);
}

void TDBEdit::WMPaste(TMessage& Message) {
    FDataLink->Edit();
    TCustomEdit::WMPaste(Message);
}

void TDBEdit::WMUndo(TMessage& Message) {
    FDataLink->Edit();
    TCustomEdit::WMUndo(Message);
}

void TDBEdit::Dispatch(TMessage& Message) {
    if (Message.Msg == CM_GETDATALINK) {
        // Lends out the link's pointer; the control still owns it, so the receiver must not free
        // it.
        Message.Result = reinterpret_cast<LRESULT>(FDataLink.get());
        return;
    }
    TCustomEdit::Dispatch(Message);
}

// --- TDBMemo ---

const TClassRef& TDBMemo::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TDBMemo>(u"TDBMemo", &TCustomMemo::StaticClass());
    return Ref;
}

TDBMemo::TDBMemo() = default;
TDBMemo::~TDBMemo() = default;

void TDBMemo::Create(TComponent* AOwner) {
    TCustomMemo::Create(AOwner);
    FControlStyle.Include(csReplicatable);
    // Read-only until the link enters editing, as in TDBEdit.
    TCustomMemo::SetReadOnly(true);
    FDataLink.reset(New<TFieldDataLink>());
    FDataLink->SetControl(this);
    FDataLink->OnDataChange = TNotifyEvent(this, &TDBMemo::DataChange);
    FDataLink->OnEditingChange = TNotifyEvent(this, &TDBMemo::EditingChange);
    FDataLink->OnUpdateData = TNotifyEvent(this, &TDBMemo::UpdateData);
}

void TDBMemo::Destroy() {
    FDataLink.reset();
    TCustomMemo::Destroy();
}

void TDBMemo::SetDataSource(TDataSource* Value) {
    FDataLink->SetDataSource(Value);
    if (Value) {
        Value->FreeNotification(this);
    }
}

void TDBMemo::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomMemo::Notification(AComponent, Operation);
    // Guards against a notification that arrives while no link exists.
    if (Operation == opRemove && FDataLink && AComponent == DataSource()) {
        SetDataSource(nullptr);
    }
}

void TDBMemo::DataChange(TObject* Sender) {
    TField* F = FDataLink->Field();
    if (!F) {
        SetText(ComponentState().Contains(csDesigning) ? Name() : String());
        return;
    }
    // Unlike TDBEdit, the text doesn't depend on focus. Blob fields are read through AsString,
    // others through Text.
    SetText(F->IsBlob() ? F->AsString() : F->Text());
    SetModified(false);
}

void TDBMemo::EditingChange(TObject* Sender) {
    TCustomMemo::SetReadOnly(!FDataLink->Editing());
}

void TDBMemo::UpdateData(TObject* Sender) {
    WriteUserFieldText(FDataLink->Field(), Text());
}

// Marks the edit as pending, without which UpdateData would skip writing the text on exit.
void TDBMemo::Change() {
    FDataLink->Modified();
    TCustomMemo::Change();
}

void TDBMemo::KeyDown(Word& Key, TShiftState Shift) {
    TCustomMemo::KeyDown(Key, Shift);
    if (Key == VK_DELETE || (Key == VK_INSERT && Shift.Contains(ssShift))) {
        FDataLink->Edit();
    }
}

void TDBMemo::KeyPress(Char& Key) {
    TCustomMemo::KeyPress(Key);
    // Tabs and line breaks are text in a memo, so they start an edit too. There is no
    // per-character check against the field here, and Escape leaves Key unchanged.
    if (Key == VK_BACK || Key == u'\t' || Key == u'\n' || Key == u'\r' || Key == 22 || Key == 24 || Key >= 0x20) {
        FDataLink->Edit();
    } else if (Key == VK_ESCAPE) {
        FDataLink->Reset();
    }
}

void TDBMemo::CMExit(TMessage& Message) {
    // A refused value throws from here, so DoExit runs only after the record has taken the text.
    UpdateOnExit(this, FDataLink.get());
    DoExit();
}

void TDBMemo::WMCut(TMessage& Message) {
    // Requested first so that the memo is writable by the time the base class cuts.
    FDataLink->Edit();
    TCustomMemo::WMCut(Message);
}

void TDBMemo::WMPaste(TMessage& Message) {
    FDataLink->Edit();
    TCustomMemo::WMPaste(Message);
}

void TDBMemo::WMUndo(TMessage& Message) {
    FDataLink->Edit();
    TCustomMemo::WMUndo(Message);
}

void TDBMemo::Dispatch(TMessage& Message) {
    if (Message.Msg == CM_GETDATALINK) {
        Message.Result = reinterpret_cast<LRESULT>(FDataLink.get());
        return;
    }
    TCustomMemo::Dispatch(Message);
}

// --- TDBCheckBox ---

const TClassRef& TDBCheckBox::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TDBCheckBox>(u"TDBCheckBox", &TCustomControl::StaticClass());
    return Ref;
}

TDBCheckBox::TDBCheckBox() = default;
TDBCheckBox::~TDBCheckBox() = default;

void TDBCheckBox::Create(TComponent* AOwner) {
    TCustomControl::Create(AOwner);
    SetControlStyle(TControlStyle{csSetCaption, csClickEvents, csReplicatable});
    SetBounds(Left(), Top(), 97, 17);
    SetTabStop(true);
    // Assigned directly rather than through SetState, so creation raises no OnChange.
    FState = cbUnchecked;
    FDataLink.reset(New<TFieldDataLink>());
    FDataLink->SetControl(this);
    FDataLink->OnDataChange = TNotifyEvent(this, &TDBCheckBox::DataChange);
    // No editing handler is hooked up, because Toggle asks the link for permission on each change.
    FDataLink->OnUpdateData = TNotifyEvent(this, &TDBCheckBox::UpdateData);
}

void TDBCheckBox::Destroy() {
    FDataLink.reset();
    TCustomControl::Destroy();
}

void TDBCheckBox::SetDataSource(TDataSource* Value) {
    FDataLink->SetDataSource(Value);
    if (Value) {
        Value->FreeNotification(this);
    }
}

void TDBCheckBox::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomControl::Notification(AComponent, Operation);
    if (Operation == opRemove && FDataLink && AComponent == DataSource()) {
        SetDataSource(nullptr);
    }
}

// The one path for state changes after creation. An equal value returns early, so reloading the
// same state neither repaints nor fires OnChange.
void TDBCheckBox::SetState(TCheckBoxState Value) {
    if (Value == FState) {
        return;
    }
    FState = Value;
    Invalidate();
    if (OnChange) {
        OnChange(this);
    }
}

void TDBCheckBox::SetValueChecked(const String& Value) {
    FValueChecked = Value;
    // The field's text may map to another state under the new list, so the state is worked out
    // again.
    DataChange(this);
}

void TDBCheckBox::SetValueUnchecked(const String& Value) {
    FValueUnchecked = Value;
    DataChange(this);
}

// Null is grayed, a Boolean field maps directly, and other types are matched by text. With "Yes;Y"
// as the checked list, "y" gives checked. The checked list is tried first and wins if a text is in
// both; a text in neither gives grayed.
TCheckBoxState TDBCheckBox::FieldState() const {
    TField* F = FDataLink->Field();
    if (!F || F->IsNull()) {
        return cbGrayed;
    }
    if (F->DataType() == ftBoolean) {
        return F->AsBoolean() ? cbChecked : cbUnchecked;
    }
    const String Text = F->Text();
    if (ValueMatch(FValueChecked, Text)) {
        return cbChecked;
    }
    return ValueMatch(FValueUnchecked, Text) ? cbUnchecked : cbGrayed;
}

void TDBCheckBox::DataChange(TObject* Sender) {
    // Without a field the box shows unchecked, although FieldState alone would answer grayed.
    SetState(FDataLink->Field() ? FieldState() : cbUnchecked);
}

void TDBCheckBox::UpdateData(TObject* Sender) {
    // Not null here: the link's UpdateData calls this handler only while it has a field.
    TField* F = FDataLink->Field();
    if (FState == cbGrayed) {
        WriteUserFieldValue(F, Null());
    } else if (F->DataType() == ftBoolean) {
        WriteUserFieldValue(F, Variant(FState == cbChecked));
    } else {
        // Only the first listed value is written, so with "Yes;Y" a checked box stores "Yes" even
        // if the field held "Y" before.
        WriteUserFieldText(F, FirstValue(FState == cbChecked ? FValueChecked : FValueUnchecked));
    }
}

// The change goes to the field at once, as a click is a whole edit.
void TDBCheckBox::Toggle() {
    // If the link can't enter editing, the state stays as it was.
    if (!FDataLink->Edit()) {
        return;
    }
    // The cycle is unchecked, checked, grayed if allowed, then unchecked. A grayed box goes to
    // unchecked even when FAllowGrayed is off.
    if (FState == cbUnchecked) {
        SetState(cbChecked);
    } else if (FState == cbChecked && FAllowGrayed) {
        SetState(cbGrayed);
    } else {
        SetState(cbUnchecked);
    }
    // Must follow Edit, because SetEditing clears the pending mark when editing begins.
    FDataLink->Modified();
}

void TDBCheckBox::Click() {
    // Toggling first lets click handlers see the new state. The base Click runs even when the
    // toggle was refused.
    Toggle();
    TCustomControl::Click();
}

void TDBCheckBox::KeyPress(Char& Key) {
    TCustomControl::KeyPress(Key);
    if (Key == u' ') {
        if (CanFocus()) {
            // Calls Toggle rather than Click, so the space key doesn't go through the base Click.
            // The key is consumed even if the control can't take focus.
            Toggle();
        }
        Key = 0;
    } else if (Key == VK_ESCAPE) {
        FDataLink->Reset();
    }
}

void TDBCheckBox::CMExit(TMessage& Message) {
    try {
        FDataLink->UpdateRecord();
    } catch (...) {
        // A refused value brings the focus back and the error goes on; the base exit handling is
        // skipped.
        SetFocus();
        throw;
    }
    TCustomControl::CMExit(Message);
}

void TDBCheckBox::WMSetFocus(TMessage& Message) {
    TCustomControl::WMSetFocus(Message);
    // Paint draws the focus rectangle from Focused(), so both gaining and losing focus need a
    // repaint.
    Invalidate();
}

void TDBCheckBox::WMKillFocus(TMessage& Message) {
    TCustomControl::WMKillFocus(Message);
    Invalidate();
}

void TDBCheckBox::Paint() {
    TCanvas* C = Canvas();
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(Color());
    C->FillRect(ClientRect());
    constexpr int Box = 13;
    // Centres the box vertically: at the initial height of 17 the top is (17 - 13) / 2 = 2.
    const int Top = (ClientHeight() - Box) / 2;
    TRect BoxRect = Bounds(0, Top, Box, Box);
    unsigned Flags = DFCS_BUTTONCHECK;
    if (FState == cbChecked) {
        Flags |= DFCS_CHECKED;
    } else if (FState == cbGrayed) {
        // The grayed state is drawn as a checked box in three-state style.
        Flags |= DFCS_BUTTON3STATE | DFCS_CHECKED;
    }
    if (!Enabled()) {
        Flags |= DFCS_INACTIVE;
    }
    DrawFrameControl(C, BoxRect, DFC_BUTTON, Flags);
    C->SetFont(Font());
    if (!Enabled()) {
        // Must come after SetFont, which would otherwise bring back the control's own text colour.
        C->Font()->SetColor(clGrayText);
    }
    // The clear brush keeps the caption from painting a background; the solid style is restored
    // before the focus rectangle.
    C->Brush()->SetStyle(bsClear);
    const int TextX = Box + 4;
    // Measured on a fixed sample with a tall and a descending letter, so the text position doesn't
    // shift with the caption.
    const int TextY = (ClientHeight() - C->TextHeight(u"Wg")) / 2;
    C->TextOut(TextX, TextY, Caption());
    if (Focused()) {
        C->Brush()->SetStyle(bsSolid);
        C->DrawFocusRect(
            Rect(TextX - 1, TextY - 1, TextX + C->TextWidth(Caption()) + 1, TextY + C->TextHeight(u"Wg") + 1));
    }
}

// --- Helpers of data-aware controls ---

TField* GetFieldProperty(TDataSet* DataSet, TComponent* Control, const String& FieldName) {
    // A missing dataset is reported in the same way as an unknown field name.
    TField* Field = DataSet ? DataSet->FindField(FieldName) : nullptr;
    if (!Field) {
        DatabaseErrorFmt(dbconsts::SFieldNotFound, {FieldName}, Control);
    }
    return Field;
}

bool DBUseRightToLeftAlignment(const TControl* Control, const TField* Field) {
    if (!Control || !Control->UseRightToLeftAlignment()) {
        return false;
    }
    // With no field to consult, the control's own right-to-left setting decides.
    return !Field || FieldAlignmentMayMirror(Field);
}

// Only left-aligned fields mirror; right-aligned and centred ones keep their side. Field must not
// be null, which the caller above checks first.
bool FieldAlignmentMayMirror(const TField* Field) {
    return Field->Alignment() == taLeftJustify;
}

} // namespace kx
