// DBGridKxKXDBIFTest.cpp: the interchange stream's bytes, its value tags per field type, the
// reading codec's errors, and an independent decoder (Python's struct) over random tables.
#include "gridservices/DBGridKxKXDBIF.h"
#include "dbgrid/DBGridKxFooters.h"
#include "gridservices/DBGridKxClipboardActions.h"
#include "platform/ui/Clipboard.h"

#include "platform/classes/Strings.h"
#include "platform/rtl/FloatUtils.h"
#include "platform/rtl/FmtBcd.h"
#include "platform/rtl/SqlTimeStamp.h"
#include "platform/rtl/Unicode.h"
#include "platform/rtl/Variant.h"
#include "tests/gridservices/DBGridKxExportTestSupport.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include <unistd.h>

namespace kx::test {
namespace {

// WriteBuffer leaves the position behind the last byte, so the stream is rewound to make the first
// read start at byte 0. An empty string gives an empty stream, which the broken-input cases rely
// on.
TOwnedPtr<TMemoryStream> KXDBIFBytesStream(const std::string& Bytes) {
    TOwnedPtr<TMemoryStream> Stream(New<TMemoryStream>());
    Stream->WriteBuffer(Bytes.data(), static_cast<Int64>(Bytes.size()));
    Stream->SetPosition(0);
    return Stream;
}

// ---- the writer's bytes

class KXDBIFGoldenTest : public ::testing::Test {
protected:
    // Fields are added before the table opens, and the columns get their field names before the
    // grid gets its data source. Tests that need other fields must undo this in the opposite
    // direction: detach the grid, close the table, change the fields, reopen, then attach again.
    void SetUp() override {
        InitPlatform();
        InitDBGridsKxUnit();
        Form = New<TForm>(nullptr);
        Form->SetBounds(20, 20, 400, 300);
        Table = MakeTable(u"Pairs");
        AddInteger(Table, u"N");
        AddString(Table, u"S", 20, true);
        Table->Open();
        Source = New<TDataSource>(nullptr);
        Source->SetDataSet(Table);
        Grid = New<TDBGridKx>(nullptr);
        Grid->SetParent(Form);
        Grid->SetBounds(0, 0, 300, 200);
        for (const char16_t* Name : {u"N", u"S"}) {
            Grid->Columns()->Add()->SetFieldName(Name);
        }
        Grid->SetDataSourceProp(Source);
        Form->Show();
    }
    // Teardown runs from user to used: the grid reads through the source and the source through
    // the table, so each goes before what it points to. The form, which is the grid's parent, goes
    // last.
    void TearDown() override {
        Grid->Free();
        Source->Free();
        Table->Free();
        Form->Free();
    }

