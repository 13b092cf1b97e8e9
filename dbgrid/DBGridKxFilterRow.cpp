// DBGridKxFilterRow.cpp: the filter row under the titles: filter edit mode, the placing, loading
// and storing of the filter editor, its handlers, applying and clearing the filter and the
// filling of its value list.
//
// A filter text is stored into its column filter as it is typed, and parsed then; a text that
// does not parse yet keeps the previous expression without a word (typing «>» on the way to
// «>5» is no error), is reported when the filter is applied, and is taken back when the editor
// hides. Applying is a separate step: Enter, the list's commands, or each change with the column
// filter's FilterOnKeyPress.
#include "dbgrid/DBGridKx.h"

#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKxFilterEdit.h"
#include "dbgrid/DBGridKxFilterItems.h"
#include "dbgrid/DBGridKxParts.h"
#include "dbgrid/STColumnFilterKx.h"
#include "gridbase/ControlPaintKx.h"
#include "gridbase/CustomListboxKx.h"
#include "gridbase/EditButtonsKx.h"
#include "gridbase/InplaceEditKx.h"
#include "gridbase/ToolCtrlsKx.h"
#include "platform/classes/Strings.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/graphics/Canvas.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WinApi.h"

#include <algorithm>

namespace kx {

namespace {

// Leaves Flag raised while the guard lives and gives back its former value.
class TFilterRowFlagGuard {
public:
    // The old value is kept rather than assuming false, so an inner guard on a flag that is
    // already raised leaves it raised for the outer one.
    explicit TFilterRowFlagGuard(bool& Flag) : FFlag(Flag), FOld(Flag) { Flag = true; }
    ~TFilterRowFlagGuard() { FFlag = FOld; }
    TFilterRowFlagGuard(const TFilterRowFlagGuard&) = delete;
    TFilterRowFlagGuard& operator=(const TFilterRowFlagGuard&) = delete;

private:
    bool& FFlag;
    bool FOld;
};

// Each column filter becomes the one in force, or the one in force comes back.
void FilterRowColumnFiltersApplied(TCustomDBGridKx* Grid, bool Applied) {
    TDBGridColumnsKx* Cols = Grid->Columns();
    for (int I = 0; I < Cols->Count(); ++I) {
        TSTColumnFilterKx* Filter = Cols->GetColumn(I)->STFilter();
        if (Applied) {
            Filter->KeepAsApplied();
        } else {
            Filter->RestoreApplied();
        }
    }
}

// Used by UpdateFilterEditorForColumn when the column filter holds no positive width or row count
// of its own.
constexpr int FilterListDefaultWidth = 100;
constexpr int FilterListDefaultRows = 17;

} // namespace

// ---- queries

void TCustomDBGridKx::SetSTFilter(const TSTDBGridKxFilter* Value) {
    FSTFilter->Assign(Value);
}

bool TCustomDBGridKx::FilterCellEditable(int DataCol) {
    TDBGridColumnsKx* Cols = Columns();
    // An FFilterCol of -1, or one left beyond the last column after columns were removed, is
    // answered with false, so callers may pass it unchecked.
    if (DataCol < 0 || DataCol >= Cols->Count()) {
        return false;
    }
    TColumnKx* Column = Cols->GetColumn(DataCol);
    return Column->Visible() && Column->STFilter()->Visible() && FSTFilter->Location() == stflUnderTitleFilterKx;
}

String TCustomDBGridKx::ColumnFilterText(int DataCol) {
    TDBGridColumnsKx* Cols = Columns();
    // A column without a field has no filter text. StoreFilterEditText makes the same test, so
    // nothing typed over such a column is stored.
    if (DataCol < 0 || DataCol >= Cols->Count() || Cols->GetColumn(DataCol)->FieldName().empty()) {
        return String();
    }
    return Cols->GetColumn(DataCol)->STFilter()->ExpressionStr();
}

bool TCustomDBGridKx::FilterListAvailable(const TColumnKx* Column) const {
    if (Column == nullptr) {
        return false;
    }
    // A list source is enough even for a column without a field; otherwise the values have to come
    // from the column's own field.
    return Column->STFilter()->HasListSource() || !Column->FieldName().empty();
}

TWinControl* TCustomDBGridKx::FilterRowEditor() {
    return FFilterEdit;
}

TWinControl* TCustomDBGridKx::OpenTitleFilterList() {
    return InTitleFilterListbox();
}

void TCustomDBGridKx::CloseTitleFilterList() {
    CloseTitleFilterListbox(false);
}

// Gives nullptr when no column is being edited or the remembered index is out of range; the
// editor's handlers rely on this test instead of checking the index themselves.
TSTColumnFilterKx* TCustomDBGridKx::FilterColFilter() {
    if (FFilterCol < 0 || FFilterCol >= Columns()->Count()) {
        return nullptr;
    }
    return Columns()->GetColumn(FFilterCol)->STFilter();
}

bool TCustomDBGridKx::CanShowFilterEditor() {
    // A selection in the grid keeps the editor away only when dghClearSelection is set; without
    // that option both can be there together.
    return FFilterEditMode && (FSelection->SelectionType() == gstNon || !FOptionsKx.Contains(dghClearSelection));
}

// Takes the grid's handlers off the editor, so a late event from it no longer calls into the grid.
// The index goes to -1 first, which makes FilterColFilter answer nullptr from here on.
void TCustomDBGridKx::ReleaseFilterEdit() {
    FFilterCol = -1;
    FFilterEditMode = false;
    if (FFilterEdit == nullptr) {
        return;
    }
    FFilterEdit->SetColumn(nullptr);
    FFilterEdit->OnChange = TNotifyEvent();
    FFilterEdit->OnDblClick = TNotifyEvent();
    FFilterEdit->OnCloseUp = TCloseUpEventKx();
    FFilterEdit->OnClosingUp = TAcceptEventKx();
    FFilterEdit->OnGetItemsList = TNotifyEvent();
    static_cast<IInplaceEditKx&>(*FFilterEdit).SetInplaceOnKeyPress(TKeyPressEvent());
}

// ---- entering and leaving filter edit mode

void TCustomDBGridKx::SetFilterEditMode(bool Value) {
    if (Value == FFilterEditMode) {
        return;
    }
    if (Value) {
        // StartFilterEdit may refuse, for instance when the selected column has no visible filter;
        // the mode then stays off although it was asked for.
        StartFilterEdit(SelectedIndex());
    } else {
        StopFilterEdit();
    }
}

TInplaceFilterEditKx* TCustomDBGridKx::NewFilterEdit() {
    return New<TInplaceFilterEditKx>(this);
}

void TCustomDBGridKx::StartFilterEdit(int DataCol) {
    if (!FSTFilter->Visible() || !FilterCellEditable(DataCol)) {
        return;
    }
    if (DataLink()->Active()) {
        // Called before any of the grid's filter state changes, so an exception from the dataset
        // leaves filter edit mode as it was.
        DataLink()->DataSet()->CheckBrowseMode();
    }
    // The editor is made once and used for each column in turn. What is set in this block stays
    // for its life; what depends on the column or on changing settings is set below it.
    if (FFilterEdit == nullptr) {
        FFilterEdit = NewFilterEdit();
        IInplaceEditKx& Inplace = *FFilterEdit;
        Inplace.SetInplaceEditHolder(this);
        FFilterEdit->Hide();
        FFilterEdit->SetParent(this);
        Inplace.SetInplaceBorderStyle(bsNone);
        Inplace.SetInplaceFont(FSTFilter->Font());
        Inplace.SetInplaceColor(FSTFilter->GetColor());
        Inplace.SetInplaceOnKeyPress(TKeyPressEvent(this, &TCustomDBGridKx::FilterEditKeyPress));
        Inplace.SetInplaceOnExit(TNotifyEvent([](TObject*) {}));
        FFilterEdit->SetFlat(Flat());
        FFilterEdit->OnChange = TNotifyEvent(this, &TCustomDBGridKx::FilterEditChange);
        FFilterEdit->OnDblClick = TNotifyEvent(this, &TCustomDBGridKx::FilterEditDblClick);
    }
    FFilterEdit->EditButton()->SetStyle(FSTFilter->FilterButtonDrawBackTime() != edbtAlwaysKx ? ebsAltDropDownKx
                                                                                              : ebsDropDownKx);
    // The old column has to be settled while FFilterCol still names it, because HideFilterEditor
    // compares and stores the text through that index.
    if (FFilterCol != DataCol && FFilterEdit->Visible()) {
        HideFilterEditor();
    }
    FFilterCol = DataCol;
    FFilterEditMode = true;
    HideCellEditor();
    TColumnKx* Column = Columns()->GetColumn(DataCol);
    FFilterEdit->SetListUsesItemObjects(Column->STFilter()->MultiValues());
    BeginPaintLock();
    {
        TScopeExit Unlock([this] { EndPaintLock(); });
        // With row selection the selected column is left alone and the cell is only scrolled into
        // view; otherwise the edited column also becomes the selected one.
        if (FOptions.Contains(dgRowSelect)) {
            MakeCellVisible(TGridCoord{DataToRawColumn(DataCol), Row()}, true, false);
        } else {
            SetSelectedIndex(DataCol);
        }
        // The filter row is the last row above the data, hence TopDataOffset() - 1. It and the
        // current data row are both painted differently once the mode changes hands, so both are
        // invalidated.
        InvalidateVisibleRow(TopDataOffset() - 1);
        InvalidateVisibleRow(Row());
    }
    // While this is raised, FilterEditChange still stores a changed text but does not apply the
    // filter, so placing the editor cannot filter the data by itself.
    TFilterRowFlagGuard Placing(FIsFilter);
    PlaceFilterEditor(true);
}

bool TCustomDBGridKx::StartFilterEditingAt(int X, int Y) {
    if (Designing() || !FSTFilter->Visible() || FSTFilter->Location() != stflUnderTitleFilterKx ||
        FilterRowCount() == 0) {
        return false;
    }
    const TGridCoord Cell = MouseCoord(X, Y);
    // Row panel cells do not line up with grid columns, so there the column is found from the
    // point itself and not from the cell's column number.
    const int DataCol = FGridRowPanel->Active() ? RowPanelFilterColumnAt(X, Y) : RawToDataColumn(Cell.X);
    if (!IsFilterRowCell(Cell.Y) || DataCol < 0 || !FilterCellEditable(DataCol)) {
        return false;
    }
    // Has to come before the start: under dghClearSelection a selection still in place would make
    // CanShowFilterEditor refuse the editor.
    ResetSelecting();
    StartFilterEdit(DataCol);
    return true;
}

void TCustomDBGridKx::StopFilterEdit() {
    // During a batch of changes to the filter settings the editor is neither stopped here nor
    // placed by PlaceFilterEditor.
    if (FSTFilter->UpdateCount() > 0) {
        return;
    }
    HideFilterEditor();
    if (FFilterEditMode) {
        FFilterEditMode = false;
        InvalidateVisibleRow(TopDataOffset() - 1);
        InvalidateVisibleRow(Row());
    }
    // Comes after the mode has been dropped, so that the decision about the cell editor sees
    // filter editing as finished.
    UpdateEditorShowing();
}

void TCustomDBGridKx::HideFilterEditor() {
    if (FFilterEdit == nullptr) {
        return;
    }
    // Cleared even when the editor is already invisible, to keep the rule that a hidden editor has
    // no column.
    FFilterEdit->SetColumn(nullptr);
    if (!FFilterEdit->Visible()) {
        return;
    }
    // The focus goes back to the grid only if the editor has it, so hiding the editor does not
    // pull the focus away from another control.
    if (Visible() && CanFocus() && GetFocus() == FFilterEdit->WindowHandle()) {
        ::kx::SetFocus(Handle());
    }
    FFilterEdit->Hide();
    if (TSTColumnFilterKx* F = FilterColFilter()) {
        // A text that never parsed is taken back; a parsed one is already the filter's.
        if (FFilterEdit->Text() != F->ExpressionStr()) {
            FFilterEdit->SetTextQuietly(F->ExpressionStr());
        } else {
            StoreFilterEditText(FFilterCol);
        }
        // The cell was covered by the editor and now has to paint its own filter text.
        InvalidateCellAt(DataToRawColumn(FFilterCol), TopDataOffset() - 1);
    }
}

// With Refresh the column's text and list are loaded again as well; without it the editor is only
// moved to its cell and given the focus where that is due.
void TCustomDBGridKx::PlaceFilterEditor(bool Refresh) {
    if (FSTFilter->UpdateCount() >= 1 || FFilterEdit == nullptr) {
        return;
    }
    // Ends the mode when the filter row or its column can no longer be edited. If the mode is
    // already off, SetFilterEditMode sees no change and does nothing, so this cannot loop.
    if (!FSTFilter->Visible() || FSTFilter->Location() == stflInTitleFilterKx || !FilterCellEditable(FFilterCol) ||
        !FFilterEditMode) {
        SetFilterEditMode(false);
        return;
    }
    // The whole cell: under grouping and with the detail panel the editor also covers the indent
    // and the sign's strip of the first column. In the row panel the column is no grid column.
    TRect R = FGridRowPanel->Active()
                  ? RowPanelFilterCellRect(FFilterCol)
                  : TCustomDBAxisGridKx::CellRect(DataToRawColumn(FFilterCol), TopDataOffset() - 1, false);
    R.Left += 1;
    // Not nullptr here: FilterCellEditable has just accepted FFilterCol.
    TSTColumnFilterKx* F = FilterColFilter();
    // A value row is being executed and is still reading the list. Going further with Refresh
    // would call ResetList and take its rows away, so the editor only follows its cell.
    if (F->InFilterListBox()) {
        FFilterEdit->Move(R);
        return;
    }
    if (!CanShowFilterEditor()) {
        HideFilterEditor();
        return;
    }
    if (Refresh) {
        FFilterEdit->Move(TRect());
    }
    const HWND Focus = GetFocus();
    const bool CellEditorFocused =
        InplaceEditor() != nullptr && InplaceEditor()->HandleAllocated() && Focus == InplaceEditor()->WindowHandle();
    // The editor takes the focus only from the grid or its cell editor. When the filter is applied
    // from a button or another control, the focus stays there.
    if (HandleAllocated() && (Focus == WindowHandle() || CellEditorFocused)) {
        FFilterEdit->Move(R);
        FFilterEdit->SetFocus();
    }
    if (Refresh) {
        UpdateFilterEditorForColumn(FFilterCol);
        // With FilterOnKeyPress each change applies the filter and comes back through here.
        // Selecting everything would let the next key replace the text typed so far.
        if (!F->FilterOnKeyPress()) {
            FFilterEdit->SelectAll();
        }
    }
    if (HandleAllocated()) {
        FFilterEdit->Move(R);
        SendMessage(FFilterEdit->Handle(), EM_SCROLLCARET, 0, 0);
    }
}

// ---- the editor and its column

// Every column gets its own text, loaded without change events (otherwise the change would store
// the previous column's text into this one), and its value list wherever one can be built.
void TCustomDBGridKx::UpdateFilterEditorForColumn(int DataCol) {
    if (FFilterEdit == nullptr || DataCol < 0 || DataCol >= Columns()->Count()) {
        return;
    }
    TColumnKx* Column = Columns()->GetColumn(DataCol);
    TSTColumnFilterKx* F = Column->STFilter();
    FFilterEdit->SetColumn(Column);
    // ResetList empties the text too, so the column's own text must be loaded after it, at the end
    // of the method.
    FFilterEdit->ResetList();
    FFilterEdit->EditButton()->SetVisible(false);
    const bool WithList = FilterListAvailable(Column);
    if (WithList) {
        FFilterEdit->OnCloseUp = TCloseUpEventKx(this, &TCustomDBGridKx::FilterEditCloseUp);
        FFilterEdit->OnClosingUp = TAcceptEventKx(this, &TCustomDBGridKx::FilterEditClosingUp);
        FFilterEdit->OnGetItemsList = TNotifyEvent(this, &TCustomDBGridKx::FilterEditGetItemsList);
        FFilterEdit->OnButtonClick = TEditButtonClickEventKx();
        FFilterEdit->EditButton()->SetVisible(true);
        FFilterEdit->DropDownBox()->SetSizable(true);
        // FilterEditClosingUp stores the size the list had when it closed, so a width of 240 is
        // used again next time, while 0 gives the default of 100.
        FFilterEdit->DropDownBox()->SetWidth(F->DropDownListWidth() > 0 ? F->DropDownListWidth()
                                                                        : FilterListDefaultWidth);
        FFilterEdit->DropDownBox()->SetRows(F->DropDownListRows() > 0 ? F->DropDownListRows() : FilterListDefaultRows);
    } else {
        // The editor is shared between columns, so the handlers a previous column with a list left
        // behind are taken off.
        FFilterEdit->OnCloseUp = TCloseUpEventKx();
        FFilterEdit->OnClosingUp = TAcceptEventKx();
        FFilterEdit->OnGetItemsList = TNotifyEvent();
    }
    FFilterEdit->SetTextQuietly(F->ExpressionStr());
}

void TCustomDBGridKx::StoreFilterEditText(int DataCol) {
    TDBGridColumnsKx* Cols = Columns();
    if (FFilterEdit == nullptr || DataCol < 0 || DataCol >= Cols->Count() ||
        Cols->GetColumn(DataCol)->FieldName().empty()) {
        return;
    }
    // The text is parsed at once and a bad one throws. FilterEditChanged swallows the exception
    // while the user types; ApplyFilter lets it through to be reported.
    Cols->GetColumn(DataCol)->STFilter()->InternalSetExpressionStr(FFilterEdit->Text());
}

void TCustomDBGridKx::FilterEditChanged() {
    // A text equal to the stored expression is not parsed again.
    if (FFilterEdit == nullptr || FilterColFilter() == nullptr || ColumnFilterText(FFilterCol) == FFilterEdit->Text()) {
        return;
    }
    try {
        StoreFilterEditText(FFilterCol);
    } catch (const Exception&) {
        // Half-typed: the previous expression stays; applying the text reports the error.
    }
}

void TCustomDBGridKx::FilterEditChange(TObject* Sender) {
    // Storing comes first and happens even while the editor is being placed; only the applying
    // below depends on FIsFilter and FilterOnKeyPress.
    FilterEditChanged();
    TSTColumnFilterKx* F = FilterColFilter();
    if (FIsFilter || F == nullptr || !F->FilterOnKeyPress()) {
        return;
    }
    // ApplyFilter reloads the editor's text, which would lose the caret. With «>5» typed and the
    // caret at 2, it is put back at 2 after the reload.
    const int Caret = FFilterEdit->SelStart();
    const TNotifyEvent Saved = FFilterEdit->OnChange;
    // Taken off while applying, so text changes made meanwhile do not enter this handler again.
    // The scope exit gives it back also when applying throws.
    FFilterEdit->OnChange = TNotifyEvent();
    TScopeExit Restore([this, Saved, Caret] {
        if (FFilterEdit != nullptr) {
            FFilterEdit->OnChange = Saved;
            SendMessage(FFilterEdit->Handle(), EM_SETSEL, Caret, Caret);
        }
    });
    const String Text = FFilterEdit->Text();
    TDataSet* List = F->ListSource() != nullptr ? F->ListSource()->DataSet() : nullptr;
    // With a list field the filter is applied only once the typed text is a whole value of the
    // list: without locate options «Mos» does not find «Moscow», so the data stays as it is until
    // the word is complete. An empty text skips this test and is applied.
    if (!F->ListField().empty() && !Text.empty()) {
        if (List != nullptr && List->Active() && List->Locate(F->ListField(), Variant(Text), TLocateOptions())) {
            ApplyFilter();
        }
        return;
    }
    ApplyFilter();
}

void TCustomDBGridKx::FilterEditKeyPress(TObject* Sender, Char& Key) {
    TSTColumnFilterKx* F = FilterColFilter();
    if (Key == u'\r') {
        Key = 0;
        // With FilterOnKeyPress the changes are applied as they are typed, so Enter has nothing
        // left to do; the key is consumed in both cases.
        if (F == nullptr || !F->FilterOnKeyPress()) {
            ApplyFilter();
        }
        return;
    }
    const TShiftState Shift = ReadKeyboardShiftState();
    // Only Ctrl alone with the list open counts as a command. A plain space, or one typed with the
    // list closed, goes into the text as usual.
    if (Key != u' ' || !(Shift == TShiftState{ssCtrl}) || F == nullptr || !FFilterEdit->ListVisible()) {
        return;
    }
    TPopupListboxKx* List = FFilterEdit->PopupListbox();
    const int Index = List->ItemIndex();
    if (Index < 0 || Index >= List->Items()->Count()) {
        return;
    }
    auto* Item = dynamic_cast<TPopupListboxItemKx*>(List->Items()->Objects(Index));
    if (Item == nullptr) {
        return;
    }
    // Raised before the row runs, so the first Ctrl+Space adds to the ticks as a click does
    // instead of keeping its value alone.
    F->SetEnterNotClearData(true);
    if (Item->CloseOnExecute(List, Index)) {
        CloseTitleFilterListbox(true);
    } else {
        Item->Execute(List, Index, TPoint{-1, -1}, TShiftState{ssCtrl});
    }
    List->SetItemIndex(Index);
    // Without this the space would also be typed into the filter text.
    Key = 0;
}

void TCustomDBGridKx::FilterEditDblClick(TObject* Sender) {
    if (FFilterEdit == nullptr) {
        return;
    }
    // The first double click empties a text, and one on an empty editor fills in the column's
    // current display text. SetText raises OnChange, so both are stored like typed text.
    if (!FFilterEdit->Text().empty()) {
        FFilterEdit->SetText(String());
        return;
    }
    if (FFilterCol >= 0 && FFilterCol < Columns()->Count()) {
        FFilterEdit->SetText(Columns()->GetColumn(FFilterCol)->DisplayText());
    }
}

// ---- keys of the filter editor

void TCustomDBGridKx::StepFilterCell(int Direction, bool ToEnd) {
    const int Count = Columns()->Count();
    // For a jump to an end the start lies just outside the columns. With 5 columns, direction 1
    // starts at -1 and looks from 0 upwards, while direction -1 starts at 5 and looks from 4
    // downwards.
    const int Start = ToEnd ? (Direction > 0 ? -1 : Count) : FFilterCol;
    int Candidate = Start + Direction;
    if (!ToEnd) {
        // A single step past an end wraps: from column 4 of 5 a step forward tries column 0, and
        // from column 0 a step back tries column 4.
        Candidate = Candidate >= Count ? 0 : Candidate < 0 ? Count - 1 : Candidate;
    }
    // With one column the wrapped step lands on itself, and the editor is not started again.
    if (Candidate == Start) {
        return;
    }
    for (; Candidate >= 0 && Candidate < Count; Candidate += Direction) {
        // Columns whose filter cell cannot be edited are passed over; if none is found the editor
        // stays where it is.
        if (FilterCellEditable(Candidate)) {
            StartFilterEdit(Candidate);
            return;
        }
    }
}

void TCustomDBGridKx::EditHolderKeyDownHook(TWinControl* Editor, Word& Key, TShiftState Shift) {
    TCustomDBAxisGridKx::EditHolderKeyDownHook(Editor, Key, Shift);
    auto* Edit = dynamic_cast<TInplaceFilterEditKx*>(Editor);
    // While the list is open its keys belong to the list, and other in-place editors have had all
    // they need from the inherited handler.
    if (Edit == nullptr || Edit->ListVisible()) {
        return;
    }
    // Columns run the other way in a right-to-left grid, so the arrows are exchanged once here and
    // the cases below can think of left as the previous column.
    if (UseRightToLeftAlignment() && (Key == VK_LEFT || Key == VK_RIGHT)) {
        Key = Key == VK_LEFT ? VK_RIGHT : VK_LEFT;
    }
    const int Length = static_cast<int>(Edit->Text().size());
    // A selection does not count as being at the edge, so an arrow first acts on the text and
    // leaves the cell only on a later press. In an empty editor both tests hold and either arrow
    // leaves at once.
    const bool AtStart = Edit->SelStart() == 0 && Edit->SelLength() == 0;
    const bool AtEnd = Edit->SelStart() == Length && Edit->SelLength() == 0;
    const bool Ctrl = Shift.Contains(ssCtrl);
    auto Step = [this, &Key](int Direction, bool ToEnd) {
        Key = 0;
        StepFilterCell(Direction, ToEnd);
    };
    switch (Key) {
    case VK_TAB:
        // Without dgTabs the key is left as it is, for whatever handles Tab outside this method.
        if (FOptions.Contains(dgTabs)) {
            Step(Shift.Contains(ssShift) ? -1 : 1, false);
        }
        break;
    case VK_END:
        if (Ctrl || AtEnd) {
            // End looks backwards from behind the last column and so finds the last editable one;
            // Home does the reverse.
            Step(-1, true);
        }
        break;
    case VK_HOME:
        if (Ctrl || AtStart) {
            Step(1, true);
        }
        break;
    case VK_LEFT:
        if (Ctrl) {
            Step(1, true);
        } else if (AtStart) {
            Step(-1, false);
        }
        break;
    case VK_RIGHT:
        if (Ctrl) {
            Step(-1, true);
        } else if (AtEnd) {
            Step(1, false);
        }
        break;
    case VK_UP:
        if (Shift.Empty()) {
            Key = 0;
        }
        break;
    case VK_DOWN:
        // Down leaves the filter row for the data, in the column that was being filtered. Plain
        // Down also goes to the first record shown: with ActiveRecord at 3 it moves by -3.
        // Ctrl+Down keeps the current record.
        if ((Shift.Empty() || Shift == TShiftState{ssCtrl}) && DataLink()->Active()) {
            Key = 0;
            SetSelectedIndex(FFilterCol);
            if (Shift.Empty()) {
                MoveBy(-DataLink()->ActiveRecord());
            }
            StopFilterEdit();
        }
        break;
    case VK_F2:
        Key = 0;
        // F2 puts the caret behind the text and drops the selection, so typing adds to the filter
        // instead of replacing it.
        Edit->SetSelStart(Length);
        Edit->SetSelLength(0);
        break;
    default:
        break;
    }
}

// ---- applying and clearing

void TCustomDBGridKx::ApplyFilter() {
    // A text that does not parse throws here, before the scope exit exists and before anything is
    // applied, so the data and the filters in force stay untouched.
    if (FFilterEdit != nullptr && FFilterEdit->Visible() && FilterColFilter() != nullptr) {
        StoreFilterEditText(FFilterCol);
    }
    const Int64 HorzPos = GetHorzScrollPos();
    bool Applied = false;
    // Runs after success and failure alike. Applied is captured by reference and turns true only
    // on the last line, so any exception before that counts as a failure.
    TScopeExit Restore([this, HorzPos, &Applied] {
        SetHorzScrollPos(HorzPos);
        // Placed before the filters in force come back, so the editor is loaded from the
        // expression that was just tried and not from the restored one.
        PlaceFilterEditor(true);
        // After a failure the filters in force come back. The editor keeps the refused text for
        // the operator to mend, and gives it up when it hides, as it does a text that does not parse.
        FilterRowColumnFiltersApplied(this, Applied);
        // The sums are computed over the records, and those may be different ones after filtering.
        if (FSumList != nullptr && FSumList->Active()) {
            FSumList->RecalcAll();
        }
        Invalidate();
    });
    // A handler replaces the default filtering completely; an exception from it is treated as a
    // failed apply just like one from the default.
    if (OnApplyFilter) {
        OnApplyFilter(this);
    } else {
        DefaultApplyFilter();
    }
    Applied = true;
}

void TCustomDBGridKx::DefaultApplyFilter() {
    BeginPaintLock();
    TScopeExit Unlock([this] {
        EndPaintLock();
        UpdateScrollBars();
        Invalidate();
    });
    // The filtering itself is the center's work; without a center only the repainting happens.
    if (FCenter != nullptr) {
        FCenter->ApplyFilter(this);
    }
}

void TCustomDBGridKx::ClearFilter() {
    StopFilterEdit();
    TDBGridColumnsKx* Cols = Columns();
    for (int I = 0; I < Cols->Count(); ++I) {
        // Nothing is applied here. The list's clear command calls ApplyFilter afterwards, and any
        // other caller that wants the data filtered anew has to do the same.
        Cols->GetColumn(I)->STFilter()->Clear();
    }
    Invalidate();
}

// ---- the value list

void TCustomDBGridKx::FilterEditGetItemsList(TObject* Sender) {
    TSTColumnFilterKx* F = FilterColFilter();
    if (F == nullptr || FFilterEdit == nullptr) {
        return;
    }
    // Passed in and out: the list keeps its present width unless a command row needs more.
    int Width = FFilterEdit->DropDownBox()->Width();
    PrepareFilterListItems(F, FFilterEdit->Items(), Width, FFilterEdit->PopupListbox());
    FFilterEdit->DropDownBox()->SetWidth(Width);
    // Has to follow PrepareFilterListItems, which fills the rows and sets all ticks to false; the
    // ticks are then taken from the column's expression, so the boxes show the filter as it
    // stands.
    F->CheckListValuesFromExpression(FFilterEdit->Items(), F->ListValuesCheckingState());
}

void TCustomDBGridKx::PrepareFilterListItems(TSTColumnFilterKx* STFilter, TStrings* Items, int& Width,
                                             TCustomListboxKx* ListBox) {
    FillSTFilterListValues(STFilter, Items);
    TCanvas& C = ListBox != nullptr ? *ListBox->Canvas() : *Canvas();
    C.SetFont(ListBox != nullptr ? ListBox->Font() : Font());
    const int Border = ListBox != nullptr ? ListBox->Width() - ListBox->ClientWidth() : 4;
    // Room beside the text. With a 13 pixel check box, a 17 pixel scroll bar and a border of 4
    // this is 38, so a 90 pixel command text widens a list of 100 to 128.
    const int Extra = CheckBoxSize().cx + GetSystemMetrics(SM_CXVSCROLL) + Border + 4;
    for (int I = 0; I < Items->Count(); ++I) {
        auto* Item = dynamic_cast<TCustomListboxItemKx*>(Items->Objects(I));
        // Only command rows widen the list. Values that came without an object fail the cast here,
        // which is why the objects are handed out in a later loop.
        if (Item != nullptr && !Item->IsDataItem()) {
            Width = std::max(Width, C.TextWidth(Items->Strings(I)) + Extra);
        }
    }
    // Forgets a row still marked as pressed, whose index would mean another row in the new list.
    STFilter->SetPopupListboxDownIndex(-1);
    for (int I = 0; I < Items->Count(); ++I) {
        // Objects set while filling are kept; a row without one becomes a value row with a check
        // box.
        if (Items->Objects(I) == nullptr) {
            Items->SetObjects(I, FilterPopupDataItemKx());
        }
    }
    // Done once the rows are complete, so there is one tick for each row. The data item's tests
    // against the size of the ticks rest on this.
    STFilter->ListValuesCheckingState().assign(Items->Count(), false);
}

void TCustomDBGridKx::FillSTFilterListValues(TSTColumnFilterKx* STFilter, TStrings* Items) {
    // The grid's handler runs first and the center's second, over the same items and the same
    // flag. The default rows are added only if the flag is false after both.
    bool Processed = false;
    if (OnFillSTFilterListValues) {
        OnFillSTFilterListValues(this, STFilter->Column(), Items, Processed);
    }
    if (FCenter != nullptr && FCenter->OnFillSTFilterListValues) {
        FCenter->OnFillSTFilterListValues(this, STFilter->Column(), Items, Processed);
    }
    if (!Processed) {
        DefaultFillSTFilterListValues(STFilter->Column(), Items);
    }
}

void TCustomDBGridKx::DefaultFillSTFilterListValues(TColumnKx* Column, TStrings* Items) {
    // Command rows go in before the values and only into the multi-value list of the filter row.
    // With InstantApply they are left out.
    if (Column->STFilter()->MultiValues() && !FSTFilter->InstantApply() &&
        FSTFilter->Location() == stflUnderTitleFilterKx) {
        DefaultFillSTFilterListCommandValues(Column, Items);
    }
    DefaultFillSTFilterListDataValues(Column, Items);
}

void TCustomDBGridKx::DefaultFillSTFilterListCommandValues(TColumnKx* Column, TStrings* Items) {
    if (FCenter != nullptr) {
        FCenter->DefaultFillSTFilterListCommandValues(this, Column, Items);
    }
}

void TCustomDBGridKx::DefaultFillSTFilterListDataValues(TColumnKx* Column, TStrings* Items) {
    if (FCenter != nullptr) {
        FCenter->DefaultFillSTFilterListDataValues(this, Column, Items);
    }
}

void TCustomDBGridKx::FilterEditClosingUp(TObject* Sender, bool& Accept) {
    TSTColumnFilterKx* F = FilterColFilter();
    if (F == nullptr || FFilterEdit == nullptr) {
        return;
    }
    F->SetPopupListboxDownIndex(-1);
    // The user may have resized the list, so its size is kept in the column's filter for the next
    // time the editor is loaded.
    if (FFilterEdit->Visible()) {
        F->SetDropDownListWidth(FFilterEdit->DropDownBox()->Width());
        F->SetDropDownListRows(FFilterEdit->DropDownBox()->Rows());
    }
    if (!Accept) {
        return;
    }
    // A plain choice keeps its value alone, also after clicks and Ctrl+Space added others.
    F->SetEnterNotClearData(false);
    TPopupListboxKx* List = FFilterEdit->PopupListbox();
    const int Index = List != nullptr ? List->ItemIndex() : -1;
    if (Index >= 0 && Index < FFilterEdit->Items()->Count()) {
        // The row's object does the work itself, so the choice is then reported as not accepted. A
        // row without such an object leaves Accept true and takes the ordinary way through
        // FilterEditCloseUp.
        if (auto* Item = dynamic_cast<TCustomListboxItemKx*>(FFilterEdit->Items()->Objects(Index))) {
            Item->Execute(List, Index, TPoint{-1, -1}, TShiftState());
            Accept = false;
        }
    }
}

void TCustomDBGridKx::FilterEditCloseUp(TObject* Sender, bool Accept) {
    // Reached with Accept only when no row object handled the choice; the filter then waits for
    // Enter unless the center asks for applying on close-up.
    if (Accept && FCenter != nullptr && FCenter->FilterEditCloseUpApplyFilter()) {
        ApplyFilter();
    }
}

// ---- what the cell painters read

bool TSTDBGridKxFilter::ColumnFilterVisible(const TColumnKx* Column) const {
    // Both the grid's filter and the column's own have to be visible.
    return FVisible && Column->STFilter()->Visible();
}

String TSTDBGridKxFilter::ColumnFilterText(const TColumnKx* Column) const {
    return Column->STFilter()->ExpressionStr();
}

bool TSTDBGridKxFilter::ColumnFilterHasExpression(const TColumnKx* Column) const {
    return !Column->STFilter()->ExpressionStr().empty();
}

bool TSTDBGridKxFilter::ColumnFilterHasDropDownList(const TColumnKx* Column) const {
    return FGrid != nullptr && FGrid->FilterListAvailable(Column);
}

TColumnKx* TSTDBGridKxFilter::TitleFilterListColumn() const {
    // The column is asked for only while the title list is showing, so painters get nullptr once
    // it has closed.
    return FGrid != nullptr && FGrid->InTitleFilterListboxVisible() ? FGrid->InTitleFilterListboxColumn() : nullptr;
}

bool TSTDBGridKxFilter::Editing() const {
    return FGrid != nullptr && FGrid->FilterEditMode();
}

} // namespace kx
