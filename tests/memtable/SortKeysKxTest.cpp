// SortKeysKxTest.cpp: the sort on copied-out keys against a plain comparison sort by the table's
// own CompareRecords, over random rows (fixed seeds): several terms ascending and descending, Null
// and Unassigned values, many equal keys, texts in both cases, texts sharing beginnings longer than
// one key holds, differing only in length or in a zero code unit, 8-bit (the code page's Cyrillic
// included) and UTF-16 texts (characters beyond the code page and surrogate pairs included),
// integers of both widths to their limits, floating numbers with -0 and 0, infinities and NaN of
// both signs, and date-times. The keyed
// sort must give exactly the comparison sort's order, whether the records come in list order or
// shuffled, and a table sorted through its view (whole or filtered) must show that order.
#include "memtable/SortKeysKx.h"

#include "MemTableKxTestSupport.h"
#include "memtable/MemoryRecordKx.h"
#include "memtable/RecordsListKx.h"
#include "memtable/RecordsViewKx.h"
#include "tests/support/PropertySeeds.h"

#include "platform/rtl/Variant.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <unordered_map>
#include <vector>

namespace kx {
namespace {

enum { fiInt, fiLarge, fiReal, fiDay, fiName, fiWide };
const char16_t* const FieldNames[] = {u"Int", u"Large", u"Real", u"Day", u"Name", u"Wide"};

// How varied a column's values are: Many gives long runs of equal keys only in the texts' beginnings.
enum class TSpreadKx { Many, Few };

class SortKeysKxTest : public ::testing::Test {
protected:
    void SetUp() override {
        Table = test::MakeTable(u"Keys");
        test::AddInteger(Table, FieldNames[fiInt]);
        AddNumber(FieldNames[fiLarge], fdtLargeintKx);
        AddNumber(FieldNames[fiReal], fdtFloatKx);
        auto* Day = Table->MemTableData()->DataStruct()->CreateField<TMTDateTimeDataFieldKx>();
        Day->SetFieldName(FieldNames[fiDay]);
        Day->SetDateTimeDataType(fdtDateTimeKx);
        test::AddString(Table, FieldNames[fiName], 40, false);
        test::AddString(Table, FieldNames[fiWide], 40, true);
    }
    void TearDown() override { Table->Free(); }

    void AddNumber(const char16_t* Name, TNumericDataFieldTypesKx Type) {
        auto* Field = Table->MemTableData()->DataStruct()->CreateField<TMTNumericDataFieldKx>();
        Field->SetFieldName(Name);
        Field->SetNumericDataType(Type);
    }

    // Null and Unassigned now and then, else what Make gives.
    template <class TMake> Variant ValueOr(TMake Make) {
        const unsigned Roll = Random() % 100;
        if (Roll < 6) {
            return Null();
        }
        return Roll < 9 ? Variant() : Make();
    }

    template <class T, std::size_t N> T Pick(const T (&Values)[N]) { return Values[Random() % N]; }

    String TextOf(bool Wide) {
        static const char16_t* const Heads[] = {u"",
                                                u"a",
                                                u"A",
                                                u"ab",
                                                u"aB",
                                                u"Ab",
                                                u"b",
                                                u"\u0401\u043B\u043A\u0430",
                                                u"\u0451\u043B\u043A\u0430",
                                                u"\u0435",
                                                u"\u042F\u043C\u0430",
                                                u"common beginning ",
                                                u"common beginning",
                                                u"Common Beginning "};
        static const char16_t* const Tails[] = {u"", u"0", u"00", u"1", u"x", u"X", u"\u0451", u"\u0401", u" "};
        String Text = Heads[Random() % (Spread == TSpreadKx::Few ? 3 : std::size(Heads))];
        switch (Random() % 5) {
        case 0:
            break;
        case 1:
            Text += Pick(Tails);
            break;
        case 2:
            // Equal to the text without it but for its length, or for what follows it.
            Text += Char(0);
            Text += Pick(Tails);
            break;
        default:
            for (unsigned K = Random() % 7; K > 0; --K) {
                Text += Pick(Tails);
            }
            break;
        }
        if (Wide && Random() % 6 == 0) {
            Text += Random() % 2 == 0 ? u"\u4E2D" : Random() % 2 == 0 ? u"\U0001F600" : u"\uFFFD";
        }
        return Text;
    }

