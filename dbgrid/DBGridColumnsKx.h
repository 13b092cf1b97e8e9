// DBGridColumnsKx.h: the column model of the data grid: the column (TColumnKx, published as
// TDBGridColumnKx), its title with the sort marker, the grid's column defaults, the in-cell
// buttons, the grid's column collection (TDBGridColumnsKx) with its change handling and the
// navigation among columns, the non-owning column list, and the two storage interceptors that save
// a column's width and the collection's column order as settings.
//
// A column is an axis bar: field binding, editing, buttons, fonts and the assigned-value flags come
// from the axis grid; this adds widths with limits, sort markers and the row-panel placement.
// Width: assigned (cvWidth) or DefaultWidth; an assigned width always lies within its limits.
// Sort markers: every title's SortIndex is 0 or a 1-based rank among the columns of its collection;
// outside an update of the collection the grid's SortMarkedColumns holds the marked columns in
// rank order. Inside an update only the titles change; the update's end rebuilds the list from them.
// Footers: the single Footer and the Footers collection (DBGridKxFooters.h), made by the column's
// factories in Create and freed in Destroy. The filter-row settings and the per-row lookup buffer
// belong to later work.
#pragma once

#include "axisgrid/AxisBarKx.h"
#include "axisgrid/AxisBarPartsKx.h"
#include "axisgrid/DBAxisGridDefaultsKx.h"
#include "axisgrid/DBGridKxGrouping.h"
#include "axisgrid/PropFilerKx.h"
#include "gridbase/GridTypesKx.h"
#include "gridbase/MemTableIntfKx.h"
#include "platform/rtl/Variant.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace kx {

class TCustomDBGridKx;
class TColumnKx;
class TColumnsKxList;
class TDBGridColumnsKx;
class TColCellParamsKx;
class TColumnFooterKx;
class TColumnFootersKx;
class TSTColumnFilterKx;
class TDBGridKxDataHintParams;
class TGroupDataTreeNodeKx;

// The place of a column in the row panel, in panel pixels (set by the row panel's layout).
struct TColumnKxInRowPanelPlacement {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    int DataCellLeft = 0;
    int DataCellWidth = 0;
};

using TColGetCellParamsEventKx = TEvent<void(TObject* Sender, bool EditMode, TAxisColCellParamsKx* Params)>;
using TColumnDropDownBoxApplyTextFilterEventKx =
    TEvent<void(TCustomDBGridKx* Grid, TColumnKx* Column, TDataSet* DataSet, const String& FieldName,
                TLSAutoFilterTypeKx Operation, const String& FilterText)>;

// A column's title: the axis bar title plus the sort marker, its rank and a sort field of its own.
class TColumnTitleKx : public TAxisBarTitleKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    using TAxisBarTitleKx::Create;
    void Create(TAxisBarKx* ABar) override;
    // The marker after the rank, so that a marked copy finds its rank already set.
    void Assign(const TPersistent* Source) override;

    TColumnKx* Column() const;
    TSortMarkerKx SortMarker() const { return FSortMarker; }
    void SetSortMarker(TSortMarkerKx Value);
    int SortIndex() const { return FSortIndex; }
    // Swaps ranks with the column that holds Value; a negative value counts as 0.
    void SetSortIndex(int Value);
    const String& SortField() const { return FSortField; }
    void SetSortField(const String& Value);
    // The own value once written, else the grid's column title default.
    bool ShowImageAndText() const;
    void SetShowImageAndText(bool Value);
    bool IsShowImageAndTextStored() const { return FShowImageAndTextStored; }

    // Pixels the marker takes at the title's right: the glyph (16) and, among several marked
    // columns, the rank's text; the rank alone when the glyph does not fit; 0 when neither does.
    int GetSortMarkingWidth();
    // The next marker of a title click: none, the center's first state, the other one, and (with
    // KeepMulti) none again. Without KeepMulti the other columns lose their markers first.
    void SetNextSortMarkerValue(bool KeepMulti);
    int ImageAreaWidth() const;

private:
    friend class TColumnKx;

    TCustomDBGridKx* Grid() const;
    TDBGridColumnsKx* Columns() const;
    // Gives up the rank; the columns ranked after it move up one.
    void DropRank();
    bool InCollectionUpdate() const;
    void SortMarkerChanged();
    void MarkMulti();
    void MarkSingle();

    TSortMarkerKx FSortMarker = TSortMarkerKx::smNoneKx;
    int FSortIndex = 0;
    String FSortField;
    bool FShowImageAndText = false;
    bool FShowImageAndTextStored = false;
};

