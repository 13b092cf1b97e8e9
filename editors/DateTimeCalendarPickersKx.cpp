/*
 * Draws and drives a pop-up calendar: a header with two period arrows and a date label, a page
 * area holding one visible view at a time, and a footer label for today. The picker owns the
 * date-time and hands it to the current view whenever the value changes or another view becomes
 * current. Keys go to that view, while arrow presses and wheel turns ask it for the next date and
 * then store that date in the picker. Colours pass from the global draw style through one shared
 * paint buffer, refreshed at the start of every paint here. Page changes and period steps can run
 * through an image control laid over the page area.
 */
#include "editors/DateTimeCalendarPickersKx.h"

#include "editors/CalendarAnimatorKx.h"
#include "editors/CalendarViewsKx.h"
#include "editors/TimePagesKx.h"
#include "editors/TimePanelKx.h"
#include "gridbase/LibManagerKx.h"
#include "gridbase/ToolCtrlsKx.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/FloatUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Themes.h"

#include <algorithm>
#include <cstdlib>

namespace kx {

namespace {

// Header and footer metrics of the picker's font: the text height, the footer height, the side
// margin of the page area and the period buttons' width.
struct TPickerMetrics {
    int H = 0, Footer = 0, Margin = 0, ButtonWidth = 0;
};

// Leaves the given font assigned to the canvas as a side effect. With a text height of 16 the
// footer is 24; with a "0" that is 7 pixels wide the margin is 3, since the division drops the
// half.
TPickerMetrics MeasurePicker(TCanvas& Canvas, TFont* Font) {
    Canvas.Font()->Assign(Font);
    TPickerMetrics M;
    M.H = Canvas.TextHeight(u"Wg");
    M.Footer = RoundHalfEvenKx(1.5 * M.H);
    M.Margin = Canvas.TextWidth(u"0") / 2;
    M.ButtonWidth = Canvas.TextWidth(u"000");
    return M;
}

// The header's background: the hot brush drawn by the draw style under the mouse, else plain.
void PaintHeaderBackground(TCanvas& C, const TRect& R, bool Hot, const TDateTimePickCalendarPaintBufferKx& B) {
    if (Hot) {
        C.Brush()->SetColor(B.HotTrackCellBrushColor);
        GlobalCalendarPickerDrawStyle()->DrawCalendarViewCellBackgraund(nullptr, C, R,
                                                                        TCalendarViewDrawStateKx{cvdsHotTrackKx});
    } else {
        C.Brush()->SetColor(B.NormalCellBrushColor);
        C.FillRect(R);
    }
}

} // namespace

// ---- paint buffer

const TClassRef& TDateTimePickCalendarPaintBufferKx::StaticClass() {
    // The class reference is built on the first call and then reused; building it also asks for
    // the parent's reference, so the parent is always set up first.
    static const TClassRef Ref = MakeClassRef<TDateTimePickCalendarPaintBufferKx>(u"TDateTimePickCalendarPaintBufferKx",
                                                                                  &TPersistent::StaticClass());
    return Ref;
}

void TDateTimePickCalendarPaintBufferKx::Create() {
    TPersistent::Create();
    FCalendarWeekNoFont.reset(New<TFont>());
}

void TDateTimePickCalendarPaintBufferKx::Destroy() {
    FCalendarWeekNoFont.reset();
    TPersistent::Destroy();
}

// ---- header and footer controls

const TClassRef& TDateTimePickCalendarButtonKx::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TDateTimePickCalendarButtonKx>(u"TDateTimePickCalendarButtonKx", &TSpeedButtonKx::StaticClass());
    return Ref;
}

// The cast is unchecked, so the button must be created with the picker as its owner, as the
// picker's Create does.
TDateTimeCalendarPickerKx* TDateTimePickCalendarButtonKx::PickCalendar() const {
    return static_cast<TDateTimeCalendarPickerKx*>(Owner());
}

void TDateTimePickCalendarButtonKx::SetStyle(TDateTimePickCalendarButtonStyleKx Value) {
    if (FStyle != Value) {
        FStyle = Value;
        Invalidate();
    }
}

