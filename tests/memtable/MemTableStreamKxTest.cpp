// MemTableStreamKxTest.cpp: a record store in a component stream: byte-for-byte round trips of
// every field kind, the edge values of the "Data" layout, what is left out, reading twice, and
// broken streams that raise EReadError and leave the store as it was.
#include "memtable/MemTableDataKx.h"

#include "memtable/MTDataStructKx.h"
#include "memtable/MTIndexKx.h"
#include "memtable/MemoryRecordKx.h"
#include "memtable/RecordsListKx.h"
#include "platform/classes/Filer.h"
#include "platform/classes/Stream.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/FmtBcd.h"
#include "platform/rtl/SqlTimeStamp.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Unicode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace kx {
namespace {

// The returned bytes are the yardstick of most tests below: two stores count as equal when they
// save to equal bytes. What the bytes cover depends on the two store flags set in MakeStore, so a
// test that turns the structure off compares only what is left.
TBytes Save(TMemTableDataKx* Store) {
    TBytesStream Stream;
    WriteComponentToStream(Stream, Store);
    return Stream.Bytes();
}

// Reads into a store that already exists and may hold fields and records of its own, so the tests
// can see what a read replaces and what a failed read leaves behind. Each call starts a stream of
// its own, so the same bytes can be loaded repeatedly.
void Load(const TBytes& Bytes, TMemTableDataKx* Store) {
    TBytesStream Stream;
    Stream.Create(Bytes);
    ReadComponentFromStream(Stream, Store);
}

// Text should stay within ASCII: bytes are compared with plain char, and where char is signed a
// byte of 0x80 or more never equals its char counterpart.
bool Contains(const TBytes& Bytes, const std::string& Text) {
    return std::search(Bytes.begin(), Bytes.end(), Text.begin(), Text.end()) != Bytes.end();
}

// A property name as the stream holds it: a short string (length byte, then the bytes).
std::string PropName(const std::string& Name) {
    // "Data" becomes the byte 4 followed by the four letters. The length byte keeps the search
    // from matching inside longer names: the component name MemTableData also ends in "Data", but
    // there the letter e precedes it.
    return static_cast<char>(Name.size()) + Name;
}

// Only the milliseconds vary, so one date serves both forms of the text: Stamp(250) is expected in
// the stream as 2023-10-11T14:05:09.250 and Stamp(0) as the same text without a fraction.
Variant Stamp(Word MSec) {
    TSQLTimeStamp Value;
    Value.Year = 2023;
    Value.Month = 10;
    Value.Day = 11;
    Value.Hour = 14;
    Value.Minute = 5;
    Value.Second = 9;
    Value.Fractions = MSec;
    return VarSQLTimeStampCreate(Value);
}

// Fractions and zone minutes are not set and rely on the defaults of the type; the test of the
// texts expects 2024-02-29T23:59:58+03:00, with no fraction and zero zone minutes.
Variant StampWithOffset() {
    TSQLTimeStampOffset Value;
    Value.Year = 2024;
    Value.Month = 2;
    Value.Day = 29;
    Value.Hour = 23;
    Value.Minute = 59;
    Value.Second = 58;
    Value.TimeZoneHour = 3;
    return VarSQLTimeStampOffsetCreate(Value);
}

// Owns the stores of a test: what MakeStore returns is freed in TearDown, which also runs after a
// failed ASSERT has left the test body early. Tests therefore don't free stores themselves.
class MemTableStreamKxTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, not before each test, so what the unit sets up
    // is shared by the tests and must outlive the stores they make.
    static void SetUpTestSuite() { InitMemTableDataKxUnit(); }
    static void TearDownTestSuite() { DoneMemTableDataKxUnit(); }

    // Store is still null while this call runs, which is how MakeStore tells the main store from
    // the later ones and keeps it out of Others. Were it listed there too, TearDown would free it
    // twice.
    void SetUp() override { Store = MakeStore(u"MemTableData"); }
    void TearDown() override {
        for (TMemTableDataKx* S : Others) {
            S->Free();
        }
        Store->Free();
    }

