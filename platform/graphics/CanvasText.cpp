// CanvasText.cpp: text through Pango: the font map and font descriptions, text metrics, the
// canvas's text calls, ExtTextOut and DrawText.
// Lines are laid out and positioned here, one Pango layout per line, so line height is always
// the font's cell height (ascent + descent) as on the original platform, and the alignment,
// ellipsis and prefix rules stay under our control; Pango only shapes and breaks lines.
#include "platform/graphics/Canvas.h"

#include "platform/graphics/Gdi.h"
#include "platform/graphics/GraphicsInternal.h"
#include "platform/rtl/Unicode.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <system_error>
#include <thread>
#include <tuple>
#include <utility>

namespace kx {

namespace {

PangoFontMap* GFontMap = nullptr;
constexpr const char* AppFontFolder = "/usr/share/wine/fonts";

bool SameAscii(const String& A, const char16_t* B) {
    String L = A;
    for (auto& Ch : L) {
        if (Ch >= u'A' && Ch <= u'Z') {
            Ch = static_cast<char16_t>(Ch - u'A' + u'a');
        }
    }
    String R = B;
    for (auto& Ch : R) {
        if (Ch >= u'A' && Ch <= u'Z') {
            Ch = static_cast<char16_t>(Ch - u'A' + u'a');
        }
    }
    return L == R;
}

bool IsMonospaceName(const String& Name) {
    return SameAscii(Name, u"Courier New") || SameAscii(Name, u"Courier") || SameAscii(Name, u"Lucida Console") ||
           SameAscii(Name, u"Consolas") || SameAscii(Name, u"Fixedsys");
}

} // namespace

namespace {

// Reading fontconfig's configuration and caches takes milliseconds that the desktop's own set-up
// can hide, so it runs on a thread of its own until the first font map is needed.
struct TFontSetUp {
    std::thread Worker;
    bool AppFontsAdded = false; // written by the worker, read after the join

