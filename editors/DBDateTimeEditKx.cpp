// DBDateTimeEditKx.cpp: see the header.
#include "editors/DBDateTimeEditKx.h"

#include "editors/DBEditKxInternal.h"
#include "editors/EditButtonsBoxKx.h"
#include "editors/FieldDataLinkKx.h"
#include "editors/MomentTextKx.h"
#include "gridbase/EditButtonsKx.h"
#include "gridbase/KxLibVCL.h"
#include "gridbase/LibManagerKx.h"
#include "gridbase/MRUListKx.h"
#include "gridbase/SpeedButtonsKx.h"
#include "gridbase/TreeElementKx.h"
#include "gridbase/ValueRoutinesKx.h"
#include "platform/db/Field.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WinApi.h"

#include <array>

namespace kx {

namespace {

bool IsNullish(const Variant& V) {
    return VarIsNull(V) || VarIsEmpty(V);
}

// Which of year, month, day, hour, minute and second a format shows.
std::array<bool, 6> ShownElements(const TDateTimeElementsMaskPosKx& P) {
    return {P.Year.Present, P.Month.Present, P.Day.Present, P.Hour.Present, P.Min.Present, P.Sec.Present};
}

// Whether A and B agree in every element Shown.
bool SameShownElements(const std::array<bool, 6>& Shown, const TDateTimeElementsKx& A, const TDateTimeElementsKx& B) {
    for (size_t I = 0; I < Shown.size(); ++I) {
        if (Shown[I] && A[I] != B[I]) {
            return false;
        }
    }
    return true;
}

// The moment reading of Field, a date or time field's own (a time alone is no date for a date
// field); any other field's the reading of a date-time text.
TMomentReadingKx FieldMomentReading(const TField* Field, const String& Text) {
    return IsMomentFieldKx(Field) ? ReadFieldMomentText(*Field, Text, FormatSettings())
                                  : ReadMomentText(Text, FormatSettings());
}

// The value of the unmasked box's free text, read as its field reads a date or time given it (the
// digits after the seconds a decimal fraction): Null for a blank text. A moment the field does not
// keep (a year past 9999, a fraction finer than a millisecond, a time alone on a date field) beeps;
// a text that is none raises the platform's conversion error.
Variant FreeTextValue(const TField* Field, const String& Text) {
    const TMomentReadingKx Reading = FieldMomentReading(Field, Text);
    if (Reading.Blank) {
        return Null();
    }
    if (Reading.Refusal == TMomentRefusalKx::NoMoment) {
        StrToDateTime(Text);
    }
    if (!Reading.Read()) {
        MessageBeep(0);
        Abort();
    }
    return VarFromDateTime(Reading.Moment);
}

} // namespace

const TClassRef& TCustomDBDateTimeEditKx::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TCustomDBDateTimeEditKx>(u"TCustomDBDateTimeEditKx", &TCustomDBEditKx::StaticClass());
    return Ref;
}

const TClassRef& TDBDateTimeEditKx::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TDBDateTimeEditKx>(u"TDBDateTimeEditKx", &TCustomDBDateTimeEditKx::StaticClass());
    return Ref;
}

void TCustomDBDateTimeEditKx::Create(TComponent* AOwner) {
    TCustomDBEditKx::Create(AOwner);
    TControlStyle Style = ControlStyle();
    Style.Exclude(csSetCaption);
    SetControlStyle(Style);
    UpdateFourDigitYear();
    UpdateMask();
    LoadFieldValue();
    PlaceControlLabel();
    ButtonsBox()->OnMouseMove = TMouseMoveEvent(this, &TCustomDBDateTimeEditKx::ButtonMouseMove);
    RefreshEditButtons();
}

TEditButtonKx* TCustomDBDateTimeEditKx::NewEditButton() {
    auto* Button = new TVisibleEditButtonKx();
    Button->Create(static_cast<TWinControl*>(this));
    return Button;
}

// ---- format and mask

void TCustomDBDateTimeEditKx::SetKind(TDateTimeKindKx Value) {
    if (Value == FKind) {
        return;
    }
    FKind = Value;
    UpdateMask();
    Reload();
}

void TCustomDBDateTimeEditKx::SetEditFormat(const String& Value) {
    FKind = dtkCustomKx;
    if (Value == FEditFormat) {
        return;
    }
    ApplyEditFormat(Value);
    Reload();
}

void TCustomDBDateTimeEditKx::UpdateMask() {
    switch (FKind) {
    case dtkDateKx:
        ApplyEditFormat(DefaultDateEditFormat(FFourDigitYear));
        break;
    case dtkTimeKx:
        ApplyEditFormat(DefaultTimeEditFormat());
        break;
    case dtkDateTimeKx:
        ApplyEditFormat(DefaultDateEditFormat(FFourDigitYear) + u" " + DefaultTimeEditFormat());
        break;
    case dtkCustomKx:
        ApplyEditFormat(FEditFormat);
        break;
    }
}