    // Both parts are switched on, so by default a saved store carries its structure and its
    // records. A test that wants the target's own fields to be used turns the structure off again
    // on the store it saves.
    TMemTableDataKx* MakeStore(const String& Name = String()) {
        auto* Result = New<TMemTableDataKx>(nullptr);
        Result->SetName(Name);
        Result->SetStoreStructInStream(true);
        Result->SetStoreRecordsInStream(true);
        if (Store) {
            Others.push_back(Result);
        }
        return Result;
    }
    // Fields are numbered in the order of these calls, and Append and Value address them by that
    // number. The typed pointer is returned so the caller can set the subtype or size in the same
    // statement.
    template <class T> T* Field(TMemTableDataKx* Target, const String& Name) {
        auto* Result = Target->DataStruct()->CreateField<T>();
        Result->SetFieldName(Name);
        return Result;
    }
    // Values go to fields by position, starting at 0, so the list must not be longer than the
    // structure. A Null given to an auto-increment field is replaced by the counter: the first
    // such record gets -1.
    static void Append(TMemTableDataKx* Target, std::initializer_list<Variant> Values) {
        TMemoryRecordKx* Rec = Target->RecordsList()->NewRecord();
        int I = 0;
        for (const Variant& V : Values) {
            Rec->SetDataValue(I++, dvvValueKx, V);
        }
        Rec->Post();
    }
    static Variant Value(TMemTableDataKx* Target, int Record, int FieldIndex) {
        return Target->RecordsList()->GetRec(Record)->GetDataValue(FieldIndex, dvvValueKx);
    }

    // One definition of every kind (and the subtypes whose values travel differently), and two
    // records: one full, one of Null values.
    void FillEveryKind() {
        // The order of these eighteen definitions is fixed by the field index constants below and
        // by the two value lists at the end; a new field goes last, or all of these must move with
        // it.
        Field<TMTStringDataFieldKx>(Store, u"Name")->SetSize(30);
        Field<TMTStringDataFieldKx>(Store, u"Wide")->SetStringDataType(fdtWideStringKx);
        Field<TMTNumericDataFieldKx>(Store, u"Id")->SetNumericDataType(fdtAutoIncKx);
        Field<TMTNumericDataFieldKx>(Store, u"Price")->SetNumericDataType(fdtFloatKx);
        Field<TMTNumericDataFieldKx>(Store, u"Money")->SetNumericDataType(fdtCurrencyKx);
        Field<TMTNumericDataFieldKx>(Store, u"Big")->SetNumericDataType(fdtLargeintKx);
        Field<TMTNumericDataFieldKx>(Store, u"Bcd")->SetNumericDataType(fdtFMTBcdKx);
        Field<TMTNumericDataFieldKx>(Store, u"Ratio")->SetNumericDataType(fdtSingleKx);
        Field<TMTDateTimeDataFieldKx>(Store, u"When")->SetDateTimeDataType(fdtDateTimeKx);
        Field<TMTBlobDataFieldKx>(Store, u"Picture")->SetBlobType(ftGraphic);
        Field<TMTBlobDataFieldKx>(Store, u"Memo")->SetBlobType(ftMemo);
        Field<TMTBooleanDataFieldKx>(Store, u"Flag");
        Field<TMTInterfaceDataFieldKx>(Store, u"Intf");
        Field<TMTVariantDataFieldKx>(Store, u"Any");
        auto* Raw = Field<TMTVariantDataFieldKx>(Store, u"Raw");
        Raw->SetVariantDataType(fdtBytes);
        // Matches the four bytes of Picture, which this field is given in the first record.
        Raw->SetSize(4);
        Field<TMTRefObjectFieldKx>(Store, u"Ref");
        Field<TMTSQLTimeStampDataFieldKx>(Store, u"Stamp");
        Field<TMTSQLTimeStampDataFieldKx>(Store, u"StampTz")->SetSQLTimeStampDataFieldType(fdtTimeStampOffsetKx);
        const Byte Picture[] = {0, 1, 2, 255};
        // Id is Null so that the counter fills it in. The numbers are picked to expose narrowing
        // or rounding: 1 << 40 does not fit in 32 bits, the scaled 123456 is the currency amount
        // 12.3456, and 2.5 and 0.25 are exact in binary.
        Append(Store, {Variant(u"Привет"), Variant(u"ß∑"), Null(), Variant(2.5), Variant(Currency::FromScaled(123456)),
                       Variant(static_cast<long long>(1) << 40), VarFMTBcdCreate(12.3456, 10, 4), Variant(0.25f),
                       VarFromDateTime(EncodeDateTime(2020, 1, 2, 3, 4, 5, 0)), VarArrayFromBytes(Picture, 4),
                       Variant(u"memo text"), Variant(true), Null(), Variant(42), VarArrayFromBytes(Picture, 4),
                       Variant(7), Stamp(250), StampWithOffset()});
        // The stamp is the one value given here, since it supplies the text without milliseconds;
        // the Null blob and the Null string are examined by a test of their own.
        Append(Store, {Null(), Null(), Null(), Null(), Null(), Null(), Null(), Null(), Null(), Null(), Null(), Null(),
                       Null(), Null(), Null(), Null(), Stamp(0), Null()});
    }

