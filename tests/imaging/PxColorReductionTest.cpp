/*
 * Turns small generated pictures into BMP streams with each colour reduction method and checks the
 * bytes that come out. Most tests go through Reduce, which writes the bitmap to a memory stream
 * and parses it back into palette, indexes and header fields. One test also gives the files to
 * ImageMagick, and to gdk-pixbuf where it is built in, so that the parser here is not the only
 * judge. The rest cover key colours, the choice of bit depth, saving without conversion and
 * refused arguments.
 */
#include "imaging/PxColorReduction.h"

#include "ImagingTestSupport.h"

#include "imaging/PxTypes.h"

#include "platform/rtl/Exceptions.h"

#ifdef KX_HAVE_PIXBUF
#include <gdk-pixbuf/gdk-pixbuf.h>
#endif

#include <algorithm>
#include <functional>
#include <regex>
#include <set>
#include <sstream>

namespace kx::test {
namespace {

class PxColorReductionTest : public ImagingTest {
protected:
    static TBmp8 Reduce(TBitmap& Bmp, TColorReductionMethod Method) {
        TOwned<TMemoryStream> Stream = BitmapToMemoryStream(&Bmp, pf8bit, Method);
        // The stream must come back rewound, ready for a caller to read. EXPECT is used because
        // gtest's ASSERT macros cannot return from a function that has a result.
        EXPECT_EQ(Stream->Position(), 0);
        const TBytes Bytes = StreamBytes(*Stream);
        TBmp8 Bmp8 = ParseBmp8(Bytes);
        EXPECT_EQ(Bmp8.FileSize, Bytes.size()) << "the size field is the stream's size";
        return Bmp8;
    }
};

// Hues across, brightness down, a little noise: many colours in every region.
TColorRef ColourfulPixel(int X, int Y) {
    // The divisors 47 and 29 spread red and green over 0 to 255 in a picture of 48 by 30. Noise of
    // 0 to 4 can carry a channel past 255, where it wraps: at (0, 1) blue is 255 - 2 + 3 = 256,
    // which becomes 0.
    const int Noise = (X * 7 + Y * 13) % 5;
    return RGB(Byte((X * 255 / 47 + Noise) % 256), Byte((Y * 255 / 29) % 256), Byte(255 - X * 4 - Y * 2 + Noise));
}

// ImageMagick's colour map of the file, as its verbose description lists it.
std::vector<TColorRef> OutsideColormap(const std::string& File) {
    std::vector<TColorRef> Map;
    std::istringstream Lines(CommandOutput("identify -verbose '" + File + "' 2> /dev/null"));
    // Group 1 is the pixel count, and groups 2 to 4 are red, green and blue. Anything after the
    // third channel, such as alpha, is ignored.
    const std::regex Entry(R"(^\s+(\d+): \(\s*(\d+),\s*(\d+),\s*(\d+))");
    bool InMap = false;
    for (std::string Line; std::getline(Lines, Line);) {
        if (Line.find("Colormap:") != std::string::npos) {
            InMap = true;
            continue;
        }
        std::smatch M;
        if (InMap && std::regex_search(Line, M, Entry)) {
            Map.push_back(RGB(Byte(std::stoi(M[2])), Byte(std::stoi(M[3])), Byte(std::stoi(M[4]))));
        } else if (InMap) {
            // The first line that is not an entry ends the map, so similar lines further down
            // cannot be added to it.
            break;
        }
    }
    return Map;
}

std::vector<TColorRef> OutsidePixels(const std::string& File) {
    const std::string Raw = File + ".rgb";
    // If the conversion fails the result is empty, and the caller's check of the pixel count
    // reports it.
    if (std::system(("convert '" + File + "' -depth 8 rgb:'" + Raw + "' 2> /dev/null").c_str()) != 0) {
        return {};
    }
    std::ifstream In(Raw, std::ios::binary);
    const std::vector<char> Bytes((std::istreambuf_iterator<char>(In)), {});
    std::vector<TColorRef> Pixels;
    for (std::size_t I = 0; I + 2 < Bytes.size(); I += 3) {
        Pixels.push_back(RGB(Byte(Bytes[I]), Byte(Bytes[I + 1]), Byte(Bytes[I + 2])));
    }
    return Pixels;
}

#ifdef KX_HAVE_PIXBUF
std::vector<TColorRef> PixbufPixels(const std::string& File) {
    GError* Error = nullptr;
    GdkPixbuf* Pixbuf = gdk_pixbuf_new_from_file(File.c_str(), &Error);
    if (!Pixbuf) {
        ADD_FAILURE() << "gdk-pixbuf: " << (Error ? Error->message : "?");
        g_clear_error(&Error);
        return {};
    }
    std::vector<TColorRef> Pixels;
    const int Channels = gdk_pixbuf_get_n_channels(Pixbuf), Stride = gdk_pixbuf_get_rowstride(Pixbuf);
    const guchar* Data = gdk_pixbuf_get_pixels(Pixbuf);
    for (int Y = 0; Y < gdk_pixbuf_get_height(Pixbuf); ++Y) {
        for (int X = 0; X < gdk_pixbuf_get_width(Pixbuf); ++X) {
            // Rows may be padded, so they are stepped by the stride and not by width times
            // channels. With four channels the alpha byte is skipped.
            const guchar* P = Data + Y * Stride + X * Channels;
            Pixels.push_back(RGB(P[0], P[1], P[2]));
        }
    }
    // The pixel data belongs to the pixbuf, so it is released only after the colours have been
    // copied out.
    g_object_unref(Pixbuf);
    return Pixels;
}
#endif

struct MethodCase {
    TColorReductionMethod Method;
    std::uint32_t ColorsUsed; // 0: as many as the method made (checked separately)
    const char* Name;
};

// The two fixed tables have a known size: 7 * 8 * 4 = 224 and 6 * 6 * 6 = 216 colours.
constexpr MethodCase Methods[] = {
    {crmHistogram, 0, "histogram"}, {crmMedianCut, 0, "median-cut"},       {crmTrunc784, 224, "trunc784"},
    {crmTrunc666, 216, "trunc666"}, {crmChannelCycle, 0, "channel-cycle"}, {crmGrayscale, 0, "grayscale"},
};

TEST_F(PxColorReductionTest, EachMethodWritesABmpTheOutsideReadersShowAlike) {
    if (!HaveTool("convert -version")) {
        GTEST_SKIP() << "ImageMagick is not installed";
    }
    auto Source = Picture(48, 30, ColourfulPixel);
    for (const MethodCase& Case : Methods) {
        SCOPED_TRACE(Case.Name);
        const TBmp8 Bmp = Reduce(*Source, Case.Method);
        ASSERT_EQ(Bmp.BitCount, 8);
        ASSERT_EQ(Bmp.Width, 48);
        ASSERT_EQ(Bmp.Height, 30);
        if (Case.ColorsUsed) {
            EXPECT_EQ(Bmp.ColorsUsed, Case.ColorsUsed);
        }
        const std::string File = TempPath(std::string(Case.Name) + ".bmp");
        // The picture is reduced a second time for the file. The comparison with Bmp therefore
        // also relies on a method giving the same result for the same input.
        TOwned<TMemoryStream> Stream = BitmapToMemoryStream(Source.get(), pf8bit, Case.Method);
        WriteFile(File, StreamBytes(*Stream));

        const std::vector<TColorRef> Map = OutsideColormap(File);
        // In a BMP header a count of 0 colours used means the full table, 256 entries at 8 bits.
        const std::size_t Entries = Bmp.ColorsUsed ? Bmp.ColorsUsed : 256;
        ASSERT_GE(Map.size(), std::min<std::size_t>(Entries, 1));
        // The outside reader may list fewer entries than the file has, so only the common part is
        // compared. The pixel check below covers all the entries that the picture uses.
        for (std::size_t I = 0; I < std::min(Map.size(), Entries); ++I) {
            ASSERT_EQ(Map[I], Bmp.Palette[I]) << "colour map entry " << I;
        }
        const std::vector<TColorRef> Outside = OutsidePixels(File);
        ASSERT_EQ(Outside.size(), 48u * 30u);
#ifdef KX_HAVE_PIXBUF
        const std::vector<TColorRef> Pixbuf = PixbufPixels(File);
        ASSERT_EQ(Pixbuf.size(), 48u * 30u);
#endif
        for (int Y = 0; Y < 30; ++Y) {
            for (int X = 0; X < 48; ++X) {
                ASSERT_EQ(Outside[Y * 48 + X], Bmp.At(X, Y)) << X << "," << Y;
#ifdef KX_HAVE_PIXBUF
                ASSERT_EQ(Pixbuf[Y * 48 + X], Bmp.At(X, Y)) << X << "," << Y;
#endif
            }
        }
    }
}

// The fixed methods' tables and pixel rules at a few known colours.
TEST_F(PxColorReductionTest, FixedMethodsUseTheirTables) {
    auto Source = Picture(3, 2, [](int X, int Y) {
        static const TColorRef Colours[2][3] = {{RGB(255, 0, 0), RGB(100, 200, 30), RGB(0, 0, 0)},
                                                {RGB(128, 128, 128), RGB(20, 40, 250), RGB(255, 255, 255)}};
        return Colours[Y][X];
    });
    const TBmp8 T666 = Reduce(*Source, crmTrunc666);
    // The index is red * 36 + green * 6 + blue with levels 0 to 5, 51 apart. For 100, 200, 30 the
    // nearest levels are 2, 4 and 1, so the index is 72 + 24 + 1 = 97.
    EXPECT_EQ(T666.Indexes[0], 5 * 36);
    EXPECT_EQ(T666.Indexes[1], 2 * 36 + 4 * 6 + 1) << "100, 200, 30 nearest 102, 204, 51";
    EXPECT_EQ(T666.DataOffset, 14u + 40u + 216u * 4u) << "the table holds the colours used";
    const TBmp8 T784 = Reduce(*Source, crmTrunc784);
    // The index is red * 32 + green * 4 + blue, with red 0 to 6, green 0 to 7 and blue 0 to 3.
    // White is thus 192 + 28 + 3 = 223, the last entry.
    EXPECT_EQ(T784.Indexes[0], 6 * 32);
    EXPECT_EQ(T784.Indexes[5], 223);
    // Green's levels around 128 are 109 and 146, at distances 19 and 18; blue's are 85 and 170, at
    // 43 and 42. In both the upper one is nearer by one.
    EXPECT_EQ(T784.At(0, 1), RGB(128, 146, 170)) << "128 is a red level; green and blue go up on a near tie";
    const TBmp8 Gray = Reduce(*Source, crmGrayscale);
    // The weights add up to 256, so the shift divides them out and white stays 255. Here 7700 +
    // 30000 + 870 = 38570, and 38570 >> 8 = 150.
    EXPECT_EQ(Gray.Indexes[1], (77 * 100 + 150 * 200 + 29 * 30) >> 8);
    EXPECT_EQ(Gray.Indexes[5], 255);
    // Stored row 0 is the picture's bottom row: (0, bottom) takes red, (1, bottom) green.
    const TBmp8 Cycle = Reduce(*Source, crmChannelCycle);
    // Each pixel keeps one channel, cut to 64 levels, in a band of its own: red from 0, green from
    // 64, blue from 128. Green 40 gives 64 + 10 = 74, and entry 74 holds 10 * 4 = 40.
    EXPECT_EQ(Cycle.Indexes[3], 128 >> 2);
    EXPECT_EQ(Cycle.Indexes[4], 64 + (40 >> 2));
    EXPECT_EQ(Cycle.Indexes[5], 128 + (255 >> 2));
    EXPECT_EQ(Cycle.Palette[64 + 10], RGB(0, 40, 0));
}

// A transparent colour given as the key survives every method: its pixels, and no others, take an
// entry of its colour, and no other entry has it. Cases: a rare key among many colours (the
// adapting methods merge it away, the fixed ones have no such entry), a key one step from a grey
// (the grey-scale table then holds a colour next to it), and a picture that takes all 256 grey
// entries, so the key displaces the least taken one.
TEST_F(PxColorReductionTest, AKeyColourKeepsAnEntryOfItsOwn) {
    struct TCase {
        TColorRef Key;
        std::function<TColorRef(int, int)> Colour;
        const char* What;
    };
    const TColorRef Magenta = RGB(255, 0, 255), NearGrey = RGB(100, 100, 101);
    // In the last case the grey value is the pixel's number modulo 256. The 1440 pixels go through
    // all 256 greys more than five times, so no entry is free, and the key is on just the six
    // pixels where X + Y is 5.
    const TCase Cases[] = {
        {Magenta, [&](int X, int Y) { return (X + Y) % 13 == 0 ? Magenta : ColourfulPixel(X, Y); }, "rare magenta"},
        {NearGrey, [&](int X, int Y) { return X == 3 ? NearGrey : ColourfulPixel(X, Y); }, "next to a grey"},
        {Magenta,
         [&](int X, int Y) { return X + Y == 5 ? Magenta : RGB(Byte(Y * 48 + X), Byte(Y * 48 + X), Byte(Y * 48 + X)); },
         "every grey taken"},
    };
    for (const TCase& C : Cases) {
        for (const TColorReductionMethod Method :
             {crmHistogram, crmMedianCut, crmTrunc784, crmTrunc666, crmChannelCycle, crmGrayscale}) {
            SCOPED_TRACE(std::string(C.What) + ", method " + std::to_string(Method));
            auto Source = Picture(48, 30, C.Colour);
            TOwned<TMemoryStream> Stream =
                BitmapToMemoryStream(Source.get(), pf8bit, Method, static_cast<TColor>(C.Key));
            const TBmp8 Bmp = ParseBmp8(StreamBytes(*Stream));
            const int Entries = Bmp.ColorsUsed ? static_cast<int>(Bmp.ColorsUsed) : 256;
            EXPECT_EQ(std::count(Bmp.Palette.begin(), Bmp.Palette.begin() + Entries, C.Key), 1);
            for (int Y = 0; Y < 30; ++Y) {
                for (int X = 0; X < 48; ++X) {
                    // Comparing the two answers checks both directions at once: no key pixel may
                    // lose the colour, and no other pixel may be drawn in it.
                    ASSERT_EQ(Bmp.At(X, Y) == C.Key, C.Colour(X, Y) == C.Key) << X << "," << Y;
                }
            }
        }
    }
}

TEST_F(PxColorReductionTest, HistogramKeepsUpTo256ColoursExactlyAndFillsGrey) {
    // The picture has 32 * 8 = 256 pixels, so even with 256 colours each occurs once. Red alone
    // tells them apart, as it equals I.
    for (const int Colours : {1, 200, 256}) {
        SCOPED_TRACE(Colours);
        auto Source = Picture(32, 8, [&](int X, int Y) {
            const int I = (Y * 32 + X) % Colours;
            return RGB(Byte(I), Byte(255 - I), Byte(I * 7));
        });
        const TBmp8 Bmp = Reduce(*Source, crmHistogram);
        EXPECT_EQ(Bmp.ColorsUsed, 0u);
        for (int Y = 0; Y < 8; ++Y) {
            for (int X = 0; X < 32; ++X) {
                ASSERT_EQ(Bmp.At(X, Y), PixelOf(*Source, X, Y));
            }
        }
        // The colours fill the table from the front without repeats, and the slots left over are
        // mid-grey.
        const std::set<TColorRef> Distinct(Bmp.Palette.begin(), Bmp.Palette.begin() + Colours);
        EXPECT_EQ(Distinct.size(), std::size_t(Colours));
        for (int Slot = Colours; Slot < 256; ++Slot) {
            ASSERT_EQ(Bmp.Palette[Slot], RGB(128, 128, 128)) << Slot;
        }
    }
}

// 3000 colours: red odd, blue 0 or 1. Masking blue's lowest bit leaves 1500, which fit.
TEST_F(PxColorReductionTest, HistogramOfMoreThan2049ColoursMasksBlueFirst) {
    auto Source = Picture(60, 50, [](int X, int Y) {
        const int I = Y * 60 + X;
        // Red takes 30 values from 1 to 233, green 50 values from 0 to 245 and blue 2, one
        // combination for each pixel: 30 * 50 * 2 = 3000.
        return RGB(Byte(I % 30 * 8 + 1), Byte(I / 60 * 5), Byte(I / 30 % 2));
    });
    const TBmp8 Bmp = Reduce(*Source, crmHistogram);
    bool OddRed = false;
    for (const TColorRef C : Bmp.Palette) {
        // This holds for the whole table. The 1500 colours left leave no slot to fill with grey,
        // whose blue of 128 would fail here.
        EXPECT_EQ(GetBValue(C), 0) << "blue masked to 0xFE";
        OddRed = OddRed || (GetRValue(C) & 1);
    }
    EXPECT_TRUE(OddRed) << "red keeps its lowest bit";
}

struct FlatCase {
    TColorRef Colour, Expected;
    const char* What;
};

TEST_F(PxColorReductionTest, MedianCutOfAFlatColourIsOneBoxOfTheCellMean) {
    // A cell keeps the top four bits of each channel: 0x37 is in cell 3, giving 3 * 16 + 15 = 63.
    // In the last case all channels would give 15 by that rule, but a colour this dark becomes
    // pure black.
    const FlatCase Cases[] = {
        {RGB(0x37, 0xA2, 0xF0), RGB(3 * 16 + 15, 10 * 16 + 15, 15 * 16 + 15), "16v + 15 per channel"},
        {RGB(0x10, 0x05, 0x0F), RGB(31, 15, 15), "one channel above 16"},
        {RGB(0x0C, 0x05, 0x09), RGB(0, 0, 0), "every channel 16 or less: black"},
    };
    for (const FlatCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        auto Source = Picture(9, 5, [&](int, int) { return Case.Colour; });
        const TBmp8 Bmp = Reduce(*Source, crmMedianCut);
        EXPECT_EQ(Bmp.ColorsUsed, 1u);
        EXPECT_EQ(Bmp.Palette[0], Case.Expected);
        EXPECT_EQ(Bmp.Palette[1], 0u);
        EXPECT_EQ(std::set<Byte>(Bmp.Indexes.begin(), Bmp.Indexes.end()), std::set<Byte>{0});
    }
}

TEST_F(PxColorReductionTest, MedianCutSplitsDistinctColoursIntoBoxesOfTheirOwn) {
    const TColorRef Colours[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 255)};
    // A cell of one value v has the mean 16v + 15: 0 becomes 15, 255 stays.
    const TColorRef Means[] = {RGB(255, 15, 15), RGB(15, 255, 15), RGB(15, 15, 255), RGB(255, 255, 255)};
    // Each quadrant of 4 by 4 pixels has one colour, numbered left to right and then down.
    auto Source = Picture(8, 8, [&](int X, int Y) { return Colours[(X / 4) + 2 * (Y / 4)]; });
    const TBmp8 Bmp = Reduce(*Source, crmMedianCut);
    EXPECT_EQ(Bmp.ColorsUsed, 4u);
    for (int I = 0; I < 4; ++I) {
        EXPECT_EQ(Bmp.At(I % 2 * 4, I / 2 * 4), Means[I]) << I;
    }
}

TEST_F(PxColorReductionTest, MedianCutOfAnEmptyPictureGivesAnEmptyPaletteAndNoRows) {
    TOwned<TBitmap> Empty(New<TBitmap>());
    const TBmp8 Bmp = Reduce(*Empty, crmMedianCut);
    EXPECT_EQ(Bmp.FileSize, 14u + 40u + 1024u) << "no colours used: a table of 256 black entries";
    EXPECT_EQ(Bmp.ColorsUsed, 0u);
    EXPECT_EQ(std::set<TColorRef>(Bmp.Palette.begin(), Bmp.Palette.end()), std::set<TColorRef>{0});
    EXPECT_TRUE(Bmp.Indexes.empty());
}

TEST_F(PxColorReductionTest, ColourCountPicksTheBitDepth) {
    struct Case {
        int Colors, BitCount;
    };
    auto Source = Picture(5, 3, ColourfulPixel);
    // Each count needs the smallest depth that holds it. 257 is one more than a palette can have,
    // so it goes to 24 bits.
    for (const Case C : {Case{2, 1}, Case{16, 4}, Case{256, 8}, Case{257, 24}}) {
        SCOPED_TRACE(C.Colors);
        TOwned<TMemoryStream> Stream = BitmapToMemoryStreamForColors(Source.get(), C.Colors);
        // The file header takes 14 bytes and the bit count is 14 bytes into the info header, hence
        // 28. Its low byte is enough for these depths.
        EXPECT_EQ(StreamBytes(*Stream)[28], C.BitCount);
    }
    EXPECT_EQ(PixelFormatColorCount(pf4bit), 16);
    EXPECT_EQ(PixelFormatColorCount(pf24bit), 0);
}

TEST_F(PxColorReductionTest, SameFormatIsSavedUnchangedButGreyAlwaysConverts) {
    auto Source = Picture(5, 3, ColourfulPixel);
    TBytesStream Own;
    Source->SaveToStream(Own);
    // The bitmap should already be in this format, so the method plays no part and the stream must
    // equal the bitmap's own save byte for byte.
    TOwned<TMemoryStream> Same = BitmapToMemoryStream(Source.get(), pf24bit, crmHistogram);
    EXPECT_EQ(StreamBytes(*Same), Own.Bytes());
    // The source is now 8-bit itself, yet the grey method must not take the short way, or the
    // bitmap's own palette would remain. Pixel (0, 0) is pure blue, so its grey is 29 * 255 >> 8 =
    // 28.
    Source->SetPixelFormat(pf8bit);
    const TBmp8 Grey = Reduce(*Source, crmGrayscale);
    EXPECT_EQ(Grey.Palette[77], RGB(77, 77, 77));
    EXPECT_EQ(Grey.Indexes[0], (77 * GetRValue(ColourfulPixel(0, 0)) + 150 * GetGValue(ColourfulPixel(0, 0)) +
                                29 * GetBValue(ColourfulPixel(0, 0))) >>
                                   8);
}

TEST_F(PxColorReductionTest, ReduceBitmapColorsReloadsTheBitmap) {
    auto Source = Picture(5, 3, ColourfulPixel);
    ReduceBitmapColors(Source.get(), 2);
    EXPECT_EQ(Source->PixelFormat(), pf1bit);
    ReduceBitmapColors(Source.get(), 0);
    EXPECT_EQ(Source->PixelFormat(), pf1bit) << "no colours: nothing happens";
    // A null bitmap is accepted and ignored here, while BitmapToMemoryStream raises for it.
    ReduceBitmapColors(nullptr, 2);
}

TEST_F(PxColorReductionTest, BadArgumentsRaise) {
    try {
        BitmapToMemoryStream(nullptr, pf8bit, crmHistogram);
        // Reached only if the call did not raise. The handlers check the message as well as the
        // type, which EXPECT_THROW alone would not do.
        ADD_FAILURE();
    } catch (const EInvalidGraphic& E) {
        EXPECT_EQ(E.Message(), u"Bitmap image is not valid");
    }
    auto Source = Picture(2, 2, ColourfulPixel);
    try {
        BitmapToMemoryStream(Source.get(), pf16bit, crmHistogram);
        ADD_FAILURE();
    } catch (const EPxException& E) {
        EXPECT_EQ(E.Message(), u"BitmapToMemoryStream: pixel format not implemented");
    }
}

} // namespace
} // namespace kx::test
