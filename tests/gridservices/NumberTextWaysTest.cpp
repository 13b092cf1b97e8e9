// NumberTextWaysTest.cpp: a number text brought into the grid by the text import (8-bit or UTF-8,
// and UTF-16), by the grid's paste, as a text value of the interchange block or typed into a cell is
// the number it means, or asked about or refused with a beep, in both locales and for every kind of
// number field; checked against the reference reading of the shared number-text tables.
#include "gridbase/InplaceEditKx.h"
#include "gridservices/DBGridKxClipboardActions.h"
#include "gridservices/DBGridKxImportKXDBIF.h"
#include "gridservices/DBGridKxKXDBIF.h"
#include "memtable/MemTableKx.h"
#include "platform/db/DBConsts.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Forms.h"
#include "tests/gridservices/GridServicesTestSupport.h"
#include "tests/gridservices/GridTextWaysTestSupport.h"
#include "tests/support/NumberTextCases.h"
#include "tests/support/PropertySeeds.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstring>

namespace kx::test {
namespace {

class NumberTextWaysTest : public GridTextWaysFixture {
protected:
    void SetUp() override {
        GridTextWaysFixture::SetUp();
        Numbers = MakeNumberKindsTable();
        NumberSource = New<TDataSource>(nullptr);
        NumberSource->SetDataSet(Numbers);
        NumberGrid = NewGrid();
        for (const TNumberColumn& Column : NumberColumns()) {
            static_cast<TColumnKx*>(NumberGrid->Columns()->Add())->SetFieldName(Column.Name);
        }
        NumberGrid->SetDataSourceProp(NumberSource);
        NumberGrid->SetAllowedOperations({alopInsertKx, alopUpdateKx, alopDeleteKx, alopAppendKx});
    }
    void TearDown() override {
        NumberGrid->SetDataSourceProp(nullptr);
        NumberSource->Free();
        Numbers->Free();
        GridTextWaysFixture::TearDown();
    }

    bool Through(TNumberKindKx Kind, const std::function<void()>& Import) {
        return GridTextWaysFixture::Through(NumberGrid, Numbers, static_cast<int>(Kind), Import);
    }

    std::vector<TNumberWay> Ways() {
        const auto Own = [](const TFormatSettings& S) { return S.DecimalSeparator; };
        // A cell reads "," or "." as its decimal separator.
        const auto Other = [](const TFormatSettings& S) { return S.DecimalSeparator == u'.' ? u',' : u'.'; };
        std::vector<TNumberWay> Ways;
        for (const TGridTextWay& Way : GridTextWays(NumberGrid, Numbers)) {
            const bool Cell = std::string(Way.Name) == "data grid cell typed";
            Ways.push_back({Way.Name, Cell ? std::function<Char(const TFormatSettings&)>(Other) : Own,
                            [Give = Way.Give](const String& Text, const TNumberColumn& Column) {
                                return Give(Text, Column.Index);
                            }});
        }
        return Ways;
    }

