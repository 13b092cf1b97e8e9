// The axis grid's own base operations: cell rectangles without their lines, the grid timer, the
// editor-button heights its bars keep, and the services the grid family shares.
#include "axisgrid/AxisBarPartsKx.h"
#include "gridbase/GridAxisKx.h"
#include "gridbase/ToolCtrlsKx.h"
#include "platform/ui/Timer.h"
#include "tests/axisgrid/AxisGridTestSupport.h"

#include <cmath>

namespace kx::test {
namespace {

class AxisGridBaseTest : public AxisGridFixture {
protected:
    void SetUp() override {
        AxisGridFixture::SetUp();
        OpenWithRows();
        Bind();
        Grid->SetBounds(0, 0, 300, 150);
        LayOutBarsAndRows();
    }
};

// Without its lines a cell loses the grid line at its right (left when right to left) and bottom;
// the editor's rectangle is the absolute one without lines.
TEST_F(AxisGridBaseTest, CellRectanglesWithoutTheirLines) {
    const int Line = Grid->GridLineWidth();
    ASSERT_GT(Line, 0);
    const TRect With = Grid->CellRect(2, 2, true);
    EXPECT_EQ(With, Grid->CellRect(2, 2));
    const TRect Without = Grid->CellRect(2, 2, false);
    EXPECT_EQ(Without, Rect(With.Left, With.Top, With.Right - Line, With.Bottom - Line));
    const TRect Abs = Grid->CellRectAbs(2, 2, true);
    EXPECT_EQ(Grid->CellRectAbs(2, 2, false), Rect(Abs.Left, Abs.Top, Abs.Right - Line, Abs.Bottom - Line));
    EXPECT_EQ(Grid->CellEditRect(2, 2, nullptr), Grid->CellRectAbs(2, 2, false));

    Grid->SetBiDiMode(bdRightToLeft);
    const TRect Rtl = Grid->CellRect(2, 2, true);
    EXPECT_EQ(Grid->CellRect(2, 2, false), Rect(Rtl.Left + Line, Rtl.Top, Rtl.Right, Rtl.Bottom - Line));
}

TEST_F(AxisGridBaseTest, GridTimerRunsOneIntervalAtATime) {
    EXPECT_FALSE(Grid->TimerActive());
    EXPECT_EQ(Grid->TimerInterval(), -1);
    const struct {
        const char* What;
        int Start; // 0: stop
        bool Active;
        int Interval;
    } Steps[] = {
        {"started", 100, true, 100}, {"started again alike", 100, true, 100}, {"another interval", 50, true, 50},
        {"stopped", 0, false, -1},   {"stopped twice", 0, false, -1},         {"started after a stop", 30, true, 30},
    };
    for (const auto& S : Steps) {
        SCOPED_TRACE(S.What);
        if (S.Start > 0) {
            Grid->StartGridTimer(S.Start);
        } else {
            Grid->StopGridTimer();
        }
        EXPECT_EQ(Grid->TimerActive(), S.Active);
        EXPECT_EQ(Grid->TimerInterval(), S.Interval);
        ASSERT_NE(Grid->GridTimer(), nullptr);
        EXPECT_EQ(Grid->GridTimer()->Enabled(), S.Active);
        if (S.Active) {
            EXPECT_EQ(static_cast<int>(Grid->GridTimer()->Interval()), S.Interval);
        }
    }
    Grid->StopGridTimer();
}

// The bars kept a button height of 0, so a cell button's box had no height and no press could hit
// it; the grid now stores in every bar the height its buttons take.
TEST_F(AxisGridBaseTest, CellButtonsGetAHeightAndCanBeHit) {
    TAxisBarKx* Bar = Grid->GetFieldAxisBars(u"Code");
    auto* Button = static_cast<TCellButtonKx*>(Bar->CellButtons()->Add());
    Button->SetWidth(16);
    Grid->InLayout([] {});
    const int RowHeight = Grid->VertAxis()->DefaultCelLen();
    const int Width = Grid->InplaceEditorButtonWidth();
    EXPECT_EQ(Grid->InplaceEditorButtonHeight(), std::nearbyint(1.5 * Width) >= RowHeight ? RowHeight : Width);
    EXPECT_EQ(Bar->InplaceEditorButtonHeight(), Bar->CalcEditorButtonHeight());
    EXPECT_GT(Bar->InplaceEditorButtonHeight(), 0);

    const int Col = Bar->Index() + 1;
    TInCellPlaceBoxKx* Box = Grid->PlaceBoxAtCell(Col, 1);
    ASSERT_EQ(Box->ChildCount(), 2);
    const TRect B = Box->GetChildItem(1)->CtrlClientRect();
    EXPECT_GT(B.Height(), 0);
    EXPECT_EQ(Grid->PlaceBoxChildAt(Col, 1, Bar, B.Left + 2, 2), Box->GetChildItem(1));
}

TEST_F(AxisGridBaseTest, SharedServicesOfTheGridFamily) {
    EXPECT_FALSE(IsInplaceEditorVisible(Grid));
    TGridOptionsKx Options = GridOptionsOf(Grid);
    Options.Include(goEditingKx);
    AssignGridOptions(Grid, Options);
    EXPECT_TRUE(Grid->Options().Contains(goEditingKx));
    EXPECT_EQ(CellRangeRect(Grid, TGridRect{1, 1, 2, 2}), Grid->CalcCellRangeRect(TGridRect{1, 1, 2, 2}, true));
    bool Extend = false;
    TColor Color = clNone;
    EXPECT_EQ(QueryCellParams(Grid, 2, 2, cbtRightKx, Extend, Color), Grid->CellHasGridLine(2, 2, cbtRightKx));

    TTestAxisGrid* Windowless = New<TTestAxisGrid>(nullptr);
    InvalidateCellBox(Windowless, TGridRect{0, 0, 1, 1}); // no window yet: nothing to repaint
    EXPECT_FALSE(Windowless->HandleAllocated());
    Windowless->Free();

    EXPECT_EQ(Grid->GrayHighlightColor(), GrayOfColor(clHighlight));
    EXPECT_EQ(Grid->DefaultSortMarkerStyle(), smstDefaultKx);
    EXPECT_EQ(Grid->GetCellTreeElmentsAreaWidth(), 0);
}

// The bar's value as a Variant, and a value written back as its text.
TEST_F(AxisGridBaseTest, BarValueReadsTheFieldAndPutBarValueWritesItsText) {
    TAxisBarKx* Code = Grid->GetFieldAxisBars(u"Code");
    Variant V;
    Code->BarValue(V);
    EXPECT_EQ(V, Variant(10));
    Table->Edit();
    Code->PutBarValue(Variant(42.0));
    EXPECT_EQ(Table->FieldByName(u"Code")->AsInteger(), 42);
    EXPECT_EQ(Code->GetTextValue(true), Code->DisplayText());
    EXPECT_EQ(Code->GetTextValue(false), Code->EditText());
    Table->Cancel();
}

// The main button's drop-down form sees the data as read-only when the bar cannot change it.
TEST_F(AxisGridBaseTest, MainButtonDropDownAsksTheBarWhetherTheDataIsReadOnly) {
    TAxisBarKx* Name = Grid->GetFieldAxisBars(u"Name");
    TDropDownFormCallParamsKx* P = Name->EditButton()->DropDownFormParams();
    P->FDataLink = Grid->DataLink();
    P->FField = Name->Field();
    EXPECT_FALSE(P->IsDataReadOnly());
    Name->SetReadOnly(true);
    EXPECT_TRUE(P->IsDataReadOnly());
    Name->SetReadOnly(false);
    Grid->SetReadOnly(true);
    EXPECT_TRUE(P->IsDataReadOnly());
}

TEST_F(AxisGridBaseTest, CellDataLinkClickReachesTheBarsEvent) {
    TAxisBarKx* Name = Grid->GetFieldAxisBars(u"Name");
    int Clicks = 0;
    Name->OnCellDataLinkClick = [&](TCustomDBAxisGridKx* G, TAxisBarKx* B) {
        ++Clicks;
        EXPECT_EQ(G, Grid);
        EXPECT_EQ(B, Name);
    };
    Name->DoCellDataLinkClick();
    EXPECT_EQ(Clicks, 1);
}

} // namespace
} // namespace kx::test
