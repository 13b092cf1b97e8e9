// Tests of the grid's painting: the draw states handed to PaintCell, the cell lines and their
// corner pixel, zero-width columns, the empty-area and out-boundary strips, painting while locked,
// wide grid lines, buffered and right-to-left painting.
#include "gridbase/CustomGridKx.h"

#include "GridFormTestSupport.h"
#include "gridbase/GridAppearanceKx.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdEdit.h"
#include "platform/ui/Themes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace kx::test {
namespace {

// One recorded call to PaintCell or PaintEmptyArea. Strip records leave State empty, because
// PaintEmptyArea is given no draw state.
struct TCellCall {
    int Col, Row;
    TGridDrawState State;
    TRect Rect;
};

// Records what the grid asks to paint; cells still paint the placeholder.
class TRecordingGrid : public TCustomGridKx {
public:
    // Both lists grow with every paint until Repaint clears them, so they can hold more than one
    // paint's calls, in call order.
    std::vector<TCellCall> Cells;
    std::vector<TCellCall> Empty;
    // When set, the right and bottom line colours of every cell.
    TColor RightColor = clNone;
    TColor BottomColor = clNone;

    // Returns the first record of the cell, or nullptr when no paint since the last clear reached
    // it. The pointer goes into Cells, so it must not be kept across another paint or Repaint.
    const TCellCall* Find(int ACol, int ARow) const {
        for (const TCellCall& C : Cells) {
            if (C.Col == ACol && C.Row == ARow) {
                return &C;
            }
        }
        return nullptr;
    }
    using TCustomGridKx::PaintCell;

protected:
    void PaintCell(int ACol, int ARow, TGridDrawState State, const TRect& ARect) override {
        Cells.push_back({ACol, ARow, State, ARect});
        TCustomGridKx::PaintCell(ACol, ARow, State, ARect);
    }
    void PaintEmptyArea(int ACol, int ARow, const TRect& ARect) override {
        Empty.push_back({ACol, ARow, {}, ARect});
        TCustomGridKx::PaintEmptyArea(ACol, ARow, ARect);
    }
    // The base class fills in Color first. Only then is the right or bottom colour replaced, and
    // only when its field is not clNone. The cell is not looked at, so fixed and contra cells
    // change as well.
    void CellBorderParams(int ACol, int ARow, bool& Extend, TColor& Color, bool& Draw,
                          TGridCellBorderTypeKx Side) override {
        TCustomGridKx::CellBorderParams(ACol, ARow, Extend, Color, Draw, Side);
        if (Side == cbtRightKx && RightColor != clNone) {
            Color = RightColor;
        }
        if (Side == cbtBottomKx && BottomColor != clNone) {
            Color = BottomColor;
        }
    }
};

class GridPaintTest : public ::testing::Test {
protected:
    // Without a border or scroll bars the client area is the full 300 x 200, so the pixel
    // positions in the tests follow directly from columns of 50 and rows of 20, starting at (0,
    // 0).
    void SetUp() override {
        Form = NewGridTestForm();
        Grid = New<TRecordingGrid>(Form);
        Grid->SetBorderStyle(bsNone);
        Grid->HorzScrollBar()->SetVisibleMode(sbNeverShowKx);
        Grid->VertScrollBar()->SetVisibleMode(sbNeverShowKx);
        Grid->SetBounds(0, 0, 300, 200);
        Grid->SetParent(Form);
        Other = New<TEdit>(Form);
        // The edit starts 10 pixels right of the grid, so it never covers a pixel that the tests
        // read.
        Other->SetBounds(310, 0, 80, 20);
        Other->SetParent(Form);
        ShowGridTestForm(Form);
    }
    void TearDown() override { Form->Free(); }

