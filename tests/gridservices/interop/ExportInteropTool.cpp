// ExportInteropTool.cpp: writes one small data grid in the five file forms of the grid exports,
// for export-interop.py, which reads them back through other programs, and reads back what those
// programs saved.
//   ExportInteropTool FOLDER
// writes into FOLDER: grid.txt (8-bit text), grid-unicode.txt, grid.csv, grid.rtf, grid.xml,
// grid-titles.xml (two-level titles, a control character in a cell) and expected.json, the texts
// every form should give back, in UTF-8. The text forms are written before the row that holds a
// line break (expected.json: "text_rows"); awkward.txt and awkward-unicode.txt are the text forms
// of a grid of awkward cells (TAB, CR, LF, quotes, Cyrillic, Greek, emoji, a long text), with
// awkward.json, their texts (8-bit: as the code page holds them).
//   ExportInteropTool --import text|unicode FILE OUT
// imports FILE through the 8-bit or the Unicode text import into an empty grid of the awkward
// grid's columns (all of them text) and writes its cells to OUT as JSON rows.
// FOLDER also gets grid-numbers.xml (Currency, double and 64-bit integer extremes) and
// numbers.json, the cell each of its rows should hold.
#include "axisgrid/DBLookupDataKx.h"
#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKx.h"
#include "dbgrid/DBGridKxUnit.h"
#include "gridservices/DBGridKxExport.h"
#include "gridservices/DBGridKxExportRTF.h"
#include "gridservices/DBGridKxExportXML.h"
#include "gridservices/DBGridKxImport.h"
#include "memtable/MTDataStructKx.h"
#include "memtable/MemTableDataKx.h"
#include "memtable/MemTableKx.h"
#include "platform/classes/Stream.h"
#include "platform/db/DataLink.h"
#include "platform/db/Field.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Unicode.h"
#include "platform/ui/Forms.h"
#include "platform/ui/PlatformInit.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace kx;

