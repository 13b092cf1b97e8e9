// DBGridKxExportXMLTest.cpp: the workbook writer (document layout, shared styles, escaping) and
// the grid's XML spreadsheet export. What other programs read from the documents is the export
// interop test's.
#include "gridservices/DBGridKxExportXML.h"
#include "dbgrid/DBGridKxParts.h"

#include "dbgrid/DBGridKxFooters.h"
#include "dbgrid/DBGridKxParams.h"
#include "memtable/MTDataStructKx.h"
#include "memtable/MemTableDataKx.h"
#include "platform/classes/Stream.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Unicode.h"
#include "platform/ui/Clipboard.h"
#include "tests/gridservices/DBGridKxExportTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace kx {
namespace {

using TXmlWriterPtr = TOwnedPtr<TXMLSpreadsheetExportKx>;

// Tests the XML spreadsheet export on two levels. The first tests drive the workbook writer
// directly with hand-made styles and cells and compare the document text. The later ones fill the
// fixture's table, export the grid into a memory stream and take the document apart with plain
// string searches, XmlRows for cell types and values and StyleOfCell for the style a cell refers
// to. Those searches depend on the exact spelling and attribute order the writer uses, so a change
// of layout there breaks them even if the XML stays equivalent.
std::string WorkbookText(TXMLSpreadsheetExportKx& Writer) {
    TOwnedPtr<TMemoryStream> Out(New<TMemoryStream>());
    Writer.ExportToStream(*Out);
    return std::string(static_cast<const char*>(Out->Memory()), static_cast<std::size_t>(Out->Size()));
}

// The search resumes one character after each hit, so overlapping occurrences are counted
// separately.
std::size_t CountOf(const std::string& Text, const std::string& Part) {
    std::size_t N = 0;
    for (std::size_t At = Text.find(Part); At != std::string::npos; At = Text.find(Part, At + 1)) {
        ++N;
    }
    return N;
}

// The whole document of one 96-pixel column and one number cell in a style of its own.
TEST(XmlSpreadsheetWriterTest, WritesTheWholeWorkbook) {
    TXmlWriterPtr Writer(New<TXMLSpreadsheetExportKx>());
    // Widths go in as pixels and come out as points: 96 pixels at 96 per inch are 72 points, the
    // ss:Width expected below.
    Writer->AddColumn(96);
    TSpShStyleKx Style;
    TXMLSpreadsheetExportKx::InitializeStyle(Style);
    Style.AlignmentHorizontal = haRightJustifyKx;
    // Only the top side is set, so the expected text has a single Border element; the other sides
    // must write nothing.
    Style.Border[sbsTopKx] = {1, 1, clRed};
    Style.Font.Name = u"Tahoma";
    Style.Font.Style = TFontStyles{fsBold};
    Style.Font.Size = 8;
    Style.Interior.Color = clWhite;
    Writer->BeginRow();
    // The empty second argument is the cell index; without one the cell gets no ss:Index attribute
    // and follows the previous cell.
    Writer->AddCell(Style, String(), u"5", u"Number");
    Writer->EndRow();
    // Compared byte by byte, CRLF line ends and attribute order included. The Default style is
    // written although no cell uses it, and both counts in the Table element are 1 from the one
    // AddColumn and the one row.
    const std::string Expected = "<?xml version=\"1.0\"?>\r\n"
                                 "<?mso-application progid=\"Excel.Sheet\"?>\r\n"
                                 "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\"\r\n"
                                 " xmlns:o=\"urn:schemas-microsoft-com:office:office\"\r\n"
                                 " xmlns:x=\"urn:schemas-microsoft-com:office:excel\"\r\n"
                                 " xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\"\r\n"
                                 " xmlns:html=\"http://www.w3.org/TR/REC-html40\">\r\n"
                                 "  <Styles>\r\n"
                                 "  <Style ss:ID=\"Default\">\r\n"
                                 "    <Font ss:Size=\"11\"/>\r\n"
                                 "  </Style>\r\n"
                                 "  <Style ss:ID=\"s65\">\r\n"
                                 "    <Alignment ss:Horizontal=\"Right\"/>\r\n"
                                 "    <Borders>\r\n"
                                 "      <Border ss:LineStyle=\"Continuous\" ss:Weight=\"1\" ss:Position=\"Top\" "
                                 "ss:Color=\"#FF0000\"/>\r\n"
                                 "    </Borders>\r\n"
                                 "    <Font ss:FontName=\"Tahoma\" ss:Bold=\"1\" ss:Size=\"8\"/>\r\n"
                                 "    <Interior ss:Color=\"#FFFFFF\" ss:Pattern=\"Solid\"/>\r\n"
                                 "  </Style>\r\n"
                                 "  </Styles>\r\n"
                                 "  <Worksheet ss:Name=\"Sheet1\">\r\n"
                                 "  <Table ss:ExpandedColumnCount=\"1\" ss:ExpandedRowCount=\"1\" x:FullColumns=\"1\" "
                                 "x:FullRows=\"1\">\r\n"
                                 "    <Column ss:Width=\"72\" ss:AutoFitWidth=\"0\"/>\r\n"
                                 "    <Row>\r\n"
                                 "      <Cell ss:StyleID=\"s65\"><Data ss:Type=\"Number\">5</Data></Cell>\r\n"
                                 "    </Row>\r\n"
                                 "  </Table>\r\n"
                                 "  </Worksheet>\r\n"
                                 "</Workbook>\r\n";
    EXPECT_EQ(WorkbookText(*Writer), Expected);
}

// Styles are shared by everything but their merge spans; the first new one is s65, then s66.
TEST(XmlSpreadsheetWriterTest, EqualStylesAreSharedWhateverTheirSpans) {
    TXmlWriterPtr Writer(New<TXMLSpreadsheetExportKx>());
    TSpShStyleKx Plain;
    TSpShStyleKx Merged;
    // The spans count additional cells, two to the right and one below, and become MergeAcross 2
    // and MergeDown 1.
    Merged.MergeCells = {2, 1};
    TSpShStyleKx Red;
    Red.Font.Color = clRed;
    TSpShStyleKx Wide;
    // A border weight on its own is enough to make a different style.
    Wide.Border[sbsLeftKx].Weight = 2;
    Writer->BeginRow();
    Writer->AddCell(Plain, String(), u"a", u"String");
    Writer->AddCell(Merged, u"3", u"b", u"String");
    Writer->AddCell(Red, String(), u"c", u"String");
    Writer->AddCell(Wide, String(), u"d", u"String");
    Writer->AddCell(Red, String(), u"e", u"String");
    Writer->EndRow();
    // Five cells give three styles: Merged differs from Plain only in its span, and the second red
    // cell reuses the entry of the first.
    ASSERT_EQ(Writer->Styles().size(), 3u) << "Default, red, wide border; plain ones are Default";
    EXPECT_EQ(Writer->Styles()[1].StyleName, u"s65");
    EXPECT_EQ(Writer->Styles()[2].StyleName, u"s66");
    const std::string Text = WorkbookText(*Writer);
    // A cell in the Default style carries no ss:StyleID, so the index is followed directly by the
    // spans.
    EXPECT_NE(Text.find("<Cell ss:Index=\"3\" ss:MergeAcross=\"2\" ss:MergeDown=\"1\"><Data ss:Type=\"String\">b<"),
              std::string::npos);
    // Style definitions use ss:ID, so this text occurs in cells only: two red ones and one with
    // the wide border.
    EXPECT_EQ(CountOf(Text, "ss:StyleID=\"s65\""), 2u);
    EXPECT_EQ(CountOf(Text, "ss:StyleID=\"s66\""), 1u);
}

// A cell value keeps its quotes; an attribute value cannot end early; characters XML 1.0 cannot
// carry would make the whole document unreadable, so they are dropped.
TEST(XmlSpreadsheetWriterTest, EscapesTextsAndDropsControlCharacters) {
    struct TEscapeCase {
        String Text;
        String AsText;
        String AsAttribute;
    };
    // Tab, line feed and carriage return are the only characters below the space that XML 1.0
    // allows, so they stay. The third literal has ten characters, and the length of 11 takes in
    // its closing zero as well, which has to be dropped like the other controls. U+FFFE and U+FFFF
    // are not allowed in XML, while U+FFFD just before them is.
    const TEscapeCase Cases[] = {
        {u"a<b&c>d", u"a&lt;b&amp;c&gt;d", u"a&lt;b&amp;c&gt;d"},
        {u"say \"hi\"", u"say \"hi\"", u"say &quot;hi&quot;"},
        {String(u"t\tl\nc\rz\x01\x1f\x0b", 11), u"t\tl\nc\rz", u"t\tl\nc\rz"},
        {u"a\uFFFEb\uFFFFc\uFFFDd", u"abc\uFFFDd", u"abc\uFFFDd"},
        {u"\u0401\u043b\u043a\u0430", u"\u0401\u043b\u043a\u0430", u"\u0401\u043b\u043a\u0430"},
    };
    for (const TEscapeCase& Case : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(Case.AsText));
        EXPECT_EQ(EscapeXmlText(Case.Text), Case.AsText);
        EXPECT_EQ(EscapeXmlAttribute(Case.Text), Case.AsAttribute);
    }
    // The same rules are checked through the writer: the font name is written as an attribute and
    // the cell value as text.
    TXmlWriterPtr Writer(New<TXMLSpreadsheetExportKx>());
    TSpShStyleKx Style;
    Style.Font.Name = u"A \"quoted\" <font>";
    Writer->BeginRow();
    Writer->AddCell(Style, String(), String(u"x\x02y", 3), u"String");
    Writer->EndRow();
    const std::string Text = WorkbookText(*Writer);
    EXPECT_NE(Text.find("ss:FontName=\"A &quot;quoted&quot; &lt;font&gt;\""), std::string::npos);
    EXPECT_NE(Text.find(">xy</Data>"), std::string::npos);
}

