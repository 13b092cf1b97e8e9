// AxisGridInplaceEditKxMRU.cpp: the cell editor's list of the column's recently used texts: it
// drops down below the text while the user types a text some entries begin with, follows the
// keys meant for it, and closes on an empty text, Enter, Escape or a click.
#include "axisgrid/AxisBarKx.h"
#include "axisgrid/AxisGridInplaceEditKx.h"
#include "axisgrid/DBAxisGridKx.h"
#include "gridbase/CustomListboxKx.h"
#include "gridbase/MRUListKx.h"
#include "gridbase/TreeElementKx.h"
#include "platform/classes/Strings.h"
#include "platform/db/DataLink.h"
#include "platform/ui/Mask.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WinApi.h"

#include <algorithm>

namespace kx {

// Creates the list window on the first call and returns the same one afterwards; it stays hidden
// until DropDownMRUList shows it.
TMRUListboxKx* TDBAxisGridInplaceEdit::MRUListControl() {
    if (FMRUListControl == nullptr) {
        FMRUListControl = New<TMRUListboxKx>(this);
        FMRUListControl->SetVisible(false);
        FMRUListControl->SetCtl3D(false);
        FMRUListControl->SetParentCtl3D(false);
        FMRUListControl->SetSorted(true);
        FMRUListControl->OnMouseUp = TMouseEvent(this, &TDBAxisGridInplaceEdit::MRUListMouseUp);
    }
    return FMRUListControl;
}

// Both opens the list and refreshes an open one after a change of text; Open tells the two apart,
// so colours, width and topmost state are set once per opening, rows and position on each call.
void TDBAxisGridInplaceEdit::DropDownMRUList() {
    TMRUListboxKx& List = *MRUListControl();
    List.SetInternalResizing(true);
    const bool Open = FMRUList->DroppedDown();
    if (!Open) {
        FMRUList->PrepareActiveItems();
    }
    const bool Complete =
        FMRUList->FilterItemsTo(List.Items(), Text(), TMRUItemFilterKx(this, &TDBAxisGridInplaceEdit::FilterMRUItem));
    List.SetInternalResizing(false);
    // An open list left with no match closes here; a closed one with no match leaves at the next
    // test and is not shown at all.
    if (!Complete || (Open && List.Count() == 0)) {
        FMRUList->CloseUp(false);
        CloseMRUList(false);
        return;
    }
    if (List.Count() == 0) {
        return;
    }
    TRect R;
    SendMessage(Handle(), EM_GETRECT, 0, reinterpret_cast<LPARAM>(&R));
    // The sides come from the text's own rectangle, top and bottom from the whole editor, so the
    // list lines up with the text without covering it.
    const TPoint TopLeft = ClientToScreen(TPoint{R.Left, 0});
    const TPoint BottomRight = ClientToScreen(TPoint{R.Right, Height()});
    const TRect Around{TopLeft.X, TopLeft.Y, BottomRight.X, BottomRight.Y};
    List.SetInternalResizing(true);
    if (!Open) {
        List.SetColor(Color());
        List.SetFont(Font());
        List.SetItemHeight(List.GetTextHeight());
        // With nothing chosen, Enter closes the list and leaves the typed text alone.
        List.SetItemIndex(-1);
        List.HandleNeeded();
        List.SetWidth(std::max(Around.Width(), FMRUList->Width()));
    }
    // Rows is an upper limit: with Rows at 8, 20 matches show 8 rows and 3 matches show 3.
    List.SetRowCount(std::min(List.Count(), FMRUList->Rows()));
    TPoint Pos;
    PlacePopupNearRect(Around, &List, 0, Pos);
    List.SetBounds(Pos.X, Pos.Y, List.Width(), List.Height());
    if (!Open) {
        // Neither call activates the window, so the focus stays in the editor and typing goes on.
        SetWindowPos(List.Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
        ShowWindow(List.Handle(), SW_SHOWNOACTIVATE);
        List.SetVisible(true);
        FMRUList->SetDroppedDown(true);
        List.SetSizeGripResized(false);
    }
    List.SetInternalResizing(false);
}

void TDBAxisGridInplaceEdit::CloseMRUList(bool Accept) {
    if (FMRUList == nullptr || !FMRUList->DroppedDown() || FMRUListControl == nullptr) {
        return;
    }
    TMRUListboxKx& List = *FMRUListControl;
    // Ends a mouse capture still held, such as a drag in the list, before the window is hidden.
    if (const HWND Capture = GetCapture()) {
        SendMessage(Capture, WM_CANCELMODE, 0, 0);
    }
    ShowWindow(List.Handle(), SW_HIDE);
    List.SetVisible(false);
    // Only a size the user dragged is remembered. A list showing 3 matches under a limit of 8
    // would otherwise lower the limit to 3.
    if (List.SizeGripResized()) {
        FMRUList->SetRows(List.RowCount());
        FMRUList->SetWidth(List.Width());
    }
    FMRUList->SetDroppedDown(false);
    TCustomDBAxisGridKx* G = InplaceEditGridOf();
    // Edit() is tested last, so the record enters edit state only when there is an entry to take.
    if (Accept && !ReadOnly() && List.ItemIndex() >= 0 && G->DataLink()->Edit()) {
        SetText(List.Items()->Get(List.ItemIndex()));
        // Setting the text leaves the editor unmodified; the chosen text is the user's all the same.
        SetModified(true);
        G->DataLink()->Modified();
        G->SetEditText(Text());
        // A list cell's list follows the text; the key stored is found from the text when written.
        UpdateEditKeyFromText();
        if (Focused()) {
            SelectAll();
        }
    }
}

// The list is closed before the pointer is cleared, because CloseMRUList does nothing without
// FMRUList and the window would stay on screen.
void TDBAxisGridInplaceEdit::ReleaseColumnMRUList(const TMRUListKx* List) {
    if (List == nullptr || List != FMRUList) {
        return;
    }
    CloseMRUList(false);
    FMRUList = nullptr;
}

// Releasing the left button over the list takes the entry; releasing it outside closes the list
// without a choice.
void TDBAxisGridInplaceEdit::MRUListMouseUp(TObject*, TMouseButton Button, TShiftState, int X, int Y) {
    if (Button == mbLeft && FMRUListControl != nullptr) {
        CloseMRUList(PtInRect(FMRUListControl->ClientRect(), TPoint{X, Y}));
    }
}

void TDBAxisGridInplaceEdit::FilterMRUItem(const String& Item, bool& Accept) {
    // The column's handler runs after the built-in match and receives its result, so it can
    // overrule it either way.
    Accept = FMRUList->ItemMatches(Item, Text());
    if (FMRUList->OnFilterItem) {
        FMRUList->OnFilterItem(CurrentAxisBar(), Accept);
    }
}

void TDBAxisGridInplaceEdit::FollowUserTextInMRUList() {
    if (!FUserTextChanged || FMRUList == nullptr) {
        return;
    }
    // Cleared at once, so one change of text is followed once.
    FUserTextChanged = false;
    // An empty masked cell still shows the mask's literals and blanks, so emptiness is judged
    // against the formatted empty text.
    const String EmptyText = IsMasked() ? FormatMaskText(EditMask(), String()) : String();
    if (FMRUList->DroppedDown() && Text() == EmptyText) {
        CloseMRUList(false);
    } else if (FMRUList->Active() && Visible() && !FDroppedDown && Text() != EmptyText) {
        DropDownMRUList();
    }
}

// Returns true when the message was meant for the list and the editor must not handle it.
bool TDBAxisGridInplaceEdit::DispatchMRUListKey(TMessage& Message) {
    const Word Key = static_cast<Word>(Message.WParam);
    // The character of the Enter or Esc that closed the list belongs to the list.
    if (FMRUClosingChar != 0 && (Message.Msg == WM_CHAR || Message.Msg == WM_KEYDOWN)) {
        // VK_RETURN and VK_ESCAPE equal their characters, 13 and 27, so the key code can be
        // compared with the WM_CHAR. Another key press drops the mark, so a later Enter is not
        // lost.
        const bool Swallow = Message.Msg == WM_CHAR && Key == FMRUClosingChar;
        FMRUClosingChar = 0;
        if (Swallow) {
            return true;
        }
    }
    if (FMRUList == nullptr || !FMRUList->DroppedDown() || FMRUListControl == nullptr ||
        (Message.Msg != WM_KEYDOWN && Message.Msg != WM_SYSKEYDOWN)) {
        return false;
    }
    const bool Alt = GetKeyState(VK_MENU) < 0;
    const bool Ctrl = GetKeyState(VK_CONTROL) < 0;
    // Plain Home and End stay with the text's caret, and Alt with an arrow is left to the editor.
    if (((Key == VK_PRIOR || Key == VK_NEXT || Key == VK_UP || Key == VK_DOWN) && !Alt) ||
        ((Key == VK_HOME || Key == VK_END) && Ctrl)) {
        // Nothing chosen yet: the first arrow picks an end of the list.
        if ((Key == VK_UP || Key == VK_DOWN) && FMRUListControl->ItemIndex() < 0) {
            FMRUListControl->SetItemIndex(Key == VK_DOWN ? 0 : FMRUListControl->Count() - 1);
        } else {
            // The list has no focus, so the key is handed to its window, which moves the selection
            // itself.
            SendMessage(FMRUListControl->Handle(), Message.Msg, Message.WParam, Message.LParam);
        }
        return true;
    }
    if (Key == VK_RETURN || Key == VK_ESCAPE) {
        CloseMRUList(Key == VK_RETURN);
        FMRUClosingChar = Key;
        return true;
    }
    return false;
}

} // namespace kx
