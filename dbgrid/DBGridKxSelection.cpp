// DBGridKxSelection.cpp: the selection object and its kinds, and the grid operations that steer
// it: the allowed kinds, resetting, extending by rows or rectangles, and the column move.
#include "dbgrid/DBGridKxSelection.h"

#include "axisgrid/AxisGridRoutinesKx.h"
#include "dbgrid/DBGridKxParts.h"
#include "dbgrid/DBGridKxStyle.h"
#include "gridbase/KxLibVCL.h"
#include "gridbase/MemTableIntfKx.h"
#include "gridbase/ToolCtrlsKx.h"
#include "platform/db/DataSet.h"
#include "platform/rtl/Exceptions.h"

#include <algorithm>

namespace kx {

namespace {

// The answer for "no cells"; its negative edges make SelectionGridRectEmpty true.
constexpr TGridRect SelectionNoGridRect{-1, -1, -1, -1};

// The edges are inclusive, so a single cell such as {2, 3, 2, 3} is not empty; a negative left or
// top, or a right or bottom before its opposite edge, is.
bool SelectionGridRectEmpty(const TGridRect& R) {
    return R.Left < 0 || R.Top < 0 || R.Right < R.Left || R.Bottom < R.Top;
}

// A grid whose dataset can compare and fetch bookmarks.
TDataSet* SelectionActiveDataSet(const TCustomDBGridKx* Grid) {
    if (Grid == nullptr || Grid->DataSource() == nullptr || Grid->DataSource()->DataSet() == nullptr ||
        !Grid->DataLink()->Active()) {
        return nullptr;
    }
    return Grid->DataSource()->DataSet();
}

// The sign gives the order in the dataset: below 0 when A comes before B, 0 for the same record.
int SelectionCompare(TDataSet& DS, const TBookmark& A, const TBookmark& B) {
    return CompareDataSetBookmarks(DS, A, B);
}

// The last grid column before the contra columns.
int SelectionLastDataRawCol(TCustomDBGridKx& Grid) {
    return Grid.FixedRolColCount() - 1;
}

// Repaints the cells in exactly one of Old and New, as up to four rectangles: the rows only one
// spans, then the columns only one spans on the rows both span.
void SelectionInvalidateDifference(TCustomDBGridKx& Grid, const TGridRect& Old, const TGridRect& New) {
    const bool OldEmpty = SelectionGridRectEmpty(Old);
    const bool NewEmpty = SelectionGridRectEmpty(New);
    if (OldEmpty || NewEmpty) {
        if (!OldEmpty) {
            Grid.InvalidateRect(Old);
        }
        if (!NewEmpty) {
            Grid.InvalidateRect(New);
        }
        return;
    }
    if (Old == New) {
        return;
    }
    // Rectangles that share no row or no column have no common part to spare, and the strips below
    // count on one, so both are repainted whole.
    const bool Apart = Old.Bottom < New.Top || New.Bottom < Old.Top || Old.Right < New.Left || New.Right < Old.Left;
    if (Apart) {
        Grid.InvalidateRect(Old);
        Grid.InvalidateRect(New);
        return;
    }
    // Example in the order left, top, right, bottom: Old {1, 2, 3, 5} and New {1, 2, 4, 7}. The
    // tops agree, so nothing is drawn above; the bottoms give {1, 6, 4, 7}; the right edges give
    // {4, 2, 4, 5}. The common cells {1, 2, 3, 5} are left alone.
    const TGridRect& Upper = Old.Top < New.Top ? Old : New;
    if (Old.Top != New.Top) {
        Grid.InvalidateRect({Upper.Left, Upper.Top, Upper.Right, std::max(Old.Top, New.Top) - 1});
    }
    const TGridRect& Lower = Old.Bottom > New.Bottom ? Old : New;
    if (Old.Bottom != New.Bottom) {
        Grid.InvalidateRect({Lower.Left, std::min(Old.Bottom, New.Bottom) + 1, Lower.Right, Lower.Bottom});
    }
    // The strips above and below are done, so the side strips cover only the rows that both
    // rectangles span.
    const int Top = std::max(Old.Top, New.Top);
    const int Bottom = std::min(Old.Bottom, New.Bottom);
    if (Old.Left != New.Left) {
        Grid.InvalidateRect({std::min(Old.Left, New.Left), Top, std::max(Old.Left, New.Left) - 1, Bottom});
    }
    if (Old.Right != New.Right) {
        Grid.InvalidateRect({std::min(Old.Right, New.Right) + 1, Top, std::max(Old.Right, New.Right), Bottom});
    }
}

// Begin, Body, End; End also when Body raises. End may raise itself (it signals changes), so it
// never runs from a destructor.
template <class B, class E, class F> void SelectionBracket(B&& Begin, E&& End, F&& Body) {
    // Begin stands outside the try: if it raises, nothing was opened and End must not run.
    Begin();
    try {
        Body();
    } catch (...) {
        End();
        throw;
    }
    End();
}

// Bookmarks of the records the data link holds, the active record put back afterwards.
std::vector<TBookmark> SelectionHeldBookmarks(TCustomDBGridKx& Grid) {
    // The position in the result is the record's position in the data link's buffer, which callers
    // use as the data row.
    std::vector<TBookmark> Result;
    TDataLink* Link = Grid.DataLink();
    TDataSet* DS = Link->DataSet();
    const int OldActive = Link->ActiveRecord();
    // Reading a bookmark needs its record to be the active one, so the loop moves the active
    // record; the guard puts it back even when a bookmark cannot be read.
    TScopeExit Restore([Link, OldActive] { Link->SetActiveRecord(OldActive); });
    for (int I = 0; I < Link->RecordCount(); ++I) {
        Link->SetActiveRecord(I);
        Result.push_back(DS->GetBookmark());
    }
    return Result;
}

} // namespace

// ---- TBookmarkListKx

const TClassRef& TBookmarkListKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TBookmarkListKx>(u"TBookmarkListKx", &TBMListKx::StaticClass());
    return Ref;
}

// AGrid may be null: TDBGridKxSelection makes its fallback list that way. Such a list keeps
// bookmarks but repaints and signals nothing.
void TBookmarkListKx::Create(TCustomDBGridKx* AGrid) {
    TBMListKx::Create();
    FGrid = AGrid;
}

void TBookmarkListKx::Destroy() {
    // The grid is dropped before the base tears down, so an override called from there no longer
    // reaches it.
    FGrid = nullptr;
    TBMListKx::Destroy();
}

TDataSet* TBookmarkListKx::LinkedDataSet() const {
    if (FGrid == nullptr || FGrid->DataSource() == nullptr) {
        return nullptr;
    }
    return FGrid->DataSource()->DataSet();
}

void TBookmarkListKx::RepaintOwner() {
    if (FGrid != nullptr) {
        FGrid->Invalidate();
    }
}

