// DBCheckBoxKx.cpp: see the header.
#include "editors/DBCheckBoxKx.h"

#include "editors/FieldDataLinkKx.h"
#include "editors/FieldTextKx.h"
#include "gridbase/ControlPaintKx.h"
#include "gridbase/DynVarsKx.h"
#include "gridbase/KxLibVCL.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Themes.h"
#include "platform/ui/WinApi.h"

#include <vector>

namespace kx {

namespace {

// Shows a database field, or a value of its own when data independent, as a three-state check box
// and writes the user's choice back. Data comes in through LinkDataChanged, which turns the value
// into a state for ApplyState. Toggle only changes the state and marks the link modified, and the
// value is written when the link asks for it through LinkUpdateData; SetState writes at once. Both
// enter edit mode before they change the state. FModified marks a state that differs from the
// data, while FClicksDisabled and FDataPosting hold back clicks and nested writes.
const String DefaultValueChecked = u"True";
const String DefaultValueUnchecked = u"False";
constexpr int CaptionGap = 5;

// Splits at semicolons and keeps empty items, except one after the last semicolon: "Y;Yes" and
// "Y;Yes;" both give two items, ";Y" gives an empty one and "Y". An empty list gives none.
// ValueMatches covers the dropped last item itself.
std::vector<String> SplitList(const String& List) {
    std::vector<String> Items;
    std::size_t Start = 0;
    while (Start < List.size()) {
        const std::size_t End = std::min(List.find(u';', Start), List.size());
        Items.push_back(List.substr(Start, End - Start));
        Start = End + 1;
    }
    return Items;
}

WPARAM CheckOf(TCheckBoxState State) {
    return State == cbChecked ? BST_CHECKED : (State == cbGrayed ? BST_INDETERMINATE : BST_UNCHECKED);
}

// The field must not be null; callers test that first.
bool IsBooleanField(const TField* F) {
    return F->DataType() == ftBoolean;
}

} // namespace

const TClassRef& TCustomDBCheckBoxKx::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TCustomDBCheckBoxKx>(u"TCustomDBCheckBoxKx", &TCustomCheckBox::StaticClass());
    return Ref;
}

const TClassRef& TDBCheckBoxKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TDBCheckBoxKx>(u"TDBCheckBoxKx", &TCustomDBCheckBoxKx::StaticClass());
    return Ref;
}

TCustomDBCheckBoxKx::TCustomDBCheckBoxKx() = default;
TCustomDBCheckBoxKx::~TCustomDBCheckBoxKx() = default;

void TCustomDBCheckBoxKx::Create(TComponent* AOwner) {
    TCustomCheckBox::Create(AOwner);
    // Without double clicks, the second of two quick presses counts as a click of its own, so the
    // box toggles twice.
    FControlStyle.Exclude(csDoubleClicks);
    // Lets a container paint copies of the box for other records; PaintCheckControl has a branch
    // for that.
    FControlStyle.Include(csReplicatable);
    SetBounds(Left(), Top(), 97, 17);
    SetTabStop(true);
    FValueCheck = DefaultValueChecked;
    FValueUncheck = DefaultValueUnchecked;
    FDataLink.reset(New<TFieldDataLinkKx>());
    FDataLink->SetControl(this);
    FDataLink->OnDataChange = TNotifyEvent(this, &TCustomDBCheckBoxKx::LinkDataChanged);
    FDataLink->OnUpdateData = TNotifyEvent(this, &TCustomDBCheckBoxKx::LinkUpdateData);
    FDataLink->OnEditingChange = TNotifyEvent(this, &TCustomDBCheckBoxKx::LinkEditingChanged);
    FDynProps.reset(New<TDynVarsKx>(static_cast<TPersistent*>(this)));
    // A value that is neither true nor false reads as grayed, so a data-independent box is given
    // false to start unchecked.
    FDataLink->DataIndependentValue = Variant(false);
}

void TCustomDBCheckBoxKx::Destroy() {
    // The link goes before the inherited teardown. Notification may still be called after this,
    // which is why it tests FDataLink before asking for the data source.
    FDataLink.reset();
    FDynProps.reset();
    TCustomCheckBox::Destroy();
}

// ---- data

