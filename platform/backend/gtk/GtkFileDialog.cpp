// GtkFileDialog.cpp: the desktop's file chooser behind TOpenDialog (the dialog's open hook).
// The chooser is modal for GTK (the program's other desktop windows take no input) while the
// platform's message loop keeps running under it, so timers fire and windows repaint; the loop
// ends when the chooser answers or the application terminates. Filters match with the platform's
// own mask rules (MatchesMaskList: case-insensitive), not GTK's case-sensitive patterns.
#include "platform/backend/gtk/GtkBackendInternal.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtDialogs.h"
#include "platform/ui/Forms.h"

#include "platform/rtl/Unicode.h"

#include <algorithm>

namespace kx {

namespace {

constexpr gint NoAnswer = G_MININT;

struct TFilterMasks {
    String Masks;
};

gboolean MatchesFilter(const GtkFileFilterInfo* Info, gpointer Data) {
    const auto* F = static_cast<const TFilterMasks*>(Data);
    return Info->display_name && MatchesMaskList(Utf8ToUtf16(Info->display_name), F->Masks);
}

void DeleteMasks(gpointer Data) {
    delete static_cast<TFilterMasks*>(Data);
}

void AddFilters(GtkFileChooser* Chooser, const TOpenDialog& Dialog) {
    const std::vector<TFileFilter> Filters = Dialog.Filters();
    for (std::size_t I = 0; I < Filters.size(); ++I) {
        GtkFileFilter* Filter = gtk_file_filter_new();
        gtk_file_filter_set_name(Filter, Utf16ToUtf8(Filters[I].Description).c_str());
        gtk_file_filter_add_custom(Filter, GTK_FILE_FILTER_DISPLAY_NAME, MatchesFilter,
                                   new TFilterMasks{Filters[I].Masks}, DeleteMasks);
        gtk_file_chooser_add_filter(Chooser, Filter);
        if (static_cast<int>(I) == Dialog.FilterIndex() - 1) {
            gtk_file_chooser_set_filter(Chooser, Filter);
        }
    }
}

int ChosenFilterIndex(GtkFileChooser* Chooser, int Previous) {
    GtkFileFilter* Current = gtk_file_chooser_get_filter(Chooser);
    GSList* All = gtk_file_chooser_list_filters(Chooser);
    const int Index = Current ? g_slist_index(All, Current) : -1;
    g_slist_free(All);
    return Index < 0 ? Previous : Index + 1;
}

void PresetFile(GtkFileChooser* Chooser, const TOpenDialog& Dialog) {
    if (!Dialog.InitialDir().empty()) {
        gtk_file_chooser_set_current_folder(Chooser, Utf16ToUtf8(Dialog.InitialDir()).c_str());
    }
    if (Dialog.FileName().empty()) {
        return;
    }
    String Name = Dialog.FileName();
    if (Name.front() != u'/' && !Dialog.InitialDir().empty()) {
        const String& Dir = Dialog.InitialDir();
        Name = Dir + (Dir.back() == u'/' ? u"" : u"/") + Name;
    }
    gtk_file_chooser_set_filename(Chooser, Utf16ToUtf8(Name).c_str());
    if (gtk_file_chooser_get_action(Chooser) == GTK_FILE_CHOOSER_ACTION_SAVE) {
        // A name that does not exist yet shows in the name box only this way.
        const auto Slash = Name.rfind(u'/');
        gtk_file_chooser_set_current_name(Chooser, Utf16ToUtf8(Name.substr(Slash + 1)).c_str());
    }
}

bool ChooseFile(TOpenDialog& Dialog) {
    // A save dialog asks about an existing file itself (ofOverwritePrompt), not the chooser.
    const bool Save = dynamic_cast<TSaveDialog*>(&Dialog) != nullptr;
    const String Title = Dialog.Title().empty() ? Dialog.DefaultTitle() : Dialog.Title();
    GtkWidget* Chooser =
        gtk_file_chooser_dialog_new(Utf16ToUtf8(Title).c_str(), ActiveDesktopWindow(),
                                    Save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancel",
                                    GTK_RESPONSE_CANCEL, Save ? "_Save" : "_Open", GTK_RESPONSE_ACCEPT, nullptr);
    g_object_ref(Chooser); // ours until the end, however the chooser is closed
    GtkFileChooser* Files = GTK_FILE_CHOOSER(Chooser);
    gtk_window_set_modal(GTK_WINDOW(Chooser), TRUE);
    gtk_dialog_set_default_response(GTK_DIALOG(Chooser), GTK_RESPONSE_ACCEPT);
    gtk_file_chooser_set_local_only(Files, TRUE);
    gtk_file_chooser_set_show_hidden(Files, Dialog.Options().Contains(TOpenOption::ofForceShowHidden));
    AddFilters(Files, Dialog);
    PresetFile(Files, Dialog);
    const bool Ok = RunDesktopDialog(Chooser) == GTK_RESPONSE_ACCEPT;
    if (Ok) {
        gchar* Name = gtk_file_chooser_get_filename(Files);
        Dialog.SetFileName(Name ? Utf8ToUtf16(Name) : String());
        g_free(Name);
        Dialog.SetFilterIndex(ChosenFilterIndex(Files, Dialog.FilterIndex()));
    }
    CloseDesktopDialog(Chooser);
    return Ok && !Dialog.FileName().empty();
}

TOpenDialogHook GPreviousHook;

void OnResponse(GtkDialog* Dialog, gint Response, gpointer Answer) {
    *static_cast<gint*>(Answer) = Response;
    if (TGtkBackend* B = GtkBackend()) {
        B->Wake();
    }
}

// The chooser asks for the size it last had, or a large default of its own, and is centred on its
// parent: on a small screen it ran past the edges. Each time it is placed or sized it is brought
// back inside its monitor's work area; the maximum size keeps later requests within it too.
gboolean KeepInWorkArea(GtkWidget* Dialog, GdkEvent* /*Event*/, gpointer /*Data*/) {
    GdkWindow* Window = gtk_widget_get_window(Dialog);
    if (!Window) {
        return FALSE;
    }
    GdkRectangle A;
    gdk_monitor_get_workarea(gdk_display_get_monitor_at_window(gdk_window_get_display(Window), Window), &A);
    const TRect Work = Bounds(A.x, A.y, A.width, A.height);
    GdkGeometry Limits{};
    Limits.max_width = Work.Width();
    Limits.max_height = Work.Height();
    gtk_window_set_geometry_hints(GTK_WINDOW(Dialog), nullptr, &Limits, GDK_HINT_MAX_SIZE);
    int X = 0, Y = 0, W = 0, H = 0;
    gtk_window_get_position(GTK_WINDOW(Dialog), &X, &Y);
    gtk_window_get_size(GTK_WINDOW(Dialog), &W, &H);
    const TRect Now = Bounds(X, Y, W, H);
    const TRect Fit = FitInWorkArea(Now, Work);
    if (Fit.Width() != W || Fit.Height() != H) {
        gtk_window_resize(GTK_WINDOW(Dialog), Fit.Width(), Fit.Height());
    }
    if (Fit.Left != X || Fit.Top != Y) {
        gtk_window_move(GTK_WINDOW(Dialog), Fit.Left, Fit.Top);
    }
    return FALSE;
}

} // namespace

TRect FitInWorkArea(const TRect& Window, const TRect& WorkArea) {
    const int W = std::min(Window.Width(), WorkArea.Width());
    const int H = std::min(Window.Height(), WorkArea.Height());
    const int X = std::clamp(Window.Left, WorkArea.Left, WorkArea.Right - W);
    const int Y = std::clamp(Window.Top, WorkArea.Top, WorkArea.Bottom - H);
    return Bounds(X, Y, W, H);
}

// Runs the platform's loop until the chooser answers; a program that terminates meanwhile cancels it.
// Esc and the window's close button answer through a delete event, which GTK would follow by
// destroying the window under us: the chooser only hides then, and the caller destroys it.
gint RunDesktopDialog(GtkWidget* Chooser) {
    gint Answer = NoAnswer;
    const gulong Signal = g_signal_connect(Chooser, "response", G_CALLBACK(OnResponse), &Answer);
    g_signal_connect(Chooser, "delete-event", G_CALLBACK(gtk_widget_hide_on_delete), nullptr);
    g_signal_connect(Chooser, "configure-event", G_CALLBACK(KeepInWorkArea), nullptr);
    gtk_widget_show(Chooser);
    while (Answer == NoAnswer && !Application()->Terminated()) {
        try {
            Application()->HandleMessage();
        } catch (...) {
            Application()->HandleException(Application());
        }
    }
    g_signal_handler_disconnect(Chooser, Signal);
    return Answer;
}

// The caller goes on at once, perhaps to load the chosen file: the dialog must leave the screen now,
// not when the loop next flushes the display's requests, or it stays over the program's windows
// meanwhile and takes the clicks meant for them.
void CloseDesktopDialog(GtkWidget* Dialog) {
    gtk_widget_destroy(Dialog);
    g_object_unref(Dialog);
    gdk_display_flush(gdk_display_get_default());
}

GtkWindow* ActiveDesktopWindow() {
    TGtkBackend* B = GtkBackend();
    TGtkWindow* W = B ? B->FindWindow(GetActiveWindow()) : nullptr;
    return W ? GTK_WINDOW(W->Widget) : nullptr;
}

void InstallFileChooser() {
    GPreviousHook = SetOpenDialogHook(ChooseFile);
}

void RemoveFileChooser() {
    SetOpenDialogHook(std::move(GPreviousHook));
}

} // namespace kx
