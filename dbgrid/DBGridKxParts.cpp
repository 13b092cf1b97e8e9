// DBGridKxParts.cpp: the objects the data grid makes for its features, with their settings and defaults.
#include "dbgrid/DBGridKxParts.h"

#include "axisgrid/AxisBarKx.h"
#include "axisgrid/AxisBarPartsKx.h"
#include "dbgrid/DBGridKxParams.h"
#include "gridbase/ToolCtrlsKx.h"
#include "platform/classes/TypInfo.h"
#include "platform/db/DataSet.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/ui/Themes.h"

#include <algorithm>

namespace kx {

namespace {

// Helper for settings that change only how the grid is painted. The parts accept a null grid
// throughout, so the check sits here and the setters need none of their own.
void RepaintPartsGrid(TCustomDBGridKx* Grid) {
    if (Grid != nullptr) {
        Grid->Invalidate();
    }
}

// Counterpart of RepaintPartsGrid for settings that move or resize something, such as the filter
// row's height or location: the grid is told its layout changed instead of just being redrawn.
void RelayoutPartsGrid(TCustomDBGridKx* Grid) {
    if (Grid != nullptr) {
        Grid->LayoutChangedNotify();
    }
}

// The factory lives in a function-local static, so it is constructed on first use. An add-on that
// installs its factory during its own start-up therefore finds a constructed object, whatever
// order the units are initialised in.
TDBGridKxScrollBarPanelFactoryKx& ScrollBarPanelFactory() {
    static TDBGridKxScrollBarPanelFactoryKx Factory;
    return Factory;
}

} // namespace

// ---- TSTDBGridKxFilter

const TClassRef& TSTDBGridKxFilter::StaticClass() {
    using P = TSTDBGridKxFilter;
    // The class description is built once, on the first call, and shared afterwards. Each Default
    // repeats the initial value of its field in the header, so the two must be changed together.
    // The enum name lists follow the declaration order of the values. Settings that can follow
    // another source (button background time, font, InstantApply) use a Stored test instead of a
    // fixed default.
    static const TClassRef Ref =
        TClassBuilder<P>(u"TSTDBGridKxFilter", &TPersistent::StaticClass())
            .IntProp(u"Color", &P::Color, &P::SetColor)
            .Default(clDefault)
            .EnumProp(u"FilterButtonDrawBackTime", &P::FilterButtonDrawBackTime, &P::SetFilterButtonDrawBackTime,
                      {u"edbtAlwaysKx", u"edbtNeverKx", u"edbtWhenHotKx"})
            .Stored(&P::FilterButtonDrawBackTimeStored)
            .EnumProp(u"FilterButtonDrawTime", &P::FilterButtonDrawTime, &P::SetFilterButtonDrawTime,
                      {u"fbdtAlwaysKx", u"fbdtWhenHotKx", u"fbdtNeverKx"})
            .Default(fbdtAlwaysKx)
            .ClassProp<TFont>(u"Font", &P::Font, &P::SetFont)
            .Stored([](const P* Self) { return !Self->ParentFont(); })
            .IntProp(u"HorzLineColor", &P::HorzLineColor, &P::SetHorzLineColor)
            .Default(clDefault)
            .BoolProp(u"InstantApply", &P::InstantApply, &P::SetInstantApply)
            .Stored(&P::InstantApplyStored)
            .BoolProp(u"Local", &P::Local, &P::SetLocal)
            .Default(false)
            .EnumProp(u"Location", &P::Location, &P::SetLocation, {u"stflUnderTitleFilterKx", u"stflInTitleFilterKx"})
            .Default(stflUnderTitleFilterKx)
            .BoolProp(u"ParentFont", &P::ParentFont, &P::SetParentFont)
            .Default(true)
            .IntProp(u"RowHeight", &P::RowHeight, &P::SetRowHeight)
            .Default(0)
            .IntProp(u"RowLines", &P::RowLines, &P::SetRowLines)
            .Default(0)
            .IntProp(u"VertLineColor", &P::VertLineColor, &P::SetVertLineColor)
            .Default(clDefault)
            .BoolProp(u"Visible", &P::Visible, &P::SetVisible)
            .Default(false)
            .Build();
    return Ref;
}

// The font must exist before RefreshParentFont fills it from the grid. OnChange is connected last,
// so this first fill cannot reach FontChanged and switch ParentFont off.
void TSTDBGridKxFilter::Create(TCustomDBGridKx* AGrid) {
    TPersistent::Create();
    FGrid = AGrid;
    FFont.reset(New<TFont>());
    RefreshParentFont();
    FFont->OnChange = TNotifyEvent(this, &TSTDBGridKxFilter::FontChanged);
}

void TSTDBGridKxFilter::Destroy() {
    FFont.reset();
    TPersistent::Destroy();
}

void TSTDBGridKxFilter::Assign(const TPersistent* Source) {
    const auto* Src = dynamic_cast<const TSTDBGridKxFilter*>(Source);
    // A null source and a source of another class both end up here, since the cast gives null for
    // either, and the base class decides what to do with them.
    if (Src == nullptr) {
        TPersistent::Assign(Source);
        return;
    }
    // Going through SetVisible, not the field, makes the target grid leave filter editing when the
    // row is hidden and lay itself out again.
    SetVisible(Src->Visible());
    SetLocal(Src->Local());
}

void TSTDBGridKxFilter::SetColor(TColor Value) {
    if (Value == FColor) {
        return;
    }
    FColor = Value;
    RepaintPartsGrid(FGrid);
}

// An explicitly set value wins. Otherwise the grid's column defaults decide at each call, so a
// later change of those defaults shows through; the own field is the last resort when there is no
// grid or it has no defaults.
TEditButtonDrawBackTimeKx TSTDBGridKxFilter::FilterButtonDrawBackTime() const {
    if (FFilterButtonDrawBackTimeStored || FGrid == nullptr) {
        return FFilterButtonDrawBackTime;
    }
    const TAxisBarDefValuesKx* Defaults = FGrid->AxisBarDefValues();
    return Defaults != nullptr ? Defaults->EditButtonDrawBackTime() : FFilterButtonDrawBackTime;
}

void TSTDBGridKxFilter::SetFilterButtonDrawBackTime(TEditButtonDrawBackTimeKx Value) {
    // An equal value is skipped only if it is already marked as stored. On a new object the field
    // holds edbtAlwaysKx but is not stored; assigning edbtAlwaysKx must still get past this test,
    // or the value would go on following the grid's defaults.
    if (FFilterButtonDrawBackTimeStored && Value == FFilterButtonDrawBackTime) {
        return;
    }
    FFilterButtonDrawBackTime = Value;
    FFilterButtonDrawBackTimeStored = true;
    RepaintPartsGrid(FGrid);
}

// Switches between an own value and the inherited one. Switching off leaves the field as it is,
// but the getter then prefers the grid's defaults.
void TSTDBGridKxFilter::SetFilterButtonDrawBackTimeStored(bool Value) {
    if (Value == FFilterButtonDrawBackTimeStored) {
        return;
    }
    if (Value) {
        // Takes over the value in effect at this moment, while the stored flag is still false and
        // the getter still reads the grid's defaults. Marking the value as stored thus does not
        // change what is shown.
        FFilterButtonDrawBackTime = FilterButtonDrawBackTime();
    }
    FFilterButtonDrawBackTimeStored = Value;
    RepaintPartsGrid(FGrid);
}

void TSTDBGridKxFilter::SetFilterButtonDrawTime(TDBGridFilterButtonDrawTimeKx Value) {
    if (Value == FFilterButtonDrawTime) {
        return;
    }
    FFilterButtonDrawTime = Value;
    RepaintPartsGrid(FGrid);
}

// Copies the contents into the font this object owns; the caller keeps its own font, and null is
// ignored. The change is reported through the font's OnChange, so FontChanged turns ParentFont off
// and requests the new layout.
void TSTDBGridKxFilter::SetFont(const TFont* Value) {
    if (Value != nullptr) {
        FFont->Assign(Value);
    }
}

void TSTDBGridKxFilter::SetHorzLineColor(TColor Value) {
    if (Value == FHorzLineColor) {
        return;
    }
    FHorzLineColor = Value;
    RepaintPartsGrid(FGrid);
}

// There is no test for an equal value, because the assignment itself matters: it ends the fallback
// to Local. With Local true and nothing assigned, InstantApply is true; after
// SetInstantApply(false) it is false, although the field held false all along.
void TSTDBGridKxFilter::SetInstantApply(bool Value) {
    FInstantApply = Value;
    FIsInstantApplyStored = true;
}

void TSTDBGridKxFilter::SetLocation(TSTFilterLocationKx Value) {
    if (Value == FLocation) {
        return;
    }
    FLocation = Value;
    RelayoutPartsGrid(FGrid);
}

// Switching on takes the grid's font again at once. Switching off changes no font, since
// RefreshParentFont returns early, so the row keeps the look it had as its own starting point.
void TSTDBGridKxFilter::SetParentFont(bool Value) {
    if (Value == FParentFont) {
        return;
    }
    FParentFont = Value;
    RefreshParentFont();
    RepaintPartsGrid(FGrid);
}

void TSTDBGridKxFilter::SetRowHeight(int Value) {
    // The value is limited before the comparison, so an out-of-range value that ends up equal to
    // the current one causes no new layout.
    Value = ClampRowExtent(Value);
    if (Value == FRowHeight) {
        return;
    }
    FRowHeight = Value;
    RelayoutPartsGrid(FGrid);
}

void TSTDBGridKxFilter::SetRowLines(int Value) {
    Value = ClampRowExtent(Value);
    if (Value == FRowLines) {
        return;
    }
    FRowLines = Value;
    RelayoutPartsGrid(FGrid);
}

void TSTDBGridKxFilter::SetVertLineColor(TColor Value) {
    if (Value == FVertLineColor) {
        return;
    }
    FVertLineColor = Value;
    RepaintPartsGrid(FGrid);
}

void TSTDBGridKxFilter::SetVisible(bool Value) {
    if (Value == FVisible) {
        return;
    }
    FVisible = Value;
    if (!Value && FGrid != nullptr) {
        // A hidden row cannot stay in editing, so the edit mode ends before the layout is rebuilt
        // without the row. FVisible is already false during this call, so code that it reaches
        // sees the row as hidden.
        FGrid->SetFilterEditMode(false);
    }
    RelayoutPartsGrid(FGrid);
}

// Does nothing while the row has its own font, so the grid can call it on every font change
// without overwriting that font.
void TSTDBGridKxFilter::RefreshParentFont() {
    if (!FParentFont || FGrid == nullptr) {
        return;
    }
    // The handler is disconnected while the font is filled. Otherwise the copy would reach
    // FontChanged, which clears FParentFont, and the row would stop following the grid on the
    // first refresh. The scope guard reconnects it on every way out, also when the copy throws.
    const TNotifyEvent Saved = FFont->OnChange;
    FFont->OnChange = nullptr;
    const TScopeExit Restore([&] { FFont->OnChange = Saved; });
    FFont->Assign(FGrid->Font());
    // The blue applies only under the platform's own look; with a custom style active the copied
    // font keeps the grid's colour.
    if (!TStyleManager::IsCustomStyleActive()) {
        FFont->SetColor(clBlue);
    }
}

// The grid does the measuring, from this object's font, line count and extra height. Without a
// grid there is nothing to measure and the result is 0.
int TSTDBGridKxFilter::RowFullRowHeight() const {
    return FGrid != nullptr ? FGrid->PartRowHeight(FFont.get(), FRowLines, FRowHeight) : 0;
}

// Stores the result for InplaceEditorButtonHeight to return, so that value is only as recent as
// the last call here. Without a grid the previous value stays, 0 at first.
void TSTDBGridKxFilter::UpdateInplaceEditorButtonHeight() {
    if (FGrid != nullptr) {
        FInplaceEditorButtonHeight = FGrid->InplaceEditorButtonHeightFor(RowFullRowHeight());
    }
}

TFont* TSTDBGridKxFilter::DefaultFont() const {
    return FGrid != nullptr ? FGrid->Font() : nullptr;
}

// An explicit colour is returned unchanged. For clDefault the mix is computed anew on each call
// from the active style, so it follows a change of style or of the grid's fixed colour; clBtnFace
// stands in when there is no grid.
TColor TSTDBGridKxFilter::GetColor() const {
    if (FColor != clDefault) {
        return FColor;
    }
    const TCustomStyleServices* Styles = StyleServices();
    const TColor Fixed = FGrid != nullptr ? FGrid->FixedColor() : clBtnFace;
    return MixColors(Styles->GetSystemColor(clWindow), Styles->GetSystemColor(Fixed), 8);
}

TColor TSTDBGridKxFilter::GetHorzLineColor() const {
    // Without a grid the unset colour comes back as clDefault itself, so a caller must be ready
    // for that value.
    if (FHorzLineColor != clDefault || FGrid == nullptr) {
        return FHorzLineColor;
    }
    // The qualified name calls the axis grid's GridLineParams directly, whatever the data grid
    // declares under the same name.
    return FGrid->TCustomDBAxisGridKx::GridLineParams()->GetDarkColor();
}

TColor TSTDBGridKxFilter::GetVertLineColor() const {
    if (FVertLineColor != clDefault || FGrid == nullptr) {
        return FVertLineColor;
    }
    return FGrid->TCustomDBAxisGridKx::GridLineParams()->GetDarkColor();
}

// Runs when the font is changed from outside, as RefreshParentFont disconnects it for its own
// changes. A font changed by hand no longer follows the grid, and its new height can alter the
// row, hence the new layout.
void TSTDBGridKxFilter::FontChanged(TObject*) {
    // While the grid loads, reading the font must not decide ParentFont; the streamed ParentFont
    // value does. It is published with a default of true, and the font is stored only when it is
    // false.
    if (FGrid != nullptr && FGrid->ComponentState().Contains(csLoading)) {
        return;
    }
    FParentFont = false;
    RelayoutPartsGrid(FGrid);
}

// ---- TDBGridSearchPanelKx

const TClassRef& TDBGridSearchPanelKx::StaticClass() {
    using P = TDBGridSearchPanelKx;
    // The defaults repeat the header's initial values. The shortcut default 16454 is 16384 for
    // Ctrl plus 70, the key code of F.
    static const TClassRef Ref =
        TClassBuilder<P>(u"TDBGridSearchPanelKx", &TComponent::StaticClass())
            .BoolProp(u"Enabled", &P::Enabled, &P::SetEnabled)
            .Default(false)
            .BoolProp(u"CaseSensitive", &P::CaseSensitive, &P::SetCaseSensitive)
            .Default(false)
            .BoolProp(u"FilterEnabled", &P::FilterEnabled, &P::SetFilterEnabled)
            .Default(true)
            .BoolProp(u"FilterOnTyping", &P::FilterOnTyping, &P::SetFilterOnTyping)
            .Default(false)
            .EnumProp(u"Location", &P::Location, &P::SetLocation,
                      {u"splGridTopKx", u"splHorzScrollBarExtraPanelKx", u"splExternal"})
            .Default(splGridTopKx)
            .SetProp(u"OptionsPopupMenuItems", &P::OptionsPopupMenuItems, &P::SetOptionsPopupMenuItems,
                     {u"gsmuSearchScopesKx", u"gsmuCaseSensitiveKx", u"gsmuWholeWordsKx", u"gsmuBeginsWithKx"})
            .Default(TDBGridSearchPanelOptionsMenuItemsKx{gsmuSearchScopesKx, gsmuCaseSensitiveKx, gsmuWholeWordsKx,
                                                          gsmuBeginsWithKx})
            .BoolProp(u"PersistentShowing", &P::PersistentShowing, &P::SetPersistentShowing)
            .Default(true)
            .EnumProp(u"SearchScope", &P::SearchScope, &P::SetSearchScope, {u"gssCurrentColumnKx", u"gssEntireGridKx"})
            .Default(gssEntireGridKx)
            .IntProp(u"ShortCut", &P::ShortCut, &P::SetShortCut)
            .Default(16454)
            .BoolProp(u"CellBeginsWithMode", &P::CellBeginsWithMode, &P::SetCellBeginsWithMode)
            .Default(false)
            .BoolProp(u"WholeWords", &P::WholeWords, &P::SetWholeWords)
            .Default(false)
            .Build();
    return Ref;
}

// ---- scroll-bar panel controls

const TClassRef& TCustomDBGridKxScrollBarPanelControl::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TCustomDBGridKxScrollBarPanelControl>(
        u"TCustomDBGridKxScrollBarPanelControl", &TGridScrollBarPanelControlKx::StaticClass());
    return Ref;
}

