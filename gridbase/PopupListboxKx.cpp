// PopupListboxKx.cpp: TPopupListboxKx, the drop-down list that never takes the focus, and the
// MRU list's pop-up. The owner shows the list, forwards keys to it and reads
// IsMouseUpCloseListbox in its OnMouseUp to decide whether to close it.
#include "gridbase/CustomListboxKx.h"

#include "platform/classes/Strings.h"
#include "platform/graphics/Gdi.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Themes.h"
#include "platform/ui/WinApi.h"

#include <algorithm>

namespace kx {

namespace {

constexpr Cardinal SearchPauseMs = 2000;
// Once the text is this long, further keys no longer extend it, but they still repeat the search
// and are used up.
constexpr std::size_t MaxSearchLength = 32;

// Where a grip in Corner goes when the pop-up opened on the side given by Code; Corner itself
// when the code does not move it.
TSizeGripPosition MovedGripCorner(TSizeGripPosition Corner, int Code) {
    // Each code moves the grip along one axis and keeps the other: sgcpToLeft turns top-right into
    // top-left and bottom-right into bottom-left, while a corner already on the left stays.
    switch (Code) {
    case static_cast<int>(sgcpToLeft):
        return Corner == sgpTopRight ? sgpTopLeft : Corner == sgpBottomRight ? sgpBottomLeft : Corner;
    case static_cast<int>(sgcpToRight):
        return Corner == sgpTopLeft ? sgpTopRight : Corner == sgpBottomLeft ? sgpBottomRight : Corner;
    case static_cast<int>(sgcpToTop):
        return Corner == sgpBottomRight ? sgpTopRight : Corner == sgpBottomLeft ? sgpTopLeft : Corner;
    case static_cast<int>(sgcpToBottom):
        return Corner == sgpTopRight ? sgpBottomRight : Corner == sgpTopLeft ? sgpBottomLeft : Corner;
    default:
        return Corner;
    }
}

bool AnyButtonDown(TShiftState Shift) {
    return Shift.Contains(ssLeft) || Shift.Contains(ssRight) || Shift.Contains(ssMiddle);
}

} // namespace

const TClassRef& TPopupListboxKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TPopupListboxKx>(u"TPopupListboxKx", &TCustomListboxKx::StaticClass());
    return Ref;
}

void TPopupListboxKx::Create(TComponent* AOwner) {
    TCustomListboxKx::Create(AOwner);
    TControlStyle Style = ControlStyle();
    Style.Include(csReplicatable);
    SetControlStyle(Style);
    // No real position yet, so the first mouse move inside the list counts as a movement.
    FMousePos = TPoint{-1, -1};
    FMouseIndex = -1;
    OnDataObject = TLBGetDataObjectEvent(this, &TPopupListboxKx::GetExternalItemObject);
    SetParentShowHint(false);
    SetShowHint(true);
    FBorderWidth = Ctl3D() ? 2 : 0;
    // Shown by its owner through Visible; hanging from the application window, it shows without
    // activation and its panels and grip get their windows with it.
    SetVisible(false);
    SetParentWindow(Application()->Handle());
}

// ---- window

void TPopupListboxKx::CreateParams(TCreateParams& Params) {
    TCustomListboxKx::CreateParams(Params);
    // WS_CHILD has to go, since Windows does not allow it together with WS_POPUP.
    Params.Style = (Params.Style & ~WS_CHILD) | WS_POPUP | WS_CLIPCHILDREN;
    if (TStyleManager::IsCustomStyleActive() || !Ctl3D()) {
        Params.Style |= WS_BORDER;
    }
    Params.ExStyle = (Params.ExStyle & ~WS_EX_CLIENTEDGE) | WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
    // Assigned rather than added, so the class styles set by the base class are dropped.
    Params.WindowClassStyle = CS_SAVEBITS | CS_DROPSHADOW;
    // A top-level window of its own, so it may hang outside its owner's form.
    Params.WndParent = 0;
}

