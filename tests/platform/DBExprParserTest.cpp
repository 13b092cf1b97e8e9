// DBExprParserTest.cpp: the expression compiler: its messages for refused texts, and the shape of
// the trees it stores (mirrored comparisons, null tests, text compares, boolean conditions, literal
// conversions, result types).
#include "platform/db/ExprParser.h"

#include "ArrayDataSet.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/FieldTypes.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Unicode.h"

#include <gtest/gtest.h>

#include <string>

namespace kx {
namespace {

using test::TArrayDataSet;

// Compiles filter and aggregate texts against a small open dataset, then checks either the message
// of the exception raised or the node tree that results. The tree is a flat array whose nodes
// refer to one another by index: Root() gives the top, Left and Right lead to operands, and -1
// means none. Lists are chains of elements, where Left is the item and Right the next element.
// Tests reach the tree through a reference taken from the parser, so they hold the parser in a
// local for as long as they read nodes. Strings are compared as UTF-8, which keeps failure output
// readable.
std::string Utf8(const String& S) {
    return Utf16ToUtf8(S);
}

class DBExprParserTest : public ::testing::Test {
protected:
    void SetUp() override {
        Table = New<TArrayDataSet>(nullptr);
        // ID is defined first and so gets field number 1, which the comparison test relies on.
        Table->FieldDefs().Add(u"ID", ftInteger);
        Table->FieldDefs().Add(u"Name", ftString, 20);
        Table->FieldDefs().Add(u"WName", ftWideString, 20);
        Table->FieldDefs().Add(u"Born", ftDateTime);
        Table->FieldDefs().Add(u"Flag", ftBoolean);
        Table->FieldDefs().Add(u"Notes", ftMemo);
        Table->FieldDefs().Add(u"Price", ftFloat);
        // Creates a field object for each definition while the dataset is still closed; the
        // calculated field below is added by hand because it has no definition.
        for (int I = 0; I < Table->FieldDefs().Count(); ++I) {
            Table->FieldDefs().Items(I)->CreateField(Table);
        }
        auto* Calc = New<TStringField>(Table);
        Calc->SetFieldName(u"Calc");
        Calc->SetFieldKind(fkCalculated);
        Calc->SetDataSet(Table);
        Table->Open();
    }
    void TearDown() override { Table->Free(); }

    // Compiling happens in the constructor, so a refused text raises from this call. Options
    // control text comparison alone; the extended syntax is on for filters and aggregates alike.
    TExprParser Filter(const String& Text, TFilterOptions Options = {}) {
        return TExprParser(Table, Text, Options, {poExtSyntax});
    }
    TExprParser Aggregate(const String& Text) { return TExprParser(Table, Text, {}, {poExtSyntax, poAggregate}); }

