// FieldTextKxTest.cpp: the one check on a text a box or cell writes to its field, over every kind
// of string field with a size (plain and fixed-char, 8-bit and wide, GUID): a text the field would cut or
// turn into "?" is refused, through the check and through a box, and the field keeps its value.
#include "EditorsTestSupport.h"

#include "editors/FieldTextKx.h"
#include "editors/NumberTextKx.h"
#include "memtable/MTDataStructKx.h"
#include "memtable/MemTableKx.h"
#include "platform/db/DBConsts.h"
#include "platform/db/FieldTypes.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/FloatUtils.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SqlTimeStamp.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/StdEdit.h"
#include "platform/ui/WinApi.h"
#include "tests/support/PropertySeeds.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string_view>
#include <vector>

namespace kx::test {
namespace {

using namespace std::string_view_literals;

class FieldTextKxTest : public EditorsFixture {
protected:
    void SetUp() override {
        EditorsFixture::SetUp();
        Strings = New<TMemTableKx>(nullptr);
        TMTDataStructKx* Struct = Strings->MemTableData()->DataStruct();
        for (const auto& [Name, Type] : Kinds) {
            auto* Field = Struct->CreateField<TMTStringDataFieldKx>();
            Field->SetFieldName(Name);
            Field->SetStringDataType(Type);
            // A GUID column keeps its own size.
            if (Type != fdtGuidKx) {
                Field->SetSize(6);
            }
        }
        Strings->Open();
        Strings->Append();
        Strings->Post();
        StringSource = New<TDataSource>(nullptr);
        StringSource->SetDataSet(Strings);
    }
    void TearDown() override {
        StringSource->Free();
        Strings->Free();
        EditorsFixture::TearDown();
    }

    static constexpr std::pair<const char16_t*, TStringDataFieldTypesKx> Kinds[] = {
        {u"Ansi", fdtStringKx},     {u"Wide", fdtWideStringKx},
        {u"Fixed", fdtFixedCharKx}, {u"FixedWide", fdtFixedWideCharKx},
        {u"Guid", fdtGuidKx},
    };

