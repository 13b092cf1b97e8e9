// Column footers of the data grid: their texts over the sum list's totals, their sum entries, the
// footer rows' settings, and the totals kept through a long random run of edits.
#include "dbgrid/DBGridKxFooters.h"

#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKxParams.h"
#include "dbgrid/DBGridKxParts.h"

#include "axisgrid/DBGridKxGrouping.h"
#include "axisgrid/DBSumListKx.h"
#include "memtable/MTDataStructKx.h"
#include "platform/db/FieldTypes.h"
#include "platform/rtl/FloatUtils.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/WinApi.h"
#include "tests/dbgrid/DBGridKxTestSupport.h"
#include "tests/platform/ArrayDataSet.h"
#include "tests/support/PropertySeeds.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace kx::test {
namespace {

void AddNumber(TCustomMemTableKx* Table, const String& Name, TNumericDataFieldTypesKx Type) {
    auto* Field = Table->MemTableData()->DataStruct()->CreateField<TMTNumericDataFieldKx>();
    Field->SetFieldName(Name);
    Field->SetNumericDataType(Type);
}

// A table of Id, N (integer), X (extended), S (single) and F (float) shown by a grid with one
// column per number field and an active sum list.
class DBGridKxFootersTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitPlatform();
        InitDBGridsKxUnit();
        Form = New<TForm>(nullptr);
        Form->SetBounds(20, 20, 400, 300);
        Table = MakeTable(u"Numbers");
        AddInteger(Table, u"Id");
        AddNumber(Table, u"N", fdtIntegerKx);
        AddNumber(Table, u"X", fdtExtendedKx);
        AddNumber(Table, u"S", fdtSingleKx);
        AddNumber(Table, u"F", fdtFloatKx);
        AddString(Table, u"Name", 20, true);
        Source = New<TDataSource>(nullptr);
        Source->SetDataSet(Table);
        Grid = New<TTestDBGridKx>(nullptr);
        Grid->SetParent(Form);
        Grid->SetBounds(0, 0, 300, 200);
        for (const char16_t* Name : {u"N", u"X", u"S", u"F", u"Name"}) {
            Grid->Columns()->Add()->SetFieldName(Name);
        }
        Form->Show();
    }
    void TearDown() override {
        Grid->Free();
        Source->Free();
        Table->Free();
        Form->Free();
    }
    // Opens the table with one row per value (each number field takes it), binds the grid and
    // switches the totals on.
    void Open(std::initializer_list<double> Values) {
        Table->Open();
        for (double V : Values) {
            AppendRow(V);
        }
        Table->First();
        Grid->SetDataSourceProp(Source);
        Grid->SumList()->SetActive(true);
    }
    void AppendRow(double V) {
        Table->Append();
        SetRow(V);
        Table->Post();
    }
    void SetRow(double V) {
        Table->FieldByName(u"Id")->SetAsInteger(NextId++);
        Table->FieldByName(u"N")->SetAsInteger(static_cast<int>(V));
        for (const char16_t* Name : {u"X", u"S", u"F"}) {
            Table->FieldByName(Name)->SetAsFloat(V);
        }
        Table->FieldByName(u"Name")->SetAsString(u"row " + IntToStr(static_cast<int>(V)));
    }
    TColumnKx* Col(const String& FieldName) { return Grid->GetFieldColumns(FieldName); }
    TColumnFooterKx* Footer(const String& FieldName) { return Col(FieldName)->Footer(); }
    String Text(const String& FieldName, int Row = 0) { return Grid->GetFooterValue(Row, Col(FieldName)); }
    int SumEntries() { return Grid->SumList()->SumCollection()->Count(); }

    // Adds G (a group key), C (currency) and L (Largeint) with their columns; call before Open.
    void AddGroupFields() {
        AddNumber(Table, u"C", fdtCurrencyKx);
        AddNumber(Table, u"L", fdtLargeintKx);
        AddInteger(Table, u"G");
        for (const char16_t* Name : {u"C", u"L", u"G"}) {
            Grid->Columns()->Add()->SetFieldName(Name);
        }
    }
    // Groups the grid by G under one footer that sums every number column but X.
    void GroupByG() {
        TDBGridKxDataGroupsKx* Groups = Grid->DataGrouping();
        static_cast<TDBGridKxDataGroupLevelKx*>(Groups->GroupLevels()->Add())->SetColumn(Col(u"G"));
        Groups->ColumnsLoaded();
        Groups->Footers()->Add();
        for (const char16_t* Name : GroupSummed) {
            GroupItem(Name)->SetValueType(gfvSumKx);
        }
        Groups->SetActive(true);
    }
    static constexpr const char16_t* GroupSummed[] = {u"N", u"S", u"F", u"C", u"L"};
    TGridDataGroupFooterColumnItemKx* GroupItem(const String& FieldName) {
        return Grid->DataGrouping()->Footers()->GetFooter(0)->ColumnItems()->GetItem(Col(FieldName)->Index());
    }
    TGroupDataTreeNodeKx* GroupRoot() { return Grid->DataGrouping()->GroupDataTree()->Root(); }
    // FieldName's Sum under Node's footer as the grid shows it.
    String GroupSumText(TGroupDataTreeNodeKx* Node, const String& FieldName) {
        return GroupItem(FieldName)->ConvertToDisplayText(
            Node->GetFooterItem(0)->GetFooterValues(Col(FieldName)->Index()));
    }

    TForm* Form = nullptr;
    TMemTableKx* Table = nullptr;
    TDataSource* Source = nullptr;
    TTestDBGridKx* Grid = nullptr;
    int NextId = 1;
};

// Sum / Count in whole ten-thousandths, a half to the even neighbour, as the sum list keeps its
// averages; 0 for no rows.
double CurrencyAverage(Int64 Sum, int Count) {
    if (Count == 0) {
        return 0;
    }
    const Int64 Num = Sum * 10000;
    Int64 Q = Num / Count;
    const Int64 R = Num % Count;
    const Int64 Twice = 2 * (R < 0 ? -R : R);
    const Int64 Away = Num < 0 ? -1 : 1;
    if (Twice > Count || (Twice == Count && Q % 2 != 0)) {
        Q += Away;
    }
    return static_cast<double>(Q) / 10000;
}

struct TTotalCase {
    const char* What;
    std::initializer_list<double> Values;
    const char16_t* Field;
    TFooterValueType Kind;
    const char16_t* Format;
    const char16_t* Expected;
};

