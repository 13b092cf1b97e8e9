// NumberTextKx.cpp: see the header.
#include "editors/NumberTextKx.h"

#include "editors/MomentTextKx.h"
#include "platform/db/FieldCast.h"
#include "platform/db/FieldTypes.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/FloatUtils.h"
#include "platform/rtl/FmtBcd.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Variant.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace kx {

namespace {

bool IsDigit(Char C) {
    return C >= u'0' && C <= u'9';
}

bool IsExponent(Char C) {
    return C == u'E' || C == u'e';
}

bool IsLineBreak(Char C) {
    return C == u'\r' || C == u'\n';
}

// A blank that may stand around a number: every space of the text, the tab included.
bool IsBlankAround(Char C) {
    return C == u' ' || C == u'\t' || C == u'\u00A0' || (C >= u'\u2000' && C <= u'\u200A') || C == u'\u202F' ||
           C == u'\u205F' || C == u'\u3000';
}

// A blank that parts digit groups where typesetting puts one.
bool IsGroupBlank(Char C) {
    return C == u' ' || C == u'\u00A0' || C == u'\u2007' || C == u'\u2009' || C == u'\u202F';
}

bool IsCurrencySign(Char C) {
    return C == u'$' || (C >= u'\u00A2' && C <= u'\u00A5') || (C >= u'\u20A0' && C <= u'\u20CF') || C == u'\uFE69' ||
           C == u'\uFF04' || C == u'\uFFE0' || C == u'\uFFE1' || C == u'\uFFE5' || C == u'\uFFE6';
}

// The length of a currency string standing at [Start, End) from its start (AtEnd false) or its end:
// the locale's, a ruble unit or a currency sign; 0 for none.
size_t CurrencyLength(const String& Text, size_t Start, size_t End, bool AtEnd, const TFormatSettings& Settings) {
    if (End <= Start) {
        return 0;
    }
    const Char Edge = Text[AtEnd ? End - 1 : Start];
    static const String Units[] = {u"руб.", u"руб", u"р."};
    for (const String* S : {&Settings.CurrencyString, &Units[0], &Units[1], &Units[2]}) {
        // Most texts end in a digit: the edge character settles it before a comparison.
        if (!S->empty() && End - Start >= S->size() && (AtEnd ? S->back() : S->front()) == Edge &&
            Text.compare(AtEnd ? End - S->size() : Start, S->size(), *S) == 0) {
            return S->size();
        }
    }
    return IsCurrencySign(Edge) ? 1 : 0;
}

// Narrows [Start, End) past blanks at both ends and, while none was met, one currency string.
void TrimAround(const String& Text, size_t& Start, size_t& End, bool& CurrencyMet, const TFormatSettings& Settings) {
    while (Start < End) {
        size_t Length = 0;
        if (IsBlankAround(Text[Start])) {
            ++Start;
        } else if (IsBlankAround(Text[End - 1])) {
            --End;
        } else if (!CurrencyMet && (Length = CurrencyLength(Text, Start, End, false, Settings)) > 0) {
            Start += Length;
            CurrencyMet = true;
        } else if (!CurrencyMet && (Length = CurrencyLength(Text, Start, End, true, Settings)) > 0) {
            End -= Length;
            CurrencyMet = true;
        } else {
            break;
        }
    }
}

// Whether Run (digits and separators, no other character) is one grouping of whole three-digit
// groups: one separator character throughout, a first group of one to three digits not starting
// with 0 (no one groups "0,123"), then three digits after every separator.
bool IsDigitGrouping(const String& Run) {
    Char Separator = 0;
    int Digits = 0;
    bool First = true;
    for (const Char C : Run) {
        if (IsDigit(C)) {
            ++Digits;
            continue;
        }
        if (Separator != 0 && C != Separator) {
            return false;
        }
        if (First ? (Digits < 1 || Digits > 3 || Run[0] == u'0') : Digits != 3) {
            return false;
        }
        Separator = C;
        First = false;
        Digits = 0;
    }
    return !First && Digits == 3;
}

bool SameLetters(const String& Text, size_t Start, size_t End, const char* Word) {
    size_t I = Start;
    for (; I < End && *Word != 0; ++I, ++Word) {
        const Char C = Text[I] >= u'a' && Text[I] <= u'z' ? static_cast<Char>(Text[I] - 32) : Text[I];
        if (C != static_cast<Char>(*Word)) {
            return false;
        }
    }
    return I == End && *Word == 0;
}

// Whether the whole number Digits (no fraction) is at most Limit, or Limit + 1 when negative.
bool WholeNumberWithin(const String& Digits, UInt64 Limit, bool Negative) {
    const size_t First = std::min(Digits.find_first_not_of(u'0'), Digits.size());
    if (Digits.size() - First > 20) {
        return false;
    }
    unsigned __int128 Value = 0;
    for (size_t I = First; I < Digits.size(); ++I) {
        Value = Value * 10 + static_cast<unsigned>(Digits[I] - u'0');
    }
    return Value <= static_cast<unsigned __int128>(Limit) + (Negative ? 1 : 0);
}

// A number as its significant digits (no leading or trailing zeros; none for zero) times ten to
// Exponent, so that two notations of one number compare equal.
struct TSignificand {
    std::string Digits;
    long long Exponent = 0;
    bool operator==(const TSignificand&) const = default;
};

// Of an ASCII number: a sign, digits with one '.', and an exponent after 'e' or 'E'.
TSignificand SignificandOf(std::string_view Text) {
    TSignificand Result;
    const size_t ExponentAt = std::min(Text.find_first_of("eE"), Text.size());
    long long Places = 0;
    bool PointMet = false;
    for (size_t I = 0; I < ExponentAt; ++I) {
        if (Text[I] == '.') {
            PointMet = true;
        } else if (Text[I] >= '0' && Text[I] <= '9') {
            Result.Digits += Text[I];
            Places += PointMet ? 1 : 0;
        }
    }
    long long Exponent = 0;
    for (size_t I = ExponentAt + 1; I < Text.size(); ++I) {
        if (Text[I] >= '0' && Text[I] <= '9') {
            Exponent = std::min(Exponent * 10 + (Text[I] - '0'), 1000000LL);
        }
    }
    if (ExponentAt < Text.size() && Text.find('-', ExponentAt) != std::string_view::npos) {
        Exponent = -Exponent;
    }
    Result.Digits.erase(0, std::min(Result.Digits.find_first_not_of('0'), Result.Digits.size()));
    Result.Exponent = Exponent - Places;
    while (!Result.Digits.empty() && Result.Digits.back() == '0') {
        Result.Digits.pop_back();
        ++Result.Exponent;
    }
    if (Result.Digits.empty()) {
        Result.Exponent = 0;
    }
    return Result;
}

// Value in scientific notation: its shortest form that reads back as it in its own type, or with
// Digits digits.
template <class TFloat> TSignificand SignificandOf(TFloat Value, int Digits = 0) {
    char Buffer[64];
    const auto Written =
        Digits > 0
            ? std::to_chars(std::begin(Buffer), std::end(Buffer), Value, std::chars_format::scientific, Digits - 1)
            : std::to_chars(std::begin(Buffer), std::end(Buffer), Value, std::chars_format::scientific);
    return SignificandOf(std::string_view(Buffer, static_cast<size_t>(Written.ptr - Buffer)));
}

// A reading's number text with "." for the locale's decimal separator.
std::string AsciiNumber(const String& Text, const TFormatSettings& Settings) {
    std::string Ascii;
    for (const Char C : Text) {
        Ascii += C == Settings.DecimalSeparator ? '.' : C < 0x80 ? static_cast<char>(C) : '?';
    }
    return Ascii;
}

// Number in plain decimal notation, in the locale's: what a BCD field's own conversion reads.
String PlainDecimalText(bool Negative, const TSignificand& Number, const TFormatSettings& Settings) {
    String Digits(Number.Digits.begin(), Number.Digits.end());
    if (Digits.empty()) {
        return u"0";
    }
    if (Number.Exponent >= 0) {
        Digits.append(static_cast<size_t>(Number.Exponent), u'0');
    } else {
        const size_t Places = static_cast<size_t>(-Number.Exponent);
        if (Digits.size() <= Places) {
            Digits.insert(0, Places + 1 - Digits.size(), u'0');
        }
        Digits.insert(Digits.size() - Places, 1, Settings.DecimalSeparator);
    }
    return (Negative ? String(u"-") : String()) + Digits;
}

// Why a BCD or FMTBcd field cannot hold Number: a fraction past its scale, which the table would
// round away, or more integer digits than its precision leaves them. Scale and Precision are the
// field's; a Precision of 0 sets no bound but the 64 digits and 63 places of the platform's BCD
// number.
TNumberRefusalKx DecimalRefusal(const TSignificand& Number, long long Scale, long long Precision) {
    const long long Places = std::max(-Number.Exponent, 0LL);
    const long long IntegerDigits = std::max(static_cast<long long>(Number.Digits.size()) + Number.Exponent, 0LL);
    if (Places > Scale || Places > 63) {
        return TNumberRefusalKx::Fraction;
    }
    const long long IntegerRoom = Precision > 0 ? std::max(Precision - Scale, 0LL) : 64;
    return IntegerDigits > IntegerRoom ? TNumberRefusalKx::Range : TNumberRefusalKx::None;
}

} // namespace