void TDateTimePickCalendarButtonKx::Paint() {
    // The colours are read from the shared buffer just below, so it is refreshed first; the button
    // cannot count on the picker having painted before it.
    PickCalendar()->RefreshPaintBuffer();
    TCanvas& C = *Canvas();
    const TRect R = ClientRect();
    PaintHeaderBackground(C, R, MouseInControl(), *PickCalendar()->PaintBuffer());
    // A solid arrow 4 pixels wide and 7 high: vertical lines of 7, 5, 3 and 1 pixels.
    C.Brush()->SetColor(StyleServices()->GetSystemColor(clWindowText));
    const int Left = (R.Left + R.Right) / 2 - 2;
    const int Top = (R.Top + R.Bottom) / 2 - 3;
    for (int I = 0; I < 4; ++I) {
        // The 7-pixel line stands at Left for the next arrow, which then narrows to the right, and
        // at Left + 3 for the prior arrow, its mirror image. In a 20 by 24 button, Left is 8 and
        // Top is 9: the next arrow's first line covers rows 9 to 15 at X 8, its last only row 12
        // at X 11.
        const int X = FStyle == cmpsNextPeriodKx ? Left + I : Left + 3 - I;
        C.FillRect(TRect{X, Top + I, X + 1, Top + 7 - I});
    }
}

const TClassRef& TDateTimePickCalendarDateInfoLabelKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TDateTimePickCalendarDateInfoLabelKx>(
        u"TDateTimePickCalendarDateInfoLabelKx", &TSpeedButtonKx::StaticClass());
    return Ref;
}

TDateTimeCalendarPickerKx* TDateTimePickCalendarDateInfoLabelKx::PickCalendar() const {
    return static_cast<TDateTimeCalendarPickerKx*>(Owner());
}

void TDateTimePickCalendarDateInfoLabelKx::Paint() {
    TDateTimeCalendarPickerKx* Picker = PickCalendar();
    Picker->RefreshPaintBuffer();
    TCanvas& C = *Canvas();
    const TRect R = ClientRect();
    PaintHeaderBackground(C, R, MouseInControl(), *Picker->PaintBuffer());
    C.Font()->Assign(Font());
    C.Font()->SetColor(StyleServices()->GetSystemColor(Font()->Color()));
    // The text belongs to the current view, so it changes with the page as well as with the date;
    // with no current view only the background is drawn.
    if (Picker->CurrentCalendarView() != nullptr) {
        WriteTextInRect(C, R, false, 0, 0, Picker->CurrentCalendarView()->GetDateInfoText(), taCenter, tlCenter, false,
                        false, 0, 0, false, true);
    }
}

const TClassRef& TDateTimePickCalendarTodayInfoLabelKx::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TDateTimePickCalendarTodayInfoLabelKx>(
        u"TDateTimePickCalendarTodayInfoLabelKx", &TSpeedButtonKx::StaticClass());
    return Ref;
}

TDateTimeCalendarPickerKx* TDateTimePickCalendarTodayInfoLabelKx::PickCalendar() const {
    return static_cast<TDateTimeCalendarPickerKx*>(Owner());
}

// Today's date is read on each call, so a label left open past midnight shows the new day once it
// is repainted.
String TDateTimePickCalendarTodayInfoLabelKx::Text() const {
    // The first letter is a Latin "C", as the text has always been written.
    return String(u"C\u0435\u0433\u043E\u0434\u043D\u044F") + u": " + DateToStr(Date()) + u" ";
}

// Draws the text against the right edge and, to its left, a sample of the cell that marks today,
// so the label also explains that mark. The font must be assigned before TextWidth is called,
// because the sample's place depends on the width of the text.
void TDateTimePickCalendarTodayInfoLabelKx::Paint() {
    TDateTimeCalendarPickerKx* Picker = PickCalendar();
    Picker->RefreshPaintBuffer();
    const TDateTimePickCalendarPaintBufferKx& B = *Picker->PaintBuffer();
    TCanvas& C = *Canvas();
    const TRect R = ClientRect();
    const bool Hot = MouseInControl();
    C.Brush()->SetColor(Hot ? B.HotTrackCellBrushColor : B.NormalCellBrushColor);
    C.FillRect(R);
    TCalendarViewDrawStateKx S;
    if (Hot) {
        S.Include(cvdsHotTrackKx);
    }
    C.Font()->Assign(Font());
    const String T = Text();
    WriteTextInRect(C, R, false, 0, 0, T, taRightJustify, tlCenter, false, false, 0, 0, false, true);
    // The sample takes its size from a cell of the days view. With a right edge of 200, a text 90
    // wide and a cell 30 wide, X is 200 - 90 - 30 - 5 = 75, so the box ends at 105, 5 pixels
    // before the measured text.
    const TRect Cell = Picker->DaysView()->CalcCellRect(1, 1);
    const int BoxW = Cell.Right - Cell.Left;
    const int BoxH = Cell.Bottom - Cell.Top - 1;
    const int X = R.Right - C.TextWidth(T) - BoxW - 5;
    const int Y = (R.Bottom - R.Top - BoxH) / 2 + 1;
    S.Include(cvdsNowKx);
    GlobalCalendarPickerDrawStyle()->DrawCalendarViewCellBackgraund(nullptr, C, TRect{X, Y, X + BoxW, Y + BoxH}, S);
}

