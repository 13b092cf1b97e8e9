// Tests of the cell editor and the editing cycle: opening by typing, the keys that go to the grid,
// read-only cells, Enter, row selection, a failing hand-back and the double click.
#include "gridbase/InplaceEditKx.h"

#include "GridFormTestSupport.h"
#include "gridbase/CustomGridKx.h"
#include "platform/rtl/Clock.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Forms.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <utility>

namespace kx::test {
namespace {

// Keeps the cell texts; the cell ReadOnly is read-only and a hand-back fails while Fail is set.
class TTextGrid : public TCustomGridKx {
public:
    // Looks up with find, so reading a cell without a text gives an empty string and adds no
    // entry.
    String CellEditText(int ACol, int ARow) override {
        auto It = Texts.find({ACol, ARow});
        return It == Texts.end() ? String() : It->second;
    }
    void SetCellEditText(int ACol, int ARow, const String& Value) override {
        // Throws before the assignment, so a refused hand-back leaves the stored text as it was.
        if (Fail) {
            throw Exception(u"refused");
        }
        Texts[{ACol, ARow}] = Value;
    }
    // A length of -1 makes the cell read-only, 0 leaves it editable. The answer depends on the
    // current cell, so it changes as soon as the grid moves to another one.
    int CellEditMaxLength() override { return TGridCoord{Col(), Row()} == ReadOnly ? -1 : 0; }

    String TextAt(int ACol, int ARow) { return CellEditText(ACol, ARow); }

    std::map<std::pair<int, int>, String> Texts;
    // Matches no real cell, so everything is editable until a test sets it.
    TGridCoord ReadOnly{-1, -1};
    bool Fail = false;
};

class InplaceEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        Form = NewGridTestForm();
        Grid = New<TTextGrid>(Form);
        Grid->SetBorderStyle(bsNone);
        Grid->SetAlign(alClient);
        Grid->SetParent(Form);
        Grid->Texts[{2, 2}] = u"abc";
        Grid->Texts[{2, 3}] = u"xyz";
        // The form is shown before SetFocus because a hidden window cannot take the focus. The
        // keys of the tests then reach the grid with cell (2, 2) current.
        ShowGridTestForm(Form);
        Grid->SetFocus();
        Grid->SetCurrentCell(2, 2, true, true);
    }
    void TearDown() override { Form->Free(); }

    void Key(Word VirtualKey) {
        InputKey(VirtualKey, true);
        InputKey(VirtualKey, false);
        Application()->ProcessMessages();
    }
    // Key drains the queue while the modifier is still down, so the key is handled as a
    // combination; releasing the modifier earlier would turn it into a plain key.
    void ShiftKey(Word Modifier, Word VirtualKey) {
        InputKey(Modifier, true);
        Key(VirtualKey);
        InputKey(Modifier, false);
        Application()->ProcessMessages();
    }
    // P is in the grid's client coordinates even when the editor covers that spot; the input then
    // goes to the editor. Press and release are both queued before any message is handled.
    void Click(const TPoint& P) {
        InputMouseMove(Grid->ClientToScreen(P));
        InputMouseButton(mbLeft, true, Grid->ClientToScreen(P));
        InputMouseButton(mbLeft, false, Grid->ClientToScreen(P));
        Application()->ProcessMessages();
    }
    TInplaceEdit* Editor() { return Grid->InplaceEditor(); }
    // Tests the pointer first, since there may be no editor before the first editing.
    bool EditorShows() { return Editor() && Editor()->Visible(); }

    // As a member it is in place before SetUp builds the form and goes only after TearDown has
    // freed it.
    TVirtualClockScope Clock;
    TForm* Form = nullptr;
    TTextGrid* Grid = nullptr;
};

