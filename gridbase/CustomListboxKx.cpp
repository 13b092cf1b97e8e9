// CustomListboxKx.cpp: TCustomListboxKx and the list-box row objects. The pop-up list box is in
// PopupListboxKx.cpp.
#include "gridbase/CustomListboxKx.h"

#include "gridbase/GridAppearanceKx.h"
#include "gridbase/ImageDrawKx.h"
#include "gridbase/ToolCtrlsKx.h"
#include "platform/classes/Strings.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/graphics/ImageList.h"
#include "platform/ui/Themes.h"

#include <algorithm>

namespace kx {

// ---- row objects

void TCustomListboxItemKx::GetDisplayText(TCustomListboxKx* ListBox, int Index, String& Text) {
    // Calls the virtual DefaultItemText rather than ItemDisplayText, which would come straight
    // back to this object and recurse without end.
    ListBox->DefaultItemText(Index, Text);
}

void TCustomListboxItemKx::DrawItem(TCustomListboxKx* ListBox, int Index, const TRect& ARect, TGridDrawState State) {
    // DefaultDrawItem is the end of the chain; DrawItemCell would hand the row back to this
    // object.
    ListBox->DefaultDrawItem(Index, ARect, State);
}

void TPopupListboxItemKx::DecideCloseOnClick(TCustomListboxKx* ListBox, int Index, TMouseButton /*Button*/,
                                             TShiftState /*Shift*/, const TPoint& /*P*/, bool& IsCloseListbox) {
    IsCloseListbox = CloseOnExecute(ListBox, Index);
}

// ---- TCustomListboxKx

const TClassRef& TCustomListboxKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TCustomListboxKx>(u"TCustomListboxKx", &TCustomGridKx::StaticClass());
    return Ref;
}

void TCustomListboxKx::Create(TComponent* AOwner) {
    TCustomGridKx::Create(AOwner);
    ApplyGridOptions(TGridOptionsKx{goDrawFocusSelectedKx});
    FItems.reset(New<TStringList>());
    // From here on, a change to the strings reaches UpdateRowCount through ItemsChanged, which
    // keeps the grid's rows in step with Items.
    FItems->OnChange = TNotifyEvent(this, &TCustomListboxKx::ItemsChanged);
    SetFixedColCount(0);
    SetFixedRolColCount(1);
    SetFixedRowCount(0);
    SetFixedRolRowCount(1);
    FVirtualRowCount = 0;
    // Starts equal to the grid's default height, because SetItemHeight returns early when the new
    // value matches this field.
    FItemHeight = GetRowDefaultHeight();
    HorzScrollBar()->SetVisibleMode(sbNeverShowKx);
    SetSizeGripAlwaysShow(true);
    FRowSeleced = false;
    FItemAlignment = taLeftJustify;
}

void TCustomListboxKx::Destroy() {
    if (FItems) {
        // The handler is detached first, so no change notice can reach the list box while its list
        // is being freed.
        FItems->OnChange = TNotifyEvent();
        FItems.reset();
    }
    TCustomGridKx::Destroy();
}

int TCustomListboxKx::Count() const {
    return FVirtualItems ? FVirtualRowCount : FItems->Count();
}

void TCustomListboxKx::SetCount(int Value) {
    if (!FVirtualItems) {
        throw Exception(u"Can't assign Count when list is not virtual");
    }
    FVirtualRowCount = Value;
    UpdateRowCount();
}

void TCustomListboxKx::SetItemHeight(int Value) {
    if (Value == FItemHeight) {
        return;
    }
    FItemHeight = Value;
    // The default height must change before UpdateRowCount, which compares each row with it: going
    // from 17 to 20, rows still at 17 are set to 20.
    SetRowDefaultHeight(Value);
    UpdateRowCount();
}

int TCustomListboxKx::ItemIndex() const {
    // The grid keeps a current row even when nothing is selected, so the flag, not Row(), decides
    // whether there is an index to report.
    return FRowSeleced ? Row() : -1;
}