// ---- the picker

const TClassRef& TDateTimeCalendarPickerKx::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TDateTimeCalendarPickerKx>(u"TDateTimeCalendarPickerKx", &TCustomControlKx::StaticClass());
    return Ref;
}

// Makes a page that the picker both owns and parents, hidden before it gets its parent so that it
// does not appear during construction. Each view goes into FAllViews, which drives layout and
// destruction; only listed ones go into FCalendarViewList as well.
template <class T> T* TDateTimeCalendarPickerKx::NewView(bool Listed) {
    T* View = New<T>(this);
    View->SetVisible(false);
    View->SetParent(this);
    FAllViews.push_back(View);
    if (Listed) {
        FCalendarViewList.push_back(View);
    }
    return View;
}

void TDateTimeCalendarPickerKx::Create(TComponent* AOwner) {
    TCustomControlKx::Create(AOwner);
    TControlStyle Style = ControlStyle();
    Style.Include(csOpaque);
    SetControlStyle(Style);
    SetDoubleBuffered(true);

    FPriorPeriodButton = New<TDateTimePickCalendarButtonKx>(this);
    FPriorPeriodButton->SetStyle(cmpsPriorPeriodKx);
    FNextPeriodButton = New<TDateTimePickCalendarButtonKx>(this);
    FNextPeriodButton->SetStyle(cmpsNextPeriodKx);
    for (TDateTimePickCalendarButtonKx* Button : {FPriorPeriodButton, FNextPeriodButton}) {
        Button->OnDown = TButtonDownEventKx(this, &TDateTimeCalendarPickerKx::PeriodButtonDown);
        Button->SetParent(this);
    }
    FDateInfo = New<TDateTimePickCalendarDateInfoLabelKx>(this);
    FDateInfo->OnDown = TButtonDownEventKx(this, &TDateTimeCalendarPickerKx::InfoLabelDown);
    FDateInfo->SetParent(this);
    FTodayInfo = New<TDateTimePickCalendarTodayInfoLabelKx>(this);
    FTodayInfo->OnDown = TButtonDownEventKx(this, &TDateTimeCalendarPickerKx::InfoLabelDown);
    FTodayInfo->SetParent(this);

    FPaintBuffer.reset(New<TDateTimePickCalendarPaintBufferKx>());
    FDecadesView = NewView<TDecadesCalendarViewKx>(true);
    FYearsView = NewView<TYearsCalendarViewKx>(true);
    FMonthsView = NewView<TMonthsCalendarViewKx>(true);
    FDaysView = NewView<TDaysCalendarViewKx>(true);
    FHours24View = NewView<THours24CalendarViewKx>(false);
    FHours12View = NewView<THours12CalendarViewKx>(false);
    FMinutesView = NewView<TMinutesCalendarViewKx>(false);
    FSecondsView = NewView<TSecondsCalendarViewKx>(false);
    FTimeView = NewView<TTimeCalendarViewKx>(true);

    // Exactly one view is visible from here on; the methods that switch views keep
    // FCurrentCalendarView and the visible flag in step.
    FCurrentCalendarView = FDaysView;
    FDaysView->SetVisible(true);
    // The picker starts on the value the views start on.
    FDateTime = FDaysView->DateTime();

    FImageTrans = New<TImageTransformatorKx>(this);
    FImageTrans->SetVisible(false);
    FImageTrans->SetParent(this);

    // The field is written directly, not through SetTimeUnits, because the days view is already
    // current and no start page has to be chosen. The call below then clears and refills the list
    // that NewView filled.
    FTimeUnits = TCalendarDateTimeUnitsKx{cdtuYearKx, cdtuMonthKx, cdtuDayKx};
    UpdateCalendarViewList();

    // FInternalFontSet is a gate: ApplyCalendarFonts does nothing unless it is on. It is opened
    // just for this call, so a font set on the picker later from outside is not replaced by the
    // style's font.
    FInternalFontSet = true;
    ApplyCalendarFonts();
    FInternalFontSet = false;
}

