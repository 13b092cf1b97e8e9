// DBGridKxExportRTF.h: the grid's selection as a Rich Text Format document holding one table.
//
// The walk writes the table body while it collects the colour and font tables; only a completed
// walk writes the head and the two tables in front of it (TBodyFirstDocumentKx), so a failed export
// leaves the target as it was. The document's outer group is always closed, also
// when nothing was selected in an empty table.
//
// Cell texts are escaped so that no cell text can change the document's structure: backslashes and
// braces get a backslash, a line break (CR LF, CR or LF) becomes a paragraph inside the cell
// (\par), a TAB the control word \tab, and every UTF-16 unit of 128 or above is \u with the unit's
// value as a signed 16-bit number and "?" as the fallback.
//
// Multi-level titles are laid out as a matrix of title nodes (row 0 the leaves, the top row the
// highest level): each node is written once, in the top-left cell of the block it spans, and the
// borders inside a block are left out. The XML spreadsheet export lays out its titles alike.
#pragma once

#include "gridservices/DBGridKxExport.h"
#include "gridservices/Forward.h"
#include "platform/rtl/Types.h"

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kx {

class TDBGridMultiTitleNodeKx;
class TMemoryStream;
class TMemoryStreamKx;
class TStream;

// A document whose head is known only once its body is written (the RTF export's colour and font
// tables, the XML spreadsheet's styles). The body goes into the target itself when the target is a
// memory stream written at its end, and Finish puts the head in front of it in place, so a large
// document is neither held twice nor copied into fresh memory; else the body is cached and Finish
// writes head and body. Until Finish ran, the target holds what it held before: an abandoned body
// is cut off again when the object goes.
class TBodyFirstDocumentKx {
public:
    explicit TBodyFirstDocumentKx(TStream& Target);
    ~TBodyFirstDocumentKx();
    TBodyFirstDocumentKx(const TBodyFirstDocumentKx&) = delete;
    TBodyFirstDocumentKx& operator=(const TBodyFirstDocumentKx&) = delete;

    TStream& Body() { return *FBody; }
    // Leaves the target's position after the document.
    void Finish(std::string_view Head);

private:
    TStream& FTarget;
    TMemoryStream* FInPlace = nullptr; // the target, when the body goes into it
    Int64 FStart = 0;                  // where the body starts in an in-place target
    TOwnedPtr<TMemoryStreamKx> FCache; // the body otherwise
    TStream* FBody = nullptr;
    bool FFinished = false;
};

// The text of a cell, ready to stand in an RTF group (ASCII only).
AnsiString EscapeRtfText(const String& S);
// EscapeRtfText(S) appended to Out.
void AppendRtfText(AnsiString& Out, const String& S);
// The decimal digits of Value appended to Out.
void AppendRtfInt(AnsiString& Out, int Value);

// One row of the title matrix: the node over each exported column, nullptr where a block's
// position was emptied.
using TTitleMatrixRowKx = std::vector<TDBGridMultiTitleNodeKx*>;
// Row 0 holds the leaves; the last row is the topmost title level.
using TTitleMatrixKx = std::vector<TTitleMatrixRowKx>;

// Climbs from the leaves (one per exported column) towards the root by the nodes' heights, one
// matrix row per distinct height level. The tree's root node is not a title level.
TTitleMatrixKx BuildTitleRows(const std::vector<TDBGridMultiTitleNodeKx*>& Leaves);

struct TTitleCellSpanKx {
    int Rows = 0; // 0: the position was empty
    int Cols = 0;
};

// The block the node at (Row, Col) covers: Rows downward (Row, Row - 1, ...) and Cols to the right;
// every other position of the block is emptied so that the node is written once.
TTitleCellSpanKx TakeTitleCellSpan(TTitleMatrixKx& Matrix, int Row, int Col);

// The leaf title node of each column of the list, in order; empty when some column has none.
std::vector<TDBGridMultiTitleNodeKx*> ExportTitleLeaves(TCustomDBGridKx* Grid, TColumnsKxList* ColumnsList);

// Which sides of which title cells lie inside a spanned block and get no border.
class TTitleInnerBordersKx {
public:
    struct TBorderFlags {
        bool Left = true;
        bool Top = true;
        bool Right = true;
        bool Bottom = true;
    };

    // Records the inner sides of the block whose top-left cell is (Row, Col).
    void NoteInnerBorders(int Row, int Col, const TTitleCellSpanKx& Span);
    TBorderFlags GetCellBorderFlags(int Row, int Col) const;

private:
    using TCellKey = std::pair<int, int>; // column, row
    std::set<TCellKey> FNoLeft;
    std::set<TCellKey> FNoTop;
    std::set<TCellKey> FNoRight;
    std::set<TCellKey> FNoBottom;
};

class TDBGridKxExportAsRTF : public TDBGridKxExport {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TDBGridKxExportAsRTF();
    ~TDBGridKxExportAsRTF() override;

    // Writes nothing to AStream unless the walk completed.
    void ExportToStream(TStream* AStream, bool IsExportAll) override;

protected:
    void CloseDocument() override;
    void PutTitleRow(TColumnsKxList* ColumnsList) override;
    void PutRecordRow(TColumnsKxList* ColumnsList) override;
    void PutDataCell(TColumnKx* Column, TColCellParamsKx* Params) override;
    void PutFooterRow(TColumnsKxList* ColumnsList, int FooterNo) override;
    void PutFooterCell(int DataCol, int Row, const String& Text, TAlignment Alignment, TColor Background, TFont* AFont,
                       TColumnKx* Column) override;

    // Into the body cache, in the 8-bit code page.
    void PutRtf(std::string_view S);
    void PutRtfLine(std::string_view S);
    void PutCellText(TFont* AFont, const String& Text, TColor Background);
    static const char* AlignmentControlWord(TAlignment Alignment);
    int FontTableIndex(const String& Name);
    int ColorTableIndex(TColor Color);
    void PutCellBorders(bool Left, bool Top, bool Right, bool Bottom);
    TColor DataCellBackground(TColumnKx* Column);
    TColor FooterCellBackground(TColumnKx* Column, int FooterNo, int DataCol);

private:
    // "\trowd..." up to the cell definitions; Shading gives each column's shading colour.
    template <class F> void PutRowFrame(TColumnsKxList* ColumnsList, F Shading);
    void PutRowEnd();
    void PutCell(TAlignment Alignment, TFont* AFont, const String& Text, TColor Background, std::string_view Space);
    // The pieces of PutCellBorders, a cell definition and PutCellText, appended to Out.
    static void AppendCellBorders(AnsiString& Out, bool Left, bool Top, bool Right, bool Bottom);
    static void AppendCellDefinition(AnsiString& Out, int ShadingIndex, int RightEdge);
    void AppendCellText(AnsiString& Out, TFont* AFont, const String& Text, TColor Background);
    // ColorTableIndex without the run's cache of colours already asked for.
    int ColorTableEntry(TColor Color);
    void PutSingleTitleRow(TColumnsKxList* ColumnsList);
    void PutMultiTitleRows(TColumnsKxList* ColumnsList, const std::vector<TDBGridMultiTitleNodeKx*>& Leaves);
    std::vector<TDBGridMultiTitleNodeKx*> TitleLeaves(TColumnsKxList* ColumnsList) const;
    // The running width sums of the columns, in twips.
    std::vector<int> CellRightEdges(TColumnsKxList* ColumnsList) const;
    // CellRightEdges, worked out once per run: every row of a run has the run's columns.
    const std::vector<int>& RunCellRightEdges(TColumnsKxList* ColumnsList);
    // The value after \sb and \sa; MultiTitle: inside multi-level titles.
    AnsiString Spacing(bool MultiTitle) const;
    // "{\rtf0\ansi", the colour table and the font table, each on a line.
    AnsiString HeadText() const;

    std::unique_ptr<TBodyFirstDocumentKx> FDocument; // the run's document
    std::vector<std::string> ColorTblList;           // "%3d%3d%3d" of red, green, blue
    std::vector<String> FontTblList;
    std::vector<int> FCellRightEdges;                  // of the run's columns; empty until the first row
    std::vector<std::pair<TColor, int>> FColorIndexes; // the colours of the run's table, as asked
    std::vector<int> FRowShading;                      // the row being framed: each cell's shading colour index
    std::vector<int> FFrameShading;                    // FFrame's cells' shading colour indexes
    AnsiString FFrame;                                 // the last row frame written; empty at the start of a run
    AnsiString FLine;                                  // a piece being put together, kept for its capacity
    TOwnedPtr<TFont> FShadingFont;                     // a data cell's font for the grid's event while framing a row
    bool FDocumentClosed = false;                      // CloseDocument ran: the outer group is closed
};

} // namespace kx
