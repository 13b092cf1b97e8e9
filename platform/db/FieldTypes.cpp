// FieldTypes.cpp: the typed fields.
#include "platform/db/FieldTypes.h"

#include "platform/classes/Stream.h"
#include "platform/db/DBConsts.h"
#include "platform/db/DataSet.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/FloatUtils.h"
#include "platform/rtl/FmtBcd.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SqlTimeStamp.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Unicode.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kx {

namespace {

// The template gives each T a static of its own. Name and Parent count on the first call for a T;
// later calls return the reference already made, whatever they pass. So each class must name
// itself as T, and its direct base as Parent.
template <class T> const TClassRef& FieldClassRef(const char16_t* Name, const TClassRef& Parent) {
    static const TClassRef Ref = MakeClassRef<T>(Name, &Parent);
    return Ref;
}

// The blanks are those Trim drops.
bool IsBlankUnit(Char Unit) {
    // Tabs, line ends and other control characters count as blanks along with the space; a
    // no-break space (U+00A0) does not.
    return Unit <= u' ';
}

// True for an empty text as well, so one test in the SetAsString methods covers both cases that
// clear a field.
bool IsBlankText(const String& Value) {
    return std::all_of(Value.begin(), Value.end(), IsBlankUnit);
}

// Value without its leading and trailing blanks: Value itself when it has none (the usual case,
// a text converted once per cell of an import), else a trimmed copy in Scratch.
const String& TrimmedText(const String& Value, String& Scratch) {
    // The result refers to Value or to Scratch, so both must outlive its use. The empty test must
    // come first, as front() and back() need a character. " 12 " gives "12" in Scratch, while "12"
    // comes back as it is, without a copy.
    if (Value.empty() || (!IsBlankUnit(Value.front()) && !IsBlankUnit(Value.back()))) {
        return Value;
    }
    Scratch = Trim(Value);
    return Scratch;
}

} // namespace

// --- TStringField ---

const TClassRef& TStringField::StaticClass() {
    return FieldClassRef<TStringField>(u"TStringField", TField::StaticClass());
}

// Descendants call this first and then set their own type and size. The order matters: TGuidField
// ends with 38, TWideStringField keeps the 20.
void TStringField::Create(TComponent* AOwner) {
    TField::Create(AOwner);
    SetDataType(ftString);
    SetSize(20);
}

String TStringField::IntToText(Int64 Value) {
    return IntToStr(Value);
}

// The stored value may be of another kind than the field's, so it is converted to the kind
// ValueVarType names. A missing value gives Null, not an empty text.
Variant TStringField::AsVariant() const {
    Variant Value;
    if (!GetData(Value)) {
        return Null();
    }
    return VarAsType(Value, ValueVarType());
}

void TStringField::SetAsVariant(const Variant& Value) {
    if (Value.IsNull() || Value.IsEmpty()) {
        Clear();
        return;
    }
    SetAsString(VarToStr(Value));
}

// Tries to read the record in place first, which saves building a Variant, and falls back to
// GetData when there is nothing to peek at or the stored kind differs from the field's. Null and
// an empty text both read as empty here; use AsVariant to tell them apart.
String TStringField::AsString() const {
    TFieldDataPeek Peek;
    if (PeekData(Peek)) {
        if (Peek.VarType == varNull) {
            return String();
        }
        // A text of the field's own kind reads as GetData's Variant would convert it.
        if (Peek.VarType == varString && ValueVarType() == varString) {
            return AnsiToString(Peek.Ansi, Peek.Length);
        }
        if (Peek.VarType == varUString && ValueVarType() == varUString) {
            return String(Peek.Wide, Peek.Length);
        }
    }
    Variant Value;
    if (!GetData(Value)) {
        return String();
    }
    // Converts only when the stored kind is not the field's own.
    return Value.VarType() == ValueVarType() ? Value.AsString() : VarAsType(Value, ValueVarType()).AsString();
}

void TStringField::SetAsString(const String& Value) {
    // Texts longer than the column are cut, as the platform's buffer copy does, but never inside a
    // surrogate pair.
    if (Size() > 0 && static_cast<int>(Value.size()) > Size()) {
        // The qualified call stays in this class, so a descendant's override is not entered a
        // second time, and it ends after one step because the cut text fits. With Size 5 and a
        // text of four letters and a surrogate pair (6 units), a cut at 5 would split the pair, so
        // the four letters are kept. A Size of 0 means no limit.
        TStringField::SetAsString(String(TextCutToUnits(Value, static_cast<std::size_t>(Size()))));
        return;
    }
    // The length was measured in UTF-16 units, before this conversion. An empty text is stored as
    // a text, whereas the number fields turn it into null.
    if (ValueVarType() == varString) {
        SetData(Variant(StringToAnsi(Value)));
    } else {
        SetData(Variant(Value));
    }
}

Integer TStringField::AsInteger() const {
    return static_cast<Integer>(AsLargeInt());
}

// Null and empty text read as 0. Any other text that is no integer raises, naming the text and the
// field.
Int64 TStringField::AsLargeInt() const {
    const String Text = AsString();
    if (Text.empty()) {
        return 0;
    }
    Int64 Result = 0;
    if (!TryStrToInt64(Text, Result)) {
        DatabaseErrorFmt(dbconsts::SInvalidIntegerValue, {Text, DisplayName()});
    }
    return Result;
}

double TStringField::AsFloat() const {
    const String Text = AsString();
    if (Text.empty()) {
        return 0;
    }
    double Result = 0;
    if (!TryStrToFloat(Text, Result)) {
        DatabaseErrorFmt(dbconsts::SInvalidFloatValue, {Text, DisplayName()});
    }
    return Result;
}

void TStringField::SetAsFloat(double Value) {
    SetAsString(FloatToStr(Value));
}

// Looks at the first letter alone: "True" and "yes" are true; "1", "no" and an empty text are
// false. Nothing raises.
bool TStringField::AsBoolean() const {
    const String Text = AsString();
    return !Text.empty() && (Text[0] == u'T' || Text[0] == u't' || Text[0] == u'Y' || Text[0] == u'y');
}

// AsBoolean reads the first letter back, so the constant for true has to start with T or Y, and
// the one for false must not.
void TStringField::SetAsBoolean(bool Value) {
    SetAsString(Value ? String(dbconsts::STextTrue) : String(dbconsts::STextFalse));
}

TDateTime TStringField::AsDateTime() const {
    return StrToDateTime(AsString());
}

void TStringField::SetAsDateTime(TDateTime Value) {
    SetAsString(DateTimeToStr(Value));
}

const TClassRef& TWideStringField::StaticClass() {
    return FieldClassRef<TWideStringField>(u"TWideStringField", TStringField::StaticClass());
}

void TWideStringField::Create(TComponent* AOwner) {
    TStringField::Create(AOwner);
    SetDataType(ftWideString);
}

const TClassRef& TGuidField::StaticClass() {
    return FieldClassRef<TGuidField>(u"TGuidField", TStringField::StaticClass());
}

void TGuidField::Create(TComponent* AOwner) {
    TStringField::Create(AOwner);
    SetDataType(ftGuid);
    SetSize(38);
}

// --- TNumericField ---

const TClassRef& TNumericField::StaticClass() {
    return FieldClassRef<TNumericField>(u"TNumericField", TField::StaticClass());
}

void TNumericField::Create(TComponent* AOwner) {
    TField::Create(AOwner);
    SetAlignment(taRightJustify);
}

void TNumericField::SetDisplayFormat(const String& Value) {
    if (Value == FDisplayFormat) {
        return;
    }
    FDisplayFormat = Value;
    PropertyChanged(false);
}

void TNumericField::SetEditFormat(const String& Value) {
    if (Value == FEditFormat) {
        return;
    }
    FEditFormat = Value;
    PropertyChanged(false);
}

