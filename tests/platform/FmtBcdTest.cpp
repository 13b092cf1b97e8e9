// FmtBcdTest.cpp: BCD numbers, their texts, arithmetic, normalisation and the FMTBcd Variant type.
// Texts use the Russian decimal comma, pinned by the fixture.
#include "platform/rtl/FmtBcd.h"

#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Unicode.h"

#include <gtest/gtest.h>

#include <limits>

namespace kx {
namespace {

// Holds the settings scope that the tests below rely on; gtest builds a new fixture object for
// each test, so no test inherits another's settings.
class FmtBcdTest : public ::testing::Test {
protected:
    // In force from before the test body until the fixture is destroyed. Without it the comma
    // texts would be read and written under whatever settings the process has at the time.
    TFormatSettingsScope Russian{TFormatSettings::Russian()};
};

// Parses each text, checks the digit counts that parsing stored, then writes the number back. The
// counts come from the text as given, the output from the value: "  +007,50 " keeps two places and
// three digits, yet prints as 7,5.
TEST_F(FmtBcdTest, TextRoundTripGivesTheCanonicalText) {
    struct Case {
        String Text;
        String Canonical;
        Byte Precision;
        Byte Scale;
    };
    // Precision counts digits without the leading zeros of the integer part, but zeros after the
    // comma do count: 0,05 has precision 2 and scale 2. Zero itself still has precision 1. The
    // last row fills all 64 digits with an integer.
    const Case Cases[] = {
        {u"0", u"0", 1, 0},
        {u"123,45", u"123,45", 5, 2},
        {u"-123,45", u"-123,45", 5, 2},
        {u"  +007,50 ", u"7,5", 3, 2},
        {u"0,05", u"0,05", 2, 2},
        {u"-0", u"0", 1, 0},
        {u"1234567890123456789012345678901234567890", u"1234567890123456789012345678901234567890", 40, 0},
        {u"0," + String(62, u'0') + u"1", u"0," + String(62, u'0') + u"1", 63, 63},
        // The scale holds 63 places at most: a 64th rounds.
        {u"0," + String(63, u'0') + u"5", u"0," + String(62, u'0') + u"1", 63, 63},
        {u"9999999999999999999999999999999999999999999999999999999999999999",
         u"9999999999999999999999999999999999999999999999999999999999999999", 64, 0},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(C.Text));
        const TBcd B = StrToBcd(C.Text);
        EXPECT_EQ(B.Precision, C.Precision);
        EXPECT_EQ(B.Scale(), C.Scale);
        EXPECT_EQ(BcdToStr(B), C.Canonical);
        // Compares by value, because the fields may differ after the trip: 7,50 is stored with
        // scale 2, while its canonical text 7,5 parses to scale 1.
        EXPECT_EQ(BcdCompare(StrToBcd(BcdToStr(B)), B), 0);
    }
}

// Runs each bad text through both parsers: the Try form reports false, the other raises an
// exception that quotes the text. "1.5" fails because the separator in force is a comma, and "1e5"
// because this parser takes no exponent, unlike the Variant cast tested further down.
TEST_F(FmtBcdTest, BadTextIsRefused) {
    for (const char16_t* Text : {u"", u"abc", u"1.5", u"1,2,3", u"--1", u"1e5", u",", u"1 000"}) {
        SCOPED_TRACE(Utf16ToUtf8(Text));
        // Starts from a known 7, so that a failed parse which wrote to its output would show up.
        TBcd Untouched = StrToBcd(u"7");
        EXPECT_FALSE(TryStrToBcd(Text, Untouched));
        EXPECT_EQ(BcdToStr(Untouched), u"7");
        try {
            StrToBcd(Text);
            // Reached only when nothing was thrown. It records a failure without leaving the loop,
            // so the remaining texts are still tried.
            ADD_FAILURE() << "accepted";
        } catch (const EBcdException& Error) {
            EXPECT_EQ(Error.Message(), u"'" + String(Text) + u"' is not a valid BCD value");
        }
    }
    // One integer digit more than the 64 that fit. Integer digits cannot be rounded off as
    // fraction digits can, so this is an overflow instead of a shortened number.
    const String SixtyFiveDigits(65, u'9');
    TBcd B;
    EXPECT_FALSE(TryStrToBcd(SixtyFiveDigits, B));
    EXPECT_THROW(StrToBcd(SixtyFiveDigits), EBcdOverflowException);
}

TEST_F(FmtBcdTest, MoreThanSixtyFourDigitsLoseFractionDigitsRounded) {
    // 60 integer digits leave room for 4 of the 9 places: 1234|56789 rounds up to 1235.
    const String Text = String(60, u'1') + u"," + u"123456789";
    EXPECT_EQ(BcdToStr(StrToBcd(Text)), String(60, u'1') + u",1235");
}

TEST_F(FmtBcdTest, ArithmeticIsExact) {
    struct Case {
        const char16_t* A;
        char Op;
        const char16_t* B;
        String Result;
    };
    // A quotient that does not end is cut at 63 places and rounded, so 1/3 ends in 3 and 2/3 in 7.
    // The other rows come out exact, with trailing zeros dropped from the text: 2,25 - 2,25 gives
    // "0", not "0,00".
    const Case Cases[] = {
        {u"0,1", '+', u"0,2", u"0,3"},
        {u"1", '-', u"0,001", u"0,999"},
        {u"-5,5", '+', u"2,25", u"-3,25"},
        {u"2,25", '-', u"2,25", u"0"},
        {u"99999999999999999999", '+', u"1", u"100000000000000000000"},
        {u"1,5", '*', u"-0,2", u"-0,3"},
        {u"123456789", '*', u"987654321", u"121932631112635269"},
        {u"1", '/', u"4", u"0,25"},
        {u"-10", '/', u"8", u"-1,25"},
        {u"1", '/', u"3", u"0," + String(63, u'3')},
        {u"2", '/', u"3", u"0," + String(62, u'6') + u"7"},
        {u"0,001", '/', u"0,1", u"0,01"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(String(C.A) + char16_t(C.Op) + C.B));
        const TBcd A = StrToBcd(C.A);
        const TBcd B = StrToBcd(C.B);
        TBcd R;
        switch (C.Op) {
        case '+':
            R = BcdAdd(A, B);
            break;
        case '-':
            R = BcdSubtract(A, B);
            break;
        case '*':
            R = BcdMultiply(A, B);
            break;
        // Takes the '/' rows, the one operator in the table without a case of its own.
        default:
            R = BcdDivide(A, B);
            break;
        }
        EXPECT_EQ(BcdToStr(R), C.Result);
    }
    try {
        // The divisor is a zero written with two places, so the check has to look at the value and
        // not at the scale.
        BcdDivide(StrToBcd(u"1"), StrToBcd(u"0,00"));
        ADD_FAILURE() << "divided by zero";
    } catch (const EZeroDivide& Error) {
        EXPECT_EQ(Error.Message(), u"Division by zero");
    }
    // The product of two 40-digit numbers of nines has 80 integer digits, well past 64, and none
    // of them may be dropped.
    EXPECT_THROW(BcdMultiply(StrToBcd(String(40, u'9')), StrToBcd(String(40, u'9'))), EBcdOverflowException);
}

// Pairs numbers whose stored scale, sign or leading zeros differ in the text but not in value,
// next to pairs that really differ.
TEST_F(FmtBcdTest, CompareLooksAtTheValueOnly) {
    struct Case {
        const char16_t* A;
        const char16_t* B;
        int Expected;
    };
    const Case Cases[] = {
        {u"1,5", u"1,50", 0}, {u"0", u"-0", 0},    {u"-1", u"1", -1},     {u"-2", u"-1", -1},
        {u"10", u"9,99", 1},  {u"0,001", u"0", 1}, {u"-0,001", u"0", -1}, {u"100", u"0100", 0},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(String(C.A) + u" vs " + C.B));
        EXPECT_EQ(BcdCompare(StrToBcd(C.A), StrToBcd(C.B)), C.Expected);
        // Swapping the operands has to flip the sign of the result; for equal pairs both
        // directions give 0.
        EXPECT_EQ(BcdCompare(StrToBcd(C.B), StrToBcd(C.A)), -C.Expected);
    }
}

