// InplaceEditKx.cpp: the cell editor TInplaceEdit and the grid's side of the editing cycle:
// when the editor is made, loaded, placed, shown and hidden, how its text goes back to the cell
// and which keys the grid takes from it.
#include "gridbase/InplaceEditKx.h"

#include "gridbase/CustomGridKx.h"
#include "platform/ui/Forms.h"

namespace kx {

// ---- TInplaceEdit

const TClassRef& TInplaceEdit::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TInplaceEdit>(u"TInplaceEdit", &TCustomMaskEdit::StaticClass());
    return Ref;
}

void TInplaceEdit::Create(TComponent* AOwner) {
    TCustomMaskEdit::Create(AOwner);
    SetParentCtl3D(false);
    SetCtl3D(false);
    // The grid is the tab stop; the editor is reached only through it.
    SetTabStop(false);
    SetBorderStyle(bsNone);
    SetDoubleBuffered(false);
    // With automatic sizing the font could change the height, while the window has to keep the
    // size that PlaceOverRect gives it.
    SetAutoSize(false);
}

void TInplaceEdit::CreateParams(TCreateParams& Params) {
    TCustomMaskEdit::CreateParams(Params);
    Params.Style |= ES_MULTILINE; // so that the editor takes a formatting rectangle
}

void TInplaceEdit::ApplyTextMargins() {
    // For an editor 80 wide and 20 high the text gets the rectangle from (2, 2) to (78, 20).
    const TRect R{2, 2, Width() - 2, Height()};
    SendMessage(Handle(), EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&R));
    SendMessage(Handle(), EM_SCROLLCARET, 0, 0);
}

void TInplaceEdit::LoadCellContents() {
    const TGridCoord Cell{FGrid->Col(), FGrid->Row()};
    // The mask goes in before the text, so that the text is taken under this cell's mask and not
    // under that of the cell edited before.
    SetEditMask(FGrid->CellEditMask(Cell.X, Cell.Y));
    SetText(FGrid->CellEditText(Cell.X, Cell.Y));
    SetMaxLength(FGrid->CellEditMaxLength());
}

void TInplaceEdit::PlaceOverRect(const TRect& Rect, bool Redraw) {
    if (RectIsEmpty(Rect)) {
        Hide();
        return;
    }
    const HWND Wnd = Handle();
    if (!IsWindowVisible(Wnd)) {
        Redraw = true;
    }
    // This call still sees the old bounds and so marks the place the editor is leaving; the call
    // after the move marks the new one.
    Invalidate();
    // SWP_NOREDRAW leaves the painting to the Invalidate calls around the move.
    SetWindowPos(Wnd, HWND_TOP, Rect.Left, Rect.Top, Rect.Width(), Rect.Height(), SWP_SHOWWINDOW | SWP_NOREDRAW);
    ApplyTextMargins();
    if (Redraw) {
        Invalidate();
    }
    // An editor that is shown while another control has the focus, as goAlwaysShowEditorKx
    // permits, must not pull the focus to the grid.
    if (FGrid->Focused()) {
        ::kx::SetFocus(Wnd);
    }
}

void TInplaceEdit::Hide() {
    if (!HandleAllocated() || !IsWindowVisible(WindowHandle())) {
        return;
    }
    Invalidate();
    // Read before the window is hidden, since hiding can itself move the focus.
    const bool HadFocus = Focused();
    // The zero position and size are ignored because of SWP_NOMOVE and SWP_NOSIZE; the editor
    // keeps its last bounds.
    SetWindowPos(WindowHandle(), 0, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOMOVE | SWP_NOSIZE);
    if (HadFocus && FGrid->HandleAllocated()) {
        ::kx::SetFocus(FGrid->WindowHandle());
    }
}

bool TInplaceEdit::Visible() const {
    return HandleAllocated() && IsWindowVisible(WindowHandle());
}

void TInplaceEdit::SetFocus() {
    if (Visible()) {
        ::kx::SetFocus(WindowHandle());
    }
}

void TInplaceEdit::Deselect() {
    const int Len = static_cast<int>(Text().size());
    // Equal start and end make an empty selection: for "abc" both are 3, behind the last
    // character.
    SendMessage(Handle(), EM_SETSEL, static_cast<WPARAM>(Len), Len);
}

