// DBEditKx.cpp: the edit box's data path, keys, focus and in-place hosting. The window, its
// height and painting are in DBEditKxWindow.cpp.
#include "editors/DBEditKx.h"

#include "editors/DBCtrlsKx.h"
#include "editors/DBEditKxInternal.h"
#include "editors/EditButtonsBoxKx.h"
#include "editors/EditImageKx.h"
#include "editors/FieldDataLinkKx.h"
#include "editors/FieldTextKx.h"
#include "editors/MomentTextKx.h"
#include "editors/NumberTextKx.h"
#include "editors/PasteTextKx.h"
#include "gridbase/CustomListboxKx.h"
#include "gridbase/MRUListKx.h"
#include "platform/graphics/GraphicsObjects.h"

#include "gridbase/DynVarsKx.h"
#include "gridbase/EditButtonsKx.h"
#include "gridbase/SpeedButtonsKx.h"
#include "gridbase/ValueRoutinesKx.h"

#include "platform/db/DBConsts.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/FieldTypes.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/SqlTimeStamp.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Unicode.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/ControlCanvas.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WinApi.h"

#include <algorithm>
#include <cstdint>

namespace kx {

namespace {

// A null field gives false, as dynamic_cast of a null pointer is null. LoadFieldValue uses this to
// take a memo's AsString whether or not the box is being edited.
bool IsMemoField(const TField* Field) {
    return dynamic_cast<const TMemoField*>(Field) || dynamic_cast<const TWideMemoField*>(Field);
}

} // namespace

const TClassRef& TCustomDBEditKx::StaticClass() {
    // The reference is built on the first call and the parent is handed over as a function, so
    // nothing here depends on the order in which static objects of different files are set up.
    static const TClassRef Ref = MakeClassRef<TCustomDBEditKx>(u"TCustomDBEditKx", &TCustomMaskEdit::StaticClass());
    return Ref;
}

TCustomDBEditKx::TCustomDBEditKx() = default;
TCustomDBEditKx::~TCustomDBEditKx() = default;

// The factories are virtual and are called here rather than in the constructor, where a derived
// class's override would not run yet. The link comes first: UpdateReadOnlyState below reads it and
// does nothing without it.
void TCustomDBEditKx::Create(TComponent* AOwner) {
    TCustomMaskEdit::Create(AOwner);
    FControlStyle.Include(csCaptureMouse);
    FControlStyle.Include(csReplicatable);
    FDataLink.reset(NewDataLink());
    FDataLink->SetControl(this);
    FDataLink->OnDataChange = TNotifyEvent(this, &TCustomDBEditKx::DataChange);
    FDataLink->OnEditingChange = TNotifyEvent(this, &TCustomDBEditKx::EditingChange);
    FDataLink->OnUpdateData = TNotifyEvent(this, &TCustomDBEditKx::UpdateDataFromLink);
    FDataLink->OnActiveChange = TNotifyEvent(this, &TCustomDBEditKx::ActiveChange);
    FEditButton.reset(NewEditButton());
    FEditButton->OnChanged = TNotifyEvent(this, &TCustomDBEditKx::EditButtonChanged);
    FEditButtons.reset(NewEditButtons());
    FEditButtons->OnChanged = TNotifyEvent(this, &TCustomDBEditKx::EditButtonChanged);
    FEditImage.reset(NewEditImage());
    FMRUList.reset(New<TMRUListKx>(static_cast<TPersistent*>(this)));
    FMRUList->OnSetDropDown = TSetDropDownEventKx(this, &TCustomDBEditKx::MRUListDropDown);
    FMRUList->OnSetCloseUp = TSetCloseUpEventKx(this, &TCustomDBEditKx::MRUListCloseUp);
    FMRUList->OnFillAutogenItems = TMRUListFillAutogenItemsEventKx(this, &TCustomDBEditKx::FillMRUAutogenItems);
    FDynProps.reset(New<TDynVarsKx>(static_cast<TPersistent*>(this)));
    FEmptyDataInfo.reset(New<TControlEmptyDataInfoKx>(static_cast<TWinControl*>(this)));
    UpdateReadOnlyState();
    UpdateImageIndex();
    FButtonsBox = New<TEditButtonsBoxKx>(this);
    FButtonsBox->SetBounds(0, 0, 0, 0);
    FButtonsBox->SetVisible(false);
    FButtonsBox->OnCreateEditButtonControl =
        TCreateEditButtonControlEvent(this, &TCustomDBEditKx::NewEditButtonControl);
    FButtonsBox->OnDown = TButtonDownEventKx(this, &TCustomDBEditKx::EditButtonPressed);
    FButtonsBox->OnClick = TNotifyEvent(this, &TCustomDBEditKx::EditButtonClicked);
    FButtonsBox->OnMouseUp = TMouseEvent(this, &TCustomDBEditKx::EditButtonMouseUp);
    FButtonsBox->SetParent(this);
    RefreshEditButtons();
    FControlLabel = New<TControlLabelKx>(nullptr);
    // The label is created without an owner, so Destroy frees it. The notification covers the
    // other case: if the label is freed elsewhere first, Notification clears the pointer and
    // Destroy does not free it twice.
    FControlLabel->FreeNotification(this);
    FControlLabelLocation.reset(New<TControlLabelLocationKx>(static_cast<TControl*>(this)));
    FControlLabel->SetFocusControl(this);
    FControlLabel->UpdateCaption();
}

// The parts go before the inherited Destroy, so whatever it still calls in this class meets null
// pointers. Keep the null tests in Change, Notification and UpdateReadOnlyState for that reason.
void TCustomDBEditKx::Destroy() {
    FEditImage.reset();
    FEditButton.reset();
    FEditButtons.reset();
    FDataLink.reset();
    FCanvas.reset();
    FMRUList.reset();
    FEmptyDataInfo.reset();
    FreeAndNil(FButtonsBox);
    FDynProps.reset();
    FreeAndNil(FControlLabel);
    FControlLabelLocation.reset();
    TCustomMaskEdit::Destroy();
}

// --- factories and defaults ---

TFieldDataLinkKx* TCustomDBEditKx::NewDataLink() {
    return New<TFieldDataLinkKx>();
}

TEditButtonKx* TCustomDBEditKx::NewEditButton() {
    return New<TEditButtonKx>(static_cast<TWinControl*>(this));
}

TEditButtonsKx* TCustomDBEditKx::NewEditButtons() {
    return New<TEditButtonsKx>(static_cast<TPersistent*>(this), TVisibleEditButtonKx::StaticClass());
}

TEditImageKx* TCustomDBEditKx::NewEditImage() {
    return New<TEditImageKx>(static_cast<TWinControl*>(this));
}

bool TCustomDBEditKx::LinkActiveAndEnabled() const {
    return Enabled() && FDataLink->Active();
}

TAlignment TCustomDBEditKx::FieldAlignment() const {
    const TField* F = Field();
    return F ? F->Alignment() : taLeftJustify;
}

String TCustomDBEditKx::FieldEditMask() const {
    const TField* F = Field();
    return F ? F->EditMask() : String();
}

Variant TCustomDBEditKx::TextAsVariant() const {
    return Variant(Text());
}

bool TCustomDBEditKx::AcceptsChar(Char Key) const {
    return FieldTakesCharKx(Field(), Key);
}

// --- data binding ---

TDataSource* TCustomDBEditKx::DataSource() const {
    return FDataLink->DataSource();
}

const String& TCustomDBEditKx::DataField() const {
    return FDataLink->FieldName();
}

TField* TCustomDBEditKx::Field() const {
    return FDataLink->Field();
}

bool TCustomDBEditKx::DataIndependent() const {
    return FDataLink->DataIndepended();
}

void TCustomDBEditKx::SetDataSource(TDataSource* Value) {
    if (!(FDataLink->DataSourceFixed() && ComponentState().Contains(csLoading))) {
        FDataLink->SetDataSource(Value);
    }
    if (Value) {
        Value->FreeNotification(this);
    }
    LoadFieldValue();
    Invalidate();
    // Notification compares a component being removed with this reference, and on a match calls
    // back here with nullptr to detach the box.
    FInternalDataSourceRef = Value;
}

// The old field's size must not limit typing into the new one: the grid re-points its in-cell boxes.
void TCustomDBEditKx::SetDataField(const String& Value) {
    if (Value == DataField()) {
        return;
    }
    if (!ComponentState().Contains(csDesigning)) {
        // Must run before SetFieldName: it looks the field up by DataField(), which still has to
        // be the old name here.
        ResetFieldMaxLength();
    }
    FDataLink->SetFieldName(Value);
    RefreshEditButtons();
    Invalidate();
}

void TCustomDBEditKx::DataChange(TObject* Sender) {
    LoadFieldValue();
    if (FControlLabel) {
        FControlLabel->UpdateCaption();
    }
}

void TCustomDBEditKx::EditingChange(TObject* Sender) {
    ReadOnlyChanged();
}

void TCustomDBEditKx::UpdateDataFromLink(TObject* Sender) {
    // The flag is up while an OnUpdateData handler runs. If the link asks for the data during that
    // time, answering would start UpdateData inside itself and call the handler again.
    if (!FDataPosting) {
        UpdateData();
    }
}

void TCustomDBEditKx::ActiveChange(TObject* Sender) {
    DataLinkActiveChanged();
}

void TCustomDBEditKx::DataLinkActiveChanged() {
    ResetFieldMaxLength();
}

// Drops a length limit that equals the field's size, taking it for one LoadFieldValue set. With a
// string field of size 20, a limit of 20 goes back to 0, so the next load can take the new field's
// size; a limit of 10 set by the host stays.
void TCustomDBEditKx::ResetFieldMaxLength() {
    if (MaxLength() <= 0 || !DataSource() || !DataSource()->DataSet()) {
        return;
    }
    const TField* F = DataSource()->DataSet()->FindField(DataField());
    if (F && IsStringFieldKx(F) && F->Size() == MaxLength()) {
        SetMaxLength(0);
    }
}

// Shows the field's value, or the link's own value when the box is data-independent. A handler
// that reports the value as handled supplies the text alone: the field's mask and size are then
// not taken over.
void TCustomDBEditKx::LoadFieldValue() {
    if (TField* F = Field()) {
        Variant Value;
        bool Handled = false;
        if (OnGetFieldData) {
            OnGetFieldData(this, Value, Handled);
        }
        // A focused box whose field can be changed loads the text form meant for editing;
        // otherwise it gets the display form. A number displayed as 1,234.50 may thus turn into
        // 1234.5 on entry, which is why FocusedChanged reloads the field.
        const bool Editable = FFocused && FDataLink->CanModify();
        if (!Handled) {
            Value = IsMemoField(F) ? Variant(F->AsString()) : Variant(Editable ? F->Text() : F->DisplayText());
            if (F->Alignment() != FAlignment) {
                Invalidate();
            }
            if (!FAssignedValues.Contains(evEditMaskKx)) {
                TCustomMaskEdit::SetEditMask(F->EditMask());
            }
            // Zero means no limit has been set, so a limit chosen by the host is not overwritten
            // with the field's size.
            if (!ComponentState().Contains(csDesigning) && IsStringFieldKx(F) && MaxLength() == 0) {
                SetMaxLength(F->Size());
            }
        }
        if (Editable) {
            PutEditText(VarToStrSafe(Value));
        } else {
            SetEditText(VarToStrSafe(Value));
        }
    } else {
        if (!FAssignedValues.Contains(evEditMaskKx)) {
            TCustomMaskEdit::SetEditMask(String());
        }
        SetEditText(DataIndependent() ? VarToStrSafe(FDataLink->DataIndependentValue) : String());
    }
    UpdateReadOnlyState();
    // Cleared last: a Change raised by the new text sets the flag, and a loaded value is no edit.
    // EditCanModify relies on this to tell an untouched field text from a typed one.
    SetModified(false);
}

// --- writing ---

void TCustomDBEditKx::CheckCanWrite() const {
    if (DataIndependent()) {
        return;
    }
    if (!DataSource() || !DataSource()->DataSet()) {
        DatabaseError(u"Cannot write the value: the box has no data source with a dataset", this);
    }
}

// Writes a text given from code through to the field at once: the dataset goes into edit, the text
// is put in and checked, then UpdateData pushes it. At design time a bound box ignores the call.
void TCustomDBEditKx::SetText(const String& Value) {
    if (ComponentState().Contains(csDesigning) && !DataIndependent()) {
        return;
    }
    CheckCanWrite();
    if (!DataIndependent()) {
        DataSource()->DataSet()->Edit();
    }
    PutEditText(Value);
    CheckShowsGiven(ShowsGivenText(Value));
    // Reached when an OnUpdateData handler sets the text. The UpdateData already running pushes
    // the new text once the handler returns, unless the handler says it has done so itself.
    if (FDataPosting) {
        return;
    }
    try {
        UpdateData();
    } catch (...) {
        // The write failed, so the link is reset to drop the refused text from the box before the
        // caller gets the error.
        FDataLink->Reset();
        throw;
    }
}

// Takes the same path as SetText but keeps the value a Variant up to ApplyVariantValue, which a
// derived box can override to avoid going through text. A string is checked as text, other values
// as values.
void TCustomDBEditKx::WriteValue(const Variant& Value) {
    if (ComponentState().Contains(csDesigning) && !DataIndependent()) {
        return;
    }
    CheckCanWrite();
    if (!DataIndependent()) {
        DataSource()->DataSet()->Edit();
    }
    ApplyVariantValue(Value);
    CheckShowsGiven(VarIsStr(Value) ? ShowsGivenText(VarToStrSafe(Value)) : ShowsGivenValue(Value));
    if (FDataPosting) {
        return;
    }
    try {
        UpdateData();
    } catch (...) {
        FDataLink->Reset();
        throw;
    }
}

void TCustomDBEditKx::Clear() {
    SetText(String());
}

void TCustomDBEditKx::PutEditText(const String& Text) {
    TCustomMaskEdit::SetText(Text);
}

void TCustomDBEditKx::ApplyVariantValue(const Variant& Value) {
    PutEditText(VarToStrSafe(Value));
}

// An unmasked box shows any text, so only masked ones are compared, without trailing blanks: "12
// " and "12" count as equal. For a text of blanks alone find_last_not_of returns npos, and npos +
// 1 wraps to 0, which gives an empty string.
bool TCustomDBEditKx::ShowsGivenText(const String& Given) const {
    const auto Shown = [](const String& Text) { return Text.substr(0, Text.find_last_not_of(u' ') + 1); };
    return !IsMasked() || Shown(Text()) == Shown(Given);
}

// Needs a field; EditCanModify tests for one first. Compares the place of the last non-blank
// character with the length shown: "ABCDEFGHIJ" ends at index 9, so a mask 8 places long does not
// show it whole, while "ABCDEFGH  " ends at index 7 and does fit.
bool TCustomDBEditKx::ShowsFieldWhole() const {
    const String Value = Field()->Text();
    return Value.find_last_not_of(u' ') == String::npos || Value.find_last_not_of(u' ') < EditText().size();
}

// A text or value given the box that it would not show as given is refused, as typing it is, and
// the box shows the field again.
void TCustomDBEditKx::CheckShowsGiven(bool Shows) {
    if (DataIndependent() || Shows) {
        return;
    }
    // The reset comes before Abort, because Abort raises its silent exception and nothing after it
    // runs. SetText and WriteValue are left at this point too, so the refused text never reaches
    // UpdateData.
    FDataLink->Reset();
    MessageBeep(0);
    Abort();
}

// Tests dates and time stamps only, by turning the value into text and reading it back. If the
// text leaves out a part of the moment, say the half second of 10:20:30.5, the moment read differs
// and the value is refused rather than stored shortened.
bool TCustomDBEditKx::ShowsGivenValue(const Variant& Given) const {
    if (VarType(Given) != varDate && !VarIsSQLTimeStamp(Given) && !VarIsSQLTimeStampOffset(Given)) {
        return true;
    }
    // The box shows, and writes, the value's text.
    const TMomentReadingKx Shown = ReadMomentText(VarToStrSafe(Given), FormatSettings());
    return Shown.Read() && !Shown.Blank && Shown.Moment == VarToDateTime(Given);
}

void TCustomDBEditKx::PushValueToLink() {
    if (DataIndependent()) {
        FDataLink->SetText(EditText());
        return;
    }
    FDataLink->SetText(IsMasked() ? MaskedTextForFieldKx(Field(), Text()) : Text());
}

// Carries the box's text to the field. Validation comes first and Modified is cleared last, so an
// exception on the way leaves the text marked as not yet stored.
void TCustomDBEditKx::UpdateData() {
    if (FFocused) {
        ValidateEdit();
    }
    bool Handled = false;
    {
        // The inner block limits the flag to the handler's run. The scope exit lowers it even when
        // the handler raises, and it is down again before PushValueToLink.
        FDataPosting = true;
        TScopeExit Posting([this] { FDataPosting = false; });
        if (OnUpdateData) {
            OnUpdateData(this, Handled);
        }
    }
    if (!Handled) {
        PushValueToLink();
    }
    // Placed after the push, so a text whose push raised an exception is not added to the list of
    // recent ones.
    if (FMRUList->AutoAdd() && FMRUList->Active() && Showing()) {
        FMRUList->Add(Text());
    }
    SetModified(false);
}

// --- properties ---

void TCustomDBEditKx::SetReadOnly(bool Value) {
    if (Value == FReadOnly) {
        return;
    }
    FReadOnly = Value;
    ReadOnlyChanged();
}

// The box follows its field's alignment until one is assigned. The set of assigned values records
// this, since taLeftJustify in FAlignment alone could mean either "not set" or "set to left".
TAlignment TCustomDBEditKx::Alignment() const {
    return FAssignedValues.Contains(evAlignmentKx) ? FAlignment : FieldAlignment();
}

void TCustomDBEditKx::SetAlignment(TAlignment Value) {
    if (FAssignedValues.Contains(evAlignmentKx) && Value == FAlignment) {
        return;
    }
    FAlignment = Value;
    FAssignedValues.Include(evAlignmentKx);
    if (!ComponentState().Contains(csLoading)) {
        // Recreated because an edit window takes its alignment from its style when it is created.
        // During loading this is skipped.
        RecreateWnd();
    }
}

void TCustomDBEditKx::SetEditMask(const String& Value) {
    if (FAssignedValues.Contains(evEditMaskKx) && Value == EditMask()) {
        return;
    }
    String Saved;
    // While a data-independent box is loading, its text may be set before its mask. It is saved
    // before the mask changes and put in again through the new mask; a bound box simply reloads
    // its field below.
    const bool KeepText = ComponentState().Contains(csLoading) && DataIndependent() && !Text().empty();
    if (KeepText) {
        Saved = Text();
    }
    TCustomMaskEdit::SetEditMask(Value);
    // Must be set before LoadFieldValue below, which would otherwise put the field's mask in place
    // of the one just given.
    FAssignedValues.Include(evEditMaskKx);
    if (KeepText) {
        PutEditText(Saved);
    }
    if (DataIndependent()) {
        PushValueToLink();
    } else {
        LoadFieldValue();
    }
}

void TCustomDBEditKx::SetDynProps(const TDynVarsKx* Value) {
    FDynProps->Assign(Value);
}

// The window is read-only unless the link is editing, with two exceptions: an OnUpdateData handler
// with the dataset in dsEdit, and a host that accepts the box as its editor. This state alone does
// not bar the user, as the key and paste handlers first ask the link to start editing.
void TCustomDBEditKx::UpdateReadOnlyState() {
    if (!FDataLink) {
        return;
    }
    bool Value = FReadOnly;
    if (!Value) {
        Value = !FDataLink->Editing();
        const TDataSet* Set = DataSource() ? DataSource()->DataSet() : nullptr;
        if (Value && OnUpdateData && Set && Set->State() == dsEdit) {
            Value = false;
        }
        // The user's ReadOnly stays absolute; only the link's refusal can be overruled by a host.
        if (Value && FInplaceMode && FIntfInplaceEditHolder) {
            Value = !FIntfInplaceEditHolder->EditHolderAcceptsEditor(this);
        }
    }
    TCustomMaskEdit::SetReadOnly(Value);
}

bool TCustomDBEditKx::HoldsValue(const String& Value) {
    return DataIndependent() || FieldHoldsMaskedTextKx(Field(), Value);
}

// Asks whether the user may change the text and, if so, puts the link into edit. The link is asked
// last, so a refusal by the tests above leaves the dataset's state as it was.
bool TCustomDBEditKx::EditCanModify() {
    if (FReadOnly) {
        return false;
    }
    // A mask with fewer places than the field's value shows part of it; an edit would store only
    // that part.
    if (!Modified() && IsMasked() && !DataIndependent() && Field() != nullptr && !ShowsFieldWhole()) {
        MessageBeep(0);
        return false;
    }
    return FDataLink->Edit();
}

void TCustomDBEditKx::Reset() {
    FDataLink->Reset();
    SelectAll();
}

String TCustomDBEditKx::FlattenLineBreaks(const String& Text) const {
    // The qualification picks the free function. A plain FlattenLineBreaks would find this member
    // first and call itself without end.
    return ::kx::FlattenLineBreaks(Text);
}

// The main button takes precedence over the additional ones, which follow in collection order. The
// result is null when no visible button has a default action.
TEditButtonKx* TCustomDBEditKx::GetFirstDefaultActionEditButton() const {
    if (FEditButton->DefaultAction() && FEditButton->Visible()) {
        return FEditButton.get();
    }
    for (int I = 0; I < FEditButtons->Count(); ++I) {
        TEditButtonKx* Button = FEditButtons->Items(I);
        if (Button->DefaultAction() && Button->Visible()) {
            return Button;
        }
    }
    return nullptr;
}

// Control may be null when no button control goes with the drop-down. If there is one, it is held
// down until ClearDroppedDownState releases it, so the two calls must come in pairs.
void TCustomDBEditKx::SetDroppedDownState(TEditButtonKx* Button, TEditButtonControlKx* Control) {
    FDroppedDown = true;
    FDroppedDownButton = Button;
    FDroppedDownButtonControl = Control;
    if (Control) {
        Control->SetAlwaysDown(true);
    }
}

void TCustomDBEditKx::ClearDroppedDownState() {
    // The button is released before its pointer is dropped; afterwards nothing here could reach it
    // and it would stay down.
    if (FDroppedDownButtonControl) {
        FDroppedDownButtonControl->SetAlwaysDown(false);
    }
    FDroppedDown = false;
    FDroppedDownButton = nullptr;
    FDroppedDownButtonControl = nullptr;
}

// --- focus ---

void TCustomDBEditKx::FocusedChanged(bool Value) {
    if (Value == FFocused) {
        return;
    }
    // Must change before the link is reset: the reload picks the editing or the display text by
    // this flag.
    FFocused = Value;
    if (Alignment() != taLeftJustify && !IsMasked()) {
        Invalidate();
    }
    FDataLink->Reset();
}

void TCustomDBEditKx::CMEnter(TMessage& Message) {
    // Comes before the selection below, because it reloads the field in its editing form and the
    // new text would undo a selection made earlier.
    FocusedChanged(true);
    TCustomMaskEdit::CMEnter(Message);
    // The window is multi-line, which the platform edit does not select on entry by itself.
    if (AutoSelect() && !FControlState.Contains(csLButtonDown)) {
        SelectAll();
    }
}

void TCustomDBEditKx::CMExit(TMessage& Message) {
    if (ComponentState().Contains(csDestroying)) {
        TCustomMaskEdit::CMExit(Message);
        return;
    }
    if (IsMasked() && !ComponentState().Contains(csDesigning)) {
        ValidateEdit();
        CaretStep();
    }
    DoExit();
    // The record is updated while FFocused is still true. FocusedChanged(false) resets the link,
    // so calling it earlier would throw away the typed text. On failure the focus comes back with
    // the whole text selected, and the error goes on to the caller.
    try {
        FDataLink->UpdateRecord();
    } catch (...) {
        SelectAll();
        SetFocus();
        throw;
    }
    FocusedChanged(false);
    CaretStep();
}

// Moves the caret of a masked box two places back, but not before the start: from 5 to 3, from 1
// to 0. A selection is left alone.
void TCustomDBEditKx::CaretStep() {
    if (!HandleAllocated() || !IsMasked() || SelLength() != 0) {
        return;
    }
    SetSelStart(std::max(0, SelStart() - 2));
}

void TCustomDBEditKx::WMSetFocus(TMessage& Message) {
    TCustomMaskEdit::WMSetFocus(Message);
    FWindowFocused = true;
    UpdateBorderActive();
    Invalidate();
}

void TCustomDBEditKx::WMKillFocus(TMessage& Message) {
    // During destruction only the flag and the inherited handling are left, as the parts used
    // below may already be gone.
    if (ComponentState().Contains(csDestroying)) {
        FWindowFocused = false;
        TCustomMaskEdit::WMKillFocus(Message);
        return;
    }
    if (FMRUList) {
        FMRUList->CloseUp(false); // the list never takes the focus, so any other window has it
    }
    TCustomMaskEdit::WMKillFocus(Message);
    FWindowFocused = false;
    UpdateBorderActive();
    Invalidate();
    TControl* Capture = GetCaptureControl();
    // A child of the box, such as a pressed button, may still hold the mouse. It is told to
    // cancel, so that its press does not outlive the focus.
    if (Capture && Capture != this && Capture->Parent() == this) {
        Capture->Perform(WM_CANCELMODE, 0, 0);
    }
}

void TCustomDBEditKx::WMLButtonDown(TMessage& Message) {
    TCustomMaskEdit::WMLButtonDown(Message);
    // The inherited handler may capture the mouse although the focus did not arrive here. Keeping
    // the capture would take mouse messages from the window that does have the focus.
    if (MouseCapture() && HandleAllocated() && GetFocus() != WindowHandle()) {
        SetMouseCapture(false);
    }
}

// --- keys and characters ---

void TCustomDBEditKx::KeyDown(Word& Key, TShiftState Shift) {
    if (Key == VK_BACK && Text().empty() && FMRUList->Active() && !FDroppedDown) {
        FMRUList->DropDown(); // everything the filter accepts
    }
    if (FInplaceMode && FIntfInplaceEditHolder) {
        // The host sees the key before the box does and may take it by setting it to 0, in which
        // case neither editing nor a button shortcut follows.
        FIntfInplaceEditHolder->EditHolderKeyDownHook(this, Key, Shift);
        if (Key == 0) {
            return;
        }
    }
    // The masked edit refuses these on a read-only window, so the link starts editing first.
    const bool Deletes = Key == VK_DELETE || (Key == VK_INSERT && Shift == TShiftState{ssShift});
    const bool Wanted = (Key == VK_RETURN && FWantReturns) || (Key == VK_TAB && FWantTabs);
    if ((Deletes || Wanted) && !FReadOnly) {
        FDataLink->Edit();
    }
    TCustomMaskEdit::KeyDown(Key, Shift);
    if (Key == 0) {
        return;
    }
    // Button shortcuts come after the inherited handling, so a key used up there does not press a
    // button as well.
    if (PressButtonByShortCut(ShortCut(Key, Shift))) {
        Key = 0;
        return;
    }
    if (Key == 'A' && Shift == TShiftState{ssCtrl}) {
        SelectAll();
    }
}

void TCustomDBEditKx::KeyUp(Word& Key, TShiftState Shift) {
    if (FInplaceMode && FIntfInplaceEditHolder) {
        FIntfInplaceEditHolder->EditHolderKeyUpHook(this, Key, Shift);
    }
    // As with key-down, a key the host has set to 0 goes no further.
    if (Key != 0) {
        TCustomMaskEdit::KeyUp(Key, Shift);
    }
}

void TCustomDBEditKx::KeyPress(Char& Key) {
    if (FInplaceMode && FIntfInplaceEditHolder) {
        FIntfInplaceEditHolder->EditHolderKeyPressHook(this, Key);
    }
    // Character 1 is what Ctrl+A sends. KeyDown has already selected the text, so a masked box
    // stops here and does not treat it as input.
    if (Key == 0 || (IsMasked() && Key == 1)) {
        return;
    }
    // Refused before editing starts, so a rejected character never puts the dataset into edit.
    if (Key >= 0x20 && !DataIndependent() && Field() && !AcceptsChar(Key)) {
        MessageBeep(0);
        Key = 0;
        return;
    }
    // Lists what changes the text: Backspace, 22 (Ctrl+V), 24 (Ctrl+X) and anything from the blank
    // up. Ctrl+C, character 3, is not among them, so copying does not put the dataset into edit.
    const bool Edits = Key == VK_BACK || Key == 22 || Key == 24 || Key >= 0x20;
    if (Edits && !FReadOnly) {
        FDataLink->Edit();
    }
    TCustomMaskEdit::KeyPress(Key);
    // Escape drops the typed text by reloading the field. If the inherited handling has already
    // set the key to 0, the text stays.
    if (Key == VK_ESCAPE) {
        FDataLink->Reset();
        SelectAll();
        Key = 0;
    }
}

// A character beyond U+FFFF arrives as two messages: U+1F600 comes as D83D, then DE00. On the
// first half the queue is peeked without removing the second, so FCompleteKeyPress holds the whole
// character while KeyPress sees one half. The scope exit empties it even after an exception.
void TCustomDBEditKx::WMChar(TMessage& Message) {
    TScopeExit Clear([this] { FCompleteKeyPress.clear(); });
    const Char Typed = static_cast<Char>(Message.WParam);
    FCompleteKeyPress = String(1, Typed);
    TMsg Waiting;
    if (IsHighSurrogate(Typed) && PeekMessage(Waiting, WindowHandle(), WM_CHAR, WM_CHAR, PM_NOREMOVE) &&
        IsLowSurrogate(static_cast<Char>(Waiting.WParam))) {
        FCompleteKeyPress += static_cast<Char>(Waiting.WParam);
    }
    TCustomMaskEdit::WMChar(Message);
    DropLowHalfOfRefused(Typed, static_cast<Char>(Message.WParam));
}

void TCustomDBEditKx::Change() {
    // Both pointers are tested because the text can change while the box is being built or taken
    // apart.
    if (FEmptyDataInfo && !FEmptyDataInfo->Text().empty()) {
        Invalidate(); // the placeholder comes and goes with the text
    }
    if (FDataLink) {
        FDataLink->Modified();
    }
    SetModified(true);
    UpdateImageIndex();
    TCustomMaskEdit::Change();
}

void TCustomDBEditKx::CNCommand(TMessage& Message) {
    if (Message.WParamHi() == EN_CHANGE) {
        // Only noted here, as the notification arrives while the window is still handling the
        // message that caused it. DefaultHandler calls UserTextChanged once that is done.
        FUserTextChanged = true;
    }
    // The window cut what was typed or pasted at the size limit; the user must hear that.
    if (Message.WParamHi() == EN_MAXTEXT) {
        MessageBeep(0);
    }
    TCustomMaskEdit::CNCommand(Message);
}

void TCustomDBEditKx::WMGetDlgCode(TMessage& Message) {
    Message.Result = DLGC_WANTARROWS | DLGC_HASSETSEL | DLGC_WANTCHARS;
    if (FWantTabs) {
        Message.Result |= DLGC_WANTTAB;
    }
    if (FWantReturns) {
        Message.Result |= DLGC_WANTALLKEYS;
    }
    // Inside a host the box also asks for Tab when the host's own window wants it. Otherwise the
    // dialog would use Tab to move the focus, and the host would not see the key.
    if (FInplaceMode && FInplaceEditHolder && FInplaceEditHolder->HandleAllocated() &&
        (SendMessage(FInplaceEditHolder->WindowHandle(), WM_GETDLGCODE, 0, 0) & DLGC_WANTTAB) != 0) {
        Message.Result |= DLGC_WANTTAB;
    }
}

void TCustomDBEditKx::CMWantSpecialKey(TMessage& Message) {
    TCustomMaskEdit::CMWantSpecialKey(Message);
    const Word Key = static_cast<Word>(Message.WParam);
    // Counts only when an item is picked in the open list. With none picked, the list alone does
    // not hold Enter or Escape back from the form.
    const bool ListChoice = FMRUList && FMRUList->DroppedDown() && FMRUListBox && FMRUListBox->ItemIndex() >= 0;
    if ((Key == VK_ESCAPE && Modified()) || (Key == VK_RETURN && FInplaceMode) ||
        (ListChoice && (Key == VK_RETURN || Key == VK_ESCAPE))) {
        // A result of 1 keeps the key in the box. Escape thus first undoes a changed text instead
        // of closing the dialog, and on an unchanged text it goes to the form.
        Message.Result = 1;
    }
}

void TCustomDBEditKx::WMCut(TMessage& Message) {
    // The masked edit does not change a read-only window, so the link has to be in edit before the
    // inherited call.
    if (EditCanModify()) {
        TCustomMaskEdit::WMCut(Message);
    }
}

void TCustomDBEditKx::WMUndo(TMessage& Message) {
    if (EditCanModify()) {
        TCustomMaskEdit::WMUndo(Message);
    }
}

void TCustomDBEditKx::WMPaste(TMessage& Message) {
    // A clipboard without text (a picture alone, no owner, another format only) or with an empty
    // one brings nothing to put in: pasted, it would clear the selection and the field with it.
    // Refused before the record is put in edit state; clearing is Delete's job.
    if (Clipboard()->AsText().empty()) {
        MessageBeep(0);
        return;
    }
    // Refused whole, as a typed character the field would change is.
    if (!DataIndependent() && !FieldHoldsCharsKx(Field(), Clipboard()->AsText())) {
        MessageBeep(0);
        return;
    }
    // Asked after the content tests above, so a paste refused for its content does not put the
    // record into edit.
    if (!EditCanModify()) {
        return;
    }
    if (!IsMasked() && dynamic_cast<TNumericField*>(Field()) != nullptr) {
        // A number field takes the number the text means, or nothing: the field would read another
        // number out of "1\n234" or "0x10". Nor is it cut to the box's length: part of a number is
        // another number.
        const TNumberReadingKx Reading = ReadBoxNumberText(*Field(), Clipboard()->AsText());
        if (!Reading.Read()) {
            MessageBeep(0);
            return;
        }
        PasteFlattened(Reading.Text);
        return;
    }
    if (IsMasked() || !AutoSize()) {
        TCustomMaskEdit::WMPaste(Message);
        return;
    }
    PasteFlattened(FlattenLineBreaks(Clipboard()->AsText()));
}

// An auto-sized box shows one line, so pasted line breaks become spaces. A paste longer than the
// room left is refused whole, as the grids' cell editors refuse it.
void TCustomDBEditKx::PasteFlattened(const String& Pasted) {
    const String Current = EditText();
    const int Start = SelStart();
    const int Selected = SelLength();
    if (!PasteFits(static_cast<int>(Current.size()), Selected, static_cast<int>(Pasted.size()), MaxLength())) {
        MessageBeep(0);
        return;
    }
    if (Pasted.empty() && Selected == 0) {
        return; // nothing changes, so nothing is written
    }
    // With "abcdef", the caret at 2, 3 characters selected and "XY" pasted, this gives "ab" + "XY"
    // + "f", that is "abXYf". The caret is then set to 4, behind the pasted part; that has to
    // follow SetText, which replaces the whole text.
    const String NewText = Current.substr(0, Start) + Pasted + Current.substr(Start + Selected);
    SetText(NewText);
    SetSelStart(Start + static_cast<int>(Pasted.size()));
    SetSelLength(0);
}

// --- notifications ---

void TCustomDBEditKx::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomMaskEdit::Notification(AComponent, Operation);
    if (Operation != opRemove) {
        return;
    }
    if (FDataLink && AComponent == FInternalDataSourceRef) {
        // Cleared before SetDataSource, which writes the reference itself and reloads the box as
        // one without a field.
        FInternalDataSourceRef = nullptr;
        SetDataSource(nullptr);
    }
    if (AComponent == FControlLabel) {
        FControlLabel = nullptr;
    }
    // The component, its interface and the in-place flag go together: the key handlers call
    // through the interface whenever the flag and the interface are set.
    if (AComponent == FInplaceEditHolder) {
        FInplaceEditHolder = nullptr;
        FIntfInplaceEditHolder = nullptr;
        FInplaceMode = false;
    }
}

