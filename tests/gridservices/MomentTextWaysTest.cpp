// MomentTextWaysTest.cpp: a date or time text brought into the grid by the text import (8-bit or
// UTF-8, and UTF-16), the grid's paste, as a text value of the interchange block or typed into a
// cell, on a date, a time, a date-time and a time-stamp column: stored as the moment it names (the
// digits after the seconds a fraction of a second), or asked about or refused with a beep, the cell
// keeping its value.
#include "memtable/MTDataStructKx.h"
#include "memtable/MemTableKx.h"
#include "platform/db/FieldTypes.h"
#include "platform/rtl/DateUtils.h"
#include "tests/gridservices/GridTextWaysTestSupport.h"

#include <string>
#include <utility>

namespace kx::test {
namespace {

// The columns, in the grid's order.
constexpr std::pair<const char16_t*, TFieldType> MomentColumns[] = {
    {u"Day", ftDate}, {u"Clock", ftTime}, {u"Stamp", ftDateTime}, {u"TimeStamp", ftTimeStamp}};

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

} // namespace
} // namespace kx::test
