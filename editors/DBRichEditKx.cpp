// DBRichEditKx.cpp: see the header.
#include "editors/DBRichEditKx.h"

#include "editors/DBCtrlsKx.h"
#include "editors/EditButtonsBoxKx.h"
#include "editors/FieldDataLinkKx.h"
#include "editors/FieldTextKx.h"
#include "gridbase/DynVarsKx.h"
#include "gridbase/KxLibVCL.h"
#include "gridbase/SpeedButtonsKx.h"
#include "gridbase/ToolCtrlsKx.h"
#include "platform/classes/Filer.h"
#include "platform/classes/Stream.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WinApi.h"

namespace kx {

// While this pointer is null, both EditButtonPressed and EditButtonClicked skip the default
// action. The press passes true as its last argument and the click passes false, so one procedure
// can tell the two apart.
TRichEditButtonActionProcKx DefaultRichEditButtonActionProcKx = nullptr;

namespace {

constexpr UINT EM_SCROLLCARET_KX = WM_USER + 49;

const char16_t* const ForeignContentNotice =
    u"This document holds pictures, tables, fields or other content that this box cannot keep. "
    u"It is shown read-only, so that an edit cannot lose that content.";

// Only the very start of the text counts: "{\rtf1 hi}" is read as RTF, while the same text after
// one leading space is loaded as plain text.
bool LooksLikeRtf(const String& Text) {
    return Text.rfind(u"{\\rtf", 0) == 0 || Text.rfind(u"{urtf", 0) == 0;
}

// The control codes are Backspace, Tab, line feed, Enter, Ctrl+V and Ctrl+X. Ctrl+C (3) and Escape
// (27) are left out, so copying or cancelling does not start an edit.
bool IsEditingChar(Char Key) {
    return Key == 8 || Key == 9 || Key == 10 || Key == 13 || Key == 22 || Key == 24 || Key >= u' ';
}

} // namespace

const TClassRef& TCustomDBRichEditKx::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TCustomDBRichEditKx>(u"TCustomDBRichEditKx", &TCustomRichEdit::StaticClass());
    return Ref;
}

TCustomDBRichEditKx::TCustomDBRichEditKx() = default;
TCustomDBRichEditKx::~TCustomDBRichEditKx() = default;

void TCustomDBRichEditKx::Create(TComponent* AOwner) {
    TCustomRichEdit::Create(AOwner);
    // The inherited setter is called directly because this class's own SetReadOnly writes to the
    // data link, which does not exist yet. The box stays read-only until EditingChanged or CMEnter
    // opens it.
    TCustomRichEdit::SetReadOnly(true);
    FDataLink.reset(New<TFieldDataLinkKx>());
    FDataLink->SetControl(this);
    FDataLink->OnDataChange = TNotifyEvent(this, &TCustomDBRichEditKx::DataChanged);
    FDataLink->OnEditingChange = TNotifyEvent(this, &TCustomDBRichEditKx::EditingChanged);
    FDataLink->OnUpdateData = TNotifyEvent(this, &TCustomDBRichEditKx::UpdateFieldData);
    FButtonsBox = New<TEditButtonsBoxKx>(this);
    FButtonsBox->SetBounds(0, 0, 0, 0);
    FButtonsBox->SetVisible(false);
    FButtonsBox->OnCreateEditButtonControl =
        TCreateEditButtonControlEvent(this, &TCustomDBRichEditKx::NewEditButtonControl);
    FButtonsBox->OnDown = TButtonDownEventKx(this, &TCustomDBRichEditKx::EditButtonPressed);
    FButtonsBox->OnClick = TNotifyEvent(this, &TCustomDBRichEditKx::EditButtonClicked);
    FButtonsBox->OnMouseUp = TMouseEvent(this, &TCustomDBRichEditKx::ButtonMouseUp);
    FButtonsBox->SetParent(this);
    FEditButtons.reset(NewEditButtons());
    FEditButtons->OnChanged = TNotifyEvent(this, &TCustomDBRichEditKx::EditButtonsChanged);
    FDynProps.reset(New<TDynVarsKx>(static_cast<TPersistent*>(this)));
    // The label has no owner, so Destroy must free it. The free notification covers the other
    // case: if the label goes first, Notification clears the pointer.
    FControlLabel = New<TControlLabelKx>(nullptr);
    FControlLabel->FreeNotification(this);
    FControlLabelLocation.reset(New<TControlLabelLocationKx>(static_cast<TControl*>(this)));
    FControlLabel->SetFocusControl(this);
    FControlLabel->UpdateCaption();
}

