// FloatUtils.h: the platform's number and currency texts and its rounding routines.
// Every routine without a TFormatSettings argument uses the process-wide FormatSettings().
// Digits come from the shortest text that reads back as the same double, so a value prints as it
// was typed: 1.005 formats to two decimals as 1.01, 2.5 with no decimals as 3 (formatting rounds
// half away from zero). Round and RoundTo instead round half to even, as the platform's do.
// Currency texts work on the exact scaled integer and never pass through a double.
#pragma once

#include "platform/rtl/Types.h"

namespace kx {

struct TFormatSettings;

enum class TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

// Precision is clamped to 1..17 significant digits (19 for currency), Digits to 0..18.
// ffGeneral: the shortest of fixed and scientific ("1E20", "1.5E-7": no plus sign), Digits (0..4)
// being the least number of exponent digits of the scientific form (FloatToStr passes 0);
// ffExponent: "d.dddE+dd" with Digits (0..4) the least number of exponent digits;
// ffFixed/ffNumber/ffCurrency: Digits decimals, ffNumber and ffCurrency with thousand separators;
// a value with more integer digits than Precision falls back to ffGeneral.
// NaN and infinities print as "NAN", "INF" and "-INF".
String FloatToStr(double Value);
String FloatToStr(double Value, const TFormatSettings& Settings);
String FloatToStrF(double Value, TFloatFormat Format, int Precision, int Digits);
String FloatToStrF(double Value, TFloatFormat Format, int Precision, int Digits, const TFormatSettings& Settings);

// The shortest text that reads back as Value, or as the single it holds when Single: every digit
// the value holds and no more. FloatToExactStr places an exponent as ffGeneral does at 17 digits;
// FloatToExactFixedStr never writes one and pads the fraction to MinDecimals. NaN and infinities
// as FloatToStrF.
String FloatToExactStr(double Value, bool Single, const TFormatSettings& Settings);
String FloatToExactFixedStr(double Value, bool Single, int MinDecimals, const TFormatSettings& Settings);

// A money amount: FloatToStrF, but within the currency range the digits are those of its Currency,
// all of them (up to 19 significant), so the text reads back as the same amount where Precision
// would cut it; beyond the range FloatToStrF with Precision.
String MoneyToStrF(double Value, TFloatFormat Format, int Precision, int Digits);

// Picture formats: "0" digit, "#" optional digit, "." decimal point, "," thousand grouping,
// "E+0"/"E-0" scientific, 'x' and "x" literals; up to three ";"-separated sections for positive,
// negative and zero values. An empty format is FloatToStr.
String FormatFloat(const String& Format, double Value);
String FormatFloat(const String& Format, double Value, const TFormatSettings& Settings);
String FormatCurr(const String& Format, Currency Value);
String FormatCurr(const String& Format, Currency Value, const TFormatSettings& Settings);

String CurrToStr(Currency Value);
String CurrToStr(Currency Value, const TFormatSettings& Settings);
String CurrToStrF(Currency Value, TFloatFormat Format, int Digits);
String CurrToStrF(Currency Value, TFloatFormat Format, int Digits, const TFormatSettings& Settings);
// With the significant digits of ffGeneral and ffExponent given (clamped to 1..19), as Format's
// %g and %e need; the three-argument forms use all 19.
String CurrToStrF(Currency Value, TFloatFormat Format, int Precision, int Digits, const TFormatSettings& Settings);

// Reads blanks, a sign, digits with the settings' decimal separator, an optional exponent, and
// "INF"/"NAN". Thousand separators are refused. EConvertError "'%s' is not a valid floating point value".
double StrToFloat(const String& Text);
double StrToFloat(const String& Text, const TFormatSettings& Settings);
bool TryStrToFloat(const String& Text, double& Value);
bool TryStrToFloat(const String& Text, double& Value, const TFormatSettings& Settings);
double StrToFloatDef(const String& Text, double Default);
double StrToFloatDef(const String& Text, double Default, const TFormatSettings& Settings);
// Exact decimal reading, rounded half to even at four decimals.
Currency StrToCurr(const String& Text);
Currency StrToCurr(const String& Text, const TFormatSettings& Settings);
bool TryStrToCurr(const String& Text, Currency& Value);
bool TryStrToCurr(const String& Text, Currency& Value, const TFormatSettings& Settings);

// Half to even at four decimals, computed in extended precision. The double nearest to Currency's
// maximum or minimum gives that limit, so every Currency comes back from its double. False for NaN,
// the infinities and anything else outside the currency range.
bool TryDoubleToCurr(double Value, Currency& Result);
// TryDoubleToCurr raising EOverflow "Floating point overflow" outside the currency range and
// EInvalidOp "Invalid floating point operation" for NaN.
Currency DoubleToCurr(double Value);

// Half to even; EInvalidOp outside the Int64 range or for NaN.
Int64 Round(double Value);
Int64 Trunc(double Value);
double Int(double Value);  // the integer part, toward zero
double Frac(double Value); // Value - Int(Value), so it keeps the sign
// With Epsilon 0 the tolerance scales with the smaller magnitude (1E-12 of it, at least 1E-12).
bool SameValue(double A, double B, double Epsilon = 0);
// Rounds to a multiple of 10^Digit (Digit -2: hundredths) half to even on the binary value, so
// 1.125 -> 1.12 but 1.005 (really 1.00499...) -> 1.0. Digit must lie in -37..37.
double RoundTo(double Value, int Digit);
// The same rounding half away from zero: 1.125 -> 1.13, -1.125 -> -1.13.
double SimpleRoundTo(double Value, int Digit = -2);

// Number * Numerator / Denominator computed exactly in 64 bits and rounded half away from zero
// (MulDiv(5, 1, 2) = 3, MulDiv(-5, 1, 2) = -3). A zero denominator or a result outside the int
// range gives -1, so scaling code never divides by zero or wraps.
int MulDiv(int Number, int Numerator, int Denominator);

} // namespace kx
