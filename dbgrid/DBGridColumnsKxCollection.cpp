// DBGridColumnsKxCollection.cpp: the data grid's column collection: what a column change does to
// the grid (its grid column width, the auto-fit initial widths, the sort-marked list, the selected
// column) and the navigation among columns by index and in the row panel.
#include "dbgrid/DBGridColumnsKx.h"

#include "dbgrid/DBGridColumnsKxInternal.h"
#include "dbgrid/DBGridKx.h"

#include "platform/rtl/FloatUtils.h"

#include <algorithm>

namespace kx {

namespace {

// Both ends of a range count as inside, so columns that only share an edge overlap: with A at Left
// 0 and Width 50 and B at Left 50, B's start passes because 50 <= 0 + 50. Testing each start
// against the other range also covers one range lying wholly within the other.
bool ColumnRangesOverlap(const TColumnKxInRowPanelPlacement& A, const TColumnKxInRowPanelPlacement& B) {
    const auto StartsInside = [](int Start, const TColumnKxInRowPanelPlacement& P) {
        return Start >= P.Left && Start <= P.Left + P.Width;
    };
    return StartsInside(A.Left, B) || StartsInside(B.Left, A);
}

} // namespace

const TClassRef& TDBGridColumnsKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TDBGridColumnsKx>(u"TDBGridColumnsKx", &TBaseColumnsKx::StaticClass());
    return Ref;
}

// Null when the collection has no grid or sits in one that is not a data grid; the methods here
// either test for that or pass the result to helpers that do.
TCustomDBGridKx* TDBGridColumnsKx::DBGrid() const {
    return dynamic_cast<TCustomDBGridKx*>(Grid());
}

void TDBGridColumnsKx::ActiveChanged() {
    TBaseColumnsKx::ActiveChanged();
    for (int I = 0; I < Count(); ++I) {
        // Every column drops its value list on both opening and closing, since the list belongs to
        // the data that was active before.
        GetColumn(I)->SetFieldValueList(nullptr);
    }
}

TColumnKx* TDBGridColumnsKx::FirstVisibleColumn() const {
    for (int I = 0; I < Count(); ++I) {
        if (GetColumn(I)->Visible()) {
            return GetColumn(I);
        }
    }
    return nullptr;
}

void TDBGridColumnsKx::UpdateScrollVisibleColumns() {
    TCustomDBGridKx* G = DBGrid();
    const int Frozen = G != nullptr ? G->FrozenCols() : 0;
    // Cleared first, so that when each column in a scan's range is hidden the result is null and
    // not a column left from an earlier layout.
    FFirstScrollVisibleColumn = nullptr;
    FLastScrollVisibleColumn = nullptr;
    for (int I = std::max(Frozen, 0); I < Count(); ++I) {
        if (GetColumn(I)->Visible()) {
            FFirstScrollVisibleColumn = GetColumn(I);
            break;
        }
    }
    // The last column is sought backwards from just before the contra columns and never among the
    // frozen ones: with 8 columns, 2 frozen and 1 contra, the scan runs from index 6 down to 2.
    for (int I = Count() - ContraCount() - 1; I >= Frozen; --I) {
        if (GetColumn(I)->Visible()) {
            FLastScrollVisibleColumn = GetColumn(I);
            break;
        }
    }
}

void TDBGridColumnsKx::RebuildSortMarkedColumns() {
    TColumnsKxList* Marked = GridSortMarkedColumnsKx(DBGrid());
    if (Marked == nullptr) {
        return;
    }
    Marked->Clear();
    for (int I = 0; I < Count(); ++I) {
        const int Rank = GetColumn(I)->Title()->SortIndex();
        if (Rank <= 0) {
            continue;
        }
        // Ranks start at 1 and the list places at 0, so the list grows to the highest rank met.
        // Ranks 1 and 3 alone give three places with the middle one unclaimed, and readers must
        // expect that. When two columns share a rank, the one with the higher index takes the
        // place.
        if (Marked->Count() < Rank) {
            Marked->SetCount(Rank);
        }
        Marked->SetColumn(Rank - 1, GetColumn(I));
    }
}

