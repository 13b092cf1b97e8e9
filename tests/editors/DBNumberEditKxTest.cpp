// DBNumberEditKxTest.cpp: the number box in a comma-and-space locale: typing and pasting, decimal
// places, limits, rounding, the display and edit formats, stepping, and its drop-down calculator
// driven through the window messages (keys go to it, Enter accepts, Esc cancels, the focus stays).
#include "EditorsTestSupport.h"

#include "editors/CalculatorKx.h"
#include "editors/DBNumberEditKx.h"
#include "editors/EditButtonsBoxKx.h"
#include "gridbase/EditButtonsKx.h"
#include "gridbase/SpeedButtonsKx.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/WinApi.h"

#include <cmath>
#include <limits>
#include <string>

namespace kx::test {
namespace {

// A table of one row, every field Null, whose fields are named after the number kinds they hold:
// Integer, Largeint, Float, Single, Currency, and Bcd of 18 digits with 4 places.
TMemTableKx* MakeCalculatorKindsTable() {
    TMemTableKx* Table = New<TMemTableKx>(nullptr);
    TMTDataStructKx* Struct = Table->MemTableData()->DataStruct();
    const std::pair<const char16_t*, TNumericDataFieldTypesKx> Kinds[] = {
        {u"Integer", fdtIntegerKx}, {u"Largeint", fdtLargeintKx}, {u"Float", fdtFloatKx},
        {u"Single", fdtSingleKx},   {u"Currency", fdtCurrencyKx}, {u"Bcd", fdtBCDKx}};
    for (const auto& [Name, Kind] : Kinds) {
        auto* Field = Struct->CreateField<TMTNumericDataFieldKx>();
        Field->SetFieldName(Name);
        Field->SetNumericDataType(Kind);
        if (Kind == fdtBCDKx) {
            Field->SetPrecision(18);
            Field->SetSize(4);
        }
    }
    Table->Open();
    Table->Append();
    Table->Post();
    return Table;
}

class DBNumberEditKxTest : public EditorsFixture {
protected:
    void SetUp() override {
        EditorsFixture::SetUp();
        Saved = FormatSettings();
        FormatSettings().DecimalSeparator = u',';
        FormatSettings().ThousandSeparator = u' ';
    }
    void TearDown() override {
        FormatSettings() = Saved;
        EditorsFixture::TearDown();
    }
    // An unbound box with its own value.
    TDBNumberEditKx* PutNumber(int Y = 10) {
        auto* Box = New<TDBNumberEditKx>(Form);
        Box->SetParent(Form);
        Box->SetBounds(10, Y, 140, 21);
        return Box;
    }
    TDBNumberEditKx* PutBound(int Y = 40) {
        auto* Box = New<TDBNumberEditKx>(Form);
        Box->SetParent(Form);
        Box->SetBounds(10, Y, 140, 21);
        Box->SetDataSource(Source);
        Box->SetDataField(u"Amount");
        return Box;
    }
    void Paste(TDBNumberEditKx* Box, const String& Text) {
        Clipboard()->SetAsText(Text);
        Box->Perform(WM_PASTE, 0, 0);
        Application()->ProcessMessages();
    }

    TFormatSettings Saved;
};

TEST_F(DBNumberEditKxTest, TypingInACommaLocale) {
    TDBNumberEditKx* Box = PutNumber();
    Focus(Box);
    Type(u"12.5");
    EXPECT_EQ(Box->EditText(), u"12,5");
    EXPECT_DOUBLE_EQ(Box->Value().AsDouble(), 12.5);
    Type(u"67"); // the third decimal is refused
    EXPECT_EQ(Box->EditText(), u"12,56");
    Type(u","); // a second separator too
    EXPECT_EQ(Box->EditText(), u"12,56");
}

TEST_F(DBNumberEditKxTest, DecimalPlacesZeroRefusesTheSeparator) {
    TDBNumberEditKx* Box = PutNumber();
    Box->SetDecimalPlaces(0);
    Focus(Box);
    Type(u"12.,3");
    EXPECT_EQ(Box->EditText(), u"123");
}

TEST_F(DBNumberEditKxTest, IntegerDigitsLimitedByDecimalPlaces) {
    TDBNumberEditKx* Box = PutNumber();
    Box->SetDisplayFormat(u"0.00");
    Focus(Box);
    Type(u"1234567890123456");
    EXPECT_EQ(Box->EditText(), u"123456789012345");
}

// A paste read the number out of any text: 1.234.5 became 12345 and 12abc became 12, without a
// word. Only what changes no number is dropped (blanks, the currency string, digit groups); a text
// that holds more is refused with a beep, and the box keeps its text and value.
TEST_F(DBNumberEditKxTest, PastingReadsAlternativeSeparatorsAndRefusesText) {
    const struct {
        const char16_t* Pasted;
        double Value; // 0: refused
    } Cases[] = {
        {u"1234.5", 1234.5}, {u"1 234,5", 1234.5}, {u" 12,50 ₽ ", 12.5}, {u"-7e1", -70},
        {u"1.234.5", 0},     {u"abc", 0},          {u"12abc", 0},          {u"12 8", 0},
    };
    TDBNumberEditKx* Box = PutNumber();
    Focus(Box);
    for (const auto& C : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(C.Pasted));
        Box->SetValue(Variant(5.0));
        const String Before = Box->EditText();
        const int Beeps = HeadlessBackend().BeepCount();
        Paste(Box, C.Pasted);
        EXPECT_DOUBLE_EQ(Box->Value().AsDouble(), C.Value != 0 ? C.Value : 5.0);
        if (C.Value == 0) {
            EXPECT_EQ(Box->EditText(), Before);
        }
        EXPECT_EQ(HeadlessBackend().BeepCount() - Beeps, C.Value != 0 ? 0 : 1);
    }
    EXPECT_TRUE(Errors.empty());
}

TEST_F(DBNumberEditKxTest, LimitsAndNegativeSign) {
    TDBNumberEditKx* Box = PutNumber();
    Box->SetMinValue(0);
    Box->SetMaxValue(100);
    Focus(Box);
    Type(u"-");
    EXPECT_EQ(Box->EditText(), u"-");
    Type(u"5");
    EXPECT_EQ(Box->EditText(), u"-");
    Box->SelectAll();
    Type(u"150");
    EXPECT_DOUBLE_EQ(Box->Value().AsDouble(), 100);
    // Only a lower limit: MinValue 10 with MaxValue 0 raises small values alone.
    TDBNumberEditKx* Low = PutNumber(40);
    Low->SetMinValue(10);
    Low->SetMaxValue(0);
    Focus(Low);
    Type(u"5");
    EXPECT_DOUBLE_EQ(Low->Value().AsDouble(), 10);
}

// Regression: a paste was rounded to the box's places without a word (0,12345 became 0,12 with two
// places, 2.5 became 2 with none). A number the box cannot hold as given is refused with a beep,
// the box keeping its text and value; one that fits is taken as it is.
TEST_F(DBNumberEditKxTest, APastePastTheBoxsPlacesIsRefusedWithABeep) {
    const struct {
        unsigned Places;
        const char16_t* Pasted;
        double Value; // 0: refused
    } Cases[] = {
        {0, u"2.5", 0},   {0, u"3.5", 0},     {0, u"3", 3},     {0, u"2,0", 2},   {2, u"0,12345", 0},
        {2, u"0,125", 0}, {2, u"0,12", 0.12}, {2, u"1,5", 1.5}, {2, u"0,1", 0.1},
    };
    TDBNumberEditKx* Box = PutNumber();
    Focus(Box);
    for (const auto& C : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(C.Pasted) + " with " + std::to_string(C.Places) + " places");
        Box->SetDecimalPlaces(C.Places);
        Box->SetValue(Variant(5.0));
        const String Before = Box->EditText();
        const int Beeps = HeadlessBackend().BeepCount();
        Paste(Box, C.Pasted);
        EXPECT_EQ(Box->Value().AsDouble(), C.Value != 0 ? C.Value : 5.0);
        if (C.Value == 0) {
            EXPECT_EQ(Box->EditText(), Before);
        }
        EXPECT_EQ(HeadlessBackend().BeepCount() - Beeps, C.Value != 0 ? 0 : 1);
    }
    EXPECT_TRUE(Errors.empty());
}

