// The four date views: decades, years, months and days.
#include "editors/CalendarViewsKx.h"
#include "editors/DateTimeCalendarPickersKx.h"
#include "gridbase/LibManagerKx.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/FloatUtils.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Messages.h"

#include <algorithm>

namespace kx {

namespace {

int YearOfValue(TDateTime Value) {
    Word Y = 0, M = 0, D = 0;
    DecodeDate(Value, Y, M, D);
    return Y;
}

// Fixed is used for both columns and rows. Cols and Rows are totals that include the fixed ones:
// the day view passes 1, 8, 7 for seven days by six weeks plus a heading on each side.
void InitDateGrid(TCustomCalendarViewKx& View, int Fixed, int Cols, int Rows) {
    View.SetFixedColCount(Fixed);
    View.SetFixedRowCount(Fixed);
    View.SetFixedRolColCount(Cols);
    View.SetFixedRolRowCount(Rows);
}

} // namespace

// Changes only the year; month, day and time of day stay. 29 February moves to the 28th when the
// target year is not a leap year, since EncodeDate rejects a day that does not exist: 29 Feb 2024
// recoded to 2025 gives 28 Feb 2025.
TDateTime RecodeYearKeepingDayKx(TDateTime Value, int Year) {
    Word Y = 0, M = 0, D = 0;
    DecodeDate(Value, Y, M, D);
    if (M == 2 && D == 29 && !IsLeapYear(static_cast<Word>(Year))) {
        D = 28;
    }
    return EncodeDate(static_cast<Word>(Year), M, D) + TimeOf(Value);
}

// ---- decades

const TClassRef& TDecadesCalendarViewKx::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TDecadesCalendarViewKx>(u"TDecadesCalendarViewKx", &TCustomCalendarViewKx::StaticClass());
    return Ref;
}

void TDecadesCalendarViewKx::Create(TComponent* AOwner) {
    TCustomCalendarViewKx::Create(AOwner);
    InitDateGrid(*this, 0, 4, 3);
    SetDateTime(Now());
}

// The grid starts one decade before the century of FDate. For 2024 the century is 2000, so cell
// (0, 0) starts at 1990, cell (1, 0) at 2000 and the last cell (3, 2) at 2100.
int TDecadesCalendarViewKx::CellFirstYear(int ACol, int ARow) const {
    const int C = YearOfValue(FDate) / 100 * 100;
    return C + ARow * 40 + ACol * 10 - 10;
}

String TDecadesCalendarViewKx::CellText(int ACol, int ARow) const {
    const int F = CellFirstYear(ACol, ARow);
    return IntToStr(F) + u"-\r\n" + IntToStr(F + 9) + u"  ";
}

void TDecadesCalendarViewKx::PaintCell(int ACol, int ARow, TGridDrawState State, const TRect& ARect) {
    const int Y = YearOfValue(FDate);
    const int F = CellFirstYear(ACol, ARow);
    PaintCellBackground(State, ARect, F <= Y && Y <= F + 9, false);
    // Integer division compares centuries, so just the first and last cells, which belong to the
    // neighbouring centuries, get the outside colour.
    if (F / 100 != Y / 100) {
        Canvas()->Font()->SetColor(FPaintBuffer.OutsidePeriodCellFontColor);
    }
    WriteCellText(ARect, CellText(ACol, ARow));
}

