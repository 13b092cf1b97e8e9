// DBGridKx.cpp: the data grid's construction, destruction, settings and option sets.
#include "dbgrid/DBGridKx.h"

#include "axisgrid/AxisGridRoutinesKx.h"
#include "dbgrid/DBGridKxStyle.h"

#include "axisgrid/DBAxisGridDefaultsKx.h"
#include "platform/classes/List.h"
#include "platform/graphics/ImageList.h"

namespace kx {

const TClassRef& TColCellParamsKx::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TColCellParamsKx>(u"TColCellParamsKx", &TAxisColCellParamsKx::StaticClass());
    return Ref;
}

const TClassRef& TGridDataLinkKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TGridDataLinkKx>(u"TGridDataLinkKx", &TAxisGridDataLinkKx::StaticClass());
    return Ref;
}

const TClassRef& TCustomDBGridKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TCustomDBGridKx>(u"TCustomDBGridKx", &TCustomDBAxisGridKx::StaticClass());
    return Ref;
}

TCustomDBGridKx::TCustomDBGridKx() = default;
TCustomDBGridKx::~TCustomDBGridKx() = default;

void TCustomDBGridKx::Create(TComponent* AOwner) {
    TCustomDBAxisGridKx::Create(AOwner);
    FStyle = GlobalDBGridStyle();
    if (FStyle != nullptr) {
        FStyle->AddChangeNotification(this);
    }
    FFooterFont.reset(New<TFont>());
    FFooterFont->Assign(Font());
    FTitleFont.reset(New<TFont>());
    FTitleFont->Assign(Font());

    FIndicatorOffset = 1;
    FUpdateFields = true;
    FOptions = TDBGridOptions{dgEditing,  dgTitles, dgIndicator,     dgColumnResize, dgColLines,
                              dgRowLines, dgTabs,   dgConfirmDelete, dgCancelOnExit};
    FOptionsKx = TDBGridKxOptions{dghFixed3D,      dghHighlightFocus, dghClearSelection, dghDialogFind,
                                  dghColumnResize, dghColumnMove,     dghExtendVertLines};
    FIndicatorOptions = TDBGridKxIndicatorOptions{gioShowRowIndicatorKx};
    FAllowedSelections = TDBGridKxAllowedSelections{gstRecordBookmarks, gstRectangle, gstColumns, gstAll};
    TCustomGridKx::SetOptions(TGridOptionsKx{goColSizingKx, goColMovingKx, goEditingKx, goTabsKx, goThumbTrackingKx,
                                             goExtendVertLinesKx, goContraVertBoundaryLineKx,
                                             goContraHorzBoundaryLineKx});
    FTryUseMemTableInt = true;
    FPressedCol = -1;
    FPressedDataCol = -1;
    FOldActiveRecord = -1;
    FTopLeftVisible = true;
    FLoadingModeText = u"Загрузка...";
    HideCellEditor();
}

void TCustomDBGridKx::CreateNew(TComponent* AOwner, int Dummy) {
    FCreatedByCreateNew = true;
    Create(AOwner);
}

void TCustomDBGridKx::Destroy() {
    SetDataSource(nullptr);
    if (FStyle != nullptr) {
        FStyle->RemoveChangeNotification(this);
        FStyle = nullptr;
    }
    TCustomDBAxisGridKx::Destroy();
}

// ---- settings

void TCustomDBGridKx::SetAutoFitColWidths(bool Value) {
    if (Value == FAutoFitColWidths) {
        return;
    }
    FAutoFitColWidths = Value;
    LayoutChangedNotify();
}

void TCustomDBGridKx::SetContraColCount(int Value) {
    if (Value == FContraColCount) {
        return;
    }
    if (!Loading()) {
        CheckContraColCount(Value);
    }
    FContraColCount = Value;
    LayoutChangedNotify();
}

void TCustomDBGridKx::CheckContraColCount(int Value) {
    if (Value < 0) {
        RaiseGridOperationError(u"Grid index out of range");
    }
    const bool Bound = TCustomDBAxisGridKx::DataLink()->Active() || AxisBars()->State() == csCustomized;
    if (Bound && Value >= FixedRolColCount() - GetFixedColCount()) {
        RaiseGridOperationError(u"Contra column count must be less than scrollable column count");
    }
}

