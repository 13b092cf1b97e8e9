// NumberTextKxTest.cpp: the number box's text routines in a comma-and-space locale and in a
// full-stop locale: cleaning typed and pasted texts, grouping, limits, rounding and edit formats.
#include "editors/NumberTextKx.h"
#include "memtable/MemTableKx.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Unicode.h"
#include "tests/support/NumberTextCases.h"

#include <gtest/gtest.h>

namespace kx::test {
namespace {

TFormatSettings CommaSpace() {
    TFormatSettings S;
    S.DecimalSeparator = u',';
    S.ThousandSeparator = u' ';
    return S;
}

TFormatSettings PointComma() {
    TFormatSettings S;
    S.DecimalSeparator = u'.';
    S.ThousandSeparator = u',';
    return S;
}

struct TextCase {
    const char16_t* In;
    const char16_t* Out;
};

TEST(NumberTextKx, TextToNumberTextCommaLocale) {
    const TextCase Cases[] = {
        {u"1234.5", u"1234,5"},
        {u"1.234.5", u"12345"},
        {u"1 234,5", u"1234,5"},
        {u"-12-3", u"-123"},
        {u"12-3", u"123"},
        {u"a1b2", u"12"},
        {u"1e5e", u"1e5"},
        {u"1E-5", u"1E-5"},
        {u"-1e+5-", u"-1e+5"},
        {u"1,5.2", u"1,52"},
        {u"", u""},
    };
    for (const TextCase& C : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(C.In));
        EXPECT_EQ(TextToNumberText(C.In, CommaSpace(), u'.'), C.Out);
    }
    EXPECT_EQ(TextToNumberText(u"1,234.5", PointComma(), u'.'), u"1234.5");
}

// A number text from outside reads as the number it means, in the locale's notation, dropping only
// what changes no number (blanks and a currency string around it, line breaks after it, separators
// of whole groups of three of one kind, the alternative decimal separator standing for the
// locale's), or is refused with the reason.
TEST(NumberTextKx, ReadNumberTextGivesTheNumberMeantOrTheReasonForNone) {
    const TFormatSettings Russian = TFormatSettings::Russian(); // ',' and a no-break space, "₽"
    const TFormatSettings Dot = TFormatSettings::Invariant();   // '.' and ','
    using K = TNumberKindKx;
    using R = TNumberRefusalKx;
    const struct {
        const TFormatSettings& Settings;
        Char Alt;
        K Kind;
        const char16_t* In;
        const char16_t* Out; // nullptr: refused
        R Why;
    } Cases[] = {
        {Russian, u'.', K::Float, u" 12 ", u"12", R::None},
        {Russian, u'.', K::Float, u"\t\u22125\u00A0", u"-5", R::None},
        {Russian, u'.', K::Float, u"-12\u00A0345\u00A0678,25", u"-12345678,25", R::None},
        {Russian, u'.', K::Float, u"12,50 ₽", u"12,50", R::None},
        {Russian, u'.', K::Float, u"₽ 12", u"12", R::None},
        {Russian, u'.', K::Float, u"5 руб.", u"5", R::None},
        {Russian, u'.', K::Float, u"€5", u"5", R::None},
        {Russian, u'.', K::Float, u"1234.5", u"1234,5", R::None},
        {Russian, u'.', K::Float, u".5", u"0,5", R::None},
        {Russian, u',', K::Currency, u",25", u"0,25", R::None},
        {Russian, u'.', K::Float, u"(5)", u"-5", R::None},
        {Russian, u'.', K::Float, u"7e1", u"7e1", R::None},
        {Russian, u'.', K::Float, u"1 234,5\r\n", u"1234,5", R::None},
        {Russian, u'.', K::Integer, u"12\n", u"12", R::None},
        {Russian, u'.', K::Integer, u"1,00", u"1", R::None},
        {Russian, u'.', K::Currency, u"1,23450", u"1,23450", R::None},
        {Russian, u'.', K::Float, u"", u"", R::None},
        {Russian, u'.', K::Float, u"  \r\n", u"", R::None},
        {Russian, u'.', K::Float, u"1\n234", nullptr, R::LineBreak},
        {Russian, u'.', K::Float, u"12\r8", nullptr, R::LineBreak},
        {Russian, u'.', K::Float, u"₽", nullptr, R::NoNumber},
        {Russian, u'.', K::Float, u" ¤ ", nullptr, R::NoNumber},
        {Russian, u'.', K::Float, u"-", nullptr, R::NoNumber},
        {Russian, u'.', K::Float, u"5%", nullptr, R::Characters},
        {Russian, u'.', K::Float, u"12abc", nullptr, R::Characters},
        {Russian, u'.', K::Float, u"$1F", nullptr, R::Characters},
        {Russian, u'.', K::Integer, u"0x10", nullptr, R::Characters},
        {Russian, u'.', K::Float, u"#10", nullptr, R::Characters},
        {Russian, u'.', K::Float, u"(-5)", nullptr, R::Characters},
        {Russian, u'.', K::Float, u"1.234.5", nullptr, R::Characters},
        {Russian, u'.', K::Float, u"12 8", nullptr, R::Grouping},
        {Russian, u'.', K::Float, u"1234 567", nullptr, R::Grouping},
        {Russian, u'.', K::Float, u"1 234\u00A0567", nullptr, R::Grouping},
        {Russian, u'.', K::Integer, u"1,5", nullptr, R::Fraction},
        {Russian, u'.', K::Largeint, u"7e1", nullptr, R::Fraction},
        {Russian, u'.', K::Currency, u"1,23456", nullptr, R::Fraction},
        {Russian, u'.', K::Integer, u"2147483648", nullptr, R::Range},
        {Russian, u'.', K::Integer, u"-2147483648", u"-2147483648", R::None},
        {Russian, u'.', K::Largeint, u"9223372036854775808", nullptr, R::Range},
        {Russian, u'.', K::Float, u"1e400", nullptr, R::Range},
        {Russian, u'.', K::Float, u"1e-400", nullptr, R::Range},
        {Dot, u',', K::Float, u"1,234", u"1234", R::None},
        {Dot, u',', K::Float, u"1,234.5", u"1234.5", R::None},
        {Dot, u',', K::Float, u"1,5", u"1.5", R::None},     // no group of three: the comma is the decimal separator
        {Dot, u',', K::Float, u"0,123", u"0.123", R::None}, // no one groups "0,123"
        {Dot, u',', K::Float, u"11 351,070", nullptr, R::Grouping},
        {Dot, u',', K::Float, u"1,23,456", nullptr, R::Grouping},
        {Dot, u'.', K::Float, u"1,5", nullptr, R::Grouping}, // no alternative separator
        {Dot, u'.', K::Float, u"$.50", u"0.50", R::None},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(String(C.In) + u" with " + C.Settings.DecimalSeparator));
        const TNumberReadingKx Reading = ReadNumberText(C.In, C.Kind, C.Settings, C.Alt);
        EXPECT_EQ(Reading.Refusal, C.Why);
        if (C.Out != nullptr) {
            EXPECT_EQ(Reading.Text, C.Out);
        }
    }
}

