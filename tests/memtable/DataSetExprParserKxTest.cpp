// DataSetExprParserKxTest.cpp: filter and aggregate expressions of an in-memory table, compiled
// against a table's fields and evaluated over records of a record store built from those fields.
#include "memtable/DataSetExprParserKx.h"
#include "MemTableKxTestSupport.h"

#include "memtable/MTDataStructKx.h"
#include "memtable/MemTableDataKx.h"
#include "memtable/MemoryRecordKx.h"
#include "memtable/RecordsListKx.h"

#include "platform/db/ExprParser.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/FieldTypes.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Unicode.h"
#include "tests/platform/ArrayDataSet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kx {
namespace {

using test::TArrayDataSet;

using test::Utf8;

Variant At(TDateTime Value) {
    return VarFromDateTime(Value);
}

struct TRow {
    int Id;
    Variant Name;
    Variant WName;
    Variant Born;
    Variant Amount;
    bool Flag;
};

// Amounts: 10.5, Null, 4, -2, Null, 1, 0, 2.5 (sum 16 over 6 values); names hold one Null.
const TRow Rows[] = {
    {1, Variant(u"Alpha"), Variant(u"Ёлка"), At(EncodeDateTime(2020, 2, 1, 10, 20, 30, 500)), Variant(10.5), true},
    {2, Variant(u"beta"), Variant(u"x"), At(EncodeDate(2021, 3, 4)), Null(), false},
    {3, Null(), Null(), Null(), Variant(4), true},
    {4, Variant(u"abc"), Variant(u"abc"), At(EncodeDateTime(2020, 2, 1, 10, 20, 30, 0)), Variant(-2), false},
    {5, Variant(u"ac"), Variant(u" ac "), At(EncodeDate(2019, 12, 31)), Null(), true},
    {6, Variant(u"abd"), Variant(u"--"), At(EncodeDate(2019, 1, 1)), Variant(1), false},
    {7, Variant(u"a"), Variant(u"xax"), At(EncodeDate(2019, 1, 2)), Variant(0), true},
    {8, Variant(u"aba"), Variant(u"xx"), At(EncodeDate(2019, 1, 3)), Variant(2.5), false},
};

class DataSetExprParserKxTest : public ::testing::Test {
protected:
    void SetUp() override {
        Table = New<TArrayDataSet>(nullptr);
        Table->FieldDefs().Add(u"ID", ftInteger);
        Table->FieldDefs().Add(u"Name", ftString, 20);
        Table->FieldDefs().Add(u"WName", ftWideString, 20);
        Table->FieldDefs().Add(u"Born", ftDateTime);
        Table->FieldDefs().Add(u"Amount", ftFloat);
        Table->FieldDefs().Add(u"Flag", ftBoolean);
        for (int I = 0; I < Table->FieldDefs().Count(); ++I) {
            Table->FieldDefs().Items(I)->CreateField(Table);
        }
        auto* Calc = New<TStringField>(Table);
        Calc->SetFieldName(u"Calc");
        Calc->SetFieldKind(fkCalculated);
        Calc->SetDataSet(Table);
        Table->OnCalcFields = [](TDataSet* DataSet) {
            DataSet->FieldByName(u"Calc")->SetAsString(u"C" + DataSet->FieldByName(u"ID")->AsString());
        };
        Table->AddRow({Variant(42), Null(), Null(), Null(), Null(), Variant(false)});
        Table->Open();

        Store = New<TMemTableDataKx>(nullptr);
        Store->DataStruct()->BuildStructFromFields(Table->Fields());
        for (const TRow& Row : Rows) {
            TMemoryRecordKx* Rec = Store->RecordsList()->NewRecord();
            const Variant Values[] = {Variant(Row.Id), Row.Name, Row.WName, Row.Born, Row.Amount, Variant(Row.Flag)};
            for (int I = 0; I < 6; ++I) {
                Rec->SetDataValue(I, dvvValueKx, Values[I]);
            }
            Rec->Post();
            Records.push_back(Rec);
        }
        Filter = New<TDataSetExprParserKx>(Table, dsptFilterKx);
        Aggregate = New<TDataSetExprParserKx>(Table, dsptAggregateKx);
    }
    void TearDown() override {
        Aggregate->Free();
        Filter->Free();
        Store->Free();
        Table->Free();
    }

