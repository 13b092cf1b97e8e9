// DBGridClipboardDemo.cpp: a data grid over a small table of goods on the desktop backend, for the
// end-to-end scripts (run-dbgrid-clipboard-e2e.sh). Columns: Id, Name, Note (Unicode texts), City (a
// lookup column showing the name of the goods' CityId in a second table) and Price. Every edit
// action is on, a rectangle, rows, columns and everything can be selected, and rows can be
// appended. The grid's copy, paste, cut and delete run through the clipboard unit's routines.
// The demo logs (UTF-8, flushed at once, into the file named with --log): "ready"; "cell R C X Y",
// the middle of the data cell of row R, column C in the form's client coordinates, for the first
// four rows and every column; "copied" after a copy, once its blocks are written (with --blocks
// DIR, each clipboard format's bytes go to DIR/<format>.bin: text, unicode, Csv, Rich Text Format,
// KXDBIF, XML Spreadsheet; a format not on the clipboard leaves no file); "pasted" after a paste and
// "deleted" after a delete or cut, each followed by the table as "row: Id|Name|Note|CityId|Price"
// lines; "posted" after a record is posted, followed by the table the same way (a value picked in
// the lookup column's drop-down, the pop-up data grid, is posted on leaving the row); "error: ..."
// for an error box. With --rows N the table holds N goods, the four above and then goods made up
// after them. At the end the demo logs "exit" and, once its desktop backend has handed the
// clipboard to a clipboard manager and everything is freed, "exit cpu S": the seconds of CPU time
// the end took. With --kept DIR, the text the clipboard then holds goes in UTF-8 without
// terminator to DIR/text.txt and its interchange block to DIR/KXDBIF.bin, outside the end's time.
// With --units-first the grid units end before the desktop backend, as a program may end them.
#include "axisgrid/DBLookupDataKx.h"
#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKx.h"
#include "dbgrid/DBGridKxClipboard.h"
#include "dbgrid/DBGridKxUnit.h"
#include "gridservices/DBGridKxClipboardActions.h"
#include "gridservices/DBGridKxExport.h"
#include "gridservices/DBGridKxExportRTF.h"
#include "gridservices/DBGridKxExportXML.h"
#include "gridservices/DBGridKxKXDBIF.h"
#include "gridservices/PopupDataGridKx.h"
#include "memtable/MTDataStructKx.h"
#include "memtable/MemTableDataKx.h"
#include "memtable/MemTableKx.h"
#include "platform/backend/gtk/GtkBackend.h"
#include "platform/db/DataLink.h"
#include "platform/db/Field.h"
#include "platform/rtl/Unicode.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Forms.h"
#include "platform/ui/PlatformInit.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace kx {
namespace {

FILE* GLog = stdout;
std::string GBlocksDir;
std::string GKeptDir;
int GRows = 4;
bool GUnitsFirst = false;

void Log(const std::string& Line) {
    std::fprintf(GLog, "%s\n", Line.c_str());
    std::fflush(GLog);
}

void AddField(TMemTableKx* Table, const char16_t* Name, bool Text) {
    TMTDataStructKx* Struct = Table->MemTableData()->DataStruct();
    if (Text) {
        auto* Field = Struct->CreateField<TMTStringDataFieldKx>();
        Field->SetFieldName(Name);
        Field->SetStringDataType(fdtWideStringKx);
        Field->SetSize(40);
        return;
    }
    auto* Field = Struct->CreateField<TMTNumericDataFieldKx>();
    Field->SetFieldName(Name);
    Field->SetNumericDataType(fdtIntegerKx);
}

TMemTableKx* MakeCities() {
    TMemTableKx* Table = New<TMemTableKx>(nullptr);
    Table->SetOptions({mtoPersistentStructKx});
    AddField(Table, u"Id", false);
    AddField(Table, u"Name", true);
    Table->Open();
    const char16_t* Names[] = {u"Минск", u"Гродно", u"Brest"};
    for (int I = 0; I < 3; ++I) {
        Table->Append();
        Table->FieldByName(u"Id")->SetAsInteger(I + 1);
        Table->FieldByName(u"Name")->SetAsString(Names[I]);
        Table->Post();
    }
    Table->First();
    return Table;
}

TMemTableKx* MakeGoods() {
    TMemTableKx* Table = New<TMemTableKx>(nullptr);
    Table->SetOptions({mtoPersistentStructKx});
    AddField(Table, u"Id", false);
    AddField(Table, u"Name", true);
    AddField(Table, u"Note", true);
    AddField(Table, u"CityId", false);
    AddField(Table, u"Price", false);
    Table->Open();
    struct TGood {
        const char16_t* Name;
        const char16_t* Note;
        int CityId;
        int Price;
    };
    const TGood Goods[] = {{u"Ёлка", u"зелёная", 1, 120},
                           {u"щётка", u"жёсткая αβγ 😀", 2, 15},
                           {u"Kettle", u"steel", 3, 40},
                           {u"Cup", u"", 1, 5}};
    const auto Add = [Table](int Id, const String& Name, const String& Note, int CityId, int Price) {
        Table->Append();
        Table->FieldByName(u"Id")->SetAsInteger(Id);
        Table->FieldByName(u"Name")->SetAsString(Name);
        Table->FieldByName(u"Note")->SetAsString(Note);
        Table->FieldByName(u"CityId")->SetAsInteger(CityId);
        Table->FieldByName(u"Price")->SetAsInteger(Price);
        Table->Post();
    };
    int Id = 0;
    for (const TGood& G : Goods) {
        ++Id;
        Add(Id, G.Name, G.Note, G.CityId, G.Price);
    }
    Table->DisableControls();
    while (Id < GRows) {
        ++Id;
        const String N = Utf8ToUtf16(std::to_string(Id));
        Add(Id, u"Ёлка " + N, u"зелёная щётка αβγ 😀 " + N, Id % 3 + 1, Id % 1000);
    }
    Table->EnableControls();
    Table->First();
    return Table;
}

void WriteFile(const std::string& Path, const void* Data, std::size_t Size) {
    if (FILE* F = std::fopen(Path.c_str(), "wb")) {
        std::fwrite(Data, 1, Size, F);
        std::fclose(F);
    }
}

void LogTable(TDataSet* DS) {
    const TBookmark Saved = DS->GetBookmark();
    DS->DisableControls();
    for (DS->First(); !DS->Eof(); DS->Next()) {
        std::string Line = "row:";
        for (int I = 0; I < DS->FieldCount(); ++I) {
            Line += (I > 0 ? "|" : " ") + Utf16ToUtf8(DS->Fields()[I]->AsString());
        }
        Log(Line);
    }
    if (DS->BookmarkValid(Saved)) {
        DS->GotoBookmark(Saved);
    }
    DS->EnableControls();
}

// The bytes of each format the copy offers. With a grid they are made by the export class over it, so
// that the clipboard's own blocks wait until a program asks for them, as the script's reads through
// the desktop then do; without one (after a cut, whose rows are gone) the clipboard's blocks.
void WriteBlock(const char* Name, UINT Format, const TClassRef& ExportClass, int Terminator, TCustomDBGridKx* Grid) {
    if (GBlocksDir.empty() || Format == 0 || !Clipboard()->HasFormat(Format)) {
        return;
    }
    TBytes Bytes;
    if (Grid == nullptr) {
        Bytes = Clipboard()->AsData(Format);
    } else {
        TOwnedPtr<TMemoryStream> Stream(New<TMemoryStream>());
        ExportGridToStream(ExportClass, Grid, *Stream, false);
        const auto* Data = static_cast<const Byte*>(Stream->Memory());
        Bytes.assign(Data, Data + Stream->Size());
        Bytes.resize(Bytes.size() + static_cast<std::size_t>(Terminator), 0);
    }
    WriteFile(GBlocksDir + "/" + Name + ".bin", Bytes.data(), Bytes.size());
}

void WriteBlocks(TCustomDBGridKx* Grid) {
    WriteBlock("text", CF_TEXT, TDBGridKxExportAsText::StaticClass(), 1, Grid);
    WriteBlock("unicode", CF_UNICODETEXT, TDBGridKxExportAsUnicodeText::StaticClass(), 2, Grid);
    WriteBlock("Csv", CF_CSV, TDBGridKxExportAsCSV::StaticClass(), 1, Grid);
    WriteBlock("Rich Text Format", CF_RICH_TEXT_FORMAT, TDBGridKxExportAsRTF::StaticClass(), 1, Grid);
    WriteBlock("KXDBIF", CF_KXDBIF, TDBGridKxExportAsKXDBIF::StaticClass(), 0, Grid);
    WriteBlock("XML Spreadsheet", RegisterClipboardFormat(u"XML Spreadsheet"),
               TDBGridKxExportAsXMLSpreadsheet::StaticClass(), 0, Grid);
}

// The routines the clipboard unit installed, each followed by what the script reads.
void HookWithLogs(TDataSet* Goods) {
    GridCopyToClipboardProc = [](TCustomDBGridKx* Grid, bool ForceAll) {
        CopyGridSelectionToClipboard(Grid, ForceAll);
        WriteBlocks(Grid);
        Log("copied");
    };
    GridPasteFromClipboardProc = [Goods](TCustomDBGridKx* Grid, bool ForceAll) {
        PasteClipboardToGrid(Grid, ForceAll);
        Log("pasted");
        LogTable(Goods);
    };
    GridCutToClipboardProc = [Goods](TCustomDBGridKx* Grid, bool ForceAll) {
        CutGridSelectionToClipboard(Grid, ForceAll);
        WriteBlocks(nullptr);
        Log("deleted");
        LogTable(Goods);
    };
    GridDeleteSelectionProc = [Goods](TCustomDBGridKx* Grid, bool ForceAll) {
        DeleteGridSelection(Grid, ForceAll);
        Log("deleted");
        LogTable(Goods);
    };
}

TDBGridKx* MakeGrid(TForm* Form, TDataSource* Source, TDataSet* Cities) {
    auto* Grid = New<TDBGridKx>(Form);
    Grid->SetParent(Form);
    Grid->SetBounds(0, 0, 520, 200);
    for (const char16_t* Name : {u"Id", u"Name", u"Note", u"CityId", u"Price"}) {
        auto* Column = static_cast<TColumnKx*>(Grid->Columns()->Add());
        Column->SetFieldName(Name);
        Column->SetWidth(90);
    }
    TDBLookupDataKx* City = Grid->Columns()->GetColumn(3)->LookupParams();
    City->SetKeyFieldNames(u"CityId");
    City->SetLookupDataSet(Cities);
    City->SetLookupKeyFieldNames(u"Id");
    City->SetLookupDisplayFieldName(u"Name");
    Grid->SetOptions(Grid->Options() | TDBGridOptions{dgMultiSelect});
    Grid->SetAllowedSelections({gstRecordBookmarks, gstRectangle, gstColumns, gstAll});
    Grid->SetAllowedOperations({alopInsertKx, alopUpdateKx, alopDeleteKx, alopAppendKx});
    Grid->SetEditActions({geaCutKx, geaCopyKx, geaPasteKx, geaDeleteKx, geaSelectAllKx});
    Grid->SetDataSourceProp(Source);
    return Grid;
}

void LogCells(TCustomDBGridKx* Grid) {
    for (int Row = 0; Row < 4; ++Row) {
        for (int Col = 0; Col < Grid->Columns()->Count(); ++Col) {
            const TRect R = Grid->CellRect(Grid->IndicatorOffset() + Col, Grid->TopDataOffset() + Row);
            const TPoint P = Grid->ClientToParent(TPoint{(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2}, nullptr);
            Log("cell " + std::to_string(Row) + " " + std::to_string(Col) + " " + std::to_string(P.X) + " " +
                std::to_string(P.Y));
        }
    }
}

double CpuSeconds() {
    timespec T{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &T);
    return static_cast<double>(T.tv_sec) + static_cast<double>(T.tv_nsec) / 1e9;
}

// What the clipboard holds after the end handed it over, for the script to find at the manager.
void WriteKept() {
    if (GKeptDir.empty()) {
        return;
    }
    const std::string Text = Utf16ToUtf8(Clipboard()->AsText());
    WriteFile(GKeptDir + "/text.txt", Text.data(), Text.size());
    const TBytes Block = Clipboard()->AsData(CF_KXDBIF);
    WriteFile(GKeptDir + "/KXDBIF.bin", Block.data(), Block.size());
}

int Run(int Argc, char** Argv) {
    for (int I = 1; I + 1 < Argc; ++I) {
        if (std::strcmp(Argv[I], "--log") == 0) {
            GLog = std::fopen(Argv[I + 1], "w");
        }
        if (std::strcmp(Argv[I], "--blocks") == 0) {
            GBlocksDir = Argv[I + 1];
        }
        if (std::strcmp(Argv[I], "--kept") == 0) {
            GKeptDir = Argv[I + 1];
        }
        if (std::strcmp(Argv[I], "--rows") == 0) {
            GRows = std::atoi(Argv[I + 1]);
        }
    }
    for (int I = 1; I < Argc; ++I) {
        GUnitsFirst = GUnitsFirst || std::strcmp(Argv[I], "--units-first") == 0;
    }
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
    InitPopupDataGridKxUnit();
    SetErrorBoxHook([](const String&, const String& Text) { Log("error: " + Utf16ToUtf8(Text)); });
    TOwnedPtr<TMemTableKx> Cities(MakeCities());
    TOwnedPtr<TMemTableKx> Goods(MakeGoods());
    TOwnedPtr<TDataSource> Source(New<TDataSource>(nullptr));
    Source->SetDataSet(Goods.get());
    HookWithLogs(Goods.get());
    Goods->AfterPost = [](TDataSet* DS) {
        Log("posted");
        LogTable(DS);
    };

    TForm* Form = Application()->CreateForm<TForm>();
    Form->SetCaption(u"Kestrix data grid clipboard demo");
    Form->SetBounds(40, 40, 540, 240);
    TDBGridKx* Grid = MakeGrid(Form, Source.get(), Cities.get());

    Form->Show();
    Application()->ProcessMessages();
    LogCells(Grid);
    Log("ready");
    Application()->Run();
    Log("exit");
    double Spent = -CpuSeconds();
    Source->SetDataSet(nullptr);
    const auto DoneGridUnits = [] {
        DonePopupDataGridKxUnit();
        DoneDBGridKxClipboardActionsUnit();
        DoneDBGridsKxUnit();
    };
    // Either way the copy reaches the desktop's store at the backend's end: made then from the
    // clipboard unit's tape, or made by the unit's end before it.
    if (GUnitsFirst) {
        DoneGridUnits();
    }
    DoneGtkBackend();
    Spent += CpuSeconds();
    WriteKept();
    Spent -= CpuSeconds();
    if (!GUnitsFirst) {
        DoneGridUnits();
    }
    DonePlatform();
    Spent += CpuSeconds();
    char Line[64];
    std::snprintf(Line, sizeof Line, "exit cpu %.2f", Spent);
    Log(Line);
    return 0;
}

} // namespace
} // namespace kx

int main(int Argc, char** Argv) {
    return kx::Run(Argc, Argv);
}
