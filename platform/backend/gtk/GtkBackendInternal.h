// GtkBackendInternal.h: the desktop backend's classes, shared by the gtk/*.cpp files only.
// A GTK signal handler never runs platform code: it turns the event into a deferred action (with
// the screen point worked out at once), and TGtkBackend runs the actions after GLib's iteration
// has returned (Wait, Poll). So window procedures never run inside a GTK callback, and an
// exception they raise reaches the platform's message loop instead of unwinding through C frames.
// Invariants: a TGtkWindow exists only for a top-level or pop-up platform window that was shown;
// a record leaves the map before its GTK window is destroyed, so late signals find nothing.
#pragma once

#include "platform/ui/WinApi.h"

#include <gtk/gtk.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace kx {

// A window handle as the user data of a GTK signal, and back: handlers look the window up, so a
// signal that arrives after the window went finds nothing.
inline HWND HandleOf(gpointer Data) {
    return static_cast<HWND>(reinterpret_cast<std::uintptr_t>(Data));
}
inline gpointer DataOf(HWND Wnd) {
    return reinterpret_cast<gpointer>(static_cast<std::uintptr_t>(Wnd));
}

// One desktop window per shown top-level or pop-up platform window.
struct TGtkWindow {
    HWND Wnd = 0;
    GtkWidget* Widget = nullptr; // destroyed with the record
    GtkIMContext* Im = nullptr;  // made when the keyboard first reaches the window; never for pop-ups
    bool Popup = false;          // override-redirect: menus, drop-downs, hints
    bool Framed = false;         // the desktop draws the frame; only the client area is presented
    bool Shown = false;
    TRect Placed;               // the window rectangle last sent to or taken from the desktop
    std::string Title;          // UTF-8, as last given to GTK
    std::vector<Cardinal> Icon; // the window's icon pixels as last given to GTK
    TCursor Cursor = crNone;    // as last given to GTK (crNone until the first sync)
    bool CursorSet = false;
    bool Shaped = false;    // a window or input shape is applied
    bool Maximized = false; // the desktop state as last asked for or reported
    bool Iconified = false;
};

class TClipboard;
class TGtkClipboard;

class TGtkBackend : public TUiBackend {
public:
    TGtkBackend();
    ~TGtkBackend() override;

    void WindowDestroyed(HWND Wnd) override;
    void WindowChanged(HWND Wnd) override;
    void Present(HWND Wnd, const TRect& Dirty) override;
    bool Wait(Int64 MaxWaitMs) override;
    void Poll() override;
    void ClipboardChanged() override;
    void ClipboardNeeded() override;
    void Beep(UINT Type) override { gdk_display_beep(gdk_display_get_default()); }

    TGtkWindow* FindWindow(HWND Wnd);
    // Queues platform work for when the current GLib iteration is over.
    void Defer(std::function<void()> Action);
    // Ends the current wait with no input, so a loop waiting for a GTK answer (a dialog's
    // response) looks again.
    void Wake() { FWoken = true; }
    // The screen point of (X, Y) in the desktop window's own coordinates.
    TPoint ScreenPoint(const TGtkWindow& W, double X, double Y) const;
    // Where the presented part of the platform window's image starts, in window coordinates.
    TPoint PresentedOrigin(const TGtkWindow& W) const;
    // The geometry the desktop gave a window (configure events) becomes the platform's.
    void TakeGeometry(HWND Wnd);
    // Text an input method committed; a key press that is being filtered collects it.
    void Committed(HWND Wnd, const String& Text);
    bool CollectingCommit() const { return FCollecting; }
    void StartCollecting();
    String StopCollecting();
    void DestroyAllWindows();

private:
    bool RunDeferred();
    TGtkWindow& MakeWindow(HWND Wnd);
    void DestroyWindowRecord(HWND Wnd);
    void ShowDesktopWindow(TGtkWindow& W);
    void PlaceWindow(TGtkWindow& W);
    void ApplyMinimumSize(TGtkWindow& W);
    void SyncBeforeWait();
    void SyncTitle(TGtkWindow& W);
    void SyncIcon(TGtkWindow& W);
    void SyncCursor();
    void SyncState(TGtkWindow& W);
    void SyncPointerGrab();
    GdkCursor* CursorFor(TCursor Cursor);
    TGtkClipboard& Clipboard();

    std::unordered_map<HWND, std::unique_ptr<TGtkWindow>> FWindows;
    std::deque<std::function<void()>> FDeferred;
    std::unique_ptr<TGtkClipboard> FClipboard;
    std::map<TCursor, GdkCursor*> FCursors; // owned references
    bool FTakingGeometry = false;           // the desktop's geometry is being applied: don't send it back
    bool FCollecting = false;
    bool FWoken = false;
    String FCommit;
    HWND FGrabbed = 0; // the pop-up holding the pointer grab
    gint64 FLastPoll = 0;
};

// The backend in force, or nullptr when the desktop backend is not installed.
TGtkBackend* GtkBackend();

// GtkInput.cpp: mouse, key, focus and input-method signals of a desktop window.
void ConnectInput(TGtkWindow& W);
// The platform's virtual key of a GTK key event; VK_PACKET-like 0xE7 for a key that only types a
// character of another script (no Latin key sits at its place).
Word VirtualKeyOfEvent(const GdkEventKey& Event);
// The virtual key a key symbol stands for on the default layout; 0 when none.
Word VirtualKeyOfKeyval(guint Keyval);

