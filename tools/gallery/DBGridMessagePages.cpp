// DBGridMessagePages.cpp: see the header. The grids are TDBGridKx over in-memory tables made here.
#include "DBGridMessagePages.h"

#include "DBGridPages.h"
#include "FoundationPages.h"
#include "PageHelpers.h"

#include "dbgrid/DBGridKx.h"
#include "dbgrid/DBGridKxParts.h"
#include "memtable/MemTableKx.h"
#include "platform/db/Field.h"
#include "platform/ui/Forms.h"

namespace kx {
namespace {

// Id, Name, City; Rows rows of made-up people.
TMemTableKx* NewMessagePageTable(int Rows) {
    TMemTableKx* Table = NewGalleryPeopleTable();
    Table->Open();
    const char16_t* Names[] = {u"Anna", u"Boris", u"Clara", u"Dmitri", u"Elena", u"Fedor", u"Galina"};
    const char16_t* Cities[] = {u"Tver", u"Omsk", u"Kazan", u"Perm", u"Sochi"};
    for (int I = 0; I < Rows; ++I) {
        Table->Append();
        Table->FieldByName(u"Id")->SetAsInteger(I + 1);
        Table->FieldByName(u"Name")->SetAsString(Names[I % 7]);
        Table->FieldByName(u"City")->SetAsString(Cities[I % 5]);
        Table->Post();
    }
    Table->First();
    return Table;
}

// Left: columns that fit, no bar. Middle: the same with the extra panel, which brings the
// horizontal bar. Right: the extra panel beside a vertical bar 12 pixels wide, which the
// horizontal bar keeps to, in a panel 24 pixels high.
void ScrollBarPanelPage(const char* Look) {
    TMemTableKx* Table = NewMessagePageTable(12);
    TForm* Form = NewPageForm(u"Data grid scroll-bar panel", 640, 182);
    TDBGridKx* Plain = PutGalleryDataGrid(Form, Table, 10, 10, 200, 140, {30, 60, 60});
    TDBGridKx* Extra = PutGalleryDataGrid(Form, Table, 220, 10, 200, 140, {30, 60, 60});
    Extra->HorzScrollBar()->ExtraPanel()->SetVisible(true);
    TDBGridKx* Narrow = PutGalleryDataGrid(Form, Table, 430, 10, 200, 140, {30, 60, 60});
    Narrow->HorzScrollBar()->ExtraPanel()->SetVisible(true);
    Narrow->HorzScrollBar()->SetHeight(24);
    Narrow->VertScrollBar()->SetWidth(12);
    Form->Show();
    Application()->ProcessMessages();
    SaveWindow(Form->Handle(), PageFileName("dbgrid-sbpanel", Look).c_str());
    Form->Free();
    Table->Free();
    (void)Plain;
}

} // namespace

void DBGridMessagePages(const char* Look) {
    ScrollBarPanelPage(Look);
}

} // namespace kx
