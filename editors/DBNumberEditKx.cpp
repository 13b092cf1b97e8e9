// DBNumberEditKx.cpp: see the header.
#include "editors/DBNumberEditKx.h"

#include "editors/CalculatorKx.h"
#include "editors/FieldDataLinkKx.h"
#include "editors/FieldTextKx.h"
#include "editors/MomentTextKx.h"
#include "gridbase/EditButtonsKx.h"
#include "gridbase/SpeedButtonsKx.h"
#include "gridbase/TreeElementKx.h"
#include "platform/db/Field.h"
#include "platform/db/FieldTypes.h"
#include "platform/rtl/FloatUtils.h"
#include "platform/rtl/FmtBcd.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WinApi.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kx {

namespace {

// The box's number as Field is given it: a string field's own conversion of a number keeps 15
// digits, so it gets the text of every one.
Variant NumberForField(const TField* Field, const Variant& Value) {
    if (dynamic_cast<const TStringField*>(Field) != nullptr && !VarIsNull(Value)) {
        return Variant(FloatToExactStr(Value.AsDouble(), false, FormatSettings()));
    }
    return Value;
}

bool IsNumberVariant(const Variant& V) {
    return VarIsType(V, {varSmallint, varInteger, varSingle, varDouble, varCurrency});
}

bool IsNullOrEmptyValue(const Variant& V) {
    return VarIsNull(V) || VarIsEmpty(V);
}

// An infinity or NaN is no value of a number field: it would be stored while the box shows nothing.
double FiniteValue(const Variant& Value) {
    const double D = Value.AsDouble();
    if (!std::isfinite(D)) {
        throw EConvertError(u"'" + FloatToStr(D) + u"' is not a valid floating point value");
    }
    return D;
}

// A value kept in the field's own kind rather than a double: its digits are not a double's.
bool IsExactValue(const Variant& V) {
    return VarTypeIsInteger(VarType(V)) || VarIsType(V, varCurrency) || VarIsFMTBcd(V);
}

// For limits only: an Int64 exactly, a Currency or BCD to the nearest long double.
long double LongDoubleOf(const Variant& V) {
    if (VarTypeIsInteger(VarType(V))) {
        return static_cast<long double>(V.AsInt64());
    }
    if (VarIsType(V, varCurrency)) {
        return static_cast<long double>(V.AsCurrency().Scaled) / 10000.0L;
    }
    return V.AsDouble();
}

bool SameNumber(const Variant& A, const Variant& B) {
    if (IsExactValue(A) || IsExactValue(B)) {
        return BcdCompare(VarToBcd(A), VarToBcd(B)) == 0;
    }
    return A.AsDouble() == B.AsDouble();
}

// Every digit of an exact value, in the locale's notation with no grouping.
String KeptNumberText(const Variant& V) {
    if (VarTypeIsInteger(VarType(V))) {
        return IntToStr(V.AsInt64());
    }
    if (VarIsType(V, varCurrency)) {
        return BcdToStr(CurrToBcd(V.AsCurrency()));
    }
    return BcdToStr(VarToBcd(V));
}

// The decimal places an exact value is written with; none for a double, which the limits round.
unsigned PlacesOf(const Variant& V) {
    if (!IsExactValue(V)) {
        return 0;
    }
    const String Text = KeptNumberText(V);
    const size_t Point = Text.find(FormatSettings().DecimalSeparator);
    return Point == String::npos ? 0 : static_cast<unsigned>(Text.size() - Point - 1);
}

bool IsExactField(const TField* F) {
    return dynamic_cast<const TIntegerField*>(F) != nullptr || dynamic_cast<const TBCDField*>(F) != nullptr ||
           dynamic_cast<const TFMTBCDField*>(F) != nullptr;
}

} // namespace

const TClassRef& TCustomDBNumberEditKx::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TCustomDBNumberEditKx>(u"TCustomDBNumberEditKx", &TCustomDBEditKx::StaticClass());
    return Ref;
}

const TClassRef& TDBNumberEditKx::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TDBNumberEditKx>(u"TDBNumberEditKx", &TCustomDBNumberEditKx::StaticClass());
    return Ref;
}

void TCustomDBNumberEditKx::Create(TComponent* AOwner) {
    TCustomDBEditKx::Create(AOwner);
    TControlStyle Style = ControlStyle();
    Style.Exclude(csSetCaption);
    SetControlStyle(Style);
    SetMaxLength(0);
    LoadFieldValue();
    PlaceControlLabel();
}

