// SqlTimeStampTest.cpp: SQL time stamps, their texts, and their two custom Variant types.
// Texts use the Russian default settings (dd.mm.yyyy, h:nn:ss), pinned by the fixture.
#include "platform/rtl/SqlTimeStamp.h"

#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FmtBcd.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Unicode.h"

#include <gtest/gtest.h>

#include <string>

namespace kx {
namespace {

// Ties the format settings to the life of the fixture. GoogleTest builds a new fixture object for
// each test, so the settings are in force before a test's body starts and last until it has ended.
class SqlTimeStampTest : public ::testing::Test {
protected:
    TFormatSettingsScope Russian{TFormatSettings::Russian()};
};

// Fills the fields without any check, which lets the tests below build impossible stamps such as
// month 13. Ms goes into Fractions as whole milliseconds, so 250 means a quarter of a second.
TSQLTimeStamp Stamp(Word Y, Word M, Word D, Word H, Word N, Word S, LongWord Ms) {
    TSQLTimeStamp T;
    T.Year = Y;
    T.Month = M;
    T.Day = D;
    T.Hour = H;
    T.Minute = N;
    T.Second = S;
    T.Fractions = Ms;
    return T;
}

// Sets the zone beside an unchanged date and time: the wall clock is not shifted. Nothing is
// checked here either, so a zone of mixed signs can be built and handed to the functions that must
// refuse it.
TSQLTimeStampOffset WithZone(const TSQLTimeStamp& T, SmallInt ZoneHour, SmallInt ZoneMinute) {
    TSQLTimeStampOffset R = SQLTimeStampToSQLTimeStampOffset(T);
    R.TimeZoneHour = ZoneHour;
    R.TimeZoneMinute = ZoneMinute;
    return R;
}

TEST_F(SqlTimeStampTest, DateTimeRoundTripKeepsEveryPartAndTheMilliseconds) {
    // The cases sit at the edges of the calendar: day 0 of TDateTime (1899-12-30), the day before
    // it, the first and the last year, and a leap day. The odd milliseconds show whether the
    // conversion through a floating-point date rounds back to the same part.
    const TSQLTimeStamp Cases[] = {
        Stamp(2023, 10, 11, 14, 5, 9, 250), Stamp(1899, 12, 30, 0, 0, 0, 0),
        Stamp(1899, 12, 29, 6, 0, 0, 0), // before day 0: the time still counts forward
        Stamp(1, 1, 1, 23, 59, 59, 999),    Stamp(9999, 12, 31, 12, 0, 0, 1),
        Stamp(2024, 2, 29, 0, 0, 0, 0),
    };
    for (const TSQLTimeStamp& T : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(SQLTimeStampToStr(u"yyyy-mm-dd hh:nn:ss.zzz", T)));
        EXPECT_EQ(DateTimeToSQLTimeStamp(SQLTimeStampToDateTime(T)), T);
    }
    // The whole part counts days from 1899-12-30 and the fraction is the time of day taken without
    // the sign. Day -1 at 6:00 is therefore -1 - 0.25 = -1.25, and not -0.75.
    EXPECT_EQ(SQLTimeStampToDateTime(Stamp(1899, 12, 29, 6, 0, 0, 0)), -1.25);
    EXPECT_EQ(SQLTimeStampToDateTime(Stamp(0, 0, 0, 12, 0, 0, 0)), 0.5); // a time alone lies on day 0
}

TEST_F(SqlTimeStampTest, InvalidPartsAreRefused) {
    // Each stamp has one part just out of range: month 13, 29 February of a common year, day 0,
    // hour 24, minute 60, second 60, 1000 milliseconds. The last has a month and a day but no
    // year, unlike the stamp with an empty date above, which is accepted as a time alone.
    const TSQLTimeStamp Cases[] = {
        Stamp(2023, 13, 1, 0, 0, 0, 0),   Stamp(2023, 2, 29, 0, 0, 0, 0), Stamp(2023, 1, 0, 0, 0, 0, 0),
        Stamp(2023, 1, 1, 24, 0, 0, 0),   Stamp(2023, 1, 1, 0, 60, 0, 0), Stamp(2023, 1, 1, 0, 0, 60, 0),
        Stamp(2023, 1, 1, 0, 0, 0, 1000), Stamp(0, 1, 1, 0, 0, 0, 0),
    };
    for (const TSQLTimeStamp& T : Cases) {
        // Names the case by month and day, so 1301 is day 1 of month 13. The cases that differ
        // only in their time all show 101.
        SCOPED_TRACE(T.Month * 100 + T.Day);
        try {
            SQLTimeStampToDateTime(T);
            // Reached only when nothing was thrown. An exception of another type is not caught
            // here and fails the test by itself.
            ADD_FAILURE() << "accepted";
        } catch (const EConvertError& Error) {
            EXPECT_EQ(Error.Message(), u"Invalid SQL date/time values");
        }
    }
}

// A date past 9999-12-31 gave a stamp with a five-digit year (or, past 65535, one cut to 16 bits),
// and a date before 0001-01-01 gave a stamp with no date: another instant each time. They are
// refused; the first and the last day are not.
TEST_F(SqlTimeStampTest, ADateOutsideYears1To9999HasNoStamp) {
    // Year 67560 is 2024 + 65536, so cut to 16 bits it would pass for 2024. Noon on 0001-01-01 is
    // written with minus 0.5 because that day's number is negative and the time counts away from
    // zero.
    const struct {
        const char* What;
        TDateTime Date;
        bool Refused;
    } Cases[] = {
        {"the day after 9999-12-31", EncodeDate(9999, 12, 31) + 1, true},
        {"year 29279", 1e7, true},
        {"year 67560", EncodeDate(2024, 1, 1) + 65536 * 365.2425, true},
        {"the day before 0001-01-01", EncodeDate(1, 1, 1) - 1, true},
        {"9999-12-31 at noon", EncodeDate(9999, 12, 31) + 0.5, false},
        {"0001-01-01 at noon", EncodeDate(1, 1, 1) - 0.5, false},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        if (!Case.Refused) {
            // An exact comparison works because a fraction of one half has an exact binary form.
            EXPECT_EQ(SQLTimeStampToDateTime(DateTimeToSQLTimeStamp(Case.Date)), Case.Date);
            continue;
        }
        try {
            DateTimeToSQLTimeStamp(Case.Date);
            ADD_FAILURE() << "accepted";
        } catch (const EConvertError& Error) {
            EXPECT_EQ(Error.Message(), u"Invalid SQL date/time values");
        }
    }
}

TEST_F(SqlTimeStampTest, TextRoundTripUsesTheShortDateAndLongTimeFormats) {
    const TSQLTimeStamp T = Stamp(2023, 10, 11, 14, 5, 9, 0);
    EXPECT_EQ(SQLTimeStampToStr(u"", T), u"11.10.2023 14:05:09");
    // Midnight is still written out, and its hour has a single digit because the long time format
    // uses h and not hh.
    EXPECT_EQ(SQLTimeStampToStr(u"", Stamp(2023, 10, 11, 0, 0, 0, 0)), u"11.10.2023 0:00:00");
    // "/" in a format stands for the date separator.
    EXPECT_EQ(SQLTimeStampToStr(u"yyyy/mm/dd hh:nn:ss.zzz", Stamp(2023, 10, 11, 14, 5, 9, 250)),
              u"2023.10.11 14:05:09.250");
    // The round trip is exact only because T has no milliseconds: the default text has no place
    // for them.
    EXPECT_EQ(StrToSQLTimeStamp(SQLTimeStampToStr(u"", T)), T);
    EXPECT_EQ(StrToSQLTimeStamp(u"11.10.2023"), Stamp(2023, 10, 11, 0, 0, 0, 0));

    // Starts with a known value, so that the check after the failed parse shows the output was
    // left alone.
    TSQLTimeStamp Untouched = T;
    EXPECT_FALSE(TryStrToSQLTimeStamp(u"not a date", Untouched));
    EXPECT_EQ(Untouched, T);
    try {
        // The text has the right shape but names a day that February lacks, so the calendar check
        // must refuse it and not only the pattern.
        StrToSQLTimeStamp(u"31.02.2023");
        ADD_FAILURE() << "accepted";
    } catch (const EConvertError& Error) {
        EXPECT_EQ(Error.Message(), u"Could not parse SQL TimeStamp string");
    }
}

TEST_F(SqlTimeStampTest, OffsetTextCarriesTheZone) {
    const TSQLTimeStampOffset East = WithZone(Stamp(2023, 10, 11, 14, 5, 9, 0), 3, 30);
    const TSQLTimeStampOffset West = WithZone(Stamp(2023, 10, 11, 14, 5, 9, 0), -5, 0);
    EXPECT_EQ(SQLTimeStampOffsetToStr(u"", East), u"11.10.2023 14:05:09 +03:30");
    EXPECT_EQ(SQLTimeStampOffsetToStr(u"", West), u"11.10.2023 14:05:09 -05:00");
    EXPECT_EQ(StrToSQLTimeStampOffset(u"11.10.2023 14:05:09 +03:30"), East);
    EXPECT_EQ(StrToSQLTimeStampOffset(u"11.10.2023 14:05:09 -05:00"), West);
    // A text without a zone is read as having the zone +00:00.
    EXPECT_EQ(StrToSQLTimeStampOffset(u"11.10.2023 14:05:09"), WithZone(Stamp(2023, 10, 11, 14, 5, 9, 0), 0, 0));
}

// Regression: any two digits were taken for the zone's hours and minutes, so "+24:00" or "+03:60"
// became a value no text or date could then be made of ("Invalid SQL date/time values"). A zone of
// -23:59 to +23:59 is read; one past it, or digits that are not two, is no time stamp.
TEST_F(SqlTimeStampTest, AZonePastTheDayIsNoTimeStamp) {
    // Hour and Minute hold the zone expected from a text that is read. For -00:30 the minus sign
    // has to go on the minutes, since an hour of 0 cannot carry it.
    const struct {
        const char16_t* Text;
        bool Read;
        SmallInt Hour, Minute;
    } Cases[] = {
        {u"11.10.2023 14:05:09 +23:59", true, 23, 59}, {u"11.10.2023 14:05:09 -12:00", true, -12, 0},
        {u"11.10.2023 14:05:09 -00:30", true, 0, -30}, {u"11.10.2023 14:05:09 +24:00", false, 0, 0},
        {u"11.10.2023 14:05:09 +03:60", false, 0, 0},  {u"11.10.2023 14:05:09 -00:75", false, 0, 0},
        {u"11.10.2023 14:05:09 +99:99", false, 0, 0},  {u"11.10.2023 14:05:09 + 3:00", false, 0, 0},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(C.Text));
        TSQLTimeStampOffset Value;
        // An assertion and not an expectation, because Value means something below only if the
        // outcome was the expected one.
        ASSERT_EQ(TryStrToSQLTimeStampOffset(C.Text, Value), C.Read);
        if (C.Read) {
            EXPECT_EQ(Value, WithZone(Stamp(2023, 10, 11, 14, 5, 9, 0), C.Hour, C.Minute));
            EXPECT_EQ(SQLTimeStampOffsetToStr(u"", Value), C.Text) << "reads back";
        }
    }
}

