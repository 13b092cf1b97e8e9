// GridAppearanceKx.h: the small objects in which a grid keeps its appearance settings (line
// colours, the strips around the cell area, hot-track spots, the background picture, the scroll-bar
// settings, the selection drawing parameters), the draw style that many grids share, and the
// interface through which all of them reach their grid.
//
// Ownership: the grid creates each object through a virtual factory of its own and frees it; every
// object keeps a non-owning pointer to the grid (IGridAppearanceOwnerKx) and tells it when a
// setting changes (repaint, layout or scroll-bar update). A draw style is a component that lists
// the grids using it (non-owning) and detaches them all when it is destroyed. The process-wide
// default draw style lives from InitGridsKxUnit to DoneGridsKxUnit.
//
// Colours start at clDefault and resolve when read (GetBrightColor, GetDarkColor): a set colour
// wins, then the custom style's grid border colour, then the look's silver and grey.
#pragma once

#include "gridbase/Forward.h"
#include "gridbase/GridTypesKx.h"
#include "platform/classes/Component.h"
#include "platform/graphics/Color.h"
#include "platform/rtl/Rect.h"
#include "platform/ui/StdCtrls.h"

#include <initializer_list>
#include <vector>

namespace kx {

class TCustomControl;
class TPicture;
class TGridDrawStyleKx;
class TGridScrollBarKx;

// Which strip owns a corner square of the out-boundary area.
enum class TCornerDrawPriorityKx : Byte { crpHorizontalDataPriorityKx, crpVerticalDataPriorityKx };
using enum TCornerDrawPriorityKx;

enum class TScrollBarVisibleModeKx : Byte { sbAlwaysShowKx, sbNeverShowKx, sbAutoShowKx };
using enum TScrollBarVisibleModeKx;

enum class TGridSelectionDrawStyleKx : Byte { gsdsDefaultKx, gsdsClassicKx, gsdsGridThemedKx, gsdsListViewThemedKx };
using enum TGridSelectionDrawStyleKx;
// Published names of TGridSelectionDrawStyleKx, by ordinal.
inline constexpr std::initializer_list<const char16_t*> SelectionStyleNames = {
    u"gsdsDefaultKx", u"gsdsClassicKx", u"gsdsGridThemedKx", u"gsdsListViewThemedKx"};

// What the appearance objects and the draw style ask of their grid. TCustomGridKx implements it;
// the names are the grid's own operations, so the grid's overrides serve both and its descendants
// override them in turn.
class IGridAppearanceOwnerKx {
public:
    // The grid as a control: its Color, client size, canvas and Invalidate.
    virtual TCustomControl* GridControl() = 0;
    virtual bool Flat() const = 0;
    virtual TGridAxisDataKx* HorzAxis() const = 0;
    virtual TGridAxisDataKx* VertAxis() const = 0;

    // An out-boundary indent changed: the layout is redone.
    virtual void LayoutChanged() = 0;
    // A scroll bar's visible mode changed.
    virtual void RecalcAxesLayout() = 0;
    // The system horizontal scroll-bar height, taken when the grid was created.
    virtual int ScrollBarSize() const = 0;
    virtual void ScrollBarSizeChanged(TGridScrollBarKx* Bar) = 0;
    virtual void UpdateScrollBars() = 0;
    virtual void CalcHorzScrollBarData(int& Pos, int& Min, int& Page, int& Max) = 0;
    virtual void CalcVertScrollBarData(int& Pos, int& Min, int& Page, int& Max) = 0;
    // The values of the bar on the grid's horizontal or vertical scroll-bar panel (read, and set
    // through the panel's SetParams).
    virtual void GetScrollBarPanelParams(TScrollBarKind Kind, int& APosition, int& AMin, int& AMax, int& APageSize) = 0;
    virtual void SetScrollBarPanelParams(TScrollBarKind Kind, int APosition, int AMin, int APageSize, int AMax) = 0;

    // The draw style's actual selection style, and whether it draws the focus frame.
    virtual TGridSelectionDrawStyleKx GridDefaultSelectionStyle() = 0;
    virtual bool GridDefaultDrawFocusFrame() = 0;
    // The grid's draw style changed a setting.
    virtual void DrawStyleChanged() = 0;
    // Leaves the current style's list and joins Value's; nullptr attaches the default draw style.
    virtual void SetDrawStyle(TGridDrawStyleKx* Value) = 0;

protected:
    ~IGridAppearanceOwnerKx() = default;
};

// ---- line colours

class TGridLineColorsKx : public TPersistent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    virtual void Create(IGridAppearanceOwnerKx* AGrid);

