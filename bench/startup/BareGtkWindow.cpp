// BareGtkWindow: the start-up reference, a GTK 3 window program that does nothing else. It shows
// one window of the editor's size and waits; the start-up benchmark ends it.
#include <gtk/gtk.h>

int main(int Argc, char** Argv) {
    gtk_init(&Argc, &Argv);
    GtkWidget* Window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(Window), "Bare GTK window");
    gtk_window_set_default_size(GTK_WINDOW(Window), 1039, 540);
    g_signal_connect(Window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_widget_show(Window);
    gtk_main();
    return 0;
}
