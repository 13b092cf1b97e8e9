// The text search over a grid's cells (LocateTextInGrid) on a headless grid over a table, and the
// replaceable text-matching procedures with the case-insensitive search routine they install.
#include "dbgrid/DbUtilsKx.h"

#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKxParts.h"
#include "dbgrid/DBGridKxSelection.h"
#include "gridbase/InplaceEditKx.h"
#include "gridbase/SearchHighlightKx.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/WinApi.h"
#include "tests/dbgrid/DBGridKxTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace kx::test {
namespace {

// Id, Name, Code (10 times Id) over seven names; the grid shows the three columns.
class LocateFixture : public DBGridFixture {
protected:
    void SetUp() override {
        DBGridFixture::SetUp();
        Table->Open();
        const char16_t* Names[] = {u"Moscow", u"Paris", u"moscow region", u"Mos Street", u"Москва", u"Oslo", u"Moscow"};
        for (int I = 0; I < 7; ++I) {
            Table->Append();
            Table->FieldByName(u"Id")->SetAsInteger(I + 1);
            Table->FieldByName(u"Name")->SetAsString(Names[I]);
            Table->FieldByName(u"Code")->SetAsInteger(10 * (I + 1));
            Table->Post();
        }
        for (const char16_t* Name : {u"Id", u"Name", u"Code"}) {
            Grid->Columns()->Add()->SetFieldName(Name);
        }
        Bind();
        Grid->SetFixedColCount(1);
        Grid->SetRolColCount(3);
        Grid->HandleNeeded();
    }
    void TearDown() override {
        DrainKeys();
        DBGridFixture::TearDown();
    }
    void StandOn(int Id, int Column) {
        ASSERT_TRUE(Table->Locate(u"Id", Id, {}));
        Grid->SetSelectedIndex(Column);
        ASSERT_EQ(Grid->SelectedIndex(), Column);
    }
    int CurrentId() { return Table->FieldByName(u"Id")->AsInteger(); }
    TBookmark BookmarkOf(int Id) {
        EXPECT_TRUE(Table->Locate(u"Id", Id, {}));
        return Table->Bookmark();
    }
    bool Locate(const String& Text, TLocateTextOptionsKx Options, TLocateTextDirectionKx Direction = ltdDownKx,
                TLocateTextMatchingKx Matching = ltmAnyPartKx, Cardinal TimeOut = 0,
                const TCheckColumnValueAcceptEventKx& Check = {}) {
        return LocateTextInGrid(Grid, u"", Text, Options, Direction, Matching, lttInAllNodesKx, TimeOut, Check);
    }
    void PostKey(Word Key) { PostMessage(Grid->Handle(), WM_KEYDOWN, Key, 0); }
    // The key-downs queued for the grid, taken from the queue.
    std::vector<WPARAM> DrainKeys() {
        std::vector<WPARAM> Keys;
        TMsg Msg;
        while (Grid->HandleAllocated() && PeekMessage(Msg, Grid->Handle(), WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE)) {
            Keys.push_back(Msg.WParam);
        }
        return Keys;
    }

