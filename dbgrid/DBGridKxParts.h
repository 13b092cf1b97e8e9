// DBGridKxParts.h: the objects that the grid makes in its constructor for its features, with
// their settings and defaults (each feature starts switched off): the filter row settings, the
// search panel settings and its control, the row panel, the row detail panel and its control, the
// grouping model, the footer totals, the multi-level title tree, the indicator title and menu
// settings, the scroll-bar panel controls, the selection and its record list, the group row and
// footer parameters, and the default-behaviour object (TDBGridKxCenter).
//
// Each keeps a plain pointer to its grid (the grid frees it first); the grid's settings objects
// are published so that a grid streams them. The grid's sources carry the features' behaviour.
// Two controls come from factories that the add-ons install: the search panel control (without
// one the grid has none) and the scroll-bar panel controls (without one the grid gets the base
// made here, a bar with a navigator that only keeps its settings).
// The row detail control stands on TCustomPanel; the platform's visual styles need no scroll-box
// hook for it, so none is registered.
#pragma once

#include "axisgrid/DBGridKxGrouping.h"
#include "axisgrid/DBSumListKx.h"
#include "dbgrid/DBGridKx.h"
#include "dbgrid/DBGridKxSelection.h"
#include "dbgrid/DbUtilsKx.h"
#include "gridbase/BookmarkListKx.h"
#include "gridbase/GridToolWindowsKx.h"
#include "gridbase/MemTreeKx.h"
#include "platform/ui/ButtonGroup.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Menus.h"

#include <functional>
#include <memory>
#include <vector>

namespace kx {

class TPopupMenu;
class TEdit;

// ---- filter row settings

enum class TSTFilterLocationKx : Byte { stflUnderTitleFilterKx, stflInTitleFilterKx };
using enum TSTFilterLocationKx;
enum class TDBGridFilterButtonDrawTimeKx : Byte { fbdtAlwaysKx, fbdtWhenHotKx, fbdtNeverKx };
using enum TDBGridFilterButtonDrawTimeKx;

// The filter row as a whole: where it shows, its look, and whether changes apply at once.
class TSTDBGridKxFilter : public TPersistent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    virtual void Create(TCustomDBGridKx* AGrid);
    void Destroy() override;
    // Visible and Local, as the filter row's owner copies it.
    void Assign(const TPersistent* Source) override;
    TCustomDBGridKx* Grid() const { return FGrid; }

    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    TEditButtonDrawBackTimeKx FilterButtonDrawBackTime() const;
    void SetFilterButtonDrawBackTime(TEditButtonDrawBackTimeKx Value);
    bool FilterButtonDrawBackTimeStored() const { return FFilterButtonDrawBackTimeStored; }
    void SetFilterButtonDrawBackTimeStored(bool Value);
    TDBGridFilterButtonDrawTimeKx FilterButtonDrawTime() const { return FFilterButtonDrawTime; }
    void SetFilterButtonDrawTime(TDBGridFilterButtonDrawTimeKx Value);
    TFont* Font() const { return FFont.get(); }
    void SetFont(const TFont* Value);
    TColor HorzLineColor() const { return FHorzLineColor; }
    void SetHorzLineColor(TColor Value);
    // The assigned value, else Local.
    bool InstantApply() const { return FIsInstantApplyStored ? FInstantApply : FLocal; }
    void SetInstantApply(bool Value);
    bool InstantApplyStored() const { return FIsInstantApplyStored; }
    bool Local() const { return FLocal; }
    void SetLocal(bool Value) { FLocal = Value; }
    TSTFilterLocationKx Location() const { return FLocation; }
    void SetLocation(TSTFilterLocationKx Value);
    bool ParentFont() const { return FParentFont; }
    void SetParentFont(bool Value);
    int RowHeight() const { return FRowHeight; }
    void SetRowHeight(int Value);
    int RowLines() const { return FRowLines; }
    void SetRowLines(int Value);
    int UpdateCount() const { return FUpdateCount; }
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate() { --FUpdateCount; }
    TColor VertLineColor() const { return FVertLineColor; }
    void SetVertLineColor(TColor Value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);

    // With ParentFont, the grid's font in blue; the grid calls it when its font changes.
    void RefreshParentFont();
    // The filter row's height without its line: RowLines and RowHeight in the filter font, else
    // as tall as a grid row when the fonts are of one size, else the filter font's text height.
    int RowFullRowHeight() const;
    // The filter editor's button for that height, by the cell editor's rule; the grid calls it
    // whenever it measures its own button.
    void UpdateInplaceEditorButtonHeight();
    int InplaceEditorButtonHeight() const { return FInplaceEditorButtonHeight; }

    // ---- what the cell painters read (DBGridKxFilterRow.cpp)
    // The filter row shows and the column's own filter is visible.
    bool ColumnFilterVisible(const TColumnKx* Column) const;
    // The column filter's text, whether it holds an expression, whether it offers a value list.
    String ColumnFilterText(const TColumnKx* Column) const;
    bool ColumnFilterHasExpression(const TColumnKx* Column) const;
    bool ColumnFilterHasDropDownList(const TColumnKx* Column) const;
    // The column whose title filter form is open; nullptr when none is.
    TColumnKx* TitleFilterListColumn() const;
    // The filter row is being edited.
    bool Editing() const;

    // The grid's font.
    virtual TFont* DefaultFont() const;
    // Color, else the window colour a little toward the grid's fixed colour.
    virtual TColor GetColor() const;
    // The set colours, else the dark colour of the grid's lines.
    virtual TColor GetHorzLineColor() const;
    virtual TColor GetVertLineColor() const;

private:
    void FontChanged(TObject* Sender);

    TCustomDBGridKx* FGrid = nullptr;
    TColor FColor = clDefault;
    TEditButtonDrawBackTimeKx FFilterButtonDrawBackTime = edbtAlwaysKx;
    bool FFilterButtonDrawBackTimeStored = false;
    TDBGridFilterButtonDrawTimeKx FFilterButtonDrawTime = fbdtAlwaysKx;
    TOwnedPtr<TFont> FFont;
    TColor FHorzLineColor = clDefault;
    bool FInstantApply = false;
    bool FIsInstantApplyStored = false;
    bool FLocal = false;
    TSTFilterLocationKx FLocation = stflUnderTitleFilterKx;
    bool FParentFont = true;
    int FRowHeight = 0;
    int FRowLines = 0;
    int FUpdateCount = 0;
    TColor FVertLineColor = clDefault;
    bool FVisible = false;
    int FInplaceEditorButtonHeight = 0;
};

// Whether a title shows its filter button: always (and at design time), never, or while its cell
// is hot and the grid idle or its filter list is open.
bool TitleFilterButtonShownKx(TDBGridFilterButtonDrawTimeKx DrawTime, bool Designing, bool ListOpenForColumn,
                              bool CellHot, bool Idle);

// ---- search panel settings and control