// The grid under the editor is validated, so it does not paint over the editor's new picture.
void TInplaceEdit::Invalidate() {
    if (!HandleAllocated()) {
        return;
    }
    ValidateRect(WindowHandle(), nullptr);
    InvalidateRect(WindowHandle(), nullptr, true);
    if (!FGrid || !FGrid->HandleAllocated()) {
        return;
    }
    // The grid is the parent window, so the editor's bounds are already in the grid's client
    // coordinates.
    const TRect Under = BoundsRect();
    ValidateRect(FGrid->WindowHandle(), &Under);
    InvalidateRect(FGrid->WindowHandle(), &Under, false);
}

// An editor without a grid may change freely. With one, the question can itself begin an edit, so
// ask only when a key or command is about to change the text.
bool TInplaceEdit::GridAllowsModify() {
    return !FGrid || FGrid->CellEditAllowed();
}

bool TInplaceEdit::EditCanModify() {
    return GridAllowsModify();
}

void TInplaceEdit::Change() {
    TCustomMaskEdit::Change();
    // A hidden editor does not write back: while a cell is being opened, the change is only
    // LoadCellContents filling in the text, and flushing it would count as an edit by the user.
    if (FGrid && Visible()) {
        FGrid->FlushEditorText(true);
    }
}

// Asking the grid whether the cell may change begins an edit of the record (in an empty view, a
// new record that the next move posts blank), so a key that deletes nothing does not ask.
bool TInplaceEdit::DeletesNothing(bool Forward) {
    if (SelLength() != 0) {
        return false;
    }
    // With "abc" and no selection, Del has nothing to delete at caret 3 and Backspace has nothing
    // at caret 0.
    return Forward ? SelStart() >= static_cast<int>(Text().size()) : SelStart() == 0;
}

bool TInplaceEdit::CaretAtEdge(bool End) {
    const int Len = static_cast<int>(Text().size());
    const int Start = SelStart();
    const int Length = SelLength();
    // A fully selected text counts as both edges. UpdateCellEditor selects everything after
    // loading, so in a freshly opened cell the first arrow key can already leave it.
    if (Start == 0 && Length == Len) {
        return true;
    }
    return Length == 0 && Start == (End ? Len : 0);
}

void TInplaceEdit::KeyDown(Word& Key, TShiftState Shift) {
    // The grid gets the first choice. Key is cleared afterwards so that the key does not also act
    // on the text.
    if (FGrid && FGrid->WantsGridKey(Key, Shift)) {
        FGrid->KeyDown(Key, Shift);
        Key = 0;
        return;
    }
    if (Key == VK_DELETE && !Shift.Contains(ssShift) && DeletesNothing(true)) {
        Key = 0;
        return;
    }
    // Shift+Insert goes on to the paste, which says whether the cell takes it, as for Ctrl+V.
    if (Key == VK_DELETE && !GridAllowsModify()) {
        Key = 0;
        return;
    }
    // Only Ctrl alone matches, not Ctrl+Shift. The key is not consumed here and still reaches the
    // grid's OnKeyDown below.
    if (Key == u'A' && Shift == TShiftState{ssCtrl}) {
        SelectAll();
    }
    if (Key == VK_F2) {
        // The handler may change Key; the caret moves only if it is still F2 afterwards. F2 never
        // goes on to the base class.
        if (FGrid && FGrid->OnKeyDown) {
            FGrid->OnKeyDown(FGrid, Key, Shift);
        }
        if (Key == VK_F2) {
            Deselect();
        }
        return;
    }
    if (FGrid && FGrid->OnKeyDown) {
        FGrid->OnKeyDown(FGrid, Key, Shift);
    }
    // A handler that sets Key to 0 has consumed the key.
    if (Key != 0) {
        TCustomMaskEdit::KeyDown(Key, Shift);
    }
}