// Replaces the factory for panels made from now on; existing panels are not touched. Passing an
// empty function restores the base control, since NewDBGridKxScrollBarPanelControl tests for one.
void SetDBGridKxScrollBarPanelFactoryKx(TDBGridKxScrollBarPanelFactoryKx Factory) {
    ScrollBarPanelFactory() = std::move(Factory);
}

TCustomDBGridKxScrollBarPanelControl* NewDBGridKxScrollBarPanelControl(TCustomDBGridKx* Grid, TScrollBarKind Kind) {
    if (const TDBGridKxScrollBarPanelFactoryKx& Factory = ScrollBarPanelFactory()) {
        // The factory's answer is returned as it is, so a factory that gives nullptr leaves the
        // caller with nullptr; the base control below is used only when no factory is installed.
        return Factory(Grid, Kind);
    }
    return New<TCustomDBGridKxScrollBarPanelControl>(Grid, Kind);
}

// ---- TGridRowPanelKx

const TClassRef& TGridRowPanelKx::StaticClass() {
    using P = TGridRowPanelKx;
    // All three settings have fixed defaults equal to the initial field values, so a new row panel
    // differs in nothing from its published defaults.
    static const TClassRef Ref = TClassBuilder<P>(u"TGridRowPanelKx", &TPersistent::StaticClass())
                                     .BoolProp(u"Active", &P::Active, &P::SetActive)
                                     .Default(false)
                                     .EnumProp(u"NavKeysNavigationType", &P::NavKeysNavigationType,
                                               &P::SetNavKeysNavigationType, {u"rpntRowToRowKx", u"rpntCellToCellKx"})
                                     .Default(rpntRowToRowKx)
                                     .EnumProp(u"TabNavigationType", &P::TabNavigationType, &P::SetTabNavigationType,
                                               {u"rpntUpToDownPriorityKx", u"rpntLeftToRightPriorityKx"})
                                     .Default(rpntUpToDownPriorityKx)
                                     .Build();
    return Ref;
}

