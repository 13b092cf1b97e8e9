// NumberTextKx.cpp: see the header.
#include "editors/NumberTextKx.h"

#include "platform/rtl/FloatUtils.h"
#include "platform/rtl/FormatSettings.h"

#include <algorithm>
#include <cmath>

namespace kx {

namespace {

bool IsDigit(Char C) {
    return C >= u'0' && C <= u'9';
}

bool IsExponent(Char C) {
    return C == u'E' || C == u'e';
}

// A blank that may stand around a number or between its digit groups.
bool IsBlank(Char C) {
    return C == u' ' || C == u'\t' || C == u'\u00A0' || C == u'\u202F';
}

bool IsGroupSeparator(Char C, const TFormatSettings& Settings) {
    return (C != u'\t' && IsBlank(C)) || (C == Settings.ThousandSeparator && C != Settings.DecimalSeparator);
}

// Drops blanks and the currency string at both ends, in any order ("12 ₽", "₽ 12").
String TrimmedNumberText(const String& Text, const TFormatSettings& Settings) {
    const String& Currency = Settings.CurrencyString;
    size_t Start = 0;
    size_t End = Text.size();
    const auto CurrencyAt = [&](size_t Pos) {
        return !Currency.empty() && End - Start >= Currency.size() && Text.compare(Pos, Currency.size(), Currency) == 0;
    };
    while (Start < End) {
        if (IsBlank(Text[Start])) {
            ++Start;
        } else if (IsBlank(Text[End - 1])) {
            --End;
        } else if (CurrencyAt(Start)) {
            Start += Currency.size();
        } else if (CurrencyAt(End - Currency.size())) {
            End -= Currency.size();
        } else {
            break;
        }
    }
    return Text.substr(Start, End - Start);
}

// Removes the group separators of the integer digits when they stand exactly as groups of three do
// (one to three digits, then a separator before every three); a text grouped otherwise is kept as
// it is, since its separators are no grouping.
String WithoutDigitGroups(const String& Text, const TFormatSettings& Settings) {
    size_t I = !Text.empty() && (Text[0] == u'+' || Text[0] == u'-') ? 1 : 0;
    const size_t Start = I;
    int Digits = 0; // in the current group
    int Groups = 0; // separators met
    for (; I < Text.size(); ++I) {
        if (IsDigit(Text[I])) {
            ++Digits;
        } else if (IsGroupSeparator(Text[I], Settings)) {
            if ((Groups == 0 && (Digits < 1 || Digits > 3)) || (Groups > 0 && Digits != 3)) {
                return Text;
            }
            ++Groups;
            Digits = 0;
        } else {
            break;
        }
    }
    if (Groups == 0 || Digits != 3) {
        return Text;
    }
    String Result = Text.substr(0, Start);
    for (size_t J = Start; J < I; ++J) {
        if (IsDigit(Text[J])) {
            Result += Text[J];
        }
    }
    return Result + Text.substr(I);
}

} // namespace

String PastedNumberText(const String& Text, const TFormatSettings& Settings, Char AltDecimalSeparator) {
    String Result = WithoutDigitGroups(TrimmedNumberText(Text, Settings), Settings);
    const Char Dec = Settings.DecimalSeparator;
    if (AltDecimalSeparator != Dec && Result.find(Dec) == String::npos &&
        std::count(Result.begin(), Result.end(), AltDecimalSeparator) == 1) {
        std::replace(Result.begin(), Result.end(), AltDecimalSeparator, Dec);
    }
    return Result;
}

String TextToNumberText(const String& Text, const TFormatSettings& Settings, Char AltDecimalSeparator) {
    const Char Dec = Settings.DecimalSeparator;
    const bool AltCounts =
        Text.find(Dec) == String::npos && std::count(Text.begin(), Text.end(), AltDecimalSeparator) == 1;
    String Result;
    bool SignOrDigitKept = false;
    bool ExponentKept = false;
    for (const Char C : Text) {
        // The exponent's own sign is kept, so "1E-5" does not read as 1E5.
        const bool AfterExponent = ExponentKept && !Result.empty() && IsExponent(Result.back());
        if (C == Dec || (AltCounts && C == AltDecimalSeparator)) {
            Result += C;
        } else if ((C == u'+' || C == u'-') && AfterExponent) {
            Result += C;
        } else if ((C == u'+' || C == u'-') && !SignOrDigitKept) {
            Result += C;
            SignOrDigitKept = true;
        } else if (IsExponent(C) && !ExponentKept) {
            Result += C;
            ExponentKept = true;
        } else if (IsDigit(C)) {
            Result += C;
            SignOrDigitKept = true;
        }
    }
    const Char Thousand = Settings.ThousandSeparator;
    if (Dec != Thousand) {
        Result.erase(std::remove(Result.begin(), Result.end(), Thousand), Result.end());
    }
    if (AltCounts && AltDecimalSeparator != Dec && AltDecimalSeparator != Thousand) {
        std::replace(Result.begin(), Result.end(), AltDecimalSeparator, Dec);
    }
    return Result;
}

bool TryTextToExtended(const String& Text, long double& Value, const TFormatSettings& Settings) {
    for (const Char C : Text) {
        if (C != Settings.DecimalSeparator && C != u'+' && C != u'-' && !IsDigit(C) && !IsExponent(C)) {
            return false;
        }
    }
    if (Text == u"+" || Text == u"-") {
        Value = 0;
        return true;
    }
    double Read = 0;
    if (Text.size() > 127 || !TryStrToFloat(Text, Read, Settings)) {
        return false;
    }
    Value = Read;
    return true;
}

String InsertThousandSeparators(const String& Text, bool On, const TFormatSettings& Settings) {
    size_t Start = 0;
    if (!Text.empty() && (Text[0] == u'-' || Text[0] == u'+')) {
        Start = 1;
    }
    size_t End = Start;
    while (End < Text.size() && Text[End] != Settings.DecimalSeparator && !IsExponent(Text[End])) {
        ++End;
    }
    String Integer;
    int Digits = 0;
    for (size_t I = End; I > Start; --I) {
        const Char C = Text[I - 1];
        if (On && Digits > 0 && Digits % 3 == 0 && IsDigit(C)) {
            Integer.insert(Integer.begin(), Settings.ThousandSeparator);
        }
        Integer.insert(Integer.begin(), C);
        if (IsDigit(C)) {
            ++Digits;
        }
    }
    return Text.substr(0, Start) + Integer + Text.substr(End);
}

long double ApplyValueLimits(long double Value, const TNumberLimitsKx& Limits) {
    const long double Min = Limits.MinValue;
    const long double Max = Limits.MaxValue;
    if (Max > Min) {
        Value = std::clamp(Value, Min, Max);
    } else if (Max < Min) {
        if (Max == 0) {
            Value = std::max(Value, Min);
        } else if (Min == 0) {
            Value = std::min(Value, Max);
        }
    }
    if (Limits.DecimalPlaces > 37) {
        return Value;
    }
    long double Scale = 1;
    for (unsigned I = 0; I < Limits.DecimalPlaces; ++I) {
        Scale *= 10;
    }
    // The default rounding mode rounds halves to the even neighbour.
    return std::nearbyintl(Value * Scale) / Scale;
}

String DisplayFormatToEditFormat(const String& Format) {
    String Result;
    Char Quote = 0;
    int ExponentZerosDropped = 0;
    bool AfterExponentSign = false;
    Char Previous = 0;
    for (const Char C : Format) {
        if (Quote != 0) {
            if (C == Quote) {
                Quote = 0;
            }
            continue;
        }
        if (C == u';') {
            break;
        }
        if (C == u'\'' || C == u'"') {
            Quote = C;
            AfterExponentSign = false;
            continue;
        }
        if (C == u'+' && IsExponent(Previous)) {
            AfterExponentSign = true;
        } else if (C == u'0' && AfterExponentSign) {
            if (++ExponentZerosDropped == 4) {
                break;
            }
        } else {
            AfterExponentSign = false;
            if (C == u'#' || C == u',' || C == u'.' || C == u'0') {
                Result += C;
            }
        }
        Previous = C;
    }
    return Result;
}

String DefaultCurrencyEditFormat(const TFormatSettings& Settings) {
    return u",#." + String(Settings.CurrencyDecimals, u'0');
}

bool NumberTextAcceptsChar(const String& Text, int SelStart, int SelLength, Char Key, const TNumberLimitsKx& Limits,
                           const TFormatSettings& Settings, Char AltDecimalSeparator) {
    const Char Dec = Settings.DecimalSeparator;
    const size_t IntegerEnd = std::min(Text.find(Dec), Text.size());
    // The cap is on integer digits: a decimal typed behind the separator has its own limit below.
    if (SelLength == 0 && IsDigit(Key) && static_cast<size_t>(std::max(SelStart, 0)) <= IntegerEnd) {
        const auto IntegerDigits = std::count_if(Text.begin(), Text.begin() + IntegerEnd, IsDigit);
        // Beyond 17 places there is still room for one integer digit.
        const long Room = std::max(17L - static_cast<long>(Limits.DecimalPlaces), 1L);
        if (IntegerDigits >= Room) {
            return false;
        }
    }
    if (Key == Dec && Limits.DecimalPlaces == 0) {
        return false;
    }
    const size_t From = std::min<size_t>(std::max(SelStart, 0), Text.size());
    const size_t Count = std::min<size_t>(std::max(SelLength, 0), Text.size() - From);
    String Candidate = Text;
    Candidate.replace(From, Count, String(1, Key));
    Candidate = TextToNumberText(Candidate, Settings, AltDecimalSeparator);
    const size_t DecAt = Candidate.find(Dec);
    if (DecAt != String::npos) {
        size_t Decimals = 0;
        for (size_t I = DecAt + 1; I < Candidate.size() && !IsExponent(Candidate[I]); ++I) {
            Decimals += IsDigit(Candidate[I]) ? 1 : 0;
        }
        if (Decimals > Limits.DecimalPlaces) {
            return false;
        }
    }
    if (Candidate.empty()) {
        return true;
    }
    long double Value = 0;
    if (!TryTextToExtended(Candidate, Value, Settings)) {
        return false;
    }
    return !(Limits.MinValue >= 0 && Limits.MaxValue > 0 && Value < 0);
}

} // namespace kx
