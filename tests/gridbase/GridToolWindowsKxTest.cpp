// Tests of the grid's tool windows: scroll-bar panels, size grips, drag box and move line.
#include "gridbase/GridToolWindowsKx.h"

#include "gridbase/CustomGridKx.h"
#include "platform/graphics/Region.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Messages.h"
#include "platform/ui/PlatformInit.h"
#include "platform/ui/WinApi.h"

#include <gtest/gtest.h>

#include <vector>

namespace kx::test {
namespace {

// One HandleScrollCommand call as the recorder got it. The recorder fills it by position, so the
// members must keep the order of that method's parameters.
struct TScrollCall {
    int Kind = 0;
    TScrollCode Code = scLineUp;
    int Mirror = 0;
    int Pos = 0;
};

// Records the commands its panels hand over instead of scrolling.
class TRecordingToolGrid : public TCustomGridKx {
public:
    // The base method is not called, so no command scrolls the grid or moves a bar. Whatever a
    // bar's position does in these tests is therefore the panel's own doing.
    void HandleScrollCommand(int Kind, TScrollCode Code, int Mirror, int Pos) override {
        Calls.push_back({Kind, Code, Mirror, Pos});
    }
    // Counts the request and still forwards it, so the focus really moves and a test can check
    // both the count and Focused().
    bool TakeFocus(TControl* Control) override {
        ++FocusRequests;
        return TCustomGridKx::TakeFocus(Control);
    }

    std::vector<TScrollCall> Calls;
    int FocusRequests = 0;
};

class GridToolWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitPlatform();
        Form = New<TForm>(nullptr);
        Form->SetBounds(100, 100, 300, 200);
        Form->Show();
        // Drains the messages that showing the form has queued, so a test starts with a settled,
        // visible form.
        Application()->ProcessMessages();
    }
    void TearDown() override { Form->Free(); }

    TRecordingToolGrid* NewGrid() {
        auto* Grid = New<TRecordingToolGrid>(Form);
        Grid->SetParent(Form);
        Grid->SetBounds(10, 10, 200, 150);
        Application()->ProcessMessages();
        return Grid;
    }
    // X and Y are client coordinates. The screen point is worked out once, so press and release
    // hit the same spot even if the press moves the control. The queue is drained in between, so
    // the press is fully handled before the release arrives.
    void Click(TControl* Control, int X, int Y) {
        const TPoint P = Control->ClientToScreen(TPoint{X, Y});
        InputMouseButton(mbLeft, true, P);
        Application()->ProcessMessages();
        InputMouseButton(mbLeft, false, P);
        Application()->ProcessMessages();
    }

    TForm* Form = nullptr;
};

// ---- scroll-bar panel

struct TSetParamsCase {
    // The first four are the arguments of SetParams in its order; BarMax and BarPage are what the
    // inner bar must report afterwards.
    int Pos, Min, Page, Max;
    bool Enabled;
    int BarMax, BarPage;
    const char* What;
};

// The range counts both ends. For 0 to 50 it has 51 positions, so a page of 100 is held to 51; for
// 0 to 100 it has 101, so a page of 100 still leaves one step and 101 leaves none. With minimum 10
// and maximum 4 the maximum becomes 10, the range has one position and the page of 5 shrinks to 1.
constexpr TSetParamsCase SetParamsCases[] = {
    {0, 0, 100, 50, false, 50, 51, "a page over the whole range disables (the page is held to the range)"},
    {0, 0, 10, 100, true, 100, 10, "a range beyond the page"},
    {0, 0, 100, 100, true, 100, 100, "a page equal to the range leaves it enabled"},
    {0, 0, 101, 100, false, 100, 101, "one more than the range disables"},
    {3, 10, 5, 4, false, 10, 1, "a maximum below the minimum becomes the minimum"},
    {0, 0, 0, 0, false, 0, 0, "an empty range"},
};

TEST_F(GridToolWindowsTest, SetParamsEnablesTheBarOnlyWhenThePageLeavesARange) {
    auto* Panel = New<TGridScrollBarPanelControlKx>(Form, sbHorizontal);
    Panel->SetParent(Form);
    for (const TSetParamsCase& Case : SetParamsCases) {
        SCOPED_TRACE(Case.What);
        // One panel serves all the cases, so each row starts from the values the row before left
        // behind and the bar has to switch both ways between enabled and disabled.
        Panel->SetParams(Case.Pos, Case.Min, Case.Page, Case.Max);
        EXPECT_EQ(Panel->ScrollBar()->Enabled(), Case.Enabled);
        EXPECT_EQ(Panel->ScrollBar()->Max(), Case.BarMax);
        EXPECT_EQ(Panel->ScrollBar()->PageSize(), Case.BarPage);
    }
    // A smaller maximum than the page in force: the page goes first, so the range can shrink.
    Panel->SetParams(0, 0, 80, 200);
    Panel->SetParams(20, 0, 10, 40);
    EXPECT_EQ(Panel->ScrollBar()->Max(), 40);
    EXPECT_EQ(Panel->ScrollBar()->PageSize(), 10);
    // With maximum 40 and page 10 the last scroll position is 40 - 10 + 1 = 31, so 20 is in range
    // and must come through unchanged.
    EXPECT_EQ(Panel->ScrollBar()->Position(), 20);
}

