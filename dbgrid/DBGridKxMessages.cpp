// DBGridKxMessages.cpp: the data grid's window messages beyond its keys and mouse gestures: the
// wheel's routing through an open list or the filter editor, cancel modes, presses on the filter
// row, the cursor shapes, focus arriving and leaving, the dialog code and the window procedure.
// The filter row's editor and the title filter list are reached through the grid's filter seams
// (FilterRowEditor, OpenTitleFilterList...), which answer "none" while neither is shown.
// The platform has no drag mode, so a press is never turned into an automatic drag here.
#include "axisgrid/AxisGridInplaceEditKx.h"
#include "axisgrid/DBAxisGridDefaultsKx.h"
#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKx.h"
#include "dbgrid/DBGridKxParts.h"
#include "dbgrid/STColumnFilterKx.h"
#include "platform/db/DataSet.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/Forms.h"
#include "platform/ui/WinApi.h"

namespace kx {

namespace {

// P lies on a title cell's filter button, where a press opens the column's filter list.
bool OnTitleFilterButton(TCustomDBGridKx& Grid, const TPoint& P) {
    TRect Button;
    TRect Cell;
    TColumnKx* Column = nullptr;
    return Grid.HitTestTitleFilterButton(Grid.MouseCoord(P.X, P.Y), P, Button, Column, Cell) != 0;
}

} // namespace

void TCustomDBGridKx::WndProc(TMessage& Message) {
    switch (Message.Msg) {
    case WM_KEYDOWN:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
        if (TWinControl* List = OpenTitleFilterList()) {
            Message.Result = List->Perform(Message.Msg, Message.WParam, Message.LParam);
            return;
        }
        break;
    case WM_DEFERRED_LAYOUT_KX:
        // A grid that marks its deferred layouts (DeferredLayoutMessageParam) has the filter being
        // edited count as inside its list meanwhile: the layout only moves the filter editor.
        if (TSTColumnFilterKx* Filter = FFilterEditMode && Message.WParam != 0 ? FilterColFilter() : nullptr) {
            const bool Was = Filter->InFilterListBox();
            Filter->SetInFilterListBox(true);
            const TScopeExit Restore([Filter, Was] { Filter->SetInFilterListBox(Was); });
            TCustomDBAxisGridKx::WndProc(Message);
            return;
        }
        break;
    default:
        break;
    }
    TCustomDBAxisGridKx::WndProc(Message);
}

// ---- the wheel

void TCustomDBGridKx::WMMouseWheel(TMessage& Message) {
    auto* Editor = dynamic_cast<TDBAxisGridInplaceEdit*>(InplaceEditor());
    if (Editor != nullptr && Editor->Visible() && Editor->ListVisible() && Editor->ActiveList() != nullptr &&
        Editor->ActiveList()->Perform(CM_MOUSEWHEEL, Message.WParam, Message.LParam) != 0) {
        Message.Result = 1;
        return;
    }
    TWinControl* Child = FSTFilter->Editing() ? FilterRowEditor() : OpenTitleFilterList();
    if (Child == nullptr || FWheelEventChildWheelControl) {
        TCustomDBAxisGridKx::WMMouseWheel(Message);
        return;
    }
    FWheelEventChildWheelControl = true;
    TScopeExit Clear([this] { FWheelEventChildWheelControl = false; });
    Message.Result = Child->Perform(Message.Msg, Message.WParam, Message.LParam);
}

// ---- cancel modes

void TCustomDBGridKx::CMCancelMode(TMessage& Message) {
    TCustomDBAxisGridKx::CMCancelMode(Message);
    if (TWinControl* Editor = FilterRowEditor()) {
        Editor->Perform(CM_CANCELMODE, Message.WParam, Message.LParam);
    }
    TWinControl* List = OpenTitleFilterList();
    if (List == nullptr) {
        return;
    }
    // A cancel of the grid's own leaves the list open: the press behind it either hits the title
    // filter button, whose click closes the list, or lands elsewhere in the grid, which takes the
    // activation from the title filter form, and that form closes itself.
    auto* Sender = reinterpret_cast<TControl*>(Message.LParam);
    if (Sender != nullptr && Sender != this && Sender != List && !List->ContainsControl(Sender)) {
        CloseTitleFilterList();
    }
}

void TCustomDBGridKx::WMCancelMode(TMessage& Message) {
    TCustomDBAxisGridKx::WMCancelMode(Message);
    if (OpenTitleFilterList() != nullptr) {
        CloseTitleFilterList();
    }
}

// ---- presses on the filter row

void TCustomDBGridKx::WMLButtonDown(TMessage& Message) {
    if (FilterRowPress(Message, true)) {
        return;
    }
    TCustomDBAxisGridKx::WMLButtonDown(Message);
}

void TCustomDBGridKx::WMRButtonDown(TMessage& Message) {
    if (FilterRowPress(Message, false)) {
        return;
    }
    TCustomDBAxisGridKx::WMRButtonDown(Message);
}

bool TCustomDBGridKx::FilterRowPress(TMessage& Message, bool LeftButton) {
    const TPoint P{LParamX(Message.LParam), LParamY(Message.LParam)};
    if (!StartFilterEditingAt(P.X, P.Y)) {
        return false;
    }
    TWinControl* Editor = LeftButton ? FilterRowEditor() : nullptr;
    if (Editor != nullptr && Editor->Visible()) {
        // The press that shows the editor places its caret; taken for the second of two it would
        // be a double click, which fills the filter with the current record's value.
        FDownMouseMessageTime = 0;
        const TPoint InEditor{P.X - Editor->Left(), P.Y - Editor->Top()};
        TControl* Target = Editor->ControlAtPos(InEditor, false, true);
        const TPoint At =
            Target != nullptr ? TPoint{InEditor.X - Target->Left(), InEditor.Y - Target->Top()} : InEditor;
        (Target != nullptr ? Target : Editor)->Perform(WM_LBUTTONDOWN, Message.WParam, MakeLParam(At.X, At.Y));
    }
    // A quick next press, into the editor then, makes the double click.
    FDownMouseMessageTime = static_cast<int>(GetMessageTime());
    FDownMousePos = P;
    return true;
}

// ---- the mouse leaving

// The hot cell's whole row repaints, so a hot-tracked row loses its look with the mouse gone.
void TCustomDBGridKx::CMMouseLeave(TMessage& Message) {
    const TGridCoord Hot = HotTrackCell();
    TCustomDBAxisGridKx::CMMouseLeave(Message);
    if (!FOptionsKx.Contains(dghHotTrack) || Hot.Y <= 0 || !HandleAllocated() || Destroying()) {
        return;
    }
    if (!(HotTrackCell() == TGridCoord{-1, -1})) {
        TrackHotCell(-1, -1);
    }
    InvalidateGridRowOf(this, Hot.Y);
}

// ---- cursors

void TCustomDBGridKx::WMSetCursor(TMessage& Message) {
    const int Hit = static_cast<SmallInt>(Message.LParam & 0xFFFF);
    if (Hit != HTCLIENT || !HandleAllocated() || static_cast<HWND>(Message.WParam) != WindowHandle()) {
        TCustomDBAxisGridKx::WMSetCursor(Message);
        return;
    }
    const TPoint P = HitTestPoint();
    HCURSOR Shown = 0;
    if (FDBGridKxState == dgsColSizing) {
        Shown = CursorHandle(crHSplit);
    } else if (FDBGridKxState == dgsNormal && FGridState == gsNormalKx && SizingStateAt(P.X, P.Y) == gsNormalKx) {
        Shown = SelectionCursorAt(P);
    }
    const TGridCoord Cell = MouseCoord(P.X, P.Y);
    if (Shown == 0 && Cell.X >= 0 && Cell.Y >= 0 && HotTrackCell() == Cell && HotCellIsLink(Cell.X, Cell.Y)) {
        Shown = CursorHandle(crHandPoint);
    }
    if (Shown == 0) {
        TCustomDBAxisGridKx::WMSetCursor(Message);
        return;
    }
    ::kx::SetCursor(Shown);
    Message.Result = 1;
}

HCURSOR TCustomDBGridKx::SelectionCursorAt(const TPoint& P) {
    if (!DataLink()->Active() || Designing() || !FOptions.Contains(dgMultiSelect)) {
        return 0;
    }
    const TGridCoord Cell = MouseCoord(P.X, P.Y);
    const bool OnIndicator = IndicatorShown() && Cell.X == 0;
    if (OnIndicator && Cell.Y >= TopDataOffset() && Cell.Y < TopDataOffset() + DataRowCount() &&
        !DataLink()->DataSet()->IsEmpty() && !StartRecordMoving(P.X, P.Y, true) &&
        SelectionTypeAllowed(gstRecordBookmarks) && !FIndicatorOptions.Contains(gioShowRowselCheckboxesKx)) {
        return CursorHandle(UseRightToLeftAlignment() ? crLeftCursorKx : crRightCursorKx);
    }
    if (FOptions.Contains(dgTitles) && InColumnSelectionZone(P.X, P.Y) && !OnTitleFilterButton(*this, P)) {
        return CursorHandle(crDownCursorKx);
    }
    return 0;
}

// ---- focus

void TCustomDBGridKx::WMSetFocus(TMessage& Message) {
    if (FOptions.Contains(dgRowSelect) && !Destroying()) {
        InvalidateGridRowOf(this, Row());
    }
    TCustomDBAxisGridKx::WMSetFocus(Message);
    TWinControl* Editor = FilterRowEditor();
    if (Editor == nullptr || !FSTFilter->Editing()) {
        return;
    }
    const HWND From = static_cast<HWND>(Message.WParam);
    if (!Editor->HandleAllocated() || From != Editor->WindowHandle()) {
        Editor->SetFocus();
    }
}

// An add-on that takes the focus (the find box, a filter cell's editor) acts on the table without
// the grid's exit, which writes what was typed: the value goes to its record first. A refusal is
// said, and the focus goes back to the grid with the text still in its editor; to the grid itself
// while that editor's row is scrolled out of view and the editor hidden, or the add-on would keep
// the focus and act on the table with the refused text unwritten.
void TCustomDBGridKx::CMFocusChanged(TMessage& Message) {
    TCustomDBAxisGridKx::CMFocusChanged(Message);
    auto* To = reinterpret_cast<TWinControl*>(Message.LParam);
    if (To == nullptr || To == this || To == InplaceEditor() || Destroying() || !ContainsControl(To) ||
        !EditorHoldsTypedText()) {
        return;
    }
    try {
        DataLink()->UpdateRecord();
    } catch (...) {
        Application()->HandleException(this);
        ShowCellEditor();
        if (TInplaceEdit* Editor = InplaceEditor(); Editor != nullptr && Editor->Visible() && Editor->CanFocus()) {
            Editor->SetFocus();
        } else if (CanFocus()) {
            SetFocus();
        }
    }
}

// A grid on its way out loses the focus as its window goes: nothing to sort or repaint then.
void TCustomDBGridKx::WMKillFocus(TMessage& Message) {
    if (Destroying()) {
        TCustomDBAxisGridKx::WMKillFocus(Message);
        return;
    }
    TInplaceEdit* Editor = InplaceEditor();
    const HWND To = static_cast<HWND>(Message.WParam);
    const bool ToEditor = Editor != nullptr && Editor->HandleAllocated() && To == Editor->WindowHandle();
    if (FSortMarking && !ToEditor) {
        EndSortMarking();
    }
    if (FOptions.Contains(dgRowSelect)) {
        InvalidateGridRowOf(this, Row());
    }
    TCustomDBAxisGridKx::WMKillFocus(Message);
    if (OpenTitleFilterList() != nullptr) {
        CloseTitleFilterList();
    }
}

void TCustomDBGridKx::WMGetDlgCode(TMessage& Message) {
    TCustomDBAxisGridKx::WMGetDlgCode(Message);
    if (FOptionsKx.Contains(dghPreferIncSearch)) {
        Message.Result |= DLGC_WANTCHARS;
    }
}

} // namespace kx
