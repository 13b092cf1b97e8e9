// ImagingPages.cpp: the gallery page of colour reduction and transparent stretching.
#include "ImagingPages.h"

#include "imaging/PxColorReduction.h"
#include "imaging/PxUtils.h"

#include "platform/classes/Stream.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/Unicode.h"
#include "platform/ui/Themes.h"

#include <cmath>
#include <cstdio>

namespace kx {

namespace {

// Paints one sheet in memory, without a window, and writes it as a PNG. ImagingPages sets the
// background and font, then hands the same canvas first to the reductions and then to the
// stretching samples below them. Both rely on the label routine leaving the brush solid again. The
// picture and glyph builders return new bitmaps that their caller must free.
constexpr int PictureW = 128, PictureH = 96;

// A colour wheel's hues across, from white at the top to black at the bottom, with a sky-and-sun
// corner, so smooth ramps and sharp edges both show what each method does.
TBitmap* ColourPicture() {
    TBitmap* Bmp = New<TBitmap>();
    Bmp->SetPixelFormat(pf24bit);
    Bmp->SetSize(PictureW, PictureH);
    for (int Y = 0; Y < PictureH; ++Y) {
        std::uint32_t* Row = Bmp->ScanLine(Y);
        for (int X = 0; X < PictureW; ++X) {
            // Hue runs from 0 to just below 6 across the picture; Light runs from exactly 1 in the
            // top row to exactly 0 in the bottom one.
            const double Hue = 6.0 * X / PictureW, Light = 1.0 - double(Y) / (PictureH - 1);
            // Each channel is a clamped ramp around its own hue. Hue 0 gives R = 1, G = 0, B = 0;
            // hue 1 gives R = 1, G = 1, B = 0; hue 2 leaves G alone.
            const double R = std::clamp(std::fabs(Hue - 3) - 1, 0.0, 1.0),
                         G = std::clamp(2 - std::fabs(Hue - 2), 0.0, 1.0),
                         B = std::clamp(2 - std::fabs(Hue - 4), 0.0, 1.0);
            auto Channel = [&](double C) {
                // The upper half blends towards white, the lower half scales down to black, and
                // both give C itself at Light = 0.5. For C = 0 and Light = 0.75, V is 0.5, which
                // rounds to 128.
                const double V = Light > 0.5 ? C + (1 - C) * (Light - 0.5) * 2 : C * Light * 2;
                return static_cast<std::uint32_t>(std::lround(V * 255));
            };
            Row[X] = 0xFF000000u | Channel(R) << 16 | Channel(G) << 8 | Channel(B);
        }
    }
    TCanvas* C = Bmp->Canvas();
    C->Brush()->SetColor(TColor(0x00D7EBFA));
    C->Pen()->SetColor(clNavy);
    C->Ellipse(86, 8, 118, 40);
    return Bmp;
}

// A 12 x 12 glyph: a dark-green arrow on fuchsia, the colour left out.
TBitmap* ArrowGlyph() {
    TBitmap* Glyph = New<TBitmap>();
    Glyph->SetPixelFormat(pf24bit);
    Glyph->SetSize(12, 12);
    TCanvas* C = Glyph->Canvas();
    C->Brush()->SetColor(clFuchsia);
    // The whole square is filled before the arrow is drawn, so the bottom-left pixel, which the
    // arrow does not reach, stays fuchsia. The clDefault sample in Stretching depends on that.
    C->FillRect(TRect{0, 0, 12, 12});
    C->Brush()->SetColor(clGreen);
    C->Pen()->SetColor(clBlack);
    C->Polygon({{1, 5}, {6, 0}, {6, 3}, {10, 3}, {10, 8}, {6, 8}, {6, 11}});
    return Glyph;
}

// The clear brush keeps the text from painting a box over the background. The solid style is put
// back for the fills that follow.
void ImagingLabel(TCanvas& C, int X, int Y, const String& Text) {
    C.Brush()->SetStyle(bsClear);
    C.Font()->SetColor(StyleServices()->GetSystemColor(clWindowText));
    C.TextOut(X, Y, Text);
    C.Brush()->SetStyle(bsSolid);
}

void Reductions(TCanvas& C, TBitmap& Source) {
    ImagingLabel(C, 10, 8, u"Source (true colour)");
    C.Draw(10, 26, &Source);
    static const struct {
        TColorReductionMethod Method;
        const char16_t* Name;
    } Methods[] = {{crmHistogram, u"Histogram"},   {crmMedianCut, u"Median cut"},       {crmTrunc784, u"7-8-4 levels"},
                   {crmTrunc666, u"6-6-6 levels"}, {crmChannelCycle, u"Channel cycle"}, {crmGrayscale, u"Grey scale"}};
    for (int I = 0; I < 6; ++I) {
        // Three columns by two rows: I = 4 lands at X = 150 + 140 = 290, Y = 8 + 122 = 130.
        const int X = 150 + (I % 3) * 140, Y = 8 + (I / 3) * 122;
        // The picture is written as 8-bit and loaded again, so what is drawn is the stored,
        // reduced form and not the source.
        TOwnedPtr<TMemoryStream> Stream = BitmapToMemoryStream(&Source, pf8bit, Methods[I].Method);
        TOwnedPtr<TBitmap> Reduced(New<TBitmap>());
        Reduced->LoadFromStream(*Stream);
        ImagingLabel(C, X, Y, Methods[I].Name);
        C.Draw(X, Y + 18, Reduced.get());
    }
}

void Stretching(TCanvas& C, int Top) {
    ImagingLabel(C, 10, Top,
                 u"Glyph 12 x 12, fuchsia left out, stretched 6 times over a pattern; then opaque (clNone)");
    TBitmap* Pattern = New<TBitmap>();
    Pattern->SetPixelFormat(pf24bit);
    Pattern->SetSize(8, 8);
    for (int Y = 0; Y < 8; ++Y) {
        for (int X = 0; X < 8; ++X) {
            // Makes a checkerboard of 4 x 4 squares: (5, 1) gives 1 + 0 = 1 and takes the first
            // colour.
            Pattern->Canvas()->SetPixel(X, Y, ((X / 4 + Y / 4) % 2) ? TColor(0x00C8A060) : TColor(0x00F0E0C0));
        }
    }
    C.Brush()->SetBitmap(Pattern);
    C.FillRect(TRect{10, Top + 20, 170, Top + 110});
    C.FillRect(TRect{190, Top + 20, 350, Top + 110});
    // The brush lets go of the bitmap before it is freed, so it is not left pointing at a dead
    // object.
    C.Brush()->SetBitmap(nullptr);
    Pattern->Free();
    TBitmap* Glyph = ArrowGlyph();
    // 72 is 12 x 6. The glyph is centred in its 160 x 90 field: 10 + (160 - 72) / 2 = 54 and 20 +
    // (90 - 72) / 2 = 29.
    StretchBitmapWithTransparency(C, *Glyph, clFuchsia, 54, Top + 29, 72, 72, 0, 0, 0, 0);
    StretchBitmapWithTransparency(C, *Glyph, clNone, 234, Top + 29, 72, 72, 0, 0, 0, 0);
    StretchBitmapWithTransparency(C, *Glyph, clDefault, 370, Top + 50, 0, 0, 0, 0, 0, 0);
    ImagingLabel(C, 390, Top + 52, u"natural size, bottom-left colour left out");
    Glyph->Free();
}

} // namespace

void ImagingPages(const String& Folder, const char* Look) {
    TBitmap* Sheet = New<TBitmap>();
    Sheet->SetPixelFormat(pf24bit);
    Sheet->SetSize(580, 400);
    TCanvas& C = *Sheet->Canvas();
    C.Brush()->SetColor(StyleServices()->GetSystemColor(clBtnFace));
    C.FillRect(TRect{0, 0, 580, 400});
    C.Font()->SetName(u"Tahoma");
    C.Font()->SetHeight(-11);
    TBitmap* Source = ColourPicture();
    Reductions(C, *Source);
    Source->Free();
    // The second row of reduced pictures ends at 130 + 18 + 96 = 244, so 262 starts clear of it.
    Stretching(C, 262);
    const String Name = u"imaging-" + Utf8ToUtf16(Look) + u".png";
    SaveSurfacePng(*Sheet, Folder + u"/" + Name);
    Sheet->Free();
    std::printf("wrote %s\n", Utf16ToUtf8(Name).c_str());
}

} // namespace kx
