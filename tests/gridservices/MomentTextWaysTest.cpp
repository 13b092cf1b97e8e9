// MomentTextWaysTest.cpp: a date or time text brought into the grid by the text import (8-bit or
// UTF-8, and UTF-16), the grid's paste, as a text value of the interchange block or typed into a
// cell, on a date, a time, a date-time and a time-stamp column: stored as the moment it names (the
// digits after the seconds a fraction of a second), or asked about or refused with a beep, the cell
// keeping its value. A time stamp with an offset reads its moment so, and its zone within the day.
#include "editors/FieldTextKx.h"
#include "editors/MomentTextKx.h"
#include "memtable/MTDataStructKx.h"
#include "memtable/MemTableKx.h"
#include "platform/db/DBConsts.h"
#include "platform/db/FieldCast.h"
#include "platform/db/FieldTypes.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SqlTimeStamp.h"
#include "platform/rtl/Variant.h"
#include "tests/gridservices/GridTextWaysTestSupport.h"
#include "tests/support/NumberTextCases.h"
#include "tests/support/PropertySeeds.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace kx::test {
namespace {

// The columns, in the grid's order.
constexpr std::pair<const char16_t*, TFieldType> MomentColumns[] = {{u"Day", ftDate},
                                                                    {u"Clock", ftTime},
                                                                    {u"Stamp", ftDateTime},
                                                                    {u"TimeStamp", ftTimeStamp},
                                                                    {u"Zoned", ftTimeStampOffset},
                                                                    {u"Text", ftWideString}};
constexpr int ZonedColumn = 4;
constexpr int TextColumn = 5;

class MomentTextWaysTest : public GridTextWaysFixture {
protected:
    void SetUp() override {
        GridTextWaysFixture::SetUp();
        Moments = New<TMemTableKx>(nullptr);
        TMTDataStructKx* Struct = Moments->MemTableData()->DataStruct();
        for (const auto& [Name, Type] : MomentColumns) {
            TMTDataFieldKx* Field = Struct->CreateField(*DataFieldClassForType(Type));
            Field->AssignDataType(Type);
            Field->SetFieldName(Name);
            if (Type == ftWideString) {
                Field->SetSize(60);
            }
        }
        Moments->Open();
        Moments->Append();
        Moments->Post();
        MomentSource = New<TDataSource>(nullptr);
        MomentSource->SetDataSet(Moments);
        MomentGrid = NewGrid();
        for (const auto& Column : MomentColumns) {
            static_cast<TColumnKx*>(MomentGrid->Columns()->Add())->SetFieldName(Column.first);
        }
        MomentGrid->SetDataSourceProp(MomentSource);
        MomentGrid->SetAllowedOperations({alopInsertKx, alopUpdateKx, alopDeleteKx, alopAppendKx});
    }
    void TearDown() override {
        MomentGrid->SetDataSourceProp(nullptr);
        MomentSource->Free();
        Moments->Free();
        GridTextWaysFixture::TearDown();
    }

    // The grid's ways and, last, the one routine a typed text goes through, given the column's field
    // in an edit that is posted: a refusal beeps or raises the field's error.
    std::vector<TGridTextWay> WaysAndTheRoutine() {
        std::vector<TGridTextWay> Ways = GridTextWays(MomentGrid, Moments);
        Ways.push_back({"the field routine", [this](const String& Text, int Column) {
                            const int Beeps = HeadlessBackend().BeepCount();
                            Moments->Edit();
                            try {
                                WriteFieldTextKx(Moments->FieldByName(MomentColumns[Column].first), Text);
                                Moments->Post();
                            } catch (const Exception&) {
                                Moments->Cancel();
                                return true;
                            }
                            return HeadlessBackend().BeepCount() != Beeps;
                        }});
        return Ways;
    }

    // Gives Text to the column's cell by Way and leaves the record browsing; true when the user was
    // told. A way that raises fails the test.
    bool GiveSettled(const TGridTextWay& Way, const String& Text, int Column) {
        bool Told = false;
        try {
            Told = Way.Give(Text, Column);
        } catch (const Exception& E) {
            ADD_FAILURE() << "raised: " << Utf8(E.Message());
        }
        if (Moments->State() != dsBrowse) {
            Moments->Cancel();
        }
        return Told;
    }