// The edit format falls back to the display format, but not the reverse: with "#,##0" for display
// and no edit format, both texts use "#,##0"; with an edit format alone, the display text gets an
// empty result. Callers must take an empty result as "no format" and choose a default text. The
// reference is to a member and changes with it.
const String& TNumericField::FormatFor(bool DisplayText) const {
    if (DisplayText || FEditFormat.empty()) {
        return FDisplayFormat;
    }
    return FEditFormat;
}

// Judges one character without its place in the text, so "1e-5" can be typed and so can "--1"; the
// whole text is judged later, in SetAsString. The decimal separator is the one in the current
// settings.
bool TNumericField::IsValidChar(Char InputChar) const {
    return (InputChar >= u'0' && InputChar <= u'9') || InputChar == u'+' || InputChar == u'-' || InputChar == u'e' ||
           InputChar == u'E' || InputChar == FormatSettings().DecimalSeparator;
}

// --- Integer kinds ---

const TClassRef& TIntegerField::StaticClass() {
    return FieldClassRef<TIntegerField>(u"TIntegerField", TNumericField::StaticClass());
}

void TIntegerField::Create(TComponent* AOwner) {
    TNumericField::Create(AOwner);
    SetDataType(ftInteger);
}

// Narrower than the numeric version: no exponent letter and no decimal separator.
bool TIntegerField::IsValidChar(Char InputChar) const {
    return (InputChar >= u'0' && InputChar <= u'9') || InputChar == u'+' || InputChar == u'-';
}

// The limits of the type hold in every case. MinValue and MaxValue join in when either is not 0,
// and then both count: -5 with a maximum left at 0 allows -5 to 0. They can narrow the type's
// range but not widen it: 0 to 100000 on a TSmallintField ends at 32767.
void TIntegerField::CheckRange(Int64 Value) const {
    Int64 Min = FMinRange;
    Int64 Max = FMaxRange;
    if (FMinValue != 0 || FMaxValue != 0) {
        Min = std::max(Min, FMinValue);
        Max = std::min(Max, FMaxValue);
    }
    if (Value < Min || Value > Max) {
        DatabaseErrorFmt(dbconsts::SFieldRangeError, {static_cast<double>(Value), DisplayName(),
                                                      static_cast<double>(Min), static_cast<double>(Max)});
    }
}

Variant TIntegerField::AsVariant() const {
    Variant Value;
    return GetData(Value) ? VarAsType(Value, ValueVarType()) : Null();
}

// Null and unassigned clear the field. Texts go through SetAsString to get its trimming and its
// error naming the field; everything else is taken as an integer.
void TIntegerField::SetAsVariant(const Variant& Value) {
    if (Value.IsNull() || Value.IsEmpty()) {
        Clear();
        return;
    }
    if (VarIsStr(Value)) {
        SetAsString(Value.AsString());
        return;
    }
    SetAsLargeInt(Value.AsInt64());
}

// Takes an integer straight from the record's bits when it can. A value stored as another kind
// goes through the Variant, which converts it. Null reads as 0, so IsNull must be asked where the
// difference matters.
Int64 TIntegerField::AsLargeInt() const {
    TFieldDataPeek Peek;
    if (PeekData(Peek)) {
        if (Peek.VarType == varNull) {
            return 0;
        }
        if (VarTypeIsInteger(Peek.VarType)) {
            return static_cast<Int64>(Peek.Bits);
        }
    }
    Variant Value;
    return GetData(Value) ? Value.AsInt64() : 0;
}

Integer TIntegerField::AsInteger() const {
    return static_cast<Integer>(AsLargeInt());
}

// The setters for text, float, currency and Variant all end here, so the range check stands in one
// place and runs before anything is stored.
void TIntegerField::SetAsLargeInt(Int64 Value) {
    CheckRange(Value);
    // The common kinds take the value as it is; VarAsType would give the same Variant.
    const TVarType Type = ValueVarType();
    // The cast and comparison tell whether the value fits an Integer; one that does not goes on to
    // VarAsType below instead of being shortened here.
    if (Type == varInteger && Value == static_cast<Integer>(Value)) {
        SetData(Variant(static_cast<Integer>(Value)));
        return;
    }
    if (Type == varInt64) {
        SetData(Variant(static_cast<long long>(Value)));
        return;
    }
    SetData(VarAsType(Variant(static_cast<long long>(Value)), Type));
}

double TIntegerField::AsFloat() const {
    return static_cast<double>(AsLargeInt());
}

void TIntegerField::SetAsFloat(double Value) {
    SetAsLargeInt(Round(Value));
}

Currency TIntegerField::AsCurrency() const {
    // A Currency counts ten-thousandths, so 12 becomes the scaled value 120000.
    return Currency::FromScaled(AsLargeInt() * 10000);
}

void TIntegerField::SetAsCurrency(Currency Value) {
    // The fraction is lost to rounding on the way: 2.75 is stored as 3.
    SetAsFloat(Value.ToDouble());
}

bool TIntegerField::AsBoolean() const {
    return AsLargeInt() != 0;
}

String TIntegerField::AsString() const {
    Variant Value;
    return GetData(Value) ? IntToStr(Value.AsInt64()) : String();
}

// Blank text means null, not 0. The blanks around a number are dropped before parsing, but the
// error quotes the text as the user gave it. The range is checked afterwards, in SetAsLargeInt.
void TIntegerField::SetAsString(const String& Value) {
    if (IsBlankText(Value)) {
        Clear();
        return;
    }
    Int64 Result = 0;
    String Scratch;
    if (!TryStrToInt64(TrimmedText(Value, Scratch), Result)) {
        DatabaseErrorFmt(dbconsts::SInvalidIntegerValue, {Value, DisplayName()});
    }
    SetAsLargeInt(Result);
}

// Null gives an empty text whatever the format. Without a format the plain digits are shown, for
// display and edit alike.
void TIntegerField::GetTextValue(String& Text, bool DisplayText) const {
    Variant Value;
    if (!GetData(Value)) {
        Text.clear();
        return;
    }
    const String& Fmt = FormatFor(DisplayText);
    Text = Fmt.empty() ? IntToStr(Value.AsInt64()) : FormatFloat(Fmt, static_cast<double>(Value.AsInt64()));
}

const TClassRef& TSmallintField::StaticClass() {
    return FieldClassRef<TSmallintField>(u"TSmallintField", TIntegerField::StaticClass());
}

// The narrower integer classes follow one pattern: the base Create first, then their own type,
// then the limits CheckRange starts from. A value such as 40000 is refused here when it is set,
// before it reaches the record.
void TSmallintField::Create(TComponent* AOwner) {
    TIntegerField::Create(AOwner);
    SetDataType(ftSmallint);
    SetTypeRange(-32768, 32767);
}

const TClassRef& TShortintField::StaticClass() {
    return FieldClassRef<TShortintField>(u"TShortintField", TIntegerField::StaticClass());
}

void TShortintField::Create(TComponent* AOwner) {
    TIntegerField::Create(AOwner);
    SetDataType(ftShortint);
    SetTypeRange(-128, 127);
}

const TClassRef& TByteField::StaticClass() {
    return FieldClassRef<TByteField>(u"TByteField", TIntegerField::StaticClass());
}

void TByteField::Create(TComponent* AOwner) {
    TIntegerField::Create(AOwner);
    SetDataType(ftByte);
    SetTypeRange(0, 255);
}

const TClassRef& TWordField::StaticClass() {
    return FieldClassRef<TWordField>(u"TWordField", TIntegerField::StaticClass());
}

void TWordField::Create(TComponent* AOwner) {
    TIntegerField::Create(AOwner);
    SetDataType(ftWord);
    SetTypeRange(0, 65535);
}

