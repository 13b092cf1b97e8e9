// SearchPanelFilterBench.cpp: the data grid's search-panel filter over 200,000 rows (an extra
// filter of the grid's table that tests each record's Name through the panel's cell test), beside
// the table's own filter text for the same condition ("Name LIKE '%77%'", case-insensitive), in
// one run. Both keep the same 3,800 rows; each benchmark checks that once.
#include "bench/dbgrid/GridForm.h"
#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKx.h"
#include "dbgrid/DBGridKxParts.h"
#include "dbgrid/DBGridKxUnit.h"
#include "dbgrid/DbUtilsKx.h"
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

constexpr int SearchFilterRows = 200'000;
// Of the names "Street 0" to "Street 999" those holding "77": 77, 177 ... 977 and 770 to 779.
constexpr int SearchFilterKept = 200 * 19;
const String SearchFilterText = u"77";

// A table of Id and Name shown by a grid with both columns, the search panel searching the Name
// column only, so that both filters test the same text.
struct TSearchFilterWindowKx {
    TMemTableKx* Table = nullptr;
    TDataSource* Source = nullptr;
    TForm* Form = nullptr;
    TDBGridKx* Grid = nullptr;

    TSearchFilterWindowKx() {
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
        for (int I = 0; I < SearchFilterRows; ++I) {
            Table->Append();
            IdField->SetAsInteger(I);
            NameField->SetAsString(u"Street " + IntToStr(I % 1000));
            Table->Post();
        }
        Table->First();
        Table->SetFilterOptions({foCaseInsensitive});
        MakeGridForm(Table, Source, Form, Grid);
        for (const char16_t* FieldName : {u"Id", u"Name"}) {
            Grid->Columns()->Add()->SetFieldName(FieldName);
        }
        Grid->SetDataSourceProp(Source);
        Grid->SetSelectedIndex(1);
        Grid->SearchPanel()->SetSearchScope(gssCurrentColumnKx);
        Grid->SearchPanel()->AssignSearchingText(SearchFilterText);
        Form->Show();
    }
    ~TSearchFilterWindowKx() {
        Form->Free();
        Source->Free();
        Table->Free();
    }
    void CheckKept() const {
        if (Table->RecordCount() != SearchFilterKept) {
            throw std::runtime_error("the filter kept another number of rows");
        }
    }
};

TSearchFilterWindowKx& SearchFilterWindow() {
    static std::unique_ptr<TSearchFilterWindowKx> Window = std::make_unique<TSearchFilterWindowKx>();
    return *Window;
}

// Each application runs the table's extra filter over every row again.
void SearchPanelFilterOverAllRows(benchmark::State& State) {
    TSearchFilterWindowKx& W = SearchFilterWindow();
    W.Grid->ApplySearchPanelFilter(SearchFilterText);
    W.CheckKept();
    for (auto _ : State) {
        W.Grid->ApplySearchPanelFilter(SearchFilterText);
    }
    W.Grid->RemoveSearchPanelFilter();
    State.SetItemsProcessed(State.iterations() * SearchFilterRows);
}
BENCHMARK(SearchPanelFilterOverAllRows)->Unit(benchmark::kMillisecond);

// The table's own filter text; two spellings of the same condition take turns, so every step
// compiles and runs the filter over every row once.
void TableFilterTextOverAllRows(benchmark::State& State) {
    TSearchFilterWindowKx& W = SearchFilterWindow();
    const String Texts[] = {u"Name LIKE '%77%'", u"Name like '%77%'"};
    W.Table->SetFilter(Texts[0]);
    W.Table->SetFiltered(true);
    W.CheckKept();
    int Turn = 0;
    for (auto _ : State) {
        Turn = 1 - Turn;
        W.Table->SetFilter(Texts[Turn]);
    }
    W.CheckKept();
    W.Table->SetFiltered(false);
    State.SetItemsProcessed(State.iterations() * SearchFilterRows);
}
BENCHMARK(TableFilterTextOverAllRows)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kx

BENCHMARK_MAIN();
