// SqlTimeStamp.h: SQL time stamps (date and time held as separate numbers, milliseconds as the
// fractions) with and without a zone offset, and their custom Variant types.
//
// A time stamp whose date parts are all 0 holds a time of day only and converts to a TDateTime on
// day 0; a valid one otherwise has a year 1..9999, a real day of its month, hour 0..23, minute and
// second 0..59 and fractions 0..999. Conversions refuse invalid parts with EConvertError
// "Invalid SQL date/time values".
//
// The zone of a time stamp with offset is carried, never applied: without time-zone data the
// system cannot shift wall-clock times, so conversions between the two kinds and TDateTime keep
// the date and time parts as they are, and a plain time stamp gains the zone 00:00. Two time
// stamps with offsets compare by the instant they name (parts minus zone).
//
// Texts use the process-wide FormatSettings(): the short date format, a blank and the long time
// format, or the format given; an offset follows as " +hh:nn".
#pragma once

#include "platform/rtl/Variant.h"

namespace kx {

struct TSQLTimeStamp {
    Word Year = 0;
    Word Month = 0;
    Word Day = 0;
    Word Hour = 0;
    Word Minute = 0;
    Word Second = 0;
    LongWord Fractions = 0; // milliseconds

    friend bool operator==(const TSQLTimeStamp&, const TSQLTimeStamp&) = default;
};

struct TSQLTimeStampOffset {
    Word Year = 0;
    Word Month = 0;
    Word Day = 0;
    Word Hour = 0;
    Word Minute = 0;
    Word Second = 0;
    LongWord Fractions = 0; // milliseconds
    SmallInt TimeZoneHour = 0;
    SmallInt TimeZoneMinute = 0; // takes the sign of the hour when both are set

    friend bool operator==(const TSQLTimeStampOffset&, const TSQLTimeStampOffset&) = default;
};

// The custom Variant type codes; stable for the process's life.
TVarType VarSQLTimeStamp();
TVarType VarSQLTimeStampOffset();

Variant VarSQLTimeStampCreate(const TSQLTimeStamp& Value);
Variant VarSQLTimeStampCreate(TDateTime Value);
Variant VarSQLTimeStampCreate(const String& Value);
bool VarIsSQLTimeStamp(const Variant& V);
// Any value VarAsType can turn into a time stamp.
TSQLTimeStamp VarToSQLTimeStamp(const Variant& V);

Variant VarSQLTimeStampOffsetCreate(const TSQLTimeStampOffset& Value);
Variant VarSQLTimeStampOffsetCreate(TDateTime Value);
Variant VarSQLTimeStampOffsetCreate(const String& Value);
bool VarIsSQLTimeStampOffset(const Variant& V);
TSQLTimeStampOffset VarToSQLTimeStampOffset(const Variant& V);

void CheckSqlTimeStamp(const TSQLTimeStamp& Value);
TSQLTimeStamp DateTimeToSQLTimeStamp(TDateTime Value);
TDateTime SQLTimeStampToDateTime(const TSQLTimeStamp& Value);
String SQLTimeStampToStr(const String& Format, const TSQLTimeStamp& Value);
// Reads the text as StrToDateTime does. EConvertError "Could not parse SQL TimeStamp string".
TSQLTimeStamp StrToSQLTimeStamp(const String& Text);
bool TryStrToSQLTimeStamp(const String& Text, TSQLTimeStamp& Value);

TSQLTimeStampOffset SQLTimeStampToSQLTimeStampOffset(const TSQLTimeStamp& Value);
TSQLTimeStamp SQLTimeStampOffsetToSQLTimeStamp(const TSQLTimeStampOffset& Value);
TSQLTimeStampOffset DateTimeToSQLTimeStampOffset(TDateTime Value);
TDateTime SQLTimeStampOffsetToDateTime(const TSQLTimeStampOffset& Value);
String SQLTimeStampOffsetToStr(const String& Format, const TSQLTimeStampOffset& Value);
// Whether hours and minutes are a zone a time stamp keeps: -23:59 to +23:59, of one sign (with
// an hour of 0 the minutes carry it).
bool SQLTimeStampZoneValid(int ZoneHour, int ZoneMinute);
// Raises "Invalid SQL date/time values" for a zone past the day or a moment no calendar has.
void CheckSqlTimeStampOffset(const TSQLTimeStampOffset& Value);
// The zone that may end a time stamp text: a blank, "+" or "-", two digits, ":", two digits.
struct TSQLTimeStampZoneText {
    bool Found = false; // Text ends in a zone; Rest is the text before it, else Text itself
    bool Valid = false; // the zone is one SQLTimeStampZoneValid takes
    String Rest;
    SmallInt Hour = 0;
    SmallInt Minute = 0; // with the hour's sign
};
TSQLTimeStampZoneText SplitSQLTimeStampZone(const String& Text);
// A time stamp text, optionally followed by a blank and "+hh:nn" or "-hh:nn"; a zone past
// SQLTimeStampZoneValid is no time stamp.
TSQLTimeStampOffset StrToSQLTimeStampOffset(const String& Text);
bool TryStrToSQLTimeStampOffset(const String& Text, TSQLTimeStampOffset& Value);

// The type objects, for the custom-type registry.
TCustomVariantType& SQLTimeStampVariantType();
TCustomVariantType& SQLTimeStampOffsetVariantType();

} // namespace kx
