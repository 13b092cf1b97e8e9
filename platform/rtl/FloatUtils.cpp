// FloatUtils.cpp: number texts built on one decimal form, TDecimal, made either from a double's
// shortest round-trip digits or from a currency's exact scaled integer. Rounding for display works
// on those decimal digits (half away from zero); Round/RoundTo work on the binary value.
// Extended precision (long double) is used where the platform's FPU computed in 80 bits, so that
// DoubleToCurr and RoundTo give the same answers on ties the platform gave.
#include "platform/rtl/FloatUtils.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace kx {

namespace {

// Seventeen significant digits let any double read back unchanged, so FormatDecimal clamps a
// larger request to this.
constexpr int DoubleMaxPrecision = 17;
// The magnitude of a scaled Int64 has at most 19 digits, so this precision drops none of a
// currency's digits.
constexpr int CurrencyPrecision = 19;
constexpr int PicturePrecision = 15;   // FormatFloat digits for doubles
constexpr int PictureMaxExponent = 18; // larger values leave the picture and print as general

// Value = 0.Digits x 10^Exponent. Digits has no leading or trailing zeros; empty means zero.
struct TDecimal {
    // Stays set when the digits are empty or round away to nothing, so a writer must test for zero
    // before it puts a minus.
    bool Negative = false;
    int Exponent = 0;
    std::string Digits;

