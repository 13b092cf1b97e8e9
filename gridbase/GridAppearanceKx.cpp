// GridAppearanceKx.cpp: line colours, out-boundary strips, hot-track spots, the background picture,
// scroll-bar settings and selection drawing parameters of a grid (the draw style is in
// GridDrawStyleKx.cpp).
#include "gridbase/GridAppearanceKx.h"

#include "gridbase/GridAxisKx.h"
#include "gridbase/PicturesKx.h"
#include "gridbase/ToolCtrlsKx.h"
#include "platform/classes/TypInfo.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Graphic.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Themes.h"
#include "platform/ui/WinApi.h"

#include <algorithm>

namespace kx {

// ---- TGridLineColorsKx

const TClassRef& TGridLineColorsKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TGridLineColorsKx>(u"TGridLineColorsKx", &TPersistent::StaticClass());
    return Ref;
}

void TGridLineColorsKx::Create(IGridAppearanceOwnerKx* AGrid) {
    TPersistent::Create();
    Assert(AGrid, "line colours need their grid");
    FGrid = AGrid;
}

// Shared by the colour setters, which pass their own field by reference. A colour changes no
// measurements, so a repaint is enough, and setting the same value again costs nothing.
void TGridLineColorsKx::SetColor(TColor& Field, TColor Value) {
    if (Field == Value) {
        return;
    }
    Field = Value;
    FGrid->GridControl()->Invalidate();
}

void TGridLineColorsKx::SetBrightColor(TColor Value) {
    SetColor(FBrightColor, Value);
}

void TGridLineColorsKx::SetDarkColor(TColor Value) {
    SetColor(FDarkColor, Value);
}

void TGridLineColorsKx::SetDataHorzColor(TColor Value) {
    SetColor(FDataHorzColor, Value);
}

void TGridLineColorsKx::SetDataVertColor(TColor Value) {
    SetColor(FDataVertColor, Value);
}

// Picks the colour by the area the cell lies in. The fixed count includes the frozen cells: with 3
// fixed columns of which 1 is frozen, columns 0 and 1 are dark while the frozen column 2 is
// coloured like data. Indexes from CelCount on belong to the contra area.
TColor TGridLineColorsKx::GetCellAreaColor(int ACol, int ARow) const {
    const TGridAxisDataKx& Horz = *FGrid->HorzAxis();
    const TGridAxisDataKx& Vert = *FGrid->VertAxis();
    if (ACol < Horz.FixedCelCount() - Horz.FrozenCelCount() || ARow < Vert.FixedCelCount() - Vert.FrozenCelCount()) {
        return GetDarkColor();
    }
    const bool DataCol = ACol < Horz.CelCount();
    const bool DataRow = ARow < Vert.CelCount();
    if (DataCol && DataRow) {
        return GetBrightColor();
    }
    if (!DataCol && DataRow) {
        return GetHorzAreaContraHorzColor();
    }
    // Reached by every contra row, also in the corner where the column is past the data too, so
    // there the vertical axis wins.
    return GetVertAreaContraVertColor();
}

// clDefault in a line colour field means "not set": the getter then derives the colour at each
// call, so a change of style or of the grid's own colour shows without anything being stored.
TColor TGridLineColorsKx::ActualDataHorzColor() const {
    return FDataHorzColor == clDefault ? GetBrightColor() : FDataHorzColor;
}

TColor TGridLineColorsKx::ActualDataVertColor() const {
    return FDataVertColor == clDefault ? GetBrightColor() : FDataVertColor;
}

TColor TGridLineColorsKx::GetHorzFrozenBoundaryColor(int ACol, int ARow) const {
    const TGridAxisDataKx& Vert = *FGrid->VertAxis();
    // Frozen rows are the last of the fixed ones, so with 3 fixed rows the boundary is row 2.
    // Without frozen rows there is no such boundary, and the bright colour applies to each row.
    if (Vert.FrozenCelCount() > 0 && ARow == Vert.FixedCelCount() - 1) {
        return GetDarkColor();
    }
    return GetBrightColor();
}