// A double holds a number when it reads back as that number: 15 significant digits always, 17 when
// they are the double's shortest form (what another program writes for it), whole numbers to 2^53,
// and Currency numbers that come back the same at four decimals. Expected values: the IEEE 754
// double nearest to each text.
TEST(NumberTextKx, DoubleHoldsNumberTextOnlyWhatReadsBackAsTheSameNumber) {
    const TFormatSettings Comma = CommaSpace();
    const TFormatSettings Dot = PointComma();
    using K = TNumberKindKx;
    const struct {
        const TFormatSettings& Settings;
        K Kind;
        const char16_t* Text; // a reading of ReadNumberText's
        bool Held;
    } Cases[] = {
        {Dot, K::Float, u"0", true},
        {Dot, K::Float, u"-0.1", true},
        {Comma, K::Float, u"123456789012345", true},
        {Comma, K::Float, u"1,23456789012345E300", true},
        {Dot, K::Float, u"0.30000000000000004", true},     // the shortest form of 0.1 + 0.2
        {Dot, K::Float, u"2.2250738585072014e-308", true}, // of the least normal double
        {Dot, K::Float, u"9007199254740992", true},
        {Dot, K::Float, u"9007199254740993", false},    // reads as ...992
        {Dot, K::Float, u"99999999999999999", false},   // reads as 1E17
        {Dot, K::Float, u"0.10000000000000001", false}, // 0.1, whose shortest form is 0.1
        {Dot, K::Float, u"3.141592653589793238", false},
        {Dot, K::Float, u"1.23456789e-320", false}, // a subnormal keeps fewer digits
        {Dot, K::Float, u"INF", false},
        {Dot, K::Float, u"-NAN", false},
        {Dot, K::Currency, u"1.2345", true},
        {Comma, K::Currency, u"-900719925473,9999", true},
        {Dot, K::Currency, u"922337203685477", true},
        {Dot, K::Currency, u"123456789012345.6789", false}, // reads as ...6719
        {Comma, K::Currency, u"9199458887007,638", false},  // reads as ...6387
        {Dot, K::Currency, u"922337203685477.5807", true},  // the double nearest the limit stands for it
        {Dot, K::Largeint, u"-9007199254740992", true},
        {Dot, K::Largeint, u"9007199254740993", false},
        {Dot, K::Integer, u"-2147483648", true},
        // A single field holds 6 significant digits always, 9 when they are its single's shortest form.
        {Dot, K::Single, u"0.1", true},
        {Comma, K::Single, u"123456", true},
        {Dot, K::Single, u"16777216", true},
        {Dot, K::Single, u"16777217", false},            // reads as ...216
        {Dot, K::Single, u"0.30000000000000004", false}, // reads as 0.300000011920929
        {Dot, K::Single, u"0.300000012", false},         // reads as that single, whose shortest form is 0.3
        {Dot, K::Single, u"3.4028235e38", true},         // the largest single
        {Dot, K::Single, u"1e39", false},                // past it: an infinity
        {Dot, K::Single, u"1.1754944e-38", true},        // the least normal single
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(C.Text));
        EXPECT_EQ(DoubleHoldsNumberText(C.Text, C.Kind, C.Settings), C.Held);
    }
}

