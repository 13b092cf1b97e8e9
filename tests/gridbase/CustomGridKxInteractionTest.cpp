// A headless session on a 50 x 20 grid driven only by injected keys and mouse input: range
// selection by keyboard and mouse, typing into a cell, resizing a column and moving it.
#include "gridbase/CustomGridKx.h"

#include "GridFormTestSupport.h"
#include "gridbase/GridToolWindowsKx.h"
#include "gridbase/InplaceEditKx.h"
#include "platform/rtl/Clock.h"
#include "platform/ui/Forms.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>

namespace kx::test {
namespace {

class TSessionGrid : public TCustomGridKx {
public:
    String CellEditText(int ACol, int ARow) override {
        auto It = Texts.find({ACol, ARow});
        return It == Texts.end() ? String() : It->second;
    }
    void SetCellEditText(int ACol, int ARow, const String& Value) override { Texts[{ACol, ARow}] = Value; }

    std::map<std::pair<int, int>, String> Texts;
};

class GridInteractionTest : public ::testing::Test {
protected:
    void SetUp() override {
        Form = NewGridTestForm();
        Grid = New<TSessionGrid>(Form);
        Grid->SetBorderStyle(bsNone);
        Grid->SetRolColCount(50);
        Grid->SetRolRowCount(20);
        Grid->SetOptions(Grid->Options() | TGridOptionsKx{goRangeSelectKx, goTabsKx});
        Grid->SetAlign(alClient);
        Grid->SetParent(Form);
        ShowGridTestForm(Form);
    }
    void TearDown() override { Form->Free(); }

    TPoint Screen(int X, int Y) { return Grid->ClientToScreen(TPoint{X, Y}); }
    void MoveTo(int X, int Y) { MouseMoveOver(Grid, TPoint{X, Y}); }
    void Button(int X, int Y, bool Down) {
        if (Down) {
            Clock.Advance(1000);
        }
        MouseButtonOver(Grid, TPoint{X, Y}, Down);
    }
    void Key(Word VirtualKey) {
        InputKey(VirtualKey, true);
        InputKey(VirtualKey, false);
        Application()->ProcessMessages();
    }
    TPoint Center(int Col, int Row) { return RectCenter(Grid->CalcCellRect(Col, Row)); }

    TVirtualClockScope Clock;
    TForm* Form = nullptr;
    TSessionGrid* Grid = nullptr;
};

TEST_F(GridInteractionTest, SelectTypeResizeAndMove) {
    // Keyboard range selection.
    TPoint P = Center(2, 2);
    Button(P.X, P.Y, true);
    Button(P.X, P.Y, false);
    ASSERT_EQ(Grid->Col(), 2);
    ASSERT_EQ(GetFocus(), Grid->Handle());
    InputKey(VK_SHIFT, true);
    Key(VK_RIGHT);
    Key(VK_RIGHT);
    Key(VK_DOWN);
    InputKey(VK_SHIFT, false);
    Application()->ProcessMessages();
    EXPECT_EQ(Grid->SelectionGridRect(), (TGridRect{2, 2, 4, 3}));
    Key(VK_TAB);
    EXPECT_EQ(Grid->Col(), 3) << "Tab moves on and collapses the selection";
    EXPECT_FALSE(Grid->HasRangeSelection());

    // Mouse range selection.
    P = Center(1, 5);
    const TPoint Q = Center(3, 7);
    Button(P.X, P.Y, true);
    MoveTo(Q.X, Q.Y);
    Button(Q.X, Q.Y, false);
    EXPECT_EQ(Grid->SelectionGridRect(), (TGridRect{1, 5, 3, 7}));
    EXPECT_EQ(Grid->GridState(), gsNormalKx);

    // Typing opens the editor over the current cell; moving on hands the text to the cell.
    Key(u'H');
    Key(u'I');
    ASSERT_NE(Grid->InplaceEditor(), nullptr);
    EXPECT_TRUE(Grid->InplaceEditor()->Visible());
    EXPECT_EQ(Grid->InplaceEditor()->Text(), u"hi");
    Key(VK_DOWN);
    EXPECT_EQ((Grid->Texts[{1, 5}]), u"hi");
    EXPECT_EQ(Grid->Row(), 6);
    EXPECT_FALSE(Grid->InplaceEditor()->Visible());

    // Column 2 (100..150) is widened by its title boundary to 70.
    Button(150, 10, true);
    ASSERT_EQ(Grid->GridState(), gsColSizingKx);
    MoveTo(170, 10);
    Button(170, 10, false);
    EXPECT_EQ(Grid->GetColWidthAt(2), 70);

    // It is dragged by its title onto the right half of column 4; the marker shows the drop.
    Grid->SetCurrentCell(2, 6, true, true);
    Button(130, 10, true);
    ASSERT_EQ(Grid->GridState(), gsColMovingKx);
    const TRect Target = Grid->CalcCellRect(4, 0);
    MoveTo(Target.Right - 5, 10);
    ASSERT_TRUE(SharedGridMoveLine()->Visible());
    EXPECT_TRUE(SharedGridMoveLine()->IsVert());
    EXPECT_EQ(SharedGridMoveLine()->Left() + 3, Screen(Target.Right, 0).X) << "after column 4";
    Button(Target.Right - 5, 10, false);
    EXPECT_FALSE(SharedGridMoveLine()->Visible());
    EXPECT_EQ(Grid->GetColWidthAt(2), 50);
    EXPECT_EQ(Grid->GetColWidthAt(4), 70) << "the widened column now fourth";
    EXPECT_EQ(Grid->Col(), 4) << "the current column went with it";
}

} // namespace
} // namespace kx::test
