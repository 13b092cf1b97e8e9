// AxisGridEditDemo.cpp: an axis grid over a one-column table on the desktop backend, for
// run-axisgrid-edit-e2e.sh. The cell editor of the first row starts with the focus. F5 posts the
// record and logs "stored <Name>"; every line goes to the log named with --log (UTF-8, flushed at
// once): "ready", "editor: focused", "stored ...", "error: ...".
#include "axisgrid/AxisBarKx.h"
#include "axisgrid/AxisGridInplaceEditKx.h"
#include "axisgrid/DBAxisGridDefaultsKx.h"
#include "axisgrid/DBAxisGridKx.h"
#include "gridbase/GridAxisKx.h"
#include "memtable/MTDataStructKx.h"
#include "memtable/MemTableDataKx.h"
#include "memtable/MemTableKx.h"
#include "platform/backend/gtk/GtkBackend.h"
#include "platform/db/DataLink.h"
#include "platform/db/Field.h"
#include "platform/rtl/Unicode.h"
#include "platform/ui/Forms.h"
#include "platform/ui/PlatformInit.h"

#include <cstdio>
#include <cstring>

namespace kx {
namespace {

// Log lines go to stdout unless --log names a file. A failed open leaves null here, which Run must
// catch before the first Log call.
FILE* GLog = stdout;

void Log(const std::string& Line) {
    std::fprintf(GLog, "%s\n", Line.c_str());
    std::fflush(GLog);
}

// The line defaults the data grid would give.
class TDemoLineParams : public TDBAxisGridLineParamsKx {
public:
    bool DefaultDataHorzLines() const override { return true; }
    bool DefaultDataVertLines() const override { return true; }
    TDBGridLinesColorSchemeKx GetActualColorScheme() const override { return glcsFlatKx; }
};

// Column 1 shows the one bar; the cell may change when the grid's rules allow it.
class TDemoAxisGrid : public TCustomDBAxisGridKx {
public:
    TGridLineColorsKx* NewGridLineColors() override { return New<TDemoLineParams>(this); }
    // Grid column 0 is the fixed one, so bar indexes run one behind: Col 1 is index 0, and
    // SetSelectedIndex(0) goes back to Col 1.
    int GetSelectedIndex() override { return Col() - 1; }
    void SetSelectedIndex(int Value) override { SetCol(Value + 1); }
    bool CellEditAllowed() override { return CanEditCurrentCell(); }
    void UpdatePlaceBoxListForCell(int ACol, int ARow, TInCellPlaceBoxKx* Box) override {}
    void UpdateCellTextBoundsAtPos(int ACol, int ARow) override {}
};

int Run(int Argc, char** Argv) {
    // Stopping one short of Argc keeps Argv[I + 1] a real argument, so a trailing --log without a
    // name is ignored.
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
        // A status of its own lets the caller tell a missing display from the log failure's 2.
        // Only the platform is ended, as the backend did not start.
        return 77;
    }
    SetErrorBoxHook([](const String&, const String& Text) { Log("error: " + Utf16ToUtf8(Text)); });
    TOwnedPtr<TMemTableKx> Table(New<TMemTableKx>(nullptr));
    Table->SetOptions({mtoPersistentStructKx});
    auto* Name = Table->MemTableData()->DataStruct()->CreateField<TMTStringDataFieldKx>();
    Name->SetFieldName(u"Name");
    Name->SetStringDataType(fdtWideStringKx);
    Name->SetSize(40);
    Table->Open();
    Table->Append();
    Table->FieldByName(u"Name")->SetAsString(u"Ann");
    Table->Post();
    TOwnedPtr<TDataSource> Source(New<TDataSource>(nullptr));
    Source->SetDataSet(Table.get());

    TForm* Form = Application()->CreateForm<TForm>();
    Form->SetCaption(u"Kestrix axis grid demo");
    Form->SetBounds(40, 40, 360, 160);
    auto* Grid = New<TDemoAxisGrid>(Form);
    Grid->SetParent(Form);
    Grid->SetBounds(0, 0, 360, 160);
    Grid->SetDataSourceProp(Source.get());
    Grid->BeginLayout();
    Grid->AxisBars()->Clear();
    Grid->AxisBars()->Add()->SetFieldName(u"Name");
    Grid->EndLayout();
    Grid->SetFixedColCount(1);
    Grid->SetFixedRowCount(1);
    Grid->SetFixedRolColCount(2);
    // One fixed row plus one row for the single record "Ann", which makes cell (1, 1) the only
    // data cell.
    Grid->SetRowCount(2);
    Grid->HorzAxis()->SetCelLens(1, 240);
    // Works on a local copy, so both options reach the grid in one SetOptions call.
    TGridOptionsKx Options = Grid->Options();
    Options.Include(goEditingKx);
    Options.Include(goAlwaysShowEditorKx);
    Grid->SetOptions(Options);
    Grid->SetCol(1);
    Grid->SetRow(1);
    // The handlers capture Run's locals by reference, which holds because Application()->Run()
    // returns before those locals go.
    Grid->OnKeyDown = [&](TObject*, Word& Key, TShiftState) {
        if (Key == VK_F5) {
            Table->Post();
            // Reads the field back after Post has returned, so the line shows the record's value
            // and not just the editor's text.
            Log("stored " + Utf16ToUtf8(Table->FieldByName(u"Name")->AsString()));
            // Zero tells the caller that the key is used up; other keys pass on unchanged.
            Key = 0;
        }
    };
    // Set before Show so that the first activation is caught. The line is logged only if the
    // editor exists and really has the focus, and again on each later activation that finds it so.
    Form->OnActivate = [&](TObject*) {
        Grid->SetFocus();
        Grid->ShowCellEditor();
        if (Grid->InplaceEditor() != nullptr && Grid->InplaceEditor()->Focused()) {
            Log("editor: focused");
        }
    };
    Form->Show();
    Log("ready");
    Application()->Run();
    Log("exit");
    // Detaches the table before the backend and the platform end, in the reverse order of their
    // start.
    Source->SetDataSet(nullptr);
    DoneGtkBackend();
    DonePlatform();
    return 0;
}

} // namespace
} // namespace kx

int main(int Argc, char** Argv) {
    return kx::Run(Argc, Argv);
}
