/*
 * Checks the texts Format makes from a format string and an argument list, and the EConvertError
 * it raises when the two do not fit. Most tests are tables that CheckCases runs under explicit
 * settings, so their results do not hang on the settings in force; another test swaps those for
 * Russian ones to show that calls without settings follow them. Float forms are held both to
 * literal texts and to what FloatToStrF returns for the same value.
 */
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FloatUtils.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Unicode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace kx {
namespace {

// One table row. The arguments are passed on as a pointer and a count. Expected stays null in the
// table of bad formats, which does not read it.
struct FormatTextCase {
    const char16_t* Fmt;
    std::vector<TVarRec> Args;
    const char16_t* Expected;
};

// Runs a table under the given settings; a throwing case is reported and the others still run.
void CheckCases(const std::vector<FormatTextCase>& Cases, const TFormatSettings& Settings) {
    for (const FormatTextCase& Case : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(Case.Fmt));
        try {
            // Both sides are turned into UTF-8, so that a mismatch is printed as readable text.
            EXPECT_EQ(Utf16ToUtf8(Format(Case.Fmt, Case.Args.data(), Case.Args.size(), Settings)),
                      Utf16ToUtf8(Case.Expected));
        } catch (const Exception& E) {
            ADD_FAILURE() << E.what();
        }
    }
}

TEST(FormatTest, IntegerForms) {
    // Precision pads with zeros first and width then pads with spaces: 7 under "%8.4d" becomes
    // 0007, then gets four spaces in front. For %u and %x the argument's own type sets the bit
    // pattern, so -1 gives 8 hex digits as an Integer and 16 as an Int64.
    const std::vector<FormatTextCase> Cases = {
        {u"%d", {42}, u"42"},
        {u"[%5d]", {42}, u"[   42]"},
        {u"[%-5d]", {42}, u"[42   ]"},
        {u"[%2d]", {12345}, u"[12345]"}, // a width never cuts
        {u"%.5d", {-42}, u"-00042"},     // precision counts digits, not the sign
        {u"[%8.4d]", {7}, u"[    0007]"},
        {u"%D", {-3}, u"-3"},
        {u"%d", {std::numeric_limits<Int64>::min()}, u"-9223372036854775808"},
        {u"%d", {std::numeric_limits<UInt64>::max()}, u"18446744073709551615"},
        {u"%u", {-1}, u"4294967295"}, // a negative Integer as its 32-bit pattern
        {u"%u", {Int64(-1)}, u"18446744073709551615"},
        {u"%u", {4000000000u}, u"4000000000"},
        {u"%x", {255}, u"FF"}, // always upper case
        {u"%X", {255}, u"FF"},
        {u"%.4x", {255}, u"00FF"},
        {u"%x", {-1}, u"FFFFFFFF"},
        {u"%x", {Int64(-1)}, u"FFFFFFFFFFFFFFFF"},
    };
    CheckCases(Cases, TFormatSettings::Invariant());
}

TEST(FormatTest, TextFormsIndexesAndStars) {
    const String Name = u"Привет";
    EXPECT_EQ(Format(u"<%s>", {Name}), u"<Привет>");
    // Width and precision count characters, not UTF-8 bytes: the six-letter name is cut to three
    // letters or padded with two spaces.
    EXPECT_EQ(Format(u"%.3s|%-8s|%8s", {Name, Name, Name}), u"При|Привет  |  Привет");

    // Argument indexes start at 0. A star takes its number from the argument list ahead of the
    // value: {6, 3, 7} is width 6, precision 3, value 7. A negative star width aligns left, and
    // "%*:s" reads the index itself from the list, so {1, "a"} picks argument 1.
    const std::vector<FormatTextCase> Cases = {
        {u"%s", {u"abc"}, u"abc"},
        {u"%s%s", {u'x', u"y"}, u"xy"},
        {u"%s", {static_cast<const Char*>(nullptr)}, u""},
        {u"%.0s", {u"abc"}, u""},
        {u"%1:s %0:s %0:s", {u"a", u"b"}, u"b a a"},
        {u"%1:s %s", {u"a", u"b", u"c"}, u"b c"}, // numbering continues after an index
        {u"[%*d]", {4, 7}, u"[   7]"},
        {u"[%-*.*d]", {6, 3, 7}, u"[007   ]"},
        {u"[%*d]", {-4, 7}, u"[7   ]"},
        {u"%*:s", {1, u"a"}, u"a"},
        {u"100%%", {}, u"100%"},
        {u"%c%c", {u'Ж', 0x44}, u"ЖD"},
        {u"no specs", {1, 2}, u"no specs"}, // extra arguments are ignored
    };
    CheckCases(Cases, TFormatSettings::Invariant());

    // A made-up address that is just printed, not read through; the text is padded to 16 hex
    // digits.
    const void* Address = reinterpret_cast<const void*>(std::uintptr_t(0xBEEF));
    EXPECT_EQ(Format(u"%p", {Address}), u"000000000000BEEF");
}

// Numbers go through FloatToStrF: its digits (the shortest that read back as the same double) are
// rounded half away from zero, and %g writes exponents as FloatToStr does ("1E20"), while %e shows
// at least three exponent digits with a sign ("1.00000000000000E+020").
TEST(FormatTest, FloatingFormsRoundHalfAwayFromZeroOnDecimalDigits) {
    // For %e and %g the precision counts all significant digits, not decimals: "%.3e" of 1234.5
    // gives 1.23E+003. Rounding may carry into a new digit, so 9.5 at one digit becomes 1E+001. %g
    // turns to an exponent when the integer part has more digits than the precision, as 1234.5
    // does at three, or when the number is as small as 0.00001. Currency values are given in
    // ten-thousandths, so 12350 is 1.235.
    const std::vector<FormatTextCase> Cases = {
        {u"%f", {3.14159}, u"3.14"},
        {u"%.0f", {2.5}, u"3"},
        {u"%.0f", {-2.5}, u"-3"},
        {u"%.2f", {0.125}, u"0.13"},
        {u"%.2f", {2.675}, u"2.68"},  // printed as typed, though the double is 2.67499999999999982...
        {u"%.2f", {-0.001}, u"0.00"}, // no "-0.00"
        {u"%.1f", {9.96}, u"10.0"},
        {u"%.3f", {1e-10}, u"0.000"},
        {u"%f", {1e20}, u"1E20"}, // more integer digits than a double holds: general form
        {u"[%8.2f]", {-1.5}, u"[   -1.50]"},
        {u"%e", {1234.5}, u"1.23450000000000E+003"},
        {u"%.3e", {1234.5}, u"1.23E+003"},
        {u"%.2e", {-0.000123}, u"-1.2E-004"},
        {u"%.3e", {0.0}, u"0.00E+000"},
        {u"%.1e", {9.5}, u"1E+001"},
        {u"%g", {1234.5}, u"1234.5"},
        {u"%g", {0.1}, u"0.1"},
        {u"%g", {100.0}, u"100"},
        {u"%g", {0.0}, u"0"},
        {u"%g", {0.0001}, u"0.0001"},
        {u"%g", {0.00001}, u"1E-5"},
        {u"%g", {1e20}, u"1E20"},
        {u"%e", {1e20}, u"1.00000000000000E+020"},
        {u"%.18e", {0.5}, u"5.0000000000000000E-001"}, // a double holds 17 digits
        {u"%g", {-123456789012345.0}, u"-123456789012345"},
        {u"%g", {1234567890123456.0}, u"1.23456789012346E15"},
        {u"%.3g", {1234.5}, u"1.23E3"},
        {u"%.3g", {0.0012345}, u"0.00123"},
        {u"%n", {1234567.891}, u"1,234,567.89"},
        {u"%.0n", {-999.5}, u"-1,000"},
        {u"%n", {12.0}, u"12.00"},
        {u"%f", {Currency::FromScaled(12350)}, u"1.24"}, // exactly 1.235: the tie rounds away from zero
        {u"%.4f", {Currency::FromScaled(-5)}, u"-0.0005"},
        {u"%.4f", {Currency::FromScaled(std::numeric_limits<Int64>::max())}, u"922337203685477.5807"},
        {u"%e", {Currency::FromScaled(12345)}, u"1.23450000000000E+000"},
        {u"%.2g", {Currency::FromScaled(1234500000)}, u"1.2E5"},
        {u"[%-6.1m]", {Currency::FromScaled(15000)}, u"[\u00A41.5  ]"},
        {u"%f", {std::nan("")}, u"NAN"},
        {u"%e", {-std::numeric_limits<double>::infinity()}, u"-INF"},
    };
    CheckCases(Cases, TFormatSettings::Invariant());
}

// One number formatter for the library: Format's float forms are FloatToStrF's texts, padded.
TEST(FormatTest, FloatingFormsAgreeWithFloatToStrF) {
    const TFormatSettings Settings = TFormatSettings::Invariant();
    // Covers zero, a negative, a decimal tie, sizes around the 15 digits of the general form, and
    // very small numbers.
    constexpr double Values[] = {0.0, -0.5, 1.005, 123456.789, 1e-7, 1e15, 1e16, 1e20, -2.5e-300};
    for (const double Value : Values) {
        SCOPED_TRACE(Value);
        EXPECT_EQ(Format(u"%g", {Value}, Settings), FloatToStr(Value, Settings));
        // Spells out the defaults behind a bare letter: %e means 15 digits with at least 3
        // exponent digits, %n two decimals, and %m the decimals of the settings.
        EXPECT_EQ(Format(u"%e", {Value}, Settings), FloatToStrF(Value, TFloatFormat::ffExponent, 15, 3, Settings));
        EXPECT_EQ(Format(u"%.3f", {Value}, Settings), FloatToStrF(Value, TFloatFormat::ffFixed, 18, 3, Settings));
        EXPECT_EQ(Format(u"%n", {Value}, Settings), FloatToStrF(Value, TFloatFormat::ffNumber, 18, 2, Settings));
        EXPECT_EQ(Format(u"%m", {Value}, Settings),
                  FloatToStrF(Value, TFloatFormat::ffCurrency, 18, Settings.CurrencyDecimals, Settings));
    }
}

TEST(FormatTest, FloatingFormsFollowTheSettingsInForce) {
    // The process defaults: decimal comma, no-break space between thousands, "1 ₽", "-1 ₽".
    const TFormatSettingsScope Russian(TFormatSettings::Russian());
    EXPECT_EQ(Format(u"%.2f", {1.5}), u"1,50");
    EXPECT_EQ(Format(u"%n", {1234567.891}), u"1\u00A0234\u00A0567,89");
    EXPECT_EQ(Format(u"%m", {1234.5}), u"1\u00A0234,50 ₽");
    EXPECT_EQ(Format(u"%m", {Currency::FromScaled(-12345000)}), u"-1\u00A0234,50 ₽");
    EXPECT_EQ(Format(u"%.0m", {0.4}), u"0 ₽");
    // Two digits of 1,25 is a tie, which goes away from zero to 1,3.
    EXPECT_EQ(Format(u"%.2e", {1.25}), u"1,3E+000");

    // Explicit settings win over the ones in force.
    EXPECT_EQ(Format(u"%.1f", {1.25}, TFormatSettings::Invariant()), u"1.3");
}

TEST(FormatTest, CurrencyPatternsCoverEveryPlatformLayout) {
    TFormatSettings Settings = TFormatSettings::Invariant();
    Settings.CurrencyString = u"$";
    Settings.CurrencyDecimals = 1;
    // The position in the array is the pattern number, so the order of the texts is part of the
    // test; the same holds for the negative ones below.
    const char16_t* Positive[] = {u"$1.0", u"1.0$", u"$ 1.0", u"1.0 $"};
    for (Byte Pattern = 0; Pattern < 4; ++Pattern) {
        SCOPED_TRACE(Pattern);
        Settings.CurrencyFormat = Pattern;
        EXPECT_EQ(Format(u"%m", {1.0}, Settings), Positive[Pattern]);
    }
    const char16_t* Negative[] = {u"($1.0)", u"-$1.0",  u"$-1.0",   u"$1.0-",  u"(1.0$)", u"-1.0$",
                                  u"1.0-$",  u"1.0$-",  u"-1.0 $",  u"-$ 1.0", u"1.0 $-", u"$ 1.0-",
                                  u"$ -1.0", u"1.0- $", u"($ 1.0)", u"(1.0 $)"};
    for (Byte Pattern = 0; Pattern < 16; ++Pattern) {
        SCOPED_TRACE(Pattern);
        // CurrencyFormat is still 3 from the loop above, but negative amounts take their layout
        // from NegCurrFormat alone.
        Settings.NegCurrFormat = Pattern;
        EXPECT_EQ(Format(u"%m", {-1.0}, Settings), Negative[Pattern]);
    }
}

TEST(FormatTest, BadFormatsAndMismatchedArgumentsRaiseConvertError) {
    // The rows cover a specifier that breaks off, too few arguments, an unknown letter, an
    // argument of the wrong type, a star fed with text, and an index past the end: "%2:d" with two
    // arguments, whose indexes are 0 and 1.
    const std::vector<FormatTextCase> Cases = {
        {u"%", {}, nullptr},        {u"abc %", {1}, nullptr},
        {u"%5", {1}, nullptr},      {u"%d", {}, nullptr},
        {u"%d %d", {1}, nullptr},   {u"%q", {1}, nullptr},
        {u"%d", {u"12"}, nullptr},  {u"%d", {1.0}, nullptr},
        {u"%d", {true}, nullptr},   {u"%x", {Currency::FromScaled(1)}, nullptr},
        {u"%s", {1}, nullptr},      {u"%s", {true}, nullptr},
        {u"%f", {1}, nullptr}, // no silent integer-to-float conversion
        {u"%e", {u"1.5"}, nullptr}, {u"%p", {1}, nullptr},
        {u"%c", {1.5}, nullptr},    {u"%*d", {u"4", 1}, nullptr},
        {u"%2:d", {1, 2}, nullptr},
    };
    for (const FormatTextCase& Case : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(Case.Fmt));
        try {
            Format(Case.Fmt, Case.Args.data(), Case.Args.size(), FormatSettings());
            // Runs only if Format returned; the loop then goes on with the next row.
            ADD_FAILURE() << "no exception";
        } catch (const EConvertError& E) {
            // The message quotes the whole format string, not just the specifier that failed.
            EXPECT_EQ(E.Message(), u"Format '" + String(Case.Fmt) + u"' invalid or incompatible with argument");
        }
    }
}

} // namespace
} // namespace kx
