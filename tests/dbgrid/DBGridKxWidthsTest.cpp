// Column widths of the data grid: the auto-fit distribution, switching auto-fit, taking widths back
// after the user sized a column, and the optimal widths measured from titles, data and footers.
#include "tests/dbgrid/DBGridKxWidthsTestSupport.h"

#include <array>
#include <numeric>

namespace kx::test {
namespace {

// ---- the auto-fit distribution

struct FitCase {
    std::array<int, 3> Widths;
    std::array<int, 3> MaxWidths;
    std::array<int, 3> MinWidths;
    std::array<bool, 3> AutoFit;
    int CellArea;
    int MinAutoFitWidth;
    std::array<int, 3> Expected;
    const char* What;
};

// Shares are InitWidth x available / sum of shares, to the nearest pixel, halves away from zero.
const FitCase FitCases[] = {
    {{100, 100, 100},
     {0, 0, 0},
     {0, 0, 0},
     {true, true, true},
     301,
     0,
     {100, 100, 101},
     "301 x 100 / 300 gives 100 each; the last takes the pixel left over"},
    {{100, 100, 100},
     {0, 50, 0},
     {0, 0, 0},
     {true, true, true},
     301,
     0,
     {126, 50, 125},
     "the middle stops at its maximum; 251 is shared again, 125.5 rounds up and the last gives one back"},
    {{100, 100, 100},
     {0, 0, 0},
     {0, 200, 0},
     {true, true, true},
     301,
     0,
     {51, 200, 50},
     "the middle's minimum refuses its 100; the others share 101"},
    {{100, 100, 100},
     {0, 0, 0},
     {0, 0, 0},
     {true, true, true},
     500,
     800,
     {267, 267, 266},
     "MinAutoFitWidth 800 beats the 500 px area: the columns fill 800 and the grid scrolls"},
    {{80, 100, 100},
     {0, 0, 0},
     {0, 0, 0},
     {false, true, true},
     301,
     0,
     {80, 111, 110},
     "a column that does not auto-fit keeps its 80; 221 is shared"},
    {{50, 100, 150},
     {0, 0, 0},
     {0, 0, 0},
     {true, true, true},
     600,
     0,
     {100, 200, 300},
     "unequal initial widths keep their proportions"},
};

TEST_F(WidthsFixture, AutoFitSharesTheCellAreaByInitialWidths) {
    SetLines(false, false);
    for (const FitCase& Case : FitCases) {
        SCOPED_TRACE(Case.What);
        Grid->Columns()->Clear();
        Grid->SetAutoFitColWidths(false);
        AddColumns(Case.Widths);
        for (int I = 0; I < 3; ++I) {
            Col(I)->SetMaxWidth(Case.MaxWidths[I]);
            Col(I)->SetMinWidth(Case.MinWidths[I]);
            Col(I)->SetAutoFitColWidth(Case.AutoFit[I]);
        }
        Grid->SetMinAutoFitWidth(Case.MinAutoFitWidth);
        SetCellAreaWidth(Case.CellArea);
        Grid->SetAutoFitColWidths(true);
        EXPECT_EQ(Widths(), Case.Expected);
        EXPECT_EQ(GridColumnsWidth(), std::max(Case.CellArea, Case.MinAutoFitWidth));
    }
}

// With lines and the indicator the columns take what the lines and the indicator leave; the
// grid's cells then fill the area exactly, whatever the line width.
TEST_F(WidthsFixture, AutoFitLeavesRoomForLinesAndIndicator) {
    for (int LineWidth : {1, 3}) {
        SCOPED_TRACE(LineWidth);
        Grid->Columns()->Clear();
        Grid->SetAutoFitColWidths(false);
        SetLines(true, true);
        Grid->SetGridLineWidth(LineWidth);
        AddColumns({100, 100, 100});
        SetCellAreaWidth(301);
        Grid->SetAutoFitColWidths(true);
        EXPECT_EQ(GridColumnsWidth(), 301);
        EXPECT_EQ(Grid->LastVisibleCol(), 3);
    }
}

// Bad input: a negative initial width (a damaged settings file) asks for no share, and a negative
// width that a negative MinWidth let through never reaches the grid.
TEST_F(WidthsFixture, NegativeWidthsNeitherShareNorReachTheGrid) {
    SetLines(false, false);
    AddColumns({100, 100, 100});
    SetCellAreaWidth(301);
    Grid->SetAutoFitColWidths(true);
    Col(0)->SetInitWidth(-100);
    Grid->LayoutChangedNotify();
    EXPECT_EQ(Widths(), (std::array<int, 3>{0, 151, 150}));
    Grid->SetMinAutoFitWidth(-50);
    EXPECT_EQ(Widths(), (std::array<int, 3>{0, 151, 150})) << "a negative minimum is no minimum";

    Grid->SetAutoFitColWidths(false);
    Col(1)->SetMinWidth(-10);
    Col(1)->SetWidth(-5);
    EXPECT_EQ(Col(1)->Width(), 0);
    EXPECT_EQ(Grid->GetColWidthAt(Grid->DataToRawColumn(1)), 0);
    const int Before = Col(2)->Width();
    Col(2)->SetWidth(-1);
    EXPECT_EQ(Col(2)->Width(), Before) << "-1 stores nothing";
}

// ---- switching auto-fit

TEST_F(WidthsFixture, SwitchingAutoFitOffGivesTheInitialWidthsBack) {
    SetLines(false, false);
    AddColumns({100, 60, 80});
    SetCellAreaWidth(480);
    Grid->SetAutoFitColWidths(true);
    EXPECT_EQ(Widths(), (std::array<int, 3>{200, 120, 160}));
    EXPECT_EQ(InitWidths(), (std::array<int, 3>{100, 60, 80}));
    Grid->SetAutoFitColWidths(false);
    EXPECT_EQ(Widths(), (std::array<int, 3>{100, 60, 80}));
    EXPECT_EQ(Grid->GetColWidthAt(Grid->DataToRawColumn(1)), 60);
    // Switching on again starts from the widths the columns have now.
    Col(1)->SetWidth(120);
    Grid->SetAutoFitColWidths(true);
    EXPECT_EQ(InitWidths(), (std::array<int, 3>{100, 120, 80}));
}

// ---- taking widths back after the user sized a column

struct DragCase {
    bool WholeRightPart;
    bool FirstAutoFits;
    int Column;
    int NewWidth;
    std::array<int, 3> ExpectedInit;
    const char* What;
};

// From 100, 100, 101 (initial widths 100 each, a 301 px area).
const DragCase DragCases[] = {
    {false, true, 0, 150, {150, 50, 100}, "wider by half: the neighbour gives up as much"},
    {false, true, 0, 260, {260, 0, 100}, "the neighbour never goes below 0"},
    {false, true, 1, 50, {100, 50, 150}, "narrower: the neighbour takes it"},
    {false, true, 2, 151, {100, 100, 150}, "the last column has no neighbour: 100 x 151 / 101"},
    {true, true, 0, 150, {150, 75, 75}, "the whole right part shrinks: 151 x 100 / 201 each"},
    {true, true, 1, 50, {100, 50, 150}, "the whole right part grows: 151 x 100 / 101"},
    {false, false, 0, 150, {100, 100, 100}, "a column that does not auto-fit takes the new width itself"},
};

TEST_F(WidthsFixture, DraggingUnderAutoFitMovesTheShares) {
    SetLines(false, false);
    for (const DragCase& Case : DragCases) {
        SCOPED_TRACE(Case.What);
        Grid->Columns()->Clear();
        Grid->SetAutoFitColWidths(false);
        AddColumns({100, 100, 100});
        Col(0)->SetAutoFitColWidth(Case.FirstAutoFits);
        TDBGridKxOptions O = Grid->OptionsKx();
        Case.WholeRightPart ? O.Include(dghResizeWholeRightPart) : O.Exclude(dghResizeWholeRightPart);
        Grid->SetOptionsKx(O);
        SetCellAreaWidth(301);
        Grid->SetAutoFitColWidths(true);
        int Events = 0;
        Grid->OnColWidthsChanged = [&](TObject*) { ++Events; };
        DragColumn(Case.Column, Case.NewWidth);
        EXPECT_EQ(InitWidths(), Case.ExpectedInit);
        EXPECT_GE(Events, 1);
        EXPECT_EQ(GridColumnsWidth(), 301) << "the next layout fits the new shares";
        if (!Case.FirstAutoFits) {
            EXPECT_EQ(Col(0)->Width(), Case.NewWidth);
        }
        Grid->OnColWidthsChanged = nullptr;
    }
}

// Wrapped texts need other heights in other widths: a sized column recomputes the rows' heights
// when the grid shows a table, and leaves them for later without data.
TEST_F(WidthsFixture, SizingAColumnRecomputesTheRowHeightsOfATable) {
    AddColumns({100, 100, 100});
    DragColumn(1, 150);
    EXPECT_EQ(Grid->RowHeightUpdates, 0) << "no data";
    OpenWithRows();
    Bind();
    const int Before = Grid->RowHeightUpdates;
    DragColumn(1, 120);
    EXPECT_GT(Grid->RowHeightUpdates, Before);
}

// Without auto-fit the column takes the width it was dragged to, within its limits, and the grid
// column follows the limit.
TEST_F(WidthsFixture, DraggingWithoutAutoFitSetsTheWidthWithinItsLimits) {
    SetLines(true, true);
    AddColumns({100, 100, 100});
    Col(1)->SetMaxWidth(120);
    const std::array<int, 3> Shares = InitWidths();
    DragColumn(0, 150);
    int Events = 0;
    Grid->OnColWidthsChanged = [&](TObject*) { ++Events; };
    DragColumn(1, 150);
    EXPECT_EQ(Events, 1) << "the grid's own correction to the limit is no second sizing";
    EXPECT_EQ(Widths(), (std::array<int, 3>{150, 120, 100}));
    EXPECT_EQ(Grid->ColWidthWithoutLine(Grid->DataToRawColumn(1)), 120);
    EXPECT_EQ(InitWidths(), Shares) << "the shares are auto-fit's only";
}

} // namespace
} // namespace kx::test