enum class TSearchPanelLocationKx : Byte { splGridTopKx, splHorzScrollBarExtraPanelKx, splExternal };
using enum TSearchPanelLocationKx;
enum class TDBGridSearchPanelScopeKx : Byte { gssCurrentColumnKx, gssEntireGridKx };
using enum TDBGridSearchPanelScopeKx;
enum class TDBGridSearchPanelOptionMenuItemKx : Byte {
    gsmuSearchScopesKx,
    gsmuCaseSensitiveKx,
    gsmuWholeWordsKx,
    gsmuBeginsWithKx
};
using enum TDBGridSearchPanelOptionMenuItemKx;
using TDBGridSearchPanelOptionsMenuItemsKx = TSet<TDBGridSearchPanelOptionMenuItemKx, 8>;

class TDBGridSearchPanelTextEditKx;
class TCustomSearchPanelControlKx;
using TGridSearchPanelCheckColumnValueAcceptEventKx =
    TEvent<void(TCustomDBGridKx* Grid, TColumnKx* Column, bool& Accept)>;
using TDBGridGetHighlightStringsEventKx =
    TEvent<void(TCustomDBGridKx* Grid, TColumnKx* Column, std::vector<String>& Strings)>;
using TGridSearchEditChangeEventKx = TEvent<void(TCustomDBGridKx* Grid, TDBGridSearchPanelTextEditKx* SearchEdit)>;
using TGridSearchEditKeyEventKx =
    TEvent<void(TCustomDBGridKx* Grid, TDBGridSearchPanelTextEditKx* SearchEdit, Word& Key, TShiftState Shift)>;
using TGridSearchEditKeyPressEventKx =
    TEvent<void(TCustomDBGridKx* Grid, TDBGridSearchPanelTextEditKx* SearchEdit, Char& Key)>;

// The search panel's settings: a sub-component of its grid, named "SearchPanel". Assign copies
// the published settings of another search panel.
class TDBGridSearchPanelKx : public TComponent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    // AOwner is the grid.
    void Create(TComponent* AOwner) override;
    void Assign(const TPersistent* Source) override;
    TCustomDBGridKx* Grid() const { return FGrid; }

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    bool CaseSensitive() const { return FCaseSensitive; }
    void SetCaseSensitive(bool Value);
    bool CellBeginsWithMode() const { return FCellBeginsWithMode; }
    void SetCellBeginsWithMode(bool Value);
    bool FilterEnabled() const { return FFilterEnabled; }
    void SetFilterEnabled(bool Value);
    bool FilterOnTyping() const { return FFilterOnTyping; }
    void SetFilterOnTyping(bool Value) { FFilterOnTyping = Value; }
    TSearchPanelLocationKx Location() const { return FLocation; }
    void SetLocation(TSearchPanelLocationKx Value);
    TDBGridSearchPanelOptionsMenuItemsKx OptionsPopupMenuItems() const { return FOptionsPopupMenuItems; }
    void SetOptionsPopupMenuItems(TDBGridSearchPanelOptionsMenuItemsKx Value);
    bool PersistentShowing() const { return FPersistentShowing; }
    void SetPersistentShowing(bool Value);
    TDBGridSearchPanelScopeKx SearchScope() const { return FSearchScope; }
    void SetSearchScope(TDBGridSearchPanelScopeKx Value);
    TShortCut ShortCut() const { return FShortCut; }
    void SetShortCut(TShortCut Value) { FShortCut = Value; }
    bool WholeWords() const { return FWholeWords; }
    void SetWholeWords(bool Value);

    // The panel's own flag for splExternal, else the grid's SearchEditorMode.
    bool Active() const;
    void SetActive(bool Value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    const String& SearchingText() const { return FSearchingText; }
    // Puts the text into the find box too and shows the panel for it.
    void SetSearchingText(const String& Value);
    // Stores the text, nothing else.
    void AssignSearchingText(const String& Text) { FSearchingText = Text; }
    // The column index of the last hit while the panel searches; a text search sets it.
    int FoundColumnIndex() const { return FFoundColumnIndex; }
    void SetFoundColumnIndex(int Value);
    // Stores the index without moving or repainting (the grid's search editor mode).
    void StoreFoundColumnIndex(int Value) { FFoundColumnIndex = Value; }

    // The searches of the find box: next, previous, from the first record.
    void FindNext();
    void FindPrev();
    void RestartFind(Cardinal TimeOut);
    // The height the panel takes above the cells: the control's while shown at the grid's top.
    int InGridVertCaptureSize() const;
    bool SearchEditorFocused() const;
    void SwitchSearchActive(bool Flag);

    // The background of a hit outside the current cell, and in it.
    virtual TColor GetHighlightColor() const { return static_cast<TColor>(0x0096FFFF); }
    virtual TColor GetCurrentHighlightColor() const { return static_cast<TColor>(0x005796FD); }

    TGridSearchPanelCheckColumnValueAcceptEventKx OnCheckCellHitSearch;
    TDBGridGetHighlightStringsEventKx OnGetHighlightStrings;
    TGridSearchEditChangeEventKx OnSearchEditChange;
    TGridSearchEditKeyEventKx OnSearchEditKeyDown;
    TGridSearchEditKeyEventKx OnSearchEditKeyUp;
    TGridSearchEditKeyPressEventKx OnSearchEditKeyPress;

private:
    void Repaint();
    void PlaceInGrid();
    bool Find(TLocateTextDirectionKx Direction, Cardinal TimeOut, TLocateTextOptionsKx Extra);
    TCustomSearchPanelControlKx* Control() const;

    TCustomDBGridKx* FGrid = nullptr;
    bool FActive = false;
    bool FCaseSensitive = false;
    bool FEnabled = false;
    bool FFilterEnabled = true;
    bool FFilterOnTyping = false;
    int FFoundColumnIndex = -1;
    TSearchPanelLocationKx FLocation = splGridTopKx;
    TDBGridSearchPanelOptionsMenuItemsKx FOptionsPopupMenuItems{gsmuSearchScopesKx, gsmuCaseSensitiveKx,
                                                                gsmuWholeWordsKx, gsmuBeginsWithKx};
    bool FPersistentShowing = true;
    String FSearchingText;
    TDBGridSearchPanelScopeKx FSearchScope = gssEntireGridKx;
    TShortCut FShortCut = 16454; // Ctrl+F
    bool FCellBeginsWithMode = false;
    bool FVisible = false;
    bool FWholeWords = false;
};

// A text other components have highlighted in chosen columns of a grid; the grid's drawing reads
// Text and ColumnsList, the search panel gives the case rule. The list does not own its columns.
class TGridHighlightTextParamsKx : public TPersistent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TGridHighlightTextParamsKx();
    ~TGridHighlightTextParamsKx() override;

    const String& Text() const { return FText; }
    void SetText(const String& Value) { FText = Value; }
    TColor Color() const { return FColor; }
    void SetColor(TColor Value) { FColor = Value; }
    bool CaseInsensitivity() const { return FCaseInsensitivity; }
    void SetCaseInsensitivity(bool Value) { FCaseInsensitivity = Value; }
    TColumnsKxList* ColumnsList() const { return FColumnsList.get(); }
    // Copies the list's columns.
    void SetColumnsList(const TColumnsKxList* Value);