    // Must start as null, because MakeStore reads it before the first store exists.
    TMemTableDataKx* Store = nullptr;
    std::vector<TMemTableDataKx*> Others;
};

// Positions in the structure built by FillEveryKind, counted from 0. They hold only for stores
// filled by it or read from its stream.
constexpr int NameField = 0;
constexpr int IdField = 2;
constexpr int PictureField = 9;
constexpr int StampField = 16;

TEST_F(MemTableStreamKxTest, StoreWithEveryFieldKindRoundTripsByteForByte) {
    FillEveryKind();
    const TBytes First = Save(Store);

    // Made with no name and no fields, so the equal bytes below also show that the name and the
    // whole structure came from the stream.
    TMemTableDataKx* Copy = MakeStore();
    Load(First, Copy);
    EXPECT_EQ(Save(Copy), First);

    // Equal bytes cannot reveal something the writer leaves out both times, so the definitions and
    // some values are also compared directly. The count is asserted first because the loop indexes
    // Copy by the positions of Store.
    ASSERT_EQ(Copy->DataStruct()->Count(), Store->DataStruct()->Count());
    for (int I = 0; I < Store->DataStruct()->Count(); ++I) {
        const TMTDataFieldKx* Written = Store->DataStruct()->GetDataField(I);
        const TMTDataFieldKx* Read = Copy->DataStruct()->GetDataField(I);
        SCOPED_TRACE(I);
        EXPECT_EQ(Read->ClassName(), Written->ClassName());
        EXPECT_EQ(Read->FieldName(), Written->FieldName());
        EXPECT_EQ(Read->DataType(), Written->DataType());
        EXPECT_EQ(Read->FieldId(), 0) << "definitions made by the reader keep identity 0";
    }
    ASSERT_EQ(Copy->RecordsList()->Count(), 2);
    EXPECT_EQ(Value(Copy, 0, NameField).AsString(), u"Привет");
    // The source record was given Null here; -1 is what its counter assigned, and the reader must
    // keep that number and not draw a new one.
    EXPECT_EQ(Value(Copy, 0, IdField).AsInteger(), -1);
    EXPECT_EQ(VarToSQLTimeStamp(Value(Copy, 0, StampField)), VarToSQLTimeStamp(Stamp(250)));
    EXPECT_EQ(VarArrayToBytes(Value(Copy, 0, PictureField)), (TBytes{0, 1, 2, 255}));
    // Although the record was newly added in the source store, after reading it counts as loaded
    // data and not as a pending insert.
    EXPECT_EQ(Copy->RecordsList()->GetRec(0)->UpdateStatus(), usUnmodified);
}

// Null and empty blobs share one form in the stream: the copy holds an empty byte array where the
// source held Null, yet the round trip above still gives the same bytes. Code that must tell the
// two apart cannot rely on a saved blob; for strings the difference survives.
TEST_F(MemTableStreamKxTest, NullBlobReadsBackAsEmptyBytesAndNullStringAsNull) {
    FillEveryKind();
    TMemTableDataKx* Copy = MakeStore();
    Load(Save(Store), Copy);

    const Variant Blob = Value(Copy, 1, PictureField);
    EXPECT_EQ(VarType(Blob), varArray | varByte);
    EXPECT_TRUE(VarArrayToBytes(Blob).empty());
    EXPECT_TRUE(Value(Copy, 1, NameField).IsNull());
}

