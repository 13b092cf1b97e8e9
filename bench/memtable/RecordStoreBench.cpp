// RecordStoreBench.cpp: appending 1,000,000 records of five fields to a record store and reading
// them back, next to the same work on SQLite's in-memory database in the same run.
// Both sides store the same values and answer the same checksum, which each benchmark checks once
// (its first iteration) so that a fast wrong result is never reported as a speed.
#include "bench/memtable/FiveFieldRows.h"
#include "memtable/MTDataStructKx.h"
#include "memtable/MemTableDataKx.h"
#include "memtable/MemoryRecordKx.h"
#include "memtable/RecordsListKx.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdint>
#include <stdexcept>
#include <string>

namespace kx {
namespace {

// Appends a million records and reads them all back, on the record store and on SQLite, folding
// each record read into a checksum. RowOf supplies the values for both sides and for the
// reference, and ChecksumOf is the single place that says how a record counts, so the three totals
// can be compared. Each workload creates and frees its own storage, so that work is timed with the
// rest. AppendAndRead compares the first total and reports the rate.
constexpr int RecordCount = 1'000'000;

// The five values of record I, and what a reader adds to the checksum for them.
struct TRow {
    int Id;
    std::string Name;
    double Price;
    double Day;
    bool Flag;
};

TRow RowOf(int I) {
    // Record 7 is "Item 7", 1.75, 45007 and false. Multiples of a quarter are exact in binary, so
    // a price can be stored and read back without rounding.
    return {I, "Item " + std::to_string(I), I * 0.25, 45000.0 + I % 365, I % 3 == 0};
}

std::int64_t ChecksumOf(int Id, std::size_t NameLength, double Price, double Day, bool Flag) {
    // Multiplying the price by 4 gives a whole number again, so the cast cuts nothing off. Record
    // 7 adds 7 + 6 + 7 + 45007 + 0 = 45027, with a share from each field except the false flag.
    return Id + static_cast<std::int64_t>(NameLength) + static_cast<std::int64_t>(Price * 4) +
           static_cast<std::int64_t>(Day) + (Flag ? 1 : 0);
}

std::int64_t ExpectedChecksum() {
    // The identifiers alone add up to about 500 billion, far beyond 32 bits.
    std::int64_t Sum = 0;
    for (int I = 0; I < RecordCount; ++I) {
        const TRow Row = RowOf(I);
        Sum += ChecksumOf(Row.Id, Row.Name.size(), Row.Price, Row.Day, Row.Flag);
    }
    return Sum;
}

TMemTableDataKx* MakeStore() {
    auto* Store = New<TMemTableDataKx>(nullptr);
    // The fields must exist before the first record, whose values are set by field number. The
    // caller frees the store.
    DefineFiveFields(Store->DataStruct());
    return Store;
}

std::int64_t StoreAppendAndRead() {
    TMemTableDataKx* Store = MakeStore();
    TRecordsListKx* List = Store->RecordsList();
    for (int I = 0; I < RecordCount; ++I) {
        // Not const, because the name is moved into its Variant below; Row.Name must not be read
        // after that.
        TRow Row = RowOf(I);
        TMemoryRecordKx* Rec = List->NewRecord();
        Rec->SetDataValue(0, dvvValueKx, Variant(Row.Id));
        Rec->SetDataValue(1, dvvValueKx, Variant(std::move(Row.Name)));
        Rec->SetDataValue(2, dvvValueKx, Variant(Row.Price));
        Rec->SetDataValue(3, dvvValueKx, VarFromDateTime(Row.Day));
        Rec->SetDataValue(4, dvvValueKx, Variant(Row.Flag));
        // Posted only once all five values are set. The read loop then walks the list by position.
        Rec->Post();
    }
    std::int64_t Sum = 0;
    // Bounded by the list's own count and not by RecordCount, so a missing record shows up as a
    // smaller checksum.
    for (int I = 0; I < List->Count(); ++I) {
        const TMemoryRecordKx* Rec = List->GetRec(I);
        // The values are read through the types they were written with, and the name as narrow
        // text, so its length is in bytes like SQLite's.
        Sum += ChecksumOf(Rec->GetDataValue(0, dvvValueKx).AsInteger(),
                          Rec->GetDataValue(1, dvvValueKx).AsAnsiString().size(),
                          Rec->GetDataValue(2, dvvValueKx).AsDouble(), Rec->GetDataValue(3, dvvValueKx).AsDateTime(),
                          Rec->GetDataValue(4, dvvValueKx).AsBoolean());
    }
    Store->Free();
    return Sum;
}

void Exec(sqlite3* Db, const char* Sql) {
    if (sqlite3_exec(Db, Sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        throw std::runtime_error(sqlite3_errmsg(Db));
    }
}

std::int64_t SqliteAppendAndRead() {
    sqlite3* Db = nullptr;
    sqlite3_open(":memory:", &Db);
    Exec(Db, "CREATE TABLE T (Id INTEGER, Name TEXT, Price REAL, Day REAL, Flag INTEGER)");
    // A single transaction covers the million inserts; otherwise each would commit on its own.
    Exec(Db, "BEGIN");
    sqlite3_stmt* Insert = nullptr;
    sqlite3_prepare_v2(Db, "INSERT INTO T VALUES (?, ?, ?, ?, ?)", -1, &Insert, nullptr);
    for (int I = 0; I < RecordCount; ++I) {
        const TRow Row = RowOf(I);
        sqlite3_bind_int(Insert, 1, Row.Id);
        // Row lasts for one turn of the loop, so SQLite must copy the name.
        sqlite3_bind_text(Insert, 2, Row.Name.data(), static_cast<int>(Row.Name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_double(Insert, 3, Row.Price);
        sqlite3_bind_double(Insert, 4, Row.Day);
        sqlite3_bind_int(Insert, 5, Row.Flag ? 1 : 0);
        sqlite3_step(Insert);
        sqlite3_reset(Insert);
    }
    sqlite3_finalize(Insert);
    Exec(Db, "COMMIT");
    sqlite3_stmt* Select = nullptr;
    // No order is requested, since a sum does not depend on the order in which rows arrive.
    sqlite3_prepare_v2(Db, "SELECT Id, Name, Price, Day, Flag FROM T", -1, &Select, nullptr);
    std::int64_t Sum = 0;
    while (sqlite3_step(Select) == SQLITE_ROW) {
        // The flag was stored as 1 or 0 and is turned back into a bool, so it adds to the checksum
        // just as it does in the store's loop.
        Sum += ChecksumOf(sqlite3_column_int(Select, 0), static_cast<std::size_t>(sqlite3_column_bytes(Select, 1)),
                          sqlite3_column_double(Select, 2), sqlite3_column_double(Select, 3),
                          sqlite3_column_int(Select, 4) != 0);
    }
    sqlite3_finalize(Select);
    sqlite3_close(Db);
    return Sum;
}

template <std::int64_t (*Work)()> void AppendAndRead(benchmark::State& State) {
    // Computed ahead of the loop to keep a million string constructions out of the timing.
    const std::int64_t Expected = ExpectedChecksum();
    bool Checked = false;
    for (auto _ : State) {
        const std::int64_t Sum = Work();
        // Checked on the first iteration only; a mismatch ends the benchmark with an error in
        // place of a rate.
        if (!Checked && Sum != Expected) {
            State.SkipWithError("the records read back differ from those appended");
            return;
        }
        Checked = true;
        benchmark::DoNotOptimize(Sum);
    }
    // One item is one record both appended and read back, so an iteration counts 1,000,000 items.
    State.SetItemsProcessed(State.iterations() * RecordCount);
}

BENCHMARK(AppendAndRead<StoreAppendAndRead>)->Name("RecordStore/Append1MAndRead")->Unit(benchmark::kMillisecond);
BENCHMARK(AppendAndRead<SqliteAppendAndRead>)->Name("SqliteInMemory/Append1MAndRead")->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kx

BENCHMARK_MAIN();
