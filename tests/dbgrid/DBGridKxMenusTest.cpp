// The grid's pop-up menus through the platform's menu loop: which menu a right click or the
// context-menu key shows, the indicator-title menu built by the center and merged into the shared
// menu without accumulating, the indicator title's press in a multi-select grid, and its drop-down
// menu whose closing click is eaten. Also the shared menus' entries: visible columns, the edit
// operations and the search panel's options.
#include "dbgrid/DBGridKxMenus.h"
#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKxClipboard.h"
#include "dbgrid/DBGridKxParams.h"
#include "dbgrid/DBGridKxSelection.h"
#include "gridbase/PopupMenusKx.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/db/DataSet.h"
#include "platform/rtl/Clock.h"
#include "tests/dbgrid/DBGridKxTestSupport.h"

#include <functional>
#include <string>
#include <vector>

namespace kx::test {
namespace {

// What one menu loop showed: the menu's name (or "grid", "title", "column"), its visible items'
// captions joined by "|", and the screen point.
struct ShownMenu {
    // The label given to Watch, not a component name; tests tell the shown menus apart by it.
    std::string Name;
    std::string Items;
    TPoint At;
};

// Reads one level only: submenus are checked by passing their parent item as Root. Each visible
// item adds its caption and a bar, so Alpha, a hidden item and Beta give "Alpha|Beta|", a
// separator gives "-|" and an empty menu gives "".
std::string MenuCaptions(TMenuItem* Root) {
    std::string Result;
    for (int I = 0; I < Root->Count(); ++I) {
        if (Root->Items(I)->Visible()) {
            Result += Utf8(Root->Items(I)->Caption()) + "|";
        }
    }
    return Result;
}

// The closing bar lets tests append this to other captions. The order matters too, because tests
// reach entries by index: 0 is the column list, 1 cut, 2 copy, 3 paste, 4 delete and 5 select all.
const std::string CenterItems = "Видимые столбцы|Вырезать|Копировать|Вставить|Удалить|Выбрать все|";

// Columns Id, Name, Code over the three people; a focused grid.
class MenusFixture : public DBGridFixture {
protected:
    void SetUp() override {
        DBGridFixture::SetUp();
        for (const char16_t* Name : {u"Id", u"Name", u"Code"}) {
            static_cast<TColumnKx*>(Grid->Columns()->Add())->SetFieldName(Name);
        }
        OpenWithRows();
        Bind();
        Grid->SetFocus();
        Application()->ProcessMessages();
        // Only created here. A test that wants it on the grid assigns it, which leaves the default
        // case free of menus.
        GridMenu = NewMenu(u"grid", {u"Alpha", u"Beta"});
        Watch(DBGridKxIndicatorTitlePopupMenu(), "indicator");
        Watch(DBGridKxGlobalPopupMenu(), "shared");
    }
    // The shared menus can outlive this fixture, and their handlers capture it, so they are
    // cleared before anything goes away. The test's own menus are freed last, after the base
    // teardown, so a grid that still points at one during that teardown does not hold a dead
    // pointer.
    void TearDown() override {
        HeadlessBackend().OnWait = nullptr;
        DBGridKxIndicatorTitlePopupMenu()->OnPopup = nullptr;
        DBGridKxGlobalPopupMenu()->OnPopup = nullptr;
        DBGridFixture::TearDown();
        for (TPopupMenu* Menu : Menus) {
            Menu->Free();
        }
    }
    TPopupMenu* NewMenu(const char16_t* Name, std::initializer_list<const char16_t*> Captions) {
        // Made without an owner, so the Menus list is what frees it. The items are owned by the
        // menu and go with it. Do not free a menu from here inside a test, or TearDown would free
        // it a second time.
        TPopupMenu* Menu = New<TPopupMenu>(nullptr);
        for (const char16_t* Caption : Captions) {
            TMenuItem* Item = New<TMenuItem>(Menu);
            Item->SetCaption(Caption);
            Menu->Items()->Add(Item);
        }
        Watch(Menu, Utf8(Name));
        Menus.push_back(Menu);
        return Menu;
    }
    void Watch(TPopupMenu* Menu, const std::string& Name) {
        // The captions are read when the menu pops up, not when it is watched, so a shared menu
        // refilled between two clicks is recorded as it stood each time. Watching a menu again
        // replaces its earlier handler.
        Menu->OnPopup = [this, Menu, Name](TObject*) {
            Shown.push_back({Name, MenuCaptions(Menu->Items()), Menu->PopupPoint()});
        };
    }
    // Runs Trigger; every wait of a menu loop runs the next step, then Escape closes the menu.
    void Track(const std::function<void()>& Trigger, std::vector<std::function<void()>> Steps = {}) {
        // The wait handler holds references to this counter and to Steps, which is why it must be
        // removed before the function returns.
        std::size_t Next = 0;
        HeadlessBackend().OnWait = [&] {
            ++Waits;
            if (Next < Steps.size()) {
                // The index moves on before the step runs, so a wait that happens inside a step
                // takes the following step instead of repeating this one.
                Steps[Next++]();
                Clock.Advance(1000);
                return;
            }
            // With the steps used up, Escape is what ends the loop; without it a menu that nothing
            // closes would keep waiting.
            HeadlessBackend().KeyStroke(VK_ESCAPE);
        };
        Trigger();
        // Messages are pumped while the handler is still in place, so a menu opened by a queued
        // message also gets its steps and its Escape.
        Application()->ProcessMessages();
        HeadlessBackend().OnWait = nullptr;
    }
    void RightClick(const TPoint& Client) {
        Track([&] { HeadlessBackend().ClickWindow(Grid->Handle(), Client, mbRight); });
    }
    // Takes grid coordinates, where column 0 is the indicator and row 0 the titles. CellPoint(2,
    // 0) is therefore the title of Columns()->GetColumn(1), four pixels in from the cell's top
    // left corner.
    TPoint CellPoint(int ACol, int ARow) {
        const TRect R = Grid->CalcCellRect(ACol, ARow);
        return TPoint{R.Left + 4, R.Top + 4};
    }

