/*
 * Implements the time panel: a grid with a column for each time field in use, an up arrow above
 * and a down arrow below each value, and an OK button. ResetGrid turns the calendar's time units
 * and the clock format into column types, the OK column and the list of active regions, and the
 * painting, mouse and keyboard code all read those. Edits are computed from FDate and sent to the
 * calendar through SetDateTime. Choosing a value, by click or Enter, opens the page for that
 * field, which later leads back here. A timer repeats a step while an arrow is held.
 */
#include "editors/TimePanelKx.h"

#include "editors/DateTimeCalendarPickersKx.h"
#include "editors/TimePagesKx.h"
#include "gridbase/ValueRoutinesKx.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/FloatUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Themes.h"
#include "platform/ui/Timer.h"

#include <algorithm>

namespace kx {

namespace {

// The column layouts of the panel. The layouts without the hour are this panel's own: the minute
// and second fields sit where the 24-hour clock puts its fields.
enum TPanelLayout { plNone = -1, plHourMinuteSecond, plHourMinute, plHour, plMinuteSecond, plMinute, plSecond };

// Short names for the column lists in ResetGrid, which read from left to right as the panel does.
constexpr auto B = tcvctBlankKx;
constexpr auto Hr = tcvctHourKx;
constexpr auto Mi = tcvctMinuteKx;
constexpr auto Se = tcvctSecondKx;
constexpr auto Ap = tcvctAmPmKx;
constexpr auto Co = tcvctColonKx;

// Milliseconds are dropped here, but the increment methods do not lose them, as WithTimeOfDayKx
// takes them from the original value.
void SplitTime(TDateTime Value, Word& H, Word& N, Word& S) {
    Word Ms = 0;
    DecodeTime(Value, H, N, S, Ms);
}

} // namespace

const TClassRef& TTimeCalendarViewKx::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TTimeCalendarViewKx>(u"TTimeCalendarViewKx", &TCustomCalendarViewKx::StaticClass());
    return Ref;
}

void TTimeCalendarViewKx::Create(TComponent* AOwner) {
    TCustomCalendarViewKx::Create(AOwner);
    TControlStyle Style = ControlStyle();
    // Without this style the second press of a double click counts as an ordinary press, so quick
    // clicks on an arrow each make a step.
    Style.Exclude(csDoubleClicks);
    SetControlStyle(Style);
    bool Is24 = true;
    bool AmPmFirst = false;
    GetLocaleTimeFlags(Is24, AmPmFirst);
    // The clock format is stored before ResetGrid runs, because the choice of columns depends on
    // it through AmPm12().
    FHoursFormat = Is24 ? htf24hKx : htfAmPm12hKx;
    FAmPmPos = AmPmFirst ? appAmPmPrefixKx : appAmPmSuffixKx;
    SetFixedColCount(0);
    SetFixedRowCount(0);
    ResetGrid();
    SetSelectNextViewOnClick(false);
    FTimer = New<TTimer>(this);
    // The timer stays off until StartButtonRepeat; MouseUp turns it off again.
    FTimer->SetEnabled(false);
    FTimer->SetOnTimer(TNotifyEvent(this, &TTimeCalendarViewKx::ButtonRepeatTimer));
    FActiveRegion = tcarHoursKx;
    SetDateTime(Now());
}

void TTimeCalendarViewKx::Destroy() {
    // The timer calls back into this object, so it goes before the inherited teardown.
    FreeAndNil(FTimer);
    TCustomCalendarViewKx::Destroy();
}

void TTimeCalendarViewKx::UpdateLocaleTimeFormat() {
    bool Is24 = true;
    bool AmPmFirst = false;
    GetLocaleTimeFlags(Is24, AmPmFirst);
    const THoursTimeFormatKx Format = Is24 ? htf24hKx : htfAmPm12hKx;
    const TAmPmPosKx Pos = AmPmFirst ? appAmPmPrefixKx : appAmPmSuffixKx;
    // WM_SETTINGCHANGE arrives for many settings besides the time format, so the grid is rebuilt
    // only when one of the two values really differs.
    if (Format != FHoursFormat || Pos != FAmPmPos) {
        FHoursFormat = Format;
        FAmPmPos = Pos;
        ResetGrid();
    }
}