void TCustomDBGridKx::SetFrozenCols(int Value) {
    if (Value == FFrozenCols) {
        return;
    }
    FFrozenCols = Value;
    LayoutChangedNotify();
}

void TCustomDBGridKx::SetMinAutoFitWidth(int Value) {
    if (Value == FMinAutoFitWidth) {
        return;
    }
    FMinAutoFitWidth = Value;
    LayoutChangedNotify();
}

void TCustomDBGridKx::SetFooterRowCount(int Value) {
    if (Value == FFooterRowCount) {
        return;
    }
    FFooterRowCount = Value;
    LayoutChangedNotify();
}

void TCustomDBGridKx::SetRowHeight(int Value) {
    if (Value == FRowHeight) {
        return;
    }
    FRowHeight = Value;
    LayoutChangedNotify();
}

void TCustomDBGridKx::SetRowLines(int Value) {
    if (Value == FRowLines) {
        return;
    }
    FRowLines = Value;
    LayoutChangedNotify();
}

void TCustomDBGridKx::SetRowSizingAllowed(bool Value) {
    if (Value == FRowSizingAllowed) {
        return;
    }
    FRowSizingAllowed = Value;
    TGridOptionsKx GridOptions = TCustomGridKx::Options();
    if (Value) {
        GridOptions.Include(goRowSizingKx);
    } else {
        GridOptions.Exclude(goRowSizingKx);
    }
    TCustomGridKx::SetOptions(GridOptions);
}

TColor TCustomDBGridKx::EvenRowColor() const {
    return FEvenRowColorStored ? FEvenRowColor : Color();
}

void TCustomDBGridKx::SetEvenRowColor(TColor Value) {
    const bool Changed = Value != EvenRowColor();
    FEvenRowColorStored = true;
    FEvenRowColor = Value;
    if (Changed) {
        Invalidate();
    }
}

TColor TCustomDBGridKx::OddRowColor() const {
    return FOddRowColorStored ? FOddRowColor : Color();
}

void TCustomDBGridKx::SetOddRowColor(TColor Value) {
    const bool Changed = Value != OddRowColor();
    FOddRowColorStored = true;
    FOddRowColor = Value;
    if (Changed) {
        Invalidate();
    }
}

void TCustomDBGridKx::SetFooterFont(const TFont* Value) {
    FFooterFont->Assign(Value);
}

TFont* TCustomDBGridKx::GetTitleFont() {
    return FTitleFont.get();
}

void TCustomDBGridKx::SetTitleFont(TFont* Value) {
    FTitleFont->Assign(Value);
}

void TCustomDBGridKx::SetUseMultiTitle(bool Value) {
    if (Value == FUseMultiTitle) {
        return;
    }
    FUseMultiTitle = Value;
    LayoutChangedNotify();
}

int TCustomDBGridKx::DefaultRowHeight() const {
    const int Height = GetRowDefaultHeight();
    return FOptions.Contains(dgRowLines) ? Height - GridLineWidth() : Height;
}

void TCustomDBGridKx::SetDefaultRowHeight(int Value) {
    if (FOptions.Contains(dgRowLines)) {
        Value += GridLineWidth();
    }
    SetRowDefaultHeight(Value);
    for (int Row = 0; Row < FullRowCount(); ++Row) {
        SetRowHeightAt(Row, Value);
    }
}

// ---- column indexes

int TCustomDBGridKx::DataToRawColumn(int DataCol) const {
    return DataCol + FIndicatorOffset;
}

int TCustomDBGridKx::FirstDataRawColumn() const {
    return GetFixedColCount();
}

int TCustomDBGridKx::GetSelectedIndex() {
    return RawToDataColumn(Col());
}

void TCustomDBGridKx::SetSelectedIndex(int Value) {
    const int Raw = DataToRawColumn(Value);
    if (Raw < 0 || Raw >= FullColCount()) {
        return;
    }
    SetCol(Raw);
}

// ---- line widths

bool TCustomDBGridKx::HasGridLines(bool Horizontal) const {
    const TDBAxisGridLineParamsKx* Lines = TCustomDBAxisGridKx::GridLineParams();
    if (Lines != nullptr && Lines->GridBoundaries()) {
        return true;
    }
    return FOptions.Contains(Horizontal ? dgRowLines : dgColLines);
}

int TCustomDBGridKx::HorzLineWidth() const {
    return FOptions.Contains(dgRowLines) ? GridLineWidth() : 0;
}

