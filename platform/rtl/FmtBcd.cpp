// FmtBcd.cpp: BCD numbers and the FMTBcd custom Variant type.
// Every operation unpacks to a sign, a digit string and a scale (TBcdDecimal), works on whole digit
// strings, and packs the result back, so the packed layout is dealt with in two places only.
#include "platform/rtl/FmtBcd.h"

#include "platform/rtl/FloatUtils.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <vector>

namespace kx {

namespace {

// Value = (-1 if Negative) x Digits x 10^-Scale; Digits are most significant first and hold at
// least Scale + 1 digits, so the integer part is never empty.
struct TBcdDecimal {
    // May be set while all digits are zero, as after -1 + 1. Pack, BcdToStr and BcdCompare test
    // IsZero before they trust it.
    bool Negative = false;
    // One decimal digit, 0 to 9, per element. The default single 0 makes a fresh value a valid
    // zero; code that fills the vector by push_back has to clear it first.
    std::vector<Byte> Digits{0};
    // Counts the digits after the decimal point, so 12.50 is held as 1 2 5 0 with Scale 2.
    int Scale = 0;
};

[[noreturn]] void RaiseOverflow() {
    throw EBcdOverflowException(u"BCD overflow");
}

[[noreturn]] void RaiseInvalidText(const String& Text) {
    throw EBcdException(u"'" + Text + u"' is not a valid BCD value");
}

// For type pairs with no conversion and for text that cannot be read as a number. A value that
// converts but lies outside the target's range goes to RaiseConvertOverflow instead.
[[noreturn]] void RaiseBcdCastError(TVarType From, TVarType To) {
    throw EVariantTypeCastError(u"Could not convert variant of type (" + VarTypeAsText(From) + u") into type (" +
                                VarTypeAsText(To) + u")");
}

[[noreturn]] void RaiseConvertOverflow(TVarType From, TVarType To) {
    throw EVariantOverflowError(u"Overflow while converting variant of type (" + VarTypeAsText(From) +
                                u") into type (" + VarTypeAsText(To) + u")");
}

bool IsZero(const TBcdDecimal& D) {
    return std::all_of(D.Digits.begin(), D.Digits.end(), [](Byte B) { return B == 0; });
}

// Restores the Scale + 1 minimum by adding zeros in front, which leaves the value unchanged: digit
// 5 with Scale 2 becomes 0 0 5, that is 0.05.
void PadIntegerPart(TBcdDecimal& D) {
    if (static_cast<int>(D.Digits.size()) < D.Scale + 1) {
        D.Digits.insert(D.Digits.begin(), D.Scale + 1 - D.Digits.size(), 0);
    }
}

// Stops at Scale + 1 digits, so one integer zero survives: 007.50 becomes 7.50, while 0.05 keeps
// its 0 0 5.
void StripLeadingZeros(TBcdDecimal& D) {
    std::size_t Drop = 0;
    while (D.Digits.size() - Drop > static_cast<std::size_t>(D.Scale) + 1 && D.Digits[Drop] == 0) {
        ++Drop;
    }
    D.Digits.erase(D.Digits.begin(), D.Digits.begin() + static_cast<std::ptrdiff_t>(Drop));
}

// Counts integer digits without leading zeros, so a value below one gives 0, not 1. The precision
// checks depend on this: 0.05 needs two digits in all.
int IntegerDigits(const TBcdDecimal& D) {
    int N = static_cast<int>(D.Digits.size()) - D.Scale;
    int I = 0;
    while (N > 0 && D.Digits[I] == 0) {
        --N;
        ++I;
    }
    return N;
}

// Adds one unit in the last place of the magnitude.
void IncrementMagnitude(TBcdDecimal& D) {
    for (std::size_t I = D.Digits.size(); I-- > 0;) {
        if (D.Digits[I] < 9) {
            ++D.Digits[I];
            return;
        }
        D.Digits[I] = 0;
    }
    D.Digits.insert(D.Digits.begin(), 1);
}

// Exactly Places fraction digits; dropped digits round half away from zero, or half to even.
void RoundToPlaces(TBcdDecimal& D, int Places, bool HalfEven) {
    if (D.Scale <= Places) {
        D.Digits.insert(D.Digits.end(), Places - D.Scale, 0);
        D.Scale = Places;
        return;
    }
    // D.Scale exceeds Places here, so at least one digit is dropped and First exists. With the
    // Scale + 1 minimum, at least one integer digit is kept.
    const std::size_t Keep = D.Digits.size() - (D.Scale - Places);
    const Byte First = D.Digits[Keep];
    // An exact tie needs all digits after the first dropped one to be zero; 2.3451 is above the
    // tie and rounds up in both modes.
    const bool RestZero = std::all_of(D.Digits.begin() + Keep + 1, D.Digits.end(), [](Byte B) { return B == 0; });
    D.Digits.resize(Keep);
    D.Scale = Places;
    PadIntegerPart(D);
    bool Up = First > 5 || (First == 5 && !RestZero);
    if (First == 5 && RestZero) {
        Up = !HalfEven || (D.Digits.back() % 2) != 0;
    }
    if (Up) {
        IncrementMagnitude(D);
    }
}

// Reads two digits per byte, high nibble first, and gives back the integer zero that Pack may have
// left out.
TBcdDecimal Unpack(const TBcd& B) {
    TBcdDecimal D;
    D.Digits.clear();
    // The clamp keeps the loop inside Fraction when the stored precision byte is too large.
    const int Precision = std::min<int>(B.Precision, MaxFMTBcdFractionSize);
    for (int I = 0; I < Precision; ++I) {
        const Byte Pair = B.Fraction[I / 2];
        D.Digits.push_back(static_cast<Byte>((I % 2) == 0 ? Pair >> 4 : Pair & 0x0F));
    }
    D.Scale = B.Scale();
    D.Negative = B.IsNegative();
    PadIntegerPart(D);
    return D;
}

// FixedPrecision 0 packs the fewest digits; otherwise exactly that many (the caller checked they fit).
TBcd Pack(TBcdDecimal D, int FixedPrecision = 0) {
    if (D.Scale > 63) {
        RoundToPlaces(D, 63, false);
    }
    StripLeadingZeros(D);
    // Loops because rounding can add a digit again: 65 nines with Scale 10 lose one place, carry
    // into a 1 followed by 64 zeros, and need a second pass that leaves Scale 8.
    while (static_cast<int>(D.Digits.size()) > MaxFMTBcdFractionSize) {
        const int Excess = static_cast<int>(D.Digits.size()) - MaxFMTBcdFractionSize;
        if (Excess > D.Scale) {
            RaiseOverflow();
        }
        RoundToPlaces(D, D.Scale - Excess, false);
        StripLeadingZeros(D);
    }
    // The packed form may leave the integer part empty (0.05 has two digits).
    if (D.Scale > 0 && static_cast<int>(D.Digits.size()) > D.Scale && D.Digits.front() == 0) {
        D.Digits.erase(D.Digits.begin());
    }
    // Leading zeros fill up to the requested precision: 1.50 with FixedPrecision 5 is stored as 0
    // 0 1 5 0. Unpack accepts them as ordinary digits.
    if (FixedPrecision > static_cast<int>(D.Digits.size())) {
        D.Digits.insert(D.Digits.begin(), FixedPrecision - D.Digits.size(), 0);
    }
    TBcd B;
    B.Precision = static_cast<Byte>(D.Digits.size());
    // The top bit holds the sign and the low bits hold the scale. The sign is dropped for zero, so
    // no negative zero is ever packed here.
    B.SignSpecialPlaces = static_cast<Byte>(D.Scale | (D.Negative && !IsZero(D) ? 0x80 : 0));
    for (std::size_t I = 0; I < D.Digits.size(); ++I) {
        // Each nibble is merged with OR, which relies on Fraction being all zero in a new TBcd.
        B.Fraction[I / 2] |= static_cast<Byte>((I % 2) == 0 ? D.Digits[I] << 4 : D.Digits[I]);
    }
    return B;
}

// Both with the larger scale and the same digit count.
void Align(TBcdDecimal& A, TBcdDecimal& B) {
    const int Scale = std::max(A.Scale, B.Scale);
    A.Digits.insert(A.Digits.end(), Scale - A.Scale, 0);
    B.Digits.insert(B.Digits.end(), Scale - B.Scale, 0);
    A.Scale = B.Scale = Scale;
    const std::size_t Size = std::max(A.Digits.size(), B.Digits.size());
    A.Digits.insert(A.Digits.begin(), Size - A.Digits.size(), 0);
    B.Digits.insert(B.Digits.begin(), Size - B.Digits.size(), 0);
}

// Digit order equals numeric order only when both strings have the same length, so callers align
// first.
int CompareMagnitudes(const std::vector<Byte>& A, const std::vector<Byte>& B) {
    const auto R = std::lexicographical_compare_three_way(A.begin(), A.end(), B.begin(), B.end());
    return R < 0 ? -1 : (R > 0 ? 1 : 0);
}

// Aligned magnitudes; for subtraction A >= B.
std::vector<Byte> AddMagnitudes(const std::vector<Byte>& A, const std::vector<Byte>& B, bool Subtract) {
    std::vector<Byte> R(A.size());
    int Carry = 0;
    for (std::size_t I = A.size(); I-- > 0;) {
        int X = Subtract ? A[I] - B[I] - Carry : A[I] + B[I] + Carry;
        Carry = 0;
        if (X < 0) {
            X += 10;
            Carry = 1;
        } else if (X > 9) {
            X -= 10;
            Carry = 1;
        }
        R[I] = static_cast<Byte>(X);
    }
    if (Carry != 0) {
        R.insert(R.begin(), 1);
    }
    return R;
}

// Turns subtraction into addition of the negated B. Equal signs add; otherwise the smaller
// magnitude is taken from the larger, whose sign wins: 1.5 - 2.25 becomes 225 - 150 = 075 with
// Scale 2 and a minus, -0.75.
TBcdDecimal AddDecimals(TBcdDecimal A, TBcdDecimal B, bool Subtract) {
    if (Subtract) {
        B.Negative = !B.Negative;
    }
    Align(A, B);
    TBcdDecimal R;
    R.Scale = A.Scale;
    if (A.Negative == B.Negative) {
        R.Digits = AddMagnitudes(A.Digits, B.Digits, false);
        R.Negative = A.Negative;
        return R;
    }
    const bool ABigger = CompareMagnitudes(A.Digits, B.Digits) >= 0;
    R.Digits = ABigger ? AddMagnitudes(A.Digits, B.Digits, true) : AddMagnitudes(B.Digits, A.Digits, true);
    R.Negative = ABigger ? A.Negative : B.Negative;
    return R;
}

TBcdDecimal MultiplyDecimals(const TBcdDecimal& A, const TBcdDecimal& B) {
    // Column sums stay well inside an int, so carries wait for one pass after all products are
    // added. The first cell receives carries alone and may stay 0.
    std::vector<int> Acc(A.Digits.size() + B.Digits.size(), 0);
    for (std::size_t I = A.Digits.size(); I-- > 0;) {
        for (std::size_t J = B.Digits.size(); J-- > 0;) {
            Acc[I + J + 1] += A.Digits[I] * B.Digits[J];
        }
    }
    for (std::size_t K = Acc.size(); K-- > 1;) {
        Acc[K - 1] += Acc[K] / 10;
        Acc[K] %= 10;
    }
    TBcdDecimal R;
    R.Digits.assign(Acc.begin(), Acc.end());
    // Scales add up: 0.5 x 0.5 multiplies 05 by 05, giving 0025 with Scale 2, that is 0.25. The
    // result is exact; any rounding is left to Pack.
    R.Scale = A.Scale + B.Scale;
    R.Negative = A.Negative != B.Negative;
    PadIntegerPart(R);
    return R;
}

// Long division digit by digit; stops when exact or a digit past what 64 digits can hold.
TBcdDecimal DivideDecimals(TBcdDecimal A, TBcdDecimal B) {
    StripLeadingZeros(B);
    // Without the extra zeros the quotient's scale, A.Scale - B.Scale + Fraction, could turn out
    // negative.
    if (B.Scale > A.Scale) {
        A.Digits.insert(A.Digits.end(), B.Scale - A.Scale, 0);
        A.Scale = B.Scale;
    }
    std::vector<Byte> Divisor = B.Digits;
    while (Divisor.size() > 1 && Divisor.front() == 0) {
        Divisor.erase(Divisor.begin());
    }
    TBcdDecimal Q;
    Q.Digits.clear();
    Q.Negative = A.Negative != B.Negative;
    std::vector<Byte> Rem;
    int Fraction = 0;
    std::size_t Next = 0;
    int Significant = 0;
    while (true) {
        const bool MoreDividend = Next < A.Digits.size();
        const bool RemZero = std::all_of(Rem.begin(), Rem.end(), [](Byte X) { return X == 0; });
        // Dividend digits must all be consumed before stopping, or the quotient would lose integer
        // places. After that, Significant bounds endless quotients such as 1 / 3, and Fraction
        // bounds very small ones whose leading zeros do not count as significant.
        if (!MoreDividend && (RemZero || Significant > MaxFMTBcdFractionSize || Fraction > 64)) {
            break;
        }
        Rem.push_back(MoreDividend ? A.Digits[Next++] : 0);
        Fraction += MoreDividend ? 0 : 1;
        // Rem is kept free of leading zeros, so the loop below can take a longer Rem as the larger
        // number without comparing digits.
        while (Rem.size() > 1 && Rem.front() == 0) {
            Rem.erase(Rem.begin());
        }
        Byte Digit = 0;
        while (Rem.size() > Divisor.size() || (Rem.size() == Divisor.size() && CompareMagnitudes(Rem, Divisor) >= 0)) {
            // AddMagnitudes needs equal lengths, so the divisor is padded to the length of the
            // remainder, which can be one digit longer.
            std::vector<Byte> Padded = Divisor;
            Padded.insert(Padded.begin(), Rem.size() - Divisor.size(), 0);
            Rem = AddMagnitudes(Rem, Padded, true);
            while (Rem.size() > 1 && Rem.front() == 0) {
                Rem.erase(Rem.begin());
            }
            ++Digit;
        }
        Q.Digits.push_back(Digit);
        if (Digit != 0 || Significant > 0) {
            ++Significant;
        }
    }
    Q.Scale = A.Scale - B.Scale + Fraction;
    PadIntegerPart(Q);
    return Q;
}

// Blanks, sign, digits, Separator and digits, and with AllowExponent an "e" exponent.
bool ParseDecimal(const String& Text, Char Separator, bool AllowExponent, TBcdDecimal& Result) {
    const String S = Trim(Text);
    std::size_t I = 0;
    TBcdDecimal D;
    D.Digits.clear();
    if (I < S.size() && (S[I] == u'+' || S[I] == u'-')) {
        D.Negative = S[I++] == u'-';
    }
    bool AnyDigit = false;
    bool InFraction = false;
    for (; I < S.size(); ++I) {
        if (S[I] >= u'0' && S[I] <= u'9') {
            D.Digits.push_back(static_cast<Byte>(S[I] - u'0'));
            D.Scale += InFraction ? 1 : 0;
            AnyDigit = true;
        } else if (S[I] == Separator && !InFraction) {
            InFraction = true;
        } else {
            break;
        }
    }
    int Exponent = 0;
    if (AnyDigit && AllowExponent && I < S.size() && (S[I] == u'e' || S[I] == u'E')) {
        Integer E = 0;
        // The limit on the exponent also bounds how many zeros are added below.
        if (!TryStrToInt(S.substr(I + 1), E) || E < -1000 || E > 1000) {
            return false;
        }
        Exponent = E;
        I = S.size();
    }
    if (!AnyDigit || I != S.size()) {
        return false;
    }
    // A positive exponent first uses up fraction places, then appends zeros: 1.5e3 drops Scale
    // from 1 to 0 and adds two zeros, giving 1500. A negative one only raises Scale: 1.5e-3 gets
    // Scale 4 and is padded to 0.0015.
    if (Exponent > 0) {
        const int Shift = std::min(Exponent, D.Scale);
        D.Scale -= Shift;
        D.Digits.insert(D.Digits.end(), Exponent - Shift, 0);
    } else {
        D.Scale -= Exponent;
    }
    PadIntegerPart(D);
    Result = D;
    return true;
}

String AsciiToString(const char* Begin, const char* End) {
    return String(Begin, End);
}

// Goes through decimal text, so the value is rounded to SignificantDigits and not expanded to its
// full binary digits. NaN and the infinities have no BCD form and raise.
TBcdDecimal DoubleToDecimal(double Value, int SignificantDigits) {
    if (std::isnan(Value)) {
        RaiseInvalidText(u"NAN");
    }
    if (std::isinf(Value)) {
        RaiseOverflow();
    }
    char Buffer[64];
    const auto R = std::to_chars(Buffer, Buffer + sizeof(Buffer), Value, std::chars_format::general, SignificantDigits);
    TBcdDecimal D;
    // std::to_chars writes a point whatever the locale, so the separator is fixed here and not
    // taken from FormatSettings. Large and small values come with an exponent, hence
    // AllowExponent.
    ParseDecimal(AsciiToString(Buffer, R.ptr), u'.', true, D);
    return D;
}

// Rounds half to even first, so 2.5 gives 2 and 3.5 gives 4. False means the rounded value is
// outside the Int64 range, and Result is then unchanged.
bool TryDecimalToInt64(TBcdDecimal D, Int64& Result) {
    RoundToPlaces(D, 0, true);
    UInt64 Magnitude = 0;
    for (Byte Digit : D.Digits) {
        if (__builtin_mul_overflow(Magnitude, UInt64{10}, &Magnitude) ||
            __builtin_add_overflow(Magnitude, UInt64{Digit}, &Magnitude)) {
            return false;
        }
    }
    // The negative side reaches one further, to 2^63, so the smallest Int64 converts too. The
    // negation below is done unsigned because that magnitude has no positive Int64.
    const UInt64 Limit = D.Negative ? UInt64{1} << 63 : (UInt64{1} << 63) - 1;
    if (Magnitude > Limit) {
        return false;
    }
    Result = D.Negative ? static_cast<Int64>(0 - Magnitude) : static_cast<Int64>(Magnitude);
    return true;
}

TBcdDecimal UInt64ToDecimal(UInt64 Magnitude, bool Negative, int Scale) {
    TBcdDecimal D;
    D.Digits.clear();
    // The loop body runs at least once, so zero still yields a digit.
    do {
        D.Digits.insert(D.Digits.begin(), static_cast<Byte>(Magnitude % 10));
        Magnitude /= 10;
    } while (Magnitude != 0);
    D.Negative = Negative;
    D.Scale = Scale;
    PadIntegerPart(D);
    return D;
}

// Negates in unsigned arithmetic, because -Value would overflow for the smallest Int64.
UInt64 Magnitude(Int64 Value) {
    return Value < 0 ? 0 - static_cast<UInt64>(Value) : static_cast<UInt64>(Value);
}

// The cast is unchecked: V must already hold a T. The reference points into the variant's data, so
// it must not outlive it.
template <class T> const T& Payload(const Variant& V) {
    return *static_cast<const T*>(V.CustomData());
}

bool IsIntegerType(TVarType T) {
    return T == varSmallint || T == varInteger || T == varShortInt || T == varByte || T == varWord ||
           T == varLongWord || T == varInt64 || T == varUInt64;
}

bool IsTextType(TVarType T) {
    return T == varOleStr || T == varUString || T == varString;
}

class TFMTBcdVariantType final : public TCustomVariantType {
public:
    String Name() const override { return u"FMTBcdVariantType"; }