// Column types, OK column and visible regions belong together and must be changed together:
// FOkButtonCol is an index into the very list chosen beside it. Call this again whenever the time
// units or the clock format change.
void TTimeCalendarViewKx::ResetGrid() {
    const TCalendarDateTimeUnitsKx Units = Calendar()->TimeUnits();
    const bool H = Units.Contains(cdtuHourKx);
    const bool N = Units.Contains(cdtuMinuteKx);
    const bool S = Units.Contains(cdtuSecondKx);
    const bool Am = AmPm12();
    using R = TTimeCalendarViewActiveRegionKx;
    // The same six rows serve each layout: up arrows in row 1, values in row 2, down arrows in row
    // 3 and the OK button in row 5. Rows 0 and 4 stay empty.
    SetFixedRolRowCount(6);
    if (H && N && S) {
        FLayout = plHourMinuteSecond;
        FColTypes = Am ? std::vector<TTimeCalendarViewColTypeKx>{B, Hr, Co, Mi, Co, Se, B, Ap, B}
                       : std::vector<TTimeCalendarViewColTypeKx>{B, Hr, Co, Mi, Co, Se, B};
        // In the 12-hour list index 7 is the AM/PM column; in the 24-hour list index 5 is the
        // seconds column. OK can share a column with a field because it sits in row 5.
        FOkButtonCol = Am ? 7 : 5;
        // The order matters: MoveActiveRegion walks this list, so it follows the columns from left
        // to right and ends with OK.
        FVisibleRegions = {R::tcarHoursKx, R::tcarMinutesKx, R::tcarSecondsKx, R::tcarOKButtonKx};
    } else if (H && N && !S) {
        FLayout = plHourMinute;
        FColTypes = Am ? std::vector<TTimeCalendarViewColTypeKx>{B, Hr, Co, Mi, Ap, B}
                       : std::vector<TTimeCalendarViewColTypeKx>{B, B, Hr, Co, Mi, B, B};
        FOkButtonCol = Am ? 4 : 5;
        FVisibleRegions = {R::tcarHoursKx, R::tcarMinutesKx, R::tcarOKButtonKx};
    } else if (H && !N && !S) {
        FLayout = plHour;
        FColTypes = Am ? std::vector<TTimeCalendarViewColTypeKx>{B, B, Hr, Ap, B, B}
                       : std::vector<TTimeCalendarViewColTypeKx>{B, B, B, Hr, B, B, B};
        FOkButtonCol = Am ? 4 : 5;
        FVisibleRegions = {R::tcarHoursKx, R::tcarOKButtonKx};
    } else if (!H && N && S) {
        FLayout = plMinuteSecond;
        FColTypes = {B, B, Mi, Co, Se, B, B};
        FOkButtonCol = 5;
        FVisibleRegions = {R::tcarMinutesKx, R::tcarSecondsKx, R::tcarOKButtonKx};
    } else if (!H && (N != S)) {
        FLayout = N ? plMinute : plSecond;
        FColTypes = {B, B, B, N ? Mi : Se, B, B, B};
        FOkButtonCol = 5;
        FVisibleRegions = {N ? R::tcarMinutesKx : R::tcarSecondsKx, R::tcarOKButtonKx};
    }
    // Other sets (the hour and the second without the minute, or no time unit) keep the layout.
    if (!FColTypes.empty()) {
        SetFixedRolColCount(static_cast<int>(FColTypes.size()));
    }
    // After the units shrink the active region may have gone: start again from the first field.
    if (!FVisibleRegions.empty() &&
        std::find(FVisibleRegions.begin(), FVisibleRegions.end(), FActiveRegion) == FVisibleRegions.end()) {
        FActiveRegion = FVisibleRegions.front();
    }
    // The number and kind of columns may have changed, so the old widths no longer fit.
    UpdateCellSizes();
    Invalidate();
}

TTimeCalendarViewColTypeKx TTimeCalendarViewKx::ColType(int ACol) const {
    // An index outside the list counts as blank, so callers may pass a cell that is not on the
    // grid, or ask while the list is empty, and get a column that does nothing.
    return ACol >= 0 && ACol < static_cast<int>(FColTypes.size()) ? FColTypes[ACol] : tcvctBlankKx;
}

bool TTimeCalendarViewKx::IsValueCol(int ACol) const {
    const TTimeCalendarViewColTypeKx T = ColType(ACol);
    return T == tcvctHourKx || T == tcvctMinuteKx || T == tcvctSecondKx;
}