int TCustomDBGridKx::VertLineWidth() const {
    return FOptions.Contains(dgColLines) ? GridLineWidth() : 0;
}

int TCustomDBGridKx::ColWidthWithoutLine(int ACol) const {
    return GetColWidthAt(ACol) - VertLineWidth();
}

void TCustomDBGridKx::SetColWidthWithLines(int ACol, int Width) {
    SetColWidthAt(ACol, Width + VertLineWidth());
}

int TCustomDBGridKx::RowHeightWithoutLine(int ARow) const {
    return GetRowHeightAt(ARow) - HorzLineWidth();
}

void TCustomDBGridKx::SetRowHeightWithLines(int ARow, int Height) {
    SetRowHeightAt(ARow, Height + HorzLineWidth());
}

// ---- the grouping model's grid

TDataSet* TCustomDBGridKx::GroupingDataSet() {
    return TCustomDBAxisGridKx::DataLink()->DataSet();
}

TGroupingColumnsKx TCustomDBGridKx::GroupingColumns() {
    TGroupingColumnsKx Columns;
    for (int I = 0; I < AxisBars()->Count(); ++I) {
        Columns.push_back(AxisBars()->GetAxisBar(I));
    }
    return Columns;
}

TField* TCustomDBGridKx::ColumnField(TPersistent* Column) {
    auto* Bar = dynamic_cast<TAxisBarKx*>(Column);
    return Bar != nullptr ? Bar->Field() : nullptr;
}

String TCustomDBGridKx::ColumnFieldName(TPersistent* Column) {
    auto* Bar = dynamic_cast<TAxisBarKx*>(Column);
    return Bar != nullptr ? Bar->FieldName() : String();
}

String TCustomDBGridKx::ColumnDisplayFormat(TPersistent* Column) {
    auto* Bar = dynamic_cast<TAxisBarKx*>(Column);
    return Bar != nullptr ? Bar->DisplayFormat() : String();
}

int TCustomDBGridKx::CalcGroupNodeRowHeight(TGroupDataTreeNodeKx* Node) {
    return DefaultRowHeight();
}

int TCustomDBGridKx::CalcDataRowHeight() {
    return DefaultRowHeight();
}

bool TCustomDBGridKx::FireDataGroupFooterAggregateValue(TPersistent* Column, TGridDataGroupFooterKx* Footer,
                                                        TGroupDataTreeNodeKx* Node, Variant& AValue,
                                                        TGridDataGroupFooterColumnItemKx* Item) {
    bool Processed = false;
    if (OnDataGroupFooterAggregateValue) {
        OnDataGroupFooterAggregateValue(this, Column, Footer, Node, AValue, Item, Processed);
    }
    return Processed;
}

bool TCustomDBGridKx::FireDataGroupFooterFinalizeValue(TPersistent* Column, TGridDataGroupFooterKx* Footer,
                                                       Variant& AValue, TGridDataGroupFooterColumnItemKx* Item) {
    bool Processed = false;
    if (OnDataGroupFooterFinalizeValue) {
        OnDataGroupFooterFinalizeValue(this, Column, Footer, AValue, Item, Processed);
    }
    return Processed;
}

bool TCustomDBGridKx::FireDataGroupFooterToDisplayText(TPersistent* Column, TGridDataGroupFooterKx* Footer,
                                                       const Variant& AValue, String& DisplayValue,
                                                       TGridDataGroupFooterColumnItemKx* Item) {
    bool Processed = false;
    if (OnDataGroupFooterToDisplayText) {
        OnDataGroupFooterToDisplayText(this, Column, Footer, AValue, DisplayValue, Item, Processed);
    }
    return Processed;
}

// ---- the base's hooks

TGridAxisBarsKx* TCustomDBGridKx::NewAxisBars() {
    return TCustomDBAxisGridKx::NewAxisBars();
}

TAxisBarDefValuesKx* TCustomDBGridKx::NewAxisBarDefValues() {
    return TCustomDBAxisGridKx::NewAxisBarDefValues();
}

TAxisGridDataLinkKx* TCustomDBGridKx::NewDataLink() {
    return New<TGridDataLinkKx>(this);
}

TAxisColCellParamsKx* TCustomDBGridKx::NewColCellParams() {
    return New<TColCellParamsKx>();
}

