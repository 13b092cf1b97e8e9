// NumberTextWaysTest.cpp: a number text pasted into a number cell's editor is the number it means,
// or refused with a beep, in both locales and for every kind of number field; checked against the
// reference reading of the shared number-text tables.
#include "memtable/MemTableKx.h"
#include "platform/ui/Clipboard.h"
#include "tests/axisgrid/AxisGridInplaceEditTestSupport.h"
#include "tests/support/NumberTextCases.h"

namespace kx::test {
namespace {

class NumberTextWaysTest : public InplaceEditFixture {
protected:
    void SetUp() override {
        InplaceEditFixture::SetUp();
        Numbers = MakeNumberKindsTable();
        Source->SetDataSet(Numbers);
        MakeBars({u"Integer", u"Largeint", u"Float", u"Currency"});
    }
    void TearDown() override {
        InplaceEditFixture::TearDown();
        Numbers->Free();
    }

    std::vector<TNumberWay> Ways() {
        // The cell reads "," or "." as its decimal separator, as typing does.
        const auto Other = [](const TFormatSettings& S) { return S.DecimalSeparator == u'.' ? u',' : u'.'; };
        return {{"cell editor", Other,
                 [this](const String& Text, TNumberKindKx Kind) {
                     TDBAxisGridInplaceEdit* E = Edit(static_cast<int>(Kind));
                     E->SelectAll();
                     Clipboard()->SetAsText(Text);
                     const int Beeps = HeadlessBackend().BeepCount();
                     SendMessage(E->Handle(), WM_PASTE, 0, 0);
                     const bool Refused = HeadlessBackend().BeepCount() != Beeps;
                     if (Numbers->State() != dsBrowse) {
                         Numbers->Post();
                     }
                     Grid->HideCellEditor();
                     return Refused;
                 }},
                {"column's paste", Other, [this](const String& Text, TNumberKindKx Kind) {
                     Clipboard()->SetAsText(Text);
                     const int Beeps = HeadlessBackend().BeepCount();
                     Bar(static_cast<int>(Kind))->PasteValueFromClipboard();
                     const bool Refused = HeadlessBackend().BeepCount() != Beeps;
                     EXPECT_TRUE(!Refused || Numbers->State() == dsBrowse) << "a refused paste starts no edit";
                     if (Numbers->State() != dsBrowse) {
                         Numbers->Post();
                     }
                     return Refused;
                 }}};
    }

    TMemTableKx* Numbers = nullptr;
};

// Regression: a column's paste (its pop-up menu's) handed the clipboard's text straight to the
// field, which read "0x10" as 16 and "$1F" as 31; it reads the text as a paste into the cell does.
TEST_F(NumberTextWaysTest, AColumnsPasteOfATextThatIsNoNumberBeepsAndChangesNothing) {
    for (const char16_t* Text : {u"0x10", u"$1F", u"12abc", u"1\n234"}) {
        SCOPED_TRACE(Utf8(Text));
        Clipboard()->SetAsText(Text);
        const int Beeps = HeadlessBackend().BeepCount();
        Bar(static_cast<int>(TNumberKindKx::Integer))->PasteValueFromClipboard();
        EXPECT_EQ(HeadlessBackend().BeepCount(), Beeps + 1);
        EXPECT_EQ(Numbers->State(), dsBrowse);
        EXPECT_EQ(Numbers->FieldByName(u"Integer")->AsInteger(), 5);
    }
    Clipboard()->SetAsText(u"-12");
    Bar(static_cast<int>(TNumberKindKx::Integer))->PasteValueFromClipboard();
    EXPECT_EQ(Numbers->FieldByName(u"Integer")->AsInteger(), -12);
}

// Regression: the cell editor joined two pasted lines with a blank and read the blank as a digit
// group's ("1⏎234" 1234), and read blanks and commas mixed as one grouping ("11 351,070"). Each
// text of the table is the number it means, or refused with a beep.
TEST_F(NumberTextWaysTest, EveryTextOfTheTableIsTheNumberItMeansOrRefused) {
    ExpectEveryWayReadsAsMeant(*Numbers, Ways(), NumberTableTexts());
}

TEST_F(NumberTextWaysTest, NoRandomTextBecomesAnotherNumber) {
    ExpectEveryWayReadsAsMeant(*Numbers, Ways(), RandomNumberTexts(300));
}

} // namespace
} // namespace kx::test