// The link goes first, and Notification tests it before asking for DataSource, which would go
// through it. The buttons box and the label are set to null as they are freed, because layout and
// notification code that may still run tests those pointers.
void TCustomDBRichEditKx::Destroy() {
    FDataLink.reset();
    FEditButtons.reset();
    FreeAndNil(FButtonsBox);
    FDynProps.reset();
    FreeAndNil(FControlLabel);
    FControlLabelLocation.reset();
    TCustomRichEdit::Destroy();
}

TEditButtonsKx* TCustomDBRichEditKx::NewEditButtons() {
    return New<TEditButtonsKx>(static_cast<TPersistent*>(this), TVisibleEditButtonKx::StaticClass());
}

void TCustomDBRichEditKx::NewEditButtonControl(TEditButtonControlKx*& Control) {
    Control = NewBoxEditButtonControl(this);
}

// --- properties ---

void TCustomDBRichEditKx::SetAutoDisplay(bool Value) {
    if (Value == FAutoDisplay) {
        return;
    }
    FAutoDisplay = Value;
    // Switching on loads a blob that was showing only its placeholder. Switching off leaves the
    // present document in place until the next data change.
    if (Value) {
        LoadMemo();
    }
}

String TCustomDBRichEditKx::DataField() const {
    return FDataLink->FieldName();
}

void TCustomDBRichEditKx::SetDataField(const String& Value) {
    FDataLink->SetFieldName(Value);
}

TDataSource* TCustomDBRichEditKx::DataSource() const {
    return FDataLink->DataSource();
}

void TCustomDBRichEditKx::SetDataSource(TDataSource* Value) {
    FDataLink->SetDataSource(Value);
    // The notification lets the box drop its reference in Notification when the source is
    // destroyed before it.
    if (Value) {
        Value->FreeNotification(this);
    }
}

TField* TCustomDBRichEditKx::Field() const {
    return FDataLink->Field();
}

bool TCustomDBRichEditKx::ReadOnly() const {
    return FDataLink->ReadOnly();
}

// There are two read-only flags: the link holds the setting, the inherited control holds what the
// window allows right now. EditingChanged derives the second from the first, so it has to run
// after the link is changed.
void TCustomDBRichEditKx::SetReadOnly(bool Value) {
    FDataLink->SetReadOnly(Value);
    EditingChanged(this);
}

bool TCustomDBRichEditKx::DataIndepended() const {
    return FDataLink->DataIndepended();
}

// --- the document ---

String TCustomDBRichEditKx::RtfText() const {
    // Without a window the document lives in FInternalRtfText, put there by SetRtfText or
    // DestroyWnd. This test comes before the others so that callers get the pending text and not
    // the content of a control that has not received it yet.
    if (!HandleAllocated() && !FInternalRtfText.empty()) {
        return FInternalRtfText;
    }
    if (HoldsForeignContent()) {
        return FForeignRtf; // the writer would drop what the box does not keep
    }
    TOwnedPtr<TBytesStream> Stream(New<TBytesStream>());
    Lines()->SaveToStream(*Stream);
    const TBytes Bytes = Stream->Bytes();
    return DecodeBytes(Bytes.data(), Bytes.size(), TTextEncoding::Ansi);
}

void TCustomDBRichEditKx::LoadDocument(const String& Text) {
    // What was kept of the previous document must go before the new one loads, or RtfText could
    // return the old source. Clearing the notice flag lets the explanation appear once more for
    // the new document.
    FForeignRtf.clear();
    FForeignNoticeShown = false;
    if (LooksLikeRtf(Text)) {
        const TBytes Bytes = EncodeString(Text, TTextEncoding::Ansi);
        bool Dropped = false;
        SetDocument(ReadRtf(Bytes.data(), Bytes.size(), &Dropped));
        // The full source is kept only after SetDocument, because Change clears FForeignRtf when
        // it finds the box modified. RtfText then gives back this source unaltered in place of the
        // reduced document.
        if (Dropped) {
            FForeignRtf = Text;
        }
        return;
    }
    SetText(Text);
}

void TCustomDBRichEditKx::SetRtfText(const String& Value) {
    if (ComponentState().Contains(csDesigning) && !DataIndepended()) {
        return;
    }
    // The dataset enters editing before the new text is loaded: a data change reported by Edit may
    // reload the field, and coming later it would overwrite the new text.
    if (!DataIndepended() && DataSource() && DataSource()->DataSet()) {
        DataSource()->DataSet()->Edit();
    }
    if (HandleAllocated()) {
        LoadDocument(Value);
        EditingChanged(this);
    } else {
        FInternalRtfText = Value;
    }
    // UpdateFieldData reads the value back through RtfText, which works with or without a window.
    // If the field refuses it, the link is reset so that the box does not go on showing a value
    // the field lacks, and the caller still gets the exception.
    try {
        UpdateFieldData(this);
    } catch (...) {
        FDataLink->Reset();
        throw;
    }
}

