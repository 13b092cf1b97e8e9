// FmtBcd.h: TBcd, the platform's exact decimal number of up to 64 digits, its conversions and
// arithmetic, and the FMTBcd custom Variant type that carries it.
//
// Layout as the platform's BCD record: Precision digits packed two to a byte from the most
// significant (high nibble first), the last Scale of them after the decimal point; bit 7 of
// SignSpecialPlaces is the sign and bits 0..5 the scale (0..63). One value has several layouts
// (1.5 and 1.50); comparison and arithmetic look at the value only.
//
// Conversions and sums are exact. A result with more than 64 digits loses fraction digits, rounded
// half away from zero, and raises EBcdOverflowException "BCD overflow" when its integer part alone
// needs more. Texts use the decimal separator of the process-wide FormatSettings(); doubles convert
// through their 15 significant digits, as the platform's float texts show them.
#pragma once

#include "platform/rtl/Variant.h"

#include <array>

namespace kx {

constexpr int MaxFMTBcdFractionSize = 64;

struct TBcd {
    Byte Precision = 1;
    Byte SignSpecialPlaces = 0;
    std::array<Byte, 32> Fraction{};

    Byte Scale() const { return SignSpecialPlaces & 0x3F; }
    bool IsNegative() const { return (SignSpecialPlaces & 0x80) != 0; }
};

class EBcdException : public Exception {
public:
    using Exception::Exception;
};
class EBcdOverflowException : public EBcdException {
public:
    using EBcdException::EBcdException;
};

// Canonical text: no leading zeros, no trailing fraction zeros, "-" for negative values.
String BcdToStr(const TBcd& Value);
// Blanks, a sign, digits with the decimal separator. EBcdException "'<text>' is not a valid BCD
// value"; more than 64 integer digits raise EBcdOverflowException.
TBcd StrToBcd(const String& Text);
bool TryStrToBcd(const String& Text, TBcd& Value);
double BcdToDouble(const TBcd& Value);
TBcd DoubleToBcd(double Value);
TBcd IntegerToBcd(Int64 Value);
// Rounded half to even, as Variants round to integers. EBcdOverflowException outside Int64.
Int64 BcdToInt64(const TBcd& Value);
TBcd CurrToBcd(Currency Value);
// Rounded half to even at four decimals; false when the value lies outside the currency range.
bool BcdToCurr(const TBcd& Value, Currency& Result);

// < 0, 0 or > 0 by value.
int BcdCompare(const TBcd& A, const TBcd& B);
TBcd BcdAdd(const TBcd& A, const TBcd& B);
TBcd BcdSubtract(const TBcd& A, const TBcd& B);
TBcd BcdMultiply(const TBcd& A, const TBcd& B);
// EZeroDivide "Division by zero" for a zero divisor.
TBcd BcdDivide(const TBcd& A, const TBcd& B);

// Significant digits: those of the integer part without leading zeros, plus the scale; so the
// integer part has BcdPrecision - BcdScale digits.
Word BcdPrecision(const TBcd& Value);
Word BcdScale(const TBcd& Value);
// The value with exactly Places fraction digits (rounded half away from zero) and Precision
// digits in all. False, with Result untouched, when the integer part needs more than
// Precision - Places digits or the arguments exceed 64 digits.
bool NormalizeBcd(const TBcd& Value, TBcd& Result, Word Precision, Word Places);

TVarType VarFMTBcd();
Variant VarFMTBcdCreate(const TBcd& Value);
// The text or number normalised to Precision and Scale; EBcdOverflowException when it does not fit.
Variant VarFMTBcdCreate(const String& Value, Word Precision, Word Scale);
Variant VarFMTBcdCreate(double Value, Word Precision = 18, Word Scale = 4);
bool VarIsFMTBcd(const Variant& V);
// Any value VarAsType can turn into a BCD number.
TBcd VarToBcd(const Variant& V);

// The type object, for the custom-type registry.
TCustomVariantType& FMTBcdVariantType();

} // namespace kx
