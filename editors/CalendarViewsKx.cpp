// The view base: shared data, the common cell-painting scheme, mouse, keys and the zoom step.
#include "editors/CalendarViewsKx.h"

#include "editors/DateTimeCalendarPickersKx.h"
#include "gridbase/ToolCtrlsKx.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/DateUtils.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WinApi.h"

#include <algorithm>

namespace kx {

const TClassRef& TCustomCalendarViewKx::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TCustomCalendarViewKx>(u"TCustomCalendarViewKx", &TCustomGridKx::StaticClass());
    return Ref;
}

void TCustomCalendarViewKx::Create(TComponent* AOwner) {
    TCustomGridKx::Create(AOwner);
    SetOptions(TGridOptionsKx{goDrawFocusSelectedKx});
    SetParentFont(true);
    SetBorderStyle(bsNone);
    HorzScrollBar()->SetVisible(false);
    VertScrollBar()->SetVisible(false);
    FSelectNextViewOnClick = true;
    // A position outside the client area, so the first real move over the view differs from it and
    // counts as mouse input.
    FMousePos = TPoint{-1, -1};
}

TDateTimeCalendarPickerKx* TCustomCalendarViewKx::Calendar() const {
    // The cast is unchecked, so a view must be created with a picker as its owner.
    return static_cast<TDateTimeCalendarPickerKx*>(Owner());
}

void TCustomCalendarViewKx::SetDateTime(TDateTime Value) {
    if (Value == FDate) {
        return;
    }
    // Stored before the hook runs, because overrides of DateTimeChanged read the new value from
    // FDate.
    FDate = Value;
    DateTimeChanged();
}

void TCustomCalendarViewKx::UpdateMousePos() {
    TPoint P;
    GetCursorPos(P);
    // Kept in client coordinates, the same as those MouseMove compares with.
    FMousePos = ScreenToClient(P);
}

bool TCustomCalendarViewKx::CanFocus() const {
    return Calendar()->CanFocus();
}

// The picker's list runs from the coarsest view to the finest, so zooming in takes the next entry
// and zooming out the previous one. Answers false, changing nothing, at either end or when this
// view is not in the list; callers use that to tell that there was nowhere to go.
bool TCustomCalendarViewKx::SelectNextView(bool ZoomIn, bool Animated) {
    const auto& List = Calendar()->CalendarViewList();
    const auto It = std::find(List.begin(), List.end(), this);
    // The end test comes first, since It + 1 is not valid on the end iterator.
    if (It == List.end() || (ZoomIn && It + 1 == List.end()) || (!ZoomIn && It == List.begin())) {
        return false;
    }
    Calendar()->ShowCalendarView(ZoomIn ? *(It + 1) : *(It - 1), ZoomIn, Animated);
    return true;
}

void TCustomCalendarViewKx::SpreadEvenly(bool Columns, int From, int Count, int Total) {
    if (Count <= 0) {
        return;
    }
    // A Total of 100 over 7 cells from index 0 gives Each 14 and Extra 2: cells 0 and 1 get 15,
    // the other five 14, which adds up to 100 with no gap at the edge. A negative Total is clamped
    // to zero lengths.
    const int Each = Total / Count;
    const int Extra = Total % Count;
    for (int I = 0; I < Count; ++I) {
        // The remainder goes to the cells whose index in the grid is below it.
        const int Len = std::max(Each + (From + I < Extra ? 1 : 0), 0);
        if (Columns) {
            SetColWidthAt(From + I, Len);
        } else {
            SetRowHeightAt(From + I, Len);
        }
    }
}

void TCustomCalendarViewKx::UpdateCellSizes() {
    // The client size is only meaningful once the window exists; Resize runs this again when the
    // size changes.
    if (!HandleAllocated()) {
        return;
    }
    SpreadEvenly(true, 0, FixedRolColCount(), ClientWidth());
    SpreadEvenly(false, 0, FixedRolRowCount(), ClientHeight());
}