void TInplaceEdit::KeyPress(Char& Key) {
    if (FGrid) {
        // Key is passed by reference, so the tests below work on whatever the grid has left in it;
        // 0 ends in the first case of the switch.
        FGrid->HandleKeyPress(Key);
    }
    // Only characters from 32 up are checked against the cell; control characters are sorted out
    // by the switch.
    if (Key >= 32 && FGrid && !FGrid->CanEditAcceptKey(Key)) {
        Key = 0;
        MessageBeep(0);
    }
    // Left to the window, which deletes nothing; an editor may still act on it (offer a list).
    if ((Key == VK_BACK || Key == 127) && DeletesNothing(false)) {
        return;
    }
    switch (Key) {
    case 0:
        return;
    // Enter toggles between the whole text selected and the caret at its end. It must be consumed,
    // because a multiline edit window would otherwise insert a line break.
    case 13: {
        const int Len = static_cast<int>(Text().size());
        if (SelStart() == 0 && SelLength() == Len) {
            Deselect();
        } else {
            SelectAll();
        }
        Key = 0;
        return;
    }
    // Tab and Escape must not reach the window either; a multiline edit would put the tab into the
    // text.
    case 9:
    case 27:
        Key = 0;
        return;
    // These control characters pass without asking the grid, which could begin an edit of the
    // record. Backspace (8) and Ctrl+X (24) are absent from the list and fall to the default,
    // where the grid is asked, because they remove text.
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 10:
    case 11:
    case 12:
    case 14:
    case 15:
    case 16:
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
    case 22: // Ctrl+V: the paste says whether the cell takes it
    case 23:
    case 25:
    case 26:
    case 28:
    case 29:
    case 30:
    case 31:
        break;
    default:
        if (!GridAllowsModify()) {
            Key = 0;
            return;
        }
        break;
    }
    TCustomMaskEdit::KeyPress(Key);
}

void TInplaceEdit::KeyUp(Word& Key, TShiftState Shift) {
    // The key goes to the grid alone; the base class is not called, and the same holds for double
    // clicks and the mouse wheel.
    if (FGrid) {
        FGrid->KeyUp(Key, Shift);
    }
}

void TInplaceEdit::DblClick() {
    if (FGrid) {
        FGrid->DblClick();
    }
}

bool TInplaceEdit::DoMouseWheel(TShiftState Shift, int WheelDelta, const TPoint& MousePos) {
    return FGrid ? FGrid->DoMouseWheel(Shift, WheelDelta, MousePos) : false;
}

// A click that showed the editor followed quickly by a click into it is a double click here.
void TInplaceEdit::WndProc(TMessage& Message) {
    if (Message.Msg == WM_LBUTTONDOWN) {
        const Cardinal Now = GetMessageTime();
        // The unsigned difference stays right when the message time wraps: a press at 0xFFFFFFF0
        // and a click at 0x10 are 32 ms apart. A stored time of 0 means that no press is waiting.
        if (FClickTime != 0 && Now - static_cast<Cardinal>(FClickTime) < GetDoubleClickTime()) {
            Message.Msg = WM_LBUTTONDBLCLK;
        }
        // Cleared by the first press whatever its timing, so one click on the grid can turn at
        // most one click here into a double click.
        FClickTime = 0;
    }
    TCustomMaskEdit::WndProc(Message);
}

// The grid stays the form's focused control while its editor has the focus.
void TInplaceEdit::WMSetFocus(TMessage& Message) {
    TCustomForm* Form = GetParentForm(this);
    // When the form refuses the grid as its focused control, the message is dropped. Otherwise
    // DefaultHandler is called directly, bypassing the base class's own focus handling.
    if (Form && FGrid && !Form->SetFocusedControl(FGrid)) {
        return;
    }
    DefaultHandler(Message);
}

void TInplaceEdit::WMGetDlgCode(TMessage& Message) {
    TCustomMaskEdit::WMGetDlgCode(Message);
    // A result of 0 or more from GetKeyState means that the key is up, so Tab is claimed only
    // without Ctrl.
    if (FGrid && FGrid->Options().Contains(goTabsKx) && GetKeyState(VK_CONTROL) >= 0) {
        Message.Result |= DLGC_WANTTAB;
    }
}

void TInplaceEdit::WMPaste(TMessage& Message) {
    if (!GridAllowsModify()) {
        MessageBeep(0);
        return;
    }
    TCustomMaskEdit::WMPaste(Message);
}

void TInplaceEdit::WMCut(TMessage& Message) {
    if (GridAllowsModify()) {
        TCustomMaskEdit::WMCut(Message);
    }
}

void TInplaceEdit::WMClear(TMessage& Message) {
    if (GridAllowsModify()) {
        TCustomMaskEdit::WMClear(Message);
    }
}