bool DaysWithinCalendar(double Days) {
    // 0001-01-01 to the end of 9999-12-31, as the platform's date-time counts them: before
    // 30.12.1899 the day is negative and its time counts forward from it, so that 01.01.0001 12:00
    // is -693593,5 and the first day's moments lie above the day before it.
    constexpr double DayBeforeFirst = -693594;
    constexpr double EndOfLastDay = 2958466;
    return Days > DayBeforeFirst && Days < EndOfLastDay;
}

bool IsMinusChar(Char C) {
    return C == u'-' || C == u'\u2212' || C == u'\uFE63' || C == u'\uFF0D';
}

TNumberReadingKx ReadNumberText(const String& Text, TNumberKindKx Kind, const TFormatSettings& Settings,
                                Char AltDecimalSeparator) {
    TNumberReadingKx Result;
    const auto Refuse = [&Result](TNumberRefusalKx Why) {
        Result.Refusal = Why;
        return Result;
    };
    size_t Start = 0;
    size_t End = Text.size();
    while (End > Start && IsLineBreak(Text[End - 1])) {
        --End;
    }
    if (std::any_of(Text.begin(), Text.begin() + End, IsLineBreak)) {
        return Refuse(TNumberRefusalKx::LineBreak);
    }
    bool CurrencyMet = false;
    TrimAround(Text, Start, End, CurrencyMet, Settings);
    if (Start == End) {
        return CurrencyMet ? Refuse(TNumberRefusalKx::NoNumber) : Result;
    }
    bool Negative = false;
    if (Text[Start] == u'(' || Text[End - 1] == u')') {
        if (Text[Start] != u'(' || Text[End - 1] != u')') {
            return Refuse(TNumberRefusalKx::Characters);
        }
        Negative = true;
        ++Start;
        --End;
    } else if (Text[Start] == u'+' || IsMinusChar(Text[Start])) {
        Negative = Text[Start] != u'+';
        ++Start;
    }
    TrimAround(Text, Start, End, CurrencyMet, Settings);
    if (Start == End) {
        return Refuse(TNumberRefusalKx::NoNumber);
    }
    const String Sign = Negative ? u"-" : u"";
    if ((Kind == TNumberKindKx::Float || Kind == TNumberKindKx::Single) &&
        (SameLetters(Text, Start, End, "INF") || SameLetters(Text, Start, End, "NAN"))) {
        Result.Text = Sign + Text.substr(Start, End - Start);
        return Result;
    }
    const Char Dec = Settings.DecimalSeparator;
    const Char Thousand = Settings.ThousandSeparator;
    const auto Body = Text.begin() + static_cast<std::ptrdiff_t>(Start);
    const auto BodyEnd = Text.begin() + static_cast<std::ptrdiff_t>(End);
    const bool AltCounts = AltDecimalSeparator != Dec && std::find(Body, BodyEnd, Dec) == BodyEnd &&
                           std::count(Body, BodyEnd, AltDecimalSeparator) == 1;
    // The integer digits with what may part their groups.
    size_t I = Start;
    while (I < End && (IsDigit(Text[I]) || IsGroupBlank(Text[I]) || (Text[I] == Thousand && Thousand != Dec))) {
        ++I;
    }
    String Integer;
    String Fraction;
    const String Run = Text.substr(Start, I - Start);
    const size_t RunSeparators =
        static_cast<size_t>(std::count_if(Run.begin(), Run.end(), [](Char C) { return !IsDigit(C); }));
    bool PointMet = false;
    if (RunSeparators == 0 || IsDigitGrouping(Run)) {
        std::copy_if(Run.begin(), Run.end(), std::back_inserter(Integer), IsDigit);
    } else if (RunSeparators == 1 && AltCounts && Run.find(AltDecimalSeparator) != String::npos) {
        // "1,5" where ',' is both the thousand separator and the alternative decimal one.
        const size_t Point = Run.find(AltDecimalSeparator);
        Integer = Run.substr(0, Point);
        Fraction = Run.substr(Point + 1);
        PointMet = true;
    } else {
        return Refuse(TNumberRefusalKx::Grouping);
    }
    if (!PointMet && I < End && (Text[I] == Dec || (AltCounts && Text[I] == AltDecimalSeparator))) {
        PointMet = true;
        for (++I; I < End && IsDigit(Text[I]); ++I) {
            Fraction += Text[I];
        }
    }
    if (Integer.empty() && Fraction.empty()) {
        return Refuse(I == End ? TNumberRefusalKx::NoNumber : TNumberRefusalKx::Characters);
    }
    String Exponent;
    if (I < End && IsExponent(Text[I])) {
        Exponent += Text[I++];
        if (I < End && (Text[I] == u'+' || Text[I] == u'-')) {
            Exponent += Text[I++];
        }
        const size_t ExponentDigits = I;
        for (; I < End && IsDigit(Text[I]); ++I) {
            Exponent += Text[I];
        }
        if (I == ExponentDigits) {
            return Refuse(TNumberRefusalKx::Characters);
        }
    }
    if (I != End) {
        const bool GroupingGoesOn = I < End && (IsGroupBlank(Text[I]) || Text[I] == Thousand);
        return Refuse(GroupingGoesOn ? TNumberRefusalKx::Grouping : TNumberRefusalKx::Characters);
    }
    if (Kind == TNumberKindKx::Integer || Kind == TNumberKindKx::Largeint) {
        if (!Exponent.empty() || Fraction.find_first_not_of(u'0') != String::npos) {
            return Refuse(TNumberRefusalKx::Fraction);
        }
        const UInt64 Limit = Kind == TNumberKindKx::Integer ? 2147483647u : 9223372036854775807u;
        Result.Text = Sign + (Integer.empty() ? String(u"0") : Integer);
        return WholeNumberWithin(Integer, Limit, Negative) ? Result : Refuse(TNumberRefusalKx::Range);
    }
    Result.Text =
        Sign + (Integer.empty() ? String(u"0") : Integer) + (Fraction.empty() ? String() : Dec + Fraction) + Exponent;
    if (Kind == TNumberKindKx::Currency) {
        // Places past the fourth that are not all zeros would be rounded away.
        long long Shift = 0;
        const size_t ExponentDigits = Exponent.find_first_of(u"0123456789");
        for (size_t D = ExponentDigits; D != String::npos && D < Exponent.size(); ++D) {
            Shift = std::min(Shift * 10 + (Exponent[D] - u'0'), 1000000LL);
        }
        if (Exponent.find(u'-') != String::npos) {
            Shift = -Shift;
        }
        const String Digits = Integer + Fraction;
        const size_t Last = Digits.find_last_not_of(u'0');
        const long long Places = Last == String::npos ? 0
                                                      : static_cast<long long>(Fraction.size()) -
                                                            static_cast<long long>(Digits.size() - 1 - Last) - Shift;
        Currency Value;
        if (Places > 4) {
            return Refuse(TNumberRefusalKx::Fraction);
        }
        if (!TryStrToCurr(Result.Text, Value, Settings)) {
            return Refuse(TNumberRefusalKx::Range);
        }
        return Result;
    }
    // A number the double (or the single) cannot hold: past its range, or a nonzero one that would
    // read as zero.
    double Value = 0;
    const bool Nonzero = (Integer + Fraction).find_first_not_of(u'0') != String::npos;
    if (!TryStrToFloat(Result.Text, Value, Settings) || !std::isfinite(Value) || (Nonzero && Value == 0)) {
        return Refuse(TNumberRefusalKx::Range);
    }
    const float AsSingle = static_cast<float>(Value);
    if (Kind == TNumberKindKx::Single && (!std::isfinite(AsSingle) || (Nonzero && AsSingle == 0))) {
        return Refuse(TNumberRefusalKx::Range);
    }
    return Result;
}