// Gives the first column of the type, or -1 if the layout has none.
int TTimeCalendarViewKx::ColOfType(TTimeCalendarViewColTypeKx Type) const {
    const auto It = std::find(FColTypes.begin(), FColTypes.end(), Type);
    return It == FColTypes.end() ? -1 : static_cast<int>(It - FColTypes.begin());
}

// Blank and colon columns are in general as wide as two digits, and the value columns share what
// is left of the client width. Needs ResetGrid's layout and column list to be in step.
void TTimeCalendarViewKx::UpdateCellSizes() {
    // Measuring text and client size needs a window, and the width rules need a layout, so nothing
    // is done until both exist.
    if (!HandleAllocated() || FLayout == plNone) {
        return;
    }
    Canvas()->Font()->Assign(Font());
    const int W = Canvas()->TextWidth(u"00");
    const int C = static_cast<int>(FColTypes.size());
    const int CW = ClientWidth();
    std::vector<int> Widths(C, W);
    // The columns in Shared split what the W-wide ones leave; the remainder goes one pixel each
    // to the first of them.
    auto Share = [&](const std::vector<int>& Shared, int Fixed) {
        // Fixed must be the number of columns not in Shared, or the widths will not add up to the
        // client width. With a width of 200, W of 15 and Share({1, 3, 5}, 4), 140 is left: 46 each
        // and 2 over, so 47, 47 and 46. In a window too narrow for the fixed columns the shared
        // ones get 0.
        const int Rest = std::max(CW - Fixed * W, 0);
        const int Each = Rest / static_cast<int>(Shared.size());
        const int Extra = Rest % static_cast<int>(Shared.size());
        for (int I = 0; I < static_cast<int>(Shared.size()); ++I) {
            Widths[Shared[I]] = Each + (I < Extra ? 1 : 0);
        }
    };
    switch (FLayout) {
    case plHourMinuteSecond: {
        // Half is the number of even columns, which are the blanks and colons and keep the width
        // W: 4 of 7, or 5 of 9. The odd columns hold the fields, and AM/PM in the 12-hour form,
        // and share the rest.
        const int Half = (C + 1) / 2;
        const int Rest = std::max(CW - W * Half, 0);
        const int Each = Rest / (C - Half);
        const int Extra = Rest % (C - Half);
        for (int I = 1; I < C; I += 2) {
            Widths[I] = Each + (I < Extra ? 1 : 0);
        }
        // Nine columns mean the 12-hour form. The blank before AM/PM is closed up and its width W
        // is dealt out to hour, minute and second. Taking differences of the rounded thirds loses
        // no pixel: for W = 14, T1 is 4 and T2 is 9, so the columns gain 4, 5 and 5.
        if (C == 9) {
            const int T1 = static_cast<int>(W / 3.0);
            const int T2 = static_cast<int>(W / 3.0 + W / 3.0);
            Widths[1] += T1;
            Widths[3] += T2 - T1;
            Widths[5] += W - T2;
            Widths[6] = 0;
        }
        break;
    }
    case plHourMinute:
        if (AmPm12()) {
            Share({1, 3, 4}, 3);
        } else {
            Share({1, 2, 4, 5}, 3);
        }
        break;
    case plHour:
        if (AmPm12()) {
            Share({1, 2, 3, 4}, 2);
        } else {
            Share({1, 3, 5}, 4);
        }
        break;
    case plMinuteSecond:
        Share({1, 2, 4, 5}, 3);
        break;
    default: // one minute or second field
        Share({1, 3, 5}, 4);
        break;
    }
    for (int I = 0; I < C; ++I) {
        SetColWidthAt(I, Widths[I]);
    }
    const int CH = ClientHeight();
    for (int I = 0; I < 6; ++I) {
        // The pixels left over by the division go one each to the top rows, so the rows fill the
        // height exactly.
        SetRowHeightAt(I, CH / 6 + (I < CH % 6 ? 1 : 0));
    }
    // Half a row moves from the empty row 4 to row 5, which makes the OK button taller without
    // changing the total. For a height of 200, row 4 goes from 33 to 17 and row 5 from 33 to 49.
    const int H2 = (CH / 6) / 2;
    SetRowHeightAt(4, GetRowHeightAt(4) - H2);
    SetRowHeightAt(5, GetRowHeightAt(5) + H2);
}

