// SqlTimeStamp.cpp: SQL time stamp conversions and the two custom Variant types that carry them.
// Both types keep their record as the Variant's immutable payload; arithmetic goes through
// TDateTime and comes back as the left time-stamp operand's type.
#include "platform/rtl/SqlTimeStamp.h"

#include "platform/rtl/DateUtils.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SysUtils.h"

#include <cstdlib>
#include <memory>

namespace kx {

namespace {

[[noreturn]] void RaiseTimeStampCastError(TVarType From, TVarType To) {
    throw EVariantTypeCastError(u"Could not convert variant of type (" + VarTypeAsText(From) + u") into type (" +
                                VarTypeAsText(To) + u")");
}

// The three parts must be 0 together. A date with just one or two zero parts is not dateless, and
// CheckSqlTimeStamp refuses it.
bool IsDateless(Word Year, Word Month, Word Day) {
    return Year == 0 && Month == 0 && Day == 0;
}

bool IsTimeStampTextType(TVarType T) {
    return T == varOleStr || T == varUString || T == varString;
}

// Kinds no time stamp converts from or to.
bool IsForeignType(TVarType T) {
    // varArray is a flag combined with the element type, so it is tested as a bit and catches
    // arrays whatever they hold.
    return T == varBoolean || T == varUnknown || T == varDispatch || T == varError || (T & varArray) != 0;
}

String TwoDigits(int Value) {
    return Format(u"%.2d", {Value});
}

// Milliseconds since day 0 of the date-time scale, counting forward also before it.
Int64 InstantMs(const TSQLTimeStamp& V) {
    CheckSqlTimeStamp(V);
    Int64 Days = 0;
    if (!IsDateless(V.Year, V.Month, V.Day)) {
        // A dateless stamp skips this and keeps Days at 0, so it compares as if it were on day 0.
        Days = static_cast<Int64>(EncodeDate(V.Year, V.Month, V.Day));
    }
    // 01:02:03.004 gives ((1 * 60 + 2) * 60 + 3) * 1000 + 4 = 3723004.
    const Int64 Ms = ((static_cast<Int64>(V.Hour) * 60 + V.Minute) * 60 + V.Second) * 1000 + V.Fractions;
    return Days * MSecsPerDay + Ms;
}

int Sign(Int64 X) {
    return X < 0 ? -1 : (X > 0 ? 1 : 0);
}

// Goes from the most significant part down and stops at the first difference, so a dateless stamp
// sorts before a dated one. The parts are compared as they stand, without a validity check.
int CompareParts(const TSQLTimeStamp& A, const TSQLTimeStamp& B) {
    const Word PA[] = {A.Year, A.Month, A.Day, A.Hour, A.Minute, A.Second};
    const Word PB[] = {B.Year, B.Month, B.Day, B.Hour, B.Minute, B.Second};
    for (int I = 0; I < 6; ++I) {
        if (PA[I] != PB[I]) {
            return PA[I] < PB[I] ? -1 : 1;
        }
    }
    // Fractions is unsigned; widening first makes 0 against 5 give -5 instead of wrapping round to
    // a large positive number.
    return Sign(static_cast<Int64>(A.Fractions) - static_cast<Int64>(B.Fractions));
}

// Reads At and At + 1 without a bounds check, so the caller must have tested the length. Digits
// outside ASCII are not accepted.
bool IsTwoDigits(const String& Text, std::size_t At) {
    return Text[At] >= u'0' && Text[At] <= u'9' && Text[At + 1] >= u'0' && Text[At + 1] <= u'9';
}

int TwoDigitsAt(const String& Text, std::size_t At) {
    return (Text[At] - u'0') * 10 + (Text[At + 1] - u'0');
}

} // namespace

bool SQLTimeStampZoneValid(int ZoneHour, int ZoneMinute) {
    // Minutes against their hour's sign (+03:-30) would show as one offset and compare as another.
    const bool OneSign = (ZoneHour >= 0 || ZoneMinute <= 0) && (ZoneHour <= 0 || ZoneMinute >= 0);
    // An hour of 0 passes both halves of OneSign whatever the minutes, so 0 and -30 is a zone; 3
    // and -30 fails the second half.
    return OneSign && ZoneHour >= -23 && ZoneHour <= 23 && ZoneMinute >= -59 && ZoneMinute <= 59;
}

void CheckSqlTimeStampOffset(const TSQLTimeStampOffset& Value) {
    if (!SQLTimeStampZoneValid(Value.TimeZoneHour, Value.TimeZoneMinute)) {
        throw EConvertError(u"Invalid SQL date/time values");
    }
    // The date and time parts are checked through a plain copy. The conversion itself checks
    // nothing, so it can carry invalid parts this far.
    CheckSqlTimeStamp(SQLTimeStampOffsetToSQLTimeStamp(Value));
}

// Reads the zone backwards from the end of the text. "2024-05-06 10:00 -03:30" has 23 characters:
// the blank is at 16, the sign at 17, and the result is Hour -3, Minute -30 and Rest "2024-05-06
// 10:00".
TSQLTimeStampZoneText SplitSQLTimeStampZone(const String& Text) {
    TSQLTimeStampZoneText Zone;
    Zone.Rest = Text;
    const std::size_t N = Text.size();
    // The length test must stay first: N is unsigned, so N - 7 on a shorter text would wrap and
    // index far outside it.
    if (N < 7 || Text[N - 7] != u' ' || (Text[N - 6] != u'+' && Text[N - 6] != u'-') || Text[N - 3] != u':' ||
        !IsTwoDigits(Text, N - 5) || !IsTwoDigits(Text, N - 2)) {
        return Zone;
    }
    const int Sign = Text[N - 6] == u'-' ? -1 : 1;
    const int Hours = TwoDigitsAt(Text, N - 5);
    const int Minutes = TwoDigitsAt(Text, N - 2);
    Zone.Found = true;
    // Tested before the sign is applied, which changes nothing as the allowed range is symmetric.
    // " +25:00" comes back Found but not Valid, so a caller can tell a bad zone from a missing
    // one.
    Zone.Valid = SQLTimeStampZoneValid(Hours, Minutes);
    Zone.Hour = static_cast<SmallInt>(Sign * Hours);
    Zone.Minute = static_cast<SmallInt>(Sign * Minutes);
    Zone.Rest = Text.substr(0, N - 7);
    return Zone;
}

namespace {

// The cast is unchecked: T must be the record that belongs to V's type code, so callers test
// VarType() first or rely on having been called for their own type. The reference points into V's
// payload and must not outlive it.
template <class T> const T& TimeStampPayload(const Variant& V) {
    return *static_cast<const T*>(V.CustomData());
}

// A time stamp of either kind as a date; any other value as it is.
Variant AsDate(const Variant& V) {
    if (V.VarType() == VarSQLTimeStamp()) {
        return VarFromDateTime(SQLTimeStampToDateTime(TimeStampPayload<TSQLTimeStamp>(V)));
    }
    if (V.VarType() == VarSQLTimeStampOffset()) {
        return VarFromDateTime(SQLTimeStampOffsetToDateTime(TimeStampPayload<TSQLTimeStampOffset>(V)));
    }
    return V;
}

// Works on the wall-clock date and time; a zone plays no part. Both operands are converted before
// Op is looked at, so an invalid stamp raises its own error even for an unsupported operation. The
// result need not be a date, which the callers test.
Variant DateOp(const Variant& L, const Variant& R, TVarOp Op) {
    const Variant A = AsDate(L);
    const Variant B = AsDate(R);
    switch (Op) {
    case TVarOp::Add:
        return A + B;
    case TVarOp::Subtract:
        return A - B;
    case TVarOp::Multiply:
        return A * B;
    case TVarOp::Divide:
        return A / B;
    default:
        throw EVariantInvalidOpError(u"Invalid variant operation");
    }
}

// What tells the two time-stamp kinds apart; their casts to and from other kinds are alike.
struct TPlainStamp {
    using TValue = TSQLTimeStamp;
    using TOther = TSQLTimeStampOffset;
    // A function rather than a constant, because the type code is known only once the registry has
    // assigned it.
    static TVarType OtherType() { return VarSQLTimeStampOffset(); }
    static Variant Create(const TValue& V) { return VarSQLTimeStampCreate(V); }
    static Variant CreateOther(const TOther& V) { return VarSQLTimeStampOffsetCreate(V); }
    static TValue FromOther(const TOther& V) { return SQLTimeStampOffsetToSQLTimeStamp(V); }
    static TOther ToOther(const TValue& V) { return SQLTimeStampToSQLTimeStampOffset(V); }
    static bool TryFromStr(const String& S, TValue& V) { return TryStrToSQLTimeStamp(S, V); }
    static String ToStr(const TValue& V) { return SQLTimeStampToStr(String(), V); }
    static TValue FromDateTime(TDateTime D) { return DateTimeToSQLTimeStamp(D); }
    static TDateTime ToDateTime(const TValue& V) { return SQLTimeStampToDateTime(V); }
};

// Has the same member names as TPlainStamp, so TStampVariantType compiles against either.
// FromOther gives the zone 00:00 and ToOther drops the zone, so a cast to the plain kind and back
// loses it.
struct TZonedStamp {
    using TValue = TSQLTimeStampOffset;
    using TOther = TSQLTimeStamp;
    static TVarType OtherType() { return VarSQLTimeStamp(); }
    static Variant Create(const TValue& V) { return VarSQLTimeStampOffsetCreate(V); }
    static Variant CreateOther(const TOther& V) { return VarSQLTimeStampCreate(V); }
    static TValue FromOther(const TOther& V) { return SQLTimeStampToSQLTimeStampOffset(V); }
    static TOther ToOther(const TValue& V) { return SQLTimeStampOffsetToSQLTimeStamp(V); }
    static bool TryFromStr(const String& S, TValue& V) { return TryStrToSQLTimeStampOffset(S, V); }
    static String ToStr(const TValue& V) { return SQLTimeStampOffsetToStr(String(), V); }
    static TValue FromDateTime(TDateTime D) { return DateTimeToSQLTimeStampOffset(D); }
    static TDateTime ToDateTime(const TValue& V) { return SQLTimeStampOffsetToDateTime(V); }
};

// The casts shared by both kinds, with Kind supplying the conversions. Cast makes a stamp from
// another value and CastTo does the reverse; both try the other stamp kind, then text, then refuse
// foreign types, and send what is left through varDate. Comparison and arithmetic differ between
// the kinds and stay in the derived classes.
template <class Kind> class TStampVariantType : public TCustomVariantType {
public:
    using TValue = typename Kind::TValue;

    Variant Cast(const Variant& Source) const override {
        const TVarType T = Source.VarType();
        if (T == Kind::OtherType()) {
            return Kind::Create(Kind::FromOther(TimeStampPayload<typename Kind::TOther>(Source)));
        }
        if (IsTimeStampTextType(T)) {
            TValue Value;
            if (!Kind::TryFromStr(Source.AsString(), Value)) {
                RaiseTimeStampCastError(T, VarType());
            }
            return Kind::Create(Value);
        }
        if (Source.IsEmpty()) {
            // An empty Variant becomes the all-zero stamp, the same value IsClear reports as
            // clear.
            return Kind::Create(TValue());
        }
        // Refused before the detour through varDate, so that the error names this stamp type as
        // the target.
        if (IsForeignType(T)) {
            RaiseTimeStampCastError(T, VarType());
        }
        return Kind::Create(Kind::FromDateTime(VarAsType(Source, varDate).AsDateTime()));
    }

    Variant CastTo(const Variant& Source, TVarType AVarType) const override {
        const TValue& Value = TimeStampPayload<TValue>(Source);
        if (AVarType == Kind::OtherType()) {
            return Kind::CreateOther(Kind::ToOther(Value));
        }
        if (IsTimeStampTextType(AVarType)) {
            // The text is made first as a String and then converted again, since AVarType may be
            // any of the three text types.
            return VarAsType(Variant(Kind::ToStr(Value)), AVarType);
        }
        if (IsForeignType(AVarType)) {
            RaiseTimeStampCastError(Source.VarType(), AVarType);
        }
        return VarAsType(VarFromDateTime(Kind::ToDateTime(Value)), AVarType);
    }

    // For the zoned kind the zone counts too: a dateless midnight with the zone +02:00 is not
    // clear.
    bool IsClear(const Variant& V) const override { return TimeStampPayload<TValue>(V) == TValue(); }
};

class TSQLTimeStampVariantType final : public TStampVariantType<TPlainStamp> {
public:
    String Name() const override { return u"SQLTimeStampVariantType"; }