bool DoubleHoldsNumberText(const String& Text, TNumberKindKx Kind, const TFormatSettings& Settings) {
    const std::string Ascii = AsciiNumber(Text, Settings);
    if (Kind == TNumberKindKx::Integer || Kind == TNumberKindKx::Largeint) {
        String Digits;
        std::copy_if(Text.begin(), Text.end(), std::back_inserter(Digits), IsDigit);
        return WholeNumberWithin(Digits, UInt64(1) << 53, false);
    }
    double Value = 0;
    if (!TryStrToFloat(Text, Value, Settings) || !std::isfinite(Value)) {
        return false;
    }
    if (Kind == TNumberKindKx::Currency) {
        // The double is given back at four decimals (the one nearest a limit as that limit): that
        // must be the number given.
        Currency Exact;
        Currency Kept;
        return TryStrToCurr(Text, Exact, Settings) && TryDoubleToCurr(Value, Kept) && Kept == Exact;
    }
    const TSignificand Given = SignificandOf(std::string_view(Ascii));
    const int Digits = static_cast<int>(Given.Digits.size());
    // Every text of up to 15 digits (6 for a single) reads back as itself but for the few digits of a
    // subnormal.
    if (Kind == TNumberKindKx::Single) {
        const float AsSingle = static_cast<float>(Value);
        return std::isfinite(AsSingle) && Digits <= 9 &&
               (SignificandOf(AsSingle) == Given ||
                (Digits > 0 && Digits <= 6 && SignificandOf(AsSingle, Digits) == Given));
    }
    return Digits <= 17 &&
           (SignificandOf(Value) == Given || (Digits > 0 && Digits <= 15 && SignificandOf(Value, Digits) == Given));
}

