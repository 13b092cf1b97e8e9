// Tests of the time field pages and the time panel: snapping, the 12-hour page, page changes on
// clicks and Enter, stepping across the ends of the day and the hour, the held arrow, the column
// layouts (with the sets without the hour), and "OK".
#include "CalendarTestSupport.h"

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/ui/Themes.h"
#include "platform/ui/Timer.h"

namespace kx::test {
namespace {

// The tests put a set of units and a time on the picker, send keys, clicks or direct step calls to
// the panel and its field pages, and read back the picker's time and its current view. The time is
// shared by the panel and the pages, so a choice on a page shows at once in the picker. ShowPanel
// comes first where a test needs a known start; pages are then reached by Enter, by a click on a
// value, or by ShowCalendarView. CellBackground reads a painted colour where state alone does not
// show the selection.
class TimePanelTest : public CalendarPickerFixture {
protected:
    // The panel is expected to be in front already; this only sets the values and checks it. A
    // failed ASSERT here leaves this helper, not the test that called it.
    void ShowPanel(TCalendarDateTimeUnitsKx Units, TDateTime Value) {
        Picker->SetTimeUnits(Units);
        Picker->SetDateTime(Value);
        ASSERT_EQ(Picker->CurrentCalendarView(), Panel());
    }
    // Paints the view into a bitmap of its own size and reads the pixel one in from the cell's top
    // left corner, where the background shows rather than the caption.
    TColor CellBackground(TCustomCalendarViewKx* View, int Col, int Row) {
        TOwnedPtr<TBitmap> Bmp(New<TBitmap>());
        Bmp->SetSize(View->Width(), View->Height());
        View->PaintTo(Bmp->Canvas(), 0, 0);
        const TRect R = View->CalcCellRect(Col, Row);
        return Bmp->Canvas()->Pixel(R.Left + 1, R.Top + 1);
    }
};

class TimePanel12Test : public TimePanelTest {
protected:
    // Set in the constructor because the test framework runs it before SetUp, so the fixture finds
    // the flag when it sets up.
    TimePanel12Test() { TwelveHour = true; }
};

TEST(TimeSnapTest, NearestFiveAndCarryIntoTheNextUnit) {
    const struct {
        TDateTime Value, Minute, Second;
    } Cases[] = {
        {EncodeDateTime(2026, 12, 10, 10, 2, 2, 0), EncodeDateTime(2026, 12, 10, 10, 0, 2, 0),
         EncodeDateTime(2026, 12, 10, 10, 2, 0, 0)},
        {EncodeDateTime(2026, 12, 10, 10, 3, 57, 0), EncodeDateTime(2026, 12, 10, 10, 5, 57, 0),
         EncodeDateTime(2026, 12, 10, 10, 3, 55, 0)},
        // 58 and 59 would round to 60: the value carries into the next hour (minute).
        {EncodeDateTime(2026, 12, 10, 10, 58, 59, 0), EncodeDateTime(2026, 12, 10, 11, 0, 59, 0),
         EncodeDateTime(2026, 12, 10, 10, 59, 0, 0)},
        {EncodeDateTime(2026, 12, 31, 23, 59, 58, 0), EncodeDateTime(2027, 1, 1, 0, 0, 58, 0),
         EncodeDateTime(2027, 1, 1, 0, 0, 0, 0)},
    };
    // Each function rounds its own unit and keeps the other: 10:03:57 gives 10:05:57 by minute and
    // 10:03:55 by second. In the last case the carry runs through hour, day and month into the new
    // year.
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Value);
        EXPECT_EQ(SnapMinuteToStepKx(Case.Value), Case.Minute);
        EXPECT_EQ(SnapSecondToStepKx(Case.Value), Case.Second);
    }
}

