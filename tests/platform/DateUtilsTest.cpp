// Date arithmetic, format letters and text scanning. Expected serial numbers were worked out with
// an independent proleptic Gregorian calendar (day 0 = 1899-12-30).
#include "platform/rtl/DateUtils.h"

#include "platform/rtl/Clock.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Unicode.h"

#include <gtest/gtest.h>

namespace kx {
namespace {

// Checks, with GoogleTest, how serial date-times are encoded, decoded, shifted, formatted and read
// back from text. A serial is a double whose whole part counts days from 1899-12-30 and whose
// fraction is the time of day. Most of the tests walk a table of inputs with expected results and
// open a trace for each row, so a failure names its row. Results that depend on the current time
// or on process-wide settings are pinned by scope objects, which must stay alive while the calls
// under test run. Texts are compared as UTF-8, through the helper here, so that failures print
// readably.
std::string DateU8(const String& Text) {
    return Utf16ToUtf8(Text);
}

// One calendar day with its serial and weekday; the same row is used to check encoding and
// decoding.
struct DateCase {
    Word Year, Month, Day;
    // Whole days are exact in a double, so this is compared with plain equality and no tolerance.
    double Serial;
    int WeekDay; // 1 = Sunday
};

// The rows sit around the spots where day counting can slip: day zero and its neighbours, the
// first and last years, and century years. In 1900, for instance, 28 February is 60 and 1 March is
// 61, because that year has no 29 February, while 2000 and 1600 do have one.
constexpr DateCase DateCases[] = {
    {1899, 12, 30, 0, 7},    {1899, 12, 31, 1, 1},    {1899, 12, 29, -1, 6},   {1900, 1, 1, 2, 2},
    {1900, 2, 28, 60, 4},    {1900, 3, 1, 61, 5},     {1, 1, 1, -693593, 2},   {9999, 12, 31, 2958465, 6},
    {2000, 2, 29, 36585, 3}, {2024, 2, 29, 45351, 5}, {2023, 2, 28, 44985, 3}, {1600, 2, 29, -109512, 3},
    {2100, 3, 1, 73110, 2},  {1970, 1, 1, 25569, 5},
};

TEST(DateUtilsTest, EncodeDecodeRoundTripsAcrossLeapYearsAndDayZero) {
    for (const DateCase& Case : DateCases) {
        SCOPED_TRACE(testing::Message() << Case.Year << "-" << Case.Month << "-" << Case.Day);
        const TDateTime Value = EncodeDate(Case.Year, Case.Month, Case.Day);
        EXPECT_EQ(Value, Case.Serial);
        Word Y = 0, M = 0, D = 0;
        // Decodes the expected serial rather than the value just encoded, so an encoding error
        // cannot be hidden by a matching decoding error.
        DecodeDate(Case.Serial, Y, M, D);
        EXPECT_EQ(Y, Case.Year);
        EXPECT_EQ(M, Case.Month);
        EXPECT_EQ(D, Case.Day);
        EXPECT_EQ(DayOfWeek(Case.Serial), Case.WeekDay);
    }
}

// Every day of two centuries (1900 and 2100 not leap, 2000 leap) is the day before it plus one, and
// decodes to itself.
TEST(DateUtilsTest, ConsecutiveDaysEncodeToConsecutiveSerials) {
    // Serial 1, the day before the loop starts, so the first pass expects 1900-01-01 to be 2.
    TDateTime Previous = EncodeDate(1899, 12, 31);
    for (Word Year = 1900; Year <= 2100; ++Year) {
        for (Word Month = 1; Month <= 12; ++Month) {
            // DaysInAMonth sets where each month ends, so a wrong month length shows up as a
            // refused date or as a gap in the serials.
            for (Word Day = 1; Day <= DaysInAMonth(Year, Month); ++Day) {
                const TDateTime Value = EncodeDate(Year, Month, Day);
                // An assertion that ends the test: after one slip, tens of thousands of later days
                // could otherwise report failures too.
                ASSERT_EQ(Value, Previous + 1) << Year << "-" << Month << "-" << Day;
                Word Y = 0, M = 0, D = 0;
                DecodeDate(Value, Y, M, D);
                ASSERT_TRUE(Y == Year && M == Month && D == Day) << Year << "-" << Month << "-" << Day;
                Previous = Value;
            }
        }
    }
}

// A day past the year 65535 (the year held in 16 bits) still decodes within its own year's
// months: 31 December 65636, a leap year whose truncation (100) is none.
TEST(DateUtilsTest, ADayPastTheYear65535DecodesWithinDecember) {
    Word Year = 0, Month = 0, Day = 0;
    // 31 December is day 366 of 65636, but the month lengths of year 100 add up to 365 only. The
    // month must therefore be worked out from the full year, before it is cut down to 16 bits.
    DecodeDate(23279463.0, Year, Month, Day);
    EXPECT_EQ(Year, 65636 % 65536);
    EXPECT_EQ(Month, 12);
    EXPECT_EQ(Day, 31);
}

TEST(DateUtilsTest, LeapYearsAndMonthLengths) {
    // A year divisible by 4 is leap, except that a century year must be divisible by 400: 1600 and
    // 2000 pass, 1900 and 2100 do not.
    EXPECT_TRUE(IsLeapYear(2000));
    EXPECT_TRUE(IsLeapYear(2024));
    EXPECT_TRUE(IsLeapYear(1600));
    EXPECT_FALSE(IsLeapYear(1900));
    EXPECT_FALSE(IsLeapYear(2100));
    EXPECT_FALSE(IsLeapYear(2023));
    EXPECT_EQ(DaysInAMonth(2024, 2), 29);
    EXPECT_EQ(DaysInAMonth(1900, 2), 28);
    EXPECT_EQ(DaysInAMonth(2023, 4), 30);
    EXPECT_EQ(DaysInAMonth(2023, 12), 31);
}

// Covers both ways of refusing: the Try form returns false, while the plain form throws
// EConvertError with a fixed message.
TEST(DateUtilsTest, EncodeRefusesImpossibleDatesAndTimes) {
    struct Bad {
        Word Y, M, D;
    };
    // Each row breaks one rule. Encoding takes years 1 to 9999 only, even though DecodeDate
    // accepts serials beyond that range.
    for (const Bad& Case : {Bad{2023, 2, 29}, Bad{1900, 2, 29}, Bad{0, 1, 1}, Bad{10000, 1, 1}, Bad{2023, 13, 1},
                            Bad{2023, 0, 1}, Bad{2023, 1, 0}, Bad{2023, 4, 31}}) {
        SCOPED_TRACE(testing::Message() << Case.Y << "-" << Case.M << "-" << Case.D);
        // An arbitrary marker; a failed call that wrote zero or a partly computed date would
        // change it.
        TDateTime Value = 42;
        EXPECT_FALSE(TryEncodeDate(Case.Y, Case.M, Case.D, Value));
        EXPECT_EQ(Value, 42); // untouched on failure
        try {
            EncodeDate(Case.Y, Case.M, Case.D);
            ADD_FAILURE() << "no exception";
        } catch (const EConvertError& E) {
            EXPECT_EQ(DateU8(E.Message()), "Invalid argument to date encode");
        }
    }
    struct BadTime {
        Word H, N, S, MS;
    };
    // Each row puts one part just past its largest value, so 24:00 does not count as the end of a
    // day, nor second 60 as a leap second.
    for (const BadTime& Case :
         {BadTime{24, 0, 0, 0}, BadTime{0, 60, 0, 0}, BadTime{0, 0, 60, 0}, BadTime{0, 0, 0, 1000}}) {
        SCOPED_TRACE(testing::Message() << Case.H << ":" << Case.N << ":" << Case.S << "." << Case.MS);
        try {
            EncodeTime(Case.H, Case.N, Case.S, Case.MS);
            ADD_FAILURE() << "no exception";
        } catch (const EConvertError& E) {
            EXPECT_EQ(DateU8(E.Message()), "Invalid argument to time encode");
        }
    }
}

TEST(DateUtilsTest, TimeOfDayEncodesAsFractionAndDecodesToTheMillisecond) {
    // Half and quarter days are exact in binary, so plain equality holds here.
    EXPECT_EQ(EncodeTime(12, 0, 0, 0), 0.5);
    EXPECT_EQ(EncodeTime(6, 0, 0, 0), 0.25);
    Word H = 0, N = 0, S = 0, MS = 0;
    // 86399999 of 86400000 milliseconds: the fraction is not exact in binary, so decoding has to
    // round to the nearest millisecond instead of cutting off, or 999 could come back as 998.
    DecodeTime(EncodeTime(23, 59, 59, 999), H, N, S, MS);
    EXPECT_EQ(H, 23);
    EXPECT_EQ(N, 59);
    EXPECT_EQ(S, 59);
    EXPECT_EQ(MS, 999);
    // A value a hair before midnight rounds to the next day's 00:00:00.000.
    Word Y = 0, M = 0, D = 0;
    DecodeDateTime(EncodeDate(2024, 1, 1) + 0.999999999999, Y, M, D, H, N, S, MS);
    EXPECT_EQ(D, 2);
    EXPECT_EQ(H + N + S + MS, 0);
}

TEST(DateUtilsTest, NegativeDatesCountTheTimeForward) {
    // -1.25 is 1899-12-29 06:00: the whole part gives the day, the fraction counts up from midnight.
    EXPECT_EQ(EncodeDateTime(1899, 12, 29, 6, 0, 0, 0), -1.25);
    // Day -2 with 0.75 of a day after its midnight. Below zero the time is subtracted from the day
    // number, so a later hour gives a smaller serial, and plain addition of hours does not work
    // there.
    EXPECT_EQ(EncodeDateTime(1899, 12, 28, 18, 0, 0, 0), -2.75);
    Word Y = 0, M = 0, D = 0, H = 0, N = 0, S = 0, MS = 0;
    DecodeDateTime(-2.75, Y, M, D, H, N, S, MS);
    EXPECT_EQ(Y, 1899);
    EXPECT_EQ(M, 12);
    EXPECT_EQ(D, 28);
    EXPECT_EQ(H, 18);
    const TTimeStamp Stamp = DateTimeToTimeStamp(-1.25);
    // DateDelta moves the serial's day zero to the time stamp's own count, in which 0001-01-01 is
    // day 1. That day has serial -693593, so DateDelta is 693594.
    EXPECT_EQ(Stamp.Date, DateDelta - 1);
    // Milliseconds since midnight, positive even though the serial is negative: 0.25 of a day is
    // 21600000.
    EXPECT_EQ(Stamp.Time, 6 * 3600000);
    EXPECT_EQ(TimeStampToDateTime(Stamp), -1.25);
}

TEST(DateUtilsTest, TimeStampsRoundTripThroughMilliseconds) {
    // Includes a negative serial with a time and the earliest date, where a sign error in the day
    // or the time would show.
    const TDateTime Values[] = {0, 1.5, -1.25, EncodeDateTime(2024, 3, 5, 14, 7, 9, 45), EncodeDate(1, 1, 1)};
    for (const TDateTime Value : Values) {
        SCOPED_TRACE(Value);
        const TTimeStamp Stamp = DateTimeToTimeStamp(Value);
        // Goes through one millisecond count that holds both day and time, then splits it again;
        // both parts must come back unchanged.
        const TTimeStamp Back = MSecsToTimeStamp(TimeStampToMSecs(Stamp));
        EXPECT_EQ(Back.Date, Stamp.Date);
        EXPECT_EQ(Back.Time, Stamp.Time);
        EXPECT_DOUBLE_EQ(TimeStampToDateTime(Back), Value);
    }
    EXPECT_EQ(DateTimeToTimeStamp(1.5).Date, DateDelta + 1);
    EXPECT_EQ(DateTimeToTimeStamp(1.5).Time, MSecsPerDay / 2);
    EXPECT_EQ(DateTimeToTimeStamp(EncodeDate(1, 1, 1)).Date, 1);
    try {
        // The message joins the two members with a point, so 0.5 is not a fraction of a day. Day 0
        // is refused because the count starts at 1.
        TimeStampToDateTime(TTimeStamp{5, 0});
        ADD_FAILURE() << "no exception";
    } catch (const EConvertError& E) {
        EXPECT_EQ(DateU8(E.Message()), "'0.5' is not a valid timestamp");
    }
}

// A day that the target month lacks becomes that month's last day: 31 January plus one month is 29
// February in 2024 and 28 February in 2023.
TEST(DateUtilsTest, IncMonthClampsToTheLastDayAndKeepsTheTime) {
    struct Case {
        TDateTime From;
        int Months;
        TDateTime To;
    };
    // The rows also step back across a year (13 months before January 2024 is December 2022) and
    // work below day zero, where -31.25 must become -1.25 to keep 06:00.
    const Case Cases[] = {
        {EncodeDate(2024, 1, 31), 1, EncodeDate(2024, 2, 29)},
        {EncodeDate(2023, 1, 31), 1, EncodeDate(2023, 2, 28)},
        {EncodeDate(2024, 3, 31), -1, EncodeDate(2024, 2, 29)},
        {EncodeDate(2024, 5, 15), 12, EncodeDate(2025, 5, 15)},
        {EncodeDate(2024, 1, 15), -13, EncodeDate(2022, 12, 15)},
        {EncodeDateTime(2024, 1, 31, 10, 30, 0, 0), 1, EncodeDateTime(2024, 2, 29, 10, 30, 0, 0)},
        {EncodeDateTime(1899, 11, 29, 6, 0, 0, 0), 1, EncodeDateTime(1899, 12, 29, 6, 0, 0, 0)},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.From);
        EXPECT_DOUBLE_EQ(IncMonth(C.From, C.Months), C.To);
    }
    // The result would fall in January 10000, past the last year that can be encoded.
    EXPECT_THROW(IncMonth(EncodeDate(9999, 12, 1), 1), EConvertError);
}

TEST(DateUtilsTest, DateOfTimeOfAndUnixTime) {
    const TDateTime Value = EncodeDateTime(2000, 1, 1, 18, 0, 0, 0);
    EXPECT_EQ(DateOf(Value), EncodeDate(2000, 1, 1));
    EXPECT_EQ(TimeOf(Value), 0.75);
    EXPECT_EQ(DateTimeToUnix(EncodeDate(1970, 1, 1)), 0);
    // 2000-01-01 is serial 36526 and 1970-01-01 is 25569; the 10957 days between them, times
    // 86400, give 946684800.
    EXPECT_EQ(DateTimeToUnix(EncodeDate(2000, 1, 1)), 946684800);
    // Seconds before 1970 count downwards, so the last second of 1969 is -1 and not 0.
    EXPECT_EQ(DateTimeToUnix(EncodeDateTime(1969, 12, 31, 23, 59, 59, 0)), -1);
    EXPECT_EQ(UnixToDateTime(946684800), EncodeDate(2000, 1, 1));
    // 21600 seconds are six hours, so both sides stand for 06:00 on 2000-01-01.
    EXPECT_DOUBLE_EQ(UnixToDateTime(946684800 + 21600), Value - 0.5);
}

struct IsoWeekCase {
    Word Year, Month, Day;
    // A week belongs to the year that holds its Thursday, so WeekYear can differ from Year. Friday
    // 2021-01-01 is in the week of Thursday 2020-12-31, hence week 53 of 2020; Monday 2024-12-30
    // leads to Thursday 2025-01-02, hence week 1 of 2025.
    Word Week, WeekYear;
};

// Expected weeks from an independent ISO 8601 calendar; years that start on Thursday have 53 weeks.
constexpr IsoWeekCase IsoWeekCases[] = {
    {2020, 12, 31, 53, 2020}, {2021, 1, 1, 53, 2020},  {2021, 1, 3, 53, 2020},   {2021, 1, 4, 1, 2021},
    {2019, 12, 29, 52, 2019}, {2019, 12, 30, 1, 2020}, {2024, 12, 29, 52, 2024}, {2024, 12, 30, 1, 2025},
    {2026, 12, 31, 53, 2026}, {2027, 1, 1, 53, 2026},  {2010, 1, 3, 53, 2009},   {2008, 12, 29, 1, 2009},
    {2024, 6, 15, 24, 2024},  {1, 1, 1, 1, 1},         {9999, 12, 31, 52, 9999},
};

TEST(DateUtilsTest, LocaleClockDefaultsAreMondayAndTwentyFourHours) {
    const TFormatSettings Settings;
    // Counted from Monday as 0, unlike DayOfWeek, which numbers Sunday as 1.
    EXPECT_EQ(Settings.FirstDayOfWeek, 0);
    EXPECT_TRUE(Settings.Is24Hour);
    EXPECT_FALSE(Settings.AmPmFirst);
}

TEST(DateUtilsTest, WeekOfTheYearFollowsIsoWeeksAcrossYearEnds) {
    for (const IsoWeekCase& Case : IsoWeekCases) {
        SCOPED_TRACE(testing::Message() << Case.Year << '-' << Case.Month << '-' << Case.Day);
        // The time of day must not move a date into another week.
        const TDateTime Value = EncodeDateTime(Case.Year, Case.Month, Case.Day, 23, 59, 0, 0);
        Word WeekYear = 0;
        EXPECT_EQ(WeekOfTheYear(Value, WeekYear), Case.Week);
        EXPECT_EQ(WeekYear, Case.WeekYear);
        // The overload without the year must agree with the one that also reports it.
        EXPECT_EQ(WeekOfTheYear(Value), Case.Week);
    }
}

TEST(DateUtilsTest, NowDateAndTimeComeFromThePlatformClock) {
    // Holds the clock at noon for the whole test, so the three calls below see the same instant
    // and can be compared exactly.
    TVirtualClockScope Clock(0, EncodeDateTime(2024, 3, 15, 12, 0, 0, 0));
    EXPECT_EQ(Now(), EncodeDateTime(2024, 3, 15, 12, 0, 0, 0));
    EXPECT_EQ(Date(), EncodeDate(2024, 3, 15));
    EXPECT_EQ(Time(), 0.5);
}

// ---- FormatDateTime ----

struct FormatCase {
    const char16_t* Format;
    const char16_t* Invariant;
    // Only "/" follows the locale's date separator; a "-" in the format is copied as it stands,
    // which is why the first row reads the same in both columns.
    const char16_t* Russian;
};

// 2024-03-05 (a Tuesday) 14:07:09.045.
constexpr FormatCase FormatCases[] = {
    {u"yyyy-mm-dd", u"2024-03-05", u"2024-03-05"},
    {u"yyyy/mm/dd", u"2024/03/05", u"2024.03.05"}, // "/" is the date separator
    {u"d/m/yy", u"5/3/24", u"5.3.24"},
    {u"y", u"24", u"24"},
    {u"e", u"2024", u"2024"},
    {u"ddd, mmm d", u"Tue, Mar 5", u"Вт, мар 5"},
    {u"dddd, mmmm d", u"Tuesday, March 5", u"вторник, Март 5"},
    {u"hh:nn:ss.zzz", u"14:07:09.045", u"14:07:09.045"},
    {u"h:n:s.z", u"14:7:9.45", u"14:7:9.45"},
    {u"hh:mm", u"14:07", u"14:07"},          // m straight after an hour is the minute
    {u"hh:mm mm", u"14:07 03", u"14:07 03"}, // ... but only straight after it
    {u"h:nn am/pm", u"2:07 pm", u"2:07 pm"},
    {u"h:nn AM/PM", u"2:07 PM", u"2:07 PM"},
    {u"h:nn a/p", u"2:07 p", u"2:07 p"},
    {u"h:nn ampm", u"2:07 PM", u"2:07 "}, // the settings' marker; the Russian one is empty
    {u"hh 'hh' nn", u"14 hh 07", u"14 hh 07"},
    {u"\"Day\" d", u"Day 5", u"Day 5"},
    {u"c", u"03/05/2024 14:07:09", u"05.03.2024 14:07:09"},
    {u"", u"03/05/2024 14:07:09", u"05.03.2024 14:07:09"},
    {u"ddddd", u"03/05/2024", u"05.03.2024"},
    {u"dddddd", u"Tuesday, March 5, 2024", u"5 Март 2024 г."},
    {u"t", u"14:07", u"14:07"},
    {u"tt", u"14:07:09", u"14:07:09"},
    {u"[d]", u"[5]", u"[5]"},
};

// Passes the settings explicitly, so process-wide settings have no part in the results. The length
// of a run of letters matters: for 45 milliseconds "z" gives 45 and "zzz" gives 045, and an empty
// format acts like "c".
TEST(DateUtilsTest, FormatDateTimeLettersInBothLocales) {
    const TDateTime Value = EncodeDateTime(2024, 3, 5, 14, 7, 9, 45);
    const TFormatSettings Invariant = TFormatSettings::Invariant();
    const TFormatSettings Russian = TFormatSettings::Russian();
    for (const FormatCase& Case : FormatCases) {
        SCOPED_TRACE(DateU8(Case.Format));
        EXPECT_EQ(DateU8(FormatDateTime(Case.Format, Value, Invariant)), DateU8(Case.Invariant));
        EXPECT_EQ(DateU8(FormatDateTime(Case.Format, Value, Russian)), DateU8(Case.Russian));
    }
}

TEST(DateUtilsTest, TwelveHourClockAroundMidnightAndNoon) {
    const TFormatSettings Invariant = TFormatSettings::Invariant();
    struct Case {
        Word Hour;
        const char* Text;
    };
    // The two hours that a plain remainder by 12 would print as 0 are shown as 12: hour 0 becomes
    // 12 AM and hour 12 becomes 12 PM.
    for (const Case& C : {Case{0, "12:30 AM"}, Case{11, "11:30 AM"}, Case{12, "12:30 PM"}, Case{23, "11:30 PM"}}) {
        SCOPED_TRACE(C.Text);
        EXPECT_EQ(DateU8(FormatDateTime(u"h:nn AM/PM", EncodeTime(C.Hour, 30, 0, 0), Invariant)), C.Text);
    }
}

TEST(DateUtilsTest, DateTimeToStrOmitsMidnightAndUsesProcessSettings) {
    // Replaces the process-wide settings while Pin lives; the calls below take no settings of
    // their own and read these.
    TFormatSettingsScope Pin(TFormatSettings::Russian());
    EXPECT_EQ(DateU8(DateTimeToStr(EncodeDate(2024, 3, 5))), "05.03.2024");
    // One second past midnight is enough to bring the time back into the text, with the hour
    // unpadded.
    EXPECT_EQ(DateU8(DateTimeToStr(EncodeDateTime(2024, 3, 5, 0, 0, 1, 0))), "05.03.2024 0:00:01");
    EXPECT_EQ(DateU8(DateToStr(EncodeDateTime(2024, 3, 5, 14, 7, 9, 0))), "05.03.2024");
    EXPECT_EQ(DateU8(TimeToStr(EncodeDateTime(2024, 3, 5, 14, 7, 9, 0))), "14:07:09");
    EXPECT_EQ(DateU8(FormatDateTime(u"yyyy-mm-dd hh:nn", -1.25)), "1899-12-29 06:00");
    String Text;
    DateTimeToString(Text, u"dd.mm.yy", EncodeDate(2024, 3, 5));
    EXPECT_EQ(DateU8(Text), "05.03.24");
}

// ---- Scanning ----

class DateScanTest : public testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so every scanning test starts at noon on
    // 2024-03-15. Texts with no year or a two-digit year would otherwise change meaning as real
    // years pass.
    TVirtualClockScope Clock{0, EncodeDateTime(2024, 3, 15, 12, 0, 0, 0)}; // fixes the current year
};

