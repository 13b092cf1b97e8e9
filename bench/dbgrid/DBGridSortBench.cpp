// DBGridSortBench.cpp: sorting an in-memory table by a text field and by an integer field
// descending, with a shown data grid bound to it (the view is sorted, the grid follows the whole
// view change) and with no grid, beside SQLite's in-memory database answering ORDER BY over the
// same rows (every sorted row stepped, its rowid read), at 10,000, 100,000 and 1,000,000 rows.
// The rows are loaded once per size, outside the timing; before each timed sort the table goes back
// to its unsorted order, also outside the timing, so every sort starts from the load order as
// SQLite's does. Each side checks its first result against plain C++: every row once, keys in
// order (ties keep the load order on the table's side). Beside them, filtering the shown grid's
// table to half its rows and unfiltering it again at the same sizes. Run with
// --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true to interleave the sides
// and sizes.
#include "bench/dbgrid/GridForm.h"
#include "dbgrid/DBGridKx.h"
#include "dbgrid/DBGridKxUnit.h"
#include "memtable/MTDataStructKx.h"
#include "memtable/MemTableDataKx.h"
#include "memtable/MemTableKx.h"
#include "memtable/MemoryRecordKx.h"
#include "memtable/RecordsListKx.h"
#include "memtable/RecordsViewKx.h"
#include "platform/db/DataLink.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Unicode.h"
#include "platform/ui/Forms.h"
#include "platform/ui/PlatformInit.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace kx {
namespace {

enum TSortKeyKx { skText, skIntegerDesc };

// A key order of the load: every row's Id differs, scattered over 0..Rows-1.
int IdOf(int I, int Rows) {
    return static_cast<int>((static_cast<std::int64_t>(I) * 7919 + 13) % Rows);
}

// 6 to 15 letters of either case from a fixed generator: nearly every name differs, and they share
// no prefix, as names in a real column seldom do.
std::string NameOf(int I) {
    std::uint64_t X = static_cast<std::uint64_t>(I) * 0x9E3779B97F4A7C15ULL + 0x632BE59BD9B4E019ULL;
    X = (X ^ (X >> 31)) * 0xBF58476D1CE4E5B9ULL;
    std::string Name(6 + X % 10, ' ');
    for (char& Ch : Name) {
        X = (X ^ (X >> 29)) * 0x94D049BB133111EBULL + 1;
        const int Letter = static_cast<int>((X >> 33) % 52);
        Ch = static_cast<char>(Letter < 26 ? 'A' + Letter : 'a' + Letter - 26);
    }
    return Name;
}

// Keys in order, each row (by its Id) once; Rows(P) gives the P-th sorted row's Id and key.
template <class TRowAt> void CheckOrder(int Rows, TSortKeyKx Key, TRowAt RowAt) {
    std::vector<char> Seen(static_cast<std::size_t>(Rows), 0);
    int PriorId = -1;
    std::string PriorName;
    for (int P = 0; P < Rows; ++P) {
        std::string Name;
        const int Id = RowAt(P, Name);
        if (Id < 0 || Id >= Rows || Seen[static_cast<std::size_t>(Id)]) {
            throw std::runtime_error("a row is missing or shown twice");
        }
        Seen[static_cast<std::size_t>(Id)] = 1;
        const bool InOrder = Key == skText ? P == 0 || PriorName <= Name : P == 0 || PriorId > Id;
        if (!InOrder) {
            throw std::runtime_error("the rows are not in key order");
        }
        PriorId = Id;
        PriorName = std::move(Name);
    }
}

const char16_t* SortText(TSortKeyKx Key) {
    return Key == skText ? u"Name" : u"Id DESC";
}

struct TSortTableKx {
    TMemTableKx* Table = nullptr;
    TDataSource* Source = nullptr;
    TForm* Form = nullptr;
    TDBGridKx* Grid = nullptr;
    int Rows = 0;

