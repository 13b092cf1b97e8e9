// Format.cpp: the platform's Format.
// Floating values are first turned into 18 significant decimal digits (the precision the platform's
// own float text works from) and then rounded half away from zero on those digits, so that
// "%.0f" of 2.5 is "3" and "%.2f" of 0.125 is "0.13" as users of the platform expect, unlike the
// C library's rounding of the binary value. Type letters are case-insensitive and hexadecimal
// digits are always upper case, as on the platform.
#include "platform/rtl/SysUtils.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace kx {

namespace {

constexpr int MaxFloatDigits = 18;
constexpr int FormatExponentDigits = 3;

// A finite value as 0.Digits x 10^Exponent; Digits has no leading or trailing zeros and is empty
// for zero.
struct TDecimal {
    bool Negative = false;
    std::string Digits;
    int Exponent = 0;

    bool IsZero() const { return Digits.empty(); }
    char DigitAt(int Index) const {
        return Index >= 0 && Index < static_cast<int>(Digits.size()) ? Digits[static_cast<size_t>(Index)] : '0';
    }
};

void StripTrailingZeros(TDecimal& D) {
    while (!D.Digits.empty() && D.Digits.back() == '0') {
        D.Digits.pop_back();
    }
}

TDecimal DoubleToDecimal(double Value) {
    TDecimal D;
    D.Negative = std::signbit(Value);
    char Buffer[48];
    std::snprintf(Buffer, sizeof Buffer, "%.*e", MaxFloatDigits - 1, std::fabs(Value));
    // Buffer holds "d.ddd...e+XX".
    const char* E = std::strchr(Buffer, 'e');
    const char* FirstDecimal = Buffer + 2;
    D.Digits.assign(1, Buffer[0]);
    D.Digits.append(FirstDecimal, E);
    D.Exponent = std::atoi(E + 1) + 1;
    StripTrailingZeros(D);
    return D;
}

// Currency is exact in decimal, so it skips the binary detour.
TDecimal CurrencyToDecimal(Int64 Scaled) {
    TDecimal D;
    D.Negative = Scaled < 0;
    const UInt64 Magnitude = D.Negative ? UInt64(0) - static_cast<UInt64>(Scaled) : static_cast<UInt64>(Scaled);
    D.Digits = std::to_string(Magnitude);
    D.Exponent = static_cast<int>(D.Digits.size()) - 4;
    if (Magnitude == 0) {
        D.Digits.clear();
    }
    StripTrailingZeros(D);
    return D;
}

// Keeps Count significant digits, rounding half away from zero; a carry out of the first digit
// raises the exponent (9.96 to two digits is 10).
void RoundDigits(TDecimal& D, int Count) {
    if (Count < 0) {
        D.Digits.clear();
        return;
    }
    if (Count >= static_cast<int>(D.Digits.size())) {
        return;
    }
    const bool Up = D.Digits[static_cast<size_t>(Count)] >= '5';
    D.Digits.resize(static_cast<size_t>(Count));
    if (Up) {
        int I = Count - 1;
        while (I >= 0 && D.Digits[static_cast<size_t>(I)] == '9') {
            D.Digits[static_cast<size_t>(I--)] = '0';
        }
        if (I >= 0) {
            ++D.Digits[static_cast<size_t>(I)];
        } else {
            D.Digits.insert(D.Digits.begin(), '1');
            ++D.Exponent;
        }
    }
    StripTrailingZeros(D);
}

void AppendAscii(String& Out, const std::string& Text) {
    Out.append(Text.begin(), Text.end());
}

// The digits of a rounded value in fixed notation, without sign; Thousands 0 means no grouping.
String FixedDigits(const TDecimal& D, int Decimals, Char DecimalSeparator, Char Thousands) {
    String Result;
    const int IntDigits = std::max(D.Exponent, 1);
    for (int I = 0; I < IntDigits; ++I) {
        if (I > 0 && Thousands != 0 && (IntDigits - I) % 3 == 0) {
            Result += Thousands;
        }
        Result += static_cast<Char>(D.Exponent > 0 ? D.DigitAt(I) : '0');
    }
    if (Decimals > 0) {
        Result += DecimalSeparator;
        for (int J = 0; J < Decimals; ++J) {
            Result += static_cast<Char>(D.DigitAt(D.Exponent + J));
        }
    }
    return Result;
}

String ExponentText(int Exponent, bool PlusSign, int MinDigits) {
    String Result(1, u'E');
    if (Exponent < 0) {
        Result += u'-';
    } else if (PlusSign) {
        Result += u'+';
    }
    std::string Digits = std::to_string(std::abs(Exponent));
    if (static_cast<int>(Digits.size()) < MinDigits) {
        Digits.insert(0, static_cast<size_t>(MinDigits) - Digits.size(), '0');
    }
    AppendAscii(Result, Digits);
    return Result;
}

// Signs are dropped from values that round to zero, so "-0.00" never shows.
String WithSign(const TDecimal& D, const String& Body) {
    return D.Negative && !D.IsZero() ? u"-" + Body : Body;
}

String FixedText(TDecimal D, int Decimals, Char DecimalSeparator, Char Thousands) {
    RoundDigits(D, D.Exponent + Decimals);
    return WithSign(D, FixedDigits(D, Decimals, DecimalSeparator, Thousands));
}

// Precision significant digits, one before the separator, and an exponent with a sign.
String ScientificText(TDecimal D, int Precision, Char DecimalSeparator) {
    RoundDigits(D, Precision);
    String Body(1, static_cast<Char>(D.DigitAt(0)));
    if (Precision > 1) {
        Body += DecimalSeparator;
        for (int I = 1; I < Precision; ++I) {
            Body += static_cast<Char>(D.DigitAt(I));
        }
    }
    return WithSign(D, Body + ExponentText(D.IsZero() ? 0 : D.Exponent - 1, true, FormatExponentDigits));
}

// The shorter of fixed and scientific notation without trailing zeros; scientific when the integer
// part needs more than Precision digits or the value is below 0.0001. Its exponent carries a sign
// only when negative.
String GeneralText(TDecimal D, int Precision, Char DecimalSeparator) {
    RoundDigits(D, Precision);
    if (D.IsZero()) {
        return u"0";
    }
    const int Count = static_cast<int>(D.Digits.size());
    if (D.Exponent > Precision || D.Exponent < -3) {
        String Body(1, static_cast<Char>(D.Digits[0]));
        if (Count > 1) {
            Body += DecimalSeparator;
            AppendAscii(Body, D.Digits.substr(1));
        }
        return WithSign(D, Body + ExponentText(D.Exponent - 1, false, FormatExponentDigits));
    }
    return WithSign(D, FixedDigits(D, std::max(Count - D.Exponent, 0), DecimalSeparator, 0));
}

// The platform's currency patterns: '$' stands for the currency string, '1' for the number.
constexpr const char* PositiveCurrencyPatterns[] = {"$1", "1$", "$ 1", "1 $"};
constexpr const char* NegativeCurrencyPatterns[] = {"($1)", "-$1",  "$-1",  "$1-",  "(1$)", "-1$",  "1-$",   "1$-",
                                                    "-1 $", "-$ 1", "1 $-", "$ 1-", "$ -1", "1- $", "($ 1)", "(1 $)"};

String CurrencyText(TDecimal D, int Decimals, const TFormatSettings& Settings) {
    RoundDigits(D, D.Exponent + Decimals);
    const String Number = FixedDigits(D, Decimals, Settings.DecimalSeparator, Settings.ThousandSeparator);
    const bool Negative = D.Negative && !D.IsZero();
    const char* Pattern = Negative ? NegativeCurrencyPatterns[Settings.NegCurrFormat % 16]
                                   : PositiveCurrencyPatterns[Settings.CurrencyFormat % 4];
    String Result;
    for (const char* P = Pattern; *P != 0; ++P) {
        if (*P == '$') {
            Result += Settings.CurrencyString;
        } else if (*P == '1') {
            Result += Number;
        } else {
            Result += static_cast<Char>(*P);
        }
    }
    return Result;
}

// Reads one format specification after another and renders its argument.
class TFormatter {
public:
    TFormatter(const String& Fmt, const TVarRec* Args, std::size_t Count, const TFormatSettings& Settings)
        : FFmt(Fmt), FArgs(Args), FCount(Count), FSettings(Settings) {}

