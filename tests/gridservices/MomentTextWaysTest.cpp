// MomentTextWaysTest.cpp: a date or time text brought into the grid by the text import (8-bit or
// UTF-8, and UTF-16), the grid's paste, as a text value of the interchange block or typed into a
// cell, on a date, a time, a date-time and a time-stamp column: stored as the moment it names (the
// digits after the seconds a fraction of a second), or asked about or refused with a beep, the cell
// keeping its value. A time stamp with an offset reads its moment so, and its zone within the day.
#include "editors/FieldTextKx.h"
#include "memtable/MTDataStructKx.h"
#include "memtable/MemTableKx.h"
#include "platform/db/FieldTypes.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SqlTimeStamp.h"
#include "tests/gridservices/GridTextWaysTestSupport.h"
#include "tests/support/NumberTextCases.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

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
    std::vector<TGridTextWay> Ways = GridTextWays(MomentGrid, Moments);
    Ways.push_back({"the field routine", [&](const String& Text, int) {
                        const int Beeps = HeadlessBackend().BeepCount();
                        Moments->Edit();
                        try {
                            WriteFieldTextKx(Field, Text);
                            Moments->Post();
                        } catch (const EAbort&) {
                            Moments->Cancel();
                        }
                        return HeadlessBackend().BeepCount() != Beeps;
                    }});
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
                bool Told = false;
                try {
                    Told = Way.Give(Text, ZonedColumn);
                } catch (const Exception& E) {
                    ADD_FAILURE() << "raised: " << Utf16ToUtf8(E.Message());
                }
                if (Moments->State() != dsBrowse) {
                    Moments->Cancel();
                }
                EXPECT_EQ(Told, C.Stored == nullptr);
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
            TSQLTimeStampOffset Stamp = DateTimeToSQLTimeStampOffset(EncodeDateTime(2024, 2, 29, 13, 34, 56, Milliseconds));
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

} // namespace
} // namespace kx::test
