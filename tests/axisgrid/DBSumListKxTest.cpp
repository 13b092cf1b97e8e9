// Tests of the summary list producer over an in-memory table (totals asked of the table) and over
// a plain dataset (totals walked record by record, virtual records): the totals after a full
// recalculation and after each single-record change, the hooked events, the filter and master
// triggers, and the datasets freed while hooked.
#include "axisgrid/DBSumListKx.h"

#include "platform/db/DataLink.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "tests/axisgrid/SumListTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace kx {
namespace {

using test::MakeAmountsDataSet;
using test::TAmounts;
using test::TDataSetKind;
using test::TPlainDataSet;

// One member for each item of the harness, in the order in which Open adds them; Totals fills the
// struct by position, so the two orders must stay the same.
struct TTotals {
    double Sum = 0;
    double Avg = 0;
    double CountValues = 0;
    double CountRows = 0;
    double SumWithoutField = 0;
};

// Lets the test framework print the five totals when a comparison fails.
std::ostream& operator<<(std::ostream& S, const TTotals& T) {
    return S << "{sum " << T.Sum << ", avg " << T.Avg << ", count " << T.CountValues << ", rows " << T.CountRows
             << ", sum without field " << T.SumWithoutField << "}";
}

// Exact comparison of doubles works here because SumValue is a Currency with four decimals: an
// average kept as 16667 units turns into the same double as the literal 1.6667.
bool operator==(const TTotals& A, const TTotals& B) {
    return A.Sum == B.Sum && A.Avg == B.Avg && A.CountValues == B.CountValues && A.CountRows == B.CountRows &&
           A.SumWithoutField == B.SumWithoutField;
}

// A producer with five totals over a dataset of one kind: sum, average and count of Amount, the
// count of records, and a sum without a field name (which takes no part).
class SumListHarness {
public:
    // Nothing is created until Open, so a test can also build the dataset and the producer on its
    // own and hand them to the harness to be freed.
    explicit SumListHarness(TDataSetKind Kind) : Kind(Kind) {}
    // The producer goes first, so that it can take its handlers off a dataset that still exists. A
    // test that frees either object itself sets the pointer to nullptr.
    ~SumListHarness() {
        if (Producer) {
            Producer->Free();
        }
        if (DataSet) {
            DataSet->Free();
        }
    }

    // Call it once per harness, since the pointers are overwritten without freeing what they held.
    // The items are in place before the dataset is attached, so attaching it brings the first full
    // recalculation of all five.
    void Open(const TAmounts& Amounts, bool VirtualRecords = false, bool FloatAmounts = false) {
        Float = FloatAmounts;
        DataSet = MakeAmountsDataSet(Kind, Amounts, FloatAmounts);
        Producer = New<TDBSumListProducer>(nullptr);
        Producer->SetVirtualRecords(VirtualRecords);
        AddItem(goSum, u"Amount");
        AddItem(goAvg, u"Amount");
        AddItem(goCount, u"Amount");
        AddItem(goCount, u"");
        AddItem(goSum, u"");
        Producer->SetDataSet(DataSet);
    }
    // An item changed while a dataset is attached is recalculated at once, so in Open these calls
    // come before SetDataSet.
    void AddItem(TGroupOperation Op, const String& FieldName) {
        TDBSum* Item = Producer->SumCollection()->Add();
        Item->SetGroupOperation(Op);
        Item->SetFieldName(FieldName);
    }
    // Index 0 is the sum, 1 the average, 2 the count of amounts, 3 the count of records and 4 the
    // sum without a field.
    TDBSum* Item(int Index) const { return Producer->SumCollection()->Items(Index); }
    TTotals Totals() const {
        return {Item(0)->SumValue().ToDouble(), Item(1)->SumValue().ToDouble(), Item(2)->SumValue().ToDouble(),
                Item(3)->SumValue().ToDouble(), Item(4)->SumValue().ToDouble()};
    }
    // A failed ASSERT ends this helper but not its caller: the failure is recorded and the caller
    // goes on with whatever record is current.
    void GoTo(int Id) { ASSERT_TRUE(DataSet->Locate(u"Id", Variant(Id), {})) << "Id " << Id; }
    // Makes the value in the type of the Amount column that Open chose, float or Currency; an
    // empty optional stands for Null.
    Variant Value(const std::optional<double>& Amount) const {
        return Float ? test::FloatAmountValue(Amount) : test::AmountValue(Amount);
    }
    // Goes through Edit and Post as a user's change would, so the totals have to follow through
    // the events of the dataset and not through a call to RecalcAll.
    void SetAmount(int Id, const std::optional<double>& Amount) {
        GoTo(Id);
        DataSet->Edit();
        DataSet->FieldByName(u"Amount")->SetValue(Value(Amount));
        DataSet->Post();
    }
    // The caller chooses the Id; it should be a new one, since GoTo finds records by it.
    void AppendAmount(int Id, const std::optional<double>& Amount) {
        DataSet->Append();
        DataSet->FieldByName(u"Id")->SetAsInteger(Id);
        DataSet->FieldByName(u"Amount")->SetValue(Value(Amount));
        DataSet->Post();
    }

