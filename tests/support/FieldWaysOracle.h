// FieldWaysOracle.h: the oracle of the field-ways walks (the boxes' and the grid cells'), written
// apart from the product: what a field holds exactly, and whether it holds what a text given means.
// A number means the decimal its text writes (or the shared reference reading's, for the currency
// strings and groupings it drops); a date what the platform's parser reads, as a date field keeps
// the day and a time field the time of day; any other text itself.
#pragma once

#include "gridbase/LibManagerKx.h"
#include "platform/db/FieldTypes.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/FloatUtils.h"
#include "platform/rtl/FmtBcd.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Unicode.h"
#include "tests/support/NumberTextCases.h"

#include <cmath>
#include <optional>
#include <string>

namespace kx::test {

// What a field of the table is given and compared as.
enum class TValueKind { Text, Number, Date, Boolean, Picture };

// What a field is given and compared as, by its class.
inline TValueKind KindOf(const TField* Field) {
    if (dynamic_cast<const TNumericField*>(Field) != nullptr) {
        return TValueKind::Number;
    }
    if (dynamic_cast<const TDateTimeField*>(Field) != nullptr ||
        dynamic_cast<const TSQLTimeStampField*>(Field) != nullptr) {
        return TValueKind::Date;
    }
    if (dynamic_cast<const TBooleanField*>(Field) != nullptr) {
        return TValueKind::Boolean;
    }
    if (dynamic_cast<const TMemoField*>(Field) != nullptr || dynamic_cast<const TWideMemoField*>(Field) != nullptr) {
        return TValueKind::Text;
    }
    return dynamic_cast<const TBlobField*>(Field) != nullptr ? TValueKind::Picture : TValueKind::Text;
}

// A decimal (-1)^Negative x Digits x 10^Exponent, Digits without leading or trailing zeros.
struct TDecimal {
    bool Negative = false;
    std::string Digits;
    long Exponent = 0;
    bool operator==(const TDecimal&) const = default;
};

inline Char ReferenceAltSeparator() {
    return GlobalKxLibManager() != nullptr ? GlobalKxLibManager()->AltDecimalSeparator() : Char(u'.');
}

// The decimal a text writes in the locale: blanks and the thousand separator between digits go, the
// decimal separator is the locale's; an exponent may follow. Nothing for any other text.
inline std::optional<TDecimal> DecimalOf(const String& Text) {
    const TFormatSettings& S = FormatSettings();
    TDecimal D;
    size_t I = 0;
    String T;
    for (const Char C : Text) {
        if (C != u' ' && C != u'\u00A0' && C != u'\u202F' && C != S.ThousandSeparator) {
            T += C;
        }
    }
    if (I < T.size() && (T[I] == u'-' || T[I] == u'+')) {
        D.Negative = T[I++] == u'-';
    }
    bool Point = false;
    bool Any = false;
    long Places = 0;
    for (; I < T.size(); ++I) {
        const Char C = T[I];
        if (C >= u'0' && C <= u'9') {
            D.Digits += static_cast<char>(C);
            Places += Point ? 1 : 0;
            Any = true;
        } else if ((C == S.DecimalSeparator || C == u'.') && !Point) {
            Point = true;
        } else {
            break;
        }
    }
    if (!Any) {
        return std::nullopt;
    }
    long Exponent = 0;
    if (I < T.size() && (T[I] == u'e' || T[I] == u'E')) {
        ++I;
        bool Minus = false;
        if (I < T.size() && (T[I] == u'-' || T[I] == u'+')) {
            Minus = T[I++] == u'-';
        }
        if (I == T.size()) {
            return std::nullopt;
        }
        for (; I < T.size() && T[I] >= u'0' && T[I] <= u'9'; ++I) {
            Exponent = Exponent * 10 + (T[I] - u'0');
        }
        Exponent = Minus ? -Exponent : Exponent;
    }
    if (I != T.size()) {
        return std::nullopt;
    }
    D.Exponent = Exponent - Places;
    D.Digits.erase(0, std::min(D.Digits.find_first_not_of('0'), D.Digits.size()));
    while (!D.Digits.empty() && D.Digits.back() == '0') {
        D.Digits.pop_back();
        ++D.Exponent;
    }
    if (D.Digits.empty()) {
        return TDecimal{};
    }
    return D;
}

// The reference reading of a number text (currency strings, blanks and groupings it drops) where
// the plain decimal above reads none. The kind that limits no digits but a double's is not needed:
// a text of more digits is plain.
inline std::optional<TDecimal> NumberOf(const String& Text) {
    if (std::optional<TDecimal> Plain = DecimalOf(Text)) {
        return Plain;
    }
    const TNumberMeaning Meaning =
        ReferenceMeaning(Text, TNumberKindKx::Float, FormatSettings(), ReferenceAltSeparator());
    if (Meaning.What != TNumberMeaning::TWhat::Number) {
        return std::nullopt;
    }
    return DecimalOf(Utf8ToUtf16((Meaning.Negative ? "-" : "") + (Meaning.Digits.empty() ? "0" : Meaning.Digits) + "e" +
                                 std::to_string(Meaning.Exponent)));
}

inline bool IsBlankNumber(const String& Text) {
    return ReferenceMeaning(Text, TNumberKindKx::Float, FormatSettings(), ReferenceAltSeparator()).What ==
           TNumberMeaning::TWhat::Blank;
}

// Every digit a number field holds: an integer's, a currency's, a BCD number's, the shortest text
// that reads back as the field's double (or single).
inline std::optional<TDecimal> StoredDecimal(const TField& Field) {
    const TFormatSettings& S = FormatSettings();
    if (dynamic_cast<const TIntegerField*>(&Field) != nullptr) {
        return DecimalOf(IntToStr(Field.AsLargeInt()));
    }
    if (dynamic_cast<const TBCDField*>(&Field) != nullptr) {
        return DecimalOf(BcdToStr(CurrToBcd(Field.AsCurrency())));
    }
    if (dynamic_cast<const TFMTBCDField*>(&Field) != nullptr) {
        return DecimalOf(BcdToStr(VarToBcd(Field.Value())));
    }
    return DecimalOf(FloatToExactStr(Field.AsFloat(), dynamic_cast<const TSingleField*>(&Field) != nullptr, S));
}

// A date or time to the millisecond, as the field keeps it: a date field its day, a time field its
// time of day.
inline std::optional<long long> StoredStamp(const TField& Field, double Value) {
    if (dynamic_cast<const TDateField*>(&Field) != nullptr) {
        if (Value != std::trunc(Value)) {
            return std::nullopt;
        }
    }
    if (dynamic_cast<const TTimeField*>(&Field) != nullptr && (Value < 0 || Value >= 1)) {
        return std::nullopt;
    }
    return std::llround(Value * MSecsPerDay);
}

inline std::optional<long long> DateOf(const TField& Field, const String& Text) {
    TDateTime Value = 0;
    if (!TryStrToDateTime(Text, Value)) {
        return std::nullopt;
    }
    // A time field given a time alone keeps it as the time of day.
    return StoredStamp(Field, Value);
}

// Whether Field holds what Text means for it.
inline bool Holds(const TField& Field, TValueKind Kind, const String& Text) {
    if (Kind != TValueKind::Number && Kind != TValueKind::Date) {
        return Field.AsString() == Text;
    }
    if (Text.empty() || (Kind == TValueKind::Number && IsBlankNumber(Text))) {
        return Field.IsNull();
    }
    if (Field.IsNull()) {
        return false;
    }
    switch (Kind) {
    case TValueKind::Number: {
        const std::optional<TDecimal> Given = NumberOf(Text);
        return Given && StoredDecimal(Field) == Given;
    }
    case TValueKind::Date: {
        const std::optional<long long> Given = DateOf(Field, Text);
        return Given && std::llround(Field.AsDateTime() * MSecsPerDay) == *Given;
    }
    default:
        return Field.AsString() == Text;
    }
}

// What the field holds, exactly, to tell a change.
inline String Snapshot(const TField& Field, TValueKind Kind) {
    if (Field.IsNull()) {
        return u"Null";
    }
    if (Kind == TValueKind::Number) {
        const std::optional<TDecimal> D = StoredDecimal(Field);
        return D ? Utf8ToUtf16((D->Negative ? "-" : "") + D->Digits + "e" + std::to_string(D->Exponent)) : u"?";
    }
    if (Kind == TValueKind::Date) {
        return FloatToExactStr(Field.AsDateTime(), false, FormatSettings());
    }
    return Field.AsString();
}

} // namespace kx::test
