// The data grid's drag gestures: column sizing traced or by the line, column moving by the titles,
// record moving in the indicator column, and their cancellation.
#include "tests/dbgrid/DBGridKxMouseTestSupport.h"

#include "gridbase/GridToolWindowsKx.h"

#include <vector>

namespace kx::test {

TEST_F(DBGridMouseFixture, GestureTracedSizingToZeroLeavesOnePixel) {
    Grid->SetOptionsKx(Grid->OptionsKx() | TDBGridKxOptions{dghTraceColSizing});
    const int GridCol = Grid->IndicatorOffset() + 1;
    const TRect R = Grid->CalcCellRect(GridCol, 0);
    const TPoint Edge = TitleEdge(GridCol);
    Press(Edge);
    EXPECT_EQ(Grid->GridState(), gsColSizingKx);
    Move(TPoint{Edge.X + 15, Edge.Y});
    EXPECT_EQ(Grid->GetColWidthAt(GridCol), R.Width() + 15) << "traced: the width follows every move";
    Move(TPoint{R.Left - 20, Edge.Y});
    EXPECT_EQ(Grid->GetColWidthAt(GridCol), 1);
    Release(TPoint{R.Left - 20, Edge.Y});
    Settle();
    EXPECT_EQ(Grid->GetColWidthAt(GridCol), 1);
    EXPECT_EQ(Grid->GridState(), gsNormalKx);
    EXPECT_FALSE(Grid->MouseCapture());
}

// The dotted line: the width is set at the release only, and not when the line ends 1 pixel or
// less from the column's left edge.
TEST_F(DBGridMouseFixture, GestureLineSizingSetsTheWidthAtTheReleaseAndNotAtOnePixel) {
    const int GridCol = Grid->IndicatorOffset() + 1;
    const TRect R = Grid->CalcCellRect(GridCol, 0);
    const int Width = Grid->GetColWidthAt(GridCol);
    const TPoint Edge = TitleEdge(GridCol);
    Press(Edge);
    Move(TPoint{Edge.X + 20, Edge.Y});
    EXPECT_EQ(Grid->GetColWidthAt(GridCol), Width) << "not while the line moves";
    Release(TPoint{Edge.X + 20, Edge.Y});
    Settle();
    EXPECT_EQ(Grid->GetColWidthAt(GridCol), Width + 20);
    for (int Left : {1, 0, -5}) {
        const TPoint Edge2 = TitleEdge(GridCol);
        Press(Edge2);
        // The line keeps its distance from the pointer.
        const int X = R.Left + Left - (Grid->SizingPos() - Edge2.X);
        Move(TPoint{X, Edge2.Y});
        Release(TPoint{X, Edge2.Y});
        Settle();
        EXPECT_EQ(Grid->GetColWidthAt(GridCol), Width + 20) << Left;
    }
    EXPECT_EQ(Grid->GridState(), gsNormalKx);
}

// Esc's cancel mode in the middle of sizing and of a column move leaves everything as it was.
TEST_F(DBGridMouseFixture, GestureCancelModeEndsSizingAndColumnMoving) {
    const int GridCol = Grid->IndicatorOffset() + 1;
    const int Width = Grid->GetColWidthAt(GridCol);
    const TPoint Edge = TitleEdge(GridCol);
    Press(Edge);
    Move(TPoint{Edge.X + 20, Edge.Y});
    Grid->Perform(WM_CANCELMODE, 0, 0);
    EXPECT_EQ(Grid->GridState(), gsNormalKx);
    Release(TPoint{Edge.X + 20, Edge.Y});
    Settle();
    EXPECT_EQ(Grid->GetColWidthAt(GridCol), Width);

    int Moves = 0;
    Grid->OnColumnMoved = [&](TObject*, int, int) { ++Moves; };
    Press(TitleAt(0));
    Move(TitleAt(2));
    EXPECT_EQ(Grid->GridState(), gsColMovingKx);
    Grid->Perform(WM_CANCELMODE, 0, 0);
    EXPECT_EQ(Grid->GridState(), gsNormalKx);
    EXPECT_FALSE(Grid->GridTimer()->Enabled());
    EXPECT_FALSE(Grid->MouseCapture());
    Release(TitleAt(2));
    Settle();
    EXPECT_EQ(Moves, 0);
    EXPECT_EQ(Column(0)->FieldName(), u"Id");
}

// A column moved by its title follows in the columns; OnColumnMoved gets data indexes. Dropped on
// the middle of a title left of it, the column goes after that one.
TEST_F(DBGridMouseFixture, GestureColumnMovedByItsTitle) {
    std::vector<std::pair<int, int>> Moves;
    Grid->OnColumnMoved = [&](TObject*, int From, int To) { Moves.emplace_back(From, To); };
    Press(TitleAt(3));
    Move(TitleAt(1));
    Release(TitleAt(1));
    Settle();
    EXPECT_EQ(Moves, (std::vector<std::pair<int, int>>{{3, 2}}));
    EXPECT_EQ(Column(1)->FieldName(), u"Name");
    EXPECT_EQ(Column(2)->FieldName(), u"Done");
    EXPECT_EQ(Column(3)->FieldName(), u"Code");
    EXPECT_EQ(Grid->DBGridKxState(), dgsNormal);
}

// Record moving by the indicator: the indicator, bookmark selection and dghRecordMoving.
class DBGridRecordMoveTest : public DBGridMouseFixture {
protected:
    void SetUp() override {
        DBGridMouseFixture::SetUp();
        Grid->SetOptionsKx(Grid->OptionsKx() | TDBGridKxOptions{dghRecordMoving});
        Application()->ProcessMessages();
        Top = Grid->TopDataOffset();
    }
    std::vector<int> Ids(int Count) {
        std::vector<int> Result;
        Table->DisableControls();
        const TBookmark Mark = Table->GetBookmark();
        Table->First();
        for (int I = 0; I < Count && !Table->Eof(); ++I, Table->Next()) {
            Result.push_back(Table->FieldByName(u"Id")->AsInteger());
        }
        Table->GotoBookmark(Mark);
        Table->EnableControls();
        return Result;
    }
    TPoint Indicator(int DataRow) { return At(0, Top + DataRow); }
    void Drag(int From, int To, TShiftState Shift = {}) {
        Press(Indicator(From), Shift);
        Move(Indicator(To));
        Release(Indicator(To));
        Settle();
    }
    int Top = 0;
};

TEST_F(DBGridRecordMoveTest, GestureRecordMovedByTheIndicator) {
    Drag(1, 4);
    EXPECT_EQ(Ids(6), (std::vector<int>{1, 3, 4, 5, 2, 6}));
    EXPECT_EQ(Grid->DBGridKxState(), dgsNormal);
    EXPECT_FALSE(SharedGridMoveLine()->Visible());
    EXPECT_FALSE(Grid->GridTimer()->Enabled());
    Drag(4, 0);
    EXPECT_EQ(Ids(6), (std::vector<int>{2, 1, 3, 4, 5, 6}));
    Drag(2, 2);
    EXPECT_EQ(Ids(6), (std::vector<int>{2, 1, 3, 4, 5, 6})) << "dropped on its own row";
    Drag(0, 3, TShiftState{ssCtrl});
    EXPECT_EQ(Ids(6), (std::vector<int>{2, 1, 3, 4, 5, 6})) << "never with Ctrl";
}

// The table is asked with the number of the drop row and level -1; a refusal keeps the line where
// it was and drops nothing.
TEST_F(DBGridRecordMoveTest, GestureRecordMoveAsksOnMoveRecordsAndARefusalKeepsTheLine) {
    struct Call {
        int Count;
        int ToRecNo;
        int Level;
        bool CheckOnly;
        bool operator==(const Call&) const = default;
    };
    std::vector<Call> Calls;
    int Refuse = 0;
    Grid->OnMoveRecords = [&](TObject*, TBookmarkListKx* List, int ToRecNo, int Level, bool CheckOnly) {
        Calls.push_back(Call{List->Count(), ToRecNo, Level, CheckOnly});
        return ToRecNo != Refuse;
    };
    Refuse = 4;
    Press(Indicator(1));
    Move(Indicator(2));
    EXPECT_EQ(Grid->MoveRowDest(), Top + 2);
    Move(Indicator(3));
    EXPECT_EQ(Grid->MoveRowDest(), Top + 2) << "refused: the line stays";
    EXPECT_TRUE(SharedGridMoveLine()->Visible());
    Release(Indicator(3));
    Settle();
    EXPECT_EQ(Calls, (std::vector<Call>{{1, 3, -1, true}, {1, 4, -1, true}, {1, 4, -1, true}, {1, 3, -1, false}}));
    EXPECT_EQ(Ids(3), (std::vector<int>{1, 2, 3})) << "the handler moved nothing";
}

// With bookmark selection, only a selected row starts the move, and all selected rows go.
TEST_F(DBGridRecordMoveTest, GestureRecordMoveWithBookmarkSelectionStartsOnASelectedRowOnly) {
    Grid->SetOptions(Grid->Options() | TDBGridOptions{dgMultiSelect});
    Application()->ProcessMessages();
    Click(Indicator(1), TShiftState{ssCtrl});
    Click(Indicator(2), TShiftState{ssCtrl});
    Settle();
    ASSERT_EQ(Grid->SelectedRows()->Count(), 2);
    Press(Indicator(4));
    EXPECT_NE(Grid->DBGridKxState(), dgsRowMoving) << "an unselected row";
    Release(Indicator(4));
    Settle();
    Click(Indicator(1), TShiftState{ssCtrl});
    Click(Indicator(2), TShiftState{ssCtrl});
    Settle();
    ASSERT_EQ(Grid->SelectedRows()->Count(), 2);
    Press(Indicator(1));
    EXPECT_EQ(Grid->DBGridKxState(), dgsRowMoving);
    Move(Indicator(5));
    Release(Indicator(5));
    Settle();
    EXPECT_EQ(Ids(7), (std::vector<int>{1, 4, 5, 6, 2, 3, 7})) << "both take the drop row's place";
}

// Cancel mode in the middle of a record move: no move, the line hidden, the timer stopped, the
// capture released.
TEST_F(DBGridRecordMoveTest, GestureCancelModeEndsARecordMove) {
    Press(Indicator(1));
    Move(Indicator(4));
    ASSERT_EQ(Grid->DBGridKxState(), dgsRowMoving);
    ASSERT_TRUE(Grid->GridTimer()->Enabled());
    Grid->Perform(WM_CANCELMODE, 0, 0);
    EXPECT_EQ(Grid->DBGridKxState(), dgsNormal);
    EXPECT_FALSE(Grid->GridTimer()->Enabled());
    EXPECT_FALSE(Grid->MouseCapture());
    EXPECT_FALSE(Grid->Tracking());
    EXPECT_FALSE(SharedGridMoveLine()->Visible());
    Release(Indicator(4));
    Settle();
    EXPECT_EQ(Ids(5), (std::vector<int>{1, 2, 3, 4, 5}));
}

} // namespace kx::test

