// DBGridKxKXDBIF.h: the grids' typed interchange stream "KXDBIF": its value codec and its writer.
//
// The stream, all integers little-endian, nothing between the fields: the 12-byte head
// TKXDBIF_BOF (the signature "KXDBIF" and a zero byte in 7 bytes, version 1, the column count as a
// signed 32-bit number); per column a flag byte (1 visible, else 0) and the column's name in 8-bit
// characters ended by a zero byte (the writer leaves names empty); then the cell values row after
// row, ColCount per row, with no row separator; then the end tag 0.
// Each value is a tag byte and its payload:
//   0 end | 1 no value (no field, or a type with no transfer form) | 2 Null
//   3 int32 | 4 IEEE double (Float, Single, Extended; dates as the platform's date-time)
//   5 8-bit string | 6 raw bytes | 7 UTF-16 string | 8 exact decimal number (Currency, BCD,
//   FMTBcd): ASCII "-", digits, "." and the fraction, no exponent, at most 64 digits
//   9 time stamp with its zone: year, month, day, hour, minute, second (unsigned 16 bits each),
//   milliseconds (unsigned 32 bits), the zone's hours and minutes (signed 16 bits each, the
//   minutes with the hours' sign) | 10 a lookup column's keys: one value per key field, each
//   tagged as above (2-9), Null as 2;
//   tags 5-10 carry a 32-bit length in bytes before the bytes. Tags 8-10 came later: a reader of
//   the older tags alone refuses a stream that holds one rather than read another value. Older
//   streams still read: an Extended value as its text in tag 5, a lookup's keys as the comma text
//   of their values in tag 7 (read as the keys of the one entry whose key fields show those texts).
//
// The reader of the stream into a grid lives with the imports; this header gives it the codec.
#pragma once

#include "gridservices/DBGridKxExport.h"
#include "platform/db/DBTypes.h"

#include <cstdint>

namespace kx {

class TStringList;
class Variant;

#pragma pack(push, 1)
struct TKXDBIF_BOF {
    char Signatura[7] = {'K', 'X', 'D', 'B', 'I', 'F', '\0'};
    Byte Version = 1;
    std::int32_t ColCount = 0;
};
#pragma pack(pop)
static_assert(sizeof(TKXDBIF_BOF) == 12, "the head is 12 bytes on the wire");

// The value tags.
enum class TKXDBIFValueTag : Byte {
    kvtEnd = 0,
    kvtUnassigned = 1,
    kvtNull = 2,
    kvtInteger = 3,
    kvtFloat = 4,
    kvtAnsiString = 5,
    kvtBytes = 6,
    kvtWideString = 7,
    kvtDecimal = 8,
    kvtTimeStampOffset = 9,
    kvtKeys = 10,
};

// The message of every format error of the stream:
// "TDBGridKxImportAsKXDBIF.ReadPrefix: Неверный формат KXDBIF".
String KXDBIFFormatErrorMessage();

// The tag a value of a field of DataType travels under when it is not Null: kvtUnassigned for a kind
// that has no form in the stream. A lookup column's keys travel under kvtKeys whatever its field.
TKXDBIFValueTag KXDBIFTagOfFieldType(TFieldType DataType);
// The head and one entry per column of Columns (flag from the column's Visible, empty name).
void WriteKXDBIFPrefix(TStream& Stream, TColumnsKxList* Columns);
// The current record's value of Column, tagged as its field's type asks.
void WriteValueToKXDBIFStream(TStream& Stream, TColumnKx* Column);
// kvtWideString or kvtAnsiString when the current record's value of Column is written as that text
// (KXDBIFTextOf its field, not Null, outside a lookup); else kvtEnd.
TKXDBIFValueTag KXDBIFTextTagOf(TColumnKx* Column);
// The text a field's value of a text tag travels as: its AsString.
String KXDBIFTextOf(const TField& Field);
// A text value: kvtWideString in UTF-16, kvtAnsiString in the 8-bit code page.
void WriteKXDBIFText(TStream& Stream, TKXDBIFValueTag Tag, const String& S);

// Reads the head into Prefix and the column names into FieldNames (each with its flag byte as the
// item's object). Raises the format error on a short head, a wrong signature or a cut-off entry.
void ReadKXDBIFPrefix(TStream& Stream, TKXDBIF_BOF& Prefix, TStringList& FieldNames);
// The flag byte ReadKXDBIFPrefix stored as an item's object.
Byte KXDBIFColumnFlag(const TStringList& FieldNames, int Index);
// Reads one value into Value (Unassigned for tag 1, an FMTBcd Variant for tag 8, a time stamp with
// its zone for tag 9, an array of the keys for tag 10); False at the end tag. Raises the format
// error on a cut-off value, a tag 8 text that is no decimal number, a tag 9 moment or zone that is
// none, and "ReadValueFromKXDBIFStream: Unixpected value type: N" on a tag above 10.
bool ReadValueFromKXDBIFStream(TStream& Stream, Variant& Value);

// The writer: the head for the run's columns, one value per exported cell, the end tag. Titles and
// footers are not part of the stream.
class TDBGridKxExportAsKXDBIF : public TDBGridKxExport {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

protected:
    void OpenDocument() override;
    void CloseDocument() override;
    void PutDataCell(TColumnKx* Column, TColCellParamsKx* Params) override;
};

} // namespace kx