// Change marks the link modified only when FMemoLoaded is true, and then sets it to true itself.
// So the flag is false during the load, which keeps loading from counting as an edit, and is
// assigned again afterwards. For a placeholder such as "(Notes)", Loaded is false, and without the
// last line Change could leave the placeholder marked as a real document.
void TCustomDBRichEditKx::SetUnloadedText(const String& Text, bool Loaded) {
    FMemoLoaded = false;
    LoadDocument(Text);
    FMemoLoaded = Loaded;
}

void TCustomDBRichEditKx::LoadMemo() {
    TField* F = Field();
    // A document already loaded is not read again; a caller that wants a fresh read clears
    // FMemoLoaded first, as DataChanged does. EditingChanged follows in either case, since a bound
    // box is writable only once its document is loaded.
    if (!FMemoLoaded && F && F->IsBlob()) {
        SetUnloadedText(F->AsString(), true);
    }
    EditingChanged(this);
}

bool TCustomDBRichEditKx::BeginFieldEdit() {
    // Foreign content is refused before the dataset is touched, so a refused edit does not leave
    // the record in editing state.
    if (HoldsForeignContent()) {
        RefuseForeignEdit();
        return false;
    }
    if (FDataLink->Editing()) {
        return true;
    }
    TField* F = Field();
    // Edit reports a data change. With the field's text saved here, DataChanged can see that
    // nothing differs and skip the reload, which would replace the document under the user's
    // selection. The saved text is cleared on every way out, also when Edit throws, so that it
    // cannot suppress a later reload.
    if (F && F->IsBlob()) {
        FDataSave = F->AsString();
    }
    const TScopeExit Clear([this] { FDataSave.clear(); });
    FDataLink->Edit();
    return FDataLink->Editing();
}

// --- data flow ---

void TCustomDBRichEditKx::DataChanged(TObject*) {
    TField* F = Field();
    // A plain field shows its edit text only while the box has focus and the field can be
    // modified, otherwise its display text. SetFocused resets the link so that this choice is made
    // again on entering and leaving.
    if (F && !F->IsBlob()) {
        SetUnloadedText(FFocused && FDataLink->CanModify() ? F->Text() : F->DisplayText(), true);
    } else if (F) {
        if (FAutoDisplay || (FDataLink->Editing() && FMemoLoaded)) {
            // Entering editing reports a data change: an unchanged document stays as it is.
            if (FDataSave.empty() || FDataSave != F->AsString()) {
                // The flag must be cleared first, or LoadMemo would take the old document for
                // current and not read the field.
                FMemoLoaded = false;
                LoadMemo();
            }
        } else {
            // With automatic display off, a blob shows its label in brackets and stays unloaded,
            // which keeps the box read-only. Enter, a double click or SetAutoDisplay(true) loads
            // the real document.
            SetUnloadedText(u"(" + F->DisplayLabel() + u")", false);
        }
    } else if (!DataIndepended()) {
        SetUnloadedText(ComponentState().Contains(csDesigning) ? Name() : String(), false);
    }
    if (HandleAllocated()) {
        RedrawWindow(Handle(), nullptr, nullptr, RDW_FRAME | RDW_ERASE | RDW_INVALIDATE);
    }
    if (FControlLabel) {
        FControlLabel->UpdateCaption();
    }
}

void TCustomDBRichEditKx::EditingChanged(TObject*) {
    // An unbound box depends only on its setting. A bound one needs both a dataset in editing
    // state and a loaded document, so that a placeholder cannot be typed over.
    const bool Writable = DataIndepended() ? !FDataLink->ReadOnly() : FDataLink->Editing() && FMemoLoaded;
    TCustomRichEdit::SetReadOnly(!Writable || HoldsForeignContent());
}

// A beep for every refused edit; the first after a load also says why.
void TCustomDBRichEditKx::RefuseForeignEdit() {
    MessageBeep(0);
    if (FForeignNoticeShown) {
        return;
    }
    // The flag is set before the message box opens, because that box runs its own message loop:
    // another refused edit arriving meanwhile only beeps and does not open a second notice.
    FForeignNoticeShown = true;
    MessageBox(ForeignContentNotice, Application()->Title(), MB_OK | MB_ICONINFORMATION);
}

bool TCustomDBRichEditKx::DropDownDataReadOnly() const {
    // Unlike EditingChanged, this does not require the dataset to be in editing state already,
    // since SetRtfText starts the edit when a form hands its value back.
    return ReadOnly() || (!DataIndepended() && !FDataLink->CanModify()) || HoldsForeignContent();
}

void TCustomDBRichEditKx::UpdateFieldData(TObject*) {
    TField* F = Field();
    if (DataIndepended() || !F) {
        return;
    }
    // A blob receives the whole document as RTF, or the kept source for foreign content. Any other
    // field receives only the characters, so formatting applied in the box is not stored there.
    if (F->IsBlob()) {
        F->SetAsString(RtfText());
        return;
    }
    FDataLink->SetText(Text()); // the boxes' one check on a plain field
}