void TCustomListboxKx::SetItemIndex(int Value) {
    if (Value < 0) {
        FRowSeleced = false;
        return;
    }
    // Row() may already equal Value while the flag is off, as after SetItemIndex(-1). Only the
    // flag then changes, so the row is scrolled into view and repainted here to show its
    // highlight.
    if (Value == Row()) {
        FRowSeleced = true;
        MakeCellVisible(TGridCoord{Col(), Value}, false, true);
        InvalidateIndex(Value);
        return;
    }
    SetRow(Value);
    FRowSeleced = true;
}

void TCustomListboxKx::SetVirtualItems(bool Value) {
    if (Value == FVirtualItems) {
        return;
    }
    // Switches the source of Count() without touching either source: with 3 strings and a virtual
    // count of 0, turning this on leaves one blank row and clears the selection, and turning it
    // off brings the 3 rows back.
    FVirtualItems = Value;
    UpdateRowCount();
}

// New rows take the default height; only rows left from an earlier height are set again, so a
// long virtual list costs no per-row work when it grows.
void TCustomListboxKx::UpdateRowCount() {
    SetFixedRolRowCount(std::max(Count(), 1));
    // The grid keeps one row for an empty list, but there is no item to select in it.
    if (Count() == 0) {
        FRowSeleced = false;
    }
    const int Height = GetRowDefaultHeight();
    for (int I = 0; I < RowCount(); ++I) {
        if (GetRowHeightAt(I) != Height) {
            SetRowHeightAt(I, Height);
        }
    }
    // Runs last, so the column is fitted to the client width as it stands after the row changes.
    FitColumn();
}

void TCustomListboxKx::ItemsChanged(TObject* /*Sender*/) {
    // In virtual mode the strings do not determine the number of rows, so a change to them neither
    // resizes nor repaints the list.
    if (FVirtualItems) {
        return;
    }
    UpdateRowCount();
    Invalidate();
}

void TCustomListboxKx::Resize() {
    TCustomGridKx::Resize();
    FitColumn();
}

void TCustomListboxKx::FitColumn() {
    // Without a window there is no client area to measure, so the width comes from the control's
    // own: a Width() of 121 gives a column of 120. A result of zero or less leaves the column as
    // it was.
    const int W = HandleAllocated() ? GridClientWidth() : Width() - 1;
    if (W > 0 && W != GetColWidthAt(0)) {
        SetColWidthAt(0, W);
    }
}

void TCustomListboxKx::MoveCurrentCell(int ACol, int ARow, bool MoveAnchor) {
    TCustomGridKx::MoveCurrentCell(ACol, ARow, MoveAnchor);
    // Moving to the row that is already current also selects it, which ends the unselected state
    // left by SetItemIndex(-1).
    FRowSeleced = true;
}

void TCustomListboxKx::SetCurrentCell(int ACol, int ARow, bool ScrollVert, bool ScrollHorz) {
    TCustomGridKx::SetCurrentCell(ACol, ARow, ScrollVert, ScrollHorz);
    FRowSeleced = true;
}

int TCustomListboxKx::ItemAtPos(const TPoint& Pos, bool /*Existing*/) {
    const TGridCoord Cell = MouseCoord(Pos.X, Pos.Y);
    // An empty list still has its one placeholder row, so a point there gives 0, not -1;
    // ItemObject then rejects it by the number of items.
    return Cell.Y >= 0 && Cell.Y < RowCount() ? Cell.Y : -1;
}

int TCustomListboxKx::StrictIndexToClient(int X, int Y) {
    // With a single column, X only has to hit that column, so a point beside the client area is
    // moved to its left edge.
    if (X < 0 || X >= ClientWidth()) {
        X = 0;
    }
    if (Y < 0) {
        return GetTopRolRow();
    }
    if (Y >= ClientHeight()) {
        // With a client height of 100, a Y of 130 is looked up at 99, the last line inside.
        Y = ClientHeight() - 1;
    }
    return MouseCoord(X, Y).Y;
}

void TCustomListboxKx::InvalidateIndex(int AItemIndex) {
    if (AItemIndex < 0) {
        return;
    }
    // The rectangle is in cells, not pixels: column 0 of the one row.
    InvalidateRect(TGridRect{0, AItemIndex, 0, AItemIndex});
}

