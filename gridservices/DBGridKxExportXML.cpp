// DBGridKxExportXML.cpp: the workbook writer and the grid's XML spreadsheet export.
#include "gridservices/DBGridKxExportXML.h"

#include "gridservices/DBGridKxExportRTF.h"
#include "gridservices/DBGridKxExportTape.h"

#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKx.h"
#include "dbgrid/DBGridKxFooters.h"
#include "dbgrid/DBGridKxParams.h"
#include "dbgrid/DBGridKxParts.h"
#include "dbgrid/DbUtilsKx.h"
#include "gridbase/ValueRoutinesKx.h"
#include "platform/classes/Stream.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/FloatUtils.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Unicode.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/Clipboard.h"

#include <charconv>
#include <cmath>

namespace kx {

namespace {

// Writes a grid's selection as an XML spreadsheet workbook. The export class turns title, record
// and footer calls into cells with a style, a value and a type; the workbook writer sends each
// cell to the row stream as UTF-8 and collects the distinct styles. Styles and row count stand in
// front of the rows but are known only after them, so the head is made last and
// TBodyFirstDocumentKx puts it in place. XmlDataCellSource picks what a value is made from and
// XmlDataCellText writes it, so a tape can keep the one and run the other later.
constexpr char16_t XmlLineEnd[] = u"\r\n";

String XmlIndent(int Count) {
    return String(static_cast<std::size_t>(Count), u' ');
}

String XmlAttr(const String& Name, const String& Value) {
    return u" " + Name + u"=\"" + EscapeXmlAttribute(Value) + u"\"";
}

// XML 1.0 has no way to write these, not even as character references.
bool IsXmlDroppedChar(char16_t C) {
    return (C < 0x20 && C != u'\t' && C != u'\n' && C != u'\r') || C == 0xFFFE || C == 0xFFFF;
}

// One pass over the text, so the ampersand of an entity just added is not escaped again. The
// reserve covers a text without special characters; entities make the result grow past it.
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
            // A quote would end an attribute's value; in element text it means nothing and stays
            // readable.
            R += Quotes ? u"&quot;" : u"\"";
            break;
        default:
            R += C;
        }
    }
    return R;
}

bool SameSpShBorder(const TSpShBorderKx& A, const TSpShBorderKx& B) {
    return A.LinePresent == B.LinePresent && A.Weight == B.Weight && A.Color == B.Color;
}

bool SameSpShFont(const TSpShFontKx& A, const TSpShFontKx& B) {
    return A.Name == B.Name && A.CharSet == B.CharSet && A.Family == B.Family && A.Size == B.Size &&
           A.Color == B.Color && A.Style == B.Style;
}

const char16_t* XmlHorizontalName(TSpShHorizontalAlignmentKx A) {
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

const char16_t* XmlVerticalName(TSpShVerticalAlignmentKx A) {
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

// Indexed by a border's place in TSpShStyleKx::Border, so the order has to follow the sbs
// constants that SetXmlBorders uses.
constexpr const char16_t* XmlBorderPositionNames[4] = {u"Left", u"Top", u"Right", u"Bottom"};

} // namespace

// Decides whether two cells may share one style entry. Number, name and merge spans are not
// compared: the first two are given by FindOrAddStyle and the spans are written on the cell
// itself. A member added to the style and written by WriteStyle has to be compared here too, or
// cells differing only in it would get the look of the first one.
bool SameSpreadsheetStyleKx(const TSpShStyleKx& A, const TSpShStyleKx& B) {
    if (A.AlignmentHorizontal != B.AlignmentHorizontal || A.AlignmentVertical != B.AlignmentVertical ||
        A.AlignmentRotate != B.AlignmentRotate || A.AlignmentWrapText != B.AlignmentWrapText) {
        return false;
    }
    for (std::size_t I = 0; I < A.Border.size(); ++I) {
        if (!SameSpShBorder(A.Border[I], B.Border[I])) {
            return false;
        }
    }
    return A.Interior.Pattern == B.Interior.Pattern && A.Interior.Color == B.Interior.Color &&
           SameSpShFont(A.Font, B.Font) && A.SpShNumberFormat == B.SpShNumberFormat;
}

String EscapeXmlText(const String& S) {
    return EscapeXml(S, false);
}

String EscapeXmlAttribute(const String& S) {
    return EscapeXml(S, true);
}

// ColorToRGB first turns a system colour into a real one. A TColorRef has red in its lowest byte
// while the result starts with red, so the parts are taken one by one: 0x0000FF gives FF0000.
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
    FXMLStream.reset(New<TMemoryStream>());
    FRows = FXMLStream.get();
    TSpShStyleKx Default;
    InitializeStyle(Default);
    // The list starts with number 64, so the first style added becomes s65. AddCell names no style
    // for a cell that matches this entry.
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
    WriteRowText(XmlIndent(4) + u"<Row>" + XmlLineEnd);
}