void TCustomDBRichEditKx::Change() {
    if (FMemoLoaded) {
        FDataLink->Modified();
    }
    FMemoLoaded = true;
    TCustomRichEdit::Change();
    // A change from code replaced the document: what was kept of it is gone.
    if (Modified()) {
        FForeignRtf.clear();
    }
}

// Resetting the link makes it deliver the field again, and with it the text form that suits the
// new focus state. Unsaved text would be lost by this, which is why CMExit updates the record
// first.
void TCustomDBRichEditKx::SetFocused(bool Value) {
    if (Value == FFocused) {
        return;
    }
    FFocused = Value;
    FDataLink->Reset();
}

void TCustomDBRichEditKx::CMEnter(TMessage& Message) {
    SetFocused(true);
    TCustomRichEdit::CMEnter(Message);
    // The window is made writable although no edit has begun, so that the first keystroke can
    // reach it; the key, paste and cut handlers then start the edit through BeginFieldEdit. An
    // unbound box needs none of this, as EditingChanged has already set its state.
    if (!DataIndepended() && FDataLink->CanModify() && !ReadOnly() && !HoldsForeignContent()) {
        TCustomRichEdit::SetReadOnly(false);
    }
}

void TCustomDBRichEditKx::CMExit(TMessage& Message) {
    // The value must be accepted before the focus state changes. On failure focus returns to the
    // box, and the rethrow skips the rest, so FFocused stays true and the typed text remains to be
    // corrected.
    try {
        FDataLink->UpdateRecord();
    } catch (...) {
        SetFocus();
        throw;
    }
    SetFocused(false);
    EditingChanged(this);
    TCustomRichEdit::CMExit(Message);
}

// --- editing messages and keys ---

void TCustomDBRichEditKx::EMSetCharFormat(TMessage& Message) {
    // CreateWnd raises FCreatingWnd while the inherited code builds the window. A format message
    // sent in that time belongs to the setup, and without this test merely showing a form could
    // put its dataset into editing.
    if (FCreatingWnd == 0) {
        BeginFieldEdit();
    }
    TCustomRichEdit::EMSetCharFormat(Message);
}

void TCustomDBRichEditKx::EMSetParaFormat(TMessage& Message) {
    BeginFieldEdit();
    TCustomRichEdit::EMSetParaFormat(Message);
}

void TCustomDBRichEditKx::WMCut(TMessage& Message) {
    if (BeginFieldEdit()) {
        TCustomRichEdit::WMCut(Message);
    }
}

void TCustomDBRichEditKx::WMPaste(TMessage& Message) {
    // On a plain field a paste the field would cut or change is refused whole, as in an edit box.
    TField* F = Field();
    if (!DataIndepended() && F && !F->IsBlob() && Clipboard()->HasFormat(CF_UNICODETEXT)) {
        const String Shown = Text();
        const String Pasted = Clipboard()->AsText();
        const int Start = SelStart();
        // This is the text as it would stand after the paste, with the selection replaced. For
        // "abcdef" with Start 2, three characters selected and "XY" pasted, it is "ab" + "XY" +
        // "f" = "abXYf". The check needs the whole result because the pasted part alone may fit
        // where the result does not.
        const String After = Shown.substr(0, Start) + Pasted + Shown.substr(Start + SelLength());
        if (!FieldHoldsTextKx(F, After)) {
            MessageBeep(0);
            return;
        }
    }
    if (BeginFieldEdit()) {
        TCustomRichEdit::WMPaste(Message);
    }
}

void TCustomDBRichEditKx::KeyDown(Word& Key, TShiftState Shift) {
    // The inherited handler runs first, so the tests below see the key as it left it, including a
    // key it set to zero.
    TCustomRichEdit::KeyDown(Key, Shift);
    if (!FMemoLoaded) {
        return;
    }
    // These keys change text: Delete, Backspace, Shift+Insert, Ctrl+V and Ctrl+X. If no edit can
    // begin, the key is zeroed so that it goes no further.
    const bool Editing = Key == VK_DELETE || Key == VK_BACK || (Key == VK_INSERT && Shift.Contains(ssShift)) ||
                         ((Key == 'V' || Key == 'X') && Shift.Contains(ssCtrl));
    if (Editing && !BeginFieldEdit()) {
        Key = 0;
    }
}