    TMemTableKx* Numbers = nullptr;
    TDataSource* NumberSource = nullptr;
    TTestDBGridKx* NumberGrid = nullptr;
};

// The tables by way, by its place in Ways: each a suite of its own, so that they run side by side.
class NumberTextWaysByWayTest : public NumberTextWaysTest, public ::testing::WithParamInterface<int> {};

// Regression: the import and the grid's paste read ".5" as 5 and "(5)" as +5, dropped "%", letters
// and prefixes touching the digits ("12abc" 12, "0x10" 16), read mixed digit groups ("11 351,070")
// and two lines ("1⏎234") as one number, and stored a currency sign alone as Null, all without a
// word. Each text of the table is the number it means, or asked about.
TEST_P(NumberTextWaysByWayTest, EveryTextOfTheTableIsTheNumberItMeansOrAskedAbout) {
    ExpectEveryWayReadsAsMeant(*Numbers, {Ways().at(GetParam())}, NumberTableTexts());
}

TEST_P(NumberTextWaysByWayTest, NoRandomTextBecomesAnotherNumber) {
    ExpectEveryWayReadsAsMeant(*Numbers, {Ways().at(GetParam())}, RandomNumberTexts(60));
}

INSTANTIATE_TEST_SUITE_P(TextImport, NumberTextWaysByWayTest, ::testing::Values(0));
INSTANTIATE_TEST_SUITE_P(UnicodeTextImport, NumberTextWaysByWayTest, ::testing::Values(1));
INSTANTIATE_TEST_SUITE_P(GridPaste, NumberTextWaysByWayTest, ::testing::Values(2));
INSTANTIATE_TEST_SUITE_P(InterchangeBlock, NumberTextWaysByWayTest, ::testing::Values(3));
INSTANTIATE_TEST_SUITE_P(DataGridCellTyped, NumberTextWaysByWayTest, ::testing::Values(4));

// Regression: the grid's copy carries a Float or Currency cell as a typed double, which the paste
// stored through the variant conversion: Float 1.5 on an Integer column became 2, 0.12345 on a
// Currency one 0.1235, Currency 1.2345 on an Integer one 1, and 0.30000000000000004 on a Single
// one 0.3000000119, all without the question the same values get as text. A value copied from one
// column and pasted on another is stored as it was, or asked about and the cell keeps its 5.
TEST_F(NumberTextWaysTest, AValueCopiedFromOneColumnIsStoredAsItWasOrAskedAbout) {
    using K = TNumberKindKx;
    const struct {
        K From;
        double Value;
        K To;
        bool Asked;
    } Cases[] = {
        {K::Float, 1.5, K::Integer, true},
        {K::Float, 0.12345, K::Currency, true},
        {K::Currency, 1.2345, K::Integer, true},
        {K::Currency, 1.2345, K::Largeint, true},
        {K::Float, 0.30000000000000004, K::Single, true},
        {K::Float, 16777217, K::Single, true},
        {K::Float, 1e39, K::Single, true},
        {K::Float, 1.5, K::Currency, false},
        {K::Float, 100000, K::Integer, false},
        {K::Float, 0.30000000000000004, K::Float, false},
        {K::Currency, 123456789012.3456, K::Currency, false},
        {K::Integer, 7, K::Float, false},
        {K::Single, 0.1, K::Single, false}, // travels as the double of the single
        {K::Single, 0.1, K::Float, false},  // which a double field takes as it is
    };
    for (const TFormatSettings& Settings : {NumberLocales()[0].Settings, NumberLocales()[1].Settings}) {
        const TFormatSettingsScope Scope(Settings);
        for (const auto& C : Cases) {
            SCOPED_TRACE(std::string(NumberKindName(C.From)) + " " + std::to_string(C.Value) + " on " +
                         NumberKindName(C.To));
            TField* From = Numbers->FieldByName(NumberKindFieldName(C.From));
            TField* To = Numbers->FieldByName(NumberKindFieldName(C.To));
            Numbers->First();
            Numbers->Edit();
            From->SetAsFloat(C.Value);
            To->SetAsInteger(5);
            Numbers->Post();
            const double Given = From->AsFloat();
            NumberGrid->SetSelectedIndex(static_cast<int>(C.From));
            CopyGridSelectionToClipboard(NumberGrid, false);
            ASSERT_TRUE(Clipboard()->HasFormat(CF_KXDBIF));
            EXPECT_EQ(Through(C.To, [&] { PasteClipboardToGrid(NumberGrid, false); }), C.Asked);
            EXPECT_EQ(To->AsFloat(), C.Asked ? 5.0 : Given);
        }
    }
}

// A Largeint travels as its text, not as the block's 32-bit integer: a whole number past 32 bits
// copied from its column and pasted back keeps all its digits, and one a double cannot hold does
// not become its neighbour on a Float column. Each is stored as copied, or asked about and the
// cell keeps its 5.
TEST_F(NumberTextWaysTest, ALargeintCopiedFromItsColumnKeepsItsDigits) {
    using K = TNumberKindKx;
    const struct {
        Int64 Value;
        K To;
        bool Asked;
    } Cases[] = {
        {Int64{3000000000}, K::Largeint, false},          {Int64{-9007199254740993}, K::Largeint, false},
        {Int64{9223372036854775807}, K::Largeint, false}, {Int64{3000000000}, K::Integer, true},
        {Int64{9007199254740993}, K::Float, true},        {Int64{3000000000}, K::Float, false},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(std::to_string(C.Value) + " on " + NumberKindName(C.To));
        TField* From = Numbers->FieldByName(NumberKindFieldName(K::Largeint));
        TField* To = Numbers->FieldByName(NumberKindFieldName(C.To));
        Numbers->First();
        Numbers->Edit();
        To->SetAsInteger(5);
        From->SetAsLargeInt(C.Value);
        Numbers->Post();
        // On its own column the copy is pasted back over the value it was made of.
        NumberGrid->SetSelectedIndex(static_cast<int>(K::Largeint));
        CopyGridSelectionToClipboard(NumberGrid, false);
        ASSERT_TRUE(Clipboard()->HasFormat(CF_KXDBIF));
        EXPECT_EQ(Through(C.To, [&] { PasteClipboardToGrid(NumberGrid, false); }), C.Asked);
        if (C.Asked) {
            EXPECT_EQ(To->AsLargeInt(), 5);
        } else if (C.To == K::Float) {
            EXPECT_EQ(To->AsFloat(), static_cast<double>(C.Value));
        } else {
            EXPECT_EQ(To->AsLargeInt(), C.Value);
        }
    }
}

// The digits of a number text before its exponent, leading and trailing zeros dropped.
std::string SignificantDigits(const String& Text) {
    std::string Digits;
    for (const Char C : Text.substr(0, Text.find_first_of(u"Ee"))) {
        if (C >= u'0' && C <= u'9') {
            Digits += static_cast<char>(C);
        }
    }
    Digits.erase(0, std::min(Digits.find_first_not_of('0'), Digits.size()));
    Digits.erase(std::min(Digits.find_last_not_of('0') + 1, Digits.size()));
    return Digits;
}

// Regression: a Single field of the memory table, whose precision is 15, showed and exported 15
// digits of its double (0.100000001490116), and the text import then refused most of its own
// exported singles as inexact. A single shows and exports its own shortest text, which the import
// reads back as the same single, unasked.
TEST_F(NumberTextWaysTest, ASingleShowsAndExportsItsOwnDigitsWhichItsImportReadsBack) {
    const float Values[] = {0.1f,        0.2f,        1.0f / 3, 3.4028235e38f, 1.17549435e-38f, 1e-45f, -2.5f,
                            16777216.0f, 123456.789f, 0.3f,     7.0f};
    TField* Single = Numbers->FieldByName(NumberKindFieldName(TNumberKindKx::Single));
    for (const TFormatSettings& Settings : {NumberLocales()[0].Settings, NumberLocales()[1].Settings}) {
        const TFormatSettingsScope Scope(Settings);
        for (const float Value : Values) {
            SCOPED_TRACE(Value);
            Numbers->First();
            Numbers->Edit();
            Single->SetAsFloat(Value);
            Numbers->Post();
            // The shortest digits of the single, by the standard library.
            char Scientific[32];
            const char* End =
                std::to_chars(std::begin(Scientific), std::end(Scientific), Value, std::chars_format::scientific).ptr;
            const std::string Shortest =
                SignificantDigits(Utf8ToUtf16(std::string(static_cast<const char*>(Scientific), End)));
            EXPECT_EQ(SignificantDigits(Single->DisplayText()), Shortest) << Utf8(Single->DisplayText());
            EXPECT_EQ(SignificantDigits(Single->AsString()), Shortest) << Utf8(Single->AsString());
            NumberGrid->Selection()->Clear();
            NumberGrid->SetSelectedIndex(static_cast<int>(TNumberKindKx::Single));
            TOwnedPtr<TMemoryStream> Exported(New<TMemoryStream>());
            ExportGridToStream(TDBGridKxExportAsUnicodeText::StaticClass(), NumberGrid, *Exported, false);
            Numbers->Edit();
            Single->SetAsInteger(5);
            Numbers->Post();
            Exported->SetPosition(0);
            EXPECT_FALSE(Through(TNumberKindKx::Single, [&] {
                ImportGridFromStream(TDBGridKxImportAsUnicodeText::StaticClass(), NumberGrid, *Exported, false);
            })) << "the import asked about its own export";
            EXPECT_EQ(static_cast<float>(Single->AsFloat()), Value);
        }
    }
}

// A grid over one column of each kind of the field registry, BCD and FMTBcd at several scales and
// the dates and times among them.
class FieldKindsCopyTest : public GridServicesFixture {
protected:
    void SetUp() override {
        GridServicesFixture::SetUp();
        Kinds = MakeFieldKindsTable();
        KindSource = New<TDataSource>(nullptr);
        KindSource->SetDataSet(Kinds);
        KindGrid = NewGrid();
        for (const TFieldKindCase& Kind : FieldKindCases()) {
            static_cast<TColumnKx*>(KindGrid->Columns()->Add())->SetFieldName(Kind.Name);
        }
        KindGrid->SetDataSourceProp(KindSource);
    }
    void TearDown() override {
        KindGrid->SetDataSourceProp(nullptr);
        KindSource->Free();
        Kinds->Free();
        GridServicesFixture::TearDown();
    }