void TBookmarkListKx::FireSelectionChange(TSelectionChangeKind Kind) {
    // A grid on its way out empties its rows without telling its handlers.
    if (FGrid != nullptr && !FGrid->ComponentState().Contains(csDestroying) && FGrid->OnSelectionChange) {
        FGrid->OnSelectionChange(FGrid, Kind);
    }
}

TDBGridKxSelection* TBookmarkListKx::GridSelection() const {
    return FGrid != nullptr ? FGrid->Selection() : nullptr;
}

void TBookmarkListKx::Clear() {
    // The record references go even when the bookmark list is empty, because AssignAsBaseRef fills
    // them without adding bookmarks.
    FRowsRef.clear();
    if (Count() == 0) {
        return;
    }
    if (TDBGridKxSelection* Sel = GridSelection()) {
        // Inside the update SelectionChanged only marks the change, and the selection signals once
        // at the end. The grid's event below follows after that, when the state is settled.
        InSelectionUpdate(*Sel, [this] { TBMListKx::Clear(); });
    } else {
        TBMListKx::Clear();
    }
    FireSelectionChange(sckClear);
}

void TBookmarkListKx::SetCurrentRowSelected(bool Value) {
    TDataSet* DS = LinkedDataSet();
    // An empty dataset has no record to select. Deselecting still goes through to the base.
    if (Value && LinkActive() && DS != nullptr && DS->IsEmpty()) {
        return;
    }
    TBMListKx::SetCurrentRowSelected(Value);
    if (FGrid == nullptr) {
        return;
    }
    // Selecting a row changes its look from the first column to the last one, contra columns
    // included, so the full row is repainted.
    FGrid->InvalidateRect({0, FGrid->Row(), FGrid->FullColCount() - 1, FGrid->Row()});
    if (!IgnoreOnSelectionChange()) {
        FireSelectionChange(Value ? sckSelected : sckDeselected);
    }
}

void TBookmarkListKx::SelectAll() {
    // The flag silences the event that SetCurrentRowSelected would fire for single rows; handlers
    // get one sckSelectAll instead. It is lowered on both ways out, or later single selections
    // would stay silent.
    SetIgnoreOnSelectionChange(true);
    try {
        TBMListKx::SelectAll();
    } catch (...) {
        SetIgnoreOnSelectionChange(false);
        throw;
    }
    SetIgnoreOnSelectionChange(false);
    FireSelectionChange(sckSelectAll);
}

void TBookmarkListKx::Delete() {
    if (TDBGridKxSelection* Sel = GridSelection()) {
        InSelectionUpdate(*Sel, [this] { TBMListKx::Delete(); });
    } else {
        TBMListKx::Delete();
    }
    FireSelectionChange(sckClear);
}

void TBookmarkListKx::AppendItem(const TBookmark& Bookmark) {
    // Appending is an insertion at the end, so the cache reset and the item notification happen in
    // one place.
    InsertItem(Count(), Bookmark);
}

void TBookmarkListKx::InsertItem(int Index, const TBookmark& Bookmark) {
    TBMListKx::InsertItem(Index, Bookmark);
    // The base signals only outside an update; its find cache must not survive a shift of the
    // positions inside one.
    if (Updating()) {
        // The qualified call runs the base's part only; the override in this class would also
        // reach into the grid's selection.
        TBMListKx::SelectionChanged(nullptr);
    }
    if (FGrid != nullptr) {
        FGrid->SelectedRowsItemChanged(Bookmark, lnAdded);
    }
}

void TBookmarkListKx::DeleteItem(int Index) {
    // The bookmark is copied before the deletion because the notification afterwards still needs
    // it. An index out of range gives an empty bookmark here.
    const TBookmark Removed = Index >= 0 && Index < Count() ? GetItem(Index) : TBookmark();
    TBMListKx::DeleteItem(Index);
    if (Updating()) {
        TBMListKx::SelectionChanged(nullptr);
    }
    if (FGrid != nullptr) {
        FGrid->SelectedRowsItemChanged(Removed, lnDeleted);
    }
}

// Ties the row list to the selection kind: the first selected row turns another kind off and makes
// the kind gstRecordBookmarks, and UpdateState takes it back to gstNon once the list is empty.
void TBookmarkListKx::SelectionChanged(const void* Item) {
    TBMListKx::SelectionChanged(Item);
    TDBGridKxSelection* Sel = GridSelection();
    if (Sel == nullptr) {
        return;
    }
    InSelectionUpdate(*Sel, [&] {
        if (Count() > 0 && Sel->SelectionType() != gstRecordBookmarks) {
            // Clear empties the store of the kind that was current until now. That is not the row
            // list, so the row just added survives.
            Sel->Clear();
            Sel->SetSelectionType(gstRecordBookmarks);
        }
        Sel->UpdateState();
        Sel->SelectionChanged();
    });
}

void TBookmarkListKx::ListRebuilt() {
    if (TDBGridKxSelection* Sel = GridSelection()) {
        Sel->UpdateState();
    }
}

void TBookmarkListKx::RaiseListError(const String& Message) {
    throw EDatabaseError(Message);
}

// Gives one box from the first to the last selected row found, with unselected rows between them
// inside it. With a top data offset of 1, selected data rows 3 and 6 give grid rows 4 to 7.
TGridRect TBookmarkListKx::SelectionToGridRect() {
    if (FGrid == nullptr || Count() == 0 || SelectionActiveDataSet(FGrid) == nullptr) {
        return SelectionNoGridRect;
    }
    TCustomDBGridKx& G = *FGrid;
    TDataSet& DS = *SelectionActiveDataSet(FGrid);
    int First = -1;
    int Last = -1;
    auto Note = [&](int DataRow, const TBookmark& BM) {
        if (IndexOf(BM) < 0) {
            return;
        }
        // First is set once and Last follows each further hit, which relies on the rows being
        // visited from top to bottom.
        if (First < 0) {
            First = DataRow;
        }
        Last = DataRow;
    };
    if (IMemTableKx* Table = G.IntMemTable()) {
        // Over the in-memory table only the rows on screen are looked at, with one more after the
        // last fully visible row for a partly shown one. Selected rows outside that range do not
        // widen the box.
        const int FirstShown = std::max(0, G.GetTopRolRow() - G.TopDataOffset());
        const int LastShown = std::min(G.DataRowCount() - 1, G.LastFullVisibleRow() + 1 - G.TopDataOffset());
        for (int R = FirstShown; R <= LastShown && R < Table->InstantReadRowCount(); ++R) {
            TBookmark BM;
            G.InstantReadRow(R, [&] { BM = DS.GetBookmark(); });
            Note(R, BM);
        }
    } else {
        const std::vector<TBookmark> Held = SelectionHeldBookmarks(G);
        for (int R = 0; R < static_cast<int>(Held.size()); ++R) {
            Note(R, Held[static_cast<size_t>(R)]);
        }
    }
    if (First < 0) {
        return SelectionNoGridRect;
    }
    const int LastRow = G.RowCount() - 1;
    // The last row is capped at the grid's last row, since the extra row looked at above can lie
    // beyond it.
    return {0, First + G.TopDataOffset(), SelectionLastDataRawCol(G), std::min(Last + G.TopDataOffset(), LastRow)};
}