String TTimeCalendarViewKx::GetDateInfoText() {
    return DateToStr(FDate);
}

TDateTime TTimeCalendarViewKx::GetNextPeriodDate(bool MoveForward, TDateTime ADateTime) {
    // A TDateTime counts in days, so adding 1 is the same time on the next day.
    return ADateTime + (MoveForward ? 1 : -1);
}

// Wraps within the day and leaves the date alone: 23 up gives 0 and 0 down gives 23. The hour
// page's arrow steps differ, as they carry into the next or previous day.
void TTimeCalendarViewKx::IncrementHour(int Step) {
    if (Step == 0) {
        return;
    }
    Word H = 0, N = 0, S = 0;
    SplitTime(FDate, H, N, S);
    const int V = H + Step;
    Calendar()->SetDateTime(WithTimeOfDayKx(FDate, V > 23 ? 0 : V < 0 ? V + 24 : V, N, S));
}

// Wraps without touching the hour: 59 up gives 0, and 0 down gives 0 + 59. The formulas are made
// for a step of 1 or -1, which is what the callers here pass.
void TTimeCalendarViewKx::IncrementMinute(int Step) {
    if (Step == 0) {
        return;
    }
    Word H = 0, N = 0, S = 0;
    SplitTime(FDate, H, N, S);
    const int V = N + Step;
    Calendar()->SetDateTime(WithTimeOfDayKx(FDate, H, V > 59 ? 0 : V < 0 ? N + 59 : N + (Step > 0 ? 1 : -1), S));
}

// Works like IncrementMinute, one field lower: the wrap leaves the minute as it was, and the step
// is expected to be 1 or -1.
void TTimeCalendarViewKx::IncrementSecond(int Step) {
    if (Step == 0) {
        return;
    }
    Word H = 0, N = 0, S = 0;
    SplitTime(FDate, H, N, S);
    const int V = S + Step;
    Calendar()->SetDateTime(WithTimeOfDayKx(FDate, H, N, V > 59 ? 0 : V < 0 ? S + 59 : S + (Step > 0 ? 1 : -1)));
}

void TTimeCalendarViewKx::DrawArrow(const TRect& ARect, bool Up) {
    TCanvas& C = *Canvas();
    // The canvas is shared with the rest of the painting, so the brush colour is put back at the
    // end.
    const TColor Saved = C.Brush()->Color();
    C.Brush()->SetColor(StyleServices()->GetSystemColor(clWindowText));
    const int CX = (ARect.Left + ARect.Right) / 2;
    // The arrow is four lines high, so starting two above the middle centres it.
    const int Top = (ARect.Top + ARect.Bottom) / 2 - 2;
    for (int I = 0; I < 4; ++I) {
        const int Half = Up ? I : 3 - I; // lines of 1, 3, 5, 7 pixels (up) or 7, 5, 3, 1 (down)
        // The right and bottom edges of a rectangle are not filled, hence the + 1: Half = 0 still
        // gives one pixel.
        C.FillRect(TRect{CX - Half, Top + I, CX + Half + 1, Top + I + 1});
    }
    C.Brush()->SetColor(Saved);
}

