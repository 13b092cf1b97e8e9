// GridDrawStyleKx.cpp: the draw style many grids share, the process-wide default one, and the grid
// unit's start-up and shutdown that make and free it.
#include "gridbase/GridAppearanceKx.h"

#include "gridbase/ToolCtrlsKx.h"
#include "platform/classes/TypInfo.h"

#include <algorithm>

namespace kx {
namespace {

TGridDrawStyleKx* GGlobalGridDrawStyle = nullptr;

} // namespace

TGridDrawStyleKx* GlobalGridDrawStyle() {
    return GGlobalGridDrawStyle;
}

const TClassRef& TGridDrawStyleKx::StaticClass() {
    using T = TGridDrawStyleKx;
    static const TClassRef Ref =
        TClassBuilder<T>(u"TGridDrawStyleKx", &TComponent::StaticClass())
            .BoolProp(u"DrawFocusFrame", &T::DrawFocusFrame, &T::SetDrawFocusFrame)
            .Stored(&T::DrawFocusFrameStored)
            .BoolProp(u"DrawFocusFrameStored", &T::DrawFocusFrameStored, &T::SetDrawFocusFrameStored)
            .Default(false)
            .EnumProp(u"SelectionStyle", &T::SelectionStyle, &T::SetSelectionStyle, SelectionStyleNames)
            .Default(gsdsDefaultKx)
            .Build();
    return Ref;
}

void TGridDrawStyleKx::Destroy() {
    if (GGlobalGridDrawStyle == this) {
        GGlobalGridDrawStyle = nullptr;
    }
    // Each grid normally removes itself through SetDrawStyle; taking it off first keeps the walk
    // finite even for one that does not.
    while (!FGrids.empty()) {
        IGridAppearanceOwnerKx* Grid = FGrids.back();
        FGrids.pop_back();
        Grid->SetDrawStyle(nullptr);
    }
    TComponent::Destroy();
}

void TGridDrawStyleKx::SetDrawFocusFrame(bool Value) {
    if (FDrawFocusFrameStored && FDrawFocusFrame == Value) {
        return;
    }
    FDrawFocusFrameStored = true;
    FDrawFocusFrame = Value;
    Changed();
}

void TGridDrawStyleKx::SetDrawFocusFrameStored(bool Value) {
    if (Value == FDrawFocusFrameStored) {
        return;
    }
    FDrawFocusFrameStored = Value;
    FDrawFocusFrame = DefaultDrawFocusFrame();
    Changed();
}

void TGridDrawStyleKx::SetSelectionStyle(TGridSelectionDrawStyleKx Value) {
    if (Value == FSelectionStyle) {
        return;
    }
    FSelectionStyle = Value;
    Changed();
}

bool TGridDrawStyleKx::DefaultDrawFocusFrame() const {
    return GetActualSelectionStyle() == gsdsClassicKx && !IsCustomStyleActive();
}

// This platform counts as the later systems on which the list-view selection exists.
TGridSelectionDrawStyleKx TGridDrawStyleKx::GetDefaultActualSelectionStyle() const {
    if (!IsStyleServicesEnabled()) {
        return gsdsClassicKx;
    }
    return IsCustomStyleActive() ? gsdsGridThemedKx : gsdsListViewThemedKx;
}

TGridSelectionDrawStyleKx TGridDrawStyleKx::GetActualSelectionStyle() const {
    if (FSelectionStyle == gsdsDefaultKx || (FSelectionStyle == gsdsListViewThemedKx && !IsStyleServicesEnabled())) {
        return GetDefaultActualSelectionStyle();
    }
    return FSelectionStyle;
}

bool TGridDrawStyleKx::IsCustomStyleActive() const {
    return IsVclCustomStyleActive();
}

void TGridDrawStyleKx::AddChangeNotification(IGridAppearanceOwnerKx* Grid) {
    if (!GridInChangeNotification(Grid)) {
        FGrids.push_back(Grid);
    }
}

void TGridDrawStyleKx::RemoveChangeNotification(IGridAppearanceOwnerKx* Grid) {
    const auto It = std::find(FGrids.begin(), FGrids.end(), Grid);
    if (It != FGrids.end()) {
        FGrids.erase(It);
    }
}

bool TGridDrawStyleKx::GridInChangeNotification(IGridAppearanceOwnerKx* Grid) const {
    return std::find(FGrids.begin(), FGrids.end(), Grid) != FGrids.end();
}

void TGridDrawStyleKx::Changed() {
    // A grid may leave the list while it reacts; a copy keeps the walk valid.
    const std::vector<IGridAppearanceOwnerKx*> Grids = FGrids;
    for (IGridAppearanceOwnerKx* Grid : Grids) {
        Grid->DrawStyleChanged();
    }
}

// ---- the grid unit

// The platform has no custom application styles, so there is no scrolling style hook to register
// for the grids; the unit only makes the default draw style.
void InitGridsKxUnit() {
    if (GGlobalGridDrawStyle) {
        return;
    }
    GGlobalGridDrawStyle = New<TGridDrawStyleKx>(nullptr);
}

void DoneGridsKxUnit() {
    TGridDrawStyleKx* Style = GGlobalGridDrawStyle;
    GGlobalGridDrawStyle = nullptr;
    FreeAndNil(Style);
}

} // namespace kx