TEST_F(InplaceEditTest, ATypedLetterOpensTheEditorWithThatLetter) {
    ASSERT_FALSE(Grid->EditorMode());
    // The virtual key of a letter is its capital; without Shift it types the small one, hence the
    // "q" below.
    Key(u'Q');
    ASSERT_TRUE(EditorShows());
    EXPECT_EQ(Editor()->Text(), u"q") << "the letter replaces the selected cell text";
    EXPECT_EQ(Grid->TextAt(2, 2), u"q") << "every change goes to the cell";
    EXPECT_EQ(Grid->InplaceCell(), (TGridCoord{2, 2}));
    EXPECT_EQ(Editor()->BoundsRect(), Grid->CellDataRect(2, 2));
    // The window focus and the form's focused control differ while editing: the editor's window
    // has the former, the grid remains the latter.
    EXPECT_EQ(GetFocus(), Editor()->Handle());
    EXPECT_TRUE(Grid->IsGridFocused()) << "the grid stays the form's focused control";

    // The key goes to the editor's window, which hands it to the grid; from row 2 this leads to
    // row 3.
    Key(VK_DOWN);
    EXPECT_EQ(Grid->Row(), 3);
    EXPECT_FALSE(EditorShows()) << "moving hides the editor unless it is always shown";
    EXPECT_EQ(Grid->InplaceCell(), (TGridCoord{-1, -1}));

    // Kept: Esc goes to the grid, which does nothing with it, and is swallowed by the editor.
    Key(VK_F2);
    ASSERT_TRUE(EditorShows());
    EXPECT_EQ(Editor()->Text(), u"xyz");
    EXPECT_EQ(Editor()->SelLength(), 0) << "F2 puts the caret at the end";
    Key(u'W');
    Key(VK_ESCAPE);
    EXPECT_TRUE(EditorShows());
    EXPECT_EQ(Editor()->Text(), u"xyzw");
}

TEST_F(InplaceEditTest, EnterTogglesTheEditorOrItsSelection) {
    Key(VK_RETURN);
    EXPECT_TRUE(EditorShows()) << "Enter on the grid opens the editor";
    Key(VK_RETURN);
    EXPECT_FALSE(EditorShows()) << "and closes it again";
    EXPECT_FALSE(Grid->EditorMode());

    // Setting the option is enough to open the editor, with all of "abc" selected. From here on
    // Enter toggles the selection instead of closing the editor.
    Grid->SetOptions(Grid->Options() | TGridOptionsKx{goAlwaysShowEditorKx});
    ASSERT_TRUE(EditorShows());
    ASSERT_EQ(Editor()->SelLength(), 3);
    Key(VK_RETURN);
    EXPECT_EQ(Editor()->SelLength(), 0) << "all selected: Enter deselects";
    EXPECT_EQ(Editor()->SelStart(), 3);
    Key(VK_RETURN);
    EXPECT_EQ(Editor()->SelLength(), 3) << "Enter selects all again";
    EXPECT_EQ(Editor()->Text(), u"abc") << "never a line break";
}

struct TWantsCase {
    // One question to WantsGridKey: the key with its shift state, the selection in the editor, and
    // whether the editor is always shown.
    Word Key;
    TShiftState Shift;
    int SelStart, SelLength; // in "abc"
    bool Always;
    bool Wanted;
    const char* What;
};

