// DateUtils.h: the platform's date and time routines over TDateTime.
// TDateTime counts days since 1899-12-30 with the time of day as the fraction. Before that day the
// whole part is negative but the time still counts forward: -1.25 is 1899-12-29 06:00, so
// arithmetic goes through TTimeStamp (whole days and milliseconds) rather than the raw double.
// Every routine without a TFormatSettings argument uses the process-wide FormatSettings(); "now"
// comes from PlatformClock(), so tests fix it with a virtual clock.
// Format letters follow the platform: m is the month except straight after h/hh, n is the minute.
#pragma once

#include "platform/rtl/Types.h"

namespace kx {

struct TFormatSettings;

constexpr int HoursPerDay = 24;
constexpr int MinsPerHour = 60;
constexpr int SecsPerMin = 60;
constexpr int MSecsPerSec = 1000;
constexpr int MinsPerDay = HoursPerDay * MinsPerHour;
constexpr int SecsPerDay = MinsPerDay * SecsPerMin;
constexpr int MSecsPerDay = SecsPerDay * MSecsPerSec;
constexpr int DateDelta = 693594;    // days from 0001-01-01 to 1899-12-31
constexpr int UnixDateDelta = 25569; // 1970-01-01 as a TDateTime

// Date: days since 0001-01-01 plus one (so 0001-01-01 is 1); Time: milliseconds since midnight.
struct TTimeStamp {
    int Time = 0;
    int Date = 0;
};

bool IsLeapYear(Word Year);
Word DaysInAMonth(Word Year, Word Month);

TDateTime EncodeDate(Word Year, Word Month, Word Day);
bool TryEncodeDate(Word Year, Word Month, Word Day, TDateTime& Date);
TDateTime EncodeTime(Word Hour, Word Min, Word Sec, Word MSec);
bool TryEncodeTime(Word Hour, Word Min, Word Sec, Word MSec, TDateTime& Time);
TDateTime EncodeDateTime(Word Year, Word Month, Word Day, Word Hour, Word Min, Word Sec, Word MSec);
bool TryEncodeDateTime(Word Year, Word Month, Word Day, Word Hour, Word Min, Word Sec, Word MSec, TDateTime& Value);
// Dates before 0001-01-01 decode to 0/0/0.
void DecodeDate(TDateTime Date, Word& Year, Word& Month, Word& Day);
void DecodeTime(TDateTime Time, Word& Hour, Word& Min, Word& Sec, Word& MSec);
void DecodeDateTime(TDateTime Value, Word& Year, Word& Month, Word& Day, Word& Hour, Word& Min, Word& Sec, Word& MSec);
int DayOfWeek(TDateTime Date); // 1 = Sunday ... 7 = Saturday
// The ISO 8601 week (1 to 53): weeks start on Monday and week 1 holds the year's first Thursday,
// so the first days of January may fall in the last week of the year before and the last days of
// December in week 1 of the next. AYear receives the year the week belongs to.
Word WeekOfTheYear(TDateTime Value);
Word WeekOfTheYear(TDateTime Value, Word& AYear);

TDateTime Now();
TDateTime Date();
TDateTime Time();

// Keeps the day of month where the target month has it, else takes that month's last day.
TDateTime IncMonth(TDateTime Value, int NumberOfMonths = 1);
TDateTime DateOf(TDateTime Value);
TDateTime TimeOf(TDateTime Value);
// Whole seconds since 1970-01-01 00:00 (local wall time, as TDateTime carries no zone).
Int64 DateTimeToUnix(TDateTime Value);
TDateTime UnixToDateTime(Int64 Value);

// The value is rounded to the nearest millisecond.
TTimeStamp DateTimeToTimeStamp(TDateTime Value);
// EConvertError "'%d.%d' is not a valid timestamp" for a date below 1 or a negative time.
TDateTime TimeStampToDateTime(const TTimeStamp& Value);
Int64 TimeStampToMSecs(const TTimeStamp& Value);
TTimeStamp MSecsToTimeStamp(Int64 MSecs);

// An empty format means "c": the short date, then the long time unless it is midnight.
String FormatDateTime(const String& Format, TDateTime Value);
String FormatDateTime(const String& Format, TDateTime Value, const TFormatSettings& Settings);
void DateTimeToString(String& Result, const String& Format, TDateTime Value);
void DateTimeToString(String& Result, const String& Format, TDateTime Value, const TFormatSettings& Settings);
String DateTimeToStr(TDateTime Value);
String DateTimeToStr(TDateTime Value, const TFormatSettings& Settings);
String DateToStr(TDateTime Value);
String DateToStr(TDateTime Value, const TFormatSettings& Settings);
String TimeToStr(TDateTime Value);
String TimeToStr(TDateTime Value, const TFormatSettings& Settings);

// Texts are read in the order of the short date format, with DateSeparator between the numbers
// and TimeSeparator in times; a missing year is the current one, and a two-digit year falls in the
// century window. StrToDateTime also takes a time alone. The digits after the seconds and the
// decimal separator count milliseconds ("9,5" is 9 s 5 ms). A number is read whole: one past what
// its part holds (a year of five digits) fails the reading.
TDateTime StrToDate(const String& Text);
TDateTime StrToDate(const String& Text, const TFormatSettings& Settings);
bool TryStrToDate(const String& Text, TDateTime& Value);
bool TryStrToDate(const String& Text, TDateTime& Value, const TFormatSettings& Settings);
TDateTime StrToTime(const String& Text);
TDateTime StrToTime(const String& Text, const TFormatSettings& Settings);
bool TryStrToTime(const String& Text, TDateTime& Value);
bool TryStrToTime(const String& Text, TDateTime& Value, const TFormatSettings& Settings);
TDateTime StrToDateTime(const String& Text);
TDateTime StrToDateTime(const String& Text, const TFormatSettings& Settings);
bool TryStrToDateTime(const String& Text, TDateTime& Value);
bool TryStrToDateTime(const String& Text, TDateTime& Value, const TFormatSettings& Settings);

// What a date-time text names, read as TryStrToDateTime reads it (a date, a date and a time, or a
// time alone) but before its parts are taken for a date-time: the year may lie outside 1-9999, and
// the digits after the seconds are handed over as they stand, for a caller that reads them as a
// decimal fraction of a second (the platform's reading counts them as milliseconds). A number is
// read whole, so a year of five digits is that year; the month and day are a real day of it, the
// hour, minute and second those of a clock (an AM or PM marker applied).
struct TDateTimeTextParts {
    bool HasDate = false;
    bool HasTime = false;
    int Year = 0; // a missing year is the current one, a two-digit one falls in the century window
    int Month = 0;
    int Day = 0;
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
    String SecondDigits; // after the seconds and the decimal separator
};
bool TryStrToDateTimeParts(const String& Text, TDateTimeTextParts& Parts, const TFormatSettings& Settings);
// The parts of a time alone, as StrToTime reads it.
bool TryStrToTimeParts(const String& Text, TDateTimeTextParts& Parts, const TFormatSettings& Settings);

} // namespace kx