struct ScanCase {
    const char16_t* Text;
    double Expected;
};

// The window starts 50 years before 2024, in 1974: 73 would fall too early as 1973 and becomes
// 2073, while 80 fits as 1980. A time with no date lands on day zero, so its result is the bare
// fraction.
TEST_F(DateScanTest, StrToDateTimeAcceptsDatesTimesAndBoth) {
    const TFormatSettings Invariant = TFormatSettings::Invariant();
    // Adding a time to this date works because its serial is positive; the 1899 row gives -1.25
    // outright, since there the time is subtracted.
    const TDateTime Mar5 = EncodeDate(2024, 3, 5);
    const ScanCase Cases[] = {
        {u"03/05/2024", Mar5},
        {u"3/5/2024", Mar5},
        {u" 3 / 5 / 2024 ", Mar5},
        {u"3/5", Mar5},    // the current year
        {u"3/5/24", Mar5}, // two-digit years fall in the 50-year window around now
        {u"3/5/80", EncodeDate(1980, 3, 5)},
        {u"3/5/73", EncodeDate(2073, 3, 5)},
        {u"3/5/0024", EncodeDate(24, 3, 5)}, // four digits are taken as written
        {u"03/05/2024 14:07:09", Mar5 + EncodeTime(14, 7, 9, 0)},
        {u"03/05/2024 14:07:09.045", Mar5 + EncodeTime(14, 7, 9, 45)},
        {u"03/05/2024 2:07 PM", Mar5 + EncodeTime(14, 7, 0, 0)},
        {u"03/05/2024 12:30 am", Mar5 + EncodeTime(0, 30, 0, 0)},
        {u"14:07", EncodeTime(14, 7, 0, 0)},
        {u"PM 2:07", EncodeTime(14, 7, 0, 0)},
        {u"12/29/1899 06:00", -1.25},
    };
    for (const ScanCase& Case : Cases) {
        SCOPED_TRACE(DateU8(Case.Text));
        // No row expects this value, so a call that reported success without storing a result
        // would fail the comparison.
        TDateTime Value = -999;
        EXPECT_TRUE(TryStrToDateTime(Case.Text, Value, Invariant));
        EXPECT_DOUBLE_EQ(Value, Case.Expected);
    }
}