    // The IDs of the records the compiled filter lets pass, in record order.
    std::vector<int> Passing() const {
        std::vector<int> Ids;
        for (TMemoryRecordKx* Rec : Records) {
            if (Filter->IsCurRecordInFilter(Rec)) {
                Ids.push_back(Rec->GetDataValue(0, dvvValueKx).AsInteger());
            }
        }
        return Ids;
    }
    Variant AggregateOf(const String& Text, const std::vector<TMemoryRecordKx*>& Over) {
        Aggregate->ParseExpression(Text);
        Variant Result;
        Aggregate->CalcAggregateValue(Over, Result);
        return Result;
    }

    TFormatSettingsScope Settings{TFormatSettings::Russian()};
    TArrayDataSet* Table = nullptr;
    TMemTableDataKx* Store = nullptr;
    std::vector<TMemoryRecordKx*> Records;
    TDataSetExprParserKx* Filter = nullptr;
    TDataSetExprParserKx* Aggregate = nullptr;
};

struct FilterCase {
    const char16_t* Text;
    TFilterOptions Options;
    std::vector<int> Ids;
};

const FilterCase FilterCases[] = {
    // LIKE: '%' any run, '_' one character; "a%a" needs two a's, so "a" alone does not match.
    {u"Name LIKE 'a%c'", {}, {4, 5}},
    {u"Name LIKE 'a%a'", {}, {8}},
    {u"Name LIKE '_b_'", {}, {4, 6, 8}},
    {u"Name LIKE '%'", {}, {1, 2, 3, 4, 5, 6, 7, 8}},
    {u"Name LIKE 'a%'", {}, {4, 5, 6, 7, 8}},
    {u"Name LIKE 'a%'", {foCaseInsensitive}, {1, 4, 5, 6, 7, 8}},
    {u"WName LIKE '%Л%'", {foCaseInsensitive}, {1}},
    // Partial compare: "ab*" is every value starting with "ab", unless partial compare is off.
    {u"Name = 'ab*'", {}, {4, 6, 8}},
    {u"Name <> 'ab*'", {}, {1, 2, 3, 5, 7}},
    {u"Name = 'ab*'", {foNoPartialCompare}, {}},
    // A lone "*" is the empty prefix, which every text begins with, the empty and the Null one too.
    {u"Name = '*'", {}, {1, 2, 3, 4, 5, 6, 7, 8}},
    {u"Name <> '*'", {}, {}},
    {u"'*' = Name", {foCaseInsensitive}, {1, 2, 3, 4, 5, 6, 7, 8}},
    {u"Name = '*' AND ID < 3", {}, {1, 2}},
    {u"Name = '*'", {foNoPartialCompare}, {}},
    {u"Name = 'ALPHA'", {foCaseInsensitive}, {1}},
    {u"Name = 'ALPHA'", {}, {}},
    {u"WName = 'ёЛКА'", {foCaseInsensitive}, {1}},
    // IN and the null tests; a Null text compares as the empty text.
    {u"ID IN (1, 3, 5)", {}, {1, 3, 5}},
    {u"Amount IN (4, 2,5)", {}, {3, 8}},
    {u"Name IS NULL", {}, {3}},
    {u"Name = ''", {}, {3}},
    {u"Name <> NULL", {}, {1, 2, 4, 5, 6, 7, 8}},
    {u"Amount IS NOT NULL AND Amount > 1", {}, {1, 3, 8}},
    // Null orders before every value and equals none.
    {u"Amount < 1", {}, {2, 4, 5, 7}},
    {u"Amount = 4", {}, {3}},
    {u"4 = Amount", {}, {3}},
    {u"1 > Amount", {}, {2, 4, 5, 7}},
    // ANDs of numeric comparisons are read typed; integer and float fields, Null rows on the way.
    {u"ID >= 3 AND Amount <> 4 AND ID < 8", {}, {4, 5, 6, 7}},
    {u"Amount >= 2,5 AND Amount <= 10 AND ID <> 99", {}, {3, 8}},
    // Dates: "=" ignores milliseconds, "<>" is its negation, orderings see the milliseconds;
    // ".6" is six tenths of a second.
    {u"Born = '01.02.2020 10:20:30'", {}, {1, 4}},
    {u"Born <> '01.02.2020 10:20:30'", {}, {2, 3, 5, 6, 7, 8}},
    {u"Born > '01.02.2020 10:20:30'", {}, {1, 2}},
    {u"Born < '01.02.2020 10:20:30,6' AND Born >= '01.02.2020'", {}, {1, 4}},
    {u"Born IN ('04.03.2021', '31.12.2019')", {}, {2, 5}},
    {u"YEAR(Born) = 2019 AND DAY(Born) > 1", {}, {5, 7, 8}},
    {u"MONTH(Born) = 2 AND HOUR(Born) = 10 AND MINUTE(Born) = 20 AND SECOND(Born) = 30", {}, {1, 4}},
    {u"DATE(Born) = '01.02.2020'", {}, {1, 4}},
    {u"TIME(Born) > '10:00'", {}, {1, 4}},
    {u"Born - 1 = '30.12.2019'", {}, {5}},
    {u"Born - '01.01.2019' = 1", {}, {7}},
    // Text functions.
    {u"UPPER(Name) = 'ALPHA'", {}, {1}},
    {u"LOWER(WName) = 'ёлка'", {}, {1}},
    {u"SUBSTRING(Name, 2, 2) = 'bc'", {}, {4}},
    {u"SUBSTRING(Name, 2) = 'ta'", {}, {}},
    {u"SUBSTRING(Name, 3) = 'ta'", {}, {2}},
    {u"TRIM(WName) = 'ac'", {}, {5}},
    {u"TRIMLEFT(WName, 'x') = 'ax'", {}, {7}},
    {u"TRIMRIGHT(WName, 'x') = 'xa'", {}, {7}},
    {u"TRIM(WName, 'x') = 'a'", {}, {7}},
    {u"TRIM(WName, '-') = '' AND WName IS NOT NULL", {}, {6}},
    {u"TRIM(WName, 'xx') = 'xx'", {}, {8}},
    {u"Name + '!' = 'abc!'", {}, {4}},
    // Arithmetic and logic.
    {u"Amount * 2 + 1 > 20", {}, {1}},
    {u"Amount / 4 = 1", {}, {3}},
    {u"ID - 3 = 0 OR ID = 8", {}, {3, 8}},
    {u"Flag", {}, {1, 3, 5, 7}},
    {u"NOT Flag AND ID < 5", {}, {2, 4}},
    {u"NOT (ID > 2)", {}, {1, 2}},
};

TEST_F(DataSetExprParserKxTest, FilterPassesTheRecordsTheExpressionSelects) {
    for (const FilterCase& Case : FilterCases) {
        SCOPED_TRACE(Utf8(Case.Text));
        Table->SetFilterOptions(Case.Options);
        Filter->ParseExpression(Case.Text);
        EXPECT_EQ(Passing(), Case.Ids);
    }
}

// A filter that only bounds one field lets a view sorted by that field bisect; anything else
// (another field, "<>", OR, texts, functions) must not.
TEST_F(DataSetExprParserKxTest, RangeColumnIsTheOnlyFieldANumericFilterBounds) {
    const struct {
        const char16_t* Text;
        int Column;
    } Cases[] = {
        {u"Amount < 5", 4},
        {u"4 <= Amount AND Amount < 10,5", 4},
        {u"ID = 3", 0},
        {u"Amount <> 4", -1},
        {u"Amount > 1 AND ID < 5", -1},
        {u"Amount > 1 OR Amount < -1", -1},
        {u"Name = 'abc'", -1},
        {u"Amount * 2 > 1", -1},
        {u"Amount IS NULL", -1},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Utf8(Case.Text));
        Filter->ParseExpression(Case.Text);
        EXPECT_EQ(Filter->RangeColumn(), Case.Column);
    }
    Aggregate->ParseExpression(u"SUM(Amount)");
    EXPECT_EQ(Aggregate->RangeColumn(), -1);
}