// The current view is cleared first, so code that tests it for null during teardown does not reach
// a freed view. Views go in reverse order of creation, then the other child controls. The paint
// buffer is released last, because the controls' painting reads it.
void TDateTimeCalendarPickerKx::Destroy() {
    FCurrentCalendarView = nullptr;
    FCalendarViewList.clear();
    for (auto It = FAllViews.rbegin(); It != FAllViews.rend(); ++It) {
        (*It)->Free();
    }
    FAllViews.clear();
    FreeAndNil(FImageTrans);
    FreeAndNil(FTodayInfo);
    FreeAndNil(FDateInfo);
    FreeAndNil(FNextPeriodButton);
    FreeAndNil(FPriorPeriodButton);
    TCustomControlKx::Destroy();
    FPaintBuffer.reset();
}

TDaysCalendarViewDayInfoItem* TDateTimeCalendarPickerKx::NewDayInfoItem() {
    return New<TDaysCalendarViewDayInfoItem>();
}

void TDateTimeCalendarPickerKx::FillDayInfoItem(TDaysCalendarViewDayInfoItem* Item, TDateTime ADate) {
    TWorkingTimeCalendarKx* Working = GlobalWorkingTimeCalendar();
    // With no working-time calendar installed no day is marked as a holiday, not even a weekend.
    Item->SetIsHoliday(Working != nullptr && !Working->IsWorkday(ADate));
}

TFont* TDateTimeCalendarPickerKx::GetCalendarMasterFont() {
    return Font();
}

// Lets the draw style derive the calendar font from the master font and writes it to the picker.
// It works on two temporary fonts, so the picker's own font changes once, with the finished
// result, or not at all when the result equals it.
void TDateTimeCalendarPickerKx::ApplyCalendarFonts() {
    if (!FInternalFontSet) {
        return;
    }
    TOwnedPtr<TFont> Master(New<TFont>());
    Master->Assign(GetCalendarMasterFont());
    TOwnedPtr<TFont> Result(New<TFont>());
    GlobalCalendarPickerDrawStyle()->SetCalendarFontData(this, *Master, *Result);
    if (Result->Equals(*Font())) {
        return;
    }
    // Writing the font raises its change notification, which would apply the font again.
    FInternalFontSet = false;
    Font()->Assign(Result.get());
    FInternalFontSet = true;
}

// The font message is sent even when ApplyCalendarFonts found nothing to change, so the inherited
// handling of a font change runs in either case.
void TDateTimeCalendarPickerKx::RefreshCalendarFonts() {
    FInternalFontSet = true;
    ApplyCalendarFonts();
    Perform(CM_FONTCHANGED, 0, 0);
    FInternalFontSet = false;
}

void TDateTimeCalendarPickerKx::CMFontChanged(TMessage& Message) {
    // The style's font is applied before the inherited handler runs, so that handler sees the
    // final font.
    ApplyCalendarFonts();
    TCustomControlKx::CMFontChanged(Message);
}

void TDateTimeCalendarPickerKx::CMParentFontChanged(TMessage& Message) {
    // A font change raised inside the inherited handler reaches ApplyCalendarFonts with the gate
    // open, so a font taken from the parent is restyled. The earlier state is put back because
    // this message can arrive while the gate is already open.
    const bool Saved = FInternalFontSet;
    FInternalFontSet = true;
    TCustomControlKx::CMParentFontChanged(Message);
    FInternalFontSet = Saved;
}

// Only the current view is told; a hidden view receives the value when it is shown. The field is
// set before the view is called, so a call back with the same value ends at the first test. The
// date label is repainted too, since its text comes from the view.
void TDateTimeCalendarPickerKx::SetDateTime(TDateTime Value) {
    if (Value == FDateTime) {
        return;
    }
    FDateTime = Value;
    if (FCurrentCalendarView != nullptr) {
        FCurrentCalendarView->SetDateTime(Value);
    }
    Invalidate();
    if (HandleAllocated()) {
        FDateInfo->Invalidate();
    }
}

void TDateTimeCalendarPickerKx::SetTimeUnits(TCalendarDateTimeUnitsKx Value) {
    if (Value == FTimeUnits) {
        return;
    }
    FTimeUnits = Value;
    // The list must be rebuilt before the start view is chosen, because ResetStartCalendarView
    // accepts only views found in it.
    UpdateCalendarViewList();
    ResetStartCalendarView();
}