class TColumnTitleDefValuesKx : public TAxisBarCaptionDefValuesKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Assign(const TPersistent* Source) override;
    bool ShowImageAndText() const { return FShowImageAndText; }
    void SetShowImageAndText(bool Value);

private:
    bool FShowImageAndText = false;
};

// The grid's ColumnDefValues: the bar defaults plus the footer and title defaults.
class TColumnDefValuesKx : public TCustomColumnDefValuesKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TColumnDefValuesKx();
    ~TColumnDefValuesKx() override;
    using TCustomColumnDefValuesKx::Create;
    void Create(TCustomDBAxisGridKx* AGrid) override;
    void Destroy() override;
    void Assign(const TPersistent* Source) override;

    TColumnFooterDefValuesKx* Footer() const { return FFooter.get(); }
    void SetFooter(const TColumnFooterDefValuesKx* Value) { FFooter->Assign(Value); }
    TColumnTitleDefValuesKx* Title() const;
    void SetTitle(const TColumnTitleDefValuesKx* Value);

protected:
    TAxisBarCaptionDefValuesKx* NewTitleDefValues() override;

private:
    TOwnedPtr<TColumnFooterDefValuesKx> FFooter;
};

// A cell button whose events name the data grid and its column.
class TDBGridCellButtonKx : public TCellButtonKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    using TCellButtonKx::Create;
    void Create(TCollection* Collection) override;
    void Assign(const TPersistent* Source) override;

    using TGetEnabledStateEventKx =
        TEvent<void(TCustomDBGridKx* Grid, TColumnKx* Column, TDBGridCellButtonKx* Button, bool& Enabled)>;
    using TDrawEventKx = TEvent<void(TCustomDBGridKx* Grid, TColumnKx* Column, TDBGridCellButtonKx* Button,
                                     TCanvas& ACanvas, const TGridCoord& Cell, const TGridCoord& AreaCell,
                                     const TRect& ARect, TCellButtonDrawParamsKx& Params, bool& Handled)>;
    using TMouseEventKx =
        TEvent<void(TCustomDBGridKx* Grid, TColumnKx* Column, TDBGridCellButtonKx* Button, TMouseButton MouseButton,
                    TShiftState Shift, const TPoint& InButtonPos, TCellButtonMouseParamsKx& Params, bool& Handled)>;
    TGetEnabledStateEventKx OnGetEnabledState;
    TDrawEventKx OnDraw;
    TMouseEventKx OnMouseClick;
    TMouseEventKx OnMouseDown;

private:
    // The base's events, forwarding to the typed ones above.
    void HookBaseEvents();
};

class TDBGridCellButtonsKx : public TCellButtonsKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TDBGridCellButtonKx* GetCellButton(int Index) const;
    void SetCellButton(int Index, const TDBGridCellButtonKx* Value);
};

// The row heights' cache of measured texts (DBGridColumnsKx.cpp).
struct TColumnTextHeightsKx;

