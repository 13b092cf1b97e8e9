// ViewBench.cpp: a records view over 1,000,000 records filtered by a compiled expression and sorted
// by two fields, next to SQLite's in-memory database answering the same query in the same run.
// The records are loaded once, outside the timing. Both sides report a checksum of the sort keys
// in result order (ties share their keys, so the order among them does not matter), checked once
// against a reference computed in plain C++, so that a fast wrong result is never reported.
#include "memtable/DataSetExprParserKx.h"
#include "memtable/MTDataStructKx.h"
#include "memtable/MemTableDataKx.h"
#include "memtable/MemoryRecordKx.h"
#include "memtable/RecordsListKx.h"
#include "memtable/RecordsViewKx.h"

#include "gridbase/ValueRoutinesKx.h"
#include "platform/db/FieldDefs.h"
#include "tests/platform/ArrayDataSet.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <tuple>
#include <vector>

namespace kx {
namespace {

// Both sides load this many records, the reference loop walks the same numbers, and both
// benchmarks report it as items per iteration, so changing it keeps them comparable.
constexpr int RecordCount = 1'000'000;
constexpr const char16_t* FilterText = u"Amount > 500 AND Grp < 500";
constexpr const char16_t* SortText = u"Grp; Amount DESC";

// Groups run from 0 to 999, so the filter's Grp < 500 keeps half of the records.
int GroupOf(int I) {
    return I % 1000;
}

// Gives 0 to 99999 cents. The product needs 64 bits: 999,999 * 7919 is 7,918,992,081, beyond a
// 32-bit int. Both this and the group repeat every 100,000 records, so each key pair occurs ten
// times and the sort meets real ties.
int CentsOf(int I) {
    return static_cast<int>((static_cast<std::int64_t>(I) * 7919) % 100000);
}

// Cents stay below 100000, so group and cents pack into one number without overlap: group 7 with
// 60000 cents gives 760000. Multiplying by the position makes the sum depend on order as well as
// on content. About 250,000 rows pass the filter, which keeps the sum well inside 64 bits.
std::int64_t KeyChecksum(std::int64_t Position, int Group, int Cents) {
    return Position * (static_cast<std::int64_t>(Group) * 100000 + Cents);
}

std::int64_t ExpectedChecksum() {
    std::vector<std::pair<int, int>> Keys;
    for (int I = 0; I < RecordCount; ++I) {
        // The filter restated in whole cents: 50000 is exactly 500.00 and is left out, as Amount >
        // 500 leaves it out.
        if (CentsOf(I) > 50000 && GroupOf(I) < 500) {
            Keys.emplace_back(GroupOf(I), CentsOf(I));
        }
    }
    // The second members are swapped between the two ties, which makes cents descend within a
    // group: (7, 60000) comes before (7, 51000).
    std::sort(Keys.begin(), Keys.end(),
              [](const auto& A, const auto& B) { return std::tie(A.first, B.second) < std::tie(B.first, A.second); });
    std::int64_t Sum = 0;
    for (std::size_t P = 0; P < Keys.size(); ++P) {
        Sum += KeyChecksum(static_cast<std::int64_t>(P), Keys[P].first, Keys[P].second);
    }
    return Sum;
}

// As a table compares two records: by its parsed sort terms, then by list position.
int CompareByTerms(TMemoryRecordKx* Rec1, TMemoryRecordKx* Rec2, TObject* ParamSort) {
    auto* Terms = static_cast<TOrderByList*>(ParamSort);
    for (int I = 0; I < Terms->Count(); ++I) {
        const TOrderByItemKx* Term = Terms->GetItem(I);
        const TVariantRelationship Rel =
            CompareVariants(Rec1->DataValueRef(Term->MTFieldIndex), Rec2->DataValueRef(Term->MTFieldIndex));
        if (Rel == TVariantRelationship::vrLessThan) {
            // A descending term only flips the sign; equal values fall through to the next term.
            return Term->Desc ? 1 : -1;
        }
        if (Rel == TVariantRelationship::vrGreaterThan) {
            return Term->Desc ? -1 : 1;
        }
    }
    // The position settles full ties, so two different records never compare as equal.
    return Rec1->Index() - Rec2->Index();
}

// The table whose fields the filter expression is compiled against, and its record store.
struct TViewFixture {
    TViewFixture() {
        Table = New<test::TArrayDataSet>(nullptr);
        Table->FieldDefs().Add(u"Id", ftInteger);
        Table->FieldDefs().Add(u"Grp", ftInteger);
        Table->FieldDefs().Add(u"Amount", ftFloat);
        // Fields are created in the order of the definitions, which fixes the indexes 0, 1 and 2
        // used below and in ViewChecksum. They must exist before the store builds its record
        // layout from them.
        for (int I = 0; I < Table->FieldDefs().Count(); ++I) {
            Table->FieldDefs().Items(I)->CreateField(Table);
        }
        Table->Open();
        Store = New<TMemTableDataKx>(nullptr);
        Store->DataStruct()->BuildStructFromFields(Table->Fields());
        TRecordsListKx* List = Store->RecordsList();
        for (int I = 0; I < RecordCount; ++I) {
            TMemoryRecordKx* Rec = List->NewRecord();
            Rec->SetDataValue(0, dvvValueKx, Variant(I));
            Rec->SetDataValue(1, dvvValueKx, Variant(GroupOf(I)));
            Rec->SetDataValue(2, dvvValueKx, Variant(CentsOf(I) * 0.01));
            List->FetchRecord(Rec);
        }
        Filter = New<TDataSetExprParserKx>(Table, dsptFilterKx);
        Filter->ParseExpression(FilterText);
    }
    ~TViewFixture() {
        // Nothing else owns these objects. The filter goes before the table it was compiled
        // against.
        Filter->Free();
        Store->Free();
        Table->Free();
    }