private:
    String FText;
    TColor FColor = clDefault;
    bool FCaseInsensitivity = false;
    std::unique_ptr<TColumnsKxList> FColumnsList;
};

// What the grid asks of its search strip (the find box and its buttons). The add-ons' unit
// start-up installs the factory that makes the working control; without one the grid has none.
class TCustomSearchPanelControlKx : public TCustomControl {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TSearchPanelLocationKx Location() const { return FLocation; }
    virtual void SetLocation(TSearchPanelLocationKx Value) { FLocation = Value; }

    // The find box: its text (set without counting as the operator's change), its focus, its
    // font and its empty state (the grey prompt shows).
    virtual String FindEditorText() = 0;
    virtual void SetFindEditorText(const String& Value) = 0;
    virtual bool FindEditorFocused() = 0;
    virtual void FocusFindEditor() = 0;
    virtual void SetFindEditorFont(TFont* Value) = 0;
    virtual void SetIsEmptyState(bool Value) = 0;
    // The height for the find box's font.
    virtual int CalcAutoHeight() = 0;
    // The width the strip takes at a height (its place in the navigator).
    virtual int CalcAutoWidthForHeight(int ANewHeight) = 0;
    // Shows the buttons the master control's settings ask for.
    virtual void ResetVisibleControls() = 0;

private:
    TSearchPanelLocationKx FLocation = splGridTopKx;
};

// Makes a grid's search panel control (owned by the grid); installed by the add-ons.
using TDBGridSearchPanelControlFactoryKx = std::function<TCustomSearchPanelControlKx*(TCustomDBGridKx* Grid)>;
void SetDBGridSearchPanelControlFactoryKx(TDBGridSearchPanelControlFactoryKx Factory);
// The installed factory's control; nullptr without a factory.
TCustomSearchPanelControlKx* NewDBGridSearchPanelControlKx(TCustomDBGridKx* Grid);

// ---- scroll-bar panel controls

enum class TNavigateBtnKx : Byte {
    nbFirstKx,
    nbPriorKx,
    nbNextKx,
    nbLastKx,
    nbInsertKx,
    nbDeleteKx,
    nbEditKx,
    nbPostKx,
    nbCancelKx,
    nbRefreshKx
};
using enum TNavigateBtnKx;
using TNavButtonSetKx = TSet<TNavigateBtnKx, 16>;
inline const TNavButtonSetKx AllNavButtonsKx{nbFirstKx,  nbPriorKx, nbNextKx, nbLastKx,   nbInsertKx,
                                             nbDeleteKx, nbEditKx,  nbPostKx, nbCancelKx, nbRefreshKx};

enum class TGridSBItemKx : Byte { gsbiRecordsInfoKx, gsbiNavigator, gsbiSelAggregationInfoKx };
using enum TGridSBItemKx;
using TGridSBItemsKx = TSet<TGridSBItemKx, 8>;
inline const TGridSBItemsKx AllGridSBItemsKx{gsbiRecordsInfoKx, gsbiNavigator, gsbiSelAggregationInfoKx};

// The strip left of the horizontal bar with the record count, the record buttons and the
// selection's aggregates. This one keeps the settings the grid passes on and shows nothing; the
// add-ons' panel control brings the working navigator.
class TCustomDBGridKxNavigatorPanel : public TCustomControl {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TNavButtonSetKx VisibleButtons() const { return FVisibleButtons; }
    virtual void SetVisibleButtons(TNavButtonSetKx Value) { FVisibleButtons = Value; }
    TGridSBItemsKx VisibleItems() const { return FVisibleItems; }
    virtual void SetVisibleItems(TGridSBItemsKx Value) { FVisibleItems = Value; }
    TDataSource* DataSource() const { return FDataSource; }
    virtual void SetDataSource(TDataSource* Value);
    TColor BorderColor() const { return FBorderColor; }
    virtual void SetBorderColor(TColor Value) { FBorderColor = Value; }
    // The record count and the selection's aggregates are shown anew.
    virtual void UpdateInfoPanels() {}
    // The buttons follow the dataset's state.
    virtual void UpdateButtonStates() {}
    // The search strip placed in the navigator (the grid owns it); a new one gets the navigator as
    // its parent, the old one loses its parent.
    TCustomSearchPanelControlKx* SearchPanelControl() const { return FSearchPanelControl; }
    virtual void SetSearchPanelControl(TCustomSearchPanelControlKx* Value);
    // The width follows the items shown.
    virtual void ResetWidth() {}
    void Destroy() override;

protected:
    void ComponentRemoved(TComponent* AComponent, TOperation Operation);
    void Notification(TComponent* AComponent, TOperation Operation) override {
        ComponentRemoved(AComponent, Operation);
    }

private:
    TNavButtonSetKx FVisibleButtons = AllNavButtonsKx;
    TGridSBItemsKx FVisibleItems = AllGridSBItemsKx;
    TDataSource* FDataSource = nullptr; // not owned; free notification clears it
    TColor FBorderColor = clBtnShadow;
    TCustomSearchPanelControlKx* FSearchPanelControl = nullptr; // the grid's; free notification clears it
};

// A data grid's scroll-bar panel, with the navigator strip (shown only on the horizontal one).
class TCustomDBGridKxScrollBarPanelControl : public TGridScrollBarPanelControlKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TComponent* AOwner, TScrollBarKind AKind) override;
    using TGridScrollBarPanelControlKx::Create;
    // The navigator; nullptr when a panel control comes without one.
    TCustomDBGridKxNavigatorPanel* ExtraPanel() const { return FExtraPanel; }
    // The grid's selection changed: the navigator's information is shown anew and the panel laid
    // out again.
    virtual void GridSelectionChanged();
    // The grid rebuilt its layout: the navigator's buttons follow the dataset.
    virtual void DataSetChanged();
    // The bar and the navigator placed anew: the bar's thickness follows the vertical bar's width
    // also while the panel keeps its size.
    void Rearrange();

protected:
    // The navigator the panel makes for itself; the add-ons' panel control makes the working one.
    virtual TCustomDBGridKxNavigatorPanel* NewNavigatorPanel();

private:
    TCustomDBGridKxNavigatorPanel* FExtraPanel = nullptr; // child; owned by the panel (its owner)
};

// Makes a grid's scroll-bar panel control of a kind (owned by the grid); installed by the add-ons.
using TDBGridKxScrollBarPanelFactoryKx =
    std::function<TCustomDBGridKxScrollBarPanelControl*(TCustomDBGridKx* Grid, TScrollBarKind Kind)>;
void SetDBGridKxScrollBarPanelFactoryKx(TDBGridKxScrollBarPanelFactoryKx Factory);
// The installed factory's control, else the base control made here.
TCustomDBGridKxScrollBarPanelControl* NewDBGridKxScrollBarPanelControl(TCustomDBGridKx* Grid, TScrollBarKind Kind);

// ---- scroll-bar settings

