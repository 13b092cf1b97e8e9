// FieldWaysOracle.h: the oracle of the field-ways walks (the boxes' and the grid cells'), written
// apart from the product: what a field holds exactly, and whether it holds what a text given means;
// and their table of every field class, with the values it holds before each row.
// A number means the decimal its text writes (or the shared reference reading's, for the currency
// strings and groupings it drops), an infinity or NaN by its name; a date or time the moment its
// text names, read here by a small reading of the locale's day-month-year texts of its own (a decimal
// fraction of a second, years 1-9999), or a count of days given as a value, written "=" and its
// number; any other text itself. Whether a field can hold a number, a text, a Boolean or a moment as
// given is decided here too, from the field's class and size, so that a way refusing such a value
// fails.
#pragma once

#include "gridbase/LibManagerKx.h"
#include "memtable/MemTableKx.h"
#include "platform/db/FieldTypes.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/FloatUtils.h"
#include "platform/rtl/FmtBcd.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SqlTimeStamp.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Unicode.h"
#include "tests/support/NumberTextCases.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace kx::test {

// What a field of the table is given and compared as.
enum class TValueKind { Text, Number, Date, Boolean, Picture };

// What a field is given and compared as, by its class.
inline TValueKind KindOf(const TField* Field) {
    if (dynamic_cast<const TNumericField*>(Field) != nullptr) {
        return TValueKind::Number;
    }
    if (dynamic_cast<const TDateTimeField*>(Field) != nullptr ||
        dynamic_cast<const TSQLTimeStampField*>(Field) != nullptr) {
        return TValueKind::Date;
    }
    if (dynamic_cast<const TBooleanField*>(Field) != nullptr) {
        return TValueKind::Boolean;
    }
    if (dynamic_cast<const TMemoField*>(Field) != nullptr || dynamic_cast<const TWideMemoField*>(Field) != nullptr) {
        return TValueKind::Text;
    }
    return dynamic_cast<const TBlobField*>(Field) != nullptr ? TValueKind::Picture : TValueKind::Text;
}

// A decimal (-1)^Negative x Digits x 10^Exponent, Digits without leading or trailing zeros; an
// infinity or NaN has the Digits "INF" or "NAN" (a NaN no sign), so that NaN equals NaN.
struct TDecimal {
    bool Negative = false;
    std::string Digits;
    long Exponent = 0;
    bool operator==(const TDecimal&) const = default;
};

inline Char ReferenceAltSeparator() {
    return GlobalKxLibManager() != nullptr ? GlobalKxLibManager()->AltDecimalSeparator() : Char(u'.');
}

// The decimal a text writes in the locale: blanks and the thousand separator between digits go, the
// decimal separator is the locale's; an exponent may follow. Nothing for any other text.
inline std::optional<TDecimal> DecimalOf(const String& Text) {
    const TFormatSettings& S = FormatSettings();
    TDecimal D;
    size_t I = 0;
    String T;
    for (const Char C : Text) {
        if (C != u' ' && C != u'\u00A0' && C != u'\u202F' && C != S.ThousandSeparator) {
            T += C;
        }
    }
    if (I < T.size() && (T[I] == u'-' || T[I] == u'+')) {
        D.Negative = T[I++] == u'-';
    }
    bool Point = false;
    bool Any = false;
    long Places = 0;
    for (; I < T.size(); ++I) {
        const Char C = T[I];
        if (C >= u'0' && C <= u'9') {
            D.Digits += static_cast<char>(C);
            Places += Point ? 1 : 0;
            Any = true;
        } else if ((C == S.DecimalSeparator || C == u'.') && !Point) {
            Point = true;
        } else {
            break;
        }
    }
    if (!Any) {
        return std::nullopt;
    }
    long Exponent = 0;
    if (I < T.size() && (T[I] == u'e' || T[I] == u'E')) {
        ++I;
        bool Minus = false;
        if (I < T.size() && (T[I] == u'-' || T[I] == u'+')) {
            Minus = T[I++] == u'-';
        }
        if (I == T.size()) {
            return std::nullopt;
        }
        for (; I < T.size() && T[I] >= u'0' && T[I] <= u'9'; ++I) {
            Exponent = Exponent * 10 + (T[I] - u'0');
        }
        Exponent = Minus ? -Exponent : Exponent;
    }
    if (I != T.size()) {
        return std::nullopt;
    }
    D.Exponent = Exponent - Places;
    D.Digits.erase(0, std::min(D.Digits.find_first_not_of('0'), D.Digits.size()));
    while (!D.Digits.empty() && D.Digits.back() == '0') {
        D.Digits.pop_back();
        ++D.Exponent;
    }
    if (D.Digits.empty()) {
        return TDecimal{};
    }
    return D;
}

// A column of the reference reading that limits no digits: any number a text writes is one it holds,
// so that its meaning is the text's whatever field it is given to.
inline const TNumberColumn& UnlimitedColumn() {
    static const TNumberColumn Column{0, u"Unlimited", ftFMTBcd, TNumberKindKx::Float, 1 << 24, 1 << 23};
    return Column;
}

inline TDecimal DecimalOfMeaning(const TNumberMeaning& Meaning) {
    if (Meaning.What == TNumberMeaning::TWhat::Named) {
        return TDecimal{Meaning.Digits == "INF" && Meaning.Negative, Meaning.Digits, 0};
    }
    return TDecimal{!Meaning.Digits.empty() && Meaning.Negative, Meaning.Digits, static_cast<long>(Meaning.Exponent)};
}

// The reference reading of a number text (currency strings, blanks and groupings it drops, an
// infinity or NaN by name) where the plain decimal above reads none.
inline std::optional<TDecimal> NumberOf(const String& Text) {
    if (std::optional<TDecimal> Plain = DecimalOf(Text)) {
        return Plain;
    }
    const TNumberMeaning Meaning = ReferenceMeaning(Text, UnlimitedColumn(), FormatSettings(), ReferenceAltSeparator());
    if (Meaning.What == TNumberMeaning::TWhat::Number) {
        return DecimalOfMeaning(Meaning);
    }
    const TNumberMeaning Named =
        ReferenceMeaning(Text, TNumberKindKx::Float, FormatSettings(), ReferenceAltSeparator());
    if (Named.What == TNumberMeaning::TWhat::Named) {
        return DecimalOfMeaning(Named);
    }
    return std::nullopt;
}

