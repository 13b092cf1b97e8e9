// ValueRoutinesKx.cpp: Variant equality and ordering, display texts, array ranges, text search and
// the small routines of the library.
#include "gridbase/ValueRoutinesKx.h"

#include "gridbase/KxLibVCL.h"

#include "platform/classes/List.h"
#include "platform/classes/Strings.h"
#include "platform/db/DBConsts.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/FieldTypes.h"
#include "platform/graphics/Canvas.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/FloatUtils.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/WinApi.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kx {

namespace {

// Word delimiters of the whole-word search. The Cyrillic capital Er (U+0420) that an older table
// carried among the quotation marks is left out on purpose: it is a letter, and with it a Russian
// word starting with "Р" could never be found as a whole word after another one.
constexpr Char WholeWordDelimiters[] = {
    u' ',  u'.', u';',  u',',      u':',      u'(',      u')',      u'{',      u'}',      u'"',
    u'\'', u'/', u'\\', u'<',      u'>',      u'!',      u'?',      u'[',      u']',      u'-',
    u'+',  u'*', u'=',  u'\u0009', u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u00A0', u'\u201E'};

// Both values must be arrays, which callers check first. Equal bounds let one index run through
// both arrays.
bool SameArrayShape(const Variant& V1, const Variant& V2) {
    return VarArrayDimCount(V1) == VarArrayDimCount(V2) && VarArrayLowBound(V1) == VarArrayLowBound(V2) &&
           VarArrayHighBound(V1) == VarArrayHighBound(V2);
}

// A floating number or date that is no number. The platform's comparison leaves it unordered
// against everything, itself included; an order must place it.
bool IsNaNValue(const Variant& V) {
    // The type is tested first so that texts, Null and integers are not converted to a number just
    // to be asked.
    const TVarType Type = V.VarType();
    return (Type == varDouble || Type == varSingle || Type == varDate) && std::isnan(V.AsDouble());
}

// The platform's equality, with NaN equal to NaN.
bool EqualOrBothNaN(const Variant& V1, const Variant& V2) {
    if (IsNaNValue(V1) || IsNaNValue(V2)) {
        return IsNaNValue(V1) && IsNaNValue(V2);
    }
    return V1 == V2;
}

// Empty equals nothing but Empty; this is settled before the platform's comparison is asked.
bool ScalarsEqual(const Variant& V1, const Variant& V2) {
    if (V1.IsEmpty() != V2.IsEmpty()) {
        return false;
    }
    return EqualOrBothNaN(V1, V2);
}

// Expects two arrays of the same shape. Elements are compared directly, without going back through
// VariantsEqual.
bool ArraysEqual(const Variant& V1, const Variant& V2) {
    const Integer Low = VarArrayLowBound(V1);
    const Integer High = VarArrayHighBound(V1);
    // Arrays without elements count as unequal, even to each other; CompareVariants answers
    // vrNotEqual for them in the same way.
    if (High < Low) {
        return false;
    }
    for (Integer I = Low; I <= High; ++I) {
        if (!EqualOrBothNaN(VarArrayGet(V1, I), VarArrayGet(V2, I))) {
            return false;
        }
    }
    return true;
}

// Null first, NaN after every other value; otherwise the platform's four-valued comparison.
TVariantRelationship NullAwareCompare(const Variant& V1, const Variant& V2) {
    // The Null tests come before the NaN tests, so Null also sorts before NaN.
    if (V1.IsNull() && V2.IsNull()) {
        return TVariantRelationship::vrEqual;
    }
    if (V1.IsNull()) {
        return TVariantRelationship::vrLessThan;
    }
    if (V2.IsNull()) {
        return TVariantRelationship::vrGreaterThan;
    }
    const bool NaN1 = IsNaNValue(V1);
    const bool NaN2 = IsNaNValue(V2);
    if (NaN1 || NaN2) {
        // At least one flag is set here, so equal flags mean both values are NaN.
        if (NaN1 == NaN2) {
            return TVariantRelationship::vrEqual;
        }
        return NaN1 ? TVariantRelationship::vrGreaterThan : TVariantRelationship::vrLessThan;
    }
    return VarCompareValue(V1, V2);
}

// FormatFloat works on a double, which holds integers exactly up to 2^53; the integer field types
// that lead here stay far below that.
double IntegerOf(const Variant& Value) {
    return static_cast<double>(Value.AsInt64());
}

// The caller's format wins, then the field's own, then plain digits. A field that is not a
// TNumericField has no format to offer and goes straight to the digits.
String IntegerDisplayText(const Variant& Value, const TField& Field, const String& DisplayFormat) {
    if (!DisplayFormat.empty()) {
        return FormatFloat(DisplayFormat, IntegerOf(Value));
    }
    const auto* Numeric = dynamic_cast<const TNumericField*>(&Field);
    if (Numeric && !Numeric->DisplayFormat().empty()) {
        return FormatFloat(Numeric->DisplayFormat(), IntegerOf(Value));
    }
    return IntToStr(Value.AsInt64());
}

// Follows the same order of formats as IntegerDisplayText. The field's currency flag counts only
// when both formats are empty.
String FloatDisplayText(const Variant& Value, const TField& Field, const String& DisplayFormat) {
    if (!DisplayFormat.empty()) {
        return FormatFloat(DisplayFormat, Value.AsDouble());
    }
    const auto* Float = dynamic_cast<const TFloatField*>(&Field);
    if (Float && !Float->DisplayFormat().empty()) {
        return FormatFloat(Float->DisplayFormat(), Value.AsDouble());
    }
    // A field that is no TFloatField is shown with 15 digits and without a currency sign.
    const bool IsCurrency = Float && Float->IsCurrency();
    const int Precision = Float ? Float->Precision() : 15;
    if (IsCurrency) {
        return MoneyToStrF(Value.AsDouble(), TFloatFormat::ffCurrency, Precision, FormatSettings().CurrencyDecimals);
    }
    return FloatToStrF(Value.AsDouble(), TFloatFormat::ffGeneral, Precision, 0);
}

// The caller's format is applied to a double, while the field's own format and the unformatted
// cases work on the Currency value, a fixed-point number with four decimals.
String BcdDisplayText(const Variant& Value, const TField& Field, const String& DisplayFormat) {
    if (!DisplayFormat.empty()) {
        return FormatFloat(DisplayFormat, Value.AsDouble());
    }
    const auto* Numeric = dynamic_cast<const TNumericField*>(&Field);
    if (Numeric && !Numeric->DisplayFormat().empty()) {
        return FormatCurr(Numeric->DisplayFormat(), Value.AsCurrency());
    }
    bool IsCurrency = false;
    // The two BCD field classes are asked separately for their currency flag; for another class it
    // stays false.
    if (const auto* Bcd = dynamic_cast<const TBCDField*>(&Field)) {
        IsCurrency = Bcd->IsCurrency();
    } else if (const auto* FmtBcd = dynamic_cast<const TFMTBCDField*>(&Field)) {
        IsCurrency = FmtBcd->IsCurrency();
    }
    if (IsCurrency) {
        return CurrToStrF(Value.AsCurrency(), TFloatFormat::ffCurrency, FormatSettings().CurrencyDecimals);
    }
    return CurrToStrF(Value.AsCurrency(), TFloatFormat::ffGeneral, 0);
}

// Dates and times without a format get the short date or long time format of the current settings.
// For ftDateTime an empty format is passed on as it is.
String DateTimeDisplayText(const Variant& Value, TFieldType DataType, const String& DisplayFormat) {
    String Format = DisplayFormat;
    if (Format.empty() && DataType == ftDate) {
        Format = FormatSettings().ShortDateFormat;
    } else if (Format.empty() && DataType == ftTime) {
        Format = FormatSettings().LongTimeFormat;
    }
    String Result;
    DateTimeToString(Result, Format, Value.AsDateTime());
    return Result;
}

// Index must not lie past the end of Text. Near the end the compared part is shorter than Word,
// which simply gives no match.
bool MatchesAt(const String& Text, std::size_t Index, const Char* Word) {
    const String Probe(Word);
    return Text.compare(Index, Probe.size(), Probe) == 0;
}

// Calls Found(unit, 0-based index) for every part the format shows, in the order they appear.
template <class F> void ScanFormatParts(const String& Format, F Found) {
    // Comparing in upper case makes "hh" and "HH" the same to the scan.
    const String Upper = AnsiUpperCase(Format);
    std::size_t I = 0;
    while (I < Upper.size()) {
        const Char Ch = Upper[I];
        // Quoted text is literal and is skipped, so the h in "hh 'h'" between the quotes is not an
        // hour. A quote without its partner ends the scan.
        if (Ch == u'"' || Ch == u'\'') {
            const std::size_t Close = Upper.find(Ch, I + 1);
            I = Close == String::npos ? Upper.size() : Close + 1;
            continue;
        }
        // The marker is consumed whole, otherwise the M of "AM/PM" would be reported as a month. A
        // lone A is passed over without a report.
        if (Ch == u'A') {
            std::size_t Length = 1;
            if (MatchesAt(Upper, I, u"AM/PM")) {
                Length = 5;
            } else if (MatchesAt(Upper, I, u"A/P")) {
                Length = 3;
            } else if (MatchesAt(Upper, I, u"AMPM")) {
                Length = 4;
            }
            if (Length > 1) {
                Found(cdtuAmPmKx, I);
            }
            I += Length;
            continue;
        }
        // Each letter is reported, so "hh" calls Found twice with neighbouring indexes. Callers
        // must bear repeats: one collects into a set, the other keeps the smallest index.
        switch (Ch) {
        case u'Y':
            Found(cdtuYearKx, I);
            break;
        case u'M':
            Found(cdtuMonthKx, I);
            break;
        case u'D':
            Found(cdtuDayKx, I);
            break;
        case u'H':
            Found(cdtuHourKx, I);
            break;
        case u'N':
            Found(cdtuMinuteKx, I);
            break;
        case u'S':
            Found(cdtuSecondKx, I);
            break;
        default:
            break;
        }
        ++I;
    }
}

} // namespace

// --- Values ---

bool VariantsEqual(const Variant& V1, const Variant& V2) {
    // An array and a single value are unequal whatever they hold.
    if (V1.IsArray() != V2.IsArray()) {
        return false;
    }
    try {
        // Arrays of different shape go on to ScalarsEqual, where the platform's comparison decides
        // or throws; a throw ends up as false below.
        if (V1.IsArray() && SameArrayShape(V1, V2)) {
            return ArraysEqual(V1, V2);
        }
        return ScalarsEqual(V1, V2);
    } catch (const Exception&) {
        // Values the platform cannot compare are, by this routine's contract, unequal.
        return false;
    }
}

// Orders single values by NullAwareCompare and arrays of one shape element by element. Unlike
// VariantsEqual it catches nothing, so an exception from the platform's comparison reaches the
// caller.
TVariantRelationship CompareVariants(const Variant& V1, const Variant& V2) {
    // Index searches compare integer keys of one kind by the thousand; their order is the
    // numbers' own.
    if (V1.VarType() == V2.VarType() && (V1.VarType() == varInteger || V1.VarType() == varInt64)) {
        // Both types are the same here; an Integer against an Int64 takes the general path further
        // down.
        const auto A = static_cast<Int64>(V1.RawBits());
        const auto B = static_cast<Int64>(V2.RawBits());
        if (A == B) {
            return TVariantRelationship::vrEqual;
        }
        return A < B ? TVariantRelationship::vrLessThan : TVariantRelationship::vrGreaterThan;
    }
    // There is no order between an array and a single value, so callers must be ready for
    // vrNotEqual besides less, equal and greater.
    if (V1.IsArray() != V2.IsArray()) {
        return TVariantRelationship::vrNotEqual;
    }
    if (!V1.IsArray() || !SameArrayShape(V1, V2)) {
        return NullAwareCompare(V1, V2);
    }
    const Integer Low = VarArrayLowBound(V1);
    const Integer High = VarArrayHighBound(V1);
    if (High < Low) {
        return TVariantRelationship::vrNotEqual;
    }
    // The first element that differs decides: [1, 5] against [1, 7] is equal at the first place
    // and less at the second. A vrNotEqual from an element also ends the loop and is returned.
    for (Integer I = Low; I <= High; ++I) {
        const TVariantRelationship Result = NullAwareCompare(VarArrayGet(V1, I), VarArrayGet(V2, I));
        if (Result != TVariantRelationship::vrEqual) {
            return Result;
        }
    }
    return TVariantRelationship::vrEqual;
}

// Dates are sent through DateTimeToStr explicitly instead of leaving their text to VarToStr.
String VariantToText(const Variant& V) {
    if (VarType(V) == varDate) {
        return DateTimeToStr(V.AsDateTime());
    }
    return VarToStr(V);
}

// Nested arrays are handled by recursion, so 1 and an inner array of 2 and 3 give "[1, [2, 3]]".
// Single elements go through VarToStr, not VariantToText.
String VariantArrayToText(const Variant& V) {
    if (!V.IsArray()) {
        return VarToStr(V);
    }
    String Text;
    const Integer Low = VarArrayLowBound(V);
    const Integer High = VarArrayHighBound(V);
    for (Integer I = Low; I <= High; ++I) {
        Text += I == Low ? u"[" : u", ";
        Text += VariantArrayToText(VarArrayGet(V, I));
    }
    // The loop did not run for an array without elements, so the opening bracket is supplied here
    // and the result is "[]".
    if (High < Low) {
        Text = u"[";
    }
    return Text + u"]";
}

String FieldValueToDisplayText(const Variant& Value, const TField& Field, const String& DisplayFormat) {
    // Must precede the switch, whose helpers convert the value to a number or date.
    if (Value.IsEmpty() || Value.IsNull()) {
        return String();
    }
    // The field's type picks the formatting, not the type the variant happens to hold. Types not
    // listed are shown by VarToStr and ignore DisplayFormat.
    switch (Field.DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
        return IntegerDisplayText(Value, Field, DisplayFormat);
    case ftFloat:
    case ftCurrency:
        return FloatDisplayText(Value, Field, DisplayFormat);
    case ftBCD:
    case ftFMTBcd:
        return BcdDisplayText(Value, Field, DisplayFormat);
    case ftDate:
    case ftTime:
    case ftDateTime:
        return DateTimeDisplayText(Value, Field.DataType(), DisplayFormat);
    default:
        return VarToStr(Value);
    }
}

// Opens Amount places before StartIndex; a StartIndex equal to the length appends. All checks come
// before the resize, so a refused call leaves the array as it was.
void ArrayInsertRange(TVariantArrayKx& Extents, int StartIndex, int Amount) {
    if (Amount < 0) {
        throw Exception(u"ArrayInsertRange: (Amount < 0)");
    }
    if (StartIndex < 0) {
        throw Exception(u"ArrayInsertRange: (StartIndex < 0)");
    }
    const std::size_t OldLength = Extents.size();
    if (static_cast<std::size_t>(StartIndex) > OldLength) {
        throw Exception(u"ArrayInsertRange: StartIndex > Length(Extents)");
    }
    // With a, b, c, StartIndex 1 and Amount 2 the array grows to five; c moves to index 4, then b
    // to 3, giving a, b, c, b, c. Indexes 1 and 2 are the opened places.
    Extents.resize(OldLength + static_cast<std::size_t>(Amount));
    // Copies last first so that no element is overwritten before it moved; the opened places keep
    // their old values, which the caller overwrites.
    for (std::size_t I = OldLength; I > static_cast<std::size_t>(StartIndex); --I) {
        Extents[I - 1 + static_cast<std::size_t>(Amount)] = Extents[I - 1];
    }
}

// Removes Amount elements from StartIndex on and closes the gap: a, b, c, d with StartIndex 1 and
// Amount 2 leaves a, d. An Amount of 0 changes nothing.
void ArrayDeleteRange(TVariantArrayKx& Extents, int StartIndex, int Amount) {
    if (Amount < 0) {
        throw Exception(u"ArrayDeleteRange: (Amount < 0)");
    }
    if (StartIndex < 0) {
        throw Exception(u"ArrayDeleteRange: (StartIndex < 0)");
    }
    // Negative values have been refused above, so the conversions are exact, and the sum is formed
    // in the wider type.
    if (static_cast<std::size_t>(StartIndex) + static_cast<std::size_t>(Amount) > Extents.size()) {
        throw Exception(u"ArrayDeleteRange: StartIndex + Amount > Length(Extents)");
    }
    const auto First = Extents.begin() + StartIndex;
    Extents.erase(First, First + Amount);
}

// Works on the decoded parts, so the seconds are kept as decoded and not rounded up by the
// milliseconds that are dropped.
TDateTime DropMilliseconds(TDateTime Value) {
    Word Year, Month, Day, Hour, Min, Sec, MSec;
    DecodeDateTime(Value, Year, Month, Day, Hour, Min, Sec, MSec);
    return EncodeDateTime(Year, Month, Day, Hour, Min, Sec, 0);
}

// Settings is a copy, so the process-wide decimal separator stays untouched and the text is the
// same under every locale's separator.
String FloatToStrPoint(double Value) {
    TFormatSettings Settings = FormatSettings();
    Settings.DecimalSeparator = u'.';
    return FloatToStr(Value, Settings);
}

// --- Texts and formats ---

bool IsWholeWordDelimiter(Char Ch) {
    return std::find(std::begin(WholeWordDelimiters), std::end(WholeWordDelimiters), Ch) !=
           std::end(WholeWordDelimiters);
}

// Answers the 1-based position of the hit at or after Offset, or 0 when there is none or SubText
// is empty. Ignoring case is done by raising both texts to upper case first.
int FindTextPos(const String& SubText, const String& Text, bool CaseInsensitive, int Offset, bool WholeWord) {
    if (SubText.empty()) {
        return 0;
    }
    const String Sub = CaseInsensitive ? AnsiUpperCase(SubText) : SubText;
    const String Where = CaseInsensitive ? AnsiUpperCase(Text) : Text;
    if (!WholeWord) {
        return Pos(Sub, Where, Offset);
    }
    const int SubLength = static_cast<int>(Sub.size());
    const int TextLength = static_cast<int>(Where.size());
    // Looking for "cat" in "concat cat" from 1 meets the hit at 4, whose neighbour n is no
    // delimiter. Offset goes to 4, meets the same hit, goes to 7, and then the hit at 8 passes
    // both tests and is returned.
    while (true) {
        const int Hit = Pos(Sub, Where, Offset);
        if (Hit == 0) {
            return 0;
        }
        const int Last = Hit + SubLength - 1; // 1-based position of the hit's last character
        // Positions are 1-based and the string's indexes 0-based, so Hit - 2 is the character
        // before the hit and Last the one after it. The two ends of the text count as word
        // borders, and testing them first keeps the index inside the text.
        const bool StartsWord = Hit == 1 || IsWholeWordDelimiter(Where[static_cast<std::size_t>(Hit - 2)]);
        const bool EndsWord = Last == TextLength || IsWholeWordDelimiter(Where[static_cast<std::size_t>(Last)]);
        if (StartsWord && EndsWord) {
            return Hit;
        }
        // A rejected hit that reaches the end of the text leaves no room for a later one.
        if (Last >= TextLength) {
            return 0;
        }
        // The search start moves, not the hit, so a rejected hit is met again until it is passed.
        Offset += SubLength;
    }
}

// Text that fits comes back unchanged; otherwise characters are dropped from the end, measuring
// again after each cut.
String EllipsisText(const String& Text, TCanvas& Canvas, int MaxWidth) {
    String Result = Text;
    const int Length = static_cast<int>(Text.size());
    // K is raised before the cut, so the first attempt already drops two characters: "Customer"
    // becomes "Custom...", then "Custo...". The shortest result is "...", which is returned even
    // when it is wider than MaxWidth.
    int K = 1;
    while (K <= Length && Canvas.TextWidth(Result) > MaxWidth) {
        ++K;
        const int Keep = std::max(Length - K, 0);
        Result = Text.substr(0, static_cast<std::size_t>(Keep)) + u"...";
    }
    return Result;
}

TCalendarDateTimeUnitsKx ScanDateTimeFormatParts(const String& Format) {
    TCalendarDateTimeUnitsKx Parts;
    // The position of a part does not matter here, and including a unit twice has no effect.
    ScanFormatParts(Format, [&Parts](TCalendarDateTimeUnitKx Unit, std::size_t) { Parts.Include(Unit); });
    return Parts;
}

// Reads the long time format: no AM/PM marker means a 24-hour clock. In "h:mm:ss AM/PM" the hour
// is at 0 and the marker at 8, so AmPmFirst is false; in "AM/PM h:mm" the marker comes first and
// it is true.
void GetLocaleTimeFlags(bool& Is24Hour, bool& AmPmFirst) {
    std::size_t FirstHour = String::npos;
    std::size_t FirstAmPm = String::npos;
    ScanFormatParts(FormatSettings().LongTimeFormat, [&](TCalendarDateTimeUnitKx Unit, std::size_t Index) {
        if (Unit == cdtuHourKx) {
            // The scan reports each letter of "hh", and the minimum keeps the first. The start
            // value npos is the largest index, so it also serves as the mark for not found.
            FirstHour = std::min(FirstHour, Index);
        } else if (Unit == cdtuAmPmKx) {
            FirstAmPm = std::min(FirstAmPm, Index);
        }
    });
    Is24Hour = FirstAmPm == String::npos;
    AmPmFirst = FirstAmPm != String::npos && FirstAmPm < FirstHour;
}

// Without loPartialKey both texts must have the same length. With it Text has to match the
// beginning of Item, so an empty Text matches every item.
bool TextsMatch(const String& Item, const String& Text, TLocateOptions Options) {
    if (Item.size() < Text.size() || (!Options.Contains(loPartialKey) && Item.size() != Text.size())) {
        return false;
    }
    // In a full match the lengths are equal by now, so the head is the whole item and one
    // comparison serves both cases.
    const String Head = Item.substr(0, Text.size());
    return (Options.Contains(loCaseInsensitive) ? AnsiCompareText(Head, Text) : CompareStr(Head, Text)) == 0;
}

// The search includes the item at From; a negative From starts at the first item. The result is
// the index, or -1 when nothing matches or From lies past the end.
int FindInStrings(const TStrings& Strings, const String& Text, TLocateOptions Options, int From) {
    for (Integer I = std::max(From, 0); I < Strings.Count(); ++I) {
        if (TextsMatch(Strings.Get(I), Text, Options)) {
            return I;
        }
    }
    return -1;
}

// --- Field lists ---

void CollectFieldsByNames(TList* List, const TDataSet& DataSet, const TComponent* Component, const String& FieldNames) {
    // Position is 1-based, and ExtractFieldName moves it past the name it returns, which is what
    // ends the loop.
    int Position = 1;
    while (Position <= static_cast<int>(FieldNames.size())) {
        const String Name = ExtractFieldName(FieldNames, Position);
        TField* Field = DataSet.FindField(Name);
        // DatabaseErrorFmt raises an exception, so a missing field is not added to the list;
        // fields found before it are already there.
        if (!Field) {
            DatabaseErrorFmt(dbconsts::SFieldNotFound, {Name}, Component);
        }
        // A null List is allowed and turns the call into a mere check that the names exist.
        if (List) {
            List->Add(Field);
        }
    }
}

TFieldsArrKx FieldsArrayByNames(const TDataSet& DataSet, const TComponent* Component, const String& FieldNames) {
    TList List;
    CollectFieldsByNames(&List, DataSet, Component, FieldNames);
    TFieldsArrKx Fields;
    Fields.reserve(static_cast<std::size_t>(List.Count()));
    for (int I = 0; I < List.Count(); ++I) {
        // The list holds untyped pointers; the cast is valid because CollectFieldsByNames put
        // nothing but TField pointers in it.
        Fields.push_back(static_cast<TField*>(List.Items(I)));
    }
    return Fields;
}

// The form of the result depends on the number of fields: Null for none, the bare value for one,
// an array in field order for more. Code that compares such values must keep to the same field
// list.
Variant FieldsArrayValue(const TDataSet& DataSet, const TFieldsArrKx& Fields) {
    if (Fields.empty()) {
        return Null();
    }
    if (Fields.size() == 1) {
        return Fields.front()->Value();
    }
    std::vector<Variant> Values;
    Values.reserve(Fields.size());
    for (const TField* Field : Fields) {
        Values.push_back(Field->Value());
    }
    return VarArrayOf(Values);
}

void AssignFieldsValue(TDataSet& DataSet, const String& FieldNames, const Variant& Value) {
    // A single Null means no value for the whole list, so each named field is cleared; an array
    // with Null elements is assigned field by field through SetFieldValues.
    if (!VariantsEqual(Value, Null())) {
        DataSet.SetFieldValues(FieldNames, Value);
        return;
    }
    std::vector<TField*> Fields;
    DataSet.GetFieldList(Fields, FieldNames);
    for (TField* Field : Fields) {
        Field->Clear();
    }
}

// The list must hold TField pointers, since the cast is unchecked. An empty list answers true, as
// does an empty array in FieldsArrayCanModify.
bool AllFieldsCanModify(const TList& Fields) {
    for (int I = 0; I < Fields.Count(); ++I) {
        if (!static_cast<const TField*>(Fields.Items(I))->CanModify()) {
            return false;
        }
    }
    return true;
}

bool FieldsArrayCanModify(const TFieldsArrKx& Fields) {
    return std::all_of(Fields.begin(), Fields.end(), [](const TField* Field) { return Field->CanModify(); });
}

// --- Small routines ---

void ExchangeInts(int& A, int& B) {
    std::swap(A, B);
}

// Right and bottom are one past the last pixel, as the origin plus the size gives them.
TRect ControlScreenRect(const TControl& Control) {
    const TPoint Origin = Control.ClientToScreen(TPoint{0, 0});
    return {Origin.X, Origin.Y, Origin.X + Control.Width(), Origin.Y + Control.Height()};
}

void PostAppMessageOnce(UINT Msg, WPARAM WParam, LPARAM LParam) {
    TMsg Queued;
    // The range Msg to Msg looks for this one message, and PM_NOREMOVE leaves it queued. Its
    // parameters are not compared: while one is waiting, a new call is dropped even if WParam or
    // LParam differ.
    if (PeekMessage(Queued, 0, Msg, Msg, PM_NOREMOVE)) {
        return;
    }
    PostMessage(Application()->Handle(), Msg, WParam, LParam);
}

// Time and both distances must hold, limits included. With limits of 500 ms and 4 pixels, a second
// press 3 pixels away after 400 ms counts, and one 5 pixels away does not.
bool IsDoubleClickPoint(const TPoint& FirstPoint, const TPoint& SecondPoint, Cardinal Elapsed) {
    return Elapsed <= GetDoubleClickTime() &&
           std::abs(FirstPoint.X - SecondPoint.X) <= GetSystemMetrics(SM_CXDOUBLECLK) &&
           std::abs(FirstPoint.Y - SecondPoint.Y) <= GetSystemMetrics(SM_CYDOUBLECLK);
}

} // namespace kx
