// DBGridKxScrolling.cpp: the data grid's scroll bars and their panels, the size of its window,
// the vertical scroll commands (records rather than pixels) and what follows a scroll or a change
// of focus.
#include "axisgrid/DBGridKxGrouping.h"
#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKx.h"
#include "dbgrid/DBGridKxParams.h"
#include "dbgrid/DBGridKxParts.h"
#include "dbgrid/DBGridKxSelection.h"
#include "gridbase/GridToolWindowsKx.h"
#include "platform/db/DataLink.h"
#include "platform/db/DataSet.h"

namespace kx {

// ---- scroll bars and their panels

bool TCustomDBGridKx::ScrollBarPanel() const {
    return HorzScrollBar()->ScrollBarPanel() || VertScrollBar()->ScrollBarPanel();
}

void TCustomDBGridKx::UpdateScrollBars() {
    if (LayoutLock() > 0) {
        return;
    }
    TCustomDBAxisGridKx::UpdateScrollBars();
}

void TCustomDBGridKx::LayoutScrollBarPanels() {
    TCustomDBAxisGridKx::LayoutScrollBarPanels();
    TCustomDBGridKxScrollBarPanelControl* Panel = HorzScrollBarPanel();
    if (Panel != nullptr) {
        Panel->Rearrange();
    }
    TCustomDBGridKxNavigatorPanel* Navigator = Panel != nullptr ? Panel->ExtraPanel() : nullptr;
    if (Navigator == nullptr || DataLink() == nullptr) {
        return;
    }
    const TDBGridKxScrollBarPanel* Extra = HorzScrollBar()->ExtraPanel();
    Navigator->SetVisibleButtons(Extra->NavigatorButtons());
    Navigator->SetVisibleItems(Extra->VisibleItems());
    Navigator->SetVisible(Extra->Visible());
    Navigator->SetDataSource(DataSource());
    Navigator->SetBorderColor(GridLineParams()->GetBrightColor());
}

void TCustomDBGridKx::ScrollBarPanelsLaidOut() {
    if (UpdateLock() == 0 && AutoFitInForce()) {
        LayoutChangedNotify();
    }
}

// ---- the window's size

void TCustomDBGridKx::Resize() {
    if (UpdateLock() > 0) {
        FSizeChanged = true;
    } else if (AutoFitInForce()) {
        RecalcAxesLayout();
        LayoutChangedNotify();
        ResetInplaceEditor();
    } else {
        RecalcAxesLayout();
        UpdateScrollBars();
        RecalcDataRowCount();
        UpdateScrollBars();
    }
    TCustomDBAxisGridKx::Resize();
    if (FSearchPanel != nullptr && FSearchPanel->Visible()) {
        PlaceSearchPanel();
    }
    if (FRowDetailPanel->Visible()) {
        PlaceRowDetailControl();
    }
}

void TCustomDBGridKx::UpdateLockReleased() {
    TCustomDBAxisGridKx::UpdateLockReleased();
    if (FSizeChanged) {
        SizeChangedAfterLock();
    }
}

void TCustomDBGridKx::SizeChangedAfterLock() {
    FSizeChanged = false;
    const bool IndicatorOff =
        IndicatorShown() && FullColCount() > 0 && ColWidthWithoutLine(0) != CalcIndicatorColWidth();
    if ((FAutoFitColWidths || IndicatorOff) && !Designing()) {
        LayoutChangedNotify();
        ResetInplaceEditor();
    } else {
        RecalcDataRowCount();
        UpdateScrollBars();
    }
}

// ---- vertical scroll commands

void TCustomDBGridKx::HandleVertScrollCommand(TScrollCode Code, int Pos) {
    if (UseExtendedScrolling()) {
        TCustomDBAxisGridKx::HandleVertScrollCommand(Code, Pos);
        return;
    }
    if (!DataLink()->Active()) {
        return;
    }
    TDataSet* DS = DataLink()->DataSet();
    const int Page = FullVisibleRolRowCount();
    switch (Code) {
    case scLineUp:
        MoveBy(-(DataLink()->ActiveRecord() + 1));
        break;
    case scLineDown:
        MoveBy(DataLink()->RecordCount() - DataLink()->ActiveRecord());
        break;
    case scPageUp:
        MoveBy(-Page);
        break;
    case scPageDown:
        MoveBy(Page);
        break;
    case scTrack:
        // Both the bar's position and the record number count from 1 (the sequenced bar's
        // minimum is 1), so their difference is the distance.
        if (VertScrollBar()->Tracking()) {
            MoveBy(Pos - FSumList->RecNo());
        }
        break;
    case scTop:
        if (!MoveGoesNowhere(-1)) {
            DS->First();
        }
        break;
    case scBottom:
        if (!MoveGoesNowhere(1)) {
            DS->Last();
        }
        break;
    case scPosition:
        if (FSumList->IsSequenced()) {
            FSumList->SetRecNo(Pos);
            break;
        }
        // The five places of a dataset without record numbers: first, a page up, the middle
        // (where the thumb rests), a page down, last.
        switch (Pos) {
        case 0:
            if (!MoveGoesNowhere(-1)) {
                DS->First();
            }
            break;
        case 1:
            MoveBy(-Page);
            break;
        case 3:
            MoveBy(Page);
            break;
        case 4:
            if (!MoveGoesNowhere(1)) {
                DS->Last();
            }
            break;
        default:
            break;
        }
        break;
    default:
        break;
    }
}

// ---- after a scroll

void TCustomDBGridKx::CellAreaChanged(Int64 OldHorzPos, Int64 OldVertPos) {
    TCustomDBAxisGridKx::CellAreaChanged(OldHorzPos, OldVertPos);
    FetchRecordsForView();
    if (OnTopLeftChanged) {
        OnTopLeftChanged(this);
    }
    if (FRowDetailPanel->Visible()) {
        PlaceRowDetailControl();
    }
    // A column hiding duplicates shows its value again in the row that became the top one.
    TDBGridColumnsKx* Cols = Columns();
    for (int I = 0; I < Cols->Count(); ++I) {
        if (Cols->GetColumn(I)->Visible() && Cols->GetColumn(I)->HideDuplicates()) {
            InvalidateVisibleRow(GetTopRolRow());
            InvalidateVisibleRow(TopDataOffset());
            break;
        }
    }
}

// ---- focus

void TCustomDBGridKx::FocusStateChanged() {
    const TDBGridKxSelectionType Kind = FSelection->SelectionType();
    if (Kind == gstAll || (Kind != gstNon && GroupingWorks())) {
        Invalidate();
    } else if (Kind != gstNon) {
        InvalidateRect(FSelection->SelectionToGridRect());
    }
    if (FullColCount() > 0) {
        InvalidateRect({0, Row(), FullColCount() - 1, Row()});
    }
    const TEditButtonsShowOptionsKx Shown = FEditButtonsShowOptions;
    if (Shown.Contains(sebShowOnlyWhenGridActiveKx) && !Shown.Contains(sebShowOnlyForCurCellKx) &&
        !Shown.Contains(sebShowOnlyForCurRowKx)) {
        Invalidate();
    }
    // The axis grid's own reaction would repaint everything; only its record of the focus is kept.
    FSelectionActive = FocusInsideGrid();
}

} // namespace kx