TEST_F(GridToolWindowsTest, TheScrollHandlerPassesCommandsToTheGridAndMirrorsUnderRightToLeft) {
    TRecordingToolGrid* Grid = NewGrid();
    TGridScrollBarPanelControlKx* Horz = Grid->HorzScrollBarPanelControl();
    TGridScrollBarPanelControlKx* Vert = Grid->VertScrollBarPanelControl();
    // The two bars get different positions, 30 and 40, so the checks at the end can tell which bar
    // a written-back value came from.
    Horz->SetParams(30, 0, 10, 200);
    Vert->SetParams(40, 0, 10, 300);

    int Pos = 70;
    // The handler is called directly, as the bar would call it. It takes the position by reference
    // and overwrites it: 70 goes to the grid and the variable comes back as the bar's current 30.
    Horz->ScrollBar()->OnScroll(Horz->ScrollBar(), scTrack, Pos);
    // Right-to-left stays on for the vertical call too; otherwise that call could not show that
    // only the horizontal bar mirrors.
    Grid->SetBiDiMode(bdRightToLeft);
    int RtlPos = 70;
    Horz->ScrollBar()->OnScroll(Horz->ScrollBar(), scTrack, RtlPos);
    int VertPos = 70;
    Vert->ScrollBar()->OnScroll(Vert->ScrollBar(), scPosition, VertPos);

    // An ASSERT, because the lines below index the vector and must not run when a call is missing.
    ASSERT_EQ(Grid->Calls.size(), 3u);
    EXPECT_EQ(Grid->Calls[0].Kind, 0);
    EXPECT_EQ(Grid->Calls[0].Mirror, 1);
    EXPECT_EQ(Grid->Calls[0].Pos, 70);
    EXPECT_EQ(Grid->Calls[1].Pos, 200 - 70) << "the bar's maximum minus the position";
    EXPECT_EQ(Grid->Calls[2].Kind, 1);
    EXPECT_EQ(Grid->Calls[2].Code, scPosition);
    EXPECT_EQ(Grid->Calls[2].Pos, 70) << "a vertical bar is never mirrored";
    // The bar stays where the grid put it: the grid moves it through SetParams.
    EXPECT_EQ(Pos, 30);
    EXPECT_EQ(RtlPos, 30);
    EXPECT_EQ(VertPos, 40);
}

TEST_F(GridToolWindowsTest, ClickingABarFocusesTheGridThenScrollsWithoutActivating) {
    TRecordingToolGrid* Grid = NewGrid();
    TControlScrollBarKx* Bar = Grid->VertScrollBarPanelControl()->ScrollBar();
    Grid->VertScrollBarPanelControl()->SetBounds(180, 0, 17, 130);
    Bar->SetBounds(0, 0, 17, 130);
    // Has to come before the click: a page of 10 in 0 to 100 enables the bar, and a disabled bar
    // would not react to the mouse.
    Grid->VertScrollBarPanelControl()->SetParams(0, 0, 10, 100);
    Application()->ProcessMessages();
    ASSERT_FALSE(Grid->Focused());

    Click(Bar, 8, 125); // the lower arrow
    EXPECT_EQ(Grid->FocusRequests, 1);
    EXPECT_TRUE(Grid->Focused());
    // Only the first command is pinned. One click may produce further scroll notifications, so the
    // test does not fix their number.
    ASSERT_FALSE(Grid->Calls.empty());
    EXPECT_EQ(Grid->Calls.front().Code, scLineDown);

    // MA_NOACTIVATE tells Windows to leave activation alone on a mouse press, so the focus change
    // seen above comes from the panel asking the grid, not from the click itself. The non-zero
    // design hit test lets the bar handle the mouse in a form designer.
    EXPECT_EQ(Bar->Perform(WM_MOUSEACTIVATE, 0, 0), MA_NOACTIVATE);
    EXPECT_EQ(Bar->Perform(CM_DESIGNHITTEST, 0, 0), 1);
}

