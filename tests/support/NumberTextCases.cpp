// NumberTextCases.cpp: see the header. The reference reading turns the text into one token a
// character and matches the tokens against the forms a number takes; it shares no code with the
// product's reading.
#include "tests/support/NumberTextCases.h"

#include "memtable/MTDataStructKx.h"
#include "memtable/MemTableDataKx.h"
#include "memtable/MemTableKx.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/FieldTypes.h"
#include "platform/rtl/FloatUtils.h"
#include "platform/rtl/FmtBcd.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SqlTimeStamp.h"
#include "platform/rtl/Unicode.h"
#include "platform/rtl/Variant.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <regex>
#include <type_traits>

#include <gtest/gtest.h>

namespace kx::test {

// Judges how table fields take numbers from text and values from one another.
// ExpectEveryWayReadsAsMeant sends fixed or seeded random texts through each way of storing, in
// two locales and nine columns; ReferenceMeaning works out separately what a text means for a
// column, and OutcomeMismatch holds the field against that. For copies between field kinds,
// SetFieldKindValue fills a field, CopiedValueOf takes a snapshot of it and HoldsCopiedValue
// decides whether a target holds it. Both parts reduce numbers to significant digits without outer
// zeros and a power of ten, so equal numbers compare equal as strings. The order of NumberColumns
// matters, as a bare kind is used as an index into it.
const std::vector<TNumberLocale>& NumberLocales() {
    static const std::vector<TNumberLocale> Locales = [] {
        TFormatSettings Comma = TFormatSettings::Russian();
        Comma.DecimalSeparator = u',';
        // A no-break space as thousand separator comes out of Tokens as 'n', since blanks are
        // tested before separators; in the full-stop locale the comma becomes 'T', or 'Q' when it
        // is also the alternative decimal separator.
        Comma.ThousandSeparator = u'\u00A0';
        Comma.CurrencyString = u"₽";
        TFormatSettings Dot = TFormatSettings::Invariant();
        Dot.DecimalSeparator = u'.';
        Dot.ThousandSeparator = u',';
        Dot.CurrencyString = u"\u00A4";
        return std::vector<TNumberLocale>{{"comma locale", Comma}, {"full-stop locale", Dot}};
    }();
    return Locales;
}

const std::vector<TNumberKindKx>& NumberKinds() {
    static const std::vector<TNumberKindKx> Kinds = {TNumberKindKx::Integer, TNumberKindKx::Largeint,
                                                     TNumberKindKx::Float, TNumberKindKx::Currency,
                                                     TNumberKindKx::Single};
    return Kinds;
}

const char* NumberKindName(TNumberKindKx Kind) {
    switch (Kind) {
    case TNumberKindKx::Integer:
        return "Integer";
    case TNumberKindKx::Largeint:
        return "Largeint";
    case TNumberKindKx::Float:
        return "Float";
    case TNumberKindKx::Currency:
        return "Currency";
    case TNumberKindKx::Single:
        return "Single";
    }
    return "?";
}

const char16_t* NumberKindFieldName(TNumberKindKx Kind) {
    switch (Kind) {
    case TNumberKindKx::Integer:
        return u"Integer";
    case TNumberKindKx::Largeint:
        return u"Largeint";
    case TNumberKindKx::Float:
        return u"Float";
    case TNumberKindKx::Currency:
        return u"Currency";
    case TNumberKindKx::Single:
        return u"Single";
    }
    return u"";
}

const std::vector<TNumberColumn>& NumberColumns() {
    using K = TNumberKindKx;
    // The first five rows stand in the order of the kinds, because the ReferenceMeaning overload
    // that takes a kind uses its value as an index here. The BCD columns borrow Currency and Float
    // as their kind, but their digits are judged by Precision and Scale; add new columns at the
    // end.
    static const std::vector<TNumberColumn> Columns = {
        {0, u"Integer", ftInteger, K::Integer, 0, 0},  {1, u"Largeint", ftLargeint, K::Largeint, 0, 0},
        {2, u"Float", ftFloat, K::Float, 0, 0},        {3, u"Currency", ftCurrency, K::Currency, 0, 0},
        {4, u"Single", ftSingle, K::Single, 0, 0},     {5, u"BCD10_2", ftBCD, K::Currency, 10, 2},
        {6, u"BCD6_0", ftBCD, K::Currency, 6, 0},      {7, u"FMTBcd26_6", ftFMTBcd, K::Float, 26, 6},
        {8, u"FMTBcd18_0", ftFMTBcd, K::Float, 18, 0},
    };
    return Columns;
}

namespace {

// A field of Type in the memory table's structure, as the registry's class for it.
void AddRegistryField(TMTDataStructKx& Struct, const char16_t* Name, TFieldType Type, int Precision, int Scale) {
    TMTDataFieldKx* Field = nullptr;
    switch (Type) {
    case ftDate:
    case ftTime:
    case ftDateTime: {
        auto* DateTime = Struct.CreateField<TMTDateTimeDataFieldKx>();
        DateTime->SetDateTimeDataType(Type == ftDate   ? TDateTimeDataFieldTypesKx::fdtDateKx
                                      : Type == ftTime ? TDateTimeDataFieldTypesKx::fdtTimeKx
                                                       : TDateTimeDataFieldTypesKx::fdtDateTimeKx);
        Field = DateTime;
        break;
    }
    case ftTimeStamp:
    case ftTimeStampOffset: {
        auto* Stamp = Struct.CreateField<TMTSQLTimeStampDataFieldKx>();
        Stamp->SetSQLTimeStampDataFieldType(Type == ftTimeStamp ? TSQLTimeStampDataFieldTypesKx::fdtTimeStampKx
                                                                : TSQLTimeStampDataFieldTypesKx::fdtTimeStampOffsetKx);
        Field = Stamp;
        break;
    }
    case ftBoolean:
        Field = Struct.CreateField<TMTBooleanDataFieldKx>();
        break;
    case ftString:
    case ftWideString: {
        auto* Text = Struct.CreateField<TMTStringDataFieldKx>();
        Text->SetStringDataType(Type == ftString ? fdtStringKx : fdtWideStringKx);
        // A text field has no precision: its length travels in the Precision argument, 40 and 60
        // in FieldKindCases.
        Text->SetSize(Precision);
        Field = Text;
        break;
    }
    default: {
        auto* Number = Struct.CreateField<TMTNumericDataFieldKx>();
        const std::pair<TFieldType, TNumericDataFieldTypesKx> Types[] = {
            {ftInteger, fdtIntegerKx},   {ftLargeint, fdtLargeintKx}, {ftFloat, fdtFloatKx},
            {ftCurrency, fdtCurrencyKx}, {ftSingle, fdtSingleKx},     {ftBCD, fdtBCDKx},
            {ftFMTBcd, fdtFMTBcdKx},     {ftExtended, fdtExtendedKx}};
        // A type that is not in the list leaves the field with the numeric type it was created
        // with, so a new numeric type needs a pair here.
        for (const auto& [Known, Numeric] : Types) {
            if (Known == Type) {
                Number->SetNumericDataType(Numeric);
            }
        }
        // A Precision of 0 means that none is given, and the field keeps its own precision and
        // scale.
        if (Precision > 0) {
            Number->SetPrecision(Precision);
            Number->SetScale(Scale);
        }
        Field = Number;
        break;
    }
    }
    Field->SetFieldName(Name);
}

// Each field of Table is of the class the registry makes for its type.
void ExpectRegistryClasses(const TMemTableKx& Table) {
    for (int I = 0; I < Table.FieldCount(); ++I) {
        const TField* Field = Table.Fields().Fields(I);
        // The classes are compared by the address of their descriptors. EXPECT_EQ does not stop
        // the test, so one run names every field of the wrong class.
        EXPECT_EQ(&Field->ClassType(), DefaultFieldClass(Field->DataType())) << Utf16ToUtf8(Field->FieldName());
    }
}

} // namespace

// The texts are kept in one static list, so the returned reference stays good for the whole run. A
// text's position matters only when KX_TABLE_SAMPLE thins the list: adding one in the middle
// changes which passes read the later ones.
const std::vector<String>& NumberTableTexts() {
    static const std::vector<String> Texts = {
        // plain numbers, signs, blanks and currency strings around them
        u"7e1", u"-7e1", u"-5", u"+5", u"\u22125", u"- 5", u"5-", u"--5", u" 12 ", u"\t12\t", u" 12,50 ₽ ",
        u" 12.50 ₽ ", u"5 ₽", u"₽5", u"5 ¤", u"€5", u"$5", u"-$5", u"5 руб.", u"5руб", u"007", u"", u"  ",
        // decimal separators: leading, trailing, the other one, two of them
        u"1.5", u"1,5", u".5", u",5", u".25", u",25", u"$.50", u"5.", u"5,", u".", u",", u"1.234.5", u"1,234", u"1.234",
        u"0,123", u"0.123", u"1,5.2", u"1.5,2",
        // digit groups of one kind, and mixed or misplaced ones
        u"1 234", u"1\u00A0234", u"1\u202F234", u"1 234,5", u"1 234.5", u"1,234.5", u"1.234,5", u"12,345,678.5",
        u"11 351,070", u"11 351.070", u"1 234 567,891", u"1 234 567.891", u"1 234\u00A0567", u"12 8", u"1  234",
        u"1 23", u"1234 567",
        // parentheses, percent, letters and prefixes touching the digits
        u"(5)", u"( 5 )", u"(₽5)", u"(5", u"5)", u"(-5)", u"5%", u"12abc", u"a12b", u"abc", u"$1F", u"x10", u"x9",
        u"#10", u"0x10", u"1e", u"e5", u"1e+",
        // line breaks
        u"12\n", u"12\r\n", u"12\r", u"1 234,5\r\n", u"1 234.5\r\n", u"12\r\n8", u"1\n234", u"1\r234", u"1\r\n234",
        u"1\n234,5", u"1\n234.5", u"\n12",
        // the currency string alone
        u"₽", u" ₽", u"¤", u"$", u"руб.",
        // ranges, places and long digit runs
        u"2147483647", u"2147483648", u"-2147483648", u"9223372036854775807", u"9223372036854775808",
        u"-9223372036854775808", u"12345678901234567", u"12345678901234567890123", u"1.23456", u"1.23450",
        u"922337203685477.5807", u"922337203685477,5807", u"1e400", u"1e-400", u"1E-4", u"1E-5", u"1.5e3", u"0.00001e5",
        // what a double holds: up to 15 significant digits, or up to 17 when the text is the shortest
        // form of its double; whole numbers to 2^53; Currency's four decimals as its double holds them
        u"123456789012345", u"1234567890123456", u"0.30000000000000004", u"0,30000000000000004", u"0.30000000000000003",
        u"2.2250738585072014e-308", u"9007199254740992", u"9007199254740993", u"99999999999999999", u"1e17", u"1,23456",
        u"0,123456789", u"123456789012,34567", u"123456789012345.6789", u"9 199 458 887 007.638",
        u"9 199 458 887 007,638", u"922337203685477.6", u"922337203685477,6", u"922337203685477.5808",
        u"900719925473.9999",
        // infinities and NaN: a float field's own values, nothing the other kinds keep
        u"INF", u"-INF", u"+inf", u"(INF)", u"NAN", u"-NaN", u"INF ₽"};
    return Texts;
}

// Every draw that shares an expression with another is made first in a statement of its own, in
// the order the texts were always drawn: the operands of + and the arguments of a call come in no
// set order, and two compilers would make two texts of one seed.
String RandomNumberText(std::uint64_t& State) {
    // A xorshift generator: State must never be 0, as 0 would stay 0 for good, and Bound must not
    // be 0 because of the remainder. Each call moves State on, so an added, dropped or reordered
    // call changes every text that follows.
    const auto Next = [&State](std::uint64_t Bound) {
        State ^= State << 13;
        State ^= State >> 7;
        State ^= State << 17;
        return static_cast<std::size_t>(State % Bound);
    };
    static const char16_t* const Blanks[] = {u" ", u"\t", u"\u00A0", u"\u202F", u"\u2009", u"\u2007", u"\u3000"};
    static const char16_t* const Currencies[] = {u"₽", u"¤", u"$", u"€", u"руб.", u"р."};
    static const char16_t* const Signs[] = {u"-", u"+", u"\u2212", u"("};
    static const char16_t* const Breaks[] = {u"\n", u"\r\n", u"\r"};
    static const char16_t* const Stray[] = {u"%", u"x", u"a", u"#", u")", u"-", u"e", u"F"};
    static const char16_t* const NoNumbers[] = {u"INF", u"inf", u"Inf", u"NAN", u"nan", u"NaN"};
    const auto Digits = [&](std::size_t Count) {
        String Run;
        for (std::size_t I = 0; I < Count; ++I) {
            Run += static_cast<Char>(u'0' + Next(10));
        }
        return Run;
    };
    // A full stop and a comma are drawn a quarter of the time each, one of the blanks the other
    // half.
    const auto Separator = [&]() -> String {
        switch (Next(4)) {
        case 0:
            return u".";
        case 1:
            return u",";
        default:
            return Blanks[Next(std::size(Blanks))];
        }
    };
    String Text;
    if (Next(4) == 0) {
        Text += Blanks[Next(std::size(Blanks))];
    }
    if (Next(4) == 0) {
        Text += Currencies[Next(std::size(Currencies))];
    }
    bool Parenthesis = false;
    if (Next(3) == 0) {
        const String Sign = Signs[Next(std::size(Signs))];
        // Remembered so that the closing parenthesis can be added after the exponent, three times
        // in four; the fourth leaves a text such as "(5".
        Parenthesis = Sign == u"(";
        Text += Sign;
    }
    // The integer part: plain (a long run now and then, leading zeros), or in groups, right or not;
    // now and then an infinity or NaN instead.
    if (Next(16) == 0) {
        Text += NoNumbers[Next(std::size(NoNumbers))];
    } else if (Next(5) != 0) {
        // One run in six has 16 to 23 digits, around and past what a double and a 64-bit integer
        // hold; the others have 1 to 4.
        const std::size_t Length = Next(6) == 0 ? 16 + Next(8) : 1 + Next(4);
        const String Run = Digits(Length);
        Text += (Next(6) == 0 ? u"0" : u"") + Run;
        // Drawn even when no group follows. Moving it into the loop would take fewer numbers from
        // the generator and change all later texts.
        const String Group = Separator();
        for (std::size_t Groups = Next(3); Groups > 0; --Groups) {
            const String GroupDigits = Digits(Next(6) == 0 ? 1 + Next(4) : 3);
            // One group in five draws a separator of its own, so that texts with mixed separators
            // occur beside well-formed ones.
            Text += (Next(5) == 0 ? Separator() : Group) + GroupDigits;
        }
    }
    if (Next(2) == 0) {
        // The fraction has 0 to 4 digits, so a text may end in a bare separator, as "5," does.
        const String Fraction = Digits(Next(5));
        Text += Separator() + Fraction;
    }
    if (Next(5) == 0) {
        const String Power = Digits(1 + Next(3));
        const String Minus = Next(2) == 0 ? u"-" : u"";
        Text += String(Next(2) == 0 ? u"e" : u"E") + Minus + Power;
    }
    if (Parenthesis && Next(4) != 0) {
        Text += u")";
    }
    if (Next(8) == 0) {
        Text += Stray[Next(std::size(Stray))];
    }
    if (Next(4) == 0) {
        const String Currency = Currencies[Next(std::size(Currencies))];
        Text += String(Next(2) == 0 ? u" " : u"") + Currency;
    }
    if (Next(5) == 0) {
        Text += Breaks[Next(std::size(Breaks))];
        if (Next(2) == 0) {
            Text += Digits(1 + Next(3));
        }
    }
    if (Next(6) == 0) {
        const String Character = Stray[Next(std::size(Stray))];
        // The bound is Size + 1 because the position just after the last character is a valid
        // place to insert too.
        Text.insert(Next(Text.size() + 1), Character);
    }
    return Text;
}

namespace {

// One token a character: digits stand for themselves; 'D' the locale's decimal separator, 'T' the
// locale's thousand separator, 'A' the alternative decimal separator, 'Q' one character that is
// both; the blanks that may part groups each a letter of their own (s n m h f), other blanks '_';
// 'C' a currency string; '(' ')' '+' '-' (every minus) 'E' (either case); '?' anything else, the
// letters of "INF" and "NAN" among them.
std::string Tokens(const String& Text, const TFormatSettings& S, Char Alt) {
    // The longer "руб." stands before "руб": otherwise the full stop of "5 руб." would be left
    // over and read as a separator of its own.
    const String Currencies[] = {S.CurrencyString, u"руб.", u"руб", u"р."};
    std::string Result;
    // The index moves on by a whole currency string or by one character a turn, so "руб." gives
    // one token for its four characters.
    for (std::size_t I = 0; I < Text.size();) {
        bool Currency = false;
        for (const String& C : Currencies) {
            // An empty currency string is skipped, since it would match at any position without
            // moving the index and the loop would not end.
            if (!C.empty() && Text.compare(I, C.size(), C) == 0) {
                Result += 'C';
                I += C.size();
                Currency = true;
                break;
            }
        }
        if (Currency) {
            continue;
        }
        const Char C = Text[I++];
        // A character that is also the decimal separator is neither a thousand nor an alternative
        // separator: the decimal reading wins.
        const bool Thousand = C == S.ThousandSeparator && C != S.DecimalSeparator;
        const bool Alternative = C == Alt && C != S.DecimalSeparator;
        if (C >= u'0' && C <= u'9') {
            Result += static_cast<char>(C);
        } else if (C == S.DecimalSeparator) {
            Result += 'D';
        } else if (C == u' ' || C == u'\u00A0' || C == u'\u202F' || C == u'\u2009' || C == u'\u2007') {
            Result += C == u' ' ? 's' : C == u'\u00A0' ? 'n' : C == u'\u202F' ? 'm' : C == u'\u2009' ? 'h' : 'f';
        } else if (Thousand || Alternative) {
            // In the full-stop locale with a comma as alternative, "1,234" becomes "1Q234", and
            // the two patterns of ReferenceMeaning decide later whether the comma parts groups or
            // the fraction.
            Result += Thousand && Alternative ? 'Q' : Thousand ? 'T' : 'A';
        } else if (C == u'\t' || (C >= u'\u2000' && C <= u'\u200A') || C == u'\u205F' || C == u'\u3000') {
            Result += '_';
        } else if (C == u'$' || C == u'€' || C == u'¤' || C == u'£' || C == u'¥' || C == u'₽') {
            Result += 'C';
        } else if (C == u'(' || C == u')' || C == u'+') {
            Result += static_cast<char>(C);
        } else if (C == u'-' || C == u'\u2212') {
            Result += '-';
        } else if (C == u'e' || C == u'E') {
            Result += 'E';
        } else {
            Result += '?';
        }
    }
    return Result;
}

// Drops the separators of a grouped integer part: "1n234" gives "1234".
std::string DigitsOf(const std::string& Tokens) {
    std::string Result;
    for (const char C : Tokens) {
        if (C >= '0' && C <= '9') {
            Result += C;
        }
    }
    return Result;
}

// Whether the whole number Digits x 10^Exponent (Exponent >= 0) is at most Limit.
bool AtMost(const std::string& Digits, long long Exponent, unsigned __int128 Limit) {
    // The digits come without leading zeros, so their count plus the exponent is the number of
    // integer digits, and one with more than 40 is far above the limits used here. An empty Digits
    // is zero.
    if (static_cast<long long>(Digits.size()) + Exponent > 40) {
        return false;
    }
    unsigned __int128 Value = 0;
    for (const char C : Digits) {
        Value = Value * 10 + static_cast<unsigned>(C - '0');
    }
    for (long long I = 0; I < Exponent; ++I) {
        Value *= 10;
    }
    return Value <= Limit;
}

// The significant digits and exponent of a number printed by printf's "%e" or "%f".
std::pair<std::string, long long> Printed(const std::string& Text) {
    static const std::regex Form(R"(^-?(\d*)\.?(\d*)(?:e([+-]\d+))?$)");
    std::smatch M;
    if (!std::regex_match(Text, M, Form)) {
        // A text of another form, such as "inf", gives "?", which equals no run of digits, so the
        // comparison in the caller fails.
        return {"?", 0};
    }
    std::string Digits = M[1].str() + M[2].str();
    // The exponent is that of the last digit: "1.50e+02" gives the digits "150" and 2 - 2 = 0, and
    // the loop below turns them into "15" and 1. The sign is dropped, as callers compare
    // magnitudes.
    long long Exponent = (M[3].matched ? std::stoll(M[3].str()) : 0) - static_cast<long long>(M[2].length());
    // For a text of zeros alone find_first_not_of gives npos, and the min turns that into the
    // whole length, so zero ends as no digits with exponent 0.
    Digits.erase(0, std::min(Digits.find_first_not_of('0'), Digits.size()));
    while (!Digits.empty() && Digits.back() == '0') {
        Digits.pop_back();
        ++Exponent;
    }
    return {Digits, Digits.empty() ? 0 : Exponent};
}

// Format must take an int precision and then a double. The buffer has room for the largest double
// under "%f" with four decimals, 309 digits before the point.
std::string PrintedWith(const char* Format, int Precision, double Value) {
    char Buffer[512];
    std::snprintf(Buffer, sizeof Buffer, Format, Precision, Value);
    return Buffer;
}

// Whether the double or single Value gives back the number Digits x 10^Exponent: as its shortest
// form (the fewest digits that read back as Value, found by trying each count), or as its rounding
// to those digits when they are at most 15 (6 for a single).
template <class TFloat> bool GivesBack(TFloat Value, const std::string& Digits, long long Exponent) {
    constexpr bool Single = std::is_same_v<TFloat, float>;
    constexpr int MostDigits = Single ? 9 : 17;
    const std::pair<std::string, long long> Given{Digits, Exponent};
    const int Count = static_cast<int>(Digits.size());
    // A shortest form never needs more than 17 digits for a double or 9 for a single, so a longer
    // number, its outer zeros already gone, cannot be one.
    if (Count > MostDigits) {
        return false;
    }
    // Prints Value with as many digits as the text has. For 0.1 the digits are "1" with exponent
    // -1, "%.0e" prints "1e-01", and Printed gives the same pair back.
    if (Count > 0 && Count <= (Single ? 6 : 15) && Printed(PrintedWith("%.*e", Count - 1, Value)) == Given) {
        return true;
    }
    for (int Precision = 1; Precision <= MostDigits; ++Precision) {
        const std::string Text = PrintedWith("%.*e", Precision - 1, Value);
        // The first count of digits that reads back as Value settles the answer. The text
        // 0.30000000000000003 becomes the double whose shortest form is 0.30000000000000004, so it
        // is not given back, while 0.30000000000000004 is.
        if ((Single ? std::strtof(Text.c_str(), nullptr) : std::strtod(Text.c_str(), nullptr)) == Value) {
            return Printed(Text) == Given;
        }
    }
    // A finite value does not get here, as 17 digits, or 9 for a single, read back as the value
    // they were printed from.
    return false;
}

} // namespace

// Takes the column at the position of the kind's value, so TNumberKindKx and the first five rows
// of NumberColumns must keep the same order.
TNumberMeaning ReferenceMeaning(const String& Text, TNumberKindKx Kind, const TFormatSettings& Settings, Char Alt) {
    return ReferenceMeaning(Text, NumberColumns()[static_cast<size_t>(Kind)], Settings, Alt);
}

// Strips the text step by step: trailing line breaks, then blanks, currency and sign, then integer
// part, fraction and exponent. What is left becomes digits and a power of ten, and last comes the
// question whether the column can hold it. A return before What is set leaves its default, and the
// digits may be filled in even then.
TNumberMeaning ReferenceMeaning(const String& Text, const TNumberColumn& Column, const TFormatSettings& Settings,
                                Char Alt) {
    using TWhat = TNumberMeaning::TWhat;
    const TNumberKindKx Kind = Column.Kind;
    TNumberMeaning Meaning;
    String Given = Text;
    // Line breaks at the end do not count, so "12\r\n" is 12. One that remains inside, as in
    // "1\n234", ends the reading just below.
    while (!Given.empty() && (Given.back() == u'\n' || Given.back() == u'\r')) {
        Given.pop_back();
    }
    const std::string T = Tokens(Given, Settings, Alt);
    // The pattern for the surroundings of a number has several places for a currency string, so it
    // would accept "₽5₽"; the count is what limits a text to one.
    if (Given.find_first_of(u"\r\n") != String::npos || std::count(T.begin(), T.end(), 'C') > 1) {
        return Meaning;
    }
    // The pattern also matches nothing at all, so an empty text and one of line breaks alone are
    // blank. A lone currency string is not: it goes on and fails for want of digits.
    if (std::regex_match(T, std::regex("[_snmhf]*"))) {
        Meaning.What = TWhat::Blank;
        return Meaning;
    }
    // Around the number: blanks and at most one currency string, outside or inside the sign.
    static const std::regex Around(
        R"(^[_snmhf]*C?[_snmhf]*(?:\([_snmhf]*C?[_snmhf]*(.*?)[_snmhf]*C?[_snmhf]*\)|([+-]?)[_snmhf]*C?[_snmhf]*(.*?))[_snmhf]*C?[_snmhf]*$)");
    std::smatch Parts;
    if (!std::regex_match(T, Parts, Around)) {
        return Meaning;
    }
    // Empty parentheses leave group 1 matched but without length; they then count as no number
    // rather than as a negative one.
    const bool Parenthesised = Parts[1].matched && Parts[1].length() > 0;
    const std::string Number = Parenthesised ? Parts[1].str() : Parts[3].str();
    // The sign is kept apart from the digits, so "-0" comes out as Negative with no digits. The
    // comparisons further down have to let such a zero equal a plain one.
    Meaning.Negative = Parenthesised || Parts[2].str() == "-";
    // A float field shows and exports its infinities and NaN by name: read back, they are its own
    // values. The three letters are the text's only ones, as nothing else around a number is '?'.
    if (Number == "???") {
        std::string Letters;
        for (const Char C : Given) {
            if ((C >= u'a' && C <= u'z') || (C >= u'A' && C <= u'Z')) {
                Letters += static_cast<char>(C >= u'a' ? C - u'a' + u'A' : C);
            }
        }
        // FMTBcd columns have the kind Float too but store decimal digits, so they are left out
        // here and a name is no value for them.
        const bool Floating = (Kind == TNumberKindKx::Float || Kind == TNumberKindKx::Single) && !Column.Decimal();
        if (Floating && (Letters == "INF" || Letters == "NAN")) {
            Meaning.What = TWhat::Named;
            Meaning.Digits = Letters;
        }
        return Meaning;
    }
    // The number: an integer part, plain or in groups of three of one separator, then a decimal
    // separator and the fraction, then an exponent. The alternative separator is a decimal one
    // only where the locale's is absent and it occurs once, and then only if no grouping reads it.
    const bool AltCounts = T.find('D') == std::string::npos &&
                           std::count(T.begin(), T.end(), 'A') + std::count(T.begin(), T.end(), 'Q') == 1;
    // Groups: 1 the integer part, 2 its separator, 3 the kind of decimal separator, 4 the
    // fraction, 5 and 6 the exponent. The back reference makes every group use the first one's
    // separator, so "1 234" followed by a no-break space and "567" fails. A grouped number starts
    // with 1 to 9, a plain one may have leading zeros.
    static const std::regex Grouped(
        R"(^(\d+|[1-9]\d{0,2}([snmhfTQ])\d{3}(?:\2\d{3})*)?(?:(D|A)(\d*))?(?:E([+-]?)(\d+))?$)");
    static const std::regex AltPoint(R"(^(\d*)[AQ](\d*)(?:E([+-]?)(\d+))?$)");
    std::string Integer;
    std::string Fraction;
    std::string ExponentSign;
    std::string ExponentDigits;
    std::smatch M;
    // The alternative pattern must come second: tried first, it would read the thousand separator
    // of "1,234" as a decimal one and give 1.234.
    if (std::regex_match(Number, M, Grouped) && (M[3].str() != "A" || AltCounts)) {
        Integer = DigitsOf(M[1].str());
        Fraction = M[4].str();
        ExponentSign = M[5].str();
        ExponentDigits = M[6].str();
    } else if (AltCounts && std::regex_match(Number, M, AltPoint)) {
        Integer = M[1].str();
        Fraction = M[2].str();
        ExponentSign = M[3].str();
        ExponentDigits = M[4].str();
    } else {
        return Meaning;
    }
    // Each part of the patterns is optional, so an empty number, a lone separator and "e5" match
    // as well. Without a digit before the exponent they are no numbers.
    if (Integer.empty() && Fraction.empty()) {
        return Meaning;
    }
    const bool HasExponent = M.size() > 0 && !ExponentDigits.empty();
    long long Exponent = 0;
    for (const char C : ExponentDigits) {
        // The cap keeps a long run of exponent digits from overflowing, and a power of a million
        // is already far outside what a double reaches.
        Exponent = std::min(Exponent * 10 + (C - '0'), 1000000LL);
    }
    // The exponent now belongs to the last digit: "1.5e3" has one fraction digit, so it becomes
    // the digits "15" and 3 - 1 = 2.
    Exponent = (ExponentSign == "-" ? -Exponent : Exponent) - static_cast<long long>(Fraction.size());
    std::string Digits = Integer + Fraction;
    Digits.erase(0, std::min(Digits.find_first_not_of('0'), Digits.size()));
    // Gives the same form as Printed and CanonicalDecimal, which the comparisons depend on:
    // "1.23450" starts as "123450" with -5 and ends as "12345" with -4, so its last zero does not
    // count as a decimal place.
    while (!Digits.empty() && Digits.back() == '0') {
        Digits.pop_back();
        ++Exponent;
    }
    if (Digits.empty()) {
        Exponent = 0;
    }
    Meaning.Digits = Digits;
    Meaning.Exponent = Exponent;
    const unsigned __int128 Int64Top = static_cast<unsigned __int128>(1) << 63;
    bool Holds = true;
    if (Column.Decimal()) {
        // Digits as they are, no double between: the places and the integer digits count.
        const long long Places = std::max(-Exponent, 0LL);
        // For precision 10 and scale 2, "1.234" has 3 places and fails, "123456789" has 9 integer
        // digits against 8 and fails, and "1.50" counts one place only. Zero counts none of
        // either.
        const long long IntegerDigits = std::max(static_cast<long long>(Digits.size()) + Exponent, 0LL);
        Holds = Places <= Column.Scale && IntegerDigits <= Column.Precision - Column.Scale;
        if (Holds) {
            Meaning.What = TWhat::Number;
        }
        return Meaning;
    }
    switch (Kind) {
    case TNumberKindKx::Integer:
    case TNumberKindKx::Largeint: {
        const unsigned __int128 Top = Kind == TNumberKindKx::Integer ? (1u << 31) : Int64Top;
        // The negative side reaches one further: 2147483648 is held with a minus and refused
        // without one. "7e1" is refused for its exponent although it is whole, while "5.0" has
        // lost its zero and passes.
        Holds = !HasExponent && Exponent >= 0 && AtMost(Digits, Exponent, Top - (Meaning.Negative ? 0 : 1));
        break;
    }
    case TNumberKindKx::Currency: {
        // The field keeps a double, given back at four decimals.
        const double Value =
            std::strtod((Digits.empty() ? "0" : Digits + "e" + std::to_string(Exponent)).c_str(), nullptr);
        // The double nearest a limit lies past it and stands for it.
        const bool Limit =
            Exponent == -4 && Digits == (Meaning.Negative ? "9223372036854775808" : "9223372036854775807");
        // Adding 4 to the exponent counts in ten-thousandths: "1.2345" is checked as 12345, and
        // "1.23456" fails with its exponent of -5. The printing catches what the double loses:
        // 123456789012345.6789 is in range but comes back as 123456789012345.6719.
        Holds = Exponent >= -4 && AtMost(Digits, Exponent + 4, Int64Top - (Meaning.Negative ? 0 : 1)) &&
                (Limit || Printed(PrintedWith("%.*f", 4, Value)) == std::pair{Digits, Exponent});
        break;
    }
    case TNumberKindKx::Float: {
        const double Value =
            std::strtod((Digits.empty() ? "0" : Digits + "e" + std::to_string(Exponent)).c_str(), nullptr);
        // "1e400" becomes infinity and "1e-400" becomes zero, and neither is what the text says. A
        // zero passes only when the text has no digit other than 0.
        Holds = std::isfinite(Value) && (Value != 0 || Digits.empty()) && GivesBack(Value, Digits, Exponent);
        break;
    }
    case TNumberKindKx::Single: {
        const float Value =
            std::strtof((Digits.empty() ? "0" : Digits + "e" + std::to_string(Exponent)).c_str(), nullptr);
        Holds = std::isfinite(Value) && (Value != 0 || Digits.empty()) && GivesBack(Value, Digits, Exponent);
        break;
    }
    }
    if (Holds) {
        Meaning.What = TWhat::Number;
    }
    return Meaning;
}

// The fields have to be described before Open, which builds the table from them. The table comes
// back open, with one posted record that holds 5 in every column. Nothing here frees it, so that
// falls to the caller.
TMemTableKx* MakeNumberKindsTable() {
    auto* Table = New<TMemTableKx>(nullptr);
    Table->SetName(u"Numbers");
    TMTDataStructKx* Struct = Table->MemTableData()->DataStruct();
    for (const TNumberColumn& Column : NumberColumns()) {
        AddRegistryField(*Struct, Column.Name, Column.Type, Column.Precision, Column.Scale);
    }
    Table->Open();
    ExpectRegistryClasses(*Table);
    Table->Append();
    for (const TNumberColumn& Column : NumberColumns()) {
        Table->FieldByName(Column.Name)->SetAsInteger(5);
    }
    Table->Post();
    return Table;
}

// An empty string means that the field holds what the text meant; otherwise the result is the held
// value for the failure message. It expects a meaning that ReferenceMeaning accepted for this very
// column, as the integer arithmetic below relies on its range checks.
std::string StoredMismatch(const TField& Field, const TNumberColumn& Column, const TNumberMeaning& Meaning) {
    const TNumberKindKx Kind = Column.Kind;
    const std::string Held = Utf16ToUtf8(Field.IsNull() ? String(u"Null") : Field.AsString());
    if (Meaning.What == TNumberMeaning::TWhat::Blank) {
        return Field.IsNull() ? std::string() : Held;
    }
    if (Field.IsNull()) {
        return Held;
    }
    if (Meaning.What == TNumberMeaning::TWhat::Named) {
        const double Value = Field.AsFloat();
        // A NaN matches whatever its sign, an infinity only with the right one.
        const bool Same =
            Meaning.Digits == "NAN" ? std::isnan(Value) : std::isinf(Value) && std::signbit(Value) == Meaning.Negative;
        return Same ? std::string() : Held + " (" + (Meaning.Negative ? "-" : "") + Meaning.Digits + ")";
    }
    const std::string Sign = Meaning.Negative ? "-" : "";
    const std::string Scientific =
        Sign + (Meaning.Digits.empty() ? "0" : Meaning.Digits) + "e" + std::to_string(Meaning.Exponent);
    if (Column.Decimal()) {
        // A zero is compared as a bare "0", without sign or power, because that is how
        // ExactFieldValue writes it; "-0" would fail otherwise.
        const std::string Exact = Meaning.Digits.empty() ? std::string("0") : Scientific;
        return ExactFieldValue(Field) == Exact ? std::string() : Held + " (" + Scientific + ")";
    }
    switch (Kind) {
    case TNumberKindKx::Integer:
    case TNumberKindKx::Largeint: {
        long long Expected = 0;
        for (const char C : Meaning.Digits) {
            Expected = Expected * 10 - (C - '0'); // held negative, so that the lowest value fits
        }
        // For a whole number the exponent is not negative: 1200 arrives as the digits "12" with 2
        // and gets its zeros back here.
        for (long long I = 0; I < Meaning.Exponent; ++I) {
            Expected *= 10;
        }
        if (!Meaning.Negative) {
            Expected = -Expected;
        }
        return Field.AsLargeInt() == Expected ? std::string() : Held;
    }
    case TNumberKindKx::Currency: {
        long long Scaled = 0;
        for (const char C : Meaning.Digits) {
            Scaled = Scaled * 10 - (C - '0');
        }
        // The scaled value counts ten-thousandths, so 1.5, the digits "15" with -1, is multiplied
        // by ten three times to 15000. The sum is not below 0, as a number with more than four
        // decimals was refused before.
        for (long long I = 0; I < Meaning.Exponent + 4; ++I) {
            Scaled *= 10;
        }
        if (!Meaning.Negative) {
            Scaled = -Scaled;
        }
        return Field.AsCurrency().Scaled == Scaled ? std::string() : Held + " (" + Scientific + ")";
    }
    case TNumberKindKx::Float:
        // Comparing as doubles lets a negative zero equal a positive one.
        return Field.AsFloat() == std::strtod(Scientific.c_str(), nullptr) ? std::string()
                                                                           : Held + " (" + Scientific + ")";
    case TNumberKindKx::Single:
        // Rounded to a float first and only then widened: the nearest double to 0.1 would not
        // equal a stored single.
        return Field.AsFloat() == std::strtof(Scientific.c_str(), nullptr) ? std::string()
                                                                           : Held + " (" + Scientific + ")";
    }
    return Held;
}

// Refused tells whether the way turned the text down. Turning down a number is wrong unless the
// way is given leave for it, taking what is no number is wrong, and a proper refusal must leave
// the value as it was. An accepted text is passed on to StoredMismatch. An empty string means that
// all is well.
std::string OutcomeMismatch(const TField& Field, const TNumberColumn& Column, const TNumberMeaning& Meaning,
                            bool Refused, bool MayRefuseNumber) {
    using TWhat = TNumberMeaning::TWhat;
    // 5 is what ExpectEveryWayReadsAsMeant puts into the field before each text; the two have to
    // agree.
    const bool Unchanged = !Field.IsNull() && Field.AsFloat() == 5;
    if (Refused || Meaning.What == TWhat::Refused) {
        // An infinity or NaN a way may refuse: a cell's keys and the number box have no text for it.
        const bool MayRefuse = Meaning.What != TWhat::Number || MayRefuseNumber;
        if (!Refused || !MayRefuse) {
            return Refused ? "refused a number"
                           : "took a text that is no number: " +
                                 Utf16ToUtf8(Field.IsNull() ? String(u"Null") : Field.AsString());
        }
        return Unchanged ? std::string() : "refused, yet the value changed";
    }
    const std::string Stored = StoredMismatch(Field, Column, Meaning);
    return Stored.empty() ? Stored : "stored " + Stored;
}

namespace {

// KX_TABLE_SAMPLE=K (./test.sh --sanitize sets it) reads every K-th text of the table for each way,
// locale and column: the sanitizers look for memory faults, which a sample shows as well, and the
// normal pass reads every text. The sample starts one text further for each locale and column, so
// each way still reads every text in one of them while K is at most their count.
std::size_t TableSample() {
    const char* Value = std::getenv("KX_TABLE_SAMPLE");
    const long K = Value != nullptr ? std::strtol(Value, nullptr, 10) : 1;
    // A value that is no number reads as 0, and anything not above 1 means every text is read. The
    // result is never 0, which the remainders in the caller need.
    return K > 1 ? static_cast<std::size_t>(K) : 1;
}

} // namespace

// Each text goes through the same round: set the field to 5, let the way store the text, commit,
// and compare with the reference meaning. The table must be open with a record to edit, and its
// fields must carry the names of NumberColumns.
void ExpectEveryWayReadsAsMeant(TMemTableKx& Table, const std::vector<TNumberWay>& Ways,
                                const std::vector<String>& Texts) {
    const std::size_t Sample = TableSample();
    std::size_t Pass = 0;
    for (const TNumberWay& Way : Ways) {
        for (const TNumberLocale& Locale : NumberLocales()) {
            // Lives to the end of this locale's turn, so both the storing and the field's text in
            // a message happen under it.
            const TFormatSettingsScope Scope(Locale.Settings);
            const Char Alt = Way.Alt(Locale.Settings);
            for (const TNumberColumn& Column : NumberColumns()) {
                TField* Field = Table.FieldByName(Column.Name);
                // One way makes 18 passes, two locales by nine columns. With a sample of 3 the
                // first pass reads the texts 0, 3, 6 and so on, the second 1, 4, 7.
                const std::size_t Offset = Pass++ % Sample;
                for (std::size_t I = 0; I < Texts.size(); ++I) {
                    const String& Text = Texts[I];
                    // A way without a Takes function gets every text.
                    if (I % Sample != Offset || (Way.Takes && !Way.Takes(Text))) {
                        continue;
                    }
                    // A way that refused may have left the record in edit; that is thrown away
                    // before the next round begins.
                    if (Table.State() != dsBrowse) {
                        Table.Cancel();
                    }
                    Table.Edit();
                    // Reset for each text, so that a value left by the one before cannot pass for
                    // an unchanged field.
                    Field->SetAsInteger(5);
                    Table.Post();
                    const bool Refused = Way.Store(Text, Column);
                    // Some ways leave the record open after storing. It is posted before the
                    // comparison, so that the value is judged after it has gone into the table.
                    if (Table.State() != dsBrowse) {
                        Table.Post();
                    }
                    // A way that changes the text before reading it says so through AsRead; the
                    // meaning is then that of the changed text, while the failure message shows
                    // the text as given.
                    const String Read = Way.AsRead ? Way.AsRead(Text, Locale.Settings) : Text;
                    const TNumberMeaning Meaning = ReferenceMeaning(Read, Column, Locale.Settings, Alt);
                    const bool MayRefuse = Way.MayRefuse && Way.MayRefuse(Meaning, Column, Read);
                    const std::string Wrong = OutcomeMismatch(*Field, Column, Meaning, Refused, MayRefuse);
                    EXPECT_EQ(Wrong, "") << Way.Name << ", " << Locale.Name << ", " << Utf16ToUtf8(Column.Name)
                                         << ": \"" << Utf16ToUtf8(Text) << "\"";
                }
            }
        }
    }
}

std::vector<String> RandomNumberTexts(std::size_t Count) {
    // The seed is fixed and not 0, so a failure comes back in the next run, and a shorter list is
    // always the beginning of a longer one.
    std::uint64_t State = 0x9E3779B97F4A7C15u;
    std::vector<String> Texts;
    for (std::size_t I = 0; I < Count; ++I) {
        Texts.push_back(RandomNumberText(State));
    }
    return Texts;
}

// Has the parameters of a way's MayRefuse and marks numbers that need more than 15 digits. How
// digits are counted depends on the kind, since a Currency is counted with its four decimals and a
// whole number with its trailing zeros.
bool BeyondTheNumberBox(const TNumberMeaning& Meaning, const TNumberColumn& Column, const String&) {
    const long long Digits = static_cast<long long>(Meaning.Digits.size());
    switch (Column.Kind) {
    case TNumberKindKx::Float:
    case TNumberKindKx::Single:
        return Digits > 15;
    case TNumberKindKx::Currency:
        // 123456789012.5 has 13 digits and the exponent -1, so 13 - 1 + 4 = 16 and it is beyond;
        // 12345678901.5 comes to 15 and is not.
        return Digits + Meaning.Exponent + 4 > 15;
    default:
        // The zeros dropped from the digits count again: 1e17 is one digit and 17 zeros, which
        // makes 18.
        return Digits + std::max(Meaning.Exponent, 0LL) > 15;
    }
}

} // namespace kx::test

