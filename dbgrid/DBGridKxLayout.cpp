// DBGridKxLayout.cpp: the data grid's layout rebuild and its vertical geometry: the column areas,
// the standard row, button and title heights, the indicator width, the data row count for the
// client height, the footer heights, the vertical scroll data, the steps after the window is made
// and the top indent.
// Heights kept in fields have no grid line; the axes hold them with the line when dgRowLines is
// set (widths likewise with dgColLines). Text is measured on the grid's canvas with the wanted
// font set by a scope guard, so a failing measure leaves the canvas font as it was.
#include "dbgrid/DBGridKx.h"

#include "axisgrid/CellBoxesKx.h"
#include "axisgrid/DBGridKxGrouping.h"
#include "axisgrid/DBSumListKx.h"
#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridColumnsKxInternal.h"
#include "dbgrid/DBGridKxFooters.h"
#include "dbgrid/DBGridKxParams.h"
#include "dbgrid/DBGridKxParts.h"

#include "axisgrid/AxisGridRoutinesKx.h"
#include "gridbase/ControlPaintKx.h"
#include "gridbase/GridAppearanceKx.h"
#include "gridbase/GridAxisKx.h"
#include "platform/db/DataSet.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/GraphicsObjects.h"

#include <algorithm>
#include <cmath>

