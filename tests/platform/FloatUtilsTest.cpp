// Number and currency texts in the invariant and the Russian settings, reading them back, and the
// rounding routines. Expected texts follow the platform's documented conventions: general format
// switches to scientific past the precision or below 1E-5 and writes "E20"/"E-7" without a plus
// sign; formatting rounds half away from zero; Round and RoundTo round half to even.
#include "platform/rtl/FloatUtils.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Unicode.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace kx {
namespace {

// Texts are compared as UTF-8 std::string, which gtest prints readably when a check fails.
std::string FloatU8(const String& Text) {
    return Utf16ToUtf8(Text);
}

constexpr double Inf = std::numeric_limits<double>::infinity();

// Both settings are passed explicitly in most tests, so the results do not depend on the process
// settings. Tests of the overloads without a settings argument pin them with TFormatSettingsScope.
class FloatUtilsTest : public testing::Test {
protected:
    const TFormatSettings Invariant = TFormatSettings::Invariant();
    const TFormatSettings Russian = TFormatSettings::Russian(); // "," decimals, no-break space groups
};

// One value with its text in each of the two settings; only separators may differ between them.
struct TextCase {
    double Value;
    const char16_t* Invariant;
    const char16_t* Russian;
};

// Fifteen significant digits are the limit. 123456789012345 has exactly fifteen and stays plain,
// while 1e15 needs sixteen and turns scientific. At the small end 0.0001 is still plain and
// 0.00001 is not. No thousands separators appear in this format, and NAN and INF are the same in
// both settings.
constexpr TextCase FloatToStrCases[] = {
    {0, u"0", u"0"},
    {1.5, u"1.5", u"1,5"},
    {-1.5, u"-1.5", u"-1,5"},
    {0.1 + 0.2, u"0.3", u"0,3"}, // 17 significant digits cut to 15
    {1.0 / 3, u"0.333333333333333", u"0,333333333333333"},
    {2.0 / 3, u"0.666666666666667", u"0,666666666666667"},
    {123456789012345.0, u"123456789012345", u"123456789012345"},
    {1e15, u"1E15", u"1E15"},
    {1234567890123456.0, u"1.23456789012346E15", u"1,23456789012346E15"},
    {0.0001, u"0.0001", u"0,0001"},
    {0.00001, u"1E-5", u"1E-5"},
    {-1.5e-7, u"-1.5E-7", u"-1,5E-7"},
    {1e100, u"1E100", u"1E100"},
    {DBL_MAX, u"1.79769313486232E308", u"1,79769313486232E308"},
    {std::numeric_limits<double>::quiet_NaN(), u"NAN", u"NAN"},
    {Inf, u"INF", u"INF"},
    {-Inf, u"-INF", u"-INF"},
};

TEST_F(FloatUtilsTest, FloatToStrTable) {
    for (const TextCase& Case : FloatToStrCases) {
        SCOPED_TRACE(FloatU8(Case.Invariant));
        EXPECT_EQ(FloatU8(FloatToStr(Case.Value, Invariant)), FloatU8(Case.Invariant));
        EXPECT_EQ(FloatU8(FloatToStr(Case.Value, Russian)), FloatU8(Case.Russian));
    }
}

TEST_F(FloatUtilsTest, FloatToStrUsesTheProcessSettings) {
    // The overload without settings reads the process-wide ones, which the scope replaces. The
    // inner scope takes over from the outer until the test ends.
    TFormatSettingsScope Pin(Russian);
    EXPECT_EQ(FloatU8(FloatToStr(2.25)), "2,25");
    TFormatSettingsScope Inner(Invariant);
    EXPECT_EQ(FloatU8(FloatToStr(2.25)), "2.25");
}

// Precision is the number of significant digits. Digits depends on the format: decimals for fixed,
// number and currency, the least number of exponent digits for exponent and general.
struct FormatFCase {
    double Value;
    TFloatFormat Format;
    int Precision, Digits;
    const char16_t* Invariant;
    const char16_t* Russian;
};

// Precision is applied first: 1.23456789 cut to 4 digits is 1.235, then zeros fill the 6 decimals.
// -0.001 rounds to zero at two decimals and loses its sign. In exponent format 1234.5 with 4
// digits is a tie and goes up to 1.235, and Digits 2 pads the exponent to E+03; with Digits 0 the
// negative exponent stays E-4.
constexpr FormatFCase FloatToStrFCases[] = {
    {1234.5678, TFloatFormat::ffFixed, 15, 2, u"1234.57", u"1234,57"},
    {1234.5678, TFloatFormat::ffNumber, 15, 2, u"1,234.57", u"1\u00A0234,57"},
    {-1234567.5, TFloatFormat::ffNumber, 15, 0, u"-1,234,568", u"-1\u00A0234\u00A0568"},
    {2.5, TFloatFormat::ffFixed, 15, 0, u"3", u"3"},
    {-0.001, TFloatFormat::ffFixed, 15, 2, u"0.00", u"0,00"},
    {1.23456789, TFloatFormat::ffFixed, 4, 6, u"1.235000", u"1,235000"}, // precision wins over digits
    {1e20, TFloatFormat::ffFixed, 15, 2, u"1E20", u"1E20"},              // too wide for fixed
    {1234.5, TFloatFormat::ffExponent, 4, 2, u"1.235E+03", u"1,235E+03"},
    {0.000123, TFloatFormat::ffExponent, 3, 0, u"1.23E-4", u"1,23E-4"},
    {0, TFloatFormat::ffExponent, 3, 2, u"0.00E+00", u"0,00E+00"},
    {123.456, TFloatFormat::ffGeneral, 4, 0, u"123.5", u"123,5"},
    {123456, TFloatFormat::ffGeneral, 4, 0, u"1.235E5", u"1,235E5"},
    {1e-7, TFloatFormat::ffGeneral, 15, 3, u"1E-007", u"1E-007"}, // digits: least exponent digits
    {1234.5, TFloatFormat::ffCurrency, 15, 2, u"\u00A41,234.50", u"1\u00A0234,50 ₽"},
    {-1234.5, TFloatFormat::ffCurrency, 15, 2, u"(\u00A41,234.50)", u"-1\u00A0234,50 ₽"},
};

TEST_F(FloatUtilsTest, FloatToStrFTable) {
    for (const FormatFCase& Case : FloatToStrFCases) {
        SCOPED_TRACE(FloatU8(Case.Invariant));
        EXPECT_EQ(FloatU8(FloatToStrF(Case.Value, Case.Format, Case.Precision, Case.Digits, Invariant)),
                  FloatU8(Case.Invariant));
        EXPECT_EQ(FloatU8(FloatToStrF(Case.Value, Case.Format, Case.Precision, Case.Digits, Russian)),
                  FloatU8(Case.Russian));
    }
}

TEST_F(FloatUtilsTest, CurrencyPatternsFollowTheSettings) {
    // A copy is changed, so the fixture's settings stay as they are. Both arrays below are indexed
    // by the format number, and their order is therefore part of the test.
    TFormatSettings S = Invariant;
    S.CurrencyString.assign(1, u'$'); // GCC 12 warns falsely on a one-character literal here
    const char* Positive[] = {"$1.50", "1.50$", "$ 1.50", "1.50 $"};
    for (Byte Format = 0; Format < 4; ++Format) {
        SCOPED_TRACE(Format);
        S.CurrencyFormat = Format;
        EXPECT_EQ(FloatU8(FloatToStrF(1.5, TFloatFormat::ffCurrency, 15, 2, S)), Positive[Format]);
    }
    // The pattern supplies the whole sign, as a minus or as parentheses, and the number inside it
    // is written without one: pattern 0 gives ($1.50), pattern 5 gives -1.50$.
    const char* Negative[] = {"($1.50)", "-$1.50",  "$-1.50",  "$1.50-",  "(1.50$)", "-1.50$",  "1.50-$",   "1.50$-",
                              "-1.50 $", "-$ 1.50", "1.50 $-", "$ 1.50-", "$ -1.50", "1.50- $", "($ 1.50)", "(1.50 $)"};
    for (Byte Format = 0; Format < 16; ++Format) {
        SCOPED_TRACE(Format);
        S.NegCurrFormat = Format;
        EXPECT_EQ(FloatU8(FloatToStrF(-1.5, TFloatFormat::ffCurrency, 15, 2, S)), Negative[Format]);
    }
}

// A picture with one value and the text expected in each setting. The picture itself always uses
// "." and ","; the settings decide what is written in their place.
struct PictureCase {
    const char16_t* Format;
    double Value;
    const char16_t* Invariant;
    const char16_t* Russian;
};

// A "0" forces a digit and a "#" shows one only when needed, so 0.5 in "#.##" has no leading zero
// and 0 in "#" gives empty text. A literal among the digits keeps its place counted from the
// right: 1234567 in "000-0000" is 123-4567. The section is chosen after rounding, which is why
// -0.04 at one decimal lands in the zero section. An empty picture falls back to the general
// format, and a NaN ignores the picture.
constexpr PictureCase PictureCases[] = {
    {u"0.00", 1234.5, u"1234.50", u"1234,50"},
    {u"#,##0.00", 1234567.891, u"1,234,567.89", u"1\u00A0234\u00A0567,89"},
    {u"#,##0", -1234, u"-1,234", u"-1\u00A0234"},
    {u"#.##", 0.5, u".5", u",5"},
    {u"#", 0, u"", u""},
    {u"0", 2.5, u"3", u"3"}, // half away from zero, unlike Round
    {u"0", -2.5, u"-3", u"-3"},
    {u"0.00", 1.005, u"1.01", u"1,01"}, // rounds the value as written, not its binary neighbour
    {u"0.00", -0.001, u"0.00", u"0,00"},
    {u"00000", 123, u"00123", u"00123"},
    {u"000-0000", 1234567, u"123-4567", u"123-4567"},
    {u"0.0#", 1.5, u"1.5", u"1,5"},
    {u"0.0#", 1.25, u"1.25", u"1,25"},
    {u"0.0#", 1, u"1.0", u"1,0"},
    {u"0.00E+00", 1234.5, u"1.23E+03", u"1,23E+03"},
    {u"0.00E-00", 1234.5, u"1.23E03", u"1,23E03"},
    {u"0.00E+00", 0.00012345, u"1.23E-04", u"1,23E-04"},
    {u"00.0E+0", 1234.5, u"12.3E+2", u"12,3E+2"},
    {u"0;(0);Zero", 5, u"5", u"5"},
    {u"0;(0);Zero", -5, u"(5)", u"(5)"},
    {u"0;(0);Zero", 0, u"Zero", u"Zero"},
    {u"0.0;(0.0);Zero", -0.04, u"Zero", u"Zero"},      // rounds to zero: the zero section
    {u"#,##0;;Nil", -1234, u"-1,234", u"-1\u00A0234"}, // empty negative section: the positive one
    {u"'Total: '0.00", 3.14159, u"Total: 3.14", u"Total: 3,14"},
    {u"\"x;y\"0", 5, u"x;y5", u"x;y5"}, // a quoted ";" does not split sections
    {u"0 'kg'", 12, u"12 kg", u"12 kg"},
    {u"0%", 50, u"50%", u"50%"},
    {u"", 1.5, u"1.5", u"1,5"},
    {u"0.00", std::numeric_limits<double>::quiet_NaN(), u"NAN", u"NAN"},
};

TEST_F(FloatUtilsTest, FormatFloatPictureTable) {
    for (const PictureCase& Case : PictureCases) {
        SCOPED_TRACE(FloatU8(Case.Format) + " / " + FloatU8(Case.Invariant));
        EXPECT_EQ(FloatU8(FormatFloat(Case.Format, Case.Value, Invariant)), FloatU8(Case.Invariant));
        EXPECT_EQ(FloatU8(FormatFloat(Case.Format, Case.Value, Russian)), FloatU8(Case.Russian));
    }
}

TEST_F(FloatUtilsTest, RoundIsHalfToEven) {
    struct Case {
        double Value;
        Int64 Expected;
    };
    // Doubles near 1e15 are 0.125 apart, so 1e15 + 0.5 is a real tie and goes to the even
    // neighbour. 4503599627370497 is 2^52 + 1, where doubles have no fraction left: rounding by
    // adding 0.5 would give ...498 instead.
    const Case Cases[] = {{0.5, 0},
                          {1.5, 2},
                          {2.5, 2},
                          {3.5, 4},
                          {-0.5, 0},
                          {-1.5, -2},
                          {-2.5, -2},
                          {2.4999, 2},
                          {2.5000001, 3},
                          {-2.5000001, -3},
                          {1e15 + 0.5, 1000000000000000},
                          {4503599627370497.0, 4503599627370497}};
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Value);
        EXPECT_EQ(Round(C.Value), C.Expected);
    }
    EXPECT_THROW(Round(std::numeric_limits<double>::quiet_NaN()), EInvalidOp);
    // 1e19 is past the Int64 range, whose upper end is about 9.22e18. Like a NaN, it raises an
    // error and is not clamped.
    EXPECT_THROW(Round(1e19), EInvalidOp);
}

