// InterchangeRoundTripTest.cpp: a block of every field kind a memory table can create, and lookup
// columns over Float, DateTime and WideString keys, copied from one grid into a second grid of the
// same columns (in each locale and across the two) and through the interchange file's export and
// import into an empty table: every cell holds the very value copied, bit for bit.
#include "axisgrid/DBLookupDataKx.h"
#include "editors/FieldTextKx.h"
#include "gridservices/DBGridKxImportKXDBIF.h"
#include "gridservices/DBGridKxKXDBIF.h"
#include "memtable/MTDataStructKx.h"
#include "memtable/MemTableKx.h"
#include "platform/db/DBConsts.h"
#include "platform/db/FieldTypes.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/FmtBcd.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SqlTimeStamp.h"
#include "tests/gridservices/GridServicesTestSupport.h"
#include "tests/support/NumberTextCases.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace kx::test {
namespace {

// The kinds a memory table holds that keep no value a block could carry: an object reference, an
// interface, a Variant of any content. Every other kind of the registry travels.
constexpr TFieldType KindsNotTravelling[] = {ftUnknown, ftVariant, ftInterface, ftIDispatch};

bool Travels(TFieldType Type) {
    return std::find(std::begin(KindsNotTravelling), std::end(KindsNotTravelling), Type) ==
           std::end(KindsNotTravelling);
}

// A grid's cell takes no value of a blob kind (it shows the blob, and writes none), so the round
// trip through a grid leaves them out; they travel, as bytes or text, where a program reads them.
bool InTheGrids(TFieldType Type) {
    return Travels(Type) && !IsBlobFieldType(Type);
}

String KindName(TFieldType Type) {
    return u"K" + IntToStr(static_cast<int>(Type));
}

TSQLTimeStampOffset Stamp(TDateTime Moment, SmallInt ZoneHour, SmallInt ZoneMinute) {
    TSQLTimeStampOffset R = DateTimeToSQLTimeStampOffset(Moment);
    R.TimeZoneHour = ZoneHour;
    R.TimeZoneMinute = ZoneMinute;
    return R;
}

// Record Row's value of a kind: rows 0 and 1 at the kinds' limits and fractions, row 2 Null.
void SetKindValue(TField& Field, int Row) {
    if (Row == 2) {
        Field.Clear();
        return;
    }
    const bool First = Row == 0;
    switch (Field.DataType()) {
    case ftString:
    case ftFixedChar:
    case ftMemo:
    case ftOraClob:
        Field.SetAsString(First ? u"Москва, \"центр\"" : u"12,5");
        return;
    case ftWideString:
    case ftFixedWideChar:
    case ftWideMemo:
        Field.SetAsString(First ? u"a\u4E2Db" : u"1 234,5");
        return;
    case ftOraInterval:
        Field.SetAsString(First ? u"7" : u"x,y");
        return;
    case ftGuid:
        Field.SetAsString(First ? u"{01234567-89AB-CDEF-0123-456789ABCDEF}"
                                : u"{FEDCBA98-7654-3210-FEDC-BA9876543210}");
        return;
    case ftSmallint:
        Field.SetAsInteger(First ? -32768 : 32767);
        return;
    case ftShortint:
        Field.SetAsInteger(First ? -128 : 127);
        return;
    case ftByte:
        Field.SetAsInteger(First ? 255 : 0);
        return;
    case ftWord:
        Field.SetAsInteger(First ? 65535 : 1);
        return;
    case ftInteger:
    case ftAutoInc:
        Field.SetAsInteger(First ? -2147483647 - 1 : 2147483647);
        return;
    case ftLongWord:
        Field.SetAsLargeInt(First ? 4294967295LL : 7);
        return;
    case ftLargeint:
        Field.SetAsLargeInt(First ? 9223372036854775807LL : -9007199254740993LL);
        return;
    case ftFloat:
        Field.SetAsFloat(First ? 0.1 + 0.2 : 1.0 / 3);
        return;
    case ftExtended:
        Field.SetAsFloat(First ? 123456789.12345678 : 1.0 / 3);
        return;
    case ftSingle:
        Field.SetAsFloat(First ? 0.1f : 3.4028235e38f);
        return;
    case ftCurrency:
        Field.SetAsCurrency(Currency::FromScaled(First ? 9223372036854775807LL : -12345));
        return;
    case ftBCD:
        Field.SetAsCurrency(Currency::FromScaled(First ? 15000 : -10000));
        return;
    case ftFMTBcd:
        Field.SetAsVariant(VarFMTBcdCreate(
            StrToBcd(First ? String(u"1") + FormatSettings().DecimalSeparator + u"25" : String(u"-900719925"))));
        return;
    case ftDate:
        Field.SetAsDateTime(EncodeDate(First ? 9999 : 1, First ? 12 : 1, First ? 31 : 1));
        return;
    case ftTime:
        Field.SetAsDateTime(EncodeTime(23, 59, 59, First ? 999 : 1));
        return;
    case ftDateTime:
    case ftTimeStamp:
    case ftOraTimeStamp:
        Field.SetAsDateTime(First ? EncodeDateTime(9999, 12, 31, 23, 59, 59, 999)
                                  : EncodeDateTime(2024, 2, 29, 12, 34, 56, 789));
        return;
    case ftTimeStampOffset:
        Field.SetAsVariant(
            VarSQLTimeStampOffsetCreate(First ? Stamp(EncodeDateTime(2023, 2, 1, 12, 0, 0, 500), 3, 0)
                                              : Stamp(EncodeDateTime(9999, 12, 31, 23, 59, 59, 999), -12, -30)));
        return;
    case ftBoolean:
        Field.SetAsBoolean(First);
        return;
    default:
        Field.SetAsBytes(First ? TBytes{0, 1, 0xFF, 0x7F} : TBytes{0x42});
        return;
    }
}

// What a field holds, bit for bit: a double's bits, a time stamp's parts and zone, a decimal's
// digits, an integer's, a text's UTF-8, a byte block's bytes.
std::string ExactOf(const TField& Field) {
    if (Field.IsNull()) {
        return "Null";
    }
    const Variant V = Field.AsVariant();
    char Text[96];
    if (VarIsSQLTimeStampOffset(V) || VarIsSQLTimeStamp(V)) {
        const TSQLTimeStampOffset S = VarIsSQLTimeStampOffset(V)
                                          ? VarToSQLTimeStampOffset(V)
                                          : SQLTimeStampToSQLTimeStampOffset(VarToSQLTimeStamp(V));
        std::snprintf(Text, sizeof Text, "%04u-%02u-%02u %02u:%02u:%02u.%03u %d:%d", S.Year, S.Month, S.Day, S.Hour,
                      S.Minute, S.Second, static_cast<unsigned>(S.Fractions), S.TimeZoneHour, S.TimeZoneMinute);
        return Text;
    }
    if (VarIsFMTBcd(V)) {
        return "bcd " + Utf8(BcdToStr(VarToBcd(V)));
    }
    if (VarIsArray(V)) {
        std::string Hex = "bytes";
        for (const Byte B : VarArrayToBytes(V)) {
            std::snprintf(Text, sizeof Text, " %02X", B);
            Hex += Text;
        }
        return Hex;
    }
    switch (VarType(V)) {
    case varDouble:
    case varSingle:
    case varDate: {
        const double D = V.AsDouble();
        unsigned long long Bits = 0;
        std::memcpy(&Bits, &D, sizeof D);
        std::snprintf(Text, sizeof Text, "double %016llX", Bits);
        return Text;
    }
    case varCurrency:
        return "currency " + std::to_string(V.AsCurrency().Scaled);
    case varBoolean:
        return V.AsBoolean() ? "True" : "False";
    default:
        break;
    }
    if (VarIsNumeric(V)) {
        return "integer " + std::to_string(V.AsInt64());
    }
    return "text \"" + Utf8(V.AsString()) + '"';
}

// The lookup list: its entries differ by the last digits of a key only.
struct TEntry {
    const char16_t* Name;
    double FloatKey;
    TDateTime DateKey;
    const char16_t* TextKey; // nullptr: Null
};

const std::vector<TEntry>& Entries() {
    static const std::vector<TEntry> List = {
        {u"Exact", 0.1 + 0.2, EncodeDateTime(2024, 2, 29, 12, 34, 56, 789), u"a,\"b\""},
        {u"Other", 0.3, EncodeDateTime(2024, 2, 29, 12, 34, 56, 0), u"a"},
        {u"Third", 1.0 / 3, EncodeDateTime(9999, 12, 31, 23, 59, 59, 999), nullptr},
        {u"Thirds", 0.33333333333333298, EncodeDateTime(9999, 12, 31, 23, 59, 59, 0), u""},
        {u"Long", 123456789.12345678, EncodeDateTime(2000, 1, 1, 0, 0, 0, 1), u" "},
        {u"Short", 123456789.123457, EncodeDateTime(2000, 1, 1, 0, 0, 0, 0), u"b"},
    };
    return List;
}

// The records' entries: Exact, Third, Long.
constexpr int RecordEntries[] = {0, 2, 4};

class InterchangeRoundTripTest : public GridServicesFixture {
protected:
    void SetUp() override {
        GridServicesFixture::SetUp();
        MakeEntries();
        for (int Side = 0; Side < 2; ++Side) {
            Tables[Side] = MakeKindsTable(Side == 0 ? u"Left" : u"Right");
            Sources[Side] = New<TDataSource>(nullptr);
            Sources[Side]->SetDataSet(Tables[Side]);
            Grids[Side] = NewGrid();
            for (const TFieldType Type : MemTableKinds()) {
                if (InTheGrids(Type)) {
                    static_cast<TColumnKx*>(Grids[Side]->Columns()->Add())->SetFieldName(KindName(Type));
                }
            }
            AddLookupColumn(Grids[Side], u"FloatKey", u"FloatKey;DateKey", u"EFloat;EDate");
            AddLookupColumn(Grids[Side], u"TextKey", u"TextKey", u"EText");
            Grids[Side]->SetDataSourceProp(Sources[Side]);
            Grids[Side]->SetOptions(Grids[Side]->Options() | TDBGridOptions{dgMultiSelect});
            Grids[Side]->SetAllowedSelections({gstRecordBookmarks, gstRectangle, gstColumns, gstAll});
            Grids[Side]->SetAllowedOperations({alopInsertKx, alopUpdateKx, alopDeleteKx, alopAppendKx});
        }
    }
    void TearDown() override {
        for (int Side = 0; Side < 2; ++Side) {
            Grids[Side]->SetDataSourceProp(nullptr);
            Sources[Side]->Free();
            Tables[Side]->Free();
        }
        EntryTable->Free();
        GridServicesFixture::TearDown();
    }