// ---- change handling

void TDBGridColumnsKx::Update(TCollectionItem* Item) {
    TCustomDBGridKx* G = DBGrid();
    // While the grid loads, columns arrive one by one and the parts used below may not be set up,
    // so changes are ignored.
    if (G == nullptr || G->ComponentState().Contains(csLoading)) {
        return;
    }
    // An item means that one column changed. Null means the collection as a whole did, after which
    // ranks and positions may differ, so the sort-marked list is rebuilt before the layout runs.
    if (Item != nullptr) {
        ColumnChanged(G, static_cast<TColumnKx*>(Item));
    } else {
        RebuildSortMarkedColumns();
        G->LayoutChangedNotify();
    }
    // Follows the column handling because the change may have hidden or removed the selected
    // column.
    KeepSelectedColumnVisible(G);
    if (G->LayoutLock() == 0) {
        G->ResetInplaceEditor();
    }
    if (G->DataGrouping() != nullptr && G->DataGrouping()->Active()) {
        G->DataGrouping()->ColumnsChanged();
    }
    if (!G->ComponentState().Contains(csDestroying)) {
        G->PlaceEditButtonsBox();
    }
}

void TDBGridColumnsKx::ColumnChanged(TCustomDBGridKx* G, TColumnKx* Column) {
    const int RawCol = G->DataToRawColumn(Column->Index());
    // The collection can be ahead of the grid's own column count, for instance before the layout
    // has caught up with an added column; there is no grid column to resize yet.
    if (RawCol >= G->FullColCount()) {
        return;
    }
    InvalidateGridColumn(G, RawCol);
    // With auto-fit at run time the grid shares out the widths itself, so a new width has to be
    // turned into initial widths instead of being set on the grid column.
    if (G->AutoFitColWidths() && !G->Designing()) {
        AutoFitColumnChanged(G, Column, RawCol);
        return;
    }
    // Both widths are compared without the grid line. An active row panel places the columns
    // itself, so the grid's column widths are left alone then.
    if (Column->FullWidth() != G->ColWidthWithoutLine(RawCol) && !GridRowPanelActiveKx(G)) {
        if (Column->Visible()) {
            G->SetColWidthWithLines(RawCol, Column->FullWidth());
        } else {
            // Set directly, because SetColWidthWithLines would add the line width and leave a
            // visible sliver of a hidden column.
            G->SetColWidthAt(RawCol, 0);
        }
        return;
    }
    if (G->IsUseMultiTitle()) {
        G->LayoutChangedNotify();
    }
}

void TDBGridColumnsKx::AutoFitColumnChanged(TCustomDBGridKx* G, TColumnKx* Column, int RawCol) {
    const int GridWidth = G->ColWidthWithoutLine(RawCol);
    const int OldInit = Column->InitWidth();
    // The initial width is scaled by the ratio of the new width to the shown one. With OldInit 80,
    // a shown width of 100 and a new Width of 150, NewInit is 80 * 150 / 100 = 120. A shown width
    // below 1 cannot serve as divisor, so the column's width is taken as it is.
    const int NewInit = GridWidth < 1 ? Column->Width() : MulDiv(OldInit, Column->Width(), GridWidth);
    Column->SetInitWidth(NewInit);
    if (Column->Index() < Count() - 1) {
        TColumnKx* Next = GetColumn(Column->Index() + 1);
        // The next column pays for the change, which keeps the sum of the two: going from 80 to
        // 120 takes a neighbour from 60 to 20. A neighbour of 30 stops at 0, and the sum then
        // grows. The last column has no neighbour to adjust.
        Next->SetInitWidth(std::max(Next->InitWidth() + OldInit - NewInit, 0));
    }
    G->LayoutChangedNotify();
}