TEST_F(TimePanelTest, MinutesPageStepsAndSnaps) {
    ShowPanel({cdtuHourKx, cdtuMinuteKx}, At(2026, 12, 10, 10, 13));
    Picker->ShowCalendarView(Picker->MinutesView(), true, false);
    // A step adds or takes 5 minutes and then snaps: 13 + 5 = 18 becomes 20, and 13 - 5 = 8
    // becomes 10.
    Key(VK_RIGHT);
    EXPECT_EQ(Picker->DateTime(), At(2026, 12, 10, 10, 20));
    Picker->SetDateTime(At(2026, 12, 10, 10, 13));
    Key(VK_LEFT);
    EXPECT_EQ(Picker->DateTime(), At(2026, 12, 10, 10, 10));
    Picker->SetDateTime(At(2026, 12, 10, 10, 53));
    Key(VK_RIGHT);
    EXPECT_EQ(Picker->DateTime(), At(2026, 12, 10, 11, 0)) << "10:58 carries into the next hour";
    // One row down is four cells of 5 minutes, hence 20 minutes.
    Key(VK_DOWN);
    EXPECT_EQ(Picker->DateTime(), At(2026, 12, 10, 11, 20));
    EXPECT_EQ(Picker->MinutesView()->GetDateInfoText(), DateToStr(At(2026, 12, 10)) + u" 11:(M)");
}

TEST_F(TimePanelTest, EnterOnAFieldPageReturnsAndMovesTheRegion) {
    ShowPanel({cdtuHourKx, cdtuMinuteKx, cdtuSecondKx}, At(2026, 12, 10, 10, 13, 5));
    ASSERT_EQ(Panel()->ActiveRegion(), tcarHoursKx);
    // Enter on the panel opens the page of the active region. Enter on that page goes back and
    // moves on to the next region, so repeated Enter walks through the fields.
    Key(VK_RETURN);
    EXPECT_EQ(Picker->CurrentCalendarView(), Picker->Hours24View());
    Key(VK_RETURN);
    EXPECT_TRUE(LastKeyConsumed);
    EXPECT_EQ(Picker->CurrentCalendarView(), Panel());
    EXPECT_EQ(Panel()->ActiveRegion(), tcarMinutesKx);
    Key(VK_RETURN);
    EXPECT_EQ(Picker->CurrentCalendarView(), Picker->MinutesView());
    Key(VK_RETURN, {ssCtrl});
    EXPECT_EQ(Picker->CurrentCalendarView(), Panel());
    EXPECT_EQ(Panel()->ActiveRegion(), tcarMinutesKx) << "Ctrl+Enter keeps the region";
}

TEST_F(TimePanelTest, HourClickOnTheTwentyFourHourPageReturnsToThePanel) {
    ShowPanel({cdtuHourKx, cdtuMinuteKx, cdtuSecondKx}, At(2026, 12, 10, 10, 13, 5));
    ClickCell(Panel(), Panel()->ColOfType(tcvctHourKx), 2);
    ASSERT_EQ(Picker->CurrentCalendarView(), Picker->Hours24View());
    // The page has eight hours to a row, so column 7 of row 1 is 1 * 8 + 7 = 15. Minutes and
    // seconds stay as they were.
    ClickCell(Picker->Hours24View(), 7, 1); // 15
    EXPECT_EQ(Picker->DateTime(), At(2026, 12, 10, 15, 13, 5));
    EXPECT_EQ(Picker->CurrentCalendarView(), Panel());
    // With hours and minutes only, an hour leads on to the minutes.
    Picker->SetTimeUnits({cdtuHourKx, cdtuMinuteKx});
    ClickCell(Panel(), Panel()->ColOfType(tcvctHourKx), 2);
    ClickCell(Picker->Hours24View(), 1, 0);
    EXPECT_EQ(Picker->DateTime(), At(2026, 12, 10, 1, 13, 5));
    EXPECT_EQ(Picker->CurrentCalendarView(), Picker->MinutesView());
    // Four cells to a row and 5 minutes to a cell: (2 * 4 + 2) * 5 = 50.
    ClickCell(Picker->MinutesView(), 2, 2); // 50
    EXPECT_EQ(Picker->DateTime(), At(2026, 12, 10, 1, 50, 5));
    EXPECT_EQ(Picker->CurrentCalendarView(), Panel());
}

