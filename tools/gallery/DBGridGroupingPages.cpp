// DBGridGroupingPages.cpp: see the header. Both grids show the same calls table: Region, City,
// Plan, Name, Calls and Minutes.
#include "DBGridGroupingPages.h"

#include "DBGridPages.h"
#include "FoundationPages.h"
#include "PageHelpers.h"

#include "axisgrid/DBGridKxGrouping.h"
#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKx.h"
#include "dbgrid/DBGridKxParts.h"
#include "memtable/MTDataStructKx.h"
#include "memtable/MemTableDataKx.h"
#include "memtable/MemTableKx.h"
#include "platform/db/Field.h"
#include "platform/ui/Forms.h"

namespace kx {

namespace {

// Shows two grids grouped over equal data: one by Region and City with footer rows, the other by
// Region, City and Plan with the footers in the group rows and the grouping panel visible. One
// function fills a table and another puts a grid over it, lays out its columns, adds a level for
// each name it is given, sets up the sums and switches grouping on. The page function then alters
// the second grid's levels, which it reaches as active levels, so grouping must already be on.
TMemTableKx* NewGroupingPageTable() {
    TMemTableKx* Table = NewGalleryPeopleTable();
    TMTDataStructKx* Struct = Table->MemTableData()->DataStruct();
    // The added fields are created before the table is opened, since its rows are filled through
    // them.
    for (const char16_t* Name : {u"Region", u"Plan"}) {
        auto* F = Struct->CreateField<TMTStringDataFieldKx>();
        F->SetFieldName(Name);
        F->SetSize(10);
    }
    for (const char16_t* Name : {u"Calls", u"Minutes"}) {
        auto* F = Struct->CreateField<TMTNumericDataFieldKx>();
        F->SetFieldName(Name);
        F->SetNumericDataType(fdtIntegerKx);
    }
    Table->Open();
    const struct {
        const char16_t* Region;
        const char16_t* City;
        const char16_t* Plan;
        const char16_t* Name;
        int Calls;
        int Minutes;
    } Rows[] = {
        {u"North", u"Tver", u"Basic", u"Anna", 12, 340},   {u"North", u"Tver", u"Plus", u"Boris", 7, 95},
        {u"North", u"Pskov", u"Basic", u"Clara", 21, 610}, {u"South", u"Sochi", u"Plus", u"Dmitri", 3, 40},
        {u"South", u"Sochi", u"Basic", u"Elena", 15, 275}, {u"South", u"Rostov", u"Plus", u"Fedor", 9, 130},
        {u"North", u"Tver", u"Basic", u"Galina", 5, 60},
    };
    int Id = 1;
    // Galina's row comes last although it belongs with Anna's in North, Tver, Basic, so the groups
    // do not simply follow the order of entry. Calls add up to 45 for North (12 + 7 + 21 + 5) and
    // 27 for South (3 + 15 + 9).
    for (const auto& R : Rows) {
        Table->Append();
        Table->FieldByName(u"Id")->SetAsInteger(Id++);
        Table->FieldByName(u"Region")->SetAsString(R.Region);
        Table->FieldByName(u"City")->SetAsString(R.City);
        Table->FieldByName(u"Plan")->SetAsString(R.Plan);
        Table->FieldByName(u"Name")->SetAsString(R.Name);
        Table->FieldByName(u"Calls")->SetAsInteger(R.Calls);
        Table->FieldByName(u"Minutes")->SetAsInteger(R.Minutes);
        Table->Post();
    }
    Table->First();
    return Table;
}

// Name, Calls and Minutes, then the grouped columns (hidden as a drop on the panel hides them).
TDBGridKx* PutGroupingGrid(TForm* Form, TMemTableKx* Table, int Left, int Width,
                           std::initializer_list<const char16_t*> Levels) {
    TDBGridKx* Grid = PutGalleryDataGrid(Form, Table, Left, 10, Width, 330, {});
    // The columns are cleared and added anew to fix their order, on which the numbered accesses
    // below depend: 0 is Name, 1 Calls, 2 Minutes.
    Grid->Columns()->Clear();
    for (const char16_t* Name : {u"Name", u"Calls", u"Minutes", u"Region", u"City", u"Plan"}) {
        Grid->Columns()->Add()->SetFieldName(Name);
    }
    Grid->Columns()->GetColumn(0)->SetWidth(80);
    Grid->Columns()->GetColumn(1)->SetWidth(50);
    Grid->Columns()->GetColumn(2)->SetWidth(60);
    TDBGridKxDataGroupsKx* Groups = Grid->DataGrouping();
    // Called once the full set of columns stands, before levels and footer items are tied to them.
    Groups->ColumnsLoaded();
    // One colour for each level, taken by position, so Levels may name three fields at most.
    const TColor Colors[] = {static_cast<TColor>(0xE8D8C8), static_cast<TColor>(0xD8ECF4),
                             static_cast<TColor>(0xE0F0E0)};
    int I = 0;
    for (const char16_t* Name : Levels) {
        TGridDataGroupLevelKx* Level = Groups->GroupLevels()->Add();
        // The level's column is looked up by field name and then hidden. A name that matches no
        // column would leave the level without one, yet still use up a colour.
        for (int C = 0; C < Grid->Columns()->Count(); ++C) {
            if (Grid->Columns()->GetColumn(C)->FieldName() == Name) {
                Level->SetColumn(Grid->Columns()->GetColumn(C));
                Grid->Columns()->GetColumn(C)->SetVisible(false);
            }
        }
        Level->SetColor(Colors[I++]);
    }
    TGridDataGroupFooterKx* Footer = Groups->Footers()->Add();
    Footer->SetVisible(true);
    // Calls and Minutes are the number columns. Each footer item is found through its column, so
    // the code does not rely on items and columns sharing an index.
    for (int C : {1, 2}) {
        Footer->ColumnItems()
            ->GetItem(Footer->ColumnItems()->ItemIndexByColumn(Grid->Columns()->GetColumn(C)))
            ->SetValueType(gfvSumKx);
    }
    // The expanded state is set before grouping is switched on, so that the groups start open and
    // their rows can be seen.
    Groups->SetDefaultStateExpanded(true);
    Groups->SetActive(true);
    return Grid;
}

} // namespace

void DBGridGroupingPages(const char* Look) {
    TMemTableKx* Table = NewGroupingPageTable();
    // Despite its name this is the second grid's table. With separate tables neither grid shares a
    // current record with the other.
    TMemTableKx* Panel = NewGroupingPageTable();
    TForm* Form =
        NewPageForm(u"Data grid grouping: footers, footers in the group row and the grouping panel", 730, 350);
    PutGroupingGrid(Form, Table, 10, 320, {u"Region", u"City"});
    TDBGridKx* Three = PutGroupingGrid(Form, Panel, 340, 380, {u"Region", u"City", u"Plan"});
    // Levels 0, 1 and 2 are Region, City and Plan, in the order of the list passed above.
    Three->DataGrouping()->GetActiveGroupLevels(0)->SetFooterInGroupRow(true);
    Three->DataGrouping()->GetActiveGroupLevels(1)->SetFooterInGroupRow(true);
    Three->DataGrouping()->GetActiveGroupLevels(2)->SetFooterInGroupRow(true);
    Three->DataGrouping()->SetGroupPanelVisible(true);
    Form->Show();
    Application()->ProcessMessages();
    SaveWindow(Form->Handle(), PageFileName("dbgrid-grouping", Look).c_str());
    // The grids go with the form, before the tables they show.
    Form->Free();
    Panel->Free();
    Table->Free();
}

} // namespace kx
