// Tests of sizing rows and columns by their boundaries and moving columns by their titles: the
// hit bands, the new size, contra columns, the drop target and its marker, the timer intervals
// and cancelling.
#include "gridbase/CustomGridKx.h"

#include "GridFormTestSupport.h"
#include "gridbase/GridToolWindowsKx.h"
#include "platform/graphics/Color.h"
#include "platform/rtl/Clock.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Timer.h"
#include "platform/ui/WinApi.h"

#include <gtest/gtest.h>

#include <vector>

namespace kx::test {
namespace {

// A fixed column of 50 and row of 20; rolling columns 1..6 of 50 and rows 1..10 of 20 in a
// 400 x 300 client without bars. Column boundaries at 100, 150, ...; row boundaries at 40, 60...
class GridSizingTest : public ::testing::Test {
protected:
    // The grid fills the form by alignment, and without border or bars its client area starts at
    // its own corner. The focus is set last, once the form is shown.
    void SetUp() override {
        Form = NewGridTestForm();
        Grid = New<TCustomGridKx>(Form);
        Grid->SetBorderStyle(bsNone);
        Grid->HorzScrollBar()->SetVisibleMode(sbNeverShowKx);
        Grid->VertScrollBar()->SetVisibleMode(sbNeverShowKx);
        Grid->SetRolColCount(6);
        Grid->SetRolRowCount(10);
        Grid->SetAlign(alClient);
        Grid->SetParent(Form);
        ShowGridTestForm(Form);
        Grid->SetFocus();
    }
    void TearDown() override { Form->Free(); }

    TPoint Screen(int X, int Y) { return Grid->ClientToScreen(TPoint{X, Y}); }
    void MoveTo(int X, int Y) { MouseMoveOver(Grid, TPoint{X, Y}); }
    // Presses are a second apart, so none is taken for a double click.
    void Button(int X, int Y, bool Down) {
        // Only presses move the clock. A release follows its press at the same virtual time.
        if (Down) {
            Clock.Advance(1000);
        }
        MouseButtonOver(Grid, TPoint{X, Y}, Down);
    }
    // The pointer jumps to the end in one move, so the result rests on the press point and the
    // last position, not on the path. The release comes at that last position.
    void Drag(int X1, int Y1, int X2, int Y2) {
        Button(X1, Y1, true);
        MoveTo(X2, Y2);
        Button(X2, Y2, false);
    }
    // Column widths 41..46 name the rolling columns, so their order shows after a move.
    std::vector<int> NameColumns() {
        // The widths add up from x 50, so column 2 starts at 91, column 3 at 133 and column 4 at
        // 176. Tests that call this must use these positions instead of multiples of 50.
        for (int I = 1; I <= 6; ++I) {
            Grid->SetColWidthAt(I, 40 + I);
        }
        return Widths();
    }
    std::vector<int> Widths() {
        std::vector<int> W;
        for (int I = 1; I <= 6; ++I) {
            W.push_back(Grid->GetColWidthAt(I));
        }
        return W;
    }
    // The marker's Left is a screen position, so the grid's client origin is taken off to compare
    // it with cell rectangles.
    int MarkerClientX() {
        TGridMoveLineKx* Marker = SharedGridMoveLine();
        return Marker->Left() + 3 - Grid->ClientToScreen(TPoint{0, 0}).X;
    }

