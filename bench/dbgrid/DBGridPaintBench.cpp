// DBGridPaintBench.cpp: what painting the data grid's cells costs over a large table. One full
// paint of a 640 x 480 data grid over a table of 1,000,000 rows next to the same grid over 100 rows
// (five columns: text, integer, float with a display format, Boolean, date), in one run; then
// scrolling: 1,000 page steps of the current record down and back up with a paint after each,
// and a jump to the last record and back with a paint after each. Painting reads only the visible
// rows, so the two sizes' paints must not differ by more than noise; bench/axisgrid's screen paint
// of the sample axis grid is the reference for what the data grid adds.
// The result is checked once: both grids paint the same number of data rows.
#include "bench/dbgrid/GridForm.h"
#include "dbgrid/DBGridKx.h"
#include "dbgrid/DBGridKxUnit.h"
#include "memtable/MTDataStructKx.h"
#include "memtable/MemTableDataKx.h"
#include "memtable/MemTableKx.h"
#include "platform/db/DataLink.h"
#include "platform/db/Field.h"
#include "platform/db/FieldTypes.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"
#include "platform/ui/PlatformInit.h"
#include "platform/ui/WinApi.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>

namespace kx {
namespace {

struct TPaintWindowKx {
    TMemTableKx* Table = nullptr;
    TDataSource* Source = nullptr;
    TForm* Form = nullptr;
    TDBGridKx* Grid = nullptr;

    explicit TPaintWindowKx(int Rows) {
        InitPlatform();
        InitDBGridsKxUnit();
        Table = New<TMemTableKx>(nullptr);
        Table->SetOptions({mtoPersistentStructKx});
        TMTDataStructKx* Struct = Table->MemTableData()->DataStruct();
        auto* Name = Struct->CreateField<TMTStringDataFieldKx>();
        Name->SetFieldName(u"Name");
        Name->SetSize(20);
        auto* Count = Struct->CreateField<TMTNumericDataFieldKx>();
        Count->SetFieldName(u"Count");
        Count->SetNumericDataType(fdtIntegerKx);
        auto* Price = Struct->CreateField<TMTNumericDataFieldKx>();
        Price->SetFieldName(u"Price");
        Price->SetNumericDataType(fdtFloatKx);
        auto* Done = Struct->CreateField<TMTBooleanDataFieldKx>();
        Done->SetFieldName(u"Done");
        auto* Day = Struct->CreateField<TMTDateTimeDataFieldKx>();
        Day->SetFieldName(u"Day");
        Day->SetDateTimeDataType(fdtDateKx);
        Table->Open();
        static_cast<TNumericField*>(Table->FieldByName(u"Price"))->SetDisplayFormat(u"#,##0.00");
        TField* F[] = {Table->FieldByName(u"Name"), Table->FieldByName(u"Count"), Table->FieldByName(u"Price"),
                       Table->FieldByName(u"Done"), Table->FieldByName(u"Day")};
        const TDateTime Start = EncodeDate(2020, 1, 1);
        for (int I = 0; I < Rows; ++I) {
            Table->Append();
            F[0]->SetAsString(u"Name " + IntToStr(I % 1000));
            F[1]->SetAsInteger(I);
            F[2]->SetAsFloat(I * 1.25);
            F[3]->SetAsBoolean(I % 3 == 0);
            F[4]->SetAsDateTime(Start + I % 3650);
            Table->Post();
        }
        Table->First();
        MakeGridForm(Table, Source, Form, Grid);
        Grid->SetDataSourceProp(Source);
        Form->Show();
        Application()->ProcessMessages();
    }
    ~TPaintWindowKx() {
        Form->Free();
        Source->Free();
        Table->Free();
    }
    void FullPaint() {
        Grid->Invalidate();
        UpdateWindow(Grid->Handle());
    }
};

// The tables are filled once per size, outside the timing.
TPaintWindowKx& WindowOf(int Rows) {
    static std::unique_ptr<TPaintWindowKx> Small;
    static std::unique_ptr<TPaintWindowKx> Big;
    std::unique_ptr<TPaintWindowKx>& Slot = Rows <= 100 ? Small : Big;
    if (!Slot) {
        Slot = std::make_unique<TPaintWindowKx>(Rows);
    }
    return *Slot;
}

void CheckSameScreen() {
    static bool Checked = false;
    if (Checked) {
        return;
    }
    TPaintWindowKx& Big = WindowOf(1'000'000);
    TPaintWindowKx& Small = WindowOf(100);
    if (Big.Grid->FullVisibleRolRowCount() == 0 ||
        Big.Grid->FullVisibleRolRowCount() != Small.Grid->FullVisibleRolRowCount()) {
        throw std::runtime_error("the two grids show different row counts");
    }
    Checked = true;
}

void FullPaint(benchmark::State& State) {
    CheckSameScreen();
    TPaintWindowKx& W = WindowOf(static_cast<int>(State.range(0)));
    for (auto _ : State) {
        W.FullPaint();
    }
}
BENCHMARK(FullPaint)->Arg(100)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

// 1,000 page steps down and as many back up, a paint after each.
void PageSteps(benchmark::State& State) {
    TPaintWindowKx& W = WindowOf(1'000'000);
    const int Page = W.Grid->FullVisibleRolRowCount();
    for (auto _ : State) {
        for (int I = 0; I < 1000; ++I) {
            W.Table->MoveBy(Page);
            W.FullPaint();
        }
        for (int I = 0; I < 1000; ++I) {
            W.Table->MoveBy(-Page);
            W.FullPaint();
        }
    }
    if (!W.Table->Bof() && W.Table->RecNo() != 1) {
        State.SkipWithError("not back at the first record");
    }
}
BENCHMARK(PageSteps)->Unit(benchmark::kMillisecond);

void JumpToLastAndBack(benchmark::State& State) {
    TPaintWindowKx& W = WindowOf(1'000'000);
    for (auto _ : State) {
        W.Table->Last();
        W.FullPaint();
        W.Table->First();
        W.FullPaint();
    }
}
BENCHMARK(JumpToLastAndBack)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace kx

BENCHMARK_MAIN();