TEST_F(MemTableStreamKxTest, TimeStampsTravelAsIsoTextWithMillisecondsOnlyWhenThereAreSome) {
    FillEveryKind();
    const TBytes Bytes = Save(Store);
    EXPECT_TRUE(Contains(Bytes, "2023-10-11T14:05:09.250"));
    // The byte 0x13 is the length 19. Without it the search would also succeed on the first 19
    // characters of the .250 text, whose length is 23. The literal is split because a hex escape
    // runs on through following hex digits and would swallow the year.
    EXPECT_TRUE(Contains(Bytes, std::string("\x13") + "2023-10-11T14:05:09"))
        << "the record without milliseconds has a 19-character text";
    EXPECT_TRUE(Contains(Bytes, "2024-02-29T23:59:58+03:00"));
}

TEST_F(MemTableStreamKxTest, OrdinaryDateReadIntoATimeStampFieldBecomesATimeStamp) {
    Field<TMTDateTimeDataFieldKx>(Store, u"When")->SetDateTimeDataType(fdtDateTimeKx);
    Append(Store, {VarFromDateTime(EncodeDateTime(2021, 6, 7, 8, 9, 10, 0))});
    // With the structure in the stream, the read would bring along the date field and the target's
    // time stamp field would not be put to the test.
    Store->SetStoreStructInStream(false);

    TMemTableDataKx* Target = MakeStore();
    Field<TMTSQLTimeStampDataFieldKx>(Target, u"When");
    Load(Save(Store), Target);
    ASSERT_EQ(Target->RecordsList()->Count(), 1);
    const Variant Read = Value(Target, 0, 0);
    ASSERT_EQ(VarType(Read), VarSQLTimeStamp());
    // Hour and second are checked because a date travels as a fractional number of days, so an
    // imprecise conversion would show in the small parts, for instance as second 9 in place of 10.
    EXPECT_EQ(VarToSQLTimeStamp(Read).Hour, 8);
    EXPECT_EQ(VarToSQLTimeStamp(Read).Second, 10);
}

TEST_F(MemTableStreamKxTest, EmptyRecordsAndAnUnmovedCounterAreLeftOut) {
    Field<TMTNumericDataFieldKx>(Store, u"Id")->SetNumericDataType(fdtAutoIncKx);
    const TBytes Empty = Save(Store);
    // The length-prefixed name is needed here, as the bare word occurs in the names of the class
    // and the component even when no such property is written.
    EXPECT_FALSE(Contains(Empty, PropName("Data")));
    EXPECT_FALSE(Contains(Empty, PropName("AutoIncCurValue")));

    // The Null takes -1 from the counter and moves it on to -2, so this one record makes both
    // properties appear.
    Append(Store, {Null()});
    const TBytes Filled = Save(Store);
    EXPECT_TRUE(Contains(Filled, PropName("Data")));
    EXPECT_TRUE(Contains(Filled, PropName("AutoIncCurValue")));
    TMemTableDataKx* Copy = MakeStore();
    Load(Filled, Copy);
    // The counter continues where the source stopped. If it restarted, the next record added to
    // the copy would get -1, which the record just read already has.
    EXPECT_EQ(Copy->AutoIncrement()->CurValue(), -2);
}

// A missing "Data" property means that nothing was said about the records, not that there are
// none. Saving an empty store and reading it into a filled one therefore does not empty the
// latter.
TEST_F(MemTableStreamKxTest, StreamWithoutDataLeavesTheRecordsAsTheyWere) {
    Field<TMTStringDataFieldKx>(Store, u"Name");
    Store->SetStoreStructInStream(false);
    const TBytes NoData = Save(Store);

    TMemTableDataKx* Target = MakeStore();
    Field<TMTStringDataFieldKx>(Target, u"Name");
    Append(Target, {Variant(u"kept")});
    Load(NoData, Target);
    ASSERT_EQ(Target->RecordsList()->Count(), 1);
    EXPECT_EQ(Value(Target, 0, 0).AsString(), u"kept");
}