void TXMLSpreadsheetExportKx::EndRow() {
    WriteRowText(XmlIndent(4) + u"</Row>" + XmlLineEnd);
    // WorkbookHead writes this count as the table's size, so each BeginRow needs its EndRow.
    ++FRowCount;
}

void TXMLSpreadsheetExportKx::AddColumn(int ColumnWidth) {
    // Pixels become points, 72 to the inch: 64 pixels on a screen of 96 pixels per inch are 48.
    // The columns stand ahead of the rows in the table, so calls to this belong before the first
    // BeginRow.
    const String Width = FloatToStrPoint(ColumnWidth * 72.0 / ScreenPixelsPerInch);
    WriteRowText(XmlIndent(4) + u"<Column" + XmlAttr(u"ss:Width", Width) + XmlAttr(u"ss:AutoFitWidth", u"0") + u"/>" +
                 XmlLineEnd);
    ++FColCount;
}

void TXMLSpreadsheetExportKx::AddCell(const TSpShStyleKx& AStyle, const String& ColIndex, const String& CellValue,
                                      const String& CellType) {
    const String StyleName = FindOrAddStyle(AStyle);
    String Line = XmlIndent(6) + u"<Cell";
    // The index counts from 1 and is needed only after a gap; without it a cell follows the one
    // before.
    if (!ColIndex.empty()) {
        Line += XmlAttr(u"ss:Index", ColIndex);
    }
    if (!StyleName.empty() && StyleName != u"Default") {
        Line += XmlAttr(u"ss:StyleID", StyleName);
    }
    // Merge values count the cells added to this one, so 2 means three columns wide.
    if (AStyle.MergeCells.ColSpan > 0) {
        Line += XmlAttr(u"ss:MergeAcross", IntToStr(AStyle.MergeCells.ColSpan));
    }
    if (AStyle.MergeCells.RowSpan > 0) {
        Line += XmlAttr(u"ss:MergeDown", IntToStr(AStyle.MergeCells.RowSpan));
    }
    Line +=
        u"><Data" + XmlAttr(u"ss:Type", CellType) + u">" + EscapeXmlText(CellValue) + u"</Data></Cell>" + XmlLineEnd;
    WriteRowText(Line);
}

// Searches the list from the front and adds the style only when no entry looks the same, so the
// styles stay as few as the looks and the names already written to rows stay valid. A style that
// arrives with a number keeps that number and its name; else it gets the last number plus one.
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

// The stream is borrowed and has to outlive the writing. Rows already written stay where they
// went, so it is set before the first column or row; nullptr goes back to the writer's own stream,
// the one ExportToStream copies from.
void TXMLSpreadsheetExportKx::SetRowStream(TStream* Rows) {
    FRows = Rows != nullptr ? Rows : FXMLStream.get();
}