// Regression: the zone's hours and minutes were checked apart, so a zone of +3 hours and -30 minutes
// was a time stamp: it showed as +03:30 and compared as +02:30, and its text read back as another
// instant. A zone carries one sign; with an hour of 0 the minutes carry it.
TEST_F(SqlTimeStampTest, AZoneOfMixedSignsIsNoTimeStamp) {
    // Besides the plain mixes, the table tries the smallest one, -1 hour with +1 minute, and one
    // at the top of the hour range. A zero in either part goes with both signs.
    const struct {
        SmallInt Hour, Minute;
        bool Valid;
    } Cases[] = {
        {3, -30, false}, {-3, 30, false}, {23, -59, false}, {-1, 1, false}, {3, 30, true},
        {-3, -30, true}, {0, -30, true},  {0, 30, true},    {-5, 0, true},  {0, 0, true},
    };
    const TSQLTimeStamp T = Stamp(2023, 10, 11, 14, 5, 9, 0);
    for (const auto& C : Cases) {
        SCOPED_TRACE(std::to_string(C.Hour) + ":" + std::to_string(C.Minute));
        EXPECT_EQ(SQLTimeStampZoneValid(C.Hour, C.Minute), C.Valid);
        const TSQLTimeStampOffset Zoned = WithZone(T, C.Hour, C.Minute);
        if (!C.Valid) {
            // The check and the formatter must both refuse the zone, so that no text is ever
            // written for a value that would read back as another instant.
            EXPECT_THROW(CheckSqlTimeStampOffset(Zoned), EConvertError);
            EXPECT_THROW(SQLTimeStampOffsetToStr(u"", Zoned), EConvertError);
            continue;
        }
        // The text of a zone kept reads back as the same zone.
        TSQLTimeStampOffset Back;
        ASSERT_TRUE(TryStrToSQLTimeStampOffset(SQLTimeStampOffsetToStr(u"", Zoned), Back));
        EXPECT_EQ(Back, Zoned);
    }
}

