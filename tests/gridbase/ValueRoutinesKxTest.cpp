// ValueRoutinesKxTest.cpp: Variant equality and ordering, array ranges, whole-word search, format
// scanning and the display texts of field values.
#include "gridbase/ValueRoutinesKx.h"

#include "platform/classes/Strings.h"
#include "platform/db/Field.h"
#include "platform/db/FieldTypes.h"
#include "platform/graphics/Forward.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/FormatSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace kx {
namespace {

using R = TVariantRelationship;

// Ordinary == says false for NaN even against itself, so the rows that use it can pass only if the
// routines treat NaN as a case of its own. Negating it, as some rows do, leaves a NaN and changes
// only its sign.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Braced plain values turn into Variants here, and an element may itself be an array, so Arr({1,
// Arr({2, 3})}) builds a nested one.
Variant Arr(std::initializer_list<Variant> Values) {
    return VarArrayOf(Values);
}

// Bounds 0 to -1 give a length of -1 - 0 + 1 = 0. The result is still an array, which is not the
// same as an Empty Variant.
Variant EmptyArray() {
    return VarArrayCreate({0, -1}, varVariant);
}

// One pair with the answers of both routines. Equal holds in either direction, while Order belongs
// to A against B as written; swapping the two would turn vrLessThan into vrGreaterThan.
struct VariantCase {
    Variant A, B;
    bool Equal;
    // vrNotEqual marks a pair that differs but has no order, such as Empty against 1. Two empty
    // arrays get it too, together with Equal false, so a caller must not take "not less and not
    // greater" for equal.
    R Order;
    const char* What;
};

// Expected values follow the library's documented rules: Null first and equal only to Null, Empty
// equal only to Empty, ordinal case-sensitive text, arrays element by element.
TEST(ValueRoutinesKxTest, VariantsEqualAndCompareVariantsFollowTheTables) {
    const VariantCase Cases[] = {
        {Null(), Null(), true, R::vrEqual, "Null and Null"},
        {Null(), Variant(5), false, R::vrLessThan, "Null before a number"},
        {Variant(5), Null(), false, R::vrGreaterThan, "a number after Null"},
        {Null(), Variant(0), false, R::vrLessThan, "Null is not zero"},
        {Unassigned(), Null(), false, R::vrGreaterThan, "Empty against Null"},
        {Unassigned(), Unassigned(), true, R::vrEqual, "Empty and Empty"},
        {Unassigned(), Variant(u""), false, R::vrNotEqual, "Empty is not the empty text"},
        {Unassigned(), Variant(1), false, R::vrNotEqual, "Empty against a number"},
        {Variant(u"a"), Variant(u"B"), false, R::vrGreaterThan, "texts are ordinal"},
        {Variant(u"abc"), Variant(u"ABC"), false, R::vrGreaterThan, "texts are case-sensitive"},
        {Variant(u"abc"), Variant(u"abc"), true, R::vrEqual, "equal texts"},
        {Variant(2), Variant(2.0), true, R::vrEqual, "integer and float"},
        {Variant(1), Variant(2), false, R::vrLessThan, "numbers numerically"},
        {Arr({1, 2, 3}), Arr({1, 5, 0}), false, R::vrLessThan, "arrays decided by the second element"},
        {Arr({1, 2}), Arr({1, 2}), true, R::vrEqual, "equal arrays"},
        {Arr({Null(), 2}), Arr({1, 2}), false, R::vrLessThan, "a Null element orders first"},
        {EmptyArray(), EmptyArray(), false, R::vrNotEqual, "two empty arrays"},
        {Arr({1}), Variant(1), false, R::vrNotEqual, "array against a scalar"},
        // NaN has one place: after every number, equal only to NaN, whatever its sign bit.
        {Variant(NaN), Variant(NaN), true, R::vrEqual, "NaN and NaN"},
        {Variant(NaN), Variant(-NaN), true, R::vrEqual, "NaN and NaN of the other sign"},
        {Variant(NaN), Variant(HUGE_VAL), false, R::vrGreaterThan, "NaN after infinity"},
        {Variant(-HUGE_VAL), Variant(-NaN), false, R::vrLessThan, "minus infinity before NaN"},
        {Variant(7), Variant(NaN), false, R::vrLessThan, "an integer before NaN"},
        {Null(), Variant(NaN), false, R::vrLessThan, "Null before NaN"},
        {Variant(static_cast<float>(NaN)), Variant(NaN), true, R::vrEqual, "a Single NaN and a Double NaN"},
        {Arr({1, NaN}), Arr({1, NaN}), true, R::vrEqual, "arrays with NaN elements"},
        {Arr({NaN, 1}), Arr({2, 1}), false, R::vrGreaterThan, "a NaN element after a number"},
    };
    for (const VariantCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        EXPECT_EQ(VariantsEqual(Case.A, Case.B), Case.Equal);
        // Equality is asked both ways because it must not depend on the order of the arguments.
        // The order is checked only as written; where its reverse matters it has a row of its own,
        // as with Null against 5 and 5 against Null.
        EXPECT_EQ(VariantsEqual(Case.B, Case.A), Case.Equal);
        EXPECT_EQ(CompareVariants(Case.A, Case.B), Case.Order);
    }
}

// Integers of one kind compare without conversion; the order must stay the numbers' own, also at
// the ends of their ranges and across kinds.
TEST(ValueRoutinesKxTest, IntegersCompareByValueAtTheEndsOfTheirRanges) {
    // The minus sign applies after the literal is read, and 9223372036854775808 does not fit a
    // long long, so the smallest value is written as the negated maximum less one.
    constexpr long long Min64 = -9223372036854775807LL - 1;
    const VariantCase Cases[] = {
        {Variant(-1), Variant(1), false, R::vrLessThan, "negative before positive"},
        {Variant(-2147483647 - 1), Variant(2147483647), false, R::vrLessThan, "the ends of Integer"},
        {Variant(7), Variant(7), true, R::vrEqual, "equal Integers"},
        {Variant(Min64), Variant(9223372036854775807LL), false, R::vrLessThan, "the ends of Int64"},
        {Variant(-5LL), Variant(-5LL), true, R::vrEqual, "equal Int64s"},
        {Variant(3LL), Variant(4), false, R::vrLessThan, "Int64 against Integer"},
        {Variant(static_cast<short>(9)), Variant(9), true, R::vrEqual, "Smallint against Integer"},
    };
    for (const VariantCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        EXPECT_EQ(VariantsEqual(Case.A, Case.B), Case.Equal);
        EXPECT_EQ(CompareVariants(Case.A, Case.B), Case.Order);
        // The result is also held against VarCompareValue, so a direct comparison of two integers
        // cannot drift from the general one.
        EXPECT_EQ(CompareVariants(Case.A, Case.B), VarCompareValue(Case.A, Case.B));
    }
}

// A pair that cannot be compared is simply unequal for VariantsEqual, so callers may use it on
// values of mixed kinds. CompareVariants has no such answer for a text that is no number against a
// number and raises, so its callers must be ready for EVariantError.
TEST(ValueRoutinesKxTest, VariantsEqualNeverRaisesWhereCompareVariantsDoes) {
    EXPECT_FALSE(VariantsEqual(Variant(u"abc"), Variant(1)));
    // Arrays of different length are unequal even though their first two elements agree.
    EXPECT_FALSE(VariantsEqual(Arr({1, 2}), Arr({1, 2, 3})));
    EXPECT_THROW(CompareVariants(Variant(u"abc"), Variant(1)), EVariantError);
}

TEST(ValueRoutinesKxTest, VariantArrayToTextNestsBrackets) {
    EXPECT_EQ(VariantArrayToText(Arr({1, Arr({2, 3})})), u"[1, [2, 3]]");
    EXPECT_EQ(VariantArrayToText(EmptyArray()), u"[]");
    // Null contributes no text, but its place and the separator stay, so the number of elements
    // can still be read from the result.
    EXPECT_EQ(VariantArrayToText(Arr({Null(), u"x"})), u"[, x]");
    // A value that is no array gets no brackets.
    EXPECT_EQ(VariantArrayToText(Variant(7)), u"7");
}

// Writes the elements one after another without separators, so a whole array can be checked as one
// short text. It is unambiguous only while each element is a single character.
String Joined(const TVariantArrayKx& A) {
    String Text;
    for (const Variant& V : A) {
        // An Empty element is shown as "_", so places that were added but not filled can be seen
        // and counted.
        Text += V.IsEmpty() ? u"_" : VarToStr(V);
    }
    return Text;
}

// The steps work on one array and build on each other: the deletions start from the five elements
// the second insertion leaves, and the refused ranges further down count on the two elements left
// at the end.
TEST(ValueRoutinesKxTest, ArrayRangesMoveTheTailAndRefuseBadRanges) {
    TVariantArrayKx A = {1, 2, 3};
    ArrayInsertRange(A, 3, 2);
    EXPECT_EQ(Joined(A), u"123__") << "at the end the array only grows";
    A = {1, 2, 3};
    // The length grows from 3 to 5 and the elements at 1 and 2 move to 3 and 4. Nothing is written
    // to places 1 and 2, which go on holding 2 and 3, hence 1, 2, 3, 2, 3.
    ArrayInsertRange(A, 1, 2);
    EXPECT_EQ(Joined(A), u"12323") << "the opened places keep copies for the caller to fill";
    ArrayDeleteRange(A, 4, 1);
    EXPECT_EQ(Joined(A), u"1232");
    // Deleting two from index 0 moves the rest of 1, 2, 3, 2 to the front and leaves 3, 2.
    ArrayDeleteRange(A, 0, 2);
    EXPECT_EQ(Joined(A), u"32");

    struct BadCase {
        bool Insert;
        int Start, Amount;
        const char16_t* Message;
    };
    // The limits are those of an array of length 2. Inserting at 3 is past the end, while
    // inserting at the length itself is allowed, as the first insertion above shows; deleting two
    // from index 1 would need 1 + 2 = 3 elements.
    const BadCase Bad[] = {
        {true, 3, 1, u"ArrayInsertRange: StartIndex > Length(Extents)"},
        {true, 0, -1, u"ArrayInsertRange: (Amount < 0)"},
        {true, -1, 1, u"ArrayInsertRange: (StartIndex < 0)"},
        {false, 1, 2, u"ArrayDeleteRange: StartIndex + Amount > Length(Extents)"},
        {false, 0, -1, u"ArrayDeleteRange: (Amount < 0)"},
        {false, -1, 1, u"ArrayDeleteRange: (StartIndex < 0)"},
    };
    for (const BadCase& Case : Bad) {
        SCOPED_TRACE(testing::Message() << Case.Insert << " " << Case.Start << " " << Case.Amount);
        try {
            Case.Insert ? ArrayInsertRange(A, Case.Start, Case.Amount) : ArrayDeleteRange(A, Case.Start, Case.Amount);
            // Reached only when the call did not throw. It records the failure without leaving the
            // loop, so the remaining rows still run.
            ADD_FAILURE() << "no exception";
        } catch (const Exception& E) {
            EXPECT_EQ(E.Message(), Case.Message);
        }
        // The rows share the array, so a refused call that had already moved something would also
        // spoil the rows after it.
        EXPECT_EQ(Joined(A), u"32") << "a refused range changes nothing";
    }
}

// Offset and Expected count characters from 1, which leaves 0 free to mean "not found". In "concat
// cat" the plain hit is at 4 and the whole word at 8.
struct FindCase {
    const char16_t* Sub;
    const char16_t* Text;
    bool CaseInsensitive;
    int Offset;
    bool WholeWord;
    int Expected;
    const char* What;
};

TEST(ValueRoutinesKxTest, FindTextPosWithAndWithoutWholeWords) {
    const FindCase Cases[] = {
        {u"cat", u"concat cat", false, 1, true, 8, "whole word skips the tail of concat"},
        {u"cat", u"concat cat", false, 1, false, 4, "plain search finds the tail"},
        {u"cat", u"cat.", false, 1, true, 1, "a full stop ends the word"},
        {u"cat", u"\u00A0cat", false, 1, true, 2, "a no-break space starts the word"},
        {u"cat", u"concat", false, 1, true, 0, "the only hit ends the text inside a word"},
        {u"cat", u"cats cat", false, 1, true, 6, "a hit followed by a letter is skipped"},
        {u"CAT", u"a cat", true, 1, true, 3, "case-insensitive"},
        {u"CAT", u"a cat", false, 1, true, 0, "case-sensitive"},
        {u"cat", u"cat cat", false, 2, true, 5, "the offset is honoured"},
        {u"\u043a\u043e\u0442", u"\u043c\u043e\u0439 \u041a\u041e\u0422", true, 1, true, 5, "Cyrillic upper-cased"},
        // "Р" is a letter; with it among the delimiters "ыба" would match inside "Рыба".
        {u"\u044b\u0431\u0430", u"\u0420\u044b\u0431\u0430", false, 1, true, 0, "a Cyrillic Er is no delimiter"},
        {u"", u"abc", false, 1, true, 0, "empty text is not searched (and does not loop)"},
        {u"", u"abc", false, 1, false, 0, "empty text without whole words"},
    };
    for (const FindCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        EXPECT_EQ(FindTextPos(Case.Sub, Case.Text, Case.CaseInsensitive, Case.Offset, Case.WholeWord), Case.Expected);
    }
}

TEST(ValueRoutinesKxTest, WholeWordDelimitersAreTheQuotesAndPunctuation) {
    for (Char Ch : String(u" .;,:(){}\"'/\\<>!?[]-+*=\t\u2018\u2019\u201C\u201D\u00A0\u201E")) {
        EXPECT_TRUE(IsWholeWordDelimiter(Ch)) << static_cast<int>(Ch);
    }
    // The underscore and the digit count as parts of a word, and so does the opening angle quote
    // U+00AB, although the curly quotes in the list above end one.
    for (Char Ch : String(u"a_0\u0420\u00AB")) {
        EXPECT_FALSE(IsWholeWordDelimiter(Ch)) << static_cast<int>(Ch);
    }
}

TEST(ValueRoutinesKxTest, ScanDateTimeFormatPartsSkipsQuotedText) {
    using U = TCalendarDateTimeUnitsKx;
    struct ScanCase {
        const char16_t* Format;
        U Expected;
    };
    // The result is a set of units, so neither order nor repetition shows. "mm" means the month
    // even between hours and seconds; only "nn" gives minutes. A lone "a" is no marker, unlike
    // "am/pm", "ampm" and "a/p", and text in single or double quotes adds nothing.
    const ScanCase Cases[] = {
        {u"hh:nn 'Day' am/pm", U{cdtuHourKx, cdtuMinuteKx, cdtuAmPmKx}},
        {u"dd.mm.yyyy", U{cdtuDayKx, cdtuMonthKx, cdtuYearKx}},
        {u"h:mm:ss a/p", U{cdtuHourKx, cdtuMonthKx, cdtuSecondKx, cdtuAmPmKx}},
        {u"\"Year\" ampm", U{cdtuAmPmKx}},
        {u"a", U{}},
        {u"", U{}},
    };
    for (const ScanCase& Case : Cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&Case - Cases));
        EXPECT_EQ(ScanDateTimeFormatParts(Case.Format), Case.Expected);
    }
}