// Regression: a value with more decimals than the box's places shows them all when edited, but an
// edit of it stored the value rounded to the places: 1,2345 in a box of two, End, Backspace stored
// 1,23 while the box showed 1,234. The box stores what it shows when left; left unedited, the field
// keeps its value.
TEST_F(DBNumberEditKxTest, AnEditOfAValuePastTheBoxsPlacesStoresWhatItShows) {
    const struct {
        const char* Keys; // "B" Backspace at the end, "" nothing
        double Stored;
    } Cases[] = {{"", 1.2345}, {"B", 1.234}, {"BB", 1.23}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Keys);
        Table->Edit();
        Table->FieldByName(u"Amount")->SetAsFloat(1.2345);
        Table->Post();
        TDBNumberEditKx* Box = PutBound();
        Focus(Box);
        EXPECT_EQ(Box->EditText(), u"1,2345");
        Box->SetSelStart(static_cast<int>(Box->EditText().size()));
        Box->SetSelLength(0);
        for (const char* K = C.Keys; *K != 0; ++K) {
            Stroke(VK_BACK);
        }
        TDBNumberEditKx* Other = PutNumber(80);
        Focus(Other);
        if (Table->State() != dsBrowse) {
            Table->Post();
        }
        EXPECT_EQ(Table->FieldByName(u"Amount")->AsFloat(), C.Stored);
        Other->Free();
        Box->Free();
    }
    EXPECT_TRUE(Errors.empty());
}

TEST_F(DBNumberEditKxTest, DisplayFormatGroupsWhileEditing) {
    TDBNumberEditKx* Box = PutNumber();
    Box->SetDisplayFormat(u",0.00");
    EXPECT_EQ(Box->EditFormat(), u",0.00");
    Box->SetValue(Variant(1234567.8));
    EXPECT_EQ(Box->EditText(), u"1 234 567,80"); // unfocused: the display format
    Focus(Box);
    Box->SetValue(Variant(1234567.8));
    EXPECT_EQ(Box->EditText(), u"1 234 567,80");
    // Backspace after a group separator steps over it.
    Box->SetSelStart(2);
    Box->SetSelLength(0);
    Stroke(VK_BACK);
    EXPECT_EQ(Box->EditText(), u"1 234 567,80");
    EXPECT_EQ(Box->SelStart(), 1);
}

TEST_F(DBNumberEditKxTest, CurrencyShowsMoneyAndEditsWithItsDecimals) {
    TDBNumberEditKx* Box = PutNumber();
    Box->SetCurrency(true);
    EXPECT_EQ(Box->EditFormat(), u",#.00");
    Box->SetValue(Variant(1234.5));
    EXPECT_EQ(Box->EditText(), CurrToStrF(DoubleToCurr(1234.5), TFloatFormat::ffCurrency, 2));
    Focus(Box);
    EXPECT_EQ(Box->EditText(), u"1 234,50");
}

TEST_F(DBNumberEditKxTest, UpAndDownStepAnEmptyBoxToIncrement) {
    for (const Word Key : {Word(VK_UP), Word(VK_DOWN)}) {
        SCOPED_TRACE(Key);
        TDBNumberEditKx* Box = PutNumber();
        Box->SetIncrement(2.5L);
        Focus(Box);
        Stroke(Key);
        EXPECT_DOUBLE_EQ(Box->Value().AsDouble(), 2.5);
        Box->Free();
    }
    TDBNumberEditKx* Box = PutNumber();
    Focus(Box);
    Type(u"5");
    Stroke(VK_DOWN);
    EXPECT_DOUBLE_EQ(Box->Value().AsDouble(), 4);
}

TEST_F(DBNumberEditKxTest, UpDownButtonSteps) {
    TDBNumberEditKx* Box = PutNumber();
    TEditButtonKx* UpDown = Box->EditButtons()->Add();
    UpDown->SetStyle(ebsUpDownKx);
    UpDown->SetVisible(true);
    Box->SetValue(Variant(5.0));
    Focus(Box);
    TEditButtonControlKx* Control = Box->GetEditButtonControlByEditButton(UpDown);
    ASSERT_NE(Control, nullptr);
    HeadlessBackend().ClickWindow(Box->ButtonsBox()->Handle(), TPoint{Control->Left() + 3, Control->Top() + 1});
    Application()->ProcessMessages();
    EXPECT_DOUBLE_EQ(Box->Value().AsDouble(), 6);
    HeadlessBackend().ClickWindow(Box->ButtonsBox()->Handle(),
                                  TPoint{Control->Left() + 3, Control->Top() + Control->Height() - 2});
    Application()->ProcessMessages();
    EXPECT_DOUBLE_EQ(Box->Value().AsDouble(), 5);
    EXPECT_FALSE(Box->CalculatorVisible());
}

TEST_F(DBNumberEditKxTest, BoundBoxWritesTheField) {
    TDBNumberEditKx* Box = PutBound();
    EXPECT_EQ(Box->EditText(), u"1 234,50");
    Focus(Box);
    Box->SelectAll();
    Type(u"7,25");
    Box->UpdateData();
    EXPECT_DOUBLE_EQ(Table->FieldByName(u"Amount")->AsFloat(), 7.25);
}

