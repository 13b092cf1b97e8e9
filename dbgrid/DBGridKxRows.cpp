// DBGridKxRows.cpp: the data grid's vertical row space, its two row modes (table mode through the
// table's IMemTableKx, record-buffer mode through the data link's window), instant reads of one
// row, row heights, the reactions to dataset and table events, and keeping the position.
// Every bracket (instant read, the data link's active record, the whole-view flag, the
// internal-position guard, the fetch guard, paint locks) is restored by a scope guard, so a failing
// callback or field read leaves the grid and the table as they were.
#include "dbgrid/DBGridKxRows.h"
#include "axisgrid/DBGridKxGrouping.h"
#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKx.h"
#include "dbgrid/DBGridKxParams.h"
#include "dbgrid/DBGridKxParts.h"
#include "gridbase/GridAxisKx.h"
#include "gridbase/InplaceEditKx.h"
#include "gridbase/KxLibVCL.h"
#include "gridbase/ValueRoutinesKx.h"
#include "platform/db/DataLink.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/ui/WinApi.h"

#include <algorithm>
#include <cstdlib>

namespace kx {

// Moves the grid's current cell to ARow the way both the table-mode recalculation and the
// position sync do: from a fixed column (the indicator) first through the first data column, so
// the move is a legal one, then back to the fixed column without showing anything.
void MoveCurrentRowKeepingColumn(TCustomDBGridKx& Grid, int ARow, bool ShowCell) {
    const int OldCol = Grid.Col();
    if (OldCol >= Grid.GetFixedColCount()) {
        Grid.SetCurrentCell(OldCol, ARow, ShowCell, ShowCell);
        return;
    }
    Grid.SetCurrentCell(std::min(Grid.GetFixedColCount(), Grid.FixedRolColCount() - 1), ARow, ShowCell, ShowCell);
    Grid.SetCurrentCell(OldCol, ARow, false, false);
}

namespace {

// Whether a visible column hides values equal to the row above's: its top row then shows what
// the rows above it no longer hide.
bool RowsAnyColumnHidesDuplicates(TDBGridColumnsKx* Cols) {
    for (int I = 0; I < Cols->Count(); ++I) {
        if (Cols->GetColumn(I)->Visible() && Cols->GetColumn(I)->HideDuplicates()) {
            return true;
        }
    }
    return false;
}

} // namespace

TSelectionAutoScrollStepKx CalcSelectionAutoScrollStep(const TRect& DataArea, const TPoint& MousePos, bool ColSelecting,
                                                       bool RightToLeft) {
    TSelectionAutoScrollStepKx Step;
    if (ColSelecting) {
        int Outside = 0;
        if (MousePos.X >= DataArea.Right) {
            Step.HorzDir = 1;
            Outside = MousePos.X - DataArea.Right;
        } else if (MousePos.X < DataArea.Left) {
            Step.HorzDir = -1;
            Outside = DataArea.Left - MousePos.X;
        }
        Step.Interval = std::max(0, 200 - 10 * Outside);
        return Step;
    }
    int VertDist = 0;
    int HorzDist = 0;
    if (MousePos.Y < DataArea.Top) {
        Step.VertDir = -1;
        VertDist = DataArea.Top - MousePos.Y;
    } else if (MousePos.Y >= DataArea.Bottom) {
        Step.VertDir = 1;
        VertDist = MousePos.Y - DataArea.Bottom;
    }
    if (MousePos.X < DataArea.Left) {
        Step.HorzDir = -1;
        HorzDist = DataArea.Left - MousePos.X;
    } else if (MousePos.X >= DataArea.Right) {
        Step.HorzDir = 1;
        HorzDist = MousePos.X - DataArea.Right;
    }
    if (RightToLeft) {
        Step.HorzDir = -Step.HorzDir;
    }
    const int Dist = std::max(VertDist, HorzDist);
    Step.RowStep = std::min(Dist / 6, 8);
    Step.Interval = std::max(0, 200 - 15 * Dist);
    return Step;
}

// ---- the row space

int TCustomDBGridKx::TitleRowCount() const {
    return FOptions.Contains(dgTitles) ? 1 : 0;
}

int TCustomDBGridKx::FilterRowCount() const {
    return FSTFilter != nullptr && FSTFilter->Visible() && FSTFilter->Location() == stflUnderTitleFilterKx ? 1 : 0;
}

int TCustomDBGridKx::FullFooterRowCount() const {
    int Count = FFooterRowCount;
    if (FDataGrouping != nullptr && FDataGrouping->IsGroupingWorks()) {
        Count += FDataGrouping->Footers()->VisibleItemsCount();
    }
    return Count;
}

TGridRect TCustomDBGridKx::DataBox() const {
    return TGridRect{FIndicatorOffset, TopDataOffset(), FullColCount() - 1, RowCount() - 1};
}

TRect TCustomDBGridKx::DataRect() {
    return CalcCellRangeRect(DataBox(), false);
}

TCellAreaTypeKx TCustomDBGridKx::GetCellAreaType(int ACol, int ARow, int& AreaCol, int& AreaRow) {
    const TGridRect Box = DataBox();
    TCellAreaTypeKx Area;
    if (ACol < Box.Left) {
        Area.HorzType = hctIndicatorKx;
        AreaCol = ACol;
    } else {
        Area.HorzType = hctDataKx;
        AreaCol = ACol - FIndicatorOffset;
    }
    if (ARow < TitleRowCount()) {
        Area.VertType = vctTitleKx;
        AreaRow = ARow;
    } else if (ARow < TopDataOffset()) {
        Area.VertType = vctSubTitleKx;
        AreaRow = ARow - TitleRowCount();
    } else if (ARow <= Box.Bottom && ARow >= Box.Top) {
        Area.VertType = vctDataKx;
        AreaRow = ARow - TopDataOffset();
    } else if (ARow > Box.Bottom) {
        Area.VertType = vctFooterKx;
        AreaRow = ARow - (Box.Bottom + 1);
    } else {
        throw EInvalidGridOperationKx(u"Algorithm error in TCustomDBGridKx.GetCellType");
    }
    return Area;
}

bool TCustomDBGridKx::GroupingWorks() const {
    return FDataGrouping != nullptr && FDataGrouping->IsGroupingWorks();
}

// ---- the table interface and its row events

void TCustomDBGridKx::UpdateMemTableLink() {
    IMemTableKx* NewTable = nullptr;
    TDataSet* DS = DataLink()->DataSet();
    if (FTryUseMemTableInt && DataLink()->Active() && DS != nullptr && !DS->ComponentState().Contains(csDestroying)) {
        NewTable = dynamic_cast<IMemTableKx*>(DS);
    }
    IMemTableKx* OldTable = IntMemTable();
    if (NewTable == OldTable) {
        return;
    }
    if (OldTable != nullptr) {
        OldTable->RemoveEventReceiver(this);
        RemoveExtraSearchFilterFrom(OldTable);
    }
    SetIntMemTable(NewTable);
    if (NewTable != nullptr) {
        NewTable->AddEventReceiver(this);
        HandleMemTableEvent(-1, mtViewDataChangedKx, -1);
    } else if (FDataGrouping != nullptr && FDataGrouping->Active()) {
        // The link is inactive by now, so grouping no longer works: the records go all the same.
        FDataGrouping->GroupDataTree()->DeleteRecordNodes();
        FDataGrouping->GroupDataTree()->DeleteEmptyNodes();
    }
}

void TCustomDBGridKx::HandleMemTableEvent(int RowNum, TMTViewEventTypeKx Event, int OldRowNum) {
    IMemTableKx* Table = IntMemTable();
    if (Table != nullptr && Table->ViewIsTree() && !FOptionsKx.Contains(dghAutoFitRowHeight) && !GroupingWorks()) {
        return;
    }
    TDBGridColumnsKx* Cols = Columns();
    for (int I = 0; I < Cols->Count(); ++I) {
        Cols->GetColumn(I)->UpdateLookupBufferForEvent(RowNum, Event, OldRowNum);
    }
    const int Top = TopDataOffset();
    switch (Event) {
    case mtRowInsertedKx:
        if (GroupingWorks()) {
            FDataGrouping->GroupDataTree()->RecordInserted(RowNum);
        } else {
            // The placeholder row of an empty table becomes the first record's row.
            if (Table != nullptr && Table->InstantReadRowCount() > 1) {
                SetRowCount(RowCount() + 1);
            }
            MoveRowCell(RowCount() - 1, Top + RowNum);
            UpdateDataRowHeight(RowNum);
        }
        break;
    case mtRowChangedKx:
        if (GroupingWorks()) {
            FDataGrouping->GroupDataTree()->RecordChanged(RowNum);
        } else {
            UpdateDataRowHeight(RowNum);
        }
        break;
    case mtRowDeletedKx:
        if (GroupingWorks()) {
            FDataGrouping->GroupDataTree()->RecordDeleted(RowNum);
        } else if (Table != nullptr && Table->InstantReadRowCount() > 0) {
            DeleteRowAt(Top + RowNum);
        } else {
            // The last record's row stays as the empty table's placeholder, without its height.
            SetRowHeightAt(Top, EstimatedRowHeight(Top));
        }
        break;
    case mtRowMovedKx:
        // Grouped rows are the tree's, not the view's: the record leaves its old number and
        // takes its new one, which may also put it in another place of its group.
        if (GroupingWorks()) {
            FDataGrouping->GroupDataTree()->RecordDeleted(OldRowNum);
            FDataGrouping->GroupDataTree()->RecordInserted(RowNum);
        } else {
            MoveRowCell(Top + OldRowNum, Top + RowNum);
        }
        break;
    case mtViewDataChangedKx: {
        FWholeGridChanged = true;
        TScopeExit ClearWhole([this] { FWholeGridChanged = false; });
        if (FRowDetailPanel->Active()) {
            FRowDetailPanel->SetVisible(false);
        }
        if (!GroupingWorks()) {
            if (Table != nullptr) {
                const int Rows = Table->InstantReadRowCount();
                SetRowCount(Rows + Top + (Rows == 0 ? 1 : 0));
            } else {
                SetRowCount(Top + 1);
            }
            HandleDataSetChanged();
            UpdateAllDataRowHeights();
        } else if (FDataGrouping->GroupDataTree()->UpdateCount() == 0) {
            FDataGrouping->GroupDataTree()->RebuildDataTreeEx(Table);
            // With the guard already held the position is someone else's to set; the totals
            // still follow the new view below.
            if (!(DataLink()->Active() && FInternalUpdatingDatasetPos)) {
                if (DataLink()->Active()) {
                    // The rebuilt tree already found its current row on the table's record.
                    FInternalUpdatingDatasetPos = true;
                    TScopeExit ClearGuard([this] { FInternalUpdatingDatasetPos = false; });
                }
                // The rebuilt flat list already gave every row its height.
                HandleDataSetChanged();
                UpdateScrollBars();
            }
        }
        if (FSumList != nullptr && FSumList->Active()) {
            FSumList->RecalcAll();
        }
        return;
    }
    }
    // The table may report the cursor's move before the row change that caused it, and moving
    // grid rows carries the current cell along: put it back on the table's current row.
    if (!GroupingWorks()) {
        SyncWithActiveRecord(0);
    }
}

// ---- reading rows

int TCustomDBGridKx::DataRowToRecNo(int DataRow) {
    if (!DataLink()->Active()) {
        return 0;
    }
    if (UsesMemTable()) {
        return DataRow + 1;
    }
    const int OldActive = DataLink()->ActiveRecord();
    DataLink()->SetActiveRecord(DataRow);
    TScopeExit Restore([this, OldActive] { DataLink()->SetActiveRecord(OldActive); });
    return DataLink()->DataSet()->RecNo();
}

bool TCustomDBGridKx::IsActiveRecordRow(int DataRow) {
    if (!DataLink()->Active()) {
        return false;
    }
    TDataSet* DS = DataLink()->DataSet();
    if (UsesMemTable()) {
        if (GroupingWorks() && FDataGrouping->GroupDataTree()->FlatVisibleCount() > 0) {
            TGridGroupDataTreeKx* Tree = FDataGrouping->GroupDataTree();
            if (DataRow < 0 || DataRow >= Tree->FlatVisibleCount()) {
                return false;
            }
            TGroupDataTreeNodeKx* Node = Tree->GetFlatVisibleItem(DataRow);
            return Node->NodeType() == dntDataSetRecordKx &&
                   Node->DataSetRecordViewNo() == IntMemTable()->CurrentViewRow() && DataRow + TopDataOffset() == Row();
        }
        return DataRow == IntMemTable()->CurrentViewRow() && DS->ActiveRecord() < DS->WindowRecordCount();
    }
    return DataRow == DataLink()->ActiveRecord() && DS->ActiveRecord() < DS->WindowRecordCount();
}

int TCustomDBGridKx::InstantReadRecordCount() {
    if (UsesMemTable() && DataLink()->Active()) {
        if (GroupingWorks()) {
            return FDataGrouping->GroupDataTree()->FlatVisibleCount();
        }
        return IntMemTable()->InstantReadRowCount();
    }
    return DataLink()->RecordCount();
}

TGroupDataTreeNodeKx* TCustomDBGridKx::InstantReadCurDataNode() const {
    if (FInstantReadDataNodes->Count() == 0) {
        return nullptr;
    }
    return static_cast<TGroupDataTreeNodeKx*>(FInstantReadDataNodes->Last());
}

void TCustomDBGridKx::InstantReadRecordEnter(int DataRow) {
    // The remembered record is set only once the row is entered: an enter that fails leaves
    // nothing to leave.
    if (!UsesMemTable()) {
        const int Old = DataLink()->ActiveRecord();
        DataLink()->SetActiveRecord(DataRow);
        FOldActiveRecord = Old;
        return;
    }
    const int Old = IntMemTable()->CurrentViewRow();
    TGridGroupDataTreeKx* Tree = GroupingWorks() ? FDataGrouping->GroupDataTree() : nullptr;
    if (Tree == nullptr || Tree->FlatVisibleCount() == 0) {
        IntMemTable()->InstantReadEnter(DataRow);
        FOldActiveRecord = Old;
        return;
    }
    TGroupDataTreeNodeKx* Node = Tree->GetFlatVisibleItem(DataRow);
    if (Node->NodeType() != dntDataGroupFooterKx) {
        // A group's own number may still name a first record that is gone: its first record now.
        TGroupDataTreeNodeKx* Rec = GroupRowRecordNode(Tree, Node);
        IntMemTable()->InstantReadEnter((Rec != nullptr ? Rec : Node)->DataSetRecordViewNo());
    }
    FInstantReadDataNodes->Add(Node);
    FOldActiveRecord = Old;
}

void TCustomDBGridKx::InstantReadRecordLeave() {
    TScopeExit Clear([this] { FOldActiveRecord = -1; });
    if (UsesMemTable()) {
        TGroupDataTreeNodeKx* Node = InstantReadCurDataNode();
        if (Node == nullptr) {
            IntMemTable()->InstantReadLeave();
            return;
        }
        FInstantReadDataNodes->Delete(FInstantReadDataNodes->Count() - 1);
        if (Node->NodeType() != dntDataGroupFooterKx) {
            IntMemTable()->InstantReadLeave();
        }
        return;
    }
    DataLink()->SetActiveRecord(FOldActiveRecord);
}

// ---- row count and row heights

void TCustomDBGridKx::RecalcDataRows() {
    IMemTableKx* Table = IntMemTable();
    if (Table == nullptr) {
        return;
    }
    const int Top = TopDataOffset();
    DataLink()->SetBufferCount(1);
    // The data rows are the table's events' count; a filter row appearing or going changes the
    // fixed rows only.
    const int Rows = Top + std::max(1, RowCount() - GetFixedRowCount());
    SetFrozenRowCount(0);
    SetFixedRowCount(Top);
    SetRowCount(Rows);
    SetFrozenRowCount(FilterRowCount());
    const int LineWidth = FOptions.Contains(dgRowLines) ? GridLineWidth() : 0;
    auto SetFooterHeights = [this, LineWidth] {
        const int Footers = FullFooterRowCount();
        SetContraRowCount(Footers);
        // Column footer rows first (their calculated heights), then the group footers.
        const std::vector<int>& Calculated = FFooterParams->CalculatedRowHeights();
        for (int I = 0; I < Footers; ++I) {
            const bool HasCalculated = I < FFooterRowCount && I < static_cast<int>(Calculated.size());
            SetRowHeightAt(RowCount() + I, HasCalculated ? Calculated[I] : DefaultRowHeight() + LineWidth);
        }
    };
    SetFooterHeights();
    if (Table->ViewIsTree() && !FOptionsKx.Contains(dghAutoFitRowHeight) && !GroupingWorks()) {
        const int ViewRows = std::max(1, Table->InstantReadRowCount());
        if (Row() >= Top + ViewRows) {
            SetCurrentCell(Col(), Top + ViewRows - 1, false, false);
        }
        SetRowCount(Top + ViewRows);
        for (int R = Top; R < RowCount(); ++R) {
            SetRowHeightAt(R, DefaultRowHeight() + LineWidth);
        }
        SetFooterHeights();
    }
    if (HandleAllocated() && FColWidthsChanged && DataRowCount() == InstantReadRecordCount()) {
        UpdateAllDataRowHeights();
        FColWidthsChanged = false;
    }
    if (!GroupingWorks()) {
        int NewRow = Table->CurrentViewRow();
        if (NewRow < 0 || NewRow >= DataRowCount()) {
            NewRow = 0;
        }
        if (Row() != NewRow + Top) {
            InvalidateVisibleRow(Row());
            const bool Show = !FLockAutoShowCurCell && !FOptions.Contains(dgRowSelect);
            MoveCurrentRowKeepingColumn(*this, NewRow + Top, Show);
            InvalidateVisibleRow(Row());
        }
    }
    FetchRecordsForView();
    UpdateScrollBars();
    Invalidate();
}

int TCustomDBGridKx::GetDataRowHeight(int DataRow) {
    if (!DataLink()->Active() || (!FOptionsKx.Contains(dghAutoFitRowHeight) && !GroupingWorks())) {
        return DefaultRowHeight();
    }
    // A row past the view's rows shows no record: the current row of a view a post or a delete
    // has just emptied, measured for its editor before the grid's rows follow the view.
    if (DataRow < 0 || DataRow >= InstantReadRecordCount()) {
        return DefaultRowHeight();
    }
    // A grouped record row whose height nothing reads from the record is not entered.
    if (!RecordHeightReadsRecord() && GroupingWorks()) {
        TGridGroupDataTreeKx* Tree = FDataGrouping->GroupDataTree();
        if (DataRow >= 0 && DataRow < Tree->FlatVisibleCount() &&
            Tree->GetFlatVisibleItem(DataRow)->NodeType() == dntDataSetRecordKx) {
            return DefaultRowHeight();
        }
    }
    int Height = 0;
    InstantReadRow(DataRow, [&] {
        TGroupDataTreeNodeKx* Node = InstantReadCurDataNode();
        if (Node != nullptr && Node->NodeType() != dntDataSetRecordKx) {
            Height = CalcGroupNodeRowHeight(Node);
        } else {
            Height = CalcRecordRowHeight();
        }
    });
    return Height;
}

int TCustomDBGridKx::CalcRecordRowHeight() {
    int Height = DefaultRowHeight();
    if (FOptionsKx.Contains(dghAutoFitRowHeight)) {
        Height = 0;
        TDBGridColumnsKx* Cols = Columns();
        for (int I = 0; I < Cols->Count(); ++I) {
            TColumnKx* Col = Cols->GetColumn(I);
            if (Col->Visible()) {
                Height = std::max(Height, Col->CalcRowHeight());
            }
        }
        if (Height <= 0) {
            Height = DefaultRowHeight();
        }
    }
    if (OnGetRowHeight) {
        OnGetRowHeight(this, Height);
    }
    return Height;
}

void TCustomDBGridKx::UpdateDataRowHeight(int DataRow) {
    const int GridRow = TopDataOffset() + DataRow;
    if (GridRow < TopDataOffset() || GridRow >= RowCount()) {
        return;
    }
    const int LineWidth = FOptions.Contains(dgRowLines) ? GridLineWidth() : 0;
    SetRowHeightAt(GridRow, GetDataRowHeight(DataRow) + LineWidth + RowDetailPanelExtraHeight(GridRow));
}

void TCustomDBGridKx::UpdateAllDataRowHeights() {
    if (!DataLink()->Active() || (!FOptionsKx.Contains(dghAutoFitRowHeight) && !GroupingWorks())) {
        const int Height = DefaultRowHeight() + (FOptions.Contains(dgRowLines) ? GridLineWidth() : 0);
        for (int R = TopDataOffset(); R < RowCount(); ++R) {
            SetRowHeightAt(R, Height + RowDetailPanelExtraHeight(R));
        }
        return;
    }
    const int OldPass = FRowHeightPass;
    FRowHeightPass = ++FRowHeightPassCount;
    TScopeExit EndPass([this, OldPass] { FRowHeightPass = OldPass; });
    const int Records = InstantReadRecordCount();
    const int Rows = std::min(DataRowCount(), Records);
    if (MeasuresRowsInView()) {
        // Every row is estimated, then the rows in view are measured.
        if (GroupingWorks()) {
            UpdateGroupedRowHeights(Rows);
        } else {
            const int Top = TopDataOffset();
            for (int R = 0; R < Rows; ++R) {
                SetRowHeightAt(Top + R, EstimatedRowHeight(Top + R));
            }
        }
        SettleRowsInView(true);
    } else if (GroupingWorks() && !RecordHeightReadsRecord()) {
        UpdateGroupedRowHeights(Rows);
    } else {
        for (int R = 0; R < Rows; ++R) {
            UpdateDataRowHeight(R);
        }
    }
    // The placeholder row of an empty view shows no record and keeps no height a record gave it.
    if (Records == 0) {
        for (int R = TopDataOffset(); R < RowCount(); ++R) {
            SetRowHeightAt(R, EstimatedRowHeight(R));
        }
    }
    // Every row has the height its column widths give: nothing is left for the layout to redo.
    if (Rows == Records) {
        FColWidthsChanged = false;
    }
}

// ---- rows measured as they come into view

bool TCustomDBGridKx::MeasuresRowsInView() const {
    return FOptionsKx.Contains(dghAutoFitRowHeight) && UsesMemTable() && DataLink()->Active();
}

int TCustomDBGridKx::EstimatedRowHeight(int GridRow) const {
    const int LineWidth = FOptions.Contains(dgRowLines) ? GridLineWidth() : 0;
    return DefaultRowHeight() + LineWidth + RowDetailPanelExtraHeight(GridRow);
}

// A row whose height is the estimate may not have been measured; one measured to another height
// has been, and every change of its record measured it again. Rows that grow push the rows after
// them down and out of view, rows that shrink may bring new ones in: the walk goes on until the
// rows in view were all measured.
void TCustomDBGridKx::SettleRowsInView(bool Report) {
    if (!MeasuresRowsInView() || !HandleAllocated() || FSettlingRows) {
        return;
    }
    FSettlingRows = true;
    TScopeExit Clear([this] { FSettlingRows = false; });
    const int OldPass = FRowHeightPass;
    FRowHeightPass = ++FRowHeightPassCount;
    TScopeExit EndPass([this, OldPass] { FRowHeightPass = OldPass; });
    TGridAxisDataKx& V = *VertAxis();
    const int Top = TopDataOffset();
    const int Rows = std::min(DataRowCount(), InstantReadRecordCount());
    const Int64 StartPos = V.RolStartVisPos();
    int Lo = Rows; // the data rows measured by this walk: Lo .. Hi
    int Hi = -1;
    bool Changed = false;
    for (;;) {
        V.CheckUpdateRolCelPosArr();
        // At the end either flush with the last row's bottom, as a scroll to the bottom leaves it,
        // or at the first row start from which the last row shows, as a move to the last row does.
        const bool AtEnd = V.RolCelCount() > 0 && V.RolLastFullVisCel() == V.RolCelCount() - 1;
        const bool Flush = V.RolStartVisPos() == V.RolLen() - V.RolClientLen();
        bool Measured = false;
        for (int Cel = V.RolStartVisCel(); Cel <= V.RolLastVisCel(); ++Cel) {
            const int GridRow = V.FixedCelCount() + Cel;
            const int DataRow = GridRow - Top;
            if (DataRow < 0 || DataRow >= Rows) {
                continue;
            }
            if ((DataRow >= Lo && DataRow <= Hi) || GetRowHeightAt(GridRow) != EstimatedRowHeight(GridRow)) {
                continue;
            }
            Lo = std::min(Lo, DataRow);
            Hi = std::max(Hi, DataRow);
            const int Old = GetRowHeightAt(GridRow);
            UpdateDataRowHeight(DataRow);
            Measured = Measured || GetRowHeightAt(GridRow) != Old;
        }
        if (!Measured) {
            break;
        }
        Changed = true;
        if (AtEnd) {
            V.CheckUpdateRolCelPosArr();
            Int64 MaxH = 0;
            Int64 MaxV = 0;
            CalcMaxScrollPositions(MaxH, MaxV, !Flush && !IsVertSmoothScroll(), !IsHorzSmoothScroll());
            SetVertScrollPos(MaxV);
        }
    }
    if (!Changed) {
        return;
    }
    Invalidate();
    if (Report && V.RolStartVisPos() != StartPos) {
        FSettlingRows = false;
        TCustomDBAxisGridKx::AxisScrollPosChanged(&V, StartPos);
    }
    UpdateScrollBars();
}

void TCustomDBGridKx::MeasureRowsUpTo(int ARow) {
    if (!MeasuresRowsInView() || !HandleAllocated()) {
        return;
    }
    const int Top = TopDataOffset();
    const int Rows = std::min(DataRowCount(), InstantReadRecordCount());
    const int ClientLen = VertAxis()->RolClientLen();
    const int OldPass = FRowHeightPass;
    FRowHeightPass = ++FRowHeightPassCount;
    TScopeExit EndPass([this, OldPass] { FRowHeightPass = OldPass; });
    int Filled = 0;
    for (int GridRow = std::min(ARow, Top + Rows - 1); GridRow >= Top && Filled < ClientLen; --GridRow) {
        if (GetRowHeightAt(GridRow) == EstimatedRowHeight(GridRow)) {
            UpdateDataRowHeight(GridRow - Top);
        }
        Filled += GetRowHeightAt(GridRow);
    }
}

void TCustomDBGridKx::AxisScrollPosChanged(TGridAxisDataKx* Axis, Int64 OldPos) {
    if (Axis == VertAxis()) {
        // A scroll the walk makes to keep the last row at the bottom is the caller's to report.
        if (FSettlingRows) {
            return;
        }
        SettleRowsInView(false);
    }
    TCustomDBAxisGridKx::AxisScrollPosChanged(Axis, OldPos);
}

void TCustomDBGridKx::UpdateAxesPositions() {
    TCustomDBAxisGridKx::UpdateAxesPositions();
    SettleRowsInView(true);
}

void TCustomDBGridKx::MakeCellVisible(TGridCoord Cell, bool Horz, bool Vert) {
    if (Vert) {
        MeasureRowsUpTo(Cell.Y);
    }
    TCustomDBAxisGridKx::MakeCellVisible(Cell, Horz, Vert);
}

bool TCustomDBGridKx::RecordHeightReadsRecord() const {
    return FOptionsKx.Contains(dghAutoFitRowHeight) || static_cast<bool>(OnGetRowHeight);
}

// Record rows take the default height without a look at their nodes; the group and footer rows,
// which the tree lists apart, then their own.
void TCustomDBGridKx::UpdateGroupedRowHeights(int Rows) {
    const int Top = TopDataOffset();
    const int LineWidth = FOptions.Contains(dgRowLines) ? GridLineWidth() : 0;
    const int Current = Row();
    const int Detail = RowDetailPanelExtraHeight(Current);
    const auto Set = [&](int R, int Height) {
        SetRowHeightAt(Top + R, Height + LineWidth + (Top + R == Current ? Detail : 0));
    };
    const int RecordHeight = DefaultRowHeight();
    for (int R = 0; R < Rows; ++R) {
        Set(R, RecordHeight);
    }
    TGridGroupDataTreeKx* Tree = FDataGrouping->GroupDataTree();
    for (const TGroupDataTreeNodeKx* Node : Tree->FlatGroupRows()) {
        const int R = Tree->IndexOfVisibleNode(Node);
        if (R >= 0 && R < Rows) {
            Set(R, GetDataRowHeight(R));
        }
    }
}

void TCustomDBGridKx::GroupFlatListChanged() {
    if (Loading() || !GroupingWorks() || !UsesMemTable()) {
        FCurGroupDataNode = nullptr;
        return;
    }
    const int Nodes = FDataGrouping->GroupDataTree()->FlatVisibleCount();
    const bool Empty = IntMemTable()->InstantReadRowCount() == 0;
    // A tree not built yet still leaves the one data row every grid has.
    SetRowCount(TopDataOffset() + std::max(1, Nodes + (Empty ? 1 : 0)));
    SetContraRowCount(FullFooterRowCount());
    UpdateAllDataRowHeights();
    RecalcDataRows();
    ResyncCurGroupDataNode();
    UpdateScrollBars();
    Invalidate();
}

// ---- dataset events

void TCustomDBGridKx::DataLinkActiveChanged(bool Active) {
    // Before anything repaints: a selection must not outlive the records it names.
    FSelection->LinkActiveChanged(Active);
    if (!Active && FRowDetailPanel != nullptr && FRowDetailPanel->Visible()) {
        FRowDetailPanel->SetVisible(false);
    }
    UpdateMemTableLink();
    // The totals follow the source's dataset, also when the source switches to another one.
    if (FSumList != nullptr) {
        FSumList->SetDataSet(DataSource() != nullptr ? DataSource()->DataSet() : nullptr);
    }
    // The levels sort the view: a table taken under working grouping gets the sort marking again.
    if (UsesMemTable() && GroupingWorks()) {
        SortMarkingChanged();
    }
    if (UsesMemTable() && !Loading()) {
        RecalcDataRows();
    }
    // The search panel's filter lets go of a dataset that is no longer the grid's or no longer open.
    if (FLastDataSet != nullptr && (FLastDataSet != DataLink()->DataSet() || !FLastDataSet->Active())) {
        RestoreSearchPanelDataSetFilter();
    }
    if (!UsesMemTable() && !Active) {
        SetRowCount(TopDataOffset() + 1);
    }
    if (Destroying()) {
        return;
    }
    TCustomDBAxisGridKx::DataLinkActiveChanged(Active);
    UpdateScrollBars();
    UpdateMemTableLink();
}

void TCustomDBGridKx::HandleDataSetChanged() {
    if (FSuppressDataSetChanged || !HandleAllocated() || FSumListRecalcing) {
        return;
    }
    if (GroupingWorks() && FDataGrouping->GroupDataTree()->UpdateCount() > 0) {
        return;
    }
    if (FRowDetailPanel->Visible() && DataLink()->Active()) {
        TDataSet* DS = DataLink()->DataSet();
        if (DS->IsEmpty() || DS->CompareBookmarks(DataLink()->LastBookmark(), DS->GetBookmark()) != 0) {
            FRowDetailPanel->SetVisible(false);
        }
    }
    LayoutChangedNotify();
    UpdateScrollBars();
    // The current cell follows the active record; under a lock the relayout at its end does.
    const bool Locked = UpdateLock() > 0 || LayoutLock() > 0;
    if (!Locked && UsesMemTable()) {
        SyncWithActiveRecord(0);
    } else if (!Locked && DataLink()->Active() && DataLink()->ActiveRecord() < DataRowCount()) {
        const int NewRow = TopDataOffset() + DataLink()->ActiveRecord();
        if (NewRow != Row()) {
            MoveCurrentRowKeepingColumn(*this, NewRow, false);
        }
    }
    RefreshSelectedRowsAfterDataChange();
    ResetInplaceEditor();
    PlaceRowDetailControl();
    Invalidate();
}

void TCustomDBGridKx::HandleDataSetScrolled(int Distance) {
    if (FRowDetailPanel->Visible()) {
        FRowDetailPanel->SetVisible(false);
    }
    if (UsesMemTable()) {
        SyncWithActiveRecord(Distance);
        return;
    }
    if (!HandleAllocated()) {
        return;
    }
    const int Top = TopDataOffset();
    const int OldRow = Row();
    // Until the layout sizes the window from the grid's height, the rows grow to hold it.
    if (DataLink()->ActiveRecord() >= RowCount() - Top) {
        SetRowCount(Top + DataLink()->ActiveRecord() + 1);
    }
    UpdateScrollBars();
    // The current cell follows the record; as over a table, a move the search did not make ends it.
    if (!FInplaceSearchingInProcess) {
        StopInplaceSearch();
    }
    const int NewRow = Top + DataLink()->ActiveRecord();
    if (NewRow != Row()) {
        MoveCurrentRowKeepingColumn(*this, NewRow, false);
    }
    // Records read on the way may give the record numbers another digit.
    if (FIndicatorOptions.Contains(gioShowRecNoKx) && CheckIndicatorColWidthChanged()) {
        LayoutChangedNotify();
    }
    if (IsBackgroundShowing()) {
        Invalidate();
    } else {
        // The old row's rectangle moves with its record in the scroll below.
        InvalidateVisibleRow(OldRow);
        InvalidateVisibleRow(Row());
        if (Distance != 0) {
            ScrollDataRows(Distance);
        }
    }
    InvalidateFooter();
    if (UpdateLock() == 0) {
        Update();
    }
}

// The buffer's window moved by Distance records: the rows on screen move with it through the
// window system instead of being painted again, as the base grid scrolls.
void TCustomDBGridKx::ScrollDataRows(int Distance) {
    HideCellEditor();
    TScopeExit Reshow([this] {
        if (FOptions.Contains(dgAlwaysShowEditor)) {
            ShowCellEditor();
        }
    });
    if (std::abs(Distance) > FullVisibleRolRowCount()) {
        Invalidate();
        return;
    }
    const int LineWidth = FOptions.Contains(dgRowLines) ? GridLineWidth() : 0;
    TGridAxisDataKx& HA = *HorzAxis();
    TGridAxisDataKx& VA = *VertAxis();
    TRect R{HA.GridClientStart(), VA.FixedBoundary(), HA.GridClientStop(), VA.ContraStart()};
    if (UseRightToLeftAlignment()) {
        HA.SwapRightToLeftPoses(R.Left, R.Right);
    }
    ScrollWindowEx(Handle(), 0, -Distance * (DefaultRowHeight() + LineWidth), &R, &R, nullptr, nullptr, SW_INVALIDATE);
    // The indicator marks the current row, which stayed where it was while its record moved.
    InvalidateVisibleRow(Row());
    if (RowsAnyColumnHidesDuplicates(Columns())) {
        InvalidateVisibleRow(TopDataOffset());
    }
    if (FOptionsKx.Contains(dghHotTrack)) {
        // The hot row's look moved with its record: repaint both places and track the row that
        // is under the mouse now.
        const TGridCoord Hot = HotTrackCell();
        if (Hot.Y >= TopDataOffset()) {
            InvalidateVisibleRow(Hot.Y - Distance);
            InvalidateVisibleRow(Hot.Y);
        }
        if (!PaintLocked() && !MouseCapture()) {
            const TPoint P = ScreenToClient(CursorPosOrZero());
            TrackHotCell(P.X, P.Y);
        }
    }
}

void TCustomDBGridKx::SyncWithActiveRecord(int Distance) {
    // A record moved by anything but the search itself leaves the typed text behind: extended, it
    // would jump back to where the search stood.
    if (!FInplaceSearchingInProcess) {
        StopInplaceSearch();
    }
    if (GroupingWorks() && HandleAllocated() && !Loading()) {
        SyncGroupNodeWithDataSet();
        return;
    }
    if (GroupingWorks() || !UsesMemTable() || !HandleAllocated() || Loading()) {
        return;
    }
    const int Top = TopDataOffset();
    const int OldTopRow = GetTopRolRow();
    int NewRow = IntMemTable()->CurrentViewRow();
    if (NewRow < 0 || NewRow >= DataRowCount()) {
        NewRow = 0;
    }
    NewRow += Top;
    if (NewRow != Row()) {
        InvalidateVisibleRow(Row());
        if (!FOptions.Contains(dgAlwaysShowEditor)) {
            HideCellEditor();
        }
        MoveCurrentRowKeepingColumn(*this, NewRow, !FLockAutoShowCurCell && !FOptions.Contains(dgRowSelect));
        ResetInplaceEditor();
        InvalidateVisibleRow(NewRow);
    } else if (!FFetchingRecords) {
        MakeCellVisible(TGridCoord{Col(), Row()}, false, true);
    }
    // The record under an open editor was changed elsewhere.
    if (IsInplaceEditorVisible(this) && SelectedField() != nullptr &&
        InplaceEditor()->Text() != SelectedField()->Text()) {
        ResetInplaceEditor();
    }
    if (GetTopRolRow() != OldTopRow && RowsAnyColumnHidesDuplicates(Columns())) {
        InvalidateVisibleRow(GetTopRolRow());
        InvalidateVisibleRow(OldTopRow);
    }
    // Footers may show the current record's values.
    InvalidateFooter();
    UpdateScrollBars();
}

void TCustomDBGridKx::FetchRecordsForView() {
    if (FFetchingRecords || !HandleAllocated() || !UsesMemTable()) {
        return;
    }
    FFetchingRecords = true;
    TScopeExit Clear([this] { FFetchingRecords = false; });
    const TRect Rolling = DataRect();
    const int ContraTop = GridClientHeight() - static_cast<int>(SumRowHeights(RowCount(), ContraRowCount()));
    if (Rolling.Bottom < ContraTop) {
        IntMemTable()->FetchRecords((ContraTop - Rolling.Bottom) / std::max(1, DefaultRowHeight()) + 1);
    } else if (Rolling.Bottom == ContraTop && LastFullVisibleRow() == RowCount() - 1) {
        IntMemTable()->FetchRecords(1);
    }
}

// ---- moving and keeping the position

int TCustomDBGridKx::MoveBy(int Distance) {
    if (FRowDetailPanel != nullptr && FRowDetailPanel->Visible() && DataLink()->Active()) {
        FRowDetailPanel->SetVisible(false);
        // A panel that refuses to close keeps the cursor where it is.
        if (FRowDetailPanel->Visible()) {
            return 0;
        }
    }
    if (GroupingWorks()) {
        return MoveByInGroupView(Distance, false);
    }
    if (MoveGoesNowhere(Distance)) {
        return 0;
    }
    return DataLink()->MoveBy(Distance);
}

// Towards an end only the record being edited is at stake: a browsing dataset may run into the end,
// which marks it for the keys that ask afterwards. The dataset knows an end only once a move has
// run into it (or Append put the cursor there); in table mode the first view row is an end as well,
// since records are only ever fetched after the last one.
bool TCustomDBGridKx::MoveGoesNowhere(int Distance) {
    TDataSet* DS = DataLink()->DataSet();
    if (Distance == 0 || DS == nullptr) {
        return true;
    }
    if (!dsEditModes.Contains(DS->State())) {
        return false;
    }
    if (Distance > 0) {
        return DS->Eof();
    }
    return DS->Bof() || (UsesMemTable() && !GroupingWorks() && Row() <= TopDataOffset());
}

bool TCustomDBGridKx::Bof() {
    return GroupingWorks() ? FCurGroupDataListBof : DataLink()->Bof();
}

bool TCustomDBGridKx::Eof() {
    return GroupingWorks() ? FCurGroupDataListEof : DataLink()->Eof();
}

void TCustomDBGridKx::CancelEditing() {
    TDataSet* DS = DataLink()->DataSet();
    if (DS == nullptr) {
        return;
    }
    // An insert after the last record of a group ends by moving to the prior record, which leaves
    // the insert through the browse-mode check and keeps the grid inside the group.
    TGroupDataTreeNodeKx* Node = nullptr;
    if (GroupingWorks() && DS->State() == dsInsert) {
        TGridGroupDataTreeKx* Tree = FDataGrouping->GroupDataTree();
        const int DataRow = Row() - TopDataOffset();
        if (DataRow >= 0 && DataRow < Tree->FlatVisibleCount()) {
            Node = Tree->GetFlatVisibleItem(DataRow);
        }
    }
    const bool LastOfGroup = Node != nullptr && Node->NodeType() == dntDataSetRecordKx && Node->Parent() != nullptr &&
                             Node->Parent()->Count() > 0 &&
                             Node->Parent()->GetDataItem(Node->Parent()->Count() - 1) == Node;
    if (!LastOfGroup || DS->Eof()) {
        DS->Cancel();
        return;
    }
    const bool TookGuard = !FInternalUpdatingDatasetPos;
    FInternalUpdatingDatasetPos = true;
    TScopeExit Release([this, TookGuard] {
        if (TookGuard) {
            FInternalUpdatingDatasetPos = false;
        }
    });
    // The cancelled row leaves the tree, which then finds its current row on the table's record.
    DS->Prior();
}

void TCustomDBGridKx::SaveBookmark() {
    TDataSet* DS = DataLink()->DataSet();
    if (UsesMemTable()) {
        FLockedBookmark = DS->Bookmark();
        FLookedOffset = Row() - GetTopRolRow();
        return;
    }
    const int Active = DataLink()->ActiveRecord();
    FLookedOffset = Active - (DataLink()->RecordCount() - 1) / 2;
    const int Middle = Active - FLookedOffset;
    if (Middle > 0) {
        DataLink()->SetActiveRecord(Middle);
        TScopeExit Restore([this, Active] { DataLink()->SetActiveRecord(Active); });
        FLockedBookmark = DS->Bookmark();
    } else {
        FLookedOffset = 0;
        FLockedBookmark = DS->Bookmark();
    }
}

void TCustomDBGridKx::RestoreBookmark() {
    TDataSet* DS = DataLink()->DataSet();
    if (DS == nullptr || DS->IsEmpty() || !DS->BookmarkValid(FLockedBookmark)) {
        return;
    }
    if (UsesMemTable()) {
        BeginPaintLock();
        TScopeExit Unlock([this] {
            EndPaintLock();
            Invalidate();
        });
        DS->GotoBookmark(FLockedBookmark);
        SetTopRolRow(std::max(TopDataOffset(), Row() - FLookedOffset));
        return;
    }
    DS->GotoBookmark(FLockedBookmark);
    MoveBy(FLookedOffset);
}

void TCustomDBGridKx::SaveVertPos(const String& KeyFieldNames) {
    TDataSet* DS = DataLink()->DataSet();
    if (UsesMemTable()) {
        FLookedKeyValue = DS->FieldValues(KeyFieldNames);
        FLookedOffset = Row() - GetTopRolRow();
        return;
    }
    FLookedOffset = DataLink()->ActiveRecord() - (DataLink()->RecordCount() - 1) / 2;
    MoveBy(-FLookedOffset);
    TScopeExit Back([this] { MoveBy(FLookedOffset); });
    FLookedKeyValue = DS->FieldValues(KeyFieldNames);
}

void TCustomDBGridKx::RestoreVertPos(const String& KeyFieldNames) {
    TDataSet* DS = DataLink()->DataSet();
    if (DS == nullptr || !DS->Locate(KeyFieldNames, FLookedKeyValue, TLocateOptions())) {
        return;
    }
    if (UsesMemTable()) {
        BeginPaintLock();
        TScopeExit Unlock([this] {
            EndPaintLock();
            Invalidate();
        });
        SetTopRolRow(std::max(TopDataOffset(), Row() - FLookedOffset));
        return;
    }
    MoveBy(FLookedOffset);
}

void TCustomDBGridKx::SelectionAutoScroll(const TPoint& MousePos, bool ColSelecting, bool RectSelecting) {
    // The rows shown, not all rows: a table's rows run on below the window.
    const TSelectionAutoScrollStepKx Step = CalcSelectionAutoScrollStep(CalcCellRangeRect(DataBox(), true), MousePos,
                                                                        ColSelecting, UseRightToLeftAlignment());
    if (ColSelecting) {
        if (Step.HorzDir > 0 && LastFullVisibleCol() < FixedRolColCount() - 1) {
            SetLeftRolCol(GetLeftRolCol() + 1);
        } else if (Step.HorzDir < 0 && GetLeftRolCol() > GetFixedColCount()) {
            SetLeftRolCol(GetLeftRolCol() - 1);
        }
        SwitchGridTimer(true, static_cast<Cardinal>(Step.Interval));
        return;
    }
    if (Step.VertDir == 0 && Step.HorzDir == 0) {
        SwitchGridTimer(false, 0);
        return;
    }
    // The selection follows the rows scrolled over, as it follows the mouse.
    if (Step.VertDir != 0 && Step.RowStep > 0) {
        MoveRowsWithSelection(true, Step.RowStep * Step.VertDir, !RectSelecting, false);
    }
    if (Step.HorzDir != 0 && !RectSelecting) {
        const int NewCol = std::clamp(Col() + Step.HorzDir, FirstDataRawColumn(), FixedRolColCount() - 1);
        if (NewCol != Col()) {
            SetCurrentCell(NewCol, Row(), false, true);
        }
    }
    Update();
    SwitchGridTimer(true, static_cast<Cardinal>(Step.Interval));
}

} // namespace kx

