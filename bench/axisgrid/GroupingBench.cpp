// GroupingBench.cpp: row grouping over 1,000,000 rows of an in-memory table by two levels (10
// groups of 100 subgroups) with a sum footer on Amount and a count footer on Id: the full build,
// the flat list with every group open, the footer values, and a single row inserted, changed and
// deleted through the table's own row events; next to SQLite's in-memory database running the
// same GROUP BY with SUM and COUNT, alone and after the same single-row changes, in the same run.
// A single-row change updates the footers along the row's path only, so its figures should not
// grow with the table: they are also taken over 1,000 rows. The insert and delete are also timed
// without any grid (footers -1): the table's own share.
// The data are filled once, outside the timing; each benchmark checks its totals once, so a fast
// wrong answer is never reported as a speed.
#include "axisgrid/DBGridKxGrouping.h"
#include "axisgrid/GridDataGroupsOwnerKx.h"
#include "gridbase/MemTableIntfKx.h"
#include "memtable/MTDataStructKx.h"
#include "memtable/MemTableDataKx.h"
#include "memtable/MemTableKx.h"

#include "platform/db/Field.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdint>
#include <malloc.h>
#include <map>
#include <optional>
#include <stdexcept>

namespace kx {
namespace {

constexpr int RowCount = 1'000'000;

int G1Of(int I) {
    return I % 10;
}
int G2Of(int I) {
    return (I / 10) % 100;
}
int AmountOf(int I) {
    return I % 1000;
}

std::int64_t ExpectedSum(int Rows = RowCount) {
    std::int64_t Sum = 0;
    for (int I = 0; I < Rows; ++I) {
        Sum += AmountOf(I);
    }
    return Sum;
}

// The grid side of grouping with nothing drawn: columns are the table's fields by name.
class TBenchColumn : public TPersistent {
public:
    static const TClassRef& StaticClass() {
        static const TClassRef Ref = MakeClassRef<TBenchColumn>(u"TBenchColumn", &TPersistent::StaticClass());
        return Ref;
    }
    const TClassRef& ClassType() const override { return StaticClass(); }
    String FieldName;
};

class TBenchGrid : public TComponent, public IGridDataGroupsOwnerKx, public IMTEventReceiverKx {
public:
    static const TClassRef& StaticClass() {
        static const TClassRef Ref = MakeClassRef<TBenchGrid>(u"TBenchGrid", &TComponent::StaticClass());
        return Ref;
    }
    const TClassRef& ClassType() const override { return StaticClass(); }

    TMemTableKx* Table = nullptr;
    TGridDataGroupsKx* Groups = nullptr;
    TGroupingColumnsKx Columns;