TColor TGridLineColorsKx::GetHorzAreaFrozenBorderColor() const {
    return FHorzAreaFrozenBorderColor == clDefault ? GetDarkColor() : FHorzAreaFrozenBorderColor;
}

TColor TGridLineColorsKx::GetHorzAreaFrozenHorzColor() const {
    return FHorzAreaFrozenHorzColor == clDefault ? GetBrightColor() : FHorzAreaFrozenHorzColor;
}

TColor TGridLineColorsKx::GetHorzAreaFrozenVertColor() const {
    return FHorzAreaFrozenVertColor == clDefault ? GetBrightColor() : FHorzAreaFrozenVertColor;
}

TColor TGridLineColorsKx::GetVertContraBoundaryColor(int ACol, int ARow) const {
    // Column indexes start at 0, so the one equal to CelCount is the first contra column, right
    // after the data; only there does the border colour apply.
    return ACol == FGrid->HorzAxis()->CelCount() ? GetVertAreaContraBorderColor() : GetBrightColor();
}

TColor TGridLineColorsKx::GetVertFrozenBoundaryColor(int ACol, int ARow) const {
    const TGridAxisDataKx& Horz = *FGrid->HorzAxis();
    // The column version of the frozen boundary: the last fixed column, and only while some
    // columns are frozen.
    if (Horz.FrozenCelCount() > 0 && ACol == Horz.FixedCelCount() - 1) {
        return GetVertAreaFrozenBorderColor();
    }
    return GetBrightColor();
}

TColor TGridLineColorsKx::GetHorzContraBoundaryColor(int ACol, int ARow) const {
    return ARow == FGrid->VertAxis()->CelCount() ? GetHorzAreaContraBorderColor() : GetBrightColor();
}

TColor TGridLineColorsKx::GetVertAreaFrozenBorderColor() const {
    return FVertAreaFrozenBorderColor == clDefault ? GetDarkColor() : FVertAreaFrozenBorderColor;
}

TColor TGridLineColorsKx::GetVertAreaFrozenHorzColor() const {
    return FVertAreaFrozenHorzColor == clDefault ? GetBrightColor() : FVertAreaFrozenHorzColor;
}

TColor TGridLineColorsKx::GetVertAreaFrozenVertColor() const {
    return FVertAreaFrozenVertColor == clDefault ? GetBrightColor() : FVertAreaFrozenVertColor;
}

// Asks the active custom style for its grid border colour. False means that no custom style is
// active or that the style did not supply the colour; the callers then go on to the system colours
// and ignore Color.
bool TGridLineColorsKx::CustomStyleLineColor(TColor& Color) const {
    if (!IsVclCustomStyleActive()) {
        return false;
    }
    const TThemedGrid Element = FGrid->Flat() ? tgFixedCellNormal : tgGradientFixedCellNormal;
    return StyleServices()->GetElementColor(StyleServices()->GetElementDetails(Element), ecBorderColor, Color);
}

// The base of the stronger lines, tried in order: the colour set by the user, the custom style's
// border colour, the system grey. Many of the other getters end here or in GetBrightColor, so a
// change in either reaches all colours left at clDefault.
TColor TGridLineColorsKx::GetDarkColor() const {
    if (FDarkColor != clDefault) {
        return FDarkColor;
    }
    TColor Color = clNone;
    if (CustomStyleLineColor(Color)) {
        return Color;
    }
    return StyleServices()->GetSystemColor(clGray);
}

TColor TGridLineColorsKx::GetBrightColor() const {
    if (FBrightColor != clDefault) {
        return FBrightColor;
    }
    TColor Color = clNone;
    if (CustomStyleLineColor(Color)) {
        return Color;
    }
    const TColor Silver = StyleServices()->GetSystemColor(clSilver);
    // A silver line on a silver grid could not be seen, so grey takes its place. Both sides go
    // through ColorToRGB because a system colour constant and a plain RGB value can differ as
    // numbers and still name the same colour.
    if (ColorToRGB(Silver) == ColorToRGB(FGrid->GridControl()->Color())) {
        return StyleServices()->GetSystemColor(clGray);
    }
    return Silver;
}