// Integer sums show whole numbers, every floating type its fraction, and an average its fraction
// unless a format says otherwise. Counts are plain numbers. Expected texts are worked by hand, in the
// process's format settings (a decimal comma).
const TTotalCase TotalCases[] = {
    {"integer sum", {1, 2, 4}, u"N", fvtSum, u"", u"7"},
    {"integer sum in a format", {1, 2, 4}, u"N", fvtSum, u"0.00", u"7,00"},
    {"integer average keeps its fraction", {1, 2}, u"N", fvtAvg, u"", u"1,5"},
    {"integer average in a format", {1, 2}, u"N", fvtAvg, u"0.00", u"1,50"},
    {"whole integer average", {2, 4}, u"N", fvtAvg, u"", u"3"},
    {"negative integer sum", {-1, -2, -4}, u"N", fvtSum, u"", u"-7"},
    {"extended sum keeps its fraction", {1.25, 1.25}, u"X", fvtSum, u"", u"2,5"},
    {"single sum keeps its fraction", {1.25, 1.25}, u"S", fvtSum, u"", u"2,5"},
    {"float sum", {1.25, 1.25}, u"F", fvtSum, u"", u"2,5"},
    {"extended average", {1, 2}, u"X", fvtAvg, u"", u"1,5"},
    {"extended sum in a format", {1.25, 1.25}, u"X", fvtSum, u"0.000", u"2,500"},
    {"count", {1, 2, 4}, u"N", fvtCount, u"", u"3"},
    {"count in a format", {1, 2, 4}, u"N", fvtCount, u"0.0", u"3,0"},
    {"count of an empty table", {}, u"N", fvtCount, u"", u"0"},
    {"sum of an empty table", {}, u"N", fvtSum, u"", u"0"},
};

TEST_F(DBGridKxFootersTest, TotalTextsByFieldTypeAndFormat) {
    for (const TTotalCase& Case : TotalCases) {
        SCOPED_TRACE(Case.What);
        TearDown();
        NextId = 1;
        SetUp();
        Open(Case.Values);
        TColumnFooterKx* F = Footer(Case.Field);
        F->SetValueType(Case.Kind);
        F->SetDisplayFormat(Case.Format);
        EXPECT_EQ(Utf8(Text(Case.Field)), Utf8(Case.Expected));
    }
}

// Without a footer format the field's own display format applies.
TEST_F(DBGridKxFootersTest, TheFieldsDisplayFormatAppliesWithoutTheFooters) {
    Open({1, 2, 4});
    static_cast<TNumericField*>(Table->FieldByName(u"N"))->SetDisplayFormat(u"#,##0.0");
    Footer(u"N")->SetValueType(fvtSum);
    EXPECT_EQ(Utf8(Text(u"N")), "7,0");
    Footer(u"N")->SetDisplayFormat(u"0");
    EXPECT_EQ(Utf8(Text(u"N")), "7") << "the footer's format wins";
}

// A sum footer may total another field than its column's; a name that matches no field shows 0,
// and so does a grid without a dataset.
TEST_F(DBGridKxFootersTest, SumFooterOfAnotherFieldOrOfNone) {
    Open({1, 2, 4});
    TColumnFooterKx* F = Footer(u"Name");
    F->SetValueType(fvtSum);
    F->SetFieldName(u"n");
    EXPECT_EQ(Utf8(Text(u"Name")), "7") << "field names compare without regard to case";
    F->SetFieldName(u"Nothing");
    EXPECT_EQ(Utf8(Text(u"Name")), "0");
    Footer(u"N")->SetValueType(fvtSum);
    Grid->SetDataSourceProp(nullptr);
    EXPECT_EQ(Utf8(Text(u"N")), "0");
}

// A field-value footer whose name matches no field: painting and width optimisation ask for its
// text, which used to raise the field-not-found error; now the text is empty and the name is kept.
TEST_F(DBGridKxFootersTest, FieldValueFooterShowsTheCurrentRecordAndNothingForAnUnknownName) {
    Open({1, 2, 4});
    TColumnFooterKx* F = Footer(u"N");
    F->SetValueType(fvtFieldValue);
    F->SetFieldName(u"Unknown");
    EXPECT_EQ(F->FieldName(), u"Unknown");
    EXPECT_EQ(Utf8(Text(u"N")), "");

    F->SetFieldName(u"Name");
    Table->Next();
    EXPECT_EQ(Utf8(Text(u"N")), "row 2");
    F->SetFieldName(u"N");
    F->SetDisplayFormat(u"000");
    EXPECT_EQ(Utf8(Text(u"N")), "002");
    F->SetFieldName(u"");
    EXPECT_EQ(Utf8(Text(u"N")), "") << "no name, no value";
    Table->Close();
    F->SetFieldName(u"N");
    EXPECT_EQ(Utf8(Text(u"N")), "") << "a closed dataset";
}

TEST_F(DBGridKxFootersTest, StaticAndEmptyFooters) {
    Open({1});
    EXPECT_EQ(Utf8(Text(u"N")), "") << "fvtNon";
    Footer(u"N")->SetValueType(fvtStaticText);
    Footer(u"N")->SetValue(u"Total:");
    EXPECT_EQ(Utf8(Text(u"N")), "Total:");
}

// A footer owns one sum entry while it totals; leaving the totals frees it, coming back registers a
// new one, and a change of field re-targets it. Freeing the column frees its entries.
TEST_F(DBGridKxFootersTest, SumEntriesFollowTheValueTypeAndTheField) {
    Open({1, 2, 4});
    EXPECT_EQ(SumEntries(), 0);
    TColumnFooterKx* F = Footer(u"N");
    F->SetValueType(fvtSum);
    ASSERT_EQ(SumEntries(), 1);
    ASSERT_NE(F->DBSum(), nullptr);
    EXPECT_EQ(F->DBSum()->GroupOperation(), goSum);
    EXPECT_EQ(F->DBSum()->FieldName(), u"N");
    EXPECT_EQ(F->SumValue().AsDouble(), 7.0);

    F->SetValueType(fvtStaticText);
    EXPECT_EQ(SumEntries(), 0);
    EXPECT_EQ(F->DBSum(), nullptr);
    EXPECT_TRUE(F->SumValue().IsEmpty());

    F->SetValueType(fvtSum);
    EXPECT_EQ(SumEntries(), 1);
    EXPECT_EQ(Utf8(Text(u"N")), "7");

    F->SetValueType(fvtAvg);
    F->SetFieldName(u"X");
    ASSERT_EQ(SumEntries(), 1) << "re-targeted, not added";
    EXPECT_EQ(F->DBSum()->GroupOperation(), goAvg);
    EXPECT_EQ(F->DBSum()->FieldName(), u"X");
    F->SetValueType(fvtCount);
    EXPECT_EQ(F->DBSum()->GroupOperation(), goCount);
    EXPECT_EQ(F->DBSum()->FieldName(), u"");

    TColumnFooterKx* Item = Col(u"N")->Footers()->Add();
    Item->SetValueType(fvtSum);
    EXPECT_EQ(SumEntries(), 2);
    Col(u"N")->Free();
    EXPECT_EQ(SumEntries(), 0);
}

