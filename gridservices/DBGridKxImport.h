// DBGridKxImport.h: data read from a stream into the records and columns of a data grid, the
// reverse of the export walk (DBGridKxExport.h).
//
// TDBGridKxImport decides from the grid's selection which records and columns receive the data,
// moves through the dataset with its controls disabled, and lets a reader class deliver the
// source row by row. Selected records, a rectangle, selected columns or everything are
// overwritten as far as both the source and the covered records go; with nothing selected the
// source overwrites from the current cell rightwards and downwards and, when the grid allows
// appending, the rows left over are appended. Inserting (the dataset in insert state) inserts
// every source row; a single inserted row stays unposted (a value its field refuses is asked about
// at the assignment, as in a longer run). The grid's position comes back and the controls are
// enabled on every path; values stored before a failure stay.
//
// A reader reads a whole source row before it stores any of its values, so a format error in the
// middle of a row leaves that row's record untouched. A value the dataset refuses raises the
// Yes/No/All question (No ends the import silently, All asks no more in this run), also when the
// refusal comes with the record's post: that record's changes are then dropped. A text longer than
// its string field is asked about the same way; Yes (or All) stores it cut to the field's size,
// never inside a surrogate pair. A string field is given its text as it is. Another field is given
// a text without the characters it does not take only when they change nothing (around the number,
// between its digit groups); any other text goes whole, to be refused by the field: one it takes no
// character of (a number field's "abc") is not stored as Null, nor "1.5" as 15 where the decimal
// separator is ','. Every text reaches its field through the one routine of user texts, as a typed
// one does, and one the routine refuses (control characters alone or around a moment, a moment the
// field cannot hold whole) is asked about as a value the dataset refuses is. A key pick list or a
// lookup column stores the key of the entry its text names (TAxisBarKx::FindListKey); a text naming
// none, or several entries none of them the record's, is refused as a value the field refuses is,
// and an empty text clears the cell. A source of one cell asks nothing: a value refused there
// beeps, and so does a cell that cannot be changed.
//
// Text sources: cells separated by TAB, rows by CR LF or a bare LF; the source ends at a NUL or
// at the stream's end. A cell that begins with a double quote is quoted as spreadsheets write it:
// it runs to the closing quote, TABs and line breaks included, and a doubled quote inside stands
// for one; what follows the closing quote up to the TAB or line break is added as it is. A quote
// that never closes quotes nothing, and the cell is read as the plain form wrote it. A leading
// byte-order mark is skipped. The 8-bit reader reads UTF-8 after a UTF-8 byte-order mark, and
// also without one when the whole text is valid UTF-8 with a character beyond ASCII; any other text
// is in the system's 8-bit code page. The Unicode reader reads UTF-16 little-endian units. An object
// serves one run.
#pragma once

#include "platform/classes/Object.h"
#include "platform/rtl/Exceptions.h"

#include <array>
#include <bitset>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

namespace kx {

class TColumnKx;
class TCustomDBGridKx;
class TDataSet;
class TField;
class TStream;
class Variant;

using TImportColumnsKx = std::vector<TColumnKx*>;

class TDBGridKxImport : public TObject {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TCustomDBGridKx* DBGridKx() const { return FDBGridKx; }
    void SetDBGridKx(TCustomDBGridKx* Value) { FDBGridKx = Value; }

    // IsImportAll clears the selection and imports from the first record and the first visible
    // column on.
    virtual void ImportFromStream(TStream& AStream, bool IsImportAll);
    // When set, a run with nothing selected (and not IsImportAll) whose source holds more than one
    // row asks Confirm, before anything is stored, whether the rows after the first may go on into
    // the records below the current one (or new ones); no ends the run with nothing stored.
    void SetConfirmFurtherRows(std::function<bool()> Confirm) { FConfirmFurtherRows = std::move(Confirm); }
    // When set, the run stores the source's first row into this one column of the current record,
    // whatever is selected; the row's other values and the rows after it are not read.
    void SetAimedColumn(TColumnKx* Column) { FAimedColumn = Column; }
    // Reads the file through a buffered stream; the file is closed also when the import fails.
    virtual void ImportFromFile(const String& FileName, bool IsImportAll);

protected:
    virtual void ReadPrefix() {}
    virtual void FinishImport() {}
    // Reads the next source row ahead, before anything in the dataset changes; the base reads
    // nothing. ImportRecordRow stores a row read ahead, or reads one first.
    virtual void ReadRecordRow() {}
    virtual void ImportRecordRow(const TImportColumnsKx& Columns);
    virtual void ImportCellValue(TColumnKx* Column) {}