    TField* Field(int Column) { return Kinds->FieldByName(FieldKindCases()[static_cast<size_t>(Column)].Name); }

    // A value of the target's own kind, which a refused paste leaves.
    void SetBefore(int Column) {
        const TFieldKindCase& Kind = FieldKindCases()[static_cast<size_t>(Column)];
        Kinds->Edit();
        SetFieldKindValue(*Field(Column), Kind.Type == ftTime ? "0.25" : "1");
        Kinds->Post();
    }

    // Pastes the clipboard on Column, every question answered Yes; true when a question or a beep came.
    // A string column's question is about a text it would cut or change, which Yes would store so:
    // there No keeps the cell, and ends the paste silently.
    bool PasteOn(int Column) {
        Kinds->First();
        KindGrid->SetSelectedIndex(Column);
        const TFieldType Type = FieldKindCases()[static_cast<size_t>(Column)].Type;
        const Word Answer = Type == ftString || Type == ftWideString ? 'N' : 'Y';
        AnswerBoxes({Answer, Answer, Answer});
        const int Beeps = HeadlessBackend().BeepCount();
        try {
            PasteClipboardToGrid(KindGrid, false);
        } catch (const EAbort&) {
            EXPECT_EQ(Answer, Word{'N'}) << "ended silently, though not told to";
        }
        if (Kinds->State() != dsBrowse) {
            Kinds->Post();
        }
        return !BoxTexts.empty() || HeadlessBackend().BeepCount() != Beeps;
    }

