// DBGridKxStyle.cpp: the shared grid style's grid list and change notification.
#include "dbgrid/DBGridKxStyle.h"

#include "dbgrid/DBGridKx.h"
#include "dbgrid/DBGridKxUnit.h"

#include "platform/classes/TypInfo.h"

#include <algorithm>

namespace kx {

const TClassRef& TDBGridKxStyle::StaticClass() {
    static const TClassRef Ref =
        TClassBuilder<TDBGridKxStyle>(u"TDBGridKxStyle", &TComponent::StaticClass())
            .BoolProp(u"GradientEnabledInClassicTheme", &TDBGridKxStyle::GradientEnabledInClassicTheme,
                      &TDBGridKxStyle::SetGradientEnabledInClassicTheme)
            .Default(false)
            .Build();
    return Ref;
}

void TDBGridKxStyle::Create(TComponent* AOwner) {
    TComponent::Create(AOwner);
    FGradientEnabledInClassicTheme = false;
}

void TDBGridKxStyle::Destroy() {
    if (GlobalDBGridStyle() == this) {
        ForgetGlobalDBGridStyle();
    }
    // Each grid leaves the list as it lets go of the style.
    while (!FGrids.empty()) {
        TCustomDBGridKx* Grid = FGrids.back();
        Grid->SetStyle(nullptr);
        RemoveChangeNotification(Grid);
    }
    TComponent::Destroy();
}

void TDBGridKxStyle::AddChangeNotification(TCustomDBGridKx* Grid) {
    if (Grid == nullptr || GridInChangeNotification(Grid)) {
        return;
    }
    FGrids.push_back(Grid);
}

void TDBGridKxStyle::RemoveChangeNotification(TCustomDBGridKx* Grid) {
    FGrids.erase(std::remove(FGrids.begin(), FGrids.end(), Grid), FGrids.end());
}

bool TDBGridKxStyle::GridInChangeNotification(const TCustomDBGridKx* Grid) const {
    return std::find(FGrids.begin(), FGrids.end(), Grid) != FGrids.end();
}

void TDBGridKxStyle::Changed() {
    // A grid's handling may make another grid leave the list; walk a copy.
    const std::vector<TCustomDBGridKx*> Grids = FGrids;
    for (TCustomDBGridKx* Grid : Grids) {
        if (GridInChangeNotification(Grid)) {
            Grid->DrawStyleChanged();
        }
    }
}

void TDBGridKxStyle::SetGradientEnabledInClassicTheme(bool Value) {
    if (Value == FGradientEnabledInClassicTheme) {
        return;
    }
    FGradientEnabledInClassicTheme = Value;
    Changed();
}

} // namespace kx
