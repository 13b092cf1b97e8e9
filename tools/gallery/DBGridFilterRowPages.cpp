// DBGridFilterRowPages.cpp: see the header. The value list is a window of its own, so the page is
// composed from the form and the list at their screen places.
#include "DBGridFilterRowPages.h"

#include "DBGridPages.h"
#include "DropDownPages.h"

#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKx.h"
#include "dbgrid/DBGridKxFilterEdit.h"
#include "dbgrid/DBGridKxParts.h"
#include "dbgrid/DBGridKxUnit.h"
#include "dbgrid/DbUtilsKx.h"
#include "dbgrid/STColumnFilterKx.h"
#include "gridbase/CustomListboxKx.h"
#include "memtable/MemTableKx.h"
#include "platform/classes/Strings.h"
#include "platform/db/DataLink.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Unicode.h"
#include "platform/ui/Forms.h"

#include <cstdio>

namespace kx {

namespace {

// Shows two filtered grids side by side, one with a filter row and one with filter buttons in its
// titles, and saves them together with the open value list. Expressions and a sort marker are set
// on the columns; ApplyFilter and SortMarkingChanged then reach the two handlers here through the
// shared grid center, and these write the filter and the sort order to the grid's table. A scope
// object installs the handlers and puts the former ones back, so it has to outlive those calls.
const char16_t* const FilterPageNames[] = {u"Anna", u"Boris", u"Clara", u"Dmitri", u"Elena", u"Fedor", u"Galina"};
const char16_t* const FilterPageCities[] = {u"Tver", u"Omsk", u"Kazan", u"Perm", u"Sochi"};

// What a program does with the grid's filters and sort markers, which the library applies to no
// dataset itself: the column filters become the table's filter text, the marked columns its sort
// order, so the rows shown obey both.
void ApplyPageFilter(TCustomDBGridKx* Grid) {
    TDataSet* Table = Grid->DataLink()->DataSet();
    String Text;
    BuildGridFilterText(Grid, STFilterExpressionToFilterText, nullptr, false, true, false, true, Text);
    // Filtering is off while the text changes and comes back on only for a text that is not empty,
    // so a grid without filter expressions shows all its rows.
    Table->SetFiltered(false);
    Table->SetFilter(Text);
    Table->SetFiltered(!Text.empty());
}

// Joins the marked columns in the order of the marked list. Name marked down gives "Name DESC";
// with City after it and not marked down, it would be "Name DESC, City". With no marked column the
// order is empty.
void ApplyPageSorting(TCustomDBGridKx* Grid) {
    String Order;
    TColumnsKxList* Marked = Grid->SortMarkedColumns();
    for (int I = 0; I < Marked->Count(); ++I) {
        const TColumnKx* Column = Marked->GetColumn(I);
        if (Column == nullptr) {
            continue;
        }
        Order += (Order.empty() ? u"" : u", ") + Column->FieldName() +
                 (Column->Title()->SortMarker() == smDownKx ? u" DESC" : u"");
    }
    // The cast relies on the grid being over a TMemTableKx, as both grids of this page are.
    static_cast<TMemTableKx*>(Grid->DataLink()->DataSet())->SetSortOrder(Order);
}

// The center's two events lead to the handlers above while a page is made, and back after it.
class TPageFilterScope {
public:
    // The old handlers are kept before the new ones replace them. The center is shared, so the
    // change reaches beyond this page's grids until the destructor runs.
    TPageFilterScope() : FCenter(GlobalDBGridCenter()) {
        FOldFilter = FCenter->OnApplyFilter;
        FOldSorting = FCenter->OnApplySorting;
        FCenter->OnApplyFilter = TDBGridKxCenterGridEvent(&ApplyPageFilter);
        FCenter->OnApplySorting = TDBGridKxCenterGridEvent(&ApplyPageSorting);
    }
    ~TPageFilterScope() {
        FCenter->OnApplyFilter = FOldFilter;
        FCenter->OnApplySorting = FOldSorting;
    }
    // A copy would put the old handlers back a second time when it was destroyed, so copying is
    // ruled out.
    TPageFilterScope(const TPageFilterScope&) = delete;
    TPageFilterScope& operator=(const TPageFilterScope&) = delete;

private:
    TDBGridKxCenter* FCenter;
    TDBGridKxCenterGridEvent FOldFilter;
    TDBGridKxCenterGridEvent FOldSorting;
};

TMemTableKx* NewFilterPageTable() {
    TMemTableKx* Table = NewGalleryPeopleTable();
    Table->Open();
    // Nine rows go round seven names and five cities: row 8 is Anna in Kazan and row 9 Boris in
    // Perm, so the values repeat.
    for (int I = 0; I < 9; ++I) {
        Table->Append();
        Table->FieldByName(u"Id")->SetAsInteger(I + 1);
        Table->FieldByName(u"Name")->SetAsString(FilterPageNames[I % 7]);
        Table->FieldByName(u"City")->SetAsString(FilterPageCities[I % 5]);
        Table->Post();
    }
    Table->First();
    return Table;
}

} // namespace

void DBGridFilterRowPages(const String& Folder, const char* Look) {
    TVirtualClockScope Clock;
    const TPageFilterScope Applying;
    TMemTableKx* Table = NewFilterPageTable();
    // The filter and sort order belong to the table and not to the grid, so each grid needs a
    // table of its own.
    TMemTableKx* Titles = NewFilterPageTable();
    TForm* Form = New<TForm>(nullptr);
    Form->SetCaption(u"Data grid filters");
    Form->SetFormBorderStyle(bsSingle);
    Form->SetBounds(40, 40, 560, 240);
    Form->SetColor(clBtnFace);
    TDBGridKx* Row = PutGalleryDataGrid(Form, Table, 10, 10, 265, 160, {36, 90, 80});
    Row->STFilter()->SetVisible(true);
    TSTColumnFilterKx* NameFilter = Row->Columns()->GetColumn(1)->STFilter();
    NameFilter->SetMultiValues(true);
    // Together with the City condition below, this leaves rows 1, 3 and 8: Anna in Tver, Clara in
    // Kazan and Anna in Kazan.
    NameFilter->SetExpressionStr(u"in ('Anna','Clara')");
    Row->Columns()->GetColumn(2)->STFilter()->SetExpressionStr(u"<>'Omsk'");
    TDBGridKx* InTitles = PutGalleryDataGrid(Form, Titles, 285, 10, 265, 160, {36, 90, 80});
    InTitles->STFilter()->SetVisible(true);
    InTitles->STFilter()->SetLocation(stflInTitleFilterKx);
    InTitles->Columns()->GetColumn(2)->STFilter()->SetExpressionStr(u"='Omsk'");
    InTitles->SetOptionsKx(InTitles->OptionsKx() | TDBGridKxOptions{dghAutoSortMarking});
    InTitles->Columns()->GetColumn(1)->Title()->SetSortMarker(smDownKx);
    Form->Show();
    Application()->ProcessMessages();
    // Setting expressions and markers changes no table; these calls do it. The right-hand grid
    // keeps the Omsk rows, 2 and 7, and sorts them by name downwards: Galina, then Boris.
    Row->ApplyFilter();
    InTitles->ApplyFilter();
    InTitles->SortMarkingChanged();
    Application()->ProcessMessages();
    Row->SetFocus();
    // Column 1 is Name, the one with several values allowed. The editor has to be open before its
    // list can drop down.
    Row->StartFilterEdit(1);
    Application()->ProcessMessages();
    TInplaceFilterEditKx* Edit = Row->FilterEdit();
    Edit->DropDown();
    Application()->ProcessMessages();
    TPopupListboxKx* List = Edit->PopupListbox();
    // The position found among the editor's items is used as the list's index; IndexOf gives -1
    // when the value is absent.
    List->SetItemIndex(Edit->Items()->IndexOf(u"Clara"));
    Form->Repaint();
    List->Repaint();
    Application()->ProcessMessages();
    const std::string Name = std::string("dbgrid-filterrow-") + Look + ".png";
    SaveComposed({Form->Handle(), List->Handle()}, Folder + u"/" + Utf8ToUtf16(Name));
    std::printf("wrote %s\n", Name.c_str());
    // The list is closed only after the image is saved, and before the form that holds its grid is
    // freed.
    Edit->CloseUp(false);
    Form->Free();
    Table->Free();
    Titles->Free();
}

} // namespace kx
