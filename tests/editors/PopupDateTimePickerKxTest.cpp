// PopupDateTimePickerKxTest.cpp: the pop-up calendar picker under a bound date box, as a user
// drives it: Alt+Down and the button drop it, keys typed in the box reach it, Enter and Esc end
// the selection, a day picked with the mouse is accepted, and the focus and caret never leave
// the box. The clock moves 20 ms on every reading so the blocking animations run to their end.
#include "editors/PopupDateTimePickerKx.h"

#include "CalendarTestSupport.h"
#include "EditorsTestSupport.h"
#include "editors/CalendarViewsKx.h"
#include "editors/DBDateTimeEditKx.h"
#include "editors/EditButtonsBoxKx.h"
#include "editors/TimePanelKx.h"
#include "gridbase/LibManagerKx.h"
#include "gridbase/SpeedButtonsKx.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/ui/WinApi.h"

#include <optional>

namespace kx::test {
namespace {

// Drives a date box and its drop-down calendar through the headless backend, with keys, clicks and
// wheel turns in place of direct calls, then compares the box's text, the picker's current view
// and the Stamp field. A box from PutDateBox is bound to the table through Source, so SetStamp
// feeds it and leaving it stores its value. The helpers that send input pump the message queue
// before they return, so a check may follow at once. Popup gives the picker behind a box, and the
// tests read it after the calendar has been dropped.
class PopupDateTimePickerKxTest : public EditorsFixture {
protected:
    void SetUp() override {
        TFormatSettings S = CalendarSettings(0);
        // The format settings come before the base set-up and are put back last of all, so they
        // are in force for the fixture's whole life, and texts such as "05.03.2024" can be
        // compared literally.
        Settings.emplace(S);
        EditorsFixture::SetUp();
        SetPlatformClock(&Stepping);
        InitToolCtrlsKxUnit();
        InitPopupDateTimePickerKxUnit();
        Other = PutBox(150);
    }
    void TearDown() override {
        // The base goes first, while the units and the stepping clock are still in place; the
        // units are then closed in the reverse of their opening order. The platform was given the
        // address of Stepping, a member of this fixture, so it must get the other clock back
        // before the fixture is destroyed.
        EditorsFixture::TearDown();
        DonePopupDateTimePickerKxUnit();
        DoneToolCtrlsKxUnit();
        SetPlatformClock(&Clock.Clock());
        Settings.reset();
    }

