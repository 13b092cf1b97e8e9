// DBGridKxExportXML.cpp: the workbook writer and the grid's XML spreadsheet export.
#include "gridservices/DBGridKxExportXML.h"

#include "gridbase/ValueRoutinesKx.h"
#include "platform/classes/Stream.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/SysUtils.h"

namespace kx {

namespace {

constexpr char16_t XmlLineEnd[] = u"\r\n";

String XmlIndent(int Count) {
    return String(static_cast<std::size_t>(Count), u' ');
}

String XmlAttr(const String& Name, const String& Value) {
    return u" " + Name + u"=\"" + EscapeXmlAttribute(Value) + u"\"";
}

bool IsXmlDroppedChar(char16_t C) {
    return C < 0x20 && C != u'\t' && C != u'\n' && C != u'\r';
}

String EscapeXml(const String& S, bool Quotes) {
    String R;
    R.reserve(S.size());
    for (char16_t C : S) {
        if (IsXmlDroppedChar(C)) {
            continue;
        }
        switch (C) {
        case u'&':
            R += u"&amp;";
            break;
        case u'<':
            R += u"&lt;";
            break;
        case u'>':
            R += u"&gt;";
            break;
        case u'"':
            R += Quotes ? u"&quot;" : u"\"";
            break;
        default:
            R += C;
        }
    }
    return R;
}

bool SameBorder(const TSpShBorderKx& A, const TSpShBorderKx& B) {
    return A.LinePresent == B.LinePresent && A.Weight == B.Weight && A.Color == B.Color;
}

bool SameFont(const TSpShFontKx& A, const TSpShFontKx& B) {
    return A.Name == B.Name && A.CharSet == B.CharSet && A.Family == B.Family && A.Size == B.Size &&
           A.Color == B.Color && A.Style == B.Style;
}

const char16_t* HorizontalName(TSpShHorizontalAlignmentKx A) {
    switch (A) {
    case haLeftJustifyKx:
        return u"Left";
    case haRightJustifyKx:
        return u"Right";
    case haCenterKx:
        return u"Center";
    default:
        return nullptr;
    }
}

const char16_t* VerticalName(TSpShVerticalAlignmentKx A) {
    switch (A) {
    case vaTopKx:
        return u"Top";
    case vaCenterKx:
        return u"Center";
    case vaBottomKx:
        return u"Bottom";
    default:
        return nullptr;
    }
}

constexpr const char16_t* BorderPositionNames[4] = {u"Left", u"Top", u"Right", u"Bottom"};

} // namespace

bool SameSpreadsheetStyleKx(const TSpShStyleKx& A, const TSpShStyleKx& B) {
    if (A.AlignmentHorizontal != B.AlignmentHorizontal || A.AlignmentVertical != B.AlignmentVertical ||
        A.AlignmentRotate != B.AlignmentRotate || A.AlignmentWrapText != B.AlignmentWrapText) {
        return false;
    }
    for (std::size_t I = 0; I < A.Border.size(); ++I) {
        if (!SameBorder(A.Border[I], B.Border[I])) {
            return false;
        }
    }
    return A.Interior.Pattern == B.Interior.Pattern && A.Interior.Color == B.Interior.Color &&
           SameFont(A.Font, B.Font) && A.SpShNumberFormat == B.SpShNumberFormat;
}

String EscapeXmlText(const String& S) {
    return EscapeXml(S, false);
}

String EscapeXmlAttribute(const String& S) {
    return EscapeXml(S, true);
}

String ColorToXmlHex(TColor Color) {
    const TColorRef Rgb = ColorToRGB(Color);
    return IntToHex(static_cast<Integer>(GetRValue(Rgb)), 2) + IntToHex(static_cast<Integer>(GetGValue(Rgb)), 2) +
           IntToHex(static_cast<Integer>(GetBValue(Rgb)), 2);
}

// --- TXMLSpreadsheetExportKx ---

const TClassRef& TXMLSpreadsheetExportKx::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TXMLSpreadsheetExportKx>(u"TXMLSpreadsheetExportKx", &TObject::StaticClass());
    return Ref;
}

TXMLSpreadsheetExportKx::~TXMLSpreadsheetExportKx() = default;

void TXMLSpreadsheetExportKx::Create() {
    TObject::Create();
    FXMLStream.reset(New<TStringStream>(String(), TTextEncoding::Utf8));
    TSpShStyleKx Default;
    InitializeStyle(Default);
    Default.StyleNum = 64;
    Default.StyleName = u"Default";
    FStyles.push_back(Default);
}

void TXMLSpreadsheetExportKx::InitializeStyle(TSpShStyleKx& AStyle) {
    AStyle = TSpShStyleKx();
}