TEST_F(MemTableStreamKxTest, ReadingTwiceReusesTheStructureAndAnnouncesEachRecordOnce) {
    FillEveryKind();
    const TBytes Bytes = Save(Store);
    TMemTableDataKx* Target = MakeStore();
    TMTDataStructKx* Struct = Target->DataStruct();
    int Added = 0;
    auto* Listener = New<TRecordsListNotificatorKx>(nullptr);
    // Added is captured by reference, so the listener must not hear events after this test has
    // returned. The checks below are EXPECT and not ASSERT, which lets a failing test still reach
    // the Free at the end.
    Listener->OnDataEvent = [&Added](TMemoryRecordKx*, int, TRecordsListNotification Action) {
        Added += Action == rlnRecAddedKx ? 1 : 0;
    };
    Listener->SetDataObject(Target);

    Load(Bytes, Target);
    Load(Bytes, Target);
    // The pointer is compared and not only the contents: the second read must refill the same
    // structure object, since others may hold a pointer to it, as this test does.
    EXPECT_EQ(Target->DataStruct(), Struct);
    EXPECT_EQ(Struct->Count(), Store->DataStruct()->Count());
    // The second read replaces the records of the first; appending would give 4.
    EXPECT_EQ(Target->RecordsList()->Count(), 2);
    EXPECT_EQ(Added, 4) << "two reads of two records; the trial read announces nothing";
    EXPECT_EQ(Save(Target), Bytes);
    Listener->Free();
}

TEST_F(MemTableStreamKxTest, StoreIsMadeByClassNameFromTheRegistry) {
    FillEveryKind();
    const TBytes Bytes = Save(Store);
    TBytesStream Stream;
    Stream.Create(Bytes);
    // This overload is given no target and creates the component from the class name in the
    // stream. The cast yields null if something else was made, which the assertion stops before
    // the pointer is used.
    auto* Made = dynamic_cast<TMemTableDataKx*>(ReadComponentFromStream(Stream));
    ASSERT_NE(Made, nullptr);
    // Hands the new store to the fixture, which did not make it and would otherwise not free it.
    Others.push_back(Made);
    EXPECT_EQ(Made->Name(), u"MemTableData");
    EXPECT_EQ(Made->RecordsList()->Count(), 2);
}

TEST_F(MemTableStreamKxTest, TruncatedStreamRaisesAndLeavesTheStoreAsItWas) {
    FillEveryKind();
    const TBytes Bytes = Save(Store);
    // Named as the stream's root, so the name plays no part in what is compared.
    TMemTableDataKx* Target = MakeStore(u"MemTableData");
    // The target's structure and record differ from those in the stream, so even a partly applied
    // read would change the saved bytes.
    Field<TMTStringDataFieldKx>(Target, u"Old");
    Append(Target, {Variant(u"before")});
    TMTDataStructKx* Struct = Target->DataStruct();
    const TBytes Before = Save(Target);

    // Tries each length from 0 up to one byte short of the whole; the full length is excluded
    // because it would load. A cut may fall inside a name, a length or a value, and must raise the
    // same exception class wherever it falls.
    for (std::size_t Cut = 0; Cut < Bytes.size(); ++Cut) {
        SCOPED_TRACE(Cut);
        const TBytes Truncated(Bytes.begin(), Bytes.begin() + static_cast<std::ptrdiff_t>(Cut));
        EXPECT_THROW(Load(Truncated, Target), EReadError);
        // Asserted, not expected: the same target serves the next cut, so once it has been damaged
        // the later results would mean nothing.
        ASSERT_EQ(Save(Target), Before);
    }
    // A structure that was rebuilt with the same fields would save to the same bytes; the pointer
    // shows that the old object was never replaced.
    EXPECT_EQ(Target->DataStruct(), Struct);
}

