// A headless session with the date-time picker in a window, driven only by mouse, keys and wheel:
// up through the date views by the date label, down again by clicks, keyboard steps and pages, the
// wheel, into the time panel, its arrows, wheel and field pages, and "OK".
#include "CalendarTestSupport.h"

namespace kx::test {
namespace {

class CalendarInteractionTest : public CalendarPickerFixture {
protected:
    void Press(Word VirtualKey, bool Ctrl = false) {
        if (Ctrl) {
            InputKey(VK_CONTROL, true);
        }
        InputKey(VirtualKey, true);
        InputKey(VirtualKey, false);
        if (Ctrl) {
            InputKey(VK_CONTROL, false);
        }
        Application()->ProcessMessages();
    }
    void ClickLabel(TControl* Label) { Click(Label, TPoint{Label->Width() / 2, Label->Height() / 2}); }
    void WheelOverCell(TCustomCalendarViewKx* View, int Col, int Row, int Delta) {
        const TRect R = View->CalcCellRect(Col, Row);
        const TPoint S = View->ClientToScreen(TPoint{(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
        InputMouseMove(S);
        InputMouseWheel(Delta, S);
        Application()->ProcessMessages();
    }
};

TEST_F(CalendarInteractionTest, MouseKeysAndWheelAcrossAllViews) {
    Picker->SetTimeUnits({cdtuYearKx, cdtuMonthKx, cdtuDayKx, cdtuHourKx, cdtuMinuteKx});
    ASSERT_EQ(Picker->CurrentCalendarView(), Days());

    // Up by the date label to the decades.
    ClickLabel(Picker->DateInfoLabel());
    EXPECT_EQ(Picker->CurrentCalendarView(), Picker->MonthsView());
    ClickLabel(Picker->DateInfoLabel());
    ClickLabel(Picker->DateInfoLabel());
    ASSERT_EQ(Picker->CurrentCalendarView(), Picker->DecadesView());

    // Down by clicks: the 2030s, 2031, March.
    ClickCell(Picker->DecadesView(), 0, 1); // 2030-2039
    EXPECT_EQ(Picker->CurrentCalendarView(), Picker->YearsView());
    EXPECT_EQ(Picker->DateTime(), At(2036, 12, 10, 12));
    ClickCell(Picker->YearsView(), 2, 0); // 2031
    EXPECT_EQ(Picker->CurrentCalendarView(), Picker->MonthsView());
    ClickCell(Picker->MonthsView(), 2, 0); // March
    ASSERT_EQ(Picker->CurrentCalendarView(), Days());
    EXPECT_EQ(Picker->DateTime(), At(2031, 3, 10, 12));

    // Keys reach the current view: a day, a week, a page; Ctrl+Enter zooms out, Enter back in.
    Days()->SetFocus();
    Press(VK_RIGHT);
    Press(VK_DOWN);
    EXPECT_EQ(Picker->DateTime(), At(2031, 3, 18, 12));
    Press(VK_NEXT);
    EXPECT_EQ(Picker->DateTime(), At(2031, 4, 18, 12));
    Press(VK_RETURN, true);
    EXPECT_EQ(Picker->CurrentCalendarView(), Picker->MonthsView());
    Press(VK_RIGHT);
    EXPECT_EQ(Picker->DateTime(), At(2031, 5, 18, 12));
    Press(VK_RETURN);
    EXPECT_EQ(Picker->CurrentCalendarView(), Days());

    // The wheel moves a month; with Ctrl it zooms.
    Wheel(Days(), -WHEEL_DELTA);
    EXPECT_EQ(Picker->DateTime(), At(2031, 6, 18, 12));
    Wheel(Days(), -WHEEL_DELTA, {ssCtrl});
    EXPECT_EQ(Picker->CurrentCalendarView(), Picker->MonthsView());
    Wheel(Picker->MonthsView(), WHEEL_DELTA, {ssCtrl});
    ASSERT_EQ(Picker->CurrentCalendarView(), Days());

    // A day opens the time panel, whose arrows, wheel and pages set the time.
    ClickCell(Days(), 5, 4); // Friday 20 June 2031 (the page starts on 26 May)
    ASSERT_EQ(Picker->CurrentCalendarView(), Panel());
    EXPECT_EQ(Picker->DateTime(), At(2031, 6, 20, 12));
    const int HourCol = Panel()->ColOfType(tcvctHourKx);
    const int MinuteCol = Panel()->ColOfType(tcvctMinuteKx);
    ClickCell(Panel(), HourCol, 1);
    EXPECT_EQ(Picker->DateTime(), At(2031, 6, 20, 13));
    ClickCell(Panel(), MinuteCol, 3);
    EXPECT_EQ(Picker->DateTime(), At(2031, 6, 20, 13, 59));
    EXPECT_EQ(Panel()->ActiveRegion(), tcarMinutesKx);
    WheelOverCell(Panel(), MinuteCol, 2, WHEEL_DELTA);
    EXPECT_EQ(Picker->DateTime(), At(2031, 6, 20, 13, 0));
    ClickCell(Panel(), HourCol, 2);
    ASSERT_EQ(Picker->CurrentCalendarView(), Picker->Hours24View());
    ClickCell(Picker->Hours24View(), 1, 1); // 9
    ASSERT_EQ(Picker->CurrentCalendarView(), Picker->MinutesView());
    ClickCell(Picker->MinutesView(), 1, 2); // 45
    ASSERT_EQ(Picker->CurrentCalendarView(), Panel());
    EXPECT_EQ(Picker->DateTime(), At(2031, 6, 20, 9, 45));

    // Keys in the panel: to the minutes and up, Enter opens the page, Enter returns to the panel.
    Panel()->SetFocus();
    Press(VK_LEFT); // from the minutes, where the arrow left it
    ASSERT_EQ(Panel()->ActiveRegion(), tcarHoursKx);
    Press(VK_RIGHT);
    Press(VK_UP);
    EXPECT_EQ(Picker->DateTime(), At(2031, 6, 20, 9, 46));
    Press(VK_RETURN);
    ASSERT_EQ(Picker->CurrentCalendarView(), Picker->MinutesView());
    Picker->MinutesView()->SetFocus();
    Press(VK_RETURN);
    ASSERT_EQ(Picker->CurrentCalendarView(), Panel());
    EXPECT_EQ(Panel()->ActiveRegion(), tcarOKButtonKx);

    // "OK" ends the selection; a right click returns to the days.
    ClickCell(Panel(), Panel()->OkButtonCol(), 5);
    EXPECT_EQ(Picker->Actions, std::vector<int>{7});
    ClickCell(Panel(), HourCol, 2, mbRight);
    EXPECT_EQ(Picker->CurrentCalendarView(), Days());
    EXPECT_EQ(Picker->DateTime(), At(2031, 6, 20, 9, 46));
}

} // namespace
} // namespace kx::test