TEST_F(DateScanTest, StrToDateTimeRefusesBadTextsAndLeavesTheValue) {
    const TFormatSettings Invariant = TFormatSettings::Invariant();
    // Beyond impossible dates and times, these cover separators with nothing after them, a
    // separator from another locale, leftover characters, and hours 0 and 13, which do not exist
    // next to an AM or PM marker.
    const char16_t* Cases[] = {u"",           u"   ",        u"abc",
                               u"2/30/2024",  u"13/1/2024",  u"3/5/2024 25:00",
                               u"3/5/2024 x", u"03-05-2024", u"14:60",
                               u"13:00 PM",   u"0:30 AM",    u"3/5/2024/1",
                               u"3/5/",       u"14:",        u"3/5/2024 14:07:"};
    for (const char16_t* Text : Cases) {
        SCOPED_TRACE(DateU8(Text));
        TDateTime Value = 42;
        EXPECT_FALSE(TryStrToDateTime(Text, Value, Invariant));
        EXPECT_EQ(Value, 42);
    }
}

TEST_F(DateScanTest, DateAndTimeScannersAreStrictAboutTheirPart) {
    const TFormatSettings Invariant = TFormatSettings::Invariant();
    TDateTime Value = 0;
    // The date scanner refuses the whole text instead of dropping the time, although
    // TryStrToDateTime accepts a text of this form.
    EXPECT_FALSE(TryStrToDate(u"3/5/2024 14:07", Value, Invariant));
    EXPECT_FALSE(TryStrToTime(u"3/5/2024", Value, Invariant));
    // Blanks around the text are skipped and do not count as leftover characters.
    EXPECT_TRUE(TryStrToTime(u" 9:05:30 ", Value, Invariant));
    EXPECT_DOUBLE_EQ(Value, EncodeTime(9, 5, 30, 0));
}

