// Tests of the date-time picker: the view list by units, selection in the finest view, slides
// only across pages, the today label, the wheel, the period buttons and the height animation.
#include "CalendarTestSupport.h"

#include "platform/graphics/GraphicsObjects.h"

namespace kx::test {
namespace {

// Drives a date-time picker with simulated clicks, wheel turns and held buttons, then reads back
// its date, current view and logged actions. The tests that move from the starting date rely on
// the picker opening on noon of 10 December 2026, which is also the day the today label shows.
// Input goes to a view, label or button, and the result is read from the picker that owns them
// all. Whether an animation ran is judged by the clock's count of readings and by the style left
// in the animator.
class DateTimePickerTest : public CalendarPickerFixture {
protected:
    TPoint Middle(TControl* C) const { return TPoint{C->Width() / 2, C->Height() / 2}; }
};

TEST_F(DateTimePickerTest, HourAndMinuteShowOnlyThePanel) {
    Picker->SetTimeUnits({cdtuHourKx, cdtuMinuteKx});
    EXPECT_EQ(Picker->CalendarViewList(), std::vector<TCustomCalendarViewKx*>{Panel()});
    EXPECT_EQ(Picker->CurrentCalendarView(), Panel());
    EXPECT_TRUE(Panel()->Visible());
    EXPECT_FALSE(Days()->Visible());
    EXPECT_FALSE(Picker->PriorPeriodButton()->Visible());
    EXPECT_FALSE(Picker->NextPeriodButton()->Visible());
    EXPECT_FALSE(Picker->DateInfoLabel()->Visible());
    EXPECT_FALSE(Picker->TodayInfoLabel()->Visible());
    // Going back to date units on the same picker shows that the switch also restores what the
    // time-only units hid, and that the days view becomes current without a separate call.
    Picker->SetTimeUnits({cdtuYearKx, cdtuMonthKx, cdtuDayKx});
    EXPECT_EQ(Picker->CurrentCalendarView(), Days());
    EXPECT_TRUE(Picker->DateInfoLabel()->Visible());
    EXPECT_TRUE(Picker->TodayInfoLabel()->Visible());
    EXPECT_EQ(Picker->CalendarViewList().size(), 4u);
}

TEST_F(DateTimePickerTest, DayClickSelectsInTheFinestView) {
    Picker->SetTimeUnits({cdtuYearKx, cdtuMonthKx, cdtuDayKx, cdtuHourKx});
    GlobalKxLibManager()->SetDateTimeCalendarPickerShowTimeSelectionPage(false);
    // The option belongs to the global manager, not to this picker, so the list is rebuilt by hand
    // after each switch.
    Picker->UpdateCalendarViewList();
    // Rows start on Monday and count from 1: 30 November opens row 1 and 14 December row 3, so
    // column 2 there is the 15th and column 3 the 16th.
    ClickCell(Days(), 2, 3); // Tuesday 15 December
    EXPECT_EQ(Picker->DateTime(), At(2026, 12, 15, 12));
    EXPECT_EQ(Picker->Selections, 1);
    EXPECT_EQ(Picker->CurrentCalendarView(), Days());
    // With the time page the same click opens the panel instead.
    GlobalKxLibManager()->SetDateTimeCalendarPickerShowTimeSelectionPage(true);
    Picker->UpdateCalendarViewList();
    ClickCell(Days(), 3, 3);
    EXPECT_EQ(Picker->DateTime(), At(2026, 12, 16, 12));
    // The date has moved to the 16th, yet the count stays at 1: with a finer view still to come, a
    // day click is only a step towards the selection.
    EXPECT_EQ(Picker->Selections, 1);
    EXPECT_EQ(Picker->CurrentCalendarView(), Panel());
}

TEST_F(DateTimePickerTest, SlidesOnlyAcrossPages) {
    TImageTransformatorKx* Anim = Picker->Animator();
    // A style neither slide direction uses, so any slide leaves a visible trace in the animator.
    Anim->SetTransformStyle(itsTransparentTransformKx);
    // A running animation keeps reading the clock, so an unchanged count proves that none was
    // played.
    int Readings = Clock.Readings;
    Picker->SetDateTimeAnimated(At(2026, 12, 24, 12));
    EXPECT_EQ(Picker->DateTime(), At(2026, 12, 24, 12));
    EXPECT_EQ(Clock.Readings, Readings) << "a move within the month plays nothing";
    EXPECT_EQ(Anim->TransformStyle(), itsTransparentTransformKx);
    Picker->SetDateTimeAnimated(At(2027, 1, 5, 12));
    EXPECT_EQ(Anim->TransformStyle(), itsRightToLeftTransformKx) << "a later month slides in from the right";
    EXPECT_GT(Clock.Readings, Readings + 10);
    // 1 January 2027 is a Friday, so the page begins on the Monday of that week, still in
    // December.
    EXPECT_EQ(Days()->StartDate(), At(2026, 12, 28));
    Picker->SetDateTimeAnimated(At(2026, 11, 5, 12));
    EXPECT_EQ(Anim->TransformStyle(), itsLeftToRightTransformKx);
    EXPECT_FALSE(Anim->Visible());
    Readings = Clock.Readings;
    Picker->ShowCalendarView(Days(), true, true);
    EXPECT_EQ(Clock.Readings, Readings) << "showing the current view plays nothing";
}

// The edit-box tests freeze the clock, and a slide or zoom that ended by time alone spun forever
// there. Both end by their step count on a clock that stands still.
TEST_F(DateTimePickerTest, SlidesAndZoomsEndOnAFrozenClock) {
    TVirtualClockScope Frozen;
    Picker->SetDateTimeAnimated(At(2027, 1, 5, 12));
    EXPECT_EQ(Days()->StartDate(), At(2026, 12, 28));
    Picker->ShowNextPeriod(true);
    EXPECT_EQ(Picker->DateTime(), At(2027, 2, 5, 12));
    // False leads away from the days view and true leads back to it.
    ASSERT_TRUE(Days()->SelectNextView(false, true));
    EXPECT_NE(Picker->CurrentCalendarView(), Days());
    ASSERT_TRUE(Picker->CurrentCalendarView()->SelectNextView(true, true));
    EXPECT_EQ(Picker->CurrentCalendarView(), Days());
    EXPECT_FALSE(Picker->Animator()->Visible());
}

TEST_F(DateTimePickerTest, TodayLabelJumpsThenEndsTheSelection) {
    Picker->SetDateTime(At(2026, 9, 3, 9, 15));
    ASSERT_TRUE(Picker->TodayInfoLabel()->Visible());
    // The first letter is Latin, the rest of the word Cyrillic, and the text ends in a space.
    // Retyping the word in one alphabet would break the comparison.
    EXPECT_EQ(Picker->TodayInfoLabel()->Text(), u"C\u0435\u0433\u043E\u0434\u043D\u044F: 10.12.2026 ");
    EXPECT_EQ(Picker->TodayInfoLabel()->Text()[0], u'C') << "a Latin C";
    Click(Picker->TodayInfoLabel(), Middle(Picker->TodayInfoLabel()));
    EXPECT_EQ(Picker->DateTime(), At(2026, 12, 10, 9, 15));
    EXPECT_TRUE(Picker->Actions.empty());
    // The first click moved the date to today and kept 9:15 without logging an action. Now the
    // date is already today, so the same click ends the selection.
    Click(Picker->TodayInfoLabel(), Middle(Picker->TodayInfoLabel()));
    EXPECT_EQ(Picker->Actions, std::vector<int>{7});
}

TEST_F(DateTimePickerTest, WheelMovesAndZooms) {
    Wheel(Days(), -WHEEL_DELTA);
    EXPECT_EQ(Picker->DateTime(), At(2027, 1, 10, 12)) << "a plain turn down moves a month on";
    Wheel(Days(), WHEEL_DELTA);
    EXPECT_EQ(Picker->DateTime(), At(2026, 12, 10, 12));
    // Three notches in one turn go from December to March, not just to January.
    Wheel(Days(), -3 * WHEEL_DELTA);
    EXPECT_EQ(Picker->DateTime(), At(2027, 3, 10, 12)) << "a fast turn steps once per notch";
    Wheel(Days(), -WHEEL_DELTA, {ssCtrl});
    EXPECT_EQ(Picker->CurrentCalendarView(), Picker->MonthsView()) << "Ctrl zooms out";
    Wheel(Picker->MonthsView(), WHEEL_DELTA, {ssCtrl});
    EXPECT_EQ(Picker->CurrentCalendarView(), Days());
    EXPECT_EQ(Picker->DateTime(), At(2027, 3, 10, 12));
}

TEST_F(DateTimePickerTest, PeriodButtonsAndDateLabel) {
    Click(Picker->NextPeriodButton(), Middle(Picker->NextPeriodButton()));
    EXPECT_EQ(Picker->DateTime(), At(2027, 1, 10, 12));
    Click(Picker->PriorPeriodButton(), Middle(Picker->PriorPeriodButton()));
    EXPECT_EQ(Picker->DateTime(), At(2026, 12, 10, 12));
    // Held down, the button keeps stepping. Each step plays a slide longer than the repeat
    // interval, so the queue is pumped a bounded number of messages at a time.
    auto Pump = [] {
        TMsg Msg;
        for (int I = 0; I < 200 && Application()->ProcessMessage(Msg); ++I) {
        }
    };
    const TPoint S = Picker->NextPeriodButton()->ClientToScreen(Middle(Picker->NextPeriodButton()));
    InputMouseMove(S);
    InputMouseButton(mbLeft, true, S);
    Pump();
    // The press itself makes the first step. The check is not for equality because repeats may
    // already have run while the queue was pumped.
    EXPECT_GE(Picker->DateTime(), At(2027, 1, 10, 12));
    Clock.Advance(1000);
    Pump();
    InputMouseButton(mbLeft, false, S);
    Pump();
    // Being past January takes at least one repeat beyond the step made by the press.
    EXPECT_GT(Picker->DateTime(), At(2027, 1, 10, 12));
    const TDateTime Released = Picker->DateTime();
    Clock.Advance(1000);
    Pump();
    EXPECT_EQ(Picker->DateTime(), Released) << "the release stops the repeat";
    // The date label zooms out.
    Click(Picker->DateInfoLabel(), Middle(Picker->DateInfoLabel()));
    EXPECT_EQ(Picker->CurrentCalendarView(), Picker->MonthsView());
}

TEST_F(DateTimePickerTest, HeightAnimationEndsAtThePreferredHeight) {
    int W = 0;
    int H = 0;
    Picker->GetPreferredSize(W, H);
    EXPECT_GT(W, 0);
    EXPECT_EQ(Picker->Width(), W) << "the window takes its preferred size";
    EXPECT_EQ(Picker->Height(), H);
    // Starting 31 pixels short gives the view switch a height to correct; from the preferred
    // height the next check would pass even if nothing were resized.
    Picker->SetHeight(H - 31);
    Picker->ShowCalendarView(Picker->MonthsView(), false, true);
    EXPECT_EQ(Picker->Height(), H);
    // Growing and then shrinking checks that both directions land exactly on the target, which is
    // already reached when the call returns.
    Picker->AnimateHeightTo(H + 7);
    EXPECT_EQ(Picker->Height(), H + 7);
    Picker->AnimateHeightTo(H);
    EXPECT_EQ(Picker->Height(), H);
    // Every view shares the page area.
    EXPECT_EQ(Picker->MonthsView()->BoundsRect(), Days()->BoundsRect());
    EXPECT_EQ(Picker->Animator()->BoundsRect(), Days()->BoundsRect());
}

} // namespace
} // namespace kx::test