// Regression: the number box on a text field wrote its number through the field's conversion, whose
// text has 15 digits: 0,30000000000000004 typed was stored as "0,3", 1234567890123456 as
// "1,23456789012346E15". The text holds every digit of the number typed.
TEST_F(DBNumberEditKxTest, ANumberStoredOnATextFieldKeepsEveryDigit) {
    const struct {
        unsigned Places;
        const char16_t* Typed;
        double Value;
    } Cases[] = {
        {20, u"0,30000000000000004", 0.1 + 0.2},
        {0, u"1234567890123456", 1234567890123456.0},
        {2, u"2,5", 2.5},
    };
    TMemTableKx* Titles = MakeWideEditorsTable(40);
    Titles->Open();
    Titles->Append();
    Titles->FieldByName(u"Title")->SetAsString(u"5");
    Titles->Post();
    TDataSource* TitleSource = New<TDataSource>(nullptr);
    TitleSource->SetDataSet(Titles);
    for (const auto& C : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(C.Typed));
        TDBNumberEditKx* Box = PutNumber();
        Box->SetDecimalPlaces(C.Places);
        Box->SetDataSource(TitleSource);
        Box->SetDataField(u"Title");
        Focus(Box);
        Box->SelectAll();
        Type(C.Typed);
        Box->UpdateData();
        const String Stored = Titles->FieldByName(u"Title")->AsString();
        EXPECT_EQ(StrToFloat(Stored), C.Value) << Utf16ToUtf8(Stored);
        Titles->Cancel();
        Box->Free();
    }
    TitleSource->Free();
    Titles->Free();
    EXPECT_TRUE(Errors.empty());
}

// The number box on a string field wrote its number as a text the field cut to its size without a
// word (a string of 10: 12345678901 stored as 1234567890). It is refused with a beep, the field
// keeping what it had; a number whose text fits is stored whole.
TEST_F(DBNumberEditKxTest, ANumberTooLongForItsStringFieldIsRefusedWithABeep) {
    const struct {
        const char16_t* Typed;
        const char16_t* Stored; // nullptr: refused
    } Cases[] = {
        {u"12345678901", nullptr},
        {u"1234567890", u"1234567890"},
        {u"42", u"42"},
    };
    Table->Edit();
    Table->FieldByName(u"Name")->SetAsString(u"5");
    Table->Post();
    for (const auto& C : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(C.Typed));
        TDBNumberEditKx* Box = PutNumber();
        Box->SetDataSource(Source);
        Box->SetDataField(u"Name");
        Focus(Box);
        Box->SelectAll();
        Type(C.Typed);
        const int Beeps = HeadlessBackend().BeepCount();
        const String Raised = MessageOf([&] { Box->UpdateData(); });
        EXPECT_EQ(Raised, C.Stored ? u"(nothing raised)" : u"Operation aborted");
        EXPECT_EQ(HeadlessBackend().BeepCount() - Beeps, C.Stored ? 0 : 1);
        EXPECT_EQ(Utf16ToUtf8(Table->FieldByName(u"Name")->AsString()), Utf16ToUtf8(C.Stored ? C.Stored : u"5"));
        Table->Cancel();
        Box->Free();
    }
}

// The calculator drops down, takes the keys, and hands back its number; the box keeps the focus.
TEST_F(DBNumberEditKxTest, CalculatorDropDownInteraction) {
    TDBNumberEditKx* Box = PutNumber();
    Box->SetValue(Variant(12.0));
    Focus(Box);

    HeadlessBackend().KeyStroke(VK_DOWN, false, false, true); // Alt+Down
    Application()->ProcessMessages();
    ASSERT_TRUE(Box->CalculatorVisible());
    TPopupCalculatorKx* Calc = Box->CalculatorControl();
    EXPECT_EQ(Calc->DisplayText(), u"12");
    Type(u"+3");
    EXPECT_EQ(Calc->DisplayText(), u"3");
    EXPECT_EQ(Calc->spEqual()->Caption(), u"=");
    Stroke(VK_RETURN); // computes
    EXPECT_TRUE(Box->CalculatorVisible());
    EXPECT_EQ(Calc->DisplayText(), u"15");
    Stroke(VK_RETURN); // accepts
    EXPECT_FALSE(Box->CalculatorVisible());
    EXPECT_DOUBLE_EQ(Box->Value().AsDouble(), 15);
    EXPECT_TRUE(Box->Focused());

    Box->DropDown();
    Type(u"99");
    Stroke(VK_ESCAPE);
    EXPECT_FALSE(Box->CalculatorVisible());
    EXPECT_DOUBLE_EQ(Box->Value().AsDouble(), 15);
    EXPECT_TRUE(Box->Focused());

    // The main button drops it down; a click on a calculator button leaves the focus in the box.
    Box->EditButton()->SetVisible(true);
    Application()->ProcessMessages();
    TEditButtonControlKx* Control = Box->GetEditButtonControlByEditButton(Box->EditButton());
    ASSERT_NE(Control, nullptr);
    HeadlessBackend().ClickWindow(Box->ButtonsBox()->Handle(), TPoint{Control->Left() + 3, 5});
    Application()->ProcessMessages();
    ASSERT_TRUE(Box->CalculatorVisible());
    EXPECT_TRUE(Control->AlwaysDown());
    const TRect Seven = Calc->ButtonByTag(1)->BoundsRect();
    HeadlessBackend().ClickWindow(Calc->Handle(), TPoint{Seven.Left + 5, Seven.Top + 5});
    Application()->ProcessMessages();
    EXPECT_EQ(Calc->DisplayText(), u"7");
    EXPECT_TRUE(Box->Focused());
    Calc->Perform(WM_CLOSECALCULATORKx, 0, 0);
    EXPECT_FALSE(Box->CalculatorVisible());
    EXPECT_FALSE(Control->AlwaysDown());
    EXPECT_DOUBLE_EQ(Box->Value().AsDouble(), 15);
    EXPECT_TRUE(Errors.empty());
}

TEST_F(DBNumberEditKxTest, MendedCalculatorCasesInTheDropDown) {
    TDBNumberEditKx* Box = PutNumber();
    Focus(Box);
    // 0 - 5 Enter computes -5 (a zero first operand still waits), a second Enter accepts it.
    Box->DropDown();
    Type(u"0-5");
    Stroke(VK_RETURN);
    Stroke(VK_RETURN);
    EXPECT_FALSE(Box->CalculatorVisible());
    EXPECT_DOUBLE_EQ(Box->Value().AsDouble(), -5);
    // 5 + , Enter computes 5, not 0.
    Box->DropDown();
    Type(u"C5+,");
    Stroke(VK_RETURN);
    Stroke(VK_RETURN);
    EXPECT_DOUBLE_EQ(Box->Value().AsDouble(), 5);
}