    // Sets how literals are read while a test runs: '01.02.2020' is the first of February, and
    // "2,5" can be a single number.
    TFormatSettingsScope Settings{TFormatSettings::Russian()};
    TArrayDataSet* Table = nullptr;
};

// One refused text with its exact message. IsAggregate picks the parser mode, which matters
// because SUM(ID) > 1 is refused as a filter, while a bare ID is refused as an aggregate.
struct ErrorCase {
    const char16_t* Text;
    bool IsAggregate;
    const char16_t* Message;
};

// Texts from the dataset framework's message table.
const ErrorCase ErrorCases[] = {
    {u"Name = 'abc", false, u"Unterminated string constant"},
    {u"ID = 1 # 2", false, u"Invalid filter expression character: '#'"},
    {u"ID = \"1\"", false, u"Invalid filter expression character: '\"'"},
    {u"ID = 1 /* no end", false, u"Invalid filter expression character: '/*'"},
    {u"[Name = 'a'", false, u"Unterminated field name"},
    {u"ID IN 1, 2", false, u"'(' expected but '1' found"},
    {u"(ID = 1", false, u"')' expected but nothing found"},
    {u"(ID = 1 OR", false, u"Expression expected but nothing found"},
    {u"ID IN (1, 2", false, u"')' or ',' expected but nothing found"},
    {u"UPPER(Name Name) = 'A'", false, u"')' or ',' expected but 'Name' found"},
    {u"ID = AND", false, u"Expression expected but 'AND' found"},
    {u"-ID = 1", false, u"Expression expected but '-' found"},
    {u"NOT NOT Flag", false, u"Expression expected but 'NOT' found"},
    {u"ID IN ()", false, u"IN predicate list may not be empty"},
    {u"ID IS 5", false, u"Invalid use of keyword"},
    {u"ID IS NOT 5", false, u"Invalid use of keyword"},
    {u"ID > NULL", false, u"NULL only allowed with '=' and '<>'"},
    {u"ID IN (1, NULL)", false, u"NULL only allowed with '=' and '<>'"},
    {u"ID + NULL = 1", false, u"NULL only allowed with '=' and '<>'"},
    {u"Name LIKE NULL", false, u"NULL only allowed with '=' and '<>'"},
    {u"Notes = 'x'", false, u"Type mismatch in expression"},
    {u"UPPER(Notes) = 'X'", false, u"Type mismatch in expression"},
    {u"Name * 2 = 1", false, u"Type mismatch in expression"},
    {u"Name - 'a' = 1", false, u"Type mismatch in expression"},
    {u"Flag + 1 = 1", false, u"Type mismatch in expression"},
    {u"Born * 2 = 1", false, u"Type mismatch in expression"},
    {u"YEAR(Name) = 2000", false, u"Type mismatch in expression"},
    {u"SUBSTRING(Name, 'a') = 'b'", false, u"Type mismatch in expression"},
    {u"Name AND Flag", false, u"Type mismatch in expression"},
    {u"ID = 1 2", false, u"Filter expression incorrectly terminated"},
    {u"ID = 1 = 2", false, u"Filter expression incorrectly terminated"},
    {u"ID + 1", false, u"Incorrectly formed filter expression"},
    {u"Name", false, u"Incorrectly formed filter expression"},
    {u"SUM(ID) > 1", false, u"Aggregate expressions not allowed in filters"},
    {u"COUNT(*) > 1", false, u"Aggregate expressions not allowed in filters"},
    {u"Nope = 1", false, u"Field 'Nope' not found"},
    {u"[Two words] = 1", false, u"Field 'Two words' not found"},
    {u"Year = 1", false, u"Field 'Year' not found"}, // a function name without "(" names a field
    {u"TRIM() = 'a'", false, u"Incorrect number of arguments in function <TRIM>"},
    {u"SUBSTRING(Name) = 'a'", false, u"Incorrect number of arguments in function <SUBSTRING>"},
    {u"Born = 'garbage'", false, u"'garbage' is not a valid date and time"},
    {u"ID", true, u"Expression is not an aggregate expression"},
    {u"UPPER(Name)", true, u"Expression is not an aggregate expression"},
    {u"Name = '*'", true, u"Expression is not an aggregate expression"},
    {u"SUM(ID) + ID", true, u"Operation cannot mix aggregate value with record-varying value"},
    {u"COUNT(*) > ID", true, u"Operation cannot mix aggregate value with record-varying value"},
    {u"SUM(MAX(ID))", true, u"Operation cannot mix aggregate value with record-varying value"},
    {u"SUM(Calc)", true,
     u"Field 'Calc' is not the correct type of calculated field to be used in an aggregate, use an internalcalc"},
    {u"SUM(Name)", true, u"Type mismatch in expression"},
    {u"COUNT()", true, u"Incorrect number of arguments in function <COUNT>"},
};

TEST_F(DBExprParserTest, RefusedTextsRaiseTheirMessages) {
    for (const ErrorCase& Case : ErrorCases) {
        SCOPED_TRACE(Utf8(Case.Text));
        try {
            if (Case.IsAggregate) {
                Aggregate(Case.Text);
            } else {
                Filter(Case.Text);
            }
            // Reached only when the text compiled without an exception. The failure is recorded
            // and the loop goes on to the remaining texts.
            ADD_FAILURE() << "compiled";
        } catch (const EDatabaseError& E) {
            EXPECT_EQ(Utf8(E.Message()), Utf8(Case.Message));
        }
    }
}

TEST_F(DBExprParserTest, EmptyTextCompilesToNothing) {
    for (const char16_t* Text : {u"", u"   ", u" /* only a comment */ "}) {
        SCOPED_TRACE(Utf8(Text));
        const TExprParser Parser = Filter(Text);
        // Blank text is not an error. It leaves no data, a root of -1 and an unknown result type,
        // so a user of the tree has to check the root before reading a node.
        EXPECT_EQ(Parser.DataSize(), 0);
        EXPECT_EQ(Parser.FilterData().Root(), -1);
        EXPECT_EQ(Parser.ResultType(), ftUnknown);
    }
}

// Every operand refers to a node made before its user: evaluators rely on it.
void ExpectWellFormed(const TExprData& Data) {
    // Because operands come first, one pass in index order finds the operands of a node already
    // done. A missing operand is -1 and passes the comparison too. No nodeNULL may remain, since
    // comparisons with NULL are stored as blank tests.
    for (int I = 0; I < Data.Size(); ++I) {
        const TExprNode& Node = Data.Node(I);
        EXPECT_LT(Node.Left, I);
        EXPECT_LT(Node.Right, I);
        EXPECT_NE(Node.NodeClass, nodeNULL);
    }
    EXPECT_GE(Data.Root(), 0);
}

TEST_F(DBExprParserTest, ConstantFirstComparisonIsStoredFieldFirstAndMirrored) {
    struct Case {
        const char16_t* Written;
        const char16_t* Canonical;
        TCANOperator Op;
    };
    // Swapping the sides turns the operator round: 5 < ID becomes ID > 5, and 5 <= ID becomes ID
    // >= 5. Equality and inequality read the same both ways and keep their operator.
    const Case Cases[] = {
        {u"5 < ID", u"ID > 5", coGT},   {u"5 > ID", u"ID < 5", coLT}, {u"5 <= ID", u"ID >= 5", coGE},
        {u"5 >= ID", u"ID <= 5", coLE}, {u"5 = ID", u"ID = 5", coEQ}, {u"5 <> ID", u"ID <> 5", coNE},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(Utf8(C.Written));
        // Both spellings go through the same checks, so the stored tree does not show which side
        // the constant was written on.
        for (const char16_t* Text : {C.Written, C.Canonical}) {
            const TExprParser Parser = Filter(Text);
            const TExprData& Data = Parser.FilterData();
            ExpectWellFormed(Data);
            const TExprNode& Root = Data.Node(Data.Root());
            EXPECT_EQ(Root.NodeClass, nodeBINARY);
            EXPECT_EQ(Root.Operator, C.Op);
            EXPECT_EQ(Data.Node(Root.Left).NodeClass, nodeFIELD);
            EXPECT_EQ(Data.Node(Root.Left).FieldNo, 1);
            EXPECT_EQ(Data.Node(Root.Right).Value.AsDouble(), 5.0);
        }
    }
}

TEST_F(DBExprParserTest, NullComparisonsBecomeBlankTests) {
    // NULL may stand on either side, and keywords may be in lower case. The memo field is accepted
    // here although comparing it with a text is refused as a type mismatch, because a blank test
    // does not look at the content.
    const std::pair<const char16_t*, TCANOperator> Cases[] = {
        {u"ID = NULL", coISBLANK},   {u"NULL = ID", coISBLANK},       {u"ID IS NULL", coISBLANK},
        {u"ID <> NULL", coNOTBLANK}, {u"ID is not null", coNOTBLANK}, {u"Notes IS NULL", coISBLANK},
    };
    for (const auto& [Text, Op] : Cases) {
        SCOPED_TRACE(Utf8(Text));
        const TExprParser Parser = Filter(Text);
        const TExprData& Data = Parser.FilterData();
        ExpectWellFormed(Data);
        const TExprNode& Root = Data.Node(Data.Root());
        // The blank test has a single operand, the field on the left; the NULL itself leaves no
        // node behind.
        EXPECT_EQ(Root.NodeClass, nodeUNARY);
        EXPECT_EQ(Root.Operator, Op);
        EXPECT_EQ(Data.Node(Root.Left).NodeClass, nodeFIELD);
    }
}

TEST_F(DBExprParserTest, TextCompareNodeFollowsFilterOptions) {
    struct Case {
        const char16_t* Text;
        TFilterOptions Options;
        bool CompareNode;
        bool CaseInsensitive;
        int PartialLength;
        const char16_t* Literal;
    };
    // A trailing star asks for a prefix match: 'ab*' is stored as "ab" with PartialLength 2. With
    // foNoPartialCompare, or against the integer field, the star stays an ordinary character. LIKE
    // keeps its pattern whole with length 0, and an empty literal gives a plain binary node even
    // when case is ignored.
    const Case Cases[] = {
        {u"Name = 'ab*'", {}, true, false, 2, u"ab"},
        {u"Name = 'ab*'", {foNoPartialCompare}, false, false, 0, u"ab*"},
        {u"Name <> 'ab*'", {foCaseInsensitive}, true, true, 2, u"ab"},
        {u"Name = 'ab'", {foCaseInsensitive}, true, true, 0, u"ab"},
        {u"Name = 'ab'", {}, false, false, 0, u"ab"},
        {u"'ab*' = Name", {}, true, false, 2, u"ab"},
        {u"Name LIKE 'a%'", {foCaseInsensitive}, true, true, 0, u"a%"},
        {u"Name = ''", {foCaseInsensitive}, false, false, 0, u""},
        {u"ID = 'ab*'", {}, false, false, 0, u"ab*"},
        {u"Name = '*'", {foNoPartialCompare}, false, false, 0, u"*"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(Utf8(C.Text));
        const TExprParser Parser = Filter(C.Text, C.Options);
        const TExprData& Data = Parser.FilterData();
        const TExprNode& Root = Data.Node(Data.Root());
        EXPECT_EQ(Root.NodeClass, C.CompareNode ? nodeCOMPARE : nodeBINARY);
        EXPECT_EQ(Root.CaseInsensitive, C.CaseInsensitive);
        EXPECT_EQ(Root.PartialLength, C.PartialLength);
        // The literal is on the right even for 'ab*' = Name, since the sides are swapped before
        // the tree is stored.
        EXPECT_EQ(Utf8(Data.Node(Root.Right).Value.AsString()), Utf8(C.Literal));
    }
}

TEST_F(DBExprParserTest, BooleanFieldAsConditionIsComparedWithFalse) {
    for (const char16_t* Text : {u"Flag", u"NOT Flag", u"Flag AND ID = 1", u"ID = 1 OR Flag"}) {
        SCOPED_TRACE(Utf8(Text));
        const TExprParser Parser = Filter(Text);
        const TExprData& Data = Parser.FilterData();
        ExpectWellFormed(Data);
        int Tests = 0;
        // The test on Flag sits at a different depth in each text, so all nodes are searched
        // instead of following a path from the root.
        for (const TExprNode& Node : Data.Nodes()) {
            if (Node.NodeClass == nodeFIELD && Node.Name == u"Flag") {
                continue;
            }
            // A bare Flag is stored as Flag <> False. The operator is checked first, so Left is
            // followed only for nodes that really are such a comparison.
            if (Node.Operator == coNE && Data.Node(Node.Left).Name == u"Flag") {
                EXPECT_EQ(Data.Node(Node.Right).DataType, ftBoolean);
                EXPECT_FALSE(Data.Node(Node.Right).Value.AsBoolean());
                ++Tests;
            }
        }
        // Exactly one comparison must exist: none would mean the bare field was left as an
        // operand, and two that it was converted twice.
        EXPECT_EQ(Tests, 1);
    }
    const TExprParser Compared = Filter(u"Flag = True");
    EXPECT_EQ(Compared.FilterData().Node(Compared.FilterData().Root()).Operator, coEQ)
        << "a compared boolean field is left as written";
}

TEST_F(DBExprParserTest, TextLiteralTakesTheTypeOfItsPartner) {
    struct Case {
        const char16_t* Text;
        TFieldType Type;
        // For the text cases the zero switches off the date checks, and only the node's class and
        // type are compared.
        TDateTime Expected; // 0: not a date
    };
    // The partner decides the type: beside Born a text becomes a date, beside WName a wide string.
    // The fraction may follow a dot or a comma, so ",05" is 50 ms, and digits past the third are
    // cut off, so ".1239" gives 123 ms.
    const Case Cases[] = {
        {u"Born = '01.02.2020'", ftDateTime, EncodeDate(2020, 2, 1)},
        {u"'01.02.2020 10:20:30' < Born", ftDateTime, EncodeDateTime(2020, 2, 1, 10, 20, 30, 0)},
        // A fraction of a second is a decimal fraction: ".5" is half a second, not 5 ms.
        {u"Born = '01.02.2020 10:20:30.5'", ftDateTime, EncodeDateTime(2020, 2, 1, 10, 20, 30, 500)},
        {u"Born = '01.02.2020 10:20:30,05'", ftDateTime, EncodeDateTime(2020, 2, 1, 10, 20, 30, 50)},
        {u"Born = '01.02.2020 10:20:30.1239'", ftDateTime, EncodeDateTime(2020, 2, 1, 10, 20, 30, 123)},
        {u"Born IN ('03.04.2021', Born)", ftDateTime, EncodeDate(2021, 4, 3)},
        {u"WName = 'x'", ftWideString, 0},
        {u"Name = 'x'", ftString, 0},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(Utf8(C.Text));
        const TExprParser Parser = Filter(C.Text);
        const TExprData& Data = Parser.FilterData();
        const TExprNode& Root = Data.Node(Data.Root());
        // For IN, the root's right side is the first list element and the literal is that
        // element's left. In a plain comparison the literal is the right operand itself, also when
        // it was written first.
        const int ConstIndex = Root.Operator == coIN ? Data.Node(Root.Right).Left : Root.Right;
        const TExprNode& Literal = Data.Node(ConstIndex);
        EXPECT_EQ(Literal.NodeClass, nodeCONST);
        EXPECT_EQ(Literal.DataType, C.Type);
        if (C.Expected != 0) {
            // The value itself must be a date; a text that merely carries a date type on its node
            // would fail here.
            EXPECT_EQ(Literal.Value.VarType(), varDate);
            // Comparing day number and milliseconds separately avoids an exact comparison of
            // floating-point dates, where tiny rounding differences could fail the test.
            EXPECT_EQ(DateTimeToTimeStamp(Literal.Value.AsDateTime()).Time, DateTimeToTimeStamp(C.Expected).Time);
            EXPECT_EQ(DateTimeToTimeStamp(Literal.Value.AsDateTime()).Date, DateTimeToTimeStamp(C.Expected).Date);
        }
    }
}

TEST_F(DBExprParserTest, NumbersFollowTheLocaleAndMinusStartsOneOnlyWhereAnOperandStands) {
    // The process locale writes decimals with a comma; a comma before a blank separates list items.
    const TExprParser List = Filter(u"Price IN (1, 2,5, -3)");
    const TExprData& Data = List.FilterData();
    std::vector<double> Items;
    // Walks the list through Right until -1. The text "1, 2,5, -3" gives three items: the comma
    // between 2 and 5 is a decimal sign, while the commas before blanks separate. The minus
    // belongs to the 3 because an operand is expected there.
    for (int E = Data.Node(Data.Root()).Right; E >= 0; E = Data.Node(E).Right) {
        Items.push_back(Data.Node(Data.Node(E).Left).Value.AsDouble());
    }
    EXPECT_EQ(Items, (std::vector<double>{1, 2.5, -3}));

    const TExprParser Minus = Filter(u"ID -3 > 0");
    // The root is the > comparison, so its left operand is the subtraction of 3 from ID.
    const TExprNode& Sub = Minus.FilterData().Node(Minus.FilterData().Node(Minus.FilterData().Root()).Left);
    EXPECT_EQ(Sub.Operator, coSUB) << "after a name '-' is the operator";

    // The sign after E is part of the number, so 1,5E+3 is read whole as 1500 and not as an
    // addition.
    const TExprParser Exponent = Filter(u"Price < 1,5E+3");
    EXPECT_EQ(
        Exponent.FilterData().Node(Exponent.FilterData().Node(Exponent.FilterData().Root()).Right).Value.AsDouble(),
        1500.0);
}

TEST_F(DBExprParserTest, ArithmeticResultTypes) {
    // Integer division gives a float, and mixing the two string kinds gives the wide one. A date
    // plus or minus a number stays a date, while the difference of two dates is a float. A text
    // next to a date, or with a number added, is itself taken as a date.
    const std::pair<const char16_t*, TFieldType> Cases[] = {
        {u"ID + Price", ftFloat},          {u"ID / 2", ftFloat},
        {u"Name + Name", ftString},        {u"Name + WName", ftWideString},
        {u"'a' + WName", ftWideString},    {u"Born + 1", ftDateTime},
        {u"Born - 1", ftDateTime},         {u"Born - Born", ftFloat},
        {u"'01.01.2020' + 1", ftDateTime}, {u"'01.01.2020' - Born", ftFloat},
        {u"Born - '01.01.2020'", ftFloat}, {u"YEAR(Born)", ftWord},
        {u"DATE(Born)", ftDate},           {u"SUBSTRING(WName, 2)", ftWideString},
        {u"UPPER(Name)", ftString},        {u"GETDATE()", ftDateTime},
    };
    for (const auto& [Expr, Type] : Cases) {
        SCOPED_TRACE(Utf8(Expr));
        // A filter must be a condition, and ID + 1 alone is refused as incorrectly formed.
        // Wrapping the expression in a null test makes it valid and leaves it, with its type, as
        // the left operand of the root.
        const TExprParser Parser = Filter(String(u"(") + Expr + u") IS NULL");
        const TExprData& Data = Parser.FilterData();
        ExpectWellFormed(Data);
        EXPECT_EQ(Data.Node(Data.Node(Data.Root()).Left).DataType, Type);
    }
}

TEST_F(DBExprParserTest, FunctionsStoreUpperCaseNamesAndArgumentLists) {
    // The name is matched without regard to case, and a blank before the parenthesis does not stop
    // it from being a function call.
    const TExprParser Parser = Filter(u"substring (Name, 2, 3) = 'b'");
    const TExprData& Data = Parser.FilterData();
    const TExprNode& Function = Data.Node(Data.Node(Data.Root()).Left);
    EXPECT_EQ(Function.NodeClass, nodeFUNC);
    EXPECT_EQ(Utf8(Function.Name), "SUBSTRING");
    int Count = 0;
    // Arguments hang from Left as a chain linked through Right, so Name, 2 and 3 give three
    // elements.
    for (int E = Function.Left; E >= 0; E = Data.Node(E).Right) {
        EXPECT_EQ(Data.Node(E).NodeClass, nodeLISTELEM);
        ++Count;
    }
    EXPECT_EQ(Count, 3);
}

TEST_F(DBExprParserTest, AggregateExpressions) {
    const TExprParser Count = Aggregate(u"COUNT(*)");
    EXPECT_EQ(Utf8(Count.FilterData().Node(Count.FilterData().Root()).Name), "COUNT(*)");
    // The star is part of the stored name and not an argument, so there is no argument list and
    // Left is -1.
    EXPECT_EQ(Count.FilterData().Node(Count.FilterData().Root()).Left, -1);

    // Unlike a filter, an aggregate need not be a condition: arithmetic between aggregates, a
    // comparison and a lone constant all compile. What is refused is mixing an aggregate with a
    // value that varies by record, as in SUM(ID) + ID.
    for (const char16_t* Text : {u"SUM(ID * Price) / COUNT(ID)", u"MAX(Born) - MIN(Born)", u"5", u"AVG(Price) > 1"}) {
        SCOPED_TRACE(Utf8(Text));
        const TExprParser Parser = Aggregate(Text);
        ExpectWellFormed(Parser.FilterData());
    }
}

TEST_F(DBExprParserTest, CalculatedFieldInAFilterKeepsItsNonPositiveNumber) {
    const TExprParser Parser = Filter(u"Calc = 'x'");
    const TExprData& Data = Parser.FilterData();
    const TExprNode& Field = Data.Node(Data.Node(Data.Root()).Left);
    EXPECT_EQ(Utf8(Field.Name), "Calc");
    // Data fields count from 1, as ID shows, so a number of zero or below marks a field without a
    // stored column. The same field is refused inside SUM, yet a filter may use it.
    EXPECT_LE(Field.FieldNo, 0);
}

} // namespace
} // namespace kx