// Regression: a single-precision field read its numbers as a double field does: it took "1e39" as
// INF and "1e-46" as 0, and the holding check let every number of up to 15 digits through. What a
// single cannot reach is out of range; what it rounds is refused as inexact.
TEST(NumberTextKx, ASingleFieldRefusesWhatASingleCannotHold) {
    const TFormatSettings Dot = PointComma();
    const struct {
        const char16_t* Text;
        TNumberRefusalKx Refusal;
    } Cases[] = {
        {u"0.1", TNumberRefusalKx::None},
        {u"-2.5e10", TNumberRefusalKx::None},
        {u"INF", TNumberRefusalKx::None}, // shown and exported by name
        {u"1e39", TNumberRefusalKx::Range},
        {u"-3.5e38", TNumberRefusalKx::Range},
        {u"1e-46", TNumberRefusalKx::Range},
        {u"16777217", TNumberRefusalKx::Inexact},
        {u"0.30000000000000004", TNumberRefusalKx::Inexact},
    };
    TOwnedPtr<TMemTableKx> Table(MakeNumberKindsTable());
    const TField& Single = *Table->FieldByName(NumberKindFieldName(TNumberKindKx::Single));
    for (const auto& C : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(C.Text));
        EXPECT_EQ(ReadFieldNumberText(Single, C.Text, Dot, u'.').Refusal, C.Refusal);
    }
}

