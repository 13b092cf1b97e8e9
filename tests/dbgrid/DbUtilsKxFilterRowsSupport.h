// DbUtilsKxFilterRowsSupport.h: the fixture of the tests that follow a column filter from its typed
// text to the rows the table keeps (test code only): a data grid over a table with a text, a number,
// a date and a boolean column, filled by the test; the grid's filter is applied as the filter
// drop-down builds it (BuildGridFilterText) into the table's Filter text.
#pragma once

#include "tests/dbgrid/DbUtilsKxTestSupport.h"

#include <functional>
#include <vector>

namespace kx::test {

struct TFilterRow {
    int Id;
    Variant Name; // text
    Variant Qty;  // number
    Variant Born; // date and time
    Variant Flag; // boolean
};

using TFilterRowPredicate = std::function<bool(const TFilterRow&)>;

class FilterRowsFixture : public ::testing::Test {
public:
    enum TFilterColumn { fcName, fcQty, fcBorn, fcFlag };

protected:
    void SetUp() override {
        Table = MakeTable(u"Rows");
        AddInteger(Table, u"Id");
        AddString(Table, u"Name", 20, true);
        AddFloat(Table, u"Qty");
        AddDateTime(Table, u"Born");
        AddBoolean(Table, u"Flag");
        Table->Open();
        Scene.Make(Table, {u"Name", u"Qty", u"Born", u"Flag"});
        Grid = Scene.Grid;
        Scene.Form->Show();
    }
    void TearDown() override {
        Scene.Free();
        Table->Free();
    }

    void Fill(const std::vector<TFilterRow>& Rows) {
        FRows = Rows;
        Table->DisableControls();
        for (const TFilterRow& Row : Rows) {
            Table->Append();
            Table->FieldByName(u"Id")->SetAsInteger(Row.Id);
            Table->FieldByName(u"Name")->SetValue(Row.Name);
            Table->FieldByName(u"Qty")->SetValue(Row.Qty);
            Table->FieldByName(u"Born")->SetValue(Row.Born);
            Table->FieldByName(u"Flag")->SetValue(Row.Flag);
            Table->Post();
        }
        Table->EnableControls();
    }

    TColumnKx* Col(TFilterColumn Column) { return Grid->Columns()->GetColumn(Column); }
    TSTColumnFilterKx* Filter(TFilterColumn Column) { return Col(Column)->STFilter(); }
    void ClearFilters() {
        for (int I = 0; I < Grid->Columns()->Count(); ++I) {
            Grid->Columns()->GetColumn(I)->STFilter()->Clear();
        }
    }

    // The grid's filter as the filter drop-down writes it.
    String GridFilterText() {
        String Result;
        BuildGridFilterText(Grid, STFilterExpressionToFilterText, nullptr, false, true, false, true, Result);
        return Result;
    }
    std::vector<int> Passing(const String& Text) { return FilteredIds(Table, Text); }
    std::vector<int> Applied() { return Passing(GridFilterText()); }
    std::vector<int> Kept(const TFilterRowPredicate& Keeps) const {
        std::vector<int> Ids;
        for (const TFilterRow& Row : FRows) {
            if (Keeps(Row)) {
                Ids.push_back(Row.Id);
            }
        }
        return Ids;
    }
    const std::vector<TFilterRow>& Rows() const { return FRows; }

    TFilterGridScene Scene;
    TMemTableKx* Table = nullptr;
    TDBGridKx* Grid = nullptr;

private:
    std::vector<TFilterRow> FRows;
};

} // namespace kx::test
