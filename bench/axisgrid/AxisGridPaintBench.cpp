// AxisGridPaintBench.cpp: one full paint of a screen of the gallery's sample axis grid (text,
// memo, check-box, image-and-text, image and picture cells, edit and cell buttons) over a table
// of 1,000,000 rows, next to the same grid over 100 rows in the same run. Painting visits only
// the visible cells and the data link holds one screen of records, so the two figures must not
// differ by more than noise.
// The result is checked once: both grids paint the same number of cells.
#include "tools/gallery/SampleAxisGrid.h"

#include "memtable/MemTableKx.h"
#include "platform/db/DataLink.h"
#include "platform/graphics/ImageList.h"
#include "platform/ui/Forms.h"
#include "platform/ui/PlatformInit.h"
#include "platform/ui/WinApi.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>

namespace kx {
namespace {

struct TSampleWindowKx {
    TMemTableKx* Table = nullptr;
    TForm* Form = nullptr;
    TSampleAxisGridKx* Grid = nullptr;

    explicit TSampleWindowKx(int Rows) {
        InitPlatform();
        Table = NewSampleTable(Rows);
        Form = New<TForm>(nullptr);
        Form->SetFormBorderStyle(bsNone);
        Form->SetBounds(0, 0, 640, 480);
        auto* Source = New<TDataSource>(Form);
        Source->SetDataSet(Table);
        Grid = New<TSampleAxisGridKx>(Form);
        Grid->SetAlign(alClient);
        Grid->SetParent(Form);
        Grid->SetUp(Source, NewSampleImages(Form));
        Form->Show();
        Application()->ProcessMessages();
    }
    ~TSampleWindowKx() {
        Form->Free();
        Table->Free();
    }

    int FullPaint() {
        Grid->Painted = 0;
        Grid->Invalidate();
        UpdateWindow(Grid->Handle());
        return Grid->Painted;
    }
};

// The tables are filled once per size, outside the timing.
TSampleWindowKx& WindowOf(int Rows) {
    static std::unique_ptr<TSampleWindowKx> Small;
    static std::unique_ptr<TSampleWindowKx> Big;
    std::unique_ptr<TSampleWindowKx>& Slot = Rows <= 100 ? Small : Big;
    if (!Slot) {
        Slot = std::make_unique<TSampleWindowKx>(Rows);
    }
    return *Slot;
}

void CheckSameCellCount() {
    static bool Checked = false;
    if (Checked) {
        return;
    }
    const int A = WindowOf(1'000'000).FullPaint();
    const int B = WindowOf(100).FullPaint();
    if (A == 0 || A != B) {
        throw std::runtime_error("the two grids paint different cell counts");
    }
    Checked = true;
}

void ScreenPaint(benchmark::State& State) {
    CheckSameCellCount();
    TSampleWindowKx& Window = WindowOf(static_cast<int>(State.range(0)));
    for (auto _ : State) {
        benchmark::DoNotOptimize(Window.FullPaint());
    }
}
BENCHMARK(ScreenPaint)->Arg(100)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace kx

BENCHMARK_MAIN();
