// DBGridBench.cpp: what the data grid adds to its table. Binding a grid to a table (the grid takes
// the table's interface, registers for its row events and sizes one row per view row) and one
// sort with the grid attached (the grid re-heights every row after the view change), over
// 1,000,000 rows next to 100 rows, beside the table sorting with no grid, in one run. Binding and
// the sorts run once more with automatic row heights, where the rows in view are measured and the
// others carry the default height until they come into view; the names repeat (1,000 of them),
// and in a last run every row's name differs.
// The process starts as the editor does (its heap settings), so a first bind costs what a user's
// does, fresh memory included.
// Each benchmark checks its result once: the grid has one data row per table row. The key and wheel
// steps come last.
#include "bench/dbgrid/GridForm.h"
#include "dbgrid/DBGridKx.h"
#include "dbgrid/DBGridKxUnit.h"
#include "gridbase/GridAxisKx.h"
#include "memtable/MTDataStructKx.h"
#include "memtable/MemTableDataKx.h"
#include "memtable/MemTableKx.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/db/DataLink.h"
#include "platform/db/Field.h"
#include "platform/db/FieldDefs.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"
#include "platform/ui/PlatformInit.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <stdexcept>

namespace kx {
namespace {

struct TGridWindowKx {
    TMemTableKx* Table = nullptr;
    TDataSource* Source = nullptr;
    TForm* Form = nullptr;
    TDBGridKx* Grid = nullptr;
    bool Descending = false;

