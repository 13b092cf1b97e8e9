// DBGridKx.h: TCustomDBGridKx, the data grid control, and TDBGridKx, the same class with its
// properties published; their option sets and the small types the grid's parts share.
//
// The grid stands on TCustomDBAxisGridKx: columns are the base's bars, made through its New*
// factories as TDBGridColumnsKx of TDBGridColumnKx (dbgrid/DBGridColumnsKx.h). Construction and
// destruction run in two phases (Create/Destroy); the data source is detached first on the way out,
// so no dataset event reaches a half-destroyed grid.
// The option sets are coupled: dgRowSelect strips the editing options, dgColumnResize follows
// dghColumnResize + dghColumnMove both ways, dghExtendVertLines follows the line parameters'
// VertEmptySpaceStyle, IndicatorOptions mirrors dgIndicator and dghShowRecNo. While the grid loads,
// the couplings wait; AfterLoading (the base's Loaded) brings everything into line once.
// The shared style (TDBGridKxStyle) and center are process-wide and outlive every grid; the grid
// joins the style's change-notification list and leaves it in Destroy.
// Design-time paths stay inert (Designing() is false). The focus branch that the original took
// through an MDI frame window is left out: this platform has no frame windows.
#pragma once

#include "axisgrid/AxisGridDataLinkKx.h"
#include "axisgrid/DBAxisGridKx.h"
#include "axisgrid/GridDataGroupsOwnerKx.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/ui/DBGrid.h"

namespace kx {

class TCanvas;
class TChangeLink;
class TField;
class TPopupMenu;
class TStrings;
class TImageList;
class TList;
class TTimer;

// The column family (DBGridColumnsKx.h).
class TColumnKx;
class TDBGridColumnKx;
class TDBGridColumnsKx;
class TColumnTitleKx;
class TColumnDefValuesKx;
class TColumnsKxList;
class TDBGridDrawTitleCellParamsKx;
class TColumnFooterKx;

// The parts of later features (DBGridKxParts.h, DBGridKxParams.h).
class TDBGridKxStyle;
class TDBGridKxCenter;
class TGridRowPanelKx;
class TDBGridTitleParamsKx;
class TDBGridIndicatorParamsKx;
class TDBGridFooterParamsKx;
class TDBGridLineParamsKx;
class TBookmarkListKx;
class TDBGridMultiTitleTreeListKx;
class TDBGridKxSumList;
class TDBGridKxSelection;
class TGroupRowParamsKx;
class TDBGridKxDataHintParams;
class TGridDataGroupFooterColumnItemKx;
class TGroupFooterParamsKx;
class TSTDBGridKxFilter;
class TDBGridKxIndicatorTitle;
class TDBGridKxPopupMenuParams;
class TDBGridKxDataGroupsKx;
class TRowDetailPanelKx;
class TRowDetailPanelControlKx;
class TGridEmptyDataInfoKx;
class TGridTreeViewParamsKx;
class TDBGridSearchPanelKx;
class TDBGridSearchPanelControlKx;
class TInplaceFilterEditKx;
class TDBGridKxScrollBarPanelControl;
class THorzDBGridKxScrollBar;
class TVertDBGridKxScrollBar;

class TCustomDBGridKx;

enum class TDBGridKxOption : Byte {
    dghFixed3D,
    dghFrozen3D,
    dghFooter3D,
    dghData3D,
    dghResizeWholeRightPart,
    dghHighlightFocus,
    dghClearSelection,
    dghFitRowHeightToText,
    dghAutoSortMarking,
    dghMultiSortMarking,
    dghEnterAsTab,
    dghTraceColSizing,
    dghIncSearch,
    dghPreferIncSearch,
    dghRowHighlight,
    dghDblClickOptimizeColWidth,
    dghDialogFind,
    dghRecordMoving,
    dghShowRecNo,
    dghColumnResize,
    dghColumnMove,
    dghAutoFitRowHeight,
    dghHotTrack,
    dghExtendVertLines
};
using enum TDBGridKxOption;
using TDBGridKxOptions = TSet<TDBGridKxOption, 32>;

enum class TDBGridKxIndicatorOption : Byte { gioShowRowIndicatorKx, gioShowRecNoKx, gioShowRowselCheckboxesKx };
using enum TDBGridKxIndicatorOption;
using TDBGridKxIndicatorOptions = TSet<TDBGridKxIndicatorOption, 8>;

// The kinds of selection; gstNon is only ever the current kind, never an allowed one.
enum class TDBGridKxSelectionType : Byte { gstRecordBookmarks, gstRectangle, gstColumns, gstAll, gstNon };
using enum TDBGridKxSelectionType;
using TDBGridKxAllowedSelections = TSet<TDBGridKxSelectionType, 8>;

enum class TEditButtonsShowOptionKx : Byte {
    sebShowOnlyForCurCellKx,
    sebShowOnlyForCurRowKx,
    sebShowOnlyWhenGridActiveKx,
    sebShowOnlyWhenDataEditingKx
};
using enum TEditButtonsShowOptionKx;
using TEditButtonsShowOptionsKx = TSet<TEditButtonsShowOptionKx, 8>;

// The cell parameters of the data grid's columns; the unit keeps two shared ones (row heights and
// column texts).
class TColCellParamsKx : public TAxisColCellParamsKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
};