    TDataSetKind Kind;
    bool Float = false;
    TDataSet* DataSet = nullptr;
    TDBSumListProducer* Producer = nullptr;
};

// The harness is only constructed here. Each test opens it with its own amounts, or fills it by
// hand.
class SumListProducerTest : public ::testing::TestWithParam<TDataSetKind> {
protected:
    SumListHarness H{GetParam()};
};

// Every TEST_P of this suite runs twice, once for each kind of dataset, with the kind's name in
// the name of the test.
INSTANTIATE_TEST_SUITE_P(BothPaths, SumListProducerTest, ::testing::Values(TDataSetKind::MemTable, TDataSetKind::Plain),
                         [](const auto& Info) { return std::string(test::KindName(Info.param)); });

// In the first case 5 and 7 give 12 over two values, so the average is 6; dividing by the three
// records would give 4.
TEST_P(SumListProducerTest, FullRecalculationCountsValuesOrRecordsAndAveragesOnlyValues) {
    struct TCase {
        const char* Name;
        TAmounts Amounts;
        TTotals Expected;
    };
    const TCase Cases[] = {
        {"values and a Null", {5, std::nullopt, 7}, {12, 6, 2, 3, 0}},
        {"only Nulls", {std::nullopt, std::nullopt}, {0, 0, 0, 2, 0}},
        {"no records", {}, {0, 0, 0, 0, 0}},
        {"an average rounded to the unit", {1, 2, 2}, {5, 1.6667, 3, 3, 0}},
        {"negative values", {-1.5, -2.25}, {-3.75, -1.875, 2, 2, 0}},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        // Each case needs its own dataset and producer, so the fixture's harness is left unopened.
        SumListHarness Local(GetParam());
        Local.Open(C.Amounts);
        EXPECT_EQ(Local.Totals(), C.Expected);
        // The events are hooked even when the dataset has no records, as the first one may be
        // added later.
        EXPECT_TRUE(Local.Producer->EventsOverloaded());
    }
}

// The average has to divide by the number of values, which changes when Null becomes a value: 10,
// 5 and 20 give 35 / 3 = 11.6667, and back at Null it is 30 / 2 = 15.
TEST_P(SumListProducerTest, EditingAValueFromNullAndBackAdjustsTheCountAndAverage) {
    H.Open({10, std::nullopt, 20});
    H.SetAmount(2, 5);
    EXPECT_EQ(H.Totals(), (TTotals{35, 11.6667, 3, 3, 0}));
    // This count is the divisor of the average, kept apart from the count of records.
    EXPECT_EQ(H.Item(1)->NotNullRecordCount(), 3);
    H.SetAmount(2, std::nullopt);
    // The average returns to exactly 15, which shows that it comes from the kept sum and not from
    // the rounded 11.6667, since three times that is 35.0001.
    EXPECT_EQ(H.Totals(), (TTotals{30, 15, 2, 3, 0}));
    EXPECT_EQ(H.Item(1)->NotNullRecordCount(), 2);
    H.SetAmount(1, 4);
    EXPECT_EQ(H.Totals(), (TTotals{24, 12, 2, 3, 0}));
}

// Starting from 3, Null, 8 and 1, the posts turn 8 into 2 and Null into 6: the sum is 12 over four
// values, the average 3. Reading the totals before RecalcAll checks the adjustments made post by
// post.
TEST_P(SumListProducerTest, APostAfterAFullRecalculationMatchesAFreshRecalculation) {
    // On the in-memory path the running parts of the average come from the table too.
    H.Open({3, std::nullopt, 8, 1});
    H.SetAmount(3, 2);
    H.SetAmount(2, 6);
    const TTotals Incremental = H.Totals();
    EXPECT_EQ(Incremental, (TTotals{12, 3, 4, 4, 0}));
    H.Producer->RecalcAll();
    EXPECT_EQ(H.Totals(), Incremental);
}

// Currency holds 64-bit units of 1/10000, at most about 9.22 * 10^14. One amount of 5 * 10^14
// fits; two of them make 10^19 units and do not.
TEST_P(SumListProducerTest, ASumPastCurrencysRangeNeverWrapsAndComesBackRightWhenValuesLeave) {
    // The running sum added raw 64-bit integers: two amounts of 5 * 10^14 showed
    // -844674407370955.1616, a third -344674407370955.1616 (a signed overflow).
    H.Open({5e14, 5e14});
    TDBSum* Sum = H.Item(0);
    TDBSum* Avg = H.Item(1);
    EXPECT_FALSE(Sum->SumFits());
    EXPECT_EQ(Sum->SumValue(), Currency()) << "a total that does not fit reads 0, never a wrapped one";
    // The float reading stays usable when the Currency reading does not fit.
    EXPECT_EQ(Sum->SumAsDouble(), 1e15);
    EXPECT_TRUE(Avg->SumFits());
    EXPECT_EQ(Avg->SumValue().ToDouble(), 5e14) << "an average of values in range fits";
    H.AppendAmount(3, 5e14);
    EXPECT_FALSE(Sum->SumFits());
    EXPECT_EQ(Sum->SumAsDouble(), 1.5e15);
    EXPECT_EQ(H.Item(2)->SumValue().ToDouble(), 3);
    // Values leave again: the total comes back exact to the last unit.
    H.SetAmount(1, 0.0001);
    EXPECT_FALSE(Sum->SumFits());
    H.GoTo(2);
    H.DataSet->Delete();
    ASSERT_TRUE(Sum->SumFits());
    // What remains is 5 * 10^14 + 0.0001, that is 5 * 10^18 + 1 units.
    EXPECT_EQ(Sum->SumValue(), Currency::FromScaled(5'000'000'000'000'000'001LL));
    // Half of that is 2.5 * 10^18 units and a half; the half unit does not show.
    EXPECT_EQ(Avg->SumValue(), Currency::FromScaled(2'500'000'000'000'000'000LL));
    H.Producer->RecalcAll();
    EXPECT_EQ(Sum->SumValue(), Currency::FromScaled(5'000'000'000'000'000'001LL)) << "as a recount gives";
}

// A float column can hold amounts that Currency cannot, so here a single value is already out of
// range, not just the total.
TEST_P(SumListProducerTest, AFloatPastCurrencysRangeIsTotalledWithoutRaising) {
    // Posting 1e16 into a float column raised "Overflow while converting variant" from the
    // after-post handler, with the record already stored, and left the value out of the total.
    H.Open({1, 2}, false, true);
    EXPECT_NO_THROW(H.AppendAmount(3, 1e16));
    TDBSum* Sum = H.Item(0);
    EXPECT_FALSE(Sum->SumFits());
    // Doubles near 10^16 are 2 apart, so the expected figure is itself rounded; the exact total
    // has to round to the same double.
    EXPECT_EQ(Sum->SumAsDouble(), 1e16 + 3);
    // The average is about 3.3 * 10^15, still above the largest Currency.
    EXPECT_FALSE(H.Item(1)->SumFits()) << "the average of 1, 2 and 10^16 does not fit either";
    EXPECT_EQ(H.Item(2)->SumValue().ToDouble(), 3);
    EXPECT_NO_THROW(H.Producer->RecalcAll());
    EXPECT_EQ(Sum->SumAsDouble(), 1e16 + 3);
    // A value no exact total holds: the total is unknown (NaN) until it leaves.
    EXPECT_NO_THROW(H.SetAmount(1, 1e300));
    EXPECT_FALSE(Sum->SumFits());
    EXPECT_TRUE(std::isnan(Sum->SumAsDouble()));
    // 1e16 leaves while 1e300 is still there, so the rest of the total has to be carried correctly
    // while it reads as unknown. After the second change 1 + 2 + 4 = 7 must appear.
    H.SetAmount(3, 4);
    H.SetAmount(1, 1);
    ASSERT_TRUE(Sum->SumFits());
    EXPECT_EQ(Sum->SumValue().ToDouble(), 7);
    EXPECT_EQ(H.Item(1)->SumValue().ToDouble(), 2.3333);
}

// The event hooked for a deletion is BeforeDelete, which runs while the amount of the record can
// still be read.
TEST_P(SumListProducerTest, DeletingTakesTheRecordOutAndANullLeavesTheSums) {
    H.Open({4, std::nullopt, 8});
    H.GoTo(2);
    H.DataSet->Delete();
    EXPECT_EQ(H.Totals(), (TTotals{12, 6, 2, 2, 0})) << "only the record count drops";
    H.GoTo(3);
    H.DataSet->Delete();
    // Of 4 and 8 only 4 remains, so the sum, the average and both counts come from a single
    // record.
    EXPECT_EQ(H.Totals(), (TTotals{4, 4, 1, 1, 0}));
    H.GoTo(1);
    H.DataSet->Delete();
    EXPECT_EQ(H.Totals(), (TTotals{0, 0, 0, 0, 0})) << "an average of no values is 0";
}

// An insert is pending from Insert until Post or Cancel, and TryedInsert must not stay set after
// either; a leftover flag would mix the next post up with this insert.
TEST_P(SumListProducerTest, AnInsertThenCancelLeavesTheTotalsAndThePendingInsertClear) {
    H.Open({4, 6}, true);
    const TTotals Before = H.Totals();
    H.DataSet->Insert();
    if (GetParam() == TDataSetKind::Plain) {
        EXPECT_TRUE(H.Producer->TryedInsert()) << "a new record has no bookmark yet";
    }
    // The 100 is assigned but never posted, so it may not reach the totals.
    H.DataSet->FieldByName(u"Amount")->SetValue(test::AmountValue(100));
    H.DataSet->Cancel();
    EXPECT_EQ(H.Totals(), Before);
    EXPECT_FALSE(H.Producer->TryedInsert());
}

TEST_P(SumListProducerTest, AnInsertedRecordIsTotalledAndTakesItsPlaceAmongTheVirtualRecords) {
    H.Open({4, 6}, true);
    // Insert puts the new record before the current one, so the order becomes Id 1, 9, 2.
    H.GoTo(2);
    H.DataSet->Insert();
    H.DataSet->FieldByName(u"Id")->SetAsInteger(9);
    H.DataSet->FieldByName(u"Amount")->SetValue(test::AmountValue(5));
    H.DataSet->Post();
    // 4 + 5 + 6 = 15 over three values.
    EXPECT_EQ(H.Totals(), (TTotals{15, 5, 3, 3, 0}));
    EXPECT_FALSE(H.Producer->TryedInsert());
    EXPECT_EQ(H.Producer->RecordCount(), 3);
    EXPECT_EQ(H.Producer->RecNo(), 2) << "inserted before the second record";
    H.GoTo(2);
    // Id 2 was the second record and has moved down by one.
    EXPECT_EQ(H.Producer->RecNo(), 3);
}

// With ExternalRecalc on, the producer clears its totals and leaves filling them to the
// OnRecalcAll handler. The handler here only logs, so the totals stay at zero.
TEST_P(SumListProducerTest, ExternalRecalcClearsTheTotalsAndFiresOnRecalcAllOnly) {
    H.Open({4, 6});
    std::vector<std::string> Log;
    H.Producer->OnRecalcAll = [&Log](TObject*) { Log.push_back("recalc"); };
    H.Producer->OnAfterRecalcAll = [&Log](TObject*) { Log.push_back("after"); };
    H.Producer->SetExternalRecalc(true);
    EXPECT_EQ(Log, std::vector<std::string>{"recalc"});
    EXPECT_EQ(H.Totals(), (TTotals{}));

    // Switching back makes the producer total 4 and 6 itself; OnAfterRecalcAll then follows
    // OnRecalcAll.
    Log.clear();
    H.Producer->SetExternalRecalc(false);
    EXPECT_EQ(Log, (std::vector<std::string>{"recalc", "after"}));
    EXPECT_EQ(H.Totals(), (TTotals{10, 5, 2, 2, 0}));
}

// The handler is attached after Open, so the first recalculation is not counted.
TEST_P(SumListProducerTest, AChangedFilterRecalculatesOnTheNextScrollAndAnUnchangedOneDoesNot) {
    H.Open({4, 6, 8});
    int Recalcs = 0;
    H.Producer->OnRecalcAll = [&Recalcs](TObject*) { ++Recalcs; };
    H.DataSet->First();
    H.DataSet->Next();
    EXPECT_EQ(Recalcs, 0) << "nothing changed";

    // The filter text and the Filtered flag both change, followed by two scrolls, yet together
    // they may cost just one recalculation.
    H.DataSet->SetFilter(u"Amount > 5");
    H.DataSet->SetFiltered(true);
    H.DataSet->First();
    H.DataSet->Next();
    EXPECT_EQ(Recalcs, 1);
    H.DataSet->First();
    EXPECT_EQ(Recalcs, 1) << "the same filter again";

    H.DataSet->SetFilter(u"Amount > 7");
    H.DataSet->First();
    EXPECT_EQ(Recalcs, 2);
    // Only the in-memory table's totals are compared: of 4, 6 and 8 just the 8 passes Amount > 7.
    if (GetParam() == TDataSetKind::MemTable) {
        EXPECT_EQ(H.Totals(), (TTotals{8, 8, 1, 1, 0})) << "the table totals what its filter lets through";
    }
}

// Record numbers start at 1. After Id 2 is deleted the order is 1, 3, 4, so Id 3 moves from number
// 3 to 2, and number 3 leads to Id 4.
TEST_P(SumListProducerTest, VirtualRecordNumbersFollowADelete) {
    H.Open({1, 2, 3, 4}, true);
    H.GoTo(3);
    EXPECT_EQ(H.Producer->RecNo(), 3);
    H.GoTo(2);
    H.DataSet->Delete();
    H.GoTo(3);
    EXPECT_EQ(H.Producer->RecNo(), 2);
    EXPECT_EQ(H.Producer->RecordCount(), 3);
    H.Producer->SetRecNo(3);
    EXPECT_EQ(H.DataSet->FieldByName(u"Id")->AsInteger(), 4);
    if (GetParam() == TDataSetKind::Plain) {
        EXPECT_TRUE(H.Producer->IsSequenced()) << "the virtual records number the plain dataset";
        EXPECT_EQ(H.Producer->VirtualRecList().Count(), 3);
    }
}

// The producer puts its own handlers into the event slots of the dataset. The ones it found there
// must still be called, and must be back in their slots after SetActive(false) and after Free.
TEST_P(SumListProducerTest, ReplacedHandlersStillRunAndArePutBackOnDeactivationAndDestruction) {
    std::vector<std::string> Log;
    // Open is not used, because the handlers have to be in their slots before the producer is
    // attached.
    H.DataSet = MakeAmountsDataSet(GetParam(), {4, 6});
    TDataSet* DS = H.DataSet;
    auto Note = [&Log](const char* Name) {
        return TDataSetNotifyEvent([&Log, Name](TDataSet*) { Log.push_back(Name); });
    };
    // Each handler logs the name of its slot. This list and Slots below are matched by index, so
    // both must keep the same order.
    const TDataSetNotifyEvent Own[] = {Note("AfterEdit"),  Note("AfterInsert"), Note("AfterOpen"),
                                       Note("AfterPost"),  Note("AfterScroll"), Note("BeforeDelete"),
                                       Note("AfterClose"), Note("AfterCancel")};
    TDataSetNotifyEvent* Slots[] = {&DS->AfterEdit,   &DS->AfterInsert,  &DS->AfterOpen,  &DS->AfterPost,
                                    &DS->AfterScroll, &DS->BeforeDelete, &DS->AfterClose, &DS->AfterCancel};
    for (size_t I = 0; I < std::size(Slots); ++I) {
        *Slots[I] = Own[I];
    }
    // True only when all eight slots hold the test's handlers again; one slot still taken over is
    // enough for false.
    auto HoldsOwn = [&] {
        for (size_t I = 0; I < std::size(Slots); ++I) {
            if (!(*Slots[I] == Own[I])) {
                return false;
            }
        }
        return true;
    };
    H.Producer = New<TDBSumListProducer>(nullptr);
    H.AddItem(goSum, u"Amount");
    H.Producer->SetDataSet(DS);
    EXPECT_FALSE(HoldsOwn());

    // Touches each of the eight events at least once. 6 becomes 10, the insert is cancelled, 4 is
    // deleted, and after closing and opening again the total is 10.
    DS->Last();
    DS->Edit();
    DS->FieldByName(u"Amount")->SetValue(test::AmountValue(10));
    DS->Post();
    DS->Insert();
    DS->Cancel();
    DS->First();
    DS->Delete();
    DS->Close();
    DS->Open();
    // Looks only for the presence of each name, since scrolling and opening may run some handlers
    // several times.
    for (const char* Name : {"AfterScroll", "AfterEdit", "AfterPost", "AfterInsert", "AfterCancel", "BeforeDelete",
                             "AfterClose", "AfterOpen"}) {
        EXPECT_NE(std::find(Log.begin(), Log.end(), Name), Log.end()) << Name << " did not run";
    }
    EXPECT_EQ(H.Item(0)->SumValue().ToDouble(), 10) << "the producer's own work ran as well";

    H.Producer->SetActive(false);
    EXPECT_TRUE(HoldsOwn()) << "deactivation";
    EXPECT_EQ(H.Item(0)->SumValue().ToDouble(), 0) << "deactivation clears the totals";
    // Activation has to hook the events and total the records anew, because deactivation cleared
    // the sum.
    H.Producer->SetActive(true);
    EXPECT_FALSE(HoldsOwn());
    EXPECT_EQ(H.Item(0)->SumValue().ToDouble(), 10);
    H.Producer->Free();
    H.Producer = nullptr;
    EXPECT_TRUE(HoldsOwn()) << "destruction";
}

// On unhooking, a slot gets its former handler back only while it still holds the producer's own.
// Writing it back regardless would drop a handler that somebody installed later, as AfterPost
// here.
TEST_P(SumListProducerTest, AHandlerInstalledAfterHookingIsLeftInPlaceOnUnhooking) {
    H.Open({4});
    const TDataSetNotifyEvent Later = [](TDataSet*) {};
    H.DataSet->AfterPost = Later;
    H.Producer->SetActive(false);
    EXPECT_TRUE(H.DataSet->AfterPost == Later);
    // This slot was empty before the producer hooked it, so it must be empty again.
    EXPECT_FALSE(H.DataSet->AfterScroll) << "the others go back to what they were";
}

// The dataset is freed before the producer. The producer has to drop its pointer and its hooks at
// that moment, and the calls that follow find no dataset to work on.
TEST_P(SumListProducerTest, AFreedDataSetIsForgottenAndNothingIsWrittenBackIntoIt) {
    H.Open({4, 6});
    H.DataSet->Free();
    // Tells the destructor of the harness that there is nothing left to free.
    H.DataSet = nullptr;
    EXPECT_EQ(H.Producer->DataSet(), nullptr);
    EXPECT_FALSE(H.Producer->EventsOverloaded());
    // Under the address sanitizer a write into the freed dataset would stop here.
    H.Producer->SetActive(false);
    H.Producer->SetActive(true);
    H.Producer->RecalcAll();
    EXPECT_EQ(H.Producer->RecordCount(), 0);
}

// GetSumByOpAndFName needs both the operation and the field name to match, and gives nullptr when
// no item does. The empty name finds the count of records and not the count of amounts.
TEST_P(SumListProducerTest, CountItemsAndItemLookupIgnoreTheCaseOfFieldNames) {
    H.Open({4, std::nullopt});
    EXPECT_EQ(H.Producer->SumCollection()->GetSumByOpAndFName(goCount, u"AMOUNT"), H.Item(2));
    EXPECT_EQ(H.Producer->SumCollection()->GetSumByOpAndFName(goCount, u""), H.Item(3));
    EXPECT_EQ(H.Producer->SumCollection()->GetSumByOpAndFName(goAvg, u"Id"), nullptr);
    // Changing an item recalculates at once.
    H.Item(0)->SetFieldName(u"Id");
    EXPECT_EQ(H.Item(0)->SumValue().ToDouble(), 3);
}

// Assign takes over the dataset, the virtual records switch and the items. Both producers then
// hook the same dataset, the copy on top of the original.
TEST_P(SumListProducerTest, AnAssignedCopyTotalsTheSameDataSetInChainWithTheOriginal) {
    H.Open({4, std::nullopt, 6}, true);
    bool Notified = false;
    H.Producer->SumListChanged = [&Notified](TObject*) { Notified = true; };
    TDBSumListProducer* Copy = New<TDBSumListProducer>(nullptr);
    Copy->Assign(H.Producer);
    EXPECT_EQ(Copy->DataSet(), H.DataSet);
    EXPECT_TRUE(Copy->VirtualRecords());
    ASSERT_EQ(Copy->SumCollection()->Count(), 5);
    EXPECT_EQ(Copy->SumCollection()->Items(1)->GroupOperation(), goAvg);
    EXPECT_EQ(Copy->SumCollection()->Items(0)->SumValue().ToDouble(), 10);

    // The copy hooked after the original and calls its handlers in turn.
    Notified = false;
    H.SetAmount(2, 5);
    EXPECT_EQ(Copy->SumCollection()->Items(0)->SumValue().ToDouble(), 15);
    EXPECT_EQ(H.Totals(), (TTotals{15, 5, 3, 3, 0}));
    EXPECT_TRUE(Notified);
    // The copy is freed first, the reverse of the order of hooking, so the handlers of the
    // original come back into the slots.
    Copy->Free();
    H.SetAmount(2, std::nullopt);
    EXPECT_EQ(H.Totals(), (TTotals{10, 5, 2, 3, 0})) << "the original keeps working after the copy went";
}

// --- An in-memory table under a filter and a sort: a long random run against a recount ---

// The totals counted afresh over the rows the table shows, exactly: the sum scaled as Currency in
// 128 bits, with the values no exact total holds counted apart. The run's float amounts are whole
// or halves, so twice an amount is a whole number.
struct TRecount {
    // Wide enough for the whole run: the largest amounts summed here are about 2.5 * 10^27 units,
    // and 128 bits reach about 1.7 * 10^38.
    __int128 Sum = 0;
    // Such a value still counts as a value and as a row; it is just left out of Sum.
    int Outside = 0;
    int Values = 0;
    int Rows = 0;
};

// Counts without asking the producer, so that a mistake there cannot hide. The walk scrolls the
// table, which also gives a recalculation that waits for the next scroll its chance.
TRecount Recount(TDataSet* DataSet) {
    TRecount T;
    const TBookmark Mark = DataSet->GetBookmark();
    for (DataSet->First(); !DataSet->Eof(); DataSet->Next()) {
        ++T.Rows;
        const Variant V = DataSet->FieldByName(u"Amount")->Value();
        if (V.IsNull()) {
            continue;
        }
        ++T.Values;
        // A Currency already carries its whole number of units, so no rounding can come in.
        if (V.VarType() == varCurrency) {
            T.Sum += V.AsCurrency().Scaled;
        } else if (std::fabs(V.AsDouble()) >= 1e24) {
            // Of the amounts in the run only 1e30 gets here; -2.5e23 stays below the limit and is
            // summed exactly.
            ++T.Outside;
        } else {
            // Doubling first keeps the product exact: 3.5 becomes 7 and then 35000 units.
            // Multiplying 3e15 + 0.5 by 10000 as a double would round, since doubles of that size
            // are 4096 apart.
            T.Sum += static_cast<__int128>(V.AsDouble() * 2) * 5000;
        }
    }
    // Puts the cursor back, so that checking does not change where the run goes on. An empty table
    // gives no usable bookmark.
    if (!Mark.empty() && DataSet->BookmarkValid(Mark)) {
        DataSet->GotoBookmark(Mark);
    }
    return T;
}

// The bounds are those of the 64-bit unit count, which is about 9.22 * 10^14 either way as an
// amount.
bool FitsCurrency(__int128 Scaled) {
    return Scaled >= INT64_MIN && Scaled <= INT64_MAX;
}

// Each kept total against the recount: exact while it fits Currency, marked as not fitting (and
// right as a float) past it, unknown while a value no exact total holds takes part.
void ExpectTotalsExact(const SumListHarness& H, const TRecount& Truth, const std::string& Where) {
    const TDBSum* Sum = H.Item(0);
    const TDBSum* Avg = H.Item(1);
    // Both counts must be right in every state, even while the sum is unknown.
    EXPECT_EQ(H.Item(2)->SumValue().ToDouble(), Truth.Values) << Where;
    EXPECT_EQ(H.Item(3)->SumValue().ToDouble(), Truth.Rows) << Where;
    // One such value makes both the sum and the average unknown, so nothing further can be
    // compared.
    if (Truth.Outside > 0) {
        EXPECT_FALSE(Sum->SumFits()) << Where;
        EXPECT_TRUE(std::isnan(Sum->SumAsDouble())) << Where;
        EXPECT_FALSE(Avg->SumFits()) << Where;
        return;
    }
    if (FitsCurrency(Truth.Sum)) {
        EXPECT_TRUE(Sum->SumFits()) << Where;
        // Compares the raw units, as a comparison of doubles could hide a difference in the last
        // digits.
        EXPECT_EQ(Sum->SumValue().Scaled, static_cast<Int64>(Truth.Sum)) << Where;
    } else {
        EXPECT_FALSE(Sum->SumFits()) << Where;
        EXPECT_EQ(Sum->SumValue(), Currency()) << Where;
        // Divided as long double and rounded to double at the end; the comparison below allows for
        // the few last bits in which the two ways may differ.
        const double Expected = static_cast<double>(static_cast<long double>(Truth.Sum) / 10000);
        EXPECT_DOUBLE_EQ(Sum->SumAsDouble(), Expected) << Where;
    }
    // Within a unit of the truncated quotient: the rounding is the producer's own.
    const __int128 Quotient = Truth.Values > 0 ? Truth.Sum / Truth.Values : 0;
    // When the quotient is within a unit of the limit, rounding decides whether it fits, so
    // neither branch checks it.
    if (FitsCurrency(Quotient + 1) && FitsCurrency(Quotient - 1)) {
        EXPECT_TRUE(Avg->SumFits()) << Where;
        const __int128 Off = Avg->SumValue().Scaled - Quotient;
        EXPECT_TRUE(Off >= -1 && Off <= 1) << Where << ": average " << Avg->SumValue().ToDouble() << ", truth "
                                           << static_cast<double>(Quotient) / 10000 << " of " << Truth.Values
                                           << " values, kept " << Avg->NotNullRecordCount();
    } else if (!FitsCurrency(Quotient)) {
        EXPECT_FALSE(Avg->SumFits()) << Where;
    }
}

TEST(SumListRunTest, TotalsUnderAFilterAndASortEqualARecountAfterEveryStepOfARandomRun) {
    // The post took the posted value from the current record: a post that took its record out of
    // the filter, or an append the filter did not let in, added the value of whatever record the
    // cursor went to. Emptying the table and its extra filters were never heard of.
    // With amounts near and past Currency's range the running sum wrapped (a signed overflow), and
    // a float past it raised from the post, the sort and the recount and was left out.
    struct TCase {
        const char* Name;
        const char16_t* SortOrder;
        const char16_t* Filter;
        bool Float = false;
        std::vector<double> Huge = {};
    };
    // Each one fits Currency alone, but two of the same sign do not, and opposite signs bring the
    // total back into range.
    const std::vector<double> HugeCurrencies = {5e14, -5e14, 9e14, 9.2e14, -9.2e14};
    // A mix of amounts past Currency, one with a half that must not be lost, and 1e30, which no
    // exact total holds.
    const std::vector<double> HugeFloats = {1e16, -1e16, 5e14, 3e15 + 0.5, 1e30, -2.5e23};
    const TCase Cases[] = {
        {"plain", u"", u""},
        {"sorted", u"Amount", u""},
        {"filtered", u"", u"Amount > 2"},
        {"sorted and filtered", u"Amount DESC", u"Amount > 2"},
        {"huge currencies", u"", u"", false, HugeCurrencies},
        {"huge currencies sorted and filtered", u"Amount DESC", u"Amount > 2", false, HugeCurrencies},
        {"huge floats", u"", u"", true, HugeFloats},
        {"huge floats sorted and filtered", u"Amount", u"Amount > 2", true, HugeFloats},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        SumListHarness H(TDataSetKind::MemTable);
        H.Open({1, 5, 10, std::nullopt, 3.5, 7}, false, Case.Float);
        auto* Table = static_cast<TMemTableKx*>(H.DataSet);
        Table->SetSortOrder(Case.SortOrder);
        Table->SetFilter(Case.Filter);
        // The filter is switched on only for the cases that have a filter text.
        Table->SetFiltered(*Case.Filter != 0);
        Table->First();
        ExpectTotalsExact(H, Recount(Table), "at the start");
        // The seed is fixed, so a failing step comes up again on the next run and can be traced by
        // its number.
        std::mt19937 Random(163);
        auto Pick = [&Random](int Count) { return std::uniform_int_distribution<int>(0, Count - 1)(Random); };
        // Where there are huge amounts, one pick in four is huge. Otherwise one in six is Null and
        // the rest run from 0 to 11.5 in halves, which puts amounts on both sides of the filters
        // below.
        auto RandomAmount = [&]() -> std::optional<double> {
            if (!Case.Huge.empty() && Pick(4) == 0) {
                return Case.Huge[static_cast<size_t>(Pick(static_cast<int>(Case.Huge.size())))];
            }
            return Pick(6) == 0 ? std::nullopt : std::optional<double>(Pick(24) / 2.0);
        };
        // Returns false when no row is visible. An edit then falls through to the insert branch,
        // and a delete to the last branch, which does nothing without rows.
        auto GoToRandomRow = [&]() {
            if (Table->RecordCount() == 0) {
                return false;
            }
            Table->SetRecNo(Pick(Table->RecordCount()) + 1);
            return true;
        };
        TMemTableFilterItemKx* Extra = nullptr;
        // Starts well above the Ids 1 to 6 of the opening records, so Ids never repeat.
        int NextId = 100;
        // Stops at the first failure, since later steps would only repeat a total that is already
        // off.
        for (int Step = 0; Step < 600 && !::testing::Test::HasFailure(); ++Step) {
            std::string What;
            // Of twenty outcomes six edit, five insert and four delete; the rest change the view,
            // empty the table or edit with the controls held.
            const int Op = Pick(20);
            if (Op < 6 && GoToRandomRow()) {
                What = "edit";
                Table->Edit();
                Table->FieldByName(u"Amount")->SetValue(H.Value(RandomAmount()));
                Table->Post();
            } else if (Op < 11) {
                What = "insert";
                // Moving to a random row first varies the place of the insert. With no visible row
                // the step appends.
                if (!GoToRandomRow() || Pick(2) == 0) {
                    What = "append";
                    Table->Append();
                } else {
                    Table->Insert();
                }
                Table->FieldByName(u"Id")->SetAsInteger(NextId++);
                Table->FieldByName(u"Amount")->SetValue(H.Value(RandomAmount()));
                // One new record in eight is dropped before it is posted and must leave no trace
                // in the totals.
                if (Pick(8) == 0) {
                    What += " cancelled";
                    Table->Cancel();
                } else {
                    Table->Post();
                }
            } else if (Op < 15 && GoToRandomRow()) {
                What = "delete";
                Table->Delete();
            } else if (Op == 15) {
                What = "filter change";
                const char16_t* Filters[] = {u"Amount > 2", u"Amount < 9", u"Id > 3"};
                Table->SetFilter(Filters[Pick(3)]);
                // The filter is on two times in three, so the run also passes through the
                // unfiltered table and through a new filter text that is not in force.
                Table->SetFiltered(Pick(3) != 0);
                Table->First();
            } else if (Op == 16) {
                What = "sort change";
                const char16_t* Orders[] = {u"", u"Amount", u"Amount DESC", u"Id DESC"};
                Table->SetSortOrder(Orders[Pick(4)]);
            } else if (Op == 17) {
                What = Extra ? "extra filter off" : "extra filter on";
                // Extra remembers the one additional filter, so this step alternates between
                // adding and removing it. It works together with the main filter.
                if (Extra) {
                    Table->RemoveExtraFilter(Extra);
                    Extra = nullptr;
                } else {
                    Extra = Table->AddExtraFilter(u"Amount <> 4", nullptr);
                }
            } else if (Op == 18 && Pick(10) == 0) {
                What = "empty table";
                Table->EmptyTable();
            } else {
                What = "two edits with the controls held";
                // Two posts happen before the controls are enabled again, and the totals must
                // include both. The second edit may hit the same row, or find none if the first
                // one left the view.
                Table->DisableControls();
                for (int I = 0; I < 2 && GoToRandomRow(); ++I) {
                    Table->Edit();
                    Table->FieldByName(u"Amount")->SetValue(H.Value(RandomAmount()));
                    Table->Post();
                }
                Table->EnableControls();
            }
            // The recount is an argument, so its walk is over before the function reads the
            // producer's totals.
            ExpectTotalsExact(H, Recount(Table), "step " + std::to_string(Step) + ": " + What);
        }
    }
}

TEST(SumListRunTest, APostThatTakesItsRecordOutOfTheFilterTakesOnlyItsOldValueOut) {
    // Amounts 1, 5, 10 under Amount > 2 total 15; 5 becomes 0.5 and leaves the view: 10, not 20.
    SumListHarness H(TDataSetKind::MemTable);
    H.Open({1, 5, 10});
    H.DataSet->SetFilter(u"Amount > 2");
    H.DataSet->SetFiltered(true);
    H.DataSet->First();
    EXPECT_EQ(H.Totals(), (TTotals{15, 7.5, 2, 2, 0}));
    // After the post the cursor stands on another record, 10. Taking the new value from there
    // would give 15 - 5 + 10 = 20.
    H.SetAmount(2, 0.5);
    EXPECT_EQ(H.Totals(), (TTotals{10, 10, 1, 1, 0}));
    // An append the filter does not let in adds nothing.
    H.DataSet->Append();
    H.DataSet->FieldByName(u"Id")->SetAsInteger(4);
    H.DataSet->FieldByName(u"Amount")->SetValue(test::AmountValue(1));
    H.DataSet->Post();
    EXPECT_EQ(H.Totals(), (TTotals{10, 10, 1, 1, 0}));
    // The hidden rows, two with amount 1 and one with 0.5, are in the table too, and must not
    // disturb the return to zero.
    static_cast<TMemTableKx*>(H.DataSet)->EmptyTable();
    EXPECT_EQ(H.Totals(), (TTotals{0, 0, 0, 0, 0}));
}

// --- Both paths side by side, the master, and a walk that fails ---

TEST(SumListPathsTest, TheInMemoryAndTheWalkPathGiveTheSameTotals) {
    // Two Nulls, a repeated value, a negative one, four decimals and a zero, which counts as a
    // value while Null does not.
    const TAmounts Amounts = {1.25, std::nullopt, 2, 2, -0.5, 7.3333, std::nullopt, 0};
    SumListHarness Mem(TDataSetKind::MemTable);
    SumListHarness Walk(TDataSetKind::Plain);
    Mem.Open(Amounts);
    Walk.Open(Amounts);
    EXPECT_EQ(Mem.Totals(), Walk.Totals());
    EXPECT_EQ(Mem.Item(1)->NotNullRecordCount(), Walk.Item(1)->NotNullRecordCount());
    // This is the running sum behind the average; if it differed between the paths, later posts
    // would drive the averages apart.
    EXPECT_EQ(Mem.Item(1)->SumValueAsSum(), Walk.Item(1)->SumValueAsSum());
    for (SumListHarness* H : {&Mem, &Walk}) {
        H->SetAmount(2, 3);
        H->SetAmount(5, std::nullopt);
    }
    EXPECT_EQ(Mem.Totals(), Walk.Totals());
    // 1.25 + 3 + 2 + 2 + 7.3333 + 0 = 15.5833 over six values gives 2.5972; the two Nulls count as
    // rows only.
    EXPECT_EQ(Walk.Totals(), (TTotals{15.5833, 2.5972, 6, 8, 0}));
}

// A detail dataset follows a master through a data source. The producer totals the detail and also
// hooks the master, since a scroll there changes which detail records there are.
class SumListMasterTest : public ::testing::Test {
protected:
    void SetUp() override {
        Master = test::MakeAmountsDataSet(TDataSetKind::Plain, {1, 2});
        Source = New<TDataSource>(nullptr);
        Source->SetDataSet(Master);
        Detail = static_cast<TPlainDataSet*>(test::MakeAmountsDataSet(TDataSetKind::Plain, {3}));
        Detail->SetMasterSource(Source);
        Producer = New<TDBSumListProducer>(nullptr);
        Producer->SumCollection()->Add()->SetFieldName(u"Amount");
        Producer->OnRecalcAll = [this](TObject*) { ++Recalcs; };
        Producer->SetDataSet(Detail);
    }
    // Frees whatever depends on something else first: the producer, the detail, the source it
    // follows, then the master. Producer and Master are nullptr when a test has freed them.
    void TearDown() override {
        if (Producer) {
            Producer->Free();
        }
        Detail->Free();
        Source->Free();
        if (Master) {
            Master->Free();
        }
    }