TEST_F(FloatUtilsTest, TruncIntAndFracWorkTowardZero) {
    EXPECT_EQ(Trunc(1.7), 1);
    EXPECT_EQ(Trunc(-1.7), -1);
    // Int and Frac split a value into two doubles that both keep its sign, so -1.25 is -1 plus
    // -0.25 and not -2 plus 0.75.
    EXPECT_EQ(Int(-1.75), -1.0);
    EXPECT_EQ(Frac(-1.25), -0.25);
    EXPECT_EQ(Frac(2.75), 0.75);
    EXPECT_THROW(Trunc(-1e19), EInvalidOp);
}

TEST_F(FloatUtilsTest, RoundToIsHalfEvenAndSimpleRoundToHalfAway) {
    // Digit is the power of ten to round to: -2 for hundredths, 0 for units, 2 for hundreds.
    struct Case {
        double Value;
        int Digit;
        double RoundTo, SimpleRoundTo;
    };
    // 1.125 is 112.5 hundredths, so half-even gives 1.12 and half-away 1.13; likewise 1250 is 12.5
    // hundreds and gives 1200 or 1300. Both routines work on the binary value, so 1.005 gives 1.0
    // here although the picture "0.00" writes it as 1.01.
    const Case Cases[] = {
        {1.125, -2, 1.12, 1.13}, // an exact binary tie
        {-1.125, -2, -1.12, -1.13},
        {1.375, -2, 1.38, 1.38},
        {1.005, -2, 1.0, 1.0},   // stored as 1.00499999...: no tie
                                 // at all
        {1.135, -2, 1.14, 1.14}, // stored as 1.13500000...01
        {1234.5, 0, 1234, 1235},
        {1250, 2, 1200, 1300},
        {1350, 2, 1400, 1400},
        {0.0, -2, 0.0, 0.0},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Value << " @ " << C.Digit);
        // Results such as 1.12 have no exact double, so the comparison allows a few units in the
        // last place.
        EXPECT_DOUBLE_EQ(RoundTo(C.Value, C.Digit), C.RoundTo);
        EXPECT_DOUBLE_EQ(SimpleRoundTo(C.Value, C.Digit), C.SimpleRoundTo);
    }
    EXPECT_DOUBLE_EQ(SimpleRoundTo(2.345), 2.35); // hundredths by default
}

