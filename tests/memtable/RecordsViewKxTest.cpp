// RecordsViewKxTest.cpp: the records view following its record store: single inserts, changes and
// deletes placed in a filtered, sorted view with the view events they cause, refiltering and
// re-sorting as a whole, the status filter over cached updates, record moves, and listeners that
// join the view itself, and the entries made on demand outside tree mode.
#include "memtable/RecordsViewKx.h"

#include "memtable/MTDataStructKx.h"
#include "memtable/MemTableDataKx.h"
#include "memtable/MemoryRecordKx.h"
#include "memtable/RecordsListKx.h"

#include "gridbase/ValueRoutinesKx.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Unicode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace kx {
namespace {

// Each test drives a record store and reads back two things: the IDs in the rows the view shows
// and a text log of the events it raised. The fixture connects the log to the view's callbacks,
// then attaches the view to the store, so what a test does to the store's list reaches the log
// through the view. Tests that compare events clear the log just before the action they examine.
// The view is freed before the store it follows.
enum { fiViewID, fiViewName, fiViewAmount };

// Notifications not named here become "other", so an unexpected one still spoils an event
// comparison instead of passing unnoticed.
std::string ViewActionName(TRecordsListNotification Action) {
    switch (Action) {
    case rlnRecAddedKx:
        return "added";
    case rlnRecChangedKx:
        return "changed";
    case rlnRecDeletedKx:
        return "deleted";
    case rlnListChangingKx:
        return "list changing";
    case rlnListChangedKx:
        return "list changed";
    case rlnRecMarkedForDelKx:
        return "marked";
    default:
        return "other";
    }
}

// Compares by the parsed sort terms, as a table's comparer does.
int CompareViewByTerms(TMemoryRecordKx* Rec1, TMemoryRecordKx* Rec2, TObject* ParamSort) {
    // The cast is unchecked: the view must hand over its parsed order list as the sort parameter.
    auto* Terms = static_cast<TOrderByList*>(ParamSort);
    for (int I = 0; I < Terms->Count(); ++I) {
        const TOrderByItemKx* Term = Terms->GetItem(I);
        const TVariantRelationship Rel = CompareVariants(Rec1->GetDataValue(Term->MTFieldIndex, dvvValueKx),
                                                         Rec2->GetDataValue(Term->MTFieldIndex, dvvValueKx));
        // A result that is neither less nor greater counts as a tie and leaves the decision to the
        // next term.
        const int Result = Rel == TVariantRelationship::vrLessThan      ? -1
                           : Rel == TVariantRelationship::vrGreaterThan ? 1
                                                                        : 0;
        if (Result != 0) {
            // Descending order flips the sign alone: under "Amount DESC", 3 against 2 gives 1,
            // returned as -1, so 3 comes first.
            return Term->Desc ? -Result : Result;
        }
    }
    // Records equal in the sort terms stay tied here, with no fallback to list position. The
    // insert position test relies on this when it probes with an amount that is already there
    // twice.
    return 0;
}

// Holds the store, the view on it and the event log. The store's list also contains records the
// view hides, so tests compare the two to tell hidden from gone.
class RecordsViewKxTest : public ::testing::Test {
protected:
    // The fields are created in the order of the enum above, because records are read and written
    // by field index. A field added in between would shift the later indexes.
    void SetUp() override {
        Store = New<TMemTableDataKx>(nullptr);
        auto* Id = Store->DataStruct()->CreateField<TMTNumericDataFieldKx>();
        Id->SetFieldName(u"ID");
        Id->SetNumericDataType(fdtIntegerKx);
        auto* Name = Store->DataStruct()->CreateField<TMTStringDataFieldKx>();
        Name->SetFieldName(u"Name");
        auto* Amount = Store->DataStruct()->CreateField<TMTNumericDataFieldKx>();
        Amount->SetFieldName(u"Amount");
        Amount->SetNumericDataType(fdtFloatKx);
        List = Store->RecordsList();
        View = New<TRecordsViewKx>(static_cast<TDataSet*>(nullptr));
        View->OnCompareRecords = &CompareViewByTerms;
        // Logs an event as "action id@row", for example "added 4@1". The lambda captures the
        // fixture, so the view must not outlive it.
        View->OnViewDataEvent = [this](TMemoryRecordKx* Rec, int Index, TRecordsListNotification Action) {
            Events.push_back(ViewActionName(Action) + " " + IdText(Rec) + "@" + std::to_string(Index));
        };
        View->OnViewRecordMovedEvent = [this](TMemoryRecordKx* Rec, int OldIndex, int NewIndex) {
            Events.push_back("moved " + IdText(Rec) + " " + std::to_string(OldIndex) + ">" + std::to_string(NewIndex));
        };
        // Attached last, when the comparer and both event handlers are already in place.
        View->SetMemTableData(Store);
    }
    void TearDown() override {
        View->Free();
        Store->Free();
    }

