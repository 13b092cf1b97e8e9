// DBGridKxPartsScrollBars.cpp: the data grid's scroll-bar settings and the horizontal bar's extra
// panel.
#include "dbgrid/DBGridKxParts.h"

#include "gridbase/CustomGridKx.h"
#include "platform/classes/TypInfo.h"
#include "platform/db/DataLink.h"
#include "platform/ui/WinApi.h"

#include <algorithm>

namespace kx {

namespace {

// The horizontal and vertical bars both register VisibleMode with this one list, so a change here
// alters the published names of both classes.
constexpr std::initializer_list<const char16_t*> ScrollBarVisibleModeNames = {u"sbAlwaysShowKx", u"sbNeverShowKx",
                                                                              u"sbAutoShowKx"};
constexpr std::initializer_list<const char16_t*> NavButtonNames = {
    u"nbFirstKx",  u"nbPriorKx", u"nbNextKx", u"nbLastKx",   u"nbInsertKx",
    u"nbDeleteKx", u"nbEditKx",  u"nbPostKx", u"nbCancelKx", u"nbRefreshKx"};
constexpr std::initializer_list<const char16_t*> GridSBItemNames = {u"gsbiRecordsInfoKx", u"gsbiNavigator",
                                                                    u"gsbiSelAggregationInfoKx"};

} // namespace

// ---- TDBGridKxScrollBarPanel

const TClassRef& TDBGridKxScrollBarPanel::StaticClass() {
    // Built once, on the first call, and returned by reference from then on. The property setters
    // registered here are the same ones code calls, so a value set through type information also
    // reaches a live navigator or the grid layout.
    static const TClassRef Ref =
        TClassBuilder<TDBGridKxScrollBarPanel>(u"TDBGridKxScrollBarPanel", &TPersistent::StaticClass())
            .SetProp(u"NavigatorButtons", &TDBGridKxScrollBarPanel::NavigatorButtons,
                     &TDBGridKxScrollBarPanel::SetNavigatorButtons, NavButtonNames)
            .Default(AllNavButtonsKx)
            .BoolProp(u"Visible", &TDBGridKxScrollBarPanel::Visible, &TDBGridKxScrollBarPanel::SetVisible)
            .Default(false)
            .SetProp(u"VisibleItems", &TDBGridKxScrollBarPanel::VisibleItems, &TDBGridKxScrollBarPanel::SetVisibleItems,
                     GridSBItemNames)
            .Default(AllGridSBItemsKx)
            .Build();
    return Ref;
}

void TDBGridKxScrollBarPanel::Create(TGridScrollBarKx* AScrollBar) {
    TPersistent::Create();
    // Kept as a plain back pointer that this panel never frees. It may be null, which is why Grid
    // and SetVisible test it before use.
    FScrollBar = AScrollBar;
}

void TDBGridKxScrollBarPanel::Assign(const TPersistent* Source) {
    // The cast gives null for a null Source as well as for an object of another class; both cases
    // are left to the base Assign.
    const auto* Src = dynamic_cast<const TDBGridKxScrollBarPanel*>(Source);
    if (Src == nullptr) {
        TPersistent::Assign(Source);
        return;
    }
    // Copying goes through the setters rather than the fields, so the layout and an existing
    // navigator follow at once. FScrollBar is not copied: the target stays attached to its own
    // bar.
    SetVisible(Src->Visible());
    SetNavigatorButtons(Src->NavigatorButtons());
    SetVisibleItems(Src->VisibleItems());
}

// Walks from the bar to its grid interface and then to the control behind it. The result is null
// if a link is missing or if the control is not a TCustomDBGridKx, so callers must test it.
TCustomDBGridKx* TDBGridKxScrollBarPanel::Grid() const {
    if (FScrollBar == nullptr || FScrollBar->Grid() == nullptr) {
        return nullptr;
    }
    return dynamic_cast<TCustomDBGridKx*>(FScrollBar->Grid()->GridControl());
}

// Looked up afresh on each call instead of being cached, so no pointer here can outlive the
// navigator. Null means that the grid, its horizontal panel control or the navigator itself is
// absent.
TCustomDBGridKxNavigatorPanel* TDBGridKxScrollBarPanel::Navigator() const {
    TCustomDBGridKx* G = Grid();
    TCustomDBGridKxScrollBarPanelControl* Panel = G != nullptr ? G->HorzScrollBarPanel() : nullptr;
    return Panel != nullptr ? Panel->ExtraPanel() : nullptr;
}

void TDBGridKxScrollBarPanel::SetNavigatorButtons(TNavButtonSetKx Value) {
    // Stored before the lookup, so the choice is kept even when there is no navigator to receive
    // it. There is no test for an equal value: setting the same buttons again pushes them to the
    // navigator again.
    FNavigatorButtons = Value;
    if (TCustomDBGridKxNavigatorPanel* Nav = Navigator()) {
        Nav->SetVisibleButtons(Value);
    }
}

void TDBGridKxScrollBarPanel::SetVisibleItems(TGridSBItemsKx Value) {
    FVisibleItems = Value;
    if (TCustomDBGridKxNavigatorPanel* Nav = Navigator()) {
        Nav->SetVisibleItems(Value);
    }
}

void TDBGridKxScrollBarPanel::SetVisible(bool Value) {
    // Unlike the other two setters, this one stops on an unchanged value, which spares the grid a
    // needless recalculation of its axes. A real change needs one because ScrollBarNeeded of the
    // horizontal bar depends on this flag.
    if (Value == FVisible) {
        return;
    }
    FVisible = Value;
    if (FScrollBar != nullptr && FScrollBar->Grid() != nullptr) {
        FScrollBar->Grid()->RecalcAxesLayout();
    }
}

// ---- THorzDBGridKxScrollBar

const TClassRef& THorzDBGridKxScrollBar::StaticClass() {
    using B = THorzDBGridKxScrollBar;
    // The default of true for SmoothStep matches what Create sets; change the two together.
    // Visible is marked as not stored, while VisibleMode carries a default of sbAutoShowKx.
    static const TClassRef Ref =
        TClassBuilder<B>(u"THorzDBGridKxScrollBar", &TGridScrollBarKx::StaticClass())
            .ClassProp<TDBGridKxScrollBarPanel>(u"ExtraPanel", &B::ExtraPanel)
            .IntProp(u"Height", &B::Height, &B::SetHeight)
            .Default(0)
            .BoolProp(u"SmoothStep", &B::SmoothStep, &B::SetSmoothStep)
            .Default(true)
            .BoolProp(u"Visible", &B::Visible, &B::SetVisible)
            .Stored(false)
            .EnumProp(u"VisibleMode", &B::VisibleMode, &B::SetVisibleMode, ScrollBarVisibleModeNames)
            .Default(sbAutoShowKx)
            .Build();
    return Ref;
}

void THorzDBGridKxScrollBar::Create(IGridAppearanceOwnerKx* AGrid, TScrollBarKind AKind) {
    TGridScrollBarKx::Create(AGrid, AKind);
    SetSmoothStep(true);
    // The panel receives this bar as its back pointer. It has to exist before ScrollBarNeeded or
    // IsKeepMaxSizeInDefault runs, since both use FExtraPanel without a null test.
    FExtraPanel.reset(New<TDBGridKxScrollBarPanel>(static_cast<TGridScrollBarKx*>(this)));
}

void THorzDBGridKxScrollBar::Destroy() {
    // Released ahead of the base teardown because the panel points back to this bar.
    FExtraPanel.reset();
    TGridScrollBarKx::Destroy();
}

bool THorzDBGridKxScrollBar::ScrollBarNeeded() const {
    // A visible extra panel keeps the bar needed even when the base class finds no reason to show
    // it, as the panel sits within the bar's area.
    return FExtraPanel->Visible() || TGridScrollBarKx::ScrollBarNeeded();
}

// Zero stands for several cases alike: no grid, a control that is not a TCustomGridKx, no vertical
// bar, or a vertical bar whose size is 0.
int THorzDBGridKxScrollBar::VertBarSize() const {
    auto* Owner = Grid() != nullptr ? dynamic_cast<TCustomGridKx*>(Grid()->GridControl()) : nullptr;
    const TGridScrollBarKx* Vert = Owner != nullptr ? Owner->VertScrollBar() : nullptr;
    return Vert != nullptr ? Vert->Size() : 0;
}

bool THorzDBGridKxScrollBar::IsKeepMaxSizeInDefault() const {
    return Kind() == sbHorizontal && FExtraPanel->Visible() && VertBarSize() == 0;
}

int THorzDBGridKxScrollBar::ActualScrollBarBoxSize() const {
    const int VertSize = VertBarSize();
    // The box is limited to the smaller of the two bars: with an ActualSize of 17 and a vertical
    // size of 12 it is 12, and with 10 and 12 it is 10. A vertical size of 0 goes to the base
    // calculation instead of giving a box of 0.
    if (!IsKeepMaxSizeInDefault() && VertSize != 0) {
        return std::min(ActualSize(), VertSize);
    }
    return TGridScrollBarKx::ActualScrollBarBoxSize();
}

// ---- TVertDBGridKxScrollBar

const TClassRef& TVertDBGridKxScrollBar::StaticClass() {
    using B = TVertDBGridKxScrollBar;
    // Differs from the horizontal bar in publishing Width instead of Height, having no ExtraPanel,
    // and defaulting SmoothStep to false.
    static const TClassRef Ref =
        TClassBuilder<B>(u"TVertDBGridKxScrollBar", &TGridScrollBarKx::StaticClass())
            .IntProp(u"Width", &B::Width, &B::SetWidth)
            .Default(0)
            .BoolProp(u"SmoothStep", &B::SmoothStep, &B::SetSmoothStep)
            .Default(false)
            .BoolProp(u"Visible", &B::Visible, &B::SetVisible)
            .Stored(false)
            .EnumProp(u"VisibleMode", &B::VisibleMode, &B::SetVisibleMode, ScrollBarVisibleModeNames)
            .Default(sbAutoShowKx)
            .Build();
    return Ref;
}

void TVertDBGridKxScrollBar::Create(IGridAppearanceOwnerKx* AGrid, TScrollBarKind AKind) {
    TGridScrollBarKx::Create(AGrid, AKind);
    // Set after the base Create, so that nothing assigned there can replace it.
    FSysScrollBar = true;
}

// ---- TCustomDBGridKxNavigatorPanel

const TClassRef& TCustomDBGridKxNavigatorPanel::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TCustomDBGridKxNavigatorPanel>(u"TCustomDBGridKxNavigatorPanel", &TCustomControl::StaticClass());
    return Ref;
}

