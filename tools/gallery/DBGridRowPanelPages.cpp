// DBGridRowPanelPages.cpp: see the header. Line 0 holds Id and Name, line 1 City, Calls spans lines
// 1 and 2, and Minutes lies on line 2 right of Calls; the third record is current.
#include "DBGridRowPanelPages.h"

#include "DBGridInputPages.h"
#include "DBGridPages.h"
#include "FoundationPages.h"
#include "PageHelpers.h"

#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKx.h"
#include "dbgrid/DBGridKxParts.h"
#include "dbgrid/STColumnFilterKx.h"
#include "memtable/MTDataStructKx.h"
#include "memtable/MemTableDataKx.h"
#include "memtable/MemTableKx.h"
#include "platform/db/Field.h"
#include "platform/ui/Forms.h"

namespace kx {

void DBGridRowPanelPages(const String& Folder, const char* Look) {
    TMemTableKx* Table = NewGallerySampleTable();
    TForm* Form = NewPageForm(u"Data grid row panel", 360, 300);
    TDBGridKx* Grid = PutGalleryDataGrid(Form, Table, 10, 10, 340, 280, {40, 140, 100, 80, 100});
    const struct { int Line, Lines; } Places[] = {{0, 1}, {0, 1}, {1, 1}, {1, 2}, {2, 1}};
    for (int I = 0; I < 5; ++I) {
        TColumnKx* Column = Grid->Columns()->GetColumn(I);
        Column->SetInRowLinePos(Places[I].Line);
        Column->SetInRowLineHeight(Places[I].Lines);
    }
    Grid->RowPanel()->SetActive(true);
    Form->Show();
    Grid->SetFocus();
    Table->MoveBy(2);
    Grid->SetSelectedIndex(Grid->Columns()->Count() - 1);
    Application()->ProcessMessages();
    SaveWindow(Form->Handle(), PageFileName("dbgrid-rowpanel", Look).c_str());

    // The filter row's editor over the panel's City cell, and the Minutes cell dragged by its title
    // to the end of line 0: the drag box under the mouse, the drop mark after Name.
    Grid->STFilter()->SetVisible(true);
    Application()->ProcessMessages();
    TColumnKx* City = nullptr;
    TColumnKx* Minutes = nullptr;
    TColumnKx* Name = nullptr;
    for (int I = 0; I < Grid->Columns()->Count(); ++I) {
        TColumnKx* Column = Grid->Columns()->GetColumn(I);
        City = Column->FieldName() == u"City" ? Column : City;
        Name = Column->FieldName() == u"Name" ? Column : Name;
        Minutes = Column->FieldName() == u"Minutes" ? Column : Minutes;
    }
    Grid->StartFilterEdit(City->Index());
    Application()->ProcessMessages();
    const TRect From = Grid->RowPanelCellRect(0, Minutes->Index());
    const TRect After = Grid->RowPanelCellRect(0, Name->Index());
    Grid->StartRowPanelColumnMove({}, From.Left + 10, Minutes->Index(), From.Top + 5);
    Grid->TrackRowPanelColumnMove({}, After.Right + 30, After.Top + 5);
    Application()->ProcessMessages();
    SaveScreenOf(Form, Folder, PageFileName("dbgrid-rowpanel-move", Look));
    Grid->EndRowPanelColumnMove({}, 0, false, 0);
    Form->Free();
    Table->Free();
}

} // namespace kx
