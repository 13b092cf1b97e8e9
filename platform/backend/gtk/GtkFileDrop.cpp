// GtkFileDrop.cpp: files dragged from the desktop (text/uri-list) dropped on a platform window.
// Every non-pop-up desktop window takes the drag; the drop then goes through DropFilesAt, which
// hands it to the platform window under the point that accepts files, or refuses it. Only local
// files (file:// URIs) count.
#include "platform/backend/gtk/GtkBackendInternal.h"

#include "platform/rtl/Unicode.h"
#include "platform/ui/FileDrop.h"

#include <vector>

namespace kx {
namespace {

std::vector<String> LocalFiles(GtkSelectionData* Data) {
    std::vector<String> Files;
    gchar** Uris = gtk_selection_data_get_uris(Data);
    for (gchar** Uri = Uris; Uri && *Uri; ++Uri) {
        if (gchar* Name = g_filename_from_uri(*Uri, nullptr, nullptr)) {
            Files.push_back(Utf8ToUtf16(Name));
            g_free(Name);
        }
    }
    g_strfreev(Uris);
    return Files;
}

void OnDragDataReceived(GtkWidget*, GdkDragContext* Context, gint X, gint Y, GtkSelectionData* Data, guint, guint Time,
                        gpointer WndData) {
    TGtkBackend* B = GtkBackend();
    TGtkWindow* W = B ? B->FindWindow(HandleOf(WndData)) : nullptr;
    bool Taken = false;
    if (W) {
        Taken = DropFilesAt(B->ScreenPoint(*W, X, Y), LocalFiles(Data)) != 0;
        B->Wake();
    }
    gtk_drag_finish(Context, Taken, FALSE, Time);
}

} // namespace

void ConnectFileDrop(TGtkWindow& W) {
    if (W.Popup) {
        return;
    }
    static GtkTargetEntry UriList{const_cast<gchar*>("text/uri-list"), 0, 0};
    gtk_drag_dest_set(W.Widget, GTK_DEST_DEFAULT_ALL, &UriList, 1, GDK_ACTION_COPY);
    g_signal_connect(W.Widget, "drag-data-received", G_CALLBACK(OnDragDataReceived), DataOf(W.Wnd));
}

} // namespace kx
