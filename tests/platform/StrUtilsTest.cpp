/*
 * Pins the exact results of the string routines: positions and editing, trimming, letter case,
 * comparison, replacing, quoting, line breaks, and the conversion of integers and Booleans to and
 * from text. Most tests run a table of cases through one routine and its relatives, so that the
 * throwing, trying and defaulting forms are held to the same answers. Two families are kept apart
 * throughout: plain routines, which know only ASCII letters, and the Ansi ones, which follow the
 * rules of language. Tests that depend on the decimal separator put Russian settings in force
 * through a scope object, and the one that changes the C locale restores it.
 */
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Unicode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace kx {
namespace {

// Turns UTF-16 into UTF-8 so that a failing case can be read in the trace.
std::string Show(const String& S) {
    return Utf16ToUtf8(S);
}

TEST(StrUtilsTest, PositionsAreOneBasedAndClampedLikeThePlatform) {
    struct PosCase {
        const char16_t* Sub;
        const char16_t* S;
        int Offset;
        int Expected;
    };
    // In "concat cat" the word starts at 4 and at 8, so a search from 5 finds 8 and one from 9
    // finds nothing. An empty substring, an offset below 1 and an offset past the end all give 0,
    // the value for not found.
    const PosCase Cases[] = {
        {u"cat", u"concat cat", 1, 4}, {u"cat", u"concat cat", 5, 8}, {u"cat", u"concat cat", 9, 0},
        {u"", u"abc", 1, 0},           {u"a", u"abc", 0, 0},          {u"c", u"abc", 4, 0},
        {u"abcd", u"abc", 1, 0},       {u"ж", u"ёжик", 1, 2},
    };
    for (const PosCase& Case : Cases) {
        SCOPED_TRACE(Show(Case.Sub) + " in " + Show(Case.S) + " from " + std::to_string(Case.Offset));
        EXPECT_EQ(Pos(Case.Sub, Case.S, Case.Offset), Case.Expected);
    }

    EXPECT_EQ(Copy(u"abcdef", 2, 3), u"bcd");
    EXPECT_EQ(Copy(u"abcdef", 0, 2), u"ab"); // an index below 1 counts as 1 and keeps the count
    EXPECT_EQ(Copy(u"abcdef", 5, 100), u"ef");
    EXPECT_EQ(Copy(u"abcdef", 7, 1), u"");
    EXPECT_EQ(Copy(u"abcdef", 2, -1), u"");
    // Index plus count would not fit in an int here, yet the result must simply be the text up to
    // its end.
    EXPECT_EQ(Copy(u"abc", 1, std::numeric_limits<int>::max()), u"abc");
}

TEST(StrUtilsTest, DeleteAndInsertIgnoreOrClampPositionsOutsideTheText) {
    String S = u"abcdef";
    Delete(S, 2, 2);
    EXPECT_EQ(S, u"adef");
    Delete(S, 3, 100);
    EXPECT_EQ(S, u"ad");
    // An index below 1 deletes nothing, unlike Copy, which treats it as 1. An index past the end
    // and a count of 0 also leave the text as it was.
    Delete(S, 0, 1);
    Delete(S, 3, 1);
    Delete(S, 1, 0);
    EXPECT_EQ(S, u"ad");

    Insert(u"XY", S, 2);
    EXPECT_EQ(S, u"aXYd");
    // Insert moves a bad position to the nearest end, so -5 puts the text in front and 100 puts it
    // behind.
    Insert(u"<", S, -5);
    Insert(u">", S, 100);
    EXPECT_EQ(S, u"<aXYd>");
    EXPECT_EQ(StringOfChar(u'ж', 3), u"жжж");
    EXPECT_EQ(StringOfChar(u'x', -1), u"");
}

TEST(StrUtilsTest, TrimRemovesControlCharactersAndSpacesOnly) {
    // The no-break space U+00A0 lies above the plain space and is kept. It also stops the
    // trimming, so only the space and the control character after it go.
    const String S = u"\t\r\n  a b\u00A0 \x01";
    EXPECT_EQ(Trim(S), u"a b\u00A0");
    EXPECT_EQ(TrimLeft(S), u"a b\u00A0 \x01");
    EXPECT_EQ(TrimRight(S), u"\t\r\n  a b\u00A0");
    EXPECT_EQ(Trim(u" \t "), u"");
}

TEST(StrUtilsTest, PlainCaseChangesOnlyAsciiLettersWhileAnsiCaseCoversCyrillic) {
    // Cyrillic letters must come through the plain routines unchanged, even beside ASCII letters
    // that are converted.
    EXPECT_EQ(UpperCase(u"abc Привет ё"), u"ABC Привет ё");
    EXPECT_EQ(LowerCase(u"ABC ПРИВЕТ"), u"abc ПРИВЕТ");
    EXPECT_EQ(UpCase(u'q'), u'Q');
    EXPECT_EQ(UpCase(u'ж'), u'ж');

    // The whole Russian alphabet, with ё, both ways.
    const String Lower = u"абвгдеёжзийклмнопрстуфхцчшщъыьэюя";
    // The letter ё lies outside the unbroken run of codes from а to я, so a conversion that adds a
    // fixed distance to the code would miss it.
    const String Upper = u"АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ";
    EXPECT_EQ(AnsiUpperCase(Lower), Upper);
    EXPECT_EQ(AnsiLowerCase(Upper), Lower);
    EXPECT_EQ(AnsiUpperCase(u"ёлка, Ёж & co."), u"ЁЛКА, ЁЖ & CO.");
}

TEST(StrUtilsTest, AnsiCaseKeepsTheLengthOfTheText) {
    // ß upper-cases to "SS" and ŉ to "ʼN" in full case mapping; both would shift later positions.
    EXPECT_EQ(AnsiUpperCase(u"straße ŉ"), u"STRAßE ŉ");
    // A supplementary letter keeps its surrogate pair: Deseret small long i to capital.
    EXPECT_EQ(AnsiUpperCase(u"a\U00010428b"), u"A\U00010400B");
    EXPECT_EQ(AnsiLowerCase(u"\U00010400"), u"\U00010428");
    // A lone surrogate passes through.
    const String Lone(1, char16_t(0xD800));
    EXPECT_EQ(AnsiUpperCase(Lone + u"a"), Lone + u"A");
}

TEST(StrUtilsTest, OrdinalComparisonsFoldOnlyAsciiToUpperCase) {
    // Ordinal order goes by code unit: B is 0x42 and a is 0x61, so the capital comes first
    // whatever the alphabet says.
    EXPECT_LT(CompareStr(u"B", u"a"), 0);
    EXPECT_GT(CompareStr(u"abc", u"ab"), 0);
    EXPECT_EQ(CompareStr(u"ж", u"ж"), 0);
    EXPECT_EQ(CompareText(u"HeLLo", u"hello"), 0);
    EXPECT_NE(CompareText(u"ЖУК", u"жук"), 0);
    // Folding to upper case puts letters before '_' (0x5F), as the platform does.
    EXPECT_LT(CompareText(u"a", u"_"), 0);
    EXPECT_TRUE(SameText(u"Field1", u"FIELD1"));
    EXPECT_FALSE(SameText(u"Field1", u"Field"));
    EXPECT_TRUE(SameStr(u"x", u"x"));
    EXPECT_FALSE(SameStr(u"x", u"X"));
}

TEST(StrUtilsTest, AnsiCompareTextOrdersRussianWordsAsADictionaryDoes) {
    // Ordinal order would put Ё (U+0401) before А and ё (U+0451) after я; a Russian reader files
    // both under Е and ignores case.
    std::vector<String> Words = {u"Яблоко", u"ель", u"жук", u"ёлка", u"Елена", u"Ёж", u"арбуз"};
    // A result below zero serves as the strict ordering that std::sort requires. No two of the
    // words compare equal, so the sorted order is fully determined.
    std::sort(Words.begin(), Words.end(), [](const String& A, const String& B) { return AnsiCompareText(A, B) < 0; });
    // With ё read as е, "Ёж" comes before "Елена" because ж precedes л, and "ёлка" before "ель"
    // because к precedes ь.
    const std::vector<String> Expected = {u"арбуз", u"Ёж", u"Елена", u"ёлка", u"ель", u"жук", u"Яблоко"};
    EXPECT_EQ(Words, Expected);
}

TEST(StrUtilsTest, AnsiComparisonsTellCaseAndDiacriticsApartAsDocumented) {
    struct CompareCase {
        const char16_t* A;
        const char16_t* B;
        int Text; // AnsiCompareText
        int Str;  // AnsiCompareStr
    };
    // With case counted, the small letter sorts before its capital. A difference between е and ё
    // counts in both comparisons, so "еж" and "ёж" are never the same text, even though dictionary
    // order files them together.
    const CompareCase Cases[] = {
        {u"ЕЛЬ", u"ель", 0, 1},   {u"ель", u"ЕЛЬ", 0, -1}, {u"еж", u"ёж", -1, -1},
        {u"Ёж", u"ёж", 0, 1},     {u"а", u"б", -1, -1},    {u"Б", u"а", 1, 1},
        {u"abc", u"ABD", -1, -1}, {u"", u"а", -1, -1},     {u"same", u"same", 0, 0},
    };
    for (const CompareCase& Case : Cases) {
        SCOPED_TRACE(Show(Case.A) + " vs " + Show(Case.B));
        // The table holds exact values, so the functions must return -1, 0 or 1 and not just any
        // number of the right sign. Swapping the arguments must flip the sign.
        EXPECT_EQ(AnsiCompareText(Case.A, Case.B), Case.Text);
        EXPECT_EQ(AnsiCompareText(Case.B, Case.A), -Case.Text);
        EXPECT_EQ(AnsiCompareStr(Case.A, Case.B), Case.Str);
        EXPECT_EQ(AnsiSameText(Case.A, Case.B), Case.Text == 0);
        EXPECT_EQ(AnsiSameStr(Case.A, Case.B), Case.Str == 0);
    }
}

TEST(StrUtilsTest, NumbersAsBooleansDoNotDependOnTheCLibrarysLocale) {
    // The desktop puts the user's locale in force; a Russian one writes the decimal point as a comma.
    const std::string Saved = std::setlocale(LC_NUMERIC, nullptr);
    const char* const CommaLocales[] = {"ru_RU.UTF-8", "ru_RU.utf8", "de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"};
    // The search has a side effect: its predicate sets each locale it tries, and the first one
    // that is installed stays in force for the rest of the test.
    const auto Found = std::find_if(std::begin(CommaLocales), std::end(CommaLocales),
                                    [](const char* Name) { return std::setlocale(LC_NUMERIC, Name) != nullptr; });
    // Leaving here needs no cleanup, because a failed setlocale changes nothing.
    if (Found == std::end(CommaLocales)) {
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    }
    // Saved is a copy of the old name, since the text that setlocale returns may be overwritten by
    // the calls that followed. The restore also runs if the test leaves early.
    const TScopeExit Restore([&Saved] { std::setlocale(LC_NUMERIC, Saved.c_str()); });
    const TFormatSettingsScope Russian(TFormatSettings::Russian());
    bool Value = false;
    EXPECT_TRUE(TryStrToBool(u"0,5", Value));
    EXPECT_TRUE(Value);
    // A point is accepted as well, although the comma is the separator in force and the C locale
    // uses a comma too.
    EXPECT_TRUE(TryStrToBool(u"+0.0", Value));
    EXPECT_FALSE(Value);
    EXPECT_FALSE(TryStrToBool(u"+-1", Value));
}

// The comparison by collation serves as the reference, and AnsiSameText has to agree with it on
// all 95 * 95 = 9025 pairs.
TEST(StrUtilsTest, AnsiSameTextOnPrintableAsciiAgreesWithTheCollator) {
    // Every pair of printable ASCII characters, alone and inside a word, and lengths that differ.
    for (Char A = u' '; A <= u'~'; ++A) {
        for (Char B = u' '; B <= u'~'; ++B) {
            // The letters around the tested character differ in case between the two words, so
            // case must be ignored on both sides of it for a match.
            const String Left = String(u"Tel") + A + u"ID";
            const String Right = String(u"TEL") + B + u"id";
            // An assertion ends the test at the first disagreement, where an expectation could
            // report thousands.
            ASSERT_EQ(AnsiSameText(String(1, A), String(1, B)), AnsiCompareText(String(1, A), String(1, B)) == 0)
                << static_cast<int>(A) << " " << static_cast<int>(B);
            ASSERT_EQ(AnsiSameText(Left, Right), AnsiCompareText(Left, Right) == 0)
                << static_cast<int>(A) << " " << static_cast<int>(B);
        }
    }
    // A trailing space makes a different text; it is not ignored as padding.
    EXPECT_FALSE(AnsiSameText(u"Name", u"Name "));
    EXPECT_TRUE(AnsiSameText(u"", u""));
    // Outside printable ASCII the collator decides: a control character it ignores.
    EXPECT_EQ(AnsiSameText(u"A\u0001", u"a"), AnsiCompareText(u"A\u0001", u"a") == 0);
}

TEST(StrUtilsTest, StringReplaceHonoursItsFlags) {
    struct ReplaceCase {
        const char16_t* S;
        const char16_t* Old;
        const char16_t* New;
        TReplaceFlags Flags;
        const char16_t* Expected;
    };
    using F = TReplaceFlag;
    // Without rfReplaceAll only the first match is replaced. Matches are taken from left to right
    // and do not overlap, so "aaaa" with "aa" for "b" gives "bb". An empty text to look for
    // matches nowhere and leaves the source as it is.
    const ReplaceCase Cases[] = {
        {u"a-b-c", u"-", u"+", {}, u"a+b-c"},
        {u"a-b-c", u"-", u"+", {F::rfReplaceAll}, u"a+b+c"},
        {u"Кот кот КОТ", u"кот", u"пёс", {F::rfReplaceAll}, u"Кот пёс КОТ"},
        {u"Кот кот КОТ", u"кот", u"пёс", {F::rfReplaceAll, F::rfIgnoreCase}, u"пёс пёс пёс"},
        {u"Кот кот", u"КОТ", u"x", {F::rfIgnoreCase}, u"x кот"},
        {u"aaa", u"a", u"aa", {F::rfReplaceAll}, u"aaaaaa"}, // new text is never searched again
        {u"aaaa", u"aa", u"b", {F::rfReplaceAll}, u"bb"},
        {u"abc", u"", u"x", {F::rfReplaceAll}, u"abc"},
        {u"abc", u"z", u"x", {F::rfReplaceAll}, u"abc"},
        {u"abc", u"abc", u"", {}, u""},
    };
    for (const ReplaceCase& Case : Cases) {
        SCOPED_TRACE(Show(Case.S) + ": " + Show(Case.Old) + " -> " + Show(Case.New));
        EXPECT_EQ(StringReplace(Case.S, Case.Old, Case.New, Case.Flags), Case.Expected);
    }
}

TEST(StrUtilsTest, QuotingDoublesTheQuoteAndDequotingUndoesIt) {
    const String Texts[] = {u"", u"plain", u"it's", u"''", u"ёлка 'в' лесу"};
    for (const String& Text : Texts) {
        SCOPED_TRACE(Show(Text));
        // The round trip is made with both kinds of quote, so texts that contain the quote and
        // texts that do not are tried.
        EXPECT_EQ(AnsiDequotedStr(QuotedStr(Text), u'\''), Text);
        EXPECT_EQ(AnsiDequotedStr(AnsiQuotedStr(Text, u'"'), u'"'), Text);
    }
    EXPECT_EQ(QuotedStr(u"it's"), u"'it''s'");
    EXPECT_EQ(AnsiQuotedStr(u"a\"b", u'"'), u"\"a\"\"b\"");

    // Texts that are not exactly one closed quoted text come back unchanged.
    const String NotQuoted[] = {u"abc", u"'abc", u"'ab'c", u"'ab''", u"", u"'"};
    for (const String& Text : NotQuoted) {
        SCOPED_TRACE(Show(Text));
        EXPECT_EQ(AnsiDequotedStr(Text, u'\''), Text);
    }
}

TEST(StrUtilsTest, AdjustLineBreaksMakesEveryBreakCrLf) {
    // Only CR followed by LF counts as one break. "\n\r" is therefore two breaks, and "\r\r\n\n"
    // is three: CR, CR LF, LF.
    const struct {
        String In, Out;
    } Cases[] = {
        {u"", u""},
        {u"one", u"one"},
        {u"a\nb", u"a\r\nb"},
        {u"a\rb", u"a\r\nb"},
        {u"a\r\nb", u"a\r\nb"},
        {u"a\n\rb", u"a\r\n\r\nb"},
        {u"\r\r\n\n", u"\r\n\r\n\r\n"},
        {u"end\r", u"end\r\n"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Show(Case.In));
        EXPECT_EQ(AdjustLineBreaks(Case.In), Case.Out);
    }
}

TEST(StrUtilsTest, AnsiExtractQuotedStrLeavesThePointerAfterTheClosingQuote) {
    const String Text = u"'a''b' rest";
    // The pointer is passed by reference and moved by the call. It points into Text, which must
    // outlive it.
    const Char* P = Text.c_str();
    EXPECT_EQ(AnsiExtractQuotedStr(P, u'\''), u"a'b");
    EXPECT_EQ(String(P), u" rest");

    // P now stands on a space and not on a quote, so the result is empty and the pointer must stay
    // where it is.
    const Char* NotAtQuote = P;
    EXPECT_EQ(AnsiExtractQuotedStr(NotAtQuote, u'\''), u"");
    EXPECT_EQ(NotAtQuote, P);

    // Without a closing quote everything up to the end is taken, and the pointer stops on the
    // terminating zero and not beyond it.
    const String Open = u"'unclosed";
    const Char* Q = Open.c_str();
    EXPECT_EQ(AnsiExtractQuotedStr(Q, u'\''), u"unclosed");
    EXPECT_EQ(*Q, 0);
}

TEST(StrUtilsTest, DelimitersAndIdentifiers) {
    // The result is the one-based place of the last character that is any of the delimiters. Here
    // the point at 12 wins over the slash at 7 and the backslash at 3.
    EXPECT_EQ(LastDelimiter(u"/\\.", u"C:\\dir/file.ini"), 12);
    EXPECT_EQ(LastDelimiter(u"/", u"file.ini"), 0);
    EXPECT_TRUE(IsDelimiter(u";,", u"a;b", 2));
    EXPECT_FALSE(IsDelimiter(u";,", u"a;b", 1));
    // Positions 0 and 4 lie outside the three characters, and the answer is then false and not an
    // error.
    EXPECT_FALSE(IsDelimiter(u";,", u"a;b", 0));
    EXPECT_FALSE(IsDelimiter(u";,", u"a;b", 4));

    struct IdentCase {
        const char16_t* Ident;
        bool AllowDots;
        bool Valid;
    };
    // With dots allowed, each piece between them must be an identifier by itself. That rules out a
    // dot at either end, two in a row, and a piece that starts with a digit.
    const IdentCase Cases[] = {
        {u"Grid1", false, true},        {u"_x", false, true},
        {u"1Grid", false, false},       {u"", false, false},
        {u"my grid", false, false},     {u"Сетка", false, false},
        {u"Form1.Grid1", false, false}, {u"Form1.Grid1", true, true},
        {u"Form1.", true, false},       {u".Grid", true, false},
        {u"a..b", true, false},         {u"a.1b", true, false},
    };
    for (const IdentCase& Case : Cases) {
        SCOPED_TRACE(Show(Case.Ident));
        EXPECT_EQ(IsValidIdent(Case.Ident, Case.AllowDots), Case.Valid);
    }
}

TEST(StrUtilsTest, IntegersToText) {
    EXPECT_EQ(IntToStr(0), u"0");
    EXPECT_EQ(IntToStr(-1234), u"-1234");
    // The least value has no positive counterpart in 64 bits, so a conversion that first negates
    // the number would overflow on it.
    EXPECT_EQ(IntToStr(std::numeric_limits<Int64>::min()), u"-9223372036854775808");
    EXPECT_EQ(UIntToStr(std::numeric_limits<UInt64>::max()), u"18446744073709551615");
    EXPECT_EQ(IntToHex(255, 4), u"00FF");
    EXPECT_EQ(IntToHex(0x1234, 2), u"1234"); // Digits is a minimum
    // The width of the argument's type decides how many digits a negative number takes: 8 for 32
    // bits, and 16 for the same -1 in 64 bits.
    EXPECT_EQ(IntToHex(-1, 1), u"FFFFFFFF");
    EXPECT_EQ(IntToHex(Int64(-1), 1), u"FFFFFFFFFFFFFFFF");
    EXPECT_EQ(IntToHex(Cardinal(0xDEADBEEF), 0), u"DEADBEEF");
    // A minimum of 0 digits still writes one digit for zero.
    EXPECT_EQ(IntToHex(UInt64(0), 0), u"0");
}

TEST(StrUtilsTest, StrToIntAcceptsThePlatformsIntegerTextAndRefusesTheRest) {
    struct IntCase {
        const char16_t* Text;
        bool Valid;
        Integer Value;
    };
    // Leading spaces are allowed, but a leading tab, a trailing space and a space after the sign
    // are not. Decimal text must fit the signed range, while $FFFFFFFF fills all 32 bits and so
    // reads as -1. One more hexadecimal digit, as in $100000000, is refused.
    const IntCase Cases[] = {
        {u"0", true, 0},
        {u"123", true, 123},
        {u"  -42", true, -42},
        {u"+7", true, 7},
        {u"2147483647", true, 2147483647},
        {u"-2147483648", true, std::numeric_limits<Integer>::min()},
        {u"$FF", true, 255},
        {u"0x1f", true, 31},
        {u"x10", true, 16},
        {u"-$10", true, -16},
        {u"$FFFFFFFF", true, -1}, // hexadecimal may use all 32 bits
        {u"007", true, 7},
        {u"2147483648", false, 0},
        {u"-2147483649", false, 0},
        {u"$100000000", false, 0},
        {u"99999999999999999999999", false, 0},
        {u"", false, 0},
        {u" ", false, 0},
        {u"-", false, 0},
        {u"$", false, 0},
        {u"12 ", false, 0},
        {u"\t12", false, 0},
        {u"1.5", false, 0},
        {u"12a", false, 0},
        {u"- 1", false, 0},
        {u"$G", false, 0},
        {u"١٢", false, 0}, // Arabic-Indic digits are not digits here
    };
    for (const IntCase& Case : Cases) {
        SCOPED_TRACE(Show(Case.Text));
        Integer Value = 555;
        ASSERT_EQ(TryStrToInt(Case.Text, Value), Case.Valid);
        // The default must come back for every refused text. No valid row holds -9, so the two
        // outcomes cannot be confused.
        EXPECT_EQ(StrToIntDef(Case.Text, -9), Case.Valid ? Case.Value : -9);
        if (Case.Valid) {
            EXPECT_EQ(Value, Case.Value);
            EXPECT_EQ(StrToInt(Case.Text), Case.Value);
            continue;
        }
        try {
            StrToInt(Case.Text);
            ADD_FAILURE() << "no exception";
        } catch (const EConvertError& E) {
            EXPECT_EQ(E.Message(), u"'" + String(Case.Text) + u"' is not a valid integer value");
        }
    }
}

TEST(StrUtilsTest, StrToInt64CoversTheWholeRange) {
    EXPECT_EQ(StrToInt64(u"9223372036854775807"), std::numeric_limits<Int64>::max());
    EXPECT_EQ(StrToInt64(u"-9223372036854775808"), std::numeric_limits<Int64>::min());
    // Sixteen hexadecimal digits fill all 64 bits, which read as a signed number give -1.
    EXPECT_EQ(StrToInt64(u"$FFFFFFFFFFFFFFFF"), -1);
    EXPECT_EQ(StrToInt64(u"4294967296"), Int64(4294967296));
    // The text is one more than the greatest value, so the default is returned and the number does
    // not wrap to a negative one.
    EXPECT_EQ(StrToInt64Def(u"9223372036854775808", 3), 3);
    Int64 Value = 0;
    EXPECT_FALSE(TryStrToInt64(u"18446744073709551616", Value));
    EXPECT_THROW(StrToInt64(u"abc"), EConvertError);
}

TEST(StrUtilsTest, BooleansToAndFromText) {
    EXPECT_EQ(BoolToStr(true), u"-1");
    EXPECT_EQ(BoolToStr(false), u"0");
    EXPECT_EQ(BoolToStr(true, true), u"True");
    EXPECT_EQ(BoolToStr(false, true), u"False");

    // Numbers may use the decimal separator in force.
    const TFormatSettingsScope Russian(TFormatSettings::Russian());
    struct BoolCase {
        const char16_t* Text;
        bool Valid;
        bool Value;
    };
    // A number counts as true when it is not zero, so 7 and 0,5 are both true. The words are
    // matched without regard to case but must be complete.
    const BoolCase Cases[] = {
        {u"True", true, true},  {u"FALSE", true, false}, {u"true", true, true},  {u"-1", true, true},
        {u"0", true, false},    {u"7", true, true},      {u"0.0", true, false},  {u"0,5", true, true},
        {u"yes", false, false}, {u"", false, false},     {u"Tru", false, false}, {u"1x", false, false},
    };
    for (const BoolCase& Case : Cases) {
        SCOPED_TRACE(Show(Case.Text));
        // Starts as the opposite of the expected answer, so a call that reports success without
        // setting the value is noticed.
        bool Value = !Case.Value;
        ASSERT_EQ(TryStrToBool(Case.Text, Value), Case.Valid);
        if (Case.Valid) {
            EXPECT_EQ(Value, Case.Value);
            EXPECT_EQ(StrToBool(Case.Text), Case.Value);
            continue;
        }
        try {
            StrToBool(Case.Text);
            ADD_FAILURE() << "no exception";
        } catch (const EConvertError& E) {
            EXPECT_EQ(E.Message(), u"'" + String(Case.Text) + u"' is not a valid boolean value");
        }
    }
    // Both forms BoolToStr writes read back.
    for (const bool B : {false, true}) {
        EXPECT_EQ(StrToBool(BoolToStr(B)), B);
        EXPECT_EQ(StrToBool(BoolToStr(B, true)), B);
    }
}

} // namespace
} // namespace kx
