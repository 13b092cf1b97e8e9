// DBGridKxMenus.cpp: the unit's shared menus and entries, copying menu items, and the grid's
// context pop-up, cell menus and indicator-title press.
#include "dbgrid/DBGridKxMenus.h"

#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKx.h"
#include "dbgrid/DBGridKxParams.h"
#include "dbgrid/DBGridKxSelection.h"
#include "gridbase/InplaceEditKx.h"
#include "gridbase/PopupMenusKx.h"
#include "gridbase/ToolCtrlsKx.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ResStrings.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/ui/Messages.h"

#include <array>

namespace kx {

namespace {

// Sizes TitleItems, which is indexed by the menu kind cast to an integer with no range check, so
// the kinds' values must stay within 0 to 5.
constexpr int IndicatorTitleMenuKindCount = 6;
// The same rule holds for SearchItems and the search entries' values, 0 to 7.
constexpr int SearchMenuEntryCount = 8;

// Owns the shared menus and entries; hears when someone else frees one (a menu freed with a
// shared entry in it) and forgets it.
class TDBGridKxSharedMenusOwner : public TComponent {
public:
    static const TClassRef& StaticClass() {
        static const TClassRef Ref =
            MakeClassRef<TDBGridKxSharedMenusOwner>(u"TDBGridKxSharedMenusOwner", &TComponent::StaticClass());
        return Ref;
    }
    const TClassRef& ClassType() const override { return StaticClass(); }

    // Null means not made yet, or freed since. The pointers here only find the objects; their
    // lifetime hangs on this component, which is passed as their owner when they are made.
    TPopupMenuKx* IndicatorTitleMenu = nullptr;
    TPopupMenuKx* GlobalMenu = nullptr;
    std::array<TDBGridKxMenuItemKx*, IndicatorTitleMenuKindCount> TitleItems{};
    std::array<TDBGridKxMenuItemKx*, SearchMenuEntryCount> SearchItems{};

protected:
    // Clearing the slot lets the next request make a new object. A pointer left behind would be
    // used by DetachedSharedItem, which asks a non-null entry for its parent.
    void Notification(TComponent* AComponent, TOperation Operation) override {
        TComponent::Notification(AComponent, Operation);
        if (Operation != opRemove) {
            return;
        }
        if (AComponent == IndicatorTitleMenu) {
            IndicatorTitleMenu = nullptr;
        }
        if (AComponent == GlobalMenu) {
            GlobalMenu = nullptr;
        }
        for (TDBGridKxMenuItemKx*& Item : TitleItems) {
            Item = Item == AComponent ? nullptr : Item;
        }
        for (TDBGridKxMenuItemKx*& Item : SearchItems) {
            Item = Item == AComponent ? nullptr : Item;
        }
    }
};

// Null until the first request and again after DoneDBGridKxSharedMenus. Functions that must not
// create the owner as a side effect test this pointer instead of calling SharedMenus.
TDBGridKxSharedMenusOwner* GSharedMenus = nullptr;

// The owner has no owner of its own, so DoneDBGridKxSharedMenus has to free it. A call after that
// makes a new one.
TDBGridKxSharedMenusOwner* SharedMenus() {
    if (GSharedMenus == nullptr) {
        GSharedMenus = New<TDBGridKxSharedMenusOwner>(nullptr);
    }
    return GSharedMenus;
}

// Slot refers to the owner's field, so the new menu is remembered there and later calls return the
// same one, with whatever items it still holds.
TPopupMenuKx* SharedPopupMenu(TPopupMenuKx*& Slot, const char16_t* Name) {
    if (Slot == nullptr) {
        Slot = New<TPopupMenuKx>(SharedMenus());
        Slot->SetName(Name);
    }
    return Slot;
}

// Hands out the one shared entry, made on first use and taken out of the menu that last held it,
// so that the caller can add it to another. Taking it out does not free it. This function does not
// reset the entry: caption, grid or sub-items from its last use stay until the caller changes
// them.
TDBGridKxMenuItemKx* DetachedSharedItem(TDBGridKxMenuItemKx*& Slot) {
    if (Slot == nullptr) {
        Slot = New<TDBGridKxMenuItemKx>(SharedMenus());
    }
    if (Slot->Parent() != nullptr) {
        Slot->Parent()->Remove(Slot);
    }
    return Slot;
}

// The menu's or item's parts that name a grid.
bool ItemNamesGrid(const TMenuItem* Item, const TCustomDBGridKx* Grid) {
    // Plain items, such as the separators, fail the cast and so name no grid.
    const auto* Own = dynamic_cast<const TDBGridKxMenuItemKx*>(Item);
    return Own != nullptr && Own->Grid() == Grid;
}

// The entries are shared between grids, so one that now names another grid is left alone. The
// column goes together with the grid, because it must not outlive it here.
void ForgetGridInItem(TDBGridKxMenuItemKx* Item, TCustomDBGridKx* Grid) {
    if (Item == nullptr || Item->Grid() != Grid) {
        return;
    }
    Item->SetGrid(nullptr);
    Item->SetColumn(nullptr);
}

} // namespace

const TClassRef& TDBGridKxMenuItemKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TDBGridKxMenuItemKx>(u"TDBGridKxMenuItemKx", &TMenuItemKx::StaticClass());
    return Ref;
}

