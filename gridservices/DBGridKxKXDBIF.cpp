// DBGridKxKXDBIF.cpp: the interchange stream's value codec and writer.
#include "gridservices/DBGridKxKXDBIF.h"

#include "gridservices/DBGridKxExportTape.h"

#include "axisgrid/DBLookupDataKx.h"
#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKx.h"
#include "gridbase/ValueRoutinesKx.h"
#include "platform/classes/Stream.h"
#include "platform/classes/Strings.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/FieldTypes.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FmtBcd.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SqlTimeStamp.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace kx {

namespace {

// ReadKXDBIFPrefix compares all seven bytes, so the closing zero counts: a stream that starts
// "KXDBIF1" is refused. The writer takes its signature from the initializer in TKXDBIF_BOF, so the
// two must change together.
constexpr char KXDBIFSignature[7] = {'K', 'X', 'D', 'B', 'I', 'F', '\0'};

[[noreturn]] void RaiseKXDBIFFormatError() {
    throw Exception(KXDBIFFormatErrorMessage());
}

void WriteKXDBIFTag(TStream& Stream, TKXDBIFValueTag Tag) {
    const Byte B = static_cast<Byte>(Tag);
    Stream.WriteBuffer(&B, 1);
}

// Shifting the unsigned value byte by byte makes the result independent of the host's byte order
// and keeps negatives in two's complement: 258 goes out as 02 01 00 00, -1 as FF FF FF FF.
void WriteKXDBIFInt32(TStream& Stream, std::int32_t Value) {
    Byte Bytes[4];
    for (int I = 0; I < 4; ++I) {
        Bytes[I] = static_cast<Byte>(static_cast<std::uint32_t>(Value) >> (8 * I));
    }
    Stream.WriteBuffer(Bytes, 4);
}

// Tag, 32-bit length in bytes, the bytes.
void WriteKXDBIFBytes(TStream& Stream, TKXDBIFValueTag Tag, const void* Data, std::size_t Length) {
    // The order is fixed by the reader, which picks the payload's form from the tag and sizes its
    // buffer from the length before it touches the bytes.
    WriteKXDBIFTag(Stream, Tag);
    WriteKXDBIFInt32(Stream, static_cast<std::int32_t>(Length));
    Stream.WriteBuffer(Data, static_cast<Int64>(Length));
}

// Each UTF-16 unit goes low byte first, so "A" becomes 41 00. The length written is twice the
// number of units, and a surrogate pair counts as two; the reader refuses an odd length.
void WriteKXDBIFWideString(TStream& Stream, const String& S) {
    std::string Bytes;
    Bytes.reserve(S.size() * 2);
    for (const char16_t Unit : S) {
        Bytes.push_back(static_cast<char>(Unit & 0xFF));
        Bytes.push_back(static_cast<char>(Unit >> 8));
    }
    WriteKXDBIFBytes(Stream, TKXDBIFValueTag::kvtWideString, Bytes.data(), Bytes.size());
}

} // namespace

// The result steers WriteKXDBIFFieldValue to the getter it uses and tells KXDBIFTextTagOf whether
// a cell is plain text. A change of group therefore changes both the bytes written and which cells
// may be handed on as text.
TKXDBIFValueTag KXDBIFTagOfFieldType(TFieldType DataType) {
    switch (DataType) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftShortint:
    case ftByte:
        return TKXDBIFValueTag::kvtInteger;
    case ftFloat:
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
    case ftOraTimeStamp:
    case ftSingle:
    case ftExtended:
        return TKXDBIFValueTag::kvtFloat;
    case ftTimeStampOffset:
        return TKXDBIFValueTag::kvtTimeStampOffset;
    // For these the tag is a first choice: WriteKXDBIFFieldValue falls back to kvtFloat when
    // KXDBIFDecimalText gives no text.
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
        return TKXDBIFValueTag::kvtDecimal;
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
    case ftGraphic:
    case ftFmtMemo:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
    case ftOraBlob:
        return TKXDBIFValueTag::kvtBytes;
    case ftWideString:
    case ftFixedWideChar:
    case ftWideMemo:
        return TKXDBIFValueTag::kvtWideString;
    case ftUnknown:
    case ftCursor:
    case ftADT:
    case ftArray:
    case ftReference:
    case ftDataSet:
    case ftVariant:
    case ftInterface:
    case ftIDispatch:
    case ftConnection:
    case ftParams:
    case ftStream:
    case ftObject:
        return TKXDBIFValueTag::kvtUnassigned;
    // A type not named above travels as its 8-bit text. A new type without a usable text has to
    // join the kvtUnassigned group, or it ends up here.
    default:
        return TKXDBIFValueTag::kvtAnsiString;
    }
}

