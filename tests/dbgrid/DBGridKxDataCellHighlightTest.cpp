// Tests of the data-cell highlight decision as a table of its inputs, and of the grid's side
// (which cells are selected, the style's answer reaching the cell).
#include "dbgrid/DBGridKxSelection.h"
#include "dbgrid/DBGridKxStyle.h"

#include "gridbase/ToolCtrlsKx.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/ScopeExit.h"
#include "tests/dbgrid/DBGridKxTestSupport.h"

namespace kx::test {
namespace {

// Builds highlight inputs by hand, passes them to DecideDataCellHighlightKx with a window-coloured
// cell, and compares the outcome with expected values. Because the decision takes focus, options
// and colour depth as plain inputs, these tests reach their combinations without opening a table
// or painting. One table-driven test covers focus, options, selection and hot tracking; separate
// tests cover the update lock, themed drawing and the search panel. The last test goes through a
// real grid and the global style instead of the fixture's own, and there the colour depth is
// shared state that has to be put back.
class DBGridKxDataCellHighlightTest : public DBGridFixture {
protected:
    void SetUp() override {
        DBGridFixture::SetUp();
        Style = New<TDBGridKxStyle>(nullptr);
    }
    void TearDown() override {
        // The style is created without an owner, so it is freed by hand, in the reverse order of
        // SetUp.
        Style->Free();
        DBGridFixture::TearDown();
    }
    TDBGridKxStyle* Style = nullptr;
};

// Who has the focus, and which cell.
enum class HlFocusKx { Grid, Outside };
// OtherRow differs from the current cell in both row and column: the test then clears CurrentRow
// and SelectedColumn together.
enum class HlCellKx { Current, OtherInRow, OtherRow };

// One row of the decision table: the inputs first, then the expected outcome. Color is a function
// because the expected colours come from the style instance, which does not exist until SetUp has
// run, while the table is static.
struct HighlightCase {
    const char* Name;
    HlFocusKx Focus;
    HlCellKx Cell;
    bool AlwaysShow, HighlightFocus, RowHighlight, Deep, Selected, Hot;
    bool Result;
    // The expected colours, given the style's lightening; clNone for the font: unchanged.
    TColor (*Color)(const TDBGridKxStyle&);
    TColor FontColor;
};

TColor Plain(const TDBGridKxStyle&) {
    return clWindow;
}
TColor Sel(const TDBGridKxStyle& S) {
    return S.GetSelectionColor();
}
TColor Inactive(const TDBGridKxStyle& S) {
    return S.GetSelectionInactiveColor();
}
TColor LitSel(const TDBGridKxStyle& S) {
    return S.LightenColor(clWindow, S.GetSelectionColor(), true);
}
TColor LitShadow(const TDBGridKxStyle& S) {
    return S.LightenColor(clWindow, clBtnShadow, false);
}
TColor Face(const TDBGridKxStyle&) {
    return clBtnFace;
}
// A hot row under row highlight starts from the lightened selection and has the window colour
// mixed back in, so it differs from the LitSel of a directly hot cell.
TColor HotInRowHighlight(const TDBGridKxStyle& S) {
    return MixColors(LitSel(S), clWindow, 170.67);
}
// For the unfocused current cell under the pointer: the inactive selection colour is the base, and
// the lightened selection is mixed into it.
TColor HotOutsideMix(const TDBGridKxStyle& S) {
    return MixColors(S.GetSelectionInactiveColor(), LitSel(S), 170.67);
}

using F = HlFocusKx;
using C = HlCellKx;
// Result and colour are independent. A hot cell that is not selected changes to LitSel with Result
// false, while a selected, focused cell at 8 bits keeps the window colour with Result true. A new
// row must therefore state both.
const HighlightCase HighlightCases[] = {
    // name                                   focus       cell           ASS    HF     RH     deep   sel    hot result
    {"focused current cell, HighlightFocus", F::Grid, C::Current, false, true, false, true, false, false, true, Sel,
     clHighlightText},
    {"focused current cell, neither option", F::Grid, C::Current, false, false, false, true, false, false, false, Plain,
     clNone},
    {"focused current cell, AlwaysShow", F::Grid, C::Current, true, false, false, true, false, false, true, Sel,
     clHighlightText},
    {"unfocused current cell, HighlightFocus only", F::Outside, C::Current, false, true, false, true, false, false,
     false, Plain, clNone},
    {"unfocused current cell, AlwaysShow", F::Outside, C::Current, true, false, false, true, false, false, true,
     Inactive, clHighlightText},
    {"unfocused current cell, AlwaysShow, 8 bits", F::Outside, C::Current, true, false, false, false, false, false,
     true, Inactive, clHighlightText},
    {"unfocused current cell, AlwaysShow, hot", F::Outside, C::Current, true, false, false, true, false, true, true,
     HotOutsideMix, clHighlightText},
    {"row highlight, focused, other cell", F::Grid, C::OtherInRow, false, true, true, true, false, false, true, LitSel,
     clNone},
    {"row highlight, focused, other cell, 8 bits", F::Grid, C::OtherInRow, false, true, true, false, false, false, true,
     Plain, clNone},
    {"row highlight without either option", F::Grid, C::OtherInRow, false, false, true, true, false, false, false,
     Plain, clNone},
    {"row highlight, unfocused, AlwaysShow", F::Outside, C::OtherInRow, true, false, true, true, false, false, true,
     LitShadow, clNone},
    {"row highlight, unfocused, AlwaysShow, 8 bits", F::Outside, C::OtherInRow, true, false, true, false, false, false,
     true, Face, clNone},
    {"row highlight leaves other rows", F::Grid, C::OtherRow, true, true, true, true, false, false, false, Plain,
     clNone},
    {"selected, focused", F::Grid, C::OtherRow, false, false, false, true, true, false, true, LitSel, clNone},
    {"selected, focused, 8 bits", F::Grid, C::OtherRow, false, false, false, false, true, false, true, Plain, clNone},
    {"selected, unfocused", F::Outside, C::OtherRow, false, false, false, true, true, false, true, LitShadow, clNone},
    {"selected, unfocused, 8 bits", F::Outside, C::OtherRow, false, false, false, false, true, false, true, Face,
     clNone},
    {"hot cell, not selected", F::Grid, C::OtherRow, false, true, false, true, false, true, false, LitSel, clNone},
    {"hot cell, not selected, 8 bits", F::Grid, C::OtherRow, false, true, false, false, false, true, false, Plain,
     clNone},
    {"hot row under row highlight, other column", F::Grid, C::OtherRow, false, true, true, true, false, true, false,
     HotInRowHighlight, clNone},
};

TEST_F(DBGridKxDataCellHighlightTest, DecisionTable) {
    for (const HighlightCase& T : HighlightCases) {
        // Adds the case name to a failure message; the checks are EXPECTs, so one failing row does
        // not stop the others.
        SCOPED_TRACE(T.Name);
        TDataCellHighlightInputKx In;
        In.GridFocused = T.Focus == F::Grid;
        In.FocusInside = T.Focus == F::Grid;
        // True for Current and for OtherInRow, which are told apart by SelectedColumn alone.
        In.CurrentRow = T.Cell != C::OtherRow;
        In.SelectedColumn = T.Cell == C::Current;
        In.AlwaysShowSelection = T.AlwaysShow;
        In.HighlightFocus = T.HighlightFocus;
        In.RowHighlight = T.RowHighlight;
        In.DeepColors = T.Deep;
        In.Selected = T.Selected;
        // Kept opposite to Selected, so the table has no case where other records are selected but
        // this one is not.
        In.SelectionNone = !T.Selected;
        In.HotTrack = T.Hot;
        In.HotRow = T.Hot;
        // Under row highlight the pointer counts as being in another column of the same row. The
        // last case thus has HotRow true and HotCol false, while the other hot cases have both
        // true.
        In.HotCol = T.Hot && !T.RowHighlight;
        In.HotColInData = T.Hot;
        In.HotTrackable = T.Hot;
        TGridDrawState State;
        // Only the current cell arrives already marked as selected and focused; other cells start
        // from an empty state.
        if (T.Cell == C::Current) {
            State = TGridDrawState{gdSelected, gdFocused};
        }
        const TDataCellHighlightKx Out = DecideDataCellHighlightKx(*Style, In, clWindow, State);
        EXPECT_EQ(Out.Result, T.Result);
        EXPECT_EQ(Out.Color, T.Color(*Style));
        EXPECT_EQ(Out.FontColor, T.FontColor);
        // The decision adds gdSelected when it highlights but does not remove it otherwise.
        // "focused current cell, neither option" has Result false and still keeps the flag it came
        // with, whereas "selected, focused" starts empty and must gain it.
        EXPECT_EQ(Out.State.Contains(gdSelected), T.Result || T.Cell == C::Current);
    }
}

TEST_F(DBGridKxDataCellHighlightTest, UpdateLockHidesTheCurrentCellUnlessRowsAreSelected) {
    TDataCellHighlightInputKx In;
    In.GridFocused = In.FocusInside = true;
    In.HighlightFocus = true;
    In.CurrentRow = In.SelectedColumn = true;
    // Apart from the lock, these inputs match the table's first focused case, which is
    // highlighted, so the lock alone accounts for the false below.
    In.UpdateLocked = true;
    const TGridDrawState State{gdSelected, gdFocused};
    EXPECT_FALSE(DecideDataCellHighlightKx(*Style, In, clWindow, State).Result);
    In.RowSelect = true;
    EXPECT_TRUE(DecideDataCellHighlightKx(*Style, In, clWindow, State).Result);
    // A selected record shows under the lock.
    In.RowSelect = false;
    // RowSelect is off again by now, so the true result can come only from Selected.
    In.Selected = true;
    EXPECT_TRUE(DecideDataCellHighlightKx(*Style, In, clWindow, State).Result);
}

TEST_F(DBGridKxDataCellHighlightTest, ThemedSelectionKeepsThePaleMixAndTheFont) {
    TDataCellHighlightInputKx In;
    In.GridFocused = In.FocusInside = true;
    In.HighlightFocus = true;
    In.CurrentRow = In.SelectedColumn = true;
    In.Themed = true;
    const TGridDrawState State{gdSelected, gdFocused};
    // The current cell not in the selection keeps its colour: the themed element draws over it.
    TDataCellHighlightKx Out = DecideDataCellHighlightKx(*Style, In, clWindow, State);
    // Result stays true although colour and font are untouched: the cell still counts as
    // highlighted.
    EXPECT_TRUE(Out.Result);
    EXPECT_EQ(Out.Color, clWindow);
    EXPECT_EQ(Out.FontColor, clNone);
    // A selected one takes a third of the selection colour.
    In.Selected = true;
    Out = DecideDataCellHighlightKx(*Style, In, clWindow, State);
    // 85.33 is a third of 256, the share of the second colour in the mix.
    EXPECT_EQ(Out.Color, MixColors(clWindow, Style->GetSelectionColor(), 85.33));
    // Unfocused, the themed current cell keeps colour and font.
    In.Selected = false;
    In.GridFocused = In.FocusInside = false;
    // Without this option an unfocused current cell is not highlighted, as the table's
    // "HighlightFocus only" case shows, and the check would not reach the themed branch.
    In.AlwaysShowSelection = true;
    Out = DecideDataCellHighlightKx(*Style, In, clWindow, State);
    EXPECT_TRUE(Out.Result);
    EXPECT_EQ(Out.Color, clWindow);
    EXPECT_EQ(Out.FontColor, clNone);
}

TEST_F(DBGridKxDataCellHighlightTest, SearchPanelMarksTheFoundColumnOfTheCurrentRow) {
    TDataCellHighlightInputKx In;
    In.GridFocused = In.FocusInside = true;
    In.HighlightFocus = true;
    In.CurrentRow = In.SelectedColumn = true;
    In.SearchPanelActive = true;
    In.SearchFoundColumn = true;
    const TDataCellHighlightKx Out = DecideDataCellHighlightKx(*Style, In, clWindow, {gdSelected, gdFocused});
    // The same inputs without the search flags would give the pure selection colour; the found
    // column is set apart by mixing in the inactive one. Its font is the style's own selection
    // font colour.
    EXPECT_EQ(Out.Color, MixColors(Style->GetSelectionColor(), Style->GetSelectionInactiveColor(), 170.67));
    EXPECT_EQ(Out.FontColor, Style->GetSelectionFontColor());
}

// The grid's side: the selection decides Selected, and the style's colour depth flag reaches the
// decision.
TEST_F(DBGridKxDataCellHighlightTest, GridAsksItsSelectionAndTheDisplayDepth) {
    OpenWithRows();
    Grid->SetDataSourceProp(Source);
    Grid->SetOptions(Grid->Options() | TDBGridOptions{dgMultiSelect});
    // Selects the record the table stands on, which the checks below depend on until
    // Table->Next().
    Grid->SelectedRows()->SetCurrentRowSelected(true);
    // Declared before the depth is changed, so the default depth returns even if an ASSERT leaves
    // the test early. The depth is reset first and the style notified after, so that it refreshes
    // from the restored value.
    const TScopeExit Back([] {
        SetDisplayColorDepthKx(TDisplayColorDepthKx{});
        GlobalDBGridStyle()->SysColorsChanged();
    });
    ASSERT_TRUE(Grid->DataCellInSelection(0));
    Grid->SetFocus();
    // Focused: a selected record is lightened toward the selection above 8 bits ...
    TColor Color = clWindow;
    // Color is both input and output: it enters as the cell's own colour and returns as the
    // highlight, which is why it is set to clWindow again before the second call.
    EXPECT_TRUE(Grid->HighlightDataCellColor(1, 2, String(), {}, Color, nullptr));
    EXPECT_EQ(Color, GlobalDBGridStyle()->LightenColor(clWindow, clHighlight, true));
    // ... and keeps its colour at 8 bits.
    SetDisplayColorDepthKx(TDisplayColorDepthKx{256, 8});
    // Notifies the global style of the new depth before the grid asks it for a colour.
    GlobalDBGridStyle()->SysColorsChanged();
    Color = clWindow;
    EXPECT_TRUE(Grid->HighlightDataCellColor(1, 2, String(), {}, Color, nullptr));
    EXPECT_EQ(Color, clWindow);
    Table->Next();
    // The call names no row: the answer follows the table's current record, so moving to the next,
    // unselected one turns it false.
    EXPECT_FALSE(Grid->DataCellInSelection(0));
}

} // namespace
} // namespace kx::test