TDataSource* TCustomDBCheckBoxKx::DataSource() const {
    return FDataLink->DataSource();
}

void TCustomDBCheckBoxKx::SetDataSource(TDataSource* Value) {
    // A fixed data source is not replaced by the one read while the form loads.
    if (!(FDataLink->DataSourceFixed() && ComponentState().Contains(csLoading))) {
        FDataLink->SetDataSource(Value);
    }
    if (Value) {
        // Asks to be told when the data source is destroyed, so that Notification can clear the
        // link instead of leaving a dangling pointer.
        Value->FreeNotification(this);
    }
}

const String& TCustomDBCheckBoxKx::DataField() const {
    return FDataLink->FieldName();
}

void TCustomDBCheckBoxKx::SetDataField(const String& Value) {
    FDataLink->SetFieldName(Value);
}

TField* TCustomDBCheckBoxKx::Field() const {
    return FDataLink->Field();
}

bool TCustomDBCheckBoxKx::ReadOnly() const {
    return FDataLink->ReadOnly();
}

void TCustomDBCheckBoxKx::SetReadOnly(bool Value) {
    FDataLink->SetReadOnly(Value);
}

bool TCustomDBCheckBoxKx::DataIndependent() const {
    return FDataLink->DataIndepended();
}

void TCustomDBCheckBoxKx::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomCheckBox::Notification(AComponent, Operation);
    if (Operation == opRemove && FDataLink && AComponent == DataSource()) {
        SetDataSource(nullptr);
    }
}

void TCustomDBCheckBoxKx::SetDynProps(const TDynVarsKx* Value) {
    FDynProps->Assign(Value);
}

bool TCustomDBCheckBoxKx::ValueMatches(const String& List, const String& Text) {
    for (const String& Item : SplitList(List)) {
        if (CompareTextLocale(Item, Text) == 0) {
            return true;
        }
    }
    // Empty text matches an empty list or one that ends in a semicolon: "N;" accepts "N" and the
    // empty text, "N" alone does not. The test for an empty list must come first, as back() needs
    // a character.
    return Text.empty() && (List.empty() || List.back() == u';');
}

// Turns the current value into a state without changing anything, so painting can call it too.
// With no field the box reads as unchecked.
TCheckBoxState TCustomDBCheckBoxKx::FieldCheckState() const {
    if (DataIndependent()) {
        const Variant& V = FDataLink->DataIndependentValue;
        if (VariantsEqual(V, Variant(true))) {
            return cbChecked;
        }
        return VariantsEqual(V, Variant(false)) ? cbUnchecked : cbGrayed;
    }
    const TField* F = Field();
    if (!F) {
        return cbUnchecked;
    }
    // The direct boolean reading applies only while both value lists have their defaults. With
    // custom lists even a boolean field is compared as text.
    if (IsBooleanField(F) && FValueCheck == DefaultValueChecked && FValueUncheck == DefaultValueUnchecked) {
        if (F->IsNull()) {
            return cbGrayed;
        }
        return F->AsBoolean() ? cbChecked : cbUnchecked;
    }
    const String Text = F->AsString();
    // The checked list is tried first, so a text found in both lists reads as checked. Text in
    // neither gives grayed; a null text field reads as empty text, so it is grayed unless one of
    // the lists accepts that.
    if (ValueMatches(FValueCheck, Text)) {
        return cbChecked;
    }
    return ValueMatches(FValueUncheck, Text) ? cbUnchecked : cbGrayed;
}

void TCustomDBCheckBoxKx::LinkDataChanged(TObject*) {
    ApplyState(FieldCheckState());
    // Must follow ApplyState, which sets FModified whenever the state changes. A state that came
    // from the data is not a pending change.
    FModified = false;
}

// A change of the link's editing state drops the link's pending change; a box still showing that
// change would claim a state the field does not hold.
void TCustomDBCheckBoxKx::LinkEditingChanged(TObject*) {
    if (FModified && !FDataLink->IsModified()) {
        LinkDataChanged(nullptr);
    }
}

void TCustomDBCheckBoxKx::LinkUpdateData(TObject*) {
    UpdateData();
}

void TCustomDBCheckBoxKx::SetValueChecked(const String& Value) {
    FValueCheck = Value;
    // The same field text can mean another state under the new list, so the state is read again.
    LinkDataChanged(nullptr);
}

