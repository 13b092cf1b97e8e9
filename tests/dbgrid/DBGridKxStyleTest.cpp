// Tests of the shared grid style: its clDefault resolutions, the fixed-cell highlight by focus and
// colour depth, sort-marker sizes and shapes, the focus-rectangle setting and the grid list.
#include "dbgrid/DBGridKxStyle.h"
#include "dbgrid/DBGridKxParams.h"

#include "axisgrid/AxisGridRoutinesKx.h"
#include "dbgrid/DBGridColumnsKx.h"
#include "gridbase/GridAppearanceKx.h"
#include "gridbase/ToolCtrlsKx.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/ui/Themes.h"
#include "tests/dbgrid/DBGridKxTestSupport.h"

#include <vector>

namespace kx::test {
namespace {

// Each test gets a style of its own next to the fixture's Grid. The two are not connected until a
// test calls Grid->SetStyle(Style); the drawing and colour tests leave them apart and pass Grid to
// the style's methods as an argument.
class DBGridKxStyleTest : public DBGridFixture {
protected:
    void SetUp() override {
        DBGridFixture::SetUp();
        Style = New<TDBGridKxStyle>(nullptr);
    }
    void TearDown() override {
        // The style goes before the grids, which the base fixture frees last. A grid still using
        // it falls back to the process-wide style. A test that frees Style itself must set it to
        // nullptr, or it would be freed twice here.
        if (Style != nullptr) {
            Style->Free();
        }
        // The colour depth is a process-wide override, and its flag is reread in SysColorsChanged.
        // Both steps are needed, in this order, so that a test that set 8 or 4 bits does not leave
        // its depth to the next one.
        SetDisplayColorDepthKx(TDisplayColorDepthKx{});
        GlobalDBGridStyle()->SysColorsChanged();
        DBGridFixture::TearDown();
    }
    TDBGridKxStyle* Style = nullptr;
};

TEST_F(DBGridKxStyleTest, DefaultColoursResolveWhenRead) {
    EXPECT_EQ(Style->GetSelectionColor(), clHighlight);
    EXPECT_EQ(Style->GetSelectionFontColor(), clHighlightText);
    // The inactive selection is the grey of the selection's luminance.
    EXPECT_EQ(Style->GetSelectionInactiveColor(), GrayOfColor(clHighlight));
    // The inactive colour has not been written yet, so it is derived afresh from the new selection
    // colour. Once it is written, on the line for clLime, the derivation stops.
    Style->SetSelectionColor(clRed);
    EXPECT_EQ(Style->GetSelectionColor(), clRed);
    EXPECT_EQ(Style->GetSelectionInactiveColor(), GrayOfColor(clRed));
    Style->SetSelectionInactiveColor(clLime);
    EXPECT_EQ(Style->GetSelectionInactiveColor(), clLime);
    Style->SetSelectionFontColor(clYellow);
    EXPECT_EQ(Style->GetSelectionFontColor(), clYellow);
    // A text margin below 0 is 3.
    EXPECT_EQ(Style->DataCellHorzOffset(), -1);
    // The stored value stays -1 and is turned into 3 by the getter that takes a grid. A value from
    // 0 up, such as 5 below, comes back as it is.
    EXPECT_EQ(Style->GetDataCellHorzOffset(Grid, nullptr), 3);
    Style->SetDataCellHorzOffset(5);
    EXPECT_EQ(Style->GetDataCellHorzOffset(Grid, nullptr), 5);
}

TEST_F(DBGridKxStyleTest, FocusRectangleFollowsTheDrawStyleUntilWritten) {
    InitGridsKxUnit();
    TGridDrawStyleKx* Draw = GlobalGridDrawStyle();
    const bool Was = Draw->DrawFocusFrame();
    // The draw style is shared by the whole process. The scope exit restores its focus frame even
    // when an assertion leaves the test early.
    const TScopeExit Back([&] { Draw->SetDrawFocusFrame(Was); });
    Draw->SetDrawFocusFrame(false);
    EXPECT_FALSE(Style->IsDrawFocusRect());
    Draw->SetDrawFocusFrame(true);
    EXPECT_TRUE(Style->IsDrawFocusRect());
    // Reading the setting through the draw style does not store it; the write below does, and from
    // then on the draw style's true no longer shows through.
    EXPECT_FALSE(Style->IsDrawFocusRectStored());
    Style->SetIsDrawFocusRect(false);
    Draw->SetDrawFocusFrame(true);
    EXPECT_FALSE(Style->IsDrawFocusRect());
    EXPECT_TRUE(Style->IsDrawFocusRectStored());
}

// One row of the fixed-cell table. It holds no expected colours: the loop works them out from
// Vert, Focused and DeepColors, so a new row needs no colours unless it brings in a new rule.
struct FixedHighlightCase {
    THorzCellAreaTypeKx Horz;
    TVertCellAreaTypeKx Vert;
    bool Focused;
    bool DeepColors;
    const char* What;
};

TEST_F(DBGridKxStyleTest, FixedCellHighlightByAreaFocusAndColourDepth) {
    // Expected background of the title, filter and indicator cells. It is computed with the mixing
    // helper rather than written as a number, so it follows whatever highlight colour the system
    // has.
    const TColor DarkSelection = MixColors(static_cast<TColor>(RGB(64, 64, 64)), clHighlight, 63);
    // The first three rows differ in focus and depth yet share one dark result, which shows that
    // neither counts outside the footer. The four footer rows go through every combination of the
    // two.
    const FixedHighlightCase Cases[] = {
        {hctIndicatorKx, vctDataKx, true, true, "indicator: dark"},
        {hctDataKx, vctTitleKx, false, true, "title: dark"},
        {hctDataKx, vctSubTitleKx, true, false, "filter row: dark"},
        {hctDataKx, vctFooterKx, true, true, "footer in the window colour, focused, deep"},
        {hctDataKx, vctFooterKx, true, false, "footer, focused, 8 bits"},
        {hctDataKx, vctFooterKx, false, true, "footer, unfocused, deep"},
        {hctDataKx, vctFooterKx, false, false, "footer, unfocused, 8 bits"},
    };
    Grid->SetFixedColor(clBtnFace);
    // A second grid on the same form gives the focus somewhere to go, so that Grid can be tested
    // without it.
    TTestDBGridKx* Other = NewGrid();
    for (const FixedHighlightCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        SetDisplayColorDepthKx(Case.DeepColors ? TDisplayColorDepthKx{} : TDisplayColorDepthKx{256, 8});
        // The new depth takes effect when the style rereads it here. The flag is then 256 for the
        // 8-bit case and -1 for the default depth.
        Style->SysColorsChanged();
        EXPECT_EQ(DisplayColorDepthFlag(), Case.DeepColors ? -1 : 256);
        if (Case.Focused) {
            Grid->SetFocus();
        } else {
            Other->SetFocus();
        }
        ASSERT_EQ(Grid->FocusInsideGrid(), Case.Focused);
        // The highlight writes to both the font and Color, so each case starts with a new black
        // font and clWindow; otherwise a case would see the result of the one before.
        TOwnedPtr<TFont> Font(New<TFont>());
        Font->SetColor(clBlack);
        TColor Color = clWindow;
        const TCellAreaTypeKx Area{Case.Horz, Case.Vert};
        // With the highlight argument false the method returns false and must leave Color alone.
        // This runs first, while Color still holds clWindow for the real call after it.
        EXPECT_FALSE(Style->HighlightFixedCellColor(Grid, 1, Font.get(), Color, false, {}, Area, 0, 0, 0));
        EXPECT_EQ(Color, clWindow);
        ASSERT_TRUE(Style->HighlightFixedCellColor(Grid, 1, Font.get(), Color, true, {}, Area, 0, 0, 0));
        const bool Dark = Case.Vert != vctFooterKx;
        TColor Want = clBtnFace;
        TColor WantFont = clBlack;
        // The area is tested before focus and depth because it overrides them. A footer that is
        // neither focused nor deep matches no branch and keeps the starting values: clBtnFace, set
        // above as the fixed colour, with a black font.
        if (Dark) {
            Want = DarkSelection;
            WantFont = clWhite;
        } else if (Case.Focused && Case.DeepColors) {
            // The blend keeps the font black. On 8 bits the focused footer takes the plain
            // highlight instead, and the font changes with it to stay readable.
            Want = BlendHighlightColor(clWindow, clHighlight, true);
        } else if (Case.Focused) {
            Want = clHighlight;
            WantFont = clHighlightText;
        } else if (Case.DeepColors) {
            Want = BlendHighlightColor(clWindow, clBtnShadow, false);
        }
        EXPECT_EQ(Color, Want);
        EXPECT_EQ(Font->Color(), WantFont);
    }
}

TEST_F(DBGridKxStyleTest, SortMarkerSizesPerStyle) {
    const struct {
        TSortMarkerStyleKx Style;
        TSize Size;
    } Cases[] = {
        {smstClassicKx, {8, 7}}, {smst3DFrameKx, {8, 7}}, {smstFrameKx, {7, 8}},
        {smstSolidKx, {9, 5}},   {smstDefaultKx, {7, 8}}, // the default style is the frame
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(static_cast<int>(Case.Style));
        EXPECT_EQ(Style->GetSortMarkerSize(nullptr, Case.Style), Case.Size);
    }
    // The theme-defined marker is the header arrow element, 2 narrower and 1 taller; without visual
    // styles it is the frame marker.
    TStyleServicesScope Themed(true);
    TSize Arrow;
    ASSERT_TRUE(StyleServices()->GetElementSize(nullptr, StyleServices()->GetElementDetails(thHeaderSortArrowSortedUp),
                                                esActual, Arrow));
    // The element's own size is asked for, so the check holds for any theme: an arrow of 10 by 6
    // would give a marker of 8 by 7.
    EXPECT_EQ(Style->GetSortMarkerSize(nullptr, smstThemeDefinedKx), (TSize{Arrow.cx - 2, Arrow.cy + 1}));
    // This scope is nested in the themed one and ends first, so the two looks are undone in
    // reverse order.
    TStyleServicesScope Classic(false);
    EXPECT_EQ(Style->GetSortMarkerSize(nullptr, smstThemeDefinedKx), (TSize{7, 8}));
}

// Each marker shows on its title in either look. Without visual styles the theme's arrow was a
// speck of six pixels; on the white themed title the 3-D marker's white light edges vanished and
// the frame marker, drawn from the header's pale border colour, was a faint grey.
TEST_F(DBGridKxStyleTest, SortMarkersStayVisibleOnTheirTitleInEitherLook) {
    Grid->SetOptionsKx(Grid->OptionsKx() | TDBGridKxOptions{dghFixed3D});
    TOwnedPtr<TBitmap> Bmp(New<TBitmap>());
    Bmp->SetSize(20, 14);
    TCanvas& C = *Bmp->Canvas();
    const struct {
        bool Themed;
        TSortMarkerStyleKx Style;
        const char* What;
    } Cases[] = {
        {false, smstThemeDefinedKx, "the theme's marker without visual styles"},
        {true, smst3DFrameKx, "the 3-D frame on a themed title"},
        {true, smstFrameKx, "the frame on a themed title"},
        {false, smst3DFrameKx, "the 3-D frame on a classic title"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        TStyleServicesScope Look(Case.Themed);
        // Pixels are compared with this value, so the system colour clBtnFace is first turned into
        // the actual RGB colour that the bitmap holds.
        const TColor Title = Case.Themed ? clWhite : static_cast<TColor>(ColorToRGB(clBtnFace));
        C.Brush()->SetColor(Title);
        C.FillRect(Rect(0, 0, 20, 14));
        const TSize Size = Style->GetSortMarkerSize(&C, Case.Style);
        // Right and bottom are the marker's last column and row here, not one past them. The 3-D
        // frame of 8 by 7 gives Rect(4, 3, 11, 9), so the row at R.Bottom is the marker's base.
        // The bitmap leaves title colour around it.
        const TRect R = Rect(4, 3, 4 + Size.cx - 1, 3 + Size.cy - 1);
        Style->DrawSortMarker(Grid, C, Case.Style, nullptr, smUpKx, false, R);
        int Ink = 0;
        int Dark = 0;
        for (int Y = 0; Y < 14; ++Y) {
            for (int X = 0; X < 20; ++X) {
                // Ink counts each pixel that differs from the title, light edges included; Dark
                // counts those in the lower half of the luminance range. For the 8 by 7 marker the
                // limits below are 15 and 7.
                Ink += C.Pixel(X, Y) != Title ? 1 : 0;
                Dark += ColorLuminance(C.Pixel(X, Y)) < 128 ? 1 : 0;
            }
        }
        EXPECT_GE(Ink, Size.cx + Size.cy) << "a whole outline";
        EXPECT_GE(Dark, Size.cy) << "a dark side";
        // The up marker's base is a light edge (3-D) or the outline's base (frame): both show.
        EXPECT_NE(C.Pixel((R.Left + R.Right) / 2 + 1, R.Bottom), Title);
    }
}

TEST_F(DBGridKxStyleTest, SolidSortMarkerHasRowsOfNineToOnePixels) {
    TOwnedPtr<TBitmap> Bmp(New<TBitmap>());
    Bmp->SetSize(20, 12);
    TCanvas& C = *Bmp->Canvas();
    for (TSortMarkerKx Direction : {smUpKx, smDownKx}) {
        SCOPED_TRACE(Direction == smUpKx ? "up" : "down");
        C.Brush()->SetColor(clYellow);
        C.FillRect(Rect(0, 0, 20, 12));
        C.Pen()->SetColor(clLime);
        // This rectangle is the full 9 by 5 of the solid marker, with right and bottom one past
        // the end: columns 2 to 10, rows 3 to 7. The lime pen set above is there to show that
        // drawing puts the caller's pen colour back.
        Style->DrawSortMarker(Grid, C, smstSolidKx, nullptr, Direction, true, Rect(2, 3, 11, 8));
        EXPECT_EQ(C.Pen()->Color(), clLime) << "the pen colour is kept";
        for (int Row = 0; Row < 5; ++Row) {
            int Count = 0;
            for (int X = 0; X < 20; ++X) {
                Count += C.Pixel(X, 3 + Row) == static_cast<TColor>(ColorToRGB(clHighlightText)) ? 1 : 0;
            }
            // Up gives rows of 1, 3, 5, 7 and 9 pixels, down gives 9, 7, 5, 3 and 1.
            EXPECT_EQ(Count, Direction == smUpKx ? 1 + 2 * Row : 9 - 2 * Row) << "row " << Row;
        }
        // Column 6 is the middle of the marker; the rows just above and just below it must keep
        // the background.
        EXPECT_EQ(C.Pixel(6, 2), clYellow);
        EXPECT_EQ(C.Pixel(6, 8), clYellow);
    }
    // smNoneKx draws nothing.
    C.FillRect(Rect(0, 0, 20, 12));
    Style->DrawSortMarker(Grid, C, smstSolidKx, nullptr, smNoneKx, true, Rect(2, 3, 11, 8));
    // A marker in either direction would cover this pixel, the middle of its last row.
    EXPECT_EQ(C.Pixel(6, 7), clYellow);
}

// Under a themed title fill the dark line colour is the header's pale border, so the solid marker
// drawn in it could hardly be seen; it takes the look's sort-arrow colour instead.
TEST_F(DBGridKxStyleTest, SolidMarkerOnAThemedTitleIsDrawnInTheArrowColour) {
    TStyleServicesScope Look(true);
    Grid->SetOptionsKx(Grid->OptionsKx() | TDBGridKxOptions{dghFixed3D});
    // The arrow colour applies under a themed fill, so the rest of the test would prove nothing
    // with another fill style.
    ASSERT_EQ(Grid->TitleParams()->GetActualFillStyle(), cfstThemedKx);
    TColor Bright = clNone, Dark = clNone, Fill = clNone;
    Style->GetSortMarkerColors(Grid, smstSolidKx, nullptr, smUpKx, false, Bright, Dark, Fill);
    TColor Arrow = clNone;
    ASSERT_TRUE(StyleServices()->GetElementColor(StyleServices()->GetElementDetails(thHeaderSortArrowSortedUp),
                                                 ecFillColor, Arrow));
    EXPECT_EQ(Fill, Arrow);
    EXPECT_LT(ColorLuminance(Fill), ColorLuminance(Grid->GridLineParams()->GetDarkColor()));
    // A dark colour set by hand is kept.
    Grid->GridLineParams()->SetDarkColor(clMaroon);
    Style->GetSortMarkerColors(Grid, smstSolidKx, nullptr, smUpKx, false, Bright, Dark, Fill);
    EXPECT_EQ(Fill, MixColors(clMaroon, Grid->GridLineParams()->GetBrightColor(), 128));
}

TEST_F(DBGridKxStyleTest, ThemeTitleFillRectGrowsByElement) {
    TRect R = Rect(10, 10, 50, 30);
    // The first flag moves the right edge by 2, the second one the bottom edge by 2; left and top
    // stay.
    Style->GetThemeTitleFillRect(R, true, false);
    EXPECT_EQ(R, Rect(10, 10, 52, 30));
    R = Rect(10, 10, 50, 30);
    Style->GetThemeTitleFillRect(R, false, true);
    EXPECT_EQ(R, Rect(10, 10, 50, 32));
    // For the split-button element the rectangle grows by 1 on each side even with both flags
    // false.
    Style->SetThemeTitleFillElement(gtfeSplitButtonKx);
    R = Rect(10, 10, 50, 30);
    Style->GetThemeTitleFillRect(R, false, false);
    EXPECT_EQ(R, Rect(9, 9, 51, 31));
}

TEST_F(DBGridKxStyleTest, ChangedReachesEveryGridOnceAndDestroyingFallsBack) {
    TTestDBGridKx* Other = NewGrid();
    Grid->SetStyle(Style);
    Other->SetStyle(Style);
    // SetStyle has already listed the grid. A second entry would make the count after the next
    // change 2 instead of 1.
    Style->AddChangeNotification(Grid); // listed once only
    // Attaching the style may have counted changes of its own, so both counters start again from
    // 0.
    Grid->StyleChanges = 0;
    Other->StyleChanges = 0;
    Style->SetLuminateSelection(false);
    EXPECT_EQ(Grid->StyleChanges, 1);
    EXPECT_EQ(Other->StyleChanges, 1);
    // Same value: nothing; an unannounced setting: nothing.
    Style->SetLuminateSelection(false);
    Style->SetSelectionInactiveColor(clRed);
    Style->SetDefaultSortMarkerStyle(smstSolidKx);
    EXPECT_EQ(Grid->StyleChanges, 1);
    Style->SetSortMarkerStyle(smstSolidKx);
    Style->SetSelectionColor(clRed);
    Style->SetSelectionFontColor(clRed);
    Style->SetGradientEnabledInClassicTheme(true);
    // One change from before plus one for each of the four setters above.
    EXPECT_EQ(Grid->StyleChanges, 5);
    Style->Free();
    // TearDown would otherwise free the style again.
    Style = nullptr;
    EXPECT_EQ(Grid->Style(), GlobalDBGridStyle());
    EXPECT_EQ(Other->Style(), GlobalDBGridStyle());
    EXPECT_TRUE(GlobalDBGridStyle()->GridInChangeNotification(Grid));
}

// The titles' sort-marker style follows the grid style's SortMarkerStyle until the title parameters
// set their own: a title paints its marker from the style as it does from a value of its own.
TEST_F(DBGridKxStyleTest, TheStylesSortMarkerStyleReachesTheTitles) {
    OpenWithRows();
    Bind();
    Grid->SetStyle(Style);
    Grid->Columns()->GetColumn(1)->Title()->SetSortMarker(smUpKx);
    // The indicator column comes before the data columns, so the column's index is shifted by the
    // indicator offset; row 0 holds the titles.
    const TRect Title = Grid->CellRect(1 + Grid->IndicatorOffset(), 0);
    auto TitlePixels = [&] {
        // Invalidate just marks the window for painting. The messages must be processed before the
        // image is taken, or it would show the previous marker.
        Grid->Invalidate();
        Application()->ProcessMessages();
        const TWindowImage Image = GetWindowImage(Grid->Handle());
        std::vector<Integer> Pixels;
        for (int Y = Title.Top; Y < Title.Bottom; ++Y) {
            for (int X = Title.Left; X < Title.Right; ++X) {
                Pixels.push_back(Image.PixelColor(X, Y));
            }
        }
        return Pixels;
    };
    TDBGridTitleParamsKx* Params = Grid->TitleParams();
    EXPECT_EQ(Params->SortMarkerStyle(), smstDefaultKx);
    const std::vector<Integer> ByDefault = TitlePixels();
    Style->SetSortMarkerStyle(smstSolidKx);
    EXPECT_EQ(Params->SortMarkerStyle(), smstSolidKx);
    EXPECT_EQ(Grid->DefaultSortMarkerStyle(), smstSolidKx);
    EXPECT_FALSE(Params->SortMarkerStyleStored()) << "still the style's";
    const std::vector<Integer> FromStyle = TitlePixels();
    // The two styles must look different, or the equal pixels found below would say nothing about
    // where the style came from.
    EXPECT_NE(FromStyle, ByDefault);
    Params->SetSortMarkerStyle(smstSolidKx);
    EXPECT_EQ(TitlePixels(), FromStyle);
    Style->SetSortMarkerStyle(smst3DFrameKx);
    EXPECT_EQ(Params->SortMarkerStyle(), smstSolidKx) << "the title's own value wins";
    // Clearing the stored flag drops the title's own value, so the grid style's 3-D frame shows
    // again.
    Params->SetSortMarkerStyleStored(false);
    EXPECT_EQ(Params->SortMarkerStyle(), smst3DFrameKx);
    Grid->SetStyle(nullptr);
    EXPECT_EQ(Params->SortMarkerStyle(), GlobalDBGridStyle()->SortMarkerStyle()) << "the process-wide style's";
}

TEST_F(DBGridKxStyleTest, StyleSwitchReachesSysColorsChanged) {
    // The platform's only colour-change message is the look switch; the grid's style rereads the
    // colour depth then.
    Grid->SetStyle(Style);
    SetDisplayColorDepthKx(TDisplayColorDepthKx{16, 4});
    {
        // Setting the depth above told no one. Entering this scope switches the look, which makes
        // the grid's style reread the depth and find 16.
        TStyleServicesScope Look(true);
        EXPECT_EQ(DisplayColorDepthFlag(), 16);
    }
    SetDisplayColorDepthKx(TDisplayColorDepthKx{});
    // The message is sent by hand this time, which shows that the grid's handler for it is enough
    // without a real switch of the look.
    Grid->Perform(CM_STYLECHANGED, 0, 0);
    EXPECT_EQ(DisplayColorDepthFlag(), -1);
}

} // namespace
} // namespace kx::test