// Fills the list from the coarsest page to the finest: decades, years, months, days, time. The
// year unit brings two pages, and the three time units share one. With only hours and minutes set,
// the time page alone can be listed, and the arrows and the date label are hidden.
void TDateTimeCalendarPickerKx::UpdateCalendarViewList() {
    FCalendarViewList.clear();
    if (FTimeUnits.Contains(cdtuYearKx)) {
        FCalendarViewList.push_back(FDecadesView);
        FCalendarViewList.push_back(FYearsView);
    }
    if (FTimeUnits.Contains(cdtuMonthKx)) {
        FCalendarViewList.push_back(FMonthsView);
    }
    if (FTimeUnits.Contains(cdtuDayKx)) {
        FCalendarViewList.push_back(FDaysView);
    }
    const bool Time =
        FTimeUnits.Contains(cdtuHourKx) || FTimeUnits.Contains(cdtuMinuteKx) || FTimeUnits.Contains(cdtuSecondKx);
    TKxLibManager* Manager = GlobalKxLibManager();
    // Without a library manager the time page is allowed; a manager can only switch it off.
    if (Time && (Manager == nullptr || Manager->DateTimeCalendarPickerShowTimeSelectionPage())) {
        FCalendarViewList.push_back(FTimeView);
    }
    FTimeView->ResetGrid();
    const bool Dates =
        FTimeUnits.Contains(cdtuYearKx) || FTimeUnits.Contains(cdtuMonthKx) || FTimeUnits.Contains(cdtuDayKx);
    FPriorPeriodButton->SetVisible(Dates);
    FNextPeriodButton->SetVisible(Dates);
    FDateInfo->SetVisible(Dates);
}

// Takes the first listed view in the order days, months, years, decades, time. Units of year and
// month therefore start on months, and the time page opens first only when no date page is listed.
// When nothing is listed the current view stays.
void TDateTimeCalendarPickerKx::ResetStartCalendarView() {
    TCustomCalendarViewKx* Start = nullptr;
    for (TCustomCalendarViewKx* View :
         {static_cast<TCustomCalendarViewKx*>(FDaysView), static_cast<TCustomCalendarViewKx*>(FMonthsView),
          static_cast<TCustomCalendarViewKx*>(FYearsView), static_cast<TCustomCalendarViewKx*>(FDecadesView),
          static_cast<TCustomCalendarViewKx*>(FTimeView)}) {
        if (std::find(FCalendarViewList.begin(), FCalendarViewList.end(), View) != FCalendarViewList.end()) {
            Start = View;
            break;
        }
    }
    if (Start == nullptr || Start == FCurrentCalendarView) {
        return;
    }
    const bool HadFocus = FCurrentCalendarView->Focused();
    FCurrentCalendarView->SetVisible(false);
    FCurrentCalendarView = Start;
    Start->SetVisible(true);
    if (HadFocus && Start->CanFocus()) {
        Start->SetFocus();
    }
    Start->SetDateTime(FDateTime);
    Start->UpdateCellSizes();
    UpdateTodayInfoVisibility();
}

void TDateTimeCalendarPickerKx::SetInputMethod(TInteractiveInputMethodKx Value) {
    if (Value == FInputMethod) {
        return;
    }
    FInputMethod = Value;
    Invalidate();
    if (FCurrentCalendarView != nullptr) {
        FCurrentCalendarView->Invalidate();
    }
}

void TDateTimeCalendarPickerKx::UpdateTodayInfoVisibility() {
    FTodayInfo->SetVisible(FCurrentCalendarView != nullptr && FCurrentCalendarView->ShowTodayInfo());
    Invalidate();
}

// Switches pages in a fixed order: prepare the pictures, cover the page area with the image
// control, swap the views beneath it, then play the animation and fit the height. A null view or
// the current one is ignored, so asking for the same page twice costs nothing.
void TDateTimeCalendarPickerKx::ShowCalendarView(TCustomCalendarViewKx* View, bool ZoomIn, bool Animated) {
    if (View == nullptr || View == FCurrentCalendarView) {
        return;
    }
    TCustomCalendarViewKx* Old = FCurrentCalendarView;
    if (Animated) {
        // The new view needs its date and cell sizes before Reset is given the two views, as it
        // has not been kept up to date while hidden.
        View->SetDateTime(FDateTime);
        View->UpdateCellSizes();
        FImageTrans->Reset(Old, View);
        FImageTrans->SetTransformTime(300);
        if (ZoomIn) {
            FImageTrans->SetTransformStyle(itsZoomInTransformKx);
            // Zooming in grows out of the old view's selected cell, so the rectangle is taken
            // while that view is still current.
            FImageTrans->SetZoomWinRect(Old->CalcCellRect(Old->Col(), Old->Row()));
        }
        FImageTrans->BringToFront();
        FImageTrans->Show();
    }
    // Hiding the old view would drop the keyboard focus; the new view takes it over.
    const bool HadFocus = Old->Focused();
    Old->SetVisible(false);
    FCurrentCalendarView = View;
    View->SetVisible(true);
    if (HadFocus && View->CanFocus()) {
        View->SetFocus();
    }
    View->SetDateTime(FDateTime);
    View->UpdateCellSizes();
    View->UpdateMousePos();
    UpdateTodayInfoVisibility();
    Repaint();
    if (Animated) {
        // Zooming out shrinks into a cell of the new view, so its rectangle waits until that view
        // has its final date and cell sizes.
        if (!ZoomIn) {
            FImageTrans->SetTransformStyle(itsZoomOutTransformKx);
            FImageTrans->SetZoomWinRect(View->CalcCellRect(View->Col(), View->Row()));
        }
        FImageTrans->AnimatedTransform();
        FImageTrans->Hide();
    }
    int W = 0;
    int H = 0;
    GetPreferredSize(W, H);
    AnimateHeightTo(H);
}