// Keeps the selected records of another list as references to record objects in FRowsRef. The
// bookmark list itself stays empty, so Count is 0 afterwards. It works only over the in-memory
// table; without one, or without an active dataset, the list is just cleared.
void TBookmarkListKx::AssignAsBaseRef(TBookmarkListKx* Rows) {
    Clear();
    if (Rows == nullptr || Rows->Grid() == nullptr || Rows->Count() == 0) {
        return;
    }
    TCustomDBGridKx& Source = *Rows->Grid();
    IMemTableKx* Table = Source.IntMemTable();
    TDataSet* DS = SelectionActiveDataSet(&Source);
    if (Table == nullptr || DS == nullptr) {
        return;
    }
    const int RowTotal = Table->InstantReadRowCount();
    for (int R = 0; R < RowTotal; ++R) {
        Table->InstantReadEnter(R);
        // Each entered row is left at the end of its own pass, also when reading or looking up its
        // bookmark raises.
        TScopeExit Leave([Table] { Table->InstantReadLeave(); });
        if (Rows->IndexOf(DS->GetBookmark()) >= 0) {
            FRowsRef.push_back(Table->CurrentRecordObject());
        }
    }
}

// ---- TDBGridKxSelectionRect

const TClassRef& TDBGridKxSelectionRect::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TDBGridKxSelectionRect>(u"TDBGridKxSelectionRect", &TObject::StaticClass());
    return Ref;
}

void TDBGridKxSelectionRect::Create(TCustomDBGridKx* AGrid) {
    TObject::Create();
    FGrid = AGrid;
}

// The corner methods compare bookmarks and so need an active dataset; the message names the method
// that was called.
void TDBGridKxSelectionRect::CheckUsable(const String& Message) const {
    if (SelectionActiveDataSet(FGrid) == nullptr) {
        RaiseGridOperationError(Message);
    }
}

void TDBGridKxSelectionRect::Clear() {
    // Resetting both cells forgets the anchor too, so the next Select has to begin a new
    // rectangle.
    FAnchor = TDBCell();
    FShiftCell = TDBCell();
    if (FGrid == nullptr) {
        return;
    }
    FGrid->Invalidate();
    FGrid->Selection()->SelectionChanged();
}

TBookmark TDBGridKxSelectionRect::TopRow() {
    CheckUsable(u"Error in TDBGridKxSelectionRect.GetTopRow");
    TDataSet& DS = *SelectionActiveDataSet(FGrid);
    // The anchor is where the selection began and may lie below the shift cell, so the rows are
    // put in order on each call. BottomRow makes the same comparison with the results exchanged,
    // so together the two return both corners.
    return SelectionCompare(DS, FAnchor.Row, FShiftCell.Row) <= 0 ? FAnchor.Row : FShiftCell.Row;
}

TBookmark TDBGridKxSelectionRect::BottomRow() {
    CheckUsable(u"Error in TDBGridKxSelectionRect.GetBottomRow");
    TDataSet& DS = *SelectionActiveDataSet(FGrid);
    return SelectionCompare(DS, FAnchor.Row, FShiftCell.Row) <= 0 ? FShiftCell.Row : FAnchor.Row;
}

int TDBGridKxSelectionRect::LeftCol() {
    CheckUsable(u"Error in TDBGridKxSelectionRect.GetLeftCol");
    return std::min(FAnchor.Col, FShiftCell.Col);
}

int TDBGridKxSelectionRect::RightCol() {
    CheckUsable(u"Error in TDBGridKxSelectionRect.GetRightCol");
    return std::max(FAnchor.Col, FShiftCell.Col);
}

bool TDBGridKxSelectionRect::DataCellSelected(int DataCol, const TBookmark& DataRow) {
    CheckUsable(u"Error in function TDBGridKxSelectionRect.CellSelected");
    TDataSet& DS = *SelectionActiveDataSet(FGrid);
    // The column test needs no bookmark comparison and comes first; the row test then includes
    // both end rows.
    if (DataCol < LeftCol() || DataCol > RightCol()) {
        return false;
    }
    return SelectionCompare(DS, TopRow(), DataRow) <= 0 && SelectionCompare(DS, DataRow, BottomRow()) <= 0;
}

// Sets or extends the rectangle. With AddSel and an existing anchor only the shift cell moves;
// otherwise both cells go to the given one. Anchored at column 2, a call with column 4 and AddSel
// covers columns 2 to 4, and a following call with column 1 covers 1 to 2.
void TDBGridKxSelectionRect::Select(int ACol, const TBookmark& ARow, bool AddSel) {
    CheckUsable(u"Error in TDBGridKxSelectionRect.Select");
    TDBGridKxSelection& Sel = *FGrid->Selection();
    TDataSet* DS = SelectionActiveDataSet(FGrid);
    InSelectionUpdate(Sel, [&] {
        const TDBGridKxSelectionType OldKind = Sel.SelectionType();
        // Another kind is cleared before the old corners are read, so the kind tested next is
        // already the one this call starts from.
        if (OldKind != gstRectangle && OldKind != gstNon) {
            Sel.Clear();
        }
        const bool WasRect = Sel.SelectionType() == gstRectangle;
        const TDBCell OldAnchor = FAnchor;
        const TDBCell OldShift = FShiftCell;
        if (FAnchor.Col >= 0 && AddSel) {
            FShiftCell.Col = ACol;
        } else {
            FAnchor.Col = ACol;
            FAnchor.Row = ARow;
            FShiftCell.Col = ACol;
        }
        FShiftCell.Row = ARow;
        // One cell alone is no rectangle. When the corners meet again the kind falls back to
        // gstNon, but the anchor stays, so the next extending call still starts from it.
        if (FAnchor.Col != FShiftCell.Col || SelectionCompare(*DS, FAnchor.Row, FShiftCell.Row) != 0) {
            Sel.SetSelectionType(gstRectangle);
        } else if (Sel.SelectionType() == gstRectangle) {
            Sel.SetSelectionType(gstNon);
        }
        if (FGrid->HandleAllocated()) {
            // Only an area that was drawn as selected counts as old, and only one that will be
            // drawn so counts as new; the other side is the empty rectangle, which repaints
            // nothing.
            const TGridRect OldRect = WasRect ? PaintedGridRect(OldAnchor, OldShift) : SelectionNoGridRect;
            const TGridRect NewRect =
                Sel.SelectionType() == gstRectangle ? PaintedGridRect(FAnchor, FShiftCell) : SelectionNoGridRect;
            SelectionInvalidateDifference(*FGrid, OldRect, NewRect);
        }
        const bool Moved = OldAnchor.Col != FAnchor.Col || OldShift.Col != FShiftCell.Col ||
                           OldAnchor.Row != FAnchor.Row || OldShift.Row != FShiftCell.Row;
        // A call that leaves both corners where they were signals no change of its own.
        if (Moved) {
            Sel.SelectionChanged();
        }
    });
}