TPopupMenuKx* DBGridKxIndicatorTitlePopupMenu() {
    return SharedPopupMenu(SharedMenus()->IndicatorTitleMenu, u"DBGridKxIndicatorTitlePopupMenu");
}

TPopupMenuKx* DBGridKxGlobalPopupMenu() {
    return SharedPopupMenu(SharedMenus()->GlobalMenu, u"DBGridKxGlobalPopupMenu");
}

// Asking for an entry moves it: it leaves its present menu even if the caller then does not add it
// anywhere. Use the Find function for the search entries when only a look is wanted.
TDBGridKxMenuItemKx* DBGridKxIndicatorTitleMenuItem(TDBGridKxStyleIndicatorTitleMenuKx Kind) {
    TDBGridKxMenuItemKx* Item = DetachedSharedItem(SharedMenus()->TitleItems[static_cast<std::size_t>(Kind)]);
    Item->SetMenuKind(Kind);
    return Item;
}

TDBGridKxMenuItemKx* DBGridKxSearchPanelMenuItem(TDBGridKxSearchMenuEntryKx Entry) {
    TDBGridKxMenuItemKx* Item = DetachedSharedItem(SharedMenus()->SearchItems[static_cast<std::size_t>(Entry)]);
    Item->SetSearchEntry(Entry);
    return Item;
}

// Neither makes the entry nor detaches it, so an entry sitting in a menu stays there. The result
// is null when the entry was never made or has been freed.
TDBGridKxMenuItemKx* FindDBGridKxSearchPanelMenuItem(TDBGridKxSearchMenuEntryKx Entry) {
    return GSharedMenus != nullptr ? GSharedMenus->SearchItems[static_cast<std::size_t>(Entry)] : nullptr;
}

bool DBGridKxSharedMenusMade() {
    // The owner alone does not count: it may exist with nothing made in it yet, or with its menus
    // and entries already freed.
    return GSharedMenus != nullptr && GSharedMenus->ComponentCount() > 0;
}

// Items belonging to Owner are freed; the others are only taken out, which is how shared entries
// survive the emptying of a menu they were lent to.
void EmptyMenuItemKx(TMenuItem* Item, TComponent* Owner) {
    // Runs from the end because both branches shorten the list; going forward would skip the item
    // after each one removed.
    for (int I = Item->Count() - 1; I >= 0; --I) {
        TMenuItem* Sub = Item->Items(I);
        if (Sub->Owner() == Owner) {
            Sub->Free();
        } else {
            Item->Remove(Sub);
        }
    }
}