TEST(ValueRoutinesKxTest, GetLocaleTimeFlagsFollowTheTimeFormat) {
    TFormatSettings Settings = FormatSettings();
    // Both flags start as the opposite of what the first block expects, and the second block
    // expects both to flip again. A call that left either one unwritten would therefore fail.
    bool Is24Hour = false;
    bool AmPmFirst = true;
    {
        Settings.LongTimeFormat = u"h:nn:ss";
        // The scope object lives in a block of its own, so it is destroyed before the next format
        // is tried.
        TFormatSettingsScope Scope(Settings);
        GetLocaleTimeFlags(Is24Hour, AmPmFirst);
        EXPECT_TRUE(Is24Hour);
        EXPECT_FALSE(AmPmFirst);
    }
    {
        Settings.LongTimeFormat = u"AMPM h:nn";
        TFormatSettingsScope Scope(Settings);
        GetLocaleTimeFlags(Is24Hour, AmPmFirst);
        EXPECT_FALSE(Is24Hour);
        EXPECT_TRUE(AmPmFirst);
    }
}

TEST(ValueRoutinesKxTest, FindInStringsHonoursPartialAndCaseOptions) {
    TOwnedPtr<TStringList> Items(New<TStringList>());
    Items->Add(u"a");
    Items->Add(u"abc");
    Items->Add(u"AB");
    EXPECT_EQ(FindInStrings(*Items, u"ab", {loCaseInsensitive}), 2);
    // A partial match asks whether the item begins with the text, not the reverse, so "a" is
    // passed over. "abc" at index 1 then wins over the exact "AB" at 2, because the first hit in
    // list order is returned.
    EXPECT_EQ(FindInStrings(*Items, u"ab", {loPartialKey, loCaseInsensitive}), 1);
    // Without options both length and case must agree: "abc" is too long and "AB" differs in case.
    EXPECT_EQ(FindInStrings(*Items, u"ab", {}), -1);
    EXPECT_EQ(FindInStrings(*Items, u"AB", {}), 2);
}

