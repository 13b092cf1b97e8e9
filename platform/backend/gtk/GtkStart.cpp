// GtkStart.cpp: opening the display. Opening it and loading the desktop's theme take tens of
// milliseconds during which the program can start its own units and build its main window, so a
// begun start runs GTK on a thread of its own; GTK belongs to that thread until the start is
// complete, then to the thread that completed it.
// The process-wide state GTK would change on that thread is changed here first, before the
// thread runs: the locale (GTK sets it from the environment) and the environment (GTK takes the
// desktop's start-up notification identifier out of it), so no other thread reads either while it
// changes.
#include "platform/backend/gtk/GtkBackendInternal.h"

#include "platform/sys/HeapAdvice.h"

#include <clocale>
#include <cstdlib>
#include <future>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

// Last: these define macros that must not reach the headers above.
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif

namespace kx {

namespace {

struct TGtkStart {
    bool Begun = false;
    std::thread Worker;
    std::future<bool> DisplayOpened;
    std::optional<bool> Opened;           // DisplayOpened's answer once taken
    std::vector<TMonitorInfo> Monitors;   // written by the worker before DisplayOpened is ready
    std::optional<std::string> StartupId; // the desktop's, taken out of the environment
    bool OnXlib = false;                  // written by the worker before DisplayOpened is ready

    bool DisplayOpen() {
        if (!Opened) {
            Opened = DisplayOpened.get();
        }
        return *Opened;
    }
    ~TGtkStart() {
        if (Worker.joinable()) {
            Worker.join();
        }
    }
};

TGtkStart& GtkStart() {
    static TGtkStart Start;
    return Start;
}

void HandOverStartupId(const std::string& Id) {
    GdkDisplay* Display = gdk_display_get_default();
#ifdef GDK_WINDOWING_X11
    if (GDK_IS_X11_DISPLAY(Display)) {
        gdk_x11_display_set_startup_notification_id(Display, Id.c_str());
    }
#endif
#ifdef GDK_WINDOWING_WAYLAND
    if (GDK_IS_WAYLAND_DISPLAY(Display)) {
        gdk_wayland_display_set_startup_notification_id(Display, Id.c_str());
    }
#endif
}

// Everything the desktop's first window would otherwise wait for: the display, then the settings
// and the theme they name. The monitors are read in between, so a waiter can place windows while
// the theme loads.
void OpenDisplay(TGtkStart& Start, int* Argc, char*** Argv, std::promise<bool>& Opened) {
    // The theme load fills megabytes of this thread's fresh heap; backed by huge pages they cost
    // far fewer page faults, several milliseconds of the first window's wait.
    AdviseHugePagesForThreadHeap();
    if (!gtk_init_check(Argc, Argv)) {
        Opened.set_value(false);
        return;
    }
    if (Start.StartupId) {
        HandOverStartupId(*Start.StartupId);
    }
    Start.Monitors = DesktopMonitors();
#if defined(GDK_WINDOWING_X11) && defined(KX_HAVE_XLIB)
    Start.OnXlib = GDK_IS_X11_DISPLAY(gdk_display_get_default());
#endif
    Opened.set_value(true);
    gtk_settings_get_default();
}

void SetProcessStateForGtk(TGtkStart& Start) {
    // Everything is painted into Cairo image surfaces, so GTK's GL support would only cost start-up
    // time: on X11 it loads the system's GL libraries and driver to choose visuals. GDK_GL is what
    // GTK 3 reads for its GL use; a value the user set, asking for GL or not, is left alone.
    setenv("GDK_GL", "disable", 0);
    gtk_disable_setlocale();
    std::setlocale(LC_ALL, "");
    if (const char* Id = std::getenv("DESKTOP_STARTUP_ID")) {
        if (*Id && g_utf8_validate(Id, -1, nullptr)) {
            Start.StartupId = Id;
        }
        // Not for the programs this one starts.
        unsetenv("DESKTOP_STARTUP_ID");
    }
}

// Xlib reads its locale tables when it first converts text for the server: on X11 that is the first
// window title outside Latin-1, a Russian one here, on the way to the window's first show. A thread
// that waits for the theme to load reads them instead. GDK uses Xlib's locale functions only to
// convert text properties, never while it starts, so the two threads do not meet there.
void ReadXlibLocaleTables(TGtkStart& Start) {
#if defined(GDK_WINDOWING_X11) && defined(KX_HAVE_XLIB)
    if (Start.DisplayOpen() && Start.OnXlib) {
        XSupportsLocale();
    }
#endif
}

} // namespace

void BeginGtkStart(int* Argc, char*** Argv, bool OwnThread) {
    TGtkStart& Start = GtkStart();
    if (Start.Begun) {
        return;
    }
    Start.Begun = true;
    SetProcessStateForGtk(Start);
    auto Opened = std::make_shared<std::promise<bool>>();
    Start.DisplayOpened = Opened->get_future();
    if (OwnThread) {
        try {
            Start.Worker = std::thread([&Start, Argc, Argv, Opened] { OpenDisplay(Start, Argc, Argv, *Opened); });
            return;
        } catch (const std::system_error&) {
            // No thread to spare: the display opens here and now.
        }
    }
    OpenDisplay(Start, Argc, Argv, *Opened);
}

bool GtkDisplayOpened(std::vector<TMonitorInfo>& Monitors) {
    TGtkStart& Start = GtkStart();
    if (!Start.Begun || !Start.DisplayOpen()) {
        return false;
    }
    Monitors = Start.Monitors;
    return true;
}

bool CompleteGtkStart(int* Argc, char*** Argv) {
    TGtkStart& Start = GtkStart();
    BeginGtkStart(Argc, Argv, false);
    if (Start.Worker.joinable()) {
        ReadXlibLocaleTables(Start);
        Start.Worker.join();
    }
    return Start.DisplayOpen();
}

} // namespace kx