void TCustomDBEditKx::Loaded() {
    TCustomMaskEdit::Loaded();
    // A limit loaded with the form that equals the field's size is taken for the field's own and
    // dropped, as on a change of field.
    ResetFieldMaxLength();
    if (ComponentState().Contains(csDesigning)) {
        LoadFieldValue();
    }
    UpdateBorderActive();
}

void TCustomDBEditKx::CMCancelMode(TMessage& Message) {
    TCustomMaskEdit::CMCancelMode(Message);
    // LParam carries the control the cancel comes from. A press in the box itself or in its list
    // leaves the list open; one anywhere else closes it.
    const auto* Sender = reinterpret_cast<const TControl*>(Message.LParam);
    if (FMRUList && Sender != this && Sender != FMRUListBox) {
        FMRUList->CloseUp(false);
    }
    TControl* Capture = GetCaptureControl();
    if (Capture && Capture != this && Capture->Parent() == this) {
        Capture->Perform(WM_CANCELMODE, 0, 0);
    }
}

void TCustomDBEditKx::CMShowingChanged(TMessage& Message) {
    // A hosted box skips the inherited handling, so a change of its showing state does not show or
    // hide the window from here.
    if (FInplaceMode) {
        return;
    }
    TCustomMaskEdit::CMShowingChanged(Message);
}

