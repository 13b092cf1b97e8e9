// GtkClipboard.cpp: the platform's clipboard shared with the desktop's CLIPBOARD selection.
// Publishing offers every format the program put there: text under the desktop's text targets,
// each registered format under its own name (so another copy of the program finds "KXDBIF") and
// under the MIME types other programs paste ("Csv" as text/csv in UTF-8: the program's own desktop
// rendering when it gave one, else the block converted); a bitmap as image/png. The data is produced
// when asked for, from the platform's clipboard at that moment: a deferred block is made then. When
// the program ends owning the clipboard, the desktop's store is offered the text (in UTF-8 only), a
// bitmap and the formats kept at exit only, so only their deferred blocks are made then. Importing
// happens lazily, before the program reads a clipboard that another program took over since the
// last import: it asks for the list of targets only, and puts each format found there as a deferred
// block that fetches its data at the block's first read, so a paste fetches (and makes the other
// program render) only the block it reads.
#include "platform/backend/gtk/GtkBackendInternal.h"

#include "platform/classes/Stream.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/PngImage.h"
#include "platform/ui/Clipboard.h"

#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/Unicode.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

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

// Whether a registered format is offered under its own name or one of its MIME types.
bool OffersFormat(GdkAtom* Targets, gint Count, UINT Format) {
    const String Name = GetClipboardFormatName(Format);
    if (Offered(Targets, Count, ToUtf8(Name))) {
        return true;
    }
    return std::any_of(MimeAliases().begin(), MimeAliases().end(),
                       [&](const TMimeAlias& A) { return Name == A.Format && Offered(Targets, Count, A.Mime); });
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

std::vector<TDesktopTarget> DesktopTargets(const TClipboard& C) {
    std::vector<TDesktopTarget> Result;
    if (C.HasFormat(CF_UNICODETEXT) || C.HasFormat(CF_TEXT)) {
        // A manager keeps the text in UTF-8 and makes the other forms itself when asked: each would
        // cost the end a conversion of the whole text.
        for (const char* Target :
             {"UTF8_STRING", "COMPOUND_TEXT", "TEXT", "STRING", "text/plain;charset=utf-8", "text/plain"}) {
            Result.push_back({Target, 0, false, std::string(Target) == "UTF8_STRING"});
        }
    }
    // A bitmap (a BMP file on the classic clipboard) goes to the desktop as a PNG image.
    if (C.HasFormat(CF_BITMAP)) {
        Result.push_back({"image/png", CF_BITMAP, true, true});
    }
    for (UINT Format : RegisteredFormats()) {
        if (!C.HasFormat(Format)) {
            continue;
        }
        const String Name = GetClipboardFormatName(Format);
        Result.push_back({ToUtf8(Name), Format, false, ClipboardFormatKeptAtExit(Format)});
        for (const TMimeAlias& A : MimeAliases()) {
            if (Name == A.Format) {
                Result.push_back({A.Mime, Format, true, false});
            }
        }
    }
    return Result;
}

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
        C->FText.reset();
    }
}

void TGtkClipboard::Publish() {
    if (FBusy) {
        return;
    }
    FBusy = true;
    TScopeExit Busy([this] { FBusy = false; });
    FOffers.clear();
    FText.reset();
    GtkTargetList* List = gtk_target_list_new(nullptr, 0);
    // What a clipboard manager is offered when the program ends owning the clipboard.
    GtkTargetList* Storable = gtk_target_list_new(nullptr, 0);
    for (const TDesktopTarget& T : DesktopTargets(*Clipboard())) {
        const GdkAtom Atom = gdk_atom_intern(T.Target.c_str(), FALSE);
        FOffers.push_back({T.Format, T.Mime});
        gtk_target_list_add(List, Atom, 0, static_cast<guint>(FOffers.size() - 1));
        if (T.Stored) {
            gtk_target_list_add(Storable, Atom, 0, 0);
        }
    }
    gint Count = 0;
    GtkTargetEntry* Table = gtk_target_table_new_from_list(List, &Count);
    gint StoreCount = 0;
    GtkTargetEntry* StoreTable = gtk_target_table_new_from_list(Storable, &StoreCount);
    if (Count > 0) {
        gtk_clipboard_set_with_owner(FBoard, Table, static_cast<guint>(Count), GetData, ClearData, FOwner);
        // No list at all would offer every target for storing, each deferred block made at the end.
        if (StoreCount > 0) {
            gtk_clipboard_set_can_store(FBoard, StoreTable, StoreCount);
        }
    } else if (Owned()) {
        gtk_clipboard_clear(FBoard);
    }
    gtk_target_table_free(StoreTable, StoreCount);
    gtk_target_list_unref(Storable);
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
    // target we do not have. Nothing unwinds through the toolkit: any other failure (a failed
    // assertion of the program's rendering) goes to the application's error handler.
    RunCleanupReporting([C, Data, Info] {
        try {
            C->Provide(Data, C->FOffers[Info]);
        } catch (const Exception&) {
        }
    });
}

