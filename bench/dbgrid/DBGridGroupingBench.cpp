// DBGridGroupingBench.cpp: the data grid's grouping over large in-memory tables, end to end
// through a shown 640 x 480 grid.
// - Posting one edited row: a grid grouped by two levels (10 groups of 100 subgroups) with a sum
//   footer on Amount and a count footer on Id, over 1,000,000 rows, next to the same grid over
//   1,000 rows and to the same post under an ungrouped grid over 1,000,000 rows, in one run; each
//   iteration edits the Amount of a row in the middle and posts it, then puts it back: the posts
//   alone (the grid handles the table's row events inside them), and the posts each followed by
//   the grid's messages and its repaint. bench/axisgrid's GroupingBench times the model alone
//   (GroupChangeRow); the target is under 2 ms a post. Figures are per iteration (two posts).
// - Painting and paging: one full paint and 100 page steps down and back up (a paint after each)
//   of a grid grouped by the same two levels over 200,000 rows, next to the same grid ungrouped,
//   in one run.
// - Grouping from the table to the painted grid: a grid with one level on a text column of 300
//   values and a Count and a Sum footer is bound to a table of 10,000, 100,000 and 1,000,000 rows
//   and painted once, beside SQLite's in-memory database running the same GROUP BY with COUNT and
//   SUM over the same rows. Run with --benchmark_repetitions=3
//   --benchmark_enable_random_interleaving=true to interleave the two and the sizes; compare the
//   CPU times.
// - The first grouping in a fresh process: each round starts this program anew twice, once to fill
//   the 1,000,000-row table, bind the grid grouped by text and paint it, once to fill SQLite's
//   database and run its GROUP BY; only the grouping and the GROUP BY are timed, by the child's
//   own CPU clock (FreshFirstGroupByText; run with --benchmark_repetitions=5
//   --benchmark_enable_random_interleaving=true).
// The process starts as the editor does (its heap settings), so the first round of a size is what a
// user's first grouping costs, fresh memory included: list the repetitions unaggregated to see it.
// The tables are filled once, outside the timing. The post checks once that the root's footer sum
// followed the edit, the paint checks that both grids show rows, and the grouping and the GROUP BY
// check their totals once, so a fast wrong answer is never reported as a speed.
#include "axisgrid/DBGridKxGrouping.h"
#include "bench/dbgrid/GridForm.h"
#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKx.h"
#include "dbgrid/DBGridKxParts.h"
#include "dbgrid/DBGridKxUnit.h"
#include "memtable/MTDataStructKx.h"
#include "memtable/MemTableDataKx.h"
#include "memtable/MemTableKx.h"
#include "platform/db/DataLink.h"
#include "platform/db/Field.h"
#include "platform/db/FieldTypes.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"
#include "platform/ui/PlatformInit.h"
#include "platform/ui/WinApi.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

namespace kx {
namespace {

int G1Of(int I) {
    return I % 10;
}
int G2Of(int I) {
    return (I / 10) % 100;
}
int AmountOf(int I) {
    return I % 1000;
}

std::int64_t ExpectedSum(int Rows) {
    std::int64_t Sum = 0;
    for (int I = 0; I < Rows; ++I) {
        Sum += AmountOf(I);
    }
    return Sum;
}

// A table on its own, shown by a grid on a borderless form of 640 x 480.
struct TBenchWindowKx {
    TMemTableKx* Table = nullptr;
    TDataSource* Source = nullptr;
    TForm* Form = nullptr;
    TDBGridKx* Grid = nullptr;
    int Rows = 0;

    explicit TBenchWindowKx(int ARows) : Rows(ARows) {
        InitPlatform();
        InitDBGridsKxUnit();
        Table = New<TMemTableKx>(nullptr);
    }
    ~TBenchWindowKx() {
        if (Form != nullptr) {
            Form->Free();
        }
        if (Source != nullptr) {
            Source->Free();
        }
        Table->Free();
    }
    TBenchWindowKx(const TBenchWindowKx&) = delete;
    TBenchWindowKx& operator=(const TBenchWindowKx&) = delete;