    void MakeEntries() {
        EntryTable = New<TMemTableKx>(nullptr);
        EntryTable->SetName(u"Entries");
        TMTDataStructKx* Struct = EntryTable->MemTableData()->DataStruct();
        AddField(*Struct, u"Name", ftWideString);
        AddField(*Struct, u"EFloat", ftFloat);
        AddField(*Struct, u"EDate", ftDateTime);
        AddField(*Struct, u"EText", ftWideString);
        EntryTable->Open();
        for (const TEntry& Entry : Entries()) {
            EntryTable->Append();
            EntryTable->FieldByName(u"Name")->SetAsString(Entry.Name);
            EntryTable->FieldByName(u"EFloat")->SetAsFloat(Entry.FloatKey);
            EntryTable->FieldByName(u"EDate")->SetAsDateTime(Entry.DateKey);
            if (Entry.TextKey != nullptr) {
                EntryTable->FieldByName(u"EText")->SetAsString(Entry.TextKey);
            }
            EntryTable->Post();
        }
    }

    static void AddField(TMTDataStructKx& Struct, const String& Name, TFieldType Type) {
        TMTDataFieldKx* Field = Struct.CreateField(*DataFieldClassForType(Type));
        Field->AssignDataType(Type);
        Field->SetFieldName(Name);
        if (auto* Text = dynamic_cast<TMTStringDataFieldKx*>(Field); Text != nullptr && Type != ftGuid) {
            Text->SetSize(40);
        }
        if ((Type == ftBytes || Type == ftVarBytes)) {
            Field->SetSize(8);
        }
    }

