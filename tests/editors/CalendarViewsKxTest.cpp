// Tests of the calendar views against the real picker: the view base (equal values, fixed cells,
// Enter in the finest view, cell sizes) and the date views (start dates and week numbers, cells
// and texts, year and month changes, slides, holiday colours).
#include "CalendarTestSupport.h"

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Unicode.h"

namespace kx::test {
namespace {

using CalendarViewsTest = CalendarPickerFixture;

// Six weeks of seven days give the days view 42 day cells, and one info item is created for each.
// Filling and font reads are checked with lower bounds because they can repeat when values or
// fonts change, while the items are counted exactly.
TEST_F(CalendarViewsTest, ConstructionReachesThePickersOverrides) {
    EXPECT_EQ(Picker->NewItems, 42);
    EXPECT_GE(Picker->FilledItems, 42);
    EXPECT_GE(Picker->MasterFontReads, 1);
    EXPECT_EQ(Picker->Font()->Name(), u"Segoe UI");
    EXPECT_EQ(Picker->CurrentCalendarView(), Days());
    EXPECT_EQ(Picker->DateTime(), At(2026, 12, 10, 12));
}

// Adding 1 to a TDateTime is one day, here 10 to 11 December. Both dates lie on the same page, yet
// a real change refills all 42 items, so the refill depends on the value changing and not on the
// page moving.
TEST_F(CalendarViewsTest, EqualValueSetsNothing) {
    const int Filled = Picker->FilledItems;
    Days()->SetDateTime(Days()->DateTime());
    EXPECT_EQ(Picker->FilledItems, Filled);
    Days()->SetDateTime(Days()->DateTime() + 1);
    EXPECT_EQ(Picker->FilledItems, Filled + 42);
}

TEST_F(CalendarViewsTest, FixedCellClickNeitherZoomsNorSelects) {
    // A time other than noon shows whether a click drops the time part. Column 0 and row 0 are the
    // fixed cells, so the dates start at cell (1, 1).
    Picker->SetDateTime(At(2026, 12, 10, 9, 30));
    ClickCell(Days(), 0, 3); // week number
    ClickCell(Days(), 3, 0); // day name
    EXPECT_EQ(Picker->CurrentCalendarView(), Days());
    EXPECT_EQ(Picker->DateTime(), At(2026, 12, 10, 9, 30));
    EXPECT_EQ(Picker->Selections, 0);
    // A day cell sets the value keeping the time and, as the finest view, selects.
    ClickCell(Days(), 5, 2); // Friday 11 December
    // The page starts on Monday 30 November, so row 2 starts on 7 December and column 5 is four
    // days later, the 11th.
    EXPECT_EQ(Picker->DateTime(), At(2026, 12, 11, 9, 30));
    EXPECT_EQ(Picker->Selections, 1);
}

TEST_F(CalendarViewsTest, EnterZoomsInUntilTheFinestView) {
    Picker->ShowCalendarView(Picker->MonthsView(), false, false);
    // Key calls the picker's KeyDown directly and takes a key code set to zero as consumed. A code
    // left unchanged is what lets the owner of a pop-up act on the same Enter.
    Key(VK_RETURN);
    EXPECT_TRUE(LastKeyConsumed);
    EXPECT_EQ(Picker->CurrentCalendarView(), Days());
    Key(VK_RETURN);
    EXPECT_FALSE(LastKeyConsumed) << "Enter in the finest view is left to the pop-up";
    Key(VK_RETURN, {ssCtrl});
    EXPECT_TRUE(LastKeyConsumed);
    EXPECT_EQ(Picker->CurrentCalendarView(), Picker->MonthsView());
    Picker->ShowCalendarView(Picker->DecadesView(), false, false);
    Key(VK_RETURN, {ssCtrl});
    EXPECT_FALSE(LastKeyConsumed) << "Ctrl+Enter in the coarsest view";
    // Field pages are not listed: the base zoom of a view outside the list has no target.
    Picker->SetTimeUnits({});
    // With the list of time units empty, the days view has nothing to zoom to, and SelectNextView
    // reports that with false instead of changing the view.
    EXPECT_FALSE(Days()->SelectNextView(true, false));
}

// Width 7 over three columns is 2 each with 1 left, giving 3, 2, 2. Height 11 over three rows is 3
// each with 2 left, giving 4, 4, 3. The sums stay exactly 7 and 11, so no strip at the edge is
// left without a cell.
TEST_F(CalendarViewsTest, CellSizesSpreadTheRemainderOverTheFirstColumns) {
    TCustomCalendarViewKx* View = Picker->MonthsView();
    View->SetFixedRolColCount(3);
    View->SetBounds(0, 0, 7, 11);
    // The months view is not the current one here, so its window handle is requested before the
    // sizes are worked out.
    View->HandleNeeded();
    View->UpdateCellSizes();
    EXPECT_EQ(View->GetColWidthAt(0), 3);
    EXPECT_EQ(View->GetColWidthAt(1), 2);
    EXPECT_EQ(View->GetColWidthAt(2), 2);
    EXPECT_EQ(View->GetRowHeightAt(0), 4);
    EXPECT_EQ(View->GetRowHeightAt(1), 4);
    EXPECT_EQ(View->GetRowHeightAt(2), 3);
}

TEST_F(CalendarViewsTest, DaysStartOnTheLocalesFirstWeekday) {
    // FirstDay counts from 0 for Monday to 6 for Sunday, while FirstTitle counts from 1 for
    // Sunday, so Monday is 2. The Sunday-first start is the day before the Monday-first one, which
    // puts February 2026 at 25 January although the 1st is itself a Sunday. Week numbers run from
    // Monday, so that one day also lowers the number: 30 November is in week 49 and 29 November in
    // week 48.
    const struct {
        Byte FirstDay;
        TDateTime Value, Start;
        int WeekNo, FirstTitle;
    } Cases[] = {
        {0, At(2026, 12, 10), At(2026, 11, 30), 49, 2}, // Monday first
        {6, At(2026, 12, 10), At(2026, 11, 29), 48, 1}, // Sunday first
        {0, At(2026, 2, 14), At(2026, 1, 26), 5, 2},    // 1 February 2026 is a Sunday
        {6, At(2026, 2, 14), At(2026, 1, 25), 4, 1},
        {0, At(2021, 2, 3), At(2021, 2, 1), 5, 2}, // a month that begins on a Monday
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(FormatDateTime(u"yyyy-mm-dd", Case.Value) + u" first day " + IntToStr(Case.FirstDay)));
        FormatSettings().FirstDayOfWeek = Case.FirstDay;
        // The second and fourth cases repeat the date of the case before them, and an equal value
        // refreshes nothing. The new start date therefore has to come from this call, not from
        // SetDateTime.
        Days()->ReadFirstWeekDay();
        Picker->SetDateTime(Case.Value);
        EXPECT_EQ(Days()->StartDate(), Case.Start);
        EXPECT_EQ(Days()->CellDate(1, 1), Case.Start);
        EXPECT_EQ(WeekOfTheYear(Days()->StartDate()), Case.WeekNo);
        EXPECT_EQ(Days()->TitleDayIndex(1), Case.FirstTitle);
    }
}

TEST_F(CalendarViewsTest, YearAndMonthCellsKeepTheRestOfTheValue) {
    TDateTime D = 0;
    Picker->ShowCalendarView(Picker->YearsView(), false, false);
    // 29 February tests the clamping of the day. TryDateFromCell fills D and leaves the picker's
    // value alone: had the 2025 cell stored its 28 February, the 2028 cell below could not give
    // the 29th.
    Picker->SetDateTime(At(2024, 2, 29, 8, 15));
    // The page of the 2020s starts at 2019 with four years in a row, so column 2 of row 1 is 2019
    // + 4 + 2 = 2025.
    ASSERT_EQ(Picker->YearsView()->CellYear(2, 1), 2025);
    ASSERT_TRUE(Picker->YearsView()->TryDateFromCell(TGridCoord{2, 1}, D));
    EXPECT_EQ(D, At(2025, 2, 28, 8, 15));
    ASSERT_TRUE(Picker->YearsView()->TryDateFromCell(TGridCoord{1, 2}, D));
    EXPECT_EQ(D, At(2028, 2, 29, 8, 15));

    Picker->ShowCalendarView(Picker->DecadesView(), false, false);
    ASSERT_TRUE(Picker->DecadesView()->TryDateFromCell(TGridCoord{1, 0}, D)); // 2000-2009
    // A decade cell keeps the year's last digit: 2024 becomes 2000 + 4 = 2004, a leap year, and
    // below 2010 + 4 = 2014, which has no 29 February.
    EXPECT_EQ(D, At(2004, 2, 29, 8, 15));
    ASSERT_TRUE(Picker->DecadesView()->TryDateFromCell(TGridCoord{2, 0}, D)); // 2010-2019
    EXPECT_EQ(D, At(2014, 2, 28, 8, 15));

    Picker->ShowCalendarView(Picker->MonthsView(), false, false);
    Picker->SetDateTime(At(2026, 1, 31, 7));
    ASSERT_TRUE(Picker->MonthsView()->TryDateFromCell(TGridCoord{3, 0}, D));
    // Column 3 of row 0 is the fourth month, and 31 January is cut to April's last day, the 30th.
    EXPECT_EQ(D, At(2026, 4, 30, 7));
}

// Both pages have twelve cells for ten entries, so one neighbour shows at each end. The century
// 2000-2099 runs from the 1990s to the 2100s (1990 + 11 * 10), and the decade 2020-2029 from 2019
// to 2030. The info text names the range without these neighbours.
TEST_F(CalendarViewsTest, DecadesAndYearsTexts) {
    Picker->SetDateTime(At(2026, 12, 10));
    TDecadesCalendarViewKx* Decades = Picker->DecadesView();
    Picker->ShowCalendarView(Decades, false, false);
    EXPECT_EQ(Decades->CellText(0, 0), u"1990-\r\n1999  ");
    EXPECT_EQ(Decades->CellText(3, 2), u"2100-\r\n2109  ");
    EXPECT_EQ(Decades->GetDateInfoText(), u"2000-2099");
    TYearsCalendarViewKx* Years = Picker->YearsView();
    Picker->ShowCalendarView(Years, true, false);
    EXPECT_EQ(Years->CellYear(0, 0), 2019);
    EXPECT_EQ(Years->CellYear(3, 2), 2030);
    EXPECT_EQ(Years->GetDateInfoText(), u"2020-2029");
    Picker->ShowCalendarView(Picker->MonthsView(), true, false);
    EXPECT_EQ(Picker->MonthsView()->GetDateInfoText(), u"2026");
    Picker->ShowCalendarView(Days(), true, false);
    EXPECT_EQ(Days()->GetDateInfoText(), FormatDateTime(u"MMMM YYYY", At(2026, 12, 10)));
}

TEST_F(CalendarViewsTest, RightOnTheLastDaySlidesIntoTheNewYear) {
    Picker->SetDateTime(At(2026, 12, 31, 10));
    // A different style is set first, so finding the right-to-left style afterwards proves that
    // the key press chose it.
    Picker->Animator()->SetTransformStyle(itsTransparentTransformKx);
    const int Readings = Clock.Readings;
    Key(VK_RIGHT);
    EXPECT_TRUE(LastKeyConsumed);
    EXPECT_EQ(Picker->DateTime(), At(2027, 1, 1, 10));
    EXPECT_EQ(Picker->Animator()->TransformStyle(), itsRightToLeftTransformKx);
    EXPECT_EQ(Picker->Animator()->TransformTime(), 250);
    // Each clock reading adds 20 ms, so a slide of 250 ms needs at least 250 / 20 = 12 readings.
    // The slide blocks until it ends, which is why the animator is already hidden when Key
    // returns.
    EXPECT_GE(Clock.Readings - Readings, 250 / 20) << "the slide ran frame by frame";
    EXPECT_FALSE(Picker->Animator()->Visible());
    // 1 January 2027 is a Friday, so its page starts on Monday 28 December.
    EXPECT_EQ(Days()->StartDate(), At(2026, 12, 28));
}

TEST_F(CalendarViewsTest, SettingsChangeMovesTheFirstWeekday) {
    Picker->SetDateTime(At(2026, 12, 10));
    ASSERT_EQ(Days()->StartDate(), At(2026, 11, 30));
    FormatSettings().FirstDayOfWeek = 6;
    // Perform runs the message handler before it returns, so the checks need no message loop. The
    // date stays the same, so the move from 30 to 29 November comes from the weekday alone.
    Days()->Perform(WM_SETTINGCHANGE, 0, 0);
    EXPECT_EQ(Days()->FirstWeekDayNum(), 6);
    EXPECT_EQ(Days()->StartDate(), At(2026, 11, 29));
    EXPECT_EQ(Days()->TitleDayIndex(1), 1) << "Sunday's name heads the first column";
}

TEST_F(CalendarViewsTest, OnlyRealMouseMovesCountAsMouseInput) {
    const TRect R = Days()->CalcCellRect(3, 3);
    const TPoint P{(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2};
    InputMouseMove(Days()->ClientToScreen(P));
    Application()->ProcessMessages();
    ASSERT_EQ(Picker->InputMethod(), iimMouseKx);
    // The key switches the input method to the keyboard, so a later switch back to the mouse can
    // be seen.
    Key(VK_LEFT);
    ASSERT_EQ(Picker->InputMethod(), iimKeyboardKx);
    // A mouse-move message at the unmoved cursor (a window appearing under it) is no input.
    Days()->Perform(WM_MOUSEMOVE, 0, MakeLParam(P.X, P.Y));
    EXPECT_EQ(Picker->InputMethod(), iimKeyboardKx);
    // Three pixels to the right differs from the last known cursor position, so the same message
    // now counts as a real move.
    Days()->Perform(WM_MOUSEMOVE, 0, MakeLParam(P.X + 3, P.Y));
    EXPECT_EQ(Picker->InputMethod(), iimMouseKx);
}

// Counts the reddish pixels of a cell of the days view as painted now.
int RedPixels(TDaysCalendarViewKx* View, int Col, int Row) {
    TOwnedPtr<TBitmap> Bmp(New<TBitmap>());
    Bmp->SetSize(View->Width(), View->Height());
    // The view is painted at (0, 0) of a bitmap of its own size, so the cell rectangles serve as
    // bitmap coordinates without an offset.
    View->PaintTo(Bmp->Canvas(), 0, 0);
    const TRect R = View->CalcCellRect(Col, Row);
    int Count = 0;
    for (int Y = R.Top; Y < R.Bottom; ++Y) {
        for (int X = R.Left; X < R.Right; ++X) {
            const TColorRef C = ColorToRGB(Bmp->Canvas()->Pixel(X, Y));
            // A colour reference holds red in its lowest byte and green in the next.
            const int Red = C & 0xFF;
            const int Green = (C >> 8) & 0xFF;
            // Greys have equal red and green and never count. The margin of 60 also drops faint
            // tints: 200 against 120 counts, 150 against 120 does not.
            Count += Red > Green + 60 ? 1 : 0;
        }
    }
    return Count;
}

TEST_F(CalendarViewsTest, HolidaysArePlainWithoutHighlighting) {
    Picker->SetDateTime(At(2026, 12, 10));
    // Saturday 12 December: column 6 of row 2 with Monday first; the day name of Sunday.
    EXPECT_GT(RedPixels(Days(), 6, 2), 0);
    EXPECT_GT(RedPixels(Days(), 7, 0), 0);
    // Column 4 of row 2 is Thursday 10 December, the current date, so this also shows that marking
    // the current date adds no red.
    EXPECT_EQ(RedPixels(Days(), 4, 2), 0) << "a working day";
    // The switch belongs to the library-wide manager, not to the picker. RedPixels paints anew on
    // each call, so the change is seen without invalidating the view.
    GlobalKxLibManager()->SetDateTimeCalendarPickerHighlightHolidays(false);
    EXPECT_EQ(RedPixels(Days(), 6, 2), 0);
    EXPECT_EQ(RedPixels(Days(), 7, 0), 0);
}

} // namespace
} // namespace kx::test