TEST(ValueRoutinesKxTest, SmallRoutines) {
    EXPECT_EQ(FloatToStrPoint(1.5), u"1.5") << "whatever the decimal separator";
    EXPECT_EQ(DropMilliseconds(EncodeDateTime(2023, 10, 11, 14, 5, 9, 250)), EncodeDateTime(2023, 10, 11, 14, 5, 9, 0));
    // The left and top edges belong to the rectangle and the right and bottom ones do not, so x =
    // 0 is inside while x = 10 is outside. Rectangles that touch then never both claim a point.
    EXPECT_TRUE(PointInRectHalfOpen({0, 0, 10, 10}, {0, 9}));
    EXPECT_FALSE(PointInRectHalfOpen({0, 0, 10, 10}, {10, 5}));
    EXPECT_EQ(VariantToText(VarFromDateTime(EncodeDate(2023, 10, 11))), DateTimeToStr(EncodeDate(2023, 10, 11)));
}

template <class F> using OwnedValue = TOwnedPtr<F>;

// A format passed by the caller comes first. With an empty one, an integer field falls back on its
// own display format and a date field on the locale's date. The expected texts assume a locale
// with a no-break space between thousands and dates written as day.month.year.
TEST(ValueRoutinesKxTest, FieldValueToDisplayTextByDataType) {
    OwnedValue<TIntegerField> Int(New<TIntegerField>(nullptr));
    EXPECT_EQ(FieldValueToDisplayText(Variant(1234), *Int, u"#,##0"), u"1\u00A0234") << "locale thousands";
    EXPECT_EQ(FieldValueToDisplayText(Variant(1234), *Int, u""), u"1234");
    // Set only after the check without any format, because from here on an empty argument means
    // this one.
    Int->SetDisplayFormat(u"0000000");
    EXPECT_EQ(FieldValueToDisplayText(Variant(1234), *Int, u""), u"0001234") << "the field's own format";
    // The seven-zero format is still in force here, yet Null gives an empty text and not a row of
    // zeros.
    EXPECT_EQ(FieldValueToDisplayText(Null(), *Int, u""), u"");
    EXPECT_EQ(FieldValueToDisplayText(Unassigned(), *Int, u""), u"");

    OwnedValue<TDateField> Date(New<TDateField>(nullptr));
    // Chosen so that using it would show: the next check would then read "2023" and not the full
    // date.
    Date->SetDisplayFormat(u"yyyy");
    const TDateTime Day = EncodeDate(2023, 10, 11);
    EXPECT_EQ(FieldValueToDisplayText(VarFromDateTime(Day), *Date, u""), u"11.10.2023")
        << "a date field's own format is not consulted";
    EXPECT_EQ(FieldValueToDisplayText(VarFromDateTime(Day), *Date, u"yyyy"), u"2023");

    OwnedValue<TStringField> Text(New<TStringField>(nullptr));
    // The numeric mask has no effect on a text field, whose value comes through as it is.
    EXPECT_EQ(FieldValueToDisplayText(Variant(u"x"), *Text, u"#"), u"x");
}

} // namespace
} // namespace kx
