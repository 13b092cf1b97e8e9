// ValueConversionsKxTest.cpp: casts to each field type's Variant type, ISO-8601 time-stamp texts
// and byte arrays.
#include "memtable/ValueConversionsKx.h"

#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FmtBcd.h"
#include "platform/rtl/SqlTimeStamp.h"
#include "platform/rtl/Unicode.h"

#include <gtest/gtest.h>

namespace kx {
namespace {

// Runs the value conversions over small tables of cases, where each row pairs an input with the
// result expected of it. Casts between Variant types come first, then time-stamp texts, the
// time-stamp Variants built from such texts, and byte arrays. The tests share no state, so each
// can run alone. Refused input is checked by the exception it raises and by the message or the
// destination value it leaves.
struct CastCase {
    Variant Source;
    TVarType Target;
    const char* FieldTypes; // the field types whose values have this Variant type
};

// Each Variant type a record value can have, reached from a value of another type.
TEST(ValueConversionsKxTest, CastVariantToTypeGivesEachFieldTypesVariantType) {
    // No source has its target's type already, so a cast that merely copied the value would fail.
    // The value 45210.5 is a day number plus half a day, so the varDate row carries a date and the
    // time 12:00.
    const CastCase Cases[] = {
        {Variant(u"abc"), varString, "ftString, ftMemo, ftFixedChar, ftGuid"},
        {Variant(AnsiString("abc")), varOleStr, "ftWideString, ftWideMemo"},
        {Variant(u"12"), varSmallint, "ftSmallint"},
        {Variant(12.0), varInteger, "ftInteger, ftWord, ftAutoInc"},
        {Variant(12), varShortInt, "ftShortint"},
        {Variant(12), varByte, "ftByte"},
        {Variant(12), varLongWord, "ftLongWord"},
        {Variant(12), varInt64, "ftLargeint"},
        {Variant(12), varSingle, "ftSingle"},
        {Variant(u"1.5"), varDouble, "ftFloat, ftExtended"},
        {Variant(12), varCurrency, "ftCurrency, ftBCD"},
        {Variant(45210.5), varDate, "ftDate, ftTime, ftDateTime"},
        {Variant(1), varBoolean, "ftBoolean"},
    };
    for (const CastCase& Case : Cases) {
        SCOPED_TRACE(Case.FieldTypes);
        Variant Dest;
        CastVariantToType(Dest, Case.Source, Case.Target);
        // The type needs a check of its own: 12 reads "12" as text whichever integer type holds
        // it, so the text comparison alone would pass with a wrong type.
        EXPECT_EQ(VarType(Dest), Case.Target);
        EXPECT_EQ(VarToStr(VarAsType(Dest, varOleStr)), VarToStr(VarAsType(Case.Source, Case.Target)));
    }
}

TEST(ValueConversionsKxTest, CastVariantToTypeSpecialCases) {
    // Starts from 7 so that the Null seen below must have been written by the call.
    Variant Dest = Variant(7);
    CastVariantToType(Dest, Null(), varInteger);
    EXPECT_TRUE(Dest.IsNull());
    // Dest holds Null by now, so this also shows that an unassigned source stays distinct from
    // Null and that the target type is applied to neither.
    CastVariantToType(Dest, Unassigned(), varInteger);
    EXPECT_TRUE(Dest.IsEmpty());
    CastVariantToType(Dest, Variant(u"abc"), varVariant);
    EXPECT_EQ(VarType(Dest), varUString) << "varVariant keeps the value as it is";

    // 0x41 and 0x42 are the character codes of A and B: the array's bytes become the string's
    // characters one for one.
    const Byte Bytes[] = {0x41, 0x42};
    CastVariantToType(Dest, VarArrayFromBytes(Bytes, 2), varString);
    EXPECT_EQ(VarType(Dest), varString);
    EXPECT_EQ(Dest.AsAnsiString(), "AB");

    // Set again so that a destination cleared before the failing conversion would be noticed.
    Dest = Variant(7);
    EXPECT_THROW(CastVariantToType(Dest, Variant(u"abc"), varInteger), EVariantError);
    EXPECT_EQ(Dest.AsInteger(), 7) << "a refused cast leaves the destination alone";
}

struct TextCase {
    // The initialisers run year, month, day, hour, minute, second, millisecond, zone hour, zone
    // minute.
    TTimeStampPartsKx Parts;
    const char16_t* Text;
};

TEST(ValueConversionsKxTest, TimeStampTextsBothWays) {
    // Zero milliseconds and a zero zone are left out of the text, while other values are padded: 7
    // gives ".007" and the year 999 gives "0999". In a negative zone both parts carry the sign, so
    // -05:30 is -5 and -30.
    const TextCase Cases[] = {
        {{2023, 10, 11, 14, 5, 9, 250, 0, 0}, u"2023-10-11T14:05:09.250"},
        {{2023, 10, 11, 14, 5, 9, 0, 0, 0}, u"2023-10-11T14:05:09"},
        {{2023, 10, 11, 14, 5, 9, 0, 3, 30}, u"2023-10-11T14:05:09+03:30"},
        {{2023, 10, 11, 14, 5, 9, 7, -5, 0}, u"2023-10-11T14:05:09.007-05:00"},
        {{2023, 10, 11, 14, 5, 9, 0, -5, -30}, u"2023-10-11T14:05:09-05:30"},
        {{999, 1, 2, 0, 0, 0, 0, 0, 0}, u"0999-01-02T00:00:00"},
    };
    for (const TextCase& Case : Cases) {
        SCOPED_TRACE(testing::Message() << Case.Parts.MSec << " " << Case.Parts.ZoneHour);
        EXPECT_EQ(TimeStampPartsToText(Case.Parts), Case.Text);
        EXPECT_EQ(ParseTimeStampText(Case.Text), Case.Parts);
    }
}

TEST(ValueConversionsKxTest, ParseTimeStampTextReadsFieldsByPosition) {
    EXPECT_EQ(ParseTimeStampText(u"2023-10-11"), (TTimeStampPartsKx{2023, 10, 11, 0, 0, 0, 0, 0, 0}));
    // One digit stands for tenths of a second, so ".5" is 500 ms and not 5.
    EXPECT_EQ(ParseTimeStampText(u"2023-10-11T14:05:09.5"), (TTimeStampPartsKx{2023, 10, 11, 14, 5, 9, 500, 0, 0}))
        << "the digits after the point are a decimal fraction";
    EXPECT_EQ(ParseTimeStampText(u"2023-10-11T14:05:09.25+03:00"),
              (TTimeStampPartsKx{2023, 10, 11, 14, 5, 9, 250, 3, 0}))
        << "the zone follows the last digit";
    // Z gives a zone of zero, the same parts as a text without a zone, so writing them back would
    // not bring the Z back.
    EXPECT_EQ(ParseTimeStampText(u"2023-10-11T14:05:09Z"), (TTimeStampPartsKx{2023, 10, 11, 14, 5, 9, 0, 0, 0}));
    // The message is part of what is checked, and EXPECT_THROW would check the type alone.
    try {
        ParseTimeStampText(u"2023-1x-11");
        ADD_FAILURE() << "no exception";
    } catch (const EConvertError& E) {
        EXPECT_EQ(E.Message(), u"'1x' is not a valid integer value");
    }
}

// Regression: a part was read as an integer, sign and all, so "2024-022-9" gave the day -9, which a
// stored table wrote back as 65527 and read again as another day: a table did not save and read back
// the same. A part with anything but digits is refused.
TEST(ValueConversionsKxTest, APartWithASignIsRefused) {
    // Parts are cut out by position, and the second string is the part the message must name. In
    // "2024-022-9" the month is characters 5 and 6, "02", and the day characters 8 and 9, "-9". In
    // "+-3:00" the first sign belongs to the zone, which leaves "-3" as its hour.
    const std::pair<const char16_t*, const char16_t*> Cases[] = {
        {u"2024-022-9T23:59:58+03:00", u"-9"}, {u"2024-+2-09T23:59:58", u"+2"},       {u"2024-02-09T-3:59:58", u"-3"},
        {u"2024-02-09T23:59:58.-12", u"-12"},  {u"2024-02-09T23:59:58+-3:00", u"-3"},
    };
    for (const auto& [Text, Part] : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(Text));
        try {
            TextToSQLTimeStampOffset(Text);
            ADD_FAILURE() << "no exception";
        } catch (const EConvertError& E) {
            EXPECT_EQ(E.Message(), u"'" + String(Part) + u"' is not a valid integer value");
        }
    }
}

TEST(ValueConversionsKxTest, SqlTimeStampVariantsThroughText) {
    // The clock time is not shifted when the zone goes: 14:05 at +03:00 stays 14:05.
    const Variant Stamp = TextToSQLTimeStamp(u"2023-10-11T14:05:09.250+03:00");
    ASSERT_TRUE(VarIsSQLTimeStamp(Stamp));
    const TSQLTimeStamp Parts = VarToSQLTimeStamp(Stamp);
    EXPECT_EQ(Parts, (TSQLTimeStamp{2023, 10, 11, 14, 5, 9, 250})) << "the zone is dropped";
    EXPECT_EQ(SQLTimeStampToText(Stamp), u"2023-10-11T14:05:09.250");

    const Variant WithZone = TextToSQLTimeStampOffset(u"2023-10-11T14:05:09-05:00");
    ASSERT_TRUE(VarIsSQLTimeStampOffset(WithZone));
    EXPECT_EQ(VarToSQLTimeStampOffset(WithZone).TimeZoneHour, -5);
    EXPECT_EQ(SQLTimeStampOffsetToText(WithZone), u"2023-10-11T14:05:09-05:00");

    // A date-time counts in fractions of a day, so a single millisecond on a leap day shows that
    // neither the smallest part nor the date is lost to rounding.
    EXPECT_EQ(SQLTimeStampToText(VarFromDateTime(EncodeDateTime(2024, 2, 29, 23, 59, 58, 1))),
              u"2024-02-29T23:59:58.001");
}

TEST(ValueConversionsKxTest, ByteArraysAndEightBitText) {
    // Two characters give the bounds 0 and 1, as the high bound is the last index and not the
    // length.
    const Variant Array = VariantToByteArray(Variant(AnsiString("AB")));
    ASSERT_EQ(VarType(Array), varByteArrayKx);
    EXPECT_EQ(VarArrayLowBound(Array), 0);
    EXPECT_EQ(VarArrayHighBound(Array), 1);
    EXPECT_EQ(VarArrayToBytes(Array), (TBytes{0x41, 0x42}));
    EXPECT_EQ(VarArrayToBytes(VariantToByteArray(Array)), (TBytes{0x41, 0x42})) << "an array is copied";
    EXPECT_TRUE(VariantToByteArray(Variant(5)).IsEmpty());
    EXPECT_TRUE(VariantToByteArray(Variant(u"AB")).IsEmpty()) << "only 8-bit text becomes bytes";

    Variant Result = Variant(9);
    ByteArrayToVariant(Array, Result, varString);
    EXPECT_EQ(Result.AsAnsiString(), "AB");
    ByteArrayToVariant(Array, Result, varByteArrayKx);
    EXPECT_EQ(VarType(Result), varByteArrayKx);
    // The steps above left an array in Result, so it is set again to tell an untouched result from
    // a converted one.
    Result = Variant(9);
    ByteArrayToVariant(Array, Result, varInteger);
    EXPECT_EQ(Result.AsInteger(), 9) << "other types leave the result alone";
}

} // namespace
} // namespace kx