    // Whole-list events carry no record and are logged as "nil".
    static std::string IdText(TMemoryRecordKx* Rec) {
        return Rec ? std::to_string(Rec->GetDataValue(fiViewID, dvvValueKx).AsInteger()) : "nil";
    }
    // Posting is what puts the new record into the list. A record that is never posted, like the
    // probe in the insert position test, remains its maker's to free.
    TMemoryRecordKx* Append(int Id, const String& Name, const Variant& Amount) {
        TMemoryRecordKx* Rec = List->NewRecord();
        Rec->SetDataValue(fiViewID, dvvValueKx, Variant(Id));
        Rec->SetDataValue(fiViewName, dvvValueKx, Variant(Name));
        Rec->SetDataValue(fiViewAmount, dvvValueKx, Amount);
        Rec->Post();
        return Rec;
    }
    // Searches the store's list and not the view, so it also finds records the filter hides. With
    // duplicate IDs it returns the first.
    TMemoryRecordKx* Find(int Id) const {
        for (int I = 0; I < List->Count(); ++I) {
            if (List->GetRec(I)->GetDataValue(fiViewID, dvvValueKx).AsInteger() == Id) {
                return List->GetRec(I);
            }
        }
        return nullptr;
    }
    // The ID must exist, since the result of Find is used unchecked. One edit with one post gives
    // the view a single change to place.
    void Change(int Id, int Field, const Variant& Value) {
        TMemoryRecordKx* Rec = Find(Id);
        Rec->Edit();
        Rec->SetDataValue(Field, dvvValueKx, Value);
        Rec->Post();
    }
    std::vector<int> ViewIds() const {
        std::vector<int> Ids;
        for (int I = 0; I < View->Count(); ++I) {
            Ids.push_back(View->GetRec(I)->GetDataValue(fiViewID, dvvValueKx).AsInteger());
        }
        return Ids;
    }
    void FilterPositiveAmounts() {
        View->OnFilterRecord = [](TMemoryRecordKx* Rec, TMemRecViewKx*) {
            // Null is ruled out before the number is read, so a record can be hidden by setting
            // its amount to Null as well as to a value of zero or less.
            const Variant Amount = Rec->GetDataValue(fiViewAmount, dvvValueKx);
            return !Amount.IsNull() && Amount.AsDouble() > 0;
        };
        // Puts the records already in the store through the new filter; later changes are tested
        // as they arrive.
        View->RefreshFilteredRecsList();
    }

