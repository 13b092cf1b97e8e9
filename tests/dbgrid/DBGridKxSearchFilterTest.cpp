// DBGridKxSearchFilterTest.cpp: the search-panel filter over the grid's own table (an extra filter
// of the table) and over a dataset the grid reads as any other (its OnFilterRecord stood in for):
// what stays visible, what removal gives back, and that no callback into the grid outlives its
// hold on the dataset (the sanitizer pass reads the freed grid otherwise).
#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKxParts.h"

#include "memtable/ExtraFiltersKx.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/ScopeExit.h"
#include "tests/dbgrid/DBGridKxTestSupport.h"

#include <string>
#include <vector>

namespace kx::test {
namespace {

// Rows Id 1..Count named N<Id> with Code 10 x Id; the grid stands on column Name.
class SearchFilterFixture : public DBGridFixture {
protected:
    void FillTable(TMemTableKx* Target, int Count) {
        Target->Open();
        for (int I = 1; I <= Count; ++I) {
            Target->Append();
            Target->FieldByName(u"Id")->SetAsInteger(I);
            Target->FieldByName(u"Name")->SetAsString(u"N" + IntToStr(I));
            Target->FieldByName(u"Code")->SetAsInteger(10 * I);
            Target->Post();
        }
        Target->First();
    }
    void Fill(int Count, bool ThroughTheTable) {
        Grid->SetTryUseMemTableInt(ThroughTheTable);
        FillTable(Table, Count);
        Bind();
        Grid->SetSelectedIndex(1);
    }
    void Search(TCustomDBGridKx* G, const String& Text) {
        G->SearchPanel()->AssignSearchingText(Text);
        G->ApplySearchPanelFilter(Text);
    }
    // The Ids the dataset shows, in order; the current record is kept.
    static std::vector<int> Ids(TDataSet* DS) {
        std::vector<int> Result;
        const TBookmark Mark = DS->Bookmark();
        DS->DisableControls();
        const TScopeExit Back([&] {
            DS->GotoBookmark(Mark);
            DS->EnableControls();
        });
        for (DS->First(); !DS->Eof(); DS->Next()) {
            Result.push_back(DS->FieldByName(u"Id")->AsInteger());
        }
        return Result;
    }
    int Id() { return Table->FieldByName(u"Id")->AsInteger(); }
};

// The filter keeps the records with a hit; removing it keeps the current record on the same
// screen row although the records before it come back.
TEST_F(SearchFilterFixture, OwnTableKeepsHitsAndRemovalKeepsTheRecordAndItsRow) {
    Fill(60, true);
    ASSERT_TRUE(Grid->UsesMemTable());
    Search(Grid, u"1");
    EXPECT_EQ(Ids(Table), (std::vector<int>{1, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 21, 31, 41, 51}));
    EXPECT_EQ(Table->ExtraFilters()->Count(), 1);
    Table->Locate(u"Id", 41, {});
    Application()->ProcessMessages();
    const int Distance = Grid->Row() - Grid->GetTopRolRow();
    ASSERT_GT(Distance, 0);
    Grid->RemoveSearchPanelFilter();
    Application()->ProcessMessages();
    EXPECT_EQ(Id(), 41);
    EXPECT_EQ(Table->RecordCount(), 60);
    EXPECT_EQ(Grid->Row() - Grid->GetTopRolRow(), Distance);
    EXPECT_EQ(Table->ExtraFilters()->Count(), 0);
    EXPECT_FALSE(Grid->SearchPanelFilterApplied());
}

// Applying again changes the one extra filter in place; a table that lost the item gets a new one.
TEST_F(SearchFilterFixture, OwnTableReappliesItsOneFilterAndAddsItAnewWhenLost) {
    Fill(20, true);
    Search(Grid, u"1");
    Search(Grid, u"2");
    EXPECT_EQ(Table->ExtraFilters()->Count(), 1);
    EXPECT_EQ(Ids(Table), (std::vector<int>{2, 12, 20}));
    Table->ExtraFilters()->Clear();
    EXPECT_EQ(Table->RecordCount(), 20);
    Search(Grid, u"3");
    EXPECT_EQ(Table->ExtraFilters()->Count(), 1);
    EXPECT_EQ(Ids(Table), (std::vector<int>{3, 13}));
}

// A search typed while a new record was pending in the grid rebuilt the table's view under the
// insert: the new row kept the place the old view gave it, past the end of the fewer rows, and the
// grid read a row outside the view. The new record is now posted first and the search then shows
// it or leaves it out, the grid's rows being the view's.
TEST_F(SearchFilterFixture, ASearchUnderAPendingNewRecordPostsItFirst) {
    struct Case {
        const char* Name;
        const char16_t* NewName;
        std::vector<int> Shown;
    };
    const Case Cases[] = {
        {"the search keeps the new record", u"N2x", {2, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 99}},
        {"the search leaves it out", u"M", {2, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29}},
    };
    Fill(30, true);
    ASSERT_TRUE(Grid->UsesMemTable());
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        Grid->RemoveSearchPanelFilter();
        Table->Last();
        Table->Append();
        Table->FieldByName(u"Id")->SetAsInteger(99);
        Table->FieldByName(u"Name")->SetAsString(C.NewName);
        Application()->ProcessMessages();
        Search(Grid, u"N2");
        Application()->ProcessMessages();
        EXPECT_EQ(Table->State(), dsBrowse);
        EXPECT_EQ(Ids(Table), C.Shown);
        EXPECT_EQ(Grid->RowCount(), Grid->TopDataOffset() + Table->RecordCount());
        EXPECT_EQ(Grid->Row(), Grid->TopDataOffset() + Table->RecNo() - 1);
        Grid->RemoveSearchPanelFilter();
        ASSERT_TRUE(Table->Locate(u"Id", 99, {}));
        EXPECT_EQ(Table->FieldByName(u"Name")->AsString(), C.NewName);
        Table->Delete();
    }
}

// A column selection limits the filter to its columns.
TEST_F(SearchFilterFixture, ColumnSelectionLimitsTheSearchedColumns) {
    Fill(12, true);
    Grid->SetOptions(Grid->Options() | TDBGridOptions{dgMultiSelect});
    Grid->Selection()->Columns()->Select(Grid->Columns()->GetColumn(1), false);
    ASSERT_EQ(Grid->Selection()->SelectionType(), gstColumns);
    Search(Grid, u"0");
    EXPECT_EQ(Ids(Table), (std::vector<int>{10})) << "only N10: the codes are not searched";
    Grid->RemoveSearchPanelFilter();
    Grid->Selection()->Clear();
    Search(Grid, u"0");
    EXPECT_EQ(Table->RecordCount(), 12) << "every code ends in 0";
    Grid->Selection()->Columns()->Select(Grid->Columns()->GetColumn(1), false);
    Search(Grid, u"0");
    Grid->Columns()->Clear();
    EXPECT_EQ(Grid->SearchFilterSelection()->Columns()->Count(), 0) << "freed columns leave the selection";
}

// The busy cursor comes on once the filtering has run more than a second, and goes with it.
TEST_F(SearchFilterFixture, TheBusyCursorShowsAfterASecondOfFiltering) {
    TVirtualClockScope Clock;
    Fill(8, true);
    std::vector<int> BusyCounts;
    Grid->SearchPanel()->OnCheckCellHitSearch = [&](TCustomDBGridKx*, TColumnKx*, bool& Accept) {
        BusyCounts.push_back(GridBusyCursorCount());
        Clock.Advance(300);
        Accept = true;
    };
    const int Before = GridBusyCursorCount();
    Search(Grid, u"x");
    ASSERT_GE(BusyCounts.size(), 5u);
    EXPECT_EQ(BusyCounts[0], Before);
    EXPECT_EQ(BusyCounts[3], Before) << "900 ms";
    EXPECT_EQ(BusyCounts.back(), Before + 1);
    EXPECT_EQ(GridBusyCursorCount(), Before) << "balanced";
}

struct OwnFilterCase {
    const char* What;
    bool Filtered;
    const char16_t* FilterText;
    bool Handler; // rejects Id 1
    const char16_t* Searched;
    std::vector<int> WhileApplied;
    std::vector<int> AfterRemoval;
};

// Six rows N1..N6, Code 10..60.
const OwnFilterCase OwnFilterCases[] = {
    {"an unused filter text stays off", false, u"Code > 20", false, u"N", {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}},
    {"an unused handler stays off", false, u"", true, u"N", {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}},
    {"a filter text in force stays", true, u"Code > 20", false, u"N", {3, 4, 5, 6}, {3, 4, 5, 6}},
    {"a handler in force stays", true, u"", true, u"N", {2, 3, 4, 5, 6}, {2, 3, 4, 5, 6}},
    {"both filters apply", true, u"", true, u"1", {}, {2, 3, 4, 5, 6}},
    {"nothing of its own", false, u"", false, u"2", {2}, {1, 2, 3, 4, 5, 6}},
};

// Over a dataset read as any other, the search filter runs beside the dataset's own filtering and
// gives back its handler, its Filtered and its Filter text.
TEST_F(SearchFilterFixture, OtherDatasetKeepsAndGetsBackItsOwnFiltering) {
    Fill(6, false);
    ASSERT_FALSE(Grid->UsesMemTable());
    for (const OwnFilterCase& Case : OwnFilterCases) {
        SCOPED_TRACE(Case.What);
        const TFilterRecordEvent Own = Case.Handler ? TFilterRecordEvent([](TDataSet* DS, bool& Accept) {
            Accept = DS->FieldByName(u"Id")->AsInteger() != 1;
        })
                                                    : TFilterRecordEvent();
        Table->SetFiltered(false);
        Table->SetFilter(Case.FilterText);
        Table->SetOnFilterRecord(Own);
        Table->SetFiltered(Case.Filtered);
        Search(Grid, Case.Searched);
        EXPECT_EQ(Ids(Table), Case.WhileApplied);
        Grid->RemoveSearchPanelFilter();
        EXPECT_EQ(Table->Filtered(), Case.Filtered);
        EXPECT_EQ(Table->Filter(), Case.FilterText);
        EXPECT_TRUE(Table->OnFilterRecord() == Own);
        EXPECT_EQ(Ids(Table), Case.AfterRemoval);
        EXPECT_FALSE(Grid->SearchPanelFilterApplied());
    }
}

// Switching the grid to another dataset and freeing the grid take the filter away from the
// dataset it was on; a dataset freed first is simply forgotten.
TEST_F(SearchFilterFixture, SwitchingDatasetsAndFreeingTheGridLeaveNoCallback) {
    for (bool ThroughTheTable : {true, false}) {
        SCOPED_TRACE(ThroughTheTable ? "own table" : "another dataset");
        TMemTableKx* First = MakeTable(u"First");
        TMemTableKx* Second = MakeTable(u"Second");
        for (TMemTableKx* T : {First, Second}) {
            AddInteger(T, u"Id");
            AddString(T, u"Name", 20, true);
            AddInteger(T, u"Code");
            FillTable(T, 12);
        }
        TDataSource* FirstSource = New<TDataSource>(nullptr);
        FirstSource->SetDataSet(First);
        TDataSource* SecondSource = New<TDataSource>(nullptr);
        SecondSource->SetDataSet(Second);
        const TScopeExit FreeAll([&] {
            FirstSource->Free();
            SecondSource->Free();
            First->Free();
            if (Second != nullptr) {
                Second->Free();
            }
        });
        const auto Untouched = [](TMemTableKx* T) {
            EXPECT_EQ(T->ExtraFilters()->Count(), 0);
            EXPECT_FALSE(T->OnFilterRecord());
            EXPECT_FALSE(T->Filtered());
            EXPECT_EQ(T->RecordCount(), 12);
        };

        TTestDBGridKx* G = NewGrid();
        G->SetTryUseMemTableInt(ThroughTheTable);
        G->SetDataSourceProp(FirstSource);
        Search(G, u"1");
        EXPECT_EQ(First->RecordCount(), 4);
        G->SetDataSourceProp(SecondSource);
        Untouched(First);
        Search(G, u"2");
        EXPECT_EQ(Second->RecordCount(), 2);
        std::erase(Grids, G);
        G->Free();
        Untouched(Second);
        First->Refresh();
        Second->Refresh();
        EXPECT_EQ(Ids(Second).size(), 12u) << "filtering again calls nothing of the freed grid";

        TTestDBGridKx* H = NewGrid();
        H->SetTryUseMemTableInt(ThroughTheTable);
        H->SetDataSourceProp(SecondSource);
        Search(H, u"2");
        Second->Close();
        EXPECT_FALSE(H->SearchPanelFilterApplied()) << "a closed dataset is let go";
        Second->Open();
        Untouched(Second);
        Search(H, u"2");
        Second->Free();
        Second = nullptr;
        EXPECT_FALSE(H->SearchPanelFilterApplied());
        std::erase(Grids, H);
        H->Free();
    }
}

} // namespace
} // namespace kx::test
