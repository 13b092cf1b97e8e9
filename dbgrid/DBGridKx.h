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
#include "platform/ui/DBGridOptions.h"

#include <utility>
#include <vector>

namespace kx {

class TCanvas;
class TChangeLink;
class TField;
class TPopupMenu;
class TStrings;
class TImageList;
class TList;
class TTimer;
struct THintInfo;
struct TThemedElementDetails;

// The column family (DBGridColumnsKx.h).
class TColumnKx;
class TDBGridColumnKx;
class TDBGridColumnsKx;
class TColumnTitleKx;
class TColumnDefValuesKx;
class TColumnsKxList;
class TDBGridDrawTitleCellParamsKx;
class TColumnFooterKx;

// The features' parts and look parameters (DBGridKxParts.h, DBGridKxParams.h).
class TDBGridKxStyle;
class TDBGridKxCenter;
class TGridRowPanelKx;
class TDBGridTitleParamsKx;
class TDBGridIndicatorParamsKx;
class TDBGridFooterParamsKx;
class TDBGridLineParamsKx;
class TBookmarkListKx;
class TDBGridMultiTitleNodeKx;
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
class TDBGridBackgroundDataKx;
class TDBGridSearchPanelKx;
class TCustomSearchPanelControlKx;
class TGridHighlightTextParamsKx;
class TInplaceFilterEditKx;
class TSTColumnFilterKx;
class TCustomListboxKx;
class TCustomForm;
class TDropDownFormSysParams;
class TDynVarsKx;
class TCustomDBGridKxScrollBarPanelControl;
class THorzDBGridKxScrollBar;
class TVertDBGridKxScrollBar;

class TCustomDBGridKx;

// ---- record navigator
enum class TNavigateBtnKx : Byte;
// Processed set by the handler keeps the navigator from acting on the dataset.
using TDBGridKxNavigatorPanelButtonClickEvent =
    TEvent<void(TCustomDBGridKx* Grid, TNavigateBtnKx Button, bool& Processed)>;

// ---- multi-level titles: a column of the grid and its leaf in the title tree.
struct TLeafColKx {
    TDBGridMultiTitleNodeKx* FLeaf = nullptr;
    TColumnKx* FColumn = nullptr;
};

// The searching feature's names (also declared where they are defined).
class TMemTableFilterItemKx;
using TCheckColumnValueAcceptEventKx = TEvent<void(TColumnKx* Column, bool& Accept)>;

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
// The data hint that OnDataHintShow handlers fill; the grid makes one for each data-cell hint.
class TDBGridKxDataHintParams : public TDBAxisGridDataHintParamsKx {};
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

// Where a pop-up menu is asked for: the point (client coordinates), the cell under it ((-1, -1)
// outside the cells) and the point inside it, the cell's area and its place in the area, whether
// the cell editor shows, the column of a data-area point and the group node of its row.
struct TDBGridKxCellPopupPlaceKx {
    TPoint MousePos;
    TGridCoord Cell{-1, -1};
    TPoint InCellMousePos;
    bool InArea = false; // AreaType and InAreaCell are meaningful
    TCellAreaTypeKx AreaType;
    TGridCoord InAreaCell{-1, -1};
    bool InplaceEditorVisible = false;
    TColumnKx* Column = nullptr;
    TGroupDataTreeNodeKx* GroupDataNode = nullptr;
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
using TSumListGetFieldDataEventKx = TEvent<void(TField* Sender, Variant& Value, bool& Handled)>;
using TGetFooterParamsEventKx =
    TEvent<void(TObject* Sender, int DataCol, int Row, TColumnKx* Column, TFont* AFont, TColor& Background,
                TAlignment& Alignment, TGridDrawState State, String& Text)>;
using TDrawFooterCellEventKx =
    TEvent<void(TObject* Sender, int DataCol, int Row, TColumnKx* Column, const TRect& ARect, TGridDrawState State)>;

// The data grid's own gesture state, beside the base grid's TGridStateKx.
enum class TDBGridKxState : Byte {
    dgsNormal,
    dgsRowSelecting,
    dgsColSelecting,
    dgsRectSelecting,
    dgsPosTracing,
    dgsTitleDown,
    dgsColSizing,
    dgsRowMoving,
    dgsTitleFilterButtonDown,
    dgsGroupPanelTitleMoving,
    dgsGroupPanelTitleDown
};
using enum TDBGridKxState;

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
    // Forward to the title parameters (VTitleMargin, MultiTitle); old streams hold them as the
    // grid's own, read and never written.
    int VTitleMargin() const;
    void SetVTitleMargin(int Value);
    bool UseMultiTitle() const;
    void SetUseMultiTitle(bool Value);
    // The title parameters' RowHeight and RowLines.
    int TitleHeight() const;
    void SetTitleHeight(int Value);
    int TitleLines() const;
    void SetTitleLines(int Value);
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
    // Copies the source; while loading, no source switches the row panel on.
    void SetRowPanel(const TGridRowPanelKx* Value);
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
    // ---- row detail panel
    // Places the control under the current row (or hides it) and sets that row's height.
    virtual void PlaceRowDetailControl();
    // The plus or minus sign at the left of ARect (a data row's first cell) for grid row ARow; the
    // width taken, 0 while the panel is not active.
    virtual int DrawRowDetailPanelSign(const TRect& ARect, int ARow, TGridDrawState AState, TColor Background);
    // InCellPos is relative to CellRect, the cell of Column.
    virtual bool RowDetailPanelSignHitTest(const TPoint& InCellPos, const TRect& CellRect, TColumnKx* Column);
    // Client point P.
    virtual bool MouseOverRowDetailPanelSign(const TPoint& P);
    // Active, as OnCheckRowHaveDetailPanel leaves it for the current record.
    bool CurrentRowHasDetailPanel();
    // The panel's ActiveControl, else its first focusable tab stop.
    void FocusRowDetailPanel();
    // The panel's height for grid row ARow while it is open there, else 0.
    int RowDetailPanelExtraHeight(int ARow) const;
    // Places the control after an open or close, scrolls and repaints.
    void RowDetailPanelVisibleChanged();
    // After opening: scrolls up until the panel's bottom shows, never past the current row's top.
    void ScrollToShowRowDetailPanel();
    TGridEmptyDataInfoKx* EmptyDataInfo() const { return FEmptyDataInfo; }
    void SetEmptyDataInfo(const TGridEmptyDataInfoKx* Value);
    TGridTreeViewParamsKx* TreeViewParams() const { return FTreeViewParams; }
    TDBGridDrawTitleCellParamsKx* TitleCellDrawState() const { return FTitleCellDrawState; }
    TDBGridSearchPanelKx* SearchPanel() const { return FSearchPanel; }
    TCustomSearchPanelControlKx* SearchPanelControl() const { return FSearchPanelControl; }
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
    // UseMultiTitle, unless the row panel is active.
    virtual bool IsUseMultiTitle();
    virtual bool UseExtendedScrolling();
    // Keeps the same data column current after the indicator appeared or disappeared.
    virtual void KeepColumnOnIndicatorChange(TDBGridOptions OldOptions);
    // Grid column of the first data column after the fixed (indicator and frozen) ones.
    int FirstDataRawColumn() const;
    void StartLoadingStatus(const String& LoadingCaption, int RenderDuration, bool ShowCaption) {}
    void FinishLoadingStatus(int RenderDuration) {}

    // ---- in-place editing and the character path (DBGridKxEdit*.cpp)
    TInplaceEdit* NewInplaceEditor() override;
    // Never on a group row or footer, in a check-box column or while an in-place search runs;
    // otherwise CanEditCurrentCell.
    bool CellEditAllowed() override;
    // Update allowed, or the dataset inserting; with no current record (past the record count)
    // and no insert allowed, append decides. The columns' CanModify and the editor consult it.
    virtual bool AllowedOperationsPermitEdit();
    bool AllowsDataUpdate() override { return AllowedOperationsPermitEdit(); }
    // The axis grid's answer; not while a selection hides the editor (SelectionHidesEditor), an
    // in-place search runs or the current row is a group row or footer.
    bool EditorCanBeShown() override;
    // A selection is shown that dghClearSelection clears on the next click, in a grid that may
    // select rectangles: the editor stays hidden under it.
    bool SelectionHidesEditor() const;
    // False while the filter row is edited: nothing shows the editor by itself then.
    virtual bool EditorModeAllowed();
    String CellEditMask(int ACol, int ARow) override;
    String CellEditText(int ACol, int ARow) override;
    // The editor shows when dgAlwaysShowEditor is set, else it hides.
    virtual void UpdateEditorShowing();
    void RefreshBarsAfterEdit() override;
    // The current cell follows the dataset's current record; the editor reloads when its field's
    // text changed underneath.
    virtual void FollowActiveRecord();
    // The current column's value (a lookup column's key values) from the previous record.
    virtual void SetValueFromPrevRecord();
    void EditHolderKeyPressHook(TWinControl* Editor, Char& Key) override;
    // The typed character being processed, both units of a surrogate pair; empty outside WM_CHAR.
    const String& GetCompleteKeyPress() const { return FCompleteKeyPress; }

    // ---- line widths of the data grid's options
    bool HasGridLines(bool Horizontal) const override;
    int HorzLineWidth() const override;
    int VertLineWidth() const override;
    int ColWidthWithoutLine(int ACol) const;
    void SetColWidthWithLines(int ACol, int Width);
    int RowHeightWithoutLine(int ARow) const;
    // Height is without the line; the row with its line is at most GridMaxRowExtent.
    void SetRowHeightWithLines(int ARow, int Height);
    // A row height without its line, worked out in 64 bits, bounded so that the row with its line
    // is at most GridMaxRowExtent.
    int BoundRowHeight(long long Height) const;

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
    // The layout rebuilt around the panel's boxes and its strip.
    void RelayoutWithGroupPanel() override;
    void LayoutChangedNotify() override { TCustomDBAxisGridKx::LayoutChangedNotify(); }
    void NotifyDesignerModified() override {}
    void GroupFlatListChanged() override;
    void UpdateDataRowHeight(int DataRow) override;
    int CalcGroupNodeRowHeight(TGroupDataTreeNodeKx* Node) override;
    int CalcDataRowHeight() override;
    void SetRecordGroupExpanded(int ViewRecNo, bool Expanded) override;
    bool InternalUpdatingDatasetPos() override { return FInternalUpdatingDatasetPos; }
    void SetInternalUpdatingDatasetPos(bool Value) override { FInternalUpdatingDatasetPos = Value; }
    bool IsCurrentRowSelected() override { return false; }
    // Only the grid's own event computes footer values: without it the model keeps the built-in
    // values row by row instead of recomputing every group on each row change.
    bool DataGroupFooterAggregateEventAssigned() override { return static_cast<bool>(OnDataGroupFooterAggregateValue); }
    bool FireDataGroupFooterAggregateValue(TPersistent* Column, TGridDataGroupFooterKx* Footer,
                                           TGroupDataTreeNodeKx* Node, Variant& AValue,
                                           TGridDataGroupFooterColumnItemKx* Item) override;
    bool FireDataGroupFooterFinalizeValue(TPersistent* Column, TGridDataGroupFooterKx* Footer, Variant& AValue,
                                          TGridDataGroupFooterColumnItemKx* Item) override;
    bool FireDataGroupFooterToDisplayText(TPersistent* Column, TGridDataGroupFooterKx* Footer, const Variant& AValue,
                                          String& DisplayValue, TGridDataGroupFooterColumnItemKx* Item) override;