TNumberReadingKx ReadFieldNumberText(const TField& Field, const String& Text, const TFormatSettings& Settings,
                                     Char AltDecimalSeparator) {
    const TNumberKindKx Kind = NumberKindOf(&Field);
    TNumberReadingKx Reading = ReadNumberText(Text, Kind, Settings, AltDecimalSeparator);
    if (!Reading.Read() || Reading.Text.empty()) {
        return Reading;
    }
    const auto Refuse = [&Reading](TNumberRefusalKx Why) {
        Reading.Refusal = Why;
        return Reading;
    };
    // A float or Currency field keeps a double, and so does a date-time field, counting days; the
    // others keep their numbers as they are. An infinity or NaN, which a float field shows and
    // exports, is its own value; no other field has one.
    const bool Named = std::none_of(Reading.Text.begin(), Reading.Text.end(), IsDigit);
    const bool DateTime = IsMomentFieldKx(&Field);
    if (Named) {
        return FieldAs<TFloatField>(&Field) != nullptr ? Reading : Refuse(TNumberRefusalKx::Range);
    }
    if ((DateTime || FieldAs<TFloatField>(&Field) != nullptr) && !DoubleHoldsNumberText(Reading.Text, Kind, Settings)) {
        return Refuse(TNumberRefusalKx::Inexact);
    }
    if (DateTime) {
        double Days = 0;
        TryStrToFloat(Reading.Text, Days, Settings);
        return Refuse(MomentRefusalKx(Field, Days));
    }
    const auto* Bcd = FieldAs<TBCDField>(&Field);
    const auto* FmtBcd = FieldAs<TFMTBCDField>(&Field);
    if (Bcd == nullptr && FmtBcd == nullptr) {
        return Reading;
    }
    // A BCD field of fewer than four decimals and an FMTBcd field round to their scale as they store.
    const TSignificand Number = SignificandOf(std::string_view(AsciiNumber(Reading.Text, Settings)));
    const TNumberRefusalKx Why = Bcd != nullptr
                                     ? DecimalRefusal(Number, std::clamp(Field.Size(), 0, 4), Bcd->Precision())
                                     : DecimalRefusal(Number, Field.Size(), FmtBcd->Precision());
    if (Why != TNumberRefusalKx::None) {
        return Refuse(Why);
    }
    Reading.Text = PlainDecimalText(Reading.Text[0] == u'-', Number, Settings);
    return Reading;
}