void TPopupListboxKx::CreateWnd() {
    TCustomListboxKx::CreateWnd();
    // Keep the whole-rows height now that the frame is known.
    SetBounds(Left(), Top(), Width(), Height());
}

void TPopupListboxKx::CMCtl3DChanged(TMessage& Message) {
    FBorderWidth = Ctl3D() ? 2 : 0;
    TCustomListboxKx::CMCtl3DChanged(Message);
}

// Height taken by the frame, top and bottom together. With a window it is measured; before that it
// is estimated from the styles CreateParams will set: 0 + 2 * 2 = 4 with Ctl3D and no custom
// style, 2 + 0 = 2 without Ctl3D.
int TPopupListboxKx::GetBorderSize() {
    if (HandleAllocated()) {
        return Height() - ClientHeight();
    }
    const bool Border = TStyleManager::IsCustomStyleActive() || !Ctl3D();
    return (Border ? 2 : 0) + 2 * FBorderWidth;
}

void TPopupListboxKx::WMNCCalcSize(TMessage& Message) {
    TCustomListboxKx::WMNCCalcSize(Message);
    if (TStyleManager::IsCustomStyleActive() || Message.LParam == 0) {
        return;
    }
    // LParam points to a rectangle or to a structure that begins with one, so the cast fits both
    // forms of the message. Shrinking it takes a band of FBorderWidth out of the client area,
    // where PaintNonClientEdge draws.
    TRect& R = *reinterpret_cast<TRect*>(Message.LParam);
    InflateRect(R, -FBorderWidth, -FBorderWidth);
}

void TPopupListboxKx::WMNCPaint(TMessage& Message) {
    TCustomListboxKx::WMNCPaint(Message);
    PaintNonClientEdge();
}

void TPopupListboxKx::PaintNonClientEdge() {
    if (!Ctl3D() || !HandleAllocated()) {
        return;
    }
    // A window DC covers the frame as well, with its origin at the window's corner; it must be
    // released after use. The two nested one-pixel edges below fill the two-pixel band.
    HDC DC = GetWindowDC(WindowHandle());
    if (!DC) {
        return;
    }
    TRect R{0, 0, Width(), Height()};
    DrawEdge(DC, R, BDR_RAISEDOUTER, BF_RECT);
    R = TRect{1, 1, Width() - 1, Height() - 1};
    DrawEdge(DC, R, BDR_RAISEDINNER, BF_RECT);
    ReleaseDC(WindowHandle(), DC);
}

// ---- size

int TPopupListboxKx::RowHeightForFit() {
    // Falls back to the text height while no item height is set; the result is at least 1 because
    // SetBounds divides by it.
    const int H = ItemHeight() > 0 ? ItemHeight() : GetTextHeight();
    return std::max(H, 1);
}

// Snaps the height down to whole rows, with one row as the minimum. With rows of 16 and a border
// of 4, a height of 110 leaves 106, which holds 6 rows, so the list becomes 100 high. FRowCount is
// renewed here on each call.
void TPopupListboxKx::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    const TComponentState State = ComponentState();
    // The scroll bar minimum is not imposed while the component is being loaded or destroyed.
    if (!State.Contains(csReading) && !State.Contains(csDestroying)) {
        AWidth = std::max(AWidth, GetSystemMetrics(SM_CXVSCROLL));
        AHeight = std::max(AHeight, GetSystemMetrics(SM_CYVSCROLL));
    }
    const int RowH = RowHeightForFit();
    const int Border = GetBorderSize();
    FRowCount = std::max((AHeight - Border) / RowH, 1);
    TCustomListboxKx::SetBounds(ALeft, ATop, AWidth, Border + FRowCount * RowH);
}

void TPopupListboxKx::SetRowCount(int Value) {
    SetBounds(Left(), Top(), Width(), std::max(Value, 1) * ItemHeight() + GetBorderSize());
}

