// DBGridKxExport.h: what a data grid's selection becomes in a stream: the export walk and the
// plain-text formats (tab-separated 8-bit text, tab-separated UTF-16 text, CSV).
//
// TDBGridKxExport walks the records and columns the grid's selection covers (every record and the
// visible columns when IsExportAll), works out each data cell's parameters and each footer's text as
// the grid paints them, and calls the writer operations a format class overrides, in this order:
// OpenDocument; PutTitleRow (with dgTitles); per record PutRecordRow (PutDataCell per column) and
// TallyFooterValues; per footer row PutFooterRow (PutFooterCell per column); CloseDocument.
// Sum and Count footers total the exported records only; other footers show the grid's own value.
//
// An export object serves one run at a time. The run's column list, stream and totals belong to
// the run and are reset when it ends, whatever the outcome. The grid's position and its dataset's
// controls are put back on every path before an error reaches the caller. ExportToFile writes
// through a TReplacingFileStream: a failed export leaves an existing file as it was and no partial
// file.
//
// The 8-bit forms write the system's 8-bit code page (Windows-1251, "?" for what it lacks); the
// text forms end without a line break after the last row.
#pragma once

#include "gridservices/Forward.h"
#include "platform/classes/Object.h"
#include "platform/db/DBTypes.h"
#include "platform/graphics/Color.h"
#include "platform/rtl/Types.h"

#include <vector>

namespace kx {

class TColCellParamsKx;
class TColumnKx;
class TDBGridKxExportTape;
class TColumnsKxList;
class TCustomDBGridKx;
class TDataSet;
class TField;
class TFont;
class TStream;

enum class TDBGridKxSelectionType : Byte;

// One entry per footer row and exported column: index = column position + footer row × column
// count.
using TFooterValues = std::vector<Currency>;

class TDBGridKxExport : public TObject {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TDBGridKxExport();
    ~TDBGridKxExport() override;
    void Create() override;
    void Destroy() override;

    TCustomDBGridKx* DBGridKx() const { return FDBGridKx; }
    void SetDBGridKx(TCustomDBGridKx* Value) { FDBGridKx = Value; }

    // DBGridKx must be set. Writes at AStream's position.
    virtual void ExportToStream(TStream* AStream, bool IsExportAll);
    // While set, a run writes what the tape holds instead of walking a dataset; DBGridKx is then the
    // tape's own grid.
    void SetTape(const TDBGridKxExportTape* Tape) { FTape = Tape; }

    // A hook (the grid's or the column's OnGetCellParams, a centre or a column of a class of its own)
    // sees or changes the column's cell parameters: they are worked out per cell.
    static bool CellParamsHooked(TCustomDBGridKx* Grid, TColumnKx* Column);
    // Creates FileName, or replaces it only when the whole export succeeded.
    virtual void ExportToFile(const String& FileName, bool IsExportAll);

protected:
    virtual void TallyFooterValues();
    virtual void OpenDocument() {}
    virtual void CloseDocument() {}
    virtual void PutTitleRow(TColumnsKxList* ColumnsList) {}
    virtual void PutRecordRow(TColumnsKxList* ColumnsList);
    virtual void PutDataCell(TColumnKx* Column, TColCellParamsKx* Params) {}
    virtual void PutFooterRow(TColumnsKxList* ColumnsList, int FooterNo);
    virtual void PutFooterCell(int DataCol, int Row, const String& Text, TAlignment Alignment, TColor Background,
                               TFont* AFont, TColumnKx* Column) {}

    // The text of an exported Sum or Count footer at footer row Row, column position DataCol.
    String FormatFooterTotal(int Row, int DataCol);
    // The text a footer cell shows before OnGetFooterParams: the exported total of a Sum or Count
    // footer, else the grid's own value.
    String FooterCellText(int Row, int DataCol);

    TColCellParamsKx* ColCellParams() const { return FColCellParamsKx.get(); }
    // The run's columns; nullptr between runs.
    TColumnsKxList* ExpCols() const { return FExpCols.get(); }
    TStream* Stream() const { return FStream; }
    const TFooterValues& FooterValues() const { return FFooterValues; }

    // The grid's dataset while its data link is active, else nullptr.
    TDataSet* WalkDataSet() const;

    // The tape of the run, nullptr while the run walks the grid's dataset; and the exported column
    // position of the data cell being written.
    const TDBGridKxExportTape* Tape() const { return FTape; }
    int TapeRow() const { return FTapeRow; }
    int TapeColumn() const { return FTapeColumn; }

private:
    void RunWalk(bool IsExportAll);
    void WalkSelection(TDataSet* DS, TDBGridKxSelectionType Kind);
    // Copies the run's columns, sizes the totals, opens the document, puts the titles.
    void PrepareRun(TColumnsKxList* Columns);
    void ExportRecordBookmarks(TDataSet* DS);
    void ExportRectangle(TDataSet* DS);
    void ExportToEnd(TDataSet* DS);
    void ExportCurrentCell(TDataSet* DS);
    void RestoreAfterWalk(TDataSet* DS);
    void EndRun();
    void RunTape();
    void PutTapeRecordRow(TColumnsKxList* ColumnsList);

