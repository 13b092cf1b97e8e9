// SortFilterBench.cpp: an in-memory table of 1,000,000 rows sorted by a field, measured for one
// posted edit that moves a row (the view places that row again; it must not re-sort everything)
// and for a change of its filter text, each next to SQLite's in-memory database doing the same
// (an indexed update, a filtered query) in the same run. Rows are loaded once, outside the timing.
// Each side checks its result once against a value computed in plain C++.
#include "memtable/MTDataStructKx.h"
#include "memtable/MemTableDataKx.h"
#include "memtable/MemTableKx.h"
#include "memtable/MemoryRecordKx.h"
#include "memtable/RecordsListKx.h"

#include "platform/db/Field.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <stdexcept>

namespace kx {
namespace {

constexpr int RecordCount = 1'000'000;
constexpr int EditedRow = RecordCount / 2; // 1-based row of the edited record

int NumOf(int I) {
    return static_cast<int>((static_cast<long long>(I) * 7919) % RecordCount);
}

int CountBelow(int Limit) {
    int Count = 0;
    for (int I = 0; I < RecordCount; ++I) {
        Count += NumOf(I) < Limit ? 1 : 0;
    }
    return Count;
}

// Id and Num, filled straight into the store and opened sorted by Num.
TMemTableKx* MakeTable() {
    TMemTableKx* Table = New<TMemTableKx>(nullptr);
    Table->SetOptions({mtoPersistentStructKx});
    TMTDataStructKx* Struct = Table->MemTableData()->DataStruct();
    for (const char16_t* Name : {u"Id", u"Num"}) {
        auto* Field = Struct->CreateField<TMTNumericDataFieldKx>();
        Field->SetFieldName(Name);
        Field->SetNumericDataType(fdtIntegerKx);
    }
    TRecordsListKx* List = Table->MemTableData()->RecordsList();
    for (int I = 0; I < RecordCount; ++I) {
        TMemoryRecordKx* Rec = List->NewRecord();
        Rec->SetDataValue(0, dvvValueKx, Variant(I));
        Rec->SetDataValue(1, dvvValueKx, Variant(NumOf(I)));
        List->FetchRecord(Rec);
    }
    Table->SetSortOrder(u"Num");
    Table->Open();
    return Table;
}

void TableEditOneRowSorted(benchmark::State& State) {
    TMemTableKx* Table = MakeTable();
    Table->SetRecNo(EditedRow);
    TField* Num = Table->FieldByName(u"Num");
    int Value = -1;
    for (auto _ : State) {
        // Alternately to the first and the last place: the row moves half the view each time.
        Value = Value < 0 ? RecordCount : -1;
        Table->Edit();
        Num->SetAsInteger(Value);
        Table->Post();
    }
    const int Expected = Value < 0 ? 1 : RecordCount;
    if (Table->RecNo() != Expected || Num->AsInteger() != Value) {
        State.SkipWithError("the edited row is not where its new value sorts it");
    }
    Table->Free();
}

void TableChangeFilter(benchmark::State& State) {
    TMemTableKx* Table = MakeTable();
    Table->SetFiltered(true);
    const int Expected = CountBelow(RecordCount / 2);
    bool Checked = false;
    for (auto _ : State) {
        Table->SetFilter(u"Num < 500000");
        State.PauseTiming();
        if (!Checked && Table->RecordCount() != Expected) {
            State.SkipWithError("the filtered row count differs from the reference");
            break;
        }
        Checked = true;
        State.ResumeTiming();
        Table->SetFilter(u"Num >= 500000");
    }
    State.SetItemsProcessed(State.iterations() * 2 * RecordCount);
    Table->Free();
}

void Exec(sqlite3* Db, const char* Sql) {
    if (sqlite3_exec(Db, Sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        throw std::runtime_error(sqlite3_errmsg(Db));
    }
}

sqlite3* MakeDatabase() {
    sqlite3* Db = nullptr;
    sqlite3_open(":memory:", &Db);
    Exec(Db, "CREATE TABLE T (Id INTEGER PRIMARY KEY, Num INTEGER)");
    Exec(Db, "BEGIN");
    sqlite3_stmt* Insert = nullptr;
    sqlite3_prepare_v2(Db, "INSERT INTO T VALUES (?, ?)", -1, &Insert, nullptr);
    for (int I = 0; I < RecordCount; ++I) {
        sqlite3_bind_int(Insert, 1, I);
        sqlite3_bind_int(Insert, 2, NumOf(I));
        sqlite3_step(Insert);
        sqlite3_reset(Insert);
    }
    sqlite3_finalize(Insert);
    Exec(Db, "COMMIT");
    // The sorted order SQLite keeps up to date on every update.
    Exec(Db, "CREATE INDEX TNum ON T (Num)");
    return Db;
}

void SqliteEditOneRowIndexed(benchmark::State& State) {
    sqlite3* Db = MakeDatabase();
    sqlite3_stmt* Update = nullptr;
    sqlite3_prepare_v2(Db, "UPDATE T SET Num = ? WHERE Id = ?", -1, &Update, nullptr);
    int Value = -1;
    for (auto _ : State) {
        Value = Value < 0 ? RecordCount : -1;
        sqlite3_bind_int(Update, 1, Value);
        sqlite3_bind_int(Update, 2, EditedRow);
        sqlite3_step(Update);
        sqlite3_reset(Update);
    }
    sqlite3_finalize(Update);
    sqlite3_stmt* Check = nullptr;
    sqlite3_prepare_v2(Db, "SELECT Id FROM T ORDER BY Num LIMIT 1", -1, &Check, nullptr);
    const bool Ok = sqlite3_step(Check) == SQLITE_ROW && (Value >= 0 || sqlite3_column_int(Check, 0) == EditedRow);
    sqlite3_finalize(Check);
    if (!Ok) {
        State.SkipWithError("SQLite's edited row is not where its new value sorts it");
    }
    sqlite3_close(Db);
}

int SqliteCount(sqlite3* Db, sqlite3_stmt* Select) {
    int Count = 0;
    while (sqlite3_step(Select) == SQLITE_ROW) {
        benchmark::DoNotOptimize(sqlite3_column_int(Select, 0));
        ++Count;
    }
    sqlite3_reset(Select);
    return Count;
}

void SqliteChangeFilter(benchmark::State& State) {
    sqlite3* Db = MakeDatabase();
    sqlite3_stmt* Below = nullptr;
    sqlite3_stmt* Above = nullptr;
    sqlite3_prepare_v2(Db, "SELECT Id FROM T WHERE Num < 500000 ORDER BY Num", -1, &Below, nullptr);
    sqlite3_prepare_v2(Db, "SELECT Id FROM T WHERE Num >= 500000 ORDER BY Num", -1, &Above, nullptr);
    const int Expected = CountBelow(RecordCount / 2);
    bool Checked = false;
    for (auto _ : State) {
        const int Count = SqliteCount(Db, Below);
        if (!Checked && Count != Expected) {
            State.SkipWithError("SQLite's filtered row count differs from the reference");
            break;
        }
        Checked = true;
        SqliteCount(Db, Above);
    }
    sqlite3_finalize(Below);
    sqlite3_finalize(Above);
    sqlite3_close(Db);
    State.SetItemsProcessed(State.iterations() * 2 * RecordCount);
}

BENCHMARK(TableEditOneRowSorted)->Name("MemTable/EditOneRowIn1MSorted")->Unit(benchmark::kMicrosecond);
BENCHMARK(SqliteEditOneRowIndexed)->Name("SqliteInMemory/UpdateOneRowIn1MIndexed")->Unit(benchmark::kMicrosecond);
BENCHMARK(TableChangeFilter)->Name("MemTable/TwoFilterChangesOver1M")->Unit(benchmark::kMillisecond);
BENCHMARK(SqliteChangeFilter)->Name("SqliteInMemory/TwoFilteredQueriesOver1M")->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kx

BENCHMARK_MAIN();