void TGtkClipboard::Provide(GtkSelectionData* Data, const TOffer& Offer) const {
    const TClipboard* C = Clipboard();
    if (Offer.Format == 0) {
        if (!FText) {
            FText = ToUtf8(C->AsText());
        }
        const GdkAtom Target = gtk_selection_data_get_target(Data);
        const auto Length = static_cast<gint>(FText->size());
        const auto* Bytes = reinterpret_cast<const guchar*>(FText->data());
        if (Target == gdk_atom_intern("text/plain", FALSE)) {
            // The bytes as they are (see DesktopTargets): the toolkit would turn every character
            // beyond ASCII into an escape, at seconds per megabyte.
            gtk_selection_data_set(Data, Target, 8, Bytes, Length);
        } else {
            // UTF8_STRING and text/plain;charset=utf-8 as they are, the older X forms (Latin-1 and
            // compound text) converted by the toolkit in one pass.
            gtk_selection_data_set_text(Data, FText->c_str(), Length);
        }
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

// What another program offers, as the last import found it. Text is fetched once for both text
// formats.
struct TGtkClipboard::TDesktopSource {
    TGtkClipboard* Bridge = nullptr;
    std::vector<GdkAtom> Targets;
    std::optional<String> Text;

    // Fetches inside a nested main loop: the platform's notifications it lets through are ours.
    template <class F> bool Fetching(F&& Fetch) {
        const bool WasBusy = std::exchange(Bridge->FBusy, true);
        TScopeExit Busy([this, WasBusy] { Bridge->FBusy = WasBusy; });
        return Fetch(Bridge->FBoard, Targets.data(), static_cast<gint>(Targets.size()));
    }
    const String& FetchText() {
        if (!Text) {
            Text.emplace();
            Fetching([this](GtkClipboard* Board, GdkAtom*, gint) {
                gchar* Utf8 = gtk_clipboard_wait_for_text(Board);
                if (Utf8 == nullptr) {
                    return false;
                }
                *Text = Utf8ToUtf16(Utf8);
                g_free(Utf8);
                return true;
            });
        }
        return *Text;
    }
};

namespace {

using TDesktopSourceRef = std::weak_ptr<TGtkClipboard::TDesktopSource>;

// A block whose data comes from the desktop when it is first read. What the other program does not
// hand over (it has ended, or it fails to make the block) reads as an empty block, as a paste takes
// an empty interchange block: the text is taken then.
void PutFetchedBlock(TClipboard& C, UINT Format, const TDesktopSourceRef& Source,
                     std::function<TBytes(TGtkClipboard::TDesktopSource&)> Fetch) {
    C.SetDeferredData(Format, [Source, Fetch = std::move(Fetch)] {
        const std::shared_ptr<TGtkClipboard::TDesktopSource> Live = Source.lock();
        return Live ? Fetch(*Live) : TBytes{};
    });
}

} // namespace

void TGtkClipboard::PutDesktopBlocks(const std::vector<GdkAtom>& Targets) {
    FSource = std::make_shared<TDesktopSource>();
    FSource->Bridge = this;
    FSource->Targets = Targets;
    const TDesktopSourceRef Source = FSource;
    GdkAtom* List = FSource->Targets.data();
    const auto Count = static_cast<gint>(FSource->Targets.size());
    TClipboard* C = Clipboard();
    if (gtk_targets_include_text(List, Count)) {
        for (const UINT Format : {CF_UNICODETEXT, CF_TEXT}) {
            PutFetchedBlock(*C, Format, Source,
                            [Format](TDesktopSource& S) { return TextClipboardBlock(S.FetchText(), Format); });
        }
    }
    for (UINT Format : RegisteredFormats()) {
        if (!OffersFormat(List, Count, Format)) {
            continue;
        }
        PutFetchedBlock(*C, Format, Source, [Format](TDesktopSource& S) {
            TBytes Data;
            const bool Got = S.Fetching([&](GtkClipboard* Board, GdkAtom* Targets, gint N) {
                return FetchFormat(Board, Targets, N, Format, Data);
            });
            return Got ? Data : TBytes{};
        });
    }
    if (Offered(List, Count, "image/png")) {
        PutFetchedBlock(*C, CF_BITMAP, Source, [](TDesktopSource& S) {
            TBytes Data;
            const bool Got = S.Fetching([&](GtkClipboard* Board, GdkAtom* Targets, gint N) {
                return FetchPngAsBitmap(Board, Targets, N, Data);
            });
            return Got ? Data : TBytes{};
        });
    }
}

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
    std::vector<GdkAtom> Targets;
    GdkAtom* Listed = nullptr;
    gint Count = 0;
    if (gtk_clipboard_wait_for_targets(FBoard, &Listed, &Count)) {
        Targets.assign(Listed, Listed + Count);
        g_free(Listed);
    }
    // The program's clipboard is replaced in one go.
    TClipboard* C = Clipboard();
    C->Open();
    C->Clear();
    PutDesktopBlocks(Targets);
    C->Close();
    FStale = false;
}

void TGtkClipboard::Store() {
    if (Owned()) {
        gtk_clipboard_store(FBoard);
    }
}

} // namespace kx
