// DBGridKxImportKXDBIFTest.cpp: the interchange stream read into a grid: typed values, Null, the
// column without a field, surplus values, and truncated or hostile streams.
#include "gridservices/DBGridKxImportKXDBIF.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FloatUtils.h"
#include "tests/gridservices/GridServicesTestSupport.h"

namespace kx::test {
namespace {

using namespace std::string_literals;

// Builds a stream: the head for Columns columns, then the values as given.
class TKXDBIFBytes {
public:
    explicit TKXDBIFBytes(std::int32_t Columns) {
        Put("KXDBIF");
        Bytes.push_back(0);
        Bytes.push_back(1);
        Int(Columns);
        for (std::int32_t I = 0; I < Columns && I < 16; ++I) {
            Bytes.push_back(1);
            Bytes.push_back(0);
        }
    }
    TKXDBIFBytes& Int(std::int32_t V) {
        for (int I = 0; I < 4; ++I) {
            Bytes.push_back(static_cast<Byte>(static_cast<std::uint32_t>(V) >> (8 * I)));
        }
        return *this;
    }
    TKXDBIFBytes& Tag(Byte T) {
        Bytes.push_back(T);
        return *this;
    }
    TKXDBIFBytes& Integer(std::int32_t V) { return Tag(3).Int(V); }
    TKXDBIFBytes& Wide(const String& S) {
        Tag(7).Int(static_cast<std::int32_t>(S.size() * 2));
        for (Char C : S) {
            Bytes.push_back(static_cast<Byte>(C & 0xFF));
            Bytes.push_back(static_cast<Byte>(C >> 8));
        }
        return *this;
    }
    TKXDBIFBytes& Double(double V) {
        Tag(4);
        const auto* Raw = reinterpret_cast<const Byte*>(&V);
        Bytes.insert(Bytes.end(), Raw, Raw + sizeof V);
        return *this;
    }
    TKXDBIFBytes& Put(const std::string& Raw) {
        Bytes.insert(Bytes.end(), Raw.begin(), Raw.end());
        return *this;
    }
    TBytes Bytes;
};

class GridImportKXDBIFTest : public GridServicesFixture {
protected:
    void PasteKXDBIF(const TBytes& Bytes) {
        TOwnedPtr<TBytesStream> Stream(New<TBytesStream>(Bytes));
        ImportGridFromStream(TDBGridKxImportAsKXDBIF::StaticClass(), Grid, *Stream, false);
    }
};

// Id, Name, Code of two rows: typed values, Null, a tag-1 value that leaves its cell, and a third
// row beyond the covered records appended.
TEST_F(GridImportKXDBIFTest, TypedValuesNullAndNoValue) {
    Go(4);
    Grid->SetSelectedIndex(0);
    PasteKXDBIF(TKXDBIFBytes(3)
                    .Integer(7)
                    .Wide(u"щётка")
                    .Tag(2)
                    .Integer(8)
                    .Tag(1)
                    .Integer(-3)
                    .Integer(9)
                    .Wide(u"x")
                    .Tag(5)
                    .Int(2)
                    .Put("12")
                    .Tag(0)
                    .Bytes);
    EXPECT_EQ(Dump(), "1 Ann 10|2 Bob 20|3 Cid 30|7 щётка ~|8 Eve -3|9 x 12");
    EXPECT_EQ(Table->State(), dsBrowse);
}

// A head of three columns pasted onto the last two columns: three values per row, the third
// dropped.
TEST_F(GridImportKXDBIFTest, SurplusValuesOfARowAreDropped) {
    Go(1);
    Grid->SetSelectedIndex(1);
    PasteKXDBIF(TKXDBIFBytes(3).Wide(u"a").Integer(1).Integer(100).Wide(u"b").Integer(2).Integer(200).Tag(0).Bytes);
    EXPECT_EQ(Dump(), "1 a 1|2 b 2|3 Cid 30|4 Dan 40|5 Eve 50");
}

// Regression: a number copied from a Float cell and pasted on a string column was stored as its
// text of 15 digits, so 0.30000000000000004 became "0,3" and a third lost its last two digits. The
// string holds the number's every digit: it reads back as the very number copied.
TEST_F(GridImportKXDBIFTest, ANumberPastedOnAStringColumnKeepsEveryDigit) {
    for (const double Value : {0.1 + 0.2, 1.0 / 3, 9007199254740992.0, 0.5}) {
        SCOPED_TRACE(Value);
        Go(1);
        Grid->SetSelectedIndex(1);
        PasteKXDBIF(TKXDBIFBytes(1).Double(Value).Tag(0).Bytes);
        const String Stored = Table->FieldByName(u"Name")->AsString();
        EXPECT_EQ(StrToFloat(Stored), Value) << Utf8(Stored);
    }
}

struct BrokenKXDBIFCase {
    const char* What;
    TBytes Bytes;
    const char* Error;
    const char* Expected;
};

// Truncated and hostile streams: each gives its message; the rows read whole before the break are
// stored, a row broken off in its middle leaves its record as it was, and nothing is allocated for
// a length the stream cannot hold.
TEST_F(GridImportKXDBIFTest, BrokenStreamsGiveTheFormatError) {
    const std::string Bad = "TDBGridKxImportAsKXDBIF.ReadPrefix: Неверный формат KXDBIF";
    const std::string Row1 = "1 a 1|2 Bob 20|3 Cid 30|4 Dan 40|5 Eve 50";
    const BrokenKXDBIFCase Cases[] = {
        {"no values after the head", TKXDBIFBytes(2).Bytes, Bad.c_str(), FivePeople.c_str()},
        {"a short head", TBytes{'K', 'X', 'D', 'B', 'I', 'F', 0, 1, 2}, Bad.c_str(), FivePeople.c_str()},
        {"a wrong signature",
         [] {
             TBytes B = TKXDBIFBytes(1).Integer(1).Tag(0).Bytes;
             B[5] = 'X';
             return B;
         }(),
         Bad.c_str(), FivePeople.c_str()},
        {"a negative column count", TKXDBIFBytes(-1).Tag(0).Bytes, Bad.c_str(), FivePeople.c_str()},
        {"a column count past the names", TKXDBIFBytes(0x7FFFFFFF).Bytes, Bad.c_str(), FivePeople.c_str()},
        {"values without columns", TKXDBIFBytes(0).Integer(1).Tag(0).Bytes, Bad.c_str(), FivePeople.c_str()},
        {"a short integer in the middle of the first row", TKXDBIFBytes(2).Wide(u"a").Tag(3).Put("\x05\x00"s).Bytes,
         Bad.c_str(), FivePeople.c_str()},
        {"a short integer in the middle of the second row",
         TKXDBIFBytes(2).Wide(u"a").Integer(1).Wide(u"b").Tag(3).Put("\x05\x00"s).Bytes, Bad.c_str(), Row1.c_str()},
        {"a length past the end", TKXDBIFBytes(2).Wide(u"a").Integer(1).Tag(5).Int(16).Put("b").Bytes, Bad.c_str(),
         Row1.c_str()},
        {"a length of 2^31-1", TKXDBIFBytes(2).Wide(u"a").Integer(1).Tag(6).Int(0x7FFFFFFF).Put("b").Bytes, Bad.c_str(),
         Row1.c_str()},
        {"a negative length", TKXDBIFBytes(2).Wide(u"a").Integer(1).Tag(5).Int(-2).Put("bb").Bytes, Bad.c_str(),
         Row1.c_str()},
        {"an odd UTF-16 length",
         TKXDBIFBytes(2).Wide(u"a").Integer(1).Tag(7).Int(3).Put("b\0c"s).Integer(2).Tag(0).Bytes, Bad.c_str(),
         Row1.c_str()},
        {"tag 11", TKXDBIFBytes(2).Wide(u"a").Integer(1).Tag(11).Bytes,
         "ReadValueFromKXDBIFStream: Unixpected value type: 11", Row1.c_str()},
        // 01.02.2023 12:00:00.000, a zone of +24:00 and of +03:60, a payload one byte short.
        {"a zone past the day",
         TKXDBIFBytes(2)
             .Wide(u"a")
             .Integer(1)
             .Tag(9)
             .Int(20)
             .Put("\xE7\x07\x02\x00\x01\x00\x0C\x00\x00\x00\x00\x00"
                  "\x00\x00\x00\x00\x18\x00\x00\x00"s)
             .Bytes,
         Bad.c_str(), Row1.c_str()},
        {"a zone's minutes past the hour",
         TKXDBIFBytes(2)
             .Wide(u"a")
             .Integer(1)
             .Tag(9)
             .Int(20)
             .Put("\xE7\x07\x02\x00\x01\x00\x0C\x00\x00\x00\x00\x00"
                  "\x00\x00\x00\x00\x03\x00\x3C\x00"s)
             .Bytes,
         Bad.c_str(), Row1.c_str()},
        {"a short time stamp",
         TKXDBIFBytes(2)
             .Wide(u"a")
             .Integer(1)
             .Tag(9)
             .Int(19)
             .Put("\xE7\x07\x02\x00\x01\x00\x0C\x00\x00\x00\x00\x00"
                  "\x00\x00\x00\x00\x03\x00\x00"s)
             .Bytes,
         Bad.c_str(), Row1.c_str()},
        {"an end tag among the keys", TKXDBIFBytes(2).Wide(u"a").Integer(1).Tag(10).Int(2).Put("\x02\x00"s).Bytes,
         Bad.c_str(), Row1.c_str()},
        {"keys within keys",
         TKXDBIFBytes(2).Wide(u"a").Integer(1).Tag(10).Int(6).Put("\x0A\x01\x00\x00\x00\x02"s).Bytes, Bad.c_str(),
         Row1.c_str()},
        {"a key past the keys' length",
         TKXDBIFBytes(2).Wide(u"a").Integer(1).Tag(10).Int(2).Put("\x03\x01\x00\x00\x00"s).Integer(2).Tag(0).Bytes,
         Bad.c_str(), Row1.c_str()},
        {"a decimal that is no number", TKXDBIFBytes(2).Wide(u"a").Integer(1).Tag(8).Int(3).Put("1e5").Bytes,
         Bad.c_str(), Row1.c_str()},
        {"the end tag missing after the last row", TKXDBIFBytes(2).Wide(u"a").Integer(1).Bytes, Bad.c_str(),
         Row1.c_str()},
    };
    for (const BrokenKXDBIFCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        FillPeople();
        Go(1);
        Grid->SetSelectedIndex(1);
        try {
            PasteKXDBIF(Case.Bytes);
            ADD_FAILURE() << "no error";
        } catch (const Exception& E) {
            EXPECT_EQ(Utf8(E.Message()), Case.Error);
        }
        EXPECT_EQ(Table->State(), dsBrowse);
        EXPECT_FALSE(Table->ControlsDisabled());
        EXPECT_EQ(CurrentId(), 1);
        EXPECT_EQ(Dump(), Case.Expected);
    }
}

} // namespace
} // namespace kx::test