namespace kx {

// ---- the per-row lookup buffer

const TClassRef& TDBGridColumnLookupDataKx::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TDBGridColumnLookupDataKx>(u"TDBGridColumnLookupDataKx", &TDBLookupDataKx::StaticClass());
    return Ref;
}

bool TDBGridColumnLookupDataKx::BufferedPerRow() const {
    auto* Column = dynamic_cast<TColumnKx*>(AxisBar());
    return Column != nullptr && Column->DBGrid() != nullptr && Column->DBGrid()->UsesMemTable();
}

void TDBGridColumnLookupDataKx::UpdateDataFields() {
    TDBLookupDataKx::UpdateDataFields();
    if (auto* Column = dynamic_cast<TColumnKx*>(AxisBar())) {
        Column->RebuildLookupBuffer();
    }
}

void TDBGridColumnLookupDataKx::UpdateListFields() {
    TDBLookupDataKx::UpdateListFields();
    if (auto* Column = dynamic_cast<TColumnKx*>(AxisBar())) {
        Column->RebuildLookupBuffer();
    }
}

void TDBGridColumnLookupDataKx::LookupDataSetChanged() {
    TDBLookupDataKx::LookupDataSetChanged();
    if (auto* Column = dynamic_cast<TColumnKx*>(AxisBar())) {
        Column->RebuildLookupBuffer();
    }
}

