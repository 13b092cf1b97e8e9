// NumberTextWaysTest.cpp: a number text pasted into the number box, or typed or pasted into an
// edit, masked or combo box over a number field, is the number it means, or refused with a beep, in
// both locales and for every kind of number field; checked against the reference reading of the
// shared number-text tables.
#include "EditorsTestSupport.h"

#include "editors/DBComboBoxKx.h"
#include "editors/DBNumberEditKx.h"
#include "gridbase/LibManagerKx.h"
#include "memtable/MemTableKx.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Unicode.h"
#include "platform/ui/Clipboard.h"
#include "tests/support/NumberTextCases.h"

#include <algorithm>
#include <cmath>

namespace kx::test {
namespace {

class NumberTextWaysTest : public EditorsFixture {
protected:
    void SetUp() override {
        EditorsFixture::SetUp();
        Numbers = MakeNumberKindsTable();
        NumberSource = New<TDataSource>(nullptr);
        NumberSource->SetDataSet(Numbers);
    }
    void TearDown() override {
        NumberSource->Free();
        Numbers->Free();
        EditorsFixture::TearDown();
    }

    // The ways of this library: the number box and the edit box, each over the kind's field.
    std::vector<TNumberWay> Ways() {
        const auto Alt = [](const TFormatSettings&) {
            return GlobalKxLibManager() != nullptr ? GlobalKxLibManager()->AltDecimalSeparator() : Char(u'.');
        };
        // Binds the box to the kind's field, pastes the text over its whole text, posts and frees
        // the box; true on a beep.
        const auto PasteInto = [this](TCustomDBEditKx* Box, const TNumberColumn& Kind, const String& Text) {
            Box->SetDataSource(NumberSource);
            Box->SetDataField(Kind.Name);
            Focus(Box);
            Box->SelectAll();
            Clipboard()->SetAsText(Text);
            const int Beeps = HeadlessBackend().BeepCount();
            Box->Perform(WM_PASTE, 0, 0);
            Application()->ProcessMessages();
            PostOrCancel();
            Box->Free();
            return HeadlessBackend().BeepCount() != Beeps;
        };
        // Puts the text into the box as it stands when typing ends, past the keys' own filter, and
        // posts; true on a beep. A refused text stays in the box, and the edit is cancelled here.
        const auto TypeInto = [this](TCustomDBEditKx* Box, const TNumberColumn& Kind, const String& Text) {
            Box->SetDataSource(NumberSource);
            Box->SetDataField(Kind.Name);
            Focus(Box);
            const int Beeps = HeadlessBackend().BeepCount();
            Box->DataLink()->Edit();
            Box->TCustomMaskEdit::SetText(Text);
            PostOrCancel();
            Box->Free();
            return HeadlessBackend().BeepCount() != Beeps;
        };
        // The mask takes no tab or line break, typed or pasted.
        const auto NoControlCharacter = [](const String& Text) {
            return std::none_of(Text.begin(), Text.end(), [](Char C) { return C < u' '; });
        };
        const auto PutMasked = [this] {
            TDBEditKx* Box = PutBox(10);
            Box->SetEditMask(String(60, u'c') + u";0; ");
            return Box;
        };
        const auto PutCombo = [this] {
            auto* Box = New<TDBComboBoxKx>(Form);
            Box->SetParent(Form);
            Box->SetBounds(10, 10, 200, 21);
            return Box;
        };
        return {
            {"number box", Alt,
             [this, PasteInto](const String& Text, const TNumberColumn& Kind) {
                 auto* Box = New<TDBNumberEditKx>(Form);
                 Box->SetParent(Form);
                 Box->SetBounds(10, 10, 200, 21);
                 Box->SetDecimalPlaces(38); // no rounding
                 return PasteInto(Box, Kind, Text);
             },
             BeyondTheNumberBox},
            {"edit box", Alt,
             [this, PasteInto](const String& Text, const TNumberColumn& Kind) {
                 return PasteInto(PutBox(10), Kind, Text);
             }},
            {"edit box typed", Alt,
             [this, TypeInto](const String& Text, const TNumberColumn& Kind) {
                 return TypeInto(PutBox(10), Kind, Text);
             }},
            {"masked box typed", Alt,
             [TypeInto, PutMasked](const String& Text, const TNumberColumn& Kind) {
                 return TypeInto(PutMasked(), Kind, Text);
             },
             nullptr, nullptr, NoControlCharacter},
            {"masked box", Alt,
             [PasteInto, PutMasked](const String& Text, const TNumberColumn& Kind) {
                 return PasteInto(PutMasked(), Kind, Text);
             },
             nullptr, nullptr, NoControlCharacter},
            {"combo box typed", Alt,
             [TypeInto, PutCombo](const String& Text, const TNumberColumn& Kind) {
                 return TypeInto(PutCombo(), Kind, Text);
             }},
        };
    }

