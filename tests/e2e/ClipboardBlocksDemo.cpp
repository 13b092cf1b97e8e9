// ClipboardBlocksDemo.cpp: which of a copy's blocks another program or a clipboard manager makes a
// program render, for run-clipboard-blocks-e2e.sh. Logs go, in UTF-8 and flushed at once, to the
// file named after the role.
// --own LOG: puts a grid copy's six formats on the clipboard as blocks made when first read (and
// the CSV's desktop rendering), each logging "made NAME" as it is made; logs "ready" and runs until
// its window ("Kestrix clipboard blocks") is closed; logs "exit", ends the desktop backend, which
// hands the clipboard to a clipboard manager when one runs, and logs "ended".
// --paste LOG: pastes the clipboard with the grid's paste into a grid of one integer column over an
// empty table, logs each record as "row: N" and ends. The interchange block holds 42 and the text 7.
#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKx.h"
#include "dbgrid/DBGridKxUnit.h"
#include "gridservices/DBGridKxClipboardActions.h"
#include "memtable/MTDataStructKx.h"
#include "memtable/MemTableDataKx.h"
#include "memtable/MemTableKx.h"
#include "platform/backend/gtk/GtkBackend.h"
#include "platform/db/Field.h"
#include "platform/rtl/Encoding.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Forms.h"
#include "platform/ui/PlatformInit.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace kx {
namespace {

FILE* GLog = nullptr;

void Log(const std::string& Line) {
    std::fprintf(GLog, "%s\n", Line.c_str());
    std::fflush(GLog);
}

TBytes BytesOf(const std::string& Text) {
    return TBytes(Text.begin(), Text.end());
}

// The interchange stream of one column holding the integer 42.
TBytes InterchangeBlock() {
    return TBytes{'K', 'X', 'D', 'B', 'I', 'F', 0, 1, 1, 0, 0, 0, 1, 0, 3, 42, 0, 0, 0, 0};
}

void PutBlock(UINT Format, const std::string& Name, TBytes Block) {
    Clipboard()->SetDeferredData(Format, [Name, Block] {
        Log("made " + Name);
        return Block;
    });
}

void PutCopy() {
    TClipboard* C = Clipboard();
    C->Open();
    PutBlock(CF_TEXT, "text", BytesOf(std::string("7", 2)));
    PutBlock(CF_UNICODETEXT, "unicode", TBytes{'7', 0, 0, 0});
    PutBlock(CF_CSV, "Csv", BytesOf(std::string("\"7\"", 4)));
    C->SetDeferredDesktopRendering(CF_CSV, "text/csv", [] {
        Log("made text/csv");
        return BytesOf("\"7\"");
    });
    PutBlock(CF_RICH_TEXT_FORMAT, "Rich Text Format", BytesOf(std::string("{\\rtf1 7}", 10)));
    PutBlock(CF_KXDBIF, "KXDBIF", InterchangeBlock());
    PutBlock(RegisterClipboardFormat(u"XML Spreadsheet"), "XML Spreadsheet", BytesOf("<Workbook/>"));
    C->Close();
}

int Own() {
    TForm* Form = Application()->CreateForm<TForm>();
    Form->SetCaption(u"Kestrix clipboard blocks");
    Form->SetBounds(40, 40, 200, 100);
    Form->Show();
    Application()->ProcessMessages();
    PutCopy();
    Log("ready");
    Application()->Run();
    Log("exit");
    DoneGtkBackend();
    Log("ended");
    return 0;
}

TMemTableKx* MakeNumbers() {
    TMemTableKx* Table = New<TMemTableKx>(nullptr);
    Table->SetOptions({mtoPersistentStructKx});
    auto* Field = Table->MemTableData()->DataStruct()->CreateField<TMTNumericDataFieldKx>();
    Field->SetFieldName(u"N");
    Field->SetNumericDataType(fdtIntegerKx);
    Table->Open();
    return Table;
}

int Paste() {
    TOwnedPtr<TMemTableKx> Numbers(MakeNumbers());
    TOwnedPtr<TDataSource> Source(New<TDataSource>(nullptr));
    Source->SetDataSet(Numbers.get());
    TForm* Form = Application()->CreateForm<TForm>();
    Form->SetCaption(u"Kestrix clipboard paste");
    auto* Grid = New<TDBGridKx>(Form);
    Grid->SetParent(Form);
    Grid->SetBounds(0, 0, 200, 100);
    static_cast<TColumnKx*>(Grid->Columns()->Add())->SetFieldName(u"N");
    Grid->SetAllowedOperations({alopInsertKx, alopUpdateKx, alopAppendKx});
    Grid->SetDataSourceProp(Source.get());
    PasteClipboardToGrid(Grid, false);
    if (Numbers->State() == dsInsert) {
        Numbers->Post();
    }
    for (Numbers->First(); !Numbers->Eof(); Numbers->Next()) {
        Log("row: " + std::to_string(Numbers->FieldByName(u"N")->AsInteger()));
    }
    Grid->SetDataSourceProp(nullptr);
    DoneGtkBackend();
    return 0;
}

int Run(int Argc, char** Argv) {
    if (Argc != 3 || (std::strcmp(Argv[1], "--own") != 0 && std::strcmp(Argv[1], "--paste") != 0)) {
        std::fprintf(stderr, "usage: kx_clipboard_blocks_demo --own|--paste LOG\n");
        return 2;
    }
    const bool Owner = std::strcmp(Argv[1], "--own") == 0;
    GLog = std::fopen(Argv[2], "w");
    if (!GLog) {
        std::fprintf(stderr, "cannot open the log file\n");
        return 2;
    }
    InitPlatform();
    if (!InitGtkBackend(&Argc, &Argv)) {
        std::fprintf(stderr, "no display\n");
        DonePlatform();
        return 77;
    }
    InitDBGridsKxUnit();
    InitDBGridKxClipboardActionsUnit();
    const int Result = Owner ? Own() : Paste();
    DoneDBGridKxClipboardActionsUnit();
    DoneDBGridsKxUnit();
    DonePlatform();
    return Result;
}

} // namespace
} // namespace kx

int main(int Argc, char** Argv) {
    return kx::Run(Argc, Argv);
}