TEST_F(GridToolWindowsTest, AGridThatCannotTakeTheFocusStillLetsTheClickGoOn) {
    TRecordingToolGrid* Grid = NewGrid();
    Grid->SetEnabled(false);
    // True means that the click may go on, not that the grid got the focus; the next check shows
    // that the two differ for a disabled grid.
    EXPECT_TRUE(Grid->VertScrollBarPanelControl()->FocusOwnerGrid(Grid->VertScrollBarPanelControl()->ScrollBar()));
    EXPECT_FALSE(Grid->Focused());
}

// ---- size grip

class SizeGripTest : public GridToolWindowsTest {
protected:
    // Makes a 17 x 17 grip at a client point of the form. That size puts Drag's press point (8, 8)
    // in its middle.
    TSizeGripPanelKx* NewGrip(TSizeGripPosition Position, TGripActiveStatusKx Status, int X, int Y) {
        auto* Grip = New<TSizeGripPanelKx>(Form);
        Grip->SetBounds(X, Y, 17, 17);
        Grip->SetParent(Form);
        Grip->SetPosition(Position);
        Grip->SetGripActiveStatus(Status);
        Application()->ProcessMessages();
        return Grip;
    }
    // Works from one screen point taken before the press. A drag at a left or top corner moves the
    // form and the grip with it, so converting client coordinates again midway would shift the
    // target.
    void Drag(TControl* Control, int DX, int DY) {
        const TPoint P = Control->ClientToScreen(TPoint{8, 8});
        InputMouseMove(P);
        InputMouseButton(mbLeft, true, P);
        Application()->ProcessMessages();
        InputMouseMove(TPoint{P.X + DX, P.Y + DY});
        Application()->ProcessMessages();
        InputMouseButton(mbLeft, false, TPoint{P.X + DX, P.Y + DY});
        Application()->ProcessMessages();
    }
};

struct TGripDragCase {
    TSizeGripPosition Position;
    int DX, DY;
    TRect Bounds; // left, top, right, bottom of the form afterwards
    const char* What;
};

// The form starts with the edges 100, 100, 400, 300. Dragging the top-left grip by -10, -5 gives
// 90, 95, 400, 300: the form grows to 310 x 205 while the opposite corner stays.
constexpr TGripDragCase GripDragCases[] = {
    {sgpBottomRight, 10, 5, TRect{100, 100, 410, 305}, "bottom-right grows right and down"},
    {sgpBottomLeft, -10, 5, TRect{90, 100, 400, 305}, "bottom-left: 10 left widens by 10, right edge kept"},
    {sgpTopRight, 10, -5, TRect{100, 95, 410, 300}, "top-right keeps the bottom edge"},
    {sgpTopLeft, -10, -5, TRect{90, 95, 400, 300}, "top-left keeps the right and bottom edges"},
};

TEST_F(SizeGripTest, DraggingAGripResizesTheFormFromItsCorner) {
    for (const TGripDragCase& Case : GripDragCases) {
        SCOPED_TRACE(Case.What);
        // Undoes the resize of the previous case, since the expected edges are absolute.
        Form->SetBounds(100, 100, 300, 200);
        // The grip sits away from the form's corner, where an automatic grip would be inactive, so
        // it has to be forced on to be dragged.
        TSizeGripPanelKx* Grip = NewGrip(Case.Position, gasAlwaysKx, 100, 80);
        Drag(Grip, Case.DX, Case.DY);
        EXPECT_EQ(Form->BoundsRect(), Case.Bounds);
        Grip->Free();
    }
}

