// GridPasteBench.cpp: 100,000 rows of numbers (an integer, a large integer, a price and a ratio in
// floating point, an amount in Currency) pasted into an empty table shown by a grid, which appends
// them: the interchange block a copy of the same rows leaves on the clipboard (values keep their
// types), the same copy's Unicode text block, and the import of its 8-bit text from a file; and the
// copy of the rows that makes the interchange block (the walk of the grid and the block). Beside
// them, in the same rounds, SQLite fills an in-memory table with the same rows in one transaction
// through one prepared INSERT: the values bound as they are typed (the block's reference), and the
// file's lines split at their TABs and bound as texts (the texts' reference). Rounds interleave all
// sides; each side checks its rows once a round, outside the timing. At the end the program prints
// each side's median CPU time, lowest and highest, and the median ratio of the round's grid run to
// the round's SQLite run.
#include "bench/gridservices/ExchangeWindow.h"
#include "bench/gridservices/ImportReference.h"
#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKx.h"
#include "dbgrid/DBGridKxSelection.h"
#include "dbgrid/DBGridKxUnit.h"
#include "gridservices/DBGridKxClipboardActions.h"
#include "gridservices/DBGridKxImport.h"
#include "memtable/MTDataStructKx.h"
#include "memtable/MemTableDataKx.h"
#include "memtable/MemTableKx.h"
#include "platform/classes/Stream.h"
#include "platform/db/DataLink.h"
#include "platform/db/Field.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Types.h"
#include "platform/rtl/Unicode.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Forms.h"
#include "platform/ui/PlatformInit.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace kx {
namespace {

constexpr int Rows = 100'000;
constexpr int Rounds = 5;

// Row I's values.
struct TNumberRowKx {
    int Id;
    Int64 Total;
    double Price; // two decimals
    double Ratio; // every digit of a double
    Currency Amount;
};

TNumberRowKx NumberRowAt(int I) {
    TNumberRowKx Row;
    Row.Id = I;
    Row.Total = 3'000'000'000LL + static_cast<Int64>(I) * 7919;
    Row.Price = (I % 100000) / 100.0 + 0.25;
    Row.Ratio = (I + 1) / 7.0;
    Row.Amount = Currency::FromScaled(static_cast<Int64>(I % 50000) * 1250 - 10'000'000);
    return Row;
}

// CPU seconds of every timed run, by side.
std::map<std::string, std::vector<double>>& Timings() {
    static std::map<std::string, std::vector<double>> Result;
    return Result;
}

// The five number fields.
void MakeNumberFields(TMTDataStructKx& Struct) {
    const std::pair<const char16_t*, TNumericDataFieldTypesKx> Fields[] = {{u"Id", fdtIntegerKx},
                                                                           {u"Total", fdtLargeintKx},
                                                                           {u"Price", fdtFloatKx},
                                                                           {u"Ratio", fdtFloatKx},
                                                                           {u"Amount", fdtCurrencyKx}};
    for (const auto& [Name, Type] : Fields) {
        auto* Field = Struct.CreateField<TMTNumericDataFieldKx>();
        Field->SetFieldName(Name);
        Field->SetNumericDataType(Type);
    }
}

// A table of the five number fields shown by a grid on a form that may append.
struct TNumberWindowKx : TExchangeWindowKx {
    TNumberWindowKx() : TExchangeWindowKx(MakeNumberFields) {
        Grid->SetAllowedOperations({alopInsertKx, alopUpdateKx, alopDeleteKx, alopAppendKx});
        Show();
    }

    void Fill() {
        Table->DisableControls();
        for (int I = 0; I < Rows; ++I) {
            const TNumberRowKx Row = NumberRowAt(I);
            Table->Append();
            Table->Fields().Fields(0)->SetAsInteger(Row.Id);
            Table->Fields().Fields(1)->SetAsLargeInt(Row.Total);
            Table->Fields().Fields(2)->SetAsFloat(Row.Price);
            Table->Fields().Fields(3)->SetAsFloat(Row.Ratio);
            Table->Fields().Fields(4)->SetAsCurrency(Row.Amount);
            Table->Post();
        }
        Table->First();
        Table->EnableControls();
    }