    TMemTableKx* Strings = nullptr;
    TDataSource* StringSource = nullptr;
};

// Regression: the check measured only plain and wide string fields against their size and asked
// only plain 8-bit ones for their characters, so a GUID field (8-bit, 38) stored a pasted text of 39
// cut to 38 and "é" as "?", without a beep. Every string kind with a size, fixed-char ones among
// them, is asked, through the check and through a box.
TEST_F(FieldTextKxTest, ATextEveryStringKindWouldChangeIsRefused) {
    const struct {
        const char16_t* Field;
        const char16_t* Text;
        bool Held;
    } Cases[] = {
        {u"Ansi", u"abcdefgh", false},
        {u"Ansi", u"a\u4E2Db", false},
        {u"Ansi", u"abcdef", true},
        {u"Wide", u"abcdefgh", false},
        {u"Wide", u"a\u4E2Db", true},
        {u"Fixed", u"abcdefgh", false},
        {u"Fixed", u"a\u4E2Db", false},
        {u"Fixed", u"abcdef", true},
        {u"FixedWide", u"abcdefgh", false},
        {u"FixedWide", u"a\u4E2Db", true},
        {u"FixedWide", u"abcdef", true},
        {u"Guid", u"{00000000-0000-0000-0000-0000000000001}", false},
        {u"Guid", u"{0000000\u00E9-0000-0000-0000-000000000000}", false},
        {u"Guid", u"{00000000-0000-0000-0000-000000000001}", true},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(String(C.Field) + u" " + C.Text));
        TField* Field = Strings->FieldByName(C.Field);
        EXPECT_EQ(FieldHoldsTextKx(Field, C.Text), C.Held);
        // Through a box: pasted over its whole text, then left.
        Strings->Edit();
        Field->SetAsString(u"old");
        Strings->Post();
        TDBEditKx* Box = PutBox(10);
        Box->SetDataSource(StringSource);
        Box->SetDataField(C.Field);
        TDBEditKx* Other = PutBox(60);
        Focus(Box);
        Box->SelectAll();
        Clipboard()->SetAsText(C.Text);
        const int Beeps = HeadlessBackend().BeepCount();
        Box->Perform(WM_PASTE, 0, 0);
        Focus(Other);
        if (Strings->State() != dsBrowse) {
            Strings->Post();
        }
        EXPECT_EQ(HeadlessBackend().BeepCount() != Beeps, !C.Held);
        EXPECT_EQ(Utf16ToUtf8(Field->AsString()), Utf16ToUtf8(C.Held ? String(C.Text) : String(u"old")));
        Box->Free();
        Other->Free();
    }
}

// A table with one field of every type for which the platform's registry names a field class and
// the table engine keeps values, named "F" and the type's number; one row, every field Null.
TMemTableKx* MakeRegistryTable() {
    TMemTableKx* Table = New<TMemTableKx>(nullptr);
    TMTDataStructKx* Struct = Table->MemTableData()->DataStruct();
    for (int T = 0; T <= static_cast<int>(ftSingle); ++T) {
        const TFieldType Type = static_cast<TFieldType>(T);
        // An interface holds no value a user gives; the engine keeps an Oracle time stamp as a plain one.
        if (DefaultFieldClass(Type) == nullptr || DataFieldClassForType(Type) == nullptr || Type == ftInterface ||
            Type == ftIDispatch || Type == ftOraTimeStamp) {
            continue;
        }
        TMTDataFieldKx* Field = Struct->CreateField(*DataFieldClassForType(Type));
        Field->AssignDataType(Type);
        Field->SetFieldName(u"F" + IntToStr(T));
    }
    Table->Open();
    Table->Append();
    Table->Post();
    return Table;
}

Variant Int64Value(Int64 Value) {
    return Variant(static_cast<long long>(Value));
}

struct THoldCase {
    TFieldType Type;
    Variant Value;
    const char16_t* Text; // the field's edit text after the write; nullptr: refused
};

// Where the expected texts come from (the editors' locale: "," before decimals): an integer field
// holds whole numbers within its type, a float field what its double reads back as, Currency and
// BCD four decimals (Currency in a double, whose steps near 9E14 are 0,125), a Single what its
// float reads back as, dates 01.01.0001 to 31.12.9999.
std::vector<THoldCase> HoldCases() {
    const double Third = 1.0 / 3.0;
    return {
        {ftInteger, Variant(2.5), nullptr},
        {ftInteger, Variant(-3.5), nullptr},
        {ftInteger, Variant(Third), nullptr},
        {ftInteger, Variant(String(u"2,5")), nullptr},
        {ftInteger, Variant(3.0), u"3"},
        {ftInteger, Variant(String(u" 42 ")), u"42"},
        {ftSmallint, Variant(2.5), nullptr},
        {ftWord, Variant(7), u"7"},
        {ftLargeint, Variant(2.5), nullptr},
        {ftLargeint, Variant(Third), nullptr},
        {ftLargeint, Int64Value(9007199254740993), u"9007199254740993"},
        {ftLargeint, Variant(1e17), u"100000000000000000"},
        {ftFloat, Variant(Third), u"0,3333333333333333"},
        {ftFloat, Int64Value(9007199254740993), nullptr},
        {ftFloat, Variant(Currency::FromScaled(1)), u"0,0001"},
        {ftExtended, Int64Value(9007199254740993), nullptr},
        {ftCurrency, Variant(Third), nullptr},
        {ftCurrency, Variant(Currency::FromScaled(9000000000000001234)), nullptr},
        {ftCurrency, Variant(2.5), u"2,5"},
        {ftSingle, Variant(16777217.0), nullptr},
        {ftSingle, Variant(Third), nullptr},
        {ftSingle, Variant(16777216.0), u"16777216"},
        {ftSingle, Variant(0.5), u"0,5"},
        {ftSingle, Variant(static_cast<double>(0.1f)), u"0,1"},
        {ftSingle, Variant(0.1), u"0,1"},
        {ftSingle, Variant(0.3), u"0,3"},
        {ftSingle, Variant(static_cast<double>(0.1f) + 1e-12), nullptr},
        {ftBCD, Variant(Third), nullptr},
        {ftBCD, Variant(0.125), u"0,125"},
        {ftBCD, Variant(Currency::FromScaled(-35000)), u"-3,5"},
        {ftBoolean, Variant(2), nullptr},
        {ftBoolean, Variant(1), u"True"},
        {ftBoolean, Variant(false), u"False"},
        {ftDate, Variant(1e7), nullptr},
        {ftDateTime, Variant(-700000.0), nullptr},
        {ftTimeStamp, Variant(1e7), nullptr},
        {ftMemo, Variant(String(u"a中b")), nullptr},
        {ftWideMemo, Variant(String(u"a中b")), u"(WIDEMEMO)"},
        {ftGuid, Variant(String(39, u'0')), nullptr},
        {ftVariant, Variant(2.5), u"2,5"},
        {ftInteger, Null(), u""},
    };
}

// The routine's verdict over the field classes of the platform's registry: a number is judged by
// its exact digits, so 2,5 and -3,5 in whole-number fields, 1/3 past Currency's and BCD's places,
// 16777217 in a Single and 2^53 + 1 in a double are refused with a beep, nothing written; what is
// taken reads back as given.
TEST_F(FieldTextKxTest, EveryFieldClassOfTheRegistryStoresAValueAsGivenOrBeeps) {
    TMemTableKx* Registry = MakeRegistryTable();
    for (const THoldCase& C : HoldCases()) {
        const String Name = u"F" + IntToStr(static_cast<int>(C.Type));
        SCOPED_TRACE(Utf16ToUtf8(Name + u" " + VarToStrSafe(C.Value)));
        TField* Field = Registry->FieldByName(Name);
        ASSERT_EQ(&Field->ClassType(), DefaultFieldClass(C.Type));
        EXPECT_EQ(FieldHoldsValueKx(Field, C.Value), C.Text != nullptr);
        Registry->Edit();
        const String Before = Field->Text();
        const int Beeps = HeadlessBackend().BeepCount();
        const String Raised = MessageOf([&] { WriteFieldValueKx(Field, C.Value); });
        EXPECT_EQ(HeadlessBackend().BeepCount() - Beeps, C.Text != nullptr ? 0 : 1);
        EXPECT_EQ(Utf16ToUtf8(Raised), C.Text != nullptr ? "(nothing raised)" : "Operation aborted");
        EXPECT_EQ(Utf16ToUtf8(Field->Text()), Utf16ToUtf8(C.Text != nullptr ? String(C.Text) : Before));
        Registry->Cancel();
    }
    Registry->Free();
}

// Random numbers of every kind a value carries: whole numbers of each integer type over their
// ranges and at the limits of 32 and 64 bits, doubles of any bit pattern (subnormal, huge), of two
// decimals, whole ones near 2^53, powers of ten, signed zeros, and singles.
std::vector<Variant> RandomNumberValues(std::mt19937_64& Random, int Count) {
    std::vector<Variant> Values = {
        Variant(0),
        Variant(-2147483647 - 1),
        Variant(2147483647),
        Variant(static_cast<long long>(2147483648LL)),
        Variant(static_cast<long long>(-2147483649LL)),
        Variant(std::numeric_limits<long long>::max()),
        Variant(std::numeric_limits<long long>::min()),
        Variant(0.0),
        Variant(-0.0),
        Variant(std::numeric_limits<double>::max()),
        Variant(-std::numeric_limits<double>::max()),
        Variant(std::numeric_limits<double>::min()),
        Variant(std::numeric_limits<double>::denorm_min()),
        Variant(9007199254740993.0),
        Variant(std::numeric_limits<double>::infinity()),
        Variant(std::numeric_limits<double>::quiet_NaN()),
    };
    std::uniform_int_distribution<int> Kind(0, 8);
    while (static_cast<int>(Values.size()) < Count) {
        const std::uint64_t Bits = Random();
        switch (Kind(Random)) {
        case 0:
            Values.emplace_back(static_cast<long long>(Bits));
            break;
        case 1:
            Values.emplace_back(static_cast<int>(static_cast<std::uint32_t>(Bits)));
            break;
        case 2:
            Values.push_back(VarAsType(Variant(static_cast<int>(Bits % 65536) - 32768), varSmallint));
            break;
        case 3: {
            double Number = 0;
            std::memcpy(&Number, &Bits, sizeof Number);
            Values.emplace_back(std::isfinite(Number) ? Number : 1.5);
            break;
        }
        case 4:
            Values.emplace_back(static_cast<double>(static_cast<long long>(Bits % 2000000001) - 1000000000) / 100);
            break;
        case 5:
            Values.emplace_back(9007199254740992.0 + static_cast<double>(Bits % 64) - 32);
            break;
        case 6:
            Values.emplace_back(std::pow(10.0, static_cast<double>(Bits % 617) - 308));
            break;
        case 7: {
            float Single = 0;
            const auto Half = static_cast<std::uint32_t>(Bits);
            std::memcpy(&Single, &Half, sizeof Single);
            Values.push_back(VarAsType(Variant(static_cast<double>(std::isfinite(Single) ? Single : 0.5f)), varSingle));
            break;
        }
        default:
            Values.emplace_back(static_cast<double>(Bits % 1000000) / 1000 - 500);
            break;
        }
    }
    return Values;
}

// The routine takes a whole number or a double without reading its exact text where the value and
// the field's class tell how that text reads. Over random values of every kind on every field
// class of the registry, a value is taken exactly when its exact text is (the number's own text, as
// the one reading reads it), and is stored as that text stores it.
TEST_F(FieldTextKxTest, ANumberValueIsJudgedAsItsExactTextIs) {
    std::mt19937_64 Random(PropertySeed(132));
    const std::vector<Variant> Values = RandomNumberValues(Random, 1500);
    TMemTableKx* Registry = MakeRegistryTable();
    int Shortcuts = 0;
    // Every digit a stored value holds.
    const auto ExactOf = [](const Variant& Stored) {
        return VarIsType(Stored, {varSingle, varDouble}) ? FloatToExactStr(Stored.AsDouble(), false, FormatSettings())
                                                         : VarToStrSafe(Stored);
    };
    for (int I = 0; I < Registry->FieldCount(); ++I) {
        TField* Field = Registry->Fields().Fields(I);
        if (dynamic_cast<TNumericField*>(Field) == nullptr) {
            continue;
        }
        for (std::size_t V = 0; V < Values.size(); ++V) {
            const Variant& Value = Values[V];
            const double Number = Value.AsDouble();
            const bool Single = dynamic_cast<TSingleField*>(Field) != nullptr && std::isfinite(Number) &&
                                std::fabs(Number) <= std::numeric_limits<float>::max() &&
                                static_cast<double>(static_cast<float>(Number)) == Number;
            const String Text = VarTypeIsInteger(VarType(Value)) ? IntToStr(Value.AsInt64())
                                : std::isfinite(Number) ? FloatToExactFixedStr(Number, Single, 0, FormatSettings())
                                                        : FloatToExactStr(Number, false, FormatSettings());
            SCOPED_TRACE(Utf16ToUtf8(Field->ClassName() + u" " + Text + u" of type " + IntToStr(VarType(Value))));
            ASSERT_EQ(FieldHoldsValueKx(Field, Value), FieldHoldsValueKx(Field, Variant(Text)));
            if (!FieldReadsNumberValue(*Field, Value)) {
                continue;
            }
            ++Shortcuts;
            const TNumberReadingKx Reading =
                ReadFieldNumberText(*Field, Text, FormatSettings(), FormatSettings().DecimalSeparator);
            EXPECT_TRUE(Reading.Read());
            EXPECT_EQ(Utf16ToUtf8(Reading.Text), Utf16ToUtf8(Text));
            // The writes are compared on a sample: each is cancelled.
            if (V % 8 != 0) {
                continue;
            }
            Registry->Edit();
            const String ByText = MessageOf([&] { WriteFieldTextKx(Field, Text); });
            const Variant StoredByText = Field->AsVariant();
            const String ByValue = MessageOf([&] { WriteFieldValueKx(Field, Value); });
            EXPECT_EQ(Utf16ToUtf8(ByValue), Utf16ToUtf8(ByText));
            EXPECT_EQ(VarType(Field->AsVariant()), VarType(StoredByText));
            EXPECT_EQ(Utf16ToUtf8(ExactOf(Field->AsVariant())), Utf16ToUtf8(ExactOf(StoredByText)));
            Registry->Cancel();
        }
    }
    EXPECT_GT(Shortcuts, 1000) << "values taken without reading their text";
    Registry->Free();
}

// Bytes given to a byte field as a text (bytes of the 8-bit code page) or as a value (an array of
// bytes): a fixed block (ftBytes) of 4 would keep the first 4 of 5 or 6, and a text's character the
// code page lacks would become "?"; those are refused with a beep and the field keeps its bytes.
// A block of varying length keeps every byte it is given, past its size too. What is taken reads
// back as given, at the limit too.
TEST_F(FieldTextKxTest, AByteFieldStoresBytesAsGivenOrBeeps) {
    TMemTableKx* Blocks = New<TMemTableKx>(nullptr);
    TMTDataStructKx* Struct = Blocks->MemTableData()->DataStruct();
    for (const auto& [Name, Type] : {std::pair{u"Fixed", fdtBytes}, std::pair{u"Var", fdtVarBytes}}) {
        auto* Field = Struct->CreateField<TMTVariantDataFieldKx>();
        Field->SetFieldName(Name);
        Field->SetVariantDataType(Type);
        Field->SetSize(4);
    }
    Blocks->Open();
    Blocks->Append();
    Blocks->Post();
    const auto BytesOf = [](std::string_view Text) { return TBytes(Text.begin(), Text.end()); };
    const struct {
        const char16_t* Field;
        std::string_view Given; // the bytes, in the 8-bit code page
        bool AsValue;           // an array of bytes, else their text
        bool Held;
        const char16_t* Text = nullptr; // a text given instead of the bytes'
    } Cases[] = {
        {u"Fixed", "abc", false, true},    {u"Fixed", "abcd", false, true},
        {u"Fixed", "abcde", false, false}, {u"Fixed", "\xC0\xE1\xE2\xE3\xE4\xE5", false, false},
        {u"Fixed", "abc", true, true},     {u"Fixed", "a\0c\xFF"sv, true, true},
        {u"Fixed", "abcdef", true, false}, {u"Fixed", "a\0cd\xFF"sv, true, false},
        {u"Var", "ab", false, true},       {u"Var", "\xC0\xE1\xE2\xE3", false, true},
        {u"Var", "abcdef", false, true},   {u"Var", "\xFF\0cd"sv, true, true},
        {u"Var", "abcde", true, true},     {u"Var", "a?b", false, false, u"a\u4E2Db"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(C.Field) + (C.AsValue ? " value of " : " text of ") + std::to_string(C.Given.size()));
        const AnsiString Given(C.Given);
        TField* Field = Blocks->FieldByName(C.Field);
        Blocks->Edit();
        Field->SetAsBytes(BytesOf("old"));
        const Variant Value = C.AsValue ? VarArrayFromBytes(BytesOf(Given))
                                        : Variant(C.Text != nullptr ? String(C.Text) : AnsiToString(Given));
        EXPECT_EQ(FieldHoldsValueKx(Field, Value), C.Held);
        const int Beeps = HeadlessBackend().BeepCount();
        const String Raised = MessageOf([&] {
            if (C.AsValue) {
                WriteFieldValueKx(Field, Value);
            } else {
                WriteFieldTextKx(Field, Value.AsString());
            }
        });
        EXPECT_EQ(Utf16ToUtf8(Raised), C.Held ? "(nothing raised)" : "Operation aborted");
        EXPECT_EQ(HeadlessBackend().BeepCount() - Beeps, C.Held ? 0 : 1);
        Blocks->Post();
        EXPECT_EQ(Field->AsBytes(), BytesOf(C.Held ? C.Given : "old"sv));
    }
    Blocks->Free();
}

// The moment a date or time field holds, to the millisecond; "Null" for none.
String MomentOf(const TField* Field) {
    return Field->IsNull() ? String(u"Null") : FormatDateTime(u"dd.mm.yyyy hh:nn:ss.zzz", Field->AsDateTime());
}

// The field of the registry table for Type, holding a moment of its kind.
TField* HeldMomentField(TMemTableKx* Registry, TFieldType Type) {
    TField* Field = Registry->FieldByName(u"F" + IntToStr(static_cast<int>(Type)));
    Field->SetAsDateTime(Type == ftDate   ? EncodeDate(2024, 3, 15)
                         : Type == ftTime ? EncodeTime(13, 45, 30, 0)
                                          : EncodeDateTime(2024, 3, 15, 13, 45, 30, 0));
    return Field;
}

struct TMomentCase {
    TFieldType Type;
    Variant Given;
    const char16_t* Stored;          // the moment held after the write; nullptr: refused with a beep
    const char16_t* Error = nullptr; // the field's own refusal instead, naming the text
};

// Writes C.Given to its field of Registry (a text by both routines, a value by the value one) and
// checks what the field holds and what the user was told.
void ExpectMomentWrite(TMemTableKx* Registry, const TMomentCase& C) {
    const bool Text = VarIsStr(C.Given);
    for (const bool ByText : Text ? std::vector<bool>{true, false} : std::vector<bool>{false}) {
        SCOPED_TRACE(ByText ? "WriteFieldTextKx" : "WriteFieldValueKx");
        Registry->Edit();
        TField* Field = HeldMomentField(Registry, C.Type);
        const String Before = MomentOf(Field);
        const int Beeps = HeadlessBackend().BeepCount();
        const String Raised = MessageOf([&] {
            if (ByText) {
                WriteFieldTextKx(Field, C.Given.AsString());
            } else {
                WriteFieldValueKx(Field, C.Given);
            }
        });
        const bool Beeped = C.Stored == nullptr && C.Error == nullptr;
        EXPECT_EQ(HeadlessBackend().BeepCount() - Beeps, Beeped ? 1 : 0);
        EXPECT_EQ(Utf16ToUtf8(Raised), C.Error != nullptr ? Utf16ToUtf8(C.Error)
                                       : Beeped           ? "Operation aborted"
                                                          : "(nothing raised)");
        EXPECT_EQ(Utf16ToUtf8(MomentOf(Field)), Utf16ToUtf8(C.Stored != nullptr ? String(C.Stored) : Before));
        EXPECT_EQ(FieldHoldsValueKx(Field, C.Given), C.Stored != nullptr);
        Registry->Cancel();
    }
}

// Regression: the routine asked of a date or time text only whether the platform's reading read it,
// and that reading took four digits of a year and the rest for an hour, and the digits after the
// seconds for a count of milliseconds: "01.01.10000" on a date-time field stored 01.01.1000,
// "31.12.99999" 31.12.9999 09:00, and "12:00:00,5" 12:00:00.005. The fields read the digits after
// the seconds as a fraction of a second, and a year outside 1-9999, a fraction finer than a
// millisecond or a part the field does not keep (a date field's time, a time field's date) is
// refused with a beep, nothing written. A time stamp names the text and the field it cannot read.
// A two-digit year was read into the platform's window (70 as 2070) where the date boxes read it
// into theirs (1970): the box refused a year it showed; both read it one way now.
TEST_F(FieldTextKxTest, ADateOrTimeTextIsStoredAsTheMomentItNamesOrRefused) {
    const String StampField = u"F" + IntToStr(static_cast<int>(ftTimeStamp));
    const String StampError = u"'abc' is not a valid date and time for field '" + StampField + u"'";
    const String StampControlError = u"'\x1F\x1F' is not a valid date and time for field '" + StampField + u"'";
    const TMomentCase Cases[] = {
        {ftDateTime, Variant(String(u"01.01.10000")), nullptr},
        {ftDateTime, Variant(String(u"31.12.99999")), nullptr},
        {ftDateTime, Variant(String(u"1.1.10000")), nullptr},
        {ftDateTime, Variant(String(u"01.01.0000")), nullptr},
        {ftTimeStamp, Variant(String(u"01.01.10000")), nullptr},
        {ftDate, Variant(String(u"01.01.10000")), nullptr},
        {ftDateTime, Variant(String(u"31.12.9999 23:59:59,999")), u"31.12.9999 23:59:59.999"},
        {ftDateTime, Variant(String(u"01.02.2023 12:00:00,5")), u"01.02.2023 12:00:00.500"},
        {ftDateTime, Variant(String(u"01.02.2023 12:00:00,05")), u"01.02.2023 12:00:00.050"},
        {ftDateTime, Variant(String(u"01.02.2023 12:00:00,50")), u"01.02.2023 12:00:00.500"},
        {ftDateTime, Variant(String(u"01.02.2023 12:00:00,1234")), nullptr},
        {ftDateTime, Variant(String(u"29.12.1899 06:00")), u"29.12.1899 06:00:00.000"},
        {ftTime, Variant(String(u"12:00:00,5")), u"30.12.1899 12:00:00.500"},
        {ftTime, Variant(String(u"01.02.2023")), nullptr},
        {ftTime, Variant(String(u"01.02.2023 08:00")), nullptr},
        {ftTimeStamp, Variant(String(u"01.02.2023 12:00:00,5")), u"01.02.2023 12:00:00.500"},
        {ftTimeStamp, Variant(String(u"01.02.2023 12:00:00,1230")), u"01.02.2023 12:00:00.123"},
        {ftTimeStamp, Variant(String(u"01.02.2023 12:00:00,0005")), nullptr},
        {ftDate, Variant(String(u"01.02.2023 12:00")), nullptr},
        {ftDate, Variant(String(u"01.02.2023 00:00:00")), u"01.02.2023 00:00:00.000"},
        // A two-digit year as the date boxes read it, 60 years back from the clock's 2024 and 39 on.
        {ftDate, Variant(String(u"3.1.70")), u"03.01.1970 00:00:00.000"},
        {ftDate, Variant(String(u"31.12.63")), u"31.12.2063 00:00:00.000"},
        {ftDateTime, Variant(String(u"1.1.64 10:00")), u"01.01.1964 10:00:00.000"},
        {ftDate, Variant(String(u"12:00")), nullptr, u"'12:00' is not a valid date"},
        {ftDateTime, Variant(String(u"abc")), nullptr, u"'abc' is not a valid date and time"},
        {ftTimeStamp, Variant(String(u"abc")), nullptr, StampError.c_str()},
        {ftDateTime, Variant(String(u" ")), u"Null"},
        // A text of control characters is no blank: the field's own conversion cleared the field.
        {ftDate, Variant(String(u"\x01")), nullptr, u"'\x01' is not a valid date"},
        {ftTime, Variant(String(u"\v")), nullptr, u"'\v' is not a valid time"},
        {ftDateTime, Variant(String(u"\f")), nullptr, u"'\f' is not a valid date and time"},
        {ftDateTime, Variant(String(u"\x1F\x1F")), nullptr, u"'\x1F\x1F' is not a valid date and time"},
        {ftTimeStamp, Variant(String(u"\x1F\x1F")), nullptr, StampControlError.c_str()},
        // The calendar's first day has its times: 01.01.0001 12:00 counts -693593,5.
        {ftDateTime, Variant(String(u"01.01.0001 12:00")), u"01.01.0001 12:00:00.000"},
        {ftTimeStamp, Variant(String(u"01.01.0001 00:00:00,001")), u"01.01.0001 00:00:00.001"},
        {ftTimeStamp, Variant(String(u"01.01.0001 23:59:59,999")), u"01.01.0001 23:59:59.999"},
    };
    TMemTableKx* Registry = MakeRegistryTable();
    for (const TMomentCase& C : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(Registry->FieldByName(u"F" + IntToStr(static_cast<int>(C.Type)))->ClassName() +
                                 u" \"" + C.Given.AsString() + u"\""));
        ExpectMomentWrite(Registry, C);
    }
    // A NUL, which no error text shows whole, is refused the same way.
    for (const TFieldType Type : {ftDate, ftTime, ftDateTime, ftTimeStamp}) {
        SCOPED_TRACE(static_cast<int>(Type));
        Registry->Edit();
        TField* Field = HeldMomentField(Registry, Type);
        const String Before = MomentOf(Field);
        EXPECT_FALSE(FieldHoldsValueKx(Field, Variant(String(1, u'\0'))));
        EXPECT_NE(MessageOf([&] { WriteFieldTextKx(Field, String(1, u'\0')); }), u"(nothing raised)");
        EXPECT_EQ(Utf16ToUtf8(MomentOf(Field)), Utf16ToUtf8(Before));
        Registry->Cancel();
    }
    Registry->Free();
}