namespace {

// Tag 9's payload: year, month, day, hour, minute, second (16 bits each), milliseconds (32 bits),
// the zone's hours and minutes (signed 16 bits each).
constexpr std::size_t KXDBIFStampSize = 20;

// Only the low Count bytes are kept, lowest first: 2024 (0x07E8) with Count 2 is appended as E8
// 07.
void PutKXDBIFUInt(std::string& Bytes, std::uint32_t Value, int Count) {
    for (int I = 0; I < Count; ++I) {
        Bytes.push_back(static_cast<char>(static_cast<Byte>(Value >> (8 * I))));
    }
}

// Moves At past the bytes it takes, so successive calls walk the payload in the order the writer
// put it. The caller must have checked that Count bytes are left.
std::uint32_t GetKXDBIFUInt(const std::string& Bytes, std::size_t& At, int Count) {
    std::uint32_t Value = 0;
    for (int I = 0; I < Count; ++I) {
        // The cast to Byte comes before the widening: where char is signed, a byte such as E8
        // would otherwise be negative and set the higher bits as well.
        Value |= static_cast<std::uint32_t>(static_cast<Byte>(Bytes[At++])) << (8 * I);
    }
    return Value;
}

void WriteKXDBIFTimeStampOffset(TStream& Stream, const TSQLTimeStampOffset& Stamp) {
    std::string Bytes;
    // This order is the wire layout, and KXDBIFTimeStampOffsetValue lists the same six parts. With
    // the rest it makes 6 * 2 + 4 + 2 + 2 = 20 bytes, the size the reader demands.
    for (const Word Part : {Stamp.Year, Stamp.Month, Stamp.Day, Stamp.Hour, Stamp.Minute, Stamp.Second}) {
        PutKXDBIFUInt(Bytes, Part, 2);
    }
    PutKXDBIFUInt(Bytes, Stamp.Fractions, 4);
    // Going through 16 unsigned bits keeps a negative zone intact: -5 hours is 0xFFFB, sent as FB
    // FF.
    PutKXDBIFUInt(Bytes, static_cast<std::uint16_t>(Stamp.TimeZoneHour), 2);
    PutKXDBIFUInt(Bytes, static_cast<std::uint16_t>(Stamp.TimeZoneMinute), 2);
    WriteKXDBIFBytes(Stream, TKXDBIFValueTag::kvtTimeStampOffset, Bytes.data(), Bytes.size());
}

// Tag 9's payload as a time stamp with its zone, or the format error: a moment no calendar has or
// a zone past the day is no value a writer wrote.
Variant KXDBIFTimeStampOffsetValue(const std::string& Bytes) {
    // Checked before the first GetKXDBIFUInt, which indexes without a test of its own. A longer
    // payload is refused just as a shorter one is.
    if (Bytes.size() != KXDBIFStampSize) {
        RaiseKXDBIFFormatError();
    }
    std::size_t At = 0;
    TSQLTimeStampOffset Stamp;
    for (Word* Part : {&Stamp.Year, &Stamp.Month, &Stamp.Day, &Stamp.Hour, &Stamp.Minute, &Stamp.Second}) {
        *Part = static_cast<Word>(GetKXDBIFUInt(Bytes, At, 2));
    }
    Stamp.Fractions = GetKXDBIFUInt(Bytes, At, 4);
    // The sign comes back by narrowing to 16 bits first: FB FF reads as 65531, which as a SmallInt
    // is -5.
    Stamp.TimeZoneHour = static_cast<SmallInt>(static_cast<std::uint16_t>(GetKXDBIFUInt(Bytes, At, 2)));
    Stamp.TimeZoneMinute = static_cast<SmallInt>(static_cast<std::uint16_t>(GetKXDBIFUInt(Bytes, At, 2)));
    // The range check's own EConvertError is turned into the format error, so a caller sees the
    // same failure for an impossible moment as for a cut-off value.
    try {
        CheckSqlTimeStampOffset(Stamp);
    } catch (const EConvertError&) {
        RaiseKXDBIFFormatError();
    }
    return VarSQLTimeStampOffsetCreate(Stamp);
}

// The exact value of a decimal field as tag 8's text; empty for a Currency field's double that is
// no amount of four decimals, which travels as the double it is.
std::string KXDBIFDecimalText(const TField& Field) {
    TBcd Value;
    // An FMTBcd field is read through its Variant, because Currency holds just four decimals and
    // would lose further digits.
    if (dynamic_cast<const TFMTBCDField*>(&Field) != nullptr) {
        Value = VarToBcd(Field.AsVariant());
    } else {
        const Currency Amount = Field.AsCurrency();
        // A double survives only if the trip through Currency gives it back: 1.25 does and is sent
        // as a decimal, while 0.12345 is cut to four places, differs, and yields the empty text
        // that makes the caller send tag 4.
        if (dynamic_cast<const TFloatField*>(&Field) != nullptr && Amount.ToDouble() != Field.AsFloat()) {
            return std::string();
        }
        Value = CurrToBcd(Amount);
    }
    std::string Text;
    // BcdToStr writes the locale's decimal separator, so whatever is neither digit nor minus
    // becomes a point: "-12,5" travels as "-12.5" under any regional setting.
    for (const Char C : BcdToStr(Value)) {
        Text += C >= u'0' && C <= u'9' ? static_cast<char>(C) : C == u'-' ? '-' : '.';
    }
    return Text;
}

// Tag 8's text as an FMTBcd number, or the format error.
Variant KXDBIFDecimalValue(const std::string& Text) {
    const std::size_t Start = !Text.empty() && Text[0] == '-' ? 1 : 0;
    // Without a point this is the text's length, so the whole part is the range from Start to
    // Point in either case. For "-12.50" Start is 1 and Point is 3.
    const std::size_t Point = std::min(Text.find('.', Start), Text.size());
    // An empty range passes this test, which is why the check below refuses an empty whole part or
    // fraction separately: "", "-", ".5" and "5." are all format errors. A second point fails here
    // as a non-digit.
    const auto IsDigits = [&Text](std::size_t From, std::size_t To) {
        return std::all_of(Text.begin() + static_cast<std::ptrdiff_t>(From),
                           Text.begin() + static_cast<std::ptrdiff_t>(To), [](char C) { return C >= '0' && C <= '9'; });
    };
    // Counts digits without sign and point: "-12.50" has 6 - 1 - 1 = 4. The limit on places below
    // is 64 and not 63 because Text.size() - Point includes the point itself.
    const std::size_t Digits = Text.size() - Start - (Point < Text.size() ? 1 : 0);
    const bool Fraction = Point < Text.size();
    // A BCD number holds 64 digits, 63 of them places: more would be rounded away.
    if (Point == Start || (Fraction && Point + 1 == Text.size()) || Digits > 64 || Text.size() - Point > 64 ||
        !IsDigits(Start, Point) || (Fraction && !IsDigits(Point + 1, Text.size()))) {
        RaiseKXDBIFFormatError();
    }
    String Number(Text.begin(), Text.end());
    if (Fraction) {
        // StrToBcd expects the locale's separator, so the stream's point is swapped for it. Point
        // still fits as an index because each ASCII character became one unit of Number.
        Number[Point] = FormatSettings().DecimalSeparator;
    }
    return VarFMTBcdCreate(StrToBcd(Number));
}

// Has no branch for Null, so both callers test IsNull first and write kvtNull themselves.
void WriteKXDBIFFieldValue(TStream& Stream, TField& Field) {
    TKXDBIFValueTag Tag = KXDBIFTagOfFieldType(Field.DataType());
    // Handled ahead of the switch because a decimal may still turn into a float; changing Tag lets
    // the switch below write it as one.
    if (Tag == TKXDBIFValueTag::kvtDecimal) {
        const std::string Text = KXDBIFDecimalText(Field);
        if (!Text.empty()) {
            WriteKXDBIFBytes(Stream, Tag, Text.data(), Text.size());
            return;
        }
        Tag = TKXDBIFValueTag::kvtFloat;
    }
    switch (Tag) {
    case TKXDBIFValueTag::kvtInteger:
        WriteKXDBIFTag(Stream, Tag);
        WriteKXDBIFInt32(Stream, Field.AsInteger());
        return;
    case TKXDBIFValueTag::kvtFloat: {
        // IEEE 754 binary64, little-endian like the host.
        static_assert(sizeof(double) == 8);
        // A time stamp has no float form of its own: it travels as its count of days.
        const double Value =
            dynamic_cast<const TSQLTimeStampField*>(&Field) != nullptr ? Field.AsDateTime() : Field.AsFloat();
        WriteKXDBIFTag(Stream, Tag);
        Stream.WriteBuffer(&Value, 8);
        return;
    }
    case TKXDBIFValueTag::kvtAnsiString:
        WriteKXDBIFText(Stream, Tag, KXDBIFTextOf(Field));
        return;
    case TKXDBIFValueTag::kvtBytes: {
        const TBytes Bytes = Field.AsBytes();
        WriteKXDBIFBytes(Stream, Tag, Bytes.data(), Bytes.size());
        return;
    }
    case TKXDBIFValueTag::kvtWideString:
        WriteKXDBIFText(Stream, Tag, Field.AsString());
        return;
    case TKXDBIFValueTag::kvtTimeStampOffset:
        WriteKXDBIFTimeStampOffset(Stream, VarToSQLTimeStampOffset(Field.AsVariant()));
        return;
    default:
        // The tag goes out alone, with no length. It still fills the cell's place, so the values
        // after it stay in their columns.
        WriteKXDBIFTag(Stream, TKXDBIFValueTag::kvtUnassigned);
        return;
    }
}

// Tag 10: the lookup's key field values on the grid's dataset, each tagged as a field's value is.
void WriteKXDBIFLookupKeys(TStream& Stream, TColumnKx* Column) {
    // Without a grid or dataset the payload stays empty, and tag 10 with length 0 is written,
    // still one value for the column.
    TCustomDBGridKx* Grid = Column->DBGrid();
    TDataSet* DS = Grid != nullptr ? Grid->DataLink()->DataSet() : nullptr;
    // The keys are collected in memory first because their total length precedes them in the
    // stream. Keys 7 and Null give 03 07 00 00 00 02, so the length is 6.
    TOwnedPtr<TMemoryStream> Keys(New<TMemoryStream>());
    if (DS != nullptr) {
        for (TField* Field : FieldsArrayByNames(*DS, nullptr, Column->LookupParams()->KeyFieldNames())) {
            // A Null key is written and not skipped, since a key is known only by its position in
            // the payload.
            if (Field->IsNull()) {
                WriteKXDBIFTag(*Keys, TKXDBIFValueTag::kvtNull);
            } else {
                WriteKXDBIFFieldValue(*Keys, *Field);
            }
        }
    }
    WriteKXDBIFBytes(Stream, TKXDBIFValueTag::kvtKeys, Keys->Memory(), static_cast<std::size_t>(Keys->Size()));
}

// Exactly Count bytes, or the format error.
void ReadKXDBIFExactly(TStream& Stream, void* Buffer, Int64 Count) {
    // A count of zero passes without touching the stream, so an empty string or byte value is
    // valid even at the stream's end.
    if (Count > 0 && Stream.Read(Buffer, Count) != Count) {
        RaiseKXDBIFFormatError();
    }
}

std::int32_t ReadKXDBIFInt32(TStream& Stream) {
    Byte Bytes[4];
    ReadKXDBIFExactly(Stream, Bytes, 4);
    std::uint32_t Value = 0;
    for (int I = 0; I < 4; ++I) {
        Value |= static_cast<std::uint32_t>(Bytes[I]) << (8 * I);
    }
    return static_cast<std::int32_t>(Value);
}

// A length-prefixed payload; a negative length or one past the stream's end is a format error
// before anything is allocated for it.
std::string ReadKXDBIFPayload(TStream& Stream) {
    const std::int32_t Length = ReadKXDBIFInt32(Stream);
    // Comparing with what is left needs a stream that knows its Size and Position. It keeps a
    // damaged length, say two billion in a short stream, from causing a huge allocation.
    if (Length < 0 || Length > Stream.Size() - Stream.Position()) {
        RaiseKXDBIFFormatError();
    }
    std::string Bytes(static_cast<std::size_t>(Length), '\0');
    ReadKXDBIFExactly(Stream, Bytes.data(), Length);
    return Bytes;
}

} // namespace

