// Tests of the grid's current cell, keyboard navigation, mouse selection and cell clicks, the
// selection timer and the wheel.
#include "gridbase/CustomGridKx.h"

#include "GridFormTestSupport.h"
#include "gridbase/SpeedButtonsKx.h"
#include "platform/rtl/Clock.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Themes.h"
#include "platform/ui/Timer.h"

#include <gtest/gtest.h>

#include <vector>

namespace kx::test {
namespace {

// Records the cell mouse events; column RefusedCol takes no focus.
class TInputGrid : public TCustomGridKx {
public:
    // Double records whether ssDouble was in the shift state of the event, which is how the tests
    // tell a double click from a plain one.
    struct TCellEvent {
        TGridCoord Cell;
        TMouseButton Button;
        bool Double;
    };
    // The row is ignored, so the whole column refuses. ColCanTakeFocus gives the same answer,
    // which keeps the cell check and the column check in agreement.
    bool CanFocusCell(int ACol, int ARow) override { return ACol != RefusedCol; }
    bool ColCanTakeFocus(int ACol) override { return ACol != RefusedCol; }
    // Records the event first and then runs the inherited handling, so a test can check both the
    // report and its effect on the grid.
    void DoCellMouseDown(const TGridCoord& Cell, TMouseButton Button, TShiftState Shift, const TRect& R,
                         const TPoint& P, const TPoint& InCell) override {
        Downs.push_back({Cell, Button, Shift.Contains(ssDouble)});
        TCustomGridKx::DoCellMouseDown(Cell, Button, Shift, R, P, InCell);
    }
    void DoCellMouseClick(const TGridCoord& Cell, TMouseButton Button, TShiftState Shift, const TRect& R,
                          const TPoint& P, const TPoint& InCell) override {
        Clicks.push_back({Cell, Button, Shift.Contains(ssDouble)});
        TCustomGridKx::DoCellMouseClick(Cell, Button, Shift, R, P, InCell);
    }

    // No real column has the index -1, so nothing is refused until SetUp names column 3.
    int RefusedCol = -1;
    std::vector<TCellEvent> Downs;
    std::vector<TCellEvent> Clicks;
};

// A fixed column and row; rolling columns 1..6 of 50 and rows 1..40 of 20 in a 400 x 300 client
// with the vertical bar only: 14 whole rows show. Column 3 refuses the focus.
class GridInputTest : public ::testing::Test {
protected:
    // The focus is taken last, because a window must be visible to be focused and the injected
    // keys go to the focused window. The grid is constructed with the form, and TearDown frees the
    // form alone.
    void SetUp() override {
        Form = NewGridTestForm();
        Grid = New<TInputGrid>(Form);
        Grid->SetBorderStyle(bsNone);
        Grid->SetRolColCount(6);
        Grid->SetRolRowCount(40);
        Grid->RefusedCol = 3;
        Grid->SetAlign(alClient);
        Grid->SetParent(Form);
        ShowGridTestForm(Form);
        Grid->SetFocus();
    }
    void TearDown() override { Form->Free(); }

    TPoint Screen(int X, int Y) { return Grid->ClientToScreen(TPoint{X, Y}); }
    // Does not move the clock, so two presses in a row on one spot fall within the double-click
    // time. A test that wants separate clicks calls Tick between them.
    void Press(int X, int Y, bool Down, TMouseButton Button = mbLeft) {
        MouseButtonOver(Grid, TPoint{X, Y}, Down, Button);
    }
    void MoveTo(int X, int Y) { MouseMoveOver(Grid, TPoint{X, Y}); }
    // Moves the virtual clock and then pumps the messages, which is when a timer that has come due
    // gets to fire. Both steps are needed, in this order.
    void Tick(int Ms) {
        Clock.Advance(Ms);
        Application()->ProcessMessages();
    }
    // Works on the clipped rectangle, so a partly visible cell gives the middle of its visible
    // part. The cell has to be in view: a hidden one has an empty rectangle, whose centre says
    // nothing about the cell.
    TPoint CellCenter(int Col, int Row) { return RectCenter(Grid->CalcCellRect(Col, Row)); }