void TXMLSpreadsheetExportKx::WriteRowText(const String& S) {
    const std::string Utf8 = Utf16ToUtf8(S);
    FRows->WriteBuffer(Utf8.data(), static_cast<Int64>(Utf8.size()));
}

// Call this after the last row: the styles and both counts are final only then. The bytes are
// copied out because the stream goes when the function returns.
std::string TXMLSpreadsheetExportKx::WorkbookHead() {
    TOwnedPtr<TStringStream> S(New<TStringStream>(String(), TTextEncoding::Utf8));
    WriteWorkbookHeader(*S);
    WriteStyles(*S);
    S->WriteString(XmlIndent(2) + u"<Worksheet" + XmlAttr(u"ss:Name", u"Sheet1") + u">" + XmlLineEnd);
    S->WriteString(XmlIndent(2) + u"<Table" + XmlAttr(u"ss:ExpandedColumnCount", IntToStr(FColCount)) +
                   XmlAttr(u"ss:ExpandedRowCount", IntToStr(FRowCount)) + XmlAttr(u"x:FullColumns", u"1") +
                   XmlAttr(u"x:FullRows", u"1") + u">" + XmlLineEnd);
    return std::string(static_cast<const char*>(S->Memory()), static_cast<std::size_t>(S->Size()));
}

// Closes the three elements WorkbookHead left open, from the inside out; it needs no state, so the
// export can write it before the head is made.
std::string TXMLSpreadsheetExportKx::WorkbookTail() {
    return Utf16ToUtf8(XmlIndent(2) + u"</Table>" + XmlLineEnd + XmlIndent(2) + u"</Worksheet>" + XmlLineEnd +
                       u"</Workbook>" + XmlLineEnd);
}

