// DbUtilsKxFilterRowsSupport.h: the fixture of the tests that follow a column filter from its typed
// text to the rows the table keeps (test code only): a data grid over a table with a text, a number,
// a date and a boolean column, filled by the test; the grid's filter is applied as the filter
// drop-down builds it (BuildGridFilterText) into the table's Filter text.
#pragma once

#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKx.h"
#include "dbgrid/DBGridKxUnit.h"
#include "dbgrid/DbUtilsKx.h"
#include "dbgrid/STColumnFilterKx.h"
#include "platform/db/DataLink.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/ui/Forms.h"
#include "platform/ui/PlatformInit.h"
#include "tests/memtable/MemTableKxTestSupport.h"

#include <gtest/gtest.h>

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
        InitPlatform();
        InitDBGridsKxUnit();
        InitDbUtilsKxUnit();
        Form = New<TForm>(nullptr);
        Form->SetBounds(20, 20, 600, 300);
        Table = MakeTable(u"Rows");
        AddInteger(Table, u"Id");
        AddString(Table, u"Name", 20, true);
        auto* Qty = Table->MemTableData()->DataStruct()->CreateField<TMTNumericDataFieldKx>();
        Qty->SetFieldName(u"Qty");
        Qty->SetNumericDataType(fdtFloatKx);
        auto* Born = Table->MemTableData()->DataStruct()->CreateField<TMTDateTimeDataFieldKx>();
        Born->SetFieldName(u"Born");
        Born->SetDateTimeDataType(fdtDateTimeKx);
        AddBoolean(Table, u"Flag");
        Table->Open();
        Source = New<TDataSource>(nullptr);
        Source->SetDataSet(Table);
        Grid = New<TDBGridKx>(nullptr);
        Grid->SetParent(Form);
        Grid->SetBounds(0, 0, 580, 200);
        for (const char16_t* Name : {u"Name", u"Qty", u"Born", u"Flag"}) {
            Grid->Columns()->Add()->SetFieldName(Name);
        }
        Grid->SetDataSourceProp(Source);
        Form->Show();
    }
    void TearDown() override {
        Grid->Free();
        Source->Free();
        Table->Free();
        Form->Free();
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
    // The Ids the table keeps with Text as its filter; the table's errors pass on.
    std::vector<int> Passing(const String& Text) {
        // The grid need not follow: thousands of rows would be laid out again for every filter.
        Table->DisableControls();
        TScopeExit Enable([this] { Table->EnableControls(); });
        Table->SetFilter(Text);
        Table->SetFiltered(true);
        std::vector<int> Ids;
        for (Table->First(); !Table->Eof(); Table->Next()) {
            Ids.push_back(Table->FieldByName(u"Id")->AsInteger());
        }
        Table->SetFiltered(false);
        return Ids;
    }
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

    TForm* Form = nullptr;
    TMemTableKx* Table = nullptr;
    TDataSource* Source = nullptr;
    TDBGridKx* Grid = nullptr;

private:
    std::vector<TFilterRow> FRows;
};

} // namespace kx::test