void TTimeCalendarViewKx::PaintCell(int ACol, int ARow, TGridDrawState State, const TRect& ARect) {
    const TTimeCalendarViewColTypeKx Type = ColType(ACol);
    const bool Value = IsValueCol(ACol);
    const bool Ok = ARow == 5 && ACol == FOkButtonCol;
    // Under the mouse, the arrows and the value light up in a field's column, as does the OK
    // button; blanks, colons and AM/PM do not.
    bool Hot = IsHotTrackState(State) && ((Value && ARow >= 1 && ARow <= 3) || Ok);
    // In keyboard mode the active region replaces the mouse highlight altogether, so two cells are
    // never lit at once. For a field the value cell in row 2 is lit, not its arrows.
    if (Calendar()->InputMethod() == iimKeyboardKx) {
        const bool ActiveValue = ARow == 2 && ((FActiveRegion == tcarHoursKx && Type == tcvctHourKx) ||
                                               (FActiveRegion == tcarMinutesKx && Type == tcvctMinuteKx) ||
                                               (FActiveRegion == tcarSecondsKx && Type == tcvctSecondKx));
        Hot = ActiveValue || (Ok && FActiveRegion == tcarOKButtonKx);
    }
    Canvas()->Font()->Assign(Font());
    SetCellCanvasColors(Hot, false);
    GlobalCalendarPickerDrawStyle()->DrawCalendarViewCellBackgraund(
        this, *Canvas(), ARect, Hot ? TCalendarViewDrawStateKx{cvdsHotTrackKx} : TCalendarViewDrawStateKx{});
    if (Value && (ARow == 1 || ARow == 3)) {
        DrawArrow(ARect, ARow == 1);
        return;
    }
    String Text;
    if (ARow == 2) {
        Word H = 0, N = 0, S = 0;
        SplitTime(FDate, H, N, S);
        switch (Type) {
        case tcvctHourKx:
            if (AmPm12()) {
                // The AMPM code makes h give the 12-hour number; alone it would give the 24-hour
                // one. The text is then cut back to the digits: "9 PM" has a space at index 1 and
                // leaves "9", while "12 AM" leaves "12".
                Text = FormatDateTime(u"h AMPM", FDate);
                Text = Text.size() > 1 && Text[1] == u' ' ? Text.substr(0, 1) : Text.substr(0, 2);
            } else {
                Text = FormatFloat(u"0", H);
            }
            break;
        case tcvctMinuteKx:
            Text = FormatFloat(u"00", N);
            break;
        case tcvctSecondKx:
            Text = FormatFloat(u"00", S);
            break;
        case tcvctAmPmKx:
            Text = FormatDateTime(u"AMPM", FDate);
            break;
        case tcvctColonKx:
            Text = u":";
            break;
        case tcvctBlankKx:
            break;
        }
    } else if (Ok) {
        Text = u"OK";
    }
    if (!Text.empty()) {
        WriteCellText(ARect, Text);
    }
}

void TTimeCalendarViewKx::WndProc(TMessage& Message) {
    TCustomCalendarViewKx::WndProc(Message);
    // The user may switch between 12- and 24-hour time while the panel exists, which changes the
    // columns.
    if (Message.Msg == WM_SETTINGCHANGE) {
        UpdateLocaleTimeFormat();
    }
}

// Shared by the first press and the timer, so a held arrow does the same as repeated clicks.
void TTimeCalendarViewKx::StepPressed(TTimeCalendarViewPressedButtonTypeKx Type) {
    switch (Type) {
    case tcpbtHoursUpKx:
        IncrementHour(1);
        break;
    case tcpbtHoursDownKx:
        IncrementHour(-1);
        break;
    case tcpbtMinutesUpKx:
        IncrementMinute(1);
        break;
    case tcpbtMinutesDownKx:
        IncrementMinute(-1);
        break;
    case tcpbtSecondsUpKx:
        IncrementSecond(1);
        break;
    case tcpbtSecondsDownKx:
        IncrementSecond(-1);
        break;
    }
}

void TTimeCalendarViewKx::DoCellMouseDown(const TGridCoord& Cell, TMouseButton Button, TShiftState Shift,
                                          const TRect& ACellRect, const TPoint& ClientPoint,
                                          const TPoint& InCellPoint) {
    TCustomCalendarViewKx::DoCellMouseDown(Cell, Button, Shift, ACellRect, ClientPoint, InCellPoint);
    // The press matters only on an arrow cell: row 1 or 3 of a field column. Values and OK wait
    // for the click in DoCellMouseClick.
    if (Button != mbLeft || (Cell.Y != 1 && Cell.Y != 3) || !IsValueCol(Cell.X)) {
        return;
    }
    const bool Up = Cell.Y == 1;
    // Hours are the starting assumption; the branches below replace it for minutes and seconds.
    // IsValueCol has already ruled out the other column types.
    TTimeCalendarViewPressedButtonTypeKx Type = Up ? tcpbtHoursUpKx : tcpbtHoursDownKx;
    TTimeCalendarViewActiveRegionKx Region = tcarHoursKx;
    if (ColType(Cell.X) == tcvctMinuteKx) {
        Type = Up ? tcpbtMinutesUpKx : tcpbtMinutesDownKx;
        Region = tcarMinutesKx;
    } else if (ColType(Cell.X) == tcvctSecondKx) {
        Type = Up ? tcpbtSecondsUpKx : tcpbtSecondsDownKx;
        Region = tcarSecondsKx;
    }
    // The first step happens at once, and the timer supplies the later ones.
    StepPressed(Type);
    StartButtonRepeat(Cell, Type);
    // The pressed field becomes the active one, so the arrow keys carry on from where the mouse
    // left off.
    FActiveRegion = Region;
    Invalidate();
}

