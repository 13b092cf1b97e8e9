// GIF files written by giflib, ImageMagick and gifsicle, every frame decoded by giflib and by ours.
// The files are made here: giflib writes the sources (a shared 256-entry table with frames that use
// 256, 16 and 4 of its entries, an interlaced frame, a local table, a transparent index), the tools
// rewrite and optimise them (gifsicle gives a frame the smallest code size its pixels allow, so
// below its table's depth) and make their own. A program of its own: without ImageMagick or
// gifsicle it exits 77, which CTest reports as a skip.
#include "ImagingTestSupport.h"

#include "imaging/PxGIF.h"

#include <gif_lib.h>

#include <cstdio>
#include <random>
#include <set>

namespace kx::test {
namespace {

// What a frame's descriptor and image data say, read from the file's bytes.
struct TFrameFacts {
    int TableBits;
    int CodeSize;
    bool Interlaced;
    bool Local;
};

TBytes ReadAll(const std::string& Path) {
    std::ifstream In(Path, std::ios::binary);
    return TBytes(std::istreambuf_iterator<char>(In), {});
}

std::vector<TFrameFacts> FrameFacts(const TBytes& B) {
    std::vector<TFrameFacts> Facts;
    auto SkipSubBlocks = [&](std::size_t& P) {
        while (P < B.size() && B[P] != 0) {
            P += B[P] + 1;
        }
        ++P;
    };
    std::size_t P = 13;
    const int GlobalBits = (B[10] & 0x80) ? (B[10] & 7) + 1 : 0;
    P += GlobalBits ? 3u << GlobalBits : 0;
    while (P < B.size()) {
        const Byte Introducer = B[P++];
        if (Introducer == 0x21) {
            ++P;
            SkipSubBlocks(P);
        } else if (Introducer == 0x2C && P + 10 <= B.size()) {
            const Byte Packed = B[P + 8];
            P += 9;
            const int LocalBits = (Packed & 0x80) ? (Packed & 7) + 1 : 0;
            P += LocalBits ? 3u << LocalBits : 0;
            Facts.push_back({LocalBits ? LocalBits : GlobalBits, B[P], (Packed & 0x40) != 0, LocalBits != 0});
            ++P;
            SkipSubBlocks(P);
        } else {
            break;
        }
    }
    return Facts;
}

GifColorType Rgb(int R, int G, int B) {
    return GifColorType{static_cast<GifByteType>(R), static_cast<GifByteType>(G), static_cast<GifByteType>(B)};
}

struct TSourceFrame {
    int Left, Top, Width, Height;
    int Colours; // pixels take indexes 0 .. Colours - 1
    bool Interlaced;
    int LocalBits;   // 0: the global table
    int Transparent; // -1: none
};

// A GIF written by giflib: a 32 x 24 screen with a global table of 2^GlobalBits distinct colours.
std::string GiflibFile(const std::string& Name, int GlobalBits, const std::vector<TSourceFrame>& Frames) {
    const std::string Path = TempPath(Name);
    int Error = 0;
    GifFileType* G = EGifOpenFileName(Path.c_str(), false, &Error);
    EXPECT_NE(G, nullptr);
    std::vector<GifColorType> Global;
    for (int I = 0; I < (1 << GlobalBits); ++I) {
        Global.push_back(Rgb(I, (I * 37) % 256, 255 - I));
    }
    ColorMapObject* GlobalMap = GifMakeMapObject(1 << GlobalBits, Global.data());
    EXPECT_EQ(EGifPutScreenDesc(G, 32, 24, 8, 0, GlobalMap), GIF_OK);
    std::mt19937 Random(static_cast<unsigned>(Frames.size()) * 7 + GlobalBits);
    for (const TSourceFrame& F : Frames) {
        if (F.Transparent >= 0) {
            const GraphicsControlBlock Gcb{DISPOSAL_UNSPECIFIED, false, 10, F.Transparent};
            GifByteType Ext[4];
            EGifGCBToExtension(&Gcb, Ext);
            EXPECT_EQ(EGifPutExtension(G, GRAPHICS_EXT_FUNC_CODE, 4, Ext), GIF_OK);
        }
        ColorMapObject* Local = nullptr;
        if (F.LocalBits > 0) {
            std::vector<GifColorType> Colours;
            for (int I = 0; I < (1 << F.LocalBits); ++I) {
                Colours.push_back(Rgb(255 - I * 9, I * 5, (I * 61) % 256));
            }
            Local = GifMakeMapObject(1 << F.LocalBits, Colours.data());
        }
        EXPECT_EQ(EGifPutImageDesc(G, F.Left, F.Top, F.Width, F.Height, F.Interlaced, Local), GIF_OK);
        // giflib takes the lines in the order they are stored: interlaced passes for such a frame.
        std::vector<std::vector<GifPixelType>> Rows(F.Height);
        for (int Y = 0; Y < F.Height; ++Y) {
            for (int X = 0; X < F.Width; ++X) {
                // Runs between noise, so short and long strings both occur.
                Rows[Y].push_back(
                    static_cast<GifPixelType>(X % 5 == 0 ? Random() % F.Colours : (X / 5 + Y) % F.Colours));
            }
        }
        static constexpr int Start[] = {0, 4, 2, 1}, Step[] = {8, 8, 4, 2};
        for (int Pass = 0; Pass < (F.Interlaced ? 4 : 1); ++Pass) {
            for (int Y = F.Interlaced ? Start[Pass] : 0; Y < F.Height; Y += F.Interlaced ? Step[Pass] : 1) {
                EXPECT_EQ(EGifPutLine(G, Rows[Y].data(), F.Width), GIF_OK);
            }
        }
        GifFreeMapObject(Local);
    }
    EXPECT_EQ(EGifCloseFile(G, &Error), GIF_OK);
    GifFreeMapObject(GlobalMap);
    return Path;
}

// Every frame of the file as giflib decodes it and as ours does: placement, flags and each pixel's
// colour (a pixel of the transparent index: the frame's transparent colour, which ours may have
// moved off a colour another entry also has).
void ExpectSameFramesAsGiflib(const std::string& Path) {
    SCOPED_TRACE(Path);
    int Error = 0;
    GifFileType* G = DGifOpenFileName(Path.c_str(), &Error);
    ASSERT_NE(G, nullptr);
    ASSERT_EQ(DGifSlurp(G), GIF_OK);
    TOwned<TPxGIFImage> Ours(New<TPxGIFImage>());
    TBytesStream Stream;
    Stream.Create(ReadAll(Path));
    Ours->LoadFromStream(Stream);
    ASSERT_EQ(Ours->Count(), G->ImageCount);
    for (int F = 0; F < G->ImageCount; ++F) {
        SCOPED_TRACE("frame " + std::to_string(F));
        const SavedImage& Image = G->SavedImages[F];
        const GifImageDesc& Desc = Image.ImageDesc;
        TPxGIFFrame& Frame = *Ours->GetFrame(F);
        EXPECT_EQ(Frame.Origin(), Point(Desc.Left, Desc.Top));
        EXPECT_EQ(Frame.Interlaced(), Desc.Interlace);
        EXPECT_EQ(Frame.LocalColors(), Desc.ColorMap != nullptr);
        GraphicsControlBlock Gcb{};
        const int Transparent = DGifSavedExtensionToGCB(G, F, &Gcb) == GIF_OK ? Gcb.TransparentColor : -1;
        const ColorMapObject* Map = Desc.ColorMap ? Desc.ColorMap : G->SColorMap;
        TBitmap& Bmp = *Frame.Bitmap();
        EXPECT_FALSE(Frame.Corrupted());
        ASSERT_EQ(Bmp.Width(), Desc.Width);
        ASSERT_EQ(Bmp.Height(), Desc.Height);
        int Wrong = 0;
        for (int Y = 0; Y < Desc.Height; ++Y) {
            for (int X = 0; X < Desc.Width; ++X) {
                const int Index = Image.RasterBits[Y * Desc.Width + X];
                ASSERT_LT(Index, Map->ColorCount);
                const GifColorType C = Map->Colors[Index];
                const TColorRef Want = Index == Transparent
                                           ? static_cast<TColorRef>(ColorToRGB(Frame.TransparentColor()))
                                           : RGB(C.Red, C.Green, C.Blue);
                Wrong += PixelOf(Bmp, X, Y) != Want;
            }
        }
        EXPECT_EQ(Wrong, 0) << "of " << Desc.Width * Desc.Height << " pixels";
    }
    DGifCloseFile(G, &Error);
}

class GifToolInteropTest : public ImagingTest {};

TEST_F(GifToolInteropTest, EveryFrameOfFilesFromGiflibImageMagickAndGifsicleDecodesAsGiflibDoes) {
    const std::string Shared = GiflibFile("tools_shared.gif", 8,
                                          {
                                              {0, 0, 32, 24, 256, false, 0, -1},
                                              {0, 0, 32, 24, 16, false, 0, -1},
                                              {2, 3, 24, 17, 4, true, 0, 3},
                                              {5, 1, 20, 15, 8, false, 3, -1},
                                              {0, 0, 32, 24, 32, true, 0, 200},
                                          });
    const std::string Small = GiflibFile("tools_small.gif", 1,
                                         {
                                             {0, 0, 32, 24, 2, false, 0, -1},
                                             {1, 1, 30, 21, 16, true, 4, 5},
                                         });
    const std::string Dir = TempPath("tools_");
    const std::string Commands[] = {
        "gifsicle " + Shared + " -o " + Dir + "gifsicle.gif",
        "gifsicle --interlace " + Shared + " -o " + Dir + "gifsicle_interlaced.gif",
        "gifsicle -O2 " + Shared + " -o " + Dir + "gifsicle_optimised.gif",
        "gifsicle --colors 64 " + Shared + " -o " + Dir + "gifsicle_64.gif",
        "gifsicle " + Small + " -o " + Dir + "gifsicle_small.gif",
        "convert " + Shared + " " + Dir + "magick_shared.gif",
        "convert -size 40x30 plasma:fractal -seed 5 -colors 200 +dither " + Dir + "magick_plasma.gif",
        "convert -size 40x30 plasma:fractal -seed 6 -colors 12 -interlace GIF " + Dir + "magick_interlaced.gif",
        "convert -size 20x10 xc:red gradient:blue-yellow -colors 16 -size 20x10 xc:white -fill black -draw "
        "'rectangle 2,2 8,6' -transparent white " +
            Dir + "magick_anim.gif",
    };
    std::vector<std::string> Files = {Shared, Small};
    for (const std::string& Command : Commands) {
        ASSERT_TRUE(HaveTool(Command)) << Command;
        Files.push_back(Command.substr(Command.rfind(' ') + 1));
    }
    std::set<int> CodeSizes;
    bool Below = false, Interlaced = false, Plain = false, Local = false, Global = false;
    for (const std::string& File : Files) {
        for (const TFrameFacts& F : FrameFacts(ReadAll(File))) {
            CodeSizes.insert(F.CodeSize);
            Below |= F.CodeSize < F.TableBits;
            (F.Interlaced ? Interlaced : Plain) = true;
            (F.Local ? Local : Global) = true;
        }
        ExpectSameFramesAsGiflib(File);
    }
    // The set covers what it claims: several code sizes, some below the table's depth, both row
    // orders and both kinds of table.
    EXPECT_GE(CodeSizes.size(), 4u);
    EXPECT_TRUE(Below);
    EXPECT_TRUE(Interlaced && Plain);
    EXPECT_TRUE(Local && Global);
}

} // namespace
} // namespace kx::test

int main(int argc, char** argv) {
    for (const char* Tool : {"convert -version", "gifsicle --version"}) {
        if (!kx::test::HaveTool(Tool)) {
            std::printf("skipped: '%s' failed; the test needs ImageMagick and gifsicle\n", Tool);
            return 77;
        }
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