// A selected column beyond the collection, or hidden while another is visible, gives way to the
// first visible column. With no column visible a hidden one stays selected, and one beyond the
// collection stays beyond it: no column is current until one shows again.
void TDBGridColumnsKx::KeepSelectedColumnVisible(TCustomDBGridKx* G) {
    const int Selected = G->SelectedIndex();
    TColumnKx* First = FirstVisibleColumn();
    if (First == nullptr) {
        return;
    }
    // A negative index matches neither test and is left as it is. The bounds are tested before
    // GetColumn is called.
    if (Selected >= Count() || (Selected >= 0 && !GetColumn(Selected)->Visible())) {
        G->SetSelectedIndex(First->Index());
    }
}

// ---- navigation

bool TDBGridColumnsKx::CanTakeFocus(TColumnKx* Column) {
    return Column->CanEditCell();
}

bool TDBGridColumnsKx::RowPanelTabsAlongLines() {
    return GridRowPanelTabsAlongLinesKx(DBGrid());
}

int TDBGridColumnsKx::ContraCount() {
    TCustomDBGridKx* G = DBGrid();
    return G != nullptr ? G->ContraColCount() : 0;
}

TColumnKx* TDBGridColumnsKx::GetNextTabColumn(TColumnKx* ForColumn, bool GoForward) {
    if (RowPanelTabsAlongLines()) {
        return GetNextHorzColumn(ForColumn, GoForward, true, true);
    }
    const int Start = ForColumn->Index();
    // Tab stops short of the contra columns and does not wrap round: with 6 columns and 1 contra,
    // End is 5, so going forward from index 4 finds nothing and returns the same column. Callers
    // recognise the end by getting ForColumn back.
    const int End = Count() - ContraCount();
    for (int I = Start + (GoForward ? 1 : -1); I < End && I >= 0 && I != Start; I += GoForward ? 1 : -1) {
        if (CanTakeFocus(GetColumn(I))) {
            return GetColumn(I);
        }
    }
    return ForColumn;
}

TColumnKx* TDBGridColumnsKx::GetNextHorzColumn(TColumnKx* ForColumn, bool GoForward, bool TillTheLastCol,
                                               bool CheckTabStop) {
    const TColumnKxInRowPanelPlacement& From = ForColumn->RowPlacement();
    TColumnKx* Found = nullptr;
    auto Qualifies = [&](TColumnKx* C) { return C != ForColumn && C->Visible() && (!CheckTabStop || CanTakeFocus(C)); };
    for (int I = 0; I < Count(); ++I) {
        TColumnKx* C = GetColumn(I);
        const TColumnKxInRowPanelPlacement& P = C->RowPlacement();
        if (!Qualifies(C) || P.Top != From.Top) {
            continue;
        }
        // Among the columns on the same line, going forward keeps the leftmost of those to the
        // right and going backward the rightmost of those to the left, so collection order does
        // not matter.
        if (GoForward && P.DataCellLeft > From.DataCellLeft &&
            (Found == nullptr || P.Left < Found->RowPlacement().Left)) {
            Found = C;
        }
        if (!GoForward && P.Left < From.Left && (Found == nullptr || P.Left > Found->RowPlacement().Left)) {
            Found = C;
        }
    }
    // Without TillTheLastCol the search stays on the line, and getting ForColumn back means that
    // its end was reached.
    if (Found != nullptr || !TillTheLastCol) {
        return Found != nullptr ? Found : ForColumn;
    }
    // The next line's first column (forward) or the previous line's last one (backward).
    for (int I = 0; I < Count(); ++I) {
        TColumnKx* C = GetColumn(I);
        const TColumnKxInRowPanelPlacement& P = C->RowPlacement();
        if (!Qualifies(C) || (GoForward ? P.Top <= From.Top : P.Top >= From.Top)) {
            continue;
        }
        if (Found == nullptr) {
            Found = C;
            continue;
        }
        const TColumnKxInRowPanelPlacement& Q = Found->RowPlacement();
        const bool Replace = GoForward ? Q.Top >= P.Top && Q.Left >= P.Left : P.Top >= Q.Top && P.Left >= Q.Left;
        if (Replace) {
            Found = C;
        }
    }
    return Found != nullptr ? Found : ForColumn;
}