TEditButtonKx* TCustomDBNumberEditKx::NewEditButton() {
    auto* Button = new TDropDownEditButtonKx();
    Button->Create(static_cast<TWinControl*>(this));
    return Button;
}

// A number reads from the right while typed as well as shown.
void TCustomDBNumberEditKx::CreateParams(TCreateParams& Params) {
    TCustomDBEditKx::CreateParams(Params);
    const bool Mirrored = UseRightToLeftAlignment();
    Params.Style &= ~(ES_CENTER | ES_RIGHT);
    switch (Alignment()) {
    case taCenter:
        Params.Style |= ES_CENTER;
        break;
    case taRightJustify:
        Params.Style |= Mirrored ? ES_LEFT : ES_RIGHT;
        break;
    default:
        Params.Style |= Mirrored ? ES_RIGHT : ES_LEFT;
        break;
    }
}

// ---- properties

bool TCustomDBNumberEditKx::IsIntegerField() const {
    return dynamic_cast<const TIntegerField*>(Field()) != nullptr;
}

// A whole-number field stores no fraction: it would cut one without a word, so the box takes none.
// A BCD field's scale is its reading's (ReadFieldNumberText) to keep.
TNumberLimitsKx TCustomDBNumberEditKx::Limits() const {
    return TNumberLimitsKx{FMinValue, FMaxValue, IsIntegerField() ? 0u : FDecimalPlaces, IsExactField(Field())};
}

void TCustomDBNumberEditKx::SetDecimalPlaces(unsigned Value) {
    if (FDecimalPlaces != Value) {
        FDecimalPlaces = Value;
        LoadFieldValue();
        Invalidate();
    }
}

long double TCustomDBNumberEditKx::MinValue() const {
    if (FAssignedValues.Contains(TDBNumberValue::evMinValueKx)) {
        return FMinValue;
    }
    if (const auto* F = dynamic_cast<const TIntegerField*>(Field())) {
        return F->MinValue();
    }
    if (const auto* F = dynamic_cast<const TFloatField*>(Field())) {
        return F->MinValue();
    }
    if (const auto* F = dynamic_cast<const TBCDField*>(Field())) {
        return F->MinValue().ToDouble();
    }
    return 0;
}

long double TCustomDBNumberEditKx::MaxValue() const {
    if (FAssignedValues.Contains(TDBNumberValue::evMaxValueKx)) {
        return FMaxValue;
    }
    if (const auto* F = dynamic_cast<const TIntegerField*>(Field())) {
        return F->MaxValue();
    }
    if (const auto* F = dynamic_cast<const TFloatField*>(Field())) {
        return F->MaxValue();
    }
    if (const auto* F = dynamic_cast<const TBCDField*>(Field())) {
        return F->MaxValue().ToDouble();
    }
    return 0;
}

void TCustomDBNumberEditKx::SetMinValue(long double Value) {
    if (FAssignedValues.Contains(TDBNumberValue::evMinValueKx) && FMinValue == Value) {
        return;
    }
    FMinValue = Value;
    FAssignedValues.Include(TDBNumberValue::evMinValueKx);
    if (!ComponentState().Contains(csLoading) && DataIndependent()) {
        UpdateData();
    }
}

void TCustomDBNumberEditKx::SetMaxValue(long double Value) {
    if (FAssignedValues.Contains(TDBNumberValue::evMaxValueKx) && FMaxValue == Value) {
        return;
    }
    FMaxValue = Value;
    FAssignedValues.Include(TDBNumberValue::evMaxValueKx);
    if (!ComponentState().Contains(csLoading) && DataIndependent()) {
        UpdateData();
    }
}

String TCustomDBNumberEditKx::DisplayFormat() const {
    if (FAssignedValues.Contains(TDBNumberValue::evDisplayFormatKx)) {
        return FDisplayFormat;
    }
    if (const auto* F = dynamic_cast<const TNumericField*>(Field())) {
        return F->DisplayFormat();
    }
    return String();
}

void TCustomDBNumberEditKx::SetDisplayFormat(const String& Value) {
    if (FAssignedValues.Contains(TDBNumberValue::evDisplayFormatKx) && FDisplayFormat == Value) {
        return;
    }
    FDisplayFormat = Value;
    FAssignedValues.Include(TDBNumberValue::evDisplayFormatKx);
    Invalidate();
    LoadFieldValue();
}