TEST_F(DataSetExprParserKxTest, CaseOfInfixComparisonsFollowsTheOptionsAtEvaluation) {
    Filter->ParseExpression(u"UPPER(Name) = 'alpha'");
    EXPECT_EQ(Passing(), std::vector<int>{});
    Table->SetFilterOptions({foCaseInsensitive});
    EXPECT_EQ(Passing(), std::vector<int>{1});
}

TEST_F(DataSetExprParserKxTest, NothingCompiledPassesNothing) {
    EXPECT_FALSE(Filter->HasData());
    EXPECT_FALSE(Filter->IsCurRecordInFilter(Records[0]));
    Filter->ParseExpression(u"ID = 1");
    EXPECT_TRUE(Filter->HasData());
    Filter->ParseExpression(u"  ");
    EXPECT_FALSE(Filter->HasData());
    EXPECT_EQ(Passing(), std::vector<int>{});

    Variant Result;
    Aggregate->CalcAggregateValue(Records, Result);
    EXPECT_EQ(Result.VarType(), varBoolean);
    EXPECT_FALSE(Result.AsBoolean());
}

TEST_F(DataSetExprParserKxTest, RefusedTextKeepsThePreviousExpression) {
    Filter->ParseExpression(u"ID = 2");
    EXPECT_THROW(Filter->ParseExpression(u"ID = "), EDatabaseError);
    EXPECT_THROW(Filter->ParseExpression(u"SUM(ID) > 1"), EDatabaseError);
    EXPECT_TRUE(Filter->HasData());
    EXPECT_EQ(Passing(), std::vector<int>{2});
}

