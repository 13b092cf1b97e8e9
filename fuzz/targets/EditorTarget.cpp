// EditorTarget.cpp: the editor's reader of the device file, fed the bytes as the file's content
// through the real load path (the main window loading the file its file box names).
// Invariant: no crash; when a file loads whole, what a save then writes loads back to the same
// tables.
#include "app/KestrixUnits.h"
#include "app/MainF.h"
#include "editors/DBEditKx.h"
#include "fuzz/FuzzSupport.h"
#include "memtable/MemTableKx.h"
#include "platform/db/Field.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Unicode.h"
#include "platform/ui/Dialogs.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

namespace {

using namespace kx;
using kx::fuzz::Require;

struct TEditor {
    std::filesystem::path Folder;
    std::filesystem::path File;
    TMainD* Form = nullptr;
    // Freed at exit, so the leak check sees the window's tables go; the scratch folder goes too.
    ~TEditor() {
        FreeAndNil(Form);
        std::error_code Ignored;
        std::filesystem::remove_all(Folder, Ignored);
    }
};

// One window for the whole run, in a scratch folder, with the configuration kept away from the
// user's own and every question answered "no".
TEditor& Editor() {
    static const std::unique_ptr<TEditor> Made = [] {
        auto E = std::make_unique<TEditor>();
        E->Folder = std::filesystem::temp_directory_path() / ("kx_fuzz_editor_" + std::to_string(getpid()));
        const std::filesystem::path& Folder = E->Folder;
        std::filesystem::create_directories(Folder / "config");
        setenv("XDG_CONFIG_HOME", (Folder / "config").c_str(), 1);
        InitKestrixUnits();
        SetMessageBoxHook([](const String&, const String&, UINT) { return IDNO; });
        E->File = Folder / "SMS.INI";
        // The window looks for the device file in the current folder when it is made.
        const auto Old = std::filesystem::current_path();
        std::filesystem::current_path(Folder);
        E->Form = New<TMainD>(nullptr);
        std::filesystem::current_path(Old);
        E->Form->eFileName->SetText(Utf8ToUtf16(E->File.string()));
        return E;
    }();
    return *Made;
}

String TablesText(TMainD& Form) {
    String Text;
    for (TMemTableKx* Table : {Form.TelMD, Form.MessageMD, Form.CommandMD, Form.WeektimerMD}) {
        Text += u"[table]\n";
        for (Table->First(); !Table->Eof(); Table->Next()) {
            for (int I = 0; I < Table->Fields().Count(); ++I) {
                Text += Table->Fields()[I]->AsString() + u"\t";
            }
            Text += u"\n";
        }
    }
    return Text;
}

bool Loads(TMainD& Form) {
    try {
        Form.LoadIniFile();
        return true;
    } catch (const Exception&) {
        return false;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    TEditor& E = Editor();
    std::ofstream(E.File, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(Data), static_cast<std::streamsize>(Size));
    if (!Loads(*E.Form)) {
        return 0;
    }
    const String Loaded = TablesText(*E.Form);
    try {
        E.Form->sbSaveClick(nullptr);
    } catch (const EAbort&) {
        // A file read in part (sections the device does not know) is saved over only after a
        // question, which is answered "no" here: nothing was written, so there is nothing to compare.
        return 0;
    }
    Require(Loads(*E.Form), "a saved file did not load");
    Require(TablesText(*E.Form) == Loaded, "a saved file loaded back to other tables");
    return 0;
}
