// DBGridKxSelection.h: what the user has selected in a data grid: nothing, a set of records
// (TBookmarkListKx, the grid's SelectedRows), a rectangle of cells, a set of columns, or everything.
// TDBGridKxSelection holds the current kind and one structure per kind; the gestures fill it, the
// painters, the edit actions and the exports read it.
//
// Change signals: every structure reports to the selection (SelectionChanged), which, outside an
// update bracket, runs the grid's selection-changed notification; inside one it gathers them into
// one at the outermost EndUpdate. The rectangle names its rows by bookmark, so it survives scrolling;
// its accessors need a grid with an active dataset and raise EInvalidGridOperationKx without one.
// The grid clears the whole selection before its data link goes inactive (LinkActiveChanged), so
// nothing reads a rectangle or a bookmark of a closed dataset.
#pragma once

#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKx.h"
#include "gridbase/BookmarkListKx.h"

#include <vector>

namespace kx {

class TDBGridKxSelection;
class TMemoryRecordKx;

// The grid's selected rows; changes repaint the grid and fire the grid's row events.
class TBookmarkListKx : public TBMListKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    // AGrid may be nullptr (the rows of a selection without a grid).
    virtual void Create(TCustomDBGridKx* AGrid);
    // Forgets the grid first, so that no event fires while the list empties.
    void Destroy() override;
    TCustomDBGridKx* Grid() const { return FGrid; }

    TDataSet* LinkedDataSet() const override;
    void RepaintOwner() override;

    void Clear() override;
    // Selecting is refused when the dataset has no current record.
    void SetCurrentRowSelected(bool Value) override;
    void SelectAll() override;
    void Delete() override;
    void AppendItem(const TBookmark& Bookmark) override;
    void InsertItem(int Index, const TBookmark& Bookmark) override;
    void DeleteItem(int Index) override;

    // Columns 0 to the last non-contra column, rows from the first to the last selected row shown;
    // (-1, -1, -1, -1) when none shown is selected.
    TGridRect SelectionToGridRect();
    // Clears itself, then keeps the table record of every row selected in Rows (table mode only).
    void AssignAsBaseRef(TBookmarkListKx* Rows);
    const std::vector<TMemoryRecordKx*>& RowsRef() const { return FRowsRef; }

protected:
    void SelectionChanged(const void* Item) override;
    void ListRebuilt() override;
    [[noreturn]] void RaiseListError(const String& Message) override;

private:
    TDBGridKxSelection* GridSelection() const;
    void FireSelectionChange(TSelectionChangeKind Kind);

    TCustomDBGridKx* FGrid = nullptr;
    std::vector<TMemoryRecordKx*> FRowsRef; // not owned
};

// A cell of the rectangle: the data column (-1 for none) and the record's bookmark.
struct TDBCell {
    int Col = -1;
    TBookmark Row;
};

class TDBGridKxSelectionRect : public TObject {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    virtual void Create(TCustomDBGridKx* AGrid);
    TCustomDBGridKx* Grid() const { return FGrid; }
    const TDBCell& Anchor() const { return FAnchor; }
    const TDBCell& ShiftCell() const { return FShiftCell; }

    void Clear();
    // With AddSel and an anchor set only the far corner moves; otherwise both corners go to the
    // cell. Repaints the cells whose selected state changed.
    void Select(int ACol, const TBookmark& ARow, bool AddSel);
    // The accessors raise EInvalidGridOperationKx without a grid whose dataset is active.
    bool DataCellSelected(int DataCol, const TBookmark& DataRow);
    TBookmark TopRow();
    TBookmark BottomRow();
    int LeftCol();
    int RightCol();
    TGridRect SelectionToGridRect();

private:
    void CheckUsable(const String& Message) const;
    // The grid cells of the rectangle from A to B as painted: rows of bookmarks outside the rows
    // shown stand for the first or last row shown. Empty (Left -1) without an active link.
    TGridRect PaintedGridRect(const TDBCell& A, const TDBCell& B);