    explicit TSortTableKx(int ARows) : Rows(ARows) {
        InitPlatform();
        InitDBGridsKxUnit();
        Table = New<TMemTableKx>(nullptr);
        Table->SetOptions({mtoPersistentStructKx});
        TMTDataStructKx* Struct = Table->MemTableData()->DataStruct();
        auto* Id = Struct->CreateField<TMTNumericDataFieldKx>();
        Id->SetFieldName(u"Id");
        Id->SetNumericDataType(fdtIntegerKx);
        auto* Name = Struct->CreateField<TMTStringDataFieldKx>();
        Name->SetFieldName(u"Name");
        Name->SetSize(20);
        TRecordsListKx* List = Table->MemTableData()->RecordsList();
        for (int I = 0; I < Rows; ++I) {
            TMemoryRecordKx* Rec = List->NewRecord();
            Rec->SetDataValue(0, dvvValueKx, Variant(IdOf(I, Rows)));
            Rec->SetDataValue(1, dvvValueKx, Variant(Utf8ToUtf16(NameOf(I))));
            List->FetchRecord(Rec);
        }
        Table->Open();
        MakeGridForm(Table, Source, Form, Grid);
        Form->Show();
    }
    ~TSortTableKx() {
        Form->Free();
        Source->Free();
        Table->Free();
    }
    void Bind(bool On) { Grid->SetDataSourceProp(On ? Source : nullptr); }
    void Check(TSortKeyKx Key) const {
        if (Grid->DataSource() && Grid->DataRowCount() != Table->RecordCount()) {
            throw std::runtime_error("the grid does not show one row per table row");
        }
        const TRecordsViewKx* View = Table->RecordsView();
        CheckOrder(Rows, Key, [&](int P, std::string& Name) {
            const TMemoryRecordKx* Rec = View->GetRec(P);
            Name = Utf16ToUtf8(Rec->GetDataValue(1, dvvValueKx).AsString());
            return Rec->GetDataValue(0, dvvValueKx).AsInteger();
        });
    }
};

struct TSortDatabaseKx {
    sqlite3* Db = nullptr;
    int Rows = 0;

