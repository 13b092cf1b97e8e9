// DBGridKxExportXML.h: the grid's selection as a workbook in the XML Spreadsheet 2003 format.
//
// TXMLSpreadsheetExportKx is a small workbook writer: columns and rows are written into a UTF-8
// row stream as they come, every cell's style is registered in a list of shared styles (an equal
// style is reused), and ExportToStream writes head, styles, table and the collected rows at the end.
// The grid export has the rows written straight into its document instead (SetRowStream) and puts
// the head in front of them once the styles are known (TBodyFirstDocumentKx).
// Cell values and attribute values are escaped, and control characters that XML 1.0 cannot carry
// (all below 32 but TAB, LF and CR, and U+FFFE, U+FFFF) are dropped, so every document is
// well-formed.
//
// TDBGridKxExportAsXMLSpreadsheet feeds it from the export walk: one column per exported column,
// one row per title level, record and footer row. Numbers are written with "." whatever the
// process's decimal separator: the run switches it through a scope that puts it back on every
// path, and the writer is owned by the run. A number cell holds the stored value, not its display:
// Currency with all four decimals, a floating-point number as the shortest text that reads back as
// the same value, and an integer beyond 2^53, which a spreadsheet's doubles would round, as text.
#pragma once

#include "gridservices/DBGridKxExport.h"
#include "gridservices/Forward.h"
#include "platform/classes/Object.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/Variant.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace kx {

class TMemoryStream;
class TStream;
class TStringStream;
class TFormatSettingsScope;
class TBodyFirstDocumentKx;
class TDBGridMultiTitleNodeKx;

enum class TSpShHorizontalAlignmentKx : Byte { haDefaultKx, haLeftJustifyKx, haRightJustifyKx, haCenterKx };
using enum TSpShHorizontalAlignmentKx;
enum class TSpShVerticalAlignmentKx : Byte { vaDefaultKx, vaTopKx, vaCenterKx, vaBottomKx };
using enum TSpShVerticalAlignmentKx;
enum class TSpShInteriorPatternKx : Byte { ipNoneKx, ipSolidKx };
using enum TSpShInteriorPatternKx;

// One side of a cell; the sides are kept in the order left, top, right, bottom.
struct TSpShBorderKx {
    Byte LinePresent = 0; // 0: no line
    int Weight = 1;
    TColor Color = clDefault;
};
enum TSpShBorderSideKx { sbsLeftKx, sbsTopKx, sbsRightKx, sbsBottomKx };

struct TSpShInteriorKx {
    TSpShInteriorPatternKx Pattern = ipNoneKx;
    TColor Color = clDefault; // clDefault: no fill written
};

struct TSpShFontKx {
    String Name;
    int CharSet = -1;
    String Family = u"Swiss";
    int Size = 11; // points
    TColor Color = clDefault;
    TFontStyles Style;
};

// Cells merged to the right and downward of the cell.
struct TSpShMergeCells {
    int ColSpan = 0;
    int RowSpan = 0;
};

struct TSpShStyleKx {
    int StyleNum = 0;
    String StyleName;
    TSpShHorizontalAlignmentKx AlignmentHorizontal = haDefaultKx;
    TSpShVerticalAlignmentKx AlignmentVertical = vaDefaultKx;
    int AlignmentRotate = 0; // degrees
    bool AlignmentWrapText = false;
    std::array<TSpShBorderKx, 4> Border;
    TSpShInteriorKx Interior;
    TSpShFontKx Font;
    TSpShMergeCells MergeCells;
    String SpShNumberFormat;
};
using TSpShStyleArrKx = std::vector<TSpShStyleKx>;

// Equal for sharing: everything but number, name and merge spans.
bool SameSpreadsheetStyleKx(const TSpShStyleKx& A, const TSpShStyleKx& B);
// & < > as entities; control characters but TAB, LF and CR, and U+FFFE, U+FFFF dropped.
String EscapeXmlText(const String& S);
// As EscapeXmlText, and the double quote as an entity too.
String EscapeXmlAttribute(const String& S);
// Six upper-case hexadecimal digits, red, green, blue, of the colour resolved to RGB.
String ColorToXmlHex(TColor Color);

class TXMLSpreadsheetExportKx : public TObject {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    ~TXMLSpreadsheetExportKx() override;
    // Registers "Default" as style 64.
    void Create() override;

    static void InitializeStyle(TSpShStyleKx& AStyle);
    static void SetFont(TSpShStyleKx& AStyle, const TFont* Font);

    void BeginRow();
    void EndRow();
    // A column of ColumnWidth pixels.
    void AddColumn(int ColumnWidth);
    // ColIndex: the 1-based column number as text, or empty; CellType: the format's type name.
    void AddCell(const TSpShStyleKx& AStyle, const String& ColIndex, const String& CellValue, const String& CellType);
    // The whole workbook at AStream's position.
    void ExportToStream(TStream& AStream);
    // The column definitions and rows go to Rows from now on, in place of the writer's own stream
    // (nullptr: its own again); a caller writing them so puts the head and the tail around them.
    void SetRowStream(TStream* Rows);
    // The workbook up to its first column definition, and after its last row, in UTF-8.
    std::string WorkbookHead();
    static std::string WorkbookTail();

