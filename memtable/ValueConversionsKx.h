// ValueConversionsKx.h: conversions of values that the record store applies on every write and
// uses in its data stream: any Variant to a field's Variant type, the ISO-8601 texts of SQL time
// stamps, and byte arrays to and from 8-bit text.
// ISO-8601 text layout: "yyyy-mm-ddThh:nn:ss", optionally ".zzz" (milliseconds, three digits) and
// a zone "+hh:nn" or "-hh:nn"; a zone of 00:00 is never written. The reader takes the fields by
// position and tolerates a missing time (it reads as 00:00:00).
#pragma once

#include "platform/rtl/Variant.h"

namespace kx {

// The Variant type of byte blocks: a one-dimensional array of bytes.
constexpr TVarType varByteArrayKx = varArray | varByte;

// Dest becomes Source converted to AVarType: Null and Unassigned stay as they are, varVariant
// copies, a byte array becomes 8-bit text for varString, anything else is the platform's cast.
// A refused cast raises the platform's Variant error and leaves Dest unchanged.
void CastVariantToType(Variant& Dest, const Variant& Source, TVarType AVarType);

// The parts of a time-stamp text. A zone's minute carries the sign of the zone.
struct TTimeStampPartsKx {
    Word Year = 0;
    Word Month = 0;
    Word Day = 0;
    Word Hour = 0;
    Word Minute = 0;
    Word Second = 0;
    Word MSec = 0;
    int ZoneHour = 0;
    int ZoneMinute = 0;

    friend bool operator==(const TTimeStampPartsKx&, const TTimeStampPartsKx&) = default;
};

String TimeStampPartsToText(const TTimeStampPartsKx& Parts);
// The value converted to a SQL time stamp (without zone) or one with offset, as text.
String SQLTimeStampToText(const Variant& Value);
String SQLTimeStampOffsetToText(const Variant& Value);
// Digit groups that are no numbers raise EConvertError "'...' is not a valid integer value"; more
// than three digits after the seconds raise EConvertError "'...' is not a valid time stamp".
TTimeStampPartsKx ParseTimeStampText(const String& Text);
// A SQL time-stamp Variant; the zone of the text is dropped. A text with a part past its range
// (month 13, day 30 February, 24:00, a zone past the day) raises EConvertError "'...' is not a
// valid time stamp", as does one for the two below.
Variant TextToSQLTimeStamp(const String& Text);
Variant TextToSQLTimeStampOffset(const String& Text);

// A byte array copied, 8-bit text as its bytes (bounds 0..n-1); Unassigned for anything else.
Variant VariantToByteArray(const Variant& Value);
// The bytes as a value of AVarType: the array itself, or 8-bit text for varString; for any other
// type Result is left as it was.
void ByteArrayToVariant(const Variant& Value, Variant& Result, TVarType AVarType);

} // namespace kx
