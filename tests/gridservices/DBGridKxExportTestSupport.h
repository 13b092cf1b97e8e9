// DBGridKxExportTestSupport.h: a data grid over a small in-memory table with one column of each
// kind an export treats differently, and helpers that run an export into memory (test code only).
//
// Columns (grid index: field): 0 Id (integer), 1 Price (float, display format "0.00"), 2 hidden
// (Kind), 3 Amount (currency), 4 Day (date), 5 Name (UTF-16 string), 6 Kind shown through a lookup
// on the Kinds table, 7 a column without a field titled "Note". Rows are added by AddRow; the
// grid allows every selection kind.
#pragma once

#include "axisgrid/DBLookupDataKx.h"
#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKx.h"
#include "dbgrid/DBGridKxSelection.h"
#include "dbgrid/DBGridKxUnit.h"
#include "gridservices/DBGridKxExport.h"
#include "platform/classes/Stream.h"
#include "platform/db/DataLink.h"
#include "platform/db/FieldTypes.h"
#include "platform/rtl/DateUtils.h"
#include "platform/ui/Forms.h"
#include "platform/ui/PlatformInit.h"
#include "tests/memtable/MemTableKxTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace kx::test {

// Builds the grid, tables and form that export tests run against, and returns what an exporter
// writes as a string a test can compare. SetUp creates the lookup table and the data table, then
// the source and the grid with its columns; a test adds rows through AddRow and calls Export,
// which runs an exporter into a memory stream. The raw pointers are filled by SetUp and freed by
// TearDown, so they are valid only while a test runs. The free functions decode UTF-16 output and
// run shell commands.
struct ExportRow {
    int Id;
    Variant Price; // Null or a double
    double Amount;
    TDateTime Day;
    String Name;
    int Kind;
};

class ExportGridFixture : public ::testing::Test {
public:
    // Order matters: both units are initialised before any object is made, Kinds exists before
    // AddColumns hands it to the lookup column, and the fields are defined before Open.
    void SetUp() override {
        InitPlatform();
        InitDBGridsKxUnit();
        Form = New<TForm>(nullptr);
        Form->SetBounds(20, 20, 700, 300);
        MakeKinds();
        Table = MakeTable(u"Goods");
        AddInteger(Table, u"Id");
        AddNumeric(u"Price", fdtFloatKx);
        AddNumeric(u"Amount", fdtCurrencyKx);
        auto* Day = Table->MemTableData()->DataStruct()->CreateField<TMTDateTimeDataFieldKx>();
        Day->SetFieldName(u"Day");
        AddString(Table, u"Name", 20, true);
        AddInteger(Table, u"Kind");
        Table->Open();
        // The cast is unchecked; it holds because AddNumeric gave Price the type fdtFloatKx.
        static_cast<TFloatField*>(Table->FieldByName(u"Price"))->SetDisplayFormat(u"0.00");
        Source = New<TDataSource>(nullptr);
        Source->SetDataSet(Table);
        Grid = New<TDBGridKx>(nullptr);
        Grid->SetParent(Form);
        Grid->SetBounds(0, 0, 680, 240);
        AddColumns();
        TDBGridOptions Options = Grid->Options();
        Options.Include(dgMultiSelect);
        Grid->SetOptions(Options);
        Grid->SetDataSourceProp(Source);
        Form->Show();
    }
    // The grid goes first because it refers to the source, the lookup table and its parent form.
    void TearDown() override {
        Grid->Free();
        Source->Free();
        Table->Free();
        Kinds->Free();
        Form->Free();
    }

    // Price goes through SetValue so that a Null can reach the field; the other fields take typed
    // values.
    void AddRow(const ExportRow& Row) {
        Table->Append();
        Table->FieldByName(u"Id")->SetAsInteger(Row.Id);
        Table->FieldByName(u"Price")->SetValue(Row.Price);
        Table->FieldByName(u"Amount")->SetAsFloat(Row.Amount);
        Table->FieldByName(u"Day")->SetAsDateTime(Row.Day);
        Table->FieldByName(u"Name")->SetAsString(Row.Name);
        Table->FieldByName(u"Kind")->SetAsInteger(Row.Kind);
        Table->Post();
    }
    // Three rows: Ids 1..3.
    void AddThreeRows() {
        AddRow({1, Variant(1.5), 10.25, EncodeDate(2024, 1, 2), u"Ёлка", 1});
        AddRow({2, Variant(2.25), 3, EncodeDate(2024, 2, 3), u"щётка", 2});
        // The Null price and the name with a separator and quotes are the awkward cases for an
        // export.
        AddRow({3, Null(), 0.5, EncodeDate(2024, 3, 4), u"a;\"b\"", 1});
        Table->First();
    }