bool TCustomDBNumberEditKx::Currency() const {
    if (FAssignedValues.Contains(TDBNumberValue::evCurrencyKx)) {
        return FCurrency;
    }
    if (const auto* F = dynamic_cast<const TFloatField*>(Field())) {
        return F->IsCurrency();
    }
    if (const auto* F = dynamic_cast<const TBCDField*>(Field())) {
        return F->IsCurrency();
    }
    return false;
}

void TCustomDBNumberEditKx::SetCurrency(bool Value) {
    if (FAssignedValues.Contains(TDBNumberValue::evCurrencyKx) && FCurrency == Value) {
        return;
    }
    FCurrency = Value;
    FAssignedValues.Include(TDBNumberValue::evCurrencyKx);
    Invalidate();
    LoadFieldValue();
}

TAlignment TCustomDBNumberEditKx::FieldAlignment() const {
    return Field() ? Field()->Alignment() : taRightJustify;
}

// ---- texts and values

// A display format or the currency format may round what it shows; an exact value whose double is
// another number shows every digit instead.
String TCustomDBNumberEditKx::FormatDisplayText(const Variant& Value) const {
    const String Format = DisplayFormat();
    const bool DoubleHolds = !IsExactValue(Value) || SameNumber(Variant(Value.AsDouble()), Value);
    if (!Format.empty()) {
        if (VarIsType(Value, varCurrency)) {
            return FormatCurr(Format, Value.AsCurrency());
        }
        return DoubleHolds ? FormatFloat(Format, Value.AsDouble()) : KeptNumberText(Value);
    }
    if (Currency()) {
        if (VarIsType(Value, varCurrency)) {
            return CurrToStrF(Value.AsCurrency(), TFloatFormat::ffCurrency, FormatSettings().CurrencyDecimals);
        }
        if (DoubleHolds) {
            return CurrToStrF(DoubleToCurr(RoundTo(Value.AsDouble(), -4)), TFloatFormat::ffCurrency,
                              FormatSettings().CurrencyDecimals);
        }
    }
    return IsExactValue(Value) ? KeptNumberText(Value) : FloatToStr(Value.AsDouble());
}

// The edit format's text where it holds every digit of the value and no exponent (the key check
// counts places); else the value's exact digits with the format's decimals, so that an edit
// changing nothing stores the same number.
String TCustomDBNumberEditKx::FormatEditText(const Variant& Value) const {
    const TFormatSettings& S = FormatSettings();
    const double AsDouble = Value.AsDouble();
    // A single shows its own digits: its double's are ones it never had (832,3347 as 832,334716796875).
    const bool Single = NumberKindOf(Field()) == TNumberKindKx::Single && !IsExactValue(Value);
    const double Shown = Single ? StrToFloat(FloatToExactStr(AsDouble, true, S), S) : AsDouble;
    const String Formatted = TextToNumberText(FormatFloat(FEditFormat, Shown), S, S.DecimalSeparator);
    if (Formatted.find_first_of(u"Ee") == String::npos) {
        try {
            const Variant Read = ValueOfText(Formatted);
            if (Single ? static_cast<float>(Read.AsDouble()) == static_cast<float>(AsDouble)
                       : SameNumber(Read, Value)) {
                return Formatted;
            }
        } catch (const EConvertError&) {
        }
    }
    if (IsExactValue(Value)) {
        return KeptNumberText(Value);
    }
    const size_t Point = FEditFormat.find(u'.');
    const auto Decimals = Point == String::npos ? 0 : std::count(FEditFormat.begin() + Point, FEditFormat.end(), u'0');
    return FloatToExactFixedStr(AsDouble, NumberKindOf(Field()) == TNumberKindKx::Single, static_cast<int>(Decimals),
                                S);
}

String TCustomDBNumberEditKx::DisplayText() const {
    return VarIsNull(FValue) ? String() : FormatDisplayText(FValue);
}

