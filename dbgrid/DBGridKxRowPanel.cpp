// DBGridKxRowPanel.cpp: the row panel's geometry: where each column's cell lies inside one
// record's panel, the panel's size, the scaling of the cells to the client width, the column order
// by place, the hit tests inside a panel, the current cell inside the panel and its scrolling.
// The panel is laid out line by line: every panel line keeps the right edge reached so far, and a
// cell spanning several lines starts right of the largest edge among them. Placements are panel
// pixels from the panel's top left, never mirrored; only the point hit test mirrors for
// right-to-left reading. The horizontal axis counts its scroll position from the reading start,
// so scrolling a cell into view needs no mirroring.
#include "dbgrid/DBGridKx.h"

#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridColumnsKxInternal.h"
#include "dbgrid/DBGridKxParts.h"
#include "dbgrid/STColumnFilterKx.h"
#include "gridbase/GridAxisKx.h"
#include "platform/graphics/Canvas.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kx {

namespace {

// A stored form may hold any line number; the layout takes at most this many lines, so a wild one
// neither overflows the pixel tops nor allocates an edge per line up to it.
constexpr int RowPanelMaxLines = 1024;

TRect RowPanelPlacementRect(const TColumnKxInRowPanelPlacement& P, bool TitleType) {
    const int Left = TitleType ? P.Left : P.DataCellLeft;
    const int Width = TitleType ? P.Width : P.DataCellWidth;
    return TRect{Left, P.Top, Left + Width, P.Top + P.Height};
}

bool RowPanelRectHolds(const TRect& R, TPoint P) {
    return P.X >= R.Left && P.X < R.Right && P.Y >= R.Top && P.Y < R.Bottom;
}

} // namespace

// ---- the layout of the cells

void TDBGridColumnsKx::RelayoutCellsInRowPanel() {
    TCustomDBGridKx* G = DBGrid();
    if (G == nullptr) {
        return;
    }
    const int LineHeight = G->InRowPanelLineHeight();
    const int HorzLine = G->HorzLineWidth();
    const int VertLine = G->VertLineWidth();
    const int Pitch = LineHeight + HorzLine;
    const int Extra = G->ExtraFirstColumnWidth();
    std::vector<int> RightEdges;
    int MasterWidth = 0;
    int MasterHeight = LineHeight;
    for (int I = 0; I < Count(); ++I) {
        TColumnKx* Column = GetColumn(I);
        const int First = std::min(Column->InRowLinePos(), RowPanelMaxLines - 1);
        const int Lines = std::min(Column->InRowLineHeight(), RowPanelMaxLines - First);
        if (RightEdges.size() < static_cast<size_t>(First + Lines)) {
            RightEdges.resize(First + Lines, 0);
        }
        const auto Begin = RightEdges.begin() + First;
        const int X = *std::max_element(Begin, Begin + Lines);
        TColumnKxInRowPanelPlacement& P = Column->RowPlacement();
        P.Left = X;
        P.Top = First * Pitch;
        P.Width = Column->Visible() ? Column->Width() : 0;
        P.Height = Lines * Pitch - HorzLine;
        P.DataCellLeft = P.Left;
        P.DataCellWidth = P.Width;
        // The grouping indent widens the cells at the panel's left edge; their data starts after it.
        if (P.Left == 0) {
            P.Width += Extra;
            P.DataCellLeft += Extra;
        }
        // A hidden cell takes no width but still lifts its lines to the largest of their edges.
        const int Right = Column->Visible() ? X + P.Width + VertLine : X;
        std::fill(Begin, Begin + Lines, Right);
        if (Column->Visible()) {
            MasterWidth = std::max(MasterWidth, Column->Width() + P.Left);
            MasterHeight = std::max(MasterHeight, P.Top + P.Height);
        }
    }
    G->SetGridMasterCellSize(MasterWidth, MasterHeight);
}

