// DBGridKxMenus.h: the data grid unit's shared menus and menu items, and what the grids' menus
// need of them.
//
// The shared indicator-title menu ("DBGridKxIndicatorTitlePopupMenu"), the menu every grid with
// BuildMenuOnPopup fills at each pop-up ("DBGridKxGlobalPopupMenu"), and the entries the center
// puts into menus (visible columns, the five edit operations, the search panel's options) are
// made on first use and belong to the unit: its shut-down frees them, after every grid is gone at
// the end of the program. A shared entry is detached from its previous menu before it is added
// again, so building a menu twice repeats nothing. Whoever frees a menu holding a shared entry
// frees the entry too; the unit then forgets it and makes a new one on the next use.
// A grid being freed is forgotten by every shared entry that carries it.
#pragma once

#include "dbgrid/DBGridKxParts.h"
#include "gridbase/PopupMenusKx.h"

namespace kx {

class TColumnKx;
class TCustomDBGridKx;

// The message table's texts of the menus.
constexpr int SDBGridKxSelectAllKx = 65040;
constexpr int SDBGridKxVisibleColumnsKx = 65067;
constexpr int SDBGridKxCutKx = 65068;
constexpr int SDBGridKxCopyKx = 65069;
constexpr int SDBGridKxPasteKx = 65070;
constexpr int SDBGridKxDeleteKx = 65071;
constexpr int SDBGridKxSearchScopeKx = 64981;
constexpr int SDBGridKxSearchCurrentColumnKx = 64982;
constexpr int SDBGridKxSearchEntireGridKx = 64983;
constexpr int SDBGridKxSearchCaseSensitiveKx = 64984;
constexpr int SDBGridKxSearchWholeWordsKx = 64985;
constexpr int SDBGridKxSearchBeginsWithKx = 64986;
constexpr int SDBGridKxSearchCloseKx = 64987;
constexpr int SDBGridKxFilterSortUpKx = 65048;
constexpr int SDBGridKxFilterSortDownKx = 65047;
constexpr int SDBGridKxFilterClearKx = 65045;
constexpr int SDBGridKxFilterApplyKx = 65049;
constexpr int SDBGridKxFilterDialogKx = 65050;
constexpr int SDBGridKxFilterAllKx = 65043;
constexpr int SDBGridKxFilterNotEmptiesKx = 65042;

// The entries of the search panel's options menu.
enum class TDBGridKxSearchMenuEntryKx : Byte {
    smeNoneKx,
    smeScopesKx,
    smeCurrentColumnKx,
    smeEntireGridKx,
    smeCaseSensitiveKx,
    smeWholeWordsKx,
    smeBeginsWithKx,
    smeCloseKx
};
using enum TDBGridKxSearchMenuEntryKx;

// A menu entry that knows its grid, its kind in the indicator-title or search-panel menu, and
// for a visible-columns entry its column.
class TDBGridKxMenuItemKx : public TMenuItemKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TCustomDBGridKx* Grid() const { return FGrid; }
    void SetGrid(TCustomDBGridKx* Value) { FGrid = Value; }
    TColumnKx* Column() const { return FColumn; }
    void SetColumn(TColumnKx* Value) { FColumn = Value; }
    TDBGridKxStyleIndicatorTitleMenuKx MenuKind() const { return FMenuKind; }
    void SetMenuKind(TDBGridKxStyleIndicatorTitleMenuKx Value) { FMenuKind = Value; }
    TDBGridKxSearchMenuEntryKx SearchEntry() const { return FSearchEntry; }
    void SetSearchEntry(TDBGridKxSearchMenuEntryKx Value) { FSearchEntry = Value; }

private:
    TCustomDBGridKx* FGrid = nullptr;
    TColumnKx* FColumn = nullptr;
    TDBGridKxStyleIndicatorTitleMenuKx FMenuKind = itmVisibleColumnsKx;
    TDBGridKxSearchMenuEntryKx FSearchEntry = smeNoneKx;
};

// The shared menus, made on first use (after a shut-down, again, to go at the next one).
TPopupMenuKx* DBGridKxIndicatorTitlePopupMenu();
TPopupMenuKx* DBGridKxGlobalPopupMenu();
// The shared entry of an indicator-title menu kind, and of a search-panel menu entry, detached
// from the menu that held it.
TDBGridKxMenuItemKx* DBGridKxIndicatorTitleMenuItem(TDBGridKxStyleIndicatorTitleMenuKx Kind);
TDBGridKxMenuItemKx* DBGridKxSearchPanelMenuItem(TDBGridKxSearchMenuEntryKx Entry);
// The shared search-panel entry as it stands, nullptr before its first use.
TDBGridKxMenuItemKx* FindDBGridKxSearchPanelMenuItem(TDBGridKxSearchMenuEntryKx Entry);
// The shared menus made so far (tests look without making them).
bool DBGridKxSharedMenusMade();

// Item's sub-items that Owner owns are freed, the others (shared entries) only taken out.
void EmptyMenuItemKx(TMenuItem* Item, TComponent* Owner);
// A copy of every item of Source (sub-items too) appended to Dest, owned by Owner.
void CloneMenuItemsKx(TMenuItem* Source, TMenuItem* Dest, TComponent* Owner);
// A plain "-" item owned by Owner, appended to Dest.
void AddMenuSeparatorKx(TMenuItem* Dest, TComponent* Owner);

// The grid's entries forget it (its Destroy calls this).
void ForgetDBGridKxInSharedMenus(TCustomDBGridKx* Grid);

// The unit's start-up registers the texts; its shut-down frees the shared menus and entries.
void InitDBGridKxSharedMenus();
void DoneDBGridKxSharedMenus();

} // namespace kx