void TTimeCalendarViewKx::StartButtonRepeat(const TGridCoord& Cell, TTimeCalendarViewPressedButtonTypeKx ButtonType) {
    FPressedButtonType = ButtonType;
    FPressedCell = Cell;
    // The first wait is longer, so a short click makes a single step. ButtonRepeatTimer recognises
    // this first wait by the value 400, so the two places must agree.
    FTimer->SetInterval(400);
    FTimer->SetEnabled(true);
}

void TTimeCalendarViewKx::ButtonRepeatTimer(TObject* /*Sender*/) {
    // After the first tick the interval drops to 100: a held arrow steps at the press, after about
    // 400 ms, and then about every 100 ms.
    if (FTimer->Interval() == 400) {
        FTimer->SetInterval(100);
    }
    // Off the arrow the steps pause; the timer runs on until the button is released.
    if (HotTrackCell() == FPressedCell) {
        StepPressed(FPressedButtonType);
    }
}

void TTimeCalendarViewKx::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomCalendarViewKx::MouseUp(Button, Shift, X, Y);
    // Done for any button and wherever the pointer is, so that releasing off the arrow stops the
    // repeat too. Stopping an idle timer does no harm.
    FTimer->SetEnabled(false);
}

void TTimeCalendarViewKx::DoCellMouseClick(const TGridCoord& Cell, TMouseButton Button, TShiftState Shift,
                                           const TRect& ACellRect, const TPoint& ClientPoint,
                                           const TPoint& InCellPoint) {
    TCustomCalendarViewKx::DoCellMouseClick(Cell, Button, Shift, ACellRect, ClientPoint, InCellPoint);
    if (Button == mbRight) {
        // Back to the days view; without it in the list, to whatever view precedes the panel.
        const auto& List = Calendar()->CalendarViewList();
        TCustomCalendarViewKx* Days = Calendar()->DaysView();
        if (std::find(List.begin(), List.end(), Days) != List.end()) {
            Calendar()->ShowCalendarView(Days, false, true);
        } else {
            SelectNextView(false, true);
        }
        return;
    }
    if (Button != mbLeft) {
        return;
    }
    // The OK button is one cell, the row and column that PaintCell labels; the rest of row 5 does
    // not react.
    if (Cell.Y == 5 && Cell.X == FOkButtonCol) {
        Calendar()->NotifyAction(7);
        return;
    }
    // The arrow rows are left out because DoCellMouseDown has already made their step; acting here
    // as well would count one click twice.
    if (Cell.Y != 2) {
        return;
    }
    switch (ColType(Cell.X)) {
    case tcvctHourKx:
        // Action 2 on a field opens its page.
        RegionAction(tcarHoursKx, 2);
        break;
    case tcvctMinuteKx:
        RegionAction(tcarMinutesKx, 2);
        break;
    case tcvctSecondKx:
        RegionAction(tcarSecondsKx, 2);
        break;
    default:
        break;
    }
}

// The row is not tested, so the wheel changes a field anywhere in its column, over the arrows as
// well as the value. The active region stays as it is.
bool TTimeCalendarViewKx::MouseWheelStep(const TPoint& ScreenPos, bool Up) {
    const TPoint P = ScreenToClient(ScreenPos);
    const TGridCoord Cell = MouseCoord(P.X, P.Y);
    switch (ColType(Cell.X)) {
    case tcvctHourKx:
        IncrementHour(Up ? 1 : -1);
        break;
    case tcvctMinuteKx:
        IncrementMinute(Up ? 1 : -1);
        break;
    case tcvctSecondKx:
        IncrementSecond(Up ? 1 : -1);
        break;
    default:
        break;
    }
    // Reported as handled even over a blank column.
    return true;
}

bool TTimeCalendarViewKx::DoMouseWheelDown(TShiftState /*Shift*/, const TPoint& MousePos) {
    return MouseWheelStep(MousePos, false);
}