// A value given to the box in the field's own kind where it is one of it, else as a double; a
// double with a fraction stays one in a whole-number box, so the field's check sees it.
Variant TCustomDBNumberEditKx::BoxValue(const Variant& Value) const {
    if (IsNullOrEmptyValue(Value)) {
        return Null();
    }
    const TField* F = Field();
    const bool Whole = VarTypeIsInteger(VarType(Value));
    if (dynamic_cast<const TIntegerField*>(F) != nullptr && Whole) {
        return Variant(static_cast<long long>(Value.AsInt64()));
    }
    if (dynamic_cast<const TBCDField*>(F) != nullptr && (Whole || VarIsType(Value, varCurrency))) {
        return Variant(Value.AsCurrency());
    }
    if (dynamic_cast<const TFMTBCDField*>(F) != nullptr && (Whole || IsExactValue(Value))) {
        return VarFMTBcdCreate(VarToBcd(Value));
    }
    return Variant(FiniteValue(Value));
}

// The number of a number text in the locale's notation (TextToNumberText's), in the field's kind
// where the field keeps it exactly.
Variant TCustomDBNumberEditKx::ValueOfText(const String& Text) const {
    const TField* F = Field();
    if (dynamic_cast<const TIntegerField*>(F) != nullptr) {
        Int64 Whole = 0;
        if (TryStrToInt64(Text, Whole)) {
            return Variant(static_cast<long long>(Whole));
        }
    }
    TBcd Decimal;
    if (IsExactField(F) && Text.find_first_of(u"Ee") == String::npos && TryStrToBcd(Text, Decimal)) {
        kx::Currency Fixed;
        if (dynamic_cast<const TFMTBCDField*>(F) != nullptr) {
            return VarFMTBcdCreate(Decimal);
        }
        if (dynamic_cast<const TBCDField*>(F) != nullptr && BcdToCurr(Decimal, Fixed) &&
            BcdCompare(CurrToBcd(Fixed), Decimal) == 0) {
            return Variant(Fixed);
        }
    }
    return Variant(StrToFloat(Text));
}

// The one reading of a typed or pasted text for the box: its field's, and refused as inexact where
// the box keeps a double that cannot hold the number.
TNumberReadingKx TCustomDBNumberEditKx::ReadBoxNumberText(const String& Text, Char AltDecimalSeparator) const {
    const TFormatSettings& S = FormatSettings();
    const TField* F = Field();
    TNumberReadingKx Reading = F != nullptr ? ReadFieldNumberText(*F, Text, S, AltDecimalSeparator)
                                            : ReadNumberText(Text, TNumberKindKx::Float, S, AltDecimalSeparator);
    if (Reading.Read() && !Reading.Text.empty() && !IsExactField(F) &&
        !DoubleHoldsNumberText(Reading.Text, NumberKindOf(F), S)) {
        Reading.Refusal = TNumberRefusalKx::Inexact;
    }
    return Reading;
}

// Value held within the limits: an exact value stays itself inside them and becomes the limit
// outside.
Variant TCustomDBNumberEditKx::LimitedValue(const Variant& Value, const TNumberLimitsKx& Limits) const {
    if (!IsExactValue(Value)) {
        return Variant(static_cast<double>(ApplyValueLimits(Value.AsDouble(), Limits)));
    }
    TNumberLimitsKx Unrounded = Limits;
    Unrounded.DecimalPlaces = std::numeric_limits<unsigned>::max();
    const long double Given = LongDoubleOf(Value);
    const long double Held = ApplyValueLimits(Given, Unrounded);
    if (Held == Given) {
        return Value;
    }
    // A limit past what the kind holds leaves the value as it is.
    if (VarTypeIsInteger(VarType(Value))) {
        return std::fabs(Held) < 9.2e18L ? Variant(static_cast<long long>(Held)) : Value;
    }
    if (VarIsType(Value, varCurrency)) {
        return std::fabs(Held) < 9.2e14L ? Variant(Currency::FromScaled(std::llround(Held * 10000.0L))) : Value;
    }
    return VarFMTBcdCreate(DoubleToBcd(static_cast<double>(Held)));
}

void TCustomDBNumberEditKx::SetTextInternally(const String& Text) {
    const bool Was = FInternalTextSetting;
    FInternalTextSetting = true;
    TCustomMaskEdit::SetText(Text);
    FInternalTextSetting = Was;
}

void TCustomDBNumberEditKx::LoadFieldValue() {
    FEditFormat = !DisplayFormat().empty() || !Currency() ? DisplayFormatToEditFormat(DisplayFormat())
                                                          : DefaultCurrencyEditFormat(FormatSettings());
    if (TField* F = Field()) {
        Variant FieldValue;
        bool Handled = false;
        if (OnGetFieldData) {
            OnGetFieldData(this, FieldValue, Handled);
        }
        if (!Handled) {
            FieldValue = F->Value();
        }
        // Data written by others may hold what the box refuses; it shows as no value and stays.
        if (!IsNullOrEmptyValue(FieldValue) && !std::isfinite(FieldValue.AsDouble())) {
            FieldValue = Null();
        }
        ApplyVariantValue(FieldValue);
    } else {
        ApplyVariantValue(DataIndependent() ? DataLink()->DataIndependentValue : Null());
    }
    UpdateReadOnlyState();
    SetModified(false);
}

