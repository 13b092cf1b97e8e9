/*
 * Implements the picker pages that set one time field from a grid of cells: hours in 24- or
 * 12-hour form, minutes and seconds. A page paints from FDate, and TryDateFromCell turns a cell
 * into a full date and time by replacing one field and keeping the rest. Arrow steps start from
 * the calendar's current value instead and hand the result back through SetDateTimeAnimated. The
 * seconds page reuses the minutes page's grid and painting through the virtual FieldOf, WithField
 * and StepAndSnap. Clicks and Enter lead back to the time panel, or from an hour page on to the
 * next field's page.
 */
#include "editors/TimePagesKx.h"

#include "editors/DateTimeCalendarPickersKx.h"
#include "editors/TimePanelKx.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/FloatUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Messages.h"

#include <cmath>

namespace kx {

namespace {

constexpr double MsPerDay = 86400000.0;

struct TTimeParts {
    TDateTime Day = 0;
    Word H = 0, N = 0, S = 0, Ms = 0;
};

// Splits a value into its day and time fields, so that a caller can replace one field and hand the
// rest to Join unchanged.
TTimeParts Split(TDateTime Value) {
    TTimeParts P;
    P.Day = DateOf(Value);
    DecodeTime(Value, P.H, P.N, P.S, P.Ms);
    return P;
}

// The day plus a time of day in milliseconds; a time of 24 hours or more carries into the next day.
TDateTime Join(TDateTime Day, Int64 TimeMs) {
    // The sum is made in whole milliseconds, not in fractions of a day, so repeated edits gather
    // no rounding error. The carry needs no code of its own: a day plus 24:00:00 is simply the
    // next day at 00:00:00.
    const TTimeStamp Stamp = MSecsToTimeStamp(TimeStampToMSecs(DateTimeToTimeStamp(Day)) + TimeMs);
    return TimeStampToDateTime(Stamp);
}

// Fields may exceed their usual range: minute 60 counts as one more hour, which the snapping
// functions rely on. The Int64 cast comes first so that the whole product is computed in 64 bits.
Int64 PartsMs(int H, int N, int S, int Ms) {
    return ((Int64(H) * 60 + N) * 60 + S) * 1000 + Ms;
}

// Adds a signed number of milliseconds with the same integer arithmetic as Join, carrying over
// midnight in either direction.
TDateTime IncMs(TDateTime Value, Int64 Ms) {
    return TimeStampToDateTime(MSecsToTimeStamp(TimeStampToMSecs(DateTimeToTimeStamp(Value)) + Ms));
}

} // namespace

// The milliseconds come from Value itself, so callers that split off only hour, minute and second
// do not lose them.
TDateTime WithTimeOfDayKx(TDateTime Value, int Hour, int Min, int Sec) {
    const TTimeParts P = Split(Value);
    return Join(P.Day, PartsMs(Hour, Min, Sec, P.Ms));
}

TDateTime SnapMinuteToStepKx(TDateTime Value) {
    const TTimeParts P = Split(Value);
    // Minute 57 gives 11.4, rounded to 11, so 55; minute 58 gives 11.6, rounded to 12, so 60. Join
    // turns that 60 into the next hour: 10:58:20 becomes 11:00:20, and 23:58 becomes midnight of
    // the next day.
    const int N = 5 * static_cast<int>(std::lround(P.N / 5.0));
    return Join(P.Day, PartsMs(P.H, N, P.S, P.Ms));
}

TDateTime SnapSecondToStepKx(TDateTime Value) {
    const TTimeParts P = Split(Value);
    // The same rounding for seconds: 10:59:58 becomes 11:00:00, with the carry running through the
    // minute into the hour.
    const int S = 5 * static_cast<int>(std::lround(P.S / 5.0));
    return Join(P.Day, PartsMs(P.H, P.N, S, P.Ms));
}

// ---- the common base

const TClassRef& TTimeUnitCalendarViewKx::StaticClass() {
    // Built on the first call and shared afterwards. Passing the parent's reference links the
    // class to its base, so each class here must name its direct parent.
    static const TClassRef Ref =
        MakeClassRef<TTimeUnitCalendarViewKx>(u"TTimeUnitCalendarViewKx", &TCustomCalendarViewKx::StaticClass());
    return Ref;
}

void TTimeUnitCalendarViewKx::Create(TComponent* AOwner) {
    TCustomCalendarViewKx::Create(AOwner);
    // The pages choose the next view themselves in DoCellMouseClick.
    SetSelectNextViewOnClick(false);
}

// The second argument is false on the way back to the panel and true where a page is opened; the
// third asks for animation.
void TTimeUnitCalendarViewKx::ReturnToPanel() {
    Calendar()->ShowCalendarView(Calendar()->TimeView(), false, true);
}

bool TTimeUnitCalendarViewKx::SelectNextView(bool ZoomIn, bool Animated) {
    if (ZoomIn) {
        return false;
    }
    Calendar()->ShowCalendarView(Calendar()->TimeView(), false, Animated);
    return true;
}

void TTimeUnitCalendarViewKx::KeyDown(Word& Key, TShiftState Shift) {
    // Keys other than Enter keep the inherited handling, with Key left for it to read.
    if (Key != VK_RETURN) {
        TCustomCalendarViewKx::KeyDown(Key, Shift);
        return;
    }
    // The panel highlights its active region only in keyboard mode, so the mode is set before the
    // panel is shown.
    Calendar()->SetInputMethod(iimKeyboardKx);
    TTimeCalendarViewKx* Panel = Calendar()->TimeView();
    Calendar()->ShowCalendarView(Panel, false, true);
    // Plain Enter goes on to the next field, for example from hours to minutes; with Ctrl the
    // panel keeps the region it had.
    if (!Shift.Contains(ssCtrl)) {
        Panel->MoveActiveRegion(true);
    }
    // A zero key marks the key press as used up.
    Key = 0;
}

// ---- 24-hour page

const TClassRef& THours24CalendarViewKx::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<THours24CalendarViewKx>(u"THours24CalendarViewKx", &TTimeUnitCalendarViewKx::StaticClass());
    return Ref;
}

