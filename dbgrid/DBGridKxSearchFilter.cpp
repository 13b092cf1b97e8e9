// DBGridKxSearchFilter.cpp: the search-panel filter, which keeps the records with a hit in a
// searched column.
//
// Over the grid's own in-memory table the filter is one extra filter of the table (FFilterObj,
// held by FFilterObjTable); it is updated in place while it stays, removed from its table when the
// grid lets go of the table (another dataset, the grid's destruction) and added anew when the
// table no longer holds it. Over any other dataset the grid's handler stands in for the dataset's
// OnFilterRecord and calls the saved handler first; the dataset (FLastDataSet, with a free
// notification) gets its handler, its Filtered and its Filter text back when the filter goes, the
// dataset leaves the grid, or the grid is destroyed, so no callback into a freed grid remains.
// A dataset that was not filtered has its Filter text set aside, and its handler is not called,
// while the search filter runs: filtering it for the search must not switch its own filters on.
#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKx.h"
#include "dbgrid/DBGridKxFooters.h"
#include "dbgrid/DBGridKxParts.h"
#include "dbgrid/DBGridKxSelection.h"

#include "axisgrid/DBSumListKx.h"
#include "gridbase/MemTableIntfKx.h"
#include "platform/db/DataLink.h"
#include "platform/db/DataSet.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/ui/WinApi.h"