TEST_F(FloatUtilsTest, SameValueScalesItsTolerance) {
    // The default tolerance grows with the values: at 1e10 it is 1e10 x 1e-12 = 0.01, which admits
    // a difference of 0.001 but not of 1. Near zero it stops shrinking, so 1e-13 still passes and
    // 1e-11 does not.
    EXPECT_TRUE(SameValue(1.0, 1.0 + 1e-13));
    EXPECT_FALSE(SameValue(1.0, 1.0001));
    EXPECT_TRUE(SameValue(1e10, 1e10 + 1e-3)); // 1E-12 of the magnitude
    EXPECT_FALSE(SameValue(1e10, 1e10 + 1));
    EXPECT_TRUE(SameValue(0, 1e-13));
    EXPECT_FALSE(SameValue(0, 1e-11));
    // An explicit tolerance is taken as it is, and the order of the two values does not matter.
    EXPECT_TRUE(SameValue(1, 1.005, 0.01));
    EXPECT_TRUE(SameValue(1.005, 1, 0.01));
}

// ---- Reading ----

TEST_F(FloatUtilsTest, StrToFloatAcceptsTheSettingsSeparatorOnly) {
    struct Case {
        const char16_t* Text;
        double Expected;
    };
    // Blanks around the number are ignored and one side of the decimal point may be empty. A value
    // too small for a double, such as 1e-400, reads as 0 and is no error.
    const Case Accepted[] = {{u"1.5", 1.5}, {u" -2.5e3 ", -2500}, {u".5", 0.5}, {u"1.", 1},    {u"1E-2", 0.01},
                             {u"+3", 3},    {u"1e-400", 0},       {u"007", 7},  {u"0.1", 0.1}, {u"-inf", -Inf}};
    for (const Case& C : Accepted) {
        SCOPED_TRACE(FloatU8(C.Text));
        double Value = -1;
        EXPECT_TRUE(TryStrToFloat(C.Text, Value, Invariant));
        EXPECT_EQ(Value, C.Expected);
    }
    // Too large is an error, unlike too small: 1e400 is refused, and so is 1.79769313486233E308,
    // just past the largest double. Thousands separators, hex and trailing letters are refused
    // too, as is a point or sign without digits.
    const char16_t* Refused[] = {u"",     u" ",     u"1,5",   u"1.2.3", u"1e",
                                 u"e5",   u"1 000", u"1e400", u"abc",   u"--1",
                                 u"1.5x", u".",     u"+",     u"0x10",  u"1.79769313486233E308"};
    for (const char16_t* Text : Refused) {
        SCOPED_TRACE(FloatU8(Text));
        double Value = -1;
        EXPECT_FALSE(TryStrToFloat(Text, Value, Invariant));
        // The -1 set before the call must still be there: a refused text leaves the output
        // untouched.
        EXPECT_EQ(Value, -1);
    }
    // Mantissas longer than any number's usual text read as the C library reads them.
    for (const std::string& Text : {std::string(90, '7') + "e-80", "0." + std::string(70, '0') + "123",
                                    std::string(60, '9') + "." + std::string(60, '9')}) {
        SCOPED_TRACE(Text);
        double Value = -1;
        EXPECT_TRUE(TryStrToFloat(String(Text.begin(), Text.end()), Value, Invariant));
        // The result must match strtod bit for bit, so no digit of a long mantissa may be dropped
        // in a way that changes the rounding.
        EXPECT_EQ(Value, std::strtod(Text.c_str(), nullptr));
    }
    double Value = 0;
    EXPECT_TRUE(TryStrToFloat(u"1,5", Value, Russian));
    EXPECT_EQ(Value, 1.5);
    // With a comma as the decimal separator the point is not accepted as a second choice.
    EXPECT_FALSE(TryStrToFloat(u"1.5", Value, Russian));
    EXPECT_EQ(StrToFloatDef(u"bad", 7.5, Invariant), 7.5);
}