void TCustomDBNumberEditKx::ApplyVariantValue(const Variant& Value) {
    if (IsNullOrEmptyValue(Value)) {
        SetTextInternally(String());
        FValue = Null();
        return;
    }
    FValue = BoxValue(Value);
    DataLink()->Modified();
    if (BoxFocused() && DataLink()->CanModify()) {
        ReformatNumberText(FormatEditText(FValue));
    } else {
        SetTextInternally(DisplayText());
    }
}

void TCustomDBNumberEditKx::PutEditText(const String& Text) {
    if (Text.empty()) {
        ApplyVariantValue(Null());
        return;
    }
    ApplyVariantValue(ValueOfText(TextToNumberText(Text, FormatSettings(), LibraryAltDecimalSeparator())));
}

// A number begun with no digit (a lone sign or separator) holds 0 while it is being typed, but it
// gives no number: the field would store a 0 the box never showed. It is refused and the box shows
// the field again.
void TCustomDBNumberEditKx::PushValueToLink() {
    const TFormatSettings& S = FormatSettings();
    if (!DataIndependent() && IsNumberBegun(TextToNumberText(EditText(), S, LibraryAltDecimalSeparator()), S)) {
        DataLink()->Reset();
        MessageBeep(0);
        Abort();
    }
    DataLink()->SetValue(InHeldZoneKx(Field(), NumberForField(Field(), FValue)));
}

void TCustomDBNumberEditKx::ReformatNumberText(const String& Text) {
    const TFormatSettings& S = FormatSettings();
    String NewText = Text;
    if (!NewText.empty() && NewText != u"-") {
        NewText = TextToNumberText(NewText, S, LibraryAltDecimalSeparator());
    }
    NewText = InsertThousandSeparators(NewText, FEditFormat.find(u',') != String::npos, S);
    const String Old = EditText();
    if (NewText == Old) {
        return;
    }
    const bool KeepCaret = BoxFocused() && HandleAllocated() && !ComponentState().Contains(csDesigning);
    const int FromEnd = KeepCaret ? static_cast<int>(Old.size()) - SelStart() : 0;
    SetTextInternally(NewText);
    if (KeepCaret) {
        SetSelStart(std::max(0, static_cast<int>(NewText.size()) - FromEnd));
    }
}

void TCustomDBNumberEditKx::ValueFromText() {
    const String Text = TextToNumberText(EditText(), FormatSettings(), LibraryAltDecimalSeparator());
    if (Text.empty()) {
        FValue = Null();
        SetTextInternally(String());
    } else if (IsNumberBegun(Text, FormatSettings())) {
        FValue = LimitedValue(BoxValue(Variant(0)), Limits());
    } else {
        // The keys let no more places in than the box takes, so a text with more holds a value
        // loaded with them: rounding it would store another number than the one shown.
        TNumberLimitsKx Unrounded = Limits();
        Unrounded.DecimalPlaces = std::numeric_limits<unsigned>::max();
        FValue = LimitedValue(ValueOfText(Text), Unrounded);
    }
}

void TCustomDBNumberEditKx::Change() {
    if (!FInternalTextSetting) {
        ReformatNumberText(EditText());
        ValueFromText();
    }
    TCustomDBEditKx::Change();
}

bool TCustomDBNumberEditKx::AcceptsChar(Char Key) const {
    auto* Self = const_cast<TCustomDBNumberEditKx*>(this);
    const int Start = Self->HandleAllocated() ? Self->SelStart() : static_cast<int>(EditText().size());
    const int Length = Self->HandleAllocated() ? Self->SelLength() : 0;
    const TFormatSettings& S = FormatSettings();
    if (!NumberTextAcceptsChar(EditText(), Start, Length, Key, Limits(), S, LibraryAltDecimalSeparator())) {
        return false;
    }
    if (Key < u'0' || Key > u'9') {
        return true;
    }
    // A digit that makes a number the box's value cannot hold, or one past the field's range,
    // would be stored as another number.
    const String Candidate = TextToNumberText(EditText().substr(0, Start) + Key + EditText().substr(Start + Length), S,
                                              LibraryAltDecimalSeparator());
    return ReadBoxNumberText(Candidate, S.DecimalSeparator).Read();
}

