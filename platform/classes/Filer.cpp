// Filer.cpp: the 10-byte extended float of component streams.
#include "platform/classes/Filer.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace kx {

namespace {

constexpr int ExtendedBias = 16383;
constexpr int DoubleBias = 1023;
constexpr UInt64 IntegerBit = UInt64(1) << 63;

} // namespace

void DoubleToExtended(double Value, Byte (&Out)[10]) {
    const auto Bits = std::bit_cast<UInt64>(Value);
    const bool Negative = (Bits >> 63) != 0;
    const int Exponent = static_cast<int>((Bits >> 52) & 0x7FF);
    const UInt64 Fraction = Bits & ((UInt64(1) << 52) - 1);
    UInt64 Mantissa = 0;
    int ExtExponent = 0;
    if (Exponent == 0x7FF) {
        ExtExponent = 0x7FFF;
        Mantissa = IntegerBit | (Fraction << 11); // infinity keeps a bare integer bit, NaN its payload
    } else if (Exponent != 0) {
        ExtExponent = Exponent - DoubleBias + ExtendedBias;
        Mantissa = IntegerBit | (Fraction << 11);
    } else if (Fraction != 0) {
        // A subnormal double is a normal extended: shift its top bit into the integer bit.
        const int Top = 63 - std::countl_zero(Fraction);
        Mantissa = Fraction << (63 - Top);
        ExtExponent = Top + ExtendedBias - 1074; // the value is Fraction * 2^-1074
    }
    std::memcpy(Out, &Mantissa, 8);
    const auto SignExp = static_cast<Word>((Negative ? 0x8000 : 0) | ExtExponent);
    std::memcpy(Out + 8, &SignExp, 2);
}

double ExtendedToDouble(const Byte (&In)[10]) {
    UInt64 Mantissa;
    Word SignExp;
    std::memcpy(&Mantissa, In, 8);
    std::memcpy(&SignExp, In + 8, 2);
    const bool Negative = (SignExp & 0x8000) != 0;
    const int Exponent = SignExp & 0x7FFF;
    double Result;
    if (Exponent == 0x7FFF) {
        if ((Mantissa << 1) == 0) {
            Result = std::numeric_limits<double>::infinity();
        } else {
            // A NaN keeps its sign and the top of its payload, so a NaN read and written again is the
            // NaN written; one whose payload lies below a double's fraction stays a NaN (quiet).
            UInt64 Fraction = (Mantissa << 1) >> 12;
            if (Fraction == 0) {
                Fraction = UInt64(1) << 51;
            }
            return std::bit_cast<double>((Negative ? IntegerBit : 0) | (UInt64(0x7FF) << 52) | Fraction);
        }
    } else {
        // Converting the 64-bit mantissa rounds it to 53 bits, to nearest even; ldexp then scales
        // exactly unless the result leaves the double range (infinity, or a subnormal).
        const int Scale = (Exponent == 0 ? 1 : Exponent) - ExtendedBias - 63;
        Result = std::ldexp(static_cast<double>(Mantissa), Scale);
    }
    return Negative ? -Result : Result;
}

} // namespace kx