namespace {

// The step as a decimal: the shortest text of its double, as the box's Increment is given.
bool StepAsCurrency(long double Step, Currency& Result) {
    const TBcd Given = DoubleToBcd(static_cast<double>(Step));
    return BcdToCurr(Given, Result) && BcdCompare(CurrToBcd(Result), Given) == 0;
}

// A currency field keeps a double of four places: it adds them as whole numbers (int64 x 10^4),
// since the double sum of 1,2345 and 1 is 2,2344999999999997, a number it does not hold. The sum
// must come back from the double the field keeps.
bool StepCurrency(double Start, long double Step, Variant& Result) {
    Currency From;
    Currency By;
    Currency Kept;
    Int64 Sum = 0;
    if (!TryDoubleToCurr(Start, From) || !StepAsCurrency(Step, By) ||
        __builtin_add_overflow(From.Scaled, By.Scaled, &Sum)) {
        return false;
    }
    const Currency To = Currency::FromScaled(Sum);
    Result = Variant(To);
    return TryDoubleToCurr(To.ToDouble(), Kept) && Kept.Scaled == Sum && Sum != From.Scaled;
}

bool StepFloat(const TField& Field, double Start, long double Step, Variant& Result) {
    if (NumberKindOf(&Field) == TNumberKindKx::Currency) {
        return StepCurrency(Start, Step, Result);
    }
    if (FieldAs<TSingleField>(&Field) != nullptr) {
        const float From = static_cast<float>(Start);
        const float To = From + static_cast<float>(Step);
        Result = Variant(static_cast<double>(To));
        return std::isfinite(To) && To != From;
    }
    const double To = Start + static_cast<double>(Step);
    Result = Variant(To);
    return std::isfinite(To) && To != Start;
}

// A date or time field keeps moments to the millisecond: a step is a whole count of them (its double
// that of the count nearest, as a second's 1/86400 is), added to the start's. Added as doubles,
// 03:00:00 and a second would be a value between two milliseconds, which no field shows as itself.
// The sum is the double of its moment, as a moment typed is; whether the field holds it is the
// moment verdict's to say.
bool StepMoment(double Start, long double Step, Variant& Result) {
    const long double Count = std::round(Step * MSecsPerDay);
    if (!DaysWithinCalendar(Start) || std::fabs(Count) > 1e15L ||
        static_cast<double>(Step) != static_cast<double>(Count) / MSecsPerDay) {
        return false;
    }
    const TTimeStamp From = DateTimeToTimeStamp(Start);
    if (From.Date <= 0 || TimeStampToDateTime(From) != Start) {
        return false;
    }
    const TTimeStamp To = MSecsToTimeStamp(TimeStampToMSecs(From) + static_cast<Int64>(Count));
    if (To.Date <= 0 || Count == 0) {
        return false;
    }
    Result = Variant(TimeStampToDateTime(To));
    return true;
}

} // namespace