class TColumnKx : public TBaseColumnKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TColumnKx();
    ~TColumnKx() override;
    using TBaseColumnKx::Create;
    // Inside a layout lock of the grid unless the collection is updating.
    void Create(TCollection* Collection) override;
    void Destroy() override;
    void Assign(const TPersistent* Source) override;

    TCustomDBGridKx* DBGrid() const;
    TColumnTitleKx* Title() const { return static_cast<TColumnTitleKx*>(TAxisBarKx::Title()); }
    TDBGridCellButtonsKx* CellButtons() const { return static_cast<TDBGridCellButtonsKx*>(TAxisBarKx::CellButtons()); }

    // ---- widths
    int Width() const override;
    void SetWidth(int Value) override;
    bool IsWidthStored() const;
    // 64 without a grid, the grid's column width without a field, else from the field's
    // DisplayWidth in this column's font.
    int DefaultWidth() const;
    int MinWidth() const override { return FMinWidth; }
    void SetMinWidth(int Value) override;
    int MaxWidth() const override { return FMaxWidth; }
    void SetMaxWidth(int Value) override;
    bool AutoFitColWidth() const override { return FAutoFitColWidth; }
    void SetAutoFitColWidth(bool Value) override;
    // The width auto-fit distributes from.
    int InitWidth() const { return FInitWidth; }
    void SetInitWidth(int Value) { FInitWidth = Value; }
    bool NotInWidthRange() const { return FNotInWidthRange; }
    void SetNotInWidthRange(bool Value) { FNotInWidthRange = Value; }
    // The width within MaxWidth and MinWidth (each when positive); the minimum wins.
    int ClampWidth(int AWidth) const;
    // The width the column takes in the grid: the first visible column carries the grouping indent.
    int FullWidth() const;
    // ---- column widths (DBGridKxWidths.cpp)
    // Widens the column to its title, all its data and its footers.
    virtual void OptimizeWidth();

    // ---- other settings
    bool HideDuplicates() const { return FHideDuplicates; }
    virtual void SetHideDuplicates(bool Value);
    const TColGetCellParamsEventKx& OnGetCellParams() const { return FOnGetCellParams; }
    void SetOnGetCellParams(const TColGetCellParamsEventKx& Value);

    // ---- data cells (DBGridKxDataCell.cpp)
    // Asked when the grid's handler left Processed false; Processed skips the standard drawing.
    TEvent<void(TCustomDBGridKx* Sender, TGridCoord Cell, TGridCoord AreaCell, TColumnKx* Column, const TRect& ARect,
                TColCellParamsKx* Params, bool& Processed)>
        OnAdvDrawDataCell;
    // May clear DrawState: no required-field underline under Text.
    TEvent<void(TObject* Sender, const String& Text, bool& DrawState)> OnCheckDrawRequiredState;
    // The value a hidden-duplicates test compares instead of the cell text.
    TEvent<void(TCustomDBGridKx* Grid, TColumnKx* Column, Variant& Value)> OnGetHideDuplicatesValue;
    // ---- grouping (DBGridKxGrouping.cpp): a level bound to the column asks these before its own
    // events: the group key of the current record, and its text in the group row.
    TEvent<void(TCustomDBGridKx* Sender, TColumnKx* Column, Variant& KeyValue)> OnGroupGetKeyValue;
    TEvent<void(TCustomDBGridKx* Sender, TColumnKx* Column, TGroupDataTreeNodeKx* Node, const Variant& KeyValue,
                String& KeyValueAsText)>
        OnGroupGetKeyValueAsText;
    // ---- hints (DBGridKxHints.cpp): asked after the grid's own events left them unprocessed
    TEvent<void(TCustomDBGridKx* Sender, TPoint CursorPos, TGridCoord Cell, TPoint InCellCursorPos, TColumnKx* Column,
                TDBGridKxDataHintParams* Params, bool& Processed)>
        OnDataHintShow;
    TEvent<void(TCustomDBGridKx* Sender, TPoint CursorPos, TGridCoord Cell, TPoint InCellCursorPos, TColumnKx* Column,
                int& HintPause, bool& Processed)>
        OnHintShowPause;
    // Per visible rolling row (from the top one): the line above the row is covered by a duplicate.
    // Sized and cleared by each paint of the grid.
    std::vector<bool>& CheckedDuplicates() { return FCheckedDuplicates; }
    TColumnKxInRowPanelPlacement& RowPlacement() { return FRowPlacement; }
    const TColumnKxInRowPanelPlacement& RowPlacement() const { return FRowPlacement; }
    // The panel line the cell starts on and the number of lines it spans; a stored value out of
    // range reads as the nearest sound one (line 0, one line).
    int InRowLinePos() const { return std::max(FInRowLinePos, 0); }
    void SetInRowLinePos(int Value);
    int InRowLineHeight() const { return std::max(FInRowLineHeight, 1); }
    void SetInRowLineHeight(int Value);
    int InRowTabIndex() const { return FInRowTabIndex; }
    void SetInRowTabIndex(int Value) { FInRowTabIndex = Value; }

    // ---- what the grid and its features ask
    // False without a field; sums for numeric and Boolean fields, averages for numeric ones.
    bool CanApplyAggregateFunction(TGroupFooterValueTypeKx FuncType);
    bool AlwaysShowEditButtonInCell(int ACol, int ARow) override;
    void GetColCellParams(bool EditMode, TAxisColCellParamsKx* Params) override;
    String GetTextValue(bool IsDisplayText) override;
    TAlignment DefaultAlignment() const override;
    bool CurLineWordWrap(int RowHeight) override;
    void DropDownBoxApplyTextFilter(TDataSet* DataSet, const String& FieldName, TLSAutoFilterTypeKx Operation,
                                    const String& FilterText) override;
    void SetField(TField* Value) override;
    // The grid's own block on the clipboard gives the cell its first value, as the grid's paste
    // gives it (DBGridKxClipboard.h); a text alone is taken as the bar takes it.
    void PasteValueFromClipboard() override;
    // The height the current record needs in this column under dghAutoFitRowHeight, else the
    // grid's default row height: a graphic column's picture, scaled down to the column's width,
    // or the cell's text measured in the column's width less its buttons, tree lines and image.
    int CalcRowHeight() override;

    TColumnDropDownBoxApplyTextFilterEventKx OnDropDownBoxApplyTextFilter;

    // ---- footers (DBGridKxFooters.cpp)
    TColumnFooterKx* Footer() const { return FFooter.get(); }
    void SetFooter(const TColumnFooterKx* Value);
    TColumnFootersKx* Footers() const { return FFooters.get(); }
    void SetFooters(const TColumnFootersKx* Value);
    // Footer row Row's footer: item Row of Footers when there is one, else Footer.
    TColumnFooterKx* UsedFooter(int Row) const;
    // Every footer takes, re-targets or frees its sum entry.
    void EnsureFootersSumValues();
    // Binding the field on first read registers the footers' sums.
    TField* Field() override;

