// DBGridDetailPanelPages.cpp: see the header. The grid is a TDBGridKx over an in-memory table
// made here.
#include "DBGridDetailPanelPages.h"

#include "DBGridPages.h"
#include "FoundationPages.h"
#include "PageHelpers.h"

#include "dbgrid/DBGridKx.h"
#include "dbgrid/DBGridKxParts.h"
#include "memtable/MTDataStructKx.h"
#include "memtable/MemTableDataKx.h"
#include "memtable/MemTableKx.h"
#include "memtable/TreeListSettingsKx.h"
#include "platform/db/Field.h"
#include "platform/db/FieldTypes.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdEdit.h"

namespace kx {
namespace {

// Builds two forms, each holding a grid over an in-memory table with its row detail panel open,
// and saves an image of each. Both pages follow one course: fill a table, put a grid over it, make
// the panel active and give it a height, place an edit box inside it, show the form, move to the
// wanted record, then make the panel visible and save. Messages are processed after the form is
// shown and again after the panel opens, so the image is taken of a settled window.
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
    // The appends leave the last row, Fedor, current; going back to Anna lets the single Next in
    // DetailPanelPage land on Boris.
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
    // The parent is the panel's own control and not the grid, so the bounds below count from the
    // panel's corner; the form is the owner.
    Edit->SetParent(Grid->RowDetailPanelControl());
    Edit->SetBounds(10, 10, 120, 21);
    Edit->SetText(u"Boris, Omsk");
    Form->Show();
    Application()->ProcessMessages();
    // One step from Anna makes Boris current before the panel opens, which matches the text in the
    // edit box.
    Table->Next();
    Panel->SetVisible(true);
    Application()->ProcessMessages();
    SaveWindow(Form->Handle(), PageFileName("dbgrid-detailpanel", Look).c_str());
    Form->Free();
    Table->Free();
}

// A tree table with the panel open on a child row that has a sibling below: the row's tree lines
// go on down beside the panel.
void DetailPanelTreePage(const char* Look) {
    TMemTableKx* Table = New<TMemTableKx>(nullptr);
    TMTDataStructKx* Struct = Table->MemTableData()->DataStruct();
    for (const char16_t* Name : {u"Id", u"ParentId"}) {
        auto* Field = Struct->CreateField<TMTNumericDataFieldKx>();
        Field->SetFieldName(Name);
        Field->SetNumericDataType(fdtIntegerKx);
    }
    auto* NameField = Struct->CreateField<TMTStringDataFieldKx>();
    NameField->SetFieldName(u"Name");
    NameField->SetSize(20);
    Table->Open();
    const struct {
        int Id, Parent;
        const char16_t* Name;
    } Rows[] = {{1, 0, u"Gateway"}, {2, 1, u"Inputs"}, {3, 1, u"Outputs"}, {4, 0, u"Numbers"}};
    for (const auto& R : Rows) {
        Table->Append();
        Table->FieldByName(u"Id")->SetAsInteger(R.Id);
        // A parent of 0 marks a root in the array. Such rows get no ParentId at all, so Gateway
        // and Numbers stay at the top while Inputs and Outputs get 1.
        if (R.Parent != 0) {
            Table->FieldByName(u"ParentId")->SetAsInteger(R.Parent);
        }
        Table->FieldByName(u"Name")->SetAsString(R.Name);
        Table->Post();
    }
    // The key and parent fields are named before the tree is made active, as the tree is built
    // from them: Id 1 is the parent of the rows whose ParentId is 1.
    Table->TreeList()->SetKeyFieldName(u"Id");
    Table->TreeList()->SetRefParentFieldName(u"ParentId");
    Table->TreeList()->SetActive(true);
    Table->TreeList()->FullExpand();
    Table->First();
    TForm* Form = NewPageForm(u"Data grid row detail panel in a tree", 340, 262);
    TDBGridKx* Grid = PutGalleryDataGrid(Form, Table, 10, 10, 320, 240, {40, 50, 150});
    // The tree column first.
    Grid->Columns()->GetColumn(2)->SetIndex(0);
    TRowDetailPanelKx* Panel = Grid->RowDetailPanel();
    Panel->SetActive(true);
    Panel->SetHeight(80);
    auto* Edit = New<TEdit>(Form);
    Edit->SetParent(Grid->RowDetailPanelControl());
    Edit->SetBounds(10, 10, 120, 21);
    Edit->SetText(u"Inputs");
    Form->Show();
    Application()->ProcessMessages();
    // Id 2 is Inputs, a child of Gateway with its sibling Outputs after it, so the tree line has
    // somewhere to go on to below the panel.
    Table->Locate(u"Id", 2, {});
    Panel->SetVisible(true);
    Application()->ProcessMessages();
    SaveWindow(Form->Handle(), PageFileName("dbgrid-detailpanel-tree", Look).c_str());
    // The form goes first because its grid still shows the table.
    Form->Free();
    Table->Free();
}

} // namespace

void DBGridDetailPanelPages(const char* Look) {
    DetailPanelPage(Look);
    DetailPanelTreePage(Look);
}

} // namespace kx