    TMemTableKx* MakeKindsTable(const String& Name) {
        auto* Table = New<TMemTableKx>(nullptr);
        Table->SetName(Name);
        TMTDataStructKx* Struct = Table->MemTableData()->DataStruct();
        for (const TFieldType Type : MemTableKinds()) {
            AddField(*Struct, KindName(Type), Type);
        }
        AddField(*Struct, u"FloatKey", ftFloat);
        AddField(*Struct, u"DateKey", ftDateTime);
        AddField(*Struct, u"TextKey", ftWideString);
        Table->Open();
        return Table;
    }

    void AddLookupColumn(TTestDBGridKx* G, const String& FieldName, const String& Keys, const String& ListKeys) {
        auto* Column = static_cast<TColumnKx*>(G->Columns()->Add());
        Column->SetFieldName(FieldName);
        TDBLookupDataKx* Params = Column->LookupParams();
        Params->SetKeyFieldNames(Keys);
        Params->SetLookupDataSet(EntryTable);
        Params->SetLookupKeyFieldNames(ListKeys);
        Params->SetLookupDisplayFieldName(u"Name");
    }

    // The left table's three records; the right one's as many, each field holding another value
    // (or, with Empty, none).
    void Fill(int Side, bool Empty) {
        TMemTableKx* Table = Tables[Side];
        while (!Table->IsEmpty()) {
            Table->First();
            Table->Delete();
        }
        if (Side == 1 && Empty) {
            return;
        }
        for (int Row = 0; Row < 3; ++Row) {
            Table->Append();
            for (const TFieldType Type : MemTableKinds()) {
                if (Travels(Type)) {
                    SetKindValue(*Table->FieldByName(KindName(Type)), Side == 0 ? Row : (Row + 1) % 3);
                }
            }
            const TEntry& Entry = Entries()[static_cast<std::size_t>(RecordEntries[Row] + Side)];
            Table->FieldByName(u"FloatKey")->SetAsFloat(Entry.FloatKey);
            Table->FieldByName(u"DateKey")->SetAsDateTime(Entry.DateKey);
            if (Entry.TextKey != nullptr) {
                Table->FieldByName(u"TextKey")->SetAsString(Entry.TextKey);
            }
            Table->Post();
        }
        Table->First();
    }