    test::TArrayDataSet* Table = nullptr;
    TMemTableDataKx* Store = nullptr;
    TDataSetExprParserKx* Filter = nullptr;
};

std::int64_t ViewChecksum(const TRecordsViewKx& View) {
    std::int64_t Sum = 0;
    for (int P = 0; P < View.Count(); ++P) {
        const TMemoryRecordKx* Rec = View.GetRec(P);
        // Adding 0.5 before the cast rounds to the nearest cent; a product of 57899.99999999999
        // would otherwise be cut to 57899.
        const int Cents = static_cast<int>(Rec->GetDataValue(2, dvvValueKx).AsDouble() * 100 + 0.5);
        Sum += KeyChecksum(P, Rec->GetDataValue(1, dvvValueKx).AsInteger(), Cents);
    }
    return Sum;
}

void ViewFilterAndSort(benchmark::State& State) {
    TViewFixture Fixture;
    const std::int64_t Expected = ExpectedChecksum();
    bool Checked = false;
    for (auto _ : State) {
        State.PauseTiming();
        // Each iteration gets a new view, so no filtered list or order carries over; creating and
        // attaching it is not timed.
        auto* View = New<TRecordsViewKx>(static_cast<TDataSet*>(Fixture.Table));
        View->OnCompareRecords = &CompareByTerms;
        View->SetKeyedSort(true);
        View->SetMemTableData(Fixture.Store);
        State.ResumeTiming();

        TDataSetExprParserKx* Filter = Fixture.Filter;
        View->OnFilterRecord = [Filter](TMemoryRecordKx* Rec, TMemRecViewKx*) {
            return Filter->IsCurRecordInFilter(Rec);
        };
        // The timed work is this filter pass and then the sort, which also parses the sort text.
        View->RefreshFilteredRecsList();
        View->SetSortOrder(SortText);

        State.PauseTiming();
        // Once Checked is set, the short circuit skips the checksum walk in later iterations.
        if (!Checked && ViewChecksum(*View) != Expected) {
            View->Free();
            State.SkipWithError("the view's rows differ from the reference");
            return;
        }
        Checked = true;
        View->Free();
        State.ResumeTiming();
    }
    State.SetItemsProcessed(State.iterations() * RecordCount);
}

void Exec(sqlite3* Db, const char* Sql) {
    if (sqlite3_exec(Db, Sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        throw std::runtime_error(sqlite3_errmsg(Db));
    }
}

sqlite3* MakeDatabase() {
    sqlite3* Db = nullptr;
    sqlite3_open(":memory:", &Db);
    Exec(Db, "CREATE TABLE T (Id INTEGER, Grp INTEGER, Amount REAL)");
    // One transaction around all inserts avoids a commit per row.
    Exec(Db, "BEGIN");
    sqlite3_stmt* Insert = nullptr;
    sqlite3_prepare_v2(Db, "INSERT INTO T VALUES (?, ?, ?)", -1, &Insert, nullptr);
    for (int I = 0; I < RecordCount; ++I) {
        sqlite3_bind_int(Insert, 1, I);
        sqlite3_bind_int(Insert, 2, GroupOf(I));
        sqlite3_bind_double(Insert, 3, CentsOf(I) * 0.01);
        sqlite3_step(Insert);
        // A stepped statement must be reset before it can be bound again for the next row.
        sqlite3_reset(Insert);
    }
    sqlite3_finalize(Insert);
    Exec(Db, "COMMIT");
    return Db;
}

void SqliteFilterAndSort(benchmark::State& State) {
    sqlite3* Db = MakeDatabase();
    const std::int64_t Expected = ExpectedChecksum();
    bool Checked = false;
    for (auto _ : State) {
        sqlite3_stmt* Select = nullptr;
        sqlite3_prepare_v2(Db, "SELECT Grp, Amount FROM T WHERE Amount > 500 AND Grp < 500 ORDER BY Grp, Amount DESC",
                           -1, &Select, nullptr);
        std::int64_t Sum = 0;
        std::int64_t Position = 0;
        // SQLite does its filtering and sorting while being stepped, so reading the rows belongs
        // to the timed query, as does preparing it.
        while (sqlite3_step(Select) == SQLITE_ROW) {
            const int Cents = static_cast<int>(sqlite3_column_double(Select, 1) * 100 + 0.5);
            Sum += KeyChecksum(Position++, sqlite3_column_int(Select, 0), Cents);
        }
        sqlite3_finalize(Select);
        if (!Checked && Sum != Expected) {
            State.SkipWithError("SQLite's rows differ from the reference");
            // Leaves the loop rather than the function, so the database is still closed.
            break;
        }
        Checked = true;
        benchmark::DoNotOptimize(Sum);
    }
    sqlite3_close(Db);
    State.SetItemsProcessed(State.iterations() * RecordCount);
}

BENCHMARK(ViewFilterAndSort)->Name("RecordsView/Filter1MAndSortByTwoFields")->Unit(benchmark::kMillisecond);
BENCHMARK(SqliteFilterAndSort)->Name("SqliteInMemory/Filter1MAndSortByTwoFields")->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kx

BENCHMARK_MAIN();