String KXDBIFTextOf(const TField& Field) {
    return Field.AsString();
}

String KXDBIFFormatErrorMessage() {
    return u"TDBGridKxImportAsKXDBIF.ReadPrefix: Неверный формат KXDBIF";
}

void WriteKXDBIFPrefix(TStream& Stream, TColumnsKxList* Columns) {
    const TKXDBIF_BOF Head;
    Stream.WriteBuffer(Head.Signatura, sizeof(Head.Signatura));
    Stream.WriteBuffer(&Head.Version, 1);
    // The count is taken from Columns and not from Head, whose ColCount stays 0 here.
    WriteKXDBIFInt32(Stream, Columns->Count());
    for (int I = 0; I < Columns->Count(); ++I) {
        // The second byte is the zero that ends the empty name, so each entry takes two bytes:
        // three columns make a prefix of 12 + 6 = 18 bytes.
        const Byte Entry[2] = {static_cast<Byte>(Columns->GetColumn(I)->Visible() ? 1 : 0), 0};
        Stream.WriteBuffer(Entry, 2);
    }
}

void WriteKXDBIFText(TStream& Stream, TKXDBIFValueTag Tag, const String& S) {
    if (Tag == TKXDBIFValueTag::kvtWideString) {
        WriteKXDBIFWideString(Stream, S);
        return;
    }
    // Converted before it is measured, as the length on the wire counts bytes in the code page,
    // not characters.
    const AnsiString A = StringToAnsi(S);
    WriteKXDBIFBytes(Stream, Tag, A.data(), A.size());
}