// The counts were 16-bit: 70,000 rows claimed 4,464 and readers refused the table.
TEST(XmlSpreadsheetWriterTest, CountsRowsBeyondSixteenBits) {
    TXmlWriterPtr Writer(New<TXMLSpreadsheetExportKx>());
    Writer->AddColumn(64);
    // Empty rows are enough, since the count comes from the BeginRow and EndRow pairs. In 16 bits
    // 70,000 would wrap to 70,000 - 65,536 = 4,464.
    for (int I = 0; I < 70000; ++I) {
        Writer->BeginRow();
        Writer->EndRow();
    }
    EXPECT_EQ(Writer->RowCount(), 70000);
    EXPECT_NE(WorkbookText(*Writer).find("ss:ExpandedRowCount=\"70000\""), std::string::npos);
}

} // namespace
} // namespace kx

namespace kx::test {
namespace {

// One Data element as it stands in the document: Value is not unescaped, so an expected "&" has to
// be written as "&amp;".
struct TXmlCell {
    std::string Type;
    std::string Value;
    bool operator==(const TXmlCell&) const = default;
};
using TXmlRow = std::vector<TXmlCell>;

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TXmlCell; without it a failed comparison would print the cells as raw bytes.
void PrintTo(const TXmlCell& Cell, std::ostream* Out) {
    *Out << Cell.Type << ":" << Cell.Value;
}

// The type and value of every cell, row by row.
std::vector<TXmlRow> XmlRows(const std::string& Doc) {
    std::vector<TXmlRow> Rows;
    for (std::size_t At = Doc.find("<Row>"); At != std::string::npos; At = Doc.find("<Row>", At + 1)) {
        TXmlRow Row;
        const std::size_t End = Doc.find("</Row>", At);
        // The bound keeps the search inside this row. After the last cell of the document find
        // returns npos, which is not below End, so the loop ends there too.
        for (std::size_t C = Doc.find("<Data ss:Type=\"", At); C < End; C = Doc.find("<Data ss:Type=\"", C + 1)) {
            // 15 is the length of the text searched for, which puts TypeAt on the first letter of
            // the type.
            const std::size_t TypeAt = C + 15;
            // The value starts after the ">" that closes the opening tag. For <Data
            // ss:Type="Number">5</Data> the result is Number and 5; an empty element gives an
            // empty value, as the closing tag then begins at ValueAt.
            const std::size_t ValueAt = Doc.find('>', TypeAt) + 1;
            Row.push_back({Doc.substr(TypeAt, Doc.find('"', TypeAt) - TypeAt),
                           Doc.substr(ValueAt, Doc.find("</Data>", ValueAt) - ValueAt)});
        }
        Rows.push_back(Row);
    }
    return Rows;
}

class DBGridKxExportXMLTest : public ExportGridFixture {
protected:
    // With titles off, Rows[0] is the first data row. Tests that look at titles switch them on
    // again.
    void SetUp() override {
        ExportGridFixture::SetUp();
        TDBGridOptions Options = Grid->Options();
        Options.Exclude(dgTitles);
        Grid->SetOptions(Options);
    }
    // Exports the grid with the given options. It does not go through the fixture's Export because
    // that one creates the exporter itself and leaves no chance to call SetOptions before writing.
    std::string Xml(TExportAsXMLSpShOptionsKx Options = {}) {
        TOwnedPtr<TDBGridKxExportAsXMLSpreadsheet> E(New<TDBGridKxExportAsXMLSpreadsheet>());
        E->SetDBGridKx(Grid);
        E->SetOptions(Options);
        TOwnedPtr<TMemoryStream> Stream(New<TMemoryStream>());
        E->ExportToStream(Stream.get(), true);
        return std::string(static_cast<const char*>(Stream->Memory()), static_cast<std::size_t>(Stream->Size()));
    }
};

// Numbers are written with "." whatever the process uses ("," here), dates as date-times with a
// date format, texts as strings. The lookup column's field holds the key (1): the cell is the
// looked-up text, as the grid shows it.
TEST_F(DBGridKxExportXMLTest, CellTypesAndValuesByField) {
    AddThreeRows();
    const std::vector<TXmlRow> Rows = XmlRows(Xml());
    ASSERT_EQ(Rows.size(), 3u);
    // Seven cells for eight grid columns: the hidden one is left out, and the column without a
    // field still gives an empty string cell.
    const TXmlRow First = {
        {"Number", "1"},    {"Number", "1.5"}, {"Number", "10.25"}, {"DateTime", "2024-01-02T00:00:00.000"},
        {"String", "Ёлка"}, {"String", "one"}, {"String", ""}};
    EXPECT_EQ(Rows[0], First);
    EXPECT_EQ(Rows[2][1], (TXmlCell{"String", ""})) << "a Null price";
    EXPECT_EQ(Rows[2][4], (TXmlCell{"String", "a;\"b\""}));
    // Guards the premise of the test: if the process used ".", the values 1.5 and 10.25 above
    // would say nothing about the separator.
    EXPECT_EQ(FormatSettings().DecimalSeparator, u',');
}

// One export of a single row. Column is a grid index, and it selects both the column that receives
// DisplayFormat and the cell that is compared.
struct TXmlValueCase {
    const char* What;
    int Column;
    const char16_t* DisplayFormat;
    TDateTime Day;
    TExportAsXMLSpShOptionsKx Options;
    TXmlCell Expected;
};

TEST_F(DBGridKxExportXMLTest, DisplayFormatsDatesAndOptionsChooseTheCellType) {
    // The stored price is 1.5 and the amount 10.25 in each case; only the chosen type and text
    // differ. The format with "kg" turns the cell into a string but still writes 1.5, not the
    // formatted text. The display text is "1,50" because the field's own format has two decimals
    // and the process uses a comma; the edit text of the amount is "10,25".
    const TXmlValueCase Cases[] = {
        {"digits-only format stays a number", 1, u"#,##0.00", EncodeDate(2024, 1, 2), {}, {"Number", "1.5"}},
        {"a format with text makes a string", 1, u"0.00 kg", EncodeDate(2024, 1, 2), {}, {"String", "1.5"}},
        {"a date before 1900 is its display text", 4, u"", EncodeDate(1899, 12, 31), {}, {"String", "31.12.1899"}},
        {"display texts", 1, u"", EncodeDate(2024, 1, 2), {xmlssDataAsDisplayTextKx}, {"String", "1,50"}},
        {"edit texts", 3, u"", EncodeDate(2024, 1, 2), {xmlssDataAsEditTextKx}, {"String", "10,25"}},
    };
    for (const TXmlValueCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        // Each case starts from an empty table, so its row is the only one in the document.
        Table->EmptyTable();
        AddRow({1, Variant(1.5), 10.25, Case.Day, u"n", 1});
        Col(Case.Column)->SetDisplayFormat(Case.DisplayFormat);
        const std::vector<TXmlRow> Rows = XmlRows(Xml(Case.Options));
        // The grid is shared by the cases, so the format is taken off again before the next one
        // runs.
        Col(Case.Column)->SetDisplayFormat(u"");
        ASSERT_EQ(Rows.size(), 1u);
        // Grid columns 0, 1 and 3.. are export columns 0, 1 and 2..: column 2 is hidden.
        EXPECT_EQ(Rows[0][Case.Column < 2 ? Case.Column : Case.Column - 1], Case.Expected);
    }
}

// A time alone keeps its date-time value; a date format would show it as 30 December 1899, so its
// style carries a time format.
TEST_F(DBGridKxExportXMLTest, TimeFieldIsADateTimeShownAsTime) {
    // The field type is changed in the table's structure while the table is closed; opening it
    // again creates the field in the new type.
    Table->Close();
    static_cast<TMTDateTimeDataFieldKx*>(Table->MemTableData()->DataStruct()->FieldByName(u"Day"))
        ->SetDateTimeDataType(fdtTimeKx);
    Table->Open();
    // Makes sure the change took effect; otherwise the rest would be testing a date field.
    ASSERT_EQ(Table->FieldByName(u"Day")->DataType(), ftTime);
    // A time without a day has the day part 0, and day 0 of TDateTime is 30 December 1899, which
    // explains the date in the expected value. Unlike the date before 1900 in the previous test,
    // it does not become text.
    AddRow({1, Variant(1.5), 10.25, EncodeTime(14, 5, 9, 0), u"n", 1});
    const std::string Doc = Xml();
    const std::vector<TXmlRow> Rows = XmlRows(Doc);
    ASSERT_EQ(Rows.size(), 1u);
    // Day is grid column 4 and export column 3, since the hidden column 2 is not written.
    EXPECT_EQ(Rows[0][3], (TXmlCell{"DateTime", "1899-12-30T14:05:09.000"}));
    EXPECT_NE(Doc.find("<NumberFormat ss:Format=\"Long Time\"/>"), std::string::npos);
    // Day is the only date or time column, so no other cell could bring a date format into the
    // document.
    EXPECT_EQ(Doc.find("Short Date"), std::string::npos);
}

// One value stored in the column named by Field; the other columns of that row stay Null and are
// not compared.
struct TXmlNumberCase {
    const char* What;
    const char16_t* Field;
    Variant Value;
    TXmlCell Expected;
};

// Numbers were written as their 15-digit text, so a spreadsheet read other values than the table
// held: the stored value goes out instead. A Currency field hands out doubles; its stored Currency
// is what is written. Expected texts: the shortest decimal that reads back as the same double (or
// Single), as any correct float-to-text conversion gives it.
TEST_F(DBGridKxExportXMLTest, NumbersAreTheStoredValuesAtFullPrecision) {
    TMemTableKx* Numbers = MakeTable(u"Numbers");
    const std::pair<const char16_t*, TNumericDataFieldTypesKx> Fields[] = {{u"Cur", fdtCurrencyKx},
                                                                           {u"Dbl", fdtFloatKx},
                                                                           {u"Big", fdtLargeintKx},
                                                                           {u"Sgl", fdtSingleKx},
                                                                           {u"Bcd", fdtBCDKx}};
    for (const auto& [Name, Type] : Fields) {
        // AddInteger serves only to create the field; its numeric type is replaced before the
        // table opens. The precision of 18 leaves room for the 16-digit BCD case.
        TMTNumericDataFieldKx* Field = AddInteger(Numbers, Name);
        Field->SetNumericDataType(Type);
        Field->SetPrecision(18);
    }
    Numbers->Open();
    TOwnedPtr<TDataSource> NumberSource(New<TDataSource>(nullptr));
    NumberSource->SetDataSet(Numbers);
    // The fixture's columns are replaced by one per entry of Fields, in the same order and none
    // hidden, so an index into Fields is also the index of the exported cell.
    Grid->Columns()->Clear();
    for (const auto& [Name, Type] : Fields) {
        Grid->Columns()->Add()->SetFieldName(Name);
    }
    Grid->SetDataSourceProp(NumberSource.get());
    // Spreadsheets read numbers as doubles, so an integer beyond 2^53 goes out as text:
    // 9007199254740993 would be read back as 9007199254740992. The lowest Int64 is expected as
    // text too, although a double can hold it. 16777216 / 3 is 5592405.33, but Singles of that
    // size are 0.5 apart, so the stored value is 5592405.5. FromScaled counts ten-thousandths, so
    // 9223372036854775 stands for 922337203685.4775.
    const TXmlNumberCase Cases[] = {
        {"Currency's four decimals", u"Cur", Variant(123456789012.3456), {"Number", "123456789012.3456"}},
        {"a small Currency", u"Cur", Variant(-0.0001), {"Number", "-0.0001"}},
        {"pi", u"Dbl", Variant(3.141592653589793), {"Number", "3.141592653589793"}},
        {"one ulp below -1", u"Dbl", Variant(-1.0000000000000002), {"Number", "-1.0000000000000002"}},
        {"0.1 + 0.2", u"Dbl", Variant(0.1 + 0.2), {"Number", "0.30000000000000004"}},
        {"a plain decimal stays short", u"Dbl", Variant(0.1), {"Number", "0.1"}},
        {"the largest double", u"Dbl", Variant(1.7976931348623157e308), {"Number", "1.7976931348623157E308"}},
        {"the smallest double", u"Dbl", Variant(5e-324), {"Number", "5E-324"}},
        {"infinity is no number", u"Dbl", Variant(HUGE_VAL), {"String", "INF"}},
        {"negative zero keeps its sign", u"Dbl", Variant(-0.0), {"Number", "-0"}},
        {"a Single's negative zero too", u"Sgl", Variant(-0.0), {"Number", "-0"}},
        {"positive zero", u"Dbl", Variant(0.0), {"Number", "0"}},
        {"2^53 is exact in a double", u"Big", Variant(Int64(9007199254740992)), {"Number", "9007199254740992"}},
        {"2^53 + 1 is not", u"Big", Variant(Int64(9007199254740993)), {"String", "9007199254740993"}},
        {"the lowest Int64", u"Big", Variant(std::numeric_limits<Int64>::min()), {"String", "-9223372036854775808"}},
        {"a Single as the Single it is", u"Sgl", Variant(0.1), {"Number", "0.1"}},
        {"a Single's own digits", u"Sgl", Variant(16777216.0 / 3), {"Number", "5592405.5"}},
        {"a BCD of 16 digits",
         u"Bcd",
         Variant(Currency::FromScaled(9223372036854775)),
         {"Number", "922337203685.4775"}},
    };
    for (const TXmlNumberCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        Numbers->EmptyTable();
        Numbers->Append();
        Numbers->FieldByName(Case.Field)->SetValue(Case.Value);
        Numbers->Post();
        const std::vector<TXmlRow> Rows = XmlRows(Xml());
        ASSERT_EQ(Rows.size(), 1u);
        // Converting to String compares the names by their characters; comparing the two literals
        // directly would compare pointers.
        const auto At = std::find_if(std::begin(Fields), std::end(Fields),
                                     [&](const auto& F) { return String(F.first) == Case.Field; });
        EXPECT_EQ(Rows[0][static_cast<std::size_t>(At - std::begin(Fields))], Case.Expected);
    }
    // The grid outlives this test body and is freed in TearDown, so it has to let go of the local
    // source before that and its table disappear.
    Grid->SetDataSourceProp(nullptr);
    Numbers->Free();
}

// Footer values are numbers when they are plain numerals (after the run's "." separator), else
// strings; a static text is a string, a footer without a value an empty string.
TEST_F(DBGridKxExportXMLTest, FooterCellTypes) {
    AddThreeRows();
    Grid->SumList()->SetActive(true);
    Grid->SetFooterRowCount(2);
    // Footers are added in row order: the first belongs to footer row 0, the second to row 1.
    // Column 3 therefore has its sum above its count.
    Col(3)->Footers()->Add()->SetValueType(fvtSum);
    Col(3)->Footers()->Add()->SetValueType(fvtCount);
    Col(0)->Footers()->Add()->SetValueType(fvtStaticText);
    Col(0)->Footers()->GetFooter(0)->SetValue(u"Total");
    Col(0)->Footers()->Add()->SetValueType(fvtSum);
    // The sum of the Ids is 1 + 2 + 3 = 6; with this format it reads "6 pcs", which is no plain
    // numeral, so the cell becomes a string.
    Col(0)->Footers()->GetFooter(1)->SetDisplayFormat(u"0 pcs");
    const std::vector<TXmlRow> Rows = XmlRows(Xml());
    // Three data rows and two footer rows; titles are off. Footer cells are indexed by export
    // column, so grid column 3 is found at index 2.
    ASSERT_EQ(Rows.size(), 5u);
    EXPECT_EQ(Rows[3][0], (TXmlCell{"String", "Total"}));
    // 10.25 + 3 + 0.5 = 13.75, written with "." although the process uses a comma.
    EXPECT_EQ(Rows[3][2], (TXmlCell{"Number", "13.75"}));
    EXPECT_EQ(Rows[3][1], (TXmlCell{"String", ""}));
    EXPECT_EQ(Rows[4][0], (TXmlCell{"String", "6 pcs"}));
    EXPECT_EQ(Rows[4][2], (TXmlCell{"Number", "3"}));
}

// A group over two columns is one cell merged across; a leaf that reaches the top is merged down,
// and the row below skips it.
TEST_F(DBGridKxExportXMLTest, TwoLevelTitleMergesTheGroup) {
    AddThreeRows();
    TDBGridOptions Options = Grid->Options();
    Options.Include(dgTitles);
    Grid->SetOptions(Options);
    // The "|" separates the title levels, and the neighbouring columns 0 and 1 share the upper
    // part G, which makes them one group.
    Col(0)->Title()->SetCaption(u"G|Id");
    Col(1)->Title()->SetCaption(u"G|Price");
    Grid->SetUseMultiTitle(true);
    const std::string Doc = Xml();
    // The group spans two columns, which is one additional cell, hence MergeAcross 1. The next
    // cell states its position, 3 counted from 1, and MergeDown 1 extends it over the second title
    // row.
    EXPECT_NE(Doc.find("<Cell ss:StyleID=\"s65\" ss:MergeAcross=\"1\"><Data ss:Type=\"String\">G</Data></Cell>\r\n"
                       "      <Cell ss:Index=\"3\" ss:StyleID=\"s65\" ss:MergeDown=\"1\"><Data "
                       "ss:Type=\"String\">Amount</Data>"),
              std::string::npos)
        << Doc;
    const std::vector<TXmlRow> Rows = XmlRows(Doc);
    // Two title rows and three data rows.
    ASSERT_EQ(Rows.size(), 5u);
    // Only the two leaves of the group appear in the second title row; the other columns are
    // already covered by their cells from the row above.
    EXPECT_EQ(Rows[1], (TXmlRow{{"String", "Id"}, {"String", "Price"}}));
    EXPECT_NE(Doc.find("ss:ExpandedRowCount=\"5\""), std::string::npos);
}

// The style of the cell holding Value: the text between its <Style> tags.
std::string StyleOfCell(const std::string& Doc, const std::string& Value) {
    // The first cell with exactly this value is taken, so callers have to pass a text that occurs
    // once, and in the form it has after escaping.
    const std::size_t Data = Doc.find(">" + Value + "</Data>");
    const std::size_t Cell = Doc.rfind("<Cell", Data);
    // The search may run past this cell into a later one. An ID found beyond Data belongs to
    // another cell, and this one then has the Default style. The 12 below is the length of the
    // searched text.
    const std::size_t IdAt = Doc.find("ss:StyleID=\"", Cell);
    const std::string Id =
        IdAt < Data ? Doc.substr(IdAt + 12, Doc.find('"', IdAt + 12) - IdAt - 12) : std::string("Default");
    const std::size_t Begin = Doc.find("<Style ss:ID=\"" + Id + "\">");
    return Doc.substr(Begin, Doc.find("</Style>", Begin) - Begin);
}

// Data cells take the grid's data lines, footers all four sides, titles the title lines, in the
// line colours (horizontal sides in DataHorzColor, vertical ones in DataVertColor); a cell's own
// colour fills it only with xmlssColoredKx, else the grid's colour does.
TEST_F(DBGridKxExportXMLTest, StylesFollowLinesColoursAndTitleOrientation) {
    AddThreeRows();
    TDBGridOptions Options = Grid->Options();
    Options.Include(dgTitles);
    Grid->SetOptions(Options);
    // Different colours for the two directions reveal a side drawn with the wrong one. Data cells
    // keep only their horizontal lines and titles only their vertical ones, so taking the settings
    // of the wrong area would show as well.
    Grid->GridLineParams()->SetDataHorzColor(clRed);
    Grid->GridLineParams()->SetDataVertColor(clBlue);
    Grid->GridLineParams()->SetDataVertLines(false);
    Grid->TitleParams()->SetHorzLines(false);
    Grid->TitleParams()->SetVertLines(true);
    Grid->SetFooterRowCount(1);
    // The text is unique in the document, so StyleOfCell finds the footer by it. The footer is
    // expected to have all four sides although vertical data lines are off.
    Col(0)->Footer()->SetValueType(fvtStaticText);
    Col(0)->Footer()->SetValue(u"Foot");
    Col(0)->Title()->SetCaption(u"Upright");
    Col(0)->Title()->SetOrientation(TTextOrientationKx::tohVertical);
    // The handler stays set for both exports below and colours each cell it is called for, so only
    // the export option decides whether yellow reaches the document.
    Grid->OnGetCellParams = [](TObject*, TColumnKx*, TFont*, TColor& Background, TGridDrawState) {
        Background = clYellow;
    };
    const std::string Top = "ss:Position=\"Top\" ss:Color=\"#FF0000\"";
    const std::string Bottom = "ss:Position=\"Bottom\" ss:Color=\"#FF0000\"";
    const std::string Left = "ss:Position=\"Left\" ss:Color=\"#0000FF\"";
    const std::string Right = "ss:Position=\"Right\" ss:Color=\"#0000FF\"";
    auto Has = [](const std::string& Style, const std::string& Part) { return Style.find(Part) != std::string::npos; };

    const std::string Plain = Xml();
    const std::string Data = StyleOfCell(Plain, "Ёлка");
    // The missing sides are searched without a colour, so a line in any colour there fails the
    // test.
    EXPECT_TRUE(Has(Data, Top) && Has(Data, Bottom) && !Has(Data, "Position=\"Left\"") &&
                !Has(Data, "Position=\"Right\""))
        << Data;
    EXPECT_TRUE(Has(Data, "<Interior ss:Color=\"#FFFFFF\"")) << Data;
    const std::string Foot = StyleOfCell(Plain, "Foot");
    EXPECT_TRUE(Has(Foot, Top) && Has(Foot, Bottom) && Has(Foot, Left) && Has(Foot, Right)) << Foot;
    const std::string Title = StyleOfCell(Plain, "Upright");
    EXPECT_TRUE(!Has(Title, "Position=\"Top\"") && !Has(Title, "Position=\"Bottom\"") && Has(Title, Left) &&
                Has(Title, Right))
        << Title;
    // Vertical text comes out as a rotation by 90 degrees, centred vertically.
    EXPECT_TRUE(Has(Title, "ss:Vertical=\"Center\" ss:Rotate=\"90\"")) << Title;

    const std::string Coloured = StyleOfCell(Xml({xmlssColoredKx}), "Ёлка");
    EXPECT_TRUE(Has(Coloured, "<Interior ss:Color=\"#FFFF00\"")) << Coloured;
}

// Runs without the fixture, so it initialises and finishes the export unit itself.
TEST(XmlSpreadsheetUnitTest, InitRegistersTheClipboardFormat) {
    InitDBGridKxExportXMLUnit();
    EXPECT_NE(XMLSpreadsheetClipboardFormat(), 0u);
    // Registering a name that is already registered returns the same format number, so equality
    // shows which name the unit used.
    EXPECT_EQ(XMLSpreadsheetClipboardFormat(), RegisterClipboardFormat(u"XML Spreadsheet"));
    DoneDBGridKxExportXMLUnit();
}

} // namespace
} // namespace kx::test
