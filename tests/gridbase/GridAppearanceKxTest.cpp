// Tests of a grid's appearance objects against a stand-in grid (a plain control that implements
// both owner interfaces, as the grid does): line-colour resolution, out-boundary strips with their
// corner priorities, background placement and tiling, when an automatic scroll bar shows, the
// shared draw style's grid list, selection parameters and the default draw style's lifetime.
#include "gridbase/GridAppearanceKx.h"

#include "gridbase/GridAxisKx.h"
#include "platform/classes/Filer.h"
#include "platform/classes/Stream.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Graphic.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Messages.h"
#include "platform/ui/PlatformInit.h"
#include "platform/ui/Themes.h"
#include "platform/ui/WinApi.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kx;

namespace {

// What a grid does for its appearance objects, with every call counted.
class TStandInGrid : public TCustomControl, public IGridAxisOwnerKx, public IGridAppearanceOwnerKx {
public:
    // The axes are built after the base Create and get the grid itself as their owner, so HorzAxis
    // and VertAxis answer null until this has run.
    void Create(TComponent* AOwner) override {
        TCustomControl::Create(AOwner);
        Horz.reset(New<TGridAxisDataKx>(this));
        Vert.reset(New<TGridAxisDataKx>(this));
    }
    // Leaves the draw style before the control goes, so that a style which outlives the grid
    // doesn't keep it in its list. This also adds one to DrawStyleSets.
    void Destroy() override {
        SetDrawStyle(nullptr);
        TCustomControl::Destroy();
    }

    // Control
    void Invalidate() override {
        // Calls made by the base control, such as those a colour change may cause, land here too.
        // Tests therefore zero the counter or compare it with an earlier reading before they count
        // repaints.
        ++Invalidates;
        TCustomControl::Invalidate();
    }

    // IGridAxisOwnerKx
    void AxisCellsChanged(TGridAxisDataKx*, int) override {}
    void ClampCurrentCell() override {}
    void RecalcAxesLayout() override { ++Relayouts; }
    void AxisPositionsChanged() override {}
    void UpdateAxesPositions() override {}
    void AxisCellMoved(TGridAxisDataKx*, int, int) override {}
    void AxisScrollPosChanged(TGridAxisDataKx*, Int64) override {}

    // IGridAppearanceOwnerKx
    TCustomControl* GridControl() override { return this; }
    bool Flat() const override { return false; }
    TGridAxisDataKx* HorzAxis() const override { return Horz.get(); }
    TGridAxisDataKx* VertAxis() const override { return Vert.get(); }
    void LayoutChanged() override { ++LayoutChanges; }
    // An odd number that no test sets as a bar size, so that 21 in a result can only have come
    // from the grid.
    int ScrollBarSize() const override { return 21; }
    void ScrollBarSizeChanged(TGridScrollBarKx*) override { ++SizeChanges; }
    void UpdateScrollBars() override {}
    // The position stays 0. The other three values come from the fields a test sets, and the
    // vertical call below answers the same, so a bar of either kind sees one range.
    void CalcHorzScrollBarData(int& Pos, int& Min, int& Page, int& Max) override {
        Pos = 0;
        Min = BarMin;
        Page = BarPage;
        Max = BarMax;
    }
    void CalcVertScrollBarData(int& Pos, int& Min, int& Page, int& Max) override {
        CalcHorzScrollBarData(Pos, Min, Page, Max);
    }
    void GetScrollBarPanelParams(TScrollBarKind, int&, int&, int&, int&) override {}
    void SetScrollBarPanelParams(TScrollBarKind, int, int, int, int) override {}
    TGridSelectionDrawStyleKx GridDefaultSelectionStyle() override { return DefaultStyle; }
    bool GridDefaultDrawFocusFrame() override { return DefaultFocusFrame; }
    void DrawStyleChanged() override { ++StyleChanges; }
    // The old style is left before the new one is joined, so the grid is listed by the style it
    // points to and by no other through this setter. There is no test for an equal value. A style
    // being destroyed also comes through here with null, and the call to RemoveChangeNotification
    // then reaches it while it is still letting go of its grids.
    void SetDrawStyle(TGridDrawStyleKx* Value) override {
        ++DrawStyleSets;
        if (Style) {
            Style->RemoveChangeNotification(this);
        }
        Style = Value;
        if (Style) {
            Style->AddChangeNotification(this);
        }
    }