TEST_F(DateScanTest, RussianSettingsReadDayMonthYearWithDots) {
    TFormatSettingsScope Pin(TFormatSettings::Russian());
    EXPECT_EQ(StrToDate(u"05.03.2024"), EncodeDate(2024, 3, 5));
    EXPECT_EQ(StrToDate(u"5.3"), EncodeDate(2024, 3, 5));
    EXPECT_DOUBLE_EQ(StrToDateTime(u"05.03.2024 14:07"), EncodeDateTime(2024, 3, 5, 14, 7, 0, 0));
    // The digits are a count of milliseconds, not a decimal fraction: ",5" means 5 ms, not 500.
    // This matches the "z" letter, which writes milliseconds without padding.
    EXPECT_DOUBLE_EQ(StrToTime(u"14:07:09,5"), EncodeTime(14, 7, 9, 5)); // the decimal separator before ms
    TDateTime Value = 0;
    EXPECT_FALSE(TryStrToDate(u"03/05/2024", Value));
    // What DateTimeToStr writes reads back.
    const TDateTime Stamp = EncodeDateTime(2024, 12, 31, 23, 59, 58, 0);
    // The stamp is a whole number of seconds because DateTimeToStr writes no milliseconds; any
    // would be lost on the way through the text.
    EXPECT_DOUBLE_EQ(StrToDateTime(DateTimeToStr(Stamp)), Stamp);
}

