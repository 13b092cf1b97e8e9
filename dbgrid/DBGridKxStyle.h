// DBGridKxStyle.h: TDBGridKxStyle, the look that data grids share, and the process-wide default
// style the unit makes at start-up (GlobalDBGridStyle).
//
// The style keeps a list of the grids that use it (not owning them) and tells each, in list order,
// when a setting changes (Changed). A grid joins the list when it takes the style and leaves it
// when it takes another or is destroyed; a style being destroyed makes every listed grid, last
// first, fall back to the default style, and clears the default-style reference first when it is
// the default style itself, so the grids then find none.
#pragma once

#include "platform/classes/Component.h"

#include <vector>

namespace kx {

class TCustomDBGridKx;

class TDBGridKxStyle : public TComponent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TComponent* AOwner) override;
    void Destroy() override;

    // Adds a grid once.
    void AddChangeNotification(TCustomDBGridKx* Grid);
    void RemoveChangeNotification(TCustomDBGridKx* Grid);
    bool GridInChangeNotification(const TCustomDBGridKx* Grid) const;
    int ChangeNotificationCount() const { return static_cast<int>(FGrids.size()); }
    // Every listed grid redraws with the changed look.
    void Changed();

    // Lets the gradient fill be used without visual styles.
    bool GradientEnabledInClassicTheme() const { return FGradientEnabledInClassicTheme; }
    void SetGradientEnabledInClassicTheme(bool Value);

private:
    std::vector<TCustomDBGridKx*> FGrids; // not owned, in joining order
    bool FGradientEnabledInClassicTheme = false;
};

// The default style: made by InitDBGridsKxUnit, nullptr before and after.
TDBGridKxStyle* GlobalDBGridStyle();

} // namespace kx
