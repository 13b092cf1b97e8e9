// SearchPanelControlKxTest.cpp: the search strip against a recording master control (keys, buttons,
// layout, the base's unimplemented operations) and bound to a data grid over a table (filter while
// typing).
#include "gridservices/SearchPanelControlKx.h"

#include "dbgrid/DBGridKxParams.h"
#include "dbgrid/DBGridKxUnit.h"
#include "gridbase/InplaceEditKx.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/graphics/Color.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Unicode.h"
#include "platform/ui/Forms.h"
#include "platform/ui/PlatformInit.h"
#include "platform/ui/Themes.h"
#include "platform/ui/WinApi.h"
#include "tests/dbgrid/DBGridKxTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace kx::test {
namespace {

// Writes each master-control call it gets into Log; the rest of the base stays as it is.
class TRecordingSearchPanel : public TSearchPanelControlKx {
public:
    // Both switches are plain fields read back by the overrides below, so a change reaches the
    // strip only when it next asks. FilterOn set alone redraws nothing.
    bool FilterOn = true;
    bool EditMode = true;
    // Each token ends in a space, so several calls join into one string and a test compares order
    // and count at once; an extra call shows up as an extra token.
    std::string Log;

    bool GetMasterControlSearchEditMode() override { return EditMode; }
    // Stores the value as well as logging it, so the getter answers with what the strip last set.
    void SetMasterControlSearchEditMode(bool Value) override {
        EditMode = Value;
        Log += Value ? "mode+ " : "mode- ";
    }
    bool CancelSearchFilterEnable() override { return true; }
    bool MasterControlFilterEnabled() override { return FilterOn; }
    // Left empty so that the focus stays in the find box when the strip hands it over; the key
    // table sends its later strokes to the same box without focusing it again.
    void AcquireMasterControlFocus() override {}
    void MasterControlApplySearchFilter() override { Log += "filter "; }
    void MasterControlCancelSearchEditorMode() override { Log += "cancel "; }
    void MasterControlFindNext() override { Log += "next "; }
    void MasterControlFindPrev() override { Log += "prev "; }
    // The key comes by reference and is left as it is, so the strip's own handling still sees it.
    // Zeroing it here would change what the key cases test.
    void MasterControlProcessFindEditorKeyDown(Word&, TShiftState) override {}
    void ProcessMasterControlSearchPanelFindEditorKeyPress(Char&) override {}
    bool CanPerformSearchActionInMasterControl() override { return true; }
    TColor GetFindEditorBorderColor() override { return clGray; }
    TColor GetBorderColor() override { return clGray; }
    // Both ends of the gradient get one colour, and the third colour keeps whatever the caller put
    // in it.
    void GetPaintColors(TColor& From, TColor& To, TColor&) override { From = To = clBtnFace; }
};

class SearchStripFixture : public ::testing::Test {
protected:
    void SetUp() override {
        InitPlatform();
        // The form has no owner, so the fixture must free it itself; the strip is created with the
        // form as its owner.
        Form = New<TForm>(nullptr);
        Form->SetBounds(10, 10, 400, 200);
        Strip = New<TRecordingSearchPanel>(Form);
        Strip->SetParent(Form);
        Strip->SetBounds(0, 0, 300, 25);
        Strip->ResetVisibleControls(); // as a host does when it places the strip
        Form->Show();
        // Focus is requested only after the form is shown, and the messages are drained next, so
        // that every test starts with the keyboard going to the find box.
        Strip->FocusFindEditor();
        Application()->ProcessMessages();
    }
    void TearDown() override { Form->Free(); }
    // Sends text as keyboard input rather than setting it, so the strip treats it as the
    // operator's change. The queue is drained before returning, so a test may check the result at
    // once.
    void Type(const String& Text) {
        HeadlessBackend().TypeText(Text);
        Application()->ProcessMessages();
    }
    void Stroke(Word Key, bool Shift = false) {
        HeadlessBackend().KeyStroke(Key, Shift);
        Application()->ProcessMessages();
    }