    TDBDateTimeEditKx* PutDateBox(TDateTimeKindKx Kind = dtkDateKx) {
        auto* Box = New<TDBDateTimeEditKx>(Form);
        // The running number keeps the names distinct when a test puts several boxes on the form.
        Box->SetName(u"DateBox" + IntToStr(++BoxCount));
        Box->SetParent(Form);
        Box->SetBounds(10, 10, 160, 21);
        Box->SetKind(Kind);
        Box->SetDataSource(Source);
        Box->SetDataField(u"Stamp");
        return Box;
    }
    void SetStamp(TDateTime Value) {
        Table->Edit();
        Table->FieldByName(u"Stamp")->SetAsDateTime(Value);
        Table->Post();
    }
    static TPopupDateTimeCalendarPickerKx* Popup(TDBDateTimeEditKx* Box) {
        // Null when the box's drop-down is not of this class.
        return dynamic_cast<TPopupDateTimeCalendarPickerKx*>(Box->DropDownCalendar());
    }
    void AltDown() {
        // The last flag is Alt, which makes Down drop the calendar instead of stepping the date.
        HeadlessBackend().KeyStroke(VK_DOWN, false, false, true);
        Application()->ProcessMessages();
    }
    void Wheel(TControl* Control, int Delta) {
        HeadlessBackend().Wheel(Control->ClientToScreen(TPoint{20, 10}), Delta);
        Application()->ProcessMessages();
    }
    void ClickDay(TPopupDateTimeCalendarPickerKx* Picker, TDateTime Day) {
        TDaysCalendarViewKx* Days = Picker->DaysView();
        // The days run row by row, seven to a row, and the cells that hold them count from 1. If
        // the view starts on 26 February 2024, 20 March has offset 23, so column 23 % 7 + 1 = 3
        // and row 23 / 7 + 1 = 4. The day must lie within the view as it stands, since nothing
        // here scrolls to it.
        const int Offset = static_cast<int>(Day - Days->StartDate());
        const TRect R = Days->CalcCellRect(Offset % 7 + 1, Offset / 7 + 1);
        HeadlessBackend().ClickWindow(Days->Handle(), TPoint{(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
        Application()->ProcessMessages();
    }
    void ExpectFocusInBox(TDBDateTimeEditKx* Box) {
        EXPECT_EQ(GetFocus(), Box->Handle()) << "the focus and caret stay in the box";
    }

    TSteppingClock Stepping{20, At(2024, 3, 15, 12, 0)};
    // Optional, so that the scope can begin in SetUp and end at a chosen point of TearDown.
    std::optional<TFormatSettingsScope> Settings;
    // A second box to move the focus to, which makes the date box store its value.
    TDBEditKx* Other = nullptr;
};

// The class is registered by the unit's initialisation in SetUp. A picker that cannot take the
// focus is what lets the box keep it while the calendar is down.
TEST_F(PopupDateTimePickerKxTest, StartUpNamesThePopupInTheManager) {
    EXPECT_EQ(GlobalKxLibManager()->PopupDateTimePickerClass(), &TPopupDateTimeCalendarPickerKx::StaticClass());
    auto* Picker = New<TPopupDateTimeCalendarPickerKx>(Form);
    IPopupDateTimePickerKx* Intf = Picker;
    EXPECT_TRUE(Intf->QueryAllowed(0, 0));
    EXPECT_FALSE(Picker->CanFocus());
}

TEST_F(PopupDateTimePickerKxTest, EnterInTheDaysViewOfADateBoxAccepts) {
    SetStamp(At(2024, 3, 5, 14, 30));
    TDBDateTimeEditKx* Box = PutDateBox();
    Focus(Box);
    AltDown();
    ASSERT_TRUE(Box->CalendarVisible());
    TPopupDateTimeCalendarPickerKx* Picker = Popup(Box);
    // Without time units the days view is the finest one, so Enter there has no further view to
    // open and accepts.
    EXPECT_EQ(Picker->TimeUnits(), (TCalendarDateTimeUnitsKx{cdtuYearKx, cdtuMonthKx, cdtuDayKx}));
    EXPECT_EQ(Picker->CurrentCalendarView(), Picker->DaysView());
    Stroke(VK_RIGHT);
    Stroke(VK_RETURN);
    EXPECT_FALSE(Box->CalendarVisible());
    EXPECT_FALSE(Picker->Visible());
    // Right moved the day from 5 to 6 March; the stored time of day, 14:30, survives although the
    // box shows no time.
    EXPECT_EQ(VarToDateTime(Box->Value()), At(2024, 3, 6, 14, 30));
    ExpectFocusInBox(Box);
}

TEST_F(PopupDateTimePickerKxTest, EnterOpensTheTimePanelOfADateTimeBoxAndEscClosesItWithoutAccepting) {
    SetStamp(At(2024, 3, 5, 14, 30));
    TDBDateTimeEditKx* Box = PutDateBox(dtkDateTimeKx);
    Focus(Box);
    AltDown();
    TPopupDateTimeCalendarPickerKx* Picker = Popup(Box);
    // Moves the picker to 6 March, a choice that Esc must drop together with the hour stepped
    // later.
    Stroke(VK_RIGHT);
    Stroke(VK_RETURN);
    ASSERT_TRUE(Box->CalendarVisible()) << "a time unit with the time page on opens the time panel";
    EXPECT_EQ(Picker->CurrentCalendarView(), static_cast<TCustomCalendarViewKx*>(Picker->TimeView()));
    Stroke(VK_UP); // steps the hour in the panel, which Esc must not take over
    Stroke(VK_ESCAPE);
    EXPECT_FALSE(Box->CalendarVisible());
    EXPECT_EQ(VarToDateTime(Box->Value()), At(2024, 3, 5, 14, 30));
    EXPECT_EQ(Box->EditText(), u"05.03.2024 14:30:00") << "Esc closes the pop-up only";
    ExpectFocusInBox(Box);
}

// The box reuses one picker object, so the years view left open at the first Esc would show again
// unless each drop reset it.
TEST_F(PopupDateTimePickerKxTest, ASecondDropStartsAgainInTheDaysView) {
    TDBDateTimeEditKx* Box = PutDateBox();
    Focus(Box);
    AltDown();
    TPopupDateTimeCalendarPickerKx* Picker = Popup(Box);
    Picker->ShowCalendarView(reinterpret_cast<TCustomCalendarViewKx*>(Picker->YearsView()), false, false);
    Stroke(VK_ESCAPE);
    AltDown();
    EXPECT_EQ(Popup(Box), Picker) << "the box keeps its pop-up";
    EXPECT_EQ(Picker->CurrentCalendarView(), Picker->DaysView());
}

// A bound date box used as a user does: typing, stepping, dropping the calendar both ways,
// picking with the mouse, accepting and cancelling, with the focus in the box throughout.
TEST_F(PopupDateTimePickerKxTest, AUserEditsABoundDateBox) {
    SetStamp(At(2024, 3, 5, 14, 30));
    TDBDateTimeEditKx* Box = PutDateBox();
    Focus(Box);
    // Selects the day, the first two characters of "05.03.2024", so that the typed digits replace
    // it.
    Box->SetSelStart(0);
    Box->SetSelLength(2);
    Type(u"12");
    EXPECT_EQ(Box->EditText(), u"12.03.2024");
    // Position 3 is the start of the month in "12.03.2024"; Up and the wheel step the part the
    // caret is in.
    Box->SetSelStart(3);
    Box->SetSelLength(0);
    Stroke(VK_UP);
    EXPECT_EQ(Box->EditText(), u"12.04.2024");
    Wheel(Box, -WHEEL_DELTA);
    EXPECT_EQ(Box->EditText(), u"12.03.2024");

    AltDown();
    ASSERT_TRUE(Box->CalendarVisible());
    TPopupDateTimeCalendarPickerKx* Picker = Popup(Box);
    ClickDay(Picker, At(2024, 3, 20));
    EXPECT_FALSE(Box->CalendarVisible()) << "a day clicked in the finest view is accepted";
    EXPECT_EQ(Box->EditText(), u"20.03.2024");
    ExpectFocusInBox(Box);

    // The drop-down button opens it too; Esc cancels.
    TEditButtonControlKx* Button = Box->ButtonsBox()->BtnCtlList()[0].EditButtonControl;
    HeadlessBackend().ClickWindow(Box->ButtonsBox()->Handle(), TPoint{Button->Left() + 3, Button->Top() + 3});
    Application()->ProcessMessages();
    ASSERT_TRUE(Box->CalendarVisible()) << "the click that ends the press keeps the calendar open";
    // Moves the picker to 19 March; Esc discards that and the box keeps the 20th.
    Stroke(VK_LEFT);
    Stroke(VK_ESCAPE);
    EXPECT_FALSE(Box->CalendarVisible());
    EXPECT_EQ(Box->EditText(), u"20.03.2024");
    ExpectFocusInBox(Box);

    Focus(Other);
    // The day comes from the calendar, the time from the value stored at the start.
    EXPECT_EQ(Table->FieldByName(u"Stamp")->AsDateTime(), At(2024, 3, 20, 14, 30));
}

TEST_F(PopupDateTimePickerKxTest, APressOnTheButtonDraggedIntoTheCalendarLeavesTheButton) {
    TDBDateTimeEditKx* Box = PutDateBox();
    Focus(Box);
    TEditButtonControlKx* Button = Box->ButtonsBox()->BtnCtlList()[0].EditButtonControl;
    // A press without a release, so the button still holds the mouse capture when the pointer
    // moves on. Giving it up lets the calendar take over the same drag.
    HeadlessBackend().MouseDown(Button->ClientToScreen(TPoint{3, 3}));
    Application()->ProcessMessages();
    ASSERT_TRUE(Box->CalendarVisible());
    ASSERT_EQ(GetCaptureControl(), Button);
    TPopupDateTimeCalendarPickerKx* Picker = Popup(Box);
    HeadlessBackend().MouseMove(Picker->ClientToScreen(TPoint{40, 60}));
    Application()->ProcessMessages();
    EXPECT_NE(GetCaptureControl(), Button) << "the button gave up the press";
    EXPECT_TRUE(Box->CalendarVisible());
    ExpectFocusInBox(Box);
}

} // namespace
} // namespace kx::test
