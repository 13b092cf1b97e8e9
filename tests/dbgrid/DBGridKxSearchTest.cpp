// DBGridKxSearchTest.cpp: the data grid's text search on a headless, focused grid over a table:
// the typed in-place search and its timer on the virtual clock, the search panel's cell test, its
// states and the route of Ctrl+F, and the hits painted in the panel's two colours.
#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKxEdit.h"
#include "dbgrid/DBGridKxParts.h"

#include "axisgrid/DBLookupDataKx.h"
#include "gridbase/InplaceEditKx.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/Unicode.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdEdit.h"
#include "platform/ui/Themes.h"
#include "platform/ui/Timer.h"
#include "platform/ui/WinApi.h"
#include "tests/dbgrid/DBGridKxSearchPanelStub.h"
#include "tests/dbgrid/DBGridKxTestSupport.h"

#include <functional>
#include <string>
#include <vector>

namespace kx::test {
namespace {

// Rows Id 1.. with the given names and Code 10 x Id; the grid shows Id, Name and Code without
// editing (typed letters search), has the focus and stands on column Name.
class SearchFixture : public DBGridFixture {
protected:
    // Ids count up from 1 in the order of the names, so a test can read the expected Id off the
    // position in its list: the third name is Id 3.
    void Fill(std::initializer_list<const char16_t*> Names) {
        Table->Open();
        int Id = 0;
        for (const char16_t* Name : Names) {
            ++Id;
            Table->Append();
            Table->FieldByName(u"Id")->SetAsInteger(Id);
            Table->FieldByName(u"Name")->SetAsString(Name);
            Table->FieldByName(u"Code")->SetAsInteger(10 * Id);
            Table->Post();
        }
        // The last appended record is current after the loop; the tests expect to start from Id 1.
        Table->First();
        Grid->SetOptions({dgTitles, dgIndicator, dgColLines, dgRowLines, dgTabs, dgAlwaysShowSelection});
        Grid->SetOptionsKx({dghPreferIncSearch});
        Bind();
        Grid->SetSelectedIndex(1);
        // Focus is taken after binding and column selection, and the messages are then pumped, so
        // the first key a test sends finds a grid that is ready for it.
        Grid->SetFocus();
        Application()->ProcessMessages();
    }
    // Input is followed by a message pump, here and in Stroke and Wait, so that whatever the input
    // posted has run before the caller checks the result.
    void Type(const String& Text) {
        HeadlessBackend().TypeText(Text);
        Application()->ProcessMessages();
    }
    void Stroke(Word Key, bool Shift = false, bool Ctrl = false) {
        HeadlessBackend().KeyStroke(Key, Shift, Ctrl);
        Application()->ProcessMessages();
    }
    // Moves the virtual clock, so a wait of 1,000,000 ms costs no real time; due timers get their
    // messages handled by the pump that follows.
    void Wait(UInt64 Ms) {
        HeadlessBackend().AdvanceClock(Ms);
        Application()->ProcessMessages();
    }
    int Id() { return Table->FieldByName(u"Id")->AsInteger(); }
    TColumnKx* Column(int Index) { return Grid->Columns()->GetColumn(Index); }
    TDBGridSearchPanelKx* Panel() { return Grid->SearchPanel(); }