// The stream of a store whose field definition "Name" lists a component of class Class among its
// own children; cut short right after that component when Truncated.
TBytes StoreWithComponentInAField(const String& Class, bool Truncated) {
    // A component is written as class name, object name, properties, list end, children, list end.
    // The two outer components and the field leave their child lists open, so that the next
    // component becomes a child of the one before it.
    TBytesStream Stream;
    TWriter Writer(Stream);
    Writer.WriteSignature();
    for (const char16_t* Header : {u"TMemTableDataKx", u"MemTableData", u"TMTDataStructKx", u"DataStruct"}) {
        Writer.WriteStr(Header);
        // Class names start with T and object names do not, so the list end follows only an object
        // name, where the property list would begin.
        if (Header[0] != u'T') {
            Writer.WriteListEnd(); // no properties
        }
    }
    Writer.WriteStr(u"TMTStringDataFieldKx");
    Writer.WriteStr(u"Name");
    Writer.WritePropName(u"FieldName");
    Writer.WriteString(u"Name");
    // Ends the properties of the field only. What is written next falls into its list of children,
    // the place where Class must not appear.
    Writer.WriteListEnd();
    Writer.WriteStr(Class);
    Writer.WriteStr(u"Inner");
    // The first end closes the empty properties of the inner component, the second its empty
    // children. The truncated form stops here, with three lists still open.
    Writer.WriteListEnd();
    Writer.WriteListEnd();
    if (!Truncated) {
        for (int Level = 0; Level < 3; ++Level) {
            Writer.WriteListEnd(); // the children of the field, the structure and the store
        }
    }
    return Stream.Bytes();
}

// A structure listed inside a field definition used to make the reader clear the store's
// structure, freeing the field being read, which the reader then touched when the stream failed.
// The structure and the records list are the store's own only as its direct children; anywhere
// else they are a format error, raised before anything is freed.
TEST_F(MemTableStreamKxTest, StructureOrRecordsListInsideAFieldIsAFormatError) {
    Field<TMTStringDataFieldKx>(Store, u"Old");
    Append(Store, {Variant(u"before")});
    TMTDataStructKx* Struct = Store->DataStruct();
    const TBytes Before = Save(Store);
    for (const char16_t* Class : {u"TMTDataStructKx", u"TRecordsListKx"}) {
        // Both forms must give the same message. In the cut stream this shows that the component
        // is refused when it is met, before the reader runs into the missing end.
        for (const bool Truncated : {true, false}) {
            SCOPED_TRACE(Utf16ToUtf8(Class) + (Truncated ? " in a cut stream" : " in a whole stream"));
            try {
                Load(StoreWithComponentInAField(Class, Truncated), Store);
                ADD_FAILURE() << "nothing raised";
            } catch (const EReadError& E) {
                EXPECT_EQ(E.Message(), u"Invalid stream format");
            }
            EXPECT_EQ(Store->DataStruct(), Struct);
            EXPECT_EQ(Save(Store), Before);
        }
    }
}

// The stream's records are read against the target's own structure (the stream carries none), so
// a structure that does not fit them is a corrupt "Data" value.
TEST_F(MemTableStreamKxTest, DataThatDoesNotFitTheStructureRaisesAndChangesNothing) {
    Field<TMTStringDataFieldKx>(Store, u"Name");
    Field<TMTBlobDataFieldKx>(Store, u"Picture");
    Append(Store, {Variant(u"a"), VarArrayFromBytes(TBytes{1, 2})});
    Store->SetStoreStructInStream(false);
    const TBytes Bytes = Save(Store);

    struct Case {
        const char* What;
        std::function<void(TMemTableDataKx*)> Build;
    };
    // Each record in the stream holds two values, a text and a byte block. The targets ask for
    // three values, for one, and for the two in reverse order, so that "a" meets the blob field.
    const Case Cases[] = {
        {"value list shorter than the structure",
         [this](TMemTableDataKx* T) {
             Field<TMTStringDataFieldKx>(T, u"Name");
             Field<TMTBlobDataFieldKx>(T, u"Picture");
             Field<TMTStringDataFieldKx>(T, u"Extra");
         }},
        {"value list longer than the structure",
         [this](TMemTableDataKx* T) { Field<TMTStringDataFieldKx>(T, u"Name"); }},
        {"text where a byte block belongs",
         [this](TMemTableDataKx* T) {
             Field<TMTBlobDataFieldKx>(T, u"Picture");
             Field<TMTStringDataFieldKx>(T, u"Name");
         }},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        TMemTableDataKx* Target = MakeStore(u"MemTableData");
        C.Build(Target);
        // An empty record gives the target something to lose; without it, a read that cleared the
        // records before failing would go unnoticed.
        TMemoryRecordKx* Rec = Target->RecordsList()->NewRecord();
        Rec->Post();
        const TBytes Before = Save(Target);
        try {
            Load(Bytes, Target);
            ADD_FAILURE() << "nothing raised";
        } catch (const EReadError& E) {
            // Only part of the message is compared, so further text around it does not matter.
            EXPECT_NE(E.Message().find(u"Invalid property value"), String::npos);
        }
        EXPECT_EQ(Save(Target), Before);
    }
}