void THours24CalendarViewKx::Create(TComponent* AOwner) {
    TTimeUnitCalendarViewKx::Create(AOwner);
    SetFixedColCount(0);
    SetFixedRowCount(0);
    // Eight columns by three rows give the 24 hours that CellHour numbers row by row: column 7 of
    // row 2 is 2 * 8 + 7 = 23. Changing the grid means changing CellHour and StepDateVert too.
    SetFixedRolColCount(8);
    SetFixedRolRowCount(3);
    SetDateTime(Now());
}

String THours24CalendarViewKx::HourText(int Hour) const {
    return IntToStr(Hour);
}

void THours24CalendarViewKx::PaintCell(int ACol, int ARow, TGridDrawState State, const TRect& ARect) {
    const int Hour = CellHour(ACol, ARow);
    PaintCellBackground(State, ARect, Hour == Split(FDate).H, false);
    WriteCellText(ARect, HourText(Hour));
}

void THours24CalendarViewKx::StepDateHorz(bool Forward) {
    // One hour is one cell. Past the end of a row the step lands on the next row, and past 23 it
    // moves to the next day.
    Calendar()->SetDateTimeAnimated(IncMs(Calendar()->DateTime(), (Forward ? 60 : -60) * 60000LL));
}
void THours24CalendarViewKx::StepDateVert(bool Forward) {
    // 480 minutes are eight hours, one row of this grid. From 20:00 a step down gives 04:00 on the
    // next day.
    Calendar()->SetDateTimeAnimated(IncMs(Calendar()->DateTime(), (Forward ? 480 : -480) * 60000LL));
}
// The page covers one day, so a value on another day is out of view. GetNextPeriodDate moves by
// the same span.
bool THours24CalendarViewKx::DateInViewRange(TDateTime ADateTime) {
    return DateOf(ADateTime) == DateOf(FDate);
}
String THours24CalendarViewKx::GetDateInfoText() {
    return DateToStr(FDate);
}
TDateTime THours24CalendarViewKx::GetNextPeriodDate(bool MoveForward, TDateTime ADateTime) {
    return IncMs(ADateTime, (MoveForward ? 24 : -24) * 3600000LL);
}
bool THours24CalendarViewKx::TryDateFromCell(const TGridCoord& Cell, TDateTime& ADateTime) {
    // The output is set even when the cell is a caption and the result is false; it then holds the
    // current date unchanged.
    ADateTime = FDate;
    const int Hour = CellHour(Cell.X, Cell.Y);
    if (Hour < 0) {
        return false;
    }
    const TTimeParts P = Split(FDate);
    ADateTime = Join(P.Day, PartsMs(Hour, P.N, P.S, P.Ms));
    return true;
}

