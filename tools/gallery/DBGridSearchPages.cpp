// DBGridSearchPages.cpp: see the header. The grids are TDBGridKx over a table of people made here;
// the left one's search panel has the focus in its find box, the right one runs a typed search.
#include "DBGridSearchPages.h"

#include "DBGridPages.h"
#include "FoundationPages.h"
#include "PageHelpers.h"

#include "dbgrid/DBGridKx.h"
#include "dbgrid/DBGridKxParts.h"
#include "memtable/MemTableKx.h"
#include "platform/db/Field.h"
#include "platform/ui/Forms.h"

namespace kx {

// Builds the search page: one grid finds text through its search panel, the other through an
// in-place search, and both are saved in one window image. Each grid gets its own table from the
// same maker, so a move of the current record in one cannot shift the other. The caller of the
// maker owns the table it returns.
TMemTableKx* NewGallerySearchTable() {
    TMemTableKx* Table = NewGalleryPeopleTable();
    Table->Open();
    const char16_t* Names[] = {u"Anna Roberts", u"Boris", u"Robin Hale", u"Clara", u"Rob Stone", u"Dora"};
    const char16_t* Cities[] = {u"Tver", u"Rostov", u"Kazan", u"Omsk", u"Robinsk", u"Perm"};
    for (int I = 0; I < 6; ++I) {
        Table->Append();
        Table->FieldByName(u"Id")->SetAsInteger(I + 1);
        Table->FieldByName(u"Name")->SetAsString(Names[I]);
        Table->FieldByName(u"City")->SetAsString(Cities[I]);
        Table->Post();
    }
    Table->First();
    return Table;
}

namespace {} // namespace

void DBGridSearchPages(const char* Look) {
    TMemTableKx* Table = NewGallerySearchTable();
    TMemTableKx* Typed = NewGallerySearchTable();
    TForm* Form = NewPageForm(u"Data grid: the search panel's hits and the typed search", 640, 200);
    TDBGridKx* Panel = PutGalleryDataGrid(Form, Table, 10, 10, 305, 170, {30, 110, 80});
    TDBGridKx* Inplace = PutGalleryDataGrid(Form, Typed, 325, 10, 305, 170, {30, 110, 80});
    // Replaces the whole option set instead of adding to it, so options not listed here are off
    // for this grid.
    Inplace->SetOptions(TDBGridOptions{dgTitles, dgIndicator, dgColLines, dgRowLines, dgAlwaysShowSelection});
    // Selects Name, column 1, where Clara in the fourth record holds the text searched for below.
    Inplace->SetSelectedIndex(1);
    Form->Show();
    Panel->SearchPanel()->SetEnabled(true);
    Panel->SetFocus();
    Panel->SetSearchEditorMode(true);
    // The text occurs, ignoring case, in Roberts, Robin, Rob and Robinsk, but not in Rostov.
    Panel->SearchPanel()->SetSearchingText(u"rob");
    Panel->SearchPanel()->RestartFind(0);
    Inplace->StartInplaceSearch(u"clar", -1, TLocateTextDirectionKx::ltdAllKx);
    Application()->ProcessMessages();
    SaveWindow(Form->Handle(), PageFileName("dbgrid-search", Look).c_str());
    Form->Free();
    Typed->Free();
    Table->Free();
}

} // namespace kx