namespace kx {

namespace {

// The filtering shows the busy cursor once it has run this long (ms).
constexpr Cardinal SearchFilterBusyDelayMs = 1000;

} // namespace

void TCustomDBGridKx::ApplySearchPanelFilter(const String& Text) {
    FSearchFilter = Text;
    if (FSelection->SelectionType() == gstColumns) {
        FSearchFilterSelection->AssignAsBaseRef(FSelection);
    } else {
        FSearchFilterSelection->Clear();
    }
    FSearchFilteringInProgress = true;
    FSearchFilteringStartTime = GetTickCount();
    FSearchFilteringWaitStarted = false;
    const TScopeExit Done([this] {
        FSearchFilteringInProgress = false;
        if (FSearchFilteringWaitStarted) {
            FSearchFilteringWaitStarted = false;
            EndGridBusyCursor();
        }
    });
    const TFilterRecordEvent Handler(this, &TCustomDBGridKx::SearchPanelFilterRecord);
    if (IMemTableKx* Table = IntMemTable()) {
        if (FFilterObj != nullptr && FFilterObjTable == Table &&
            Table->UpdateExtraFilter(FFilterObj, String(), Handler)) {
            return;
        }
        FFilterObj = Table->AddExtraFilter(String(), Handler);
        FFilterObjTable = Table;
    } else if (DataLink()->Active()) {
        InstallSearchPanelDataSetFilter(DataLink()->DataSet());
    }
    if (SumList() != nullptr && SumList()->Active()) {
        SumList()->RecalcAll();
    }
}

void TCustomDBGridKx::InstallSearchPanelDataSetFilter(TDataSet* DataSet) {
    const TFilterRecordEvent Handler(this, &TCustomDBGridKx::SearchPanelFilterRecord);
    if (DataSet->OnFilterRecord() != Handler) {
        if (FLastDataSet != nullptr && FLastDataSet != DataSet) {
            RestoreSearchPanelDataSetFilter();
        }
        FLastFilterPanelEvent = DataSet->OnFilterRecord();
        FLastFiltered = DataSet->Filtered();
        FLastFilterText.clear();
        FLastDataSet = DataSet;
        DataSet->FreeNotification(this);
        if (!FLastFiltered && !DataSet->Filter().empty()) {
            FLastFilterText = DataSet->Filter();
            DataSet->SetFilter(String());
        }
        DataSet->SetOnFilterRecord(Handler);
    }
    if (DataSet->Filtered()) {
        DataSet->DisableControls();
        const TScopeExit Enable([DataSet] { DataSet->EnableControls(); });
        DataSet->SetFiltered(false);
        DataSet->SetFiltered(true);
    } else {
        DataSet->SetFiltered(true);
    }
}

void TCustomDBGridKx::SearchPanelFilterRecord(TDataSet* DataSet, bool& Accept) {
    IMemTableKx* Table = IntMemTable();
    TMsg Msg;
    if (FSearchPanel->FilterOnTyping() && Table != nullptr && HandleAllocated() &&
        PeekMessage(Msg, Handle(), WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE)) {
        Table->AbortFiltering();
        return;
    }
    if (!FSearchFilteringWaitStarted && FSearchFilteringInProgress &&
        GetTickCount() - FSearchFilteringStartTime > SearchFilterBusyDelayMs) {
        BeginGridBusyCursor();
        FSearchFilteringWaitStarted = true;
    }
    // A record the dataset's own filter text refused stays refused.
    if (!Accept) {
        return;
    }
    // The dataset's own handler filters only while the dataset's own filtering was on.
    if (FLastFilterPanelEvent && FLastFiltered && DataSet == FLastDataSet) {
        FLastFilterPanelEvent(DataSet, Accept);
        if (!Accept) {
            return;
        }
    }
    Accept = SearchRecordAccepted();
}

bool TCustomDBGridKx::SearchRecordAccepted() {
    if (FSearchPanel->SearchingText().empty()) {
        return true;
    }
    bool Accept = false;
    if (FSearchFilterSelection->SelectionType() == gstColumns) {
        TDBGridKxSelectionCols* Cols = FSearchFilterSelection->Columns();
        for (int I = 0; I < Cols->Count() && !Accept; ++I) {
            CheckCellHitSearchPanelData(Cols->GetColumn(I), Accept);
        }
        return Accept;
    }
    TDBGridColumnsKx* Cols = Columns();
    for (int I = 0; I < Cols->Count() && !Accept; ++I) {
        if (Cols->GetColumn(I)->Visible()) {
            CheckCellHitSearchPanelData(Cols->GetColumn(I), Accept);
        }
    }
    return Accept;
}

void TCustomDBGridKx::RemoveSearchPanelFilter() {
    const int Distance = Row() - GetTopRolRow();
    IMemTableKx* Table = IntMemTable();
    if (Table != nullptr) {
        if (FFilterObj != nullptr) {
            BeginPaintLock();
            const TScopeExit Unlock([this] { EndPaintLock(); });
            TMemoryRecordKx* Current = Table->CurrentRecordObject();
            RemoveExtraSearchFilterFrom(Table);
            Table->GotoRecord(Current);
            // The scroll takes a rolling row, counted after the fixed ones.
            SafeScrollRowToTop(Row() - Distance - GetFixedRowCount());
            Invalidate();
        }
    } else {
        RestoreSearchPanelDataSetFilter();
    }
    if (SumList() != nullptr && SumList()->Active()) {
        SumList()->RecalcAll();
    }
}

void TCustomDBGridKx::RemoveExtraSearchFilterFrom(IMemTableKx* Table) {
    if (FFilterObj == nullptr) {
        return;
    }
    TMemTableFilterItemKx* Item = FFilterObj;
    IMemTableKx* Holder = FFilterObjTable;
    FFilterObj = nullptr;
    FFilterObjTable = nullptr;
    // A table on its way out frees its filters itself.
    const auto* TableComponent = dynamic_cast<TComponent*>(Holder);
    if (Holder != nullptr && Holder == Table &&
        (TableComponent == nullptr || !TableComponent->ComponentState().Contains(csDestroying))) {
        Holder->RemoveExtraFilter(Item);
    }
}

void TCustomDBGridKx::RestoreSearchPanelDataSetFilter() {
    if (FSearchFilteringInProgress || FLastDataSet == nullptr) {
        return;
    }
    TDataSet* DS = FLastDataSet;
    const TFilterRecordEvent Handler = FLastFilterPanelEvent;
    const String FilterText = FLastFilterText;
    FLastDataSet = nullptr;
    FLastFilterPanelEvent = TFilterRecordEvent();
    FLastFilterText.clear();
    DS->RemoveFreeNotification(this);
    // A dataset on its way out calls no handler any more.
    if (DS->ComponentState().Contains(csDestroying)) {
        return;
    }
    if (!DS->Active()) {
        // Closing (or closed): only the settings go back; a dataset in the middle of closing
        // refuses the work its own setters would do on an open one.
        DS->TDataSet::SetOnFilterRecord(Handler);
        DS->TDataSet::SetFiltered(false);
        if (!FilterText.empty()) {
            DS->SetFilter(FilterText);
        }
        DS->TDataSet::SetFiltered(FLastFiltered);
        return;
    }
    DS->SetOnFilterRecord(Handler);
    DS->SetFiltered(false);
    if (!FilterText.empty()) {
        DS->SetFilter(FilterText);
    }
    if (FLastFiltered) {
        DS->SetFiltered(true);
    }
}

} // namespace kx