const TClassRef& TLongWordField::StaticClass() {
    return FieldClassRef<TLongWordField>(u"TLongWordField", TIntegerField::StaticClass());
}

void TLongWordField::Create(TComponent* AOwner) {
    TIntegerField::Create(AOwner);
    SetDataType(ftLongWord);
    // The upper limit does not fit a signed 32-bit number, which is why ranges are kept as Int64.
    SetTypeRange(0, 4294967295LL);
}

const TClassRef& TAutoIncField::StaticClass() {
    return FieldClassRef<TAutoIncField>(u"TAutoIncField", TIntegerField::StaticClass());
}

void TAutoIncField::Create(TComponent* AOwner) {
    TIntegerField::Create(AOwner);
    SetDataType(ftAutoInc);
    SetAutoGenerateValue(arAutoInc);
}

const TClassRef& TLargeintField::StaticClass() {
    return FieldClassRef<TLargeintField>(u"TLargeintField", TIntegerField::StaticClass());
}

void TLargeintField::Create(TComponent* AOwner) {
    TIntegerField::Create(AOwner);
    SetDataType(ftLargeint);
    // The full range of Int64, so the type itself refuses nothing; MinValue and MaxValue still
    // apply.
    SetTypeRange(INT64_MIN, INT64_MAX);
}

// --- Floats ---

const TClassRef& TFloatField::StaticClass() {
    return FieldClassRef<TFloatField>(u"TFloatField", TNumericField::StaticClass());
}

void TFloatField::Create(TComponent* AOwner) {
    TNumericField::Create(AOwner);
    SetDataType(ftFloat);
}

void TFloatField::SetCurrency(bool Value) {
    if (Value == FCurrency) {
        return;
    }
    FCurrency = Value;
    PropertyChanged(false);
}

// Clamps before comparing, so asking for 20 on a field already at 15 changes nothing and sends no
// notification. A double carries 15 decimal digits reliably, hence the upper bound; 0 and negative
// values become 2.
void TFloatField::SetPrecision(int Value) {
    Value = std::clamp(Value, 2, 15);
    if (Value == FPrecision) {
        return;
    }
    FPrecision = Value;
    PropertyChanged(false);
}

// Two separate tests. The field's own limits count when either is not 0, and both then apply.
// After that a field of type ftCurrency must also fit a Currency, whether or not limits are set.
void TFloatField::CheckRange(double Value) const {
    const bool Limited = FMinValue != 0 || FMaxValue != 0;
    if (Limited && (Value < FMinValue || Value > FMaxValue)) {
        DatabaseErrorFmt(dbconsts::SFieldRangeError, {Value, DisplayName(), FMinValue, FMaxValue});
    }
    // A currency field's value is stored as a Currency, so it is refused here rather than at the post.
    Currency Unused;
    if (DataType() == ftCurrency && !TryDoubleToCurr(Value, Unused)) {
        // A Currency is an Int64 counting ten-thousandths, so its range is about plus or minus
        // 922337203685477.58. The message shows the tighter of this range and the field's own
        // limits: with a MaxValue of 1000000 that is the bound named.
        const double Min = Currency::FromScaled(std::numeric_limits<Int64>::min()).ToDouble();
        const double Max = Currency::FromScaled(std::numeric_limits<Int64>::max()).ToDouble();
        DatabaseErrorFmt(dbconsts::SFieldRangeError, {Value, DisplayName(), Limited ? std::max(Min, FMinValue) : Min,
                                                      Limited ? std::min(Max, FMaxValue) : Max});
    }
}

Variant TFloatField::AsVariant() const {
    Variant Value;
    return GetData(Value) ? VarAsType(Value, ValueVarType()) : Null();
}

void TFloatField::SetAsVariant(const Variant& Value) {
    if (Value.IsNull() || Value.IsEmpty()) {
        Clear();
        return;
    }
    if (VarIsStr(Value)) {
        SetAsString(Value.AsString());
        return;
    }
    SetAsFloat(Value.AsDouble());
}

double TFloatField::AsFloat() const {
    Variant Value;
    return GetData(Value) ? Value.AsDouble() : 0;
}

// The check sees the double as given, before a single field narrows it. Text and Variant input
// comes through here too.
void TFloatField::SetAsFloat(double Value) {
    CheckRange(Value);
    if (ValueVarType() == varSingle) {
        SetData(Variant(static_cast<float>(Value)));
    } else {
        SetData(Variant(Value));
    }
}

Integer TFloatField::AsInteger() const {
    return static_cast<Integer>(Round(AsFloat()));
}

Int64 TFloatField::AsLargeInt() const {
    return Round(AsFloat());
}

Currency TFloatField::AsCurrency() const {
    return DoubleToCurr(AsFloat());
}

// Uses neither the formats nor the currency setting, so the text does not depend on how the field
// is shown; GetTextValue is the one for that.
String TFloatField::AsString() const {
    Variant Value;
    if (!GetData(Value)) {
        return String();
    }
    // A single's double has digits the single never had: 0.1 would show as 0.100000001490116.
    return ValueVarType() == varSingle ? FloatToExactStr(Value.AsDouble(), true, FormatSettings())
                                       : FloatToStr(Value.AsDouble());
}

void TFloatField::SetAsString(const String& Value) {
    if (IsBlankText(Value)) {
        Clear();
        return;
    }
    double Result = 0;
    String Scratch;
    if (!TryStrToFloat(TrimmedText(Value, Scratch), Result)) {
        DatabaseErrorFmt(dbconsts::SInvalidFloatValue, {Value, DisplayName()});
    }
    SetAsFloat(Result);
}

// The cases go from the most specific to the general, and their order matters: null, an explicit
// format, the edit text of a plain number, the edit text of money, then the display text of money,
// of a precise single and of the rest. FPrecision plays a part only in the display text.
void TFloatField::GetTextValue(String& Text, bool DisplayText) const {
    Variant Value;
    if (!GetData(Value)) {
        Text.clear();
        return;
    }
    const double Number = Value.AsDouble();
    const String& Fmt = FormatFor(DisplayText);
    if (!Fmt.empty()) {
        Text = FormatFloat(Fmt, Number);
        return;
    }
    // The edit text holds every digit of the value, so that an edit changing nothing stores the same.
    const TFormatSettings& Settings = FormatSettings();
    const bool Single = ValueVarType() == varSingle;
    if (!DisplayText && !FCurrency) {
        Text = FloatToExactStr(Number, Single, Settings);
        return;
    }
    // Money is edited as a fixed-point number and not in the ffCurrency form used for display
    // below.
    if (!DisplayText) {
        Text = FloatToExactFixedStr(Number, Single, Settings.CurrencyDecimals, Settings);
        // The double nearest a limit of Currency lies past it and stands for it: its text is the limit.
        Currency Read;
        Currency Limit;
        // Near the upper limit doubles lie 0.125 apart, so 922337203685477.5807 is held as
        // 922337203685477.625. That text is past the limit and would not read back, though
        // TryDoubleToCurr still takes the number. Both conditions together pick out this case, and
        // the limit is written with all four decimals of a Currency.
        if (!TryStrToCurr(Text, Read, Settings) && TryDoubleToCurr(Number, Limit)) {
            Text = CurrToStrF(Limit, TFloatFormat::ffFixed, 4, Settings);
        }
        return;
    }
    if (FCurrency) {
        Text = MoneyToStrF(Number, TFloatFormat::ffCurrency, FPrecision, FormatSettings().CurrencyDecimals);
        return;
    }
    // A single's shortest text has at most 9 digits: a precision of 9 or more shows all of it, and
    // more digits would be the double's, which the single never had.
    if (Single && FPrecision >= 9) {
        Text = FloatToExactStr(Number, true, Settings);
        return;
    }
    // In the general format the precision counts significant digits, not decimals: with 6,
    // 1234.5678 shows as 1234.57.
    Text = FloatToStrF(Number, TFloatFormat::ffGeneral, FPrecision, 0);
}