void TCustomDBDateTimeEditKx::ApplyEditFormat(const String& Format) {
    if (Format.empty()) {
        FEditFormat.clear();
        FDateTimeFormat.clear();
        FDateTimeMaskPos = TDateTimeElementsMaskPosKx();
        TCustomMaskEdit::SetEditMask(String());
        return;
    }
    String Mask;
    TDateTimeElementsMaskPosKx MaskPos;
    EditFormatToEditMask(Format, Mask, MaskPos); // raises before anything changed
    FEditFormat = Format;
    FDateTimeFormat = EditFormatToDisplayFormat(Format);
    FDateTimeMaskPos = MaskPos;
    TCustomMaskEdit::SetEditMask(Mask);
}

void TCustomDBDateTimeEditKx::UpdateFourDigitYear() {
    const String Upper = UpperCase(FormatSettings().ShortDateFormat);
    const bool FourDigits = Upper.find(u"YYY") != String::npos;
    if (FourDigits == FFourDigitYear) {
        return;
    }
    FFourDigitYear = FourDigits;
    UpdateMask();
}

void TCustomDBDateTimeEditKx::Reload() {
    LoadFieldValue();
}

// ---- value and text

bool TCustomDBDateTimeEditKx::IsEmpty() const {
    if (!IsMasked()) {
        return EditText().empty();
    }
    return EditText() == FormatMaskText(EditMask(), String());
}

bool TCustomDBDateTimeEditKx::TextToValue(const String& Text, Variant& Value, bool Normalise) {
    TDateTimeElementsKx Elements;
    TextToDateTimeElements(Text, FDateTimeMaskPos, Elements);
    return ComposeDateTimeValue(Elements, FDateTimeMaskPos, Value, Normalise);
}

void TCustomDBDateTimeEditKx::SetTextInternally(const String& Text) {
    if (FInternalTextSetting) {
        return;
    }
    FInternalTextSetting = true;
    TScopeExit Done([this] { FInternalTextSetting = false; });
    TCustomMaskEdit::SetText(Text);
}

String TCustomDBDateTimeEditKx::FormatValue(TDateTime Value) const {
    return IsMasked() ? FormatDateTime(FDateTimeFormat, Value) : DateTimeToStr(Value);
}

void TCustomDBDateTimeEditKx::LoadFieldValue() {
    if (TField* F = Field()) {
        Variant FieldValue;
        bool Handled = false;
        if (OnGetFieldData) {
            OnGetFieldData(this, FieldValue, Handled);
        }
        if (!Handled) {
            if (F->Alignment() != Alignment()) {
                Invalidate();
            }
            FieldValue = F->Value();
        }
        ApplyVariantValue(FieldValue);
    } else {
        ApplyVariantValue(DataIndependent() ? DataLink()->DataIndependentValue : Null());
    }
    UpdateReadOnlyState();
    SetModified(false);
}

void TCustomDBDateTimeEditKx::ApplyVariantValue(const Variant& Value) {
    FWholeText.clear();
    if (IsNullish(Value)) {
        FValue = Null();
        SetTextInternally(String());
        return;
    }
    // A date or time text is read as a field reads it, the digits after the seconds a fraction of a
    // second; any other value as the platform converts it.
    const TMomentReadingKx Reading =
        VarIsStr(Value) ? ReadMomentText(Value.AsString(), FormatSettings()) : TMomentReadingKx{};
    const TDateTime Stamp = VarIsStr(Value) && Reading.Read() && !Reading.Blank ? Reading.Moment : VarToDateTime(Value);
    FValue = VarFromDateTime(Stamp);
    SetTextInternally(FormatValue(Stamp));
}

void TCustomDBDateTimeEditKx::PutEditText(const String& Text) {
    Variant NewValue = FValue;
    if (IsMasked()) {
        if (!TextToValue(Text, NewValue, false)) {
            throw Exception(u"Invalid datetime: \"" + Text + u"\"");
        }
    } else {
        NewValue = FreeTextValue(Field(), Text);
    }
    FValue = NewValue;
    SetTextInternally(Text);
}

void TCustomDBDateTimeEditKx::Change() {
    if (!FInternalTextSetting) {
        ParseTextBack();
        UpdateImageIndex();
    }
    TCustomDBEditKx::Change();
}

void TCustomDBDateTimeEditKx::ParseTextBack() {
    try {
        if (IsMasked()) {
            Variant NewValue = FValue;
            FValue = TextToValue(EditText(), NewValue, false) ? NewValue : Null();
            return;
        }
        const TMomentReadingKx Reading = ReadMomentText(EditText(), FormatSettings());
        FValue = Reading.Read() && !Reading.Blank ? VarFromDateTime(Reading.Moment) : Null();
    } catch (const EConvertError&) {
        FValue = Null();
    }
}