    void Finish() {
        if (Worker.joinable()) {
            Worker.join();
        }
    }
    ~TFontSetUp() { Finish(); }
};

TFontSetUp& FontSetUp() {
    static TFontSetUp SetUp;
    return SetUp;
}

// The application font folder must be known before the first font map scans the fonts.
void AddAppFonts(TFontSetUp& SetUp) {
    FcConfigAppFontAddDir(nullptr, reinterpret_cast<const FcChar8*>(AppFontFolder));
    SetUp.AppFontsAdded = true;
}

} // namespace

void StartFontSetUp() {
    TFontSetUp& SetUp = FontSetUp();
    if (GFontMap || SetUp.AppFontsAdded || SetUp.Worker.joinable()) {
        return;
    }
    try {
        SetUp.Worker = std::thread([&SetUp] { AddAppFonts(SetUp); });
    } catch (const std::system_error&) {
        // No thread to spare: the first font map does the set-up itself.
    }
}

PangoFontMap* GraphicsFontMap() {
    if (!GFontMap) {
        TFontSetUp& SetUp = FontSetUp();
        SetUp.Finish();
        if (!SetUp.AppFontsAdded) {
            AddAppFonts(SetUp);
        }
        GFontMap = pango_cairo_font_map_new();
    }
    return GFontMap;
}

namespace {
void ReleaseFontEntries();
} // namespace

void ReleaseGraphicsFontMap() {
    FontSetUp().Finish();
    ReleaseFontEntries();
    if (GFontMap) {
        g_object_unref(GFontMap);
        GFontMap = nullptr;
    }
}

PangoContext* CreatePangoContext(cairo_t* Cr) {
    PangoContext* Ctx = pango_font_map_create_context(GraphicsFontMap());
    cairo_font_options_t* Options = cairo_font_options_create();
    cairo_font_options_set_antialias(Options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_metrics(Options, CAIRO_HINT_METRICS_ON);
    cairo_font_options_set_hint_style(Options, CAIRO_HINT_STYLE_FULL);
    pango_cairo_context_set_font_options(Ctx, Options);
    cairo_font_options_destroy(Options);
    pango_cairo_context_set_resolution(Ctx, ScreenPixelsPerInch);
    if (Cr) {
        pango_cairo_update_context(Cr, Ctx);
    }
    return Ctx;
}

std::string FontFamilyList(const String& Name) {
    String Family = Name;
    if (Family.empty() || SameAscii(Family, u"Default") || SameAscii(Family, u"MS Sans Serif") ||
        SameAscii(Family, u"MS Shell Dlg") || SameAscii(Family, u"MS Shell Dlg 2")) {
        Family = u"Tahoma";
    }
    const char* Fallback = IsMonospaceName(Family) ? "DejaVu Sans Mono" : "DejaVu Sans";
    return Utf16ToUtf8(Family) + "," + Fallback;
}

namespace {

PangoFontDescription* BaseDescription(const TFont& Font) {
    PangoFontDescription* Desc = pango_font_description_new();
    pango_font_description_set_family(Desc, FontFamilyList(Font.Name()).c_str());
    pango_font_description_set_weight(Desc, Font.Style().Contains(fsBold) ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(Desc, Font.Style().Contains(fsItalic) ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    return Desc;
}

} // namespace

PangoFontDescription* CreateFontDescription(const TFont& Font) {
    PangoFontDescription* Desc = BaseDescription(Font);
    double EmPixels = Font.Height() < 0 ? -Font.Height() : 11;
    if (Font.Height() > 0) {
        // A positive height is the cell height: scale the em so ascent + descent match it.
        pango_font_description_set_absolute_size(Desc, double(Font.Height()) * PANGO_SCALE);
        PangoContext* Ctx = CreatePangoContext(nullptr);
        PangoFontMetrics* M = pango_context_get_metrics(Ctx, Desc, nullptr);
        const double Cell = double(pango_font_metrics_get_ascent(M) + pango_font_metrics_get_descent(M)) / PANGO_SCALE;
        pango_font_metrics_unref(M);
        g_object_unref(Ctx);
        EmPixels = Cell > 0 ? double(Font.Height()) * Font.Height() / Cell : Font.Height();
    }
    pango_font_description_set_absolute_size(Desc, EmPixels * PANGO_SCALE);
    return Desc;
}

// ---- the text context of a canvas and the fonts of the process

// The canvas's Pango context, bound to its Cairo context (or to a scratch one while it has no
// surface); made on the first text call and dropped when the surface changes.
struct TTextContext {
    explicit TTextContext(cairo_t* ACr) : Cr(ACr) {
        if (!Cr) {
            Scratch = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
            Cr = cairo_create(Scratch);
        }
        Ctx = CreatePangoContext(Cr);
    }
    ~TTextContext() {
        g_object_unref(Ctx);
        if (Scratch) {
            cairo_destroy(Cr);
            cairo_surface_destroy(Scratch);
        }
    }
    TTextContext(const TTextContext&) = delete;
    TTextContext& operator=(const TTextContext&) = delete;

    cairo_t* Cr = nullptr;
    cairo_surface_t* Scratch = nullptr; // owned with Cr when the canvas has no surface
    PangoContext* Ctx = nullptr;
};

void TTextContextDeleter::operator()(TTextContext* Context) const {
    delete Context;
}

namespace {

// What one font is to the text engine: its Pango description and its metrics, the same for every
// context (all share the font map, the resolution and the font options), so worked out once.
struct TFontEntry {
    PangoFontDescription* Desc = nullptr;
    TTextMetric Metric;
    int UnderlineRow = 0; // below the cell's top
};

using TFontKey = std::tuple<String, int, bool, bool, bool, bool, TFontCharset>;

std::map<TFontKey, TFontEntry>& FontEntries() {
    static std::map<TFontKey, TFontEntry> Entries;
    return Entries;
}

TTextContext*& MeasuringContext() {
    static TTextContext* Context = nullptr;
    return Context;
}

void ReleaseFontEntries() {
    for (auto& [Key, Entry] : FontEntries()) {
        pango_font_description_free(Entry.Desc);
    }
    FontEntries().clear();
    delete MeasuringContext();
    MeasuringContext() = nullptr;
}

PangoContext* MeasuringPangoContext() {
    if (!MeasuringContext()) {
        MeasuringContext() = new TTextContext(nullptr);
    }
    return MeasuringContext()->Ctx;
}

TFontEntry MakeFontEntry(const TFont& Font) {
    TFontEntry E;
    E.Desc = CreateFontDescription(Font);
    PangoFontMetrics* M = pango_context_get_metrics(MeasuringPangoContext(), E.Desc, nullptr);
    TTextMetric& T = E.Metric;
    T.tmAscent = PANGO_PIXELS(pango_font_metrics_get_ascent(M));
    T.tmDescent = PANGO_PIXELS(pango_font_metrics_get_descent(M));
    T.tmHeight = T.tmAscent + T.tmDescent;
    const int Em = PANGO_PIXELS(pango_font_description_get_size(E.Desc));
    T.tmInternalLeading = std::max(0, T.tmHeight - Em);
    T.tmAveCharWidth = std::max(1, PANGO_PIXELS(pango_font_metrics_get_approximate_char_width(M)));
    T.tmMaxCharWidth = T.tmAveCharWidth * 2;
    T.tmWeight = Font.Style().Contains(fsBold) ? 700 : 400;
    T.tmItalic = Font.Style().Contains(fsItalic) ? 1 : 0;
    T.tmUnderlined = Font.Style().Contains(fsUnderline) ? 1 : 0;
    T.tmStruckOut = Font.Style().Contains(fsStrikeOut) ? 1 : 0;
    T.tmCharSet = Font.Charset();
    // The underline's top lies that far below the baseline; at least one row clear of the glyphs.
    const int Below = std::max(1, PANGO_PIXELS(-pango_font_metrics_get_underline_position(M)));
    E.UnderlineRow = std::min(T.tmAscent + Below, std::max(T.tmAscent, T.tmHeight - 1));
    pango_font_metrics_unref(M);
    return E;
}

const TFontEntry& FontEntry(const TFont& Font) {
    const TFontStyles S = Font.Style();
    const TFontKey Key{Font.Name(),          Font.Height(),           S.Contains(fsBold),
                       S.Contains(fsItalic), S.Contains(fsUnderline), S.Contains(fsStrikeOut),
                       Font.Charset()};
    auto It = FontEntries().find(Key);
    if (It == FontEntries().end()) {
        It = FontEntries().emplace(Key, MakeFontEntry(Font)).first;
    }
    return It->second;
}

TTextContext& TextContextOf(TCanvas& C) {
    std::unique_ptr<TTextContext, TTextContextDeleter>& Slot = TCanvasAccess::TextContext(C);
    if (!Slot) {
        Slot.reset(new TTextContext(TCanvasAccess::Cr(C)));
    }
    return *Slot;
}

// Byte offset in the UTF-8 form of the UTF-16 position Pos of Text.
int Utf8Offset(const String& Text, std::size_t Pos) {
    return static_cast<int>(Utf16ToUtf8(std::u16string_view(Text).substr(0, std::min(Pos, Text.size()))).size());
}

bool IsLeadSurrogate(const String& Text, std::size_t I) {
    return Text[I] >= 0xD800 && Text[I] <= 0xDBFF && I + 1 < Text.size() && Text[I + 1] >= 0xDC00 &&
           Text[I + 1] <= 0xDFFF;
}

// For each byte offset of the UTF-8 form of Text, the UTF-16 position of the character that
// byte belongs to (one entry past the end maps to Text.size()).
std::vector<std::size_t> Utf8ToUnitIndex(const String& Text) {
    std::vector<std::size_t> Result;
    Result.reserve(Text.size() * 3 + 1);
    for (std::size_t I = 0; I < Text.size();) {
        const char32_t C = Text[I];
        const bool Pair = IsLeadSurrogate(Text, I);
        const std::size_t Bytes = Pair ? 4 : (C < 0x80 ? 1 : (C < 0x800 ? 2 : 3));
        Result.insert(Result.end(), Bytes, I);
        I += Pair ? 2 : 1;
    }
    Result.push_back(Text.size());
    return Result;
}

// Gives every glyph of the layout the advance of its hinted glyph, so letters sit where their
// pixels were fitted (Pango rounds the unhinted advances, which leaves uneven gaps).
void FitAdvances(PangoLayout* L) {
    for (GSList* It = pango_layout_get_lines_readonly(L); It; It = It->next) {
        for (GSList* R = static_cast<PangoLayoutLine*>(It->data)->runs; R; R = R->next) {
            auto* Run = static_cast<PangoGlyphItem*>(R->data);
            cairo_scaled_font_t* Scaled = pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(Run->item->analysis.font));
            if (!Scaled) {
                continue;
            }
            for (int I = 0; I < Run->glyphs->num_glyphs; ++I) {
                PangoGlyphInfo& G = Run->glyphs->glyphs[I];
                if (G.glyph == PANGO_GLYPH_EMPTY || (G.glyph & PANGO_GLYPH_UNKNOWN_FLAG) || G.geometry.width == 0) {
                    continue;
                }
                cairo_glyph_t Glyph{G.glyph, 0, 0};
                cairo_text_extents_t Ext;
                cairo_scaled_font_glyph_extents(Scaled, &Glyph, 1, &Ext);
                G.geometry.width = static_cast<int>(std::lround(Ext.x_advance)) * PANGO_SCALE;
            }
        }
    }
}

// The logical width of a line in pixels: the sum of its glyphs' advances.
int LineWidth(PangoLayoutLine* Line) {
    int Width = 0;
    for (GSList* R = Line ? Line->runs : nullptr; R; R = R->next) {
        const PangoGlyphString* Glyphs = static_cast<PangoGlyphItem*>(R->data)->glyphs;
        for (int I = 0; I < Glyphs->num_glyphs; ++I) {
            Width += Glyphs->glyphs[I].geometry.width;
        }
    }
    return PANGO_PIXELS_CEIL(Width);
}

// Shapes and draws single lines of text in one canvas's font.
class TTextEngine {
public:
    explicit TTextEngine(TCanvas& C) : FCanvas(C), FFont(FontEntry(*C.Font())) {
        const TTextContext& T = TextContextOf(C);
        FCr = T.Cr;
        FCtx = T.Ctx;
    }
    TTextEngine(const TTextEngine&) = delete;
    TTextEngine& operator=(const TTextEngine&) = delete;

    const TTextMetric& Metric() const { return FFont.Metric; }
    void SetTabWidth(int Pixels) { FTabWidth = Pixels; }
    void SetRightToLeft(bool Value) { FRtl = Value; }

    // A layout of one line, its advances fitted to the hinted glyphs.
    PangoLayout* Layout(const String& Text) const {
        // The context is the canvas's, so the direction is set for every layout.
        pango_context_set_base_dir(FCtx, FRtl ? PANGO_DIRECTION_RTL : PANGO_DIRECTION_WEAK_LTR);
        PangoLayout* L = pango_layout_new(FCtx);
        pango_layout_set_font_description(L, FFont.Desc);
        const std::string U = Utf16ToUtf8(Text);
        pango_layout_set_text(L, U.data(), static_cast<int>(U.size()));
        pango_layout_set_auto_dir(L, FALSE);
        if (FCanvas.Font()->Style().Contains(fsStrikeOut)) {
            PangoAttrList* Attrs = pango_attr_list_new();
            pango_attr_list_insert(Attrs, pango_attr_strikethrough_new(TRUE));
            pango_layout_set_attributes(L, Attrs);
            pango_attr_list_unref(Attrs);
        }
        if (FTabWidth > 0) {
            PangoTabArray* Tabs = pango_tab_array_new(64, TRUE);
            for (int I = 0; I < 64; ++I) {
                pango_tab_array_set_tab(Tabs, I, PANGO_TAB_LEFT, (I + 1) * FTabWidth);
            }
            pango_layout_set_tabs(L, Tabs);
            pango_tab_array_free(Tabs);
        }
        FitAdvances(L);
        return L;
    }

    int Width(const String& Text) const {
        if (Text.empty()) {
            return 0;
        }
        PangoLayout* L = Layout(Text);
        const int W = LineWidth(pango_layout_get_line_readonly(L, 0));
        g_object_unref(L);
        return W;
    }

    // The advance each UTF-16 unit of Text adds: a cluster's whole advance at its first unit,
    // nothing at the rest of its units.
    std::vector<int> UnitAdvances(const String& Text) const {
        std::vector<int> Result(Text.size(), 0);
        if (Text.empty()) {
            return Result;
        }
        const std::vector<std::size_t> UnitAt = Utf8ToUnitIndex(Text);
        PangoLayout* L = Layout(Text);
        std::vector<int> Pango(Text.size(), 0);
        for (GSList* It = pango_layout_get_lines_readonly(L); It; It = It->next) {
            for (GSList* R = static_cast<PangoLayoutLine*>(It->data)->runs; R; R = R->next) {
                const auto* Run = static_cast<PangoGlyphItem*>(R->data);
                for (int I = 0; I < Run->glyphs->num_glyphs; ++I) {
                    const std::size_t Byte = Run->item->offset + Run->glyphs->log_clusters[I];
                    Pango[UnitAt[std::min(Byte, UnitAt.size() - 1)]] += Run->glyphs->glyphs[I].geometry.width;
                }
            }
        }
        g_object_unref(L);
        // Whole pixels: each unit gets the growth of the rounded running sum, so the cumulative
        // extents are the rounded cumulative advances.
        int Sum = 0, Pixels = 0;
        for (std::size_t I = 0; I < Text.size(); ++I) {
            Sum += Pango[I];
            const int Now = PANGO_PIXELS_CEIL(Sum);
            Result[I] = Now - Pixels;
            Pixels = Now;
        }
        return Result;
    }

    // Draws one line with its cell's top-left at (X, Top), turned by the font's orientation
    // around that point; fills the cell with the background colour in opaque mode. Underlined
    // are UTF-16 positions of prefix-marked letters.
    void DrawLine(const String& Text, const std::vector<std::size_t>& Underlined, int X, int Top) const {
        PangoLayout* L = Layout(Text);
        PangoLayoutLine* Line = pango_layout_get_line_readonly(L, 0);
        const int W = LineWidth(Line);
        cairo_save(FCr);
        cairo_translate(FCr, X, Top);
        if (const int Angle = FCanvas.Font()->Orientation(); Angle != 0) {
            cairo_rotate(FCr, -Angle * M_PI / 1800.0);
        }
        if (FCanvas.BkMode() == OPAQUE) {
            SetSourceColor(FCr, FCanvas.BkColor());
            cairo_rectangle(FCr, 0, 0, W, FFont.Metric.tmHeight);
            cairo_fill(FCr);
        }
        SetSourceColor(FCr, FCanvas.TextColor());
        if (Line) {
            cairo_move_to(FCr, 0, FFont.Metric.tmAscent);
            pango_cairo_show_layout_line(FCr, Line);
        }
        if (FCanvas.Font()->Style().Contains(fsUnderline)) {
            Underline(0, W);
        }
        for (std::size_t Pos : Underlined) {
            PangoRectangle Box;
            pango_layout_index_to_pos(L, Utf8Offset(Text, Pos), &Box);
            const int From = PANGO_PIXELS(std::min(Box.x, Box.x + Box.width));
            Underline(From, From + PANGO_PIXELS(std::abs(Box.width)));
        }
        cairo_restore(FCr);
        g_object_unref(L);
    }

    // Breaks Text (no line ends inside) into lines no wider than Width at word boundaries;
    // EditControl also breaks words that are wider than a line.
    // Breaks where Pango allows a line break, but measures with the advances the text is drawn
    // with: Pango's own wrapping measures unhinted widths, so a line it keeps could draw wider than
    // Width and a text sized by DT_CALCRECT would wrap again when drawn in that size.
    std::vector<String> WrapParagraph(const String& Text, int Width, bool EditControl) const {
        if (Text.empty()) {
            return {String()};
        }
        const std::vector<int> Advances = UnitAdvances(Text);
        PangoLayout* L = Layout(Text);
        int AttrCount = 0;
        const PangoLogAttr* Attrs = pango_layout_get_log_attrs_readonly(L, &AttrCount);
        std::vector<String> Lines;
        std::size_t LineStart = 0, LastBreak = 0;
        int LineWidth = 0, WidthAtBreak = 0;
        std::size_t Unit = 0;
        for (int Char = 0; Char < AttrCount - 1 && Unit < Text.size(); ++Char) {
            const std::size_t Units = IsLeadSurrogate(Text, Unit) ? 2 : 1;
            if (Attrs[Char].is_line_break && Unit > LineStart) {
                LastBreak = Unit;
                WidthAtBreak = LineWidth;
            }
            const int Advance = Units == 2 ? Advances[Unit] + Advances[Unit + 1] : Advances[Unit];
            if (!Attrs[Char].is_white && LineWidth + Advance > Width && Unit > LineStart) {
                if (LastBreak > LineStart) {
                    Lines.push_back(Text.substr(LineStart, LastBreak - LineStart));
                    LineStart = LastBreak;
                    LineWidth -= WidthAtBreak;
                } else if (EditControl) {
                    Lines.push_back(Text.substr(LineStart, Unit - LineStart));
                    LineStart = Unit;
                    LineWidth = 0;
                }
            }
            LineWidth += Advance;
            Unit += Units;
        }
        Lines.push_back(Text.substr(LineStart));
        g_object_unref(L);
        for (String& Line : Lines) {
            while (!Line.empty() && Line.back() == u' ') {
                Line.pop_back();
            }
        }
        return Lines;
    }

private:
    // One whole pixel row in the text colour from From to To (cell coordinates).
    void Underline(int From, int To) const {
        if (To <= From) {
            return;
        }
        cairo_save(FCr);
        cairo_set_antialias(FCr, CAIRO_ANTIALIAS_NONE);
        cairo_rectangle(FCr, From, FFont.UnderlineRow, To - From, 1);
        cairo_fill(FCr);
        cairo_restore(FCr);
    }

    TCanvas& FCanvas;
    const TFontEntry& FFont; // entries live until the font map is released
    cairo_t* FCr = nullptr;
    PangoContext* FCtx = nullptr;
    int FTabWidth = 0;
    bool FRtl = false;
};

const String Ellipsis = u"...";

// The longest start of Text that fits in Width with the ellipsis after it.
String EndEllipsis(const TTextEngine& E, const String& Text, int Width, bool AtWord) {
    if (E.Width(Text) <= Width) {
        return Text;
    }
    std::size_t Lo = 0, Hi = Text.size();
    while (Lo < Hi) {
        const std::size_t Mid = (Lo + Hi + 1) / 2;
        if (E.Width(Text.substr(0, Mid) + Ellipsis) <= Width) {
            Lo = Mid;
        } else {
            Hi = Mid - 1;
        }
    }
    String Head = Text.substr(0, Lo);
    if (AtWord && Lo < Text.size() && Text[Lo] != u' ') {
        const std::size_t Space = Head.find_last_of(u' ');
        Head = Space == String::npos ? String() : Head.substr(0, Space);
    }
    while (!Head.empty() && Head.back() == u' ') {
        Head.pop_back();
    }
    return Head + Ellipsis;
}

// Keeps the last path component and shortens what is before it.
String PathEllipsis(const TTextEngine& E, const String& Text, int Width) {
    if (E.Width(Text) <= Width) {
        return Text;
    }
    const std::size_t Sep = Text.find_last_of(u"\\/");
    if (Sep == String::npos || Sep == 0) {
        return EndEllipsis(E, Text, Width, false);
    }
    const String Tail = Text.substr(Sep);
    std::size_t Lo = 0, Hi = Sep;
    while (Lo < Hi) {
        const std::size_t Mid = (Lo + Hi + 1) / 2;
        if (E.Width(Text.substr(0, Mid) + Ellipsis + Tail) <= Width) {
            Lo = Mid;
        } else {
            Hi = Mid - 1;
        }
    }
    const String Result = Text.substr(0, Lo) + Ellipsis + Tail;
    return E.Width(Result) <= Width ? Result : EndEllipsis(E, Ellipsis + Tail, Width, false);
}

struct TPrefixedLine {
    String Text;
    std::vector<std::size_t> Underlined;
};

// Removes the '&' prefix marks: "&x" underlines x and "&&" stands for '&'.
TPrefixedLine StripPrefixes(const String& Text) {
    TPrefixedLine Result;
    for (std::size_t I = 0; I < Text.size(); ++I) {
        if (Text[I] != u'&') {
            Result.Text += Text[I];
            continue;
        }
        if (I + 1 >= Text.size()) {
            continue;
        }
        ++I;
        if (Text[I] != u'&') {
            Result.Underlined.push_back(Result.Text.size());
        }
        Result.Text += Text[I];
    }
    return Result;
}

std::vector<String> SplitLines(const String& Text) {
    std::vector<String> Lines(1);
    for (std::size_t I = 0; I < Text.size(); ++I) {
        if (Text[I] == u'\r' || Text[I] == u'\n') {
            if (Text[I] == u'\r' && I + 1 < Text.size() && Text[I + 1] == u'\n') {
                ++I;
            }
            Lines.emplace_back();
            continue;
        }
        Lines.back() += Text[I];
    }
    return Lines;
}

} // namespace

// ---- TCanvas text calls

void TCanvas::TextOut(int X, int Y, const String& Text) {
    RequireState();
    Record({u"TextOut", {X, Y}, Text, FFont->Color()});
    if (!FCr) {
        return;
    }
    Changing();
    const bool WasRecording = std::exchange(FRecording, false);
    kx::ExtTextOut(this, X, Y, 0, nullptr, Text);
    FRecording = WasRecording;
    FPenPos = {X + TextWidth(Text), Y};
    Changed();
}

void TCanvas::TextRect(const TRect& R, int X, int Y, const String& Text) {
    RequireState();
    Record({u"TextRect", {R.Left, R.Top, R.Right, R.Bottom, X, Y}, Text, FFont->Color()});
    if (!FCr) {
        return;
    }
    Changing();
    const unsigned Options = ETO_CLIPPED | (FBrush->Style() != bsClear ? ETO_OPAQUE : 0);
    const bool WasRecording = std::exchange(FRecording, false);
    kx::ExtTextOut(this, X, Y, Options, &R, Text);
    FRecording = WasRecording;
    Changed();
}

void TCanvas::TextRect(TRect& R, String& Text, TTextFormat Format) {
    RequireState();
    using F = TTextFormats;
    struct TFlag {
        F Format;
        unsigned Bits;
    };
    static constexpr TFlag Flags[] = {
        {F::tfBottom, DT_BOTTOM},
        {F::tfCalcRect, DT_CALCRECT},
        {F::tfCenter, DT_CENTER},
        {F::tfEditControl, DT_EDITCONTROL},
        {F::tfEndEllipsis, DT_END_ELLIPSIS},
        {F::tfPathEllipsis, DT_PATH_ELLIPSIS},
        {F::tfExpandTabs, DT_EXPANDTABS},
        {F::tfExternalLeading, DT_EXTERNALLEADING},
        {F::tfNoClip, DT_NOCLIP},
        {F::tfNoPrefix, DT_NOPREFIX},
        {F::tfRight, DT_RIGHT},
        {F::tfRtlReading, DT_RTLREADING},
        {F::tfSingleLine, DT_SINGLELINE},
        {F::tfVerticalCenter, DT_VCENTER},
        {F::tfWordBreak, DT_WORDBREAK},
        {F::tfWordEllipsis, DT_WORD_ELLIPSIS},
        {F::tfHidePrefix, DT_HIDEPREFIX},
    };
    unsigned Bits = 0;
    for (const TFlag& Flag : Flags) {
        if (Format.Contains(Flag.Format)) {
            Bits |= Flag.Bits;
        }
    }
    Record({u"TextRect", {R.Left, R.Top, R.Right, R.Bottom, static_cast<int>(Bits)}, Text, FFont->Color()});
    if (!Format.Contains(F::tfCalcRect)) {
        Changing();
    }
    const bool WasRecording = std::exchange(FRecording, false);
    kx::DrawText(this, Text, -1, R, Bits);
    FRecording = WasRecording;
    if (!Format.Contains(F::tfCalcRect)) {
        Changed();
    }
}

int TCanvas::TextWidth(const String& Text) {
    return TextExtent(Text).cx;
}

// Every line is the font's cell high: the text need not be laid out.
int TCanvas::TextHeight(const String& /*Text*/) {
    RequireState();
    return FontEntry(*FFont).Metric.tmHeight;
}

TSize TCanvas::TextExtent(const String& Text) {
    RequireState();
    TTextEngine E(*this);
    return {E.Width(Text), E.Metric().tmHeight};
}

// ---- GDI-style text routines

bool GetTextMetrics(HDC DC, TTextMetric& Metric) {
    if (!DC) {
        return false;
    }
    TTextEngine E(*DC);
    Metric = E.Metric();
    return true;
}

bool GetTextExtentPoint32(HDC DC, const String& Text, TSize& Size) {
    if (!DC) {
        return false;
    }
    TTextEngine E(*DC);
    Size = {E.Width(Text), E.Metric().tmHeight};
    return true;
}

bool GetTextExtentExPoint(HDC DC, const String& Text, int Count, int MaxExtent, int* Fit, std::vector<int>* Dx,
                          TSize& Size) {
    if (!DC) {
        return false;
    }
    const String Part = Count < 0 ? Text : Text.substr(0, std::min<std::size_t>(Count, Text.size()));
    TTextEngine E(*DC);
    const std::vector<int> Advances = E.UnitAdvances(Part);
    int Extent = 0, Fitting = 0;
    if (Dx) {
        Dx->assign(Part.size(), 0);
    }
    for (std::size_t I = 0; I < Part.size(); ++I) {
        Extent += Advances[I];
        if (Dx) {
            (*Dx)[I] = Extent;
        }
        if (Extent <= MaxExtent && Fitting == static_cast<int>(I)) {
            Fitting = static_cast<int>(I) + 1;
        }
    }
    if (Fit) {
        *Fit = Fitting;
    }
    Size = {Extent, E.Metric().tmHeight};
    return true;
}

bool TextOut(HDC DC, int X, int Y, const String& Text) {
    return ExtTextOut(DC, X, Y, 0, nullptr, Text);
}

bool ExtTextOut(HDC DC, int X, int Y, unsigned Options, const TRect* R, const String& Text) {
    cairo_t* Cr = DC ? TCanvasAccess::Cr(*DC) : nullptr;
    if (!Cr) {
        return false;
    }
    TCanvasAccess::RequireState(*DC);
    DC->Record({u"ExtTextOut", {X, Y, static_cast<int>(Options)}, Text, DC->TextColor()});
    cairo_save(Cr);
    if (R && (Options & ETO_OPAQUE)) {
        SetSourceColor(Cr, DC->BkColor());
        cairo_rectangle(Cr, R->Left, R->Top, R->Width(), R->Height());
        cairo_fill(Cr);
    }
    if (R && (Options & ETO_CLIPPED)) {
        cairo_rectangle(Cr, R->Left, R->Top, R->Width(), R->Height());
        cairo_clip(Cr);
    }
    TTextEngine E(*DC);
    const unsigned Align = DC->TextAlign();
    int Left = X, Top = Y;
    if ((Align & TA_CENTER) == TA_CENTER) {
        Left -= E.Width(Text) / 2;
    } else if (Align & TA_RIGHT) {
        Left -= E.Width(Text);
    }
    if ((Align & TA_BASELINE) == TA_BASELINE) {
        Top -= E.Metric().tmAscent;
    } else if (Align & TA_BOTTOM) {
        Top -= E.Metric().tmHeight;
    }
    E.DrawLine(Text, {}, Left, Top);
    cairo_restore(Cr);
    return true;
}

int DrawText(HDC DC, const String& Text, int Count, TRect& R, unsigned Format) {
    return DrawTextEx(DC, Text, Count, R, Format, nullptr);
}

namespace {

struct TDrawLine {
    String Text;
    std::vector<std::size_t> Underlined;
    int Width = 0;
};

// Applies the ellipsis flag to one line; prefix underlines beyond the kept start are dropped.
void ShortenLine(const TTextEngine& E, TDrawLine& Line, int Width, unsigned Format) {
    String Short = Line.Text;
    if (Format & DT_PATH_ELLIPSIS) {
        Short = PathEllipsis(E, Line.Text, Width);
    } else if (Format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS)) {
        Short = EndEllipsis(E, Line.Text, Width, (Format & DT_WORD_ELLIPSIS) != 0);
    }
    if (Short == Line.Text) {
        return;
    }
    const std::size_t Kept = Short.size() >= Ellipsis.size() ? Short.size() - Ellipsis.size() : 0;
    std::erase_if(Line.Underlined,
                  [&](std::size_t Pos) { return Pos >= Kept || Short.compare(0, Kept, Line.Text, 0, Kept) != 0; });
    Line.Text = Short;
}

std::vector<TDrawLine> BreakLines(const TTextEngine& E, const String& Text, int Width, unsigned Format, int MaxLines) {
    std::vector<String> Paragraphs;
    if (Format & DT_SINGLELINE) {
        String One;
        for (char16_t Ch : Text) {
            if (Ch != u'\r' && Ch != u'\n') {
                One += Ch;
            }
        }
        Paragraphs.push_back(One);
    } else {
        Paragraphs = SplitLines(Text);
    }
    const bool Prefix = !(Format & DT_NOPREFIX);
    std::vector<TDrawLine> Lines;
    for (const String& P : Paragraphs) {
        TPrefixedLine Stripped = Prefix ? StripPrefixes(P) : TPrefixedLine{P, {}};
        if (!(Format & DT_WORDBREAK) || (Format & DT_SINGLELINE)) {
            Lines.push_back({Stripped.Text, Stripped.Underlined, 0});
            continue;
        }
        std::size_t Start = 0;
        for (const String& Part : E.WrapParagraph(Stripped.Text, Width, (Format & DT_EDITCONTROL) != 0)) {
            const std::size_t At = std::min(Stripped.Text.find(Part, Start), Stripped.Text.size());
            TDrawLine Line{Part, {}, 0};
            for (std::size_t Pos : Stripped.Underlined) {
                if (Pos >= At && Pos < At + Part.size()) {
                    Line.Underlined.push_back(Pos - At);
                }
            }
            Lines.push_back(std::move(Line));
            Start = At + Part.size();
        }
    }
    const bool Shorten = (Format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS)) != 0;
    if (Shorten && MaxLines > 0 && static_cast<int>(Lines.size()) > MaxLines && (Format & DT_WORDBREAK)) {
        // The last line that fits takes the rest of the text and ends in the ellipsis.
        for (std::size_t I = MaxLines; I < Lines.size(); ++I) {
            Lines[MaxLines - 1].Text += u" " + Lines[I].Text;
        }
        Lines.resize(MaxLines);
    }
    for (TDrawLine& Line : Lines) {
        if (Shorten) {
            ShortenLine(E, Line, Width, Format);
        }
        Line.Width = E.Width(Line.Text);
    }
    return Lines;
}

} // namespace

int DrawTextEx(HDC DC, const String& Text, int Count, TRect& R, unsigned Format, TDrawTextParams* Params) {
    if (!DC) {
        return 0;
    }
    TCanvasAccess::RequireState(*DC);
    const String Source = Count < 0 ? Text : Text.substr(0, std::min<std::size_t>(Count, Text.size()));
    DC->Record({u"DrawText", {R.Left, R.Top, R.Right, R.Bottom, static_cast<int>(Format)}, Source, DC->TextColor()});
    TTextEngine E(*DC);
    const int LeftMargin = Params ? Params->iLeftMargin : 0;
    const int RightMargin = Params ? Params->iRightMargin : 0;
    if (Format & DT_EXPANDTABS) {
        const int TabLength = (Params && Params->iTabLength > 0) ? Params->iTabLength : 8;
        E.SetTabWidth(TabLength * E.Metric().tmAveCharWidth);
    }
    E.SetRightToLeft((Format & DT_RTLREADING) != 0);
    const TRect Box{R.Left + LeftMargin, R.Top, R.Right - RightMargin, R.Bottom};
    const int LineHeight = E.Metric().tmHeight + ((Format & DT_EXTERNALLEADING) ? E.Metric().tmExternalLeading : 0);
    const int MaxLines = (Format & DT_CALCRECT) ? 0 : std::max(1, Box.Height() / std::max(1, LineHeight));
    const std::vector<TDrawLine> Lines = BreakLines(E, Source, Box.Width(), Format, MaxLines);
    if (Params) {
        Params->uiLengthDrawn = static_cast<unsigned>(Source.size());
    }
    const int TextHeight = static_cast<int>(Lines.size()) * LineHeight;
    int Top = Box.Top;
    if (Format & DT_SINGLELINE) {
        if (Format & DT_VCENTER) {
            Top = Box.Top + (Box.Height() - LineHeight) / 2;
        } else if (Format & DT_BOTTOM) {
            Top = Box.Bottom - LineHeight;
        }
    }
    if (Format & DT_CALCRECT) {
        int MaxWidth = 0;
        for (const TDrawLine& Line : Lines) {
            MaxWidth = std::max(MaxWidth, Line.Width);
        }
        R.Right = Box.Left + MaxWidth + RightMargin;
        R.Bottom = R.Top + TextHeight;
        return TextHeight;
    }
    cairo_t* Cr = TCanvasAccess::Cr(*DC);
    if (!Cr) {
        return TextHeight;
    }
    cairo_save(Cr);
    if (!(Format & DT_NOCLIP)) {
        cairo_rectangle(Cr, R.Left, R.Top, R.Width(), R.Height());
        cairo_clip(Cr);
    }
    int Y = Top;
    for (const TDrawLine& Line : Lines) {
        int X = Box.Left;
        if (Format & DT_CENTER) {
            X = Box.Left + (Box.Width() - Line.Width) / 2;
        } else if (Format & DT_RIGHT) {
            X = Box.Right - Line.Width;
        }
        if (!Line.Text.empty()) {
            E.DrawLine(Line.Text, (Format & DT_HIDEPREFIX) ? std::vector<std::size_t>{} : Line.Underlined, X, Y);
        }
        Y += LineHeight;
    }
    cairo_restore(Cr);
    return (Format & DT_SINGLELINE) && (Format & (DT_VCENTER | DT_BOTTOM)) ? Top + LineHeight - R.Top : TextHeight;
}

} // namespace kx
