// GtkPrintDialog.cpp: the desktop's print dialog behind TPrintDialog (the dialog's print hook), and
// the print job that sends a finished PDF to the printer chosen there (the print job hook).
// Pages are always rendered into a PDF through Cairo. When the dialog's choice is its file printer
// ("Print to File"), the file it names is the print; a real printer makes the print go to a
// temporary PDF, which a GTK print job sends to the printer and removes once sent.
#include "platform/backend/gtk/GtkBackendInternal.h"

#include "platform/rtl/Unicode.h"
#include "platform/ui/ExtDialogs.h"

#include <gtk/gtkunixprint.h>

#include <glib/gstdio.h>

#include <string>

namespace kx {
namespace {

// The printer of the last accepted dialog while its file is still to be printed.
struct TChosenPrinter {
    GtkPrinter* Printer = nullptr;
    GtkPrintSettings* Settings = nullptr;
    GtkPageSetup* Setup = nullptr;
    std::string FileName;
};

TChosenPrinter GChosen;
TPrintDialogHook GPreviousDialogHook;
TPrintJobHook GPreviousJobHook;

void ForgetPrinter() {
    for (gpointer Object : {static_cast<gpointer>(GChosen.Printer), static_cast<gpointer>(GChosen.Settings),
                            static_cast<gpointer>(GChosen.Setup)}) {
        if (Object != nullptr) {
            g_object_unref(Object);
        }
    }
    GChosen = TChosenPrinter();
}

std::string TemporaryPdf() {
    gchar* Name = nullptr;
    const gint Fd = g_file_open_tmp("kestrix-print-XXXXXX.pdf", &Name, nullptr);
    if (Fd < 0) {
        return std::string(g_get_tmp_dir()) + "/kestrix-print.pdf";
    }
    g_close(Fd, nullptr);
    std::string Result = Name;
    g_free(Name);
    return Result;
}

GtkPrintSettings* StartSettings(const TPrintDialog& Dialog) {
    GtkPrintSettings* Settings = gtk_print_settings_new();
    gtk_print_settings_set_n_copies(Settings, Dialog.Copies());
    gtk_print_settings_set(Settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
    if (gchar* Uri = g_filename_to_uri(Utf16ToUtf8(Dialog.FileName()).c_str(), nullptr, nullptr)) {
        gtk_print_settings_set(Settings, GTK_PRINT_SETTINGS_OUTPUT_URI, Uri);
        g_free(Uri);
    }
    return Settings;
}

void TakeChoice(GtkPrintUnixDialog* Chooser, TPrintDialog& Dialog) {
    ForgetPrinter();
    GtkPrintSettings* Settings = gtk_print_unix_dialog_get_settings(Chooser);
    Dialog.SetCopies(gtk_print_settings_get_n_copies(Settings));
    GtkPrinter* Printer = gtk_print_unix_dialog_get_selected_printer(Chooser);
    if (Printer == nullptr || gtk_printer_is_virtual(Printer)) {
        // the file printer: its output URI names the PDF
        const gchar* Uri = gtk_print_settings_get(Settings, GTK_PRINT_SETTINGS_OUTPUT_URI);
        if (gchar* Path = Uri != nullptr ? g_filename_from_uri(Uri, nullptr, nullptr) : nullptr) {
            Dialog.SetFileName(Utf8ToUtf16(Path));
            g_free(Path);
        }
        g_object_unref(Settings);
        return;
    }
    GChosen.Printer = GTK_PRINTER(g_object_ref(Printer));
    GChosen.Settings = Settings;
    GChosen.Setup = GTK_PAGE_SETUP(g_object_ref(gtk_print_unix_dialog_get_page_setup(Chooser)));
    GChosen.FileName = TemporaryPdf();
    Dialog.SetFileName(Utf8ToUtf16(GChosen.FileName));
}

bool ChoosePrinter(TPrintDialog& Dialog) {
    GtkWidget* Chooser = gtk_print_unix_dialog_new("Print", ActiveDesktopWindow());
    g_object_ref(Chooser); // ours until the end, however the dialog is closed
    gtk_window_set_modal(GTK_WINDOW(Chooser), TRUE);
    GtkPrintSettings* Start = StartSettings(Dialog);
    gtk_print_unix_dialog_set_settings(GTK_PRINT_UNIX_DIALOG(Chooser), Start);
    g_object_unref(Start);
    // the print makes its copies itself and is a PDF, which every printer of the dialog takes
    gtk_print_unix_dialog_set_manual_capabilities(
        GTK_PRINT_UNIX_DIALOG(Chooser),
        static_cast<GtkPrintCapabilities>(GTK_PRINT_CAPABILITY_COPIES | GTK_PRINT_CAPABILITY_GENERATE_PDF));
    const bool Ok = RunDesktopDialog(Chooser) == GTK_RESPONSE_OK;
    if (Ok) {
        TakeChoice(GTK_PRINT_UNIX_DIALOG(Chooser), Dialog);
    }
    CloseDesktopDialog(Chooser);
    return Ok;
}

void JobSent(GtkPrintJob* Job, gpointer Data, const GError* Error) {
    auto* FileName = static_cast<std::string*>(Data);
    if (Error != nullptr) {
        g_warning("printing %s failed: %s", FileName->c_str(), Error->message);
    }
    g_remove(FileName->c_str());
}

void SendToPrinter(const String& PdfFileName, const String& Title) {
    const std::string Path = Utf16ToUtf8(PdfFileName);
    if (GChosen.Printer == nullptr || Path != GChosen.FileName) {
        return; // a file print: the file is the print
    }
    GtkPrintJob* Job = gtk_print_job_new(Utf16ToUtf8(Title).c_str(), GChosen.Printer, GChosen.Settings, GChosen.Setup);
    GError* Error = nullptr;
    if (!gtk_print_job_set_source_file(Job, Path.c_str(), &Error)) {
        const String Message = Utf8ToUtf16(Error->message);
        g_error_free(Error);
        g_object_unref(Job);
        ForgetPrinter();
        throw EPrinter(u"Cannot print " + PdfFileName + u": " + Message);
    }
    gtk_print_job_send(Job, JobSent, new std::string(Path),
                       [](gpointer Data) { delete static_cast<std::string*>(Data); });
    g_object_unref(Job); // the job keeps itself while it sends
    ForgetPrinter();
}

} // namespace

void InstallPrintDialog() {
    GPreviousDialogHook = SetPrintDialogHook(ChoosePrinter);
    GPreviousJobHook = SetPrintJobHook(SendToPrinter);
}

void RemovePrintDialog() {
    SetPrintDialogHook(std::move(GPreviousDialogHook));
    SetPrintJobHook(std::move(GPreviousJobHook));
    ForgetPrinter();
}

} // namespace kx
