// DBGridKxWidths.cpp: the data grid's column widths: the auto-fit distribution by initial widths,
// switching auto-fit, and taking widths back after the user sized columns. The optimal widths
// are in DBGridKxWidthsOptimize.cpp.
//
// Under auto-fit a column's InitWidth is its share of the available width and Width is what the
// last distribution gave it; the user's sizing changes the shares, and the next rebuild
// distributes again. The take-back's own corrections of the grid's widths are no new sizing, so
// they do not come back through HandleColWidthsChanged.
#include "dbgrid/DBGridKx.h"

#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridColumnsKxInternal.h"
#include "dbgrid/DBGridKxParts.h"

#include "platform/rtl/FloatUtils.h"
#include "platform/rtl/ScopeExit.h"

#include <algorithm>
#include <vector>

namespace kx {

namespace {

// A negative initial width (restored from damaged settings) asks for no share rather than giving
// one away.
int WidthsShare(const TColumnKx* Column) {
    return std::max(Column->InitWidth(), 0);
}

std::vector<TColumnKx*> WidthsVisibleColumns(TDBGridColumnsKx* Cols) {
    std::vector<TColumnKx*> Result;
    for (int I = 0; I < Cols->Count(); ++I) {
        if (Cols->GetColumn(I)->Visible()) {
            Result.push_back(Cols->GetColumn(I));
        }
    }
    return Result;
}

bool WidthsSharesOut(const TColumnKx* Column) {
    return Column->AutoFitColWidth() && !Column->NotInWidthRange();
}

// The width the auto-fitting columns share: the client (at least MinAutoFitWidth) less the other
// columns, the indicator, the lines and the grouping indent. SharesSum gets the sum of the shares.
int WidthsAvailable(TCustomDBGridKx& Grid, const std::vector<TColumnKx*>& Visible, int& SharesSum) {
    int Fixed = 0;
    SharesSum = 0;
    for (TColumnKx* Column : Visible) {
        if (WidthsSharesOut(Column)) {
            SharesSum += WidthsShare(Column);
        } else {
            Fixed += Column->Width();
        }
    }
    int Available = std::max(std::max(Grid.MinAutoFitWidth(), Grid.GridClientWidth()) - Fixed, 0);
    if (Grid.IndicatorShown()) {
        Available -= Grid.ColWidthWithoutLine(0);
    }
    // Each column's line, and the indicator's, takes the line's width, not one pixel, so that
    // wider lines do not push the last column out of the client.
    if (Grid.Options().Contains(dgColLines)) {
        const int Lines = static_cast<int>(Visible.size()) + (Grid.IndicatorShown() ? 1 : 0);
        Available -= Lines * Grid.GridLineWidth();
    }
    Available -= Grid.ExtraFirstColumnWidth();
    return std::max(Available, 0);
}

// Rounding leaves the shares a few pixels off the available width: the last columns give or take
// one pixel each until the sum is right.
void WidthsCorrectRemainder(const std::vector<TColumnKx*>& Visible, int Available, int Given) {
    for (auto It = Visible.rbegin(); It != Visible.rend() && Given != Available; ++It) {
        TColumnKx* Column = *It;
        if (!WidthsSharesOut(Column) || Column->Width() == 0) {
            continue;
        }
        const int Old = Column->Width();
        Column->SetWidth(Old + (Given > Available ? -1 : 1));
        Given += Column->Width() - Old;
    }
}

} // namespace

// ---- switching auto-fit

void TCustomDBGridKx::SetAutoFitColWidths(bool Value) {
    if (Value == FAutoFitColWidths) {
        return;
    }
    FAutoFitColWidths = Value;
    if (Designing()) {
        return;
    }
    TDBGridColumnsKx* Cols = Columns();
    if (!Value) {
        InColumnsUpdate([Cols] {
            for (int I = 0; I < Cols->Count(); ++I) {
                Cols->GetColumn(I)->SetWidth(Cols->GetColumn(I)->InitWidth());
            }
        });
    } else if (!Loading()) {
        for (int I = 0; I < Cols->Count(); ++I) {
            Cols->GetColumn(I)->SetInitWidth(Cols->GetColumn(I)->Width());
        }
    }
    if (FAutoFitColWidths) {
        SetHorzScrollPos(0);
    }
    LayoutChangedNotify();
}

// ---- widths in the grid

int TCustomDBGridKx::GridColumnWidth(const TColumnKx* Column, int Width) const {
    return IsFirstVisibleColumn(Column) ? Width + FExtraFirstColumnWidth : Width;
}

int TCustomDBGridKx::GridWidthToColumnWidth(const TColumnKx* Column, int Width) const {
    return IsFirstVisibleColumn(Column) ? Width - FExtraFirstColumnWidth : Width;
}

int TColumnKx::FullWidth() const {
    TCustomDBGridKx* G = DBGrid();
    return G != nullptr ? G->GridColumnWidth(this, Width()) : Width();
}

// ---- auto-fit

// The widths change inside one update of the columns: a width set outside it would count as the
// user's and rescale the shares. The grid's columns take the new widths at once.
void TCustomDBGridKx::DistributeAutoFitWidths() {
    // The row panel scales its cells' edges to the room beside the indicator instead.
    if (GridRowPanelActiveKx(this)) {
        const int Indicator = IndicatorShown() && FullColCount() > 0 ? GetColWidthAt(0) : 0;
        const int Room = HorzAxis()->GridClientLen() - Indicator - (FOptions.Contains(dgColLines) ? 1 : 0);
        Columns()->ScaleWidths(VertLineWidth() + FGridMasterCellWidth, Room);
        return;
    }
    InColumnsUpdate([this] { ShareOutAutoFitWidths(); });
    ApplyColumnWidths();
}

void TCustomDBGridKx::ShareOutAutoFitWidths() {
    const std::vector<TColumnKx*> Visible = WidthsVisibleColumns(Columns());
    for (TColumnKx* Column : Visible) {
        Column->SetNotInWidthRange(false);
    }
    int Available = 0;
    int Given = 0;
    for (size_t Walk = 0; Walk < Visible.size(); ++Walk) {
        int Shares = 0;
        Available = WidthsAvailable(*this, Visible, Shares);
        // Shares of nothing (no share, or only zero ones) leave the widths as they are.
        if (Shares <= 0) {
            return;
        }
        Given = 0;
        bool LeftRange = false;
        for (TColumnKx* Column : Visible) {
            if (!WidthsSharesOut(Column)) {
                continue;
            }
            const int Share = MulDiv(WidthsShare(Column), Available, Shares);
            Column->SetWidth(Share);
            if (Column->Width() != Share) {
                Column->SetNotInWidthRange(true);
                LeftRange = true;
            }
            Given += Column->Width();
        }
        if (!LeftRange) {
            break;
        }
    }
    WidthsCorrectRemainder(Visible, Available, Given);
}

// ---- taking widths back

void TCustomDBGridKx::HandleColWidthsChanged() {
    // A grid on its way out has no columns to take widths back into.
    if (FWritingColWidths > 0 || Destroying()) {
        TCustomDBAxisGridKx::HandleColWidthsChanged();
        return;
    }
    FSTFilter->BeginUpdate();
    TScopeExit EndFilterUpdate([this] { FSTFilter->EndUpdate(); });
    const bool Bound = DataLink()->Active() || Columns()->State() == csCustomized;
    if (Bound && TryBeginLayout()) {
        try {
            TCustomDBAxisGridKx::HandleColWidthsChanged();
            TakeColumnWidthsBack();
        } catch (...) {
            EndLayout();
            throw;
        }
        EndLayout();
    } else {
        TCustomDBAxisGridKx::HandleColWidthsChanged();
    }
    ResetInplaceEditor();
    if (!DataLink()->Active() || IntMemTable() == nullptr || !TryBeginLayout()) {
        FColWidthsChanged = true;
    } else {
        try {
            UpdateAllDataRowHeights();
        } catch (...) {
            EndLayout();
            throw;
        }
        EndLayout();
    }
    if (OnColWidthsChanged) {
        OnColWidthsChanged(this);
    }
}

// Runs inside a layout: the widths the grid's columns now have go back into the columns.
void TCustomDBGridKx::TakeColumnWidthsBack() {
    TDBGridColumnsKx* Cols = Columns();
    std::vector<int> NewWidths(Cols->Count(), -1);
    {
        ++FWritingColWidths;
        TScopeExit Written([this] { --FWritingColWidths; });
        for (int I = 0; I < Cols->Count() && I + FIndicatorOffset < FullColCount(); ++I) {
            TColumnKx* Column = Cols->GetColumn(I);
            // A hidden column's 0 is no width the user gave it: clamping would show it.
            if (!Column->Visible()) {
                continue;
            }
            const int Raw = I + FIndicatorOffset;
            const int Width = Column->ClampWidth(GridWidthToColumnWidth(Column, ColWidthWithoutLine(Raw)));
            if (GridColumnWidth(Column, Width) != ColWidthWithoutLine(Raw)) {
                SetColWidthWithLines(Raw, GridColumnWidth(Column, Width));
            }
            NewWidths[I] = Width;
        }
    }
    for (int I = 0; I < Cols->Count(); ++I) {
        if (NewWidths[I] < 0) {
            continue;
        }
        TColumnKx* Column = Cols->GetColumn(I);
        if (!AutoFitInForce()) {
            Column->SetWidth(NewWidths[I]);
        } else if (NewWidths[I] != Column->Width()) {
            TakeAutoFitWidthBack(Column, Column->Width(), NewWidths[I]);
        }
    }
}

void TCustomDBGridKx::TakeAutoFitWidthBack(TColumnKx* Column, int OldWidth, int NewWidth) {
    if (FOptionsKx.Contains(dghResizeWholeRightPart)) {
        ResizeWholeRightPart(Column, OldWidth, NewWidth);
        return;
    }
    if (!Column->AutoFitColWidth()) {
        Column->SetWidth(NewWidth);
        return;
    }
    const int OldInit = Column->InitWidth();
    const int NewInit = OldWidth > 0 ? MulDiv(OldInit, NewWidth, OldWidth) : NewWidth;
    Column->SetInitWidth(NewInit);
    TColumnKx* Next = NextVisibleColumn(Column);
    if (Next != nullptr) {
        Next->SetInitWidth(std::max(Next->InitWidth() + OldInit - NewInit, 0));
    }
}

// The columns right of the sized one give or take what it gained or lost, in proportion.
void TCustomDBGridKx::ResizeWholeRightPart(TColumnKx* Column, int OldWidth, int NewWidth) {
    if (Column->AutoFitColWidth()) {
        Column->SetInitWidth(OldWidth > 0 ? MulDiv(NewWidth, Column->InitWidth(), OldWidth) : NewWidth);
    } else {
        Column->SetWidth(NewWidth);
    }
    std::vector<TColumnKx*> Right;
    int RightWidth = 0;
    for (TColumnKx* Next = NextVisibleColumn(Column); Next != nullptr; Next = NextVisibleColumn(Next)) {
        if (Next->AutoFitColWidth()) {
            Right.push_back(Next);
            RightWidth += Next->Width();
        }
    }
    if (RightWidth <= 0) {
        return;
    }
    for (TColumnKx* Next : Right) {
        Next->SetInitWidth(std::max(MulDiv(RightWidth + OldWidth - NewWidth, Next->InitWidth(), RightWidth), 1));
    }
}

TColumnKx* TCustomDBGridKx::NextVisibleColumn(TColumnKx* Column) const {
    TDBGridColumnsKx* Cols = Columns();
    for (int I = Column->Index() + 1; I < Cols->Count(); ++I) {
        if (Cols->GetColumn(I)->Visible()) {
            return Cols->GetColumn(I);
        }
    }
    return nullptr;
}

} // namespace kx
