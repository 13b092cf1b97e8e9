// ValueConversionsKx.cpp: Variant casts, ISO-8601 time-stamp texts and byte arrays.
#include "memtable/ValueConversionsKx.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SqlTimeStamp.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cstdlib>

namespace kx {

namespace {

// The number at the 1-based Position; 0 when the text ends before it, so a date alone reads as
// midnight.
bool IsAsciiDigit(Char Ch) {
    return Ch >= u'0' && Ch <= u'9';
}

// A part is its digits alone: a sign, which StrToInt would take, gives a part that is not written
// back as it was read ("2024-022-9" has the day "-9").
int DigitsPart(const String& Text, int Position, int Count) {
    const String Part = Copy(Text, Position, Count);
    if (Part.empty() || !std::all_of(Part.begin(), Part.end(), IsAsciiDigit)) {
        throw EConvertError(u"'" + Part + u"' is not a valid integer value");
    }
    return StrToInt(Part);
}

[[noreturn]] void RaiseInvalidStamp(const String& Text) {
    throw EConvertError(u"'" + Text + u"' is not a valid time stamp");
}

int OptionalPart(const String& Text, int Position, int Count) {
    if (Position > static_cast<int>(Text.size())) {
        return 0;
    }
    return DigitsPart(Text, Position, Count);
}

AnsiString BytesToAnsi(const Variant& ByteArray) {
    const TBytes Bytes = VarArrayToBytes(ByteArray);
    return AnsiString(Bytes.begin(), Bytes.end());
}

bool IsByteArray(const Variant& V) {
    return VarType(V) == varByteArrayKx;
}

// The zone is carried along; a plain time stamp made from it keeps the other parts as they are.
TSQLTimeStampOffset StampOfText(const String& Text) {
    const TTimeStampPartsKx Parts = ParseTimeStampText(Text);
    TSQLTimeStampOffset Stamp;
    Stamp.Year = Parts.Year;
    Stamp.Month = Parts.Month;
    Stamp.Day = Parts.Day;
    Stamp.Hour = Parts.Hour;
    Stamp.Minute = Parts.Minute;
    Stamp.Second = Parts.Second;
    Stamp.Fractions = Parts.MSec;
    Stamp.TimeZoneHour = static_cast<SmallInt>(Parts.ZoneHour);
    Stamp.TimeZoneMinute = static_cast<SmallInt>(Parts.ZoneMinute);
    // A part past its range (month 13, 24:00, a zone past the day) would be kept and written back
    // as it stands, yet no date or comparison could ever be made of it.
    try {
        CheckSqlTimeStampOffset(Stamp);
    } catch (const EConvertError&) {
        RaiseInvalidStamp(Text);
    }
    return Stamp;
}

} // namespace

void CastVariantToType(Variant& Dest, const Variant& Source, TVarType AVarType) {
    if (Source.IsNull() || Source.IsEmpty() || AVarType == varVariant) {
        Dest = Source;
        return;
    }
    if (IsByteArray(Source) && AVarType == varString) {
        Dest = Variant(BytesToAnsi(Source));
        return;
    }
    Dest = VarAsType(Source, AVarType);
}

String TimeStampPartsToText(const TTimeStampPartsKx& Parts) {
    String Text;
    if (Parts.MSec == 0) {
        Text = Format(u"%.4d-%.2d-%.2dT%.2d:%.2d:%.2d",
                      {Parts.Year, Parts.Month, Parts.Day, Parts.Hour, Parts.Minute, Parts.Second});
    } else {
        Text = Format(u"%.4d-%.2d-%.2dT%.2d:%.2d:%.2d.%.3d",
                      {Parts.Year, Parts.Month, Parts.Day, Parts.Hour, Parts.Minute, Parts.Second, Parts.MSec});
    }
    if (Parts.ZoneHour == 0 && Parts.ZoneMinute == 0) {
        return Text;
    }
    const String Sign = Parts.ZoneHour * 60 + Parts.ZoneMinute < 0 ? u"-" : u"+";
    return Text + Format(u"%s%.2d:%.2d", {Sign, std::abs(Parts.ZoneHour), std::abs(Parts.ZoneMinute)});
}

String SQLTimeStampToText(const Variant& Value) {
    const TSQLTimeStamp Stamp = VarToSQLTimeStamp(Value);
    return TimeStampPartsToText({Stamp.Year, Stamp.Month, Stamp.Day, Stamp.Hour, Stamp.Minute, Stamp.Second,
                                 static_cast<Word>(Stamp.Fractions & 0xFFFF), 0, 0});
}

String SQLTimeStampOffsetToText(const Variant& Value) {
    const TSQLTimeStampOffset Stamp = VarToSQLTimeStampOffset(Value);
    return TimeStampPartsToText({Stamp.Year, Stamp.Month, Stamp.Day, Stamp.Hour, Stamp.Minute, Stamp.Second,
                                 static_cast<Word>(Stamp.Fractions & 0xFFFF), Stamp.TimeZoneHour,
                                 Stamp.TimeZoneMinute});
}

TTimeStampPartsKx ParseTimeStampText(const String& Text) {
    TTimeStampPartsKx Parts;
    Parts.Year = static_cast<Word>(DigitsPart(Text, 1, 4));
    Parts.Month = static_cast<Word>(DigitsPart(Text, 6, 2));
    Parts.Day = static_cast<Word>(DigitsPart(Text, 9, 2));
    Parts.Hour = static_cast<Word>(OptionalPart(Text, 12, 2));
    Parts.Minute = static_cast<Word>(OptionalPart(Text, 15, 2));
    Parts.Second = static_cast<Word>(OptionalPart(Text, 18, 2));
    int ZoneStart = 20;
    if (Text.size() >= 20 && Text[19] == u'.') {
        ZoneStart = 21;
        while (ZoneStart < 24 && ZoneStart <= static_cast<int>(Text.size()) &&
               IsAsciiDigit(Text[static_cast<std::size_t>(ZoneStart - 1)])) {
            ++ZoneStart;
        }
        const int Digits = ZoneStart - 21;
        // Milliseconds are all a stamp holds: a fourth digit would be cut, and the zone after it
        // never read.
        if (Digits == 3 && ZoneStart <= static_cast<int>(Text.size()) &&
            IsAsciiDigit(Text[static_cast<std::size_t>(ZoneStart - 1)])) {
            RaiseInvalidStamp(Text);
        }
        // The digits are a decimal fraction: ".5" is half a second. No digit at all keeps the
        // conversion error of the three characters after the point.
        int MSec = Digits > 0 ? DigitsPart(Text, 21, Digits) : OptionalPart(Text, 21, 3);
        for (int I = Digits; I < 3 && Digits > 0; ++I) {
            MSec *= 10;
        }
        Parts.MSec = static_cast<Word>(MSec);
        if (Digits == 0) {
            ZoneStart = 24;
        }
    }
    if (ZoneStart > static_cast<int>(Text.size())) {
        return Parts;
    }
    const Char Sign = Text[static_cast<std::size_t>(ZoneStart - 1)];
    if (Sign != u'+' && Sign != u'-') {
        return Parts;
    }
    const int Direction = Sign == u'-' ? -1 : 1;
    Parts.ZoneHour = Direction * OptionalPart(Text, ZoneStart + 1, 2);
    Parts.ZoneMinute = Direction * OptionalPart(Text, ZoneStart + 4, 2);
    return Parts;
}

Variant TextToSQLTimeStamp(const String& Text) {
    return VarSQLTimeStampCreate(SQLTimeStampOffsetToSQLTimeStamp(StampOfText(Text)));
}

Variant TextToSQLTimeStampOffset(const String& Text) {
    return VarSQLTimeStampOffsetCreate(StampOfText(Text));
}

Variant VariantToByteArray(const Variant& Value) {
    if (IsByteArray(Value)) {
        return Value;
    }
    if (VarType(Value) != varString) {
        return Unassigned();
    }
    const AnsiString Text = Value.AsAnsiString();
    return VarArrayFromBytes(reinterpret_cast<const Byte*>(Text.data()), Text.size());
}

void ByteArrayToVariant(const Variant& Value, Variant& Result, TVarType AVarType) {
    if (AVarType == varByteArrayKx) {
        Result = Value;
        return;
    }
    if (AVarType == varString) {
        Result = Variant(BytesToAnsi(Value));
    }
}

} // namespace kx