void TCustomDBDateTimeEditKx::ValidateEdit() {
    if (FEditValidating) {
        return;
    }
    FEditValidating = true;
    TScopeExit Done([this] { FEditValidating = false; });
    TCustomDBEditKx::ValidateEdit();
    // A value given whole is no text to complete.
    if (!IsMasked() || FWritingValue) {
        return;
    }
    const bool Whole = GivenWhole();
    Variant NewValue = Whole ? WholeMomentBase(FValue) : FValue;
    TextToValue(EditText(), NewValue, true);
    const String Completed = IsNullish(NewValue) ? String() : FormatDateTime(FDateTimeFormat, VarToDateTime(NewValue));
    // Completing what was left blank is the box's help; changing what was typed would store another
    // date than the one shown, so the text stays to be mended.
    if ((!Completed.empty() && !NormalisingKeepsTypedElements(EditText(), Completed, FDateTimeMaskPos)) ||
        !TypedEntryShown(NewValue) || TypedTimeAlone()) {
        MessageBeep(0);
        SelectAll();
        if (CanFocus()) {
            SetFocus();
        }
        Abort();
    }
    FValue = NewValue;
    // Rewriting a text that is already complete would flag the box as changed, and leaving a box in
    // which nothing was typed would then write to the field.
    if (Completed == EditText() || (Completed.empty() && IsEmpty())) {
        return;
    }
    SetTextInternally(Completed);
    if (Whole) {
        FWholeText = Completed;
    }
}

void TCustomDBDateTimeEditKx::WriteValue(const Variant& Value) {
    FWritingValue = true;
    TScopeExit Done([this] { FWritingValue = false; });
    TCustomDBEditKx::WriteValue(Value);
}

void TCustomDBDateTimeEditKx::PushValueToLink() {
    Variant Stored;
    if (DataIndependent()) {
        Stored = DataLink()->DataIndependentValue;
    } else if (TField* F = Field()) {
        Stored = F->Value();
    }
    if (FWritingValue) {
        Stored = FValue;
    } else if (IsMasked()) {
        if (GivenWhole()) {
            Stored = WholeMomentBase(Stored);
        }
        ComposeDateTimeValue(DateTimeToElements(FValue), FDateTimeMaskPos, Stored, true);
    } else {
        Stored = FreeTextValue(Field(), EditText());
    }
    DataLink()->SetValue(InHeldZoneKx(Field(), Stored));
}

String TCustomDBDateTimeEditKx::DisplayTextForPaintCopy() const {
    if (ComponentState().Contains(csDesigning) && !DataLink()->Active()) {
        return Name();
    }
    const TField* F = Field();
    if (FControlState.Contains(csPaintCopy) && F) {
        return F->IsNull() ? String() : FormatValue(F->AsDateTime());
    }
    return EditText();
}

void TCustomDBDateTimeEditKx::FilterMRUItem(const String& Item, bool& Accept) {
    String Typed = EditText();
    const Char DateSeparator = FormatSettings().DateSeparator;
    while (!Typed.empty() && (Typed.back() == u' ' || Typed.back() == DateSeparator)) {
        Typed.pop_back();
    }
    Accept = CompareTextLocale(Item.substr(0, std::min(Item.size(), Typed.size())), Typed) == 0;
}

// ---- stepping and keys

bool TCustomDBDateTimeEditKx::CanStep() {
    return IsMasked() && !ReadOnly() && DataLink()->Edit();
}

void TCustomDBDateTimeEditKx::StepElementAtCaret(bool Up) {
    int Pos = SelStart() + 1;
    int Length = 0;
    const String Stepped = StepDateTimeElement(EditText(), EditFormatToElementLetters(FEditFormat), Up, Pos, Length);
    if (Length == 0) {
        return;
    }
    TCustomMaskEdit::SetText(Stepped); // parsed back by Change
    SetSelStart(Pos - 1);
    SetSelLength(Length);
}

void TCustomDBDateTimeEditKx::KeyDown(Word& Key, TShiftState Shift) {
    TEditButtonKx* Main = EditButton();
    if (Main && Main->Visible() && Main->ShortCut() != 0 && ShortCut(Key, Shift) == Main->ShortCut()) {
        if (FCalendarVisible) {
            CloseUp(true);
        } else {
            DropDown();
        }
        Key = 0;
        return;
    }
    if (!IsMasked()) {
        TCustomDBEditKx::KeyDown(Key, Shift);
        return;
    }
    if ((Key == VK_UP || Key == VK_DOWN) && Shift.Empty() && !ReadOnly()) {
        if (OnKeyDown) {
            OnKeyDown(this, Key, Shift);
            if (Key == 0) {
                return;
            }
        }
        if (DataLink()->Edit()) {
            StepElementAtCaret(Key == VK_UP);
        }
        Key = 0; // the edit's own Up and Down would drop the element's selection
        return;
    }
    if ((Key == VK_LEFT || Key == VK_RIGHT) && Shift.Empty() && SelLength() > 1) {
        const int Start = SelStart();
        const int Last = Start + SelLength() - 1;
        SetSelStart(Key == VK_LEFT ? Start + 1 : Last);
        SetSelLength(0);
    }
    TCustomDBEditKx::KeyDown(Key, Shift);
}

