// AnimationPages.cpp: the gallery page of the GIF and animated-cursor pictures. Both pictures go
// through their own file format (saved and read back) before they are drawn.
#include "AnimationPages.h"

#include "imaging/PxAni.h"
#include "imaging/PxGIF.h"

#include "platform/classes/Stream.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/graphics/Icon.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Unicode.h"
#include "platform/ui/Themes.h"

#include <cmath>
#include <cstdio>

namespace kx {

namespace {

// The ball picture, the ring cursor and the widths of the patterned strips all count on this
// number. The ring makes one full turn in it, 60 degrees a step. The ball strip ends at 10 + 6 *
// 58 + 8 = 366 of the sheet's 460 pixels; eight frames would end at 482 and run off it.
constexpr int Frames = 6;

// The clear brush lets the background show between the letters. The brush is left solid, whatever
// it was before, since the fills that follow need it so.
void Label(TCanvas& C, int X, int Y, const String& Text) {
    C.Brush()->SetStyle(bsClear);
    C.Font()->SetColor(StyleServices()->GetSystemColor(clWindowText));
    C.TextOut(X, Y, Text);
    C.Brush()->SetStyle(bsSolid);
}

// Fills R with a checkerboard of 4 pixel squares from an 8 x 8 tile. Pixel (5, 2) gives 1 + 0,
// odd, the darker colour; (5, 6) gives 1 + 1, even, the lighter one.
void Pattern(TCanvas& C, const TRect& R) {
    TBitmap* Tile = New<TBitmap>();
    Tile->SetPixelFormat(pf24bit);
    Tile->SetSize(8, 8);
    for (int Y = 0; Y < 8; ++Y) {
        for (int X = 0; X < 8; ++X) {
            Tile->Canvas()->SetPixel(X, Y, ((X / 4 + Y / 4) % 2) ? TColor(0x00C8A060) : TColor(0x00F0E0C0));
        }
    }
    C.Brush()->SetBitmap(Tile);
    C.FillRect(R);
    // The tile leaves the brush before it is freed, so no later fill can reach a freed bitmap.
    C.Brush()->SetBitmap(nullptr);
    Tile->Free();
}

template <class T> void ThroughFile(T& Picture) {
    TBytesStream Stream;
    Picture.SaveToStream(Stream);
    // Writing leaves the position at the end of the data; without the rewind the load would find
    // nothing to read.
    Stream.SetPosition(0);
    Picture.LoadFromStream(Stream);
}

// A ball bouncing across a 48 x 48 frame on fuchsia, which each frame leaves out.
TPxGIFImage* BouncingBall() {
    TPxGIFImage* Gif = New<TPxGIFImage>();
    for (int I = 0; I < Frames; ++I) {
        TOwnedPtr<TBitmap> Bmp(New<TBitmap>());
        Bmp->SetPixelFormat(pf24bit);
        Bmp->SetSize(48, 48);
        TCanvas* C = Bmp->Canvas();
        C->Brush()->SetColor(clFuchsia);
        C->FillRect(TRect{0, 0, 48, 48});
        // X moves 5 pixels a frame while Y runs 4, 15, 23, 23, 18, 7, down and back up.
        const int X = 4 + I * 5, Y = 4 + static_cast<int>(std::lround(20 * std::fabs(std::sin(I * 0.6))));
        C->Brush()->SetColor(TColor(0x000060E0));
        C->Pen()->SetColor(clMaroon);
        C->Ellipse(X, Y, X + 20, Y + 20);
        Gif->AddFrame(Bmp.get());
        Gif->GetFrame(I)->SetTransparentColor(clFuchsia);
        Gif->GetFrame(I)->SetAnimateInterval(80);
    }
    // Set before the trip through the file, so that these settings have to survive it too.
    Gif->SetLooping(true);
    Gif->SetRepeatCount(0);
    ThroughFile(*Gif);
    return Gif;
}

// A 32 x 32 icon: a ring whose gap turns with the step, soft-edged on full transparency.
TIcon* RingIcon(int Step) {
    TOwnedPtr<TBitmap> Bmp(New<TBitmap>());
    Bmp->SetPixelFormat(pf32bit);
    Bmp->SetAlphaFormat(afDefined);
    Bmp->SetSize(32, 32);
    const double Gap = Step * 2 * 3.14159265 / Frames;
    for (int Y = 0; Y < 32; ++Y) {
        std::uint32_t* Row = Bmp->ScanLine(Y);
        for (int X = 0; X < 32; ++X) {
            const double DX = X - 15.5, DY = Y - 15.5, R = std::sqrt(DX * DX + DY * DY);
            double Angle = std::atan2(DY, DX) - Gap;
            // Wraps the difference into -pi to pi. At step 5 the gap lies at 5.24, where atan2
            // gives about -1.05: the raw difference of -6.28 becomes 0 and the pixel falls in the
            // gap.
            Angle = std::remainder(Angle, 2 * 3.14159265);
            // Full at radius 11, fading to nothing at 7 and 15; radius 13 gives 0.5, an alpha of
            // 128.
            const double Edge = std::clamp(1.0 - std::fabs(R - 11) / 4, 0.0, 1.0);
            const double A = std::fabs(Angle) < 0.7 ? 0 : Edge;
            const std::uint32_t Alpha = static_cast<std::uint32_t>(std::lround(A * 255));
            // Premultiplied green-to-blue.
            const std::uint32_t G = Alpha * (X * 6) / 255, B = Alpha * 200 / 255;
            // At full alpha green reaches at most 31 * 6 = 186 and blue 200, so neither exceeds
            // alpha, as premultiplied pixels require. Red stays 0.
            Row[X] = Alpha << 24 | (G & 0xFF) << 8 | (B & 0xFF);
        }
    }
    TIcon* Icon = New<TIcon>();
    Icon->AddImage(Bmp.get());
    return Icon;
}

// An animated cursor of the ring icons as written by hand: the chunks around the icon files.
TPxAni* TurningRing() {
    // Lowest byte first, as RIFF files store numbers, whatever the machine's own order: 36 becomes
    // 36, 0, 0, 0.
    auto Put32 = [](TBytes& B, std::uint32_t V) {
        for (int I = 0; I < 4; ++I) {
            B.push_back(static_cast<Byte>(V >> (8 * I)));
        }
    };
    // The size counts the data alone, not the eight bytes of name and size before it.
    auto Chunk = [&](TBytes& B, const char* Id, const TBytes& Data) {
        B.insert(B.end(), Id, Id + 4);
        Put32(B, static_cast<std::uint32_t>(Data.size()));
        B.insert(B.end(), Data.begin(), Data.end());
    };
    // Fram and Body start with their four-letter types, which therefore count in the sizes of the
    // LIST and RIFF chunks.
    TBytes Header, Fram = {'f', 'r', 'a', 'm'}, Body = {'A', 'C', 'O', 'N'}, File;
    for (std::uint32_t V : {36u, std::uint32_t(Frames), std::uint32_t(Frames), 32u, 32u, 32u, 1u, 6u, 1u}) {
        Put32(Header, V);
    }
    for (int I = 0; I < Frames; ++I) {
        TOwnedPtr<TIcon> Icon(RingIcon(I));
        TBytesStream S;
        Icon->SaveToStream(S);
        Chunk(Fram, "icon", S.Bytes());
    }
    // Built from the inside out: a chunk's size is written when it is wrapped, so its contents
    // must be complete by then.
    Chunk(Body, "anih", Header);
    Chunk(Body, "LIST", Fram);
    Chunk(File, "RIFF", Body);
    TPxAni* Ani = New<TPxAni>();
    TBytesStream Stream;
    Stream.Create(File);
    Ani->LoadFromStream(Stream);
    ThroughFile(*Ani);
    return Ani;
}

} // namespace

void AnimationPages(const String& Folder, const char* Look) {
    TBitmap* Sheet = New<TBitmap>();
    Sheet->SetPixelFormat(pf24bit);
    Sheet->SetSize(460, 300);
    TCanvas& C = *Sheet->Canvas();
    C.Brush()->SetColor(StyleServices()->GetSystemColor(clBtnFace));
    C.FillRect(TRect{0, 0, 460, 300});
    C.Font()->SetName(u"Tahoma");
    C.Font()->SetHeight(-11);

    TPxGIFImage* Gif = BouncingBall();
    Label(C, 10, 8, u"GIF: " + IntToStr(Gif->Count()) + u" frames, fuchsia transparent, read back from its file");
    // Each 48 pixel frame takes 58 pixels, with a margin of 8 around the row: the height is 8 + 48
    // + 8 = 64.
    Pattern(C, TRect{10, 26, 10 + Frames * 58 + 8, 26 + 64});
    for (int I = 0; I < Gif->Count(); ++I) {
        Gif->SetFrameIndex(I);
        C.Draw(18 + I * 58, 34, Gif);
    }
    Gif->Free();

    TPxAni* Ani = TurningRing();
    Label(C, 10, 104, u"Animated cursor: " + IntToStr(Ani->FrameCount()) + u" steps drawn over a pattern");
    Pattern(C, TRect{10, 122, 10 + Frames * 42 + 8, 122 + 48});
    for (int I = 0; I < Ani->FrameCount(); ++I) {
        Ani->SetIndex(I);
        C.Draw(18 + I * 42, 130, Ani);
    }
    Label(C, 10, 184, u"Its frame strip over the window colour");
    TOwnedPtr<TBitmap> Strip(New<TBitmap>());
    // The strip is made while the cursor still exists; its bitmap frees itself at the end of the
    // function.
    Ani->AssignToBitmap(*Strip, StyleServices()->GetSystemColor(clWindow), false, false);
    C.Draw(10, 202, Strip.get());
    Ani->Free();

    const String Name = u"animation-" + Utf8ToUtf16(Look) + u".png";
    SaveSurfacePng(*Sheet, Folder + u"/" + Name);
    Sheet->Free();
    std::printf("wrote %s\n", Utf16ToUtf8(Name).c_str());
}

} // namespace kx