TColumnKx* TDBGridColumnsKx::GetNextVertColumn(TColumnKx* ForColumn, bool GoForward) {
    const TColumnKxInRowPanelPlacement& From = ForColumn->RowPlacement();
    // The horizontal range comes from the up-down base column when there is one, while the
    // vertical position comes from ForColumn. Repeated steps therefore keep to the range they
    // began with, even after passing through a wider or narrower column.
    const TColumnKxInRowPanelPlacement& Base =
        (FUpDownBaseColumn != nullptr ? FUpDownBaseColumn : ForColumn)->RowPlacement();
    TColumnKx* Found = nullptr;
    for (int I = 0; I < Count(); ++I) {
        TColumnKx* C = GetColumn(I);
        const TColumnKxInRowPanelPlacement& P = C->RowPlacement();
        // Downwards a column must start at or below the bottom edge of ForColumn: with Top 20 and
        // Height 20, from 40 on. Upwards any smaller Top will do.
        const bool OnTheWay = GoForward ? P.Top >= From.Top + From.Height : P.Top < From.Top;
        if (C == ForColumn || !C->Visible() || !OnTheWay || !ColumnRangesOverlap(P, Base)) {
            continue;
        }
        if (Found == nullptr) {
            Found = C;
            continue;
        }
        const TColumnKxInRowPanelPlacement& Q = Found->RowPlacement();
        const bool Nearer = GoForward ? P.Top < Q.Top : P.Top > Q.Top;
        // The nearest line wins, and on that line the leftmost overlapping column.
        if (Nearer || (P.Top == Q.Top && P.Left < Q.Left)) {
            Found = C;
        }
    }
    return Found != nullptr ? Found : ForColumn;
}

TColumnKx* TDBGridColumnsKx::GetTopColumn(TColumnKx* Column) {
    // GetNextVertColumn returns its argument when nothing lies further on, which ends the loop.
    // Each step up strictly lowers Top, so no column comes round again.
    for (TColumnKx* Next = GetNextVertColumn(Column, false); Next != Column; Next = GetNextVertColumn(Column, false)) {
        Column = Next;
    }
    return Column;
}

TColumnKx* TDBGridColumnsKx::GetBottomColumn(TColumnKx* Column) {
    for (TColumnKx* Next = GetNextVertColumn(Column, true); Next != Column; Next = GetNextVertColumn(Column, true)) {
        Column = Next;
    }
    return Column;
}

TColumnKx* TDBGridColumnsKx::GetFirstTabColumn() {
    for (int I = 0; I < Count(); ++I) {
        if (GetColumn(I)->Visible() && CanTakeFocus(GetColumn(I))) {
            return GetColumn(I);
        }
    }
    return nullptr;
}

TColumnKx* TDBGridColumnsKx::GetLastTabColumn() {
    if (RowPanelTabsAlongLines()) {
        TColumnKx* Found = nullptr;
        for (int I = 0; I < Count(); ++I) {
            TColumnKx* C = GetColumn(I);
            if (!C->Visible() || !CanTakeFocus(C)) {
                continue;
            }
            const TColumnKxInRowPanelPlacement& P = C->RowPlacement();
            // The lowest line counts first and the position on it second: a column at Top 40, Left
            // 0 beats one at Top 20, Left 300.
            if (Found == nullptr || P.Top > Found->RowPlacement().Top ||
                (P.Top == Found->RowPlacement().Top && P.Left > Found->RowPlacement().Left)) {
                Found = C;
            }
        }
        return Found;
    }
    // Leaves out the contra columns, in step with the range that GetNextTabColumn walks.
    for (int I = Count() - ContraCount() - 1; I >= 0; --I) {
        if (GetColumn(I)->Visible() && CanTakeFocus(GetColumn(I))) {
            return GetColumn(I);
        }
    }
    return nullptr;
}

} // namespace kx