// One cell is ten years, stepped as 120 months; IncMonth shortens the day where the target month
// lacks it, as from 29 February.
void TDecadesCalendarViewKx::StepDateHorz(bool Forward) {
    Calendar()->SetDateTimeAnimated(IncMonth(Calendar()->DateTime(), Forward ? 120 : -120));
}
// One row is four decades, hence 480 months.
void TDecadesCalendarViewKx::StepDateVert(bool Forward) {
    Calendar()->SetDateTimeAnimated(IncMonth(Calendar()->DateTime(), Forward ? 480 : -480));
}
// Covers the hundred years of the century, not the whole grid: with FDate in 2024, a date in 1995
// is out of range although its decade has a cell.
bool TDecadesCalendarViewKx::DateInViewRange(TDateTime ADateTime) {
    const int C = YearOfValue(FDate) / 100 * 100;
    const int Y = YearOfValue(ADateTime);
    return C <= Y && Y < C + 100;
}
String TDecadesCalendarViewKx::GetDateInfoText() {
    const int C = YearOfValue(FDate) / 100 * 100;
    return IntToStr(C) + u"-" + IntToStr(C + 99);
}
TDateTime TDecadesCalendarViewKx::GetNextPeriodDate(bool MoveForward, TDateTime ADateTime) {
    return IncMonth(ADateTime, MoveForward ? 1200 : -1200);
}
// Keeps the last digit of the year: from 2024, the cell starting at 1990 gives 1994. Every cell
// stands for a decade, so the answer is always true.
bool TDecadesCalendarViewKx::TryDateFromCell(const TGridCoord& Cell, TDateTime& ADateTime) {
    ADateTime = RecodeYearKeepingDayKx(FDate, CellFirstYear(Cell.X, Cell.Y) + YearOfValue(FDate) % 10);
    return true;
}

// ---- years

const TClassRef& TYearsCalendarViewKx::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TYearsCalendarViewKx>(u"TYearsCalendarViewKx", &TCustomCalendarViewKx::StaticClass());
    return Ref;
}

void TYearsCalendarViewKx::Create(TComponent* AOwner) {
    TCustomCalendarViewKx::Create(AOwner);
    InitDateGrid(*this, 0, 4, 3);
    SetDateTime(Now());
}

// Starts one year before the decade: for 2024 the cells run from 2019 at (0, 0) to 2030 at (3, 2).
int TYearsCalendarViewKx::CellYear(int ACol, int ARow) const {
    return YearOfValue(FDate) / 10 * 10 + ARow * 4 + ACol - 1;
}

void TYearsCalendarViewKx::PaintCell(int ACol, int ARow, TGridDrawState State, const TRect& ARect) {
    const int Y = YearOfValue(FDate);
    const int CellY = CellYear(ACol, ARow);
    PaintCellBackground(State, ARect, CellY == Y, false);
    // Compares decades, which marks the two border years, such as 2019 and 2030 around the 2020s.
    if (CellY / 10 != Y / 10) {
        Canvas()->Font()->SetColor(FPaintBuffer.OutsidePeriodCellFontColor);
    }
    WriteCellText(ARect, IntToStr(CellY));
}

void TYearsCalendarViewKx::StepDateHorz(bool Forward) {
    Calendar()->SetDateTimeAnimated(IncMonth(Calendar()->DateTime(), Forward ? 12 : -12));
}
// A row holds four years, so moving up or down is 48 months.
void TYearsCalendarViewKx::StepDateVert(bool Forward) {
    Calendar()->SetDateTimeAnimated(IncMonth(Calendar()->DateTime(), Forward ? 48 : -48));
}
// The two border years that the grid shows from other decades do not count as in view.
bool TYearsCalendarViewKx::DateInViewRange(TDateTime ADateTime) {
    const int D = YearOfValue(FDate) / 10 * 10;
    const int Y = YearOfValue(ADateTime);
    return D <= Y && Y < D + 10;
}
String TYearsCalendarViewKx::GetDateInfoText() {
    const int D = YearOfValue(FDate) / 10 * 10;
    return IntToStr(D) + u"-" + IntToStr(D + 9);
}
TDateTime TYearsCalendarViewKx::GetNextPeriodDate(bool MoveForward, TDateTime ADateTime) {
    return IncMonth(ADateTime, MoveForward ? 120 : -120);
}
bool TYearsCalendarViewKx::TryDateFromCell(const TGridCoord& Cell, TDateTime& ADateTime) {
    ADateTime = RecodeYearKeepingDayKx(FDate, CellYear(Cell.X, Cell.Y));
    return true;
}

// ---- months

const TClassRef& TMonthsCalendarViewKx::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TMonthsCalendarViewKx>(u"TMonthsCalendarViewKx", &TCustomCalendarViewKx::StaticClass());
    return Ref;
}

