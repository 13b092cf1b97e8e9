// AxisGridPages.cpp: see the header. Both grids are the sample grid over the same small table.
#include "AxisGridPages.h"

#include "DropDownPages.h"
#include "FoundationPages.h"
#include "PageHelpers.h"
#include "SampleAxisGrid.h"

#include "axisgrid/AxisBarKx.h"
#include "axisgrid/AxisBarPartsKx.h"
#include "axisgrid/DBAxisGridDefaultsKx.h"
#include "gridbase/GridAxisKx.h"
#include "memtable/MemTableKx.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/db/DataLink.h"
#include "platform/graphics/ImageList.h"
#include "platform/rtl/Unicode.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WinApi.h"

#include <string>

namespace kx {
namespace {

// Puts two sample grids, one raised and one flat, on a single form and saves that form in three
// states, changing the live grids between shots instead of rebuilding them. Both grids hang on one
// data source over one table, so they share its current record. The axis grid unit has to be up
// before a grid is made and may go down only after the form is gone. The last shot is taken from
// inside the menu's own wait, because the popup call holds control until the menu closes.
TSampleAxisGridKx* PutSampleGrid(TForm* Form, TDataSource* Source, TImageList* Images, int Top, bool Flat) {
    auto* Grid = New<TSampleAxisGridKx>(Form);
    Grid->SetBounds(10, Top, 512, 126);
    Grid->SetFlat(Flat);
    Grid->SetParent(Form);
    Grid->SetUp(Source, Images);
    return Grid;
}

} // namespace

void AxisGridPage(const String& Folder, const char* Look) {
    // Remembered so that the teardown at the end matches: a unit that a caller had already brought
    // up is left running.
    const bool OwnUnit = GlobalAxisGridCenter() == nullptr;
    if (OwnUnit) {
        InitDBAxisGridUnitKx();
    }
    TMemTableKx* Table = NewSampleTable(7);
    TForm* Form = NewPageForm(u"Axis grid", 540, 372);
    auto* Source = New<TDataSource>(Form);
    Source->SetDataSet(Table);
    TImageList* Images = NewSampleImages(Form);
    PageLabel(Form, 10, 6, u"3-D border");
    TSampleAxisGridKx* Raised = PutSampleGrid(Form, Source, Images, 22, false);
    PageLabel(Form, 10, 156, u"Flat, with its own border");
    TSampleAxisGridKx* Flat = PutSampleGrid(Form, Source, Images, 172, true);
    Flat->Border()->SetColor(clBtnShadow);
    Form->Show();
    Raised->SetFocus();
    Raised->MoveCurrentCell(2, 2, true);
    Application()->ProcessMessages();
    SaveWindow(Form->Handle(), PageFileName("axisgrid", Look).c_str());

    // Vertical titles over narrow columns, in a taller title row.
    Raised->VertAxis()->SetCelLens(0, 52);
    for (const char16_t* Name : {u"Code", u"Active"}) {
        Raised->GetFieldAxisBars(Name)->Title()->SetOrientation(tohVertical);
    }
    Raised->GetFieldAxisBars(u"Active")->Title()->SetAlignment(taCenter);
    Application()->ProcessMessages();
    SaveWindow(Form->Handle(), PageFileName("axisgrid-vertical", Look).c_str());

    // The picture column's system menu, opened over its cell in the flat grid.
    Flat->SetFocus();
    Flat->MoveCurrentCell(7, 1, true);
    Application()->ProcessMessages();
    auto* Menu = New<TPopupMenu>(Form);
    GlobalAxisGridCenter()->FormSystemPopupMenuForColumn(Flat, Flat->GetFieldAxisBars(u"Photo"), Menu);
    const TRect Cell = Flat->CellRect(7, 1);
    // The menu opens at the cell's lower edge, 8 pixels in from its left side. Popup takes screen
    // coordinates, hence the conversion from the grid's own.
    const TPoint At = ClientToScreen(Flat->Handle(), TPoint{Cell.Left + 8, Cell.Bottom});
    bool Shot = false;
    // Set before Popup, which runs this hook while it waits. Shot goes true before messages are
    // pumped, so a nested wait cannot shoot again, and the Escape on each wait is what lets Popup
    // return.
    HeadlessBackend().OnWait = [&] {
        if (!Shot) {
            Shot = true;
            Application()->ProcessMessages();
            SaveComposed({Form->Handle(), GetTopLevelWindows().front()},
                         Folder + u"/" + Utf8ToUtf16(PageFileName("axisgrid-menu", Look)));
        }
        HeadlessBackend().KeyStroke(VK_ESCAPE);
    };
    Menu->Popup(At.X, At.Y);
    // The hook captures locals by reference, so it must be gone before the form is freed and the
    // function returns.
    HeadlessBackend().OnWait = nullptr;
    // The form goes first because its grids and data source still refer to the table.
    Form->Free();
    Table->Free();
    if (OwnUnit) {
        DoneDBAxisGridUnitKx();
    }
}

} // namespace kx
