// MomentTextKx.h: the one reading of a date or time text a user gives a field (typed, pasted,
// handed back) and the one verdict on a moment for a date, time or time-stamp field, whether it
// comes as a text or as a value.
//
// The reading takes the platform's date-time texts (TryStrToDateTimeParts: the locale's order and
// separators, blanks), a two-digit year in the date boxes' window (TwoDigitYearWindowKx), and reads
// the digits after the seconds as a decimal fraction of a second: ",5" is 500 ms, ",05" 50 ms. A
// moment is kept to the millisecond, so a finer fraction, and a year outside 1-9999, is no moment any
// field holds.
#pragma once

#include "editors/NumberTextKx.h"
#include "platform/rtl/SqlTimeStamp.h"
#include "platform/rtl/Types.h"
#include "platform/rtl/Variant.h"

namespace kx {

struct TFormatSettings;
class TField;

// Why a text is no moment Field holds as given; None when it is one.
enum class TMomentRefusalKx {
    None,
    NoMoment, // no date-time text at all (no real day, no clock time, other characters)
    Range,    // a year outside 1-9999
    Fraction, // a fraction of a second finer than a millisecond
    Part,     // a part the field does not keep: a date field's time, a time field's date
};

struct TMomentReadingKx {
    bool Blank = false;     // nothing but blanks: no value
    bool DateNamed = false; // the text names a date, not a time alone
    TDateTime Moment = 0;
    TMomentRefusalKx Refusal = TMomentRefusalKx::None;
    bool Read() const { return Refusal == TMomentRefusalKx::None; }
};

// A date, time, date-time or time-stamp field: one that keeps a moment.
bool IsMomentFieldKx(const TField* Field);
// Why Field cannot hold the moment Days: Range past the calendar or for a time field's date (any
// day but 30.12.1899, which it keeps as its own) or a negative time, Fraction for a date field's
// time, Inexact where a time stamp would round it to its millisecond. The one verdict on a moment.
TNumberRefusalKx MomentRefusalKx(const TField& Field, double Days);
// A date-time text as a moment, by the parts it names: the date, or the date and the time, or the
// time alone on day 0 (30.12.1899).
TMomentReadingKx ReadMomentText(const String& Text, const TFormatSettings& Settings);
// The reading above for Field: a date field's text names a date (a time alone is no date for it),
// and a moment MomentRefusalKx refuses is Part.
TMomentReadingKx ReadFieldMomentText(const TField& Field, const String& Text, const TFormatSettings& Settings);

struct TZonedMomentReadingKx {
    TMomentReadingKx Reading;
    TSQLTimeStampOffset Stamp; // the moment read and its zone, when Reading.Read()
};
// A time stamp text with the zone " +hh:nn" that may end it, for a time-stamp-with-offset field: the
// text before the zone read as ReadFieldMomentText reads it, no zone a zone of 0. A zone past
// -23:59..+23:59 is Range, a zone alone NoMoment.
TZonedMomentReadingKx ReadZonedMomentText(const TField& Field, const String& Text, const TFormatSettings& Settings);
// A moment a box that shows no zone gives Field (a date, a count of days, a time stamp): for a time
// stamp with its zone that holds one, the moment in the zone it holds, so the zone the box never
// showed is kept. A moment the field cannot hold whole, and any other value, as it is.
Variant InHeldZoneKx(const TField* Field, const Variant& Value);

} // namespace kx