    TForm* Form = nullptr;
    TRecordingSearchPanel* Strip = nullptr;
};

// One stroke and its outcome. Log is compared exactly, so an empty string means the master must
// hear nothing at all.
struct KeyCase {
    const char* What;
    const char16_t* Text;
    bool FilterOn;
    Word Key;
    bool Shift;
    const char* Log;
    const char16_t* TextAfter;
};

// All rows run on one strip in this order. The Tab row leaves EditMode false for the rows after
// it, since the loop resets only the filter switch, the text and the log.
const KeyCase KeyCases[] = {
    {"Down finds the next", u"ab", true, VK_DOWN, false, "next ", u"ab"},
    {"Up finds the previous", u"ab", true, VK_UP, false, "prev ", u"ab"},
    {"Tab leaves search mode", u"ab", true, VK_TAB, false, "mode- ", u"ab"},
    {"Shift+Down is the box's own", u"ab", true, VK_DOWN, true, "", u"ab"},
    {"Enter on an empty box leaves the search", u"", true, VK_RETURN, false, "cancel ", u""},
    {"Enter with filtering on applies it", u"ab", true, VK_RETURN, false, "filter ", u"ab"},
    {"Enter with filtering off finds the next", u"ab", false, VK_RETURN, false, "next ", u"ab"},
    {"Shift+Enter with filtering off finds the previous", u"ab", false, VK_RETURN, true, "prev ", u"ab"},
    {"Escape empties the box and leaves the search", u"ab", true, VK_ESCAPE, false, "cancel ", u""},
};

TEST_F(SearchStripFixture, KeysInTheFindBoxGoToTheMasterFirst) {
    for (const KeyCase& Case : KeyCases) {
        SCOPED_TRACE(Case.What);
        Strip->FilterOn = Case.FilterOn;
        Strip->SetFindEditorText(Case.Text);
        // Cleared after the text is set, so that only calls caused by the stroke itself are
        // compared.
        Strip->Log.clear();
        Stroke(Case.Key, Case.Shift);
        EXPECT_EQ(Strip->Log, Case.Log);
        EXPECT_EQ(Strip->FindEditorText(), Case.TextAfter);
    }
}

// Typing counts as the operator's change: the filter button offers to filter; applying switches it
// to cancel; the find buttons show only with a text.
TEST_F(SearchStripFixture, ButtonsFollowTheFindBoxState) {
    TNavFindButtonKx* Filter = Strip->FindButton(gnfbCancelSearchFilterKx);
    TNavFindButtonKx* Next = Strip->FindButton(gnfbFindNextKx);
    TNavFindButtonKx* Prev = Strip->FindButton(gnfbFindPrevKx);
    // An empty box that nobody has typed into counts as already applied; there is nothing to offer
    // yet.
    EXPECT_TRUE(Strip->FindEditor()->TextAppliedAsFilter());
    EXPECT_FALSE(Next->Visible());
    EXPECT_FALSE(Prev->Visible());
    Type(u"ab");
    EXPECT_FALSE(Strip->FindEditor()->TextAppliedAsFilter());
    // Image 14 goes with the offer to filter and image 10 with the offer to cancel. The same
    // button carries both, so image, hint and applied flag must change together.
    EXPECT_EQ(Filter->ImageIndex(), 14);
    EXPECT_EQ(Filter->Hint(), u"Показать все записи, которые содержат текст");
    EXPECT_TRUE(Next->Visible() && Next->Enabled());
    EXPECT_TRUE(Prev->Visible() && Prev->Enabled());
    // Drops whatever the typing logged, so the next comparison covers the click alone.
    Strip->Log.clear();
    Filter->Click();
    EXPECT_EQ(Strip->Log, "filter ");
    EXPECT_TRUE(Strip->FindEditor()->TextAppliedAsFilter());
    EXPECT_EQ(Filter->ImageIndex(), 10);
    EXPECT_EQ(Filter->Hint(), u"Отменить фильтр и очистить строку поиска");
    Strip->Log.clear();
    // The same button is clicked again with no typing between, so only the applied state can make
    // this click cancel instead of filter.
    Filter->Click();
    EXPECT_EQ(Strip->Log, "cancel ") << "an applied filter is cancelled";
    EXPECT_EQ(Strip->FindEditorText(), u"");
    EXPECT_FALSE(Next->Visible());
    Strip->FilterOn = false;
    // The strip is not told when FilterOn changes; it has to be asked to work out its visible
    // buttons again.
    Strip->ResetVisibleControls();
    EXPECT_FALSE(Filter->Visible()) << "no filter button without filtering";
}

// Auto height from the box's font, width 4H + 100, and the buttons as squares of H - 1 from 3
// pixels off the right edge; in the navigator the box keeps its small height and is centred.
TEST_F(SearchStripFixture, LayoutNumbers) {
    TSearchPanelTextEditKx* Box = Strip->FindEditor();
    // Taken before the location changes, as the later checks measure the small height against this
    // full one.
    const int Preferred = Box->GetPreferredHeight();
    EXPECT_EQ(Strip->CalcAutoHeight(), Preferred + 7);
    // For a height of 20 this is 4 * 20 + 100 = 180.
    EXPECT_EQ(Strip->CalcAutoWidthForHeight(20), 180);
    // A text in the box brings up the find buttons, so the layout below is checked with more than
    // the filter button in the row.
    Type(u"x");
    Strip->SetBounds(0, 0, 300, 25);
    Strip->ArrangeFindButtons();
    EXPECT_EQ(Strip->ButtonWidth(), 24);
    // Right is the right edge of the next visible button. It starts at 297 and moves left by 24
    // for each one shown: the first spans 273 to 297, the next 249 to 273.
    int Right = 300 - 3;
    // Goes from the highest button index down because the row is filled from the right edge.
    for (int I = 3; I >= 0; --I) {
        SCOPED_TRACE(I);
        TNavFindButtonKx* B = Strip->FindButton(TDBGridKxNavigatorFindBtn(I));
        // A hidden button must shrink to zero width and take no place in the row, so Right stays
        // where it was.
        if (!B->Visible()) {
            EXPECT_EQ(B->Width(), 0);
            continue;
        }
        EXPECT_EQ(B->BoundsRect(), (TRect{Right - 24, 0, Right, 24}));
        Right -= 24;
    }
    // The box ends 4 pixels before the leftmost visible button. With three buttons shown Right is
    // 297 - 72 = 225, so the box runs from 3 to 221 across and from 3 to 21 down, a height of 18.
    EXPECT_EQ(Box->BoundsRect(), (TRect{3, 3, Right - 4, 3 + 25 - 7}));
    Strip->SetLocation(splHorzScrollBarExtraPanelKx);
    EXPECT_TRUE(Box->MiniHeight());
    EXPECT_EQ(Box->GetPreferredHeight(), Preferred - 2);
    // The new location changes the preferred height, but the box is placed by this call, so its
    // bounds are checked only afterwards.
    Strip->ArrangeFindButtons();
    const int H = Box->GetPreferredHeight();
    EXPECT_EQ(Box->Height(), H);
    // The bottom edge is worked out first, then the height is taken off, in whole pixels. For H =
    // 18 the bottom is 43 / 2 = 21 and the top 3; for H = 17 they are 21 and 4.
    EXPECT_EQ(Box->Top(), (25 + H) / 2 - H);
}

// One base method, called through a reference to the base class, with the name its message must
// contain and the character that must close it.
struct StubCase {
    const char16_t* Name;
    std::function<void(TSearchPanelControlKx&)> Call;
    const char16_t* Ending;
};

// The base alone answers none of the master control's questions; two messages end in a space.
TEST_F(SearchStripFixture, TheBaseRaisesForEveryMasterOperation) {
    // Answers just the filter question, which is why that method has no row in the table below.
    struct TOnlyFilterAnswered : public TSearchPanelControlKx {
        bool MasterControlFilterEnabled() override { return false; }
    };
    TOnlyFilterAnswered* Base = New<TOnlyFilterAnswered>(Form);
    // These are captured by reference in the cases that need an argument to write to, so they must
    // outlive the table.
    Word Key = 0;
    Char Ch = 0;
    TColor C1 = clNone, C2 = clNone, C3 = clNone;
    const StubCase Cases[] = {
        {u"GetMasterControlSearchEditMode", [](auto& P) { P.GetMasterControlSearchEditMode(); }, u"."},
        {u"CancelSearchFilterEnable", [](auto& P) { P.CancelSearchFilterEnable(); }, u"."},
        {u"AcquireMasterControlFocus", [](auto& P) { P.AcquireMasterControlFocus(); }, u"."},
        {u"MasterControlApplySearchFilter", [](auto& P) { P.MasterControlApplySearchFilter(); }, u"."},
        {u"MasterControlCancelSearchEditorMode", [](auto& P) { P.MasterControlCancelSearchEditorMode(); }, u"."},
        {u"MasterControlFindNext", [](auto& P) { P.MasterControlFindNext(); }, u"."},
        {u"MasterControlFindPrev", [](auto& P) { P.MasterControlFindPrev(); }, u"."},
        {u"MasterControlProcessFindEditorKeyDown",
         [&](auto& P) { P.MasterControlProcessFindEditorKeyDown(Key, TShiftState{}); }, u"."},
        {u"ProcessMasterControlSearchPanelFindEditorKeyPress",
         [&](auto& P) { P.ProcessMasterControlSearchPanelFindEditorKeyPress(Ch); }, u"."},
        {u"SetMasterControlSearchEditMode", [](auto& P) { P.SetMasterControlSearchEditMode(true); }, u"."},
        {u"CanPerformSearchActionInMasterControl", [](auto& P) { P.CanPerformSearchActionInMasterControl(); }, u"."},
        {u"GetFindEditorBorderColor", [](auto& P) { P.GetFindEditorBorderColor(); }, u"."},
        {u"GetBorderColor", [](auto& P) { P.GetBorderColor(); }, u"."},
        {u"GetPaintColors", [&](auto& P) { P.GetPaintColors(C1, C2, C3); }, u"."},
        {u"FilterOnTyping", [](auto& P) { P.FilterOnTyping(); }, u" "},
        {u"FilterEnabled", [](auto& P) { P.FilterEnabled(); }, u" "},
    };
    for (const StubCase& Case : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(Case.Name));
        try {
            Case.Call(*Base);
            // Reached only if the call came back normally; without this a method that silently
            // does nothing would pass.
            ADD_FAILURE() << "no exception";
        } catch (const Exception& E) {
            // The whole text is compared, the final character included: FilterOnTyping must give
            // "Method TSearchPanelControlKx.FilterOnTyping is not implemented " with the space and
            // no full stop.
            EXPECT_EQ(E.Message(),
                      String(u"Method TSearchPanelControlKx.") + Case.Name + u" is not implemented" + Case.Ending);
        }
    }
    // From here on come the operations the base does implement: they must return without raising,
    // and the options button stays hidden.
    EXPECT_FALSE(Base->IsOptionsButtonVisible());
    Base->MasterControlRestartFind();
    Base->ClearSearchFilter();
    Base->BuildOptionsPopupMenu();
    // The menu is reached through the class, not through Base, so it is one menu shared by the
    // strips. The base's build puts a single placeholder item in it.
    TMenuItem* Items = TSearchPanelControlKx::OptionsPopupMenu()->Items();
    // A fatal check, since the next line reads item 0.
    ASSERT_EQ(Items->Count(), 1);
    EXPECT_EQ(Items->Items(0)->Caption(), u"Test");
}