    // Distinct: every row's name differs (else 1,000 names repeat).
    TGridWindowKx(int Rows, bool Distinct) {
        InitPlatform();
        InitDBGridsKxUnit();
        Table = New<TMemTableKx>(nullptr);
        Table->SetOptions({mtoPersistentStructKx});
        auto* Id = Table->MemTableData()->DataStruct()->CreateField<TMTNumericDataFieldKx>();
        Id->SetFieldName(u"Id");
        Id->SetNumericDataType(fdtIntegerKx);
        auto* Name = Table->MemTableData()->DataStruct()->CreateField<TMTStringDataFieldKx>();
        Name->SetFieldName(u"Name");
        Name->SetSize(20);
        Table->Open();
        TField* IdField = Table->FieldByName(u"Id");
        TField* NameField = Table->FieldByName(u"Name");
        for (int I = 0; I < Rows; ++I) {
            Table->Append();
            IdField->SetAsInteger((I * 7919) % Rows);
            NameField->SetAsString(u"Name " + IntToStr(Distinct ? I : I % 1000));
            Table->Post();
        }
        Table->First();
        // Side by side: the wheel goes to the window under the pointer, and forms of one place
        // would take each other's steps.
        static int Windows = 0;
        MakeGridForm(Table, Source, Form, Grid, 660 * Windows++);
        Form->Show();
    }
    ~TGridWindowKx() {
        Form->Free();
        Source->Free();
        Table->Free();
    }
    void Bind(bool On) { Grid->SetDataSourceProp(On ? Source : nullptr); }
    void ToggleSort() {
        Descending = !Descending;
        Table->SetSortOrder(Descending ? u"Id DESC" : u"Id");
    }
    void SetAutoHeights(bool On) {
        TDBGridKxOptions Options = Grid->OptionsKx();
        On ? Options.Include(dghAutoFitRowHeight) : Options.Exclude(dghAutoFitRowHeight);
        Grid->SetOptionsKx(Options);
    }
    void CheckRows() const {
        if (Grid->DataRowCount() != Table->RecordCount()) {
            throw std::runtime_error("the grid does not show one row per table row");
        }
    }
};

// The tables are filled once per size, outside the timing.
TGridWindowKx& WindowOf(int Rows, bool Distinct = false) {
    static std::unique_ptr<TGridWindowKx> Small;
    static std::unique_ptr<TGridWindowKx> Big;
    static std::unique_ptr<TGridWindowKx> BigDistinct;
    std::unique_ptr<TGridWindowKx>& Slot = Rows <= 100 ? Small : Distinct ? BigDistinct : Big;
    if (!Slot) {
        Slot = std::make_unique<TGridWindowKx>(Rows, Distinct);
    }
    return *Slot;
}

void BindGrid(benchmark::State& State) {
    TGridWindowKx& W = WindowOf(static_cast<int>(State.range(0)));
    W.SetAutoHeights(State.range(1) != 0);
    W.Bind(true);
    W.CheckRows();
    W.Bind(false);
    for (auto _ : State) {
        W.Bind(true);
        State.PauseTiming();
        W.Bind(false);
        State.ResumeTiming();
    }
    W.SetAutoHeights(false);
}
BENCHMARK(BindGrid)
    ->Args({100, 0})
    ->Args({1'000'000, 0})
    ->Args({100, 1})
    ->Args({1'000'000, 1})
    ->ArgNames({"rows", "autoheights"})
    ->Unit(benchmark::kMillisecond);

void SortWithoutGrid(benchmark::State& State) {
    TGridWindowKx& W = WindowOf(static_cast<int>(State.range(0)));
    W.Bind(false);
    for (auto _ : State) {
        W.ToggleSort();
    }
}
BENCHMARK(SortWithoutGrid)->Arg(100)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void SortWithGrid(benchmark::State& State) {
    TGridWindowKx& W = WindowOf(static_cast<int>(State.range(0)), State.range(2) != 0);
    W.SetAutoHeights(State.range(1) != 0);
    W.Bind(true);
    W.ToggleSort();
    W.CheckRows();
    for (auto _ : State) {
        W.ToggleSort();
    }
    W.Bind(false);
    W.SetAutoHeights(false);
}
BENCHMARK(SortWithGrid)
    ->Args({100, 0, 0})
    ->Args({1'000'000, 0, 0})
    ->Args({100, 1, 0})
    ->Args({1'000'000, 1, 0})
    ->Args({1'000'000, 1, 1})
    ->ArgNames({"rows", "autoheights", "distinctnames"})
    ->Unit(benchmark::kMillisecond);

// 1,000 PgDn then 1,000 PgUp back, and 1,000 wheel steps down then back up, as injected key and
// wheel messages into the focused grid, each followed by a paint, over 1,000,000 rows next to 100;
// a step reads only the rows shown, so the figures should not grow with the row count. Every step
// counted moves the record: a step that moved nothing (the 100 rows end after a few pages) turns
// the direction and is taken again, so both grids are timed per moving step ("per_step"). Run with
// --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true to interleave the sizes.
void StepAndPaint(TGridWindowKx& W, const std::function<void()>& Inject) {
    Inject();
    Application()->ProcessMessages();
    W.Grid->Repaint();
}

// 2,000 moving steps: Forward for the first 1,000 (or until an end), then back. A key moves the
// record; the wheel (extended scrolling over an in-memory table) scrolls and leaves the record.
Int64 RecordPosition(TGridWindowKx& W) {
    return W.Table->RecNo();
}
Int64 ScrollPosition(TGridWindowKx& W) {
    return W.Grid->VertAxis()->RolStartVisPos();
}

void MovingSteps(benchmark::State& State, TGridWindowKx& W, Int64 (*Position)(TGridWindowKx&),
                 const std::function<void(bool Forward)>& Inject) {
    int Turns = 0;
    for (auto _ : State) {
        bool Forward = true;
        for (int I = 0; I < 2000; ++I) {
            if (I == 1000) {
                Forward = false;
            }
            const Int64 Before = Position(W);
            StepAndPaint(W, [&] { Inject(Forward); });
            if (Position(W) == Before) {
                Forward = !Forward;
                ++Turns;
                StepAndPaint(W, [&] { Inject(Forward); });
                if (Position(W) == Before) {
                    throw std::runtime_error("a step moved nothing either way");
                }
            }
        }
    }
    State.counters["per_step"] =
        benchmark::Counter(2000, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    State.counters["turns"] = benchmark::Counter(Turns, benchmark::Counter::kAvgIterations);
}

void PageDownPageUp(benchmark::State& State) {
    TGridWindowKx& W = WindowOf(static_cast<int>(State.range(0)));
    W.Bind(true);
    W.Grid->SetFocus();
    W.Table->First();
    MovingSteps(State, W, RecordPosition,
                [](bool Forward) { HeadlessBackend().KeyStroke(Forward ? VK_NEXT : VK_PRIOR); });
    if (State.range(0) > 100'000 && W.Table->RecNo() != 1) {
        throw std::runtime_error("PgUp did not come back to the first record");
    }
    W.Bind(false);
}
BENCHMARK(PageDownPageUp)->Arg(100)->Arg(1'000'000)->ArgNames({"rows"})->Unit(benchmark::kMillisecond);

void WheelDownWheelUp(benchmark::State& State) {
    TGridWindowKx& W = WindowOf(static_cast<int>(State.range(0)));
    W.Bind(true);
    W.Grid->SetFocus();
    W.Table->First();
    const TPoint At = W.Grid->ClientToScreen(TPoint{W.Grid->ClientWidth() / 2, W.Grid->ClientHeight() / 2});
    HeadlessBackend().MouseMove(At);
    MovingSteps(State, W, ScrollPosition, [At](bool Forward) { HeadlessBackend().Wheel(At, Forward ? -120 : 120); });
    W.Bind(false);
}
BENCHMARK(WheelDownWheelUp)->Arg(100)->Arg(1'000'000)->ArgNames({"rows"})->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kx

int main(int Argc, char** Argv) {
    return kx::RunBenchmarksStartedAsEditor(Argc, Argv);
}