    // As a member of the fixture the scope is entered before SetUp creates the form and left after
    // TearDown has freed it, so the grid lives wholly on virtual time.
    TVirtualClockScope Clock;
    TForm* Form = nullptr;
    TInputGrid* Grid = nullptr;
};

// One key press: the current cell before it, the key with its shift state, the reading direction
// and the current cell expected afterwards. Cells are column first, then row.
struct TNavCase {
    TGridCoord From;
    Word Key;
    TShiftState Shift;
    bool Rtl;
    TGridCoord To;
    const char* What;
};

// The page cases follow from the 14 whole rows in view. From row 1 the view is 1..14, the next
// page is 15..28, and PgDn ends on 28. With row 40 at the bottom the view starts at 27, and PgUp
// goes to 27 - 14 = 13. After row 28 just 12 rows are left, so PgDn stops at 40.
TEST_F(GridInputTest, KeysMoveTheCurrentCell) {
    const TShiftState None;
    const TShiftState Shift{ssShift};
    const TShiftState Ctrl{ssCtrl};
    const TNavCase Cases[] = {
        {{6, 5}, VK_TAB, None, false, {1, 6}, "Tab after the last column goes to the next row"},
        {{6, 40}, VK_TAB, None, false, {1, 1}, "Tab from the last cell wraps to the first data cell"},
        {{2, 5}, VK_TAB, None, false, {4, 5}, "Tab skips the column that refuses the focus"},
        {{2, 5}, VK_TAB, TShiftState{ssAlt}, false, {2, 5}, "Alt+Tab does nothing"},
        {{4, 5}, VK_TAB, Shift, false, {2, 5}, "Shift+Tab skips it backwards"},
        {{1, 5}, VK_TAB, Shift, false, {6, 4}, "Shift+Tab before the first column: last of the row above"},
        {{1, 1}, VK_TAB, Shift, false, {6, 40}, "Shift+Tab from the first cell: the last row"},
        {{5, 5}, VK_HOME, None, false, {1, 5}, "Home"},
        {{2, 5}, VK_END, None, false, {6, 5}, "End"},
        {{5, 9}, VK_HOME, Ctrl, false, {1, 1}, "Ctrl+Home"},
        {{2, 9}, VK_END, Ctrl, false, {6, 40}, "Ctrl+End"},
        {{2, 9}, VK_LEFT, Ctrl, false, {2, 9}, "Ctrl+Left does not move"},
        {{2, 9}, VK_RIGHT, Ctrl, false, {2, 9}, "Ctrl+Right does not move"},
        {{1, 1}, VK_NEXT, None, false, {1, 28}, "PgDn: the last row of the next page"},
        {{1, 28}, VK_NEXT, None, false, {1, 40}, "PgDn when the rest fits: the last row"},
        {{1, 40}, VK_NEXT, None, false, {1, 40}, "PgDn on the last row stays"},
        {{2, 40}, VK_PRIOR, None, false, {2, 13}, "PgUp: a page up"},
        {{1, 1}, VK_PRIOR, None, false, {1, 1}, "PgUp on the first row stays"},
        {{2, 1}, VK_UP, None, false, {2, 1}, "Up never enters the fixed row"},
        {{2, 5}, VK_RIGHT, None, false, {4, 5}, "Right skips the refusing column"},
        {{4, 5}, VK_LEFT, None, false, {2, 5}, "Left skips it too"},
        {{6, 5}, VK_RIGHT, None, false, {6, 5}, "Right at the last column stays"},
        {{2, 5}, VK_LEFT, None, true, {4, 5}, "right-to-left: Left goes to the higher column"},
        {{4, 5}, VK_RIGHT, None, true, {2, 5}, "right-to-left: Right goes to the lower column"},
        {{4, 5}, VK_DOWN, None, true, {4, 6}, "right-to-left: Down is Down"},
    };
    for (const TNavCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        // The same grid serves the whole table, so each case sets the direction and the starting
        // cell itself. Nothing else is reset between cases.
        Grid->SetBiDiMode(Case.Rtl ? bdRightToLeft : bdLeftToRight);
        Grid->SetCurrentCell(Case.From.X, Case.From.Y, true, true);
        // KeyDown gets a fresh variable for each case, which leaves the const table untouched.
        Word Key = Case.Key;
        // Calling KeyDown directly lets a case pass any shift state, Alt included, without holding
        // the key down in the injected keyboard state.
        Grid->KeyDown(Key, Case.Shift);
        EXPECT_EQ(Grid->Col(), Case.To.X);
        EXPECT_EQ(Grid->Row(), Case.To.Y);
        // Holds for the Shift+Tab cases too: range select is not switched on here, so a Shift key
        // leaves no selection behind.
        EXPECT_FALSE(Grid->HasRangeSelection());
    }
}

TEST_F(GridInputTest, CtrlPgUpGoesToTheFirstVisibleRow) {
    Grid->SetCurrentCell(2, 30, true, true);
    // Read after the scroll to row 30 and before the key, since it is the expected result. The
    // view holds 14 whole rows, so row 30 cannot share it with row 1; the assertion makes sure the
    // test can tell the first visible row from the first row of the grid.
    const int Top = Grid->GetTopRolRow();
    ASSERT_GT(Top, 1);
    Word Key = VK_PRIOR;
    Grid->KeyDown(Key, TShiftState{ssCtrl});
    EXPECT_EQ(Grid->Row(), Top);
}

// Shift stays down from its first press until after the Shift+Tab check, across the change of
// options, so the same key is seen first without and then with range select.
TEST_F(GridInputTest, ShiftArrowsGrowTheSelectionOnlyUnderRangeSelect) {
    Grid->SetCurrentCell(2, 5, true, true);
    InputKey(VK_SHIFT, true);
    InputKey(VK_DOWN, true);
    InputKey(VK_DOWN, false);
    Application()->ProcessMessages();
    EXPECT_EQ(Grid->Row(), 6) << "without range select Shift+Down moves the cell";
    EXPECT_FALSE(Grid->HasRangeSelection());

    // From cell 2:6 the anchor goes down to 2:7 and right to 3:7. Column 3 refuses the focus, but
    // that rule binds the current cell and not the anchor.
    Grid->SetOptions(Grid->Options() | TGridOptionsKx{goRangeSelectKx, goTabsKx});
    InputKey(VK_DOWN, true);
    InputKey(VK_DOWN, false);
    InputKey(VK_RIGHT, true);
    InputKey(VK_RIGHT, false);
    Application()->ProcessMessages();
    EXPECT_EQ(Grid->Col(), 2);
    EXPECT_EQ(Grid->Row(), 6) << "the current cell stays";
    EXPECT_EQ(Grid->AnchorCell(), (TGridCoord{3, 7})) << "the anchor moves, refusing column or not";
    EXPECT_EQ(Grid->SelectionGridRect(), (TGridRect{2, 6, 3, 7}));

    // Kept: Shift+Tab does nothing under range select, since the anchor branch takes every
    // Shift key.
    Word Tab = VK_TAB;
    Grid->KeyDown(Tab, TShiftState{ssShift});
    EXPECT_EQ(Grid->Col(), 2);
    EXPECT_EQ(Grid->AnchorCell(), (TGridCoord{3, 7}));
    // Shift has to be released before Down is pressed; otherwise the key would move the anchor
    // again instead of the current cell.
    InputKey(VK_SHIFT, false);
    InputKey(VK_DOWN, true);
    InputKey(VK_DOWN, false);
    Application()->ProcessMessages();
    EXPECT_EQ(Grid->Row(), 7);
    EXPECT_FALSE(Grid->HasRangeSelection()) << "a plain move collapses the selection";
}

TEST_F(GridInputTest, LeftAndRightScrollUnderRowSelect) {
    // Twenty columns of 50 are far wider than the client, which gives the grid something to
    // scroll. The six columns of SetUp fit beside the fixed one and would leave the left column at
    // 1.
    Grid->SetRolColCount(20);
    Application()->ProcessMessages();
    Grid->SetOptions(Grid->Options() | TGridOptionsKx{goRowSelectKx});
    Grid->SetCurrentCell(2, 5, true, true);
    // The current cell in column 2 must not have scrolled the grid, or the two steps below would
    // start from another left column.
    ASSERT_EQ(Grid->GetLeftRolCol(), 1);
    Word Key = VK_RIGHT;
    Grid->KeyDown(Key, {});
    EXPECT_EQ(Grid->GetLeftRolCol(), 2) << "one line right";
    EXPECT_EQ(Grid->Col(), 2) << "the current cell stays";
    Key = VK_LEFT;
    Grid->KeyDown(Key, {});
    EXPECT_EQ(Grid->GetLeftRolCol(), 1);
    EXPECT_EQ(Grid->Col(), 2);
}

TEST_F(GridInputTest, OutOfRangeCellsRaiseAndChangeNothing) {
    Grid->SetCurrentCell(2, 5, true, true);
    // Valid indexes run from 0 to 6 for columns and from 0 to 40 for rows, the fixed ones
    // included. The table takes the nearest value outside each of the four limits, with the other
    // index valid.
    const struct { int Col, Row; } Bad[] = {{-1, 5}, {7, 5}, {2, -1}, {2, 41}};
    for (const auto& B : Bad) {
        // The exception is caught by hand and not with EXPECT_THROW because the message is checked
        // as well. It differs between the two setters: the anchor's names its method.
        try {
            Grid->SetCurrentCell(B.Col, B.Row, true, true);
            ADD_FAILURE() << "no exception for " << B.Col << ":" << B.Row;
        } catch (const EInvalidGridOperationKx& E) {
            EXPECT_EQ(E.Message(), u"Grid index out of range");
        }
        try {
            Grid->SetAnchorCell(B.Col, B.Row, true);
            ADD_FAILURE() << "no exception for the anchor at " << B.Col << ":" << B.Row;
        } catch (const EInvalidGridOperationKx& E) {
            EXPECT_EQ(E.Message(), u"TCustomGridKx.SetAnchorCell: Grid index out of range");
        }
        // Checked after both failed calls, so a setter that stored its value before testing the
        // range would show up here.
        EXPECT_EQ(Grid->Col(), 2);
        EXPECT_EQ(Grid->Row(), 5);
        EXPECT_EQ(Grid->AnchorCell(), (TGridCoord{2, 5}));
    }
    Grid->SetAnchorCell(0, 0, true);
    EXPECT_EQ(Grid->AnchorCell(), (TGridCoord{0, 0})) << "the anchor may sit on a fixed cell";
}

TEST_F(GridInputTest, APressBelowTheLastRowReportsRowMinusOneAndMakesNoClick) {
    // With five rows the cells end at y = 120 and x = 350, so y = 200 is below the rows but still
    // beside column 2, while x = 390 is outside the columns as well.
    Grid->SetRolRowCount(5); // rows end at 120
    Application()->ProcessMessages();
    const TPoint P = CellCenter(2, 3);
    Press(P.X, P.Y, true);
    Press(P.X, P.Y, false);
    ASSERT_EQ(Grid->Clicks.size(), 1u);
    EXPECT_EQ(Grid->Clicks[0].Cell, (TGridCoord{2, 3}));
    EXPECT_EQ(Grid->Col(), 2);

    Grid->Downs.clear();
    Grid->Clicks.clear();
    // A second has to pass, or the next press could count as the second half of a double click.
    Tick(1000);
    // The two coordinates are resolved separately: the column is found and the row is -1. One
    // valid coordinate is enough for the press to be reported, but not for a click.
    Press(P.X, 200, true);
    Press(P.X, 200, false);
    ASSERT_EQ(Grid->Downs.size(), 1u);
    EXPECT_EQ(Grid->Downs[0].Cell, (TGridCoord{2, -1}));
    EXPECT_TRUE(Grid->Clicks.empty());
    EXPECT_EQ(Grid->Row(), 3) << "the current cell stays";

    // Here both coordinates are -1, and the press is not reported at all. The list still holds the
    // one entry of the press before.
    Press(390, 200, true, mbRight);
    Press(390, 200, false, mbRight);
    EXPECT_EQ(Grid->Downs.size(), 1u) << "a press outside every cell reports nothing";
    EXPECT_EQ(Grid->MouseDownCell(), (TGridCoord{-1, -1}));
}

// Press does not advance the clock, so the second press follows the first at the same virtual
// time. The two presses give three click events, of which the second carries ssDouble. Column 4 is
// used because 3 refuses the focus.
TEST_F(GridInputTest, AQuickSecondPressIsADoubleClickOnTheCell) {
    const TPoint P = CellCenter(4, 2);
    Press(P.X, P.Y, true);
    Press(P.X, P.Y, false);
    Press(P.X, P.Y, true);
    Press(P.X, P.Y, false);
    ASSERT_EQ(Grid->Clicks.size(), 3u) << "click, double click, click";
    EXPECT_FALSE(Grid->Clicks[0].Double);
    EXPECT_TRUE(Grid->Clicks[1].Double);
}

TEST_F(GridInputTest, ADragHeldOutsideExtendsTheSelectionOneCellPerTick) {
    // Twelve rolling columns follow the fixed one, so the contra column has index 13 and 12 is the
    // furthest the drag may reach.
    Grid->SetRolColCount(12);
    Grid->SetContraColCount(1);
    Grid->SetOptions(Grid->Options() | TGridOptionsKx{goRangeSelectKx});
    Application()->ProcessMessages();
    const TPoint P = CellCenter(2, 4);
    Press(P.X, P.Y, true);
    ASSERT_EQ(Grid->GridState(), gsSelectingKx);
    const TPoint Q = CellCenter(4, 4);
    MoveTo(Q.X, Q.Y);
    EXPECT_EQ(Grid->AnchorCell(), (TGridCoord{4, 4})) << "the drag selects";
    EXPECT_EQ(Grid->Col(), 2);

    // Five pixels past the contra start the pointer is out of the rolling area but still inside
    // the grid. From here the anchor is moved by the timer while the mouse rests.
    const int Right = Grid->HorzAxis()->ContraStart() + 5;
    MoveTo(Right, Q.Y);
    // Taken after the move, so the steps are counted from wherever the move itself left the
    // anchor.
    const int Before = Grid->AnchorCell().X;
    // 59 ms and then 1 ms more pin the first step to exactly 60 ms; the next full 60 ms bring the
    // second.
    Tick(59);
    EXPECT_EQ(Grid->AnchorCell().X, Before) << "nothing before the first 60 ms";
    Tick(1);
    EXPECT_EQ(Grid->AnchorCell().X, Before + 1);
    Tick(60);
    EXPECT_EQ(Grid->AnchorCell().X, Before + 2);
    // Twenty more steps are more than the twelve columns need, so the surplus ticks show that the
    // anchor stops at the last rolling column.
    for (int I = 0; I < 20; ++I) {
        Tick(60);
    }
    EXPECT_EQ(Grid->AnchorCell().X, 12) << "the last non-contra column, never the contra one";
    EXPECT_EQ(Grid->AnchorCell().Y, 4);
    EXPECT_FALSE(RectIsEmpty(Grid->CalcCellRect(12, 4))) << "the anchor was scrolled into view";

    // The release must end the state and stop the timer, or the anchor would go on moving without
    // a button held. The selection runs from the current cell in column 2 to the anchor in column
    // 12, within row 4.
    Press(Right, Q.Y, false);
    EXPECT_EQ(Grid->GridState(), gsNormalKx);
    EXPECT_FALSE(Grid->GridTimer()->Enabled());
    EXPECT_EQ(Grid->SelectionGridRect(), (TGridRect{2, 4, 12, 4}));
}

TEST_F(GridInputTest, CancelModeEndsTheSelectingDrag) {
    Grid->SetOptions(Grid->Options() | TGridOptionsKx{goRangeSelectKx});
    const TPoint P = CellCenter(2, 4);
    Press(P.X, P.Y, true);
    ASSERT_TRUE(Grid->GridTimer()->Enabled());
    // The button is still down when the mode is cancelled, so the drag has to end without waiting
    // for a release. The release further down merely balances the injected press.
    Grid->CancelMode();
    EXPECT_EQ(Grid->GridState(), gsNormalKx);
    EXPECT_FALSE(Grid->GridTimer()->Enabled());
    Press(P.X, P.Y, false);
}

TEST_F(GridInputTest, ShiftClickMovesTheAnchor) {
    Grid->SetOptions(Grid->Options() | TGridOptionsKx{goRangeSelectKx});
    // The current cell 2:2 is the fixed end of the range. The click at 5:6 with Shift held moves
    // the other end and gives the rectangle 2, 2, 5, 6.
    Grid->SetCurrentCell(2, 2, true, true);
    const TPoint P = CellCenter(5, 6);
    InputKey(VK_SHIFT, true);
    Press(P.X, P.Y, true);
    Press(P.X, P.Y, false);
    InputKey(VK_SHIFT, false);
    Application()->ProcessMessages();
    EXPECT_EQ(Grid->SelectionGridRect(), (TGridRect{2, 2, 5, 6}));
}

TEST_F(GridInputTest, TheWheelScrollsByRowAndByPageAndLeavesTheCurrentCell) {
    Grid->SetCurrentCell(2, 3, true, true);
    const TPoint P = CellCenter(2, 3);
    // The pointer is put over the grid before the wheel turns. The injected input takes screen
    // coordinates, hence the conversion.
    InputMouseMove(Screen(P.X, P.Y));
    InputMouseWheel(-WHEEL_DELTA, Screen(P.X, P.Y));
    Application()->ProcessMessages();
    EXPECT_EQ(Grid->GetTopRolRow(), 2) << "one row per notch";
    EXPECT_EQ(Grid->Row(), 3);

    // From here the scroll methods are called directly, which lets the test check their result
    // too. With Ctrl the step is the 14 whole rows: 2 + 14 = 16, and back to 2.
    EXPECT_TRUE(Grid->ScrollOnWheelDown(TShiftState{ssCtrl}, P));
    EXPECT_EQ(Grid->GetTopRolRow(), 16) << "Ctrl: the row after the last whole one (2..15 show)";
    EXPECT_TRUE(Grid->ScrollOnWheelUp(TShiftState{ssCtrl}, P));
    EXPECT_EQ(Grid->GetTopRolRow(), 2) << "a page back";
    EXPECT_TRUE(Grid->ScrollOnWheelUp({}, P));
    EXPECT_EQ(Grid->GetTopRolRow(), 1);
    // At the top there is nothing left to scroll, and the method still answers true.
    EXPECT_TRUE(Grid->ScrollOnWheelUp({}, P));
    EXPECT_EQ(Grid->GetTopRolRow(), 1) << "the top stays";
    EXPECT_EQ(Grid->Row(), 3);

    bool Asked = false;
    // By setting Handled the handler takes over the wheel: the method still answers true, but the
    // top row stays at 1.
    Grid->OnMouseWheelDown = [&Asked](TObject*, TShiftState, const TPoint&, bool& Handled) {
        Asked = true;
        Handled = true;
    };
    EXPECT_TRUE(Grid->ScrollOnWheelDown({}, P));
    EXPECT_TRUE(Asked);
    EXPECT_EQ(Grid->GetTopRolRow(), 1) << "a handler that takes the wheel stops the scroll";
}

TEST_F(GridInputTest, RightToLeftClicksHitTheCellUnderTheLastPixel) {
    Grid->SetBiDiMode(bdRightToLeft);
    Application()->ProcessMessages();
    // Mirrored, the higher column lies to the left, so the pixel before Left belongs to column 3
    // and the one at Right to column 1. Right itself is outside the cell, as in any such
    // rectangle.
    const TRect R = Grid->CalcCellRect(2, 3);
    // The first and the last pixel of the mirrored rectangle belong to the cell.
    EXPECT_EQ(Grid->MouseCoord(R.Left, R.Top), (TGridCoord{2, 3}));
    EXPECT_EQ(Grid->MouseCoord(R.Right - 1, R.Top), (TGridCoord{2, 3}));
    EXPECT_EQ(Grid->MouseCoord(R.Left - 1, R.Top), (TGridCoord{3, 3}));
    EXPECT_EQ(Grid->MouseCoord(R.Right, R.Top), (TGridCoord{1, 3}));
    // A hit test one pixel off would land in column 3, which refuses the focus, and column 2 would
    // not become current.
    Press(R.Left, R.Top + 2, true);
    Press(R.Left, R.Top + 2, false);
    EXPECT_EQ(Grid->Col(), 2) << "a click on the cell's leftmost pixel selects it";
}

// ---- hot tracking over the frame and the look switch

class THotTrackGrid : public TCustomGridKx {
public:
    // Lets the fixed cells be tracked too and rules out just the index -1, which stands for no
    // cell.
    bool IsCellHotTrackable(int ACol, int ARow) override { return ACol >= 0 && ARow >= 0; }
    // Counts the call and passes it on, because the inherited method does the refreshing that the
    // look switch test checks.
    void RefreshOnStyleNotification(TMessage& Message) override {
        ++Refreshes;
        TCustomGridKx::RefreshOnStyleNotification(Message);
    }
    int Refreshes = 0;
};

// Unlike the fixture above, this one keeps the grid's border, since the frame is what the mouse
// has to move over. Nothing here depends on time, so there is no virtual clock.
class GridFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        Form = NewGridTestForm();
        Grid = New<THotTrackGrid>(Form);
        Grid->SetBounds(10, 10, 300, 200); // with its single border: a frame around the cells
        Grid->SetParent(Form);
        ShowGridTestForm(Form);
    }
    void TearDown() override { Form->Free(); }