void TCustomDBRichEditKx::KeyPress(Char& Key) {
    TCustomRichEdit::KeyPress(Key);
    // A line feed is no key's character (Enter's is the return): the text would drop it unsaid.
    if (Key == u'\n') {
        MessageBeep(0);
        Key = 0;
        return;
    }
    // This test stands before the one for unbound boxes, because foreign content is protected
    // there too. Keys that are not editing characters, such as Ctrl+C, still pass.
    if (Key != 0 && HoldsForeignContent() && IsEditingChar(Key)) {
        RefuseForeignEdit();
        Key = 0;
        return;
    }
    if (DataIndepended() || Key == 0) {
        return;
    }
    // While only a placeholder is shown, Enter loads the document and every other character is
    // swallowed, so that nothing is typed into the placeholder.
    if (!FMemoLoaded) {
        if (Key == 13) {
            LoadMemo();
        }
        Key = 0;
        return;
    }
    if (Key >= u' ' && !FieldTakesCharKx(Field(), Key)) {
        MessageBeep(0);
        Key = 0;
        return;
    }
    // Escape has the link deliver the field's value again, which discards what was typed since.
    if (Key == 27) {
        FDataLink->Reset();
        return;
    }
    if (IsEditingChar(Key) && !BeginFieldEdit()) {
        Key = 0;
    }
}

void TCustomDBRichEditKx::DblClick() {
    if (FMemoLoaded) {
        TCustomRichEdit::DblClick();
        return;
    }
    LoadMemo();
}

void TCustomDBRichEditKx::SetChangeNotify(bool On) {
    if (!HandleAllocated()) {
        return;
    }
    // The present mask is read and only the change bit is altered, so that other notifications the
    // control has asked for stay on.
    LPARAM Mask = SendMessage(Handle(), EM_GETEVENTMASK, 0, 0);
    Mask = On ? (Mask | ENM_CHANGE) : (Mask & ~ENM_CHANGE);
    SendMessage(Handle(), EM_SETEVENTMASK, 0, Mask);
}

// A press selects and may drag text, but never changes the document by itself.
void TCustomDBRichEditKx::MouseWithoutChangeNotify(TMessage& Message) {
    SetChangeNotify(false);
    // The guard turns notification back on even if the message handler throws; otherwise later
    // typing would no longer reach Change and the link would not learn of it. If the window is
    // gone by then, SetChangeNotify does nothing.
    const TScopeExit On([this] { SetChangeNotify(true); });
    TCustomRichEdit::Dispatch(Message);
}

void TCustomDBRichEditKx::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        MouseWithoutChangeNotify(Message);
        return;
    case WM_CLEAR:
        // Clearing the selection deletes text, so it needs an edit in progress just as cutting
        // does; if refused, the message is dropped.
        if (BeginFieldEdit()) {
            TCustomRichEdit::Dispatch(Message);
        }
        return;
    case CM_GETDATALINK:
        Message.Result = ObjectToMessageParam(FDataLink.get());
        return;
    default:
        TCustomRichEdit::Dispatch(Message);
    }
}

// --- window ---

void TCustomDBRichEditKx::DefineProperties(TFiler* Filer) {
    TCustomRichEdit::DefineProperties(Filer);
    // The document is streamed with the form only for an unbound box that has a window and some
    // lines. A bound box has its content in the field.
    const bool HasData = HandleAllocated() && Lines()->Count() > 0 && DataIndepended();
    Filer->DefineProperty(
        u"RtfText", [this](TReader& R) { SetRtfText(R.ReadString()); },
        [this](TWriter& W) { W.WriteString(RtfText()); }, HasData);
}

void TCustomDBRichEditKx::CreateParams(TCreateParams& Params) {
    TCustomRichEdit::CreateParams(Params);
    // The buttons box is a child window lying over the editor; with this style the editor does not
    // paint across it.
    Params.Style |= WS_CLIPCHILDREN;
}

void TCustomDBRichEditKx::CreateWnd() {
    // A counter with a scope guard, so that the mark is lowered even if the inherited creation
    // throws. Left raised, it would stop character formatting from ever starting an edit.
    ++FCreatingWnd;
    {
        const TScopeExit Done([this] { --FCreatingWnd; });
        TCustomRichEdit::CreateWnd();
    }
    LayoutEditButtons();
    if (!FInternalRtfText.empty()) {
        // The kept text is copied and the member emptied before loading, so that a later window
        // does not receive it again. FMemoLoaded is read beforehand because SetUnloadedText
        // overwrites it: a placeholder stays a placeholder and a real document stays loaded.
        const String Kept = FInternalRtfText;
        FInternalRtfText.clear();
        const bool Loaded = FMemoLoaded;
        SetUnloadedText(Kept, Loaded);
    }
}

void TCustomDBRichEditKx::DestroyWnd() {
    // Only a window about to be recreated needs its document carried over. It has to be read
    // before the inherited call, while the control still holds it; CreateWnd puts it into the new
    // window.
    if (ControlState().Contains(csRecreating)) {
        FInternalRtfText = RtfText();
    }
    TCustomRichEdit::DestroyWnd();
}

