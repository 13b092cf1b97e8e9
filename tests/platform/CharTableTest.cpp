// Tests of the support units' string routines and character tables.
#include "platform/sys/CharTable.h"

#include "tests/platform/SysTestSupport.h"

#include <gtest/gtest.h>

namespace kx {
namespace {

class CharTableTest : public ::testing::Test {
protected:
    void SetUp() override { test::StartSysUnitsOnce(); }
};

TEST_F(CharTableTest, CharPositionsFromAStart) {
    const struct {
        int (*Find)(const String&, Char, int);
        const char16_t* Text;
        int From;
        int Expected;
        const char* What;
    } Cases[] = {
        {LastCharPosFrom, u"1.2.3", 1, 4, "last dot from 1"},
        {LastCharPosFrom, u"1.2.3", 5, 0, "last dot from 5"},
        {CharPosFrom, u"1.2.3", 1, 2, "first dot from 1"},
        {CharPosFrom, u"1.2.3", 3, 4, "first dot from 3"},
        {CharPosFrom, u"1.2.3", 0, 0, "below 1"},
        {CharPosFrom, u"1.2.3", 6, 0, "beyond the text"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        EXPECT_EQ(Case.Find(Case.Text, u'.', Case.From), Case.Expected);
    }
}

TEST_F(CharTableTest, CaseMapsCoverCyrillicAndTextSearchIgnoresCase) {
    EXPECT_EQ(UpperCaseByMap(u"абв xyz 1"), u"АБВ XYZ 1");
    EXPECT_EQ(TextBeforeSubStr(u"x", u"AXB"), u"A");
    EXPECT_EQ(TextBeforeSubStr(u"q", u"AXB"), u"AXB");
    EXPECT_EQ(WideCharType(u'Ж'), C1_UPPER);
    EXPECT_EQ(WideCharType(u'ж'), C1_LOWER);
    EXPECT_EQ(WideCharType(u'7'), C1_DIGIT);
    EXPECT_EQ(AnsiCharType('\xC6'), C1_UPPER); // "Ж" in the 8-bit code page
    EXPECT_EQ(AnsiDefaultChar(), '?');
}

// The wide tables are filled on first use; a restart of the unit must fill them again, and a
// stopped unit must say so rather than hand out empty tables.
TEST_F(CharTableTest, WideTablesFollowTheUnitAcrossARestart) {
    EXPECT_EQ(WideCharType(u'Ж'), C1_UPPER);
    DoneCharTableUnit();
    EXPECT_THROW(WideCharType(u'ж'), ESysInternalError);
    EXPECT_THROW(UpperCaseByMap(u"ж"), ESysInternalError);
    InitCharTableUnit();
    EXPECT_EQ(WideCharType(u'ж'), C1_LOWER);
    EXPECT_EQ(UpperCaseByMap(u"ёж"), u"ЁЖ");
    EXPECT_EQ(AnsiCharType('\xE6'), C1_LOWER); // "ж" in the 8-bit code page
}

TEST_F(CharTableTest, SmallStringRoutines) {
    const AnsiChar Chars[] = {'a', 'b', 'c'};
    EXPECT_EQ(AnsiCharsToString(Chars, 1), "ab");
    EXPECT_EQ(AnsiCharsToString(Chars, -1), "");
    EXPECT_EQ(ReplaceCharInString(u"1,2,3", u',', u'.'), u"1.2.3");
    EXPECT_EQ(TruncateAtNullChar(String(u"ab\0cd", 5)), u"ab");
    EXPECT_EQ(FindWideSubStr(u"hello", u"ll"), 2);
    EXPECT_EQ(FindWideSubStr(u"hello", u""), -1);
    EXPECT_EQ(FindWideSubStr(nullptr, u"x"), -1);
}

} // namespace
} // namespace kx