// Regression: the calculator's result went into the box as a double and reached the field through
// its own conversion, which rounds to a whole number, to Currency's four places or to a single:
// 5/2 showed 2,5 and an Integer stored 2, -7/2 stored -4, 1/3 stored 0 (0,3333 in Currency and
// BCD), 16777217 in a Single stored 16777216 (1/3 a single's 0,33333334), without a word. A result the field would
// change is refused with a beep as the calculator closes: the box and the field keep their value.
TEST_F(DBNumberEditKxTest, ACalculatorResultTheFieldWouldChangeIsRefused) {
    const struct {
        const char16_t* Field;
        const char16_t* Keys; // typed into the cleared calculator, then Enter until it closes
        double Stored;        // NAN: refused, the field keeps 7
    } Cases[] = {
        {u"Integer", u"5/2", NAN},     {u"Integer", u"0-7/2", NAN},
        {u"Integer", u"1/3", NAN},     {u"Integer", u"6/2", 3},
        {u"Largeint", u"5/2", NAN},    {u"Largeint", u"0-7/2", NAN},
        {u"Largeint", u"1/3", NAN},    {u"Largeint", u"0-8/2", -4},
        {u"Currency", u"1/3", NAN},    {u"Currency", u"5/2", 2.5},
        {u"Currency", u"0-7/2", -3.5}, {u"Bcd", u"1/3", NAN},
        {u"Bcd", u"1/8", 0.125},       {u"Single", u"1/3", NAN},
        {u"Single", u"16777217", NAN}, {u"Single", u"16777216", 16777216},
        {u"Float", u"0-7/2", -3.5},
    };
    TMemTableKx* Numbers = MakeCalculatorKindsTable();
    TDataSource* NumberSource = New<TDataSource>(nullptr);
    NumberSource->SetDataSet(Numbers);
    for (const auto& C : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(String(C.Field) + u" " + C.Keys));
        Numbers->Edit();
        Numbers->FieldByName(C.Field)->SetAsInteger(7);
        Numbers->Post();
        TDBNumberEditKx* Box = PutNumber();
        Box->SetDecimalPlaces(20);
        Box->SetDataSource(NumberSource);
        Box->SetDataField(C.Field);
        Focus(Box);
        const int Beeps = HeadlessBackend().BeepCount();
        Box->DropDown();
        Type(String(u"C") + C.Keys);
        for (int Enter = 0; Enter < 2 && Box->CalculatorVisible(); ++Enter) {
            Stroke(VK_RETURN);
        }
        EXPECT_FALSE(Box->CalculatorVisible());
        const bool Refused = std::isnan(C.Stored);
        EXPECT_EQ(HeadlessBackend().BeepCount() - Beeps, Refused ? 1 : 0);
        if (Refused) {
            EXPECT_EQ(Box->EditText(), u"7");
        }
        Box->UpdateData();
        EXPECT_EQ(Numbers->FieldByName(C.Field)->AsFloat(), Refused ? 7 : C.Stored);
        Numbers->Cancel();
        Box->Free();
    }
    NumberSource->Free();
    Numbers->Free();
    EXPECT_TRUE(Errors.empty());
}

// Regression: the box bound to a date or time field handed the field a count of days it keeps only
// part of, and the field kept that part: on a date field holding 45000 the calculator's 45000,5+0
// showed 45000,5 and stored 45000, 1/3 stored 0 (30.12.1899), Up by 0,5 showed 45000,5 and stored
// 45000; on a time field the calculator's 45000,5 stored 12:00:00. A count the field cannot hold
// whole beeps at once and the box keeps its value; one it holds is stored.
TEST_F(DBNumberEditKxTest, ACountOfDaysItsDateOrTimeFieldCannotHoldWholeBeeps) {
    const struct {
        TDateTimeDataFieldTypesKx Type;
        const char16_t* Keys; // typed into the cleared calculator; empty: Up by Increment
        double Increment;
        double Stored; // NAN: refused, the field keeps what it held
    } Cases[] = {
        {fdtDateKx, u"45000,5+0", 0, NAN}, {fdtDateKx, u"1/3", 0, NAN},        {fdtDateKx, u"", 0.5, NAN},
        {fdtDateKx, u"45001", 0, 45001},   {fdtDateKx, u"", 1, 45001},         {fdtTimeKx, u"45000,5", 0, NAN},
        {fdtTimeKx, u"0-0,25", 0, NAN},    {fdtTimeKx, u"0,25", 0, 0.25},      {fdtTimeKx, u"", 1, NAN},
        {fdtDateTimeKx, u"1/4", 0, 0.25},  {fdtDateTimeKx, u"", 0.5, 45000.5},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(String(C.Keys)) + " by " + std::to_string(C.Increment) + " on type " +
                     std::to_string(static_cast<int>(C.Type)));
        TOwnedPtr<TMemTableKx> Moments(New<TMemTableKx>(nullptr));
        auto* Def = Moments->MemTableData()->DataStruct()->CreateField<TMTDateTimeDataFieldKx>();
        Def->SetFieldName(u"Moment");
        Def->SetDateTimeDataType(C.Type);
        Moments->Open();
        Moments->Append();
        const double Held = C.Type == fdtTimeKx ? 0.75 : 45000;
        Moments->FieldByName(u"Moment")->SetAsFloat(Held);
        Moments->Post();
        TOwnedPtr<TDataSource> MomentSource(New<TDataSource>(nullptr));
        MomentSource->SetDataSet(Moments.get());
        TDBNumberEditKx* Box = PutNumber();
        Box->SetDecimalPlaces(20);
        Box->SetDataSource(MomentSource.get());
        Box->SetDataField(u"Moment");
        TDBNumberEditKx* Other = PutNumber(70);
        Focus(Box);
        const int Beeps = HeadlessBackend().BeepCount();
        if (String(C.Keys).empty()) {
            Box->SetIncrement(C.Increment);
            Stroke(VK_UP);
        } else {
            Box->DropDown();
            Type(String(u"C") + C.Keys);
            for (int Enter = 0; Enter < 2 && Box->CalculatorVisible(); ++Enter) {
                Stroke(VK_RETURN);
            }
        }
        const bool Refused = std::isnan(C.Stored);
        EXPECT_EQ(HeadlessBackend().BeepCount() - Beeps, Refused ? 1 : 0);
        Focus(Other);
        Moments->CheckBrowseMode();
        EXPECT_EQ(Moments->FieldByName(u"Moment")->AsFloat(), Refused ? Held : C.Stored);
        Box->Free();
        Other->Free();
    }
    EXPECT_TRUE(Errors.empty());
}