    // ---- the grouping view (DBGridKxGrouping.cpp)
    // The model's activity and structure changes: the rows follow, the layout is rebuilt and
    // OnActiveGroupingStructChanged is raised.
    void GroupingActiveChanged();
    void GroupingStructureChanged();
    // Scrolls the current row into view: after the rows were laid out anew around it, and for a key
    // that edits it.
    void ShowCurrentRow();
    TGroupDataTreeNodeKx* CurGroupDataNode() const { return FCurGroupDataNode; }
    bool CurGroupDataListBof() const { return FCurGroupDataListBof; }
    bool CurGroupDataListEof() const { return FCurGroupDataListEof; }
    // Makes Node current when it is shown (expanding the groups above it) and moves the dataset.
    void SetCurGroupDataNode(TGroupDataTreeNodeKx* Node, bool MoveAnchor);
    // Node or, when its path is closed, the nearest of its groups that is shown.
    void GotoVisibleGroupNode(TGroupDataTreeNodeKx* Node, bool MoveAnchor);
    virtual void SyncDataSetPosWithGroupNode();
    virtual void SyncGroupNodeWithDataSet();
    // The distance moved in the flat list; 0 when a move past the last record added one.
    int MoveByInGroupView(int Distance, bool CanAppend);
    // Keys on a group row and on a group-footer row; true when the key was taken.
    bool GroupNodeKeyDown(Word& Key, TShiftState Shift);
    bool GroupViewNavigationKeyDown(Word& Key, TShiftState Shift);
    // Tab on a group row and on a group-footer row.
    void GroupViewTabRow(bool Forward);
    void GroupFooterTab(bool Forward);
    bool DataAdding() const { return FDataAdding; }
    // Insert on a group or group-footer row: a record appended to that group when it takes one.
    void AppendIntoGroupNode(TGroupDataTreeNodeKx* Node);
    // One entry per aggregate the item's column can apply, then "(Empty)", after a separator when
    // the menu has entries; without a menu the grid's own group-footer menu, cleared.
    virtual void BuildGroupFooterMenu(TGridDataGroupFooterColumnItemKx* FooterColumnItem, TPopupMenuKx*& Menu);
    virtual void GroupFooterMenuItemClick(TObject* Item);
    // The footer item of a cell pop-up's group-footer cell when it may be changed at run time.
    TGridDataGroupFooterColumnItemKx* CustomizableGroupFooterItem(const TDBGridKxCellPopupPlaceKx& Place);
    // After the tree changed: the current node found again from the table's current record (its
    // group at the same level when a group row was current), without moving the table.
    void ResyncCurGroupDataNode();
    // The node of the record at ViewRecNo, or the group at the current node's level that the record
    // stands first in when a group row is current; nullptr when the tree shows no such record.
    TGroupDataTreeNodeKx* RecordNodeAtCurrentLevel(int ViewRecNo);

    // ---- the grouping panel (DBGridKxGroupPanel.cpp)
    // Each active level's box in the strip: stairs, each half a box lower than the one before.
    void LayoutGroupPanelBoxes();
    // The strip's height (0 while the panel is hidden).
    int GroupPanelHeight();
    void PaintTopOutBoundary(const TRect& ARect) override;
    virtual void PaintGroupPanelBox(const TRect& ARect, TGridDataGroupLevelKx* Level);
    virtual void GroupPanelMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    // Where a column dropped at (X, Y) lands among the levels, and the marker's place and height.
    void CalcGroupPanelDropPlace(int X, int Y, int& DropIndex, int& MarkerHeight, TPoint& MarkerPos);
    virtual void StartGroupPanelDrag(TShiftState Shift, int X, int Y);
    void TrackGroupPanelDrag(TShiftState Shift, int X, int Y);
    void FinishGroupPanelDrag(TShiftState Shift, int X, bool Drop, int Y);
    void GroupPanelBoxMouseUp(TMouseButton Button, TShiftState Shift);
    // The level dragged from the panel, -1 when a column is dragged or nothing.
    int GroupDataMovingIndex() const { return FGroupDataMovingIndex; }
    int PressedDataGroupLevelIdx() const { return FPressedDataGroupLevelIdx; }
    // The level whose box holds the client point, -1 for none.
    int GroupPanelLevelAt(int X, int Y);
    bool AdjustMoveTarget(int& FromIndex, int& ToIndex, const TPoint& P) override;
    // A level's column dragged from the panel and dropped in the titles (or the row panel) shows
    // again and stops grouping.
    void ReturnDraggedLevelColumn();
    // The level whose box's filter button dropped the open title filter list down, or nullptr.
    TGridDataGroupLevelKx* TitleFilterGroupLevel() const;

    // ---- group rows and group footers painted (DBGridKxGroupPaint.cpp)
    // The node of a data row in the grouped view; nullptr when grouping does not show rows.
    TGroupDataTreeNodeKx* GroupListNodeAt(int AreaRow);
    // A data cell of a group row, a footer row or a record's indented first column; false for the
    // ordinary data cell painting.
    bool PaintGroupListCell(int ACol, int ARow, int AreaCol, int AreaRow, const TRect& ARect, TGridDrawState State);
    void AdjustGroupListBorder(int ACol, int ARow, int AreaCol, int AreaRow, bool Vertical, bool& Draw);
    // The band of a group row, painted once a paint by the first of its cells reached.
    virtual void PaintGroupRow(int ACol, int ARow, int AreaCol, int AreaRow, const TRect& ARect, TGridDrawState State,
                               TGroupDataTreeNodeKx* Node);
    // The indent before a record's first cell; ARect keeps what is left for the cell.
    virtual void PaintGroupIndent(int ACol, int ARow, int AreaRow, TRect& ARect, TGridDrawState State,
                                  TGroupDataTreeNodeKx* Node);
    virtual void PaintGroupFooterCell(int ACol, int ARow, int AreaCol, int AreaRow, const TRect& ARect,
                                      TGridDrawState State, TGroupDataTreeNodeKx* Node);
    virtual void PaintGroupFooterIndent(int ACol, int ARow, int AreaRow, const TRect& ARect,
                                        TGroupDataTreeNodeKx* Node);
    // One footer item's value in a cell of a footer row or of a group row.
    void PaintGroupFooterValue(TCanvas& C, const TRect& ARect, TColumnKx* Column,
                               TGridDataGroupFooterColumnItemKx* Item, TGroupDataTreeNodeKx* Node, const Variant& Value,
                               TGridDrawState State, int AreaRow);
    // The current row and selected rows of the grouped view highlighted; true when AColor changed.
    virtual bool HighlightGroupDataCellColor(int DataCol, int DataRow, const String& Value, TGridDrawState& AState,
                                             TColor& AColor, TFont* AFont);
    void GroupLevelColors(TGridDataGroupLevelKx* Level, TColor& Color, TFont* AFont);
    // The left edge of group rows' bands; DataLeft receives the indicator's right.
    int GroupBandLeft(int& DataLeft);
    // A press on a group row: its expand box opens or closes it (Ctrl: its whole level), elsewhere
    // it becomes current.
    void GroupRowMouseDown(TGroupDataTreeNodeKx* Node, TMouseButton Button, TShiftState Shift, int X, int Y);
    bool GroupTotalFooterItem(int Index, TColumnKx* Column, TGroupDataTreeNodeKx*& Node,
                              TGridDataGroupFooterColumnItemKx*& Item, Variant& Value);
    // Lines under group rows: data horizontal lines, row lines or a bottom-line pen of its own colour.
    bool GroupRowLinesShown();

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
    TCustomDBGridKxScrollBarPanelControl* HorzScrollBarPanel() const;
    TCustomDBGridKxScrollBarPanelControl* VertScrollBarPanel() const;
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
    // Whether a record row's height depends on the record (automatic heights or OnGetRowHeight).
    bool RecordHeightReadsRecord() const;
    // ---- rows measured as they come into view (DBGridKxRows.cpp): under automatic heights over a
    // table, a row that was not in view since the rows last changed as a whole has the default
    // height as an estimate; rows are measured as a scroll, a paint or a move of the current cell
    // brings them into view, and a view that shows the last row keeps it at the bottom.
    void AxisScrollPosChanged(TGridAxisDataKx* Axis, Int64 OldPos) override;
    void UpdateAxesPositions() override;
    void MakeCellVisible(TGridCoord Cell, bool Horz, bool Vert) override;
    int MoveBy(int Distance);
    // Whether a move by Distance stays on the current record and so must not reach the dataset, whose
    // MoveBy posts or drops the record being edited before it moves at all: a move by no rows, and,
    // while a record is edited, a move towards the end the cursor stands at.
    bool MoveGoesNowhere(int Distance);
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
    // ---- rows: while every data row is re-heighted, the pass's number (0 outside one); the
    // columns keep what does not change from row to row for its length
    int RowHeightPass() const { return FRowHeightPass; }
    TGetRowHeightEventKx OnGetRowHeight;

    // ---- events
    TGetCellKxParamsEvent OnGetCellParams;
    TMovedKxEvent OnColumnMoved;
    TDBGridKxClickEvent OnCellClick;
    TNotifyEvent OnColEnter;
    TNotifyEvent OnColExit;
    TNotifyEvent OnColWidthsChanged;
    TNotifyEvent OnSelectionChanged;
    // ---- record navigator
    TDBGridKxNavigatorPanelButtonClickEvent OnNavigatorPanelButtonClick;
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