void TGridRowPanelKx::Create(TCustomDBGridKx* AGrid) {
    TPersistent::Create();
    FGrid = AGrid;
}

void TGridRowPanelKx::Assign(const TPersistent* Source) {
    const auto* Src = dynamic_cast<const TGridRowPanelKx*>(Source);
    if (Src == nullptr) {
        TPersistent::Assign(Source);
        return;
    }
    // SetActive comes first and does the grid's work when the state changes; the two navigation
    // setters only store their values.
    SetActive(Src->Active());
    SetNavKeysNavigationType(Src->NavKeysNavigationType());
    SetTabNavigationType(Src->TabNavigationType());
}

// The panel object belongs to the grid and is never replaced: a value is copied into it. Null is
// meaningful only while the grid loads, where it switches the row panel on; at other times it is
// ignored.
void TCustomDBGridKx::SetRowPanel(const TGridRowPanelKx* Value) {
    if (Value == nullptr) {
        if (ComponentState().Contains(csLoading)) {
            FGridRowPanel->SetActive(true);
        }
        return;
    }
    FGridRowPanel->Assign(Value);
}

void TGridRowPanelKx::SetActive(bool Value) {
    if (Value == FActive) {
        return;
    }
    FActive = Value;
    if (Value && FGrid != nullptr) {
        // Before the new layout the grid is sent to the first column of the row panel. FActive is
        // already true here, so the grid acts as one in row panel mode. Switching off needs only
        // the layout.
        FGrid->ActivateRowPanelFirstColumn();
    }
    RelayoutPartsGrid(FGrid);
}

