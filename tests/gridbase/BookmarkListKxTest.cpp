// Tests of the bookmark list over a small array dataset: the bisection find and its cache,
// selecting the current row, select-all, refresh, clear signals, index errors and deleting records.
#include "gridbase/BookmarkListKx.h"

#include "tests/platform/ArrayDataSet.h"

#include "platform/db/DBConsts.h"
#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace kx;
using test::TArrayDataSet;

namespace {

// Counts the bookmark comparisons, to tell a cached answer from a search.
class TCountingDataSet : public TArrayDataSet {
public:
    // Tests zero this just before the call they measure, because BookmarkOf, appends and deletes
    // around it may compare bookmarks too.
    int Compares = 0;

    int CompareBookmarks(const TBookmark& B1, const TBookmark& B2) override {
        ++Compares;
        return TArrayDataSet::CompareBookmarks(B1, B2);
    }
};

// A list bound to one dataset that records what it signals.
class TRecordingList : public TBMListKx {
public:
    // LinkedDataSet hands this pointer out as it stands, so SetUp assigns it before it activates
    // the link.
    TDataSet* Linked = nullptr;
    std::vector<std::string> Signals; // "item", "nil" or "list"
    int Repaints = 0;
    // Select does not reset this count, so tests take a snapshot first and compare against the
    // difference.
    int Rebuilds = 0;

protected:
    TDataSet* LinkedDataSet() const override { return Linked; }
    // The base handler runs first, then the argument is classified: null gives "nil", the list's
    // own address gives "list", and any other pointer gives "item".
    void SelectionChanged(const void* Item) override {
        TBMListKx::SelectionChanged(Item);
        Signals.push_back(Item == nullptr ? "nil" : (Item == this ? "list" : "item"));
    }
    void RepaintOwner() override { ++Repaints; }
    void ListRebuilt() override { ++Rebuilds; }
};

class BookmarkListKxTest : public ::testing::Test {
protected:
    void SetUp() override {
        Table = New<TCountingDataSet>(nullptr);
        Table->FieldDefs().Add(u"ID", ftInteger);
        // The rows go in as 1 to 10 before the table opens, so bookmark order matches ID order and
        // the expected lists can be written as ascending IDs.
        for (int Id = 1; Id <= 10; ++Id) {
            Table->AddRow({Variant(Id)});
        }
        Table->Open();
        List = New<TRecordingList>();
        List->Linked = Table;
        List->LinkActiveChanged(true);
    }
    void TearDown() override {
        // The list goes first because its Linked pointer refers to the table, which must outlive
        // it.
        List->Free();
        Table->Free();
    }

    // Moves the table's cursor to the record as a side effect, and several tests call it only for
    // that. A failed Locate is reported but does not stop the test, and the bookmark returned is
    // then that of whatever row is current.
    TBookmark BookmarkOf(int Id) {
        EXPECT_TRUE(Table->Locate(u"ID", Variant(Id), {}));
        return Table->GetBookmark();
    }
    int CurrentId() { return Table->FieldByName(u"ID")->AsInteger(); }
    // The IDs of the listed records, in list order.
    std::vector<int> ListedIds() {
        // Reading the IDs walks the cursor through the list, so the old row is saved and restored.
        // Otherwise the cursor check after SelectAll would see the last listed record instead.
        const TBookmark Saved = Table->GetBookmark();
        std::vector<int> Ids;
        for (int I = 0; I < List->Count(); ++I) {
            Table->GotoBookmark(List->GetItem(I));
            Ids.push_back(CurrentId());
        }
        Table->GotoBookmark(Saved);
        return Ids;
    }
    // Appends in the order given, leaves the cursor on the last ID and drops the signals this
    // caused, so a test sees only what its own calls send. The repaint and rebuild counts are left
    // alone.
    void Select(std::initializer_list<int> Ids) {
        for (int Id : Ids) {
            List->AppendBookmark(BookmarkOf(Id));
        }
        List->Signals.clear();
    }