bool StepFieldNumberKx(const TField& Field, const Variant& Start, long double Step, Variant& Result) {
    if (IsMomentFieldKx(&Field)) {
        return StepMoment(Start.AsDouble(), Step, Result);
    }
    if (FieldAs<TIntegerField>(&Field) != nullptr) {
        Int64 Sum = 0;
        if (Step != std::trunc(Step) || std::fabs(Step) >= 9.2e18L ||
            __builtin_add_overflow(Start.AsInt64(), static_cast<Int64>(Step), &Sum)) {
            return false;
        }
        Result = Variant(static_cast<long long>(Sum));
        return true;
    }
    if (FieldAs<TBCDField>(&Field) != nullptr) {
        Currency By;
        Int64 Sum = 0;
        if (!StepAsCurrency(Step, By) || __builtin_add_overflow(Start.AsCurrency().Scaled, By.Scaled, &Sum)) {
            return false;
        }
        Result = Variant(Currency::FromScaled(Sum));
        return true;
    }
    if (FieldAs<TFMTBCDField>(&Field) != nullptr) {
        try {
            Result = VarFMTBcdCreate(BcdAdd(VarToBcd(Start), DoubleToBcd(static_cast<double>(Step))));
        } catch (const EBcdException&) {
            return false;
        }
        return true;
    }
    return StepFloat(Field, Start.AsDouble(), Step, Result);
}

TNumberKindKx NumberKindOf(const TField* Field) {
    if (FieldAs<TLargeintField>(Field) != nullptr || FieldAs<TLongWordField>(Field) != nullptr) {
        return TNumberKindKx::Largeint;
    }
    if (FieldAs<TIntegerField>(Field) != nullptr) {
        return TNumberKindKx::Integer;
    }
    if (FieldAs<TBCDField>(Field) != nullptr || FieldAs<TCurrencyField>(Field) != nullptr) {
        return TNumberKindKx::Currency;
    }
    if (FieldAs<TSingleField>(Field) != nullptr) {
        return TNumberKindKx::Single;
    }
    return TNumberKindKx::Float;
}