// Must make the same choices as WriteValueToKXDBIFStream, because a cell reported as text here can
// be written by WriteKXDBIFText instead. kvtEnd, being 0, only means "not a text" and matches the
// test for nonzero in PutDataCell.
TKXDBIFValueTag KXDBIFTextTagOf(TColumnKx* Column) {
    if (Column->LookupParams() != nullptr && Column->LookupParams()->LookupActive()) {
        return TKXDBIFValueTag::kvtEnd;
    }
    TField* Field = Column->Field();
    if (Field == nullptr || Field->IsNull()) {
        return TKXDBIFValueTag::kvtEnd;
    }
    const TKXDBIFValueTag Tag = KXDBIFTagOfFieldType(Field->DataType());
    return Tag == TKXDBIFValueTag::kvtWideString || Tag == TKXDBIFValueTag::kvtAnsiString ? Tag
                                                                                          : TKXDBIFValueTag::kvtEnd;
}

void WriteValueToKXDBIFStream(TStream& Stream, TColumnKx* Column) {
    // Tested before the field, so a column with an active lookup sends its keys even when it has
    // no field or its field is Null. Each path through this method writes exactly one value, which
    // the reader relies on, as rows have no separator.
    if (Column->LookupParams() != nullptr && Column->LookupParams()->LookupActive()) {
        WriteKXDBIFLookupKeys(Stream, Column);
        return;
    }
    TField* Field = Column->Field();
    if (Field == nullptr) {
        WriteKXDBIFTag(Stream, TKXDBIFValueTag::kvtUnassigned);
        return;
    }
    if (Field->IsNull()) {
        WriteKXDBIFTag(Stream, TKXDBIFValueTag::kvtNull);
        return;
    }
    WriteKXDBIFFieldValue(Stream, *Field);
}