    TCountingDataSet* Table = nullptr;
    TRecordingList* List = nullptr;
};

TEST_F(BookmarkListKxTest, FindAnswersPositionOrInsertionPoint) {
    // Starting at -1 shows that Find writes the index even on a miss: in an empty list the
    // insertion point is 0.
    int Index = -1;
    EXPECT_FALSE(List->Find(BookmarkOf(3), Index));
    EXPECT_EQ(Index, 0);

    // The IDs are out of order on purpose, since AppendBookmark has to put each one at its sorted
    // place.
    Select({6, 2, 4, 8});
    EXPECT_EQ(ListedIds(), (std::vector<int>{2, 4, 6, 8}));

    struct FindCase {
        int Id;
        bool Found;
        int Index;
    };
    // In 2, 4, 6, 8 the missing 5 belongs before 6, so its index is 2, and 9 belongs at the end,
    // index 4. IndexOf turns each such miss into -1.
    const FindCase Cases[] = {{1, false, 0}, {2, true, 0}, {4, true, 1}, {5, false, 2}, {8, true, 3}, {9, false, 4}};
    for (const FindCase& Case : Cases) {
        SCOPED_TRACE(Case.Id);
        EXPECT_EQ(List->Find(BookmarkOf(Case.Id), Index), Case.Found);
        EXPECT_EQ(Index, Case.Index);
        EXPECT_EQ(List->IndexOf(BookmarkOf(Case.Id)), Case.Found ? Case.Index : -1);
    }
}

TEST_F(BookmarkListKxTest, FindCachesItsLastAnswerUntilTheListChanges) {
    Select({2, 4, 6, 8});
    const TBookmark Four = BookmarkOf(4);
    const TBookmark Ten = BookmarkOf(10);
    int Index = -1;

    // After the last bookmark: the ends are compared, nothing is searched.
    List->DeleteBookmark(BookmarkOf(2)); // resets the cache
    // Putting 2 back restores the same four entries, which is why the insertion point for 10 is 4.
    List->AppendBookmark(BookmarkOf(2));
    Table->Compares = 0;
    EXPECT_FALSE(List->Find(Ten, Index));
    EXPECT_EQ(Index, 4);
    EXPECT_EQ(Table->Compares, 2); // the first and the last; the cache was reset

    Table->Compares = 0;
    EXPECT_TRUE(List->Find(Four, Index));
    // The last answer was for 10, so finding 4 takes a real search. Its cost is kept to prove that
    // the repeat below, with a single comparison, is cheaper.
    const int Searched = Table->Compares;
    Table->Compares = 0;
    EXPECT_TRUE(List->Find(Four, Index));
    EXPECT_EQ(Table->Compares, 1);
    EXPECT_LT(Table->Compares, Searched);
    EXPECT_EQ(Index, 1);

    // An insertion in between must not leave a stale index behind.
    List->AppendBookmark(BookmarkOf(3));
    // Adding 3 gives 2, 3, 4, 6, 8 and moves 4 from index 1 to 2. Removing 2 afterwards moves it
    // back to 1, so both kinds of change have to invalidate the remembered index.
    EXPECT_TRUE(List->Find(Four, Index));
    EXPECT_EQ(Index, 2);
    List->DeleteBookmark(BookmarkOf(2));
    EXPECT_TRUE(List->Find(Four, Index));
    EXPECT_EQ(Index, 1);
}

TEST_F(BookmarkListKxTest, CurrentRowSelectedAddsAndRemovesOnce) {
    BookmarkOf(5);
    EXPECT_FALSE(List->CurrentRowSelected());
    List->SetCurrentRowSelected(false);
    EXPECT_TRUE(List->Signals.empty());

    List->SetCurrentRowSelected(true);
    // The second call finds the row already listed, so there is still one entry and one "item"
    // signal.
    List->SetCurrentRowSelected(true);
    EXPECT_EQ(List->Count(), 1);
    EXPECT_TRUE(List->CurrentRowSelected());
    EXPECT_EQ(List->Signals, (std::vector<std::string>{"item"}));

    BookmarkOf(3);
    List->SetCurrentRowSelected(true);
    EXPECT_EQ(ListedIds(), (std::vector<int>{3, 5}));
    BookmarkOf(5);
    List->SetCurrentRowSelected(false);
    EXPECT_EQ(ListedIds(), (std::vector<int>{3}));
}

TEST_F(BookmarkListKxTest, ClosedLinkRefusesTheCurrentRowAndSelectsNothing) {
    // Only the link is switched off while the table stays open, so the refusal below comes from
    // the list's own link state.
    List->LinkActiveChanged(false);
    EXPECT_FALSE(List->CurrentRowSelected()); // an empty list needs no current row
    try {
        List->SetCurrentRowSelected(true);
        ADD_FAILURE() << "a closed link gave a current bookmark";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), dbconsts::SDataSetClosed);
    }
    List->SelectAll();
    EXPECT_EQ(List->Count(), 0);
}

