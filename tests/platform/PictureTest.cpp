/*
 * Saves and loads the picture classes in their file formats and compares the pixels that come
 * back. Most tests draw the same small sample, pass it through a memory stream or a temporary
 * file, and check four telling pixels. Where ImageMagick is installed it serves as an independent
 * reader and writer, so that a mistake made alike in saving and loading still shows. Other tests
 * feed cut, altered or oversized data and compare the saved bytes before and after, to prove that
 * a refused load leaves the old picture in place.
 */
#include "GraphicsTestSupport.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Unicode.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace kx::test {
namespace {

class PictureTest : public GraphicsTest {
protected:
    // A 7 x 5 test image: a red column, a green row, a blue corner pixel on white; odd width so
    // every row needs padding in the file.
    static TOwned<TBitmap> Sample(TPixelFormat Format) {
        auto Bmp = MakeBitmap(7, 5, Format);
        // A 32-bit bitmap starts out transparent and not white, so the background has to be
        // painted for the white check to hold.
        if (Format == pf32bit) {
            Bmp->Canvas()->Brush()->SetColor(clWhite);
            Bmp->Canvas()->FillRect(TRect{0, 0, 7, 5});
        }
        Bmp->Canvas()->SetPixel(6, 4, clBlue);
        for (int Y = 0; Y < 5; ++Y) {
            Bmp->Canvas()->SetPixel(1, Y, clRed);
        }
        // Starts at 2 so that the red column keeps its top pixel; the blue corner lies in neither
        // line.
        for (int X = 2; X < 7; ++X) {
            Bmp->Canvas()->SetPixel(X, 0, clLime);
        }
        return Bmp;
    }

    // An ASSERT here leaves only this helper, which keeps the pixel reads off a bitmap of the
    // wrong size; the calling test goes on with the failure recorded.
    static void ExpectSample(TBitmap& Bmp) {
        ASSERT_EQ(Bmp.Width(), 7);
        ASSERT_EQ(Bmp.Height(), 5);
        EXPECT_EQ(Px(Bmp, 1, 3), ColorToRGB(clRed));
        EXPECT_EQ(Px(Bmp, 4, 0), ColorToRGB(clLime));
        EXPECT_EQ(Px(Bmp, 6, 4), ColorToRGB(clBlue));
        EXPECT_EQ(Px(Bmp, 3, 3), ColorToRGB(clWhite));
    }

    static TBytes Save(TGraphic& G) {
        TOwned<TMemoryStream> S(New<TMemoryStream>());
        G.SaveToStream(*S);
        const Byte* P = static_cast<const Byte*>(S->Memory());
        // Copies the bytes out, because the stream and its memory go when this function returns.
        return TBytes(P, P + S->Size());
    }

    static void Load(TGraphic& G, const TBytes& Data) {
        TOwned<TMemoryStream> S(New<TMemoryStream>());
        S->WriteBuffer(Data);
        // Loading starts at the current position, which the write has moved to the end.
        S->SetPosition(0);
        G.LoadFromStream(*S);
    }

    // The name is the same in each run, so a file left by an earlier run is simply overwritten.
    static std::string TempFile(const std::string& Name) { return ::testing::TempDir() + "kx_graphics_" + Name; }

    // Asks the shell to run the program; a status other than 0 means it is missing or does not
    // work.
    static bool HaveImageMagick() { return std::system("convert -version > /dev/null 2>&1") == 0; }

    // Decodes File with the outside reader into raw RGB bytes (frame 0).
    static std::vector<unsigned char> OutsideRgb(const std::string& File) {
        const std::string Raw = File + ".rgb";
        const std::string Cmd = "convert '" + File + "[0]' -depth 8 rgb:'" + Raw + "' 2> /dev/null";
        if (std::system(Cmd.c_str()) != 0) {
            // An empty result then fails the size check of ExpectOutsideSample, so a failed
            // conversion cannot pass unnoticed.
            return {};
        }
        std::ifstream In(Raw, std::ios::binary);
        return std::vector<unsigned char>(std::istreambuf_iterator<char>(In), {});
    }

