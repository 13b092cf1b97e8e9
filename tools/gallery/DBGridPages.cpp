// DBGridPages.cpp: see the header. The grids are TDBGridKx over in-memory tables made here.
#include "DBGridPages.h"

#include "FoundationPages.h"
#include "PageHelpers.h"

#include "axisgrid/DBSumListKx.h"
#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKx.h"
#include "dbgrid/DBGridKxFooters.h"
#include "dbgrid/DBGridKxParams.h"
#include "dbgrid/DBGridKxParts.h"
#include "memtable/MTDataStructKx.h"
#include "memtable/MemTableDataKx.h"
#include "memtable/MemTableKx.h"
#include "memtable/TreeListSettingsKx.h"
#include "platform/db/DataLink.h"
#include "platform/db/Field.h"
#include "platform/ui/Forms.h"

#include <string>

namespace kx {
namespace {

// Builds four gallery pages of the data grid and the helpers that other pages borrow. Each page
// makes an in-memory table, puts one or more grids on a form over it, sets them up, shows the
// form, lets pending messages run and saves the window as an image. Tables are created without an
// owner and freed by hand, while grids and data sources belong to the form and go with it. Fields
// are created before the table opens, and column settings follow the binding of the grid to its
// data source.
TMemTableKx* NewDBGridSampleTable(bool Tree) {
    TMemTableKx* Table = New<TMemTableKx>(nullptr);
    Table->SetOptions({mtoPersistentStructKx});
    TMTDataStructKx* Struct = Table->MemTableData()->DataStruct();
    auto AddInt = [&](const char16_t* Name) {
        auto* F = Struct->CreateField<TMTNumericDataFieldKx>();
        F->SetFieldName(Name);
        F->SetNumericDataType(fdtIntegerKx);
    };
    auto AddText = [&](const char16_t* Name, int Size) {
        auto* F = Struct->CreateField<TMTStringDataFieldKx>();
        F->SetFieldName(Name);
        F->SetSize(Size);
    };
    AddInt(u"Id");
    if (Tree) {
        AddInt(u"ParentId");
    }
    AddText(u"Name", 20);
    if (!Tree) {
        AddText(u"City", 20);
        AddInt(u"Calls");
        AddInt(u"Minutes");
    }
    Table->Open();
    return Table;
}

// Expects an open table with the non-tree fields, since it looks up Calls and Minutes by name. Ids
// run from 1 to 6 in row order, and Anna is left current.
void FillPeople(TMemTableKx* Table) {
    const struct {
        const char16_t* Name;
        const char16_t* City;
        int Calls;
        int Minutes;
    } Rows[] = {
        {u"Anna", u"Tver", 12, 340}, {u"Boris", u"Omsk", 7, 95},    {u"Clara", u"Kazan", 21, 610},
        {u"Dmitri", u"Perm", 3, 40}, {u"Elena", u"Sochi", 15, 275}, {u"Fedor", u"Ufa", 9, 130},
    };
    int Id = 1;
    for (const auto& R : Rows) {
        Table->Append();
        Table->FieldByName(u"Id")->SetAsInteger(Id++);
        Table->FieldByName(u"Name")->SetAsString(R.Name);
        Table->FieldByName(u"City")->SetAsString(R.City);
        Table->FieldByName(u"Calls")->SetAsInteger(R.Calls);
        Table->FieldByName(u"Minutes")->SetAsInteger(R.Minutes);
        Table->Post();
    }
    Table->First();
}

// The form is both owner and parent, so freeing the form also frees the grid. Source is only
// referenced here.
TDBGridKx* PutGrid(TForm* Form, TDataSource* Source, int Left, int Top, int Width, int Height) {
    auto* Grid = New<TDBGridKx>(Form);
    Grid->SetBounds(Left, Top, Width, Height);
    Grid->SetParent(Form);
    Grid->SetDataSourceProp(Source);
    return Grid;
}

// Widths go by column position, so call this after the grid has its data source and after any
// reordering. Surplus widths are ignored, and columns past the end of the list keep the width they
// had.
void SetWidths(TDBGridKx* Grid, std::initializer_list<int> Widths) {
    int I = 0;
    for (int W : Widths) {
        if (I < Grid->Columns()->Count()) {
            Grid->Columns()->GetColumn(I++)->SetWidth(W);
        }
    }
}

// Titles, indicator, a frozen and a contra column, two footer rows, extended vertical lines.
void MainPage(const char* Look) {
    TMemTableKx* Table = NewDBGridSampleTable(false);
    FillPeople(Table);
    TForm* Form = NewPageForm(u"Data grid", 470, 272);
    auto* Source = New<TDataSource>(Form);
    Source->SetDataSet(Table);
    TDBGridKx* Grid = PutGrid(Form, Source, 10, 10, 450, 230);
    // The widths add up to 280 in a grid 450 wide, which leaves empty space on the right for the
    // extended vertical lines.
    SetWidths(Grid, {30, 70, 70, 50, 60});
    Grid->SetFrozenCols(1);
    Grid->SetContraColCount(1);
    Grid->SetFooterRowCount(2);
    Grid->GridLineParams()->PutVertEmptySpaceStyle(dessSolidKx);
    Grid->SetOptionsKx(Grid->OptionsKx() | TDBGridKxOptions{dghFooter3D});
    Grid->Columns()->GetColumn(1)->Title()->SetSortMarker(smUpKx);
    TColumnKx* Name = Grid->Columns()->GetColumn(1);
    // Footers are added in row order: the first one added is index 0 and fills the upper footer
    // row, the second is index 1 and fills the lower.
    Name->Footers()->Add()->SetValueType(fvtStaticText);
    Name->Footers()->GetFooter(0)->SetValue(u"Total");
    Name->Footers()->Add()->SetValueType(fvtStaticText);
    Name->Footers()->GetFooter(1)->SetValue(u"Records");
    // Columns 3 and 4 are Calls and Minutes. The upper row sums them, 12 + 7 + 21 + 3 + 15 + 9 =
    // 67 for Calls and 1490 for Minutes, and the lower row counts the six records, level with the
    // Total and Records labels.
    for (int Col : {3, 4}) {
        TColumnKx* Column = Grid->Columns()->GetColumn(Col);
        Column->Footers()->Add()->SetValueType(fvtSum);
        Column->Footers()->Add()->SetValueType(fvtCount);
    }
    Grid->SumList()->SetActive(true);
    Form->Show();
    Grid->SetFocus();
    // Moves from Anna to Clara, the third record, so the current row is not simply the first.
    Table->MoveBy(2);
    Application()->ProcessMessages();
    SaveWindow(Form->Handle(), PageFileName("dbgrid", Look).c_str());
    // The form goes first, taking the grid and source bound to the table with it, so nothing on
    // the page still refers to the table when it is freed.
    Form->Free();
    Table->Free();
}

// Nine records form three roots: Gateway with Inputs (Door, Window) and Outputs (Siren), Numbers
// with Owner, and Log alone. Each parent is listed before its children.
void TreePage(const char* Look) {
    TMemTableKx* Table = NewDBGridSampleTable(true);
    const struct {
        int Id, Parent;
        const char16_t* Name;
    } Rows[] = {
        {1, 0, u"Gateway"}, {2, 1, u"Inputs"},  {3, 2, u"Door"},  {4, 2, u"Window"}, {5, 1, u"Outputs"},
        {6, 5, u"Siren"},   {7, 0, u"Numbers"}, {8, 7, u"Owner"}, {9, 0, u"Log"},
    };
    for (const auto& R : Rows) {
        Table->Append();
        Table->FieldByName(u"Id")->SetAsInteger(R.Id);
        // A parent of 0 in the list means a root, whose ParentId is left unset rather than stored
        // as 0.
        if (R.Parent != 0) {
            Table->FieldByName(u"ParentId")->SetAsInteger(R.Parent);
        }
        Table->FieldByName(u"Name")->SetAsString(R.Name);
        Table->Post();
    }
    Table->TreeList()->SetKeyFieldName(u"Id");
    Table->TreeList()->SetRefParentFieldName(u"ParentId");
    Table->TreeList()->SetActive(true);
    Table->TreeList()->FullExpand();
    Table->First();
    TForm* Form = NewPageForm(u"Data grid tree", 330, 240);
    auto* Source = New<TDataSource>(Form);
    Source->SetDataSet(Table);
    TDBGridKx* Grid = PutGrid(Form, Source, 10, 10, 310, 220);
    // The tree column first.
    Grid->Columns()->GetColumn(2)->SetIndex(0);
    SetWidths(Grid, {150, 40, 50});
    Form->Show();
    Application()->ProcessMessages();
    SaveWindow(Form->Handle(), PageFileName("dbgrid-tree", Look).c_str());
    Form->Free();
    Table->Free();
}

// The table is open but has no records. Its five columns still exist because they come from the
// field definitions, so the widths apply as usual.
void EmptyPage(const char* Look) {
    TMemTableKx* Table = NewDBGridSampleTable(false);
    TForm* Form = NewPageForm(u"Data grid empty", 330, 170);
    auto* Source = New<TDataSource>(Form);
    Source->SetDataSet(Table);
    TDBGridKx* Grid = PutGrid(Form, Source, 10, 10, 310, 150);
    SetWidths(Grid, {30, 70, 70, 50, 60});
    Grid->EmptyDataInfo()->SetActive(true);
    Form->Show();
    Application()->ProcessMessages();
    SaveWindow(Form->Handle(), PageFileName("dbgrid-empty", Look).c_str());
    Form->Free();
    Table->Free();
}

// One small grid per marker style, its first column sorted up and its second down.
void SortMarkersPage(const char* Look) {
    TMemTableKx* Table = NewDBGridSampleTable(false);
    FillPeople(Table);
    TForm* Form = NewPageForm(u"Sort markers", 560, 300);
    auto* Source = New<TDataSource>(Form);
    Source->SetDataSet(Table);
    const struct {
        TSortMarkerStyleKx Style;
        const char16_t* Caption;
    } Styles[] = {{smstClassicKx, u"Classic"},
                  {smst3DFrameKx, u"3-D frame"},
                  {smstFrameKx, u"Frame"},
                  {smstSolidKx, u"Solid"},
                  {smstThemeDefinedKx, u"Theme"}};
    int I = 0;
    for (const auto& S : Styles) {
        // Three grids to a row: the fifth style, I = 4, lands at Left 10 + 1 * 182 = 192 and Top
        // 10 + 1 * 140 = 150. Its grid starts 16 lower, under the label, and ends at 282, inside
        // the 300-high form.
        const int Left = 10 + (I % 3) * 182;
        const int Top = 10 + (I / 3) * 140;
        PageLabel(Form, Left, Top, S.Caption);
        TDBGridKx* Grid = PutGrid(Form, Source, Left, Top + 16, 176, 116);
        SetWidths(Grid, {30, 70, 70});
        // Hides Id, Calls and Minutes, leaving Name and City. Hidden columns keep their index, so
        // the markers below still address 1 and 2.
        for (int Hidden : {0, 3, 4}) {
            Grid->Columns()->GetColumn(Hidden)->SetVisible(false);
        }
        Grid->TitleParams()->SetSortMarkerStyle(S.Style);
        Grid->SetOptionsKx(Grid->OptionsKx() | TDBGridKxOptions{dghMultiSortMarking});
        Grid->Columns()->GetColumn(1)->Title()->SetSortMarker(smUpKx);
        Grid->Columns()->GetColumn(2)->Title()->SetSortMarker(smDownKx);
        ++I;
    }
    Form->Show();
    Application()->ProcessMessages();
    SaveWindow(Form->Handle(), PageFileName("dbgrid-sortmarkers", Look).c_str());
    Form->Free();
    Table->Free();
}

} // namespace

// The caller owns the table and must free it.
TMemTableKx* NewGallerySampleTable() {
    TMemTableKx* Table = NewDBGridSampleTable(false);
    FillPeople(Table);
    return Table;
}

// Left closed so that a caller can still add fields, as the multi-title page does with Street. The
// caller opens, fills and frees it.
TMemTableKx* NewGalleryPeopleTable() {
    TMemTableKx* Table = New<TMemTableKx>(nullptr);
    Table->SetOptions({mtoPersistentStructKx});
    TMTDataStructKx* Struct = Table->MemTableData()->DataStruct();
    auto* Id = Struct->CreateField<TMTNumericDataFieldKx>();
    Id->SetFieldName(u"Id");
    Id->SetNumericDataType(fdtIntegerKx);
    auto* Name = Struct->CreateField<TMTStringDataFieldKx>();
    Name->SetFieldName(u"Name");
    Name->SetSize(20);
    auto* City = Struct->CreateField<TMTStringDataFieldKx>();
    City->SetFieldName(u"City");
    City->SetSize(20);
    return Table;
}

// DataSet stays the caller's to free, after Form. Pass it open, with its fields in place, so that
// there are columns to take Widths.
TDBGridKx* PutGalleryDataGrid(TForm* Form, TDataSet* DataSet, int Left, int Top, int Width, int Height,
                              std::initializer_list<int> Widths) {
    auto* Source = New<TDataSource>(Form);
    Source->SetDataSet(DataSet);
    TDBGridKx* Grid = PutGrid(Form, Source, Left, Top, Width, Height);
    SetWidths(Grid, Widths);
    return Grid;
}

void DBGridPages(const char* Look) {
    MainPage(Look);
    TreePage(Look);
    EmptyPage(Look);
    SortMarkersPage(Look);
}

} // namespace kx