void THours24CalendarViewKx::DoCellMouseClick(const TGridCoord& Cell, TMouseButton Button, TShiftState Shift,
                                              const TRect& ACellRect, const TPoint& ClientPoint,
                                              const TPoint& InCellPoint) {
    TTimeUnitCalendarViewKx::DoCellMouseClick(Cell, Button, Shift, ACellRect, ClientPoint, InCellPoint);
    const TCalendarDateTimeUnitsKx Units = Calendar()->TimeUnits();
    // With hour and minute but no second, a left click goes straight on to the minutes page. With
    // other units, as with a right click, it goes back to the panel.
    if (Button == mbLeft && Units.Contains(cdtuMinuteKx) && !Units.Contains(cdtuSecondKx)) {
        Calendar()->ShowCalendarView(Calendar()->MinutesView(), true, true);
    } else if (Button == mbLeft || Button == mbRight) {
        ReturnToPanel();
    }
}

// ---- 12-hour page

const TClassRef& THours12CalendarViewKx::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<THours12CalendarViewKx>(u"THours12CalendarViewKx", &THours24CalendarViewKx::StaticClass());
    return Ref;
}

void THours12CalendarViewKx::Create(TComponent* AOwner) {
    THours24CalendarViewKx::Create(AOwner);
    // Six columns by six rows: row 0 is the AM caption, rows 1 and 2 hold hours 0 to 11, row 3 is
    // the PM caption, rows 4 and 5 hold hours 12 to 23.
    SetFixedRolColCount(6);
    SetFixedRolRowCount(6);
}

// The result is an hour of the 24-hour day, whatever the cell shows. Column 2 of row 5 gives 12 +
// 6 + 2 = 20, which HourText writes as 8. Caption rows give -1, which TryDateFromCell rejects.
int THours12CalendarViewKx::CellHour(int ACol, int ARow) const {
    if (ARow == 1 || ARow == 2) {
        return (ARow - 1) * 6 + ACol;
    }
    if (ARow == 4 || ARow == 5) {
        return 12 + (ARow - 4) * 6 + ACol;
    }
    return -1;
}

String THours12CalendarViewKx::HourText(int Hour) const {
    // Hours 0 and 12 both read 12, since a 12-hour clock has no 0; hour 13 reads 1.
    return IntToStr(Hour % 12 == 0 ? 12 : Hour % 12);
}

void THours12CalendarViewKx::StepDateVert(bool Forward) {
    // Six hours are one row of hours. The step passes over the PM caption: 08:00 in row 2 leads to
    // 14:00 in row 4, in the same column.
    Calendar()->SetDateTimeAnimated(IncMs(Calendar()->DateTime(), (Forward ? 360 : -360) * 60000LL));
}

void THours12CalendarViewKx::Paint() {
    // The flags hold for one paint, so they are cleared before the inherited Paint calls
    // PaintCell; left set, they would keep a caption from being drawn by columns 1 to 5.
    FRow0Drawn = false;
    FRow3Drawn = false;
    THours24CalendarViewKx::Paint();
}

void THours12CalendarViewKx::PaintCaption(int ARow) {
    TRect R = CalcCellRect(0, ARow);
    // The rectangle is stretched from the first column to the last, so the text is placed in the
    // full row, not in one cell.
    R.Right = CalcCellRect(FixedRolColCount() - 1, ARow).Right;
    TCanvas& C = *Canvas();
    C.Font()->Assign(Font());
    SetCellCanvasColors(false, false);
    C.FillRect(R);
    WriteCellText(R, ARow == 0 ? u"AM" : u"PM");
    (ARow == 0 ? FRow0Drawn : FRow3Drawn) = true;
}