// The data grid's data link; the row model comes with the data rows.
class TGridDataLinkKx : public TAxisGridDataLinkKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
};

using TGetCellKxParamsEvent =
    TEvent<void(TObject* Sender, TColumnKx* Column, TFont* AFont, TColor& Background, TGridDrawState State)>;
using TMovedKxEvent = TEvent<void(TObject* Sender, int FromIndex, int ToIndex)>;
using TDBGridKxClickEvent = TEvent<void(TColumnKx* Column)>;
using TTitleKxClickEvent = TEvent<void(TObject* Sender, int ACol, TColumnKx* Column)>;
using TDBGridKxAdvDrawColumnDataEvent =
    TEvent<void(TCustomDBGridKx* Sender, TGridCoord Cell, TGridCoord AreaCell, TColumnKx* Column, const TRect& ARect,
                TColCellParamsKx* Params, bool& Processed)>;
using TDrawDataCellEvent = TEvent<void(TObject* Sender, const TRect& Rect, TField* Field, TGridDrawState State)>;
using TDrawColumnKxCellEvent =
    TEvent<void(TObject* Sender, const TRect& Rect, int DataCol, TColumnKx* Column, TGridDrawState State)>;
using TGetBtnKxParamsEvent = TEvent<void(TObject* Sender, TColumnKx* Column, TFont* AFont, TColor& Background,
                                         TSortMarkerKx& SortMarker, bool IsDown)>;
using TCheckTitleKxBtnEvent = TEvent<void(TObject* Sender, int ACol, TColumnKx* Column, bool& Enabled)>;
using TDBGridGetDrawTitleParamsEventKx = TEvent<void(TCustomDBGridKx* Grid, TDBGridDrawTitleCellParamsKx* Params)>;
using TDBGridDrawTitleEventKx = TEvent<void(TCustomDBGridKx* Grid, TCanvas* ACanvas, const TRect& ARect,
                                            TDBGridDrawTitleCellParamsKx* Params, bool& Processed)>;
using TDBGridKxFillSTFilterListValuesEvent =
    TEvent<void(TCustomDBGridKx* Sender, TColumnKx* Column, TStrings* Items, bool& Processed)>;
using TDBGridKxBuildIndicatorTitleMenu = TEvent<void(TCustomDBGridKx* Grid, TPopupMenu*& PopupMenu)>;
// The row detail panel: may it show, may it hide, has the current row one at all.
using TDBGridKxRowDetailPanelShowEventKx = TEvent<void(TCustomDBGridKx* Sender, bool& CanShow)>;
using TDBGridKxRowDetailPanelHideEventKx = TEvent<void(TCustomDBGridKx* Sender, bool& CanHide)>;
using TDBGridKxCheckRowHaveDetailPanelEventKx = TEvent<void(TCustomDBGridKx* Sender, bool& RowHaveDetailPanel)>;
// Answers whether the records may be (CheckOnly) or were moved before record ToRecNo at TreeLevel.
using TDBGridKxMoveRecordsEvent =
    TEvent<bool(TObject* Sender, TBookmarkListKx* BookmarkList, int ToRecNo, int TreeLevel, bool CheckOnly)>;
enum TSelectionChangeKind { sckClear, sckSelected, sckDeselected, sckSelectAll };
using TDBGridKxSelectionChangeEvent = TEvent<void(TObject* Sender, TSelectionChangeKind Kind)>;
// Item is the bookmark added (lnAdded) to or deleted (lnDeleted) from the selected rows.
using TDBGridKxSelectedRowsItemChangedEvent =
    TEvent<void(TObject* Sender, const TBookmark& Item, TListNotification Action)>;
using TDBGridKxDataGroupGetRowTextEvent =
    TEvent<void(TCustomDBGridKx* Sender, TGroupDataTreeNodeKx* GroupDataTreeNode, String& GroupRowText)>;
using TDBGridKxDataGroupGetRowParamsEvent =
    TEvent<void(TCustomDBGridKx* Sender, TGroupDataTreeNodeKx* GroupDataTreeNode, TGroupRowParamsKx* Params)>;
using TDBGridKxDataGroupGetFooterParamsEvent =
    TEvent<void(TCustomDBGridKx* Sender, TGroupDataTreeNodeKx* GroupDataTreeNode,
                TGridDataGroupFooterColumnItemKx* FooterColumnItem, TGroupFooterParamsKx* Params)>;
// CursorPos is in client coordinates, InCellCursorPos inside the cell.
using TDBGridKxHintShowPauseEvent =
    TEvent<void(TCustomDBGridKx* Sender, TPoint CursorPos, TGridCoord Cell, TPoint InCellCursorPos, TColumnKx* Column,
                int& HintPause, bool& Processed)>;
using TDBGridKxDataHintShowEvent =
    TEvent<void(TCustomDBGridKx* Sender, TPoint CursorPos, TGridCoord Cell, TPoint InCellCursorPos, TColumnKx* Column,
                TDBGridKxDataHintParams* Params, bool& Processed)>;
using TDataGroupFooterAggregateValueEventKx = TEvent<void(
    TCustomDBGridKx* Grid, TColumnKx* Column, TGridDataGroupFooterKx* GroupFooter, TGroupDataTreeNodeKx* GroupNode,
    Variant& AValue, TGridDataGroupFooterColumnItemKx* Item, bool& Processed)>;
