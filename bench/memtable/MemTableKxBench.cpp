// MemTableKxBench.cpp: the in-memory dataset driven through the dataset interface as the editor
// drives it (Append and Post, Locate by a key, scrolling every row), next to the same work on
// SQLite's in-memory database in the same run.
// Each benchmark checks its result once (its first iteration), so a fast wrong answer is never
// reported as a speed.
#include "memtable/MTDataStructKx.h"
#include "memtable/MemTableDataKx.h"
#include "memtable/MemTableKx.h"

#include "platform/db/Field.h"
#include "platform/db/FieldDefs.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <charconv>
#include <cstdint>
#include <iterator>
#include <stdexcept>
#include <string>

namespace kx {
namespace {

// Runs three workloads on the dataset and the same three on SQLite, and has each return a sum over
// the rows it read. Run compares that sum with one computed from the row and key formulas alone,
// then reports rows or searches per second. The append workloads build, fill, scroll and destroy a
// table of their own on each call. The search and scroll workloads share one indexed table per
// side, built on first use and kept, so they must leave its rows unchanged.
constexpr int RowCount = 20'000;
constexpr int LocateCount = 2'000;

// The I-th row's phone number, "+7916" and seven digits. Each side writes it over the last row's
// text in the form its interface takes, so neither side's figure carries an allocation of the
// benchmark's own.
template <typename CharT> void WriteNumber(int I, std::basic_string<CharT>& Text) {
    // Assigning over the old text lets the string reuse its buffer from row to row.
    Text.assign({CharT('+'), CharT('7'), CharT('9'), CharT('1'), CharT('6')});
    char Digits[16];
    // Starting from 1,000,000 keeps the number at seven digits for each row: row 5 gives
    // +79161000005 and the last row +79161019999. That makes 12 characters, within the field's
    // size of 15.
    const auto End = std::to_chars(std::begin(Digits), std::end(Digits), 1'000'000 + I).ptr;
    // The digits are plain char and are widened one by one when CharT is a wider type. to_chars
    // writes no terminator, hence the explicit end.
    Text.append(Digits, End);
}

String NumberOf(int I) {
    String Text;
    WriteNumber(I, Text);
    return Text;
}

// The key the K-th search looks for: spread over the table, the same on both sides.
int KeyOf(int K) {
    // 7919 shares no factor with 20,000, so the 2,000 keys are all different and all lie in the
    // table. K = 3 gives 23,757 % 20,000 = 3757.
    return static_cast<int>((static_cast<std::int64_t>(K) * 7919) % RowCount);
}

// Each row adds its number plus the 12 characters of its text, so the total is 199,990,000 +
// 240,000 = 200,230,000. A lost row or a cut text changes it.
std::int64_t ExpectedScrollSum() {
    std::int64_t Sum = 0;
    for (int I = 0; I < RowCount; ++I) {
        Sum += I + static_cast<std::int64_t>(NumberOf(I).size());
    }
    return Sum;
}

// Each search should find the row whose TelID is the key itself, so the keys' own sum is the
// expected answer.
std::int64_t ExpectedLocateSum() {
    std::int64_t Sum = 0;
    for (int K = 0; K < LocateCount; ++K) {
        Sum += KeyOf(K);
    }
    return Sum;
}

// --- The in-memory table ---

TMemTableKx* MakeTable(bool Indexed) {
    TMemTableKx* Table = New<TMemTableKx>(nullptr);
    TMTDataStructKx* Struct = Table->MemTableData()->DataStruct();
    auto* Id = Struct->CreateField<TMTNumericDataFieldKx>();
    Id->SetFieldName(u"TelID");
    Id->SetNumericDataType(fdtIntegerKx);
    auto* Number = Struct->CreateField<TMTStringDataFieldKx>();
    Number->SetFieldName(u"Number");
    Number->SetSize(15);
    auto* Rem = Struct->CreateField<TMTStringDataFieldKx>();
    Rem->SetFieldName(u"rem");
    Rem->SetStringDataType(fdtWideStringKx);
    Rem->SetSize(200);
    if (Indexed) {
        // The index is declared before Open and before any row exists, so filling the table
        // includes its upkeep.
        Table->IndexDefs().Add(u"ByTelID", u"TelID", {ixUnique});
    }
    Table->Open();
    return Table;
}

void FillTable(TMemTableKx* Table) {
    // The field objects are looked up once and then follow the current row, which keeps name
    // lookups out of the row loop.
    TField* Id = Table->FieldByName(u"TelID");
    TField* Number = Table->FieldByName(u"Number");
    TField* Rem = Table->FieldByName(u"rem");
    String Text;
    for (int I = 0; I < RowCount; ++I) {
        WriteNumber(I, Text);
        // Append starts a new row, the setters fill it and Post stores it; the values must be set
        // between the two.
        Table->Append();
        Id->SetAsInteger(I);
        Number->SetAsString(Text);
        Rem->SetAsString(u"remark");
        Table->Post();
    }
}

std::int64_t ScrollSum(TMemTableKx* Table) {
    TField* Id = Table->FieldByName(u"TelID");
    TField* Number = Table->FieldByName(u"Number");
    std::int64_t Sum = 0;
    for (Table->First(); !Table->Eof(); Table->Next()) {
        Sum += Id->AsInteger() + static_cast<std::int64_t>(Number->AsString().size());
    }
    return Sum;
}

// Creation, filling, scrolling and release all fall within the timed call, as they do in
// SqliteAppendPost.
std::int64_t TableAppendPost() {
    TMemTableKx* Table = MakeTable(false);
    FillTable(Table);
    const std::int64_t Sum = ScrollSum(Table);
    Table->Free();
    return Sum;
}

// The tables of the search and scroll benchmarks are filled once, outside the timing.
TMemTableKx* FilledTable() {
    // The static's initialiser runs on the first call only; later calls return the same table,
    // which stays allocated until the process ends.
    static TMemTableKx* Table = [] {
        TMemTableKx* Result = MakeTable(true);
        FillTable(Result);
        return Result;
    }();
    return Table;
}

std::int64_t TableLocate() {
    TMemTableKx* Table = FilledTable();
    TField* Id = Table->FieldByName(u"TelID");
    std::int64_t Sum = 0;
    for (int K = 0; K < LocateCount; ++K) {
        // A successful Locate moves the cursor to the row found, so Id then reads that row's key.
        // A miss adds nothing to the sum.
        if (Table->Locate(u"TelID", Variant(KeyOf(K)), {})) {
            Sum += Id->AsInteger();
        }
    }
    return Sum;
}

std::int64_t TableScroll() {
    return ScrollSum(FilledTable());
}

// --- SQLite ---

void Exec(sqlite3* Db, const char* Sql) {
    if (sqlite3_exec(Db, Sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        throw std::runtime_error(sqlite3_errmsg(Db));
    }
}

sqlite3* MakeDatabase() {
    sqlite3* Db = nullptr;
    sqlite3_open(":memory:", &Db);
    // TelID is not declared a primary key, so it is an ordinary column beside the rowid, and a
    // search by it needs the index that FilledDatabase creates.
    Exec(Db, "CREATE TABLE Tel (TelID INTEGER, Number TEXT, rem TEXT)");
    return Db;
}

void FillDatabase(sqlite3* Db) {
    // One transaction around all the inserts spares a commit for each row.
    Exec(Db, "BEGIN");
    sqlite3_stmt* Insert = nullptr;
    sqlite3_prepare_v2(Db, "INSERT INTO Tel VALUES (?, ?, ?)", -1, &Insert, nullptr);
    std::string Number;
    for (int I = 0; I < RowCount; ++I) {
        WriteNumber(I, Number);
        sqlite3_bind_int(Insert, 1, I);
        // SQLite must copy this text, because the next row overwrites Number. The literal below
        // lasts for the whole program and can be bound without a copy.
        sqlite3_bind_text(Insert, 2, Number.data(), static_cast<int>(Number.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(Insert, 3, "remark", 6, SQLITE_STATIC);
        sqlite3_step(Insert);
        // A statement that has been stepped must be reset before new values can be bound to it.
        sqlite3_reset(Insert);
    }
    sqlite3_finalize(Insert);
    Exec(Db, "COMMIT");
}

std::int64_t DatabaseScrollSum(sqlite3* Db) {
    sqlite3_stmt* Select = nullptr;
    sqlite3_prepare_v2(Db, "SELECT TelID, Number FROM Tel ORDER BY rowid", -1, &Select, nullptr);
    std::int64_t Sum = 0;
    while (sqlite3_step(Select) == SQLITE_ROW) {
        // The column's length in bytes equals its number of characters here, since the text is
        // plain ASCII, so the sum matches the one from ScrollSum.
        Sum += sqlite3_column_int(Select, 0) + sqlite3_column_bytes(Select, 1);
    }
    sqlite3_finalize(Select);
    return Sum;
}

std::int64_t SqliteAppendPost() {
    sqlite3* Db = MakeDatabase();
    FillDatabase(Db);
    const std::int64_t Sum = DatabaseScrollSum(Db);
    sqlite3_close(Db);
    return Sum;
}

sqlite3* FilledDatabase() {
    static sqlite3* Db = [] {
        sqlite3* Result = MakeDatabase();
        // Created while the table is empty, so the inserts maintain it row by row, like the index
        // in MakeTable.
        Exec(Result, "CREATE UNIQUE INDEX ByTelID ON Tel (TelID)");
        FillDatabase(Result);
        return Result;
    }();
    return Db;
}

std::int64_t SqliteLocate() {
    sqlite3* Db = FilledDatabase();
    sqlite3_stmt* Select = nullptr;
    sqlite3_prepare_v2(Db, "SELECT TelID FROM Tel WHERE TelID = ?", -1, &Select, nullptr);
    std::int64_t Sum = 0;
    for (int K = 0; K < LocateCount; ++K) {
        sqlite3_bind_int(Select, 1, KeyOf(K));
        if (sqlite3_step(Select) == SQLITE_ROW) {
            Sum += sqlite3_column_int(Select, 0);
        }
        // Ends this search so that the next key can be bound; the statement is prepared only once
        // for all the keys.
        sqlite3_reset(Select);
    }
    sqlite3_finalize(Select);
    return Sum;
}

std::int64_t SqliteScroll() {
    return DatabaseScrollSum(FilledDatabase());
}

template <std::int64_t (*Work)(), std::int64_t (*Expected)(), int Items> void Run(benchmark::State& State) {
    // Worked out before the loop, so the reference costs no measured time.
    const std::int64_t Want = Expected();
    bool Checked = false;
    for (auto _ : State) {
        const std::int64_t Sum = Work();
        // Only the first iteration is compared. On a mismatch the function leaves at once and sets
        // no item rate.
        if (!Checked && Sum != Want) {
            State.SkipWithError("the result differs from the rows stored");
            return;
        }
        Checked = true;
        benchmark::DoNotOptimize(Sum);
    }
    State.SetItemsProcessed(State.iterations() * Items);
}

// Both sides of a pair get the same reference and item count. A row appended and then scrolled
// counts as one item, not two.
BENCHMARK(Run<TableAppendPost, ExpectedScrollSum, RowCount>)
    ->Name("MemTable/AppendPost20kAndScroll")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Run<SqliteAppendPost, ExpectedScrollSum, RowCount>)
    ->Name("SqliteInMemory/Insert20kAndScroll")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Run<TableLocate, ExpectedLocateSum, LocateCount>)
    ->Name("MemTable/Locate2kByIndexedKey")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Run<SqliteLocate, ExpectedLocateSum, LocateCount>)
    ->Name("SqliteInMemory/Select2kByIndexedKey")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Run<TableScroll, ExpectedScrollSum, RowCount>)->Name("MemTable/Scroll20k")->Unit(benchmark::kMillisecond);
BENCHMARK(Run<SqliteScroll, ExpectedScrollSum, RowCount>)
    ->Name("SqliteInMemory/Scroll20k")
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kx

BENCHMARK_MAIN();