TColor TGridLineColorsKx::GetFixedVertColor() const {
    return FFixedVertColor == clDefault ? GetDarkColor() : FFixedVertColor;
}

TColor TGridLineColorsKx::GetFixedHorzColor() const {
    return FFixedHorzColor == clDefault ? GetDarkColor() : FFixedHorzColor;
}

TColor TGridLineColorsKx::GetVertAreaContraVertColor() const {
    return FVertAreaContraVertColor == clDefault ? GetBrightColor() : FVertAreaContraVertColor;
}

TColor TGridLineColorsKx::GetVertAreaContraHorzColor() const {
    return FVertAreaContraHorzColor == clDefault ? GetBrightColor() : FVertAreaContraHorzColor;
}

TColor TGridLineColorsKx::GetHorzAreaContraVertColor() const {
    return FHorzAreaContraVertColor == clDefault ? GetBrightColor() : FHorzAreaContraVertColor;
}

TColor TGridLineColorsKx::GetHorzAreaContraHorzColor() const {
    return FHorzAreaContraHorzColor == clDefault ? GetBrightColor() : FHorzAreaContraHorzColor;
}

TColor TGridLineColorsKx::GetVertAreaContraBorderColor() const {
    return FVertAreaContraBorderColor == clDefault ? GetDarkColor() : FVertAreaContraBorderColor;
}

TColor TGridLineColorsKx::GetHorzAreaContraBorderColor() const {
    return FHorzAreaContraBorderColor == clDefault ? GetDarkColor() : FHorzAreaContraBorderColor;
}

// ---- TGridOutBoundaryDataKx

const TClassRef& TGridOutBoundaryDataKx::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TGridOutBoundaryDataKx>(u"TGridOutBoundaryDataKx", &TPersistent::StaticClass());
    return Ref;
}

void TGridOutBoundaryDataKx::Create(IGridAppearanceOwnerKx* AGrid) {
    TPersistent::Create();
    Assert(AGrid, "out-boundary data needs its grid");
    FGrid = AGrid;
}

// Shared by the indent and corner setters. Unlike a line colour, these values move the strips
// around the grid, so a real change asks for a new layout and not just a repaint.
template <class T> void TGridOutBoundaryDataKx::SetValue(T& Field, T Value) {
    if (Field == Value) {
        return;
    }
    Field = Value;
    FGrid->LayoutChanged();
}

void TGridOutBoundaryDataKx::SetTopIndent(int Value) {
    SetValue(FTopIndent, Value);
}

void TGridOutBoundaryDataKx::SetLeftIndent(int Value) {
    SetValue(FLeftIndent, Value);
}

void TGridOutBoundaryDataKx::SetBottomIndent(int Value) {
    SetValue(FBottomIndent, Value);
}

void TGridOutBoundaryDataKx::SetRightIndent(int Value) {
    SetValue(FRightIndent, Value);
}

void TGridOutBoundaryDataKx::SetLeftTopDrawPriority(TCornerDrawPriorityKx Value) {
    SetValue(FLeftTopDrawPriority, Value);
}

void TGridOutBoundaryDataKx::SetRightTopDrawPriority(TCornerDrawPriorityKx Value) {
    SetValue(FRightTopDrawPriority, Value);
}

void TGridOutBoundaryDataKx::SetLeftBottomDrawPriority(TCornerDrawPriorityKx Value) {
    SetValue(FLeftBottomDrawPriority, Value);
}

void TGridOutBoundaryDataKx::SetRightBottomDrawPriority(TCornerDrawPriorityKx Value) {
    SetValue(FRightBottomDrawPriority, Value);
}