// The extra panel of the horizontal scroll bar, where the navigator and the record information
// show (they come with the add-ons).
class TDBGridKxScrollBarPanel : public TPersistent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    virtual void Create(TGridScrollBarKx* AScrollBar);
    void Assign(const TPersistent* Source) override;
    TGridScrollBarKx* ScrollBar() const { return FScrollBar; }
    // The scroll bar's grid; nullptr when it is not a data grid.
    TCustomDBGridKx* Grid() const;

    bool Visible() const { return FVisible; }
    // A change lays the grid's axes and panels out again.
    void SetVisible(bool Value);
    // Kept here and passed on to the navigator of the grid's horizontal panel when it has one, so
    // that they hold also before (and without) a navigator.
    TNavButtonSetKx NavigatorButtons() const { return FNavigatorButtons; }
    void SetNavigatorButtons(TNavButtonSetKx Value);
    TGridSBItemsKx VisibleItems() const { return FVisibleItems; }
    void SetVisibleItems(TGridSBItemsKx Value);
    // The navigator of the grid's horizontal panel control, nullptr when there is none.
    TCustomDBGridKxNavigatorPanel* Navigator() const;

private:
    TGridScrollBarKx* FScrollBar = nullptr;
    bool FVisible = false;
    TNavButtonSetKx FNavigatorButtons = AllNavButtonsKx;
    TGridSBItemsKx FVisibleItems = AllGridSBItemsKx;
};

// The horizontal bar carries the extra panel; while it shows, the bar shows too, and it is no
// thicker than the system's bar (or the vertical bar's own width, when that is set).
class THorzDBGridKxScrollBar : public TGridScrollBarKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(IGridAppearanceOwnerKx* AGrid, TScrollBarKind AKind) override;
    void Destroy() override;

    TDBGridKxScrollBarPanel* ExtraPanel() const { return FExtraPanel.get(); }
    void SetExtraPanel(const TDBGridKxScrollBarPanel* Value) { FExtraPanel->Assign(Value); }
    int Height() const { return Size(); }
    void SetHeight(int Value) { SetSize(Value); }

    bool ScrollBarNeeded() const override;
    bool IsKeepMaxSizeInDefault() const override;
    int ActualScrollBarBoxSize() const override;
    bool ScrollBarPanel() const override { return FExtraPanel->Visible(); }

private:
    // The grid's vertical bar's own size; 0 when it has none.
    int VertBarSize() const;

    TOwnedPtr<TDBGridKxScrollBarPanel> FExtraPanel;
};

class TVertDBGridKxScrollBar : public TGridScrollBarKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(IGridAppearanceOwnerKx* AGrid, TScrollBarKind AKind) override;

    int Width() const { return Size(); }
    void SetWidth(int Value) { SetSize(Value); }
    bool SysScrollBar() const { return FSysScrollBar; }

private:
    bool FSysScrollBar = false;
};

// ---- row panel and row detail panel

enum class TRowPanelNavKeysNavigationTypeKx : Byte { rpntRowToRowKx, rpntCellToCellKx };
using enum TRowPanelNavKeysNavigationTypeKx;
enum class TRowPanelTabNavigationTypeKx : Byte { rpntUpToDownPriorityKx, rpntLeftToRightPriorityKx };
using enum TRowPanelTabNavigationTypeKx;

class TGridRowPanelKx : public TPersistent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    virtual void Create(TCustomDBGridKx* AGrid);
    void Assign(const TPersistent* Source) override;
    TCustomDBGridKx* Grid() const { return FGrid; }

    bool Active() const { return FActive; }
    void SetActive(bool Value);
    TRowPanelNavKeysNavigationTypeKx NavKeysNavigationType() const { return FNavKeysNavigationType; }
    void SetNavKeysNavigationType(TRowPanelNavKeysNavigationTypeKx Value) { FNavKeysNavigationType = Value; }
    TRowPanelTabNavigationTypeKx TabNavigationType() const { return FTabNavigationType; }
    void SetTabNavigationType(TRowPanelTabNavigationTypeKx Value) { FTabNavigationType = Value; }

private:
    TCustomDBGridKx* FGrid = nullptr;
    bool FActive = false;
    TRowPanelNavKeysNavigationTypeKx FNavKeysNavigationType = rpntRowToRowKx;
    TRowPanelTabNavigationTypeKx FTabNavigationType = rpntUpToDownPriorityKx;
};

// The container under the current row that holds the detail controls (the grid's child, named
// "RowDetailData"). Its border, bevel kind and sizing bar live in its non-client area, which it
// sizes and paints itself, so a change of them asks for the frame again instead of a new window.
class TRowDetailPanelControlKx : public TCustomPanel {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TComponent* AOwner) override;

    bool ParentPopupMenu() const { return FParentPopupMenu; }
    void SetParentPopupMenu(bool Value) { FParentPopupMenu = Value; }
    bool VertSizing() const { return FVertSizing; }
    void SetVertSizing(bool Value);
    int SizingBarHeight() const { return FSizingBarHeight; }
    void SetSizingBarHeight(int Value);
    bool SizingBarBeveled() const { return FSizingBarBeveled; }
    void SetSizingBarBeveled(bool Value);
    // Drawn by the control, not by the window's own frame.
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle Value);
    TBevelKind BevelKind() const { return FBevelKind; }
    void SetBevelKind(TBevelKind Value);
    // The last hit test lay on the sizing zone.
    bool InSizeArea() const { return FSizeArea; }

protected:
    void CreateParams(TCreateParams& Params) override;
    void WndProc(TMessage& Message) override;
    void WMNCCalcSize(TMessage& Message) override;
    void WMNCPaint(TMessage& Message) override;
    void WMNCHitTest(TMessage& Message) override;
    void WMSetCursor(TMessage& Message) override;
    void WMMouseMove(TMessage& Message) override;
    void WMContextMenu(TMessage& Message) override;
    void CMChildKey(TMessage& Message) override;

private:
    // The frame on each side: border, bevel kind, and the sizing bar at the bottom.
    TRect FrameInsets() const;
    void FrameChanged();
    void PaintFrame();

    TBorderStyle FBorderStyle = bsSingle;
    TBevelKind FBevelKind = bkNone;
    TPoint FHitTest;
    bool FParentPopupMenu = true;
    bool FSizeArea = false;
    bool FSizing = false;
    bool FVertSizing = false;
    int FSizingBarHeight = 8;
    bool FSizingBarBeveled = true;
    int FYDelta = 0;
};