    TOwnedPtr<TGridAxisDataKx> Horz;
    TOwnedPtr<TGridAxisDataKx> Vert;
    TGridDrawStyleKx* Style = nullptr;
    // Borrowed from the test. While it is null, Paint draws nothing and the counts of the other
    // tests are unaffected.
    TGridBackgroundDataKx* PaintedBackground = nullptr;
    int Invalidates = 0;
    int Relayouts = 0;
    int LayoutChanges = 0;
    int SizeChanges = 0;
    int StyleChanges = 0;
    int DrawStyleSets = 0;
    int BarMin = 0;
    int BarPage = 0;
    int BarMax = 0;
    TGridSelectionDrawStyleKx DefaultStyle = gsdsClassicKx;
    bool DefaultFocusFrame = true;

protected:
    // Draws the background and nothing on top of it, so a pixel test sees either the picture or
    // the control's own colour.
    void Paint() override {
        if (PaintedBackground) {
            PaintedBackground->PaintBackgroundData();
        }
    }
};

class GridAppearanceKxTest : public ::testing::Test {
protected:
    // The platform must be up before the first control is made. The 200 x 100 bounds are the
    // client size that the strip and tile tests build their expected numbers on.
    void SetUp() override {
        InitPlatform();
        Grid = New<TStandInGrid>(nullptr);
        Grid->SetBounds(0, 0, 200, 100);
    }
    // The grid has no owner component, so it is freed by hand. Objects a test holds in a local
    // TOwnedPtr are gone by then, which matters because they were given this grid.
    void TearDown() override { Grid->Free(); }

    // Cells: 2 fixed (1 frozen), 3 rolling, 1 contra in each direction.
    void MakeAreas() {
        // Frozen cells are part of the fixed ones and add nothing to the total: 2 + 3 + 1 gives
        // six cells, indexes 0 to 5, on both axes.
        for (TGridAxisDataKx* Axis : {Grid->HorzAxis(), Grid->VertAxis()}) {
            Axis->SetFixedCelCount(2);
            Axis->SetFrozenCelCount(1);
            Axis->SetRolCelCount(3);
            Axis->SetContraCelCount(1);
        }
    }

    // The cell area spans the given client rectangle.
    void SetCellArea(const TRect& R) {
        // Left and right belong to the horizontal axis, top and bottom to the vertical one.
        // CalcImageRect places the background inside these four bounds, not inside the control's
        // own.
        Grid->HorzAxis()->SetGridClientStart(R.Left);
        Grid->HorzAxis()->SetGridClientStop(R.Right);
        Grid->VertAxis()->SetGridClientStart(R.Top);
        Grid->VertAxis()->SetGridClientStop(R.Bottom);
    }