const TClassRef& TCurrencyField::StaticClass() {
    return FieldClassRef<TCurrencyField>(u"TCurrencyField", TFloatField::StaticClass());
}

// The two settings do different work: the type makes CheckRange enforce the limits of Currency,
// the flag makes GetTextValue write money. A TFloatField with only the flag set looks like money
// but has no such limits.
void TCurrencyField::Create(TComponent* AOwner) {
    TFloatField::Create(AOwner);
    SetDataType(ftCurrency);
    SetCurrency(true);
}

const TClassRef& TSingleField::StaticClass() {
    return FieldClassRef<TSingleField>(u"TSingleField", TFloatField::StaticClass());
}

void TSingleField::Create(TComponent* AOwner) {
    TFloatField::Create(AOwner);
    SetDataType(ftSingle);
    // About as many digits as a single holds. It is below 9, so the display text takes the
    // rounding path at the end of GetTextValue and 0.1 shows as 0.1.
    SetPrecision(7);
}

const TClassRef& TExtendedField::StaticClass() {
    return FieldClassRef<TExtendedField>(u"TExtendedField", TFloatField::StaticClass());
}

void TExtendedField::Create(TComponent* AOwner) {
    TFloatField::Create(AOwner);
    SetDataType(ftExtended);
}

// --- BCD ---

const TClassRef& TBCDField::StaticClass() {
    return FieldClassRef<TBCDField>(u"TBCDField", TNumericField::StaticClass());
}

// Values pass through this class as Currency, which has four decimals; the size of 4 agrees with
// that.
void TBCDField::Create(TComponent* AOwner) {
    TNumericField::Create(AOwner);
    SetDataType(ftBCD);
    SetSize(4);
}

void TBCDField::SetCurrency(bool Value) {
    if (Value == FCurrency) {
        return;
    }
    FCurrency = Value;
    PropertyChanged(false);
}

void TBCDField::SetPrecision(int Value) {
    if (Value == FPrecision) {
        return;
    }
    // Negative values become 0. Unlike TFloatField there is no upper bound.
    FPrecision = std::max(Value, 0);
    PropertyChanged(false);
}

// Both limits at 0 mean no limits; otherwise both apply. The comparison is between Currency
// values, so no binary rounding enters into it.
void TBCDField::CheckRange(Currency Value) const {
    if (FMinValue.Scaled == 0 && FMaxValue.Scaled == 0) {
        return;
    }
    if (Value < FMinValue || Value > FMaxValue) {
        DatabaseErrorFmt(dbconsts::SFieldRangeError,
                         {Value.ToDouble(), DisplayName(), FMinValue.ToDouble(), FMaxValue.ToDouble()});
    }
}

Variant TBCDField::AsVariant() const {
    Variant Value;
    return GetData(Value) ? VarAsType(Value, varCurrency) : Null();
}

void TBCDField::SetAsVariant(const Variant& Value) {
    if (Value.IsNull() || Value.IsEmpty()) {
        Clear();
        return;
    }
    if (VarIsStr(Value)) {
        SetAsString(Value.AsString());
        return;
    }
    SetAsCurrency(Value.AsCurrency());
}

Currency TBCDField::AsCurrency() const {
    Variant Value;
    return GetData(Value) ? Value.AsCurrency() : Currency();
}

// Text, float, integer and Variant input all end here, so this is the single place where limits
// are checked.
void TBCDField::SetAsCurrency(Currency Value) {
    CheckRange(Value);
    SetData(Variant(Value));
}

double TBCDField::AsFloat() const {
    return AsCurrency().ToDouble();
}

void TBCDField::SetAsFloat(double Value) {
    // The value becomes a Currency first, so the limits are compared with what will be stored and
    // not with the double.
    SetAsCurrency(DoubleToCurr(Value));
}

Integer TBCDField::AsInteger() const {
    return static_cast<Integer>(AsLargeInt());
}

Int64 TBCDField::AsLargeInt() const {
    return Round(AsFloat());
}

void TBCDField::SetAsLargeInt(Int64 Value) {
    // Scales to ten-thousandths: 5 becomes 50000.
    SetAsCurrency(Currency::FromScaled(Value * 10000));
}

String TBCDField::AsString() const {
    Variant Value;
    return GetData(Value) ? CurrToStr(Value.AsCurrency()) : String();
}

void TBCDField::SetAsString(const String& Value) {
    if (IsBlankText(Value)) {
        Clear();
        return;
    }
    Currency Result;
    String Scratch;
    if (!TryStrToCurr(TrimmedText(Value, Scratch), Result)) {
        DatabaseErrorFmt(dbconsts::SInvalidFloatValue, {Value, DisplayName()});
    }
    SetAsCurrency(Result);
}

// An explicit format wins over the currency setting. Without either, the plain number is written.
void TBCDField::GetTextValue(String& Text, bool DisplayText) const {
    Variant Value;
    if (!GetData(Value)) {
        Text.clear();
        return;
    }
    const Currency Number = Value.AsCurrency();
    const String& Fmt = FormatFor(DisplayText);
    if (!Fmt.empty()) {
        Text = FormatCurr(Fmt, Number);
    } else if (FCurrency && DisplayText) {
        Text = CurrToStrF(Number, TFloatFormat::ffCurrency, FormatSettings().CurrencyDecimals);
    } else if (FCurrency) {
        // All four decimals where the value has them, as the edit text must hold every digit.
        int Places = 4;
        // Drops one decimal for each trailing zero. 12.5 is scaled 125000 and loses three, leaving
        // 1 place; the settings' decimals then raise it, so with 2 the text is 12.50. 12.3456
        // keeps all 4. The test on Places ends the loop for zero, whose scaled value would divide
        // by 10 for ever.
        for (Int64 Scaled = Number.Scaled; Places > 0 && Scaled % 10 == 0; Scaled /= 10) {
            --Places;
        }
        Text = CurrToStrF(Number, TFloatFormat::ffFixed, std::max<int>(Places, FormatSettings().CurrencyDecimals));
    } else {
        Text = CurrToStr(Number);
    }
}

const TClassRef& TFMTBCDField::StaticClass() {
    return FieldClassRef<TFMTBCDField>(u"TFMTBCDField", TNumericField::StaticClass());
}

void TFMTBCDField::Create(TComponent* AOwner) {
    TNumericField::Create(AOwner);
    SetDataType(ftFMTBcd);
    SetSize(8);
}

void TFMTBCDField::SetCurrency(bool Value) {
    if (Value == FCurrency) {
        return;
    }
    FCurrency = Value;
    PropertyChanged(false);
}

void TFMTBCDField::SetPrecision(int Value) {
    if (Value == FPrecision) {
        return;
    }
    FPrecision = std::max(Value, 0);
    PropertyChanged(false);
}

Variant TFMTBCDField::AsVariant() const {
    Variant Value;
    return GetData(Value) ? VarAsType(Value, VarFMTBcd()) : Null();
}