// ---- bound to a data grid

class GridSearchStripFixture : public DBGridFixture {
protected:
    void SetUp() override {
        InitPlatform();
        // Has to come before the base fixture's set-up, so that the strip factory is registered by
        // the time the grid asks for its search panel control.
        InitSearchPanelsKxUnit();
        DBGridFixture::SetUp();
        Table->Open();
        int Id = 0;
        // Gives Ids 1 to 4 with Codes 10 to 40. The names are chosen for their overlaps: "ob" is
        // in two of them and "ci", ignoring case, in one.
        for (const char16_t* Name : {u"Ann", u"Bob", u"Cid", u"Rob"}) {
            Table->Append();
            Table->FieldByName(u"Id")->SetAsInteger(++Id);
            Table->FieldByName(u"Name")->SetAsString(Name);
            Table->FieldByName(u"Code")->SetAsInteger(10 * Id);
            Table->Post();
        }
        // The appends leave the cursor on the last record; searches should start from the first.
        Table->First();
        // dgEditing is left out, so typing in these tests cannot open a cell editor unless a test
        // adds the option.
        Grid->SetOptions({dgTitles, dgIndicator, dgColLines, dgRowLines, dgTabs, dgAlwaysShowSelection});
        Bind();
        Grid->SetFocus();
        Application()->ProcessMessages();
    }
    void TearDown() override {
        // The reverse of the set-up order: the grid and its strip go first, then the unit that
        // supplied the strip's class.
        DBGridFixture::TearDown();
        DoneSearchPanelsKxUnit();
    }
    // Looked up afresh on each call. It gives null if the grid carries some other kind of strip,
    // which the first test below checks for.
    TDBGridSearchPanelControlKx* Strip() const {
        return dynamic_cast<TDBGridSearchPanelControlKx*>(Grid->SearchPanelControl());
    }
    void Type(const String& Text) {
        HeadlessBackend().TypeText(Text);
        Application()->ProcessMessages();
    }
    void Stroke(Word Key, bool Shift = false, bool Ctrl = false) {
        HeadlessBackend().KeyStroke(Key, Shift, Ctrl);
        Application()->ProcessMessages();
    }
};