TEST_F(FloatUtilsTest, StrToFloatErrorQuotesTheText) {
    // StrToFloat is called without settings, so the pinned Russian ones make "1.5" invalid. The
    // message quotes the text as it was given.
    TFormatSettingsScope Pin(Russian);
    try {
        StrToFloat(u"1.5");
        ADD_FAILURE() << "no exception";
    } catch (const EConvertError& E) {
        EXPECT_EQ(FloatU8(E.Message()), "'1.5' is not a valid floating point value");
    }
}

// The largest double's text is rounded up past the range (1.79769313486232E308); it once did not
// read back at all.
TEST_F(FloatUtilsTest, FloatTextsReadBack) {
    // Apart from the limits these need at most fifteen digits, so the general format loses
    // nothing. The text of DBL_MAX lies slightly above the range and must still read as DBL_MAX,
    // though a text one unit higher in its last digit is refused above.
    const double Values[] = {1.5, -0.001, 123456.789, 1e-10, 1e20, 0, DBL_MAX, -DBL_MAX};
    for (const TFormatSettings* S : {&Invariant, &Russian}) {
        for (const double Value : Values) {
            SCOPED_TRACE(Value);
            EXPECT_EQ(StrToFloat(FloatToStr(Value, *S), *S), Value);
        }
    }
}