// Registering a total recalculates once; a field name written again, or a field bound again,
// changes no entry and recalculates nothing.
TEST_F(DBGridKxFootersTest, RegisteringATotalRecalculatesOnceAndRepeatingItNever) {
    Open({1, 2, 4});
    int Recalcs = 0;
    Grid->OnSumListRecalcAll = [&Recalcs](TObject*) { ++Recalcs; };
    Footer(u"N")->SetValueType(fvtSum);
    EXPECT_EQ(Recalcs, 1);
    Footer(u"N")->SetFieldName(u"");
    Col(u"N")->EnsureFootersSumValues();
    EXPECT_EQ(Recalcs, 1);
    Footer(u"N")->SetFieldName(u"X");
    EXPECT_EQ(Recalcs, 2) << "re-targeted";
}

// A column made before its grid has a dataset registers its footers' sums when it binds its field.
TEST_F(DBGridKxFootersTest, BindingTheFieldRegistersTheFootersSums) {
    Footer(u"N")->SetValueType(fvtSum);
    EXPECT_EQ(Footer(u"N")->DBSum()->FieldName(), u"N");
    auto* Late = static_cast<TColumnKx*>(Grid->Columns()->Add());
    Late->Footer()->SetValueType(fvtAvg);
    EXPECT_EQ(Late->Footer()->DBSum()->FieldName(), u"") << "no field yet";
    Late->SetFieldName(u"F");
    Open({1, 2});
    ASSERT_NE(Late->Field(), nullptr);
    EXPECT_EQ(Late->Footer()->DBSum()->FieldName(), u"F");
    EXPECT_EQ(Utf8(Grid->GetFooterValue(0, Late)), "1,5");
}

// Footer row R shows item R of Footers while there is one, else the single Footer.
TEST_F(DBGridKxFootersTest, UsedFooterFallsBackToTheSingleFooter) {
    Open({1, 2, 4});
    TColumnKx* C = Col(u"N");
    C->Footer()->SetValueType(fvtStaticText);
    C->Footer()->SetValue(u"single");
    TColumnFooterKx* First = C->Footers()->Add();
    First->SetValueType(fvtSum);
    TColumnFooterKx* Second = C->Footers()->Add();
    Second->SetValueType(fvtCount);
    EXPECT_EQ(C->UsedFooter(0), First);
    EXPECT_EQ(C->UsedFooter(1), Second);
    EXPECT_EQ(C->UsedFooter(2), C->Footer());
    EXPECT_EQ(C->UsedFooter(-1), C->Footer());
    const char* Expected[] = {"7", "3", "single", "single"};
    for (int Row = 0; Row < 4; ++Row) {
        SCOPED_TRACE(Row);
        EXPECT_EQ(Utf8(Text(u"N", Row)), Expected[Row]);
    }
}

// The column footer rows come first in the footer area: the grid's first footer row is area row 0,
// whose text is that of item 0 of Footers, and so on down.
TEST_F(DBGridKxFootersTest, FooterRowsShowTheColumnFootersInOrder) {
    Grid->SetFooterRowCount(2);
    Open({1, 2, 4});
    Grid->SetFixedColCount(1);
    Grid->SetRolColCount(Grid->Columns()->Count());
    TColumnKx* C = Col(u"N");
    C->Footers()->Add()->SetValueType(fvtSum);
    C->Footers()->Add()->SetValueType(fvtCount);
    ASSERT_EQ(Grid->ContraRowCount(), 2);
    const char* Expected[] = {"7", "3"};
    for (int I = 0; I < 2; ++I) {
        SCOPED_TRACE(I);
        int AreaCol = -1;
        int AreaRow = -1;
        const TCellAreaTypeKx Area = Grid->GetCellAreaType(C->Index() + 1, Grid->RowCount() + I, AreaCol, AreaRow);
        ASSERT_EQ(Area.VertType, vctFooterKx);
        EXPECT_EQ(AreaRow, I);
        EXPECT_EQ(Grid->Columns()->GetColumn(AreaCol), C);
        EXPECT_EQ(Utf8(Grid->GetFooterValue(AreaRow, C)), Expected[I]);
    }
}

// Two rows of 5 * 10^14 in a currency column with a Sum footer showed -844674407370955 (the
// running total wrapped in 64 bits) and a third row -344674407370955. A total past Currency's range
// shows as the float it is; once values leave, the exact total is back.
TEST_F(DBGridKxFootersTest, ACurrencySumPastItsRangeShowsNoWrappedTotal) {
    AddNumber(Table, u"C", fdtCurrencyKx);
    Open({1, 2});
    TColumnFooterKx* F = Footer(u"Name");
    F->SetValueType(fvtSum);
    F->SetFieldName(u"C");
    auto SetC = [this](int Id, Int64 Whole) {
        ASSERT_TRUE(Table->Locate(u"Id", Variant(Id), {}));
        Table->Edit();
        Table->FieldByName(u"C")->SetValue(Variant(Currency::FromScaled(Whole * 10000)));
        Table->Post();
    };
    SetC(1, 500'000'000'000'000);
    SetC(2, 500'000'000'000'000);
    EXPECT_EQ(Utf8(Text(u"Name")), Utf8(FloatToStrF(1e15, TFloatFormat::ffGeneral, 15, 0)));
    AppendRow(3);
    SetC(3, 500'000'000'000'000);
    EXPECT_EQ(Utf8(Text(u"Name")), Utf8(FloatToStrF(1.5e15, TFloatFormat::ffGeneral, 15, 0)));
    EXPECT_EQ(F->SumValue().AsDouble(), 1.5e15);
    SetC(1, 1);
    EXPECT_EQ(Text(u"Name").find(u'-'), String::npos);
    ASSERT_TRUE(Table->Locate(u"Id", Variant(2), {}));
    Table->Delete();
    EXPECT_EQ(Utf8(Text(u"Name")), "500000000000001");
    Table->SetSortOrder(u"C DESC");
    EXPECT_EQ(Utf8(Text(u"Name")), "500000000000001") << "the recount after the sort agrees";
}

