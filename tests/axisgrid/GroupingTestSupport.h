// GroupingTestSupport.h: a fake grid for the grouping tests (test code only). It implements the
// grid side of grouping, records what the model calls on it, forwards the table's row events to
// the group tree as the data grid does, and shows a table of ten rows with the fields Id, Grp
// (text, Null in two rows), Sub and Amount (integers, Amount Null in one row).
#pragma once

#include "axisgrid/DBGridKxGrouping.h"
#include "gridbase/MemTableIntfKx.h"
#include "memtable/MemTableKx.h"
#include "platform/db/Field.h"
#include "platform/graphics/GraphicsObjects.h"
#include "tests/memtable/MemTableKxTestSupport.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kx::test {

// A grid column: only its field name and display format matter to grouping.
class TFakeColumn : public TPersistent {
public:
    static const TClassRef& StaticClass() {
        static const TClassRef Ref = MakeClassRef<TFakeColumn>(u"TFakeColumn", &TPersistent::StaticClass());
        return Ref;
    }
    const TClassRef& ClassType() const override { return StaticClass(); }

    String FieldName;
    String DisplayFormat;
};

// A level whose key a test can replace per row Id, as the data grid's level does through its
// events (keys of any kind, arrays included).
class TKeyedLevel : public TGridDataGroupLevelKx {
public:
    static const TClassRef& StaticClass() {
        static const TClassRef Ref = MakeClassRef<TKeyedLevel>(u"TKeyedLevel", &TGridDataGroupLevelKx::StaticClass());
        return Ref;
    }
    const TClassRef& ClassType() const override { return StaticClass(); }

    Variant GetKeyValue() override;

    std::map<int, Variant> KeyById;
};

class TKeyedGroups : public TGridDataGroupsKx {
public:
    static const TClassRef& StaticClass() {
        static const TClassRef Ref = MakeClassRef<TKeyedGroups>(u"TKeyedGroups", &TGridDataGroupsKx::StaticClass());
        return Ref;
    }
    const TClassRef& ClassType() const override { return StaticClass(); }

    int StructChanges = 0;

protected:
    TGridDataGroupLevelsKx* CreateGroupLevels() override {
        return New<TGridDataGroupLevelsKx>(this, TKeyedLevel::StaticClass());
    }
    void GroupingStructChanged() override { ++StructChanges; }
};

class TFakeGrid : public TComponent, public IGridDataGroupsOwnerKx, public IMTEventReceiverKx {
public:
    static const TClassRef& StaticClass() {
        static const TClassRef Ref = MakeClassRef<TFakeGrid>(u"TFakeGrid", &TComponent::StaticClass());
        return Ref;
    }
    const TClassRef& ClassType() const override { return StaticClass(); }

    TMemTableKx* Table = nullptr;
    TGridDataGroupsKx* Groups = nullptr;
    std::vector<TPersistent*> Columns;
    bool Loading = false;
    bool UpdatingPos = false;
    std::vector<std::string> Calls;
    int FlatListChanges = 0;
    std::function<bool()> RowSelected;
    TOwnedPtr<TFont> GridFont{New<TFont>()};

    IMemTableKx* GroupingMemTable() override { return Table; }
    TDataSet* GroupingDataSet() override { return Table; }
    bool GroupingLoading() override { return Loading; }
    TColor GroupingColor() override { return clBtnFace; }
    TFont* GroupingFont() override { return GridFont.get(); }
    TGroupingColumnsKx GroupingColumns() override { return Columns; }
    TField* ColumnField(TPersistent* Column) override {
        auto* C = dynamic_cast<TFakeColumn*>(Column);
        return C && Table ? Table->FindField(C->FieldName) : nullptr;
    }
    String ColumnFieldName(TPersistent* Column) override {
        auto* C = dynamic_cast<TFakeColumn*>(Column);
        return C ? C->FieldName : String();
    }
    String ColumnDisplayFormat(TPersistent* Column) override {
        auto* C = dynamic_cast<TFakeColumn*>(Column);
        return C ? C->DisplayFormat : String();
    }
    void Invalidate() override { Calls.push_back("Invalidate"); }
    void RelayoutWithGroupPanel() override { Calls.push_back("RelayoutWithGroupPanel"); }
    void LayoutChangedNotify() override { Calls.push_back("LayoutChangedNotify"); }
    void NotifyDesignerModified() override {}
    void GroupFlatListChanged() override { ++FlatListChanges; }
    void UpdateDataRowHeight(int FlatIndex) override {
        Calls.push_back("UpdateDataRowHeight " + std::to_string(FlatIndex));
    }
    int CalcGroupNodeRowHeight(TGroupDataTreeNodeKx* Node) override { return 20; }
    int CalcDataRowHeight() override { return 18; }
    void SetRecordGroupExpanded(int ViewRecNo, bool Expanded) override {
        Calls.push_back("SetRecordGroupExpanded " + std::to_string(ViewRecNo));
    }
    bool InternalUpdatingDatasetPos() override { return UpdatingPos; }
    void SetInternalUpdatingDatasetPos(bool Value) override { UpdatingPos = Value; }
    bool IsCurrentRowSelected() override { return RowSelected ? RowSelected() : false; }
    // Tests that answer footer values from an event set this, as the data grid does for its event.
    bool AggregateEventAssigned = false;
    bool DataGroupFooterAggregateEventAssigned() override { return AggregateEventAssigned; }
    bool FireDataGroupFooterAggregateValue(TPersistent*, TGridDataGroupFooterKx*, TGroupDataTreeNodeKx*, Variant&,
                                           TGridDataGroupFooterColumnItemKx*) override {
        return false;
    }
    bool FireDataGroupFooterFinalizeValue(TPersistent*, TGridDataGroupFooterKx*, Variant&,
                                          TGridDataGroupFooterColumnItemKx*) override {
        return false;
    }
    bool FireDataGroupFooterToDisplayText(TPersistent*, TGridDataGroupFooterKx*, const Variant&, String&,
                                          TGridDataGroupFooterColumnItemKx*) override {
        return false;
    }