    // ---- selection (DBGridKxSelection.cpp)
    // gstNon always; any other kind needs dgMultiSelect and AllowedSelections; rectangles and
    // columns are refused under dgRowSelect.
    virtual bool SelectionTypeAllowed(TDBGridKxSelectionType SelectionType) const;
    // Clears the selected rows (with dgMultiSelect) and any selection; ends a row extension.
    void ResetAllSelection();
    // With dghClearSelection the whole selection goes; the row extension ends.
    virtual void ResetSelecting();
    // Moves by Distance records (to the edge with ToEnd), extending the selection when Select:
    // records with ByRows or dgRowSelect, else the rectangle.
    virtual void MoveRowsWithSelection(bool Select, int Distance, bool ByRows, bool ToEnd);
    // The one place that changes the current data column: clamped before the contra columns,
    // stepping over hidden ones in Direction (-1, 0, 1); an OnColExit that moves the column
    // itself ends the move there.
    virtual void MoveToColumn(int Index, int Direction, bool Select);
    virtual void ColEnter();
    virtual void ColExit();
    // Whether a grid cell (data column DataCol of the record DataRow) is painted as selected.
    virtual bool CellInSelection(int ACol, int ARow, const TBookmark& DataRow, int DataCol);
    virtual void SelectedRowsItemChanged(const TBookmark& Item, TListNotification Action);
    // Fires OnSelectionChanged and refreshes the scroll-bar panels.
    virtual void SelectionChangedNotify();
    // After a dataset change: drops bookmarks of records that are gone (with dghClearSelection).
    void RefreshSelectedRowsAfterDataChange();
    // The colours of a multi-selected fixed cell (the style decides when the grid has one);
    // false, and nothing changed, when the cell is not selected.
    virtual bool SelectedCellColors(int ACol, int ARow, TFont* AFont, TColor& AColor, bool Selected,
                                    TGridDrawState AState, const TCellAreaTypeKx& AreaType, int AreaCol, int AreaRow);
    bool Selecting() const { return FSelecting; }
    // Set by the gestures: a row extension toggles rows to the opposite of the anchor's state.
    bool AntiSelection() const { return FAntiSelection; }
    void SetAntiSelection(bool Value) { FAntiSelection = Value; }
    // The current column's input-method settings, kept by ColEnter.
    TImeMode ColImeMode() const { return FColImeMode; }
    const TImeName& ColImeName() const { return FColImeName; }

    // ---- keyboard (DBGridKxKeys*.cpp)
    // The key-down chain: OnKeyDown, right-to-left exchange, the shortcuts in their order, then the
    // Ctrl or the plain key table; with an inactive link only OnKeyDown runs.
    void KeyDown(Word& Key, TShiftState Shift) override;
    // Releasing Ctrl ends a sort marking the mouse began (EndSortMarking).
    void KeyUp(Word& Key, TShiftState Shift) override;
    // The edit actions' checks: whether copy, cut, paste, deleting the selection or select all can
    // run now.
    virtual bool CheckCopyAction();
    virtual bool CheckCutAction();
    virtual bool CheckPasteAction();
    virtual bool CheckDeleteAction();
    virtual bool CheckSelectAllAction();
    // A new record before the current one, or at the end; under grouping inside the current group
    // once the grouping view keeps a position.
    virtual void DataInsert();
    virtual void DataAppend();
    // ---- record navigator: a navigator button was clicked; the handler may take the action over.
    virtual void NavigatorPanelButtonClick(TNavigateBtnKx Index, bool& Processed);
    // The in-place incremental search's seams: the keys only start, steer and stop it; the search
    // itself comes with the searching feature. TimeOut -1 runs without a time-out.
    virtual void StartInplaceSearch(const String& Text, int TimeOut, TLocateTextDirectionKx Direction);
    virtual void StopInplaceSearch();
    virtual bool InplaceSearching() { return FInplaceSearching; }
    const String& InplaceSearchText() const { return FInplaceSearchText; }
    int InplaceSearchTimeOut() const { return FInplaceSearchTimeOut; }
    // The filter row's editor opens in data column DataCol (DBGridKxFilterRow.cpp).
    virtual void StartFilterEdit(int DataCol);
    // The search panel's find box takes the focus (on) or gives it back to the grid (off).
    virtual void SetSearchEditorMode(bool Value);
    virtual bool IsFindDialogShowAsModal() { return true; }
    // The center's find dialog; without a center GridFindDialogProc, else nothing.
    virtual void ShowFindDialog(const String& Text, bool Modal);

    // The key press of the grid and of its cell editor: Enter as Tab, Enter writing the editor's
    // text to the field, the base's editor toggle, then the typed in-place search.
    void HandleKeyPress(Char& Key) override;

    // ---- searching (DBGridKxSearch*.cpp)
    // Moves to the next matching cell through the center (busy cursor on meanwhile); True when
    // one was found. FieldName empty: the current column, or all with ltoAllFieldsKx.
    virtual bool LocateText(TCustomDBGridKx* AGrid, const String& FieldName, const String& Text,
                            TLocateTextOptionsKx Options, TLocateTextDirectionKx Direction,
                            TLocateTextMatchingKx Matching, TLocateTextTreeFindRangeKx TreeFindRange, Cardinal TimeOut,
                            const TCheckColumnValueAcceptEventKx& CheckValueEvent);
    bool InplaceSearchTimerActive() const { return FInplaceSearchTimerActive; }
    // A negative time-out leaves the timer off; 0 runs it at 1 ms.
    void RestartInplaceSearchTimer();
    void StopInplaceSearchTimer();
    bool SearchEditorMode() const { return FSearchEditorMode; }
    // The search panel's Active and SearchingText.
    bool IsSearchingState() const;
    String GetSearchingText() const;
    // Copies the settings of Value into the grid's own search panel.
    void SetSearchPanel(const TDBGridSearchPanelKx* Value);
    // The search panel's OnCheckCellHitSearch, else DefaultCheckCellHitSearchPanelData.
    virtual void CheckCellHitSearchPanelData(TColumnKx* Column, bool& Accept);
    // Whether Column's text in the current record holds the searching text by the panel's rules.
    virtual void DefaultCheckCellHitSearchPanelData(TColumnKx* Column, bool& Accept);
    // Lays the search panel control out for its settings and the grid's size.
    void PlaceSearchPanel();
    // The search-panel filter: records with a hit in a searched column. Over the grid's own table
    // it is one extra filter of the table; over another dataset the grid's handler stands in for
    // the dataset's OnFilterRecord (calling the saved one first) and the dataset's own Filtered and
    // Filter text are given back when the filter goes.
    void ApplySearchPanelFilter(const String& Text);
    void RemoveSearchPanelFilter();
    void RestoreSearchPanelDataSetFilter();
    void SearchPanelFilterRecord(TDataSet* DataSet, bool& Accept);
    bool SearchPanelFilterApplied() const { return FFilterObj != nullptr || FLastDataSet != nullptr; }
    const String& SearchFilterText() const { return FSearchFilter; }
    TDBGridKxSelection* SearchFilterSelection() const { return FSearchFilterSelection; }
    // Highlight requests: not owned, each once; the grid repaints on a change.
    void AddHighlightTextParams(TGridHighlightTextParamsKx* Params);
    void RemoveHighlightTextParams(TGridHighlightTextParamsKx* Params);
    int HighlightTextParamsCount() const;
    // Marks the search hits in a data cell's written text: the searching text while the panel is
    // active, then every highlight request that names Column.
    virtual void HighlightParamsTextInCell(TColumnKx* Column, const TRect& ARect, const String& Text,
                                           TColCellParamsKx& Params, bool WordWrap, bool CurrentCell);
    // A freed column leaves the search filter's selection and the highlight requests.
    void SearchColumnFreed(TColumnKx* Column);
    // In search editor mode with the panel shown the focus goes to the panel's find box.
    void SetFocus() override;