TEST_F(SqlTimeStampTest, VariantRoundTripsThroughTextAndDate) {
    const TSQLTimeStamp T = Stamp(2023, 10, 11, 14, 5, 9, 250);
    const Variant V = VarSQLTimeStampCreate(T);
    EXPECT_EQ(VarType(V), VarSQLTimeStamp());
    EXPECT_TRUE(VarIsSQLTimeStamp(V));
    EXPECT_FALSE(VarIsSQLTimeStampOffset(V));
    EXPECT_EQ(VarToSQLTimeStamp(V), T);

    const Variant Text = VarAsType(V, varUString);
    EXPECT_EQ(VarToStr(Text), u"11.10.2023 14:05:09");
    EXPECT_EQ(VarToStr(V), u"11.10.2023 14:05:09");
    // The 250 milliseconds were lost on the way through text, so the stamp read back has none. The
    // cast through varDate below keeps them.
    EXPECT_EQ(VarToSQLTimeStamp(VarAsType(Text, VarSQLTimeStamp())), Stamp(2023, 10, 11, 14, 5, 9, 0));

    const Variant Date = VarAsType(V, varDate);
    EXPECT_EQ(VarType(Date), varDate);
    EXPECT_EQ(VarToSQLTimeStamp(VarAsType(Date, VarSQLTimeStamp())), T);
    // A date Variant is accepted directly, without a cast to the stamp type first.
    EXPECT_EQ(VarToSQLTimeStamp(VarFromDateTime(SQLTimeStampToDateTime(T))), T);
    EXPECT_EQ(VarToSQLTimeStamp(VarSQLTimeStampCreate(u"11.10.2023 14:05:09")), Stamp(2023, 10, 11, 14, 5, 9, 0));
}