// The unit's factory gives the grid the bound strip; with FilterOnTyping each change filters and
// an emptied box lets go of the filter; Escape leaves the search.
TEST_F(GridSearchStripFixture, FilterOnTypingFiltersPerChangeAndClearsOnEmpty) {
    ASSERT_NE(Strip(), nullptr);
    EXPECT_NE(dynamic_cast<TDBGridSearchPanelTextEditKx*>(Strip()->FindEditor()), nullptr);
    TDBGridSearchPanelKx* Panel = Grid->SearchPanel();
    Panel->SetEnabled(true);
    Panel->SetFilterOnTyping(true);
    int Changes = 0;
    // Counts the changes, and checks that the handler is given the very edit the strip holds.
    Panel->OnSearchEditChange = [&](TCustomDBGridKx*, TDBGridSearchPanelTextEditKx* Edit) {
        EXPECT_EQ(Edit, Strip()->FindEditor());
        ++Changes;
    };
    // Ctrl+F on the focused grid is what moves the keyboard into the find box; the typing below
    // depends on it.
    Stroke(u'F', false, true);
    ASSERT_TRUE(Strip()->FindEditorFocused());
    Type(u"ob");
    // Two letters make two changes, so the filter ran for "o" and again for "ob".
    EXPECT_EQ(Changes, 2);
    EXPECT_EQ(Panel->SearchingText(), u"ob");
    EXPECT_EQ(Table->RecordCount(), 2);
    Stroke(VK_BACK);
    EXPECT_EQ(Table->RecordCount(), 2) << "'o' is in Bob and Rob only";
    // Takes out the last letter. The empty box must drop the filter altogether, not filter by an
    // empty text.
    Stroke(VK_BACK);
    EXPECT_EQ(Table->RecordCount(), 4);
    EXPECT_FALSE(Grid->SearchPanelFilterApplied());
    Panel->SetFilterOnTyping(false);
    // The lower-case text finds "Cid", so the search ignores case; the cursor moves while all four
    // records stay.
    Type(u"ci");
    EXPECT_EQ(Table->RecordCount(), 4) << "typing only searches";
    EXPECT_EQ(Table->FieldByName(u"Name")->AsString(), u"Cid");
    // With typing no longer filtering, Enter is what applies the text, and one record contains it.
    Stroke(VK_RETURN);
    EXPECT_EQ(Table->RecordCount(), 1);
    EXPECT_EQ(Strip()->FindButton(gnfbCancelSearchFilterKx)->ImageIndex(), 10);
    // One stroke has to undo three things: the filter, the search mode and the text.
    Stroke(VK_ESCAPE);
    EXPECT_EQ(Table->RecordCount(), 4);
    EXPECT_FALSE(Grid->SearchEditorMode());
    EXPECT_EQ(Strip()->FindEditorText(), u"");
}