// Posting 1e16 into a float column with a Sum footer stored the record but raised "Overflow while
// converting variant" from Post: the program's AfterPost did not run and the footer left the value
// out. A sort, grouping and switching the totals on raised the same way.
TEST_F(DBGridKxFootersTest, AFloatPastCurrencysRangePostsSortsAndGroups) {
    int AfterPosts = 0;
    Table->AfterPost = [&AfterPosts](TDataSet*) { ++AfterPosts; };
    Open({1, 2});
    Footer(u"F")->SetValueType(fvtSum);
    const String Huge = FloatToStrF(1e16 + 3, TFloatFormat::ffGeneral, 15, 0);
    AfterPosts = 0;
    Table->Append();
    SetRow(3);
    Table->FieldByName(u"F")->SetAsFloat(1e16);
    EXPECT_NO_THROW(Table->Post());
    EXPECT_EQ(Table->State(), dsBrowse);
    EXPECT_EQ(AfterPosts, 1);
    EXPECT_EQ(Utf8(Text(u"F")), Utf8(Huge));

    EXPECT_NO_THROW(Table->SetSortOrder(u"F DESC"));
    Table->First();
    EXPECT_EQ(Table->FieldByName(u"F")->AsFloat(), 1e16) << "the sort applied";
    EXPECT_EQ(Utf8(Text(u"F")), Utf8(Huge));

    auto* Level = static_cast<TDBGridKxDataGroupLevelKx*>(Grid->DataGrouping()->GroupLevels()->Add());
    Level->SetColumn(Col(u"Name"));
    EXPECT_NO_THROW(Grid->DataGrouping()->SetActive(true));
    EXPECT_TRUE(Grid->DataGrouping()->Active());
    EXPECT_EQ(Utf8(Text(u"F")), Utf8(Huge));
    EXPECT_NO_THROW(Grid->DataGrouping()->SetActive(false));

    Grid->SumList()->SetActive(false);
    EXPECT_NO_THROW(Grid->SumList()->SetActive(true));
    EXPECT_EQ(Utf8(Text(u"F")), Utf8(Huge));
    Table->First();
    Table->Delete();
    EXPECT_EQ(Utf8(Text(u"F")), "3") << "the value left, the exact total is back";
}

// A group's Sum footer was a running float total: after a huge value entered a group and left, the
// rows 12.3456 and 0 summed to 0 (float) and 12,375 (currency), and a currency total near 9 * 10^14
// lost its fraction; two Largeint rows of 5 * 10^18 wrapped to -8446744073709551616. The group's
// and the whole table's Sum are their rows' exact total; past Currency's range a float total is
// the float it is, a whole one past 64 bits too, and a value of 10^24 or more leaves it unknown.
TEST_F(DBGridKxFootersTest, AGroupSumIsItsRowsTotalAsAHugeValueEntersAndLeaves) {
    struct TStep {
        double Second; // the second row's new value
        const char16_t* Expected;
    };
    struct TCase {
        const char* What;
        const char16_t* Field;
        double First;
        std::vector<TStep> Steps;
        bool SameAsGridFooter; // the grid's own footer shows the same text
    };
    const String TenPow19 = FloatToStrF(1e19, TFloatFormat::ffGeneral, 15, 0);
    const String NearMax = FloatToStrF(922337203685489.3456, TFloatFormat::ffGeneral, 15, 0);
    const TCase Cases[] = {
        {"float", u"F", 12.3456, {{1e24, u""}, {0, u"12,3456"}}, true},
        {"currency", u"C", 12.3456, {{922337203685477, NearMax.c_str()}, {0, u"12,3456"}}, true},
        {"currency near 9 * 10^14", u"C", 1.0001, {{9e14, u"900000000000001"}, {0, u"1,0001"}}, true},
        {"largeint", u"L", 5e18, {{5e18, TenPow19.c_str()}, {0, u"5000000000000000000"}, {-5e18, u"0"}}, false},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        TearDown();
        NextId = 1;
        SetUp();
        AddGroupFields();
        Open({1, 2});
        auto Set = [this, &Case](int Id, double V) {
            ASSERT_TRUE(Table->Locate(u"Id", Variant(Id), {}));
            Table->Edit();
            Table->FieldByName(u"G")->SetAsInteger(1);
            if (Table->FieldByName(Case.Field)->DataType() == ftLargeint) {
                Table->FieldByName(Case.Field)->SetValue(Variant(static_cast<Int64>(V)));
            } else {
                Table->FieldByName(Case.Field)->SetAsFloat(V);
            }
            Table->Post();
        };
        Set(1, Case.First);
        Set(2, 0);
        GroupByG();
        Footer(Case.Field)->SetValueType(fvtSum);
        ASSERT_EQ(GroupRoot()->Count(), 1);
        TGroupDataTreeNodeKx* Group = GroupRoot()->Items(0);
        for (const TStep& Step : Case.Steps) {
            Set(2, Step.Second);
            SCOPED_TRACE(Step.Second);
            EXPECT_EQ(Utf8(GroupSumText(Group, Case.Field)), Utf8(Step.Expected));
            EXPECT_EQ(Utf8(GroupSumText(GroupRoot(), Case.Field)), Utf8(Step.Expected));
            if (Case.SameAsGridFooter) {
                EXPECT_EQ(Utf8(GroupSumText(Group, Case.Field)), Utf8(Text(Case.Field)));
            }
        }
    }
}

// A change of the totals repaints the footer rows and nothing above them.
TEST_F(DBGridKxFootersTest, AChangeOfTheTotalsRepaintsOnlyTheFooterRows) {
    Grid->SetFooterRowCount(2);
    Open({1, 2, 4});
    Grid->SetFixedColCount(1);
    Grid->SetRolColCount(Grid->Columns()->Count());
    Application()->ProcessMessages();
    TRect Dirty;
    ASSERT_FALSE(GetUpdateRect(Grid->Handle(), &Dirty, false));
    Grid->SumList()->NotifySumListChanged();
    ASSERT_TRUE(GetUpdateRect(Grid->Handle(), &Dirty, false));
    const TRect LastData = Grid->CellRect(1, Grid->RowCount() - 1);
    const TRect FirstFooter = Grid->CellRect(1, Grid->RowCount());
    const TRect LastFooter = Grid->CellRect(1, Grid->RowCount() + 1);
    EXPECT_GE(Dirty.Top, LastData.Bottom);
    EXPECT_LE(Dirty.Top, FirstFooter.Top);
    EXPECT_GE(Dirty.Bottom, LastFooter.Bottom);
}

