// DBGridMultiTitlePages.cpp: see the header. The grids are TDBGridKx over an in-memory table made
// here.
#include "DBGridMultiTitlePages.h"

#include "DBGridPages.h"
#include "FoundationPages.h"
#include "PageHelpers.h"

#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKx.h"
#include "dbgrid/DBGridKxParts.h"
#include "memtable/MTDataStructKx.h"
#include "memtable/MemTableDataKx.h"
#include "memtable/MemTableKx.h"
#include "platform/db/Field.h"
#include "platform/ui/Forms.h"

#include <vector>

namespace kx {
namespace {

// Id, Name, City, Street; six made-up people.
TMemTableKx* NewMultiTitlePageTable() {
    TMemTableKx* Table = NewGalleryPeopleTable();
    auto* Street = Table->MemTableData()->DataStruct()->CreateField<TMTStringDataFieldKx>();
    Street->SetFieldName(u"Street");
    Street->SetSize(24);
    Table->Open();
    const struct {
        const char16_t* Name;
        const char16_t* City;
        const char16_t* Street;
    } Rows[] = {
        {u"Anna", u"Tver", u"Lenina 4"},     {u"Boris", u"Omsk", u"Mira 12"},     {u"Clara", u"Kazan", u"Pushkina 1"},
        {u"Dmitri", u"Perm", u"Sadovaya 9"}, {u"Elena", u"Sochi", u"Morskaya 3"}, {u"Fedor", u"Ufa", u"Lesnaya 20"},
    };
    int Id = 1;
    for (const auto& R : Rows) {
        Table->Append();
        Table->FieldByName(u"Id")->SetAsInteger(Id++);
        Table->FieldByName(u"Name")->SetAsString(R.Name);
        Table->FieldByName(u"City")->SetAsString(R.City);
        Table->FieldByName(u"Street")->SetAsString(R.Street);
        Table->Post();
    }
    Table->First();
    return Table;
}

void MultiTitleCaptions(TDBGridKx* Grid, const std::vector<const char16_t*>& Captions) {
    for (size_t I = 0; I < Captions.size() && static_cast<int>(I) < Grid->Columns()->Count(); ++I) {
        Grid->Columns()->GetColumn(static_cast<int>(I))->Title()->SetCaption(Captions[I]);
    }
    Grid->SetUseMultiTitle(true);
}

// Left: «Address» over City and Street, Id and Name spanning the title row. Right: «Person» over
// Name and «Address», which is over City and Street; City carries a sort marker.
void MultiTitlePage(const char* Look) {
    TMemTableKx* Table = NewMultiTitlePageTable();
    TForm* Form = NewPageForm(u"Data grid multi-level titles", 640, 222);
    TDBGridKx* Two = PutGalleryDataGrid(Form, Table, 10, 10, 300, 180, {30, 60, 70, 90});
    MultiTitleCaptions(Two, {u"Id", u"Name", u"Address|City", u"Address|Street"});
    TDBGridKx* Three = PutGalleryDataGrid(Form, Table, 320, 10, 310, 180, {30, 60, 80, 90});
    MultiTitleCaptions(Three, {u"Id", u"Person|Name", u"Person|Address|City", u"Person|Address|Street"});
    Three->Columns()->GetColumn(2)->Title()->SetSortMarker(smUpKx);
    Form->Show();
    Application()->ProcessMessages();
    SaveWindow(Form->Handle(), PageFileName("dbgrid-multititle", Look).c_str());
    Form->Free();
    Table->Free();
}

} // namespace

void DBGridMultiTitlePages(const char* Look) {
    MultiTitlePage(Look);
}

} // namespace kx