protected:
    virtual TColumnFooterKx* NewFooter();
    virtual TColumnFootersKx* NewFooters();
    TAxisBarTitleKx* NewTitle() override;
    TCellButtonsKx* NewCellButtons() override;

    // ---- the per-row lookup buffer (DBGridKxRows.cpp)
public:
    TDBLookupDataKx* NewLookupParams() override;
    // With an active lookup over a table the grid reads in place, the buffered value of the row
    // being read.
    String DisplayText() override;
    // The lookup value of view row Row, read in place when it is not the current record.
    virtual Variant GetRowLookupValue(int Row);
    // A move carries its entry from OldRowNum along, so the moved row keeps its text.
    void UpdateLookupBufferForEvent(int RowNum, TMTViewEventTypeKx Kind, int OldRowNum = -1);
    // One unassigned entry per view row while the lookup is active over a table; else empty.
    void RebuildLookupBuffer();
    // A change of the current record's key field (nullptr: of the whole record) drops its entry.
    void FieldValueChanged(TField* Field) override;
    // The current record's entry is read again at the next paint.
    void ForgetCurrentRowLookup();

protected:
    void DefineProperties(TFiler* Filer) override;

private:
    // A width the grid made itself writes back to its field's DisplayWidth.
    void UpdateFieldDisplayWidth(int Value);
    int PictureRowHeight(TCustomDBGridKx* Grid, int DefaultHeight);
    int TextRowHeight(TCustomDBGridKx* Grid, int DefaultHeight);
    // ---- rows: measured text heights, kept for the font and box they were measured in
    int MeasureTextHeight(TCanvas* Canvas, const String& Text, int BoxWidth, int DefaultHeight);
    std::unique_ptr<TColumnTextHeightsKx> FTextHeights; // made on first use
    int FWidthPass = 0;                                 // the grid's row-height pass FWidthInPass was taken in
    int FWidthInPass = 0;
    bool GridLoading() const;
    bool AutoFitInForce() const;
    void ReadInRowLinePos(TReader& Reader);
    void WriteInRowLinePos(TWriter& Writer);
    void ReadInRowLineHeight(TReader& Reader);
    void WriteInRowLineHeight(TWriter& Writer);

    bool FAutoFitColWidth = true;
    int FInitWidth = 0;
    int FMinWidth = 0; // 0: no limit
    int FMaxWidth = 0; // 0: no limit
    int FWidth = 0;    // meaningful while cvWidth is assigned
    bool FHideDuplicates = false;
    bool FNotInWidthRange = false;
    TColumnKxInRowPanelPlacement FRowPlacement;
    int FInRowLinePos = 0;
    int FInRowLineHeight = 1;
    int FInRowTabIndex = 0;
    TColGetCellParamsEventKx FOnGetCellParams;
    std::vector<bool> FCheckedDuplicates;

    // ---- footers
    void FreeFooters();
    TOwnedPtr<TColumnFooterKx> FFooter;   // made in Create, never null after it
    TOwnedPtr<TColumnFootersKx> FFooters; // made in Create, never null after it

    // ---- the column's simple filter (STColumnFilterKx.cpp)
public:
    TSTColumnFilterKx* STFilter() const { return FSTFilter.get(); }
    // Copies the settings in (not the filter itself).
    void SetSTFilter(const TSTColumnFilterKx* Value);

    // The distinct values of the column's filter list, cached by the list filler until the
    // columns' link activity changes or the filter's list source becomes active again.
    const TIntfPtr<IMemTableDataFieldValueListKx>& FieldValueList() const { return FFieldValueList; }
    void SetFieldValueList(const TIntfPtr<IMemTableDataFieldValueListKx>& Value) { FFieldValueList = Value; }