// Takes the corners as parameters so that Select can work out the rectangle before and after its
// change with the same code.
TGridRect TDBGridKxSelectionRect::PaintedGridRect(const TDBCell& A, const TDBCell& B) {
    TDataSet* DS = SelectionActiveDataSet(FGrid);
    if (DS == nullptr || A.Col < 0 || B.Col < 0) {
        return SelectionNoGridRect;
    }
    TCustomDBGridKx& G = *FGrid;
    auto RowOf = [&](const TBookmark& BM) -> int {
        if (IMemTableKx* Table = G.IntMemTable()) {
            return Table->InstantReadIndexOfBookmark(BM);
        }
        const std::vector<TBookmark> Held = SelectionHeldBookmarks(G);
        if (Held.empty()) {
            return -1;
        }
        for (size_t I = 0; I < Held.size(); ++I) {
            if (SelectionCompare(*DS, Held[I], BM) == 0) {
                return static_cast<int>(I);
            }
        }
        // A record outside the held ones is moved to an edge: with 20 held records, one before the
        // first gives row 0 and one behind the last gives row 19. The part of the rectangle on
        // screen is repainted that way.
        return SelectionCompare(*DS, BM, Held.front()) < 0 ? 0 : static_cast<int>(Held.size()) - 1;
    };
    const int RowA = RowOf(A.Row);
    const int RowB = RowOf(B.Row);
    if (RowA < 0 || RowB < 0) {
        return SelectionNoGridRect;
    }
    const int Offset = G.TopDataOffset();
    return {G.DataToRawColumn(std::min(A.Col, B.Col)), std::min(RowA, RowB) + Offset,
            G.DataToRawColumn(std::max(A.Col, B.Col)), std::max(RowA, RowB) + Offset};
}

TGridRect TDBGridKxSelectionRect::SelectionToGridRect() {
    TDataSet* DS = SelectionActiveDataSet(FGrid);
    if (DS == nullptr || FAnchor.Col < 0 || FShiftCell.Col < 0) {
        return SelectionNoGridRect;
    }
    TCustomDBGridKx& G = *FGrid;
    const TBookmark Top = TopRow();
    const TBookmark Bottom = BottomRow();
    int TopIndex = -1;
    int BottomIndex = -1;
    if (IMemTableKx* Table = G.IntMemTable()) {
        TopIndex = Table->InstantReadIndexOfBookmark(Top);
        BottomIndex = Table->InstantReadIndexOfBookmark(Bottom);
    } else {
        // Looks for the first held record at or after the top and the last one at or before the
        // bottom. With records 10 to 19 held, a selection of 5 to 12 gives indexes 0 to 2.
        const std::vector<TBookmark> Held = SelectionHeldBookmarks(G);
        for (int I = 0; I < static_cast<int>(Held.size()); ++I) {
            const TBookmark& BM = Held[static_cast<size_t>(I)];
            if (TopIndex < 0 && SelectionCompare(*DS, BM, Top) >= 0) {
                TopIndex = I;
            }
            if (SelectionCompare(*DS, BM, Bottom) <= 0) {
                BottomIndex = I;
            }
        }
    }
    // A selection outside the held records ends here: with 10 to 19 held, 3 to 7 finds no bottom
    // index and 25 to 30 no top index.
    if (TopIndex < 0 || BottomIndex < 0 || BottomIndex < TopIndex) {
        return SelectionNoGridRect;
    }
    return {G.DataToRawColumn(LeftCol()), TopIndex + G.TopDataOffset(), G.DataToRawColumn(RightCol()),
            BottomIndex + G.TopDataOffset()};
}

// ---- TDBGridKxSelectionCols

const TClassRef& TDBGridKxSelectionCols::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TDBGridKxSelectionCols>(u"TDBGridKxSelectionCols", &TColumnsKxList::StaticClass());
    return Ref;
}

void TDBGridKxSelectionCols::Create(TCustomDBGridKx* AGrid) {
    TColumnsKxList::Create(false);
    FGrid = AGrid;
    // Holds the columns that the current shift range has changed, so that SelectShift can undo
    // them when the range shrinks.
    FShiftSelectedCols.reset(New<TColumnsKxList>());
}

void TDBGridKxSelectionCols::Destroy() {
    FShiftSelectedCols.reset();
    TColumnsKxList::Destroy();
}

TDBGridKxSelection* TDBGridKxSelectionCols::GridSelection() const {
    return FGrid != nullptr ? FGrid->Selection() : nullptr;
}

// Columns and another kind are not selected together; before the first column joins, the other
// kind is cleared. With gstNon there is nothing to clear.
void TDBGridKxSelectionCols::ClearOtherKind() {
    TDBGridKxSelection* Sel = GridSelection();
    if (Sel != nullptr && Sel->SelectionType() != gstColumns && Sel->SelectionType() != gstNon) {
        Sel->Clear();
    }
}

// Keeps the list in the order of the column indexes: 5 added to 1, 4, 7 goes in at position 2. A
// column already listed is not noticed here, so callers test ColumnSelected first.
void TDBGridKxSelectionCols::AddSorted(TColumnKx* Column) {
    int At = Count();
    for (int I = 0; I < Count(); ++I) {
        if (GetColumn(I)->Index() > Column->Index()) {
            At = I;
            break;
        }
    }
    Insert(At, Column);
    if (TDBGridKxSelection* Sel = GridSelection()) {
        Sel->SelectionChanged();
    }
}

void TDBGridKxSelectionCols::Clear() {
    TDBGridKxSelection* Sel = GridSelection();
    // Without a selection object, or with the grid being destroyed, the list is emptied with no
    // repaint and no signal.
    if (Sel == nullptr || FGrid->ComponentState().Contains(csDestroying)) {
        TColumnsKxList::Clear();
        return;
    }
    const bool Removed = Count() > 0;
    // The columns are repainted before the list is emptied, as their positions are read from it.
    for (int I = 0; I < Count(); ++I) {
        InvalidateGridColumn(FGrid, FGrid->DataToRawColumn(GetColumn(I)->Index()));
    }
    TColumnsKxList::Clear();
    // Without an anchor the next SelectShift goes through Select, which also empties the columns
    // noted for the old range.
    FAnchor = nullptr;
    // SetSelectionType signals by itself. When the selection's own Clear called, the kind is
    // gstNon already, and the removal of columns has to be signalled here.
    if (Sel->SelectionType() != gstNon) {
        Sel->SetSelectionType(gstNon);
    } else if (Removed) {
        Sel->SelectionChanged();
    }
}