void TFMTBCDField::SetAsVariant(const Variant& Value) {
    if (Value.IsNull() || Value.IsEmpty()) {
        Clear();
        return;
    }
    // Whatever comes in, text included, is converted to a BCD first, so the limits are compared in
    // decimal and not as doubles.
    const Variant Bcd = VarAsType(Value, VarFMTBcd());
    const String Text = VarToStr(Bcd);
    // The limits are kept as texts, and an empty one means none. So 0 can be a real limit here,
    // which the other number fields cannot express when both limits are 0.
    if (!FMinValue.empty() && BcdCompare(VarToBcd(Bcd), StrToBcd(FMinValue)) < 0) {
        DatabaseErrorFmt(dbconsts::SFieldRangeError,
                         {BcdToDouble(VarToBcd(Bcd)), DisplayName(), StrToFloat(FMinValue), StrToFloat(FMaxValue)});
    }
    if (!FMaxValue.empty() && BcdCompare(VarToBcd(Bcd), StrToBcd(FMaxValue)) > 0) {
        DatabaseErrorFmt(dbconsts::SFieldRangeError,
                         {BcdToDouble(VarToBcd(Bcd)), DisplayName(), StrToFloat(FMinValue), StrToFloat(FMaxValue)});
    }
    SetData(Bcd);
}

String TFMTBCDField::AsString() const {
    Variant Value;
    return GetData(Value) ? VarToStr(VarAsType(Value, VarFMTBcd())) : String();
}

// Parses the text itself, so that a bad one is reported with the field's name, and then hands the
// number to SetAsVariant, where the limits are checked.
void TFMTBCDField::SetAsString(const String& Value) {
    if (IsBlankText(Value)) {
        Clear();
        return;
    }
    TBcd Result;
    String Scratch;
    if (!TryStrToBcd(TrimmedText(Value, Scratch), Result)) {
        DatabaseErrorFmt(dbconsts::SInvalidFloatValue, {Value, DisplayName()});
    }
    SetAsVariant(VarFMTBcdCreate(Result));
}

Integer TFMTBCDField::AsInteger() const {
    return static_cast<Integer>(AsLargeInt());
}

Int64 TFMTBCDField::AsLargeInt() const {
    Variant Value;
    // Goes from BCD to integer directly, not by way of a double, which would lose digits beyond
    // the 15th or so.
    return GetData(Value) ? BcdToInt64(VarToBcd(VarAsType(Value, VarFMTBcd()))) : 0;
}

double TFMTBCDField::AsFloat() const {
    Variant Value;
    return GetData(Value) ? BcdToDouble(VarToBcd(VarAsType(Value, VarFMTBcd()))) : 0;
}

Currency TFMTBCDField::AsCurrency() const {
    Variant Value;
    return GetData(Value) ? Value.AsCurrency() : Currency();
}

void TFMTBCDField::GetTextValue(String& Text, bool DisplayText) const {
    Variant Value;
    if (!GetData(Value)) {
        Text.clear();
        return;
    }
    const String& Fmt = FormatFor(DisplayText);
    // Without a format the text comes from the BCD and keeps its digits; a format works on a
    // double.
    Text = Fmt.empty() ? VarToStr(VarAsType(Value, VarFMTBcd())) : FormatFloat(Fmt, Value.AsDouble());
}

// --- TBooleanField ---

const TClassRef& TBooleanField::StaticClass() {
    return FieldClassRef<TBooleanField>(u"TBooleanField", TField::StaticClass());
}

void TBooleanField::Create(TComponent* AOwner) {
    TField::Create(AOwner);
    SetDataType(ftBoolean);
}

void TBooleanField::SetDisplayValues(const String& Value) {
    // An empty value is let through even when nothing changed: FDisplayValues may already be empty
    // while the two texts still have to be filled with the defaults.
    if (Value == FDisplayValues && !Value.empty()) {
        return;
    }
    FDisplayValues = Value;
    if (Value.empty()) {
        FTrueText = dbconsts::STextTrue;
        FFalseText = dbconsts::STextFalse;
    } else {
        // The first semicolon divides the texts: "Yes;No" gives Yes and No, and "A;B;C" gives A
        // and "B;C". Without one, "On" is the text for true and the text for false is empty.
        const auto Semicolon = Value.find(u';');
        FTrueText = Value.substr(0, Semicolon);
        FFalseText = Semicolon == String::npos ? String() : Value.substr(Semicolon + 1);
    }
    PropertyChanged(true);
}

int TBooleanField::DefaultWidth() const {
    // In characters: wide enough for the longer of the two texts, so "Yes;No" gives 3.
    return static_cast<int>(std::max(FTrueText.size(), FFalseText.size()));
}

Variant TBooleanField::AsVariant() const {
    Variant Value;
    return GetData(Value) ? Variant(Value.AsBoolean()) : Null();
}

void TBooleanField::SetAsVariant(const Variant& Value) {
    if (Value.IsNull() || Value.IsEmpty()) {
        Clear();
        return;
    }
    if (VarIsStr(Value)) {
        SetAsString(Value.AsString());
        return;
    }
    SetAsBoolean(Value.AsBoolean());
}

bool TBooleanField::AsBoolean() const {
    Variant Value;
    return GetData(Value) && Value.AsBoolean();
}

void TBooleanField::SetAsBoolean(bool Value) {
    SetData(Variant(Value));
}

String TBooleanField::AsString() const {
    Variant Value;
    if (!GetData(Value)) {
        return String();
    }
    return Value.AsBoolean() ? FTrueText : FFalseText;
}

// Accepts any beginning of either text, ignoring case: with "Yes;No", "n" is false and "YE" is
// true, while "Yess" is refused as longer than the text. False is tried first, so with "On;Off" a
// lone "o" means false. An empty display text matches nothing, since Value has at least one
// character by then.
void TBooleanField::SetAsString(const String& Value) {
    if (Value.empty()) {
        Clear();
        return;
    }
    const auto Starts = [&Value](const String& Text) {
        return Value.size() <= Text.size() && AnsiSameText(Text.substr(0, Value.size()), Value);
    };
    if (Starts(FFalseText)) {
        SetAsBoolean(false);
        return;
    }
    if (Starts(FTrueText)) {
        SetAsBoolean(true);
        return;
    }
    DatabaseErrorFmt(dbconsts::SInvalidBoolValue, {Value, DisplayName()});
}

// --- Dates and times ---

const TClassRef& TDateTimeField::StaticClass() {
    return FieldClassRef<TDateTimeField>(u"TDateTimeField", TField::StaticClass());
}

void TDateTimeField::Create(TComponent* AOwner) {
    TField::Create(AOwner);
    SetDataType(ftDateTime);
}

void TDateTimeField::SetDisplayFormat(const String& Value) {
    if (Value == FDisplayFormat) {
        return;
    }
    FDisplayFormat = Value;
    PropertyChanged(false);
}

Variant TDateTimeField::AsVariant() const {
    Variant Value;
    return GetData(Value) ? VarFromDateTime(Value.AsDateTime()) : Null();
}

void TDateTimeField::SetAsVariant(const Variant& Value) {
    if (Value.IsNull() || Value.IsEmpty()) {
        Clear();
        return;
    }
    if (VarIsStr(Value)) {
        SetAsString(Value.AsString());
        return;
    }
    SetAsDateTime(Value.AsDateTime());
}

TDateTime TDateTimeField::AsDateTime() const {
    Variant Value;
    return GetData(Value) ? Value.AsDateTime() : 0;
}

// The whole part of a TDateTime counts days and the fraction is the time of day: 45000.75 is
// stored as 45000 in a date field and as 0.75 in a time field. Before day zero the fraction
// carries a minus sign but still counts forward, so -1.25 gives the time 0.25; hence the fabs.
void TDateTimeField::SetAsDateTime(TDateTime Value) {
    if (DataType() == ftDate) {
        Value = std::trunc(Value);
    } else if (DataType() == ftTime) {
        Value = std::fabs(Value - std::trunc(Value));
    }
    SetData(VarFromDateTime(Value));
}

// The edit text, so DisplayFormat has no part in it and SetAsString can expect the settings' usual
// forms.
String TDateTimeField::AsString() const {
    String Text;
    GetTextValue(Text, false);
    return Text;
}