void TMonthsCalendarViewKx::Create(TComponent* AOwner) {
    TCustomCalendarViewKx::Create(AOwner);
    InitDateGrid(*this, 0, 4, 3);
    SetDateTime(Now());
}

void TMonthsCalendarViewKx::PaintCell(int ACol, int ARow, TGridDrawState State, const TRect& ARect) {
    Word Y = 0, M = 0, D = 0;
    DecodeDate(FDate, Y, M, D);
    const int CellM = CellMonth(ACol, ARow);
    PaintCellBackground(State, ARect, CellM == M, false);
    // CellMonth counts from 1, as its comparison with the decoded month shows, while the name
    // array counts from 0.
    WriteCellText(ARect, FormatSettings().ShortMonthNames[CellM - 1]);
}

void TMonthsCalendarViewKx::StepDateHorz(bool Forward) {
    Calendar()->SetDateTimeAnimated(IncMonth(Calendar()->DateTime(), Forward ? 1 : -1));
}
// A row holds four months, so a vertical step from November lands in March of the next year.
void TMonthsCalendarViewKx::StepDateVert(bool Forward) {
    Calendar()->SetDateTimeAnimated(IncMonth(Calendar()->DateTime(), Forward ? 4 : -4));
}
bool TMonthsCalendarViewKx::DateInViewRange(TDateTime ADateTime) {
    return YearOfValue(ADateTime) == YearOfValue(FDate);
}
String TMonthsCalendarViewKx::GetDateInfoText() {
    return IntToStr(YearOfValue(FDate));
}
TDateTime TMonthsCalendarViewKx::GetNextPeriodDate(bool MoveForward, TDateTime ADateTime) {
    return IncMonth(ADateTime, MoveForward ? 12 : -12);
}
// Year and time of day come from FDate. The day is cut to the length of the chosen month, so 31
// January 2024 with the February cell gives 29 February instead of a date EncodeDate would refuse.
bool TMonthsCalendarViewKx::TryDateFromCell(const TGridCoord& Cell, TDateTime& ADateTime) {
    Word Y = 0, M = 0, D = 0;
    DecodeDate(FDate, Y, M, D);
    const Word NewM = static_cast<Word>(CellMonth(Cell.X, Cell.Y));
    ADateTime = EncodeDate(Y, NewM, std::min(D, DaysInAMonth(Y, NewM))) + TimeOf(FDate);
    return true;
}

// ---- days

const TClassRef& TDaysCalendarViewDayInfoItem::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TDaysCalendarViewDayInfoItem>(u"TDaysCalendarViewDayInfoItem", &TPersistent::StaticClass());
    return Ref;
}

const TClassRef& TDaysCalendarViewKx::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TDaysCalendarViewKx>(u"TDaysCalendarViewKx", &TCustomCalendarViewKx::StaticClass());
    return Ref;
}

void TDaysCalendarViewKx::Create(TComponent* AOwner) {
    TCustomCalendarViewKx::Create(AOwner);
    // Column 0 holds the week numbers and row 0 the day names; the other 7 by 6 cells match the 42
    // day items created below.
    InitDateGrid(*this, 1, 8, 7);
    FFirstWeekDayNum = 0;
    // The items exist before the first value arrives, which fills them.
    for (int K = 0; K < 42; ++K) {
        FDatesInfoList.push_back(NewDayInfoItem());
    }
    ReadFirstWeekDay();
    SetDateTime(Now());
}

// The view owns the items even though the calendar creates them, so it frees them here, before the
// base class is torn down.
void TDaysCalendarViewKx::Destroy() {
    for (TDaysCalendarViewDayInfoItem* Item : FDatesInfoList) {
        Item->Free();
    }
    FDatesInfoList.clear();
    TCustomCalendarViewKx::Destroy();
}

// Create calls this 42 times, so Calendar() must already give a usable object while the view is
// being created.
TDaysCalendarViewDayInfoItem* TDaysCalendarViewKx::NewDayInfoItem() {
    return Calendar()->NewDayInfoItem();
}