// Regression: a value for a date or time field was asked only whether it lay in the calendar, and
// the field kept what it keeps of it: a date field the day of 45000,5, a time field the time of
// 45000,5 and 0,25 of -0,25, a time stamp the millisecond nearest a value between two. A moment is
// taken only when the field holds it whole; a time stamp's moment is judged as the value's own.
// A time stamp with a zone past the day (+24:00, 00:75) given a time stamp field was judged refused
// but handed to the field, which dropped the zone and stored the moment without a beep.
TEST_F(FieldTextKxTest, ADateOrTimeValueIsStoredWholeOrRefused) {
    const double HalfMillisecond = 0.5 / MSecsPerDay;
    TSQLTimeStampOffset Zoned = DateTimeToSQLTimeStampOffset(EncodeDateTime(2023, 2, 1, 12, 0, 0, 0));
    Zoned.TimeZoneHour = 3;
    TSQLTimeStampOffset PastTheDay = Zoned;
    PastTheDay.TimeZoneHour = 24;
    TSQLTimeStampOffset PastTheHour = Zoned;
    PastTheHour.TimeZoneHour = 0;
    PastTheHour.TimeZoneMinute = 75;
    const TMomentCase Cases[] = {
        {ftDate, Variant(45000.5), nullptr},
        {ftDate, Variant(1.0 / 3.0), nullptr},
        {ftDate, VarFromDateTime(45000.25), nullptr},
        {ftDate, VarSQLTimeStampCreate(EncodeDateTime(2023, 2, 1, 12, 0, 0, 0)), nullptr},
        {ftDate, Variant(45000.0), u"15.03.2023 00:00:00.000"},
        {ftDate, Variant(45000), u"15.03.2023 00:00:00.000"},
        {ftDate, VarSQLTimeStampCreate(EncodeDate(2023, 2, 1)), u"01.02.2023 00:00:00.000"},
        {ftTime, Variant(45000.5), nullptr},
        {ftTime, Variant(-0.25), nullptr},
        {ftTime, Variant(1.0), nullptr},
        {ftTime, Variant(0.25), u"30.12.1899 06:00:00.000"},
        {ftDateTime, Variant(45000.5), u"15.03.2023 12:00:00.000"},
        {ftDateTime, Variant(1e7), nullptr},
        {ftTimeStamp, Variant(45000.5 + HalfMillisecond), nullptr},
        {ftTimeStamp, Variant(45000.5), u"15.03.2023 12:00:00.000"},
        {ftTimeStamp, VarSQLTimeStampOffsetCreate(Zoned), nullptr},
        // A zone past the day names no moment on any field: the time stamp field dropped it unchecked.
        {ftTimeStamp, VarSQLTimeStampOffsetCreate(PastTheDay), nullptr},
        {ftTimeStamp, VarSQLTimeStampOffsetCreate(PastTheHour), nullptr},
        {ftDateTime, VarSQLTimeStampOffsetCreate(PastTheDay), nullptr},
        {ftDate, VarSQLTimeStampOffsetCreate(PastTheHour), nullptr},
        {ftTimeStampOffset, VarSQLTimeStampOffsetCreate(PastTheDay), nullptr},
        // Between two milliseconds a time or date-time field showed another moment: 0:00:00 of the
        // next day, 16.03.2023, 01.01.10000.
        {ftTime, Variant(0.99999999999), nullptr},
        {ftDateTime, Variant(45000.99999999999), nullptr},
        {ftDateTime, Variant(2958465.9999999995), nullptr},
        {ftDateTime, Variant(45000.5 + HalfMillisecond), nullptr},
        {ftTime, Variant(EncodeTime(23, 59, 59, 999)), u"30.12.1899 23:59:59.999"},
        {ftDateTime, Variant(2958465 + EncodeTime(23, 59, 59, 999)), u"31.12.9999 23:59:59.999"},
        {ftDateTime, Variant(-693593.5), u"01.01.0001 12:00:00.000"},
        {ftTimeStamp, Variant(-693593.5), u"01.01.0001 12:00:00.000"},
        {ftDateTime, Variant(-693594.0), nullptr},
    };
    TMemTableKx* Registry = MakeRegistryTable();
    for (const TMomentCase& C : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(Registry->FieldByName(u"F" + IntToStr(static_cast<int>(C.Type)))->ClassName() + u" " +
                                 VarToStrSafe(C.Given)));
        ExpectMomentWrite(Registry, C);
    }
    Registry->Free();
}