inline bool IsBlankNumber(const String& Text) {
    return ReferenceMeaning(Text, TNumberKindKx::Float, FormatSettings(), ReferenceAltSeparator()).What ==
           TNumberMeaning::TWhat::Blank;
}

// Every digit a number field holds: an integer's, a currency's, a BCD number's, the shortest text
// that reads back as the field's double (or single).
inline std::optional<TDecimal> StoredDecimal(const TField& Field) {
    const TFormatSettings& S = FormatSettings();
    if (dynamic_cast<const TIntegerField*>(&Field) != nullptr) {
        return DecimalOf(IntToStr(Field.AsLargeInt()));
    }
    if (dynamic_cast<const TBCDField*>(&Field) != nullptr) {
        return DecimalOf(BcdToStr(CurrToBcd(Field.AsCurrency())));
    }
    if (dynamic_cast<const TFMTBCDField*>(&Field) != nullptr) {
        return DecimalOf(BcdToStr(VarToBcd(Field.Value())));
    }
    const double Value = Field.AsFloat();
    if (std::isnan(Value)) {
        return TDecimal{false, "NAN", 0};
    }
    if (std::isinf(Value)) {
        return TDecimal{Value < 0, "INF", 0};
    }
    return DecimalOf(FloatToExactStr(Value, dynamic_cast<const TSingleField*>(&Field) != nullptr, S));
}

// ---- moments: read apart from the product's reading

// The texts both walks give a date-time or time-stamp field: moments it holds, a day past the month,
// years of five digits, fractions of a second (",5" is half of one) to a millisecond and finer.
inline constexpr const char16_t* DateTimeWalkTexts[] = {u"15.03.2024 08:30:15",
                                                        u"29.02.2023 10:00:00",
                                                        u"01.01.10000",
                                                        u"31.12.99999",
                                                        u"01.02.2023 12:00:00,5",
                                                        u"01.02.2023 12:00:00,05",
                                                        u"01.02.2023 12:00:00,123",
                                                        u"01.02.2023 12:00:00,1234",
                                                        u"01.01.02024 12:00",
                                                        u"18.08.04443",
                                                        u"01.01.0001 12:00"};
// The texts a time stamp with its zone is given besides: zones of the day's ends and between, a
// fraction with a zone, zones past -23:59..+23:59, a zone alone.
inline constexpr const char16_t* ZonedWalkTexts[] = {u"01.02.2023 12:00:00,5 +03:00", u"01.02.2023 12:00:00,05 -05:30",
                                                     u"15.03.2024 08:30:15 +23:59",   u"15.03.2024 08:30:15 -23:59",
                                                     u"15.03.2024 08:30:15 +00:00",   u"15.03.2024 08:30:15 +24:00",
                                                     u"15.03.2024 08:30:15 -03:60",   u"+03:00"};

// A moment to the millisecond: a day counted from 30.12.1899 and the milliseconds into it (counted
// forward also before that day).
struct TMomentRef {
    long long Day = 0;
    long long Ms = 0;
    bool HasDate = false;
    long long ZoneMinutes = 0; // the zone the text ends with, signed; 0 for none
    bool HasZone = false;
    bool operator==(const TMomentRef& Other) const {
        return Day == Other.Day && Ms == Other.Ms && ZoneMinutes == Other.ZoneMinutes;
    }
};

constexpr long long MsPerDayRef = 86400000;

// The days from 30.12.1899 to a day of the proleptic Gregorian calendar.
inline long long DayNumberRef(long long Year, long long Month, long long Day) {
    const auto FromCivil = [](long long Y, long long M, long long D) {
        Y -= M <= 2 ? 1 : 0;
        const long long Era = (Y >= 0 ? Y : Y - 399) / 400;
        const long long YearOfEra = Y - Era * 400;
        const long long DayOfYear = (153 * (M + (M > 2 ? -3 : 9)) + 2) / 5 + D - 1;
        return Era * 146097 + YearOfEra * 365 + YearOfEra / 4 - YearOfEra / 100 + DayOfYear;
    };
    return FromCivil(Year, Month, Day) - FromCivil(1899, 12, 30);
}

// Blanks, then the digits of Text from At on as a number; false for none or more than Max.
inline bool NumberRef(const String& Text, size_t& At, size_t Max, long long& Value, size_t& Count) {
    while (At < Text.size() && Text[At] == u' ') {
        ++At;
    }
    Value = 0;
    Count = 0;
    while (At < Text.size() && Text[At] >= u'0' && Text[At] <= u'9') {
        Value = Count < 18 ? Value * 10 + (Text[At] - u'0') : Value;
        ++At;
        ++Count;
    }
    return Count > 0 && Count <= Max;
}

// Blanks, then C.
inline bool CharRef(const String& Text, size_t& At, Char C) {
    while (At < Text.size() && Text[At] == u' ') {
        ++At;
    }
    if (At < Text.size() && Text[At] == C) {
        ++At;
        return true;
    }
    return false;
}