void TCustomDBRichEditKx::WMSize(TMessage& Message) {
    TCustomRichEdit::WMSize(Message);
    LayoutEditButtons();
}

void TCustomDBRichEditKx::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomRichEdit::Notification(AComponent, Operation);
    if (Operation != opRemove) {
        return;
    }
    if (FDataLink && AComponent == DataSource()) {
        SetDataSource(nullptr);
    }
    if (AComponent == FControlLabel) {
        FControlLabel = nullptr;
    }
}

void TCustomDBRichEditKx::CMVisibleChanged(TMessage& Message) {
    TCustomRichEdit::CMVisibleChanged(Message);
    if (FControlLabel) {
        FControlLabel->UpdateVisibility();
    }
}

// --- edit buttons ---

TRect TCustomDBRichEditKx::CalcEditButtonsRect() {
    // The buttons take a strip at the right edge, or at the left in right-to-left layout. With a
    // client width of 200 and buttons 17 wide, that is 183 to 200, or 0 to 17.
    const TRect Client = ClientRect();
    const int W = FButtonsBox ? FButtonsBox->ButtonsWidth() : 0;
    if (UseRightToLeftAlignment()) {
        return TRect{Client.Left, Client.Top, Client.Left + W, Client.Bottom};
    }
    return TRect{Client.Right - W, Client.Top, Client.Right, Client.Bottom};
}

TRect TCustomDBRichEditKx::CalcEditTextRect() {
    // The complement of CalcEditButtonsRect: with the same 200 and 17, text runs from 0 to 183, or
    // from 17 to 200 in right-to-left layout. Both must use the same width, or text would run
    // under the buttons.
    TRect R = ClientRect();
    const int W = FButtonsBox ? FButtonsBox->ButtonsWidth() : 0;
    if (UseRightToLeftAlignment()) {
        R.Left += W;
    } else {
        R.Right -= W;
    }
    return R;
}

void TCustomDBRichEditKx::SetEditRect() {
    if (!HandleAllocated()) {
        return;
    }
    TRect R = CalcEditTextRect();
    SendMessage(Handle(), EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&R));
    SendMessage(Handle(), EM_SCROLLCARET_KX, 0, 0);
}

void TCustomDBRichEditKx::LayoutEditButtons() {
    if (!FButtonsBox || !HandleAllocated()) {
        return;
    }
    // The count is set before the loop because BtnCtlList is indexed up to it. Bounds are computed
    // after EndLayout, since they depend on the width the box reports for its new buttons.
    FButtonsBox->BeginLayout();
    FButtonsBox->SetButtonsCount(FEditButtons->Count());
    FButtonsBox->SetMaxButtonHeight(ClientHeight());
    for (int I = 0; I < FEditButtons->Count(); ++I) {
        FButtonsBox->BtnCtlList()[I].EditButton = FEditButtons->Items(I);
    }
    FButtonsBox->EndLayout();
    if (FButtonsBox->ButtonsWidth() >= 1) {
        TRect R = CalcEditButtonsRect();
        R.Bottom = R.Top + FButtonsBox->ButtonHeight();
        FButtonsBox->SetBoundsRect(R);
        FButtonsBox->SetVisible(true);
    } else {
        FButtonsBox->SetVisible(false);
    }
    FButtonsBox->SetBorderActive(true);
    FButtonsBox->UpdateEditButtonControlsState();
    // Only the first button without its own handling gets the default action.
    bool Given = false;
    for (int I = 0; I < FEditButtons->Count(); ++I) {
        TEditButtonKx* Button = FEditButtons->Items(I);
        const TDropDownFormCallParamsKx* Params = Button->DropDownFormParams();
        // A button is free when it has no click or press handler and no drop-down form, given or
        // by class name. If the first of three buttons has OnClick and the other two are free,
        // only the second gets the default action.
        const bool Free = !Button->OnClick() && !Button->OnDown() && !Params->DropDownForm() &&
                          Params->DropDownFormClassName().empty();
        Button->SetParentDefinedDefaultAction(Free && !Given);
        Given = Given || Free;
    }
    // This comes last because the text area is whatever the final button width leaves over.
    SetEditRect();
}

void TCustomDBRichEditKx::EditButtonsChanged(TObject*) {
    LayoutEditButtons();
}

void TCustomDBRichEditKx::GetVarValue(Variant& Value) {
    Value = Variant(RtfText());
}

void TCustomDBRichEditKx::SetVarValue(const Variant& Value) {
    SetRtfText(VarToStrSafe(Value));
}

void TCustomDBRichEditKx::DefaultDropDownForm(TCustomForm*& Form, bool& FreeFormOnClose) {
    Form = DefaultRichEditorFormClassKx ? DropDownFormGlobalRef(*DefaultRichEditorFormClassKx) : nullptr;
    if (Form) {
        FreeFormOnClose = false;
    }
}