    IGridAppearanceOwnerKx* Grid() const { return FGrid; }
    // The stored values (clDefault until set); a change repaints the grid.
    TColor BrightColor() const { return FBrightColor; }
    void SetBrightColor(TColor Value);
    TColor DarkColor() const { return FDarkColor; }
    void SetDarkColor(TColor Value);
    TColor DataHorzColor() const { return FDataHorzColor; }
    void SetDataHorzColor(TColor Value);
    TColor DataVertColor() const { return FDataVertColor; }
    void SetDataVertColor(TColor Value);

    // Lines around a cell by the area it lies in: dark before the frozen cells, bright among the
    // data cells, the contra colours past the first contra column or row.
    virtual TColor GetCellAreaColor(int ACol, int ARow) const;
    virtual TColor ActualDataHorzColor() const;
    virtual TColor ActualDataVertColor() const;
    virtual TColor GetHorzFrozenBoundaryColor(int ACol, int ARow) const;
    virtual TColor GetHorzAreaFrozenBorderColor() const;
    virtual TColor GetHorzAreaFrozenHorzColor() const;
    virtual TColor GetHorzAreaFrozenVertColor() const;
    virtual TColor GetVertContraBoundaryColor(int ACol, int ARow) const;
    virtual TColor GetVertFrozenBoundaryColor(int ACol, int ARow) const;
    virtual TColor GetHorzContraBoundaryColor(int ACol, int ARow) const;
    virtual TColor GetVertAreaFrozenBorderColor() const;
    virtual TColor GetVertAreaFrozenHorzColor() const;
    virtual TColor GetVertAreaFrozenVertColor() const;
    virtual TColor GetDarkColor() const;
    // Never the grid's own Color: the look's silver gives way to its grey then.
    virtual TColor GetBrightColor() const;
    virtual TColor GetFixedVertColor() const;
    virtual TColor GetFixedHorzColor() const;
    virtual TColor GetVertAreaContraVertColor() const;
    virtual TColor GetVertAreaContraHorzColor() const;
    virtual TColor GetHorzAreaContraVertColor() const;
    virtual TColor GetHorzAreaContraHorzColor() const;
    virtual TColor GetVertAreaContraBorderColor() const;
    virtual TColor GetHorzAreaContraBorderColor() const;

private:
    void SetColor(TColor& Field, TColor Value);
    // The custom style's grid border colour, when a custom style is active.
    bool CustomStyleLineColor(TColor& Color) const;

    TColor FBrightColor = clDefault;
    TColor FDarkColor = clDefault;
    TColor FDataHorzColor = clDefault;
    TColor FDataVertColor = clDefault;
    TColor FFixedHorzColor = clDefault;
    TColor FFixedVertColor = clDefault;
    IGridAppearanceOwnerKx* FGrid = nullptr;
    // The area colours have no setters here; they resolve through their getters.
    TColor FHorzAreaContraBorderColor = clDefault;
    TColor FHorzAreaContraHorzColor = clDefault;
    TColor FHorzAreaContraVertColor = clDefault;
    TColor FHorzAreaFrozenBorderColor = clDefault;
    TColor FHorzAreaFrozenHorzColor = clDefault;
    TColor FHorzAreaFrozenVertColor = clDefault;
    TColor FVertAreaContraBorderColor = clDefault;
    TColor FVertAreaContraHorzColor = clDefault;
    TColor FVertAreaContraVertColor = clDefault;
    TColor FVertAreaFrozenBorderColor = clDefault;
    TColor FVertAreaFrozenHorzColor = clDefault;
    TColor FVertAreaFrozenVertColor = clDefault;
};

// ---- strips around the cell area

class TGridOutBoundaryDataKx : public TPersistent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(IGridAppearanceOwnerKx* AGrid);

    IGridAppearanceOwnerKx* Grid() const { return FGrid; }
    // Indents in pixels; each change redoes the grid's layout.
    int TopIndent() const { return FTopIndent; }
    void SetTopIndent(int Value);
    int LeftIndent() const { return FLeftIndent; }
    void SetLeftIndent(int Value);
    int BottomIndent() const { return FBottomIndent; }
    void SetBottomIndent(int Value);
    int RightIndent() const { return FRightIndent; }
    void SetRightIndent(int Value);
    TCornerDrawPriorityKx LeftTopDrawPriority() const { return FLeftTopDrawPriority; }
    void SetLeftTopDrawPriority(TCornerDrawPriorityKx Value);
    TCornerDrawPriorityKx RightTopDrawPriority() const { return FRightTopDrawPriority; }
    void SetRightTopDrawPriority(TCornerDrawPriorityKx Value);
    TCornerDrawPriorityKx LeftBottomDrawPriority() const { return FLeftBottomDrawPriority; }
    void SetLeftBottomDrawPriority(TCornerDrawPriorityKx Value);
    TCornerDrawPriorityKx RightBottomDrawPriority() const { return FRightBottomDrawPriority; }
    void SetRightBottomDrawPriority(TCornerDrawPriorityKx Value);

    // The client rectangle of one strip, corners going to the strip their priority names; false,
    // leaving ARect alone, when that strip's indent is 0 or less.
    bool GetOutBoundaryRect(TRect& ARect, TGridCellBorderTypeKx OutBoundaryType) const;