bool FieldReadsNumberValue(const TField& Field, const Variant& Value) {
    const TVarType Type = VarType(Value);
    if (VarTypeIsInteger(Type)) {
        switch (NumberKindOf(&Field)) {
        case TNumberKindKx::Largeint:
            return true;
        case TNumberKindKx::Integer: {
            const Int64 Number = Value.AsInt64();
            return Number >= std::numeric_limits<std::int32_t>::min() &&
                   Number <= std::numeric_limits<std::int32_t>::max();
        }
        default:
            return false;
        }
    }
    return (Type == varDouble || Type == varSingle) && std::isfinite(Value.AsDouble()) &&
           FieldAs<TFloatField>(&Field) != nullptr && NumberKindOf(&Field) == TNumberKindKx::Float;
}

String TextToNumberText(const String& Text, const TFormatSettings& Settings, Char AltDecimalSeparator) {
    const Char Dec = Settings.DecimalSeparator;
    const bool AltCounts =
        Text.find(Dec) == String::npos && std::count(Text.begin(), Text.end(), AltDecimalSeparator) == 1;
    String Result;
    bool SignOrDigitKept = false;
    bool ExponentKept = false;
    for (const Char C : Text) {
        // The exponent's own sign is kept, so "1E-5" does not read as 1E5.
        const bool AfterExponent = ExponentKept && !Result.empty() && IsExponent(Result.back());
        if (C == Dec || (AltCounts && C == AltDecimalSeparator)) {
            Result += C;
        } else if ((C == u'+' || C == u'-') && AfterExponent) {
            Result += C;
        } else if ((C == u'+' || C == u'-') && !SignOrDigitKept) {
            Result += C;
            SignOrDigitKept = true;
        } else if (IsExponent(C) && !ExponentKept) {
            Result += C;
            ExponentKept = true;
        } else if (IsDigit(C)) {
            Result += C;
            SignOrDigitKept = true;
        }
    }
    const Char Thousand = Settings.ThousandSeparator;
    if (Dec != Thousand) {
        Result.erase(std::remove(Result.begin(), Result.end(), Thousand), Result.end());
    }
    if (AltCounts && AltDecimalSeparator != Dec && AltDecimalSeparator != Thousand) {
        std::replace(Result.begin(), Result.end(), AltDecimalSeparator, Dec);
    }
    return Result;
}

bool IsNumberBegun(const String& NumberText, const TFormatSettings& Settings) {
    const size_t Signs = !NumberText.empty() && (NumberText[0] == u'+' || NumberText[0] == u'-') ? 1 : 0;
    const String Rest = NumberText.substr(Signs);
    return (Signs == 1 && Rest.empty()) || Rest == String(1, Settings.DecimalSeparator);
}

bool TryTextToExtended(const String& Text, long double& Value, const TFormatSettings& Settings) {
    for (const Char C : Text) {
        if (C != Settings.DecimalSeparator && C != u'+' && C != u'-' && !IsDigit(C) && !IsExponent(C)) {
            return false;
        }
    }
    if (IsNumberBegun(Text, Settings)) {
        Value = 0;
        return true;
    }
    double Read = 0;
    if (Text.size() > 127 || !TryStrToFloat(Text, Read, Settings)) {
        return false;
    }
    Value = Read;
    return true;
}

String InsertThousandSeparators(const String& Text, bool On, const TFormatSettings& Settings) {
    size_t Start = 0;
    if (!Text.empty() && (Text[0] == u'-' || Text[0] == u'+')) {
        Start = 1;
    }
    size_t End = Start;
    while (End < Text.size() && Text[End] != Settings.DecimalSeparator && !IsExponent(Text[End])) {
        ++End;
    }
    String Integer;
    int Digits = 0;
    for (size_t I = End; I > Start; --I) {
        const Char C = Text[I - 1];
        if (On && Digits > 0 && Digits % 3 == 0 && IsDigit(C)) {
            Integer.insert(Integer.begin(), Settings.ThousandSeparator);
        }
        Integer.insert(Integer.begin(), C);
        if (IsDigit(C)) {
            ++Digits;
        }
    }
    return Text.substr(0, Start) + Integer + Text.substr(End);
}