TEST_F(FmtBcdTest, NumberConversionsRoundTrip) {
    EXPECT_EQ(BcdToStr(DoubleToBcd(0.1)), u"0,1");
    EXPECT_EQ(BcdToStr(DoubleToBcd(0.1 + 0.2)), u"0,3"); // fifteen significant digits
    EXPECT_EQ(BcdToStr(DoubleToBcd(-1.5e20)), u"-150000000000000000000");
    EXPECT_EQ(BcdToStr(DoubleToBcd(1e-10)), u"0,0000000001");
    // 123.25 has an exact binary form, so the doubles can be compared without a tolerance.
    EXPECT_EQ(BcdToDouble(StrToBcd(u"-123,25")), -123.25);
    EXPECT_THROW(DoubleToBcd(std::numeric_limits<double>::infinity()), EBcdOverflowException);

    // The magnitude of the smallest Int64 is one more than the largest Int64, so a conversion that
    // merely negated the value in Int64 would overflow.
    EXPECT_EQ(BcdToStr(IntegerToBcd(std::numeric_limits<Int64>::min())), u"-9223372036854775808");
    EXPECT_EQ(BcdToInt64(IntegerToBcd(std::numeric_limits<Int64>::min())), std::numeric_limits<Int64>::min());
    // Ties go to the even neighbour: 2,5 becomes 2, and -3,5 becomes -4.
    EXPECT_EQ(BcdToInt64(StrToBcd(u"2,5")), 2);
    EXPECT_EQ(BcdToInt64(StrToBcd(u"-3,5")), -4);
    // One past the largest Int64, which is 9223372036854775807.
    EXPECT_THROW(BcdToInt64(StrToBcd(u"9223372036854775808")), EBcdOverflowException);

    // Currency counts ten-thousandths, so the scaled value -12345 stands for -1,2345.
    EXPECT_EQ(BcdToStr(CurrToBcd(Currency::FromScaled(-12345))), u"-1,2345");
    Currency C;
    ASSERT_TRUE(BcdToCurr(StrToBcd(u"1,23455"), C));
    EXPECT_EQ(C.Scaled, 12346); // half to even at four decimals
    // A value too large for Currency is reported by the result, not by an exception, unlike
    // BcdToInt64 above.
    EXPECT_FALSE(BcdToCurr(StrToBcd(String(20, u'9')), C));
}