void TDBGridColumnLookupDataKx::ListDataSetChanged() {
    TDBLookupDataKx::ListDataSetChanged();
    auto* Column = dynamic_cast<TColumnKx*>(AxisBar());
    if (Column != nullptr && !LookupCache() && !FLookupValues.empty()) {
        Column->RebuildLookupBuffer();
    }
}

void TDBGridColumnLookupDataKx::ForgetValuesOfAnOlderCache() {
    if (FValuesGeneration == CacheGeneration()) {
        return;
    }
    FValuesGeneration = CacheGeneration();
    std::fill(FLookupValues.begin(), FLookupValues.end(), TRowLookupKx{});
}

TDBLookupDataKx* TColumnKx::NewLookupParams() {
    return New<TDBGridColumnLookupDataKx>(this);
}

Variant TColumnKx::GetRowLookupValue(int Row) {
    TCustomDBGridKx* G = DBGrid();
    TDataSet* DS = G != nullptr ? G->DataLink()->DataSet() : nullptr;
    if (Row >= 0 && DS != nullptr && DS->RecNo() > 0 && DS->RecNo() != Row + 1) {
        Variant Value;
        LookupParams()->GetLookupValueForRow(Row, Value);
        return Value;
    }
    // The current record: the special row's text where it stands for the key.
    return Variant(TBaseColumnKx::DisplayText());
}