// Takes the first day of the week from the format settings, 0 for Monday to 6 for Sunday. A
// changed value moves FStartDate but does not refill the day items, so callers follow up with a
// date update.
void TDaysCalendarViewKx::ReadFirstWeekDay() {
    const int Value = FormatSettings().FirstDayOfWeek;
    if (Value != FFirstWeekDayNum) {
        FFirstWeekDayNum = Value;
        FStartDate = CalcStartDate(FDate);
    }
    Invalidate();
}

// Finds the date shown in the first day cell. DayOfWeek counts from Sunday = 1, so the remainder
// is the number of days since Monday. 1 May 2024 is a Wednesday: (4 + 5) % 7 is 2, giving Monday
// 29 April; with Sunday first (6) the result is 29 April + 6 - 7, Sunday 28 April.
TDateTime TDaysCalendarViewKx::CalcStartDate(TDateTime A) const {
    Word Y = 0, M = 0, D = 0;
    DecodeDate(A, Y, M, D);
    const TDateTime First = EncodeDate(Y, M, 1);
    const TDateTime Monday = First - (DayOfWeek(First) + 5) % 7;
    return FFirstWeekDayNum == 0 ? Monday : Monday + FFirstWeekDayNum - 7;
}

void TDaysCalendarViewKx::DateTimeChanged() {
    Invalidate();
    // FStartDate has to be renewed before the items are filled, because item K describes the day
    // FStartDate + K.
    FStartDate = CalcStartDate(FDate);
    UpdateDayInfoItems();
}

void TDaysCalendarViewKx::UpdateDayInfoItems() {
    for (int K = 0; K < static_cast<int>(FDatesInfoList.size()); ++K) {
        Calendar()->FillDayInfoItem(FDatesInfoList[K], FStartDate + K);
    }
}

// The base class handles the message first. DateTimeChanged then runs even if the first weekday
// stayed the same, so the day items are refilled after a settings or style change.
void TDaysCalendarViewKx::WndProc(TMessage& Message) {
    TCustomCalendarViewKx::WndProc(Message);
    if (Message.Msg == WM_SETTINGCHANGE || Message.Msg == CM_STYLECHANGED) {
        ReadFirstWeekDay();
        DateTimeChanged();
        Invalidate();
    }
}

// Maps a day column (1..7) to a day number with Sunday = 1. With Monday first, column 1 gives 2
// and column 7 gives 8, wrapped to 1. The largest sum is 7 + 6 + 1 = 14, so one subtraction of 7
// is enough.
int TDaysCalendarViewKx::TitleDayIndex(int ACol) const {
    int D = ACol + FFirstWeekDayNum + 1;
    return D > 7 ? D - 7 : D;
}

void TDaysCalendarViewKx::UpdateCellSizes() {
    // The widths are measured on the canvas, which needs a window handle.
    if (!HandleAllocated()) {
        return;
    }
    UpdatePaintColors();
    Canvas()->Font()->Assign(Font());
    const int W0 = Canvas()->TextWidth(u"000");
    SetColWidthAt(0, W0);
    const int Rest = ClientWidth() - W0;
    // Columns 1 to 7 share the rest; the remainder goes to the columns whose index is below it.
    for (int I = 1; I <= 7; ++I) {
        // Rest is negative when the client area is narrower than the week number column; the clamp
        // then keeps the widths at zero.
        SetColWidthAt(I, std::max(Rest / 7 + (I < Rest % 7 ? 1 : 0), 0));
    }
    SpreadEvenly(false, 0, FixedRolRowCount(), ClientHeight());
}

// Without a handle both sizes keep the values the caller passed in. Otherwise the width is eight
// equal columns, each wide enough for four digits and for the longest short day name with a blank
// on either side.
void TDaysCalendarViewKx::CalcPreferredSize(int& AWidth, int& AHeight) {
    if (!HandleAllocated()) {
        return;
    }
    TCanvas& C = *Canvas();
    C.Font()->Assign(Font());
    AHeight = C.TextHeight(u"Wg") * FixedRolRowCount();
    int CellW = C.TextWidth(u"0000");
    for (const String& Name : FormatSettings().ShortDayNames) {
        CellW = std::max(CellW, C.TextWidth(Name) + 2 * C.TextWidth(u" "));
    }
    AWidth = FixedRolColCount() * CellW;
}