// Gives the strip on one side of the client area, or false, with ARect untouched, when that side
// has no indent. Two neighbouring strips meet in a corner, and the corner's priority gives it to
// exactly one of them, so they neither overlap nor leave a gap.
bool TGridOutBoundaryDataKx::GetOutBoundaryRect(TRect& ARect, TGridCellBorderTypeKx OutBoundaryType) const {
    const TCustomControl* Control = FGrid->GridControl();
    const int W = Control->ClientWidth();
    const int H = Control->ClientHeight();
    const auto Vertical = [](TCornerDrawPriorityKx Priority) { return Priority == crpVerticalDataPriorityKx; };
    switch (OutBoundaryType) {
    case cbtTopKx:
        if (FTopIndent <= 0) {
            return false;
        }
        // With a left indent of 20, a top indent of 10 and a width of 200, vertical priority at
        // the left top starts this strip at x 20 and the left strip at y 0. Otherwise this strip
        // starts at x 0 and the left one at y 10.
        ARect = {Vertical(FLeftTopDrawPriority) ? FLeftIndent : 0, 0,
                 Vertical(FRightTopDrawPriority) ? W - FRightIndent : W, FTopIndent};
        return true;
    case cbtLeftKx:
        if (FLeftIndent <= 0) {
            return false;
        }
        // Must test the same corner priorities as the top and bottom strips, with the opposite
        // effect: where they give way, this strip runs to the edge.
        ARect = {0, Vertical(FLeftTopDrawPriority) ? 0 : FTopIndent, FLeftIndent,
                 Vertical(FLeftBottomDrawPriority) ? H : H - FBottomIndent};
        return true;
    case cbtBottomKx:
        if (FBottomIndent <= 0) {
            return false;
        }
        ARect = {Vertical(FLeftBottomDrawPriority) ? FLeftIndent : 0, H - FBottomIndent,
                 Vertical(FRightBottomDrawPriority) ? W - FRightIndent : W, H};
        return true;
    case cbtRightKx:
        if (FRightIndent <= 0) {
            return false;
        }
        ARect = {W - FRightIndent, Vertical(FRightTopDrawPriority) ? 0 : FTopIndent, W,
                 Vertical(FRightBottomDrawPriority) ? H : H - FBottomIndent};
        return true;
    }
    return false;
}

// ---- TGridHotTrackSpotKx

const TClassRef& TGridHotTrackSpotKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TGridHotTrackSpotKx>(u"TGridHotTrackSpotKx", &TPersistent::StaticClass());
    return Ref;
}

void TGridHotTrackSpotKx::Assign(const TPersistent* Source) {
    const auto* Other = dynamic_cast<const TGridHotTrackSpotKx*>(Source);
    if (!Other) {
        TPersistent::Assign(Source);
        return;
    }
    Col = Other->Col;
    InCellX = Other->InCellX;
    InCellY = Other->InCellY;
    Row = Other->Row;
}

// ---- TGridBackgroundDataKx

const TClassRef& TGridBackgroundDataKx::StaticClass() {
    using T = TGridBackgroundDataKx;
    static const TClassRef Ref =
        TClassBuilder<T>(u"TGridBackgroundDataKx", &TPersistent::StaticClass())
            .IntProp(u"HorzMargin", &T::HorzMargin, &T::SetHorzMargin)
            .Default(0)
            .ClassProp<TPicture>(u"Picture", &T::Picture)
            .EnumProp(u"Placement", &T::Placement, &T::SetPlacement,
                      {u"ipTopLeftKx", u"ipTopCenterKx", u"ipTopRightKx", u"ipCenterLeftKx", u"ipCenterCenterKx",
                       u"ipCenterRightKx", u"ipBottomLeftKx", u"ipBottomCenterKx", u"ipBottomRightKx", u"ipFillKx",
                       u"ipReduceFitKx", u"ipFitKx", u"ipStretchKx", u"ipTileKx"})
            .Default(ipCenterCenterKx)
            .IntProp(u"VertMargin", &T::VertMargin, &T::SetVertMargin)
            .Default(0)
            .BoolProp(u"Visible", &T::Visible, &T::SetVisible)
            .Default(false)
            .Build();
    return Ref;
}

TGridBackgroundDataKx::TGridBackgroundDataKx() = default;
TGridBackgroundDataKx::~TGridBackgroundDataKx() = default;

