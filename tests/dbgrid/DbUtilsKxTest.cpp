// DbUtilsKxTest.cpp: the column filter language: what the parser makes of the texts an operator
// types, the errors it raises, and the canonical text written back from a parsed expression.
#include "dbgrid/DbUtilsKx.h"

#include "dbgrid/DBGridKxParts.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FloatUtils.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Unicode.h"

#include <gtest/gtest.h>

#include <string>

namespace kx {
namespace {

std::string DbUtilsUtf8(const String& Text) {
    return Utf16ToUtf8(Text);
}

const char* const STFilterOperatorNames[] = {
    "Non",         "Equal", "NotEqual", "GreaterThan", "LessThan",    "GreaterOrEqual",
    "LessOrEqual", "Like",  "NotLike",  "In",          "NotIn",       "Null",
    "NotNull",     "AND",   "OR",       "Value",       "EqualToNull", "NotEqualToNull"};

// n for a number, d for a date, quotes for a text; a list in brackets.
std::string STFilterDescribeOperand(const Variant& Value) {
    if (Value.IsNull()) {
        return "Null";
    }
    if (Value.IsArray()) {
        std::string Result = "[";
        for (int I = VarArrayLowBound(Value); I <= VarArrayHighBound(Value); ++I) {
            Result += (I > VarArrayLowBound(Value) ? "," : "") + STFilterDescribeOperand(VarArrayGet(Value, I));
        }
        return Result + "]";
    }
    if (Value.VarType() == varDouble) {
        return "n" + DbUtilsUtf8(FloatToStr(Value.AsDouble(), TFormatSettings::Invariant()));
    }
    if (Value.VarType() == varDate) {
        return "d" + DbUtilsUtf8(FormatDateTime(u"yyyy-mm-dd", Value.AsDateTime()));
    }
    return "'" + DbUtilsUtf8(VarToStr(Value)) + "'";
}

std::string STFilterDescribe(const TSTFilterExpressionKx& E) {
    std::string Result =
        std::string(STFilterOperatorNames[static_cast<int>(E.Operator1)]) + " " + STFilterDescribeOperand(E.Operand1);
    if (E.Relation != foNon) {
        Result += std::string(" ") + STFilterOperatorNames[static_cast<int>(E.Relation)] + " " +
                  STFilterOperatorNames[static_cast<int>(E.Operator2)] + " " + STFilterDescribeOperand(E.Operand2);
    }
    return Result;
}

TSTFilterExpressionKx STFilterParse(const String& Text, TSTOperandTypeKx Type,
                                    TSTFilterDefaultOperatorKx Default = fdoAuto) {
    TSTFilterExpressionKx E;
    E.ExpressionType = Type;
    ParseSTFilterExpression(Text, E, Default);
    return E;
}

class DbUtilsKxTest : public ::testing::Test {
protected:
    void SetUp() override { InitDbUtilsKxUnit(); }