    // Runs Store; a platform exception it raises asks the Yes/No/All question (see above).
    template <class F> void StoreGuarded(F&& Store) {
        try {
            Store();
        } catch (const Exception& E) {
            AskToIgnoreStoreError(E);
        }
    }
    void AskToIgnoreStoreError(const Exception& E);
    // A source cell that has a column to go to is given; one the column cannot take (read-only, no
    // field to write) is refused and passed over, as a rectangle's read-only columns are. A run in
    // which no cell was stored beeps once at its end: a block passed over without a word would look
    // pasted.
    void GiveCell() { ++FCellsGiven; }
    void RefuseCell() { ++FCellsRefused; }
    // What Field is given for Text: Text itself, unless Field is a string field Text is longer than;
    // then, once the question is answered Yes (or All was before), Text cut to the field's size,
    // never inside a surrogate pair. An 8-bit field asks the same about characters its code page
    // lacks (Yes stores them as "?"). No ends the run as for a refused value. Asked before the
    // store, whose guard would take the end of the run for another refusal.
    const String& TextFittingField(const TField* Field, const String& Text);
    // The text a number field is given for Text: the number the text means, in the settings'
    // notation. A text that is no number of the field's kind raises the field's own conversion
    // error, so that the question comes instead of another number.
    static String NumberTextToStore(const String& Text, const TField& Field);
    // Stores in Column, a lookup or a key pick list, the key of the entry Text names
    // (TAxisBarKx::FindListKey), found before the record enters its edit: the handler of texts not in
    // the list may change the list. An empty text clears the cell. A text naming none
    // (KeyOfUnlistedText aside) or several entries none of them the record's is refused as a value
    // the field refuses is; with Beep (a source of one cell) it beeps, unasked.
    void StoreListText(TColumnKx* Column, TDataSet& DS, const String& Text, bool Beep);
    // The key of a text no entry of Column's list shows, for a reader whose source may give a key in
    // another form; none by default.
    virtual bool KeyOfUnlistedText(TColumnKx* Column, const String& Text, Variant& Key) { return false; }
    // A cell's text goes to its field through the one routine of user texts (WriteFieldTextKx), as a
    // typed one does. A text the routine refuses raises an error naming the text and the field, so
    // that the question comes where the routine would beep and end silently; a column whose
    // OnUpdateData decides what its texts mean is given every text.
    static void WriteGivenText(TField& Field, const String& Text);
    static void GiveColumnText(TColumnKx* Column, const String& Text);

    TStream* FStream = nullptr; // the run's source
    TImportColumnsKx FImpCols;  // the columns receiving values in this run
    bool Eos = false;           // the source is used up
    bool FIgnoreAll = false;    // "All" was answered in this run

private:
    void ImportIntoSelection(TDataSet& DS, bool AppendMode, bool& Inserting);
    void ImportFromCurrentCell(TDataSet& DS, bool& Inserting);
    // Reads the first row ahead, so the question comes only for a source of more rows.
    bool FurtherRowsConfirmed();
    void InsertImportedRows(TDataSet& DS, bool AppendMode, int& Count);
    // Post the record being edited, or end it as a move would (posted when modified), under the
    // question: a refused record's changes are dropped.
    void PostImportedRecord(TDataSet& DS);
    void LeaveImportedRecord(TDataSet& DS);
    void EndImportedRecord(TDataSet& DS, bool Post);
    TImportColumnsKx VisibleColumnsBetween(int First, int Last) const;

    TCustomDBGridKx* FDBGridKx = nullptr;
    String FCutText;       // TextFittingField's cut text
    int FCellsGiven = 0;   // GiveCell's count in this run
    int FCellsRefused = 0; // RefuseCell's count in this run
    bool FImportAll = false;
    bool FRowsDeclined = false; // the question about the rows after the first was answered no
    std::function<bool()> FConfirmFurtherRows;
    TColumnKx* FAimedColumn = nullptr;
};

// The shared reader of the two text forms; Unit is one byte or one UTF-16 unit.
class TDBGridKxImportTextBase : public TDBGridKxImport {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void ImportFromStream(TStream& AStream, bool IsImportAll) override;

protected:
    void ReadPrefix() override;
    void ReadRecordRow() override;
    void ImportRecordRow(const TImportColumnsKx& Columns) override;
    void ImportCellValue(TColumnKx* Column) override;

