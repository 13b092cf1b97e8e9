// VariantTest.cpp: the platform Variant's kinds, conversions, comparison, arithmetic and arrays.
// Expected texts use the Russian default settings (decimal comma, dd.mm.yyyy dates), which every
// test pins with a settings scope.
#include "platform/rtl/Variant.h"

#include "platform/rtl/Encoding.h"
#include "platform/rtl/FmtBcd.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SqlTimeStamp.h"
#include "platform/rtl/Unicode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iomanip>
#include <limits>
#include <ostream>
#include <vector>

namespace kx {

// GoogleTest finds this printer through argument-dependent lookup when an assertion on a Variant
// fails, so it has to stay in kx itself; inside the unnamed namespace below it would not be found.
// A failing value then prints as its type name followed by its text, for example "Integer 42".
void PrintTo(const Variant& V, std::ostream* Os) {
    *Os << Utf16ToUtf8(VarTypeAsText(V.VarType()));
    // An array prints as its type name alone, such as "Array Variant"; its elements are not
    // walked.
    if (V.IsArray()) {
        return;
    }
    // Some kinds have no text form and raise when asked for one. The exception is caught here so
    // that the failure being reported still gets its type name and a marker.
    try {
        *Os << " " << Utf16ToUtf8(VarToStr(V));
    } catch (const Exception&) {
        *Os << " (no text)";
    }
}

namespace {

// GoogleTest builds a new fixture object for each test, so the settings member below is in force
// before the test body starts and one test cannot hand changed settings to the next.
class VariantTest : public ::testing::Test {
protected:
    // Texts such as "1,5" and "11.10.2023" in the tables depend on this scope. A test that needs
    // other settings opens a second scope inside its body, as
    // VarToStrFollowsAChangedDecimalSeparator does.
    TFormatSettingsScope Russian{TFormatSettings::Russian()};
};

// 2023-10-11 as a date (days since 1899-12-30).
constexpr double Oct11 = 45210.0;

// Runs Action and demands an exception of class E whose message equals Message exactly. Because E
// is caught by reference, a class derived from E also passes, while an unrelated exception leaves
// this function and fails the whole test. std::function<void()> discards a return value, so
// callers can pass lambdas that return a Variant.
template <class E> void ExpectThrowWithMessage(const std::function<void()>& Action, const char16_t* Message) {
    try {
        Action();
        // Reached when Action returns normally. The failure is non-fatal, so the checks after this
        // call in the same test still run.
        ADD_FAILURE() << "no exception";
    } catch (const E& Error) {
        EXPECT_EQ(Error.Message(), String(Message));
    }
}

// --- Type codes, names and predicates ---

TEST_F(VariantTest, ConstructorsPickThePlatformTypeCodes) {
    struct Case {
        Variant Value;
        TVarType Type;
    };
    // The casts select the constructor: a bare 5 is an int and would give varInteger in each of
    // those rows. A single UTF-16 character has no kind of its own and becomes varUString, and an
    // array's code is the varArray flag combined with its element type.
    const Case Cases[] = {
        {Variant(), varEmpty},
        {Null(), varNull},
        {Variant(static_cast<ShortInt>(-5)), varShortInt},
        {Variant(static_cast<Byte>(5)), varByte},
        {Variant(static_cast<SmallInt>(5)), varSmallint},
        {Variant(static_cast<Word>(5)), varWord},
        {Variant(5), varInteger},
        {Variant(5u), varLongWord},
        {Variant(Int64{5}), varInt64},
        {Variant(UInt64{5}), varUInt64},
        {Variant(1.5f), varSingle},
        {Variant(1.5), varDouble},
        {Variant(true), varBoolean},
        {Variant(Currency::FromScaled(15000)), varCurrency},
        {VarFromDateTime(Oct11), varDate},
        {Variant(u"text"), varUString},
        {Variant(String(u"text")), varUString},
        {Variant(u'x'), varUString},
        {Variant(AnsiString("text")), varString},
        {VarAsError(5), varError},
        {VarArrayOf({1, 2}), static_cast<TVarType>(varArray | varVariant)},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(VarTypeAsText(C.Type)));
        EXPECT_EQ(VarType(C.Value), C.Type);
    }
}

TEST_F(VariantTest, TypeNamesAreThePlatformNames) {
    struct Case {
        TVarType Type;
        const char16_t* Name;
    };
    // Three naming rules show up beside the plain names. An array code gives "Array " and the
    // element's name, a code without a name gives "$" and four hex digits (0x000F becomes
    // "$000F"), and a custom type gives the name of its variant type class.
    const Case Cases[] = {
        {varEmpty, u"Empty"},
        {varNull, u"Null"},
        {varSmallint, u"Smallint"},
        {varInteger, u"Integer"},
        {varSingle, u"Single"},
        {varDouble, u"Double"},
        {varCurrency, u"Currency"},
        {varDate, u"Date"},
        {varOleStr, u"OleStr"},
        {varDispatch, u"Dispatch"},
        {varError, u"Error"},
        {varBoolean, u"Boolean"},
        {varVariant, u"Variant"},
        {varUnknown, u"Unknown"},
        {varDecimal, u"Decimal"},
        {varShortInt, u"ShortInt"},
        {varByte, u"Byte"},
        {varWord, u"Word"},
        {varLongWord, u"LongWord"},
        {varInt64, u"Int64"},
        {varUInt64, u"UInt64"},
        {varString, u"String"},
        {varUString, u"UnicodeString"},
        {static_cast<TVarType>(varArray | varByte), u"Array Byte"},
        {static_cast<TVarType>(varArray | varVariant), u"Array Variant"},
        {0x000F, u"$000F"},
        {VarSQLTimeStamp(), u"SQLTimeStampVariantType"},
        {VarSQLTimeStampOffset(), u"SQLTimeStampOffsetVariantType"},
        {VarFMTBcd(), u"FMTBcdVariantType"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(C.Name));
        EXPECT_EQ(VarTypeAsText(C.Type), String(C.Name));
    }
}

// Pins the three custom codes as literal numbers, so a change in the order in which the types get
// their codes fails here even if each type still works. The lookup has to answer null both for a
// built-in code and for a custom code that nobody holds.
TEST_F(VariantTest, CustomTypesHaveStableCodesFromTheFirstCustomCode) {
    EXPECT_EQ(VarSQLTimeStamp(), 0x010F);
    EXPECT_EQ(VarSQLTimeStampOffset(), 0x0110);
    EXPECT_EQ(VarFMTBcd(), 0x0111);
    EXPECT_EQ(FindCustomVariantType(VarFMTBcd())->VarType(), VarFMTBcd());
    EXPECT_EQ(FindCustomVariantType(varInteger), nullptr);
    EXPECT_EQ(FindCustomVariantType(0x0200), nullptr);
}

TEST_F(VariantTest, PredicatesClassifyEachKind) {
    struct Case {
        Variant Value;
        // The expected answers stand in the same order as the eight checks in the loop, so a
        // column added here needs its place in every row and a check of its own.
        bool Null, Empty, Clear, Array, Str, Ordinal, Float, Numeric;
        const char* What;
    };
    // The predicates judge the type code and not the content: the text "5" is not numeric. Less
    // obvious rows are Boolean, which counts as ordinal and numeric; Date, which is neither float
    // nor numeric although it converts to a double; Currency and BCD, which count as floats; and a
    // nil interface, which is clear without being empty.
    const Case Cases[] = {
        {Variant(), false, true, true, false, false, false, false, false, "Empty"},
        {Null(), true, false, false, false, false, false, false, false, "Null"},
        {Variant(5), false, false, false, false, false, true, false, true, "Integer"},
        {Variant(UInt64{5}), false, false, false, false, false, true, false, true, "UInt64"},
        {Variant(true), false, false, false, false, false, true, false, true, "Boolean"},
        {Variant(1.5), false, false, false, false, false, false, true, true, "Double"},
        {Variant(Currency{}), false, false, false, false, false, false, true, true, "Currency"},
        {VarFromDateTime(Oct11), false, false, false, false, false, false, false, false, "Date"},
        {Variant(u"5"), false, false, false, false, true, false, false, false, "UnicodeString"},
        {Variant(AnsiString("5")), false, false, false, false, true, false, false, false, "String"},
        {VarArrayOf({1}), false, false, false, true, false, false, false, false, "Array"},
        {VarFromUnknown(nullptr), false, false, true, false, false, false, false, false, "nil Unknown"},
        {VarFMTBcdCreate(IntegerToBcd(1)), false, false, false, false, false, false, true, true, "FMTBcd"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        EXPECT_EQ(VarIsNull(C.Value), C.Null);
        EXPECT_EQ(VarIsEmpty(C.Value), C.Empty);
        EXPECT_EQ(VarIsClear(C.Value), C.Clear);
        EXPECT_EQ(VarIsArray(C.Value), C.Array);
        EXPECT_EQ(VarIsStr(C.Value), C.Str);
        EXPECT_EQ(VarIsOrdinal(C.Value), C.Ordinal);
        EXPECT_EQ(VarIsFloat(C.Value), C.Float);
        EXPECT_EQ(VarIsNumeric(C.Value), C.Numeric);
    }
    // The list form succeeds when one of the listed codes matches. Matching is by exact code, so
    // an Integer is not accepted as an Int64 even though its value would fit.
    EXPECT_TRUE(VarIsType(Variant(5), {varSmallint, varInteger}));
    EXPECT_FALSE(VarIsType(Variant(5), varInt64));
}

// The sort keys and the filter's fast path compare these exactly as Int64; any other type must
// take the general comparison.
TEST_F(VariantTest, VarTypeIsIntegerTakesTheTypesThatFitInt64) {
    // The widest unsigned type here is the 32-bit LongWord, whose maximum of 4294967295 still fits
    // Int64.
    for (const TVarType T : {varSmallint, varInteger, varShortInt, varByte, varWord, varLongWord, varInt64}) {
        SCOPED_TRACE(T);
        EXPECT_TRUE(VarTypeIsInteger(T));
    }
    // UInt64 is left out because its upper half lies above the Int64 maximum, and Boolean is left
    // out although VarIsOrdinal accepts it. The last entry makes sure that the array flag is not
    // ignored: an array of Integer is not an integer.
    for (const TVarType T : {varEmpty, varNull, varUInt64, varBoolean, varSingle, varDouble, varCurrency, varDate,
                             varUString, varString, static_cast<TVarType>(varArray | varInteger)}) {
        SCOPED_TRACE(T);
        EXPECT_FALSE(VarTypeIsInteger(T));
    }
}

// --- Conversions ---

TEST_F(VariantTest, VarToStrOfEachKindUsesTheCurrentSettings) {
    struct Case {
        Variant Value;
        const char16_t* Text;
        const char* What;
    };
    // Several rows guard against a specific slip. The UInt64 maximum would print as -1 if read as
    // signed; 1.1f widened to a double would show the digits of 1.10000002...; Currency holds
    // ten-thousandths, so -12345 means -1.2345; a date at midnight drops its time part; and BCD
    // drops trailing zeros, turning 123,450 into 123,45.
    const Case Cases[] = {
        {Variant(), u"", "Empty"},
        {Null(), u"", "Null"},
        {Variant(-42), u"-42", "Integer"},
        {Variant(std::numeric_limits<UInt64>::max()), u"18446744073709551615", "UInt64"},
        {Variant(1.5), u"1,5", "Double with a decimal comma"},
        {Variant(1.1f), u"1,1", "Single shows its own digits"},
        {Variant(Currency::FromScaled(-12345)), u"-1,2345", "Currency"},
        {VarFromDateTime(Oct11), u"11.10.2023", "Date at midnight"},
        {VarFromDateTime(Oct11 + 0.5), u"11.10.2023 12:00:00", "Date with a time"},
        {Variant(true), u"True", "Boolean"},
        {Variant(StringToAnsi(u"Привет")), u"Привет", "8-bit Cyrillic text"},
        {Variant(u"Привет"), u"Привет", "UTF-16 text"},
        {VarFMTBcdCreate(StrToBcd(u"123,450")), u"123,45", "BCD"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        EXPECT_EQ(VarToStr(C.Value), String(C.Text));
    }
    // The default replaces Null alone. Empty still yields the empty text, so callers cannot use
    // VarToStrDef to catch an unassigned value.
    EXPECT_EQ(VarToStrDef(Null(), u"none"), u"none");
    EXPECT_EQ(VarToStrDef(Variant(), u"none"), u"");
    EXPECT_EQ(VarToStrDef(Variant(7), u"none"), u"7");
}

TEST_F(VariantTest, VarToStrFollowsAChangedDecimalSeparator) {
    // This scope nests inside the fixture's Russian one. The two checks cover both directions:
    // formatting writes the point, and parsing text into a number reads it.
    TFormatSettingsScope Invariant(TFormatSettings::Invariant());
    EXPECT_EQ(VarToStr(Variant(1.5)), u"1.5");
    EXPECT_EQ(Variant(u"2.5").AsDouble(), 2.5);
}

struct CastCase {
    Variant Source;
    TVarType Target;
    const char16_t* Text; // VarToStr of the result; for a refusal, the error message
    // Selects both the check and the meaning of Text: Ok compares the converted value, while the
    // other two expect EVariantTypeCastError or EVariantOverflowError. The split matters because a
    // value that has the right nature but the wrong size must overflow, not fail as a bad cast.
    enum { Ok, CastError, Overflow } Outcome;
    const char* What;
};

TEST_F(VariantTest, VarAsTypeConvertsBetweenKindsOrRefusesWithThePlatformMessage) {
    const Variant Bytes = VarArrayFromBytes(TBytes{1, 2});
    // Some rows worked out: 42 as a date is 42 days after 30.12.1899, so 10.02.1900. Halves go to
    // the even neighbour, so 1.5 and 2.5 both become 2 and -2.5 becomes -2. 3000000000 is above
    // the Integer maximum of 2147483647 but below LongWord's 4294967295. Empty converts to zero,
    // False or empty text, while Null converts to no other kind shown here.
    const CastCase Cases[] = {
        {Variant(42), varSmallint, u"42", CastCase::Ok, "Integer to Smallint"},
        {Variant(42), varByte, u"42", CastCase::Ok, "Integer to Byte"},
        {Variant(42), varDouble, u"42", CastCase::Ok, "Integer to Double"},
        {Variant(42), varCurrency, u"42", CastCase::Ok, "Integer to Currency"},
        {Variant(42), varBoolean, u"True", CastCase::Ok, "Integer to Boolean"},
        {Variant(42), varUString, u"42", CastCase::Ok, "Integer to UnicodeString"},
        {Variant(42), varString, u"42", CastCase::Ok, "Integer to String"},
        {Variant(42), varDate, u"10.02.1900", CastCase::Ok, "Integer to Date"},
        {Variant(300), varByte, u"Overflow while converting variant of type (Integer) into type (Byte)",
         CastCase::Overflow, "Integer too big for Byte"},
        {Variant(-1), varWord, u"Overflow while converting variant of type (Integer) into type (Word)",
         CastCase::Overflow, "negative Word"},
        {Variant(Int64{3000000000}), varInteger,
         u"Overflow while converting variant of type (Int64) into type (Integer)", CastCase::Overflow,
         "Int64 too big for Integer"},
        {Variant(Int64{3000000000}), varLongWord, u"3000000000", CastCase::Ok, "Int64 to LongWord"},
        {Variant(u"18446744073709551615"), varUInt64, u"18446744073709551615", CastCase::Ok,
         "text above the Int64 range to UInt64"},
        {Variant(1.5), varInteger, u"2", CastCase::Ok, "Double rounds half to even up"},
        {Variant(2.5), varInteger, u"2", CastCase::Ok, "Double rounds half to even down"},
        {Variant(-2.5), varInt64, u"-2", CastCase::Ok, "negative half to even"},
        {Variant(1.5), varCurrency, u"1,5", CastCase::Ok, "Double to Currency"},
        {Variant(1.5), varSingle, u"1,5", CastCase::Ok, "Double to Single"},
        {Variant(1e10), varInteger, u"Overflow while converting variant of type (Double) into type (Integer)",
         CastCase::Overflow, "Double too big for Integer"},
        {Variant(1e300), varSingle, u"Overflow while converting variant of type (Double) into type (Single)",
         CastCase::Overflow, "Double too big for Single"},
        {Variant(Currency::FromScaled(12345)), varInteger, u"1", CastCase::Ok, "Currency to Integer"},
        {Variant(Currency::FromScaled(12345)), varDouble, u"1,2345", CastCase::Ok, "Currency to Double"},
        {Variant(true), varInteger, u"-1", CastCase::Ok, "True is -1"},
        {Variant(false), varDouble, u"0", CastCase::Ok, "False is 0"},
        {Variant(true), varUString, u"True", CastCase::Ok, "Boolean to text"},
        {VarFromDateTime(Oct11 + 0.5), varDouble, u"45210,5", CastCase::Ok, "Date to Double"},
        {VarFromDateTime(Oct11 + 0.5), varUString, u"11.10.2023 12:00:00", CastCase::Ok, "Date to text"},
        {Variant(u"1,5"), varDouble, u"1,5", CastCase::Ok, "text with a decimal comma to Double"},
        {Variant(u"12"), varInteger, u"12", CastCase::Ok, "text to Integer"},
        {Variant(u"1,5"), varInteger, u"2", CastCase::Ok, "decimal text to Integer rounds"},
        {Variant(u"true"), varInteger, u"-1", CastCase::Ok, "Boolean word to Integer"},
        {Variant(u"TRUE"), varBoolean, u"True", CastCase::Ok, "Boolean word in any case"},
        {Variant(u"0"), varBoolean, u"False", CastCase::Ok, "number text to Boolean"},
        {Variant(u"11.10.2023"), varDate, u"11.10.2023", CastCase::Ok, "text to Date"},
        {Variant(u"2,5"), varCurrency, u"2,5", CastCase::Ok, "text to Currency"},
        {Variant(u"abc"), varInteger, u"Could not convert variant of type (UnicodeString) into type (Integer)",
         CastCase::CastError, "text that is no number"},
        {Variant(u""), varDouble, u"Could not convert variant of type (UnicodeString) into type (Double)",
         CastCase::CastError, "empty text is no number"},
        {Variant(u"abc"), varDate, u"Could not convert variant of type (UnicodeString) into type (Date)",
         CastCase::CastError, "text that is no date"},
        {Variant(u"maybe"), varBoolean, u"Could not convert variant of type (UnicodeString) into type (Boolean)",
         CastCase::CastError, "text that is no Boolean"},
        {Variant(AnsiString("7")), varInteger, u"7", CastCase::Ok, "8-bit text to Integer"},
        {Variant(u"Ёж"), varString, u"Ёж", CastCase::Ok, "UTF-16 to 8-bit text keeps Cyrillic"},
        {Variant(u"日本"), varString, u"??", CastCase::Ok, "characters Windows-1251 lacks become '?'"},
        {Variant(), varInteger, u"0", CastCase::Ok, "Empty to Integer"},
        {Variant(), varUString, u"", CastCase::Ok, "Empty to text"},
        {Variant(), varBoolean, u"False", CastCase::Ok, "Empty to Boolean"},
        {Null(), varInteger, u"Could not convert variant of type (Null) into type (Integer)", CastCase::CastError,
         "Null to Integer"},
        {Null(), varUString, u"Could not convert variant of type (Null) into type (UnicodeString)", CastCase::CastError,
         "Null to text"},
        {Null(), varNull, u"", CastCase::Ok, "Null to Null"},
        {Variant(5), varNull, u"", CastCase::Ok, "anything to Null"},
        {Variant(5), varEmpty, u"", CastCase::Ok, "anything to Empty"},
        {Bytes, varInteger, u"Could not convert variant of type (Array Byte) into type (Integer)", CastCase::CastError,
         "array to scalar"},
        {Variant(5), static_cast<TVarType>(varArray | varByte),
         u"Could not convert variant of type (Integer) into type (Array Byte)", CastCase::CastError, "scalar to array"},
        {VarFromUnknown(nullptr), varInteger, u"Could not convert variant of type (Unknown) into type (Integer)",
         CastCase::CastError, "interface to Integer"},
        {VarAsError(3), varUString, u"Could not convert variant of type (Error) into type (UnicodeString)",
         CastCase::CastError, "error code to text"},
    };
    for (const CastCase& C : Cases) {
        SCOPED_TRACE(C.What);
        switch (C.Outcome) {
        // The type is checked as well as the text, because many targets give the same text: 42
        // reads "42" as Byte, Double or String, so the text alone would not notice a conversion
        // that did nothing.
        case CastCase::Ok: {
            const Variant R = VarAsType(C.Source, C.Target);
            EXPECT_EQ(VarType(R), C.Target);
            EXPECT_EQ(VarToStr(R), String(C.Text));
            break;
        }
        case CastCase::CastError:
            // The message names the source type first and the target second, and the exact
            // comparison pins that order too.
            ExpectThrowWithMessage<EVariantTypeCastError>([&] { VarAsType(C.Source, C.Target); }, C.Text);
            break;
        case CastCase::Overflow:
            ExpectThrowWithMessage<EVariantOverflowError>([&] { VarAsType(C.Source, C.Target); }, C.Text);
            break;
        }
    }
}

TEST_F(VariantTest, VarAsTypeToVariantOrTheSameTypeCopies) {
    const Variant Text(u"abc");
    // varVariant as a target means "any kind", so the value keeps the kind it had. That is also
    // why Null passes here, although converting Null to a concrete type such as Integer raises.
    EXPECT_EQ(VarToStr(VarAsType(Text, varVariant)), u"abc");
    EXPECT_EQ(VarType(VarAsType(Text, varUString)), varUString);
    EXPECT_TRUE(VarIsNull(VarAsType(Null(), varVariant)));
    // The two UTF-16 kinds hold the same sort of text but keep separate type codes, so asking for
    // varOleStr has to change the code.
    EXPECT_EQ(VarType(VarAsType(Text, varOleStr)), varOleStr);
}

// The Currency nearest to a double, worked out in integers: the double is M * 2^E exactly, so its
// scaled value M * 10000 / 2^-E is rounded half to even by the remainder.
Int64 NearestScaled(double Value) {
    int Exponent = 0;
    // frexp splits Value into Fraction * 2^Exponent with the magnitude of Fraction in [0.5, 1), or
    // 0 for zero. A double has 53 significant bits, so scaling Fraction by 2^53 gives a whole
    // number and the cast to an integer loses nothing.
    const double Fraction = std::frexp(Value, &Exponent);
    const auto Mantissa = static_cast<__int128>(std::ldexp(Fraction, 53));
    // Value now equals Mantissa / 2^Shift exactly. For 1.5, Fraction is 0.75 and Exponent 1, so
    // Mantissa is 0.75 * 2^53 and Shift is 52; times 10000 and shifted right by 52 this gives
    // 15000, the scaled form of 1.5.
    const int Shift = 53 - Exponent;
    // The tie test below shifts by Shift - 1, which is undefined when negative, so inputs must
    // stay below 2^52 in magnitude. ASSERT_GT cannot be used, as it needs a function that returns
    // void.
    EXPECT_GT(Shift, 0) << "only doubles with a fraction part";
    // Works on the magnitude so that the right shift cuts toward zero for both signs; the sign
    // returns at the end. The product can reach about 2^66, which is why 64 bits are not enough.
    const __int128 Product = (Mantissa < 0 ? -Mantissa : Mantissa) * 10000;
    __int128 Quotient = Product >> Shift;
    // Rest holds exactly the bits that the shift dropped, and Half is the value they have at a
    // tie.
    const __int128 Rest = Product - (Quotient << Shift);
    const __int128 Half = __int128{1} << (Shift - 1);
    // Ties do occur among exact doubles. 0.03125 scales to 312.5, and 312 is even, so it stays;
    // 0.09375 scales to 937.5, and 937 is odd, so it moves up to 938.
    if (Rest > Half || (Rest == Half && (Quotient & 1) != 0)) {
        ++Quotient;
    }
    return static_cast<Int64>(Mantissa < 0 ? -Quotient : Quotient);
}

// Above 2^53 ten-thousandths (about 9E11) the product of a double and 10000 has no room for odd
// units in double arithmetic, so a conversion through it came out one unit off for about one
// double in five there, and both limits of Currency overflowed on their way back from a double.
TEST_F(VariantTest, ADoubleBecomesItsNearestCurrencyOverTheWholeRange) {
    // The starting points sit near the limit of exact products, a little above it, and close to
    // both ends of the Currency range, in both signs where the sign could change the rounding.
    for (const double Start : {9.0e11, -9.0e11, 922337203685.0, 9.2e14, -9.2e14}) {
        double Value = Start;
        // nextafter toward 0.0 visits 4000 neighbouring doubles without skipping one, and moves
        // inward from a positive or a negative start alike, so no value leaves the Currency range.
        for (int I = 0; I < 4000; ++I, Value = std::nextafter(Value, 0.0)) {
            const Int64 Expected = NearestScaled(Value);
            const Variant Converted = VarAsType(Variant(Value), varCurrency);
            // ASSERT ends the test at the first wrong value instead of reporting thousands of
            // neighbours. Seventeen significant digits are enough to identify the exact double in
            // the failure text.
            ASSERT_EQ(Converted.AsCurrency().Scaled, Expected) << std::setprecision(17) << Value;
            // AsCurrency is checked beside VarAsType so that the two routes to a Currency cannot
            // round differently.
            ASSERT_EQ(Variant(Value).AsCurrency().Scaled, Expected) << std::setprecision(17) << Value;
        }
    }
    // A fixed example of the problem: 9223372036854775 is odd and above 2^53, where doubles step
    // by 2, so a product computed as a double could not hold it.
    EXPECT_EQ(Variant(922337203685.4775).AsCurrency(), Currency::FromScaled(9223372036854775));

    const Currency Limits[] = {Currency::FromScaled(std::numeric_limits<Int64>::max()),
                               Currency::FromScaled(std::numeric_limits<Int64>::min())};
    // Doubles near the limits are 0.125 apart, so the upper limit, 922337203685477.5807, becomes
    // 922337203685477.625. In ten-thousandths that is already above the Int64 maximum, yet it must
    // come back as the limit itself, while the next double outward must overflow. Doubling
    // AsDouble gives a target further from zero for either sign, so the loop body serves both
    // limits.
    for (const Currency Limit : Limits) {
        SCOPED_TRACE(Limit.Scaled);
        const double AsDouble = Variant(Limit).AsDouble();
        EXPECT_EQ(AsDouble, Limit.ToDouble());
        EXPECT_EQ(Variant(AsDouble).AsCurrency(), Limit);
        EXPECT_EQ(VarAsType(Variant(AsDouble), varCurrency).AsCurrency(), Limit);
        // The next double out is beyond the range.
        const double Beyond = std::nextafter(AsDouble, AsDouble * 2);
        ExpectThrowWithMessage<EVariantOverflowError>(
            [&] { Variant(Beyond).AsCurrency(); },
            u"Overflow while converting variant of type (Double) into type (Currency)");
    }
}

// The As methods follow the same rules as VarAsType, including its messages: Empty gives the zero
// value of the requested type, while Null raises. Code that may meet Null has to test for it
// before calling them.
TEST_F(VariantTest, AsMethodsConvertOrRaiseTheTypeCastError) {
    EXPECT_EQ(Variant(u"-17").AsInteger(), -17);
    EXPECT_EQ(Variant(Currency::FromScaled(25000)).AsInt64(), 2); // 2.5 to even
    EXPECT_EQ(Variant(u"1,25").AsCurrency(), Currency::FromScaled(12500));
    EXPECT_EQ(Variant(5).AsDateTime(), 5.0);
    EXPECT_TRUE(Variant(u"True").AsBoolean());
    EXPECT_EQ(Variant(u"Ёж").AsAnsiString(), StringToAnsi(u"Ёж"));
    EXPECT_EQ(Variant().AsInteger(), 0);
    EXPECT_EQ(Variant().AsString(), u"");
    EXPECT_FALSE(Variant().AsBoolean());
    EXPECT_EQ(VarToDateTime(Variant(u"12.10.2023")), Oct11 + 1);
    // The same call on an Empty value returned 0 above; Null differs because it stands for a
    // missing value and not for a zero.
    ExpectThrowWithMessage<EVariantTypeCastError>([] { Null().AsInteger(); },
                                                  u"Could not convert variant of type (Null) into type (Integer)");
    ExpectThrowWithMessage<EVariantTypeCastError>([] { Null().AsBoolean(); },
                                                  u"Could not convert variant of type (Null) into type (Boolean)");
    ExpectThrowWithMessage<EVariantOverflowError>(
        [] { Variant(Int64{1} << 40).AsInteger(); },
        u"Overflow while converting variant of type (Int64) into type (Integer)");
    // A negative number has no UInt64 form, so it overflows instead of wrapping round to a huge
    // positive value.
    ExpectThrowWithMessage<EVariantOverflowError>(
        [] { Variant(-1).AsUInt64(); }, u"Overflow while converting variant of type (Integer) into type (UInt64)");
}

TEST_F(VariantTest, ObjectReferencesKeepAllPointerBits) {
    // An invented address that is compared but never dereferenced. It needs 47 bits, so storage
    // that kept only the low 32 bits would lose 0x7FFF and the round trip below would fail.
    TObject* const Fake = reinterpret_cast<TObject*>(static_cast<std::uintptr_t>(0x7FFF12345678ull));
    const Variant V = VarFromObject(Fake);
    EXPECT_EQ(VarType(V), varInt64);
    EXPECT_EQ(VarToObject(V), Fake);
    // Null and Empty both read back as no object, so callers do not need to test for them first.
    EXPECT_EQ(VarToObject(Null()), nullptr);
    EXPECT_EQ(VarToObject(Variant()), nullptr);
}

TEST_F(VariantTest, InterfaceReferencesShareOwnershipAndCompareByIdentity) {
    // Any shared pointer can serve as the interface here. What matters is its owner count and its
    // address, not the int it holds.
    auto Ref = std::make_shared<int>(1);
    const Variant A = VarFromUnknown(Ref);
    const Variant B = A;
    // The three owners are Ref, A and B: copying the Variant adds an owner and does not clone the
    // object.
    EXPECT_EQ(Ref.use_count(), 3);
    EXPECT_EQ(VarToUnknown(B), Ref);
    EXPECT_TRUE(A == B);
    // The other object also holds 1, so a comparison by content would call the two equal. Identity
    // is the pointer.
    EXPECT_FALSE(A == VarFromUnknown(std::make_shared<int>(1)));
    EXPECT_EQ(VarType(VarAsType(A, varDispatch)), varDispatch);
}

// --- Comparison ---

struct RelationCase {
    Variant A;
    Variant B;
    // The relation of A to B in that order. The test derives the opposite direction from it, so
    // each pair is listed once.
    TVariantRelationship Expected;
    const char* What;
};

// Gives the relation that must hold once the operands are swapped. Less and greater trade places;
// vrEqual and vrNotEqual mean the same in both directions and pass through.
TVariantRelationship Mirrored(TVariantRelationship R) {
    switch (R) {
    case TVariantRelationship::vrLessThan:
        return TVariantRelationship::vrGreaterThan;
    case TVariantRelationship::vrGreaterThan:
        return TVariantRelationship::vrLessThan;
    default:
        return R;
    }
}

TEST_F(VariantTest, VarCompareValueTableHoldsBothWays) {
    using enum TVariantRelationship;
    // vrNotEqual is the answer for pairs without an order, such as Null or NaN against a value.
    // Other rows rule out tempting shortcuts: the UInt64 maximum and Int64 -1 share the same 64
    // bits, "10" would sort before "9" as text, and "a" (0x61) is above "B" (0x42) by code unit.
    // True is -1 against numbers, but two Booleans order False first.
    const RelationCase Cases[] = {
        {Null(), Null(), vrEqual, "Null equals Null"},
        {Null(), Variant(5), vrNotEqual, "Null against a value"},
        {Variant(), Variant(), vrEqual, "Empty equals Empty"},
        {Variant(), Variant(0), vrNotEqual, "Empty against zero"},
        {Variant(), Null(), vrNotEqual, "Empty against Null"},
        {Variant(5), Variant(Int64{5}), vrEqual, "Integer and Int64"},
        {Variant(static_cast<Byte>(200)), Variant(static_cast<SmallInt>(-1)), vrGreaterThan, "Byte and Smallint"},
        {Variant(std::numeric_limits<UInt64>::max()), Variant(Int64{-1}), vrGreaterThan, "UInt64 and negative"},
        {Variant(2), Variant(2.5), vrLessThan, "Integer and Double"},
        {Variant(Currency::FromScaled(15000)), Variant(1.5), vrEqual, "Currency and Double"},
        {Variant(u"a"), Variant(u"B"), vrGreaterThan, "texts compare by code unit"},
        {Variant(u"abc"), Variant(u"ABC"), vrGreaterThan, "texts compare case-sensitively"},
        {Variant(u"abc"), Variant(u"abc"), vrEqual, "equal texts"},
        {Variant(AnsiString("b")), Variant(u"a"), vrGreaterThan, "8-bit against UTF-16 text"},
        {Variant(u"10"), Variant(9), vrGreaterThan, "text against a number compares numbers"},
        {VarFromDateTime(Oct11), VarFromDateTime(Oct11 + 1), vrLessThan, "dates"},
        {VarFromDateTime(Oct11), Variant(u"12.10.2023"), vrLessThan, "date against date text"},
        {VarFromDateTime(Oct11), Variant(Oct11), vrEqual, "date against its number"},
        {Variant(true), Variant(false), vrGreaterThan, "False orders before True"},
        {Variant(true), Variant(-1), vrEqual, "True is -1 against numbers"},
        {Variant(true), Variant(u"True"), vrEqual, "Boolean against its word"},
        {Variant(std::numeric_limits<double>::quiet_NaN()), Variant(1.0), vrNotEqual, "NaN is unordered"},
    };
    for (const RelationCase& C : Cases) {
        SCOPED_TRACE(C.What);
        EXPECT_EQ(VarCompareValue(C.A, C.B), C.Expected);
        // Swapping the operands catches a conversion rule that depends on which side a type stands
        // on.
        EXPECT_EQ(VarCompareValue(C.B, C.A), Mirrored(C.Expected));
    }
}

// The operators are looser than VarCompareValue. There Empty against 0 is vrNotEqual, while here
// it is equal, and Null gains a fixed place below other values instead of being unordered. Sorting
// code gets different results depending on which of the two it calls.
TEST_F(VariantTest, OperatorsFollowTheLooseNullRules) {
    struct Case {
        Variant A;
        Variant B;
        bool Eq, Lt, Le, Gt, Ge;
        const char* What;
    };
    // Empty takes the zero of the other side's kind, so it equals both 0 and the empty text and
    // lies above -1. Null does not adapt in this way: it equals Null and orders before everything
    // else listed, Empty included.
    const Case Cases[] = {
        {Null(), Null(), true, false, true, false, true, "Null and Null"},
        {Null(), Variant(1), false, true, true, false, false, "Null orders before a value"},
        {Variant(1), Null(), false, false, false, true, true, "a value orders after Null"},
        {Null(), Variant(), false, true, true, false, false, "Null orders before Empty"},
        {Variant(), Variant(0), true, false, true, false, true, "Empty is zero beside a number"},
        {Variant(), Variant(u""), true, false, true, false, true, "Empty is the empty text beside a text"},
        {Variant(), Variant(-1), false, false, false, true, true, "Empty above a negative number"},
        {Variant(3), Variant(3.0), true, false, true, false, true, "Integer and Double"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        EXPECT_EQ(C.A == C.B, C.Eq);
        // Inequality is checked as the exact opposite of equality, with no pair for which both are
        // false.
        EXPECT_EQ(C.A != C.B, !C.Eq);
        EXPECT_EQ(C.A < C.B, C.Lt);
        EXPECT_EQ(C.A <= C.B, C.Le);
        EXPECT_EQ(C.A > C.B, C.Gt);
        EXPECT_EQ(C.A >= C.B, C.Ge);
    }
}

TEST_F(VariantTest, ComparisonsThatCannotConvertRaise) {
    // Text against a number is compared as numbers, so the text is converted to Double. That
    // explains why the message names Double although the other operand is an Integer.
    ExpectThrowWithMessage<EVariantTypeCastError>(
        [] { (void)(Variant(u"abc") < Variant(5)); },
        u"Could not convert variant of type (UnicodeString) into type (Double)");
    ExpectThrowWithMessage<EVariantTypeCastError>(
        [] { VarCompareValue(Variant(5), Variant(u"x")); },
        u"Could not convert variant of type (UnicodeString) into type (Double)");
    // Arrays never reach a value comparison: the caller compares their elements.
    ExpectThrowWithMessage<EVariantInvalidOpError>([] { (void)(VarArrayOf({1}) == VarArrayOf({1})); },
                                                   u"Invalid variant operation");
    ExpectThrowWithMessage<EVariantInvalidOpError>([] { (void)(VarArrayOf({1}) < Variant(1)); },
                                                   u"Invalid variant operation");
    // Interface references can be tested for equality but have no order, so the less-than operator
    // raises even though both sides are of the same kind.
    ExpectThrowWithMessage<EVariantInvalidOpError>(
        [] { (void)(VarFromUnknown(std::make_shared<int>(1)) < VarFromUnknown(std::make_shared<int>(2))); },
        u"Invalid variant operation");
}

// --- Arithmetic ---

TEST_F(VariantTest, ArithmeticTable) {
    struct Case {
        // Each operation is stored as a function so that it runs in the loop below, not while the
        // table is being built.
        std::function<Variant()> Op;
        TVarType Type;
        const char16_t* Text;
        const char* What;
    };
    const Variant MaxInt(std::numeric_limits<Integer>::max());
    // The result type is pinned because it decides later precision. Integer sums widen to Int64
    // when needed: 2147483647 + 1 gives 2147483648. A date plus or minus a number stays a date,
    // while date minus date is a plain count of days. Currency times Currency stays exact (1.5 * 2
    // = 3), but a Double operand makes the result Double. True counts as -1, so True + True is -2,
    // and True and 5 is 5 because -1 has all bits set.
    const Case Cases[] = {
        {[] { return Variant(2) + Variant(3); }, varInteger, u"5", "Integer sum"},
        {[&] { return MaxInt + Variant(1); }, varInt64, u"2147483648", "Integer sum widens to Int64"},
        {[] { return Variant(Int64{2}) * Variant(3); }, varInt64, u"6", "Int64 stays Int64"},
        {[] { return Variant(1) + Variant(0.5); }, varDouble, u"1,5", "Integer and Double"},
        {[] { return Variant(u"ab") + Variant(u"cd"); }, varUString, u"abcd", "texts join"},
        {[] { return Variant(AnsiString("ab")) + Variant(AnsiString("cd")); }, varString, u"abcd",
         "8-bit texts stay 8-bit"},
        {[] { return Variant(u"x") + Variant(); }, varUString, u"x", "text and Empty"},
        {[] { return Variant(u"1,5") + Variant(1); }, varDouble, u"2,5", "text and number add as numbers"},
        {[] { return Variant() + Variant(1); }, varInteger, u"1", "Empty counts as 0"},
        {[] { return Variant(Currency::FromScaled(15000)) + Variant(1); }, varCurrency, u"2,5", "Currency sum"},
        {[] { return Variant(Currency::FromScaled(15000)) * Variant(Currency::FromScaled(20000)); }, varCurrency, u"3",
         "Currency product"},
        {[] { return Variant(Currency::FromScaled(15000)) * Variant(0.5); }, varDouble, u"0,75", "Currency and Double"},
        {[] { return VarFromDateTime(Oct11) + Variant(1); }, varDate, u"12.10.2023", "date plus days"},
        {[] { return VarFromDateTime(Oct11) - Variant(0.5); }, varDate, u"10.10.2023 12:00:00", "date minus time"},
        {[] { return VarFromDateTime(Oct11 + 2) - VarFromDateTime(Oct11); }, varDouble, u"2",
         "date minus date gives days"},
        {[] { return Variant(7) / Variant(2); }, varDouble, u"3,5", "division is real"},
        {[] { return Variant(true) + Variant(true); }, varInteger, u"-2", "Booleans add as -1"},
        {[] { return -Variant(5); }, varInteger, u"-5", "negated Integer"},
        {[] { return -Variant(static_cast<SmallInt>(-32768)); }, varInteger, u"32768", "negation widens"},
        {[] { return -Variant(1.5f); }, varSingle, u"-1,5", "negated Single stays Single"},
        {[] { return -Variant(u"2"); }, varDouble, u"-2", "negated text"},
        {[] { return VarAnd(Variant(true), Variant(false)); }, varBoolean, u"False", "Boolean and"},
        {[] { return VarOr(Variant(u"False"), Variant(true)); }, varBoolean, u"True", "Boolean word or"},
        {[] { return VarOr(Variant(12), Variant(3)); }, varInteger, u"15", "bitwise or"},
        {[] { return VarXor(Variant(6), Variant(3)); }, varInteger, u"5", "bitwise xor"},
        {[] { return VarAnd(Variant(true), Variant(5)); }, varInteger, u"5", "True is all bits"},
        {[] { return VarNot(Variant(true)); }, varBoolean, u"False", "not Boolean"},
        {[] { return VarNot(Variant(0)); }, varInteger, u"-1", "not Integer"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        // The result is kept so that its type and its text are checked on the same value and the
        // operation runs once.
        const Variant R = C.Op();
        EXPECT_EQ(VarType(R), C.Type);
        EXPECT_EQ(VarToStr(R), String(C.Text));
    }
}

TEST_F(VariantTest, NullInAnyOperationGivesNull) {
    const Variant N = Null();
    // Null appears on the left, on the right and alone, and beside text, where joining might have
    // treated it as empty. In the same positions Empty would count as 0 or as the empty text
    // instead.
    for (const Variant& R : {N + Variant(1), Variant(1) - N, N * N, Variant(u"a") + N, Variant(1) / N, -N,
                             VarAnd(N, Variant(true)), VarOr(Variant(false), N), VarNot(N)}) {
        EXPECT_TRUE(VarIsNull(R));
    }
}

TEST_F(VariantTest, ArithmeticFailuresRaise) {
    // An Integer sum that is too large moves to Int64, but Int64 has no wider integer to move to,
    // so it raises instead of wrapping or turning into an inexact Double.
    ExpectThrowWithMessage<EVariantOverflowError>(
        [] { return Variant(std::numeric_limits<Int64>::max()) + Variant(1); }, u"Arithmetic overflow occurred");
    // Dividing a non-zero number by zero and dividing zero by zero raise different exception
    // classes, and neither yields an infinity or NaN.
    ExpectThrowWithMessage<EZeroDivide>([] { return Variant(1) / Variant(0); }, u"Floating point division by zero");
    ExpectThrowWithMessage<EInvalidOp>([] { return Variant(0) / Variant(0.0); }, u"Invalid floating point operation");
    ExpectThrowWithMessage<EVariantTypeCastError>(
        [] { return Variant(u"abc") - Variant(1); },
        u"Could not convert variant of type (UnicodeString) into type (Double)");
    ExpectThrowWithMessage<EVariantInvalidOpError>([] { return VarArrayOf({1}) + Variant(1); },
                                                   u"Invalid variant operation");
}

TEST_F(VariantTest, CompoundAssignmentAccumulatesLikeASum) {
    Variant Sum = Variant(0);
    // The accumulator changes kind as it goes: Integer 1, then Int64 3, then Double 3.5. A total
    // that starts as an Integer 0 therefore does not cut off later fractions.
    for (const Variant& V : {Variant(1), Variant(Int64{2}), Variant(0.5)}) {
        Sum += V;
    }
    EXPECT_EQ(VarType(Sum), varDouble);
    EXPECT_EQ(Sum.AsDouble(), 3.5);
    Sum -= Variant(1);
    EXPECT_EQ(Sum.AsDouble(), 2.5);
}

// --- Arrays ---

TEST_F(VariantTest, ArrayHasBoundsAndTypedElements) {
    // Bounds are given as low and high pairs and both ends are included, so {1, 3} makes three
    // elements, each starting as the Integer 0.
    Variant A = VarArrayCreate({1, 3}, varInteger);
    EXPECT_EQ(VarType(A), varArray | varInteger);
    EXPECT_EQ(VarArrayDimCount(A), 1);
    EXPECT_EQ(VarArrayLowBound(A), 1);
    EXPECT_EQ(VarArrayHighBound(A), 3);
    EXPECT_EQ(VarType(A.GetElement(2)), varInteger);
    EXPECT_EQ(A.GetElement(2).AsInteger(), 0);

    // A typed array converts what is stored in it, so the text "7" is kept as the Integer 7 and
    // the element type does not change.
    A.PutElement(2, Variant(u"7"));
    EXPECT_EQ(VarType(A.GetElement(2)), varInteger);
    EXPECT_EQ(A.GetElement(2).AsInteger(), 7);
    // VarArrayPut takes the value before the index, the reverse of PutElement; with two numeric
    // arguments a mix-up would be easy to miss.
    VarArrayPut(A, Variant(9.0), 3);
    EXPECT_EQ(VarArrayGet(A, 3).AsInteger(), 9);
}

TEST_F(VariantTest, ArrayOfKeepsEachElementsType) {
    // The elements are Variants themselves, so each keeps its own kind, and one of them can be a
    // whole array that is read by a second GetElement.
    const Variant A = VarArrayOf({1, u"x", Null(), VarArrayOf({2, 3})});
    EXPECT_EQ(VarType(A), varArray | varVariant);
    EXPECT_EQ(VarArrayLowBound(A), 0);
    EXPECT_EQ(VarArrayHighBound(A), 3);
    EXPECT_EQ(VarType(A.GetElement(0)), varInteger);
    EXPECT_EQ(VarType(A.GetElement(1)), varUString);
    EXPECT_TRUE(VarIsNull(A.GetElement(2)));
    EXPECT_EQ(A.GetElement(3).GetElement(1).AsInteger(), 3);
    // An array without elements has a high bound one below its low bound, so a loop from low to
    // high does not run at all.
    EXPECT_EQ(VarArrayHighBound(VarArrayOf(std::vector<Variant>())), -1);
}

TEST_F(VariantTest, ArrayCopiesAreIndependent) {
    Variant A = VarArrayOf({1, 2});
    Variant B = A;
    // B is changed both by an element write and by a resize, since either could reach storage that
    // it still shared with A. The checks then look at A for both effects.
    B.PutElement(0, Variant(10));
    VarArrayRedim(B, 3);
    EXPECT_EQ(A.GetElement(0).AsInteger(), 1);
    EXPECT_EQ(VarArrayHighBound(A), 1);
    EXPECT_EQ(B.GetElement(0).AsInteger(), 10);
}

TEST_F(VariantTest, RedimKeepsElementsAndFillsWithTheElementZero) {
    Variant A = VarArrayCreate({2, 3}, varUString);
    A.PutElement(2, Variant(u"a"));
    A.PutElement(3, Variant(u"b"));
    // Redim takes the new high bound, not a count, and leaves the low bound alone: an array from 2
    // to 5 has four elements, and the old ones keep their indexes.
    VarArrayRedim(A, 5);
    EXPECT_EQ(VarArrayHighBound(A), 5);
    EXPECT_EQ(VarToStr(A.GetElement(3)), u"b");
    EXPECT_EQ(VarType(A.GetElement(5)), varUString);
    EXPECT_EQ(VarToStr(A.GetElement(5)), u"");
    // Shrinking drops elements from the top, so index 2 survives with its text.
    VarArrayRedim(A, 2);
    EXPECT_EQ(VarArrayHighBound(A), 2);
    EXPECT_EQ(VarToStr(A.GetElement(2)), u"a");
    VarArrayRedim(A, 1); // empty: High = Low - 1
    EXPECT_EQ(VarArrayHighBound(A), 1);

    // An array of Variant fills new slots with Empty, where the string array above used the empty
    // text.
    Variant V = VarArrayCreate({0, 0}, varVariant);
    VarArrayRedim(V, 1);
    EXPECT_TRUE(VarIsEmpty(V.GetElement(1)));
}

TEST_F(VariantTest, BadIndexesAndShapesRaiseAndChangeNothing) {
    Variant A = VarArrayOf({1, 2});
    const char16_t* const OutOfBounds = u"Variant or safe array index out of bounds";
    ExpectThrowWithMessage<EVariantBadIndexError>([&] { A.GetElement(-1); }, OutOfBounds);
    ExpectThrowWithMessage<EVariantBadIndexError>([&] { A.GetElement(2); }, OutOfBounds);
    ExpectThrowWithMessage<EVariantBadIndexError>([&] { A.PutElement(2, Variant(5)); }, OutOfBounds);
    // The smallest high bound allowed is one below the low bound, which means an empty array. For
    // a low bound of 0 that is -1, so -2 is refused.
    ExpectThrowWithMessage<EVariantBadIndexError>([&] { VarArrayRedim(A, -2); }, OutOfBounds);
    // The second argument is the dimension, counted from 1, and this array has just one.
    ExpectThrowWithMessage<EVariantBadIndexError>([&] { VarArrayHighBound(A, 2); }, OutOfBounds);
    // The high bound is still 1, so the refused write and the refused resize left the shape as it
    // was.
    EXPECT_EQ(VarArrayHighBound(A), 1);

    Variant Ints = VarArrayCreate({0, 1}, varInteger);
    Ints.PutElement(0, Variant(4));
    ExpectThrowWithMessage<EVariantTypeCastError>(
        [&] { Ints.PutElement(0, Variant(u"abc")); },
        u"Could not convert variant of type (UnicodeString) into type (Integer)");
    // The conversion fails before the element is overwritten, so the earlier 4 is still there.
    EXPECT_EQ(Ints.GetElement(0).AsInteger(), 4);

    const char16_t* const CreateError = u"Error creating variant or safe array";
    // Creation fails for three separate reasons: a high bound more than one below the low bound,
    // two pairs of bounds and so a second dimension, and Null as an element type.
    ExpectThrowWithMessage<EVariantArrayCreateError>([] { VarArrayCreate({0, -2}, varByte); }, CreateError);
    ExpectThrowWithMessage<EVariantArrayCreateError>([] { VarArrayCreate({0, 1, 0, 1}, varByte); }, CreateError);
    ExpectThrowWithMessage<EVariantArrayCreateError>([] { VarArrayCreate({0, 1}, varNull); }, CreateError);

    Variant Scalar(5);
    // Asking a scalar for its dimension count is a valid question with the answer 0, so callers
    // can use it as a test before the calls below, which raise.
    EXPECT_EQ(VarArrayDimCount(Scalar), 0);
    ExpectThrowWithMessage<EVariantNotAnArrayError>([&] { VarArrayHighBound(Scalar); }, u"Variant is not an array");
    ExpectThrowWithMessage<EVariantNotAnArrayError>([&] { Scalar.GetElement(0); }, u"Variant is not an array");
    ExpectThrowWithMessage<EVariantNotAnArrayError>([&] { VarArrayRedim(Scalar, 3); }, u"Variant is not an array");
}

TEST_F(VariantTest, ByteArraysRoundTripThroughBytes) {
    // The zero byte would cut the data short if it were handled as terminated text, and 0xFF would
    // read as -1 if bytes were signed.
    const TBytes Bytes{0x41, 0x00, 0xFF};
    Variant A = VarArrayFromBytes(Bytes);
    // The literal pins the numeric code: the array flag 0x2000 combined with 0x11 for Byte.
    EXPECT_EQ(VarType(A), 0x2011);
    EXPECT_EQ(VarArrayLowBound(A), 0);
    EXPECT_EQ(VarArrayHighBound(A), 2);
    EXPECT_EQ(VarType(A.GetElement(2)), varByte);
    EXPECT_EQ(A.GetElement(2).AsInteger(), 255);
    EXPECT_EQ(VarArrayToBytes(A), Bytes);

    A.PutElement(1, Variant(66));
    EXPECT_EQ(VarArrayToBytes(A), (TBytes{0x41, 0x42, 0xFF}));
    // A value one above the byte range is refused instead of being stored as its low eight bits,
    // which would be 0.
    ExpectThrowWithMessage<EVariantOverflowError>(
        [&] { A.PutElement(0, Variant(256)); },
        u"Overflow while converting variant of type (Integer) into type (Byte)");

    const Variant Created = VarArrayCreate({0, 1}, varByte);
    EXPECT_EQ(VarArrayToBytes(Created), (TBytes{0, 0}));
    // VarArrayToBytes accepts a Byte array and does not convert other arrays, even when their
    // elements would fit. Cast such an array with VarAsType first, as ArraysCastElementWise does.
    ExpectThrowWithMessage<EVariantTypeCastError>(
        [] { VarArrayToBytes(VarArrayOf({1})); },
        u"Could not convert variant of type (Array Variant) into type (Array Byte)");
}

TEST_F(VariantTest, LockedByteArrayGivesRawAccessAndRefusesRedim) {
    Variant A = VarArrayFromBytes(TBytes{1, 2, 3});
    // Taken before the lock so that the write through the raw pointer could reach this copy if the
    // two still shared storage.
    const Variant Copy = A;
    {
        // The guard holds the lock for the length of this block. While it lives, Data() points
        // straight at the elements, and a resize could move them away from under that pointer, so
        // Redim must refuse.
        TVarArrayLockGuard Lock(A);
        Lock.Data()[0] = 9;
        ExpectThrowWithMessage<EVariantArrayLockedError>([&] { VarArrayRedim(A, 5); },
                                                         u"Variant or safe array is locked");
    }
    EXPECT_EQ(VarArrayToBytes(A), (TBytes{9, 2, 3}));
    EXPECT_EQ(VarArrayToBytes(Copy), (TBytes{1, 2, 3})); // the lock detached A first
    // Succeeds now that the guard has been destroyed, which shows that the lock is released on
    // leaving the block.
    VarArrayRedim(A, 3);
    EXPECT_EQ(VarArrayHighBound(A), 3);
}

TEST_F(VariantTest, ArraysCastElementWise) {
    // Each element is converted by the scalar rules, so the text "2" becomes the Integer 2 and the
    // result is a typed array in place of an array of Variants.
    const Variant A = VarAsType(VarArrayOf({1, u"2"}), varArray | varInteger);
    EXPECT_EQ(VarType(A), varArray | varInteger);
    EXPECT_EQ(VarType(A.GetElement(1)), varInteger);
    EXPECT_EQ(A.GetElement(1).AsInteger(), 2);
    const Variant Bytes = VarAsType(VarArrayOf({65, 66}), varArray | varByte);
    EXPECT_EQ(VarArrayToBytes(Bytes), (TBytes{65, 66}));
}

// A text written into a Variant whose payload a copy still shares must leave the copy alone; the
// payload is reused only when nothing else holds it.
TEST_F(VariantTest, AssignTextNeverChangesASharedCopy) {
    Variant Ansi(AnsiString("first text, long enough"));
    const Variant AnsiCopy = Ansi;
    // AssignText takes a pointer and a length in characters. The payload is shared with AnsiCopy
    // at this point, so Ansi has to get a new one.
    Ansi.AssignText("second", 6);
    EXPECT_EQ(AnsiCopy.AnsiRef(), "first text, long enough");
    EXPECT_EQ(Ansi.AnsiRef(), "second");
    // From here Ansi is the only holder of its payload. Comparing the address before and after the
    // next write shows reuse directly, which the text alone could not.
    const AnsiString* Payload = &Ansi.AnsiRef();
    Ansi.AssignText("third", 5);
    EXPECT_EQ(&Ansi.AnsiRef(), Payload);
    EXPECT_EQ(Ansi.AnsiRef(), "third");

    // Starts as an Integer, so there is no text payload to reuse and the assignment has to change
    // the kind as well.
    Variant Wide = 5;
    Wide.AssignText(u"wide", 4);
    EXPECT_EQ(VarType(Wide), varUString);
    const Variant WideCopy = Wide;
    Wide.AssignText(u"other", 5);
    EXPECT_EQ(WideCopy.StringRef(), u"wide");
    EXPECT_EQ(Wide.StringRef(), u"other");
    // A varString payload is not reused for a wide text, nor the other way round.
    Wide.AssignText("ansi", 4);
    EXPECT_EQ(VarType(Wide), varString);
    EXPECT_EQ(Wide.AnsiRef(), "ansi");
}

// Either UTF-16 kind can be written and read without a copy; the payload is shared between the
// kinds, reused when nothing else holds it, and a kind that is no UTF-16 text is refused.
TEST_F(VariantTest, AssignTextOfEitherWideKind) {
    Variant Text(u"uni text, long enough");
    const Variant UniCopy = Text;
    // The third argument picks which UTF-16 kind results. UniCopy shares the old payload, so it
    // must keep both its text and its varUString code while Text changes kind.
    Text.AssignText(u"ole", 3, varOleStr);
    EXPECT_EQ(VarType(Text), varOleStr);
    EXPECT_EQ(Text.StringRef(), u"ole");
    EXPECT_EQ(VarType(UniCopy), varUString);
    EXPECT_EQ(UniCopy.StringRef(), u"uni text, long enough");
    // Text holds its payload alone now, so the next write can go from varOleStr to varUString and
    // keep the same string object; just the type code differs.
    const String* Payload = &Text.StringRef();
    Text.AssignText(u"back", 4, varUString);
    EXPECT_EQ(&Text.StringRef(), Payload);
    EXPECT_EQ(VarType(Text), varUString);
    EXPECT_EQ(VarCompareValue(VarAsType(Text, varOleStr), VarAsType(Variant(u"back"), varOleStr)),
              TVariantRelationship::vrEqual);
    // The unsuitable kind is refused before anything is written, so the text checked next is still
    // "back".
    EXPECT_THROW(Text.AssignText(u"x", 1, varString), EVariantError);
    EXPECT_EQ(Text.StringRef(), u"back");
    // StringRef hands out a reference to the stored UTF-16 text and cannot convert, so an 8-bit
    // value raises. Use AsString where a conversion is wanted.
    EXPECT_THROW(Variant(AnsiString("a")).StringRef(), EVariantError);
}

} // namespace
} // namespace kx
