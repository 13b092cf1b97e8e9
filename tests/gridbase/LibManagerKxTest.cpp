// Tests of the library manager, the working-time calendar and the control-tools unit's start-up
// and shut-down.
#include "gridbase/LibManagerKx.h"

#include "gridbase/GraphicProvidersKx.h"
#include "gridbase/PopupMenusKx.h"
#include "gridbase/SpeedButtonsKx.h"
#include "gridbase/ToolCtrlsKx.h"
#include "platform/rtl/DateUtils.h"
#include "platform/ui/Forms.h"
#include "platform/ui/PlatformInit.h"

#include <gtest/gtest.h>

namespace kx {
namespace {

// Starts the control-tools unit before each test and shuts it down afterwards. The manager and the
// calendar are process-wide, so without this an option changed by one test would be seen by the
// next.
class LibManagerKxTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitPlatform();
        InitToolCtrlsKxUnit();
        // Throws away what is queued so far, so that a test counts only the messages its own
        // changes post.
        DrainThemeChanged();
    }
    void TearDown() override { DoneToolCtrlsKxUnit(); }

    // Removes the queued theme messages and returns their number. Window 0 takes them from any
    // window of the thread, and the expectation then checks that each was addressed to the
    // application's window.
    static int DrainThemeChanged() {
        int Count = 0;
        TMsg Msg;
        while (PeekMessage(Msg, 0, WM_THEMECHANGED, WM_THEMECHANGED, PM_REMOVE)) {
            EXPECT_EQ(Msg.Hwnd, Application()->Handle());
            ++Count;
        }
        return Count;
    }
};

TEST_F(LibManagerKxTest, StartsWithTheDocumentedDefaults) {
    TKxLibManager* M = GlobalKxLibManager();
    ASSERT_NE(M, nullptr);
    EXPECT_EQ(M->AltDecimalSeparator(), u'.');
    EXPECT_TRUE(M->DateTimeCalendarPickerHighlightHolidays());
    EXPECT_TRUE(M->DateTimeCalendarPickerShowTimeSelectionPage());
    EXPECT_TRUE(M->UseAlphaFormatInAlphaBlend());
    EXPECT_EQ(M->PopupDateTimePickerClass(), nullptr) << "the date-time picker does not exist yet";
    EXPECT_EQ(M->WeekWorkingDays(),
              (TWeekDaysKx{wwdMondayKx, wwdTuesdayKx, wwdWednesdayKx, wwdThursdayKx, wwdFridayKx}));
}