// Asks for a total of digits and a number of places; what is left over for the integer part is the
// difference, so 5 and 2 allow three integer digits.
TEST_F(FmtBcdTest, NormalizeFixesPrecisionAndPlacesOrRefuses) {
    TBcd R;
    ASSERT_TRUE(NormalizeBcd(StrToBcd(u"1,125"), R, 5, 2));
    EXPECT_EQ(R.Precision, 5);
    EXPECT_EQ(R.Scale(), 2);
    // The tie in 1,125 rounds away from zero here; the half-to-even rule of BcdToCurr would have
    // given 1,12.
    EXPECT_EQ(BcdToStr(R), u"1,13");
    ASSERT_TRUE(NormalizeBcd(StrToBcd(u"-1,5"), R, 10, 4));
    EXPECT_EQ(BcdToStr(R), u"-1,5");
    // The scale is the requested 4 although the text shows one place, since the text omits
    // trailing zeros.
    EXPECT_EQ(R.Scale(), 4);
    // The largest integer part that fits 5 digits with 2 places.
    ASSERT_TRUE(NormalizeBcd(StrToBcd(u"999"), R, 5, 2));

    // Kept to show that the two refusals below leave the value of R alone.
    const TBcd Before = R;
    EXPECT_FALSE(NormalizeBcd(StrToBcd(u"1000,5"), R, 5, 2));
    EXPECT_FALSE(NormalizeBcd(StrToBcd(u"999,996"), R, 5, 2)); // rounds up to 1000,00
    EXPECT_EQ(BcdCompare(R, Before), 0);

    // The trailing zero counts and the leading one does not: 123,450 has six digits, three of them
    // places.
    EXPECT_EQ(BcdPrecision(StrToBcd(u"0123,450")), 6);
    EXPECT_EQ(BcdScale(StrToBcd(u"0123,450")), 3);
    EXPECT_EQ(BcdPrecision(StrToBcd(u"0,05")), 2);
}

