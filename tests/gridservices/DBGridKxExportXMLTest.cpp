// DBGridKxExportXMLTest.cpp: the workbook writer (document layout, shared styles, escaping) and
// the grid's XML spreadsheet export. What other programs read from the documents is the export
// interop test's.
#include "gridservices/DBGridKxExportXML.h"

#include "platform/classes/Stream.h"
#include "platform/rtl/Unicode.h"

#include <gtest/gtest.h>

#include <string>

namespace kx {
namespace {

using TXmlWriterPtr = TOwnedPtr<TXMLSpreadsheetExportKx>;

std::string WorkbookText(TXMLSpreadsheetExportKx& Writer) {
    TOwnedPtr<TMemoryStream> Out(New<TMemoryStream>());
    Writer.ExportToStream(*Out);
    return std::string(static_cast<const char*>(Out->Memory()), static_cast<std::size_t>(Out->Size()));
}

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
    Writer->AddColumn(96);
    TSpShStyleKx Style;
    TXMLSpreadsheetExportKx::InitializeStyle(Style);
    Style.AlignmentHorizontal = haRightJustifyKx;
    Style.Border[sbsTopKx] = {1, 1, clRed};
    Style.Font.Name = u"Tahoma";
    Style.Font.Style = TFontStyles{fsBold};
    Style.Font.Size = 8;
    Style.Interior.Color = clWhite;
    Writer->BeginRow();
    Writer->AddCell(Style, String(), u"5", u"Number");
    Writer->EndRow();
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
    Merged.MergeCells = {2, 1};
    TSpShStyleKx Red;
    Red.Font.Color = clRed;
    TSpShStyleKx Wide;
    Wide.Border[sbsLeftKx].Weight = 2;
    Writer->BeginRow();
    Writer->AddCell(Plain, String(), u"a", u"String");
    Writer->AddCell(Merged, u"3", u"b", u"String");
    Writer->AddCell(Red, String(), u"c", u"String");
    Writer->AddCell(Wide, String(), u"d", u"String");
    Writer->AddCell(Red, String(), u"e", u"String");
    Writer->EndRow();
    ASSERT_EQ(Writer->Styles().size(), 3u) << "Default, red, wide border; plain ones are Default";
    EXPECT_EQ(Writer->Styles()[1].StyleName, u"s65");
    EXPECT_EQ(Writer->Styles()[2].StyleName, u"s66");
    const std::string Text = WorkbookText(*Writer);
    EXPECT_NE(Text.find("<Cell ss:Index=\"3\" ss:MergeAcross=\"2\" ss:MergeDown=\"1\"><Data ss:Type=\"String\">b<"),
              std::string::npos);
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
    const TEscapeCase Cases[] = {
        {u"a<b&c>d", u"a&lt;b&amp;c&gt;d", u"a&lt;b&amp;c&gt;d"},
        {u"say \"hi\"", u"say \"hi\"", u"say &quot;hi&quot;"},
        {String(u"t\tl\nc\rz\x01\x1f\x0b", 11), u"t\tl\nc\rz", u"t\tl\nc\rz"},
        {u"\u0401\u043b\u043a\u0430", u"\u0401\u043b\u043a\u0430", u"\u0401\u043b\u043a\u0430"},
    };
    for (const TEscapeCase& Case : Cases) {
        SCOPED_TRACE(Utf16ToUtf8(Case.AsText));
        EXPECT_EQ(EscapeXmlText(Case.Text), Case.AsText);
        EXPECT_EQ(EscapeXmlAttribute(Case.Text), Case.AsAttribute);
    }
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
    for (int I = 0; I < 70000; ++I) {
        Writer->BeginRow();
        Writer->EndRow();
    }
    EXPECT_EQ(Writer->RowCount(), 70000);
    EXPECT_NE(WorkbookText(*Writer).find("ss:ExpandedRowCount=\"70000\""), std::string::npos);
}

} // namespace
} // namespace kx