    // What a run decides once for an exported column, not again for every cell.
    struct TColumnPlan {
        // A hook sees or changes each cell's parameters (the grid's or the column's OnGetCellParams,
        // a centre or a column of a class of its own): every parameter is worked out per cell.
        bool Hooked = true;
        TOwnedPtr<TFont> Font;   // unhooked: the column's font, copied at the start of the run
        TColor Color = clWindow; // unhooked: the column's colour
        TAlignment Alignment = taLeftJustify;
        TField* FieldText = nullptr; // unhooked: the field whose display text is the cell's text
    };
    // FPlans for the columns of a list of the run.
    void PlanColumns(TColumnsKxList* ColumnsList);

    TOwnedPtr<TColCellParamsKx> FColCellParamsKx; // made in Create(), reused for every data cell
    TCustomDBGridKx* FDBGridKx = nullptr;
    TOwnedPtr<TColumnsKxList> FExpCols; // the run's own copy of its column list
    TStream* FStream = nullptr;
    TFooterValues FFooterValues;
    TOwnedPtr<TFont> FCellFont;      // a data cell's copy of its column's font, copied again for each cell
    TOwnedPtr<TFont> FFooterFont;    // likewise for a footer cell's font
    std::vector<TColumnPlan> FPlans; // one per column of the run's list, made at its first record
    const TDBGridKxExportTape* FTape = nullptr;
    int FTapeRow = -1;
    int FTapeColumn = -1;
};

// A tab-separated form writes a data cell's edit text, not its text: the column shows a number field
// and the grid's centre prefers the edit form for those.
bool TabTextIsEditText(TCustomDBGridKx* Grid, TColumnKx* Column);

// Tab-separated text: a line per row, a TAB between cells, no line break after the last row. A
// cell holding a TAB or a line break, or beginning with a double quote (after blanks), is quoted as
// spreadsheets write it. The formats differ only in how they write a text.
class TDBGridKxExportAsTabText : public TDBGridKxExport {
public:
    void ExportToStream(TStream* AStream, bool IsExportAll) override;

protected:
    void PutTitleRow(TColumnsKxList* ColumnsList) override;
    void PutRecordRow(TColumnsKxList* ColumnsList) override;
    void PutDataCell(TColumnKx* Column, TColCellParamsKx* Params) override;
    void PutFooterRow(TColumnsKxList* ColumnsList, int FooterNo) override;
    void PutFooterCell(int DataCol, int Row, const String& Text, TAlignment Alignment, TColor Background, TFont* AFont,
                       TColumnKx* Column) override;
    // The first call of a run writes nothing; later ones write CR LF.
    virtual void PutRowBreak();
    // The first call after FirstCell was set writes nothing; later ones write a TAB.
    virtual void PutCellSeparator();

    virtual void WriteText(const String& S) = 0;
    // A cell's text; quoted (in double quotes, inner ones doubled) when it holds a TAB, CR or LF
    // or begins with a double quote, blanks before it not counted.
    void WriteCell(const String& S);

    bool FirstRec = false;
    bool FirstCell = false;

private:
    String FQuoted; // a quoted cell, kept between cells for its capacity
};

// Tab-separated 8-bit text.
class TDBGridKxExportAsText : public TDBGridKxExportAsTabText {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

protected:
    // EncodeText(S).
    void WriteText(const String& S) override;
    // The bytes this form writes for S: S in the 8-bit code page.
    virtual AnsiString EncodeText(const String& S) const;
};

// Tab-separated UTF-16 little-endian text, no byte-order mark.
class TDBGridKxExportAsUnicodeText : public TDBGridKxExportAsTabText {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

protected:
    void WriteText(const String& S) override;
};

// CSV: every cell quoted (quote characters doubled) and separated by Separator; either may be the
// zero character, which turns it off.
class TDBGridKxExportAsCSV : public TDBGridKxExportAsText {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create() override;

    char Separator() const { return FSeparator; }
    void SetSeparator(char Value) { FSeparator = Value; }
    char QuoteChar() const { return FQuoteChar; }
    void SetQuoteChar(char Value) { FQuoteChar = Value; }

protected:
    void PutTitleRow(TColumnsKxList* ColumnsList) override;
    void PutDataCell(TColumnKx* Column, TColCellParamsKx* Params) override;
    void PutFooterCell(int DataCol, int Row, const String& Text, TAlignment Alignment, TColor Background, TFont* AFont,
                       TColumnKx* Column) override;
    void PutCellSeparator() override;

private:
    void WriteQuoted(const String& S);

    char FSeparator = ';';
    char FQuoteChar = '"';
    AnsiString FQuoted; // a quoted cell's bytes, kept between cells for its capacity
};

} // namespace kx