// A caption of a single dash makes the item a separator line. Pass the same Owner as to
// EmptyMenuItemKx, or the line will be taken out there but not freed.
void AddMenuSeparatorKx(TMenuItem* Dest, TComponent* Owner) {
    TMenuItem* Line = New<TMenuItem>(Owner);
    Line->SetCaption(u"-");
    Dest->Add(Line);
}

namespace {

// Covers the item itself, not its sub-items, which CloneMenuItemsKx adds. The name is not copied
// either. The click handler is, so the clone reacts as its source does.
void CopyMenuItemSettings(const TMenuItem& Source, TMenuItem& Dest) {
    Dest.SetTag(Source.Tag());
    Dest.SetAutoCheck(Source.AutoCheck());
    Dest.SetCaption(Source.Caption());
    Dest.SetChecked(Source.Checked());
    Dest.SetDefault(Source.Default());
    Dest.SetEnabled(Source.Enabled());
    Dest.SetGroupIndex(Source.GroupIndex());
    Dest.SetHint(Source.Hint());
    Dest.SetImageIndex(Source.ImageIndex());
    Dest.SetRadioItem(Source.RadioItem());
    Dest.SetShortCut(Source.ShortCut());
    Dest.SetVisible(Source.Visible());
    Dest.SetKeepOpenOnClick(Source.KeepOpenOnClick());
    Dest.OnClick = Source.OnClick;
}

// A new item of Source's class: an item of another class than the plain one takes Source's
// Assign, and the plain copy when the class cannot assign.
TMenuItem* CloneMenuItem(TMenuItem& Source, TComponent* Owner) {
    // ClassType gives the run-time class of Source. When that class yields no instance, a plain
    // item is made instead, and the exact class test below then sends it to the plain copy.
    auto* Made = static_cast<TMenuItem*>(Source.ClassType().NewInstance());
    TMenuItem* Item = Made != nullptr ? detail::Construct(Made, Owner) : New<TMenuItem>(Owner);
    if (&Item->ClassType() == &TMenuItem::StaticClass()) {
        CopyMenuItemSettings(Source, *Item);
        return Item;
    }
    try {
        Item->Assign(&Source);
    } catch (const EConvertError&) {
        CopyMenuItemSettings(Source, *Item);
    }
    // The plain copy does not carry this setting, so it is set here whether Assign worked or fell
    // back.
    if (auto* Kx = dynamic_cast<TMenuItemKx*>(Item); Kx != nullptr) {
        if (const auto* SourceKx = dynamic_cast<const TMenuItemKx*>(&Source)) {
            Kx->SetCloseMenuOnClick(SourceKx->CloseMenuOnClick());
        }
    }
    return Item;
}

} // namespace

// Appends a deep copy of Source's items to Dest without emptying Dest first. An item with two
// sub-items gives three clones, each owned by Owner whatever its depth. Dest must not be Source or
// lie inside it, since the loop reads Source's count anew on each pass and would keep finding its
// own clones.
void CloneMenuItemsKx(TMenuItem* Source, TMenuItem* Dest, TComponent* Owner) {
    for (int I = 0; I < Source->Count(); ++I) {
        TMenuItem* Item = CloneMenuItem(*Source->Items(I), Owner);
        Dest->Add(Item);
        CloneMenuItemsKx(Source->Items(I), Item, Owner);
    }
}