TEST_F(InplaceEditTest, TheGridTakesTheKeysOfItsTable) {
    const TShiftState None;
    // Arrow keys, Home and End leave the cell only with the editor always shown and the caret at
    // the matching edge. In "abc" start 3 with length 0 is the right edge, and 0 with 3 selects
    // everything and counts as an edge too. Start 1 with length 2 reaches the end but is only a
    // part, so Right stays in the editor.
    const TWantsCase Cases[] = {
        {VK_TAB, None, 1, 0, false, true, "Tab"},
        {VK_TAB, TShiftState{ssAlt}, 1, 0, false, false, "Alt+Tab"},
        {VK_ESCAPE, None, 1, 0, false, true, "Esc"},
        {VK_PRIOR, None, 1, 0, false, true, "PgUp"},
        {VK_NEXT, None, 1, 0, false, true, "PgDn"},
        {VK_UP, None, 1, 0, false, true, "Up"},
        {VK_DOWN, None, 1, 0, false, true, "Down"},
        {VK_RIGHT, None, 3, 0, false, false, "Right at the end, editor not always shown"},
        {VK_LEFT, None, 0, 0, false, false, "Left at the start, editor not always shown"},
        {VK_RIGHT, None, 3, 0, true, true, "Right at the end"},
        {VK_RIGHT, None, 1, 0, true, false, "Right in the middle"},
        {VK_RIGHT, None, 0, 3, true, true, "Right with all selected"},
        {VK_RIGHT, None, 1, 2, true, false, "Right with part selected up to the end"},
        {VK_END, TShiftState{ssCtrl}, 1, 0, true, true, "Ctrl+End anywhere"},
        {VK_END, None, 1, 0, true, false, "End in the middle"},
        {VK_LEFT, None, 0, 0, true, true, "Left at the start"},
        {VK_LEFT, None, 2, 0, true, false, "Left in the middle"},
        {VK_HOME, None, 0, 3, true, true, "Home with all selected"},
        {VK_HOME, TShiftState{ssCtrl}, 2, 0, true, true, "Ctrl+Home"},
        {VK_INSERT, None, 1, 0, false, true, "Insert"},
        {VK_INSERT, TShiftState{ssShift}, 1, 0, false, false, "Shift+Insert pastes"},
        {VK_INSERT, TShiftState{ssCtrl}, 1, 0, false, false, "Ctrl+Insert copies"},
        {VK_DELETE, None, 1, 0, false, false, "Delete"},
        {VK_DELETE, TShiftState{ssCtrl}, 1, 0, false, true, "Ctrl+Delete"},
        {u'A', None, 1, 0, true, false, "a letter"},
    };
    // Opened first because the answers depend on the editor's text and selection.
    Grid->SetEditorMode(true);
    ASSERT_TRUE(EditorShows());
    for (const TWantsCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        // The options go before the selection, since showing the editor can select the whole text
        // and would spoil the case's own selection.
        Grid->SetOptions(Case.Always ? Grid->Options() | TGridOptionsKx{goAlwaysShowEditorKx}
                                     : Grid->Options() - TGridOptionsKx{goAlwaysShowEditorKx});
        Editor()->SetSelStart(Case.SelStart);
        Editor()->SetSelLength(Case.SelLength);
        // Only asks and sends no key, so the current cell stays the same through all rows.
        EXPECT_EQ(Grid->WantsGridKey(Case.Key, Case.Shift), Case.Wanted);
    }

    // With the editor always shown, Right at the end goes on to the next cell; in the middle it
    // moves the caret.
    Grid->SetOptions(Grid->Options() | TGridOptionsKx{goAlwaysShowEditorKx});
    Editor()->SetSelStart(1);
    Editor()->SetSelLength(0);
    Key(VK_RIGHT);
    EXPECT_EQ(Grid->Col(), 2);
    EXPECT_EQ(Editor()->SelStart(), 2);
    // End moves the caret from 2 to 3 within the editor, so the Right after it starts at the edge
    // and takes the grid from column 2 to 3.
    Key(VK_END);
    Key(VK_RIGHT);
    EXPECT_EQ(Grid->Col(), 3);
    EXPECT_TRUE(EditorShows()) << "always shown: the editor follows";
    EXPECT_EQ(Grid->InplaceCell(), (TGridCoord{3, 2}));
}

