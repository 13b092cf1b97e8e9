// GtkFontDialog.cpp: the desktop's font chooser behind TFontDialog (the dialog's font hook).
// The chooser starts at the dialog's font and answers a family, a size in points and the bold and
// italic styles; underline and strike-out, which it does not show, are kept as they were.
#include "platform/backend/gtk/GtkBackendInternal.h"

#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/Unicode.h"
#include "platform/ui/ExtDialogs.h"

namespace kx {
namespace {

PangoFontDescription* DescriptionOf(const TFont& Font) {
    PangoFontDescription* D = pango_font_description_new();
    pango_font_description_set_family(D, Utf16ToUtf8(Font.Name()).c_str());
    pango_font_description_set_size(D, Font.Size() * PANGO_SCALE);
    pango_font_description_set_weight(D, Font.Style().Contains(fsBold) ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(D, Font.Style().Contains(fsItalic) ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    return D;
}

void TakeDescription(const PangoFontDescription* D, TFont& Font) {
    if (const char* Family = pango_font_description_get_family(D)) {
        Font.SetName(Utf8ToUtf16(Family));
    }
    if (const gint Size = pango_font_description_get_size(D); Size > 0) {
        Font.SetSize((Size + PANGO_SCALE / 2) / PANGO_SCALE);
    }
    TFontStyles Style = Font.Style();
    Style.Exclude(fsBold);
    Style.Exclude(fsItalic);
    if (pango_font_description_get_weight(D) >= PANGO_WEIGHT_BOLD) {
        Style.Include(fsBold);
    }
    if (pango_font_description_get_style(D) != PANGO_STYLE_NORMAL) {
        Style.Include(fsItalic);
    }
    Font.SetStyle(Style);
}

bool ChooseFont(TFontDialog& Dialog) {
    GtkWidget* Chooser = gtk_font_chooser_dialog_new("Font", ActiveDesktopWindow());
    g_object_ref(Chooser); // ours until the end, however the chooser is closed
    gtk_window_set_modal(GTK_WINDOW(Chooser), TRUE);
    PangoFontDescription* Start = DescriptionOf(*Dialog.Font());
    gtk_font_chooser_set_font_desc(GTK_FONT_CHOOSER(Chooser), Start);
    pango_font_description_free(Start);
    const bool Ok = RunDesktopDialog(Chooser) == GTK_RESPONSE_OK;
    if (Ok) {
        if (PangoFontDescription* Chosen = gtk_font_chooser_get_font_desc(GTK_FONT_CHOOSER(Chooser))) {
            TakeDescription(Chosen, *Dialog.Font());
            pango_font_description_free(Chosen);
        }
    }
    CloseDesktopDialog(Chooser);
    return Ok;
}

TFontDialogHook GPreviousFontDialogHook;

} // namespace

void InstallFontChooser() {
    GPreviousFontDialogHook = SetFontDialogHook(ChooseFont);
}

void RemoveFontChooser() {
    SetFontDialogHook(std::move(GPreviousFontDialogHook));
}

} // namespace kx