void TDaysCalendarViewKx::PaintCell(int ACol, int ARow, TGridDrawState State, const TRect& ARect) {
    // The row is tested first, so the corner cell goes to the title painter, which only fills its
    // background.
    if (ARow == 0) {
        PaintWeekDayTitleCell(ACol, ARow, ARect, State);
    } else if (ACol == 0) {
        PaintWeekNoCell(ACol, ARow, ARect, State);
    } else {
        PaintDayCell(ACol, ARow, ARect, State);
    }
}

void TDaysCalendarViewKx::PaintDayCell(int ACol, int ARow, const TRect& ARect, TGridDrawState State) {
    const TDateTime Day = CellDate(ACol, ARow);
    // Both sides are cut to whole days, because FDate and Now() carry a time of day that would
    // spoil the comparison.
    const bool Selected = Trunc(Day) == Trunc(FDate);
    const bool Today = Trunc(Day) == Trunc(Now());
    const TCalendarViewDrawStateKx S = PaintCellBackground(State, ARect, Selected, Today);
    Word Y = 0, M = 0, D = 0, CellY = 0, CellM = 0;
    DecodeDate(FDate, Y, M, D);
    // D is overwritten on purpose: from here on only the year and month of FDate matter.
    DecodeDate(Day, CellY, CellM, D);
    const bool InMonth = CellY == Y && CellM == M;
    // Same numbering as in UpdateDayInfoItems: the first day cell (1, 1) is item 0 and the last,
    // (7, 6), is item 41.
    const int K = (ARow - 1) * 7 + (ACol - 1);
    // The holiday colours go before the outside-month colour, and among them selection goes before
    // the month test, so a selected holiday stays marked in either case.
    if (GlobalKxLibManager()->DateTimeCalendarPickerHighlightHolidays() && FDatesInfoList[K]->IsHoliday()) {
        Canvas()->Font()->SetColor(S.Contains(cvdsSelectedKx) ? FPaintBuffer.HolidaySelectedFontColor
                                   : InMonth                  ? FPaintBuffer.HolidayFontColor
                                                              : FPaintBuffer.HolidayOutsidePeriodFontColor);
    } else if (!InMonth) {
        Canvas()->Font()->SetColor(FPaintBuffer.OutsidePeriodCellFontColor);
    }
    WriteCellText(ARect, FormatDateTime(u"D", Day));
}

void TDaysCalendarViewKx::PaintWeekDayTitleCell(int ACol, int ARow, const TRect& ARect, TGridDrawState State) {
    TCanvas& C = *Canvas();
    C.Font()->Assign(Font());
    C.Brush()->SetColor(FPaintBuffer.NormalCellBrushColor);
    C.Font()->SetColor(FPaintBuffer.NormalCellFontColor);
    C.FillRect(ARect);
    if (ACol == 0) {
        return;
    }
    // The line under the titles is drawn cell by cell and shortened only at its two outer ends: in
    // cells 40 pixels wide it starts 6 pixels into column 1 and stops 6 pixels short in the last
    // column.
    const int Indent = RoundHalfEvenKx((ARect.Right - ARect.Left) * 0.15);
    C.Pen()->SetColor(FPaintBuffer.InsideHorzFrameColor);
    C.MoveTo(ARect.Left + (ACol == 1 ? Indent : 0), ARect.Bottom - 1);
    C.LineTo(ARect.Right - (ACol == FixedRolColCount() - 1 ? Indent : 0), ARect.Bottom - 1);
    TRect R = ARect;
    // Leaves the bottom pixel row to the line, so the text does not share it.
    R.Bottom -= 1;
    const int D = TitleDayIndex(ACol);
    // Converts from Sunday = 1 to the Monday = 0 count of TWeekDayKx: Monday 2 becomes 0, Saturday
    // 7 becomes 5, and Sunday 1 gives -1 and is moved to 6.
    int WeekDay = D - 2;
    if (WeekDay < 0) {
        WeekDay = D + 5;
    }
    if (GlobalKxLibManager()->DateTimeCalendarPickerHighlightHolidays() &&
        !GlobalKxLibManager()->WeekWorkingDays().Contains(static_cast<TWeekDayKx>(WeekDay))) {
        C.Font()->SetColor(FPaintBuffer.HolidayFontColor);
    }
    WriteCellText(R, FormatSettings().ShortDayNames[D - 1]);
}