void TDateTimeCalendarPickerKx::SetDateTimeAnimated(TDateTime Value) {
    TCustomCalendarViewKx* View = FCurrentCalendarView;
    if (Value == FDateTime || View == nullptr) {
        return;
    }
    // A date already within the shown period only moves the selection, so it is set without a
    // slide.
    if (View->DateInViewRange(Value)) {
        SetDateTime(Value);
        return;
    }
    // The direction must be worked out before SetDateTime changes the view's date: a later date
    // slides in from the right, an earlier one from the left. Reset also comes first, while the
    // view still shows the old period; the second picture is then painted over with the new one.
    FImageTrans->SetTransformStyle(Value > View->DateTime() ? itsRightToLeftTransformKx : itsLeftToRightTransformKx);
    FImageTrans->Reset(View, View);
    SetDateTime(Value);
    View->PaintTo(FImageTrans->Bitmap2()->Canvas(), 0, 0);
    FImageTrans->SetTransformTime(250);
    FImageTrans->BringToFront();
    FImageTrans->Show();
    FImageTrans->AnimatedTransform();
    FImageTrans->Hide();
    Invalidate();
}

// The current view decides how far one step goes, so the same arrow moves by a different period on
// each kind of page. A current view must exist; WheelStep tests for one before it calls this.
void TDateTimeCalendarPickerKx::ShowNextPeriod(bool Animated) {
    const TDateTime Value = FCurrentCalendarView->GetNextPeriodDate(true, FDateTime);
    Animated ? SetDateTimeAnimated(Value) : SetDateTime(Value);
}

void TDateTimeCalendarPickerKx::ShowPriorPeriod(bool Animated) {
    const TDateTime Value = FCurrentCalendarView->GetNextPeriodDate(false, FDateTime);
    Animated ? SetDateTimeAnimated(Value) : SetDateTime(Value);
}

// Moves the height in steps of 2 pixels, repainting at once each time, and returns only when done.
// From 200 to 205 it sets 200, 202, 204; from 205 to 200 it sets 205, 203, 201. The last SetHeight
// lands on the exact value, which the steps can miss by one.
void TDateTimeCalendarPickerKx::AnimateHeightTo(int NewHeight) {
    int H = Height();
    if (H < NewHeight) {
        while (H < NewHeight) {
            SetHeight(H);
            Repaint();
            H += 2;
        }
    } else {
        do {
            SetHeight(H);
            Repaint();
            H -= 2;
        } while (H > NewHeight);
    }
    SetHeight(NewHeight);
}

// Without a window handle nothing can be measured on the canvas, so the current size is returned
// unchanged. The height always follows the days view, whichever page is shown, so changing pages
// does not ask for a different height. With a text height of 16 and a days view of 150 it is 150 +
// 32 + 24 + 2 = 208.
void TDateTimeCalendarPickerKx::GetPreferredSize(int& AWidth, int& AHeight) {
    AWidth = Width();
    AHeight = Height();
    if (!HandleAllocated()) {
        return;
    }
    const TPickerMetrics M = MeasurePicker(*Canvas(), Font());
    FDaysView->HandleNeeded();
    int W = AWidth;
    int H = AHeight;
    FDaysView->CalcPreferredSize(W, H);
    AWidth = W;
    AHeight = H + 2 * M.H + M.Footer + 2;
}

void TDateTimeCalendarPickerKx::AdjustToPreferredSize() {
    int W = 0;
    int H = 0;
    GetPreferredSize(W, H);
    SetBounds(Left(), Top(), W, H);
}