    // ---- the filter row and the title filter button (DBGridKxFilterRow*.cpp)
    // Copies Visible and Local.
    void SetSTFilter(const TSTDBGridKxFilter* Value);
    // Filter edit mode: the filter row's editor follows FilterCol; the cell editor stays hidden.
    bool FilterEditMode() const { return FFilterEditMode; }
    void SetFilterEditMode(bool Value);
    // The data column whose filter cell is edited; -1 when none.
    int FilterCol() const { return FFilterCol; }
    // Made on first use through NewFilterEdit; the grid owns it.
    TInplaceFilterEditKx* FilterEdit() const { return FFilterEdit; }
    virtual TInplaceFilterEditKx* NewFilterEdit();
    // A present, visible column whose filter shows in a filter row under the titles.
    virtual bool FilterCellEditable(int DataCol);
    // The column filter's text for a column with a field name; else empty.
    String ColumnFilterText(int DataCol);
    // The row just above the first data row.
    bool IsFilterRowCell(int ARow) const { return TopDataOffset() == ARow + 1; }
    // Whether Column's filter offers a drop-down list: a list source, or a field to take values from.
    virtual bool FilterListAvailable(const TColumnKx* Column) const;
    // A press at client point X, Y on an editable filter cell starts filter editing there; answers
    // whether it did. The window's button handlers call it.
    bool StartFilterEditingAt(int X, int Y);
    void StopFilterEdit();
    void HideFilterEditor();
    void PlaceFilterEditor(bool Refresh);
    virtual bool CanShowFilterEditor();
    // Loads the column's filter text without change events and sets its value list up.
    virtual void UpdateFilterEditorForColumn(int DataCol);
    // The editor's text into the column filter; a text that does not parse throws.
    virtual void StoreFilterEditText(int DataCol);
    // Every filler is asked (the grid's, the column's, the center's event), then the default unless
    // one of them processed it.
    virtual void FillSTFilterListValues(TSTColumnFilterKx* STFilter, TStrings* Items);
    void DefaultFillSTFilterListValues(TColumnKx* Column, TStrings* Items);
    virtual void DefaultFillSTFilterListCommandValues(TColumnKx* Column, TStrings* Items);
    virtual void DefaultFillSTFilterListDataValues(TColumnKx* Column, TStrings* Items);
    // The editor's text stored first (a bad text throws after the grid is restored), then
    // OnApplyFilter or DefaultApplyFilter.
    void ApplyFilter();
    virtual void DefaultApplyFilter();
    // Leaves filter editing and empties every column filter; nothing is applied.
    void ClearFilter();
    // The title filter form closes itself on focus loss and cancel mode: nothing to do here.
    void CloseTitleFilterListbox(bool Accept) {}
    void ShowTitleFilterDropDown(TColumnKx* Column);
    void DropDownTitleFilterForm(TColumnKx* Column, const TRect& ARect);
    bool PointInTitleFilterButton(const TPoint& P, const TRect& CellRect, TRect& ButtonRect);
    // 8 when P lies on the title filter button of a title cell, else 0.
    int HitTestTitleFilterButton(const TGridCoord& Cell, const TPoint& P, TRect& ButtonRect, TColumnKx*& Column,
                                 TRect& CellRect);
    TColumnKx* InTitleFilterListboxColumn() const { return FInTitleFilterListboxColumn; }
    bool InTitleFilterListboxVisible() const { return FInTitleFilterListboxVisible; }
    // The title filter form while it is shown; nullptr otherwise.
    TCustomForm* InTitleFilterListbox() const { return FInTitleFilterListboxVisible ? FInTitleFilterListbox : nullptr; }
    // A column on its way out leaves no reference behind in the filter row or the title filter.
    void FilterRowColumnFreed(TColumnKx* Column);
    // The editor's handlers.
    void FilterEditChange(TObject* Sender);
    void FilterEditDblClick(TObject* Sender);
    void FilterEditKeyPress(TObject* Sender, Char& Key);
    void FilterEditClosingUp(TObject* Sender, bool& Accept);
    void FilterEditCloseUp(TObject* Sender, bool Accept);
    void FilterEditGetItemsList(TObject* Sender);
    // An EN_CHANGE of the editor's window: a changed text is stored, silently while it does not parse.
    void FilterEditChanged();
    // The filter editor's keys that step to another filter cell, leave the row or move the caret.
    void EditHolderKeyDownHook(TWinControl* Editor, Word& Key, TShiftState Shift) override;

protected:
    // ---- the character path (DBGridKxEdit*.cpp)
    void WMChar(TMessage& Message) override;
    // Opens the editor with the typed character (FCompleteKeyPress) once CellEditAllowed agreed;
    // WasBrowsing: the dataset browsed before that.
    void TypeIntoCellEditor(bool WasBrowsing);

public:
    // ---- mouse and gestures (DBGridKxMouse*.cpp, DBGridKxGestures*.cpp)
    TDBGridKxState DBGridKxState() const { return FDBGridKxState; }
    // A press is followed while the mouse is captured.
    bool Tracking() const { return FTracking; }
    bool DataTracking() const { return FDataTracking; }
    bool IndicatorPressed() const { return FIndicatorPressed; }
    TGridCoord PressedCell() const { return FPressedCell; }
    int PressedCol() const { return FPressedCol; }
    // The last title click was made with Ctrl held; the Ctrl release ends it (EndSortMarking).
    bool SortMarking() const { return FSortMarking; }
    // Applies the marked sorting (SortMarkingChanged) and remembers the markers it applied.
    void ApplyMarkedSorting();
    // Whether the markers differ from those the sorting was last applied with.
    bool MarkedSortingPending() const;
    // The Ctrl release: the sort marking ends and the sorting is applied when its markers
    // changed since it was last applied, so a Ctrl click and its release sort once.
    void EndSortMarking();
    // Ends any following of the mouse: a record move without a drop, the timer, the capture, the
    // pressed title.
    virtual void StopTracking();
    virtual void TrackPressedTitle(int X, int Y);
    virtual void CellClick(TColumnKx* Column);
    virtual void TitleClick(TColumnKx* Column);
    bool CellDoubleClickAllowed(const TGridCoord& Cell, TMouseButton Button, const TPoint& InCellPoint,
                                const TPoint& ClientPoint, TShiftState Shift) override;
    // The wheel; the answer tells whether it was handled.
    virtual bool ScrollOnWheelDown(TShiftState Shift, const TPoint& MousePos);
    virtual bool ScrollOnWheelUp(TShiftState Shift, const TPoint& MousePos);
    void CancelMode() override;
    void AutoScrollWhileDragging(TObject* Sender) override;
    // The base moved grid column From to To: the column follows, OnColumnMoved fires.
    void HandleColMoved(int FromIndex, int ToIndex) override;
    // Record moving in the indicator column (dghRecordMoving); TestOnly only answers.
    virtual bool StartRecordMoving(int X, int Y, bool TestOnly);
    virtual bool CanStartRecordMoving(int& Sour, int& Dest, const TPoint& P) { return true; }
    virtual int RecordMoveLineLeft(int Row, const TPoint& P, int& Level);
    virtual void TrackRecordMoving(int X, int Row, const TPoint& P);
    virtual void EndRecordMoving(int X, int Y, bool Drop);
    // Moves the selected records (or the dragged one) before data row DataRow.
    virtual bool MoveRecordsTo(int DataRow, int TreeLevel, bool CheckOnly);
    // OnMoveRecords when assigned, else DefaultMoveDataRows.
    virtual bool FireMoveRecords(TBookmarkListKx* BookmarkList, int ToRecNo, bool CheckOnly, int TreeLevel);
    virtual bool DefaultMoveDataRows(TBMListKx* BookmarkList, int ToRecNo, int TreeLevel, bool CheckOnly);
    int MoveRowSour() const { return FMoveRowSour; }
    int MoveRowDest() const { return FMoveRowDest; }

    // ---- layout and geometry (DBGridKxLayout.cpp)
    // The rebuild: visible columns, the frozen/scrollable/contra column areas, the standard row,
    // button and title heights, the grid column widths, the footer heights and the data row count.
    // Nothing while loading or destroying; reached through LayoutChangedNotify, so nested update
    // and layout locks rebuild once at the outermost end.
    void RebuildLayout() override;
    // Copies the columns' widths (hidden ones 0) and the indicator width into the grid's columns.
    virtual void ApplyColumnWidths();
    // Seam with the column widths (DBGridKxWidths*.cpp): step 9 of the rebuild, while auto-fit is
    // in force and the window exists, lets this give the visible columns their auto-fit widths
    // (the grid column widths set, as ApplyColumnWidths does); the rebuild then recomputes the axes.
    // It is defined with the widths; DBGridKxLayoutAutoFit.cpp only holds a stand-in for it, to be
    // deleted once the widths define it.
    void DistributeAutoFitWidths();
    // The indent above the cells (search and grouping panels); answers whether it changed.
    bool UpdateTopIndent();
    // Heights without the grid line; the standard row is (re)measured by every rebuild.
    int StdDefaultRowHeight() const { return FStdDefaultRowHeight; }
    int StdDefaultTextHeight() const { return FStdDefaultTextHeight; }
    int TitleRowHeight() const { return FTitleRowHeight; }
    int TitleHeightFull() const { return FTitleHeightFull; }
    // The indicator width last written to column 0, and the row check boxes' part of it.
    int RecNoTextWidth() const { return FRecNoTextWidth; }
    int RowselCheckboxesWidth() const { return FRowselCheckboxesWidth; }
    // The grouping indent of the first visible column.
    int ExtraFirstColumnWidth() const { return FExtraFirstColumnWidth; }
    // The last grid column (before the contra ones) with a positive width; -1 when none.
    int LastVisibleCol() const { return FLastVisibleCol; }
    // "Wg" in the grid font plus 1 (flat) or 3, plus the line with dgRowLines.
    int FontRowHeight();
    // Extra + Lines x (tmHeight + tmExternalLeading) of AFont, bounded by BoundRowHeight.
    int FontLinesHeight(TFont* AFont, int Lines, int Extra);
    // A footer or filter row in AFont: Lines and Extra when either is set; else the standard row
    // when AFont is the grid font's size, else "Wg" in AFont plus the interlinear spacing; bounded
    // by BoundRowHeight.
    int PartRowHeight(TFont* AFont, int Lines, int Extra);
    // The cell editor's button for a row RowHeight high: as tall as the row while one that wide
    // may be (1.5 x its width, a half to even), else as tall as it is wide (a third more when flat).
    int InplaceEditorButtonHeightFor(int RowHeight) const;
    // The wanted indicator width: 11 for the indicator, the record-number area, the check boxes.
    int CalcIndicatorColWidth();
    // Wide enough for the record count's digits in the grid font one point smaller; never under 11.
    virtual int DefaultCalcIndicatorRowNumAreaWidth();
    // Recomputes the indicator width; True (and FSizeChanged) when it differs from the applied one.
    bool CheckIndicatorColWidthChanged();
    bool SizeChanged() const { return FSizeChanged; }
    // Fits the data rows to the client height, at least one; table mode lays out RecalcDataRows.
    virtual void RecalcDataRowCount();
    // Moves the current cell onto the last row left first, without scrolling it into view.
    void SetRowCountKeepingCell(int Value);
    // The footer rows' heights from the footer parameters (only with a window).
    virtual void UpdateFooterRowHeights();
    // Each visible group footer's height: its tallest item font's row, with the line.
    virtual void UpdateGroupFooterRowHeights();
    // A flat grid has a lower standard row and narrower line spacing.
    void FlatChanged() override;
    // The current grid column, indicator included.
    int OriginCol() const { return Col(); }
    void SetOriginCol(int Value) { SetCol(Value); }
    // The mouse release after dragging a row boundary sets it; HandleRowHeightsChanged consumes it.
    void SetDefaultRowChanged(bool Value) { FDefaultRowChanged = Value; }
    bool DefaultRowChanged() const { return FDefaultRowChanged; }
    void HandleRowHeightsChanged() override;
    // Sequenced datasets by record number, others by a three-place thumb; tables by pixels when
    // the center asks for extended scrolling.
    void CalcVertScrollBarData(int& Pos, int& Min, int& Page, int& Max) override;
    bool IsHorzSmoothScroll() const override;
    bool IsVertSmoothScroll() const override;
    // ---- cell rectangles (DBGridKxLayout.cpp)
    // The data part of a cell: less its lines, the column's cell-button margins, the grouping
    // indent, the tree elements and the row-detail strip.
    TRect CellDataRect(int ACol, int ARow) override;
    TRect CellEditRect(int ACol, int ARow, TAxisBarKx* Bar) override;
    void UpdatePlaceBoxListForCell(int ACol, int ARow, TInCellPlaceBoxKx* Box) override;
    TInCellPlaceBoxKx* PlaceBoxChildAt(int ACol, int ARow, TAxisBarKx* Bar, int X, int Y) override;
    // ---- sizing hit tests and lines (DBGridKxLayout.cpp)
    // Row sizing only on the indicator column.
    void CalcSizingStateAtPos(int X, int Y, int& Ofs, int& Pos, int& Index, TGridStateKx& State) override;
    // The frozen columns sized by their title lines; True for column sizing at the point.
    bool CalcTitleColSizingState(int X, int Y, int& Ofs, int& Pos, int& Index);
    // One dotted XOR line at the sizing position across Extent pixels.
    void DrawSizingLine(int Extent);
    // Nothing while columns resize as they are dragged (dghTraceColSizing).
    void DrawSizingLines() override;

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
    TSumListGetFieldDataEventKx OnSumListGetFieldData() const;
    void SetOnSumListGetFieldData(const TSumListGetFieldDataEventKx& Value);
    TGetFooterParamsEventKx OnGetFooterParams;
    TDrawFooterCellEventKx OnDrawFooterCell;
    TNotifyEvent OnSumListRecalcAll;
    TNotifyEvent OnSumListAfterRecalcAll;

    // ---- column widths (DBGridKxWidths.cpp; DistributeAutoFitWidths is declared with the layout)
    // A visible column's width in the grid (the first visible one carries the grouping indent)
    // and back; both without the grid line.
    int GridColumnWidth(const TColumnKx* Column, int Width) const;
    int GridWidthToColumnWidth(const TColumnKx* Column, int Width) const;
    // Widens each listed column to its title, the data of the records walked and its footers.
    // CheckRowCount -1 walks every record; MaxWaitingTime below 1 sets no time limit (ms). With
    // an inactive link nothing changes; whatever fails, the dataset's position and controls and
    // the layout lock are given back.
    virtual void OptimizeColsWidth(TColumnsKxList* ColumnsList, int CheckRowCount, int MaxWaitingTime);
    // The selected columns (every column under gstAll) and Column, over all records.
    void OptimizeSelectedColsWidth(TColumnKx* Column, int MaxWaitingTime);
    virtual int OptimalTitleWidth(TColumnKx* Column);
    virtual int OptimalDataWidth(TColumnKx* Column);
    virtual int OptimalFooterWidth(TColumnKx* Column);