    TMTNumericDataFieldKx* AddInteger(const char16_t* Name) {
        auto* Field = Table->MemTableData()->DataStruct()->CreateField<TMTNumericDataFieldKx>();
        Field->SetFieldName(Name);
        Field->SetNumericDataType(fdtIntegerKx);
        return Field;
    }
    // Appends the open table's rows, Row(I) setting row I's fields, with the controls off.
    template <class TRow> void Fill(const TRow& Row) {
        Table->DisableControls();
        for (int I = 0; I < Rows; ++I) {
            Table->Append();
            Row(I);
            Table->Post();
        }
        Table->EnableControls();
        Table->First();
    }
    void MakeGrid(std::initializer_list<const char16_t*> Columns) {
        MakeGridForm(Table, Source, Form, Grid);
        for (const char16_t* Name : Columns) {
            Grid->Columns()->Add()->SetFieldName(Name);
        }
    }
    // Groups by the columns given, all groups open, with a footer counting one column and summing
    // another.
    void GroupBy(std::initializer_list<int> Levels, int CountColumn, int SumColumn) {
        TDBGridKxDataGroupsKx* Groups = Grid->DataGrouping();
        Groups->SetDefaultStateExpanded(true);
        for (int Col : Levels) {
            static_cast<TDBGridKxDataGroupLevelKx*>(Groups->GroupLevels()->Add())
                ->SetColumn(Grid->Columns()->GetColumn(Col));
        }
        Groups->ColumnsLoaded();
        TGridDataGroupFooterKx* Footer = Groups->Footers()->Add();
        Footer->ColumnItems()->GetItem(CountColumn)->SetValueType(gfvCountKx);
        Footer->ColumnItems()->GetItem(SumColumn)->SetValueType(gfvSumKx);
        Footer->SetVisible(true);
        Groups->SetActive(true);
    }
    void Show() {
        Form->Show();
        Application()->ProcessMessages();
    }
    TGridGroupDataTreeKx* Tree() const { return Grid->DataGrouping()->GroupDataTree(); }
};

struct TGroupedWindowKx : TBenchWindowKx {
    bool Grouped = false;