// ---- the grid's side

TInplaceEdit* TCustomGridKx::NewInplaceEditor() {
    return New<TInplaceEdit>(this);
}

bool TCustomGridKx::EnsureInplaceEditor() {
    if (FInplaceEdit) {
        return false;
    }
    // The back pointer is set before the parent, so messages caused by parenting already find the
    // grid. The result is true only for a new editor, which tells UpdateCellEditor that it has no
    // cell loaded yet.
    FInplaceEdit = NewInplaceEditor();
    FInplaceEdit->BindToGrid(this);
    FInplaceEdit->SetParent(this);
    return true;
}

bool TCustomGridKx::EditorCanBeShown() {
    if (!FOptions.Contains(goEditingKx) || FOptions.Contains(goRowSelectKx) || !FEditorMode) {
        return false;
    }
    if (ComponentState().Contains(csDesigning) || !HandleAllocated()) {
        return false;
    }
    // The focus itself, not the form's active control: a form whose own window holds the focus
    // still names the grid as its active control.
    return FOptions.Contains(goAlwaysShowEditorKx) || ContainsFocus();
}

// FEditorMode records that editing is wanted; whether the window really shows is decided in
// UpdateCellEditor. HideInplaceEditor leaves the flag alone, so an editor hidden by a loss of
// focus comes back with the focus, while HideCellEditor ends the mode.
void TCustomGridKx::ShowCellEditor() {
    FEditorMode = true;
    UpdateCellEditor();
}

void TCustomGridKx::HideCellEditor() {
    FEditorMode = false;
    HideInplaceEditor();
}

void TCustomGridKx::SwitchEditorMode(bool Value) {
    if (!Value) {
        HideCellEditor();
        return;
    }
    ShowCellEditor();
    // Done after showing, since loading the cell selects the whole text and would undo an earlier
    // caret position.
    if (FInplaceEdit) {
        FInplaceEdit->PlaceCaretOnOpen();
    }
}

// Brings the editor in line with the current cell and may be called repeatedly: when the cell is
// unchanged, the text is not reloaded and the editor is only placed again.
void TCustomGridKx::UpdateCellEditor() {
    if (!EditorCanBeShown()) {
        HideInplaceEditor();
        return;
    }
    bool Load = EnsureInplaceEditor();
    if (!Load && (FCurCell.X != FInplaceCol || FCurCell.Y != FInplaceRow)) {
        // Must run while FInplaceCol and FInplaceRow still name the old cell, because it writes
        // the pending text there.
        HideInplaceEditor();
        Load = true;
    }
    if (Load) {
        FInplaceCol = FCurCell.X;
        FInplaceRow = FCurCell.Y;
        FInplaceEdit->LoadCellContents();
        FCanEditModify = FInplaceEdit->MaxLength() != -1;
        FInplaceEdit->SelectAll();
    }
    // Asked again, because storing the old text and loading the new cell run grid code that can
    // change the mode or the focus.
    if (EditorCanBeShown()) {
        FInplaceEdit->Move(CellDataRect(FCurCell.X, FCurCell.Y));
    }
}

void TCustomGridKx::ResetInplaceEditor() {
    // Forgetting the cell first has two effects: HideInplaceEditor finds no cell to write to, so
    // the editor's text is discarded, and UpdateCellEditor sees a different cell and loads it
    // afresh.
    FInplaceCol = -1;
    FInplaceRow = -1;
    UpdateCellEditor();
}

// The editor hides and forgets its cell even when the cell refuses the text.
void TCustomGridKx::HideInplaceEditor() {
    if (!FInplaceEdit) {
        return;
    }
    auto Forget = [this] {
        // The cell is forgotten before the window hides, so nothing set off by the focus change
        // can write the text a second time.
        FInplaceCol = -1;
        FInplaceRow = -1;
        FInplaceEdit->Hide();
    };
    try {
        FlushEditorText(false);
    } catch (...) {
        Forget();
        // The caller still learns that the cell refused the text.
        throw;
    }
    Forget();
}

void TCustomGridKx::FlushEditorText(bool /*Flag*/) {
    // Column and row are set only after the editor exists, so this test also guards the use of
    // FInplaceEdit.
    if (FInplaceCol != -1 && FInplaceRow != -1) {
        SetCellEditText(FInplaceCol, FInplaceRow, FInplaceEdit->Text());
    }
}