TStrings* TCustomListboxKx::ReadItems() {
    return FItems.get();
}

void TCustomListboxKx::AssignItems(TStrings* Strings) {
    FItems->Assign(Strings);
}

TCustomListboxItemKx* TCustomListboxKx::ItemObject(int Index) {
    // Index is checked against ReadItems(), which a descendant can redirect, and not against
    // Count(), since a virtual list may have more rows than strings. The cast below gives nullptr
    // for an object of another class.
    if (!FUseItemObjects || Index < 0 || Index >= ReadItems()->Count()) {
        return nullptr;
    }
    return dynamic_cast<TCustomListboxItemKx*>(ReadItems()->Objects(Index));
}

void TCustomListboxKx::ItemDisplayText(int Index, String& Text) {
    if (TCustomListboxItemKx* Item = ItemObject(Index)) {
        Item->GetDisplayText(this, Index, Text);
        return;
    }
    DefaultItemText(Index, Text);
}

void TCustomListboxKx::DefaultItemText(int Index, String& Text) {
    // An index beyond the strings, as a virtual list can have, gives an empty text instead of an
    // error.
    Text = Index >= 0 && Index < FItems->Count() ? FItems->Strings(Index) : String();
}

void TCustomListboxKx::DrawItemCell(int Index, const TRect& ARect, TGridDrawState State) {
    if (TCustomListboxItemKx* Item = ItemObject(Index)) {
        Item->DrawItem(this, Index, ARect, State);
        return;
    }
    DefaultDrawItem(Index, ARect, State);
}

int TCustomListboxKx::GetTextHeight() {
    TCanvas& C = *Canvas();
    // The metrics describe the font selected in the canvas, so the list's font has to be set
    // first.
    C.SetFont(Font());
    TTextMetric Metric;
    GetTextMetrics(&C, Metric);
    // tmHeight already includes the internal leading, so that leading counts twice: height 16,
    // internal 3 and external 0 give 19.
    return Metric.tmHeight + Metric.tmExternalLeading + Metric.tmInternalLeading;
}

// ---- painting

void TCustomListboxKx::PaintCell(int /*ACol*/, int ARow, TGridDrawState State, const TRect& ARect) {
    // The single row of an empty list has no item behind it, so it is filled with the background
    // and no drawing code sees its index.
    if (Count() <= 0) {
        Canvas()->Brush()->SetStyle(bsSolid);
        Canvas()->Brush()->SetColor(Color());
        Canvas()->FillRect(ARect);
        return;
    }
    if (!FRowSeleced) {
        // The grid's state flags follow its current cell; dropping them here keeps that row plain
        // while ItemIndex() is -1.
        State = State - TGridDrawState{gdSelected, gdFocused, gdCurrent};
    }
    DrawItemCell(ARow, ARect, State);
}