// ---- TRowDetailPanelControlKx

const TClassRef& TRowDetailPanelControlKx::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TRowDetailPanelControlKx>(u"TRowDetailPanelControlKx", &TCustomPanel::StaticClass());
    return Ref;
}

// ---- TRowDetailPanelKx

const TClassRef& TRowDetailPanelKx::StaticClass() {
    using P = TRowDetailPanelKx;
    // Most settings have fixed defaults that match the header's fields. Color cannot have one, as
    // its usual value is the grid's fixed colour, so IsColorStored decides instead.
    // ParentPopupMenu has no field here: its default of true matches both the control's initial
    // flag and the answer given without a control.
    static const TClassRef Ref =
        TClassBuilder<P>(u"TRowDetailPanelKx", &TPersistent::StaticClass())
            .BoolProp(u"Active", &P::Active, &P::SetActive)
            .Default(false)
            .IntProp(u"Width", &P::Width, &P::SetWidth)
            .Default(0)
            .IntProp(u"Height", &P::Height, &P::SetHeight)
            .Default(120)
            .ClassProp<TWinControl>(u"ActiveControl", &P::ActiveControl, &P::SetActiveControl)
            .SetProp(u"BevelEdges", &P::BevelEdges, &P::SetBevelEdges, {u"beLeft", u"beTop", u"beRight", u"beBottom"})
            .Default(TBevelEdges{TBevelEdge::beLeft, TBevelEdge::beTop, TBevelEdge::beRight, TBevelEdge::beBottom})
            .EnumProp(u"BevelInner", &P::BevelInner, &P::SetBevelInner,
                      {u"bvNone", u"bvLowered", u"bvRaised", u"bvSpace"})
            .Default(bvRaised)
            .EnumProp(u"BevelOuter", &P::BevelOuter, &P::SetBevelOuter,
                      {u"bvNone", u"bvLowered", u"bvRaised", u"bvSpace"})
            .Default(bvLowered)
            .EnumProp(u"BevelKind", &P::BevelKind, &P::SetBevelKind, {u"bkNone", u"bkTile", u"bkSoft", u"bkFlat"})
            .Default(bkNone)
            .IntProp(u"BevelWidth", &P::BevelWidth, &P::SetBevelWidth)
            .Default(1)
            .EnumProp(u"BorderStyle", &P::BorderStyle, &P::SetBorderStyle,
                      {u"bsNone", u"bsSingle", u"bsSizeable", u"bsDialog", u"bsToolWindow", u"bsSizeToolWin"})
            .Default(bsSingle)
            .IntProp(u"Color", &P::Color, &P::SetColor)
            .Stored(&P::IsColorStored)
            .BoolProp(u"ParentColor", &P::ParentColor, &P::SetParentColor)
            .Default(false)
            .BoolProp(u"ParentPopupMenu", &P::ParentPopupMenu, &P::SetParentPopupMenu)
            .Default(true)
            .BoolProp(u"VertSizing", &P::VertSizing, &P::SetVertSizing)
            .Default(false)
            .IntProp(u"MaxHeight", &P::MaxHeight, &P::SetMaxHeight)
            .Default(0)
            .IntProp(u"MinHeight", &P::MinHeight, &P::SetMinHeight)
            .Default(1)
            .IntProp(u"SizingBarHeight", &P::SizingBarHeight, &P::SetSizingBarHeight)
            .Default(8)
            .BoolProp(u"SizingBarBeveled", &P::SizingBarBeveled, &P::SetSizingBarBeveled)
            .Default(true)
            .Build();
    return Ref;
}

