// DBGridKxCenterMenus.cpp: the center's clicks and menus: cell clicks and indicator-title presses
// through the center's events, the indicator-title menu, the search panel's options menu.
#include "dbgrid/DBGridKxMenus.h"

#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKx.h"
#include "platform/rtl/ResStrings.h"
#include "platform/rtl/SysUtils.h"

namespace kx {

namespace {

// One edit command of the indicator-title menu: its kind, the resource of its caption, the letter
// that forms its shortcut with Ctrl, and the grid action that is both checked and run.
struct TCenterEditEntryKx {
    TDBGridKxStyleIndicatorTitleMenuKx Kind;
    int Ident;
    Word Key;
    TGridEditActionKx Action;
};

// Read by the menu build and by the click handler, so a new command needs just one row here. The
// order of the rows is the order in the menu, and a kind must appear once, since the click handler
// runs each row that matches.
constexpr TCenterEditEntryKx CenterEditEntries[] = {
    {itmCut, SDBGridKxCutKx, 'X', geaCutKx},
    {itmCopy, SDBGridKxCopyKx, 'C', geaCopyKx},
    {itmPaste, SDBGridKxPasteKx, 'V', geaPasteKx},
    {itmDelete, SDBGridKxDeleteKx, 'D', geaDeleteKx},
    {itmSelectAll, SDBGridKxSelectAllKx, 'A', geaSelectAllKx},
};

// A separator after PopupMenu's items, unless it ends with one already; the one added, if any.
TMenuItem* AddCenterSeparator(TPopupMenu* PopupMenu) {
    // An empty menu gets no line either, so a menu never opens with a separator. Null therefore
    // means that nothing was added and there is nothing to take back.
    TMenuItem* Root = PopupMenu->Items();
    if (Root->Count() == 0 || Root->Items(Root->Count() - 1)->IsLine()) {
        return nullptr;
    }
    AddMenuSeparatorKx(Root, PopupMenu);
    return Root->Items(Root->Count() - 1);
}

// The separator added for the entries, when none followed it.
void DropTrailingCenterSeparator(TPopupMenu* PopupMenu, const TMenuItem* Added) {
    // Compares by identity, so a closing line that the caller's menu already had is kept; only the
    // one this build added is freed.
    TMenuItem* Root = PopupMenu->Items();
    if (Added != nullptr && Root->Count() > 0 && Root->Items(Root->Count() - 1) == Added) {
        Root->Items(Root->Count() - 1)->Free();
    }
}

// MenuVisibleColumnClick uses this count to keep at least one column on show.
int CenterVisibleColumnCount(TCustomDBGridKx* Grid) {
    int Count = 0;
    for (int I = 0; I < Grid->Columns()->Count(); ++I) {
        Count += Grid->Columns()->GetColumn(I)->Visible() ? 1 : 0;
    }
    return Count;
}

} // namespace

void TDBGridKxCenter::GetGroupingPanelBoxText(TCustomDBGridKx*, TColumnKx* Column, String& Text) {
    Text = Column != nullptr ? Column->Title()->Caption() : String();
}

TPopupMenu* TDBGridKxCenter::GetCellPopupMenu(TCustomDBGridKx* Grid, const TDBGridKxCellPopupPlaceKx& Place) {
    return Grid != nullptr ? Grid->InternalGetCellPopupMenu(Place) : nullptr;
}

void TDBGridKxCenter::BuildCellPopupMenu(TCustomDBGridKx* Grid, TPopupMenu* PopupMenu,
                                         const TDBGridKxCellPopupPlaceKx& Place) {
    if (Grid != nullptr) {
        Grid->InternalBuildCellPopupMenu(PopupMenu, Place);
    }
}

// The event runs first and the default follows unless the handler sets Processed. A handler that
// leaves it alone therefore adds to the default instead of replacing it.
void TDBGridKxCenter::CellMouseClick(TCustomDBGridKx* Grid, const TGridCoord& Cell, TMouseButton Button,
                                     TShiftState Shift, int X, int Y) {
    bool Processed = false;
    if (OnCellMouseClick) {
        OnCellMouseClick(Grid, Cell, Button, Shift, X, Y, Processed);
    }
    if (!Processed) {
        DefaultCellMouseClick(Grid, Cell, Button, Shift, X, Y);
    }
}

// Same order as CellMouseClick: event first, then the default unless Processed was set.
void TDBGridKxCenter::IndicatorTitleMouseDown(TCustomDBGridKx* Grid, const TGridCoord& Cell, TMouseButton Button,
                                              TShiftState Shift, int X, int Y) {
    bool Processed = false;
    if (OnIndicatorTitleMouseDown) {
        OnIndicatorTitleMouseDown(Grid, Cell, Button, Shift, X, Y, Processed);
    }
    if (!Processed) {
        DefaultIndicatorTitleMouseDown(Grid, Cell, Button, Shift, X, Y);
    }
}

// The default for the center is to pass the press on to the grid's own event; without a grid
// nothing happens.
void TDBGridKxCenter::DefaultIndicatorTitleMouseDown(TCustomDBGridKx* Grid, const TGridCoord& Cell, TMouseButton Button,
                                                     TShiftState Shift, int X, int Y) {
    if (Grid != nullptr) {
        Grid->FireIndicatorTitleMouseDown(Cell, Button, Shift, X, Y);
    }
}

// PopupMenu is a reference, so a handler may fill the menu it is given or put another in its
// place. With a handler set, the default build is skipped.
void TDBGridKxCenter::BuildIndicatorTitleMenu(TCustomDBGridKx* Grid, TPopupMenu*& PopupMenu) {
    if (OnBuildIndicatorTitleMenu) {
        OnBuildIndicatorTitleMenu(Grid, PopupMenu);
        return;
    }
    DefaultBuildIndicatorTitleMenu(Grid, PopupMenu);
}

// With a null PopupMenu the shared menu is emptied, filled and handed back through the reference.
// With a menu given, the entries are appended to it after a separator, and its own items stay.
void TDBGridKxCenter::DefaultBuildIndicatorTitleMenu(TCustomDBGridKx* Grid, TPopupMenu*& PopupMenu) {
    if (Grid == nullptr) {
        return;
    }
    TMenuItem* Separator = nullptr;
    if (PopupMenu == nullptr) {
        TPopupMenuKx* Shared = DBGridKxIndicatorTitlePopupMenu();
        // The same menu serves one build after another; without emptying it, the entries of the
        // last build would show again.
        EmptyMenuItemKx(Shared->Items(), Shared);
        PopupMenu = Shared;
    } else {
        Separator = AddCenterSeparator(PopupMenu);
    }
    TDBGridKxIndicatorTitle* Title = Grid->IndicatorTitle();
    if (Title->UseGlobalMenu()) {
        if (FIndicatorTitleMenus.Contains(itmVisibleColumnsKx)) {
            AddVisibleColumnsEntry(Grid, PopupMenu);
        }
        for (const TCenterEditEntryKx& Entry : CenterEditEntries) {
            if (!FIndicatorTitleMenus.Contains(Entry.Kind)) {
                continue;
            }
            // The item is fetched by kind alone, not by grid, so caption, enabled state, grid and
            // handler are all set again on each build.
            TDBGridKxMenuItemKx* Item = DBGridKxIndicatorTitleMenuItem(Entry.Kind);
            Item->SetCaption(LoadResString(Entry.Ident));
            Item->SetShortCut(ShortCut(Entry.Key, TShiftState{ssCtrl}));
            Item->SetEnabled(Grid->EditActionAllowed(Entry.Action));
            Item->SetGrid(Grid);
            Item->OnClick = TNotifyEvent(this, &TDBGridKxCenter::IndicatorTitleMenuItemClick);
            PopupMenu->Items()->Add(Item);
        }
    }
    // A drop-down menu being built into itself already holds its items.
    if (TPopupMenu* Dropdown = Title->DropdownMenu(); Dropdown != nullptr && Dropdown != PopupMenu) {
        AddCenterSeparator(PopupMenu);
        // The items are cloned, not moved, so the drop-down menu keeps its own and can be built
        // from again. The image list goes along for the clones' pictures.
        CloneMenuItemsKx(Dropdown->Items(), PopupMenu->Items(), PopupMenu);
        PopupMenu->SetImages(Dropdown->Images());
    }
    // Takes back the first separator if nothing came after it: a menu holding Open becomes Open
    // and a line, and ends as Open alone when no entry was added. For the shared menu Separator is
    // null and nothing is removed.
    DropTrailingCenterSeparator(PopupMenu, Separator);
}

void TDBGridKxCenter::AddVisibleColumnsEntry(TCustomDBGridKx* Grid, TPopupMenu* PopupMenu) {
    TDBGridKxMenuItemKx* Entry = DBGridKxIndicatorTitleMenuItem(itmVisibleColumnsKx);
    // The entry is reused between builds, so the columns listed last time, perhaps those of
    // another grid, have to go first.
    Entry->Clear();
    Entry->SetCaption(LoadResString(SDBGridKxVisibleColumnsKx));
    Entry->SetGrid(Grid);
    for (int I = 0; I < Grid->Columns()->Count(); ++I) {
        TColumnKx* Column = Grid->Columns()->GetColumn(I);
        String Caption = Column->Title()->Caption();
        // A column without a caption has nothing to show as an entry, so it is left out and cannot
        // be switched from this menu.
        if (Caption.empty()) {
            continue;
        }
        if (Grid->UseMultiTitle()) {
            // In multi-title mode the bar separates title levels: Address|City is listed as
            // Address - City.
            Caption = StringReplace(Caption, u"|", u" - ", {TReplaceFlag::rfReplaceAll});
        }
        TDBGridKxMenuItemKx* Sub = New<TDBGridKxMenuItemKx>(PopupMenu);
        Sub->SetCaption(Caption);
        Sub->SetChecked(Column->Visible());
        Sub->SetGrid(Grid);
        Sub->SetColumn(Column);
        // The menu stays open after a click, so several columns can be switched in one go.
        Sub->SetCloseMenuOnClick(false);
        Sub->OnClick = TNotifyEvent(this, &TDBGridKxCenter::MenuVisibleColumnClick);
        Entry->Add(Sub);
    }
    PopupMenu->Items()->Add(Entry);
}

void TDBGridKxCenter::IndicatorTitleMenuItemClick(TObject* Sender) {
    auto* Item = dynamic_cast<TDBGridKxMenuItemKx*>(Sender);
    TCustomDBGridKx* Grid = Item != nullptr ? Item->Grid() : nullptr;
    // Also covers a sender that is not one of these menu items: the cast gives null, Grid is then
    // null, and Item is safe to use below.
    if (Grid == nullptr) {
        return;
    }
    for (const TCenterEditEntryKx& Entry : CenterEditEntries) {
        // The grid may have changed since the menu was built: the check is asked again.
        if (Entry.Kind == Item->MenuKind() && Grid->EditActionAllowed(Entry.Action)) {
            Grid->RunEditAction(Entry.Action);
        }
    }
}

void TDBGridKxCenter::MenuVisibleColumnClick(TObject* Sender) {
    auto* Item = dynamic_cast<TDBGridKxMenuItemKx*>(Sender);
    TCustomDBGridKx* Grid = Item != nullptr ? Item->Grid() : nullptr;
    TColumnKx* Column = Item != nullptr ? Item->Column() : nullptr;
    if (Grid == nullptr || Column == nullptr) {
        return;
    }
    // The last visible column cannot be hidden: with one left the count is 1, below 2, and the
    // click ends with the tick unchanged. Showing a hidden column is not limited.
    if (Column->Visible() && CenterVisibleColumnCount(Grid) < 2) {
        return;
    }
    // An open cell editor is hidden before the columns shift and shown again afterwards, so it is
    // not left at the old position.
    if (Grid->EditorMode()) {
        Grid->HideCellEditor();
        Column->SetVisible(!Column->Visible());
        Grid->ShowCellEditor();
    } else {
        Column->SetVisible(!Column->Visible());
    }
    // The menu is still open, so the tick is flipped here to follow the column.
    Item->SetChecked(!Item->Checked());
}

void TDBGridKxCenter::BuildSearchPanelOptionsPopupMenu(TCustomDBGridKx* Grid, TPopupMenu* PopupMenu) {
    TDBGridSearchPanelKx* Panel = Grid != nullptr ? Grid->SearchPanel() : nullptr;
    if (Panel == nullptr || PopupMenu == nullptr) {
        return;
    }
    // Sets up an item fetched by its entry kind, rewriting its state because the item may still
    // carry that of an earlier build or another grid. The item stays open on click by default;
    // Close overrides that below.
    const auto Prepare = [this, Grid](TDBGridKxSearchMenuEntryKx Entry, int Ident, bool Checked) {
        TDBGridKxMenuItemKx* Item = DBGridKxSearchPanelMenuItem(Entry);
        Item->SetCaption(LoadResString(Ident));
        Item->SetChecked(Checked);
        Item->SetEnabled(true);
        Item->SetGrid(Grid);
        Item->SetCloseMenuOnClick(false);
        Item->OnClick = TNotifyEvent(this, &TDBGridKxCenter::MenuSearchPanelOptionsClick);
        return Item;
    };
    const TDBGridSearchPanelOptionsMenuItemsKx Entries = Panel->OptionsPopupMenuItems();
    if (Entries.Contains(gsmuSearchScopesKx)) {
        TDBGridKxMenuItemKx* Scopes = Prepare(smeScopesKx, SDBGridKxSearchScopeKx, false);
        // Remove detaches the sub-items without freeing them, and they are added back below.
        // Taking the last one each time keeps the index valid as the count falls.
        while (Scopes->Count() > 0) {
            Scopes->Remove(Scopes->Items(Scopes->Count() - 1));
        }
        PopupMenu->Items()->Add(Scopes);
        Scopes->Add(
            Prepare(smeCurrentColumnKx, SDBGridKxSearchCurrentColumnKx, Panel->SearchScope() == gssCurrentColumnKx));
        Scopes->Add(Prepare(smeEntireGridKx, SDBGridKxSearchEntireGridKx, Panel->SearchScope() == gssEntireGridKx));
    }
    if (Entries.Contains(gsmuCaseSensitiveKx)) {
        PopupMenu->Items()->Add(Prepare(smeCaseSensitiveKx, SDBGridKxSearchCaseSensitiveKx, Panel->CaseSensitive()));
    }
    if (Entries.Contains(gsmuWholeWordsKx)) {
        PopupMenu->Items()->Add(Prepare(smeWholeWordsKx, SDBGridKxSearchWholeWordsKx, Panel->WholeWords()));
    }
    if (Entries.Contains(gsmuBeginsWithKx)) {
        PopupMenu->Items()->Add(Prepare(smeBeginsWithKx, SDBGridKxSearchBeginsWithKx, Panel->CellBeginsWithMode()));
    }
    // Close is added only when there is something above it; items the caller put into the menu
    // beforehand count too.
    if (PopupMenu->Items()->Count() > 0) {
        TDBGridKxMenuItemKx* Close = Prepare(smeCloseKx, SDBGridKxSearchCloseKx, false);
        Close->SetCloseMenuOnClick(true);
        PopupMenu->Items()->Add(Close);
    }
}

void TDBGridKxCenter::MenuSearchPanelOptionsClick(TObject* Sender) {
    auto* Item = dynamic_cast<TDBGridKxMenuItemKx*>(Sender);
    TCustomDBGridKx* Grid = Item != nullptr ? Item->Grid() : nullptr;
    TDBGridSearchPanelKx* Panel = Grid != nullptr ? Grid->SearchPanel() : nullptr;
    if (Panel == nullptr) {
        return;
    }
    const TDBGridKxSearchMenuEntryKx Entry = Item->SearchEntry();
    // Close, the scope parent and an item without an entry have no option to switch, so they leave
    // before the tick is flipped.
    if (Entry == smeCloseKx || Entry == smeScopesKx || Entry == smeNoneKx) {
        return;
    }
    // The tick changes first, and the branches below read the new state as the value to set.
    Item->SetChecked(!Item->Checked());
    switch (Entry) {
    case smeCurrentColumnKx:
    case smeEntireGridKx: {
        // The two scopes act as a pair, and clicking the ticked one switches to the other. Entire
        // grid clicked while unticked: true == true, so the entire grid. Current column clicked
        // while ticked: it is now unticked, false == false, so again the entire grid.
        const bool EntireTicked = (Entry == smeEntireGridKx) == Item->Checked();
        TDBGridKxMenuItemKx* Other =
            FindDBGridKxSearchPanelMenuItem(Entry == smeEntireGridKx ? smeCurrentColumnKx : smeEntireGridKx);
        // The partner's tick is kept opposite to this one; if there is no such item, the panel's
        // scope is still set.
        if (Other != nullptr) {
            Other->SetChecked(!Item->Checked());
        }
        Panel->SetSearchScope(EntireTicked ? gssEntireGridKx : gssCurrentColumnKx);
        return;
    }
    case smeCaseSensitiveKx:
        Panel->SetCaseSensitive(Item->Checked());
        return;
    case smeWholeWordsKx:
        Panel->SetWholeWords(Item->Checked());
        return;
    case smeBeginsWithKx:
        Panel->SetCellBeginsWithMode(Item->Checked());
        return;
    default:
        return;
    }
}

} // namespace kx
