// GridAppearanceStubKx.cpp: see the header (FIXME: goes when the appearance unit is merged).
#include "gridbase/GridAppearanceStubKx.h"

#include "gridbase/CustomGridKx.h"
#include "gridbase/GridToolWindowsKx.h"
#include "platform/ui/Themes.h"

namespace kx {

// Resolves grid line colours through the active style services, and stores indent and scroll-bar
// settings. Each setter writes its field before calling the grid, so a grid that reads the setting
// back during that call sees the new value. Scroll-bar objects need Create first, because their
// other methods reach the grid through FGrid.
TColor TGridLineColorsKx::GetDarkColor() const {
    return StyleServices()->GetSystemColor(clGray);
}

TColor TGridLineColorsKx::GetBrightColor() const {
    return StyleServices()->GetSystemColor(clSilver);
}

void TGridOutBoundaryDataKx::SetLeftIndent(int Value) {
    FLeftIndent = Value;
    // Runs even when the value is unchanged, unlike the scroll-bar setters, which return early on
    // an equal value.
    FGrid->LayoutChanged();
}

void TGridOutBoundaryDataKx::SetTopIndent(int Value) {
    FTopIndent = Value;
    FGrid->LayoutChanged();
}

void TGridOutBoundaryDataKx::SetRightIndent(int Value) {
    FRightIndent = Value;
    FGrid->LayoutChanged();
}

void TGridOutBoundaryDataKx::SetBottomIndent(int Value) {
    FBottomIndent = Value;
    FGrid->LayoutChanged();
}

TGridSelectionDrawStyleKx TGridDrawStyleKx::GetActualSelectionStyle() const {
    return gsdsClassicKx;
}

TGridDrawStyleKx* GlobalGridDrawStyle() {
    return nullptr;
}

void TGridScrollBarKx::Create(TCustomGridKx* AGrid, TScrollBarKind AKind) {
    FGrid = AGrid;
    FKind = AKind;
}

void TGridScrollBarKx::SetSize(int Value) {
    if (Value == FSize) {
        return;
    }
    FSize = Value;
    FGrid->ScrollBarSizeChanged(this);
}

void TGridScrollBarKx::SetVisibleMode(TScrollBarVisibleModeKx Value) {
    if (Value == FVisibleMode) {
        return;
    }
    FVisibleMode = Value;
    FGrid->RecalcAxesLayout();
}

bool TGridScrollBarKx::ScrollBarNeeded() {
    if (FVisibleMode != sbAutoShowKx) {
        return FVisibleMode == sbAlwaysShowKx;
    }
    int Pos = 0;
    int Min = 0;
    int Max = 0;
    int Page = 0;
    if (FKind == sbHorizontal) {
        FGrid->CalcHorzScrollBarData(Pos, Min, Page, Max);
    } else {
        FGrid->CalcVertScrollBarData(Pos, Min, Page, Max);
    }
    // The first test rejects an empty range even when Page is 0. With Min 0 and Max 100, a Page of
    // 100 needs the bar, while 101 does not.
    return Max > Min && Max - Min >= Page;
}

int TGridScrollBarKx::ActualSize() {
    // Zero and negative sizes both mean the grid's own scroll-bar size.
    return FSize > 0 ? FSize : FGrid->ScrollBarSize();
}

int TGridScrollBarKx::ActualScrollBarBoxSize() {
    return ActualSize();
}

void TGridScrollBarKx::GetScrollBarParams(int& APosition, int& AMin, int& AMax, int& APageSize) {
    TGridScrollBarPanelControlKx* Panel =
        FKind == sbHorizontal ? FGrid->HorzScrollBarPanelControl() : FGrid->VertScrollBarPanelControl();
    // Without a panel the four arguments keep the caller's values, so callers should initialise
    // them.
    if (!Panel) {
        return;
    }
    APosition = Panel->ScrollBar()->Position();
    AMin = Panel->ScrollBar()->Min();
    AMax = Panel->ScrollBar()->Max();
    APageSize = Panel->ScrollBar()->PageSize();
}

void TGridScrollBarKx::SetScrollParams(int APosition, int AMin, int APageSize, int AMax) {
    TGridScrollBarPanelControlKx* Panel =
        FKind == sbHorizontal ? FGrid->HorzScrollBarPanelControl() : FGrid->VertScrollBarPanelControl();
    // Without a panel the values are dropped, not kept for later.
    if (Panel) {
        Panel->SetParams(APosition, AMin, APageSize, AMax);
    }
}

} // namespace kx
