// FieldWaysOracle.h: the oracle of the field-ways walks (the boxes' and the grid cells'), written
// apart from the product: what a field holds exactly, and whether it holds what a text given means;
// and their table of every field class, with the values it holds before each row.
// A number means the decimal its text writes (or the shared reference reading's, for the currency
// strings and groupings it drops); a date what the platform's parser reads, as a date field keeps
// the day and a time field the time of day; any other text itself.
#pragma once

#include "gridbase/LibManagerKx.h"
#include "memtable/MemTableKx.h"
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
#include <vector>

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

// ---- the table: one field of every class the registry makes that a control can be given a value

struct TFieldKind {
    String Name;
    TFieldType Type = ftUnknown;
    int Scale = -1; // BCD and FMTBcd only
    TValueKind Kind = TValueKind::Text;
};

// Types no control gives a value: bytes, variants, interfaces, an auto-increment the table numbers;
// and the ones the table engine makes of another type (an Oracle time stamp is a time stamp there).
inline bool NoControlGivesIt(TFieldType Type) {
    return Type == ftOraTimeStamp || Type == ftBytes || Type == ftVarBytes || Type == ftVariant ||
           Type == ftInterface || Type == ftIDispatch || Type == ftAutoInc || Type == ftParadoxOle ||
           Type == ftDBaseOle || Type == ftTypedBinary || Type == ftOraBlob || Type == ftOraInterval ||
           Type == ftTimeStampOffset;
}

// A table of one record with a field of every class the platform's registry makes that a control
// can be given a value (BCD and FMTBcd at three scales each), its 8-bit and wide strings of 6;
// Kinds gets one entry a field.
inline TMemTableKx* MakeFieldClassesTable(std::vector<TFieldKind>& Kinds) {
    auto* Table = New<TMemTableKx>(nullptr);
    Table->SetName(u"Kinds");
    TMTDataStructKx* Struct = Table->MemTableData()->DataStruct();
    const auto Add = [&](TFieldType Type, int Scale) {
        const TClassRef* Class = DataFieldClassForType(Type);
        auto* Field = Struct->CreateField(*Class);
        const String Name = u"F" + IntToStr(static_cast<int>(Type)) + (Scale >= 0 ? u"_" + IntToStr(Scale) : u"");
        Field->SetFieldName(Name);
        Field->AssignDataType(Type);
        if (auto* Text = dynamic_cast<TMTStringDataFieldKx*>(Field); Text != nullptr && Type != ftGuid) {
            Text->SetSize(6);
        }
        if (auto* Number = dynamic_cast<TMTNumericDataFieldKx*>(Field); Number != nullptr && Scale >= 0) {
            Number->SetPrecision(Type == ftBCD ? 19 : 24);
            Number->SetSize(Scale);
        }
        Kinds.push_back(TFieldKind{Name, Type, Scale});
    };
    for (int I = 1; I <= static_cast<int>(ftSingle); ++I) {
        const auto Type = static_cast<TFieldType>(I);
        if (DefaultFieldClass(Type) == nullptr || DataFieldClassForType(Type) == nullptr || NoControlGivesIt(Type)) {
            continue;
        }
        if (Type == ftBCD || Type == ftFMTBcd) {
            for (const int Scale : Type == ftBCD ? std::vector<int>{0, 2, 4} : std::vector<int>{0, 4, 8}) {
                Add(Type, Scale);
            }
            continue;
        }
        Add(Type, -1);
    }
    Table->Open();
    for (TFieldKind& Kind : Kinds) {
        Kind.Kind = KindOf(Table->FieldByName(Kind.Name));
    }
    Table->Append();
    Table->Post();
    return Table;
}

inline void SetHeldNumber(TField* F, const TFieldKind& Kind) {
    if (Kind.Type == ftBCD) {
        F->SetAsCurrency(Currency::FromScaled(Kind.Scale == 4   ? 9000000000000001234LL
                                              : Kind.Scale == 2 ? 9223372036854775800LL
                                                                : 9223372036854770000LL));
    } else if (Kind.Type == ftFMTBcd) {
        F->SetValue(VarFMTBcdCreate(StrToBcd(Kind.Scale == 8   ? u"1234567890123456,12345678"
                                             : Kind.Scale == 4 ? u"12345678901234567890,1234"
                                                               : u"1000000000000008")));
    } else if (Kind.Type == ftLargeint) {
        F->SetAsLargeInt(9007199254740993LL);
    } else if (Kind.Type == ftSingle) {
        F->SetAsFloat(16777216.0);
    } else if (Kind.Type == ftCurrency) {
        F->SetAsFloat(123456789012.3456);
    } else if (Kind.Type == ftFloat || Kind.Type == ftExtended) {
        F->SetAsFloat(0.1 + 0.2);
    } else {
        F->SetAsInteger(5);
    }
}