TEST_F(DBGridKxFootersTest, NegativeFooterRowCountIsIgnored) {
    Grid->SetFooterRowCount(2);
    Grid->SetFooterRowCount(-1);
    EXPECT_EQ(Grid->FooterRowCount(), 2);
    Grid->SetFooterRowCount(0);
    EXPECT_EQ(Grid->FooterRowCount(), 0);
}

// Unset look values follow the grid: the footer colour its Color, the horizontal lines dgRowLines,
// until written; a footer's colour follows the footer look, its font the footer font, its tool tips
// the column defaults.
TEST_F(DBGridKxFootersTest, FooterLookFollowsTheGridUntilSet) {
    TDBGridFooterParamsKx* P = Grid->FooterParams();
    Grid->SetColor(clYellow);
    EXPECT_EQ(P->GetColor(), clYellow);
    EXPECT_EQ(Footer(u"N")->Color(), clYellow);
    P->SetColor(clRed);
    EXPECT_EQ(P->GetColor(), clRed);
    EXPECT_EQ(Footer(u"N")->Color(), clRed);
    Footer(u"N")->SetColor(clBlue);
    EXPECT_EQ(Footer(u"N")->Color(), clBlue);
    EXPECT_TRUE(Footer(u"N")->IsColorStored());

    EXPECT_TRUE(P->HorzLines());
    Grid->SetOptions(Grid->Options() - TDBGridOptions{dgRowLines});
    EXPECT_FALSE(P->HorzLines());
    P->SetHorzLines(true);
    Grid->SetOptions(Grid->Options() - TDBGridOptions{dgRowLines});
    EXPECT_TRUE(P->HorzLines()) << "stored";
    P->SetHorzLinesStored(false);
    EXPECT_FALSE(P->HorzLines()) << "follows dgRowLines again";

    Grid->FooterFont()->SetSize(15);
    EXPECT_EQ(Footer(u"N")->Font()->Size(), 15);
    EXPECT_FALSE(Footer(u"N")->IsFontStored());
    Footer(u"N")->Font()->SetSize(9);
    EXPECT_TRUE(Footer(u"N")->IsFontStored());
    Grid->FooterFont()->SetSize(11);
    EXPECT_EQ(Footer(u"N")->Font()->Size(), 9);
    Footer(u"N")->RestoreDefaults();
    EXPECT_EQ(Footer(u"N")->Font()->Size(), 11);
    EXPECT_EQ(Footer(u"N")->Color(), clRed);

    Grid->ColumnDefValues()->Footer()->SetToolTips(true);
    EXPECT_TRUE(Footer(u"N")->ToolTips());
    EXPECT_FALSE(Footer(u"N")->IsToolTipsStored());
    Footer(u"N")->SetToolTips(false);
    Footer(u"X")->SetToolTips(true);
    EXPECT_FALSE(Footer(u"N")->ToolTips()) << "its own value";
    EXPECT_FALSE(Footer(u"N")->IsToolTipsStored()) << "only a True of its own is stored";
    EXPECT_TRUE(Footer(u"X")->IsToolTipsStored());
}

// Scaling the form scales the fonts footers hold themselves; the others keep following the footer
// font.
TEST_F(DBGridKxFootersTest, ScalingScalesTheFootersOwnFonts) {
    TColumnKx* C = Col(u"N");
    C->Footer()->Font()->SetSize(10);
    TColumnFooterKx* Own = C->Footers()->Add();
    Own->Font()->SetSize(6);
    TColumnFooterKx* Following = C->Footers()->Add();
    const int FooterFontSize = Grid->FooterFont()->Size();
    Form->ScaleBy(120, 96);
    EXPECT_EQ(C->Footer()->Font()->Size(), 13) << "12.5, a half away from zero";
    EXPECT_EQ(Own->Font()->Size(), 8) << "7.5";
    EXPECT_EQ(Following->Font()->Size(), Grid->FooterFont()->Size());
    EXPECT_FALSE(Following->IsFontStored());
    EXPECT_EQ(Grid->FooterFont()->Size(), FooterFontSize) << "the footer font follows the grid's";
}

// Assigning a footer copies the look only where the source holds it.
TEST_F(DBGridKxFootersTest, AssignCopiesTheAssignedLookAndTheValues) {
    Open({1, 2});
    TColumnFooterKx* Src = Footer(u"N");
    Src->SetValueType(fvtAvg);
    Src->SetDisplayFormat(u"0.0");
    Src->SetAlignment(taCenter);
    TColumnFooterKx* Dest = Footer(u"X");
    Dest->SetColor(clLime);
    Dest->Assign(Src);
    EXPECT_EQ(Dest->ValueType(), fvtAvg);
    EXPECT_EQ(Dest->DisplayFormat(), u"0.0");
    EXPECT_EQ(Dest->Alignment(), taCenter);
    EXPECT_EQ(Dest->Color(), clLime) << "the source's colour is not assigned";
    EXPECT_EQ(Utf8(Text(u"X")), "1,5");
}