// ---- keys, wheel and clipboard

void TCustomDBNumberEditKx::KeyPress(Char& Key) {
    if (FCalculatorVisible && (Key == VK_RETURN || Key == VK_ESCAPE)) {
        CloseUp(Key == VK_RETURN);
        Key = 0;
        return;
    }
    const Char Thousand = FormatSettings().ThousandSeparator;
    if (Key == VK_BACK && HandleAllocated() && SelLength() == 0 && SelStart() > 0 &&
        EditText()[SelStart() - 1] == Thousand) {
        SetSelStart(SelStart() - 1);
        Key = 0;
        return;
    }
    // The typed separator is checked as the one it becomes, so no places refuse '.' as well as ','.
    if (Key == u',' || Key == u'.') {
        Key = FormatSettings().DecimalSeparator;
    }
    // A typeset minus is a minus, as the reading of a pasted text takes it.
    if (IsMinusChar(Key)) {
        Key = u'-';
    }
    if (Key >= 0x20 && !AcceptsChar(Key)) {
        MessageBeep(0);
        Key = 0;
        return;
    }
    TCustomDBEditKx::KeyPress(Key);
}

void TCustomDBNumberEditKx::KeyDown(Word& Key, TShiftState Shift) {
    if (Key == VK_DOWN && Shift == TShiftState{ssAlt}) {
        if (FCalculatorVisible) {
            CloseUp(true);
        } else {
            DropDown();
        }
        Key = 0;
        return;
    }
    TCustomDBEditKx::KeyDown(Key, Shift);
    if ((Key == VK_UP || Key == VK_DOWN) && !ReadOnly()) {
        IncrementValue(Key == VK_UP);
        Key = 0;
    }
}

void TCustomDBNumberEditKx::IncrementValue(bool IsIncrease) {
    if (FIncrement == 0 || !EditCanModify()) {
        return;
    }
    // An empty box steps to +Increment whichever way it is stepped. A field adds in its own kind: a
    // sum it cannot hold (a single's 16777216 + 1, half a day in a date field) is refused rather than
    // shown and stored as another.
    const Variant Start = VarIsNull(FValue) ? BoxValue(Variant(0)) : FValue;
    const long double Step = VarIsNull(FValue) || IsIncrease ? FIncrement : -FIncrement;
    Variant Next = Variant(static_cast<double>(static_cast<long double>(Start.AsDouble()) + Step));
    const TField* F = Field();
    if (F != nullptr && !StepFieldNumberKx(*F, Start, Step, Next)) {
        MessageBeep(0);
        return;
    }
    // The box stores the sum held within its limits, the value the field is asked about. Rounded to
    // the box's places it would be another number (1,125 + 1 as 2,12), so such a sum beeps; a
    // single is judged as the single it is, and a moment's count of days has no places, the field's
    // millisecond is its unit.
    TNumberLimitsKx Unrounded = Limits();
    Unrounded.DecimalPlaces = std::numeric_limits<unsigned>::max();
    const Variant Held = LimitedValue(Next, Unrounded);
    const Variant Rounded = LimitedValue(Next, Limits());
    const bool Single = NumberKindOf(F) == TNumberKindKx::Single && !IsExactValue(Held);
    const bool Rounds =
        !IsMomentFieldKx(F) && (Single ? static_cast<float>(Rounded.AsDouble()) != static_cast<float>(Held.AsDouble())
                                       : !SameNumber(Rounded, Held));
    if (Rounds || (F != nullptr && !FieldHoldsValueKx(F, NumberForField(F, Held)))) {
        MessageBeep(0);
        return;
    }
    ApplyVariantValue(Held);
    if (BoxFocused()) {
        SelectAll();
    }
}

bool TCustomDBNumberEditKx::WheelStep(TShiftState Shift, bool Up) {
    if (!Shift.Empty() || ReadOnly() || !DataLink()->Edit()) {
        return false;
    }
    IncrementValue(Up);
    return true;
}