void TPopupListboxKx::WMSize(TMessage& Message) {
    TCustomListboxKx::WMSize(Message);
    // Sizes that arrive while FInternalResizing is set do not overwrite the remembered row count
    // and width, nor mark the list as resized by the grip.
    if (FInternalResizing) {
        return;
    }
    FResizedRowCount = FRowCount;
    FResizedWidth = Width();
    FSizeGripResized = true;
    if (UseRightToLeftAlignment()) {
        Invalidate();
    }
}

void TPopupListboxKx::Dispatch(TMessage& Message) {
    if (Message.Msg == WM_SIZEGRIPCHANGEPOSITION_KX) {
        CMSizeGripChangePosition(Message);
        return;
    }
    TCustomListboxKx::Dispatch(Message);
}

void TPopupListboxKx::CMSizeGripChangePosition(TMessage& Message) {
    // The side is in the low byte of WParam; the other bits are masked off.
    const int Code = static_cast<int>(Message.WParam & 0xFF);
    ChangeSizeGripPosition(MovedGripCorner(SizeGripPostion(), Code));
}

// ---- external items

void TPopupListboxKx::SetExtItems(TStrings* Value) {
    if (Value == FExtItems) {
        return;
    }
    // Stored before SetVirtualItems, so that code reached from that call already sees the new
    // list. The strings are not copied: reads go to Value itself, which must outlive its use here.
    FExtItems = Value;
    SetVirtualItems(Value != nullptr);
}

TStrings* TPopupListboxKx::ReadItems() {
    return FExtItems ? FExtItems : TCustomListboxKx::ReadItems();
}

void TPopupListboxKx::AssignItems(TStrings* Strings) {
    if (FExtItems) {
        // Writes into the external list itself, so others who use that list see the new strings
        // too.
        FExtItems->Assign(Strings);
        return;
    }
    TCustomListboxKx::AssignItems(Strings);
}

void TPopupListboxKx::DefaultItemText(int Index, String& Text) {
    if (!FExtItems) {
        TCustomListboxKx::DefaultItemText(Index, Text);
        return;
    }
    Text = Index >= 0 && Index < FExtItems->Count() ? FExtItems->Strings(Index) : String();
}

void TPopupListboxKx::GetExternalItemObject(TWinControl* /*Control*/, int Index, TObject*& DataObject) {
    // DataObject keeps the caller's value when there is no external list or the index is out of
    // range.
    if (FExtItems && Index >= 0 && Index < FExtItems->Count()) {
        DataObject = FExtItems->Objects(Index);
    }
}

// ---- mouse

int TPopupListboxKx::RowAtMouse(int X, int Y) {
    const int Index = ItemAtPos(TPoint{X, Y});
    return Index >= 0 ? Index : StrictIndexToClient(X, Y);
}

void TPopupListboxKx::MouseMove(TShiftState Shift, int X, int Y) {
    TCustomListboxKx::MouseMove(Shift, X, Y);
    const int Index = RowAtMouse(X, Y);
    const TPoint P{X, Y};
    // Windows also sends mouse moves when the pointer has not moved, for example after the window
    // under it changes. Comparing positions keeps those from taking the selection away from a row
    // chosen by key.
    if (!(P == FMousePos)) {
        if (Index >= 0) {
            SetItemIndex(Index);
        }
        // With a button held the selection still follows the mouse, but the hover row stays as it
        // was.
        if (!AnyButtonDown(Shift) && Index != FMouseIndex) {
            // The items may have become fewer since the last move, so the old hover row is
            // repainted only if it still lies below the count.
            if (FMouseIndex < ReadItems()->Count()) {
                InvalidateIndex(FMouseIndex);
            }
            InvalidateIndex(Index);
            FMouseIndex = Index;
        }
    }
    FMousePos = P;
}

void TPopupListboxKx::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    FIsMouseUpCloseListbox = true;
    TCustomListboxKx::MouseDown(Button, Shift, X, Y);
}

