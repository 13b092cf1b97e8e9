// DBAxisGridKxHints.cpp: how the axis grid follows the mouse over its cells (hot cell, the in-cell
// box child under the mouse, the text and image bounds of the hot cell), the data hint of a cell
// whose text is cut off, and the grid's focus bookkeeping.
#include "axisgrid/AxisBarKx.h"
#include "axisgrid/AxisBarPartsKx.h"
#include "axisgrid/AxisGridRoutinesKx.h"
#include "axisgrid/CellBoxesKx.h"
#include "axisgrid/DBAxisGridKx.h"
#include "gridbase/EditButtonsKx.h"
#include "gridbase/GridAxisKx.h"
#include "gridbase/InplaceEditKx.h"
#include "gridbase/SpeedButtonsKx.h"
#include "platform/classes/Strings.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/ImageList.h"
#include "platform/ui/Forms.h"
#include "platform/ui/WinApi.h"

namespace kx {

// ---- hot tracking

void TCustomDBAxisGridKx::TrackHotCell(int X, int Y) {
    // Taken before the inherited call, which may move the hot cell; the comparison below depends
    // on the old value.
    const TGridCoord Old = HotTrackCell();
    const TGridCoord Cell = MouseCoord(X, Y);
    TCustomGridKx::TrackHotCell(X, Y);
    // A new hot cell only gets its bounds updated. The tests for the box child and the text under
    // the mouse wait for the next move that stays in the cell.
    if (!(HotTrackCell() == Old)) {
        UpdateCellTextBoundsAtPos(HotTrackCell().X, HotTrackCell().Y);
        return;
    }
    // Outside the cells, the child becomes null and the index -1, which clears the tracked state
    // without repainting a cell.
    const bool Inside = Cell.X >= 0 && Cell.Y >= 0 && Cell.X < FullColCount() && Cell.Y < FullRowCount();
    const TRect R = Inside ? CalcCellRect(Cell.X, Cell.Y) : TRect{};
    TObject* Child = Inside ? PlaceBoxChildAt(Cell.X, Cell.Y, FHotTrackAxisBar, X - R.Left, Y - R.Top) : nullptr;
    if (Child != FHotTrackInCellControl) {
        if (Inside) {
            InvalidateCellAt(Cell.X, HotTrackCell().Y);
        }
        FHotTrackInCellControl = Child;
    }
    const int Index = Inside ? CellTextBoundAt(Cell.X, Cell.Y, X - R.Left, Y - R.Top) : -1;
    // Repaints only when the mouse crosses from one bound to another, not on each move.
    if (Index != FMousePointInCellTextBoundIndex) {
        FMousePointInCellTextBoundIndex = Index;
        if (Inside) {
            InvalidateCellAt(Cell.X, Cell.Y);
        }
    }
}

// Takes coordinates relative to the cell. The stored bounds belong to the hot cell alone, so
// another cell gives -1, as does a point outside every bound. The first match wins, which puts an
// image ahead of text it overlaps.
int TCustomDBAxisGridKx::CellTextBoundAt(int ACol, int ARow, int X, int Y) {
    if (!(HotTrackCell() == TGridCoord{ACol, ARow})) {
        return -1;
    }
    for (size_t I = 0; I < FMouseCellTextBounds.size(); ++I) {
        if (PtInRect(FMouseCellTextBounds[I], TPoint{X, Y})) {
            return static_cast<int>(I);
        }
    }
    return -1;
}

// Rebuilds the bounds relative to the cell's corner. With image and text both shown, entry 0 is
// the image and entry 1 the text; otherwise there is a single entry. HotTextIsLink and
// HotImageIsLink rely on that order. Bar must not be null.
void TCustomDBAxisGridKx::CalcCellTextBounds(int ACol, int ARow, TAxisBarKx* Bar) {
    FMouseCellTextBounds.clear();
    TImageList* Images = Bar->ImageList();
    TSize Size;
    TAlignment Alignment = Bar->Alignment();
    if (Images == nullptr || Bar->ShowImageAndText()) {
        Canvas()->SetFont(Bar->Font());
        Size = Canvas()->TextExtent(Bar->DisplayText());
    } else {
        // An image shown alone is measured in place of the text and centred, whatever the bar's
        // alignment.
        Size = TSize{Images->Width(), Images->Height()};
        Alignment = taCenter;
    }
    if (Images != nullptr && Bar->ShowImageAndText()) {
        FMouseCellTextBounds.push_back(TRect{0, 0, Images->Width(), Images->Height()});
    }
    const int LeftMargin = EditorTextLeftMargin(Bar);
    const int Width = HorzAxis()->GetCelLens(ACol);
    const int Height = VertAxis()->GetCelLens(ARow);
    TRect Text{LeftMargin, 0, LeftMargin + Size.cx, Size.cy};
    // Box is the room left of the edit buttons; the cases below shift Text within it.
    TRect Box{LeftMargin, 0, Width - Bar->EditButtonsWidth(), Height};
    switch (Alignment) {
    case taLeftJustify:
        OffsetRect(Text, 2, 2);
        Box.Left += 2;
        Box.Top += 2;
        // Only left-aligned text is clipped to the box. In a cell 100 wide with 16 of buttons and
        // no margin, text 120 wide would end at 122 and is cut to 84.
        Text.Right = std::min(Text.Right, Box.Right);
        Text.Bottom = std::min(Text.Bottom, Box.Bottom);
        break;
    case taRightJustify:
        Box.Top += 2;
        Box.Right -= 2;
        Box.Bottom -= 2;
        // In a cell 100 wide without buttons or margin, Box.Right is 98, so text 40 wide moves by
        // 56 and spans 56 to 96.
        OffsetRect(Text, Box.Right - 2 - Text.Right, 2);
        break;
    case taCenter: {
        Box.Top += 2;
        Box.Bottom -= 2;
        const int Left = Box.Left + (Box.Width() - Text.Width()) / 2;
        OffsetRect(Text, Left - Text.Left, 0);
        break;
    }
    }
    // The layout overrides the vertical shift made above. For tlCenter, text 13 high in a row of
    // 20 starts at 3; any other layout keeps the top set by the alignment.
    if (Bar->Layout() == tlBottom) {
        OffsetRect(Text, 0, Height - Text.Bottom);
    } else if (Bar->Layout() == tlCenter) {
        OffsetRect(Text, 0, (Height - Text.Height()) / 2 - Text.Top);
    }
    FMouseCellTextBounds.push_back(Text);
    FMouseCellTextBoundsObsolete = false;
    // The old index pointed into the discarded list, so it is dropped until the next hit test.
    FMousePointInCellTextBoundIndex = -1;
    FCellDataWantAsLink = Bar->GetCellDataIsLink();
    FCellImageWantAsLink = Bar->GetCellImageIsLink();
}

// The text sits behind the image when both are shown, so its index must be at least 1 there and at
// least 0 elsewhere; -1 fails both.
bool TCustomDBAxisGridKx::HotTextIsLink(int ACol, int ARow) {
    TAxisBarKx* Bar = FHotTrackAxisBar;
    const bool WithImage = Bar != nullptr && Bar->ImageList() != nullptr && Bar->ShowImageAndText();
    return FMousePointInCellTextBoundIndex >= (WithImage ? 1 : 0) && FCellDataWantAsLink;
}

bool TCustomDBAxisGridKx::HotImageIsLink(int ACol, int ARow) {
    TAxisBarKx* Bar = FHotTrackAxisBar;
    if (Bar == nullptr || Bar->ImageList() == nullptr) {
        return false;
    }
    // Beside text the image is entry 0 exactly; alone it owns the only entry, so any hit counts.
    const bool Hit =
        Bar->ShowImageAndText() ? FMousePointInCellTextBoundIndex == 0 : FMousePointInCellTextBoundIndex >= 0;
    return Hit && FCellImageWantAsLink;
}

// ---- data hints

namespace {

// Picture cells are put into words through PickList. If KeyList holds A and B and PickList holds
// Open and Closed, a field text of B gives Closed. Checkboxes use their state as the index. An
// unknown key or a PickList that is too short gives an empty string.
String HintTextOf(TAxisBarKx* Bar) {
    TField* F = Bar->Field();
    const TAxisBarKxType Type = Bar->GetBarType();
    int Index = -1;
    if (Type == ctKeyImageList) {
        Index = F != nullptr ? Bar->KeyList()->IndexOf(F->Text()) : -1;
    } else if (Type == ctCheckboxes) {
        Index = static_cast<int>(Bar->CheckboxState());
    } else {
        return F != nullptr ? Bar->DisplayText() : String();
    }
    return Index >= 0 && Index < Bar->PickList()->Count() ? Bar->PickList()->Get(Index) : String();
}

} // namespace

// Params.CursorRect comes in as the cell's rectangle and leaves as the area the hint belongs to. A
// hint on an edit button under the mouse comes first; otherwise the cell's text is used if it is
// cut off. An empty HintStr reports that there is nothing to show.
void TCustomDBAxisGridKx::DefaultFillDataHintShowInfo(const TPoint& CursorPos, const TGridCoord& Cell,
                                                      TAxisBarKx* AxisBar, TDBAxisGridDataHintParamsKx& Params) {
    String Text = HintTextOf(AxisBar);
    TRect R = Params.CursorRect;
    TInCellPlaceBoxKx* Child = PlaceBoxChildAt(Cell.X, Cell.Y, AxisBar, CursorPos.X - R.Left, CursorPos.Y - R.Top);
    if (Child != nullptr) {
        if (auto* Button = dynamic_cast<TEditButtonKx*>(Child->Control())) {
            Params.HintStr = Button->Hint();
            // The child's rectangle is relative to the cell, so it is moved by the cell's corner
            // before it replaces CursorRect.
            TRect Bounds = Child->CtrlClientRect();
            OffsetRect(Bounds, R.Left, R.Top);
            Params.CursorRect = Bounds;
            Params.EditButtonControl = Button;
            return;
        }
    }
    const bool ButtonShown = AxisBar->AlwaysShowEditButtonInCell(Cell.X, Cell.Y);
    TRect Narrowed = R;
    if (ButtonShown) {
        Narrowed.Right -= AxisBar->EditButtonsWidth();
    }
    const int ButtonsLeft = Narrowed.Right;
    if (ButtonShown) {
        R.Right = std::min(R.Right, ButtonsLeft);
        // Past the text area the mouse is over the buttons, so the cell's text is not offered
        // there.
        if (HitTestPoint().X > R.Right) {
            Text.clear();
        }
    }
    R.Left = Narrowed.Left;
    const TAxisBarKxType Type = AxisBar->GetBarType();
    const bool ListLike = Type == ctKeyImageList || Type == ctCheckboxes;
    TAlignment Alignment = ListLike ? taLeftJustify : AxisBar->Alignment();
    // A text wraps in its hint only where the cell would wrap it: a one-line row's hint is one line
    // as wide as its text, covering the cut cell.
    const bool WordWrap = AxisBar->CurLineWordWrap(R.Height());
    if (FHintFont == nullptr) {
        FHintFont.reset(New<TFont>());
    }
    // A copy of the bar's font is handed out, so changes to it, such as the colour below, leave
    // the bar's own font alone.
    FHintFont->Assign(AxisBar->Font());
    // Order matters: the bar fills in its defaults, this cell's values replace them, then the
    // event and the bar may adjust them. Text and alignment are read back only after that.
    TAxisColCellParamsKx* P = CellParams();
    AxisBar->FillColCellParams(P);
    P->Background = Canvas()->Brush()->Color();
    P->Font = FHintFont.get();
    P->State = TGridDrawState{};
    P->Alignment = Alignment;
    P->Text = Text;
    P->Col = Cell.X;
    P->Row = Cell.Y;
    TColor Background = P->Background;
    FireGetCellParams(AxisBar, FHintFont.get(), Background, 0);
    P->Background = Background;
    AxisBar->GetColCellParams(false, P);
    FHintFont->SetColor(clWindowText);
    Text = P->Text;
    Alignment = P->Alignment;
    // The measurement below uses the canvas font, so the adjusted font must be selected first.
    Canvas()->SetFont(FHintFont.get());
    bool Overflow = true;
    int TextWidth = 0;
    int TextHeight = 0;
    // List-like cells show a picture rather than this text, so they skip the measurement and
    // Overflow stays true.
    if (!ListLike) {
        const UINT Flags = UseRightToLeftReading() ? DT_RTLREADING : 0;
        Overflow = MeasureCellTextOverflow(Flags, *Canvas(), 0, 0, Text, R, WordWrap, !WordWrap, TextWidth, TextHeight,
                                           Alignment != taLeftJustify, AxisBar->EndEllipsis());
    }
    const int Offset = Flat() ? 2 : 1;
    if (Text.empty() || (!Overflow && (Alignment != taRightJustify || R.Right >= ButtonsLeft - 2))) {
        Params.HintStr.clear();
        return;
    }
    Params.HintStr = Text;
    Params.CursorRect = R;
    Params.HintPos.Y = R.Top - Offset;
    // Each case places the hint text over the cell's text. With ButtonsLeft 200 and text 50 wide,
    // right alignment gives 144, then 145 after the added pixel. Centred text 120 wide in a cell
    // starting at 100 gives 87, then 88.
    switch (Alignment) {
    case taLeftJustify:
        Params.HintPos.X = R.Left - 1;
        break;
    case taRightJustify:
        Params.HintPos.X = ButtonsLeft - TextWidth - 6;
        break;
    case taCenter:
        Params.HintPos.X = ButtonsLeft + TextWidth / 2 - TextWidth - (ButtonsLeft - R.Left - 4) / 2 - 5;
        break;
    }
    Params.HintPos.X += 1;
    if (UseRightToLeftAlignment()) {
        // Mirrors the position for right-to-left layout: 145 in a client area 400 wide becomes
        // 255.
        Params.HintPos.X = ClientWidth() - Params.HintPos.X;
    }
    if (WordWrap) {
        Params.HintMaxWidth = R.Width() - 4;
    }
}

// ---- focus

void TCustomDBAxisGridKx::FocusStateChanged() {
    Invalidate();
    FSelectionActive = FocusInsideGrid();
}

// FSelectionActive holds the focus state at the last repaint, so focus messages that leave it
// unchanged cause no redraw.
void TCustomDBAxisGridKx::RefreshFocusState() {
    if (FocusInsideGrid() != FSelectionActive) {
        FocusStateChanged();
    }
}

// The platform has no far-east input methods, so a focus arriving does not reapply IME settings.
void TCustomDBAxisGridKx::WMSetFocus(TMessage& Message) {
    TCustomGridKx::WMSetFocus(Message);
    RefreshFocusState();
}

void TCustomDBAxisGridKx::WMKillFocus(TMessage& Message) {
    TCustomGridKx::WMKillFocus(Message);
    // A grid being destroyed may still receive this message; it then skips the focus check and the
    // repaint.
    if (!Destroying()) {
        RefreshFocusState();
    }
}

void TCustomDBAxisGridKx::DoEnter() {
    TCustomGridKx::DoEnter();
    FocusStateChanged();
}

void TCustomDBAxisGridKx::DoExit() {
    TCustomGridKx::DoExit();
    FocusStateChanged();
}

void TCustomDBAxisGridKx::CMWantSpecialKey(TMessage& Message) {
    TCustomGridKx::CMWantSpecialKey(Message);
    TDataSet* DS = FDataLink != nullptr ? FDataLink->DataSet() : nullptr;
    // Claims Escape only while the dataset has unsaved changes; otherwise the inherited answer
    // stands and the form can use the key.
    if (static_cast<Word>(Message.WParam) == VK_ESCAPE && DS != nullptr && DS->Modified()) {
        Message.Result = 1;
    }
}

void TCustomDBAxisGridKx::CMSysColorChange(TMessage& Message) {
    TCustomGridKx::CMSysColorChange(Message);
    // Cached button bitmaps may hold the old system colours, so they are discarded.
    ClearButtonsBitmapCache();
}

// Tells the caller whether it may go on, not whether the grid has the focus. It is also true when
// the editor has the focus or the grid is not meant to take it. False means that SetFocus was
// tried and neither the grid nor its editor ended up focused.
bool TCustomDBAxisGridKx::EnsureGridFocus() {
    if (Focused()) {
        return true;
    }
    TInplaceEdit* Editor = InplaceEditor();
    if ((Editor != nullptr && Editor->Focused()) || !FAcquireFocus || !CanFocus() || Designing()) {
        return true;
    }
    SetFocus();
    return Focused() || (Editor != nullptr && Editor->Focused());
}

} // namespace kx