namespace kx::test {

namespace {

// A decimal in ASCII ("-", digits, ".", fraction, "e" and a power) as its canonical form.
std::string CanonicalDecimal(const std::string& Text) {
    const bool Negative = !Text.empty() && Text[0] == '-';
    std::string Digits;
    long long Exponent = 0;
    bool Point = false;
    size_t I = Negative ? 1 : 0;
    for (; I < Text.size() && Text[I] != 'e' && Text[I] != 'E'; ++I) {
        if (Text[I] == '.') {
            Point = true;
            continue;
        }
        Digits += Text[I];
        // Every digit after the point lowers the power by one, so that the digits can be read as a
        // whole number.
        Exponent -= Point ? 1 : 0;
    }
    if (I < Text.size()) {
        Exponent += std::stoll(Text.substr(I + 1));
    }
    Digits.erase(0, std::min(Digits.find_first_not_of('0'), Digits.size()));
    while (!Digits.empty() && Digits.back() == '0') {
        Digits.pop_back();
        ++Exponent;
    }
    if (Digits.empty()) {
        return "0";
    }
    return (Negative ? "-" : "") + Digits + "e" + std::to_string(Exponent);
}

template <class TFloat> std::string ShortestDecimal(TFloat Value) {
    // Names are settled first, since CanonicalDecimal would take their letters for digits.
    if (std::isnan(Value)) {
        return "NAN";
    }
    if (std::isinf(Value)) {
        return Value < 0 ? "-INF" : "INF";
    }
    char Buffer[64];
    // Without a precision to_chars writes the fewest digits that read back as the same value of
    // that type. So the type matters: 0.1 as a float gives "1e-1", but the same value widened to a
    // double gives 0.10000000149011612.
    const auto End = std::to_chars(std::begin(Buffer), std::end(Buffer), Value, std::chars_format::scientific).ptr;
    return CanonicalDecimal(std::string(Buffer, End));
}

// The scaled integer counts ten-thousandths: 15000 becomes "15000e-4" and then "15e-1".
std::string ScaledDecimal(Int64 Scaled) {
    return CanonicalDecimal(std::to_string(Scaled) + "e-4");
}

// The digits of a BCD number from its nibbles: Precision digits, the last Scale after the point.
std::string BcdDecimal(const TBcd& Value) {
    std::string Digits;
    for (int I = 0; I < Value.Precision; ++I) {
        const Byte Pair = Value.Fraction[static_cast<size_t>(I / 2)];
        // Two digits share a byte, the earlier one in the high half: with a precision of 3 the
        // bytes 0x12 0x30 give "123", and a scale of 2 makes that 1.23.
        Digits += static_cast<char>('0' + (I % 2 == 0 ? Pair >> 4 : Pair & 0x0F));
    }
    return CanonicalDecimal((Value.IsNegative() ? "-" : "") + Digits + "e-" + std::to_string(Value.Scale()));
}

// The Currency scaled integer of Text ("-", digits, "." and up to four decimals).
Int64 ScaledOf(const std::string& Text) {
    const size_t Point = std::min(Text.find('.'), Text.size());
    std::string Fraction = Point < Text.size() ? Text.substr(Point + 1) : std::string();
    // Fills or cuts the fraction to four digits, so "0.5" counts 5000 ten-thousandths and not 5.
    Fraction.resize(4, '0');
    const bool Negative = Text[0] == '-';
    const std::string Whole = Text.substr(Negative ? 1 : 0, Point - (Negative ? 1 : 0));
    const unsigned long long Magnitude = std::stoull(Whole.empty() ? "0" : Whole) * 10000 + std::stoull(Fraction);
    // The magnitude is unsigned because that of -922337203685477.5808 is 2^63, one more than Int64
    // holds as a positive number; negating before the cast gives the lowest value without
    // overflow.
    return Negative ? static_cast<Int64>(0 - Magnitude) : static_cast<Int64>(Magnitude);
}

} // namespace

const std::vector<TFieldKindCase>& FieldKindCases() {
    // The values are written the way SetFieldKindValue reads them: days for dates and times, days
    // and a zone for an offset stamp, "1" or "0" for a Boolean. For the text kinds the first
    // number is the length. The Float values 2958466 and -693594 lie one day outside what
    // DaysOfTheField accepts, so a date field must not hold them.
    static const std::vector<TFieldKindCase> Cases = {
        {u"Integer", ftInteger, 0, 0, {"-2147483648", "2147483647", "0"}},
        {u"Largeint", ftLargeint, 0, 0, {"9223372036854775807", "-9007199254740993", "3000000000"}},
        {u"Float",
         ftFloat,
         0,
         0,
         {"1e21", "NAN", "5e-324", "0.30000000000000004", "1.7976931348623157e308", "2958466", "-693594", "1.5",
          "9007199254740992"}},
        {u"Currency", ftCurrency, 0, 0, {"922337203685477.5807", "-922337203685477.5808", "1.2345", "0.0001"}},
        {u"Single", ftSingle, 0, 0, {"0.1", "3.4028235e38", "1e-45"}},
        {u"Extended", ftExtended, 0, 0, {"0.30000000000000004", "123456789.12345678", "1e21", "-5e-324"}},
        {u"BCD18_4", ftBCD, 18, 4, {"99999999999999.9999", "-0.0001", "1.2345"}},
        {u"BCD10_2", ftBCD, 10, 2, {"12345678.99", "-0.01", "0.5"}},
        {u"BCD6_0", ftBCD, 6, 0, {"999999", "-999999"}},
        {u"FMTBcd26_6", ftFMTBcd, 26, 6, {"12345678901234567890.123456", "9007199254740993", "0.000001"}},
        {u"FMTBcd18_2", ftFMTBcd, 18, 2, {"9999999999999999.99", "0.3"}},
        {u"Date", ftDate, 0, 0, {"-693593", "2958465", "0"}},
        {u"Time", ftTime, 0, 0, {"0.5", "0.75"}},
        {u"DateTime", ftDateTime, 0, 0, {"45000.75", "-693593", "2958465.5"}},
        {u"TimeStamp", ftTimeStamp, 0, 0, {"45000.5", "0.25"}},
        {u"TimeStampOffset",
         ftTimeStampOffset,
         0,
         0,
         {"44958.500005787037 +03:00", "2958465.9999884259 -12:30", "45000.25 +00:00", "0.5 +23:59"}},
        {u"Boolean", ftBoolean, 0, 0, {"1", "0"}},
        {u"String", ftString, 40, 0, {"12,5", "abc", "Москва, \"центр\"", ""}},
        {u"WideString",
         ftWideString,
         60,
         0,
         {"-7", "1 234,5", "01.02.2023", "True", "a\u4E2Db", "Санкт-Петербург, Невский проспект, дом 28, кв. 1"}},
    };
    return Cases;
}

const std::vector<TFieldType>& MemTableKinds() {
    static const std::vector<TFieldType> Kinds = [] {
        std::vector<TFieldType> List;
        // Walks the enumeration by number up to ftSingle, so a type numbered after it is not
        // tried.
        for (int T = static_cast<int>(ftUnknown); T <= static_cast<int>(ftSingle); ++T) {
            const auto Type = static_cast<TFieldType>(T);
            if (DataFieldClassForType(Type) == nullptr) {
                continue;
            }
            // Each type gets a fresh table with one field, so that a failed Open does not disturb
            // the next try. A type is listed only if it has a data field class and its table
            // opens.
            TOwnedPtr<TMemTableKx> Table(New<TMemTableKx>(nullptr));
            TMTDataFieldKx* Field = Table->MemTableData()->DataStruct()->CreateField(*DataFieldClassForType(Type));
            Field->AssignDataType(Type);
            Field->SetFieldName(u"F");
            try {
                Table->Open();
            } catch (const Exception&) {
                continue;
            }
            List.push_back(Type);
        }
        return List;
    }();
    return Kinds;
}

TMemTableKx* MakeFieldKindsTable() {
    auto* Table = New<TMemTableKx>(nullptr);
    Table->SetName(u"Kinds");
    TMTDataStructKx* Struct = Table->MemTableData()->DataStruct();
    for (const TFieldKindCase& Kind : FieldKindCases()) {
        AddRegistryField(*Struct, Kind.Name, Kind.Type, Kind.Precision, Kind.Scale);
    }
    Table->Open();
    ExpectRegistryClasses(*Table);
    // Adds one record without setting a value; SetFieldKindValue fills its fields later, under
    // edit.
    Table->Append();
    Table->Post();
    return Table;
}

void SetFieldKindValue(TField& Field, const std::string& Text) {
    switch (Field.DataType()) {
    case ftInteger:
    case ftLargeint:
        Field.SetAsLargeInt(std::stoll(Text));
        return;
    case ftFloat:
    case ftExtended:
    case ftCurrency:
    case ftSingle:
        Field.SetAsFloat(std::strtod(Text.c_str(), nullptr));
        return;
    case ftBCD:
        // Goes through the scaled integer with no double between, so 99999999999999.9999 arrives
        // with all its digits. This way carries four decimals at most.
        Field.SetAsCurrency(Currency::FromScaled(ScaledOf(Text)));
        return;
    case ftFMTBcd: {
        String Number = Utf8ToUtf16(Text);
        // StrToBcd reads the number in the current locale, so the point of the case text is first
        // replaced by that locale's separator.
        std::replace(Number.begin(), Number.end(), u'.', FormatSettings().DecimalSeparator);
        Field.SetAsVariant(VarFMTBcdCreate(StrToBcd(Number)));
        return;
    }
    case ftBoolean:
        Field.SetAsBoolean(Text == "1");
        return;
    case ftString:
    case ftWideString:
        // An empty text is stored as Null and not as an empty string.
        if (Text.empty()) {
            Field.Clear();
        } else {
            Field.SetAsString(Utf8ToUtf16(Text));
        }
        return;
    case ftTimeStampOffset: {
        // strtod stops at the blank, so this reads the days alone and the zone is added below.
        TSQLTimeStampOffset Stamp = DateTimeToSQLTimeStampOffset(std::strtod(Text.c_str(), nullptr));
        if (const std::size_t Blank = Text.find(' '); Blank != std::string::npos) {
            const int Sign = Text[Blank + 1] == '-' ? -1 : 1;
            // After the blank come the sign, two digits of hours, a colon and two of minutes. The
            // sign goes to both parts: "-12:30" gives -12 and -30.
            Stamp.TimeZoneHour = static_cast<SmallInt>(Sign * std::stoi(Text.substr(Blank + 2, 2)));
            Stamp.TimeZoneMinute = static_cast<SmallInt>(Sign * std::stoi(Text.substr(Blank + 5, 2)));
        }
        Field.SetAsVariant(VarSQLTimeStampOffsetCreate(Stamp));
        return;
    }
    default:
        // Dates, times and plain time stamps are given as a count of days with the time as its
        // fraction.
        Field.SetAsDateTime(std::strtod(Text.c_str(), nullptr));
        return;
    }
}

// The kinds whose value is a binary float. Between two of them a copy may be judged by the bits of
// the double, where decimal digits would differ.
bool KeepsBinaryFloat(const TField& Field) {
    const TFieldType Type = Field.DataType();
    return Type == ftFloat || Type == ftExtended || Type == ftSingle || Type == ftDate || Type == ftTime ||
           Type == ftDateTime;
}

// Gives one text for one value whatever the field's kind, so values of two fields can be compared
// as strings. Numbers and days take the canonical decimal, strings stand in quotes, so the text 5
// and the number 5 stay apart, and an empty field gives "Null".
std::string ExactFieldValue(const TField& Field) {
    if (Field.IsNull()) {
        return "Null";
    }
    const Variant Value = Field.AsVariant();
    switch (Field.DataType()) {
    case ftInteger:
    case ftLargeint:
        return CanonicalDecimal(std::to_string(Value.AsInt64()));
    case ftFloat:
    case ftExtended:
        return ShortestDecimal(Value.AsDouble());
    case ftSingle:
        // Narrowed back to a float, so a single that holds 0.1 gives "1e-1" and not the long
        // digits of its double.
        return ShortestDecimal(static_cast<float>(Value.AsDouble()));
    case ftCurrency: {
        // The double given back at four decimals; the one nearest a limit stands for it.
        const long double Scaled = std::nearbyintl(static_cast<long double>(Value.AsDouble()) * 10000);
        const long double Max = static_cast<long double>(std::numeric_limits<Int64>::max());
        // Values at the ends are replaced before the cast, because casting one outside the range
        // of Int64 has no defined result.
        return ScaledDecimal(Scaled >= Max    ? std::numeric_limits<Int64>::max()
                             : Scaled <= -Max ? std::numeric_limits<Int64>::min()
                                              : static_cast<Int64>(Scaled));
    }
    case ftBCD:
        return ScaledDecimal(Value.AsCurrency().Scaled);
    case ftFMTBcd:
        return BcdDecimal(VarToBcd(Value));
    case ftBoolean:
        return Value.AsBoolean() ? "True" : "False";
    case ftString:
    case ftWideString:
        return '"' + Utf16ToUtf8(Value.AsString()) + '"';
    case ftTimeStampOffset: {
        // The count of days, and a zone but +00:00 after it.
        const TSQLTimeStampOffset Stamp = VarToSQLTimeStampOffset(Value);
        const std::string Days = ShortestDecimal(static_cast<double>(Field.AsDateTime()));
        if (Stamp.TimeZoneHour == 0 && Stamp.TimeZoneMinute == 0) {
            return Days;
        }
        char Zone[16];
        // Hours and minutes are joined before the sign is taken: for a zone of 0 hours and -30
        // minutes the hours alone would show a plus.
        const int Minutes = Stamp.TimeZoneHour * 60 + Stamp.TimeZoneMinute;
        std::snprintf(Zone, sizeof Zone, " %c%02d:%02d", Minutes < 0 ? '-' : '+', std::abs(Minutes) / 60,
                      std::abs(Minutes) % 60);
        return Days + Zone;
    }
    default:
        return ShortestDecimal(static_cast<double>(Field.AsDateTime()));
    }
}

// Whether a date or time field's count of days is a value of it: a day of the calendar, from
// 0001-01-01 (its times counted forward from -693593, down to the day before) to 9999-12-31, a
// date's without a time, a time's without a day.
bool DaysOfTheField(const TField& Field) {
    const TFieldType Type = Field.DataType();
    if (Type != ftDate && Type != ftTime && Type != ftDateTime && Type != ftTimeStamp && Type != ftTimeStampOffset) {
        return true;
    }
    const double Days = Field.AsDateTime();
    // Written as a negated range so that a NaN, for which each comparison is false, is turned down
    // too.
    if (!(Days > -693594 && Days < 2958466)) {
        return false;
    }
    return Type == ftDate ? Days == std::floor(Days) : Type != ftTime || (Days >= 0 && Days < 1);
}

// Takes down what the field holds, so that HoldsCopiedValue can judge a target without the source.
// Exact is filled for every kind of value, the other members only where the kind uses them; a Null
// returns early with the default kind.
TCopiedValue CopiedValueOf(const TField& Field) {
    TCopiedValue Given;
    Given.Exact = ExactFieldValue(Field);
    if (Field.IsNull()) {
        return Given;
    }
    switch (Field.DataType()) {
    case ftBoolean:
        Given.Kind = TCopiedValue::TKind::Boolean;
        Given.Truth = Field.AsVariant().AsBoolean();
        return Given;
    case ftString:
    case ftWideString:
        Given.Kind = TCopiedValue::TKind::Text;
        Given.Text = Field.AsVariant().AsString();
        return Given;
    case ftTimeStampOffset: {
        // Its text, the milliseconds after the seconds: what a text column takes of it.
        Given.Kind = TCopiedValue::TKind::Stamp;
        const TSQLTimeStampOffset Stamp = VarToSQLTimeStampOffset(Field.AsVariant());
        Given.Text = Field.AsString();
        if (Stamp.Fractions != 0) {
            char Digits[8];
            std::snprintf(Digits, sizeof Digits, "%03u", static_cast<unsigned>(Stamp.Fractions));
            // The text ends in a blank, a sign and hh:mm, seven characters, and the fraction goes
            // in before them: 5 milliseconds turn "12:00:00 +03:00" into "12:00:00.005 +03:00" in
            // the full-stop locale.
            Given.Text.insert(Given.Text.size() - 7,
                              String(1, FormatSettings().DecimalSeparator) + Utf8ToUtf16(std::string(Digits)));
        }
        return Given;
    }
    default:
        Given.Kind = TCopiedValue::TKind::Number;
        Given.Binary = KeepsBinaryFloat(Field);
        // Kept only for binary kinds, for the comparison by bits in HoldsCopiedNumber.
        Given.Double = Given.Binary ? Field.AsFloat() : 0;
        return Given;
    }
}

namespace {

bool IsTextField(const TField& Field) {
    return Field.DataType() == ftString || Field.DataType() == ftWideString;
}

bool IsDaysField(const TField& Field) {
    const TFieldType Type = Field.DataType();
    return Type == ftDate || Type == ftTime || Type == ftDateTime || Type == ftTimeStamp || Type == ftTimeStampOffset;
}

// The number column of the shared tables a field of the copy matrix reads a text as.
TNumberColumn NumberColumnOf(const TField& Field) {
    using K = TNumberKindKx;
    const TFieldType Type = Field.DataType();
    const K Kind = Type == ftInteger                     ? K::Integer
                   : Type == ftLargeint                  ? K::Largeint
                   : Type == ftCurrency || Type == ftBCD ? K::Currency
                   : Type == ftSingle                    ? K::Single
                                                         : K::Float;
    // Precision and scale are found by the field's name, so the target must be named as in
    // FieldKindCases; any other name gets 0 for both.
    for (const TFieldKindCase& Case : FieldKindCases()) {
        if (Field.FieldName() == Case.Name) {
            return {0, Case.Name, Type, Kind, Case.Precision, Case.Scale};
        }
    }
    return {0, u"", Type, Kind, 0, 0};
}

// A meaning's number in the canonical form of ExactFieldValue.
std::string CanonicalMeaning(const TNumberMeaning& Meaning) {
    if (Meaning.What == TNumberMeaning::TWhat::Named) {
        // A NaN is written without its sign, as ShortestDecimal writes it.
        return Meaning.Digits == "NAN" ? "NAN" : (Meaning.Negative ? "-INF" : "INF");
    }
    if (Meaning.Digits.empty()) {
        return "0";
    }
    return (Meaning.Negative ? "-" : "") + Meaning.Digits + "e" + std::to_string(Meaning.Exponent);
}

// Days from 30.12.1899 to the day of a plain date text dd.mm.yyyy, by the proleptic Gregorian
// calendar; nothing for any other text.
std::optional<long long> PlainDateDays(const String& Text) {
    static const std::regex Date(R"(^(\d{1,2})\.(\d{1,2})\.(\d{4})$)");
    std::smatch M;
    const std::string Narrow = Utf16ToUtf8(Text);
    if (!std::regex_match(Narrow, M, Date)) {
        return std::nullopt;
    }
    const long long Day = std::stoll(M[1].str());
    const long long Month = std::stoll(M[2].str());
    long long Year = std::stoll(M[3].str());
    const int MonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool Leap = Year % 4 == 0 && (Year % 100 != 0 || Year % 400 == 0);
    // Checks the day against its month, February with 29 in a leap year, so that "31.04.2023" is
    // no date.
    if (Year < 1 || Month < 1 || Month > 12 || Day < 1 || Day > MonthDays[Month - 1] + (Month == 2 && Leap)) {
        return std::nullopt;
    }
    // Days since 01.03.0000 of the day, the year counted from March.
    Year -= Month <= 2;
    const long long Era = Year / 400;
    const long long YearOfEra = Year - Era * 400;
    // The months from March are numbered 0 to 11, and the formula gives the days before each: 0,
    // 31, 61 and so on, without a table.
    const long long DayOfYear = (153 * (Month + (Month > 2 ? -3 : 9)) + 2) / 5 + Day - 1;
    const long long DayOfEra = YearOfEra * 365 + YearOfEra / 4 - YearOfEra / 100 + DayOfYear;
    // 400 years have 146097 days. For 01.02.2023 the year is 2022, the era 5 and the day of the
    // era 8372, together 738857; less 693899 that is 44958.
    const long long FromMarch0000 = Era * 146097 + DayOfEra;
    // 30.12.1899 is day 693899 from 01.03.0000.
    return FromMarch0000 - 693899;
}

// A text a Boolean field reads: the start of "True" or "False", case ignored.
std::optional<bool> BooleanOfText(const String& Text) {
    std::string Lower = Utf16ToUtf8(Text);
    std::transform(Lower.begin(), Lower.end(), Lower.begin(), [](char C) { return C >= 'A' && C <= 'Z' ? C + 32 : C; });
    // Every word starts with the empty string, so without this test an empty text would read as
    // True.
    if (Lower.empty()) {
        return std::nullopt;
    }
    if (std::string("true").starts_with(Lower)) {
        return true;
    }
    if (std::string("false").starts_with(Lower)) {
        return false;
    }
    return std::nullopt;
}

// A number's text in a string field, in the locale's notation, as the canonical decimal.
std::string NumberOfText(const String& Text, const TFormatSettings& Settings) {
    std::string Upper;
    for (const Char C : Text) {
        // Any character outside ASCII other than the decimal separator becomes '?', which the
        // pattern below rejects; a number grouped with no-break spaces is therefore not accepted.
        Upper += C == Settings.DecimalSeparator ? '.' : C < 0x80 ? static_cast<char>(std::toupper(C)) : '?';
    }
    if (Upper == "NAN" || Upper == "INF" || Upper == "-INF") {
        return Upper;
    }
    if (!std::regex_match(Upper, std::regex(R"(^-?\d+(\.\d+)?(E[+-]?\d+)?$)"))) {
        return "not a number";
    }
    return CanonicalDecimal(Upper);
}

// Compares decimal values first. If they differ and the source was a binary float, a target with
// the very same double also counts, since a single may travel widened to a double.
bool HoldsCopiedNumber(const TField& Field, const TCopiedValue& Given, const TFormatSettings& Settings) {
    if (Field.DataType() == ftBoolean) {
        const bool Truth = Field.AsVariant().AsBoolean();
        // True stands for 1 or -1 only and False for 0 only; a 5 copied into a Boolean field is
        // not held.
        return Truth ? Given.Exact == "1e0" || Given.Exact == "-1e0" : Given.Exact == "0";
    }
    if (IsTextField(Field)) {
        String Text = Field.AsVariant().AsString();
        const std::string Held = NumberOfText(Text, Settings);
        // The second chance below is only for a text that is a number and came from a binary
        // float; otherwise this comparison is final.
        if (Held == Given.Exact || !Given.Binary || Held == "not a number") {
            return Held == Given.Exact;
        }
        // The shortest digits of a single read as a double: the double it travelled as.
        std::replace(Text.begin(), Text.end(), Settings.DecimalSeparator, u'.');
        const std::string Narrow = Utf16ToUtf8(Text);
        double Back = 0;
        const auto Read = std::from_chars(Narrow.data(), Narrow.data() + Narrow.size(), Back);
        // A single 0.1 may arrive as the text 0.10000000149011612: its digits differ from the
        // "1e-1" of the source, but it reads as the very double the source gave. The whole text
        // has to be read, and comparing bits also tells -0 from 0.
        return Read.ptr == Narrow.data() + Narrow.size() && std::memcmp(&Back, &Given.Double, sizeof Back) == 0;
    }
    // Stands before the equality test, as a day field could hold the right number and still be
    // outside the calendar or carry a time its kind does not have.
    if (!DaysOfTheField(Field)) {
        return false;
    }
    if (ExactFieldValue(Field) == Given.Exact) {
        return true;
    }
    if (!Given.Binary || !KeepsBinaryFloat(Field)) {
        return false;
    }
    const double Held = Field.AsFloat();
    return std::memcmp(&Held, &Given.Double, sizeof Held) == 0;
}

// A field that is not Null holds a text given.
bool HoldsCopiedText(const TField& Field, const String& Text, const TFormatSettings& Settings) {
    if (IsTextField(Field)) {
        return Field.AsVariant().AsString() == Text;
    }
    if (Field.DataType() == ftBoolean) {
        const std::optional<bool> Truth = BooleanOfText(Text);
        return Truth.has_value() && Field.AsVariant().AsBoolean() == *Truth;
    }
    if (IsDaysField(Field)) {
        // Only plain dates count, and they mean midnight: "01.02.2023" has to be held as 44958
        // days. A time field has no place for a day and is turned down.
        const std::optional<long long> Days = PlainDateDays(Text);
        return Days.has_value() && Field.DataType() != ftTime &&
               ExactFieldValue(Field) == ShortestDecimal(static_cast<double>(*Days));
    }
    // Passing the decimal separator as the alternative one switches the alternative off, so a
    // copied text is read in the locale's own notation only.
    const TNumberMeaning Meaning = ReferenceMeaning(Text, NumberColumnOf(Field), Settings, Settings.DecimalSeparator);
    return (Meaning.What == TNumberMeaning::TWhat::Number || Meaning.What == TNumberMeaning::TWhat::Named) &&
           ExactFieldValue(Field) == CanonicalMeaning(Meaning);
}

// A Null field holds a text given when the text is blank and the field a number's.
bool EmptiedByText(const TField& Field, const String& Text, const TFormatSettings& Settings) {
    // Text, day and Boolean fields are left out: when one of them is Null after a copied text,
    // even a blank one, the text counts as lost.
    if (IsTextField(Field) || IsDaysField(Field) || Field.DataType() == ftBoolean) {
        return false;
    }
    return ReferenceMeaning(Text, NumberColumnOf(Field), Settings, Settings.DecimalSeparator).What ==
           TNumberMeaning::TWhat::Blank;
}

// Whether the 8-bit code page has every character of Text: ASCII and the Russian letters.
bool CodePageHolds(const String& Text) {
    return std::all_of(Text.begin(), Text.end(), [](Char C) {
        // Ё and ё are named apart because they lie outside the run from А to я.
        return C < 0x80 || (C >= u'\u0410' && C <= u'\u044F') || C == u'\u0401' || C == u'\u0451';
    });
}

} // namespace

// The target's Null is dealt with first, since it can stand for a copied Null or for a blank text
// in a number field, such as an empty string; the branches below can then read a value. Settings
// must be the locale the copy was made in, as numbers in text fields are read with its separator.
bool HoldsCopiedValue(const TField& Field, const TCopiedValue& Given, const TFormatSettings& Settings) {
    if (Field.IsNull()) {
        return Given.Kind == TCopiedValue::TKind::Null ||
               (Given.Kind == TCopiedValue::TKind::Text && EmptiedByText(Field, Given.Text, Settings));
    }
    switch (Given.Kind) {
    case TCopiedValue::TKind::Null:
        return false;
    case TCopiedValue::TKind::Number:
        return HoldsCopiedNumber(Field, Given, Settings);
    case TCopiedValue::TKind::Boolean:
        if (IsTextField(Field)) {
            return Field.AsVariant().AsString() == (Given.Truth ? u"True" : u"False");
        }
        // A number field that shows 1 for a copied True does not count as holding it.
        return Field.DataType() == ftBoolean && Field.AsVariant().AsBoolean() == Given.Truth;
    case TCopiedValue::TKind::Text:
        return HoldsCopiedText(Field, Given.Text, Settings);
    case TCopiedValue::TKind::Stamp:
        // Its text on a text column; the same stamp on its own kind; on another moment's field, only
        // a stamp of no zone, as the moment that field holds whole.
        if (IsTextField(Field)) {
            return Field.AsVariant().AsString() == Given.Text;
        }
        // Exact ends in the zone unless that is +00:00, so a field without a zone can equal only a
        // stamp without one.
        return IsDaysField(Field) && DaysOfTheField(Field) && ExactFieldValue(Field) == Given.Exact;
    }
    return false;
}

// True only for a text field, and there for a Boolean, whatever the field's length, and for a text
// or stamp that fits its length. A plain string field also needs each character in its code page,
// so a text with a Chinese letter must be taken by ftWideString only. Numbers and Nulls give
// false.
bool MustTakeCopiedValue(const TField& Field, const TCopiedValue& Given) {
    if (!IsTextField(Field)) {
        return false;
    }
    if (Given.Kind == TCopiedValue::TKind::Boolean) {
        return true;
    }
    if (Given.Kind == TCopiedValue::TKind::Stamp) {
        return static_cast<int>(Given.Text.size()) <= Field.Size();
    }
    return Given.Kind == TCopiedValue::TKind::Text && static_cast<int>(Given.Text.size()) <= Field.Size() &&
           (Field.DataType() == ftWideString || CodePageHolds(Given.Text));
}

} // namespace kx::test