// A column's footers stream with the grid: the single footer and the items of Footers, each with
// what was written to it; the look a footer follows is not written, so the copy follows its own grid.
TEST_F(DBGridKxFootersTest, FootersStreamOutAndBack) {
    TColumnKx* C = Col(u"N");
    C->Footer()->SetValueType(fvtSum);
    C->Footer()->SetDisplayFormat(u"0.0");
    C->Footer()->SetAlignment(taRightJustify);
    TColumnFooterKx* Item = C->Footers()->Add();
    Item->SetValueType(fvtStaticText);
    Item->SetValue(u"Итого");
    Item->SetWordWrap(true);
    Item->Font()->SetSize(13);
    C->Footers()->Add()->SetValueType(fvtCount);

    TOwnedPtr<TMemoryStream> Stream(New<TMemoryStream>());
    WriteComponentToStream(*Stream, Grid);
    auto* Copy = New<TTestDBGridKx>(nullptr);
    const TScopeExit FreeCopy([Copy] { Copy->Free(); });
    Copy->SetParent(Form);
    Stream->SetPosition(0);
    ReadComponentFromStream(*Stream, Copy);

    TColumnKx* CopyN = Copy->Columns()->GetColumn(0);
    EXPECT_EQ(CopyN->Footer()->ValueType(), fvtSum);
    EXPECT_EQ(CopyN->Footer()->DisplayFormat(), u"0.0");
    EXPECT_EQ(CopyN->Footer()->Alignment(), taRightJustify);
    ASSERT_EQ(CopyN->Footers()->Count(), 2);
    EXPECT_EQ(CopyN->Footers()->GetFooter(0)->Value(), u"Итого");
    EXPECT_TRUE(CopyN->Footers()->GetFooter(0)->WordWrap());
    EXPECT_EQ(CopyN->Footers()->GetFooter(0)->Font()->Size(), 13);
    EXPECT_EQ(CopyN->Footers()->GetFooter(1)->ValueType(), fvtCount);
    EXPECT_EQ(CopyN->Footers()->GetFooter(1)->Column(), CopyN);
    EXPECT_FALSE(CopyN->Footer()->IsColorStored());
    Copy->SetColor(clAqua);
    EXPECT_EQ(CopyN->Footer()->Color(), clAqua);
    EXPECT_EQ(Copy->SumList()->SumCollection()->Count(), 2) << "the sum and the count";
}

// The footer cell's text goes through OnGetFooterParams, which sees the footer's alignment (the
// field's by default) and may change text and background; the brush then takes the background.
TEST_F(DBGridKxFootersTest, DefaultFooterCellTextGoesThroughTheFooterParamsEvent) {
    Open({1, 2, 4});
    Footer(u"N")->SetValueType(fvtSum);
    TAlignment Seen = taCenter;
    String SeenText;
    Grid->OnGetFooterParams = [&](TObject*, int DataCol, int Row, TColumnKx* Column, TFont*, TColor& Background,
                                  TAlignment& Alignment, TGridDrawState, String& Text) {
        EXPECT_EQ(DataCol, 0);
        EXPECT_EQ(Row, 0);
        EXPECT_EQ(Column, Col(u"N"));
        Seen = Alignment;
        SeenText = Text;
        Text += u" !";
        Background = clLime;
    };
    TCanvas* C = Grid->Canvas();
    C->StartRecording();
    Grid->DefaultDrawFooterCell(TRect{0, 0, 80, 20}, 0, 0, Col(u"N"), TGridDrawState());
    bool TextDrawn = false;
    for (const TCanvasCall& Call : C->StopRecording()) {
        TextDrawn = TextDrawn || Call.Text == u"7 !";
    }
    EXPECT_TRUE(TextDrawn);
    EXPECT_EQ(Utf8(SeenText), "7");
    EXPECT_EQ(Seen, taRightJustify) << "an integer field's alignment";
    EXPECT_EQ(C->Brush()->Color(), clLime);
}

// The sum list's recalculation events reach the grid's, with the sum list as sender; the grid's
// OnSumListGetFieldData is the sum list's event.
TEST_F(DBGridKxFootersTest, SumListEventsReachTheGrid) {
    std::vector<TObject*> Senders;
    Grid->OnSumListRecalcAll = [&](TObject* Sender) { Senders.push_back(Sender); };
    Grid->OnSumListAfterRecalcAll = [&](TObject* Sender) { Senders.push_back(Sender); };
    EXPECT_FALSE(static_cast<bool>(Grid->OnSumListGetFieldData()));
    Grid->SetOnSumListGetFieldData([](TField*, Variant&, bool&) {});
    EXPECT_TRUE(static_cast<bool>(Grid->SumList()->OnGetFieldData)) << "stored in the sum list";
    EXPECT_TRUE(static_cast<bool>(Grid->OnSumListGetFieldData()));
    Footer(u"N")->SetValueType(fvtSum);
    Grid->SetDataSourceProp(Source);
    Table->Open();
    AppendRow(1);
    Grid->SumList()->SetActive(true);
    ASSERT_EQ(Senders.size(), 2u);
    EXPECT_EQ(Senders[0], Grid->SumList());
    EXPECT_EQ(Senders[1], Grid->SumList());
    Grid->SumList()->RecalcAll();
    EXPECT_EQ(Senders.size(), 4u);
}

// Posts, deletes and cancelled inserts reach the footers, and each change repaints the footer rows.
TEST_F(DBGridKxFootersTest, FootersFollowPostsDeletesAndACancelledInsert) {
    Open({1, 2, 4});
    Footer(u"N")->SetValueType(fvtSum);
    Footer(u"X")->SetValueType(fvtAvg);
    Footer(u"F")->SetValueType(fvtCount);
    auto Texts = [&] { return Utf8(Text(u"N")) + " " + Utf8(Text(u"X")) + " " + Utf8(Text(u"F")); };
    EXPECT_EQ(Texts(), "7 2,3333 3") << "a currency average has four decimals";

    AppendRow(9);
    EXPECT_EQ(Texts(), "16 4 4");
    Table->First();
    Table->Edit();
    Table->FieldByName(u"N")->SetAsInteger(5);
    Table->Post();
    EXPECT_EQ(Texts(), "20 4 4") << "the X of the first row stays 1";
    Table->Delete();
    EXPECT_EQ(Texts(), "15 5 3");
    Table->Insert();
    SetRow(100);
    Table->Cancel();
    EXPECT_EQ(Texts(), "15 5 3");
    Table->Edit();
    SetRow(100);
    Table->Cancel();
    EXPECT_EQ(Texts(), "15 5 3");
}