bool TCustomDBNumberEditKx::DoMouseWheelDown(TShiftState Shift, const TPoint& MousePos) {
    if (FCalculatorVisible) {
        return FDropDownCalculator->Perform(WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<Word>(-120)) << 16, 0), true;
    }
    return TCustomDBEditKx::DoMouseWheelDown(Shift, MousePos) || WheelStep(Shift, false);
}

bool TCustomDBNumberEditKx::DoMouseWheelUp(TShiftState Shift, const TPoint& MousePos) {
    if (FCalculatorVisible) {
        return FDropDownCalculator->Perform(WM_MOUSEWHEEL, static_cast<WPARAM>(120) << 16, 0), true;
    }
    return TCustomDBEditKx::DoMouseWheelUp(Shift, MousePos) || WheelStep(Shift, true);
}

void TCustomDBNumberEditKx::WMPaste(TMessage&) {
    if (!EditCanModify()) {
        return;
    }
    const String Old = EditText();
    const Variant OldValue = FValue;
    bool Taken = false;
    try {
        // A text that is no number of the field's kind is refused: reading a number out of it
        // ("12abc", "1.234.5", "1\n234") would change what the user gave without a word.
        const TNumberReadingKx Reading = ReadBoxNumberText(Clipboard()->AsText(), LibraryAltDecimalSeparator());
        // A blank text is no number either: a stray empty cell pasted over a value must not clear it.
        if (!Reading.Read() || Reading.Text.empty()) {
            MessageBeep(0);
            return;
        }
        // A number past the box's places or limits would be stored rounded or held in them.
        const Variant Given = ValueOfText(Reading.Text);
        if (!SameNumber(LimitedValue(Given, Limits()), Given) || PlacesOf(Given) > Limits().DecimalPlaces) {
            MessageBeep(0);
            return;
        }
        DataLink()->Edit();
        ApplyVariantValue(Given);
        ValueFromText();
        // The box keeps the value its edit text shows: a number with more digits than that holds
        // would be rounded.
        Taken = !FValue.IsNull() && SameNumber(FValue, Given);
    } catch (const Exception&) {
    }
    if (Taken) {
        return;
    }
    MessageBeep(0);
    FValue = OldValue;
    SetTextInternally(Old);
    SelectAll();
    if (CanFocus()) {
        SetFocus();
    }
}

// ---- the drop-down calculator

TPopupCalculatorKx* TCustomDBNumberEditKx::CalculatorControl() {
    if (!FDropDownCalculator) {
        FDropDownCalculator = New<TPopupCalculatorKx>(this);
        FDropDownCalculator->SetVisible(false);
        FDropDownCalculator->SetParentWindow(Application()->Handle());
        if (HandleAllocated()) {
            FDropDownCalculator->HandleNeeded();
        }
    }
    return FDropDownCalculator;
}

void TCustomDBNumberEditKx::DropDown() {
    if (FCalculatorVisible) {
        return;
    }
    if (OnDropDown) {
        OnDropDown(this);
    }
    TPopupCalculatorKx* Calc = CalculatorControl();
    IPopupCalculatorKx* Intf = Calc;
    Intf->SetValue(VarIsNull(FValue) ? Variant(0) : Variant(FValue.AsDouble()));
    Intf->SetFlat(Flat());
    TPoint Pos;
    PlacePopupNearEdit(this, Calc, UseRightToLeftAlignment() ? 1 : 0, Pos);
    Calc->SetBounds(Pos.X, Pos.Y, Calc->Width(), Calc->Height());
    Calc->HandleNeeded();
    SetWindowPos(Calc->Handle(), HWND_TOPMOST, Pos.X, Pos.Y, 0, 0, SWP_NOACTIVATE | SWP_NOSIZE);
    ShowWindow(Calc->Handle(), SW_SHOWNOACTIVATE);
    Calc->SetVisible(true);
    FCalculatorVisible = true;
    if (!DroppedDown()) {
        SetDroppedDownState(nullptr, nullptr);
    }
    if (HandleAllocated()) {
        HideCaret(Handle());
        SetSelLength(0);
    }
}