    // The size of one source unit in bytes (1 or 2) and the reader's name for its format error.
    virtual int UnitSize() const = 0;
    virtual String ReaderName() const = 0;
    // Skips the byte-order mark the source may begin with.
    virtual void SkipByteOrderMark() = 0;
    // One field's units (bytes already through ByteChars) as text, into Text.
    virtual void FieldText(const Char* Units, std::size_t Count, String& Text) const;

    // Whether the source goes on with Bytes; they are skipped when it does.
    bool SkipLeadingBytes(std::initializer_list<Byte> Bytes);
    // Whether the rest of the source, up to its NUL or its end, is valid UTF-8 with a character
    // beyond ASCII; nothing is consumed.
    bool RestIsUtf8();

    String FLastString; // the field being stored
    // What each byte of an 8-bit source stands for as it is read; the identity unless a reader sets
    // a code page.
    std::array<Char, 256> FByteChars{};
    String FAccepted; // what a field is given of a text with characters that change nothing dropped

private:
    struct TFieldSpan {
        std::size_t Start = 0; // in FRowUnits
        std::size_t Length = 0;
    };
    // How a receiving column takes its texts, decided once per run. A plain column (a data field
    // that is no blob, a common bar without lists, lookups, value or cell-parameter events, under
    // the grid's own center) takes them through its field, and whether it may be modified is asked
    // once for each dataset state it depends on; any other column goes the column's own way for
    // every value.
    struct TColumnPlan {
        TField* Field = nullptr;                  // a plain column's field, else nullptr
        bool Filter = false;                      // the field refuses some characters (not a string field)
        std::bitset<128> Accepts;                 // with Filter: the ASCII characters the field accepts
        signed char Modify[4] = {-1, -1, -1, -1}; // CanModify(false) by ModifyKey; -1: not asked yet
    };

    bool NextUnit(Char& Unit);
    bool PeekUnit(Char& Unit);
    bool FillBuffer();
    void AppendPlainRun();
    void ReadQuotedField();
    void ReadRowFields();
    void StoreFieldText(TColumnKx* Column, const String& Text);
    void PlanColumns();
    void ImportPlainCell(TColumnPlan& Plan, TColumnKx* Column);

    std::size_t FUnitSize = 1;  // UnitSize() of this run
    std::vector<Byte> FBuffer;  // read ahead from the stream
    std::size_t FBufferPos = 0; // next unread byte of FBuffer
    // While a quoted field is read, the buffer keeps its bytes from the opening quote on: a quote
    // that never closes is read again as plain text. npos otherwise.
    std::size_t FKeepFrom = static_cast<std::size_t>(-1);
    String FRowUnits;                // the units of the row read ahead, field after field
    std::vector<TFieldSpan> FFields; // the fields of the row read ahead
    bool FRowPending = false;        // the row is read and not stored yet
    bool FRowRead = false;           // a row of this run was read
    bool FSingleCell = false;        // the source is one cell: a text not in its list beeps, unasked
    bool FStreamEnded = false;       // the stream has no more bytes
    std::vector<TColumnPlan> FPlans; // one per column of FImpCols, made by ReadPrefix
};

class TDBGridKxImportAsText : public TDBGridKxImportTextBase {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

protected:
    int UnitSize() const override { return 1; }
    String ReaderName() const override;
    // A UTF-8 byte-order mark: the source is UTF-8, not the 8-bit code page.
    void SkipByteOrderMark() override;
    void FieldText(const Char* Units, std::size_t Count, String& Text) const override;

private:
    bool FUtf8 = false; // the source began with a UTF-8 byte-order mark
};

class TDBGridKxImportAsUnicodeText : public TDBGridKxImportTextBase {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

protected:
    int UnitSize() const override { return 2; }
    String ReaderName() const override;
    void SkipByteOrderMark() override;
};

} // namespace kx