void TCustomDBDateTimeEditKx::KeyPress(Char& Key) {
    if (FCalendarVisible && (Key == VK_RETURN || Key == VK_ESCAPE)) {
        CloseUp(Key == VK_RETURN);
        Key = 0;
        return;
    }
    if (!IsMasked() || !HandleAllocated() || Key < u' ') {
        TypeKey(Key);
        return;
    }
    NoteEntryKey(Key);
    TypeKey(Key);
    if (FEntrySelStart >= 0) {
        FEntryText = EditText();
        FEntrySelStart = SelStart();
        FEntrySelLength = SelLength();
        FWholeText = FEntryWhole ? FEntryText : String();
    }
}

// A character typed over the whole text starts the typed entry, one typed where the latest left
// the box continues it; any other ends it.
void TCustomDBDateTimeEditKx::NoteEntryKey(Char Key) {
    const int Length = static_cast<int>(EditText().size());
    if (FEntrySelStart >= 0 && SelStart() == FEntrySelStart && SelLength() == FEntrySelLength &&
        EditText() == FEntryText) {
        FTypedEntry += Key;
        return;
    }
    if (SelStart() == 0 && (SelLength() == 0 || SelLength() >= Length)) {
        FTypedEntry = String(1, Key);
        FEntrySelStart = 0;
        FEntryWhole = SelLength() >= Length || IsEmpty();
        return;
    }
    FTypedEntry.clear();
    FEntrySelStart = -1;
    FEntryWhole = false;
}

void TCustomDBDateTimeEditKx::TypeKey(Char& Key) {
    const TFormatSettings& Settings = FormatSettings();
    if (IsMasked() &&
        (Key == Settings.DateSeparator || Key == Settings.TimeSeparator || (Key == u' ' && HasLiteralBlank()))) {
        TypeSeparator(Key);
        Key = 0;
        return;
    }
    if (!(Key >= u'0' && Key <= u'9') || !IsMasked() || !HandleAllocated()) {
        FTypedCaret = -1;
        TCustomDBEditKx::KeyPress(Key);
        return;
    }
    const bool InRow = FollowsTypedDigit();
    const int Landing = ElementPlaceFrom(SelStart());
    TCustomDBEditKx::KeyPress(Key);
    NoteTypedDigit(InRow, Landing);
}

// Whether the caret stands where the latest typed digit left it, the text unchanged since.
bool TCustomDBDateTimeEditKx::FollowsTypedDigit() {
    return FTypedCaret >= 0 && HandleAllocated() && SelLength() == 0 && SelStart() == FTypedCaret &&
           EditText() == FTypedText;
}

// The first place at or after Pos (0-based) that belongs to an element; -1 when none does.
int TCustomDBDateTimeEditKx::ElementPlaceFrom(int Pos) const {
    const String Letters = EditFormatToElementLetters(FEditFormat);
    for (int I = std::max(Pos, 0); I < static_cast<int>(Letters.size()); ++I) {
        if (Letters[I] != u' ' && Letters[I] != u'/' && Letters[I] != u':') {
            return I;
        }
    }
    return -1;
}

// The element holding place Pos (0-based) as [Start, End); false when Pos holds none.
bool TCustomDBDateTimeEditKx::ElementAround(int Pos, int& Start, int& End) const {
    const String Letters = EditFormatToElementLetters(FEditFormat);
    if (Pos < 0 || ElementPlaceFrom(Pos) != Pos) {
        return false;
    }
    Start = Pos;
    while (Start > 0 && Letters[Start - 1] == Letters[Pos]) {
        --Start;
    }
    End = Pos;
    while (End < static_cast<int>(Letters.size()) && Letters[End] == Letters[Pos]) {
        ++End;
    }
    return true;
}

// Remembers where a typed digit left the caret, and the start of its element when the digits
// typed in a row began there: those digits are what the user means the element to hold.
void TCustomDBDateTimeEditKx::NoteTypedDigit(bool InRow, int Landing) {
    const int RunStart = FTypedRunStart;
    FTypedCaret = -1;
    FTypedRunStart = -1;
    int Start = 0;
    int End = 0;
    // A digit the mask took moved the caret past its place; one refused left it where it was.
    if (SelLength() != 0 || SelStart() <= Landing || !ElementAround(Landing, Start, End)) {
        return;
    }
    FTypedCaret = SelStart();
    FTypedText = EditText();
    if (Landing == Start || (InRow && RunStart == Start)) {
        FTypedRunStart = Start;
    }
}