    TForm* Form = nullptr;
    THotTrackGrid* Grid = nullptr;
};

// Non-client mouse moves never reached the hot tracking: moving out over the grid's frame left the
// last cell hot. They carry screen coordinates.
TEST_F(GridFrameTest, MouseMovesOverTheFrameTrackTheHotCell) {
    MouseMoveOver(Grid, RectCenter(Grid->CalcCellRect(2, 2)));
    ASSERT_EQ(Grid->HotTrackCell(), (TGridCoord{2, 2}));
    // One pixel to the left of the client area is on the border. ClientToScreen is needed because
    // the message is read in screen coordinates.
    const TPoint Frame = Grid->ClientToScreen(TPoint{-1, 30});
    Grid->Perform(WM_NCMOUSEMOVE, HTBORDER, MakeLParam(Frame.X, Frame.Y));
    EXPECT_EQ(Grid->HotTrackCell(), (TGridCoord{-1, -1})) << "no cell under the frame";
    // The hit code stays HTBORDER while the point lies over a cell, which shows that the cell is
    // found from the coordinates and not from the code.
    const TPoint Cell = Grid->ClientToScreen(RectCenter(Grid->CalcCellRect(3, 1)));
    Grid->Perform(WM_NCMOUSEMOVE, HTBORDER, MakeLParam(Cell.X, Cell.Y));
    EXPECT_EQ(Grid->HotTrackCell(), (TGridCoord{3, 1}));
}