bool TTimeCalendarViewKx::DoMouseWheelUp(TShiftState /*Shift*/, const TPoint& MousePos) {
    return MouseWheelStep(MousePos, true);
}

// Passes an action to the region's handler. The codes are 1 for up, 0 for down and 2 for choosing
// the region, as Enter or a click on the value does.
void TTimeCalendarViewKx::RegionAction(TTimeCalendarViewActiveRegionKx Region, int Action) {
    switch (Region) {
    case tcarHoursKx:
        HoursRegionAction(Action);
        break;
    case tcarMinutesKx:
        MinutesRegionAction(Action);
        break;
    case tcarSecondsKx:
        SecondsRegionAction(Action);
        break;
    case tcarOKButtonKx:
        OKButtonRegionAction(Action);
        break;
    }
}

void TTimeCalendarViewKx::HoursRegionAction(int Action) {
    if (Action == 2) {
        // The page follows the panel's own clock format, so both show hours in the same form.
        TCustomCalendarViewKx* Page = AmPm12() ? static_cast<TCustomCalendarViewKx*>(Calendar()->Hours12View())
                                               : static_cast<TCustomCalendarViewKx*>(Calendar()->Hours24View());
        Calendar()->ShowCalendarView(Page, true, true);
    } else {
        // For a field, any action other than 1 and 2 counts as down.
        IncrementHour(Action == 1 ? 1 : -1);
    }
}

void TTimeCalendarViewKx::MinutesRegionAction(int Action) {
    if (Action == 2) {
        Calendar()->ShowCalendarView(Calendar()->MinutesView(), true, true);
    } else {
        IncrementMinute(Action == 1 ? 1 : -1);
    }
}

void TTimeCalendarViewKx::SecondsRegionAction(int Action) {
    if (Action == 2) {
        Calendar()->ShowCalendarView(Calendar()->SecondsView(), true, true);
    } else {
        IncrementSecond(Action == 1 ? 1 : -1);
    }
}

void TTimeCalendarViewKx::OKButtonRegionAction(int Action) {
    // OK has no value to step, so up and down do nothing here. Choosing it sends the same
    // notification as a click on the button.
    if (Action == 2) {
        Calendar()->NotifyAction(7);
    }
}

// Moves round the visible regions in a ring. The time pages also call this after Enter, to go on
// to the next field.
void TTimeCalendarViewKx::MoveActiveRegion(bool Next) {
    if (FVisibleRegions.empty()) {
        return;
    }
    const auto It = std::find(FVisibleRegions.begin(), FVisibleRegions.end(), FActiveRegion);
    const int Count = static_cast<int>(FVisibleRegions.size());
    // A region that is not in the current layout has no neighbours, so the walk starts again from
    // the first field.
    if (It == FVisibleRegions.end()) {
        FActiveRegion = FVisibleRegions.front();
    } else {
        const int P = static_cast<int>(It - FVisibleRegions.begin());
        // Count is added before going back so that the remainder cannot be negative: from position
        // 0 of 4, (0 + 4 - 1) % 4 is 3, the OK button.
        FActiveRegion = FVisibleRegions[Next ? (P + 1) % Count : (P + Count - 1) % Count];
    }
    Invalidate();
}

void TTimeCalendarViewKx::KeyDown(Word& Key, TShiftState Shift) {
    // Set before the key is looked at, so whichever key is pressed, PaintCell marks the active
    // region instead of the cell under the mouse.
    Calendar()->SetInputMethod(iimKeyboardKx);
    switch (Key) {
    case VK_UP:
        RegionAction(FActiveRegion, 1);
        break;
    case VK_DOWN:
        RegionAction(FActiveRegion, 0);
        break;
    case VK_LEFT:
        MoveActiveRegion(false);
        break;
    case VK_RIGHT:
        MoveActiveRegion(true);
        break;
    case VK_RETURN:
        if (Shift.Contains(ssCtrl)) {
            // Ctrl+Enter zooms out to another view instead of acting on the region.
            SelectNextView(false, true);
        } else {
            RegionAction(FActiveRegion, 2);
        }
        break;
    default:
        // Other keys go to the inherited handler, and the early return leaves Key as that handler
        // set it. The keys handled above are cleared at the end to mark them as used.
        TCustomCalendarViewKx::KeyDown(Key, Shift);
        return;
    }
    Key = 0;
}

} // namespace kx