using TDataGroupFooterFinalizeValueEventKx =
    TEvent<void(TCustomDBGridKx* Grid, TColumnKx* Column, TGridDataGroupFooterKx* GroupFooter, Variant& AValue,
                TGridDataGroupFooterColumnItemKx* Item, bool& Processed)>;
using TDataGroupFooterToDisplayTextEventKx =
    TEvent<void(TCustomDBGridKx* Grid, TColumnKx* Column, TGridDataGroupFooterKx* GroupFooter, const Variant& AValue,
                String& DisplayValue, TGridDataGroupFooterColumnItemKx* Item, bool& Processed)>;

// ---- the vertical row space (DBGridKxRows.cpp)
// The kind of area a grid cell lies in. vctAboveFooterKx is kept for the stored and published
// value list only: no row of the grid lies there, so GetCellAreaType never answers it.
enum class THorzCellAreaTypeKx : Byte { hctIndicatorKx, hctDataKx };
using enum THorzCellAreaTypeKx;
enum class TVertCellAreaTypeKx : Byte { vctTitleKx, vctSubTitleKx, vctDataKx, vctAboveFooterKx, vctFooterKx };
using enum TVertCellAreaTypeKx;
struct TCellAreaTypeKx {
    THorzCellAreaTypeKx HorzType = hctIndicatorKx;
    TVertCellAreaTypeKx VertType = vctTitleKx;
};

// One step of the mouse selection's auto-scroll: the directions (-1, 0, +1), the records moved per
// step and the timer interval in ms (0 is allowed; the grid timer runs it at 1 ms).
struct TSelectionAutoScrollStepKx {
    int VertDir = 0;
    int HorzDir = 0;
    int RowStep = 0;
    int Interval = 0;
};
// DataArea is the data rows' client rectangle; ColSelecting gives the column-selection rule.
TSelectionAutoScrollStepKx CalcSelectionAutoScrollStep(const TRect& DataArea, const TPoint& MousePos, bool ColSelecting,
                                                       bool RightToLeft);

using TGetRowHeightEventKx = TEvent<void(TObject* Sender, int& Height)>;

// The sum list's event (axisgrid/DBSumListKx.h), named here to keep that header out.
using TGetFieldDataEventKx = TEvent<void(TField* Sender, Variant& Value, bool& Handled)>;
using TGetFooterParamsEventKx =
    TEvent<void(TObject* Sender, int DataCol, int Row, TColumnKx* Column, TFont* AFont, TColor& Background,
                TAlignment& Alignment, TGridDrawState State, String& Text)>;
using TDrawFooterCellEventKx =
    TEvent<void(TObject* Sender, int DataCol, int Row, TColumnKx* Column, const TRect& ARect, TGridDrawState State)>;