    TCustomDBGridKx* FGrid = nullptr;
    TDBCell FAnchor;
    TDBCell FShiftCell;
};

// The selected columns, kept in column-index order; a non-owning list.
class TDBGridKxSelectionCols : public TColumnsKxList {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    virtual void Create(TCustomDBGridKx* AGrid);
    void Destroy() override;
    TCustomDBGridKx* Grid() const { return FGrid; }
    TColumnKx* Anchor() const { return FAnchor; }
    TColumnKx* ShiftCol() const { return FShiftCol; }
    TColumnsKxList* ShiftSelectedCols() const { return FShiftSelectedCols.get(); }
    bool ColumnSelected(TColumnKx* Column) const { return IndexOf(Column) >= 0; }

    void AddSorted(TColumnKx* Column);
    void Clear();
    void Select(TColumnKx* ACol, bool AddSel);
    void InvertSelect(TColumnKx* Item);
    // Extends from the anchor to ACol: selects the visible columns of the range when the anchor is
    // selected, deselects them otherwise; what the previous Shift range did outside the new one is
    // undone.
    void SelectShift(TColumnKx* ACol);
    // Drops columns that no longer belong to the grid and sorts the rest by index.
    void Refresh();
    // A column leaving the grid leaves the selection too, so no pointer to it is kept.
    void Forget(TColumnKx* Column);
    TGridRect SelectionToGridRect();

private:
    TDBGridKxSelection* GridSelection() const;
    void ClearOtherKind();

    TCustomDBGridKx* FGrid = nullptr;
    TColumnKx* FAnchor = nullptr;
    TColumnKx* FShiftCol = nullptr;
    TOwnedPtr<TColumnsKxList> FShiftSelectedCols;
};

// The grid's selection; one made without a grid keeps its rows itself.
class TDBGridKxSelection : public TObject {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    // AGrid may be nullptr.
    virtual void Create(TCustomDBGridKx* AGrid);
    void Destroy() override;
    TCustomDBGridKx* Grid() const { return FGrid; }

    TDBGridKxSelectionType SelectionType() const { return FSelectionType; }
    // Notifies and resets the cell editor when the kind changes.
    void SetSelectionType(TDBGridKxSelectionType Value);
    TDBGridKxSelectionCols* Columns() const { return FColumns.get(); }
    TDBGridKxSelectionRect* Rect() const { return FRect.get(); }
    // The grid's SelectedRows, else the selection's own list.
    TBookmarkListKx* Rows() const;

    // Back to no selection; the structure of the old kind is emptied.
    void Clear();
    void SelectAll();
    // Whether the cell of data column DataCol in the record DataRow is selected.
    bool DataCellSelected(int DataCol, const TBookmark& DataRow);
    // An emptied record or column selection becomes gstNon.
    void UpdateState();
    TGridRect SelectionToGridRect();
    void AssignAsBaseRef(TDBGridKxSelection* Selection);

    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();
    bool Updating() const { return FUpdateCount > 0; }
    virtual void SelectionChanged();
    // The data link went active or inactive: the rows follow it and the selection is cleared.
    void LinkActiveChanged(bool Value);

private:
    TCustomDBGridKx* FGrid = nullptr;
    TOwnedPtr<TDBGridKxSelectionCols> FColumns;
    TOwnedPtr<TDBGridKxSelectionRect> FRect;
    TOwnedPtr<TBookmarkListKx> FBMList;
    TDBGridKxSelectionType FSelectionType = gstNon;
    int FUpdateCount = 0;
    bool FSelectionChanged = false;
};

// Runs Body inside one update bracket of Selection; ended also when Body raises.
template <class F> void InSelectionUpdate(TDBGridKxSelection& Selection, F&& Body) {
    Selection.BeginUpdate();
    try {
        Body();
    } catch (...) {
        Selection.EndUpdate();
        throw;
    }
    Selection.EndUpdate();
}

} // namespace kx