// Names are appended to FieldNames without clearing it, so the caller must pass an empty list for
// an item's index to equal the column's.
void ReadKXDBIFPrefix(TStream& Stream, TKXDBIF_BOF& Prefix, TStringList& FieldNames) {
    Byte Head[sizeof(TKXDBIF_BOF)];
    ReadKXDBIFExactly(Stream, Head, sizeof(Head));
    if (std::memcmp(Head, KXDBIFSignature, sizeof(KXDBIFSignature)) != 0) {
        RaiseKXDBIFFormatError();
    }
    std::memcpy(Prefix.Signatura, Head, 7);
    Prefix.Version = Head[7];
    Prefix.ColCount = static_cast<std::int32_t>(static_cast<std::uint32_t>(Head[8]) | (std::uint32_t(Head[9]) << 8) |
                                                (std::uint32_t(Head[10]) << 16) | (std::uint32_t(Head[11]) << 24));
    if (Prefix.ColCount < 0) {
        RaiseKXDBIFFormatError();
    }
    // A count far too large needs no check of its own: each entry takes at least two bytes, so the
    // first read past the end raises the format error.
    for (std::int32_t I = 0; I < Prefix.ColCount; ++I) {
        Byte Flag = 0;
        ReadKXDBIFExactly(Stream, &Flag, 1);
        AnsiString Name;
        // The bytes are gathered up to the zero and converted together, so a character of several
        // bytes in the code page is not split.
        for (char C = 0;;) {
            ReadKXDBIFExactly(Stream, &C, 1);
            if (C == '\0') {
                break;
            }
            Name.push_back(C);
        }
        // The object slot holds the flag's number, not a pointer to an object. It must not be
        // dereferenced or freed; KXDBIFColumnFlag turns it back.
        FieldNames.AddObject(AnsiToString(Name), reinterpret_cast<TObject*>(static_cast<std::uintptr_t>(Flag)));
    }
}