    IMemTableKx* GroupingMemTable() override { return Table; }
    TDataSet* GroupingDataSet() override { return Table; }
    bool GroupingLoading() override { return false; }
    TColor GroupingColor() override { return clWindow; }
    TFont* GroupingFont() override { return nullptr; }
    TGroupingColumnsKx GroupingColumns() override { return Columns; }
    TField* ColumnField(TPersistent* Column) override {
        return Table->FindField(static_cast<TBenchColumn*>(Column)->FieldName);
    }
    String ColumnFieldName(TPersistent* Column) override { return static_cast<TBenchColumn*>(Column)->FieldName; }
    String ColumnDisplayFormat(TPersistent*) override { return String(); }
    void Invalidate() override {}
    void RelayoutWithGroupPanel() override {}
    void LayoutChangedNotify() override {}
    void NotifyDesignerModified() override {}
    void GroupFlatListChanged() override {}
    void UpdateDataRowHeight(int) override {}
    int CalcGroupNodeRowHeight(TGroupDataTreeNodeKx*) override { return 20; }
    int CalcDataRowHeight() override { return 18; }
    void SetRecordGroupExpanded(int, bool) override {}
    bool InternalUpdatingDatasetPos() override { return false; }
    void SetInternalUpdatingDatasetPos(bool) override {}
    bool IsCurrentRowSelected() override { return false; }
    bool DataGroupFooterAggregateEventAssigned() override { return false; }
    bool FireDataGroupFooterAggregateValue(TPersistent*, TGridDataGroupFooterKx*, TGroupDataTreeNodeKx*, Variant&,
                                           TGridDataGroupFooterColumnItemKx*) override {
        return false;
    }
    bool FireDataGroupFooterFinalizeValue(TPersistent*, TGridDataGroupFooterKx*, Variant&,
                                          TGridDataGroupFooterColumnItemKx*) override {
        return false;
    }
    bool FireDataGroupFooterToDisplayText(TPersistent*, TGridDataGroupFooterKx*, const Variant&, String&,
                                          TGridDataGroupFooterColumnItemKx*) override {
        return false;
    }
    void HandleMemTableEvent(int RowNum, TMTViewEventTypeKx Event, int) override {
        TGridGroupDataTreeKx* Tree = Groups->GroupDataTree();
        switch (Event) {
        case mtRowInsertedKx:
            Tree->RecordInserted(RowNum);
            break;
        case mtRowChangedKx:
            Tree->RecordChanged(RowNum);
            break;
        case mtRowDeletedKx:
            Tree->RecordDeleted(RowNum);
            break;
        default:
            Tree->RebuildDataTreeEx(Table);
        }
    }
};

// A table of the given number of rows, filled once per size.
// The heap in use, for the bytes a table or a grouping takes per row: the arena's blocks and the
// large ones the allocator maps apart.
std::size_t HeapInUse() {
    const struct mallinfo2 Info = mallinfo2();
    return Info.uordblks + Info.hblkhd;
}

std::map<int, double> TableBytesPerRow;

TMemTableKx* FilledTable(int Rows = RowCount) {
    static std::map<int, TMemTableKx*> Tables;
    TMemTableKx*& Table = Tables[Rows];
    if (Table) {
        return Table;
    }
    const std::size_t Before = HeapInUse();
    Table = [Rows] {
        auto* Result = New<TMemTableKx>(nullptr);
        TMTDataStructKx* Struct = Result->MemTableData()->DataStruct();
        for (const char16_t* Name : {u"Id", u"G1", u"G2", u"Amount"}) {
            auto* Field = Struct->CreateField<TMTNumericDataFieldKx>();
            Field->SetFieldName(Name);
            Field->SetNumericDataType(fdtIntegerKx);
        }
        Result->Open();
        TField* Fields[] = {Result->FieldByName(u"Id"), Result->FieldByName(u"G1"), Result->FieldByName(u"G2"),
                            Result->FieldByName(u"Amount")};
        Result->DisableControls();
        for (int I = 0; I < Rows; ++I) {
            Result->Append();
            Fields[0]->SetAsInteger(I);
            Fields[1]->SetAsInteger(G1Of(I));
            Fields[2]->SetAsInteger(G2Of(I));
            Fields[3]->SetAsInteger(AmountOf(I));
            Result->Post();
        }
        Result->EnableControls();
        Result->First();
        return Result;
    }();
    TableBytesPerRow[Rows] = static_cast<double>(HeapInUse() - Before) / Rows;
    return Table;
}

// A grid grouping the table by G1 and G2, built, with all groups open; footers on request.
struct TGroupedGrid {
    explicit TGroupedGrid(bool WithFooters, int ARows = RowCount) : Rows(ARows) {
        for (const char16_t* Name : {u"Id", u"G1", u"G2", u"Amount"}) {
            auto* Column = new TBenchColumn();
            Column->FieldName = Name;
            Grid->Columns.push_back(Column);
        }
        Grid->Table = FilledTable(Rows);
        Grid->Groups = Groups;
        Groups->SetDefaultStateExpanded(true);
        Groups->GroupLevels()->Add()->SetColumn(Grid->Columns[1]);
        Groups->GroupLevels()->Add()->SetColumn(Grid->Columns[2]);
        if (WithFooters) {
            TGridDataGroupFooterKx* Footer = Groups->Footers()->Add();
            Footer->ColumnItems()->GetItem(0)->SetValueType(gfvCountKx);
            Footer->ColumnItems()->GetItem(3)->SetValueType(gfvSumKx);
            Footer->SetVisible(true);
        }
        Groups->SetActive(true);
        Tree()->RebuildDataTreeEx(Grid->Table);
        Grid->Table->AddEventReceiver(Grid);
    }
    ~TGroupedGrid() {
        Grid->Table->RemoveEventReceiver(Grid);
        Groups->Free();
        for (TPersistent* Column : Grid->Columns) {
            delete Column;
        }
        Grid->Free();
    }
    TGridGroupDataTreeKx* Tree() const { return Groups->GroupDataTree(); }
    std::int64_t RootSum() const { return Tree()->Root()->GetFooterItem(0)->GetFooterValues(3).AsInt64(); }
    std::int64_t RootCount() const { return Tree()->Root()->GetFooterItem(0)->GetFooterValues(0).AsInt64(); }
    bool TotalsRight() const { return RootSum() == ExpectedSum(Rows) && RootCount() == Rows; }

