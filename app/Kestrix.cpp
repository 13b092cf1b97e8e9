// Kestrix.cpp: the program block. Begins opening the display, starts the units, creates the main
// window and the image module (owned by the application; the About box joins them when first
// opened) while the desktop's start may still run, and runs the message loop until the main window
// closes. The desktop backend comes into force when the main window is first shown.
#include "app/ImDMU.h"
#include "app/KestrixUnits.h"
#include "app/MainF.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Unicode.h"
#include "platform/sys/HeapAdvice.h"
#include "platform/ui/Forms.h"

#ifdef KX_HAVE_GTK
#include "platform/backend/gtk/GtkBackend.h"
#endif

#include <cstdio>

namespace {

void RunEditor() {
    using namespace kx;
    Application()->Initialize();
    Application()->SetMainFormOnTaskBar(true);
    Application()->SetTitle(u"Varnik-310 SMS.INI file editor");
    MainD = Application()->CreateForm<TMainD>();
    ImDM = New<TImDM>(Application());
    Application()->Run();
}

} // namespace

int main(int Argc, char** Argv) {
    kx::GrowHeapsInLargeSteps();
#ifdef KX_HAVE_GTK
    kx::StartGtkBackend(&Argc, &Argv);
#endif
    try {
        kx::InitKestrixUnits();
    } catch (const std::exception& E) {
        std::fprintf(stderr, "kestrix: start-up failed: %s\n", E.what());
        return 1;
    }
#ifdef KX_HAVE_GTK
    const bool Desktop = kx::AwaitGtkDisplay(&Argc, &Argv);
    if (!Desktop) {
        std::fprintf(stderr, "kestrix: no display; nothing to show the editor on\n");
        kx::DoneKestrixUnits();
        return 1;
    }
#endif
    int ExitCode = 0;
    try {
        RunEditor();
    } catch (const std::exception& E) {
        std::fprintf(stderr, "kestrix: %s\n", E.what());
        ExitCode = 1;
    }
#ifdef KX_HAVE_GTK
    // Before the units: the backend's end hands the clipboard to the desktop's store, which makes a
    // grid copy's blocks still waiting from the clipboard unit's tape; the unit's end lets them go.
    kx::DoneGtkBackend();
#endif
    kx::DoneKestrixUnits();
    return ExitCode;
}
