// DBGridHintsDemo.cpp: a data grid over a small table on the desktop backend, for
// run-dbgrid-hints-e2e.sh. The Name column is narrow, so two long names are cut. The demo logs
// (UTF-8, flushed at once, into the file named with --log): "ready"; "cell <name> <x> <y>", the
// middle of a cell in the form's client coordinates, for "cut1", "cut2" (the cut names) and
// "fits"; "hint: <text>" whenever the hint window shows a text and "hint: none" when it goes;
// "menu: open" and "menu: closed" around the grid's context menu; "error: ..." for an error box.
#include "dbgrid/DBGridColumnsKx.h"
#include "dbgrid/DBGridKx.h"
#include "dbgrid/DBGridKxUnit.h"
#include "memtable/MTDataStructKx.h"
#include "memtable/MemTableDataKx.h"
#include "memtable/MemTableKx.h"
#include "platform/backend/gtk/GtkBackend.h"
#include "platform/db/DataLink.h"
#include "platform/db/Field.h"
#include "platform/rtl/Unicode.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/PlatformInit.h"
#include "platform/ui/Timer.h"
#include "platform/ui/WinApi.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace kx {
namespace {

FILE* GLog = stdout;

void Log(const std::string& Line) {
    std::fprintf(GLog, "%s\n", Line.c_str());
    std::fflush(GLog);
}

const char16_t* const DemoNames[] = {u"Ann", u"Bartholomew Fitzroy", u"Maximilian Ostrowski", u"Bob"};

TMemTableKx* MakeDemoTable() {
    TMemTableKx* Table = New<TMemTableKx>(nullptr);
    Table->SetOptions({mtoPersistentStructKx});
    auto* Name = Table->MemTableData()->DataStruct()->CreateField<TMTStringDataFieldKx>();
    Name->SetFieldName(u"Name");
    Name->SetStringDataType(fdtWideStringKx);
    Name->SetSize(40);
    Table->Open();
    for (const char16_t* Text : DemoNames) {
        Table->Append();
        Table->FieldByName(u"Name")->SetAsString(Text);
        Table->Post();
    }
    Table->First();
    return Table;
}

// The hint window's text whenever it changes, so that the script sees what the screen shows.
class THintWatch {
public:
    void Check() {
        THintWindow* Window = Application()->HintWindow();
        const bool Visible = Window != nullptr && Window->HandleAllocated() && IsWindowVisible(Window->Handle());
        const std::string Now = Visible ? Utf16ToUtf8(Window->Caption()) : std::string("none");
        if (Now != FLast) {
            FLast = Now;
            Log("hint: " + Now);
        }
    }

private:
    std::string FLast = "none";
};

void LogCell(TCustomDBGridKx* Grid, const char* Name, int DataRow) {
    const TRect R = Grid->CellRect(Grid->IndicatorOffset(), Grid->TopDataOffset() + DataRow);
    const TPoint P = Grid->ClientToParent(TPoint{(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2}, nullptr);
    Log(std::string("cell ") + Name + " " + std::to_string(P.X) + " " + std::to_string(P.Y));
}

int Run(int Argc, char** Argv) {
    for (int I = 1; I + 1 < Argc; ++I) {
        if (std::strcmp(Argv[I], "--log") == 0) {
            GLog = std::fopen(Argv[I + 1], "w");
        }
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
    SetErrorBoxHook([](const String&, const String& Text) { Log("error: " + Utf16ToUtf8(Text)); });
    TOwnedPtr<TMemTableKx> Table(MakeDemoTable());
    TOwnedPtr<TDataSource> Source(New<TDataSource>(nullptr));
    Source->SetDataSet(Table.get());

    TForm* Form = Application()->CreateForm<TForm>();
    Form->SetCaption(u"Kestrix data grid demo");
    Form->SetBounds(40, 40, 360, 240);
    auto* Grid = New<TDBGridKx>(Form);
    Grid->SetParent(Form);
    Grid->SetBounds(0, 0, 360, 160);
    Grid->SetShowHint(true);
    Grid->SetDataSourceProp(Source.get());
    Grid->Columns()->GetColumn(0)->SetWidth(90);

    auto* Menu = New<TPopupMenu>(Form);
    TMenuItem* Item = New<TMenuItem>(Menu);
    Item->SetCaption(u"Copy");
    Menu->Items()->Add(Item);
    Menu->OnPopup = [](TObject*) { Log("menu: open"); };
    Menu->OnClose = [](TObject*) { Log("menu: closed"); };
    Grid->SetPopupMenu(Menu);

    THintWatch Watch;
    auto* Poll = New<TTimer>(Form);
    Poll->SetInterval(50);
    Poll->SetOnTimer([&](TObject*) { Watch.Check(); });
    Poll->SetEnabled(true);

    Form->Show();
    Application()->ProcessMessages();
    LogCell(Grid, "fits", 0);
    LogCell(Grid, "cut1", 1);
    LogCell(Grid, "cut2", 2);
    Log("ready");
    Application()->Run();
    Log("exit");
    Source->SetDataSet(nullptr);
    DoneDBGridsKxUnit();
    DoneGtkBackend();
    DonePlatform();
    return 0;
}

} // namespace
} // namespace kx

int main(int Argc, char** Argv) {
    return kx::Run(Argc, Argv);
}