// A stamp whose parts lay past their ranges (month 13, 24:00, a zone of 24 hours) was kept as it
// stood, though no date or comparison could be made of it; a date past 9999 became a stamp with a
// five-digit year, whose text the next read refused; a date before year 1 became a stamp with no
// date; a fourth digit after the seconds was cut, and the zone after it dropped. Each is refused
// on reading, naming the text, and the store stays as it was; the edges of the ranges still read
// and save the same.
TEST_F(MemTableStreamKxTest, AStampThatCannotBeHeldIsRefusedOnReading) {
    struct TCase {
        const char* What;
        Variant Stored;
        const char16_t* Error; // nullptr: read, and saved and read back the same
    };
    // The dates sit one day outside the range or exactly on its edge: EncodeDate(9999, 12, 31)
    // reads, and one day more is refused. The value 1e7 is a count of days from the end of 1899,
    // about 27379 years, hence year 29279.
    const TCase Cases[] = {
        {"month 13", Variant(u"2024-13-09T23:59:58+03:00"), u"'2024-13-09T23:59:58+03:00' is not a valid time stamp"},
        {"30 February", Variant(u"2024-02-30T10:00:00"), u"'2024-02-30T10:00:00' is not a valid time stamp"},
        {"year 0 with a date", Variant(u"0000-02-09T10:00:00"), u"'0000-02-09T10:00:00' is not a valid time stamp"},
        {"hour 24", Variant(u"2024-02-09T24:00:00"), u"'2024-02-09T24:00:00' is not a valid time stamp"},
        {"minute 60", Variant(u"2024-02-09T23:60:00"), u"'2024-02-09T23:60:00' is not a valid time stamp"},
        {"second 60", Variant(u"2024-02-09T23:59:60"), u"'2024-02-09T23:59:60' is not a valid time stamp"},
        {"four digits after the seconds", Variant(u"2024-02-09T23:59:58.9999+03:00"),
         u"'2024-02-09T23:59:58.9999+03:00' is not a valid time stamp"},
        {"zone hour 24", Variant(u"2024-02-09T23:59:58+24:00"),
         u"'2024-02-09T23:59:58+24:00' is not a valid time stamp"},
        {"zone minute 60", Variant(u"2024-02-09T23:59:58-03:60"),
         u"'2024-02-09T23:59:58-03:60' is not a valid time stamp"},
        {"a date past 9999", VarFromDateTime(EncodeDate(9999, 12, 31) + 1), u"Invalid SQL date/time values"},
        {"a date in year 29279", VarFromDateTime(1e7), u"Invalid SQL date/time values"},
        {"a date before year 1", VarFromDateTime(EncodeDate(1, 1, 1) - 1), u"Invalid SQL date/time values"},
        {"the first instant", Variant(u"0001-01-01T00:00:00"), nullptr},
        {"the last instant", Variant(u"9999-12-31T23:59:59.999-23:59"), nullptr},
        {"the last day as a date", VarFromDateTime(EncodeDate(9999, 12, 31)), nullptr},
        {"the first day as a date", VarFromDateTime(EncodeDate(1, 1, 1)), nullptr},
        {"a time with no date", Variant(u"0000-00-00T12:00:00"), nullptr},
        {"29 February", Variant(u"2024-02-29T23:59:58.5+23:59"), nullptr},
    };
    // The cases run against both kinds of field, so the ranges of the zone are enforced even where
    // the field is not declared to hold one.
    for (const bool WithZone : {false, true}) {
        for (const TCase& Case : Cases) {
            SCOPED_TRACE(std::string(Case.What) + (WithZone ? ", with zone" : ""));
            TMemTableDataKx* From = MakeStore();
            // A variant field keeps text and dates as given, so a malformed stamp can get into a
            // stream; the check under test is the one made when the time stamp field of the target
            // reads it.
            Field<TMTVariantDataFieldKx>(From, u"When");
            Append(From, {Case.Stored});
            From->SetStoreStructInStream(false);
            const auto MakeTarget = [&] {
                TMemTableDataKx* Made = MakeStore(u"MemTableData");
                Made->SetStoreStructInStream(false);
                auto* When = Field<TMTSQLTimeStampDataFieldKx>(Made, u"When");
                if (WithZone) {
                    When->SetSQLTimeStampDataFieldType(fdtTimeStampOffsetKx);
                }
                return Made;
            };
            TMemTableDataKx* Target = MakeTarget();
            const TBytes Before = Save(Target);
            if (Case.Error != nullptr) {
                try {
                    Load(Save(From), Target);
                    ADD_FAILURE() << "nothing raised";
                } catch (const Exception& E) {
                    EXPECT_NE(E.Message().find(Case.Error), String::npos) << Utf16ToUtf8(E.Message());
                }
                EXPECT_EQ(Save(Target), Before);
                continue;
            }
            Load(Save(From), Target);
            // The comparison starts from the target's own bytes and not from those of From, where
            // the value may have been an ordinary date or a differently written text. From here
            // on, saving and reading must change nothing.
            const TBytes Read = Save(Target);
            TMemTableDataKx* Again = MakeTarget();
            Load(Read, Again);
            EXPECT_EQ(Save(Again), Read);
            // Equal bytes alone would not show that the stored value can be compared, so the two
            // stamps are also put through a variant comparison.
            EXPECT_EQ(VarCompareValue(Value(Again, 0, 0), Value(Target, 0, 0)), TVariantRelationship::vrEqual);
        }
    }
}