    // Both operands must already be of this type, as their payloads are read without a test.
    int Compare(const Variant& Left, const Variant& Right) const override {
        return CompareParts(TimeStampPayload<TSQLTimeStamp>(Left), TimeStampPayload<TSQLTimeStamp>(Right));
    }

    Variant BinaryOp(const Variant& Left, const Variant& Right, TVarOp Op) const override {
        const Variant R = DateOp(Left, Right, Op);
        // A date goes back through the varDate path of Cast and so becomes a stamp, or raises if
        // its day is out of range. Other results are returned as they are.
        return R.VarType() == varDate ? Cast(R) : R;
    }
};

class TSQLTimeStampOffsetVariantType final : public TStampVariantType<TZonedStamp> {
public:
    String Name() const override { return u"SQLTimeStampOffsetVariantType"; }

    int Compare(const Variant& Left, const Variant& Right) const override {
        const TSQLTimeStampOffset& A = TimeStampPayload<TSQLTimeStampOffset>(Left);
        const TSQLTimeStampOffset& B = TimeStampPayload<TSQLTimeStampOffset>(Right);
        // The minutes carry the hour's sign, so a plain sum is right: -03:30 is (-180 - 30) *
        // 60000 = -12600000 ms.
        const Int64 ZoneA = (static_cast<Int64>(A.TimeZoneHour) * 60 + A.TimeZoneMinute) * 60000;
        const Int64 ZoneB = (static_cast<Int64>(B.TimeZoneHour) * 60 + B.TimeZoneMinute) * 60000;
        // 10:00 +02:00 is 36000000 - 7200000 = 28800000 ms, the same as 08:00 +00:00 that day, so
        // the two compare equal although operator== tells them apart. Sign is needed because the
        // difference can be too large for an int.
        return Sign((InstantMs(SQLTimeStampOffsetToSQLTimeStamp(A)) - ZoneA) -
                    (InstantMs(SQLTimeStampOffsetToSQLTimeStamp(B)) - ZoneB));
    }

