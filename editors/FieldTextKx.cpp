// FieldTextKx.cpp: see the header.
#include "editors/FieldTextKx.h"

#include "editors/DBCtrlsKx.h"
#include "editors/DBEditKxInternal.h"
#include "editors/FieldDataLinkKx.h"
#include "editors/MomentTextKx.h"
#include "editors/NumberTextKx.h"
#include "platform/db/DBConsts.h"
#include "platform/db/FieldCast.h"
#include "platform/db/FieldTypes.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FloatUtils.h"
#include "platform/rtl/FmtBcd.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SqlTimeStamp.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/WinApi.h"

#include <cmath>
#include <limits>

namespace kx {

namespace {

// A field that keeps its text in the platform's 8-bit code page.
bool IsAnsiTextField(const TField* Field) {
    const TFieldType Type = Field->DataType();
    return Type == ftString || Type == ftFixedChar || Type == ftGuid || Type == ftMemo || Type == ftFmtMemo ||
           Type == ftOraClob;
}

bool IsTextMemoField(const TField* Field) {
    return FieldAs<TMemoField>(Field) != nullptr || FieldAs<TWideMemoField>(Field) != nullptr;
}

// What a field makes of a value: it stores it as given, stores another value, or refuses it with an
// error of its own.
enum class TFieldTakesKx { Stores, Changes, Refuses };

struct TFieldWriteKx {
    TFieldTakesKx Takes = TFieldTakesKx::Stores;
    // For a number on a number field, the reading's text that is written: the number checked.
    bool ByNumberText = false;
    String NumberText;
    // For a text on a date or time field, the moment read that is written: the moment checked.
    bool ByMoment = false;
    TDateTime Moment = 0;
    // A text on a date or time field that names no moment: refused by the routine in the field's
    // words, never handed to the field's conversion.
    bool NoMoment = false;
    String Text;
    // For a text on a time-stamp-with-offset field, the moment and zone read: not Empty when written.
    Variant Stamp;
};

TFieldWriteKx Verdict(TFieldTakesKx Takes) {
    TFieldWriteKx Result;
    Result.Takes = Takes;
    return Result;
}

TFieldWriteKx Verdict(bool Stores) {
    return Verdict(Stores ? TFieldTakesKx::Stores : TFieldTakesKx::Changes);
}

TFieldWriteKx ReadingVerdict(const TNumberReadingKx& Reading) {
    TFieldWriteKx Result = Verdict(Reading.Read());
    Result.ByNumberText = Reading.Read();
    Result.NumberText = Reading.Text;
    return Result;
}

TFieldWriteKx NumberVerdict(const TField* Field, const String& Text) {
    return ReadingVerdict(ReadBoxNumberText(*Field, Text));
}

// The text a boolean field shows for Value, as its DisplayValues give it.
String BooleanText(const TBooleanField* Field, bool Value) {
    const String& Values = Field->DisplayValues();
    if (Values.empty()) {
        return Value ? String(dbconsts::STextTrue) : String(dbconsts::STextFalse);
    }
    const size_t Semicolon = Values.find(u';');
    return Value ? Values.substr(0, Semicolon) : (Semicolon == String::npos ? String() : Values.substr(Semicolon + 1));
}

// A text a boolean field reads: the start of its true or false text, case ignored.
bool BooleanReads(const TBooleanField* Field, const String& Text) {
    for (const bool Value : {false, true}) {
        const String Shown = BooleanText(Field, Value);
        if (Text.size() <= Shown.size() && AnsiSameText(Shown.substr(0, Text.size()), Text)) {
            return true;
        }
    }
    return false;
}

// A text that names no moment is refused in the field's own words, but the field's conversion never
// decides it: that reads more loosely (a text of control characters as blank, the digits after the
// seconds as milliseconds).
TFieldWriteKx NoMomentVerdict(const String& Text) {
    TFieldWriteKx Result = Verdict(TFieldTakesKx::Refuses);
    Result.NoMoment = true;
    Result.Text = Text;
    return Result;
}

// The same for a time stamp with its zone: the moment is read as every field reads one, and a zone
// past the day is refused here, as the field could not give the value back.
TFieldWriteKx ZonedMomentVerdict(const TField* Field, const String& Text) {
    const TZonedMomentReadingKx Zoned = ReadZonedMomentText(*Field, Text, FormatSettings());
    if (Zoned.Reading.Blank) {
        return Verdict(TFieldTakesKx::Stores);
    }
    if (Zoned.Reading.Refusal == TMomentRefusalKx::NoMoment) {
        return NoMomentVerdict(Text);
    }
    TFieldWriteKx Result = Verdict(Zoned.Reading.Read());
    if (Zoned.Reading.Read()) {
        Result.Stamp = VarSQLTimeStampOffsetCreate(Zoned.Stamp);
    }
    return Result;
}

// A blank text clears the field.
TFieldWriteKx MomentVerdict(const TField* Field, const String& Text) {
    if (Field->DataType() == ftTimeStampOffset) {
        return ZonedMomentVerdict(Field, Text);
    }
    const TMomentReadingKx Reading = ReadFieldMomentText(*Field, Text, FormatSettings());
    if (Reading.Blank) {
        return Verdict(TFieldTakesKx::Stores);
    }
    if (Reading.Refusal == TMomentRefusalKx::NoMoment) {
        return NoMomentVerdict(Text);
    }
    TFieldWriteKx Result = Verdict(Reading.Read());
    Result.ByMoment = Reading.Read();
    Result.Moment = Reading.Moment;
    return Result;
}

// A text for Field. ThroughOnSetText: the text goes to the field's OnSetText when it has one, which
// decides what the text means.
TFieldWriteKx TextVerdict(const TField* Field, const String& Text, bool ThroughOnSetText) {
    if (IsStringFieldKx(Field) || IsTextMemoField(Field)) {
        return Verdict(FieldHoldsTextKx(Field, Text));
    }
    if (ThroughOnSetText && Field->OnSetText) {
        return Verdict(TFieldTakesKx::Stores);
    }
    if (FieldAs<TNumericField>(Field) != nullptr) {
        return NumberVerdict(Field, Text);
    }
    if (const auto* Boolean = FieldAs<TBooleanField>(Field)) {
        return Verdict(Text.empty() || BooleanReads(Boolean, Text) ? TFieldTakesKx::Stores : TFieldTakesKx::Refuses);
    }
    if (IsMomentFieldKx(Field)) {
        return MomentVerdict(Field, Text);
    }
    if (FieldAs<TBinaryField>(Field) != nullptr) {
        // Bytes of the 8-bit code page; a fixed block keeps its size.
        const bool Fits =
            Field->DataType() != ftBytes || Field->Size() <= 0 || static_cast<int>(Text.size()) <= Field->Size();
        return Verdict(Fits && AnsiHolds(Text));
    }
    if (FieldAs<TBlobField>(Field) != nullptr) {
        return Verdict(AnsiHolds(Text));
    }
    if (FieldAs<TVariantField>(Field) != nullptr) {
        return Verdict(TFieldTakesKx::Stores);
    }
    return Verdict(TFieldTakesKx::Refuses);
}

bool IsNumberValue(const Variant& Value) {
    return VarIsNumeric(Value) || VarIsFMTBcd(Value) || VarType(Value) == varDate;
}

// Every digit of a number value for Field, in the locale's notation: an integer's, a currency's
// four decimals at most, a BCD number's, the shortest that reads back as a double (as a single in a
// Single field, when the double is one: the single's own value reads back as itself).
String ExactNumberText(const TField* Field, const Variant& Value) {
    const TVarType Type = VarType(Value);
    if (VarTypeIsInteger(Type) || Type == varBoolean) {
        return IntToStr(Value.AsInt64());
    }
    if (Type == varUInt64) {
        return UIntToStr(Value.AsUInt64());
    }
    if (Type == varCurrency) {
        return CurrToStr(Value.AsCurrency());
    }
    if (VarIsFMTBcd(Value)) {
        return BcdToStr(VarToBcd(Value));
    }
    const double Number = Value.AsDouble();
    if (!std::isfinite(Number)) {
        return FloatToExactStr(Number, false, FormatSettings());
    }
    const bool Single = FieldAs<TSingleField>(Field) != nullptr &&
                        std::fabs(Number) <= std::numeric_limits<float>::max() &&
                        static_cast<double>(static_cast<float>(Number)) == Number;
    // No exponent: a whole number past 1E15 reads as one in a whole-number field.
    return FloatToExactFixedStr(Number, Single, 0, FormatSettings());
}

// A value for a date or time field: a number is a count of days, judged by its exact digits as a
// typed one is; a time stamp is the moment it names, its zone a part only an offset field keeps.
TFieldWriteKx MomentValueVerdict(const TField* Field, const Variant& Value) {
    if (IsNumberValue(Value)) {
        return Verdict(ReadBoxNumberText(*Field, ExactNumberText(Field, Value)).Read());
    }
    if (VarIsSQLTimeStampOffset(Value)) {
        const TSQLTimeStampOffset Stamp = VarToSQLTimeStampOffset(Value);
        // A zone past the day names no moment: the field's own error says so.
        if (!SQLTimeStampZoneValid(Stamp.TimeZoneHour, Stamp.TimeZoneMinute)) {
            return Verdict(TFieldTakesKx::Refuses);
        }
        if (Field->DataType() != ftTimeStampOffset && (Stamp.TimeZoneHour != 0 || Stamp.TimeZoneMinute != 0)) {
            return Verdict(TFieldTakesKx::Changes);
        }
    }
    if (VarIsSQLTimeStamp(Value) || VarIsSQLTimeStampOffset(Value)) {
        return Verdict(MomentRefusalKx(*Field, VarToDateTime(Value)) == TNumberRefusalKx::None);
    }
    return Verdict(TFieldTakesKx::Stores);
}

// A value for Field that is neither Null nor Empty.
TFieldWriteKx ValueVerdict(const TField* Field, const Variant& Value) {
    if (VarIsStr(Value)) {
        return TextVerdict(Field, Value.AsString(), false);
    }
    if (IsStringFieldKx(Field) || IsTextMemoField(Field)) {
        return Verdict(FieldHoldsTextKx(Field, VarToStrSafe(Value)));
    }
    if (FieldAs<TNumericField>(Field) != nullptr) {
        if (!IsNumberValue(Value)) {
            // A number field's own conversion keeps a time stamp's count of days, its zone dropped.
            const bool Stamp = VarIsSQLTimeStamp(Value) || VarIsSQLTimeStampOffset(Value);
            return Verdict(Stamp ? TFieldTakesKx::Changes : TFieldTakesKx::Refuses);
        }
        const String Text = ExactNumberText(Field, Value);
        // Where the value tells how its text reads, the text need not be read.
        return FieldReadsNumberValue(*Field, Value) ? ReadingVerdict({Text}) : NumberVerdict(Field, Text);
    }
    if (FieldAs<TBooleanField>(Field) != nullptr) {
        if (VarType(Value) == varBoolean) {
            return Verdict(TFieldTakesKx::Stores);
        }
        // A number is true when it is not 0: only 0 and a true's 1 or -1 read back as given.
        return IsNumberValue(Value) ? Verdict(std::fabs(Value.AsDouble()) == 0 || std::fabs(Value.AsDouble()) == 1)
                                    : Verdict(TFieldTakesKx::Refuses);
    }
    if (IsMomentFieldKx(Field)) {
        return MomentValueVerdict(Field, Value);
    }
    if (VarIsArray(Value) && Field->DataType() == ftBytes && Field->Size() > 0) {
        return Verdict(VarArrayToBytes(Value).size() <= static_cast<size_t>(Field->Size()));
    }
    return Verdict(TFieldTakesKx::Stores);
}

TFieldWriteKx ValueVerdictOf(const TField* Field, const Variant& Value) {
    if (Field == nullptr || VarIsNull(Value) || VarIsEmpty(Value)) {
        return Verdict(TFieldTakesKx::Stores);
    }
    return ValueVerdict(Field, Value);
}

TFieldWriteKx TextVerdictOf(const TField* Field, const String& Text) {
    return Field == nullptr ? Verdict(TFieldTakesKx::Stores) : TextVerdict(Field, Text, true);
}

// A moment field's text omits its milliseconds: its own text given back (an edit undone, or made and
// unmade) changes nothing, and written it would drop them.
bool GivesBackOwnMomentText(const TField* Field, const String& Text) {
    return IsMomentFieldKx(Field) && !Field->IsNull() && Text == Field->Text();
}

// Writes the moment or time stamp a verdict decided on; false when it decided on neither.
bool WriteDecidedMoment(TField* Field, const TFieldWriteKx& Write) {
    if (Write.ByMoment) {
        Field->SetAsDateTime(Write.Moment);
        return true;
    }
    if (!Write.Stamp.IsEmpty()) {
        Field->SetAsVariant(Write.Stamp);
        return true;
    }
    return false;
}

// Writes Text as the verdict Write on it says, once it is one the field stores.
void WriteCheckedText(TField* Field, const String& Text, const TFieldWriteKx& Write) {
    if (IsTextMemoField(Field)) {
        Field->SetAsString(Text);
        return;
    }
    if (WriteDecidedMoment(Field, Write)) {
        return;
    }
    Field->SetText(Write.ByNumberText ? Write.NumberText : Text);
}

// The error a date or time field gives a text it cannot read.
[[noreturn]] void RaiseNoMoment(const TField* Field, const String& Text) {
    if (FieldAs<TSQLTimeStampField>(Field) != nullptr) {
        DatabaseErrorFmt(dbconsts::SInvalidDateTimeValue, {Text, Field->DisplayName()});
    }
    const TFieldType Type = Field->DataType();
    throw EConvertError(u"'" + Text + u"' is not a valid " +
                        (Type == ftDate   ? u"date"
                         : Type == ftTime ? u"time"
                                          : u"date and time"));
}

// A value the field would store changed, or refuses, beeps and is not written: the field's own
// conversion may not refuse it (a time stamp field drops a zone past the day unchecked). A text that
// names no moment for a date or time field raises the field's error.
void Refuse(const TField* Field, const TFieldWriteKx& Write) {
    if (Write.NoMoment) {
        RaiseNoMoment(Field, Write.Text);
    }
    if (Write.Takes != TFieldTakesKx::Stores) {
        MessageBeep(0);
        Abort();
    }
}

} // namespace

bool FieldHoldsCharsKx(const TField* Field, const String& Text) {
    return Field == nullptr || !IsAnsiTextField(Field) || AnsiHolds(Text);
}

bool FieldHoldsTextKx(const TField* Field, const String& Text) {
    if (Field != nullptr && IsStringFieldKx(Field) && Field->Size() > 0 &&
        static_cast<int>(Text.size()) > Field->Size()) {
        return false;
    }
    return FieldHoldsCharsKx(Field, Text);
}

bool FieldHoldsMaskedTextKx(const TField* Field, const String& Text) {
    const std::size_t End = Text.find_last_not_of(u' ');
    return FieldHoldsTextKx(Field, Text.substr(0, End == String::npos ? 0 : End + 1));
}

String MaskedTextForFieldKx(const TField* Field, const String& Text) {
    if (Field == nullptr || !IsStringFieldKx(Field) || Field->Size() <= 0 ||
        static_cast<int>(Text.size()) <= Field->Size()) {
        return Text;
    }
    const std::size_t Size = static_cast<std::size_t>(Field->Size());
    return Text.find_first_not_of(u' ', Size) == String::npos ? Text.substr(0, Size) : Text;
}

bool FieldTakesCharKx(const TField* Field, Char Key) {
    return Field == nullptr || (Field->IsValidChar(Key) && FieldHoldsCharsKx(Field, String(1, Key)));
}

bool FieldStoresTextKx(const TField* Field, const String& Text) {
    return TextVerdictOf(Field, Text).Takes == TFieldTakesKx::Stores;
}

bool FieldHoldsValueKx(const TField* Field, const Variant& Value) {
    return ValueVerdictOf(Field, Value).Takes == TFieldTakesKx::Stores;
}

void CheckFieldStoresTextKx(const TField* Field, const String& Text) {
    Refuse(Field, TextVerdictOf(Field, Text));
}

void CheckFieldStoresValueKx(const TField* Field, const Variant& Value) {
    Refuse(Field, ValueVerdictOf(Field, Value));
}

bool TryWriteFieldTextKx(TField* Field, const String& Text) {
    if (Field == nullptr || GivesBackOwnMomentText(Field, Text)) {
        return true;
    }
    const TFieldWriteKx Write = TextVerdictOf(Field, Text);
    if (Write.Takes != TFieldTakesKx::Stores) {
        return false;
    }
    WriteCheckedText(Field, Text, Write);
    return true;
}

void WriteFieldTextKx(TField* Field, const String& Text) {
    if (Field == nullptr || GivesBackOwnMomentText(Field, Text)) {
        return;
    }
    const TFieldWriteKx Write = TextVerdictOf(Field, Text);
    Refuse(Field, Write);
    WriteCheckedText(Field, Text, Write);
}

void WriteFieldValueKx(TField* Field, const Variant& Value) {
    if (Field == nullptr) {
        return;
    }
    const TFieldWriteKx Write = ValueVerdictOf(Field, Value);
    Refuse(Field, Write);
    // A named number (an infinity, NaN) has no digits for the field's text conversion.
    if (Write.ByNumberText && Write.NumberText.find_first_of(u"0123456789") != String::npos) {
        Field->SetAsString(Write.NumberText);
        return;
    }
    if (WriteDecidedMoment(Field, Write)) {
        return;
    }
    Field->SetValue(Value);
}

} // namespace kx

namespace kx {

namespace {

Variant FieldsElement(std::span<TField* const> Fields, const Variant& Value, size_t Index) {
    if (Fields.size() == 1 || !VarIsArray(Value)) {
        return Value;
    }
    return Value.GetElement(VarArrayLowBound(Value) + static_cast<Integer>(Index));
}

} // namespace

bool FieldsHoldValueKx(std::span<TField* const> Fields, const Variant& Value) {
    for (size_t I = 0; I < Fields.size(); ++I) {
        if (!FieldHoldsValueKx(Fields[I], FieldsElement(Fields, Value, I))) {
            return false;
        }
    }
    return true;
}

void WriteFieldsValueKx(std::span<TField* const> Fields, const Variant& Value) {
    for (size_t I = 0; I < Fields.size(); ++I) {
        CheckFieldStoresValueKx(Fields[I], FieldsElement(Fields, Value, I));
    }
    for (size_t I = 0; I < Fields.size(); ++I) {
        WriteFieldValueKx(Fields[I], FieldsElement(Fields, Value, I));
    }
}

} // namespace kx