// The exact texts hold every digit of a double, or of the single it holds, and no more: each reads
// back as the same value, and one digit fewer would not. The fixed one writes no exponent.
TEST_F(FloatUtilsTest, ExactTextsHoldEveryDigitOfTheValue) {
    // Single says the value came from a float, so fewer digits identify it: the float nearest 0.1
    // is "0.1" as a single but 0.10000000149011612 as a double. MinDecimals concerns the fixed
    // text alone and only pads: 1.5 becomes 1.50, while 123456789012.3456 keeps its four decimals.
    // Negative zero is written without a sign.
    const struct {
        double Value;
        bool Single;
        int MinDecimals;
        const char16_t* Exact;
        const char16_t* Fixed;
    } Cases[] = {
        {0.1 + 0.2, false, 0, u"0.30000000000000004", u"0.30000000000000004"},
        {9007199254740992.0, false, 0, u"9007199254740992", u"9007199254740992"},
        {1234567890123456.0, false, 0, u"1234567890123456", u"1234567890123456"},
        {0.00001, false, 0, u"1E-5", u"0.00001"},
        {-1.5e-7, false, 2, u"-1.5E-7", u"-0.00000015"},
        {1e20, false, 0, u"1E20", u"100000000000000000000"},
        {1.5, false, 2, u"1.5", u"1.50"},
        {123456789012.3456, false, 2, u"123456789012.3456", u"123456789012.3456"},
        {0, false, 2, u"0", u"0.00"},
        {-0.0, false, 0, u"0", u"0"},
        {static_cast<float>(0.1), true, 0, u"0.1", u"0.1"},
        {static_cast<float>(0.1), false, 0, u"0.10000000149011612", u"0.10000000149011612"},
        {16777216, true, 0, u"16777216", u"16777216"},
        {static_cast<float>(1e-7), true, 0, u"1E-7", u"0.0000001"},
        {Inf, false, 0, u"INF", u"INF"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(FloatU8(C.Exact));
        EXPECT_EQ(FloatU8(FloatToExactStr(C.Value, C.Single, Invariant)), FloatU8(C.Exact));
        EXPECT_EQ(FloatU8(FloatToExactFixedStr(C.Value, C.Single, C.MinDecimals, Invariant)), FloatU8(C.Fixed));
        // The local name hides the fixture's settings, hence the this-> here and below.
        String Russian = FloatToExactFixedStr(C.Value, C.Single, C.MinDecimals, this->Russian);
        EXPECT_EQ(Russian.find(u'.'), String::npos);
        if (!std::isfinite(C.Value)) {
            continue;
        }
        const double Read = StrToFloat(Russian, this->Russian);
        // The text of a single only picks out the right float. "0.1" read as a double differs from
        // the widened float, so it is narrowed first.
        EXPECT_EQ(C.Single ? static_cast<double>(static_cast<float>(Read)) : Read, C.Value);
    }
}

// ---- Currency ----

TEST_F(FloatUtilsTest, CurrencyTextsComeFromTheExactScaledValue) {
    // Scaled counts ten-thousandths: 12345 is 1.2345.
    struct Case {
        Int64 Scaled;
        const char* General;
        const char* Number;
    };
    // The two limits need 19 digits, more than a double can hold, so a detour through double would
    // change the last ones. INT64_MIN also has no positive counterpart in 64 bits, so its sign
    // cannot simply be removed by negating it.
    const Case Cases[] = {
        {12345, "1.2345", "1.23"},
        {10000, "1", "1.00"},
        {-5000, "-0.5", "-0.50"},
        {0, "0", "0.00"},
        {INT64_MAX, "922337203685477.5807", "922,337,203,685,477.58"},
        {INT64_MIN, "-922337203685477.5808", "-922,337,203,685,477.58"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.General);
        EXPECT_EQ(FloatU8(CurrToStr(Currency::FromScaled(C.Scaled), Invariant)), C.General);
        EXPECT_EQ(FloatU8(CurrToStrF(Currency::FromScaled(C.Scaled), TFloatFormat::ffNumber, 2, Invariant)), C.Number);
    }
    EXPECT_EQ(FloatU8(CurrToStrF(Currency::FromScaled(12345000), TFloatFormat::ffCurrency, 2, Russian)),
              "1\u00A0234,50 ₽");
    EXPECT_EQ(FloatU8(FormatCurr(u"#,##0.0000", Currency::FromScaled(INT64_MAX), Invariant)),
              "922,337,203,685,477.5807");
    // With an explicit precision the significant digits are cut as for a double.
    EXPECT_EQ(FloatU8(CurrToStrF(Currency::FromScaled(12345000), TFloatFormat::ffExponent, 3, 2, Invariant)),
              "1.23E+03");
    EXPECT_EQ(FloatU8(CurrToStrF(Currency::FromScaled(12345000), TFloatFormat::ffGeneral, 2, 0, Invariant)), "1.2E3");
    EXPECT_EQ(FloatU8(CurrToStrF(Currency::FromScaled(INT64_MAX), TFloatFormat::ffGeneral, 40, 0, Invariant)),
              "922337203685477.5807"); // clamped to the 19 digits a currency has
}

TEST_F(FloatUtilsTest, StrToCurrReadsExactlyAndRoundsHalfToEven) {
    struct Case {
        const char16_t* Text;
        Int64 Scaled;
    };
    // The decimals past the fourth decide the rounding: 1234.56789 is 12345678.9 ten-thousandths
    // and rounds up. 0.00015 is 1.5 and 0.00025 is 2.5, so both go to 2, but the extra 1 in
    // 0.000250001 makes it more than a tie and gives 3. Reading both limits exactly rules out
    // going through a double.
    const Case Accepted[] = {{u"1234.56789", 12345679},
                             {u"0.00005", 0}, // ties go to the even ten-thousandth
                             {u"0.00015", 2},
                             {u"0.00025", 2},
                             {u"0.000250001", 3},
                             {u"-0.00015", -2},
                             {u"1e3", 10000000},
                             {u"922337203685477.5807", INT64_MAX},
                             {u"-922337203685477.5808", INT64_MIN}};
    for (const Case& C : Accepted) {
        SCOPED_TRACE(FloatU8(C.Text));
        Currency Value;
        EXPECT_TRUE(TryStrToCurr(C.Text, Value, Invariant));
        EXPECT_EQ(Value.Scaled, C.Scaled);
    }
    // The first text is one ten-thousandth above the largest currency; with a minus sign the same
    // digits are accepted above. A refusal leaves the 77 in Value.
    for (const char16_t* Text : {u"922337203685477.5808", u"1e20", u"inf", u"abc", u""}) {
        SCOPED_TRACE(FloatU8(Text));
        Currency Value = Currency::FromScaled(77);
        EXPECT_FALSE(TryStrToCurr(Text, Value, Invariant));
        EXPECT_EQ(Value.Scaled, 77);
    }
    EXPECT_EQ(StrToCurr(u"1,5", Russian).Scaled, 15000);
    EXPECT_THROW(StrToCurr(u"1.5", Russian), EConvertError);
}

TEST_F(FloatUtilsTest, DoubleToCurrRoundsHalfToEvenAndChecksTheRange) {
    struct Case {
        double Value;
        Int64 Scaled;
    };
    // 1.03125 and 1.09375 are exact in binary, so x 10000 lands exactly on a half.
    const Case Cases[] = {{1.23456, 12346},   {1.03125, 10312}, {1.09375, 10938},
                          {-1.03125, -10312}, {0, 0},           {922337203685477.0, 9223372036854770000}};
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Value);
        // 1.03125 gives 10312.5 and goes down to the even 10312; 1.09375 gives 10937.5 and goes up
        // to the even 10938.
        EXPECT_EQ(DoubleToCurr(C.Value).Scaled, C.Scaled);
    }
    // 1e15 is only slightly past the limit of about 9.22e14. Infinity counts as an overflow too,
    // while the NaN below is an invalid operation.
    EXPECT_THROW(DoubleToCurr(1e15), EOverflow);
    EXPECT_THROW(DoubleToCurr(-Inf), EOverflow);
    // Neither limit has a double; the nearest one stands for it, and the next one out overflows.
    for (const Int64 Limit : {std::numeric_limits<Int64>::max(), std::numeric_limits<Int64>::min()}) {
        // Doubles here are 0.125 apart, so the one nearest 922337203685477.5807 is ...477.625,
        // already past the limit. It is accepted as the limit itself, so that a converted limit
        // comes back unchanged.
        const double Nearest = Currency::FromScaled(Limit).ToDouble();
        EXPECT_EQ(DoubleToCurr(Nearest).Scaled, Limit);
        // Nearest * 2 has the same sign and lies further out, so nextafter steps away from zero
        // for both limits.
        EXPECT_THROW(DoubleToCurr(std::nextafter(Nearest, Nearest * 2)), EOverflow);
    }
    EXPECT_THROW(DoubleToCurr(std::numeric_limits<double>::quiet_NaN()), EInvalidOp);
}

