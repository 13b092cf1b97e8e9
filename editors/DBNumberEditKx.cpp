// DBNumberEditKx.cpp: see the header.
#include "editors/DBNumberEditKx.h"

#include "editors/CalculatorKx.h"
#include "editors/FieldDataLinkKx.h"
#include "gridbase/EditButtonsKx.h"
#include "gridbase/SpeedButtonsKx.h"
#include "gridbase/TreeElementKx.h"
#include "platform/db/Field.h"
#include "platform/db/FieldTypes.h"
#include "platform/rtl/FloatUtils.h"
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

// The one reading for the box's field, which knows what the field holds (a BCD field's scale, a
// date's calendar); the kind's reading without a field.
TNumberReadingKx ReadForField(const TField* Field, const String& Text, const TFormatSettings& Settings, Char Alt) {
    return Field != nullptr ? ReadFieldNumberText(*Field, Text, Settings, Alt)
                            : ReadNumberText(Text, NumberKindOf(Field), Settings, Alt);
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

// An integer field stores no fraction: it would cut one without a word, so the box takes none.
bool TCustomDBNumberEditKx::IsIntegerField() const {
    return dynamic_cast<const TIntegerField*>(Field()) != nullptr;
}

TNumberLimitsKx TCustomDBNumberEditKx::Limits() const {
    return TNumberLimitsKx{FMinValue, FMaxValue, IsIntegerField() ? 0u : FDecimalPlaces};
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

String TCustomDBNumberEditKx::FormatDisplayText(double Value) const {
    const String Format = DisplayFormat();
    if (!Format.empty()) {
        return FormatFloat(Format, Value);
    }
    if (Currency()) {
        return CurrToStrF(DoubleToCurr(RoundTo(Value, -4)), TFloatFormat::ffCurrency,
                          FormatSettings().CurrencyDecimals);
    }
    return FloatToStr(Value);
}

// The edit format's text where it holds every digit of the value and no exponent (the key check
// counts places); else the value's exact digits with the format's decimals, so that an edit
// changing nothing stores the same number.
String TCustomDBNumberEditKx::FormatEditText(double Value) const {
    const TFormatSettings& S = FormatSettings();
    const String Formatted = TextToNumberText(FormatFloat(FEditFormat, Value), S, S.DecimalSeparator);
    double Read = 0;
    if (Formatted.find_first_of(u"Ee") == String::npos && TryStrToFloat(Formatted, Read, S) && Read == Value) {
        return Formatted;
    }
    const size_t Point = FEditFormat.find(u'.');
    const auto Decimals = Point == String::npos ? 0 : std::count(FEditFormat.begin() + Point, FEditFormat.end(), u'0');
    return FloatToExactFixedStr(Value, NumberKindOf(Field()) == TNumberKindKx::Single, static_cast<int>(Decimals), S);
}

String TCustomDBNumberEditKx::DisplayText() const {
    return VarIsNull(FValue) ? String() : FormatDisplayText(FValue.AsDouble());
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
    FValue = Variant(FiniteValue(Value));
    DataLink()->Modified();
    if (BoxFocused() && DataLink()->CanModify()) {
        ReformatNumberText(FormatEditText(FValue.AsDouble()));
    } else {
        SetTextInternally(DisplayText());
    }
}

void TCustomDBNumberEditKx::PutEditText(const String& Text) {
    if (Text.empty()) {
        ApplyVariantValue(Null());
        return;
    }
    ApplyVariantValue(Variant(StrToFloat(TextToNumberText(Text, FormatSettings(), LibraryAltDecimalSeparator()))));
}

void TCustomDBNumberEditKx::PushValueToLink() {
    // A string field's own conversion of a number keeps 15 digits, and so does an FMTBcd field's:
    // each gets the text of every one, the FMTBcd field without an exponent, which it cannot read.
    if (dynamic_cast<const TStringField*>(Field()) != nullptr && !VarIsNull(FValue)) {
        DataLink()->SetValue(Variant(FloatToExactStr(FValue.AsDouble(), false, FormatSettings())));
        return;
    }
    if (dynamic_cast<const TFMTBCDField*>(Field()) != nullptr && !VarIsNull(FValue)) {
        DataLink()->SetValue(Variant(FloatToExactFixedStr(FValue.AsDouble(), false, 0, FormatSettings())));
        return;
    }
    DataLink()->SetValue(FValue);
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
    } else if (Text == u"+" || Text == u"-") {
        FValue = Variant(static_cast<double>(ApplyValueLimits(0, Limits())));
    } else {
        // The keys let no more places in than the box takes, so a text with more holds a value
        // loaded with them: rounding it would store another number than the one shown.
        TNumberLimitsKx Unrounded = Limits();
        Unrounded.DecimalPlaces = std::numeric_limits<unsigned>::max();
        FValue = Variant(static_cast<double>(ApplyValueLimits(StrToFloat(Text), Unrounded)));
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
    // A digit that makes a number the box's double cannot hold, or one past the field's range,
    // would be stored as another number.
    const String Candidate = TextToNumberText(EditText().substr(0, Start) + Key + EditText().substr(Start + Length), S,
                                              LibraryAltDecimalSeparator());
    const TNumberReadingKx Reading = ReadForField(Field(), Candidate, S, S.DecimalSeparator);
    return Reading.Read() && DoubleHoldsNumberText(Reading.Text, NumberKindOf(Field()), S);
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
    // An empty box steps to +Increment whichever way it is stepped.
    const long double Next =
        VarIsNull(FValue) ? FIncrement
                          : static_cast<long double>(FValue.AsDouble()) + (IsIncrease ? FIncrement : -FIncrement);
    ApplyVariantValue(Variant(static_cast<double>(ApplyValueLimits(Next, Limits()))));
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
        const TNumberKindKx Kind = NumberKindOf(Field());
        const TNumberReadingKx Reading =
            ReadForField(Field(), Clipboard()->AsText(), FormatSettings(), LibraryAltDecimalSeparator());
        if (!Reading.Read() || Reading.Text.empty() || !DoubleHoldsNumberText(Reading.Text, Kind, FormatSettings())) {
            MessageBeep(0);
            return;
        }
        // A number past the box's places or limits would be stored rounded or held in them.
        const double Given = static_cast<double>(StrToFloat(Reading.Text));
        const long double V = ApplyValueLimits(Given, Limits());
        if (static_cast<double>(V) != Given) {
            MessageBeep(0);
            return;
        }
        DataLink()->Edit();
        ApplyVariantValue(Variant(static_cast<double>(V)));
        ValueFromText();
        // The box keeps the value its edit text shows: a number with more digits than that holds
        // would be rounded.
        Taken = !FValue.IsNull() && FValue.AsDouble() == static_cast<double>(V);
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
    Intf->SetValue(VarIsNull(FValue) ? Variant(0) : FValue);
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
        if (IsNumberVariant(Result)) {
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