long double ApplyValueLimits(long double Value, const TNumberLimitsKx& Limits) {
    const long double Min = Limits.MinValue;
    const long double Max = Limits.MaxValue;
    if (Max > Min) {
        Value = std::clamp(Value, Min, Max);
    } else if (Max < Min) {
        if (Max == 0) {
            Value = std::max(Value, Min);
        } else if (Min == 0) {
            Value = std::min(Value, Max);
        }
    }
    if (Limits.DecimalPlaces > 37) {
        return Value;
    }
    long double Scale = 1;
    for (unsigned I = 0; I < Limits.DecimalPlaces; ++I) {
        Scale *= 10;
    }
    // The default rounding mode rounds halves to the even neighbour.
    return std::nearbyintl(Value * Scale) / Scale;
}

String DisplayFormatToEditFormat(const String& Format) {
    String Result;
    Char Quote = 0;
    int ExponentZerosDropped = 0;
    bool AfterExponentSign = false;
    Char Previous = 0;
    for (const Char C : Format) {
        if (Quote != 0) {
            if (C == Quote) {
                Quote = 0;
            }
            continue;
        }
        if (C == u';') {
            break;
        }
        if (C == u'\'' || C == u'"') {
            Quote = C;
            AfterExponentSign = false;
            continue;
        }
        if (C == u'+' && IsExponent(Previous)) {
            AfterExponentSign = true;
        } else if (C == u'0' && AfterExponentSign) {
            if (++ExponentZerosDropped == 4) {
                break;
            }
        } else {
            AfterExponentSign = false;
            if (C == u'#' || C == u',' || C == u'.' || C == u'0') {
                Result += C;
            }
        }
        Previous = C;
    }
    return Result;
}

String DefaultCurrencyEditFormat(const TFormatSettings& Settings) {
    return u",#." + String(Settings.CurrencyDecimals, u'0');
}

bool NumberTextAcceptsChar(const String& Text, int SelStart, int SelLength, Char Key, const TNumberLimitsKx& Limits,
                           const TFormatSettings& Settings, Char AltDecimalSeparator) {
    const Char Dec = Settings.DecimalSeparator;
    const size_t IntegerEnd = std::min(Text.find(Dec), Text.size());
    // The cap is on integer digits: a decimal typed behind the separator has its own limit below.
    if (!Limits.Exact && SelLength == 0 && IsDigit(Key) && static_cast<size_t>(std::max(SelStart, 0)) <= IntegerEnd) {
        const auto IntegerDigits = std::count_if(Text.begin(), Text.begin() + IntegerEnd, IsDigit);
        // Beyond 17 places there is still room for one integer digit.
        const long Room = std::max(17L - static_cast<long>(Limits.DecimalPlaces), 1L);
        if (IntegerDigits >= Room) {
            return false;
        }
    }
    if (Key == Dec && Limits.DecimalPlaces == 0) {
        return false;
    }
    const size_t From = std::min<size_t>(std::max(SelStart, 0), Text.size());
    const size_t Count = std::min<size_t>(std::max(SelLength, 0), Text.size() - From);
    String Candidate = Text;
    Candidate.replace(From, Count, String(1, Key));
    Candidate = TextToNumberText(Candidate, Settings, AltDecimalSeparator);
    // A key the number text would drop (a second sign, a blank, a letter, a digit of another
    // script) would vanish without a word.
    const String Without = TextToNumberText(String(Text).erase(From, Count), Settings, AltDecimalSeparator);
    if (Candidate.size() <= Without.size()) {
        return false;
    }
    const size_t DecAt = Candidate.find(Dec);
    if (DecAt != String::npos) {
        size_t Decimals = 0;
        for (size_t I = DecAt + 1; I < Candidate.size() && !IsExponent(Candidate[I]); ++I) {
            Decimals += IsDigit(Candidate[I]) ? 1 : 0;
        }
        if (Decimals > Limits.DecimalPlaces) {
            return false;
        }
    }
    if (Candidate.empty()) {
        return true;
    }
    long double Value = 0;
    if (!TryTextToExtended(Candidate, Value, Settings)) {
        return false;
    }
    return !(Limits.MinValue >= 0 && Limits.MaxValue > 0 && Value < 0);
}

} // namespace kx