// The expected value is Number x Numerator / Denominator, rounded to an int; What names the rule a
// case stands for.
struct MulDivCase {
    int Number, Numerator, Denominator, Expected;
    const char* What;
};

constexpr int IntMax = std::numeric_limits<int>::max();
constexpr int IntMin = std::numeric_limits<int>::min();

// The product is formed in full before dividing: 10 x 120 = 1200, and 1200 / 96 = 12.5 gives 13.
// IntMax x 3 already exceeds 32 bits although its quotient by 4 fits. -1 marks failure but is also
// an ordinary result, for instance of -1 x 1 / 1, so a caller cannot tell the two apart by the
// value alone.
constexpr MulDivCase MulDivCases[] = {
    {10, 120, 96, 13, "12.5 rounds up: a column of 10 pixels at 120 dpi"},
    {-10, 120, 96, -13, "-12.5 rounds away from zero, not toward it"},
    {10, -120, 96, -13, "a negative numerator"},
    {10, 120, -96, -13, "a negative denominator"},
    {-10, 120, -96, 13, "two negatives make a positive half"},
    {7, 1, 2, 4, "3.5 up"},
    {5, 1, 2, 3, "2.5 up: not to even"},
    {11, 120, 96, 14, "13.75"},
    {9, 120, 96, 11, "11.25 down"},
    {1, 1, 3, 0, "a third rounds to zero"},
    {2, 1, 3, 1, "two thirds round to one"},
    {IntMax, IntMax, IntMax, IntMax, "the product needs 62 bits"},
    {IntMax, 3, 4, 1610612735, "3/4 of the largest int, exactly (1610612735.25)"},
    {IntMin, 1, 2, -1073741824, "half the smallest int"},
    {IntMin, -1, 1, -1, "-IntMin does not fit: -1"},
    {IntMax, 2, 1, -1, "an overflowing result gives -1"},
    {5, 7, 0, -1, "a zero denominator gives -1"},
    {0, 7, 3, 0, "zero"},
};

TEST_F(FloatUtilsTest, MulDivRoundsHalfAwayFromZeroExactly) {
    for (const MulDivCase& Case : MulDivCases) {
        SCOPED_TRACE(Case.What);
        EXPECT_EQ(MulDiv(Case.Number, Case.Numerator, Case.Denominator), Case.Expected);
    }
}

} // namespace
} // namespace kx