Byte KXDBIFColumnFlag(const TStringList& FieldNames, int Index) {
    return static_cast<Byte>(reinterpret_cast<std::uintptr_t>(FieldNames.Objects(Index)));
}

namespace {

// Declared ahead because it and ReadKXDBIFLookupKeys call each other.
void ReadKXDBIFTaggedValue(TStream& Stream, Byte Tag, Variant& Value);

// Tag 10's values, each tagged as a value of its own: an array of them. An end, a value cut by the
// payload's end, or keys within keys is a broken stream.
Variant ReadKXDBIFLookupKeys(TStream& Stream) {
    const std::int32_t Length = ReadKXDBIFInt32(Stream);
    if (Length < 0 || Length > Stream.Size() - Stream.Position()) {
        RaiseKXDBIFFormatError();
    }
    // The keys are parsed straight from the stream, so this position, not a copied payload, marks
    // where they stop. A length of 0 skips the loop and gives an empty array.
    const Int64 End = Stream.Position() + Length;
    std::vector<Variant> Keys;
    while (Stream.Position() < End) {
        Byte Tag = 0;
        ReadKXDBIFExactly(Stream, &Tag, 1);
        // Refused before the call below, which keeps the recursion to one level and keeps an end
        // tag from passing as an Unassigned key.
        if (Tag == static_cast<Byte>(TKXDBIFValueTag::kvtEnd) || Tag == static_cast<Byte>(TKXDBIFValueTag::kvtKeys)) {
            RaiseKXDBIFFormatError();
        }
        ReadKXDBIFTaggedValue(Stream, Tag, Keys.emplace_back());
        // A key's own reads are bounded by the stream, not by this payload, so it can run into the
        // next cell. With length 3 and an int32 key, tag and number take 5 bytes and end 2 past
        // End.
        if (Stream.Position() > End) {
            RaiseKXDBIFFormatError();
        }
    }
    return VarArrayOf(Keys);
}

void ReadKXDBIFTaggedValue(TStream& Stream, Byte Tag, Variant& Value) {
    // Cleared first, so tags 0 and 1 both leave Unassigned and a read that fails leaves no earlier
    // value behind.
    Value = Variant();
    switch (static_cast<TKXDBIFValueTag>(Tag)) {
    case TKXDBIFValueTag::kvtEnd:
    case TKXDBIFValueTag::kvtUnassigned:
        return;
    case TKXDBIFValueTag::kvtNull:
        Value = Null();
        return;
    case TKXDBIFValueTag::kvtInteger:
        Value = Variant(static_cast<int>(ReadKXDBIFInt32(Stream)));
        return;
    case TKXDBIFValueTag::kvtFloat: {
        double D = 0;
        ReadKXDBIFExactly(Stream, &D, 8);
        Value = Variant(D);
        return;
    }
    // Text and raw bytes come out as the same kind of Variant; the tag is not passed on, so the
    // receiver has to go by its own field.
    case TKXDBIFValueTag::kvtAnsiString:
    case TKXDBIFValueTag::kvtBytes:
        Value = Variant(AnsiString(ReadKXDBIFPayload(Stream)));
        return;
    case TKXDBIFValueTag::kvtWideString: {
        const std::string Bytes = ReadKXDBIFPayload(Stream);
        // An odd count cannot be whole UTF-16 units: the stream is broken, not the last unit short.
        if (Bytes.size() % 2 != 0) {
            RaiseKXDBIFFormatError();
        }
        String S(Bytes.size() / 2, u'\0');
        for (std::size_t I = 0; I < S.size(); ++I) {
            S[I] = static_cast<char16_t>(static_cast<Byte>(Bytes[2 * I]) | (static_cast<Byte>(Bytes[2 * I + 1]) << 8));
        }
        Value = Variant(std::move(S));
        return;
    }
    case TKXDBIFValueTag::kvtDecimal:
        Value = KXDBIFDecimalValue(ReadKXDBIFPayload(Stream));
        return;
    case TKXDBIFValueTag::kvtTimeStampOffset:
        Value = KXDBIFTimeStampOffsetValue(ReadKXDBIFPayload(Stream));
        return;
    case TKXDBIFValueTag::kvtKeys:
        Value = ReadKXDBIFLookupKeys(Stream);
        return;
    }
    // The switch has no default, so an unknown tag lands here. Its payload's size is unknown too,
    // which leaves no way to skip it and read on.
    throw Exception(u"ReadValueFromKXDBIFStream: Unixpected value type: " + IntToStr(Tag));
}

} // namespace

