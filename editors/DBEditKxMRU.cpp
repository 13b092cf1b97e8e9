// DBEditKxMRU.cpp: TCustomDBEditKx's edit image and MRU drop-down: the image index that follows
// the value, and the list of recently used texts that drops down while the user types.
#include "editors/DBEditKx.h"
#include "editors/EditImageKx.h"
#include "editors/FieldDataLinkKx.h"
#include "gridbase/CustomListboxKx.h"
#include "gridbase/DataSetFeaturesKx.h"
#include "gridbase/ImageDrawKx.h"
#include "gridbase/MRUListKx.h"
#include "gridbase/ToolCtrlsKx.h"
#include "gridbase/TreeElementKx.h"
#include "platform/classes/Strings.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WinApi.h"

#include <cmath>

namespace kx {

TImageList* TCustomDBEditKx::Images() const {
    return FEditImage->Images();
}

// Assigning a list also turns the image on, even when the list is null; the update and paint
// methods therefore test the list as well as the visibility.
void TCustomDBEditKx::SetImages(TImageList* Value) {
    FEditImage->SetImages(Value);
    FEditImage->SetVisible(true);
}

void TCustomDBEditKx::UpdateImageIndex() {
    if (!FEditImage || !FEditImage->Visible() || !FEditImage->Images()) {
        return;
    }
    // The default index stands for any value that is not of a numeric type listed below, null
    // included. A number replaces it, so 2.5 gives 2 and 3.5 gives 4, and OnGetImageIndex has the
    // last word.
    int Index = DefaultImageIndex();
    const Variant V = Value();
    switch (V.VarType()) {
    case varSmallint:
    case varInteger:
    case varSingle:
    case varDouble:
    case varCurrency:
        Index = static_cast<int>(std::nearbyint(V.AsDouble())); // a half goes to the even neighbour
        break;
    default:
        break;
    }
    if (OnGetImageIndex) {
        OnGetImageIndex(this, Index);
    }
    FEditImage->SetImageIndex(Index);
}

void TCustomDBEditKx::PaintEditImage(TCanvas& Canvas) {
    // A negative index means no image, and nothing is drawn.
    if (!FEditImage->Visible() || !FEditImage->Images() || FEditImage->ImageIndex() < 0) {
        return;
    }
    TRect R = ImageRect();
    InflateRect(R, -2, -1);
    DrawCenteredImage(Canvas.Handle(), R, FEditImage->Images(), FEditImage->ImageIndex(), false);
}

// The list is created hidden. The internal-resizing mark is held during the set-up, so that these
// size changes are not taken for the user dragging the grip.
TMRUListboxKx* TCustomDBEditKx::NewMRUListBox() {
    auto* List = New<TMRUListboxKx>(this);
    List->SetInternalResizing(true);
    List->SetVisible(false);
    List->SetCtl3D(false);
    List->SetParentCtl3D(false);
    List->SetSorted(true);
    List->SetParent(this);
    ShowWindow(List->Handle(), SW_HIDE);
    List->OnMouseUp = TMouseEvent(this, &TCustomDBEditKx::MRUListBoxMouseUp);
    List->SetInternalResizing(false);
    return List;
}

void TCustomDBEditKx::FilterMRUItem(const String& Item, bool& Accept) {
    // The item is cut to the length of the typed text and compared as a prefix: "ab" accepts
    // "Abacus" when case is ignored. An item shorter than the text is compared whole, and an empty
    // text accepts every item until OnFilterItem decides otherwise.
    const String Head = Item.substr(0, std::min(Item.size(), Text().size()));
    Accept = FMRUList->CaseSensitive() ? CompareStrLocale(Head, Text()) == 0 : CompareTextLocale(Head, Text()) == 0;
    if (FMRUList->OnFilterItem) {
        FMRUList->OnFilterItem(FMRUList.get(), Accept);
    }
}

// Without an active dataset, or without features found for it, nothing is added.
void TCustomDBEditKx::FillMRUAutogenItems(TObject*, TStrings* AutogenItems) {
    TField* F = Field();
    if (F == nullptr || F->DataSet() == nullptr || !F->DataSet()->Active()) {
        return;
    }
    if (TDataSetFeaturesKx* Features = FindDataSetFeatures(F->DataSet())) {
        Features->FillFieldUniqueValues(F, AutogenItems);
    }
}

// This serves both to open the list and to filter it again while it is open. When it is closed and
// nothing matches, neither branch runs and it stays closed.
void TCustomDBEditKx::MRUListDropDown(TObject*) {
    if (!FMRUListBox) {
        FMRUListBox = NewMRUListBox();
    }
    TMRUListboxKx& List = *FMRUListBox;
    // Remembered before the list is refilled, so that the user's own sizing can be marked again at
    // the end. Every early return below must also switch internal resizing off.
    const bool GripResized = List.SizeGripResized();
    List.SetInternalResizing(true);
    FMRUList->PrepareActiveItems(); // generated items follow the data as it is now
    if (!FMRUList->FilterItemsTo(List.Items(), Text())) {
        List.SetInternalResizing(false);
        FMRUList->CloseUp(false);
        return;
    }
    // The list is no taller than its matches: 3 matches with a setting of 8 rows show 3.
    const int Rows = std::min(List.Count(), FMRUList->Rows());
    const bool Open = FMRUList->DroppedDown();
    if (Open && List.Count() == 0) {
        List.SetInternalResizing(false);
        FMRUList->CloseUp(false);
        return;
    }
    if (!Open && List.Count() > 0) {
        List.SetColor(Color());
        List.SetFont(Font());
        List.SetItemHeight(List.GetTextHeight());
        List.SetItemIndex(-1);
        List.HandleNeeded();
        List.SetRowCount(Rows);
        TRect R;
        // The left edge and the width come from the text area inside the box, while the top and
        // bottom come from the whole box, so the list lines up with the text but does not cover
        // the box.
        SendMessage(WindowHandle(), EM_GETRECT, 0, reinterpret_cast<LPARAM>(&R));
        const TPoint TopLeft = ClientToScreen(TPoint{R.Left, 0});
        const TPoint Bottom = ClientToScreen(TPoint{R.Right, Height()});
        const TRect Screen{TopLeft.X, TopLeft.Y, Bottom.X, Bottom.Y};
        // A stored width below 1 means none was chosen, and the text area's width is used.
        List.SetWidth(FMRUList->Width() >= 1 ? FMRUList->Width() : Screen.Width());
        TPoint Pos;
        PlacePopupNearRect(Screen, &List, 0, Pos);
        List.SetBounds(Pos.X, Pos.Y, List.Width(), List.Height());
        SetWindowPos(List.Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
        // Shown without activation, so the focus and the typing stay in the box.
        ShowWindow(List.Handle(), SW_SHOWNOACTIVATE);
        List.SetVisible(true);
        FMRUList->SetDroppedDown(true);
        // Cleared after the automatic sizing, so that if it is set at closing, the user did the
        // resizing.
        List.SetSizeGripResized(false);
    } else if (Open) {
        // Refiltered while open: the same place and size the user gave it.
        List.SetItemIndex(-1);
        List.Invalidate();
        List.SetSizeGripResized(GripResized);
    }
    List.SetInternalResizing(false);
}

void TCustomDBEditKx::MRUListCloseUp(TObject*, bool Accept) {
    if (!FMRUList->DroppedDown() || !FMRUListBox) {
        return;
    }
    TMRUListboxKx& List = *FMRUListBox;
    // A mouse press or drag still in progress is cancelled before its window disappears.
    if (const HWND Capture = GetCapture(); Capture != 0) {
        SendMessage(Capture, WM_CANCELMODE, 0, 0);
    }
    ShowWindow(List.Handle(), SW_HIDE);
    // The size is kept only when the user dragged it. Otherwise a list shortened to 3 matches
    // would turn a setting of 8 rows into 3.
    if (List.SizeGripResized()) {
        FMRUList->SetRows(List.RowCount());
        FMRUList->SetWidth(List.Width());
    }
    List.SetVisible(false);
    FMRUList->SetDroppedDown(false);
    // The dataset is asked for edit state only on accept. If no row is chosen the text is left as
    // it is, though it is still selected when the box has the focus.
    if (Accept && !FReadOnly && FDataLink->Edit()) {
        if (List.ItemIndex() >= 0) {
            PutEditText(List.Items()->Strings(List.ItemIndex()));
        }
        if (FFocused) {
            SelectAll();
        }
    }
}

void TCustomDBEditKx::MRUListBoxMouseUp(TObject*, TMouseButton Button, TShiftState, int X, int Y) {
    if (Button != mbLeft || !FMRUListBox) {
        return;
    }
    // A release inside the list accepts the chosen row, and one outside closes the list without
    // it.
    FMRUList->CloseUp(PtInRect(FMRUListBox->ClientRect(), TPoint{X, Y}));
}

void TCustomDBEditKx::UserTextChanged() {
    // With a mask, an empty box still shows the mask's literals and blanks, so emptiness is judged
    // against the mask applied to an empty string.
    const String EmptyText = EditMask().empty() ? String() : FormatMaskText(EditMask(), String());
    if (FMRUList->DroppedDown() && Text() == EmptyText) {
        FMRUList->CloseUp(false);
        return;
    }
    // The list is not dropped over an open drop-down form, nor while the box is unfocused or not
    // showing.
    if (FMRUList->Active() && Showing() && !FDroppedDown && Text() != EmptyText && FFocused) {
        FMRUList->DropDown();
    }
}

// True means the message is used up and must not reach the box; WndProc then stops.
bool TCustomDBEditKx::MRUListWindowMessage(TMessage& Message) {
    const Word Key = static_cast<Word>(Message.WParam);
    // The character of the Enter or Esc that closed the list belongs to the list, not the box.
    if (FMRUClosingChar != 0 && (Message.Msg == WM_CHAR || Message.Msg == WM_KEYDOWN)) {
        const bool Swallow = Message.Msg == WM_CHAR && Key == FMRUClosingChar;
        // The next key-down or character clears the mark even when it does not match, so a later,
        // unrelated Enter is not lost.
        FMRUClosingChar = 0;
        if (Swallow) {
            return true;
        }
    }
    if (!FMRUList || !FMRUList->DroppedDown() || !FMRUListBox) {
        return false;
    }
    switch (Message.Msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        const bool Alt = GetKeyState(VK_MENU) < 0;
        const bool Ctrl = GetKeyState(VK_CONTROL) < 0;
        // Plain Home and End are left to the box, where they move the caret; only with Ctrl do
        // they go to the list. Arrow and page keys pressed with Alt are not forwarded either.
        if (((Key == VK_PRIOR || Key == VK_NEXT || Key == VK_UP || Key == VK_DOWN) && !Alt) ||
            ((Key == VK_HOME || Key == VK_END) && Ctrl)) {
            // With nothing chosen yet the list's current row is the first, so its own Down would
            // skip the first entry and its Up would do nothing: the first arrow picks an end.
            if ((Key == VK_UP || Key == VK_DOWN) && FMRUListBox->ItemIndex() < 0) {
                FMRUListBox->SetItemIndex(Key == VK_DOWN ? 0 : FMRUListBox->Count() - 1);
                return true;
            }
            // The focus stays in the box, so the list gets its navigation keys only by having them
            // passed on.
            SendMessage(FMRUListBox->Handle(), Message.Msg, Message.WParam, Message.LParam);
            return true;
        }
        if (Key == VK_RETURN || Key == VK_ESCAPE) {
            FMRUList->CloseUp(Key == VK_RETURN);
            // The key-down is followed by a character of the same code, 13 for Enter or 27 for
            // Esc. By then the list is closed, so the code is remembered for the test at the top.
            FMRUClosingChar = Key;
            return true;
        }
        // Other keys go on to the box, so typing continues while the list is open.
        return false;
    }
    case WM_MOUSEWHEEL: // the wheel reaches the focused box, never the list
    case CM_MOUSEWHEEL:
        // A nonzero answer means the list used the wheel; otherwise the box handles it as usual.
        if (FMRUListBox->Perform(CM_MOUSEWHEEL, Message.WParam, Message.LParam) != 0) {
            Message.Result = 1;
            return true;
        }
        return false;
    case WM_CHAR:
        // Only Enter and Esc: '!', '"', '&' and '(' share their codes with navigation keys.
        if (Key == VK_RETURN || Key == VK_ESCAPE) {
            FMRUList->CloseUp(Key == VK_RETURN);
            return true;
        }
        return false;
    default:
        return false;
    }
}

} // namespace kx