void TGridBackgroundDataKx::Create(IGridAppearanceOwnerKx* AGrid) {
    TPersistent::Create();
    Assert(AGrid, "background data needs its grid");
    FGrid = AGrid;
    FPicture.reset(New<TPicture>());
    // Changes made directly to the picture, such as loading a new image, also repaint the grid.
    // FGrid is set before this because the handler uses it.
    FPicture->OnChange = TNotifyEvent(this, &TGridBackgroundDataKx::BackgroundChanged);
}

void TGridBackgroundDataKx::BackgroundChanged(TObject* Sender) {
    FGrid->GridControl()->Invalidate();
}

// Shared by the margin, placement and visibility setters; it repaints through the same handler as
// a change of the picture.
template <class T> void TGridBackgroundDataKx::SetValue(T& Field, T Value) {
    if (Field == Value) {
        return;
    }
    Field = Value;
    BackgroundChanged(this);
}

void TGridBackgroundDataKx::SetHorzMargin(int Value) {
    SetValue(FImageHorzMargin, Value);
}

void TGridBackgroundDataKx::SetVertMargin(int Value) {
    SetValue(FImageVertMargin, Value);
}

void TGridBackgroundDataKx::SetPlacement(TImagePlacementKx Value) {
    SetValue(FImagePlacement, Value);
}

void TGridBackgroundDataKx::SetVisible(bool Value) {
    SetValue(FVisible, Value);
}

void TGridBackgroundDataKx::SetPicture(const TPicture* Value) {
    // Assigns into the owned picture instead of replacing the object, so the OnChange handler set
    // in Create stays attached.
    FPicture->Assign(Value);
}

TRect TGridBackgroundDataKx::BoundRect() const {
    const TGridAxisDataKx& Horz = *FGrid->HorzAxis();
    const TGridAxisDataKx& Vert = *FGrid->VertAxis();
    return {Horz.GridClientStart(), Vert.GridClientStart(), Horz.GridClientStop(), Vert.GridClientStop()};
}

// Only the anchored, fill and fit placements move the picture; stretch covers the area, and tile
// and reduce-fit keep the picture's size at the area's top-left.
TRect TGridBackgroundDataKx::CalcImageRect() const {
    const TRect Bound = BoundRect();
    // The margins shift the area but do not shrink it: a bound from 10 to 110 with a margin of 5
    // becomes 15 to 115, still 100 wide.
    const TRect Area =
        Bounds(Bound.Left + FImageHorzMargin, Bound.Top + FImageVertMargin, Bound.Width(), Bound.Height());
    return PlaceImageInRect(Area, FPicture->Width(), FPicture->Height(), FImagePlacement);
}

// Fills the whole control with its own colour first, then draws the picture over it. The fill must
// come first, because a picture may cover only part of the control, and with an empty one the
// plain colour is all there is to see.
void TGridBackgroundDataKx::PaintBackgroundData() {
    TCustomControl* Control = FGrid->GridControl();
    TCanvas& Canvas = *Control->Canvas();
    Canvas.Pen()->SetStyle(psSolid);
    Canvas.Pen()->SetColor(Control->Color());
    Canvas.Brush()->SetStyle(bsSolid);
    Canvas.Brush()->SetColor(Control->Color());
    Canvas.FillRect({0, 0, Control->Width(), Control->Height()});

    TGraphic* Graphic = FPicture->Graphic();
    if (!Graphic || Graphic->Empty()) {
        return;
    }
    const TRect R = CalcImageRect();
    // For all placements but tiling the rectangle already has the final size, so one stretched
    // draw is enough.
    if (FImagePlacement != ipTileKx) {
        Canvas.StretchDraw(R, Graphic);
        return;
    }
    const int TileWidth = Graphic->Width();
    const int TileHeight = Graphic->Height();
    // Tiles run from the top-left of the image rectangle to the edge of the client area, not just
    // to the end of that rectangle. With a left of 10, a tile width of 64 and a client width of
    // 200, columns start at 10, 74 and 138; the last one is cut off at the edge.
    for (int Y = R.Top; Y < Control->ClientHeight(); Y += TileHeight) {
        for (int X = R.Left; X < Control->ClientWidth(); X += TileWidth) {
            Canvas.Draw(X, Y, Graphic);
        }
    }
}