// The tag is read here so that the end can be told from a cell without a value: both leave Value
// Unassigned, but only tag 0 returns False.
bool ReadValueFromKXDBIFStream(TStream& Stream, Variant& Value) {
    Byte Tag = 0;
    ReadKXDBIFExactly(Stream, &Tag, 1);
    ReadKXDBIFTaggedValue(Stream, Tag, Value);
    return Tag != static_cast<Byte>(TKXDBIFValueTag::kvtEnd);
}

// ---- the writer

const TClassRef& TDBGridKxExportAsKXDBIF::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TDBGridKxExportAsKXDBIF>(u"TDBGridKxExportAsKXDBIF", &TDBGridKxExport::StaticClass());
    return Ref;
}

// The columns counted here set the row width for the reader, so each exported row must then put
// one value for each of ExpCols, in that order.
void TDBGridKxExportAsKXDBIF::OpenDocument() {
    WriteKXDBIFPrefix(*Stream(), ExpCols());
}

void TDBGridKxExportAsKXDBIF::CloseDocument() {
    // The head carries no row count; this tag is what tells the reader that no further row
    // follows.
    WriteKXDBIFTag(*Stream(), TKXDBIFValueTag::kvtEnd);
}

void TDBGridKxExportAsKXDBIF::PutDataCell(TColumnKx* Column, TColCellParamsKx* Params) {
    // With a tape the cell comes from what was recorded at TapeRow and TapeColumn, and Column is
    // not consulted. Without one the value is read live, so the dataset must stand on the record
    // being exported.
    if (const TDBGridKxExportTape* T = Tape()) {
        const TDBGridKxExportTape::TCell& Cell = T->Cell(TapeRow(), TapeColumn());
        if (Cell.InterchangeTextTag != 0) {
            WriteKXDBIFText(*Stream(), static_cast<TKXDBIFValueTag>(Cell.InterchangeTextTag),
                            T->Text(Cell.InterchangeText));
            return;
        }
        // Written as it is, with nothing added, so the recorded bytes must already hold the whole
        // value, tag and length included.
        const std::string_view Value = T->Interchange(TapeRow(), TapeColumn());
        Stream()->WriteBuffer(Value.data(), static_cast<Int64>(Value.size()));
        return;
    }
    WriteValueToKXDBIFStream(*Stream(), Column);
}

} // namespace kx
