// The codec against giflib, the published format's reference library, in memory both ways.
#include "imaging/PxGIFLzw.h"

#include "platform/classes/Stream.h"

#include <gtest/gtest.h>

#ifdef KX_HAVE_GIFLIB
#include <gif_lib.h>

#include <cstring>
#include <random>

namespace kx::test {
namespace {

using TRows = std::vector<Byte>;

// Top-down pixels, one byte each, to and from bottom-up packed rows.
std::vector<Byte> TopDown(const TLzwImage& Image, const TRows& Rows) {
    std::vector<Byte> Pixels;
    for (int Y = 0; Y < Image.Height; ++Y) {
        const Byte* Row = Rows.data() + std::size_t(Image.Height - 1 - Y) * Image.RowBytes();
        for (int X = 0; X < Image.Width; ++X) {
            const std::size_t Bit = std::size_t(X) * Image.BitCount;
            Pixels.push_back((Row[Bit / 8] >> (8 - Image.BitCount - Bit % 8)) & ((1 << Image.BitCount) - 1));
        }
    }
    return Pixels;
}

TRows BottomUp(const TLzwImage& Image, const std::vector<Byte>& Pixels) {
    TRows Rows(Image.Size(), 0);
    for (int Y = 0; Y < Image.Height; ++Y) {
        Byte* Row = Rows.data() + std::size_t(Image.Height - 1 - Y) * Image.RowBytes();
        for (int X = 0; X < Image.Width; ++X) {
            const std::size_t Bit = std::size_t(X) * Image.BitCount;
            Row[Bit / 8] |=
                static_cast<Byte>(Pixels[std::size_t(Y) * Image.Width + X] << (8 - Image.BitCount - Bit % 8));
        }
    }
    return Rows;
}

std::vector<Byte> Noise(const TLzwImage& Image, unsigned Seed) {
    std::mt19937 Random(Seed);
    std::vector<Byte> Pixels(std::size_t(Image.Width) * Image.Height);
    for (std::size_t I = 0; I < Pixels.size(); ++I) {
        // Runs of a colour between noise, so both short and long strings occur.
        Pixels[I] = static_cast<Byte>((I / 7 % 3 == 0 ? Random() : I / 50) & ((1 << Image.BitCount) - 1));
    }
    return Pixels;
}

// A minimal GIF around image data: header, screen with a grey global table of 2^TableBits entries
// (by default the image's depth), image descriptor.
TBytes WrapInGif(const TLzwImage& Image, bool Interlaced, const TBytes& Data, int TableBits = 0) {
    TableBits = TableBits > 0 ? TableBits : Image.BitCount;
    TBytes Gif = {'G', 'I', 'F', '8', '9', 'a'};
    auto Put16 = [&](int V) {
        Gif.push_back(static_cast<Byte>(V));
        Gif.push_back(static_cast<Byte>(V >> 8));
    };
    Put16(Image.Width);
    Put16(Image.Height);
    Gif.insert(Gif.end(), {static_cast<Byte>(0x80 | (TableBits - 1)), 0, 0});
    for (int I = 0; I < (1 << TableBits); ++I) {
        Gif.insert(Gif.end(), {Byte(I), Byte(I), Byte(I)});
    }
    Gif.push_back(0x2C);
    Put16(0);
    Put16(0);
    Put16(Image.Width);
    Put16(Image.Height);
    Gif.push_back(Interlaced ? 0x40 : 0);
    Gif.insert(Gif.end(), Data.begin(), Data.end());
    Gif.push_back(0x3B);
    return Gif;
}

struct TMemoryInput {
    const TBytes* Bytes;
    std::size_t Position = 0;
};

int ReadMemory(GifFileType* File, GifByteType* Buffer, int Count) {
    auto* In = static_cast<TMemoryInput*>(File->UserData);
    const std::size_t N = std::min<std::size_t>(Count, In->Bytes->size() - In->Position);
    std::memcpy(Buffer, In->Bytes->data() + In->Position, N);
    In->Position += N;
    return static_cast<int>(N);
}

int WriteMemory(GifFileType* File, const GifByteType* Buffer, int Count) {
    static_cast<TBytes*>(File->UserData)->insert(static_cast<TBytes*>(File->UserData)->end(), Buffer, Buffer + Count);
    return Count;
}

// giflib's pixels of the first image, de-interlaced; empty when giflib refuses the file.
std::vector<Byte> GiflibDecode(const TBytes& Gif) {
    TMemoryInput In{&Gif};
    int Error = 0;
    GifFileType* File = DGifOpen(&In, ReadMemory, &Error);
    if (!File) {
        return {};
    }
    std::vector<Byte> Pixels;
    if (DGifSlurp(File) == GIF_OK && File->ImageCount > 0) {
        const SavedImage& Image = File->SavedImages[0];
        Pixels.assign(Image.RasterBits, Image.RasterBits + Image.ImageDesc.Width * Image.ImageDesc.Height);
    }
    DGifCloseFile(File, &Error);
    return Pixels;
}

// giflib's encoding of the pixels; returns the image data (minimum code size to terminator).
// giflib takes the minimum code size from the colour table, of 2^MapBits entries (by default the
// image's depth; 2 at least).
TBytes GiflibEncode(const TLzwImage& Image, bool Interlaced, const std::vector<Byte>& Pixels, int MapBits = 0) {
    TBytes Gif;
    int Error = 0;
    GifFileType* File = EGifOpen(&Gif, WriteMemory, &Error);
    EXPECT_NE(File, nullptr);
    MapBits = MapBits > 0 ? MapBits : Image.BitCount;
    const int Colors = 1 << MapBits;
    ColorMapObject* Map = GifMakeMapObject(Colors, nullptr);
    for (int I = 0; I < Colors; ++I) {
        Map->Colors[I] = {GifByteType(I), GifByteType(I), GifByteType(I)};
    }
    EXPECT_EQ(EGifPutScreenDesc(File, Image.Width, Image.Height, MapBits, 0, Map), GIF_OK);
    EXPECT_EQ(EGifPutImageDesc(File, 0, 0, Image.Width, Image.Height, Interlaced, nullptr), GIF_OK);
    std::vector<int> Order;
    int Pass = 0;
    for (int Row = 0; Row < Image.Height; Row = Interlaced ? NextInterlacedRow(Row, Image.Height, Pass) : Row + 1) {
        Order.push_back(Row);
    }
    for (const int Row : Order) {
        std::vector<GifPixelType> Line(Pixels.begin() + std::size_t(Row) * Image.Width,
                                       Pixels.begin() + std::size_t(Row + 1) * Image.Width);
        EXPECT_EQ(EGifPutLine(File, Line.data(), Image.Width), GIF_OK);
    }
    EGifCloseFile(File, &Error);
    GifFreeMapObject(Map);
    // Header 6, screen 7, table, descriptor 10: the image data follows.
    const std::size_t Start = 6 + 7 + 3 * std::size_t(Colors) + 10;
    return TBytes(Gif.begin() + Start, Gif.end() - 1);
}

struct GiflibCase {
    int BitCount, Width, Height;
    bool Interlaced;
    const char* What;
};

constexpr GiflibCase GiflibCases[] = {
    {1, 37, 21, false, "1 bit"},
    {4, 50, 19, true, "4 bits interlaced"},
    {8, 301, 203, false, "8 bits, many Clears"},
    {8, 64, 3, true, "8 bits interlaced, height 3"},
};

TEST(PxGIFLzwGiflibTest, OurDataDecodesWithGiflib) {
    for (const GiflibCase& Case : GiflibCases) {
        SCOPED_TRACE(Case.What);
        const TLzwImage Image{Case.Width, Case.Height, Case.BitCount};
        const std::vector<Byte> Pixels = Noise(Image, 11);
        TBytesStream Stream;
        EncodeLZW(Stream, Image, Case.Interlaced, nullptr, BottomUp(Image, Pixels));
        EXPECT_EQ(GiflibDecode(WrapInGif(Image, Case.Interlaced, Stream.Bytes())), Pixels);
    }
}

TEST(PxGIFLzwGiflibTest, GiflibDataDecodesWithOurs) {
    for (const GiflibCase& Case : GiflibCases) {
        SCOPED_TRACE(Case.What);
        const TLzwImage Image{Case.Width, Case.Height, Case.BitCount};
        const std::vector<Byte> Pixels = Noise(Image, 12);
        TBytesStream Stream;
        Stream.Create(GiflibEncode(Image, Case.Interlaced, Pixels));
        TRows Rows(Image.Size(), 0);
        EXPECT_FALSE(DecodeLZW(Stream, Image, Case.Interlaced, nullptr, Rows, false));
        EXPECT_EQ(TopDown(Image, Rows), Pixels);
        EXPECT_EQ(Stream.Position(), Stream.Size());
    }
}

// A frame's LZW minimum code size need not be its colour table's depth: optimisers give a frame
// that uses the first 16 entries of a shared 256-entry table the code size 4, and 1- or 2-bit
// tables take 2. Codes below Clear (2^size) are pixels; the decoder once drew the line at the
// table's size instead, so with a smaller code size its first table codes came out as pixels
// (714 of 768 pixels wrong in such a frame, and no damage reported).
TEST(PxGIFLzwGiflibTest, CodeSizeBelowEqualToOrAboveTheTableDepthDecodesAsGiflibDoes) {
    struct Case {
        int TableBits, CodeSize;
        bool Interlaced;
        const char* What;
    };
    const Case Cases[] = {
        {8, 4, false, "16 entries of a 256-entry table"},
        {8, 2, true, "4 entries of a 256-entry table, interlaced"},
        {5, 3, false, "8 entries of a 32-entry table"},
        {4, 2, false, "4 entries of a 16-entry table"},
        {8, 8, false, "equal, 8 bits"},
        {4, 4, true, "equal, 4 bits, interlaced"},
        {1, 2, false, "a 2-entry table at the smallest code size"},
        {3, 5, false, "an 8-entry table at code size 5"},
        {4, 8, true, "a 16-entry table at code size 8, interlaced"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        const int PixelBits = std::min(C.TableBits, C.CodeSize);
        const TLzwImage Pixels{32, 24, 8};
        const std::vector<Byte> Source = Noise(Pixels, 13);
        std::vector<Byte> InTable(Source.size());
        for (std::size_t I = 0; I < Source.size(); ++I) {
            InTable[I] = static_cast<Byte>(Source[I] & ((1 << PixelBits) - 1));
        }
        const TBytes Data = GiflibEncode(Pixels, C.Interlaced, InTable, C.CodeSize);
        ASSERT_EQ(Data[0], C.CodeSize);
        const std::vector<Byte> Reference = GiflibDecode(WrapInGif(Pixels, C.Interlaced, Data, C.TableBits));
        ASSERT_EQ(Reference, InTable);
        // The frame's bitmap depth follows its table: 1 bit, 4 bits up to 16 entries, else 8.
        const TLzwImage Image{32, 24, C.TableBits == 1 ? 1 : C.TableBits <= 4 ? 4 : 8};
        TBytesStream Stream;
        Stream.Create(Data);
        TRows Rows(Image.Size(), 0);
        EXPECT_FALSE(DecodeLZW(Stream, Image, C.Interlaced, nullptr, Rows, false));
        EXPECT_EQ(TopDown(Image, Rows), Reference);
    }
}

} // namespace
} // namespace kx::test

#endif