// Over a dataset that is no in-memory table the sum list walks the records; the footers follow
// its posts, deletes and a cancelled insert just the same.
TEST(DBGridKxPlainFootersTest, FootersOverARecordBufferDatasetFollowItsEdits) {
    InitPlatform();
    InitDBGridsKxUnit();
    TOwnedPtr<TArrayDataSet> Data(New<TArrayDataSet>(nullptr));
    Data->FieldDefs().Add(u"Amount", ftInteger);
    for (int V : {1, 2, 4}) {
        Data->AddRow({Variant(V)});
    }
    TOwnedPtr<TDataSource> Source(New<TDataSource>(nullptr));
    Source->SetDataSet(Data.get());
    TOwnedPtr<TTestDBGridKx> Grid(New<TTestDBGridKx>(nullptr));
    auto* Amount = static_cast<TColumnKx*>(Grid->Columns()->Add());
    Amount->SetFieldName(u"Amount");
    Amount->Footer()->SetValueType(fvtSum);
    Amount->Footers()->Add()->SetValueType(fvtAvg);
    Data->Open();
    Grid->SetDataSourceProp(Source.get());
    Grid->SumList()->SetActive(true);
    auto Texts = [&] { return Utf8(Grid->GetFooterValue(1, Amount) + u" " + Grid->GetFooterValue(0, Amount)); };
    EXPECT_EQ(Texts(), "7 2,3333");

    Data->Append();
    Data->FieldByName(u"Amount")->SetAsInteger(9);
    Data->Post();
    EXPECT_EQ(Texts(), "16 4");
    Data->First();
    Data->Delete();
    EXPECT_EQ(Texts(), "15 5");
    Data->Insert();
    Data->FieldByName(u"Amount")->SetAsInteger(100);
    Data->Cancel();
    EXPECT_EQ(Texts(), "15 5");
    Grid->SetDataSourceProp(nullptr);
}

// Sum's exact total over the values of a group's rows: whole numbers unscaled, others scaled as
// Currency; Unknown once a value of 10^24 or more took part.
struct TGroupRecount {
    __int128 Sum = 0;
    int Count = 0;
    bool Unknown = false;
    void Add(const TField* Field) {
        if (Field->IsNull()) {
            return;
        }
        ++Count;
        if (Field->DataType() == ftInteger || Field->DataType() == ftLargeint) {
            Sum += Field->AsLargeInt();
            return;
        }
        // Floats here are whole, or small with at most four decimals.
        const double V = Field->AsFloat();
        Unknown = Unknown || std::fabs(V) >= 1e24;
        if (!Unknown) {
            Sum +=
                std::fabs(V) < 1e9 ? std::llround(V * 10000) : static_cast<__int128>(static_cast<long long>(V)) * 10000;
        }
    }
    // The value a Sum footer shows for it.
    Variant Value(const TField* Field) const {
        if (Count == 0 || Unknown) {
            return Null();
        }
        if (Field->DataType() == ftInteger || Field->DataType() == ftLargeint) {
            return Sum >= INT64_MIN && Sum <= INT64_MAX ? Variant(static_cast<Int64>(Sum))
                                                        : Variant(static_cast<double>(static_cast<long double>(Sum)));
        }
        return Variant(static_cast<double>(static_cast<long double>(Sum) / 10000));
    }
};