TEST_F(FmtBcdTest, VariantRoundTripsThroughTextAndNumbers) {
    const Variant V = VarFMTBcdCreate(StrToBcd(u"123,45"));
    EXPECT_EQ(VarType(V), VarFMTBcd());
    EXPECT_TRUE(VarIsFMTBcd(V));
    EXPECT_EQ(VarToStr(V), u"123,45");
    EXPECT_EQ(BcdToStr(VarToBcd(VarAsType(V, varUString))), u"123,45");
    EXPECT_EQ(BcdToStr(VarToBcd(Variant(u"-0,5"))), u"-0,5");

    struct Case {
        TVarType Target;
        const char16_t* Text;
        const char16_t* Back; // the BCD value cast back from the result
    };
    // Integer targets lose the fraction, so 123,45 becomes 123. True is the row where the two
    // texts differ: cast back to a number it is -1.
    const Case Cases[] = {
        {varDouble, u"123,45", u"123,45"}, {varInteger, u"123", u"123"}, {varCurrency, u"123,45", u"123,45"},
        {varSmallint, u"123", u"123"},     {varBoolean, u"True", u"-1"}, {varString, u"123,45", u"123,45"},
        {varSingle, u"123,45", u"123,45"}, {varInt64, u"123", u"123"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(VarTypeAsText(C.Target)));
        const Variant R = VarAsType(V, C.Target);
        EXPECT_EQ(VarType(R), C.Target);
        EXPECT_EQ(VarToStr(R), String(C.Text));
        EXPECT_EQ(BcdToStr(VarToBcd(R)), String(C.Back));
    }
    // Given a precision and places, the factory rounds as NormalizeBcd does, but raises an
    // overflow where that returns false: 1000 needs four integer digits and 5 with 2 leaves three.
    EXPECT_EQ(VarToStr(VarFMTBcdCreate(u"1,125", 5, 2)), u"1,13");
    EXPECT_EQ(VarToStr(VarFMTBcdCreate(2.5)), u"2,5");
    EXPECT_THROW(VarFMTBcdCreate(u"1000", 5, 2), EBcdOverflowException);
}

TEST_F(FmtBcdTest, VariantCastRefusalsAndOverflow) {
    try {
        VarAsType(Variant(u"abc"), VarFMTBcd());
        ADD_FAILURE() << "accepted";
    } catch (const EVariantTypeCastError& Error) {
        EXPECT_EQ(Error.Message(), u"Could not convert variant of type (UnicodeString) into type (FMTBcdVariantType)");
    }
    try {
        // 70000 is beyond Smallint's 32767. The expected message names Int64 as the source type,
        // as the BCD number reaches Smallint by way of an Int64.
        VarAsType(VarFMTBcdCreate(StrToBcd(u"70000")), varSmallint);
        ADD_FAILURE() << "accepted";
    } catch (const EVariantOverflowError& Error) {
        EXPECT_EQ(Error.Message(), u"Overflow while converting variant of type (Int64) into type (Smallint)");
    }
    EXPECT_THROW(VarAsType(VarFMTBcdCreate(StrToBcd(String(20, u'9'))), varCurrency), EVariantOverflowError);
}