// Copies the colours anew on every paint, so a change in the global draw style shows at the next
// repaint without any notification. The week-number font is derived again from the picker's font
// for the same reason.
void TDateTimeCalendarPickerKx::RefreshPaintBuffer() {
    TDateTimeCalendarPickerDrawStyleKx& S = *GlobalCalendarPickerDrawStyle();
    TDateTimePickCalendarPaintBufferKx& B = *FPaintBuffer;
    B.HolidayFontColor = S.HolidayFontColor();
    B.HolidayOutsidePeriodFontColor = S.HolidayOutsidePeriodFontColor();
    B.HolidaySelectedFontColor = S.HolidaySelectedFontColor();
    B.HotTrackCellBrushColor = S.HotTrackCellBrushColor();
    B.HotTrackCellFontColor = S.HotTrackCellFontColor();
    B.InsideHorzFrameColor = S.InsideHorzFrameColor();
    B.InsideVertFrameColor = S.InsideVertFrameColor();
    B.NormalCellBrushColor = S.NormalCellBrushColor();
    B.NormalCellFontColor = S.NormalCellFontColor();
    B.OutsidePeriod = S.OutsidePeriodCellFontColor();
    B.SelectedCellBrushColor = S.SelectedCellBrushColor();
    B.SelectedCellFontColor = S.SelectedCellFontColor();
    B.TodayCellFrameColor = S.TodayCellFrameColor();
    S.SetCalendarWeekNoFontData(this, *Font(), *B.CalendarWeekNoFont());
}

void TDateTimeCalendarPickerKx::PeriodButtonDown(TObject* Sender, bool /*TopButton*/, bool& AutoRepeat,
                                                 bool& /*Handled*/) {
    if (Sender == FNextPeriodButton) {
        ShowNextPeriod(true);
    } else {
        ShowPriorPeriod(true);
    }
    // Asks the button to repeat while it is held down, so a long press keeps stepping through
    // periods.
    AutoRepeat = true;
}

void TDateTimeCalendarPickerKx::InfoLabelDown(TObject* Sender, bool /*TopButton*/, bool& /*AutoRepeat*/,
                                              bool& /*Handled*/) {
    if (Sender == FDateInfo) {
        // Passes the same arguments as a downward wheel turn with Ctrl held, so both lead to the
        // same page.
        FCurrentCalendarView->SelectNextView(false, true);
    } else if (Sender == FTodayInfo) {
        // Whole days are compared, so the time of day does not matter. Moving to today keeps the
        // time: 45000.75 becomes 45010.75 when today is 45010. When today is already selected the
        // press is reported as an action instead, since there is no date to change.
        if (Trunc(FDateTime) != Trunc(Date())) {
            SetDateTime(Date() + TimeOf(FDateTime));
        } else {
            NotifyAction(7);
        }
    }
}

void TDateTimeCalendarPickerKx::CreateParams(TCreateParams& Params) {
    TCustomControlKx::CreateParams(Params);
    // Paint fills the whole client area; clipping the children keeps that fill from drawing over
    // the views and labels.
    Params.Style |= WS_CLIPCHILDREN | WS_BORDER;
}

void TDateTimeCalendarPickerKx::CreateWnd() {
    TCustomControlKx::CreateWnd();
    // The preferred size can be measured only once the window exists, so the picker sizes itself
    // here and not in Create.
    AdjustToPreferredSize();
}

void TDateTimeCalendarPickerKx::Paint() {
    RefreshPaintBuffer();
    Canvas()->Brush()->SetColor(StyleServices()->GetSystemColor(clWindow));
    Canvas()->FillRect(ClientRect());
}

void TDateTimeCalendarPickerKx::Resize() {
    TCustomControlKx::Resize();
    // A resize can arrive before there is a window to measure on or before the views are made;
    // there is nothing to lay out then.
    if (!HandleAllocated() || FDaysView == nullptr) {
        return;
    }
    const TPickerMetrics M = MeasurePicker(*Canvas(), Font());
    const int CW = ClientWidth();
    const int CH = ClientHeight();
    // The header takes two text heights and the footer one and a half. With a text height of 16, a
    // margin of 4 and a client area of 300 by 250, the page runs from (4, 32) to (296, 226).
    const TRect Page{M.Margin, 2 * M.H, CW - M.Margin, CH - M.Footer};
    // Hidden views are laid out as well, so each has a window and cell sizes that fit when it is
    // switched to.
    for (TCustomCalendarViewKx* View : FAllViews) {
        View->SetBounds(Page.Left, Page.Top, Page.Right - Page.Left, Page.Bottom - Page.Top);
        View->HandleNeeded();
        View->UpdateCellSizes();
    }
    // The image control gets exactly the page's bounds, so an animation covers the view beneath it
    // and leaves the header and footer visible.
    FImageTrans->SetBounds(Page.Left, Page.Top, Page.Right - Page.Left, Page.Bottom - Page.Top);
    const int C = M.Footer;
    const int W = M.ButtonWidth;
    // Centres the buttons in the header: (32 - 24) / 2 = 4. With buttons 24 wide and a client
    // width of 300, the prior one spans 5 to 29, the date label 29 to 271 and the next one 271 to
    // 295, so they touch without overlapping.
    const int Top = (2 * M.H - C) / 2;
    FPriorPeriodButton->SetBounds(5, Top, W, C);
    FNextPeriodButton->SetBounds(CW - W - 5, Top, W, C);
    FDateInfo->SetBounds(W + 5, Top, CW - 2 * (W + 5), C);
    FTodayInfo->SetBounds(W + 5, CH - M.Footer, CW - 2 * (W + 5), C - 5);
}