    // The moment a field holds, to the millisecond.
    static String Held(const TField* Field) { return FormatDateTime(u"dd.mm.yyyy hh:nn:ss.zzz", Field->AsDateTime()); }

    TMemTableKx* Moments = nullptr;
    TDataSource* MomentSource = nullptr;
    TTestDBGridKx* MomentGrid = nullptr;
};

// Regression: every way read the digits after the seconds as a count of milliseconds, so
// "01.02.2023 12:00:00,5" was stored as 12:00:00.005, and took four digits of a year and the rest
// for an hour, so "01.01.10000" was stored as 01.01.1000, all without a word. A text is the moment
// it names; one its column cannot hold whole is asked about or refused, the cell keeping its value.
TEST_F(MomentTextWaysTest, ADateOrTimeTextIsTheMomentItNamesOrAskedAbout) {
    const struct {
        int Column;
        const char16_t* Text;
        const char16_t* Stored; // nullptr: asked about or refused
    } Cases[] = {
        {2, u"01.02.2023 12:00:00,5", u"01.02.2023 12:00:00.500"},
        {2, u"01.02.2023 12:00:00,05", u"01.02.2023 12:00:00.050"},
        {1, u"12:00:00,5", u"30.12.1899 12:00:00.500"},
        {3, u"01.02.2023 12:00:00,25", u"01.02.2023 12:00:00.250"},
        {0, u"01.02.2023", u"01.02.2023 00:00:00.000"},
        {2, u"01.01.10000", nullptr},
        {3, u"31.12.99999", nullptr},
        {0, u"1.1.10000", nullptr},
        {2, u"01.02.2023 12:00:00,0005", nullptr},
        {0, u"01.02.2023 12:00", nullptr},
        {1, u"01.02.2023", nullptr},
    };
    for (const TGridTextWay& Way : GridTextWays(MomentGrid, Moments)) {
        for (const auto& C : Cases) {
            TField* Field = Moments->FieldByName(MomentColumns[C.Column].first);
            SCOPED_TRACE(std::string(Way.Name) + ", " + Utf16ToUtf8(Field->FieldName() + u" \"" + C.Text + u"\""));
            Moments->First();
            Moments->Edit();
            Field->SetAsDateTime(C.Column == 1 ? EncodeTime(13, 45, 30, 0) : EncodeDate(2024, 11, 28));
            Moments->Post();
            const String Before = Held(Field);
            const bool Told = Way.Give(C.Text, C.Column);
            if (Moments->State() != dsBrowse) {
                Moments->Cancel();
            }
            EXPECT_EQ(Told, C.Stored == nullptr);
            EXPECT_EQ(Utf16ToUtf8(Held(Field)), Utf16ToUtf8(C.Stored != nullptr ? String(C.Stored) : Before));
        }
    }
}

// The moment and zone a time-stamp-with-offset field holds, to the millisecond, from its value.
std::string HeldStamp(const TField* Field) {
    const TSQLTimeStampOffset S = VarToSQLTimeStampOffset(Field->AsVariant());
    const int Minutes = S.TimeZoneHour * 60 + S.TimeZoneMinute;
    char Text[64];
    std::snprintf(Text, sizeof Text, "%02u.%02u.%04u %02u:%02u:%02u.%03u %c%02d:%02d", S.Day, S.Month, S.Year, S.Hour,
                  S.Minute, S.Second, static_cast<unsigned>(S.Fractions), Minutes < 0 ? '-' : '+',
                  std::abs(Minutes) / 60, std::abs(Minutes) % 60);
    return Text;
}

// Regression: the offset field read its text through the platform's own time reading, which took
// ",5" after the seconds as 5 ms, and took any two digits for the zone's hours and minutes: "+24:00"
// or "+03:60" was stored without a word, and from then on the field's text, its date and the record's
// Edit raised "Invalid SQL date/time values". Each way, and the one routine a typed text goes through,
// stores the moment the text names with its zone, or refuses it and keeps what the field held; the
// field can be read and the record edited after each.
TEST_F(MomentTextWaysTest, ATimeStampWithAZoneIsTheMomentAndZoneItNamesOrRefused) {
    const struct {
        const char16_t* Text;
        const char* Stored; // nullptr: asked about or refused
    } Cases[] = {
        {u"01.02.2023 12:00:00 +24:00", nullptr},
        {u"01.02.2023 12:00:00 +03:60", nullptr},
        {u"01.02.2023 12:00:00 -00:75", nullptr},
        {u"01.02.2023 12:00:00 +99:99", nullptr},
        {u"01.02.2023 12:00:00 +23:59", "01.02.2023 12:00:00.000 +23:59"},
        {u"01.02.2023 12:00:00 -12:00", "01.02.2023 12:00:00.000 -12:00"},
        {u"01.02.2023 12:00:00 -00:30", "01.02.2023 12:00:00.000 -00:30"},
        {u"01.02.2023 12:00:00,5 +03:00", "01.02.2023 12:00:00.500 +03:00"},
        {u"01.02.2023 12:00:00,05 +03:00", "01.02.2023 12:00:00.050 +03:00"},
        {u"01.02.2023 12:00:00,25", "01.02.2023 12:00:00.250 +00:00"},
        {u"01.02.2023 12:00:00,0005 +03:00", nullptr},
        {u"01.01.10000 12:00:00 +03:00", nullptr},
    };
    TField* Field = Moments->FieldByName(MomentColumns[ZonedColumn].first);
    const auto SetBefore = [&] {
        Moments->First();
        Moments->Edit();
        TSQLTimeStampOffset Before = DateTimeToSQLTimeStampOffset(EncodeDate(2024, 11, 28));
        Before.TimeZoneHour = 1;
        Field->SetAsVariant(VarSQLTimeStampOffsetCreate(Before));
        Moments->Post();
    };
    const std::vector<TGridTextWay> Ways = WaysAndTheRoutine();
    // The dates in the day-first order either way; the decimal separator of each locale.
    TFormatSettings FullStop = NumberLocales()[0].Settings;
    FullStop.DecimalSeparator = u'.';
    for (const TFormatSettings& Settings : {NumberLocales()[0].Settings, FullStop}) {
        const TFormatSettingsScope Scope(Settings);
        for (const TGridTextWay& Way : Ways) {
            for (const auto& C : Cases) {
                // The fraction after the locale's decimal separator.
                String Text = C.Text;
                std::replace(Text.begin(), Text.end(), u',', Settings.DecimalSeparator);
                SCOPED_TRACE(std::string(Way.Name) + ", \"" + Utf16ToUtf8(Text) + "\"");
                SetBefore();
                const std::string Before = HeldStamp(Field);
                EXPECT_EQ(GiveSettled(Way, Text, ZonedColumn), C.Stored == nullptr);
                EXPECT_EQ(HeldStamp(Field), C.Stored != nullptr ? std::string(C.Stored) : Before);
                // What the field holds can be read and the record edited.
                EXPECT_NO_THROW(Field->AsString());
                EXPECT_NO_THROW(Field->AsDateTime());
                EXPECT_NO_THROW({
                    Moments->Edit();
                    Moments->Cancel();
                });
            }
        }
    }
}

// Regression: a zone's hours and minutes were checked apart, so a zone of +3 hours and -30 minutes was
// stored from the interchange block and from a program's value: the cell showed +03:30 while it
// compared as +02:30, and its text pasted back named another instant. A zone carries one sign: the
// block is refused as no value a writer wrote, the value raises, and the cell keeps its stamp.
TEST_F(MomentTextWaysTest, AZoneOfMixedSignsIsStoredByNoWay) {
    TField* Field = Moments->FieldByName(MomentColumns[ZonedColumn].first);
    TSQLTimeStampOffset Held = DateTimeToSQLTimeStampOffset(EncodeDateTime(2024, 11, 28, 13, 45, 30, 250));
    Held.TimeZoneHour = 1;
    Moments->First();
    Moments->Edit();
    Field->SetAsVariant(VarSQLTimeStampOffsetCreate(Held));
    Moments->Post();
    const std::string Before = HeldStamp(Field);
    // 01.02.2023 12:00:00.000 +03:-30, as tag 9 carries it.
    const Byte Block[] = {'K',  'X', 'D', 'B', 'I', 'F', 0, 1, 1, 0, 0, 0, 1, 0, 9, 20, 0, 0,    0,    0xE7,
                          0x07, 2,   0,   1,   0,   12,  0, 0, 0, 0, 0, 0, 0, 0, 0, 3,  0, 0xE2, 0xFF, 0};
    TOwnedPtr<TBytesStream> Stream(New<TBytesStream>(TBytes(std::begin(Block), std::end(Block))));
    MomentGrid->SetSelectedIndex(ZonedColumn);
    EXPECT_THROW(ImportGridFromStream(TDBGridKxImportAsKXDBIF::StaticClass(), MomentGrid, *Stream, false), Exception);
    EXPECT_EQ(HeldStamp(Field), Before);
    TSQLTimeStampOffset Mixed = DateTimeToSQLTimeStampOffset(EncodeDateTime(2023, 2, 1, 12, 0, 0, 0));
    for (const auto& [Hour, Minute] : {std::pair{3, -30}, std::pair{-3, 30}}) {
        SCOPED_TRACE(std::to_string(Hour) + ":" + std::to_string(Minute));
        Mixed.TimeZoneHour = static_cast<SmallInt>(Hour);
        Mixed.TimeZoneMinute = static_cast<SmallInt>(Minute);
        Moments->Edit();
        EXPECT_THROW(Field->SetAsVariant(VarSQLTimeStampOffsetCreate(Mixed)), EConvertError);
        EXPECT_FALSE(FieldHoldsValueKx(Field, VarSQLTimeStampOffsetCreate(Mixed)));
        EXPECT_THROW(WriteFieldValueKx(Field, VarSQLTimeStampOffsetCreate(Mixed)), Exception);
        Moments->Cancel();
        EXPECT_EQ(HeldStamp(Field), Before);
    }
}

// Regression: a time stamp with its zone copied onto a text column had its milliseconds put seven
// characters before the end, where the zone begins: under a time format ending in AM/PM the column
// held "29.02.2024 1:34:56 PM,789 +03:00", which no reading takes back, and under one without seconds
// the seconds were lost. In every time format the milliseconds follow the seconds, and the text the
// column holds, pasted back on the stamp's column, is the very stamp.
TEST_F(MomentTextWaysTest, AZonedStampCopiedOntoATextColumnReadsBackInEveryTimeFormat) {
    const struct {
        const char16_t* TimeFormat;
        const char16_t* Text;
        const char16_t* WholeSecondText; // the stamp of no milliseconds
    } Cases[] = {
        {u"h:nn:ss", u"29.02.2024 13:34:56,789 +03:00", u"29.02.2024 13:34:56 +03:00"},
        {u"h:nn:ss AMPM", u"29.02.2024 1:34:56,789 PM +03:00", u"29.02.2024 1:34:56 PM +03:00"},
        {u"hh:nn:ss am/pm", u"29.02.2024 01:34:56,789 pm +03:00", u"29.02.2024 01:34:56 pm +03:00"},
        {u"hh:nn", u"29.02.2024 13:34:56,789 +03:00", u"29.02.2024 13:34:56 +03:00"},
    };
    TField* Zoned = Moments->FieldByName(MomentColumns[ZonedColumn].first);
    TField* Text = Moments->FieldByName(MomentColumns[TextColumn].first);
    for (const auto& C : Cases) {
        TFormatSettings Settings = TFormatSettings::Russian();
        Settings.LongTimeFormat = C.TimeFormat;
        Settings.TimeAMString = u"AM";
        Settings.TimePMString = u"PM";
        const TFormatSettingsScope Scope(Settings);
        for (const Word Milliseconds : {Word{789}, Word{0}}) {
            const String Expected = Milliseconds != 0 ? C.Text : C.WholeSecondText;
            SCOPED_TRACE(Utf8(C.TimeFormat) + ", " + Utf8(Expected));
            TSQLTimeStampOffset Stamp =
                DateTimeToSQLTimeStampOffset(EncodeDateTime(2024, 2, 29, 13, 34, 56, Milliseconds));
            Stamp.TimeZoneHour = 3;
            Moments->First();
            Moments->Edit();
            Zoned->SetAsVariant(VarSQLTimeStampOffsetCreate(Stamp));
            Text->SetAsString(u"x");
            Moments->Post();
            const std::string Copied = HeldStamp(Zoned);
            MomentGrid->Selection()->Clear();
            MomentGrid->SetSelectedIndex(ZonedColumn);
            CopyGridSelectionToClipboard(MomentGrid, false);
            ASSERT_TRUE(Clipboard()->HasFormat(CF_KXDBIF));
            EXPECT_FALSE(Through(MomentGrid, Moments, TextColumn, [&] { PasteClipboardToGrid(MomentGrid, false); }));
            EXPECT_EQ(Utf8(Text->AsString()), Utf8(Expected));
            // The text read back on the stamp's column.
            Moments->Edit();
            Zoned->Clear();
            Moments->Post();
            Clipboard()->SetAsText(Text->AsString());
            EXPECT_FALSE(Through(MomentGrid, Moments, ZonedColumn, [&] { PasteClipboardToGrid(MomentGrid, false); }));
            EXPECT_EQ(HeldStamp(Zoned), Copied);
        }
    }
}

// Regression: the text import and the grid's paste read a text the moment reading refused with the
// field's own conversion, which counts a text of control characters as blank and drops them around
// a moment, reading the digits after its seconds as milliseconds: a vertical tab cleared the cell,
// and "\x01" before or after "01.02.2023 12:00:00,5 +03:00" stored 12:00:00.005, without a word. Every
// way, and the routine, asks about or refuses each, and the cell keeps its value.
TEST_F(MomentTextWaysTest, ControlCharactersAloneOrAroundAMomentAreAskedAbout) {
    const String Moment = u"01.02.2023 12:00:00,5";
    const String Texts[] = {u"\x01",
                            u"\v",
                            u"\x1F\x1F",
                            u"\x01" + Moment,
                            Moment + u"\x01",
                            u"\x01" + Moment + u" +03:00",
                            Moment + u" +03:00\x01",
                            u"\v12:00:00,5"};
    const std::vector<TGridTextWay> Ways = WaysAndTheRoutine();
    TSQLTimeStampOffset Zoned = DateTimeToSQLTimeStampOffset(EncodeDateTime(2024, 11, 28, 13, 45, 30, 250));
    Zoned.TimeZoneHour = 1;
    for (const TGridTextWay& Way : Ways) {
        for (int Column = 0; Column <= ZonedColumn; ++Column) {
            TField* Field = Moments->FieldByName(MomentColumns[Column].first);
            for (const String& Text : Texts) {
                SCOPED_TRACE(std::string(Way.Name) + ", " + Utf8(Field->FieldName()) + " \"" + Utf8(Text) + "\"");
                Moments->First();
                Moments->Edit();
                Field->SetAsVariant(Column == 1             ? VarFromDateTime(EncodeTime(13, 45, 30, 250))
                                    : Column == ZonedColumn ? VarSQLTimeStampOffsetCreate(Zoned)
                                                            : VarFromDateTime(EncodeDate(2024, 11, 28)));
                Moments->Post();
                const std::string Before = Column == ZonedColumn ? HeldStamp(Field) : Utf8(Held(Field));
                EXPECT_TRUE(GiveSettled(Way, Text, Column));
                EXPECT_FALSE(Field->IsNull()) << "cleared";
                EXPECT_EQ(Column == ZonedColumn ? HeldStamp(Field) : Utf8(Held(Field)), Before);
            }
        }
    }
}

// Regression: a text value of the interchange block that its date or time field cannot hold whole
// (a year of five digits, a fraction finer than a millisecond) beeped and then asked "Operation
// aborted", naming nothing. Every way that reads a cell's text asks about it once, naming the text
// and the field, and does not beep.
TEST_F(MomentTextWaysTest, ATextNoWayCanStoreIsAskedAboutByName) {
    const struct {
        int Column;
        const char16_t* Text;
    } Cases[] = {{2, u"01.01.10000"}, {1, u"12:00:00,0005"}, {0, u"\x01"}, {3, u"01.02.2023 12:00\v"}};
    for (const TGridTextWay& Way : GridTextWays(MomentGrid, Moments)) {
        if (std::string(Way.Name) == "data grid cell typed") {
            continue;
        }
        for (const auto& C : Cases) {
            TField* Field = Moments->FieldByName(MomentColumns[C.Column].first);
            SCOPED_TRACE(std::string(Way.Name) + ", " + Utf8(Field->FieldName()) + " \"" + Utf8(C.Text) + "\"");
            const int Beeps = HeadlessBackend().BeepCount();
            EXPECT_TRUE(Way.Give(C.Text, C.Column));
            EXPECT_EQ(HeadlessBackend().BeepCount(), Beeps);
            ASSERT_EQ(BoxTexts.size(), 1u);
            EXPECT_EQ(Utf8(BoxTexts.front()), Utf8(u"Ошибка при вставке значения:\n'" + String(C.Text) +
                                                   u"' is not a valid date and time for field '" + Field->FieldName() +
                                                   u"'\n\nИгнорировать ошибку?"));
            if (Moments->State() != dsBrowse) {
                Moments->Cancel();
            }
        }
    }
}

// ---- every kind of the registry, every way, against the routine

// The kinds a text reaches through no cell of a grid: no object reference, interface or Variant has a
// text a cell writes, and a cell of a blob or memo kind shows its value and writes none.
constexpr TFieldType KindsNoCellWrites[] = {ftVariant, ftInterface, ftIDispatch};

String KindColumnName(TFieldType Type) {
    return u"K" + IntToStr(static_cast<int>(Type));
}

// A grid of one column per kind of the memory table's registry (but those named above), over one
// record.
class EveryKindTextWaysTest : public GridTextWaysFixture {
protected:
    void SetUp() override {
        GridTextWaysFixture::SetUp();
        Kinds = New<TMemTableKx>(nullptr);
        TMTDataStructKx* Struct = Kinds->MemTableData()->DataStruct();
        for (const TFieldType Type : MemTableKinds()) {
            if (!Walked(Type)) {
                continue;
            }
            TMTDataFieldKx* Field = Struct->CreateField(*DataFieldClassForType(Type));
            Field->AssignDataType(Type);
            Field->SetFieldName(KindColumnName(Type));
            if (dynamic_cast<TMTStringDataFieldKx*>(Field) != nullptr && Type != ftGuid) {
                Field->SetSize(40);
            }
            if (Type == ftBytes || Type == ftVarBytes) {
                Field->SetSize(8);
            }
            Types.push_back(Type);
        }
        Kinds->Open();
        Kinds->Append();
        Kinds->Post();
        KindSource = New<TDataSource>(nullptr);
        KindSource->SetDataSet(Kinds);
        KindGrid = NewGrid();
        for (const TFieldType Type : Types) {
            static_cast<TColumnKx*>(KindGrid->Columns()->Add())->SetFieldName(KindColumnName(Type));
        }
        KindGrid->SetDataSourceProp(KindSource);
        KindGrid->SetAllowedOperations({alopInsertKx, alopUpdateKx, alopDeleteKx, alopAppendKx});
    }
    void TearDown() override {
        KindGrid->SetDataSourceProp(nullptr);
        KindSource->Free();
        Kinds->Free();
        GridTextWaysFixture::TearDown();
    }