// GtkWindowState.cpp: a pop-up's window region and colour key as its window and input shapes;
// the desktop's maximised and minimised states as WS_MAXIMIZE/WS_MINIMIZE and a WM_SIZE of that kind.
void ApplyShape(TGtkWindow& W);
void ConnectWindowState(TGtkWindow& W);
void ReportWindowState(HWND Wnd, GdkWindowState State);

// GtkStart.cpp: opens the display, on a thread of its own when OwnThread, after setting the locale
// and taking the start-up notification identifier out of the environment on the caller's thread.
void BeginGtkStart(int* Argc, char*** Argv, bool OwnThread);
// Waits until a begun start opened the display (or failed to); whether it is open and, when it is,
// the desktop's monitors. False when no start was begun.
bool GtkDisplayOpened(std::vector<TMonitorInfo>& Monitors);
// Begins a start here and now if none was begun, waits for a begun one to end; whether the display
// is open. GTK belongs to the caller's thread from then on.
bool CompleteGtkStart(int* Argc, char*** Argv);
// GtkBackend.cpp: the desktop's monitors, as the platform describes them.
std::vector<TMonitorInfo> DesktopMonitors();

// GtkFileDrop.cpp: makes a desktop window take text/uri-list drops for the platform's file drops.
void ConnectFileDrop(TGtkWindow& W);

// GtkFileDialog.cpp: puts the desktop's file chooser behind TOpenDialog, and the previous hook back.
void InstallFileChooser();
void RemoveFileChooser();
// Shows a desktop dialog and runs the platform's loop until it answers; the response. The dialog is
// held inside the work area of its monitor (FitInWorkArea), whatever size it asks for.
gint RunDesktopDialog(GtkWidget* Dialog);
// Window bounds no larger than WorkArea and inside it; bounds that fit are kept, others move only
// as far as they must.
TRect FitInWorkArea(const TRect& Window, const TRect& WorkArea);
// Destroys a dialog RunDesktopDialog ran, drops the caller's reference to it, and sends the server
// the request to take it off the screen at once.
void CloseDesktopDialog(GtkWidget* Dialog);
// The desktop window of the active platform window, as a parent for desktop dialogs.
GtkWindow* ActiveDesktopWindow();

// GtkFontDialog.cpp: puts the desktop's font chooser behind TFontDialog, and the previous hook back.
void InstallFontChooser();
void RemoveFontChooser();
// GtkPrintDialog.cpp: puts the desktop's print dialog and print jobs behind TPrintDialog and the
// printer, and the previous hooks back.
void InstallPrintDialog();
void RemovePrintDialog();

// GtkClipboard.cpp: the bridge between the platform's clipboard and the desktop's.
class TGtkClipboard {
public:
    TGtkClipboard();
    ~TGtkClipboard();
    // The program changed the clipboard: offer its formats on the desktop.
    void Publish();
    // Before a read: take in the list of what another program put on the desktop's clipboard; each
    // block is fetched when the program first reads it.
    void Import();
    // Leaves the content with a clipboard manager, if one runs, before the program ends: the text,
    // a bitmap and the formats kept at exit (ClipboardFormatKeptAtExit), not every block; the text
    // under UTF8_STRING only.
    void Store();

    struct TDesktopSource;

private:
    struct TOffer {
        UINT Format = 0; // 0: the text formats
        bool Mime = false;
    };
    void PutDesktopBlocks(const std::vector<GdkAtom>& Targets);
    static TGtkClipboard* Of(gpointer Owner);
    static void GetData(GtkClipboard* Board, GtkSelectionData* Data, guint Info, gpointer Owner);
    static void ClearData(GtkClipboard* Board, gpointer Owner);
    static void OwnerChanged(GtkClipboard* Board, GdkEvent* Event, gpointer Self);
    void Provide(GtkSelectionData* Data, const TOffer& Offer) const;
    bool Owned() const;

    GtkClipboard* FBoard = nullptr;
    GObject* FOwner = nullptr; // identifies our ownership of the desktop's clipboard
    gulong FOwnerSignal = 0;
    std::vector<TOffer> FOffers; // by target info
    // The text of the published content in UTF-8, made at the first request for a text target and
    // kept while the content is ours.
    mutable std::optional<std::string> FText;
    bool FStale = true; // another program may have put something there since the last import
    bool FBusy = false; // publishing, importing or fetching: the platform's own notifications are ours
    // What the last import found offered; the blocks it left to be fetched hold it weakly, so that
    // once the bridge is gone they fetch nothing.
    std::shared_ptr<TDesktopSource> FSource;
};

// A target the desktop is offered for the platform clipboard's content.
struct TDesktopTarget {
    std::string Target;
    UINT Format = 0;     // 0: the text
    bool Mime = false;   // a MIME type of Format, or image/png for a bitmap
    bool Stored = false; // offered to a clipboard manager when the program ends owning the clipboard
};
// The targets for what the clipboard holds. The text goes under the X text targets and MIME's
// text/plain, with and without charset=utf-8; plain text/plain goes out in UTF-8, as other desktop
// programs offer and read it (the locale's text on a desktop), not as ASCII. A locale's other
// character set has no target: a program in one asks for STRING or COMPOUND_TEXT.
std::vector<TDesktopTarget> DesktopTargets(const TClipboard& C);

// The MIME types the desktop knows a registered clipboard format by, besides its own name.
struct TMimeAlias {
    const char16_t* Format;
    const char* Mime;
    bool AnsiText; // the format holds 8-bit text in the platform's code page; the MIME type wants UTF-8
};
const std::vector<TMimeAlias>& MimeAliases();

} // namespace kx