    // An unknown Id fails the test, but the caller still runs on, because ASSERT_TRUE returns only
    // from Go.
    void Go(int Id) { ASSERT_TRUE(Table->Locate(u"Id", Variant(Id), TLocateOptions{})) << Id; }
    // Moves to the row to take its bookmark, then goes back, so the current row stays as it was.
    TBookmark BM(int Id) {
        const TBookmark Saved = Table->GetBookmark();
        Go(Id);
        const TBookmark Result = Table->GetBookmark();
        Table->GotoBookmark(Saved);
        return Result;
    }
    TColumnKx* Col(int Index) { return Grid->Columns()->GetColumn(Index); }
    int CurrentId() { return Table->FieldByName(u"Id")->AsInteger(); }

    // The bytes an export of class T writes for the grid.
    template <class T> std::string Export(bool IsExportAll = false, T** Object = nullptr) {
        TOwnedPtr<T> E(New<T>());
        E->SetDBGridKx(Grid);
        TOwnedPtr<TMemoryStream> Stream(New<TMemoryStream>());
        E->ExportToStream(Stream.get(), IsExportAll);
        // Pointer and length are both passed because UTF-16 output contains zero bytes, at which a
        // C string would end.
        return std::string(static_cast<const char*>(Stream->Memory()), static_cast<std::size_t>(Stream->Size()));
    }

    TForm* Form = nullptr;
    TMemTableKx* Table = nullptr;
    TMemTableKx* Kinds = nullptr;
    TDataSource* Source = nullptr;
    TDBGridKx* Grid = nullptr;

private:
    void AddNumeric(const String& Name, TNumericDataFieldTypesKx Type) {
        auto* Field = Table->MemTableData()->DataStruct()->CreateField<TMTNumericDataFieldKx>();
        Field->SetFieldName(Name);
        Field->SetNumericDataType(Type);
    }
    void MakeKinds() {
        Kinds = MakeTable(u"Kinds");
        AddInteger(Kinds, u"Code");
        AddString(Kinds, u"Text", 20, true);
        Kinds->Open();
        for (int Code = 1; Code <= 2; ++Code) {
            Kinds->Append();
            Kinds->FieldByName(u"Code")->SetAsInteger(Code);
            Kinds->FieldByName(u"Text")->SetAsString(Code == 1 ? u"one" : u"two");
            Kinds->Post();
        }
    }
    void AddColumns() {
        // Kind comes twice: column 2 is hidden below, and column 6 becomes the lookup, where a
        // Kind of 1 shows "one".
        for (const char16_t* Name : {u"Id", u"Price", u"Kind", u"Amount", u"Day", u"Name", u"Kind"}) {
            Grid->Columns()->Add()->SetFieldName(Name);
        }
        Col(2)->SetVisible(false);
        TDBLookupDataKx* Lookup = Col(6)->LookupParams();
        Lookup->SetKeyFieldNames(u"Kind");
        Lookup->SetLookupDataSet(Kinds);
        Lookup->SetLookupKeyFieldNames(u"Code");
        Lookup->SetLookupDisplayFieldName(u"Text");
        Col(6)->Title()->SetCaption(u"KindText");
        Grid->Columns()->Add()->Title()->SetCaption(u"Note");
    }
};

// UTF-16 little-endian bytes as a String.
inline String Utf16LeBytesToString(const std::string& Bytes) {
    String S;
    // Comparing I + 1 avoids size() - 1, which would wrap around for empty input; an odd last byte
    // is ignored.
    for (std::size_t I = 0; I + 1 < Bytes.size(); I += 2) {
        // The unsigned casts keep bytes from 0x80 up from extending their sign into the other
        // half: 0x01, 0x04 gives 0x0401.
        S.push_back(static_cast<char16_t>(static_cast<unsigned char>(Bytes[I]) |
                                          (static_cast<unsigned char>(Bytes[I + 1]) << 8)));
    }
    return S;
}

inline bool HavePython() {
    return std::system("command -v python3 >/dev/null 2>&1") == 0;
}

// What Command prints on its standard output.
inline std::string RunCaptured(const std::string& Command) {
    std::string Output;
    // A failed start gives an empty string, just like a command that prints nothing; the exit
    // status is not reported either.
    FILE* Pipe = ::popen(Command.c_str(), "r");
    if (Pipe == nullptr) {
        return Output;
    }
    char Buffer[4096];
    for (std::size_t N; (N = std::fread(Buffer, 1, sizeof(Buffer), Pipe)) > 0;) {
        Output.append(Buffer, N);
    }
    ::pclose(Pipe);
    return Output;
}

} // namespace kx::test
