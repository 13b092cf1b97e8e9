// FieldTest.cpp: typed fields refuse bad values with the platform's messages and leave the record
// as it was; texts, display values and formats.
#include "platform/db/Field.h"

#include "ArrayDataSet.h"
#include "platform/db/FieldTypes.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SqlTimeStamp.h"
#include "platform/rtl/Unicode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <utility>

namespace kx {
namespace {

using test::TArrayDataSet;

class FieldTest : public ::testing::Test {
protected:
    void SetUp() override {
        Table = New<TArrayDataSet>(nullptr);
        Table->SetName(u"T");
        Table->FieldDefs().Add(u"Count", ftInteger);
        Table->FieldDefs().Add(u"Small", ftSmallint);
        Table->FieldDefs().Add(u"Flag", ftBoolean);
        Table->FieldDefs().Add(u"Price", ftFloat);
        Table->FieldDefs().Add(u"Code", ftString, 4);
        Table->FieldDefs().Add(u"Day", ftDate);
        Table->FieldDefs().Add(u"Money", ftCurrency);
        Table->FieldDefs().Add(u"Stamp", ftTimeStamp);
        Table->AddRow({Variant(5), Variant(short(3)), Variant(true), Variant(1.5), Variant(AnsiString("AB")),
                       VarFromDateTime(45000), Variant(2.5),
                       VarSQLTimeStampCreate(EncodeDateTime(2024, 3, 15, 8, 30, 0, 0))});
        Table->Open();
        static_cast<TIntegerField*>(Table->FieldByName(u"Count"))->SetMinValue(1);
        static_cast<TIntegerField*>(Table->FieldByName(u"Count"))->SetMaxValue(1000);
        static_cast<TFloatField*>(Table->FieldByName(u"Price"))->SetMaxValue(100);
        Table->Edit();
    }
    void TearDown() override { Table->Free(); }

