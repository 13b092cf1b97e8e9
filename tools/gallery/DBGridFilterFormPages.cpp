// DBGridFilterFormPages.cpp: see the header. The grid is a TDBGridKx over a table of people made
// here, with its filter buttons in the titles.
#include "DBGridFilterFormPages.h"

#include "DBGridPages.h"
#include "FoundationPages.h"
#include "PageHelpers.h"

#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKx.h"
#include "dbgrid/DBGridKxParts.h"
#include "dbgrid/STColumnFilterKx.h"
#include "editors/DBComboBoxKx.h"
#include "editors/DBEditKx.h"
#include "gridservices/DBGridKxFilterDropDown.h"
#include "gridservices/DBGridKxSimpleFilterDlg.h"
#include "memtable/MemTableKx.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/db/Field.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Themes.h"

namespace kx {

namespace {

// Makes two images from one form: the condition dialog of the Id column, then the filter drop-down
// of the Name column. The grid shows its filters in the titles, and each form is fed by the
// expression set on its column just before it opens. The Id expression is reset between the two,
// and the drop-down is driven by typed keys and a pointer move through the headless backend, so
// focus and message processing have to come in the order given.
TMemTableKx* NewFilterFormPageTable() {
    TMemTableKx* Table = NewGalleryPeopleTable();
    Table->Open();
    const char16_t* Names[] = {u"Anna Roberts", u"Boris", u"Robin Hale", u"Clara", u"Rob Stone", u"Dora",
                               u"Egor",         u"Fedor", u"Roman",      u"Gleb",  u"Inna",      u""};
    const char16_t* Cities[] = {u"Tver", u"Rostov", u"Kazan", u"Omsk", u"Robinsk", u"Perm",
                                u"Tula", u"Sochi",  u"Orel",  u"Ufa",  u"Kursk",   u"Tomsk"};
    // Both arrays hold twelve entries, one for each pass. The Ids run from 1 to 12, so the range
    // used later, from 3 up to but not including 9, covers six of them. The last name is empty,
    // giving the column a row without a value.
    for (int I = 0; I < 12; ++I) {
        Table->Append();
        Table->FieldByName(u"Id")->SetAsInteger(I + 1);
        Table->FieldByName(u"Name")->SetAsString(Names[I]);
        Table->FieldByName(u"City")->SetAsString(Cities[I]);
        Table->Post();
    }
    Table->First();
    return Table;
}

} // namespace

void DBGridFilterFormPages(const char* Look) {
    TMemTableKx* Table = NewFilterFormPageTable();
    TForm* Form = NewPageForm(u"Data grid: title filters", 420, 300);
    TDBGridKx* Grid = PutGalleryDataGrid(Form, Table, 10, 10, 400, 280, {30, 140, 100});
    Grid->STFilter()->SetVisible(true);
    Grid->STFilter()->SetLocation(stflInTitleFilterKx);
    // The options are read, extended and set back, which keeps those already on.
    TDBGridKxOptions Kx = Grid->OptionsKx();
    Kx.Include(dghAutoSortMarking);
    Grid->SetOptionsKx(Kx);
    TColumnKx* Id = Grid->Columns()->GetColumn(0);
    TColumnKx* Name = Grid->Columns()->GetColumn(1);
    Name->Title()->SetTitleButton(true);
    Form->Show();
    Grid->SetFocus();
    Application()->ProcessMessages();

    // The condition dialog over the Id column, holding a range.
    Id->STFilter()->SetExpressionStr(u">=3 AND <9");
    // The dialog has no owner and is freed by hand below. It gets its column before Init, and the
    // column already holds its expression by then.
    auto* Dialog = New<TDBGridKxSimpleFilterDialog>(nullptr);
    Dialog->SetColumn(Id);
    Dialog->Init();
    Dialog->Show();
    Application()->ProcessMessages();
    SaveWindow(Dialog->Handle(), PageFileName("dbgrid-filterdialog", Look).c_str());
    Dialog->Free();
    // The range served the dialog only; resetting it keeps it out of the drop-down page.
    Id->STFilter()->SetExpressionStr(String());

    // The Name column's drop-down: a search for "ro" typed, two values ticked, the pointer over
    // "(Очистить фильтр)".
    Name->STFilter()->SetExpressionStr(u"in ('Boris','Rob Stone')");
    Grid->ShowTitleFilterDropDown(Name);
    Application()->ProcessMessages();
    // The form is fetched after the drop-down has been shown. It is a shared one, so this page
    // closes it and does not free it.
    TDBGridFilterDropDownForm* DropDown = TDBGridFilterDropDownForm::GetGlobalRef();
    // Typed text goes to the focused control, so the search box needs the focus first. Ignoring
    // case, "ro" occurs in Anna Roberts, Robin Hale, Rob Stone and Roman; of the two ticked
    // values, Boris does not contain it.
    DropDown->SearchEdit()->SetFocus();
    HeadlessBackend().TypeText(u"ro");
    Application()->ProcessMessages();
    TControl* Hot = DropDown->ClearFilterButton();
    // The button's middle is worked out in its own coordinates and turned into screen coordinates
    // for the pointer.
    HeadlessBackend().MouseMove(Hot->ClientToScreen(TPoint{Hot->Width() / 2, Hot->Height() / 2}));
    if (!StyleServices()->Enabled()) {
        DropDown->ClearFilterButton()->SetFocus(); // the classic look shows the focused one as hot
    }
    Application()->ProcessMessages();
    SaveWindow(DropDown->Handle(), PageFileName("dbgrid-filterdropdown", Look).c_str());
    DropDown->Close();
    // Lets the closing finish while the form and its grid still exist.
    Application()->ProcessMessages();
    Form->Free();
    Table->Free();
}

} // namespace kx