    // Converts by source type, from exact routes to the one through a double. Other custom types
    // are asked for a double, as no direct route to BCD is known for them.
    Variant Cast(const Variant& Source) const override {
        const TVarType T = Source.VarType();
        if (IsTextType(T)) {
            return VarFMTBcdCreate(TextToBcd(Source));
        }
        if (Source.IsEmpty()) {
            return VarFMTBcdCreate(TBcd());
        }
        // Tested before the general integer case, which also matches varUInt64 but reads through
        // Int64 and could not hold values above 2^63 - 1.
        if (T == varUInt64) {
            return VarFMTBcdCreate(Pack(UInt64ToDecimal(Source.AsUInt64(), false, 0)));
        }
        if (IsIntegerType(T) || T == varBoolean) {
            return VarFMTBcdCreate(IntegerToBcd(Source.AsInt64()));
        }
        if (T == varCurrency) {
            return VarFMTBcdCreate(CurrToBcd(Source.AsCurrency()));
        }
        if (T == varSingle) {
            // A single carries about seven digits; with 15, a single 0.1 would come out as
            // 0.100000001490116.
            return VarFMTBcdCreate(Pack(DoubleToDecimal(Source.AsDouble(), 7)));
        }
        if (T == varDouble || T == varDate || FindCustomVariantType(T) != nullptr) {
            return VarFMTBcdCreate(DoubleToBcd(VarAsType(Source, varDouble).AsDouble()));
        }
        RaiseBcdCastError(T, VarType());
    }