void TRowDetailPanelKx::Create(TCustomDBGridKx* AGrid) {
    TPersistent::Create();
    FGrid = AGrid;
    if (FGrid != nullptr) {
        // Copied once, at creation; without a grid the field keeps clBtnFace. IsColorStored relies
        // on this starting value: as long as it equals the grid's fixed colour, it counts as not
        // set by anyone.
        FColor = FGrid->FixedColor();
    }
}

void TRowDetailPanelKx::Assign(const TPersistent* Source) {
    const auto* Src = dynamic_cast<const TRowDetailPanelKx*>(Source);
    if (Src == nullptr) {
        TPersistent::Assign(Source);
        return;
    }
    SetActive(Src->Active());
    FWidth = Src->FWidth;
    FHeight = Src->FHeight;
    FActiveControl = Src->FActiveControl;
    FBevelEdges = Src->FBevelEdges;
    FBevelInner = Src->FBevelInner;
    FBevelOuter = Src->FBevelOuter;
    FBevelKind = Src->FBevelKind;
    FBevelWidth = Src->FBevelWidth;
    FBorderStyle = Src->FBorderStyle;
    FColor = Src->FColor;
    FParentColor = Src->FParentColor;
    FVertSizing = Src->FVertSizing;
    FMaxHeight = Src->FMaxHeight;
    FMinHeight = Src->FMinHeight;
    FSizingBarHeight = Src->FSizingBarHeight;
    FSizingBarBeveled = Src->FSizingBarBeveled;
    SetParentPopupMenu(Src->ParentPopupMenu());
}