// Regression: where one separator serves dates and times, the moment reading took the start of
// "12.5.30,5" for a date, failed on the rest and called it no moment; the field's own reading then
// stored 12:05:30.005, the digits after the seconds read as milliseconds. The text is read as a time
// too, its fraction a fraction of a second.
TEST_F(FieldTextKxTest, WhereOneSeparatorServesDatesAndTimesATimeIsReadAsATime) {
    TFormatSettings Settings = FormatSettings();
    Settings.DateSeparator = u'.';
    Settings.TimeSeparator = u'.';
    Settings.ShortDateFormat = u"d.m.yyyy";
    Settings.LongTimeFormat = u"h.nn.ss";
    const TFormatSettingsScope Scope(Settings);
    const TMomentCase Cases[] = {
        // The locale's time separator shows the moment held too.
        {ftTime, Variant(String(u"12.5.30,5")), u"30.12.1899 12.05.30.500"},
        {ftDateTime, Variant(String(u"12.5.30,5")), u"30.12.1899 12.05.30.500"},
        {ftTime, Variant(String(u"12.5.30,0005")), nullptr},
        {ftDate, Variant(String(u"12.5.30,5")), nullptr, u"'12.5.30,5' is not a valid date"},
        {ftDateTime, Variant(String(u"12.5.2030")), u"12.05.2030 00.00.00.000"},
    };
    TMemTableKx* Registry = MakeRegistryTable();
    for (const TMomentCase& C : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(Registry->FieldByName(u"F" + IntToStr(static_cast<int>(C.Type)))->ClassName() +
                                 u" \"" + C.Given.AsString() + u"\""));
        ExpectMomentWrite(Registry, C);
    }
    Registry->Free();
}