// The totals are kept record by record; after every step of a long random run each footer must read
// what a recount of the rows in view gives, starting plain, sorted or filtered, with the sort and
// the filter changed on the way. With huge floats a single column's Sum footer passes Currency's
// range and comes back (a value of 10^30 makes it unknown, an empty footer, while it is in view).
// Grouped, each group's Sum footers and the whole table's are recounted too, also with each step
// made while the table's controls are held.
TEST_F(DBGridKxFootersTest, FooterTextsEqualARecountAfterEveryStepOfARandomRun) {
    struct TCase {
        const char* Name;
        const char16_t* SortOrder;
        const char16_t* Filter;
        bool Huge = false;
        bool Grouped = false;
        bool Held = false;
    };
    const TCase Cases[] = {
        {"plain", u"", u""},
        {"sorted", u"N DESC", u""},
        {"filtered", u"", u"N > 3"},
        {"sorted and filtered", u"N", u"N < 20"},
        {"huge floats", u"", u"", true},
        {"huge floats sorted and filtered", u"S DESC", u"N > 3", true},
        {"grouped", u"", u"", false, true},
        {"grouped, huge values, sorted and filtered", u"S DESC", u"N > 3", true, true},
        {"grouped, huge values, held edits", u"N", u"", true, true, true},
    };
    const float HugeFloats[] = {1e16f, -1e16f, 5e14f, 3e15f, 1e30f};
    const double HugeCurrencies[] = {922337203685477, -922337203685477, 5e14, 9e14};
    const Int64 HugeWholes[] = {5'000'000'000'000'000'000, -5'000'000'000'000'000'000, 4'000'000'000'000'000'000};
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TearDown();
        NextId = 1;
        SetUp();
        if (Case.Grouped) {
            AddGroupFields();
        }
        Open({1, 5, 10, 3, 7, 12, 4, 8, 2, 6});
        if (Case.Grouped) {
            GroupByG();
        }
        Footer(u"N")->SetValueType(fvtSum);
        Footer(u"X")->SetValueType(fvtAvg);
        Footer(u"X")->SetDisplayFormat(u"0.0000");
        Footer(u"F")->SetValueType(fvtCount);
        TColumnFooterKx* AvgN = Col(u"N")->Footers()->Add();
        AvgN->SetValueType(fvtAvg);
        Col(u"N")->Footers()->Add()->SetValueType(fvtCount);
        if (Case.Huge) {
            Footer(u"S")->SetValueType(fvtSum);
        }
        Table->SetSortOrder(Case.SortOrder);
        Table->SetFilter(Case.Filter);
        Table->SetFiltered(*Case.Filter != 0);
        Table->First();

        auto Recount = [&] {
            const TBookmark Mark = Table->GetBookmark();
            Table->DisableControls();
            Int64 Sum = 0;
            double XSum = 0;
            int Count = 0;
            __int128 SSum = 0;
            bool SUnknown = false;
            for (Table->First(); !Table->Eof(); Table->Next()) {
                Sum += Table->FieldByName(u"N")->AsInteger();
                XSum += Table->FieldByName(u"X")->AsFloat();
                ++Count;
                // The single column holds whole numbers only.
                const double S = Table->FieldByName(u"S")->AsFloat();
                SUnknown = SUnknown || std::fabs(S) >= 1e24;
                SSum += SUnknown ? 0 : static_cast<__int128>(static_cast<long long>(S)) * 10000;
            }
            if (!Mark.empty()) {
                Table->GotoBookmark(Mark);
            }
            Table->EnableControls();
            const String Avg = FormatFloat(u"0.####", CurrencyAverage(Sum, Count));
            const String XAvg = FormatFloat(u"0.0000", CurrencyAverage(static_cast<Int64>(XSum), Count));
            // The single column's Sum footer: nothing while unknown, the float past Currency's range.
            String STotal;
            if (Case.Huge && !SUnknown) {
                const bool Fits = SSum >= INT64_MIN && SSum <= INT64_MAX;
                const int Precision = static_cast<TFloatField*>(Table->FieldByName(u"S"))->Precision();
                const double Total = static_cast<double>(static_cast<long double>(SSum) / 10000);
                STotal = FloatToStrF(Total, TFloatFormat::ffGeneral, Fits ? Precision : 15, 0);
            }
            if (Case.Huge) {
                STotal = u" " + STotal;
            }
            return Utf8(IntToStr(Sum) + u" " + XAvg + u" " + IntToStr(Count) + u" " + Avg + u" " + IntToStr(Count) +
                        STotal);
        };
        auto Footers = [&] {
            return Utf8(Text(u"N", 2) + u" " + Text(u"X") + u" " + Text(u"F") + u" " + Text(u"N", 0) + u" " +
                        Text(u"N", 1) + (Case.Huge ? u" " + Text(u"S") : String()));
        };
        std::mt19937 Random(PropertySeed(62));
        auto Pick = [&Random](int Count) { return std::uniform_int_distribution<int>(0, Count - 1)(Random); };
        auto GoToRandomRow = [&] {
            if (Table->RecordCount() == 0) {
                return false;
            }
            Table->SetRecNo(Pick(Table->RecordCount()) + 1);
            return true;
        };
        auto SetRandomRow = [&] {
            SetRow(Pick(30) - 5);
            if (Case.Huge && Pick(4) == 0) {
                Table->FieldByName(u"S")->SetAsFloat(HugeFloats[Pick(5)]);
            }
            if (!Case.Grouped) {
                return;
            }
            TField* G = Table->FieldByName(u"G");
            if (const int Key = Pick(4); Key < 3) {
                G->SetAsInteger(Key);
            } else {
                G->Clear();
            }
            const bool Huge = Case.Huge && Pick(3) == 0;
            Table->FieldByName(u"C")->SetAsFloat(Huge ? HugeCurrencies[Pick(4)] : (Pick(200001) - 100000) / 10000.0);
            Table->FieldByName(u"L")->SetValue(Variant(Huge ? HugeWholes[Pick(3)] : Int64{Pick(1000)}));
            if (Huge && Pick(4) == 0) {
                Table->FieldByName(u"F")->SetAsFloat(1e24);
            }
        };
        // Each group's Sums and the whole table's, by group key (-1 for Null, -2 for the table).
        auto GroupRecount = [&] {
            const TBookmark Mark = Table->GetBookmark();
            Table->DisableControls();
            std::map<int, std::vector<TGroupRecount>> Groups{{-2, std::vector<TGroupRecount>(std::size(GroupSummed))}};
            for (Table->First(); !Table->Eof(); Table->Next()) {
                const TField* G = Table->FieldByName(u"G");
                for (const int Key : {G->IsNull() ? -1 : G->AsInteger(), -2}) {
                    std::vector<TGroupRecount>& Sums = Groups[Key];
                    Sums.resize(std::size(GroupSummed));
                    for (size_t I = 0; I < Sums.size(); ++I) {
                        Sums[I].Add(Table->FieldByName(GroupSummed[I]));
                    }
                }
            }
            if (!Mark.empty()) {
                Table->GotoBookmark(Mark);
            }
            Table->EnableControls();
            std::string Text;
            for (const auto& [Key, Sums] : Groups) {
                Text += std::to_string(Key) + ":";
                for (size_t I = 0; I < Sums.size(); ++I) {
                    const TField* Field = Table->FieldByName(GroupSummed[I]);
                    Text += " " + Utf8(GroupItem(GroupSummed[I])->ConvertToDisplayText(Sums[I].Value(Field)));
                }
                Text += "; ";
            }
            return Text;
        };
        auto GroupFooters = [&] {
            std::map<int, TGroupDataTreeNodeKx*> Nodes{{-2, GroupRoot()}};
            for (int I = 0; I < GroupRoot()->Count(); ++I) {
                const Variant Key = GroupRoot()->Items(I)->KeyValue();
                Nodes[Key.IsNull() ? -1 : Key.AsInteger()] = GroupRoot()->Items(I);
            }
            std::string Text;
            for (const auto& [Key, Node] : Nodes) {
                Text += std::to_string(Key) + ":";
                for (const char16_t* Name : GroupSummed) {
                    Text += " " + Utf8(GroupSumText(Node, Name));
                }
                Text += "; ";
            }
            return Text;
        };
        auto Check = [&](int Step, const std::string& What) {
            EXPECT_EQ(Footers(), Recount()) << "step " << Step << ": " << What;
            if (Case.Grouped) {
                EXPECT_EQ(GroupFooters(), GroupRecount()) << "step " << Step << ": " << What;
            }
        };
        Check(-1, "at the start");
        for (int Step = 0; Step < PropertyStepsOr(400) && !HasFailure(); ++Step) {
            std::string What;
            if (Case.Held) {
                Table->DisableControls();
            }
            const int Op = Pick(12);
            if (Op < 3 && GoToRandomRow()) {
                What = "edit";
                Table->Edit();
                SetRandomRow();
                if (Pick(6) == 0) {
                    What += " cancelled";
                    Table->Cancel();
                } else {
                    Table->Post();
                }
            } else if (Op < 6) {
                What = "insert";
                if (!GoToRandomRow() || Pick(2) == 0) {
                    What = "append";
                    Table->Append();
                } else {
                    Table->Insert();
                }
                SetRandomRow();
                if (Pick(5) == 0) {
                    What += " cancelled";
                    Table->Cancel();
                } else {
                    Table->Post();
                }
            } else if (Op < 9 && GoToRandomRow()) {
                What = "delete";
                Table->Delete();
            } else if (Op == 9) {
                What = "sort change";
                const char16_t* Orders[] = {u"", u"N", u"N DESC", u"Id DESC"};
                Table->SetSortOrder(Orders[Pick(4)]);
            } else if (Op == 10) {
                What = "filter change";
                const char16_t* Filters[] = {u"N > 3", u"N < 20", u"Id > 5"};
                Table->SetFilter(Filters[Pick(3)]);
                Table->SetFiltered(Pick(3) != 0);
                Table->First();
            } else {
                What = "scroll";
                GoToRandomRow();
            }
            if (Case.Held) {
                Table->EnableControls();
            }
            Check(Step, What);
        }
    }
}

} // namespace
} // namespace kx::test
