// GIF and animated-cursor files against other readers and writers, on files made at test time:
// giflib and ImageMagick write GIFs we read, and read (with gdk-pixbuf) the GIFs and ANIs we write.
#include "AniFiles.h"
#include "ImagingTestSupport.h"

#include "imaging/PxAni.h"
#include "imaging/PxGIF.h"

#ifdef KX_HAVE_GIFLIB
#include <gif_lib.h>
#endif
#ifdef KX_HAVE_PIXBUF
#include <gdk-pixbuf/gdk-pixbuf.h>
#endif

#include <cstring>

namespace kx::test {
namespace {

// Both directions go through a real file on disk, so the other library or tool and our own code
// work on the same bytes. The free functions below build pictures and files without the fixture;
// only loading and saving through our classes sits here.
class PxGIFInteropTest : public ImagingTest {
protected:
    // Reads the whole file into a memory stream and lets the image load from that. Owner destroys
    // the stream on return, while the tests go on to read frames and bitmaps, so loading has to
    // take everything it needs before this function ends.
    static TOwned<TPxGIFImage> LoadFile(const std::string& Path) {
        TOwned<TPxGIFImage> Gif(New<TPxGIFImage>());
        TMemoryStream* Stream = New<TMemoryStream>();
        TOwned<TMemoryStream> Owner(Stream);
        Stream->LoadFromFile(Utf8ToUtf16Path(Path));
        Gif->LoadFromStream(*Stream);
        return Gif;
    }
    // Copies each char into one UTF-16 unit without decoding, so the path has to be ASCII.
    static String Utf8ToUtf16Path(const std::string& Path) { return String(Path.begin(), Path.end()); }
    // Takes the base class TGraphic, so the same helper saves a TPxGIFImage and a TPxAni. The
    // graphic writes into memory first and the finished bytes then go to disk in one piece.
    static void SaveFile(TGraphic& Graphic, const std::string& Path) {
        TBytesStream Stream;
        Graphic.SaveToStream(Stream);
        WriteFile(Path, Stream.Bytes());
    }
};

// Frame I of the pictures we write: 6 x 4, a colour of its own per column.
TColorRef Colour(int Frame, int X, int Y) {
    // X runs to 5, Y to 3 and Frame to 2, so red stays at 170 or less and green at 80 or more, and
    // nothing overflows a byte. Every pixel of a frame has its own colour, and no two frames share
    // one: Colour(0, 4, 2) is (120, 120, 20) and Colour(2, 4, 2) is (140, 120, 20). A swapped
    // column, row or frame therefore fails a comparison.
    return RGB(30 * X + 10 * Frame, 200 - 40 * Y, Frame == 1 ? 250 : 20);
}

// The common input for the tests of our writer: three frames shown for 100, 200 and 300 ms, a
// repeat count of 9 and a comment. Tests repeat these numbers in their expectations, in hundredths
// of a second or as raw loop bytes, so a change here has to be followed there.
TOwned<TPxGIFImage> OurAnimation() {
    TOwned<TPxGIFImage> Gif(New<TPxGIFImage>());
    for (int I = 0; I < 3; ++I) {
        TOwned<TBitmap> Bmp = Picture(6, 4, [I](int X, int Y) { return Colour(I, X, Y); });
        Gif->AddFrame(Bmp.get());
        Gif->GetFrame(I)->SetAnimateInterval(100 * (I + 1));
    }
    Gif->SetLooping(true);
    Gif->SetRepeatCount(9);
    Gif->SetComment({u"made by the tests"});
    return Gif;
}

#ifdef KX_HAVE_GIFLIB

// The casts are needed because brace initialisation does not allow an int to be narrowed to a
// byte.
GifColorType C3(int R, int G, int B) {
    return GifColorType{static_cast<GifByteType>(R), static_cast<GifByteType>(G), static_cast<GifByteType>(B)};
}

// Two frames by giflib: the first on the global table with a delay, a transparent index and a
// comment; the second interlaced on a local table of eight colours; a loop count of 7.
std::string GiflibFile() {
    const std::string Path = TempPath("giflib.gif");
    int Error = 0;
    // The false lets giflib overwrite a file of that name left by an earlier run.
    GifFileType* G = EGifOpenFileName(Path.c_str(), false, &Error);
    EXPECT_NE(G, nullptr);
    // EGifSpew writes the logical screen from these fields, so they have to be filled in by hand
    // before it is called.
    G->SWidth = 6;
    G->SHeight = 4;
    G->SColorResolution = 8;
    G->SBackGroundColor = 0;
    // Entry 3 is the colour that frame 0 declares transparent, and the loading test expects
    // exactly RGB(10, 20, 30) for it.
    const GifColorType Global[4] = {C3(0, 0, 0), C3(255, 0, 0), C3(0, 255, 0), C3(10, 20, 30)};
    G->SColorMap = GifMakeMapObject(4, Global);
    GifColorType Local[8];
    for (int I = 0; I < 8; ++I) {
        Local[I] = C3(I * 30, 255 - I * 30, 100);
    }
    for (int F = 0; F < 2; ++F) {
        // Appends an empty image to G->SavedImages and returns a pointer into that array. The next
        // call may move the array, so Image is used only within its own pass of the loop.
        SavedImage* Image = GifMakeSavedImage(G, nullptr);
        Image->ImageDesc = GifImageDesc{0, 0, 6, 4, F == 1, F == 1 ? GifMakeMapObject(8, Local) : nullptr};
        // giflib's images are plain C memory, so the raster comes from malloc and is released with
        // free below. It holds 6 x 4 = 24 indices, one byte each.
        Image->RasterBits = static_cast<GifByteType*>(malloc(24));
        for (int P = 0; P < 24; ++P) {
            // Frame 0 cycles through its four entries, the transparent one included. Frame 1 steps
            // by 3 modulo 8 and so visits all eight local entries: 0, 3, 6, 1, 4, 7, 2, 5. The
            // raster is filled top to bottom even for the interlaced frame, as EGifSpew puts the
            // rows into interlaced order itself.
            Image->RasterBits[P] = static_cast<GifByteType>(F == 0 ? P % 4 : (P * 3) % 8);
        }
        if (F == 0) {
            // The loop data is a sub-block id of 1 followed by the count as a 16-bit little-endian
            // number, here 7. It has to follow the application block directly, as its
            // continuation.
            const GifByteType Loop[3] = {1, 7, 0};
            GifAddExtensionBlock(&Image->ExtensionBlockCount, &Image->ExtensionBlocks, APPLICATION_EXT_FUNC_CODE, 11,
                                 (GifByteType*)"NETSCAPE2.0");
            GifAddExtensionBlock(&Image->ExtensionBlockCount, &Image->ExtensionBlocks, CONTINUE_EXT_FUNC_CODE, 3,
                                 const_cast<GifByteType*>(Loop));
            GifAddExtensionBlock(&Image->ExtensionBlockCount, &Image->ExtensionBlocks, COMMENT_EXT_FUNC_CODE, 5,
                                 (GifByteType*)"hello");
        }
        // Delays are in hundredths of a second, so 12 and 34 should load as 120 and 340 ms. Only
        // frame 0 gets a transparent index.
        GraphicsControlBlock Gcb{DISPOSAL_UNSPECIFIED, false, F == 0 ? 12 : 34, F == 0 ? 3 : NO_TRANSPARENT_COLOR};
        GifByteType Ext[4];
        EGifGCBToExtension(&Gcb, Ext);
        GifAddExtensionBlock(&Image->ExtensionBlockCount, &Image->ExtensionBlocks, GRAPHICS_EXT_FUNC_CODE, 4, Ext);
    }
    // Extension blocks belong to GIF89a, so the file is marked with that version.
    EGifSetGifVersion(G, true);
    // giflib's writer frees the file and its own copies of the colour maps, but leaves the maps and
    // images it was given to whoever made them.
    ColorMapObject* GlobalMap = G->SColorMap;
    // The pointers and the count are copied out beforehand because a successful EGifSpew closes
    // the file and frees G; nothing may be read through G after it.
    SavedImage* Images = G->SavedImages;
    const int ImageCount = G->ImageCount;
    EXPECT_EQ(EGifSpew(G), GIF_OK);
    for (int I = 0; I < ImageCount; ++I) {
        GifFreeExtensions(&Images[I].ExtensionBlockCount, &Images[I].ExtensionBlocks);
        GifFreeMapObject(Images[I].ImageDesc.ColorMap);
        free(Images[I].RasterBits);
    }
    free(Images);
    GifFreeMapObject(GlobalMap);
    return Path;
}

// Constants chosen in GiflibFile check the loop, comment, flags and transparent colours, while
// delays and pixels are compared with what giflib decodes from the same file. A mistake in how the
// test built the raster would thus not be taken for one in our reader.
TEST_F(PxGIFInteropTest, AGiflibFileLoadsWithItsFramesDelaysLoopTransparencyAndPixels) {
    const std::string Path = GiflibFile();
    int Error = 0;
    GifFileType* G = DGifOpenFileName(Path.c_str(), &Error);
    ASSERT_NE(G, nullptr);
    ASSERT_EQ(DGifSlurp(G), GIF_OK);
    TOwned<TPxGIFImage> Gif = LoadFile(Path);
    // The counts have to agree before the loop below uses giflib's count to index our frames.
    ASSERT_EQ(Gif->Count(), G->ImageCount);
    EXPECT_TRUE(Gif->Looping());
    EXPECT_EQ(Gif->RepeatCount(), 7);
    EXPECT_EQ(Gif->GetFrame(0)->Comment(), std::vector<String>{u"hello"});
    EXPECT_TRUE(Gif->GetFrame(1)->Interlaced());
    EXPECT_TRUE(Gif->GetFrame(1)->LocalColors());
    EXPECT_EQ(Gif->GetFrame(0)->TransparentColor(), static_cast<TColor>(RGB(10, 20, 30)));
    EXPECT_EQ(Gif->GetFrame(1)->TransparentColor(), clNone);
    for (int F = 0; F < G->ImageCount; ++F) {
        SCOPED_TRACE(F);
        GraphicsControlBlock Gcb;
        DGifSavedExtensionToGCB(G, F, &Gcb);
        // The file counts in hundredths of a second and our interval in milliseconds, so frame 0
        // goes from 12 to 120.
        EXPECT_EQ(Gif->GetFrame(F)->AnimateInterval(), Gcb.DelayTime * 10);
        const SavedImage& Image = G->SavedImages[F];
        // A local table takes precedence over the global one, so frame 0 resolves through the
        // global table and frame 1 through its own.
        const ColorMapObject* Map = Image.ImageDesc.ColorMap ? Image.ImageDesc.ColorMap : G->SColorMap;
        TBitmap& Bmp = *Gif->GetFrame(F)->Bitmap();
        for (int Y = 0; Y < 4; ++Y) {
            for (int X = 0; X < 6; ++X) {
                // DGifSlurp has already put interlaced rows back in order, so one top-down index
                // serves both frames.
                const GifColorType C = Map->Colors[Image.RasterBits[Y * 6 + X]];
                ASSERT_EQ(PixelOf(Bmp, X, Y), RGB(C.Red, C.Green, C.Blue)) << X << "," << Y;
            }
        }
    }
    DGifCloseFile(G, &Error);
}

TEST_F(PxGIFInteropTest, OurGifDecodesWithGiflibWithItsExtensionsAndLoopBlock) {
    const std::string Path = TempPath("ours_giflib.gif");
    TOwned<TPxGIFImage> Ours = OurAnimation();
    // Pixel (0, 0) of frame 2 is (20, 200, 20). Only this frame gets a transparent colour, so the
    // test shows both that the index is written and that the other frames stay without one.
    Ours->GetFrame(2)->SetTransparentColor(static_cast<TColor>(Colour(2, 0, 0)));
    SaveFile(*Ours, Path);
    int Error = 0;
    GifFileType* G = DGifOpenFileName(Path.c_str(), &Error);
    ASSERT_NE(G, nullptr);
    ASSERT_EQ(DGifSlurp(G), GIF_OK);
    ASSERT_EQ(G->ImageCount, 3);
    bool Loop = false;
    const SavedImage& First = G->SavedImages[0];
    // The loop count sits in the block after the application block, so the search stops one short
    // of the end to keep E + 1 valid. Blocks ahead of an image are attached to that image by
    // giflib, hence the search in the first one.
    for (int E = 0; E + 1 < First.ExtensionBlockCount; ++E) {
        const ExtensionBlock& B = First.ExtensionBlocks[E];
        if (B.Function == APPLICATION_EXT_FUNC_CODE && B.ByteCount == 11 &&
            std::memcmp(B.Bytes, "NETSCAPE2.0", 11) == 0) {
            const ExtensionBlock& Data = First.ExtensionBlocks[E + 1];
            // The bytes are the sub-block id 1 and the repeat count 9, low byte first, as set in
            // OurAnimation.
            Loop = Data.ByteCount == 3 && Data.Bytes[0] == 1 && Data.Bytes[1] == 9 && Data.Bytes[2] == 0;
        }
    }
    EXPECT_TRUE(Loop);
    for (int F = 0; F < 3; ++F) {
        SCOPED_TRACE(F);
        GraphicsControlBlock Gcb;
        // Fails unless the frame has a graphics control block, without which Gcb would hold no
        // delay worth comparing.
        ASSERT_EQ(DGifSavedExtensionToGCB(G, F, &Gcb), GIF_OK);
        EXPECT_EQ(Gcb.DelayTime, 10 * (F + 1));
        EXPECT_EQ(Gcb.TransparentColor != NO_TRANSPARENT_COLOR, F == 2);
        const SavedImage& Image = G->SavedImages[F];
        const ColorMapObject* Map = Image.ImageDesc.ColorMap ? Image.ImageDesc.ColorMap : G->SColorMap;
        for (int Y = 0; Y < 4; ++Y) {
            for (int X = 0; X < 6; ++X) {
                const GifColorType C = Map->Colors[Image.RasterBits[Y * 6 + X]];
                // The comparison is exact: a frame has 24 colours, which fit a GIF table, so the
                // writer has no need to approximate any of them.
                ASSERT_EQ(RGB(C.Red, C.Green, C.Blue), Colour(F, X, Y)) << X << "," << Y;
            }
        }
    }
    DGifCloseFile(G, &Error);
}

// A 32 x 24 frame on a shared 256-entry table whose pixels use its first 2^CodeSize entries, with
// the minimum code size that allows, as gifsicle writes it: giflib codes the frame against a table
// of 2^CodeSize entries (it takes the code size from the table), which then grows to 256 in the file.
std::string SmallCodeSizeFile(int CodeSize, bool Interlaced) {
    // First giflib writes a valid small file, then the code edits its bytes: the global table is
    // enlarged while the image data, with its minimum code size, stays as it was. Only the table
    // grows, by 720 bytes for a CodeSize of 4.
    const std::string Path = TempPath("code_size_" + std::to_string(CodeSize) + ".gif");
    int Error = 0;
    GifFileType* G = EGifOpenFileName(Path.c_str(), false, &Error);
    EXPECT_NE(G, nullptr);
    std::vector<GifColorType> Table;
    for (int I = 0; I < 256; ++I) {
        // Red equals the index, so all 256 entries differ and a wrong index always shows up as a
        // wrong colour.
        Table.push_back(C3(I, 255 - I, (I * 77) % 256));
    }
    ColorMapObject* Map = GifMakeMapObject(1 << CodeSize, Table.data());
    EXPECT_EQ(EGifPutScreenDesc(G, 32, 24, 8, 0, Map), GIF_OK);
    EXPECT_EQ(EGifPutImageDesc(G, 0, 0, 32, 24, Interlaced, nullptr), GIF_OK);
    // First row and row step of the four GIF interlace passes. EGifPutLine stores lines in the
    // order given, unlike EGifSpew, so the caller has to walk the passes; for 24 rows they hold 3,
    // 3, 6 and 12 rows.
    static constexpr int Start[] = {0, 4, 2, 1}, Step[] = {8, 8, 4, 2};
    for (int Pass = 0; Pass < (Interlaced ? 4 : 1); ++Pass) {
        for (int Y = Interlaced ? Start[Pass] : 0; Y < 24; Y += Interlaced ? Step[Pass] : 1) {
            GifPixelType Line[32];
            for (int X = 0; X < 32; ++X) {
                // The value depends on Y as well as X, so rows put in the wrong place are noticed,
                // and the modulo keeps indices below 2^CodeSize.
                Line[X] = static_cast<GifPixelType>((X * X + 3 * Y + X / 4) % (1 << CodeSize));
            }
            EXPECT_EQ(EGifPutLine(G, Line, 32), GIF_OK);
        }
    }
    // Closing completes the file and frees G, so it has to come before the file is read back. The
    // colour map still belongs to this function.
    EXPECT_EQ(EGifCloseFile(G, &Error), GIF_OK);
    GifFreeMapObject(Map);
    std::ifstream In(Path, std::ios::binary);
    TBytes Bytes(std::istreambuf_iterator<char>(In), {});
    // The header takes 6 bytes and the screen descriptor 7, so the global table starts at 13. With
    // 16 entries it ends at 13 + 48 = 61, where the image descriptor follows.
    const std::size_t TableEnd = 13 + 3 * (std::size_t(1) << CodeSize);
    // The low three bits of this byte hold n for a table of 2^(n + 1) entries, so 7 declares 256.
    // The other bits are kept.
    Bytes[10] = static_cast<Byte>((Bytes[10] & ~7) | 7);
    for (int I = 1 << CodeSize; I < 256; ++I) {
        const Byte Entry[] = {Table[I].Red, Table[I].Green, Table[I].Blue};
        // Each entry goes right behind the one before: for 16 old entries, entry 16 lands at byte
        // 61 and entry 17 at 64, pushing the image descriptor back each time.
        Bytes.insert(Bytes.begin() + TableEnd + 3 * (I - (1 << CodeSize)), Entry, Entry + 3);
    }
    WriteFile(Path, Bytes);
    return Path;
}

// The decoder once took codes up to the table's size as pixels, so a frame whose code size is
// below its table's depth decoded to wrong pixels (714 of 768 in gifsicle's file) with no damage.
TEST_F(PxGIFInteropTest, FramesCodedBelowTheirTablesDepthLoadAsGiflibReadsThem) {
    for (const auto& [CodeSize, Interlaced] : {std::pair{4, false}, std::pair{2, true}}) {
        SCOPED_TRACE(CodeSize);
        const std::string Path = SmallCodeSizeFile(CodeSize, Interlaced);
        int Error = 0;
        GifFileType* G = DGifOpenFileName(Path.c_str(), &Error);
        ASSERT_NE(G, nullptr);
        ASSERT_EQ(DGifSlurp(G), GIF_OK);
        // Makes sure the edited table is what giflib sees; otherwise the frame would not have a
        // code size below its table's depth.
        ASSERT_EQ(G->SColorMap->ColorCount, 256);
        TOwned<TPxGIFImage> Gif = LoadFile(Path);
        ASSERT_EQ(Gif->Count(), 1);
        TBitmap& Bmp = *Gif->GetFrame(0)->Bitmap();
        // Asked after the bitmap has been fetched, so damage noticed while producing it would
        // count too.
        EXPECT_FALSE(Gif->Corrupted());
        int Wrong = 0;
        for (int P = 0; P < 32 * 24; ++P) {
            const GifColorType C = G->SColorMap->Colors[G->SavedImages[0].RasterBits[P]];
            // Counts the differing pixels rather than stopping at the first, so a failure shows
            // how much of the 768-pixel frame is wrong.
            Wrong += PixelOf(Bmp, P % 32, P / 32) != RGB(C.Red, C.Green, C.Blue);
        }
        EXPECT_EQ(Wrong, 0);
        DGifCloseFile(G, &Error);
    }
}

#endif

TEST_F(PxGIFInteropTest, AnImageMagickFileLoadsAndOursReadsBackInImageMagick) {
    if (!HaveTool("convert -version")) {
        GTEST_SKIP() << "ImageMagick is not installed";
    }
    const std::string Made = TempPath("magick.gif");
    // HaveTool serves here to run the command, and its result says whether the file was made. The
    // delay of 25 hundredths should load as 250 ms. The white point at (2, 1) on the lime frame
    // becomes the transparent pixel checked below.
    ASSERT_TRUE(HaveTool("convert -delay 25 -loop 4 -size 5x4 xc:red xc:blue -size 5x4 xc:lime -fill white -draw "
                         "'point 2 1' -transparent white -set comment hello " +
                         Made));
    TOwned<TPxGIFImage> Gif = LoadFile(Made);
    ASSERT_EQ(Gif->Count(), 3);
    // ImageMagick stores one play less than its iteration count; both readings of the block agree.
    EXPECT_EQ(Gif->RepeatCount(), 3);
    const TColorRef Colours[] = {RGB(255, 0, 0), RGB(0, 0, 255), RGB(0, 255, 0)};
    for (int F = 0; F < 3; ++F) {
        EXPECT_EQ(Gif->GetFrame(F)->AnimateInterval(), 250) << F;
        EXPECT_EQ(PixelOf(*Gif->GetFrame(F)->Bitmap(), 0, 0), Colours[F]) << F;
    }
    EXPECT_NE(Gif->GetFrame(2)->TransparentColor(), clNone);
    // The transparent pixel has to appear in the bitmap in the very colour the frame reports as
    // transparent.
    EXPECT_EQ(PixelOf(*Gif->GetFrame(2)->Bitmap(), 2, 1),
              static_cast<TColorRef>(ColorToRGB(Gif->GetFrame(2)->TransparentColor())));

    // Interlaced rows of a gradient land where ImageMagick puts them.
    const std::string Interlaced = TempPath("magick_interlaced.gif");
    // The gradient runs from top to bottom, so a row placed wrongly changes colour. ImageMagick's
    // own decoding of the file, not a computed gradient, is the expected result.
    ASSERT_TRUE(HaveTool("convert -size 7x11 gradient:red-blue -interlace GIF " + Interlaced));
    TOwned<TPxGIFImage> Rows = LoadFile(Interlaced);
    ASSERT_EQ(Rows->Count(), 1);
    EXPECT_TRUE(Rows->GetFrame(0)->Interlaced());
    const std::string Want = CommandOutput("convert " + Interlaced + " -depth 8 rgb:-");
    // Raw output is three bytes a pixel with no header, 231 in all; the size is checked before the
    // loop reads from it.
    ASSERT_EQ(Want.size(), 7u * 11 * 3);
    for (int P = 0; P < 77; ++P) {
        const auto* B = reinterpret_cast<const Byte*>(Want.data()) + P * 3;
        ASSERT_EQ(PixelOf(*Rows->GetFrame(0)->Bitmap(), P % 7, P / 7), RGB(B[0], B[1], B[2])) << P;
    }

    const std::string Ours = TempPath("ours_magick.gif");
    SaveFile(*OurAnimation(), Ours);
    // The %T format prints each delay in hundredths of a second, so 100, 200 and 300 ms appear as
    // 10, 20 and 30.
    EXPECT_EQ(CommandOutput("identify -format '%T,' " + Ours), "10,20,30,");
    // Our stored count is 9, and ImageMagick reports one play more, the mirror image of the 4 that
    // loaded as 3 above.
    EXPECT_EQ(CommandOutput("identify -verbose " + Ours + " | grep -m1 Iterations"), "  Iterations: 10\n");
    for (int F = 0; F < 3; ++F) {
        // The index in brackets picks a single frame, and the quotes keep the shell from treating
        // the brackets as a pattern.
        const std::string Rgb = CommandOutput("convert '" + Ours + "[" + std::to_string(F) + "]' -depth 8 rgb:-");
        ASSERT_EQ(Rgb.size(), 6u * 4 * 3) << F;
        for (int P = 0; P < 24; ++P) {
            const auto* B = reinterpret_cast<const Byte*>(Rgb.data()) + P * 3;
            ASSERT_EQ(RGB(B[0], B[1], B[2]), Colour(F, P % 6, P / 6)) << F << ":" << P;
        }
    }
}

#ifdef KX_HAVE_PIXBUF

// Each frame of an animation gdk-pixbuf reads: its delay and its pixel at (X, Y).
struct TPixbufFrame {
    // In milliseconds, as gdk-pixbuf reports it.
    int Delay;
    TColorRef Pixel;
};

// Plays the animation on a made-up clock that starts at zero, so nothing waits for real time. When
// the file is refused, the failure is recorded and the result is empty, so callers check the size
// before they index it.
std::vector<TPixbufFrame> PixbufFrames(const std::string& Path, int Count, int X, int Y) {
    std::vector<TPixbufFrame> Frames;
    GError* Error = nullptr;
    GdkPixbufAnimation* Anim = gdk_pixbuf_animation_new_from_file(Path.c_str(), &Error);
    if (!Anim) {
        ADD_FAILURE() << (Error ? Error->message : "no animation");
        return Frames;
    }
    // GTimeVal and the calls that work on it are deprecated in GLib; the pair of macros silences
    // the warnings for this stretch only.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    GTimeVal Time{0, 0};
    GdkPixbufAnimationIter* Iter = gdk_pixbuf_animation_get_iter(Anim, &Time);
    for (int I = 0; I < Count; ++I) {
        // The pixbuf belongs to the iterator, so it is not released here, and its pixel is read
        // before the iterator moves on.
        GdkPixbuf* Pix = gdk_pixbuf_animation_iter_get_pixbuf(Iter);
        const int Channels = gdk_pixbuf_get_n_channels(Pix);
        // Rows may be padded and pixels may have three or four channels, so the address is worked
        // out from the row stride and the channel count.
        const guchar* P = gdk_pixbuf_get_pixels(Pix) + Y * gdk_pixbuf_get_rowstride(Pix) + X * Channels;
        const int Delay = gdk_pixbuf_animation_iter_get_delay_time(Iter);
        Frames.push_back({Delay, RGB(P[0], P[1], P[2])});
        // Moves the clock one microsecond past the end of the frame: a delay of 100 ms adds
        // 100,001 microseconds, so the iterator has to be on the next frame.
        g_time_val_add(&Time, static_cast<glong>(Delay) * 1000 + 1);
        gdk_pixbuf_animation_iter_advance(Iter, &Time);
    }
    G_GNUC_END_IGNORE_DEPRECATIONS
    g_object_unref(Iter);
    g_object_unref(Anim);
    return Frames;
}

TEST_F(PxGIFInteropTest, OurGifPlaysInGdkPixbufWithItsDelays) {
    const std::string Path = TempPath("ours_pixbuf.gif");
    SaveFile(*OurAnimation(), Path);
    // Pixel (4, 2) should read (120, 120, 20), (130, 120, 250) and (140, 120, 20) in turn, so one
    // pixel is enough to tell the frames apart.
    const auto Frames = PixbufFrames(Path, 3, 4, 2);
    ASSERT_EQ(Frames.size(), 3u);
    for (int F = 0; F < 3; ++F) {
        EXPECT_EQ(Frames[F].Delay, 100 * (F + 1)) << F;
        EXPECT_EQ(Frames[F].Pixel, Colour(F, 4, 2)) << F;
    }
}

// A title or an author once went before the header, and gdk-pixbuf refused the file ("Invalid
// header in animation").
TEST_F(PxGIFInteropTest, OurAniWithTitleAndAuthorPlaysInGdkPixbufWithItsStepsAndRates) {
    TAniSpec S;
    S.Title = u"Steps";
    S.Author = u"Tests";
    // gdk-pixbuf refuses more steps than icons, so the sequence only reorders them.
    S.Icons = {IconOf(32, RGB(255, 0, 0)), CursorFile(32, RGB(0, 0, 255), 4, 6), IconOf(32, RGB(0, 255, 0))};
    // The steps show icons 2, 0 and 1, hence green, red and blue in the list expected below.
    S.Sequence = {2, 0, 1};
    // Rates are in sixtieths of a second and belong to steps, not icons: 6, 12 and 30 give 100,
    // 200 and 500 ms.
    S.Rates = {6, 12, 30};
    TBytesStream In;
    // AniFile only supplies the input. The file gdk-pixbuf plays is the one TPxAni writes after
    // loading it, title and author included.
    In.Create(AniFile(S));
    TOwned<TPxAni> Ani(New<TPxAni>());
    Ani->LoadFromStream(In);
    const std::string Path = TempPath("ours.ani");
    SaveFile(*Ani, Path);
    const auto Frames = PixbufFrames(Path, 3, 5, 5);
    ASSERT_EQ(Frames.size(), 3u);
    const TColorRef Colours[] = {RGB(0, 255, 0), RGB(255, 0, 0), RGB(0, 0, 255)};
    for (int F = 0; F < 3; ++F) {
        EXPECT_EQ(Frames[F].Delay, S.Rates[F] * 1000 / 60) << F;
        EXPECT_EQ(Frames[F].Pixel, Colours[F]) << F;
    }
}

#endif

TEST_F(PxGIFInteropTest, AnAniOfIcoAndCurFilesFromOtherToolsLoadsWithRatesAndHotSpots) {
    if (!HaveTool("convert -version") || !HaveTool("icotool --version")) {
        GTEST_SKIP() << "ImageMagick or icotool is not installed";
    }
    const std::string Png = TempPath("blue.png"), Ico = TempPath("red.ico"), Cur = TempPath("blue.cur");
    ASSERT_TRUE(HaveTool("convert -size 16x16 xc:red " + Ico));
    ASSERT_TRUE(HaveTool("convert -size 24x24 xc:blue " + Png));
    // Gives the cursor the hot spot (3, 4), which has to survive being wrapped in an ANI.
    ASSERT_TRUE(HaveTool("icotool -c --cursor -X 3 -Y 4 -o " + Cur + " " + Png));
    auto Read = [](const std::string& Path) {
        std::ifstream In(Path, std::ios::binary);
        return TBytes(std::istreambuf_iterator<char>(In), {});
    };
    TAniSpec S;
    S.Icons = {Read(Ico), Read(Cur)};
    // No sequence is set, so the frames are expected in the order of the icons, each with its own
    // rate.
    S.Rates = {5, 9};
    TBytesStream In;
    In.Create(AniFile(S));
    TOwned<TPxAni> Ani(New<TPxAni>());
    Ani->LoadFromStream(In);
    ASSERT_EQ(Ani->IconCount(), 2);
    ASSERT_EQ(Ani->FrameCount(), 2);
    EXPECT_TRUE(Ani->GetFrames(0)->IsIcon());
    // An icon file stores no hot spot; the value expected is the centre of the 16 x 16 picture.
    EXPECT_EQ(Ani->GetFrames(0)->HotSpot(), Point(8, 8));
    // Rate keeps the file's unit of sixtieths of a second, unlike the GIF intervals in
    // milliseconds.
    EXPECT_EQ(Ani->GetFrames(0)->Rate(), 5);
    EXPECT_FALSE(Ani->GetFrames(1)->IsIcon());
    EXPECT_EQ(Ani->GetFrames(1)->HotSpot(), Point(3, 4));
    EXPECT_EQ(Ani->GetFrames(1)->Rate(), 9);
    const TColorRef Colours[] = {RGB(255, 0, 0), RGB(0, 0, 255)};
    for (int I = 0; I < 2; ++I) {
        TOwned<TBitmap> Bmp(New<TBitmap>());
        Bmp->Assign(Ani->GetIcons(I));
        EXPECT_EQ(PixelOf(*Bmp, 2, 2), Colours[I]) << I;
    }
}

} // namespace
} // namespace kx::test