    void FillRows(int Rows, TSpreadKx ASpread) {
        Spread = ASpread;
        const bool Few = Spread == TSpreadKx::Few;
        TRecordsListKx* List = Table->MemTableData()->RecordsList();
        static const int Ints[] = {std::numeric_limits<int>::min(), -1000000, -7, -1, 0, 1, 2, 7, 1000000,
                                   std::numeric_limits<int>::max()};
        constexpr Int64 Least = std::numeric_limits<Int64>::min();
        constexpr Int64 Most = std::numeric_limits<Int64>::max();
        static const Int64 Larges[] = {Least, Least + 1, -(Int64(1) << 40), -1, 0, 1, Int64(1) << 40, Most - 1, Most};
        constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
        static const double Reals[] = {-HUGE_VAL, -1e300, -2.5,  -0.0,     0.0, 5e-324,
                                       1e-300,    2.5,    1e300, HUGE_VAL, NaN, -NaN};
        for (int I = 0; I < Rows; ++I) {
            TMemoryRecordKx* Rec = List->NewRecord();
            Rec->SetDataValue(fiInt, dvvValueKx, ValueOr([&] {
                                  return Variant(Few                 ? static_cast<int>(Random() % 3) - 1
                                                 : Random() % 2 == 0 ? Pick(Ints)
                                                                     : static_cast<int>(Random() % 101) - 50);
                              }));
            Rec->SetDataValue(fiLarge, dvvValueKx, ValueOr([&] {
                                  return Variant(Few                 ? Int64(Random() % 2)
                                                 : Random() % 2 == 0 ? Pick(Larges)
                                                                     : Int64(Random() % 7) - 3);
                              }));
            Rec->SetDataValue(fiReal, dvvValueKx, ValueOr([&] {
                                  return Variant(Few                 ? (Random() % 2 == 0 ? -0.0 : 0.0)
                                                 : Random() % 2 == 0 ? Pick(Reals)
                                                                     : (static_cast<int>(Random() % 41) - 20) * 0.5);
                              }));
            Rec->SetDataValue(fiDay, dvvValueKx, ValueOr([&] {
                                  return VarFromDateTime(Few ? 45000.0 : (static_cast<int>(Random() % 21) - 4) * 0.25);
                              }));
            Rec->SetDataValue(fiName, dvvValueKx, ValueOr([&] { return Variant(TextOf(false)); }));
            Rec->SetDataValue(fiWide, dvvValueKx, ValueOr([&] { return Variant(TextOf(true)); }));
            List->FetchRecord(Rec);
        }
        Table->Open();
    }

    // One to three terms, each ascending or descending.
    String RandomSortOrder() {
        String Order;
        for (unsigned Terms = 1 + Random() % 3; Terms > 0; --Terms) {
            Order += String(Order.empty() ? u"" : u"; ") + Pick(FieldNames) + (Random() % 2 == 0 ? u" DESC" : u"");
        }
        return Order;
    }

    TRecordsViewKx* View() const { return Table->RecordsView(); }

    // The plain comparison sort the keyed one stands in for: the table's CompareRecords, pair by pair.
    std::vector<TMemoryRecordKx*> SortedByComparing(std::vector<TMemoryRecordKx*> Recs) const {
        std::stable_sort(Recs.begin(), Recs.end(), [this](TMemoryRecordKx* A, TMemoryRecordKx* B) {
            return View()->OnCompareRecords(A, B, View()->OrderByList()) < 0;
        });
        return Recs;
    }

    std::vector<TMemoryRecordKx*> ShownRecords() const {
        std::vector<TMemoryRecordKx*> Shown;
        for (int I = 0; I < View()->Count(); ++I) {
            Shown.push_back(View()->GetRec(I));
        }
        return Shown;
    }

    // The table sorted by Order through its view, then the keyed sort alone from list order (with
    // each record's new place) and from shuffled records: all equal to the comparison sort.
    void ExpectKeyedSortsEqualComparing(const String& Order) {
        SCOPED_TRACE(test::Utf8(Order));
        Table->SetSortOrder(Order);
        const std::vector<TMemoryRecordKx*> InList = Table->MemTableData()->RecordsList()->Records();
        std::vector<TMemoryRecordKx*> Expected = SortedByComparing(InList);
        if (View()->Count() < static_cast<int>(InList.size())) {
            Expected = SortedByComparing(ShownRecords());
        }
        ASSERT_EQ(ShownRecords(), Expected) << "the table's view";
        // Each shown row knows its place in the full list in sort order.
        const std::vector<TMemoryRecordKx*> All = SortedByComparing(InList);
        std::unordered_map<const TMemoryRecordKx*, int> PlaceOf;
        for (std::size_t Place = 0; Place < All.size(); ++Place) {
            PlaceOf[All[Place]] = static_cast<int>(Place);
        }
        for (int Row = 0; Row < View()->Count(); Row += 7) {
            ASSERT_EQ(View()->GetRecordView(Row)->InSortedListIndex(), PlaceOf[View()->GetRec(Row)]) << "row " << Row;
        }

        std::vector<TMemoryRecordKx*> Recs = InList;
        std::vector<int> PlaceOfRow;
        ASSERT_TRUE(SortRecordsByKeys(Recs, *View()->OrderByList(), true, &PlaceOfRow));
        ASSERT_EQ(Recs, All) << "from list order";
        for (std::size_t Row = 0; Row < InList.size(); ++Row) {
            ASSERT_EQ(Recs[static_cast<std::size_t>(PlaceOfRow[Row])], InList[Row]) << "new place of row " << Row;
        }

        Recs = InList;
        std::shuffle(Recs.begin(), Recs.end(), Random);
        ASSERT_TRUE(SortRecordsByKeys(Recs, *View()->OrderByList(), false));
        ASSERT_EQ(Recs, All) << "from shuffled records";
    }