    // Each record of the right table holds the left's values, field by field.
    void ExpectSameRecords() {
        ASSERT_EQ(Tables[1]->RecordCount(), Tables[0]->RecordCount());
        Tables[0]->First();
        Tables[1]->First();
        for (int Row = 0; !Tables[0]->Eof(); ++Row) {
            for (int I = 0; I < Tables[0]->FieldCount(); ++I) {
                const TField* Left = Tables[0]->Fields().Fields(I);
                if (!InTheGrids(Left->DataType()) || Left->DataType() == ftAutoInc) {
                    continue;
                }
                EXPECT_EQ(ExactOf(*Tables[1]->FieldByName(Left->FieldName())), ExactOf(*Left))
                    << "record " << Row << ", " << Utf8(Left->FieldName()) << " ("
                    << Utf8(FieldTypeName(Left->DataType())) << ")";
            }
            Tables[0]->Next();
            Tables[1]->Next();
        }
    }

    TMemTableKx* EntryTable = nullptr;
    TMemTableKx* Tables[2] = {};
    TDataSource* Sources[2] = {};
    TTestDBGridKx* Grids[2] = {};
};

// The kinds are the registry's: every one of them travels, or is one of those named not to.
TEST_F(InterchangeRoundTripTest, EveryKindOfTheRegistryIsInTheBlock) {
    int Columns = 0;
    for (const TFieldType Type : MemTableKinds()) {
        Columns += InTheGrids(Type) ? 1 : 0;
    }
    EXPECT_EQ(Grids[0]->Columns()->Count(), Columns + 2);
    for (const TFieldType Type : {ftTimeStampOffset, ftExtended, ftFMTBcd, ftWideMemo, ftGuid, ftBytes}) {
        EXPECT_NE(std::find(MemTableKinds().begin(), MemTableKinds().end(), Type), MemTableKinds().end())
            << Utf8(FieldTypeName(Type));
    }
}

// Regression: a time stamp with an offset had no form in the block (every such cell kept the
// target's old value, no question), an Extended value and a lookup's keys travelled as texts in the
// copying locale's notation (asked about under the other one, and a key as its 15 digits: the
// record pasted showed another entry, 12:34:56.789 came back as 12:34:56.000, a Null text key as an
// empty one). A block of every kind pasted into a grid of the same columns, in each locale and
// across the two, holds every value as it was, unasked.
TEST_F(InterchangeRoundTripTest, ABlockPastedIntoAGridOfTheSameColumnsHoldsEveryValue) {
    const std::vector<TNumberLocale>& Locales = NumberLocales();
    for (const TNumberLocale& Copying : Locales) {
        for (const TNumberLocale& Pasting : Locales) {
            SCOPED_TRACE(std::string("copied in the ") + Copying.Name + ", pasted in the " + Pasting.Name);
            {
                const TFormatSettingsScope Scope(Copying.Settings);
                Fill(0, false);
                Fill(1, false);
                Grids[0]->Selection()->Clear();
                CopyGridSelectionToClipboard(Grids[0], true);
                // The block as the copying locale makes it.
                ASSERT_FALSE(Clipboard()->AsData(CF_KXDBIF).empty());
            }
            const TFormatSettingsScope Scope(Pasting.Settings);
            Tables[1]->First();
            Grids[1]->Selection()->Clear();
            Grids[1]->SetSelectedIndex(0);
            AnswerBoxes({});
            const int Beeps = HeadlessBackend().BeepCount();
            // Aimed at every record, as copied: no question.
            PasteClipboardToGrid(Grids[1], true);
            if (Tables[1]->State() != dsBrowse) {
                Tables[1]->Post();
            }
            EXPECT_TRUE(BoxTexts.empty()) << (BoxTexts.empty() ? "" : Utf8(BoxTexts.front()));
            EXPECT_EQ(HeadlessBackend().BeepCount(), Beeps);
            ExpectSameRecords();
        }
    }
}

// The same through the interchange file: exported, and imported into an empty table.
TEST_F(InterchangeRoundTripTest, AnExportImportedIntoAnEmptyTableHoldsEveryValue) {
    for (const TNumberLocale& Locale : NumberLocales()) {
        SCOPED_TRACE(Locale.Name);
        const TFormatSettingsScope Scope(Locale.Settings);
        Fill(0, false);
        Fill(1, true);
        TOwnedPtr<TMemoryStream> Stream(New<TMemoryStream>());
        ExportGridToStream(TDBGridKxExportAsKXDBIF::StaticClass(), Grids[0], *Stream, true);
        Stream->SetPosition(0);
        AnswerBoxes({});
        ImportGridFromStream(TDBGridKxImportAsKXDBIF::StaticClass(), Grids[1], *Stream, true);
        EXPECT_TRUE(BoxTexts.empty()) << (BoxTexts.empty() ? "" : Utf8(BoxTexts.front()));
        ExpectSameRecords();
    }
}

// An older writer's lookup keys, the comma text of their values, and its Extended value, the text
// in the locale's notation, still read as they did.
TEST_F(InterchangeRoundTripTest, AnOlderWritersKeysAndExtendedTextStillRead) {
    const TFormatSettingsScope Scope(NumberLocales()[0].Settings);
    Fill(1, false);
    TOwnedPtr<TBytesStream> Block(New<TBytesStream>(TBytes{}));
    const Byte Head[] = {'K', 'X', 'D', 'B', 'I', 'F', 0, 1, 2, 0, 0, 0, 1, 0, 1, 0};
    Block->WriteBuffer(Head, sizeof(Head));
    WriteKXDBIFText(*Block, TKXDBIFValueTag::kvtAnsiString, u"0,5");
    WriteKXDBIFText(*Block, TKXDBIFValueTag::kvtWideString, u"b");
    const Byte End = 0;
    Block->WriteBuffer(&End, 1);
    Block->SetPosition(0);
    // The block's two columns go to the Extended column and the text key's lookup column.
    Grids[1]->Columns()->Clear();
    static_cast<TColumnKx*>(Grids[1]->Columns()->Add())->SetFieldName(KindName(ftExtended));
    AddLookupColumn(Grids[1], u"TextKey", u"TextKey", u"EText");
    Tables[1]->First();
    Grids[1]->SetSelectedIndex(0);
    AnswerBoxes({});
    ImportGridFromStream(TDBGridKxImportAsKXDBIF::StaticClass(), Grids[1], *Block, false);
    EXPECT_TRUE(BoxTexts.empty());
    EXPECT_EQ(Tables[1]->FieldByName(KindName(ftExtended))->AsFloat(), 0.5);
    EXPECT_EQ(Utf8(Tables[1]->FieldByName(u"TextKey")->AsString()), "b");
}

// Regression: a cell whose copy carried no value (a kind with no form in the block) was passed over
// without a word when pasted. A Variant cell's copy pasted on one cell beeps, and the cell keeps its
// value.
TEST_F(InterchangeRoundTripTest, ACellOfAKindWithNoFormBeepsWhenPastedAlone) {
    const String Name = KindName(ftVariant);
    for (int Side = 0; Side < 2; ++Side) {
        Fill(Side, false);
        Grids[Side]->Columns()->Clear();
        static_cast<TColumnKx*>(Grids[Side]->Columns()->Add())->SetFieldName(Name);
        Tables[Side]->First();
        Tables[Side]->Edit();
        Tables[Side]->FieldByName(Name)->SetAsVariant(Side == 0 ? Variant(7) : Variant(String(u"old")));
        Tables[Side]->Post();
        Grids[Side]->Selection()->Clear();
        Grids[Side]->SetSelectedIndex(0);
    }
    CopyGridSelectionToClipboard(Grids[0], false);
    AnswerBoxes({});
    const int Beeps = HeadlessBackend().BeepCount();
    PasteClipboardToGrid(Grids[1], false);
    EXPECT_EQ(HeadlessBackend().BeepCount(), Beeps + 1);
    EXPECT_EQ(Utf8(Tables[1]->FieldByName(Name)->AsString()), "old");
}

// A time stamp with an offset pasted on a text column is its text with every part: the field's own
// text drops the milliseconds, which the text column would have lost without a word.
TEST_F(InterchangeRoundTripTest, AZonedTimeStampPastedOnATextColumnKeepsItsMilliseconds) {
    const auto ColumnOf = [](TTestDBGridKx* G, const String& Name) {
        for (int I = 0; I < G->Columns()->Count(); ++I) {
            if (G->Columns()->GetColumn(I)->FieldName() == Name) {
                return I;
            }
        }
        return -1;
    };
    for (const TNumberLocale& Locale : NumberLocales()) {
        SCOPED_TRACE(Locale.Name);
        const TFormatSettingsScope Scope(Locale.Settings);
        Fill(0, false);
        Fill(1, false);
        Grids[0]->Selection()->Clear();
        Grids[0]->SetSelectedIndex(ColumnOf(Grids[0], KindName(ftTimeStampOffset)));
        CopyGridSelectionToClipboard(Grids[0], false);
        Tables[1]->First();
        Grids[1]->Selection()->Clear();
        Grids[1]->SetSelectedIndex(ColumnOf(Grids[1], KindName(ftWideString)));
        AnswerBoxes({});
        PasteClipboardToGrid(Grids[1], false);
        EXPECT_TRUE(BoxTexts.empty());
        const String Text = Tables[1]->FieldByName(KindName(ftWideString))->AsString();
        EXPECT_EQ(Utf8(Text), Utf8(Tables[0]
                                       ->FieldByName(KindName(ftTimeStampOffset))
                                       ->AsString()
                                       .insert(19, String(1, Locale.Settings.DecimalSeparator) + u"500")));
        // The text reads back as the very stamp.
        TField* Zoned = Tables[1]->FieldByName(KindName(ftTimeStampOffset));
        Tables[1]->Edit();
        WriteFieldTextKx(Zoned, Text);
        Tables[1]->Post();
        EXPECT_EQ(ExactOf(*Zoned), ExactOf(*Tables[0]->FieldByName(KindName(ftTimeStampOffset))));
    }
}

} // namespace
} // namespace kx::test
