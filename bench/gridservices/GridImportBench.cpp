// GridImportBench.cpp: the data grid's text import of a tab-separated file of five fields (integer,
// float, date, two texts with Cyrillic; 8-bit, Windows-1251) into an empty in-memory table shown by
// a grid, beside SQLite reading the same file into an in-memory database as its shell's import
// does: each line split at its TABs, the fields bound as text to one prepared INSERT, all in one
// transaction, the columns' types converting the numbers. The rounds run both sides for 10,000,
// 100,000 and 1,000,000 rows in turn, three times; each side checks its row count once. At the end
// the program prints each size's CPU times and the ratio of the grid's to SQLite's, with the
// spread over the rounds.
#include "bench/gridservices/ExchangeWindow.h"
#include "bench/gridservices/ImportReference.h"
#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKx.h"
#include "dbgrid/DBGridKxUnit.h"
#include "gridservices/DBGridKxImport.h"
#include "memtable/MTDataStructKx.h"
#include "memtable/MemTableDataKx.h"
#include "memtable/MemTableKx.h"
#include "platform/db/DataLink.h"
#include "platform/db/Field.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Unicode.h"
#include "platform/ui/Forms.h"
#include "platform/ui/PlatformInit.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kx {
namespace {

constexpr int Sizes[] = {10'000, 100'000, 1'000'000};
constexpr int Rounds = 3;

// CPU seconds of every timed run, by side and row count.
std::map<std::string, std::map<int, std::vector<double>>>& Timings() {
    static std::map<std::string, std::map<int, std::vector<double>>> Result;
    return Result;
}

// Row I of the file, in the 8-bit code page, without its line break.
std::string ImportLineAt(int I) {
    const String Day = DateToStr(EncodeDate(2000 + I % 25, 1 + I % 12, 1 + I % 28));
    const String Name = u"Ёлка щётка " + IntToStr(I % 5000);
    const String City = I % 10 == 0 ? String(u"Москва, \"центр\"") : u"Санкт-Петербург " + IntToStr(I % 300);
    char Price[32];
    std::snprintf(Price, sizeof Price, "%.2f", (I % 100000) / 100.0 + 0.25);
    return std::to_string(I) + '\t' + Price + '\t' + StringToAnsi(Day) + '\t' + StringToAnsi(Name) + '\t' +
           StringToAnsi(City);
}

std::map<int, std::string>& ImportFiles() {
    static std::map<int, std::string> Paths;
    return Paths;
}

// The file of Rows lines (CR LF between them), written once per size.
const std::string& ImportFile(int Rows) {
    std::string& Path = ImportFiles()[Rows];
    if (Path.empty()) {
        Path = (std::filesystem::temp_directory_path() /
                ("kx-grid-import-" + std::to_string(Rows) + "-" + std::to_string(::getpid()) + ".txt"))
                   .string();
        std::ofstream Out(Path, std::ios::binary);
        for (int I = 0; I < Rows; ++I) {
            Out << (I > 0 ? "\r\n" : "") << ImportLineAt(I);
        }
    }
    return Path;
}

// An empty table of the five fields shown by a grid on a form that may insert.
struct TImportWindowKx : TExchangeWindowKx {
    TImportWindowKx() {
        Grid->SetAllowedOperations({alopInsertKx, alopUpdateKx, alopDeleteKx, alopAppendKx});
        Show();
    }
};

TImportWindowKx& ImportWindow() {
    static TImportWindowKx Window;
    return Window;
}

void BM_GridTextImport(benchmark::State& State, int Rows) {
    TImportWindowKx& Window = ImportWindow();
    const String Path = Utf8ToUtf16(ImportFile(Rows));
    // The prices are written as SQLite reads them, with '.'; under the program's ',' the grid would
    // ask about each of them.
    TFormatSettings Settings = FormatSettings();
    Settings.DecimalSeparator = u'.';
    TFormatSettingsScope Scope(Settings);
    for (auto _ : State) {
        State.PauseTiming();
        Window.Table->EmptyTable();
        State.ResumeTiming();
        const double Start = ProcessCpuSeconds();
        TOwnedPtr<TDBGridKxImportAsText> Import(New<TDBGridKxImportAsText>());
        Import->SetDBGridKx(Window.Grid);
        Import->ImportFromFile(Path, true);
        Timings()["grid"][Rows].push_back(ProcessCpuSeconds() - Start);
    }
    if (Window.Table->RecordCount() != Rows || Window.Table->State() != dsBrowse) {
        State.SkipWithError(("imported " + std::to_string(Window.Table->RecordCount()) + " rows").c_str());
    }
    Window.Table->First();
    if (Window.Table->FieldByName(u"Price")->AsFloat() != 0.25) {
        State.SkipWithError("the first price is not 0.25");
    }
    State.counters["rows/s"] = benchmark::Counter(Rows, benchmark::Counter::kIsIterationInvariantRate);
}

// ---- SQLite: the same file through one prepared INSERT in one transaction

void BM_SqliteTextImport(benchmark::State& State, int Rows) {
    const std::string& Path = ImportFile(Rows);
    int Imported = 0;
    for (auto _ : State) {
        State.PauseTiming();
        sqlite3* Db = nullptr;
        sqlite3_open(":memory:", &Db);
        sqlite3_exec(Db, "CREATE TABLE t(id INTEGER, price REAL, day TEXT, name TEXT, city TEXT)", nullptr, nullptr,
                     nullptr);
        State.ResumeTiming();
        const double Start = ProcessCpuSeconds();
        SqliteImportFile(Db, Path, 5);
        Timings()["sqlite"][Rows].push_back(ProcessCpuSeconds() - Start);
        State.PauseTiming();
        Imported = SqliteRowCount(Db);
        sqlite3_close(Db);
        State.ResumeTiming();
    }
    if (Imported != Rows) {
        State.SkipWithError(("imported " + std::to_string(Imported) + " rows").c_str());
    }
    State.counters["rows/s"] = benchmark::Counter(Rows, benchmark::Counter::kIsIterationInvariantRate);
}

// Per size: the median CPU time of each side, their ratio, and the ratio's lowest and highest over
// the rounds (round i's grid run against round i's SQLite run).
void PrintSummary() {
    std::printf("\nCPU seconds, median over the rounds; grid / SQLite (lowest-highest round)\n");
    for (const int Rows : Sizes) {
        const std::vector<double>& Grid = Timings()["grid"][Rows];
        const std::vector<double>& Sqlite = Timings()["sqlite"][Rows];
        std::vector<double> Ratios;
        for (std::size_t I = 0; I < std::min(Grid.size(), Sqlite.size()); ++I) {
            Ratios.push_back(Grid[I] / Sqlite[I]);
        }
        if (Ratios.empty()) {
            continue;
        }
        std::printf("%9d rows: grid %.3f s, SQLite %.3f s, ratio %.2f (%.2f-%.2f)\n", Rows, Median(Grid),
                    Median(Sqlite), Median(Ratios), *std::min_element(Ratios.begin(), Ratios.end()),
                    *std::max_element(Ratios.begin(), Ratios.end()));
    }
}

} // namespace
} // namespace kx

int main(int Argc, char** Argv) {
    benchmark::Initialize(&Argc, Argv);
    // Interleaved: every round runs both sides at every size, so a busy spell of the machine falls on
    // both.
    for (int Round = 0; Round < kx::Rounds; ++Round) {
        for (const int Rows : kx::Sizes) {
            const int Iterations = Rows >= 1'000'000 ? 1 : Rows >= 100'000 ? 3 : 20;
            benchmark::RegisterBenchmark(("GridTextImport/" + std::to_string(Rows)).c_str(), kx::BM_GridTextImport,
                                         Rows)
                ->Iterations(Iterations)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("SqliteTextImport/" + std::to_string(Rows)).c_str(), kx::BM_SqliteTextImport,
                                         Rows)
                ->Iterations(Iterations)
                ->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    kx::PrintSummary();
    for (const auto& [Rows, Path] : kx::ImportFiles()) {
        std::filesystem::remove(Path);
    }
    benchmark::Shutdown();
    return 0;
}