private:
    template <class T> void SetValue(T& Field, T Value);

    int FBottomIndent = 0;
    IGridAppearanceOwnerKx* FGrid = nullptr;
    TCornerDrawPriorityKx FLeftBottomDrawPriority = crpHorizontalDataPriorityKx;
    int FLeftIndent = 0;
    TCornerDrawPriorityKx FLeftTopDrawPriority = crpHorizontalDataPriorityKx;
    TCornerDrawPriorityKx FRightBottomDrawPriority = crpHorizontalDataPriorityKx;
    int FRightIndent = 0;
    TCornerDrawPriorityKx FRightTopDrawPriority = crpHorizontalDataPriorityKx;
    int FTopIndent = 0;
};

// ---- the cell under the mouse and the point inside it

class TGridHotTrackSpotKx : public TPersistent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Assign(const TPersistent* Source) override;

    int Col = -1;
    int InCellX = 0;
    int InCellY = 0;
    int Row = -1;
};

// ---- background picture

class TGridBackgroundDataKx : public TPersistent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TGridBackgroundDataKx();
    ~TGridBackgroundDataKx() override;
    virtual void Create(IGridAppearanceOwnerKx* AGrid);

    IGridAppearanceOwnerKx* Grid() const { return FGrid; }
    int HorzMargin() const { return FImageHorzMargin; }
    void SetHorzMargin(int Value);
    int VertMargin() const { return FImageVertMargin; }
    void SetVertMargin(int Value);
    TImagePlacementKx Placement() const { return FImagePlacement; }
    void SetPlacement(TImagePlacementKx Value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    // Owned; writing copies the given picture into it.
    TPicture* Picture() const { return FPicture.get(); }
    void SetPicture(const TPicture* Value);

    virtual bool Showing() const { return FVisible; }
    // The cell area: from the axes' GridClientStart to their GridClientStop.
    virtual TRect BoundRect() const;
    // Fills the whole control with the grid's Color, then draws the picture at CalcImageRect
    // (stretched into it, or tiled from it over the client area).
    virtual void PaintBackgroundData();

    // Where the picture goes: placed in BoundRect shifted by the margins.
    TRect CalcImageRect() const;
    // Repaints the grid: the picture's change event and the tail of every setter.
    void BackgroundChanged(TObject* Sender);

private:
    template <class T> void SetValue(T& Field, T Value);

    IGridAppearanceOwnerKx* FGrid = nullptr;
    int FImageHorzMargin = 0;
    TImagePlacementKx FImagePlacement = ipCenterCenterKx;
    int FImageVertMargin = 0;
    TOwnedPtr<TPicture> FPicture; // made in Create; never null after it
    bool FVisible = false;
};

// ---- scroll-bar settings

class TGridScrollBarKx : public TPersistent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    virtual void Create(IGridAppearanceOwnerKx* AGrid, TScrollBarKind AKind);
    // From another scroll-bar setting only Tracking is taken.
    void Assign(const TPersistent* Source) override;

    IGridAppearanceOwnerKx* Grid() const { return FGrid; }
    TScrollBarKind Kind() const { return FKind; }
    // 0 or less: the grid's scroll-bar size. A change tells the grid.
    int Size() const { return FSize; }
    void SetSize(int Value);
    bool SmoothStep() const { return FSmoothStep; }
    void SetSmoothStep(bool Value);
    bool Tracking() const { return FTracking; }
    void SetTracking(bool Value) { FTracking = Value; }
    TScrollBarVisibleModeKx VisibleMode() const { return FVisibleMode; }
    void SetVisibleMode(TScrollBarVisibleModeKx Value);
    // True unless never shown; writing true shows the bar when needed, false never.
    bool Visible() const { return FVisibleMode != sbNeverShowKx; }
    void SetVisible(bool Value);

    // Always, never, or when the grid's range (maximum - minimum) is at least its page.
    virtual bool ScrollBarNeeded() const;
    virtual void UpdateScrollBarView();
    virtual void SmoothStepChanged() {}
    // ActualSize, capped at the system bar height when IsKeepMaxSizeInDefault.
    virtual int ActualScrollBarBoxSize() const;
    virtual int ActualSize() const;
    virtual bool IsKeepMaxSizeInDefault() const { return false; }
    virtual bool IsScrollBarShowing() const { return ScrollBarNeeded(); }
    virtual bool ScrollBarPanel() const { return true; }

    void GetScrollBarParams(int& APosition, int& AMin, int& AMax, int& APageSize) const;
    void SetScrollParams(int APosition, int AMin, int APageSize, int AMax);