// Regression: a step was asked of the routine as the exact sum and stored rounded to the box's
// places, so a box of 2 places over a value of more stored another number than the one asked
// about, without a beep: 1,125 + 1 stored 2,12, and a moment's count of days was rounded too: 3:00:00
// + 1 s stored 3:07:12, 0:00:00 + 1 min 0:00:00. A step stores the sum asked about, a number's
// only where the box's places leave it as it is (else a beep and the start kept), a moment's added
// in milliseconds and never rounded to places.
TEST_F(DBNumberEditKxTest, AStepStoresTheSumAskedAboutOrBeeps) {
    const double Second = 1.0 / SecsPerDay;
    const struct {
        const char16_t* Field;
        double Start;
        long double Increment;
        Word Key;
        double Stored; // NAN: refused with a beep, the start kept
    } Cases[] = {
        {u"Float", 1.125, 1, VK_UP, NAN},
        {u"Float", 1.125, 1, VK_DOWN, NAN},
        {u"Float", 0.004, 0.001L, VK_UP, NAN},
        {u"Float", 1.25, 1, VK_UP, 2.25},
        {u"Single", static_cast<float>(0.45), 1, VK_UP, static_cast<float>(1.45)},
        {u"Single", static_cast<float>(0.455), 1, VK_UP, NAN},
        {u"Time", EncodeTime(3, 0, 0, 0), 1.0L / SecsPerDay, VK_UP, EncodeTime(3, 0, 1, 0)},
        {u"Time", EncodeTime(3, 0, 0, 0), Second, VK_DOWN, EncodeTime(2, 59, 59, 0)},
        {u"Time", EncodeTime(12, 0, 0, 0), 1.0L / 24, VK_UP, EncodeTime(13, 0, 0, 0)},
        {u"Time", 0, 1.0L / MinsPerDay, VK_UP, EncodeTime(0, 1, 0, 0)},
        {u"Time", 0, 1.0L / MinsPerDay, VK_DOWN, NAN},
        {u"Time", EncodeTime(23, 59, 59, 0), Second, VK_UP, NAN},
        {u"DateTime", 45000.125, Second, VK_UP, 45000 + EncodeTime(3, 0, 1, 0)},
        {u"DateTime", -1.125, Second, VK_UP, -1 - EncodeTime(3, 0, 1, 0)},
        {u"DateTime", 45000.125, 1e-10L, VK_UP, NAN},
        {u"Date", 45000, 1, VK_DOWN, 44999},
    };
    TOwnedPtr<TMemTableKx> Table(New<TMemTableKx>(nullptr));
    TMTDataStructKx* Struct = Table->MemTableData()->DataStruct();
    for (const auto& [Name, Type] : {std::pair{u"Float", fdtFloatKx}, std::pair{u"Single", fdtSingleKx}}) {
        auto* Number = Struct->CreateField<TMTNumericDataFieldKx>();
        Number->SetFieldName(Name);
        Number->SetNumericDataType(Type);
    }
    for (const auto& [Name, Type] :
         {std::pair{u"Time", fdtTimeKx}, std::pair{u"DateTime", fdtDateTimeKx}, std::pair{u"Date", fdtDateKx}}) {
        auto* Moment = Struct->CreateField<TMTDateTimeDataFieldKx>();
        Moment->SetFieldName(Name);
        Moment->SetDateTimeDataType(Type);
    }
    Table->Open();
    Table->Append();
    Table->Post();
    TOwnedPtr<TDataSource> TableSource(New<TDataSource>(nullptr));
    TableSource->SetDataSet(Table.get());
    TDBNumberEditKx* Other = PutNumber(70);
    for (const auto& C : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(String(C.Field)) + " " + std::to_string(C.Start) +
                     (C.Key == VK_UP ? " up by " : " down by ") + std::to_string(static_cast<double>(C.Increment)));
        TField* Field = Table->FieldByName(C.Field);
        Table->Edit();
        Field->SetAsFloat(C.Start);
        Table->Post();
        TDBNumberEditKx* Box = PutNumber();
        Box->SetDataSource(TableSource.get());
        Box->SetDataField(C.Field);
        Box->SetIncrement(C.Increment);
        Focus(Box);
        const int Beeps = HeadlessBackend().BeepCount();
        Stroke(C.Key);
        Focus(Other);
        Table->CheckBrowseMode();
        const bool Refused = std::isnan(C.Stored);
        EXPECT_EQ(HeadlessBackend().BeepCount() - Beeps, Refused ? 1 : 0);
        EXPECT_EQ(Field->AsFloat(), Refused ? C.Start : C.Stored);
        Box->Free();
    }
    Other->Free();
    EXPECT_TRUE(Errors.empty());
}

TEST_F(DBNumberEditKxTest, PassingThroughABoundBoxEntersNoEdit) {
    TDBNumberEditKx* Box = PutBound();
    TDBNumberEditKx* Other = PutNumber(70);
    Focus(Box);
    EXPECT_EQ(Box->EditText(), u"1 234,50");
    Focus(Other);
    EXPECT_EQ(Table->State(), dsBrowse);
    EXPECT_EQ(Box->EditText(), u"1 234,50");
}

TEST_F(DBNumberEditKxTest, WheelStepsTheBoxOrTheOpenCalculator) {
    TDBNumberEditKx* Box = PutNumber();
    Box->SetValue(Variant(3.0));
    Focus(Box);
    Box->Perform(WM_MOUSEWHEEL, static_cast<WPARAM>(120) << 16, 0);
    EXPECT_DOUBLE_EQ(Box->Value().AsDouble(), 4);
    Box->DropDown();
    Box->Perform(WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<Word>(-120)) << 16, 0);
    EXPECT_EQ(Box->CalculatorControl()->DisplayText(), u"3");
    EXPECT_DOUBLE_EQ(Box->Value().AsDouble(), 4);
    Stroke(VK_RETURN);
    EXPECT_DOUBLE_EQ(Box->Value().AsDouble(), 3);
}

TEST_F(DBNumberEditKxTest, LeavingTheBoxClosesWithoutAccepting) {
    TDBNumberEditKx* Box = PutNumber();
    TDBNumberEditKx* Other = PutNumber(40);
    Box->SetValue(Variant(8.0));
    Focus(Box);
    Box->DropDown();
    Type(u"99");
    Focus(Other);
    EXPECT_FALSE(Box->CalculatorVisible());
    EXPECT_DOUBLE_EQ(Box->Value().AsDouble(), 8);
    // A click elsewhere on the form cancels too.
    Focus(Box);
    Box->DropDown();
    Type(u"77");
    HeadlessBackend().ClickWindow(Form->Handle(), TPoint{300, 150});
    Application()->ProcessMessages();
    EXPECT_FALSE(Box->CalculatorVisible());
    EXPECT_DOUBLE_EQ(Box->Value().AsDouble(), 8);
}

TEST_F(DBNumberEditKxTest, CalculatorErrorIsNeverWrittenBack) {
    TDBNumberEditKx* Box = PutBound();
    Focus(Box);
    Box->DropDown();
    Type(u"5/0=");
    EXPECT_EQ(Box->CalculatorControl()->DisplayText(), u"Error");
    Box->CloseUp(true);
    EXPECT_DOUBLE_EQ(Box->Value().AsDouble(), 1234.5);
    Box->UpdateData();
    EXPECT_DOUBLE_EQ(Table->FieldByName(u"Amount")->AsFloat(), 1234.5);
}

// 1e300 x 999999999999999 showed "INF" as an ordinary value, Enter accepted it and the box posted
// +inf into the float field while showing an empty box. The calculator's overflow is its error
// state, which never reaches the data.
TEST_F(DBNumberEditKxTest, CalculatorOverflowNeverReachesTheData) {
    TDBNumberEditKx* Box = PutBound();
    Focus(Box);
    Box->DropDown();
    TPopupCalculatorKx* Calc = Box->CalculatorControl();
    Clipboard()->SetAsText(u"1e300");
    Calc->Paste();
    Type(u"*999999999999999=");
    EXPECT_EQ(Calc->DisplayText(), u"Error");
    Type(u"*0=");
    EXPECT_EQ(Calc->DisplayText(), u"Error");
    Stroke(VK_RETURN);
    EXPECT_FALSE(Box->CalculatorVisible());
    EXPECT_DOUBLE_EQ(Box->Value().AsDouble(), 1234.5);
    Box->UpdateData();
    EXPECT_DOUBLE_EQ(Table->FieldByName(u"Amount")->AsFloat(), 1234.5);
    EXPECT_TRUE(Errors.empty());
}