void TCustomListboxKx::DefaultDrawItem(int Index, const TRect& ARect, TGridDrawState State) {
    TCanvas& C = *Canvas();
    TCustomStyleServices& S = *StyleServices();
    C.SetFont(Font());
    C.Brush()->SetStyle(bsSolid);
    // The classic style shows selection through brush and font colours; the other styles keep
    // normal colours and have PaintCellSelection draw it between the background fill and the text,
    // so neither hides the other.
    const bool Classic = SelectionDrawParams()->GetActualSelectionStyle() == gsdsClassicKx;
    const bool Rtl = UseRightToLeftAlignment();
    auto SetColours = [&](bool Highlight) {
        C.Brush()->SetColor(Highlight ? S.GetSystemColor(clHighlight) : Color());
        C.Font()->SetColor(Highlight ? S.GetSystemColor(clHighlightText) : Font()->Color());
    };
    String Text;
    if (!FImageList) {
        ItemDisplayText(Index, Text);
        SetColours(Classic && (Index == ItemIndex() || State.Contains(gdSelected)));
        C.FillRect(ARect);
        if (!Classic) {
            PaintCellSelection(0, Index, State, ARect);
        }
        WriteTextInRect(C, ARect, false, 2, 0, Text, FItemAlignment, tlTop, false, false, 0, 0, Rtl, true);
        return;
    }
    TRect R = ARect;
    // R is adjusted for a canvas that is no longer mirrored, so the right-to-left layout is worked
    // out by hand below, and ReflectCanvasOn must restore the mirroring at the end.
    const bool WasReflected = UnreflectCanvasForRect(R);
    SetColours(State.Contains(gdSelected) && Classic);
    // For a 16-pixel image the image part is 20 wide: in a row from 0 to 200 it takes 0 to 20 and
    // the text 20 to 200, or 180 to 200 and 0 to 180 from right to left.
    const int ImageWidth = FImageList->Width() + 4;
    TRect ImageRect{R.Left, R.Top, R.Left + ImageWidth, R.Bottom};
    TRect TextRect{ImageRect.Right, R.Top, R.Right, R.Bottom};
    if (Rtl) {
        ImageRect = TRect{R.Right - ImageWidth, R.Top, R.Right, R.Bottom};
        TextRect = TRect{R.Left, R.Top, ImageRect.Left, R.Bottom};
    }
    // The row's own index is the image index unless a handler changes it; the handler receives the
    // list's Owner() as Sender, not the list.
    int ImageIndex = Index;
    if (OnGetImageIndex) {
        OnGetImageIndex(Owner(), Index, ImageIndex);
    }
    C.FillRect(ImageRect);
    C.FillRect(TextRect);
    if (State.Contains(gdSelected) && !Classic) {
        PaintCellSelection(0, Index, State, TextRect);
    }
    DrawCenteredImage(&C, ImageRect, FImageList, ImageIndex, State.Contains(gdSelected));
    // A row beyond the strings keeps its background and image but gets no text.
    if (Index < ReadItems()->Count()) {
        ItemDisplayText(Index, Text);
        // Centred on the row as the image is: a row taller than the text keeps text and icon on one line.
        WriteTextInRect(C, TextRect, false, 2, 0, Text, FItemAlignment, tlCenter, false, false, 0, 0, Rtl, true);
    }
    if (WasReflected) {
        ReflectCanvasOn();
    }
}

// ---- input: row objects first or last, around the grid's own handling

void TCustomListboxKx::KeyPress(Char& Key) {
    if (FRowSeleced) {
        if (TCustomListboxItemKx* Item = ItemObject(ItemIndex())) {
            // The row object gets Key by reference before the grid does, so a change it makes is
            // what the grid then handles. KeyPress carries no shift state, so it is read from the
            // keyboard.
            Item->ItemKeyPress(this, ItemIndex(), Key, ReadKeyboardShiftState());
        }
    }
    TCustomGridKx::KeyPress(Key);
}

void TCustomListboxKx::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomGridKx::MouseDown(Button, Shift, X, Y);
    // The row is looked up after the grid has handled the press, so the index fits any scrolling
    // that handling caused.
    const int Index = ItemAtPos(TPoint{X, Y});
    if (TCustomListboxItemKx* Item = ItemObject(Index)) {
        Item->ItemMouseDown(this, Index, Button, Shift, TPoint{X, Y});
    }
}

void TCustomListboxKx::MouseMove(TShiftState Shift, int X, int Y) {
    TCustomGridKx::MouseMove(Shift, X, Y);
    const int Index = ItemAtPos(TPoint{X, Y});
    if (TCustomListboxItemKx* Item = ItemObject(Index)) {
        Item->ItemMouseMove(this, Index, Shift, TPoint{X, Y});
    }
}

void TCustomListboxKx::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    int Index = ItemAtPos(TPoint{X, Y});
    if (Index < 0) {
        // A button released outside the rows still goes to a row object where one can be found,
        // for example the first visible row when the pointer is above the list. The object is told
        // before the grid finishes its own handling, the reverse of MouseDown.
        Index = StrictIndexToClient(X, Y);
    }
    if (TCustomListboxItemKx* Item = ItemObject(Index)) {
        Item->ItemMouseUp(this, Index, Button, Shift, TPoint{X, Y});
    }
    TCustomGridKx::MouseUp(Button, Shift, X, Y);
}

} // namespace kx