private:
    IGridAppearanceOwnerKx* FGrid = nullptr;
    TScrollBarKind FKind = sbHorizontal;
    int FSize = 0;
    bool FSmoothStep = false;
    bool FTracking = true;
    TScrollBarVisibleModeKx FVisibleMode = sbAutoShowKx;
};

// ---- the shared draw style

class TGridDrawStyleKx : public TComponent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    // Clears the process-wide default when it is this style, then detaches every listed grid,
    // last first, through the grid's SetDrawStyle(nullptr).
    void Destroy() override;

    // The stored value when DrawFocusFrameStored, else DefaultDrawFocusFrame. Writing stores it
    // (marking it stored) and notifies, unless it is stored and equal.
    bool DrawFocusFrame() const { return FDrawFocusFrameStored ? FDrawFocusFrame : DefaultDrawFocusFrame(); }
    void SetDrawFocusFrame(bool Value);
    bool DrawFocusFrameStored() const { return FDrawFocusFrameStored; }
    void SetDrawFocusFrameStored(bool Value);
    TGridSelectionDrawStyleKx SelectionStyle() const { return FSelectionStyle; }
    void SetSelectionStyle(TGridSelectionDrawStyleKx Value);

    virtual bool DefaultDrawFocusFrame() const;
    virtual TGridSelectionDrawStyleKx GetDefaultActualSelectionStyle() const;
    TGridSelectionDrawStyleKx GetActualSelectionStyle() const;
    bool IsCustomStyleActive() const;

    // A grid is listed once however often it is added.
    void AddChangeNotification(IGridAppearanceOwnerKx* Grid);
    void RemoveChangeNotification(IGridAppearanceOwnerKx* Grid);
    bool GridInChangeNotification(IGridAppearanceOwnerKx* Grid) const;
    // Tells every listed grid, in list order.
    void Changed();

private:
    bool FDrawFocusFrame = false;
    bool FDrawFocusFrameStored = false;
    std::vector<IGridAppearanceOwnerKx*> FGrids; // not owned; each grid removes itself
    TGridSelectionDrawStyleKx FSelectionStyle = gsdsDefaultKx;
};

// ---- one grid's selection drawing, falling back to its draw style

class TGridSelectionDrawParamsKx : public TPersistent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(IGridAppearanceOwnerKx* AGrid);

    IGridAppearanceOwnerKx* Grid() const { return FGrid; }
    // As in the draw style, but a change repaints the grid.
    bool DrawFocusFrame() const { return FDrawFocusFrameStored ? FDrawFocusFrame : DefaultDrawFocusFrame(); }
    void SetDrawFocusFrame(bool Value);
    bool DrawFocusFrameStored() const { return FDrawFocusFrameStored; }
    void SetDrawFocusFrameStored(bool Value);
    TGridSelectionDrawStyleKx SelectionStyle() const { return FSelectionStyle; }
    void SetSelectionStyle(TGridSelectionDrawStyleKx Value);

    virtual bool DefaultDrawFocusFrame() const;
    // The default style, and the list-view style where it cannot be drawn, ask the grid.
    TGridSelectionDrawStyleKx GetActualSelectionStyle() const;

private:
    bool FDrawFocusFrame = false;
    bool FDrawFocusFrameStored = false;
    IGridAppearanceOwnerKx* FGrid = nullptr;
    TGridSelectionDrawStyleKx FSelectionStyle = gsdsDefaultKx;
};

// ---- the grid unit's process-wide objects

// The default draw style that serves every grid given no other; nullptr before start-up and once
// it has been destroyed.
TGridDrawStyleKx* GlobalGridDrawStyle();
// Creates the default draw style; DoneGridsKxUnit frees it (detaching the grids still using it).
void InitGridsKxUnit();
void DoneGridsKxUnit();

} // namespace kx