    TMemTableDataKx* Store = nullptr;
    TRecordsListKx* List = nullptr;
    TRecordsViewKx* View = nullptr;
    std::vector<std::string> Events;
};

// Starts with record 2 hidden and the rows 3 ("a") and 1 ("d"), sorted by name.
TEST_F(RecordsViewKxTest, FollowsSingleChangesInAFilteredSortedViewWithTheRightEvents) {
    Append(1, u"d", Variant(5));
    Append(2, u"b", Variant(-1));
    Append(3, u"a", Variant(2));
    FilterPositiveAmounts();
    View->SetSortOrder(u"Name");
    ASSERT_EQ(ViewIds(), (std::vector<int>{3, 1}));

    struct TStep {
        const char* What;
        std::function<void()> Action;
        std::vector<std::string> Events;
        std::vector<int> Ids;
    };
    // The steps build on one another, so their order matters. Renaming record 1 from "d" to "a0"
    // takes it from row 2 to row 1, between "a" and "c": the move is reported first, then the
    // change at the new row. A record that stops passing is reported at the row it had before,
    // here 0 for record 3.
    const TStep Steps[] = {
        {"a passing insert lands at its sorted place", [&] { Append(4, u"c", Variant(1)); }, {"added 4@1"}, {3, 4, 1}},
        {"a failing insert is not shown", [&] { Append(5, u"e", Variant(-3)); }, {}, {3, 4, 1}},
        {"a change that re-sorts moves the row",
         [&] { Change(1, fiViewName, Variant(u"a0")); },
         {"moved 1 2>1", "changed 1@1"},
         {3, 1, 4}},
        {"a change in place keeps the row", [&] { Change(4, fiViewAmount, Variant(9)); }, {"changed 4@2"}, {3, 1, 4}},
        {"a hidden record that starts passing is added",
         [&] { Change(5, fiViewAmount, Variant(7)); },
         {"added 5@3"},
         {3, 1, 4, 5}},
        {"a record that stops passing is deleted at its old row",
         [&] { Change(3, fiViewAmount, Null()); },
         {"deleted 3@0"},
         {1, 4, 5}},
        {"deleting a shown record", [&] { List->DeleteRecord(Find(4)->Index()); }, {"deleted 4@1"}, {1, 5}},
        {"deleting a hidden record", [&] { List->DeleteRecord(Find(2)->Index()); }, {}, {1, 5}},
    };
    for (const TStep& Step : Steps) {
        SCOPED_TRACE(Step.What);
        Events.clear();
        Step.Action();
        EXPECT_EQ(Events, Step.Events);
        EXPECT_EQ(ViewIds(), Step.Ids);
        // The full sorted list keeps hidden records too: after the second step it has five entries
        // while three rows are shown.
        EXPECT_EQ(View->SortedListItemCount(), List->Count());
        EXPECT_EQ(static_cast<int>(View->SortedViewList().size()), List->Count());
    }
}

TEST_F(RecordsViewKxTest, AListenerOfTheViewHearsItsEventsAfterTheTableAndLetsGoWithIt) {
    std::vector<std::string> Heard;
    bool Following = false;
    auto* Listener = New<TRecordsListNotificatorKx>(nullptr);
    Listener->OnDataEvent = [&](TMemoryRecordKx* Rec, int Index, TRecordsListNotification Action) {
        Heard.push_back(ViewActionName(Action) + " " + IdText(Rec) + "@" + std::to_string(Index));
        // The table's handler writes to Events, so if it runs first both logs have the same length
        // here. At the first append that is 1 and 1; with the listener first it would be 1 and 0.
        if (Following) {
            EXPECT_EQ(Heard.size(), Events.size()) << "the table hears of a change first";
        }
    };
    Listener->SetDataObject(View);
    ASSERT_EQ(View->Notificators(), (std::vector<TRecordsListNotificatorKx*>{Listener}));
    // Both logs are emptied together, dropping whatever was announced while joining, so that their
    // lengths can be compared from here on.
    Heard.clear();
    Events.clear();
    Following = true;

    Append(1, u"x", Variant(1));
    Append(2, u"y", Variant(1));
    List->DeleteRecord(0);
    EXPECT_EQ(Heard, (std::vector<std::string>{"added 1@0", "added 2@1", "deleted 1@0"}));
    EXPECT_EQ(Heard, Events);
    EXPECT_TRUE(View->CatchChanged());

    // Switched off before the view goes, because the length comparison is meant for record
    // changes, not for what the listener may hear at the end.
    Following = false;
    View->Free();
    // TearDown frees the view, so the freed one needs a replacement.
    View = New<TRecordsViewKx>(static_cast<TDataSet*>(nullptr));
    EXPECT_EQ(Listener->DataObject(), nullptr);
    Listener->Free();
}

TEST_F(RecordsViewKxTest, AListenerMovedBetweenTheViewAndTheStoreIsRegisteredWithOneOfThemOnly) {
    // Both pass their announcements to whoever registered with them: a listener left behind on
    // the old one would hear every change twice, one never registered would hear nothing.
    auto* Listener = New<TRecordsListNotificatorKx>(nullptr);
    auto* Plain = New<TComponent>(nullptr);
    // Counts how often the listener occurs in both lists, so a double registration would show as 2
    // and not pass for a single one.
    const auto Registrations = [&] {
        return std::make_pair(std::count(View->Notificators().begin(), View->Notificators().end(), Listener),
                              std::count(Store->Notificators().begin(), Store->Notificators().end(), Listener));
    };
    using TCounts = std::pair<std::ptrdiff_t, std::ptrdiff_t>; // with the view, with the store
    Listener->SetDataObject(View);
    EXPECT_EQ(Registrations(), TCounts(1, 0));
    Listener->SetDataObject(Store);
    EXPECT_EQ(Registrations(), TCounts(0, 1));
    // A component that is neither view nor store ends the registration, yet it is still kept as
    // the data object.
    Listener->SetDataObject(Plain);
    EXPECT_EQ(Registrations(), TCounts(0, 0));
    EXPECT_EQ(Listener->DataObject(), Plain);
    Listener->SetDataObject(View);
    EXPECT_EQ(Registrations(), TCounts(1, 0));
    Listener->SetDataObject(nullptr);
    EXPECT_EQ(Registrations(), TCounts(0, 0));
    Plain->Free();
    Listener->Free();
}

TEST_F(RecordsViewKxTest, AnUnsortedViewKeepsRecordListOrderThroughInsertsChangesAndMoves) {
    // IDs 3 and 6 get a negative amount, so the filter leaves 1, 2, 4 and 5.
    for (int Id = 1; Id <= 6; ++Id) {
        Append(Id, u"n", Variant(Id % 3 == 0 ? -1 : 1));
    }
    FilterPositiveAmounts();
    // Works out the expected rows from the store's list after each step, so the steps need no
    // fixed results.
    auto ShownInListOrder = [&] {
        std::vector<int> Ids;
        for (int I = 0; I < List->Count(); ++I) {
            if (List->GetRec(I)->GetDataValue(fiViewAmount, dvvValueKx).AsDouble() > 0) {
                Ids.push_back(List->GetRec(I)->GetDataValue(fiViewID, dvvValueKx).AsInteger());
            }
        }
        return Ids;
    };
    struct TStep {
        const char* What;
        std::function<void()> Action;
    };
    // The insert leaves seven records, which is what makes index 6 valid in the later move.
    const TStep Steps[] = {
        {"insert in the middle",
         [&] {
             // The index is a view row: row 2 is record 4 here, while place 2 in the store's list
             // is the hidden record 3.
             View->InsertRecord(2, [&] {
                 TMemoryRecordKx* Rec = List->NewRecord();
                 Rec->SetDataValue(fiViewID, dvvValueKx, Variant(7));
                 Rec->SetDataValue(fiViewAmount, dvvValueKx, Variant(1));
                 return Rec;
             }());
         }},
        {"hidden record becomes shown", [&] { Change(3, fiViewAmount, Variant(2)); }},
        {"move down", [&] { List->Move(0, 5); }},
        {"move up", [&] { List->Move(6, 1); }},
        {"move the last record to the front", [&] { List->Move(List->Count() - 1, 0); }},
        {"shown record becomes hidden", [&] { Change(1, fiViewAmount, Variant(-5)); }},
    };
    for (const TStep& Step : Steps) {
        SCOPED_TRACE(Step.What);
        Step.Action();
        EXPECT_EQ(ViewIds(), ShownInListOrder());
    }
}

TEST_F(RecordsViewKxTest, SortOrderResortsOnceRefusesBadTextsAndGoesBackToListOrder) {
    Append(1, u"c", Variant(1));
    Append(2, u"a", Variant(3));
    Append(3, u"b", Variant(2));
    Events.clear();
    View->SetSortOrder(u"Name");
    // A re-sort is announced once for the whole list, without a record or a row, instead of as a
    // series of moves.
    EXPECT_EQ(Events, (std::vector<std::string>{"list changed nil@-1"}));
    EXPECT_EQ(ViewIds(), (std::vector<int>{2, 3, 1}));

    Events.clear();
    // Setting the order already in force does nothing, so no event may follow.
    View->SetSortOrder(u"Name");
    EXPECT_TRUE(Events.empty());

    // No field has this name. The refusal must leave both the order text and the rows as they
    // were.
    EXPECT_THROW(View->SetSortOrder(u"Nope"), Exception);
    EXPECT_EQ(View->SortOrder(), u"Name");
    EXPECT_EQ(ViewIds(), (std::vector<int>{2, 3, 1}));

    // Amounts 3, 2, 1 belong to records 2, 3, 1, which happens to be the name order as well; the
    // descending ID order after it changes the rows.
    View->SetSortOrder(u"Amount DESC");
    EXPECT_EQ(ViewIds(), (std::vector<int>{2, 3, 1}));
    View->SetSortOrder(u"ID DESC");
    EXPECT_EQ(ViewIds(), (std::vector<int>{3, 2, 1}));
    for (int I = 0; I < View->SortedListItemCount(); ++I) {
        EXPECT_EQ(View->GetSortedListItem(I)->InSortedListIndex(), I);
    }
    View->SetSortOrder(u"");
    EXPECT_EQ(ViewIds(), (std::vector<int>{1, 2, 3}));
}

// A view that let go of its store shows no records; going back to list order must not look for
// the store's list.
TEST_F(RecordsViewKxTest, AViewWithoutAStoreGoesBackToListOrder) {
    Append(1, u"b", Variant(1));
    Append(2, u"a", Variant(2));
    View->SetSortOrder(u"Name");
    View->SetMemTableData(nullptr);
    // The name order is still set at this point, so the empty text is a real change and not the
    // repeat that does nothing.
    View->SetSortOrder(u"");
    EXPECT_EQ(View->Count(), 0);
}

TEST_F(RecordsViewKxTest, StatusFilterDecidesWhetherRecordsMarkedForDeletionStay) {
    Append(1, u"a", Variant(1));
    Append(2, u"b", Variant(1));
    // From here on a deletion marks the record and keeps it in the store's list, which is why the
    // status filter can bring it back into view.
    List->SetCachedUpdates(true);
    Events.clear();
    List->DeleteRecord(0);
    EXPECT_EQ(Events, (std::vector<std::string>{"deleted 1@0"}));
    EXPECT_EQ(ViewIds(), (std::vector<int>{2}));

    View->SetStatusFilter(TUpdateStatusSet{usDeleted});
    EXPECT_EQ(ViewIds(), (std::vector<int>{1}));
    // Hides marked records again. Cancelling the updates then takes the mark off record 1, and it
    // returns to its old place before record 2.
    View->SetStatusFilter(TUpdateStatusSet{usUnmodified, usModified, usInserted});
    List->CancelUpdates();
    EXPECT_EQ(ViewIds(), (std::vector<int>{1, 2}));
}

TEST_F(RecordsViewKxTest, AnAbortedRefilterLeavesTheViewEmpty) {
    for (int Id = 1; Id <= 5; ++Id) {
        Append(Id, u"n", Variant(1));
    }
    int Tested = 0;
    // Installed after the appends, so the counter sees the refilter alone.
    View->OnFilterRecord = [&](TMemoryRecordKx*, TMemRecViewKx*) {
        if (++Tested == 3) {
            View->SetFilterAborted(true);
        }
        return true;
    };
    View->RefreshFilteredRecsList();
    EXPECT_EQ(Tested, 3);
    EXPECT_TRUE(View->FilterAborted());
    // The first two records had passed, but an aborted run shows nothing rather than a partial
    // result. The full list still holds all five.
    EXPECT_EQ(View->Count(), 0);
    EXPECT_EQ(View->SortedListItemCount(), 5);
}

TEST_F(RecordsViewKxTest, PositionsOfAnEmptyAndOfAFilledView) {
    EXPECT_EQ(View->Count(), 0);
    EXPECT_EQ(View->IndexOfRec(nullptr), -1);
    EXPECT_THROW(View->GetRec(0), EListError);
    TMemoryRecordKx* A = Append(1, u"a", Variant(1));
    TMemoryRecordKx* B = Append(2, u"b", Variant(-1));
    TMemoryRecordKx* C = Append(3, u"c", Variant(1));
    FilterPositiveAmounts();
    EXPECT_EQ(View->IndexOfRec(A), 0);
    EXPECT_EQ(View->IndexOfRec(C), 1);
    EXPECT_EQ(View->IndexOfRec(B), -1);
    // The hidden record has no row, yet it has a place in the full list, between the two shown
    // ones.
    EXPECT_EQ(View->IndexOfSortedListRec(B), 1);
    EXPECT_EQ(View->AccountableItemsCount(), 2);
    EXPECT_EQ(View->AccountableRecords(), (std::vector<TMemoryRecordKx*>{A, C}));
    // Row 1 of the view is the third record, whereas index 1 of the store's list is the hidden
    // second one.
    View->DeleteRecord(1);
    EXPECT_EQ(List->Count(), 2);
    EXPECT_EQ(View->IndexOfRec(A), 0);
}

TEST_F(RecordsViewKxTest, FindInsertPositionBisectsAndTriesTheHintFirst) {
    // Amounts in view order: 1 3 3 5 7.
    for (int Amount : {1, 3, 3, 5, 7}) {
        Append(Amount, u"n", Variant(Amount));
    }
    View->SetSortOrder(u"Amount");
    // Never posted, so the probe does not become a row of the list it is compared with. It is
    // refilled for each case and freed at the end.
    TMemoryRecordKx* Probe = List->NewRecord();
    struct TCase {
        double Amount;
        int Hint;
        int Expected;
    };
    // A hint of -1 means none. For amount 4 the wrong hint 0 is passed over and 3 is found. For
    // amount 3 several places keep the order, so hints 1 and 3 are taken as given, while hint 4
    // would put it behind the 5 and the search answers 2, between the equal ones.
    const TCase Cases[] = {
        {0, -1, 0}, {8, -1, 5}, {4, -1, 3}, {6, -1, 4}, {2, -1, 1}, {4, 3, 3},
        {4, 0, 3},  {3, 1, 1},  {3, 3, 3},  {3, 4, 2},  {1, -1, 0}, {7, -1, 4},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(testing::Message() << "amount " << Case.Amount << " hint " << Case.Hint);
        Probe->SetDataValue(fiViewAmount, dvvValueKx, Variant(Case.Amount));
        const int Position = View->FindInsertPosition(View->MemoryViewList(), Probe, Case.Hint);
        EXPECT_EQ(Position, Case.Expected);
    }
    Probe->Free();
}

TEST_F(RecordsViewKxTest, LookupBuffersAreComputedForShownEntries) {
    View->OnCalcLookupBuffer = [](TMemoryRecordKx* Rec, TMemRecViewKx* Entry) {
        // The buffer has to be given its length before its first element is written.
        Entry->SetLookupBufferLength(1);
        Entry->LookupBuffer()[0] = Variant(Rec->GetDataValue(fiViewID, dvvValueKx).AsInteger() * 10);
    };
    Append(1, u"a", Variant(1));
    // The first record gets its buffer in a full refilter and the second in a single insert, so
    // both ways are covered.
    View->RefreshFilteredRecsList();
    Append(2, u"b", Variant(1));
    ASSERT_EQ(View->Count(), 2);
    EXPECT_EQ(View->GetRecordView(0)->LookupBuffer().at(0).AsInteger(), 10);
    EXPECT_EQ(View->GetRecordView(1)->LookupBuffer().at(0).AsInteger(), 20);
}

// An entry outside tree mode is made when asked for and lasts as long as its record: a record made
// later at the freed record's address must not find the old entry's values.
TEST_F(RecordsViewKxTest, AnEntryMadeOnDemandLastsAsLongAsItsRecord) {
    // The lookup buffer serves as the mark, as no handler that computes it is set in this test.
    // Marking works because repeated calls for a row return the same entry.
    auto Mark = [&](int Row) {
        View->GetRecordView(Row)->SetLookupBufferLength(1);
        View->GetRecordView(Row)->LookupBuffer()[0] = Variant(7);
    };
    auto Marked = [&](int Row) { return !View->GetRecordView(Row)->LookupBuffer().empty(); };
    TMemoryRecordKx* A = Append(1, u"a", Variant(1));
    Append(2, u"b", Variant(1));
    Mark(0);
    // Neither a refilter nor a re-sort may replace the entry: the mark has to travel with its
    // record from row 0 to row 1.
    View->RefreshFilteredRecsList();
    View->SetSortOrder(u"ID DESC");
    ASSERT_EQ(View->GetRec(1), A);
    EXPECT_TRUE(Marked(1));
    EXPECT_EQ(View->GetRecordView(1)->InSortedListIndex(), 1);
    EXPECT_FALSE(Marked(0));

    // The pointer is dead after this call. The record appended next may get the same address, and
    // neither remaining row may show the old mark.
    List->DeleteRecord(A->Index());
    Append(3, u"c", Variant(1));
    EXPECT_FALSE(Marked(0));
    EXPECT_FALSE(Marked(1));

    Mark(0);
    Mark(1);
    // The same rule when the whole list is emptied: both rows were marked, and the two new records
    // must start without marks.
    List->Clear();
    Append(4, u"d", Variant(1));
    Append(5, u"e", Variant(1));
    EXPECT_FALSE(Marked(0));
    EXPECT_FALSE(Marked(1));
}

} // namespace
} // namespace kx