    TArrayDataSet* Table = nullptr;
};

struct RefusalCase {
    const char* What;
    const char16_t* Field;
    std::function<void(TField&)> Write;
    String Message;
};

// The range message of the currency field "Money": the limits are Currency's own.
String MoneyRangeMessage(const String& Value) {
    return Value + u" is not a valid value for field 'Money'. The allowed range is -922337203685478 to "
                   u"922337203685478";
}

TEST_F(FieldTest, BadValuesAreRefusedAndTheRecordIsUnchanged) {
    const RefusalCase Cases[] = {
        {"above MaxValue", u"Count", [](TField& F) { F.SetAsInteger(5000); },
         u"5000 is not a valid value for field 'Count'. The allowed range is 1 to 1000"},
        {"below MinValue", u"Count", [](TField& F) { F.SetAsLargeInt(0); },
         u"0 is not a valid value for field 'Count'. The allowed range is 1 to 1000"},
        {"variant above MaxValue", u"Count", [](TField& F) { F.SetAsVariant(Variant(1001)); },
         u"1001 is not a valid value for field 'Count'. The allowed range is 1 to 1000"},
        {"outside the smallint range", u"Small", [](TField& F) { F.SetAsInteger(40000); },
         u"40000 is not a valid value for field 'Small'. The allowed range is -32768 to 32767"},
        {"integer text", u"Count", [](TField& F) { F.SetAsString(u"12a"); },
         u"'12a' is not a valid integer value for field 'Count'"},
        {"boolean text", u"Flag", [](TField& F) { F.SetAsString(u"maybe"); },
         u"'maybe' is not a valid boolean value for field 'Flag'"},
        {"float text", u"Price", [](TField& F) { F.SetAsString(u"x1"); },
         u"'x1' is not a valid floating point value for field 'Price'"},
        {"float above MaxValue", u"Price", [](TField& F) { F.SetAsFloat(250); },
         u"250 is not a valid value for field 'Price'. The allowed range is 0 to 100"},
        // A currency field stores a Currency: beyond its range it refuses at once, not at the post.
        {"above the currency range", u"Money", [](TField& F) { F.SetAsFloat(1E20); }, MoneyRangeMessage(u"1E20")},
        {"below the currency range", u"Money", [](TField& F) { F.SetAsFloat(-1E15); }, MoneyRangeMessage(u"-1E15")},
        {"currency text", u"Money", [](TField& F) { F.SetAsString(u"1E20"); }, MoneyRangeMessage(u"1E20")},
        {"currency variant", u"Money", [](TField& F) { F.SetAsVariant(Variant(1E20)); }, MoneyRangeMessage(u"1E20")},
        {"currency infinity", u"Money", [](TField& F) { F.SetAsFloat(HUGE_VAL); }, MoneyRangeMessage(u"INF")},
        // A time stamp named neither the text nor the field: "Could not convert variant of type
        // (UnicodeString) into type (SQLTimeStampVariantType)".
        {"time stamp text", u"Stamp", [](TField& F) { F.SetAsString(u"x1"); },
         u"'x1' is not a valid date and time for field 'Stamp'"},
        {"time stamp text variant", u"Stamp", [](TField& F) { F.SetAsVariant(Variant(String(u"x1"))); },
         u"'x1' is not a valid date and time for field 'Stamp'"},
        {"time stamp text of no day", u"Stamp", [](TField& F) { F.SetText(u"31.04.2024"); },
         u"'31.04.2024' is not a valid date and time for field 'Stamp'"},
    };
    for (const RefusalCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        TField& Field = *Table->FieldByName(Case.Field);
        const Variant Before = Field.AsVariant();
        try {
            Case.Write(Field);
            ADD_FAILURE() << "value accepted";
        } catch (const EDatabaseError& E) {
            EXPECT_EQ(E.Message(), Case.Message);
        }
        EXPECT_EQ(VarCompareValue(Field.AsVariant(), Before), TVariantRelationship::vrEqual);
        EXPECT_FALSE(Table->Modified());
    }
}

TEST_F(FieldTest, ValuesWithinLimitsAreStoredInTheFieldsType) {
    Table->FieldByName(u"Count")->SetAsString(u" 1000 ");
    EXPECT_EQ(Table->FieldByName(u"Count")->AsVariant().VarType(), varInteger);
    EXPECT_EQ(Table->FieldByName(u"Count")->AsInteger(), 1000);
    Table->FieldByName(u"Flag")->SetAsString(u"fa");
    EXPECT_FALSE(Table->FieldByName(u"Flag")->AsBoolean());
    EXPECT_EQ(Table->FieldByName(u"Flag")->DisplayText(), u"False");
    Table->FieldByName(u"Code")->SetAsString(u"ABCDEF");
    EXPECT_EQ(Table->FieldByName(u"Code")->AsString(), u"ABCD") << "texts are cut to Size";
    Table->FieldByName(u"Count")->SetAsString(u"");
    EXPECT_TRUE(Table->FieldByName(u"Count")->IsNull()) << "an empty text clears a number";
    Table->Post();
    EXPECT_TRUE(Table->Rows()[0].Values[0].IsNull());
    EXPECT_EQ(Table->Rows()[0].Values[4].AsString(), u"ABCD");
}

// Blanks are every unit up to the space: around a number they are dropped, and a text of blanks
// alone clears the field.
TEST_F(FieldTest, NumberTextsDropSurroundingBlanksAndBlankTextsClear) {
    const struct {
        const char16_t* Field;
        const char16_t* Text;
        double Value; // -1: the field is cleared
    } Cases[] = {
        {u"Count", u"12", 12},
        {u"Count", u"\t12 ", 12},
        {u"Count", u" \r12\n", 12},
        {u"Count", u"\t", -1},
        {u"Count", u" \r\n ", -1},
        {u"Price", u"7", 7},
        {u"Price", u"\t 7\r", 7},
        {u"Price",
         u"\x1f"
         u"7",
         7},
        {u"Price", u"\x1f", -1},
        {u"Day", u" \t ", -1},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(testing::Message() << String(Case.Text).size() << " units into " << Utf16ToUtf8(Case.Field));
        Table->Cancel();
        Table->Edit();
        TField& Field = *Table->FieldByName(Case.Field);
        ASSERT_FALSE(Field.IsNull());
        Field.SetAsString(Case.Text);
        if (Case.Value < 0) {
            EXPECT_TRUE(Field.IsNull());
        } else {
            EXPECT_EQ(Field.AsFloat(), Case.Value);
        }
    }
}

// A currency field's text came from its double cut to 15 significant digits, so a larger amount
// read back from its own text was another amount; its text now carries every digit of its
// Currency, and both limits of the range are taken.
TEST_F(FieldTest, ACurrencyFieldsTextsKeepAllItsDigits) {
    TFormatSettingsScope Scope(TFormatSettings::Invariant());
    const struct {
        double Value;
        const char16_t* Display;
        const char16_t* Edit;
    } Cases[] = {
        {2.5, u"\u00A42.50", u"2.50"},
        {123456789012345.67, u"\u00A4123,456,789,012,345.67", u"123456789012345.67"},
        // The double of -98765432109876.5 is exact; the invariant settings bracket a negative amount.
        {-98765432109876.5, u"(\u00A498,765,432,109,876.50)", u"-98765432109876.50"},
        {Currency::FromScaled(std::numeric_limits<Int64>::max()).ToDouble(), u"\u00A4922,337,203,685,477.58",
         u"922337203685477.5807"},
    };
    TField& Money = *Table->FieldByName(u"Money");
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(Case.Edit));
        Money.SetAsFloat(Case.Value);
        EXPECT_EQ(Money.DisplayText(), Case.Display);
        EXPECT_EQ(Money.Text(), Case.Edit);
        const Currency Shown = Money.AsCurrency();
        Money.SetAsString(Money.Text());
        EXPECT_EQ(Money.AsCurrency(), Shown) << "the edit text reads back as the same amount";
    }
}