    static void ExpectOutsideSample(const std::vector<unsigned char>& Rgb) {
        ASSERT_EQ(Rgb.size(), 7u * 5u * 3u);
        auto At = [&](int X, int Y) {
            // Three bytes a pixel, rows from the top without padding: pixel (6, 4) starts at (4 *
            // 7 + 6) * 3 = 102, the last three of the 105 bytes.
            const unsigned char* P = &Rgb[(Y * 7 + X) * 3];
            return RGB(P[0], P[1], P[2]);
        };
        EXPECT_EQ(At(1, 3), ColorToRGB(clRed));
        EXPECT_EQ(At(4, 0), ColorToRGB(clLime));
        EXPECT_EQ(At(6, 4), ColorToRGB(clBlue));
        EXPECT_EQ(At(3, 3), ColorToRGB(clWhite));
    }
};

// One depth to test: the pixel format, the bit count its file must state, and a label for failure
// messages.
struct PictureFormatCase {
    TPixelFormat Format;
    int BitCount;
    const char* What;
};

constexpr PictureFormatCase BmpFormats[] = {
    {pf1bit, 1, "1 bit (black and white only: checked separately)"},
    {pf4bit, 4, "4 bits with palette"},
    {pf8bit, 8, "8 bits with palette"},
    {pf24bit, 24, "24 bits"},
    {pf32bit, 32, "32 bits"},
};

TEST_F(PictureTest, BitmapRoundTripsThroughBmpAtEveryDepth) {
    for (const PictureFormatCase& Case : BmpFormats) {
        SCOPED_TRACE(Case.What);
        // The one-bit picture is drawn in 24 bits and reduced afterwards, so it is the conversion
        // that maps the colours: red ends up black and white stays white.
        auto Source = Sample(Case.Format == pf1bit ? pf24bit : Case.Format);
        if (Case.Format == pf1bit) {
            Source->SetPixelFormat(pf1bit);
        }
        const TBytes Data = Save(*Source);
        // The file header takes 14 bytes and the info header 40, so anything shorter has no
        // complete headers. The bit count lies 14 bytes into the info header, at 28.
        ASSERT_GE(Data.size(), 54u);
        EXPECT_EQ(Data[28], Case.BitCount); // bit count in the info header
        // Starts as 1 x 1 so that the size checked later can only come from the file.
        auto Loaded = MakeBitmap(1, 1);
        Load(*Loaded, Data);
        EXPECT_EQ(Loaded->PixelFormat(), Case.Format);
        if (Case.Format == pf1bit) {
            EXPECT_EQ(Px(*Loaded, 1, 3), 0u);
            EXPECT_EQ(Px(*Loaded, 3, 3), 0xFFFFFFu);
            continue;
        }
        ExpectSample(*Loaded);
        // Saving the loaded bitmap must give the same bytes again, which also covers palette,
        // padding and header fields that the pixel checks do not see.
        EXPECT_EQ(Save(*Loaded), Data);
    }
}

TEST_F(PictureTest, BmpFilesAreReadByAnOutsideReader) {
    if (!HaveImageMagick()) {
        GTEST_SKIP() << "ImageMagick is not installed";
    }
    for (const PictureFormatCase& Case : BmpFormats) {
        // The sample check expects colours, which one bit cannot hold.
        if (Case.Format == pf1bit) {
            continue;
        }
        SCOPED_TRACE(Case.What);
        const std::string File = TempFile("sample.bmp");
        Sample(Case.Format)->SaveToFile(Utf8ToUtf16(File));
        ExpectOutsideSample(OutsideRgb(File));
    }
}

TEST_F(PictureTest, OutsideWrittenFilesLoad) {
    if (!HaveImageMagick()) {
        GTEST_SKIP() << "ImageMagick is not installed";
    }
    // The outside writer makes the files from our PNG; we read its BMP (8-bit palette too), ICO and PNG.
    const std::string Png = TempFile("outside.png");
    TOwned<TPngImage> Source(New<TPngImage>());
    Source->Assign(Sample(pf24bit).get());
    Source->SaveToFile(Utf8ToUtf16(Png));
    struct OutsideCase {
        const char* Target;
        const char* What;
    };
    const OutsideCase Cases[] = {{"BMP3:%s.bmp", "24-bit BMP"},
                                 {"-type Palette BMP3:%s.bmp", "8-bit BMP"},
                                 {"%s.ico", "icon"},
                                 {"%s.png", "PNG"}};
    for (const OutsideCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        const std::string Base = TempFile("converted");
        char Target[512];
        // The case supplies the format string; its %s takes the base path, and any options or type
        // prefix stand before it.
        std::snprintf(Target, sizeof(Target), Case.Target, Base.c_str());
        const std::string Cmd = "convert '" + Png + "' " + Target + " 2> /dev/null";
        ASSERT_EQ(std::system(Cmd.c_str()), 0);
        // Cuts off the options and the BMP3: prefix by starting at the base path, which leaves the
        // plain name of the file that was written.
        const std::string Written = std::string(Target).substr(std::string(Target).find(Base));
        TOwned<TPicture> Pic(New<TPicture>());
        Pic->LoadFromFile(Utf8ToUtf16(Written));
        auto Bmp = MakeBitmap(1, 1);
        // Whatever class the picture chose, the bitmap takes over its pixels, so one check serves
        // all the formats.
        Bmp->Assign(Pic->Graphic());
        ExpectSample(*Bmp);
    }
}

TEST_F(PictureTest, TopDownBmpLoadsRightWayUp) {
    // A 2 x 2 top-down 24-bit file: red, green on the first row; blue, white on the second.
    TBytes Data = {'B', 'M', 70, 0, 0, 0, 0, 0,  0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 2, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 1,
                   0,   24,  0,  0, 0, 0, 0, 16, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0, 0, 0, 0, 0,    0,    0,    0,    0};
    // A row of two 3-byte pixels takes 6 bytes and is padded to 8; two rows give 16, which brings
    // the 54 bytes of headers to the 70 stated as the file size.
    const Byte Rows[] = {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0};
    Data.insert(Data.end(), std::begin(Rows), std::end(Rows));
    auto Bmp = MakeBitmap(1, 1);
    Load(*Bmp, Data);
    EXPECT_EQ(Px(*Bmp, 0, 0), ColorToRGB(clRed));
    EXPECT_EQ(Px(*Bmp, 1, 0), ColorToRGB(clLime));
    EXPECT_EQ(Px(*Bmp, 0, 1), ColorToRGB(clBlue));
}

TEST_F(PictureTest, PngRoundTripKeepsPixelsAndAlpha) {
    TOwned<TPngImage> Png(New<TPngImage>());
    Png->Assign(Sample(pf24bit).get());
    // Pixel (3, 2) is not among those ExpectSample looks at, so the sample check still holds after
    // this change.
    Png->Bitmap()->ScanLine(2)[3] = 0x80000080u; // half-transparent blue, premultiplied
    const TBytes Data = Save(*Png);
    TOwned<TPngImage> Back(New<TPngImage>());
    Load(*Back, Data);
    auto Bmp = MakeBitmap(1, 1);
    Bmp->Assign(Back.get());
    ExpectSample(*Bmp);
    EXPECT_EQ(Bmp->ScanLine(2)[3] >> 24, 0x80u);
    // The stored blue of 0x80 under an alpha of 0x80 stands for full blue, 255, once the
    // premultiplication is undone.
    EXPECT_EQ(Px(*Bmp, 3, 2), RGB(0, 0, 255));
    if (!HaveImageMagick()) {
        // The round trip has been checked by now; only the outside reading is left out.
        GTEST_SKIP() << "ImageMagick is not installed";
    }
    const std::string File = TempFile("sample.png");
    // A fresh image, because the first one carries the half-transparent pixel.
    TOwned<TPngImage> Opaque(New<TPngImage>());
    Opaque->Assign(Sample(pf24bit).get());
    Opaque->SaveToFile(Utf8ToUtf16(File));
    ExpectOutsideSample(OutsideRgb(File));
}

TEST_F(PictureTest, IconRoundTripsWithSeveralImages) {
    TOwned<TIcon> Icon(New<TIcon>());
    auto Small = Sample(pf32bit);
    auto Big = MakeBitmap(48, 48, pf32bit);
    Big->Canvas()->Brush()->SetColor(clRed);
    Big->Canvas()->FillRect(TRect{0, 0, 24, 48}); // the right half stays transparent
    Icon->AddImage(Small.get());
    // With true the image is stored as PNG inside the icon, which ImageIsPng reports after
    // loading; the first image is not.
    Icon->AddImage(Big.get(), true);
    const TBytes Data = Save(*Icon);
    TOwned<TIcon> Back(New<TIcon>());
    Load(*Back, Data);
    ASSERT_EQ(Back->ImageCount(), 2);
    EXPECT_FALSE(Back->ImageIsPng(0));
    EXPECT_TRUE(Back->ImageIsPng(1));
    // The widths on offer are 7 and 48; they miss 32 by 25 and by 16, so the larger is chosen.
    EXPECT_EQ(Back->Width(), 48); // nearest to 32 x 32
    auto Canvas = MakeBitmap(60, 60);
    Canvas->Canvas()->Draw(0, 0, Back.get());
    EXPECT_EQ(Px(*Canvas, 5, 5), ColorToRGB(clRed));
    // This point lies in the transparent right half, so the white canvas must show through.
    EXPECT_EQ(Px(*Canvas, 40, 5), ColorToRGB(clWhite));
    // Switches to the small image; the bitmap assigned next takes the current one.
    Back->SetCurrentImage(0);
    auto Bmp = MakeBitmap(1, 1);
    Bmp->Assign(Back.get());
    ExpectSample(*Bmp);
    EXPECT_THROW(Back->SetWidth(10), EInvalidGraphicOperation);
    if (!HaveImageMagick()) {
        GTEST_SKIP() << "ImageMagick is not installed";
    }
    const std::string File = TempFile("sample.ico");
    TOwned<TIcon> Single(New<TIcon>());
    Single->AddImage(Small.get());
    Single->SaveToFile(Utf8ToUtf16(File));
    ExpectOutsideSample(OutsideRgb(File));
}

TEST_F(PictureTest, JpegRoundTripKeepsColoursApproximately) {
    auto Source = MakeBitmap(32, 16);
    Source->Canvas()->Brush()->SetColor(clRed);
    // The edge at x = 16 falls on a JPEG block boundary, and the points read later, x = 4 and x =
    // 28, lie well inside their halves. Lossy coding therefore changes them little, within the 8
    // allowed.
    Source->Canvas()->FillRect(TRect{0, 0, 16, 16});
    TOwned<TJPEGImage> Jpeg(New<TJPEGImage>());
    Jpeg->Assign(Source.get());
    Jpeg->SetCompressionQuality(95);
    const TBytes Data = Save(*Jpeg);
    ASSERT_GE(Data.size(), 2u);
    EXPECT_EQ(Data[0], 0xFF);
    EXPECT_EQ(Data[1], 0xD8);
    TOwned<TPicture> Pic(New<TPicture>());
    TOwned<TMemoryStream> S(New<TMemoryStream>());
    S->WriteBuffer(Data);
    S->SetPosition(0);
    // No name or class is given, so the picture has to recognise JPEG from the bytes themselves.
    Pic->LoadFromStream(*S);
    ASSERT_NE(dynamic_cast<TJPEGImage*>(Pic->Graphic()), nullptr);
    auto Bmp = MakeBitmap(1, 1);
    Bmp->Assign(Pic->Graphic());
    EXPECT_NEAR(GetRValue(Px(*Bmp, 4, 8)), 255, 8);
    EXPECT_NEAR(GetGValue(Px(*Bmp, 4, 8)), 0, 8);
    EXPECT_NEAR(GetBValue(Px(*Bmp, 28, 8)), 255, 8);
    // Unchanged pictures save the bytes they were loaded from.
    EXPECT_EQ(Save(*Pic->Graphic()), Data);
}

// A broken stream must raise the format's invalid-graphic error and leave the old picture.
TEST_F(PictureTest, TruncatedOrCorruptStreamsRaiseAndKeepThePicture) {
    auto BmpSource = Sample(pf8bit);
    TOwned<TPngImage> PngSource(New<TPngImage>());
    PngSource->Assign(Sample(pf24bit).get());
    TOwned<TIcon> IcoSource(New<TIcon>());
    IcoSource->AddImage(Sample(pf32bit).get());
    TOwned<TJPEGImage> JpgSource(New<TJPEGImage>());
    JpgSource->Assign(Sample(pf24bit).get());
    struct BrokenCase {
        // Borrowed from the sources above, which stay alive for the whole loop.
        TGraphic* Source;
        std::size_t Keep; // bytes kept of the valid stream; 0 = corrupt its body instead
        const char* Message;
        const char* What;
    };
    const BrokenCase Cases[] = {
        {BmpSource.get(), 60, "Bitmap image is not valid", "bmp cut inside the palette"},
        {BmpSource.get(), 0, "Bitmap image is not valid", "bmp with a bad bit count"},
        {PngSource.get(), 40, nullptr, "png cut short"},
        {IcoSource.get(), 30, "Icon image is not valid", "ico cut inside the image"},
        {IcoSource.get(), 0, "Icon image is not valid", "ico with an image past the end"},
        {JpgSource.get(), 100, "JPEG error #", "jpeg cut short"},
    };
    for (const BrokenCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        TBytes Data = Save(*Case.Source);
        if (Case.Keep > 0) {
            Data.resize(Case.Keep);
        } else if (Data[0] == 'B') {
            // Byte 28 holds the bit count, and 7 is not a depth that BMP knows.
            Data[28] = 7;
        } else {
            // Only the icon gets here. Its first entry starts at 6 and has the offset 12 bytes in,
            // so 18 is the low byte: 22 becomes 255, while the file with its single 7 x 5 image
            // ends at 222.
            Data[18] = 0xFF; // the image's offset
        }
        TOwned<TGraphic> Target(NewGraphic(Case.Source->ClassType()));
        Target->Assign(Case.Source);
        // Taken from the target after it received the valid picture, so the comparison below shows
        // whether the failed load touched anything.
        const TBytes Before = Save(*Target);
        try {
            Load(*Target, Data);
            ADD_FAILURE() << "no error raised";
        } catch (const EInvalidGraphic& E) {
            // Without a message only the error class is checked; an error of another class is not
            // caught here and fails the test.
            if (Case.Message) {
                // rfind with position 0 tests for a prefix, so text after the expected part, such
                // as an error number, is allowed.
                EXPECT_EQ(E.Message().rfind(Utf8ToUtf16(Case.Message), 0), 0u) << E.what();
            }
        }
        EXPECT_EQ(Save(*Target), Before);
    }
}

TBytes FixtureBytes(const std::string& Name) {
    std::ifstream In(KX_PLATFORM_TEST_DATA "/broken/" + Name, std::ios::binary);
    // A missing file is recorded as a failure and gives empty bytes; ASSERT cannot be used in a
    // function that returns a value.
    EXPECT_TRUE(In.good()) << Name;
    return TBytes(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

// Pictures a surface cannot hold (a side over 32,767) used to be decoded into a surface Cairo had
// refused, which has no pixel memory: the first pixel written crashed. Headers that promise far
// more pixels than their bytes can hold, or a chunk longer than the file, used to make the reader
// allocate gigabytes (PNG) or decode for seconds and succeed (JPEG); an icon's entries may share
// one large image, so the limit holds for the icon as a whole. A libjpeg error after the scan used
// to jump over the row buffer, leaking it (the sanitizer pass reports that leak). Each is refused
// with the format's error and leaves the old picture.
TEST_F(PictureTest, PicturesTooLargeForASurfaceOrForTheirDataAreRefused) {
    struct RefusedCase {
        const char* File;
        // Refers to the static object inside StaticClass, so the reference stays valid for the
        // whole run.
        const TClassRef& Class;
        const char16_t* Message;
    };
    const RefusedCase Cases[] = {
        {"png-wider-than-a-surface.png", TPngImage::StaticClass(), u"PNG image is not valid: bad size"},
        {"png-taller-than-a-surface.png", TPngImage::StaticClass(), u"PNG image is not valid: bad size"},
        {"ico-with-png-wider-than-a-surface.ico", TIcon::StaticClass(), u"Icon image is not valid"},
        {"jpeg-wider-than-a-surface.jpg", TJPEGImage::StaticClass(), u"JPEG error #41"},
        {"png-of-900-megapixels-in-a-few-bytes.png", TPngImage::StaticClass(), u"PNG image is not valid: bad size"},
        {"png-of-16-megapixels-in-a-few-bytes.png", TPngImage::StaticClass(), u"PNG image is not valid: bad size"},
        {"png-chunk-longer-than-the-file.png", TPngImage::StaticClass(),
         u"PNG image is not valid: a chunk runs past the end of the data"},
        {"jpeg-of-16-megapixels-in-a-few-bytes.jpg", TJPEGImage::StaticClass(), u"JPEG error #41"},
        {"jpeg-bad-table-after-the-scan.jpg", TJPEGImage::StaticClass(), u"JPEG error #31"},
        {"ico-of-17-entries-sharing-one-big-png.ico", TIcon::StaticClass(), u"Icon image is not valid"},
    };
    auto Old = Sample(pf24bit);
    for (const RefusedCase& Case : Cases) {
        SCOPED_TRACE(Case.File);
        TOwned<TGraphic> Target(NewGraphic(Case.Class));
        // An icon takes its images through AddImage, the other classes through Assign; either way
        // the target holds a picture that could be lost.
        if (auto* Icon = dynamic_cast<TIcon*>(Target.get())) {
            Icon->AddImage(Old.get());
        } else {
            Target->Assign(Old.get());
        }
        const TBytes Before = Save(*Target);
        try {
            Load(*Target, FixtureBytes(Case.File));
            ADD_FAILURE() << "no error raised";
        } catch (const EInvalidGraphic& E) {
            // The whole message is compared here, because the text tells which check refused the
            // file.
            EXPECT_EQ(E.Message(), Case.Message) << E.what();
        }
        EXPECT_EQ(Save(*Target), Before);
    }
}

TEST_F(PictureTest, PictureAsWideAsASurfaceCanBeLoads) {
    TOwned<TPngImage> Png(New<TPngImage>());
    Load(*Png, FixtureBytes("png-as-wide-as-a-surface-can-be.png"));
    // The largest side that is still accepted; with the refused files this pins the limit from
    // both sides.
    EXPECT_EQ(Png->Width(), 32767);
    EXPECT_EQ(Png->Height(), 1);
}

TEST_F(PictureTest, PictureFindsFormatsByExtensionAndSignature) {
    TOwned<TPicture> Pic(New<TPicture>());
    int Changes = 0;
    Pic->OnChange = [&Changes](TObject*) { ++Changes; };
    const std::string File = TempFile("picture.png");
    TOwned<TPngImage> Png(New<TPngImage>());
    Png->Assign(Sample(pf24bit).get());
    Png->SaveToFile(Utf8ToUtf16(File));
    Pic->LoadFromFile(Utf8ToUtf16(File));
    EXPECT_EQ(Pic->Graphic()->ClassName(), u"TPngImage");
    EXPECT_EQ(Pic->Width(), 7);
    // At least one, because the number of notifications during a load is not part of what is
    // tested.
    EXPECT_GE(Changes, 1);
    try {
        // The test never creates this file, so the error has to come from the extension and not
        // from its contents.
        Pic->LoadFromFile(u"picture.xyz");
        ADD_FAILURE() << "no error raised";
    } catch (const EInvalidGraphic& E) {
        EXPECT_EQ(E.Message(), u"Unknown picture file extension (.xyz)");
    }
    TOwned<TMemoryStream> S(New<TMemoryStream>());
    S->WriteBuffer(TBytes{'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'});
    S->SetPosition(0);
    try {
        Pic->LoadFromStream(*S);
        ADD_FAILURE() << "no error raised";
    } catch (const EInvalidGraphic& E) {
        EXPECT_EQ(E.Message(), u"Unsupported image format");
    }
    // Both failed loads must have left the earlier PNG in place.
    EXPECT_EQ(Pic->Graphic()->ClassName(), u"TPngImage");
    EXPECT_EQ(Pic->Bitmap()->ClassName(), u"TBitmap"); // the accessor replaces another format
    // Asking for the base class gives the filter of the formats below it, BMP among them.
    EXPECT_NE(TPicture::GraphicFilter(TGraphic::StaticClass()).find(u"*.bmp"), String::npos);
    TPicture::UnregisterGraphicClass(TPngImage::StaticClass());
    EXPECT_EQ(TPicture::FindGraphicClassForExtension(u"png"), nullptr);
    // The format table is shared by all tests, so closing and reopening the unit restores the PNG
    // entry for those that run later.
    DoneGraphicsUnit();
    InitGraphicsUnit();
    EXPECT_NE(TPicture::FindGraphicClassForExtension(u"png"), nullptr);
}

TEST_F(PictureTest, TransparentBitmapLeavesItsBottomLeftColourOut) {
    auto Bmp = Sample(pf24bit);
    // (0, 4) is the bottom-left pixel, whose colour counts as transparent. (3, 3) gets the same
    // colour, so the black target must stay visible there, while the red at (1, 3) is drawn.
    Bmp->Canvas()->SetPixel(0, 4, clFuchsia);
    Bmp->Canvas()->SetPixel(3, 3, clFuchsia);
    Bmp->SetTransparent(true);
    EXPECT_EQ(ColorToRGB(Bmp->TransparentColor()), ColorToRGB(clFuchsia));
    auto Target = MakeBitmap(10, 10);
    Target->Canvas()->Brush()->SetColor(clBlack);
    Target->Canvas()->FillRect(TRect{0, 0, 10, 10});
    Target->Canvas()->Draw(0, 0, Bmp.get());
    EXPECT_EQ(Px(*Target, 3, 3), 0u);
    EXPECT_EQ(Px(*Target, 1, 3), ColorToRGB(clRed));
}

} // namespace
} // namespace kx::test