namespace kx {

namespace {

constexpr int LayoutIndicatorWidth = 11;
constexpr int LayoutGroupLevelIndent = 18;

// Text metrics of AFont on Canvas; the canvas font is restored afterwards.
TTextMetric LayoutFontMetrics(TCanvas* Canvas, TFont* AFont) {
    const TCanvasFontScope Scope(Canvas, AFont);
    TTextMetric Metric;
    GetTextMetrics(Canvas, Metric);
    return Metric;
}

int LayoutTextHeight(TCanvas* Canvas, TFont* AFont, const String& Text) {
    const TCanvasFontScope Scope(Canvas, AFont);
    return Canvas->TextHeight(Text);
}

// Text width in a font one point smaller than AFont.
int LayoutSmallerTextWidth(TCanvas* Canvas, TFont* AFont, const String& Text) {
    const TCanvasFontScope Scope(Canvas, AFont);
    Canvas->Font()->SetSize(Canvas->Font()->Size() - 1);
    return Canvas->TextWidth(Text);
}

int LayoutFilterRowHeight(const TCustomDBGridKx& Grid) {
    return Grid.STFilter() != nullptr ? Grid.STFilter()->RowFullRowHeight() : Grid.StdDefaultRowHeight();
}

} // namespace

// ---- the rebuild

void TCustomDBGridKx::RebuildLayout() {
    if (Loading() || Destroying()) {
        return;
    }
    RecalcAxesLayout();
    const TGridOutBoundaryDataKx* Bounds = OutBoundaryData();
    const int OldSideIndents = Bounds->LeftIndent() + Bounds->RightIndent();
    FColWidthsChanged = false;
    BeginPaintLock();
    try {
        FIndicatorOffset = IndicatorShown() ? 1 : 0;
        TCustomDBAxisGridKx::RebuildLayout();
        TDBGridColumnsKx* Cols = Columns();
        // The panel's order is taken before the visible columns are listed, so the list follows it.
        // Placements are read only while the panel is active.
        if (HandleAllocated() && FGridRowPanel->Active()) {
            Cols->RelayoutCellsInRowPanel();
            SortColumnsByRowPanelPlacement();
        }
        for (int I = 0; I < Cols->Count(); ++I) {
            if (Cols->GetColumn(I)->Visible()) {
                FVisibleAxisBars.Add(Cols->GetColumn(I));
            }
        }
        Cols->UpdateScrollVisibleColumns();
        ApplyColumnAreas();
        CalcStdDefaultRowHeight();
        ApplyColumnWidths();
        if (AutoFitInForce() && HandleAllocated()) {
            DistributeAutoFitWidths();
            RecalcAxesLayout();
        }
        CalcTitleHeight();
        // The panel's boxes are as tall as the title row at most; its strip moves the cells.
        if (FDataGrouping->GroupPanelVisible()) {
            LayoutGroupPanelBoxes();
        }
        if (UpdateTopIndent()) {
            RecalcAxesLayout();
        }
        if (FGridRowPanel->Active() && FOptions.Contains(dgTitles)) {
            FTitleRowHeight = FGridMasterCellHeight;
        }
        ApplyColumnWidths();
        // The group footers' rows are laid out with the others, so their heights are known first.
        UpdateGroupFooterRowHeights();
        UpdateFooterRowHeights();
        if (FOptions.Contains(dgRowSelect)) {
            const Int64 HorzPos = GetHorzScrollPos();
            TScopeExit Restore([this, HorzPos] { SetHorzScrollPos(HorzPos); });
            RecalcDataRowCount();
        } else {
            RecalcDataRowCount();
        }
        if (FRowDetailPanel->Active()) {
            PlaceRowDetailControl();
        }
        FollowActiveRecordRow();
        // The in-cell boxes depend on the indents laid out here.
        PlaceBoxList()->Invalidate();
        Invalidate();
    } catch (...) {
        EndPaintLock();
        UpdateScrollBars();
        throw;
    }
    EndPaintLock();
    UpdateScrollBars();
    if (Bounds->LeftIndent() + Bounds->RightIndent() != OldSideIndents) {
        PostLayoutMessage();
    }
    // The navigator's buttons follow what the rebuild may have changed (read-only, options).
    for (TCustomDBGridKxScrollBarPanelControl* Panel : {VertScrollBarPanel(), HorzScrollBarPanel()}) {
        if (Panel != nullptr && Panel->Visible()) {
            Panel->DataSetChanged();
        }
    }
}

// Frozen and contra columns only over a bound dataset or customized columns: at least one
// scrollable column always stays between them.
void TCustomDBGridKx::ApplyColumnAreas() {
    const int Count = Columns()->Count();
    int Frozen = 0;
    int Contra = 0;
    if (TCustomDBAxisGridKx::DataLink()->Active() || AxisBars()->State() == csCustomized) {
        Frozen = FFrozenCols < Count ? FFrozenCols : Count - 1;
        Contra = FContraColCount < Count - Frozen ? FContraColCount : Count - Frozen - 1;
        Frozen = std::max(0, Frozen);
        Contra = std::max(0, Contra);
    }
    SetFrozenColCount(0);
    SetFixedColCount(FIndicatorOffset + Frozen);
    const int FixedRol = Count + FIndicatorOffset - FContraColCount > 0 ? Count + FIndicatorOffset - Contra : 1;
    // The axis keeps at least one rolling column, also over a stream's contra count.
    SetFixedRolColCount(std::max(FixedRol, FIndicatorOffset + Frozen + 1));
    TCustomGridKx::SetContraColCount(Contra);
    SetFrozenColCount(Frozen);
}

// The standard row is measured here only: the constructor's and FlatChanged's FontRowHeight is the
// same rule without RowHeight and RowLines.
void TCustomDBGridKx::CalcStdDefaultRowHeight() {
    TCanvas* C = Canvas();
    const int Spacing = (Flat() ? 1 : 3) + HorzLineWidth();
    const int LineHeight = LayoutTextHeight(C, Font(), u"Wg");
    const TTextMetric Metric = LayoutFontMetrics(C, Font());
    if (FRowHeight > 0 || FRowLines > 0) {
        FStdDefaultTextHeight = Metric.tmHeight + Metric.tmExternalLeading;
        FStdDefaultRowHeight = ClampRowExtent(static_cast<long long>(FStdDefaultTextHeight) * FRowLines + FRowHeight);
    } else {
        FStdDefaultRowHeight = FontRowHeight();
        FStdDefaultTextHeight = LineHeight;
    }
    // Whole text lines; the settings are written back so that the next rebuild finds them.
    if (FOptionsKx.Contains(dghFitRowHeightToText) && LineHeight > 0) {
        const int Text = FStdDefaultRowHeight - Spacing;
        const int Lines = Text / LineHeight;
        const bool RoundDown = Text % LineHeight <= LineHeight / 2 && Lines != 0;
        FStdDefaultRowHeight = (RoundDown ? Lines : Lines + 1) * LineHeight + Spacing;
        FRowLines = (FStdDefaultRowHeight - Spacing) / LineHeight;
        FRowHeight = Spacing;
    }
    if (FGridRowPanel->Active() && FGridMasterCellHeight > 0) {
        const bool OwnLine = !FOptions.Contains(dgRowLines) && GridLineParams()->DataHorzLines();
        FStdDefaultRowHeight = FGridMasterCellHeight + (OwnLine ? GridLineWidth() : 0);
        FColWidthsChanged = true;
    }
    // Also a row of the tallest font or of a panel's cell fits what can be painted.
    FStdDefaultRowHeight = BoundRowHeight(FStdDefaultRowHeight);
    ApplyEditorButtonHeight();
    FAllowWordWrap =
        Metric.tmHeight + Metric.tmExternalLeading + Metric.tmInternalLeading + Interlinear() < FStdDefaultRowHeight;
    if (FOptions.Contains(dgTitles) && !IsUseMultiTitle()) {
        CalcTitleRowHeightFromFonts();
    }
}

int TCustomDBGridKx::InplaceEditorButtonHeightFor(int RowHeight) const {
    const int Width = FInplaceEditorButtonWidth;
    const bool Fits = static_cast<int>(std::nearbyint(1.5 * Width)) >= RowHeight;
    return Fits ? RowHeight : FlatButtonExtent(Width, Flat());
}

// The filter row's button follows the cell editor's.
void TCustomDBGridKx::ApplyEditorButtonHeight() {
    FInplaceEditorButtonHeight = InplaceEditorButtonHeightFor(FStdDefaultRowHeight);
    if (FSTFilter != nullptr) {
        FSTFilter->UpdateInplaceEditorButtonHeight();
    }
    for (int I = 0; I < AxisBars()->Count(); ++I) {
        TAxisBarKx* Bar = AxisBars()->GetAxisBar(I);
        Bar->SetInplaceEditorButtonHeight(Bar->CalcEditorButtonHeight());
    }
}

void TCustomDBGridKx::CalcTitleRowHeightFromFonts() {
    TCanvas* C = Canvas();
    TDBGridColumnsKx* Cols = Columns();
    if (Cols->Count() == 0) {
        FTitleRowHeight = LayoutTextHeight(C, GetTitleFont(), u"Wg") + Interlinear();
        return;
    }
    FTitleRowHeight = 0;
    for (int I = 0; I < Cols->Count(); ++I) {
        const int Height = LayoutTextHeight(C, Cols->GetColumn(I)->Title()->Font(), u"Wg") + Interlinear();
        FTitleRowHeight = std::max(FTitleRowHeight, Height);
    }
}

// TitleHeight and TitleLines give the title row; without them the font rule of the standard row
// step stands. Multi-level titles come with their title tree.
void TCustomDBGridKx::CalcTitleHeight() {
    if (!FOptions.Contains(dgTitles)) {
        return;
    }
    if (TitleHeight() != 0 || TitleLines() != 0) {
        CalcTitleHeightFromLines();
    }
    CalcMultiTitleRowHeight();
}

void TCustomDBGridKx::CalcTitleHeightFromLines() {
    TCanvas* C = Canvas();
    TFont* Tallest = GetTitleFont();
    int TallestHeight = -1;
    TDBGridColumnsKx* Cols = Columns();
    for (int I = 0; I < Cols->Count(); ++I) {
        TFont* F = Cols->GetColumn(I)->Title()->Font();
        const int Height = LayoutTextHeight(C, F, u"Wg") + Interlinear();
        if (Height > TallestHeight) {
            TallestHeight = Height;
            Tallest = F;
        }
    }
    const TTextMetric Metric = LayoutFontMetrics(C, Tallest);
    const long long Lines = TitleLines();
    long long Full = Lines > 0 ? Lines * Metric.tmHeight + Metric.tmExternalLeading + 2 : 0;
    Full += TitleHeight();
    if (FOptions.Contains(dgRowLines)) {
        ++Full;
    }
    FTitleHeightFull = ClampRowExtent(Full);
    FTitleRowHeight = FTitleHeightFull;
}

int TCustomDBGridKx::TitleHeight() const {
    return FTitleParams->RowHeight();
}

void TCustomDBGridKx::SetTitleHeight(int Value) {
    FTitleParams->SetRowHeight(Value);
}

int TCustomDBGridKx::TitleLines() const {
    return FTitleParams->RowLines();
}

void TCustomDBGridKx::SetTitleLines(int Value) {
    FTitleParams->SetRowLines(Value);
}

void TCustomDBGridKx::CalcExtraFirstColumnWidth() {
    FExtraFirstColumnWidth = 0;
    if (!GroupingWorks()) {
        return;
    }
    const int Levels = FDataGrouping->ActiveGroupLevelsCount();
    const int Indented = FDataGrouping->ShiftFolldataGroupRow() ? Levels : Levels - 1;
    FExtraFirstColumnWidth = LayoutGroupLevelIndent * std::max(0, Indented);
}

void TCustomDBGridKx::ApplyColumnWidths() {
    CalcExtraFirstColumnWidth();
    TDBGridColumnsKx* Cols = Columns();
    for (int I = 0; I < Cols->Count(); ++I) {
        TColumnKx* Column = Cols->GetColumn(I);
        Column->SetInplaceEditorButtonHeight(Column->CalcEditorButtonHeight());
    }
    for (int I = 0; I < Cols->Count(); ++I) {
        const int Raw = DataToRawColumn(I);
        if (Raw >= FullColCount()) {
            break;
        }
        // The panel is the first data column; the others only keep their place on the axis.
        if (FGridRowPanel->Active()) {
            if (I == 0) {
                SetColWidthWithLines(Raw, FGridMasterCellWidth);
            } else {
                SetColWidthAt(Raw, 0);
            }
            continue;
        }
        TColumnKx* Column = Cols->GetColumn(I);
        if (!Column->Visible()) {
            SetColWidthAt(Raw, 0);
            continue;
        }
        const int Width = GridColumnWidth(Column, Column->Width());
        if (Width != ColWidthWithoutLine(Raw)) {
            SetColWidthWithLines(Raw, Width);
        }
    }
    if (IndicatorShown() && HandleAllocated() && FullColCount() > 0) {
        FRecNoTextWidth = CalcIndicatorColWidth();
        SetColWidthWithLines(0, FRecNoTextWidth);
    }
    FLastVisibleCol = -1;
    for (int Raw = FixedRolColCount() - 1; Raw >= 0; --Raw) {
        if (GetColWidthAt(Raw) > 0) {
            FLastVisibleCol = Raw;
            break;
        }
    }
}

// Table mode keeps its own current row; record-buffer mode puts it on the link's active record.
void TCustomDBGridKx::FollowActiveRecordRow() {
    if (UsesMemTable()) {
        SyncWithActiveRecord(0);
        return;
    }
    if (!DataLink()->Active() || !HandleAllocated()) {
        return;
    }
    const int NewRow = TopDataOffset() + DataLink()->ActiveRecord();
    if (NewRow != Row() && NewRow < RowCount()) {
        SetCurrentCell(std::max(Col(), std::min(FirstDataRawColumn(), FixedRolColCount() - 1)), NewRow, false, false);
    }
}

// At most one deferred relayout waits in the queue; the rebuild itself holds the layout lock.
void TCustomDBGridKx::PostLayoutMessage() {
    if (!HandleAllocated()) {
        return;
    }
    TMsg Waiting;
    if (!PeekMessage(Waiting, Handle(), WM_DEFERRED_LAYOUT_KX, WM_DEFERRED_LAYOUT_KX, PM_NOREMOVE)) {
        PostMessage(Handle(), WM_DEFERRED_LAYOUT_KX, static_cast<WPARAM>(DeferredLayoutMessageParam()), 0);
    }
}

// ---- after the window is made

void TCustomDBGridKx::CreateWnd() {
    BeginUpdateLock();
    try {
        TCustomDBAxisGridKx::CreateWnd();
        ApplyEditorButtonHeight();
    } catch (...) {
        EndUpdateLock();
        throw;
    }
    EndUpdateLock();
    if (AutoFitInForce() || FGridRowPanel->Active()) {
        LayoutChangedNotify();
    } else if (LayoutLock() == 0 && !Loading()) {
        ApplyColumnWidths();
        RecalcDataRowCount();
        FollowActiveRecordRow();
    }
    UpdateScrollBars();
    // A panel switched on while there was no window (a streamed grid) shows now.
    PlaceSearchPanel();
}

bool TCustomDBGridKx::UpdateTopIndent() {
    if (!HandleAllocated()) {
        return false;
    }
    // The grouping panel's strip lies under an in-grid search panel.
    const int SearchPart = FSearchPanel != nullptr ? FSearchPanel->InGridVertCaptureSize() : 0;
    FDataGrouping->SetTop(SearchPart);
    const int Indent = SearchPart + GroupPanelHeight();
    if (Indent == OutBoundaryData()->TopIndent()) {
        return false;
    }
    OutBoundaryData()->SetTopIndent(Indent);
    return true;
}

// ---- heights

int TCustomDBGridKx::FontRowHeight() {
    return LayoutTextHeight(Canvas(), Font(), u"Wg") + (Flat() ? 1 : 3) + HorzLineWidth();
}

int TCustomDBGridKx::FontLinesHeight(TFont* AFont, int Lines, int Extra) {
    const TTextMetric Metric = LayoutFontMetrics(Canvas(), AFont);
    return BoundRowHeight(Extra + static_cast<long long>(Lines) * (Metric.tmHeight + Metric.tmExternalLeading));
}

void TCustomDBGridKx::SetRowHeight(int Value) {
    Value = ClampRowExtent(Value);
    if (Value == FRowHeight) {
        return;
    }
    FRowHeight = Value;
    LayoutChangedNotify();
    UpdateAllDataRowHeights();
}

void TCustomDBGridKx::SetRowLines(int Value) {
    Value = ClampRowExtent(Value);
    if (Value == FRowLines) {
        return;
    }
    FRowLines = Value;
    LayoutChangedNotify();
    UpdateAllDataRowHeights();
}

void TCustomDBGridKx::UpdateFooterRowHeights() {
    if (!HandleAllocated()) {
        return;
    }
    TFont* FooterFontNow = FooterFont();
    std::vector<int>& Heights = FFooterParams->CalculatedRowHeights();
    Heights.assign(FFooterRowCount, 0);
    const int Lines = FFooterParams->RowLines();
    const int Extra = FFooterParams->RowHeight();
    for (int& Height : Heights) {
        Height = PartRowHeight(FooterFontNow, Lines, Extra);
    }
}

int TCustomDBGridKx::PartRowHeight(TFont* AFont, int Lines, int Extra) {
    if (Lines != 0 || Extra != 0) {
        return FontLinesHeight(AFont, Lines, Extra);
    }
    if (AFont->Size() == Font()->Size()) {
        return FStdDefaultRowHeight;
    }
    return BoundRowHeight(static_cast<long long>(LayoutTextHeight(Canvas(), AFont, u"Wg")) + Interlinear());
}

void TCustomDBGridKx::UpdateGroupFooterRowHeights() {
    if (FDataGrouping == nullptr) {
        return;
    }
    TGridDataGroupFootersKx* Footers = FDataGrouping->Footers();
    const int Lines = FFooterParams->RowLines();
    const int Extra = FFooterParams->RowHeight();
    for (int I = 0; I < Footers->VisibleItemsCount(); ++I) {
        TGridDataGroupFooterKx* Footer = Footers->GetVisibleFooter(I);
        int Height = 1;
        for (int J = 0; J < Footer->ColumnItems()->Count(); ++J) {
            const long long Text = LayoutTextHeight(Canvas(), Footer->ColumnItems()->GetItem(J)->Font(), u"Wg");
            const long long Item = Lines != 0 || Extra != 0 ? Text * Lines + Extra : Text + (Flat() ? 1 : 3);
            Height = std::max(Height, ClampRowExtent(Item + HorzLineWidth()));
        }
        Footer->SetAutoCalcHeight(Height);
    }
}

void TCustomDBGridKx::FlatChanged() {
    TCustomDBAxisGridKx::FlatChanged();
    FStdDefaultRowHeight = FontRowHeight();
    FColWidthsChanged = true;
    LayoutChangedNotify();
    UpdateAllDataRowHeights();
}

void TCustomDBGridKx::SetRowCountKeepingCell(int Value) {
    if (Row() >= Value && Value > 0) {
        SetCurrentCell(Col(), Value - 1, false, false);
    }
    SetRowCount(Value);
}

void TCustomDBGridKx::RecalcDataRowCount() {
    if (UsesMemTable()) {
        RecalcTableRows();
        return;
    }
    const int OldRows = RowCount();
    const int Top = TopDataOffset();
    if (Top >= RowCount()) {
        SetRowCountKeepingCell(Top + 1);
    }
    SetFrozenRowCount(0);
    SetFixedRowCount(Top);
    SetFrozenRowCount(FilterRowCount());
    if (!DataLink()->Active()) {
        UpdateGroupFooterRowHeights();
    }
    ResetRowHeights();
    int Rows = Top + 1;
    TDataSet* DS = DataLink()->DataSet();
    const bool WithRecords = DataLink()->Active() && DS != nullptr && !DS->IsEmpty() && HandleAllocated();
    if (WithRecords) {
        const int Line = HorzLineWidth();
        const int Fit = (GridClientHeight() - RowsAroundTheData()) / std::max(1, FStdDefaultRowHeight + Line);
        DataLink()->SetBufferCount(std::max(1, Fit));
        Rows = Top + std::max(1, DataLink()->RecordCount());
    }
    SetRowCountKeepingCell(Rows);
    SetContraRowCount(FullFooterRowCount());
    ApplyFooterRowHeights();
    if (WithRecords) {
        FollowActiveRecordRow();
    }
    UpdateScrollBars();
    if (RowCount() != OldRows) {
        Invalidate();
    }
}

// The heights with lines of the title, filter and footer rows (one line more under the footers).
int TCustomDBGridKx::RowsAroundTheData() const {
    const int Line = HorzLineWidth();
    const int Footers = FullFooterRowCount();
    int Used = FOptions.Contains(dgTitles) ? FTitleRowHeight + Line : 0;
    Used += FilterRowCount() * (LayoutFilterRowHeight(*this) + Line);
    return Used + Footers * (FStdDefaultRowHeight + Line) + (Footers > 0 ? Line : 0);
}

// Every row takes the standard row, the title and filter rows their own; the rows then scroll
// from the first data row.
void TCustomDBGridKx::ResetRowHeights() {
    LockEditor();
    TScopeExit Unlock([this] { UnlockEditor(); });
    SetDefaultRowHeight(FStdDefaultRowHeight);
    if (FOptions.Contains(dgTitles)) {
        SetRowHeightWithLines(0, FTitleRowHeight);
    }
    if (FilterRowCount() > 0) {
        SetRowHeightWithLines(TitleRowCount(), LayoutFilterRowHeight(*this));
    }
    if (RowCount() > TopDataOffset()) {
        SetTopRolRow(TopDataOffset());
    }
}

// The column footer rows first (their calculated heights, else the standard row), then one row
// per visible group footer at its computed height, which holds the line already.
void TCustomDBGridKx::ApplyFooterRowHeights() {
    const int Footers = FullFooterRowCount();
    const std::vector<int>& Calculated = FFooterParams->CalculatedRowHeights();
    for (int I = 0; I < FFooterRowCount && I < Footers; ++I) {
        const bool HasCalculated = I < static_cast<int>(Calculated.size());
        SetRowHeightWithLines(RowCount() + I, HasCalculated ? Calculated[I] : FStdDefaultRowHeight);
    }
    for (int I = FFooterRowCount; I < Footers; ++I) {
        const int Height = FDataGrouping->Footers()->GetVisibleFooter(I - FFooterRowCount)->AutoCalcHeight();
        SetRowHeightAt(RowCount() + I, Height > 0 ? Height : FStdDefaultRowHeight + HorzLineWidth());
    }
}

// Table mode: the table's rows take the axis default, which follows the standard row; the title
// and filter rows get their own heights once the fixed rows are laid out.
void TCustomDBGridKx::RecalcTableRows() {
    const int Line = HorzLineWidth();
    const bool DefaultChanged = GetRowDefaultHeight() != FStdDefaultRowHeight + Line;
    SetRowDefaultHeight(FStdDefaultRowHeight + Line);
    RecalcDataRows();
    if (FOptions.Contains(dgTitles)) {
        SetRowHeightWithLines(0, FTitleRowHeight);
    }
    if (FilterRowCount() > 0) {
        SetRowHeightWithLines(TitleRowCount(), LayoutFilterRowHeight(*this));
    }
    ApplyFooterRowHeights();
    if (DefaultChanged) {
        UpdateAllDataRowHeights();
    }
    UpdateScrollBars();
}

// Dragging one data row's boundary sets the height of every data row. The search starts at the
// first data row: the filter row under the titles has a height of its own.
void TCustomDBGridKx::HandleRowHeightsChanged() {
    if (!FOptionsKx.Contains(dghAutoFitRowHeight) && !OnGetRowHeight && FDefaultRowChanged) {
        FDefaultRowChanged = false;
        for (int R = TopDataOffset(); R < RowCount(); ++R) {
            const int Height = RowHeightWithoutLine(R);
            if (Height != FStdDefaultRowHeight) {
                SetRowLines(0);
                SetRowHeight(Height);
                UpdateScrollBars();
                break;
            }
        }
    }
    TCustomDBAxisGridKx::HandleRowHeightsChanged();
    if (UsesMemTable()) {
        UpdateScrollBars();
    }
}

// ---- the indicator column

int TCustomDBGridKx::CalcIndicatorColWidth() {
    int Width = FOptions.Contains(dgIndicator) ? LayoutIndicatorWidth : 0;
    if (FOptionsKx.Contains(dghShowRecNo) && DataLink()->DataSet() != nullptr) {
        Width +=
            FCenter != nullptr ? FCenter->CalcIndicatorRowNumAreaWidth(this) : DefaultCalcIndicatorRowNumAreaWidth();
    }
    FRowselCheckboxesWidth = 0;
    if (FIndicatorOptions.Contains(gioShowRowselCheckboxesKx)) {
        FRowselCheckboxesWidth = LayoutSmallerTextWidth(Canvas(), Font(), u"0") + CheckBoxSize().cx;
        Width += FRowselCheckboxesWidth;
    }
    return Width;
}

int TCustomDBGridKx::DefaultCalcIndicatorRowNumAreaWidth() {
    TDataSet* DS = DataLink()->DataSet();
    const int Count = DataLink()->Active() && DS != nullptr && DS->Active() ? DS->RecordCount() : 0;
    const size_t Digits = std::min<size_t>(std::to_string(std::max(Count, 0)).size(), 102);
    int Width = LayoutSmallerTextWidth(Canvas(), Font(), String(Digits, u'0'));
    if (!FOptions.Contains(dgIndicator)) {
        Width += 2;
    }
    return std::max(Width + 2, LayoutIndicatorWidth);
}

bool TCustomDBGridKx::CheckIndicatorColWidthChanged() {
    const int Width = CalcIndicatorColWidth();
    if (Width == FRecNoTextWidth) {
        return false;
    }
    FRecNoTextWidth = Width;
    FSizeChanged = true;
    return true;
}

// ---- scrolling

void TCustomDBGridKx::CalcVertScrollBarData(int& Pos, int& Min, int& Page, int& Max) {
    if (UseExtendedScrolling()) {
        TCustomDBAxisGridKx::CalcVertScrollBarData(Pos, Min, Page, Max);
        return;
    }
    // The base grid asks while it is being made, before the link and the sum list exist.
    if (DataLink() == nullptr || FSumList == nullptr) {
        return;
    }
    if (!DataLink()->Active()) {
        Min = 0;
        Page = 2;
        Max = 1;
        Pos = 0;
        return;
    }
    TDataSet* DS = DataLink()->DataSet();
    if (DS == nullptr || !DS->Active()) {
        return;
    }
    if (FSumList->IsSequenced()) {
        Min = 1;
        Page = FullVisibleRolRowCount();
        Max = FSumList->RecordCount() + Page - 1;
        if (DS->State() <= dsEdit) {
            Pos = FSumList->RecNo();
        }
        return;
    }
    Min = 0;
    Page = 0;
    Max = 4;
    Pos = DS->Bof() ? 0 : DS->Eof() ? 4 : 2;
}

bool TCustomDBGridKx::IsHorzSmoothScroll() const {
    const THorzDBGridKxScrollBar* Bar = HorzScrollBar();
    if (Bar == nullptr) {
        return TCustomDBAxisGridKx::IsHorzSmoothScroll();
    }
    return Bar->SmoothStep() || FGridRowPanel->Active();
}

bool TCustomDBGridKx::IsVertSmoothScroll() const {
    const TVertDBGridKxScrollBar* Bar = VertScrollBar();
    return Bar != nullptr ? Bar->SmoothStep() : TCustomDBAxisGridKx::IsVertSmoothScroll();
}

} // namespace kx