// Regression: a number field's edit text came from its value cut to 15 significant digits (7 for a
// single, a Currency's to the locale's two decimals), so an edit that changed nothing stored
// another number: Float 9007199254740992 as ...990, 0.30000000000000004 as 0.3, a BCD amount
// 1.2345 as 1.23. The edit text holds every digit of the value and reads back as it; the display
// text stays as it was.
TEST(FieldEditTextTest, AnEditTextReadsBackAsTheValueItShows) {
    TFormatSettingsScope Scope(TFormatSettings::Russian());
    TOwnedPtr<test::TArrayDataSet> Table(New<test::TArrayDataSet>(nullptr));
    const std::pair<const char16_t*, TFieldType> Defs[] = {{u"Float", ftFloat},       {u"Money", ftCurrency},
                                                           {u"Single", ftSingle},     {u"Bcd", ftBCD},
                                                           {u"Largeint", ftLargeint}, {u"BcdMoney", ftBCD}};
    for (const auto& [Name, Type] : Defs) {
        Table->FieldDefs().Add(Name, Type);
    }
    Table->AddRow(std::vector<Variant>(std::size(Defs), Null()));
    Table->Open();
    static_cast<TBCDField*>(Table->FieldByName(u"BcdMoney"))->SetCurrency(true);
    Table->Edit();
    const struct {
        const char16_t* Field;
        const char16_t* Given;
        const char16_t* Edit;
        const char16_t* Display;
    } Cases[] = {
        {u"Float", u"9007199254740992", u"9007199254740992", u"9,00719925474099E15"},
        {u"Float", u"0,30000000000000004", u"0,30000000000000004", u"0,3"},
        {u"Float", u"0,00001", u"1E-5", u"1E-5"},
        {u"Money", u"123456789012,3456", u"123456789012,3456", u"123\u00A0456\u00A0789\u00A0012,35 \u20BD"},
        {u"Money", u"1,5", u"1,50", u"1,50 \u20BD"},
        {u"Single", u"0,1", u"0,1", u"0,1"},
        {u"Single", u"16777216", u"16777216", u"1,677722E7"},
        {u"BcdMoney", u"1,2345", u"1,2345", u"1,23 \u20BD"},
        {u"BcdMoney", u"1,5", u"1,50", u"1,50 \u20BD"},
        {u"Bcd", u"1,2345", u"1,2345", u"1,2345"},
        {u"Largeint", u"1234567890123456", u"1234567890123456", u"1234567890123456"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(String(C.Field) + u" " + C.Given));
        TField& Field = *Table->FieldByName(C.Field);
        Field.SetAsString(C.Given);
        const double Held = Field.AsFloat();
        EXPECT_EQ(Utf16ToUtf8(Field.Text()), Utf16ToUtf8(C.Edit));
        EXPECT_EQ(Utf16ToUtf8(Field.DisplayText()), Utf16ToUtf8(C.Display));
        Field.SetAsString(Field.Text());
        EXPECT_EQ(Field.AsFloat(), Held) << "the edit text stores the value it shows";
    }
}

TEST_F(FieldTest, BooleanDisplayValuesAndValidation) {
    auto* Flag = static_cast<TBooleanField*>(Table->FieldByName(u"Flag"));
    EXPECT_EQ(Flag->AsString(), u"True");
    Flag->SetDisplayValues(u"Да;Нет");
    EXPECT_EQ(Flag->AsString(), u"Да");
    Flag->SetAsString(u"нет");
    EXPECT_EQ(Flag->Text(), u"Нет");

    // OnValidate sees the new value and can refuse it; the old one stays.
    Variant Seen;
    Table->FieldByName(u"Count")->OnValidate = [&Seen](TField* Sender) {
        Seen = Sender->AsVariant();
        if (Sender->AsInteger() == 13) {
            throw EDatabaseError(u"unlucky");
        }
    };
    EXPECT_THROW(Table->FieldByName(u"Count")->SetAsInteger(13), EDatabaseError);
    EXPECT_EQ(Seen.AsInteger(), 13);
    EXPECT_EQ(Table->FieldByName(u"Count")->AsInteger(), 5);
}