class TCustomDBGridKx : public TCustomDBAxisGridKx, public IGridDataGroupsOwnerKx, public IMTEventReceiverKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TCustomDBGridKx();
    ~TCustomDBGridKx() override;
    void Create(TComponent* AOwner) override;
    void Destroy() override;
    // At run time the same as Create; the flag is for design-time tooling only.
    virtual void CreateNew(TComponent* AOwner, int Dummy);

    // ---- option sets (Options hides the base grid's; name TCustomGridKx::Options for those)
    TDBGridOptions Options() const { return FOptions; }
    void SetOptions(TDBGridOptions Value);
    TDBGridKxOptions OptionsKx() const { return FOptionsKx; }
    void SetOptionsKx(TDBGridKxOptions Value);
    TDBGridKxIndicatorOptions IndicatorOptions() const { return FIndicatorOptions; }
    void SetIndicatorOptions(TDBGridKxIndicatorOptions Value);
    TDBGridKxAllowedSelections AllowedSelections() const { return FAllowedSelections; }
    void SetAllowedSelections(TDBGridKxAllowedSelections Value);
    TGridEditActionsKx EditActions() const { return FEditActions; }
    void SetEditActions(TGridEditActionsKx Value) { FEditActions = Value; }
    TEditButtonsShowOptionsKx EditButtonsShowOptions() const { return FEditButtonsShowOptions; }
    void SetEditButtonsShowOptions(TEditButtonsShowOptionsKx Value);
    // Whether the indicator column is shown: the indicator, record numbers or row check boxes.
    bool IndicatorShown() const;

    // ---- settings
    bool AutoFitColWidths() const { return FAutoFitColWidths; }
    void SetAutoFitColWidths(bool Value);
    // Auto-fit in force: AutoFitColWidths outside design time.
    bool AutoFitInForce() const { return FAutoFitColWidths && !Designing(); }
    int ContraColCount() const { return FContraColCount; }
    void SetContraColCount(int Value);
    int FrozenCols() const { return FFrozenCols; }
    void SetFrozenCols(int Value);
    int MinAutoFitWidth() const { return FMinAutoFitWidth; }
    void SetMinAutoFitWidth(int Value);
    int FooterRowCount() const { return FFooterRowCount; }
    void SetFooterRowCount(int Value);
    int RowHeight() const { return FRowHeight; }
    void SetRowHeight(int Value);
    int RowLines() const { return FRowLines; }
    void SetRowLines(int Value);
    bool RowSizingAllowed() const { return FRowSizingAllowed; }
    void SetRowSizingAllowed(bool Value);
    bool SortLocal() const { return FSortLocal; }
    void SetSortLocal(bool Value) { FSortLocal = Value; }
    TColor EvenRowColor() const;
    void SetEvenRowColor(TColor Value);
    bool EvenRowColorStored() const { return FEvenRowColorStored; }
    TColor OddRowColor() const;
    void SetOddRowColor(TColor Value);
    bool OddRowColorStored() const { return FOddRowColorStored; }
    // The footer and title fonts are those of the footer and title parameters.
    TFont* FooterFont() const;
    void SetFooterFont(const TFont* Value);
    TImageList* TitleImages() const { return FTitleImages; }
    void SetTitleImages(TImageList* Value);
    // Read from old streams only; the footer look holds it.
    TColor FooterColor() const { return FFooterColor; }
    void SetFooterColor(TColor Value);
    // The base default row height without the horizontal line; a write sets every row to it.
    int DefaultRowHeight() const;
    void SetDefaultRowHeight(int Value);
    bool UpdateFields() const { return FUpdateFields; }
    void SetUpdateFields(bool Value) { FUpdateFields = Value; }
    bool TryUseMemTableInt() const { return FTryUseMemTableInt; }
    void SetTryUseMemTableInt(bool Value) { FTryUseMemTableInt = Value; }
    // Legacy settings, read from old streams only.
    int VTitleMargin() const { return FVTitleMargin; }
    void SetVTitleMargin(int Value) { FVTitleMargin = Value; }
    bool UseMultiTitle() const { return FUseMultiTitle; }
    void SetUseMultiTitle(bool Value);
    int TitleHeight() const { return FTitleHeight; }
    void SetTitleHeight(int Value) { FTitleHeight = Value; }
    int TitleLines() const { return FTitleLines; }
    void SetTitleLines(int Value) { FTitleLines = Value; }
    const String& LoadingModeText() const { return FLoadingModeText; }

    // ---- shared objects
    TDBGridKxStyle* Style() const { return FStyle; }
    void SetStyle(TDBGridKxStyle* Value);
    TDBGridKxCenter* Center() const { return FCenter; }
    void SetCenter(TDBGridKxCenter* Value);
    // Takes the process-wide style and joins its list; without one, reports a style change.
    void UseDefaultStyle();

    // ---- owned parts (made in Create in the documented order, freed in Destroy)
    TDBGridColumnsKx* Columns() const;
    void SetColumns(const TDBGridColumnsKx* Value);
    TColumnDefValuesKx* ColumnDefValues() const;
    void SetColumnDefValues(const TColumnDefValuesKx* Value);
    TDBGridLineParamsKx* GridLineParams() const;
    TGridDataLinkKx* DataLink() const;
    // Columns carrying a sort marker, in sort order; the list does not own them.
    TColumnsKxList* SortMarkedColumns() const { return FSortMarkedColumns; }
    TGridRowPanelKx* RowPanel() const { return FGridRowPanel; }
    TDBGridTitleParamsKx* TitleParams() const { return FTitleParams; }
    TDBGridIndicatorParamsKx* IndicatorParams() const { return FIndicatorParams; }
    TDBGridFooterParamsKx* FooterParams() const { return FFooterParams; }
    TBookmarkListKx* SelectedRows() const { return FBookmarks; }
    TDBGridMultiTitleTreeListKx* HeadTree() const { return FHeadTree; }
    TDBGridKxSumList* SumList() const { return FSumList; }
    void SetSumList(const TDBGridKxSumList* Value);
    TDBGridKxSelection* Selection() const { return FSelection; }
    TSTDBGridKxFilter* STFilter() const { return FSTFilter; }
    TDBGridKxIndicatorTitle* IndicatorTitle() const { return FIndicatorTitle; }
    TDBGridKxPopupMenuParams* PopupMenuParams() const { return FPopupMenuParams; }
    TDBGridKxDataGroupsKx* DataGrouping() const { return FDataGrouping; }
    TRowDetailPanelKx* RowDetailPanel() const { return FRowDetailPanel; }
    TRowDetailPanelControlKx* RowDetailPanelControl() const { return FRowDetailControl; }
    TGridEmptyDataInfoKx* EmptyDataInfo() const { return FEmptyDataInfo; }
    void SetEmptyDataInfo(const TGridEmptyDataInfoKx* Value);
    TGridTreeViewParamsKx* TreeViewParams() const { return FTreeViewParams; }
    TDBGridDrawTitleCellParamsKx* TitleCellDrawState() const { return FTitleCellDrawState; }
    TDBGridSearchPanelKx* SearchPanel() const { return FSearchPanel; }
    TDBGridSearchPanelControlKx* SearchPanelControl() const { return FSearchPanelControl; }
    TTimer* InplaceSearchTimer() const { return FInplaceSearchTimer; }

    // ---- column indexes
    // Grid column of data column 0: 1 while the indicator shows, else 0.
    int IndicatorOffset() const { return FIndicatorOffset; }
    // Neither checks the range; with the row panel active every data column is the panel column.
    int DataToRawColumn(int DataCol) const;
    int RawToDataColumn(int RawCol) const { return RawCol - FIndicatorOffset; }
    // The column bound to the field; nullptr when none is.
    TColumnKx* GetFieldColumns(const String& FieldName) const;

    // ---- operations
    // Whether the grid, or its cell editor, has the focus; when the grid may take it, it does.
    bool GridOrEditorFocused();
    // Asks before deleting records when dgConfirmDelete is set; False only when the user cancels.
    virtual bool ConfirmDeleteRecords();
    virtual void DefaultApplySorting();
    // With dghAutoSortMarking: OnSortMarkingChanged, else DefaultApplySorting.
    virtual void SortMarkingChanged();
    // Sets every data row to its height (GetDataRowHeight).
    virtual void UpdateAllDataRowHeights();
    // Every title loses its marker and rank, inside one update of the columns.
    virtual void ClearSortMarkers();
    // Rebuilds SortMarkedColumns from the titles' ranks (empty places where no column claims one).
    void SetSortMarkedColumns();
    virtual bool IsDrawEditButton(TColumnKx* Column, int ARow);
    virtual bool IsUseMultiTitle() { return FUseMultiTitle; }
    virtual bool UseExtendedScrolling();
    // Keeps the same data column current after the indicator appeared or disappeared.
    virtual void KeepColumnOnIndicatorChange(TDBGridOptions OldOptions);
    // Grid column of the first data column after the fixed (indicator and frozen) ones.
    int FirstDataRawColumn() const;
    void StartLoadingStatus(const String& LoadingCaption, int RenderDuration, bool ShowCaption) {}
    void FinishLoadingStatus(int RenderDuration) {}

    // ---- line widths of the data grid's options
    bool HasGridLines(bool Horizontal) const override;
    int HorzLineWidth() const override;
    int VertLineWidth() const override;
    int ColWidthWithoutLine(int ACol) const;
    void SetColWidthWithLines(int ACol, int Width);
    int RowHeightWithoutLine(int ARow) const;
    void SetRowHeightWithLines(int ARow, int Height);

    // ---- the grouping model's grid
    IMemTableKx* GroupingMemTable() override { return IntMemTable(); }
    TDataSet* GroupingDataSet() override;
    bool GroupingLoading() override { return ComponentState().Contains(csLoading); }
    TColor GroupingColor() override { return Color(); }
    TFont* GroupingFont() override { return Font(); }
    TGroupingColumnsKx GroupingColumns() override;
    TField* ColumnField(TPersistent* Column) override;
    String ColumnFieldName(TPersistent* Column) override;
    String ColumnDisplayFormat(TPersistent* Column) override;
    void Invalidate() override { TCustomDBAxisGridKx::Invalidate(); }
    void RelayoutWithGroupPanel() override { LayoutChangedNotify(); }
    void LayoutChangedNotify() override { TCustomDBAxisGridKx::LayoutChangedNotify(); }
    void NotifyDesignerModified() override {}
    void GroupFlatListChanged() override;
    void UpdateDataRowHeight(int DataRow) override;
    int CalcGroupNodeRowHeight(TGroupDataTreeNodeKx* Node) override;
    int CalcDataRowHeight() override;
    void SetRecordGroupExpanded(int ViewRecNo, bool Expanded) override {}
    bool InternalUpdatingDatasetPos() override { return FInternalUpdatingDatasetPos; }
    void SetInternalUpdatingDatasetPos(bool Value) override { FInternalUpdatingDatasetPos = Value; }
    bool IsCurrentRowSelected() override { return false; }
    bool FireDataGroupFooterAggregateValue(TPersistent* Column, TGridDataGroupFooterKx* Footer,
                                           TGroupDataTreeNodeKx* Node, Variant& AValue,
                                           TGridDataGroupFooterColumnItemKx* Item) override;
    bool FireDataGroupFooterFinalizeValue(TPersistent* Column, TGridDataGroupFooterKx* Footer, Variant& AValue,
                                          TGridDataGroupFooterColumnItemKx* Item) override;
    bool FireDataGroupFooterToDisplayText(TPersistent* Column, TGridDataGroupFooterKx* Footer, const Variant& AValue,
                                          String& DisplayValue, TGridDataGroupFooterColumnItemKx* Item) override;

    // ---- overrides of the base's hooks
    TGridAxisBarsKx* NewAxisBars() override;
    TAxisBarDefValuesKx* NewAxisBarDefValues() override;
    TAxisGridDataLinkKx* NewDataLink() override;
    TAxisColCellParamsKx* NewColCellParams() override;
    TGridLineColorsKx* NewGridLineColors() override;
    String BarsPropertyName() override { return u"Columns"; }
    TAlignment DefaultTitleAlignment() override;
    TColor DefaultTitleColor() override;
    bool Fixed3D() override { return FOptionsKx.Contains(dghFixed3D); }
    TSortMarkerStyleKx DefaultSortMarkerStyle() override;
    // A cell button the mouse is not over: opaque in the focused cell (or the current row under
    // dghRowHighlight), else faded by 80 percent, 30 while the cell is hot.
    int InCellButtonTransparency(const TGridCoord& Cell, TEditButtonKx* Button, TAxisBarKx* Bar) override;
    // Title-type cells: a pressed one always themed.
    void FillCellBackground(TGridCellFillStyleKx Style, const TRect& ARect, bool Pressed, bool Selected,
                            const TRect* ClipRect, TColor Color) override;
    TAxisBarKx* TitleBarAtPos(int X, int Y) override;
    bool BarCellEditable(int Index) override;
    bool ColCanTakeFocus(int ACol) override;
    void DataCellHook(TAxisBarKx* Bar) override;
    void DrawStyleChanged() override;
    int GetSelectedIndex() override;
    void SetSelectedIndex(int Value) override;
    void SetDataSource(TDataSource* Value) override;
    void ResetInplaceEditor() override;
    TGridScrollBarKx* NewScrollBar(TScrollBarKind Kind) override;
    // The base's scroll-bar settings as the data grid's; assigning copies.
    THorzDBGridKxScrollBar* HorzScrollBar() const;
    void SetHorzScrollBar(const THorzDBGridKxScrollBar* Value);
    TVertDBGridKxScrollBar* VertScrollBar() const;
    void SetVertScrollBar(const TVertDBGridKxScrollBar* Value);
    TGridScrollBarPanelControlKx* NewHorzScrollBarPanel() override;
    TGridScrollBarPanelControlKx* NewVertScrollBarPanel() override;
    TDBGridKxScrollBarPanelControl* HorzScrollBarPanel() const;
    TDBGridKxScrollBarPanelControl* VertScrollBarPanel() const;
    // The search panel's settings object, named "SearchPanel" by the grid.
    virtual TDBGridSearchPanelKx* CreateSearchPanel();
    // Not stored; the grid's own font until assigned.
    TFont* GetTitleFont() override;
    void SetTitleFont(TFont* Value) override;

    // ---- data rows and dataset synchronisation (DBGridKxRows.cpp)
    // Rows: the title rows, the filter row (fixed, also frozen), the data rows (rolling, data row N
    // is grid row TopDataOffset + N) and the footer rows (contra). Table mode (the grid holds the
    // table's IMemTableKx): one data row per view row, read in place by instant reads. Record-buffer
    // mode: the data rows are the data link's window, read by making one its active record.
    virtual int TitleRowCount() const;
    virtual int FilterRowCount() const;
    int TopDataOffset() const { return TitleRowCount() + FilterRowCount(); }
    int DataRowCount() const { return RowCount() - TopDataOffset(); }
    // The column footer rows first, then one per visible group footer.
    virtual int FullFooterRowCount() const;
    TGridRect DataBox() const;
    TRect DataRect();
    // Raises EInvalidGridOperationKx ("algorithm error") for a row that cannot exist.
    TCellAreaTypeKx GetCellAreaType(int ACol, int ARow, int& AreaCol, int& AreaRow);
    bool GroupingWorks() const;
    // Takes or lets go of the dataset's table interface and registers with the table.
    void UpdateMemTableLink();
    void HandleMemTableEvent(int RowNum, TMTViewEventTypeKx Event, int OldRowNum) override;
    // 0 with an inactive link; data row + 1 in table mode; else the record number of that row.
    int DataRowToRecNo(int DataRow);
    virtual bool IsActiveRecordRow(int DataRow);
    int InstantReadRecordCount();
    TGroupDataTreeNodeKx* InstantReadCurDataNode() const;
    // A strict pair: every read of a row that is not the current one goes between them.
    virtual void InstantReadRecordEnter(int DataRow);
    virtual void InstantReadRecordLeave();
    // Runs Read with the data row readable; left again whatever Read throws.
    template <class F> void InstantReadRow(int DataRow, F&& Read) {
        InstantReadRecordEnter(DataRow);
        TScopeExit Leave([this] { InstantReadRecordLeave(); });
        Read();
    }
    // Row count, frozen and contra rows, footer heights and the current row in table mode.
    virtual void RecalcDataRows();
    virtual int GetDataRowHeight(int DataRow);
    virtual int CalcRecordRowHeight();
    int MoveBy(int Distance);
    bool Bof();
    bool Eof();
    void CancelEditing() override;
    void SaveBookmark();
    void RestoreBookmark();
    void SaveVertPos(const String& KeyFieldNames);
    void RestoreVertPos(const String& KeyFieldNames);
    // The mouse selection's timer step with the mouse at MousePos (client coordinates).
    virtual void SelectionAutoScroll(const TPoint& MousePos, bool ColSelecting, bool RectSelecting);
    void SyncWithActiveRecord(int Distance);
    bool WholeGridChanged() const { return FWholeGridChanged; }
    bool FetchingRecords() const { return FFetchingRecords; }
    TGetRowHeightEventKx OnGetRowHeight;

    // ---- events
    TGetCellKxParamsEvent OnGetCellParams;
    TMovedKxEvent OnColumnMoved;
    TDBGridKxClickEvent OnCellClick;
    TNotifyEvent OnColEnter;
    TNotifyEvent OnColExit;
    TNotifyEvent OnColWidthsChanged;
    TNotifyEvent OnSelectionChanged;
    TNotifyEvent OnSortMarkingChanged;
    TNotifyEvent OnTopLeftChanged;
    TTitleKxClickEvent OnTitleBtnClick;
    TDBGridKxClickEvent OnTitleClick;
    TDataGroupFooterAggregateValueEventKx OnDataGroupFooterAggregateValue;
    TDataGroupFooterFinalizeValueEventKx OnDataGroupFooterFinalizeValue;
    TDataGroupFooterToDisplayTextEventKx OnDataGroupFooterToDisplayText;
    // Fired by the features that own them (cell and title drawing, the title buttons, the filter
    // lists, the indicator title, the row detail panel); declared here for handlers to attach.
    TDBGridKxAdvDrawColumnDataEvent OnAdvDrawDataCell;
    TDrawDataCellEvent OnDrawDataCell;
    TDrawColumnKxCellEvent OnDrawColumnCell;
    TGetBtnKxParamsEvent OnGetBtnParams;
    TCheckTitleKxBtnEvent OnCheckButton;
    TDBGridGetDrawTitleParamsEventKx OnGetTitleParams;
    TDBGridDrawTitleEventKx OnDrawTitleCell;
    TNotifyEvent OnApplyFilter;
    TDBGridKxFillSTFilterListValuesEvent OnFillSTFilterListValues;
    TDBGridKxBuildIndicatorTitleMenu OnBuildIndicatorTitleMenu;
    TGridKxCellMouseEvent OnIndicatorTitleMouseDown;
    TDBGridKxRowDetailPanelShowEventKx OnRowDetailPanelShow;
    TDBGridKxRowDetailPanelHideEventKx OnRowDetailPanelHide;
    TDBGridKxCheckRowHaveDetailPanelEventKx OnCheckRowHaveDetailPanel;
    TNotifyEvent OnActiveGroupingStructChanged;
    TDBGridKxMoveRecordsEvent OnMoveRecords;
    TDBGridKxSelectionChangeEvent OnSelectionChange;
    TDBGridKxSelectedRowsItemChangedEvent OnSelectedRowsItemChanged;
    TDBGridKxDataGroupGetRowTextEvent OnDataGroupGetRowText;
    TDBGridKxDataGroupGetRowParamsEvent OnDataGroupGetRowParams;
    TDBGridKxDataGroupGetFooterParamsEvent OnDataGroupGetFooterParams;
    TDBGridKxHintShowPauseEvent OnHintShowPause;
    TDBGridKxDataHintShowEvent OnDataHintShow;

    // ---- footers (DBGridKxFooters.cpp; the footer row order is in DBGridKxFooters.h)
    // The text of Column's footer in footer row Row.
    virtual String GetFooterValue(int Row, TColumnKx* Column);
    // The text part of a footer cell: its text, alignment and background through OnGetFooterParams.
    virtual void DefaultDrawFooterCell(const TRect& ARect, int DataCol, int Row, TColumnKx* Column,
                                       TGridDrawState State);
    virtual void GetFooterParams(int DataCol, int Row, TColumnKx* Column, TFont* AFont, TColor& Background,
                                 TAlignment& Alignment, TGridDrawState State, String& Text);
    // Repaints the footer rows.
    void InvalidateFooter();
    // Stored in the sum list.
    TGetFieldDataEventKx OnSumListGetFieldData() const;
    void SetOnSumListGetFieldData(const TGetFieldDataEventKx& Value);
    TGetFooterParamsEventKx OnGetFooterParams;
    TDrawFooterCellEventKx OnDrawFooterCell;
    TNotifyEvent OnSumListRecalcAll;
    TNotifyEvent OnSumListAfterRecalcAll;

