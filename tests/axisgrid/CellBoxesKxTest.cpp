// The layout of a cell's in-cell box and the buffer of boxes of the visible cells.
#include "axisgrid/AxisBarPartsKx.h"
#include "tests/axisgrid/AxisGridTestSupport.h"

#include "axisgrid/AxisGridRoutinesKx.h"
#include "gridbase/ControlPaintKx.h"
#include "platform/rtl/Exceptions.h"

namespace kx::test {

namespace {

// Checks how a grid divides a cell between its data and its buttons, and how it keeps such boxes
// for the cells on screen. The layout tests build one bar from a table case, let FillCellPlaceBox
// fill a box the test owns, and compare the children's rectangles and hit results. The buffer
// tests set up a grid with fixed, scrolling and contra rows and follow the translation from grid
// to buffer coordinates, the refill after a scroll and the capacity after a resize. Neither group
// opens the table, since layout depends on the bars and the grid's dimensions alone.
struct TButtonSpec {
    // 0 asks for the grid's own editor button width.
    int Width;
    bool Left;
};

// The fields down to CellWidth are the input; Expected is what the box must hold afterwards,
// including the number of children.
struct TLayoutCase {
    const char* Name;
    bool Flat;
    bool Cells3D;
    // When false, the main and further edit buttons get no child in the box, even if they are
    // visible.
    bool ShowEditButtons;
    int MainWidth;               // -1: main button hidden
    std::vector<int> EditWidths; // further edit buttons
    std::vector<TButtonSpec> CellButtons;
    int CellWidth;
    // Expected left/right of the children in order: data, then the other children as added
    // (main, further, cell buttons in collection order).
    std::vector<std::pair<int, int>> Expected;
};

} // namespace

class CellBoxLayoutTest : public AxisGridFixture {
protected:
    // Replaces the grid's bars with a single one built from the case. The collection owns the bar,
    // so the pointer is good only until the next call clears it.
    TAxisBarKx* MakeBar(const TLayoutCase& C) {
        Grid->AxisBars()->Clear();
        TAxisBarKx* Bar = Grid->AxisBars()->Add();
        Bar->SetAlwaysShowEditButton(C.ShowEditButtons);
        Bar->EditButton()->SetVisible(C.MainWidth >= 0);
        // A hidden main button has MainWidth -1, which becomes width 0 here.
        Bar->EditButton()->SetWidth(std::max(0, C.MainWidth));
        for (int W : C.EditWidths) {
            TEditButtonKx* B = Bar->EditButtons()->Add();
            B->SetVisible(true);
            B->SetWidth(W);
        }
        for (const TButtonSpec& S : C.CellButtons) {
            auto* B = static_cast<TCellButtonKx*>(Bar->CellButtons()->Add());
            B->SetWidth(S.Width);
            B->SetHorzPlacement(S.Left ? ebhpLeftKx : ebhpRightKx);
        }
        // Lower than the 20 pixel cells used here, so height is not a limit unless a test raises
        // it.
        Bar->SetInplaceEditorButtonHeight(18);
        return Bar;
    }
};

TEST_F(CellBoxLayoutTest, FillCellPlaceBoxPlacesDataAndButtons) {
    // A non-flat button of width 0 is expected to be as wide as a vertical scroll bar.
    const int Sys = GetSystemMetrics(SM_CXVSCROLL);
    const int FlatW = FlatEditButtonFaceWidth(); // the grid's editor button width when flat
    // Right-hand buttons are measured back from the cell's edge. In the second case, with width
    // 200, the cell button of 10 takes 190 to 200, the further button of 12 takes 178 to 190 and
    // the main one of 15 takes 163 to 178; the left button of 16 leaves the data 16 to 163. In the
    // flat case width 7 becomes 9.
    const TLayoutCase Cases[] = {
        {"two left cell buttons put the data at 36",
         false,
         false,
         false,
         -1,
         {},
         {{16, true}, {20, true}},
         200,
         {{36, 200}, {0, 16}, {16, 36}}},
        {"edit buttons follow the data, right cell buttons come last",
         false,
         false,
         true,
         15,
         {12},
         {{10, false}, {16, true}},
         200,
         {{16, 163}, {163, 178}, {178, 190}, {190, 200}, {0, 16}}},
        {"buttons wider than the cell leave no data",
         false,
         false,
         false,
         -1,
         {},
         {{20, true}, {20, false}},
         30,
         {{20, 20}, {0, 20}, {20, 40}}},
        {"width 0 takes the grid's editor button width",
         false,
         false,
         false,
         -1,
         {},
         {{0, false}},
         100,
         {{0, 100 - Sys}, {100 - Sys, 100}}},
        {"flat classic buttons grow by the flat extra",
         true,
         false,
         true,
         -1,
         {7, 0},
         {},
         100,
         {{0, 100 - 9 - (FlatW + 1)}, {100 - 9 - (FlatW + 1), 100 - (FlatW + 1)}, {100 - (FlatW + 1), 100}}},
        {"a 3-D cell leaves a pixel on each side", false, true, false, -1, {}, {{16, true}}, 100, {{17, 99}, {0, 16}}},
        {"edit buttons stay out while not always shown", false, false, false, 15, {12}, {}, 100, {{0, 100}}},
    };
    for (const TLayoutCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        Grid->SetFlat(C.Flat);
        Grid->Cells3D = C.Cells3D;
        Grid->HandleNeeded();
        Grid->RecreateWnd(); // the editor button width follows Flat when the window is made
        TAxisBarKx* Bar = MakeBar(C);
        auto* Box = New<TInCellPlaceBoxKx>();
        // The cell starts at the origin, so the expected edges need no offset.
        Grid->FillCellPlaceBox(1, 1, TRect{0, 0, C.CellWidth, 20}, Bar, Box);
        // Stops the test on a wrong count, because the loop below indexes Expected by child
        // number.
        ASSERT_EQ(Box->ChildCount(), static_cast<int>(C.Expected.size()));
        // The first child is the data area, which belongs to no button.
        EXPECT_EQ(Box->GetChildItem(0)->Control(), nullptr);
        for (int I = 0; I < Box->ChildCount(); ++I) {
            SCOPED_TRACE(I);
            const TRect& R = Box->GetChildItem(I)->CtrlClientRect();
            EXPECT_EQ(R.Left, C.Expected[I].first);
            EXPECT_EQ(R.Right, C.Expected[I].second);
            EXPECT_EQ(Box->GetChildItem(I)->AreaRect().Left, R.Left);
        }
        Box->Free();
    }
}

TEST_F(CellBoxLayoutTest, ButtonChildrenHitAndHeightIsLimitedToTheCell) {
    // In a cell 100 wide this gives the left cell button 0 to 16, the data 16 to 85 and the main
    // edit button 85 to 100; the probes at 5, 50 and 90 fall into one each.
    TLayoutCase C{"", false, false, true, 15, {}, {{16, true}}, 100, {}};
    TAxisBarKx* Bar = MakeBar(C);
    // Twice the cell's height, so the bottom edge checked below shows the cut to 20.
    Bar->SetInplaceEditorButtonHeight(40);
    auto* Box = New<TInCellPlaceBoxKx>();
    Grid->FillCellPlaceBox(1, 1, TRect{0, 0, 100, 20}, Bar, Box);
    EXPECT_EQ(Box->GetChildAtPos(5, 5)->Control(), Bar->CellButtons()->Items(0));
    EXPECT_EQ(Box->GetChildAtPos(50, 5), Box->GetChildItem(0));
    EXPECT_EQ(Box->GetChildAtPos(90, 5)->Control(), Bar->EditButton());
    EXPECT_EQ(Box->GetChildAtPos(90, 20), nullptr); // below the cell
    EXPECT_EQ(Box->GetChildItem(1)->CtrlClientRect().Bottom, 20);
    // A second pass reuses the children; a pass without a bar leaves none in use.
    TInCellPlaceBoxKx* First = Box->GetChildItem(1);
    Grid->FillCellPlaceBox(1, 1, TRect{0, 0, 100, 20}, Bar, Box);
    EXPECT_EQ(Box->GetChildItem(1), First);
    Grid->FillCellPlaceBox(1, 1, TRect{0, 0, 100, 20}, nullptr, Box);
    EXPECT_EQ(Box->ChildCount(), 0);
    EXPECT_EQ(Box->GetChildAtPos(5, 5), nullptr);
    Box->Free();
}

// A failed assertion throws (it once ended the process), so the message loop can show it.
TEST_F(CellBoxLayoutTest, IndexOutsideTheBufferIsCaught) {
    auto* Box = New<TInCellPlaceBoxKx>();
    Box->AddChild();
    // With one child, 0 is the sole valid index; 1 and -1 are the nearest on either side.
    EXPECT_THROW(Box->GetChildItem(1), EAssertionFailed);
    EXPECT_THROW(Box->GetChildItem(-1), EAssertionFailed);
    EXPECT_THROW(Grid->PlaceBoxList()->GetPlaceBox(1000, 0), EAssertionFailed);
    Box->Free();
}

class PlaceBoxBufferTest : public AxisGridFixture {
protected:
    // The grid comes from the base SetUp, which must run first. Rows are 0 fixed, 1 to 50
    // scrolling and 51 contra, and 120 pixels at 20 a row show only a few of them.
    void SetUp() override {
        AxisGridFixture::SetUp();
        Grid->SetBounds(0, 0, 200, 120);
        Grid->SetFixedColCount(1);
        Grid->SetFixedRowCount(1);
        Grid->SetRolColCount(3);
        Grid->SetRolRowCount(50);
        Grid->SetContraRowCount(1);
        Grid->VertAxis()->SetDefaultCelLen(20);
    }
};

TEST_F(PlaceBoxBufferTest, CoordinatesCoverFixedScrollingAndContraCells) {
    Grid->PlaceBoxList()->ValidateBuffer();
    TGridAxisDataKx* V = Grid->VertAxis();
    V->CheckUpdateRolCelPosArr();
    const int Visible = V->RolLastVisCel() - V->RolStartVisCel() + 1;
    ASSERT_GT(Visible, 0);
    Grid->SetTopRolRow(10);
    // The cell positions have to be brought up to date after the scroll before the visible range
    // is read again.
    V->CheckUpdateRolCelPosArr();
    const int S = V->RolStartVisCel();
    const int VisibleNow = V->RolLastVisCel() - S + 1;
    TCellPlaceBoxVisibleListKx* List = Grid->PlaceBoxList();
    // The buffer skips rows scrolled out of view. If S were 9 with 4 rows visible, grid row 10
    // would map to buffer row 1, row 12 to 3, and the contra row 51 to 5, straight after the
    // visible ones.
    struct {
        int GridRow, BufferRow;
    } const Rows[] = {{0, 0}, {1 + S, 1}, {1 + S + 2, 3}, {51, 1 + VisibleNow}};
    for (const auto& R : Rows) {
        SCOPED_TRACE(R.GridRow);
        EXPECT_EQ(List->GridToPlaceBoxArrayCoord(TGridCoord{2, R.GridRow}).Y, R.BufferRow);
        EXPECT_EQ(List->GridToPlaceBoxArrayCoord(TGridCoord{2, R.GridRow}).X, 2);
    }
    EXPECT_EQ(Grid->PlaceBoxAtCell(2, 51), List->GetPlaceBox(2, 1 + VisibleNow));
}

TEST_F(PlaceBoxBufferTest, ScrollingInvalidatesAndTheBufferNeverShrinks) {
    TCellPlaceBoxVisibleListKx* List = Grid->PlaceBoxList();
    Grid->PlaceBoxAtCell(1, 1);
    EXPECT_TRUE(List->BufferValid());
    const int Cols = List->ColCapacity();
    const int Rows = List->RowCapacity(0);
    // One fixed column and three scrolling ones.
    EXPECT_EQ(Cols, 4);
    Grid->PlaceBoxUpdates = 0;
    Grid->SetTopRolRow(2); // grid row 2 is the second rolling row
    EXPECT_EQ(Grid->GetTopRolRow(), 2);
    // Scrolling just marks the buffer as stale; the next PlaceBoxAtCell refills it.
    EXPECT_FALSE(List->BufferValid());
    Grid->PlaceBoxAtCell(1, 2);
    EXPECT_EQ(Grid->PlaceBoxUpdates, Cols * Rows); // all nine regions again
    // Fewer rows fit now, yet the capacities read before the resize must still hold after the
    // refill.
    Grid->SetBounds(0, 0, 200, 40);
    Grid->PlaceBoxAtCell(1, 1);
    EXPECT_EQ(List->ColCapacity(), Cols);
    EXPECT_EQ(List->RowCapacity(0), Rows);
}

} // namespace kx::test