// Regression: the platform's own data-aware edit, memo and check box wrote with the field's
// SetText and SetAsString, which cut a text to the field's size and turn a character its 8-bit
// code page lacks into "?": "abcdefgh" in a string of 6 stored "abcdef", "a中b" "a?b", a check box's
// "Checked" "Checke". They write through the one routine: a beep, and the post refused.
TEST_F(FieldTextKxTest, ThePlatformsOwnControlsWriteThroughTheRoutine) {
    const struct {
        const char16_t* Control;
        const char16_t* Field;
        const char16_t* Given;
        bool Held;
    } Cases[] = {
        {u"edit", u"Ansi", u"abcdefgh", false}, {u"edit", u"Ansi", u"a中b", false},
        {u"edit", u"Wide", u"a中b", true},      {u"memo", u"Ansi", u"abcdefgh", false},
        {u"memo", u"Fixed", u"a中b", false},    {u"memo", u"Wide", u"abcdef", true},
        {u"check", u"Wide", u"Checked", false}, {u"check", u"Ansi", u"On", true},
    };
    TForm* Host = New<TForm>(nullptr);
    Host->SetFormBorderStyle(bsNone);
    Host->SetBounds(40, 300, 320, 200);
    Host->Show();
    for (const auto& C : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(String(C.Control) + u" " + C.Field + u" " + C.Given));
        TField* Field = Strings->FieldByName(C.Field);
        Strings->Edit();
        Field->SetAsString(u"old");
        Strings->Post();
        TWinControl* Control = nullptr;
        if (String(C.Control) == u"edit") {
            auto* Edit = New<TDBEdit>(Host);
            Edit->SetParent(Host);
            Edit->SetDataSource(StringSource);
            Edit->SetDataField(C.Field);
            Control = Edit;
        } else if (String(C.Control) == u"memo") {
            auto* Memo = New<TDBMemo>(Host);
            Memo->SetParent(Host);
            Memo->SetDataSource(StringSource);
            Memo->SetDataField(C.Field);
            Control = Memo;
        } else {
            auto* Check = New<TDBCheckBox>(Host);
            Check->SetParent(Host);
            Check->SetValueChecked(C.Given);
            Check->SetValueUnchecked(u"old");
            Check->SetDataSource(StringSource);
            Check->SetDataField(C.Field);
            Control = Check;
        }
        Control->SetBounds(10, 10, 200, 60);
        Focus(Control);
        if (String(C.Control) == u"check") {
            Stroke(VK_SPACE);
        } else {
            static_cast<TCustomEdit*>(Control)->SelectAll();
            Type(C.Given);
        }
        const int Beeps = HeadlessBackend().BeepCount();
        const String Raised = MessageOf([&] { Strings->Post(); });
        EXPECT_EQ(Utf16ToUtf8(Raised), C.Held ? "(nothing raised)" : "Operation aborted");
        EXPECT_EQ(HeadlessBackend().BeepCount() - Beeps, C.Held ? 0 : 1);
        Strings->Cancel();
        EXPECT_EQ(Utf16ToUtf8(Field->AsString()), Utf16ToUtf8(C.Held ? C.Given : u"old"));
        Control->Free();
    }
    Host->Free();
}

} // namespace
} // namespace kx::test