void TCustomDBRichEditKx::ShowButtonDropDownForm(TEditButtonKx* Button, TEditButtonControlKx* Control,
                                                 bool UseDefaultForm, bool& Handled) {
    // A button held down already has its form on screen; reporting the press as handled stops a
    // second one from opening and the later steps from running.
    if (Control && Control->AlwaysDown()) {
        Handled = true; // its form is open
        return;
    }
    TDropDownFormCallParamsKx* Params = Button->DropDownFormParams();
    Params->FDataLink = FDataLink.get();
    Params->FEditButton = Button;
    Params->FEditButtonControl = Control;
    Params->FEditControl = this;
    Params->FField = Field();
    Params->FEditControlReadOnly = DropDownDataReadOnly();
    Params->FOnGetVarValueProc = TGetVarValueProcKx(this, &TCustomDBRichEditKx::GetVarValue);
    Params->FOnSetVarValueProc = TSetVarValueProcKx(this, &TCustomDBRichEditKx::SetVarValue);
    Params->FOnOpenDropDownFormProc = OnOpenDropDownForm;
    Params->FOnCloseDropDownFormProc =
        TEditControlCloseDropDownFormEventKx(this, &TCustomDBRichEditKx::DropDownFormClosed);
    // The parameters belong to the button and outlast this call, so a default-form handler set by
    // an earlier call is removed before deciding whether this one needs it.
    Params->FOnGetActualDropDownFormProc = nullptr;
    if (UseDefaultForm) {
        Params->FOnGetActualDropDownFormProc = TGetDropDownFormEventKx(this, &TCustomDBRichEditKx::DefaultDropDownForm);
    }
    Params->CheckShowDropDownForm(Handled);
    if (Handled) {
        // The click that ends this press must not close what it just opened.
        FDroppedDown = true;
        FNoClickCloseUp = true;
    }
}

void TCustomDBRichEditKx::CloseUp(bool) {
    FDroppedDown = false;
    if (FButtonsBox && FButtonsBox->ButtonsCount() > 0) {
        FButtonsBox->BtnCtlList()[0].EditButtonControl->SetAlwaysDown(false);
    }
}

void TCustomDBRichEditKx::DropDownFormClosed(TWinControl* EditControl, TEditButtonKx* Button, bool Accept,
                                             TCustomForm* DropDownForm, TDynVarsKx* DynParams) {
    // Every button is released, whichever one opened the form, whereas CloseUp releases only the
    // first.
    for (const TEditButtonControlLineRec& Rec : FButtonsBox->BtnCtlList()) {
        Rec.EditButtonControl->SetAlwaysDown(false);
    }
    FDroppedDown = false;
    if (OnCloseDropDownForm) {
        OnCloseDropDownForm(EditControl, Button, Accept, DropDownForm, DynParams);
    }
}

void TCustomDBRichEditKx::EditButtonPressed(TObject* Sender, bool TopButton, bool& AutoRepeat, bool& Handled) {
    auto* Control = dynamic_cast<TEditButtonControlKx*>(Sender);
    // The control's Tag is its index in BtnCtlList, so a control whose index is past the current
    // count is ignored.
    if (!Control || Control->Tag() >= FButtonsBox->ButtonsCount()) {
        return;
    }
    SetFocus();
    Handled = false;
    TEditButtonKx* Button = FButtonsBox->BtnCtlList()[Control->Tag()].EditButton;
    // The steps run in order of precedence: the button's own press handler, its drop-down form,
    // its menu, then the default action. Each runs only if those before it left Handled false.
    if (Button->OnDown()) {
        Button->OnDown()(Sender, TopButton, AutoRepeat, Handled);
    }
    if (!Handled) {
        ShowButtonDropDownForm(Button, Control, false, Handled);
    }
    if (!Handled && Button->DropdownMenu()) {
        const TPoint P = Control->ClientToScreen(TPoint{0, Control->Height()});
        Button->DropdownMenu()->Popup(P.X, P.Y);
        if (PeekMouseDownOnControl(Control)) {
            Control->Perform(WM_LBUTTONUP, 0, 0);
        }
        Handled = true;
    }
    if (!Handled && Button->DefaultAction() && DefaultRichEditButtonActionProcKx) {
        DefaultRichEditButtonActionProcKx(this, Button, Control, Handled, true);
    }
}