// Regression: the reading knew a BCD field as Currency and an FMTBcd field as a double, so a BCD
// field of two decimals took "1.23456" (stored 1.23) and an FMTBcd one "0.30000000000000004"
// (stored 0.3), both rounded by the table to their scale; and it took any number for a date field,
// 2958466 (stored as 01.01.10000), NaN, or 1.5 on a date (stored as its day). Each field refuses
// what it cannot hold as given: a fraction past its scale, integer digits past its precision, a
// count of days past the calendar or with a part the field drops. What it takes reads in plain
// decimals, as a BCD field's conversion reads no exponent.
TEST(NumberTextKx, EachFieldOfTheRegistryRefusesWhatItCannotHold) {
    using R = TNumberRefusalKx;
    const struct {
        const char16_t* Field;
        const char16_t* Text;
        R Refusal;
        const char16_t* Read; // the text read, when taken
    } Cases[] = {
        {u"BCD10_2", u"1.23", R::None, u"1.23"},
        {u"BCD10_2", u"1.23456", R::Fraction, nullptr},
        {u"BCD10_2", u"0.00005", R::Fraction, nullptr},
        {u"BCD10_2", u"1234567.891", R::Fraction, nullptr},
        {u"BCD10_2", u"1.2300", R::None, u"1.23"},
        {u"BCD10_2", u"12345678.99", R::None, u"12345678.99"},
        {u"BCD10_2", u"123456789", R::Range, nullptr},
        {u"BCD10_2", u"1.5e2", R::None, u"150"},
        {u"BCD6_0", u"0.5", R::Fraction, nullptr},
        {u"BCD6_0", u"-999999", R::None, u"-999999"},
        {u"BCD18_4", u"99999999999999.9999", R::None, u"99999999999999.9999"},
        {u"BCD18_4", u"1.23456", R::Fraction, nullptr},
        {u"FMTBcd26_6", u"12345678901234567890.123456", R::None, u"12345678901234567890.123456"},
        {u"FMTBcd26_6", u"9007199254740993", R::None, u"9007199254740993"},
        {u"FMTBcd26_6", u"1e19", R::None, u"10000000000000000000"},
        {u"FMTBcd26_6", u"1e20", R::Range, nullptr},
        {u"FMTBcd26_6", u"1.5e-6", R::Fraction, nullptr},
        {u"FMTBcd26_6", u"0.30000000000000004", R::Fraction, nullptr},
        {u"FMTBcd26_6", u"5e-324", R::Fraction, nullptr},
        {u"FMTBcd26_6", u"NAN", R::Range, nullptr},
        {u"FMTBcd18_2", u"0.3", R::None, u"0.3"},
        {u"FMTBcd18_2", u"-0.001", R::Fraction, nullptr},
        {u"Date", u"2958465", R::None, u"2958465"},
        {u"Date", u"2958466", R::Range, nullptr},
        {u"Date", u"-693593", R::None, u"-693593"},
        {u"Date", u"-693594", R::Range, nullptr},
        {u"Date", u"1.5", R::Fraction, nullptr},
        {u"Date", u"NAN", R::Range, nullptr},
        {u"Date", u"1e21", R::Range, nullptr},
        {u"Time", u"0.75", R::None, u"0.75"},
        {u"Time", u"1.75", R::Range, nullptr},
        {u"Time", u"-0.25", R::Range, nullptr},
        {u"DateTime", u"45000.75", R::None, u"45000.75"},
        {u"DateTime", u"-2147483648", R::Range, nullptr},
        {u"DateTime", u"0.30000000000000004", R::Inexact, nullptr},
        {u"DateTime", u"-693593.5", R::None, u"-693593.5"},
        {u"TimeStamp", u"45000.5", R::None, u"45000.5"},
        {u"TimeStamp", u"0.30000000000000004", R::Inexact, nullptr},
    };
    const TFormatSettings Dot = PointComma();
    TOwnedPtr<TMemTableKx> Table(MakeFieldKindsTable());
    for (const auto& C : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(C.Field) + " " + Utf16ToUtf8(C.Text));
        const TNumberReadingKx Reading = ReadFieldNumberText(*Table->FieldByName(C.Field), C.Text, Dot, u'.');
        EXPECT_EQ(Reading.Refusal, C.Refusal);
        if (C.Read != nullptr) {
            EXPECT_EQ(Utf16ToUtf8(Reading.Text), Utf16ToUtf8(C.Read));
        }
    }
}