    int ColCount() const { return FColCount; }
    int RowCount() const { return FRowCount; }
    const TSpShStyleArrKx& Styles() const { return FStyles; }

private:
    String FindOrAddStyle(const TSpShStyleKx& AStyle);
    // S in UTF-8 at the end of the rows.
    void WriteRowText(const String& S);
    void WriteWorkbookHeader(TStringStream& S);
    void WriteStyles(TStringStream& S);
    void WriteStyle(TStringStream& S, const TSpShStyleKx& AStyle);

    // 32-bit: a grid may export more than 65535 rows.
    int FColCount = 0;
    int FRowCount = 0;
    TSpShStyleArrKx FStyles;
    TOwnedPtr<TMemoryStream> FXMLStream; // the column definitions and rows, UTF-8
    TStream* FRows = nullptr;            // where they go: FXMLStream unless SetRowStream chose another
};

enum class TExportAsXMLSpShOptionKx : Byte { xmlssColoredKx, xmlssDataAsDisplayTextKx, xmlssDataAsEditTextKx };
using enum TExportAsXMLSpShOptionKx;
using TExportAsXMLSpShOptionsKx = TSet<TExportAsXMLSpShOptionKx, 3>;

class TDBGridKxExportAsXMLSpreadsheet : public TDBGridKxExport {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TDBGridKxExportAsXMLSpreadsheet();
    ~TDBGridKxExportAsXMLSpreadsheet() override;

    TExportAsXMLSpShOptionsKx Options() const { return FOptions; }
    void SetOptions(TExportAsXMLSpShOptionsKx Value) { FOptions = Value; }

    // Writes nothing to AStream unless the walk completed; the writer and the decimal separator
    // are released on every path.
    void ExportToStream(TStream* AStream, bool IsExportAll) override;

protected:
    void OpenDocument() override;
    void CloseDocument() override;
    void PutTitleRow(TColumnsKxList* ColumnsList) override;
    void PutRecordRow(TColumnsKxList* ColumnsList) override;
    void PutDataCell(TColumnKx* Column, TColCellParamsKx* Params) override;
    void PutFooterRow(TColumnsKxList* ColumnsList, int FooterNo) override;
    void PutFooterCell(int DataCol, int Row, const String& Text, TAlignment Alignment, TColor Background, TFont* AFont,
                       TColumnKx* Column) override;

private:
    TSpShStyleKx CommonStyle(TColor OwnColor, TAlignment Alignment, const TFont* AFont) const;
    TSpShStyleKx TitleStyle(TColumnKx* Column) const;
    void PutMultiTitleRows(TColumnsKxList* ColumnsList, const std::vector<TDBGridMultiTitleNodeKx*>& Leaves);
    // The value and type name of a data cell.
    void DataCellValue(TColumnKx* Column, const TColCellParamsKx* Params, TSpShStyleKx& Style, String& Value,
                       String& Type) const;

    TExportAsXMLSpShOptionsKx FOptions;
    Char FSeparator = u',';                                // the decimal separator before the run
    std::unique_ptr<TFormatSettingsScope> FSeparatorScope; // "." during a run that writes values
    TOwnedPtr<TXMLSpreadsheetExportKx> XMLSpreadsheet;     // the run's writer
    std::unique_ptr<TBodyFirstDocumentKx> FDocument;       // the run's workbook, its rows written first
};

// What a data cell's value in the workbook is made from, read from its field under Options.
struct TXmlCellSourceKx {
    enum class TKind : Byte {
        DisplayText, // the cell's display text
        Text,        // Text
        Number,      // the stored number Value; a number in the workbook when AsNumber
        DateTime,    // the date and time Value; a time alone when TimeOnly
    };
    TKind Kind = TKind::Text;
    String Text;
    Variant Value;
    bool AsNumber = false;
    bool TimeOnly = false;
};
TXmlCellSourceKx XmlDataCellSource(TColumnKx* Column, TExportAsXMLSpShOptionsKx Options);
// The value, type name ("String", "Number", "DateTime") and number format (empty: the style's own)
// the workbook writes for a source other than DisplayText; the decimal separator is "." unless the
// options write edit or display texts.
void XmlDataCellText(const TXmlCellSourceKx& Source, String& Value, String& Type, String& NumberFormat);

// "XML Spreadsheet" joins the clipboard formats.
void InitDBGridKxExportXMLUnit();
void DoneDBGridKxExportXMLUnit();
// The clipboard format registered by the unit's init; 0 before it.
unsigned XMLSpreadsheetClipboardFormat();

} // namespace kx