// A value typed into a cell and held in its editor, then a press on the find box and a search: the
// press took the focus into the grid's own strip, so no exit of the grid wrote the value, and the
// search moving the table cancelled the edit. The value now goes to its record with the press.
TEST_F(GridSearchStripFixture, APressOnTheFindBoxKeepsAValueTypedIntoACell) {
    TDBGridSearchPanelKx* Panel = Grid->SearchPanel();
    Panel->SetEnabled(true);
    // Keeps the strip on screen outside search mode, so there is a find box to press on while the
    // cell is being edited.
    Panel->SetPersistentShowing(true);
    Grid->SetOptions(Grid->Options() | TDBGridOptions{dgEditing});
    // Puts the cursor on Bob; the column selected next is the one whose value is checked at the
    // end.
    Table->Locate(u"Id", 2, {});
    Grid->SetSelectedIndex(1);
    Grid->SetFocus();
    Application()->ProcessMessages();
    Stroke(VK_F2);
    ASSERT_TRUE(Grid->InplaceEditor() != nullptr && Grid->InplaceEditor()->Visible());
    // Selects the old value so that the typed text replaces it instead of being added to it.
    Grid->InplaceEditor()->SelectAll();
    Type(u"Zed");
    ASSERT_EQ(Grid->InplaceEditor()->Text(), u"Zed");
    TWinControl* Box = Strip()->FindEditor();
    // The input calls take screen coordinates, so the middle of the box is converted first.
    const TPoint P = Box->ClientToScreen(TPoint{Box->ClientWidth() / 2, Box->ClientHeight() / 2});
    InputMouseMove(P);
    InputMouseButton(mbLeft, true, P);
    InputMouseButton(mbLeft, false, P);
    Application()->ProcessMessages();
    ASSERT_TRUE(Strip()->FindEditorFocused());
    // Moves the table from record 2 to Cid. A value still held in the cell editor would have to
    // survive this move, which is the case under test.
    Type(u"ci");
    EXPECT_EQ(Table->FieldByName(u"Name")->AsString(), u"Cid");
    EXPECT_EQ(Table->State(), dsBrowse);
    // Goes back to the edited record to read what was really stored there.
    ASSERT_TRUE(Table->Locate(u"Id", 2, {}));
    EXPECT_EQ(Table->FieldByName(u"Name")->AsString(), u"Zed");
}