// Regression: the scanner took four digits of a number and read the rest as the next one, so
// "01.01.10000" read as 01.01.1000 and an hour 0, and "31.12.99999" as 31.12.9999 09:00. A number is
// every digit in a row; one past what its part holds fails the reading, whichever part it is.
TEST_F(DateScanTest, ANumberOfMoreDigitsThanItsPartHoldsFailsTheReading) {
    TFormatSettingsScope Pin(TFormatSettings::Russian());
    // The number that is too large appears as a year, an hour and a millisecond count in turn. The
    // twelve-digit one would not even fit in 32 bits, so it must be refused without wrapping round
    // to a small value.
    const char16_t* Refused[] = {u"01.01.10000",        u"31.12.99999",      u"1.1.10000",
                                 u"01.01.10000 12:00",  u"01.01.2024 10000", u"12:00:00,10000",
                                 u"01.01.123456789012", u"12:00:00,1234",    u"01.01.0000"};
    for (const char16_t* Text : Refused) {
        SCOPED_TRACE(DateU8(Text));
        TDateTime Value = 42;
        EXPECT_FALSE(TryStrToDateTime(Text, Value));
        // The three scanners share one value that is checked after the last call, so none of them
        // may write to it on failure.
        EXPECT_FALSE(TryStrToDate(Text, Value));
        EXPECT_FALSE(TryStrToTime(Text, Value));
        EXPECT_EQ(Value, 42);
    }
    // Leading zeros are no digits of the value: these read as they always did.
    const ScanCase Read[] = {
        {u"01.01.02024", EncodeDate(2024, 1, 1)},
        {u"31.12.9999 23:59:59,999", EncodeDateTime(9999, 12, 31, 23, 59, 59, 999)},
        {u"01.01.0001", EncodeDate(1, 1, 1)},
        {u"14:07:09,0005", EncodeTime(14, 7, 9, 5)},
    };
    // The limit is on the value, not on how many digits are written: 02024 is 2024, and ",0005" is
    // 5 ms although ",1234" is refused for exceeding 999.
    for (const ScanCase& Case : Read) {
        SCOPED_TRACE(DateU8(Case.Text));
        TDateTime Value = 42;
        EXPECT_TRUE(TryStrToDateTime(Case.Text, Value));
        EXPECT_DOUBLE_EQ(Value, Case.Expected);
    }
}