// Cuts the links from the shared objects to Grid, so that none of them keeps a pointer to it once
// it is gone. It does not create the owner when nothing shared exists.
void ForgetDBGridKxInSharedMenus(TCustomDBGridKx* Grid) {
    if (GSharedMenus == nullptr) {
        return;
    }
    for (TDBGridKxMenuItemKx* Item : GSharedMenus->TitleItems) {
        ForgetGridInItem(Item, Grid);
    }
    for (TDBGridKxMenuItemKx* Item : GSharedMenus->SearchItems) {
        ForgetGridInItem(Item, Grid);
    }
    // The visible-columns entries name the grid's columns: they go with it.
    if (TDBGridKxMenuItemKx* Columns = GSharedMenus->TitleItems[0]) {
        // Backwards, because freeing an item takes it out of the list. Entries that name another
        // grid stay.
        for (int I = Columns->Count() - 1; I >= 0; --I) {
            if (ItemNamesGrid(Columns->Items(I), Grid)) {
                Columns->Items(I)->Free();
            }
        }
    }
    for (TPopupMenuKx* Menu : {GSharedMenus->IndicatorTitleMenu, GSharedMenus->GlobalMenu}) {
        // ShowContextPopup and IndicatorTitleMenuPress leave the grid set here after the menu
        // closes, so it has to be cleared by hand.
        if (Menu != nullptr && Menu->PopupComponent() == Grid) {
            Menu->SetPopupComponent(nullptr);
        }
    }
}

// Only ties the Russian captions to their identifiers; no menu or entry is made until one is asked
// for.
void InitDBGridKxSharedMenus() {
    RegisterResStrings({
        {SDBGridKxSelectAllKx, u"Выбрать все"},
        {SDBGridKxVisibleColumnsKx, u"Видимые столбцы"},
        {SDBGridKxCutKx, u"Вырезать"},
        {SDBGridKxCopyKx, u"Копировать"},
        {SDBGridKxPasteKx, u"Вставить"},
        {SDBGridKxDeleteKx, u"Удалить"},
        {SDBGridKxSearchScopeKx, u"Область поиска"},
        {SDBGridKxSearchCurrentColumnKx, u"Текущая колонка"},
        {SDBGridKxSearchEntireGridKx, u"Вся таблица"},
        {SDBGridKxSearchCaseSensitiveKx, u"С учетом регистра"},
        {SDBGridKxSearchWholeWordsKx, u"Целые слова"},
        {SDBGridKxSearchBeginsWithKx, u"Начинается с"},
        {SDBGridKxSearchCloseKx, u"(Закрыть)"},
        {SDBGridKxFilterSortUpKx, u"(Сортировка по возрастанию)"},
        {SDBGridKxFilterSortDownKx, u"(Сортировка по убыванию)"},
        {SDBGridKxFilterClearKx, u"(Очистить фильтр)"},
        {SDBGridKxFilterApplyKx, u"(Применить фильтр)"},
        {SDBGridKxFilterDialogKx, u"(Условие...)"},
        {SDBGridKxFilterAllKx, u"(Все)"},
        {SDBGridKxFilterNotEmptiesKx, u"(Не пустые)"},
    });
}

void DoneDBGridKxSharedMenus() {
    TDBGridKxSharedMenusOwner* Owner = GSharedMenus;
    // Cleared before anything is freed, so that a grid forgotten during the teardown finds no
    // owner, and a second call returns at once.
    GSharedMenus = nullptr;
    if (Owner == nullptr) {
        return;
    }
    // Entries first, out of whatever menu holds them, so that no menu frees one twice.
    for (TDBGridKxMenuItemKx* Item : Owner->TitleItems) {
        if (Item != nullptr && Item->Parent() != nullptr) {
            Item->Parent()->Remove(Item);
        }
    }
    for (TDBGridKxMenuItemKx* Item : Owner->SearchItems) {
        if (Item != nullptr && Item->Parent() != nullptr) {
            Item->Parent()->Remove(Item);
        }
    }
    // Frees the menus and entries with it, as they are its owned components.
    Owner->Free();
}

// ---- the grid's pop-up menus

