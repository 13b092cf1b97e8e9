// GtkClipboard.cpp: the platform's clipboard shared with the desktop's CLIPBOARD selection.
// Publishing offers every format the program put there: text under the desktop's text targets,
// each registered format under its own name (so another copy of the program finds "KXDBIF") and
// under the MIME types other programs paste ("Csv" as text/csv in UTF-8: the program's own desktop
// rendering when it gave one, else the block converted); a bitmap as image/png. The data is produced
// when asked for, from the platform's clipboard at that moment: a deferred block is made then, and
// all of them when the program ends owning the clipboard and the desktop's store takes the data. Importing happens
// lazily, before the program reads a clipboard that another program took over since the last import.
#include "platform/backend/gtk/GtkBackendInternal.h"

#include "platform/classes/Stream.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/PngImage.h"
#include "platform/ui/Clipboard.h"

#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/Unicode.h"

namespace kx {

namespace {

constexpr UINT FirstRegisteredFormat = 0xC000;
constexpr const char* BridgeKey = "kx-clipboard-bridge";

std::string ToUtf8(const String& Text) {
    return Utf16ToUtf8(Text);
}

// The registered formats the program knows, by number.
std::vector<UINT> RegisteredFormats() {
    std::vector<UINT> Result;
    for (UINT F = FirstRegisteredFormat; !GetClipboardFormatName(F).empty(); ++F) {
        Result.push_back(F);
    }
    return Result;
}

// Text formats end with a zero on the classic clipboard; a desktop consumer wants none.
TBytes WithoutTrailingZeros(TBytes Data) {
    while (!Data.empty() && Data.back() == 0) {
        Data.pop_back();
    }
    return Data;
}

bool Offered(GdkAtom* Targets, gint Count, const std::string& Name) {
    const GdkAtom Atom = gdk_atom_intern(Name.c_str(), FALSE);
    for (gint I = 0; I < Count; ++I) {
        if (Targets[I] == Atom) {
            return true;
        }
    }
    return false;
}

bool Fetch(GtkClipboard* Board, const std::string& Target, TBytes& Data) {
    GtkSelectionData* Sel = gtk_clipboard_wait_for_contents(Board, gdk_atom_intern(Target.c_str(), FALSE));
    if (!Sel) {
        return false;
    }
    const gint Length = gtk_selection_data_get_length(Sel);
    const guchar* Bytes = gtk_selection_data_get_data(Sel);
    const bool Ok = Length >= 0 && Bytes;
    if (Ok) {
        Data.assign(Bytes, Bytes + Length);
    }
    gtk_selection_data_free(Sel);
    return Ok;
}

const TMimeAlias* AliasOf(UINT Format, const char* Mime) {
    const String Name = GetClipboardFormatName(Format);
    for (const TMimeAlias& A : MimeAliases()) {
        if (Name == A.Format && std::string(Mime) == A.Mime) {
            return &A;
        }
    }
    return nullptr;
}

// A registered format fetched from the desktop: under its own name as it is, else under one of
// its MIME types, converted back.
bool FetchFormat(GtkClipboard* Board, GdkAtom* Targets, gint Count, UINT Format, TBytes& Data) {
    const String Name = GetClipboardFormatName(Format);
    if (Offered(Targets, Count, ToUtf8(Name))) {
        return Fetch(Board, ToUtf8(Name), Data);
    }
    for (const TMimeAlias& A : MimeAliases()) {
        if (Name != A.Format || !Offered(Targets, Count, A.Mime) || !Fetch(Board, A.Mime, Data)) {
            continue;
        }
        if (A.AnsiText) {
            const AnsiString Ansi = StringToAnsi(Utf8ToUtf16(std::string(Data.begin(), Data.end())));
            Data.assign(Ansi.begin(), Ansi.end());
            Data.push_back(0);
        }
        return true;
    }
    return false;
}

} // namespace

const std::vector<TMimeAlias>& MimeAliases() {
    static const std::vector<TMimeAlias> Aliases = {
        {u"Csv", "text/csv", true},
        {u"Rich Text Format", "text/rtf", false},
        {u"Rich Text Format", "application/rtf", false},
        {u"XML Spreadsheet", "application/xml", false},
    };
    return Aliases;
}

TGtkClipboard::TGtkClipboard() {
    FBoard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    FOwner = G_OBJECT(g_object_new(G_TYPE_OBJECT, nullptr));
    g_object_set_data(FOwner, BridgeKey, this);
    FOwnerSignal = g_signal_connect(FBoard, "owner-change", G_CALLBACK(OwnerChanged), this);
}

TGtkClipboard::~TGtkClipboard() {
    g_signal_handler_disconnect(FBoard, FOwnerSignal);
    if (Owned()) {
        gtk_clipboard_clear(FBoard);
    }
    g_object_unref(FOwner);
}

bool TGtkClipboard::Owned() const {
    return gtk_clipboard_get_owner(FBoard) == FOwner;
}

void TGtkClipboard::OwnerChanged(GtkClipboard* Board, GdkEvent* Event, gpointer Self) {
    TGtkClipboard* C = static_cast<TGtkClipboard*>(Self);
    if (!C->Owned()) {
        C->FStale = true;
    }
}

TGtkClipboard* TGtkClipboard::Of(gpointer Owner) {
    return static_cast<TGtkClipboard*>(g_object_get_data(G_OBJECT(Owner), BridgeKey));
}

// Another program took the clipboard (or we set it again, which Publish then settles).
void TGtkClipboard::ClearData(GtkClipboard* Board, gpointer Owner) {
    if (TGtkClipboard* C = Of(Owner)) {
        C->FStale = true;
    }
}

void TGtkClipboard::Publish() {
    if (FBusy) {
        return;
    }
    FBusy = true;
    TScopeExit Busy([this] { FBusy = false; });
    TClipboard* C = Clipboard();
    FOffers.clear();
    GtkTargetList* List = gtk_target_list_new(nullptr, 0);
    if (C->HasFormat(CF_UNICODETEXT) || C->HasFormat(CF_TEXT)) {
        FOffers.push_back({0, false});
        gtk_target_list_add_text_targets(List, static_cast<guint>(FOffers.size() - 1));
    }
    // A bitmap (a BMP file on the classic clipboard) goes to the desktop as a PNG image.
    if (C->HasFormat(CF_BITMAP)) {
        FOffers.push_back({CF_BITMAP, true});
        gtk_target_list_add(List, gdk_atom_intern("image/png", FALSE), 0, static_cast<guint>(FOffers.size() - 1));
    }
    for (UINT Format : RegisteredFormats()) {
        if (!C->HasFormat(Format)) {
            continue;
        }
        const String Name = GetClipboardFormatName(Format);
        FOffers.push_back({Format, false});
        gtk_target_list_add(List, gdk_atom_intern(ToUtf8(Name).c_str(), FALSE), 0,
                            static_cast<guint>(FOffers.size() - 1));
        for (const TMimeAlias& A : MimeAliases()) {
            if (Name == A.Format) {
                FOffers.push_back({Format, true});
                gtk_target_list_add(List, gdk_atom_intern(A.Mime, FALSE), 0, static_cast<guint>(FOffers.size() - 1));
            }
        }
    }
    gint Count = 0;
    GtkTargetEntry* Table = gtk_target_table_new_from_list(List, &Count);
    if (Count > 0) {
        gtk_clipboard_set_with_owner(FBoard, Table, static_cast<guint>(Count), GetData, ClearData, FOwner);
        gtk_clipboard_set_can_store(FBoard, nullptr, 0);
    } else if (Owned()) {
        gtk_clipboard_clear(FBoard);
    }
    gtk_target_table_free(Table, Count);
    gtk_target_list_unref(List);
    FStale = false;
}

void TGtkClipboard::GetData(GtkClipboard* Board, GtkSelectionData* Data, guint Info, gpointer Owner) {
    TGtkClipboard* C = Of(Owner);
    if (!C || Info >= C->FOffers.size()) {
        return;
    }
    // A block made on this request may fail; the asking program then gets no data, as for a
    // target we do not have, and nothing unwinds through the toolkit.
    try {
        C->Provide(Data, C->FOffers[Info]);
    } catch (const Exception&) {
    }
}

void TGtkClipboard::Provide(GtkSelectionData* Data, const TOffer& Offer) const {
    const TClipboard* C = Clipboard();
    if (Offer.Format == 0) {
        const std::string Text = ToUtf8(C->AsText());
        gtk_selection_data_set_text(Data, Text.c_str(), static_cast<gint>(Text.size()));
        return;
    }
    TBytes Bytes = C->AsData(Offer.Format);
    if (Offer.Format == CF_BITMAP) {
        try {
            TBytesStream Bmp;
            Bmp.Create(Bytes);
            TOwnedPtr<TBitmap> Picture(New<TBitmap>());
            Picture->LoadFromStream(Bmp);
            Bytes = EncodePng(Picture->Surface());
        } catch (const Exception&) {
            return; // a damaged bitmap is not offered as an image
        }
        gtk_selection_data_set(Data, gtk_selection_data_get_target(Data), 8, Bytes.data(),
                               static_cast<gint>(Bytes.size()));
        return;
    }
    if (Offer.Mime) {
        gchar* Target = gdk_atom_name(gtk_selection_data_get_target(Data));
        const std::string Mime = Target;
        g_free(Target);
        // The program's own rendering for this type, when it gave one, is what the block stands for.
        if (TBytes Rendered = C->DesktopRendering(Offer.Format, Mime); !Rendered.empty()) {
            Bytes = std::move(Rendered);
        } else {
            Bytes = WithoutTrailingZeros(std::move(Bytes));
            const TMimeAlias* A = AliasOf(Offer.Format, Mime.c_str());
            if (A && A->AnsiText) {
                const std::string Utf8 = ToUtf8(AnsiToString(AnsiString(Bytes.begin(), Bytes.end())));
                Bytes.assign(Utf8.begin(), Utf8.end());
            }
        }
    }
    gtk_selection_data_set(Data, gtk_selection_data_get_target(Data), 8, Bytes.data(), static_cast<gint>(Bytes.size()));
}

namespace {

// A picture another program offers as image/png, as the BMP bytes of CF_BITMAP; false when it
// offers none or the PNG does not decode.
bool FetchPngAsBitmap(GtkClipboard* Board, GdkAtom* Targets, gint Count, TBytes& Data) {
    TBytes Png;
    if (!Offered(Targets, Count, "image/png") || !Fetch(Board, "image/png", Png)) {
        return false;
    }
    try {
        TBytesStream In;
        In.Create(Png);
        TOwnedPtr<TPngImage> Image(New<TPngImage>());
        Image->LoadFromStream(In);
        TOwnedPtr<TBitmap> Bitmap(New<TBitmap>());
        Bitmap->Assign(Image.get());
        Word Format = 0;
        Bitmap->SaveToClipboardFormat(Format, Data);
        return Format == CF_BITMAP;
    } catch (const Exception&) {
        return false;
    }
}

} // namespace

void TGtkClipboard::Import() {
    if (FBusy || !FStale) {
        return;
    }
    if (Owned()) {
        FStale = false;
        return;
    }
    FBusy = true;
    TScopeExit Busy([this] { FBusy = false; });
    GdkAtom* Targets = nullptr;
    gint Count = 0;
    String Text;
    bool HasText = false;
    std::vector<std::pair<UINT, TBytes>> Found;
    if (gtk_clipboard_wait_for_targets(FBoard, &Targets, &Count)) {
        for (UINT Format : RegisteredFormats()) {
            TBytes Data;
            if (FetchFormat(FBoard, Targets, Count, Format, Data)) {
                Found.emplace_back(Format, std::move(Data));
            }
        }
        if (TBytes Bmp; FetchPngAsBitmap(FBoard, Targets, Count, Bmp)) {
            Found.emplace_back(CF_BITMAP, std::move(Bmp));
        }
        if (gtk_targets_include_text(Targets, Count)) {
            if (gchar* Utf8 = gtk_clipboard_wait_for_text(FBoard)) {
                Text = Utf8ToUtf16(Utf8);
                HasText = true;
                g_free(Utf8);
            }
        }
        g_free(Targets);
    }
    // All fetched before anything changes: the program's clipboard is replaced in one go.
    TClipboard* C = Clipboard();
    C->Open();
    C->Clear();
    if (HasText) {
        C->SetAsText(Text);
    }
    for (const auto& [Format, Data] : Found) {
        C->SetAsData(Format, Data);
    }
    C->Close();
    FStale = false;
}

void TGtkClipboard::Store() {
    if (Owned()) {
        gtk_clipboard_store(FBoard);
    }
}

} // namespace kx