void TCustomDBGridKxNavigatorPanel::Destroy() {
    // The strip is the grid's: it must not go with the navigator's children.
    if (FSearchPanelControl != nullptr) {
        FSearchPanelControl->RemoveFreeNotification(this);
        FSearchPanelControl->SetParent(nullptr);
        FSearchPanelControl = nullptr;
    }
    TCustomControl::Destroy();
}

void TCustomDBGridKxNavigatorPanel::ComponentRemoved(TComponent* AComponent, TOperation Operation) {
    TCustomControl::Notification(AComponent, Operation);
    if (Operation != opRemove) {
        return;
    }
    // The data source and the search strip are held as plain pointers, so each must be dropped
    // here when its object is removed.
    if (AComponent == FDataSource) {
        SetDataSource(nullptr);
    }
    if (AComponent == FSearchPanelControl) {
        // The field is cleared directly because SetSearchPanelControl(nullptr) would call
        // RemoveFreeNotification and SetParent on an object that is already being destroyed.
        FSearchPanelControl = nullptr;
    }
}

void TCustomDBGridKxNavigatorPanel::SetSearchPanelControl(TCustomSearchPanelControlKx* Value) {
    if (Value == FSearchPanelControl) {
        return;
    }
    // The old strip is unsubscribed and detached before the new one is taken, so at most one strip
    // is parented here through this setter. Passing null only detaches.
    if (FSearchPanelControl != nullptr) {
        FSearchPanelControl->RemoveFreeNotification(this);
        FSearchPanelControl->SetParent(nullptr);
    }
    FSearchPanelControl = Value;
    if (Value != nullptr) {
        Value->FreeNotification(this);
        Value->SetParent(this);
    }
}