void TDateTimeField::SetAsString(const String& Value) {
    if (IsBlankText(Value)) {
        Clear();
        return;
    }
    // The platform's conversions raise EConvertError with its own message for bad text.
    switch (DataType()) {
    // Each type is read by the conversion that fits the text GetTextValue writes for it.
    // SetAsDateTime then drops the part the type does not keep.
    case ftDate:
        SetAsDateTime(StrToDate(Value));
        break;
    case ftTime:
        SetAsDateTime(StrToTime(Value));
        break;
    default:
        SetAsDateTime(StrToDateTime(Value));
        break;
    }
}

void TDateTimeField::GetTextValue(String& Text, bool DisplayText) const {
    Variant Value;
    if (!GetData(Value)) {
        Text.clear();
        return;
    }
    // Stays empty for a full date and time without a display format; DateTimeToString then works
    // without one. DisplayFormat is used for display only, so the edit text keeps a form that can
    // be read back.
    String Fmt;
    if (DisplayText && !FDisplayFormat.empty()) {
        Fmt = FDisplayFormat;
    } else if (DataType() == ftDate) {
        Fmt = FormatSettings().ShortDateFormat;
    } else if (DataType() == ftTime) {
        Fmt = FormatSettings().LongTimeFormat;
    }
    DateTimeToString(Text, Fmt, Value.AsDateTime());
}

const TClassRef& TDateField::StaticClass() {
    return FieldClassRef<TDateField>(u"TDateField", TDateTimeField::StaticClass());
}

void TDateField::Create(TComponent* AOwner) {
    TDateTimeField::Create(AOwner);
    SetDataType(ftDate);
}

const TClassRef& TTimeField::StaticClass() {
    return FieldClassRef<TTimeField>(u"TTimeField", TDateTimeField::StaticClass());
}

void TTimeField::Create(TComponent* AOwner) {
    TDateTimeField::Create(AOwner);
    SetDataType(ftTime);
}

const TClassRef& TSQLTimeStampField::StaticClass() {
    return FieldClassRef<TSQLTimeStampField>(u"TSQLTimeStampField", TField::StaticClass());
}

void TSQLTimeStampField::Create(TComponent* AOwner) {
    TField::Create(AOwner);
    SetDataType(ftTimeStamp);
}

TVarType TSQLTimeStampField::ValueVarType() const {
    // The Variant kind is fetched by a call, not a constant. The other methods ask through this
    // virtual function, so overriding it is enough to make TSQLTimeStampOffsetField convert, check
    // and parse values with a zone.
    return VarSQLTimeStamp();
}

void TSQLTimeStampField::SetDisplayFormat(const String& Value) {
    if (Value == FDisplayFormat) {
        return;
    }
    FDisplayFormat = Value;
    PropertyChanged(false);
}

Variant TSQLTimeStampField::AsVariant() const {
    Variant Value;
    return GetData(Value) ? VarAsType(Value, ValueVarType()) : Null();
}

// The one way into the record: SetAsDateTime and SetAsString end here as well, so a stamp is
// checked whichever setter was used. The check needs the converted value and so follows VarAsType,
// but it comes before SetData.
void TSQLTimeStampField::SetAsVariant(const Variant& Value) {
    if (Value.IsNull() || Value.IsEmpty()) {
        Clear();
        return;
    }
    if (VarIsStr(Value)) {
        SetAsString(Value.AsString());
        return;
    }
    // A moment no calendar has, or a zone past the day, would leave a record nothing can read.
    const Variant Stamp = VarAsType(Value, ValueVarType());
    if (VarIsSQLTimeStampOffset(Stamp)) {
        CheckSqlTimeStampOffset(VarToSQLTimeStampOffset(Stamp));
    } else {
        CheckSqlTimeStamp(VarToSQLTimeStamp(Stamp));
    }
    SetData(Stamp);
}

TDateTime TSQLTimeStampField::AsDateTime() const {
    Variant Value;
    return GetData(Value) ? VarToDateTime(Value) : 0;
}

void TSQLTimeStampField::SetAsDateTime(TDateTime Value) {
    SetAsVariant(VarFromDateTime(Value));
}

String TSQLTimeStampField::AsString() const {
    String Text;
    GetTextValue(Text, false);
    return Text;
}

void TSQLTimeStampField::SetAsString(const String& Value) {
    if (IsBlankText(Value)) {
        Clear();
        return;
    }
    // A text that names no moment is refused naming the text and the field, as a number field does.
    TSQLTimeStampOffset Zoned;
    TSQLTimeStamp Plain;
    // One flag decides which of the two stamps is parsed and which is stored below; the other
    // stays unused. It follows the field's kind, not the text.
    const bool Offset = ValueVarType() == VarSQLTimeStampOffset();
    if (Offset ? !TryStrToSQLTimeStampOffset(Value, Zoned) : !TryStrToSQLTimeStamp(Value, Plain)) {
        DatabaseErrorFmt(dbconsts::SInvalidDateTimeValue, {Value, DisplayName()});
    }
    SetAsVariant(Offset ? VarSQLTimeStampOffsetCreate(Zoned) : VarSQLTimeStampCreate(Plain));
}

void TSQLTimeStampField::GetTextValue(String& Text, bool DisplayText) const {
    Variant Value;
    if (!GetData(Value)) {
        Text.clear();
        return;
    }
    const String Fmt = DisplayText ? FDisplayFormat : String();
    // Goes by the value actually stored, not by the field's kind: a stamp with a zone is written
    // with it, and anything else is brought to a plain stamp first.
    if (VarIsSQLTimeStampOffset(Value)) {
        Text = SQLTimeStampOffsetToStr(Fmt, VarToSQLTimeStampOffset(Value));
    } else {
        Text = SQLTimeStampToStr(Fmt, VarToSQLTimeStamp(VarAsType(Value, VarSQLTimeStamp())));
    }
}

const TClassRef& TSQLTimeStampOffsetField::StaticClass() {
    return FieldClassRef<TSQLTimeStampOffsetField>(u"TSQLTimeStampOffsetField", TSQLTimeStampField::StaticClass());
}

void TSQLTimeStampOffsetField::Create(TComponent* AOwner) {
    TSQLTimeStampField::Create(AOwner);
    SetDataType(ftTimeStampOffset);
}

TVarType TSQLTimeStampOffsetField::ValueVarType() const {
    return VarSQLTimeStampOffset();
}

// --- Byte blocks ---

const TClassRef& TBinaryField::StaticClass() {
    return FieldClassRef<TBinaryField>(u"TBinaryField", TField::StaticClass());
}

void TBinaryField::Create(TComponent* AOwner) {
    TField::Create(AOwner);
}

// GetData serves only to tell null apart. The bytes come from AsBytes, so a value stored as text
// is also handed out as a byte array.
Variant TBinaryField::AsVariant() const {
    Variant Value;
    return GetData(Value) ? VarArrayFromBytes(AsBytes()) : Null();
}

void TBinaryField::SetAsVariant(const Variant& Value) {
    if (Value.IsNull() || Value.IsEmpty()) {
        Clear();
        return;
    }
    if (VarIsStr(Value)) {
        SetAsString(Value.AsString());
        return;
    }
    SetAsBytes(VarArrayToBytes(Value));
}

// A value held as text gives one byte per Ansi character; otherwise it must be a byte array. Null
// and an empty value both give no bytes.
TBytes TBinaryField::AsBytes() const {
    Variant Value;
    if (!GetData(Value)) {
        return {};
    }
    if (VarIsStr(Value)) {
        const AnsiString Text = Value.AsAnsiString();
        return TBytes(Text.begin(), Text.end());
    }
    return VarArrayToBytes(Value);
}