// A date typed whole with its separators is stored as typed over whatever the box showed. The
// separator behind a completed element is the one the mask has already stepped over: it takes the
// next element whole. One typed inside an element that the digits before it filled from its start
// ends that element there, so no old digit stays behind them, and goes on to the next. A separator
// that cannot mean that beeps and changes nothing: one with no element after it (wrapping to the
// first element had the rest of the typing overwrite what was typed before), and one behind an
// element completed by digits typed from its middle, which keeps old digits in front of them.
void TCustomDBDateTimeEditKx::TypeSeparator(Char Separator) {
    const bool InRow = FollowsTypedDigit();
    const int RunStart = FTypedRunStart;
    FTypedCaret = -1;
    FTypedRunStart = -1;
    const String Text = EditText();
    const int Caret = std::min(SelStart(), static_cast<int>(Text.size()));
    int Start = 0;
    int End = 0;
    if (InRow && IsSeparatorAt(Text, Caret - 1, Separator)) {
        if (!ElementAround(Caret - 2, Start, End) || Start != RunStart) {
            MessageBeep(0);
            return;
        }
        if (ElementAround(Caret, Start, End)) {
            SetSelStart(Start);
            SetSelLength(End - Start);
        }
        return;
    }
    int Found = 0;
    while (Found < 255 && Caret + Found < static_cast<int>(Text.size()) &&
           !IsSeparatorAt(Text, Caret + Found, Separator)) {
        ++Found;
    }
    if (!IsSeparatorAt(Text, Caret + Found, Separator)) {
        MessageBeep(0);
        return;
    }
    if (InRow && RunStart >= 0 && ElementAround(Caret, Start, End) && Start == RunStart) {
        SetSelStart(Caret);
        SetSelLength(End - Caret);
        Perform(WM_CLEAR, 0, 0);
    }
    JumpToElementAfter(Caret + Found + 1);
}

// Whether place Pos (0-based) of Text shows Separator outside every element: a blank place of an
// element is no separator.
bool TCustomDBDateTimeEditKx::IsSeparatorAt(const String& Text, int Pos, Char Separator) const {
    const String Letters = EditFormatToElementLetters(FEditFormat);
    return Pos >= 0 && Pos < static_cast<int>(Text.size()) && Pos < static_cast<int>(Letters.size()) &&
           Text[Pos] == Separator && ElementPlaceFrom(Pos) != Pos;
}

// Whether the format parts two elements by a blank, as a date from its time.
bool TCustomDBDateTimeEditKx::HasLiteralBlank() const {
    const String Text = EditText();
    for (int Pos = 0; Pos < static_cast<int>(Text.size()); ++Pos) {
        if (IsSeparatorAt(Text, Pos, u' ')) {
            return true;
        }
    }
    return false;
}

// Selects the element at or after Place (0-based).
void TCustomDBDateTimeEditKx::JumpToElementAfter(int Place) {
    int Pos = Place + 1;
    int Length = 0;
    // The box's own format, not the default date format: a ':' typed in the hour of a date-time
    // box must reach the minute, not the year.
    if (!LocateEditFormatElement(EditFormatToElementLetters(FEditFormat), Pos, Length)) {
        return;
    }
    SetSelStart(Pos - 1);
    SetSelLength(Length);
}

bool TCustomDBDateTimeEditKx::WheelStep(TShiftState Shift, bool Up) {
    if (!Shift.Empty() || !CanStep()) {
        return false;
    }
    StepElementAtCaret(Up);
    return true;
}

bool TCustomDBDateTimeEditKx::PassWheelToCalendar(int Delta) {
    if (!FCalendarVisible || !FDropDownCalendar) {
        return false;
    }
    return FDropDownCalendar->Perform(CM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<Word>(Delta)) << 16, 0) != 0;
}

bool TCustomDBDateTimeEditKx::DoMouseWheelDown(TShiftState Shift, const TPoint& MousePos) {
    if (PassWheelToCalendar(-WHEEL_DELTA)) {
        return true;
    }
    return TCustomDBEditKx::DoMouseWheelDown(Shift, MousePos) || WheelStep(Shift, false);
}

bool TCustomDBDateTimeEditKx::DoMouseWheelUp(TShiftState Shift, const TPoint& MousePos) {
    if (PassWheelToCalendar(WHEEL_DELTA)) {
        return true;
    }
    return TCustomDBEditKx::DoMouseWheelUp(Shift, MousePos) || WheelStep(Shift, true);
}

void TCustomDBDateTimeEditKx::WMPaste(TMessage& Message) {
    TClipboard* Board = Clipboard();
    // A paste that brings no text is refused by the edit's own paste.
    const bool HasText = !Board->AsText().empty();
    if (HasText && HandleAllocated() && SelStart() == 0 && SelLength() == 1) {
        SelectAll();
    }
    if (HasText && IsMasked() && PasteMoment(Board->AsText())) {
        return;
    }
    // A moment the mask has no place for (a year of five digits, a fraction of a second) would be
    // cut into another one: refused whole.
    if (HasText && IsMasked()) {
        const TMomentReadingKx Reading = ReadBoxMomentText(Board->AsText());
        const bool Fraction = Reading.Read() && !Reading.Blank && DateTimeToTimeStamp(Reading.Moment).Time % 1000 != 0;
        if (Fraction || Reading.Refusal == TMomentRefusalKx::Range || Reading.Refusal == TMomentRefusalKx::Fraction) {
            MessageBeep(0);
            return;
        }
    }
    TCustomDBEditKx::WMPaste(Message);
}