    TStandInGrid* Grid = nullptr;
};

// ---- line colours

TEST_F(GridAppearanceKxTest, NewLineColoursResolveThroughTheLook) {
    TOwnedPtr<TGridLineColorsKx> Lines(New<TGridLineColorsKx>(Grid));
    MakeAreas();
    // The property keeps clDefault; the Get methods turn it into a real colour at the time of
    // asking. That is why a later change of the grid's colour can still change the answer.
    EXPECT_EQ(Lines->BrightColor(), clDefault);
    // Expected values go through the same style services as the code under test, so the test holds
    // whatever colours the current look gives to silver and gray.
    const TColor Silver = StyleServices()->GetSystemColor(clSilver);
    const TColor Gray = StyleServices()->GetSystemColor(clGray);
    EXPECT_EQ(Lines->GetBrightColor(), Silver);
    EXPECT_EQ(Lines->GetDarkColor(), Gray);
    // With nothing set, the more specific colours fall back to one of the two basic ones: data and
    // frozen lines to the bright colour, fixed lines and the contra border to the dark one.
    EXPECT_EQ(Lines->ActualDataHorzColor(), Silver);
    EXPECT_EQ(Lines->GetFixedVertColor(), Gray);
    EXPECT_EQ(Lines->GetVertAreaContraBorderColor(), Gray);
    EXPECT_EQ(Lines->GetHorzAreaFrozenHorzColor(), Silver);
}

TEST_F(GridAppearanceKxTest, BrightLinesNeverVanishIntoTheGridColour) {
    TOwnedPtr<TGridLineColorsKx> Lines(New<TGridLineColorsKx>(Grid));
    // Silver lines on a silver grid could not be seen, so the default bright colour moves to gray.
    // On clWindow it is silver again, which shows that the choice is made at each call and not
    // kept.
    Grid->SetColor(clSilver);
    EXPECT_EQ(Lines->GetBrightColor(), StyleServices()->GetSystemColor(clGray));
    Grid->SetColor(clWindow);
    EXPECT_EQ(Lines->GetBrightColor(), StyleServices()->GetSystemColor(clSilver));
    Lines->SetBrightColor(clSilver);
    Grid->SetColor(clSilver);
    // Compared with clSilver itself and not with its resolved value: a set colour skips both the
    // look and the check against the grid's colour.
    EXPECT_EQ(Lines->GetBrightColor(), clSilver) << "a set colour is taken as it is";
}

TEST_F(GridAppearanceKxTest, LineColourByCellArea) {
    TOwnedPtr<TGridLineColorsKx> Lines(New<TGridLineColorsKx>(Grid));
    MakeAreas();
    // Two plain values that differ from each other, set explicitly, so every expectation below
    // tells which of the two was chosen without depending on the look.
    const TColor Bright = static_cast<TColor>(0x0000FF);
    const TColor Dark = static_cast<TColor>(0xFF0000);
    Lines->SetBrightColor(Bright);
    Lines->SetDarkColor(Dark);

    // Columns and rows: 0 fixed, 1 frozen, 2-4 rolling, 5 contra.
    struct AreaCase {
        int Col, Row;
        TColor Cell, VertFrozen, HorzFrozen, VertContra, HorzContra;
        const char* What;
    };
    // A frozen cell counts as data for its own lines, so (1, 1) is bright although column 1 is one
    // of the fixed ones. The dark colour marks the edges instead: the frozen boundary at the last
    // fixed index, 1, and the contra boundary at the first contra index, 5. Each boundary looks at
    // its own direction, so (5, 3) darkens the vertical contra line and leaves the horizontal one
    // bright.
    const AreaCase Cases[] = {
        {0, 3, Dark, Bright, Bright, Bright, Bright, "fixed column before the frozen ones"},
        {3, 0, Dark, Bright, Bright, Bright, Bright, "fixed row before the frozen ones"},
        {1, 1, Bright, Dark, Dark, Bright, Bright, "the frozen cell, last of the fixed ones"},
        {3, 3, Bright, Bright, Bright, Bright, Bright, "a data cell"},
        {5, 3, Bright, Bright, Bright, Dark, Bright, "the first contra column"},
        {3, 5, Bright, Bright, Bright, Bright, Dark, "the first contra row"},
    };
    for (const AreaCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        EXPECT_EQ(Lines->GetCellAreaColor(Case.Col, Case.Row), Case.Cell);
        EXPECT_EQ(Lines->GetVertFrozenBoundaryColor(Case.Col, Case.Row), Case.VertFrozen);
        EXPECT_EQ(Lines->GetHorzFrozenBoundaryColor(Case.Col, Case.Row), Case.HorzFrozen);
        EXPECT_EQ(Lines->GetVertContraBoundaryColor(Case.Col, Case.Row), Case.VertContra);
        EXPECT_EQ(Lines->GetHorzContraBoundaryColor(Case.Col, Case.Row), Case.HorzContra);
    }
}

TEST_F(GridAppearanceKxTest, LineColourSettersRepaintOncePerChange) {
    TOwnedPtr<TGridLineColorsKx> Lines(New<TGridLineColorsKx>(Grid));
    // Zeroed after construction so that just the setters count. Three calls give two repaints,
    // because the second red equals the stored value.
    Grid->Invalidates = 0;
    Lines->SetDataHorzColor(clRed);
    Lines->SetDataHorzColor(clRed);
    Lines->SetDataVertColor(clBlue);
    EXPECT_EQ(Grid->Invalidates, 2);
    EXPECT_EQ(Lines->ActualDataHorzColor(), clRed);
    EXPECT_EQ(Lines->ActualDataVertColor(), clBlue);
}

// ---- out-boundary strips

TEST_F(GridAppearanceKxTest, OutBoundaryStripsGiveCornersByPriority) {
    // The expected rectangles below are written for a client area of exactly 200 x 100. A border
    // or a minimum size would make them all wrong, so the test stops here first.
    ASSERT_EQ(Grid->ClientWidth(), 200);
    ASSERT_EQ(Grid->ClientHeight(), 100);
    TOwnedPtr<TGridOutBoundaryDataKx> Out(New<TGridOutBoundaryDataKx>(Grid));
    Out->SetTopIndent(10);
    Out->SetLeftIndent(10);
    Out->SetBottomIndent(10);
    Out->SetRightIndent(10);
    // The repeated value must not cause a layout: five calls, four layout changes.
    Out->SetRightIndent(10);
    EXPECT_EQ(Grid->LayoutChanges, 4);

    struct StripCase {
        TGridCellBorderTypeKx Strip;
        // With horizontal priority the top strip runs the full width, 0 to 200, and the left strip
        // is cut at both ends by the indents, 10 to 90. With vertical priority it is the other way
        // round: the top strip shrinks to 10 to 190 and the left one runs 0 to 100.
        TRect Horizontal; // every corner to the top and bottom strips
        TRect Vertical;   // every corner to the left and right strips
    };
    const StripCase Cases[] = {
        {cbtTopKx, {0, 0, 200, 10}, {10, 0, 190, 10}},
        {cbtLeftKx, {0, 10, 10, 90}, {0, 0, 10, 100}},
        {cbtBottomKx, {0, 90, 200, 100}, {10, 90, 190, 100}},
        {cbtRightKx, {190, 10, 200, 90}, {190, 0, 200, 100}},
    };
    for (const bool Vertical : {false, true}) {
        // The same priority goes to all four corners, because each strip ends in two corners and
        // takes the answer for each of them separately.
        const TCornerDrawPriorityKx Priority = Vertical ? crpVerticalDataPriorityKx : crpHorizontalDataPriorityKx;
        Out->SetLeftTopDrawPriority(Priority);
        Out->SetRightTopDrawPriority(Priority);
        Out->SetLeftBottomDrawPriority(Priority);
        Out->SetRightBottomDrawPriority(Priority);
        for (const StripCase& Case : Cases) {
            SCOPED_TRACE(std::to_string(static_cast<int>(Case.Strip)) + (Vertical ? " vertical" : " horizontal"));
            TRect R;
            ASSERT_TRUE(Out->GetOutBoundaryRect(R, Case.Strip));
            EXPECT_EQ(R, Vertical ? Case.Vertical : Case.Horizontal);
        }
    }
}

TEST_F(GridAppearanceKxTest, OneCornerPriorityMovesOnlyThatCorner) {
    TOwnedPtr<TGridOutBoundaryDataKx> Out(New<TGridOutBoundaryDataKx>(Grid));
    Out->SetTopIndent(10);
    Out->SetLeftIndent(10);
    Out->SetBottomIndent(10);
    Out->SetRightIndent(10);
    // The other three corners keep their starting priority, which is horizontal. The top strip
    // therefore gives up its left end (starts at 10) but still reaches 200, and the left strip
    // gains the top corner (starts at 0) but still stops at 90.
    Out->SetLeftTopDrawPriority(crpVerticalDataPriorityKx);
    TRect Top;
    TRect Left;
    ASSERT_TRUE(Out->GetOutBoundaryRect(Top, cbtTopKx));
    ASSERT_TRUE(Out->GetOutBoundaryRect(Left, cbtLeftKx));
    EXPECT_EQ(Top, (TRect{10, 0, 200, 10}));
    EXPECT_EQ(Left, (TRect{0, 0, 10, 90}));
}

TEST_F(GridAppearanceKxTest, AStripWithoutIndentIsAbsent) {
    TOwnedPtr<TGridOutBoundaryDataKx> Out(New<TGridOutBoundaryDataKx>(Grid));
    Out->SetTopIndent(10);
    // A negative indent counts as none, just like the right indent that was never set.
    Out->SetLeftIndent(-3);
    TRect R{1, 2, 3, 4};
    EXPECT_FALSE(Out->GetOutBoundaryRect(R, cbtLeftKx));
    EXPECT_FALSE(Out->GetOutBoundaryRect(R, cbtRightKx));
    // When the answer is false the caller's rectangle is left as it was. It starts with four
    // different numbers so that any write to it would show.
    EXPECT_EQ(R, (TRect{1, 2, 3, 4}));
}

// ---- hot-track spot

TEST_F(GridAppearanceKxTest, HotTrackSpotStartsNowhereAndCopiesAllFour) {
    TOwnedPtr<TGridHotTrackSpotKx> Spot(New<TGridHotTrackSpotKx>());
    // Cells count from 0, so -1 means that the mouse is over no cell.
    EXPECT_EQ(Spot->Col, -1);
    EXPECT_EQ(Spot->Row, -1);
    EXPECT_EQ(Spot->InCellX, 0);
    TOwnedPtr<TGridHotTrackSpotKx> Other(New<TGridHotTrackSpotKx>());
    // Four different values, so a copy that mixed up two of the fields would fail.
    Other->Col = 3;
    Other->Row = 4;
    Other->InCellX = 5;
    Other->InCellY = 6;
    Spot->Assign(Other.get());
    EXPECT_EQ(Spot->Col, 3);
    EXPECT_EQ(Spot->Row, 4);
    EXPECT_EQ(Spot->InCellX, 5);
    EXPECT_EQ(Spot->InCellY, 6);
}

// ---- background picture

class GridBackgroundTest : public GridAppearanceKxTest {
protected:
    // The background is made on the grid, so the base set-up has to run first; TearDown goes in
    // the opposite order and releases the background while its grid still exists.
    void SetUp() override {
        GridAppearanceKxTest::SetUp();
        Background.reset(New<TGridBackgroundDataKx>(Grid));
    }
    void TearDown() override {
        Background.reset();
        GridAppearanceKxTest::TearDown();
    }