    TGroupedWindowKx(int ARows, bool AGrouped) : TBenchWindowKx(ARows), Grouped(AGrouped) {
        for (const char16_t* Name : {u"Id", u"G1", u"G2", u"Amount"}) {
            AddInteger(Name);
        }
        Table->Open();
        TField* F[] = {Table->FieldByName(u"Id"), Table->FieldByName(u"G1"), Table->FieldByName(u"G2"),
                       Table->FieldByName(u"Amount")};
        Fill([&](int I) {
            F[0]->SetAsInteger(I);
            F[1]->SetAsInteger(G1Of(I));
            F[2]->SetAsInteger(G2Of(I));
            F[3]->SetAsInteger(AmountOf(I));
        });
        MakeGrid({u"Id", u"G1", u"G2", u"Amount"});
        Grid->SetDataSourceProp(Source);
        if (Grouped) {
            GroupBy({1, 2}, 0, 3);
        }
        Show();
        if (Grouped && !Grid->GroupingWorks()) {
            throw std::runtime_error("the grid does not group the table");
        }
    }
    std::int64_t RootSum() const { return Tree()->Root()->GetFooterItem(0)->GetFooterValues(3).AsInt64(); }
    void FullPaint() {
        Grid->Invalidate();
        UpdateWindow(Grid->Handle());
    }
};

// One window per size and grouping, filled on first use.
TGroupedWindowKx& WindowOf(int Rows, bool Grouped) {
    static std::map<std::pair<int, bool>, std::unique_ptr<TGroupedWindowKx>> Windows;
    std::unique_ptr<TGroupedWindowKx>& Slot = Windows[{Rows, Grouped}];
    if (!Slot) {
        Slot = std::make_unique<TGroupedWindowKx>(Rows, Grouped);
    }
    return *Slot;
}

// Arguments: rows, grouped (1) or not (0), and whether the grid then handles its messages and
// repaints (1) or the post alone is timed, with the grid's handling of the table's events (0).
void GridPostEditedRow(benchmark::State& State) {
    const int Rows = static_cast<int>(State.range(0));
    const bool Grouped = State.range(1) != 0;
    const bool Repaint = State.range(2) != 0;
    TGroupedWindowKx& W = WindowOf(Rows, Grouped);
    TMemTableKx* Table = W.Table;
    Table->SetRecNo(Rows / 2 + 6);
    Application()->ProcessMessages();
    TField* Amount = Table->FieldByName(u"Amount");
    const int Old = Amount->AsInteger();
    const std::int64_t Sum = Grouped ? W.RootSum() : 0;
    if (Grouped && Sum != ExpectedSum(Rows)) {
        State.SkipWithError("the footer sum differs from the rows stored");
        return;
    }
    const auto PostAmount = [&](int Value) {
        Table->Edit();
        Amount->SetAsInteger(Value);
        Table->Post();
        if (Repaint) {
            Application()->ProcessMessages();
            UpdateWindow(W.Grid->Handle());
        }
    };
    bool Checked = false;
    for (auto _ : State) {
        PostAmount(Old + 1);
        if (!Checked && Grouped && W.RootSum() != Sum + 1) {
            State.SkipWithError("the post did not reach the root's footer");
            break;
        }
        Checked = true;
        PostAmount(Old);
    }
    // The paints the posts left waiting are not the next benchmark's.
    Application()->ProcessMessages();
    State.SetItemsProcessed(State.iterations() * 2);
}
BENCHMARK(GridPostEditedRow)
    ->ArgNames({"rows", "grouped", "repaint"})
    ->Args({1'000'000, 1, 0})
    ->Args({1'000, 1, 0})
    ->Args({1'000'000, 0, 0})
    ->Args({1'000'000, 1, 1})
    ->Args({1'000'000, 0, 1})
    ->Unit(benchmark::kMicrosecond);

void CheckBothShowRows() {
    static bool Checked = false;
    if (Checked) {
        return;
    }
    for (const bool Grouped : {false, true}) {
        if (WindowOf(200'000, Grouped).Grid->FullVisibleRolRowCount() == 0) {
            throw std::runtime_error("a grid shows no rows");
        }
    }
    Checked = true;
}

// Argument: grouped (1) or not (0).
void GroupedFullPaint(benchmark::State& State) {
    CheckBothShowRows();
    TGroupedWindowKx& W = WindowOf(200'000, State.range(0) != 0);
    W.Table->First();
    Application()->ProcessMessages();
    for (auto _ : State) {
        W.FullPaint();
    }
}
BENCHMARK(GroupedFullPaint)->ArgName("grouped")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// 100 page steps of the current row down and as many back up, a paint after each.
void GroupedPageSteps(benchmark::State& State) {
    CheckBothShowRows();
    TGroupedWindowKx& W = WindowOf(200'000, State.range(0) != 0);
    W.Table->First();
    Application()->ProcessMessages();
    const int Page = W.Grid->FullVisibleRolRowCount();
    for (auto _ : State) {
        for (int I = 0; I < 100; ++I) {
            W.Grid->MoveBy(Page);
            W.FullPaint();
        }
        for (int I = 0; I < 100; ++I) {
            W.Grid->MoveBy(-Page);
            W.FullPaint();
        }
    }
    State.SetItemsProcessed(State.iterations() * 200);
}
BENCHMARK(GroupedPageSteps)->ArgName("grouped")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// ---- grouping by a text column, beside SQLite's GROUP BY

constexpr int TextKeys = 300;

// The rows' keys are spread over the table, so neither side meets its groups in order.
int TextKeyOf(int I) {
    return static_cast<int>((static_cast<std::int64_t>(I) * 7919) % TextKeys);
}
String TextKeyText(int Key) {
    return u"City " + IntToStr(1000 + Key);
}

// A grid grouped by Name with a Count and a Sum footer, over its own table; bound on demand.
struct TTextGroupedWindowKx : TBenchWindowKx {
    explicit TTextGroupedWindowKx(int ARows) : TBenchWindowKx(ARows) {
        AddInteger(u"Id");
        auto* Name = Table->MemTableData()->DataStruct()->CreateField<TMTStringDataFieldKx>();
        Name->SetFieldName(u"Name");
        Name->SetSize(20);
        AddInteger(u"Amount");
        Table->Open();
        TField* F[] = {Table->FieldByName(u"Id"), Table->FieldByName(u"Name"), Table->FieldByName(u"Amount")};
        Fill([&](int I) {
            F[0]->SetAsInteger(I);
            F[1]->SetAsString(TextKeyText(TextKeyOf(I)));
            F[2]->SetAsInteger(AmountOf(I));
        });
        MakeGrid({u"Id", u"Name", u"Amount"});
        GroupBy({1}, 0, 2);
        Show();
    }
    void Bind(bool On) {
        Grid->SetDataSourceProp(On ? Source : nullptr);
        if (On) {
            UpdateWindow(Grid->Handle());
        }
    }
    // The root's totals, a group row and a footer row per key, and one grid row per flat row.
    bool Right() const {
        const TGroupDataTreeNodeKx* Root = Tree()->Root();
        return Grid->GroupingWorks() && Root->GetFooterItem(0)->GetFooterValues(0).AsInt64() == Rows &&
               Root->GetFooterItem(0)->GetFooterValues(2).AsInt64() == ExpectedSum(Rows) &&
               Tree()->FlatVisibleCount() == Rows + 2 * TextKeys && Grid->DataRowCount() == Tree()->FlatVisibleCount();
    }
};

TTextGroupedWindowKx& TextWindowOf(int Rows) {
    static std::map<int, std::unique_ptr<TTextGroupedWindowKx>> Windows;
    std::unique_ptr<TTextGroupedWindowKx>& Slot = Windows[Rows];
    if (!Slot) {
        Slot = std::make_unique<TTextGroupedWindowKx>(Rows);
    }
    return *Slot;
}

// Argument: rows. One iteration binds the grouped grid to its table and paints it.
void GridGroupByText(benchmark::State& State) {
    TTextGroupedWindowKx& W = TextWindowOf(static_cast<int>(State.range(0)));
    W.Bind(false);
    bool Checked = false;
    for (auto _ : State) {
        W.Bind(true);
        State.PauseTiming();
        if (!Checked && !W.Right()) {
            State.SkipWithError("the grouped grid differs from the rows stored");
            break;
        }
        Checked = true;
        W.Bind(false);
        State.ResumeTiming();
    }
    State.SetItemsProcessed(State.iterations() * State.range(0));
}
BENCHMARK(GridGroupByText)->ArgName("rows")->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void SqlExec(sqlite3* Db, const char* Sql) {
    if (sqlite3_exec(Db, Sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        throw std::runtime_error(sqlite3_errmsg(Db));
    }
}

// The same rows in SQLite's in-memory database, one database per size, filled once.
sqlite3* TextDatabaseOf(int Rows) {
    static std::map<int, sqlite3*> Databases;
    sqlite3*& Db = Databases[Rows];
    if (Db != nullptr) {
        return Db;
    }
    sqlite3_open(":memory:", &Db);
    SqlExec(Db, "CREATE TABLE Rows (Id INTEGER PRIMARY KEY, Name TEXT, Amount INTEGER)");
    SqlExec(Db, "BEGIN");
    sqlite3_stmt* Insert = nullptr;
    sqlite3_prepare_v2(Db, "INSERT INTO Rows VALUES (?, ?, ?)", -1, &Insert, nullptr);
    for (int I = 0; I < Rows; ++I) {
        const String Name = TextKeyText(TextKeyOf(I));
        sqlite3_bind_int(Insert, 1, I);
        sqlite3_bind_text16(Insert, 2, Name.data(), static_cast<int>(Name.size() * 2), SQLITE_TRANSIENT);
        sqlite3_bind_int(Insert, 3, AmountOf(I));
        sqlite3_step(Insert);
        sqlite3_reset(Insert);
    }
    sqlite3_finalize(Insert);
    SqlExec(Db, "COMMIT");
    return Db;
}

sqlite3_stmt* PrepareTextGroupBy(sqlite3* Db) {
    sqlite3_stmt* Select = nullptr;
    sqlite3_prepare_v2(Db, "SELECT Name, COUNT(Id), SUM(Amount) FROM Rows GROUP BY Name", -1, &Select, nullptr);
    return Select;
}

struct TTextTotals {
    std::int64_t Groups = 0;
    std::int64_t Count = 0;
    std::int64_t Sum = 0;
    bool Of(int Rows) const { return Groups == TextKeys && Count == Rows && Sum == ExpectedSum(Rows); }
};

// Steps the GROUP BY through every group and resets it.
TTextTotals StepTextGroupBy(sqlite3_stmt* Select) {
    TTextTotals Totals;
    while (sqlite3_step(Select) == SQLITE_ROW) {
        ++Totals.Groups;
        Totals.Count += sqlite3_column_int64(Select, 1);
        Totals.Sum += sqlite3_column_int64(Select, 2);
    }
    sqlite3_reset(Select);
    return Totals;
}

// Argument: rows. One iteration runs the GROUP BY and steps through every group.
void SqliteGroupByText(benchmark::State& State) {
    const int Rows = static_cast<int>(State.range(0));
    sqlite3_stmt* Select = PrepareTextGroupBy(TextDatabaseOf(Rows));
    bool Checked = false;
    for (auto _ : State) {
        const TTextTotals Totals = StepTextGroupBy(Select);
        if (!Checked && !Totals.Of(Rows)) {
            State.SkipWithError("the totals differ from the rows stored");
            break;
        }
        Checked = true;
    }
    sqlite3_finalize(Select);
    State.SetItemsProcessed(State.iterations() * Rows);
}
BENCHMARK(SqliteGroupByText)->ArgName("rows")->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// ---- the first grouping in a fresh process

double ProcessCpuSeconds() {
    timespec T{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &T);
    return static_cast<double>(T.tv_sec) + static_cast<double>(T.tv_nsec) * 1e-9;
}

constexpr int FreshRows = 1'000'000;
constexpr const char* FreshChildOption = "--first-grouping=";

// In the child: fills its side's rows, then groups them once; prints the grouping's CPU seconds, or
// an error and fails.
int RunFreshChild(const std::string& Side) {
    double Seconds = 0;
    if (Side == "grid") {
        TTextGroupedWindowKx& W = TextWindowOf(FreshRows);
        const double Start = ProcessCpuSeconds();
        W.Bind(true);
        Seconds = ProcessCpuSeconds() - Start;
        if (!W.Right()) {
            std::printf("the grouped grid differs from the rows stored\n");
            return 1;
        }
    } else if (Side == "sqlite") {
        sqlite3* Db = TextDatabaseOf(FreshRows);
        const double Start = ProcessCpuSeconds();
        sqlite3_stmt* Select = PrepareTextGroupBy(Db);
        const TTextTotals Totals = StepTextGroupBy(Select);
        sqlite3_finalize(Select);
        Seconds = ProcessCpuSeconds() - Start;
        if (!Totals.Of(FreshRows)) {
            std::printf("the totals differ from the rows stored\n");
            return 1;
        }
    } else {
        std::printf("unknown side %s\n", Side.c_str());
        return 1;
    }
    std::printf("%.9f\n", Seconds);
    return 0;
}

// Argument: SQLite (1) or the grid (0). One iteration is one fresh process; its time is the
// child's CPU time for the grouping alone.
void FreshFirstGroupByText(benchmark::State& State) {
    char Self[4096] = {};
    const ssize_t Length = readlink("/proc/self/exe", Self, sizeof Self - 1);
    if (Length <= 0) {
        State.SkipWithError("cannot find this program");
        return;
    }
    const std::string Command =
        std::string("'") + Self + "' " + FreshChildOption + (State.range(0) != 0 ? "sqlite" : "grid");
    for (auto _ : State) {
        std::FILE* Child = popen(Command.c_str(), "r");
        char Line[256] = {};
        const bool Read = Child != nullptr && std::fgets(Line, sizeof Line, Child) != nullptr;
        const int Status = Child != nullptr ? pclose(Child) : -1;
        char* End = nullptr;
        const double Seconds = Read ? std::strtod(Line, &End) : 0;
        if (!Read || Status != 0 || End == Line) {
            State.SkipWithError(Read ? Line : "the child printed nothing");
            break;
        }
        State.SetIterationTime(Seconds);
    }
    State.SetItemsProcessed(State.iterations() * FreshRows);
}
BENCHMARK(FreshFirstGroupByText)
    ->ArgName("sqlite")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kx

int main(int Argc, char** Argv) {
    const std::size_t OptionLength = std::strlen(kx::FreshChildOption);
    if (Argc == 2 && std::strncmp(Argv[1], kx::FreshChildOption, OptionLength) == 0) {
        kx::GrowHeapsInLargeSteps();
        return kx::RunFreshChild(Argv[1] + OptionLength);
    }
    return kx::RunBenchmarksStartedAsEditor(Argc, Argv);
}