    // As the data grid does: single rows go to the tree, anything else rebuilds it.
    void HandleMemTableEvent(int RowNum, TMTViewEventTypeKx Event, int OldRowNum) override {
        if (!Groups || !Groups->IsGroupingWorks()) {
            return;
        }
        TGridGroupDataTreeKx* Tree = Groups->GroupDataTree();
        switch (Event) {
        case mtRowInsertedKx:
            Tree->RecordInserted(RowNum);
            break;
        case mtRowChangedKx:
            Tree->RecordChanged(RowNum);
            break;
        case mtRowDeletedKx:
            Tree->RecordDeleted(RowNum);
            break;
        default:
            if (Tree->UpdateCount() == 0) {
                Tree->RebuildDataTreeEx(Table);
            }
        }
    }
};

inline Variant TKeyedLevel::GetKeyValue() {
    auto* Grid = dynamic_cast<TFakeGrid*>(DataGroups()->Grid());
    const auto Found = KeyById.find(Grid->Table->FieldByName(u"Id")->AsInteger());
    return Found != KeyById.end() ? Found->second : TGridDataGroupLevelKx::GetKeyValue();
}

struct TGroupRow {
    int Id;
    std::optional<String> Grp;
    int Sub;
    std::optional<int> Amount;
};

inline void AppendGroupRow(TDataSet* Table, const TGroupRow& Row) {
    Table->Append();
    Table->FieldByName(u"Id")->SetAsInteger(Row.Id);
    Table->FieldByName(u"Grp")->SetValue(Row.Grp ? Variant(*Row.Grp) : Null());
    Table->FieldByName(u"Sub")->SetAsInteger(Row.Sub);
    Table->FieldByName(u"Amount")->SetValue(Row.Amount ? Variant(*Row.Amount) : Null());
    Table->Post();
}

// Rows by view number 0..9 (Id = view number + 1).
inline const std::vector<TGroupRow>& TenRows() {
    static const std::vector<TGroupRow> Rows = {
        {1, u"B", 1, 10}, {2, u"A", 2, 20}, {3, std::nullopt, 1, 5}, {4, u"A", 1, std::nullopt}, {5, u"B", 2, 7},
        {6, u"A", 1, 3},  {7, u"C", 1, 1},  {8, u"B", 1, 2},         {9, std::nullopt, 2, 4},    {10, u"A", 2, 6}};
    return Rows;
}

inline TMemTableKx* MakeGroupTable(const std::vector<TGroupRow>& Rows) {
    TMemTableKx* Table = MakeTable(u"Groups");
    AddInteger(Table, u"Id");
    AddString(Table, u"Grp", 10, true);
    AddInteger(Table, u"Sub");
    AddInteger(Table, u"Amount");
    Table->Open();
    for (const TGroupRow& Row : Rows) {
        AppendGroupRow(Table, Row);
    }
    Table->First();
    return Table;
}

// The data children as text: a group as its key and its children in brackets, a record as its
// view number; "~" for a Null key.
inline std::string DescribeChildren(const TGroupDataTreeNodeKx* Node) {
    std::string Text;
    for (int I = 0; I < Node->Count(); ++I) {
        const TGroupDataTreeNodeKx* Child = Node->GetDataItem(I);
        if (!Text.empty()) {
            Text += ' ';
        }
        if (Child->NodeType() == dntDataSetRecordKx) {
            Text += std::to_string(Child->DataSetRecordViewNo());
            continue;
        }
        Text += Child->KeyValue().IsNull() ? std::string("~") : Utf8(VarToStr(Child->KeyValue()));
        Text += "(" + DescribeChildren(Child) + ")";
    }
    return Text;
}

// The flat list as text: "G:<key>" for a group, "F:<footer index>" for a footer, the view number
// for a record.
inline std::string DescribeFlat(const TGridGroupDataTreeKx& Tree) {
    std::string Text;
    for (int I = 0; I < Tree.FlatVisibleCount(); ++I) {
        const TGroupDataTreeNodeKx* Node = Tree.GetFlatVisibleItem(I);
        if (!Text.empty()) {
            Text += ' ';
        }
        switch (Node->NodeType()) {
        case dntDataGroupKx:
            Text += "G:" + (Node->KeyValue().IsNull() ? std::string("~") : Utf8(VarToStr(Node->KeyValue())));
            break;
        case dntDataGroupFooterKx:
            Text += "F:" + std::to_string(Node->DataGroupFooter()->Index());
            break;
        default:
            Text += std::to_string(Node->DataSetRecordViewNo());
        }
    }
    return Text;
}

} // namespace kx::test