    // A refused post leaves the table editing, the text in the box.
    void PostOrCancel() {
        try {
            Numbers->CheckBrowseMode();
        } catch (const EAbort&) {
            Numbers->Cancel();
        }
    }

    TMemTableKx* Numbers = nullptr;
    TDataSource* NumberSource = nullptr;
};

// Regression: the boxes read numbers by rules of their own. The number box refused "12⏎" (the form
// of one copied spreadsheet cell); an edit box over an integer field stored "0x10" as 16 and took
// "1⏎234" as 1234. Each text of the table is the number it means, or refused with a beep.
TEST_F(NumberTextWaysTest, EveryTextOfTheTableIsTheNumberItMeansOrRefused) {
    ExpectEveryWayReadsAsMeant(*Numbers, Ways(), NumberTableTexts());
    EXPECT_TRUE(Errors.empty());
}

TEST_F(NumberTextWaysTest, NoRandomTextBecomesAnotherNumber) {
    ExpectEveryWayReadsAsMeant(*Numbers, Ways(), RandomNumberTexts(300));
    EXPECT_TRUE(Errors.empty());
}

// Regression: the number box read a BCD field as Currency and an FMTBcd field as a double, and gave
// the FMTBcd field its double, which the field keeps to 15 digits: "1,234" pasted on a BCD field of
// two decimals was stored as 1,23 and "1234567890,123456" on an FMTBcd one as 1234567890,12346. A
// pasted number the field holds is stored as given, one it would round is refused with a beep.
TEST_F(NumberTextWaysTest, TheNumberBoxGivesADecimalFieldItsNumberOrBeeps) {
    const TFormatSettingsScope Scope(NumberLocales()[0].Settings); // ',' and no-break spaces
    const struct {
        const char16_t* Column;
        const char16_t* Pasted;
        const char* Held; // the field's exact value after; "5" when refused
        bool Refused;
    } Cases[] = {
        {u"BCD10_2", u"1,234", "5e0", true},        {u"BCD10_2", u"1,23", "123e-2", false},
        {u"BCD6_0", u"0,5", "5e0", true},           {u"FMTBcd26_6", u"1234567890,123456", "1234567890123456e-6", false},
        {u"FMTBcd26_6", u"0,1234567", "5e0", true}, {u"FMTBcd18_0", u"123456789012345", "123456789012345e0", false},
    };
    const TNumberWay NumberBox = Ways().front();
    for (const auto& C : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(C.Column) + ": " + Utf16ToUtf8(C.Pasted));
        const auto Column = std::find_if(NumberColumns().begin(), NumberColumns().end(),
                                         [&C](const TNumberColumn& Each) { return String(Each.Name) == C.Column; });
        ASSERT_NE(Column, NumberColumns().end());
        Numbers->Edit();
        Numbers->FieldByName(C.Column)->SetAsInteger(5);
        Numbers->Post();
        EXPECT_EQ(NumberBox.Store(C.Pasted, *Column), C.Refused);
        EXPECT_EQ(ExactFieldValue(*Numbers->FieldByName(C.Column)), C.Held);
    }
}

// Regression: the number box took a typed digit while its integer part had fewer than 17 digits, so
// a Largeint field got 100000000000000000 for "99999999999999999" and ...992 for
// "9007199254740993"; it dropped a typed "−" (U+2212) and stored +5, and a full-width digit emptied
// it, all without a beep. A Largeint box keeps its number in 64 bits; a digit the box cannot hold
// (past a float's double, past the field's range) beeps and is not typed; a typeset minus is a
// minus; any other key the box does not take beeps.
TEST_F(NumberTextWaysTest, TheNumberBoxTakesWhatItHoldsAndBeepsAtEveryOtherKey) {
    const struct {
        TNumberKindKx Kind;
        const char16_t* Typed;
        const char16_t* Shown; // what the box holds after the keys
        int Beeps;
    } Cases[] = {
        {TNumberKindKx::Largeint, u"99999999999999999", u"99999999999999999", 0},
        {TNumberKindKx::Largeint, u"9007199254740993", u"9007199254740993", 0},
        {TNumberKindKx::Largeint, u"9007199254740992", u"9007199254740992", 0},
        {TNumberKindKx::Integer, u"2147483648", u"214748364", 1},
        {TNumberKindKx::Float, u"12345678901234", u"1234567890123", 1}, // 17 - 4 places
        {TNumberKindKx::Largeint, u"\u22125", u"-5", 0},
        {TNumberKindKx::Float, u"\u22122,5", u"-2,5", 0},
        {TNumberKindKx::Largeint, u"\uFF11\uFF12", u"", 2},
        {TNumberKindKx::Largeint, u"5-", u"5", 1},
        {TNumberKindKx::Largeint, u"--5", u"-5", 1},
    };
    const TFormatSettingsScope Scope(NumberLocales()[0].Settings); // ',' and no-break spaces
    TDBEditKx* Other = PutBox(100);
    for (const auto& C : Cases) {
        SCOPED_TRACE(std::string(NumberKindName(C.Kind)) + ": " + Utf16ToUtf8(C.Typed));
        auto* Box = New<TDBNumberEditKx>(Form);
        Box->SetParent(Form);
        Box->SetBounds(10, 10, 200, 21);
        Box->SetDecimalPlaces(4);
        Box->SetDataSource(NumberSource);
        Box->SetDataField(NumberKindFieldName(C.Kind));
        Focus(Box);
        Box->SelectAll();
        Stroke(VK_DELETE);
        const int Beeps = HeadlessBackend().BeepCount();
        Type(C.Typed);
        EXPECT_EQ(HeadlessBackend().BeepCount(), Beeps + C.Beeps);
        EXPECT_EQ(Utf16ToUtf8(Box->EditText()), Utf16ToUtf8(C.Shown));
        Focus(Other);
        const String Stored = Numbers->FieldByName(NumberKindFieldName(C.Kind))->AsString();
        EXPECT_EQ(Utf16ToUtf8(Stored), Utf16ToUtf8(String(C.Shown).empty() ? String() : String(C.Shown)));
        Numbers->Cancel();
        Box->Free();
    }
    EXPECT_TRUE(Errors.empty());
}

// Regression: a typed number went to the field's own conversion, which reads a double: a Currency
// field kept "1,23456" as 1,2346 and "922337203685477,6" as the range's end, a float field
// "9007199254740993" as ...992, both "1e-400" as 0, and no one heard of it. Typed keys and left,
// each is refused with a beep and stays in the box, which keeps the focus, for the user to mend.
TEST_F(NumberTextWaysTest, ATypedNumberTheFieldCannotHoldBeepsAndStaysInTheBox) {
    const TFormatSettingsScope Scope(NumberLocales()[0].Settings); // ',' and no-break spaces
    const struct {
        const char* Box;
        TNumberKindKx Kind;
        const char16_t* Typed;
    } Cases[] = {
        {"edit", TNumberKindKx::Currency, u"1,23456"},
        {"combo", TNumberKindKx::Currency, u"0,123456789"},
        {"edit", TNumberKindKx::Currency, u"123456789012345,6789"},
        {"masked", TNumberKindKx::Currency, u"9199458887007,638"},
        {"edit", TNumberKindKx::Currency, u"922337203685477,6"},
        {"combo", TNumberKindKx::Currency, u"922337203685477,5808"},
        {"edit", TNumberKindKx::Float, u"9007199254740993"},
        {"combo", TNumberKindKx::Float, u"99999999999999999"},
        {"edit", TNumberKindKx::Float, u"1e-400"},
        {"masked", TNumberKindKx::Float, u"1e-400"},
        {"combo", TNumberKindKx::Float, u"1e-400"},
        {"edit", TNumberKindKx::Currency, u"1e-400"},
        {"masked", TNumberKindKx::Currency, u"1e-400"},
        {"combo", TNumberKindKx::Currency, u"1e-400"},
    };
    TDBEditKx* Other = PutBox(100);
    for (const auto& C : Cases) {
        SCOPED_TRACE(std::string(C.Box) + " box, " + NumberKindName(C.Kind) + ": " + Utf16ToUtf8(C.Typed));
        TCustomDBEditKx* Box = nullptr;
        if (std::string(C.Box) == "combo") {
            Box = New<TDBComboBoxKx>(Form);
            Box->SetParent(Form);
            Box->SetBounds(10, 10, 200, 21);
        } else {
            Box = PutBox(10, String(), 200);
            if (std::string(C.Box) == "masked") {
                Box->SetEditMask(String(30, u'c') + u";0; ");
            }
        }
        Box->SetDataSource(NumberSource);
        Box->SetDataField(NumberKindFieldName(C.Kind));
        Focus(Box);
        Box->SelectAll();
        Type(C.Typed);
        const int Beeps = HeadlessBackend().BeepCount();
        Focus(Other);
        EXPECT_EQ(HeadlessBackend().BeepCount(), Beeps + 1);
        EXPECT_EQ(GetFocus(), Box->Handle());
        EXPECT_EQ(TrimRight(Box->Text()), C.Typed);
        EXPECT_EQ(Numbers->FieldByName(NumberKindFieldName(C.Kind))->AsFloat(), 5);
        Numbers->Cancel();
        Box->Free();
    }
    EXPECT_TRUE(Errors.empty());
}

// Regression: the number box's edit text was the value cut to 15 digits, with an exponent: a
// Largeint 1234567890123456 showed "1,23456789012346E15" and End, Backspace stored 12; 0.00001
// showed "1E-5", and End, Backspace, "5", Tab stored 0 without a beep (the key check counts no
// places after an exponent). The edit text holds every digit of the value and no exponent; an edit
// stores what the box then shows, and a key past its places beeps.
TEST_F(NumberTextWaysTest, TheNumberBoxEditsEveryDigitOfTheValue) {
    using K = TNumberKindKx;
    const struct {
        K Kind;
        const char16_t* Held;
        unsigned Places;
        const char16_t* Shown;  // the edit text on entering
        const char16_t* Keys;   // typed after End
        const char16_t* Stored; // when left
        int Beeps;
    } Cases[] = {
        {K::Largeint, u"1234567890123456", 2, u"1234567890123456", u"\b", u"123456789012345", 0},
        {K::Float, u"0,00001", 6, u"0,00001", u"\b", u"0", 0},
        {K::Float, u"0,00001", 2, u"0,00001", u"\b5", u"0", 1},
        {K::Float, u"0,30000000000000004", 38, u"0,30000000000000004", u"", u"0,30000000000000004", 0},
        {K::Float, u"9007199254740992", 0, u"9007199254740992", u"\b2", u"9007199254740992", 0},
        {K::Currency, u"123456789012,3456", 4, u"123456789012,3456", u"\b6", u"123456789012,3456", 0},
        {K::Single, u"0,1", 2, u"0,1", u"2", u"0,12", 0},
    };
    const TFormatSettingsScope Scope(NumberLocales()[0].Settings); // ',' and no-break spaces
    TDBEditKx* Other = PutBox(100);
    for (const auto& C : Cases) {
        SCOPED_TRACE(std::string(NumberKindName(C.Kind)) + ": " + Utf16ToUtf8(C.Held));
        TField* Field = Numbers->FieldByName(NumberKindFieldName(C.Kind));
        Numbers->Edit();
        Field->SetAsString(C.Held);
        Numbers->Post();
        auto* Box = New<TDBNumberEditKx>(Form);
        Box->SetParent(Form);
        Box->SetBounds(10, 10, 200, 21);
        Box->SetDecimalPlaces(C.Places);
        Box->SetDataSource(NumberSource);
        Box->SetDataField(NumberKindFieldName(C.Kind));
        Focus(Box);
        EXPECT_EQ(Utf16ToUtf8(Box->EditText()), Utf16ToUtf8(C.Shown));
        const int Beeps = HeadlessBackend().BeepCount();
        Stroke(VK_END);
        for (const Char Key : String(C.Keys)) {
            if (Key == u'\b') {
                Stroke(VK_BACK);
            } else {
                Type(String(1, Key));
            }
        }
        Focus(Other);
        EXPECT_EQ(HeadlessBackend().BeepCount(), Beeps + C.Beeps);
        if (Numbers->State() != dsBrowse) {
            Numbers->Post();
        }
        const double Stored = StrToFloat(C.Stored);
        EXPECT_EQ(Field->AsFloat(), C.Kind == K::Single ? static_cast<float>(Stored) : Stored);
        Box->Free();
    }
    EXPECT_TRUE(Errors.empty());
}

} // namespace
} // namespace kx::test
