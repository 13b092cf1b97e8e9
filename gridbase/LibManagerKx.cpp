// LibManagerKx.cpp: see the header.
#include "gridbase/LibManagerKx.h"

#include "gridbase/ControlPaintKx.h"
#include "gridbase/GraphicProvidersKx.h"
#include "gridbase/PopupMenusKx.h"
#include "gridbase/SizeGripKx.h"
#include "gridbase/SpeedButtonsKx.h"
#include "gridbase/ToolCtrlsKx.h"
#include "gridbase/TreeElementKx.h"
#include "gridbase/ValueRoutinesKx.h"
#include "platform/rtl/DateUtils.h"

namespace kx {
namespace {

// Returns the pointer by reference, so one function serves to read the slot, replace it and,
// through FreeAndNil, clear it. It holds nullptr until the first assignment.
TKxLibManager*& ManagerSlot() {
    static TKxLibManager* Manager = nullptr;
    return Manager;
}

TWorkingTimeCalendarKx*& CalendarSlot() {
    static TWorkingTimeCalendarKx* Calendar = nullptr;
    return Calendar;
}

} // namespace

// --- TKxLibManager ---

const TClassRef& TKxLibManager::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TKxLibManager>(u"TKxLibManager", &TPersistent::StaticClass());
    return Ref;
}

void TKxLibManager::SetDateTimeCalendarPickerHighlightHolidays(bool Value) {
    // Writing back the value already held ends here, so it posts no message and causes no repaint.
    if (Value == FDateTimeCalendarPickerHighlightHolidays) {
        return;
    }
    FDateTimeCalendarPickerHighlightHolidays = Value;
    PostAppMessageOnce(WM_THEMECHANGED, 0, 0);
}

// IsWorkday sees the new set as soon as it is stored, before the queued message is handled.
void TKxLibManager::SetWeekWorkingDays(TWeekDaysKx Value) {
    if (Value == FWeekWorkingDays) {
        return;
    }
    FWeekWorkingDays = Value;
    PostAppMessageOnce(WM_THEMECHANGED, 0, 0);
}

// --- TWorkingTimeCalendarKx ---

const TClassRef& TWorkingTimeCalendarKx::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TWorkingTimeCalendarKx>(u"TWorkingTimeCalendarKx", &TComponent::StaticClass());
    return Ref;
}

bool TWorkingTimeCalendarKx::IsWorkday(TDateTime ADate) {
    // DayOfWeek counts from Sunday (1); the working-day set from Monday (0).
    const int FromMonday = (DayOfWeek(ADate) + 5) % 7;
    // Sunday is 1 and gives (1 + 5) % 7 = 6; Monday is 2 and gives 0. With no manager installed,
    // no date counts as a workday.
    return GlobalKxLibManager() &&
           GlobalKxLibManager()->WeekWorkingDays().Contains(static_cast<TWeekDayKx>(FromMonday));
}

void TWorkingTimeCalendarKx::GetWorkingTime(TDateTime ADate, TTimeRangesKx& ATimeRanges) {
    // Replaces whatever ranges the caller's vector held. ADate is not read, so a Sunday gets the
    // same range; whether the day is worked at all is IsWorkday's answer.
    ATimeRanges.assign(1, TTimeRangeKx{EncodeTime(8, 0, 0, 0), EncodeTime(17, 0, 0, 0)});
}

// --- process-wide objects ---

TKxLibManager* GlobalKxLibManager() {
    return ManagerSlot();
}

// Swaps the pointers and frees nothing. DoneToolCtrlsKxUnit frees whatever is installed at that
// time, so Manager must be a heap object with no other owner. Passing the manager already
// installed returns a pointer that is still in use.
TKxLibManager* SetKxLibManager(TKxLibManager* Manager) {
    TKxLibManager* Previous = ManagerSlot();
    ManagerSlot() = Manager;
    return Previous;
}

TWorkingTimeCalendarKx* GlobalWorkingTimeCalendar() {
    return CalendarSlot();
}

TWorkingTimeCalendarKx* SetWorkingTimeCalendar(TWorkingTimeCalendarKx* Calendar) {
    TWorkingTimeCalendarKx* Previous = CalendarSlot();
    CalendarSlot() = Calendar;
    return Previous;
}

void InitToolCtrlsKxUnit() {
    RefreshDefaultEditButtonWidth();
    MeasureSystemCheckBox();
    InitButtonBitmapCacheKx();
    CreateGlobalPopupListKx();
    if (IsStyleServicesEnabled()) {
        OpenTreeViewThemeHandle();
    }
    InitGraphicProviderList();
    AcquireSharedTextBitmap();
    RegisterClass(TSizeGripKx::StaticClass());
    // Empties the slot first, so that a manager put there earlier is freed rather than leaked when
    // the new one takes its place.
    FreeAndNil(ManagerSlot());
    ManagerSlot() = New<TKxLibManager>();
    FreeAndNil(CalendarSlot());
    CalendarSlot() = New<TWorkingTimeCalendarKx>(nullptr);
}

void DoneToolCtrlsKxUnit() {
    DoneButtonBitmapCacheKx();
    FreeGlobalPopupListKx();
    DoneGraphicProviderList();
    // Start-up opens the handle only with style services enabled, so there may be none to close.
    if (TreeViewThemeHandle()) {
        CloseTreeViewThemeHandle();
    }
    ReleaseSharedTextBitmap();
    UnRegisterClass(TSizeGripKx::StaticClass());
    // The slot is null afterwards, which GlobalKxLibManager reports and IsWorkday tests for.
    FreeAndNil(ManagerSlot());
    FreeAndNil(CalendarSlot());
}

} // namespace kx