    // A W x H white picture with a red top-left pixel.
    void SetPicture(int W, int H) {
        // The bitmap is freed on return, so the tests rely on the picture keeping its own copy of
        // the pixels. The red corner marks where a drawn picture begins; the white is simply what
        // a newly sized bitmap holds, as nothing here fills it.
        TOwnedPtr<TBitmap> Bitmap(New<TBitmap>());
        Bitmap->SetSize(W, H);
        Bitmap->Canvas()->SetPixel(0, 0, clRed);
        Background->Picture()->SetGraphic(Bitmap.get());
    }

    TOwnedPtr<TGridBackgroundDataKx> Background;
};

TEST_F(GridBackgroundTest, PlacementFillsFitsOrAnchorsInTheCellArea) {
    // The picture is twice as wide as it is high and the area is square, so filling and fitting
    // use different scales. Fill takes the larger of 400/200 and 400/100, which is 4, and starts
    // at (400 - 800) / 2 = -200. Fit takes the smaller, 2, and starts at (400 - 200) / 2 = 100.
    SetCellArea({0, 0, 400, 400});
    SetPicture(200, 100);
    struct PlaceCase {
        TImagePlacementKx Placement;
        int HorzMargin, VertMargin;
        TRect Expected;
        const char* What;
    };
    // Margins move the result and don't shrink the room for it: the fitted picture keeps its 400 x
    // 200 and ends at 410, past the area's right edge of 400.
    const PlaceCase Cases[] = {
        {ipFillKx, 0, 0, {-200, 0, 600, 400}, "fill: 800 x 400, centred horizontally"},
        {ipFitKx, 0, 0, {0, 100, 400, 300}, "fit: 400 x 200, centred vertically"},
        {ipCenterCenterKx, 0, 0, {100, 150, 300, 250}, "centred at its own size"},
        {ipBottomRightKx, 0, 0, {200, 300, 400, 400}, "bottom right"},
        {ipTileKx, 0, 0, {0, 0, 200, 100}, "tiles start at the top-left"},
        {ipStretchKx, 0, 0, {0, 0, 400, 400}, "stretched over the area"},
        {ipTopLeftKx, 7, 9, {7, 9, 207, 109}, "margins shift the area"},
        {ipFitKx, 10, 20, {10, 120, 410, 320}, "margins shift a fitted picture too"},
    };
    for (const PlaceCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        // The background keeps its settings from one case to the next, so all three are written
        // each time.
        Background->SetPlacement(Case.Placement);
        Background->SetHorzMargin(Case.HorzMargin);
        Background->SetVertMargin(Case.VertMargin);
        EXPECT_EQ(Background->CalcImageRect(), Case.Expected);
    }
}

TEST_F(GridBackgroundTest, EmptyPictureFillsAndFitsTheWholeArea) {
    // An empty picture has no width or height to work out a scale from, so the area itself is the
    // answer. The area starts away from 0 to show that the result is in client coordinates.
    SetCellArea({10, 20, 110, 70});
    Background->SetPlacement(ipFillKx);
    EXPECT_EQ(Background->CalcImageRect(), (TRect{10, 20, 110, 70}));
    Background->SetPlacement(ipFitKx);
    EXPECT_EQ(Background->CalcImageRect(), (TRect{10, 20, 110, 70}));
}

TEST_F(GridBackgroundTest, TilesRepeatOverTheClientFromTheMargins) {
    const TColor Green = static_cast<TColor>(0x00FF00);
    // Green is neither the red nor the white of the picture, so each pixel read below has one
    // possible source.
    Grid->SetColor(Green);
    SetCellArea({0, 0, 200, 100});
    SetPicture(30, 20);
    Background->SetPlacement(ipTileKx);
    Background->SetHorzMargin(5);
    Background->SetVertMargin(5);
    Grid->PaintedBackground = Background.get();

    TOwnedPtr<TForm> Form(New<TForm>(nullptr));
    // The grid has a parent just for the painting. It is taken out again before Form is released,
    // because TearDown still has to free the grid itself.
    Grid->SetParent(Form.get());
    TOwnedPtr<TBitmap> Image(New<TBitmap>());
    Image->SetSize(200, 100);
    Grid->PaintTo(Image->Canvas(), 0, 0);
    Grid->SetParent(nullptr);
    TCanvas& C = *Image->Canvas();
    // Tiles of 30 x 20 start at (5, 5), so red corners lie at x = 5, 35, 65 and so on, and at y =
    // 5, 25, 45 and so on. The margins leave a strip before the first tile uncovered; tiling does
    // not run backwards into it.
    EXPECT_EQ(C.Pixel(2, 2), Green) << "the grid's colour shows before the first tile";
    EXPECT_EQ(C.Pixel(5, 5), clRed);
    EXPECT_EQ(C.Pixel(6, 5), clWhite);
    EXPECT_EQ(C.Pixel(35, 25), clRed) << "next tile right and down";
    // 5 + 6 * 30 = 185 and 5 + 4 * 20 = 85. This tile would end at (215, 105), so the last column
    // and row are drawn although they don't fit whole.
    EXPECT_EQ(C.Pixel(185, 85), clRed) << "tiles reach the client's far corner";
}

TEST_F(GridBackgroundTest, EverySettingAndThePictureRepaint) {
    Grid->Invalidates = 0;
    Background->SetVisible(true);
    Background->SetVisible(true);
    Background->SetPlacement(ipTileKx);
    Background->SetHorzMargin(3);
    SetPicture(4, 4);
    // A lower bound, because setting a picture may signal more than once. The four expected
    // repaints come from visibility, placement, margin and picture; the repeated SetVisible adds
    // none.
    EXPECT_GE(Grid->Invalidates, 4);
    EXPECT_TRUE(Background->Showing());
    const int Before = Grid->Invalidates;
    // The vertical margin is 0 from the start, so this writes the value it already has.
    Background->SetVertMargin(0);
    EXPECT_EQ(Grid->Invalidates, Before) << "an unchanged value repaints nothing";
}

// ---- scroll-bar settings

TEST_F(GridAppearanceKxTest, AutoBarShowsWhenTheRangeReachesThePage) {
    TOwnedPtr<TGridScrollBarKx> Bar(New<TGridScrollBarKx>(Grid, sbVertical));
    EXPECT_EQ(Bar->VisibleMode(), sbAutoShowKx);
    EXPECT_TRUE(Bar->Tracking());
    struct BarCase {
        int Min, Max, Page;
        bool Shows;
    };
    // A range equal to the page already shows the bar (100 against 100), and one pixel more of
    // page hides it (101). The empty range is the exception: 0 also reaches a page of 0, yet no
    // bar shows.
    const BarCase Cases[] = {{0, 100, 100, true}, {0, 100, 101, false}, {0, 0, 0, false}, {5, 100, 10, true}};
    for (const BarCase& Case : Cases) {
        SCOPED_TRACE(std::to_string(Case.Page));
        Grid->BarMin = Case.Min;
        Grid->BarMax = Case.Max;
        Grid->BarPage = Case.Page;
        EXPECT_EQ(Bar->ScrollBarNeeded(), Case.Shows);
        EXPECT_EQ(Bar->IsScrollBarShowing(), Case.Shows);
    }
    Bar->SetVisibleMode(sbAlwaysShowKx);
    EXPECT_TRUE(Bar->ScrollBarNeeded());
    // Visible is a shorthand over the three modes. False stores "never"; true, coming from
    // "never", gives "auto" and not the "always" that was set earlier.
    Bar->SetVisible(false);
    EXPECT_EQ(Bar->VisibleMode(), sbNeverShowKx);
    EXPECT_FALSE(Bar->ScrollBarNeeded());
    Bar->SetVisible(true);
    EXPECT_EQ(Bar->VisibleMode(), sbAutoShowKx);
    // One relayout for each of the three mode changes: always, never, auto. Asking whether the bar
    // is needed, as the loop does, causes none.
    EXPECT_EQ(Grid->Relayouts, 3);
}

class TKeepMaxBar : public TGridScrollBarKx {
public:
    // Turns on the variant in which the scroll-bar box keeps the system's size whatever size the
    // bar was given.
    bool IsKeepMaxSizeInDefault() const override { return true; }
};

TEST_F(GridAppearanceKxTest, BarSizeFallsBackToTheGridsAndTellsItOfChanges) {
    TOwnedPtr<TGridScrollBarKx> Bar(New<TGridScrollBarKx>(Grid, sbHorizontal));
    // No size has been set, so both the bar and its box take the 21 the grid answers.
    EXPECT_EQ(Bar->ActualSize(), 21);
    EXPECT_EQ(Bar->ActualScrollBarBoxSize(), 21);
    Bar->SetSize(30);
    Bar->SetSize(30);
    EXPECT_EQ(Grid->SizeChanges, 1);
    EXPECT_EQ(Bar->ActualSize(), 30);

    TOwnedPtr<TGridScrollBarKx> Kept(New<TKeepMaxBar>(Grid, sbHorizontal));
    Kept->SetSize(30);
    // The bar was set to 30, but the box answers the system's height of a horizontal scroll bar.
    EXPECT_EQ(Kept->ActualScrollBarBoxSize(), GetSystemMetrics(SM_CYHSCROLL));
}

TEST_F(GridAppearanceKxTest, AssigningABarTakesTrackingOnly) {
    TOwnedPtr<TGridScrollBarKx> Bar(New<TGridScrollBarKx>(Grid, sbHorizontal));
    TOwnedPtr<TGridScrollBarKx> Source(New<TGridScrollBarKx>(Grid, sbVertical));
    // The source differs from the target in kind, tracking, size and mode, so anything copied
    // besides tracking would show up below.
    Source->SetTracking(false);
    Source->SetSize(40);
    Source->SetVisibleMode(sbNeverShowKx);
    Bar->Assign(Source.get());
    EXPECT_FALSE(Bar->Tracking());
    EXPECT_EQ(Bar->Size(), 0);
    EXPECT_EQ(Bar->VisibleMode(), sbAutoShowKx);
    EXPECT_EQ(Bar->Kind(), sbHorizontal);
}

// ---- draw style

TEST_F(GridAppearanceKxTest, DrawStyleListsAGridOnceAndTellsEachChange) {
    TGridDrawStyleKx* Style = New<TGridDrawStyleKx>(nullptr);
    TStandInGrid* Other = New<TStandInGrid>(nullptr);
    Style->AddChangeNotification(Grid);
    // Added twice but listed once: the next change reaches the grid one time, and a single removal
    // is enough to take it off the list.
    Style->AddChangeNotification(Grid);
    Style->AddChangeNotification(Other);
    Style->SetSelectionStyle(gsdsGridThemedKx);
    EXPECT_EQ(Grid->StyleChanges, 1);
    EXPECT_EQ(Other->StyleChanges, 1);

    Style->RemoveChangeNotification(Grid);
    EXPECT_FALSE(Style->GridInChangeNotification(Grid));
    Style->Changed();
    EXPECT_EQ(Grid->StyleChanges, 1);
    EXPECT_EQ(Other->StyleChanges, 2);
    // The style goes before Other. The grids were listed directly and their own Style is still
    // null, so Other's Destroy would not take it off the list, and a style that lived longer would
    // keep a pointer to a freed grid.
    Style->Free();
    Other->Free();
}

TEST_F(GridAppearanceKxTest, DestroyingADrawStyleDetachesEveryGrid) {
    TGridDrawStyleKx* Style = New<TGridDrawStyleKx>(nullptr);
    TStandInGrid* Other = New<TStandInGrid>(nullptr);
    Grid->SetDrawStyle(Style);
    Other->SetDrawStyle(Style);
    // Joining went through the same setter, so the counters start again here. The single call
    // expected afterwards is the one the dying style makes on each grid.
    Grid->DrawStyleSets = 0;
    Other->DrawStyleSets = 0;
    Style->Free();
    EXPECT_EQ(Grid->Style, nullptr);
    EXPECT_EQ(Other->Style, nullptr);
    EXPECT_EQ(Grid->DrawStyleSets, 1);
    EXPECT_EQ(Other->DrawStyleSets, 1);
    Other->Free();
}

TEST_F(GridAppearanceKxTest, DrawStyleSelectionAndFocusFrame) {
    TOwnedPtr<TGridDrawStyleKx> Style(New<TGridDrawStyleKx>(nullptr));
    // Listed directly, not through SetDrawStyle, so the grid counts changes while its own Style
    // stays null. It must then be taken off by hand, as the last line of the test does.
    Style->AddChangeNotification(Grid);
    {
        // The scopes fix whether themed drawing is available for the length of a block, so the
        // results don't depend on the machine's settings.
        TStyleServicesScope Classic(false);
        EXPECT_EQ(Style->GetActualSelectionStyle(), gsdsClassicKx);
        EXPECT_TRUE(Style->DrawFocusFrame());
        Style->SetSelectionStyle(gsdsListViewThemedKx);
        EXPECT_EQ(Style->GetActualSelectionStyle(), gsdsClassicKx) << "no list-view look without styles";
    }
    {
        TStyleServicesScope Themed(true);
        // The list-view style set in the block above was kept; it just could not be used without
        // styles. The default style resolves the same way, classic without styles and list-view
        // with them.
        EXPECT_EQ(Style->GetActualSelectionStyle(), gsdsListViewThemedKx);
        EXPECT_FALSE(Style->DrawFocusFrame());
        Style->SetSelectionStyle(gsdsDefaultKx);
        EXPECT_EQ(Style->GetActualSelectionStyle(), gsdsListViewThemedKx);
    }
    Grid->StyleChanges = 0;
    // Outside both scopes the computed value may be either one, so the test writes back what it
    // reads. The first write changes the property from computed to stored and counts as a change;
    // the second finds the same value already stored and does not.
    Style->SetDrawFocusFrame(Style->DrawFocusFrame());
    EXPECT_TRUE(Style->DrawFocusFrameStored()) << "writing the default value still stores it";
    EXPECT_EQ(Grid->StyleChanges, 1);
    Style->SetDrawFocusFrame(Style->DrawFocusFrame());
    EXPECT_EQ(Grid->StyleChanges, 1);
    Style->RemoveChangeNotification(Grid);
}

TEST_F(GridAppearanceKxTest, DrawStyleStreamsItsSettings) {
    TOwnedPtr<TGridDrawStyleKx> Style(New<TGridDrawStyleKx>(nullptr));
    Style->SetSelectionStyle(gsdsGridThemedKx);
    Style->SetDrawFocusFrame(true);
    TOwnedPtr<TMemoryStream> Stream(New<TMemoryStream>());
    WriteComponentToStream(*Stream, Style.get());

    // Writing leaves the position at the end of the data, so it has to go back to the start before
    // reading.
    Stream->SetPosition(0);
    TOwnedPtr<TGridDrawStyleKx> Copy(New<TGridDrawStyleKx>(nullptr));
    ReadComponentFromStream(*Stream, Copy.get());
    EXPECT_EQ(Copy->SelectionStyle(), gsdsGridThemedKx);
    // Checked apart from the value, because a computed focus frame could also answer true without
    // anything having been read.
    EXPECT_TRUE(Copy->DrawFocusFrameStored());
    EXPECT_TRUE(Copy->DrawFocusFrame());
}

TEST_F(GridAppearanceKxTest, DefaultDrawStyleLivesFromStartUpToShutdown) {
    InitGridsKxUnit();
    TGridDrawStyleKx* Style = GlobalGridDrawStyle();
    ASSERT_NE(Style, nullptr);
    Grid->SetDrawStyle(Style);
    // Shutting the unit down destroys the default style, which lets go of the grids that use it,
    // so the grid is not left with a dead pointer.
    DoneGridsKxUnit();
    EXPECT_EQ(GlobalGridDrawStyle(), nullptr);
    EXPECT_EQ(Grid->Style, nullptr);

    // The unit can be started again after a shutdown. Here the style is freed by hand first, and
    // the closing DoneGridsKxUnit then has to cope with a default that is already gone.
    InitGridsKxUnit();
    GlobalGridDrawStyle()->Free();
    EXPECT_EQ(GlobalGridDrawStyle(), nullptr) << "destroying the default clears it";
    DoneGridsKxUnit();
}

// ---- selection parameters

TEST_F(GridAppearanceKxTest, SelectionParamsFallBackToTheGrid) {
    TOwnedPtr<TGridSelectionDrawParamsKx> Params(New<TGridSelectionDrawParamsKx>(Grid));
    TStyleServicesScope Classic(false);
    // Both defaults are the opposite of what classic drawing without styles would give, so the
    // answers below can only come from the grid.
    Grid->DefaultStyle = gsdsGridThemedKx;
    Grid->DefaultFocusFrame = false;
    EXPECT_EQ(Params->GetActualSelectionStyle(), gsdsGridThemedKx);
    EXPECT_FALSE(Params->DrawFocusFrame());

    Grid->Invalidates = 0;
    Params->SetSelectionStyle(gsdsListViewThemedKx);
    // Without styles the list-view look falls back to the grid's default. The draw style differs
    // here: in the same situation it answers classic.
    EXPECT_EQ(Params->GetActualSelectionStyle(), gsdsGridThemedKx) << "the list-view look needs styles";
    Params->SetSelectionStyle(gsdsClassicKx);
    EXPECT_EQ(Params->GetActualSelectionStyle(), gsdsClassicKx);
    EXPECT_TRUE(Params->DrawFocusFrame()) << "a classic selection draws the focus frame";
    Params->SetDrawFocusFrame(false);
    EXPECT_FALSE(Params->DrawFocusFrame());
    // Dropping the stored flag discards the false written before, and the frame follows the
    // selection style again: classic, so true.
    Params->SetDrawFocusFrameStored(false);
    EXPECT_TRUE(Params->DrawFocusFrame());
    // Four settings changed, four repaints: two selection styles, the frame value and the dropped
    // flag. The list-view style counts although it had no visible effect.
    EXPECT_EQ(Grid->Invalidates, 4);
}

} // namespace
