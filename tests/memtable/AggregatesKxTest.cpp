// AggregatesKxTest.cpp: the aggregates of a records view: values over the view's rows with Nulls,
// recomputed as the view changes, Null while inactive or inside an update, and the binding between
// an aggregate field and its item.
#include "memtable/AggregatesKx.h"

#include "memtable/MTDataStructKx.h"
#include "memtable/MemTableDataKx.h"
#include "memtable/MemoryRecordKx.h"
#include "memtable/RecordsListKx.h"
#include "memtable/RecordsViewKx.h"

#include "platform/db/FieldDefs.h"
#include "platform/db/FieldTypes.h"
#include "tests/platform/ArrayDataSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace kx {
namespace {

using test::TArrayDataSet;

// Used as column indexes into the store, so the order must match that of the field definitions
// added in SetUp.
enum { fiID, fiAmount };

// Joins a data set, a record store and a view over that store. The data set carries one aggregate
// field per expression, and the view's aggregates hold one item for each in the same order, so
// tests use a single index for Expressions, Fields and Items.
class AggregatesKxTest : public ::testing::Test {
protected:
    void SetUp() override {
        Table = New<TArrayDataSet>(nullptr);
        Table->FieldDefs().Add(u"ID", ftInteger);
        Table->FieldDefs().Add(u"Amount", ftFloat);
        for (int I = 0; I < Table->FieldDefs().Count(); ++I) {
            Table->FieldDefs().Items(I)->CreateField(Table);
        }
        // The aggregate fields are attached before the view is made, and no test adds an item by
        // hand: the view's items come from these fields.
        for (const char16_t* Text : Expressions) {
            auto* Field = New<TAggregateField>(Table);
            Field->SetFieldName(String(u"Agg") + Text);
            Field->SetExpression(Text);
            Field->SetActive(true);
            Field->SetDataSet(Table);
            Fields.push_back(Field);
        }
        Table->Open();
        Store = New<TMemTableDataKx>(nullptr);
        Store->DataStruct()->BuildStructFromFields(Table->Fields());
        View = New<TRecordsViewKx>(Table);
        View->SetMemTableData(Store);
        // Amounts 10, Null, 4, -2: SUM 12, MIN -2, MAX 10, AVG 4 over the three non-Null values.
        for (const Variant& Amount : {Variant(10), Null(), Variant(4), Variant(-2)}) {
            Append(Amount);
        }
        // Switched on after the rows are in, so the first values come from activation and not from
        // following each added row.
        View->Aggregates()->SetActive(true);
    }
    // The view goes first because it works on both the store and the table.
    void TearDown() override {
        View->Free();
        Store->Free();
        Table->Free();
    }

    // IDs continue from LastId, so SetUp uses 1 to 4 and rows added by a test start at 5.
    void Append(const Variant& Amount) {
        TMemoryRecordKx* Rec = Store->RecordsList()->NewRecord();
        Rec->SetDataValue(fiID, dvvValueKx, Variant(++LastId));
        Rec->SetDataValue(fiAmount, dvvValueKx, Amount);
        Rec->Post();
    }
    // NaN stands for Null.
    std::vector<double> Values() const {
        std::vector<double> Result;
        TMTAggregatesKx* Aggregates = View->Aggregates();
        for (int I = 0; I < Aggregates->Count(); ++I) {
            const Variant& Value = Aggregates->Items(I)->Value();
            Result.push_back(Value.IsNull() ? NAN : Value.AsDouble());
        }
        return Result;
    }
    // NaN is unequal even to itself, so an expected Null needs its own branch. The size check
    // leaves this helper early, which keeps the loop from reading past the shorter list.
    static void ExpectValues(const std::vector<double>& Actual, const std::vector<double>& Expected) {
        ASSERT_EQ(Actual.size(), Expected.size());
        for (std::size_t I = 0; I < Actual.size(); ++I) {
            SCOPED_TRACE(testing::Message() << "aggregate " << I);
            if (std::isnan(Expected[I])) {
                EXPECT_TRUE(std::isnan(Actual[I])) << Actual[I];
            } else {
                EXPECT_DOUBLE_EQ(Actual[I], Expected[I]);
            }
        }
    }