    TMemTableKx* Table = nullptr;
    std::mt19937 Random{87};
    TSpreadKx Spread = TSpreadKx::Many;
};

TEST_F(SortKeysKxTest, RandomRowsSortByKeysAsByComparingRecords) {
    FillRows(3000, TSpreadKx::Many);
    for (const char16_t* Order :
         {u"Int", u"Name", u"Wide DESC", u"Real; Day DESC", u"Large DESC; Name; Int", u"Day; Wide; Real DESC"}) {
        ASSERT_NO_FATAL_FAILURE(ExpectKeyedSortsEqualComparing(Order));
    }
    for (int Round = 0; Round < test::PropertyStepsOr(12); ++Round) {
        ASSERT_NO_FATAL_FAILURE(ExpectKeyedSortsEqualComparing(RandomSortOrder()));
    }
}

// Long runs of equal keys go on to later terms and deeper into the texts in large ranges.
TEST_F(SortKeysKxTest, RowsOfFewDistinctValuesSortByKeysAsByComparingRecords) {
    FillRows(6000, TSpreadKx::Few);
    for (const char16_t* Order :
         {u"Int; Name DESC; Large", u"Name; Real DESC; Wide", u"Day; Real; Int DESC; Wide DESC"}) {
        ASSERT_NO_FATAL_FAILURE(ExpectKeyedSortsEqualComparing(Order));
    }
    for (int Round = 0; Round < test::PropertyStepsOr(6); ++Round) {
        ASSERT_NO_FATAL_FAILURE(ExpectKeyedSortsEqualComparing(RandomSortOrder()));
    }
}

// A range too large for the processor's caches is first put in buckets by its highest byte.
TEST_F(SortKeysKxTest, ManyRowsSortByKeysAsByComparingRecords) {
    FillRows(80000, TSpreadKx::Many);
    for (const char16_t* Order : {u"Large DESC; Int", u"Name; Real"}) {
        ASSERT_NO_FATAL_FAILURE(ExpectKeyedSortsEqualComparing(Order));
    }
}

// The scratch block is sized for every part a sort takes, each aligned: five text terms with rows
// without a value, over a row count that leaves most padding after each part, once took more than
// the block held.
TEST_F(SortKeysKxTest, ManyTextTermsWithMissingValuesFitTheirScratch) {
    FillRows(65, TSpreadKx::Many);
    for (const char16_t* Order : {u"Name; Wide; Name DESC; Wide DESC; Name", u"Wide; Name; Wide; Name; Wide; Name"}) {
        ASSERT_NO_FATAL_FAILURE(ExpectKeyedSortsEqualComparing(Order));
    }
}

// A filtered view sorts only the rows it shows, from the order of the sort before.
TEST_F(SortKeysKxTest, AFilteredViewSortsByKeysAsByComparingRecords) {
    FillRows(3000, TSpreadKx::Many);
    Table->SetFilter(u"Int >= 0");
    Table->SetFiltered(true);
    ASSERT_LT(View()->Count(), 3000);
    for (int Round = 0; Round < 10; ++Round) {
        ASSERT_NO_FATAL_FAILURE(ExpectKeyedSortsEqualComparing(RandomSortOrder()));
    }
}

// A text under a case-insensitive term is not copied out: the records stay as they were, and the
// table sorts them pair by pair.
TEST_F(SortKeysKxTest, ACaseInsensitiveTextTermDeclinesAndTheTableStillSorts) {
    FillRows(500, TSpreadKx::Many);
    TMemTableOptionsKx Options = Table->Options();
    Options.Include(mtoTextFieldsCaseInsensitive);
    Table->SetOptions(Options);
    Table->SetSortOrder(u"Name; Int");
    const std::vector<TMemoryRecordKx*> InList = Table->MemTableData()->RecordsList()->Records();
    std::vector<TMemoryRecordKx*> Recs = InList;
    EXPECT_FALSE(SortRecordsByKeys(Recs, *View()->OrderByList(), true));
    EXPECT_EQ(Recs, InList);
    EXPECT_EQ(ShownRecords(), SortedByComparing(InList));
}

} // namespace
} // namespace kx