String TColumnKx::DisplayText() {
    TCustomDBGridKx* G = DBGrid();
    auto* Params = static_cast<TDBGridColumnLookupDataKx*>(LookupParams());
    if (G == nullptr || !Params->LookupActive() || !G->UsesMemTable() || G->IntMemTable()->ViewIsTree()) {
        return TBaseColumnKx::DisplayText();
    }
    TDataSet* DS = G->DataLink()->DataSet();
    const TDataSetState State = DS->State();
    if (State != dsBrowse && State != dsEdit && State != dsInsert && State != dsCalcFields && State != dsInternalCalc) {
        return TBaseColumnKx::DisplayText();
    }
    IMemTableKx* Table = G->IntMemTable();
    const int Row = Table->InstantReadViewRow();
    if (Row < 0) {
        return TBaseColumnKx::DisplayText();
    }
    Params->ForgetValuesOfAnOlderCache();
    std::vector<TRowLookupKx>& Values = Params->LookupValues();
    if (Row >= static_cast<int>(Values.size())) {
        // Rows the buffer has not heard of yet: their entries are read like new ones.
        if (Row >= Table->InstantReadRowCount()) {
            return String();
        }
        Values.resize(static_cast<size_t>(Table->InstantReadRowCount()));
    }
    // The fields show the row being read, so this is the key the row has now.
    const Variant Key = FieldsArrayValue(*DS, Params->KeyFields());
    TRowLookupKx& Entry = Values[Row];
    if (VarIsEmpty(Entry.Key) || !VariantsEqual(Entry.Key, Key)) {
        Entry.Value = GetRowLookupValue(Row);
        Entry.Key = Key;
    }
    return VarToStr(Entry.Value);
}

