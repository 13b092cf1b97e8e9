// Kestrix.cpp: the program block. Begins opening the display, starts the units, creates the main
// window and the image module (owned by the application; the About box joins them when first
// opened) while the desktop's start may still run, and runs the message loop until the main window
// closes. The desktop backend comes into force when the main window is first shown.
#include "app/ImDMU.h"
#include "app/KestrixUnits.h"
#include "app/MainF.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Unicode.h"
#include "platform/ui/Forms.h"

#ifdef KX_HAVE_GTK
#include "platform/backend/gtk/GtkBackend.h"
#endif

#include <malloc.h>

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
    // The start runs on several threads at once, and a thread's heap grows a page at a time by
    // default: one mprotect per page, each changing the address space the other threads are
    // faulting their libraries into. Growing heaps in large steps brings the first window several
    // milliseconds sooner, and the desktop's start gets a heap large enough from the outset to be
    // backed by huge pages. The price: a heap keeps up to that much freed memory at its top.
    mallopt(M_TOP_PAD, 16 << 20);
    // Setting the pad also stops the C library from raising its mmap threshold as large blocks
    // are freed, so it is set where that adaptation would end: window-sized paint buffers keep
    // coming from the heap instead of fresh zeroed pages at every paint.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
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
    kx::DoneGtkBackend();
#endif
    kx::DoneKestrixUnits();
    return ExitCode;
}
