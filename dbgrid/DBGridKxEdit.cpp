// DBGridKxEdit.cpp: the data grid's cell editor and the grid's rules for when it may edit and
// show it.
#include "dbgrid/DBGridKxEdit.h"

#include "axisgrid/DBGridKxGrouping.h"
#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridDataSetFeaturesKx.h"
#include "dbgrid/DBGridKx.h"
#include "dbgrid/DBGridKxFilterEdit.h"
#include "dbgrid/DBGridKxParts.h"
#include "dbgrid/DBGridKxSelection.h"
#include "dbgrid/DBGridKxUnit.h"
#include "gridbase/CustomListboxKx.h"
#include "platform/db/DataLink.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/graphics/Canvas.h"
#include "platform/ui/Menus.h"

namespace kx {

// Decides which keys the cell editor handles itself and which go to the grid, and answers whether
// a cell may be edited and whether its editor may be shown. These are separate questions, but both
// are refused on group rows and during an incremental search. The editor finds its grid through
// DBGrid, which is null in a grid of another class, so its methods check for that first. Requests
// for the find dialog end in TDBGridKxCenter::ShowFindDialog, which prefers the dataset's features
// object and falls back on this procedure.
TGridFindDialogProcKx GridFindDialogProc;

namespace {

// Under working grouping, whether the current grid row is a group row or a group footer.
bool EditOnGroupRow(TCustomDBGridKx& Grid) {
    if (!Grid.GroupingWorks()) {
        return false;
    }
    TGridGroupDataTreeKx* Tree = Grid.DataGrouping()->GroupDataTree();
    const int DataRow = Grid.Row() - Grid.TopDataOffset();
    // Rows above the data give a negative index and rows past the visible nodes have no node; both
    // count as not being group rows.
    if (DataRow < 0 || DataRow >= Tree->FlatVisibleCount()) {
        return false;
    }
    return Tree->GetFlatVisibleItem(DataRow)->NodeType() != dntDataSetRecordKx;
}

} // namespace

// ---- the editor

const TClassRef& TDBGridInplaceEdit::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TDBGridInplaceEdit>(u"TDBGridInplaceEdit", &TDBAxisGridInplaceEdit::StaticClass());
    return Ref;
}

TCustomDBGridKx* TDBGridInplaceEdit::DBGrid() const {
    return dynamic_cast<TCustomDBGridKx*>(Grid());
}

void TDBGridInplaceEdit::KeyDown(Word& Key, TShiftState Shift) {
    TCustomDBGridKx* G = DBGrid();
    if (G == nullptr || !G->DataLink()->Active()) {
        TDBAxisGridInplaceEdit::KeyDown(Key, Shift);
        return;
    }
    const TShortCut Short = ShortCut(Key, Shift);
    const bool MRUDropped = MRUListBox() != nullptr && MRUListBox()->Visible();
    // With the MRU list dropped down, Enter is left to the base editor. Otherwise the grid handles
    // it, and the key is cleared so that it does not act a second time.
    if (Key == VK_RETURN && !MRUDropped && G->OptionsKx().Contains(dghEnterAsTab)) {
        G->KeyDown(Key, Shift);
        Key = 0;
        return;
    }
    if (Short == CopyFromPrevRecordShortCut) {
        G->KeyDown(Key, Shift);
        Key = 0;
        return;
    }
    if (Short == IncSearchShortCut && G->OptionsKx().Contains(dghIncSearch)) {
        // When both commands share one shortcut, the first press starts the incremental search and
        // the second one ends it and opens the find dialog with the selected text.
        if (G->InplaceSearching() && G->OptionsKx().Contains(dghDialogFind) &&
            FindDialogShortCut == IncSearchShortCut) {
            G->StopInplaceSearch();
            G->ShowFindDialog(SelText(), G->IsFindDialogShowAsModal());
        } else {
            G->StartInplaceSearch(String(), -1, ltdAllKx);
        }
        Key = 0;
        return;
    }
    // Also reached with a shared shortcut when the incremental search option is off, so the dialog
    // then opens on the first press.
    if (Short == FindDialogShortCut && G->OptionsKx().Contains(dghDialogFind)) {
        G->ShowFindDialog(SelText(), G->IsFindDialogShowAsModal());
        Key = 0;
        return;
    }
    TDBAxisGridInplaceEdit::KeyDown(Key, Shift);
}

void TDBGridInplaceEdit::PaintWindow(HDC DC) {
    // The base paints first; the mark would be painted over in the other order.
    TDBAxisGridInplaceEdit::PaintWindow(DC);
    if (DC != nullptr) {
        DrawRequiredStateMark(*DC);
    }
}