void TCustomDBRichEditKx::EditButtonClicked(TObject* Sender) {
    auto* Control = dynamic_cast<TEditButtonControlKx*>(Sender);
    if (!Control || Control->Tag() >= FButtonsBox->ButtonsCount()) {
        return;
    }
    TEditButtonKx* Button = FButtonsBox->BtnCtlList()[Control->Tag()].EditButton;
    bool Handled = false;
    Button->Click(Sender, Handled);
    if (!Handled) {
        // A press that opens a form sets FDroppedDown and FNoClickCloseUp. The click ending that
        // press therefore skips the close and clears the second flag below; the next click on the
        // first button finds only FDroppedDown set and closes.
        if (FDroppedDown && !FNoClickCloseUp && Control->Tag() == 0) {
            CloseUp(false);
        } else if (DefaultRichEditButtonActionProcKx && Button->DefaultAction()) {
            DefaultRichEditButtonActionProcKx(this, Button, Control, Handled, false);
        }
    }
    FNoClickCloseUp = false;
}

void TCustomDBRichEditKx::ButtonMouseUp(TObject* Sender, TMouseButton, TShiftState, int X, int Y) {
    auto* Control = dynamic_cast<TControl*>(Sender);
    // A press released outside the button brings no click to clear the flag. Left set, it would
    // make the next real click fail to close the form.
    if (Control && (X < 0 || X >= Control->ClientWidth() || Y < 0 || Y >= Control->ClientHeight())) {
        FNoClickCloseUp = false;
    }
}

// --- label ---

String TCustomDBRichEditKx::DefaultLabelCaption() {
    return DefaultControlLabelCaption(Field(), *this);
}

int TCustomDBRichEditKx::CalcTextHeight() {
    return 0;
}

void TCustomDBRichEditKx::PlaceControlLabel() {
    PlaceControlLabelByLocation(FControlLabel, FControlLabelLocation.get());
}

void TCustomDBRichEditKx::ControlLabelLocationChanged() {
    // While the form is being read, positions and sizes may still change, so placing the label is
    // left to later calls such as SetBounds.
    if (!ComponentState().Contains(csLoading)) {
        PlaceControlLabel();
    }
}

void TCustomDBRichEditKx::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    TCustomRichEdit::SetBounds(ALeft, ATop, AWidth, AHeight);
    PlaceControlLabel();
}

void TCustomDBRichEditKx::SetName(const String& NewName) {
    TCustomRichEdit::SetName(NewName);
    // The caption is refreshed before the label is placed, so that placement works with the new
    // text.
    if (FControlLabel) {
        FControlLabel->UpdateCaption();
    }
    PlaceControlLabel();
}

void TCustomDBRichEditKx::SetParent(TWinControl* AParent) {
    TCustomRichEdit::SetParent(AParent);
    ControlLabelFollowParent(FControlLabel);
}

const TClassRef& TDBRichEditKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TDBRichEditKx>(u"TDBRichEditKx", &TCustomDBRichEditKx::StaticClass());
    return Ref;
}

// ---- the default button action

void DefaultRichEditButtonAction(TCustomDBRichEditKx* Box, TEditButtonKx* Button, TEditButtonControlKx* Control,
                                 bool& Handled, bool IsMouseDown) {
    const TEditButtonStyleKx Style = Button->Style();
    // Drop-down styles act on the press, the ellipsis only on the click. The press therefore
    // leaves an ellipsis unhandled, and the modal form opens once.
    if ((Style == ebsDropDownKx || Style == ebsAltDropDownKx) && IsMouseDown) {
        Box->ShowButtonDropDownForm(Button, Control, true, Handled);
        return;
    }
    if (Style != ebsEllipsisKx || IsMouseDown || !DefaultRichEditorFormClassKx) {
        return;
    }
    TCustomForm* Form = DropDownFormGlobalRef(*DefaultRichEditorFormClassKx);
    auto* Intf = dynamic_cast<IDynParamsInteractableKx*>(Form);
    if (!Intf) {
        return;
    }
    if (auto* DropDown = dynamic_cast<IDropDownFormKx*>(Form)) {
        DropDown->SetReadOnly(Box->DropDownDataReadOnly());
    }
    TOwnedPtr<TDynVarsKx> Bag(New<TDynVarsKx>(static_cast<TPersistent*>(nullptr)));
    // The document travels as a single unnamed variable at index 0, the same place it is read from
    // after the form closes.
    Bag->CreateDynVar(String(), Variant(Box->RtfText()));
    Intf->SetDynParams(Bag.get());
    // Declared after Bag, this guard runs before Bag is freed, so the form, which outlives this
    // call, is not left pointing at a destroyed bag.
    const TScopeExit Detach([&] { Intf->SetDynParams(nullptr); });
    // Any result other than mrOk leaves the document untouched, yet the click still counts as
    // handled.
    if (Form->ShowModal() == mrOk) {
        Box->SetRtfText(VarToStrSafe(Intf->GetDynParams()->GetItem(0)->Value()));
    }
    Handled = true;
}

} // namespace kx