    // Pastes the copy of From's value (Text, Given) on To and holds the outcome against the oracle;
    // From holds the value again after.
    void CopyOnto(int From, int To, const std::string& Text, const TCopiedValue& Given) {
        SetBefore(To);
        const std::string Before = ExactFieldValue(*Field(To));
        const bool Asked = PasteOn(To);
        const std::string Held = ExactFieldValue(*Field(To));
        if (To == From) {
            EXPECT_FALSE(Asked) << "pasted back on its own column";
            EXPECT_EQ(Held, Given.Exact);
            if (Given.Binary) {
                const double Back = Field(To)->AsFloat();
                EXPECT_EQ(std::memcmp(&Back, &Given.Double, sizeof Back), 0) << "bit for bit";
            }
            Kinds->Edit();
            SetFieldKindValue(*Field(From), Text);
            Kinds->Post();
        } else if (Asked) {
            EXPECT_EQ(Held, Before) << "asked, and the cell changed";
            EXPECT_FALSE(MustTakeCopiedValue(*Field(To), Given)) << "asked about a value the field keeps";
        } else {
            EXPECT_TRUE(HoldsCopiedValue(*Field(To), Given, FormatSettings())) << "holds " << Held;
        }
    }

    TMemTableKx* Kinds = nullptr;
    TDataSource* KindSource = nullptr;
    TTestDBGridKx* KindGrid = nullptr;
};

// Every kind a memory table creates is a column of the matrix, or named here with why not: a kind
// the registry gains is missed by no one.
TEST_F(FieldKindsCopyTest, EveryKindOfTheRegistryIsInTheMatrixOrNamed) {
    // Copied only onto a column of their own kind (the round trip of the interchange block's tests):
    // the small and unsigned integers, the fixed and GUID strings, memos and blobs, bytes; a grid
    // cell takes no Variant, interface or object reference.
    const TFieldType Named[] = {ftUnknown,     ftSmallint,  ftWord,    ftAutoInc,       ftBlob,
                                ftMemo,        ftGraphic,   ftFmtMemo, ftParadoxOle,    ftDBaseOle,
                                ftTypedBinary, ftFixedChar, ftOraBlob, ftOraClob,       ftVariant,
                                ftInterface,   ftIDispatch, ftGuid,    ftFixedWideChar, ftWideMemo,
                                ftLongWord,    ftShortint,  ftByte,    ftBytes,         ftVarBytes};
    for (const TFieldType Type : MemTableKinds()) {
        const bool InMatrix = std::any_of(FieldKindCases().begin(), FieldKindCases().end(),
                                          [Type](const TFieldKindCase& Kind) { return Kind.Type == Type; });
        const bool IsNamed = std::find(std::begin(Named), std::end(Named), Type) != std::end(Named);
        EXPECT_NE(InMatrix, IsNamed) << Utf8(FieldTypeName(Type))
                                     << (InMatrix ? " is named, and in the matrix" : " is missing");
    }
}

// Regression: a value copied in the grid and pasted on a column of another kind was stored as
// another value without a word: a number on a date column as days past the calendar (2958466 as
// 01.01.10000, 1e21 as a date no text shows), a Currency, BCD or FMTBcd value as the double the
// block carried (9007199254740993 as ...992), and on a BCD or FMTBcd column rounded to its scale
// (Currency 1.2345 on two decimals as 1.23). Every value at each kind's limits, copied from its
// column onto every column: the target holds exactly the value copied, or the paste asked or beeped
// and the target holds what it held; pasted back on its own column it is the same value, unasked.
TEST_F(FieldKindsCopyTest, AValueCopiedOntoAnyColumnIsStoredExactlyOrAskedAbout) {
    const TFormatSettingsScope Scope(NumberLocales()[0].Settings);
    const int Count = static_cast<int>(FieldKindCases().size());
    // The sanitizer pass pastes each copy onto every third column, the next copy one column further.
    std::size_t Copy = 0;
    for (int From = 0; From < Count; ++From) {
        for (const std::string& Text : FieldKindCases()[static_cast<size_t>(From)].Values) {
            ++Copy;
            Kinds->First();
            Kinds->Edit();
            SetFieldKindValue(*Field(From), Text);
            Kinds->Post();
            const TCopiedValue Given = CopiedValueOf(*Field(From));
            KindGrid->Selection()->Clear();
            KindGrid->SetSelectedIndex(From);
            CopyGridSelectionToClipboard(KindGrid, false);
            ASSERT_TRUE(Clipboard()->HasFormat(CF_KXDBIF));
            for (int To = 0; To < Count; ++To) {
                if (!InSanitizerShare(Copy + static_cast<std::size_t>(To))) {
                    continue;
                }
                SCOPED_TRACE(Utf8(FieldKindCases()[static_cast<size_t>(From)].Name) + " " + Text + " (" + Given.Exact +
                             ") onto " + Utf8(FieldKindCases()[static_cast<size_t>(To)].Name));
                try {
                    CopyOnto(From, To, Text, Given);
                } catch (const Exception& E) {
                    // A value the field cannot show breaks what comes after: the record is set anew.
                    ADD_FAILURE() << "raised: " << Utf8(E.Message());
                    Kinds->DisableControls();
                    Kinds->Cancel();
                    Kinds->Edit();
                    for (int I = 0; I < Count; ++I) {
                        Field(I)->Clear();
                    }
                    SetFieldKindValue(*Field(From), Text);
                    Kinds->Post();
                    Kinds->EnableControls();
                }
            }
        }
    }
}

// Regression: the interchange export wrote Currency, BCD and FMTBcd values as doubles, and a time
// stamp not at all (its field has no float form): imported back, 9007199254740993 on an FMTBcd
// column became ...992 and Currency's limits came back past the range. An export of a record of
// every kind, imported back over it, stores the very values.
TEST_F(FieldKindsCopyTest, AnInterchangeExportImportedBackStoresTheSameValues) {
    const TFormatSettingsScope Scope(NumberLocales()[0].Settings);
    const int Count = static_cast<int>(FieldKindCases().size());
    for (size_t Pick = 0; Pick < 3; ++Pick) {
        SCOPED_TRACE("the values at " + std::to_string(Pick));
        std::vector<std::string> Exported;
        Kinds->First();
        Kinds->Edit();
        for (int I = 0; I < Count; ++I) {
            const std::vector<std::string>& Values = FieldKindCases()[static_cast<size_t>(I)].Values;
            SetFieldKindValue(*Field(I), Values[std::min(Pick, Values.size() - 1)]);
        }
        Kinds->Post();
        for (int I = 0; I < Count; ++I) {
            Exported.push_back(ExactFieldValue(*Field(I)));
        }
        TOwnedPtr<TMemoryStream> Stream(New<TMemoryStream>());
        ExportGridToStream(TDBGridKxExportAsKXDBIF::StaticClass(), KindGrid, *Stream, true);
        for (int I = 0; I < Count; ++I) {
            SetBefore(I);
        }
        Stream->SetPosition(0);
        AnswerBoxes({});
        ImportGridFromStream(TDBGridKxImportAsKXDBIF::StaticClass(), KindGrid, *Stream, true);
        EXPECT_TRUE(BoxTexts.empty());
        EXPECT_EQ(Kinds->RecordCount(), 1);
        for (int I = 0; I < Count; ++I) {
            EXPECT_EQ(ExactFieldValue(*Field(I)), Exported[static_cast<size_t>(I)])
                << Utf8(FieldKindCases()[static_cast<size_t>(I)].Name);
        }
    }
}

} // namespace
} // namespace kx::test