class TRowDetailPanelKx : public TPersistent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    virtual void Create(TCustomDBGridKx* AGrid);
    void Assign(const TPersistent* Source) override;
    TCustomDBGridKx* Grid() const { return FGrid; }

    bool Active() const { return FActive; }
    void SetActive(bool Value);
    bool Visible() const { return FVisible; }
    // Opening asks the center and OnRowDetailPanelShow (closing: ...Hide); refused, nothing changes.
    void SetVisible(bool Value);
    int Width() const { return FWidth; }
    void SetWidth(int Value);
    int Height() const { return FHeight; }
    // Kept within MinHeight and, when set, MaxHeight.
    void SetHeight(int Value);
    TWinControl* ActiveControl() const { return FActiveControl; }
    void SetActiveControl(TWinControl* Value) { FActiveControl = Value; }
    TBevelEdges BevelEdges() const { return FBevelEdges; }
    void SetBevelEdges(TBevelEdges Value);
    TBevelCut BevelInner() const { return FBevelInner; }
    void SetBevelInner(TBevelCut Value);
    TBevelCut BevelOuter() const { return FBevelOuter; }
    void SetBevelOuter(TBevelCut Value);
    TBevelKind BevelKind() const { return FBevelKind; }
    void SetBevelKind(TBevelKind Value);
    int BevelWidth() const { return FBevelWidth; }
    void SetBevelWidth(int Value);
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle Value);
    // With ParentColor the grid's Color.
    TColor Color() const;
    void SetColor(TColor Value);
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool Value);
    // The control's own flag.
    bool ParentPopupMenu() const;
    void SetParentPopupMenu(bool Value);
    bool VertSizing() const { return FVertSizing; }
    void SetVertSizing(bool Value);
    int MaxHeight() const { return FMaxHeight; }
    void SetMaxHeight(int Value);
    int MinHeight() const { return FMinHeight; }
    void SetMinHeight(int Value);
    int SizingBarHeight() const { return FSizingBarHeight; }
    void SetSizingBarHeight(int Value);
    bool SizingBarBeveled() const { return FSizingBarBeveled; }
    void SetSizingBarBeveled(bool Value);
    // Stored only off ParentColor and away from the grid's fixed colour.
    bool IsColorStored() const;

private:
    TRowDetailPanelControlKx* Control() const;

    TCustomDBGridKx* FGrid = nullptr;
    bool FActive = false;
    bool FVisible = false;
    int FWidth = 0;
    int FHeight = 120;
    TWinControl* FActiveControl = nullptr;
    TBevelEdges FBevelEdges{TBevelEdge::beLeft, TBevelEdge::beTop, TBevelEdge::beRight, TBevelEdge::beBottom};
    TBevelCut FBevelInner = bvRaised;
    TBevelCut FBevelOuter = bvLowered;
    TBevelKind FBevelKind = bkNone;
    int FBevelWidth = 1;
    TBorderStyle FBorderStyle = bsSingle;
    TColor FColor = clBtnFace;
    bool FParentColor = false;
    bool FVertSizing = false;
    int FMaxHeight = 0;
    int FMinHeight = 1;
    int FSizingBarHeight = 8;
    bool FSizingBarBeveled = true;
};

// ---- grouping, totals, title tree

// A group level bound to a grid column by the column's name.
class TDBGridKxDataGroupLevelKx : public TGridDataGroupLevelKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    // The bound column's name; while the grid loads, the name is kept until the columns exist.
    String ColumnName() const;
    void SetColumnName(const String& Value);
    // Binds the column named while the grid loaded, none when the grid has no such column.
    void BindLoadedColumnName();

    TEvent<void(TObject* Sender, TDBGridKxDataGroupLevelKx* GroupLevel, Variant& KeyValue)> OnGetKeyValue;
    TEvent<void(TObject* Sender, TGroupDataTreeNodeKx* Node, const Variant& KeyValue, String& KeyValueAsText)>
        OnGetKeyValueAsText;
    TEvent<void(TObject* Sender, TGroupDataTreeNodeKx* Node, String& GroupRowText)> OnGetGroupRowText;

    // ---- the grouping view (DBGridKxGrouping.cpp)
    void Assign(const TPersistent* Source) override;
    // The base's key, then OnGetKeyValue (only with a bound column).
    Variant GetKeyValue() override;
    // Without the column's and the level's key events.
    bool KeyIsFieldValue() const override;
    String GetKeyValueAsText(TGroupDataTreeNodeKx* Node) override;
    // "Title: value (count)"; without a column "value (count)".
    String GetGroupRowText(TGroupDataTreeNodeKx* Node) override;
    void AppearanceChanged() override;

private:
    TCustomDBGridKx* DBGrid() const;

    String FLoadingColumnName;
};

class TDBGridKxDataGroupsKx;

// The strip above the titles holding a box per active group level.
class TDBGridKxGroupingPanelKx : public TPersistent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TDBGridKxDataGroupsKx* ADataGroups);
    void Assign(const TPersistent* Source) override;
    // Color, or the grid style's group-panel colour while it is clDefault.
    virtual TColor GetColor();
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);

private:
    TDBGridKxDataGroupsKx* FDataGroups = nullptr;
    TColor FColor = clDefault;
};

class TDBGridKxDataGroupsKx : public TGridDataGroupsKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    // AGrid is the data grid.
    void Create(TComponent* AGrid) override;
    TCustomDBGridKx* DBGrid() const { return FDBGrid; }
    // Where the grouping panel strip begins.
    int Top() const { return FTop; }
    void SetTop(int Value) { FTop = Value; }
    int HotTrackGroupLevelIdx() const { return FHotTrackGroupLevelIdx; }
    void SetHotTrackGroupLevelIdx(int Value) { FHotTrackGroupLevelIdx = Value; }
    void Destroy() override;
    TDBGridKxGroupingPanelKx* GroupPanel() const { return FGroupPanel.get(); }
    void SetGroupPanel(const TDBGridKxGroupingPanelKx* Value) { FGroupPanel->Assign(Value); }

    // Binds the levels named while the grid loaded, then the footers.
    void ColumnsLoaded() override;

    // ---- the grouping view (DBGridKxGrouping.cpp)
    // Active, a dataset read through the in-memory table interface and an active data link.
    bool IsGroupingWorks() const override;
    bool IsGroupingWorksWithLevel() const;
    TGroupDataTreeNodeKx* CurDataNode() const;
    // After loading: every level takes the column named in the stream.
    void ResolveLevelColumns();
    TColor DefaultFooterColor() const override;
    TFont* DefaultFooterFont() override;
    void ActiveChanged() override;
    void GroupingStructChanged() override;
    void AppearanceChanged() override;
    void RebuildActiveGroupLevels() override;
    void ResortGroupLevel(int LevelIndex, TSortOrderKx SortOrder) override;
    // A column that went away leaves every level bound to it.
    void ColumnsChanged() override;

protected:
    TGridDataGroupLevelsKx* CreateGroupLevels() override;

private:
    TCustomDBGridKx* FDBGrid = nullptr;
    TOwnedPtr<TDBGridKxGroupingPanelKx> FGroupPanel;
    int FTop = 0;
    int FHotTrackGroupLevelIdx = -1;
};

// A group-footer value entry: clicking it gives the footer column item its value type.
class TDBGridKxGroupFooterMenuItemKx : public TMenuItemKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TCustomDBGridKx* Grid = nullptr;
    TGridDataGroupFooterColumnItemKx* FooterColumnItem = nullptr;
    TGroupFooterValueTypeKx ValueType = gfvNonKx;
};

// The footer totals of a grid: inactive until asked, recalculated only for a grid that is not
// loading.
class TDBGridKxSumList : public TDBSumListProducer {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TComponent* AOwner) override;
    void RecalcAll() override;
};