    static constexpr int IdCol = 0;
    static constexpr int NameCol = 1;
    static constexpr int CodeCol = 2;
};

struct LocateCase {
    const char* What;
    int StartId;
    const char16_t* Text;
    TLocateTextOptionsKx Options;
    TLocateTextDirectionKx Direction;
    TLocateTextMatchingKx Matching;
    int FoundId; // 0: not found
    int FoundCol;
};

constexpr int NameCol = 1;
constexpr int CodeCol = 2;
const TLocateTextOptionsKx Exact{};
const TLocateTextOptionsKx NoCase{ltoCaseInsensitiveKx};

const LocateCase LocateCases[] = {
    {"any part forward skips the current cell", 1, u"Mos", Exact, ltdDownKx, ltmAnyPartKx, 4, NameCol},
    {"from the top finds the first", 4, u"Mos", Exact, ltdAllKx, ltmAnyPartKx, 1, NameCol},
    {"any part without regard to case", 1, u"mos", NoCase, ltdDownKx, ltmAnyPartKx, 3, NameCol},
    {"begins with, without regard to case", 2, u"mos", NoCase, ltdDownKx, ltmFromBegingKx, 3, NameCol},
    {"begins with, in exact case", 2, u"mos", Exact, ltdDownKx, ltmFromBegingKx, 3, NameCol},
    {"begins with, exact case skips the lower case", 2, u"Mos", Exact, ltdDownKx, ltmFromBegingKx, 4, NameCol},
    {"Cyrillic without regard to case", 1, u"мос", NoCase, ltdDownKx, ltmFromBegingKx, 5, NameCol},
    {"Cyrillic in exact case", 1, u"мос", Exact, ltdDownKx, ltmFromBegingKx, 0, 0},
    {"whole words: Moscow is no hit for Mos", 5, u"Mos", {ltoWholeWordsKx}, ltdDownKx, ltmAnyPartKx, 4, NameCol},
    {"whole words without regard to case",
     5,
     u"mos",
     {ltoWholeWordsKx, ltoCaseInsensitiveKx},
     ltdDownKx,
     ltmAnyPartKx,
     4,
     NameCol},
    {"the whole cell", 1, u"Moscow", Exact, ltdDownKx, ltmWholeKx, 7, NameCol},
    {"backward", 7, u"Moscow", Exact, ltdUpKx, ltmWholeKx, 1, NameCol},
    {"backward wraps from the first", 1, u"Moscow", Exact, ltdUpKx, ltmWholeKx, 7, NameCol},
    {"forward wraps from the last", 6, u"Paris", Exact, ltdDownKx, ltmWholeKx, 2, NameCol},
    {"the current cell itself comes last", 2, u"Paris", Exact, ltdDownKx, ltmWholeKx, 2, NameCol},
    {"all fields, into the next column", 1, u"30", {ltoAllFieldsKx}, ltdDownKx, ltmWholeKx, 3, CodeCol},
    {"all fields, the display text", 1, u"Oslo", {ltoAllFieldsKx, ltoMatchFormatKx}, ltdDownKx, ltmWholeKx, 6, NameCol},
    {"nothing found", 2, u"Berlin", {ltoAllFieldsKx, ltoCaseInsensitiveKx}, ltdDownKx, ltmAnyPartKx, 0, 0},
};

// A hit leaves the dataset on its record with its column current; no hit leaves both alone.
TEST_F(LocateFixture, LocateTextInGridFindsTheNextMatchingCell) {
    for (const LocateCase& Case : LocateCases) {
        SCOPED_TRACE(Case.What);
        StandOn(Case.StartId, NameCol);
        const bool Found = Locate(Case.Text, Case.Options, Case.Direction, Case.Matching);
        EXPECT_EQ(Found, Case.FoundId != 0);
        EXPECT_EQ(CurrentId(), Found ? Case.FoundId : Case.StartId);
        EXPECT_EQ(Grid->SelectedIndex(), Found ? Case.FoundCol : NameCol);
    }
}

// On the last record after Last() the dataset reports its end already; an all-fields search from
// that record's first cell took that for the end of its walk and started over from the top, so
// the first record's "Moscow" was found instead of the next cell's.
TEST_F(LocateFixture, AllFieldsFromTheLastRecordTriesItsNextCellsFirst) {
    Grid->SetSelectedIndex(IdCol);
    Table->Last();
    ASSERT_TRUE(Table->Eof());
    EXPECT_TRUE(Locate(u"Moscow", {ltoAllFieldsKx}, ltdDownKx, ltmWholeKx));
    EXPECT_EQ(CurrentId(), 7);
    EXPECT_EQ(Grid->SelectedIndex(), NameCol);
    Grid->SetSelectedIndex(CodeCol);
    Table->First();
    ASSERT_TRUE(Table->Bof());
    EXPECT_TRUE(Locate(u"Moscow", {ltoAllFieldsKx}, ltdUpKx, ltmWholeKx)) << "the same going up";
    EXPECT_EQ(CurrentId(), 1);
    EXPECT_EQ(Grid->SelectedIndex(), NameCol);
}

// The grid's position is saved and restored by its own row model: in place over the table, or
// through the data link's record window when the grid does not read the table in place.
TEST_F(LocateFixture, NoHitRestoresThePositionInBothRowModes) {
    for (const bool InPlace : {true, false}) {
        SCOPED_TRACE(InPlace ? "table read in place" : "record window");
        Grid->SetDataSourceProp(nullptr);
        Grid->SetTryUseMemTableInt(InPlace);
        Bind();
        ASSERT_EQ(Grid->UsesMemTable(), InPlace);
        StandOn(4, NameCol);
        EXPECT_FALSE(Locate(u"Berlin", {ltoAllFieldsKx}));
        EXPECT_EQ(CurrentId(), 4);
        EXPECT_TRUE(Locate(u"Oslo", {}, ltdDownKx, ltmWholeKx));
        EXPECT_EQ(CurrentId(), 6);
    }
}

// The walk holds the table's controls, and the table then passed nothing to the grid: the text typed
// into the Name cell was never written, the record was left as unmodified and the text was lost,
// wherever the search ended. A value the table refuses stops the search on its record instead,
// with the refusal raised once and the text still in the editor.
TEST_F(LocateFixture, TextTypedIntoTheCellIsWrittenBeforeTheSearchLeavesItsRecord) {
    struct Case {
        const char* What;
        const char16_t* Typed;
        const char16_t* Sought;
        int FoundId; // 0: no hit
    };
    const Case Cases[] = {
        {"a hit on another record", u"Rome", u"Oslo", 6},
        {"a hit on the typed text itself", u"Rome", u"Rome", 2},
        {"no hit", u"Rome", u"Berlin", 0},
        {"a refused value", u"Nowhere", u"Oslo", 0},
    };
    Table->BeforePost = [](TDataSet* DataSet) {
        if (DataSet->FieldByName(u"Name")->AsString() == u"Nowhere") {
            throw EDatabaseError(u"No such place");
        }
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        StandOn(2, NameCol);
        Grid->SetEditorMode(true);
        ASSERT_TRUE(Grid->EditorMode());
        Grid->InplaceEditor()->SelectAll();
        Grid->InplaceEditor()->SetFocus();
        HeadlessBackend().TypeText(C.Typed);
        Application()->ProcessMessages();
        ASSERT_EQ(Table->State(), dsEdit);
        const bool Refused = String(C.Typed) == u"Nowhere";
        if (Refused) {
            EXPECT_THROW(Locate(C.Sought, {ltoAllFieldsKx}), EDatabaseError);
            EXPECT_EQ(Table->State(), dsEdit);
            EXPECT_EQ(CurrentId(), 2);
            EXPECT_TRUE(Grid->EditorMode());
            EXPECT_EQ(Grid->InplaceEditor()->Text(), C.Typed);
            Grid->SetEditorMode(false);
            Table->Cancel();
            continue;
        }
        EXPECT_EQ(Locate(C.Sought, {ltoAllFieldsKx}), C.FoundId != 0);
        EXPECT_EQ(Table->State(), dsBrowse);
        EXPECT_EQ(CurrentId(), C.FoundId != 0 ? C.FoundId : 2);
        ASSERT_TRUE(Table->Locate(u"Id", 2, {}));
        EXPECT_EQ(Table->FieldByName(u"Name")->AsString(), C.Typed);
        Table->Edit();
        Table->FieldByName(u"Name")->SetAsString(u"Paris");
        Table->Post();
    }
}

// Inside a record selection only the selected rows are searched; a current record outside it
// starts the search at the first selected row.
TEST_F(LocateFixture, ARecordSelectionLimitsTheSearch) {
    Grid->SelectedRows()->LinkActiveChanged(true);
    for (int Id : {2, 5, 7}) {
        StandOn(Id, NameCol);
        Grid->SelectedRows()->SetCurrentRowSelected(true);
    }
    StandOn(1, NameCol);
    EXPECT_TRUE(Locate(u"mos", {ltoCaseInsensitiveKx, ltoInsideSelectionKx}));
    EXPECT_EQ(CurrentId(), 7) << "3 and 4 lie outside the selection";
    EXPECT_TRUE(Locate(u"Paris", {ltoInsideSelectionKx}, ltdDownKx, ltmWholeKx));
    EXPECT_EQ(CurrentId(), 2) << "after the last selected row the first one";
    EXPECT_FALSE(Locate(u"Oslo", {ltoInsideSelectionKx}));
    EXPECT_EQ(CurrentId(), 2);
    EXPECT_TRUE(Locate(u"mos", {ltoCaseInsensitiveKx}));
    EXPECT_EQ(CurrentId(), 3) << "without the option the selection does not count";
}

// Inside a rectangle only its columns and rows are searched, forward and backward; a current
// record outside it starts the search at its top row.
TEST_F(LocateFixture, ARectangleLimitsTheSearchToItsColumnsAndRows) {
    Grid->Selection()->Rect()->Select(IdCol, BookmarkOf(2), false);
    Grid->Selection()->Rect()->Select(NameCol, BookmarkOf(5), true);
    ASSERT_EQ(Grid->Selection()->SelectionType(), gstRectangle);
    const TLocateTextOptionsKx Inside{ltoAllFieldsKx, ltoInsideSelectionKx};
    StandOn(6, NameCol);
    EXPECT_FALSE(Locate(u"Moscow", Inside, ltdDownKx, ltmWholeKx)) << "records 1 and 7 lie outside";
    EXPECT_EQ(CurrentId(), 6);
    EXPECT_FALSE(Locate(u"40", Inside, ltdDownKx, ltmWholeKx)) << "the code column lies outside";
    EXPECT_EQ(CurrentId(), 6);
    EXPECT_TRUE(Locate(u"Mos", Inside));
    EXPECT_EQ(CurrentId(), 4);
    EXPECT_EQ(Grid->SelectedIndex(), NameCol);
    StandOn(2, IdCol);
    EXPECT_TRUE(Locate(u"5", Inside, ltdUpKx, ltmWholeKx)) << "backward from the top row wraps to the bottom row";
    EXPECT_EQ(CurrentId(), 5);
    EXPECT_EQ(Grid->SelectedIndex(), IdCol);
    StandOn(5, NameCol);
    EXPECT_TRUE(Locate(u"2", Inside, ltdDownKx, ltmWholeKx)) << "forward from the bottom row wraps to the top row";
    EXPECT_EQ(CurrentId(), 2);
    StandOn(6, NameCol);
    EXPECT_TRUE(Locate(u"40", {ltoAllFieldsKx}, ltdDownKx, ltmWholeKx))
        << "without the option the rectangle does not count";
    EXPECT_EQ(CurrentId(), 4);
    EXPECT_EQ(Grid->SelectedIndex(), CodeCol);
}

// Inside a column selection only the selected columns are searched, on every record.
TEST_F(LocateFixture, AColumnSelectionLimitsTheSearchToItsColumns) {
    Grid->Selection()->Columns()->Select(Grid->Columns()->GetColumn(IdCol), false);
    Grid->Selection()->Columns()->InvertSelect(Grid->Columns()->GetColumn(CodeCol));
    ASSERT_EQ(Grid->Selection()->SelectionType(), gstColumns);
    const TLocateTextOptionsKx Inside{ltoAllFieldsKx, ltoInsideSelectionKx};
    StandOn(1, IdCol);
    EXPECT_FALSE(Locate(u"Paris", Inside, ltdDownKx, ltmWholeKx));
    EXPECT_EQ(CurrentId(), 1);
    EXPECT_TRUE(Locate(u"70", Inside, ltdDownKx, ltmWholeKx));
    EXPECT_EQ(CurrentId(), 7);
    EXPECT_EQ(Grid->SelectedIndex(), CodeCol);
    EXPECT_TRUE(Locate(u"2", Inside, ltdUpKx, ltmWholeKx)) << "backward, the rows wrap";
    EXPECT_EQ(CurrentId(), 2);
    EXPECT_EQ(Grid->SelectedIndex(), IdCol);
}

// The time-out is measured on the platform clock: a cell test that takes 10 ms of the virtual
// clock stops a 35 ms search after its fourth cell.
TEST_F(LocateFixture, ATimeOutStopsTheSearchWithoutAHit) {
    TVirtualClockScope Clock;
    StandOn(1, NameCol);
    int Tested = 0;
    const TCheckColumnValueAcceptEventKx SlowTest = [&](TColumnKx*, bool& Accept) {
        ++Tested;
        Clock.Advance(10);
    };
    EXPECT_FALSE(Locate(u"", {}, ltdDownKx, ltmAnyPartKx, 35, SlowTest));
    EXPECT_EQ(Tested, 4);
    EXPECT_EQ(CurrentId(), 1);
    Tested = 0;
    EXPECT_FALSE(Locate(u"", {}, ltdDownKx, ltmAnyPartKx, 0, SlowTest));
    EXPECT_EQ(Tested, 13) << "no limit: records 2 to 7, then all seven once more";
}

// A cell test decides instead of the text, for the column under test in the current record.
TEST_F(LocateFixture, ACellTestDecidesTheHit) {
    StandOn(1, NameCol);
    std::vector<int> Seen;
    const TCheckColumnValueAcceptEventKx FourthCode = [&](TColumnKx* Column, bool& Accept) {
        EXPECT_FALSE(Accept);
        Seen.push_back(Column->Index());
        Accept = Column->Index() == CodeCol && CurrentId() == 2;
    };
    EXPECT_TRUE(Locate(u"ignored", {ltoAllFieldsKx}, ltdDownKx, ltmAnyPartKx, 0, FourthCode));
    EXPECT_EQ(Seen, (std::vector<int>{CodeCol, IdCol, NameCol, CodeCol}));
    EXPECT_EQ(CurrentId(), 2);
    EXPECT_EQ(Grid->SelectedIndex(), CodeCol);
}

// A queued Escape stops the search and is taken from the queue; any other key stops it only with
// ltoStopKeyMessageKx, and stays queued for the grid.
TEST_F(LocateFixture, AQueuedKeyStopsTheSearch) {
    StandOn(1, NameCol);
    PostKey(VK_ESCAPE);
    EXPECT_FALSE(Locate(u"Moscow", {ltoStopOnEscapeKx}, ltdDownKx, ltmWholeKx));
    EXPECT_EQ(CurrentId(), 1);
    EXPECT_EQ(DrainKeys(), std::vector<WPARAM>{}) << "the Escape is taken";

    PostKey('A');
    EXPECT_TRUE(Locate(u"Moscow", {ltoStopOnEscapeKx}, ltdDownKx, ltmWholeKx)) << "not an Escape";
    EXPECT_EQ(CurrentId(), 7);
    StandOn(1, NameCol);
    EXPECT_FALSE(Locate(u"Moscow", {ltoStopKeyMessageKx}, ltdDownKx, ltmWholeKx));
    EXPECT_EQ(CurrentId(), 1);
    EXPECT_EQ(DrainKeys(), std::vector<WPARAM>{'A'}) << "the key stays for the grid";

    PostKey(VK_ESCAPE);
    EXPECT_TRUE(Locate(u"Moscow", {}, ltdDownKx, ltmWholeKx)) << "without the options keys do not count";
    EXPECT_EQ(DrainKeys(), std::vector<WPARAM>{VK_ESCAPE});
}

// A column freed while the search runs (here by the cell test) stayed in the search's list, and
// the search went on to hand the freed column to the test. The column now leaves the list.
TEST_F(LocateFixture, AColumnFreedDuringTheSearchLeavesIt) {
    StandOn(1, IdCol);
    TColumnKx* Doomed = Grid->Columns()->GetColumn(CodeCol);
    const TColumnKx* Freed = Doomed;
    std::vector<const TColumnKx*> Seen;
    const TCheckColumnValueAcceptEventKx FreeingTest = [&](TColumnKx* Column, bool& Accept) {
        Seen.push_back(Column);
        if (Doomed != nullptr) {
            std::exchange(Doomed, nullptr)->Free();
            Grid->SetRolColCount(2);
            return;
        }
        Accept = Column != Freed && CurrentId() == 3 && Column->FieldName() == u"Name";
    };
    EXPECT_TRUE(Locate(u"", {ltoAllFieldsKx}, ltdDownKx, ltmAnyPartKx, 0, FreeingTest));
    EXPECT_EQ(std::count(Seen.begin(), Seen.end(), Freed), 0);
    EXPECT_EQ(Seen.size(), 5u) << "record 1's name, then the Id and Name of records 2 and 3";
    EXPECT_EQ(CurrentId(), 3);
}

TEST_F(LocateFixture, NoDatasetNoRecordsOrNoVisibleColumnIsNoHit) {
    StandOn(1, NameCol);
    for (int I = 0; I < 3; ++I) {
        Grid->Columns()->GetColumn(I)->SetVisible(false);
    }
    EXPECT_FALSE(Locate(u"Moscow", {ltoAllFieldsKx}, ltdAllKx, ltmWholeKx));
    for (int I = 0; I < 3; ++I) {
        Grid->Columns()->GetColumn(I)->SetVisible(true);
    }
    EXPECT_FALSE(LocateTextInGrid(Grid, u"NoSuchField", u"Moscow", {}, ltdAllKx, ltmWholeKx, lttInAllNodesKx, 0, {}));
    EXPECT_EQ(CurrentId(), 1);
    Grid->SetCenter(nullptr);
    EXPECT_TRUE(Locate(u"Oslo", {ltoAllFieldsKx}, ltdAllKx, ltmWholeKx)) << "all columns read without a center";
    Grid->SetCenter(GlobalDBGridCenter());
    Table->EmptyTable();
    EXPECT_FALSE(Locate(u"Moscow", {}, ltdAllKx, ltmWholeKx));
    Table->Close();
    EXPECT_FALSE(Locate(u"Moscow", {}, ltdAllKx, ltmWholeKx));
    EXPECT_FALSE(LocateTextInGrid(nullptr, u"", u"x", {}, ltdAllKx, ltmWholeKx, lttInAllNodesKx, 0, {}));
}

// ---- the text-matching procedures

// Reads "ё" as "е", as a search that ignores the diaeresis would.
void SearchYoAsYe(const String& S, String& Result) {
    Result = S;
    for (Char& C : Result) {
        if (C == u'ё') {
            C = u'е';
        } else if (C == u'Ё') {
            C = u'Е';
        }
    }
}

class SearchProcsTest : public ::testing::Test {
protected:
    void SetUp() override { InitDbUtilsKxUnit(); }
    void TearDown() override {
        TranslateTextForSearchProc = nullptr;
        InitDbUtilsKxUnit();
    }
};

TEST_F(SearchProcsTest, TheDefaultsPassBothTextsThroughTheTranslation) {
    EXPECT_EQ(CompareTextForSearchProc, &DefaultCompareTextForSearch);
    EXPECT_EQ(FindTextForSearchProc, &DefaultFindTextForSearch);
    EXPECT_EQ(PosTextForSearchProc, &DefaultPosTextForSearch);
    EXPECT_EQ(TranslateTextForSearchProc, nullptr);
    for (const bool Translated : {false, true}) {
        SCOPED_TRACE(Translated ? "ё read as е" : "no translation");
        TranslateTextForSearchProc = Translated ? SearchYoAsYe : nullptr;
        EXPECT_EQ(CompareTextForSearchProc(u"ёлка", u"ЕЛКА") == 0, Translated);
        EXPECT_EQ(CompareTextForSearchProc(u"ёлка", u"ЁЛКА"), 0) << "case never counts";
        EXPECT_EQ(PosTextForSearchProc(u"ел", u"Ёлка ёлка", 1), Translated ? 6 : 0);
        EXPECT_EQ(PosTextForSearchProc(u"ка", u"Ёлка ёлка", 5), 8) << "from the offset";
        EXPECT_EQ(FindTextForSearchProc(u"ЕЛ", u"ЁЛКА", false, 1, false), Translated ? 1 : 0);
        EXPECT_EQ(FindTextForSearchProc(u"ел", u"ЁЛКА", true, 1, false), Translated ? 1 : 0);
        EXPECT_EQ(FindTextForSearchProc(u"ЛК", u"ЁЛКА", false, 1, true), 0) << "whole words";
    }
}

// The foundation's case-insensitive searches go through the installed routine while the unit runs,
// and through FindTextPos again after its shut-down.
TEST_F(SearchProcsTest, CaseInsensitiveHighlightingGoesThroughTheInstalledRoutine) {
    TranslateTextForSearchProc = SearchYoAsYe;
    std::vector<int> Positions;
    EXPECT_TRUE(FindAllTextPositions(u"Ёлка и ёлочка", u"ел", Positions, false, false, true));
    EXPECT_EQ(Positions, (std::vector<int>{0, 7}));
    DoneDbUtilsKxUnit();
    Positions.clear();
    EXPECT_FALSE(FindAllTextPositions(u"Ёлка и ёлочка", u"ел", Positions, false, false, true));
    InitDbUtilsKxUnit();
    EXPECT_EQ(TranslateTextForSearchProc, nullptr) << "the start-up sets the procedures afresh";
    TranslateTextForSearchProc = SearchYoAsYe;
    Positions.clear();
    EXPECT_FALSE(FindAllTextPositions(u"Ёлка и ёлочка", u"ел", Positions, false, false, false))
        << "a case-sensitive search does not use the routine";
}

} // namespace
} // namespace kx::test