void TDBGridKxSelectionCols::Select(TColumnKx* ACol, bool AddSel) {
    // The column operations need a grid whose selection exists; the pointer is used without a
    // test.
    TDBGridKxSelection& Sel = *GridSelection();
    InSelectionUpdate(Sel, [&] {
        ClearOtherKind();
        if (!AddSel) {
            Clear();
        }
        if (!ColumnSelected(ACol)) {
            AddSorted(ACol);
            InvalidateGridColumn(FGrid, FGrid->DataToRawColumn(ACol->Index()));
        }
        // The anchor is set after Clear, which would have nulled it, and the kind after that for
        // the same reason.
        FAnchor = ACol;
        FShiftCol = ACol;
        Sel.SetSelectionType(gstColumns);
        FShiftSelectedCols->Clear();
    });
}

// Adds or removes one column and makes it the anchor in both cases. After a removal the anchor is
// unselected, so a following SelectShift deselects its range instead of selecting it.
void TDBGridKxSelectionCols::InvertSelect(TColumnKx* Item) {
    TDBGridKxSelection& Sel = *GridSelection();
    InSelectionUpdate(Sel, [&] {
        ClearOtherKind();
        if (!ColumnSelected(Item)) {
            AddSorted(Item);
        } else {
            Remove(Item);
            Sel.SelectionChanged();
        }
        InvalidateGridColumn(FGrid, FGrid->DataToRawColumn(Item->Index()));
        FAnchor = Item;
        FShiftCol = Item;
        // Taking out the last column ends the column selection.
        Sel.SetSelectionType(Count() > 0 ? gstColumns : gstNon);
        FShiftSelectedCols->Clear();
    });
}

void TDBGridKxSelectionCols::SelectShift(TColumnKx* ACol) {
    TDBGridKxSelection& Sel = *GridSelection();
    InSelectionUpdate(Sel, [&] {
        ClearOtherKind();
        if (FAnchor == nullptr) {
            Select(ACol, true);
            return;
        }
        // The anchor's state decides what the range does: columns from the anchor to ACol get the
        // same state as the anchor.
        const bool Selecting = ColumnSelected(FAnchor);
        const int Low = std::min(FAnchor->Index(), ACol->Index());
        const int High = std::max(FAnchor->Index(), ACol->Index());
        auto Flip = [&](TColumnKx* C, bool Select) {
            if (Select) {
                AddSorted(C);
            } else {
                Remove(C);
                Sel.SelectionChanged();
            }
            InvalidateGridColumn(FGrid, FGrid->DataToRawColumn(C->Index()));
        };
        // What the previous range changed outside the new one goes back.
        for (int I = FShiftSelectedCols->Count() - 1; I >= 0; --I) {
            TColumnKx* C = FShiftSelectedCols->GetColumn(I);
            if (C->Index() >= Low && C->Index() <= High) {
                continue;
            }
            FShiftSelectedCols->Delete(I);
            // A column whose state has changed since in another way is not flipped again.
            if (ColumnSelected(C) == Selecting) {
                Flip(C, !Selecting);
            }
        }
        TDBGridColumnsKx* All = FGrid->Columns();
        for (int I = Low; I <= High; ++I) {
            TColumnKx* C = All->GetColumn(I);
            // Hidden columns are passed over. Columns that already have the wanted state are not
            // noted either, so a column selected before the range stays selected when the range
            // shrinks.
            if (!C->Visible() || ColumnSelected(C) == Selecting) {
                continue;
            }
            Flip(C, Selecting);
            FShiftSelectedCols->Add(C);
        }
        FShiftCol = ACol;
        Sel.SetSelectionType(Count() > 0 ? gstColumns : gstNon);
    });
}

// Drops the columns that no longer belong to the grid's collection and sorts the rest again, since
// their indexes may have changed. It reads each listed column, so a column must be taken out with
// Forget before it is freed.
void TDBGridKxSelectionCols::Refresh() {
    TDBGridColumnsKx* All = FGrid != nullptr ? FGrid->Columns() : nullptr;
    for (int I = Count() - 1; I >= 0; --I) {
        TColumnKx* C = GetColumn(I);
        if (All == nullptr || C->Collection() != All) {
            Delete(I);
        }
    }
    Sort([](void* A, void* B) { return static_cast<TColumnKx*>(A)->Index() - static_cast<TColumnKx*>(B)->Index(); });
}

// Takes a column out of each place that holds a pointer to it: the noted range, the anchor, the
// shift column and the list itself.
void TDBGridKxSelectionCols::Forget(TColumnKx* Column) {
    FShiftSelectedCols->Remove(Column);
    if (FAnchor == Column) {
        FAnchor = nullptr;
    }
    if (FShiftCol == Column) {
        FShiftCol = nullptr;
    }
    // A column that was not selected changes nothing visible, so no signal follows. Otherwise
    // UpdateState ends the kind when this was the last column.
    if (Remove(Column) < 0) {
        return;
    }
    if (TDBGridKxSelection* Sel = GridSelection()) {
        InSelectionUpdate(*Sel, [Sel] {
            Sel->SelectionChanged();
            Sel->UpdateState();
        });
    }
}

// One box over the selected columns, from grid row 0 to the last row. Columns 2 and 5 give a box
// that also holds 3 and 4.
TGridRect TDBGridKxSelectionCols::SelectionToGridRect() {
    if (FGrid == nullptr || Count() == 0) {
        return SelectionNoGridRect;
    }
    int Low = GetColumn(0)->Index();
    int High = Low;
    for (int I = 1; I < Count(); ++I) {
        Low = std::min(Low, GetColumn(I)->Index());
        High = std::max(High, GetColumn(I)->Index());
    }
    return {FGrid->DataToRawColumn(Low), 0, FGrid->DataToRawColumn(High), FGrid->RowCount() - 1};
}

// ---- TDBGridKxSelection

const TClassRef& TDBGridKxSelection::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TDBGridKxSelection>(u"TDBGridKxSelection", &TObject::StaticClass());
    return Ref;
}

void TDBGridKxSelection::Create(TCustomDBGridKx* AGrid) {
    TObject::Create();
    FGrid = AGrid;
    FColumns.reset(New<TDBGridKxSelectionCols>(AGrid));
    FRect.reset(New<TDBGridKxSelectionRect>(AGrid));
    // A row list without a grid, used by Rows as long as the grid has no list of its own.
    FBMList.reset(New<TBookmarkListKx>(static_cast<TCustomDBGridKx*>(nullptr)));
}

void TDBGridKxSelection::Destroy() {
    FBMList.reset();
    FRect.reset();
    FColumns.reset();
    TObject::Destroy();
}

// The grid's own row list comes first, so for a selection with such a grid the rows are shared
// with the grid and not copied.
TBookmarkListKx* TDBGridKxSelection::Rows() const {
    if (FGrid != nullptr && FGrid->SelectedRows() != nullptr) {
        return FGrid->SelectedRows();
    }
    return FBMList.get();
}

void TDBGridKxSelection::SetSelectionType(TDBGridKxSelectionType Value) {
    if (Value == FSelectionType) {
        return;
    }
    // The new kind is stored before the signal, so a handler that asks for it gets the new one.
    FSelectionType = Value;
    SelectionChanged();
    if (FGrid != nullptr && !FGrid->ComponentState().Contains(csDestroying)) {
        FGrid->ResetInplaceEditor();
    }
}