void TCustomDBCheckBoxKx::SetValueUnchecked(const String& Value) {
    FValueUncheck = Value;
    LinkDataChanged(nullptr);
}

bool TCustomDBCheckBoxKx::IsStateStored() const {
    // A bound box gets its state from the field, so only a data-independent one has a state worth
    // storing, and unchecked is where it starts anyway.
    return DataIndependent() && FState != cbUnchecked;
}

bool TCustomDBCheckBoxKx::IsValueCheckedStored() const {
    return FValueCheck != DefaultValueChecked;
}

bool TCustomDBCheckBoxKx::IsValueUncheckedStored() const {
    return FValueUncheck != DefaultValueUnchecked;
}

// ---- state

void TCustomDBCheckBoxKx::SetState(TCheckBoxState Value) {
    // In the designer a bound box keeps showing its field; only a data-independent state can be
    // set there.
    if (ComponentState().Contains(csDesigning) && !DataIndependent()) {
        return;
    }
    try {
        if (!DataIndependent() && DataSource() && DataSource()->DataSet()) {
            // Edit mode comes before the new state, because entering it can make the link reload
            // the box and overwrite a state applied earlier.
            DataSource()->DataSet()->Edit();
        }
        ApplyState(Value);
        // An OnUpdateData handler may set the state itself. No second update starts then; the one
        // in progress writes the new state once the handler returns, unless it reports the work as
        // handled.
        if (!FDataPosting) {
            UpdateData();
        }
    } catch (...) {
        // If editing or writing fails, the link is reset and the caller still gets the exception.
        FDataLink->Reset();
        throw;
    }
}

void TCustomDBCheckBoxKx::ApplyState(TCheckBoxState Value) {
    if (Value == FState) {
        return;
    }
    FState = Value;
    // Keeps the native button's check mark in step with FState.
    Perform(BM_SETCHECK, CheckOf(Value), 0);
    // Changes that come from the data also run Click; only taking the focus for a mouse press
    // holds it back.
    if (!FClicksDisabled) {
        Click();
    }
    Invalidate();
    FModified = true;
}

// With AllowGrayed the cycle is unchecked, grayed, checked, unchecked. Without it grayed is
// skipped, yet a box grayed by a null field still moves on to checked.
void TCustomDBCheckBoxKx::Toggle() {
    TCheckBoxState Next = cbUnchecked;
    switch (FState) {
    case cbUnchecked:
        Next = AllowGrayed() ? cbGrayed : cbChecked;
        break;
    case cbChecked:
        Next = cbUnchecked;
        break;
    case cbGrayed:
        Next = cbChecked;
        break;
    }
    // A state whose value the field would cut or change ("True" in a string of 3, a character its
    // code page lacks) is refused before the record is touched: the box keeps its state.
    if (!DataIndependent() && !FieldHoldsValueKx(Field(), StateValue(Next))) {
        MessageBeep(0);
        return;
    }
    // Asked before the state changes: if the link refuses to edit, the box stays as it was.
    if (!FDataLink->Edit()) {
        return;
    }
    ApplyState(Next);
    // Nothing is written to the field here; the link is only told that a change is pending.
    FDataLink->Modified();
    Invalidate();
}

void TCustomDBCheckBoxKx::UpdateData() {
    bool Handled = false;
    {
        // The flag covers only the handler's run, hence the inner block, and the scope exit clears
        // it even when the handler throws.
        FDataPosting = true;
        TScopeExit Posting([this] { FDataPosting = false; });
        if (OnUpdateData) {
            OnUpdateData(this, Handled);
        }
    }
    if (!Handled) {
        WriteStateToField();
    }
}

// Grayed becomes null. Other states become a boolean for a boolean field, a missing field or a
// data-independent box, else the first item of the matching list: with "Y;Yes" both texts read as
// checked, but "Y" is written. An empty list writes an empty string.
Variant TCustomDBCheckBoxKx::StateValue(TCheckBoxState State) const {
    if (State == cbGrayed) {
        return Null();
    }
    if (DataIndependent() || Field() == nullptr || IsBooleanField(Field())) {
        return Variant(State == cbChecked);
    }
    const std::vector<String> Items = SplitList(State == cbChecked ? FValueCheck : FValueUncheck);
    return Variant(Items.empty() ? String() : Items.front());
}