    // Held for the whole life of the fixture, so that search time-outs depend on Wait alone and
    // not on how fast the test runs.
    TVirtualClockScope Clock;
};

// Id is the record expected to be current after typing, and Text the search text expected then,
// spelled as in the found cell and not as typed.
struct TypedCase {
    const char* What;
    const char16_t* Typed;
    bool CaseInsensitive;
    int Id;
    const char16_t* Text;
};

// The rows are Zed, Xab, ABC, abd, борщ, Борис. Typing "ab" skips Xab, because the match must be
// at the start, and stops at ABC (3) in any case or at abd (4) in exact case. In "abq" the q fits
// no row, so the text stays "AB" and the record stays 3.
const TypedCase TypedCases[] = {
    {"two letters, any case", u"ab", true, 3, u"AB"},
    {"two letters, exact case", u"ab", false, 4, u"ab"},
    {"Cyrillic, any case", u"БО", true, 5, u"бо"},
    {"Cyrillic, exact case", u"Бо", false, 6, u"Бо"},
    {"a letter that matches nothing is dropped", u"abq", true, 3, u"AB"},
    {"nothing matches: the grid stays", u"q", true, 1, u""},
};

TEST_F(SearchFixture, TypedLettersMoveToTheFirstRowStartingWithThemAndTakeTheCellsLetters) {
    Fill({u"Zed", u"Xab", u"ABC", u"abd", u"борщ", u"Борис"});
    for (const TypedCase& Case : TypedCases) {
        SCOPED_TRACE(Case.What);
        // Each case needs a fresh search from the first row; with the old one still running, the
        // new letters would be added to its text.
        Grid->StopInplaceSearch();
        Table->First();
        Column(1)->SetCaseInsensitiveTextSearch(Case.CaseInsensitive);
        Type(Case.Typed);
        // This holds for the "q" case too: a letter without a match leaves the search running with
        // an empty text and the record where it was.
        EXPECT_TRUE(Grid->InplaceSearching());
        EXPECT_EQ(Id(), Case.Id);
        EXPECT_EQ(Grid->InplaceSearchText(), Case.Text);
        EXPECT_EQ(Grid->SelectedIndex(), 1);
    }
}

// Waited counts virtual milliseconds from the start of the search, and Searching says whether it
// must still run then. The pair 1499 and 1500 pins the end to the exact millisecond.
struct TimeOutCase {
    const char* What;
    int TimeOut;
    UInt64 Waited;
    bool Searching;
    Cardinal Interval; // 0: the timer stays off
};

// A 1 ms timer fires after the platform timers' 10 ms minimum.
const TimeOutCase TimeOutCases[] = {
    {"just before the time-out", 1500, 1499, true, 1500},
    {"at the time-out", 1500, 1500, false, 1500},
    {"a negative time-out never ends", -1, 1000000, true, 0},
    {"0 runs the timer at 1 ms", 0, 10, false, 1},
};

TEST_F(SearchFixture, TheSearchEndsAfterItsTimeOutOnTheVirtualClock) {
    Fill({u"Ann", u"Bob"});
    for (const TimeOutCase& Case : TimeOutCases) {
        SCOPED_TRACE(Case.What);
        Grid->StopInplaceSearch();
        Grid->StartInplaceSearch(u"b", Case.TimeOut, ltdAllKx);
        // The text is already the cell's "B" from Bob although a small b was passed in, so a start
        // by call takes the cell's letters just as typing does.
        ASSERT_EQ(Grid->InplaceSearchText(), u"B");
        // A negative time-out leaves the timer disabled, and its interval is then not checked
        // because it has no effect.
        EXPECT_EQ(Grid->InplaceSearchTimer()->Enabled(), Case.Interval > 0);
        if (Case.Interval > 0) {
            EXPECT_EQ(Grid->InplaceSearchTimer()->Interval(), Case.Interval);
        }
        Wait(Case.Waited);
        EXPECT_EQ(Grid->InplaceSearching(), Case.Searching);
        // The end of a search must also clear its text, or the next letter would be added to a
        // stale one.
        EXPECT_EQ(Grid->InplaceSearchText().empty(), !Case.Searching);
    }
}

// The letters come at 0 and 1,000 ms. Counted from the first, the time-out would fall at 1,500 ms,
// yet the search is alive at 2,000; counted from the second it falls at 2,500, which the last wait
// of 500 reaches.
TEST_F(SearchFixture, EachTypedLetterRestartsTheTimeOut) {
    Fill({u"Ann", u"Abe", u"Bob"});
    Type(u"a");
    Wait(1000);
    Type(u"b");
    Wait(1000);
    EXPECT_EQ(Grid->InplaceSearchText(), u"Ab") << "2,000 ms after the first letter, 1,000 after the last";
    EXPECT_EQ(Id(), 2);
    Wait(500);
    EXPECT_FALSE(Grid->InplaceSearching());
}

// Move has to take the grid from the first record to the second by some way other than the search;
// the test relies on that landing place in every case.
struct OtherMoveCase {
    const char* What;
    bool OverTable; // false: the grid reads the dataset's record buffer
    std::function<void(TMemTableKx*)> Move;
};

// A record moved by anything but the search ends the search: a letter typed afterwards starts a new
// one instead of extending the old text and jumping back to where the old search stood (after "a"
// and a move to Bob, a "b" would have searched "ab" and gone to Abe).
TEST_F(SearchFixture, AMoveByAnythingButTheSearchEndsTheSearch) {
    const std::vector<OtherMoveCase> Cases = {
        {"Down over a table", true, [](TMemTableKx*) { HeadlessBackend().KeyStroke(VK_DOWN); }},
        {"a dataset move over a table", true, [](TMemTableKx* T) { T->Next(); }},
        {"a dataset move over the record buffer", false, [](TMemTableKx* T) { T->Next(); }},
        {"Down over the record buffer", false, [](TMemTableKx*) { HeadlessBackend().KeyStroke(VK_DOWN); }},
    };
    // Abe stands after Bob so that the two outcomes differ: a new search for "b" stays on Bob (2),
    // while an old one extended to "ab" would go to Abe (3).
    Fill({u"Ann", u"Bob", u"Abe", u"Dan"});
    for (const OtherMoveCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        // The grid is unbound before the way it reads the dataset is switched, and Bind then
        // connects it anew in the chosen mode. The assertion on UsesMemTable below confirms that
        // the switch took effect.
        Grid->SetDataSourceProp(nullptr);
        Grid->SetTryUseMemTableInt(Case.OverTable);
        Bind();
        // Selected again after each binding, because the typed letters search the current column
        // and the names are in column 1.
        Grid->SetSelectedIndex(1);
        Table->First();
        Application()->ProcessMessages();
        ASSERT_EQ(Grid->UsesMemTable(), Case.OverTable);
        Type(u"a");
        ASSERT_EQ(Id(), 1);
        ASSERT_TRUE(Grid->InplaceSearching());
        Case.Move(Table);
        Application()->ProcessMessages();
        EXPECT_EQ(Id(), 2);
        EXPECT_FALSE(Grid->InplaceSearching());
        Type(u"b");
        // Bob is current already and starts with b, so the new search finds its match without
        // moving.
        EXPECT_EQ(Id(), 2) << "a new search for b";
        EXPECT_EQ(Grid->InplaceSearchText(), u"B");
        Grid->StopInplaceSearch();
    }
}

// The cell editor is hidden while the search runs and shows again when it ends.
TEST_F(SearchFixture, TheEditorReturnsWhenTheSearchEndsWithAlwaysShowEditor) {
    Fill({u"Ann", u"Bob"});
    // This replaces the options Fill set, which left editing out; without the two editor options
    // there would be no visible editor to hide.
    Grid->SetOptions({dgEditing, dgAlwaysShowEditor, dgTitles, dgIndicator, dgColLines, dgRowLines, dgTabs});
    Application()->ProcessMessages();
    ASSERT_TRUE(Grid->InplaceEditor() != nullptr && Grid->InplaceEditor()->Visible());
    Grid->StartInplaceSearch(u"b", DefaultIncSearchTimeOut, ltdAllKx);
    EXPECT_FALSE(Grid->InplaceEditor()->Visible());
    EXPECT_EQ(Id(), 2);
    // By 1,500 virtual milliseconds the default time-out has run out, which ends the search with
    // no key pressed and no record moved.
    Wait(1500);
    EXPECT_FALSE(Grid->InplaceSearching());
    EXPECT_TRUE(Grid->InplaceEditor()->Visible());
}

// Ctrl+Enter finds the next row starting with the typed text, wraps after the last one and comes
// back to the only match; Ctrl+Shift+Enter goes up.
TEST_F(SearchFixture, CtrlEnterFindsTheNextMatchAndWraps) {
    // Abe (1), abc (3) and ABx (5) start with "ab" when case is ignored; Bob and Cid lie between
    // them, so a step to the next row would not pass for a step to the next match.
    Fill({u"Abe", u"Bob", u"abc", u"Cid", u"ABx"});
    Type(u"ab");
    ASSERT_EQ(Id(), 1);
    // Starting on 1, the third stroke wraps from 5 back to 1, and the fourth shows that the search
    // goes on normally after the wrap.
    const int Expected[] = {3, 5, 1, 3};
    for (int Want : Expected) {
        Stroke(VK_RETURN, false, true);
        EXPECT_EQ(Id(), Want);
        EXPECT_TRUE(Grid->InplaceSearching());
    }
    // The loop ended on 3, so the upward search has to pass over Bob and stop on 1.
    Stroke(VK_RETURN, true, true);
    EXPECT_EQ(Id(), 1);
    // The search is stopped before the move, so that the "b" typed next is a text of its own and
    // not the end of "abb".
    Grid->StopInplaceSearch();
    Table->Locate(u"Id", 2, {});
    Type(u"b");
    Stroke(VK_RETURN, false, true);
    EXPECT_EQ(Id(), 2) << "the only match";
}

// ---- the search panel's cell test

struct HitCase {
    const char* What;
    const char16_t* Text;
    // Column 0 is Id, 1 is Name, 2 shows Code as a number and 3 shows the same Code through the
    // lookup.
    int ColumnIndex;
    TDBGridSearchPanelScopeKx Scope;
    bool CaseSensitive, WholeWords, BeginsWith;
    // The answer expected from the cell test; the three flags above it can be combined, and a cell
    // must then meet all the conditions that are on.
    bool Accept;
};

// The current record: Name "Grand Apple pie", Code 10 (the lookup column shows "ten").
const HitCase HitCases[] = {
    {"empty text accepts", u"", 2, gssEntireGridKx, true, true, true, true},
    {"part of a word, any case", u"apple", 1, gssEntireGridKx, false, false, false, true},
    {"exact case refuses", u"apple", 1, gssEntireGridKx, true, false, false, false},
    {"exact case accepts", u"Apple", 1, gssEntireGridKx, true, false, false, true},
    {"whole words refuse a part", u"app", 1, gssEntireGridKx, false, true, false, false},
    {"whole words take a word", u"pie", 1, gssEntireGridKx, false, true, false, true},
    {"begins with", u"gra", 1, gssEntireGridKx, false, false, true, true},
    {"begins with refuses the middle", u"apple", 1, gssEntireGridKx, false, false, true, false},
    {"begins with a whole word", u"grand", 1, gssEntireGridKx, false, true, true, true},
    {"begins with, not a whole word", u"gran", 1, gssEntireGridKx, false, true, true, false},
    {"whole word but not at the start", u"apple", 1, gssEntireGridKx, false, true, true, false},
    {"current column only: another column", u"10", 2, gssCurrentColumnKx, false, false, false, false},
    {"current column only: the current one", u"apple", 1, gssCurrentColumnKx, false, false, false, true},
    {"a number's display text", u"10", 2, gssEntireGridKx, false, false, false, true},
    {"a lookup column matches its display text", u"TEN", 3, gssEntireGridKx, false, false, false, true},
    {"not its key", u"10", 3, gssEntireGridKx, false, false, false, false},
};

TEST_F(SearchFixture, DefaultCheckCellHitSearchPanelDataMatrix) {
    TMemTableKx* Kinds = MakeTable(u"Kinds");
    // The columns go first because column 3 refers to Kinds through its lookup. As a scope guard
    // this also runs when an assertion leaves the test early, so the grid is not left with a freed
    // dataset.
    const TScopeExit FreeKinds([&] {
        Grid->Columns()->Clear();
        Kinds->Free();
    });
    AddInteger(Kinds, u"Key");
    AddString(Kinds, u"Label", 20, true);
    Kinds->Open();
    // The one lookup row maps key 10 to "ten", and 10 is the Code that Fill gives its first and
    // only record.
    Kinds->Append();
    Kinds->FieldByName(u"Key")->SetAsInteger(10);
    Kinds->FieldByName(u"Label")->SetAsString(u"ten");
    Kinds->Post();
    Fill({u"Grand Apple pie"});
    // Code is added twice so that the same value can be tested both as its own number and as the
    // lookup's text.
    for (const char16_t* Name : {u"Id", u"Name", u"Code", u"Code"}) {
        static_cast<TColumnKx*>(Grid->Columns()->Add())->SetFieldName(Name);
    }
    TDBLookupDataKx* Lookup = Column(3)->LookupParams();
    // The value of Code is looked up in Key, and the Label of the row found becomes the cell's
    // text: 10 gives "ten".
    Lookup->SetKeyFieldNames(u"Code");
    Lookup->SetLookupDataSet(Kinds);
    Lookup->SetLookupKeyFieldNames(u"Key");
    Lookup->SetLookupDisplayFieldName(u"Label");
    ASSERT_TRUE(Lookup->LookupActive());
    // Makes Name the current column, which decides the two current-column cases: column 1 is
    // searched and column 2 is refused although its text is 10.
    Grid->SetSelectedIndex(1);
    for (const HitCase& Case : HitCases) {
        SCOPED_TRACE(Case.What);
        Panel()->AssignSearchingText(Case.Text);
        Panel()->SetSearchScope(Case.Scope);
        Panel()->SetCaseSensitive(Case.CaseSensitive);
        Panel()->SetWholeWords(Case.WholeWords);
        Panel()->SetCellBeginsWithMode(Case.BeginsWith);
        // Starts as the opposite of the expected answer, so a call that left Accept untouched
        // would fail the case.
        bool Accept = !Case.Accept;
        Grid->DefaultCheckCellHitSearchPanelData(Column(Case.ColumnIndex), Accept);
        EXPECT_EQ(Accept, Case.Accept);
    }
    // The last case left the panel searching the whole grid with the three flags off, and "ten"
    // matched column 3 while Kinds was open. Closing the dataset is therefore the one thing that
    // turns the answer to false.
    Kinds->Close();
    Panel()->AssignSearchingText(u"ten");
    bool Accept = true;
    Grid->DefaultCheckCellHitSearchPanelData(Column(3), Accept);
    EXPECT_FALSE(Accept) << "a closed lookup dataset gives no text";
}

TEST_F(SearchFixture, TheHitTestEventReplacesTheDefault) {
    Fill({u"Ann"});
    std::vector<int> Asked;
    // The handler accepts by column index alone. The searching text occurs in no cell, so an
    // accepted column 2 can only be the handler's answer.
    Panel()->OnCheckCellHitSearch = [&](TCustomDBGridKx* G, TColumnKx* C, bool& Accept) {
        Asked.push_back(C->Index());
        Accept = C->Index() == 2;
    };
    Panel()->AssignSearchingText(u"nothing like it");
    bool Accept = false;
    Grid->CheckCellHitSearchPanelData(Column(2), Accept);
    EXPECT_TRUE(Accept);
    // One entry means the handler was asked once, and for the very column passed in.
    EXPECT_EQ(Asked, std::vector<int>{2});
}

// ---- the panel's states and Ctrl+F

TEST_F(SearchFixture, PanelVisibilityFollowsPersistentShowingAndTheSearchingText) {
    Fill({u"Ann", u"Bob"});
    TControl* Control = Grid->SearchPanelControl();
    // The cast reaches the stub's own find box and empty state, which the grid's control type does
    // not offer here. A null result would mean that the stub's factory did not make this control.
    auto* Stub = dynamic_cast<TDBGridSearchPanelStubControlKx*>(Grid->SearchPanelControl());
    ASSERT_NE(Stub, nullptr);
    EXPECT_FALSE(Panel()->Visible());
    Panel()->SetEnabled(true);
    EXPECT_TRUE(Panel()->Visible()) << "enabled and shown persistently";
    EXPECT_TRUE(Control->Visible());
    EXPECT_EQ(Control->Top(), 0);
    // A shown panel takes its height from the top of the grid as an indent. The indent must go
    // back to 0 when the panel moves outside, or the grid would keep an empty strip.
    EXPECT_EQ(Grid->OutBoundaryData()->TopIndent(), Control->Height());
    Panel()->SetPersistentShowing(false);
    EXPECT_FALSE(Panel()->Visible()) << "not active: hidden";
    EXPECT_FALSE(Control->Visible());
    // Setting the text by program has to reach the find box as well and clear its empty state,
    // which the next checks read from the stub.
    Panel()->SetSearchingText(u"bo");
    EXPECT_TRUE(Panel()->Visible()) << "a searching text shows it";
    EXPECT_EQ(Stub->FindEdit()->Text(), u"bo");
    EXPECT_FALSE(Stub->IsEmptyState());
    EXPECT_EQ(Grid->GetSearchingText(), u"bo");
    Panel()->SetSearchingText(u"");
    EXPECT_TRUE(Stub->IsEmptyState());
    Panel()->SetPersistentShowing(true);
    EXPECT_TRUE(Panel()->Visible());
    Panel()->SetLocation(splExternal);
    EXPECT_FALSE(Control->Visible()) << "an external panel is placed by the application";
    EXPECT_EQ(Grid->OutBoundaryData()->TopIndent(), 0);
    EXPECT_FALSE(Panel()->Active());
    // For an external panel, activation puts the grid into its searching state without search
    // editor mode and without showing the strip, so these states must be checked separately.
    Panel()->SetActive(true);
    EXPECT_TRUE(Panel()->Active()) << "the panel's own flag";
    EXPECT_TRUE(Grid->IsSearchingState());
    EXPECT_FALSE(Grid->SearchEditorMode());
    EXPECT_FALSE(Control->Visible());
    Panel()->SetActive(false);
    EXPECT_FALSE(Grid->IsSearchingState());
}

// The panel spans the grid's client width as the grid is sized, and one switched on before the
// grid had a window shows once it has one.
TEST_F(SearchFixture, ThePanelFollowsTheGridsWidthAndWindow) {
    Fill({u"Ann"});
    TControl* Control = Grid->SearchPanelControl();
    Panel()->SetEnabled(true);
    EXPECT_EQ(Control->Width(), Grid->ClientWidth());
    // The width is compared with the client width again after the resize; the strip has to be laid
    // out anew and not just once when it is enabled.
    Grid->SetBounds(0, 0, 250, 200);
    Application()->ProcessMessages();
    EXPECT_EQ(Control->Width(), Grid->ClientWidth());
    // Made without a parent, so it has no window. Enabling its panel now must be remembered and
    // take effect once HandleNeeded creates the window further down.
    TTestDBGridKx* Late = New<TTestDBGridKx>(nullptr);
    Grids.push_back(Late);
    Late->SearchPanel()->SetEnabled(true);
    EXPECT_FALSE(Late->SearchPanelControl()->Visible()) << "no window yet";
    Late->SetBounds(0, 0, 200, 100);
    Late->SetParent(Form);
    Late->HandleNeeded();
    EXPECT_TRUE(Late->SearchPanelControl()->Visible());
    EXPECT_EQ(Late->OutBoundaryData()->TopIndent(), Late->SearchPanelControl()->Height());
}

// With the panel enabled, Ctrl+F puts the focus into its find box; typing there searches from the
// first record; Escape empties the box and gives the focus back to the grid.
TEST_F(SearchFixture, CtrlFOpensTheEnabledPanelAndItsFindBoxSearches) {
    Fill({u"Ann", u"Bob", u"Cid", u"Rob"});
    Panel()->SetEnabled(true);
    // With persistent showing off, the panel is visible only through search editor mode or a text,
    // so its appearing and vanishing can be traced to Ctrl+F and Escape.
    Panel()->SetPersistentShowing(false);
    auto* Stub = static_cast<TDBGridSearchPanelStubControlKx*>(Grid->SearchPanelControl());
    Stroke(u'F', false, true);
    EXPECT_TRUE(Grid->SearchEditorMode());
    EXPECT_TRUE(Grid->IsSearchingState());
    EXPECT_TRUE(Panel()->Visible());
    EXPECT_TRUE(Stub->FindEdit()->Focused());
    EXPECT_FALSE(Grid->InplaceSearching());
    // The panel finds text anywhere in a cell, unlike the in-place search: "ob" hits Bob (2) and
    // Rob (4). Each letter restarts the find from the top, so the first hit is 2, and Down then
    // goes on to 4.
    Type(u"ob");
    EXPECT_EQ(Panel()->SearchingText(), u"ob");
    EXPECT_EQ(Id(), 2);
    Stroke(VK_DOWN);
    EXPECT_EQ(Id(), 4) << "the next hit";
    Grid->SetFocus();
    EXPECT_TRUE(Stub->FindEdit()->Focused()) << "in search editor mode the find box takes the focus";
    // Escape goes through the stub's cancel, which empties the box and the searching text and
    // leaves editor mode; the checks below follow those effects one by one.
    Stroke(VK_ESCAPE);
    EXPECT_FALSE(Grid->SearchEditorMode());
    EXPECT_TRUE(Grid->Focused());
    EXPECT_EQ(Panel()->SearchingText(), u"");
    EXPECT_FALSE(Panel()->Visible()) << "neither persistent nor a text keeps it";
}

// With FilterOnTyping every change of the find box filters, an emptied box lets go of the
// filter; without it, Enter applies the filter.
TEST_F(SearchFixture, TheFindBoxFiltersWhileTypingOrOnEnter) {
    Fill({u"Ann", u"Bob", u"Cid", u"Rob"});
    Panel()->SetEnabled(true);
    Panel()->SetFilterOnTyping(true);
    Stroke(u'F', false, true);
    Type(u"ob");
    EXPECT_EQ(Table->RecordCount(), 2);
    EXPECT_TRUE(Grid->SearchPanelFilterApplied());
    // The first Backspace leaves "o", which is still a text to filter by; the second empties the
    // box, and that change removes the filter.
    Stroke(VK_BACK);
    Stroke(VK_BACK);
    EXPECT_EQ(Table->RecordCount(), 4);
    EXPECT_FALSE(Grid->SearchPanelFilterApplied());
    Panel()->SetFilterOnTyping(false);
    Type(u"ob");
    EXPECT_EQ(Table->RecordCount(), 4) << "typing only searches";
    // Enter reaches FindEditorEnter, which applies the filter when filtering is enabled, whether
    // or not typing filters as well.
    Stroke(VK_RETURN);
    EXPECT_EQ(Table->RecordCount(), 2);
    EXPECT_EQ(Grid->SearchFilterText(), u"ob");
    Stroke(VK_ESCAPE);
    EXPECT_EQ(Table->RecordCount(), 4) << "leaving the search removes the filter";
    EXPECT_FALSE(Grid->SearchEditorMode());
}

// The options menu comes from the grid's center with the entries the panel offers; an entry
// switches its setting.
TEST_F(SearchFixture, TheOptionsMenuComesFromTheCenter) {
    Fill({u"Ann"});
    auto* Control = static_cast<TDBGridSearchPanelStubControlKx*>(Grid->SearchPanelControl());
    TOwnedPtr<TPopupMenu> Menu(New<TPopupMenu>(nullptr));
    Control->BuildOptionsPopupMenu(Menu.get());
    EXPECT_EQ(Menu->Items()->Count(), 5) << "scopes, case, whole words, begins with, close";
    Panel()->SetOptionsPopupMenuItems({gsmuCaseSensitiveKx});
    Control->BuildOptionsPopupMenu(Menu.get());
    // An assertion and not an expectation, because the entry at index 0 is used right after it.
    ASSERT_EQ(Menu->Items()->Count(), 2) << "the case entry and close";
    EXPECT_FALSE(Panel()->CaseSensitive());
    Menu->Items()->Items(0)->Click();
    EXPECT_TRUE(Panel()->CaseSensitive());
    // With no entries offered the close entry is left out too, so the rebuilt menu is empty and
    // not a lone "close".
    Panel()->SetOptionsPopupMenuItems({});
    Control->BuildOptionsPopupMenu(Menu.get());
    EXPECT_EQ(Menu->Items()->Count(), 0) << "the center's shared entries stay its own";
}

// The last three flags are what Ctrl+F must leave behind: the panel's editor mode, a running
// in-place search, or one call of the find dialog. At most one is true in each case.
struct FindRouteCase {
    const char* What;
    bool PanelEnabled;
    TDBGridKxOptions OptionsKx;
    bool EditorMode, InplaceSearch, Dialog;
};

// The first case allows all three ways, and each later one takes away the way that won before, so
// the order of precedence shows from case to case.
const FindRouteCase FindRouteCases[] = {
    {"the panel first", true, {dghIncSearch, dghDialogFind}, true, false, false},
    {"else the in-place search", false, {dghIncSearch, dghDialogFind}, false, true, false},
    {"else the find dialog", false, {dghDialogFind}, false, false, true},
    {"else nothing", false, {}, false, false, false},
};

TEST_F(SearchFixture, CtrlFRouteWithItsPrecedence) {
    Fill({u"Ann", u"Bob"});
    std::vector<TCustomDBGridKx*> DialogGrids;
    std::vector<String> DialogTexts;
    // The dialog hook is global. Here it only records its calls, so no dialog opens and the test
    // can see which grid asked and with what text.
    GridFindDialogProc = [&](TCustomDBGridKx* G, const String& Text, const String&, const TColumnFieldsArrKx&, bool) {
        DialogGrids.push_back(G);
        DialogTexts.push_back(Text);
    };
    // The recording function refers to local variables of this test, so it must be unset before
    // they are gone, also when an assertion ends the test early.
    const TScopeExit Unset([] { GridFindDialogProc = nullptr; });
    for (const FindRouteCase& Case : FindRouteCases) {
        SCOPED_TRACE(Case.What);
        // Undoes whatever the previous case opened and returns the focus to the grid, as an open
        // find box would otherwise receive the next Ctrl+F.
        Grid->SetSearchEditorMode(false);
        Grid->StopInplaceSearch();
        Grid->SetFocus();
        DialogGrids.clear();
        Panel()->SetEnabled(Case.PanelEnabled);
        Grid->SetOptionsKx(Case.OptionsKx);
        Stroke(u'F', false, true);
        EXPECT_EQ(Grid->SearchEditorMode(), Case.EditorMode);
        EXPECT_EQ(Grid->InplaceSearching(), Case.InplaceSearch);
        ASSERT_EQ(DialogGrids.size(), Case.Dialog ? 1u : 0u);
        if (Case.Dialog) {
            EXPECT_EQ(DialogGrids[0], Grid);
            EXPECT_EQ(DialogTexts[0], u"");
        }
    }
}

// Assigning a search panel copies its settings; the grid's own object stays.
TEST_F(SearchFixture, AssigningTheSearchPanelCopiesItsSettings) {
    Fill({u"Ann"});
    TTestDBGridKx* Other = NewGrid();
    TDBGridSearchPanelKx* Source = Other->SearchPanel();
    // Case sensitivity, persistent showing and enabling start out the other way on a new panel, so
    // finding them changed on the other grid shows that they were copied.
    Source->SetCaseSensitive(true);
    Source->SetWholeWords(true);
    Source->SetCellBeginsWithMode(true);
    Source->SetFilterOnTyping(true);
    Source->SetSearchScope(gssCurrentColumnKx);
    Source->SetShortCut(ShortCut(u'K', TShiftState{ssCtrl}));
    Source->SetPersistentShowing(false);
    Source->SetEnabled(true);
    // Taken before the assignment, so that comparing pointers afterwards tells copying into the
    // existing object from replacing it.
    TDBGridSearchPanelKx* Own = Panel();
    Grid->SetSearchPanel(Source);
    EXPECT_EQ(Grid->SearchPanel(), Own);
    EXPECT_TRUE(Own->CaseSensitive());
    EXPECT_TRUE(Own->WholeWords());
    EXPECT_TRUE(Own->CellBeginsWithMode());
    EXPECT_TRUE(Own->FilterOnTyping());
    EXPECT_EQ(Own->SearchScope(), gssCurrentColumnKx);
    EXPECT_EQ(Own->ShortCut(), Source->ShortCut());
    EXPECT_FALSE(Own->PersistentShowing());
    EXPECT_TRUE(Own->Enabled());
}

// ---- hits in the cells

TEST_F(SearchFixture, HitsShowInTheCurrentAndTheOtherCellColours) {
    // Data row 0 (Bob) is current and has a hit, row 1 (Rob) has a hit but is not current, and row
    // 2 (Ann) has none: one row for each way a cell can be painted.
    Fill({u"Bob", u"Rob", u"Ann"});
    Column(1)->SetWidth(120);
    Panel()->SetEnabled(true);
    // The cells are marked only in the grid's searching state, which the assertion below confirms
    // before any pixel is counted.
    Grid->SetSearchEditorMode(true);
    Panel()->SetSearchingText(u"ob");
    Application()->ProcessMessages();
    ASSERT_TRUE(Grid->IsSearchingState());
    const auto Count = [&](int DataRow, TColor Color) {
        // Data rows count from 0, and the offsets skip the indicator column and the title rows;
        // the 1 is the Name column.
        const TRect R = Grid->CellRect(1 + Grid->IndicatorOffset(), DataRow + Grid->TopDataOffset());
        const TWindowImage Image = GetWindowImage(Grid->Handle());
        const TColor Want = static_cast<TColor>(ColorToRGB(Color));
        int N = 0;
        for (int Y = R.Top; Y < R.Bottom; ++Y) {
            for (int X = R.Left; X < R.Right; ++X) {
                N += static_cast<TColor>(Image.PixelColor(X, Y)) == Want ? 1 : 0;
            }
        }
        return N;
    };
    Grid->Invalidate();
    Application()->ProcessMessages();
    const TColor Current = static_cast<TColor>(0x005796FD);
    const TColor Other = static_cast<TColor>(0x0096FFFF);
    EXPECT_GT(Count(0, Current), 0) << "the current cell";
    // Each hit row is also checked for the absence of the other colour, so swapped colours or a
    // cell painted with both would fail.
    EXPECT_EQ(Count(0, Other), 0);
    EXPECT_GT(Count(1, Other), 0) << "another row's hit";
    EXPECT_EQ(Count(1, Current), 0);
    EXPECT_EQ(Count(2, Other) + Count(2, Current), 0) << "no hit in Ann";
}

// Hits cut off by a narrow cell are counted in a badge at its top right.
TEST_F(SearchFixture, HitsOutOfSightAreCountedInABadge) {
    Fill({u"Rob and Rob and Rob", u"Rob"});
    // Too narrow for all of "Rob and Rob and Rob" but wide enough for "Rob", so only the first row
    // has hits that are cut off.
    Column(1)->SetWidth(60);
    Panel()->SetEnabled(true);
    Grid->SetSearchEditorMode(true);
    Panel()->SetSearchingText(u"rob");
    Grid->Invalidate();
    Application()->ProcessMessages();
    // Looks only at the 6 by 5 pixels in the cell's top right corner, where the badge sits,
    // because hits within the visible text use the same colours. Both colours count, so it does
    // not matter which row is current.
    const auto CornerMarks = [&](int DataRow) {
        const TRect R = Grid->CellRect(1 + Grid->IndicatorOffset(), DataRow + Grid->TopDataOffset());
        const TWindowImage Image = GetWindowImage(Grid->Handle());
        int N = 0;
        // The window's image has the border around the client area: a few rows more.
        for (int Y = R.Top; Y < R.Top + 5; ++Y) {
            for (int X = R.Right - 6; X < R.Right; ++X) {
                const auto C = static_cast<TColor>(Image.PixelColor(X, Y));
                N += C == static_cast<TColor>(0x0096FFFF) || C == static_cast<TColor>(0x005796FD) ? 1 : 0;
            }
        }
        return N;
    };
    EXPECT_GT(CornerMarks(0), 0) << "a hit out of sight";
    EXPECT_EQ(CornerMarks(1), 0) << "the one hit shows";
}

// A highlight request marks its text in its columns only, and a freed column leaves it.
TEST_F(SearchFixture, HighlightRequestsMarkTheirColumnsAndLoseFreedOnes) {
    Fill({u"Bob", u"Rob"});
    Column(1)->SetWidth(120);
    TGridHighlightTextParamsKx Request;
    Request.SetText(u"ob");
    Request.ColumnsList()->Add(Column(1));
    Grid->AddHighlightTextParams(&Request);
    // The same request is added a second time on purpose; it must not be registered or counted
    // twice.
    Grid->AddHighlightTextParams(&Request);
    EXPECT_EQ(Grid->HighlightTextParamsCount(), 1) << "each request once";
    Grid->Invalidate();
    Application()->ProcessMessages();
    // Counts pixels of either hit colour, because the test asks whether a cell is marked at all.
    // Neither the panel nor a searching text is switched on, so the marks come from the request
    // alone.
    const auto Marked = [&](int DataCol, int DataRow) {
        const TRect R = Grid->CellRect(DataCol + Grid->IndicatorOffset(), DataRow + Grid->TopDataOffset());
        const TWindowImage Image = GetWindowImage(Grid->Handle());
        int N = 0;
        for (int Y = R.Top; Y < R.Bottom; ++Y) {
            for (int X = R.Left; X < R.Right; ++X) {
                const auto C = static_cast<TColor>(Image.PixelColor(X, Y));
                N += C == static_cast<TColor>(0x0096FFFF) || C == static_cast<TColor>(0x005796FD) ? 1 : 0;
            }
        }
        return N;
    };
    EXPECT_GT(Marked(1, 1), 0);
    EXPECT_EQ(Marked(0, 1), 0) << "the Id column is not asked for";
    // Freeing the columns has to empty the request's list as well, or it would keep pointers to
    // freed columns.
    Grid->Columns()->Clear();
    EXPECT_EQ(Request.ColumnsList()->Count(), 0);
    // Request is a local variable, so it is taken off the grid before it goes out of scope.
    Grid->RemoveHighlightTextParams(&Request);
    EXPECT_EQ(Grid->HighlightTextParamsCount(), 0);
}

// Over a table the found row is brought to the middle of the rows shown.
TEST_F(SearchFixture, TheFoundRowIsCentredOverATable) {
    // Nine A rows and nine B rows come before C1, which makes C1 Id 19 and C5 Id 23, far enough
    // down that the grid has to scroll to show it.
    Fill({u"A1", u"A2", u"A3", u"A4", u"A5", u"A6", u"A7", u"A8", u"A9", u"B1", u"B2", u"B3", u"B4", u"B5",
          u"B6", u"B7", u"B8", u"B9", u"C1", u"C2", u"C3", u"C4", u"C5", u"C6", u"C7", u"C8", u"C9", u"D1"});
    ASSERT_TRUE(Grid->UsesMemTable());
    Type(u"c5");
    ASSERT_EQ(Id(), 23);
    // Both sides count rows from the top row shown, and the division drops the remainder: with 9
    // full rows the found row would be 4 below the top one, the fifth shown.
    EXPECT_EQ(Grid->Row() - Grid->GetTopRolRow(), Grid->FullVisibleRolRowCount() / 2);
}

// The typed text of the in-place search shows over the current cell on the search colours.
TEST_F(SearchFixture, TheInplaceSearchTextShowsOnItsColours) {
    Fill({u"Ann", u"Bob"});
    Column(1)->SetWidth(120);
    Type(u"bo");
    Grid->Invalidate();
    Application()->ProcessMessages();
    // Data row 1 is Bob, the row that typing "bo" made current, so this is the cell that carries
    // the search text.
    const TRect R = Grid->CellRect(1 + Grid->IndicatorOffset(), 1 + Grid->TopDataOffset());
    const TWindowImage Image = GetWindowImage(Grid->Handle());
    int Yellow = 0;
    for (int Y = R.Top; Y < R.Bottom; ++Y) {
        for (int X = R.Left; X < R.Right; ++X) {
            Yellow += static_cast<TColor>(Image.PixelColor(X, Y)) == static_cast<TColor>(0x0000FFFF) ? 1 : 0;
        }
    }
    // Only the presence of the colour is checked, as the exact number of pixels depends on the
    // font and the size of the text.
    EXPECT_GT(Yellow, 0);
}

} // namespace
} // namespace kx::test