// The reading of a text given the box: its field's own moment reading.
TMomentReadingKx TCustomDBDateTimeEditKx::ReadBoxMomentText(const String& Text) const {
    return FieldMomentReading(Field(), Text);
}

// Whether a reading (or a refusal of one) names a moment of what the format shows: a date where it
// shows one. A time alone, or a lone number, is a part typed or pasted into a date.
bool TCustomDBDateTimeEditKx::NamesFormatsMoment(const TMomentReadingKx& Reading) const {
    if (Reading.Blank || Reading.Refusal == TMomentRefusalKx::NoMoment) {
        return false;
    }
    const TDateTimeElementsMaskPosKx& P = FDateTimeMaskPos;
    return Reading.DateNamed || !(P.Year.Present || P.Month.Present || P.Day.Present);
}

// The text that shows the moment read, written over the box's value: the format's elements take
// the moment's parts and the others keep the value's, as a typed date keeps the time of a date box.
// False where the format cannot show it: a millisecond, a time of day the format has no place for,
// a date it shows in part, a year it would read back into its century window (0001 as 2001).
bool TCustomDBDateTimeEditKx::MaskTextOfMoment(const TMomentReadingKx& Reading, String& Text) const {
    const TDateTimeElementsMaskPosKx& P = FDateTimeMaskPos;
    const std::array<bool, 6> Shown = ShownElements(P);
    const TDateTimeElementsKx Given = DateTimeToElements(Reading.Moment);
    if (DateTimeToTimeStamp(Reading.Moment).Time % MSecsPerSec != 0 ||
        (Reading.DateNamed && !(Shown[0] && Shown[1] && Shown[2]))) {
        return false;
    }
    TDateTimeElementsKx Taken = Given;
    for (size_t I = 0; I < Shown.size(); ++I) {
        if (!Shown[I] && I >= 3 && Given[I] != 0) {
            return false;
        }
        Taken[I] = Shown[I] ? Given[I] : -1;
    }
    try {
        Variant Value = FValue;
        if (!ComposeDateTimeValue(Taken, P, Value, false)) {
            return false;
        }
        Text = FormatDateTime(FDateTimeFormat, VarToDateTime(Value));
    } catch (const EConvertError&) {
        return false;
    }
    TDateTimeElementsKx Back;
    return TextToDateTimeElements(Text, P, Back) && SameShownElements(Shown, Back, Given);
}

// A text pasted over the whole text that names the format's moment is written as that moment or
// refused whole with a beep: the mask would take its digits by places and run a year of five digits
// on into the hour. False for any other text, which the mask takes.
bool TCustomDBDateTimeEditKx::PasteMoment(const String& Text) {
    const bool Whole = IsEmpty() || (SelStart() == 0 && SelLength() >= static_cast<int>(EditText().size()));
    const TMomentReadingKx Reading = ReadBoxMomentText(Text);
    if (!Whole || !NamesFormatsMoment(Reading)) {
        return false;
    }
    String Shown;
    if (!Reading.Read() || !MaskTextOfMoment(Reading, Shown)) {
        MessageBeep(0);
        return true;
    }
    if (!EditCanModify()) {
        return true;
    }
    FEntrySelStart = -1;
    TCustomMaskEdit::SetText(Shown); // parsed back by Change
    FWholeText = EditText();
    SelectAll();
    return true;
}

// Whether Value, the value of the text typed in a row over the whole text, is the moment that text
// names where it names the format's: the mask took its digits by places, so that "01.01.02024
// 12:00" showed 01.01.0202 04:12:00. True where no such text was typed or it names none.
bool TCustomDBDateTimeEditKx::TypedEntryShown(const Variant& Value) const {
    if (FEntrySelStart < 0 || EditText() != FEntryText || IsNullish(Value)) {
        return true;
    }
    // Typed by the format's places, a date in another order than the locale's reads as another.
    const TDateTimeElementsMaskPosKx& P = FDateTimeMaskPos;
    if (P.Day.Present && P.Month.Present && P.Year.Present) {
        const int D = P.Day.Pos;
        const int M = P.Month.Pos;
        const int Y = P.Year.Pos;
        const TDateOrderKx Locale = LocaleDateOrder();
        const bool Same = (D < M && M < Y && Locale == TDateOrderKx::doDMY) ||
                          (M < D && D < Y && Locale == TDateOrderKx::doMDY) ||
                          (Y < M && M < D && Locale == TDateOrderKx::doYMD);
        if (!Same) {
            return true;
        }
    }
    const TMomentReadingKx Reading = ReadBoxMomentText(FTypedEntry);
    if (!NamesFormatsMoment(Reading)) {
        return true;
    }
    String Shown;
    if (!Reading.Read() || !MaskTextOfMoment(Reading, Shown)) {
        return false;
    }
    return SameShownElements(ShownElements(P), DateTimeToElements(Reading.Moment), DateTimeToElements(Value));
}