// Regression: a key the number text drops was taken and then vanished from the box without a beep
// ("5-" showed 5, a second "-" nothing, a full-width digit emptied the box).
TEST(NumberTextKx, AKeyTheNumberTextWouldDropIsRefused) {
    const TFormatSettings S = CommaSpace();
    const TNumberLimitsKx Two{0, 0, 2};
    const struct {
        const char16_t* Text;
        int SelStart, SelLength;
        Char Key;
        bool Accepted;
    } Cases[] = {
        {u"5", 1, 0, u'-', false}, {u"-", 1, 0, u'-', false},      {u"5", 1, 0, u'+', false},
        {u"5", 1, 0, u' ', false}, {u"5", 1, 0, u'\u00A0', false}, {u"", 0, 0, u'\uFF15', false},
        {u"5", 1, 0, u'x', false}, {u"1E", 2, 0, u'e', false},     {u"", 0, 0, u'-', true},
        {u"5", 0, 0, u'-', true},  {u"1E", 2, 0, u'5', true},      {u"-", 0, 1, u'+', true},
        {u"12", 0, 2, u'7', true}, {u"1,5", 1, 2, u'9', true},     {u"5", 1, 0, u',', true},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(C.Text) + " + " + Utf16ToUtf8(String(1, C.Key)));
        EXPECT_EQ(NumberTextAcceptsChar(C.Text, C.SelStart, C.SelLength, C.Key, Two, S, u'.'), C.Accepted);
    }
}

TEST(NumberTextKx, TryTextToExtended) {
    long double V = 1;
    EXPECT_TRUE(TryTextToExtended(u"-", V, CommaSpace()));
    EXPECT_EQ(V, 0);
    EXPECT_TRUE(TryTextToExtended(u"12,5", V, CommaSpace()));
    EXPECT_EQ(V, 12.5L);
    EXPECT_FALSE(TryTextToExtended(u"12.5", V, CommaSpace()));
    EXPECT_FALSE(TryTextToExtended(String(128, u'1'), V, CommaSpace()));
}

TEST(NumberTextKx, InsertThousandSeparators) {
    EXPECT_EQ(InsertThousandSeparators(u"-1234567,80", true, CommaSpace()), u"-1 234 567,80");
    EXPECT_EQ(InsertThousandSeparators(u"123", true, CommaSpace()), u"123");
    EXPECT_EQ(InsertThousandSeparators(u"1234E5", true, CommaSpace()), u"1 234E5");
    EXPECT_EQ(InsertThousandSeparators(u"1234,5", false, CommaSpace()), u"1234,5");
}

TEST(NumberTextKx, LimitsTable) {
    struct Case {
        long double Min, Max, In, Out;
    };
    const Case Cases[] = {
        {0, 0, 1e9L, 1e9L}, {0, 100, 150, 100}, {0, 100, -5, 0}, {10, 0, 5, 10}, {10, 0, 50, 50},
        {0, -10, 5, -10},   {0, -10, -50, -50}, {10, 5, 1, 1},   {5, 5, 99, 99},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(std::to_string(static_cast<double>(C.Min)) + " " + std::to_string(static_cast<double>(C.Max)));
        EXPECT_EQ(ApplyValueLimits(C.In, {C.Min, C.Max, 0}), C.Out);
    }
}

