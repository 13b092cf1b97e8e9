// SumListBench.cpp: a full recalculation of the summary list producer (sum, count and average of
// one field over 1,000,000 rows) by its two paths: aggregates asked of an in-memory table, and a
// walk over a plain dataset record by record; next to SQLite's in-memory database computing SUM,
// COUNT and AVG over the same rows, in the same run.
// Every tenth row has no value (Null). The data are filled once, outside the timing, and each
// benchmark checks its totals once (its first iteration), so a fast wrong answer is never reported
// as a speed.
#include "axisgrid/DBSumListKx.h"
#include "memtable/MTDataStructKx.h"
#include "memtable/MemTableDataKx.h"
#include "memtable/MemTableKx.h"

#include "platform/db/Field.h"
#include "platform/db/FieldDefs.h"
#include "tests/platform/ArrayDataSet.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace kx {
namespace {

constexpr int RowCount = 1'000'000;

// The two producer sources, the SQLite fill and Expected share this rule and AmountOf, so a change
// here reaches the stored rows and the check together.
bool HasAmount(int I) {
    return I % 10 != 0;
}

// Gives 0 to 999, but 0 falls only on rows that HasAmount leaves empty, so the stored amounts run
// from 1 to 999.
int AmountOf(int I) {
    return I % 1000;
}

struct TExpected {
    std::int64_t Sum = 0;
    std::int64_t Count = 0;
};

// Each block of 1,000 rows stores 499,500 less the 49,500 of its empty rows, so the whole run
// gives a Sum of 450,000,000 and a Count of 900,000.
TExpected Expected() {
    TExpected E;
    for (int I = 0; I < RowCount; ++I) {
        if (HasAmount(I)) {
            E.Sum += AmountOf(I);
            ++E.Count;
        }
    }
    return E;
}

// Sum, count and average (scaled by 10,000) as the producer or SQLite reports them.
struct TTotals {
    std::int64_t Sum = 0;
    std::int64_t Count = 0;
    std::int64_t AvgScaled = 0;
};

bool Matches(const TTotals& T) {
    // Worked out on the first call and kept for the later benchmarks.
    static const TExpected E = Expected();
    // Divides by the rows that have a value, not by RowCount: 450,000,000 / 900,000 is 500,
    // compared below as 5,000,000.
    const double Avg = static_cast<double>(E.Sum) / static_cast<double>(E.Count);
    return T.Sum == E.Sum && T.Count == E.Count && std::llround(Avg * 10000.0) == T.AvgScaled;
}

// --- The producer ---

TDBSumListProducer* MakeProducer(TDataSet* DataSet) {
    // Created without an owner, so the caller has to free it.
    TDBSumListProducer* Producer = New<TDBSumListProducer>(nullptr);
    // The order matters: TotalsOf reads the items back by index as sum, count and average.
    const TGroupOperation Ops[] = {goSum, goCount, goAvg};
    for (TGroupOperation Op : Ops) {
        TDBSum* Item = Producer->SumCollection()->Add();
        Item->SetGroupOperation(Op);
        Item->SetFieldName(u"Amount");
    }
    Producer->SetDataSet(DataSet);
    return Producer;
}

TTotals TotalsOf(const TDBSumListProducer& Producer) {
    const TDBSumCollection& Items = *Producer.SumCollection();
    // SumValue carries four decimal places as an integer, so sum and count are divided back to
    // whole numbers (4,500,000,000,000 becomes 450,000,000), while the average stays scaled to
    // keep its fraction.
    return {Items.Items(0)->SumValue().Scaled / 10000, Items.Items(1)->SumValue().Scaled / 10000,
            Items.Items(2)->SumValue().Scaled};
}

TDataSet* FilledMemTable() {
    // The static's initializer fills the table on the first call; later calls return the same
    // table, which stays alive until the process ends.
    static TMemTableKx* Table = [] {
        auto* Result = New<TMemTableKx>(nullptr);
        TMTDataStructKx* Struct = Result->MemTableData()->DataStruct();
        auto* Id = Struct->CreateField<TMTNumericDataFieldKx>();
        Id->SetFieldName(u"Id");
        Id->SetNumericDataType(fdtIntegerKx);
        auto* Amount = Struct->CreateField<TMTNumericDataFieldKx>();
        Amount->SetFieldName(u"Amount");
        Amount->SetNumericDataType(fdtCurrencyKx);
        Result->Open();
        TField* IdField = Result->FieldByName(u"Id");
        TField* AmountField = Result->FieldByName(u"Amount");
        Result->DisableControls();
        for (int I = 0; I < RowCount; ++I) {
            Result->Append();
            IdField->SetAsInteger(I);
            if (HasAmount(I)) {
                // Currency holds ten-thousandths, so an amount of 7 is stored as 70,000.
                AmountField->SetAsCurrency(Currency::FromScaled(AmountOf(I) * 10000LL));
            }
            Result->Post();
        }
        Result->EnableControls();
        Result->First();
        return Result;
    }();
    return Table;
}

TDataSet* FilledPlainDataSet() {
    static test::TArrayDataSet* DataSet = [] {
        auto* Result = New<test::TArrayDataSet>(nullptr);
        Result->FieldDefs().Add(u"Id", ftInteger);
        Result->FieldDefs().Add(u"Amount", ftCurrency);
        Result->Rows().reserve(RowCount);
        for (int I = 0; I < RowCount; ++I) {
            Result->AddRow({Variant(I), HasAmount(I) ? Variant(Currency::FromScaled(AmountOf(I) * 10000LL)) : Null()});
        }
        Result->Open();
        return Result;
    }();
    return DataSet;
}

// The source is a template argument, so each data set gets its own benchmark function. Source()
// runs before the loop, which keeps the fill out of the timing.
template <TDataSet* (*Source)()> void ProducerRecalcAll(benchmark::State& State) {
    TDBSumListProducer* Producer = MakeProducer(Source());
    bool Checked = false;
    for (auto _ : State) {
        Producer->RecalcAll();
        if (!Checked && !Matches(TotalsOf(*Producer))) {
            State.SkipWithError("the totals differ from the rows stored");
            break;
        }
        Checked = true;
        benchmark::DoNotOptimize(Producer->SumCollection()->Items(0)->SumValue().Scaled);
    }
    // Frees the producer alone; the data set belongs to its static and is reused.
    Producer->Free();
    State.SetItemsProcessed(State.iterations() * RowCount);
}

// --- SQLite ---

void Exec(sqlite3* Db, const char* Sql) {
    if (sqlite3_exec(Db, Sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        throw std::runtime_error(sqlite3_errmsg(Db));
    }
}

sqlite3* FilledDatabase() {
    static sqlite3* Db = [] {
        sqlite3* Result = nullptr;
        sqlite3_open(":memory:", &Result);
        Exec(Result, "CREATE TABLE Amounts (Id INTEGER, Amount INTEGER)");
        // One transaction around all inserts, as SQLite would otherwise commit after each row.
        Exec(Result, "BEGIN");
        sqlite3_stmt* Insert = nullptr;
        sqlite3_prepare_v2(Result, "INSERT INTO Amounts VALUES (?, ?)", -1, &Insert, nullptr);
        for (int I = 0; I < RowCount; ++I) {
            sqlite3_bind_int(Insert, 1, I);
            if (HasAmount(I)) {
                sqlite3_bind_int(Insert, 2, AmountOf(I));
            } else {
                // Bindings survive sqlite3_reset, so without this row 10 would store the 9 bound
                // for row 9.
                sqlite3_bind_null(Insert, 2);
            }
            sqlite3_step(Insert);
            sqlite3_reset(Insert);
        }
        sqlite3_finalize(Insert);
        Exec(Result, "COMMIT");
        return Result;
    }();
    return Db;
}

void SqliteSumCountAvg(benchmark::State& State) {
    sqlite3* Db = FilledDatabase();
    sqlite3_stmt* Select = nullptr;
    // SUM, COUNT and AVG of a column skip NULL, which matches the producer's totals. Preparing
    // here leaves parsing out of the timing.
    sqlite3_prepare_v2(Db, "SELECT SUM(Amount), COUNT(Amount), AVG(Amount) FROM Amounts", -1, &Select, nullptr);
    bool Checked = false;
    for (auto _ : State) {
        TTotals T;
        // An aggregate without GROUP BY returns exactly one row; if the step fails, T stays zero
        // and the first check rejects it.
        if (sqlite3_step(Select) == SQLITE_ROW) {
            T = {sqlite3_column_int64(Select, 0), sqlite3_column_int64(Select, 1),
                 std::llround(sqlite3_column_double(Select, 2) * 10000.0)};
        }
        // Comes after the columns are read, since a reset invalidates them, and lets the next step
        // run the query afresh.
        sqlite3_reset(Select);
        if (!Checked && !Matches(T)) {
            State.SkipWithError("the totals differ from the rows stored");
            break;
        }
        Checked = true;
        benchmark::DoNotOptimize(T.Sum);
    }
    sqlite3_finalize(Select);
    State.SetItemsProcessed(State.iterations() * RowCount);
}

BENCHMARK(ProducerRecalcAll<FilledMemTable>)->Name("SumList/InMemoryPath1M")->Unit(benchmark::kMillisecond);
BENCHMARK(ProducerRecalcAll<FilledPlainDataSet>)->Name("SumList/WalkPath1M")->Unit(benchmark::kMillisecond);
BENCHMARK(SqliteSumCountAvg)->Name("SqliteInMemory/SumCountAvg1M")->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kx

// Expands to main, so it has to stand outside the namespaces.
BENCHMARK_MAIN();