TEST_F(LibManagerKxTest, WorkdaysFollowTheManagersWeek) {
    TWorkingTimeCalendarKx* Calendar = GlobalWorkingTimeCalendar();
    ASSERT_NE(Calendar, nullptr);
    // 2026-12-12 is a Saturday.
    const struct {
        // A day number plus a fraction for the time of day. 23:59 adds about 0.9993, which must
        // not change the answer for that Monday.
        TDateTime Date;
        bool Workday;
        const char* What;
    } Cases[] = {
        {EncodeDate(2026, 12, 12), false, "Saturday"},
        {EncodeDate(2026, 12, 13), false, "Sunday"},
        {EncodeDate(2026, 12, 14) + EncodeTime(23, 59, 0, 0), true, "Monday, late"},
        {EncodeDate(2026, 12, 11), true, "Friday"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        EXPECT_EQ(Calendar->IsWorkday(Case.Date), Case.Workday);
    }
    // The same calendar object must follow the new week without being told: Friday the 11th was a
    // workday in the table above and is none now.
    GlobalKxLibManager()->SetWeekWorkingDays(GlobalKxLibManager()->WeekWorkingDays() - wwdFridayKx);
    EXPECT_FALSE(Calendar->IsWorkday(EncodeDate(2026, 12, 11)));

    TTimeRangesKx Ranges;
    // Sunday and Monday give the same hours, so the working time does not depend on whether the
    // day is a workday. Ranges is passed in again, and its size of 1 shows that the result
    // replaces the old content.
    for (const TDateTime Day : {EncodeDate(2026, 12, 13), EncodeDate(2026, 12, 14)}) {
        Calendar->GetWorkingTime(Day, Ranges);
        ASSERT_EQ(Ranges.size(), 1u);
        EXPECT_DOUBLE_EQ(Ranges[0].StartTime, EncodeTime(8, 0, 0, 0));
        EXPECT_DOUBLE_EQ(Ranges[0].FinishTime, EncodeTime(17, 0, 0, 0));
    }
}

TEST_F(LibManagerKxTest, ChangedCalendarOptionsPostOneThemeChangeUntilTheQueueRuns) {
    TKxLibManager* M = GlobalKxLibManager();
    // Three real changes but one message: while the first is still queued, the later ones add
    // none.
    M->SetWeekWorkingDays(M->WeekWorkingDays() - wwdFridayKx);
    M->SetWeekWorkingDays(M->WeekWorkingDays() - wwdThursdayKx);
    M->SetDateTimeCalendarPickerHighlightHolidays(false);
    EXPECT_EQ(DrainThemeChanged(), 1);

    M->SetWeekWorkingDays(M->WeekWorkingDays());
    M->SetDateTimeCalendarPickerHighlightHolidays(false);
    M->SetAltDecimalSeparator(u',');
    M->SetUseAlphaFormatInAlphaBlend(false);
    EXPECT_EQ(DrainThemeChanged(), 0) << "unchanged values and the other options post nothing";

    // The option was switched off above, so this is a real change. It posts again because the
    // drain emptied the queue.
    M->SetDateTimeCalendarPickerHighlightHolidays(true);
    EXPECT_EQ(DrainThemeChanged(), 1) << "the next change after the queue ran posts again";
}

TEST_F(LibManagerKxTest, SetHandsBackThePreviousObject) {
    TKxLibManager* Mine = New<TKxLibManager>();
    // Installing an object passes it to the unit and hands the previous one to the caller, who
    // must free it, as done below.
    TKxLibManager* StartUp = SetKxLibManager(Mine);
    ASSERT_NE(StartUp, nullptr);
    EXPECT_EQ(GlobalKxLibManager(), Mine);
    StartUp->Free();

    TWorkingTimeCalendarKx* Calendar = New<TWorkingTimeCalendarKx>(nullptr);
    TWorkingTimeCalendarKx* StartUpCalendar = SetWorkingTimeCalendar(Calendar);
    ASSERT_NE(StartUpCalendar, nullptr);
    EXPECT_EQ(GlobalWorkingTimeCalendar(), Calendar);
    StartUpCalendar->Free();
    // The unit's shut-down frees what is installed now.
}

// Run under the address sanitizer with leak detection, this also shows that shut-down frees
// every object start-up made.
TEST(ToolCtrlsKxUnitStartUpTest, ShutDownLeavesNoProcessWideObject) {
    // A plain test without the fixture, whose TearDown would shut the unit down a second time.
    InitPlatform();
    InitToolCtrlsKxUnit();
    EXPECT_NE(ButtonsBitmapCache(), nullptr);
    EXPECT_NE(GlobalPopupListKx(), nullptr);
    EXPECT_NE(GlobalKxLibManager(), nullptr);
    EXPECT_NE(GlobalWorkingTimeCalendar(), nullptr);
    // The counts must be exactly 1 here and 0 after shut-down, so a start-up step that ran twice,
    // or one without its counterpart, shows up.
    EXPECT_EQ(SharedTextBitmapRefCount(), 1);
    EXPECT_EQ(GraphicProviderCount(), 1);
    EXPECT_NE(GetClass(u"TSizeGripKx"), nullptr);
    DoneToolCtrlsKxUnit();
    EXPECT_EQ(ButtonsBitmapCache(), nullptr);
    EXPECT_EQ(GlobalPopupListKx(), nullptr);
    EXPECT_EQ(GlobalKxLibManager(), nullptr);
    EXPECT_EQ(GlobalWorkingTimeCalendar(), nullptr);
    EXPECT_EQ(SharedTextBitmapRefCount(), 0);
    EXPECT_EQ(GraphicProviderCount(), 0);
    EXPECT_EQ(GetClass(u"TSizeGripKx"), nullptr);
}

} // namespace
} // namespace kx