enum class TDBGridMultiTitleNodeTypeKx : Byte { gmtnSuperTitleKx, gmtnColumnTitleKx, gmtnRootKx };
using enum TDBGridMultiTitleNodeTypeKx;

// One cell of the multi-level titles: a super-title over several columns or a column's own title.
// Text (the node base's) is the cell's caption: for a leaf, what is left of the column caption
// after the words its super-titles took.
class TDBGridMultiTitleNodeKx : public TBaseTreeNodeKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TColumnKx* Column() const { return FColumn; }
    void SetColumn(TColumnKx* Value) { FColumn = Value; }
    TDBGridMultiTitleNodeTypeKx NodeType() const { return FNodeType; }
    void SetNodeType(TDBGridMultiTitleNodeTypeKx Value) { FNodeType = Value; }
    // Nullptr when the node has no children.
    TDBGridMultiTitleNodeKx* FirstChild() const;
    // The parent's next child; after the last one the parent's first child again.
    TDBGridMultiTitleNodeKx* NextSibling() const;
    TDBGridMultiTitleNodeKx* Item(int Index) const;
    bool Drawn = false; // set and cleared by the painting
    // The cell's height; for a leaf from its top down to the bottom of the title row.
    int Height = 0;
    int HeightPrn = 0;
    // The cell's width without its right line.
    int Width = 0;
    int WidthPrn = 0;
    // Room kept at a leaf's right for the sort marker and the title filter button.
    int WIndent = 0;
    int VLineWidth = 0; // the line at the cell's right: 0 or 1

private:
    TColumnKx* FColumn = nullptr;
    TDBGridMultiTitleNodeTypeKx FNodeType = gmtnSuperTitleKx;
};

// The grid's title tree; its root is of type gmtnRootKx.
class TDBGridMultiTitleTreeListKx : public TTreeListKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    // Made without an owner component, of TDBGridMultiTitleNodeKx nodes.
    void Create() override;
    TDBGridMultiTitleNodeKx* TitleRoot() const;

    // A free node with that text, height and width.
    TDBGridMultiTitleNodeKx* CreateChild(const String& AText, int AHeight, int AWidth);
    using TTreeListKx::AddChild;
    TDBGridMultiTitleNodeKx* AddChild(TBaseTreeNodeKx* ANode, const String& AText, int AHeight, int AWidth,
                                      TNodeAttachModeKx Mode);
    int GetDepth(const TBaseTreeNodeKx* ANode) const { return ANode->Level(); }
    // A new node after ATo takes AFrom..ATo (siblings, in order) as its children; each of them
    // loses AHeight. Raises "ATo not in level" unless ATo is AFrom or follows it among its
    // siblings.
    TDBGridMultiTitleNodeKx* Union(TDBGridMultiTitleNodeKx* AFrom, TDBGridMultiTitleNodeKx* ATo, const String& AText,
                                   int AHeight);
    // One leaf per column of the grid's leaf array, joined under super-titles by their captions'
    // shared leading words. The grid has filled the array's columns; the leaves are stored in it.
    void CreateFieldTree(TCustomDBGridKx* AAxisGrid);
};

// Words of a caption split by runs of the characters of Delims (a character above 255 never
// splits). The position (from 1) where the N-th word begins, 0 when there are fewer words.
int TitleWordPositionKx(int N, const String& S, const String& Delims);
// The N-th word, empty when there is none; Pos gets where it begins (0 when none).
String TitleExtractWordPosKx(int N, const String& S, const String& Delims, int& Pos);
String TitleExtractWordKx(int N, const String& S, const String& Delims);

// ---- indicator title, menus

class TDBGridKxIndicatorTitle : public TPersistent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    virtual void Create(TCustomDBGridKx* AGrid);
    void Assign(const TPersistent* Source) override;
    TCustomDBGridKx* Grid() const { return FGrid; }

    bool Down() const { return FDown; }
    // The grid's indicator-title press sets it while the title's menu runs or it is tracked.
    void SetDown(bool Value);
    TPopupMenu* DropdownMenu() const { return FDropdownMenu; }
    void SetDropdownMenu(TPopupMenu* Value);
    bool ShowDropDownSign() const { return FShowDropDownSign; }
    void SetShowDropDownSign(bool Value);
    bool TitleButton() const { return FTitleButton; }
    void SetTitleButton(bool Value) { FTitleButton = Value; }
    bool UseGlobalMenu() const { return FUseGlobalMenu; }
    void SetUseGlobalMenu(bool Value) { FUseGlobalMenu = Value; }
    // A drop-down menu that is being freed: the title forgets it.
    void MenuRemoved(const TPopupMenu* Menu);

private:
    TCustomDBGridKx* FGrid = nullptr;
    bool FDown = false;
    TPopupMenu* FDropdownMenu = nullptr;
    bool FShowDropDownSign = false;
    bool FTitleButton = false;
    bool FUseGlobalMenu = true;
};

class TDBGridKxPopupMenuParams : public TPersistent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    virtual void Create(TCustomDBGridKx* AGrid);
    void Assign(const TPersistent* Source) override;
    TCustomDBGridKx* Grid() const { return FGrid; }

    bool UseGlobalMenu() const { return FUseGlobalMenu; }
    void SetUseGlobalMenu(bool Value) { FUseGlobalMenu = Value; }
    bool UseIndicatorMenu() const { return FUseIndicatorMenu; }
    void SetUseIndicatorMenu(bool Value) { FUseIndicatorMenu = Value; }
    bool BuildMenuOnPopup() const { return FBuildMenuOnPopup; }
    void SetBuildMenuOnPopup(bool Value) { FBuildMenuOnPopup = Value; }

private:
    TCustomDBGridKx* FGrid = nullptr;
    bool FUseGlobalMenu = false;
    bool FUseIndicatorMenu = false;
    bool FBuildMenuOnPopup = false;
};

// ---- parameters handed to the grouping events

class TGroupRowParamsKx : public TObject {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create() override;
    void Destroy() override;

    TColor Color = clWindow;
    TOwnedPtr<TFont> Font;
    String GroupRowText;
    int ImageIndex = -1;
    TImageList* Images = nullptr;
    TGridDrawState State;
};

class TGroupFooterParamsKx : public TObject {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create() override;
    void Destroy() override;

    TColor Color = clWindow;
    TOwnedPtr<TFont> Font;
    TGridDrawState State;
    String Text;
    Variant Value;
};

// ---- default-behaviour object

// The operator a condition written as a bare value gets; the center chooses it per column.
enum class TSTFilterDefaultOperatorKx : Byte {
    fdoAuto,
    fdoEqual,
    fdoNotEqual,
    fdoGreaterThan,
    fdoLessThan,
    fdoGreaterOrEqual,
    fdoLessOrEqual,
    fdoLike,
    fdoNotLike,
    fdoIn,
    fdoNotIn,
    fdoBeginsWith,
    fdoDoesntBeginWith,
    fdoEndsWith,
    fdoDoesntEndWith,
    fdoContains,
    fdoDoesntContain
};
using enum TSTFilterDefaultOperatorKx;