    // The result keeps the zone of the time-stamp operand.
    Variant BinaryOp(const Variant& Left, const Variant& Right, TVarOp Op) const override {
        const Variant R = DateOp(Left, Right, Op);
        if (R.VarType() != varDate) {
            return R;
        }
        // With two zoned operands the left one's zone wins. If Left is of another type, Right must
        // be the zoned one, since its payload is read unchecked.
        const Variant& Zoned = Left.VarType() == VarType() ? Left : Right;
        // The conversion leaves the zone at 00:00, so the operand's zone is set afterwards. Adding
        // 1 to a stamp at 10:00 +02:00 gives 10:00 +02:00 on the next day.
        TSQLTimeStampOffset Value = DateTimeToSQLTimeStampOffset(R.AsDateTime());
        Value.TimeZoneHour = TimeStampPayload<TSQLTimeStampOffset>(Zoned).TimeZoneHour;
        Value.TimeZoneMinute = TimeStampPayload<TSQLTimeStampOffset>(Zoned).TimeZoneMinute;
        return VarSQLTimeStampOffsetCreate(Value);
    }
};

} // namespace

TCustomVariantType& SQLTimeStampVariantType() {
    static TSQLTimeStampVariantType Instance;
    return Instance;
}

TCustomVariantType& SQLTimeStampOffsetVariantType() {
    static TSQLTimeStampOffsetVariantType Instance;
    return Instance;
}

// The registry numbers the built-in types on its first use.
TVarType VarSQLTimeStamp() {
    // The result is not used: the lookup is made so that the registry has numbered the types
    // before VarType() is read.
    FindCustomVariantType(varFirstCustom);
    return SQLTimeStampVariantType().VarType();
}

TVarType VarSQLTimeStampOffset() {
    FindCustomVariantType(varFirstCustom);
    return SQLTimeStampOffsetVariantType().VarType();
}

Variant VarSQLTimeStampCreate(const TSQLTimeStamp& Value) {
    // The payload's record must match the type code, because TimeStampPayload relies on it. The
    // parts are not checked here; converting the stamp to a date or a text does that.
    return Variant::FromCustom(VarSQLTimeStamp(), std::make_shared<TSQLTimeStamp>(Value));
}

Variant VarSQLTimeStampCreate(TDateTime Value) {
    return VarSQLTimeStampCreate(DateTimeToSQLTimeStamp(Value));
}

Variant VarSQLTimeStampCreate(const String& Value) {
    return VarSQLTimeStampCreate(StrToSQLTimeStamp(Value));
}

bool VarIsSQLTimeStamp(const Variant& V) {
    return V.VarType() == VarSQLTimeStamp();
}

TSQLTimeStamp VarToSQLTimeStamp(const Variant& V) {
    // The conditional may yield a temporary Variant. Returning by value copies the record out
    // before that temporary, and the payload reference into it, are gone.
    return TimeStampPayload<TSQLTimeStamp>(VarIsSQLTimeStamp(V) ? V : VarAsType(V, VarSQLTimeStamp()));
}

Variant VarSQLTimeStampOffsetCreate(const TSQLTimeStampOffset& Value) {
    return Variant::FromCustom(VarSQLTimeStampOffset(), std::make_shared<TSQLTimeStampOffset>(Value));
}

Variant VarSQLTimeStampOffsetCreate(TDateTime Value) {
    return VarSQLTimeStampOffsetCreate(DateTimeToSQLTimeStampOffset(Value));
}

Variant VarSQLTimeStampOffsetCreate(const String& Value) {
    return VarSQLTimeStampOffsetCreate(StrToSQLTimeStampOffset(Value));
}

bool VarIsSQLTimeStampOffset(const Variant& V) {
    return V.VarType() == VarSQLTimeStampOffset();
}

TSQLTimeStampOffset VarToSQLTimeStampOffset(const Variant& V) {
    return TimeStampPayload<TSQLTimeStampOffset>(VarIsSQLTimeStampOffset(V) ? V
                                                                            : VarAsType(V, VarSQLTimeStampOffset()));
}

void CheckSqlTimeStamp(const TSQLTimeStamp& Value) {
    // The parts are unsigned, so upper bounds are enough. A leap second, 60, is refused.
    bool Valid = Value.Hour < 24 && Value.Minute < 60 && Value.Second < 60 && Value.Fractions < 1000;
    if (!IsDateless(Value.Year, Value.Month, Value.Day)) {
        // The month is tested before DaysInAMonth is called, and && stops there, so that function
        // is not asked about a month outside 1..12.
        Valid = Valid && Value.Year >= 1 && Value.Year <= 9999 && Value.Month >= 1 && Value.Month <= 12 &&
                Value.Day >= 1 && Value.Day <= DaysInAMonth(Value.Year, Value.Month);
    }
    if (!Valid) {
        throw EConvertError(u"Invalid SQL date/time values");
    }
}

TSQLTimeStamp DateTimeToSQLTimeStamp(TDateTime Value) {
    // A day before 0001-01-01 or after 9999-12-31 has no stamp: its year would be cut to 16 bits or
    // to no date at all, and the stamp would be another instant.
    static const int LastDay = DateTimeToTimeStamp(EncodeDate(9999, 12, 31)).Date;
    const int Day = DateTimeToTimeStamp(Value).Date;
    if (Day < 1 || Day > LastDay) {
        throw EConvertError(u"Invalid SQL date/time values");
    }
    TSQLTimeStamp R;
    Word MSec = 0;
    // The stamp made here has a real date. A TDateTime holding just a time comes back with the
    // date of day 0, 1899-12-30, and not as a dateless stamp.
    DecodeDateTime(Value, R.Year, R.Month, R.Day, R.Hour, R.Minute, R.Second, MSec);
    R.Fractions = MSec;
    return R;
}

TDateTime SQLTimeStampToDateTime(const TSQLTimeStamp& Value) {
    CheckSqlTimeStamp(Value);
    // The check above has limited Fractions to 999, so the cast to Word loses nothing.
    const TDateTime Time = EncodeTime(Value.Hour, Value.Minute, Value.Second, static_cast<Word>(Value.Fractions));
    if (IsDateless(Value.Year, Value.Month, Value.Day)) {
        return Time;
    }
    // Two days before day 0 at 06:00 becomes -2 - 0.25 = -2.25; adding the time would give -1.75,
    // which reads as another day.
    const TDateTime Date = EncodeDate(Value.Year, Value.Month, Value.Day);
    // Before day 0 the whole part is negative while the time still counts forward.
    return Date < 0 ? Date - Time : Date + Time;
}

String SQLTimeStampToStr(const String& Format, const TSQLTimeStamp& Value) {
    const TFormatSettings& Settings = FormatSettings();
    // The conditional makes a new String in both cases, and binding it to the reference keeps it
    // alive until the function returns.
    const String& Used = Format.empty() ? Settings.ShortDateFormat + u" " + Settings.LongTimeFormat : Format;
    return FormatDateTime(Used, SQLTimeStampToDateTime(Value));
}

// Value is left untouched when the text does not parse.
bool TryStrToSQLTimeStamp(const String& Text, TSQLTimeStamp& Value) {
    TDateTime D = 0;
    if (!TryStrToDateTime(Text, D)) {
        return false;
    }
    Value = DateTimeToSQLTimeStamp(D);
    return true;
}

TSQLTimeStamp StrToSQLTimeStamp(const String& Text) {
    TSQLTimeStamp R;
    if (!TryStrToSQLTimeStamp(Text, R)) {
        throw EConvertError(u"Could not parse SQL TimeStamp string");
    }
    return R;
}

// The zone fields keep their initial 0, which is the zone 00:00. Nothing is validated.
TSQLTimeStampOffset SQLTimeStampToSQLTimeStampOffset(const TSQLTimeStamp& Value) {
    TSQLTimeStampOffset R;
    R.Year = Value.Year;
    R.Month = Value.Month;
    R.Day = Value.Day;
    R.Hour = Value.Hour;
    R.Minute = Value.Minute;
    R.Second = Value.Second;
    R.Fractions = Value.Fractions;
    return R;
}

// The zone is dropped without shifting the time: 10:00 +02:00 becomes 10:00. This must not call
// CheckSqlTimeStampOffset, which itself calls this function.
TSQLTimeStamp SQLTimeStampOffsetToSQLTimeStamp(const TSQLTimeStampOffset& Value) {
    TSQLTimeStamp R;
    R.Year = Value.Year;
    R.Month = Value.Month;
    R.Day = Value.Day;
    R.Hour = Value.Hour;
    R.Minute = Value.Minute;
    R.Second = Value.Second;
    R.Fractions = Value.Fractions;
    return R;
}

TSQLTimeStampOffset DateTimeToSQLTimeStampOffset(TDateTime Value) {
    return SQLTimeStampToSQLTimeStampOffset(DateTimeToSQLTimeStamp(Value));
}

TDateTime SQLTimeStampOffsetToDateTime(const TSQLTimeStampOffset& Value) {
    // An invalid zone is refused even though the zone does not enter the result.
    CheckSqlTimeStampOffset(Value);
    return SQLTimeStampToDateTime(SQLTimeStampOffsetToSQLTimeStamp(Value));
}

String SQLTimeStampOffsetToStr(const String& Format, const TSQLTimeStampOffset& Value) {
    CheckSqlTimeStampOffset(Value);
    // The sign comes from the total, so hour 0 with minutes -30 gives -30 and is written "-00:30";
    // the hour alone would show a plus.
    const int Minutes = Value.TimeZoneHour * 60 + Value.TimeZoneMinute;
    const String Zone = String(Minutes < 0 ? u"-" : u"+") + TwoDigits(std::abs(Value.TimeZoneHour)) + u":" +
                        TwoDigits(std::abs(Value.TimeZoneMinute));
    // The blank before the zone is what SplitSQLTimeStampZone looks for when the text is read
    // back.
    return SQLTimeStampToStr(Format, SQLTimeStampOffsetToSQLTimeStamp(Value)) + u" " + Zone;
}

bool TryStrToSQLTimeStampOffset(const String& Text, TSQLTimeStampOffset& Value) {
    // Trimmed first, because the zone is looked for at the very end and a trailing blank would
    // hide it. Without a zone, Rest is the whole text and the hour and minute are 0.
    const TSQLTimeStampZoneText Zone = SplitSQLTimeStampZone(Trim(Text));
    // A zone past the day would be stored as a value no text, date or copy can be made of.
    TSQLTimeStamp Plain;
    if ((Zone.Found && !Zone.Valid) || !TryStrToSQLTimeStamp(Zone.Rest, Plain)) {
        return false;
    }
    // This replaces the whole of Value, zone included, so the zone must be set after it. Parsing
    // into Plain leaves Value unchanged when the text is refused.
    Value = SQLTimeStampToSQLTimeStampOffset(Plain);
    Value.TimeZoneHour = Zone.Hour;
    Value.TimeZoneMinute = Zone.Minute;
    return true;
}

TSQLTimeStampOffset StrToSQLTimeStampOffset(const String& Text) {
    TSQLTimeStampOffset R;
    if (!TryStrToSQLTimeStampOffset(Text, R)) {
        throw EConvertError(u"Could not parse SQL TimeStamp string");
    }
    return R;
}

} // namespace kx
