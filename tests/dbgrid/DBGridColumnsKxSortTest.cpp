// Sort markers of the data grid's columns: ranks with and without multi-sort marking, the grid's
// sort-marked list kept step by step, the room a marker takes and the next marker of a click.
#include "dbgrid/DBGridColumnsKx.h"

#include "tests/dbgrid/DBGridColumnsKxTestSupport.h"

#include <algorithm>
#include <functional>
#include <random>
#include <vector>

namespace kx::test {

// ---- sort markers

struct ColumnSortStep {
    const char* What;
    std::function<void()> Act;
    std::vector<int> Indexes; // SortIndex of each column
    std::vector<int> Marked;  // SortMarkedColumns by column index
};

constexpr TSortMarkerKx MarkerNone = TSortMarkerKx::smNoneKx;
constexpr TSortMarkerKx MarkerDown = TSortMarkerKx::smDownKx;
constexpr TSortMarkerKx MarkerUp = TSortMarkerKx::smUpKx;

TEST_F(ColumnsFixture, MultiSortMarkingRanksColumnsInMarkingOrder) {
    AddColumns({u"Id", u"Name", u"Code", u"City"});
    SetMultiSortMarking(true);
    const ColumnSortStep Steps[] = {
        {"mark the third", [&] { Title(2)->SetSortMarker(MarkerDown); }, {0, 0, 1, 0}, {2}},
        {"then the first", [&] { Title(0)->SetSortMarker(MarkerUp); }, {2, 0, 1, 0}, {2, 0}},
        {"then the fourth", [&] { Title(3)->SetSortMarker(MarkerDown); }, {2, 0, 1, 3}, {2, 0, 3}},
        {"turning a marker keeps the rank", [&] { Title(0)->SetSortMarker(MarkerDown); }, {2, 0, 1, 3}, {2, 0, 3}},
        {"clearing the second renumbers", [&] { Title(0)->SetSortMarker(MarkerNone); }, {0, 0, 1, 2}, {2, 3}},
        {"marking again appends", [&] { Title(1)->SetSortMarker(MarkerUp); }, {0, 3, 1, 2}, {2, 3, 1}},
        {"a rank written swaps with its holder", [&] { Title(1)->SetSortIndex(1); }, {0, 1, 3, 2}, {1, 3, 2}},
        {"a rank nobody holds changes nothing", [&] { Title(1)->SetSortIndex(7); }, {0, 1, 3, 2}, {1, 3, 2}},
        {"an unmarked column takes no rank", [&] { Title(0)->SetSortIndex(2); }, {0, 1, 3, 2}, {1, 3, 2}},
        {"rank 0 is no rank to swap into", [&] { Title(2)->SetSortIndex(0); }, {0, 1, 3, 2}, {1, 3, 2}},
        {"a negative rank counts as 0", [&] { Title(2)->SetSortIndex(-4); }, {0, 1, 3, 2}, {1, 3, 2}},
        {"clearing the first renumbers all", [&] { Title(1)->SetSortMarker(MarkerNone); }, {0, 0, 2, 1}, {3, 2}},
    };
    for (const ColumnSortStep& Step : Steps) {
        SCOPED_TRACE(Step.What);
        Step.Act();
        EXPECT_EQ(SortIndexes(), Step.Indexes);
        EXPECT_EQ(MarkedColumns(), Step.Marked);
    }
}

TEST_F(ColumnsFixture, SingleSortMarkingKeepsOneMarkedColumn) {
    AddColumns({u"Id", u"Name", u"Code"});
    SetMultiSortMarking(false);
    const ColumnSortStep Steps[] = {
        {"mark the first", [&] { Title(0)->SetSortMarker(MarkerDown); }, {1, 0, 0}, {0}},
        {"marking the second clears the first", [&] { Title(1)->SetSortMarker(MarkerUp); }, {0, 1, 0}, {1}},
        {"turning it keeps it alone", [&] { Title(1)->SetSortMarker(MarkerDown); }, {0, 1, 0}, {1}},
        {"clearing it empties the list", [&] { Title(1)->SetSortMarker(MarkerNone); }, {0, 0, 0}, {}},
    };
    for (const ColumnSortStep& Step : Steps) {
        SCOPED_TRACE(Step.What);
        Step.Act();
        EXPECT_EQ(SortIndexes(), Step.Indexes);
        EXPECT_EQ(MarkedColumns(), Step.Marked);
    }
    EXPECT_EQ(Title(0)->SortMarker(), MarkerNone);
}

// Freeing a marked column gave up its place in the list but left the ranks after it: the next
// marked column took a rank another column still held. The ranks after it now move up.
TEST_F(ColumnsFixture, FreeingAMarkedColumnMovesTheLaterRanksUp) {
    AddColumns({u"Id", u"Name", u"Code", u"City"});
    SetMultiSortMarking(true);
    for (int I : {0, 1, 2}) {
        Title(I)->SetSortMarker(MarkerDown);
    }
    Col(1)->Free();
    EXPECT_EQ(SortIndexes(), (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(MarkedColumns(), (std::vector<int>{0, 1}));
    Title(2)->SetSortMarker(MarkerUp);
    EXPECT_EQ(SortIndexes(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(MarkedColumns(), (std::vector<int>{0, 1, 2}));
}

// Inside an update of the collection only the titles change; its end rebuilds the list from them,
// placing each column at its rank and leaving unclaimed places empty.
TEST_F(ColumnsFixture, AnUpdateOfTheCollectionRebuildsTheSortMarkedListFromTheTitles) {
    AddColumns({u"Id", u"Name", u"Code"});
    SetMultiSortMarking(true);
    Title(0)->SetSortMarker(MarkerUp);
    {
        const TCollectionUpdate Update(*Cols());
        Title(2)->SetSortIndex(1);
        Title(2)->SetSortMarker(MarkerDown);
        Title(0)->SetSortIndex(3);
        EXPECT_EQ(MarkedColumns(), (std::vector<int>{0})) << "untouched while the update runs";
    }
    EXPECT_EQ(MarkedColumns(), (std::vector<int>{2, -1, 0}));
}

// The sort-marked list is kept step by step; after every step of a long random run it equals the
// list rebuilt from the titles, and the ranks are 1..n over the marked columns.
TEST_F(ColumnsFixture, TheSortMarkedListFollowsEveryMarkerAndRankWrite) {
    AddColumns({u"Id", u"Name", u"Code", u"Active", u"City"});
    for (const bool Multi : {true, false}) {
        SCOPED_TRACE(Multi ? "multi" : "single");
        SetMultiSortMarking(Multi);
        std::mt19937 Random(61);
        for (int Step = 0; Step < 600; ++Step) {
            TColumnTitleKx* T = Title(static_cast<int>(Random() % 5));
            switch (Random() % 4) {
            case 0:
                T->SetSortMarker(static_cast<TSortMarkerKx>(Random() % 3));
                break;
            case 1:
                T->SetSortIndex(static_cast<int>(Random() % 7) - 1);
                break;
            default:
                T->SetNextSortMarkerValue(Random() % 2 == 0);
                break;
            }
            const std::vector<int> Kept = MarkedColumns();
            std::vector<int> Ranks = SortIndexes();
            Cols()->RebuildSortMarkedColumns();
            ASSERT_EQ(Kept, MarkedColumns()) << "step " << Step;
            int MarkedCount = 0;
            for (int I = 0; I < 5; ++I) {
                ASSERT_EQ(Ranks[I] > 0, Title(I)->SortMarker() != MarkerNone) << "step " << Step;
                MarkedCount += Ranks[I] > 0 ? 1 : 0;
            }
            ASSERT_EQ(static_cast<int>(Kept.size()), MarkedCount) << "step " << Step;
            ASSERT_EQ(std::count(Kept.begin(), Kept.end(), -1), 0) << "step " << Step;
        }
        for (int I = 0; I < 5; ++I) {
            Title(I)->SetSortMarker(MarkerNone);
        }
    }
}

// One marked column: the glyph (16) when the column has room for it and 4 pixels, the rank alone
// (2) when only that fits, else nothing. Several marked columns add the rank's text to the glyph.
TEST_F(ColumnsFixture, SortMarkingWidthShrinksWithTheColumn) {
    AddColumns({u"Id", u"Name", u"Code"});
    SetMultiSortMarking(true);
    EXPECT_EQ(Title(0)->GetSortMarkingWidth(), 0) << "no marker";
    Title(0)->SetSortMarker(MarkerDown);
    const struct {
        int Width;
        int Expected;
    } One[] = {{30, 16}, {20, 16}, {19, 2}, {18, 2}, {6, 2}, {5, 0}};
    for (const auto& Case : One) {
        SCOPED_TRACE(Case.Width);
        Col(0)->SetWidth(Case.Width);
        EXPECT_EQ(Title(0)->GetSortMarkingWidth(), Case.Expected);
    }
    Title(1)->SetSortMarker(MarkerUp);
    const int Full = 16 + TextWidthIn(SortMarkerFontKx(), u"2");
    Col(1)->SetWidth(Full + 4);
    EXPECT_EQ(Title(1)->GetSortMarkingWidth(), Full);
    Col(1)->SetWidth(Full + 3);
    EXPECT_EQ(Title(1)->GetSortMarkingWidth(), Full - 14);
}

// From none the first marker state (up, the center's default), then the other one; with KeepMulti
// the cycle returns to none, without it the column flips between the two and clears the others.
TEST_F(ColumnsFixture, NextSortMarkerCyclesFromTheFirstState) {
    AddColumns({u"Id", u"Name"});
    SetMultiSortMarking(true);
    const struct {
        bool KeepMulti;
        std::vector<TSortMarkerKx> Cycle;
    } Cases[] = {
        {true, {MarkerUp, MarkerDown, MarkerNone, MarkerUp}},
        {false, {MarkerUp, MarkerDown, MarkerUp, MarkerDown}},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.KeepMulti);
        Title(0)->SetSortMarker(MarkerNone);
        Title(1)->SetSortMarker(MarkerDown);
        for (TSortMarkerKx Expected : Case.Cycle) {
            Title(0)->SetNextSortMarkerValue(Case.KeepMulti);
            EXPECT_EQ(Title(0)->SortMarker(), Expected);
        }
        EXPECT_EQ(Title(1)->SortMarker() == MarkerDown, Case.KeepMulti) << "the other column's marker";
    }
}

// ---- the grid's sort-marker bookkeeping

// Ranks 1 and 3 with nobody at 2 (as a stream or an update can leave them): the list gets three
// places, the middle one empty.
TEST_F(ColumnsFixture, SetSortMarkedColumnsPlacesEachColumnAtItsRank) {
    AddColumns({u"Id", u"Name", u"Code"});
    SetMultiSortMarking(true);
    {
        const TCollectionUpdate Update(*Cols());
        Title(0)->SetSortMarker(MarkerUp);
        Title(0)->SetSortIndex(3);
        Title(2)->SetSortMarker(MarkerDown);
        Title(2)->SetSortIndex(1);
    }
    Grid->SortMarkedColumns()->Clear();
    Grid->SetSortMarkedColumns();
    EXPECT_EQ(MarkedColumns(), (std::vector<int>{2, -1, 0}));
}

// Clearing went down the sort-marked list and took the title of every place, so an empty place
// (ranks 1 and 3, nobody at 2) crashed it; switching multi-sort marking off did the same. Clearing
// now goes by the titles, and keeping the first marker passes empty places by.
TEST_F(ColumnsFixture, ClearingSortMarkersSurvivesAnEmptyPlaceInTheList) {
    AddColumns({u"Id", u"Name", u"Code"});
    SetMultiSortMarking(true);
    const auto LeaveAGap = [&] {
        const TCollectionUpdate Update(*Cols());
        Title(0)->SetSortMarker(MarkerUp);
        Title(0)->SetSortIndex(3);
        Title(2)->SetSortMarker(MarkerDown);
        Title(2)->SetSortIndex(1);
    };
    LeaveAGap();
    ASSERT_EQ(MarkedColumns(), (std::vector<int>{2, -1, 0}));
    Grid->ClearSortMarkers();
    EXPECT_EQ(SortIndexes(), (std::vector<int>{0, 0, 0}));
    for (int I = 0; I < 3; ++I) {
        EXPECT_EQ(Title(I)->SortMarker(), MarkerNone) << I;
    }
    EXPECT_EQ(MarkedColumns(), std::vector<int>{});
    Grid->ClearSortMarkers();
    EXPECT_EQ(SortIndexes(), (std::vector<int>{0, 0, 0})) << "clearing nothing changes nothing";

    LeaveAGap();
    SetMultiSortMarking(false);
    EXPECT_EQ(SortIndexes(), (std::vector<int>{0, 0, 1}));
    EXPECT_EQ(MarkedColumns(), (std::vector<int>{2})) << "the first marker stays";
    EXPECT_EQ(Title(0)->SortMarker(), MarkerNone);
}

// The first marker of a title click is the center's; a grid without a center starts with up.
TEST_F(ColumnsFixture, TheFirstSortMarkerComesFromTheCenter) {
    class TDownFirstCenter : public TDBGridKxCenter {
    public:
        TSortMarkerKx GetFirstSortMarkerState(TCustomDBGridKx*, TColumnKx*) override { return MarkerDown; }
    };
    AddColumns({u"Id", u"Name"});
    TDBGridKxCenter* Shared = Grid->Center();
    TOwnedPtr<TDownFirstCenter> Center(New<TDownFirstCenter>());
    Grid->SetCenter(Center.get());
    Title(0)->SetNextSortMarkerValue(false);
    EXPECT_EQ(Title(0)->SortMarker(), MarkerDown);
    Title(0)->SetNextSortMarkerValue(false);
    EXPECT_EQ(Title(0)->SortMarker(), MarkerUp) << "then the other one";
    Grid->SetCenter(nullptr);
    Title(1)->SetNextSortMarkerValue(false);
    EXPECT_EQ(Title(1)->SortMarker(), MarkerUp);
    Grid->SetCenter(Shared);
}

} // namespace kx::test