enum class TDBGridKxStyleIndicatorTitleMenuKx : Byte {
    itmVisibleColumnsKx,
    itmCut,
    itmCopy,
    itmPaste,
    itmDelete,
    itmSelectAll
};
using enum TDBGridKxStyleIndicatorTitleMenuKx;
using TDBGridKxStyleIndicatorTitleMenusKx = TSet<TDBGridKxStyleIndicatorTitleMenuKx, 8>;

using TDBGridKxCenterGridEvent = TEvent<void(TCustomDBGridKx* Grid)>;
// Sender is the grid; the answer is whether a cell was found.
using TLocateTextEventKx = TEvent<bool(TCustomDBGridKx* Sender, const String& FieldName, const String& Text,
                                       TLocateTextOptionsKx Options, TLocateTextDirectionKx Direction,
                                       TLocateTextMatchingKx Matching, TLocateTextTreeFindRangeKx TreeFindRange)>;

// The data grids' replaceable default behaviour: each decision is an event when assigned, else a
// default; the hooks whose default is to do nothing are there for a center of the application's
// own. Grids register for change notification; the center does not own them.
class TDBGridKxCenter : public TPersistent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    int ColWidthsOptimizationMaxWaitingTime() const { return FColWidthsOptimizationMaxWaitingTime; }
    void SetColWidthsOptimizationMaxWaitingTime(int Value) { FColWidthsOptimizationMaxWaitingTime = Value; }
    bool FilterEditCloseUpApplyFilter() const { return FFilterEditCloseUpApplyFilter; }
    void SetFilterEditCloseUpApplyFilter(bool Value) { FFilterEditCloseUpApplyFilter = Value; }
    TDBGridKxStyleIndicatorTitleMenusKx IndicatorTitleMenus() const { return FIndicatorTitleMenus; }
    void SetIndicatorTitleMenus(TDBGridKxStyleIndicatorTitleMenusKx Value) { FIndicatorTitleMenus = Value; }
    bool PreferEditFormatForNumberFields() const { return FPreferEditFormatForNumberFields; }
    void SetPreferEditFormatForNumberFields(bool Value) { FPreferEditFormatForNumberFields = Value; }
    TSTFilterDefaultOperatorKx STFilterDefaultBooleanOperator() const { return FSTFilterDefaultBooleanOperator; }
    void SetSTFilterDefaultBooleanOperator(TSTFilterDefaultOperatorKx Value) {
        FSTFilterDefaultBooleanOperator = Value;
    }
    TSTFilterDefaultOperatorKx STFilterDefaultDateTimeOperator() const { return FSTFilterDefaultDateTimeOperator; }
    void SetSTFilterDefaultDateTimeOperator(TSTFilterDefaultOperatorKx Value) {
        FSTFilterDefaultDateTimeOperator = Value;
    }
    TSTFilterDefaultOperatorKx STFilterDefaultNumberOperator() const { return FSTFilterDefaultNumberOperator; }
    void SetSTFilterDefaultNumberOperator(TSTFilterDefaultOperatorKx Value) { FSTFilterDefaultNumberOperator = Value; }
    TSTFilterDefaultOperatorKx STFilterDefaultStringOperator() const { return FSTFilterDefaultStringOperator; }
    void SetSTFilterDefaultStringOperator(TSTFilterDefaultOperatorKx Value) { FSTFilterDefaultStringOperator = Value; }
    bool UseExtendedScrollingForMemTable() const { return FUseExtendedScrollingForMemTable; }
    void SetUseExtendedScrollingForMemTable(bool Value) { FUseExtendedScrollingForMemTable = Value; }

    // Grids told of changes; each once, in joining order.
    void AddChangeNotification(TCustomDBGridKx* Grid);
    void RemoveChangeNotification(TCustomDBGridKx* Grid);
    bool GridInChangeNotification(const TCustomDBGridKx* Grid) const;

    // ---- filtering, sorting, moving rows and locating text: the event when assigned, else the
    // default; a default that depends on the dataset's class asks the dataset's features object
    // (DBGridDataSetFeaturesKx.h) and, without one, does the generic work or nothing.
    // OnApplyFilter, else DefaultApplyFilter.
    virtual void ApplyFilter(TCustomDBGridKx* Grid);
    // The features' filter application; nothing without features.
    virtual void DefaultApplyFilter(TCustomDBGridKx* Grid);
    // OnApplySorting, else DefaultApplySorting.
    virtual void ApplySorting(TCustomDBGridKx* Grid);
    // The features' sort application; nothing without features.
    virtual void DefaultApplySorting(TCustomDBGridKx* Grid);
    // DefaultMoveDataRows (no event).
    virtual bool MoveDataRows(TCustomDBGridKx* Grid, TBMListKx* BookmarkList, int ToRecNo, int TreeLevel,
                              bool CheckOnly);
    // The features' record move; False without features.
    virtual bool DefaultMoveDataRows(TCustomDBGridKx* Grid, TBMListKx* BookmarkList, int ToRecNo, int TreeLevel,
                                     bool CheckOnly);
    // OnLocateText (which gets neither TimeOut nor CheckValueEvent), else DefaultLocateText.
    virtual bool LocateText(TCustomDBGridKx* Grid, const String& FieldName, const String& Text,
                            TLocateTextOptionsKx Options, TLocateTextDirectionKx Direction,
                            TLocateTextMatchingKx Matching, TLocateTextTreeFindRangeKx TreeFindRange, Cardinal TimeOut,
                            const TCheckColumnValueAcceptEventKx& CheckValueEvent);
    // The features' text location, else LocateTextInGrid.
    virtual bool DefaultLocateText(TCustomDBGridKx* Grid, const String& FieldName, const String& Text,
                                   TLocateTextOptionsKx Options, TLocateTextDirectionKx Direction,
                                   TLocateTextMatchingKx Matching, TLocateTextTreeFindRangeKx TreeFindRange,
                                   Cardinal TimeOut, const TCheckColumnValueAcceptEventKx& CheckValueEvent);
    // The features' value rows of Column's filter list, else StandardFillSTFilterListDataValues.
    virtual void DefaultFillSTFilterListDataValues(TCustomDBGridKx* Grid, TColumnKx* Column, TStrings* Items);
    // The values of Column's filter list: the column's distinct-value list (made on first use from
    // its lookup, its filter's list source or the grid's in-memory table), narrowed to the records
    // the other columns' filters let through; a pick list shows its texts for the keys.
    virtual void StandardFillSTFilterListDataValues(TCustomDBGridKx* Grid, TColumnKx* Column, TStrings* Items);
    // The command rows of Column's filter list: sorting (with auto sort marking on a title button),
    // clear, apply (unless the grid filter applies at once), condition, all, not empty.
    // The command rows of a filter-row list: sorting (with auto sort marking on a title button),
    // clearing, applying (unless applied at once), the condition dialog, all and not empty.
    virtual void DefaultFillSTFilterListCommandValues(TCustomDBGridKx* Grid, TColumnKx* Column, TStrings* Items);

    // ---- sort markers and comparable columns
    // smDownKx descending, smUpKx ascending; smNoneKx raises.
    virtual TSortOrderKx GetSortOrderForSortMarker(TCustomDBGridKx* Grid, TColumnKx* Column, TSortMarkerKx SortMarker);
    // The marker a title click sets first: up.
    virtual TSortMarkerKx GetFirstSortMarkerState(TCustomDBGridKx* Grid, TColumnKx* Column) {
        return TSortMarkerKx::smUpKx;
    }
    // True for a column without a field and for fields whose values read as text (neither binary,
    // nor structured but ADT, nor references).
    virtual bool CanColumnValueReadAsText(TCustomDBGridKx* Grid, TColumnKx* Column);
    // The same rule: such columns may be sorted and grouped by.
    virtual bool ColumnValueTypeIsComparable(TCustomDBGridKx* Grid, TColumnKx* Column);

    // ---- column filters
    // The operator a bare value in Column's filter gets: fdoEqual for a column with an active
    // lookup or a column filter with a KeyField, else the setting for the expression's value type
    // (strings for every other type).
    virtual TSTFilterDefaultOperatorKx GetSTFilterDefaultOperator(TCustomDBGridKx* Grid, TColumnKx* Column,
                                                                  const TSTFilterExpressionKx& Expression);

    // ---- the find dialog, which lives above this library
    // The features object's find dialog when the grid's dataset has one, else GridFindDialogProc
    // with the grid, Text, no column and Modal (DBGridKxEdit.cpp).
    virtual void ShowFindDialog(TCustomDBGridKx* Grid, const String& Text, bool Modal);

    // ---- life, clicks and menus (DBGridKxCenter.cpp, DBGridKxCenterMenus.cpp)
    // Every grid still using this center falls back to none, the last one first; the process-wide
    // reference is cleared when this is it.
    void Destroy() override;
    // A column's cell parameters, for every cell, before the column's OnGetCellParams: nothing here.
    virtual void GetColCellParams(TCustomDBGridKx* Grid, TColumnKx* Column, bool EditMode,
                                  TAxisColCellParamsKx* Params) {}
    // The width of the indicator's record-number area: the grid's own default.
    virtual int CalcIndicatorRowNumAreaWidth(TCustomDBGridKx* Grid);
    // Text of Column's box in the grouping panel: its title's caption.
    virtual void GetGroupingPanelBoxText(TCustomDBGridKx* Grid, TColumnKx* Column, String& Text);
    // The grid's InternalGetCellPopupMenu and InternalBuildCellPopupMenu.
    virtual TPopupMenu* GetCellPopupMenu(TCustomDBGridKx* Grid, const TDBGridKxCellPopupPlaceKx& Place);
    virtual void BuildCellPopupMenu(TCustomDBGridKx* Grid, TPopupMenu* PopupMenu,
                                    const TDBGridKxCellPopupPlaceKx& Place);
    // OnCellMouseClick, then DefaultCellMouseClick (nothing) unless the handler set Processed.
    void CellMouseClick(TCustomDBGridKx* Grid, const TGridCoord& Cell, TMouseButton Button, TShiftState Shift, int X,
                        int Y);
    virtual void DefaultCellMouseClick(TCustomDBGridKx* Grid, const TGridCoord& Cell, TMouseButton Button,
                                       TShiftState Shift, int X, int Y) {}
    // OnIndicatorTitleMouseDown, then DefaultIndicatorTitleMouseDown (the grid's) unless processed.
    virtual void IndicatorTitleMouseDown(TCustomDBGridKx* Grid, const TGridCoord& Cell, TMouseButton Button,
                                         TShiftState Shift, int X, int Y);
    virtual void DefaultIndicatorTitleMouseDown(TCustomDBGridKx* Grid, const TGridCoord& Cell, TMouseButton Button,
                                                TShiftState Shift, int X, int Y);
    // OnBuildIndicatorTitleMenu, else DefaultBuildIndicatorTitleMenu.
    virtual void BuildIndicatorTitleMenu(TCustomDBGridKx* Grid, TPopupMenu*& PopupMenu);
    // From no menu the shared indicator-title menu, emptied; else a separator after PopupMenu's
    // items. Then the shared entries (visible columns and the five edit operations) as
    // IndicatorTitleMenus and the title's UseGlobalMenu say, then copies of the title's
    // DropdownMenu items. The shared entries are detached and reused, so nothing accumulates.
    virtual void DefaultBuildIndicatorTitleMenu(TCustomDBGridKx* Grid, TPopupMenu*& PopupMenu);
    // An edit entry of the indicator-title menu: its operation on its grid.
    void IndicatorTitleMenuItemClick(TObject* Sender);
    // A visible-columns entry: shows or hides its column; the only visible column stays shown.
    virtual void MenuVisibleColumnClick(TObject* Sender);
    // The search panel's options menu from the panel's OptionsPopupMenuItems, with a closing entry.
    virtual void BuildSearchPanelOptionsPopupMenu(TCustomDBGridKx* Grid, TPopupMenu* PopupMenu);
    // The two scope entries act as a pair; the others toggle their option.
    virtual void MenuSearchPanelOptionsClick(TObject* Sender);
    // The visible-columns entry: one ticked sub-entry per titled column.
    void AddVisibleColumnsEntry(TCustomDBGridKx* Grid, TPopupMenu* PopupMenu);
    // Hooks of the row detail panel: nothing here.
    virtual void RowDetailPanelShow(TObject* Sender, bool& CanShow) {}
    virtual void RowDetailPanelHide(TObject* Sender, bool& CanHide) {}

    TDBGridKxCenterGridEvent OnApplyFilter;
    TDBGridKxCenterGridEvent OnApplySorting;
    TDBGridKxBuildIndicatorTitleMenu OnBuildIndicatorTitleMenu;
    TGridKxCellMouseEvent OnCellMouseClick;
    TDBGridKxFillSTFilterListValuesEvent OnFillSTFilterListValues;
    TGridKxCellMouseEvent OnIndicatorTitleMouseDown;
    TLocateTextEventKx OnLocateText;

private:
    int FColWidthsOptimizationMaxWaitingTime = 2000;
    bool FFilterEditCloseUpApplyFilter = false;
    std::vector<TCustomDBGridKx*> FGrids; // not owned, in joining order
    TDBGridKxStyleIndicatorTitleMenusKx FIndicatorTitleMenus{itmVisibleColumnsKx, itmCut,      itmCopy, itmPaste,
                                                             itmDelete,           itmSelectAll};
    bool FPreferEditFormatForNumberFields = false;
    TSTFilterDefaultOperatorKx FSTFilterDefaultBooleanOperator = fdoAuto;
    TSTFilterDefaultOperatorKx FSTFilterDefaultDateTimeOperator = fdoAuto;
    TSTFilterDefaultOperatorKx FSTFilterDefaultNumberOperator = fdoAuto;
    TSTFilterDefaultOperatorKx FSTFilterDefaultStringOperator = fdoAuto;
    bool FUseExtendedScrollingForMemTable = true;
};

} // namespace kx