    static bool Walked(TFieldType Type) {
        return !IsBlobFieldType(Type) && std::find(std::begin(KindsNoCellWrites), std::end(KindsNoCellWrites), Type) ==
                                             std::end(KindsNoCellWrites);
    }

    // A value of the field's kind, which a refused text leaves.
    static void SetBefore(TField& Field) {
        const TFieldType Type = Field.DataType();
        if (Type == ftTimeStampOffset) {
            TSQLTimeStampOffset Stamp = DateTimeToSQLTimeStampOffset(EncodeDateTime(2024, 11, 28, 13, 45, 30, 250));
            Stamp.TimeZoneHour = 1;
            Field.SetAsVariant(VarSQLTimeStampOffsetCreate(Stamp));
        } else if (Type == ftDate) {
            Field.SetAsDateTime(EncodeDate(2024, 11, 28));
        } else if (Type == ftTime) {
            Field.SetAsDateTime(EncodeTime(13, 45, 30, 250));
        } else if (IsMomentFieldKx(&Field)) {
            Field.SetAsDateTime(EncodeDateTime(2024, 11, 28, 13, 45, 30, 250));
        } else if (Type == ftBoolean) {
            Field.SetAsBoolean(true);
        } else if (Type == ftGuid) {
            Field.SetAsString(u"{01234567-89AB-CDEF-0123-456789ABCDEF}");
        } else if (FieldAs<TNumericField>(&Field) != nullptr) {
            Field.SetAsInteger(1);
        } else {
            Field.SetAsString(u"x");
        }
    }

