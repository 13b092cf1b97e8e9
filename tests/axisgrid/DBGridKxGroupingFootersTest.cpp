// Tests of the group footers: the values and texts of each kind of cell, values reaching every
// enclosing group and the root, cells following the grid's columns, the column-items copy, and
// footer children that fell out of step with the model's footers.
#include "axisgrid/DBGridKxGrouping.h"

#include "tests/axisgrid/GroupingTestFixture.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"

#include <gtest/gtest.h>

namespace kx {
namespace {

using test::GroupingTest;
using test::TGroupRow;

// Every row lands in Grp "X" with Sub 1, so a single group and the root see the same amounts. Ids
// run from 1, and nullopt stands for a Null Amount.
std::vector<TGroupRow> RowsWithAmounts(const std::vector<std::optional<int>>& Amounts) {
    std::vector<TGroupRow> Rows;
    for (size_t I = 0; I < Amounts.size(); ++I) {
        Rows.push_back({static_cast<int>(I) + 1, u"X", 1, Amounts[I]});
    }
    return Rows;
}

// One footer kind over one set of amounts, with the two texts its cell must show for the resulting
// value.
struct TFooterCase {
    const char* Name;
    std::vector<std::optional<int>> Amounts;
    TGroupFooterValueTypeKx Type;
    const char* Text;      // without function names
    const char* NamedText; // with ShowFunctionName
};

// Nulls are skipped rather than read as 0: the average of 2 and Null is 2, not 1, and the count of
// 5, Null, 7 is 2. With only Nulls a sum or average has no value and shows an empty text, while a
// count still gives 0. Static and custom texts take no function name, so both of their columns are
// alike.
const TFooterCase FooterCases[] = {
    {"sum of Nulls", {std::nullopt, std::nullopt}, gfvSumKx, "", "Sum = "},
    {"sum", {5, std::nullopt, 7}, gfvSumKx, "12", "Sum = 12"},
    {"count of Nulls", {std::nullopt, std::nullopt}, gfvCountKx, "0", "Cnt = 0"},
    {"count", {5, std::nullopt, 7}, gfvCountKx, "2", "Cnt = 2"},
    {"average of 2 and 3", {2, 3}, gfvAvgKx, "2.5", "Avg = 2.5"},
    {"average of 2", {2, std::nullopt}, gfvAvgKx, "2", "Avg = 2"},
    {"average of Nulls", {std::nullopt}, gfvAvgKx, "", "Avg = "},
    {"maximum", {3, std::nullopt, 7}, gfvMaxKx, "7", "Max = 7"},
    {"minimum", {3, std::nullopt, 7}, gfvMinKx, "3", "Min = 3"},
    {"static text", {1, 2}, gfvStaticTextKx, "Total", "Total"},
    {"custom", {1, 2}, gfvCustomKx, "Custom", "Custom"},
};

TEST_F(GroupingTest, FooterCellValuesAndTexts) {
    // The expected texts are written with a point for the decimal separator.
    TFormatSettings Dot = FormatSettings();
    Dot.DecimalSeparator = u'.';
    TFormatSettingsScope Scope(Dot);
    for (const TFooterCase& Case : FooterCases) {
        SCOPED_TRACE(Case.Name);
        // Each case opens its own rows before the footer and level are added. The lookups at index
        // 0 further down count on this pass's footer being the first one.
        Close();
        Open(RowsWithAmounts(Case.Amounts));
        TGridDataGroupFooterKx* Footer = AddFooter(Case.Type);
        // Cell 3 belongs to Amount, the fourth of the grid's columns.
        TGridDataGroupFooterColumnItemKx* Cell = Footer->ColumnItems()->GetItem(3);
        // The text is set in every case, not just the static one, so the other kinds also show
        // that they ignore it: a sum of 5 and 7 must give "12", not "Total".
        Cell->SetText(u"Total");
        AddLevel(Col(u"Grp"));
        Groups->SetActive(true);
        Rebuild();
        TGroupDataTreeNodeKx* FooterNode = GroupNode({Variant(u"X")})->GetFooterItem(0);
        EXPECT_EQ(FooterNode->FooterValueCount(), 4) << "one value per cell";
        const Variant Value = FooterNode->GetFooterValues(3);
        EXPECT_EQ(test::Utf8(Cell->ConvertToDisplayText(Value)), Case.Text);
        // The root's totals go through the same cells.
        EXPECT_EQ(test::Utf8(Cell->ConvertToDisplayText(Tree()->Root()->GetFooterItem(0)->GetFooterValues(3))),
                  Case.Text);
        // The value read earlier is converted again without a rebuild, since the function name is
        // added when the text is made and is no part of the stored value.
        Footer->SetShowFunctionName(true);
        EXPECT_EQ(test::Utf8(Cell->ConvertToDisplayText(Value)), Case.NamedText);
    }
}

// Group A has amounts 20 and 6 under Sub 2, and Null and 3 under Sub 1, which gives 26, 3 and 29
// for the whole group. Cell 0 counts Ids, so A counts 4 rows although one Amount is Null.
TEST_F(GroupingTest, FooterValuesReachTheGroupEveryEnclosingGroupAndTheRoot) {
    AddFooter(gfvSumKx);
    GroupByGrpAndSub();
    auto SumOf = [&](TGroupDataTreeNodeKx* Node) { return Node->GetFooterItem(0)->GetFooterValues(3); };
    auto CountOf = [&](TGroupDataTreeNodeKx* Node) { return Node->GetFooterItem(0)->GetFooterValues(0); };
    EXPECT_EQ(SumOf(GroupNode({Variant(u"A"), Variant(2)})), Variant(26));
    EXPECT_EQ(SumOf(GroupNode({Variant(u"A"), Variant(1)})), Variant(3));
    EXPECT_EQ(SumOf(GroupNode({Variant(u"A")})), Variant(29));
    EXPECT_EQ(CountOf(GroupNode({Variant(u"A")})), Variant(4));
    EXPECT_EQ(SumOf(Tree()->Root()), Variant(58));
    EXPECT_EQ(CountOf(Tree()->Root()), Variant(10));

    // A single change is seen everywhere up the path.
    ASSERT_TRUE(Table->Locate(u"Id", Variant(10), {}));
    Table->Edit();
    // Amount goes from 6 to 16, so each sum on the path from A/2 to the root must grow by 10.
    // Nothing is rebuilt by hand; posting the row has to be enough.
    Table->FieldByName(u"Amount")->SetAsInteger(16);
    Table->Post();
    EXPECT_EQ(SumOf(GroupNode({Variant(u"A"), Variant(2)})), Variant(36));
    EXPECT_EQ(SumOf(GroupNode({Variant(u"A")})), Variant(39));
    EXPECT_EQ(SumOf(Tree()->Root()), Variant(68));
    // Leaving raises when no instant read is open, so the exception proves that the footer
    // calculation closed the ones it opened.
    EXPECT_THROW(Table->InstantReadLeave(), Exception);
}

TEST_F(GroupingTest, EmptyTableLeavesTheRootWithCountsOfZero) {
    Close();
    Open({});
    AddFooter(gfvSumKx);
    AddLevel(Col(u"Grp"));
    Groups->SetActive(true);
    Rebuild();
    // No rows means no groups, yet the root keeps its footer child, so the totals can still be
    // read.
    EXPECT_EQ(Tree()->Root()->Count(), 0);
    ASSERT_EQ(Tree()->Root()->FooterItemCount(), 1);
    TGroupDataTreeNodeKx* Totals = Tree()->Root()->GetFooterItem(0);
    EXPECT_EQ(Totals->GetFooterValues(0), Variant(0));
    // A sum over no rows is empty, as it is over Nulls alone, whereas the count above is a real 0.
    EXPECT_TRUE(Totals->GetFooterValues(3).IsEmpty());
}

TEST_F(GroupingTest, FooterChildrenCatchUpWithFootersChangedWhileInactive) {
    AddFooter(gfvSumKx);
    GroupByGrpAndSub();
    Groups->SetActive(false);
    // One footer is added and another deleted, so the number of footers stays 1 while the footer
    // itself differs. Comparing counts alone would miss the change.
    AddFooter(gfvMaxKx);
    Groups->Footers()->Delete(0);
    Tree()->ExpandLevelNodes(1);
    EXPECT_EQ(test::DescribeFlat(*Tree()), "G:~ G:2 G:1 G:A G:2 G:1 G:B G:2 G:1 G:C G:1")
        << "the freed footer's rows are gone; the new one has none yet";
    Groups->SetActive(true);
    // Recalculating must also put the footer children in step with the model, as no full rebuild
    // is called here. The remaining footer is the maximum: 20 over all rows, and 10 among B's 10,
    // 7 and 2.
    Tree()->RecalculateFootersValues();
    ASSERT_EQ(Tree()->Root()->FooterItemCount(), 1);
    EXPECT_EQ(Tree()->Root()->GetFooterItem(0)->DataGroupFooter(), Groups->Footers()->GetFooter(0));
    EXPECT_EQ(Tree()->Root()->GetFooterItem(0)->GetFooterValues(3), Variant(20));
    TGroupDataTreeNodeKx* B = GroupNode({Variant(u"B")});
    ASSERT_EQ(B->FooterItemCount(), 1);
    EXPECT_EQ(B->GetFooterItem(0)->GetFooterValues(3), Variant(10));
    EXPECT_EQ(test::DescribeChildren(B), "2(4) 1(0 7)") << "data children untouched";
}

TEST_F(GroupingTest, LevelsOwnFootersReplaceTheModelsAndFewerFootersDropTrailingChildren) {
    AddFooter(gfvSumKx);
    GroupByGrpAndSub();
    TGridDataGroupLevelKx* Level = Groups->GetActiveGroupLevels(0);
    for (int I = 0; I < 3; ++I) {
        Level->Footers()->Add();
    }
    // From here the groups of the first level take the level's three footers in place of the
    // model's single one. The second level is left as it was, which the check on A/2 at the end
    // relies on.
    Level->SetParentFooters(false);
    Tree()->RebuildFooters();
    TGroupDataTreeNodeKx* A = GroupNode({Variant(u"A")});
    ASSERT_EQ(A->FooterItemCount(), 3);
    EXPECT_EQ(A->GetFooterItem(2)->DataGroupFooter(), Level->Footers()->GetFooter(2));
    // Deleting from the end keeps index 1 valid for the second call and leaves footer 0 in place.
    // The children of A must shrink from 3 to 1 without another RebuildFooters.
    Level->Footers()->Delete(2);
    Level->Footers()->Delete(1);
    EXPECT_EQ(A->FooterItemCount(), 1);
    EXPECT_EQ(A->GetFooterItem(0)->DataGroupFooter(), Level->Footers()->GetFooter(0));
    EXPECT_EQ(test::DescribeChildren(A), "2(1 9) 1(3 5)");
    EXPECT_EQ(GroupNode({Variant(u"A"), Variant(2)})->GetFooterItem(0)->DataGroupFooter(),
              Groups->Footers()->GetFooter(0));
}

TEST_F(GroupingTest, SyncColumnItemsAddsMovesAndFreesCells) {
    TGridDataGroupFooterKx* Footer = Groups->Footers()->Add();
    TGridDataGroupFooterColumnItemsKx* Items = Footer->ColumnItems();
    ASSERT_EQ(Items->Count(), 4);
    Items->GetItem(3)->SetValueType(gfvSumKx);
    test::TFakeColumn Extra;
    Extra.FieldName = u"Extra";
    // Against the grid's Id, Grp, Sub, Amount this list moves Amount from 3 to 0, drops Grp and
    // brings in Extra. One cell is freed and one added, so the count stays 4 and only the bindings
    // show the work.
    const TGroupingColumnsKx Columns = {Col(u"Amount"), Col(u"Id"), &Extra, Col(u"Sub")};
    EXPECT_TRUE(Footer->SyncColumnItems(Columns));
    ASSERT_EQ(Items->Count(), 4);
    for (int I = 0; I < 4; ++I) {
        EXPECT_EQ(Items->GetItem(I)->Column(), Columns[static_cast<size_t>(I)]) << I;
    }
    EXPECT_EQ(test::Utf8(Items->GetItem(2)->FieldName()), "Extra");
    EXPECT_EQ(Items->GetItem(0)->ValueType(), gfvSumKx) << "the Amount cell moved with its settings";
    // A second call with the same columns finds nothing to do and returns false.
    EXPECT_FALSE(Footer->SyncColumnItems(Columns));
    EXPECT_EQ(test::Utf8(Footer->DisplayName()), "Grid1.DataGrouping.Footers[0]");
    EXPECT_EQ(test::Utf8(Items->GetItem(0)->DisplayName()), "Grid1.DataGrouping.Footers[0][Amount]");
}

TEST_F(GroupingTest, ColumnsChangedWaitsForColumnsLoadedAndGrouping) {
    AddFooter(gfvSumKx);
    GroupByGrpAndSub();
    test::TFakeColumn Extra;
    Extra.FieldName = u"Extra";
    Grid->Columns.push_back(&Extra);
    Groups->ColumnsChanged();
    EXPECT_EQ(Groups->Footers()->GetFooter(0)->ColumnItems()->Count(), 4) << "before ColumnsLoaded";
    Groups->ColumnsLoaded();
    // The same call that did nothing before ColumnsLoaded now adds the fifth cell, and the values
    // held by the tree's footer nodes grow with it.
    Groups->ColumnsChanged();
    EXPECT_EQ(Groups->Footers()->GetFooter(0)->ColumnItems()->Count(), 5);
    EXPECT_EQ(Tree()->Root()->GetFooterItem(0)->FooterValueCount(), 5);
    Grid->Columns.pop_back();
    // The way back: the cell of the removed column goes, from 5 to 4.
    Groups->ColumnsChanged();
    EXPECT_EQ(Groups->Footers()->GetFooter(0)->ColumnItems()->Count(), 4);
}

TEST_F(GroupingTest, FootersReadWhileLoadingAreBoundWhenColumnsAreLoaded) {
    Grid->Loading = true;
    TGridDataGroupLevelKx* Level = AddLevel(Col(u"Grp"));
    TGridDataGroupFooterKx* GridWide = Groups->Footers()->Add();
    TGridDataGroupFooterKx* Own = Level->Footers()->Add();
    EXPECT_EQ(GridWide->ColumnItems()->Count(), 0) << "a footer made while loading takes no cells itself";
    // As the stream reader would: the stored cells, unbound.
    for (int I = 0; I < 4; ++I) {
        GridWide->ColumnItems()->Add();
        Own->ColumnItems()->Add();
    }
    Grid->Loading = false;
    Groups->ColumnsLoaded();
    for (int I = 0; I < 4; ++I) {
        SCOPED_TRACE(I);
        EXPECT_EQ(GridWide->ColumnItems()->GetItem(I)->Column(), Grid->Columns[static_cast<size_t>(I)]);
        EXPECT_EQ(Own->ColumnItems()->GetItem(I)->Column(), Grid->Columns[static_cast<size_t>(I)]);
        EXPECT_EQ(Own->ColumnItems()->GetItem(I)->FieldName(), Columns[static_cast<size_t>(I)]->FieldName);
    }
}

TEST_F(GroupingTest, ColumnItemsCopyFromALongerListIsRefusedBeforeAnythingChanges) {
    TGridDataGroupFooterKx* Target = Groups->Footers()->Add();
    TGridDataGroupFooterColumnItemsKx* Source =
        New<TGridDataGroupFooterColumnItemsKx>(nullptr, TGridDataGroupFooterColumnItemKx::StaticClass());
    for (int I = 0; I < 5; ++I) {
        // Each source cell is a sum while the target's are gfvNonKx, so even a partly done copy
        // would show in the target.
        Source->Add()->SetValueType(gfvSumKx);
    }
    EXPECT_THROW(Target->SetColumnItems(Source), EListError);
    for (int I = 0; I < Target->ColumnItems()->Count(); ++I) {
        EXPECT_EQ(Target->ColumnItems()->GetItem(I)->ValueType(), gfvNonKx) << I;
    }
    // With four cells on both sides the same assignment is accepted.
    Source->Delete(4);
    Source->GetItem(0)->SetDisplayFormat(u"0.00");
    Target->SetColumnItems(Source);
    EXPECT_EQ(Target->ColumnItems()->GetItem(3)->ValueType(), gfvSumKx);
    EXPECT_EQ(test::Utf8(Target->ColumnItems()->GetItem(0)->DisplayFormat()), "0.00");
    EXPECT_EQ(Target->ColumnItems()->GetItem(0)->Column(), Col(u"Id")) << "the binding is not copied";
    // The target received copies of the settings, and the list was created with nullptr as its
    // first argument, so the test frees it itself.
    Source->Free();
}

// A cell asks its footer, and the footer asks the model's defaults, until a value is written.
// Writing false to the cell must then hold against the inherited true, so being stored is tracked
// apart from the value.
TEST_F(GroupingTest, ShowFunctionNameFollowsTheDefaultsUntilSet) {
    TGridDataGroupFooterKx* Footer = AddFooter(gfvSumKx);
    TGridDataGroupFooterColumnItemKx* Cell = Footer->ColumnItems()->GetItem(3);
    EXPECT_FALSE(Cell->ShowFunctionName());
    Groups->FootersDefValues()->SetShowFunctionName(true);
    EXPECT_TRUE(Footer->ShowFunctionName());
    EXPECT_TRUE(Cell->ShowFunctionName());
    Cell->SetShowFunctionName(false);
    EXPECT_TRUE(Cell->ShowFunctionNameStored());
    EXPECT_FALSE(Cell->ShowFunctionName());
}

} // namespace
} // namespace kx