// The moment a text names in the locale of the walks: a day "d.m.yyyy" (a year of three to five
// digits read as its number, "02024" as 2024), a time "h[:n[:s[,fraction]]]", or the day and the
// time; blanks around every number, as a masked box shows a part half filled. Nothing for any
// other text, a year of two digits (its century is the locale's window), a day past the calendar or
// the month, or a fraction finer than a millisecond.
inline std::optional<TMomentRef> MomentOfText(const String& Given) {
    const TFormatSettings& S = FormatSettings();
    TMomentRef Moment;
    // A zone " +hh:nn" or " -hh:nn" at the end: hours to 23, minutes to 59.
    String Text = Given.substr(0, Given.find_last_not_of(u' ') + 1);
    if (const size_t N = Text.size(); N >= 6 && (Text[N - 6] == u'+' || Text[N - 6] == u'-') && Text[N - 3] == u':' &&
                                      (N == 6 || Text[N - 7] == u' ')) {
        const auto Digit = [&](size_t I) { return Text[I] >= u'0' && Text[I] <= u'9' ? Text[I] - u'0' : -100; };
        const long long Hours = Digit(N - 5) * 10 + Digit(N - 4);
        const long long Minutes = Digit(N - 2) * 10 + Digit(N - 1);
        if (Hours >= 0 && Minutes >= 0) {
            if (Hours > 23 || Minutes > 59) {
                return std::nullopt;
            }
            Moment.HasZone = true;
            Moment.ZoneMinutes = (Text[N - 6] == u'-' ? -1 : 1) * (Hours * 60 + Minutes);
            Text.resize(N - 6);
        }
    }
    size_t At = 0;
    long long Day = 0, Month = 0, Year = 0;
    size_t Count = 0;
    const auto AtEnd = [&] {
        while (At < Text.size() && Text[At] == u' ') {
            ++At;
        }
        return At == Text.size();
    };
    if (NumberRef(Text, At, 2, Day, Count) && CharRef(Text, At, S.DateSeparator)) {
        if (!NumberRef(Text, At, 2, Month, Count) || !CharRef(Text, At, S.DateSeparator) ||
            !NumberRef(Text, At, 5, Year, Count) || Count < 2) {
            return std::nullopt;
        }
        // Two digits name a year from 60 years before the clock's to 39 after.
        if (Count == 2) {
            Word ClockYear = 0, ClockMonth = 0, ClockDay = 0;
            DecodeDate(Date(), ClockYear, ClockMonth, ClockDay);
            const long long First = ClockYear - 60;
            Year += First / 100 * 100;
            Year += Year < First ? 100 : 0;
        }
        static constexpr int MonthDaysRef[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        const bool Leap = Year % 4 == 0 && (Year % 100 != 0 || Year % 400 == 0);
        if (Year < 1 || Year > 9999 || Month < 1 || Month > 12 || Day < 1 ||
            Day > MonthDaysRef[Month - 1] + (Month == 2 && Leap ? 1 : 0)) {
            return std::nullopt;
        }
        Moment.HasDate = true;
        Moment.Day = DayNumberRef(Year, Month, Day);
        if (AtEnd()) {
            return Moment;
        }
    } else {
        At = 0;
    }
    long long H = 0, M = 0, Sec = 0, Fraction = 0;
    if (!NumberRef(Text, At, 2, H, Count)) {
        return std::nullopt;
    }
    if (CharRef(Text, At, S.TimeSeparator)) {
        if (!NumberRef(Text, At, 2, M, Count)) {
            return std::nullopt;
        }
        if (CharRef(Text, At, S.TimeSeparator)) {
            if (!NumberRef(Text, At, 2, Sec, Count)) {
                return std::nullopt;
            }
            if (CharRef(Text, At, S.DecimalSeparator)) {
                // A decimal fraction: trailing zeros add nothing, a fourth place is finer than a
                // millisecond.
                if (!NumberRef(Text, At, 40, Fraction, Count)) {
                    return std::nullopt;
                }
                String Digits = Text.substr(At - Count, Count);
                Digits.erase(Digits.find_last_not_of(u'0') + 1);
                if (Digits.size() > 3) {
                    return std::nullopt;
                }
                Digits.resize(3, u'0');
                Fraction = (Digits[0] - u'0') * 100 + (Digits[1] - u'0') * 10 + (Digits[2] - u'0');
            }
        }
    }
    if (!AtEnd() || H > 23 || M > 59 || Sec > 59) {
        return std::nullopt;
    }
    Moment.Ms = ((H * 60 + M) * 60 + Sec) * 1000 + Fraction;
    return Moment;
}

// The date-time double of a moment: the day, and the time of day after it (before it, within it).
inline double DaysOfMoment(const TMomentRef& Moment) {
    const double Time = static_cast<double>(Moment.Ms) / static_cast<double>(MsPerDayRef);
    return Moment.Day < 0 ? static_cast<double>(Moment.Day) - Time : static_cast<double>(Moment.Day) + Time;
}

// Whether a count of days lies in the calendar: a day before 30.12.1899 is negative and its time
// counts forward from it, so that 01.01.0001 12:00 is -693593,5.
inline bool DaysInCalendar(double Days) {
    return Days > -693594.0 && Days < 2958466.0;
}

// The moment a count of days is, when it is one to the millisecond.
inline std::optional<TMomentRef> MomentOfDays(double Days) {
    if (!DaysInCalendar(Days)) {
        return std::nullopt;
    }
    TMomentRef Moment;
    Moment.HasDate = true;
    Moment.Day = static_cast<long long>(std::trunc(Days));
    Moment.Ms = std::llround(std::fabs(Days - std::trunc(Days)) * MsPerDayRef);
    if (Moment.Ms >= MsPerDayRef || DaysOfMoment(Moment) != Days) {
        return std::nullopt;
    }
    return Moment;
}

// A count of days a number text writes: the double of its decimal.
inline std::optional<double> DaysOfNumberText(const String& Text) {
    const std::optional<TDecimal> D = DecimalOf(Text);
    if (!D) {
        return std::nullopt;
    }
    const std::string Decimal =
        (D->Negative ? "-" : "") + (D->Digits.empty() ? "0" : D->Digits) + "e" + std::to_string(D->Exponent);
    return std::strtod(Decimal.c_str(), nullptr);
}

// What a date or time field is given: a moment text, or a count of days a value is, written "="
// and its number (a value handed over, a number box's days).
struct TGivenMoment {
    std::optional<TMomentRef> Moment; // a moment text's, or the moment a count of days is
    double Days = 0;                  // the double the field is to hold
    bool Read = false;
};

inline String DaysGiven(const String& Number) {
    return u"=" + Number;
}

inline TGivenMoment GivenMoment(const String& Text) {
    TGivenMoment Given;
    if (!Text.empty() && Text[0] == u'=') {
        if (const std::optional<double> Days = DaysOfNumberText(Text.substr(1))) {
            Given.Read = true;
            Given.Days = *Days;
            Given.Moment = MomentOfDays(*Days);
        }
    } else if ((Given.Moment = MomentOfText(Text))) {
        Given.Read = true;
        Given.Days = DaysOfMoment(*Given.Moment);
    }
    return Given;
}

// The time stamp of a moment as its parts, year to millisecond, in one number to compare.
inline long long StampOfMoment(const TMomentRef& Moment) {
    // The civil day of a day count, counted in eras of 400 years from 01.03.0000.
    const long long Z = Moment.Day + DayNumberRef(1899, 12, 30) - DayNumberRef(0, 3, 1);
    const long long Era = (Z >= 0 ? Z : Z - 146096) / 146097;
    const long long DayOfEra = Z - Era * 146097;
    const long long YearOfEra = (DayOfEra - DayOfEra / 1460 + DayOfEra / 36524 - DayOfEra / 146096) / 365;
    const long long DayOfYear = DayOfEra - (365 * YearOfEra + YearOfEra / 4 - YearOfEra / 100);
    const long long MonthIndex = (5 * DayOfYear + 2) / 153;
    const long long D = DayOfYear - (153 * MonthIndex + 2) / 5 + 1;
    const long long M = MonthIndex < 10 ? MonthIndex + 3 : MonthIndex - 9;
    const long long Y = YearOfEra + Era * 400 + (M <= 2 ? 1 : 0);
    return ((Y * 100 + M) * 100 + D) * MsPerDayRef + Moment.Ms;
}

// The zone a field holds in minutes, signed: a time stamp with its zone's; 0 for any other.
inline long long ZoneOfField(const TField& Field) {
    if (Field.DataType() != ftTimeStampOffset || Field.IsNull()) {
        return 0;
    }
    const TSQLTimeStampOffset S = VarToSQLTimeStampOffset(Field.Value());
    return S.TimeZoneHour * 60LL + S.TimeZoneMinute;
}

// Whether Field holds the zone a moment text names. A text that names none leaves the zone to the
// way: a box that shows no zone (the date box, the number box's days) keeps the one held.
inline bool SameZone(const TField& Field, const TMomentRef& Moment) {
    return !Moment.HasZone || ZoneOfField(Field) == Moment.ZoneMinutes;
}

inline long long StampOfField(const TField& Field) {
    const TSQLTimeStamp S = VarToSQLTimeStamp(Field.Value());
    return ((static_cast<long long>(S.Year) * 100 + S.Month) * 100 + S.Day) * MsPerDayRef +
           ((S.Hour * 60LL + S.Minute) * 60 + S.Second) * 1000 + S.Fractions;
}

// The moment Ms milliseconds after Moment (before it, for a negative count).
inline TMomentRef MomentAfter(const TMomentRef& Moment, long long Ms) {
    const long long Total = Moment.Day * MsPerDayRef + Moment.Ms + Ms;
    TMomentRef After;
    After.HasDate = true;
    After.Day = Total >= 0 ? Total / MsPerDayRef : -((-Total + MsPerDayRef - 1) / MsPerDayRef);
    After.Ms = Total - After.Day * MsPerDayRef;
    return After;
}

// Whether Field can hold the moment given whole: a date field a day (a moment text naming a date),
// a time field a time of day 30.12.1899; a time, date-time or time-stamp field a moment to the
// millisecond, which it shows as itself (a value between two shows as the one nearest).
inline bool CanHoldMoment(const TField& Field, const TGivenMoment& Given) {
    if (!Given.Read || !DaysInCalendar(Given.Days)) {
        return false;
    }
    // A zone is a part only a time stamp with its zone keeps.
    if (Given.Moment && Given.Moment->HasZone && Field.DataType() != ftTimeStampOffset) {
        return false;
    }
    if (dynamic_cast<const TDateField*>(&Field) != nullptr) {
        return Given.Days == std::trunc(Given.Days) && (!Given.Moment || Given.Moment->HasDate);
    }
    if (dynamic_cast<const TTimeField*>(&Field) != nullptr && !(Given.Days >= 0 && Given.Days < 1)) {
        return false;
    }
    return Given.Moment.has_value();
}

// Whether Field holds the moment given, exactly.
inline bool HoldsMoment(const TField& Field, const String& Text) {
    const TGivenMoment Given = GivenMoment(Text);
    if (!CanHoldMoment(Field, Given)) {
        return false;
    }
    if (dynamic_cast<const TSQLTimeStampField*>(&Field) != nullptr) {
        return StampOfField(Field) == StampOfMoment(*Given.Moment) && SameZone(Field, *Given.Moment);
    }
    return Field.AsDateTime() == Given.Days;
}

// Whether a shown text that names no fraction of a second (a field's text drops its milliseconds)
// names Field's moment to the second.
inline bool ShowsHeldMoment(const TField& Field, const String& Shown) {
    const std::optional<TMomentRef> Moment = MomentOfText(Shown);
    if (!Moment || Moment->Ms % 1000 != 0 || Field.IsNull()) {
        return false;
    }
    if (dynamic_cast<const TSQLTimeStampField*>(&Field) != nullptr) {
        return StampOfField(Field) / 1000 == StampOfMoment(*Moment) / 1000 && SameZone(Field, *Moment);
    }
    const double Held = Field.AsDateTime();
    const double Day = std::trunc(Held);
    const long long Ms = std::llround(std::fabs(Held - Day) * MsPerDayRef);
    return static_cast<long long>(Day) == Moment->Day && Ms / 1000 == Moment->Ms / 1000;
}

// Whether a moment text names a year below 100, which a date box reads into its century window.
inline bool NamesYearBelow100(const String& Text) {
    const std::optional<TMomentRef> Moment = MomentOfText(Text);
    return Moment && Moment->HasDate && StampOfMoment(*Moment) / MsPerDayRef / 10000 < 100;
}

// Whether two texts name one moment (or count of days).
inline bool SameMoment(const String& A, const String& B) {
    const TGivenMoment First = GivenMoment(A);
    const TGivenMoment Second = GivenMoment(B);
    const auto Zone = [](const TGivenMoment& Given) { return Given.Moment ? Given.Moment->ZoneMinutes : 0; };
    return First.Read && Second.Read && First.Days == Second.Days && Zone(First) == Zone(Second);
}

// Whether Field holds what Text means for it.
inline bool Holds(const TField& Field, TValueKind Kind, const String& Text) {
    if (Kind != TValueKind::Number && Kind != TValueKind::Date) {
        return Field.AsString() == Text;
    }
    if (Text.empty() || (Kind == TValueKind::Number && IsBlankNumber(Text))) {
        return Field.IsNull();
    }
    if (Field.IsNull()) {
        return false;
    }
    switch (Kind) {
    case TValueKind::Number: {
        const std::optional<TDecimal> Given = NumberOf(Text);
        return Given && StoredDecimal(Field) == Given;
    }
    case TValueKind::Date:
        return HoldsMoment(Field, Text);
    default:
        return Field.AsString() == Text;
    }
}

// ---- whether a field can hold a number, a text or a Boolean as given (a date is not judged here)

// Whether Windows-1251, the 8-bit code page, has the character: ASCII, the Cyrillic alphabet and the
// signs of its upper half as the code page's table lists them.
inline bool CodePageHas(Char C) {
    if (C < 0x80 || (C >= 0x0410 && C <= 0x044F)) {
        return true;
    }
    static constexpr Char UpperHalf[] = {
        0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
        0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x2122, 0x0459,
        0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
        0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491,
        0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};
    return std::find(std::begin(UpperHalf), std::end(UpperHalf), C) != std::end(UpperHalf);
}

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in hexadecimal digits.
inline bool IsGuidText(const String& Text) {
    const String Form = u"{00000000-0000-0000-0000-000000000000}";
    if (Text.size() != Form.size()) {
        return false;
    }
    for (size_t I = 0; I < Form.size(); ++I) {
        const Char C = Text[I];
        const bool Hex = (C >= u'0' && C <= u'9') || (C >= u'A' && C <= u'F') || (C >= u'a' && C <= u'f');
        if (Form[I] == u'0' ? !Hex : C != Form[I]) {
            return false;
        }
    }
    return true;
}

// A string field keeps Size units of the text, a memo any number; an 8-bit one (string, fixed char,
// GUID, memo, formatted memo, CLOB) only characters of the code page; a GUID field GUID texts alone.
inline bool TextHoldsAsGiven(const TField& Field, const String& Text) {
    const TFieldType Type = Field.DataType();
    if (Type == ftGuid) {
        return IsGuidText(Text);
    }
    const bool EightBit =
        Type == ftString || Type == ftFixedChar || Type == ftMemo || Type == ftFmtMemo || Type == ftOraClob;
    if (EightBit && !std::all_of(Text.begin(), Text.end(), CodePageHas)) {
        return false;
    }
    return dynamic_cast<const TBlobField*>(&Field) != nullptr || static_cast<int>(Text.size()) <= Field.Size();
}

// A Boolean field shows its true and false texts: those are the texts it holds as given.
inline bool BooleanHoldsAsGiven(const TBooleanField& Field, const String& Text) {
    const String& Values = Field.DisplayValues();
    const size_t Semicolon = Values.find(u';');
    const String True = Values.empty() ? String(u"True") : Values.substr(0, Semicolon);
    const String False = Values.empty()              ? String(u"False")
                         : Semicolon == String::npos ? String()
                                                     : Values.substr(Semicolon + 1);
    return Text == True || Text == False;
}

// The reference reading's column for a number field: a whole number's (64 bits, narrowed below),
// a BCD field's precision and scale as Currency, an FMTBcd field's, a currency, single or double.
inline TNumberColumn ColumnOfField(const TField& Field) {
    if (const auto* Bcd = dynamic_cast<const TBCDField*>(&Field)) {
        return {0, u"BCD", ftBCD, TNumberKindKx::Currency, Bcd->Precision(), Field.Size()};
    }
    if (const auto* FmtBcd = dynamic_cast<const TFMTBCDField*>(&Field)) {
        return {0, u"FMTBcd", ftFMTBcd, TNumberKindKx::Float, FmtBcd->Precision(), Field.Size()};
    }
    if (dynamic_cast<const TIntegerField*>(&Field) != nullptr) {
        return {0, u"Whole", ftLargeint, TNumberKindKx::Largeint, 0, 0};
    }
    if (dynamic_cast<const TCurrencyField*>(&Field) != nullptr) {
        return {0, u"Currency", ftCurrency, TNumberKindKx::Currency, 0, 0};
    }
    if (dynamic_cast<const TSingleField*>(&Field) != nullptr) {
        return {0, u"Single", ftSingle, TNumberKindKx::Single, 0, 0};
    }
    return {0, u"Float", ftFloat, TNumberKindKx::Float, 0, 0};
}

// Digits x 10^Exponent (a whole number of no more than 30 digits) as a 128-bit integer.
inline std::optional<__int128> WholeOf(const TNumberMeaning& Meaning, long long Shift = 0) {
    const long long Exponent = Meaning.Exponent + Shift;
    if (Exponent < 0 || static_cast<long long>(Meaning.Digits.size()) + Exponent > 30) {
        return std::nullopt;
    }
    __int128 Value = 0;
    for (const char C : Meaning.Digits) {
        Value = Value * 10 + (C - '0');
    }
    for (long long I = 0; I < Exponent; ++I) {
        Value *= 10;
    }
    return Meaning.Negative ? -Value : Value;
}

// The range of a whole-number field's type.
inline std::pair<__int128, __int128> WholeRange(TFieldType Type) {
    switch (Type) {
    case ftSmallint:
        return {-32768, 32767};
    case ftWord:
        return {0, 65535};
    case ftShortint:
        return {-128, 127};
    case ftByte:
        return {0, 255};
    case ftLongWord:
        return {0, 4294967295LL};
    case ftLargeint:
        return {std::numeric_limits<Int64>::min(), std::numeric_limits<Int64>::max()};
    default:
        return {std::numeric_limits<Integer>::min(), std::numeric_limits<Integer>::max()};
    }
}

// What the reference reading holds for the field's column, within the field's own range: a whole
// number's type, a BCD number's Currency (int64 x 10^4).
inline bool NumberHoldsAsGiven(const TField& Field, const String& Text) {
    const TNumberMeaning Meaning =
        ReferenceMeaning(Text, ColumnOfField(Field), FormatSettings(), ReferenceAltSeparator());
    switch (Meaning.What) {
    case TNumberMeaning::TWhat::Blank:
        return !Field.Required();
    case TNumberMeaning::TWhat::Named:
        return true;
    case TNumberMeaning::TWhat::Refused:
        return false;
    case TNumberMeaning::TWhat::Number:
        break;
    }
    if (dynamic_cast<const TIntegerField*>(&Field) != nullptr) {
        const std::optional<__int128> Value = WholeOf(Meaning);
        const auto [Least, Most] = WholeRange(Field.DataType());
        return Value && *Value >= Least && *Value <= Most;
    }
    if (dynamic_cast<const TBCDField*>(&Field) != nullptr) {
        const std::optional<__int128> Scaled = WholeOf(Meaning, 4);
        return Scaled && *Scaled >= std::numeric_limits<Int64>::min() && *Scaled <= std::numeric_limits<Int64>::max();
    }
    return true;
}

// Whether Field can hold what Text means as given: a number of its kind and range, a text of its
// size and code page, one of a Boolean's two texts; a blank when it is not required. No date is
// judged here: false.
inline bool HoldsAsGiven(const TField& Field, TValueKind Kind, const String& Text) {
    if (Kind == TValueKind::Date || Kind == TValueKind::Picture) {
        return false;
    }
    if (Text.empty()) {
        return !Field.Required();
    }
    switch (Kind) {
    case TValueKind::Number:
        return NumberHoldsAsGiven(Field, Text);
    case TValueKind::Text:
        return TextHoldsAsGiven(Field, Text);
    case TValueKind::Boolean:
        return BooleanHoldsAsGiven(static_cast<const TBooleanField&>(Field), Text);
    default:
        return false;
    }
}

// Whether the keys of a box over the number Field take the typed character C by design, so that a
// text typed of such characters is one entry: digits and signs; but for a whole number the locale's
// decimal separator and the exponent letters (the platform field's valid characters). The number
// box takes a typeset minus as its own, either separator but for a whole number, and no exponent,
// since its text reads as a number after every key ("1e" does not). Any other key is refused on
// its own, with a beep.
inline bool NumberKeyTakes(const TField& Field, bool NumberBox, Char C) {
    if ((C >= u'0' && C <= u'9') || C == u'+' || C == u'-' || (NumberBox && C == u'\u2212')) {
        return true;
    }
    if (dynamic_cast<const TIntegerField*>(&Field) != nullptr) {
        return false;
    }
    if (NumberBox) {
        return C == u',' || C == u'.' || C == FormatSettings().DecimalSeparator;
    }
    return C == u'e' || C == u'E' || C == FormatSettings().DecimalSeparator;
}

// What a step of 1 from the number Field holds gives in the field's own arithmetic, as a text of its
// digits: a whole number's in 64 bits, a BCD or currency field's four places as whole numbers
// (int64 x 10^4), an FMTBcd field's in decimal, a single's in single precision, a double's in double.
// Empty where that sum is none (past 64 bits, a step lost in the float's precision).
inline String SteppedNumberText(const TField& F) {
    const TFormatSettings& S = FormatSettings();
    if (dynamic_cast<const TIntegerField*>(&F) != nullptr) {
        const Int64 V = F.AsLargeInt();
        return V == std::numeric_limits<Int64>::max() ? String() : IntToStr(V + 1);
    }
    if (dynamic_cast<const TBCDField*>(&F) != nullptr || dynamic_cast<const TCurrencyField*>(&F) != nullptr) {
        const Int64 Scaled = F.AsCurrency().Scaled;
        return Scaled > std::numeric_limits<Int64>::max() - 10000
                   ? String()
                   : BcdToStr(CurrToBcd(Currency::FromScaled(Scaled + 10000)));
    }
    if (dynamic_cast<const TFMTBCDField*>(&F) != nullptr) {
        return BcdToStr(BcdAdd(VarToBcd(F.Value()), IntegerToBcd(1)));
    }
    if (dynamic_cast<const TSingleField*>(&F) != nullptr) {
        const float From = static_cast<float>(F.AsFloat());
        const float To = From + 1.0f;
        return To == From || !std::isfinite(To) ? String() : FloatToExactStr(To, true, S);
    }
    const double From = F.AsFloat();
    const double To = From + 1.0;
    return To == From || !std::isfinite(To) ? String() : FloatToExactStr(To, false, S);
}

// An amount as money is kept, drawn from State: no to nine whole digits, as many small amounts as
// large, and four places; now and then negative.
inline String RandomAmountText(std::uint64_t& State) {
    State = State * 6364136223846793005ULL + 1442695040888963407ULL;
    const std::uint64_t Draw = State >> 11;
    const String Places = IntToStr(static_cast<Int64>(10000 + Draw % 10000)).substr(1);
    Int64 Bound = 1;
    for (std::uint64_t Digits = Draw / 10000 % 10; Digits > 0; --Digits) {
        Bound *= 10;
    }
    const Int64 Whole = static_cast<Int64>(Draw / 100000 % static_cast<std::uint64_t>(Bound));
    return (Draw / 100000 % 5 == 0 ? u"-" : u"") + IntToStr(Whole) + FormatSettings().DecimalSeparator + Places;
}

// The values a number field is stepped from besides the one it holds: 1,2345, whose double sum with
// 1 is no four-place number, and an amount drawn from State, a whole number's its whole part (as its
// own conversion reads it); those the field holds as given.
inline std::vector<String> StepStarts(const TField& Field, std::uint64_t& State) {
    const String Amount = RandomAmountText(State);
    const Char Point = FormatSettings().DecimalSeparator;
    const std::vector<String> Candidates = dynamic_cast<const TIntegerField*>(&Field) != nullptr
                                               ? std::vector<String>{Amount.substr(0, Amount.find(Point))}
                                               : std::vector<String>{u"1" + String(1, Point) + u"2345", Amount};
    std::vector<String> Starts;
    for (const String& Start : Candidates) {
        if (HoldsAsGiven(Field, TValueKind::Number, Start)) {
            Starts.push_back(Start);
        }
    }
    return Starts;
}

// Puts the record's Field at Start, a number it holds as given, before a step from it.
inline void SetStart(TDataSet& Data, TField& Field, const String& Start) {
    Data.Edit();
    Field.SetAsString(Start);
    Data.Post();
}

// What the field holds, exactly, to tell a change.
inline String Snapshot(const TField& Field, TValueKind Kind) {
    if (Field.IsNull()) {
        return u"Null";
    }
    if (Kind == TValueKind::Number) {
        const std::optional<TDecimal> D = StoredDecimal(Field);
        if (!D) {
            return u"?";
        }
        const bool Named = D->Digits == "INF" || D->Digits == "NAN";
        return Utf8ToUtf16((D->Negative ? "-" : "") + D->Digits + (Named ? "" : "e" + std::to_string(D->Exponent)));
    }
    if (Kind == TValueKind::Date) {
        return FloatToExactStr(Field.AsDateTime(), false, FormatSettings()) +
               (Field.DataType() == ftTimeStampOffset ? u" zone " + IntToStr(ZoneOfField(Field)) : String());
    }
    return Field.AsString();
}

// ---- the table: one field of every class the registry makes that a control can be given a value

struct TFieldKind {
    String Name;
    TFieldType Type = ftUnknown;
    int Scale = -1; // BCD and FMTBcd only
    TValueKind Kind = TValueKind::Text;
};

// The kinds of the memory table's registry the walks leave out, each with why; every other kind
// the registry makes is walked, so a kind it gains is walked unasked.
struct TKindLeftOut {
    TFieldType Type;
    const char* Why;
};
inline constexpr TKindLeftOut KindsLeftOut[] = {
    {ftAutoInc, "the table numbers it; no control gives it a value"},
    {ftBytes, "raw bytes no control edits"},
    {ftVarBytes, "raw bytes no control edits"},
    {ftVariant, "a Variant holds any value a way gives: nothing to refuse"},
    {ftInterface, "an interface reference holds no value a user gives"},
    {ftIDispatch, "an interface reference holds no value a user gives"},
    {ftParadoxOle, "an OLE object no control edits"},
    {ftDBaseOle, "an OLE object no control edits"},
    {ftTypedBinary, "a typed binary no control edits"},
    {ftOraBlob, "a server blob no control edits"},
};

inline bool NoControlGivesIt(TFieldType Type) {
    return std::any_of(std::begin(KindsLeftOut), std::end(KindsLeftOut),
                       [Type](const TKindLeftOut& Kind) { return Kind.Type == Type; });
}

// A table of one record with a field of every class the platform's registry makes that a control
// can be given a value (BCD and FMTBcd at three scales each), its 8-bit and wide strings of 6;
// Kinds gets one entry a field.
inline TMemTableKx* MakeFieldClassesTable(std::vector<TFieldKind>& Kinds) {
    auto* Table = New<TMemTableKx>(nullptr);
    Table->SetName(u"Kinds");
    TMTDataStructKx* Struct = Table->MemTableData()->DataStruct();
    const auto Add = [&](TFieldType Type, int Scale) {
        const TClassRef* Class = DataFieldClassForType(Type);
        auto* Field = Struct->CreateField(*Class);
        const String Name = u"F" + IntToStr(static_cast<int>(Type)) + (Scale >= 0 ? u"_" + IntToStr(Scale) : u"");
        Field->SetFieldName(Name);
        Field->AssignDataType(Type);
        if (auto* Text = dynamic_cast<TMTStringDataFieldKx*>(Field); Text != nullptr && Type != ftGuid) {
            Text->SetSize(6);
        }
        if (auto* Number = dynamic_cast<TMTNumericDataFieldKx*>(Field); Number != nullptr && Scale >= 0) {
            Number->SetPrecision(Type == ftBCD ? 19 : 24);
            Number->SetSize(Scale);
        }
        Kinds.push_back(TFieldKind{Name, Type, Scale});
    };
    for (const TFieldType Type : MemTableKinds()) {
        if (NoControlGivesIt(Type)) {
            continue;
        }
        if (Type == ftBCD || Type == ftFMTBcd) {
            for (const int Scale : Type == ftBCD ? std::vector<int>{0, 2, 4} : std::vector<int>{0, 4, 8}) {
                Add(Type, Scale);
            }
            continue;
        }
        Add(Type, -1);
    }
    Table->Open();
    for (TFieldKind& Kind : Kinds) {
        Kind.Kind = KindOf(Table->FieldByName(Kind.Name));
    }
    Table->Append();
    Table->Post();
    return Table;
}

inline void SetHeldNumber(TField* F, const TFieldKind& Kind) {
    if (Kind.Type == ftBCD) {
        F->SetAsCurrency(Currency::FromScaled(Kind.Scale == 4   ? 9000000000000001234LL
                                              : Kind.Scale == 2 ? 9223372036854775800LL
                                                                : 9223372036854770000LL));
    } else if (Kind.Type == ftFMTBcd) {
        F->SetValue(VarFMTBcdCreate(StrToBcd(Kind.Scale == 8   ? u"1234567890123456,12345678"
                                             : Kind.Scale == 4 ? u"12345678901234567890,1234"
                                                               : u"1000000000000008")));
    } else if (Kind.Type == ftLargeint) {
        F->SetAsLargeInt(9007199254740993LL);
    } else if (Kind.Type == ftSingle) {
        F->SetAsFloat(16777216.0);
    } else if (Kind.Type == ftCurrency) {
        F->SetAsFloat(123456789012.3456);
    } else if (Kind.Type == ftFloat || Kind.Type == ftExtended) {
        F->SetAsFloat(0.1 + 0.2);
    } else {
        F->SetAsInteger(5);
    }
}

// Values with more digits than 15 show, so that an edit changing nothing shows every one (a BCD of
// four places that a step through a double would round, one at the top of its range), and a
// single that a step of 1 cannot change.
inline void ResetFieldClasses(TDataSet& Data, const std::vector<TFieldKind>& Kinds) {
    if (Data.State() != dsBrowse) {
        Data.Cancel();
    }
    Data.Edit();
    for (const TFieldKind& Kind : Kinds) {
        TField* F = Data.FieldByName(Kind.Name);
        switch (Kind.Kind) {
        case TValueKind::Text:
            F->SetAsString(Kind.Type == ftGuid ? u"{00000000-0000-0000-0000-000000000001}" : u"old");
            break;
        case TValueKind::Boolean:
            F->SetAsBoolean(false);
            break;
        case TValueKind::Date:
            F->SetAsDateTime(dynamic_cast<TTimeField*>(F) != nullptr ? EncodeTime(13, 45, 30, 0)
                             : dynamic_cast<TDateField*>(F) != nullptr
                                 ? EncodeDate(2024, 11, 28)
                                 : EncodeDate(2024, 11, 28) + EncodeTime(13, 45, 30, 0));
            // A time stamp with its zone holds one, so that a way dropping it changes the value.
            if (Kind.Type == ftTimeStampOffset) {
                TSQLTimeStampOffset Zoned = VarToSQLTimeStampOffset(F->Value());
                Zoned.TimeZoneHour = 3;
                F->SetValue(VarSQLTimeStampOffsetCreate(Zoned));
            }
            break;
        case TValueKind::Picture:
            F->Clear();
            break;
        case TValueKind::Number:
            SetHeldNumber(F, Kind);
            break;
        }
    }
    Data.Post();
}

// ---- the verdict on one row

// What one row of a walk saw. Shown is the control's text before it was left, ShownLeft after (a
// masked box completes a half-typed date on leaving); GivenStored whether the field holds the value
// given (an empty Given: none was).
struct TWayOutcome {
    enum class TFinish { Post, Cancel, Undo };
    TFinish Finish = TFinish::Post;
    bool Offered = true;      // false: the control offers no such way, so nothing may change
    bool EditedAgain = false; // the control's own text edited back to itself: nothing new is given
    bool Told = false;        // a beep or an error box
    // Refused by design: no text for the value, a key typed its keys refuse, or a value the control
    // reads as another (a date box reads a year below 100 into its century window).
    bool MayRefuse = false;
    // The value given is one the field holds and the way has no reason to refuse it (a step of a
    // moment the field holds whole): a refusal fails.
    bool MustStore = false;
    String Held; // the field's Snapshot before the row
    String Given;
    bool GivenStored = false;
    String Shown;
    String ShownLeft;
};

// Empty when the row holds: the field stores the value given, or the user was told and the field
// holds what it held or what the control showed; a cancel changes nothing. A posted row that told
// the user and stored another value than one the field holds as given refused it, and fails. Else
// what went wrong.
inline std::string WayVerdict(const TField& Field, TValueKind Kind, const TWayOutcome& Row) {
    const String Now = Snapshot(Field, Kind);
    const bool Unchanged = Now == Row.Held;
    const bool HoldsShown =
        Holds(Field, Kind, Row.Shown) || Holds(Field, Kind, Row.ShownLeft) ||
        (Kind == TValueKind::Date && (ShowsHeldMoment(Field, Row.Shown) || ShowsHeldMoment(Field, Row.ShownLeft)));
    const std::string Stored = Utf16ToUtf8(Now) + " (held " + Utf16ToUtf8(Row.Held) + ", shown \"" +
                               Utf16ToUtf8(Row.Shown) + "\", given \"" + Utf16ToUtf8(Row.Given) + "\")";
    using TFinish = TWayOutcome::TFinish;
    if (Row.Finish == TFinish::Post && Row.Offered && !Row.EditedAgain && !Row.MayRefuse && Row.Told &&
        !Row.GivenStored && !Row.Given.empty() && HoldsAsGiven(Field, Kind, Row.Given)) {
        return "refused a value the field holds, stored " + Stored;
    }
    if (Row.Finish == TFinish::Cancel || !Row.Offered) {
        return Unchanged ? std::string() : "changed with nothing given, or cancelled, yet stored " + Stored;
    }
    if (Row.EditedAgain) {
        return Unchanged || (Row.Told && HoldsShown) ? std::string() : "an edit of the shown text stored " + Stored;
    }
    if (Row.Finish == TFinish::Post && Row.GivenStored) {
        return std::string();
    }
    if (Row.Finish == TFinish::Post && Row.MustStore) {
        return "refused a value the field holds, stored " + Stored;
    }
    // A moment the field holds whole, taken and shown by the control as given, is stored.
    if (Kind == TValueKind::Date && Row.Finish == TFinish::Post && Unchanged && !Row.MayRefuse &&
        CanHoldMoment(Field, GivenMoment(Row.Given)) &&
        (SameMoment(Row.Given, Row.Shown) || SameMoment(Row.Given, Row.ShownLeft))) {
        return "refused a moment the field holds: " + Stored;
    }
    if ((Row.Finish == TFinish::Undo || Row.Told) && (Unchanged || HoldsShown)) {
        return std::string();
    }
    if (Unchanged) {
        return "stored nothing and told nothing: " + Stored;
    }
    return std::string(Row.Told ? "with" : "without") + " a word stored " + Stored;
}

} // namespace kx::test