// The grid ignored the look switch: button faces cached in the old look stayed in the shared
// cache and the colours it paints stayed those of the last paint.
TEST_F(GridFrameTest, ALookSwitchClearsTheButtonCacheAndFetchesTheColoursAgain) {
    // The test sets up the shared button cache itself and gives it up again in its last line, so
    // the two calls have to stay paired.
    InitButtonBitmapCacheKx();
    TButtonBitmapInfoKx Info;
    Info.Size = {13, 13};
    Info.BitmapType = bcsCheckboxKx;
    ButtonsBitmapCache()->GetButtonBitmap(Info);
    // Exactly one entry means the bitmap just asked for is the whole content, so the zero after
    // the switch is due to the clearing.
    ASSERT_EQ(ButtonsBitmapCache()->Count(), 1);
    // SetColor alone does not reach InternalColor; the assertion below makes sure the value is
    // stale before the switch has to fetch it.
    Grid->SetColor(clYellow);
    ASSERT_NE(Grid->InternalColor(), clYellow) << "not painted since";
    {
        // The scope switches the look on construction and back at the closing brace, and the grid
        // is told both times. That is why the second refresh is counted outside the block.
        const TStyleServicesScope Look(true);
        EXPECT_EQ(Grid->Refreshes, 1) << "the hook of descendants";
        EXPECT_EQ(ButtonsBitmapCache()->Count(), 0);
        EXPECT_EQ(Grid->InternalColor(), clYellow);
    }
    EXPECT_EQ(Grid->Refreshes, 2) << "and back";
    DoneButtonBitmapCacheKx();
}

} // namespace
} // namespace kx::test