void TCustomCalendarViewKx::UpdatePaintColors() {
    // The picker's buffer is refreshed before it is copied, otherwise this paint would use the
    // colours of an earlier one.
    Calendar()->RefreshPaintBuffer();
    const TDateTimePickCalendarPaintBufferKx& B = *Calendar()->PaintBuffer();
    FPaintBuffer.HolidayFontColor = B.HolidayFontColor;
    FPaintBuffer.HolidayOutsidePeriodFontColor = B.HolidayOutsidePeriodFontColor;
    FPaintBuffer.HolidaySelectedFontColor = B.HolidaySelectedFontColor;
    FPaintBuffer.HotTrackCellBrushColor = B.HotTrackCellBrushColor;
    FPaintBuffer.HotTrackCellFontColor = B.HotTrackCellFontColor;
    FPaintBuffer.InsideHorzFrameColor = B.InsideHorzFrameColor;
    FPaintBuffer.InsideVertFrameColor = B.InsideVertFrameColor;
    FPaintBuffer.NormalCellBrushColor = B.NormalCellBrushColor;
    FPaintBuffer.NormalCellFontColor = B.NormalCellFontColor;
    FPaintBuffer.OutsidePeriodCellFontColor = B.OutsidePeriod;
    FPaintBuffer.SelectedCellBrushColor = B.SelectedCellBrushColor;
    FPaintBuffer.SelectedCellFontColor = B.SelectedCellFontColor;
    FPaintBuffer.TodayCellFrameColor = B.TodayCellFrameColor;
}

void TCustomCalendarViewKx::SetCellCanvasColors(bool HotTrack, bool Selected) {
    TCanvas& C = *Canvas();
    // Selection wins over hot-tracking, so a selected cell under the cursor keeps its selected
    // colours.
    if (Selected) {
        C.Brush()->SetColor(FPaintBuffer.SelectedCellBrushColor);
        C.Font()->SetColor(FPaintBuffer.SelectedCellFontColor);
    } else if (HotTrack) {
        C.Brush()->SetColor(FPaintBuffer.HotTrackCellBrushColor);
        C.Font()->SetColor(FPaintBuffer.HotTrackCellFontColor);
    } else {
        C.Brush()->SetColor(FPaintBuffer.NormalCellBrushColor);
        C.Font()->SetColor(FPaintBuffer.NormalCellFontColor);
    }
}

void TCustomCalendarViewKx::NotifyDateSelected() {
    Calendar()->DateSelected();
}

// The base view maps no cell to a date: it hands back the present value and answers false, which
// makes DoCellMouseDown leave the picker alone.
bool TCustomCalendarViewKx::TryDateFromCell(const TGridCoord& /*Cell*/, TDateTime& ADateTime) {
    ADateTime = FDate;
    return false;
}

bool TCustomCalendarViewKx::IsHotTrackState(TGridDrawState State) const {
    // Hot only while the mouse was the last input, so a cursor resting over the view does not
    // highlight a cell during keyboard navigation.
    return State.Contains(gdHotTrack) && Calendar()->InputMethod() == iimMouseKx;
}

TCalendarViewDrawStateKx TCustomCalendarViewKx::PaintCellBackground(TGridDrawState State, const TRect& ARect,
                                                                    bool Selected, bool Now) {
    // The order matters: Assign replaces the font colour, so it precedes SetCellCanvasColors, and
    // the draw style then fills with the brush set there.
    Canvas()->Font()->Assign(Font());
    const bool HotTrack = IsHotTrackState(State);
    SetCellCanvasColors(HotTrack, Selected);
    TCalendarViewDrawStateKx S;
    if (HotTrack) {
        S.Include(cvdsHotTrackKx);
    }
    if (Selected) {
        S.Include(cvdsSelectedKx);
    }
    if (Now) {
        S.Include(cvdsNowKx);
    }
    GlobalCalendarPickerDrawStyle()->DrawCalendarViewCellBackgraund(this, *Canvas(), ARect, S);
    return S;
}

void TCustomCalendarViewKx::WriteCellText(const TRect& ARect, const String& Text) {
    WriteTextInRect(*Canvas(), ARect, false, 0, 0, Text, taCenter, tlCenter, true, false, 0, 0, false, false);
}

void TCustomCalendarViewKx::Paint() {
    // Has to precede the grid's painting, as the cells take their colours from FPaintBuffer.
    UpdatePaintColors();
    TCustomGridKx::Paint();
}