// Regression: a text with an exponent went through a double on its way to a BCD number, keeping 15
// digits: "12345678901234567890e1" became 123456789012346000000 and "1e-70" 0. The exponent shifts
// the digits exactly; a number no BCD number holds (past 64 digits or 63 places) is refused.
TEST_F(FmtBcdTest, ATextWithAnExponentCastsExactlyOrIsRefused) {
    // The rows sit on both sides of the limits: 1e63 has exactly 64 digits and 1e-63 exactly 63
    // places, while one step further is refused. Unlike StrToBcd with a plain 64th place, nothing
    // is rounded here. 9007199254740993 is 2^53 + 1, which a double cannot hold, so a detour
    // through one would change its last digit.
    const struct {
        const char16_t* Text;
        String Cast; // empty: refused
    } Cases[] = {
        {u"12345678901234567890e1", u"123456789012345678900"},
        {u"-1,2345678901234567891e3", u"-1234,5678901234567891"},
        {u"9007199254740993E+0", u"9007199254740993"},
        {u"5e-3", u"0,005"},
        {u"1,50e2", u"150"},
        {u"1e63", u"1" + String(63, u'0')},
        {u"1e64", u""},
        {u"1e-63", u"0," + String(62, u'0') + u"1"},
        {u"1e-64", u""},
        {u"1e-70", u""},
        {u"1e", u""},
        {u"1e+-5", u""},
        {u"1e99999", u""},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(C.Text));
        if (C.Cast.empty()) {
            EXPECT_THROW(VarAsType(Variant(C.Text), VarFMTBcd()), EVariantTypeCastError);
            // A refused text has no result to compare.
            continue;
        }
        EXPECT_EQ(VarToStr(VarAsType(Variant(C.Text), VarFMTBcd())), C.Cast);
    }
}

// Mixes BCD variants with integers, doubles and texts. A BCD operand on either side makes the sum
// a BCD number, so the arithmetic stays decimal: 0,1 + 0,2 equals 0,3 exactly.
TEST_F(FmtBcdTest, VariantsCompareAndAddAsNumbers) {
    const Variant A = VarFMTBcdCreate(StrToBcd(u"0,1"));
    const Variant B = VarFMTBcdCreate(StrToBcd(u"0,2"));
    const Variant Sum = A + B;
    EXPECT_EQ(VarType(Sum), VarFMTBcd());
    EXPECT_EQ(VarToStr(Sum), u"0,3");
    EXPECT_TRUE(Sum == Variant(u"0,3"));
    EXPECT_TRUE(Sum == VarFMTBcdCreate(StrToBcd(u"0,30")));
    EXPECT_EQ(VarToStr(Variant(1) + A), u"1,1");
    EXPECT_EQ(VarType(Variant(1) + A), VarFMTBcd());
    EXPECT_EQ(VarToStr(A * Variant(3)), u"0,3");
    EXPECT_EQ(VarToStr(Variant(1) / VarFMTBcdCreate(StrToBcd(u"8"))), u"0,125");
    EXPECT_EQ(VarToStr(-A), u"-0,1");
    EXPECT_EQ(VarCompareValue(A, B), TVariantRelationship::vrLessThan);
    EXPECT_EQ(VarCompareValue(B, Variant(0.2)), TVariantRelationship::vrEqual);
    EXPECT_EQ(VarCompareValue(Variant(5), A), TVariantRelationship::vrGreaterThan);
    // Null wins over the BCD operand, as in other Variant arithmetic.
    EXPECT_TRUE(VarIsNull(A + Null()));
    EXPECT_THROW(VarAnd(A, B), EVariantInvalidOpError);
}

} // namespace
} // namespace kx