// Classic look: the strip is filled in the grid's fixed colour with a line in the border colour
// along its last row; while the find box has the focus it takes the blended highlight, and it
// goes back when the focus leaves (the strip repaints on the box's focus changes).
TEST_F(GridSearchStripFixture, PaintFollowsTheFindBoxFocus) {
    Grid->SearchPanel()->SetEnabled(true);
    Application()->ProcessMessages();
    TDBGridSearchPanelControlKx* S = Strip();
    // Forces a repaint before reading, so it tells how the strip paints but not whether it
    // repaints by itself.
    const auto Pixel = [&](int X, int Y) {
        S->Invalidate();
        Application()->ProcessMessages();
        return static_cast<TColor>(GetWindowImage(S->Handle()).PixelColor(X, Y));
    };
    // Resolves a system colour through the current style to plain RGB, the form in which the
    // window image gives its pixels.
    const auto Rgb = [](TColor C) { return static_cast<TColor>(ColorToRGB(StyleServices()->GetSystemColor(C))); };
    // Like Pixel but without the Invalidate: a strip that failed to repaint on a focus change
    // would still show the old colour here.
    const auto Shown = [&](int X, int Y) {
        Application()->ProcessMessages();
        return static_cast<TColor>(GetWindowImage(S->Handle()).PixelColor(X, Y));
    };
    EXPECT_EQ(Pixel(1, 1), Rgb(Grid->InternalFixedColor()));
    EXPECT_EQ(Pixel(1, S->Height() - 1), Rgb(Grid->GridLineParams()->GetDarkColor()));
    Grid->SetSearchEditorMode(true);
    ASSERT_TRUE(S->FindEditorFocused());
    const TColor Focused = Shown(1, 1);
    // Checks only that the colour differs, as the exact blend depends on the colours in use.
    EXPECT_NE(Focused, Rgb(Grid->InternalFixedColor()));
    Grid->SetSearchEditorMode(false);
    ASSERT_FALSE(S->FindEditorFocused());
    EXPECT_EQ(Shown(1, 1), Rgb(Grid->InternalFixedColor())) << "repainted when the focus left";
}