    // ---- painting (DBGridKxPaint*.cpp)
    // Paints the cells, then the empty-data text over them when it shows.
    void Paint() override;
    // Splits a cell by its area: indicator, title-type (title, filter row), data or footer.
    void PaintCell(int ACol, int ARow, TGridDrawState State, const TRect& ARect) override;
    // The line of one cell side, from the rule table of DBGridKxPaintBorders.cpp.
    void CellBorderParams(int ACol, int ARow, bool& Extend, TColor& Color, bool& Draw,
                          TGridCellBorderTypeKx Side) override;
    bool IsCell3DFramed(int ACol, int ARow, TGridDrawState State) override;
    bool IsCellHotTrackable(int ACol, int ARow) override;
    // The inherited cell tracking; under dghHotTrack with row highlight or row selection the old
    // and the new row repaint whole.
    void TrackHotCell(int X, int Y) override;
    void UpdateCellTextBoundsAtPos(int ACol, int ARow) override;
    // Continues lines, titles, footers and rows into the space past the last row and column.
    void PaintEmptyArea(int ACol, int ARow, const TRect& ARect) override;
    TGridBackgroundDataKx* NewBackgroundData() override;
    TDBGridBackgroundDataKx* BackgroundData() const;
    void SetBackgroundData(const TDBGridBackgroundDataKx* Value);
    // Custom style, or style services with the area's fill in force themed; never for data,
    // filter-row and above-footer cells.
    virtual bool IsCellDrawnByThemes(int ACol, int ARow, bool The3D, const TCellAreaTypeKx& Area, TGridDrawState AState,
                                     int AreaCol, int AreaRow);
    virtual void PaintIndicatorCell(int ACol, int ARow, int AreaCol, int AreaRow, const TRect& ARect,
                                    TGridDrawState AState, const TCellAreaTypeKx& Area);
    virtual void PaintTitleAreaCell(int ACol, int ARow, int AreaCol, int AreaRow, const TRect& ARect,
                                    TGridDrawState AState, const TCellAreaTypeKx& Area);
    virtual void PaintDataCell(int ACol, int ARow, int AreaCol, int AreaRow, const TRect& ARect, TGridDrawState AState,
                               const TCellAreaTypeKx& Area);
    virtual void PaintFooterCell(int ACol, int ARow, int AreaCol, int AreaRow, const TRect& ARect,
                                 TGridDrawState AState, const TCellAreaTypeKx& Area);
    // The focus rectangle over a painted data cell (the whole rolling row under dgRowSelect).
    void PaintDataCellFocus(int ACol, int ARow, const TRect& ARect, TGridDrawState AState, bool ThemedSelection);
    // DrawFocusRect clipped to ClipRect when given.
    virtual void PaintFocusRect(TCanvas& ACanvas, const TRect& ARect, const TRect* ClipRect);
    // The frame of a footer, filter-row, above-footer or framed data cell, in the brush colour.
    void PaintCellFixedEdges(const TRect& ARect);
    // 18 pixels per node level of the current row in a tree-view table, else 0.
    int GetCellTreeElmentsAreaWidth() override;
    virtual void PaintTreeElementsArea(int AreaCol, int AreaRow, bool The3DRect, const TRect& ARect,
                                       TGridDrawState AState);
    // The boxes of the current row's ancestors and its own element; OnlyConnector for the part
    // under a row detail panel. Flags bit 0: paint over the row lines so that connectors join.
    void DrawMemTreeElements(TCanvas& ACanvas, const TRect& ARect, bool OnlyConnector, int Flags);
    // Whether X, Y lies in the tree area of a data row; unless TestOnly, toggles that node.
    virtual bool TreeNodeButtonClick(int X, int Y, bool TestOnly);
    // The style's themed title fill rectangle.
    void ThemeTitleFillRect(TRect& AFillRect, bool IncVerBoundary, bool IncHorzBoundary);
    // The themed element of a selected cell for a selection draw style; false when the cell
    // shows none.
    virtual bool SelectionElementDetails(TGridSelectionDrawStyleKx Style, TGridDrawState State,
                                         TThemedElementDetails& Details);
    // The themed selection of a cell; a row selection's cells join into one band (the band also
    // runs on past the last column when the empty space continues the rows).
    virtual void DrawThemedSelection(int ACol, int ARow, TGridDrawState State, const TRect& ARect);
    void PaintCellSelection(int ACol, int ARow, TGridDrawState State, const TRect& ARect) override;
    // The style's focus-rectangle setting.
    bool GridDefaultDrawFocusFrame() override;
    TColor StyledColumnColor(TColumnKx* Column);
    TColor StyledColumnFontColor(TColumnKx* Column, TGridDrawState AState);
    virtual bool IsRowFocusFrameWanted();

    // ---- data cells (DBGridKxDataCell*.cpp)
    // Whether the cell of data column DataCol in the current record is in the selection.
    bool DataCellInSelection(int DataCol);
    // Selection and highlight colours through the style (the grid decides alone without one).
    bool HighlightDataCellColor(int DataCol, int DataRow, const String& Value, TGridDrawState AState, TColor& AColor,
                                TFont* AFont) override;
    // The standard drawing of a data cell: highlight, hidden duplicates, background, contents,
    // the required-field mark, the draw events, the in-place search match and the 3-D frame.
    virtual void DefaultDrawColumnDataCell(const TGridCoord& Cell, const TGridCoord& AreaCell, TColumnKx* Column,
                                           const TRect& AreaRect, TColCellParamsKx& Params);
    virtual void DrawColumnDataCellBackground(const TGridCoord& Cell, const TGridCoord& AreaCell, TColumnKx* Column,
                                              const TRect& AreaRect, TColCellParamsKx& Params);
    // ContentRect is relative to the cell.
    virtual void DrawColumnDataCellMainContent(const TGridCoord& Cell, const TGridCoord& AreaCell, TColumnKx* Column,
                                               const TRect& AreaRect, TColCellParamsKx& Params,
                                               const TRect& ContentRect);
    // Paints the row-highlight and hot-track gradients and the themed 3-D backgrounds; answers
    // whether it filled the cell.
    bool CheckFillDataCell(const TGridCoord& Cell, const TGridCoord& AreaCell, TAxisBarKx* Bar, const TRect& AreaRect,
                           TAxisColCellParamsKx& Params) override;
    // Whether the previous (CheckPrevRow) or next row of DataRow shows the same value s in Column;
    // the top visible row has no previous one.
    bool CheckColumnDuplicateValues(TColumnKx* Column, int DataRow, const String& s, bool CheckPrevRow);
    // Every column's hidden-duplicate flags, before a paint.
    void ClearCheckedDuplicates();

    // ---- title and indicator cells (DBGridKxTitleCell*.cpp, DBGridKxIndicatorCell*.cpp)
    // A filter-row cell, or the plain fill of another cell between the titles and the data.
    virtual void PaintSubTitleCell(int ACol, int ARow, bool& Highlight, TGridDrawState AState, const TRect& ARect,
                                   const TCellAreaTypeKx& Area, int AreaCol, int AreaRow);
    virtual void FillTitleCellParams(int ACol, int ARow, TDBGridDrawTitleCellParamsKx& Params,
                                     const TCellAreaTypeKx& Area, TGridDrawState AState, const TRect& ARect,
                                     int AreaCol, int AreaRow);
    virtual void FillMultiTitleNodeParams(const TRect& ARect, TDBGridMultiTitleNodeKx* Node, bool Initialize,
                                          TDBGridDrawTitleCellParamsKx& Params);
    virtual void FireGetTitleParams(TDBGridDrawTitleCellParamsKx& Params);
    // DrawTitleCellBackground, then DrawTitleCellForeground.
    void DefaultDrawTitleCell(TCanvas& ACanvas, const TRect& ARect, TDBGridDrawTitleCellParamsKx& ATitleState);
    void DrawTitleCellBackground(TCanvas& ACanvas, const TRect& ARect, TDBGridDrawTitleCellParamsKx& ATitleState);
    void DrawTitleCellForeground(TCanvas& ACanvas, const TRect& ARect, TDBGridDrawTitleCellParamsKx& ATitleState);
    // Caption or title image, sort marker and index, filter button and filter sign.
    virtual void DrawColumnTitleContent(TColumnKx* Column, const TRect& ARect, TDBGridDrawTitleCellParamsKx& Params);
    virtual void DrawTitleFilterGlyph(const TRect& ARect, bool Selected);
    // The parents of a multi-title leaf above ARect, each once per paint.
    virtual void DrawMultiTitleParents(TDBGridMultiTitleNodeKx* Leaf, const TRect& ARect);
    // Kind: 0 current row, 1 selected current row, 2 editing, 3 inserting, 4 in-place search.
    virtual void DrawIndicatorRowGlyph(int ACol, int ARow, int Kind, int YOffset, int XOffset, const TRect& ARect);
    virtual void DrawIndicatorTitleDropDownSign(int ACol, int ARow, bool Selected, const TRect& ARect);
    // OnTitleBtnClick.
    virtual void TitleBtnClick(int ACol, TColumnKx* Column);
    // OnCheckButton; false for a data column out of range.
    virtual bool CheckTitleButton(int ACol, bool& Enabled);
    // The title of data column DataCol looks pressed while Pressed (the mouse handling sets it).
    void SetTitlePressed(int DataCol, bool Pressed);
    int PressedDataCol() const { return FPressedDataCol; }
    bool TitlePressed() const { return FPressed; }
    // The multi-title node of Column, nullptr while the tree has none.
    TDBGridMultiTitleNodeKx* MultiTitleLeaf(TColumnKx* Column) const;
    // Every multi-title parent is drawn again in the next paint.
    void ResetMultiTitleDrawn();
    // The in-place search runs (the search feature sets it).
    // The grid row whose indicator shows the row glyph; -1 before the first paint.
    int SelRow() const { return FSelRow; }

