// Tests of the grid's layout and scrolling: cell rectangles, hit tests, bringing cells into view,
// scroll commands in pixel and cell mode, the pull-back after a resize and the panel layout.
#include "gridbase/CustomGridKx.h"

#include "gridbase/GridAppearanceKx.h"
#include "gridbase/GridToolWindowsKx.h"
#include "platform/ui/Forms.h"
#include "platform/ui/PlatformInit.h"
#include "platform/ui/Timer.h"
#include "platform/ui/WinApi.h"

#include <gtest/gtest.h>

namespace kx::test {
namespace {

class GridLayoutTest : public ::testing::Test {
protected:
    // The form has no owner, so TearDown has to free it. The messages are pumped once at the end
    // so that what showing the form has queued is handled before a test starts measuring.
    void SetUp() override {
        InitPlatform();
        Form = New<TForm>(nullptr);
        Form->SetBounds(50, 50, 500, 400);
        Grid = New<TCustomGridKx>(Form);
        Grid->SetBorderStyle(bsNone);
        Grid->SetParent(Form);
        Form->Show();
        Application()->ProcessMessages();
    }
    void TearDown() override { Form->Free(); }

    // Without bars the client area is as large as the bounds, so the pixel numbers in the tests do
    // not depend on the width of a bar.
    void NoBars() {
        Grid->HorzScrollBar()->SetVisibleMode(sbNeverShowKx);
        Grid->VertScrollBar()->SetVisibleMode(sbNeverShowKx);
    }
    // Client 200 x 150: a fixed column of 30, five rolling columns of 50, a contra column of 40
    // (ContraStart 159 with the boundary line); a fixed row of 20, ten rolling rows of 20 and a
    // contra row of 25 (ContraStart 124).
    void ThreeAreas() {
        // The counts come before the sizes, because the last indexes exist only once the contra
        // parts are there: column 1 + 5 = 6 and row 1 + 10 = 11. The scroll position comes last,
        // when the final size is known. Smooth step goes with the position 20, which is not the
        // start of a column.
        NoBars();
        Grid->SetRolRowCount(10);
        Grid->SetContraColCount(1);
        Grid->SetContraRowCount(1);
        Grid->SetColWidthAt(0, 30);
        Grid->SetColWidthAt(6, 40);
        Grid->SetRowHeightAt(11, 25);
        Grid->HorzScrollBar()->SetSmoothStep(true);
        Grid->SetBounds(0, 0, 200, 150);
        Grid->SetHorzScrollPos(20);
    }