    bool IsZero() const { return Digits.empty(); }
};

// Brings the digits to the form the struct promises. Trailing zeros go without touching Exponent,
// since 0.Digits keeps its value; each leading zero cut lowers Exponent by one. "00120" with
// Exponent 3 becomes "12" with Exponent 1, both 1.2.
void Normalize(TDecimal& D) {
    const size_t Last = D.Digits.find_last_not_of('0');
    D.Digits.erase(Last == std::string::npos ? 0 : Last + 1);
    const size_t First = D.Digits.find_first_not_of('0');
    if (First == std::string::npos) {
        D.Digits.clear();
        D.Exponent = 0;
        return;
    }
    D.Digits.erase(0, First);
    D.Exponent -= static_cast<int>(First);
}

// The shortest digits that read back as Value in its own type.
template <class TFloat> TDecimal ShortestDecimalOf(TFloat Value) {
    TDecimal D;
    D.Negative = std::signbit(Value);
    char Buffer[64];
    // Value must be finite: the code below relies on the "e" that the scientific form writes, and
    // an infinity or NaN has none. The sign was taken above, so only the magnitude is printed.
    const auto Res = std::to_chars(Buffer, Buffer + sizeof(Buffer), std::fabs(Value), std::chars_format::scientific);
    const std::string Text(Buffer, Res.ptr);
    const size_t E = Text.find('e');
    for (size_t I = 0; I < E; ++I) {
        if (Text[I] != '.') {
            D.Digits += Text[I];
        }
    }
    // The scientific form has one digit before the point and TDecimal has none, hence the added
    // one: 123.45 prints as "1.2345e+02" and becomes "12345" with Exponent 3. Zero prints as
    // "0e+00", which Normalize empties.
    D.Exponent = std::stoi(Text.substr(E + 1)) + 1;
    Normalize(D);
    return D;
}

TDecimal DecimalOf(double Value) {
    return ShortestDecimalOf(Value);
}

// Scaled counts ten-thousandths, so the point stands four digits from the right: 12345 gives
// "12345" with Exponent 5 - 4 = 1, that is 1.2345. No double is involved, so the digits are exact.
TDecimal DecimalOf(Currency Value) {
    TDecimal D;
    D.Negative = Value.Scaled < 0;
    // Negated as unsigned because the lowest Int64 has no positive counterpart; its magnitude 2^63
    // fits UInt64.
    const UInt64 Magnitude = D.Negative ? 0 - static_cast<UInt64>(Value.Scaled) : static_cast<UInt64>(Value.Scaled);
    D.Digits = std::to_string(Magnitude);
    D.Exponent = static_cast<int>(D.Digits.size()) - 4;
    Normalize(D);
    return D;
}

// Keeps at most Significant digits and at most Decimals digits after the point.
void RoundDecimal(TDecimal& D, int Significant, int Decimals) {
    // Keep is the number of leading digits that stay and also the index of the first one dropped.
    // Exponent digits stand before the point, so 1.2345 (Exponent 1) with two decimals keeps 1 + 2
    // = 3 digits and gives 1.23.
    const Int64 Keep = std::min<Int64>(Significant, static_cast<Int64>(D.Exponent) + Decimals);
    if (Keep >= static_cast<Int64>(D.Digits.size())) {
        return;
    }
    // The first digit lies more than one place below the last kept one, so the value cannot reach
    // half of it: 0.004 at one decimal has Keep -1. Keep 0 goes on, because 0.06 at one decimal
    // must still round up to 0.1.
    if (Keep < 0) {
        D.Digits.clear();
        Normalize(D);
        return;
    }
    const bool Up = D.Digits[static_cast<size_t>(Keep)] >= '5';
    D.Digits.erase(static_cast<size_t>(Keep));
    // The carry runs left over the nines. If every kept digit was a nine, or none was kept, a new
    // leading 1 moves the point: 9.99 at one decimal goes from "99" to "100" with Exponent 2,
    // which is 10.
    if (Up) {
        size_t I = D.Digits.size();
        while (I > 0 && D.Digits[I - 1] == '9') {
            D.Digits[--I] = '0';
        }
        if (I == 0) {
            D.Digits.insert(D.Digits.begin(), '1');
            ++D.Exponent;
        } else {
            ++D.Digits[I - 1];
        }
    }
    Normalize(D);
}

String Widen(const std::string& Text) {
    return String(Text.begin(), Text.end());
}

// The digit at 0-based Index, with zeros past the stored ones.
char DigitAt(const TDecimal& D, Int64 Index) {
    // A negative index reads as zero too; those are the zeros between the point and the first
    // digit of a value below 0.1.
    return Index >= 0 && Index < static_cast<Int64>(D.Digits.size()) ? D.Digits[static_cast<size_t>(Index)] : '0';
}

// Restores the zeros Normalize cut before the point: "12" with Exponent 3 gives "120". A value
// below one gives an empty text, so the callers supply the "0" themselves.
std::string IntegerDigits(const TDecimal& D) {
    std::string Result;
    for (int I = 0; I < D.Exponent; ++I) {
        Result += DigitAt(D, I);
    }
    return Result;
}

// Starts at the digit just after the point. With a negative Exponent the first indexes are below
// zero and read as zeros: 0.05 is "5" with Exponent -1, and two places give "05".
std::string FractionDigits(const TDecimal& D, int Count) {
    std::string Result;
    for (int I = 0; I < Count; ++I) {
        Result += DigitAt(D, static_cast<Int64>(D.Exponent) + I);
    }
    return Result;
}

String GroupThousands(const std::string& Digits, Char Separator) {
    String Result;
    for (size_t I = 0; I < Digits.size(); ++I) {
        Result += static_cast<Char>(Digits[I]);
        // Left is the number of digits still to come, so groups are counted from the right:
        // "1234567" gets a separator after the 1 (six left) and after the 4 (three left). A zero
        // Separator turns grouping off.
        const size_t Left = Digits.size() - I - 1;
        if (Separator != 0 && Left > 0 && Left % 3 == 0) {
            Result += Separator;
        }
    }
    return Result;
}

// MinDigits pads with zeros and never cuts: 5 with ForcePlus and two digits gives "E+05", and 123
// stays "E+123".
String ExponentText(int Exponent, bool ForcePlus, int MinDigits) {
    std::string Digits = std::to_string(Exponent < 0 ? -Exponent : Exponent);
    if (static_cast<int>(Digits.size()) < MinDigits) {
        Digits.insert(0, static_cast<size_t>(MinDigits) - Digits.size(), '0');
    }
    String Result = u"E";
    if (Exponent < 0) {
        Result += u'-';
    } else if (ForcePlus) {
        Result += u'+';
    }
    return Result + Widen(Digits);
}

// Mantissa "d.ddd" of Count significant digits (trailing zeros kept) and the exponent.
String ScientificText(const TDecimal& D, int Count, bool ForcePlus, int ExpDigits, const TFormatSettings& S) {
    String Result;
    Result += static_cast<Char>(DigitAt(D, 0));
    if (Count > 1) {
        Result += S.DecimalSeparator;
        for (int I = 1; I < Count; ++I) {
            Result += static_cast<Char>(DigitAt(D, I));
        }
    }
    // Moving the first digit in front of the point lowers the exponent by one. Zero is kept apart,
    // as its Exponent of 0 would otherwise print as -1.
    return Result + ExponentText(D.IsZero() ? 0 : D.Exponent - 1, ForcePlus, ExpDigits);
}

String SignedText(bool Negative, String Body) {
    return Negative ? u"-" + Body : Body;
}

String GeneralText(TDecimal D, int Precision, int Digits, const TFormatSettings& S) {
    // The decimals limit is set far beyond any digit count, so Precision alone decides. Rounding
    // comes first because a carry can raise Exponent and so change the notation chosen below.
    RoundDecimal(D, Precision, std::numeric_limits<int>::max() / 2);
    if (D.IsZero()) {
        return u"0";
    }
    const int Count = static_cast<int>(D.Digits.size());
    // Plain notation holds while the integer part fits Precision and at most three zeros follow
    // the point: 0.0001234 has Exponent -3 and prints as it is, 0.00001234 has -4 and prints as
    // "1.234E-5". D.Digits has no trailing zeros, so the mantissa has none either.
    if (D.Exponent > Precision || D.Exponent < -3) {
        return SignedText(D.Negative, ScientificText(D, Count, false, std::clamp(Digits, 0, 4), S));
    }
    String Body = D.Exponent > 0 ? Widen(IntegerDigits(D)) : String(u"0");
    // Digits are left over after the integer part only in this case; otherwise no separator is
    // written, so 120 does not end in a bare point.
    if (Count > D.Exponent) {
        Body += S.DecimalSeparator;
        Body += Widen(FractionDigits(D, Count - D.Exponent));
    }
    return SignedText(D.Negative, Body);
}

// The positive currency patterns 0..3 and the negative ones 0..15, "$" standing for the symbol.
constexpr const char16_t* PositiveCurrencyPatterns[] = {u"$1", u"1$", u"$ 1", u"1 $"};
constexpr const char16_t* NegativeCurrencyPatterns[] = {u"($1)", u"-$1",  u"$-1",   u"$1-",  u"(1$)", u"-1$",
                                                        u"1-$",  u"1$-",  u"-1 $",  u"-$ 1", u"1 $-", u"$ 1-",
                                                        u"$ -1", u"1- $", u"($ 1)", u"(1 $)"};

// Number comes without a sign; the minus or the parentheses are part of the pattern. With format
// 8, the symbol "kr" and 5.00, a negative amount gives "-5.00 kr". The remainder wraps a format
// past the table, so 17 reads pattern 1.
String ApplyCurrencyPattern(const String& Number, bool Negative, const TFormatSettings& S) {
    const char16_t* Pattern =
        Negative ? NegativeCurrencyPatterns[S.NegCurrFormat % 16] : PositiveCurrencyPatterns[S.CurrencyFormat % 4];
    String Result;
    for (const char16_t* P = Pattern; *P != 0; ++P) {
        if (*P == u'$') {
            // The symbol is appended whole and not scanned again, so a "$" or "1" inside it stays
            // as text.
            Result += S.CurrencyString;
        } else if (*P == u'1') {
            Result += Number;
        } else {
            Result += *P;
        }
    }
    return Result;
}

// The common path of the double and currency texts. The general and exponent formats are governed
// by Precision; the others round to Digits decimals and fall back to the general text when the
// integer part has more digits than Precision.
String FormatDecimal(TDecimal D, TFloatFormat Format, int Precision, int Digits, int MaxPrecision,
                     const TFormatSettings& S) {
    Precision = std::clamp(Precision, 1, MaxPrecision);
    if (Format == TFloatFormat::ffGeneral) {
        return GeneralText(D, Precision, Digits, S);
    }
    if (Format == TFloatFormat::ffExponent) {
        RoundDecimal(D, Precision, std::numeric_limits<int>::max() / 2);
        const bool Negative = D.Negative && !D.IsZero();
        return SignedText(Negative, ScientificText(D, Precision, true, std::clamp(Digits, 0, 4), S));
    }
    Digits = std::clamp(Digits, 0, 18);
    // Rounded in a copy, since the fallback below must start again from the unrounded digits.
    TDecimal Rounded = D;
    RoundDecimal(Rounded, Precision, Digits);
    // Printing in full would fill the places past Precision with zeros that look like real digits:
    // 1E20 at Precision 15 has Exponent 21 and comes out as "1E20".
    if (Rounded.Exponent > Precision) {
        return GeneralText(D, Precision, 0, S);
    }
    // The sign follows the rounded value: -0.001 with two decimals is "0.00", not "-0.00", and for
    // currency it takes the positive pattern.
    const bool Negative = D.Negative && !Rounded.IsZero();
    const std::string IntPart = Rounded.Exponent > 0 ? IntegerDigits(Rounded) : "0";
    String Body = Format == TFloatFormat::ffFixed ? Widen(IntPart) : GroupThousands(IntPart, S.ThousandSeparator);
    if (Digits > 0) {
        Body += S.DecimalSeparator;
        Body += Widen(FractionDigits(Rounded, Digits));
    }
    if (Format == TFloatFormat::ffCurrency) {
        return ApplyCurrencyPattern(Body, Negative, S);
    }
    return SignedText(Negative, Body);
}

// NaN and infinities have fixed texts in every format.
bool SpecialText(double Value, String& Text) {
    if (std::isnan(Value)) {
        Text = u"NAN";
        return true;
    }
    if (std::isinf(Value)) {
        Text = Value < 0 ? u"-INF" : u"INF";
        return true;
    }
    // False means that Value is finite, which DecimalOf needs, so the callers ask here before they
    // take any digits.
    return false;
}

// ---- Picture formats ----

std::vector<String> SplitSections(const String& Format) {
    // Starts with one section, so Sections[0] exists even for an empty format.
    std::vector<String> Sections(1);
    Char Quote = 0;
    for (const Char C : Format) {
        // A quote is closed only by the same character, and a semicolon inside it is text:
        // 0.00;"a;b" has two sections. The quotes are kept, as ParsePicture and Write each read
        // them again.
        if (Quote != 0) {
            Quote = C == Quote ? 0 : Quote;
        } else if (C == u'\'' || C == u'"') {
            Quote = C;
        } else if (C == u';') {
            Sections.emplace_back();
            continue;
        }
        Sections.back() += C;
    }
    return Sections;
}

bool IsExponentAt(const String& Section, size_t I) {
    return (Section[I] == u'E' || Section[I] == u'e') && I + 1 < Section.size() &&
           (Section[I + 1] == u'+' || Section[I + 1] == u'-');
}

struct TPicture {
    int IntCount = 0; // integer placeholders
    int IntMin = 0;   // integer digits always shown: from the first "0" to the point
    int DecCount = 0; // decimal placeholders
    int DecMin = 0;   // decimals always shown: up to the last "0"
    bool Thousands = false;
    bool Scientific = false;
    int ExpDigits = 0;
};

// Counts the placeholders before any digit is laid out, because Write aligns integer digits from
// the right and must know the total first. "#,##0.00#" gives IntCount 4, IntMin 1, DecCount 3,
// DecMin 2 and Thousands set.
TPicture ParsePicture(const String& Section) {
    TPicture P;
    bool AfterPoint = false;
    int FirstZero = 0; // 1-based index of the first integer "0"
    Char Quote = 0;
    for (size_t I = 0; I < Section.size() && !P.Scientific; ++I) {
        const Char C = Section[I];
        if (Quote != 0) {
            Quote = C == Quote ? 0 : Quote;
            continue;
        }
        if (C == u'\'' || C == u'"') {
            Quote = C;
        } else if (C == u'0' || C == u'#') {
            int& Count = AfterPoint ? P.DecCount : P.IntCount;
            ++Count;
            if (C == u'0' && AfterPoint) {
                P.DecMin = P.DecCount;
            } else if (C == u'0' && FirstZero == 0) {
                FirstZero = P.IntCount;
            }
        } else if (C == u'.') {
            AfterPoint = true;
        } else if (C == u',') {
            P.Thousands = true;
        } else if (IsExponentAt(Section, I)) {
            P.Scientific = true;
            // Only zeros count as exponent digits: "E+00" gives two. The outer loop then ends, so
            // placeholders after the exponent do not enter the counts.
            for (I += 2; I < Section.size() && Section[I] == u'0'; ++I) {
                ++P.ExpDigits;
            }
        }
    }
    // Every place from the first "0" to the point is forced, whatever stands there: "#0##" has
    // FirstZero 2 of 4, so IntMin is 3.
    P.IntMin = FirstZero == 0 ? 0 : P.IntCount - FirstZero + 1;
    return P;
}

// Rounds the value as the picture shows it.
void RoundForPicture(TDecimal& D, const TPicture& P, int Precision) {
    if (P.Scientific) {
        // The mantissa has one digit for each placeholder and at least one before the point:
        // "0.00E+00" keeps three, so 12345 becomes 123 and will show as "1.23E+04".
        RoundDecimal(D, std::min(std::max(P.IntCount, 1) + P.DecCount, Precision), std::numeric_limits<int>::max() / 2);
        return;
    }
    RoundDecimal(D, Precision, P.DecCount);
}

// Lays the digits onto a picture section: integer digits right-aligned on the integer
// placeholders (surplus digits at the first one), literals kept where they stand.
class TPictureWriter {
public:
    // The writer keeps references to the picture and the settings, so both must outlive it; the
    // digits of D are copied out here. D must already be rounded for this picture, since further
    // digits are simply left out.
    TPictureWriter(const TDecimal& D, const TPicture& P, const TFormatSettings& S) : FPicture(P), FSettings(S) {
        int IntDigits = P.Scientific ? std::max(P.IntCount, 1) : D.Exponent;
        if (P.Scientific) {
            FExponent = D.IsZero() ? 0 : D.Exponent - IntDigits;
        }
        // In scientific form the decimals start right after the mantissa's integer digits. For
        // "123" with Exponent 5 under "0.00E+00", IntDigits is 1, Shift is -4 and the decimals
        // start at index 5 - 4 = 1, giving "23"; FExponent is 4.
        const int Shift = P.Scientific ? IntDigits - D.Exponent : 0; // moves the point for scientific form
        for (int I = 0; I < IntDigits; ++I) {
            FInt += DigitAt(D, I);
        }
        // Without integer digits of its own the value shows just the zeros the picture forces: 0.5
        // gives ".50" under "#.00" and "0.50" under "0.00", and zero under "#" gives an empty
        // text.
        if (D.IsZero() || (!P.Scientific && D.Exponent <= 0)) {
            FInt.clear();
        }
        // A scientific mantissa always has a leading digit, even for zero.
        const int MinInt = P.Scientific ? std::max(P.IntMin, 1) : P.IntMin;
        if (static_cast<int>(FInt.size()) < MinInt) {
            FInt.insert(0, static_cast<size_t>(MinInt) - FInt.size(), '0');
        }
        for (int I = 0; I < P.DecCount; ++I) {
            FDec += DigitAt(D, static_cast<Int64>(D.Exponent) + Shift + I);
        }
        // Only zeros beyond the last "0" placeholder may go: 1.5 under "0.0##" starts with "500"
        // and ends with "5", while 1 keeps one zero.
        while (static_cast<int>(FDec.size()) > P.DecMin && FDec.back() == '0') {
            FDec.pop_back();
        }
    }