// Asked from the grid on each use and not kept, so this object holds no pointer that could outlive
// the control. Callers must expect nullptr.
TRowDetailPanelControlKx* TRowDetailPanelKx::Control() const {
    return FGrid != nullptr ? FGrid->RowDetailPanelControl() : nullptr;
}

// FActive changes first, then a panel being switched off is asked to close, then the grid places
// the control for the new state, and the layout comes last, once the control has its place.
void TRowDetailPanelKx::SetActive(bool Value) {
    if (Value == FActive) {
        return;
    }
    FActive = Value;
    if (!Value) {
        SetVisible(false);
    }
    if (FGrid != nullptr) {
        FGrid->PlaceRowDetailControl();
    }
    RelayoutPartsGrid(FGrid);
}

// With ParentColor the grid's colour is read live and FColor stays untouched underneath, so it is
// back in effect as soon as ParentColor is switched off.
TColor TRowDetailPanelKx::Color() const {
    if (FParentColor && FGrid != nullptr) {
        return FGrid->Color();
    }
    return FColor;
}

bool TRowDetailPanelKx::IsColorStored() const {
    // For example, with ParentColor off and FColor still equal to the grid's fixed colour the
    // answer is false; once another colour is set it is true. Without a grid to compare with, an
    // own colour counts as stored.
    return !FParentColor && (FGrid == nullptr || FColor != FGrid->FixedColor());
}

// The flag lives in the control alone. Without a control the answer is true, the control's own
// initial value, and SetParentPopupMenu then has nowhere to keep a value and drops it.
bool TRowDetailPanelKx::ParentPopupMenu() const {
    const TRowDetailPanelControlKx* C = Control();
    return C == nullptr || C->ParentPopupMenu();
}

void TRowDetailPanelKx::SetParentPopupMenu(bool Value) {
    if (TRowDetailPanelControlKx* C = Control()) {
        C->SetParentPopupMenu(Value);
    }
}

// ---- grouping

const TClassRef& TDBGridKxDataGroupLevelKx::StaticClass() {
    // The level publishes its column by name, not as a pointer, because the level can be read from
    // the stream before the columns exist.
    static const TClassRef Ref =
        TClassBuilder<TDBGridKxDataGroupLevelKx>(u"TDBGridKxDataGroupLevelKx", &TGridDataGroupLevelKx::StaticClass())
            .StrProp(u"ColumnName", &TDBGridKxDataGroupLevelKx::ColumnName, &TDBGridKxDataGroupLevelKx::SetColumnName)
            .Build();
    return Ref;
}

// Reads the name from the bound column each time, so renaming the column needs no update here. An
// unbound level gives an empty string, also while a name is still waiting in FLoadingColumnName.
String TDBGridKxDataGroupLevelKx::ColumnName() const {
    const auto* Bar = dynamic_cast<const TAxisBarKx*>(Column());
    return Bar != nullptr ? Bar->Name() : String();
}

// Finds the grid through the collection the level belongs to. The result is nullptr for a level
// outside a collection or one whose grid is not a data grid.
TCustomDBGridKx* TDBGridKxDataGroupLevelKx::DBGrid() const {
    const TGridDataGroupLevelsKx* Levels = GridDataGroupLevels();
    return Levels != nullptr ? dynamic_cast<TCustomDBGridKx*>(Levels->Grid()) : nullptr;
}

void TDBGridKxDataGroupLevelKx::SetColumnName(const String& Value) {
    TCustomDBGridKx* Grid = DBGrid();
    // The name cannot be looked up yet, so it waits for BindLoadedColumnName, which ColumnsLoaded
    // calls for each level.
    if (Grid == nullptr || Grid->ComponentState().Contains(csLoading)) {
        FLoadingColumnName = Value;
        return;
    }
    // A waiting name is dropped first, so that a later BindLoadedColumnName cannot replace the
    // binding made here.
    FLoadingColumnName.clear();
    SetColumn(Grid->AxisBars() != nullptr ? Grid->AxisBars()->FindBarByName(Value) : nullptr);
}