// Empties the store of the current kind and brings back an editor that is meant to be shown at all
// times, because the change of kind resets it. That happens also when the clearing raises.
void TDBGridKxSelection::Clear() {
    const TDBGridKxSelectionType Old = FSelectionType;
    auto ShowEditorAgain = [this] {
        if (FGrid != nullptr && FGrid->Options().Contains(dgAlwaysShowEditor) &&
            !FGrid->ComponentState().Contains(csDestroying) && FGrid->DataLink()->Active()) {
            FGrid->ShowCellEditor();
        }
    };
    try {
        InSelectionUpdate(*this, [&] {
            // The kind goes to gstNon first and the old one is kept in Old. The Clear methods
            // called below then find no kind left to end and do not call back into this one.
            SetSelectionType(gstNon);
            switch (Old) {
            case gstRecordBookmarks:
                Rows()->Clear();
                break;
            case gstRectangle:
                FRect->Clear();
                break;
            case gstColumns:
                FColumns->Clear();
                break;
            case gstAll:
                SelectionChanged();
                if (FGrid != nullptr) {
                    FGrid->Invalidate();
                }
                break;
            case gstNon:
                break;
            }
        });
    } catch (...) {
        ShowEditorAgain();
        throw;
    }
    ShowEditorAgain();
}

void TDBGridKxSelection::SelectAll() {
    if (FSelectionType == gstAll) {
        return;
    }
    InSelectionUpdate(*this, [&] {
        // The kind that was current is cleared so that its rows, cells or columns do not stay
        // behind. gstAll itself keeps no list: DataCellSelected simply answers true for it.
        if (FSelectionType != gstNon) {
            Clear();
        }
        SetSelectionType(gstAll);
        if (FGrid != nullptr) {
            FGrid->Invalidate();
        }
        SelectionChanged();
    });
}

bool TDBGridKxSelection::DataCellSelected(int DataCol, const TBookmark& DataRow) {
    switch (FSelectionType) {
    case gstRecordBookmarks:
        // Looking up a bookmark needs an active link and a dataset, so both are tested first.
        return Rows()->LinkActive() && Rows()->DataSet() != nullptr && Rows()->IndexOf(DataRow) >= 0;
    case gstRectangle:
        return DataCol >= 0 && FRect->DataCellSelected(DataCol, DataRow);
    case gstColumns:
        // The index is checked against both ends before the column is fetched, as a cell may have
        // no data column behind it.
        return DataCol >= 0 && FGrid != nullptr && DataCol < FGrid->Columns()->Count() &&
               FColumns->ColumnSelected(FGrid->Columns()->GetColumn(DataCol));
    case gstAll:
        return true;
    case gstNon:
        break;
    }
    return false;
}

// Ends a row or column selection whose list has run empty; other kinds are left as they are.
void TDBGridKxSelection::UpdateState() {
    if ((FSelectionType == gstRecordBookmarks && Rows()->Count() == 0) ||
        (FSelectionType == gstColumns && FColumns->Count() == 0)) {
        SetSelectionType(gstNon);
        if (FGrid != nullptr) {
            FGrid->Invalidate();
        }
    }
}

TGridRect TDBGridKxSelection::SelectionToGridRect() {
    switch (FSelectionType) {
    case gstRecordBookmarks:
        return Rows()->SelectionToGridRect();
    case gstRectangle:
        return FRect->SelectionToGridRect();
    case gstColumns:
        return FColumns->SelectionToGridRect();
    case gstAll:
        if (FGrid != nullptr) {
            return {0, 0, SelectionLastDataRawCol(*FGrid), FGrid->RowCount() - 1};
        }
        break;
    case gstNon:
        break;
    }
    return SelectionNoGridRect;
}

void TDBGridKxSelection::AssignAsBaseRef(TDBGridKxSelection* Selection) {
    InSelectionUpdate(*this, [&] {
        // Another kind is cleared first, so nothing of it remains beside what is taken over.
        if (Selection->SelectionType() != FSelectionType) {
            Clear();
        }
        switch (Selection->SelectionType()) {
        case gstRecordBookmarks:
            Rows()->AssignAsBaseRef(Selection->Rows());
            break;
        case gstColumns:
            // The list's plain Clear is called on purpose: the one of TDBGridKxSelectionCols would
            // repaint the grid's columns and set the kind to gstNon.
            FColumns->TList::Clear();
            for (int I = 0; I < Selection->Columns()->Count(); ++I) {
                FColumns->Add(Selection->Columns()->GetColumn(I));
            }
            break;
        case gstAll:
            SelectAll();
            break;
        case gstRectangle:
        case gstNon:
            break;
        }
        // The kind is stored directly, without SetSelectionType, so the grid's cell editor is not
        // reset for it.
        FSelectionType = Selection->SelectionType();
        SelectionChanged();
    });
}

void TDBGridKxSelection::EndUpdate() {
    Assert(FUpdateCount > 0, "EndUpdate without BeginUpdate");
    --FUpdateCount;
    // Updates nest, and the signal waits for the outermost end. Three changes inside two nested
    // updates make one notification.
    if (FUpdateCount == 0 && FSelectionChanged) {
        SelectionChanged();
    }
}

void TDBGridKxSelection::SelectionChanged() {
    // During an update, or without a grid, the change is only remembered.
    if (FGrid == nullptr || Updating()) {
        FSelectionChanged = true;
        return;
    }
    // The mark is cleared before the grid is told, so a handler that changes the selection inside
    // an update of its own sets it anew and is not overlooked.
    FSelectionChanged = false;
    FGrid->SelectionChangedNotify();
}

void TDBGridKxSelection::LinkActiveChanged(bool Value) {
    InSelectionUpdate(*this, [&] {
        if (FGrid != nullptr && FGrid->SelectedRows() != nullptr) {
            // The row list learns of the link's new state before the selection is cleared, and
            // both fall into one update.
            FGrid->SelectedRows()->LinkActiveChanged(Value);
        }
        Clear();
    });
}

// ---- the grid's selection operations

bool TCustomDBGridKx::SelectionTypeAllowed(TDBGridKxSelectionType SelectionType) const {
    // Having no selection is allowed under any options; the other kinds need dgMultiSelect and a
    // place among the allowed ones.
    if (SelectionType == gstNon) {
        return true;
    }
    if (!FOptions.Contains(dgMultiSelect) || !FAllowedSelections.Contains(SelectionType)) {
        return false;
    }
    // With dgRowSelect the row is the unit of selection, so kinds that pick out columns or cells
    // are refused.
    return !((SelectionType == gstRectangle || SelectionType == gstColumns) && FOptions.Contains(dgRowSelect));
}

void TCustomDBGridKx::SetAllowedSelections(TDBGridKxAllowedSelections Value) {
    // gstNon needs no permission and is kept out of the set. A current selection of a kind no
    // longer allowed is cleared.
    Value.Exclude(gstNon);
    FAllowedSelections = Value;
    if (FSelection != nullptr && FSelection->SelectionType() != gstNon &&
        !Value.Contains(FSelection->SelectionType())) {
        FSelection->Clear();
    }
}