TEST_F(SqlTimeStampTest, CastsBetweenTheTwoKindsKeepTheWallClock) {
    const TSQLTimeStamp T = Stamp(2023, 10, 11, 14, 5, 9, 0);
    const Variant Zoned = VarSQLTimeStampOffsetCreate(WithZone(T, 3, 0));
    // Dropping the zone does not move the time to UTC: 14:05:09 at +03:00 becomes 14:05:09. In the
    // other direction a plain stamp gets the zone +00:00.
    EXPECT_EQ(VarToSQLTimeStamp(Zoned), T);
    EXPECT_EQ(VarToSQLTimeStampOffset(VarSQLTimeStampCreate(T)), WithZone(T, 0, 0));
    EXPECT_EQ(VarToStr(Zoned), u"11.10.2023 14:05:09 +03:00");
    EXPECT_EQ(VarToSQLTimeStampOffset(Variant(u"11.10.2023 14:05:09 +03:00")), WithZone(T, 3, 0));
}

TEST_F(SqlTimeStampTest, RefusedCastsRaiseTheTypeCastError) {
    const Variant V = VarSQLTimeStampCreate(Stamp(2023, 10, 11, 0, 0, 0, 0));
    struct Case {
        Variant Source;
        TVarType Target;
        const char16_t* Message;
    };
    // Covers both directions: sources that cannot become a stamp (unreadable text, a Boolean,
    // Null) and a stamp cast to a type it cannot become. The message names the source type first
    // and the target second.
    const Case Cases[] = {
        {Variant(u"abc"), VarSQLTimeStamp(),
         u"Could not convert variant of type (UnicodeString) into type (SQLTimeStampVariantType)"},
        {Variant(true), VarSQLTimeStamp(),
         u"Could not convert variant of type (Boolean) into type (SQLTimeStampVariantType)"},
        {Null(), VarSQLTimeStamp(), u"Could not convert variant of type (Null) into type (SQLTimeStampVariantType)"},
        {V, varBoolean, u"Could not convert variant of type (SQLTimeStampVariantType) into type (Boolean)"},
        {Variant(u"abc"), VarSQLTimeStampOffset(),
         u"Could not convert variant of type (UnicodeString) into type (SQLTimeStampOffsetVariantType)"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(C.Message));
        try {
            VarAsType(C.Source, C.Target);
            ADD_FAILURE() << "accepted";
        } catch (const EVariantTypeCastError& Error) {
            EXPECT_EQ(Error.Message(), String(C.Message));
        }
    }
}

