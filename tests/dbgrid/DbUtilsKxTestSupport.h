// DbUtilsKxTestSupport.h: the fixture of the column filter tests (test code only): a data grid on a
// shown form over a table of towns with a text, a number, a date, a key/pick-list and a lookup
// column, and the countries table the lookup reads.
#pragma once

#include "axisgrid/DBLookupDataKx.h"
#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKx.h"
#include "dbgrid/DBGridKxParts.h"
#include "dbgrid/DBGridKxUnit.h"
#include "dbgrid/DbUtilsKx.h"
#include "dbgrid/STColumnFilterKx.h"
#include "platform/classes/Strings.h"
#include "platform/db/DataLink.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/ui/Forms.h"
#include "platform/ui/PlatformInit.h"
#include "tests/memtable/MemTableKxTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace kx::test {

struct TTownRow {
    int Id;
    Variant City;
    Variant Qty;
    Variant Born;
    const char16_t* Kind; // key: "1" shown as Yes, "2" as No
    Variant CountryId;
};

// Rows chosen so that each filter of the tests keeps some rows and drops others.
inline std::vector<TTownRow> TownRows() {
    return {
        {1, Variant(u"Moscow"), Variant(2.5), VarFromDateTime(EncodeDate(2020, 2, 1)), u"1", Variant(1)},
        {2, Variant(u"O'Neil"), Variant(10.0), VarFromDateTime(EncodeDate(2021, 3, 4)), u"2", Variant(2)},
        {3, Variant(u"Mos Street"), Variant(15.0), Null(), u"1", Variant(1)},
        {4, Variant(u"Oslo"), Null(), VarFromDateTime(EncodeDate(2019, 12, 31)), u"2", Null()},
        {5, Variant(u"Moskva"), Variant(20.0), VarFromDateTime(EncodeDate(2020, 2, 1)), u"1", Variant(3)},
        {6, Null(), Variant(1.0), VarFromDateTime(EncodeDate(2022, 1, 1)), u"2", Variant(2)},
    };
}

inline void AddFloat(TCustomMemTableKx* Table, const String& Name) {
    auto* Field = Table->MemTableData()->DataStruct()->CreateField<TMTNumericDataFieldKx>();
    Field->SetFieldName(Name);
    Field->SetNumericDataType(fdtFloatKx);
}

inline void AddDateTime(TCustomMemTableKx* Table, const String& Name) {
    auto* Field = Table->MemTableData()->DataStruct()->CreateField<TMTDateTimeDataFieldKx>();
    Field->SetFieldName(Name);
    Field->SetDateTimeDataType(fdtDateTimeKx);
}

// The Ids ("Id") the table keeps with Text as its filter; the table's errors pass on. The grids
// need not follow: thousands of rows would be laid out again for every filter.
inline std::vector<int> FilteredIds(TMemTableKx* Table, const String& Text) {
    Table->DisableControls();
    TScopeExit Enable([Table] { Table->EnableControls(); });
    Table->SetFilter(Text);
    Table->SetFiltered(true);
    std::vector<int> Ids;
    for (Table->First(); !Table->Eof(); Table->Next()) {
        Ids.push_back(Table->FieldByName(u"Id")->AsInteger());
    }
    Table->SetFiltered(false);
    return Ids;
}

// A shown form with a data grid over Table, one column per field name.
class TFilterGridScene {
public:
    void Make(TMemTableKx* Table, std::initializer_list<const char16_t*> FieldNames) {
        InitPlatform();
        InitDBGridsKxUnit();
        InitDbUtilsKxUnit();
        Form = New<TForm>(nullptr);
        Form->SetBounds(20, 20, 600, 300);
        Source = New<TDataSource>(nullptr);
        Source->SetDataSet(Table);
        Grid = New<TDBGridKx>(nullptr);
        Grid->SetParent(Form);
        Grid->SetBounds(0, 0, 580, 200);
        for (const char16_t* Name : FieldNames) {
            Grid->Columns()->Add()->SetFieldName(Name);
        }
        Grid->SetDataSourceProp(Source);
    }
    // The grid first: it lets go of the source, the source of the table.
    void Free() {
        Grid->Free();
        Source->Free();
        Form->Free();
    }

    TForm* Form = nullptr;
    TDataSource* Source = nullptr;
    TDBGridKx* Grid = nullptr;
};

class ColumnFilterFixture : public ::testing::Test {
protected:
    void SetUp() override {
        InitPlatform();
        InitDBGridsKxUnit();
        InitDbUtilsKxUnit();
        Countries = MakeTable(u"Countries");
        AddInteger(Countries, u"CountryId");
        AddString(Countries, u"Name", 20, true);
        Countries->Open();
        const char16_t* Names[] = {u"Russia", u"Ireland", u"Norway"};
        for (int I = 0; I < 3; ++I) {
            Countries->Append();
            Countries->FieldByName(u"CountryId")->SetAsInteger(I + 1);
            Countries->FieldByName(u"Name")->SetAsString(Names[I]);
            Countries->Post();
        }
        Table = MakeTable(u"Towns");
        AddInteger(Table, u"Id");
        AddString(Table, u"City", 20, true);
        AddFloat(Table, u"Qty");
        AddDateTime(Table, u"Born");
        AddString(Table, u"Kind", 5, true);
        AddInteger(Table, u"CountryId");
        Table->Open();
        for (const TTownRow& Row : TownRows()) {
            Table->Append();
            Table->FieldByName(u"Id")->SetAsInteger(Row.Id);
            Table->FieldByName(u"City")->SetValue(Row.City);
            Table->FieldByName(u"Qty")->SetValue(Row.Qty);
            Table->FieldByName(u"Born")->SetValue(Row.Born);
            Table->FieldByName(u"Kind")->SetAsString(Row.Kind);
            Table->FieldByName(u"CountryId")->SetValue(Row.CountryId);
            Table->Post();
        }
        Table->First();
        Scene.Make(Table, {u"City", u"Qty", u"Born", u"Kind", u"CountryId", u"Id"});
        Form = Scene.Form;
        Source = Scene.Source;
        Grid = Scene.Grid;
        Kind()->KeyList()->Add(u"1");
        Kind()->KeyList()->Add(u"2");
        Kind()->PickList()->Add(u"Yes");
        Kind()->PickList()->Add(u"No");
        TDBLookupDataKx* Lookup = Country()->LookupParams();
        Lookup->SetKeyFieldNames(u"CountryId");
        Lookup->SetLookupDataSet(Countries);
        Lookup->SetLookupKeyFieldNames(u"CountryId");
        Lookup->SetLookupDisplayFieldName(u"Name");
        Form->Show();
    }
    void TearDown() override {
        Scene.Free();
        Table->Free();
        Countries->Free();
    }

    TColumnKx* Col(int Index) { return Grid->Columns()->GetColumn(Index); }
    TColumnKx* City() { return Col(0); }
    TColumnKx* Qty() { return Col(1); }
    TColumnKx* Born() { return Col(2); }
    TColumnKx* Kind() { return Col(3); }
    TColumnKx* Country() { return Col(4); }
    TSTColumnFilterKx* Filter(TColumnKx* Column) { return Column->STFilter(); }

    TFilterGridScene Scene;
    TForm* Form = nullptr;
    TMemTableKx* Countries = nullptr;
    TMemTableKx* Table = nullptr;
    TDataSource* Source = nullptr;
    TDBGridKx* Grid = nullptr;
};

} // namespace kx::test