namespace {

struct TInteropRow {
    const char16_t* Name;
    int Qty;
    double Price;
    const char16_t* Note;
};

// "✓" is missing from Windows-1251; the last row's note holds the line break.
const TInteropRow InteropRows[] = {
    {u"Ёлка", 1, 1.5, u"say \"hi\""},
    {u"щётка", 20, 2.25, u"a;b"},
    {u"tick \u2713 mark", 300, 1000.125, u"x{y}z \\ end"},
    {u"line break", 4, 0.5, u"first\r\nsecond"},
};
constexpr int TextRowCount = 3;

void AddStringField(TMemTableKx* Table, const String& Name, int Size) {
    auto* Field = Table->MemTableData()->DataStruct()->CreateField<TMTStringDataFieldKx>();
    Field->SetFieldName(Name);
    Field->SetStringDataType(fdtWideStringKx);
    Field->SetSize(Size);
}

void AddNumericField(TMemTableKx* Table, const String& Name, TNumericDataFieldTypesKx Type) {
    auto* Field = Table->MemTableData()->DataStruct()->CreateField<TMTNumericDataFieldKx>();
    Field->SetFieldName(Name);
    Field->SetNumericDataType(Type);
}

void AppendRow(TMemTableKx* Table, const TInteropRow& Row) {
    Table->Append();
    Table->FieldByName(u"Name")->SetAsString(Row.Name);
    Table->FieldByName(u"Qty")->SetAsInteger(Row.Qty);
    Table->FieldByName(u"Price")->SetAsFloat(Row.Price);
    Table->FieldByName(u"Note")->SetAsString(Row.Note);
    Table->Post();
}

template <class T> void WriteExport(TDBGridKx* Grid, const std::filesystem::path& Path) {
    TOwnedPtr<T> E(New<T>());
    E->SetDBGridKx(Grid);
    E->ExportToFile(Utf8ToUtf16(Path.string()), true);
}

std::string JsonString(const String& S) {
    std::string R = "\"";
    for (char C : Utf16ToUtf8(S)) {
        if (C == '"' || C == '\\') {
            R += '\\';
            R += C;
        } else if (static_cast<unsigned char>(C) < 0x20) {
            char Escaped[8];
            std::snprintf(Escaped, sizeof Escaped, "\\u%04x", static_cast<unsigned>(C));
            R += Escaped;
        } else {
            R += C;
        }
    }
    return R + "\"";
}

// The display texts of every record, as the grid shows them.
std::string ExpectedJson(TDBGridKx* Grid, TMemTableKx* Table) {
    std::string Json = "{\"titles\": [";
    for (int C = 0; C < Grid->Columns()->Count(); ++C) {
        Json += (C > 0 ? ", " : "") + JsonString(Grid->Columns()->GetColumn(C)->Title()->Caption());
    }
    Json += "],\n \"rows\": [";
    Table->First();
    for (int R = 0; !Table->Eof(); ++R, Table->Next()) {
        Json += R > 0 ? ",\n  [" : "\n  [";
        for (int C = 0; C < Grid->Columns()->Count(); ++C) {
            Json += (C > 0 ? ", " : "") + JsonString(Grid->Columns()->GetColumn(C)->DisplayText());
        }
        Json += "]";
    }
    Json += "],\n \"text_rows\": " + std::to_string(TextRowCount) + ",\n \"missing\": \"\u2713\"}\n";
    return Json;
}

// ---- awkward cells for the text forms: what a spreadsheet would split, unquote or re-encode

const char16_t* const AwkwardColumns[] = {u"Text", u"Note", u"Code"};

String AwkwardLongText() {
    String Text;
    while (Text.size() < 7000) {
        Text += u"Долгий текст, long text; ";
    }
    Text.resize(7000);
    return Text;
}

std::vector<std::vector<String>> AwkwardRows() {
    return {
        {u"tab\there", u"say \"hi\"", u"007"},  {u"line\r\nbreak", u"\"lead", u"a,b;c"},
        {u"lf\nonly", u"cr\ronly", u"\t"},      {u"Ёлка щётка", u"Ελληνικά", u"emoji 😀 end"},
        {AwkwardLongText(), u"\"\"", u"end\""}, {u"", u"trailing tab\t", u" \"not quoted\""},
        {u"\"q\"\tand\r\n\"more\"", u"x", u""},
    };
}

// A grid of the awkward columns (all text) on Form over Table, which gets the fields; empty.
TDBGridKx* MakeAwkwardGrid(TForm* Form, TMemTableKx* Table, TDataSource* Source) {
    Table->SetOptions({mtoPersistentStructKx});
    for (const char16_t* Name : AwkwardColumns) {
        AddStringField(Table, Name, 8000);
    }
    Table->Open();
    Source->SetDataSet(Table);
    TDBGridKx* Grid = New<TDBGridKx>(nullptr);
    Grid->SetParent(Form);
    Grid->SetBounds(0, 0, 580, 280);
    for (const char16_t* Name : AwkwardColumns) {
        Grid->Columns()->Add()->SetFieldName(Name);
    }
    Grid->SetAllowedOperations({alopInsertKx, alopUpdateKx, alopDeleteKx, alopAppendKx});
    Grid->SetDataSourceProp(Source);
    return Grid;
}

// The titles and every record's display texts as JSON rows; Ansi: as the 8-bit code page holds them.
std::string GridRowsJson(TDBGridKx* Grid, TDataSet* Table, bool Titles, bool Ansi) {
    auto Cell = [Ansi](const String& S) { return JsonString(Ansi ? AnsiToString(StringToAnsi(S)) : S); };
    std::string Json = "[";
    if (Titles) {
        Json += "\n  [";
        for (int C = 0; C < Grid->Columns()->Count(); ++C) {
            Json += (C > 0 ? ", " : "") + Cell(Grid->Columns()->GetColumn(C)->Title()->Caption());
        }
        Json += "]";
    }
    Table->First();
    for (; !Table->Eof(); Table->Next()) {
        Json += Json.size() > 1 ? ",\n  [" : "\n  [";
        for (int C = 0; C < Grid->Columns()->Count(); ++C) {
            Json += (C > 0 ? ", " : "") + Cell(Grid->Columns()->GetColumn(C)->DisplayText());
        }
        Json += "]";
    }
    return Json + "]";
}

void WriteAwkwardForms(TForm* Form, const std::filesystem::path& Folder) {
    TOwnedPtr<TMemTableKx> Table(New<TMemTableKx>(nullptr));
    TOwnedPtr<TDataSource> Source(New<TDataSource>(nullptr));
    TDBGridKx* Grid = MakeAwkwardGrid(Form, Table.get(), Source.get());
    for (const std::vector<String>& Row : AwkwardRows()) {
        Table->Append();
        for (std::size_t C = 0; C < Row.size(); ++C) {
            Table->FieldByName(AwkwardColumns[C])->SetAsString(Row[C]);
        }
        Table->Post();
    }
    WriteExport<TDBGridKxExportAsText>(Grid, Folder / "awkward.txt");
    WriteExport<TDBGridKxExportAsUnicodeText>(Grid, Folder / "awkward-unicode.txt");
    std::ofstream(Folder / "awkward.json", std::ios::binary)
        << "{\"rows\": " << GridRowsJson(Grid, Table.get(), true, false)
        << ",\n \"rows_ansi\": " << GridRowsJson(Grid, Table.get(), true, true) << "}\n";
    Grid->Free();
}

// Reads File through the text import (8-bit or Unicode) into an empty awkward grid; writes its rows.
int ImportToJson(const std::string& Form, const std::filesystem::path& File, const std::filesystem::path& Out) {
    TOwnedPtr<TForm> Host(New<TForm>(nullptr));
    Host->SetBounds(0, 0, 600, 300);
    TOwnedPtr<TMemTableKx> Table(New<TMemTableKx>(nullptr));
    TOwnedPtr<TDataSource> Source(New<TDataSource>(nullptr));
    TDBGridKx* Grid = MakeAwkwardGrid(Host.get(), Table.get(), Source.get());
    Host->Show();
    TOwnedPtr<TDBGridKxImport> Import(Form == "unicode"
                                          ? static_cast<TDBGridKxImport*>(New<TDBGridKxImportAsUnicodeText>())
                                          : New<TDBGridKxImportAsText>());
    Import->SetDBGridKx(Grid);
    Import->ImportFromFile(Utf8ToUtf16(File.string()), true);
    if (Table->State() != dsBrowse) {
        Table->Post();
    }
    std::ofstream(Out, std::ios::binary) << GridRowsJson(Grid, Table.get(), false, false) << "\n";
    Grid->Free();
    return 0;
}

// ---- numbers at full precision: grid-numbers.xml and numbers.json

struct TNumberCell {
    const char16_t* Field;
    Variant Value;
    const char* Type; // what the XML spreadsheet should say
    const char* Text; // and its value's text, which a spreadsheet should read back to the same number
};

// One row per value, in the column of its field; the other cells of the row are Null.
const TNumberCell NumberCells[] = {
    {u"Cur", Variant(123456789012.3456), "Number", "123456789012.3456"},
    {u"Dbl", Variant(3.141592653589793), "Number", "3.141592653589793"},
    {u"Dbl", Variant(-1.0000000000000002), "Number", "-1.0000000000000002"},
    {u"Dbl", Variant(0.1 + 0.2), "Number", "0.30000000000000004"},
    {u"Dbl", Variant(1.7976931348623157e308), "Number", "1.7976931348623157E308"},
    {u"Big", Variant(Int64(9007199254740992)), "Number", "9007199254740992"},
    {u"Big", Variant(Int64(9007199254740993)), "String", "9007199254740993"},
    {u"Big", Variant(Int64(-9223372036854775807 - 1)), "String", "-9223372036854775808"},
};
constexpr const char16_t* NumberFields[] = {u"Cur", u"Dbl", u"Big"};

// A grid over a table of a Currency, a Float and a Largeint field, exported as an XML spreadsheet
// with "," as the process's decimal separator; numbers.json lists each row's expected cell.
void WriteNumberExport(TForm* Form, const std::filesystem::path& Folder) {
    TFormatSettings Settings = FormatSettings();
    Settings.DecimalSeparator = u',';
    TFormatSettingsScope Scope(Settings);
    TOwnedPtr<TMemTableKx> Table(New<TMemTableKx>(nullptr));
    Table->SetOptions({mtoPersistentStructKx});
    AddNumericField(Table.get(), u"Cur", fdtCurrencyKx);
    AddNumericField(Table.get(), u"Dbl", fdtFloatKx);
    AddNumericField(Table.get(), u"Big", fdtLargeintKx);
    Table->Open();
    std::string Json = "[";
    for (const TNumberCell& Cell : NumberCells) {
        Table->Append();
        Table->FieldByName(Cell.Field)->SetValue(Cell.Value);
        Table->Post();
        const auto Column = std::find_if(std::begin(NumberFields), std::end(NumberFields),
                                         [&](const char16_t* Name) { return String(Name) == Cell.Field; });
        Json += std::string(Json.size() > 1 ? ",\n " : "") +
                "{\"column\": " + std::to_string(Column - std::begin(NumberFields)) + ", \"type\": \"" + Cell.Type +
                "\", \"text\": \"" + Cell.Text + "\"}";
    }
    std::ofstream(Folder / "numbers.json", std::ios::binary) << Json << "]\n";
    TOwnedPtr<TDataSource> Source(New<TDataSource>(nullptr));
    Source->SetDataSet(Table.get());
    TDBGridKx* Grid = New<TDBGridKx>(nullptr);
    Grid->SetParent(Form);
    for (const char16_t* Name : NumberFields) {
        Grid->Columns()->Add()->SetFieldName(Name);
    }
    Grid->SetDataSourceProp(Source.get());
    WriteExport<TDBGridKxExportAsXMLSpreadsheet>(Grid, Folder / "grid-numbers.xml");
    Grid->Free();
}

int Run(const std::filesystem::path& Folder) {
    // Numbers with a point, so that every reader takes them for numbers whatever its locale.
    TFormatSettings Settings = FormatSettings();
    Settings.DecimalSeparator = u'.';
    Settings.ThousandSeparator = u' ';
    TFormatSettingsScope Scope(Settings);

    TOwnedPtr<TForm> Form(New<TForm>(nullptr));
    Form->SetBounds(0, 0, 600, 300);
    TOwnedPtr<TMemTableKx> Table(New<TMemTableKx>(nullptr));
    Table->SetOptions({mtoPersistentStructKx});
    AddStringField(Table.get(), u"Name", 40);
    AddNumericField(Table.get(), u"Qty", fdtIntegerKx);
    AddNumericField(Table.get(), u"Price", fdtFloatKx);
    AddStringField(Table.get(), u"Note", 40);
    Table->Open();
    TOwnedPtr<TDataSource> Source(New<TDataSource>(nullptr));
    Source->SetDataSet(Table.get());
    TDBGridKx* Grid = New<TDBGridKx>(nullptr);
    Grid->SetParent(Form.get());
    Grid->SetBounds(0, 0, 580, 280);
    for (const char16_t* Name : {u"Name", u"Qty", u"Price", u"Note"}) {
        Grid->Columns()->Add()->SetFieldName(Name);
    }
    Grid->Columns()->GetColumn(0)->Title()->SetCaption(u"Товар");
    Grid->SetDataSourceProp(Source.get());
    Form->Show();

    for (int I = 0; I < TextRowCount; ++I) {
        AppendRow(Table.get(), InteropRows[I]);
    }
    WriteExport<TDBGridKxExportAsText>(Grid, Folder / "grid.txt");
    WriteExport<TDBGridKxExportAsUnicodeText>(Grid, Folder / "grid-unicode.txt");
    AppendRow(Table.get(), InteropRows[TextRowCount]);
    WriteExport<TDBGridKxExportAsCSV>(Grid, Folder / "grid.csv");
    WriteExport<TDBGridKxExportAsRTF>(Grid, Folder / "grid.rtf");
    WriteExport<TDBGridKxExportAsXMLSpreadsheet>(Grid, Folder / "grid.xml");
    std::ofstream(Folder / "expected.json", std::ios::binary) << ExpectedJson(Grid, Table.get());

    // Two title levels: "Цена" over Qty and Price; a cell that XML cannot carry as it is.
    Grid->Columns()->GetColumn(1)->Title()->SetCaption(u"Цена|Qty");
    Grid->Columns()->GetColumn(2)->Title()->SetCaption(u"Цена|Price");
    Grid->SetUseMultiTitle(true);
    Table->First();
    Table->Edit();
    Table->FieldByName(u"Note")->SetAsString(String(u"bell\x07 here", 10));
    Table->Post();
    WriteExport<TDBGridKxExportAsXMLSpreadsheet>(Grid, Folder / "grid-titles.xml");
    Grid->Free();
    WriteAwkwardForms(Form.get(), Folder);

    WriteNumberExport(Form.get(), Folder);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const bool Import = argc == 5 && std::string(argv[1]) == "--import";
    if (argc != 2 && !Import) {
        std::fprintf(stderr, "usage: %s FOLDER\n       %s --import text|unicode FILE OUT\n", argv[0], argv[0]);
        return 2;
    }
    try {
        InitPlatform();
        InitDBGridsKxUnit();
        return Import ? ImportToJson(argv[2], argv[3], argv[4]) : Run(argv[1]);
    } catch (const Exception& E) {
        std::fprintf(stderr, "ERROR: %s\n", Utf16ToUtf8(E.Message()).c_str());
        return 1;
    }
}
