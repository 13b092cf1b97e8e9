// Tests of the grouping model and the group data tree over a ten-row table shown by a fake grid:
// active levels, the tree's shape, row inserts, changes and deletes through the table's own row
// events, expanded states across rebuilds, the flat list, adding a row to a group and the
// selection state of a group.
#include "axisgrid/DBGridKxGrouping.h"

#include "tests/axisgrid/GroupingTestFixture.h"

#include "gridbase/ValueRoutinesKx.h"
#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace kx {
namespace {

using test::GroupingTest;
using test::TKeyedLevel;

// Grp ascending (Null first), Sub descending, rows by view number inside.
constexpr const char* GroupedTen = "~(2(8) 1(2)) A(2(1 9) 1(3 5)) B(2(4) 1(0 7)) C(1(6))";

TEST_F(GroupingTest, ActiveLevelsSkipLevelsWithoutColumnAndRebuildFromTheFirstDifference) {
    TKeyedLevel* A = AddLevel(Col(u"Grp"));
    TKeyedLevel* B = AddLevel(nullptr);
    TKeyedLevel* C = AddLevel(Col(u"Sub"));
    Groups->SetActive(true);
    ASSERT_EQ(Groups->ActiveGroupLevelsCount(), 2);
    EXPECT_EQ(Groups->GetActiveGroupLevels(0), A);
    EXPECT_EQ(Groups->GetActiveGroupLevels(1), C);
    Rebuild();
    EXPECT_EQ(Shape(), "~(1(2) 2(8)) A(1(3 5) 2(1 9)) B(1(0 7) 2(4)) C(1(6))");

    const int ChangesBefore = Groups->StructChanges;
    B->SetColumn(Col(u"Amount"));
    ASSERT_EQ(Groups->ActiveGroupLevelsCount(), 3);
    EXPECT_EQ(Groups->GetActiveGroupLevels(1), B);
    EXPECT_EQ(Groups->GetActiveGroupLevels(2), C);
    // The groups from depth 2 down are gone; depth 1 is untouched.
    EXPECT_EQ(Shape(), "~() A() B() C()");
    EXPECT_EQ(Groups->StructChanges, ChangesBefore + 1);
    Rebuild();
    EXPECT_EQ(Shape(), "~(4(2(8)) 5(1(2))) A(~(1(3)) 3(1(5)) 6(2(9)) 20(2(1))) B(2(1(7)) 7(2(4)) 10(1(0))) C(1(1(6)))");

    // Removing the last level's column leaves the groups before it alone.
    C->SetColumn(nullptr);
    EXPECT_EQ(Shape(), "~(4() 5()) A(~() 3() 6() 20()) B(2() 7() 10()) C(1())");
}

TEST_F(GroupingTest, KeyOfARowIsTheLevelKeysThenTheViewNumber) {
    EXPECT_EQ(test::Utf8(VariantArrayToText(Groups->GetKeyValueForViewRecNo(4))), "[4]");
    AddLevel(Col(u"Grp"));
    AddLevel(Col(u"Sub"));
    EXPECT_EQ(test::Utf8(VariantArrayToText(Groups->GetKeyValueForViewRecNo(4))), "[B, 2, 4]");
    EXPECT_THROW(Table->InstantReadLeave(), Exception) << "the key read left an instant read open";
}

TEST_F(GroupingTest, TreeOrdersGroupsByLevelSortOrderAndRowsByViewNumber) {
    GroupByGrpAndSub();
    EXPECT_EQ(Shape(), GroupedTen);
    TGroupDataTreeNodeKx* A = GroupNode({Variant(u"A")});
    ASSERT_TRUE(A);
    EXPECT_EQ(A->Level(), 1);
    EXPECT_EQ(A->DataSetRecordViewNo(), 1) << "a group carries the view number of its first row";
    EXPECT_EQ(test::Utf8(A->DisplayValue()), "A");
    EXPECT_EQ(Tree()->IndexOfVisibleRecordViewNo(2), 0) << "the Null group, collapsed, answers for its first row";

    Groups->GetActiveGroupLevels(0)->SetSortOrder(soDescKx);
    EXPECT_EQ(Shape(), "C(1(6)) B(2(4) 1(0 7)) A(2(1 9) 1(3 5)) ~(2(8) 1(2))");
}

TEST_F(GroupingTest, KeysThatDoNotCompareShareAGroup) {
    TKeyedLevel* Level = AddLevel(Col(u"Grp"));
    for (int Id = 1; Id <= 10; ++Id) {
        Level->KeyById[Id] = Variant(7);
    }
    Level->KeyById[1] = Variant(5);
    Level->KeyById[2] = VarArrayOf({Variant(1), Variant(2)});
    Groups->SetActive(true);
    Rebuild();
    EXPECT_EQ(Shape(), "5(0 1) 7(2 3 4 5 6 7 8 9)");
}

TEST_F(GroupingTest, BaseLevelWithKeyEventPutsEveryRowInOneNullGroup) {
    TKeyedLevel* Level = AddLevel(Col(u"Grp"));
    int Calls = 0;
    Level->OnGetKeyValue = [&](TObject* Sender) {
        EXPECT_EQ(Sender, Level);
        ++Calls;
    };
    Groups->SetActive(true);
    Rebuild();
    EXPECT_EQ(Shape(), "~(0 1 2 3 4 5 6 7 8 9)");
    EXPECT_GE(Calls, 10);
}

// Fault: a key handler that left the table's instant read itself made the tree's read of the row
// fail its own leave in a destructor that let nothing pass, and the program ended. The failure
// reaches the caller of the rebuild, and the table is out of instant reads.
TEST_F(GroupingTest, AKeyHandlerLeavingTheInstantReadRaisesToTheCallerOfTheRebuild) {
    TKeyedLevel* Level = AddLevel(Col(u"Grp"));
    bool Armed = true;
    Level->OnGetKeyValue = [&](TObject*) {
        if (std::exchange(Armed, false)) {
            Table->InstantReadLeave();
        }
    };
    Groups->SetActive(true);
    EXPECT_THROW(Rebuild(), Exception);
    EXPECT_FALSE(Table->InstantReadMode());
    Level->OnGetKeyValue = nullptr;
    Rebuild();
    EXPECT_EQ(Shape(), "~(2 8) A(1 3 5 9) B(0 4 7) C(6)");
}

// Fault: the tree's read of a row changed elsewhere (here through a table sharing the store) ended the
// program when a handler had left the table's instant read during it: the leave at the read's end
// failed where nothing could pass. The failure reaches the caller of the change, which the store
// takes back, and the table is out of instant reads.
TEST_F(GroupingTest, AHandlerLeavingTheInstantReadOfAChangedRowRaisesToTheCallerOfTheChange) {
    TKeyedLevel* Level = AddLevel(Col(u"Grp"));
    Groups->SetActive(true);
    Rebuild();
    TMemTableKx* Sharing = test::MakeTable(u"S");
    Sharing->SetExternalMemData(Table);
    Sharing->Open();
    // The row's key is read first; the instant read after it is the tree's read of the row.
    bool KeyRead = false;
    Level->OnGetKeyValue = [&](TObject*) { KeyRead = true; };
    Table->OnCalcFields = [&](TDataSet*) {
        if (Table->InstantReadMode() && std::exchange(KeyRead, false)) {
            Table->InstantReadLeave();
        }
    };
    ASSERT_TRUE(Table->Locate(u"Id", Variant(1), {}));
    ASSERT_TRUE(Sharing->Locate(u"Id", Variant(8), {}));
    Sharing->Edit();
    Sharing->FieldByName(u"Amount")->SetAsInteger(99);
    EXPECT_THROW(Sharing->Post(), Exception);
    EXPECT_FALSE(Table->InstantReadMode());
    Sharing->Cancel();
    Table->OnCalcFields = nullptr;
    Level->OnGetKeyValue = nullptr;
    ASSERT_TRUE(Table->Locate(u"Id", Variant(8), {}));
    EXPECT_EQ(Table->FieldByName(u"Amount")->AsInteger(), 2);
    Sharing->Free();
}

TEST_F(GroupingTest, InsertsAndDeletesRenumberRowsAndDropEmptiedGroups) {
    GroupByGrpAndSub();
    ASSERT_TRUE(Table->Locate(u"Id", Variant(4), {}));
    Table->Insert();
    Table->FieldByName(u"Id")->SetAsInteger(11);
    Table->FieldByName(u"Grp")->SetValue(Variant(u"C"));
    Table->FieldByName(u"Sub")->SetAsInteger(2);
    Table->Post();
    ASSERT_EQ(RowOfId(11), 3);
    EXPECT_EQ(Shape(), "~(2(9) 1(2)) A(2(1 10) 1(4 6)) B(2(5) 1(0 8)) C(2(3) 1(7))");

    // Id 7 is the only row of C/1: that group goes, C stays.
    ASSERT_TRUE(Table->Locate(u"Id", Variant(7), {}));
    Table->Delete();
    EXPECT_EQ(Shape(), "~(2(8) 1(2)) A(2(1 9) 1(4 6)) B(2(5) 1(0 7)) C(2(3))");

    // The last row of C: C/2 and C go.
    ASSERT_TRUE(Table->Locate(u"Id", Variant(11), {}));
    Table->Delete();
    EXPECT_EQ(Shape(), "~(2(7) 1(2)) A(2(1 8) 1(3 5)) B(2(4) 1(0 6))");
    EXPECT_THROW(Table->InstantReadLeave(), Exception);
}

TEST_F(GroupingTest, ChangedKeyMovesTheRowAndAnEqualKeyOnlyRefreshesItsHeight) {
    GroupByGrpAndSub();
    Tree()->ExpandLevelNodes(1);
    Tree()->ExpandLevelNodes(2);
    ASSERT_TRUE(Table->Locate(u"Id", Variant(8), {}));
    Table->Edit();
    Table->FieldByName(u"Grp")->SetValue(Variant(u"D"));
    Table->Post();
    EXPECT_EQ(Shape(), "~(2(8) 1(2)) A(2(1 9) 1(3 5)) B(2(4) 1(0)) C(1(6)) D(1(7))");
    EXPECT_EQ(GroupNode({Variant(u"D"), Variant(1)})->Count(), 1);

    Grid->Calls.clear();
    ASSERT_TRUE(Table->Locate(u"Id", Variant(1), {}));
    Table->Edit();
    Table->FieldByName(u"Amount")->SetAsInteger(99);
    Table->Post();
    EXPECT_EQ(Shape(), "~(2(8) 1(2)) A(2(1 9) 1(3 5)) B(2(4) 1(0)) C(1(6)) D(1(7))");
    const TGroupDataTreeNodeKx* Row0 = Tree()->GetNodeByRecordViewNo(0);
    const std::string Expected = "UpdateDataRowHeight " + std::to_string(Tree()->IndexOfVisibleNode(Row0));
    EXPECT_NE(std::find(Grid->Calls.begin(), Grid->Calls.end(), Expected), Grid->Calls.end());
}

TEST_F(GroupingTest, ChangeOfARowTheTreeDoesNotHoldRebuildsTheTree) {
    AddLevel(Col(u"Grp"));
    Groups->SetActive(true);
    // Never built: the tree is out of step with the table.
    ASSERT_TRUE(Table->Locate(u"Id", Variant(3), {}));
    Table->Edit();
    Table->FieldByName(u"Grp")->SetValue(Variant(u"C"));
    Table->Post();
    EXPECT_EQ(Shape(), "~(8) A(1 3 5 9) B(0 4 7) C(2 6)");
}

TEST_F(GroupingTest, RebuildKeepsExpandedStatesAndNewGroupsTakeTheDefault) {
    GroupByGrpAndSub();
    GroupNode({Variant(u"A")})->SetExpanded(true);
    Groups->SetDefaultStateExpanded(true);
    Groups->SetActive(false);
    test::AppendGroupRow(Table, {11, u"E", 1, 1});
    Groups->SetActive(true);
    Rebuild();
    EXPECT_TRUE(GroupNode({Variant(u"A")})->Expanded());
    EXPECT_FALSE(GroupNode({Variant(u"B")})->Expanded());
    EXPECT_FALSE(GroupNode({Variant(u"A"), Variant(2)})->Expanded());
    EXPECT_TRUE(GroupNode({Variant(u"E")})->Expanded());
    EXPECT_TRUE(GroupNode({Variant(u"E"), Variant(1)})->Expanded());
    EXPECT_EQ(test::DescribeFlat(*Tree()), "G:~ G:A G:2 G:1 G:B G:C G:E G:1 10");
}

TEST_F(GroupingTest, FlatListLeavesOutRootFootersFootersInTheGroupRowAndInvisibleFooters) {
    AddLevel(Col(u"Grp"));
    AddFooter(gfvSumKx);
    AddFooter(gfvSumKx)->SetVisible(false);
    AddFooter(gfvCountKx);
    Groups->SetActive(true);
    Rebuild();
    EXPECT_EQ(Tree()->Root()->FooterItemCount(), 3);
    EXPECT_EQ(test::DescribeFlat(*Tree()), "G:~ G:A G:B G:C") << "collapsed groups hide their footers";

    Tree()->ExpandLevelNodes(1);
    EXPECT_EQ(test::DescribeFlat(*Tree()), "G:~ 2 8 F:0 F:2 G:A 1 3 5 9 F:0 F:2 G:B 0 4 7 F:0 F:2 G:C 6 F:0 F:2");
    Groups->GetActiveGroupLevels(0)->SetFooterInGroupRow(true);
    EXPECT_EQ(test::DescribeFlat(*Tree()), "G:~ 2 8 F:2 G:A 1 3 5 9 F:2 G:B 0 4 7 F:2 G:C 6 F:2");
}

TEST_F(GroupingTest, ARowNumberFindsItsGroupOrRowNeverAnotherGroupsFooter) {
    // Footer rows carry no row of their own: row 0 (in group B) must not be found at the footers
    // of the groups before B.
    AddLevel(Col(u"Grp"));
    AddFooter(gfvCountKx);
    Groups->SetActive(true);
    Rebuild();
    Tree()->ExpandLevelNodes(1);
    ASSERT_EQ(test::DescribeFlat(*Tree()), "G:~ 2 8 F:0 G:A 1 3 5 9 F:0 G:B 0 4 7 F:0 G:C 6 F:0");
    const int Index = Tree()->IndexOfVisibleRecordViewNo(0);
    ASSERT_GE(Index, 0);
    EXPECT_EQ(Tree()->GetFlatVisibleItem(Index), GroupNode({Variant(u"B")})) << "flat row " << Index;
}

TEST_F(GroupingTest, AddingARowToAGroupInsertsAfterItsLastRowOrAppends) {
    GroupByGrpAndSub();
    TGroupDataTreeNodeKx* B1 = GroupNode({Variant(u"B"), Variant(1)});
    ASSERT_TRUE(B1->CanAppendDataRec());
    EXPECT_FALSE(GroupNode({Variant(u"B")})->CanAppendDataRec()) << "not the deepest level";
    B1->AppendDataRec(Table, Table);
    ASSERT_EQ(Table->State(), dsInsert);
    EXPECT_EQ(Table->CurrentViewRow(), 8) << "right after the group's last row, 7";
    EXPECT_EQ(test::Utf8(Table->FieldByName(u"Grp")->AsString()), "B");
    EXPECT_EQ(Table->FieldByName(u"Sub")->AsInteger(), 1);
    EXPECT_FALSE(Grid->UpdatingPos);
    Table->FieldByName(u"Id")->SetAsInteger(11);
    Table->Post();
    EXPECT_EQ(Shape(), "~(2(9) 1(2)) A(2(1 10) 1(3 5)) B(2(4) 1(0 7 8)) C(1(6))");
    EXPECT_TRUE(GroupNode({Variant(u"B")})->Expanded());
    EXPECT_TRUE(GroupNode({Variant(u"B"), Variant(1)})->Expanded());

    // A/2's last row is the table's last: the new row is appended.
    GroupNode({Variant(u"A"), Variant(2)})->AppendDataRec(Table, Table);
    EXPECT_EQ(Table->CurrentViewRow(), 11);
    Table->FieldByName(u"Id")->SetAsInteger(12);
    Table->Post();
    EXPECT_EQ(Shape(), "~(2(9) 1(2)) A(2(1 10 11) 1(3 5)) B(2(4) 1(0 7 8)) C(1(6))");
    EXPECT_TRUE(GroupNode({Variant(u"A"), Variant(2)})->Expanded());
    EXPECT_THROW(Table->InstantReadLeave(), Exception);
}

TEST_F(GroupingTest, SelectionStateOfAGroupCountsItsRows) {
    GroupByGrpAndSub();
    TGroupDataTreeNodeKx* A = GroupNode({Variant(u"A")});
    auto SelectIds = [&](std::vector<int> Ids) {
        Grid->RowSelected = [this, Ids] {
            const int Id = Table->FieldByName(u"Id")->AsInteger();
            return std::find(Ids.begin(), Ids.end(), Id) != Ids.end();
        };
    };
    SelectIds({});
    EXPECT_EQ(A->ChildSelectionState(), cbUnchecked);
    SelectIds({2, 4, 6, 10});
    EXPECT_EQ(A->ChildSelectionState(), cbChecked);
    SelectIds({4});
    EXPECT_EQ(A->ChildSelectionState(), cbGrayed);
}

TEST_F(GroupingTest, FailingSelectionQueryLeavesNoInstantReadOpen) {
    GroupByGrpAndSub();
    int Asked = 0;
    Grid->RowSelected = [&]() -> bool {
        if (++Asked == 2) {
            throw std::runtime_error("selection list failed");
        }
        return true;
    };
    EXPECT_THROW(GroupNode({Variant(u"A")})->ChildSelectionState(), std::runtime_error);
    EXPECT_EQ(test::MessageOf([&] { Table->InstantReadLeave(); }), u"TCustomMemTableKx not in instant read mode.");
}

TEST_F(GroupingTest, ModelSettersTellTheGrid) {
    Groups->SetGroupPanelVisible(true);
    Groups->SetShiftFolldataGroupRow(false);
    Groups->SetColor(clBtnFace); // ParentColor set: stored even though equal to what it shows
    EXPECT_FALSE(Groups->ParentColor());
    const std::vector<std::string> Expected = {"RelayoutWithGroupPanel", "LayoutChangedNotify", "Invalidate",
                                               "Invalidate"};
    EXPECT_EQ(Grid->Calls, Expected);
}

TEST_F(GroupingTest, LevelRowSettingsComeFromTheDefaultsUntilWritten) {
    TKeyedLevel* Level = AddLevel(Col(u"Grp"));
    Groups->GroupRowDefValues()->SetRowHeight(24);
    EXPECT_EQ(Level->RowHeight(), 24);
    EXPECT_FALSE(Level->RowHeightStored());
    Level->SetRowHeight(24);
    EXPECT_TRUE(Level->RowHeightStored());
    Groups->GroupRowDefValues()->SetRowHeight(30);
    EXPECT_EQ(Level->RowHeight(), 24);
    EXPECT_EQ(test::Utf8(Level->DisplayName()), "Grid1.DataGrouping['Grp']");
}

TEST_F(GroupingTest, AssignOfGroupRowDefaultsAndLinePenCopiesTheirValues) {
    TGridDataGroupsKx* Other = New<TGridDataGroupsKx>(nullptr);
    Other->GroupRowDefValues()->SetRowHeight(17);
    Other->GroupRowDefValues()->SetRowLines(2);
    Other->GroupRowDefValues()->SetFooterInGroupRow(true);
    Other->GroupRowDefValues()->BottomLine()->SetColor(clRed);
    Other->GroupRowDefValues()->BottomLine()->SetWidth(3);
    Groups->SetGroupRowDefValues(Other->GroupRowDefValues());
    TGridDataGroupRowDefValuesKx* Copy = Groups->GroupRowDefValues();
    EXPECT_EQ(Copy->RowHeight(), 17);
    EXPECT_EQ(Copy->RowLines(), 2);
    EXPECT_TRUE(Copy->FooterInGroupRow());
    EXPECT_EQ(Copy->BottomLine()->Color(), clRed);
    EXPECT_EQ(Copy->BottomLine()->Width(), 3);
    Other->Free();
}

TEST_F(GroupingTest, FontsFollowTheirParentsUntilChangedThemselves) {
    TKeyedLevel* Level = AddLevel(Col(u"Grp"));
    TGridDataGroupFooterKx* Footer = Groups->Footers()->Add();
    TGridDataGroupFooterColumnItemKx* Cell = Footer->ColumnItems()->GetItem(0);
    Grid->GridFont->SetName(u"Courier New");
    EXPECT_EQ(test::Utf8(Groups->Font()->Name()), "Courier New");
    EXPECT_EQ(test::Utf8(Level->Font()->Name()), "Courier New");
    EXPECT_EQ(test::Utf8(Cell->Font()->Name()), "Courier New");
    EXPECT_TRUE(Groups->ParentFont()) << "copying the parent's font does not count as a change";

    Level->Font()->SetSize(14);
    EXPECT_FALSE(Level->ParentFont());
    Groups->Font()->SetName(u"Arial");
    EXPECT_FALSE(Groups->ParentFont());
    EXPECT_EQ(test::Utf8(Level->Font()->Name()), "Courier New") << "the level has a font of its own now";
    Level->SetParentFont(true);
    EXPECT_EQ(test::Utf8(Level->Font()->Name()), "Arial");
    EXPECT_EQ(test::Utf8(Footer->Font()->Name()), "Courier New") << "footers follow the grid's footer font";
    Footer->Font()->SetStyle({fsBold});
    EXPECT_TRUE(Cell->Font()->Style().Contains(fsBold));
    EXPECT_TRUE(Cell->ParentFont());
}

} // namespace
} // namespace kx