protected:
    // The base's Loaded and Notification are the grid's AfterLoading and ComponentRemoved.
    void Loaded() override { AfterLoading(); }
    void Notification(TComponent* AComponent, TOperation Operation) override {
        ComponentRemoved(AComponent, Operation);
    }
    virtual void AfterLoading();
    virtual void ComponentRemoved(TComponent* AComponent, TOperation Operation);
    // ---- dataset events (DBGridKxRows.cpp)
    void DataLinkActiveChanged(bool Active) override;
    void HandleDataSetChanged() override;
    void HandleDataSetScrolled(int Distance) override;
    void FetchRecordsForView();
    void DefineProperties(TFiler* Filer) override;
    // Of the grid's children only the row detail control is written; reading gives the streamed
    // one the grid's own control instead of a new one.
    void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
    void ReadState(TReader& Reader) override;
    void DoExit() override;
    void ChangeScale(int M, int D) override;
    // The title and footer fonts that follow the grid's font take it again.
    void CMFontChanged(TMessage& Message) override;

    // The write of Options.
    virtual void ApplyOptions(TDBGridOptions NewOptions);
    // Couples dgColumnResize with dghColumnResize + dghColumnMove; see the file head.
    void SyncColumnResizeOptions(TDBGridOptions NewOptions, TDBGridKxOptions NewOptionsKx);
    bool Loading() const { return ComponentState().Contains(csLoading); }
    bool Destroying() const { return ComponentState().Contains(csDestroying); }