void TDaysCalendarViewKx::PaintWeekNoCell(int ACol, int ARow, const TRect& ARect, TGridDrawState State) {
    TCanvas& C = *Canvas();
    C.Brush()->SetColor(FPaintBuffer.NormalCellBrushColor);
    C.FillRect(ARect);
    // As with the title line, only the outer ends are shortened, here by a quarter of the cell: 5
    // pixels at the top of the first week and the bottom of the last when rows are 20 pixels high.
    const int Indent = RoundHalfEvenKx((ARect.Bottom - ARect.Top) * 0.25);
    C.Pen()->SetColor(FPaintBuffer.InsideVertFrameColor);
    C.MoveTo(ARect.Right - 1, ARect.Top + (ARow == 1 ? Indent : 0));
    C.LineTo(ARect.Right - 1, ARect.Bottom - (ARow == FixedRolRowCount() - 1 ? Indent : 0));
    TRect R = ARect;
    R.Right -= 1;
    // Assign replaces the whole font, colour included, so the colour has to be set after it.
    C.Font()->Assign(Calendar()->PaintBuffer()->CalendarWeekNoFont());
    C.Font()->SetColor(FPaintBuffer.NormalCellFontColor);
    // The number comes from the first day of the row: FStartDate for row 1, seven days later for
    // row 2, and so on.
    WriteCellText(R, IntToStr(WeekOfTheYear(FStartDate + (ARow - 1) * 7)));
}

void TDaysCalendarViewKx::StepDateHorz(bool Forward) {
    Calendar()->SetDateTimeAnimated(Calendar()->DateTime() + (Forward ? 1 : -1));
}
// A row is one week, so a vertical step keeps the weekday.
void TDaysCalendarViewKx::StepDateVert(bool Forward) {
    Calendar()->SetDateTimeAnimated(Calendar()->DateTime() + (Forward ? 7 : -7));
}
// Year and month must both match; days of the neighbouring months count as out of view even while
// they have cells in the grid.
bool TDaysCalendarViewKx::DateInViewRange(TDateTime ADateTime) {
    Word Y1 = 0, M1 = 0, D1 = 0, Y2 = 0, M2 = 0, D2 = 0;
    DecodeDate(FDate, Y1, M1, D1);
    DecodeDate(ADateTime, Y2, M2, D2);
    return Y1 == Y2 && M1 == M2;
}
String TDaysCalendarViewKx::GetDateInfoText() {
    return FormatDateTime(u"MMMM YYYY", FDate);
}
// IncMonth keeps the day where it can and otherwise uses the last day of the month: one month
// after 31 January 2024 is 29 February.
TDateTime TDaysCalendarViewKx::GetNextPeriodDate(bool MoveForward, TDateTime ADateTime) {
    return IncMonth(ADateTime, MoveForward ? 1 : -1);
}
// The title row and week number column stand for no date, so they return false with ADateTime set
// to the current FDate. For a day cell the date part comes from the cell and the time of day from
// FDate.
bool TDaysCalendarViewKx::TryDateFromCell(const TGridCoord& Cell, TDateTime& ADateTime) {
    ADateTime = FDate;
    if (Cell.X <= 0 || Cell.Y <= 0) {
        return false;
    }
    ADateTime = Trunc(CellDate(Cell.X, Cell.Y)) + TimeOf(FDate);
    return true;
}

} // namespace kx
