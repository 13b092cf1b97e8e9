// GridExportBench.cpp: the data grid's CSV export of 10,000, 100,000 and 1,000,000 rows of five
// fields (integer, float, date, two strings with Cyrillic) to a file, beside, in the same run,
// SQLite stepping the same rows of an in-memory database and writing them with the grid's quoting
// (every value in double quotes, inner quotes doubled, ";" between values), and a plain fprintf
// loop over the same values. The references write through a FILE*, then flush, sync and rename as
// the export's replacing file stream commits. Each benchmark checks its file once: a title line and
// one line per row. Run with --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true
// to interleave the rounds of the grid and its references.
// The heap benchmark samples mallinfo2 during an export of 100,000 and of 1,000,000 rows: the
// export streams, so its peak growth stays flat while the row count grows tenfold.
// The copy benchmarks copy all of 100,000 rows to the clipboard: the copy alone (the selection is
// taken; the blocks are made when read), the copy and the reading of the desktop's UTF-8 CSV (a paste
// into a spreadsheet), and the copy and the reading of all six formats and the UTF-8 CSV; beside
// them the CSV export of the same rows into memory and to a file. Each reports the peak growth of the
// resident set while it runs (PeakMiB, from the kernel's high-water mark).
#include "bench/gridservices/ExchangeWindow.h"
#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKx.h"
#include "dbgrid/DBGridKxSelection.h"
#include "dbgrid/DBGridKxUnit.h"
#include "gridservices/DBGridKxClipboardActions.h"
#include "gridservices/DBGridKxExport.h"
#include "memtable/MTDataStructKx.h"
#include "memtable/MemTableDataKx.h"
#include "memtable/MemTableKx.h"
#include "platform/classes/Stream.h"
#include "platform/db/DataLink.h"
#include "platform/db/Field.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Unicode.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Forms.h"
#include "platform/ui/PlatformInit.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace kx {
namespace {

constexpr int ExportRows = 1'000'000;

// One row's values; the texts are those the grid displays.
struct TExportRowKx {
    int Id;
    double Price;
    int Year, Month, Day;
    String Name;
    String City;
};

TExportRowKx ExportRowAt(int I) {
    TExportRowKx Row;
    Row.Id = I;
    Row.Price = (I % 100000) / 100.0 + 0.25;
    Row.Year = 2000 + I % 25;
    Row.Month = 1 + I % 12;
    Row.Day = 1 + I % 28;
    Row.Name = u"Ёлка щётка " + IntToStr(I % 5000);
    Row.City = I % 10 == 0 ? u"Москва, \"центр\"" : u"Санкт-Петербург " + IntToStr(I % 300);
    return Row;
}

std::int64_t HeapInUse() {
    const struct mallinfo2 Info = mallinfo2();
    return static_cast<std::int64_t>(Info.uordblks + Info.hblkhd);
}

std::string TempPath(const char* Name) {
    return (std::filesystem::temp_directory_path() / (std::string(Name) + "-" + std::to_string(::getpid()))).string();
}

// Lines of a file: every CR LF, plus the last line.
void CheckLines(const std::string& Path, int Expected, benchmark::State& State) {
    FILE* F = std::fopen(Path.c_str(), "rb");
    if (F == nullptr) {
        State.SkipWithError("no file written");
        return;
    }
    int Lines = 1;
    int Prev = 0;
    for (int C; (C = std::fgetc(F)) != EOF; Prev = C) {
        Lines += Prev == '\r' && C == '\n';
    }
    std::fclose(F);
    if (Lines != Expected) {
        State.SkipWithError(("wrong line count " + std::to_string(Lines)).c_str());
    }
}

void ReportRate(benchmark::State& State, int Rows, const std::string& Path) {
    const double Bytes = static_cast<double>(std::filesystem::file_size(Path));
    State.counters["rows/s"] = benchmark::Counter(Rows, benchmark::Counter::kIsIterationInvariantRate);
    State.counters["MB/s"] = benchmark::Counter(Bytes / 1e6, benchmark::Counter::kIsIterationInvariantRate);
    State.counters["MB"] = Bytes / 1e6;
}

// A table of the rows shown by a grid with the five columns.
struct TExportWindowKx : TExchangeWindowKx {
    explicit TExportWindowKx(int Rows) {
        TField* Fields[5] = {Table->FieldByName(u"Id"), Table->FieldByName(u"Price"), Table->FieldByName(u"Day"),
                             Table->FieldByName(u"Name"), Table->FieldByName(u"City")};
        for (int I = 0; I < Rows; ++I) {
            const TExportRowKx Row = ExportRowAt(I);
            Table->Append();
            Fields[0]->SetAsInteger(Row.Id);
            Fields[1]->SetAsFloat(Row.Price);
            Fields[2]->SetAsDateTime(EncodeDate(Row.Year, Row.Month, Row.Day));
            Fields[3]->SetAsString(Row.Name);
            Fields[4]->SetAsString(Row.City);
            Table->Post();
        }
        Table->First();
        Show();
    }
};

TExportWindowKx& ExportWindow(int Rows) {
    static std::map<int, std::unique_ptr<TExportWindowKx>> Windows;
    std::unique_ptr<TExportWindowKx>& Window = Windows[Rows];
    if (!Window) {
        Window = std::make_unique<TExportWindowKx>(Rows);
    }
    return *Window;
}

void BM_GridCsvExportToFile(benchmark::State& State) {
    const int Rows = static_cast<int>(State.range(0));
    TExportWindowKx& Window = ExportWindow(Rows);
    const std::string Path = TempPath("kx-grid-export.csv");
    for (auto _ : State) {
        TOwnedPtr<TDBGridKxExportAsCSV> Export(New<TDBGridKxExportAsCSV>());
        Export->SetDBGridKx(Window.Grid);
        Export->ExportToFile(Utf8ToUtf16(Path), true);
    }
    CheckLines(Path, Rows + 1, State);
    ReportRate(State, Rows, Path);
    std::filesystem::remove(Path);
}
BENCHMARK(BM_GridCsvExportToFile)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(ExportRows)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// ---- SQLite: the same rows in an in-memory database, written as the shell's CSV mode does

struct TSqliteRowsKx {
    sqlite3* Db = nullptr;