namespace {

// Turns a client point into the description the menu builders choose by. Outside the cells only
// the mouse position and the editor's visibility are filled in. Inside, the point is also given
// relative to the cell: with the cell's corner at (100, 40), a click at (112, 45) gives (12, 5).
TDBGridKxCellPopupPlaceKx CellPopupPlaceAt(TCustomDBGridKx& Grid, const TPoint& Pos) {
    TDBGridKxCellPopupPlaceKx Place;
    Place.MousePos = Pos;
    Place.InplaceEditorVisible = Grid.InplaceEditor() != nullptr && Grid.InplaceEditor()->Visible();
    const TGridCoord Cell = Grid.MouseCoord(Pos.X, Pos.Y);
    if (Cell.X < 0 || Cell.Y < 0) {
        return Place;
    }
    Place.Cell = Cell;
    const TRect R = Grid.CalcCellRect(Cell.X, Cell.Y);
    Place.InCellMousePos = TPoint{Pos.X - R.Left, Pos.Y - R.Top};
    Place.InArea = true;
    // Writes the area-relative cell through its last two arguments, so it must come before the
    // tests below, which use that cell to index the columns and find the group node.
    Place.AreaType = Grid.GetCellAreaType(Cell.X, Cell.Y, Place.InAreaCell.X, Place.InAreaCell.Y);
    if (Place.AreaType.HorzType == hctDataKx && Place.InAreaCell.X >= 0 &&
        Place.InAreaCell.X < Grid.Columns()->Count()) {
        Place.Column = Grid.Columns()->GetColumn(Place.InAreaCell.X);
    }
    if (Place.AreaType.VertType == vctDataKx) {
        Place.GroupDataNode = Grid.GroupListNodeAt(Place.InAreaCell.Y);
    }
    return Place;
}

} // namespace

void TCustomDBGridKx::DefaultCellMouseClick(const TGridCoord& Cell, TMouseButton Button, TShiftState Shift,
                                            const TRect&, const TPoint&, const TPoint& InCellPoint) {
    // Without a centre the default click does nothing.
    if (FCenter != nullptr) {
        FCenter->CellMouseClick(this, Cell, Button, Shift, InCellPoint.X, InCellPoint.Y);
    }
}

void TCustomDBGridKx::DoContextPopup(const TPoint& MousePos, bool& Handled) {
    ShowContextPopup(MousePos, Handled);
}