// The parts of a text before they are taken for a date-time: a year past the calendar and every
// digit after the seconds, for a reading of its own; what no reading takes (no real day, no clock
// time, characters after the text) reads no parts.
TEST_F(DateScanTest, ThePartsOfATextKeepItsYearAndTheDigitsAfterTheSeconds) {
    const TFormatSettings Russian = TFormatSettings::Russian();
    const struct {
        const char16_t* Text;
        // When one of these is false, the number fields of that half are expected to be zero.
        bool HasDate, HasTime;
        // Years are not limited to 9999 here, and year 0 is accepted too, though TryStrToDateTime
        // refuses both. The day must still exist: 29.02.12000 passes because 12000 is divisible by
        // 400.
        int Year, Month, Day, Hour, Minute, Second;
        // Kept as text because a number would lose the leading zero of "050000" and, with it, the
        // position of the digits.
        const char16_t* Digits;
    } Cases[] = {
        {u"01.01.10000", true, false, 10000, 1, 1, 0, 0, 0, u""},
        {u"29.02.12000", true, false, 12000, 2, 29, 0, 0, 0, u""},
        {u"01.02.2023 12:00:00,5", true, true, 2023, 2, 1, 12, 0, 0, u"5"},
        {u"12:00:00,050000", false, true, 0, 0, 0, 12, 0, 0, u"050000"},
        {u" 1.2.24  8:05 ", true, true, 2024, 2, 1, 8, 5, 0, u""},
        {u"01.01.0000", true, false, 0, 1, 1, 0, 0, 0, u""},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(DateU8(C.Text));
        TDateTimeTextParts Parts;
        // Stops the test on failure, since the fields compared below mean nothing if no parts were
        // read.
        ASSERT_TRUE(TryStrToDateTimeParts(C.Text, Parts, Russian));
        EXPECT_EQ(Parts.HasDate, C.HasDate);
        EXPECT_EQ(Parts.HasTime, C.HasTime);
        EXPECT_EQ(Parts.Year, C.Year);
        EXPECT_EQ(Parts.Month, C.Month);
        EXPECT_EQ(Parts.Day, C.Day);
        EXPECT_EQ(Parts.Hour, C.Hour);
        EXPECT_EQ(Parts.Minute, C.Minute);
        EXPECT_EQ(Parts.Second, C.Second);
        EXPECT_EQ(DateU8(Parts.SecondDigits), DateU8(C.Digits));
    }
    // The last text ends in a decimal separator with no digit after it, which is an error and not
    // an empty run of digits.
    for (const char16_t* Text : {u"29.02.2023", u"31.04.2024", u"24:00", u"12:60", u"01.02.2023 x", u"12:00:00,"}) {
        SCOPED_TRACE(DateU8(Text));
        TDateTimeTextParts Parts;
        EXPECT_FALSE(TryStrToDateTimeParts(Text, Parts, Russian));
    }
}