// Both edges of every cell are scaled and rounded, and the width is what lies between them, so
// neighbouring cells keep touching after the rounding.
void TDBGridColumnsKx::ScaleWidths(int Divisor, int Denominator) {
    TCustomDBGridKx* G = DBGrid();
    if (G == nullptr || Divisor <= 0) {
        return;
    }
    const int VertLine = G->VertLineWidth();
    BeginUpdate();
    try {
        for (int I = 0; I < Count(); ++I) {
            TColumnKx* Column = GetColumn(I);
            const TColumnKxInRowPanelPlacement& P = Column->RowPlacement();
            const double Right =
                std::nearbyint(static_cast<double>(Column->Width() + P.Left + VertLine) / Divisor * Denominator);
            const double Left = std::nearbyint(Denominator * (static_cast<double>(P.Left) / Divisor));
            Column->SetWidth(static_cast<int>(Right - Left) - VertLine);
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
    RelayoutCellsInRowPanel();
}

// ---- the grid's side

void TCustomDBGridKx::SetGridMasterCellSize(int Width, int Height) {
    FGridMasterCellWidth = Width;
    FGridMasterCellHeight = Height;
}

void TCustomDBGridKx::ActivateRowPanelFirstColumn() {
    if (FIndicatorOffset < FullColCount() && Row() < FullRowCount()) {
        SetCurrentCell(FIndicatorOffset, Row(), false, false);
    }
}

int TCustomDBGridKx::InRowPanelLineHeight() {
    const TCanvasFontScope Scope(Canvas(), GetTitleFont());
    return Canvas()->TextHeight(u"Wg") + 4 + (Flat() ? 0 : 1);
}

void TCustomDBGridKx::SortColumnsByRowPanelPlacement() {
    if (!FGridRowPanel->Active()) {
        return;
    }
    TDBGridColumnsKx* Cols = Columns();
    std::vector<TColumnKx*> Order;
    for (int I = 0; I < Cols->Count(); ++I) {
        Order.push_back(Cols->GetColumn(I));
    }
    std::stable_sort(Order.begin(), Order.end(), [](const TColumnKx* A, const TColumnKx* B) {
        const TColumnKxInRowPanelPlacement& PA = A->RowPlacement();
        const TColumnKxInRowPanelPlacement& PB = B->RowPlacement();
        if (PA.Left != PB.Left) {
            return PA.Left < PB.Left;
        }
        if (PA.Top != PB.Top) {
            return PA.Top < PB.Top;
        }
        return !A->Visible() && B->Visible();
    });
    InColumnsUpdate([&] {
        for (int I = 0; I < static_cast<int>(Order.size()); ++I) {
            if (Order[I]->Index() != I) {
                Order[I]->SetIndex(I);
            }
        }
    });
}

// A hidden cell is 0 wide but its line pixel would still catch the first pixel of the next cell;
// only visible cells answer.
TColumnKx* TCustomDBGridKx::GetColumnInRowPanelAtPos(TPoint InCellPos, bool IsTitleTypeCell) {
    if (UseRightToLeftAlignment()) {
        InCellPos.X = FGridMasterCellWidth - InCellPos.X;
    }
    TDBGridColumnsKx* Cols = Columns();
    for (int I = 0; I < Cols->Count(); ++I) {
        TColumnKx* Column = Cols->GetColumn(I);
        if (!Column->Visible()) {
            continue;
        }
        TRect R = RowPanelPlacementRect(Column->RowPlacement(), IsTitleTypeCell);
        R.Right += VertLineWidth();
        R.Bottom += HorzLineWidth();
        if (RowPanelRectHolds(R, InCellPos)) {
            return Column;
        }
    }
    return nullptr;
}

TColumnKx* TCustomDBGridKx::GetCellRectInRowPanelAtPos(TPoint InCellPos, TRect& ACellRect, bool IncludeLines) {
    ACellRect = TRect{};
    TDBGridColumnsKx* Cols = Columns();
    for (int I = 0; I < Cols->Count(); ++I) {
        TColumnKx* Column = Cols->GetColumn(I);
        if (!Column->Visible()) {
            continue;
        }
        ACellRect = RowPanelPlacementRect(Column->RowPlacement(), true);
        if (IncludeLines) {
            ACellRect.Right += VertLineWidth();
            ACellRect.Bottom += HorzLineWidth();
        }
        if (RowPanelRectHolds(ACellRect, InCellPos)) {
            return Column;
        }
    }
    return nullptr;
}

// Both tests measure against the rolling client length: the indicator covers the rest of the
// client, so a cell ending under it would stay cut off.
void TCustomDBGridKx::ScrollRowPanelCellIntoView(int Index) {
    if (!HandleAllocated() || Index < 0 || Index >= Columns()->Count()) {
        return;
    }
    const TColumnKxInRowPanelPlacement& P = Columns()->GetColumn(Index)->RowPlacement();
    TGridAxisDataKx* Axis = HorzAxis();
    const auto ScrollBy = [&](Int64 Delta) {
        if (Delta != 0) {
            SetHorzScrollPos(Axis->CheckRolStartVisPos(GetHorzScrollPos() + Delta));
        }
    };
    const Int64 Start = GetHorzScrollPos();
    const int ClientLen = Axis->RolClientLen();
    const int CellRight = P.DataCellLeft + P.DataCellWidth;
    if (Start + ClientLen < CellRight) {
        const Int64 Target = P.DataCellWidth > ClientLen ? P.DataCellLeft : CellRight - ClientLen + VertLineWidth();
        ScrollBy(Target - Start);
    }
    if (P.DataCellLeft < Start) {
        ScrollBy(P.DataCellLeft - Start);
    }
}

void TCustomDBGridKx::SetInRowPanelCol(int Index) {
    if (Index == FInRowPanelCol) {
        return;
    }
    ScrollRowPanelCellIntoView(Index);
    FInRowPanelCol = Index;
    UpdateCellEditor();
    if (HandleAllocated() && Row() < FullRowCount()) {
        InvalidateVisibleRow(Row());
    }
}

bool TCustomDBGridKx::IsRowPanelTitlePoint(TPoint P) {
    if (!FGridRowPanel->Active()) {
        return false;
    }
    const TGridCoord Cell = CellAtClientPoint(P.X, P.Y);
    int AreaCol = 0;
    int AreaRow = 0;
    const TCellAreaTypeKx Area = GetCellAreaType(Cell.X, Cell.Y, AreaCol, AreaRow);
    return Area.HorzType == hctDataKx && Area.VertType == vctTitleKx;
}

void TCustomDBGridKx::MoveCurrentCell(int ACol, int ARow, bool MoveAnchor) {
    if (!FGridRowPanel->Active()) {
        TCustomDBAxisGridKx::MoveCurrentCell(ACol, ARow, MoveAnchor);
        return;
    }
    SetCurrentCell(ACol, ARow, false, false);
    ScrollRowPanelCellIntoView(SelectedIndex());
    UpdateCellEditor();
    Click();
}

bool TCustomDBGridKx::CanFocusCell(int ACol, int ARow) {
    if (!TCustomDBAxisGridKx::CanFocusCell(ACol, ARow)) {
        return false;
    }
    int AreaCol = 0;
    int AreaRow = 0;
    const TCellAreaTypeKx Area = GetCellAreaType(ACol, ARow, AreaCol, AreaRow);
    if (Area.VertType != vctSubTitleKx || Area.HorzType != hctDataKx || AreaCol < 0 || AreaCol >= Columns()->Count()) {
        return true;
    }
    const TSTColumnFilterKx* Filter = Columns()->GetColumn(AreaCol)->STFilter();
    return Filter == nullptr || Filter->Visible();
}

} // namespace kx
