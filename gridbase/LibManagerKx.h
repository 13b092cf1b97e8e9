// LibManagerKx.h: the library's process-wide options (TKxLibManager), its working-time calendar
// and the start-up and shut-down of the control-tools unit, which makes and frees the foundation's
// process-wide objects in a fixed order.
//
// Ownership: the unit owns the manager and the calendar it installs; Set... hands the previous one
// to the caller, who then owns it. Everything here runs on the user-interface thread.
// Writing a changed WeekWorkingDays or DateTimeCalendarPickerHighlightHolidays posts one
// WM_THEMECHANGED to the application window (none while one waits in the queue), so calendars
// repaint once however many options changed before the queue runs.
#pragma once

#include "gridbase/Forward.h"
#include "gridbase/GridTypesKx.h"
#include "platform/classes/Component.h"

#include <vector>

namespace kx {

class TKxLibManager : public TPersistent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    Char AltDecimalSeparator() const { return FAltDecimalSeparator; }
    void SetAltDecimalSeparator(Char Value) { FAltDecimalSeparator = Value; }
    bool DateTimeCalendarPickerHighlightHolidays() const { return FDateTimeCalendarPickerHighlightHolidays; }
    void SetDateTimeCalendarPickerHighlightHolidays(bool Value);
    // nullptr until the date-time picker of the editors exists and registers its class.
    const TClassRef* PopupDateTimePickerClass() const { return FPopupDateTimePickerClass; }
    void SetPopupDateTimePickerClass(const TClassRef* Value) { FPopupDateTimePickerClass = Value; }
    TWeekDaysKx WeekWorkingDays() const { return FWeekWorkingDays; }
    void SetWeekWorkingDays(TWeekDaysKx Value);
    bool DateTimeCalendarPickerShowTimeSelectionPage() const { return FDateTimeCalendarPickerShowTimeSelectionPage; }
    void SetDateTimeCalendarPickerShowTimeSelectionPage(bool Value) {
        FDateTimeCalendarPickerShowTimeSelectionPage = Value;
    }
    bool UseAlphaFormatInAlphaBlend() const { return FUseAlphaFormatInAlphaBlend; }
    void SetUseAlphaFormatInAlphaBlend(bool Value) { FUseAlphaFormatInAlphaBlend = Value; }

private:
    Char FAltDecimalSeparator = u'.';
    bool FDateTimeCalendarPickerHighlightHolidays = true;
    const TClassRef* FPopupDateTimePickerClass = nullptr;
    TWeekDaysKx FWeekWorkingDays{wwdMondayKx, wwdTuesdayKx, wwdWednesdayKx, wwdThursdayKx, wwdFridayKx};
    bool FDateTimeCalendarPickerShowTimeSelectionPage = true;
    bool FUseAlphaFormatInAlphaBlend = true;
};

struct TTimeRangeKx {
    TDateTime StartTime = 0; // time of day, as a platform time
    TDateTime FinishTime = 0;
};
using TTimeRangesKx = std::vector<TTimeRangeKx>;

class TWorkingTimeCalendarKx : public TComponent {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    // Whether the date's day of the week is among the process-wide manager's working days.
    virtual bool IsWorkday(TDateTime ADate);
    // One range, 08:00 to 17:00, for every date.
    virtual void GetWorkingTime(TDateTime ADate, TTimeRangesKx& ATimeRanges);
};

// nullptr before the unit's start-up and after its shut-down.
TKxLibManager* GlobalKxLibManager();
// Installs Manager (may be nullptr) and hands back the previous one, which the caller now owns.
TKxLibManager* SetKxLibManager(TKxLibManager* Manager);
TWorkingTimeCalendarKx* GlobalWorkingTimeCalendar();
TWorkingTimeCalendarKx* SetWorkingTimeCalendar(TWorkingTimeCalendarKx* Calendar);

// The control-tools unit, run once by the start-up routine after the platform: the check-box
// size, the pop-up menu list (with its menu hook), the tree-view theme handle, the graphic
// providers, the shared text bitmap, the size grip's class registration, the manager and the
// calendar. Done frees them in the reverse order of their kinds.
void InitToolCtrlsKxUnit();
void DoneToolCtrlsKxUnit();

} // namespace kx
