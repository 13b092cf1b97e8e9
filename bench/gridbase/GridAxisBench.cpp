// GridAxisBench.cpp: a grid axis of 1,000,000 rows of mixed heights (every 97th row hidden at
// height 0): the row at a position, and bringing the positions up to date after one height
// change at the first, middle and last row. The references in the same run are std::upper_bound
// over a ready array of row starts, and a plain prefix-sum rebuild of that whole array, which is
// what a cache without blocks would pay for each change.
// The result is checked once: the axis answers the same row and offset as upper_bound for a
// spread of positions, before and after a height change.
#include "gridbase/GridAxisKx.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <stdexcept>
#include <vector>

namespace kx {
namespace {

constexpr int RowCount = 1'000'000;
constexpr int ProbeCount = 4096;

class TQuietOwner : public IGridAxisOwnerKx {
public:
    void AxisCellsChanged(TGridAxisDataKx*, int) override {}
    void ClampCurrentCell() override {}
    void RecalcAxesLayout() override {}
    void AxisPositionsChanged() override {}
    void UpdateAxesPositions() override {}
    void AxisCellMoved(TGridAxisDataKx*, int, int) override {}
    void AxisScrollPosChanged(TGridAxisDataKx*, Int64) override {}
};

int HeightOf(int Row) {
    return Row % 97 == 0 ? 0 : 16 + (Row * 7919) % 25;
}

struct TRowsKx {
    TQuietOwner Owner;
    TOwnedPtr<TGridAxisDataKx> Axis;
    std::vector<int> Heights;
    std::vector<Int64> Starts; // the reference's ready array
    std::vector<Int64> Probes;

    TRowsKx() : Axis(New<TGridAxisDataKx>(&Owner)) {
        Axis->SetDefaultCelLen(20);
        Axis->SetRolCelCount(RowCount);
        Heights.resize(RowCount);
        for (int Row = 0; Row < RowCount; ++Row) {
            Heights[static_cast<std::size_t>(Row)] = HeightOf(Row);
            Axis->SetRolCelLens(Row, HeightOf(Row));
        }
        Axis->CheckUpdateRolCelPosArr();
        RebuildStarts();
        std::mt19937_64 Random(1000000);
        for (int I = 0; I < ProbeCount; ++I) {
            Probes.push_back(static_cast<Int64>(Random() % static_cast<UInt64>(Axis->RolLen())));
        }
    }

    void RebuildStarts() {
        Starts.resize(Heights.size());
        Int64 Sum = 0;
        for (std::size_t I = 0; I < Heights.size(); ++I) {
            Starts[I] = Sum;
            Sum += Heights[I];
        }
    }

    int ReferenceCell(Int64 Pos) const {
        return static_cast<int>(std::upper_bound(Starts.begin(), Starts.end(), Pos) - Starts.begin()) - 1;
    }

    void CheckAgreement() const {
        for (const Int64 Pos : Probes) {
            int Cel = -1;
            int Offset = -1;
            Axis->RolCellAtPos(Pos, Cel, Offset);
            const int Expected = ReferenceCell(Pos);
            if (Cel != Expected || Offset != Pos - Starts[static_cast<std::size_t>(Expected)]) {
                throw std::runtime_error("the axis and upper_bound disagree on a row");
            }
        }
    }

    void Check() {
        CheckAgreement();
        Heights[RowCount / 2] += 13;
        Axis->SetRolCelLens(RowCount / 2, Heights[RowCount / 2]);
        Axis->CheckUpdateRolCelPosArr();
        RebuildStarts();
        CheckAgreement();
        Heights[RowCount / 2] -= 13;
        Axis->SetRolCelLens(RowCount / 2, Heights[RowCount / 2]);
        Axis->CheckUpdateRolCelPosArr();
        RebuildStarts();
    }
};

TRowsKx& Rows() {
    static TRowsKx R;
    static const bool Checked = (R.Check(), true);
    (void)Checked;
    return R;
}

void BM_AxisCellAtPos(benchmark::State& State) {
    TRowsKx& R = Rows();
    for (auto _ : State) {
        for (const Int64 Pos : R.Probes) {
            int Cel = 0;
            int Offset = 0;
            R.Axis->RolCellAtPos(Pos, Cel, Offset);
            benchmark::DoNotOptimize(Cel);
            benchmark::DoNotOptimize(Offset);
        }
    }
    State.SetItemsProcessed(State.iterations() * ProbeCount);
}
BENCHMARK(BM_AxisCellAtPos);

void BM_UpperBoundCellAtPos(benchmark::State& State) {
    TRowsKx& R = Rows();
    for (auto _ : State) {
        for (const Int64 Pos : R.Probes) {
            const int Cel = R.ReferenceCell(Pos);
            const Int64 Offset = Pos - R.Starts[static_cast<std::size_t>(Cel)];
            benchmark::DoNotOptimize(Cel);
            benchmark::DoNotOptimize(Offset);
        }
    }
    State.SetItemsProcessed(State.iterations() * ProbeCount);
}
BENCHMARK(BM_UpperBoundCellAtPos);

// Arg: the row whose height changes (first, middle, last).
void BM_AxisRebuildAfterOneHeightChange(benchmark::State& State) {
    TRowsKx& R = Rows();
    const int Row = static_cast<int>(State.range(0));
    const int Height = R.Heights[static_cast<std::size_t>(Row)];
    int Step = 0;
    for (auto _ : State) {
        R.Axis->SetRolCelLens(Row, Height + (++Step & 1));
        R.Axis->CheckUpdateRolCelPosArr();
    }
    R.Axis->SetRolCelLens(Row, Height);
    R.Axis->CheckUpdateRolCelPosArr();
}
BENCHMARK(BM_AxisRebuildAfterOneHeightChange)->Arg(0)->Arg(RowCount / 2)->Arg(RowCount - 1);

void BM_PlainPrefixSumRebuild(benchmark::State& State) {
    TRowsKx& R = Rows();
    for (auto _ : State) {
        R.RebuildStarts();
        benchmark::DoNotOptimize(R.Starts.data());
    }
}
BENCHMARK(BM_PlainPrefixSumRebuild);

} // namespace
} // namespace kx

BENCHMARK_MAIN();