protected:
    virtual TSTColumnFilterKx* NewSTFilter();

private:
    TOwnedPtr<TSTColumnFilterKx> FSTFilter; // made in Create, never null after it
    TIntfPtr<IMemTableDataFieldValueListKx> FFieldValueList;
};

// The grid's column class: the properties a form stores.
class TDBGridColumnKx : public TColumnKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
};

// A list of columns that owns none of them.
class TColumnsKxList : public TAxisBarsKxList {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TColumnKx* GetColumn(int Index) const { return static_cast<TColumnKx*>(Items(Index)); }
    void SetColumn(int Index, TColumnKx* Value) { SetItem(Index, Value); }
};

class TDBGridColumnsKx : public TBaseColumnsKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TCustomDBGridKx* DBGrid() const;
    TColumnKx* GetColumn(int Index) const { return static_cast<TColumnKx*>(GetAxisBar(Index)); }
    TColumnKx* FindColumnByName(const String& ColumnName) const {
        return static_cast<TColumnKx*>(FindBarByName(ColumnName));
    }
    void ActiveChanged() override;

    // ---- the first and last visible column of the scrollable area, kept by the layout rebuild
    TColumnKx* FirstScrollVisibleColumn() const { return FFirstScrollVisibleColumn; }
    TColumnKx* LastScrollVisibleColumn() const { return FLastScrollVisibleColumn; }
    void UpdateScrollVisibleColumns();
    // Refills the grid's SortMarkedColumns from the titles: each marked column at its SortIndex - 1;
    // places no column claims stay empty, and of two with one index the later one stays.
    void RebuildSortMarkedColumns();
    TColumnKx* UpDownBaseColumn() const { return FUpDownBaseColumn; }
    void SetUpDownBaseColumn(TColumnKx* Value) { FUpDownBaseColumn = Value; }

    // ---- navigation
    // The next column that can take focus, stepping by index and not into the contra columns;
    // ForColumn when there is none.
    TColumnKx* GetNextTabColumn(TColumnKx* ForColumn, bool GoForward);
    TColumnKx* GetNextHorzColumn(TColumnKx* ForColumn, bool GoForward, bool TillTheLastCol, bool CheckTabStop);
    TColumnKx* GetNextVertColumn(TColumnKx* ForColumn, bool GoForward);
    TColumnKx* GetTopColumn(TColumnKx* Column);
    TColumnKx* GetBottomColumn(TColumnKx* Column);
    TColumnKx* GetFirstTabColumn();
    TColumnKx* GetLastTabColumn();

    // ---- row panel (DBGridKxRowPanel.cpp)
    // Places every column's cell in the panel (RowPlacement) and sets the grid's master cell size.
    void RelayoutCellsInRowPanel();
    // Rescales the cells' edges from a panel Divisor pixels wide to Denominator pixels.
    void ScaleWidths(int Divisor, int Denominator);

protected:
    void Update(TCollectionItem* Item) override;

private:
    friend class TColumnKx;

    bool CanTakeFocus(TColumnKx* Column);
    bool RowPanelTabsAlongLines();
    int ContraCount();
    TColumnKx* FirstVisibleColumn() const;
    void ColumnChanged(TCustomDBGridKx* Grid, TColumnKx* Column);
    void AutoFitColumnChanged(TCustomDBGridKx* Grid, TColumnKx* Column, int RawCol);
    void KeepSelectedColumnVisible(TCustomDBGridKx* Grid);

    TColumnKx* FFirstScrollVisibleColumn = nullptr;
    TColumnKx* FLastScrollVisibleColumn = nullptr;
    TColumnKx* FUpDownBaseColumn = nullptr; // cleared when that column goes
};

// Saves a column's width; with AutoFitColWidths restoring it sets the width auto-fit starts from.
class TColumnKxPropertyInterceptor : public TStoragePropertyInterceptor {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TColumnKx* Column() const;
    int Width() const;
    void SetWidth(int Value);
};

// Saves the order of the columns as their quoted field names, separated by commas.
class TColumnsKxPropertyInterceptor : public TStoragePropertyInterceptor {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TDBGridColumnsKx* Columns() const;
    String ColumnsIndex() const;
    // Each listed field's first column takes the name's place in the list; unknown names are
    // skipped.
    void SetColumnsIndex(const String& Value);
};

} // namespace kx
