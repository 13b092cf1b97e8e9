// GridPaintBench.cpp: one full paint of a grid of 1,000,000 rows next to a grid of 100 rows of the
// same window size, and 1,000 page-down scrolls of each (back to the top at the end), each page
// repainted. The 100-row grid is the reference in the same run: painting visits only the visible
// cells of each area, so the two must cost the same whatever the row count.
// The result is checked once: both grids paint the same number of cells in a full paint.
#include "gridbase/CustomGridKx.h"

#include "platform/ui/Forms.h"
#include "platform/ui/PlatformInit.h"

#include <benchmark/benchmark.h>

#include <stdexcept>

namespace kx {
namespace {

class TCountingGridKx : public TCustomGridKx {
public:
    int Painted = 0;

protected:
    void PaintCell(int ACol, int ARow, TGridDrawState State, const TRect& ARect) override {
        ++Painted;
        TCustomGridKx::PaintCell(ACol, ARow, State, ARect);
    }
};

struct TGridWindowKx {
    TForm* Form = nullptr;
    TCountingGridKx* Grid = nullptr;

    explicit TGridWindowKx(int Rows) {
        InitPlatform();
        Form = New<TForm>(nullptr);
        Form->SetFormBorderStyle(bsNone);
        Form->SetBounds(0, 0, 640, 480);
        Grid = New<TCountingGridKx>(Form);
        Grid->SetBorderStyle(bsNone);
        Grid->SetAlign(alClient);
        Grid->SetRolColCount(12);
        Grid->SetRolRowCount(Rows);
        Grid->SetParent(Form);
        Form->Show();
        Application()->ProcessMessages();
    }
    ~TGridWindowKx() { Form->Free(); }

    int FullPaint() {
        Grid->Painted = 0;
        Grid->Invalidate();
        UpdateWindow(Grid->Handle());
        return Grid->Painted;
    }
    void PageDown() {
        const Int64 Before = Grid->GetVertScrollPos();
        Grid->HandleScrollCommand(1, scPageDown, 0, 0);
        if (Grid->GetVertScrollPos() == Before) {
            Grid->HandleScrollCommand(1, scTop, 0, 0);
        }
        UpdateWindow(Grid->Handle());
    }
};

void CheckSameCellCount() {
    static bool Checked = false;
    if (Checked) {
        return;
    }
    TGridWindowKx Big(1'000'000);
    TGridWindowKx Small(100);
    const int A = Big.FullPaint();
    const int B = Small.FullPaint();
    if (A == 0 || A != B) {
        throw std::runtime_error("the two grids paint different cell counts");
    }
    Checked = true;
}

void FullPaint(benchmark::State& State) {
    CheckSameCellCount();
    TGridWindowKx Window(static_cast<int>(State.range(0)));
    for (auto _ : State) {
        benchmark::DoNotOptimize(Window.FullPaint());
    }
}
BENCHMARK(FullPaint)->Arg(100)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

void PageDown1000(benchmark::State& State) {
    TGridWindowKx Window(static_cast<int>(State.range(0)));
    for (auto _ : State) {
        for (int I = 0; I < 1000; ++I) {
            Window.PageDown();
        }
    }
}
BENCHMARK(PageDown1000)->Arg(100)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kx

BENCHMARK_MAIN();
