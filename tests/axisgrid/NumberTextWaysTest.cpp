// NumberTextWaysTest.cpp: a number text pasted or typed into a number cell's editor is the number it
// means, or refused with a beep, in both locales and for every kind of number field; checked against the
// reference reading of the shared number-text tables.
#include "memtable/MemTableKx.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Unicode.h"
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
        std::vector<const char16_t*> Names;
        for (const TNumberColumn& Column : NumberColumns()) {
            Names.push_back(Column.Name);
        }
        MakeBars(Names);
    }
    void TearDown() override {
        InplaceEditFixture::TearDown();
        Numbers->Free();
    }

    std::vector<TNumberWay> Ways() {
        // The cell reads "," or "." as its decimal separator, as typing does.
        const auto Other = [](const TFormatSettings& S) { return S.DecimalSeparator == u'.' ? u',' : u'.'; };
        return {{"cell editor", Other,
                 [this](const String& Text, const TNumberColumn& Kind) {
                     TDBAxisGridInplaceEdit* E = Edit(Kind.Index);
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
                {"cell editor typed", Other,
                 [this](const String& Text, const TNumberColumn& Kind) {
                     // A digit starts the edit; the text then stands as it does when typing ends,
                     // past the keys' own filter, and is posted.
                     TDBAxisGridInplaceEdit* E = Edit(Kind.Index);
                     E->SelectAll();
                     Type(u"0");
                     const int Beeps = HeadlessBackend().BeepCount();
                     E->SetText(Text);
                     try {
                         Numbers->Post();
                     } catch (const EAbort&) {
                         Numbers->Cancel();
                     }
                     const bool Refused = HeadlessBackend().BeepCount() != Beeps;
                     Grid->HideCellEditor();
                     return Refused;
                 }},
                {"column's paste", Other, [this](const String& Text, const TNumberColumn& Kind) {
                     Clipboard()->SetAsText(Text);
                     const int Beeps = HeadlessBackend().BeepCount();
                     Bar(Kind.Index)->PasteValueFromClipboard();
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

// Regression: a typed number went to the field's own conversion, which reads a double: a Currency
// cell kept "1,23456" as 1,2346 and "922337203685477,6" as the range's end, a float cell
// "9007199254740993" as ...992, both "1e-400" as 0, without a word. Typed and posted, each is
// refused with a beep; the record stays in edit and the cell keeps the text for the user to mend.
TEST_F(NumberTextWaysTest, ATypedNumberTheFieldCannotHoldBeepsAndTheCellKeepsIt) {
    const TFormatSettingsScope Scope(NumberLocales()[0].Settings); // ',' and no-break spaces
    const struct {
        TNumberKindKx Kind;
        const char16_t* Typed;
    } Cases[] = {
        {TNumberKindKx::Currency, u"1,23456"},
        {TNumberKindKx::Currency, u"123456789012345,6789"},
        {TNumberKindKx::Currency, u"922337203685477,6"},
        {TNumberKindKx::Float, u"9007199254740993"},
        {TNumberKindKx::Float, u"1e-400"},
        {TNumberKindKx::Currency, u"1e-400"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(std::string(NumberKindName(C.Kind)) + ": " + Utf16ToUtf8(C.Typed));
        TDBAxisGridInplaceEdit* E = Edit(static_cast<int>(C.Kind));
        E->SelectAll();
        Type(C.Typed);
        const int Beeps = HeadlessBackend().BeepCount();
        EXPECT_THROW(Numbers->Post(), EAbort);
        EXPECT_EQ(HeadlessBackend().BeepCount(), Beeps + 1);
        EXPECT_EQ(Numbers->State(), dsEdit);
        EXPECT_EQ(Numbers->FieldByName(NumberKindFieldName(C.Kind))->AsFloat(), 5);
        EXPECT_TRUE(E->Visible());
        EXPECT_EQ(E->Text(), C.Typed);
        Stroke(VK_ESCAPE);
        Numbers->Cancel();
        Grid->HideCellEditor();
    }
}

} // namespace
} // namespace kx::test
