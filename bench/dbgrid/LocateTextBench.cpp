// LocateTextBench.cpp: the data grid's text search (LocateTextInGrid) over 200,000 rows for a text
// that only the last row holds, beside a plain loop over the same dataset reading the same field's
// text and testing it the same way, in one run. The difference is what the search adds per cell:
// the column's edit text, the case-insensitive comparison's upper-casing, the key and clock checks.
// Each benchmark checks its result once: both end on the last row.
#include "bench/dbgrid/GridForm.h"
#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKx.h"
#include "dbgrid/DBGridKxUnit.h"
#include "dbgrid/DbUtilsKx.h"
#include "gridbase/KxLibVCL.h"
#include "memtable/MTDataStructKx.h"
#include "memtable/MemTableDataKx.h"
#include "memtable/MemTableKx.h"
#include "platform/db/DataLink.h"
#include "platform/db/Field.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"
#include "platform/ui/PlatformInit.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>

namespace kx {
namespace {

constexpr int LocateRows = 200'000;
const String LocateNeedle = u"needle";

// A table of Id and Name shown by a grid with both columns; only the last name holds the needle.
struct TLocateWindowKx {
    TMemTableKx* Table = nullptr;
    TDataSource* Source = nullptr;
    TForm* Form = nullptr;
    TDBGridKx* Grid = nullptr;

    TLocateWindowKx() {
        InitPlatform();
        InitDBGridsKxUnit();
        InitDbUtilsKxUnit();
        Table = New<TMemTableKx>(nullptr);
        Table->SetOptions({mtoPersistentStructKx});
        auto* Id = Table->MemTableData()->DataStruct()->CreateField<TMTNumericDataFieldKx>();
        Id->SetFieldName(u"Id");
        Id->SetNumericDataType(fdtIntegerKx);
        auto* Name = Table->MemTableData()->DataStruct()->CreateField<TMTStringDataFieldKx>();
        Name->SetFieldName(u"Name");
        Name->SetStringDataType(fdtWideStringKx);
        Name->SetSize(30);
        Table->Open();
        TField* IdField = Table->FieldByName(u"Id");
        TField* NameField = Table->FieldByName(u"Name");
        for (int I = 0; I < LocateRows; ++I) {
            Table->Append();
            IdField->SetAsInteger(I);
            NameField->SetAsString(I == LocateRows - 1 ? u"Street of the " + UpperCase(LocateNeedle)
                                                       : u"Street " + IntToStr(I % 1000));
            Table->Post();
        }
        Table->First();
        MakeGridForm(Table, Source, Form, Grid);
        for (const char16_t* FieldName : {u"Id", u"Name"}) {
            Grid->Columns()->Add()->SetFieldName(FieldName);
        }
        Grid->SetDataSourceProp(Source);
        Form->Show();
    }
    ~TLocateWindowKx() {
        Form->Free();
        Source->Free();
        Table->Free();
    }
    void CheckOnLastRow() const {
        if (Table->FieldByName(u"Id")->AsInteger() != LocateRows - 1) {
            throw std::runtime_error("the search did not end on the last row");
        }
    }
};

TLocateWindowKx& LocateWindow() {
    static std::unique_ptr<TLocateWindowKx> Window = std::make_unique<TLocateWindowKx>();
    return *Window;
}

// From the first row, in the Name column, any part of the text, without regard to case, stopping
// on Escape as the grid's own searches do.
void LocateTextInGridOverAllRows(benchmark::State& State) {
    TLocateWindowKx& W = LocateWindow();
    const auto Search = [&] {
        W.Table->First();
        return LocateTextInGrid(W.Grid, u"Name", LocateNeedle, {ltoCaseInsensitiveKx, ltoStopOnEscapeKx}, ltdDownKx,
                                ltmAnyPartKx, lttInAllNodesKx, 0, {});
    };
    if (!Search()) {
        throw std::runtime_error("the needle was not found");
    }
    W.CheckOnLastRow();
    for (auto _ : State) {
        benchmark::DoNotOptimize(Search());
    }
    State.SetItemsProcessed(State.iterations() * LocateRows);
}
BENCHMARK(LocateTextInGridOverAllRows)->Unit(benchmark::kMillisecond);

// The same walk by hand: the dataset's records with its controls off, the field's text upper-cased
// and searched.
void PlainLoopOverAllRows(benchmark::State& State) {
    TLocateWindowKx& W = LocateWindow();
    TField* Name = W.Table->FieldByName(u"Name");
    const String Needle = UpperCaseLocale(LocateNeedle);
    const auto Search = [&] {
        W.Table->DisableControls();
        W.Table->First();
        bool Found = false;
        while (!W.Table->Eof() && !Found) {
            Found = Pos(Needle, UpperCaseLocale(Name->AsString())) > 0;
            if (!Found) {
                W.Table->Next();
            }
        }
        W.Table->EnableControls();
        return Found;
    };
    if (!Search()) {
        throw std::runtime_error("the needle was not found");
    }
    W.CheckOnLastRow();
    for (auto _ : State) {
        benchmark::DoNotOptimize(Search());
    }
    State.SetItemsProcessed(State.iterations() * LocateRows);
}
BENCHMARK(PlainLoopOverAllRows)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kx

BENCHMARK_MAIN();