TGridLineColorsKx* TCustomDBGridKx::NewGridLineColors() {
    return TCustomDBAxisGridKx::NewGridLineColors();
}

TAlignment TCustomDBGridKx::DefaultTitleAlignment() {
    return IsUseMultiTitle() ? taCenter : taLeftJustify;
}

TColor TCustomDBGridKx::DefaultTitleColor() {
    return FixedColor();
}

TAxisBarKx* TCustomDBGridKx::TitleBarAtPos(int X, int Y) {
    if (AxisBars()->State() != csCustomized || !FOptions.Contains(dgTitles)) {
        return nullptr;
    }
    const TGridCoord Cell = MouseCoord(X, Y);
    if (Cell.Y != 0 || Cell.X < FIndicatorOffset) {
        return nullptr;
    }
    const int Index = RawToDataColumn(Cell.X);
    return Index < AxisBars()->Count() ? AxisBars()->GetAxisBar(Index) : nullptr;
}

bool TCustomDBGridKx::BarCellEditable(int Index) {
    if (Index < 0 || Index >= AxisBars()->Count()) {
        return false;
    }
    return AxisBars()->GetAxisBar(Index)->CanModify(false) && FOptions.Contains(dgEditing);
}

bool TCustomDBGridKx::ColCanTakeFocus(int ACol) {
    const int Index = RawToDataColumn(ACol);
    if (Index < 0 || Index >= AxisBars()->Count()) {
        return false;
    }
    return AxisBars()->GetAxisBar(Index)->CanEditCell();
}

void TCustomDBGridKx::DataCellHook(TAxisBarKx* Bar) {}

void TCustomDBGridKx::DrawStyleChanged() {
    LayoutChangedNotify();
}

void TCustomDBGridKx::SetDataSource(TDataSource* Value) {
    if (Value == DataSource()) {
        return;
    }
    ResetAllSelection();
    TCustomDBAxisGridKx::SetDataSource(Value);
}

void TCustomDBGridKx::ResetAllSelection() {}

void TCustomDBGridKx::ResetInplaceEditor() {
    TCustomDBAxisGridKx::ResetInplaceEditor();
}

bool TCustomDBGridKx::IsDrawEditButton(TColumnKx* Column, int ARow) {
    return true;
}

bool TCustomDBGridKx::UseExtendedScrolling() {
    return false;
}

void TCustomDBGridKx::DefaultApplySorting() {}

void TCustomDBGridKx::SortMarkingChanged() {
    if (!FOptionsKx.Contains(dghAutoSortMarking)) {
        return;
    }
    if (OnSortMarkingChanged) {
        OnSortMarkingChanged(this);
        return;
    }
    DefaultApplySorting();
}

void TCustomDBGridKx::ClearSortMarkers() {}

void TCustomDBGridKx::KeepFirstSortMarker() {}

void TCustomDBGridKx::SetTitleImages(TImageList* Value) {
    if (Value == FTitleImages) {
        return;
    }
    FTitleImages = Value;
    if (Value != nullptr) {
        Value->FreeNotification(this);
    }
    LayoutChangedNotify();
}

void TCustomDBGridKx::SetStyle(TDBGridKxStyle* Value) {
    if (Value == FStyle) {
        return;
    }
    if (FStyle != nullptr) {
        FStyle->RemoveChangeNotification(this);
    }
    FStyle = Value;
    if (Value == nullptr) {
        UseDefaultStyle();
        return;
    }
    Value->AddChangeNotification(this);
    DrawStyleChanged();
}

void TCustomDBGridKx::SetCenter(TDBGridKxCenter* Value) {
    FCenter = Value;
}

void TCustomDBGridKx::UseDefaultStyle() {
    TDBGridKxStyle* Default = GlobalDBGridStyle();
    if (Default == nullptr) {
        FStyle = nullptr;
        DrawStyleChanged();
        return;
    }
    if (FStyle == Default) {
        return;
    }
    if (FStyle != nullptr) {
        FStyle->RemoveChangeNotification(this);
    }
    FStyle = Default;
    Default->AddChangeNotification(this);
    DrawStyleChanged();
}

// ---- the published grid

const TClassRef& TDBGridKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TDBGridKx>(u"TDBGridKx", &TCustomDBGridKx::StaticClass());
    return Ref;
}

} // namespace kx