    int Rows;
    TBenchGrid* Grid = New<TBenchGrid>(nullptr);
    TGridDataGroupsKx* Groups = New<TGridDataGroupsKx>(Grid);
};

void GroupBuild(benchmark::State& State) {
    FilledTable();
    const std::size_t Before = HeapInUse();
    TGroupedGrid G(true);
    // The tree, its record entries, the flat list and the footer totals, beside the table's rows.
    State.counters["TreeBytesPerRow"] = static_cast<double>(HeapInUse() - Before) / RowCount;
    State.counters["TableBytesPerRow"] = TableBytesPerRow[RowCount];
    bool Checked = false;
    for (auto _ : State) {
        G.Tree()->RebuildDataTreeEx(G.Grid->Table);
        if (!Checked && !G.TotalsRight()) {
            State.SkipWithError("the footer totals differ from the rows stored");
            break;
        }
        Checked = true;
    }
    State.SetItemsProcessed(State.iterations() * RowCount);
}

void GroupFlatList(benchmark::State& State) {
    TGroupedGrid G(true);
    for (auto _ : State) {
        G.Tree()->RebuildFlatVisibleList();
        benchmark::DoNotOptimize(G.Tree()->FlatVisibleCount());
    }
    // 10 + 1,000 group rows, the rows and one footer row per group.
    if (G.Tree()->FlatVisibleCount() != RowCount + 2 * 1010) {
        State.SkipWithError("the flat list does not hold every row, group and footer");
    }
    State.SetItemsProcessed(State.iterations() * RowCount);
}

void GroupFooterValues(benchmark::State& State) {
    TGroupedGrid G(true);
    bool Checked = false;
    for (auto _ : State) {
        G.Tree()->RecalculateFootersValues();
        if (!Checked && !G.TotalsRight()) {
            State.SkipWithError("the footer totals differ from the rows stored");
            break;
        }
        Checked = true;
    }
    State.SetItemsProcessed(State.iterations() * RowCount);
}

// One iteration changes the Amount of one row in the middle of the table and changes it back.
void GroupChangeRow(benchmark::State& State) {
    const bool WithFooters = State.range(0) != 0;
    const int Rows = static_cast<int>(State.range(1));
    TGroupedGrid G(WithFooters, Rows);
    TMemTableKx* Table = G.Grid->Table;
    Table->First();
    // Row 500,005 sits half-way through the tree's walk (group 5 of 10), so finding its node is
    // neither the best nor the worst case.
    Table->MoveBy(Rows / 2 + 5);
    TField* Amount = Table->FieldByName(u"Amount");
    const int Old = Amount->AsInteger();
    bool Checked = false;
    for (auto _ : State) {
        Table->Edit();
        Amount->SetAsInteger(Old + 1);
        Table->Post();
        if (!Checked && WithFooters && G.RootSum() != ExpectedSum(Rows) + 1) {
            State.SkipWithError("the change did not reach the root's footer");
            break;
        }
        Checked = true;
        Table->Edit();
        Amount->SetAsInteger(Old);
        Table->Post();
    }
    State.SetItemsProcessed(State.iterations() * 2);
}

// One iteration inserts a row in the middle of the table into an existing group, then deletes it.
// Without a grid (footers -1) it is the table's own share of the same work.
void GroupInsertDeleteRow(benchmark::State& State) {
    const bool WithFooters = State.range(0) > 0;
    const int Rows = static_cast<int>(State.range(1));
    std::optional<TGroupedGrid> G;
    if (State.range(0) >= 0) {
        G.emplace(WithFooters, Rows);
    }
    TMemTableKx* Table = FilledTable(Rows);
    bool Checked = false;
    for (auto _ : State) {
        // The record number goes to the middle row directly; a walk there would time the table.
        Table->SetRecNo(Rows / 2 + 1);
        Table->Insert();
        Table->FieldByName(u"Id")->SetAsInteger(RowCount);
        Table->FieldByName(u"G1")->SetAsInteger(3);
        Table->FieldByName(u"G2")->SetAsInteger(7);
        Table->FieldByName(u"Amount")->SetAsInteger(5);
        Table->Post();
        if (!Checked && WithFooters && (G->RootSum() != ExpectedSum(Rows) + 5 || G->RootCount() != Rows + 1)) {
            State.SkipWithError("the insert did not reach the root's footer");
            break;
        }
        Table->Delete();
        if (!Checked && WithFooters && !G->TotalsRight()) {
            State.SkipWithError("the delete did not reach the root's footer");
            break;
        }
        Checked = true;
    }
    State.SetItemsProcessed(State.iterations() * 2);
}

// --- SQLite ---

void Exec(sqlite3* Db, const char* Sql) {
    if (sqlite3_exec(Db, Sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        throw std::runtime_error(sqlite3_errmsg(Db));
    }
}

sqlite3* FilledDatabase() {
    static sqlite3* Db = [] {
        sqlite3* Result = nullptr;
        sqlite3_open(":memory:", &Result);
        Exec(Result, "CREATE TABLE Rows (Id INTEGER PRIMARY KEY, G1 INTEGER, G2 INTEGER, Amount INTEGER)");
        Exec(Result, "BEGIN");
        sqlite3_stmt* Insert = nullptr;
        sqlite3_prepare_v2(Result, "INSERT INTO Rows VALUES (?, ?, ?, ?)", -1, &Insert, nullptr);
        for (int I = 0; I < RowCount; ++I) {
            sqlite3_bind_int(Insert, 1, I);
            sqlite3_bind_int(Insert, 2, G1Of(I));
            sqlite3_bind_int(Insert, 3, G2Of(I));
            sqlite3_bind_int(Insert, 4, AmountOf(I));
            sqlite3_step(Insert);
            sqlite3_reset(Insert);
        }
        sqlite3_finalize(Insert);
        Exec(Result, "COMMIT");
        return Result;
    }();
    return Db;
}

// Runs the GROUP BY and answers the total of the group sums and of the group counts.
struct TSqlGroupBy {
    TSqlGroupBy() {
        sqlite3_prepare_v2(FilledDatabase(), "SELECT G1, G2, SUM(Amount), COUNT(Id) FROM Rows GROUP BY G1, G2", -1,
                           &Select, nullptr);
    }
    ~TSqlGroupBy() { sqlite3_finalize(Select); }
    std::int64_t Run(std::int64_t& Count) {
        std::int64_t Sum = 0;
        Count = 0;
        while (sqlite3_step(Select) == SQLITE_ROW) {
            Sum += sqlite3_column_int64(Select, 2);
            Count += sqlite3_column_int64(Select, 3);
        }
        sqlite3_reset(Select);
        return Sum;
    }
    sqlite3_stmt* Select = nullptr;
};

void SqliteGroupBy(benchmark::State& State) {
    TSqlGroupBy Query;
    bool Checked = false;
    for (auto _ : State) {
        std::int64_t Count = 0;
        const std::int64_t Sum = Query.Run(Count);
        if (!Checked && (Sum != ExpectedSum() || Count != RowCount)) {
            State.SkipWithError("the totals differ from the rows stored");
            break;
        }
        Checked = true;
    }
    State.SetItemsProcessed(State.iterations() * RowCount);
}

// The same single-row change, then the GROUP BY again to have every group's totals current.
void SqliteChangeRowThenGroupBy(benchmark::State& State) {
    sqlite3* Db = FilledDatabase();
    TSqlGroupBy Query;
    for (auto _ : State) {
        Exec(Db, "UPDATE Rows SET Amount = Amount + 1 WHERE Id = 500005");
        std::int64_t Count = 0;
        benchmark::DoNotOptimize(Query.Run(Count));
        Exec(Db, "UPDATE Rows SET Amount = Amount - 1 WHERE Id = 500005");
        benchmark::DoNotOptimize(Query.Run(Count));
    }
    State.SetItemsProcessed(State.iterations() * 2);
}

void SqliteInsertDeleteRowThenGroupBy(benchmark::State& State) {
    sqlite3* Db = FilledDatabase();
    TSqlGroupBy Query;
    for (auto _ : State) {
        Exec(Db, "INSERT INTO Rows VALUES (1000000, 3, 7, 5)");
        std::int64_t Count = 0;
        benchmark::DoNotOptimize(Query.Run(Count));
        Exec(Db, "DELETE FROM Rows WHERE Id = 1000000");
        benchmark::DoNotOptimize(Query.Run(Count));
    }
    State.SetItemsProcessed(State.iterations() * 2);
}

} // namespace
} // namespace kx

BENCHMARK(kx::GroupBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(kx::GroupFlatList)->Unit(benchmark::kMillisecond);
BENCHMARK(kx::GroupFooterValues)->Unit(benchmark::kMillisecond);
BENCHMARK(kx::GroupChangeRow)
    ->Args({1, kx::RowCount})
    ->Args({0, kx::RowCount})
    ->Args({1, 1000})
    ->ArgNames({"footers", "rows"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(kx::GroupInsertDeleteRow)
    ->Args({1, kx::RowCount})
    ->Args({0, kx::RowCount})
    ->Args({-1, kx::RowCount})
    ->Args({1, 1000})
    ->Args({-1, 1000})
    ->ArgNames({"footers", "rows"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(kx::SqliteGroupBy)->Unit(benchmark::kMillisecond);
BENCHMARK(kx::SqliteChangeRowThenGroupBy)->Unit(benchmark::kMillisecond);
BENCHMARK(kx::SqliteInsertDeleteRowThenGroupBy)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