// The box refuses an infinity or NaN from anywhere with the conversion error; the value, the text
// and the field stay as they were.
TEST_F(DBNumberEditKxTest, ANonFiniteValueIsRefusedFromAnywhere) {
    const double Inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* What;
        std::function<void(TDBNumberEditKx*)> Write;
    } Cases[] = {
        {"+inf", [&](TDBNumberEditKx* Box) { Box->SetValue(Variant(Inf)); }},
        {"-inf", [&](TDBNumberEditKx* Box) { Box->SetValue(Variant(-Inf)); }},
        {"NaN", [&](TDBNumberEditKx* Box) { Box->SetValue(Variant(std::nan(""))); }},
        {"the text INF", [&](TDBNumberEditKx* Box) { Box->SetValue(Variant(String(u"INF"))); }},
        {"a step past the largest double",
         [&](TDBNumberEditKx* Box) {
             Box->SetValue(Variant(1.7e308));
             Box->SetIncrement(1e308L);
             Box->IncrementValue(true);
         }},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.What);
        TDBNumberEditKx* Box = PutBound();
        const Variant Before = Box->Value();
        const String Text = Box->EditText();
        const double Stored = Table->FieldByName(u"Amount")->AsFloat();
        const int Beeps = HeadlessBackend().BeepCount();
        bool Refused = false;
        try {
            C.Write(Box);
        } catch (const EConvertError&) {
            Refused = true;
        }
        // A step the field's double cannot hold is refused with a beep, as any step it cannot take.
        EXPECT_TRUE(Refused || HeadlessBackend().BeepCount() != Beeps);
        EXPECT_TRUE(std::isfinite(Box->Value().AsDouble()));
        EXPECT_TRUE(std::isfinite(Table->FieldByName(u"Amount")->AsFloat()));
        if (std::string(C.What) != "a step past the largest double") {
            EXPECT_DOUBLE_EQ(Box->Value().AsDouble(), Before.AsDouble());
            EXPECT_EQ(Box->EditText(), Text);
            EXPECT_DOUBLE_EQ(Table->FieldByName(u"Amount")->AsFloat(), Stored);
        }
        Table->Cancel();
        Box->Free();
    }
    // A field written by others with an infinity shows as no value and keeps what it holds.
    Table->Edit();
    Table->FieldByName(u"Amount")->SetAsFloat(Inf);
    Table->Post();
    TDBNumberEditKx* Box = PutBound();
    EXPECT_TRUE(VarIsNull(Box->Value()));
    EXPECT_EQ(Box->EditText(), u"");
    EXPECT_TRUE(std::isinf(Table->FieldByName(u"Amount")->AsFloat()));
}

// With two places a full integer part refused the decimals too; on an integer field a typed
// fraction was taken and the field stored it cut. The cap counts integer digits only, and an
// integer field refuses the separator with a beep.
TEST_F(DBNumberEditKxTest, DigitCapAndIntegerFields) {
    const struct {
        const char16_t* Field; // empty: unbound
        const char16_t* Typed;
        const char16_t* Shown;
        int Beeps;
    } Cases[] = {
        // The 17th significant digit would make a number the box's double does not hold (its double is
        // 999999999999999.875): it beeps.
        {u"", u"999999999999999.99", u"999999999999999,9", 1},
        {u"", u"9999999999999999", u"999999999999999", 1},
        {u"ID", u"5,5", u"55", 1},
        {u"ID", u"5.5", u"55", 1},
        {u"Amount", u"5.5", u"5,5", 0},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(String(C.Field) + u" " + C.Typed));
        TDBNumberEditKx* Box = String(C.Field).empty() ? PutNumber() : PutBound();
        if (!String(C.Field).empty()) {
            Box->SetDataField(C.Field);
        }
        Focus(Box);
        Box->SelectAll();
        const int Beeps = HeadlessBackend().BeepCount();
        Type(C.Typed);
        EXPECT_EQ(Box->EditText(), C.Shown);
        EXPECT_EQ(HeadlessBackend().BeepCount() - Beeps, C.Beeps);
        if (String(C.Field) == u"ID") {
            Box->UpdateData();
            EXPECT_EQ(Table->FieldByName(u"ID")->AsInteger(), 55);
        }
        Table->Cancel();
        Box->Free();
    }
}

// A paste went through the field's rounding: 2,5 pasted into an integer field became 2 and 3,5
// became 4 with no word, where the typed "," is refused. A pasted fraction is refused the same way:
// a beep, the text before the paste, the field unchanged; a whole number still pastes.
TEST_F(DBNumberEditKxTest, AFractionPastedIntoAnIntegerFieldIsRefused) {
    const struct {
        const char16_t* Pasted;
        const char16_t* Shown;
        int Beeps;
    } Cases[] = {
        {u"2,5", u"1", 1},   {u"3,5", u"1", 1}, {u"2.5", u"1", 1},
        {u"0,001", u"1", 1}, {u"42", u"42", 0}, {u"7,0", u"7", 0},
    };
    TDBNumberEditKx* Box = PutBound();
    Box->SetDataField(u"ID");
    Focus(Box);
    for (const auto& C : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(C.Pasted));
        Table->Cancel();
        Box->SelectAll();
        const int Beeps = HeadlessBackend().BeepCount();
        Paste(Box, C.Pasted);
        EXPECT_EQ(Box->EditText(), C.Shown);
        EXPECT_EQ(HeadlessBackend().BeepCount() - Beeps, C.Beeps);
        if (C.Beeps == 0) {
            Box->UpdateData();
        }
        EXPECT_EQ(Table->FieldByName(u"ID")->AsString(), C.Shown);
    }
    Table->Cancel();
    EXPECT_TRUE(Errors.empty());
}

// The box keeps the focus while the calculator takes its keys, so its caret would keep blinking in
// a text that the keys no longer reach.
TEST_F(DBNumberEditKxTest, TheCaretHidesWhileTheCalculatorIsOpenHoweverItCloses) {
    TDBNumberEditKx* Box = PutNumber();
    Focus(Box);
    const std::function<void()> Closers[] = {
        [&] { Stroke(VK_RETURN); },
        [&] { Stroke(VK_ESCAPE); },
        [&] {
            HeadlessBackend().ClickWindow(Form->Handle(), TPoint{300, 150});
            Application()->ProcessMessages();
        },
    };
    for (const auto& Close : Closers) {
        HeadlessBackend().KeyStroke(VK_DOWN, false, false, true); // Alt+Down
        Application()->ProcessMessages();
        ASSERT_TRUE(Box->CalculatorVisible());
        Box->DropDown(); // a second drop-down while open hides nothing more
        EXPECT_TRUE(IsCaretHidden(Box->Handle()));
        EXPECT_EQ(GetFocus(), Box->Handle());
        Close();
        EXPECT_FALSE(Box->CalculatorVisible());
        EXPECT_FALSE(IsCaretHidden(Box->Handle()));
        Focus(Box);
    }
}

} // namespace
} // namespace kx::test