// Whether the characters typed in a row over the whole text name a time alone where the format
// shows a date ("11:00"): the mask took the hour's digits into the day and the rest would come
// from today, a date the user never gave. Pasted, the same text is refused too.
bool TCustomDBDateTimeEditKx::TypedTimeAlone() const {
    const TDateTimeElementsMaskPosKx& P = FDateTimeMaskPos;
    if (!FEntryWhole || FEntrySelStart < 0 || EditText() != FEntryText ||
        !(P.Year.Present || P.Month.Present || P.Day.Present) ||
        FTypedEntry.find(FormatSettings().TimeSeparator) == String::npos) {
        return false;
    }
    const TMomentReadingKx Reading = ReadMomentText(FTypedEntry, FormatSettings());
    return !Reading.Blank && !Reading.DateNamed && Reading.Refusal != TMomentRefusalKx::NoMoment;
}

// Whether the box shows a moment given whole: typed in a row over the whole text, or pasted over
// it, and not edited since.
bool TCustomDBDateTimeEditKx::GivenWhole() const {
    return !FWholeText.empty() && EditText() == FWholeText;
}

// The value a moment given whole is composed over: what a format that shows the time of day does
// not show of it (the milliseconds, seconds it has no place for) is zero, for the user gave the
// moment whole. A format of the date alone keeps the time held, which the box never shows.
Variant TCustomDBDateTimeEditKx::WholeMomentBase(const Variant& Held) const {
    const TDateTimeElementsMaskPosKx& P = FDateTimeMaskPos;
    if (IsNullish(Held) || !(P.Hour.Present || P.Min.Present || P.Sec.Present)) {
        return Held;
    }
    Word Y = 0, M = 0, D = 0, H = 0, N = 0, S = 0, MS = 0;
    DecodeDateTime(VarToDateTime(Held), Y, M, D, H, N, S, MS);
    return VarFromDateTime(
        EncodeDateTime(Y, M, D, P.Hour.Present ? H : 0, P.Min.Present ? N : 0, P.Sec.Present ? S : 0, 0));
}

void TCustomDBDateTimeEditKx::CMEnter(TMessage& Message) {
    UpdateFourDigitYear();
    TCustomDBEditKx::CMEnter(Message);
}

// ---- edit buttons

void TCustomDBDateTimeEditKx::DefaultButtonClickAction(TEditButtonKx*, TEditButtonControlKx*, bool&) {}

void TCustomDBDateTimeEditKx::DefaultButtonDownAction(TEditButtonKx* Button, TEditButtonControlKx* Control,
                                                      bool TopButton, bool&, bool& Handled) {
    const TEditButtonStyleKx Style = Button->Style();
    if (Style == ebsUpDownKx || Style == ebsAltUpDownKx) {
        if (CanStep()) {
            StepElementAtCaret(TopButton);
        }
        Handled = true;
        return;
    }
    if (!FCalendarVisible) {
        DropDownByButton(Button, Control, Handled);
        SetNoClickCloseUp(true);
    }
}

void TCustomDBDateTimeEditKx::DropDownByButton(TEditButtonKx* Button, TEditButtonControlKx* Control, bool& Handled) {
    if (Control) {
        Control->SetAlwaysDown(true);
    }
    MRUList()->CloseUp(false);
    DropDown();
    if (FCalendarVisible) {
        SetDroppedDownState(Button, Control);
    } else if (Control) {
        Control->SetAlwaysDown(false);
    }
    Handled = true;
}

// ---- the drop-down calendar

IPopupDateTimePickerKx* TCustomDBDateTimeEditKx::Picker() const {
    return dynamic_cast<IPopupDateTimePickerKx*>(FDropDownCalendar);
}

void TCustomDBDateTimeEditKx::EnsureCalendar() {
    const TClassRef* Class = GlobalKxLibManager() ? GlobalKxLibManager()->PopupDateTimePickerClass() : nullptr;
    if (!Class) {
        throw Exception(u"TCustomDBDateTimeEditKx.DropDown: no PopupDateTimePickerClass is set");
    }
    if (FDropDownCalendar && &FDropDownCalendar->ClassType() != Class) {
        TWinControl* Old = FDropDownCalendar;
        FDropDownCalendar = nullptr;
        Old->Free();
    }
    if (!FDropDownCalendar) {
        TObject* Instance = Class->NewInstance();
        auto* Calendar = dynamic_cast<TWinControl*>(Instance);
        if (!Calendar || !dynamic_cast<IPopupDateTimePickerKx*>(Calendar)) {
            delete Instance;
            throw Exception(u"TCustomDBDateTimeEditKx.DropDown: " + Class->ClassName() +
                            u" does not implement IPopupDateTimePickerKx");
        }
        FDropDownCalendar = detail::Construct(Calendar, static_cast<TComponent*>(this));
    }
    FDropDownCalendar->HandleNeeded();
}