// Entries of changed or new rows are dropped rather than read here: the event may come while the
// table's cursor and the view disagree on the row, and the paint reads them in their place.
void TColumnKx::UpdateLookupBufferForEvent(int RowNum, TMTViewEventTypeKx Kind, int OldRowNum) {
    auto* Params = static_cast<TDBGridColumnLookupDataKx*>(LookupParams());
    if (!Params->LookupActive()) {
        return;
    }
    std::vector<TRowLookupKx>& Values = Params->LookupValues();
    const int Count = static_cast<int>(Values.size());
    const bool Inside = RowNum >= 0 && RowNum < Count;
    switch (Kind) {
    case mtRowInsertedKx:
        if (RowNum >= 0 && RowNum <= Count) {
            Values.insert(Values.begin() + RowNum, TRowLookupKx{});
        }
        break;
    case mtRowChangedKx:
        if (Inside) {
            Values[RowNum] = TRowLookupKx{};
        }
        break;
    case mtRowDeletedKx:
        if (Inside) {
            Values.erase(Values.begin() + RowNum);
        }
        break;
    case mtViewDataChangedKx:
        RebuildLookupBuffer();
        break;
    case mtRowMovedKx:
        if (Inside && OldRowNum >= 0 && OldRowNum < Count) {
            TRowLookupKx Moved = Values[OldRowNum];
            Values.erase(Values.begin() + OldRowNum);
            Values.insert(Values.begin() + RowNum, Moved);
        }
        break;
    }
}