    // What the field holds, every part of it.
    static std::string HeldValue(const TField& Field) {
        if (Field.IsNull()) {
            return "Null";
        }
        if (Field.DataType() == ftTimeStampOffset) {
            return HeldStamp(&Field);
        }
        const Variant Value = Field.AsVariant();
        if (VarIsArray(Value)) {
            std::string Bytes = "bytes";
            for (const Byte B : VarArrayToBytes(Value)) {
                Bytes += " " + std::to_string(B);
            }
            return Bytes;
        }
        if (VarType(Value) == varDouble || VarType(Value) == varSingle || VarType(Value) == varDate) {
            char Text[40];
            std::snprintf(Text, sizeof Text, "%.17g", Value.AsDouble());
            return Text;
        }
        if (VarIsSQLTimeStamp(Value)) {
            return Utf8(FormatDateTime(u"dd.mm.yyyy hh:nn:ss.zzz", Field.AsDateTime()));
        }
        return Utf8(VarToStr(Value));
    }

    TMemTableKx* Kinds = nullptr;
    TDataSource* KindSource = nullptr;
    TTestDBGridKx* KindGrid = nullptr;
    std::vector<TFieldType> Types; // the grid's columns in order
};

// The locales the texts are drawn in: a 24-hour clock with "," or "." before the fraction of a
// second, and a 12-hour clock that ends in AM or PM.
std::vector<std::pair<const char*, TFormatSettings>> DrawnLocales() {
    TFormatSettings Comma = TFormatSettings::Russian();
    TFormatSettings FullStop = Comma;
    FullStop.DecimalSeparator = u'.';
    TFormatSettings TwelveHours = Comma;
    TwelveHours.LongTimeFormat = u"h:nn:ss AMPM";
    TwelveHours.TimeAMString = u"AM";
    TwelveHours.TimePMString = u"PM";
    return {{"24 hours, comma", Comma}, {"24 hours, full stop", FullStop}, {"AM/PM", TwelveHours}};
}

// A text of what the property draws: control characters alone, before or after a value, or a value;
// values of dates and times (fractions of a second of 1 to 7 digits, AM/PM, zones of either sign, a
// zone past the day), numbers and words. Fractions take the locale's decimal separator.
String DrawnText(std::mt19937& Random, Char Separator) {
    const auto Pick = [&Random](std::size_t Count) { return static_cast<std::size_t>(Random() % Count); };
    static const char16_t* const Controls[] = {u"\x01", u"\v", u"\f", u"\x1F", u"\x1B", u"\x1F\x1F"};
    static const char16_t* const Zones[] = {u" +03:00", u" -03:30", u" -00:30", u" +00:45", u" +23:59",
                                            u" -23:59", u" +24:00", u" +03:60", u" -12:00"};
    static const char16_t* const Clocks[] = {u"12:00:00", u"1:34:56", u"23:59:59", u"00:00:00", u"12:05:07"};
    static const char16_t* const Others[] = {u"5", u"-7", u"True", u"abc", u"", u"01.02.2023", u"29.02.2024"};
    String Value;
    switch (Pick(4)) {
    case 0:
        Value = Others[Pick(std::size(Others))];
        if (Value == u"5" && Pick(2) == 0) {
            Value += String(1, Separator) + u"25";
        }
        break;
    default: {
        Value = Pick(4) == 0 ? String() : String(u"01.02.2023 ");
        Value += Clocks[Pick(std::size(Clocks))];
        if (Pick(3) != 0) {
            Value += String(1, Separator);
            for (std::size_t Digits = 1 + Pick(7); Digits > 0; --Digits) {
                Value += static_cast<Char>(u'0' + Pick(10));
            }
        }
        if (Pick(3) == 0) {
            Value += Pick(2) == 0 ? u" PM" : u" AM";
        }
        if (Pick(2) == 0) {
            Value += Zones[Pick(std::size(Zones))];
        }
        break;
    }
    }
    const String Control = Controls[Pick(std::size(Controls))];
    switch (Pick(5)) {
    case 0:
        return Control;
    case 1:
        return Control + Value;
    case 2:
        return Value + Control;
    default:
        return Value;
    }
}

// Every kind the registry makes is walked, or named among those no cell writes.
TEST_F(EveryKindTextWaysTest, EveryKindOfTheRegistryIsWalkedOrNamed) {
    for (const TFieldType Type : MemTableKinds()) {
        const bool InGrid = std::find(Types.begin(), Types.end(), Type) != Types.end();
        EXPECT_NE(InGrid, !Walked(Type)) << Utf8(FieldTypeName(Type));
    }
    for (const TFieldType Type : KindsNoCellWrites) {
        EXPECT_NE(std::find(MemTableKinds().begin(), MemTableKinds().end(), Type), MemTableKinds().end())
            << Utf8(FieldTypeName(Type)) << " is named but no kind of the registry";
    }
}

// Differential: a drawn kind, locale and text, given by the text import (8-bit and UTF-16), the
// grid's paste, as a text value of the interchange block and typed into the cell, stores the value
// the one routine of user texts stores, or is asked about, refused or told as the routine refuses
// it, the cell keeping its value. KX_PROPERTY_SEED (and KX_PROPERTY_RUNS) draw other cases.
TEST_F(EveryKindTextWaysTest, EveryWayStoresWhatTheRoutineStoresOrRefuses) {
    const std::vector<std::pair<const char*, TFormatSettings>> Locales = DrawnLocales();
    const std::vector<TGridTextWay> Ways = GridTextWays(KindGrid, Kinds);
    for (const unsigned Seed : PropertySeedsOr({146})) {
        std::mt19937 Random(Seed);
        std::vector<std::string> Wrong;
        for (int Case = 0; Case < PropertyStepsOr(200); ++Case) {
            const int Column = static_cast<int>(Random() % Types.size());
            const auto& [LocaleName, Settings] = Locales[Random() % Locales.size()];
            const TFormatSettingsScope Scope(Settings);
            const String Text = DrawnText(Random, Settings.DecimalSeparator);
            TField* Field = Kinds->FieldByName(KindColumnName(Types[static_cast<size_t>(Column)]));
            const std::string What =
                Utf8(FieldTypeName(Field->DataType())) + ", " + LocaleName + ", \"" + Utf8(Text) + "\"";
            SCOPED_TRACE(What);
            const auto Before = [&] {
                Kinds->First();
                Kinds->Edit();
                SetBefore(*Field);
                Kinds->Post();
            };
            // The routine: stored, or refused with a beep or the field's error.
            Before();
            bool Refused = false;
            Kinds->Edit();
            try {
                WriteFieldTextKx(Field, Text);
                Kinds->Post();
            } catch (const Exception&) {
                Refused = true;
                Kinds->Cancel();
            }
            const std::string Stored = HeldValue(*Field);
            for (const TGridTextWay& Way : Ways) {
                // A Boolean cell is a check box: it is ticked, not typed in.
                if (Field->DataType() == ftBoolean && std::string(Way.Name) == "data grid cell typed") {
                    continue;
                }
                Before();
                bool Told = false;
                std::string Raised;
                try {
                    Told = Way.Give(Text, Column);
                } catch (const Exception& E) {
                    Raised = ", raised " + Utf8(E.Message());
                }
                if (Kinds->State() != dsBrowse) {
                    Kinds->Cancel();
                }
                const std::string Held = HeldValue(*Field);
                if (Told != Refused || Held != Stored || !Raised.empty()) {
                    Wrong.push_back(std::string(Way.Name) + ", " + What + ": " + (Told ? "told" : "untold") +
                                    ", holds " + Held + Raised + "; the routine " + (Refused ? "refuses" : "stores") +
                                    ", holds " + Stored);
                }
            }
        }
        for (const std::string& W : Wrong) {
            ADD_FAILURE() << "seed " << Seed << ": " << W;
        }
    }
}

} // namespace
} // namespace kx::test
