// EditorTarget.cpp: the editor's reader of the device file, fed the bytes as the file's content
// through the real load path (the main window loading the file its file box names), then saved
// answering Yes to the question a file read in part brings, loaded and saved again.
// Invariants: no crash; every line the save loses or changes was named at load, a file loaded
// without a word saves as read or in the editor's layout of the same values, and a second load and
// save change nothing (SmsIniOracle.h); the saved file loads back to the same tables.
#include "app/KestrixUnits.h"
#include "app/MainF.h"
#include "editors/DBEditKx.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/SmsIniOracle.h"
#include "memtable/MemTableKx.h"
#include "platform/db/Field.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Unicode.h"
#include "platform/ui/Dialogs.h"

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace kx;
using kx::fuzz::Require;

struct TEditor {
    std::filesystem::path Folder;
    std::filesystem::path File;
    TMainD* Form = nullptr;
    std::vector<String> Boxes;
    // Freed at exit, so the leak check sees the window's tables go; the scratch folder goes too.
    ~TEditor() {
        FreeAndNil(Form);
        std::error_code Ignored;
        std::filesystem::remove_all(Folder, Ignored);
    }
};

// One window for the whole run, in a scratch folder, with the configuration kept away from the
// user's own, every question answered "yes" and every box's text kept.
TEditor& Editor() {
    static const std::unique_ptr<TEditor> Made = [] {
        auto E = std::make_unique<TEditor>();
        E->Folder = std::filesystem::temp_directory_path() / ("kx_fuzz_editor_" + std::to_string(getpid()));
        const std::filesystem::path& Folder = E->Folder;
        std::filesystem::create_directories(Folder / "config");
        setenv("XDG_CONFIG_HOME", (Folder / "config").c_str(), 1);
        InitKestrixUnits();
        SetMessageBoxHook([Boxes = &E->Boxes](const String& Text, const String&, UINT) {
            Boxes->push_back(Text);
            return IDYES;
        });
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    TEditor& E = Editor();
    std::vector<String> Tables;
    bool Loaded = false;
    const std::string Wrong = oracle::LoadSaveTwice(
        *E.Form, E.File, std::string(reinterpret_cast<const char*>(Data), Size), E.Boxes, Loaded, [&E, &Tables] {
            // Rows a save leaves out are named at load.
            if (oracle::NamedLines(E.Boxes).empty()) {
                Tables.push_back(TablesText(*E.Form));
            }
        });
    Require(Wrong.empty(), Wrong.c_str());
    Require(Tables.size() != 2 || Tables[0] == Tables[1],
            "a file loaded without a word and saved loaded back to other tables");
    return 0;
}
