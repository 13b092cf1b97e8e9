// MomentTextKx.cpp: see the header.
#include "editors/MomentTextKx.h"

#include "editors/DateTimeEditFormatKx.h"
#include "platform/db/FieldCast.h"
#include "platform/db/FieldTypes.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SqlTimeStamp.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cmath>

namespace kx {

bool IsMomentFieldKx(const TField* Field) {
    return FieldAs<TDateTimeField>(Field) != nullptr || FieldAs<TSQLTimeStampField>(Field) != nullptr;
}

TNumberRefusalKx MomentRefusalKx(const TField& Field, double Days) {
    if (!DaysWithinCalendar(Days)) {
        return TNumberRefusalKx::Range;
    }
    const TFieldType Type = Field.DataType();
    if (Type == ftDate) {
        return Days == std::trunc(Days) ? TNumberRefusalKx::None : TNumberRefusalKx::Fraction;
    }
    if (Type == ftTime && !(Days >= 0 && Days < 1)) {
        return TNumberRefusalKx::Range;
    }
    // Every field shows a moment to the millisecond, the nearest: a value between two (0,99999999999)
    // would show as another moment (0:00:00 of the next day), and a day's time counted backwards
    // (-0,25) reads back as the one counted forwards.
    const TTimeStamp Stamp = DateTimeToTimeStamp(Days);
    if (Stamp.Date <= 0 || TimeStampToDateTime(Stamp) != Days) {
        return TNumberRefusalKx::Inexact;
    }
    if (Type == ftTimeStamp || Type == ftTimeStampOffset) {
        return SQLTimeStampToDateTime(DateTimeToSQLTimeStamp(Days)) == Days ? TNumberRefusalKx::None
                                                                            : TNumberRefusalKx::Inexact;
    }
    return TNumberRefusalKx::None;
}

TMomentReadingKx ReadMomentText(const String& Text, const TFormatSettings& Settings) {
    TMomentReadingKx Reading;
    if (Text.find_first_not_of(u" \t\r\n") == String::npos) {
        Reading.Blank = true;
        return Reading;
    }
    TDateTimeTextParts Parts;
    // A two-digit year is read into the date boxes' window, so that a box and the routine store
    // one year for it.
    TFormatSettings Window = Settings;
    Window.TwoDigitYearCenturyWindow = TwoDigitYearWindowKx;
    // Where one separator serves dates and times, the date-time reading takes the start of a time
    // ("12.5.30,5") for a date and then fails on the rest: the text is read as a time alone too.
    if (!TryStrToDateTimeParts(Text, Parts, Window) && !TryStrToTimeParts(Text, Parts, Window)) {
        Reading.Refusal = TMomentRefusalKx::NoMoment;
        return Reading;
    }
    Reading.DateNamed = Parts.HasDate;
    if (Parts.HasDate && (Parts.Year < 1 || Parts.Year > 9999)) {
        Reading.Refusal = TMomentRefusalKx::Range;
        return Reading;
    }
    // A decimal fraction of a second: its trailing zeros change nothing, a fourth place is finer
    // than the millisecond a moment is kept to.
    String Digits = Parts.SecondDigits;
    Digits.erase(std::min(Digits.find_last_not_of(u'0') + 1, Digits.size()));
    if (Digits.size() > 3) {
        Reading.Refusal = TMomentRefusalKx::Fraction;
        return Reading;
    }
    Digits.resize(3, u'0');
    const Word MSec = static_cast<Word>((Digits[0] - u'0') * 100 + (Digits[1] - u'0') * 10 + (Digits[2] - u'0'));
    const Word Hour = static_cast<Word>(Parts.Hour);
    const Word Minute = static_cast<Word>(Parts.Minute);
    const Word Second = static_cast<Word>(Parts.Second);
    Reading.Moment = Parts.HasDate ? EncodeDateTime(static_cast<Word>(Parts.Year), static_cast<Word>(Parts.Month),
                                                    static_cast<Word>(Parts.Day), Hour, Minute, Second, MSec)
                                   : EncodeTime(Hour, Minute, Second, MSec);
    return Reading;
}

TMomentReadingKx ReadFieldMomentText(const TField& Field, const String& Text, const TFormatSettings& Settings) {
    TMomentReadingKx Reading = ReadMomentText(Text, Settings);
    if (!Reading.Read() || Reading.Blank) {
        return Reading;
    }
    if (Field.DataType() == ftDate && !Reading.DateNamed) {
        Reading.Refusal = TMomentRefusalKx::NoMoment;
    } else if (MomentRefusalKx(Field, Reading.Moment) != TNumberRefusalKx::None) {
        Reading.Refusal = TMomentRefusalKx::Part;
    }
    return Reading;
}

TZonedMomentReadingKx ReadZonedMomentText(const TField& Field, const String& Text, const TFormatSettings& Settings) {
    TZonedMomentReadingKx Zoned;
    // Blanks around the text go, but no control character: a text of them is no blank text.
    const size_t First = Text.find_first_not_of(u" \t\r\n");
    const String Inner =
        First == String::npos ? String() : Text.substr(First, Text.find_last_not_of(u" \t\r\n") + 1 - First);
    const TSQLTimeStampZoneText Zone = SplitSQLTimeStampZone(Inner);
    Zoned.Reading = ReadFieldMomentText(Field, Zone.Rest, Settings);
    TMomentReadingKx& Reading = Zoned.Reading;
    if (Zone.Found && Reading.Blank) {
        Reading.Blank = false;
        Reading.Refusal = TMomentRefusalKx::NoMoment;
    }
    if (Zone.Found && !Zone.Valid && Reading.Read()) {
        Reading.Refusal = TMomentRefusalKx::Range;
    }
    if (Reading.Read() && !Reading.Blank) {
        Zoned.Stamp = DateTimeToSQLTimeStampOffset(Reading.Moment);
        Zoned.Stamp.TimeZoneHour = Zone.Hour;
        Zoned.Stamp.TimeZoneMinute = Zone.Minute;
    }
    return Zoned;
}

Variant InHeldZoneKx(const TField* Field, const Variant& Value) {
    if (Field == nullptr || Field->DataType() != ftTimeStampOffset || Field->IsNull() ||
        !(VarIsNumeric(Value) || VarType(Value) == varDate || VarIsSQLTimeStamp(Value))) {
        return Value;
    }
    const TDateTime Moment = VarIsSQLTimeStamp(Value) ? VarToDateTime(Value) : Value.AsDouble();
    if (MomentRefusalKx(*Field, Moment) != TNumberRefusalKx::None) {
        return Value;
    }
    const TSQLTimeStampOffset Held = VarToSQLTimeStampOffset(Field->Value());
    TSQLTimeStampOffset Stamp = DateTimeToSQLTimeStampOffset(Moment);
    Stamp.TimeZoneHour = Held.TimeZoneHour;
    Stamp.TimeZoneMinute = Held.TimeZoneMinute;
    return VarSQLTimeStampOffsetCreate(Stamp);
}

} // namespace kx