void TBinaryField::SetAsBytes(const TBytes& Value) {
    // Only ftBytes is cut to the size: 20 bytes into a size of 16 keep the first 16. A
    // TVarBytesField stores all of them, and a shorter value is not padded here.
    if (Size() > 0 && static_cast<int>(Value.size()) > Size() && DataType() == ftBytes) {
        SetData(VarArrayFromBytes(TBytes(Value.begin(), Value.begin() + Size())));
        return;
    }
    SetData(VarArrayFromBytes(Value));
}

String TBinaryField::AsString() const {
    const TBytes Bytes = AsBytes();
    return AnsiToString(AnsiString(Bytes.begin(), Bytes.end()));
}

void TBinaryField::SetAsString(const String& Value) {
    const AnsiString Text = StringToAnsi(Value);
    SetAsBytes(TBytes(Text.begin(), Text.end()));
}

void TBinaryField::GetTextValue(String& Text, bool DisplayText) const {
    // Shows the kind and not the bytes. The class name loses its leading T and its ending Field, 6
    // characters in all: TBytesField gives "(Bytes)". A descendant's name must follow that pattern
    // for the text to make sense.
    Text = u"(" + ClassName().substr(1, ClassName().size() - 6) + u")";
}

const TClassRef& TBytesField::StaticClass() {
    return FieldClassRef<TBytesField>(u"TBytesField", TBinaryField::StaticClass());
}

void TBytesField::Create(TComponent* AOwner) {
    TBinaryField::Create(AOwner);
    SetDataType(ftBytes);
    SetSize(16);
}

const TClassRef& TVarBytesField::StaticClass() {
    return FieldClassRef<TVarBytesField>(u"TVarBytesField", TBytesField::StaticClass());
}

// Keeps the size of 16 from TBytesField; with its own type, SetAsBytes does not cut to it.
void TVarBytesField::Create(TComponent* AOwner) {
    TBytesField::Create(AOwner);
    SetDataType(ftVarBytes);
}

// --- Blobs ---

const TClassRef& TBlobField::StaticClass() {
    return FieldClassRef<TBlobField>(u"TBlobField", TField::StaticClass());
}

void TBlobField::Create(TComponent* AOwner) {
    TField::Create(AOwner);
    SetDataType(ftBlob);
}

// Changes the type that SetAsBytes and SetAsString go by when they choose how to store. A type
// that is not a blob raises and leaves the old one.
void TBlobField::SetBlobType(TFieldType Value) {
    if (!IsBlobFieldType(Value)) {
        DatabaseError(dbconsts::SInvalidFieldKind, this);
    }
    SetDataType(Value);
}

Variant TBlobField::AsVariant() const {
    Variant Value;
    return GetData(Value) ? Value : Null();
}

void TBlobField::SetAsVariant(const Variant& Value) {
    if (Value.IsNull() || Value.IsEmpty()) {
        Clear();
        return;
    }
    if (VarIsStr(Value)) {
        SetAsString(Value.AsString());
        return;
    }
    SetAsBytes(VarArrayToBytes(Value));
}

// The counterpart of SetAsBytes, going by the stored kind: Ansi text gives one byte per character,
// wide text two bytes per unit in memory order, and an array its own bytes. The Ansi test must
// come before VarIsStr, which is true for it too and would widen every character to two bytes.
TBytes TBlobField::AsBytes() const {
    Variant Value;
    if (!GetData(Value)) {
        return {};
    }
    if (Value.VarType() == varString) {
        const AnsiString Text = Value.AsAnsiString();
        return TBytes(Text.begin(), Text.end());
    }
    if (VarIsStr(Value)) {
        const String Text = Value.AsString();
        // Raw points into Text, which is a local copy and lives until the bytes have been copied
        // out.
        const auto* Raw = reinterpret_cast<const Byte*>(Text.data());
        return TBytes(Raw, Raw + Text.size() * sizeof(Char));
    }
    return VarArrayToBytes(Value);
}

void TBlobField::SetAsBytes(const TBytes& Value) {
    if (DataType() == ftMemo || DataType() == ftFmtMemo) {
        SetData(Variant(AnsiString(Value.begin(), Value.end())));
        return;
    }
    if (DataType() == ftWideMemo) {
        // Two bytes make one unit, and an odd last byte is dropped: 5 bytes give 2 units, and 4
        // bytes are copied. The bytes are taken in the machine's order, as AsBytes gives them.
        String Text(Value.size() / sizeof(Char), u'\0');
        std::copy(Value.begin(), Value.begin() + Text.size() * sizeof(Char), reinterpret_cast<Byte*>(Text.data()));
        SetData(Variant(Text));
        return;
    }
    SetData(VarArrayFromBytes(Value));
}

String TBlobField::AsString() const {
    Variant Value;
    if (!GetData(Value)) {
        return String();
    }
    if (VarIsStr(Value)) {
        return Value.AsString();
    }
    const TBytes Bytes = VarArrayToBytes(Value);
    return AnsiToString(AnsiString(Bytes.begin(), Bytes.end()));
}

// The blob type decides the form: wide memos keep the text as it is, the Ansi memos convert it,
// and other blobs store the converted characters as bytes. An empty text is passed on as an empty
// value and does not clear the field.
void TBlobField::SetAsString(const String& Value) {
    if (DataType() == ftWideMemo) {
        SetData(Variant(Value));
        return;
    }
    if (DataType() == ftMemo || DataType() == ftFmtMemo) {
        SetData(Variant(StringToAnsi(Value)));
        return;
    }
    const AnsiString Text = StringToAnsi(Value);
    SetData(VarArrayFromBytes(TBytes(Text.begin(), Text.end())));
}

// Reads from the current position to the end, not from the start: a stream of 100 bytes standing
// at 20 gives 80. Rewind first to load all of it. At the end of the stream nothing is read and an
// empty value is stored.
void TBlobField::LoadFromStream(TStream& Stream) {
    TBytes Bytes(static_cast<std::size_t>(Stream.Size() - Stream.Position()));
    if (!Bytes.empty()) {
        Stream.ReadBuffer(Bytes.data(), static_cast<Int64>(Bytes.size()));
    }
    SetAsBytes(Bytes);
}

// Writes at the stream's current position. Null and an empty blob both write nothing, so the
// stream cannot tell them apart.
void TBlobField::SaveToStream(TStream& Stream) const {
    const TBytes Bytes = AsBytes();
    if (!Bytes.empty()) {
        Stream.WriteBuffer(Bytes.data(), static_cast<Int64>(Bytes.size()));
    }
}

// The case of the letters shows whether there is data: a TMemoField gives "(Memo)" when null and
// "(MEMO)" otherwise. The cut by 6 drops the T and the ending Field, as in
// TBinaryField::GetTextValue.
String TBlobField::ClassDesc() const {
    String Name = ClassName().substr(1, ClassName().size() - 6);
    return u"(" + (IsNull() ? Name : UpperCase(Name)) + u")";
}

void TBlobField::GetTextValue(String& Text, bool DisplayText) const {
    // For display and edit alike this is a placeholder, not the content; AsString returns that.
    Text = ClassDesc();
}

const TClassRef& TMemoField::StaticClass() {
    return FieldClassRef<TMemoField>(u"TMemoField", TBlobField::StaticClass());
}

void TMemoField::Create(TComponent* AOwner) {
    TBlobField::Create(AOwner);
    SetDataType(ftMemo);
}

const TClassRef& TWideMemoField::StaticClass() {
    return FieldClassRef<TWideMemoField>(u"TWideMemoField", TBlobField::StaticClass());
}

void TWideMemoField::Create(TComponent* AOwner) {
    TBlobField::Create(AOwner);
    SetDataType(ftWideMemo);
}

const TClassRef& TGraphicField::StaticClass() {
    return FieldClassRef<TGraphicField>(u"TGraphicField", TBlobField::StaticClass());
}

