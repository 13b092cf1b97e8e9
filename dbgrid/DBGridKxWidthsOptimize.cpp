// DBGridKxWidthsOptimize.cpp: the optimal column widths, measured from the title, the data of the
// records walked and the footers. The walk disables the dataset's controls and moves its current
// record; a guard gives both back whatever step fails.
#include "dbgrid/DBGridKx.h"

#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridColumnsKxInternal.h"
#include "dbgrid/DBGridKxFooters.h"
#include "dbgrid/DBGridKxParts.h"
#include "dbgrid/DBGridKxSelection.h"
#include "dbgrid/DBGridKxUnit.h"

#include "axisgrid/AxisGridRoutinesKx.h"
#include "gridbase/ControlPaintKx.h"
#include "gridbase/ToolCtrlsKx.h"
#include "platform/db/DataSet.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/graphics/ImageList.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WinApi.h"

#include <algorithm>
#include <vector>

namespace kx {

namespace {

// The expand button of the row detail panel in the first visible column.
constexpr int WidthsRowDetailButtonWidth = 18;
// The space measured texts keep from their cell's edges.
constexpr int WidthsTextMargin = 5;

// The text's width measured on one line, as lines (Format 0), or wrapped within WrapWidth.
int WidthsTextExtent(TCanvas* Canvas, const String& Text, unsigned Format, int WrapWidth = 0) {
    if (Text.empty()) {
        return 0;
    }
    TRect R{0, 0, std::max(WrapWidth, 0), 0};
    DrawText(Canvas, Text, R, Format | DT_CALCRECT | DT_NOPREFIX);
    return R.Width();
}

int WidthsCapped(const TColumnKx* Column, int Width) {
    return Column->MaxWidth() > 0 ? std::min(Width, Column->MaxWidth()) : Width;
}

// Widens Widths to the data of the records from the first on, until every column reached its
// MaxWidth, CheckRowCount records were read, the last record was read or the time ran out.
void WidthsWalkRecords(TCustomDBGridKx& Grid, TColumnsKxList* ColumnsList, std::vector<int>& Widths, int CheckRowCount,
                       int MaxWaitingTime) {
    TDataSet* DS = Grid.DataLink()->DataSet();
    DS->First();
    const int RecordCount = DS->RecordCount();
    const Cardinal Start = GetTickCount();
    int RecordNo = 0;
    while (!DS->Eof()) {
        ++RecordNo;
        bool AllCapped = true;
        for (int I = 0; I < ColumnsList->Count(); ++I) {
            TColumnKx* Column = ColumnsList->GetColumn(I);
            const int Max = Column->MaxWidth();
            if (Max <= 0 || Widths[I] < Max) {
                Widths[I] = WidthsCapped(Column, std::max(Widths[I], Grid.OptimalDataWidth(Column)));
            }
            AllCapped = AllCapped && Max > 0 && Widths[I] >= Max;
        }
        if (AllCapped || (CheckRowCount >= 0 && RecordNo >= CheckRowCount) ||
            (DS->IsSequenced() && RecordNo >= RecordCount) ||
            (MaxWaitingTime >= 1 && GetTickCount() - Start > static_cast<Cardinal>(MaxWaitingTime))) {
            return;
        }
        DS->Next();
    }
}

// While the optimal widths walk the dataset: its controls disabled and the grid's place in it
// saved. The place goes back when RestorePlace is called or the guard ends, whichever comes
// first, and the controls come back when the guard ends, also when the walk fails.
class TWidthsDataSetWalkKx {
public:
    TWidthsDataSetWalkKx(TCustomDBGridKx* Grid, TDataSet* DataSet) : FGrid(Grid), FDataSet(DataSet) {
        FDataSet->DisableControls();
        try {
            FGrid->SaveBookmark();
        } catch (...) {
            FDataSet->EnableControls();
            throw;
        }
    }
    // The walk that ends normally has given the place back already, and its failure to do so is
    // reported there; here the place goes back only after a failure, and a second failure in
    // doing so is dropped so that the first one, the cause, is what the caller sees.
    ~TWidthsDataSetWalkKx() noexcept(false) {
        try {
            RestorePlace();
        } catch (...) {
        }
        RunCleanup(FUncaught, [this] { FDataSet->EnableControls(); });
    }
    void RestorePlace() {
        if (FPlaceRestored) {
            return;
        }
        FPlaceRestored = true;
        FGrid->RestoreBookmark();
    }
    TWidthsDataSetWalkKx(const TWidthsDataSetWalkKx&) = delete;
    TWidthsDataSetWalkKx& operator=(const TWidthsDataSetWalkKx&) = delete;

private:
    TCustomDBGridKx* FGrid;
    TDataSet* FDataSet;
    bool FPlaceRestored = false;
    int FUncaught = std::uncaught_exceptions();
};

} // namespace

// ---- optimal widths

void TColumnKx::OptimizeWidth() {
    TCustomDBGridKx* G = DBGrid();
    if (G == nullptr) {
        return;
    }
    TOwnedPtr<TColumnsKxList> List(New<TColumnsKxList>());
    List->Add(this);
    G->OptimizeColsWidth(List.get(), -1, 0);
}

void TCustomDBGridKx::OptimizeColsWidth(TColumnsKxList* ColumnsList, int CheckRowCount, int MaxWaitingTime) {
    const int Count = ColumnsList->Count();
    std::vector<int> Widths(Count);
    for (int I = 0; I < Count; ++I) {
        Widths[I] = WidthsCapped(ColumnsList->GetColumn(I), OptimalTitleWidth(ColumnsList->GetColumn(I)));
    }
    if (!DataLink()->Active()) {
        return;
    }
    TWidthsDataSetWalkKx Walk(this, DataLink()->DataSet());
    WidthsWalkRecords(*this, ColumnsList, Widths, CheckRowCount, MaxWaitingTime);
    Walk.RestorePlace();
    auto ApplyWidths = [&] {
        for (int I = 0; I < Count; ++I) {
            TColumnKx* Column = ColumnsList->GetColumn(I);
            Column->SetWidth(std::max(Widths[I], OptimalFooterWidth(Column)));
        }
    };
    // Under auto-fit each new width is a new share at once, so no layout waits for them.
    if (AutoFitColWidths()) {
        ApplyWidths();
    } else {
        InLayout(ApplyWidths);
    }
}

void TCustomDBGridKx::OptimizeSelectedColsWidth(TColumnKx* Column, int MaxWaitingTime) {
    TOwnedPtr<TColumnsKxList> List(New<TColumnsKxList>());
    if (FSelection->SelectionType() == gstColumns) {
        TDBGridKxSelectionCols* Selected = FSelection->Columns();
        for (int I = 0; I < Selected->Count(); ++I) {
            List->Add(Selected->GetColumn(I));
        }
    } else if (FSelection->SelectionType() == gstAll) {
        for (int I = 0; I < Columns()->Count(); ++I) {
            List->Add(Columns()->GetColumn(I));
        }
    }
    if (Column != nullptr && List->IndexOf(Column) < 0) {
        List->Add(Column);
    }
    OptimizeColsWidth(List.get(), -1, MaxWaitingTime);
}

int TCustomDBGridKx::InTitleFilterButtonWidth() const {
    if (Flat()) {
        return DefaultEditButtonWidth() + (IsStyleServicesEnabled() ? 0 : 1);
    }
    return GetSystemMetrics(SM_CXVSCROLL);
}

int TCustomDBGridKx::OptimalTitleWidth(TColumnKx* Column) {
    TColumnTitleKx* Title = Column->Title();
    const int SortWidth = Title->GetSortMarkingWidth();
    int Margin = SortWidth >= 3 ? SortWidth + 3 : WidthsTextMargin;
    // The column filters' own visibility comes with them; until then every column shows one.
    if (FSTFilter->Visible() && FSTFilter->Location() == stflInTitleFilterKx) {
        Margin += InTitleFilterButtonWidth();
    }
    const bool HasImage = FTitleImages != nullptr && Title->ImageIndex() != -1;
    int Width = HasImage ? Margin + FTitleImages->Width() : 0;
    if (!HasImage || Title->ShowImageAndText()) {
        Width += TitleCaptionWidth(Column, Margin) + Margin;
    }
    return Width;
}

int TCustomDBGridKx::TitleCaptionWidth(TColumnKx* Column, int Margin) {
    TColumnTitleKx* Title = Column->Title();
    TCanvas* C = Canvas();
    const TCanvasFontScope Scope(C, Title->Font());
    TDBGridMultiTitleNodeKx* Leaf = IsUseMultiTitle() ? MultiTitleLeaf(Column) : nullptr;
    const String Caption = Leaf != nullptr ? Leaf->Text() : Title->Caption();
    const int RawCol = DataToRawColumn(Column->Index());
    const int CellWidth = RawCol < FullColCount() ? ColWidthWithoutLine(RawCol) : Column->Width();
    const int CellHeight = TitleRowCount() > 0 ? RowHeightWithoutLine(0) : DefaultRowHeight();
    int TextWidth = 0;
    int TextHeight = 0;
    if (Title->Orientation() == tohVertical) {
        const TRect Turned{0, 0, CellHeight, CellWidth - Margin};
        MeasureCellTextOverflow(0, *C, 0, 0, Caption, Turned, false, true, TextWidth, TextHeight, false, false);
        return TextHeight;
    }
    const bool Wrap = IsUseMultiTitle() || TitleHeight() != 0 || TitleLines() != 0;
    const TRect Cell{0, 0, CellWidth - Margin, CellHeight};
    MeasureCellTextOverflow(0, *C, Wrap ? 2 : 0, 0, Caption, Cell, Wrap, !Wrap, TextWidth, TextHeight, false, false);
    return TextWidth;
}

int TCustomDBGridKx::DataWidthMargin(TColumnKx* Column) {
    int Margin = WidthsTextMargin + (Column->Alignment() != taLeftJustify ? 1 : 0);
    if (Column->AlwaysShowEditButton()) {
        Margin += Column->EditButtonsWidth();
    }
    if (IsFirstVisibleColumn(Column)) {
        Margin += GetCellTreeElmentsAreaWidth();
        if (FRowDetailPanel != nullptr && FRowDetailPanel->Active()) {
            Margin += WidthsRowDetailButtonWidth;
        }
    }
    if (Column->ShowImageAndText() && Column->ImageList() != nullptr) {
        Margin += Column->ImageList()->Width() + 4;
    }
    return Margin;
}

int TCustomDBGridKx::OptimalDataWidth(TColumnKx* Column) {
    const int Margin = DataWidthMargin(Column);
    if (Column->GetBarType() == ctKeyImageList) {
        return (Column->ImageList() != nullptr ? Column->ImageList()->Width() : 0) + Margin;
    }
    if (Column->GetBarType() == ctCheckboxes) {
        return CheckBoxSize().cx + Margin;
    }
    TCanvas* C = Canvas();
    const TCanvasFontScope Scope(C, Column->Font());
    TColCellParamsKx* Params = RowHeightColCellParamsKx();
    Column->FillColCellParams(Params);
    Params->Font = C->Font();
    if (OnGetCellParams) {
        OnGetCellParams(this, Column, Params->Font, Params->Background, Params->State);
    }
    Column->GetColCellParams(false, Params);
    const bool Lines = UsesMemTable() && FOptionsKx.Contains(dghAutoFitRowHeight);
    return WidthsTextExtent(C, Params->Text, Lines ? 0u : DT_SINGLELINE) + Margin;
}

int TCustomDBGridKx::OptimalFooterWidth(TColumnKx* Column) {
    int Width = 0;
    TCanvas* C = Canvas();
    for (int Row = 0; Row < FFooterRowCount; ++Row) {
        TColumnFooterKx* Footer = Column->UsedFooter(Row);
        const TCanvasFontScope Scope(C, Footer->Font());
        String Text = GetFooterValue(Row, Column);
        TColor Background = C->Brush()->Color();
        TAlignment Alignment = Footer->Alignment();
        GetFooterParams(Column->Index(), Row, Column, C->Font(), Background, Alignment, TGridDrawState{}, Text);
        const int Margin = WidthsTextMargin + (Column->Alignment() != taLeftJustify ? 1 : 0);
        const bool Wrap = Footer->WordWrap() && FAllowWordWrap;
        const int Measured = Wrap ? WidthsTextExtent(C, Text, DT_WORDBREAK, Column->Width() - Margin)
                                  : WidthsTextExtent(C, Text, DT_SINGLELINE);
        Width = std::max(Width, Measured + Margin);
    }
    return Width;
}

} // namespace kx