void TCustomDBGridKx::ResetAllSelection() {
    if (FSelection == nullptr) {
        return;
    }
    InSelectionUpdate(*FSelection, [&] {
        if (FOptions.Contains(dgMultiSelect) && FBookmarks != nullptr) {
            FBookmarks->Clear();
        }
        // Ends the run of extending rows, so the next extension takes a new anchor.
        FSelecting = false;
        if (FSelection->SelectionType() != gstNon) {
            FSelection->Clear();
            Invalidate();
            // Clearing within the grid's destruction must not set up its editor again.
            if (!Destroying()) {
                ResetInplaceEditor();
            }
        }
    });
}

// Called before a move without selecting. Without dghClearSelection the selected rows stay, and
// only the running extension ends.
void TCustomDBGridKx::ResetSelecting() {
    if (FOptionsKx.Contains(dghClearSelection)) {
        ResetAllSelection();
    }
    FSelecting = false;
}

// The end of the signal path: the selection calls it outside its updates, and it tells the visible
// scroll bar panels first and the application's handler after them.
void TCustomDBGridKx::SelectionChangedNotify() {
    if (Destroying()) {
        return;
    }
    for (TCustomDBGridKxScrollBarPanelControl* Panel : {VertScrollBarPanel(), HorzScrollBarPanel()}) {
        if (Panel != nullptr && Panel->Visible()) {
            Panel->GridSelectionChanged();
        }
    }
    if (OnSelectionChanged) {
        OnSelectionChanged(this);
    }
    // Selected records show in group rows too.
    if (FSelection->SelectionType() == gstRecordBookmarks && FDataGrouping->Active()) {
        Invalidate();
    }
}

void TCustomDBGridKx::SelectedRowsItemChanged(const TBookmark& Item, TListNotification Action) {
    if (!Destroying() && OnSelectedRowsItemChanged) {
        OnSelectedRowsItemChanged(this, Item, Action);
    }
}

bool TCustomDBGridKx::CellInSelection(int ACol, int ARow, const TBookmark& DataRow, int DataCol) {
    const TDBGridKxSelectionType Kind = FSelection->SelectionType();
    // With everything selected each cell counts, fixed ones too, and no dataset is asked.
    if (Kind == gstAll) {
        return true;
    }
    if (Kind == gstNon || !DataLink()->Active()) {
        return false;
    }
    const TGridRect Box = DataBox();
    const bool DataRowCell = ARow >= Box.Top && ARow <= Box.Bottom;
    if (ACol >= Box.Left) {
        // Outside the data rows, as in a title, a cell is selected only through its whole column.
        if (!DataRowCell) {
            return Kind == gstColumns && DataCol >= 0 && DataCol < Columns()->Count() &&
                   FSelection->Columns()->ColumnSelected(Columns()->GetColumn(DataCol));
        }
        return FSelection->DataCellSelected(DataCol, DataRow);
    }
    // Cells left of the data show the selection of records only, not that of rectangles or
    // columns.
    return DataRowCell && Kind == gstRecordBookmarks && FBookmarks->IndexOf(DataRow) >= 0;
}

bool TCustomDBGridKx::SelectedCellColors(int ACol, int ARow, TFont* AFont, TColor& AColor, bool Selected,
                                         TGridDrawState AState, const TCellAreaTypeKx& AreaType, int AreaCol,
                                         int AreaRow) {
    // A style decides alone, also for cells that are not selected. Without one, a result of false
    // means that font and colour were left as they were.
    if (FStyle != nullptr) {
        return FStyle->HighlightFixedCellColor(this, ACol, AFont, AColor, Selected, AState, AreaType, AreaCol, AreaRow,
                                               ARow);
    }
    if (!Selected) {
        return false;
    }
    const bool Indicator = AreaType.HorzType == hctIndicatorKx && AreaType.VertType != vctAboveFooterKx;
    const bool DataTitle = AreaType.HorzType == hctDataKx && AreaType.VertType == vctTitleKx;
    if (Indicator || DataTitle) {
        AColor = MixColors(TColor(4210752), clHighlight, 63);
        AFont->SetColor(clWhite);
    } else if (FocusInsideGrid()) {
        AColor = clHighlight;
        AFont->SetColor(clHighlightText);
    } else {
        // Without the focus the selection is drawn in the button colour and the font keeps its own
        // colour.
        AColor = clBtnFace;
    }
    return true;
}

void TCustomDBGridKx::RefreshSelectedRowsAfterDataChange() {
    if (FSelection == nullptr || FSelection->SelectionType() != gstRecordBookmarks || !DataLink()->Active()) {
        return;
    }
    TDataSet* DS = DataLink()->DataSet();
    // While a record is edited or inserted, or a key is being set, the list is not checked against
    // the dataset.
    if (DS->State() == dsEdit || DS->State() == dsInsert || DS->State() == dsSetKey) {
        return;
    }
    FBookmarks->Refresh(FOptionsKx.Contains(dghClearSelection));
}