void TCustomDBEditKx::CMSysColorChange(TMessage& Message) {
    TCustomMaskEdit::CMSysColorChange(Message);
    // Bitmaps kept from before were drawn in the old system colours.
    ClearButtonsBitmapCache();
}

void TCustomDBEditKx::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case CM_GETDATALINK:
        // Hands out the pointer only; the link still belongs to the box and ends with it.
        Message.Result = reinterpret_cast<LRESULT>(FDataLink.get());
        return;
    case WM_EDITIMAGECHANGEDKx:
        RecreateWnd();
        return;
    default:
        TCustomMaskEdit::Dispatch(Message);
        return;
    }
}

void TCustomDBEditKx::DefaultHandler(TMessage& Message) {
    if (Message.Msg == WM_CHAR) {
        const Char Ch = static_cast<Char>(Message.WParam);
        if ((Ch == u'\r' && !FWantReturns) || (Ch == u'\t' && !FWantTabs) || Ch == u'\n') {
            // A tab typed into the text, not as a key that moves the focus, would vanish from it, and
            // so would a line feed, which is no key's character here (Enter's is the return).
            if (Ch == u'\t' || Ch == u'\n') {
                MessageBeep(0);
            }
            return;
        }
    }
    // Presses over the buttons or the image must not move the caret of the edit underneath. With
    // the mouse captured they pass, so a selection dragged from the text can end there.
    if (IsMouseButtonMessageKx(Message.Msg) && !MouseCapture() && IsOverButtonsOrImage(MessagePointKx(Message))) {
        return;
    }
    TCustomMaskEdit::DefaultHandler(Message);
    if (FUserTextChanged) {
        // Lowered before the call, so messages that UserTextChanged itself causes do not report
        // the same change again.
        FUserTextChanged = false;
        UserTextChanged();
    }
}

// --- TDBEditKx ---

const TClassRef& TDBEditKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TDBEditKx>(u"TDBEditKx", &TCustomDBEditKx::StaticClass());
    return Ref;
}

} // namespace kx