void TCustomDBCheckBoxKx::WriteStateToField() {
    if (DataIndependent()) {
        FDataLink->SetValue(StateValue(FState));
        return;
    }
    WriteFieldValueKx(Field(), StateValue(FState));
}

// ---- input

bool TCustomDBCheckBoxKx::TakeFocusForPress() {
    if (Focused() || ComponentState().Contains(csDesigning)) {
        return true;
    }
    // Gaining the focus can make the native button report a click. CNCommand ignores it while this
    // is set, so the press itself toggles just once.
    FClicksDisabled = true;
    TScopeExit Enable([this] { FClicksDisabled = false; });
    if (CanFocus()) {
        SetFocus();
    }
    return Focused();
}

void TCustomDBCheckBoxKx::Dispatch(TMessage& Message) {
    // Hands out the link's address; the box still owns the link.
    if (Message.Msg == CM_GETDATALINK) {
        Message.Result = reinterpret_cast<LRESULT>(FDataLink.get());
        return;
    }
    // The message test comes first, so that only a left press tries to take the focus.
    if ((Message.Msg == WM_LBUTTONDOWN || Message.Msg == WM_LBUTTONDBLCLK) && !TakeFocusForPress()) {
        return; // the box refused the focus: the press is dropped
    }
    TCustomCheckBox::Dispatch(Message);
}

void TCustomDBCheckBoxKx::CNCommand(TMessage& Message) {
    if (FClicksDisabled) {
        return;
    }
    TCustomCheckBox::CNCommand(Message);
}

void TCustomDBCheckBoxKx::KeyPress(Char& Key) {
    TCustomCheckBox::KeyPress(Key);
    if (Key == VK_BACK || Key == u' ') {
        // Only starts editing; the toggle itself comes from the button's click.
        FDataLink->Edit();
    } else if (Key == VK_ESCAPE) {
        FDataLink->Reset();
        // Clearing the key keeps Escape from being processed further.
        Key = 0;
    }
}

void TCustomDBCheckBoxKx::CMWantSpecialKey(TMessage& Message) {
    TCustomCheckBox::CMWantSpecialKey(Message);
    // Escape is claimed only while a change is pending. Otherwise it stays free for the form, for
    // example to close a dialog.
    if (static_cast<Word>(Message.WParam) == VK_ESCAPE && FModified) {
        Message.Result = 1;
    }
}

void TCustomDBCheckBoxKx::CMExit(TMessage& Message) {
    try {
        // Pending changes are written before the box is left. If that fails, the focus returns
        // here and the inherited exit is skipped, so the user can correct the value.
        FDataLink->UpdateRecord();
    } catch (...) {
        SetFocus();
        throw;
    }
    TCustomCheckBox::CMExit(Message);
}

// ---- look

void TCustomDBCheckBoxKx::SetFlat(bool Value) {
    if (Value == FFlat) {
        return;
    }
    FFlat = Value;
    RecreateWnd();
}

void TCustomDBCheckBoxKx::SetAlwaysShowBorder(bool Value) {
    if (Value == FAlwaysShowBorder) {
        return;
    }
    FAlwaysShowBorder = Value;
    Invalidate();
}

bool TCustomDBCheckBoxKx::CaptionLeftOfGlyph() const {
    // Right-to-left layout swaps the sides: a left-justified caption is left of the glyph in
    // normal layout and right of it when mirrored, and the other way round for a right-justified
    // one.
    return (Alignment() == taLeftJustify) != UseRightToLeftAlignment();
}

void TCustomDBCheckBoxKx::Paint() {
    PaintCheckControl(*Canvas());
}

void TCustomDBCheckBoxKx::PaintCheckControl(TCanvas& Canvas) {
    // A copy is painted for whichever record is current, so it reads the field instead of FState,
    // and it never looks focused, hot or pressed.
    if (ControlState().Contains(csPaintCopy)) {
        DrawCheckBox(Canvas, FieldCheckState(), false, false, false);
        return;
    }
    DrawCheckBox(Canvas, FState, Focused(), Hot(), Pressed());
}