TEST(NumberTextKx, RoundsHalvesToEven) {
    EXPECT_EQ(ApplyValueLimits(2.5L, {0, 0, 0}), 2);
    EXPECT_EQ(ApplyValueLimits(3.5L, {0, 0, 0}), 4);
    EXPECT_EQ(ApplyValueLimits(-2.5L, {0, 0, 0}), -2);
    EXPECT_EQ(ApplyValueLimits(1.25L, {0, 0, 1}), 1.2L);
    EXPECT_EQ(ApplyValueLimits(1.123456L, {0, 0, 40}), 1.123456L);
}

TEST(NumberTextKx, EditFormats) {
    EXPECT_EQ(DisplayFormatToEditFormat(u",0.00"), u",0.00");
    EXPECT_EQ(DisplayFormatToEditFormat(u"#,##0.00 'руб.';-#,##0.00"), u"#,##0.00");
    EXPECT_EQ(DisplayFormatToEditFormat(u"0.00E+00"), u"0.00");
    EXPECT_EQ(DisplayFormatToEditFormat(u"\"a.0\"0"), u"0");
    TFormatSettings S = CommaSpace();
    S.CurrencyDecimals = 3;
    EXPECT_EQ(DefaultCurrencyEditFormat(S), u",#.000");
}

TEST(NumberTextKx, AcceptsChar) {
    const TFormatSettings S = CommaSpace();
    const TNumberLimitsKx Two{0, 0, 2};
    EXPECT_TRUE(NumberTextAcceptsChar(u"1,2", 3, 0, u'3', Two, S, u'.'));
    EXPECT_FALSE(NumberTextAcceptsChar(u"1,23", 4, 0, u'4', Two, S, u'.'));
    // Typing over the selected decimals is fine.
    EXPECT_TRUE(NumberTextAcceptsChar(u"1,23", 2, 2, u'4', Two, S, u'.'));
    EXPECT_FALSE(NumberTextAcceptsChar(u"12", 2, 0, u',', {0, 0, 0}, S, u'.'));
    EXPECT_TRUE(NumberTextAcceptsChar(u"12", 2, 0, u'.', Two, S, u'.'));
    EXPECT_TRUE(NumberTextAcceptsChar(String(14, u'1'), 14, 0, u'1', Two, S, u'.'));
    EXPECT_FALSE(NumberTextAcceptsChar(String(15, u'1'), 15, 0, u'1', Two, S, u'.'));
    const TNumberLimitsKx Percent{0, 100, 2};
    EXPECT_TRUE(NumberTextAcceptsChar(u"", 0, 0, u'-', Percent, S, u'.'));
    EXPECT_FALSE(NumberTextAcceptsChar(u"-", 1, 0, u'5', Percent, S, u'.'));
    EXPECT_TRUE(NumberTextAcceptsChar(u"-", 1, 0, u'5', Two, S, u'.'));
}

// A full integer part refused the decimals too, so 999999999999999,99 could not be typed with two
// places: the cap counts the integer digits against a digit typed into the integer part only.
TEST(NumberTextKx, TheDigitCapCountsIntegerDigitsOnly) {
    const TFormatSettings S = CommaSpace();
    const TNumberLimitsKx Two{0, 0, 2};
    const String Full(15, u'9');
    const struct {
        String Text;
        int SelStart;
        bool Accepted;
        const char* What;
    } Cases[] = {
        {Full, 15, false, "a sixteenth integer digit at the end"},
        {Full, 0, false, "a sixteenth integer digit in front"},
        {Full + u",", 16, true, "the first decimal"},
        {Full + u",9", 17, true, "the second decimal"},
        {Full + u",99", 18, false, "a third decimal, over the places"},
        {Full + u",9", 15, false, "an integer digit in front of the separator"},
        {Full + u",9", 3, false, "an integer digit inside the integer part"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.What);
        EXPECT_EQ(NumberTextAcceptsChar(C.Text, C.SelStart, 0, u'9', Two, S, u'.'), C.Accepted);
    }
}

} // namespace
} // namespace kx::test