TEST_F(SqlTimeStampTest, VariantsCompareAsTimeStampsAndAgainstDatesAndTexts) {
    // The two differ by one millisecond, which shows that the comparison looks at the fractions as
    // well.
    const Variant Early = VarSQLTimeStampCreate(Stamp(2023, 10, 11, 14, 5, 9, 250));
    const Variant Late = VarSQLTimeStampCreate(Stamp(2023, 10, 11, 14, 5, 9, 251));
    EXPECT_EQ(VarCompareValue(Early, Late), TVariantRelationship::vrLessThan);
    EXPECT_EQ(VarCompareValue(Late, Early), TVariantRelationship::vrGreaterThan);
    EXPECT_TRUE(Early == VarSQLTimeStampCreate(Stamp(2023, 10, 11, 14, 5, 9, 250)));
    // A date without a time stands for its midnight, so a stamp at 14:05 on the same day is
    // greater and midnight of the next day is greater still.
    EXPECT_TRUE(Early > VarFromDateTime(EncodeDate(2023, 10, 11)));
    EXPECT_TRUE(VarFromDateTime(EncodeDate(2023, 10, 12)) > Early);
    EXPECT_TRUE(Early < Variant(u"12.10.2023"));
    EXPECT_TRUE(Null() < Early);

    // With offsets the instant decides: 12:00 at +03:00 is 10:00 at +01:00.
    const Variant Moscow = VarSQLTimeStampOffsetCreate(WithZone(Stamp(2023, 10, 11, 12, 0, 0, 0), 3, 0));
    const Variant Paris = VarSQLTimeStampOffsetCreate(WithZone(Stamp(2023, 10, 11, 10, 0, 0, 0), 1, 0));
    // 11:00 at +03:00 is 08:00 UTC, while the other two are both 09:00 UTC. It therefore compares
    // as less, although its wall clock is ahead of the 10:00 it is compared with.
    const Variant Later = VarSQLTimeStampOffsetCreate(WithZone(Stamp(2023, 10, 11, 11, 0, 0, 0), 3, 0));
    EXPECT_TRUE(Moscow == Paris);
    EXPECT_TRUE(Later < Paris);
}

TEST_F(SqlTimeStampTest, ArithmeticGoesThroughDates) {
    const Variant V = VarSQLTimeStampCreate(Stamp(2023, 10, 11, 12, 0, 0, 0));
    // Numbers count days: noon on the 11th plus 1.5 gives midnight at the start of the 13th, and
    // the result remains a time stamp.
    const Variant Next = V + Variant(1.5);
    EXPECT_EQ(VarType(Next), VarSQLTimeStamp());
    EXPECT_EQ(VarToSQLTimeStamp(Next), Stamp(2023, 10, 13, 0, 0, 0, 0));
    // The difference of two stamps is a plain number of days and no longer a stamp.
    const Variant Days = Next - V;
    EXPECT_EQ(VarType(Days), varDouble);
    EXPECT_EQ(Days.AsDouble(), 1.5);
    const Variant Zoned = VarSQLTimeStampOffsetCreate(WithZone(Stamp(2023, 10, 11, 12, 0, 0, 0), 3, 0));
    // Adding a day to a zoned stamp moves its wall clock and keeps the zone. Null as an operand
    // makes the whole result Null.
    EXPECT_EQ(VarToSQLTimeStampOffset(Zoned + Variant(1)), WithZone(Stamp(2023, 10, 12, 12, 0, 0, 0), 3, 0));
    EXPECT_TRUE(VarIsNull(V + Null()));
}

TEST_F(SqlTimeStampTest, EmptyTimeStampIsClear) {
    // A stamp with all its parts zero counts as an empty value, and an unassigned Variant converts
    // to that same stamp.
    EXPECT_TRUE(VarIsClear(VarSQLTimeStampCreate(TSQLTimeStamp())));
    EXPECT_FALSE(VarIsClear(VarSQLTimeStampCreate(Stamp(2023, 1, 1, 0, 0, 0, 0))));
    EXPECT_EQ(VarToSQLTimeStamp(Variant()), TSQLTimeStamp());
}

} // namespace
} // namespace kx