TEST_F(SizeGripTest, AnAutoGripIsActiveOnlyInTheCornerOfASizeableRestoredForm) {
    // 17 is the grip's size, so this places it flush with the client corner. The second grip is
    // only 10 pixels off, enough to make it inactive.
    const int X = Form->ClientWidth() - 17;
    const int Y = Form->ClientHeight() - 17;
    TSizeGripPanelKx* Corner = NewGrip(sgpBottomRight, gasAutoKx, X, Y);
    TSizeGripPanelKx* Elsewhere = NewGrip(sgpBottomRight, gasAutoKx, X - 10, Y);
    EXPECT_TRUE(Corner->GripActive());
    EXPECT_EQ(Corner->Cursor(), crSizeNWSE);
    EXPECT_FALSE(Elsewhere->GripActive());

    Corner->SetGripActiveStatus(gasNeverKx);
    EXPECT_FALSE(Corner->GripActive());
    EXPECT_EQ(Corner->Cursor(), crDefault);
    Corner->SetGripActiveStatus(gasAutoKx);

    // Maximised: no resizable form, the default cursor, and a drag changes nothing.
    const HWND Wnd = Form->Handle();
    // Only the style bit changes; the window is not really maximised. Its bounds stay put, which
    // makes the comparison before and after the drag meaningful.
    SetWindowLong(Wnd, GWL_STYLE, GetWindowLong(Wnd, GWL_STYLE) | WS_MAXIMIZE);
    EXPECT_EQ(Corner->ResizableForm(), nullptr);
    EXPECT_FALSE(Corner->GripActive());
    Corner->SetPosition(sgpBottomLeft); // any change sets the cursor again
    Corner->SetPosition(sgpBottomRight);
    EXPECT_EQ(Corner->Cursor(), crDefault);
    const TRect Before = Form->BoundsRect();
    Drag(Corner, 10, 10);
    EXPECT_EQ(Form->BoundsRect(), Before);

    // Clears both bits to separate the two conditions: without the maximised bit the form is found
    // again, but without the sizing border an automatic grip stays inactive.
    SetWindowLong(Wnd, GWL_STYLE, GetWindowLong(Wnd, GWL_STYLE) & ~(WS_MAXIMIZE | WS_THICKFRAME));
    EXPECT_EQ(Corner->ResizableForm(), Form);
    EXPECT_FALSE(Corner->GripActive()) << "a form without a sizing border";
}

TEST_F(SizeGripTest, AnActiveGripShowsTheDiagonalOfItsCorner) {
    const struct {
        TSizeGripPosition Position;
        TCursor Cursor;
    } Cases[] = {
        {sgpTopLeft, crSizeNWSE}, {sgpTopRight, crSizeNESW}, {sgpBottomRight, crSizeNWSE}, {sgpBottomLeft, crSizeNESW}};
    // Starts at bottom right and the table begins with top left, so every SetPosition in the loop
    // is a real change and sets the cursor anew.
    TSizeGripPanelKx* Grip = NewGrip(sgpBottomRight, gasAlwaysKx, 0, 0);
    for (const auto& Case : Cases) {
        Grip->SetPosition(Case.Position);
        EXPECT_EQ(Grip->Cursor(), Case.Cursor) << static_cast<int>(Case.Position);
    }
}

TEST_F(SizeGripTest, ATriangleWindowHasItsRightAngleAtTheGripCorner) {
    using P = TPoint;
    // The middle point of each triple is the right angle. Width 17 and height 15 differ so that
    // swapped axes would show. The slanted side of the top corners ends one pixel earlier, for
    // example at 16 and 14 instead of 17 and 15 for top left.
    EXPECT_EQ(TSizeGripPanelKx::TrianglePoints(sgpBottomRight, 17, 15), (std::array{P{0, 15}, P{17, 15}, P{17, 0}}));
    EXPECT_EQ(TSizeGripPanelKx::TrianglePoints(sgpBottomLeft, 17, 15), (std::array{P{17, 15}, P{0, 15}, P{0, 0}}));
    EXPECT_EQ(TSizeGripPanelKx::TrianglePoints(sgpTopLeft, 17, 15), (std::array{P{16, 0}, P{0, 0}, P{0, 14}}));
    EXPECT_EQ(TSizeGripPanelKx::TrianglePoints(sgpTopRight, 17, 15), (std::array{P{17, 14}, P{17, 0}, P{1, 0}}));

    TSizeGripPanelKx* Grip = NewGrip(sgpBottomRight, gasAlwaysKx, 0, 0);
    Grip->SetTriangleWindow(true);
    TRegion Region;
    ASSERT_TRUE(GetWindowRgn(Grip->Handle(), Region));
    // In the 17 x 17 grip the slanted side joins (0, 17) and (17, 0). The point (15, 15) adds up
    // to 30 and lies on the corner's side, (1, 1) adds up to 2 and lies beyond it.
    EXPECT_TRUE(Region.Contains(15, 15));
    EXPECT_FALSE(Region.Contains(1, 1));
    // Changing the position while the triangle is on must rebuild the window region, so the two
    // probe points swap roles.
    Grip->SetPosition(sgpTopLeft);
    ASSERT_TRUE(GetWindowRgn(Grip->Handle(), Region));
    EXPECT_TRUE(Region.Contains(1, 1));
    EXPECT_FALSE(Region.Contains(15, 15));
    Grip->SetTriangleWindow(false);
    // GetWindowRgn fails for a window without a region, so this shows that the region was removed
    // and not just widened.
    EXPECT_FALSE(GetWindowRgn(Grip->Handle(), Region));
}

// ---- drag box and move line

