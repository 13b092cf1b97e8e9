// MemoryBench.cpp: the memory that 1,000,000 records of five fields take in a record store, in an
// opened table (the store and the table's view over it), and in SQLite's in-memory database, all
// measured in one run as the growth of the heap in use (malloc's own count, so every side is
// measured alike). Each side checks once that it holds the rows it was given.
#include "bench/memtable/FiveFieldRows.h"
#include "memtable/MTDataStructKx.h"
#include "memtable/MemTableDataKx.h"
#include "memtable/MemTableKx.h"
#include "memtable/MemoryRecordKx.h"
#include "memtable/RecordsListKx.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>

#include <cstdint>
#include <stdexcept>
#include <string>

namespace kx {
namespace {

// Measures memory by reading the heap in use, building a million rows, and reading it again. The
// three workloads hold the rows in a bare store, in a table opened over such a store, and in an
// SQLite database. FillStore serves the first two, so they differ by what the table adds; the
// SQLite loop stores the same five values. The second reading comes before the row check and the
// release, since either could change the heap.
constexpr int RecordCount = 1'000'000;

std::int64_t HeapInUse() {
    const struct mallinfo2 Info = mallinfo2();
    // Large blocks that malloc maps separately are counted in hblkhd and not in uordblks, so both
    // are needed to see big arrays.
    return static_cast<std::int64_t>(Info.uordblks + Info.hblkhd);
}

void Report(benchmark::State& State, std::int64_t Bytes) {
    // For 104,857,600 bytes this shows 100 MiB and about 104.9 bytes per row. Assigning the
    // counter replaces the value from an earlier iteration.
    State.counters["MiB"] = static_cast<double>(Bytes) / (1024.0 * 1024.0);
    State.counters["BytesPerRow"] = static_cast<double>(Bytes) / RecordCount;
}

std::string NameOf(int I) {
    return "Item " + std::to_string(I);
}

void FillStore(TMemTableDataKx* Store) {
    // Fields first, then records: the numbers 0 to 4 below follow the order in which
    // DefineFiveFields creates them.
    DefineFiveFields(Store->DataStruct());
    TRecordsListKx* List = Store->RecordsList();
    for (int I = 0; I < RecordCount; ++I) {
        TMemoryRecordKx* Rec = List->NewRecord();
        Rec->SetDataValue(0, dvvValueKx, Variant(I));
        Rec->SetDataValue(1, dvvValueKx, Variant(AnsiString(NameOf(I))));
        Rec->SetDataValue(2, dvvValueKx, Variant(I * 0.25));
        // The day repeats every 365 records: record 366 holds 45001.
        Rec->SetDataValue(3, dvvValueKx, VarFromDateTime(45000.0 + I % 365));
        Rec->SetDataValue(4, dvvValueKx, Variant(I % 3 == 0));
        List->FetchRecord(Rec);
    }
}

void StoreMemory(benchmark::State& State) {
    for (auto _ : State) {
        // Read before the store exists, so the store object and its field definitions count too,
        // not just the rows.
        const std::int64_t Before = HeapInUse();
        auto* Store = New<TMemTableDataKx>(nullptr);
        FillStore(Store);
        // The temporaries of FillStore are gone by now, so the difference is what the filled store
        // keeps.
        const std::int64_t Used = HeapInUse() - Before;
        if (Store->RecordsList()->Count() != RecordCount) {
            State.SkipWithError("the store does not hold every row");
        }
        Store->Free();
        Report(State, Used);
    }
}

void TableMemory(benchmark::State& State) {
    for (auto _ : State) {
        const std::int64_t Before = HeapInUse();
        TMemTableKx* Table = New<TMemTableKx>(nullptr);
        Table->SetOptions({mtoPersistentStructKx});
        // The rows go straight into the table's store without Append and Post. Open then works
        // over the full store, and what it allocates is part of the measured growth.
        FillStore(Table->MemTableData());
        Table->Open();
        const std::int64_t Used = HeapInUse() - Before;
        // The count is asked of the table rather than of its store, so it checks that the opened
        // table presents the rows.
        if (Table->RecordCount() != RecordCount) {
            State.SkipWithError("the table does not show every row");
        }
        Table->Free();
        Report(State, Used);
    }
}

void Exec(sqlite3* Db, const char* Sql) {
    if (sqlite3_exec(Db, Sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        throw std::runtime_error(sqlite3_errmsg(Db));
    }
}

void SqliteMemory(benchmark::State& State) {
    for (auto _ : State) {
        // Taken before the connection is opened, so SQLite's own structures are included, as the
        // table object is above.
        const std::int64_t Before = HeapInUse();
        sqlite3* Db = nullptr;
        sqlite3_open(":memory:", &Db);
        Exec(Db, "CREATE TABLE T (Id INTEGER, Name TEXT, Price REAL, Day REAL, Flag INTEGER)");
        Exec(Db, "BEGIN");
        sqlite3_stmt* Insert = nullptr;
        sqlite3_prepare_v2(Db, "INSERT INTO T VALUES (?, ?, ?, ?, ?)", -1, &Insert, nullptr);
        for (int I = 0; I < RecordCount; ++I) {
            const std::string Name = NameOf(I);
            sqlite3_bind_int(Insert, 1, I);
            // Name is destroyed at the end of each turn, so SQLite has to take its own copy.
            sqlite3_bind_text(Insert, 2, Name.data(), static_cast<int>(Name.size()), SQLITE_TRANSIENT);
            sqlite3_bind_double(Insert, 3, I * 0.25);
            sqlite3_bind_double(Insert, 4, 45000.0 + I % 365);
            sqlite3_bind_int(Insert, 5, I % 3 == 0 ? 1 : 0);
            sqlite3_step(Insert);
            sqlite3_reset(Insert);
        }
        // Released before the second reading, so the insert statement does not count as memory of
        // the rows.
        sqlite3_finalize(Insert);
        Exec(Db, "COMMIT");
        const std::int64_t Used = HeapInUse() - Before;
        sqlite3_stmt* Count = nullptr;
        sqlite3_prepare_v2(Db, "SELECT COUNT(*) FROM T", -1, &Count, nullptr);
        // The counting statement is prepared after the reading for the same reason; its memory
        // stays out of the result.
        if (sqlite3_step(Count) != SQLITE_ROW || sqlite3_column_int(Count, 0) != RecordCount) {
            State.SkipWithError("SQLite does not hold every row");
        }
        sqlite3_finalize(Count);
        sqlite3_close(Db);
        Report(State, Used);
    }
}

// One iteration is enough, as the result is the counters and not the time, and each iteration
// would build the million rows again.
BENCHMARK(StoreMemory)->Name("RecordStore/Hold1MFiveFieldRows")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(TableMemory)->Name("MemTable/Open1MFiveFieldRows")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(SqliteMemory)->Name("SqliteInMemory/Hold1MFiveFieldRows")->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kx

BENCHMARK_MAIN();