void TXMLSpreadsheetExportKx::SetFont(TSpShStyleKx& AStyle, const TFont* Font) {
    AStyle.Font.Name = Font->Name();
    AStyle.Font.Size = Font->Size();
    AStyle.Font.Style = Font->Style();
    AStyle.Font.Color = Font->Color();
}

void TXMLSpreadsheetExportKx::BeginRow() {
    FXMLStream->WriteString(XmlIndent(4) + u"<Row>" + XmlLineEnd);
}

void TXMLSpreadsheetExportKx::EndRow() {
    FXMLStream->WriteString(XmlIndent(4) + u"</Row>" + XmlLineEnd);
    ++FRowCount;
}

void TXMLSpreadsheetExportKx::AddColumn(int ColumnWidth) {
    const String Width = FloatToStrPoint(ColumnWidth * 72.0 / ScreenPixelsPerInch);
    FXMLStream->WriteString(XmlIndent(4) + u"<Column" + XmlAttr(u"ss:Width", Width) +
                            XmlAttr(u"ss:AutoFitWidth", u"0") + u"/>" + XmlLineEnd);
    ++FColCount;
}

void TXMLSpreadsheetExportKx::AddCell(const TSpShStyleKx& AStyle, const String& ColIndex, const String& CellValue,
                                      const String& CellType) {
    const String StyleName = FindOrAddStyle(AStyle);
    String Line = XmlIndent(6) + u"<Cell";
    if (!ColIndex.empty()) {
        Line += XmlAttr(u"ss:Index", ColIndex);
    }
    if (!StyleName.empty() && StyleName != u"Default") {
        Line += XmlAttr(u"ss:StyleID", StyleName);
    }
    if (AStyle.MergeCells.ColSpan > 0) {
        Line += XmlAttr(u"ss:MergeAcross", IntToStr(AStyle.MergeCells.ColSpan));
    }
    if (AStyle.MergeCells.RowSpan > 0) {
        Line += XmlAttr(u"ss:MergeDown", IntToStr(AStyle.MergeCells.RowSpan));
    }
    Line +=
        u"><Data" + XmlAttr(u"ss:Type", CellType) + u">" + EscapeXmlText(CellValue) + u"</Data></Cell>" + XmlLineEnd;
    FXMLStream->WriteString(Line);
}

String TXMLSpreadsheetExportKx::FindOrAddStyle(const TSpShStyleKx& AStyle) {
    for (const TSpShStyleKx& Style : FStyles) {
        if (SameSpreadsheetStyleKx(Style, AStyle)) {
            return Style.StyleName;
        }
    }
    TSpShStyleKx Added = AStyle;
    if (Added.StyleNum == 0) {
        Added.StyleNum = FStyles.empty() ? 1 : FStyles.back().StyleNum + 1;
        Added.StyleName = u"s" + IntToStr(Added.StyleNum);
    }
    FStyles.push_back(Added);
    return Added.StyleName;
}

void TXMLSpreadsheetExportKx::ExportToStream(TStream& AStream) {
    TOwnedPtr<TStringStream> S(New<TStringStream>(String(), TTextEncoding::Utf8));
    WriteWorkbookHeader(*S);
    WriteStyles(*S);
    S->WriteString(XmlIndent(2) + u"<Worksheet" + XmlAttr(u"ss:Name", u"Sheet1") + u">" + XmlLineEnd);
    S->WriteString(XmlIndent(2) + u"<Table" + XmlAttr(u"ss:ExpandedColumnCount", IntToStr(FColCount)) +
                   XmlAttr(u"ss:ExpandedRowCount", IntToStr(FRowCount)) + XmlAttr(u"x:FullColumns", u"1") +
                   XmlAttr(u"x:FullRows", u"1") + u">" + XmlLineEnd);
    S->CopyFrom(*FXMLStream, 0);
    S->WriteString(XmlIndent(2) + u"</Table>" + XmlLineEnd);
    S->WriteString(XmlIndent(2) + u"</Worksheet>" + XmlLineEnd);
    S->WriteString(String(u"</Workbook>") + XmlLineEnd);
    AStream.CopyFrom(*S, 0);
}

void TXMLSpreadsheetExportKx::WriteWorkbookHeader(TStringStream& S) {
    S.WriteString(String(u"<?xml version=\"1.0\"?>") + XmlLineEnd);
    S.WriteString(String(u"<?mso-application progid=\"Excel.Sheet\"?>") + XmlLineEnd);
    S.WriteString(String(u"<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\"") + XmlLineEnd);
    S.WriteString(String(u" xmlns:o=\"urn:schemas-microsoft-com:office:office\"") + XmlLineEnd);
    S.WriteString(String(u" xmlns:x=\"urn:schemas-microsoft-com:office:excel\"") + XmlLineEnd);
    S.WriteString(String(u" xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\"") + XmlLineEnd);
    S.WriteString(String(u" xmlns:html=\"http://www.w3.org/TR/REC-html40\">") + XmlLineEnd);
}