    // Source must hold a TBcd. Integers are first rounded half to even to an Int64, and VarAsType
    // then brings that to the requested integer type.
    Variant CastTo(const Variant& Source, TVarType AVarType) const override {
        const TBcd& Value = Payload<TBcd>(Source);
        if (IsTextType(AVarType)) {
            return VarAsType(Variant(BcdToStr(Value)), AVarType);
        }
        if (IsIntegerType(AVarType)) {
            Int64 X = 0;
            if (!TryDecimalToInt64(Unpack(Value), X)) {
                RaiseConvertOverflow(Source.VarType(), AVarType);
            }
            return VarAsType(Variant(X), AVarType);
        }
        if (AVarType == varCurrency) {
            Currency C;
            if (!BcdToCurr(Value, C)) {
                RaiseConvertOverflow(Source.VarType(), AVarType);
            }
            return Variant(C);
        }
        if (AVarType == varBoolean) {
            return Variant(!IsZero(Unpack(Value)));
        }
        if (AVarType == varSingle || AVarType == varDouble || AVarType == varDate ||
            FindCustomVariantType(AVarType) != nullptr) {
            return VarAsType(Variant(BcdToDouble(Value)), AVarType);
        }
        RaiseBcdCastError(Source.VarType(), AVarType);
    }