    TVirtualClockScope Clock;
    TPopupMenu* GridMenu = nullptr;
    std::vector<TPopupMenu*> Menus;
    std::vector<ShownMenu> Shown;
    // Counts waits over all Track calls of a test, including those of menus that nobody watches.
    int Waits = 0;
};

TEST_F(MenusFixture, DefaultParametersAndNoMenusOfItsOwnShowNothing) {
    for (const TPoint P : {CellPoint(1, 2), CellPoint(0, 0), CellPoint(2, 0), TPoint{250, 180}}) {
        RightClick(P);
    }
    EXPECT_TRUE(Shown.empty());
    // An empty Shown covers watched menus only; zero waits also rules out a loop run for some
    // other menu.
    EXPECT_EQ(Waits, 0) << "no menu loop ran";
}

TEST_F(MenusFixture, TheFirstMenuFoundByPlaceIsShown) {
    TPopupMenu* TitleMenu = NewMenu(u"title", {u"T"});
    TPopupMenu* ColumnMenu = NewMenu(u"column", {u"C"});
    TPopupMenu* TitlesMenu = NewMenu(u"titles", {u"S"});
    // The three columns are set up differently on purpose: column 1 has a title menu and a menu of
    // its own, column 2 only its own, column 0 neither. A click on the title of column 2 must then
    // give the titles' menu, although that column has a menu for its data cells.
    Grid->Columns()->GetColumn(1)->Title()->SetPopupMenu(TitleMenu);
    Grid->Columns()->GetColumn(1)->SetPopupMenu(ColumnMenu);
    Grid->Columns()->GetColumn(2)->SetPopupMenu(ColumnMenu);
    Grid->TitleParams()->SetPopupMenu(TitlesMenu);
    Grid->SetPopupMenu(GridMenu);
    struct PlaceCase {
        const char* What;
        TPoint At;
        const char* Menu;
    };
    const PlaceCase Cases[] = {
        {"a title with its own menu", CellPoint(2, 0), "title"},
        {"another title: the titles' menu", CellPoint(3, 0), "titles"},
        {"a data cell: the column's menu", CellPoint(2, 2), "column"},
        {"a column without one: the grid's", CellPoint(1, 2), "grid"},
        {"the indicator: the grid's", CellPoint(0, 2), "grid"},
    };
    for (const PlaceCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        // Clearing per case makes the size check below mean one menu for this click, not a running
        // total.
        Shown.clear();
        RightClick(Case.At);
        ASSERT_EQ(Shown.size(), 1U);
        EXPECT_EQ(Shown[0].Name, Case.Menu);
        EXPECT_EQ(Shown[0].At, Grid->ClientToScreen(Case.At));
    }
}

TEST_F(MenusFixture, UseIndicatorMenuShowsTheCentersMenuAnywhere) {
    Grid->PopupMenuParams()->SetUseIndicatorMenu(true);
    for (const TPoint P : {CellPoint(1, 2), CellPoint(0, 0), CellPoint(2, 0), TPoint{250, 180}}) {
        RightClick(P);
    }
    // One menu for each of the four points, the same points that show nothing with default
    // parameters.
    ASSERT_EQ(Shown.size(), 4U);
    for (const ShownMenu& Menu : Shown) {
        EXPECT_EQ(Menu.Name, "indicator");
        EXPECT_EQ(Menu.Items, CenterItems);
    }
}

TEST_F(MenusFixture, BuildMenuOnPopupShowsTheGridsItemsALineAndTheCentersNeverAccumulating) {
    Grid->SetPopupMenu(GridMenu);
    Grid->PopupMenuParams()->SetUseIndicatorMenu(true);
    Grid->PopupMenuParams()->SetBuildMenuOnPopup(true);
    RightClick(CellPoint(1, 2));
    // The second click is what tests accumulation: if the shared menu were not emptied before
    // refilling, its record would hold the first click's entries as well.
    RightClick(CellPoint(2, 1));
    ASSERT_EQ(Shown.size(), 2U);
    for (const ShownMenu& Menu : Shown) {
        EXPECT_EQ(Menu.Name, "shared");
        EXPECT_EQ(Menu.Items, "Alpha|Beta|-|" + CenterItems);
    }
    // Had the items been moved instead of copied, the grid's menu would now be empty.
    EXPECT_EQ(MenuCaptions(GridMenu->Items()), "Alpha|Beta|") << "the grid's own menu lent copies";
}

TEST_F(MenusFixture, MergedCopiesKeepTheirClassSettingsSubItemsAndClickHandler) {
    auto* Keep = New<TMenuItemKx>(GridMenu);
    Keep->SetCaption(u"Keep");
    Keep->SetCloseMenuOnClick(false);
    Keep->SetChecked(true);
    Keep->SetShortCut(ShortCut('K', TShiftState{ssCtrl}));
    int Clicks = 0;
    Keep->OnClick = [&](TObject*) { ++Clicks; };
    TMenuItem* Sub = New<TMenuItem>(GridMenu);
    Sub->SetCaption(u"Sub");
    Sub->SetEnabled(false);
    Keep->Add(Sub);
    GridMenu->Items()->Add(Keep);
    Grid->SetPopupMenu(GridMenu);
    Grid->PopupMenuParams()->SetBuildMenuOnPopup(true);
    // Asks for the menu without popping it up. The indicator menu is left off, so the merged
    // result ends at the separator, and the Keep copy sits at index 2 after Alpha and Beta.
    TPopupMenu* Merged = Grid->InternalGetCellPopupMenu(TDBGridKxCellPopupPlaceKx{});
    ASSERT_EQ(MenuCaptions(Merged->Items()), "Alpha|Beta|Keep|-|");
    auto* Copy = dynamic_cast<TMenuItemKx*>(Merged->Items()->Items(2));
    ASSERT_NE(Copy, nullptr) << "the copy is of the item's class";
    EXPECT_NE(Copy, Keep);
    // Ownership by the merged menu ties the copy's life to that menu and not to the grid's.
    EXPECT_EQ(Copy->Owner(), Merged);
    EXPECT_FALSE(Copy->CloseMenuOnClick());
    EXPECT_TRUE(Copy->Checked());
    EXPECT_EQ(Copy->ShortCut(), Keep->ShortCut());
    // The sub-item is copied along with its disabled state, so the copy goes deeper than the top
    // level.
    ASSERT_EQ(MenuCaptions(Copy), "Sub|");
    EXPECT_FALSE(Copy->Items(0)->Enabled());
    Copy->Click();
    EXPECT_EQ(Clicks, 1);
}

TEST_F(MenusFixture, TheContextMenuKeyShowsTheMenuAtTheCurrentCellsCentre) {
    Grid->SetPopupMenu(GridMenu);
    Table->Next();
    Grid->SetSelectedIndex(2);
    // Both coordinates at -1 is the platform's way of saying that the keyboard, not the mouse,
    // asked for the menu, so the grid has to choose the point itself.
    Track([&] { SendMessage(Grid->Handle(), WM_CONTEXTMENU, Grid->Handle(), MakeLParam(-1, -1)); });
    ASSERT_EQ(Shown.size(), 1U);
    // The record and column were moved first, so a menu placed at the first cell would fail here.
    const TRect R = Grid->CalcCellRect(Grid->Col(), Grid->Row());
    EXPECT_EQ(Shown[0].At, Grid->ClientToScreen(TPoint{(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2}));
}

TEST_F(MenusFixture, TheIndicatorTitleOfAMultiSelectGridSelectsAllThenClears) {
    Grid->SetOptions(Grid->Options() | TDBGridOptions{dgMultiSelect});
    struct AllowedCase {
        const char* What;
        TDBGridKxAllowedSelections Allowed;
        TDBGridKxSelectionType Selected;
    };
    // The same click selects differently by what is allowed: with gstAll in the set the type
    // becomes gstAll, and without it the three records are bookmarked one by one.
    const AllowedCase Cases[] = {
        {"everything allowed: select all", {gstRecordBookmarks, gstAll}, gstAll},
        {"records only: every record", {gstRecordBookmarks}, gstRecordBookmarks},
    };
    for (const AllowedCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        Grid->SetAllowedSelections(Case.Allowed);
        HeadlessBackend().ClickWindow(Grid->Handle(), CellPoint(0, 0));
        Application()->ProcessMessages();
        EXPECT_EQ(Grid->Selection()->SelectionType(), Case.Selected);
        if (Case.Selected == gstRecordBookmarks) {
            EXPECT_EQ(Grid->SelectedRows()->Count(), 3);
        }
        // Virtual time moves on so that the next press at the same point counts as a new click and
        // not as the second half of a double click.
        Clock.Advance(1000);
        HeadlessBackend().ClickWindow(Grid->Handle(), CellPoint(0, 0));
        Application()->ProcessMessages();
        EXPECT_EQ(Grid->Selection()->SelectionType(), gstNon);
        Clock.Advance(1000);
    }
    // Without the title button setting, a left click here only selects and opens no menu.
    EXPECT_TRUE(Shown.empty());
}

TEST_F(MenusFixture, TheIndicatorTitleButtonsMenuPopsUnderItAndTheClickThatClosedItIsEaten) {
    Grid->IndicatorTitle()->SetTitleButton(true);
    int Presses = 0;
    Grid->OnIndicatorTitleMouseDown = [&](TCustomGridKx*, TGridCoord, TMouseButton, TShiftState, int, int, bool&) {
        ++Presses;
    };
    bool DownWhileOpen = false;
    const TPoint Title = Grid->ClientToScreen(CellPoint(0, 0));
    // The step runs at the menu loop's first wait, while the menu is open. It reads the pressed
    // look, which is gone once the loop ends, and then clicks the title again to close the menu.
    Track([&] { HeadlessBackend().ClickWindow(Grid->Handle(), CellPoint(0, 0)); }, {[&] {
              DownWhileOpen = Grid->IndicatorTitle()->Down();
              HeadlessBackend().Click(Title);
          }});
    ASSERT_EQ(Shown.size(), 1U) << "the closing click did not open the menu again";
    EXPECT_EQ(Shown[0].Name, "indicator");
    EXPECT_EQ(Shown[0].Items, CenterItems);
    const TRect R = Grid->CalcCellRect(0, 0);
    EXPECT_EQ(Shown[0].At, Grid->ClientToScreen(TPoint{R.Left, R.Bottom}));
    EXPECT_TRUE(DownWhileOpen);
    EXPECT_FALSE(Grid->IndicatorTitle()->Down());
    // Two clicks were made but one press arrived: the first opened the menu, and the second closed
    // it without reaching the grid.
    EXPECT_EQ(Presses, 1);
}

TEST_F(MenusFixture, TheIndicatorMenuBuiltTwiceRepeatsNoSharedEntry) {
    TPopupMenu* Dropdown = NewMenu(u"dropdown", {u"Own"});
    Grid->IndicatorTitle()->SetDropdownMenu(Dropdown);
    TPopupMenu* First = nullptr;
    // A null pointer asks the builder to supply the shared indicator menu, which it hands back
    // through the reference. A menu passed in is filled instead.
    Grid->DoBuildIndicatorTitleMenu(First);
    TPopupMenu* Second = nullptr;
    Grid->DoBuildIndicatorTitleMenu(Second);
    ASSERT_EQ(First, Second);
    // The drop-down menu's items come after the center's entries behind a separator, and they are
    // copies, since Dropdown still has its own afterwards.
    EXPECT_EQ(MenuCaptions(Second->Items()), CenterItems + "-|Own|");
    EXPECT_EQ(MenuCaptions(Second->Items()->Items(0)), "Id|Name|Code|");
    EXPECT_EQ(MenuCaptions(Dropdown->Items()), "Own|");
    // Another grid takes the shared entries over; the first one's menu no longer holds them.
    TTestDBGridKx* Other = NewGrid();
    TPopupMenu* Own = NewMenu(u"own", {u"Mine"});
    Other->DoBuildIndicatorTitleMenu(Own);
    EXPECT_EQ(MenuCaptions(Own->Items()), "Mine|-|" + CenterItems);
    // The shared entries exist once and move to whichever menu is built last. What stays behind is
    // the separator and the copied Own item.
    EXPECT_EQ(MenuCaptions(Second->Items()), "-|Own|");
    // Index 2 is the column list, after Mine and the separator.
    EXPECT_EQ(Own->Items()->Items(2)->Count(), 0) << "a grid without columns lists none";
    // The title's own drop-down menu given to build into gets no copies of itself.
    Other->IndicatorTitle()->SetDropdownMenu(Own);
    // With the global entries switched off and the target being its own drop-down menu, this build
    // has nothing to add, and the menu stays as the previous build left it.
    Other->IndicatorTitle()->SetUseGlobalMenu(false);
    Other->DoBuildIndicatorTitleMenu(Own);
    EXPECT_EQ(MenuCaptions(Own->Items()), "Mine|-|" + CenterItems) << "nothing added twice";
}

TEST_F(MenusFixture, TheEditEntriesFollowTheChecksAndRunTheirOperation) {
    std::string Calls;
    // The hook replaces the real clipboard copy and notes whether it was called for this grid.
    GridCopyToClipboardProc = [&](TCustomDBGridKx* G, bool) { Calls += G == Grid ? "copy;" : "other;"; };
    Grid->SetEditActions({geaCopyKx, geaSelectAllKx});
    TPopupMenu* Menu = nullptr;
    Grid->DoBuildIndicatorTitleMenu(Menu);
    std::string Enabled;
    for (int I = 0; I < Menu->Items()->Count(); ++I) {
        // One sign per entry in menu order, so allowing copy and select all alone leaves plus
        // signs at 0, 2 and 5.
        Enabled += Menu->Items()->Items(I)->Enabled() ? "+" : "-";
    }
    EXPECT_EQ(Enabled, "+-+--+") << "columns, cut, copy, paste, delete, select all";
    Menu->Items()->Items(2)->Click();
    Menu->Items()->Items(5)->Click();
    Menu->Items()->Items(1)->Click();
    EXPECT_EQ(Calls, "copy;") << "a disabled entry runs nothing";
    EXPECT_EQ(Grid->Selection()->SelectionType(), gstAll);
    // The hooks are global and this one refers to a local string, so they must be cleared before
    // the test returns.
    ClearGridClipboardHooks();
}

struct VisibleColumnCase {
    const char* What;
    std::vector<bool> Visible;
    // Index of both the menu entry and the column it stands for.
    int Clicked;
    std::vector<bool> After;
};

TEST_F(MenusFixture, VisibleColumnEntriesToggleTheirColumnButNeverTheLastShown) {
    const VisibleColumnCase Cases[] = {
        {"hide one of three", {true, true, true}, 1, {true, false, true}},
        {"show a hidden one", {true, false, true}, 1, {true, true, true}},
        {"the only visible column stays", {false, true, false}, 1, {false, true, false}},
    };
    for (const VisibleColumnCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        for (int I = 0; I < 3; ++I) {
            Grid->Columns()->GetColumn(I)->SetVisible(Case.Visible[I]);
        }
        TPopupMenu* Menu = nullptr;
        // Built after the visibility is set, so that the ticks start out matching the columns.
        Grid->DoBuildIndicatorTitleMenu(Menu);
        TMenuItem* Entry = Menu->Items()->Items(0)->Items(Case.Clicked);
        const bool Ticked = Entry->Checked();
        Entry->Click();
        for (int I = 0; I < 3; ++I) {
            EXPECT_EQ(Grid->Columns()->GetColumn(I)->Visible(), Case.After[I]) << I;
        }
        EXPECT_EQ(Entry->Checked(), Case.After[Case.Clicked]);
        // Compares whether the tick changed with whether any column changed. Hiding column 1 turns
        // both sides true; for the only visible column both are false, since the click is refused
        // and the tick stays.
        EXPECT_EQ(Entry->Checked() != Ticked, Case.After != Case.Visible) << "the tick moves with the column";
    }
}

TEST_F(MenusFixture, SearchPanelOptionsMenuTicksItsSettingsAndTheScopesActAsAPair) {
    TDBGridSearchPanelKx* Panel = Grid->SearchPanel();
    Panel->SetSearchScope(gssEntireGridKx);
    Panel->SetCaseSensitive(true);
    TPopupMenu* Menu = NewMenu(u"options", {});
    Grid->Center()->BuildSearchPanelOptionsPopupMenu(Grid, Menu);
    // The second build into the same menu shows that it replaces the entries instead of doubling
    // them.
    Grid->Center()->BuildSearchPanelOptionsPopupMenu(Grid, Menu);
    EXPECT_EQ(MenuCaptions(Menu->Items()), "Область поиска|С учетом регистра|Целые слова|Начинается с|(Закрыть)|");
    TMenuItem* Scopes = Menu->Items()->Items(0);
    ASSERT_EQ(MenuCaptions(Scopes), "Текущая колонка|Вся таблица|");
    EXPECT_FALSE(Scopes->Items(0)->Checked());
    EXPECT_TRUE(Scopes->Items(1)->Checked());
    EXPECT_TRUE(Menu->Items()->Items(1)->Checked());
    // Picking the current column moves the setting and both ticks at once, without rebuilding the
    // menu.
    Scopes->Items(0)->Click();
    EXPECT_EQ(Panel->SearchScope(), gssCurrentColumnKx);
    EXPECT_TRUE(Scopes->Items(0)->Checked());
    EXPECT_FALSE(Scopes->Items(1)->Checked());
    Scopes->Items(0)->Click();
    EXPECT_EQ(Panel->SearchScope(), gssEntireGridKx) << "unticking the current column ticks the whole table";
    // Case sensitivity was set above and the click turns it off, while whole words goes from off
    // to on, so both directions of the toggle are covered.
    Menu->Items()->Items(1)->Click();
    Menu->Items()->Items(2)->Click();
    EXPECT_FALSE(Panel->CaseSensitive());
    EXPECT_TRUE(Panel->WholeWords());
    Panel->SetOptionsPopupMenuItems({});
    TPopupMenu* Empty = NewMenu(u"empty", {});
    Grid->Center()->BuildSearchPanelOptionsPopupMenu(Grid, Empty);
    EXPECT_EQ(Empty->Items()->Count(), 0) << "no entries, no closing entry";
}

TEST_F(MenusFixture, SharedEntriesFreedWithAMenuOfOthersAreMadeAgain) {
    // Made directly and not through NewMenu, because it is freed in the middle of the test and
    // must not be in the list TearDown frees.
    TPopupMenu* Own = New<TPopupMenu>(nullptr);
    TMenuItem* Mine = New<TMenuItem>(Own);
    Mine->SetCaption(u"Mine");
    Own->Items()->Add(Mine);
    Grid->DoBuildIndicatorTitleMenu(Own);
    Own->Free(); // and the shared entries it held with it
    // The builder must notice that its entries are gone and create new ones, including the column
    // list; reusing the old pointers would touch freed items.
    TPopupMenu* Menu = nullptr;
    Grid->DoBuildIndicatorTitleMenu(Menu);
    EXPECT_EQ(MenuCaptions(Menu->Items()), CenterItems);
    EXPECT_EQ(MenuCaptions(Menu->Items()->Items(0)), "Id|Name|Code|");
}

TEST_F(MenusFixture, ShutDownFreesTheSharedMenusAndGridsThatOutliveItShowNone) {
    Grid->PopupMenuParams()->SetUseIndicatorMenu(true);
    Grid->PopupMenuParams()->SetBuildMenuOnPopup(true);
    RightClick(CellPoint(1, 1));
    ASSERT_EQ(Shown.size(), 1U);
    ASSERT_TRUE(DBGridKxSharedMenusMade());
    DoneDBGridsKxUnit();
    EXPECT_FALSE(DBGridKxSharedMenusMade());
    EXPECT_EQ(GridCopyToClipboardProc, nullptr);
    // The shut-down also detaches grids that are still alive, so they do not keep a pointer to a
    // freed center.
    EXPECT_EQ(Grid->Center(), nullptr);
    // Called directly: a grid that outlived the shut-down has no style to paint with.
    for (const bool Build : {false, true}) {
        Grid->PopupMenuParams()->SetBuildMenuOnPopup(Build);
        bool Handled = false;
        Grid->ShowContextPopup(CellPoint(1, 1), Handled);
        EXPECT_EQ(Handled, Build) << "without a center only the merged menu, with nothing of the center's";
    }
    // The shared menu can be asked for again after the shut-down and comes back empty.
    EXPECT_EQ(MenuCaptions(DBGridKxGlobalPopupMenu()->Items()), "");
    // Puts the global state back for TearDown and for later tests. The unit comes first, since the
    // style and center set below depend on it, and the menus are watched again because the earlier
    // ones were freed with their handlers.
    InitDBGridsKxUnit();
    Grid->UseDefaultStyle();
    Watch(DBGridKxIndicatorTitlePopupMenu(), "indicator");
    Watch(DBGridKxGlobalPopupMenu(), "shared");
    Grid->SetCenter(GlobalDBGridCenter());
}

} // namespace
} // namespace kx::test