    TForm* Form = nullptr;
    TCustomGridKx* Grid = nullptr;
};

TEST_F(GridLayoutTest, TheLayoutSplitsEachAxisIntoItsThreeAreas) {
    ThreeAreas();
    // These are references to the grid's own axis data, so the checks further down see the later
    // changes without fetching them again.
    const TGridAxisDataKx& H = *Grid->HorzAxis();
    const TGridAxisDataKx& V = *Grid->VertAxis();
    EXPECT_EQ(H.GridClientStart(), 0);
    EXPECT_EQ(H.GridClientStop(), 200);
    EXPECT_EQ(H.FixedBoundary(), 30);
    // The contra start is counted from the far end: 200 - 41 = 159 for the columns and 150 - 26 =
    // 124 for the rows, each with one pixel for the boundary line.
    EXPECT_EQ(H.ContraLen(), 41) << "the contra width plus the boundary line";
    EXPECT_EQ(H.ContraStart(), 159);
    EXPECT_EQ(V.FixedBoundary(), 20);
    EXPECT_EQ(V.ContraStart(), 124);
    EXPECT_EQ(Grid->GridClientWidth(), 200);

    // An indent at the start pushes the fixed boundary along, 30 + 5 = 35. One at the end pulls
    // the contra start back, 150 - 6 - 26 = 118.
    Grid->OutBoundaryData()->SetLeftIndent(5);
    Grid->OutBoundaryData()->SetBottomIndent(6);
    EXPECT_EQ(H.GridClientStart(), 5);
    EXPECT_EQ(H.FixedBoundary(), 35);
    EXPECT_EQ(V.GridClientStop(), 144);
    EXPECT_EQ(V.ContraStart(), 118);

    // Without its boundary line the contra area is just as wide as its column.
    Grid->ApplyGridOptions(Grid->Options() - TGridOptionsKx{goContraVertBoundaryLineKx});
    EXPECT_EQ(H.ContraLen(), 40);
}

// Abs is the cell's full place after scrolling, and Clipped is the part that shows. An empty
// Clipped marks a cell that is wholly hidden, which the right-to-left test relies on to skip the
// mirroring.
struct TRectCase {
    int Col, Row;
    TRect Clipped, Abs;
    const char* What;
};

// Columns: 0 fixed [0, 30); rolling starts 0, 50, 100, 150, 200 shown from position 20 at x 30;
// contra [159, 199). Rows: 0 fixed [0, 20); rolling rows of 20 from y 20; contra [124, 149).
constexpr TRectCase RectCases[] = {
    {0, 0, {0, 0, 30, 20}, {0, 0, 30, 20}, "the fixed corner"},
    {1, 0, {30, 0, 60, 20}, {10, 0, 60, 20}, "partly scrolled under the fixed column"},
    {2, 1, {60, 20, 110, 40}, {60, 20, 110, 40}, "inside"},
    {3, 0, {110, 0, 159, 20}, {110, 0, 160, 20}, "cut at the contra start"},
    {4, 0, {}, {160, 0, 210, 20}, "hidden behind the contra area"},
    {6, 0, {159, 0, 199, 20}, {159, 0, 199, 20}, "the contra column"},
    {2, 11, {60, 124, 110, 149}, {60, 124, 110, 149}, "the contra row"},
    {1, 6, {30, 120, 60, 124}, {10, 120, 60, 140}, "a row cut at the contra row"},
};

// Column 1 shows both steps: its absolute left edge is 30 + 0 - 20 = 10, and clipping at the fixed
// boundary moves it to 30. Column 3 would end at 160 and is cut to 159, where the contra area
// starts.
TEST_F(GridLayoutTest, CellRectanglesClipAtTheFixedAndContraBoundaries) {
    ThreeAreas();
    for (const TRectCase& Case : RectCases) {
        SCOPED_TRACE(Case.What);
        EXPECT_EQ(Grid->CalcCellRect(Case.Col, Case.Row), Case.Clipped);
        EXPECT_EQ(Grid->CalcCellRectAbs(Case.Col, Case.Row), Case.Abs);
    }
    // A range gives the rectangle around its visible cells: from the clipped left edge of column 1
    // to the end of column 2 at 110, and from row 1 to the end of row 2 at 60. If the first column
    // is greater than the last, the result is empty.
    EXPECT_EQ(Grid->CalcCellRangeRect(TGridRect{1, 1, 2, 2}, true), (TRect{30, 20, 110, 60}));
    EXPECT_EQ(Grid->CalcCellRangeRect(TGridRect{2, 1, 1, 2}, true), TRect{}) << "an inverted range";
}

// Mirroring swaps the edges: the new left is 200 minus the old right. The title of column 1, from
// 30 to 60, is then found from 140 to 170.
TEST_F(GridLayoutTest, RightToLeftMirrorsTheColumns) {
    ThreeAreas();
    Grid->SetBiDiMode(bdRightToLeft);
    for (const TRectCase& Case : RectCases) {
        SCOPED_TRACE(Case.What);
        const TRect R = Grid->CalcCellRect(Case.Col, Case.Row);
        // A hidden cell keeps the plain empty rectangle. Put through the formula it would become
        // 200, 0, 200, 0, which is not equal to it.
        if (Case.Clipped == TRect{}) {
            EXPECT_EQ(R, TRect{});
            continue;
        }
        EXPECT_EQ(R, (TRect{200 - Case.Clipped.Right, Case.Clipped.Top, 200 - Case.Clipped.Left, Case.Clipped.Bottom}));
    }
    EXPECT_EQ(Grid->MouseCoord(195, 5), (TGridCoord{0, 0}));
    EXPECT_EQ(Grid->MouseCoord(20, 5), (TGridCoord{6, 0})) << "the contra column is on the left";
    // The contra column, 159 to 199, is mirrored to 1 to 41. The pixel at 41 is therefore the
    // first one beside it and belongs to column 3.
    EXPECT_EQ(Grid->MouseCoord(200 - 159, 5), (TGridCoord{3, 0})) << "the mirrored contra start is rolling";
}

// A -1 in Cell applies to one coordinate alone: a point can miss the columns and still lie in a
// row, or the other way round.
struct THitCase {
    int X, Y;
    TGridCoord Cell;
    const char* What;
};

// Rolling cells are found by undoing the scroll: x = 59 gives 59 - 30 + 20 = 49, still in the
// first column of 50, while x = 60 gives 50 and so the second. The two axes treat the contra start
// differently: 159 still counts as a rolling column, whereas 124 is already the contra row.
constexpr THitCase HitCases[] = {
    {0, 0, {0, 0}, "top-left pixel"},
    {29, 19, {0, 0}, "last pixel of the fixed corner"},
    {30, 20, {1, 1}, "first rolling pixel, 20 scrolled away"},
    {59, 25, {1, 1}, "end of the first rolling column"},
    {60, 25, {2, 1}, "next column"},
    {159, 30, {3, 1}, "exactly on the contra start: a rolling column"},
    {160, 30, {6, 1}, "past it: the contra column"},
    {199, 30, {-1, 1}, "the boundary line's pixel after the contra column"},
    {200, 30, {-1, 1}, "outside the client area"},
    {40, 123, {1, 6}, "last rolling pixel row"},
    {40, 124, {1, 11}, "exactly on the contra start: a contra row"},
    {40, 149, {1, -1}, "below the contra row"},
    {-1, -1, {-1, -1}, "before the grid"},
};

TEST_F(GridLayoutTest, HitTestsAnswerTheCellUnderAPoint) {
    ThreeAreas();
    for (const THitCase& Case : HitCases) {
        SCOPED_TRACE(Case.What);
        EXPECT_EQ(Grid->MouseCoord(Case.X, Case.Y), Case.Cell);
    }
}

TEST_F(GridLayoutTest, TheDataRectangleLeavesOutTheDrawnLines) {
    ThreeAreas();
    // The whole cell is 60, 20, 110, 40; one pixel comes off at the right and one at the bottom,
    // where the lines are drawn.
    EXPECT_EQ(Grid->CellDataRect(2, 1), (TRect{60, 20, 109, 39}));
    EXPECT_EQ(Grid->CellDataRect(1, 1), (TRect{30, 20, 60, 39})) << "a cut cell keeps its right edge";
    // With the horizontal lines off the bottom pixel goes back to the data, while the vertical
    // line still takes its own.
    Grid->ApplyGridOptions(Grid->Options() - TGridOptionsKx{goHorzLineKx});
    EXPECT_EQ(Grid->CellDataRect(2, 1), (TRect{60, 20, 109, 40}));
    Grid->SetBiDiMode(bdRightToLeft);
    // The mirrored cell runs from 90 to 140, and its line takes the pixel at 90, so the data
    // starts at 91.
    EXPECT_EQ(Grid->CellDataRect(2, 1), (TRect{91, 20, 140, 40})) << "the line is on the left";
}

// The two queries answer differently for a point past the last column: MouseCoord gives -1, and
// CellAtClientPoint gives the column count, one more than the last valid index. Callers must not
// mix up the two conventions.
TEST_F(GridLayoutTest, APointBeyondTheLastRollingColumnIsNoColumn) {
    NoBars();
    Grid->SetBounds(0, 0, 400, 150);
    EXPECT_EQ(Grid->MouseCoord(350, 30).X, -1);
    EXPECT_EQ(Grid->CellAtClientPoint(350, 30).X, Grid->FullColCount());
    // Column 3 exists, yet both coordinates become -1: one bad index makes the whole cell invalid.
    TGridCoord Outside{3, 99};
    Grid->ValidateCellCoord(Outside);
    EXPECT_EQ(Outside, (TGridCoord{-1, -1}));
}

// Rows of 20 in a rolling area of 110 (fixed row 20, client 130); columns of 50 in 170.
class MakeCellVisibleTest : public GridLayoutTest {
protected:
    // The inherited SetUp has to run first, as it creates the form and the grid that are adjusted
    // here.
    void SetUp() override {
        GridLayoutTest::SetUp();
        NoBars();
        Grid->SetRolRowCount(20);
        Grid->SetRolColCount(10);
        Grid->SetColWidthAt(0, 30);
        Grid->SetBounds(0, 0, 200, 130);
    }
};

TEST_F(MakeCellVisibleTest, AHalfVisibleBottomRowScrollsSoThatTheTopRowIsWhole) {
    // The row ends at 140 and the area is 110 high, so 30 is the least that brings it in.
    // Positions go by whole rows of 20 here, and rounding up to 40 keeps the row in view, where
    // rounding down to 20 would cut it.
    Grid->MakeCellVisible(TGridCoord{1, 7}, false, true); // rolling row 6 spans 120..140
    EXPECT_EQ(Grid->GetVertScrollPos(), 40) << "30 would cut the top row; aligned to the next row";
    // Rolling row 1 starts at 20, above the current position of 40, so its start becomes the new
    // position.
    Grid->MakeCellVisible(TGridCoord{1, 2}, false, true);
    EXPECT_EQ(Grid->GetVertScrollPos(), 20) << "a row above the area comes to the top";

    Grid->VertScrollBar()->SetSmoothStep(true);
    // The row ends at 160, and 160 - 110 = 50 is taken as it is, though it falls in the middle of
    // a row.
    Grid->MakeCellVisible(TGridCoord{1, 8}, false, true); // 140..160
    EXPECT_EQ(Grid->GetVertScrollPos(), 50) << "smooth: exactly to the row's end";
}

TEST_F(MakeCellVisibleTest, AColumnAtTheRightEdgeAlignsDownAndMayStayCut) {
    // The column ends at 250 in an area of 170, which asks for 80. Unlike the rows, the columns
    // round down, to 50, and the view then covers 50 to 220: just 20 of the column's 50 pixels.
    Grid->MakeCellVisible(TGridCoord{5, 1}, true, false); // rolling column 4 spans 200..250
    EXPECT_EQ(Grid->GetHorzScrollPos(), 50) << "80 aligned down to its column's start";
    const TRect R = Grid->CalcCellRect(5, 1);
    EXPECT_LT(R.Right - R.Left, 50) << "still cut at the right";

    // Column 8 is rolling column 7 and starts at 7 * 50 = 350. At a width of 400 it cannot fit in
    // 170, so its start wins over its end.
    Grid->SetColWidthAt(8, 400);
    Grid->MakeCellVisible(TGridCoord{8, 1}, true, false);
    EXPECT_EQ(Grid->GetHorzScrollPos(), 350) << "a column wider than the area shows its start";
    Grid->MakeCellVisible(TGridCoord{0, 0}, true, true);
    EXPECT_EQ(Grid->GetHorzScrollPos(), 350) << "a fixed cell needs no scrolling";
}

// ---- scroll commands: 30 rolling rows of 20 (length 600), rolling area 100 (fixed row 20,
// client 120), so the line step is 5 and the last position 500.

struct TScrollCase {
    // Smooth selects pixel mode, otherwise positions go by rows. Tracking decides whether scTrack
    // moves the grid during the drag. Pos is the thumb position and matters to scPosition and
    // scTrack; the other cases leave it 0.
    bool Smooth;
    Int64 Start;
    TScrollCode Code;
    int Pos;
    bool Tracking;
    Int64 Expected;
    const char* What;
};

// In cell mode page down makes the first row that is not wholly visible the new top: from 50 the
// view ends at 150, inside the row at 140, and that row comes to the top. Page up from 210 aims at
// 110 and rounds up to 120. The thumb goes to the nearer row start: 205 becomes 200 and 215
// becomes 220.
constexpr TScrollCase ScrollCases[] = {
    {true, 50, scLineUp, 0, true, 45, "pixel: line up by the step"},
    {true, 50, scLineDown, 0, true, 55, "pixel: line down"},
    {true, 50, scPageUp, 0, true, 0, "pixel: page up, clamped"},
    {true, 50, scPageDown, 0, true, 150, "pixel: page down"},
    {true, 50, scTop, 0, true, 0, "pixel: top"},
    {true, 50, scBottom, 0, true, 500, "pixel: bottom, clamped to the last page"},
    {true, 50, scPosition, 333, false, 333, "pixel: thumb position always"},
    {true, 50, scTrack, 333, true, 333, "pixel: thumb track while tracking"},
    {true, 50, scTrack, 333, false, 50, "pixel: thumb track without tracking"},
    {true, 50, scEndScroll, 0, true, 50, "pixel: other codes"},
    {false, 50, scLineUp, 0, true, 40, "cell: line up to the partly hidden row"},
    {false, 40, scLineUp, 0, true, 20, "cell: line up to the previous row"},
    {false, 50, scLineDown, 0, true, 60, "cell: line down"},
    {false, 200, scPageUp, 0, true, 100, "cell: page up"},
    {false, 210, scPageUp, 0, true, 120, "cell: page up from inside a row"},
    {false, 50, scPageDown, 0, true, 140, "cell: page down to the cut last row"},
    {false, 40, scPageDown, 0, true, 140, "cell: page down past the whole last row"},
    {false, 50, scTop, 0, true, 0, "cell: top"},
    {false, 50, scBottom, 0, true, 500, "cell: bottom keeps the last page full"},
    {false, 50, scPosition, 500, true, 500, "cell: thumb at the end"},
    {false, 50, scPosition, 215, true, 220, "cell: thumb past a row's middle"},
    {false, 50, scPosition, 205, true, 200, "cell: thumb before a row's middle"},
    {false, 50, scTrack, 205, false, 50, "cell: thumb track without tracking"},
    {false, 50, scTrack, 205, true, 200, "cell: thumb track while tracking"},
};

TEST_F(GridLayoutTest, ScrollCodesMoveTheRollingStartByPixelOrByCell) {
    NoBars();
    Grid->SetRolRowCount(30);
    Grid->SetBounds(0, 0, 200, 120);
    for (const TScrollCase& Case : ScrollCases) {
        SCOPED_TRACE(Case.What);
        // The bar's settings and the position outlast a case, so all three are set again for each
        // one.
        Grid->VertScrollBar()->SetSmoothStep(Case.Smooth);
        Grid->VertScrollBar()->SetTracking(Case.Tracking);
        // The start is taken as given even in cell mode: the case without tracking begins at 50,
        // inside a row, and is expected to end there.
        Grid->SetVertScrollPos(Case.Start);
        // The first argument chooses the axis, 1 for the rows and 0 for the columns. The third
        // allows mirroring, which has no effect on the rows.
        Grid->HandleScrollCommand(1, Case.Code, 1, Case.Pos);
        EXPECT_EQ(Grid->GetVertScrollPos(), Case.Expected);
    }
}

TEST_F(GridLayoutTest, RightToLeftMirrorsHorizontalCommandsAndTheBarPosition) {
    NoBars();
    // The numbers below rest on this width: the bar's maximum is its last pixel, 499, and the page
    // is the rolling area of 200. The line step here is 10.
    Grid->SetRolColCount(10); // 500 wide
    Grid->HorzScrollBar()->SetSmoothStep(true);
    Grid->SetBounds(0, 0, 250, 100); // rolling area 200
    Grid->SetHorzScrollPos(100);
    Grid->SetBiDiMode(bdRightToLeft);
    int Pos = 0;
    int Min = 0;
    int Page = 0;
    int Max = 0;
    Grid->CalcHorzScrollBarData(Pos, Min, Page, Max);
    EXPECT_EQ(Pos, 300) << "position + page";
    EXPECT_EQ(Page, 200);
    EXPECT_EQ(Max, 499);

    Grid->HandleScrollCommand(0, scLineDown, 1, 0);
    EXPECT_EQ(Grid->GetHorzScrollPos(), 90) << "line down is line up when mirrored";
    Grid->HandleScrollCommand(0, scPosition, 1, 150);
    EXPECT_EQ(Grid->GetHorzScrollPos(), 499 - 150 - 200 + 1);
    // The position is put back to 100 so that the same command can be compared with and without
    // the mirror argument: 90 before, 110 now.
    Grid->SetHorzScrollPos(100);
    Grid->HandleScrollCommand(0, scLineDown, 0, 0);
    EXPECT_EQ(Grid->GetHorzScrollPos(), 110) << "without Mirror nothing is swapped";
}

// A grid scrolled to the end and then made taller pulls its position back: the last row ends at
// the bottom of the rolling area (the position aligned to a row start unless smooth).
TEST_F(GridLayoutTest, EnlargingAGridScrolledToTheEndPullsThePositionBack) {
    NoBars();
    Grid->SetRolRowCount(30);
    for (bool Smooth : {true, false}) {
        SCOPED_TRACE(Smooth ? "smooth" : "by rows");
        Grid->VertScrollBar()->SetSmoothStep(Smooth);
        Grid->SetBounds(0, 0, 200, 120);
        // Scrolling to the end again gives both rounds the same start of 600 - 100 = 500, whatever
        // position the round before has left.
        Grid->HandleScrollCommand(1, scBottom, 1, 0);
        ASSERT_EQ(Grid->GetVertScrollPos(), 500);
        Grid->SetBounds(0, 0, 200, 175); // rolling area 155
        // The last position that fills an area of 155 is 600 - 155 = 445. By rows it is rounded up
        // to 460, so the last row still shows whole and 15 pixels stay free below it.
        EXPECT_EQ(Grid->GetVertScrollPos(), Smooth ? 445 : 460);
        // Shrinking back to an area of 100 raises the limit to 500 again, but the position already
        // fits and is left alone.
        Grid->SetBounds(0, 0, 200, 120);
        EXPECT_EQ(Grid->GetVertScrollPos(), Smooth ? 445 : 460) << "a position is never pushed forward";
    }
}

// The bars stay on automatic here: 30 rows of 20 do not fit in 140, so the vertical one has to
// appear. Its maximum is the last pixel of the 600 and not the length itself.
TEST_F(GridLayoutTest, ScrollBarsGetTheRollingRangeAndPage) {
    Grid->SetRolRowCount(30);
    Grid->SetBounds(0, 0, 200, 140);
    ASSERT_TRUE(Grid->VertScrollBar()->IsScrollBarShowing());
    TControlScrollBarKx* Bar = Grid->VertScrollBarPanelControl()->ScrollBar();
    EXPECT_EQ(Bar->Max(), 599);
    EXPECT_EQ(Bar->PageSize(), Grid->VertAxis()->RolClientLen());
    Grid->SetVertScrollPos(100);
    EXPECT_EQ(Bar->Position(), 100);
    EXPECT_TRUE(Bar->Enabled());
    EXPECT_EQ(Grid->HorzAxis()->GridClientStop(), 200 - 17) << "the vertical bar takes its space";
}

// ---- panel layout: a client of 200 x 150 with both bars of 17 showing.

struct TPanelCase {
    // Rtl puts the vertical panel on the left and the corner panel with it. Grip names the corner
    // of the grid where the size grip is wanted.
    TSizeGripPosition Grip;
    bool Rtl;
    TRect Vert, Horz, Corner, Extra; // bounds as left, top, right, bottom; Extra empty: hidden
    const char* What;
};

// The corner panel serves the place where the two bars meet. A grip wanted elsewhere gets the
// extra control, and a bar gives way by 17 pixels only where that grip lies in its path. Left to
// right the corner panel then shrinks to nothing at 200, 150; right to left it keeps its 17 x 17
// at the bottom left.
const TPanelCase PanelCases[] = {
    {sgpBottomRight, false, {183, 0, 200, 133}, {0, 133, 183, 150}, {183, 133, 200, 150}, {}, "bottom-right"},
    {sgpTopRight,
     false,
     {183, 17, 200, 150},
     {0, 133, 183, 150},
     {200, 150, 200, 150},
     {183, 0, 200, 17},
     "top-right: the vertical panel starts below the grip"},
    {sgpBottomLeft,
     false,
     {183, 0, 200, 150},
     {17, 133, 183, 150},
     {200, 150, 200, 150},
     {0, 133, 17, 150},
     "bottom-left: the horizontal panel starts right of the grip"},
    {sgpTopLeft, false, {183, 0, 200, 150}, {0, 133, 183, 150}, {200, 150, 200, 150}, {0, 0, 17, 17}, "top-left"},
    {sgpBottomRight, true, {0, 0, 17, 133}, {17, 133, 200, 150}, {0, 133, 17, 150}, {}, "bottom-right, right to left"},
    // The vertical panel used to stop a bar's height short of the corner, leaving a gap above it.
    {sgpTopRight,
     true,
     {0, 0, 17, 133},
     {17, 133, 200, 150},
     {0, 133, 17, 150},
     {183, 0, 200, 17},
     "top-right, right to left: the vertical panel reaches the corner"},
};

TEST_F(GridLayoutTest, PanelsAndGripsTakeTheirPlacesForEachGripPosition) {
    Grid->HorzScrollBar()->SetVisibleMode(sbAlwaysShowKx);
    Grid->VertScrollBar()->SetVisibleMode(sbAlwaysShowKx);
    Grid->SetBounds(0, 0, 200, 150);
    for (const TPanelCase& Case : PanelCases) {
        SCOPED_TRACE(Case.What);
        Grid->SetBiDiMode(Case.Rtl ? bdRightToLeft : bdLeftToRight);
        // The grid is used for the whole table, so the panels are laid out anew after both the
        // direction and the grip have been set.
        Grid->ChangeSizeGripPosition(Case.Grip);
        Grid->LayoutScrollBarPanels();
        const TRect Vert = Grid->VertScrollBarPanelControl()->BoundsRect();
        const TRect Horz = Grid->HorzScrollBarPanelControl()->BoundsRect();
        EXPECT_EQ(Vert, Case.Vert);
        EXPECT_EQ(Horz, Case.Horz);
        EXPECT_EQ(Grid->CornerScrollBarPanelControl()->BoundsRect(), Case.Corner);
        EXPECT_TRUE(Grid->VertScrollBarPanelControl()->Visible());
        // The table says through an empty rectangle that the extra grip is hidden, so its bounds
        // and state are checked only when there is one.
        const bool Extra = Case.Extra != TRect{};
        EXPECT_EQ(Grid->ExtraSizeGripControl()->Visible(), Extra);
        if (Extra) {
            EXPECT_EQ(Grid->ExtraSizeGripControl()->BoundsRect(), Case.Extra);
            EXPECT_EQ(Grid->ExtraSizeGripControl()->GripActiveStatus(), gasAlwaysKx);
            EXPECT_EQ(Grid->ExtraSizeGripControl()->Position(), Case.Grip);
            // While the extra grip is active the corner panel must not offer one as well, or two
            // corners would resize the form.
            EXPECT_EQ(Grid->CornerScrollBarPanelControl()->GripActiveStatus(), gasNeverKx);
        }
        // Neither bar panel overlaps the other or runs past the client edge.
        TRect Common;
        // Panels that merely touch do not count as overlapping: a right edge of 183 beside a left
        // edge of 183 shares no pixel.
        EXPECT_FALSE(IntersectRect(Common, Vert, Horz)) << "overlap";
        EXPECT_LE(Horz.Right, 200);
    }
}

// Right to left the corner panel sits at the bottom left, but its grip was drawn and dragged as a
// bottom-right one: a drag to the left narrowed the form from its right edge.
TEST_F(GridLayoutTest, RightToLeftTheCornerGripIsABottomLeftOne) {
    Grid->HorzScrollBar()->SetVisibleMode(sbAlwaysShowKx);
    Grid->VertScrollBar()->SetVisibleMode(sbAlwaysShowKx);
    Grid->SetSizeGripAlwaysShow(true);
    Grid->SetBounds(0, 0, 200, 150);
    // The pointer is kept over the changes of direction: the same panel is moved and given another
    // position, not replaced.
    TSizeGripPanelKx* Corner = Grid->CornerScrollBarPanelControl();
    EXPECT_EQ(Corner->Position(), sgpBottomRight);
    Grid->SetBiDiMode(bdRightToLeft);
    // The panel takes its new place and grip position in the layout, so this comes before the
    // checks.
    Grid->LayoutScrollBarPanels();
    ASSERT_EQ(Corner->BoundsRect(), (TRect{0, 133, 17, 150}));
    EXPECT_EQ(Corner->Position(), sgpBottomLeft);
    EXPECT_EQ(Corner->Cursor(), crSizeNESW);

    const TRect Before = Form->BoundsRect();
    // A point near the middle of the 17 x 17 panel, in screen coordinates as the injected input
    // needs them.
    const TPoint P = Corner->ClientToScreen(TPoint{8, 8});
    InputMouseMove(P);
    InputMouseButton(mbLeft, true, P);
    // The press has to be handled before the mouse moves, so that the drag starts from P.
    Application()->ProcessMessages();
    InputMouseMove(TPoint{P.X - 10, P.Y + 5});
    Application()->ProcessMessages();
    InputMouseButton(mbLeft, false, TPoint{P.X - 10, P.Y + 5});
    Application()->ProcessMessages();
    // Ten to the left and five down move the left and the bottom edge; the opposite corner at the
    // top right is the one that stays.
    EXPECT_EQ(Form->BoundsRect(), (TRect{Before.Left - 10, Before.Top, Before.Right, Before.Bottom + 5}))
        << "wider to the left, the right edge kept";

    Grid->SetBiDiMode(bdLeftToRight);
    Grid->LayoutScrollBarPanels();
    EXPECT_EQ(Corner->Position(), sgpBottomRight);
}

class TLaidOutCountingGrid : public TCustomGridKx {
public:
    // Replaces the inherited hook without calling it; the test needs nothing but the number of
    // calls.
    void ScrollBarPanelsLaidOut() override { ++LaidOut; }
    int LaidOut = 0;
};

TEST_F(GridLayoutTest, DescendantsHearWhenABarComesOrGoes) {
    auto* Counting = New<TLaidOutCountingGrid>(Form);
    Counting->SetBorderStyle(bsNone);
    Counting->SetParent(Form);
    Counting->SetBounds(0, 0, 500, 300); // everything fits: no bars
    Application()->ProcessMessages();
    // Creating and sizing the grid may already have called the hook, so the changes are counted
    // from here.
    const int Before = Counting->LaidOut;
    // Forty rows of 20 and the fixed row need 820 pixels. That is too much for a height of 300 and
    // fits again in the 1000 set further down.
    Counting->SetRolRowCount(40);
    Counting->RefreshAxesPositions();
    EXPECT_EQ(Counting->LaidOut, Before + 1) << "the vertical bar came";
    // A layout that changes nothing must stay silent: the hook reports a bar coming or going, not
    // each pass of the layout.
    Counting->LayoutScrollBarPanels();
    EXPECT_EQ(Counting->LaidOut, Before + 1) << "nothing changed";
    Counting->SetBounds(0, 0, 500, 1000);
    EXPECT_EQ(Counting->LaidOut, Before + 2) << "it went again";
}

// The horizontal panel of a bottom-left or top-right grip was as wide as the client less the top
// offset, so it ran under the vertical panel (which reaches the bottom there) and, beside a
// bottom-left grip, past the client edge.
TEST_F(GridLayoutTest, TheHorizontalPanelBesideASideGripNeitherOverlapsNorOverruns) {
    Grid->HorzScrollBar()->SetVisibleMode(sbAlwaysShowKx);
    Grid->VertScrollBar()->SetVisibleMode(sbAlwaysShowKx);
    Grid->SetBounds(0, 0, 300, 200);
    for (TSizeGripPosition Grip : {sgpBottomLeft, sgpTopRight}) {
        SCOPED_TRACE(static_cast<int>(Grip));
        // No call of LayoutScrollBarPanels follows, so changing the grip position has to move the
        // panels by itself.
        Grid->ChangeSizeGripPosition(Grip);
        const TRect Horz = Grid->HorzScrollBarPanelControl()->BoundsRect();
        const TRect Vert = Grid->VertScrollBarPanelControl()->BoundsRect();
        EXPECT_EQ(Vert.Bottom, 200) << "the vertical panel reaches the bottom";
        EXPECT_EQ(Horz.Right, Vert.Left) << "the horizontal one stops where it begins";
    }
}

// The corner panel fills the gap between two bars. With one bar there is no gap and the bar gets
// the full width, until a grip that must always show claims its 17 pixels again.
TEST_F(GridLayoutTest, WithOnlyTheHorizontalBarTheCornerPanelHasNoSize) {
    Grid->HorzScrollBar()->SetVisibleMode(sbAlwaysShowKx);
    Grid->VertScrollBar()->SetVisibleMode(sbNeverShowKx);
    Grid->SetBounds(0, 0, 200, 150);
    EXPECT_EQ(Grid->CornerScrollBarPanelControl()->Width(), 0);
    EXPECT_EQ(Grid->HorzScrollBarPanelControl()->BoundsRect(), (TRect{0, 133, 200, 150}));
    EXPECT_EQ(Grid->CornerScrollBarPanelControl()->GripActiveStatus(), gasAutoKx);
    Grid->SetSizeGripAlwaysShow(true);
    EXPECT_EQ(Grid->CornerScrollBarPanelControl()->BoundsRect(), (TRect{183, 133, 200, 150}));
    EXPECT_EQ(Grid->CornerScrollBarPanelControl()->GripActiveStatus(), gasAlwaysKx);
}

} // namespace
} // namespace kx::test