TEST_F(MemTableStreamKxTest, DuplicateKeysForAUniqueIndexAreRefusedBeforeTheStoreChanges) {
    Field<TMTStringDataFieldKx>(Store, u"Name");
    Append(Store, {Variant(u"same")});
    Append(Store, {Variant(u"same")});
    Store->SetStoreStructInStream(false);
    const TBytes Bytes = Save(Store);

    TMemTableDataKx* Target = MakeStore();
    Field<TMTStringDataFieldKx>(Target, u"Name");
    Append(Target, {Variant(u"kept")});
    // The index accepts "kept" beside "same", so the refusal can only come from the two equal keys
    // within the stream itself.
    TMTIndexKx* Index = Target->RecordsList()->Indexes()->Add();
    Index->SetFields(u"Name");
    Index->SetUnical(true);
    Index->SetActive(true);

    // The exception is a database error and not EReadError: the stream is well formed, and it is
    // the index that objects to its contents.
    EXPECT_THROW(Load(Bytes, Target), EDatabaseError);
    ASSERT_EQ(Target->RecordsList()->Count(), 1);
    EXPECT_EQ(Value(Target, 0, 0).AsString(), u"kept");
    // Shows that the index still agrees with the one record left, with no trace of the refused
    // keys.
    EXPECT_NO_THROW(Index->CheckInvariants());
}

TEST_F(MemTableStreamKxTest, UnassignedValueCannotBeWritten) {
    Field<TMTStringDataFieldKx>(Store, u"Name");
    TMemoryRecordKx* Rec = Store->RecordsList()->NewRecord();
    // Unassigned is not Null: a Null value has a form in the stream, while an unassigned one has
    // none. Post accepts the record, so the problem surfaces only when the store is saved.
    Rec->SetDataValue(0, dvvValueKx, Unassigned());
    Rec->Post();
    try {
        Save(Store);
        ADD_FAILURE() << "nothing raised";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), u"\"TMemoryRecordKx.WriteData\" - Invalid variant type - varEmpty");
    }
}

} // namespace
} // namespace kx