void TDBGridInplaceEdit::DrawRequiredStateMark(TCanvas& ACanvas) {
    TCustomDBGridKx* G = DBGrid();
    TAxisBarKx* Bar = CurrentAxisBar();
    if (G == nullptr || Bar == nullptr) {
        return;
    }
    bool Wanted = false;
    if (Bar->HighlightRequired() && G->DataLink()->Active()) {
        const TDataSetState State = G->DataLink()->DataSet()->State();
        TField* F = Bar->Field();
        // The test looks at the field and not at the text being typed, so the mark stays until the
        // field itself has a value.
        Wanted = (State == dsEdit || State == dsInsert) && F != nullptr && F->Required() && F->IsNull();
    }
    auto* Column = dynamic_cast<TColumnKx*>(Bar);
    // The handler is called even when no mark is wanted, and it gets the current text, so it can
    // decide by what has been typed.
    if (Column != nullptr && Column->OnCheckDrawRequiredState) {
        Column->OnCheckDrawRequiredState(this, Text(), Wanted);
    }
    if (!Wanted) {
        return;
    }
    TRect R{0, 0, ClientWidth(), ClientHeight()};
    CalcEditRect(R);
    ACanvas.Pen()->SetColor(TColor(255));
    ACanvas.Pen()->SetStyle(psDot);
    // Only the left and right of the edit rectangle matter here; the line runs along the last
    // client row. For a rectangle from 0 to 100 in a client height of 20 it goes from 2 towards 97
    // at y = 19.
    ACanvas.MoveTo(R.Left + 2, ClientHeight() - 1);
    ACanvas.LineTo(R.Right - 3, ClientHeight() - 1);
}

// ---- the grid's editing rules

TInplaceEdit* TCustomDBGridKx::NewInplaceEditor() {
    return New<TDBGridInplaceEdit>(this);
}

bool TCustomDBGridKx::CellEditAllowed() {
    // The axis grid's answer holds for an editor it keeps even with the link closed.
    if (!DataLink()->Active() || EditOnGroupRow(*this)) {
        return false;
    }
    TAxisBarKx* Bar = SelectedBar();
    // A checkbox column has no text to type into, so it gets no text editing.
    if (Bar != nullptr && Bar->GetBarType() == ctCheckboxes) {
        return false;
    }
    // During an incremental search the typed characters belong to the search.
    if (InplaceSearching()) {
        return false;
    }
    // A hidden column a program made current has no cell: an edit would go to a shown one.
    if (TColumnKx* Current = CurrentColumnOrNull(); Current != nullptr && !Current->Visible()) {
        return false;
    }
    return CanEditCurrentCell();
}

bool TCustomDBGridKx::AllowedOperationsPermitEdit() {
    // The qualified name calls the base class's rule directly, past any override.
    return TCustomDBAxisGridKx::AllowsDataUpdate();
}

bool TCustomDBGridKx::EditorCanBeShown() {
    if (!TCustomDBAxisGridKx::EditorCanBeShown()) {
        return false;
    }
    if (SelectionHidesEditor()) {
        return false;
    }
    if (InplaceSearching()) {
        return false;
    }
    return !EditOnGroupRow(*this);
}

bool TCustomDBGridKx::SelectionHidesEditor() const {
    // All three are needed: something is selected, the grid clears selections, and rectangle
    // selection is allowed. If one is missing, the selection does not keep the editor away.
    return FSelection->SelectionType() != gstNon && FOptionsKx.Contains(dghClearSelection) &&
           FAllowedSelections.Contains(gstRectangle);
}

bool TCustomDBGridKx::EditorModeAllowed() {
    return !FilterEditMode();
}

String TCustomDBGridKx::CellEditMask(int ACol, int ARow) {
    const int DataCol = RawToDataColumn(ACol);
    // The mask depends on the column alone and ARow plays no part. Columns outside the data ones,
    // such as the indicator, give an empty mask.
    if (DataCol < 0 || DataCol >= AxisBars()->Count()) {
        return String();
    }
    return AxisBars()->GetAxisBar(DataCol)->EffectiveEditMask();
}

String TCustomDBGridKx::CellEditText(int ACol, int ARow) {
    if (!DataLink()->Active()) {
        return String();
    }
    const int DataCol = RawToDataColumn(ACol);
    if (DataCol < 0 || DataCol >= AxisBars()->Count()) {
        return String();
    }
    return AxisBars()->GetAxisBar(DataCol)->LookupEditText();
}

void TCustomDBGridKx::UpdateEditorShowing() {
    // The check for destruction keeps an always shown editor from being opened again while the
    // grid is torn down.
    if (!FOptions.Contains(dgAlwaysShowEditor) || Destroying()) {
        HideCellEditor();
    } else {
        ShowCellEditor();
    }
}

void TCustomDBGridKx::RefreshBarsAfterEdit() {
    TCustomDBAxisGridKx::RefreshBarsAfterEdit();
    // The base refreshes the bars; the indicator cell in column 0 of the current row is not one of
    // them and is repainted here.
    if (FOptions.Contains(dgIndicator) && HandleAllocated()) {
        InvalidateCellAt(0, Row());
    }
}

void TCustomDBGridKx::EditHolderKeyPressHook(TWinControl* Editor, Char& Key) {
    TCustomDBAxisGridKx::EditHolderKeyPressHook(Editor, Key);
    // The base hook sees the key first. Clearing it afterwards keeps the tab character out of the
    // filter text.
    if (Key == u'\t' && dynamic_cast<TInplaceFilterEditKx*>(Editor) != nullptr) {
        Key = 0;
    }
}

void TDBGridKxCenter::ShowFindDialog(TCustomDBGridKx* Grid, const String& Text, bool Modal) {
    if (TDBGridDataSetFeaturesKx* Features = FindDBGridDataSetFeatures(Grid)) {
        Features->ShowFindDialog(Grid, Text, Modal);
        return;
    }
    // The procedure may be unset, in which case the request does nothing.
    if (GridFindDialogProc) {
        GridFindDialogProc(Grid, Text, String(), TColumnFieldsArrKx(), Modal);
    }
}

} // namespace kx
