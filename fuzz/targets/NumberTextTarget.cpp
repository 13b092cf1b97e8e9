// NumberTextTarget.cpp: the reading of number texts from outside and the calculator's keys.
// The first byte picks the locale, the field kind, the decimal places and the limits; the rest is
// the text, one character a byte. Invariants: no crash; a number read from a text has only digits
// the text has, in their order, reads again as itself and through the field's conversion; a cleaned
// text holds only digits, one leading sign, exponent letters and separators; a value held within
// limits stays within them; the calculator shows, outside its error state, a finite number that its
// next key can read, of at most 15 significant digits with a sign, a decimal separator and an
// exponent.
#include "editors/CalculatorKx.h"
#include "editors/NumberTextKx.h"
#include "fuzz/FuzzSupport.h"
#include "platform/rtl/FloatUtils.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SysUtils.h"

#include <cmath>

namespace {

using namespace kx;
using kx::fuzz::Require;

bool NumberChar(Char C, const TFormatSettings& S) {
    return (C >= u'0' && C <= u'9') || C == u'+' || C == u'-' || C == u'E' || C == u'e' || C == S.DecimalSeparator;
}

// The display's limit: typed digits stop at 15, and a result is written with 15 significant digits
// (a leading "0" before the separator of a fraction is no significant digit).
bool DisplayFits(const String& Text, const TFormatSettings& S) {
    std::size_t I = !Text.empty() && Text[0] == u'-' ? 1 : 0;
    int Significant = 0;
    int Separators = 0;
    for (; I < Text.size() && Text[I] != u'E'; ++I) {
        const Char C = Text[I];
        if (C == S.DecimalSeparator) {
            ++Separators;
        } else if (C < u'0' || C > u'9') {
            return false;
        } else if (Significant > 0 || C != u'0') {
            ++Significant;
        }
    }
    if (Significant > 15 || Separators > 1) {
        return false;
    }
    if (I == Text.size()) {
        return true;
    }
    // The exponent of a long double has at most four digits.
    ++I;
    if (I < Text.size() && (Text[I] == u'-' || Text[I] == u'+')) {
        ++I;
    }
    const std::size_t Digits = Text.size() - I;
    if (Digits == 0 || Digits > 4) {
        return false;
    }
    for (; I < Text.size(); ++I) {
        if (Text[I] < u'0' || Text[I] > u'9') {
            return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    if (Size == 0) {
        return 0;
    }
    const std::uint8_t Mode = Data[0];
    TFormatSettings S;
    S.DecimalSeparator = (Mode & 1) ? u',' : u'.';
    S.ThousandSeparator = (Mode & 1) ? u' ' : u',';
    const Char Alt = (Mode & 2) ? u'.' : u',';
    String Text;
    for (std::size_t I = 1; I < Size; ++I) {
        Text += static_cast<Char>(Data[I]);
    }

    // A number read from a text adds no digit and changes no order (past a leading zero written
    // before a bare fraction), the field's own conversion reads it, and reading it again gives it.
    const auto Digits = [](const String& T) {
        String Result;
        for (const Char C : T) {
            if (C >= u'0' && C <= u'9') {
                Result += C;
            }
        }
        return Result;
    };
    const TNumberKindKx Kind = static_cast<TNumberKindKx>((Mode >> 2) % 4);
    const TNumberReadingKx Reading = ReadNumberText(Text, Kind, S, Alt);
    if (Reading.Read() && !Reading.Text.empty()) {
        const String Read = Digits(Reading.Text);
        const String Given = Digits(Text);
        std::size_t At = 0;
        for (std::size_t I = Read.find_first_not_of(u'0'); I < Read.size(); ++I) {
            At = Given.find(Read[I], At);
            Require(At != String::npos, "a number read from a text has a digit the text lacks");
            ++At;
        }
        const TNumberReadingKx Again = ReadNumberText(Reading.Text, Kind, S, S.DecimalSeparator);
        Require(Again.Read() && Again.Text == Reading.Text, "a number read from a text reads otherwise again");
        double AsDouble = 0;
        Currency AsCurrency;
        Int64 AsWhole = 0;
        const bool Whole = Kind == TNumberKindKx::Integer || Kind == TNumberKindKx::Largeint;
        Require(Whole                             ? TryStrToInt64(Reading.Text, AsWhole)
                : Kind == TNumberKindKx::Currency ? TryStrToCurr(Reading.Text, AsCurrency, S)
                                                  : TryStrToFloat(Reading.Text, AsDouble, S),
                "the field's conversion does not read a number read from a text");
    }

    const String Clean = TextToNumberText(Text, S, Alt);
    for (const Char C : Clean) {
        Require(NumberChar(C, S), "a cleaned number text kept a stray character");
    }
    long double Value = 0;
    if (TryTextToExtended(Clean, Value, S) && std::isfinite(static_cast<double>(Value))) {
        const TNumberLimitsKx Limits{-50, 50, static_cast<unsigned>(Mode >> 2)};
        const long double Held = ApplyValueLimits(Value, Limits);
        Require(Held >= -50 && Held <= 50, "a limited value left its range");
        (void)InsertThousandSeparators(Clean, true, S);
    }
    (void)NumberTextAcceptsChar(Text, static_cast<int>(Size % 7), static_cast<int>(Mode % 3), u'5', {0, 100, 2}, S,
                                Alt);
    (void)DisplayFormatToEditFormat(Text);

    TCalcEngineKx Calc;
    for (const Char C : Text) {
        Calc.ProcessKey(C, S);
        Require(Calc.Status() == csErrorKx || DisplayFits(Calc.Text(), S), "the calculator's display overflowed");
        double Shown = 0;
        Require(Calc.Status() == csErrorKx || (TryStrToFloat(Calc.Text(), Shown, S) && std::isfinite(Shown)),
                "the calculator shows no finite number");
    }
    Calc.PasteText(Text, S);
    return 0;
}