void TXMLSpreadsheetExportKx::WriteStyles(TStringStream& S) {
    S.WriteString(XmlIndent(2) + u"<Styles>" + XmlLineEnd);
    for (const TSpShStyleKx& Style : FStyles) {
        WriteStyle(S, Style);
    }
    S.WriteString(XmlIndent(2) + u"</Styles>" + XmlLineEnd);
}

void TXMLSpreadsheetExportKx::WriteStyle(TStringStream& S, const TSpShStyleKx& AStyle) {
    const TSpShStyleKx Initial;
    S.WriteString(XmlIndent(2) + u"<Style" + XmlAttr(u"ss:ID", AStyle.StyleName) + u">" + XmlLineEnd);
    if (!AStyle.SpShNumberFormat.empty()) {
        S.WriteString(XmlIndent(4) + u"<NumberFormat" + XmlAttr(u"ss:Format", AStyle.SpShNumberFormat) + u"/>" +
                      XmlLineEnd);
    }
    if (AStyle.AlignmentHorizontal != Initial.AlignmentHorizontal ||
        AStyle.AlignmentVertical != Initial.AlignmentVertical || AStyle.AlignmentRotate != Initial.AlignmentRotate ||
        AStyle.AlignmentWrapText != Initial.AlignmentWrapText) {
        String Line = XmlIndent(4) + u"<Alignment";
        if (const char16_t* Name = HorizontalName(AStyle.AlignmentHorizontal)) {
            Line += XmlAttr(u"ss:Horizontal", Name);
        }
        if (const char16_t* Name = VerticalName(AStyle.AlignmentVertical)) {
            Line += XmlAttr(u"ss:Vertical", Name);
        }
        if (AStyle.AlignmentRotate != 0) {
            Line += XmlAttr(u"ss:Rotate", IntToStr(AStyle.AlignmentRotate));
        }
        if (AStyle.AlignmentWrapText) {
            Line += XmlAttr(u"ss:WrapText", u"1");
        }
        S.WriteString(Line + u"/>" + XmlLineEnd);
    }
    bool AnyBorder = false;
    for (const TSpShBorderKx& Border : AStyle.Border) {
        AnyBorder = AnyBorder || Border.LinePresent != 0;
    }
    if (AnyBorder) {
        S.WriteString(XmlIndent(4) + u"<Borders>" + XmlLineEnd);
        for (std::size_t I = 0; I < AStyle.Border.size(); ++I) {
            const TSpShBorderKx& Border = AStyle.Border[I];
            if (Border.LinePresent == 0) {
                continue;
            }
            String Line = XmlIndent(6) + u"<Border" + XmlAttr(u"ss:LineStyle", u"Continuous") +
                          XmlAttr(u"ss:Weight", IntToStr(Border.Weight)) +
                          XmlAttr(u"ss:Position", BorderPositionNames[I]);
            if (Border.Color != clDefault) {
                Line += XmlAttr(u"ss:Color", u"#" + ColorToXmlHex(Border.Color));
            }
            S.WriteString(Line + u"/>" + XmlLineEnd);
        }
        S.WriteString(XmlIndent(4) + u"</Borders>" + XmlLineEnd);
    }
    String Font = XmlIndent(4) + u"<Font";
    if (!AStyle.Font.Name.empty()) {
        Font += XmlAttr(u"ss:FontName", AStyle.Font.Name);
    }
    if (AStyle.Font.Style.Contains(fsBold)) {
        Font += XmlAttr(u"ss:Bold", u"1");
    }
    if (AStyle.Font.Style.Contains(fsItalic)) {
        Font += XmlAttr(u"ss:Italic", u"1");
    }
    if (AStyle.Font.Style.Contains(fsUnderline)) {
        Font += XmlAttr(u"ss:Underline", u"Single");
    }
    if (AStyle.Font.Style.Contains(fsStrikeOut)) {
        Font += XmlAttr(u"ss:StrikeThrough", u"1");
    }
    if (AStyle.Font.Color != clDefault) {
        Font += XmlAttr(u"ss:Color", u"#" + ColorToXmlHex(AStyle.Font.Color));
    }
    Font += XmlAttr(u"ss:Size", IntToStr(AStyle.Font.Size));
    S.WriteString(Font + u"/>" + XmlLineEnd);
    if (AStyle.Interior.Color != clDefault) {
        S.WriteString(XmlIndent(4) + u"<Interior" + XmlAttr(u"ss:Color", u"#" + ColorToXmlHex(AStyle.Interior.Color)) +
                      XmlAttr(u"ss:Pattern", u"Solid") + u"/>" + XmlLineEnd);
    }
    S.WriteString(XmlIndent(2) + u"</Style>" + XmlLineEnd);
}

} // namespace kx