    // ---- edit actions (DBGridKxEditActions.cpp)
    // An operation is offered when its kind is in EditActions and its check passes; the checks
    // above are the same for keys, menus and actions.
    bool EditActionAllowed(TGridEditActionKx Kind);
    // The check of Kind's operation alone.
    bool CheckEditAction(TGridEditActionKx Kind);
    // Runs Kind's operation without asking: its clipboard hook (DBGridKxClipboard.h), or
    // Selection.SelectAll.
    void RunEditAction(TGridEditActionKx Kind);
    // A paste from the open cell editor of the grid's own block: when the grid offers the paste,
    // the editor is closed (its text kept, as any closing keeps it) and the paste runs as it does
    // without an editor. False, doing nothing, when the grid does not offer it.
    bool PasteCellsFromEditor();
    // An edit action of Kind: runs the operation when the grid has the focus and offers it; the
    // answer is whether it ran. An unfocused grid leaves the action to other controls.
    bool ExecuteEditAction(TGridEditActionKx Kind);
    // An edit action's state: when the grid has the focus and Kind is in EditActions, Enabled
    // takes the check and the answer is True.
    bool UpdateEditAction(TGridEditActionKx Kind, bool& Enabled);
    // The data link first, then an edit action by its kind (a copy action copies, a paste action
    // pastes...), as ExecuteEditAction and UpdateEditAction.
    bool ExecuteAction(TBasicAction* Action) override;
    bool UpdateAction(TBasicAction* Action) override;

    // ---- multi-level titles (DBGridKxMultiTitle.cpp)
    // One entry per column in collection order: the column and its leaf in the title tree.
    const std::vector<TLeafColKx>& LeafFieldArr() const { return FLeafFieldArr; }
    // The height of Node's title cells below it, each child's Height set on the way; 0 for a node
    // without children (its Height is kept). For the root: the multi-level title row's height.
    int CalcMultiTitleNodeHeight(TDBGridMultiTitleNodeKx* Node);
    // Whether Y lies in title cell ACol (row 0) above the column's leaf, where a super-title is.
    bool PointAboveMultiTitleLeaf(int ACol, int Y);

    // ---- pop-up menus and the indicator title (DBGridKxMenus.cpp)
    // The context pop-up: the menu for the cell under MousePos (the current cell's centre for the
    // context-menu key's point (-1, -1)), OnContextPopup, then the menu pops up unless handled.
    void ShowContextPopup(const TPoint& MousePos, bool& Handled);
    // The center's choice, whose default is InternalGetCellPopupMenu; nullptr without a center.
    virtual TPopupMenu* GetCellPopupMenu(const TDBGridKxCellPopupPlaceKx& Place);
    // A title's menu, the column's, the grid's, the indicator-title menu (UseIndicatorMenu); with
    // BuildMenuOnPopup all merged into the shared menu, built anew at every pop-up.
    virtual TPopupMenu* InternalGetCellPopupMenu(const TDBGridKxCellPopupPlaceKx& Place);
    // The center's filling of a built menu, whose default is InternalBuildCellPopupMenu.
    virtual void BuildCellPopupMenu(TPopupMenu* PopupMenu, const TDBGridKxCellPopupPlaceKx& Place);
    // With UseIndicatorMenu, the indicator-title menu's items.
    virtual void InternalBuildCellPopupMenu(TPopupMenu* PopupMenu, const TDBGridKxCellPopupPlaceKx& Place);
    // OnBuildIndicatorTitleMenu, else DefaultBuildIndicatorTitleMenu (the center's).
    void DoBuildIndicatorTitleMenu(TPopupMenu*& PopupMenu);
    virtual void DefaultBuildIndicatorTitleMenu(TPopupMenu*& PopupMenu);
    // OnIndicatorTitleMouseDown, then unless processed DefaultIndicatorTitleMouseDown.
    void FireIndicatorTitleMouseDown(const TGridCoord& Cell, TMouseButton Button, TShiftState Shift, int X, int Y);
    // A left press: with TitleButton the indicator-title menu at the cell's bottom-left, else in a
    // multi-select grid select all, or clear a selection.
    virtual void DefaultIndicatorTitleMouseDown(const TGridCoord& Cell, TMouseButton Button, TShiftState Shift, int X,
                                                int Y);
    // Dataset changes are not shown while set (a value list reads the dataset meanwhile).
    bool SuppressDataSetChanged() const { return FSuppressDataSetChanged; }
    void SetSuppressDataSetChanged(bool Value) { FSuppressDataSetChanged = Value; }

    // ---- window messages and data hints (DBGridKxMessages.cpp, DBGridKxHints.cpp)
    // Set while a wheel message is on its way through a child editor or list: the child's passing
    // it back then scrolls the grid instead of going round again.
    bool WheelEventChildWheelControl() const { return FWheelEventChildWheelControl; }
    // The hint pause for the cell under CursorPos (client coordinates): OnHintShowPause, the
    // column's, else 0 over tool-tip cells and the application's HintPause elsewhere.
    virtual int CellHintPause(const TPoint& CursorPos);
    // Seams the filter row fills (DBGridKxFilterRow*.cpp): its editor once made, the title filter
    // form while it is shown.
    virtual TWinControl* FilterRowEditor();
    virtual TWinControl* OpenTitleFilterList();
    // Closes the open title filter list without accepting.
    virtual void CloseTitleFilterList();

    // ---- row panel (DBGridKxRowPanel.cpp, DBGridKxRowPanelPaint.cpp)
    // Every record is one panel of cells on several lines; the horizontal axis then holds one
    // data column as wide as the panel (GridMasterCellWidth) and the others 0 wide.
    int GridMasterCellWidth() const { return FGridMasterCellWidth; }
    int GridMasterCellHeight() const { return FGridMasterCellHeight; }
    void SetGridMasterCellSize(int Width, int Height);
    // The row panel switched on: the first data grid column becomes current.
    void ActivateRowPanelFirstColumn();
    // One panel line: the title font's "Wg" + 4, + 1 when not flat.
    virtual int InRowPanelLineHeight();
    // Collection order by the cells' places: left, then top, then hidden before visible.
    void SortColumnsByRowPanelPlacement();
    // The column whose cell holds InCellPos (panel pixels, mirrored for right-to-left); title-type
    // cells measure from Left, data cells from DataCellLeft.
    TColumnKx* GetColumnInRowPanelAtPos(TPoint InCellPos, bool IsTitleTypeCell);
    // The column whose placement holds InCellPos (never mirrored) and its rectangle in ACellRect
    // (with the lines when IncludeLines); none leaves the last column's rectangle tried.
    TColumnKx* GetCellRectInRowPanelAtPos(TPoint InCellPos, TRect& ACellRect, bool IncludeLines);
    void ScrollRowPanelCellIntoView(int Index);
    int InRowPanelCol() const { return FInRowPanelCol; }
    void SetInRowPanelCol(int Index);
    // The point lies on a data column of the title row while the panel is active.
    bool IsRowPanelTitlePoint(TPoint P);
    // The panel column under the mouse in the hot-track row (HotTrackCell's), -1 for none.
    int RowPanelHotColumn() const { return FRowPanelHotCol; }
    void MoveCurrentCell(int ACol, int ARow, bool MoveAnchor) override;
    bool CanFocusCell(int ACol, int ARow) override;
    virtual void PaintRowPanelTitleRow(int ACol, int ARow, int AreaCol, int AreaRow, const TRect& ARect,
                                       TGridDrawState AState, const TCellAreaTypeKx& Area);
    virtual void PaintRowPanelDataRow(int ACol, int ARow, int AreaCol, int AreaRow, const TRect& ARect,
                                      TGridDrawState AState, const TCellAreaTypeKx& Area);
    virtual void PaintRowPanelFooterRow(int ACol, int ARow, int AreaCol, int AreaRow, const TRect& ARect,
                                        TGridDrawState AState, const TCellAreaTypeKx& Area);

protected:
    // ---- window messages and data hints (DBGridKxMessages.cpp, DBGridKxHints.cpp)
    // A title hint, a title or footer tool tip whose text is cut, or the data hint of a cell.
    void CMHintShow(TMessage& Message) override;
    // LParam points at the pause (ms) the platform is about to wait.
    void CMHintShowPause(TMessage& Message) override;
    // An open list of the cell editor, the filter editor or the open title filter list first.
    void WMMouseWheel(TMessage& Message) override;
    void CMCancelMode(TMessage& Message) override;
    void WMCancelMode(TMessage& Message) override;
    // A press on an editable filter cell under the titles starts filter editing there.
    void WMLButtonDown(TMessage& Message) override;
    void WMRButtonDown(TMessage& Message) override;
    void CMMouseLeave(TMessage& Message) override;
    void WMSetCursor(TMessage& Message) override;
    void WMSetFocus(TMessage& Message) override;
    // Ends a sort marking (applying it) unless the focus goes to the cell editor.
    void WMKillFocus(TMessage& Message) override;
    // Writes a value typed into a cell when the focus goes to one of the grid's add-ons.
    void CMFocusChanged(TMessage& Message) override;
    void WMGetDlgCode(TMessage& Message) override;
    // Keys for an open title filter list, before the axis grid's routing.
    void WndProc(TMessage& Message) override;

public:
    // ---- scroll bars, size and scroll commands (DBGridKxScrolling.cpp)
    // Either scroll bar carries a panel (the horizontal one its extra panel).
    virtual bool ScrollBarPanel() const;
    // Nothing while the layout lock is held: the layout's end updates them.
    void UpdateScrollBars() override;
    // The base's placement, then the navigator follows the extra panel, the data source and the
    // line colour.
    void LayoutScrollBarPanels() override;
    // A bar that came or went changes the width auto-fit shares out.
    void ScrollBarPanelsLaidOut() override;
    // Records, not pixels: lines and pages of records, the thumb by record number (or five
    // places when the dataset is not sequenced); tables under extended scrolling by pixels.
    void HandleVertScrollCommand(TScrollCode Code, int Pos) override;
    void CellAreaChanged(Int64 OldHorzPos, Int64 OldVertPos) override;
    // Repaints what shows the focus: the selection, the current row, the edit buttons.
    void FocusStateChanged() override;
    // A size that arrived during an update lock, applied once the lock ends.
    virtual void SizeChangedAfterLock();

protected:
    // Inside an update lock only noted; SizeChangedAfterLock applies it when the lock ends. The
    // search panel is laid out again in either case.
    void Resize() override;
    void UpdateLockReleased() override;

protected:
    // ---- layout: the window's creation runs the layout steps around the axis grid's
    void CreateWnd() override;
    // The base's Loaded and Notification are the grid's AfterLoading and ComponentRemoved.
    void Loaded() override { AfterLoading(); }
    void Notification(TComponent* AComponent, TOperation Operation) override {
        ComponentRemoved(AComponent, Operation);
    }
    virtual void AfterLoading();
    virtual void ComponentRemoved(TComponent* AComponent, TOperation Operation);
    // ---- column widths (DBGridKxWidths.cpp)
    // Takes the grid's widths back into the columns after the user sized them (under auto-fit
    // into the initial widths), then the rows' heights.
    void HandleColWidthsChanged() override;
    // ---- dataset events (DBGridKxRows.cpp)
    void DataLinkActiveChanged(bool Active) override;
    void HandleDataSetChanged() override;
    void HandleDataSetScrolled(int Distance) override;
    void ScrollDataRows(int Distance);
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
    // ---- painting (DBGridKxPaint.cpp)
    // A look switch, the only colour change this platform sends: the style rereads the colours.
    void RefreshOnStyleNotification(TMessage& Message) override;
    // ---- mouse (DBGridKxMouse*.cpp)
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    bool DoMouseWheelDown(TShiftState Shift, const TPoint& MousePos) override;
    bool DoMouseWheelUp(TShiftState Shift, const TPoint& MousePos) override;
    // The platform's double click message fires it before the press; the press decides.
    void DblClick() override;
    // ---- pop-up menus (DBGridKxMenus.cpp)
    void DoContextPopup(const TPoint& MousePos, bool& Handled) override;
    // The center's CellMouseClick.
    void DefaultCellMouseClick(const TGridCoord& Cell, TMouseButton Button, TShiftState Shift, const TRect& ACellRect,
                               const TPoint& ClientPoint, const TPoint& InCellPoint) override;