namespace kx::test {

// In record-buffer mode a record dragged below the rows moves the record window on the timer;
// the drop asks for the record number of the last row shown then.
TEST_F(DBGridRecordMoveTest, GestureRecordMoveScrollsTheRecordWindow) {
    Grid->SetTryUseMemTableInt(false);
    Grid->SetDataSourceProp(nullptr);
    Bind();
    Application()->ProcessMessages();
    ASSERT_FALSE(Grid->UsesMemTable());
    const int Rows = Grid->DataRowCount();
    ASSERT_LT(Rows, 20);
    std::vector<std::pair<int, bool>> Calls;
    Grid->OnMoveRecords = [&](TObject*, TBookmarkListKx*, int ToRecNo, int, bool CheckOnly) {
        Calls.emplace_back(ToRecNo, CheckOnly);
        return true;
    };
    Top = Grid->TopDataOffset();
    Press(Indicator(1));
    ASSERT_EQ(Grid->DBGridKxState(), dgsRowMoving);
    const TPoint Below{Indicator(1).X, Grid->ClientHeight() + 10};
    Move(Below);
    for (int I = 0; I < 3; ++I) {
        Clock.Advance(60);
        Application()->ProcessMessages();
    }
    EXPECT_GT(CurrentId(), Rows) << "the window moved on";
    Release(Below);
    Settle();
    ASSERT_FALSE(Calls.empty());
    EXPECT_FALSE(Calls.back().second);
    EXPECT_GT(Calls.back().first, Rows);
    EXPECT_EQ(Grid->DBGridKxState(), dgsNormal);
    EXPECT_FALSE(Grid->GridTimer()->Enabled());
}

} // namespace kx::test
