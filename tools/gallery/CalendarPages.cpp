// CalendarPages.cpp: see the header. Real pickers on a form on a clock that stands on
// 10 December 2026, each put into its view and value the way a user would leave it.
#include "CalendarPages.h"

#include "FoundationPages.h"
#include "PageHelpers.h"

#include "editors/CalendarViewsKx.h"
#include "editors/DateTimeCalendarPickersKx.h"
#include "editors/TimePagesKx.h"
#include "editors/TimePanelKx.h"
#include "gridbase/LibManagerKx.h"

#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/WinApi.h"

#include <string>

namespace kx {
namespace {

// A picker at (X, Y) under a caption; the first day of the week and the clock are read from the
// format settings when it is made.
TDateTimeCalendarPickerKx* PutPicker(TForm* Form, int X, int Y, const String& Text, Byte FirstDay, bool TwelveHour,
                                     TCalendarDateTimeUnitsKx Units, TDateTime Value) {
    // These settings are global and each call overwrites them, which is how pickers with different
    // clocks and first days can stand on one form. In FirstDay, 0 gives Monday and 6 gives Sunday.
    // CalendarPages puts the caller's settings back at the end.
    FormatSettings().FirstDayOfWeek = FirstDay;
    FormatSettings().LongTimeFormat = TwelveHour ? u"h:nn:ss AMPM" : u"h:nn:ss";
    FormatSettings().TimeAMString = u"AM";
    FormatSettings().TimePMString = u"PM";
    PageLabel(Form, X, Y, Text);
    TDateTimeCalendarPickerKx* Picker = New<TDateTimeCalendarPickerKx>(Form);
    Picker->SetLeft(X);
    // The 18 pixels leave room for the caption above the picker.
    Picker->SetTop(Y + 18);
    Picker->SetParent(Form);
    Picker->SetTimeUnits(Units);
    Picker->SetDateTime(Value);
    return Picker;
}

// Aims at the middle of the cell and turns it into screen coordinates for the simulated mouse. The
// form must already be shown and its messages handled, so that the cell has its final place. There
// is one pointer, so a page can have one hot cell.
void HoverCell(TCustomCalendarViewKx* View, int Col, int Row) {
    const TRect R = View->CalcCellRect(Col, Row);
    InputMouseMove(View->ClientToScreen(TPoint{(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2}));
    Application()->ProcessMessages();
}

// Frees the form as well as saving it, and the pickers it owns go with it. This has to be the last
// call of a page, and no picker pointer may be used afterwards.
void Save(TForm* Form, const std::string& Name) {
    Form->Repaint();
    Application()->ProcessMessages();
    SaveWindow(Form->Handle(), Name.c_str());
    Form->Free();
}

// The unit set decides what a picker offers: the date pages pass this one, the time page passes
// the other or a part of it.
const TCalendarDateTimeUnitsKx DateUnits{cdtuYearKx, cdtuMonthKx, cdtuDayKx};
const TCalendarDateTimeUnitsKx TimeUnits{cdtuHourKx, cdtuMinuteKx, cdtuSecondKx};

void DaysPage(const std::string& Look) {
    TForm* Form = NewPageForm(u"TDateTimeCalendarPickerKx, days", 520, 300);
    TDateTimeCalendarPickerKx* Monday =
        PutPicker(Form, 10, 8, u"Monday first, hot 22", 0, false, DateUnits, EncodeDateTime(2026, 12, 17, 9, 30, 0, 0));
    PutPicker(Form, 265, 8, u"Sunday first", 6, false, DateUnits, EncodeDateTime(2026, 12, 17, 9, 30, 0, 0));
    Form->Show();
    Application()->ProcessMessages();
    // 1 December 2026 is a Tuesday, so with Monday first the 22nd falls on the second weekday of
    // the fourth week. Another month or first day in the picker would need other cell numbers.
    HoverCell(Monday->DaysView(), 2, 4); // Tuesday 22 December
    Save(Form, "calendar-days-" + Look + ".png");
}

void DatesPage(const std::string& Look) {
    TForm* Form = NewPageForm(u"TDateTimeCalendarPickerKx, months, years, decades", 790, 300);
    const TDateTime Value = EncodeDateTime(2026, 12, 17, 9, 30, 0, 0);
    TDateTimeCalendarPickerKx* Months = PutPicker(Form, 10, 8, u"Months", 0, false, DateUnits, Value);
    TDateTimeCalendarPickerKx* Years = PutPicker(Form, 265, 8, u"Years", 0, false, DateUnits, Value);
    TDateTimeCalendarPickerKx* Decades = PutPicker(Form, 520, 8, u"Decades, hot 2030-2039", 0, false, DateUnits, Value);
    Form->Show();
    Application()->ProcessMessages();
    // The views are switched only once the form is on screen, and the messages are handled again
    // before the hover, so that the decade cell is measured in the view that is really showing.
    Months->ShowCalendarView(Months->MonthsView(), false, false);
    Years->ShowCalendarView(Years->YearsView(), false, false);
    Decades->ShowCalendarView(Decades->DecadesView(), false, false);
    Application()->ProcessMessages();
    HoverCell(Decades->DecadesView(), 0, 1);
    Save(Form, "calendar-dates-" + Look + ".png");
}

void TimePage(const std::string& Look) {
    TForm* Form = NewPageForm(u"TDateTimeCalendarPickerKx, time", 1045, 560);
    const TDateTime Value = EncodeDateTime(2026, 12, 17, 14, 5, 30, 0);
    TDateTimeCalendarPickerKx* Panel24 =
        PutPicker(Form, 10, 8, u"24-hour panel, hot hour arrow", 0, false, TimeUnits, Value);
    TDateTimeCalendarPickerKx* Panel12 =
        PutPicker(Form, 265, 8, u"12-hour panel, keyboard on minutes", 0, true, TimeUnits, Value);
    TDateTimeCalendarPickerKx* HourMinute =
        PutPicker(Form, 520, 8, u"24-hour, hour and minute", 0, false, {cdtuHourKx, cdtuMinuteKx}, Value);
    TDateTimeCalendarPickerKx* HourOnly12 =
        PutPicker(Form, 775, 8, u"12-hour, hour only", 0, true, {cdtuHourKx}, Value);
    // The second row starts at 280, under the first, and uses the same columns 255 pixels apart:
    // 10, 265, 520 and 775. The upper four pickers keep the panel they open with; these four are
    // switched to a page of their own below.
    TDateTimeCalendarPickerKx* Hours24 = PutPicker(Form, 10, 280, u"24-hour page", 0, false, TimeUnits, Value);
    TDateTimeCalendarPickerKx* Hours12 = PutPicker(Form, 265, 280, u"12-hour page", 0, true, TimeUnits, Value);
    TDateTimeCalendarPickerKx* Minutes = PutPicker(Form, 520, 280, u"Minutes page", 0, false, TimeUnits, Value);
    TDateTimeCalendarPickerKx* Seconds = PutPicker(Form, 775, 280, u"Seconds page", 0, false, TimeUnits, Value);
    Form->Show();
    Application()->ProcessMessages();
    Hours24->ShowCalendarView(Hours24->Hours24View(), true, false);
    Hours12->ShowCalendarView(Hours12->Hours12View(), true, false);
    Minutes->ShowCalendarView(Minutes->MinutesView(), true, false);
    Seconds->ShowCalendarView(Seconds->SecondsView(), true, false);
    Word Key = VK_RIGHT;
    // The key goes straight to the picker's handler, so the focus need not be moved there first.
    // One step to the right takes the keyboard position from the hours to the minutes, as the
    // caption says.
    Panel12->KeyDown(Key, {});
    (void)HourMinute;
    (void)HourOnly12;
    Application()->ProcessMessages();
    // The hour column is looked up by type, so the hover does not depend on where the panel places
    // it. It comes last, after the other pickers have changed their views.
    HoverCell(Panel24->TimeView(), Panel24->TimeView()->ColOfType(tcvctHourKx), 1);
    Save(Form, "calendar-time-" + Look + ".png");
}

} // namespace

void CalendarPages(const char* Look) {
    // A full copy by value, because PutPicker changes several fields of the global settings for
    // every picker.
    const TFormatSettings Saved = FormatSettings();
    // The working-time calendar marks the holidays.
    InitToolCtrlsKxUnit();
    {
        // Fixes today's date, so the images come out the same on whatever day they are made. The
        // scope closes before the unit is shut down, and by then each page has freed its form.
        TVirtualClockScope Clock(0, EncodeDateTime(2026, 12, 10, 12, 0, 0, 0));
        DaysPage(Look);
        DatesPage(Look);
        TimePage(Look);
    }
    DoneToolCtrlsKxUnit();
    FormatSettings() = Saved;
}

} // namespace kx