void TCustomDBNumberEditKx::CloseUp(bool Accept) {
    if (!FCalculatorVisible) {
        return;
    }
    if (HWND Capture = GetCapture()) {
        SendMessage(Capture, WM_CANCELMODE, 0, 0);
    }
    if (FDropDownCalculator->HandleAllocated()) {
        SetWindowPos(FDropDownCalculator->Handle(), 0, 0, 0, 0, 0,
                     SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_HIDEWINDOW);
    }
    FDropDownCalculator->SetVisible(false);
    if (HandleAllocated()) {
        ShowCaret(Handle());
    }
    FCalculatorVisible = false;
    TCustomDBEditKx::CloseUp(Accept);
    if (Accept && !ReadOnly() && DataLink()->Edit()) {
        // The calculator's error value is never a number, so it never reaches the data.
        const Variant Result = static_cast<IPopupCalculatorKx*>(FDropDownCalculator)->GetValue();
        // A result the field would store as another number (2,5 in a whole-number field, 1/3 past
        // Currency's places, 16777217 in a Single) is refused at once, the box keeping its value.
        if (IsNumberVariant(Result) && !DataIndependent() &&
            !FieldHoldsValueKx(Field(), NumberForField(Field(), Result))) {
            MessageBeep(0);
        } else if (IsNumberVariant(Result)) {
            ApplyVariantValue(Result);
        }
        if (BoxFocused()) {
            SelectAll();
        }
    }
    if (OnCloseUp) {
        OnCloseUp(this, Accept);
    }
    ClearDroppedDownState();
}

void TCustomDBNumberEditKx::DropDownByButton(TEditButtonKx* Button, TEditButtonControlKx* Control, bool& Handled) {
    if (Control) {
        Control->SetAlwaysDown(true);
    }
    DropDown();
    if (FCalculatorVisible) {
        SetDroppedDownState(Button, Control);
    } else if (Control) {
        Control->SetAlwaysDown(false);
    }
    Handled = true;
}

void TCustomDBNumberEditKx::DefaultButtonClickAction(TEditButtonKx*, TEditButtonControlKx*, bool&) {}

void TCustomDBNumberEditKx::DefaultButtonDownAction(TEditButtonKx* Button, TEditButtonControlKx* Control,
                                                    bool TopButton, bool&, bool& Handled) {
    const TEditButtonStyleKx Style = Button->Style();
    if (Style == ebsUpDownKx || Style == ebsAltUpDownKx) {
        if (!ReadOnly() && DataLink()->Edit()) {
            IncrementValue(TopButton);
        }
        Handled = true;
    } else if (!FCalculatorVisible) {
        DropDownByButton(Button, Control, Handled);
        SetNoClickCloseUp(true);
    }
}

void TCustomDBNumberEditKx::WndProc(TMessage& Message) {
    const bool KeyMessage = Message.Msg == WM_KEYDOWN || Message.Msg == WM_CHAR || Message.Msg == WM_SYSKEYDOWN;
    const WPARAM Code = Message.WParam;
    if (FCalculatorVisible && KeyMessage && (Code == VK_BACK || Code == VK_RETURN || (Code >= 32 && Code <= 126)) &&
        FDropDownCalculator->HandleAllocated()) {
        // Alt+Down closes the calculator in the box's own key handling.
        if (!(Message.Msg == WM_SYSKEYDOWN && Code == VK_DOWN)) {
            Message.Result = SendMessage(FDropDownCalculator->Handle(), Message.Msg, Message.WParam, Message.LParam);
            return;
        }
    }
    TCustomDBEditKx::WndProc(Message);
}

void TCustomDBNumberEditKx::CMWantSpecialKey(TMessage& Message) {
    TCustomDBEditKx::CMWantSpecialKey(Message);
    const Word Key = static_cast<Word>(Message.WParam);
    if (FCalculatorVisible && (Key == VK_RETURN || Key == VK_ESCAPE)) {
        Message.Result = 1;
    }
}

void TCustomDBNumberEditKx::CMCancelMode(TMessage& Message) {
    TCustomDBEditKx::CMCancelMode(Message);
    if (!FCalculatorVisible) {
        return;
    }
    auto* Sender = reinterpret_cast<TControl*>(Message.LParam);
    const bool Inside =
        Sender && Sender != this &&
        (Sender == FDropDownCalculator || FDropDownCalculator->ContainsControl(Sender) || ContainsControl(Sender));
    if (!Inside) {
        CloseUp(false);
    }
}

void TCustomDBNumberEditKx::WMKillFocus(TMessage& Message) {
    TCustomDBEditKx::WMKillFocus(Message);
    if (FCalculatorVisible && !(FDropDownCalculator->HandleAllocated() &&
                                reinterpret_cast<HWND>(Message.WParam) == FDropDownCalculator->Handle())) {
        CloseUp(false);
    }
}

} // namespace kx
