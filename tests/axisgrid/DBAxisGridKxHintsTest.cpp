// The axis grid's data hints, hot tracking inside the hot cell, and the focus rules of
// EnsureGridFocus.
#include "tests/axisgrid/AxisGridInplaceEditTestSupport.h"

#include "gridbase/EditButtonsKx.h"
#include "gridbase/SpeedButtonsKx.h"
#include "platform/graphics/Canvas.h"

#include <functional>

namespace kx::test {
namespace {

// Asks the grid for its hint parameters directly through DefaultFillDataHintShowInfo, so the hint
// cases depend on no hint window or delay. The focus, repaint and message tests below share only
// the bars and the table set up by the base fixture.
class HintsTest : public InplaceEditFixture {
protected:
    // The hint parameters of data cell (bar I, first row) for the cursor at X (cell coordinates).
    TDBAxisGridDataHintParamsKx HintAt(int I, int X = 4) {
        // Bars start at grid column 1 and the first data row is row 1, so bar 1 is read from cell
        // {2, 1}. SetCelLens counts columns the same way.
        const TGridCoord Cell{I + 1, 1};
        TDBAxisGridDataHintParamsKx P;
        // CursorRect is input as well as output: it goes in as the whole cell, and the grid may
        // narrow it, for instance to the part left of the buttons.
        P.CursorRect = Grid->CellRect(Cell.X, Cell.Y);
        const TPoint Cursor{P.CursorRect.Left + X, P.CursorRect.Top + 4};
        Grid->DefaultFillDataHintShowInfo(Cursor, Cell, Bar(I), P);
        return P;
    }
};

TEST_F(HintsTest, AHintShowsOnlyTextThatIsCutOff) {
    MakeBars({u"Name", u"City"});
    // Column 1 is wide enough for the name, while 24 pixels cannot hold the long city posted
    // below. Both outcomes thus come from one row.
    Grid->HorzAxis()->SetCelLens(1, 120);
    Grid->HorzAxis()->SetCelLens(2, 24);
    Table->Edit();
    Table->FieldByName(u"City")->SetAsString(u"Saint Petersburg");
    Table->Post();
    struct Case {
        const char* Name;
        int Bar;
        bool Flat;
        bool ExpectHint;
    } const Cases[] = {
        {"fitting text", 0, false, false},
        {"cut text", 1, false, true},
        {"cut text on a flat grid", 1, true, true},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        Grid->SetFlat(C.Flat);
        // Read after SetFlat, so that this rectangle and the one HintAt takes come from the same
        // layout.
        const TRect R = Grid->CellRect(C.Bar + 1, 1);
        const TDBAxisGridDataHintParamsKx P = HintAt(C.Bar);
        EXPECT_EQ(!P.HintStr.empty(), C.ExpectHint);
        if (C.ExpectHint) {
            EXPECT_EQ(P.HintStr, u"Saint Petersburg");
            // Left text: one pixel left of the cell, then one to the right (the algorithm's own).
            EXPECT_EQ(P.HintPos.X, R.Left);
            // The hint starts above the cell, one pixel higher on a flat grid: with R.Top at 20 it
            // is expected at 18 when flat and at 19 otherwise.
            EXPECT_EQ(P.HintPos.Y, R.Top - (C.Flat ? 2 : 1));
            EXPECT_EQ(P.CursorRect, R);
        }
    }
}

TEST_F(HintsTest, RightAlignedTextCutByAlwaysShownButtonsGetsAHintRightOfItsText) {
    MakeBars({u"City"});
    TAxisBarKx* B = Bar(0);
    B->SetAlignment(taRightJustify);
    Table->Edit();
    Table->FieldByName(u"City")->SetAsString(u"Bergen");
    Table->Post();
    // The width has to be measured in the bar's own font, since the column width and the expected
    // hint position are both derived from it.
    Grid->Canvas()->SetFont(B->Font());
    const int TextWidth = Grid->Canvas()->TextWidth(u"Bergen");
    // Ten spare pixels let the text fit while the cell has no buttons. The always shown button
    // then takes more than that slack, so the same text in the same column becomes cut.
    Grid->HorzAxis()->SetCelLens(1, TextWidth + 10);
    EXPECT_TRUE(HintAt(0).HintStr.empty()) << "fits without buttons";
    B->SetAlwaysShowEditButton(true);
    B->EditButton()->SetVisible(true);
    B->EditButton()->SetHint(u"Choose");
    const TDBAxisGridDataHintParamsKx P = HintAt(0);
    EXPECT_EQ(P.HintStr, u"Bergen");
    const TRect R = Grid->CellRect(1, 1);
    const int ButtonsLeft = R.Right - B->EditButtonsWidth();
    EXPECT_EQ(P.CursorRect.Right, ButtonsLeft);
    // Right-aligned text ends just before the buttons, and the hint starts where the full text
    // would. With ButtonsLeft at 80 and a text 40 wide that is 80 - 40 - 5 = 35, and 34 to 36
    // pass.
    EXPECT_NEAR(P.HintPos.X, ButtonsLeft - TextWidth - 5, 1);

    // Over the button itself: the button's own hint and rectangle.
    B->SetInplaceEditorButtonHeight(R.Height() - 1); // the data grid's layout sets it
    Grid->PlaceBoxList()->Invalidate();              // the cell's box now holds the button
    // Three pixels in from the cell's right edge, which is over the button instead of the text.
    const TDBAxisGridDataHintParamsKx OnButton = HintAt(0, R.Width() - 3);
    EXPECT_EQ(OnButton.HintStr, u"Choose");
    EXPECT_EQ(OnButton.EditButtonControl, B->EditButton());
    EXPECT_EQ(OnButton.CursorRect.Right, R.Right - Grid->VertLineWidth());
    EXPECT_LE(OnButton.CursorRect.Width(), B->EditButtonsWidth());
}

TEST_F(HintsTest, CheckBoxCellHintsThePickListEntryOfItsState) {
    MakeBars({u"Active"});
    TAxisBarKx* B = Bar(0);
    ASSERT_EQ(B->GetBarType(), ctCheckboxes);
    // The order of the entries matters: the first is the hint for False, the second for True. A
    // Null field has no entry among these two, so its hint is empty.
    B->PickList()->Add(u"нет");
    B->PickList()->Add(u"да");
    struct Case {
        const char* Name;
        bool Null;
        bool Value;
        const char16_t* Hint;
    } const Cases[] = {
        {"checked", false, true, u"да"},
        {"unchecked", false, false, u"нет"},
        {"grayed: outside the list", true, false, u""},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        Table->Edit();
        if (C.Null) {
            // Null is reached only by clearing the field, because SetAsBoolean can store just True
            // or False.
            Table->FieldByName(u"Active")->Clear();
        } else {
            Table->FieldByName(u"Active")->SetAsBoolean(C.Value);
        }
        Table->Post();
        EXPECT_EQ(HintAt(0).HintStr, C.Hint);
    }
}

// Counts the paints of each cell.
class TPaintCountingGrid : public TEditAxisGrid {
public:
    // Only paints of the Watched cell are counted, and the base class still draws every cell as
    // usual.
    void PaintCell(int ACol, int ARow, TGridDrawState State, const TRect& ARect) override {
        if (ACol == Watched.X && ARow == Watched.Y) {
            ++Paints;
        }
        TEditAxisGrid::PaintCell(ACol, ARow, State, ARect);
    }
    // Matches no cell until a test sets it, so paints during setup are left out of the count.
    TGridCoord Watched{-1, -1};
    int Paints = 0;
};

TEST_F(HintsTest, MovingFromTheTextToEmptySpaceInTheHotCellRepaintsItOnce) {
    auto* G = New<TPaintCountingGrid>(Form);
    G->SetParent(Form);
    G->SetBounds(0, 0, 400, 200);
    G->SetDataSourceProp(Source);
    Grid->SetVisible(false);
    // The fixture's helpers work through Grid, so it must point to the counting grid before the
    // bars are made.
    Grid = G;
    MakeBars({u"Name"});
    G->HorzAxis()->SetCelLens(1, 200);
    Application()->ProcessMessages();
    const TRect R = G->CellRect(1, 1);
    // Entering the cell makes it hot and measures its bounds; the next move finds the text.
    HeadlessBackend().MoveToWindow(G->Handle(), TPoint{R.Left + 8, R.Top + R.Height() / 2});
    HeadlessBackend().MoveToWindow(G->Handle(), TPoint{R.Left + 9, R.Top + R.Height() / 2});
    Application()->ProcessMessages();
    ASSERT_EQ(G->HotTrackCell(), (TGridCoord{1, 1}));
    ASSERT_EQ(G->MouseCellTextBounds().size(), 1u);
    EXPECT_EQ(G->MousePointInCellTextBoundIndex(), 0) << "over the text";
    // Counting starts only now, after the cell became hot and its text was found, so the paints
    // caused by entering it do not blur the result.
    G->Watched = TGridCoord{1, 1};
    G->Paints = 0;
    HeadlessBackend().MoveToWindow(G->Handle(), TPoint{R.Right - 10, R.Top + R.Height() / 2});
    // Repaints are delivered as messages, so they must be processed before Paints is read.
    Application()->ProcessMessages();
    EXPECT_EQ(G->MousePointInCellTextBoundIndex(), -1);
    EXPECT_EQ(G->Paints, 1);
    // Still right of the text: the index stays at -1, and the count must stay at 1.
    HeadlessBackend().MoveToWindow(G->Handle(), TPoint{R.Right - 12, R.Top + R.Height() / 2});
    Application()->ProcessMessages();
    EXPECT_EQ(G->Paints, 1) << "no repaint while nothing under the mouse changed";
}

TEST_F(HintsTest, EnsureGridFocusTakesTheFocusOnlyWhenItMay) {
    MakeBars({u"Name"});
    auto* Other = New<TEditAxisGrid>(Form);
    Other->SetParent(Form);
    Other->SetBounds(0, 250, 100, 40);
    struct Case {
        const char* Name;
        bool Acquire;
        bool Enabled;
        bool Result;
        bool GridFocused;
    } const Cases[] = {
        {"takes the focus", true, true, true, true},
        {"AcquireFocus off: true without acting", false, true, true, false},
        {"cannot take the focus: true without acting", true, false, true, false},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        // Each case starts with the focus elsewhere, so a focused grid afterwards can only be the
        // work of EnsureGridFocus. Its result is true in all three cases and does not tell whether
        // the focus moved, which is why Focused is checked as well.
        Other->SetFocus();
        Application()->ProcessMessages();
        Grid->SetAcquireFocus(C.Acquire);
        Grid->SetEnabled(C.Enabled);
        EXPECT_EQ(Grid->EnsureGridFocus(), C.Result);
        EXPECT_EQ(Grid->Focused(), C.GridFocused);
        Grid->SetEnabled(true);
    }
    Grid->SetAcquireFocus(true);
    TDBAxisGridInplaceEdit* E = Edit(0);
    // The focus is now on the editor's window. EnsureGridFocus must leave it there, as moving it
    // to the grid would take it from the cell being edited.
    ASSERT_EQ(GetFocus(), E->Handle());
    EXPECT_TRUE(Grid->EnsureGridFocus()) << "the editor's focus is the grid's";
    EXPECT_EQ(GetFocus(), E->Handle());
}

// The grid heard nothing of its own focus moves: focused without an editor it kept SelectionActive
// false while FocusInsideGrid said true, so the selection was painted as in an unfocused grid.
TEST_F(HintsTest, SelectionActiveFollowsTheFocusAsItMoves) {
    MakeBars({u"Name", u"City"});
    auto* Other = New<TEditAxisGrid>(Form);
    Other->SetParent(Form);
    Other->SetBounds(0, 250, 100, 40);
    Other->HandleNeeded();
    Application()->ProcessMessages();
    // The steps depend on their order, each starting where the one before left the focus. The last
    // one bypasses the control's SetFocus and sets the window focus directly, so the grid can
    // learn of it only from the focus change itself.
    struct Step {
        const char* What;
        std::function<void()> Move;
        bool Inside;
    } const Steps[] = {
        {"into the grid", [&] { Grid->SetFocus(); }, true},
        {"to another control", [&] { Other->SetFocus(); }, false},
        {"into the grid's editor", [&] { Edit(0); }, true},
        {"from the editor back to the grid", [&] { Grid->SetFocus(); }, true},
        {"from the grid to the other control", [&] { Other->SetFocus(); }, false},
        {"back by the window manager alone", [&] { ::kx::SetFocus(Grid->Handle()); }, true},
    };
    for (const Step& S : Steps) {
        SCOPED_TRACE(S.What);
        S.Move();
        Application()->ProcessMessages();
        EXPECT_EQ(Grid->FocusInsideGrid(), S.Inside);
        EXPECT_EQ(Grid->SelectionActive(), S.Inside);
    }
}

TEST_F(HintsTest, EscapeIsWantedOnlyWhileTheDataSetHoldsChanges) {
    MakeBars({u"Name"});
    EXPECT_EQ(Grid->Perform(CM_WANTSPECIALKEY, VK_ESCAPE, 0), 0);
    Table->Edit();
    EXPECT_EQ(Grid->Perform(CM_WANTSPECIALKEY, VK_ESCAPE, 0), 0) << "editing, nothing changed yet";
    // Being in edit state is not enough: the answer turns to 1 once a field value is assigned, and
    // Cancel below brings it back to 0.
    Table->FieldByName(u"Name")->SetAsString(u"Eve");
    EXPECT_EQ(Grid->Perform(CM_WANTSPECIALKEY, VK_ESCAPE, 0), 1);
    // Asked while the change is still pending, which shows that the changes make the grid want
    // Escape and not Tab.
    EXPECT_EQ(Grid->Perform(CM_WANTSPECIALKEY, VK_TAB, 0), 0);
    Table->Cancel();
    EXPECT_EQ(Grid->Perform(CM_WANTSPECIALKEY, VK_ESCAPE, 0), 0);
}

TEST_F(HintsTest, SystemColourChangeDropsTheCachedButtonFaces) {
    TButtonsBitmapCache* Cache = ButtonsBitmapCache();
    ASSERT_NE(Cache, nullptr);
    TButtonBitmapInfoKx Info;
    Info.Size = TPoint{16, 17};
    Info.Enabled = true;
    Cache->GetButtonBitmap(Info);
    // Without a cached face to begin with, the zero count at the end would prove nothing.
    ASSERT_GT(Cache->Count(), 0);
    Grid->Perform(CM_SYSCOLORCHANGE, 0, 0);
    EXPECT_EQ(Cache->Count(), 0);
}

} // namespace
} // namespace kx::test