    // Unlike BinaryOp it converts nothing, so both operands must already be BCD variants.
    int Compare(const Variant& Left, const Variant& Right) const override {
        return BcdCompare(Payload<TBcd>(Left), Payload<TBcd>(Right));
    }

    // Either operand may be of another type; ToBcd casts it, so mixed arithmetic is done in BCD.
    // Operators other than these four are left to the base class.
    Variant BinaryOp(const Variant& Left, const Variant& Right, TVarOp Op) const override {
        const TBcd A = ToBcd(Left);
        const TBcd B = ToBcd(Right);
        switch (Op) {
        case TVarOp::Add:
            return VarFMTBcdCreate(BcdAdd(A, B));
        case TVarOp::Subtract:
            return VarFMTBcdCreate(BcdSubtract(A, B));
        case TVarOp::Multiply:
            return VarFMTBcdCreate(BcdMultiply(A, B));
        case TVarOp::Divide:
            return VarFMTBcdCreate(BcdDivide(A, B));
        default:
            return TCustomVariantType::BinaryOp(Left, Right, Op);
        }
    }

    Variant UnaryOp(const Variant& Operand, TVarOp Op) const override {
        if (Op != TVarOp::Negate) {
            return TCustomVariantType::UnaryOp(Operand, Op);
        }
        TBcdDecimal D = Unpack(Payload<TBcd>(Operand));
        // Flipping the sign of a zero does no harm, as Pack drops it.
        D.Negative = !D.Negative;
        return VarFMTBcdCreate(Pack(D));
    }

