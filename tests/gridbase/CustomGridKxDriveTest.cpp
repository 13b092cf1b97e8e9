// Drives a 50 x 20 grid through its own scroll bars with injected mouse input and resizes its
// window, checking that the rolling start moves as the scroll-code tables say.
#include "gridbase/CustomGridKx.h"

#include "GridFormTestSupport.h"
#include "gridbase/GridAppearanceKx.h"
#include "gridbase/GridToolWindowsKx.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/ui/Forms.h"
#include "platform/ui/PlatformInit.h"
#include "platform/ui/ScrollBarGeometry.h"

#include <gtest/gtest.h>

namespace kx::test {
namespace {

// 50 rolling columns of 50 and 20 rolling rows of 20 behind a fixed column and row; the grid
// fills a 400 x 300 client, so both bars show (17 pixels each): the rolling area is 333 x 263.
class GridDriveTest : public ::testing::Test {
protected:
    void SetUp() override {
        Form = NewGridTestForm();
        Grid = New<TCustomGridKx>(Form);
        Grid->SetBorderStyle(bsNone);
        Grid->SetRolColCount(50);
        Grid->SetRolRowCount(20);
        Grid->SetAlign(alClient);
        Grid->SetParent(Form);
        ShowGridTestForm(Form);
    }
    void TearDown() override { Form->Free(); }

    TControlScrollBarKx* VertBar() { return Grid->VertScrollBarPanelControl()->ScrollBar(); }
    TControlScrollBarKx* HorzBar() { return Grid->HorzScrollBarPanelControl()->ScrollBar(); }
    TScrollBarGeometry Geometry(TScrollBar* Bar) {
        return TScrollBarGeometry(Bar->ClientRect(), Bar->Kind() == sbVertical, Bar->Min(), Bar->Max(), Bar->PageSize(),
                                  Bar->Position());
    }
    void Press(TControl* Control, const TPoint& P, bool Down) {
        InputMouseButton(mbLeft, Down, Control->ClientToScreen(P));
        Application()->ProcessMessages();
    }
    void Click(TControl* Control, const TPoint& P) {
        InputMouseMove(Control->ClientToScreen(P));
        Press(Control, P, true);
        Press(Control, P, false);
    }
    void DragThumb(TScrollBar* Bar, int By) {
        const TScrollBarGeometry G = Geometry(Bar);
        const TPoint From = RectCenter(G.Thumb);
        const TPoint To = G.Vertical ? TPoint{From.X, From.Y + By} : TPoint{From.X + By, From.Y};
        InputMouseMove(Bar->ClientToScreen(From));
        Press(Bar, From, true);
        InputMouseMove(Bar->ClientToScreen(To));
        Application()->ProcessMessages();
        Press(Bar, To, false);
    }

    TForm* Form = nullptr;
    TCustomGridKx* Grid = nullptr;
};

TEST_F(GridDriveTest, TheBarsAndTheWindowMoveTheRollingStart) {
    ASSERT_TRUE(Grid->VertScrollBarPanelControl()->Visible());
    ASSERT_EQ(Grid->VertAxis()->RolClientLen(), 263);
    ASSERT_EQ(Grid->HorzAxis()->RolClientLen(), 333);
    TControlScrollBarKx* Vert = VertBar();
    TControlScrollBarKx* Horz = HorzBar();

    Click(Vert, RectCenter(Geometry(Vert).SecondArrow));
    EXPECT_EQ(Grid->GetTopRolRow(), 2) << "line down: one row";
    EXPECT_EQ(Grid->GetVertScrollPos(), 20);
    EXPECT_EQ(Vert->Position(), 20) << "the grid sets the bar";

    Click(Vert, RectCenter(Geometry(Vert).FirstArrow));
    EXPECT_EQ(Grid->GetVertScrollPos(), 0) << "line up";

    // Page down: rows 0..12 are whole and 13 is cut (263 = 13 x 20 + 3), so row 13 comes first.
    const TScrollBarGeometry G = Geometry(Vert);
    Click(Vert, TPoint{RectCenter(G.Track).X, G.Track.Bottom - 2});
    EXPECT_EQ(Grid->GetVertScrollPos(), 137) << "row 13 at 260, held by the last full page (400 - 263)";

    Click(Horz, RectCenter(Geometry(Horz).SecondArrow));
    EXPECT_EQ(Grid->GetHorzScrollPos(), 50) << "line right: one column";
    Click(Horz, TPoint{Geometry(Horz).Track.Right - 2, RectCenter(Geometry(Horz).Track).Y});
    // Page right from column 1: columns 1..6 are whole (333 = 6 x 50 + 33), column 7 is cut.
    EXPECT_EQ(Grid->GetHorzScrollPos(), 350);

    // A thumb drag tracks by cells: the position under the thumb, rounded to the nearer column.
    const Int64 Before = Grid->GetHorzScrollPos();
    DragThumb(Horz, 40);
    const Int64 After = Grid->GetHorzScrollPos();
    EXPECT_GT(After, Before);
    EXPECT_EQ(After % 50, 0) << "cell mode aligns to a column start";
    EXPECT_EQ(Horz->Position(), static_cast<int>(After));

    Grid->HorzScrollBar()->SetTracking(false);
    Grid->VertScrollBar()->SetSmoothStep(true);
    Grid->SetVertScrollPos(0);
    DragThumb(Vert, 30);
    const Int64 Dropped = Grid->GetVertScrollPos();
    EXPECT_GT(Dropped, 0) << "the thumb position on release always scrolls";
    EXPECT_EQ(Vert->Position(), Dropped);

    // Scrolled to the end, the window grows: the position is pulled back so the last row ends
    // at the bottom of the rolling area.
    Grid->VertScrollBar()->SetSmoothStep(false);
    Grid->HandleScrollCommand(1, scBottom, 1, 0);
    ASSERT_EQ(Grid->GetVertScrollPos(), 137);
    Form->SetBounds(40, 40, 400, 350);
    Application()->ProcessMessages();
    EXPECT_EQ(Grid->VertAxis()->RolClientLen(), 313);
    EXPECT_EQ(Grid->GetVertScrollPos(), 100) << "87 aligned up to the next row start";
    Form->SetBounds(40, 40, 400, 600);
    Application()->ProcessMessages();
    EXPECT_EQ(Grid->GetVertScrollPos(), 0);
    EXPECT_FALSE(Grid->VertScrollBar()->IsScrollBarShowing()) << "every row fits now";
}

} // namespace
} // namespace kx::test

