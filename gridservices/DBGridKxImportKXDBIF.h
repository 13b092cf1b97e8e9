// DBGridKxImportKXDBIF.h: the reader of the grids' interchange stream "KXDBIF" (the format and its
// codec: DBGridKxKXDBIF.h) into a grid's selection, as the import run of DBGridKxImport.h drives it.
//
// Values keep their types: a paste into a grid of the same structure stores values, not display
// texts. The head's column count decides how many values make a row; values beyond the receiving
// columns are read and dropped, and a tag-1 value (a column without a field) leaves its cell as it
// was. A column of a kind that has no form in the stream (a Variant, an interface) cannot be given a
// value: its cells are counted, and a run of more than one cell names such columns in one message at
// its end (a run that stored nothing beeps, as ever). A memo or blob column, which the grid shows no
// editor for, is written directly with the text or bytes that travelled, where the column could be
// changed but for its editor.
// A lookup column takes its key fields' values as they travelled, as many as it has key fields, each
// one its key field holds as it is; a text names the entry that shows it (TAxisBarKx::FindListKey) or,
// from an older writer, whose key fields show the texts of its comma text; Null clears the keys. Keys
// of another count or a kind their field would change, a text naming no entry and any other value
// are asked about, and nothing is stored.
// A row is read whole before anything of it is stored: a stream that breaks off inside a row leaves
// that row's record untouched; a break in the value read ahead after a whole row ends the run once
// that row is stored.
#pragma once

#include "gridservices/DBGridKxImport.h"
#include "gridservices/DBGridKxKXDBIF.h"
#include "platform/rtl/Variant.h"

#include <exception>
#include <vector>

namespace kx {

class TField;
class TStringList;

class TDBGridKxImportAsKXDBIF : public TDBGridKxImport {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void ImportFromStream(TStream& AStream, bool IsImportAll) override;

    // The head of the last run.
    const TKXDBIF_BOF& Prefix() const { return FPrefix; }
    // Whether a column name of the last run's head was not empty.
    bool UseFieldNames() const { return FUseFieldNames; }

protected:
    void ReadPrefix() override;
    void ReadRecordRow() override;
    void ImportRecordRow(const TImportColumnsKx& Columns) override;
    void ImportCellValue(TColumnKx* Column) override;
    void FinishImport() override;
    bool KeyOfUnlistedText(TColumnKx* Column, const String& Text, Variant& Key) override;

private:
    void ReadNextValue();
    void ImportValuelessCell(TColumnKx* Column);
    void StoreImportedFieldValue(TColumnKx* Column, TField* Field, const Variant& Value);
    void StoreImportedBlobValue(TColumnKx* Column, TField& Field, const Variant& Value);
    // A text value for the column's own field (no blob) is given as a text of the text readers is; a
    // number field's read as the number it means first. False for any other value.
    bool StoreImportedText(TColumnKx* Column, TField* Field, const Variant& Value);
    void StoreImportedLookupKeys(TColumnKx* Column, const Variant& Value);
    void StoreImportedTypedKeys(TColumnKx* Column, const std::vector<TField*>& Keys, const Variant& Value);
    static String LookupName(TColumnKx* Column);

    TKXDBIF_BOF FPrefix;
    Variant LastValue;                  // the value read ahead; Unassigned once the end was read
    TOwnedPtr<TStringList> FFieldNames; // the head's column names, during a run
    bool FUseFieldNames = false;
    std::vector<Variant> FRow;          // the row read ahead, one value per column of the head
    bool FRowPending = false;           // FRow is read and not stored yet
    std::exception_ptr FBrokenAfterRow; // the failure of the value read ahead after FRow
    Variant FCellValue;                 // the value ImportCellValue stores
    int FCellsTaken = 0;                // the cells of the run that had a column to go to
    std::vector<String> FNotStored;     // the quoted names of columns whose cells had no form, in order
};

} // namespace kx