// ---- TGridScrollBarKx

const TClassRef& TGridScrollBarKx::StaticClass() {
    using T = TGridScrollBarKx;
    static const TClassRef Ref = TClassBuilder<T>(u"TGridScrollBarKx", &TPersistent::StaticClass())
                                     .BoolProp(u"Tracking", &T::Tracking, &T::SetTracking)
                                     .Default(true)
                                     .BoolProp(u"Visible", &T::Visible, &T::SetVisible)
                                     .Default(true)
                                     .Build();
    return Ref;
}

void TGridScrollBarKx::Create(IGridAppearanceOwnerKx* AGrid, TScrollBarKind AKind) {
    TPersistent::Create();
    FGrid = AGrid;
    FKind = AKind;
}

void TGridScrollBarKx::Assign(const TPersistent* Source) {
    const auto* Other = dynamic_cast<const TGridScrollBarKx*>(Source);
    if (!Other) {
        TPersistent::Assign(Source);
        return;
    }
    SetTracking(Other->Tracking());
}

void TGridScrollBarKx::SetSize(int Value) {
    if (Value == FSize) {
        return;
    }
    FSize = Value;
    FGrid->ScrollBarSizeChanged(this);
}

void TGridScrollBarKx::SetSmoothStep(bool Value) {
    if (Value == FSmoothStep) {
        return;
    }
    FSmoothStep = Value;
    SmoothStepChanged();
}

void TGridScrollBarKx::SetVisibleMode(TScrollBarVisibleModeKx Value) {
    if (Value == FVisibleMode) {
        return;
    }
    FVisibleMode = Value;
    // Showing or hiding a bar changes the room left for the cells, so the axes are laid out again.
    FGrid->RecalcAxesLayout();
}

void TGridScrollBarKx::SetVisible(bool Value) {
    // The boolean knows only two of the three modes: true selects automatic showing, also when the
    // mode was sbAlwaysShowKx.
    SetVisibleMode(Value ? sbAutoShowKx : sbNeverShowKx);
}

// The fixed modes answer at once; only automatic showing asks the grid for the current scroll
// range of this bar's direction.
bool TGridScrollBarKx::ScrollBarNeeded() const {
    switch (FVisibleMode) {
    case sbAlwaysShowKx:
        return true;
    case sbNeverShowKx:
        return false;
    case sbAutoShowKx:
        break;
    }
    int Pos = 0;
    int Min = 0;
    int Page = 0;
    int Max = 0;
    if (FKind == sbHorizontal) {
        FGrid->CalcHorzScrollBarData(Pos, Min, Page, Max);
    } else {
        FGrid->CalcVertScrollBarData(Pos, Min, Page, Max);
    }
    // Max is the last position, not a count: a range from 0 to 99 holds 100 positions, so a page
    // of 100 needs no bar (99 >= 100 fails) while a page of 99 does. The first test rules out an
    // empty range, which a page of 0 would otherwise let through.
    return Max > Min && Max - Min >= Page;
}

void TGridScrollBarKx::UpdateScrollBarView() {
    // FGrid can still be null here, before Create has run.
    if (FGrid) {
        FGrid->UpdateScrollBars();
    }
}

int TGridScrollBarKx::ActualScrollBarBoxSize() const {
    const int Result = ActualSize();
    if (IsKeepMaxSizeInDefault()) {
        // Limits the box to the system's height of a horizontal scroll bar, for either direction.
        // With a system value of 17, a bar of 30 gets a box of 17 and a bar of 12 keeps 12.
        return std::min(Result, GetSystemMetrics(SM_CYHSCROLL));
    }
    return Result;
}

int TGridScrollBarKx::ActualSize() const {
    // A size of 0 or less means "not set" and follows the grid's common scroll-bar size.
    return FSize > 0 ? FSize : FGrid->ScrollBarSize();
}

void TGridScrollBarKx::GetScrollBarParams(int& APosition, int& AMin, int& AMax, int& APageSize) const {
    FGrid->GetScrollBarPanelParams(FKind, APosition, AMin, AMax, APageSize);
}