namespace kx::test {
namespace {

TEST_F(GridLayoutTest, InvalidatingACellRangeRepaintsItsClippedRectangle) {
    ThreeAreas();
    // Everything pending is painted first; a region left over from the setup would hide what the
    // calls below invalidate.
    Application()->ProcessMessages();
    TRect Update;
    ASSERT_FALSE(GetUpdateRect(Grid->Handle(), &Update, false));
    // The columns are clipped as for CalcCellRect: column 1 begins at 10 but shows from 30, and so
    // the update starts there.
    Grid->InvalidateRect(TGridRect{1, 1, 2, 2});
    ASSERT_TRUE(GetUpdateRect(Grid->Handle(), &Update, false));
    EXPECT_EQ(Update, (TRect{30, 20, 110, 60}));
    // Painting empties the update region again, so whatever the next check finds can come from the
    // hidden cell alone.
    Application()->ProcessMessages();
    Grid->InvalidateCellAt(4, 0); // hidden behind the contra area
    EXPECT_FALSE(GetUpdateRect(Grid->Handle(), &Update, false));
}

// The conditions are met one at a time, so every refusal has a single cause. Editor mode, once on,
// stays on to the end.
TEST_F(GridLayoutTest, TheEditorShowsOnlyWhenTheRulesAllowIt) {
    ::kx::SetFocus(Form->Handle());
    ASSERT_FALSE(Grid->ContainsFocus());
    EXPECT_FALSE(Grid->EditorCanBeShown()) << "editor mode off";
    Grid->SetEditorMode(true);
    EXPECT_FALSE(Grid->EditorCanBeShown()) << "no focus";
    ::kx::SetFocus(Grid->Handle());
    EXPECT_TRUE(Grid->ContainsFocus());
    EXPECT_TRUE(Grid->EditorCanBeShown());
    Grid->ApplyGridOptions(Grid->Options() | TGridOptionsKx{goRowSelectKx});
    EXPECT_FALSE(Grid->EditorCanBeShown()) << "row selection";
    // Row selection is taken away together with editing, which leaves the missing editing option
    // as the sole reason for the refusal.
    Grid->ApplyGridOptions(Grid->Options() - TGridOptionsKx{goRowSelectKx, goEditingKx});
    EXPECT_FALSE(Grid->EditorCanBeShown()) << "no editing";
    // Editing has to come back along with the new option, and the focus is moved off the grid
    // again to show that it no longer counts.
    Grid->ApplyGridOptions(Grid->Options() | TGridOptionsKx{goEditingKx, goAlwaysShowEditorKx});
    ::kx::SetFocus(Form->Handle());
    EXPECT_TRUE(Grid->EditorCanBeShown()) << "always shown needs no focus";
}

TEST_F(GridLayoutTest, TheGridTimerTakesItsIntervalBeforeStarting) {
    // An interval of 0 is raised to 1, the smallest value the timer is given.
    Grid->SwitchGridTimer(true, 0);
    EXPECT_TRUE(Grid->GridTimer()->Enabled());
    EXPECT_EQ(Grid->GridTimer()->Interval(), 1u);
    // The interval passed when stopping is ignored, so the 500 must not show up in the timer.
    Grid->SwitchGridTimer(false, 500);
    EXPECT_FALSE(Grid->GridTimer()->Enabled());
    EXPECT_EQ(Grid->GridTimer()->Interval(), 1u) << "stopping keeps the interval";
}

} // namespace
} // namespace kx::test