void TCustomDBGridKxNavigatorPanel::SetDataSource(TDataSource* Value) {
    if (Value == FDataSource) {
        return;
    }
    FDataSource = Value;
    if (Value != nullptr) {
        // The subscription lets ComponentRemoved reset the pointer when the source is freed.
        Value->FreeNotification(this);
    }
}

// ---- TCustomDBGridKxScrollBarPanelControl

void TCustomDBGridKxScrollBarPanelControl::Create(TComponent* AOwner, TScrollBarKind AKind) {
    TGridScrollBarPanelControlKx::Create(AOwner, AKind);
    FExtraPanel = NewNavigatorPanel();
    if (FExtraPanel != nullptr) {
        // A navigator is created for both kinds of bar but shown only on the horizontal one.
        // Visibility is settled before the parent is assigned.
        FExtraPanel->SetVisible(AKind == sbHorizontal);
        FExtraPanel->SetParent(this);
    }
}

TCustomDBGridKxNavigatorPanel* TCustomDBGridKxScrollBarPanelControl::NewNavigatorPanel() {
    return New<TCustomDBGridKxNavigatorPanel>(this);
}

// The info panels are refreshed first, so Resize runs after their content has changed. Resize runs
// even without a navigator.
void TCustomDBGridKxScrollBarPanelControl::GridSelectionChanged() {
    if (FExtraPanel != nullptr) {
        FExtraPanel->UpdateInfoPanels();
    }
    Resize();
}

void TCustomDBGridKxScrollBarPanelControl::Rearrange() {
    // Without a window handle there is nothing on screen to lay out, so the call does nothing.
    if (HandleAllocated()) {
        Resize();
    }
}

// Only the button states are refreshed here; the info panels are updated through
// GridSelectionChanged.
void TCustomDBGridKxScrollBarPanelControl::DataSetChanged() {
    if (FExtraPanel != nullptr) {
        FExtraPanel->UpdateButtonStates();
    }
}

// ---- the grid's part of the navigator

void TCustomDBGridKx::NavigatorPanelButtonClick(TNavigateBtnKx Index, bool& Processed) {
    // With no handler assigned, Processed keeps the value the caller gave it, so the caller must
    // initialise it. A handler receives it by reference and can change it.
    if (OnNavigatorPanelButtonClick) {
        OnNavigatorPanelButtonClick(this, Index, Processed);
    }
}

} // namespace kx