void THours12CalendarViewKx::PaintCell(int ACol, int ARow, TGridDrawState State, const TRect& ARect) {
    if (ARow != 0 && ARow != 3) {
        THours24CalendarViewKx::PaintCell(ACol, ARow, State, ARect);
        return;
    }
    // A caption spans its whole row; whichever of its cells paints first draws it once.
    const bool Drawn = ARow == 0 ? FRow0Drawn : FRow3Drawn;
    // Column 0 draws the caption whatever the flag says; the other columns draw it while the flag
    // is still clear, which covers a paint that does not reach column 0.
    if (ACol == 0 || !Drawn) {
        PaintCaption(ARow);
    }
}

void THours12CalendarViewKx::DoCellMouseClick(const TGridCoord& Cell, TMouseButton Button, TShiftState Shift,
                                              const TRect& ACellRect, const TPoint& ClientPoint,
                                              const TPoint& InCellPoint) {
    // The 24-hour handling runs in full first; when both pick a page, the second decides.
    THours24CalendarViewKx::DoCellMouseClick(Cell, Button, Shift, ACellRect, ClientPoint, InCellPoint);
    const TCalendarDateTimeUnitsKx Units = Calendar()->TimeUnits();
    // With hour, minute and second, the inherited handler goes back to the panel and this branch
    // then opens the minutes page. With hour and second it opens the seconds page.
    if (Button == mbLeft && CellHour(Cell.X, Cell.Y) >= 0) {
        if (Units.Contains(cdtuMinuteKx)) {
            Calendar()->ShowCalendarView(Calendar()->MinutesView(), true, true);
        } else if (Units.Contains(cdtuSecondKx)) {
            Calendar()->ShowCalendarView(Calendar()->SecondsView(), true, true);
        } else {
            ReturnToPanel();
        }
    } else if (Button == mbRight) {
        ReturnToPanel();
    }
}

// ---- minutes page

const TClassRef& TMinutesCalendarViewKx::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TMinutesCalendarViewKx>(u"TMinutesCalendarViewKx", &TTimeUnitCalendarViewKx::StaticClass());
    return Ref;
}

void TMinutesCalendarViewKx::Create(TComponent* AOwner) {
    TTimeUnitCalendarViewKx::Create(AOwner);
    SetFixedColCount(0);
    SetFixedRowCount(0);
    // Four columns by three rows in steps of five: CellValue gives 0 for the first cell and (2 * 4
    // + 3) * 5 = 55 for the last.
    SetFixedRolColCount(4);
    SetFixedRolRowCount(3);
    SetDateTime(Now());
}

int TMinutesCalendarViewKx::FieldOf(TDateTime Value) const {
    return Split(Value).N;
}

TDateTime TMinutesCalendarViewKx::WithField(TDateTime Value, int Field) const {
    const TTimeParts P = Split(Value);
    return Join(P.Day, PartsMs(P.H, Field, P.S, P.Ms));
}

// Steps first and snaps after, so the result lies on a cell of the page: 10:07 plus 5 is 10:12,
// snapped to 10:10, and 10:58 plus 5 is 11:03, snapped to 11:05.
TDateTime TMinutesCalendarViewKx::StepAndSnap(TDateTime Value, int Units) const {
    return SnapMinuteToStepKx(IncMs(Value, Units * 60000LL));
}

void TMinutesCalendarViewKx::PaintCell(int ACol, int ARow, TGridDrawState State, const TRect& ARect) {
    const int V = CellValue(ACol, ARow);
    // The comparison is exact, so a minute such as 7, which has no cell, marks none. FieldOf is
    // virtual, so the seconds page paints through here too.
    PaintCellBackground(State, ARect, V == FieldOf(FDate), false);
    WriteCellText(ARect, FormatFloat(u"00", V));
}