void TPopupListboxKx::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    // Reset on each release, before the item object or the OnMouseUp handler has its say, so an
    // earlier refusal to close does not carry over.
    FIsMouseUpCloseListbox = true;
    const int Index = RowAtMouse(X, Y);
    auto* Item = dynamic_cast<TPopupListboxItemKx*>(ItemObject(Index));
    if (!Item) {
        TCustomListboxKx::MouseUp(Button, Shift, X, Y);
        return;
    }
    // The item decides before OnMouseUp runs, because the owner reads the answer there. This path
    // does not call the inherited MouseUp, so the steps below end a running grid state and raise
    // the event themselves.
    Item->DecideCloseOnClick(this, Index, Button, Shift, TPoint{X, Y}, FIsMouseUpCloseListbox);
    if (FGridState != gsNormalKx) {
        Perform(CM_CANCELMODE, 0, 0);
        FGridState = gsNormalKx;
    }
    if (OnMouseUp) {
        OnMouseUp(this, Button, Shift, X, Y);
    }
}

void TPopupListboxKx::CMMouseEnter(TMessage& Message) {
    TCustomListboxKx::CMMouseEnter(Message);
    InvalidateIndex(ItemIndex());
}

void TPopupListboxKx::CMMouseLeave(TMessage& Message) {
    TCustomListboxKx::CMMouseLeave(Message);
    InvalidateIndex(ItemIndex());
}

bool TPopupListboxKx::DoMouseWheel(TShiftState Shift, int WheelDelta, const TPoint& MousePos) {
    if (TCustomListboxKx::DoMouseWheel(Shift, WheelDelta, MousePos)) {
        return true;
    }
    const int Top = GetTopRolRow();
    // One row per message, whatever the size of WheelDelta. At the top row, wheeling up gives -1,
    // clamped to 0, and nothing scrolls. The inner max keeps the upper bound from dropping below 0
    // in an empty list, which std::clamp does not allow.
    const int Target = std::clamp(WheelDelta < 0 ? Top + 1 : Top - 1, 0, std::max(FixedRolRowCount() - 1, 0));
    if (Target != Top) {
        SafeScrollRowToTop(Target);
    }
    // Reported as handled even at either end.
    return true;
}

// ---- keys: incremental search on the platform clock

void TPopupListboxKx::KeyPress(Char& Key) {
    // The inherited handler comes first and may change Key; if it sets it to 0, the search ignores
    // it.
    TCustomListboxKx::KeyPress(Key);
    IncrementalSearch(Key);
}

void TPopupListboxKx::IncrementalSearch(Char& Key) {
    // Backspace and Escape drop the whole search text, not just its last character, and leave Key
    // for further handling.
    if (Key == 8 || Key == 27) {
        FSearchText.clear();
        return;
    }
    if (Key < 32) {
        return;
    }
    const Cardinal Now = GetTickCount();
    // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFF00 to 0x00000100
    // it gives 512. A pause of exactly 2000 ms still continues the search.
    if (Now - FSearchTickCount > SearchPauseMs) {
        FSearchText.clear();
    }
    FSearchTickCount = Now;
    if (FSearchText.size() < MaxSearchLength) {
        FSearchText += Key;
    }
    const String Wanted = AnsiUpperCase(FSearchText);
    // Starts from the first row for each key, and the first match wins: "b" and then "e" typed
    // quickly selects the first row beginning with "be" in either case. Without a match the
    // selection stays, but the text is kept, so later keys add to it until a pause or a clearing
    // key.
    for (int I = 0; I < Count(); ++I) {
        String Text;
        ItemDisplayText(I, Text);
        // A row shorter than the search text yields what it has and does not match.
        if (AnsiUpperCase(Text.substr(0, Wanted.size())) == Wanted) {
            SetItemIndex(I);
            break;
        }
    }
    // The key is used up even when no row matched.
    Key = 0;
}

// ---- MRU list pop-up

const TClassRef& TMRUListboxKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TMRUListboxKx>(u"TMRUListboxKx", &TPopupListboxKx::StaticClass());
    return Ref;
}

} // namespace kx
