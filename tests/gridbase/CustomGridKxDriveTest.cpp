// Drives a 50 x 20 grid through its own scroll bars with injected mouse input and resizes its
// window, checking that the rolling start moves as the scroll-code tables say.
#include "gridbase/CustomGridKx.h"

#include "gridbase/GridAppearanceKx.h"
#include "gridbase/GridToolWindowsKx.h"
#include "platform/ui/Forms.h"
#include "platform/ui/PlatformInit.h"
#include "platform/ui/ScrollBarGeometry.h"

#include <gtest/gtest.h>

namespace kx::test {
namespace {

TPoint Center(const TRect& R) {
    return TPoint{(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2};
}

// 50 rolling columns of 50 and 20 rolling rows of 20 behind a fixed column and row; the grid
// fills a 400 x 300 client, so both bars show (17 pixels each): the rolling area is 333 x 263.
class GridDriveTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitPlatform();
        Form = New<TForm>(nullptr);
        Form->SetFormBorderStyle(bsNone);
        Form->SetBounds(40, 40, 400, 300);
        Grid = New<TCustomGridKx>(Form);
        Grid->SetBorderStyle(bsNone);
        Grid->SetRolColCount(50);
        Grid->SetRolRowCount(20);
        Grid->SetAlign(alClient);
        Grid->SetParent(Form);
        Form->Show();
        Application()->ProcessMessages();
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
        const TPoint From = Center(G.Thumb);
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

    Click(Vert, Center(Geometry(Vert).SecondArrow));
    EXPECT_EQ(Grid->GetTopRolRow(), 2) << "line down: one row";
    EXPECT_EQ(Grid->GetVertScrollPos(), 20);
    EXPECT_EQ(Vert->Position(), 20) << "the grid sets the bar";

    Click(Vert, Center(Geometry(Vert).FirstArrow));
    EXPECT_EQ(Grid->GetVertScrollPos(), 0) << "line up";

    // Page down: rows 0..12 are whole and 13 is cut (263 = 13 x 20 + 3), so row 13 comes first.
    const TScrollBarGeometry G = Geometry(Vert);
    Click(Vert, TPoint{Center(G.Track).X, G.Track.Bottom - 2});
    EXPECT_EQ(Grid->GetVertScrollPos(), 137) << "row 13 at 260, held by the last full page (400 - 263)";

    Click(Horz, Center(Geometry(Horz).SecondArrow));
    EXPECT_EQ(Grid->GetHorzScrollPos(), 50) << "line right: one column";
    Click(Horz, TPoint{Geometry(Horz).Track.Right - 2, Center(Geometry(Horz).Track).Y});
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