TEST_F(InplaceEditTest, AReadOnlyCellDropsEveryChangeWhileNavigationWorks) {
    Grid->ReadOnly = TGridCoord{2, 2};
    Grid->SetEditorMode(true);
    ASSERT_TRUE(EditorShows());
    EXPECT_FALSE(Grid->CellEditAllowed());
    // Filled so that a paste getting through would visibly change "abc".
    Clipboard()->SetAsText(u"pasted");
    // With the caret after the "a", Backspace and Delete both have a letter they could remove.
    Editor()->SetSelStart(1);
    Editor()->SetSelLength(0);
    Key(u'Z');
    Key(VK_BACK);
    Key(VK_DELETE);
    ShiftKey(VK_SHIFT, VK_INSERT);
    ShiftKey(VK_CONTROL, u'V');
    ShiftKey(VK_CONTROL, u'X');
    // Pastes by a direct call as well, so the rule must hold without a key press to filter.
    Editor()->PasteFromClipboard();
    EXPECT_EQ(Editor()->Text(), u"abc");
    EXPECT_EQ(Grid->TextAt(2, 2), u"abc");
    Key(VK_RIGHT);
    EXPECT_EQ(Editor()->SelStart(), 2) << "the caret still moves";

    Key(VK_DOWN);
    EXPECT_EQ(Grid->Row(), 3) << "navigation works";
    Key(VK_F2);
    Key(u'Z');
    EXPECT_EQ(Editor()->Text(), u"xyzz") << "the next cell may change";
}

TEST_F(InplaceEditTest, RowSelectNeverShowsTheEditor) {
    Grid->SetOptions(Grid->Options() | TGridOptionsKx{goRowSelectKx, goAlwaysShowEditorKx});
    EXPECT_FALSE(Grid->Options().Contains(goAlwaysShowEditorKx)) << "row select clears always-show";
    // Tries each way in: the mode set by code, a typed letter and F2.
    Grid->SetEditorMode(true);
    Key(u'Q');
    Key(VK_F2);
    EXPECT_FALSE(EditorShows());
    EXPECT_EQ(Grid->TextAt(2, 2), u"abc");
}

TEST_F(InplaceEditTest, AFailingHandBackStillHidesTheEditorAndForgetsItsCell) {
    Grid->SetEditorMode(true);
    ASSERT_TRUE(EditorShows());
    // Set only after the editor is open, so the refusal hits the hand-back that hiding performs.
    // The exception reaches the caller, yet the editor must be gone and its cell forgotten.
    Grid->Fail = true;
    EXPECT_THROW(Grid->HideCellEditor(), Exception);
    EXPECT_FALSE(EditorShows());
    EXPECT_EQ(Grid->InplaceCell(), (TGridCoord{-1, -1}));
    // Cleared before the editor opens again, so that later hand-backs, such as the one when it
    // closes, go through.
    Grid->Fail = false;
    Grid->SetEditorMode(true);
    EXPECT_TRUE(EditorShows()) << "the editor opens again afterwards";
    EXPECT_EQ(Grid->InplaceCell(), (TGridCoord{2, 2}));
}

TEST_F(InplaceEditTest, AQuickSecondPressBecomesADoubleClickInTheEditor) {
    int DoubleClicks = 0;
    Grid->OnDblClick = [&DoubleClicks](TObject*) { ++DoubleClicks; };
    Clock.Advance(10000); // a message time of 0 reads as no press
    const TRect R = Grid->CellDataRect(2, 2);
    const TPoint P{(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2};
    Click(P);
    ASSERT_TRUE(EditorShows()) << "a click on the current cell opens the editor";
    // The two waits, 200 here and 600 below, lie on either side of the double-click time.
    Clock.Advance(200);
    // The editor now covers the cell's centre, so this press lands in the editor's window and has
    // to be passed on as the grid's double click.
    Click(P);
    EXPECT_EQ(DoubleClicks, 1) << "the press into the editor is the grid's double click";

    // With the editor hidden the next press reaches the grid again. The clock stands still since
    // the last click, so the final count of 1 also shows that this third press starts afresh and
    // makes no second double click.
    Grid->HideCellEditor();
    Click(P);
    ASSERT_TRUE(EditorShows());
    Clock.Advance(600);
    Click(P);
    EXPECT_EQ(DoubleClicks, 1) << "too slow for a double click";
}

} // namespace
} // namespace kx::test