namespace kx::test {
namespace {

// A table of one row with a field of each kind the box keeps exactly or in a float.
TMemTableKx* MakeExactNumbersTable() {
    auto* Table = New<TMemTableKx>(nullptr);
    TMTDataStructKx* Struct = Table->MemTableData()->DataStruct();
    const std::pair<const char16_t*, TNumericDataFieldTypesKx> Numbers[] = {{u"Single", fdtSingleKx},
                                                                            {u"Largeint", fdtLargeintKx},
                                                                            {u"Bcd", fdtBCDKx},
                                                                            {u"FMTBcd", fdtFMTBcdKx},
                                                                            {u"Currency", fdtCurrencyKx}};
    for (const auto& [Name, Type] : Numbers) {
        auto* Field = Struct->CreateField<TMTNumericDataFieldKx>();
        Field->SetFieldName(Name);
        Field->SetNumericDataType(Type);
        if (Type == fdtBCDKx) {
            Field->SetPrecision(19);
            Field->SetSize(4);
        }
        if (Type == fdtFMTBcdKx) {
            Field->SetPrecision(30);
            Field->SetSize(4);
        }
    }
    Table->Open();
    Table->Append();
    Table->Post();
    return Table;
}

class DBNumberEditKxExactTest : public DBNumberEditKxTest {
protected:
    void SetUp() override {
        DBNumberEditKxTest::SetUp();
        Numbers = MakeExactNumbersTable();
        NumberSource = New<TDataSource>(nullptr);
        NumberSource->SetDataSet(Numbers);
    }
    void TearDown() override {
        NumberSource->Free();
        Numbers->Free();
        DBNumberEditKxTest::TearDown();
    }
    TDBNumberEditKx* PutOn(const char16_t* FieldName, const String& Held) {
        Numbers->Edit();
        Numbers->FieldByName(FieldName)->SetAsString(Held);
        Numbers->Post();
        TDBNumberEditKx* Box = PutNumber();
        Box->SetDecimalPlaces(4);
        Box->SetDataSource(NumberSource);
        Box->SetDataField(FieldName);
        return Box;
    }

    TMemTableKx* Numbers = nullptr;
    TDataSource* NumberSource = nullptr;
};

// Regression: the box stepped its double and the field stored its own rounding of the sum: a Single
// holding 16777216 stepped up showed 16777217 and stored 16777216, with no word. A step adds in the
// field's own arithmetic; a sum the field cannot hold beeps and changes nothing. Above 37 places the
// box rounds nothing, and a currency field's step handed it the double sum: 1,2345 stepped up showed
// 2,2344999999999997, which the field refused, the box still showing it; a currency field adds its
// four places as whole numbers, whatever the box's places.
TEST_F(DBNumberEditKxExactTest, AStepAddsInTheFieldsArithmeticOrBeeps) {
    const struct {
        const char16_t* Field;
        const char16_t* Held;
        Word Key;
        const char16_t* Stored; // empty: refused with a beep, the field as held
        unsigned Places = 4;
        double Increment = 1;
    } Cases[] = {
        {u"Single", u"16777216", VK_UP, u""},
        {u"Single", u"16777215", VK_UP, u"16777216"},
        {u"Largeint", u"9007199254740993", VK_UP, u"9007199254740994"},
        {u"Largeint", u"9223372036854775807", VK_UP, u""},
        {u"Bcd", u"900000000000000,1234", VK_UP, u"900000000000001,1234"},
        {u"Bcd", u"922337203685477,5807", VK_DOWN, u"922337203685476,5807"},
        {u"FMTBcd", u"1000000000000008,0001", VK_UP, u"1000000000000009,0001"},
        {u"Currency", u"1,2345", VK_UP, u"2,2345", 38},
        {u"Currency", u"0,1", VK_UP, u"0,3", 38, 0.2},
        {u"Currency", u"-1,2345", VK_DOWN, u"-2,2345", 38},
        {u"Currency", u"7,9914", VK_UP, u"8,9914", 38},
    };
    TDBEditKx* Other = PutBox(120);
    for (const auto& C : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(String(C.Field) + u" " + C.Held));
        TDBNumberEditKx* Box = PutOn(C.Field, C.Held);
        Box->SetDecimalPlaces(C.Places);
        Box->SetIncrement(C.Increment);
        const String Before = Numbers->FieldByName(C.Field)->AsString();
        Focus(Box);
        const int Beeps = HeadlessBackend().BeepCount();
        Stroke(C.Key);
        const String Shown = Box->EditText();
        Focus(Other);
        Numbers->CheckBrowseMode();
        const String Stored = Numbers->FieldByName(C.Field)->AsString();
        if (String(C.Stored).empty()) {
            EXPECT_EQ(HeadlessBackend().BeepCount(), Beeps + 1);
            EXPECT_EQ(Utf16ToUtf8(Stored), Utf16ToUtf8(Before));
        } else {
            EXPECT_EQ(HeadlessBackend().BeepCount(), Beeps);
            EXPECT_EQ(Utf16ToUtf8(Stored), Utf16ToUtf8(C.Stored));
            EXPECT_EQ(Utf16ToUtf8(StringReplace(Shown, u" ", u"", TReplaceFlags{TReplaceFlag::rfReplaceAll})),
                      Utf16ToUtf8(C.Stored));
        }
        Box->Free();
    }
    EXPECT_TRUE(Errors.empty());
}

// Regression: the box kept a double, so past its 15 or 17 digits it showed another number and an
// edit stored that one: a Largeint 9007199254740993 showed 9007199254740992, a Currency
// 922337203685477,5807 showed 922337203685477,6, an FMTBcd field took a pasted 1000000000000008 and
// stored 1000000000000010. The box keeps the field's value, shows every digit and stores what it
// shows.
TEST_F(DBNumberEditKxExactTest, TheBoxShowsAndStoresEveryDigitOfItsField) {
    const struct {
        const char16_t* Field;
        const char16_t* Held;
        const char16_t* Pasted; // empty: the shown text edited again (End, Backspace, its last digit)
    } Cases[] = {
        {u"Largeint", u"9007199254740993", u""}, {u"Largeint", u"-9223372036854775808", u""},
        {u"Bcd", u"922337203685477,5807", u""},  {u"Bcd", u"1", u"123456789012,3456"},
        {u"FMTBcd", u"1", u"1000000000000008"},  {u"FMTBcd", u"12345678901234567890,1234", u""},
    };
    TDBEditKx* Other = PutBox(120);
    for (const auto& C : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(String(C.Field) + u" " + C.Held + u" " + C.Pasted));
        TDBNumberEditKx* Box = PutOn(C.Field, C.Held);
        Focus(Box);
        const int Beeps = HeadlessBackend().BeepCount();
        String Given = C.Pasted;
        if (Given.empty()) {
            Given = C.Held;
            Stroke(VK_END);
            Stroke(VK_BACK);
            Type(Given.substr(Given.size() - 1));
        } else {
            Box->SelectAll();
            Paste(Box, Given);
        }
        EXPECT_EQ(Utf16ToUtf8(StringReplace(Box->EditText(), u" ", u"", TReplaceFlags{TReplaceFlag::rfReplaceAll})),
                  Utf16ToUtf8(Given));
        Focus(Other);
        Numbers->CheckBrowseMode();
        EXPECT_EQ(HeadlessBackend().BeepCount(), Beeps);
        EXPECT_EQ(Utf16ToUtf8(Numbers->FieldByName(C.Field)->AsString()), Utf16ToUtf8(Given));
        Box->Free();
    }
    EXPECT_TRUE(Errors.empty());
}