// A calculated field is not in the record; reading it at its field number (0 or -1) would read
// another column or fail. The filter reads it through the field object, which shows the row the
// table put in front of it (here the table's only row, ID 42, for every record).
TEST_F(DataSetExprParserKxTest, CalculatedFieldIsReadThroughItsFieldObject) {
    Filter->ParseExpression(u"Calc = 'C42' AND ID = 1");
    EXPECT_TRUE(Filter->ReadsFieldObjects());
    EXPECT_EQ(Passing(), std::vector<int>{1});
    Filter->ParseExpression(u"ID = 1");
    EXPECT_FALSE(Filter->ReadsFieldObjects());
    EXPECT_THROW(Aggregate->ParseExpression(u"MAX(Calc)"), EDatabaseError);
}

struct AggregateCase {
    const char16_t* Text;
    Variant Expected;
};

TEST_F(DataSetExprParserKxTest, AggregatesIgnoreNulls) {
    const AggregateCase Cases[] = {
        {u"SUM(Amount)", Variant(16.0)},
        {u"AVG(Amount)", Variant(16.0 / 6)}, // six non-Null values
        {u"MIN(Amount)", Variant(-2.0)},
        {u"MAX(Amount)", Variant(10.5)},
        {u"COUNT(Amount)", Variant(6)},
        {u"COUNT(Name)", Variant(7)},
        {u"COUNT(*)", Variant(8)},
        {u"SUM(ID)", Variant(36)},
        {u"MIN(Name)", Variant(u"a")}, // locale order: lower case before upper case
        {u"MAX(Name)", Variant(u"beta")},
        {u"MAX(Born)", At(EncodeDate(2021, 3, 4))},
        {u"MIN(Born)", At(EncodeDate(2019, 1, 1))},
        {u"SUM(Amount) / COUNT(*)", Variant(2.0)},
        {u"MAX(Amount) - MIN(Amount)", Variant(12.5)},
        {u"SUM(Amount * 2)", Variant(32.0)},
        {u"COUNT(*) > 5", Variant(true)},
    };
    for (const AggregateCase& Case : Cases) {
        SCOPED_TRACE(Utf8(Case.Text));
        const Variant Result = AggregateOf(Case.Text, Records);
        EXPECT_EQ(VarCompareValue(Result, Case.Expected), TVariantRelationship::vrEqual)
            << Utf8(VarToStr(Result)) << " vs " << Utf8(VarToStr(Case.Expected));
    }
}