TEST_F(TimePanel12Test, TwelveHourPage) {
    ShowPanel({cdtuHourKx, cdtuMinuteKx, cdtuSecondKx}, At(2026, 12, 10, 14, 5));
    ASSERT_TRUE(Panel()->AmPm12());
    EXPECT_EQ(Panel()->ColTypes().size(), 9u);
    EXPECT_EQ(Panel()->OkButtonCol(), 7);
    THours12CalendarViewKx* Page = Picker->Hours12View();
    Picker->ShowCalendarView(Page, true, false);
    // Row 0 is the AM caption and the hours start in row 1, where the first cell is midnight, hour
    // 0. Row 4 belongs to the PM half, so its column 2 is 2 + 12 = 14. A caption cell answers -1.
    EXPECT_EQ(Page->CellHour(2, 4), 14);
    EXPECT_EQ(Page->CellHour(0, 1), 0);
    EXPECT_EQ(Page->CellHour(3, 0), -1) << "the AM caption row";
    const TColor Selected = StyleServices()->GetSystemColor(clHighlight);
    EXPECT_EQ(ColorToRGB(CellBackground(Page, 2, 4)), ColorToRGB(Selected)) << "\"2\" of the PM rows";
    // The same "2" in the AM half must stay unmarked, so the selection goes by the full hour and
    // not by the number shown.
    EXPECT_NE(ColorToRGB(CellBackground(Page, 2, 1)), ColorToRGB(Selected));
    // Kept: the 24-hour handling returns to the panel, then the 12-hour one opens the minutes.
    ClickCell(Page, 3, 1); // 3 AM
    EXPECT_EQ(Picker->DateTime(), At(2026, 12, 10, 3, 5));
    EXPECT_EQ(Picker->CurrentCalendarView(), Picker->MinutesView());
    Picker->ShowCalendarView(Page, true, false);
    ClickCell(Page, 3, 0);
    EXPECT_EQ(Picker->DateTime(), At(2026, 12, 10, 3, 5)) << "a caption sets no hour";
}

TEST_F(TimePanelTest, SteppingStaysWithinTheDayAndTheHour) {
    ShowPanel({cdtuHourKx, cdtuMinuteKx}, At(2026, 12, 10, 23, 30));
    Key(VK_UP);
    EXPECT_EQ(Picker->DateTime(), At(2026, 12, 10, 0, 30));
    Key(VK_DOWN);
    EXPECT_EQ(Picker->DateTime(), At(2026, 12, 10, 23, 30));
    // Unlike the minutes page, the panel turns a field over without carrying: 10:59 plus one
    // minute is 10:00, and one back is 10:59 again. A step of 0 changes nothing.
    Picker->SetDateTime(At(2026, 12, 10, 10, 59));
    Panel()->IncrementMinute(1);
    EXPECT_EQ(Picker->DateTime(), At(2026, 12, 10, 10, 0));
    Panel()->IncrementMinute(-1);
    EXPECT_EQ(Picker->DateTime(), At(2026, 12, 10, 10, 59));
    Panel()->IncrementMinute(0);
    EXPECT_EQ(Picker->DateTime(), At(2026, 12, 10, 10, 59));
    Picker->SetDateTime(At(2026, 12, 10, 10, 0, 59));
    Panel()->IncrementSecond(1);
    EXPECT_EQ(Picker->DateTime(), At(2026, 12, 10, 10, 0, 0));
}

