// GridForm.h: the window the data grid benchmarks bind their tables to, and the process start they
// share with the editor.
#pragma once

#include "dbgrid/DBGridKx.h"
#include "platform/db/DataLink.h"
#include "platform/sys/HeapAdvice.h"
#include "platform/ui/Forms.h"

#include <benchmark/benchmark.h>

namespace kx {

// A data source for Table, and a data grid filling a new borderless form of 640 x 480 whose left
// edge is at Left; the grid is not bound yet and the form not shown. The caller frees the form and
// the source.
inline void MakeGridForm(TDataSet* Table, TDataSource*& Source, TForm*& Form, TDBGridKx*& Grid, int Left = 0) {
    Source = New<TDataSource>(nullptr);
    Source->SetDataSet(Table);
    Form = New<TForm>(nullptr);
    Form->SetFormBorderStyle(bsNone);
    Form->SetBounds(Left, 0, 640, 480);
    Grid = New<TDBGridKx>(Form);
    Grid->SetParent(Form);
    Grid->SetAlign(alClient);
}

// The benchmarks' main: the process starts with the editor's heap settings (app/Kestrix.cpp), so a
// first round pays for fresh memory as the editor's first grouping or bind does.
inline int RunBenchmarksStartedAsEditor(int Argc, char** Argv) {
    GrowHeapsInLargeSteps();
    benchmark::Initialize(&Argc, Argv);
    if (benchmark::ReportUnrecognizedArguments(Argc, Argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace kx