void TCustomDBGridKx::ShowContextPopup(const TPoint& MousePos, bool& Handled) {
    TPoint Pos = MousePos;
    // The point (-1, -1) is how Windows reports a context menu asked for by keyboard. The menu
    // then opens at the middle of the current cell: a cell from (100, 40) to (180, 60) gives (140,
    // 50).
    if (Pos.X == -1 && Pos.Y == -1) {
        const TRect R = CalcCellRect(Col(), Row());
        Pos = TPoint{(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2};
    }
    // The menu is chosen, and with BuildMenuOnPopup also filled, before the base has its say, so
    // this work is done even when the base then handles the request. The base receives the
    // original point, (-1, -1) included.
    TPopupMenu* Menu = GetCellPopupMenu(CellPopupPlaceAt(*this, Pos));
    TCustomDBAxisGridKx::DoContextPopup(MousePos, Handled);
    if (Handled || Menu == nullptr || !Menu->AutoPopup()) {
        return;
    }
    // Makes the window drop a mouse capture or other mode in progress before the menu takes over
    // the mouse.
    SendMessage(Handle(), WM_CANCELMODE, 0, 0);
    Menu->SetPopupComponent(this);
    const TPoint At = ClientToScreen(Pos);
    Handled = true;
    Menu->Popup(At.X, At.Y);
}

TPopupMenu* TCustomDBGridKx::GetCellPopupMenu(const TDBGridKxCellPopupPlaceKx& Place) {
    return FCenter != nullptr ? FCenter->GetCellPopupMenu(this, Place) : InternalGetCellPopupMenu(Place);
}

// Looks for a menu from the most specific place to the most general: the column title's, the title
// parameters', the column's, then the grid's own. Without BuildMenuOnPopup the menu found is
// returned as it is; with it, the items are copied into the global shared menu and the grid's
// entries are added after them.
TPopupMenu* TCustomDBGridKx::InternalGetCellPopupMenu(const TDBGridKxCellPopupPlaceKx& Place) {
    TPopupMenu* Found = nullptr;
    if (!FPopupMenuParams->BuildMenuOnPopup()) {
        // A customizable group footer takes precedence over the menus below. In build-on-popup
        // mode it is left to InternalBuildCellPopupMenu, which adds its entries to the shared
        // menu.
        if (TGridDataGroupFooterColumnItemKx* Item = CustomizableGroupFooterItem(Place)) {
            TPopupMenuKx* Menu = nullptr;
            BuildGroupFooterMenu(Item, Menu);
            return Menu;
        }
    }
    if (Place.Column != nullptr) {
        if (Place.InArea && Place.AreaType.VertType == vctTitleKx) {
            Found = Place.Column->Title()->PopupMenu();
            if (Found == nullptr) {
                Found = FTitleParams->PopupMenu();
            }
        }
        // Also reached from a title cell whose title and title parameters have no menu.
        if (Found == nullptr) {
            Found = Place.Column->PopupMenu();
        }
    }
    if (Found == nullptr) {
        Found = PopupMenu();
    }
    if (!FPopupMenuParams->BuildMenuOnPopup()) {
        // Here the indicator menu is a last resort, whereas in build-on-popup mode it is added to
        // whatever was found.
        if (Found == nullptr && FPopupMenuParams->UseIndicatorMenu()) {
            DoBuildIndicatorTitleMenu(Found);
        }
        return Found;
    }
    TPopupMenuKx* Shared = DBGridKxGlobalPopupMenu();
    // The menu still holds the items of its last pop-up, perhaps from another grid. It owns its
    // clones, so they are freed, while shared entries are merely taken out.
    EmptyMenuItemKx(Shared->Items(), Shared);
    if (Found != nullptr) {
        // Copies are used because an item can sit in one menu only; moving the originals would
        // empty the user's menu.
        CloneMenuItemsKx(Found->Items(), Shared->Items(), Shared);
        AddMenuSeparatorKx(Shared->Items(), Shared);
    }
    BuildCellPopupMenu(Shared, Place);
    return Shared;
}

void TCustomDBGridKx::BuildCellPopupMenu(TPopupMenu* PopupMenu, const TDBGridKxCellPopupPlaceKx& Place) {
    if (FCenter != nullptr) {
        FCenter->BuildCellPopupMenu(this, PopupMenu, Place);
        return;
    }
    InternalBuildCellPopupMenu(PopupMenu, Place);
}

void TCustomDBGridKx::InternalBuildCellPopupMenu(TPopupMenu* PopupMenu, const TDBGridKxCellPopupPlaceKx& Place) {
    auto* Own = dynamic_cast<TPopupMenuKx*>(PopupMenu);
    // The footer entries need the extended menu class; for a menu of another class they are
    // skipped.
    if (TGridDataGroupFooterColumnItemKx* Item = CustomizableGroupFooterItem(Place);
        Item != nullptr && Own != nullptr) {
        BuildGroupFooterMenu(Item, Own);
    }
    if (FPopupMenuParams->UseIndicatorMenu()) {
        // The callee may replace the pointer, but here that changes only this method's parameter.
        // Entries must therefore go into the menu passed in, as the caller shows that one.
        DoBuildIndicatorTitleMenu(PopupMenu);
    }
}

void TCustomDBGridKx::DoBuildIndicatorTitleMenu(TPopupMenu*& PopupMenu) {
    // A handler replaces the default building altogether, so one that wants the usual entries too
    // must call DefaultBuildIndicatorTitleMenu itself. The menu may arrive as null, in which case
    // the builder has to supply one.
    if (OnBuildIndicatorTitleMenu) {
        OnBuildIndicatorTitleMenu(this, PopupMenu);
        return;
    }
    DefaultBuildIndicatorTitleMenu(PopupMenu);
}

void TCustomDBGridKx::DefaultBuildIndicatorTitleMenu(TPopupMenu*& PopupMenu) {
    if (FCenter != nullptr) {
        FCenter->BuildIndicatorTitleMenu(this, PopupMenu);
    }
}

void TCustomDBGridKx::FireIndicatorTitleMouseDown(const TGridCoord& Cell, TMouseButton Button, TShiftState Shift, int X,
                                                  int Y) {
    bool Processed = false;
    if (OnIndicatorTitleMouseDown) {
        OnIndicatorTitleMouseDown(this, Cell, Button, Shift, X, Y, Processed);
    }
    // The handler stops the default press by setting Processed; it starts out false, so a handler
    // that ignores it changes nothing.
    if (!Processed) {
        DefaultIndicatorTitleMouseDown(Cell, Button, Shift, X, Y);
    }
}

void TCustomDBGridKx::DefaultIndicatorTitleMouseDown(const TGridCoord& Cell, TMouseButton Button, TShiftState Shift,
                                                     int X, int Y) {
    if (Button != mbLeft) {
        return;
    }
    // With the title button on, a press opens the menu and never touches the selection.
    if (FIndicatorTitle->TitleButton()) {
        IndicatorTitleMenuPress(Cell);
        return;
    }
    if (!FOptions.Contains(dgMultiSelect) || !DataLink()->Active() ||
        !(FAllowedSelections.Contains(gstRecordBookmarks) || FAllowedSelections.Contains(gstAll))) {
        return;
    }
    // The press works as a toggle: an existing selection of whatever type is cleared first, and
    // only a press with nothing selected selects all.
    if (FSelection->SelectionType() != gstNon) {
        FSelection->Clear();
    } else if (FAllowedSelections.Contains(gstAll)) {
        FSelection->SelectAll();
    } else {
        // The check above let this press through without gstAll, so record bookmarks must be
        // allowed here.
        FBookmarks->SelectAll();
    }
}

void TCustomDBGridKx::IndicatorTitleMenuPress(const TGridCoord& Cell) {
    FIndicatorTitle->SetDown(true);
    InvalidateCellAt(Cell.X, Cell.Y);
    TPopupMenu* Menu = nullptr;
    DoBuildIndicatorTitleMenu(Menu);
    // With nothing to show, the press is tracked like that of an ordinary title. That needs the
    // mouse capture; if it is already lost, the title is raised at once.
    if (Menu == nullptr || Menu->Items()->Count() == 0) {
        if (!MouseCapture()) {
            FIndicatorTitle->SetDown(false);
            return;
        }
        FDBGridKxState = dgsTitleDown;
        FTracking = true;
        FPressedCol = Cell.X;
        TrackPressedTitle(FDownMousePos.X, FDownMousePos.Y);
        return;
    }
    const TRect R = CalcCellRect(Cell.X, Cell.Y);
    const TPoint At = ClientToScreen(TPoint{R.Left, R.Bottom});
    // The capture from the press is given up so that the menu can receive the mouse.
    SetMouseCapture(false);
    {
        // Runs when the block ends, also if Popup throws, so the title never stays pressed. A menu
        // without an owner was made for this press and is freed here; the shared menus have an
        // owner and are kept.
        TScopeExit Release([&] {
            if (Menu->Owner() == nullptr) {
                Menu->Free();
            }
            FIndicatorTitle->SetDown(false);
            InvalidateCellAt(Cell.X, Cell.Y);
        });
        Menu->SetPopupComponent(this);
        Menu->Popup(At.X, At.Y);
    }
    // The press that closed the menu on this cell must not press the title again.
    PeekMouseDownInControlRect(this, R);
}

} // namespace kx