// A left press on the options button pops the shared menu that the grid's center fills, under the
// button, and leaves the button released; a right press pops nothing.
TEST_F(GridSearchStripFixture, OptionsButtonPopsTheCentersMenu) {
    Grid->SearchPanel()->SetEnabled(true);
    Application()->ProcessMessages();
    TNavFindButtonKx* Options = Strip()->FindButton(gnfbOptionsKx);
    ASSERT_TRUE(Options->Visible());
    std::vector<int> Counts;
    // Runs while the open menu waits for input. It notes the item count and then sends Escape;
    // without that the menu would keep waiting and the test would not go on.
    HeadlessBackend().OnWait = [&] {
        Counts.push_back(TSearchPanelControlKx::OptionsPopupMenu()->Items()->Count());
        HeadlessBackend().KeyStroke(VK_ESCAPE);
    };
    const TPoint At = Options->ClientToScreen(TPoint{Options->Width() / 2, Options->Height() / 2});
    HeadlessBackend().Click(At, mbRight);
    Application()->ProcessMessages();
    // No count was taken, so the right press never reached a waiting menu.
    EXPECT_TRUE(Counts.empty());
    // Only the press is sent, because the menu has to open on the press and not on the release.
    HeadlessBackend().MouseDown(At);
    Application()->ProcessMessages();
    // The hook refers to the local Counts, so it is taken off before the test can end.
    HeadlessBackend().OnWait = nullptr;
    ASSERT_FALSE(Counts.empty());
    EXPECT_EQ(Counts.front(), 5) << "scopes, case, whole words, begins with, close";
    EXPECT_EQ(TSearchPanelControlKx::OptionsPopupMenu()->PopupPoint(),
              Options->ClientToScreen(TPoint{0, Options->Height()}));
    // Checked while the mouse button is still down, so it is the end of the menu that lets the
    // button up, not the release sent below.
    EXPECT_EQ(Options->State(), bsUp) << "released after the menu";
    HeadlessBackend().MouseUp(At);
    Application()->ProcessMessages();
}

} // namespace
} // namespace kx::test
