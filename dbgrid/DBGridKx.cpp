// DBGridKx.cpp: the data grid's construction, destruction, settings and option sets.
#include "dbgrid/DBGridKx.h"

#include "axisgrid/AxisGridRoutinesKx.h"
#include "axisgrid/DBGridKxGrouping.h"
#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKxMenus.h"
#include "dbgrid/DBGridKxParams.h"
#include "dbgrid/DBGridKxParts.h"
#include "dbgrid/DBGridKxStyle.h"
#include "dbgrid/DBGridKxUnit.h"

#include "axisgrid/DBAxisGridDefaultsKx.h"
#include "gridbase/InplaceEditKx.h"
#include "platform/classes/List.h"
#include "platform/classes/TypInfo.h"
#include "platform/db/DataLink.h"
#include "platform/db/DataSet.h"
#include "platform/graphics/ImageList.h"
#include "platform/ui/Timer.h"

namespace kx {

// The reference is a function-local static, built once on the first call. Taking the parent's
// reference in the initialiser makes sure the parent's class is set up first, whatever order the
// classes are asked for.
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

// Construction has two phases: the C++ constructor only runs the member initialisers, and Create
// builds the parts. A virtual call made during Create thus reaches the override of the finished
// object, which it would not do from a constructor. Destroy is the counterpart and frees the parts
// before the C++ destructor runs.
TCustomDBGridKx::TCustomDBGridKx() = default;
TCustomDBGridKx::~TCustomDBGridKx() = default;

void TCustomDBGridKx::Create(TComponent* AOwner) {
    // The base goes first and may call back into this class before any part below exists. That is
    // why CMFontChanged, DefaultTitleColor, DefaultSortMarkerStyle and SetDataSource test their
    // parts for null.
    TCustomDBAxisGridKx::Create(AOwner);
    RegisterLiveDBGridKx(this);
    FStyle = GlobalDBGridStyle();
    // There may be no global style or center. Each registration made here is undone when the
    // object is replaced, or else in Destroy, so that neither is left notifying a grid that is
    // gone.
    if (FStyle != nullptr) {
        FStyle->AddChangeNotification(this);
    }
    FCenter = GlobalDBGridCenter();
    if (FCenter != nullptr) {
        FCenter->AddChangeNotification(this);
    }
    // Parts held in raw pointers are not released by the C++ destructor. A new one added here
    // needs its own line in Destroy, placed before or after the base's destruction depending on
    // who still uses it.
    FGridRowPanel = New<TGridRowPanelKx>(this);
    FTitleParams = New<TDBGridTitleParamsKx>(this);
    FIndicatorParams = New<TDBGridIndicatorParamsKx>(this);
    FFooterParams = New<TDBGridFooterParamsKx>(this);
    FBookmarks = New<TBookmarkListKx>(this);
    FHeadTree = New<TDBGridMultiTitleTreeListKx>();
    FSumList = New<TDBGridKxSumList>(this);
    HookSumList();
    FSortMarkedColumns = New<TColumnsKxList>();
    FSelection = New<TDBGridKxSelection>(this);
    FSearchFilterSelection = New<TDBGridKxSelection>(nullptr);
    FGroupRowParams = New<TGroupRowParamsKx>();
    FGroupFooterParams = New<TGroupFooterParamsKx>();
    FSTFilter = New<TSTDBGridKxFilter>(this);
    FTitleImageChangeLink = New<TChangeLink>();
    // The link is only prepared here; SetTitleImages registers it with an image list, and from
    // then on changes in that list arrive at TitleImageListChanged.
    FTitleImageChangeLink->OnChange = TNotifyEvent(this, &TCustomDBGridKx::TitleImageListChanged);
    FIndicatorTitle = New<TDBGridKxIndicatorTitle>(this);
    FPopupMenuParams = New<TDBGridKxPopupMenuParams>(this);
    FDataGrouping = New<TDBGridKxDataGroupsKx>(this);
    FDrawnGroupList.reset(New<TList>());
    FInstantReadDataNodes.reset(New<TList>());
    FRowDetailPanel = New<TRowDetailPanelKx>(this);
    FRowDetailControl = New<TRowDetailPanelControlKx>(this);
    FRowDetailControl->SetName(u"RowDetailData");
    // Hidden before it gets its parent, so the empty control does not show up in the grid while it
    // is being set up.
    FRowDetailControl->SetVisible(false);
    FRowDetailControl->SetParent(this);
    FRowDetailControl->SetBounds(0, 0, 0, 0);
    FEmptyDataInfo = New<TGridEmptyDataInfoKx>(this);
    FTreeViewParams = New<TGridTreeViewParamsKx>(this);
    FTitleCellDrawState = New<TDBGridDrawTitleCellParamsKx>();
    FHighlightTextParamsList.reset(New<TList>());
    FSearchPanel = CreateSearchPanel();
    FSearchPanel->SetName(u"SearchPanel");
    FInplaceSearchTimer = New<TTimer>(this);
    // Switched off before the handler is attached, so that no tick arrives until an in-place
    // search starts the timer.
    FInplaceSearchTimer->SetEnabled(false);
    FInplaceSearchTimer->SetOnTimer(TNotifyEvent(this, &TCustomDBGridKx::InplaceSearchTimerElapsed));
    FSearchPanelControl = NewDBGridSearchPanelControlKx(this);
    // The factory may supply no control, in which case the grid goes on without one.
    if (FSearchPanelControl != nullptr) {
        FSearchPanelControl->SetParent(this);
        FSearchPanelControl->SetName(u"FSearchPanelControl");
        FSearchPanelControl->SetVisible(false);
        FSearchPanelControl->SetBounds(0, 0, 0, 0);
    }

    // One raw column, the indicator, stands before the data columns. DataToRawColumn adds this
    // offset, so data column 0 is raw column 1.
    FIndicatorOffset = 1;
    FUpdateFields = true;
    // The sets go straight into the fields and not through the setters, so nothing here reacts to
    // them. The base's own options are therefore given below to match, for example goEditingKx for
    // dgEditing and goTabsKx for dgTabs. These sets also have to agree with the defaults in the
    // property table of TDBGridKx.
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
    // Zero is a valid column and record index, so -1 stands for none.
    FPressedCol = -1;
    FPressedDataCol = -1;
    FOldActiveRecord = -1;
    FTopLeftVisible = true;
    FLoadingModeText = u"Загрузка...";
    HideCellEditor();
    FStdDefaultRowHeight = FontRowHeight();
    FRecNoTextWidth = CalcIndicatorColWidth();
}

void TCustomDBGridKx::CreateNew(TComponent* AOwner, int Dummy) {
    // Set before Create, so that code running during construction can already tell which way the
    // grid is being made.
    FCreatedByCreateNew = true;
    Create(AOwner);
}

// The parts go in the documented order: the data first, so that no dataset event reaches a
// half-destroyed grid; the objects the base's destruction may still reach after it.
void TCustomDBGridKx::Destroy() {
    // An open title filter form reports its closing to the grid: it closes while the grid is whole.
    if (FInTitleFilterListboxVisible && FInTitleFilterListbox != nullptr) {
        FInTitleFilterListbox->Close();
    }
    // Leaves the list of live grids and the shared menus before any part is freed, so that nothing
    // going through them meets a grid that is partly torn down.
    UnregisterLiveDBGridKx(this);
    ForgetDBGridKxInSharedMenus(this);
    // Search and filter editing end while the search panel, its timer and the data source are
    // still in place.
    SetSearchEditorMode(false);
    ReleaseFilterEdit();
    // SetDataSource resets the selection and hands the sum list a null dataset, so both objects
    // must still exist here. It returns at once when the data source is already null, which is why
    // the steps after it do not count on it having done anything.
    SetDataSource(nullptr);
    // With the link already inactive the data rows never saw the dataset go.
    RestoreSearchPanelDataSetFilter();
    RemoveExtraSearchFilterFrom(FFilterObjTable);
    FreeAndNil(FIndicatorTitle);
    FreeAndNil(FPopupMenuParams);
    if (FStyle != nullptr) {
        FStyle->RemoveChangeNotification(this);
        // Set to null as well as unregistered, because the base's destruction below may still call
        // methods that test these pointers.
        FStyle = nullptr;
    }
    if (FCenter != nullptr) {
        FCenter->RemoveChangeNotification(this);
        FCenter = nullptr;
    }
    FreeAndNil(FGroupRowParams);
    FreeAndNil(FGroupFooterParams);
    // Only emptied at this point: what it holds refers to data that is going away, while the
    // object itself has to outlast the base's destruction and is freed after it.
    if (FSelection != nullptr) {
        FSelection->Clear();
    }
    // DataCellHook leaves the grouping alone once the grid is being destroyed, so columns freed
    // later by the base do not reach for this object.
    FreeAndNil(FDataGrouping);
    FDrawnGroupList.reset();
    FInstantReadDataNodes.reset();
    FreeAndNil(FTitleParams);
    FreeAndNil(FIndicatorParams);
    FreeAndNil(FFooterParams);
    FreeAndNil(FBookmarks);
    FreeAndNil(FTitleImageChangeLink);
    FHighlightTextParamsList.reset();
    FreeAndNil(FInplaceSearchTimer);
    FreeAndNil(FSearchPanel);
    TCustomDBAxisGridKx::Destroy();
    FreeAndNil(FSortMarkedColumns);
    FreeAndNil(FHeadTree);
    FreeAndNil(FSumList);
    FreeAndNil(FSelection);
    FreeAndNil(FSearchFilterSelection);
    FreeAndNil(FSTFilter);
    FreeAndNil(FRowDetailPanel);
    FreeAndNil(FGridRowPanel);
    FreeAndNil(FEmptyDataInfo);
    FreeAndNil(FTreeViewParams);
    FreeAndNil(FTitleCellDrawState);
}

TDBGridSearchPanelKx* TCustomDBGridKx::CreateSearchPanel() {
    return New<TDBGridSearchPanelKx>(this);
}

// HorzScrollBar and VertScrollBar cast the base's scroll bars without a check and rely on the
// classes chosen here. A replacement has to return the same classes or ones derived from them.
TGridScrollBarKx* TCustomDBGridKx::NewScrollBar(TScrollBarKind Kind) {
    auto* Owner = static_cast<IGridAppearanceOwnerKx*>(this);
    if (Kind == sbHorizontal) {
        return New<THorzDBGridKxScrollBar>(Owner, Kind);
    }
    return New<TVertDBGridKxScrollBar>(Owner, Kind);
}

THorzDBGridKxScrollBar* TCustomDBGridKx::HorzScrollBar() const {
    return static_cast<THorzDBGridKxScrollBar*>(TCustomGridKx::HorzScrollBar());
}

void TCustomDBGridKx::SetHorzScrollBar(const THorzDBGridKxScrollBar* Value) {
    HorzScrollBar()->Assign(Value);
}

TVertDBGridKxScrollBar* TCustomDBGridKx::VertScrollBar() const {
    return static_cast<TVertDBGridKxScrollBar*>(TCustomGridKx::VertScrollBar());
}

void TCustomDBGridKx::SetVertScrollBar(const TVertDBGridKxScrollBar* Value) {
    VertScrollBar()->Assign(Value);
}

TGridScrollBarPanelControlKx* TCustomDBGridKx::NewHorzScrollBarPanel() {
    return NewDBGridKxScrollBarPanelControl(this, sbHorizontal);
}

TGridScrollBarPanelControlKx* TCustomDBGridKx::NewVertScrollBarPanel() {
    return NewDBGridKxScrollBarPanelControl(this, sbVertical);
}

// The cast is unchecked, so what NewHorzScrollBarPanel and NewVertScrollBarPanel return must be of
// this class.
TCustomDBGridKxScrollBarPanelControl* TCustomDBGridKx::HorzScrollBarPanel() const {
    return static_cast<TCustomDBGridKxScrollBarPanelControl*>(HorzScrollBarPanelControl());
}

TCustomDBGridKxScrollBarPanelControl* TCustomDBGridKx::VertScrollBarPanel() const {
    return static_cast<TCustomDBGridKxScrollBarPanelControl*>(VertScrollBarPanelControl());
}

// ---- settings

void TCustomDBGridKx::SetContraColCount(int Value) {
    if (Value == FContraColCount) {
        return;
    }
    // During loading the columns this count is checked against may not have been read yet, so any
    // stored value is accepted then.
    if (!Loading()) {
        CheckContraColCount(Value);
    }
    FContraColCount = Value;
    LayoutChangedNotify();
}

// Raises an error instead of correcting the value. The setter calls it before it stores anything,
// so a refused count leaves the grid as it was.
void TCustomDBGridKx::CheckContraColCount(int Value) {
    if (Value < 0) {
        RaiseGridOperationError(u"Grid index out of range");
    }
    // Only an active data link or customized columns give the grid real columns to count; without
    // either, any count that is not negative is accepted.
    const bool Bound = TCustomDBAxisGridKx::DataLink()->Active() || AxisBars()->State() == csCustomized;
    // The columns now in the contra area count as scrollable: the rebuild lays the areas out again,
    // so moving from one contra count to another that leaves a scrollable column is allowed.
    if (Bound && Value >= FullColCount() - GetFixedColCount()) {
        RaiseGridOperationError(u"Contra column count must be less than scrollable column count");
    }
}

void TCustomDBGridKx::SetFrozenCols(int Value) {
    // A negative count is ignored without an error, unlike in SetContraColCount.
    if (Value == FFrozenCols || Value < 0) {
        return;
    }
    const bool Bound = TCustomDBAxisGridKx::DataLink()->Active() || AxisBars()->State() == csCustomized;
    // The offset takes the indicator out of the comparison, because Value counts data columns
    // only. If FixedRolColCount gives 7 and the offset is 1, up to 5 columns can be frozen. As
    // with the contra columns, the check waits until loading is over and real columns exist.
    if (!Loading() && Bound && Value >= FixedRolColCount() - FIndicatorOffset) {
        RaiseGridOperationError(u"Frozen column count must be less than scrollable column count");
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
    // A negative count is ignored and the present one stays.
    if (Value < 0 || Value == FFooterRowCount) {
        return;
    }
    FFooterRowCount = Value;
    LayoutChangedNotify();
}

void TCustomDBGridKx::SetRowSizingAllowed(bool Value) {
    if (Value == FRowSizingAllowed) {
        return;
    }
    FRowSizingAllowed = Value;
    // The base's option set has to be named explicitly, since the grid's own Options is a
    // different set that holds no row sizing flag. Reading the set, changing one flag and writing
    // it back keeps the other base options.
    TGridOptionsKx GridOptions = TCustomGridKx::Options();
    if (Value) {
        GridOptions.Include(goRowSizingKx);
    } else {
        GridOptions.Exclude(goRowSizingKx);
    }
    TCustomGridKx::SetOptions(GridOptions);
}

TColor TCustomDBGridKx::EvenRowColor() const {
    // Until a colour is set, even rows follow the grid's Color, including later changes to it. The
    // same flag decides whether the property is saved.
    return FEvenRowColorStored ? FEvenRowColor : Color();
}

void TCustomDBGridKx::SetEvenRowColor(TColor Value) {
    // Compared before the flag is set, because EvenRowColor reads that flag. Assigning the colour
    // already shown causes no repaint, but it still fixes the colour, and the rows stop following
    // Color.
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
    // As with the even rows, the old effective colour has to be read before the flag changes;
    // otherwise the comparison would use the wrong source.
    const bool Changed = Value != OddRowColor();
    FOddRowColorStored = true;
    FOddRowColor = Value;
    if (Changed) {
        Invalidate();
    }
}

TFont* TCustomDBGridKx::FooterFont() const {
    return FFooterParams->Font();
}

void TCustomDBGridKx::SetFooterFont(const TFont* Value) {
    FFooterParams->Font()->Assign(Value);
}

TFont* TCustomDBGridKx::GetTitleFont() {
    return FTitleParams->Font();
}

void TCustomDBGridKx::SetTitleFont(TFont* Value) {
    FTitleParams->Font()->Assign(Value);
}

void TCustomDBGridKx::CMFontChanged(TMessage& Message) {
    TCustomDBAxisGridKx::CMFontChanged(Message);
    // The parts are made after the base, whose construction already reports a font.
    if (FEmptyDataInfo == nullptr || Destroying()) {
        return;
    }
    InLayout([this] {
        FEmptyDataInfo->RefreshDefaultFont();
        FTitleParams->RefreshParentFont();
        FFooterParams->RefreshParentFont();
        FSTFilter->RefreshParentFont();
        // After the footer font: the group footers take theirs from it.
        if (FDataGrouping->ParentFont()) {
            FDataGrouping->RefreshParentFont();
        } else {
            FDataGrouping->RefreshChildFonts();
        }
    });
}

TDBGridLineParamsKx* TCustomDBGridKx::GridLineParams() const {
    // Relies on NewGridLineColors, which makes the line parameters of this class.
    return static_cast<TDBGridLineParamsKx*>(TCustomDBAxisGridKx::GridLineParams());
}

void TCustomDBGridKx::SetEmptyDataInfo(const TGridEmptyDataInfoKx* Value) {
    FEmptyDataInfo->Assign(Value);
}

int TCustomDBGridKx::DefaultRowHeight() const {
    const int Height = GetRowDefaultHeight();
    // The stored height includes the row line, and callers see it without: with a line width of 1,
    // setting 20 stores 21 and reading gives 20 again. Both accessors must treat the line alike,
    // or the height would creep each time it is read and written back.
    return FOptions.Contains(dgRowLines) ? Height - GridLineWidth() : Height;
}

void TCustomDBGridKx::SetDefaultRowHeight(int Value) {
    if (FOptions.Contains(dgRowLines)) {
        Value += GridLineWidth();
    }
    SetRowDefaultHeight(Value);
    // Value already includes the line here, as SetRowHeightAt expects. Each row is set, row 0
    // included, so heights given to single rows are lost.
    for (int Row = 0; Row < FullRowCount(); ++Row) {
        SetRowHeightAt(Row, Value);
    }
}

TGridDataLinkKx* TCustomDBGridKx::DataLink() const {
    return static_cast<TGridDataLinkKx*>(TCustomDBAxisGridKx::DataLink());
}

// ---- column indexes

int TCustomDBGridKx::DataToRawColumn(int DataCol) const {
    // Plain arithmetic without a range check: the result can lie beyond the grid's columns, and
    // callers such as ColumnChanged compare it with FullColCount.
    return DataCol + FIndicatorOffset;
}

int TCustomDBGridKx::FirstDataRawColumn() const {
    return GetFixedColCount();
}

int TCustomDBGridKx::GetSelectedIndex() {
    // With an active row panel the grid's current column does not tell which column is selected,
    // so the panel's own index is used. The null test covers calls made before Create has built
    // the panel.
    if (FGridRowPanel != nullptr && FGridRowPanel->Active()) {
        return FInRowPanelCol;
    }
    return RawToDataColumn(Col());
}

void TCustomDBGridKx::SetSelectedIndex(int Value) {
    MoveToColumn(Value, 0, false);
}

// ---- line widths

bool TCustomDBGridKx::HasGridLines(bool Horizontal) const {
    const TDBAxisGridLineParamsKx* Lines = TCustomDBAxisGridKx::GridLineParams();
    // Boundary lines switched on in the line parameters count as lines in both directions,
    // whatever the two options say.
    if (Lines != nullptr && Lines->GridBoundaries()) {
        return true;
    }
    return FOptions.Contains(Horizontal ? dgRowLines : dgColLines);
}

// Goes by dgRowLines alone and leaves out the boundary setting that HasGridLines honours. The
// height conversions below use this value, so they add and remove the same amount.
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
    // The counterpart of ColWidthWithoutLine: with column lines of width 1, a width of 100 is
    // stored as 101 and read back as 100.
    SetColWidthAt(ACol, Width + VertLineWidth());
}

int TCustomDBGridKx::RowHeightWithoutLine(int ARow) const {
    return GetRowHeightAt(ARow) - HorzLineWidth();
}

void TCustomDBGridKx::SetRowHeightWithLines(int ARow, int Height) {
    // The height is bounded before the line is added, so whatever BoundRowHeight allows still fits
    // the row limit together with its line.
    SetRowHeightAt(ARow, BoundRowHeight(Height) + HorzLineWidth());
}

// Takes a long long so that a large computed height is not cut down to int before it is clamped.
int TCustomDBGridKx::BoundRowHeight(long long Height) const {
    const int Line = HorzLineWidth();
    // The clamp works on the whole row, line included, and the line is then taken off again. If
    // the clamped extent is smaller than the line, the difference would be negative, and the outer
    // max turns that into 0.
    return std::max(0, ClampRowExtent(Height + Line) - Line);
}

// ---- the grouping model's grid

TDataSet* TCustomDBGridKx::GroupingDataSet() {
    return TCustomDBAxisGridKx::DataLink()->DataSet();
}

TGroupingColumnsKx TCustomDBGridKx::GroupingColumns() {
    TGroupingColumnsKx Columns;
    // Hidden columns are included, and the order is that of the collection, so an index in the
    // result is also the column's index.
    for (int I = 0; I < AxisBars()->Count(); ++I) {
        Columns.push_back(AxisBars()->GetAxisBar(I));
    }
    return Columns;
}

TField* TCustomDBGridKx::ColumnField(TPersistent* Column) {
    // The grouping code knows columns only as TPersistent. Null, or an object that is not an axis
    // bar, gives a null field here and an empty string in the two methods below.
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

int TCustomDBGridKx::CalcDataRowHeight() {
    return DefaultRowHeight();
}

bool TCustomDBGridKx::FireDataGroupFooterAggregateValue(TPersistent* Column, TGridDataGroupFooterKx* Footer,
                                                        TGroupDataTreeNodeKx* Node, Variant& AValue,
                                                        TGridDataGroupFooterColumnItemKx* Item) {
    // Processed starts as false, so without a handler, or with one that does not set it, the
    // caller learns that the value has not been dealt with. AValue is passed by reference, and the
    // handler puts its result there.
    bool Processed = false;
    if (OnDataGroupFooterAggregateValue) {
        // The handler gets a null column when Column is not a TColumnKx, so it cannot assume that
        // there is one.
        OnDataGroupFooterAggregateValue(this, dynamic_cast<TColumnKx*>(Column), Footer, Node, AValue, Item, Processed);
    }
    return Processed;
}

bool TCustomDBGridKx::FireDataGroupFooterFinalizeValue(TPersistent* Column, TGridDataGroupFooterKx* Footer,
                                                       Variant& AValue, TGridDataGroupFooterColumnItemKx* Item) {
    bool Processed = false;
    if (OnDataGroupFooterFinalizeValue) {
        OnDataGroupFooterFinalizeValue(this, dynamic_cast<TColumnKx*>(Column), Footer, AValue, Item, Processed);
    }
    return Processed;
}

bool TCustomDBGridKx::FireDataGroupFooterToDisplayText(TPersistent* Column, TGridDataGroupFooterKx* Footer,
                                                       const Variant& AValue, String& DisplayValue,
                                                       TGridDataGroupFooterColumnItemKx* Item) {
    // Works like the two events above, except that the value itself is read-only here and only
    // DisplayValue can be changed.
    bool Processed = false;
    if (OnDataGroupFooterToDisplayText) {
        OnDataGroupFooterToDisplayText(this, dynamic_cast<TColumnKx*>(Column), Footer, AValue, DisplayValue, Item,
                                       Processed);
    }
    return Processed;
}

// ---- the base's hooks

TGridAxisBarsKx* TCustomDBGridKx::NewAxisBars() {
    // Columns and the unchecked casts to TColumnKx in this file depend on the collection and item
    // classes chosen here; a derived grid may only narrow them.
    return New<TDBGridColumnsKx>(static_cast<TCustomDBAxisGridKx*>(this), TDBGridColumnKx::StaticClass());
}

TAxisBarDefValuesKx* TCustomDBGridKx::NewAxisBarDefValues() {
    // ColumnDefValues casts the result without a check and so needs this class or one derived from
    // it.
    return New<TColumnDefValuesKx>(static_cast<TCustomDBAxisGridKx*>(this));
}

TDBGridColumnsKx* TCustomDBGridKx::Columns() const {
    return static_cast<TDBGridColumnsKx*>(AxisBars());
}

void TCustomDBGridKx::SetColumns(const TDBGridColumnsKx* Value) {
    Columns()->Assign(Value);
}

TColumnDefValuesKx* TCustomDBGridKx::ColumnDefValues() const {
    return static_cast<TColumnDefValuesKx*>(AxisBarDefValues());
}

void TCustomDBGridKx::SetColumnDefValues(const TColumnDefValuesKx* Value) {
    ColumnDefValues()->Assign(Value);
}

TColumnKx* TCustomDBGridKx::GetFieldColumns(const String& FieldName) const {
    return static_cast<TColumnKx*>(FindFieldColumn(FieldName));
}

TAxisGridDataLinkKx* TCustomDBGridKx::NewDataLink() {
    // DataLink casts to this class without a check.
    return New<TGridDataLinkKx>(this);
}

TAxisColCellParamsKx* TCustomDBGridKx::NewColCellParams() {
    return New<TColCellParamsKx>();
}

TGridLineColorsKx* TCustomDBGridKx::NewGridLineColors() {
    return New<TDBGridLineParamsKx>(static_cast<TCustomDBAxisGridKx*>(this));
}

TAlignment TCustomDBGridKx::DefaultTitleAlignment() {
    return IsUseMultiTitle() ? taCenter : taLeftJustify;
}

TColor TCustomDBGridKx::DefaultTitleColor() {
    // The base may ask for the colour before Create has made the title parameters; the fixed
    // colour serves until then.
    return FTitleParams != nullptr ? FTitleParams->Color() : FixedColor();
}

TSortMarkerStyleKx TCustomDBGridKx::DefaultSortMarkerStyle() {
    return FTitleParams != nullptr ? FTitleParams->SortMarkerStyle() : smstDefaultKx;
}

int TCustomDBGridKx::InCellButtonTransparency(const TGridCoord& Cell, TEditButtonKx* Button, TAxisBarKx* Bar) {
    // The state is that of the cell parameters currently set up, so the answer holds only for the
    // cell being handled at that moment.
    const TGridDrawState State = CellParams()->State;
    // Tested before hot tracking, so a cell that is both focused and under the mouse gets 0 and
    // not 30. With row highlighting, each cell of the current row counts like the focused one.
    // Buttons elsewhere fade to 80.
    if (State.Contains(gdFocused) || (FOptionsKx.Contains(dghRowHighlight) && Cell.Y == Row())) {
        return 0;
    }
    return State.Contains(gdHotTrack) ? 30 : 80;
}

void TCustomDBGridKx::FillCellBackground(TGridCellFillStyleKx Style, const TRect& ARect, bool Pressed, bool Selected,
                                         const TRect* ClipRect, TColor Color) {
    // A pressed cell is drawn in the themed style whatever style was asked for, and is clipped to
    // its own rectangle instead of the caller's.
    TCustomDBAxisGridKx::FillCellBackground(Pressed ? cfstThemedKx : Style, ARect, Pressed, Selected,
                                            Pressed ? &ARect : ClipRect, Color);
}

bool TCustomDBGridKx::GridOrEditorFocused() {
    // While a cell is being edited the focus is on the in-place editor and not on the grid, so
    // both have to be asked.
    auto GridOrEditor = [this] {
        TInplaceEdit* Editor = InplaceEditor();
        return Focused() || (Editor != nullptr && Editor->Focused());
    };
    if (GridOrEditor()) {
        return true;
    }
    // This is more than a query: when the grid may take the focus, the call moves it there. At
    // design time the focus is left alone.
    if (!AcquireFocus() || !CanFocus() || Designing()) {
        return false;
    }
    SetFocus();
    // Asked again instead of returning true, because SetFocus need not succeed and its handlers
    // may move the focus elsewhere.
    return GridOrEditor();
}

void TCustomDBGridKx::SetSumList(const TDBGridKxSumList* Value) {
    FSumList->Assign(Value);
}

TAxisBarKx* TCustomDBGridKx::TitleBarAtPos(int X, int Y) {
    // Only customized columns have bars of their own to return, and without titles row 0 is not a
    // title row.
    if (AxisBars()->State() != csCustomized || !FOptions.Contains(dgTitles)) {
        return nullptr;
    }
    const TGridCoord Cell = MouseCoord(X, Y);
    if (Cell.Y != 0 || Cell.X < FIndicatorOffset) {
        return nullptr;
    }
    const int Index = RawToDataColumn(Cell.X);
    // The bar may lie beyond the collection, since the grid can have more raw columns than there
    // are bars.
    return Index < AxisBars()->Count() ? AxisBars()->GetAxisBar(Index) : nullptr;
}

bool TCustomDBGridKx::BarCellEditable(int Index) {
    if (Index < 0 || Index >= AxisBars()->Count()) {
        return false;
    }
    return AxisBars()->GetAxisBar(Index)->CanModify(false) && FOptions.Contains(dgEditing);
}

bool TCustomDBGridKx::ColCanTakeFocus(int ACol) {
    // ACol is a raw column, so the indicator and anything past the last bar fall outside the range
    // and cannot take the focus.
    const int Index = RawToDataColumn(ACol);
    if (Index < 0 || Index >= AxisBars()->Count()) {
        return false;
    }
    return AxisBars()->GetAxisBar(Index)->CanEditCell();
}

void TCustomDBGridKx::DataCellHook(TAxisBarKx* Bar) {
    // Once destruction has begun, the selection and grouping used below may already be freed.
    if (Destroying()) {
        return;
    }
    if (FSelection != nullptr) {
        // The selection, the search and the group levels each keep a reference to the column. All
        // three must let go of Bar, or they would be left pointing at a column that no longer
        // serves them.
        FSelection->Columns()->Forget(static_cast<TColumnKx*>(Bar));
    }
    SearchColumnFreed(static_cast<TColumnKx*>(Bar));
    if (FDataGrouping == nullptr) {
        return;
    }
    TGridDataGroupLevelsKx* Levels = FDataGrouping->GroupLevels();
    // Runs backwards because Delete moves the later levels down: removing level 1 of 3 on a
    // forward walk would put the old level 2 in its place and then step over it.
    for (int I = Levels->Count() - 1; I >= 0; --I) {
        if (Levels->GetDataGroup(I)->Column() == Bar) {
            Levels->Delete(I);
        }
    }
}

void TCustomDBGridKx::DrawStyleChanged() {
    LayoutChangedNotify();
}

void TCustomDBGridKx::SetDataSource(TDataSource* Value) {
    if (Value == DataSource()) {
        return;
    }
    // The selection is dropped while the old data source is still attached, since what it holds
    // refers to the old dataset's records.
    ResetAllSelection();
    TCustomDBAxisGridKx::SetDataSource(Value);
    // Null when the base sets a data source before Create has made the sum list.
    if (FSumList == nullptr) {
        return;
    }
    TDataSet* DS = Value != nullptr ? Value->DataSet() : nullptr;
    FSumList->SetDataSet(DS);
    if (DS != nullptr) {
        // Asks the dataset to tell the grid when it is freed, because the sum list now refers to
        // it and the grid does not own it.
        DS->FreeNotification(this);
    }
}

bool TCustomDBGridKx::UseExtendedScrolling() {
    // Both must agree: the grid has to be running on a memory table, and there has to be a center
    // that allows extended scrolling for it.
    return UsesMemTable() && FCenter != nullptr && FCenter->UseExtendedScrollingForMemTable();
}

void TCustomDBGridKx::DefaultApplySorting() {
    if (FCenter != nullptr) {
        FCenter->ApplySorting(this);
    }
}

void TCustomDBGridKx::SortMarkingChanged() {
    if (!FOptionsKx.Contains(dghAutoSortMarking)) {
        return;
    }
    // A handler replaces the default sorting altogether. To keep that as well, the handler has to
    // call DefaultApplySorting itself.
    if (OnSortMarkingChanged) {
        OnSortMarkingChanged(this);
        return;
    }
    DefaultApplySorting();
}

// Goes by the titles, not by the sort-marked list: the list may hold empty places. The update's end
// rebuilds the list.
void TCustomDBGridKx::ClearSortMarkers() {
    InColumnsUpdate([this] {
        TDBGridColumnsKx* Cols = Columns();
        for (int I = 0; I < Cols->Count(); ++I) {
            TColumnTitleKx* Title = Cols->GetColumn(I)->Title();
            Title->SetSortIndex(0);
            Title->SetSortMarker(TSortMarkerKx::smNoneKx);
        }
    });
}

void TCustomDBGridKx::SetSortMarkedColumns() {
    Columns()->RebuildSortMarkedColumns();
}

void TCustomDBGridKx::KeepFirstSortMarker() {
    // Place 0 holds the column of rank 1 and is kept. Going from the end means that a list
    // shortened by a cleared marker does not make the loop skip a column; with no column or just
    // one marked, the loop does not run.
    for (int I = FSortMarkedColumns->Count() - 1; I >= 1; --I) {
        // Ranks nobody claims leave empty places in the list.
        if (TColumnKx* Column = FSortMarkedColumns->GetColumn(I)) {
            Column->Title()->SetSortMarker(TSortMarkerKx::smNoneKx);
        }
    }
}

void TCustomDBGridKx::SetTitleImages(TImageList* Value) {
    if (Value == FTitleImages) {
        return;
    }
    if (FTitleImages != nullptr) {
        // The link leaves the old list before the pointer is overwritten; otherwise that list
        // would go on reporting its changes to this grid.
        FTitleImages->UnRegisterChanges(FTitleImageChangeLink);
    }
    FTitleImages = Value;
    if (Value != nullptr) {
        Value->RegisterChanges(FTitleImageChangeLink);
        // The grid does not own the image list, so it asks to be told when the list is freed.
        Value->FreeNotification(this);
    }
    LayoutChangedNotify();
}

void TCustomDBGridKx::TitleImageListChanged(TObject* Sender) {
    // Only the list now in use causes a repaint; a null sender or some other list is ignored.
    if (Sender != nullptr && Sender == FTitleImages) {
        Invalidate();
    }
}

void TCustomDBGridKx::SetStyle(TDBGridKxStyle* Value) {
    if (Value == FStyle) {
        return;
    }
    if (FStyle != nullptr) {
        FStyle->RemoveChangeNotification(this);
    }
    // Must be set before UseDefaultStyle is called for a null Value. If the old style was the
    // default one, its notification has just been removed, and with the old pointer still in place
    // UseDefaultStyle would return early and leave the grid unregistered.
    FStyle = Value;
    // Null asks for the global style here, not for no style at all.
    if (Value == nullptr) {
        UseDefaultStyle();
        return;
    }
    Value->AddChangeNotification(this);
    DrawStyleChanged();
}

void TCustomDBGridKx::SetCenter(TDBGridKxCenter* Value) {
    if (Value == FCenter) {
        return;
    }
    if (FCenter != nullptr) {
        FCenter->RemoveChangeNotification(this);
    }
    // Unlike a null style, a null center is not replaced by the global one. The grid then has no
    // center, and methods such as DefaultApplySorting and UseExtendedScrolling do without it.
    FCenter = Value;
    if (Value != nullptr) {
        Value->AddChangeNotification(this);
    }
}

void TCustomDBGridKx::UseDefaultStyle() {
    TDBGridKxStyle* Default = GlobalDBGridStyle();
    if (Default == nullptr) {
        FStyle = nullptr;
        DrawStyleChanged();
        return;
    }
    // The grid is already registered with this style, so returning here avoids a second
    // registration and a needless layout pass.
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
    using G = TDBGridKx;
    // The table is built once and describes the published properties. A default only says which
    // value may be left out when a grid is saved; it sets nothing. The sets given for Options,
    // OptionsKx, IndicatorOptions and AllowedSelections therefore repeat what Create assigns, and
    // a change on one side alone would make saved grids come back with other values. Some
    // properties use a stored condition instead: Font is saved only when it does not follow the
    // parent, the row colours only once they have been set, and TitleImages not at all.
    static const TClassRef Ref =
        TClassBuilder<G>(u"TDBGridKx", &TCustomDBGridKx::StaticClass())
            .EnumProp(u"Align", &G::Align, &G::SetAlign,
                      {u"alNone", u"alTop", u"alBottom", u"alLeft", u"alRight", u"alClient", u"alCustom"})
            .Default(alNone)
            .SetProp(u"AllowedOperations", &G::AllowedOperations, &G::SetAllowedOperations,
                     {u"alopInsertKx", u"alopUpdateKx", u"alopDeleteKx", u"alopAppendKx"})
            .Default(TDBGridKxAllowedOperations{alopInsertKx, alopUpdateKx, alopDeleteKx, alopAppendKx})
            .SetProp(u"AllowedSelections", &G::AllowedSelections, &G::SetAllowedSelections,
                     {u"gstRecordBookmarks", u"gstRectangle", u"gstColumns", u"gstAll", u"gstNon"})
            .Default(TDBGridKxAllowedSelections{gstRecordBookmarks, gstRectangle, gstColumns, gstAll})
            .BoolProp(u"AutoFitColWidths", &G::AutoFitColWidths, &G::SetAutoFitColWidths)
            .Default(false)
            .IntProp(u"Color", &G::Color, &G::SetColor)
            .Default(clWindow)
            .ClassProp<TColumnDefValuesKx>(u"ColumnDefValues", &G::ColumnDefValues)
            .IntProp(u"ContraColCount", &G::ContraColCount, &G::SetContraColCount)
            .Default(0)
            .ClassProp<TDataSource>(u"DataSource", &G::DataSource, &G::SetDataSourceProp)
            .BoolProp(u"DefaultDrawing", &G::DefaultDrawing, &G::SetDefaultDrawing)
            .Default(true)
            .BoolProp(u"DrawGraphicData", &G::DrawGraphicData, &G::SetDrawGraphicData)
            .Default(false)
            .BoolProp(u"DrawMemoText", &G::DrawMemoText, &G::SetDrawMemoText)
            .Default(false)
            .SetProp(u"EditActions", &G::EditActions, &G::SetEditActions,
                     {u"geaCutKx", u"geaCopyKx", u"geaPasteKx", u"geaDeleteKx", u"geaSelectAllKx"})
            .Default(TGridEditActionsKx{})
            .SetProp(u"EditButtonsShowOptions", &G::EditButtonsShowOptions, &G::SetEditButtonsShowOptions,
                     {u"sebShowOnlyForCurCellKx", u"sebShowOnlyForCurRowKx", u"sebShowOnlyWhenGridActiveKx",
                      u"sebShowOnlyWhenDataEditingKx"})
            .Default(TEditButtonsShowOptionsKx{})
            .ClassProp<TGridEmptyDataInfoKx>(u"EmptyDataInfo", &G::EmptyDataInfo)
            .BoolProp(u"Enabled", &G::Enabled, &G::SetEnabled)
            .Default(true)
            .IntProp(u"EvenRowColor", &G::EvenRowColor, &G::SetEvenRowColor)
            .Stored(&G::EvenRowColorStored)
            .IntProp(u"FixedColor", &G::FixedColor, &G::SetFixedColor)
            .Default(clBtnFace)
            .BoolProp(u"Flat", &G::Flat, &G::SetFlat)
            .Default(false)
            .ClassProp<TFont>(u"Font", &G::Font, &G::SetFont)
            .Stored([](const G* Grid) { return !Grid->ParentFont(); })
            .ClassProp<TDBGridFooterParamsKx>(u"FooterParams", &G::FooterParams)
            .IntProp(u"FooterRowCount", &G::FooterRowCount, &G::SetFooterRowCount)
            .Default(0)
            .IntProp(u"FrozenCols", &G::FrozenCols, &G::SetFrozenCols)
            .Default(0)
            .ClassProp<TDBGridLineParamsKx>(u"GridLineParams", &G::GridLineParams)
            .ClassProp<TDBGridIndicatorParamsKx>(u"IndicatorParams", &G::IndicatorParams)
            .SetProp(u"IndicatorOptions", &G::IndicatorOptions, &G::SetIndicatorOptions,
                     {u"gioShowRowIndicatorKx", u"gioShowRecNoKx", u"gioShowRowselCheckboxesKx"})
            .Default(TDBGridKxIndicatorOptions{gioShowRowIndicatorKx})
            .ClassProp<THorzDBGridKxScrollBar>(u"HorzScrollBar", &G::HorzScrollBar)
            .IntProp(u"MinAutoFitWidth", &G::MinAutoFitWidth, &G::SetMinAutoFitWidth)
            .Default(0)
            .IntProp(u"OddRowColor", &G::OddRowColor, &G::SetOddRowColor)
            .Stored(&G::OddRowColorStored)
            .SetProp(u"Options", &G::Options, &G::SetOptions,
                     {u"dgEditing", u"dgAlwaysShowEditor", u"dgTitles", u"dgIndicator", u"dgColumnResize",
                      u"dgColLines", u"dgRowLines", u"dgTabs", u"dgRowSelect", u"dgAlwaysShowSelection",
                      u"dgConfirmDelete", u"dgCancelOnExit", u"dgMultiSelect"})
            .Default(TDBGridOptions{dgEditing, dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs,
                                    dgConfirmDelete, dgCancelOnExit})
            .SetProp(u"OptionsKx", &G::OptionsKx, &G::SetOptionsKx,
                     {u"dghFixed3D",
                      u"dghFrozen3D",
                      u"dghFooter3D",
                      u"dghData3D",
                      u"dghResizeWholeRightPart",
                      u"dghHighlightFocus",
                      u"dghClearSelection",
                      u"dghFitRowHeightToText",
                      u"dghAutoSortMarking",
                      u"dghMultiSortMarking",
                      u"dghEnterAsTab",
                      u"dghTraceColSizing",
                      u"dghIncSearch",
                      u"dghPreferIncSearch",
                      u"dghRowHighlight",
                      u"dghDblClickOptimizeColWidth",
                      u"dghDialogFind",
                      u"dghRecordMoving",
                      u"dghShowRecNo",
                      u"dghColumnResize",
                      u"dghColumnMove",
                      u"dghAutoFitRowHeight",
                      u"dghHotTrack",
                      u"dghExtendVertLines"})
            .Default(TDBGridKxOptions{dghFixed3D, dghHighlightFocus, dghClearSelection, dghDialogFind, dghColumnResize,
                                      dghColumnMove, dghExtendVertLines})
            .BoolProp(u"ParentColor", &G::ParentColor, &G::SetParentColor)
            .Default(false)
            .BoolProp(u"ParentFont", &G::ParentFont, &G::SetParentFont)
            .Default(true)
            .BoolProp(u"ReadOnly", &G::ReadOnly, &G::SetReadOnly)
            .Default(false)
            .IntProp(u"RowHeight", &G::RowHeight, &G::SetRowHeight)
            .Default(0)
            .IntProp(u"RowLines", &G::RowLines, &G::SetRowLines)
            .Default(0)
            .BoolProp(u"RowSizingAllowed", &G::RowSizingAllowed, &G::SetRowSizingAllowed)
            .Default(false)
            .BoolProp(u"SortLocal", &G::SortLocal, &G::SetSortLocal)
            .Default(false)
            .BoolProp(u"TabStop", &G::TabStop, &G::SetTabStop)
            .Default(true)
            .ClassProp<TImageList>(u"TitleImages", &G::TitleImages, &G::SetTitleImages)
            .Stored(false)
            .ClassProp<TDBGridKxDataGroupsKx>(u"DataGrouping", &G::DataGrouping)
            .ClassProp<TDBGridKxIndicatorTitle>(u"IndicatorTitle", &G::IndicatorTitle)
            .ClassProp<TDBGridKxPopupMenuParams>(u"PopupMenuParams", &G::PopupMenuParams)
            .ClassProp<TRowDetailPanelKx>(u"RowDetailPanel", &G::RowDetailPanel)
            .ClassProp<TGridRowPanelKx>(u"RowPanel", &G::RowPanel)
            .ClassProp<TDBGridSearchPanelKx>(u"SearchPanel", &G::SearchPanel)
            .ClassProp<TSTDBGridKxFilter>(u"STFilter", &G::STFilter, &G::SetSTFilter)
            .ClassProp<TDBGridKxSumList>(u"SumList", &G::SumList)
            .ClassProp<TDBGridTitleParamsKx>(u"TitleParams", &G::TitleParams)
            .ClassProp<TGridTreeViewParamsKx>(u"TreeViewParams", &G::TreeViewParams)
            .ClassProp<TVertDBGridKxScrollBar>(u"VertScrollBar", &G::VertScrollBar)
            .BoolProp(u"Visible", &G::Visible, &G::SetVisible)
            .Default(true)
            .Build();
    return Ref;
}

void TDBGridKx::Create(TComponent* AOwner) {
    TCustomDBGridKx::Create(AOwner);
    // Agrees with the default of true for TabStop in the table above; a grid with the value left
    // out of its saved form still becomes a tab stop.
    SetTabStop(true);
}

} // namespace kx