TEST_F(BookmarkListKxTest, SelectAllListsEveryRecordAndKeepsTheCursor) {
    BookmarkOf(5);
    List->SelectAll();
    EXPECT_EQ(ListedIds(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    // ListedIds puts back the row it found, so this still shows where SelectAll left the cursor.
    EXPECT_EQ(CurrentId(), 5);
    EXPECT_EQ(List->Signals, (std::vector<std::string>{"nil"})); // one signal for the whole walk
    EXPECT_FALSE(Table->ControlsDisabled());
}

TEST_F(BookmarkListKxTest, RefreshDropsDeletedRecordsAndReSorts) {
    Select({2, 5, 8});
    BookmarkOf(5);
    // The record is deleted behind the list's back, which leaves a bookmark for 5 that no longer
    // has a row.
    Table->Delete();

    // With false, Refresh does not look for vanished records: the dead entry stays and nothing is
    // signalled. The result reports dropped entries, not re-sorting, as the later call shows by
    // returning false after it has restored the order.
    EXPECT_FALSE(List->Refresh(false));
    EXPECT_EQ(List->Count(), 3);
    EXPECT_TRUE(List->Signals.empty());

    const int RebuildsBefore = List->Rebuilds;
    EXPECT_TRUE(List->Refresh(true));
    EXPECT_EQ(ListedIds(), (std::vector<int>{2, 8}));
    // One "item" stands for the dropped bookmark, then "list" for the refreshed whole.
    EXPECT_EQ(List->Signals, (std::vector<std::string>{"item", "list"}));
    EXPECT_EQ(List->Repaints, 1);
    EXPECT_EQ(List->Rebuilds, RebuildsBefore + 1);

    // SetItem trusts the caller; Refresh puts the order right again.
    const TBookmark First = List->GetItem(0);
    List->SetItem(0, List->GetItem(1));
    List->SetItem(1, First);
    EXPECT_EQ(ListedIds(), (std::vector<int>{8, 2}));
    // Find bisects and so needs sorted entries. After the swap the list reads 8, 2 until this call
    // sorts it.
    EXPECT_FALSE(List->Refresh(false));
    EXPECT_EQ(ListedIds(), (std::vector<int>{2, 8}));
    int Index = -1;
    EXPECT_TRUE(List->Find(BookmarkOf(8), Index));
    EXPECT_EQ(Index, 1);
}

TEST_F(BookmarkListKxTest, ClearSignalsTheWholeListOnce) {
    List->Clear();
    EXPECT_TRUE(List->Signals.empty());
    EXPECT_EQ(List->Repaints, 0);

    Select({1, 2, 3});
    List->Clear();
    EXPECT_EQ(List->Count(), 0);
    EXPECT_EQ(List->Signals, (std::vector<std::string>{"list", "nil"}));
    EXPECT_EQ(List->Repaints, 1);

    Select({1, 2, 3});
    // Inside an update the "list" signal still goes out at once, but the closing "nil" waits for
    // EndUpdate.
    List->BeginUpdate();
    List->Clear();
    EXPECT_EQ(List->Signals, (std::vector<std::string>{"list"}));
    List->EndUpdate();
    EXPECT_EQ(List->Signals, (std::vector<std::string>{"list", "nil"}));
}

TEST_F(BookmarkListKxTest, IndexOutOfRangeIsRefusedAndChangesNothing) {
    Select({1, 2, 3});
    List->InsertItem(3, BookmarkOf(9)); // at Count: appended
    EXPECT_EQ(ListedIds(), (std::vector<int>{1, 2, 3, 9}));

    struct BadIndex {
        const char* What;
        std::function<void()> Action;
        const char16_t* Message;
    };
    // With four entries an insert accepts 0 to 4 and a delete 0 to 3, so 5 and 4 are the first bad
    // indexes above, and -1 the first below.
    const BadIndex Cases[] = {
        {"insert after the end", [&] { List->InsertItem(5, BookmarkOf(10)); }, u"List index out of bounds (5)"},
        {"insert before the start", [&] { List->InsertItem(-1, BookmarkOf(10)); }, u"List index out of bounds (-1)"},
        {"delete at the end", [&] { List->DeleteItem(4); }, u"List index out of bounds (4)"},
        {"delete before the start", [&] { List->DeleteItem(-1); }, u"List index out of bounds (-1)"},
    };
    for (const BadIndex& Case : Cases) {
        SCOPED_TRACE(Case.What);
        try {
            Case.Action();
            ADD_FAILURE() << "the index was accepted";
        } catch (const EListError& E) {
            EXPECT_EQ(E.Message(), Case.Message);
        }
        // Checked after each case, so a call that altered the list before throwing is caught.
        EXPECT_EQ(ListedIds(), (std::vector<int>{1, 2, 3, 9}));
    }
}

TEST_F(BookmarkListKxTest, DeleteRemovesTheListedRecordsFromTheDataSet) {
    Select({3, 7, 9});
    const int RebuildsBefore = List->Rebuilds;
    List->Delete();
    EXPECT_EQ(List->Count(), 0);
    // Three records go, yet the list is rebuilt once for the whole batch.
    EXPECT_EQ(List->Rebuilds, RebuildsBefore + 1);
    EXPECT_EQ(Table->RecordCount(), 7);
    EXPECT_FALSE(Table->ControlsDisabled());
    for (int Id : {3, 7, 9}) {
        EXPECT_FALSE(Table->Locate(u"ID", Variant(Id), {})) << Id;
    }
}

TEST_F(BookmarkListKxTest, LinkChangeClearsTheList) {
    Select({1, 2});
    List->LinkActiveChanged(false);
    EXPECT_EQ(List->Count(), 0);
    EXPECT_FALSE(List->LinkActive());
    List->LinkActiveChanged(true);
    EXPECT_TRUE(List->LinkActive());
}

} // namespace