// Moves the current record and extends the selection on the way. Selecting rows goes step by step
// so that each row passed is marked; a rectangle needs only its two ends and moves in one go.
void TCustomDBGridKx::MoveRowsWithSelection(bool Select, int Distance, bool ByRows, bool ToEnd) {
    TDataSet* DS = DataLink()->Active() ? DataLink()->DataSet() : nullptr;
    if (ByRows || FOptions.Contains(dgRowSelect)) {
        Select = Select && SelectionTypeAllowed(gstRecordBookmarks);
        const bool Forward = Distance > 0;
        // A walk to the end, or over at least as many records as the link holds, counts as long.
        // With selecting, and with no unsaved changes, the dataset's controls are then off, so
        // they do not follow each step.
        const bool Far = ToEnd || std::abs(Distance) >= DataLink()->RecordCount();
        const bool Disable = Select && DS != nullptr && !DataLink()->IsModified() && Far &&
                             ((Forward && !DS->Eof()) || (!Forward && !DS->Bof()));
        const bool Marking = FOptions.Contains(dgMultiSelect);
        // With FAntiSelection the rows passed get the opposite of the state the starting row had:
        // starting on a selected row deselects them. Otherwise they are selected.
        auto MarkRow = [this] { FBookmarks->SetCurrentRowSelected(FAntiSelection ? !FSelectionAnchorSelected : true); };
        auto Walk = [&] {
            const int Step = Distance > 0 ? 1 : -1;
            while (Distance != 0) {
                if (Marking && DataLink()->Active()) {
                    if (Select) {
                        if (!FSelecting) {
                            FSelectionAnchor = FBookmarks->CurrentBookmark();
                            // The starting row's state is read before MarkRow, which depends on it
                            // and then changes the row. The start is marked too, so a Distance of
                            // 3 marks four rows.
                            FSelectionAnchorSelected = FBookmarks->CurrentRowSelected();
                            MarkRow();
                            FSelecting = true;
                        }
                    } else {
                        ResetSelecting();
                    }
                }
                // No movement means the end of the data. With ToEnd this is the way out of the
                // loop, as Distance is then not counted down and gives only the direction.
                if (MoveBy(Step) == 0) {
                    break;
                }
                if (Select && Marking && DataLink()->Active()) {
                    MarkRow();
                }
                if (!ToEnd) {
                    Distance -= Step;
                }
            }
        };
        // Brackets from the outside in: the update lock, one selection change, one list change,
        // the row position lock, the dataset's controls on a long walk.
        auto WithControlsOff = [&] {
            if (!Disable) {
                Walk();
                return;
            }
            SelectionBracket([DS] { DS->DisableControls(); }, [DS] { DS->EnableControls(); }, Walk);
        };
        auto WithRowPosLocked = [&] {
            // A counter, not a flag, so locks can nest.
            ++FLockRowPosFromDatasetPos;
            TScopeExit Unlock([this] { --FLockRowPosFromDatasetPos; });
            WithControlsOff();
        };
        auto InListUpdate = [&] {
            SelectionBracket([this] { FBookmarks->BeginUpdate(); }, [this] { FBookmarks->EndUpdate(); },
                             WithRowPosLocked);
        };
        SelectionBracket([this] { BeginUpdateLock(); }, [this] { EndUpdateLock(); },
                         [&] { InSelectionUpdate(*FSelection, InListUpdate); });
    } else if (Select && SelectionTypeAllowed(gstRectangle) && DS != nullptr) {
        SelectionBracket([this] { BeginUpdateLock(); }, [this] { EndUpdateLock(); },
                         [&] {
                             InSelectionUpdate(*FSelection, [&] {
                                 TDBGridKxSelectionRect& Rect = *FSelection->Rect();
                                 // A new rectangle is anchored at the current cell before the
                                 // move. That single cell is no rectangle yet; the Select after
                                 // the move makes it one.
                                 if (FSelection->SelectionType() != gstRectangle) {
                                     Rect.Clear();
                                     Rect.Select(SelectedIndex(), DS->GetBookmark(), true);
                                 }
                                 // As without Shift, a new record already at that end stays.
                                 if (ToEnd && std::abs(Distance) == 1) {
                                     if (!MoveGoesNowhere(Distance)) {
                                         Distance == 1 ? DS->Last() : DS->First();
                                     }
                                 } else {
                                     MoveBy(Distance);
                                 }
                                 Rect.Select(SelectedIndex(), DS->GetBookmark(), true);
                             });
                         });
    } else {
        MoveBy(Distance);
    }
    if (!Destroying()) {
        Update();
    }
}

void TCustomDBGridKx::MoveToColumn(int Index, int Direction, bool Select) {
    // A rectangle anchored and extended in one move is one change.
    InSelectionUpdate(*FSelection, [&] { MoveToColumnSelecting(Index, Direction, Select); });
}

// Does the work of MoveToColumn: anchors a rectangle if one is wanted, finds the target column,
// leaves the old one, moves and enters the new one.
void TCustomDBGridKx::MoveToColumnSelecting(int Index, int Direction, bool Select) {
    TDataSet* DS = DataLink()->Active() ? DataLink()->DataSet() : nullptr;
    const bool RectSelect =
        Select && !FOptions.Contains(dgRowSelect) && SelectionTypeAllowed(gstRectangle) && DS != nullptr;
    if (RectSelect && FSelection->SelectionType() != gstRectangle) {
        FSelection->Rect()->Clear();
        FSelection->Rect()->Select(SelectedIndex(), DS->GetBookmark(), true);
    }
    // A pending edit is handed to the record while its own column is still the current one.
    DataLink()->UpdateRecord();
    TDBGridColumnsKx* Cols = Columns();
    // The contra columns at the end cannot be reached: with 10 columns, 2 of them contra, Last is
    // 7 and an Index of 12 becomes 7.
    const int Last = Cols->Count() - FContraColCount - 1;
    if (Last < 0) {
        return;
    }
    Index = std::clamp(Index, 0, Last);
    // With a direction, hidden columns are stepped over, and the move is given up when none is
    // left that way. With 0 the given column is taken as it is.
    if (Direction != 0) {
        const int Step = Direction > 0 ? 1 : -1;
        while (!Cols->GetColumn(Index)->Visible()) {
            Index += Step;
            if (Index < 0 || Index > Last) {
                return;
            }
        }
    }
    if (Index != SelectedIndex()) {
        // The flag keeps a handler that moves to another column from firing the exit event again
        // within itself; its move still takes place.
        if (!FInColExit) {
            const int Before = SelectedIndex();
            FInColExit = true;
            {
                TScopeExit Leave([this] { FInColExit = false; });
                ColExit();
            }
            // A handler that chose another column has its way, and the move that was under way
            // stops.
            if (SelectedIndex() != Before) {
                return;
            }
        }
        if (!FOptions.Contains(dgAlwaysShowEditor)) {
            HideCellEditor();
        }
        if (FGridRowPanel->Active()) {
            // The panel is one grid column: the cell inside it is the panel's own.
            SetInRowPanelCol(Index);
            if (Col() != GetFixedColCount() && GetFixedColCount() < FullColCount()) {
                SetCurrentCell(GetFixedColCount(), Row(), true, false);
            }
        } else if (!FOptions.Contains(dgRowSelect)) {
            SetCurrentCell(DataToRawColumn(Index), Row(), true, true);
        }
        const TAxisBarKxType Kind = Cols->GetColumn(Index)->GetBarType();
        // Columns shown as key images or check boxes get no cell editor, even when it is otherwise
        // kept open.
        if (Kind != ctKeyImageList && Kind != ctCheckboxes && FOptions.Contains(dgAlwaysShowEditor) &&
            DataLink()->Active()) {
            ShowCellEditor();
        }
        ColEnter();
    }
    if (RectSelect) {
        // The rectangle is extended to the column reached, which is read again because a handler
        // may have changed it.
        FSelection->Rect()->Select(SelectedIndex(), DS->GetBookmark(), true);
    }
    const int Current = SelectedIndex();
    if (Current >= 0 && Current < Cols->Count()) {
        Cols->SetUpDownBaseColumn(Cols->GetColumn(Current));
    }
}

void TCustomDBGridKx::ColEnter() {
    const int Current = SelectedIndex();
    // The settings are taken over only while the focus is in the grid and the index names a
    // column; the event below is fired either way.
    if (FocusInsideGrid() && Current >= 0 && Current < Columns()->Count()) {
        // No input-method editor on this platform: the column's settings are only kept.
        FColImeMode = Columns()->GetColumn(Current)->ImeMode();
        FColImeName = Columns()->GetColumn(Current)->ImeName();
    }
    if (OnColEnter) {
        OnColEnter(this);
    }
}

void TCustomDBGridKx::ColExit() {
    if (OnColExit) {
        OnColExit(this);
    }
}

} // namespace kx