namespace kx::test {
namespace {

TColor CellColor(int ACol, int ARow) {
    return static_cast<TColor>(RGB(static_cast<Byte>(ACol * 23), static_cast<Byte>(ARow * 41), 200));
}

// Paints every cell in a colour of its own, so a picture shows which cell each pixel belongs to.
class TStripedGrid : public TCustomGridKx {
protected:
    void Paint() override {
        TCanvas& C = *Canvas();
        C.Brush()->SetColor(clWhite);
        C.FillRect(ClientRect());
        for (int Col = 0; Col < FullColCount(); ++Col) {
            for (int Row = 0; Row < FullRowCount(); ++Row) {
                const TRect R = CalcCellRect(Col, Row);
                if (R.Width() > 0 && R.Height() > 0) {
                    C.Brush()->SetColor(CellColor(Col, Row));
                    C.FillRect(R);
                }
            }
        }
    }
};

class GridScrollPaintTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitPlatform();
        Form = New<TForm>(nullptr);
        Form->SetFormBorderStyle(bsNone);
        Form->SetBounds(40, 40, 300, 200);
        Grid = New<TStripedGrid>(Form);
        Grid->SetBorderStyle(bsNone);
        Grid->HorzScrollBar()->SetVisibleMode(sbNeverShowKx);
        Grid->VertScrollBar()->SetVisibleMode(sbNeverShowKx);
        Grid->HorzScrollBar()->SetSmoothStep(true);
        Grid->VertScrollBar()->SetSmoothStep(true);
        Grid->SetRolColCount(30);
        Grid->SetRolRowCount(30);
        Grid->SetContraColCount(1);
        Grid->SetContraRowCount(1);
        Grid->SetAlign(alClient);
        Grid->SetParent(Form);
        ShowGridTestForm(Form);
    }
    void TearDown() override { Form->Free(); }

    // Every sampled pixel shows the cell the hit test finds there (white outside the cells).
    void ExpectPictureMatchesCells() {
        Application()->ProcessMessages();
        const TWindowImage Image = GetWindowImage(Grid->Handle());
        int Wrong = 0;
        // The pixel column at the contra start is a rolling column to the hit test but is painted
        // by the contra column; it is left out (mirrored, it is pixel W - 1 - ContraStart).
        const bool Rtl = Grid->UseRightToLeftAlignment();
        const int ContraX = Rtl ? Grid->HorzAxis()->RightToLeftReflect(Grid->HorzAxis()->ContraStart()) - 1
                                : Grid->HorzAxis()->ContraStart();
        for (int Y = 0; Y < Image.Height; Y += 3) {
            for (int X = 0; X < Image.Width; X += 3) {
                if (X == ContraX) {
                    continue;
                }
                const TGridCoord Cell = Grid->MouseCoord(X, Y);
                const TColor Expected = Cell.X < 0 || Cell.Y < 0 ? clWhite : CellColor(Cell.X, Cell.Y);
                if (Image.PixelColor(X, Y) != static_cast<Integer>(ColorToRGB(Expected))) {
                    ++Wrong;
                }
            }
        }
        EXPECT_EQ(Wrong, 0);
    }

    TForm* Form = nullptr;
    TStripedGrid* Grid = nullptr;
};

// Scrolled contents move with the window scroll and only the uncovered strip is painted again,
// so a wrong scroll rectangle would leave stale cells behind.
TEST_F(GridScrollPaintTest, ScrolledContentsMoveWithTheWindowScroll) {
    ExpectPictureMatchesCells();
    const struct {
        int Kind;
        TScrollCode Code;
        int Pos;
        const char* What;
    } Steps[] = {{0, scPosition, 37, "right by 37"},   {0, scPosition, 20, "left by 17"},
                 {1, scPosition, 55, "down by 55"},    {1, scPosition, 41, "up by 14"},
                 {0, scBottom, 0, "to the right end"}, {0, scPosition, 1250, "back from the end"}};
    for (const auto& Step : Steps) {
        SCOPED_TRACE(Step.What);
        Grid->HandleScrollCommand(Step.Kind, Step.Code, 0, Step.Pos);
        ExpectPictureMatchesCells();
    }
    Grid->SetBiDiMode(bdRightToLeft);
    Grid->Invalidate();
    ExpectPictureMatchesCells();
    for (int Pos : {30, 90, 75}) {
        SCOPED_TRACE(Pos);
        Grid->HandleScrollCommand(0, scPosition, 0, Pos);
        ExpectPictureMatchesCells();
    }
}

} // namespace
} // namespace kx::test
