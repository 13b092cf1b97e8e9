// InterchangeRoundTripTest.cpp: a block of every field kind a memory table can create, memos and
// blobs included, and lookup columns over Float, DateTime and WideString keys, copied from one grid
// into a second grid of the same columns (in each locale and across the two) and through the
// interchange file's export and import into an empty table: every cell holds the very value copied,
// bit for bit, and a Variant cell, which has no form, is named to the user. Values pasted on lookup
// columns of one to three keys of every key kind: the keys copied stored whole, or asked about.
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
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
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

// The grids hold every kind that travels and a Variant column, whose cells the user is told of.
bool InTheGrids(TFieldType Type) {
    return Travels(Type) || Type == ftVariant;
}

void AddField(TMTDataStructKx& Struct, const String& Name, TFieldType Type) {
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
                if (Type == ftVariant) {
                    Table->FieldByName(KindName(Type))->SetAsVariant(Variant(Side * 10 + Row));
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

    // Each record of the right table holds the left's values, field by field, and its Variant cells
    // the values they held, which no copy carries.
    void ExpectSameRecords(const std::vector<std::string>& VariantsBefore) {
        ASSERT_EQ(Tables[1]->RecordCount(), Tables[0]->RecordCount());
        Tables[0]->First();
        Tables[1]->First();
        for (int Row = 0; !Tables[0]->Eof(); ++Row) {
            for (int I = 0; I < Tables[0]->FieldCount(); ++I) {
                const TField* Left = Tables[0]->Fields().Fields(I);
                if (Left->DataType() == ftVariant) {
                    EXPECT_EQ(ExactOf(*Tables[1]->FieldByName(Left->FieldName())),
                              static_cast<std::size_t>(Row) < VariantsBefore.size() ? VariantsBefore[Row] : "Null")
                        << "record " << Row << ", the Variant";
                    continue;
                }
                if (!Travels(Left->DataType()) || Left->DataType() == ftAutoInc) {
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

    // The Variant cells of the right table, record by record.
    std::vector<std::string> VariantsOfTheRight() {
        std::vector<std::string> Held;
        for (Tables[1]->First(); !Tables[1]->Eof(); Tables[1]->Next()) {
            Held.push_back(ExactOf(*Tables[1]->FieldByName(KindName(ftVariant))));
        }
        Tables[1]->First();
        return Held;
    }

    // The run told once of the cells it could not store, naming the Variant column alone.
    void ExpectToldOfTheVariantCells() {
        ASSERT_EQ(BoxTexts.size(), 1u);
        const std::string Text = Utf8(BoxTexts.front());
        EXPECT_NE(Text.find("'" + Utf8(KindName(ftVariant)) + "'"), std::string::npos) << Text;
        for (const TFieldType Type : MemTableKinds()) {
            if (Travels(Type)) {
                EXPECT_EQ(Text.find("'" + Utf8(KindName(Type)) + "'"), std::string::npos) << Text;
            }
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
// empty one). Memo and blob cells, which the grid shows no editor for, kept the target's old values
// though the block carried theirs, and a Variant cell was passed over without a word. A block of
// every kind pasted into a grid of the same columns, in each locale and across the two, with memo
// texts drawn or not, holds every value as it was; the user is told once of the Variant cells.
TEST_F(InterchangeRoundTripTest, ABlockPastedIntoAGridOfTheSameColumnsHoldsEveryValue) {
    const std::vector<TNumberLocale>& Locales = NumberLocales();
    for (const TNumberLocale& Copying : Locales) {
        for (const TNumberLocale& Pasting : Locales) {
            for (const bool MemoText : {false, true}) {
                SCOPED_TRACE(std::string("copied in the ") + Copying.Name + ", pasted in the " + Pasting.Name +
                             (MemoText ? ", memo texts drawn" : ""));
                Grids[1]->SetDrawMemoText(MemoText);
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
                const std::vector<std::string> Variants = VariantsOfTheRight();
                Tables[1]->First();
                Grids[1]->Selection()->Clear();
                Grids[1]->SetSelectedIndex(0);
                AnswerBoxes({VK_RETURN});
                const int Beeps = HeadlessBackend().BeepCount();
                // Aimed at every record, as copied: no question about the records below.
                PasteClipboardToGrid(Grids[1], true);
                if (Tables[1]->State() != dsBrowse) {
                    Tables[1]->Post();
                }
                ExpectToldOfTheVariantCells();
                EXPECT_EQ(HeadlessBackend().BeepCount(), Beeps);
                ExpectSameRecords(Variants);
            }
        }
    }
}

// The same through the interchange file: exported, and imported into an empty table. Regression:
// every memo, blob and Variant column stayed Null, without a word.
TEST_F(InterchangeRoundTripTest, AnExportImportedIntoAnEmptyTableHoldsEveryValue) {
    for (const TNumberLocale& Locale : NumberLocales()) {
        SCOPED_TRACE(Locale.Name);
        const TFormatSettingsScope Scope(Locale.Settings);
        Fill(0, false);
        Fill(1, true);
        TOwnedPtr<TMemoryStream> Stream(New<TMemoryStream>());
        ExportGridToStream(TDBGridKxExportAsKXDBIF::StaticClass(), Grids[0], *Stream, true);
        Stream->SetPosition(0);
        AnswerBoxes({VK_RETURN});
        ImportGridFromStream(TDBGridKxImportAsKXDBIF::StaticClass(), Grids[1], *Stream, true);
        ExpectToldOfTheVariantCells();
        ExpectSameRecords({});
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

// A memo or blob is written though the grid shows no editor for it, but not where the column, or
// the grid, may not be changed: those cells keep their values, and the block's other cells go in.
TEST_F(InterchangeRoundTripTest, AMemoOrBlobColumnThatMayNotBeChangedKeepsItsValues) {
    const auto BlobColumn = [](TTestDBGridKx* G, TFieldType Type) {
        for (int I = 0; I < G->Columns()->Count(); ++I) {
            if (G->Columns()->GetColumn(I)->FieldName() == KindName(Type)) {
                return G->Columns()->GetColumn(I);
            }
        }
        return static_cast<TColumnKx*>(nullptr);
    };
    for (const bool WholeGrid : {false, true}) {
        SCOPED_TRACE(WholeGrid ? "a read-only grid" : "read-only memo and blob columns");
        Fill(0, false);
        Fill(1, false);
        const std::string MemoBefore = ExactOf(*Tables[1]->FieldByName(KindName(ftMemo)));
        const std::string BlobBefore = ExactOf(*Tables[1]->FieldByName(KindName(ftBlob)));
        const std::string IntegerBefore = ExactOf(*Tables[1]->FieldByName(KindName(ftInteger)));
        if (WholeGrid) {
            Grids[1]->SetReadOnly(true);
        } else {
            BlobColumn(Grids[1], ftMemo)->SetReadOnly(true);
            BlobColumn(Grids[1], ftBlob)->SetReadOnly(true);
        }
        Grids[0]->Selection()->Clear();
        CopyGridSelectionToClipboard(Grids[0], true);
        Tables[1]->First();
        Grids[1]->Selection()->Clear();
        Grids[1]->SetSelectedIndex(0);
        AnswerBoxes({VK_RETURN});
        // Aimed at every record, as copied: no question about the records below.
        PasteClipboardToGrid(Grids[1], true);
        if (Tables[1]->State() != dsBrowse) {
            Tables[1]->Post();
        }
        Tables[1]->First();
        EXPECT_EQ(ExactOf(*Tables[1]->FieldByName(KindName(ftMemo))), MemoBefore);
        EXPECT_EQ(ExactOf(*Tables[1]->FieldByName(KindName(ftBlob))), BlobBefore);
        Tables[0]->First();
        EXPECT_EQ(ExactOf(*Tables[1]->FieldByName(KindName(ftInteger))),
                  WholeGrid ? IntegerBefore : ExactOf(*Tables[0]->FieldByName(KindName(ftInteger))));
        Grids[1]->SetReadOnly(false);
        BlobColumn(Grids[1], ftMemo)->SetReadOnly(false);
        BlobColumn(Grids[1], ftBlob)->SetReadOnly(false);
    }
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

// ---- values pasted on lookup columns ----

// The key kinds, each a field of the list ("L" and the kind) and of the records ("A" and the kind).
constexpr TFieldType KeyKinds[] = {ftInteger, ftLargeint, ftFloat,      ftCurrency,
                                   ftDate,    ftDateTime, ftWideString, ftTimeStampOffset};

// The three entries' keys of a kind, and their shown texts.
const char16_t* const EntryNames[] = {u"First", u"Second", u"Third"};

void SetEntryKey(TField& Field, TFieldType Kind, int Entry) {
    switch (Kind) {
    case ftInteger:
        Field.SetAsInteger(Entry == 0 ? 7 : Entry == 1 ? -2147483647 - 1 : 9);
        return;
    case ftLargeint:
        Field.SetAsLargeInt(Entry == 0 ? 9007199254740993LL : Entry == 1 ? -1 : 2);
        return;
    case ftFloat:
        Field.SetAsFloat(Entry == 0 ? 0.1 + 0.2 : Entry == 1 ? 1.0 / 3 : 0.5);
        return;
    case ftCurrency:
        Field.SetAsCurrency(Currency::FromScaled(Entry == 0 ? 12345 : Entry == 1 ? -1 : 1000000));
        return;
    case ftDate:
        Field.SetAsDateTime(Entry == 0 ? EncodeDate(2024, 2, 29) : EncodeDate(Entry == 1 ? 1 : 9999, 1, 1));
        return;
    case ftDateTime:
        Field.SetAsDateTime(Entry == 0   ? EncodeDateTime(2024, 2, 29, 12, 34, 56, 789)
                            : Entry == 1 ? EncodeDateTime(2000, 1, 1, 0, 0, 0, 1)
                                         : EncodeDateTime(9999, 12, 31, 23, 59, 59, 999));
        return;
    case ftWideString:
        Field.SetAsString(Entry == 0 ? u"a, b" : Entry == 1 ? u"x y" : u"3");
        return;
    default:
        Field.SetAsVariant(
            VarSQLTimeStampOffsetCreate(Entry == 0   ? Stamp(EncodeDateTime(2023, 2, 1, 12, 0, 0, 500), 3, 0)
                                        : Entry == 1 ? Stamp(EncodeDateTime(2024, 2, 29, 0, 0, 0, 0), -12, -30)
                                                     : Stamp(EncodeDate(1, 1, 1), 0, 0)));
        return;
    }
}

String KeyKindName(TFieldType Kind) {
    return FieldTypeName(Kind);
}

// A lookup column's key kinds: one of every kind, and two- and three-key layouts.
const std::vector<std::vector<TFieldType>>& Layouts() {
    static const std::vector<std::vector<TFieldType>> List = [] {
        std::vector<std::vector<TFieldType>> R;
        for (const TFieldType Kind : KeyKinds) {
            R.push_back({Kind});
        }
        R.push_back({ftFloat, ftDateTime});
        R.push_back({ftWideString, ftInteger});
        R.push_back({ftDate, ftTimeStampOffset});
        R.push_back({ftInteger, ftWideString, ftFloat});
        R.push_back({ftLargeint, ftCurrency, ftDateTime});
        return R;
    }();
    return List;
}

// The plain columns pasted on lookups, with their values: a number, a decimal fraction, a zoned
// stamp, words no entry shows, and the text the third entry shows.
struct TPlainSource {
    const char16_t* Name;
    TFieldType Kind;
};
constexpr TPlainSource PlainSources[] = {{u"PInt", ftInteger},
                                         {u"PFloat", ftFloat},
                                         {u"PZoned", ftTimeStampOffset},
                                         {u"PWords", ftWideString},
                                         {u"PShown", ftWideString}};

void SetPlainValue(TField& Field) {
    const String Name = Field.FieldName();
    if (Name == u"PInt") {
        Field.SetAsInteger(7);
    } else if (Name == u"PFloat") {
        Field.SetAsFloat(0.3);
    } else if (Name == u"PZoned") {
        Field.SetAsVariant(VarSQLTimeStampOffsetCreate(Stamp(EncodeDateTime(2023, 2, 1, 12, 0, 0, 500), 3, 0)));
    } else if (Name == u"PWords") {
        Field.SetAsString(u"Other Name");
    } else {
        Field.SetAsString(EntryNames[2]);
    }
}

// Two tables of the key fields and the plain fields, each under a grid of a lookup column per layout
// and the plain columns; the left holds the first entry's keys, the right the second's.
class LookupKeysPasteTest : public GridServicesFixture {
protected:
    void SetUp() override {
        GridServicesFixture::SetUp();
        List = New<TMemTableKx>(nullptr);
        List->SetName(u"KeyList");
        AddField(*List->MemTableData()->DataStruct(), u"Name", ftWideString);
        for (const TFieldType Kind : KeyKinds) {
            AddField(*List->MemTableData()->DataStruct(), u"L" + KeyKindName(Kind), Kind);
        }
        List->Open();
        for (int Entry = 0; Entry < 3; ++Entry) {
            List->Append();
            List->FieldByName(u"Name")->SetAsString(EntryNames[Entry]);
            for (const TFieldType Kind : KeyKinds) {
                SetEntryKey(*List->FieldByName(u"L" + KeyKindName(Kind)), Kind, Entry);
            }
            List->Post();
        }
        for (int Side = 0; Side < 2; ++Side) {
            Tables[Side] = New<TMemTableKx>(nullptr);
            Tables[Side]->SetName(Side == 0 ? u"KeysLeft" : u"KeysRight");
            TMTDataStructKx* Struct = Tables[Side]->MemTableData()->DataStruct();
            for (const TFieldType Kind : KeyKinds) {
                AddField(*Struct, u"A" + KeyKindName(Kind), Kind);
            }
            for (const TPlainSource& Plain : PlainSources) {
                AddField(*Struct, Plain.Name, Plain.Kind);
            }
            Tables[Side]->Open();
            Tables[Side]->Append();
            for (const TFieldType Kind : KeyKinds) {
                SetEntryKey(*Tables[Side]->FieldByName(u"A" + KeyKindName(Kind)), Kind, Side);
            }
            for (const TPlainSource& Plain : PlainSources) {
                SetPlainValue(*Tables[Side]->FieldByName(Plain.Name));
            }
            Tables[Side]->Post();
            Sources[Side] = New<TDataSource>(nullptr);
            Sources[Side]->SetDataSet(Tables[Side]);
            Grids[Side] = NewGrid();
            for (const std::vector<TFieldType>& Layout : Layouts()) {
                String Keys;
                String ListKeys;
                for (const TFieldType Kind : Layout) {
                    Keys += (Keys.empty() ? u"" : u";") + (u"A" + KeyKindName(Kind));
                    ListKeys += (ListKeys.empty() ? u"" : u";") + (u"L" + KeyKindName(Kind));
                }
                auto* Column = static_cast<TColumnKx*>(Grids[Side]->Columns()->Add());
                Column->SetFieldName(u"A" + KeyKindName(Layout.front()));
                Column->LookupParams()->SetKeyFieldNames(Keys);
                Column->LookupParams()->SetLookupDataSet(List);
                Column->LookupParams()->SetLookupKeyFieldNames(ListKeys);
                Column->LookupParams()->SetLookupDisplayFieldName(u"Name");
            }
            for (const TPlainSource& Plain : PlainSources) {
                static_cast<TColumnKx*>(Grids[Side]->Columns()->Add())->SetFieldName(Plain.Name);
            }
            Grids[Side]->SetDataSourceProp(Sources[Side]);
        }
    }
    void TearDown() override {
        for (int Side = 0; Side < 2; ++Side) {
            Grids[Side]->SetDataSourceProp(nullptr);
            Sources[Side]->Free();
            Tables[Side]->Free();
        }
        List->Free();
        GridServicesFixture::TearDown();
    }

    // The right record's keys of a layout, as ExactOf gives them.
    std::vector<std::string> KeysOf(const std::vector<TFieldType>& Layout) {
        std::vector<std::string> Keys;
        for (const TFieldType Kind : Layout) {
            Keys.push_back(ExactOf(*Tables[1]->FieldByName(u"A" + KeyKindName(Kind))));
        }
        return Keys;
    }
    // An entry's keys of a layout.
    std::vector<std::string> EntryKeys(const std::vector<TFieldType>& Layout, int Entry) {
        std::vector<std::string> Keys;
        for (const TFieldType Kind : Layout) {
            List->First();
            List->MoveBy(Entry);
            Keys.push_back(ExactOf(*List->FieldByName(u"L" + KeyKindName(Kind))));
        }
        return Keys;
    }

    // The right record set back to the second entry's keys.
    void ResetRight() {
        Tables[1]->First();
        Tables[1]->Edit();
        for (const TFieldType Kind : KeyKinds) {
            SetEntryKey(*Tables[1]->FieldByName(u"A" + KeyKindName(Kind)), Kind, 1);
        }
        Tables[1]->Post();
    }

    // Copies the left's cell of column From and pastes it on the right's column To, every question
    // answered Yes; true when the paste asked or beeped.
    bool CopyOnto(int From, int To) {
        Grids[0]->Selection()->Clear();
        Grids[0]->SetSelectedIndex(From);
        CopyGridSelectionToClipboard(Grids[0], false);
        EXPECT_TRUE(Clipboard()->HasFormat(CF_KXDBIF));
        Tables[1]->First();
        Grids[1]->Selection()->Clear();
        Grids[1]->SetSelectedIndex(To);
        AnswerBoxes({'Y'});
        const int Beeps = HeadlessBackend().BeepCount();
        PasteClipboardToGrid(Grids[1], false);
        if (Tables[1]->State() != dsBrowse) {
            Tables[1]->Post();
        }
        return !BoxTexts.empty() || HeadlessBackend().BeepCount() != Beeps;
    }

    TMemTableKx* List = nullptr;
    TMemTableKx* Tables[2] = {};
    TDataSource* Sources[2] = {};
    TTestDBGridKx* Grids[2] = {};
};

std::string LayoutName(const std::vector<TFieldType>& Layout) {
    std::string Name;
    for (const TFieldType Kind : Layout) {
        Name += (Name.empty() ? "" : ";") + Utf8(KeyKindName(Kind));
    }
    return Name;
}

// Regression: a value pasted on a lookup column was read as the comma text of keys whatever it was,
// and keys of another count were stored short or cut: a Float 0.3 on a lookup over Float and
// DateTime keys stored the keys 0 and 03:00, "Other Name" on a text key stored "Other", a zoned
// stamp its date alone, one key on two the first and a cleared second, two on one the first alone.
// Every lookup cell and plain cell copied onto every lookup column: the keys copied (or the keys of
// the entry the text shows) are stored whole, each its very value, or the paste asks and the keys
// are as they were; keys of the column's own layout are stored unasked.
TEST_F(LookupKeysPasteTest, AValuePastedOnALookupStoresItsWholeKeysOrAsks) {
    const TFormatSettingsScope Scope(NumberLocales()[0].Settings);
    const int LookupCount = static_cast<int>(Layouts().size());
    const int SourceCount = LookupCount + static_cast<int>(std::size(PlainSources));
    for (int From = 0; From < SourceCount; ++From) {
        for (int To = 0; To < LookupCount; ++To) {
            const std::vector<TFieldType>& Target = Layouts()[static_cast<std::size_t>(To)];
            const std::string FromName = From < LookupCount
                                             ? "lookup " + LayoutName(Layouts()[static_cast<std::size_t>(From)])
                                             : Utf8(PlainSources[From - LookupCount].Name);
            SCOPED_TRACE(FromName + " onto lookup " + LayoutName(Target));
            ResetRight();
            const std::vector<std::string> Before = KeysOf(Target);
            const bool Asked = CopyOnto(From, To);
            const std::vector<std::string> After = KeysOf(Target);
            if (From >= LookupCount) {
                const bool Shown = std::u16string_view(PlainSources[From - LookupCount].Name) == u"PShown";
                EXPECT_EQ(Asked, !Shown);
                EXPECT_EQ(After, Shown ? EntryKeys(Target, 2) : Before);
                continue;
            }
            const std::vector<TFieldType>& Source = Layouts()[static_cast<std::size_t>(From)];
            if (Source == Target) {
                EXPECT_FALSE(Asked);
                EXPECT_EQ(After, EntryKeys(Target, 0));
            } else if (Source.size() != Target.size() || Asked) {
                EXPECT_TRUE(Asked);
                EXPECT_EQ(After, Before);
            } else {
                // Keys of other kinds the key fields hold as they are: each the very value copied.
                for (std::size_t I = 0; I < Target.size(); ++I) {
                    const Variant Copied = Tables[0]->FieldByName(u"A" + KeyKindName(Source[I]))->AsVariant();
                    const Variant Held = Tables[1]->FieldByName(u"A" + KeyKindName(Target[I]))->AsVariant();
                    EXPECT_TRUE(VarCompareValue(Held, Copied) == TVariantRelationship::vrEqual)
                        << "key " << I << ": " << After[I];
                }
            }
        }
    }
}

// Regression: keys of the lookup-keys form of another count than the column's key fields were
// stored as far as they went, the rest cleared or dropped; a key its field would change was stored
// changed. Hand-made keys of zero, one and three values for two key fields, and a fraction for an
// integer key, are asked about and the record keeps its keys.
TEST_F(LookupKeysPasteTest, KeysOfAnotherCountOrAKindTheKeyCannotHoldAreAsked) {
    const int Column = 9; // WideString;Integer
    ASSERT_EQ(LayoutName(Layouts()[Column]), "WideString;Integer");
    struct TCase {
        const char* Name;
        std::vector<Variant> Keys;
    };
    const TCase Cases[] = {
        {"no key", {}},
        {"one key", {Variant(String(u"a, b"))}},
        {"three keys", {Variant(String(u"a, b")), Variant(7), Variant(7)}},
        {"a fraction for the integer", {Variant(String(u"a, b")), Variant(7.5)}},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        ResetRight();
        const std::vector<std::string> Before = KeysOf(Layouts()[Column]);
        TOwnedPtr<TMemoryStream> Keys(New<TMemoryStream>());
        for (const Variant& Key : Case.Keys) {
            const Byte Tag = static_cast<Byte>(VarIsStr(Key)               ? TKXDBIFValueTag::kvtWideString
                                               : VarIsType(Key, varDouble) ? TKXDBIFValueTag::kvtFloat
                                                                           : TKXDBIFValueTag::kvtInteger);
            Keys->WriteBuffer(&Tag, 1);
            if (VarIsStr(Key)) {
                const String Text = Key.AsString();
                const std::int32_t Length = static_cast<std::int32_t>(Text.size() * 2);
                Keys->WriteBuffer(&Length, 4);
                Keys->WriteBuffer(Text.data(), Length);
            } else if (VarIsType(Key, varDouble)) {
                const double D = Key.AsDouble();
                Keys->WriteBuffer(&D, 8);
            } else {
                const std::int32_t I = Key.AsInteger();
                Keys->WriteBuffer(&I, 4);
            }
        }
        TOwnedPtr<TBytesStream> Block(New<TBytesStream>(TBytes{}));
        const Byte Head[] = {'K', 'X', 'D', 'B', 'I', 'F', 0, 1, 1, 0, 0, 0, 1, 0, 10};
        Block->WriteBuffer(Head, sizeof(Head));
        const std::int32_t Length = static_cast<std::int32_t>(Keys->Size());
        Block->WriteBuffer(&Length, 4);
        Block->WriteBuffer(Keys->Memory(), Length);
        const Byte End = 0;
        Block->WriteBuffer(&End, 1);
        Block->SetPosition(0);
        Tables[1]->First();
        Grids[1]->SetSelectedIndex(Column);
        AnswerBoxes({'Y'});
        ImportGridFromStream(TDBGridKxImportAsKXDBIF::StaticClass(), Grids[1], *Block, false);
        EXPECT_EQ(BoxTexts.size(), 1u);
        EXPECT_EQ(Tables[1]->State(), dsBrowse);
        EXPECT_EQ(KeysOf(Layouts()[Column]), Before);
    }
}

} // namespace
} // namespace kx::test