void TCustomGridKx::ShowEditorWithChar(Char Ch) {
    ShowCellEditor();
    if (FInplaceEdit && FInplaceEdit->Visible()) {
        // The character is posted, so the editor handles it after the current message. In a cell
        // just loaded the whole text is selected, so typing replaces it and Backspace clears it.
        PostMessage(FInplaceEdit->Handle(), WM_CHAR, Ch, 0);
    }
}

// Asked by the editor about each key before it acts on the text, so FInplaceEdit exists here.
bool TCustomGridKx::WantsGridKey(Word Key, TShiftState Shift) {
    const bool Always = FOptions.Contains(goAlwaysShowEditorKx);
    const bool Ctrl = Shift.Contains(ssCtrl);
    switch (Key) {
    case VK_TAB:
        return !Shift.Contains(ssAlt);
    case VK_ESCAPE:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_UP:
    case VK_DOWN:
        return true;
    case VK_END:
    case VK_RIGHT:
        // With a permanent editor, arrows, Home and End leave the cell only with Ctrl or from the
        // edge of the text; otherwise they stay in the text.
        return Always && (Ctrl || FInplaceEdit->CaretAtEdge(true));
    case VK_HOME:
    case VK_LEFT:
        return Always && (Ctrl || FInplaceEdit->CaretAtEdge(false));
    case VK_INSERT:
        // Insert with Shift or Ctrl stays with the editor as a clipboard key.
        return !Shift.Contains(ssShift) && !Ctrl && !Shift.Contains(ssAlt);
    case VK_DELETE:
        return Ctrl;
    default:
        return false;
    }
}

void TCustomGridKx::StampEditorClickTime(Cardinal Time) {
    // Needs an existing editor. The time is stored signed, and WndProc casts it back before
    // subtracting.
    FInplaceEdit->SetClickTime(static_cast<Integer>(Time));
}

void TCustomGridKx::WMChar(TMessage& Message) {
    const Char Ch = static_cast<Char>(Message.WParam);
    // CellEditAllowed comes last because asking can begin an edit; Enter (13) or Escape (27) fails
    // the earlier test and goes to the base class.
    if (FOptions.Contains(goEditingKx) && (Ch == 8 || Ch >= 32) && CellEditAllowed()) {
        ShowEditorWithChar(Ch);
        return;
    }
    TCustomControlKx::WMChar(Message);
}

void TCustomGridKx::WMSetFocus(TMessage& Message) {
    TCustomControlKx::WMSetFocus(Message);
    // WParam names the window that lost the focus. When it is the editor, the grid is merely
    // getting the focus back, as in Hide, and updating here would show the editor again.
    if (!FInplaceEdit || !FInplaceEdit->HandleAllocated() ||
        static_cast<HWND>(Message.WParam) != FInplaceEdit->WindowHandle()) {
        Invalidate();
        UpdateCellEditor();
    }
}

void TCustomGridKx::WMKillFocus(TMessage& Message) {
    TCustomControlKx::WMKillFocus(Message);
    // Here WParam names the window that gets the focus; moving into the editor does not count as
    // leaving the grid.
    if (!FInplaceEdit || !FInplaceEdit->HandleAllocated() ||
        static_cast<HWND>(Message.WParam) != FInplaceEdit->WindowHandle()) {
        Invalidate();
        HideInplaceEditor();
    }
}

void TCustomGridKx::CMExit(TMessage& Message) {
    TCustomControlKx::CMExit(Message);
    // A permanent editor keeps its mode when the control is left; otherwise editing has to be
    // started again.
    if (!FOptions.Contains(goAlwaysShowEditorKx)) {
        HideCellEditor();
    }
}

void TCustomGridKx::CMCancelMode(TMessage& Message) {
    if (FInplaceEdit) {
        FInplaceEdit->Perform(CM_CANCELMODE, Message.WParam, Message.LParam);
    }
    TCustomControlKx::CMCancelMode(Message);
    CancelMode();
}

void TCustomGridKx::CMFontChanged(TMessage& Message) {
    TCustomControlKx::CMFontChanged(Message);
    if (FInplaceEdit) {
        FInplaceEdit->SetFont(Font());
    }
}

} // namespace kx