// Regression: the integer fields took the characters of a float, so an "e" or a decimal separator
// typed into an integer cell stayed there and ended in a conversion message.
TEST_F(FieldTest, IntegerFieldsTakeDigitsAndASignOnlyFloatsTakeMore) {
    TFormatSettingsScope Scope(TFormatSettings::Invariant());
    const struct {
        Char Input;
        bool Integer;
        bool Float;
    } Cases[] = {{u'0', true, true},   {u'9', true, true},  {u'-', true, true},  {u'+', true, true},
                 {u'e', false, true},  {u'E', false, true}, {u'.', false, true}, {u',', false, false},
                 {u'a', false, false}, {u' ', false, false}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(String(1, Case.Input)));
        for (const char16_t* Name : {u"Count", u"Small"}) {
            EXPECT_EQ(Table->FieldByName(Name)->IsValidChar(Case.Input), Case.Integer) << Utf16ToUtf8(Name);
        }
        EXPECT_EQ(Table->FieldByName(u"Price")->IsValidChar(Case.Input), Case.Float);
    }
}

TEST_F(FieldTest, TextUsesFormatsAndHandlers) {
    TFormatSettingsScope Scope(TFormatSettings::Invariant());
    auto* Count = static_cast<TIntegerField*>(Table->FieldByName(u"Count"));
    Count->SetDisplayFormat(u"000");
    EXPECT_EQ(Count->DisplayText(), u"005");
    EXPECT_EQ(Count->Text(), u"005") << "without an edit format the display format applies";
    Count->SetEditFormat(u"0");
    EXPECT_EQ(Count->Text(), u"5");
    Count->OnGetText = [](TField*, String& Text, bool DisplayText) { Text = DisplayText ? u"shown" : u"edited"; };
    EXPECT_EQ(Count->DisplayText(), u"shown");
    EXPECT_EQ(Count->Text(), u"edited");
    EXPECT_EQ(Table->FieldByName(u"Price")->AsString(), u"1.5");
}

// A text longer than its field is cut to the field's size in UTF-16 units, one unit shorter where
// the cut would fall inside a surrogate pair, whichever setter gives it, for wide and 8-bit fields.
TEST(FieldCutTest, ATextLongerThanItsFieldIsCutBeforeAPairNeverInside) {
    const String Smile = u"\U0001F600";
    const String Long(7999, u'a');
    struct CutCase {
        TFieldType Type;
        int Size;
        String Text;
        String Kept;
    };
    const CutCase Cases[] = {
        {ftWideString, 3, u"ab" + Smile, u"ab"},
        {ftWideString, 4, u"ab" + Smile + u"c", u"ab" + Smile},
        {ftWideString, 1, Smile + u"x", u""},
        {ftWideString, 5, Smile + Smile + Smile, Smile + Smile},
        {ftWideString, 8000, Long + Smile, Long},
        {ftWideString, 6, u"😀😀-😀😀", u"😀😀-"},
        {ftWideString, 3, u"abcd", u"abc"},
        {ftString, 3, u"ab" + Smile, u"ab"},
        {ftString, 2, u"abc", u"ab"},
    };
    const std::pair<const char*, std::function<void(TField&, const String&)>> Setters[] = {
        {"SetAsString", [](TField& F, const String& Text) { F.SetAsString(Text); }},
        {"SetValue", [](TField& F, const String& Text) { F.SetValue(Variant(Text)); }},
        {"SetText", [](TField& F, const String& Text) { F.SetText(Text); }},
    };
    for (const CutCase& Case : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(Case.Text) + " into " + std::to_string(Case.Size));
        for (const auto& [Name, Set] : Setters) {
            SCOPED_TRACE(Name);
            TOwnedPtr<TArrayDataSet> Table(New<TArrayDataSet>(nullptr));
            Table->FieldDefs().Add(u"Text", Case.Type, Case.Size);
            Table->AddRow({Null()});
            Table->Open();
            Table->Edit();
            Set(*Table->Fields()[0], Case.Text);
            EXPECT_EQ(Table->Fields()[0]->AsString(), Case.Kept);
            EXPECT_FALSE(HasLoneSurrogate(Table->Fields()[0]->AsString()));
        }
    }
}

TEST_F(FieldTest, FieldNamesAndSizesAreChecked) {
    Table->Cancel();
    Table->Close();
    auto* First = New<TIntegerField>(Table);
    First->SetFieldName(u"Count");
    First->SetDataSet(Table);
    auto* Extra = New<TIntegerField>(Table);
    try {
        Extra->SetFieldName(u"count");
        Extra->SetDataSet(Table);
        FAIL() << "duplicate name accepted";
    } catch (const EDatabaseError& E) {
        EXPECT_EQ(E.Message(), u"T: Duplicate field name 'count'");
    }
    try {
        Extra->SetSize(4);
        FAIL() << "size accepted for an integer";
    } catch (const EDatabaseError& E) {
        EXPECT_EQ(E.Message(), u"Invalid field size");
    }
    Extra->Free();
    First->Free();
}

} // namespace
} // namespace kx