    TForm* Form = nullptr;
    TMemTableKx* Table = nullptr;
    TDataSource* Source = nullptr;
    TDBGridKx* Grid = nullptr;
};

// Two rows (5, "ab") and (7, Null) of an integer and a UTF-16 text column: the head with its
// 7-byte signature, two visible columns with empty names, four tagged values and the end tag.
TEST_F(KXDBIFGoldenTest, TwoRowsGiveTheDocumentedBytes) {
    for (const auto& [N, S] : {std::pair{5, Variant(u"ab")}, std::pair{7, Null()}}) {
        Table->Append();
        Table->FieldByName(u"N")->SetAsInteger(N);
        Table->FieldByName(u"S")->SetValue(S);
        Table->Post();
    }
    TOwnedPtr<TDBGridKxExportAsKXDBIF> E(New<TDBGridKxExportAsKXDBIF>());
    E->SetDBGridKx(Grid);
    TOwnedPtr<TMemoryStream> Stream(New<TMemoryStream>());
    E->ExportToStream(Stream.get(), true);
    // The length is passed explicitly because the bytes hold zeros, at which a plain C string
    // would stop. It adds up as 12 for the head, 2 * 2 for the column entries, 5 for the integer
    // 5, 9 for "ab", 5 for the integer 7, 1 for Null and 1 for the end tag: 37. The text's length
    // field is 4, not 2, since it counts bytes and not UTF-16 units.
    const std::string Expected("KXDBIF\x00\x01\x02\x00\x00\x00"
                               "\x01\x00\x01\x00"
                               "\x03\x05\x00\x00\x00"
                               "\x07\x04\x00\x00\x00\x61\x00\x62\x00"
                               "\x03\x07\x00\x00\x00"
                               "\x02"
                               "\x00",
                               37);
    EXPECT_EQ(std::string(static_cast<const char*>(Stream->Memory()), static_cast<std::size_t>(Stream->Size())),
              Expected);
}

// The expected size is worked out from the data row alone, so a single byte written for a title or
// a footer makes the test fail. S is left unset and therefore costs just its one-byte Null tag.
TEST_F(KXDBIFGoldenTest, TitlesAndFootersAreNotPartOfTheStream) {
    Table->Append();
    Table->FieldByName(u"N")->SetAsInteger(1);
    Table->Post();
    Grid->SetFooterRowCount(1);
    // The footer gets a real value to show, a count, so that the size check would notice if it
    // were written.
    Grid->Columns()->GetColumn(0)->Footer()->SetValueType(fvtCount);
    TOwnedPtr<TDBGridKxExportAsKXDBIF> E(New<TDBGridKxExportAsKXDBIF>());
    E->SetDBGridKx(Grid);
    TOwnedPtr<TMemoryStream> Stream(New<TMemoryStream>());
    E->ExportToStream(Stream.get(), true);
    EXPECT_EQ(Stream->Size(), 12 + 4 + 5 + 1 + 1) << "head, two entries, 3 1 0 0 0, Null, end";
}

// The remaining numeric kinds and the Boolean: the small integers as integers, Single as a double,
// BCD as its exact decimal, Boolean, Largeint and LongWord as their text, Extended as the double it
// holds.
TEST_F(KXDBIFGoldenTest, NumericAndBooleanKindsTakeTheirTags) {
    // The fixture has already opened the table, so the grid is detached and the table closed
    // before fields are added to its data structure.
    Grid->SetDataSourceProp(nullptr);
    Table->Close();
    struct KindCase {
        const char16_t* Name;
        TNumericDataFieldTypesKx Type;
        TVarType Expected;
        const char* Text;
    };
    // Each field stores the same 7, so the cases differ only in the variant type that comes back.
    // The text is checked as well, because the right type alone would not show that the value
    // survived.
    const KindCase Kinds[] = {
        {u"W", fdtWordKx, varInteger, "7"},     {u"Sh", fdtShortintKx, varInteger, "7"},
        {u"By", fdtByteKx, varInteger, "7"},    {u"Sg", fdtSingleKx, varDouble, "7"},
        {u"Bc", fdtBCDKx, VarFMTBcd(), "7"},    {u"L", fdtLargeintKx, varString, "7"},
        {u"Lw", fdtLongWordKx, varString, "7"}, {u"X", fdtExtendedKx, varDouble, "7"},
    };
    for (const KindCase& Kind : Kinds) {
        auto* Field = Table->MemTableData()->DataStruct()->CreateField<TMTNumericDataFieldKx>();
        Field->SetFieldName(Kind.Name);
        Field->SetNumericDataType(Kind.Type);
    }
    AddBoolean(Table, u"B");
    Table->Open();
    Table->Append();
    for (const KindCase& Kind : Kinds) {
        Table->FieldByName(Kind.Name)->SetAsInteger(7);
    }
    Table->FieldByName(u"B")->SetAsBoolean(true);
    Table->Post();
    // The fixture's N and S columns must go, or their values would come first in the stream and
    // shift each read below by two.
    Grid->Columns()->Clear();
    for (const KindCase& Kind : Kinds) {
        Grid->Columns()->Add()->SetFieldName(Kind.Name);
    }
    Grid->Columns()->Add()->SetFieldName(u"B");
    Grid->SetDataSourceProp(Source);
    TOwnedPtr<TDBGridKxExportAsKXDBIF> E(New<TDBGridKxExportAsKXDBIF>());
    E->SetDBGridKx(Grid);
    TOwnedPtr<TMemoryStream> Stream(New<TMemoryStream>());
    E->ExportToStream(Stream.get(), true);
    Stream->SetPosition(0);
    TKXDBIF_BOF Head;
    TOwnedPtr<TStringList> Names(New<TStringList>());
    // Reading the prefix leaves the stream at the first value. The reads that follow must then go
    // in column order, since a value carries its tag but no column name.
    ReadKXDBIFPrefix(*Stream, Head, *Names);
    for (const KindCase& Kind : Kinds) {
        SCOPED_TRACE(Utf8(Kind.Name));
        Variant V;
        ASSERT_TRUE(ReadValueFromKXDBIFStream(*Stream, V));
        EXPECT_EQ(V.VarType(), Kind.Expected);
        EXPECT_EQ(Utf8(V.AsString()), Kind.Text);
    }
    Variant B;
    ASSERT_TRUE(ReadValueFromKXDBIFStream(*Stream, B));
    EXPECT_EQ(B.VarType(), varString);
    // The expected text is taken from the field itself, so the test requires the Boolean to travel
    // as the field's text without fixing how that text is spelled.
    EXPECT_EQ(Utf8(B.AsString()), Utf8(Table->FieldByName(u"B")->AsString()));
}

// Regression: an Extended cell travelled as its text, first the field's AsString of 15 digits (a copy
// pasted back stored 0.30000000000000004 as 0.3), then every digit in the copying locale's notation
// (asked about under the other decimal separator). It travels as the double it holds, bit for bit.
TEST_F(KXDBIFGoldenTest, AnExtendedCellTravelsAsItsExactValue) {
    Grid->SetDataSourceProp(nullptr);
    Table->Close();
    auto* Field = Table->MemTableData()->DataStruct()->CreateField<TMTNumericDataFieldKx>();
    Field->SetFieldName(u"X");
    Field->SetNumericDataType(fdtExtendedKx);
    Table->Open();
    Grid->Columns()->Clear();
    Grid->Columns()->Add()->SetFieldName(u"X");
    Grid->SetDataSourceProp(Source);
    // These values show a loss of digits. 0.1 + 0.2 needs 17 digits, and 9007199254740993 is 2^53
    // + 1, which a double cannot hold: the literal becomes 9007199254740992, still 16 digits and
    // so too long for a 15-digit text. -1e-300 adds a sign and a far exponent, while 0.5 is a
    // plain exact value.
    for (const double Value : {0.1 + 0.2, 1.0 / 3, 9007199254740993.0, -1e-300, 0.5}) {
        SCOPED_TRACE(Value);
        // One row, whose value each case sets.
        if (Table->RecordCount() == 0) {
            Table->Append();
        } else {
            Table->Edit();
        }
        Table->FieldByName(u"X")->SetAsFloat(Value);
        Table->Post();
        // The export, and the grid's copy, which keeps texts apart.
        TOwnedPtr<TDBGridKxExportAsKXDBIF> E(New<TDBGridKxExportAsKXDBIF>());
        E->SetDBGridKx(Grid);
        TOwnedPtr<TMemoryStream> Exported(New<TMemoryStream>());
        E->ExportToStream(Exported.get(), true);
        // With the selection cleared, the copy must still yield a head and the one cell, because
        // the loop below reads both streams in the same way.
        Grid->Selection()->Clear();
        CopyGridSelectionToClipboard(Grid, false);
        const TBytes Copied = Clipboard()->AsData(CF_KXDBIF);
        TOwnedPtr<TMemoryStream> Pasted(New<TMemoryStream>());
        Pasted->WriteBuffer(Copied.data(), static_cast<Int64>(Copied.size()));
        for (TMemoryStream* Stream : {Exported.get(), Pasted.get()}) {
            // Pasted stands at its end after WriteBuffer, so both streams are rewound before the
            // prefix is read.
            Stream->SetPosition(0);
            TKXDBIF_BOF Head;
            TOwnedPtr<TStringList> Names(New<TStringList>());
            ReadKXDBIFPrefix(*Stream, Head, *Names);
            Variant V;
            ASSERT_TRUE(ReadValueFromKXDBIFStream(*Stream, V));
            // The type is asserted before AsDouble is called, since a value that travelled as text
            // could be converted to a double there and hide the wrong tag.
            ASSERT_EQ(V.VarType(), varDouble);
            // The comparison is with what the field holds after Post, not with the literal, so it
            // measures the transport alone and not the storing of the value.
            const double Held = Table->FieldByName(u"X")->AsFloat();
            const double Travelled = V.AsDouble();
            // Comparing memory is stricter than ==, which would accept 0.0 for -0.0.
            EXPECT_EQ(std::memcmp(&Travelled, &Held, sizeof Held), 0);
        }
    }
}

// Regression: a time stamp with an offset had no form (tag 1): a copy or an export carried no
// value for it. It travels as tag 9, every part and its zone, and reads back as the same stamp.
TEST_F(KXDBIFGoldenTest, ATimeStampWithAnOffsetTravelsWithItsZone) {
    // As in the other tests that change the fields, the grid is detached and the table closed
    // before the structure is touched.
    Grid->SetDataSourceProp(nullptr);
    Table->Close();
    auto* Field = Table->MemTableData()->DataStruct()->CreateField<TMTSQLTimeStampDataFieldKx>();
    Field->SetFieldName(u"Z");
    Field->SetSQLTimeStampDataFieldType(fdtTimeStampOffsetKx);
    Table->Open();
    Grid->Columns()->Clear();
    Grid->Columns()->Add()->SetFieldName(u"Z");
    Grid->SetDataSourceProp(Source);
    TSQLTimeStampOffset Stamp;
    Stamp.Year = 2023;
    Stamp.Month = 2;
    Stamp.Day = 1;
    Stamp.Hour = 12;
    Stamp.Second = 59;
    Stamp.Fractions = 500;
    // Both parts of the zone carry the sign, so -3:30 is held as -3 and -30. Minute is left unset,
    // and the expected bytes hold 0 for it.
    Stamp.TimeZoneHour = -3;
    Stamp.TimeZoneMinute = -30;
    Table->Append();
    Table->FieldByName(u"Z")->SetAsVariant(VarSQLTimeStampOffsetCreate(Stamp));
    Table->Post();
    TOwnedPtr<TDBGridKxExportAsKXDBIF> E(New<TDBGridKxExportAsKXDBIF>());
    E->SetDBGridKx(Grid);
    TOwnedPtr<TMemoryStream> Stream(New<TMemoryStream>());
    E->ExportToStream(Stream.get(), true);
    // The first value starts at byte 14: 12 bytes of head, then one column entry made of a flag
    // byte and the zero that ends its empty name.
    const std::string Value(static_cast<const char*>(Stream->Memory()) + 14,
                            static_cast<std::size_t>(Stream->Size() - 14));
    // The payload is 20 bytes (hex 14), little-endian: six 16-bit parts from year to second, a
    // 32-bit fraction and two signed 16-bit zone parts. For example E7 07 is 2023, 3B 00 is 59, F4
    // 01 00 00 is 500, FD FF is -3 and E2 FF is -30. Tag, length, payload and end tag make 1 + 4 +
    // 20 + 1 = 26.
    EXPECT_EQ(Value, std::string("\x09\x14\x00\x00\x00"
                                 "\xE7\x07\x02\x00\x01\x00\x0C\x00\x00\x00\x3B\x00\xF4\x01\x00\x00\xFD\xFF\xE2\xFF"
                                 "\x00",
                                 26));
    // Go back to the value itself, past the head, so that the reader starts at the tag byte.
    Stream->SetPosition(14);
    Variant V;
    ASSERT_TRUE(ReadValueFromKXDBIFStream(*Stream, V));
    ASSERT_TRUE(VarIsSQLTimeStampOffset(V));
    EXPECT_TRUE(VarToSQLTimeStampOffset(V) == Stamp);
}

// ---- tags per field type, read back through the codec

class KXDBIFValuesTest : public ExportGridFixture {};

TEST_F(KXDBIFValuesTest, EachColumnKindTravelsWithItsTag) {
    AddThreeRows();
    Grid->Selection()->SelectAll();
    const std::string Bytes = Export<TDBGridKxExportAsKXDBIF>();
    TOwnedPtr<TMemoryStream> Stream = KXDBIFBytesStream(Bytes);
    TKXDBIF_BOF Head;
    TOwnedPtr<TStringList> Names(New<TStringList>());
    ReadKXDBIFPrefix(*Stream, Head, *Names);
    // A wrong count stops the test here, because the value loop takes seven values per row and
    // would otherwise report a mismatch for nearly each cell.
    ASSERT_EQ(Head.ColCount, 7) << "the visible columns";
    EXPECT_EQ(Head.Version, 1);
    for (int I = 0; I < Names->Count(); ++I) {
        EXPECT_EQ(Names->Strings(I), u"");
        EXPECT_EQ(KXDBIFColumnFlag(*Names, I), 1);
    }
    struct Expected {
        TVarType Type;
        Variant Value;
    };
    // Id, Price, Amount, Day, Name, lookup (its key field's values), no field.
    const std::vector<std::vector<Expected>> Rows = {
        {{varInteger, 1},
         {varDouble, 1.5},
         {VarFMTBcd(), 10.25},
         {varDouble, EncodeDate(2024, 1, 2)},
         {varUString, u"Ёлка"},
         {varArray | varVariant, VarArrayOf({Variant(1)})},
         {varEmpty, Variant()}},
        {{varInteger, 2},
         {varDouble, 2.25},
         {VarFMTBcd(), 3.0},
         {varDouble, EncodeDate(2024, 2, 3)},
         {varUString, u"щётка"},
         {varArray | varVariant, VarArrayOf({Variant(2)})},
         {varEmpty, Variant()}},
        {{varInteger, 3},
         {varNull, Null()},
         {VarFMTBcd(), 0.5},
         {varDouble, EncodeDate(2024, 3, 4)},
         {varUString, u"a;\"b\""},
         {varArray | varVariant, VarArrayOf({Variant(1)})},
         {varEmpty, Variant()}},
    };
    for (std::size_t R = 0; R < Rows.size(); ++R) {
        for (std::size_t C = 0; C < Rows[R].size(); ++C) {
            SCOPED_TRACE("row " + std::to_string(R) + " column " + std::to_string(C));
            Variant V;
            ASSERT_TRUE(ReadValueFromKXDBIFStream(*Stream, V));
            // The type must match first, since the text comparison below cannot tell a BCD 10.25
            // from a double 10.25.
            ASSERT_EQ(V.VarType(), Rows[R][C].Type);
            // An array has no single text to compare, so its one key is read through the array's
            // own low bound instead of an assumed index 0.
            if (V.IsArray()) {
                ASSERT_EQ(VarArrayHighBound(V), VarArrayLowBound(V)) << "one key";
                EXPECT_EQ(V.GetElement(VarArrayLowBound(V)).AsInteger(),
                          Rows[R][C].Value.GetElement(VarArrayLowBound(Rows[R][C].Value)).AsInteger());
            } else if (!V.IsNull() && !V.IsEmpty()) {
                EXPECT_EQ(Utf8(V.AsString()), Utf8(Rows[R][C].Value.AsString()));
            }
        }
    }
    // The end tag makes the reader return false instead of raising an error. The position check
    // then proves that the tag was consumed and that nothing follows it.
    Variant End;
    EXPECT_FALSE(ReadValueFromKXDBIFStream(*Stream, End));
    EXPECT_EQ(Stream->Position(), Stream->Size());
}

// 8-bit strings (tag 5) carry Windows-1251 bytes; raw bytes come back as they went.
TEST(KXDBIFCodecTest, StringPayloadsRoundTrip) {
    // Each length counts payload bytes, so the one UTF-16 letter in the third value has length 2:
    // bytes 16 04 are U+0416. The sizes are 8 + 7 + 7 + 1 = 23. There is no end tag, so exactly
    // four values may be read.
    TOwnedPtr<TMemoryStream> Stream = KXDBIFBytesStream(std::string("\x05\x03\x00\x00\x00\xA8\xEB\xEA"
                                                                    "\x06\x02\x00\x00\x00\x00\xFF"
                                                                    "\x07\x02\x00\x00\x00\x16\x04"
                                                                    "\x01",
                                                                    23));
    Variant V;
    ASSERT_TRUE(ReadValueFromKXDBIFStream(*Stream, V));
    EXPECT_EQ(V.VarType(), varString);
    EXPECT_EQ(Utf8(V.AsString()), "Ёлк");
    ASSERT_TRUE(ReadValueFromKXDBIFStream(*Stream, V));
    // The payload begins with a zero byte, so the expected string needs its explicit length of 2;
    // built from the literal alone it would be empty.
    EXPECT_EQ(V.AsAnsiString(), std::string("\x00\xFF", 2));
    ASSERT_TRUE(ReadValueFromKXDBIFStream(*Stream, V));
    EXPECT_EQ(V.AsString(), u"Ж");
    ASSERT_TRUE(ReadValueFromKXDBIFStream(*Stream, V));
    EXPECT_TRUE(V.IsEmpty()) << "tag 1: no value";
}

// This covers what the writer tests cannot, since exported names are empty and their flags are 1:
// a column with a name, and one whose flag is 0. Names are zero-terminated Windows-1251, where C6
// is the second column's letter.
TEST(KXDBIFCodecTest, HeadNamesAndFlagsAreRead) {
    // The literal is split before "ab" because a hex escape takes as many hex digits as follow,
    // and a and b are hex digits too. The bytes are 12 for the head, 4 for flag, "ab" and zero,
    // and 3 for the second entry: 19.
    TOwnedPtr<TMemoryStream> Stream = KXDBIFBytesStream(std::string("KXDBIF\x00\x01\x02\x00\x00\x00\x01"
                                                                    "ab\x00\x00\xC6\x00",
                                                                    19));
    TKXDBIF_BOF Head;
    TOwnedPtr<TStringList> Names(New<TStringList>());
    ReadKXDBIFPrefix(*Stream, Head, *Names);
    ASSERT_EQ(Names->Count(), 2);
    EXPECT_EQ(Names->Strings(0), u"ab");
    EXPECT_EQ(KXDBIFColumnFlag(*Names, 0), 1);
    EXPECT_EQ(Utf8(Names->Strings(1)), "Ж");
    EXPECT_EQ(KXDBIFColumnFlag(*Names, 1), 0);
}

// Bytes is a std::string and not a char pointer, so a case can hold zero bytes and end at an exact
// length.
struct KXDBIFBrokenCase {
    const char* What;
    std::string Bytes;
};

TEST(KXDBIFCodecTest, BrokenHeadsFailWithTheFormatError) {
    const std::string Head("KXDBIF\x00\x01", 8);
    // Each case is intact up to the fault it names. The two signature cases have all 12 bytes, so
    // they cannot fail for being short, and FF FF FF FF is a count of -1. "entry missing"
    // announces one column and ends, while "name not ended" has the flag and "ab" but no closing
    // zero.
    const KXDBIFBrokenCase Cases[] = {
        {"empty", ""},
        {"short head", Head + std::string("\x01\x00", 2)},
        {"wrong signature", std::string("KXDBIX\x00\x01\x00\x00\x00\x00", 12)},
        {"signature without its zero byte", std::string("KXDBIFX\x01\x00\x00\x00\x00", 12)},
        {"negative column count", Head + std::string("\xFF\xFF\xFF\xFF", 4)},
        {"entry missing", Head + std::string("\x01\x00\x00\x00", 4)},
        {"name not ended", Head + std::string("\x01\x00\x00\x00\x01"
                                              "ab",
                                              7)},
    };
    for (const KXDBIFBrokenCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        TOwnedPtr<TMemoryStream> Stream = KXDBIFBytesStream(Case.Bytes);
        TKXDBIF_BOF Prefix;
        TOwnedPtr<TStringList> Names(New<TStringList>());
        try {
            ReadKXDBIFPrefix(*Stream, Prefix, *Names);
            // ADD_FAILURE records the missing error without leaving the loop, so the remaining
            // cases still run.
            ADD_FAILURE() << "no error";
        } catch (const Exception& E) {
            EXPECT_EQ(Utf8(E.Message()), "TDBGridKxImportAsKXDBIF.ReadPrefix: Неверный формат KXDBIF");
        }
    }
}

// The value reader must raise the same message as the head reader, with ReadPrefix in its text,
// whichever part of a value is cut short.
TEST(KXDBIFCodecTest, BrokenValuesFailWithTheFormatError) {
    // An empty stream is an error and not an end, as only the tag 0 closes the data. The others
    // break off inside a value: 2 of 4 integer bytes, 7 of 8 double bytes, 2 of 4 length bytes, 3
    // of 10 characters. The last two have a length of -2 and one of 2147483647 with no payload
    // behind it.
    const KXDBIFBrokenCase Cases[] = {
        {"nothing after the head", ""},
        {"short integer", std::string("\x03\x01\x02", 3)},
        {"short double", std::string("\x04\x01\x02\x03\x04\x05\x06\x07", 8)},
        {"short length", std::string("\x05\x01\x00", 3)},
        {"string shorter than its length", std::string("\x05\x0A\x00\x00\x00"
                                                       "abc",
                                                       8)},
        {"negative length", std::string("\x07\xFE\xFF\xFF\xFF\x61\x00", 7)},
        {"length far past the end", std::string("\x06\xFF\xFF\xFF\x7F", 5)},
    };
    for (const KXDBIFBrokenCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        TOwnedPtr<TMemoryStream> Stream = KXDBIFBytesStream(Case.Bytes);
        Variant V;
        try {
            ReadValueFromKXDBIFStream(*Stream, V);
            ADD_FAILURE() << "no error";
        } catch (const Exception& E) {
            EXPECT_EQ(Utf8(E.Message()), "TDBGridKxImportAsKXDBIF.ReadPrefix: Неверный формат KXDBIF");
        }
    }
}

TEST(KXDBIFCodecTest, UnknownTagNamesItsNumber) {
    // 11 is the first number after the key array's tag 10. 255 checks that the tag is read as an
    // unsigned byte: read as signed, it would appear in the message as -1.
    for (const unsigned char Tag : {11, 255}) {
        TOwnedPtr<TMemoryStream> Stream = KXDBIFBytesStream(std::string(1, static_cast<char>(Tag)));
        Variant V;
        try {
            ReadValueFromKXDBIFStream(*Stream, V);
            ADD_FAILURE() << "no error";
        } catch (const Exception& E) {
            EXPECT_EQ(Utf8(E.Message()), "ReadValueFromKXDBIFStream: Unixpected value type: " + std::to_string(Tag));
        }
    }
}

// ---- an independent decoder

// Decodes a stream with Python's struct module and prints one line per value: i:N, f:<hex bits>,
// s:<UTF-8>, b:<hex bytes>, n (Null), u (no value), t:<time stamp parts and zone>, k:[the keys' lines
// joined by ","]; the head first as h:<count>:<flags>.
const char* const KXDBIFPythonDecoder = R"PY(
import struct, sys
data = open(sys.argv[1], 'rb').read()
sig, version, count = struct.unpack_from('<7sBi', data, 0)
assert sig == b'KXDBIF\x00' and version == 1, (sig, version)
pos = 12
flags = []
for _ in range(count):
    flags.append(str(data[pos]))
    end = data.index(b'\x00', pos + 1)
    assert end == pos + 1, 'the writer leaves names empty'
    pos = end + 1
def value(data, pos):
    tag = data[pos]; pos += 1
    if tag == 1: return 'u', pos
    if tag == 2: return 'n', pos
    if tag == 3: return 'i:%d' % struct.unpack_from('<i', data, pos), pos + 4
    if tag == 4: return 'f:%016x' % struct.unpack_from('<Q', data, pos), pos + 8
    (n,) = struct.unpack_from('<i', data, pos); pos += 4
    raw = data[pos:pos + n]; pos += n
    if tag == 5: return 's:' + raw.decode('cp1251'), pos
    if tag == 6: return 'b:' + raw.hex(), pos
    if tag == 7: return 's:' + raw.decode('utf-16-le'), pos
    if tag == 8: return 'd:' + raw.decode('ascii'), pos
    if tag == 9: return 't:%d-%d-%d %d:%d:%d.%d %d:%d' % struct.unpack('<6HI2h', raw), pos
    if tag == 10:
        keys, at = [], 0
        while at < n:
            key, at = value(raw, at)
            keys.append(key)
        assert at == n, 'a key past the keys'
        return 'k:[' + ','.join(keys) + ']', pos
    raise SystemExit('tag %d' % tag)
out = ['h:%d:%s' % (count, ''.join(flags))]
while data[pos] != 0:
    line, pos = value(data, pos)
    out.append(line)
pos += 1
assert pos == len(data), 'bytes after the end tag'
sys.stdout.buffer.write('\n'.join(out).encode('utf-8'))
)PY";

// Gives the 16 hex digits that the Python decoder prints for tag 4, so doubles are compared by
// their bits and no rounding in a decimal text can hide a difference. For example 1.5 gives
// 3ff8000000000000. The buffer has 17 places for the digits and the closing zero.
std::string KXDBIFDoubleBits(double D) {
    UInt64 Bits = 0;
    std::memcpy(&Bits, &D, 8);
    char Text[17];
    std::snprintf(Text, sizeof(Text), "%016llx", static_cast<unsigned long long>(Bits));
    return Text;
}

// A non-negative amount in plain decimals, as tag 8 carries it: no trailing fraction zeros.
std::string KXDBIFCurrencyText(Currency Amount) {
    // Scaled counts ten-thousandths. Adding 10000 and dropping the first digit keeps the leading
    // zeros of the fraction: 5.05 is 50500, its remainder 500 becomes 10500, then "0500", then
    // "05". For 3.00 the fraction is "0000" and is stripped to nothing, so no point is written. A
    // negative remainder would break the padding, hence the limit to non-negative amounts.
    std::string Fraction = std::to_string(Amount.Scaled % 10000 + 10000).substr(1);
    while (!Fraction.empty() && Fraction.back() == '0') {
        Fraction.pop_back();
    }
    return std::to_string(Amount.Scaled / 10000) + (Fraction.empty() ? "" : "." + Fraction);
}

TEST_F(KXDBIFValuesTest, PythonStructDecoderAgreesOnRandomTables) {
    if (!HavePython()) {
        GTEST_SKIP() << "python3 is not installed";
    }
    // The process id in the name keeps test processes running at the same time out of each other's
    // files.
    const std::filesystem::path Dir =
        std::filesystem::temp_directory_path() / ("kx-kxdbif-" + std::to_string(static_cast<long>(::getpid())));
    std::filesystem::create_directories(Dir);
    const std::filesystem::path Script = Dir / "decode.py";
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // script before Python opens it.
    std::ofstream(Script) << KXDBIFPythonDecoder;
    // The Chinese name lies outside Windows-1251 and so needs the UTF-16 tag. The quotes, the
    // semicolon and the line break would need escaping in a text format but must pass unchanged
    // here.
    const char16_t* const Names[] = {u"", u"Ёлка", u"щётка", u"a;\"b\"", u"line\r\nbreak", u"中文", u"x"};
    // The fixed seed gives the generator the same sequence of numbers on each run.
    std::mt19937 Random(7302);
    for (int Round = 0; Round < 3; ++Round) {
        SCOPED_TRACE("round " + std::to_string(Round));
        // Each round starts from an empty table, so rows of the round before do not mix with the
        // new ones.
        while (!Table->IsEmpty()) {
            Table->Last();
            Table->Delete();
        }
        // The count runs from 0 to 19, so a round may also export a table with no rows, which is
        // just the head and the end tag.
        const int Count = static_cast<int>(Random() % 20);
        for (int Id = 0; Id < Count; ++Id) {
            // The generator gives 0 to 4294967295; subtracting 2147483648 in 64 bits shifts that
            // to exactly the range of a 32-bit integer.
            const int Value = static_cast<int>(static_cast<std::int64_t>(Random()) - 0x80000000LL); // the whole range
            // A whole number of at most 32 bits is scaled by a power of two from -30 to 9. That is
            // exact in a double and gives fractions as well as large values.
            const double Price = std::ldexp(static_cast<double>(Random()), static_cast<int>(Random() % 40) - 30);
            // The ranges keep each row valid: amounts run from 0 to 999.99, as KXDBIFCurrencyText
            // needs them non-negative, and days stop at 28 so that they exist in each month. Price
            // is Null in about one row of four.
            AddRow({Value, Random() % 4 == 0 ? Null() : Variant(Price), static_cast<double>(Random() % 100000) / 100,
                    EncodeDate(2000 + Random() % 30, 1 + Random() % 12, 1 + Random() % 28), Names[Random() % 7],
                    1 + static_cast<int>(Random() % 2)});
        }
        Table->First();
        const std::string Bytes = Export<TDBGridKxExportAsKXDBIF>(true);
        const std::filesystem::path Data = Dir / "grid.kxdbif";
        // Binary mode keeps the bytes as they are, and as with the script the file is closed
        // before the decoder runs.
        std::ofstream(Data, std::ios::binary) << Bytes;
        std::ostringstream Expected;
        Expected << "h:7:1111111";
        // The expected lines are built from the fields and not from the random inputs, so the test
        // compares the stream with what the table really stored. They follow the grid's column
        // order: Id, Price, Amount, Day, Name, the lookup column as its key, and the column
        // without a field.
        for (Table->First(); !Table->Eof(); Table->Next()) {
            Expected << "\ni:" << Table->FieldByName(u"Id")->AsInteger();
            TField* Price = Table->FieldByName(u"Price");
            Expected << (Price->IsNull() ? "\nn" : "\nf:" + KXDBIFDoubleBits(Price->AsFloat()));
            Expected << "\nd:" << KXDBIFCurrencyText(Table->FieldByName(u"Amount")->AsCurrency());
            Expected << "\nf:" << KXDBIFDoubleBits(Table->FieldByName(u"Day")->AsFloat());
            Expected << "\ns:" << Utf8(Table->FieldByName(u"Name")->AsString());
            Expected << "\nk:[i:" << Table->FieldByName(u"Kind")->AsInteger() << "]";
            // The column without a field still takes its place in each row, as a value with tag 1;
            // leaving it out would shift the values after it.
            Expected << "\nu";
        }
        // Standard error is merged into the captured text, so a failed assertion in the decoder
        // shows up in the comparison. EXPECT rather than ASSERT lets the later rounds and the
        // removal of the directory run after a mismatch.
        EXPECT_EQ(RunCaptured("python3 " + Script.string() + " " + Data.string() + " 2>&1"), Expected.str());
    }
    std::filesystem::remove_all(Dir);
}

} // namespace
} // namespace kx::test