    // The write of Options.
    virtual void ApplyOptions(TDBGridOptions NewOptions);
    // Couples dgColumnResize with dghColumnResize + dghColumnMove; see the file head.
    void SyncColumnResizeOptions(TDBGridOptions NewOptions, TDBGridKxOptions NewOptionsKx);
    bool Loading() const { return ComponentState().Contains(csLoading); }
    bool Destroying() const { return ComponentState().Contains(csDestroying); }

private:
    // An identifier (a colour name) or an integer.
    void ReadFooterColor(TReader& Reader);
    // The first Rows rows of the grouped view, the record rows at the default height.
    void UpdateGroupedRowHeights(int Rows);
    bool MeasuresRowsInView() const;
    int EstimatedRowHeight(int GridRow) const;
    // Measures the rows in view that still carry the estimate (see AxisScrollPosChanged); a scroll
    // it makes to keep the last row at the bottom is reported as one when Report is set.
    void SettleRowsInView(bool Report);
    // Measures the rows that would be in view with grid row ARow at the bottom.
    void MeasureRowsUpTo(int ARow);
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
    // ---- keyboard (DBGridKxKeys*.cpp)
    bool FilterRowEntryKey(Word Key, TShiftState Shift);
    void TreeNodeKey(Word Key);
    bool KeyShortCutDown(Word Key, TShiftState Shift);
    void CtrlKeyDown(Word Key, TShiftState Shift);
    void PlainKeyDown(Word Key, TShiftState Shift);
    void PlainArrowKeyDown(Word Key, TShiftState Shift);
    void TabStep(bool Forward);
    void DownStep(TShiftState Shift);
    void UpStep(TShiftState Shift);
    void CancelKey();
    void DeleteRecordsKey();
    // Ctrl+V and Shift+Ins outside an in-place search: the grid's paste, or a beep where the grid
    // would paste but the clipboard holds nothing it reads (a picture alone).
    void PasteKey();
    // Whether the grid may paste now, whatever the clipboard holds.
    bool PasteTargetAllowed();
    void FetchAheadForPage();
    void InsertKey();
    void NullCheckBoxCellKey(Word Key, TShiftState Shift);
    // An untouched new record: the dataset inserting, not modified, no editor text waiting.
    bool UntouchedInsert();
    bool ModifyAllowed();
    // ---- painting (DBGridKxPaint*.cpp)
    void RefineBorderByArea(int ACol, int ARow, const TCellAreaTypeKx& Area, int AreaRow, bool Vertical,
                            TGridCellBorderTypeKx Side, bool& Draw, TColor& Color);
    void ApplyBorderEdges(int ACol, int ARow, const TCellAreaTypeKx& Area, bool Vertical, TGridCellBorderTypeKx Side,
                          bool& Draw, TColor& Color);
    // The line closing the data rows: DataBoundaryColor, else the darker data colour.
    TColor DataBoundaryLineColor();
    // The last column with a width; -1 when none has.
    int LastShownColumn();
    void PaintBelowRowsArea(int ACol, const TRect& ARect);
    void PaintRightOfColumnsArea(int ARow, const TRect& ARect);
    void PaintDataRowWideSpace(int ARow, int AreaRow, const TRect& ARect);
    void DrawWideSpaceBottomLine(int LastCol, int ARow, TRect& R);
    // ---- footers
    void HookSumList();
    void SumListChanged(TObject* Sender);
    void SumListRecalcAll(TObject* Sender);
    void SumListAfterRecalcAll(TObject* Sender);
    TDataSet* FooterDataSet() const;
    String TotalFooterText(TColumnFooterKx& Footer, TColumnKx& Column);
    String CountFooterText(TColumnFooterKx& Footer);
    String FieldValueFooterText(TColumnFooterKx& Footer);
    // ---- layout and geometry
    void ApplyColumnAreas();
    void CalcStdDefaultRowHeight();
    void ApplyEditorButtonHeight();
    void CalcTitleRowHeightFromFonts();
    void CalcTitleHeight();
    void CalcTitleHeightFromLines();
    void CalcExtraFirstColumnWidth();
    void FollowActiveRecordRow();
    void RecalcTableRows();
    int RowsAroundTheData() const;
    void ResetRowHeights();
    void ApplyFooterRowHeights();
    void PostLayoutMessage();
    bool IsFirstVisibleColumn(const TColumnKx* Column) const;
    // ---- column widths
    void ShareOutAutoFitWidths();
    void TakeColumnWidthsBack();
    void TakeAutoFitWidthBack(TColumnKx* Column, int OldWidth, int NewWidth);
    void ResizeWholeRightPart(TColumnKx* Column, int OldWidth, int NewWidth);
    TColumnKx* NextVisibleColumn(TColumnKx* Column) const;
    int InTitleFilterButtonWidth() const;
    int TitleCaptionWidth(TColumnKx* Column, int Margin);
    int DataWidthMargin(TColumnKx* Column);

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
    TCustomSearchPanelControlKx* FSearchPanelControl = nullptr; // child control; the grid owns it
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
    bool FInternalUpdatingDatasetPos = false;
    // ---- data rows and dataset synchronisation
    bool FFetchingRecords = false;
    bool FWholeGridChanged = false;
    bool FColWidthsChanged = false;
    bool FLockAutoShowCurCell = false;
    bool FSuppressDataSetChanged = false;
    bool FSumListRecalcing = false;
    int FRowHeightPass = 0;
    int FRowHeightPassCount = 0;
    bool FSettlingRows = false; // SettleRowsInView is running
    int FLockRowPosFromDatasetPos = 0;
    // ---- the grouping view
    TGroupDataTreeNodeKx* FCurGroupDataNode = nullptr;
    bool FCurGroupDataListBof = false;
    bool FCurGroupDataListEof = false;
    bool FDataAdding = false;
    // What the current node was, to find it again after the tree changed under it.
    bool FCurGroupDataIsGroup = false;
    int FCurGroupDataLevel = 0;
    bool FSettingCurGroupDataNode = false;
    TPopupMenuKx* FGroupFooterPopupMenu = nullptr; // owned as a component
    // ---- the grouping panel
    int FGroupDataMovingIndex = -1;
    int FPressedDataGroupLevelIdx = -1;
    TColumnKx* FGroupPanelDragColumn = nullptr; // the title column dragged onto the panel
    int FTitleFilterGroupLevelIdx = -1;         // the level of the box that opened the filter list
    // ---- group rows painted
    bool FOrdinaryGroupListBorder = false; // the cell line rule without the grouping view's part
    TBookmark FLockedBookmark;
    int FLookedOffset = 0;
    Variant FLookedKeyValue;
    // ---- selection
    void MoveToColumnSelecting(int Index, int Direction, bool Select);
    bool FSelecting = false;
    TBookmark FSelectionAnchor;
    bool FSelectionAnchorSelected = false;
    bool FAntiSelection = false;
    bool FInColExit = false;
    TImeMode FColImeMode = imDontCare;
    TImeName FColImeName;
    bool FCreatedByCreateNew = false; // read by design-time tooling only
    String FLoadingModeText;
    int FLoadingModeCallCount = 0;
    bool FShowingLoadingMode = false;
    // ---- layout and geometry (heights without the grid line)
    int FStdDefaultRowHeight = 0;
    int FStdDefaultTextHeight = 0;
    int FTitleRowHeight = 0;
    int FRecNoTextWidth = 0;
    int FRowselCheckboxesWidth = 0;
    int FExtraFirstColumnWidth = 0;
    int FLastVisibleCol = -1;
    bool FSizeChanged = false;
    // ---- title and indicator cells
    int FSelRow = -1;
    // ---- multi-level titles
    friend class TDBGridMultiTitleTreeListKx; // stores the leaves in FLeafFieldArr
    std::vector<TLeafColKx> FLeafFieldArr;
    // Rebuilds the title tree from the columns and takes the title row height from it.
    void CalcMultiTitleRowHeight();
    int CalcMultiTitleNodeHeightOn(TCanvas& Measure, TDBGridMultiTitleNodeKx* Node);
    // The caption height of a child of a node, 0 ... GridMaxRowExtent; the first child measures
    // slightly differently.
    int MeasureMultiTitleCaption(TCanvas& Measure, TDBGridMultiTitleNodeKx* Child, bool FirstChild);
    // ---- the character path
    String FCompleteKeyPress;
    // ---- column widths
    int FWritingColWidths = 0; // the take-back corrects the grid's widths; no new sizing
    // ---- keyboard
    bool FInplaceSearching = false;
    String FInplaceSearchText;
    int FInplaceSearchTimeOut = -1;
    // ---- searching
    void DrawInplaceSearchMatch(TColumnKx* Column, const TRect& ARect, TColCellParamsKx& Params);
    void DrawMatchCountBadge(const TRect& ARect, int Count, TColor Color);
    bool InplaceSearchMatchShown(const TGridCoord& Cell, TColCellParamsKx& Params);
    void InstallSearchPanelDataSetFilter(TDataSet* DataSet);
    void RemoveExtraSearchFilterFrom(IMemTableKx* Table);
    bool SearchRecordAccepted();
    bool FInplaceSearchTimerActive = false;
    bool FInplaceSearchingInProcess = false; // the search itself moves the record
    bool FSearchEditorMode = false;
    String FSearchFilter;
    TMemTableFilterItemKx* FFilterObj = nullptr; // the table's item; removed from it, never freed here
    IMemTableKx* FFilterObjTable = nullptr;      // the table that holds FFilterObj
    TDataSet* FLastDataSet = nullptr;            // free notification clears it
    TFilterRecordEvent FLastFilterPanelEvent;
    bool FLastFiltered = false;
    String FLastFilterText; // the text set aside while the dataset was not filtered by it
    bool FSearchFilteringInProgress = false;
    Cardinal FSearchFilteringStartTime = 0;
    bool FSearchFilteringWaitStarted = false;
    // ---- mouse and gestures
    // Before a press lays the cell editor out anew or hides it: what was typed goes to its record,
    // and a value the record refuses raises with the editor still holding it.
    void WriteTypedValueBeforePress();
    void MouseDoubleClickPress(const TGridCoord& Cell, TShiftState Shift, int X, int Y);
    void MouseTitlePress(const TGridCoord& Cell, TMouseButton Button, TShiftState Shift, int X, int Y);
    void MouseDataPress(const TGridCoord& Cell, TMouseButton Button, TShiftState Shift, int X, int Y);
    void MouseInCellPress(const TGridCoord& Cell, TMouseButton Button, TShiftState Shift, int X, int Y);
    int MousePressedDataColumn(const TGridCoord& Cell, int X, int Y);
    void MouseSelectMove(TShiftState Shift, int X, int Y);
    void MouseColumnSelectMove(TShiftState Shift, int X, int Y);
    bool InColumnSelectionZone(int X, int Y);
    // The indicator title as a button: its menu pops up and runs, or the press is tracked.
    void IndicatorTitleMenuPress(const TGridCoord& Cell);
    void IndicatorTitlePress(const TGridCoord& Cell, TMouseButton Button, TShiftState Shift, int X, int Y);
    void MouseTitleRelease(TShiftState Shift, int X, int Y);
    void MouseCellRelease(const TGridCoord& Cell, TMouseButton Button, TShiftState Shift, int X, int Y,
                          TGridStateKx BaseState);
    bool TitleClickCounts(int X, int Y) const;
    void TracedColSizingMove(int X);
    void DrawRecordMoveLine();
    void HideRecordMoveLine();
    TColumnKx* DataColumnAt(int RawCol) const;
    bool FDataTracking = false;
    bool FTracking = false;
    bool FIndicatorPressed = false;
    bool FPressed = false;
    bool FCellTreeElementMouseDown = false;
    bool FSortMarking = false;
    bool FCallingDblClick = false;
    bool FDblClickPressed = false;     // the press now released was part of a double click
    bool FEdgeDblClickPressed = false; // that double click optimised a width
    TDBGridKxState FDBGridKxState = dgsNormal;
    TShiftState FStartShiftState;
    TShiftState FMouseShift;
    TGridCoord FPressedCell{-1, -1};
    TPoint FTimerMousePos;
    // The markers the sorting was last applied with, in sort order.
    std::vector<std::pair<TColumnKx*, TSortMarkerKx>> FAppliedSortMarkers;
    int FMoveRowSour = -1;
    int FMoveRowDest = -1;
    int FMoveRowSourLevel = -1;
    int FMoveRowDestLevel = -1;
    int FMoveRowLeftBounds = 0;
    TBookmark FMoveBookmarkSour;
    // Traced column sizing: the grid column (-1 when none), the line's offset from the mouse and
    // the column's left edge.
    int FTraceSizingIndex = -1;
    int FTraceSizingOfs = 0;
    int FTraceSizingStart = 0;
    // ---- window messages and data hints
    // A press on the filter row of a shown, editable filter cell: starts filter editing there.
    bool FilterRowPress(TMessage& Message, bool LeftButton);
    // The handle of the row-select or column-select cursor at P, else 0.
    HCURSOR SelectionCursorAt(const TPoint& P);
    // The hint parts answer whether they filled Info (the hint window then shows cut texts).
    bool ShowTitleToolTip(THintInfo& Info, TColumnKx* Column, const TPoint& P, TRect R);
    bool ShowFooterToolTip(THintInfo& Info, TColumnKx* Column, int DataCol, int FooterRow, const TRect& R);
    bool ShowGroupTotalToolTip(THintInfo& Info, TColumnKx* Column, int Index, const TRect& R);
    bool PlaceCutTextHint(THintInfo& Info, const String& Text, const TRect& R, int RightEdge, TAlignment Alignment,
                          bool WordWrap);
    bool ShowDataHint(THintInfo& Info, TColumnKx* Column, const TGridCoord& Cell, int DataRow, const TPoint& P,
                      const TRect& R);
    bool FWheelEventChildWheelControl = false;