    // The lists are cleared before the paint is requested, so what they hold afterwards comes from
    // this repaint. ProcessMessages delivers the paint before the method returns. Tests of partial
    // painting call InvalidateVisibleRow or InvalidateVisibleCol instead, since this invalidates
    // the whole grid.
    void Repaint() {
        Grid->Cells.clear();
        Grid->Empty.clear();
        Grid->Invalidate();
        Application()->ProcessMessages();
    }
    // Takes a new image of the window on each call, so it shows what is on the window now and not
    // what the grid was asked to paint.
    Integer Pixel(int X, int Y) { return GetWindowImage(Grid->Handle()).PixelColor(X, Y); }
    // Goes through the style services before resolving the colour, so expectations for system
    // colours follow the style in force. Colours that a test sets on the lines are compared
    // through ColorToRGB alone.
    static Integer Rgb(TColor C) { return static_cast<Integer>(ColorToRGB(StyleServices()->GetSystemColor(C))); }

    TForm* Form = nullptr;
    TRecordingGrid* Grid = nullptr;
    TEdit* Other = nullptr; // takes the focus away from the grid
};

TEST_F(GridPaintTest, DrawStatesFollowFocusSelectionAndRowSelect) {
    Grid->SetFocus();
    Grid->SetCol(2);
    Grid->SetRow(2);
    Repaint();
    const TGridDrawState Focused{gdSelected, gdFocused, gdCurrent};
    ASSERT_NE(Grid->Find(2, 2), nullptr);
    EXPECT_EQ(Grid->Find(2, 2)->State, Focused);
    EXPECT_EQ(Grid->Find(0, 0)->State, TGridDrawState{gdFixed});
    EXPECT_EQ(Grid->Find(3, 2)->State, TGridDrawState{});

    // Anchor at (2, 2), current cell at (4, 3): the rectangle between them, bounds included.
    Grid->MoveCurrentCell(4, 3, true);
    // Set after the move, so the anchor is at (2, 2) whatever the move did with it. The selection
    // then covers columns 2 to 4 and rows 2 to 3.
    Grid->SetAnchorCell(2, 2, false);
    Repaint();
    // (1, 2) and (4, 4) lie one step outside the rectangle, which pins down its left and bottom
    // bounds. (0, 3) shows that a fixed cell gets no gdSelected from a selection in its row.
    const struct {
        int Col, Row;
        TGridDrawState State;
        const char* What;
    } Cases[] = {{2, 2, {gdSelected}, "the anchor"},
                 {3, 3, {gdSelected}, "inside"},
                 {4, 3, Focused, "the current cell"},
                 {1, 2, {}, "left of the rectangle"},
                 {4, 4, {}, "below it"},
                 {0, 3, {gdFixed}, "a fixed cell of a selected row"}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        // Find gives nullptr for a cell that was not painted, so the test stops here before the
        // state is read through it.
        ASSERT_NE(Grid->Find(Case.Col, Case.Row), nullptr);
        EXPECT_EQ(Grid->Find(Case.Col, Case.Row)->State, Case.State);
    }

    Grid->SetOptions(Grid->Options() | TGridOptionsKx{goRowSelectKx});
    Grid->MoveCurrentCell(3, 1, true);
    // The focus leaves before the repaint, because the states are worked out while painting. The
    // current cell then keeps gdSelected and gdCurrent and loses only gdFocused, while
    // gdRowSelected reaches every checked cell of row 1, the fixed one included.
    Other->SetFocus();
    Repaint();
    EXPECT_EQ(Grid->Find(1, 1)->State, TGridDrawState{gdRowSelected});
    EXPECT_EQ(Grid->Find(0, 1)->State, (TGridDrawState{gdFixed, gdRowSelected}));
    EXPECT_EQ(Grid->Find(3, 1)->State, (TGridDrawState{gdSelected, gdCurrent, gdRowSelected}))
        << "no focus: no gdFocused";
    EXPECT_EQ(Grid->Find(1, 2)->State, TGridDrawState{});
}

TEST_F(GridPaintTest, PlaceholderCellsShowTheirColoursAndLines) {
    Grid->SetFocus();
    Grid->SetCol(1);
    Grid->SetRow(1);
    Repaint();
    EXPECT_EQ(Pixel(1, 1), Rgb(clMoneyGreen)) << "a fixed cell";
    EXPECT_EQ(Pixel(120, 50), Rgb(clWindow)) << "a data cell";
    // Column 1 starts at x 50 and row 1 at y 20, so (51, 21) is just inside the top left corner of
    // the current cell (1, 1). The line pixels below are the last ones of their columns: 99 for
    // column 1 and 49 for the fixed column.
    EXPECT_EQ(Pixel(51, 21), Rgb(clHighlight)) << "the focused current cell";
    EXPECT_EQ(Pixel(99, 30), Rgb(Grid->GridLineColors()->GetBrightColor())) << "a data cell's right line";
    EXPECT_EQ(Pixel(49, 30), Rgb(Grid->GridLineColors()->GetDarkColor())) << "the last fixed column's line";
    Other->SetFocus();
    Repaint();
    EXPECT_EQ(Pixel(51, 21), Rgb(clBtnShadow)) << "the current cell without focus";
}

// Source of the expected corner pixels: luminance (77 R + 150 G + 29 B) >> 8.
TEST_F(GridPaintTest, TheDarkerLineKeepsTheCornerPixel) {
    // Full red gives 77 * 255 >> 8 = 76 and full blue 29 * 255 >> 8 = 28, so blue wins on either
    // side. In the last case 77 * 150 and 150 * 77 are both 11550, a true tie, which goes to the
    // right line.
    const struct {
        TColor Right, Bottom, Corner;
        const char* What;
    } Cases[] = {{clRed, clBlue, clBlue, "blue is darker than red"},
                 {clBlue, clRed, clBlue, "the darker right line"},
                 {RGB(0, 100, 0), RGB(0, 100, 0), RGB(0, 100, 0), "one colour"},
                 {RGB(150, 0, 0), RGB(0, 77, 0), RGB(150, 0, 0), "equal luminance: the right line"}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        Grid->RightColor = Case.Right;
        Grid->BottomColor = Case.Bottom;
        Repaint();
        // Cell (2, 2) spans x 100..149, y 40..59.
        EXPECT_EQ(Pixel(149, 59), static_cast<Integer>(ColorToRGB(Case.Corner)));
        // Half way along each line, away from the corner, both keep their own colour. This shows
        // that the corner rule changes one pixel and not a whole line.
        EXPECT_EQ(Pixel(149, 50), static_cast<Integer>(ColorToRGB(Case.Right)));
        EXPECT_EQ(Pixel(120, 59), static_cast<Integer>(ColorToRGB(Case.Bottom)));
    }
}

TEST_F(GridPaintTest, AZeroWidthColumnIsNotPaintedAndTakesNoSpace) {
    // Columns 0 and 1 take 100 pixels, so column 3 moves from x 150 to x 100 once column 2 has no
    // width.
    Grid->SetColWidthAt(2, 0);
    Repaint();
    EXPECT_EQ(Grid->Find(2, 1), nullptr);
    ASSERT_NE(Grid->Find(3, 1), nullptr);
    EXPECT_EQ(Grid->Find(3, 1)->Rect.Left, 100) << "column 3 starts where column 2 would";
}

TEST_F(GridPaintTest, EmptyStripsBesideAndBelowTheRollingDataCarryTheirCell) {
    // Two different colours tell the strips, painted in the grid's own colour, from the indents,
    // painted in the fixed colour.
    Grid->SetFixedColor(clYellow);
    Grid->SetColor(clAqua);
    Grid->SetRolColCount(2); // columns end at x 150
    Grid->SetRolRowCount(3); // rows end at y 80
    Repaint();
    std::vector<std::pair<int, int>> Args;
    for (const TCellCall& C : Grid->Empty) {
        Args.emplace_back(C.Col, C.Row);
    }
    // The min keeps a shorter list at its real length. A plain resize to 8 would pad it with (0,
    // 0) pairs and blur the failure message.
    Args.resize(std::min<std::size_t>(Args.size(), 8)); // one paint's worth
    // The order is part of the check: first the strips right of rows 0 to 3 from the top down,
    // with column -1, then the corner with -1 for both, then the strips below columns 0 to 2, with
    // row -1.
    const std::vector<std::pair<int, int>> Expected = {{-1, 0},  {-1, 1}, {-1, 2}, {-1, 3},
                                                       {-1, -1}, {0, -1}, {1, -1}, {2, -1}};
    EXPECT_EQ(Args, Expected);
    EXPECT_EQ(Grid->Empty[0].Rect, (TRect{150, 0, 300, 20}));
    EXPECT_EQ(Grid->Empty[4].Rect, (TRect{150, 80, 300, 200}));
    // Entry 6 is the strip below column 1, so it spans that column's x 50 to 100 and runs from the
    // end of the rows at 80 to the client bottom at 200.
    EXPECT_EQ(Grid->Empty[6].Rect, (TRect{50, 80, 100, 200}));
    EXPECT_EQ(Pixel(200, 10), Rgb(clAqua)) << "strips take the internal colour";

    // Indents show in the fixed colour, the cells move in by them.
    Grid->OutBoundaryData()->SetLeftIndent(6);
    Grid->OutBoundaryData()->SetTopIndent(4);
    Repaint();
    EXPECT_EQ(Pixel(2, 100), Rgb(clYellow));
    EXPECT_EQ(Pixel(100, 1), Rgb(clYellow));
    EXPECT_EQ(Grid->Find(0, 0)->Rect.Left, 6);
}

TEST_F(GridPaintTest, RowsEndingAboveTheContraRowsLeaveStripsOfTheirColumns) {
    // The fixed row and two rolling rows end at 20 + 2 * 20 = 60. The contra row follows them in
    // numbering as row 3 but is placed at the bottom, which leaves a gap between 60 and
    // ContraStart.
    Grid->SetRolRowCount(2);
    Grid->SetContraRowCount(1);
    Repaint();
    int Below = 0;
    for (const TCellCall& C : Grid->Empty) {
        // Row -1 with a real column picks the strips below the data; strips beside the rows and
        // the corner have column -1. The count runs over the whole list, so a second paint since
        // the clear would raise it above 6.
        if (C.Row == -1 && C.Col >= 0) {
            ++Below;
            EXPECT_EQ(C.Rect.Top, 60);
            EXPECT_EQ(C.Rect.Bottom, Grid->VertAxis()->ContraStart());
        }
    }
    EXPECT_EQ(Below, 6) << "one strip per column";
    ASSERT_NE(Grid->Find(1, 3), nullptr) << "the contra row is painted";
    EXPECT_EQ(Grid->Find(1, 3)->State, TGridDrawState{gdFixed});
    // The boundary line takes the pixel row at ContraStart itself, so the contra cell begins one
    // pixel lower.
    EXPECT_EQ(Grid->Find(1, 3)->Rect.Top, Grid->VertAxis()->ContraStart() + 1) << "after the boundary line";
}

TEST_F(GridPaintTest, APaintWhileLockedLeavesTheWindowAsItWas) {
    Repaint();
    // Taken after a full repaint, so the window is up to date and any later difference must come
    // from the locked period.
    const TWindowImage Before = GetWindowImage(Grid->Handle());
    Grid->BeginPaintLock();
    // Both colours change under the lock, so a paint that slipped through would alter data cells
    // and fixed cells alike and show in the image comparison.
    Grid->SetColor(clRed);
    Grid->SetFixedColor(clRed);
    Repaint();
    EXPECT_TRUE(Grid->Cells.empty());
    EXPECT_EQ(GetWindowImage(Grid->Handle()).Pixels, Before.Pixels);
    Grid->EndPaintLock();
    // The window is invalidated again after the lock ends, so this checks that painting works once
    // more, not that the unlock itself repaints.
    Repaint();
    EXPECT_FALSE(Grid->Cells.empty());
}

TEST_F(GridPaintTest, WideGridLinesShrinkTheDataRectButStayOnePixel) {
    Grid->SetGridLineWidth(2);
    Repaint();
    const TRect Data = Grid->CellDataRect(2, 2);
    // Cell (2, 2) covers 100 to 150 by 40 to 60, and the line width of 2 comes off the right and
    // bottom, giving 148 and 58. Only the outer pixel, x 149, gets the line colour; x 148 stays in
    // the cell's background.
    EXPECT_EQ(Data, (TRect{100, 40, 148, 58}));
    EXPECT_EQ(Pixel(149, 50), Rgb(Grid->GridLineColors()->GetBrightColor()));
    EXPECT_EQ(Pixel(148, 50), Rgb(clWindow)) << "the line is one pixel wide";
}

TEST_F(GridPaintTest, BufferedPaintShowsTheSamePicture) {
    const TStyleServicesScope Themed(true);
    Repaint();
    EXPECT_TRUE(Grid->BufferedPaint());
    EXPECT_FALSE(Grid->Cells.empty());
    EXPECT_EQ(Pixel(1, 1), Rgb(clMoneyGreen));
    EXPECT_EQ(Pixel(120, 50), Rgb(clWindow));
}

// The buffered paint draws into one image for as long as the client size stays, and each paint
// starts afresh: neither the last paint's clip nor its pixels outside the new one carry over.
TEST_F(GridPaintTest, BufferedPaintKeepsItsImageWhileTheSizeStays) {
    const TStyleServicesScope Themed(true);
    Repaint();
    // The image and its surface are remembered by address, so a later match proves reuse. Image is
    // read only up to the resize below; after that the test asks for the buffer again.
    const TBitmap* Image = Grid->PaintBuffer();
    ASSERT_NE(Image, nullptr);
    const cairo_surface_t* Surface = Image->Surface();
    const Integer Bright = Rgb(Grid->GridLineColors()->GetBrightColor());
    const Integer Red = static_cast<Integer>(ColorToRGB(clRed));
    const Integer Blue = static_cast<Integer>(ColorToRGB(clBlue));

    Grid->RightColor = clRed;
    // Only row 2, y 40 to 59, is invalidated, so the new red line may appear at y 50 but not at y
    // 90 in row 4. Repaint would invalidate everything and hide the difference.
    Grid->InvalidateVisibleRow(2);
    Application()->ProcessMessages();
    EXPECT_EQ(Grid->PaintBuffer(), Image);
    EXPECT_EQ(Image->Surface(), Surface) << "the same pixels, not a new image";
    EXPECT_EQ(Pixel(99, 50), Red) << "row 2 painted again";
    EXPECT_EQ(Pixel(99, 90), Bright) << "row 4 left as it was";

    // A whole paint after the partial one reaches every row.
    Grid->RightColor = clBlue;
    Repaint();
    EXPECT_EQ(Image->Surface(), Surface);
    // These are the middles of rows 0 to 4. If the clip of the row 2 paint were still in force,
    // only y 50 would turn blue.
    for (const int Y : {10, 30, 50, 70, 90}) {
        EXPECT_EQ(Pixel(99, Y), Blue) << Y;
    }
    const TWindowImage Whole = GetWindowImage(Grid->Handle());
    // Nothing has changed since the whole paint, so repainting one row must give exactly the same
    // pixels, in that row and outside it.
    Grid->InvalidateVisibleRow(3);
    Application()->ProcessMessages();
    EXPECT_EQ(GetWindowImage(Grid->Handle()).Pixels, Whole.Pixels) << "a row painted over its old pixels";

    // A new client size calls for an image of that size. Column 1 still ends at x 99, so the last
    // check can read the same pixel as before.
    Grid->SetBounds(0, 0, 250, 150);
    Repaint();
    ASSERT_NE(Grid->PaintBuffer(), nullptr);
    EXPECT_EQ(Grid->PaintBuffer()->Width(), Grid->ClientWidth());
    EXPECT_EQ(Grid->PaintBuffer()->Height(), Grid->ClientHeight());
    EXPECT_EQ(Pixel(99, 50), Blue);
}

TEST_F(GridPaintTest, RightToLeftMirrorsTheCells) {
    Grid->SetBiDiMode(bdRightToLeft);
    Repaint();
    EXPECT_FALSE(Grid->CanvasRightToLeftReflected()) << "the mirroring ends with the paint";
    // In a client 300 wide a pixel x moves to 299 - x. So 298 stands for 1 in the fixed column,
    // and 250 below stands for 49, the fixed column's line.
    EXPECT_EQ(Pixel(298, 1), Rgb(clMoneyGreen)) << "the fixed column on the right";
    EXPECT_EQ(Pixel(1, 1), Rgb(clMoneyGreen)) << "the fixed row";
    EXPECT_EQ(Pixel(1, 30), Rgb(clWindow));
    EXPECT_EQ(Pixel(250, 30), Rgb(Grid->GridLineColors()->GetDarkColor()))
        << "the last fixed column's line, mirrored to its left edge";
}

// Only the invalidated row or column is painted again: a new line colour shows there and nowhere
// else.
TEST_F(GridPaintTest, InvalidatingAVisibleRowOrColumnRepaintsOnlyIt) {
    // The contra column stands at the right end, apart from the rolling columns, so it shows that
    // a row's repaint also reaches the cells beyond the rolling area.
    Grid->SetContraColCount(1);
    Repaint();
    const Integer Bright = Rgb(Grid->GridLineColors()->GetBrightColor());
    const Integer Red = static_cast<Integer>(ColorToRGB(clRed));
    // These are plain fields, so setting them requests no paint. The red appears only where a
    // later call invalidates.
    Grid->RightColor = clRed;
    Grid->BottomColor = clRed;
    Grid->InvalidateVisibleRow(2);
    Application()->ProcessMessages();
    EXPECT_EQ(Pixel(99, 50), Red) << "row 2";
    EXPECT_EQ(Pixel(99, 70), Bright) << "row 3 stays";
    EXPECT_EQ(Pixel(Grid->HorzAxis()->GridClientStop() - 20, 59), Red) << "the row's contra cell";

    Grid->InvalidateVisibleCol(3);
    Application()->ProcessMessages();
    // Row 4 was not touched by the row repaint above, so red at y 90 can only come from the
    // column. Column 3 spans x 150 to 199, and x 149 is the line of its left neighbour.
    EXPECT_EQ(Pixel(199, 90), Red) << "column 3";
    EXPECT_EQ(Pixel(149, 90), Bright) << "column 2 stays";
}

class TLinesGrid : public TCustomGridKx {
public:
    // Runs inside Paint after the base class has drawn, so a test can draw on the canvas over the
    // finished cells. It runs on each paint, and the lambdas below hold test locals by reference,
    // so it must not run after the test body has returned.
    std::function<void(TLinesGrid&)> AfterPaint;

protected:
    void Paint() override {
        TCustomGridKx::Paint();
        if (AfterPaint) {
            AfterPaint(*this);
        }
    }
};

TEST_F(GridPaintTest, LineRoutinesForDescendants) {
    auto* Lines = New<TLinesGrid>(Form);
    Lines->SetBorderStyle(bsNone);
    Lines->SetBounds(0, 210, 200, 80);
    Lines->SetParent(Form);
    TRect Unreflected{10, 0, 30, 5};
    // Starts as the opposite of the expected result, so the check fails if the hook never ran. The
    // second half relies on the same idea, starting from the false left by the first.
    bool WasReflected = true;
    Lines->AfterPaint = [&](TLinesGrid& G) {
        G.Canvas()->Pen()->SetColor(clRed);
        // The lines start at y 5 and take 5, 6 and 7, so y 8 must stay free. The vertical pair
        // likewise takes x 60 and 61 and leaves 62.
        G.DrawParallelLines(10, 5, 40, 5, 3);  // three horizontal lines, one below the other
        G.DrawParallelLines(60, 5, 60, 25, 2); // two vertical ones, side by side
        WasReflected = G.UnreflectCanvasForRect(Unreflected);
    };
    Lines->Invalidate();
    Application()->ProcessMessages();
    const TWindowImage Image = GetWindowImage(Lines->Handle());
    const Integer Red = static_cast<Integer>(ColorToRGB(clRed));
    for (int Y : {5, 6, 7}) {
        EXPECT_EQ(Image.PixelColor(20, Y), Red) << Y;
    }
    EXPECT_NE(Image.PixelColor(20, 8), Red);
    EXPECT_EQ(Image.PixelColor(60, 15), Red);
    EXPECT_EQ(Image.PixelColor(61, 15), Red);
    EXPECT_NE(Image.PixelColor(62, 15), Red);
    EXPECT_FALSE(WasReflected) << "the paint leaves the canvas unmirrored";
    EXPECT_EQ(Unreflected, (TRect{10, 0, 30, 5}));

    // While mirrored, a rectangle goes back to window coordinates and the mirroring ends.
    Lines->SetBiDiMode(bdRightToLeft);
    Lines->AfterPaint = [&](TLinesGrid& G) {
        G.ReflectCanvasOn();
        WasReflected = G.UnreflectCanvasForRect(Unreflected);
    };
    Lines->Invalidate();
    Application()->ProcessMessages();
    EXPECT_TRUE(WasReflected);
    // In a grid 200 wide, left and right swap as 200 - 30 = 170 and 200 - 10 = 190. A second run
    // of the hook would turn the rectangle back to 10 to 30, so this also needs the paint to
    // happen once.
    EXPECT_EQ(Unreflected, (TRect{170, 0, 190, 5}));
    EXPECT_FALSE(Lines->CanvasRightToLeftReflected());
}

// The states are passed in directly and nothing is painted. The grid style asks for gdFocused, the
// list view style takes gdCurrent, or gdRowSelected with row selection on, and the classic style
// refuses even both of those. Themes stay on throughout, so the last refusal comes from the style
// alone.
TEST_F(GridPaintTest, ThemedSelectionAppliesByStyleAndState) {
    const TStyleServicesScope Themed(true);
    Grid->SelectionDrawParams()->SetSelectionStyle(gsdsGridThemedKx);
    EXPECT_TRUE(Grid->UseThemedSelectionForState(1, 1, {gdFocused}));
    EXPECT_FALSE(Grid->UseThemedSelectionForState(1, 1, {gdSelected, gdCurrent}));
    Grid->SelectionDrawParams()->SetSelectionStyle(gsdsListViewThemedKx);
    EXPECT_TRUE(Grid->UseThemedSelectionForState(1, 1, {gdCurrent}));
    EXPECT_FALSE(Grid->UseThemedSelectionForState(1, 1, {gdSelected}));
    Grid->SetOptions(Grid->Options() | TGridOptionsKx{goRowSelectKx});
    EXPECT_TRUE(Grid->UseThemedSelectionForState(1, 1, {gdRowSelected}));
    Grid->SelectionDrawParams()->SetSelectionStyle(gsdsClassicKx);
    EXPECT_FALSE(Grid->UseThemedSelectionForState(1, 1, {gdFocused, gdRowSelected}));
}

} // namespace
} // namespace kx::test