void TCustomCalendarViewKx::Resize() {
    TCustomGridKx::Resize();
    UpdateCellSizes();
}

void TCustomCalendarViewKx::WndProc(TMessage& Message) {
    TCustomGridKx::WndProc(Message);
    if (Message.Msg == CM_SYSCOLORCHANGE || Message.Msg == CM_STYLECHANGED) {
        // Repainting is enough, because Paint fetches the colours anew.
        Invalidate();
    }
}

void TCustomCalendarViewKx::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    // Set before the grid handles the press, so that hot-track checks made during it already see
    // the mouse as the input method.
    Calendar()->SetInputMethod(iimMouseKx);
    TCustomGridKx::MouseDown(Button, Shift, X, Y);
}

void TCustomCalendarViewKx::MouseMove(TShiftState Shift, int X, int Y) {
    // Windows can send a mouse-move when the cursor has not moved, for instance when a window
    // appears beneath it. Such a message must not switch the input method from keyboard to mouse.
    if (X != FMousePos.X || Y != FMousePos.Y) {
        FMousePos = TPoint{X, Y};
        Calendar()->SetInputMethod(iimMouseKx);
    }
    TCustomGridKx::MouseMove(Shift, X, Y);
}

void TCustomCalendarViewKx::DoCellMouseDown(const TGridCoord& Cell, TMouseButton Button, TShiftState Shift,
                                            const TRect& ACellRect, const TPoint& ClientPoint,
                                            const TPoint& InCellPoint) {
    TCustomGridKx::DoCellMouseDown(Cell, Button, Shift, ACellRect, ClientPoint, InCellPoint);
    TDateTime D = 0;
    // The press already moves the picker to the cell's date, and the click that follows only zooms
    // or confirms. The picker is used rather than this view's SetDateTime, so that the picker's
    // value changes too.
    if (Button == mbLeft && TryDateFromCell(Cell, D)) {
        Calendar()->SetDateTime(D);
    }
}

void TCustomCalendarViewKx::DoCellMouseClick(const TGridCoord& Cell, TMouseButton Button, TShiftState Shift,
                                             const TRect& ACellRect, const TPoint& ClientPoint,
                                             const TPoint& InCellPoint) {
    TCustomGridKx::DoCellMouseClick(Cell, Button, Shift, ACellRect, ClientPoint, InCellPoint);
    if (!FSelectNextViewOnClick) {
        return;
    }
    if (Button == mbLeft) {
        // Fixed cells such as titles are excluded before SelectNextView is tried. When it answers
        // false, as in the finest view, there is nothing left to zoom into and the click counts as
        // the final choice.
        if (Cell.X >= GetFixedColCount() && Cell.Y >= GetFixedRowCount() && !SelectNextView(true, true)) {
            NotifyDateSelected();
        }
    } else if (Button == mbRight) {
        // A right click zooms out from any cell, fixed ones included, and does nothing in the
        // coarsest view.
        SelectNextView(false, true);
    }
}

// Setting Key to 0 marks a key as used; others leave here unchanged for the caller.
void TCustomCalendarViewKx::KeyDown(Word& Key, TShiftState Shift) {
    // Keys reach a focused view directly as well as through the picker.
    Calendar()->SetInputMethod(iimKeyboardKx);
    switch (Key) {
    case VK_RETURN:
        // Enter zooms in and Ctrl+Enter zooms out. If there is no such view, Key stays VK_RETURN,
        // so Enter in the finest view is still available to whoever called this.
        if (SelectNextView(!Shift.Contains(ssCtrl), true)) {
            Key = 0;
        }
        break;
    case VK_PRIOR:
        Calendar()->ShowPriorPeriod(true);
        Key = 0;
        break;
    case VK_NEXT:
        Calendar()->ShowNextPeriod(true);
        Key = 0;
        break;
    case VK_LEFT:
    case VK_RIGHT:
        // The direction is read from Key, so the step must come before Key is cleared.
        StepDateHorz(Key == VK_RIGHT);
        Key = 0;
        break;
    case VK_UP:
    case VK_DOWN:
        StepDateVert(Key == VK_DOWN);
        Key = 0;
        break;
    default:
        break;
    }
}

} // namespace kx