TEST_F(DateScanTest, YearFirstShortFormatReadsYearMonthDay) {
    // A local copy, so the changes below affect only the calls that are given it.
    TFormatSettings Iso = TFormatSettings::Invariant();
    Iso.ShortDateFormat = u"yyyy-mm-dd";
    // Has to change together with the format: under the unchanged invariant settings a date
    // written with "-" is refused.
    Iso.DateSeparator = u'-';
    EXPECT_EQ(StrToDate(u"2024-03-05", Iso), EncodeDate(2024, 3, 5));
    EXPECT_EQ(StrToDate(u"3-5", Iso), EncodeDate(2024, 3, 5)); // without a year: month, day
}

TEST_F(DateScanTest, ConversionErrorsQuoteTheText) {
    struct Case {
        // A plain function pointer, which lambdas without captures convert to. Wrapping each call
        // in FormatDateTime gives all three the same signature; the conversion inside throws
        // before any formatting takes place.
        String (*Call)(const String&);
        const char* Message;
    };
    const Case Cases[] = {
        {[](const String& T) { return FormatDateTime(u"c", StrToDate(T)); }, "'x1' is not a valid date"},
        {[](const String& T) { return FormatDateTime(u"c", StrToTime(T)); }, "'x1' is not a valid time"},
        {[](const String& T) { return FormatDateTime(u"c", StrToDateTime(T)); }, "'x1' is not a valid date and time"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Message);
        try {
            C.Call(u"x1");
            ADD_FAILURE() << "no exception";
        } catch (const EConvertError& E) {
            // The wording differs for each conversion, so this also shows that StrToDate and
            // StrToTime report their own error and not the general date-time one.
            EXPECT_EQ(DateU8(E.Message()), C.Message);
        }
    }
}

} // namespace
} // namespace kx
