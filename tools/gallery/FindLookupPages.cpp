// FindLookupPages.cpp: see the header. The find dialog is shown modeless over a grid of people; the
// tree page's grid shows a tree-view table. The lookup grid and the pop-up list a table of cities.
#include "FindLookupPages.h"

#include "DBGridPages.h"
#include "FoundationPages.h"
#include "PageHelpers.h"

#include "dbgrid/DBGridKx.h"
#include "dbgrid/DBGridKxParts.h"
#include "editors/DBComboBoxKx.h"
#include "gridbase/SpecRowKx.h"
#include "gridservices/DBGridKxFindDlg.h"
#include "gridservices/DBLookupGridKx.h"
#include "gridservices/PopupDataGridKx.h"
#include "memtable/MTDataStructKx.h"
#include "memtable/MemTableDataKx.h"
#include "memtable/MemTableKx.h"
#include "memtable/TreeListSettingsKx.h"
#include "platform/db/DataLink.h"
#include "platform/db/Field.h"
#include "platform/ui/Forms.h"

namespace kx {

namespace {

// Fills small in-memory tables, shows them in grids or a pop-up list, and saves one picture for
// each page. A page function builds its own table, shows its window, handles pending messages so
// that the painting is done, saves, and then frees things in reverse: the window first, then the
// data source if it made one, then the table. NewFindPageTable serves the two runs of the find
// dialog; with Tree it adds the ParentId field and sets up the tree list before Open. NewCityTable
// serves the other two pages.
TMemTableKx* NewFindPageTable(bool Tree) {
    TMemTableKx* Table = NewGalleryPeopleTable();
    if (Tree) {
        auto* Parent = Table->MemTableData()->DataStruct()->CreateField<TMTNumericDataFieldKx>();
        Parent->SetFieldName(u"ParentId");
        Parent->SetNumericDataType(fdtIntegerKx);
        Table->TreeList()->SetKeyFieldName(u"Id");
        Table->TreeList()->SetRefParentFieldName(u"ParentId");
        Table->TreeList()->SetActive(true);
    }
    Table->Open();
    const char16_t* Names[] = {u"Anna Roberts", u"Boris", u"Clara", u"Dora"};
    const char16_t* Cities[] = {u"Tver", u"Rostov", u"Kazan", u"Omsk"};
    for (int I = 0; I < 4; ++I) {
        Table->Append();
        Table->FieldByName(u"Id")->SetAsInteger(I + 1);
        Table->FieldByName(u"Name")->SetAsString(Names[I]);
        Table->FieldByName(u"City")->SetAsString(Cities[I]);
        // The first record gets no ParentId and so becomes the root; records 2 to 4 point to Id 1
        // and hang below it.
        if (Tree && I > 0) {
            Table->FieldByName(u"ParentId")->SetAsInteger(1);
        }
        Table->Post();
    }
    // Appending leaves the cursor on the last record, so it is moved back for the page to start at
    // the top.
    Table->First();
    return Table;
}

void FindDialogPage(const char* Look, bool Tree) {
    TMemTableKx* Table = NewFindPageTable(Tree);
    TForm* Form = NewPageForm(u"Data grid", 320, 160);
    TDBGridKx* Grid = PutGalleryDataGrid(Form, Table, 10, 10, 300, 140, {30, 110, 80});
    Form->Show();
    Grid->SetSelectedIndex(1);
    ShowGridFindDialog(Grid, u"ro", String(), TColumnFieldsArrKx(), false);
    Application()->ProcessMessages();
    // The dialog is fetched through a function and only closed afterwards, not freed, as this page
    // did not create it. It must still be open when its image is taken.
    TDBGridKxFindDlg* Dialog = DBGridKxFindDlg();
    SaveWindow(Dialog->Handle(), PageFileName(Tree ? "finddialog-tree" : "finddialog", Look).c_str());
    Dialog->Close();
    // The grid on the form reads from the table, so the form has to go first.
    Form->Free();
    Table->Free();
}

// Reuses the people table's fields for other data: Name holds the city and City holds its region,
// which is why the pages below list Name;City.
TMemTableKx* NewCityTable() {
    TMemTableKx* Table = NewGalleryPeopleTable();
    Table->Open();
    const char16_t* Cities[] = {u"Tver", u"Rostov", u"Kazan", u"Omsk", u"Perm", u"Samara", u"Tula", u"Ufa"};
    const char16_t* Regions[] = {u"North", u"South", u"Volga", u"Siberia", u"Urals", u"Volga", u"Centre", u"Urals"};
    for (int I = 0; I < 8; ++I) {
        Table->Append();
        Table->FieldByName(u"Id")->SetAsInteger(I + 1);
        Table->FieldByName(u"Name")->SetAsString(Cities[I]);
        Table->FieldByName(u"City")->SetAsString(Regions[I]);
        Table->Post();
    }
    Table->First();
    return Table;
}

void LookupGridPage(const char* Look) {
    TMemTableKx* Table = NewCityTable();
    TDataSource* Source = New<TDataSource>(nullptr);
    Source->SetDataSet(Table);
    TForm* Form = NewPageForm(u"Lookup grid", 240, 200);
    TDBLookupGridKx* Grid = New<TDBLookupGridKx>(Form);
    Grid->SetParent(Form);
    Grid->SetBounds(10, 10, 220, 150);
    Grid->SetListSource(Source);
    Grid->SetKeyField(u"Id");
    Grid->SetListField(u"Name;City");
    Grid->SetShowTitles(true);
    Grid->SpecRow()->SetCellsText(u"(нет);");
    // The records have Ids 1 to 8, so the value 0 of the special row cannot clash with a real key.
    Grid->SpecRow()->SetValue(Variant(0));
    Grid->SpecRow()->SetVisible(true);
    Grid->SetRowCount(6);
    Form->Show();
    // Key 3 is the record Kazan, Volga.
    Grid->SetKeyValue(Variant(3));
    Application()->ProcessMessages();
    SaveWindow(Form->Handle(), PageFileName("lookupgrid", Look).c_str());
    Form->Free();
    Source->Free();
    Table->Free();
}

void PopupDataGridPage(const char* Look) {
    TMemTableKx* Table = NewCityTable();
    TDataSource* Source = New<TDataSource>(nullptr);
    Source->SetDataSet(Table);
    TPopupDataGridKx* Popup = New<TPopupDataGridKx>(nullptr);
    Popup->SetListBinding(Source, u"Id", u"Name;City", 0);
    Popup->SetBounds(100, 100, 200, 100);
    Popup->SetRowCount(5);
    Popup->SetClientWidth(Popup->FitColumnsWidth() + 20);
    // Key 2 is Rostov, and the substring o set next occurs twice in it, so the current row has
    // text to highlight too.
    Popup->SetKeyValue(Variant(2));
    Popup->ResetHighlightSubstr(u"o");
    Popup->SetVisible(true);
    Application()->ProcessMessages();
    SaveWindow(Popup->Handle(), PageFileName("popupdatagrid", Look).c_str());
    Popup->Free();
    Source->Free();
    Table->Free();
}

} // namespace

void FindLookupPages(const char* Look) {
    FindDialogPage(Look, false);
    FindDialogPage(Look, true);
    LookupGridPage(Look);
    PopupDataGridPage(Look);
}

} // namespace kx