    TDataSet* Master = nullptr;
    TDataSource* Source = nullptr;
    TPlainDataSet* Detail = nullptr;
    TDBSumListProducer* Producer = nullptr;
    int Recalcs = 0;
};

TEST_F(SumListMasterTest, AMasterScrollRecalculatesAfterTheMastersOwnHandler) {
    std::vector<std::string> Log;
    // Taken off the datasets for a moment, so that the master's handler is already in its slot
    // when the producer hooks it again.
    Producer->SetActive(false);
    Master->AfterScroll = [&Log](TDataSet*) { Log.push_back("master's own"); };
    Producer->OnRecalcAll = [&Log](TObject*) { Log.push_back("recalc"); };
    Producer->SetActive(true);
    EXPECT_EQ(Producer->MasterDataSet(), Master);
    // Activation recalculates too, and that entry is not part of the check.
    Log.clear();
    Master->Next();
    EXPECT_EQ(Log, (std::vector<std::string>{"master's own", "recalc"}));
    Producer->SetActive(false);
    // Adds one entry, from the master's own handler; a producer still hooked would add a
    // recalculation as well.
    Master->Next();
    EXPECT_EQ(Log.size(), 3u) << "the master's handler is back alone";
}

TEST_F(SumListMasterTest, AFreedMasterIsForgottenAndNothingIsWrittenBackIntoIt) {
    EXPECT_EQ(Producer->MasterDataSet(), Master);
    // The source lets go of the master first, so the producer has to notice the loss of a dataset
    // that the detail no longer leads to.
    Source->SetDataSet(nullptr);
    Master->Free();
    Master = nullptr;
    EXPECT_EQ(Producer->MasterDataSet(), nullptr);
    EXPECT_TRUE(Producer->EventsOverloaded()) << "the detail stays hooked";
    // With the master gone, only the detail is left to unhook.
    Producer->SetActive(false);
    Producer->Free();
    Producer = nullptr;
    EXPECT_FALSE(Detail->AfterScroll);
}

// Changing an item recalculates at once, so the walk's error comes out of SetFieldName. By then
// the dataset must have its controls enabled again, or it would stay frozen for its users.
TEST(SumListFailureTest, AFieldTheDataSetLacksFailsTheWalkAndLeavesItSettled) {
    TDataSet* DataSet = test::MakeAmountsDataSet(TDataSetKind::Plain, {1, 2});
    TDBSumListProducer* Producer = New<TDBSumListProducer>(nullptr);
    Producer->SetDataSet(DataSet);
    int Notified = 0;
    Producer->SumListChanged = [&Notified](TObject*) { ++Notified; };
    TDBSum* Item = Producer->SumCollection()->Add();
    // Adding the item may have notified already; only the failing change is to be counted.
    Notified = 0;
    EXPECT_THROW(Item->SetFieldName(u"Missing"), EDatabaseError);
    EXPECT_FALSE(DataSet->ControlsDisabled());
    EXPECT_GT(Notified, 0) << "the change is announced also when the walk fails";
    Producer->Free();
    DataSet->Free();
}

} // namespace
} // namespace kx