    String Write(const String& Section);

private:
    void WriteIntegerDigit(size_t Index);
    void WriteAllIntegerDigits() {
        for (size_t I = 0; I < FInt.size(); ++I) {
            WriteIntegerDigit(I);
        }
        FIntWritten = true;
    }

    const TPicture& FPicture;
    const TFormatSettings& FSettings;
    std::string FInt; // integer digits to show, padded to IntMin
    std::string FDec; // decimals to show, trailing optional zeros dropped
    int FExponent = 0;
    bool FIntWritten = false;
    String FResult;
};

void TPictureWriter::WriteIntegerDigit(size_t Index) {
    FResult += static_cast<Char>(FInt[Index]);
    // Counted over the padded digits, so forced zeros are grouped like real ones: 12 under "0,000"
    // gives "0,012" with a comma as separator.
    const size_t Left = FInt.size() - Index - 1;
    if (FPicture.Thousands && !FPicture.Scientific && Left > 0 && Left % 3 == 0 && FSettings.ThousandSeparator != 0) {
        FResult += FSettings.ThousandSeparator;
    }
}

// Walks the section once, replacing placeholders and copying the rest. It hands its result away at
// the end, so a writer serves one call.
String TPictureWriter::Write(const String& Section) {
    const int IntTotal = FPicture.IntCount;
    const int IntLen = static_cast<int>(FInt.size());
    int IntPos = IntTotal; // placeholder position counted from the point
    int DecIndex = 0;
    bool AfterPoint = false;
    for (size_t I = 0; I < Section.size(); ++I) {
        const Char C = Section[I];
        if (C == u'\'' || C == u'"') {
            const size_t Close = Section.find(C, I + 1);
            const size_t End = Close == String::npos ? Section.size() : Close;
            FResult.append(Section, I + 1, End - I - 1);
            // Lands on the closing quote, which the loop's own step then passes. An unclosed quote
            // takes the rest of the section as text.
            I = End;
        } else if ((C == u'0' || C == u'#') && !AfterPoint) {
            // The first placeholder takes the digits that have no place of their own: 12345 under
            // "0-00" writes "12" here, then "3", and ends as "123-45".
            if (IntPos == IntTotal && IntLen > IntTotal) {
                for (int K = 0; K < IntLen - IntTotal; ++K) {
                    WriteIntegerDigit(static_cast<size_t>(K));
                }
            }
            // IntPos runs from IntTotal down to 1, and a place further left than the number
            // reaches writes nothing: 7 under "##0" skips positions 3 and 2.
            if (IntPos <= IntLen) {
                WriteIntegerDigit(static_cast<size_t>(IntLen - IntPos));
            }
            --IntPos;
            FIntWritten = true;
        } else if (C == u'0' || C == u'#') {
            if (DecIndex < static_cast<int>(FDec.size())) {
                FResult += static_cast<Char>(FDec[static_cast<size_t>(DecIndex)]);
            }
            ++DecIndex;
        } else if (C == u'.') {
            // A picture such as ".00" has no integer placeholder, so the integer part is written
            // when the point is met: 12.5 gives "12.50".
            if (!FIntWritten) {
                WriteAllIntegerDigits();
            }
            // The separator depends on the decimals that are left, so 5 under "0.##" is "5"
            // without a point.
            if (!AfterPoint && !FDec.empty()) {
                FResult += FSettings.DecimalSeparator;
            }
            AfterPoint = true;
        } else if (C == u',') {
            // A comma prints nothing where it stands; ParsePicture has already turned it into
            // grouping for the whole number.
            continue;
        } else if (FPicture.Scientific && IsExponentAt(Section, I)) {
            FResult += ExponentText(FExponent, Section[I + 1] == u'+', FPicture.ExpDigits);
            size_t Next = I + 2;
            while (Next < Section.size() && Section[Next] == u'0') {
                ++Next;
            }
            // One short of the next character, because the loop's step adds one.
            I = Next - 1;
            AfterPoint = true; // placeholders after the exponent are literals of no use; drop them
        } else {
            FResult += C;
        }
    }
    return std::move(FResult);
}

// Sections stand for positive, negative and zero values in that order. A missing or empty one
// falls back to the first, so "0.00;;nil" still shows a negative number with the first section and
// a minus.
String FormatPicture(const String& Format, const TDecimal& Value, int Precision, const TFormatSettings& S) {
    const std::vector<String> Sections = SplitSections(Format);
    auto HasSection = [&Sections](size_t Index) { return Sections.size() > Index && !Sections[Index].empty(); };
    size_t Index = 0;
    if (Value.IsZero()) {
        Index = HasSection(2) ? 2 : 0;
    } else if (Value.Negative) {
        Index = HasSection(1) ? 1 : 0;
    }
    TPicture Picture = ParsePicture(Sections[Index]);
    TDecimal Rounded = Value;
    RoundForPicture(Rounded, Picture, Precision);
    // Judged after rounding, which can add an integer digit, but printed from the unrounded value.
    // A scientific picture is exempt, as its mantissa stays short at any size.
    if (!Picture.Scientific && Rounded.Exponent > PictureMaxExponent) {
        return GeneralText(Value, Precision, 0, S);
    }
    // A small value may vanish only through rounding: 0.001 under "0.00;-0.00;nil" shows "nil".
    // Picture must be read again, since the counts belong to the section being written; Rounded is
    // already empty and needs no second rounding.
    if (Rounded.IsZero() && !Value.IsZero() && HasSection(2)) {
        Index = 2;
        Picture = ParsePicture(Sections[Index]);
    }
    // A section of its own for negatives carries its own sign; a value rounded to zero has none.
    const bool Minus = Value.Negative && Index == 0 && !Rounded.IsZero();
    String Body = TPictureWriter(Rounded, Picture, S).Write(Sections[Index]);
    return Minus ? u"-" + Body : Body;
}

// ---- Reading numbers ----

struct TParsedNumber {
    // The sign is kept apart from the digits: "-12.50e3" is Negative with Digits "1250" and
    // Exponent -2 + 3 = 1, that is -12500.
    bool Negative = false;
    std::string Digits; // mantissa digits without the point, leading zeros kept
    Int64 Exponent = 0; // value = Digits x 10^Exponent
    bool Infinite = false;
    bool NotANumber = false;
};

// Setting bit 0x20 folds upper to lower case, which is exact as long as Word holds letters only.
// The whole range up to To must match, so "info" is not taken for "inf".
bool SameAsciiText(const String& Text, size_t From, size_t To, const char* Word) {
    size_t I = From;
    for (; *Word != 0; ++Word, ++I) {
        if (I >= To || (Text[I] | 0x20) != (*Word | 0x20)) {
            return false;
        }
    }
    return I == To;
}

bool ParseExponent(const String& Text, size_t& I, size_t End, Int64& Exponent) {
    bool Negative = false;
    if (I < End && (Text[I] == u'+' || Text[I] == u'-')) {
        Negative = Text[I] == u'-';
        ++I;
    }
    if (I >= End || Text[I] < u'0' || Text[I] > u'9') {
        return false;
    }
    Int64 Value = 0;
    for (; I < End && Text[I] >= u'0' && Text[I] <= u'9'; ++I) {
        Value = std::min<Int64>(Value * 10 + (Text[I] - u'0'), 1000000000); // saturates; far past any range
    }
    Exponent += Negative ? -Value : Value;
    return true;
}

// Splits the text without computing a value, so doubles and currencies share one syntax. Number
// must be fresh, because digits are appended to it. Only spaces are trimmed, not tabs.
bool ParseNumber(const String& Text, Char DecimalSeparator, TParsedNumber& Number) {
    size_t I = 0;
    size_t End = Text.size();
    while (I < End && Text[I] == u' ') {
        ++I;
    }
    while (End > I && Text[End - 1] == u' ') {
        --End;
    }
    if (I < End && (Text[I] == u'+' || Text[I] == u'-')) {
        Number.Negative = Text[I] == u'-';
        ++I;
    }
    if (SameAsciiText(Text, I, End, "inf")) {
        Number.Infinite = true;
        return true;
    }
    if (SameAsciiText(Text, I, End, "nan")) {
        Number.NotANumber = true;
        return true;
    }
    bool AfterPoint = false;
    for (; I < End; ++I) {
        const Char C = Text[I];
        if (C >= u'0' && C <= u'9') {
            Number.Digits += static_cast<char>(C);
            // Each digit after the point is stored as if the point were not there, and Exponent
            // makes up for it: "1.25" becomes "125" with Exponent -2.
            Number.Exponent -= AfterPoint ? 1 : 0;
        } else if (C == DecimalSeparator && !AfterPoint) {
            AfterPoint = true;
        } else {
            break;
        }
    }
    // Refuses an empty text, a lone sign and a lone point, while "5." and ".5" pass.
    if (Number.Digits.empty()) {
        return false;
    }
    if (I < End && (Text[I] == u'e' || Text[I] == u'E')) {
        ++I;
        if (!ParseExponent(Text, I, End, Number.Exponent)) {
            return false;
        }
    }
    // Anything left over, such as a thousands separator or a unit, makes the whole text invalid.
    return I == End;
}

// Whether a number past the largest double is at most that double's own 15-digit text
// (1.79769313486232E308, rounded up past the range): FloatToStr's text of it reads back as it.
// First is the place of the leading nonzero digit.
bool WithinLargestDoubleText(const TParsedNumber& Number, size_t First) {
    constexpr std::string_view LargestText = "179769313486232"; // x 10^(309 - 15)
    constexpr Int64 LargestPlaces = 309;                        // digits before the point
    // Digits from the first nonzero one plus Exponent give the places before the point. Only with
    // 309 of them can the digits be compared as plain text.
    if (static_cast<Int64>(Number.Digits.size() - First) + Number.Exponent != LargestPlaces) {
        return false;
    }
    std::string_view Digits(Number.Digits);
    Digits.remove_prefix(First);
    // Trailing zeros are dropped so that the length test below sees only digits that matter. The
    // digit at First is nonzero, so the search finds one.
    const size_t Last = Digits.find_last_not_of('0');
    Digits = Digits.substr(0, Last + 1);
    // Equal places: the digits compare as texts, a shorter one padded with zeros.
    return Digits.substr(0, LargestText.size()) < LargestText ||
           (Digits.substr(0, LargestText.size()) == LargestText && Digits.size() <= LargestText.size());
}

bool ParsedToDouble(const TParsedNumber& Number, double& Value) {
    if (Number.NotANumber) {
        Value = std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    if (Number.Infinite) {
        Value = Number.Negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
        return true;
    }
    // Digits "e" Exponent, built on the stack for the usual short numbers (read once per cell of
    // an import).
    char Small[64];
    std::string Large;
    char* Text = Small;
    // Room for the digits, the "e", a minus and the 19 digits an Int64 can have; digits10 is 18,
    // so the extra 2 covers the last one.
    const std::size_t Room = Number.Digits.size() + 2 + std::numeric_limits<Int64>::digits10 + 2;
    if (Room > sizeof Small) {
        Large.resize(Room);
        Text = Large.data();
    }
    char* End = std::copy(Number.Digits.begin(), Number.Digits.end(), Text);
    *End++ = 'e';
    End = std::to_chars(End, Text + std::max(Room, sizeof Small), Number.Exponent).ptr;
    double Result = 0;
    // from_chars ignores the locale and rounds the whole digit string once. The text carries no
    // sign; it is applied at the end, so "-0" gives a negative zero.
    const auto Res = std::from_chars(Text, End, Result);
    if (Res.ec == std::errc::result_out_of_range) {
        // The position of the leading digit tells overflow from underflow, which reads as zero.
        const size_t First = Number.Digits.find_first_not_of('0');
        // "1e-400" has 1 - 400 places before the point and reads as zero; "1e400" has 401 and is
        // refused.
        if (First == std::string::npos || static_cast<Int64>(Number.Digits.size() - First) + Number.Exponent <= 0) {
            Result = 0;
        } else if (WithinLargestDoubleText(Number, First)) {
            Result = std::numeric_limits<double>::max();
        } else {
            return false;
        }
    } else if (Res.ec != std::errc()) {
        return false;
    }
    Value = Number.Negative ? -Result : Result;
    return true;
}

// Works on the digits in integers from start to end, so no binary fraction disturbs the fourth
// decimal. Value is written only on success.
bool ParsedToCurrency(const TParsedNumber& Number, Currency& Value) {
    if (Number.Infinite || Number.NotANumber) {
        return false;
    }
    using UInt128 = unsigned __int128;
    constexpr UInt128 Limit = static_cast<UInt128>(1) << 64; // saturation point, past any currency
    const Int64 Shift = Number.Exponent + 4;                 // scaled = Digits x 10^Shift
    // A negative Shift drops that many digits from the end. "1.23456" has Exponent -5, so Shift is
    // -1: five digits give 12345, the dropped 6 rounds up, and the result is 1.2346.
    const Int64 KeepCount = static_cast<Int64>(Number.Digits.size()) + std::min<Int64>(Shift, 0);
    UInt128 Scaled = 0;
    for (Int64 I = 0; I < KeepCount; ++I) {
        // Once at Limit the value stays there, and ten times Limit still fits 128 bits, so a digit
        // string of any length cannot wrap round.
        Scaled = std::min(Scaled * 10 + static_cast<unsigned>(Number.Digits[static_cast<size_t>(I)] - '0'), Limit);
    }
    // Stopping at zero or at Limit matters for time as well: the exponent may be as large as a
    // thousand million.
    for (Int64 I = 0; I < Shift && Scaled != 0 && Scaled < Limit; ++I) {
        Scaled = std::min<UInt128>(Scaled * 10, Limit);
    }
    // Half to even on the dropped digits.
    const size_t Dropped = static_cast<size_t>(std::max<Int64>(KeepCount, 0));
    // With a negative KeepCount the number is under a tenth of a unit and stays zero. Otherwise
    // the first dropped digit decides, and an exact half goes to the even unit: "1.00005" gives
    // 1.0000 and "1.00015" gives 1.0002.
    if (Dropped < Number.Digits.size() && KeepCount >= 0) {
        const char First = Number.Digits[Dropped];
        const bool RestZero = Number.Digits.find_first_not_of('0', Dropped + 1) == std::string::npos;
        if (First > '5' || (First == '5' && (!RestZero || (Scaled & 1) != 0))) {
            ++Scaled;
        }
    }
    // The negative side reaches one unit further. The test follows the rounding, which may itself
    // step over the limit.
    const UInt128 Max = Number.Negative ? static_cast<UInt128>(1) << 63 : (static_cast<UInt128>(1) << 63) - 1;
    if (Scaled > Max) {
        return false;
    }
    // Negated as unsigned, since a magnitude of 2^63 has no positive Int64.
    Value.Scaled = Number.Negative ? static_cast<Int64>(0 - static_cast<UInt64>(Scaled)) : static_cast<Int64>(Scaled);
    return true;
}

String InvalidFloatMessage(const String& Text) {
    return u"'" + Text + u"' is not a valid floating point value";
}

// Half to even on an extended value, independent of the FPU rounding mode.
long double RoundHalfEven(long double X) {
    // Floor keeps the difference between 0 and 1 for negatives too: -2.5 has Floor -3, which is
    // odd, so the result is -2; 2.5 also goes to its even neighbour, 2. Infinities and NaN come
    // back as they are.
    const long double Floor = std::floor(X);
    const long double Diff = X - Floor;
    if (Diff > 0.5L || (Diff == 0.5L && std::fmod(Floor, 2.0L) != 0)) {
        return Floor + 1;
    }
    return Floor;
}

// Expects zero or a positive exponent; callers pass the absolute value. With the 64-bit mantissa
// of the 80-bit format the powers are exact up to 10^27.
long double PowerOfTen(int Exponent) {
    long double Result = 1;
    for (int I = 0; I < Exponent; ++I) {
        Result *= 10;
    }
    return Result;
}

// The limit itself is one past the largest Int64 but its negative is the lowest one, so the range
// checks refuse a value equal to the first and accept the second.
constexpr long double Int64Limit = 9223372036854775808.0L; // 2^63

[[noreturn]] void InvalidOp() {
    throw EInvalidOp(u"Invalid floating point operation");
}

} // namespace

// ---- Texts ----

String FloatToStr(double Value) {
    // Fifteen digits hide the binary remainder of a double: 0.1 + 0.2 prints as "0.3".
    return FloatToStrF(Value, TFloatFormat::ffGeneral, 15, 0, FormatSettings());
}

String FloatToStr(double Value, const TFormatSettings& Settings) {
    return FloatToStrF(Value, TFloatFormat::ffGeneral, 15, 0, Settings);
}

String FloatToStrF(double Value, TFloatFormat Format, int Precision, int Digits) {
    return FloatToStrF(Value, Format, Precision, Digits, FormatSettings());
}

String FloatToStrF(double Value, TFloatFormat Format, int Precision, int Digits, const TFormatSettings& Settings) {
    String Special;
    if (SpecialText(Value, Special)) {
        return Special;
    }
    return FormatDecimal(DecimalOf(Value), Format, Precision, Digits, DoubleMaxPrecision, Settings);
}

String FloatToExactStr(double Value, bool Single, const TFormatSettings& Settings) {
    String Special;
    if (SpecialText(Value, Special)) {
        return Special;
    }
    // A Single is narrowed first, so its shortest digits are those of a float: 0.1f prints as
    // "0.1" and not as "0.10000000149011612".
    return GeneralText(Single ? ShortestDecimalOf(static_cast<float>(Value)) : DecimalOf(Value), DoubleMaxPrecision, 0,
                       Settings);
}

String FloatToExactFixedStr(double Value, bool Single, int MinDecimals, const TFormatSettings& Settings) {
    String Special;
    if (SpecialText(Value, Special)) {
        return Special;
    }
    const TDecimal D = Single ? ShortestDecimalOf(static_cast<float>(Value)) : DecimalOf(Value);
    // Digits minus Exponent is the number of decimals the value needs: 1.25 has 3 - 1 = 2.
    // MinDecimals only adds zeros, so nothing is rounded, and 0.00001 prints in full instead of as
    // an exponent.
    const int Decimals = std::max(MinDecimals, static_cast<int>(D.Digits.size()) - D.Exponent);
    String Body = D.Exponent > 0 ? Widen(IntegerDigits(D)) : String(u"0");
    if (Decimals > 0) {
        Body += Settings.DecimalSeparator;
        Body += Widen(FractionDigits(D, Decimals));
    }
    return SignedText(D.Negative && !D.IsZero(), Body);
}

// Value is first rounded to four decimals as a currency, and Precision then plays no part. It
// counts only in the fallback for NaN, infinities and amounts outside the currency range.
String MoneyToStrF(double Value, TFloatFormat Format, int Precision, int Digits) {
    Currency Money;
    if (!TryDoubleToCurr(Value, Money)) {
        return FloatToStrF(Value, Format, Precision, Digits);
    }
    return CurrToStrF(Money, Format, Digits);
}

String FormatFloat(const String& Format, double Value) {
    return FormatFloat(Format, Value, FormatSettings());
}

String FormatFloat(const String& Format, double Value, const TFormatSettings& Settings) {
    String Special;
    if (SpecialText(Value, Special)) {
        return Special;
    }
    if (Format.empty()) {
        return FloatToStr(Value, Settings);
    }
    return FormatPicture(Format, DecimalOf(Value), PicturePrecision, Settings);
}

String FormatCurr(const String& Format, Currency Value) {
    return FormatCurr(Format, Value, FormatSettings());
}

String FormatCurr(const String& Format, Currency Value, const TFormatSettings& Settings) {
    if (Format.empty()) {
        return CurrToStr(Value, Settings);
    }
    return FormatPicture(Format, DecimalOf(Value), CurrencyPrecision, Settings);
}

String CurrToStr(Currency Value) {
    return CurrToStrF(Value, TFloatFormat::ffGeneral, 0, FormatSettings());
}

String CurrToStr(Currency Value, const TFormatSettings& Settings) {
    return CurrToStrF(Value, TFloatFormat::ffGeneral, 0, Settings);
}

String CurrToStrF(Currency Value, TFloatFormat Format, int Digits) {
    return CurrToStrF(Value, Format, Digits, FormatSettings());
}

String CurrToStrF(Currency Value, TFloatFormat Format, int Digits, const TFormatSettings& Settings) {
    // At this precision the general format prints every currency plainly: Exponent lies between
    // -3, for 0.0001, and 15, within GeneralText's bounds.
    return CurrToStrF(Value, Format, CurrencyPrecision, Digits, Settings);
}

String CurrToStrF(Currency Value, TFloatFormat Format, int Precision, int Digits, const TFormatSettings& Settings) {
    return FormatDecimal(DecimalOf(Value), Format, Precision, Digits, CurrencyPrecision, Settings);
}

// ---- Reading ----

bool TryStrToFloat(const String& Text, double& Value) {
    return TryStrToFloat(Text, Value, FormatSettings());
}

bool TryStrToFloat(const String& Text, double& Value, const TFormatSettings& Settings) {
    TParsedNumber Number;
    // Value is written only when both steps succeed; a failure leaves the caller's variable as it
    // was.
    return ParseNumber(Text, Settings.DecimalSeparator, Number) && ParsedToDouble(Number, Value);
}

double StrToFloat(const String& Text) {
    return StrToFloat(Text, FormatSettings());
}

double StrToFloat(const String& Text, const TFormatSettings& Settings) {
    double Result = 0;
    if (!TryStrToFloat(Text, Result, Settings)) {
        throw EConvertError(InvalidFloatMessage(Text));
    }
    return Result;
}

double StrToFloatDef(const String& Text, double Default) {
    return StrToFloatDef(Text, Default, FormatSettings());
}

double StrToFloatDef(const String& Text, double Default, const TFormatSettings& Settings) {
    double Result = 0;
    return TryStrToFloat(Text, Result, Settings) ? Result : Default;
}

bool TryStrToCurr(const String& Text, Currency& Value) {
    return TryStrToCurr(Text, Value, FormatSettings());
}

bool TryStrToCurr(const String& Text, Currency& Value, const TFormatSettings& Settings) {
    TParsedNumber Number;
    return ParseNumber(Text, Settings.DecimalSeparator, Number) && ParsedToCurrency(Number, Value);
}

Currency StrToCurr(const String& Text) {
    return StrToCurr(Text, FormatSettings());
}

Currency StrToCurr(const String& Text, const TFormatSettings& Settings) {
    Currency Result;
    if (!TryStrToCurr(Text, Result, Settings)) {
        throw EConvertError(InvalidFloatMessage(Text));
    }
    return Result;
}

bool TryDoubleToCurr(double Value, Currency& Result) {
    if (!std::isfinite(Value)) {
        return false;
    }
    // The product is exact in extended precision; in double, units above 2^53 would be lost.
    const long double Scaled = RoundHalfEven(static_cast<long double>(Value) * 10000.0L);
    // Checked before the cast, because converting a floating value outside Int64's range is
    // undefined.
    if (Scaled < Int64Limit && Scaled >= -Int64Limit) {
        Result = Currency::FromScaled(static_cast<Int64>(Scaled));
        return true;
    }
    // Neither limit has a double of its own; the double nearest to one stands for it.
    const Currency Limit =
        Currency::FromScaled(Value > 0 ? std::numeric_limits<Int64>::max() : std::numeric_limits<Int64>::min());
    // The double nearest to 922337203685477.5807 is 922337203685477.625, which scales past 2^63
    // and failed the test above. Comparing with the limit's own double lets the largest currency
    // survive a round trip.
    if (Value != Limit.ToDouble()) {
        return false;
    }
    Result = Limit;
    return true;
}

Currency DoubleToCurr(double Value) {
    // NaN is told apart first because TryDoubleToCurr answers false for it as well, and it raises
    // another exception than a value out of range.
    if (std::isnan(Value)) {
        InvalidOp();
    }
    Currency Result;
    if (!TryDoubleToCurr(Value, Result)) {
        throw EOverflow(u"Floating point overflow");
    }
    return Result;
}

// ---- Rounding ----

Int64 Round(double Value) {
    const long double Rounded = RoundHalfEven(Value);
    // NaN needs its own test, as both comparisons are false for it and it would go on to the cast.
    if (std::isnan(Value) || Rounded >= Int64Limit || Rounded < -Int64Limit) {
        InvalidOp();
    }
    return static_cast<Int64>(Rounded);
}

Int64 Trunc(double Value) {
    const double Truncated = std::trunc(Value);
    if (std::isnan(Value) || Truncated >= static_cast<double>(Int64Limit) ||
        Truncated < -static_cast<double>(Int64Limit)) {
        InvalidOp();
    }
    return static_cast<Int64>(Truncated);
}

double Int(double Value) {
    return std::trunc(Value);
}

double Frac(double Value) {
    // Keeps the sign of Value: -2.75 gives -0.75, so Int and Frac add up to it.
    return Value - std::trunc(Value);
}

bool SameValue(double A, double B, double Epsilon) {
    constexpr double Resolution = 1E-15 * 1000;
    if (Epsilon == 0) {
        // Zero stands for a tolerance scaled to the smaller magnitude, with 1E-12 as its floor:
        // around 1000000 it is about 0.000001. The floor is what lets a tiny value count as equal
        // to zero.
        Epsilon = std::max(std::min(std::fabs(A), std::fabs(B)) * Resolution, Resolution);
    }
    return A > B ? A - B <= Epsilon : B - A <= Epsilon;
}

// Digit is the power of ten to round to: -2 means hundredths and 2 means hundreds. Ties go to the
// even neighbour, so 1250 with Digit 2 scales to 12.5 and gives 1200.
double RoundTo(double Value, int Digit) {
    Assert(Digit >= -37 && Digit <= 37, "RoundTo digit out of range");
    if (Digit < 0) {
        const long double Factor = PowerOfTen(-Digit);
        return static_cast<double>(RoundHalfEven(Value * Factor) / Factor);
    }
    const long double Factor = PowerOfTen(Digit);
    return static_cast<double>(RoundHalfEven(Value / Factor) * Factor);
}

double SimpleRoundTo(double Value, int Digit) {
    Assert(Digit >= -37 && Digit <= 37, "SimpleRoundTo digit out of range");
    const bool Scale = Digit < 0; // multiply by 10^-Digit rather than divide by an inexact 10^Digit
    const long double Factor = PowerOfTen(Scale ? -Digit : Digit);
    const long double X = Scale ? Value * Factor : Value / Factor;
    // Adding half with the value's own sign and cutting the fraction sends ties away from zero:
    // 0.125 with Digit -2 gives 0.13, where RoundTo gives 0.12.
    const long double Rounded = Value < 0 ? std::trunc(X - 0.5L) : std::trunc(X + 0.5L);
    return static_cast<double>(Scale ? Rounded / Factor : Rounded * Factor);
}

// Returns -1 for a zero denominator and for a result outside int, which a caller cannot tell from
// a true -1.
int MulDiv(int Number, int Numerator, int Denominator) {
    if (Denominator == 0) {
        return -1;
    }
    // Two ints multiply without loss in 64 bits, so only the final quotient can be too large.
    const Int64 Product = Int64(Number) * Numerator;
    Int64 Quotient = Product / Denominator;
    const Int64 Remainder = Product % Denominator;
    // |Remainder| * 2 >= |Denominator|: the exact quotient lies at or past the half, away from zero.
    if (2 * (Remainder < 0 ? -Remainder : Remainder) >= (Denominator < 0 ? -Int64(Denominator) : Denominator)) {
        // The direction comes from the operands because Quotient may be 0 and have no sign: -1 * 1
        // / 2 has quotient 0, remainder -1 and rounds to -1. Likewise 7 * 1 / 2 goes from 3 to 4.
        Quotient += ((Product < 0) == (Denominator < 0)) ? 1 : -1;
    }
    if (Quotient < std::numeric_limits<int>::min() || Quotient > std::numeric_limits<int>::max()) {
        return -1;
    }
    return static_cast<int>(Quotient);
}

} // namespace kx