    // ---- the filter row and the title filter button
    void PrepareFilterListItems(TSTColumnFilterKx* STFilter, TStrings* Items, int& Width, TCustomListboxKx* ListBox);
    void TitleFilterFormClosed(TCustomForm* Form, bool Accept, TDynVarsKx* DynParams,
                               TDropDownFormSysParams* SysParams);
    TSTColumnFilterKx* FilterColFilter();
    // The editor, which the grid frees later with its children, reaches the grid no more.
    void ReleaseFilterEdit();
    // Starts editing the next editable filter cell from FFilterCol in Direction (1 or -1), wrapping
    // once; with ToEnd the first (Direction 1) or last one.
    void StepFilterCell(int Direction, bool ToEnd);
    int FFilterCol = -1;
    TInplaceFilterEditKx* FFilterEdit = nullptr; // owned by the grid as component
    bool FFilterEditMode = false;
    bool FIsFilter = false;
    TColumnKx* FInTitleFilterListboxColumn = nullptr;
    TCustomForm* FInTitleFilterListbox = nullptr; // the form while shown; free notification clears it
    bool FInTitleFilterListboxVisible = false;

    // ---- row panel
    bool CellToCellRowPanel() const;
    TColumnKx* CurrentColumnOrNull();
    void RowPanelVertStep(bool Down);
    void RowPanelCellLines(const TRect& Cell, const TRect& Row, TColor LineColor);
    // The draw state of panel cell I of grid row ARow: the row's state with selection, focus and hot
    // tracking (and, for data cells, the current mark) following the panel's own current cell.
    TGridDrawState RowPanelCellState(TGridDrawState AState, int ARow, int I, bool MarkCurrent);
    int FGridMasterCellWidth = 0;
    int FGridMasterCellHeight = 0;
    int FInRowPanelCol = 0;
    int FRowPanelHotCol = -1;

    // ---- the cell editor inside the row panel (DBGridKxEditPanel.cpp) and the designer's options
    // (DBGridKxOptions.cpp)
public:
    void ShowCellEditor() override;
    void HideCellEditor() override;
    void UpdateCellEditor() override;
    void FlushEditorText(bool Flag) override;
    // The panel column and the grid row the editor was last loaded for; -1 for none.
    int InplaceColInRowPanel() const { return FInplaceColInRowPanel; }
    int InplaceRowInPanel() const { return FInplaceRowInPanel; }
    // The grid-base options in force: the options themselves at run time; in the designer, column
    // sizing only until the columns are customized, then column sizing and moving, and row sizing
    // too with the row panel (a panel cell's height is sized in the title row).
    virtual TGridOptionsKx EffectiveGridOptions();

    // In the panel's title row: a cell's right edge sizes its width, its bottom edge its lines.
    bool CalcRowPanelSizingState(int X, int Y, int& Ofs, int& Pos, int& Index, TGridStateKx& State);

private:
    void FinishRowPanelSizing(bool ColSizing, TShiftState Shift, int X, int Y);
    void FitRowPanelCellWidth(int Index);
    TPoint FRowPanelSizingDown;
    int FRowPanelSizingIndex = -1;
    void ForgetPanelEditorCell();
    TRect RowPanelEditorRect();

    // ---- moving panel cells by their titles (DBGridKxRowPanelMove.cpp)
public:
    // The drag of panel column Index's title, started once the press has moved far enough: the
    // drag box follows the mouse and the drop mark stands after the target cell on the target line.
    void StartRowPanelColumnMove(TShiftState Shift, int X, int Index, int Y);
    void TrackRowPanelColumnMove(TShiftState Shift, int X, int Y);
    // With Drop and another target cell, the moved column takes the target line and comes after
    // the target in the panel's order.
    void EndRowPanelColumnMove(TShiftState Shift, int X, bool Drop, int Y);
    bool RowPanelColumnMoving() const { return FRowPanelMoveIndex >= 0; }
    int RowPanelMoveTarget() const { return FRowPanelMoveTarget; }
    int RowPanelMoveLine() const { return FRowPanelMoveLine; }
    // Panel column Index's cell in grid row GridRow, in client pixels (mirrored right-to-left).
    TRect RowPanelCellRect(int GridRow, int Index);

private:
    // A left press on the panel's title row: the cell under it is pressed and tracked; true when
    // the press was the panel's.
    bool RowPanelTitlePress(const TGridCoord& Cell, TMouseButton Button, TShiftState Shift, int X, int Y);
    // The pressed title column that a release at the point clicks, or none.
    TColumnKx* RowPanelTitleClickColumn(int X, int Y);
    // The panel cell under the client point in grid cell Cell (a title cell in the rows above the
    // data), or none.
    TColumnKx* RowPanelColumnAtPoint(const TGridCoord& Cell, int X, int Y);
    // The column of the cell under the point in grid cell Cell: in the panel, its cell there.
    TColumnKx* ValueCellColumnAt(const TGridCoord& Cell, int X, int Y);
    int FRowPanelPressedValueCol = -1;
    void DrawRowPanelMoveMarker();
    int FRowPanelMoveIndex = -1;
    int FRowPanelMoveTarget = -1;
    int FRowPanelMoveLine = 0;
    TPoint FRowPanelMoveOffset;
    bool FRowPanelTitleButton = false;

    // ---- the filter row inside the row panel (DBGridKxEditPanel.cpp)
public:
    // The filter cell of panel column DataCol: its title placement in the filter row, cut at the
    // row's bottom.
    TRect RowPanelFilterCellRect(int DataCol);
    // The data column whose filter cell lies under the client point in the filter row, -1 none.
    int RowPanelFilterColumnAt(int X, int Y);

private:
    int FInplaceColInRowPanel = -1;
    int FInplaceRowInPanel = -1;
};

// The grid with its properties published; forms place this one.
class TDBGridKx : public TCustomDBGridKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TComponent* AOwner) override;
};

// The tree element of a node's own box in a tree-view table (PaintTreeElement's numbering), or -1
// when the box stays filled. HasPrior counts for the first level only.
int TreeNodeElementKx(int Level, bool HasChildren, bool Expanded, bool HasNext, bool HasPrior, bool ShowTreeLines);

// What the indicator's record number of a row depends on.
struct TIndicatorRecNoKx {
    int RecNo = 0;
    int Step = 1;
    int RecordCount = 0;
    bool ActiveRow = false;
    bool Inserting = false; // the dataset is in dsInsert
    bool GroupRow = false;  // a group row or group footer
};
// The record number, "\u00B7" between numbered rows, "-" half-way between them with an even step,
// or nothing.
String IndicatorRecNoTextKx(const TIndicatorRecNoKx& R);

// A process-wide count of nested busy sections: the hourglass shows while it is above 0. An end
// without a begin changes nothing.
void BeginGridBusyCursor();
void EndGridBusyCursor();
int GridBusyCursorCount();

} // namespace kx
