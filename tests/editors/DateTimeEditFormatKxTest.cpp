// DateTimeEditFormatKxTest.cpp: the date/time edit-format routines: parser, display format,
// element letters, reading and composing elements, stepping, the two-digit-year window.
// "Today" is pinned by the virtual clock; the locale by a format-settings scope.
#include "editors/DateTimeEditFormatKx.h"

#include "platform/rtl/Clock.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Unicode.h"

#include <gtest/gtest.h>

namespace kx {
namespace {

// Returns the text of the exception the parser raises, or a marker no expected message equals when
// it raises nothing, so a wrongly accepted format shows up as a plain string mismatch in the
// caller.
String ParseError(const String& Format) {
    String Mask = u"unchanged";
    TDateTimeElementsMaskPosKx Pos;
    try {
        EditFormatToEditMask(Format, Mask, Pos);
    } catch (const Exception& E) {
        // The mask is an output argument, and a failed parse must leave the caller's string as it
        // was. A parser that built the mask directly in the argument would fail here.
        EXPECT_EQ(Mask, u"unchanged");
        return E.Message();
    }
    return u"(nothing raised)";
}

class DateTimeEditFormatKxTest : public ::testing::Test {
protected:
    // The pinned date feeds two results below: 2026 places the two-digit-year window, and June
    // 2026 supplies the month and year when only a day is typed. Changing it changes those
    // expected values.
    DateTimeEditFormatKxTest() : Settings(DayMonthYearDots()), Clock(0, EncodeDateTime(2026, 6, 10, 9, 0, 0, 0)) {}

    static TFormatSettings DayMonthYearDots() {
        TFormatSettings S;
        S.ShortDateFormat = u"dd.mm.yyyy";
        S.DateSeparator = u'.';
        S.TimeSeparator = u':';
        return S;
    }

    // Gives the compose and read tests the element positions of a format and drops the mask. A
    // format the parser rejects raises out of here and fails the test.
    static TDateTimeElementsMaskPosKx PosOf(const String& Format) {
        String Mask;
        TDateTimeElementsMaskPosKx Pos;
        EditFormatToEditMask(Format, Mask, Pos);
        return Pos;
    }