    explicit TSortDatabaseKx(int ARows) : Rows(ARows) {
        sqlite3_open(":memory:", &Db);
        Exec("CREATE TABLE T (Id INTEGER, Name TEXT)");
        Exec("BEGIN");
        sqlite3_stmt* Insert = nullptr;
        sqlite3_prepare_v2(Db, "INSERT INTO T VALUES (?, ?)", -1, &Insert, nullptr);
        for (int I = 0; I < Rows; ++I) {
            const std::string Name = NameOf(I);
            sqlite3_bind_int(Insert, 1, IdOf(I, Rows));
            sqlite3_bind_text(Insert, 2, Name.c_str(), static_cast<int>(Name.size()), SQLITE_TRANSIENT);
            sqlite3_step(Insert);
            sqlite3_reset(Insert);
        }
        sqlite3_finalize(Insert);
        Exec("COMMIT");
    }
    ~TSortDatabaseKx() { sqlite3_close(Db); }
    void Exec(const char* Sql) {
        if (sqlite3_exec(Db, Sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
            throw std::runtime_error(sqlite3_errmsg(Db));
        }
    }
    sqlite3_stmt* Prepare(const char* Sql) {
        sqlite3_stmt* Statement = nullptr;
        if (sqlite3_prepare_v2(Db, Sql, -1, &Statement, nullptr) != SQLITE_OK) {
            throw std::runtime_error(sqlite3_errmsg(Db));
        }
        return Statement;
    }
    // The sorted rows stepped, their rowids read, as the timed query does.
    void OrderBy(TSortKeyKx Key) {
        sqlite3_stmt* Select =
            Prepare(Key == skText ? "SELECT rowid FROM T ORDER BY Name" : "SELECT rowid FROM T ORDER BY Id DESC");
        while (sqlite3_step(Select) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_int64(Select, 0));
        }
        sqlite3_finalize(Select);
    }
    void Check(TSortKeyKx Key) {
        sqlite3_stmt* Select =
            Prepare(Key == skText ? "SELECT Id, Name FROM T ORDER BY Name" : "SELECT Id, Name FROM T ORDER BY Id DESC");
        std::vector<std::pair<int, std::string>> Sorted;
        while (sqlite3_step(Select) == SQLITE_ROW) {
            Sorted.emplace_back(sqlite3_column_int(Select, 0),
                                reinterpret_cast<const char*>(sqlite3_column_text(Select, 1)));
        }
        sqlite3_finalize(Select);
        if (static_cast<int>(Sorted.size()) != Rows) {
            throw std::runtime_error("SQLite's row count differs");
        }
        CheckOrder(Rows, Key, [&](int P, std::string& Name) {
            Name = Sorted[static_cast<std::size_t>(P)].second;
            return Sorted[static_cast<std::size_t>(P)].first;
        });
    }
};

// Filled once per size, outside the timing.
template <class T> T& FixtureOf(int Rows) {
    static std::map<int, std::unique_ptr<T>> Fixtures;
    std::unique_ptr<T>& Slot = Fixtures[Rows];
    if (!Slot) {
        Slot = std::make_unique<T>(Rows);
    }
    return *Slot;
}

void TableSort(benchmark::State& State, bool WithGrid) {
    TSortTableKx& T = FixtureOf<TSortTableKx>(static_cast<int>(State.range(1)));
    const auto Key = static_cast<TSortKeyKx>(State.range(0));
    T.Bind(WithGrid);
    bool Checked = false;
    for (auto _ : State) {
        State.PauseTiming();
        T.Table->SetSortOrder(u"");
        State.ResumeTiming();
        T.Table->SetSortOrder(SortText(Key));
        if (!Checked) {
            State.PauseTiming();
            T.Check(Key);
            Checked = true;
            State.ResumeTiming();
        }
    }
    T.Table->SetSortOrder(u"");
    T.Bind(false);
}

void GridSort(benchmark::State& State) {
    TableSort(State, true);
}

void TableSortNoGrid(benchmark::State& State) {
    TableSort(State, false);
}

void SqliteOrderBy(benchmark::State& State) {
    TSortDatabaseKx& D = FixtureOf<TSortDatabaseKx>(static_cast<int>(State.range(1)));
    const auto Key = static_cast<TSortKeyKx>(State.range(0));
    D.Check(Key);
    for (auto _ : State) {
        D.OrderBy(Key);
    }
}

void SortArgs(benchmark::internal::Benchmark* B) {
    for (const int Key : {skText, skIntegerDesc}) {
        for (const int Rows : {10'000, 100'000, 1'000'000}) {
            B->Args({Key, Rows});
        }
    }
    B->ArgNames({"intdesc", "rows"})->Unit(benchmark::kMillisecond);
}

// A filter on the shown grid's table that passes half the rows, and unfiltering it again: each
// timed change starts from the other state, set outside the timing. Unfiltering shows every row
// again and costs no more than the filter it undoes.
void GridFilterChange(benchmark::State& State, bool Filtered) {
    TSortTableKx& T = FixtureOf<TSortTableKx>(static_cast<int>(State.range(0)));
    T.Bind(true);
    T.Table->SetSortOrder(State.range(1) != 0 ? u"Name" : u"");
    T.Table->SetFilter(u"Id < " + IntToStr(T.Rows / 2));
    bool Checked = false;
    for (auto _ : State) {
        State.PauseTiming();
        T.Table->SetFiltered(!Filtered);
        State.ResumeTiming();
        T.Table->SetFiltered(Filtered);
        if (!Checked) {
            State.PauseTiming();
            const int Expected = Filtered ? T.Rows / 2 : T.Rows;
            if (T.Table->RecordCount() != Expected || T.Grid->DataRowCount() != Expected) {
                State.SkipWithError("the grid does not show the rows the filter passes");
                break;
            }
            Checked = true;
            State.ResumeTiming();
        }
    }
    T.Table->SetFiltered(false);
    T.Table->SetSortOrder(u"");
    T.Bind(false);
    State.SetItemsProcessed(State.iterations() * T.Rows);
}

void GridFilter(benchmark::State& State) {
    GridFilterChange(State, true);
}

void GridUnfilter(benchmark::State& State) {
    GridFilterChange(State, false);
}

void FilterArgs(benchmark::internal::Benchmark* B) {
    for (const int Sorted : {0, 1}) {
        for (const int Rows : {10'000, 100'000, 1'000'000}) {
            B->Args({Rows, Sorted});
        }
    }
    B->ArgNames({"rows", "sorted"})->Unit(benchmark::kMillisecond);
}

BENCHMARK(GridSort)->Apply(SortArgs);
BENCHMARK(TableSortNoGrid)->Apply(SortArgs);
BENCHMARK(SqliteOrderBy)->Apply(SortArgs);
BENCHMARK(GridFilter)->Apply(FilterArgs);
BENCHMARK(GridUnfilter)->Apply(FilterArgs);

} // namespace
} // namespace kx

BENCHMARK_MAIN();