// Values with more digits than 15 show, so that an edit changing nothing shows every one (a BCD of
// four places that a step through a double would round, one at the top of its range), and a
// single that a step of 1 cannot change.
inline void ResetFieldClasses(TDataSet& Data, const std::vector<TFieldKind>& Kinds) {
    if (Data.State() != dsBrowse) {
        Data.Cancel();
    }
    Data.Edit();
    for (const TFieldKind& Kind : Kinds) {
        TField* F = Data.FieldByName(Kind.Name);
        switch (Kind.Kind) {
        case TValueKind::Text:
            F->SetAsString(Kind.Type == ftGuid ? u"{00000000-0000-0000-0000-000000000001}" : u"old");
            break;
        case TValueKind::Boolean:
            F->SetAsBoolean(false);
            break;
        case TValueKind::Date:
            F->SetAsDateTime(dynamic_cast<TTimeField*>(F) != nullptr ? EncodeTime(13, 45, 30, 0)
                             : dynamic_cast<TDateField*>(F) != nullptr
                                 ? EncodeDate(2024, 11, 28)
                                 : EncodeDate(2024, 11, 28) + EncodeTime(13, 45, 30, 0));
            break;
        case TValueKind::Picture:
            F->Clear();
            break;
        case TValueKind::Number:
            SetHeldNumber(F, Kind);
            break;
        }
    }
    Data.Post();
}

// ---- the verdict on one row

// What one row of a walk saw. Shown is the control's text before it was left, ShownLeft after (a
// masked box completes a half-typed date on leaving); GivenStored whether the field holds the value
// given (an empty Given: none was).
struct TWayOutcome {
    enum class TFinish { Post, Cancel, Undo };
    TFinish Finish = TFinish::Post;
    bool Offered = true;      // false: the control offers no such way, so nothing may change
    bool EditedAgain = false; // the control's own text edited back to itself: nothing new is given
    bool Told = false;        // a beep or an error box
    String Held;              // the field's Snapshot before the row
    String Given;
    bool GivenStored = false;
    String Shown;
    String ShownLeft;
};

// Empty when the row holds: the field stores the value given, or the user was told and the field
// holds what it held or what the control showed; a cancel changes nothing. Else what went wrong.
inline std::string WayVerdict(const TField& Field, TValueKind Kind, const TWayOutcome& Row) {
    const String Now = Snapshot(Field, Kind);
    const bool Unchanged = Now == Row.Held;
    const bool HoldsShown = Holds(Field, Kind, Row.Shown) || Holds(Field, Kind, Row.ShownLeft);
    const std::string Stored = Utf16ToUtf8(Now) + " (held " + Utf16ToUtf8(Row.Held) + ", shown \"" +
                               Utf16ToUtf8(Row.Shown) + "\", given \"" + Utf16ToUtf8(Row.Given) + "\")";
    using TFinish = TWayOutcome::TFinish;
    if (Row.Finish == TFinish::Cancel || !Row.Offered) {
        return Unchanged ? std::string() : "changed with nothing given, or cancelled, yet stored " + Stored;
    }
    if (Row.EditedAgain) {
        return Unchanged || (Row.Told && HoldsShown) ? std::string() : "an edit of the shown text stored " + Stored;
    }
    if (Row.Finish == TFinish::Post && Row.GivenStored) {
        return std::string();
    }
    if ((Row.Finish == TFinish::Undo || Row.Told) && (Unchanged || HoldsShown)) {
        return std::string();
    }
    if (Unchanged) {
        return "stored nothing and told nothing: " + Stored;
    }
    return std::string(Row.Told ? "with" : "without") + " a word stored " + Stored;
}

} // namespace kx::test