TEST_F(GridToolWindowsTest, TheMoveLineFramesItsPositionWithArrowheads) {
    TGridMoveLineKx* Line = SharedGridMoveLine();
    EXPECT_EQ(Line, SharedGridMoveLine()) << "one per process";
    const TPoint Origin = Form->ClientToScreen(TPoint{0, 0});

    Line->StartShow(Form, TPoint{50, 60}, true, 40, nullptr);
    EXPECT_TRUE(Line->Visible());
    EXPECT_TRUE(Line->IsVert());
    // The window starts 3 left of and 4 above the point: 50 - 3 = 47 and 60 - 4 = 56. It is 7
    // wide, and its length is the requested 40 plus 8, so it ends at 104.
    EXPECT_EQ(Line->BoundsRect(), (TRect{Origin.X + 47, Origin.Y + 56, Origin.X + 54, Origin.Y + 104}));
    EXPECT_TRUE(Line->sLine->Visible());
    EXPECT_FALSE(Line->hLine->Visible());
    EXPECT_EQ(Line->sLow7->Top(), 48 - 1) << "the lower arrowhead stays at the bottom";
    EXPECT_EQ(Line->sLine->Height(), 48 - 6) << "the line stretches with the window";

    Line->StartShow(Form, TPoint{50, 60}, false, 40, nullptr);
    EXPECT_EQ(Line->BoundsRect(), (TRect{Origin.X + 47, Origin.Y + 56, Origin.X + 95, Origin.Y + 63}));
    EXPECT_FALSE(Line->sLine->Visible());
    EXPECT_TRUE(Line->hLine->Visible());
    EXPECT_EQ(Line->hRight7->Left(), 48 - 1);

    Line->MoveToFor(Form, TPoint{70, 20});
    // The move applies the same offsets to (70, 20) and keeps the 48 x 7 size of the last
    // StartShow.
    EXPECT_EQ(Line->BoundsRect(), (TRect{Origin.X + 67, Origin.Y + 16, Origin.X + 115, Origin.Y + 23}));
    Line->Hide();
}

TEST_F(GridToolWindowsTest, DragWindowsShowTopMostWithoutTakingActivation) {
    TGridDragBoxKx* Box = SharedGridDragBox();
    TGridMoveLineKx* Line = SharedGridMoveLine();
    const HWND Active = GetActiveWindow();
    // The form has to be active to begin with, or an unchanged active window would prove nothing.
    ASSERT_EQ(Active, Form->Handle());

    Box->StartShow(Form, TPoint{5, 5}, 60, 20);
    Line->StartShow(Form, TPoint{5, 5}, true, 20, nullptr);
    EXPECT_EQ(GetActiveWindow(), Active);
    // The list type is spelled out because the two pointers have different types and could not be
    // deduced as one.
    for (TWinControl* Win : std::initializer_list<TWinControl*>{Box, Line}) {
        const auto ExStyle = static_cast<Cardinal>(GetWindowLong(Win->Handle(), GWL_EXSTYLE));
        EXPECT_NE(ExStyle & WS_EX_TOPMOST, 0u);
        EXPECT_NE(ExStyle & WS_EX_TOOLWINDOW, 0u);
        EXPECT_TRUE(IsWindowVisible(Win->Handle()));
    }
    // The line was shown after the box, so it must lie above it.
    EXPECT_EQ(GetTopLevelWindows().front(), Line->Handle());

    Integer Key = 0;
    Byte Alpha = 0;
    Cardinal Flags = 0;
    ASSERT_TRUE(GetLayeredWindowAttributes(Box->Handle(), Key, Alpha, Flags));
    EXPECT_EQ(Alpha, 200);
    EXPECT_EQ(Flags, LWA_ALPHA);
    ASSERT_TRUE(GetLayeredWindowAttributes(Line->Handle(), Key, Alpha, Flags));
    EXPECT_EQ(Flags, LWA_COLORKEY) << "only the red shapes show";
    EXPECT_EQ(Key, ColorToRGB(clWhite));

    // Unlike the line's MoveToFor, the box's also takes a size, so it shrinks here from 60 x 20 to
    // 10 x 12.
    Box->MoveToFor(Form, TPoint{30, 40}, 10, 12);
    const TPoint P = Form->ClientToScreen(TPoint{30, 40});
    EXPECT_EQ(Box->BoundsRect(), (TRect{P.X, P.Y, P.X + 10, P.Y + 12}));
    // Both windows are shared by the whole process and outlive this form, so they are hidden again
    // for the tests that follow.
    Box->Hide();
    Line->Hide();
}

} // namespace
} // namespace kx::test