void TMinutesCalendarViewKx::StepDateHorz(bool Forward) {
    Calendar()->SetDateTimeAnimated(StepAndSnap(Calendar()->DateTime(), Forward ? 5 : -5));
}
void TMinutesCalendarViewKx::StepDateVert(bool Forward) {
    // Twenty units are four cells of five, one row. The seconds page inherits both steps and
    // counts them in seconds through its StepAndSnap.
    Calendar()->SetDateTimeAnimated(StepAndSnap(Calendar()->DateTime(), Forward ? 20 : -20));
}
bool TMinutesCalendarViewKx::DateInViewRange(TDateTime ADateTime) {
    return DateOf(ADateTime) == DateOf(FDate) && Split(ADateTime).H == Split(FDate).H;
}
String TMinutesCalendarViewKx::GetDateInfoText() {
    // The bracketed M stands outside the format string, where it would be read as a format code.
    return DateToStr(FDate) + u" " + FormatDateTime(u"HH", FDate) + u":(M)";
}
TDateTime TMinutesCalendarViewKx::GetNextPeriodDate(bool MoveForward, TDateTime ADateTime) {
    return IncMs(ADateTime, (MoveForward ? 60 : -60) * 60000LL);
}
bool TMinutesCalendarViewKx::TryDateFromCell(const TGridCoord& Cell, TDateTime& ADateTime) {
    // Each cell has a value here, so there is no failing case. WithField keeps the other fields,
    // seconds included on the minutes page.
    ADateTime = WithField(FDate, CellValue(Cell.X, Cell.Y));
    return true;
}

void TMinutesCalendarViewKx::DoCellMouseClick(const TGridCoord& Cell, TMouseButton Button, TShiftState Shift,
                                              const TRect& ACellRect, const TPoint& ClientPoint,
                                              const TPoint& InCellPoint) {
    TTimeUnitCalendarViewKx::DoCellMouseClick(Cell, Button, Shift, ACellRect, ClientPoint, InCellPoint);
    if (Button == mbLeft || Button == mbRight) {
        ReturnToPanel();
    }
}

// ---- seconds page

const TClassRef& TSecondsCalendarViewKx::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TSecondsCalendarViewKx>(u"TSecondsCalendarViewKx", &TMinutesCalendarViewKx::StaticClass());
    return Ref;
}

int TSecondsCalendarViewKx::FieldOf(TDateTime Value) const {
    return Split(Value).S;
}

TDateTime TSecondsCalendarViewKx::WithField(TDateTime Value, int Field) const {
    const TTimeParts P = Split(Value);
    return Join(P.Day, PartsMs(P.H, P.N, Field, P.Ms));
}

// Units are seconds here, so the inherited steps move by 5 and 20 seconds.
TDateTime TSecondsCalendarViewKx::StepAndSnap(TDateTime Value, int Units) const {
    return SnapSecondToStepKx(IncMs(Value, Units * 1000LL));
}

// The page covers one minute: day, hour and minute must all match. GetNextPeriodDate moves by
// those 60 seconds.
bool TSecondsCalendarViewKx::DateInViewRange(TDateTime ADateTime) {
    const TTimeParts A = Split(ADateTime);
    const TTimeParts B = Split(FDate);
    return A.Day == B.Day && A.H == B.H && A.N == B.N;
}
String TSecondsCalendarViewKx::GetDateInfoText() {
    // NN is the minute in this format language; MM on its own would be the month.
    return DateToStr(FDate) + u" " + FormatDateTime(u"HH:NN", FDate) + u":(S)";
}
TDateTime TSecondsCalendarViewKx::GetNextPeriodDate(bool MoveForward, TDateTime ADateTime) {
    return IncMs(ADateTime, (MoveForward ? 60 : -60) * 1000LL);
}

// The button is not tested, so any button leads back to the panel, unlike on the minutes page.
void TSecondsCalendarViewKx::DoCellMouseClick(const TGridCoord& /*Cell*/, TMouseButton /*Button*/,
                                              TShiftState /*Shift*/, const TRect& /*ACellRect*/,
                                              const TPoint& /*ClientPoint*/, const TPoint& /*InCellPoint*/) {
    // Replaces the inherited handling: no cell-click event on this page.
    ReturnToPanel();
}

} // namespace kx
