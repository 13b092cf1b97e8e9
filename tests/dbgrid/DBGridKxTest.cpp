// The data grid control: construction, its defaults, and the small answers it gives its base.
#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKxParams.h"
#include "dbgrid/DBGridKxParts.h"
#include "platform/ui/Timer.h"
#include "tests/dbgrid/DBGridKxTestSupport.h"

namespace kx::test {
namespace {

class DBGridKxTest : public DBGridFixture {};

TEST_F(DBGridKxTest, ANewGridHasItsDefaults) {
    EXPECT_TRUE(Grid->Options() == DefOptions);
    EXPECT_TRUE(Grid->OptionsKx() == DefOptionsKx);
    EXPECT_TRUE(Grid->IndicatorOptions() == TDBGridKxIndicatorOptions{gioShowRowIndicatorKx});
    EXPECT_EQ(Grid->IndicatorOffset(), 1);
    EXPECT_EQ(Grid->DataSource(), nullptr);
    EXPECT_TRUE(Grid->UpdateFields());
    EXPECT_TRUE(Grid->TryUseMemTableInt());
    EXPECT_EQ(Grid->ContraColCount(), 0);
    EXPECT_EQ(Grid->FrozenCols(), 0);
    EXPECT_FALSE(Grid->AutoFitColWidths());
    EXPECT_TRUE(Grid->EditActions().Empty());
    EXPECT_EQ(Grid->LoadingModeText(), u"Загрузка...");
    EXPECT_EQ(Grid->BarsPropertyName(), u"Columns");
    EXPECT_TRUE(Grid->TabStop());
    ASSERT_NE(Grid->RowDetailPanelControl(), nullptr);
    EXPECT_FALSE(Grid->RowDetailPanelControl()->Visible());
    EXPECT_EQ(Grid->RowDetailPanelControl()->Name(), u"RowDetailData");
    ASSERT_NE(Grid->SearchPanel(), nullptr);
    EXPECT_EQ(Grid->SearchPanel()->Name(), u"SearchPanel");
    EXPECT_FALSE(Grid->InplaceSearchTimer()->Enabled());
    // The base's parts come from the grid's factories.
    EXPECT_NE(dynamic_cast<THorzDBGridKxScrollBar*>(Grid->TCustomGridKx::HorzScrollBar()), nullptr);
    EXPECT_NE(dynamic_cast<TVertDBGridKxScrollBar*>(Grid->TCustomGridKx::VertScrollBar()), nullptr);
    EXPECT_NE(dynamic_cast<TDBGridLineParamsKx*>(Grid->GridLineColors()), nullptr);
    EXPECT_NE(dynamic_cast<TDBGridColumnsKx*>(Grid->AxisBars()), nullptr);
    EXPECT_NE(dynamic_cast<TColumnDefValuesKx*>(Grid->AxisBarDefValues()), nullptr);
    EXPECT_NE(dynamic_cast<TGridDataLinkKx*>(Grid->TCustomDBAxisGridKx::DataLink()), nullptr);
    EXPECT_NE(dynamic_cast<TColCellParamsKx*>(Grid->CellParams()), nullptr);
    // The grid's own answers to the base: sort-marker style and fixed-cell frames from its parts.
    Grid->TitleParams()->SetSortMarkerStyle(smstSolidKx);
    EXPECT_EQ(Grid->DefaultSortMarkerStyle(), smstSolidKx);
    EXPECT_TRUE(Grid->Fixed3D());
    Grid->SetOptionsKx(DefOptionsKx - dghFixed3D);
    EXPECT_FALSE(Grid->Fixed3D());
}

// How much a cell button the mouse is not over fades: not at all in the focused cell or, with row
// highlighting, anywhere in the current row; 30 percent in a hot cell; 80 otherwise.
TEST_F(DBGridKxTest, CellButtonsFadeByTheCellTheyAreIn) {
    const struct {
        const char* What;
        TGridDrawState State;
        bool RowHighlight;
        bool CurrentRow;
        int Percent;
    } Cases[] = {
        {"focused cell", TGridDrawState{gdFocused}, false, false, 0},
        {"current row with row highlight", TGridDrawState{}, true, true, 0},
        {"current row without row highlight", TGridDrawState{}, false, true, 80},
        {"other row with row highlight", TGridDrawState{}, true, false, 80},
        {"hot cell", TGridDrawState{gdHotTrack}, false, false, 30},
        {"plain cell", TGridDrawState{}, false, false, 80},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.What);
        Grid->SetOptionsKx(C.RowHighlight ? DefOptionsKx | dghRowHighlight : DefOptionsKx);
        Grid->CellParams()->State = C.State;
        const TGridCoord Cell{1, C.CurrentRow ? Grid->Row() : Grid->Row() + 1};
        EXPECT_EQ(Grid->InCellButtonTransparency(Cell, nullptr, nullptr), C.Percent);
    }
}

TEST_F(DBGridKxTest, TheGridTakesTheFocusWhenAskedOnlyWhenItMay) {
    TTestDBGridKx* Other = NewGrid();
    Other->SetFocus();
    Grid->SetAcquireFocus(false);
    EXPECT_FALSE(Grid->GridOrEditorFocused());
    EXPECT_TRUE(Other->Focused());
    Grid->SetAcquireFocus(true);
    EXPECT_TRUE(Grid->GridOrEditorFocused());
    EXPECT_TRUE(Grid->Focused());
}

} // namespace
} // namespace kx::test
