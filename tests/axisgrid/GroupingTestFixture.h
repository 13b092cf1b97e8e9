// GroupingTestFixture.h: the shared fixture of the grouping tests (test code only): a fake grid
// over the ten-row table with one column per field, a model, and helpers to group by columns.
#pragma once

#include "tests/axisgrid/GroupingTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace kx::test {

class GroupingTest : public ::testing::Test {
protected:
    void SetUp() override { Open(TenRows()); }
    void TearDown() override { Close(); }

    void Open(const std::vector<TGroupRow>& Rows) {
        for (const char16_t* Name : {u"Id", u"Grp", u"Sub", u"Amount"}) {
            auto Column = std::make_unique<TFakeColumn>();
            Column->FieldName = Name;
            Columns.push_back(std::move(Column));
        }
        Table = MakeGroupTable(Rows);
        Grid = New<TFakeGrid>(nullptr);
        Grid->SetName(u"Grid1");
        Grid->Table = Table;
        for (const auto& Column : Columns) {
            Grid->Columns.push_back(Column.get());
        }
        Groups = New<TKeyedGroups>(Grid);
        Grid->Groups = Groups;
        Table->AddEventReceiver(Grid);
    }
    void Close() {
        if (Table) {
            Table->RemoveEventReceiver(Grid);
        }
        FreeAndNil(Groups);
        FreeAndNil(Grid);
        FreeAndNil(Table);
        Columns.clear();
    }

    TFakeColumn* Col(const char16_t* FieldName) const {
        for (const auto& Column : Columns) {
            if (Column->FieldName == FieldName) {
                return Column.get();
            }
        }
        return nullptr;
    }
    TKeyedLevel* AddLevel(TFakeColumn* Column, TSortOrderKx SortOrder = soAscKx) {
        auto* Level = static_cast<TKeyedLevel*>(Groups->GroupLevels()->Add());
        Level->SetSortOrder(SortOrder);
        Level->SetColumn(Column);
        return Level;
    }
    // Groups by Grp ascending and Sub descending, active, built.
    void GroupByGrpAndSub() {
        AddLevel(Col(u"Grp"));
        AddLevel(Col(u"Sub"), soDescKx);
        Groups->SetActive(true);
        Rebuild();
    }
    void Rebuild() { Tree()->RebuildDataTreeEx(Table); }
    TGridGroupDataTreeKx* Tree() const { return Groups->GroupDataTree(); }
    std::string Shape() const { return DescribeChildren(Tree()->Root()); }
    // The view row whose Id is given.
    int RowOfId(int Id) {
        EXPECT_TRUE(Table->Locate(u"Id", Variant(Id), {})) << "Id " << Id;
        return Table->CurrentViewRow();
    }
    TGroupDataTreeNodeKx* GroupNode(std::initializer_list<Variant> Path) const {
        TGroupDataTreeNodeKx* Node = Tree()->Root();
        for (const Variant& Key : Path) {
            TGroupDataTreeNodeKx* Found = nullptr;
            for (int I = 0; I < Node->Count() && !Found; ++I) {
                if (Node->GetDataItem(I)->KeyValue() == Key ||
                    (Key.IsNull() && Node->GetDataItem(I)->KeyValue().IsNull())) {
                    Found = Node->GetDataItem(I);
                }
            }
            if (!Found) {
                return nullptr;
            }
            Node = Found;
        }
        return Node;
    }
    // A visible grid-wide footer (made before the tree is built) whose cell on Amount computes
    // Type and whose cell on Id counts.
    TGridDataGroupFooterKx* AddFooter(TGroupFooterValueTypeKx Type) {
        TGridDataGroupFooterKx* Footer = Groups->Footers()->Add();
        Footer->ColumnItems()->GetItem(3)->SetValueType(Type);
        Footer->ColumnItems()->GetItem(0)->SetValueType(gfvCountKx);
        Footer->SetVisible(true);
        return Footer;
    }

    std::vector<std::unique_ptr<TFakeColumn>> Columns;
    TMemTableKx* Table = nullptr;
    TFakeGrid* Grid = nullptr;
    TKeyedGroups* Groups = nullptr;
};

} // namespace kx::test