TEST_F(TimePanelTest, HeldArrowRepeatsWhileThePointerStaysOnIt) {
    ShowPanel({cdtuHourKx, cdtuMinuteKx}, At(2026, 12, 10, 10, 30));
    // With a step of 0 the clock moves only when Wait advances it, so 399 and 400 ms can be told
    // apart exactly.
    Clock.SetStep(0);
    const TRect Up = Panel()->CalcCellRect(Panel()->ColOfType(tcvctHourKx), 1);
    const TPoint On = Panel()->ClientToScreen(TPoint{(Up.Left + Up.Right) / 2, (Up.Top + Up.Bottom) / 2});
    InputMouseMove(On);
    InputMouseButton(mbLeft, true, On);
    Application()->ProcessMessages();
    EXPECT_EQ(Picker->DateTime(), At(2026, 12, 10, 11, 30)) << "one step at the press";
    auto Wait = [&](UInt64 Ms) {
        // The time has to move before the messages are pumped, as the pumping is what lets a due
        // timer fire.
        Clock.Advance(Ms);
        Application()->ProcessMessages();
    };
    Wait(399);
    EXPECT_EQ(Picker->DateTime(), At(2026, 12, 10, 11, 30));
    Wait(1);
    EXPECT_EQ(Picker->DateTime(), At(2026, 12, 10, 12, 30)) << "the next after 400 ms";
    Wait(100);
    EXPECT_EQ(Picker->DateTime(), At(2026, 12, 10, 13, 30)) << "then every 100 ms";
    // Off the arrow the steps pause without stopping the timer.
    const TRect Value = Panel()->CalcCellRect(Panel()->ColOfType(tcvctHourKx), 2);
    InputMouseMove(Panel()->ClientToScreen(TPoint{Value.Left + 2, Value.Top + 2}));
    // Two separate waits give the timer two chances to step while the pointer is on the value
    // cell.
    Wait(100);
    Wait(100);
    EXPECT_EQ(Picker->DateTime(), At(2026, 12, 10, 13, 30));
    EXPECT_TRUE(Panel()->RepeatTimer()->Enabled());
    InputMouseMove(On);
    Wait(100);
    EXPECT_EQ(Picker->DateTime(), At(2026, 12, 10, 14, 30));
    InputMouseButton(mbLeft, false, On);
    Application()->ProcessMessages();
    EXPECT_FALSE(Panel()->RepeatTimer()->Enabled());
    // Longer than the first delay of 400 ms, so a timer still running would have stepped.
    Wait(500);
    EXPECT_EQ(Picker->DateTime(), At(2026, 12, 10, 14, 30));
    EXPECT_EQ(Panel()->ActiveRegion(), tcarHoursKx);
}

TEST_F(TimePanelTest, LayoutsByUnits) {
    using C = TTimeCalendarViewColTypeKx;
    // Types lists the columns from left to right, and Regions the order in which the arrow keys
    // visit them. Shorter sets are padded with blanks to seven columns, which keeps OK in column
    // 5.
    const struct {
        TCalendarDateTimeUnitsKx Units;
        std::vector<C> Types;
        int Ok;
        std::vector<TTimeCalendarViewActiveRegionKx> Regions;
    } Cases[] = {
        {{cdtuHourKx, cdtuMinuteKx, cdtuSecondKx},
         {tcvctBlankKx, tcvctHourKx, tcvctColonKx, tcvctMinuteKx, tcvctColonKx, tcvctSecondKx, tcvctBlankKx},
         5,
         {tcarHoursKx, tcarMinutesKx, tcarSecondsKx, tcarOKButtonKx}},
        {{cdtuHourKx, cdtuMinuteKx},
         {tcvctBlankKx, tcvctBlankKx, tcvctHourKx, tcvctColonKx, tcvctMinuteKx, tcvctBlankKx, tcvctBlankKx},
         5,
         {tcarHoursKx, tcarMinutesKx, tcarOKButtonKx}},
        {{cdtuHourKx},
         {tcvctBlankKx, tcvctBlankKx, tcvctBlankKx, tcvctHourKx, tcvctBlankKx, tcvctBlankKx, tcvctBlankKx},
         5,
         {tcarHoursKx, tcarOKButtonKx}},
        // Sets without the hour get columns of their own.
        {{cdtuMinuteKx, cdtuSecondKx},
         {tcvctBlankKx, tcvctBlankKx, tcvctMinuteKx, tcvctColonKx, tcvctSecondKx, tcvctBlankKx, tcvctBlankKx},
         5,
         {tcarMinutesKx, tcarSecondsKx, tcarOKButtonKx}},
        {{cdtuSecondKx},
         {tcvctBlankKx, tcvctBlankKx, tcvctBlankKx, tcvctSecondKx, tcvctBlankKx, tcvctBlankKx, tcvctBlankKx},
         5,
         {tcarSecondsKx, tcarOKButtonKx}},
    };
    for (const auto& Case : Cases) {
        // The trace number is made of both sizes: 74 is seven columns with four regions. The two
        // sets of two fields both give 73.
        SCOPED_TRACE(Case.Types.size() * 10 + Case.Regions.size());
        Picker->SetTimeUnits(Case.Units);
        EXPECT_EQ(Panel()->ColTypes(), Case.Types);
        EXPECT_EQ(Panel()->FixedRolColCount(), static_cast<int>(Case.Types.size()));
        EXPECT_EQ(Panel()->OkButtonCol(), Case.Ok);
        EXPECT_EQ(Panel()->VisibleRegions(), Case.Regions);
        int Total = 0;
        for (int I = 0; I < Panel()->FixedRolColCount(); ++I) {
            Total += Panel()->GetColWidthAt(I);
        }
        // The three-field layout hands its remainder only to odd columns below it, so up to two
        // pixels may stay unused; the others fill the width exactly.
        EXPECT_LE(Total, Panel()->ClientWidth());
        EXPECT_GE(Total, Panel()->ClientWidth() - (Case.Regions.size() == 4 ? 2 : 0));
    }
}

