// NumberTextKx.h: the number routines of the number edit box, pure functions over the format
// settings and the alternative decimal separator, so that they can be checked in any locale.
//
// Values are long double where the box computes in extended precision; the platform's text
// conversions read and write doubles.
#pragma once

#include "platform/rtl/Types.h"

namespace kx {

struct TFormatSettings;
class TField;
class Variant;

// Keeps what StrToFloat can read from a typed or pasted text: decimal separators (the alternative
// one when the locale's is absent and it occurs once, then turned into the locale's), one leading
// sign, the first exponent letter with a sign right after it, and the digits; thousand separators go.
String TextToNumberText(const String& Text, const TFormatSettings& Settings, Char AltDecimalSeparator);
// The kinds of field a number text is read for: they differ in which numbers they hold exactly.
// Single is a float kept in single precision.
enum class TNumberKindKx { Integer, Largeint, Float, Currency, Single };

// Why a text is no number of its kind; None when it is one.
enum class TNumberRefusalKx {
    None,
    LineBreak,  // a line break inside: two lines are two values
    NoNumber,   // a currency string or a sign without digits
    Characters, // letters, "%", a second sign, a hexadecimal prefix: characters that touch the number
    Grouping,   // digit groups that are no grouping of three of one separator
    Fraction,   // a fraction or an exponent in a whole-number field, or past Currency's four decimals
    Range,      // beyond what the kind holds
    Inexact,    // more digits than the double the number is kept in holds: it would be another number
};

struct TNumberReadingKx {
    // The number in the locale's notation, read exactly by the field's own conversion: a "-" for a
    // negative number, the digits, the locale's decimal separator and the fraction, the exponent as
    // given. Empty for a blank text (no value); for a number out of range, the number.
    String Text;
    TNumberRefusalKx Refusal = TNumberRefusalKx::None;
    bool Read() const { return Refusal == TNumberRefusalKx::None; }
};

// "-" and the minus signs of typeset text, all of which a reading takes as "-".
bool IsMinusChar(Char C);
// Whether a date-time of Days lies in the calendar a date-time holds, 01.01.0001 to the last moment
// of 31.12.9999 (false for NaN).
bool DaysWithinCalendar(double Days);
// The one reading of a number text from outside (typed, pasted, imported): the number it means, or
// a refusal. Dropped is only what changes no number: line breaks at the end, blanks and one currency
// string around the number (the locale's, a currency sign, a ruble unit), the separators of whole
// groups of three integer digits when every one is the same character (the locale's thousand
// separator or a blank). A leading sign is "+", "-" or a typeset minus, and a number in parentheses
// is negative. The alternative decimal separator stands for the locale's when that is absent, it
// occurs once and it parts no grouping; a caller without an alternative passes the locale's own.
TNumberReadingKx ReadNumberText(const String& Text, TNumberKindKx Kind, const TFormatSettings& Settings,
                                Char AltDecimalSeparator);
// Whether a double holds the number of Text, a reading of Kind (ReadNumberText's), so that it reads
// back as that number: a whole number to 2^53; a float number of up to 15 significant digits, or of
// up to 17 that are the shortest form of their double; a Single one of up to 6, or of up to 9 that
// are the shortest form of their single; a Currency one that the double gives back at four
// decimals. No infinity or NaN: a box has no text for it.
bool DoubleHoldsNumberText(const String& Text, TNumberKindKx Kind, const TFormatSettings& Settings);
// The one reading of a text from outside for Field: ReadNumberText of the field's kind, and refused
// where the field cannot hold the number as it is: Inexact when it keeps its value in a double that
// cannot hold it; for a BCD or FMTBcd field, Fraction past its scale (Size) and Range past the
// integer digits its precision leaves, the text then in plain decimal notation; for a date, time or
// time-stamp field, a count of days, Range past the calendar (0001-01-01 to 9999-12-31) or a time
// field's day, Fraction for a date field's time, Inexact where a time stamp would round it. A float
// field's infinities and NaN, which it shows and exports, are taken; other fields refuse them.
TNumberReadingKx ReadFieldNumberText(const TField& Field, const String& Text, const TFormatSettings& Settings,
                                     Char AltDecimalSeparator);
// Whether ReadFieldNumberText reads the exact text of the number Value (every digit of a whole
// number, the shortest digits of a double) for Field as that number, where the value's type and the
// field's class alone tell: a whole number within an Integer or Largeint field's range, a finite
// double in a field that keeps doubles, whose shortest digits read back as the same double. False
// where only the reading of the text can tell.
bool FieldReadsNumberValue(const TField& Field, const Variant& Value);
// The kind a numeric field reads: Currency for a currency or BCD field, whose values keep four
// decimals; Single for a single-precision field; Float for a field of no number kind.
TNumberKindKx NumberKindOf(const TField* Field);
// A number begun with no digit yet, in the notation TextToNumberText gives: a sign, the decimal
// separator, or a sign and the separator (",5" is typed from ",").
bool IsNumberBegun(const String& NumberText, const TFormatSettings& Settings);
// A number begun with no digit reads as 0; other characters than sign, digits, exponent letters
// and the decimal separator, or more than 127 characters, give false.
bool TryTextToExtended(const String& Text, long double& Value, const TFormatSettings& Settings);
// Groups the integer digits by three with the locale's thousand separator when On (else removes
// nothing and inserts nothing).
String InsertThousandSeparators(const String& Text, bool On, const TFormatSettings& Settings);

// The value Step away from Start (a value of Field, not Null) in the field's own arithmetic: whole
// numbers in 64 bits, a BCD or currency field's as Currency (int64 x 10^4, and so Result), an FMTBcd
// field's in decimal, a Single field's in single precision, a date or time field's in milliseconds
// (the sum the double of its moment), the others' in double. False when the field cannot hold the
// result as that sum: a fraction in a whole number, a place past the field's, beyond 64 bits, a step
// lost in the float's precision (16777216 + 1 in a single), a moment's step or start between two
// milliseconds.
bool StepFieldNumberKx(const TField& Field, const Variant& Start, long double Step, Variant& Result);

struct TNumberLimitsKx {
    long double MinValue = 0;
    long double MaxValue = 0;
    unsigned DecimalPlaces = 2;
    // The value is kept in its field's own kind, not a double: its digits are not capped.
    bool Exact = false;
};

// Holds Value within the limits (equal limits: none; Max below Min: the non-zero one alone, both
// non-zero: none) and rounds to DecimalPlaces, halves to even; above 37 places no rounding.
long double ApplyValueLimits(long double Value, const TNumberLimitsKx& Limits);

// The editing format of a display format: its first section's '#', ',', '.' and '0' outside quotes,
// exponent zeros dropped.
String DisplayFormatToEditFormat(const String& Format);
// ",#." and the locale's currency decimals as '0's.
String DefaultCurrencyEditFormat(const TFormatSettings& Settings);

// Whether typing Key over the selection [SelStart, SelStart + SelLength) of Text keeps a number
// within the decimal places and, for a non-negative range, not negative. A digit typed into the
// integer part of an inexact value is refused once that part holds 17 - DecimalPlaces digits; a key the number text
// would drop (TextToNumberText) is refused.
bool NumberTextAcceptsChar(const String& Text, int SelStart, int SelLength, Char Key, const TNumberLimitsKx& Limits,
                           const TFormatSettings& Settings, Char AltDecimalSeparator);

} // namespace kx
