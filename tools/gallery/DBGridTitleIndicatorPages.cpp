// DBGridTitleIndicatorPages.cpp: see the header. The grids are TDBGridKx over in-memory tables
// made here.
#include "DBGridTitleIndicatorPages.h"

#include "DBGridPages.h"
#include "FoundationPages.h"
#include "PageHelpers.h"

#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKx.h"
#include "dbgrid/DBGridKxParams.h"
#include "dbgrid/DBGridKxParts.h"
#include "dbgrid/DBGridKxToolImages.h"
#include "memtable/MTDataStructKx.h"
#include "memtable/MemTableDataKx.h"
#include "memtable/MemTableKx.h"
#include "platform/db/DataLink.h"
#include "platform/db/Field.h"
#include "platform/ui/Forms.h"

namespace kx {
namespace {

// Id, Name, City, Calls; Rows rows of made-up people.
TMemTableKx* NewTitlePageTable(int Rows) {
    TMemTableKx* Table = NewGalleryPeopleTable();
    TMTDataStructKx* Struct = Table->MemTableData()->DataStruct();
    auto* Calls = Struct->CreateField<TMTNumericDataFieldKx>();
    Calls->SetFieldName(u"Calls");
    Calls->SetNumericDataType(fdtIntegerKx);
    Table->Open();
    const char16_t* Names[] = {u"Anna", u"Boris", u"Clara", u"Dmitri", u"Elena", u"Fedor", u"Galina"};
    const char16_t* Cities[] = {u"Tver", u"Omsk", u"Kazan", u"Perm", u"Sochi"};
    for (int I = 0; I < Rows; ++I) {
        Table->Append();
        Table->FieldByName(u"Id")->SetAsInteger(I + 1);
        Table->FieldByName(u"Name")->SetAsString(Names[I % 7]);
        Table->FieldByName(u"City")->SetAsString(Cities[I % 5]);
        Table->FieldByName(u"Calls")->SetAsInteger(3 + (I * 7) % 20);
        Table->Post();
    }
    Table->First();
    return Table;
}

TDBGridKx* PutTitlePageGrid(TForm* Form, TMemTableKx* Table, int Left, int Top, int Width, int Height) {
    return PutGalleryDataGrid(Form, Table, Left, Top, Width, Height, {40, 80, 80, 60});
}

// Left: two sort-marked titles with their indexes, a title image beside its caption, a rotated
// title. Right: the filter buttons in the titles and a pressed title.
void TitlesPage(const char* Look) {
    TMemTableKx* Table = NewTitlePageTable(6);
    TForm* Form = NewPageForm(u"Data grid titles", 640, 222);
    TDBGridKx* Marks = PutTitlePageGrid(Form, Table, 10, 10, 300, 180);
    Marks->SetOptionsKx(Marks->OptionsKx() | TDBGridKxOptions{dghMultiSortMarking});
    Marks->TitleParams()->SetRowHeight(56);
    Marks->SetTitleImages(DBGridKxToolImages10());
    Marks->Columns()->GetColumn(1)->Title()->SetSortMarker(smUpKx);
    Marks->Columns()->GetColumn(2)->Title()->SetSortMarker(smDownKx);
    Marks->Columns()->GetColumn(0)->Title()->SetImageIndex(tiEditKx);
    Marks->Columns()->GetColumn(0)->Title()->SetShowImageAndText(true);
    Marks->Columns()->GetColumn(3)->Title()->SetOrientation(tohVertical);
    Marks->Columns()->GetColumn(3)->SetWidth(30);

    TDBGridKx* Filters = PutTitlePageGrid(Form, Table, 320, 10, 310, 180);
    Filters->STFilter()->SetLocation(stflInTitleFilterKx);
    Filters->STFilter()->SetVisible(true);
    Filters->SetOptionsKx(Filters->OptionsKx() | TDBGridKxOptions{dghFixed3D});
    Filters->SetTitlePressed(1, true);
    Form->Show();
    Application()->ProcessMessages();
    SaveWindow(Form->Handle(), PageFileName("dbgrid-titles", Look).c_str());
    Form->Free();
    Table->Free();
}

// Left: record numbers every fourth row with dashes half-way, the current row at 7, the record
// count in the footer. Right: selected rows with their check boxes and a record being edited.
void IndicatorPage(const char* Look) {
    TMemTableKx* Numbered = NewTitlePageTable(14);
    TMemTableKx* Edited = NewTitlePageTable(8);
    TForm* Form = NewPageForm(u"Data grid indicator", 640, 302);
    TDBGridKx* Numbers = PutTitlePageGrid(Form, Numbered, 10, 10, 312, 260);
    Numbers->SetOptionsKx(Numbers->OptionsKx() | TDBGridKxOptions{dghShowRecNo});
    Numbers->IndicatorParams()->SetRecNoShowStep(4);
    Numbers->SetFooterRowCount(1);
    Numbered->MoveBy(6);

    TDBGridKx* Selected = PutTitlePageGrid(Form, Edited, 328, 10, 302, 260);
    Selected->SetOptions(Selected->Options() | TDBGridOptions{dgMultiSelect});
    Selected->SetIndicatorOptions(Selected->IndicatorOptions() | TDBGridKxIndicatorOptions{gioShowRowselCheckboxesKx});
    for (int RecNo : {2, 3, 6}) {
        Edited->SetRecNo(RecNo);
        Selected->SelectedRows()->SetCurrentRowSelected(true);
    }
    Edited->SetRecNo(5);
    Edited->Edit();
    Form->Show();
    Application()->ProcessMessages();
    SaveWindow(Form->Handle(), PageFileName("dbgrid-indicator", Look).c_str());
    Edited->Cancel();
    Form->Free();
    Numbered->Free();
    Edited->Free();
}

} // namespace

void DBGridTitleIndicatorPages(const char* Look) {
    TitlesPage(Look);
    IndicatorPage(Look);
}

} // namespace kx