void TCustomDBCheckBoxKx::DrawCheckBox(TCanvas& Canvas, TCheckBoxState AState, bool IsFocused, bool IsHot,
                                       bool IsPressed) {
    const TRect Client = ClientRect();
    Canvas.Brush()->SetColor(Color());
    Canvas.FillRect(Client);
    TRect Glyph;
    TRect CaptionRect = Client;
    if (CaptionLeftOfGlyph()) {
        Glyph = AlignCheckBoxRect(Client, 1, 1);
        // The caption gets what the glyph leaves, less the gap: a glyph ending at 13 on the left
        // puts the caption at 18.
        CaptionRect.Right = Glyph.Left - CaptionGap;
    } else {
        Glyph = AlignCheckBoxRect(Client, 0, 1);
        CaptionRect.Left = Glyph.Right + CaptionGap;
    }
    DrawCaption(Canvas, CaptionRect, IsFocused);
    DrawCheckGlyph(Canvas, Glyph, AState, IsFocused, IsHot, IsPressed);
}

void TCustomDBCheckBoxKx::DrawCaption(TCanvas& Canvas, const TRect& CaptionRect, bool IsFocused) {
    Canvas.SetFont(Font());
    Canvas.Brush()->SetStyle(bsClear);
    HDC DC = Canvas.Handle();
    const unsigned Flags = WordWrap() ? DT_WORDBREAK : DT_SINGLELINE;
    TRect Text = CaptionRect;
    // This call only measures: DT_CALCRECT shrinks Text to the size of the caption and draws
    // nothing.
    DrawText(DC, Caption(), Text, Flags | DT_CALCRECT);
    // Centers the measured text vertically: a height of 17 and text of 13 move it down by 2.
    OffsetRect(Text, 0, (CaptionRect.Height() - Text.Height()) / 2 + CaptionRect.Top - Text.Top);
    // In this case the caption lies left of the glyph, so the text is pushed right, up against it.
    if (UseRightToLeftAlignment() && Alignment() == taRightJustify) {
        OffsetRect(Text, CaptionRect.Right - Text.Right, 0);
    }
    SetBkMode(DC, TRANSPARENT);
    const bool Active = Enabled() || ComponentState().Contains(csDesigning);
    if (Active) {
        SetTextColor(DC, Font()->Color());
        DrawText(DC, Caption(), Text, Flags);
    } else {
        // A disabled caption looks engraved: a highlight copy one pixel down and right, then the
        // gray text on top. The order matters, as the gray must cover the highlight.
        TRect Shifted = Text;
        OffsetRect(Shifted, 1, 1);
        SetTextColor(DC, clBtnHighlight);
        DrawText(DC, Caption(), Shifted, Flags);
        SetTextColor(DC, clGrayText);
        DrawText(DC, Caption(), Text, Flags);
    }
    if (IsFocused && !Caption().empty()) {
        TRect Focus = Text;
        InflateRect(Focus, 1, 1);
        Focus.Bottom += 1;
        // The widened frame may reach past the box, so it is cut to the client area.
        IntersectRect(Focus, Focus, ClientRect());
        // The brush was cleared for the text and is made solid again for the focus frame.
        Canvas.Brush()->SetStyle(bsSolid);
        Canvas.DrawFocusRect(Focus);
    }
}

void TCustomDBCheckBoxKx::DrawCheckGlyph(TCanvas& Canvas, const TRect& GlyphRect, TCheckBoxState AState, bool IsFocused,
                                         bool IsHot, bool IsPressed) {
    const bool Styled = StyleServices()->Enabled();
    // AlwaysShowBorder counts only while visual styles are off; with styles on, just focus or the
    // mouse makes the glyph active.
    const bool Active = IsFocused || IsHot || (FAlwaysShowBorder && !Styled);
    // In the designer a disabled box is still drawn as enabled, the same rule the caption follows.
    const bool IsEnabled = Enabled() || ComponentState().Contains(csDesigning);
    PaintButtonControl(Canvas, GlyphRect, Color(), bcsCheckboxKx, IsPressed ? 1 : 0, FFlat, Active, IsEnabled, AState,
                       true);
}

} // namespace kx