    // Tests move this clock forward by hand, both to space out presses and to let the grid's timer
    // run, so no test has to wait in real time.
    TVirtualClockScope Clock;
    TForm* Form = nullptr;
    TCustomGridKx* Grid = nullptr;
};

// One pointer position with the state and index expected there. Index is the column or row that
// ends at the boundary, or -1 where nothing can be sized.
struct TBandCase {
    int X, Y;
    TGridStateKx State;
    int Index;
    const char* What;
};

TEST_F(GridSizingTest, TheHitBandsAroundTheBoundaries) {
    // The bands are not symmetric: the column boundary at 100 answers from 97 to 104 and the row
    // boundary at 40 from 38 to 43. The cases sit on the last pixel inside and the first outside,
    // so a shift by one pixel fails.
    const TBandCase Cases[] = {
        {97, 10, gsColSizingKx, 1, "3 pixels left of a column boundary"},
        {104, 10, gsColSizingKx, 1, "4 pixels right of it"},
        {96, 10, gsNormalKx, -1, "4 pixels left: no"},
        {105, 10, gsNormalKx, -1, "5 pixels right: no"},
        {150, 10, gsColSizingKx, 2, "the next boundary"},
        {100, 50, gsNormalKx, -1, "a boundary below the title row"},
        {50, 10, gsNormalKx, -1, "the fixed column's edge is not sizable"},
        {20, 38, gsRowSizingKx, 1, "2 pixels above a row boundary"},
        {20, 43, gsRowSizingKx, 1, "3 pixels below it"},
        {20, 37, gsNormalKx, -1, "3 pixels above: no"},
        {20, 44, gsNormalKx, -1, "4 pixels below: no"},
        {120, 40, gsNormalKx, -1, "a row boundary outside the indicator column"},
    };
    for (const TBandCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        int Ofs = 0;
        int Pos = 0;
        int Index = -1;
        TGridStateKx State = gsNormalKx;
        Grid->CalcSizingStateAtPos(Case.X, Case.Y, Ofs, Pos, Index, State);
        EXPECT_EQ(State, Case.State);
        EXPECT_EQ(Index, Case.Index);
        if (State != gsNormalKx) {
            // Ofs is the distance from the pointer to the boundary, 3 for a press at 97 against
            // 100. Keeping it during a drag stops the boundary from jumping to the pointer.
            EXPECT_EQ(Pos - Ofs, State == gsColSizingKx ? Case.X : Case.Y) << "the offset keeps the pointer";
        }
    }
    Grid->SetOptions(Grid->Options() - TGridOptionsKx{goColSizingKx, goRowSizingKx});
    EXPECT_EQ(Grid->SizingStateAt(100, 10), gsNormalKx) << "options off";
}

// The line that follows a dragged boundary, and the one at the column's start, is dotted: every
// other pixel, as desktops draw a tracking line; a solid line looked like one more grid line.
TEST_F(GridSizingTest, TheSizingLinesAreDotted) {
    // The press is one pixel right of the boundary at 100, so the boundary stays one pixel left of
    // the pointer: a move to 131 puts it at 130.
    Button(101, 10, true);
    MoveTo(131, 10);
    ASSERT_EQ(Grid->SizingPos(), 130);
    Application()->ProcessMessages();
    const TWindowImage Image = GetWindowImage(Grid->Handle());
    const Integer Line = static_cast<Integer>(ColorToRGB(cl3DDkShadow));
    // Each line is drawn one pixel before its position: x 129 for the dragged boundary and x 49
    // for the column's start at 50.
    for (const int X : {Grid->SizingPos() - 1, Grid->DrawenSizingPos1() - 1}) {
        SCOPED_TRACE(X);
        int Dots = 0;
        // Rows y 62 to 77 lie within row 3, y 60 to 79. Even the comparison with the next pixel,
        // up to 78, stays clear of that row's bottom line. Sixteen pixels that alternate give 8
        // dots.
        for (int Y = 62; Y < 78; ++Y) {
            const bool Dot = Image.PixelColor(X, Y) == Line;
            Dots += Dot ? 1 : 0;
            EXPECT_NE(Dot, Image.PixelColor(X, Y + 1) == Line) << "row " << Y;
        }
        EXPECT_EQ(Dots, 8);
    }
    Button(131, 10, false);
}

TEST_F(GridSizingTest, DraggingABoundaryResizesAndTinySizesAreIgnored) {
    Button(101, 10, true);
    ASSERT_EQ(Grid->GridState(), gsColSizingKx);
    EXPECT_EQ(Grid->SizingIndex(), 1);
    EXPECT_EQ(Grid->DrawenSizingPos1(), 50) << "the second line marks the column's start";
    MoveTo(131, 10);
    EXPECT_EQ(Grid->SizingPos(), 130);
    EXPECT_EQ(Grid->GetColWidthAt(1), 50) << "nothing changes while dragging";
    // The new width is applied only at the release: 130 less the column's start at 50 gives 80.
    Button(131, 10, false);
    EXPECT_EQ(Grid->GridState(), gsNormalKx);
    EXPECT_EQ(Grid->GetColWidthAt(1), 80);

    // The boundary is now at 130, so this press hits it exactly and the end position is the new
    // boundary: 51 - 50 = 1 is refused, 20 would give -30, and 52 gives 2, which is accepted.
    Drag(130, 10, 51, 10);
    EXPECT_EQ(Grid->GetColWidthAt(1), 80) << "a new width of 1 is ignored";
    Drag(130, 10, 20, 10);
    EXPECT_EQ(Grid->GetColWidthAt(1), 80) << "past the column's start too";
    Drag(130, 10, 52, 10);
    EXPECT_EQ(Grid->GetColWidthAt(1), 2);

    // Row 1 starts at 20, so its boundary dragged to 70 makes it 50 high. Row 2 then ends at 90,
    // which is where the next press takes hold.
    Drag(20, 40, 20, 70);
    EXPECT_EQ(Grid->GetRowHeightAt(1), 50) << "a row by its indicator boundary";
    EXPECT_EQ(Grid->Col(), 1) << "sizing selects nothing";
    EXPECT_EQ(Grid->Row(), 1);

    Button(20, 90, true);
    ASSERT_EQ(Grid->GridState(), gsRowSizingKx);
    MoveTo(20, 120);
    Grid->CancelMode();
    EXPECT_EQ(Grid->GridState(), gsNormalKx);
    // The release still arrives after the cancel, as it would from a real mouse, and must find no
    // sizing to finish. Applied, it would have made row 2 120 - 70 = 50 high.
    Button(20, 120, false);
    EXPECT_EQ(Grid->GetRowHeightAt(2), 20) << "cancelled sizing applies nothing";
}

TEST_F(GridSizingTest, AContraColumnSizesByItsLeftEdge) {
    Grid->SetContraColCount(1);
    // Index 7 is the contra column: it follows the fixed column 0 and the rolling columns 1 to 6.
    Grid->SetColWidthAt(7, 40);
    Application()->ProcessMessages();
    const int ContraStart = Grid->HorzAxis()->ContraStart();
    ASSERT_EQ(ContraStart, 400 - 41) << "the contra column and its boundary line";
    Button(ContraStart + 2, 10, true);
    ASSERT_EQ(Grid->GridState(), gsColSizingKx);
    EXPECT_EQ(Grid->SizingIndex(), 7);
    EXPECT_EQ(Grid->DrawenSizingPos1(), ContraStart + 40) << "the second line marks its right edge";
    // The pointer goes from 2 right of ContraStart to 18 left of it, so the edge moves 20 to the
    // left and the width grows from 40 to 60. Column 6, which comes before it in numbering, must
    // keep its width.
    MoveTo(ContraStart - 18, 10);
    Button(ContraStart - 18, 10, false);
    EXPECT_EQ(Grid->GetColWidthAt(7), 60) << "dragging the left edge left widens it";
    EXPECT_EQ(Grid->GetColWidthAt(6), 50);
}

TEST_F(GridSizingTest, TheCurrentColumnFollowsAMovedColumn) {
    // A column taken from before the current one and put on or after it moves the current one down
    // by one, so 2 to 5 turns 4 into 3; the opposite direction adds one. With both ends on the
    // same side, as in 1 to 2, nothing shifts.
    const struct {
        int From, To, Cur, NewCur;
        const char* What;
    } Cases[] = {
        {3, 5, 3, 5, "the current column itself"}, {2, 5, 4, 3, "moved from before to after it"},
        {2, 4, 4, 3, "moved onto it from before"}, {5, 2, 3, 4, "moved from after to before it"},
        {5, 3, 3, 4, "moved onto it from after"},  {1, 2, 4, 4, "elsewhere"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        Grid->SetCurrentCell(Case.Cur, 2, true, true);
        Grid->MoveColCell(Case.From, Case.To);
        EXPECT_EQ(Grid->Col(), Case.NewCur);
        EXPECT_EQ(Grid->AnchorCell(), (TGridCoord{Case.NewCur, 2})) << "the anchor followed";
    }
    Grid->SetOptions(Grid->Options() | TGridOptionsKx{goRangeSelectKx});
    Grid->SetCurrentCell(3, 2, true, true);
    // The anchor is parked away from the current cell. Moving 3 to 1 only renumbers columns 1 to
    // 3, so an anchor in column 5 keeps its place.
    Grid->SetAnchorCell(5, 4, true);
    Grid->MoveColCell(3, 1);
    EXPECT_EQ(Grid->Col(), 1);
    EXPECT_EQ(Grid->AnchorCell(), (TGridCoord{5, 4})) << "an anchor elsewhere stays";
}

TEST_F(GridSizingTest, AColumnDropsOnTheSideTheMarkerShows) {
    const std::vector<int> Named = NameColumns();
    // Column 2 starts at 91; the targets' left and right halves are probed.
    const struct {
        int From, Target;
        bool RightHalf;
        std::vector<int> Order;
        const char* What;
    } Cases[] = {
        {2, 4, false, {41, 43, 42, 44, 45, 46}, "forward, left half: before the target"},
        {2, 4, true, {41, 43, 44, 42, 45, 46}, "forward, right half: after it"},
        {4, 2, false, {41, 44, 42, 43, 45, 46}, "backward, left half: before it"},
        {4, 2, true, {41, 42, 44, 43, 45, 46}, "backward, right half: after it"},
        {2, 3, false, {41, 42, 43, 44, 45, 46}, "the left half of the next column: no move"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        // The previous case left the columns in another order, so the widths are put back first.
        // The rectangles below are taken after this, because each target's position depends on the
        // widths before it.
        for (int I = 1; I <= 6; ++I) {
            Grid->SetColWidthAt(I, Named[I - 1]);
        }
        const TRect From = Grid->CalcCellRect(Case.From, 0);
        const TRect To = Grid->CalcCellRect(Case.Target, 0);
        // Five pixels inside either edge is well within that half, as the columns are 41 to 46
        // wide. For target 4, which spans 176 to 220, the probes are 181 and 215.
        const int X = Case.RightHalf ? To.Right - 5 : To.Left + 5;
        // Ten pixels from the column's start is outside the sizing band, which reaches 4 pixels
        // past a boundary. A press nearer the edge would start sizing instead of moving.
        Button(From.Left + 10, 10, true);
        ASSERT_EQ(Grid->GridState(), gsColMovingKx);
        EXPECT_TRUE(SharedGridMoveLine()->Visible());
        MoveTo(X, 10);
        EXPECT_EQ(Grid->MovePos(), Case.Target);
        EXPECT_EQ(Grid->MovePosRightSite(), Case.RightHalf);
        EXPECT_EQ(MarkerClientX(), Case.RightHalf ? To.Right : To.Left - 1) << "the marker";
        Button(X, 10, false);
        EXPECT_FALSE(SharedGridMoveLine()->Visible());
        EXPECT_EQ(Widths(), Case.Order);
        EXPECT_EQ(Grid->GridState(), gsNormalKx);
        EXPECT_FALSE(Grid->GridTimer()->Enabled());
    }
}

TEST_F(GridSizingTest, NothingMovesWithMovingOffOrAfterCancelMode) {
    const std::vector<int> Named = NameColumns();
    Grid->SetOptions(Grid->Options() - TGridOptionsKx{goColMovingKx});
    // With the named widths, x 100 is in column 2, nine pixels past its start and so outside the
    // sizing band, and 270 is in column 6. The same drag after moving is switched on again does
    // start a move.
    Drag(100, 10, 270, 10);
    EXPECT_EQ(Widths(), Named) << "moving off";
    EXPECT_EQ(Grid->GridState(), gsNormalKx);
    EXPECT_EQ(Grid->Col(), 1) << "a press on a title selects nothing";

    Grid->SetOptions(Grid->Options() | TGridOptionsKx{goColMovingKx});
    Button(100, 10, true);
    ASSERT_EQ(Grid->GridState(), gsColMovingKx);
    MoveTo(270, 10);
    Grid->CancelMode();
    EXPECT_FALSE(SharedGridMoveLine()->Visible());
    EXPECT_FALSE(Grid->GridTimer()->Enabled());
    // The button comes up over another column after the cancel, and this late release must not
    // drop column 2 there.
    Button(270, 10, false);
    EXPECT_EQ(Widths(), Named) << "cancelled";

    // Rows move by their indicator cells with row moving on.
    Grid->SetRowHeightAt(2, 22);
    // The height of 22 marks row 2, which now spans y 40 to 61, so row 5 starts at 102. The drop
    // at 110 is above that row's middle, yet row 2 takes the place of row 5 itself; no side is
    // chosen here as it is for columns.
    Drag(20, 50, 20, 110);
    EXPECT_EQ(Grid->GetRowHeightAt(2), 20);
    EXPECT_EQ(Grid->GetRowHeightAt(5), 22) << "row 2 dropped on row 5";
}

TEST_F(GridSizingTest, ColumnsDraggedPastTheEdgeScrollFasterTheFartherOut) {
    // Twenty rolling columns of 50 are far wider than the 400 client, so there is something to
    // scroll to.
    Grid->SetRolColCount(20);
    Application()->ProcessMessages();
    Button(120, 10, true);
    ASSERT_EQ(Grid->GridState(), gsColMovingKx);
    const int Fixed = Screen(50, 0).X;   // 90 on the screen: the reach before it is 90
    const int Contra = Screen(400, 0).X; // 440: the reach after it is 200
    // In the traced cases the divisor is the distance outside less 10, and at least 1: 5 gives 1,
    // 55 gives 45 and 20 gives 10. The interval therefore falls quickly near the edge and then
    // levels off just above 60.
    const struct {
        int ScreenX;
        Cardinal Interval;
        const char* What;
    } Cases[] = {
        {Fixed - 5, 195, "just before the fixed boundary: 90 / 1 * 1.5 + 60"},
        {Fixed - 55, 63, "55 before it: 90 / 45 * 1.5 + 60"},
        {Fixed - 85, 62, "85 before it"},
        {Contra + 20, 90, "20 past the end: 200 / 10 * 1.5 + 60"},
        {Contra + 250, 62, "beyond the reach of 200"},
        {Screen(200, 0).X, 60, "inside, no scroll"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        // The interval call takes no pointer position, so the mouse is put in place before each
        // case. The coordinates are on the screen, not in the client.
        InputMouseMove(TPoint{Case.ScreenX, 50});
        EXPECT_EQ(Grid->ColMoveAutoScrollInterval(Grid->HorzAxis()->StartVisCel(), Grid->GetHorzScrollPos()),
                  Case.Interval);
    }
    // The first argument is one less than the current first visible column, as if the view had
    // scrolled since it was noted. The interval then rises from 60 to 360 with the pointer still
    // inside.
    EXPECT_EQ(Grid->ColMoveAutoScrollInterval(Grid->HorzAxis()->StartVisCel() - 1, Grid->GetHorzScrollPos()), 360u)
        << "right after a scroll step inside";

    // Held past the right edge, the ticks scroll one column each.
    InputMouseMove(TPoint{Contra + 20, Screen(0, 10).Y});
    Application()->ProcessMessages();
    const int Before = Grid->GetLeftRolCol();
    // Each step of 100 is longer than the interval of 90, so a tick falls due each time, and
    // ProcessMessages lets the grid act on it before the clock moves on.
    for (int I = 0; I < 4; ++I) {
        Clock.Advance(100);
        Application()->ProcessMessages();
    }
    EXPECT_GT(Grid->GetLeftRolCol(), Before) << "the target reaches the edge, then the view scrolls";
    EXPECT_EQ(Grid->GridTimer()->Interval(), 90u);
    // The move is cancelled before the button comes up, so the release drops no column and the
    // test ends with no drag under way.
    Grid->CancelMode();
    Button(200, 10, false);
}

} // namespace
} // namespace kx::test