TEST_F(TimePanelTest, RegionsWrapAndFollowShrinkingUnits) {
    ShowPanel({cdtuHourKx, cdtuMinuteKx}, At(2026, 12, 10, 10, 30));
    Key(VK_LEFT);
    EXPECT_EQ(Panel()->ActiveRegion(), tcarOKButtonKx) << "Left from the hours wraps to OK";
    Key(VK_RIGHT);
    EXPECT_EQ(Panel()->ActiveRegion(), tcarHoursKx);
    Picker->SetTimeUnits({cdtuHourKx, cdtuMinuteKx, cdtuSecondKx});
    // The first Left wraps from the hours to OK, the second goes on to the seconds.
    Key(VK_LEFT);
    Key(VK_LEFT);
    ASSERT_EQ(Panel()->ActiveRegion(), tcarSecondsKx);
    Picker->SetTimeUnits({cdtuHourKx, cdtuMinuteKx});
    EXPECT_EQ(Panel()->ActiveRegion(), tcarHoursKx) << "a vanished region gives way to the first";
    Key(VK_RIGHT);
    EXPECT_EQ(Panel()->ActiveRegion(), tcarMinutesKx);
    Picker->SetTimeUnits({cdtuMinuteKx, cdtuSecondKx});
    // The minutes region exists in both sets and so stays active, and Up adds a minute: 10:30
    // becomes 10:31.
    Key(VK_UP);
    EXPECT_EQ(Picker->DateTime(), At(2026, 12, 10, 10, 31));
}

TEST_F(TimePanelTest, EnterOnOkEndsTheSelection) {
    ShowPanel({cdtuHourKx, cdtuMinuteKx}, At(2026, 12, 10, 10, 30));
    Key(VK_LEFT);
    Key(VK_RETURN);
    EXPECT_TRUE(LastKeyConsumed);
    EXPECT_EQ(Picker->Actions, std::vector<int>{7});
    // A click on the OK cell has to report the same action as Enter did, so the list holds it
    // twice.
    ClickCell(Panel(), Panel()->OkButtonCol(), 5);
    EXPECT_EQ(Picker->Actions, (std::vector<int>{7, 7}));
    Key(VK_RETURN, {ssCtrl});
    EXPECT_EQ(Picker->CurrentCalendarView(), Panel()) << "nothing before the panel in the list";
}

} // namespace
} // namespace kx::test