TEST_F(DataSetExprParserKxTest, AggregatesOverOnlyNullsAndOverNoRows) {
    const std::vector<TMemoryRecordKx*> OnlyNulls{Records[1], Records[4]}; // both amounts Null
    const std::vector<TMemoryRecordKx*> NoRows;
    struct Case {
        const char16_t* Text;
        Variant OverNulls;
        Variant OverNothing;
    };
    const Case Cases[] = {
        {u"SUM(Amount)", Variant(0), Null()},   {u"AVG(Amount)", Null(), Null()},
        {u"MIN(Amount)", Null(), Null()},       {u"MAX(Amount)", Null(), Null()},
        {u"COUNT(Amount)", Variant(0), Null()}, {u"COUNT(*)", Variant(2), Variant(0)},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(Utf8(C.Text));
        const Variant OverNulls = AggregateOf(C.Text, OnlyNulls);
        const Variant OverNothing = AggregateOf(C.Text, NoRows);
        EXPECT_EQ(OverNulls.IsNull(), C.OverNulls.IsNull());
        EXPECT_EQ(OverNothing.IsNull(), C.OverNothing.IsNull());
        if (!C.OverNulls.IsNull()) {
            EXPECT_EQ(OverNulls.AsInteger(), C.OverNulls.AsInteger());
        }
        if (!C.OverNothing.IsNull()) {
            EXPECT_EQ(OverNothing.AsInteger(), C.OverNothing.AsInteger());
        }
    }
}

// A field whose value is itself an aggregate over two records, so reading it runs one evaluation
// inside another.
class TProbeField : public TStringField {
public:
    const TDataSetExprParserKx* Inner = nullptr;
    std::vector<TMemoryRecordKx*> Over;

    Variant AsVariant() const override {
        Variant Value;
        Inner->CalcAggregateValue(Over, Value);
        return Variant(u"C" + VarToStr(Value));
    }
};

// An evaluation inside another once shared the argument list and the aggregate row of the process,
// so the inner one emptied the outer one's function arguments. Each call now keeps its own.
TEST_F(DataSetExprParserKxTest, NestedEvaluationKeepsEachCallsState) {
    auto* Inner = New<TDataSetExprParserKx>(Table, dsptAggregateKx);
    Inner->ParseExpression(u"SUM(ID) + COUNT(*)");
    Table->Close();
    auto* Probe = New<TProbeField>(Table);
    Probe->SetFieldName(u"Probe");
    Probe->SetFieldKind(fkCalculated);
    Probe->SetDataSet(Table);
    Probe->Inner = Inner;
    Probe->Over = {Records[0], Records[1]};
    Table->Open();

    Filter->ParseExpression(u"SUBSTRING(Probe, 2, 1) = '5' AND Amount > 3");
    EXPECT_EQ(Passing(), (std::vector<int>{1, 3}));
    Inner->Free();
}

} // namespace
} // namespace kx