    explicit TSqliteRowsKx(int Rows) {
        sqlite3_open(":memory:", &Db);
        sqlite3_exec(Db, "CREATE TABLE t(id INTEGER, price REAL, day TEXT, name TEXT, city TEXT)", nullptr, nullptr,
                     nullptr);
        sqlite3_exec(Db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* Insert = nullptr;
        sqlite3_prepare_v2(Db, "INSERT INTO t VALUES(?,?,?,?,?)", -1, &Insert, nullptr);
        for (int I = 0; I < Rows; ++I) {
            const TExportRowKx Row = ExportRowAt(I);
            char Day[16];
            std::snprintf(Day, sizeof(Day), "%02d.%02d.%04d", Row.Day, Row.Month, Row.Year);
            const std::string Name = Utf16ToUtf8(Row.Name);
            const std::string City = Utf16ToUtf8(Row.City);
            sqlite3_bind_int(Insert, 1, Row.Id);
            sqlite3_bind_double(Insert, 2, Row.Price);
            sqlite3_bind_text(Insert, 3, Day, -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(Insert, 4, Name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(Insert, 5, City.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(Insert);
            sqlite3_reset(Insert);
        }
        sqlite3_finalize(Insert);
        sqlite3_exec(Db, "COMMIT", nullptr, nullptr, nullptr);
    }
    ~TSqliteRowsKx() { sqlite3_close(Db); }
};

TSqliteRowsKx& SqliteRows(int Rows) {
    static std::map<int, std::unique_ptr<TSqliteRowsKx>> Databases;
    std::unique_ptr<TSqliteRowsKx>& Database = Databases[Rows];
    if (!Database) {
        Database = std::make_unique<TSqliteRowsKx>(Rows);
    }
    return *Database;
}

// As the grid's CSV export quotes: every value in double quotes, quotes inside doubled.
void SqliteCsvValue(FILE* F, const unsigned char* Text) {
    std::fputc('"', F);
    for (; *Text != 0; ++Text) {
        if (*Text == '"') {
            std::fputc('"', F);
        }
        std::fputc(*Text, F);
    }
    std::fputc('"', F);
}

// As the replacing file stream's commit: flushed, synced, renamed over the target.
void CommitFile(FILE* F, const std::string& Temporary, const std::string& Path) {
    std::fflush(F);
    ::fsync(::fileno(F));
    std::fclose(F);
    std::filesystem::rename(Temporary, Path);
}

void BM_SqliteCsvToFile(benchmark::State& State) {
    const int Rows = static_cast<int>(State.range(0));
    TSqliteRowsKx& Database = SqliteRows(Rows);
    const std::string Path = TempPath("kx-sqlite-export.csv");
    const std::string Temporary = Path + ".tmp";
    for (auto _ : State) {
        FILE* F = std::fopen(Temporary.c_str(), "wb");
        sqlite3_stmt* Select = nullptr;
        sqlite3_prepare_v2(Database.Db, "SELECT * FROM t", -1, &Select, nullptr);
        std::fputs("\"id\";\"price\";\"day\";\"name\";\"city\"", F);
        while (sqlite3_step(Select) == SQLITE_ROW) {
            std::fputs("\r\n", F);
            for (int C = 0; C < 5; ++C) {
                if (C > 0) {
                    std::fputc(';', F);
                }
                SqliteCsvValue(F, sqlite3_column_text(Select, C));
            }
        }
        sqlite3_finalize(Select);
        CommitFile(F, Temporary, Path);
    }
    CheckLines(Path, Rows + 1, State);
    ReportRate(State, Rows, Path);
    std::filesystem::remove(Path);
}
BENCHMARK(BM_SqliteCsvToFile)->Arg(10'000)->Arg(100'000)->Arg(ExportRows)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- a plain fprintf loop over the same values

void BM_PlainFprintfToFile(benchmark::State& State) {
    struct TPlainRow {
        TExportRowKx Row;
        std::string Name, City;
    };
    static const std::vector<TPlainRow> Rows = [] {
        std::vector<TPlainRow> Result;
        Result.reserve(ExportRows);
        for (int I = 0; I < ExportRows; ++I) {
            TPlainRow Row{ExportRowAt(I), {}, {}};
            Row.Name = Utf16ToUtf8(Row.Row.Name);
            Row.City = Utf16ToUtf8(Row.Row.City);
            Result.push_back(std::move(Row));
        }
        return Result;
    }();
    const std::string Path = TempPath("kx-plain-export.csv");
    const std::string Temporary = Path + ".tmp";
    for (auto _ : State) {
        FILE* F = std::fopen(Temporary.c_str(), "wb");
        std::fputs("\"Id\";\"Price\";\"Day\";\"Name\";\"City\"", F);
        for (const TPlainRow& P : Rows) {
            std::fprintf(F, "\r\n\"%d\";\"%g\";\"%02d.%02d.%04d\";\"%s\";\"%s\"", P.Row.Id, P.Row.Price, P.Row.Day,
                         P.Row.Month, P.Row.Year, P.Name.c_str(), P.City.c_str());
        }
        CommitFile(F, Temporary, Path);
    }
    CheckLines(Path, ExportRows + 1, State);
    ReportRate(State, ExportRows, Path);
    std::filesystem::remove(Path);
}
BENCHMARK(BM_PlainFprintfToFile)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- the heap during an export

void BM_GridCsvExportHeap(benchmark::State& State) {
    const int Rows = static_cast<int>(State.range(0));
    TExportWindowKx& Window = ExportWindow(Rows);
    const std::string Path = TempPath("kx-grid-export-heap.csv");
    std::int64_t Before = 0;
    std::int64_t Peak = 0;
    std::int64_t Cells = 0;
    Window.Grid->OnGetCellParams = [&](TObject*, TColumnKx*, TFont*, TColor&, TGridDrawState) {
        if (++Cells % 65536 == 0) {
            Peak = std::max(Peak, HeapInUse());
        }
    };
    std::int64_t After = 0;
    for (auto _ : State) {
        Before = HeapInUse();
        Peak = Before;
        TOwnedPtr<TDBGridKxExportAsCSV> Export(New<TDBGridKxExportAsCSV>());
        Export->SetDBGridKx(Window.Grid);
        Export->ExportToFile(Utf8ToUtf16(Path), true);
        Export.reset();
        After = HeapInUse();
    }
    Window.Grid->OnGetCellParams = nullptr;
    CheckLines(Path, Rows + 1, State);
    State.counters["PeakGrowthKiB"] = static_cast<double>(Peak - Before) / 1024.0;
    State.counters["LeftKiB"] = static_cast<double>(After - Before) / 1024.0;
    std::filesystem::remove(Path);
}
BENCHMARK(BM_GridCsvExportHeap)->Arg(100'000)->Arg(ExportRows)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- the clipboard copy beside the CSV export of the same rows

constexpr int CopyRows = 100'000;

// A line of /proc/self/status, in KiB; -1 when absent.
std::int64_t StatusKiB(const char* Key) {
    FILE* F = std::fopen("/proc/self/status", "r");
    if (F == nullptr) {
        return -1;
    }
    char Line[256];
    std::int64_t Result = -1;
    const std::size_t KeyLength = std::strlen(Key);
    while (std::fgets(Line, sizeof(Line), F) != nullptr) {
        if (std::strncmp(Line, Key, KeyLength) == 0 && Line[KeyLength] == ':') {
            Result = std::strtoll(Line + KeyLength + 1, nullptr, 10);
        }
    }
    std::fclose(F);
    return Result;
}

// The resident set's peak growth over a stretch: the kernel's high-water mark is set back to the
// resident size at the start ("5" into clear_refs) and read at the end.
class TResidentPeak {
public:
    TResidentPeak() {
        if (FILE* F = std::fopen("/proc/self/clear_refs", "w")) {
            FReset = std::fputs("5", F) >= 0;
            FReset = std::fclose(F) == 0 && FReset;
        }
        FStart = StatusKiB("VmRSS");
    }
    // -1 where the mark cannot be set back.
    double GrowthMiB() const { return FReset ? static_cast<double>(StatusKiB("VmHWM") - FStart) / 1024.0 : -1; }

private:
    bool FReset = false;
    std::int64_t FStart = 0;
};

// Lines of a block of text: every CR LF, plus the last line.
int BlockLines(const TBytes& Block) {
    int Lines = 1;
    for (std::size_t I = 1; I < Block.size(); ++I) {
        Lines += Block[I - 1] == '\r' && Block[I] == '\n';
    }
    return Lines;
}

void ReportCopyRate(benchmark::State& State, const TResidentPeak& Peak) {
    State.counters["rows/s"] = benchmark::Counter(CopyRows, benchmark::Counter::kIsIterationInvariantRate);
    State.counters["PeakMiB"] = Peak.GrowthMiB();
}

// What a copy of all rows leaves for its readers: the check of a finished copy, outside the timing.
bool CheckCopy(benchmark::State& State) {
    const int Formats = Clipboard()->FormatCount();
    if (Formats != 6) {
        State.SkipWithError(("copied " + std::to_string(Formats) + " formats").c_str());
        return false;
    }
    return true;
}

bool CheckCsvLines(benchmark::State& State, const TBytes& Block, const char* What) {
    const int Lines = BlockLines(Block);
    if (Lines != CopyRows + 1) {
        State.SkipWithError((std::to_string(Lines) + " lines in " + What).c_str());
        return false;
    }
    return true;
}

// Rounds of a copy of all rows and what a reader then does (Read, timed with the copy); Check looks
// at what was read outside the timing.
void CopyRounds(benchmark::State& State, const std::function<void()>& Read, const std::function<bool()>& Check) {
    TExportWindowKx& Window = ExportWindow(CopyRows);
    InitDBGridKxClipboardActionsUnit();
    Window.Grid->Selection()->SelectAll();
    Clipboard()->Clear();
    const TResidentPeak Peak;
    for (auto _ : State) {
        CopyGridSelectionToClipboard(Window.Grid, false);
        Read();
        State.PauseTiming();
        const bool Ok = CheckCopy(State) && Check();
        Clipboard()->Clear();
        State.ResumeTiming();
        if (!Ok) {
            break;
        }
    }
    ReportCopyRate(State, Peak);
    Window.Grid->Selection()->Clear();
    DoneDBGridKxClipboardActionsUnit();
}

// The copy itself, as the user's Ctrl+C: the selection is taken, the blocks wait for their readers.
void BM_GridCopyAllToClipboard(benchmark::State& State) {
    CopyRounds(
        State, [] {}, [&State] { return CheckCsvLines(State, Clipboard()->AsData(CF_CSV), "the CSV block"); });
}
BENCHMARK(BM_GridCopyAllToClipboard)->Unit(benchmark::kMillisecond)->Iterations(2);

// The copy and then the paste into a spreadsheet, which reads the desktop's UTF-8 CSV.
void BM_GridCopyAndReadCsv(benchmark::State& State) {
    TBytes Csv;
    CopyRounds(
        State, [&Csv] { Csv = Clipboard()->DesktopRendering(CF_CSV, "text/csv"); },
        [&State, &Csv] { return CheckCsvLines(State, Csv, "the UTF-8 CSV"); });
}
BENCHMARK(BM_GridCopyAndReadCsv)->Unit(benchmark::kMillisecond)->Iterations(2);

// The copy and then every block read once, as the desktop's clipboard store does when the program
// ends owning the clipboard: the six formats and the UTF-8 CSV.
void BM_GridCopyAndReadEveryFormat(benchmark::State& State) {
    std::size_t Bytes = 0;
    CopyRounds(
        State,
        [&Bytes] {
            Bytes = Clipboard()->DesktopRendering(CF_CSV, "text/csv").size();
            for (int I = 0; I < Clipboard()->FormatCount(); ++I) {
                Bytes += Clipboard()->AsData(Clipboard()->Formats(I)).size();
            }
        },
        [&State, &Bytes] {
            State.counters["MB"] = static_cast<double>(Bytes) / 1e6;
            return true;
        });
}
BENCHMARK(BM_GridCopyAndReadEveryFormat)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_GridCsvExportToMemory(benchmark::State& State) {
    TExportWindowKx& Window = ExportWindow(CopyRows);
    const TResidentPeak Peak;
    for (auto _ : State) {
        TOwnedPtr<TMemoryStream> Stream(New<TMemoryStream>());
        TOwnedPtr<TDBGridKxExportAsCSV> Export(New<TDBGridKxExportAsCSV>());
        Export->SetDBGridKx(Window.Grid);
        Export->ExportToStream(Stream.get(), true);
        State.PauseTiming();
        const Byte* Bytes = static_cast<const Byte*>(Stream->Memory());
        const int Lines = BlockLines(TBytes(Bytes, Bytes + Stream->Size()));
        Stream.reset();
        State.ResumeTiming();
        if (Lines != CopyRows + 1) {
            State.SkipWithError(("wrong line count " + std::to_string(Lines)).c_str());
            break;
        }
    }
    ReportCopyRate(State, Peak);
}
BENCHMARK(BM_GridCsvExportToMemory)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_GridCsvExportToFileHeap(benchmark::State& State) {
    TExportWindowKx& Window = ExportWindow(CopyRows);
    const std::string Path = TempPath("kx-grid-export-copy.csv");
    const TResidentPeak Peak;
    for (auto _ : State) {
        TOwnedPtr<TDBGridKxExportAsCSV> Export(New<TDBGridKxExportAsCSV>());
        Export->SetDBGridKx(Window.Grid);
        Export->ExportToFile(Utf8ToUtf16(Path), true);
    }
    CheckLines(Path, CopyRows + 1, State);
    ReportCopyRate(State, Peak);
    std::filesystem::remove(Path);
}
BENCHMARK(BM_GridCsvExportToFileHeap)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
} // namespace kx

BENCHMARK_MAIN();