void TDateTimeCalendarPickerKx::CancelCurrentViewMode() {
    if (FCurrentCalendarView != nullptr) {
        FCurrentCalendarView->Perform(CM_CANCELMODE, 0, reinterpret_cast<LPARAM>(this));
    }
}

void TDateTimeCalendarPickerKx::WndProc(TMessage& Message) {
    // The inherited handling comes first, so the picker's visibility is already updated when the
    // view's mode is cancelled. That happens on showing and on hiding alike.
    TCustomControlKx::WndProc(Message);
    switch (Message.Msg) {
    case WM_THEMECHANGED:
        Invalidate();
        break;
    case CM_SHOWINGCHANGED:
        CancelCurrentViewMode();
        break;
    default:
        break;
    }
}

void TDateTimeCalendarPickerKx::KeyDown(Word& Key, TShiftState Shift) {
    SetInputMethod(iimKeyboardKx);
    if (FCurrentCalendarView != nullptr) {
        // The key is passed by reference, so the view can consume it by changing it.
        FCurrentCalendarView->KeyDown(Key, Shift);
    }
}

void TDateTimeCalendarPickerKx::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    SetInputMethod(iimMouseKx);
    TCustomControlKx::MouseDown(Button, Shift, X, Y);
    CancelCurrentViewMode();
}

void TDateTimeCalendarPickerKx::MouseMove(TShiftState Shift, int X, int Y) {
    // Windows can send a mouse move when the pointer has not moved, for instance after a window
    // beneath it changes. Comparing positions keeps such a message from taking the input method
    // back from the keyboard.
    if (X != FMousePos.X || Y != FMousePos.Y) {
        FMousePos = TPoint{X, Y};
        SetInputMethod(iimMouseKx);
    }
    TCustomControlKx::MouseMove(Shift, X, Y);
}

bool TDateTimeCalendarPickerKx::DoMouseWheel(TShiftState Shift, int WheelDelta, const TPoint& MousePos) {
    // A fast turn arrives as several notches in one message; only its last step animates.
    FWheelStepsLeft = std::abs(WheelDelta) / WHEEL_DELTA;
    const bool Result = TCustomControlKx::DoMouseWheel(Shift, WheelDelta, MousePos);
    // Clears any steps that were not used up, so that they cannot suppress the animation of a
    // later step.
    FWheelStepsLeft = 0;
    return Result;
}

// Counts down before acting, so the final step sees zero and animates. A delta of 360 starts the
// count at 3: the first two steps see 2 and 1 and jump, the third sees 0 and slides. With Ctrl
// held the wheel changes the page instead of the period.
bool TDateTimeCalendarPickerKx::WheelStep(bool Down, TShiftState Shift) {
    if (FWheelStepsLeft > 0) {
        --FWheelStepsLeft;
    }
    if (FCurrentCalendarView == nullptr) {
        // The turn counts as handled even without a view.
        return true;
    }
    if (Shift.Contains(ssCtrl)) {
        FCurrentCalendarView->SelectNextView(!Down, true);
    } else if (Down) {
        ShowNextPeriod(FWheelStepsLeft == 0);
    } else {
        ShowPriorPeriod(FWheelStepsLeft == 0);
    }
    return true;
}

bool TDateTimeCalendarPickerKx::DoMouseWheelDown(TShiftState Shift, const TPoint& MousePos) {
    bool Handled = false;
    if (OnMouseWheelDown) {
        OnMouseWheelDown(this, Shift, MousePos, Handled);
    }
    // The event handler has the first say: once it sets Handled, the picker's own step is skipped.
    return Handled || WheelStep(true, Shift);
}

bool TDateTimeCalendarPickerKx::DoMouseWheelUp(TShiftState Shift, const TPoint& MousePos) {
    bool Handled = false;
    if (OnMouseWheelUp) {
        OnMouseWheelUp(this, Shift, MousePos, Handled);
    }
    return Handled || WheelStep(false, Shift);
}

} // namespace kx
