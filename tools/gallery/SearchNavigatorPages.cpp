// SearchNavigatorPages.cpp: see the header. The grids are TDBGridKx over small tables of people
// made here; each strip state is reached the way the operator reaches it (typing, Enter).
#include "SearchNavigatorPages.h"

#include "DBGridPages.h"
#include "FoundationPages.h"
#include "PageHelpers.h"

#include "dbgrid/DBGridKx.h"
#include "dbgrid/DBGridKxParts.h"
#include "dbgrid/DBGridKxSelection.h"
#include "gridservices/SearchPanelControlKx.h"
#include "memtable/MemTableKx.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/db/Field.h"
#include "platform/ui/Forms.h"
#include "platform/ui/WinApi.h"

#include <vector>

namespace kx {

namespace {

// Gives nullptr when the grid's search panel control is missing or of another type, so callers use
// it only on grids whose panel is enabled.
TSearchPanelControlKx* StripOf(TDBGridKx* Grid) {
    return dynamic_cast<TSearchPanelControlKx*>(Grid->SearchPanelControl());
}

// Types Text into Grid's find box; with Apply, Enter applies it as the filter.
void TypeIntoStrip(TDBGridKx* Grid, const String& Text, bool Apply) {
    // TypeText and KeyStroke name no grid, so the find box must be made active, and the messages
    // handled, before any key is sent.
    Grid->SetSearchEditorMode(true);
    Application()->ProcessMessages();
    HeadlessBackend().TypeText(Text);
    if (Apply) {
        HeadlessBackend().KeyStroke(VK_RETURN);
    }
    Application()->ProcessMessages();
}

// One form holds all three states side by side, and it is saved twice with only the focus changed
// in between.
void StripPages(const char* Look) {
    std::vector<TMemTableKx*> Tables;
    TForm* Form = NewPageForm(u"Search strip: empty, typed, filter applied", 660, 150);
    std::vector<TDBGridKx*> Grids;
    for (int I = 0; I < 3; ++I) {
        Tables.push_back(NewGallerySearchTable());
        // Each grid is 205 wide on a step of 215, which leaves gaps of 10: the left edges are 10,
        // 225 and 440, and the last grid ends at 645 within the 660 form.
        TDBGridKx* Grid = PutGalleryDataGrid(Form, Tables.back(), 10 + I * 215, 10, 205, 130, {25, 90, 60});
        Grid->SearchPanel()->SetEnabled(true);
        Grids.push_back(Grid);
    }
    Form->Show();
    Application()->ProcessMessages();
    // Grids[0] gets no text and stays the empty state; the other two differ only in the Enter that
    // applies the filter.
    TypeIntoStrip(Grids[1], u"rob", false);
    TypeIntoStrip(Grids[2], u"rob", true);
    // Typing left editor mode on, so it is switched off everywhere and the focus moved to a grid;
    // otherwise the first picture would not show the strips unfocused.
    Grids[0]->SetSearchEditorMode(false);
    Grids[1]->SetSearchEditorMode(false);
    Grids[2]->SetSearchEditorMode(false);
    Grids[0]->SetFocus();
    Application()->ProcessMessages();
    SaveWindow(Form->Handle(), PageFileName("search-strip", Look).c_str());
    StripOf(Grids[1])->FocusFindEditor();
    Application()->ProcessMessages();
    SaveWindow(Form->Handle(), PageFileName("search-strip-focused", Look).c_str());
    // The form goes before the tables, so no grid on it outlives the data it shows.
    Form->Free();
    for (TMemTableKx* Table : Tables) {
        Table->Free();
    }
}

void NavigatorPage(const char* Look) {
    TMemTableKx* Table = NewGallerySearchTable();
    TMemTableKx* Second = NewGallerySearchTable();
    TForm* Form = NewPageForm(u"Record navigator: count, buttons, aggregates, search strip", 700, 340);
    TDBGridKx* Grid = PutGalleryDataGrid(Form, Table, 10, 10, 680, 150, {40, 120, 90});
    TDBGridKx* WithStrip = PutGalleryDataGrid(Form, Second, 10, 170, 680, 130, {40, 120, 90});
    // Options is a local copy, so the added flag takes effect only through SetOptions.
    TDBGridOptions Options = Grid->Options();
    Options.Include(dgMultiSelect);
    Grid->SetOptions(Options);
    Grid->HorzScrollBar()->ExtraPanel()->SetVisible(true);
    WithStrip->HorzScrollBar()->ExtraPanel()->SetVisible(true);
    WithStrip->SearchPanel()->SetLocation(splHorzScrollBarExtraPanelKx);
    WithStrip->SearchPanel()->SetEnabled(true);
    Form->Show();
    Application()->ProcessMessages();
    // Locate moves the current record, so the bookmark of Id 2 is kept before moving on to Id 4;
    // the two become the corners of the rectangle in column 0.
    Table->Locate(u"Id", Variant(2), {});
    const TBookmark From = Table->GetBookmark();
    Table->Locate(u"Id", Variant(4), {});
    Grid->Selection()->Rect()->Select(0, From, false);
    Grid->Selection()->Rect()->Select(0, Table->GetBookmark(), true);
    // Without Enter the text is only typed, not applied as a filter.
    TypeIntoStrip(WithStrip, u"ro", false);
    Grid->SetFocus();
    Application()->ProcessMessages();
    SaveWindow(Form->Handle(), PageFileName("navigator", Look).c_str());
    Form->Free();
    Second->Free();
    Table->Free();
}

} // namespace

// Look only goes into the file names here; each page builds and frees its own form and tables, so
// neither depends on the other.
void SearchNavigatorPages(const char* Look) {
    StripPages(Look);
    NavigatorPage(Look);
}

} // namespace kx