    static constexpr const char16_t* Expressions[] = {u"SUM(Amount)", u"MIN(Amount)", u"MAX(Amount)", u"AVG(Amount)",
                                                      u"COUNT(*)"};
    TArrayDataSet* Table = nullptr;
    TMemTableDataKx* Store = nullptr;
    TRecordsViewKx* View = nullptr;
    std::vector<TAggregateField*> Fields;
    int LastId = 0;
};

TEST_F(AggregatesKxTest, ValuesCoverTheViewsRowsIgnoreNullsAndFollowItsChanges) {
    ASSERT_EQ(View->Aggregates()->Count(), 5);
    // COUNT(*) gives 4 because it counts the row with the Null amount, while AVG divides 12 by
    // only the three amounts present.
    ExpectValues(Values(), {12, -2, 10, 4, 4});

    struct TStep {
        const char* What;
        std::function<void()> Action;
        std::vector<double> Expected;
    };
    // The steps build on one another and cannot be reordered. The filter leaves 10, Null and 4, so
    // SUM is 14, AVG 7 and COUNT 3. Adding 6 gives 20 over three amounts; -50 is filtered out and
    // changes nothing. Deleting record 0 removes the 10 and leaves Null, 4 and 6: SUM 10, MIN 4,
    // MAX 6, AVG 5.
    const TStep Steps[] = {
        {"a filter hides the negative row",
         [&] {
             // Null is tested first, so the row without an amount stays visible and its value is
             // never converted to a number.
             View->OnFilterRecord = [](TMemoryRecordKx* Rec, TMemRecViewKx*) {
                 const Variant Amount = Rec->GetDataValue(fiAmount, dvvValueKx);
                 return Amount.IsNull() || Amount.AsDouble() >= 0;
             };
             View->RefreshFilteredRecsList();
         },
         {14, 4, 10, 7, 3}},
        {"an added row", [&] { Append(Variant(6)); }, {20, 4, 10, 20.0 / 3, 4}},
        {"a hidden added row", [&] { Append(Variant(-50)); }, {20, 4, 10, 20.0 / 3, 4}},
        {"a deleted row", [&] { Store->RecordsList()->DeleteRecord(0); }, {10, 4, 6, 5, 3}},
        {"only Nulls left",
         [&] {
             // One row passes this filter. With no amounts to work on, SUM is 0 but MIN, MAX and
             // AVG are Null, and COUNT(*) still sees the row.
             View->OnFilterRecord = [](TMemoryRecordKx* Rec, TMemRecViewKx*) {
                 return Rec->GetDataValue(fiAmount, dvvValueKx).IsNull();
             };
             View->RefreshFilteredRecsList();
         },
         {0, NAN, NAN, NAN, 1}},
    };
    for (const TStep& Step : Steps) {
        SCOPED_TRACE(Step.What);
        // Recalc is not called here: the values have to follow the view's changes by themselves.
        Step.Action();
        ExpectValues(Values(), Step.Expected);
    }
}

TEST_F(AggregatesKxTest, ValuesAreNullWhileInactiveClosedOrInsideAnUpdate) {
    TMTAggregatesKx* Aggregates = View->Aggregates();
    const std::vector<double> AllNull(5, NAN);

    Aggregates->BeginUpdate();
    // Even an explicit recalculation inside the update must leave the values Null; the one after
    // EndUpdate brings them back.
    Aggregates->Recalc();
    ExpectValues(Values(), AllNull);
    Aggregates->EndUpdate();
    Aggregates->Recalc();
    ExpectValues(Values(), {12, -2, 10, 4, 4});

    Aggregates->Items(0)->SetActive(false);
    // Reset drops the value held so far, and the Recalc after it must not fill in an item that is
    // switched off.
    Aggregates->Items(0)->Reset();
    Aggregates->Recalc();
    EXPECT_TRUE(Aggregates->Items(0)->Value().IsNull());
    EXPECT_FALSE(Aggregates->Items(0)->InUse());

    Aggregates->SetActive(false);
    ExpectValues(Values(), AllNull);
    // Item 0 was switched off above, yet its 12 is expected again: turning the whole collection on
    // brings that item back as well.
    Aggregates->SetActive(true);
    ExpectValues(Values(), {12, -2, 10, 4, 4});

    Table->Close();
    // With the data set closed there is nothing to compute from, although the aggregates are still
    // switched on.
    Aggregates->Recalc();
    ExpectValues(Values(), AllNull);
}

TEST_F(AggregatesKxTest, ItemsAreBoundToTheirFieldsAndRefuseBadExpressions) {
    TMTAggregatesKx* Aggregates = View->Aggregates();
    for (int I = 0; I < Aggregates->Count(); ++I) {
        SCOPED_TRACE(I);
        // The binding is the item's address, stored in the field's handle as an integer.
        EXPECT_EQ(Fields[static_cast<std::size_t>(I)]->Handle(), reinterpret_cast<NativeInt>(Aggregates->Items(I)));
        EXPECT_EQ(Fields[static_cast<std::size_t>(I)]->ResultType(), ftFloat);
        EXPECT_EQ(Aggregates->Items(I)->DisplayName(), String(Expressions[I]));
    }

    TMTAggregateKx* Item = Aggregates->Items(0);
    // A plain field expression without an aggregate function is refused, and the item then counts
    // as not in use until it gets a valid one.
    EXPECT_THROW(Item->SetExpression(u"Amount + 1"), EDatabaseError);
    EXPECT_FALSE(Item->InUse());
    Item->SetExpression(u"SUM(Amount) * 2");
    // Arithmetic on top of an aggregate is allowed: SUM is 12, doubled to 24, with no Recalc
    // needed.
    EXPECT_DOUBLE_EQ(Item->Value().AsDouble(), 24);

    Aggregates->Items(4)->Free();
    // The handle must be cleared when the item goes, or the field would keep the address of a
    // freed object. Clear has to do the same for the remaining four.
    EXPECT_EQ(Fields[4]->Handle(), 0);
    Aggregates->Clear();
    for (TAggregateField* Field : Fields) {
        EXPECT_EQ(Field->Handle(), 0);
    }
}

} // namespace
} // namespace kx