void TCustomDBDateTimeEditKx::DropDown() {
    if (FCalendarVisible) {
        return;
    }
    if (OnDropDown) {
        OnDropDown(this);
    }
    const TDateTime Start = IsNullish(FValue) ? Date() : VarToDateTime(FValue);
    EnsureCalendar();
    IPopupDateTimePickerKx* Intf = Picker();
    Intf->SetTimeUnits(ScanDateTimeFormatParts(FEditFormat));
    Intf->SetOwnerFont(Font(), 0);
    TPoint Pos;
    PlacePopupNearEdit(this, FDropDownCalendar, UseRightToLeftAlignment() ? 1 : 0, Pos);
    Intf->ShowAtPoint(Pos, TCloseWinCallbackProcKx(this, &TCustomDBDateTimeEditKx::CalendarClosed), Start);
    FCalendarVisible = true;
    if (!DroppedDown()) {
        SetDroppedDownState(nullptr, nullptr);
    }
}

void TCustomDBDateTimeEditKx::ButtonMouseMove(TObject* Sender, TShiftState, int X, int Y) {
    auto* Control = dynamic_cast<TControl*>(Sender);
    if (!FCalendarVisible || !Control || Control != GetEditButtonControlByEditButton(EditButton())) {
        return;
    }
    PassDragIntoPopupKx(Control, TPoint{X, Y}, FDropDownCalendar);
}

void TCustomDBDateTimeEditKx::CalendarClosed(TWinControl*, bool Accept) {
    CloseUp(Accept);
}

bool TCustomDBDateTimeEditKx::IsCalendarWindow(HWND Wnd) const {
    if (!Wnd || !FDropDownCalendar || !FDropDownCalendar->HandleAllocated()) {
        return false;
    }
    const HWND Calendar = FDropDownCalendar->Handle();
    return Wnd == Calendar || GetParent(Wnd) == Calendar;
}

void TCustomDBDateTimeEditKx::CloseUp(bool Accept) {
    if (!FCalendarVisible) {
        return;
    }
    FCalendarVisible = false;
    if (HWND Capture = GetCapture()) {
        SendMessage(Capture, WM_CANCELMODE, 0, 0);
    }
    if (IsCalendarWindow(GetFocus()) && CanFocus()) {
        SetFocus();
    }
    IPopupDateTimePickerKx* Intf = Picker();
    Intf->HidePicker();
    if (Accept && !ReadOnly() && DataLink()->Edit()) {
        // Only the format's parts come from the calendar; the others stay those of the value.
        Variant Merged = FValue;
        if (IsMasked()) {
            ComposeDateTimeValue(DateTimeToElements(Intf->GetDateTime()), FDateTimeMaskPos, Merged, true);
        } else {
            Merged = VarFromDateTime(Intf->GetDateTime());
        }
        ApplyVariantValue(Merged);
        if (BoxFocused()) {
            SelectAll();
        }
    }
    ClearDroppedDownState();
    if (OnCloseUp) {
        OnCloseUp(this, Accept);
    }
}

void TCustomDBDateTimeEditKx::WndProc(TMessage& Message) {
    const bool KeyMessage = Message.Msg == WM_KEYDOWN || Message.Msg == WM_CHAR;
    if (KeyMessage && FClosingChar != 0) {
        // The character of the Enter or Esc whose key-down closed the calendar.
        const bool Swallow = Message.Msg == WM_CHAR && Message.WParam == FClosingChar;
        FClosingChar = 0;
        if (Swallow) {
            return;
        }
    }
    if (FCalendarVisible && KeyMessage && FDropDownCalendar->HandleAllocated()) {
        Message.Result = SendMessage(FDropDownCalendar->Handle(), Message.Msg, Message.WParam, Message.LParam);
        if (Message.Msg == WM_KEYDOWN && !FCalendarVisible &&
            (Message.WParam == VK_RETURN || Message.WParam == VK_ESCAPE)) {
            FClosingChar = static_cast<Char>(Message.WParam);
        }
        return;
    }
    TCustomDBEditKx::WndProc(Message);
}

void TCustomDBDateTimeEditKx::CMWantSpecialKey(TMessage& Message) {
    TCustomDBEditKx::CMWantSpecialKey(Message);
    const Word Key = static_cast<Word>(Message.WParam);
    if (FCalendarVisible && (Key == VK_RETURN || Key == VK_ESCAPE)) {
        Message.Result = 1;
    }
}

void TCustomDBDateTimeEditKx::CMCancelMode(TMessage& Message) {
    TCustomDBEditKx::CMCancelMode(Message);
    if (!FCalendarVisible) {
        return;
    }
    auto* Sender = reinterpret_cast<TControl*>(Message.LParam);
    const bool Ours = Sender == this || Sender == FDropDownCalendar || (Sender && ContainsControl(Sender)) ||
                      (Sender && Sender->Parent() == FDropDownCalendar);
    if (!Ours) {
        CloseUp(false);
    }
}

void TCustomDBDateTimeEditKx::WMKillFocus(TMessage& Message) {
    if (FCalendarVisible && !IsCalendarWindow(reinterpret_cast<HWND>(Message.WParam))) {
        CloseUp(false);
    }
    TCustomDBEditKx::WMKillFocus(Message);
}

} // namespace kx
