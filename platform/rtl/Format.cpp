// Format.cpp: the platform's Format.
// Numbers are rendered by FloatUtils (FloatToStrF/CurrToStrF), the one number formatter of the
// library, so "%.2f" and FloatToStrF(ffFixed, .., 2) can never disagree; this file only maps the
// type letters and precisions onto its formats and pads the text to the width. Type letters are
// case-insensitive and hexadecimal digits are always upper case, as on the platform.
#include "platform/rtl/SysUtils.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FloatUtils.h"
#include "platform/rtl/FormatSettings.h"

#include <cstdint>
#include <cstdlib>

namespace kx {

namespace {

// The platform's Format asks its number formatter for this many significant digits when a double
// goes to %f, %n or %m; the formatter clamps it to what a double holds.
constexpr int FixedPrecision = 18;
constexpr int DefaultPrecision = 15;
constexpr int DefaultDecimals = 2;
// %e always shows at least three exponent digits; %g none beyond those needed, as FloatToStr.
constexpr int ScientificExponentDigits = 3;

// Reads one format specifier after another and renders its argument.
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

// For %f, %n and %m the precision counts decimals; for %e and %g significant digits.
String TFormatter::RenderFloat(const TSpec& Spec, const TVarRec& Arg) {
    const TVarRec::TKind Kind = Arg.Kind();
    if (Kind != TVarRec::TKind::Currency && Kind != TVarRec::TKind::Extended) {
        Fail();
    }
    TFloatFormat FloatFormat = TFloatFormat::ffFixed;
    int Precision = FixedPrecision;
    int Digits = Spec.Precision < 0 ? DefaultDecimals : Spec.Precision;
    switch (Spec.Type) {
    case u'e':
    case u'g':
        FloatFormat = Spec.Type == u'e' ? TFloatFormat::ffExponent : TFloatFormat::ffGeneral;
        Precision = Spec.Precision < 0 ? DefaultPrecision : Spec.Precision;
        Digits = Spec.Type == u'e' ? ScientificExponentDigits : 0;
        break;
    case u'n':
        FloatFormat = TFloatFormat::ffNumber;
        break;
    case u'm':
        FloatFormat = TFloatFormat::ffCurrency;
        Digits = Spec.Precision < 0 ? FSettings.CurrencyDecimals : Spec.Precision;
        break;
    default:
        break;
    }
    if (Kind == TVarRec::TKind::Currency) {
        const Currency Value = Currency::FromScaled(Arg.AsInt64());
        // The fixed kinds keep every digit a currency has.
        const bool Scientific = Spec.Type == u'e' || Spec.Type == u'g';
        return Scientific ? CurrToStrF(Value, FloatFormat, Precision, Digits, FSettings)
                          : CurrToStrF(Value, FloatFormat, Digits, FSettings);
    }
    return FloatToStrF(Arg.AsExtended(), FloatFormat, Precision, Digits, FSettings);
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