    TFormatSettingsScope Settings{TFormatSettings::Russian()};
};

struct STFilterParseCase {
    const char16_t* Text;
    TSTOperandTypeKx Type;
    TSTFilterDefaultOperatorKx Default;
    const char* Expected;
};

const STFilterParseCase STFilterParseCases[] = {
    // A bare value takes the default operator; fdoAuto picks by the value type.
    {u"abc", botString, fdoAuto, "Like 'abc'"},
    {u"10", botNumber, fdoAuto, "Equal n10"},
    {u"5", botNumber, fdoGreaterThan, "GreaterThan n5"},
    {u"abc", botString, fdoContains, "Like '%abc%'"},
    {u"%abc", botString, fdoContains, "Like '%abc'"},
    {u"abc", botString, fdoDoesntBeginWith, "NotLike 'abc%'"},
    {u"abc", botString, fdoEndsWith, "Like '%abc'"},
    {u"abc", botString, fdoDoesntContain, "NotLike '%abc%'"},
    // Operators, with and without blanks.
    {u"<>5", botNumber, fdoAuto, "NotEqual n5"},
    {u"!=5", botNumber, fdoAuto, "NotEqual n5"},
    {u"<> 5", botNumber, fdoAuto, "NotEqual n5"},
    {u"2,5", botNumber, fdoAuto, "Equal n2.5"},
    {u"~Mos%", botString, fdoAuto, "Like 'Mos%'"},
    {u"like 'a%'", botString, fdoAuto, "Like 'a%'"},
    {u"not like 'a%'", botString, fdoAuto, "NotLike 'a%'"},
    {u"!~ 'a%'", botString, fdoAuto, "NotLike 'a%'"},
    // Null tests; any other operator before Null makes a text column search for the whole text.
    {u"=Null", botNumber, fdoAuto, "Null Null"},
    {u"= null", botNumber, fdoAuto, "Null Null"},
    {u"<>Null", botString, fdoAuto, "NotNull Null"},
    {u">Null", botString, fdoAuto, "Like '>Null'"},
    // Lists.
    {u"in (1,2,3)", botNumber, fdoAuto, "In [n1,n2,n3]"},
    {u"in (1, 2 ,3)", botNumber, fdoAuto, "In [n1,n2,n3]"},
    {u"!in ('a','b')", botString, fdoAuto, "NotIn ['a','b']"},
    {u"not in ('a','b')", botString, fdoAuto, "NotIn ['a','b']"},
    {u"in ('a', 'b')", botString, fdoAuto, "In ['a','b']"},
    {u"in (5)", botNumber, fdoAuto, "In n5"},
    {u"in (1,Null)", botNumber, fdoAuto, "In [n1,Null]"},
    {u"in (1,2", botString, fdoAuto, "Like 'in (1,2'"},
    // An unquoted Null element is the empty value in every column and list length.
    {u"in (Null)", botNumber, fdoAuto, "In Null"},
    {u"!in (null)", botDateTime, fdoAuto, "NotIn Null"},
    {u"in (Null,'Null', Null )", botString, fdoAuto, "In [Null,'Null',Null]"},
    {u"=1 OR in (Null,2)", botNumber, fdoAuto, "Equal n1 OR In [Null,n2]"},
    // Quotes.
    {u"='O''Brien'", botString, fdoAuto, "Equal 'O'Brien'"},
    {u"''''", botString, fdoAuto, "Like '''"},
    // Relations, spelt out or as & and |; the second condition never takes the default operator.
    {u">=10 AND <20", botNumber, fdoAuto, "GreaterOrEqual n10 AND LessThan n20"},
    {u">=10 & <20", botNumber, fdoAuto, "GreaterOrEqual n10 AND LessThan n20"},
    {u"=1 | =2", botNumber, fdoAuto, "Equal n1 OR Equal n2"},
    {u"=1 OR =Null", botNumber, fdoAuto, "Equal n1 OR Null Null"},
    {u"x or y", botString, fdoAuto, "Like 'x' OR Like 'y'"},
    {u"abc or x", botString, fdoContains, "Like '%abc%' OR Like 'x'"},
    {u"=1 or in (2,3)", botNumber, fdoAuto, "Equal n1 OR In [n2,n3]"},
    // A value runs over blanks until an operator follows them.
    {u"New York", botString, fdoAuto, "Like 'New York'"},
    {u"  New York  ", botString, fdoAuto, "Like 'New York'"},
    // Dates: NOW stays a word for the caller to read at filtering time.
    {u"=NOW", botDateTime, fdoAuto, "Equal 'NOW'"},
    {u">=01.02.2020", botDateTime, fdoAuto, "GreaterOrEqual d2020-02-01"},
    {u"in (01.02.2020,null)", botDateTime, fdoAuto, "In [d2020-02-01,Null]"},
    // Booleans stay texts.
    {u"=True", botBoolean, fdoAuto, "Equal 'True'"},
    // Nothing typed is no filter.
    {u"", botString, fdoContains, "Non Null"},
    {u"   ", botNumber, fdoAuto, "Non Null"},
};

TEST_F(DbUtilsKxTest, ParserReadsTheFilterLanguage) {
    for (const STFilterParseCase& Case : STFilterParseCases) {
        SCOPED_TRACE(DbUtilsUtf8(Case.Text));
        const TSTFilterExpressionKx E = STFilterParse(Case.Text, Case.Type, Case.Default);
        EXPECT_EQ(STFilterDescribe(E), Case.Expected);
        EXPECT_EQ(E.ExpressionType, Case.Type);
    }
}

struct STFilterErrorCase {
    const char16_t* Text;
    const char16_t* Message;
};

// Each message is the message table's text followed by the trimmed filter text.
const STFilterErrorCase STFilterErrorCases[] = {
    {u"in 5", u"'(' пропущена: in 5"},
    {u"not in 5", u"'(' пропущена: not in 5"},
    {u"(5)", u"Ошибка в выражении: (5)"},
    {u"NOT 5", u"Ошибка в выражении: NOT 5"},
    {u" =5 AND ", u"Ошибка в выражении: =5 AND"},
    {u"AND 5", u"Ошибка в выражении: AND 5"},
    {u"=1 OR >Null", u"Пропущено выражение перед Null: =1 OR >Null"},
    {u"= =", u"Пропущено выражение после оператора: = ="},
    {u"=1 AND <", u"Пропущено выражение после оператора: =1 AND <"},
    {u"=1 AND ( 2", u"Неверное выражение: =1 AND ( 2"},
    {u"=1 AND OR =2", u"Неверное выражение: =1 AND OR =2"},
    {u"=1 =2", u"Пропущен AND или OR: =1 =2"},
    {u"='abc", u"Отсутствует кавычка: ='abc"},
    {u"'abc", u"Отсутствует кавычка: 'abc"},
    // A number column has no whole-text search to fall back on.
    {u">Null", u"Ошибка в выражении: >Null"},
    {u"in (1,2", u"Ошибка в выражении: in (1,2"},
    // Nothing is dropped: a third condition, a list with an empty element, a dangling list comma.
    {u">=10 AND <20 OR >30", u"Неверное выражение: >=10 AND <20 OR >30"},
    {u"=1 OR in (2,3", u"Неверное выражение: =1 OR in (2,3"},
    {u"in ()", u"Неверное выражение: in ()"},
    {u"in (1,,2)", u"Неверное выражение: in (1,,2)"},
    {u"5,", u"Неверное выражение: 5,"},
};

TEST_F(DbUtilsKxTest, BadTextsRaiseTheirMessageAndLeaveTheExpressionAlone) {
    for (const STFilterErrorCase& Case : STFilterErrorCases) {
        SCOPED_TRACE(DbUtilsUtf8(Case.Text));
        TSTFilterExpressionKx E = STFilterParse(u">=10 AND <20", botNumber);
        try {
            ParseSTFilterExpression(Case.Text, E, fdoAuto);
            ADD_FAILURE() << "no exception";
        } catch (const EConvertError&) {
            ADD_FAILURE() << "a conversion error instead of the parse error";
        } catch (const Exception& Error) {
            EXPECT_EQ(DbUtilsUtf8(Error.Message()), DbUtilsUtf8(Case.Message));
        }
        EXPECT_EQ(STFilterDescribe(E), "GreaterOrEqual n10 AND LessThan n20");
    }
}

TEST_F(DbUtilsKxTest, OperandsThatAreNoNumberRaiseTheConversionErrorAndChangeNothing) {
    TSTFilterExpressionKx E = STFilterParse(u"=5", botNumber);
    EXPECT_THROW(ParseSTFilterExpression(u"=1 OR =abc", E, fdoAuto), EConvertError);
    EXPECT_THROW(ParseSTFilterExpression(u"abc", E, fdoContains), EConvertError);
    EXPECT_EQ(STFilterDescribe(E), "Equal n5");
}

// With "," as the decimal separator a list cannot hold a fraction: the comma parts the list.
TEST_F(DbUtilsKxTest, AListCommaPartsAFractionInTheRussianSettings) {
    EXPECT_EQ(STFilterDescribe(STFilterParse(u"in (2,5)", botNumber)), "In [n2,n5]");
    TFormatSettingsScope Invariant{TFormatSettings::Invariant()};
    EXPECT_EQ(STFilterDescribe(STFilterParse(u"in (2.5,3)", botNumber)), "In [n2.5,n3]");
}

struct STFilterRoundTripCase {
    const char16_t* Text;
    TSTOperandTypeKx Type;
    const char16_t* Canonical;
};

// The canonical text parses back to the same expression; quotes inside values are doubled.
const STFilterRoundTripCase STFilterRoundTripCases[] = {
    {u">=10 AND <20", botNumber, u">= 10 AND < 20"},
    {u"='O''Brien'", botString, u"= 'O''Brien'"},
    {u"O'Brien", botString, u"~ 'O''Brien'"},
    {u"!in ('a','b''c')", botString, u"!In ('a','b''c')"},
    {u"in (1,Null)", botNumber, u"In (1,Null)"},
    {u"in (5)", botNumber, u"In (5)"},
    {u"=Null OR <>Null", botString, u"=Null OR <>Null"},
    {u"2,5", botNumber, u"= 2,5"},
    {u"x or y", botString, u"~ 'x' OR ~ 'y'"},
    {u"!~ 'a%'", botString, u"!~ 'a%'"},
    {u">=01.02.2020", botDateTime, u">= 01.02.2020"},
};

TEST_F(DbUtilsKxTest, CanonicalTextParsesBackToTheSameExpression) {
    for (const STFilterRoundTripCase& Case : STFilterRoundTripCases) {
        SCOPED_TRACE(DbUtilsUtf8(Case.Text));
        const TSTFilterExpressionKx E = STFilterParse(Case.Text, Case.Type);
        const String Canonical = STFilterExpressionToStr(E);
        EXPECT_EQ(DbUtilsUtf8(Canonical), DbUtilsUtf8(Case.Canonical));
        EXPECT_EQ(STFilterDescribe(STFilterParse(Canonical, Case.Type)), STFilterDescribe(E));
    }
}

TEST_F(DbUtilsKxTest, CanonicalTextOfNoFilterIsEmpty) {
    EXPECT_EQ(STFilterExpressionToStr(STFilterParse(u"", botString)), u"");
    TSTFilterExpressionKx Untyped;
    Untyped.Operator1 = foEqual;
    Untyped.Operand1 = Variant(u"x");
    EXPECT_EQ(STFilterExpressionToStr(Untyped), u"");
}

TEST_F(DbUtilsKxTest, FieldTypesGiveTheirOperandTypes) {
    EXPECT_EQ(FieldTypeOperandType(ftWideString), botString);
    EXPECT_EQ(FieldTypeOperandType(ftGuid), botString);
    EXPECT_EQ(FieldTypeOperandType(ftLargeint), botNumber);
    EXPECT_EQ(FieldTypeOperandType(ftSingle), botNumber);
    EXPECT_EQ(FieldTypeOperandType(ftTimeStamp), botDateTime);
    EXPECT_EQ(FieldTypeOperandType(ftBoolean), botBoolean);
    EXPECT_EQ(FieldTypeOperandType(ftBlob), botNon);
    EXPECT_EQ(FieldTypeOperandType(ftTimeStampOffset), botNon);
}

TEST_F(DbUtilsKxTest, ShutDownReleasesTheFieldNameBracketsAndStartUpRestoresThem) {
    EXPECT_EQ(FilterFieldNamePrefix + u"F" + FilterFieldNameSuffix, u"[F]");
    DoneDbUtilsKxUnit();
    EXPECT_EQ(FilterFieldNamePrefix + FilterFieldNameSuffix, u"");
    DoneDbUtilsKxUnit(); // a second shut-down does nothing
    InitDbUtilsKxUnit();
    InitDbUtilsKxUnit();
    EXPECT_EQ(FilterFieldNamePrefix + u"F" + FilterFieldNameSuffix, u"[F]");
    EXPECT_EQ(STFilterDescribe(STFilterParse(u"NOT LIKE 'a'", botString)), "NotLike 'a'");
}

} // namespace
} // namespace kx