void TGraphicField::Create(TComponent* AOwner) {
    TBlobField::Create(AOwner);
    SetDataType(ftGraphic);
}

// --- Variants, interfaces ---

const TClassRef& TVariantField::StaticClass() {
    return FieldClassRef<TVariantField>(u"TVariantField", TField::StaticClass());
}

void TVariantField::Create(TComponent* AOwner) {
    TField::Create(AOwner);
    SetDataType(ftVariant);
}

Variant TVariantField::AsVariant() const {
    Variant Value;
    return GetData(Value) ? Value : Null();
}

void TVariantField::SetAsVariant(const Variant& Value) {
    // An unassigned Variant is stored as Null. Everything else goes in as it is, without
    // conversion, since the field accepts any kind.
    SetData(Value.IsEmpty() ? Null() : Value);
}

String TVariantField::AsString() const {
    return VarToStr(AsVariant());
}

const TClassRef& TInterfaceField::StaticClass() {
    return FieldClassRef<TInterfaceField>(u"TInterfaceField", TField::StaticClass());
}

void TInterfaceField::Create(TComponent* AOwner) {
    TField::Create(AOwner);
    SetDataType(ftInterface);
}

Variant TInterfaceField::AsVariant() const {
    Variant Value;
    return GetData(Value) ? Value : Null();
}

void TInterfaceField::SetAsVariant(const Variant& Value) {
    if (Value.IsNull() || Value.IsEmpty()) {
        Clear();
        return;
    }
    // Only the two interface kinds are let in. Nothing is converted, so a text or a number raises
    // with the field's name.
    if (Value.VarType() != varUnknown && Value.VarType() != varDispatch) {
        DatabaseErrorFmt(dbconsts::SFieldValueError, {DisplayName()});
    }
    SetData(Value);
}

const TClassRef& TIDispatchField::StaticClass() {
    return FieldClassRef<TIDispatchField>(u"TIDispatchField", TInterfaceField::StaticClass());
}

void TIDispatchField::Create(TComponent* AOwner) {
    TInterfaceField::Create(AOwner);
    SetDataType(ftIDispatch);
}

// --- Aggregates ---

const TClassRef& TAggregateField::StaticClass() {
    return FieldClassRef<TAggregateField>(u"TAggregateField", TField::StaticClass());
}

// Takes its value from the dataset and not from the record, hence a field kind of its own. It
// starts hidden; make it visible explicitly where it should show.
void TAggregateField::Create(TComponent* AOwner) {
    TField::Create(AOwner);
    SetFieldKind(fkAggregate);
    SetVisible(false);
}

// Lets the dataset know that what it worked out for this field no longer holds. Without a dataset
// there is nothing to tell.
void TAggregateField::Reset() {
    if (TDataSet* Set = DataSet()) {
        Set->ResetAggregateField(this);
    }
}

void TAggregateField::SetExpression(const String& Value) {
    if (Value == FExpression) {
        return;
    }
    // The new value is stored before Reset, so the dataset sees it when called. The setters for
    // activity, grouping level and index name follow the same order.
    FExpression = Value;
    Reset();
}

void TAggregateField::SetActive(bool Value) {
    if (Value == FActive) {
        return;
    }
    FActive = Value;
    Reset();
}

void TAggregateField::SetGroupingLevel(int Value) {
    if (Value == FGroupingLevel) {
        return;
    }
    FGroupingLevel = Value;
    Reset();
}

void TAggregateField::SetIndexName(const String& Value) {
    if (Value == FIndexName) {
        return;
    }
    FIndexName = Value;
    Reset();
}

void TAggregateField::SetDisplayFormat(const String& Value) {
    if (Value == FDisplayFormat) {
        return;
    }
    // Changes how the value is written, not the value, so PropertyChanged is enough and the
    // dataset need not reset the aggregate.
    FDisplayFormat = Value;
    PropertyChanged(false);
}

Variant TAggregateField::AsVariant() const {
    TDataSet* Set = DataSet();
    // A closed or missing dataset has no aggregate to give, so the field reads as Null instead of
    // raising.
    if (!Set || !Set->Active()) {
        return Null();
    }
    // The dataset looks the value up by the field, which it takes writable as it hands fields out.
    return Set->AggregateFieldValue(const_cast<TAggregateField*>(this));
}

String TAggregateField::AsString() const {
    return VarToStr(AsVariant());
}

void TAggregateField::GetTextValue(String& Text, bool DisplayText) const {
    const Variant Value = AsVariant();
    if (Value.IsNull() || Value.IsEmpty()) {
        Text.clear();
        return;
    }
    // The format applies to numbers alone; an aggregate that yields a text is written as it is.
    // DisplayText is not looked at, so the edit text is the same.
    if (!FDisplayFormat.empty() && VarIsNumeric(Value)) {
        Text = FormatFloat(FDisplayFormat, Value.AsDouble());
        return;
    }
    Text = VarToStr(Value);
}

// --- Field classes by type ---

const TClassRef* DefaultFieldClass(TFieldType Type) {
    // Several types share a class, and the field then starts with the type that class sets in
    // Create: ftFixedChar gives a TStringField of type ftString, ftOraClob a TMemoField of type
    // ftMemo. The returned pointer is to a static reference and is not to be freed.
    switch (Type) {
    case ftString:
    case ftFixedChar:
        return &TStringField::StaticClass();
    case ftWideString:
    case ftFixedWideChar:
        return &TWideStringField::StaticClass();
    case ftGuid:
        return &TGuidField::StaticClass();
    case ftSmallint:
        return &TSmallintField::StaticClass();
    case ftShortint:
        return &TShortintField::StaticClass();
    case ftByte:
        return &TByteField::StaticClass();
    case ftInteger:
        return &TIntegerField::StaticClass();
    case ftWord:
        return &TWordField::StaticClass();
    case ftLongWord:
        return &TLongWordField::StaticClass();
    case ftAutoInc:
        return &TAutoIncField::StaticClass();
    case ftLargeint:
        return &TLargeintField::StaticClass();
    case ftBoolean:
        return &TBooleanField::StaticClass();
    case ftFloat:
        return &TFloatField::StaticClass();
    case ftCurrency:
        return &TCurrencyField::StaticClass();
    case ftSingle:
        return &TSingleField::StaticClass();
    case ftExtended:
        return &TExtendedField::StaticClass();
    case ftBCD:
        return &TBCDField::StaticClass();
    case ftFMTBcd:
        return &TFMTBCDField::StaticClass();
    case ftDate:
        return &TDateField::StaticClass();
    case ftTime:
        return &TTimeField::StaticClass();
    case ftDateTime:
        return &TDateTimeField::StaticClass();
    case ftTimeStamp:
    case ftOraTimeStamp:
        return &TSQLTimeStampField::StaticClass();
    case ftTimeStampOffset:
        return &TSQLTimeStampOffsetField::StaticClass();
    case ftBytes:
        return &TBytesField::StaticClass();
    case ftVarBytes:
        return &TVarBytesField::StaticClass();
    case ftBlob:
    case ftTypedBinary:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftOraBlob:
        return &TBlobField::StaticClass();
    case ftMemo:
    case ftFmtMemo:
    case ftOraClob:
        return &TMemoField::StaticClass();
    case ftWideMemo:
        return &TWideMemoField::StaticClass();
    case ftGraphic:
        return &TGraphicField::StaticClass();
    case ftVariant:
        return &TVariantField::StaticClass();
    case ftInterface:
        return &TInterfaceField::StaticClass();
    case ftIDispatch:
        return &TIDispatchField::StaticClass();
    default:
        // A type with no field class of its own gives null, not an exception, so callers must test
        // the result.
        return nullptr;
    }
}

} // namespace kx