void TXMLSpreadsheetExportKx::ExportToStream(TStream& AStream) {
    const std::string Head = WorkbookHead();
    const std::string Tail = WorkbookTail();
    AStream.WriteBuffer(Head.data(), static_cast<Int64>(Head.size()));
    // The rows may be many megabytes: they go across as they are, without a copy on the way.
    AStream.WriteBuffer(FXMLStream->Memory(), FXMLStream->Size());
    AStream.WriteBuffer(Tail.data(), static_cast<Int64>(Tail.size()));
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

// Leaves out the parts that were not set, so the reader's defaults apply there. The font is the
// exception: its size is written for each style.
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
        if (const char16_t* Name = XmlHorizontalName(AStyle.AlignmentHorizontal)) {
            Line += XmlAttr(u"ss:Horizontal", Name);
        }
        if (const char16_t* Name = XmlVerticalName(AStyle.AlignmentVertical)) {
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
    // Found out first, so that a style without lines gets no empty Borders element.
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
                          XmlAttr(u"ss:Position", XmlBorderPositionNames[I]);
            // clDefault stands for no colour of its own and is no RGB value to write; the same
            // test guards font and fill.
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

// --- TDBGridKxExportAsXMLSpreadsheet ---

namespace {

TSpShHorizontalAlignmentKx XmlHorizontal(TAlignment Alignment) {
    switch (Alignment) {
    case taRightJustify:
        return haRightJustifyKx;
    case taCenter:
        return haCenterKx;
    default:
        return haLeftJustifyKx;
    }
}

// Horizontal lines are a cell's top and bottom edges, vertical ones its left and right. A
// direction that is off leaves the style's borders as they were.
void SetXmlBorders(TSpShStyleKx& Style, bool Horz, bool Vert, TColor HorzColor, TColor VertColor) {
    if (Horz) {
        Style.Border[sbsTopKx] = {1, 1, HorzColor};
        Style.Border[sbsBottomKx] = {1, 1, HorzColor};
    }
    if (Vert) {
        Style.Border[sbsLeftKx] = {1, 1, VertColor};
        Style.Border[sbsRightKx] = {1, 1, VertColor};
    }
}

// XmlDataCellSource leaves the cell of such a field without a value. Types missing here go on to
// the number, date and text tests.
bool IsXmlBinaryFieldType(TFieldType Type) {
    switch (Type) {
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
    case ftGraphic:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
    case ftOraBlob:
        return true;
    default:
        return false;
    }
}

// A display format made only of digit places, grouping and the point leaves the value a number.
bool IsXmlNumberFormat(const String& Format) {
    // An empty format passes too, as there is no character to fail. #,##0.00 passes; 0.00% does
    // not, and the cell becomes a string.
    return std::all_of(Format.begin(), Format.end(),
                       [](char16_t C) { return C == u'#' || C == u',' || C == u'.' || C == u'0'; });
}

// A footer text is a number when it is a plain numeral: optional sign, digits, at most one point.
bool IsXmlPlainNumeral(const String& Text) {
    // -12.5 and .5 count as numerals; +3, 1e5, 1,250 and a lone minus do not. An empty text fails
    // for want of a digit.
    std::size_t I = Text.size() > 0 && Text[0] == u'-' ? 1 : 0;
    bool Digits = false;
    bool Point = false;
    for (; I < Text.size(); ++I) {
        const char16_t C = Text[I];
        if (C >= u'0' && C <= u'9') {
            Digits = true;
        } else if (C == u'.' && !Point) {
            Point = true;
        } else {
            return false;
        }
    }
    return Digits;
}

// The value a number field holds. A Currency field hands its value out as a double, which has no
// room for all the digits of a large amount: the dataset's stored value is asked for instead.
Variant XmlStoredNumber(TField* Field) {
    if (Field->DataType() == ftCurrency) {
        Variant Stored;
        if (Field->DataSet() != nullptr && Field->DataSet()->GetFieldData(Field, Stored) &&
            VarType(Stored) == varCurrency) {
            return Stored;
        }
    }
    // Also the way out for a Currency field without a dataset, without data, or whose stored value
    // is of another type.
    return Field->AsVariant();
}

// The shortest text that reads back as Value (the run's decimal separator is "."). The general
// format drops the sign of a negative zero, which a workbook's number (an XML Schema double) keeps.
String XmlShortestDouble(double Value) {
    // -0.0 equals 0 in a comparison, so the sign bit has to be asked.
    if (Value == 0 && std::signbit(Value)) {
        return u"-0";
    }
    return FloatToStrF(Value, TFloatFormat::ffGeneral, 17, 0);
}

// A Single's shortest text reads back as the same Single; as a double it is the nearest double to
// that text, whose shortest text is the same.
String XmlShortestSingle(float Value) {
    // 0.1 as a Single is 0.10000000149011612 as a double. The shortest digits of the Single are
    // 0.1, the double nearest to them is written as 0.1, and the extra digits do not show.
    char Digits[32];
    const std::to_chars_result End = std::to_chars(Digits, Digits + sizeof(Digits), Value);
    double Nearest = Value;
    std::from_chars(Digits, End.ptr, Nearest);
    return XmlShortestDouble(Nearest);
}

// A number's stored value, not its display: Currency with all four decimals, a floating-point number
// as the shortest text that reads back as the same value, and an integer beyond 2^53, which a
// spreadsheet's doubles would round, or a value that is no number at all, as a string.
String XmlNumberText(const Variant& V, String& Type) {
    // Type comes in as Number or String and is only ever turned into String. At the limit,
    // 9007199254740992 stays a number and 9007199254740993 becomes a string.
    constexpr UInt64 ExactInDouble = UInt64(1) << 53;
    switch (VarType(V)) {
    case varCurrency:
        return CurrToStr(V.AsCurrency());
    case varSingle:
    case varDouble: {
        const double Value = V.AsDouble();
        // NaN and the infinities have no numeral, so their names go out as a text.
        if (!std::isfinite(Value)) {
            Type = u"String";
            return FloatToStr(Value);
        }
        return VarType(V) == varSingle ? XmlShortestSingle(static_cast<float>(Value)) : XmlShortestDouble(Value);
    }
    case varInt64: {
        const Int64 Value = V.AsInt64();
        // The magnitude is worked out unsigned, because negating the lowest Int64 would overflow;
        // this way it comes to 2^63 and is over the limit.
        if ((Value < 0 ? 0 - static_cast<UInt64>(Value) : static_cast<UInt64>(Value)) > ExactInDouble) {
            Type = u"String";
        }
        return VarToStr(V);
    }
    case varUInt64:
        if (V.AsUInt64() > ExactInDouble) {
            Type = u"String";
        }
        return VarToStr(V);
    default:
        return VarToStr(V);
    }
}

constexpr TDateTime XmlFirstOf1900 = 2.0; // 1 January 1900 in days since 30 December 1899

unsigned XMLSpreadsheetFormat = 0;

} // namespace

const TClassRef& TDBGridKxExportAsXMLSpreadsheet::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TDBGridKxExportAsXMLSpreadsheet>(u"TDBGridKxExportAsXMLSpreadsheet",
                                                                               &TDBGridKxExport::StaticClass());
    return Ref;
}

TDBGridKxExportAsXMLSpreadsheet::TDBGridKxExportAsXMLSpreadsheet() = default;
TDBGridKxExportAsXMLSpreadsheet::~TDBGridKxExportAsXMLSpreadsheet() = default;

void TDBGridKxExportAsXMLSpreadsheet::ExportToStream(TStream* AStream, bool IsExportAll) {
    // Runs however the export ends. When the walk threw, dropping the unfinished document cuts its
    // body off the target again; the writer goes before it, as it points at that body. After a
    // normal end CloseDocument has already let go of all three.
    TScopeExit Release([this] {
        XMLSpreadsheet.reset();
        FDocument.reset();
        FSeparatorScope.reset();
    });
    TDBGridKxExport::ExportToStream(AStream, IsExportAll);
}

void TDBGridKxExportAsXMLSpreadsheet::OpenDocument() {
    FSeparator = FormatSettings().DecimalSeparator;
    // Without either text option the whole run formats with a point, so that numbers in display
    // and footer texts match the workbook's numerals. With one of them the texts keep the user's
    // separator.
    if (!FOptions.Contains(xmlssDataAsEditTextKx) && !FOptions.Contains(xmlssDataAsDisplayTextKx)) {
        TFormatSettings Point = FormatSettings();
        Point.DecimalSeparator = u'.';
        FSeparatorScope = std::make_unique<TFormatSettingsScope>(Point);
    }
    XMLSpreadsheet.reset(New<TXMLSpreadsheetExportKx>());
    FDocument = std::make_unique<TBodyFirstDocumentKx>(*Stream());
    // Has to come before AddColumn, which writes at once.
    XMLSpreadsheet->SetRowStream(&FDocument->Body());
    for (int I = 0; I < ExpCols()->Count(); ++I) {
        XMLSpreadsheet->AddColumn(ExpCols()->GetColumn(I)->Width());
    }
}

void TDBGridKxExportAsXMLSpreadsheet::CloseDocument() {
    // The tail ends the body, then the head is made from the final styles and counts, and Finish
    // puts it in front. Only after that may the document go, or the body would be taken back.
    const std::string Tail = TXMLSpreadsheetExportKx::WorkbookTail();
    FDocument->Body().WriteBuffer(Tail.data(), static_cast<Int64>(Tail.size()));
    FDocument->Finish(XMLSpreadsheet->WorkbookHead());
    FDocument.reset();
    XMLSpreadsheet.reset();
    FSeparatorScope.reset();
}

TSpShStyleKx TDBGridKxExportAsXMLSpreadsheet::CommonStyle(TColor OwnColor, TAlignment Alignment,
                                                          const TFont* AFont) const {
    TSpShStyleKx Style;
    TXMLSpreadsheetExportKx::InitializeStyle(Style);
    // Without the colour option each cell is filled with the grid's own colour.
    Style.Interior.Color = FOptions.Contains(xmlssColoredKx) ? OwnColor : DBGridKx()->Color();
    Style.AlignmentWrapText = DBGridKx()->OptionsKx().Contains(dghAutoFitRowHeight);
    Style.AlignmentHorizontal = XmlHorizontal(Alignment);
    TXMLSpreadsheetExportKx::SetFont(Style, AFont);
    return Style;
}

TSpShStyleKx TDBGridKxExportAsXMLSpreadsheet::TitleStyle(TColumnKx* Column) const {
    TColumnTitleKx* Title = Column->Title();
    TSpShStyleKx Style = CommonStyle(Title->Color(), Title->Alignment(), Title->Font());
    TDBGridLineParamsKx* Lines = DBGridKx()->GridLineParams();
    // Whether a title has lines is the title's setting; the colours are those of the data lines.
    SetXmlBorders(Style, DBGridKx()->TitleParams()->HorzLines(), DBGridKx()->TitleParams()->VertLines(),
                  Lines->DataHorzColor(), Lines->DataVertColor());
    Style.AlignmentVertical = vaCenterKx;
    if (Title->Orientation() == TTextOrientationKx::tohVertical) {
        Style.AlignmentRotate = 90;
    }
    return Style;
}

void TDBGridKxExportAsXMLSpreadsheet::PutTitleRow(TColumnsKxList* ColumnsList) {
    if (ColumnsList->Count() == 0) {
        return;
    }
    if (DBGridKx()->IsUseMultiTitle()) {
        const std::vector<TDBGridMultiTitleNodeKx*> Leaves = ExportTitleLeaves(DBGridKx(), ColumnsList);
        // No leaves means that some column has no title node; the titles are then written as a
        // single row of captions.
        if (!Leaves.empty()) {
            PutMultiTitleRows(ColumnsList, Leaves);
            return;
        }
    }
    XMLSpreadsheet->BeginRow();
    for (int I = 0; I < ColumnsList->Count(); ++I) {
        TColumnKx* Column = ColumnsList->GetColumn(I);
        XMLSpreadsheet->AddCell(TitleStyle(Column), String(), Column->Title()->Caption(), u"String");
    }
    XMLSpreadsheet->EndRow();
}

// The matrix has the leaves in row 0 and the document starts with the topmost level, hence the
// walk downward. Take two columns under a group and a third column two levels high: the top row
// has the group in column 1 merged across 1 and the third title at index 3 merged down 1; the
// bottom row has the first two titles only.
void TDBGridKxExportAsXMLSpreadsheet::PutMultiTitleRows(TColumnsKxList* ColumnsList,
                                                        const std::vector<TDBGridMultiTitleNodeKx*>& Leaves) {
    TTitleMatrixKx Matrix = BuildTitleRows(Leaves);
    for (int Row = static_cast<int>(Matrix.size()) - 1; Row >= 0; --Row) {
        XMLSpreadsheet->BeginRow();
        bool Skipped = false;
        for (int Col = 0; Col < ColumnsList->Count(); ++Col) {
            const TTitleCellSpanKx Span = TakeTitleCellSpan(Matrix, Row, Col);
            // Covered by a block already written: no cell goes out, and the next one has to name
            // its column.
            if (Span.Rows == 0) {
                Skipped = true;
                continue;
            }
            TSpShStyleKx Style = TitleStyle(ColumnsList->GetColumn(Col));
            Style.MergeCells.ColSpan = Span.Cols > 1 ? Span.Cols - 1 : 0;
            Style.MergeCells.RowSpan = Span.Rows > 1 ? Span.Rows - 1 : 0;
            const String Index = Skipped ? IntToStr(Col + 1) : String();
            XMLSpreadsheet->AddCell(Style, Index, Matrix[Row][Col]->Text(), u"String");
            Skipped = false;
        }
        XMLSpreadsheet->EndRow();
    }
}

void TDBGridKxExportAsXMLSpreadsheet::PutRecordRow(TColumnsKxList* ColumnsList) {
    XMLSpreadsheet->BeginRow();
    TDBGridKxExport::PutRecordRow(ColumnsList);
    XMLSpreadsheet->EndRow();
}

void TDBGridKxExportAsXMLSpreadsheet::PutFooterRow(TColumnsKxList* ColumnsList, int FooterNo) {
    XMLSpreadsheet->BeginRow();
    TDBGridKxExport::PutFooterRow(ColumnsList, FooterNo);
    XMLSpreadsheet->EndRow();
}

void TDBGridKxExportAsXMLSpreadsheet::PutDataCell(TColumnKx* Column, TColCellParamsKx* Params) {
    TSpShStyleKx Style = CommonStyle(Params->Background, Params->Alignment, Params->Font);
    TDBGridLineParamsKx* Lines = DBGridKx()->GridLineParams();
    SetXmlBorders(Style, Lines->DataHorzLines(), Lines->DataVertLines(), Lines->DataHorzColor(),
                  Lines->DataVertColor());
    String Value;
    String Type;
    // Before AddCell, since a date puts its number format into Style and that takes part in the
    // style search.
    DataCellValue(Column, Params, Style, Value, Type);
    XMLSpreadsheet->AddCell(Style, String(), Value, Type);
}

// Picks the kind of a cell's value by tests whose order counts. Columns without a field or with a
// lookup go first, as no field of theirs holds the shown text; null comes before the options and
// types, which would read a value; early dates are caught before the general tests, which would
// write them as dates.
TXmlCellSourceKx XmlDataCellSource(TColumnKx* Column, TExportAsXMLSpShOptionsKx Options) {
    TXmlCellSourceKx Source;
    TField* Field = Column->Field();
    // A lookup column's field holds the key; the cell shows the looked-up text.
    const TAxisBarKxType BarType = Column->GetBarType();
    if (Field == nullptr || BarType == ctKeyPickList || BarType == ctLookupField) {
        Source.Kind = TXmlCellSourceKx::TKind::DisplayText;
        return Source;
    }
    if (Field->IsNull()) {
        return Source;
    }
    if (Options.Contains(xmlssDataAsEditTextKx)) {
        Source.Text = Field->Text();
        return Source;
    }
    const TFieldType DataType = Field->DataType();
    // A workbook's dates start in 1900, so an earlier one, such as 31 December 1899, goes out as
    // its display text. A pure time field is of another type and is not caught here.
    if (Options.Contains(xmlssDataAsDisplayTextKx) ||
        ((DataType == ftDate || DataType == ftDateTime) && Field->AsDateTime() < XmlFirstOf1900)) {
        Source.Kind = TXmlCellSourceKx::TKind::DisplayText;
        return Source;
    }
    if (IsXmlBinaryFieldType(DataType)) {
        return Source;
    }
    if (FieldTypeOperandType(DataType) == TSTOperandTypeKx::botNumber) {
        Source.Kind = TXmlCellSourceKx::TKind::Number;
        Source.AsNumber = IsXmlNumberFormat(Column->DisplayFormat());
        Source.Value = XmlStoredNumber(Field);
        return Source;
    }
    Source.Value = Field->AsVariant();
    if (VarType(Source.Value) == varDate) {
        Source.Kind = TXmlCellSourceKx::TKind::DateTime;
        Source.TimeOnly = DataType == ftTime;
        return Source;
    }
    Source.Text = VarToStr(Source.Value);
    Source.Value = Variant();
    return Source;
}

void XmlDataCellText(const TXmlCellSourceKx& Source, String& Value, String& Type, String& NumberFormat) {
    Type = u"String";
    switch (Source.Kind) {
    case TXmlCellSourceKx::TKind::Number:
        Type = Source.AsNumber ? u"Number" : u"String";
        Value = XmlNumberText(Source.Value, Type);
        return;
    case TXmlCellSourceKx::TKind::DateTime:
        Type = u"DateTime";
        // The separators are quoted so that the format settings cannot replace them: 14:30 on 5
        // March 2024 gives 2024-03-05T14:30:00.000.
        Value = FormatDateTime(u"YYYY\"-\"MM\"-\"DD\"T\"HH\":\"NN\":\"SS\".\"ZZZ", VarToDateTime(Source.Value));
        // A time alone under a date format shows as 30 December 1899.
        NumberFormat = Source.TimeOnly ? u"Long Time" : u"Short Date";
        return;
    case TXmlCellSourceKx::TKind::Text:
    case TXmlCellSourceKx::TKind::DisplayText:
        Value = Source.Text;
        return;
    }
}

void TDBGridKxExportAsXMLSpreadsheet::DataCellValue(TColumnKx* Column, const TColCellParamsKx* Params,
                                                    TSpShStyleKx& Style, String& Value, String& Type) const {
    String NumberFormat;
    if (const TDBGridKxExportTape* T = Tape()) {
        // The tape's column has no dataset behind it, so the value comes from what was kept for
        // this row and column.
        T->XmlCell(TapeRow(), TapeColumn(), Value, Type, NumberFormat);
    } else if (const TXmlCellSourceKx Source = XmlDataCellSource(Column, FOptions);
               Source.Kind == TXmlCellSourceKx::TKind::DisplayText) {
        Type = u"String";
        // The text already worked out for the cell is used; asking the column again could miss
        // what a cell hook changed.
        Value = Params->Text;
    } else {
        XmlDataCellText(Source, Value, Type, NumberFormat);
    }
    if (!NumberFormat.empty()) {
        Style.SpShNumberFormat = NumberFormat;
    }
}

void TDBGridKxExportAsXMLSpreadsheet::PutFooterCell(int DataCol, int Row, const String& CellText, TAlignment Alignment,
                                                    TColor Background, TFont* AFont, TColumnKx* Column) {
    // A taped footer's text for this workbook was made under its decimal point.
    const String& Text = Tape() != nullptr ? Tape()->Footer(Row, DataCol).XmlText : CellText;
    TColumnFooterKx* Footer = Column->UsedFooter(Row);
    TSpShStyleKx Style = CommonStyle(Footer->Color(), Alignment, AFont);
    TDBGridLineParamsKx* Lines = DBGridKx()->GridLineParams();
    // Footers get all four lines whatever the grid's line settings say.
    SetXmlBorders(Style, true, true, Lines->DataHorzColor(), Lines->DataVertColor());
    switch (Footer->ValueType()) {
    case fvtSum:
    case fvtAvg:
    case fvtCount:
    case fvtFieldValue:
        // 12.50 becomes a number; 1,250.00 stays a string because of the grouping comma.
        XMLSpreadsheet->AddCell(Style, String(), Text, IsXmlPlainNumeral(Text) ? u"Number" : u"String");
        return;
    case fvtStaticText:
        XMLSpreadsheet->AddCell(Style, String(), Text, u"String");
        return;
    default:
        // An empty cell is still written, or the cells after it would move one column to the left.
        XMLSpreadsheet->AddCell(Style, String(), String(), u"String");
    }
}

void InitDBGridKxExportXMLUnit() {
    // Has to run before XMLSpreadsheetClipboardFormat is asked, which gives 0 until then.
    XMLSpreadsheetFormat = RegisterClipboardFormat(u"XML Spreadsheet");
}

void DoneDBGridKxExportXMLUnit() {
    XMLSpreadsheetFormat = 0;
}

unsigned XMLSpreadsheetClipboardFormat() {
    return XMLSpreadsheetFormat;
}

} // namespace kx