private:
    // An identifier (a colour name) or an integer.
    void ReadFooterColor(TReader& Reader);
    void BringCountsIntoRange();
    // Group, level and footer fonts of their own scale with the grid.
    void ScaleGroupingFonts(int M, int D);
    // Runs Body inside one update of the columns, ended also when Body raises.
    template <class F> void InColumnsUpdate(F&& Body) {
        TGridAxisBarsKx* Cols = AxisBars();
        Cols->BeginUpdate();
        try {
            Body();
        } catch (...) {
            Cols->EndUpdate();
            throw;
        }
        Cols->EndUpdate();
    }
    // Rows in SelectedRows, for the delete confirmation.
    int SelectedRowCount() const;
    // Repaints when the changed list is the title image list.
    void TitleImageListChanged(TObject* Sender);
    // The in-place search ends; the search itself comes with the searching feature.
    void InplaceSearchTimerElapsed(TObject* Sender);
    void CheckContraColCount(int Value);
    void SyncVertEmptySpaceStyle(TDBGridKxOptions Old);
    // Leaves the sort marker on the first sort-marked column only, clearing from the last.
    void KeepFirstSortMarker();
    void ResetAllSelection();
    // ---- footers
    void HookSumList();
    void SumListChanged(TObject* Sender);
    void SumListRecalcAll(TObject* Sender);
    void SumListAfterRecalcAll(TObject* Sender);
    TDataSet* FooterDataSet() const;
    String TotalFooterText(TColumnFooterKx& Footer, TColumnKx& Column);
    String CountFooterText(TColumnFooterKx& Footer);
    String FieldValueFooterText(TColumnFooterKx& Footer);

    TDBGridKxStyle* FStyle = nullptr;   // shared; the grid is in its notification list
    TDBGridKxCenter* FCenter = nullptr; // shared
    TGridRowPanelKx* FGridRowPanel = nullptr;
    TDBGridTitleParamsKx* FTitleParams = nullptr;
    TDBGridIndicatorParamsKx* FIndicatorParams = nullptr;
    TDBGridFooterParamsKx* FFooterParams = nullptr;
    TBookmarkListKx* FBookmarks = nullptr;
    TDBGridMultiTitleTreeListKx* FHeadTree = nullptr;
    TDBGridKxSumList* FSumList = nullptr;
    TColumnsKxList* FSortMarkedColumns = nullptr;
    TDBGridKxSelection* FSelection = nullptr;
    TDBGridKxSelection* FSearchFilterSelection = nullptr;
    TGroupRowParamsKx* FGroupRowParams = nullptr;
    TGroupFooterParamsKx* FGroupFooterParams = nullptr;
    TSTDBGridKxFilter* FSTFilter = nullptr;
    TChangeLink* FTitleImageChangeLink = nullptr;
    TDBGridKxIndicatorTitle* FIndicatorTitle = nullptr;
    TDBGridKxPopupMenuParams* FPopupMenuParams = nullptr;
    TDBGridKxDataGroupsKx* FDataGrouping = nullptr;
    TOwnedPtr<TList> FDrawnGroupList; // TList is complete where the grid is made and freed
    TOwnedPtr<TList> FInstantReadDataNodes;
    TRowDetailPanelKx* FRowDetailPanel = nullptr;
    TRowDetailPanelControlKx* FRowDetailControl = nullptr; // child control; the grid owns it
    TGridEmptyDataInfoKx* FEmptyDataInfo = nullptr;
    TGridTreeViewParamsKx* FTreeViewParams = nullptr;
    TDBGridDrawTitleCellParamsKx* FTitleCellDrawState = nullptr;
    TOwnedPtr<TList> FHighlightTextParamsList;
    TDBGridSearchPanelKx* FSearchPanel = nullptr;
    TTimer* FInplaceSearchTimer = nullptr;                      // owned by the grid as component
    TDBGridSearchPanelControlKx* FSearchPanelControl = nullptr; // child control; the grid owns it
    TImageList* FTitleImages = nullptr;                         // free notification clears it
    TColor FFooterColor = clWindow;

    TDBGridOptions FOptions;
    TDBGridKxOptions FOptionsKx;
    TDBGridKxIndicatorOptions FIndicatorOptions;
    TDBGridKxAllowedSelections FAllowedSelections;
    TEditButtonsShowOptionsKx FEditButtonsShowOptions;
    TGridEditActionsKx FEditActions;
    Byte FIndicatorOffset = 1;
    bool FUpdateFields = true;
    bool FTryUseMemTableInt = true;
    bool FAutoFitColWidths = false;
    int FContraColCount = 0;
    int FFrozenCols = 0;
    int FMinAutoFitWidth = 0;
    int FFooterRowCount = 0;
    int FRowHeight = 0;
    int FRowLines = 0;
    bool FRowSizingAllowed = false;
    bool FSortLocal = false;
    TColor FEvenRowColor = clWindow;
    TColor FOddRowColor = clWindow;
    bool FEvenRowColorStored = false;
    bool FOddRowColorStored = false;
    int FPressedCol = -1;
    int FPressedDataCol = -1;
    int FOldActiveRecord = -1;
    bool FTopLeftVisible = true;
    int FTitleHeightFull = 0;
    int FHTitleMargin = 0;
    bool FDefaultRowChanged = false;
    int FVTitleMargin = 0;
    bool FUseMultiTitle = false;
    int FTitleHeight = 0;
    int FTitleLines = 0;
    bool FInternalUpdatingDatasetPos = false;
    // ---- data rows and dataset synchronisation
    bool FFetchingRecords = false;
    bool FWholeGridChanged = false;
    bool FColWidthsChanged = false;
    bool FLockAutoShowCurCell = false;
    bool FSuppressDataSetChanged = false;
    bool FSumListRecalcing = false;
    int FLockRowPosFromDatasetPos = 0;
    TBookmark FLockedBookmark;
    int FLookedOffset = 0;
    Variant FLookedKeyValue;
    bool FCreatedByCreateNew = false; // read by design-time tooling only
    String FLoadingModeText;
    int FLoadingModeCallCount = 0;
    bool FShowingLoadingMode = false;
};

// The grid with its properties published; forms place this one.
class TDBGridKx : public TCustomDBGridKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TComponent* AOwner) override;
};

// A process-wide count of nested busy sections: the hourglass shows while it is above 0. An end
// without a begin changes nothing.
void BeginGridBusyCursor();
void EndGridBusyCursor();
int GridBusyCursorCount();

} // namespace kx