// Does nothing without a waiting name, so repeated calls do no harm and a binding made by hand
// survives. When the grid or its columns are not there yet, the name is kept for a later call.
void TDBGridKxDataGroupLevelKx::BindLoadedColumnName() {
    TCustomDBGridKx* Grid = DBGrid();
    if (FLoadingColumnName.empty() || Grid == nullptr || Grid->AxisBars() == nullptr) {
        return;
    }
    SetColumn(Grid->AxisBars()->FindBarByName(FLoadingColumnName));
    FLoadingColumnName.clear();
}

const TClassRef& TDBGridKxDataGroupsKx::StaticClass() {
    using P = TDBGridKxDataGroupsKx;
    // GroupLevels is published without a setter: the collection is filled in place and never
    // exchanged.
    static const TClassRef Ref =
        TClassBuilder<P>(u"TDBGridKxDataGroupsKx", &TGridDataGroupsKx::StaticClass())
            .ClassProp<TGridDataGroupLevelsKx>(u"GroupLevels", &P::GroupLevels)
            .BoolProp(u"DefaultStateExpanded", &P::DefaultStateExpanded, &P::SetDefaultStateExpanded)
            .BoolProp(u"GroupPanelVisible", &P::GroupPanelVisible, &P::SetGroupPanelVisible)
            .ClassProp<TDBGridKxGroupingPanelKx>(u"GroupPanel", &P::GroupPanel, &P::SetGroupPanel)
            .BoolProp(u"ShiftFolldataGroupRow", &P::ShiftFolldataGroupRow, &P::SetShiftFolldataGroupRow)
            .BoolProp(u"Active", &P::Active, &P::SetActive)
            .Build();
    return Ref;
}

void TDBGridKxDataGroupsKx::Create(TComponent* AGrid) {
    // Set ahead of the base's Create, so that an override called from there can already use
    // DBGrid(). It is nullptr when the owner is not a data grid.
    FDBGrid = dynamic_cast<TCustomDBGridKx*>(AGrid);
    TGridDataGroupsKx::Create(AGrid);
    FGroupPanel.reset(New<TDBGridKxGroupingPanelKx>(this));
}

// The levels are bound before the base runs, so its own work for loaded columns already finds the
// levels' columns. Levels of another class are passed over.
void TDBGridKxDataGroupsKx::ColumnsLoaded() {
    for (int I = 0; I < GroupLevels()->Count(); ++I) {
        if (auto* Level = dynamic_cast<TDBGridKxDataGroupLevelKx*>(GroupLevels()->GetDataGroup(I))) {
            Level->BindLoadedColumnName();
        }
    }
    TGridDataGroupsKx::ColumnsLoaded();
}

// Passing the level class makes the collection create levels that know column names; ColumnsLoaded
// looks for exactly this class when it binds them.
TGridDataGroupLevelsKx* TDBGridKxDataGroupsKx::CreateGroupLevels() {
    return New<TGridDataGroupLevelsKx>(this, TDBGridKxDataGroupLevelKx::StaticClass());
}

// ---- footer totals

const TClassRef& TDBGridKxSumList::StaticClass() {
    using P = TDBGridKxSumList;
    static const TClassRef Ref = TClassBuilder<P>(u"TDBGridKxSumList", &TDBSumListProducer::StaticClass())
                                     .BoolProp(u"Active", &P::Active, &P::SetActive)
                                     .Default(false)
                                     .BoolProp(u"ExternalRecalc", &P::ExternalRecalc, &P::SetExternalRecalc)
                                     .Default(false)
                                     .BoolProp(u"VirtualRecords", &P::VirtualRecords, &P::SetVirtualRecords)
                                     .Default(false)
                                     .Build();
    return Ref;
}

void TDBGridKxSumList::Create(TComponent* AOwner) {
    TDBSumListProducer::Create(AOwner);
    FDesignTimeWork = true;
    // Set after the base's Create, so the totals start inactive whatever state the base leaves, in
    // keeping with the published default of false.
    SetActive(false);
}

// Recalculation is passed to the base only when the owner is a data grid and loading is over; in
// other cases the call is ignored, not postponed.
void TDBGridKxSumList::RecalcAll() {
    if (dynamic_cast<TCustomDBGridKx*>(OwnerComponent()) == nullptr || Loading()) {
        return;
    }
    TDBSumListProducer::RecalcAll();
}

// ---- indicator title and menu settings

const TClassRef& TDBGridKxIndicatorTitle::StaticClass() {
    using P = TDBGridKxIndicatorTitle;
    // UseGlobalMenu defaults to true here, while the property of the same name in
    // TDBGridKxPopupMenuParams defaults to false.
    static const TClassRef Ref = TClassBuilder<P>(u"TDBGridKxIndicatorTitle", &TPersistent::StaticClass())
                                     .ClassProp<TPopupMenu>(u"DropdownMenu", &P::DropdownMenu, &P::SetDropdownMenu)
                                     .BoolProp(u"ShowDropDownSign", &P::ShowDropDownSign, &P::SetShowDropDownSign)
                                     .Default(false)
                                     .BoolProp(u"TitleButton", &P::TitleButton, &P::SetTitleButton)
                                     .Default(false)
                                     .BoolProp(u"UseGlobalMenu", &P::UseGlobalMenu, &P::SetUseGlobalMenu)
                                     .Default(true)
                                     .Build();
    return Ref;
}

