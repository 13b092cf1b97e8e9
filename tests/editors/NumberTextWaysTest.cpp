// NumberTextWaysTest.cpp: a number text pasted into the number box and into an edit box over a
// number field is the number it means, or refused with a beep, in both locales and for every kind
// of number field; checked against the reference reading of the shared number-text tables.
#include "EditorsTestSupport.h"

#include "editors/DBNumberEditKx.h"
#include "gridbase/LibManagerKx.h"
#include "memtable/MemTableKx.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/ui/Clipboard.h"
#include "tests/support/NumberTextCases.h"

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
        const auto PasteInto = [this](TCustomDBEditKx* Box, TNumberKindKx Kind, const String& Text) {
            Box->SetDataSource(NumberSource);
            Box->SetDataField(NumberKindFieldName(Kind));
            Focus(Box);
            Box->SelectAll();
            Clipboard()->SetAsText(Text);
            const int Beeps = HeadlessBackend().BeepCount();
            Box->Perform(WM_PASTE, 0, 0);
            Application()->ProcessMessages();
            Numbers->CheckBrowseMode();
            Box->Free();
            return HeadlessBackend().BeepCount() != Beeps;
        };
        // The box holds a double and shows 15 digits: a number of more it may refuse, counting a
        // whole number's zeros and a Currency's four decimals.
        const auto BeyondTheBox = [](const TNumberMeaning& Meaning, TNumberKindKx Kind, const String&) {
            const long long Digits = static_cast<long long>(Meaning.Digits.size());
            switch (Kind) {
            case TNumberKindKx::Float:
                return Digits > 15;
            case TNumberKindKx::Currency:
                return Digits + Meaning.Exponent + 4 > 15;
            default:
                return Digits + std::max(Meaning.Exponent, 0LL) > 15;
            }
        };
        return {
            {"number box", Alt,
             [this, PasteInto](const String& Text, TNumberKindKx Kind) {
                 auto* Box = New<TDBNumberEditKx>(Form);
                 Box->SetParent(Form);
                 Box->SetBounds(10, 10, 200, 21);
                 Box->SetDecimalPlaces(38); // no rounding
                 return PasteInto(Box, Kind, Text);
             },
             BeyondTheBox},
            {"edit box", Alt,
             [this, PasteInto](const String& Text, TNumberKindKx Kind) { return PasteInto(PutBox(10), Kind, Text); }},
        };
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

} // namespace
} // namespace kx::test