// Takes the page size before the maximum, while GetScrollBarParams has the maximum first. All are
// plain ints, so the compiler does not notice swapped arguments.
void TGridScrollBarKx::SetScrollParams(int APosition, int AMin, int APageSize, int AMax) {
    FGrid->SetScrollBarPanelParams(FKind, APosition, AMin, APageSize, AMax);
}

// ---- TGridSelectionDrawParamsKx

const TClassRef& TGridSelectionDrawParamsKx::StaticClass() {
    using T = TGridSelectionDrawParamsKx;
    // DrawFocusFrame is stored only while DrawFocusFrameStored is true; until then the frame
    // follows the default.
    static const TClassRef Ref =
        TClassBuilder<T>(u"TGridSelectionDrawParamsKx", &TPersistent::StaticClass())
            .EnumProp(u"SelectionStyle", &T::SelectionStyle, &T::SetSelectionStyle, SelectionStyleNames)
            .Default(gsdsDefaultKx)
            .BoolProp(u"DrawFocusFrame", &T::DrawFocusFrame, &T::SetDrawFocusFrame)
            .Stored(&T::DrawFocusFrameStored)
            .BoolProp(u"DrawFocusFrameStored", &T::DrawFocusFrameStored, &T::SetDrawFocusFrameStored)
            .Default(false)
            .Build();
    return Ref;
}

void TGridSelectionDrawParamsKx::Create(IGridAppearanceOwnerKx* AGrid) {
    TPersistent::Create();
    Assert(AGrid, "selection parameters need their grid");
    FGrid = AGrid;
}

void TGridSelectionDrawParamsKx::SetDrawFocusFrame(bool Value) {
    // Setting a value equal to the default still counts as a change while nothing is stored: from
    // then on the value is the user's own and no longer follows the default.
    if (FDrawFocusFrameStored && FDrawFocusFrame == Value) {
        return;
    }
    FDrawFocusFrameStored = true;
    FDrawFocusFrame = Value;
    FGrid->GridControl()->Invalidate();
}

void TGridSelectionDrawParamsKx::SetDrawFocusFrameStored(bool Value) {
    if (Value == FDrawFocusFrameStored) {
        return;
    }
    FDrawFocusFrameStored = Value;
    // Switching in either direction restarts from the default, so a value set earlier is lost when
    // storing is turned off. To store a particular value, call SetDrawFocusFrame, which turns
    // storing on itself.
    FDrawFocusFrame = DefaultDrawFocusFrame();
    FGrid->GridControl()->Invalidate();
}

void TGridSelectionDrawParamsKx::SetSelectionStyle(TGridSelectionDrawStyleKx Value) {
    if (Value == FSelectionStyle) {
        return;
    }
    FSelectionStyle = Value;
    FGrid->GridControl()->Invalidate();
}

// With the default style the grid decides about the frame. With a chosen style only the classic
// one has it, judged by the style really drawn: a themed list-view choice without style services
// takes the grid's default style, which may be the classic one.
bool TGridSelectionDrawParamsKx::DefaultDrawFocusFrame() const {
    if (FSelectionStyle == gsdsDefaultKx) {
        return FGrid->GridDefaultDrawFocusFrame();
    }
    return GetActualSelectionStyle() == gsdsClassicKx;
}

// This platform counts as the later systems on which the list-view selection exists, so only the
// style services decide whether it can be drawn.
TGridSelectionDrawStyleKx TGridSelectionDrawParamsKx::GetActualSelectionStyle() const {
    // Two cases leave the choice to the grid: no style was chosen, or the themed list-view style
    // was chosen while style services are off. FSelectionStyle itself is not changed, so the
    // chosen style returns once the services are on.
    if (FSelectionStyle == gsdsDefaultKx || (FSelectionStyle == gsdsListViewThemedKx && !IsStyleServicesEnabled())) {
        return FGrid->GridDefaultSelectionStyle();
    }
    return FSelectionStyle;
}

} // namespace kx