    String Run();

private:
    struct TSpec {
        bool LeftAlign = false;
        int Width = 0;
        int Precision = -1; // -1 when not given
        Char Type = 0;      // lower case
    };

    [[noreturn]] void Fail() const;
    Char Peek() const { return FPos < FFmt.size() ? FFmt[FPos] : Char(0); }
    const TVarRec& NextArg();
    int ArgAsInteger();
    bool ReadNumber(int& Value);
    TSpec ReadSpec();
    String Render(const TSpec& Spec);
    String RenderInteger(const TSpec& Spec, const TVarRec& Arg);
    String RenderFloat(const TSpec& Spec, const TVarRec& Arg);
    String RenderText(const TSpec& Spec, const TVarRec& Arg);

    const String& FFmt;
    const TVarRec* FArgs;
    std::size_t FCount;
    const TFormatSettings& FSettings;
    std::size_t FPos = 0;
    std::size_t FArgIndex = 0;
};

void TFormatter::Fail() const {
    throw EConvertError(u"Format '" + FFmt + u"' invalid or incompatible with argument");
}

const TVarRec& TFormatter::NextArg() {
    if (FArgIndex >= FCount) {
        Fail();
    }
    return FArgs[FArgIndex++];
}

int TFormatter::ArgAsInteger() {
    const TVarRec& Arg = NextArg();
    if (Arg.Kind() != TVarRec::TKind::Integer) {
        Fail();
    }
    return static_cast<int>(Arg.AsInt64());
}

// Digits or '*' (the next argument); false when neither is there.
bool TFormatter::ReadNumber(int& Value) {
    if (Peek() == u'*') {
        ++FPos;
        Value = ArgAsInteger();
        return true;
    }
    if (Peek() < u'0' || Peek() > u'9') {
        return false;
    }
    Value = 0;
    while (Peek() >= u'0' && Peek() <= u'9') {
        if (Value > 99999999) {
            Fail();
        }
        Value = Value * 10 + (Peek() - u'0');
        ++FPos;
    }
    return true;
}

TFormatter::TSpec TFormatter::ReadSpec() {
    TSpec Spec;
    int Number = 0;
    bool HaveNumber = ReadNumber(Number);
    if (HaveNumber && Peek() == u':') {
        if (Number < 0) {
            Fail();
        }
        FArgIndex = static_cast<std::size_t>(Number);
        ++FPos;
        HaveNumber = false;
    }
    if (!HaveNumber) {
        if (Peek() == u'-') {
            Spec.LeftAlign = true;
            ++FPos;
        }
        HaveNumber = ReadNumber(Number);
    }
    if (HaveNumber) {
        // A negative width from '*' aligns left, as in C.
        Spec.LeftAlign = Spec.LeftAlign || Number < 0;
        Spec.Width = std::abs(Number);
    }
    if (Peek() == u'.') {
        ++FPos;
        int Precision = 0;
        ReadNumber(Precision);
        Spec.Precision = Precision < 0 ? -1 : Precision;
    }
    const Char Type = Peek();
    if (Type == 0) {
        Fail();
    }
    ++FPos;
    Spec.Type = (Type >= u'A' && Type <= u'Z') ? Char(Type + (u'a' - u'A')) : Type;
    return Spec;
}

String TFormatter::Run() {
    String Result;
    while (FPos < FFmt.size()) {
        const Char Ch = FFmt[FPos++];
        if (Ch != u'%') {
            Result += Ch;
            continue;
        }
        if (Peek() == u'%') {
            Result += u'%';
            ++FPos;
            continue;
        }
        const TSpec Spec = ReadSpec();
        String Text = Render(Spec);
        if (static_cast<int>(Text.size()) < Spec.Width) {
            const String Padding(static_cast<std::size_t>(Spec.Width) - Text.size(), u' ');
            Text = Spec.LeftAlign ? Text + Padding : Padding + Text;
        }
        Result += Text;
    }
    return Result;
}

String TFormatter::Render(const TSpec& Spec) {
    switch (Spec.Type) {
    case u'd':
    case u'u':
    case u'x':
        return RenderInteger(Spec, NextArg());
    case u'e':
    case u'f':
    case u'g':
    case u'n':
    case u'm':
        return RenderFloat(Spec, NextArg());
    case u's':
    case u'c':
    case u'p':
        return RenderText(Spec, NextArg());
    default:
        Fail();
    }
}

String TFormatter::RenderInteger(const TSpec& Spec, const TVarRec& Arg) {
    const TVarRec::TKind Kind = Arg.Kind();
    if (Kind != TVarRec::TKind::Integer && Kind != TVarRec::TKind::Int64 && Kind != TVarRec::TKind::UInt64) {
        Fail();
    }
    // A negative Integer shows as its 32-bit pattern for %u and %x.
    const bool Is32 = Kind == TVarRec::TKind::Integer;
    const UInt64 Bits = Is32 ? static_cast<Cardinal>(Arg.AsInt64()) : Arg.AsUInt64();
    const bool Negative = Spec.Type == u'd' && Kind != TVarRec::TKind::UInt64 && Arg.AsInt64() < 0;
    String Digits;
    if (Spec.Type == u'x') {
        Digits = IntToHex(Bits, 1);
    } else if (Negative) {
        Digits = UIntToStr(UInt64(0) - static_cast<UInt64>(Arg.AsInt64()));
    } else {
        Digits =
            UIntToStr(Spec.Type == u'd' && Kind != TVarRec::TKind::UInt64 ? static_cast<UInt64>(Arg.AsInt64()) : Bits);
    }
    if (static_cast<int>(Digits.size()) < Spec.Precision) {
        Digits.insert(0, static_cast<std::size_t>(Spec.Precision) - Digits.size(), u'0');
    }
    return Negative ? u"-" + Digits : Digits;
}

String TFormatter::RenderFloat(const TSpec& Spec, const TVarRec& Arg) {
    TDecimal D;
    if (Arg.Kind() == TVarRec::TKind::Currency) {
        D = CurrencyToDecimal(Arg.AsInt64());
    } else if (Arg.Kind() == TVarRec::TKind::Extended) {
        const double Value = Arg.AsExtended();
        if (std::isnan(Value)) {
            return u"NAN";
        }
        if (std::isinf(Value)) {
            return Value < 0 ? u"-INF" : u"INF";
        }
        D = DoubleToDecimal(Value);
    } else {
        Fail();
    }
    const Char Separator = FSettings.DecimalSeparator;
    switch (Spec.Type) {
    case u'e':
        return ScientificText(D, std::clamp(Spec.Precision < 0 ? 15 : Spec.Precision, 1, MaxFloatDigits), Separator);
    case u'g':
        return GeneralText(D, std::clamp(Spec.Precision < 0 ? 15 : Spec.Precision, 1, MaxFloatDigits), Separator);
    case u'f':
        return FixedText(D, std::min(Spec.Precision < 0 ? 2 : Spec.Precision, MaxFloatDigits), Separator, 0);
    case u'n':
        return FixedText(D, std::min(Spec.Precision < 0 ? 2 : Spec.Precision, MaxFloatDigits), Separator,
                         FSettings.ThousandSeparator);
    default: {
        const int Decimals = Spec.Precision < 0 ? FSettings.CurrencyDecimals : Spec.Precision;
        return CurrencyText(D, std::min(Decimals, MaxFloatDigits), FSettings);
    }
    }
}

String TFormatter::RenderText(const TSpec& Spec, const TVarRec& Arg) {
    const TVarRec::TKind Kind = Arg.Kind();
    if (Spec.Type == u'p') {
        if (Kind != TVarRec::TKind::Pointer && Kind != TVarRec::TKind::PChar) {
            Fail();
        }
        return IntToHex(static_cast<UInt64>(reinterpret_cast<std::uintptr_t>(Arg.AsPointer())),
                        static_cast<int>(sizeof(void*) * 2));
    }
    if (Spec.Type == u'c') {
        if (Kind != TVarRec::TKind::Char && Kind != TVarRec::TKind::Integer) {
            Fail();
        }
        return String(1, static_cast<Char>(Arg.AsInt64()));
    }
    String Text;
    if (Kind == TVarRec::TKind::String || Kind == TVarRec::TKind::PChar) {
        Text = Arg.AsString();
    } else if (Kind == TVarRec::TKind::Char) {
        Text.assign(1, static_cast<Char>(Arg.AsInt64()));
    } else {
        Fail();
    }
    if (Spec.Precision >= 0 && static_cast<int>(Text.size()) > Spec.Precision) {
        Text.resize(static_cast<std::size_t>(Spec.Precision));
    }
    return Text;
}

} // namespace

String TVarRec::AsString() const {
    if (FKind == TKind::String) {
        return *FString;
    }
    if (FKind == TKind::PChar && FPChar != nullptr) {
        return String(FPChar);
    }
    return String();
}

String Format(const String& Fmt, std::initializer_list<TVarRec> Args) {
    return Format(Fmt, Args.begin(), Args.size(), FormatSettings());
}

String Format(const String& Fmt, std::initializer_list<TVarRec> Args, const TFormatSettings& Settings) {
    return Format(Fmt, Args.begin(), Args.size(), Settings);
}

String Format(const String& Fmt, const TVarRec* Args, std::size_t Count, const TFormatSettings& Settings) {
    return TFormatter(Fmt, Args, Count, Settings).Run();
}

} // namespace kx
