// NumberTextKx.h: the number routines of the number edit box, pure functions over the format
// settings and the alternative decimal separator, so that they can be checked in any locale.
//
// Values are long double where the box computes in extended precision; the platform's text
// conversions read and write doubles.
#pragma once

#include "platform/rtl/Types.h"

namespace kx {

struct TFormatSettings;

// Keeps what StrToFloat can read from a typed or pasted text: decimal separators (the alternative
// one when the locale's is absent and it occurs once, then turned into the locale's), one leading
// sign, the first exponent letter with a sign right after it, and the digits; thousand separators go.
String TextToNumberText(const String& Text, const TFormatSettings& Settings, Char AltDecimalSeparator);
// A pasted text made ready for TextToNumberText without letting it drop anything that changes the
// number: blanks and the locale's currency string around the text go, and so do digit-group
// separators (the locale's thousand separator, a blank) that part the integer digits in groups of
// three ("1 234", "-12,345,678.5"); the alternative decimal separator becomes the locale's when the
// locale's is absent and it occurs once (checked after the groups, so that a misplaced thousand
// separator can be it). Every other character stays, so a caller sees whether TextToNumberText
// would still drop one ("12abc", "1.234.5", "12 8") and can refuse the text instead of reading
// another number out of it.
String PastedNumberText(const String& Text, const TFormatSettings& Settings, Char AltDecimalSeparator);
// A lone sign reads as 0; other characters than sign, digits, exponent letters and the decimal
// separator, or more than 127 characters, give false.
bool TryTextToExtended(const String& Text, long double& Value, const TFormatSettings& Settings);
// Groups the integer digits by three with the locale's thousand separator when On (else removes
// nothing and inserts nothing).
String InsertThousandSeparators(const String& Text, bool On, const TFormatSettings& Settings);

struct TNumberLimitsKx {
    long double MinValue = 0;
    long double MaxValue = 0;
    unsigned DecimalPlaces = 2;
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
// integer part is refused once that part holds 17 - DecimalPlaces digits.
bool NumberTextAcceptsChar(const String& Text, int SelStart, int SelLength, Char Key, const TNumberLimitsKx& Limits,
                           const TFormatSettings& Settings, Char AltDecimalSeparator);

} // namespace kx