// Regression: a lone sign reads as 0 while a number is typed, and the box stored that 0 on leaving
// or posting while it showed "+" (an FMTBcd field holding 12345678901234567890,1234, cleared and
// typed "\t₽+", kept the sign alone and stored 0). A sign with no digit gives no number: it is
// refused with a beep, the field keeps its value and the box shows it again.
TEST_F(DBNumberEditKxExactTest, ALoneSignIsRefusedAndTheFieldKeepsItsValue) {
    const struct {
        const char16_t* Field;
        const char16_t* Held;
        const char16_t* Typed;
        bool Leave; // false: the data set is posted with the box focused
    } Cases[] = {
        {u"FMTBcd", u"12345678901234567890,1234", u"\t\u20BD+", true},
        {u"FMTBcd", u"12345678901234567890,1234", u"-", false},
        {u"Largeint", u"9007199254740993", u"-", true},
        {u"Bcd", u"922337203685477,5807", u"+", false},
        {u"Single", u"1,5", u"\u2212", true},
    };
    TDBEditKx* Other = PutBox(120);
    for (const auto& C : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(String(C.Field) + u" " + C.Typed + (C.Leave ? u" left" : u" posted")));
        TDBNumberEditKx* Box = PutOn(C.Field, C.Held);
        const String Before = Numbers->FieldByName(C.Field)->AsString();
        Focus(Box);
        Box->SelectAll();
        Stroke(VK_DELETE);
        Type(C.Typed);
        ASSERT_TRUE(Box->EditText() == u"+" || Box->EditText() == u"-") << Utf16ToUtf8(Box->EditText());
        const int Beeps = HeadlessBackend().BeepCount();
        const String Raised = MessageOf([&] {
            if (C.Leave) {
                Focus(Other);
            }
            Numbers->CheckBrowseMode();
        });
        // Leaving, the refusal ends in the message loop, silent as an abort is; a post raises it.
        EXPECT_EQ(Utf16ToUtf8(Raised), C.Leave ? "(nothing raised)" : "Operation aborted");
        EXPECT_EQ(HeadlessBackend().BeepCount(), Beeps + 1);
        Numbers->CheckBrowseMode();
        EXPECT_EQ(Utf16ToUtf8(Numbers->FieldByName(C.Field)->AsString()), Utf16ToUtf8(Before));
        EXPECT_EQ(Utf16ToUtf8(StringReplace(Box->EditText(), u" ", u"", TReplaceFlags{TReplaceFlag::rfReplaceAll})),
                  Utf16ToUtf8(Before));
        Box->Free();
    }
    EXPECT_TRUE(Errors.empty());
}

// Regression: a single's value showed while edited with its double's digits where those came to
// fifteen, digits the single never had: 832,3347 showed as 832,334716796875, and stepped, undone
// or left the box kept showing them. The box shows the single's own digits.
TEST_F(DBNumberEditKxExactTest, ASingleShowsItsOwnDigitsWhileEdited) {
    for (const char16_t* Held : {u"832,3347", u"4625,3623", u"-28271,527", u"0,1"}) {
        SCOPED_TRACE(Utf16ToUtf8(Held));
        TDBNumberEditKx* Box = PutOn(u"Single", Held);
        Focus(Box);
        EXPECT_EQ(Utf16ToUtf8(StringReplace(Box->EditText(), u" ", u"", TReplaceFlags{TReplaceFlag::rfReplaceAll})),
                  Utf16ToUtf8(Held));
        Box->Free();
    }
}

// A blank text pasted (an empty cell copied from a sheet) is no number: the box beeps and keeps
// the number it shows, and the field keeps its value, rather than clear it without a question.
TEST_F(DBNumberEditKxExactTest, ABlankPasteIsRefusedAndTheFieldKeepsItsValue) {
    const struct {
        const char16_t* Field;
        const char16_t* Held;
        const char16_t* Pasted;
    } Cases[] = {
        {u"Single", u"1,5", u" "},
        {u"Largeint", u"9007199254740993", u"\t\u00A0"},
        {u"FMTBcd", u"12345678901234567890,1234", u"\r\n"},
        {u"Currency", u"1,2345", u" "},
    };
    TDBEditKx* Other = PutBox(120);
    for (const auto& C : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(C.Field));
        TDBNumberEditKx* Box = PutOn(C.Field, C.Held);
        Focus(Box);
        const String Shown = Box->EditText();
        const int Beeps = HeadlessBackend().BeepCount();
        Paste(Box, C.Pasted);
        EXPECT_EQ(HeadlessBackend().BeepCount(), Beeps + 1);
        EXPECT_EQ(Utf16ToUtf8(Box->EditText()), Utf16ToUtf8(Shown));
        Focus(Other);
        Numbers->CheckBrowseMode();
        EXPECT_EQ(Utf16ToUtf8(Numbers->FieldByName(C.Field)->AsString()), Utf16ToUtf8(C.Held));
        Box->Free();
    }
    EXPECT_TRUE(Errors.empty());
}

// Regression: the keys refused a decimal separator typed first, as "," alone read as no number:
// ",5" typed beeped at the "," and stored 5. A number begun with its separator reads as 0 while it
// is typed, as one begun with a sign does: ",5" stores 0,5. Left alone, the separator gives no
// number and is refused as a lone sign is.
TEST_F(DBNumberEditKxExactTest, ANumberTypedFromItsDecimalSeparatorIsTaken) {
    const struct {
        const char16_t* Field;
        const char16_t* Typed;
        const char16_t* Stored; // nullptr: refused with a beep, the field keeping 7
    } Cases[] = {
        {u"Single", u",5", u"0,5"},     {u"Currency", u"-,25", u"-0,25"}, {u"FMTBcd", u".75", u"0,75"},
        {u"Bcd", u"+,1234", u"0,1234"}, {u"Single", u",", nullptr},       {u"FMTBcd", u"-.", nullptr},
    };
    TDBEditKx* Other = PutBox(120);
    for (const auto& C : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(String(C.Field) + u" " + C.Typed));
        TDBNumberEditKx* Box = PutOn(C.Field, u"7");
        Focus(Box);
        Box->SelectAll();
        Stroke(VK_DELETE);
        const int Beeps = HeadlessBackend().BeepCount();
        Type(C.Typed);
        Focus(Other);
        Numbers->CheckBrowseMode();
        EXPECT_EQ(HeadlessBackend().BeepCount(), Beeps + (C.Stored != nullptr ? 0 : 1));
        EXPECT_EQ(Utf16ToUtf8(Numbers->FieldByName(C.Field)->AsString()),
                  Utf16ToUtf8(C.Stored != nullptr ? C.Stored : u"7"));
        Box->Free();
    }
    EXPECT_TRUE(Errors.empty());
}

} // namespace
} // namespace kx::test