void TDBGridKxIndicatorTitle::Create(TCustomDBGridKx* AGrid) {
    TPersistent::Create();
    FGrid = AGrid;
}

void TDBGridKxIndicatorTitle::Assign(const TPersistent* Source) {
    const auto* Src = dynamic_cast<const TDBGridKxIndicatorTitle*>(Source);
    if (Src == nullptr) {
        TPersistent::Assign(Source);
        return;
    }
    // The setter is needed here, not a plain copy, because it also registers this object's grid to
    // hear when the shared menu is freed. The pressed state, FDown, belongs to the running
    // interaction and is not copied.
    SetDropdownMenu(Src->DropdownMenu());
    SetShowDropDownSign(Src->ShowDropDownSign());
    SetTitleButton(Src->TitleButton());
    SetUseGlobalMenu(Src->UseGlobalMenu());
}

void TDBGridKxIndicatorTitle::SetDropdownMenu(TPopupMenu* Value) {
    if (Value == FDropdownMenu) {
        return;
    }
    FDropdownMenu = Value;
    if (FDropdownMenu != nullptr && FGrid != nullptr) {
        // The menu is not owned. This object is no component and cannot be notified itself, so the
        // grid registers in its place; MenuRemoved is the way to pass the news on.
        FDropdownMenu->FreeNotification(FGrid);
    }
}

void TDBGridKxIndicatorTitle::MenuRemoved(const TPopupMenu* Menu) {
    // The comparison matters because the grid may still be registered with a menu that was
    // replaced earlier; freeing that one must leave the current menu in place.
    if (Menu != nullptr && Menu == FDropdownMenu) {
        FDropdownMenu = nullptr;
    }
}

void TDBGridKxIndicatorTitle::SetDown(bool Value) {
    if (Value == FDown) {
        return;
    }
    FDown = Value;
    RepaintPartsGrid(FGrid);
}

void TDBGridKxIndicatorTitle::SetShowDropDownSign(bool Value) {
    if (Value == FShowDropDownSign) {
        return;
    }
    FShowDropDownSign = Value;
    RepaintPartsGrid(FGrid);
}

const TClassRef& TDBGridKxPopupMenuParams::StaticClass() {
    using P = TDBGridKxPopupMenuParams;
    static const TClassRef Ref = TClassBuilder<P>(u"TDBGridKxPopupMenuParams", &TPersistent::StaticClass())
                                     .BoolProp(u"UseGlobalMenu", &P::UseGlobalMenu, &P::SetUseGlobalMenu)
                                     .Default(false)
                                     .BoolProp(u"UseIndicatorMenu", &P::UseIndicatorMenu, &P::SetUseIndicatorMenu)
                                     .Default(false)
                                     .BoolProp(u"BuildMenuOnPopup", &P::BuildMenuOnPopup, &P::SetBuildMenuOnPopup)
                                     .Default(false)
                                     .Build();
    return Ref;
}

void TDBGridKxPopupMenuParams::Create(TCustomDBGridKx* AGrid) {
    TPersistent::Create();
    FGrid = AGrid;
}

// The three flags are copied directly, which is equivalent here, as their setters do nothing
// beyond storing.
void TDBGridKxPopupMenuParams::Assign(const TPersistent* Source) {
    const auto* Src = dynamic_cast<const TDBGridKxPopupMenuParams*>(Source);
    if (Src == nullptr) {
        TPersistent::Assign(Source);
        return;
    }
    FUseGlobalMenu = Src->FUseGlobalMenu;
    FUseIndicatorMenu = Src->FUseIndicatorMenu;
    FBuildMenuOnPopup = Src->FBuildMenuOnPopup;
}

// ---- parameters of the grouping events

const TClassRef& TGroupRowParamsKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TGroupRowParamsKx>(u"TGroupRowParamsKx", &TObject::StaticClass());
    return Ref;
}

// The parameter object owns its font, so an event handler can change it without touching a font of
// the grid. The font exists from here until Destroy, so handlers may rely on it in between.
void TGroupRowParamsKx::Create() {
    TObject::Create();
    Font.reset(New<TFont>());
}

void TGroupRowParamsKx::Destroy() {
    Font.reset();
    TObject::Destroy();
}

const TClassRef& TGroupFooterParamsKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TGroupFooterParamsKx>(u"TGroupFooterParamsKx", &TObject::StaticClass());
    return Ref;
}

void TGroupFooterParamsKx::Create() {
    TObject::Create();
    Font.reset(New<TFont>());
}

// The font is released before the base part is torn down, the reverse of the order in Create.
void TGroupFooterParamsKx::Destroy() {
    Font.reset();
    TObject::Destroy();
}

} // namespace kx