    TFormatSettingsScope Settings;
    TVirtualClockScope Clock;
};

TEST_F(DateTimeEditFormatKxTest, DefaultFormatsFollowTheLocaleDateOrder) {
    struct Case {
        const char16_t* Short;
        const char16_t* Four;
        const char16_t* Two;
    };
    // Only the order of the letters in the locale's format matters: the results have slashes even
    // though the fixture's separator is a dot. A format with no letters, "--", falls back to day,
    // month, year.
    const Case Cases[] = {
        {u"dd.mm.yyyy", u"DD/MM/YYYY", u"DD/MM/YY"},
        {u"M/d/yyyy", u"MM/DD/YYYY", u"MM/DD/YY"},
        {u"yyyy-MM-dd", u"YYYY/MM/DD", u"YY/MM/DD"},
        {u"--", u"DD/MM/YYYY", u"DD/MM/YY"},
    };
    for (const Case& C : Cases) {
        // Copies each UTF-16 unit into a char, which is enough for a trace because the formats are
        // plain ASCII.
        SCOPED_TRACE(std::string(C.Short, C.Short + std::char_traits<char16_t>::length(C.Short)));
        FormatSettings().ShortDateFormat = C.Short;
        EXPECT_EQ(DefaultDateEditFormat(true), C.Four);
        EXPECT_EQ(DefaultDateEditFormat(false), C.Two);
    }
    EXPECT_EQ(DefaultTimeEditFormat(), u"HH:NN:SS");
}

TEST_F(DateTimeEditFormatKxTest, ParserBuildsMaskPositionsDisplayFormatAndLetters) {
    struct Case {
        const char16_t* Format;
        const char16_t* Mask;
        const char16_t* Display;
        const char16_t* Letters;
        // Positions count from 1 in the edited text, not in the format string, and -1 marks an
        // element the format lacks. In "\D\a\y DD" the text is "Day DD", so the day starts at 5
        // although its letters come later in the format.
        int YearPos, YearLen, MonthPos, DayPos, HourPos, MinPos, SecPos;
    };
    // The letters string has one character per place of the edited text. Slash and colon stay as
    // they are, while other literals such as the dot become blanks. Quotes in a format are
    // ordinary literals: YYYY'x'MM puts the month at 8, and the display format has to double each
    // quote inside its quoted run.
    const Case Cases[] = {
        {u"DD/MM/YYYY", u"!99/99/9999;1; ", u"DD/MM/YYYY", u"DD/MM/YYYY", 7, 4, 4, 1, -1, -1, -1},
        {u"dd.mm.yyyy", u"!99.99.9999;1; ", u"DD'.'MM'.'YYYY", u"DD MM YYYY", 7, 4, 4, 1, -1, -1, -1},
        {u"DD/MM/YY HH:NN:SS", u"!99/99/99 99:99:99;1; ", u"DD/MM/YY' 'HH:NN:SS", u"DD/MM/YY HH:NN:SS", 7, 2, 4, 1, 10,
         13, 16},
        {u"HH:NN", u"!99:99;1; ", u"HH:NN", u"HH:NN", -1, -1, -1, -1, 1, 4, -1},
        // Escapes take no place; a escaped mask character keeps its backslash in the mask.
        {u"\\D\\a\\y DD", u"!D\\ay 99;1; ", u"'Day 'DD", u"    DD", -1, -1, -1, 5, -1, -1, -1},
        {u"YYYY'x'MM", u"!9999'x'99;1; ", u"YYYY'''x'''MM", u"YYYY   MM", 1, 4, 8, -1, -1, -1, -1},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(std::string(C.Format, C.Format + std::char_traits<char16_t>::length(C.Format)));
        String Mask;
        TDateTimeElementsMaskPosKx P;
        EditFormatToEditMask(C.Format, Mask, P);
        EXPECT_EQ(Mask, C.Mask);
        EXPECT_EQ(EditFormatToDisplayFormat(C.Format), C.Display);
        EXPECT_EQ(EditFormatToElementLetters(C.Format), C.Letters);
        EXPECT_EQ(P.Year.Pos, C.YearPos);
        EXPECT_EQ(P.Year.Length, C.YearLen);
        EXPECT_EQ(P.Month.Pos, C.MonthPos);
        EXPECT_EQ(P.Day.Pos, C.DayPos);
        EXPECT_EQ(P.Hour.Pos, C.HourPos);
        EXPECT_EQ(P.Min.Pos, C.MinPos);
        EXPECT_EQ(P.Sec.Pos, C.SecPos);
        // The presence flag has to agree with the position: a day that is missing has -1 and is
        // not present.
        EXPECT_EQ(P.Day.Present, C.DayPos > 0);
    }
}

TEST_F(DateTimeEditFormatKxTest, ParserErrorsHaveTheirExactTexts) {
    struct Case {
        const char16_t* Format;
        const char16_t* Message;
    };
    // The length limit is checked while letters are read, so "YYYYY" fails at 5 and "DDD" at 3,
    // whereas too short an element is noticed once it ends. In "AM/PM" the A passes as a literal
    // and the lone M is both too short and a second month; the length error is the one reported.
    const Case Cases[] = {
        {u"D/MM/YYYY", u"Invalid datetime format element length: \"D\""},
        {u"YYY", u"Invalid datetime format element length: \"Y\""},
        {u"YYYYY", u"Element in EditFormat: \"YYYYY\" is too long. Pos: 5"},
        {u"DDD", u"Element in EditFormat: \"DDD\" is too long. Pos: 3"},
        {u"DD/MM/DD", u"Duplicating datetime format element: \"D\""},
        {u"dd/mm/yyyy hh:nn AM/PM", u"Invalid datetime format element length: \"M\""},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(std::string(C.Format, C.Format + std::char_traits<char16_t>::length(C.Format)));
        EXPECT_EQ(ParseError(C.Format), C.Message);
    }
}

TEST_F(DateTimeEditFormatKxTest, ElementsAreReadFromMaskedText) {
    // Places in the text: day 1, month 4, year 7, hour 12, minute 15. Seconds are not in the
    // format, so they stay -1 and do not count as unread.
    const TDateTimeElementsMaskPosKx P = PosOf(u"DD/MM/YYYY HH:NN");
    struct Case {
        const char16_t* Text;
        TDateTimeElementsKx Expected;
        bool AllRead;
    };
    // An element is read from its own places, with a blank allowed on either side of a digit.
    // Blank places, a stray character as in "1x", or text that ends too early give -1 for that
    // element alone, and the others are still read. The result is true only if every element of
    // the format was read.
    const Case Cases[] = {
        {u"05.03.2024 14:30", {2024, 3, 5, 14, 30, -1}, true},  {u"15.  .     :  ", {-1, -1, 15, -1, -1, -1}, false},
        {u" 5.3 .0024 1x:30", {2024, 3, 5, -1, 30, -1}, false}, // "0024" goes through the window
        {u"05.03.70   14:30", {1970, 3, 5, 14, 30, -1}, true},  {u"05", {-1, -1, 5, -1, -1, -1}, false},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(std::string(C.Text, C.Text + std::char_traits<char16_t>::length(C.Text)));
        TDateTimeElementsKx E;
        EXPECT_EQ(TextToDateTimeElements(C.Text, P, E), C.AllRead);
        EXPECT_EQ(E, C.Expected);
    }
}

TEST_F(DateTimeEditFormatKxTest, TwoDigitYearsFallIntoTheWindowAroundTheCurrentYear) {
    // With the clock in 2026 the window runs from 1966 to 2065: 66 is the first year to land in
    // the 1900s and 65 the last in the 2000s. From 100 upwards a year is taken as written.
    const std::pair<int, int> Cases[] = {{30, 2030}, {70, 1970}, {66, 1966}, {65, 2065},
                                         {0, 2000},  {99, 1999}, {100, 100}, {2024, 2024}};
    for (const auto& [Year, Expected] : Cases) {
        SCOPED_TRACE(Year);
        EXPECT_EQ(ExpandTwoDigitYear(Year), Expected);
    }
}

TEST_F(DateTimeEditFormatKxTest, ComposeNormalisesFromTodayAndClamps) {
    const TDateTimeElementsMaskPosKx P = PosOf(u"DD/MM/YYYY");
    struct Case {
        TDateTimeElementsKx E;
        TDateTime Expected;
        const char* What;
    };
    // Missing parts come from today, so day 15 alone becomes 15 June 2026. Parts that are too
    // large are cut down, the month before the day, because the day's limit depends on it: 13
    // becomes 12, then 45 becomes 31.
    const Case Cases[] = {
        {{-1, -1, 15, -1, -1, -1}, EncodeDate(2026, 6, 15), "only the day typed"},
        {{2023, 2, 31, -1, -1, -1}, EncodeDate(2023, 2, 28), "day past the month's end"},
        {{2023, 13, 45, -1, -1, -1}, EncodeDate(2023, 12, 31), "month and day too large"},
        {{24, 2, 29, -1, -1, -1}, EncodeDate(2024, 2, 29), "two-digit leap year"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        // The value is both input and output. Starting from Null leaves no base date, so the month
        // and year in the first case can only come from the clock.
        Variant V = Null();
        ASSERT_TRUE(ComposeDateTimeValue(C.E, P, V, true));
        EXPECT_EQ(VarToDateTime(V), C.Expected);
    }
    // Starts from a real date to show that composing nothing clears the old value. The call still
    // returns true, since an empty entry is a valid answer.
    Variant V = VarFromDateTime(EncodeDate(2020, 1, 1));
    EXPECT_TRUE(ComposeDateTimeValue({-1, -1, -1, -1, -1, -1}, P, V, true));
    EXPECT_TRUE(VarIsNull(V)) << "nothing typed gives Null";
}

TEST_F(DateTimeEditFormatKxTest, ComposeWithoutNormalisingRefusesImpossibleDates) {
    const TDateTimeElementsMaskPosKx P = PosOf(u"DD/MM/YYYY");
    // Without normalising, a day typed alone is refused too: the format has a month and year, so
    // they are not borrowed from the base date or from today.
    const TDateTimeElementsKx Cases[] = {{2023, 2, 31, -1, -1, -1}, {-1, -1, 15, -1, -1, -1}, {2023, 0, 1, -1, -1, -1}};
    for (const TDateTimeElementsKx& E : Cases) {
        // A refusal also ends in Null, as an empty entry does, so a caller can tell the two apart
        // only by the returned false.
        Variant V = VarFromDateTime(EncodeDate(2020, 1, 1));
        EXPECT_FALSE(ComposeDateTimeValue(E, P, V, false));
        EXPECT_TRUE(VarIsNull(V));
    }
}

TEST_F(DateTimeEditFormatKxTest, ComposeKeepsTheBaseOutsideTheFormat) {
    // A date-only format keeps the base's time and milliseconds.
    Variant V = VarFromDateTime(EncodeDateTime(2024, 3, 5, 14, 30, 15, 250));
    // Hour, minute, second and millisecond have no place in this format, so their -1 means "keep
    // the base" and not "missing".
    ASSERT_TRUE(ComposeDateTimeValue({2024, 3, 7, -1, -1, -1}, PosOf(u"DD/MM/YYYY"), V, false));
    EXPECT_EQ(VarToDateTime(V), EncodeDateTime(2024, 3, 7, 14, 30, 15, 250));
    // A time-only format over Null lands on 1 January 1900.
    Variant T = Null();
    // Seconds are neither in the format nor in a base, so they become 0.
    ASSERT_TRUE(ComposeDateTimeValue({-1, -1, -1, 8, 45, -1}, PosOf(u"HH:NN"), T, false));
    EXPECT_EQ(VarToDateTime(T), EncodeDateTime(1900, 1, 1, 8, 45, 0, 0));
    // Normalising a time-only format must not drag today's date in.
    Variant N = Null();
    ASSERT_TRUE(ComposeDateTimeValue({-1, -1, -1, 8, 45, -1}, PosOf(u"HH:NN"), N, true));
    EXPECT_EQ(VarToDateTime(N), EncodeDateTime(1900, 1, 1, 8, 45, 0, 0));
}

// Turned around: a format without a day raised "Invalid argument to date encode" when the kept day
// did not fit the composed month, so "MM.YYYY" over 31 January could not take February. The kept
// day becomes the month's last day, with and without normalising.
TEST_F(DateTimeEditFormatKxTest, ComposeClampsTheKeptDayToTheMonthsLastDay) {
    // The limit is the last day of the composed month in the composed year: day 31 becomes 29 in
    // February 2024 but 28 in February 2023. The last case guards the other direction: day 30 fits
    // into March and stays 30, so it is not moved to the month's end.
    const struct {
        TDateTime Base;
        const char16_t* Format;
        TDateTimeElementsKx E;
        TDateTime Expected;
    } Cases[] = {
        {EncodeDate(2024, 1, 31), u"MM", {-1, 2, -1, -1, -1, -1}, EncodeDate(2024, 2, 29)},
        {EncodeDate(2023, 1, 31), u"MM", {-1, 2, -1, -1, -1, -1}, EncodeDate(2023, 2, 28)},
        {EncodeDate(2024, 1, 31), u"MM.YYYY", {2024, 4, -1, -1, -1, -1}, EncodeDate(2024, 4, 30)},
        {EncodeDate(2024, 2, 29), u"YYYY", {2023, -1, -1, -1, -1, -1}, EncodeDate(2023, 2, 28)},
        {EncodeDateTime(2024, 3, 31, 9, 15, 0, 0),
         u"MM.YYYY",
         {2024, 6, -1, -1, -1, -1},
         EncodeDateTime(2024, 6, 30, 9, 15, 0, 0)},
        {EncodeDate(2024, 1, 30), u"MM", {-1, 3, -1, -1, -1, -1}, EncodeDate(2024, 3, 30)},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(C.Format));
        for (const bool Normalise : {false, true}) {
            // Composing overwrites the value, so each pass needs a fresh base. A second pass over
            // the first result would start from a day that already fits and test nothing.
            Variant V = VarFromDateTime(C.Base);
            ASSERT_TRUE(ComposeDateTimeValue(C.E, PosOf(C.Format), V, Normalise));
            EXPECT_EQ(VarToDateTime(V), C.Expected);
        }
    }
}

TEST_F(DateTimeEditFormatKxTest, DateTimeToElementsDropsMilliseconds) {
    // 999 milliseconds are cut off and not rounded, so the second stays 15.
    EXPECT_EQ(DateTimeToElements(EncodeDateTime(2024, 3, 5, 14, 30, 15, 999)),
              (TDateTimeElementsKx{2024, 3, 5, 14, 30, 15}));
    EXPECT_EQ(DateTimeToElements(Null()), (TDateTimeElementsKx{-1, -1, -1, -1, -1, -1}));
}

TEST_F(DateTimeEditFormatKxTest, SteppingWrapsEachElement) {
    // The letters line up with the text place by place, so one index into both finds the element
    // under the caret.
    const String Letters = EditFormatToElementLetters(u"DD/MM/YYYY HH:NN:SS");
    struct Case {
        const char16_t* Text;
        int Pos;
        bool Up;
        const char16_t* Expected;
        int Start;
    };
    // Each element wraps within its own range and never carries: minute 59 goes to 00 while the
    // hour stays 23. The day runs from 1 to 31 whatever the month, so 31.02 can appear while
    // stepping. The year wraps between 1 and 9999.
    const Case Cases[] = {
        {u"31.02.2024 00:00:00", 1, true, u"01.02.2024 00:00:00", 1},
        {u"01.02.2024 00:00:00", 2, false, u"31.02.2024 00:00:00", 1},
        {u"01.12.2024 00:00:00", 4, true, u"01.01.2024 00:00:00", 4},
        {u"01.01.0001 00:00:00", 8, false, u"01.01.9999 00:00:00", 7},
        {u"01.01.9999 00:00:00", 10, true, u"01.01.0001 00:00:00", 7},
        {u"01.01.2024 00:00:00", 12, false, u"01.01.2024 23:00:00", 12},
        {u"01.01.2024 23:59:00", 15, true, u"01.01.2024 23:00:00", 15},
        {u"01.01.2024 23:59:00", 3, true, u"01.02.2024 23:59:00", 4},   // on a separator: the next element
        {u"01.01.2024   :59:00", 12, true, u"01.01.2024 01:59:00", 12}, // blank steps from 0
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Pos);
        // The position goes in as the caret and comes back as the start of the element that was
        // stepped, with its length, ready for selecting it.
        int Pos = C.Pos, Length = 0;
        EXPECT_EQ(StepDateTimeElement(C.Text, Letters, C.Up, Pos, Length), C.Expected);
        EXPECT_EQ(Pos, C.Start);
        // Four places for the year, which starts at 7, and two for any other element.
        EXPECT_EQ(Length, 2 + 2 * (C.Start == 7));
    }
    // Place 11 is the blank between date and time. Unlike the date separator at 3, it does not
    // lead on to the next element, so the text comes back unchanged.
    int Pos = 11, Length = 0;
    EXPECT_EQ(StepDateTimeElement(u"01.01.2024 00:00:00", Letters, true, Pos, Length), u"01.01.2024 00:00:00");
}

TEST_F(DateTimeEditFormatKxTest, LocateFindsElementsOfTheDefaultDateFormat) {
    struct Case {
        int Pos, Start, Length;
    };
    // The order is the fixture's day, month, year. A separator belongs to the element after it, so
    // 3 gives the month at 4, and a position past the end, such as 40, gives the last element.
    const Case Cases[] = {{1, 1, 2}, {5, 4, 2}, {3, 4, 2}, {9, 7, 4}, {40, 7, 4}};
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Pos);
        // The length starts at a value no element has, so a call that fails to set it is caught.
        int Pos = C.Pos, Length = -1;
        LocateDateFormatElement(Pos, Length, true);
        EXPECT_EQ(Pos, C.Start);
        EXPECT_EQ(Length, C.Length);
    }
}

} // namespace
} // namespace kx