    // Empty when the table holds the rows as made, else what differs (the text paste and the import
    // read the ratio as the grid shows it, with fewer digits).
    std::string Mismatch(bool ExactRatio) const {
        if (Table->RecordCount() != Rows || Table->State() != dsBrowse) {
            return "holds " + std::to_string(Table->RecordCount()) + " rows";
        }
        for (const int I : {0, 1, Rows / 2, Rows - 1}) {
            Table->SetRecNo(I + 1);
            const TNumberRowKx Row = NumberRowAt(I);
            const TFields& Fields = Table->Fields();
            if (Fields.Fields(0)->AsInteger() != Row.Id || Fields.Fields(1)->AsLargeInt() != Row.Total ||
                Fields.Fields(2)->AsFloat() != Row.Price || Fields.Fields(4)->AsCurrency() != Row.Amount ||
                (ExactRatio && Fields.Fields(3)->AsFloat() != Row.Ratio)) {
                return "row " + std::to_string(I) + " differs";
            }
        }
        return std::string();
    }
};

TNumberWindowKx& Target() {
    static TNumberWindowKx Window;
    return Window;
}

// The blocks a copy of all rows leaves on the clipboard, read once.
struct TCopiedBlocksKx {
    TBytes Interchange;
    TBytes UnicodeText;
    std::string FilePath; // the 8-bit text block, without its terminator
};

// A text block's rows: the copy's first line holds the columns' titles, which a number column
// would ask about.
TBytes WithoutTitleLine(const TBytes& Block, std::size_t UnitSize) {
    for (std::size_t I = 0; I + 2 * UnitSize <= Block.size(); I += UnitSize) {
        if (Block[I] == '\r' && Block[I + UnitSize] == '\n') {
            return TBytes(Block.begin() + static_cast<std::ptrdiff_t>(I + 2 * UnitSize), Block.end());
        }
    }
    return Block;
}

const TCopiedBlocksKx& CopiedBlocks() {
    static const TCopiedBlocksKx Blocks = [] {
        TCopiedBlocksKx Result;
        TNumberWindowKx Source;
        Source.Fill();
        CopyGridSelectionToClipboard(Source.Grid, true);
        Result.Interchange = Clipboard()->AsData(CF_KXDBIF);
        Result.UnicodeText = WithoutTitleLine(Clipboard()->AsData(CF_UNICODETEXT), 2);
        TBytes Text = WithoutTitleLine(Clipboard()->AsData(CF_TEXT), 1);
        Clipboard()->Clear();
        while (!Text.empty() && Text.back() == 0) {
            Text.pop_back();
        }
        Result.FilePath =
            (std::filesystem::temp_directory_path() / ("kx-grid-paste-" + std::to_string(::getpid()) + ".txt"))
                .string();
        std::ofstream(Result.FilePath, std::ios::binary)
            .write(reinterpret_cast<const char*>(Text.data()), static_cast<std::streamsize>(Text.size()));
        return Result;
    }();
    return Blocks;
}

// Empties the target, leaves Block alone on the clipboard (none: an empty clipboard), runs Paste
// timed, and checks the rows.
void GridRound(benchmark::State& State, const char* Side, UINT Format, const TBytes* Block, bool ExactRatio,
               void (*Paste)(TNumberWindowKx&)) {
    TNumberWindowKx& Window = Target();
    for (auto _ : State) {
        State.PauseTiming();
        Window.Table->EmptyTable();
        Clipboard()->Clear();
        if (Block != nullptr) {
            Clipboard()->SetAsData(Format, *Block);
        }
        State.ResumeTiming();
        const double Start = ProcessCpuSeconds();
        Paste(Window);
        Timings()[Side].push_back(ProcessCpuSeconds() - Start);
        State.PauseTiming();
        const std::string Mismatch = Window.Mismatch(ExactRatio);
        Window.Table->First();
        State.ResumeTiming();
        if (!Mismatch.empty()) {
            State.SkipWithError(Mismatch.c_str());
            break;
        }
    }
    State.counters["rows/s"] = benchmark::Counter(Rows, benchmark::Counter::kIsIterationInvariantRate);
}

void PasteIntoGrid(TNumberWindowKx& Window) {
    PasteClipboardToGrid(Window.Grid, false);
}

// The filled grid the copies are made from.
TNumberWindowKx& CopySource() {
    static TNumberWindowKx Window;
    static const bool Filled = (Window.Fill(), true);
    (void)Filled;
    return Window;
}

void BM_GridBlockCopy(benchmark::State& State) {
    TNumberWindowKx& Source = CopySource();
    for (auto _ : State) {
        State.PauseTiming();
        Clipboard()->Clear();
        State.ResumeTiming();
        const double Start = ProcessCpuSeconds();
        CopyGridSelectionToClipboard(Source.Grid, true);
        const TBytes Block = Clipboard()->AsData(CF_KXDBIF);
        Timings()["block copy"].push_back(ProcessCpuSeconds() - Start);
        State.PauseTiming();
        const bool Same = Block == CopiedBlocks().Interchange;
        Clipboard()->Clear();
        State.ResumeTiming();
        if (!Same) {
            State.SkipWithError("the block differs from the first copy's");
            break;
        }
    }
    State.counters["rows/s"] = benchmark::Counter(Rows, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_GridBlockPaste(benchmark::State& State) {
    GridRound(State, "block paste", CF_KXDBIF, &CopiedBlocks().Interchange, true, PasteIntoGrid);
}

void BM_GridTextPaste(benchmark::State& State) {
    GridRound(State, "text paste", CF_UNICODETEXT, &CopiedBlocks().UnicodeText, false, PasteIntoGrid);
}

void BM_GridTextImport(benchmark::State& State) {
    GridRound(State, "import", 0, nullptr, false, [](TNumberWindowKx& Window) {
        TOwnedPtr<TDBGridKxImportAsText> Import(New<TDBGridKxImportAsText>());
        Import->SetDBGridKx(Window.Grid);
        Import->ImportFromFile(Utf8ToUtf16(CopiedBlocks().FilePath), true);
    });
}

// ---- SQLite: the same rows into an in-memory table

void SqliteRound(benchmark::State& State, const char* Side, void (*Fill)(sqlite3*)) {
    int Filled = 0;
    for (auto _ : State) {
        State.PauseTiming();
        sqlite3* Db = nullptr;
        sqlite3_open(":memory:", &Db);
        sqlite3_exec(Db, "CREATE TABLE t(id INTEGER, total INTEGER, price REAL, ratio REAL, amount REAL)", nullptr,
                     nullptr, nullptr);
        State.ResumeTiming();
        const double Start = ProcessCpuSeconds();
        Fill(Db);
        Timings()[Side].push_back(ProcessCpuSeconds() - Start);
        State.PauseTiming();
        Filled = SqliteRowCount(Db);
        sqlite3_close(Db);
        State.ResumeTiming();
    }
    if (Filled != Rows) {
        State.SkipWithError(("filled " + std::to_string(Filled) + " rows").c_str());
    }
    State.counters["rows/s"] = benchmark::Counter(Rows, benchmark::Counter::kIsIterationInvariantRate);
}

void SqliteInsertValues(sqlite3* Db) {
    sqlite3_stmt* Insert = nullptr;
    sqlite3_prepare_v2(Db, "INSERT INTO t VALUES(?,?,?,?,?)", -1, &Insert, nullptr);
    sqlite3_exec(Db, "BEGIN", nullptr, nullptr, nullptr);
    for (int I = 0; I < Rows; ++I) {
        const TNumberRowKx Row = NumberRowAt(I);
        sqlite3_bind_int(Insert, 1, Row.Id);
        sqlite3_bind_int64(Insert, 2, Row.Total);
        sqlite3_bind_double(Insert, 3, Row.Price);
        sqlite3_bind_double(Insert, 4, Row.Ratio);
        sqlite3_bind_double(Insert, 5, Row.Amount.ToDouble());
        sqlite3_step(Insert);
        sqlite3_reset(Insert);
    }
    sqlite3_exec(Db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(Insert);
}

void BM_SqliteValues(benchmark::State& State) {
    SqliteRound(State, "SQLite values", SqliteInsertValues);
}

void BM_SqliteTexts(benchmark::State& State) {
    SqliteRound(State, "SQLite texts", [](sqlite3* Db) { SqliteImportFile(Db, CopiedBlocks().FilePath, 5); });
}

// Each grid side's median, spread and median ratio to its reference, round by round.
void PrintSummary() {
    const std::pair<const char*, const char*> Sides[] = {{"block copy", "SQLite values"},
                                                         {"block paste", "SQLite values"},
                                                         {"text paste", "SQLite texts"},
                                                         {"import", "SQLite texts"}};
    std::printf("\nCPU seconds over %d rounds of %d rows: median (lowest-highest); grid / SQLite\n", Rounds, Rows);
    for (const auto& [Grid, Reference] : Sides) {
        const std::vector<double>& Times = Timings()[Grid];
        const std::vector<double>& References = Timings()[Reference];
        std::vector<double> Ratios;
        for (std::size_t I = 0; I < std::min(Times.size(), References.size()); ++I) {
            Ratios.push_back(Times[I] / References[I]);
        }
        if (Ratios.empty()) {
            continue;
        }
        std::printf("%-12s %.3f s (%.3f-%.3f), %-13s %.3f s (%.3f-%.3f), ratio %.2f (%.2f-%.2f)\n", Grid, Median(Times),
                    *std::min_element(Times.begin(), Times.end()), *std::max_element(Times.begin(), Times.end()),
                    Reference, Median(References), *std::min_element(References.begin(), References.end()),
                    *std::max_element(References.begin(), References.end()), Median(Ratios),
                    *std::min_element(Ratios.begin(), Ratios.end()), *std::max_element(Ratios.begin(), Ratios.end()));
    }
}

} // namespace
} // namespace kx

int main(int Argc, char** Argv) {
    benchmark::Initialize(&Argc, Argv);
    kx::InitPlatform();
    kx::InitDBGridsKxUnit();
    kx::InitDBGridKxClipboardActionsUnit();
    // The texts are written as SQLite reads them, with '.'.
    kx::TFormatSettings Settings = kx::FormatSettings();
    Settings.DecimalSeparator = u'.';
    Settings.ThousandSeparator = u' ';
    const kx::TFormatSettingsScope Scope(Settings);
    // Interleaved: a busy spell of the machine falls on every side.
    for (int Round = 0; Round < kx::Rounds; ++Round) {
        using TBench = void (*)(benchmark::State&);
        const std::pair<const char*, TBench> Sides[] = {
            {"GridBlockCopy", kx::BM_GridBlockCopy},   {"GridBlockPaste", kx::BM_GridBlockPaste},
            {"SqliteValues", kx::BM_SqliteValues},     {"GridTextPaste", kx::BM_GridTextPaste},
            {"GridTextImport", kx::BM_GridTextImport}, {"SqliteTexts", kx::BM_SqliteTexts}};
        for (const auto& [Name, Function] : Sides) {
            benchmark::RegisterBenchmark(Name, Function)->Iterations(1)->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    kx::PrintSummary();
    std::filesystem::remove(kx::CopiedBlocks().FilePath);
    kx::DoneDBGridKxClipboardActionsUnit();
    benchmark::Shutdown();
    return 0;
}