    bool IsNumeric() const override { return true; }

private:
    // Returns a copy because the variant made for the payload is a temporary that ends with this
    // statement.
    TBcd ToBcd(const Variant& V) const { return Payload<TBcd>(V.VarType() == VarType() ? V : Cast(V)); }

    // A text with an exponent is shifted exactly: through a double it would keep 15 digits. One
    // whose number needs more than the 64 digits and 63 places of a BCD number is refused.
    TBcd TextToBcd(const Variant& Source) const {
        const String S = Source.AsString();
        TBcd B;
        if (TryStrToBcd(S, B)) {
            return B;
        }
        const size_t ExponentAt = S.find_first_of(u"eE");
        if (ExponentAt != String::npos) {
            if (TryShiftedToBcd(S.substr(0, ExponentAt), S.substr(ExponentAt + 1), B)) {
                return B;
            }
            RaiseBcdCastError(Source.VarType(), VarType());
        }
        double D = 0;
        if (TryStrToFloat(S, D)) {
            return DoubleToBcd(D);
        }
        RaiseBcdCastError(Source.VarType(), VarType());
    }

    // Mantissa times ten to Exponent (a sign and at most four digits), when it fits a BCD number.
    static bool TryShiftedToBcd(const String& Mantissa, const String& Exponent, TBcd& Result) {
        TBcd Read;
        // Gives 1 only for exactly one leading sign. For "--5" it gives 0, and the digit check
        // below then refuses the text.
        const size_t SignLength = Exponent.find_first_not_of(u"+-") == 1 ? 1 : 0;
        if (!TryStrToBcd(Mantissa, Read) || Exponent.size() <= SignLength || Exponent.size() - SignLength > 4 ||
            Exponent.find_first_not_of(u"0123456789", SignLength) != String::npos) {
            return false;
        }
        int Shift = 0;
        for (size_t I = SignLength; I < Exponent.size(); ++I) {
            Shift = Shift * 10 + (Exponent[I] - u'0');
        }
        Shift = Exponent[0] == u'-' ? -Shift : Shift;
        TBcdDecimal D = Unpack(Read);
        long long Scale = static_cast<long long>(D.Scale) - Shift;
        // Appending a zero multiplies the digits by ten and raises Scale by one: "1.5" with
        // exponent 3 starts at Scale -2 and ends as 1500 with Scale 0. The length test ends the
        // loop early for huge exponents, leaving Scale negative so that the value is refused.
        for (; Scale < 0 && D.Digits.size() <= MaxFMTBcdFractionSize; ++Scale) {
            D.Digits.push_back(0);
        }
        for (; Scale > 0 && D.Digits.back() == 0; --Scale) {
            D.Digits.pop_back();
        }
        // Pack would silently round a surplus place, so the check comes before it: 1.5E-63 needs
        // 64 places and is refused.
        if (Scale < 0 || Scale > 63) {
            return false;
        }
        if (static_cast<long long>(D.Digits.size()) <= Scale) {
            D.Digits.insert(D.Digits.begin(), static_cast<size_t>(Scale + 1) - D.Digits.size(), Byte{0});
        }
        D.Scale = static_cast<int>(Scale);
        StripLeadingZeros(D);
        if (D.Digits.size() > MaxFMTBcdFractionSize) {
            return false;
        }
        Result = Pack(D);
        return true;
    }
};

} // namespace

// The single instance is created on first use, so it does not depend on the initialization order
// of other files.
TCustomVariantType& FMTBcdVariantType() {
    static TFMTBcdVariantType Instance;
    return Instance;
}

// Trailing fraction zeros are dropped, so 1.50 prints as 1.5 and 2.00 as 2 with no separator. The
// separator is the process-wide one, which TryStrToBcd also reads.
String BcdToStr(const TBcd& Value) {
    TBcdDecimal D = Unpack(Value);
    StripLeadingZeros(D);
    while (D.Scale > 0 && D.Digits.back() == 0) {
        D.Digits.pop_back();
        --D.Scale;
    }
    String R = D.Negative && !IsZero(D) ? u"-" : u"";
    const std::size_t IntegerCount = D.Digits.size() - D.Scale;
    for (std::size_t I = 0; I < D.Digits.size(); ++I) {
        if (I == IntegerCount) {
            R += FormatSettings().DecimalSeparator;
        }
        R += static_cast<Char>(u'0' + D.Digits[I]);
    }
    return R;
}

bool TryStrToBcd(const String& Text, TBcd& Value) {
    TBcdDecimal D;
    if (!ParseDecimal(Text, FormatSettings().DecimalSeparator, false, D)) {
        return false;
    }
    StripLeadingZeros(D);
    // An integer part that is too long gives false here, where StrToBcd lets Pack raise. Surplus
    // fraction digits are rounded by Pack in both.
    if (IntegerDigits(D) > MaxFMTBcdFractionSize) {
        return false;
    }
    Value = Pack(D);
    return true;
}

TBcd StrToBcd(const String& Text) {
    TBcdDecimal D;
    if (!ParseDecimal(Text, FormatSettings().DecimalSeparator, false, D)) {
        RaiseInvalidText(Text);
    }
    return Pack(D);
}

// Writes the number with a point and lets std::from_chars find the nearest double, which avoids
// the error that repeated multiplying by ten would build up.
double BcdToDouble(const TBcd& Value) {
    const TBcdDecimal D = Unpack(Value);
    std::string Text = D.Negative ? "-" : "";
    for (std::size_t I = 0; I < D.Digits.size(); ++I) {
        if (I == D.Digits.size() - D.Scale) {
            Text += '.';
        }
        Text += static_cast<char>('0' + D.Digits[I]);
    }
    double R = 0;
    std::from_chars(Text.data(), Text.data() + Text.size(), R);
    return R;
}

// Fifteen digits hide binary noise: 0.1 + 0.2 becomes exactly 0.3 and not 0.30000000000000004.
TBcd DoubleToBcd(double Value) {
    return Pack(DoubleToDecimal(Value, 15));
}

TBcd IntegerToBcd(Int64 Value) {
    return Pack(UInt64ToDecimal(Magnitude(Value), Value < 0, 0));
}

Int64 BcdToInt64(const TBcd& Value) {
    Int64 R = 0;
    if (!TryDecimalToInt64(Unpack(Value), R)) {
        RaiseOverflow();
    }
    return R;
}

// Uses the scaled integer with four places, so nothing is rounded: 1.5 has Scaled 15000 and
// becomes 1.5000.
TBcd CurrToBcd(Currency Value) {
    return Pack(UInt64ToDecimal(Magnitude(Value.Scaled), Value.Scaled < 0, 4));
}

bool BcdToCurr(const TBcd& Value, Currency& Result) {
    TBcdDecimal D = Unpack(Value);
    RoundToPlaces(D, 4, true);
    // After rounding to four places, clearing Scale reads the digits as the scaled integer:
    // 1.00015 rounds to 1.0002 and gives 10002. The Int64 range check then doubles as the currency
    // range check.
    D.Scale = 0;
    Int64 Scaled = 0;
    if (!TryDecimalToInt64(D, Scaled)) {
        return false;
    }
    Result = Currency::FromScaled(Scaled);
    return true;
}

// The sign decides first, with a negative zero counted as zero. Alignment makes 1.5 equal to 1.50,
// and for two negatives the order of the magnitudes is reversed.
int BcdCompare(const TBcd& A, const TBcd& B) {
    TBcdDecimal X = Unpack(A);
    TBcdDecimal Y = Unpack(B);
    const bool NX = X.Negative && !IsZero(X);
    const bool NY = Y.Negative && !IsZero(Y);
    if (NX != NY) {
        return NX ? -1 : 1;
    }
    Align(X, Y);
    const int R = CompareMagnitudes(X.Digits, Y.Digits);
    return NX ? -R : R;
}

TBcd BcdAdd(const TBcd& A, const TBcd& B) {
    return Pack(AddDecimals(Unpack(A), Unpack(B), false));
}

TBcd BcdSubtract(const TBcd& A, const TBcd& B) {
    return Pack(AddDecimals(Unpack(A), Unpack(B), true));
}

// The product can have up to twice the places of its factors; Pack rounds it half away from zero
// to what fits.
TBcd BcdMultiply(const TBcd& A, const TBcd& B) {
    return Pack(MultiplyDecimals(Unpack(A), Unpack(B)));
}

TBcd BcdDivide(const TBcd& A, const TBcd& B) {
    const TBcdDecimal Divisor = Unpack(B);
    if (IsZero(Divisor)) {
        throw EZeroDivide(u"Division by zero");
    }
    return Pack(DivideDecimals(Unpack(A), Divisor));
}

// Computed from the digits and not from the stored Precision, so leading zeros from a
// fixed-precision pack do not count: 0.05 gives 2 and 12.50 gives 4.
Word BcdPrecision(const TBcd& Value) {
    const TBcdDecimal D = Unpack(Value);
    return static_cast<Word>(IntegerDigits(D) + D.Scale);
}

Word BcdScale(const TBcd& Value) {
    return Value.Scale();
}

// Fits Value into Precision digits, Places of them after the point, padding with zeros to exactly
// that size. Returns false with Result unchanged when the arguments are out of range or the number
// does not fit.
bool NormalizeBcd(const TBcd& Value, TBcd& Result, Word Precision, Word Places) {
    if (Precision > MaxFMTBcdFractionSize || Places > Precision || Places > 63 || Precision == 0) {
        return false;
    }
    TBcdDecimal D = Unpack(Value);
    RoundToPlaces(D, Places, false);
    // Checked after rounding, which can add an integer digit: 9.995 with Precision 3 and Places 2
    // becomes 10.00, needs two integer digits and is refused.
    if (IntegerDigits(D) > Precision - Places) {
        return false;
    }
    Result = Pack(D, Precision);
    return true;
}

TVarType VarFMTBcd() {
    FindCustomVariantType(varFirstCustom);
    return FMTBcdVariantType().VarType();
}

// The variant gets its own copy of the number, held by a shared pointer, so the caller's TBcd may
// change or go away.
Variant VarFMTBcdCreate(const TBcd& Value) {
    return Variant::FromCustom(VarFMTBcd(), std::make_shared<TBcd>(Value));
}

Variant VarFMTBcdCreate(const String& Value, Word Precision, Word Scale) {
    TBcd Normalized;
    // A Precision or Scale outside NormalizeBcd's range raises the same overflow as a number that
    // is too large.
    if (!NormalizeBcd(StrToBcd(Value), Normalized, Precision, Scale)) {
        RaiseOverflow();
    }
    return VarFMTBcdCreate(Normalized);
}

Variant VarFMTBcdCreate(double Value, Word Precision, Word Scale) {
    TBcd Normalized;
    if (!NormalizeBcd(DoubleToBcd(Value), Normalized, Precision, Scale)) {
        RaiseOverflow();
    }
    return VarFMTBcdCreate(Normalized);
}

bool VarIsFMTBcd(const Variant& V) {
    return V.VarType() == VarFMTBcd();
}

// Converts other types through VarAsType and returns a copy, since the converted variant does not
// outlive the statement.
TBcd VarToBcd(const Variant& V) {
    return Payload<TBcd>(VarIsFMTBcd(V) ? V : VarAsType(V, VarFMTBcd()));
}

} // namespace kx