void TColumnKx::FieldValueChanged(TField* Field) {
    TBaseColumnKx::FieldValueChanged(Field);
    auto* Params = static_cast<TDBGridColumnLookupDataKx*>(LookupParams());
    TCustomDBGridKx* G = DBGrid();
    if (G == nullptr || !Params->LookupActive() || !G->UsesMemTable() || G->IntMemTable()->ViewIsTree()) {
        return;
    }
    const TFieldsArrKx Keys = Params->KeyFields();
    if (Field != nullptr && (Keys.empty() || Keys[0] != Field)) {
        return;
    }
    ForgetCurrentRowLookup();
    InvalidateGridRowOf(G, G->Row());
}

void TColumnKx::ForgetCurrentRowLookup() {
    TCustomDBGridKx* G = DBGrid();
    auto* Params = static_cast<TDBGridColumnLookupDataKx*>(LookupParams());
    std::vector<TRowLookupKx>& Values = Params->LookupValues();
    const int ViewRow = G != nullptr && G->UsesMemTable() ? G->IntMemTable()->CurrentViewRow() : -1;
    if (ViewRow >= 0 && ViewRow < static_cast<int>(Values.size())) {
        Values[ViewRow] = TRowLookupKx{};
    }
}

void TColumnKx::RebuildLookupBuffer() {
    auto* Params = static_cast<TDBGridColumnLookupDataKx*>(LookupParams());
    std::vector<TRowLookupKx>& Values = Params->LookupValues();
    Values.clear();
    TCustomDBGridKx* G = DBGrid();
    if (G == nullptr) {
        return;
    }
    if (Params->LookupActive() && G->DataLink()->Active() && G->UsesMemTable()) {
        Values.resize(static_cast<size_t>(std::max(0, G->IntMemTable()->InstantReadRowCount())));
    }
    G->Invalidate();
}

} // namespace kx
