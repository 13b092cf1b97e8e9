// DBGridDetailPanelPages.cpp: see the header. The grid is a TDBGridKx over an in-memory table
// made here.
#include "DBGridDetailPanelPages.h"

#include "DBGridPages.h"
#include "FoundationPages.h"
#include "PageHelpers.h"

#include "dbgrid/DBGridKx.h"
#include "dbgrid/DBGridKxParts.h"
#include "memtable/MemTableKx.h"
#include "platform/db/Field.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdEdit.h"

namespace kx {
namespace {

TMemTableKx* NewDetailPanelPageTable() {
    TMemTableKx* Table = NewGalleryPeopleTable();
    Table->Open();
    const struct {
        const char16_t* Name;
        const char16_t* City;
    } Rows[] = {{u"Anna", u"Tver"},   {u"Boris", u"Omsk"},  {u"Clara", u"Kazan"},
                {u"Dmitri", u"Perm"}, {u"Elena", u"Sochi"}, {u"Fedor", u"Ufa"}};
    int Id = 1;
    for (const auto& R : Rows) {
        Table->Append();
        Table->FieldByName(u"Id")->SetAsInteger(Id++);
        Table->FieldByName(u"Name")->SetAsString(R.Name);
        Table->FieldByName(u"City")->SetAsString(R.City);
        Table->Post();
    }
    Table->First();
    return Table;
}

void DetailPanelPage(const char* Look) {
    TMemTableKx* Table = NewDetailPanelPageTable();
    TForm* Form = NewPageForm(u"Data grid row detail panel", 340, 282);
    TDBGridKx* Grid = PutGalleryDataGrid(Form, Table, 10, 10, 320, 260, {30, 90, 90});
    TRowDetailPanelKx* Panel = Grid->RowDetailPanel();
    Panel->SetActive(true);
    Panel->SetVertSizing(true);
    Panel->SetHeight(120);
    auto* Edit = New<TEdit>(Form);
    Edit->SetParent(Grid->RowDetailPanelControl());
    Edit->SetBounds(10, 10, 120, 21);
    Edit->SetText(u"Boris, Omsk");
    Form->Show();
    Application()->ProcessMessages();
    Table->Next();
    Panel->SetVisible(true);
    Application()->ProcessMessages();
    SaveWindow(Form->Handle(), PageFileName("dbgrid-detailpanel", Look).c_str());
    Form->Free();
    Table->Free();
}

} // namespace

void DBGridDetailPanelPages(const char* Look) {
    DetailPanelPage(Look);
}

} // namespace kx
