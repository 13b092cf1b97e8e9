// BlobStreamKxTest.cpp: blob, memo and wide-memo fields written and read through the table's blob
// streams, with Null and empty values kept apart and the refusals of writing streams.
#include "memtable/BlobStreamKx.h"

#include "MemTableKxTestSupport.h"
#include "memtable/MTDataStructKx.h"
#include "memtable/MemTableKx.h"
#include "platform/classes/Stream.h"
#include "platform/db/Field.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace kx {
namespace {

using test::AddInteger;
using test::MakeTable;
using test::MessageOf;

using TStreamPtr = TOwnedPtr<TStream>;

std::string ReadAll(TStream& Stream) {
    std::string Bytes(static_cast<std::size_t>(Stream.Size()), '\0');
    Stream.SetPosition(0);
    if (!Bytes.empty()) {
        Stream.ReadBuffer(Bytes.data(), static_cast<Int64>(Bytes.size()));
    }
    return Bytes;
}

class BlobStreamKxTest : public ::testing::Test {
protected:
    void SetUp() override {
        Table = MakeTable(u"Blobs");
        AddInteger(Table, u"Id");
        AddBlob(u"Memo", ftMemo);
        AddBlob(u"Wide", ftWideMemo);
        AddBlob(u"Data", ftBlob);
        Table->Open();
        Table->Append();
        Table->FieldByName(u"Id")->SetAsInteger(1);
        Table->Post();
    }
    void TearDown() override { Table->Free(); }

    void AddBlob(const String& Name, TFieldType Type) {
        auto* Field = Table->MemTableData()->DataStruct()->CreateField<TMTBlobDataFieldKx>();
        Field->SetFieldName(Name);
        Field->SetBlobType(Type);
    }
    TStreamPtr Open(const String& FieldName, TBlobStreamMode Mode) {
        return TStreamPtr(Table->CreateBlobStream(Table->FieldByName(FieldName), Mode));
    }
    void WriteThroughStream(const String& FieldName, const std::string& Bytes) {
        Table->Edit();
        {
            TStreamPtr Stream = Open(FieldName, bmWrite);
            if (!Bytes.empty()) {
                Stream->WriteBuffer(Bytes.data(), static_cast<Int64>(Bytes.size()));
            }
        }
        Table->Post();
    }

    TMemTableKx* Table = nullptr;
};

TEST_F(BlobStreamKxTest, BytesWrittenThroughAStreamReadBackThroughAStreamAndTheField) {
    struct Case {
        const char16_t* Field;
        std::string Bytes;
        String Text; // the field's text afterwards
    };
    const std::string WideBytes("H\0i\0", 4);
    const Case Cases[] = {
        {u"Memo", "line 1\r\nline 2", u"line 1\r\nline 2"},
        {u"Wide", WideBytes, u"Hi"},
        {u"Data", std::string("\x00\x01\xFF", 3), String()},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(test::Utf8(C.Field));
        WriteThroughStream(C.Field, C.Bytes);
        TStreamPtr Stream = Open(C.Field, bmRead);
        EXPECT_EQ(ReadAll(*Stream), C.Bytes);
        EXPECT_FALSE(Table->FieldByName(C.Field)->IsNull());
        if (!C.Text.empty()) {
            EXPECT_EQ(Table->FieldByName(C.Field)->AsString(), C.Text);
        }
    }
    // The wide memo holds UTF-16 text, not 8-bit text.
    EXPECT_TRUE(VarIsStr(Table->FieldByName(u"Wide")->AsVariant()));
    EXPECT_NE(Table->FieldByName(u"Wide")->AsVariant().VarType(), varString);
}

TEST_F(BlobStreamKxTest, NullAndEmptyValuesStayApart) {
    // A Null value opens as an empty stream and, only read, stays Null.
    {
        TStreamPtr Stream = Open(u"Memo", bmRead);
        EXPECT_EQ(Stream->Size(), 0);
    }
    EXPECT_TRUE(Table->FieldByName(u"Memo")->IsNull());

    // An empty value opens as an empty stream too, and a read-write stream only read keeps it empty.
    Table->Edit();
    Table->FieldByName(u"Memo")->SetAsString(u"");
    Table->Post();
    ASSERT_FALSE(Table->FieldByName(u"Memo")->IsNull());
    Table->Edit();
    {
        TStreamPtr Stream = Open(u"Memo", bmReadWrite);
        EXPECT_EQ(Stream->Size(), 0);
        EXPECT_FALSE(static_cast<TMemBlobStreamKx*>(Stream.get())->Modified());
    }
    Table->Post();
    EXPECT_FALSE(Table->FieldByName(u"Memo")->IsNull());

    // A stream opened for writing starts empty and stores an empty value, not Null, even unwritten.
    Table->Edit();
    Table->FieldByName(u"Data")->SetAsString(u"old");
    Table->Post();
    WriteThroughStream(u"Data", "");
    EXPECT_FALSE(Table->FieldByName(u"Data")->IsNull());
    EXPECT_TRUE(Table->FieldByName(u"Data")->AsBytes().empty());
}

TEST_F(BlobStreamKxTest, ReadWriteStreamStartsWithTheValueAndStoresOnlyWhenFreed) {
    WriteThroughStream(u"Memo", "abc");
    Table->Edit();
    {
        TStreamPtr Stream = Open(u"Memo", bmReadWrite);
        Stream->Seek(0, soEnd);
        Stream->WriteBuffer("def", 3);
        // Nothing reaches the row while the stream lives.
        EXPECT_EQ(Table->FieldByName(u"Memo")->AsString(), u"abc");
    }
    EXPECT_EQ(Table->FieldByName(u"Memo")->AsString(), u"abcdef");
    Table->Cancel();
    EXPECT_EQ(Table->FieldByName(u"Memo")->AsString(), u"abc");
}

TEST_F(BlobStreamKxTest, WritingStreamsAreRefusedOutsideEditingAndOnReadOnlyFields) {
    // Dataset errors name the table, as the platform's do.
    EXPECT_EQ(MessageOf([&] { Open(u"Memo", bmWrite); }), u"Blobs: Dataset not in edit or insert mode");
    EXPECT_EQ(MessageOf([&] { Open(u"Memo", bmReadWrite); }), u"Blobs: Dataset not in edit or insert mode");
    Table->FieldByName(u"Memo")->SetReadOnly(true);
    Table->Edit();
    EXPECT_EQ(MessageOf([&] { Open(u"Memo", bmWrite); }), u"Blobs: Field 'Memo' cannot be modified");
    Table->Cancel();
    // Reading is always allowed.
    EXPECT_EQ(MessageOf([&] { Open(u"Memo", bmRead); }), u"(nothing raised)");
}

} // namespace
} // namespace kx
