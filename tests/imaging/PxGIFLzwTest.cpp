/*
 * Checks the GIF LZW encoder and decoder without any other library. Most tests make packed
 * bottom-up rows with MakeRows, pass them through Encode and Decode and compare the buffers.
 * Streams the encoder would not produce, damaged ones among them, come from PackCodes, either from
 * hand-written codes or through ReferenceEncode, while TraceCodes follows code sizes and table
 * growth without making pixels. Row buffers have to start zeroed, since SetPixel only adds bits
 * and untouched pixels are expected to stay 0.
 */
#include "imaging/PxGIFLzw.h"

#include "platform/classes/Stream.h"
#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <vector>

namespace kx::test {
namespace {

using TRows = std::vector<Byte>;

// Pixel X of image row Y (top row 0) in bottom-up rows.
int GetPixel(const TLzwImage& Image, const TRows& Rows, int X, int Y) {
    // Row 0 of the picture is the last one in memory.
    const Byte* Row = Rows.data() + std::size_t(Image.Height - 1 - Y) * Image.RowBytes();
    const std::size_t Bit = std::size_t(X) * Image.BitCount;
    // The leftmost pixel of a byte is in its highest bits. At 4 bits, pixel 3 starts at bit 12, so
    // it is in byte 1 with a shift of 8 - 4 - 4 = 0, the low half.
    return (Row[Bit / 8] >> (8 - Image.BitCount - Bit % 8)) & ((1 << Image.BitCount) - 1);
}

// Only ORs bits in, so the pixel has to be 0 beforehand and Value has to fit the bit count; a
// larger one would spill into a neighbour.
void SetPixel(const TLzwImage& Image, TRows& Rows, int X, int Y, int Value) {
    Byte* Row = Rows.data() + std::size_t(Image.Height - 1 - Y) * Image.RowBytes();
    const std::size_t Bit = std::size_t(X) * Image.BitCount;
    Row[Bit / 8] |= static_cast<Byte>(Value << (8 - Image.BitCount - Bit % 8));
}

// The patterns load the coder differently: random pixels make many short strings and fill the
// table, while a flat picture makes ever longer ones.
enum class TPattern { Random, Stripes, Flat, Gradient };

// The generator is seeded with a fixed number and its sequence is set by the C++ standard, so a
// failing picture can be made again. Unused bits at row ends stay 0, which lets tests compare
// whole buffers.
TRows MakeRows(const TLzwImage& Image, TPattern Pattern, unsigned Seed = 1) {
    TRows Rows(Image.Size(), 0);
    std::mt19937 Random(Seed);
    const int Max = (1 << Image.BitCount) - 1;
    for (int Y = 0; Y < Image.Height; ++Y) {
        for (int X = 0; X < Image.Width; ++X) {
            int V = 0;
            switch (Pattern) {
            case TPattern::Random:
                V = static_cast<int>(Random() % (Max + 1));
                break;
            case TPattern::Stripes:
                // Bands three pixels wide that move by one colour from row to row. Five values are
                // wrapped to the depth, so at 1 bit they become 0, 1, 0, 1, 0.
                V = ((X / 3 + Y) % 5) % (Max + 1);
                break;
            case TPattern::Flat:
                V = Max;
                break;
            case TPattern::Gradient:
                V = (X + 2 * Y) % (Max + 1);
                break;
            }
            SetPixel(Image, Rows, X, Y, V);
        }
    }
    return Rows;
}

TBytes Encode(const TLzwImage& Image, const TRows& Rows, bool Interlaced) {
    TBytesStream Stream;
    EncodeLZW(Stream, Image, Interlaced, nullptr, Rows);
    return Stream.Bytes();
}

struct TDecoded {
    TRows Rows;
    bool Damaged = false;
    Int64 Position = 0; // where the stream was left
};

// Rows are cleared before decoding, so whatever the decoder does not reach reads as 0. Without
// Tolerate, damaged data leaves through an exception and no result is returned.
TDecoded Decode(const TBytes& Data, const TLzwImage& Image, bool Interlaced, bool Tolerate) {
    TBytesStream Stream;
    Stream.Create(Data);
    TDecoded Result;
    Result.Rows.assign(Image.Size(), 0);
    Result.Damaged = DecodeLZW(Stream, Image, Interlaced, nullptr, Result.Rows, Tolerate);
    Result.Position = Stream.Position();
    return Result;
}

// Image data from codes given with their sizes, packed least significant bit first.
TBytes PackCodes(int MinCodeSize, const std::vector<std::pair<int, int>>& Codes) {
    // For the codes 4, 1, 6, 2 at 3 bits and 5 at 4 bits, the first three make 0x18C: byte 0x8C
    // goes out and one bit stays. The rest fill it up to 0x55, so with a minimum code size of 2
    // the result is 02 02 8C 55 00.
    TBytes Packed;
    std::uint32_t Acc = 0;
    int Bits = 0;
    for (const auto& [Code, Size] : Codes) {
        Acc |= std::uint32_t(Code) << Bits;
        Bits += Size;
        // At most 7 bits are left over after this loop, so a code of 12 bits always fits the
        // 32-bit accumulator.
        for (; Bits >= 8; Bits -= 8, Acc >>= 8) {
            Packed.push_back(static_cast<Byte>(Acc));
        }
    }
    // The last byte is filled up with zero bits.
    if (Bits > 0) {
        Packed.push_back(static_cast<Byte>(Acc));
    }
    TBytes Data{static_cast<Byte>(MinCodeSize)};
    // A sub-block's length is one byte, so the data is cut into pieces of at most 255; a length of
    // 0 then ends it.
    for (std::size_t I = 0; I < Packed.size(); I += 255) {
        const std::size_t N = std::min<std::size_t>(255, Packed.size() - I);
        Data.push_back(static_cast<Byte>(N));
        Data.insert(Data.end(), Packed.begin() + I, Packed.begin() + I + N);
    }
    Data.push_back(0);
    return Data;
}

// A plain LZW encoder written from the published format, for streams ours never writes: once the
// table is full it keeps coding at 12 bits with a frozen table, and sends Clear only after
// FrozenCodes more codes (never when negative).
TBytes ReferenceEncode(const TLzwImage& Image, const TRows& Rows, int MinCodeSize, int FrozenCodes) {
    const int Clear = 1 << MinCodeSize, End = Clear + 1;
    std::vector<std::pair<int, int>> Codes;
    // Maps a string's code plus the next pixel to the code of the longer string.
    std::map<std::pair<int, int>, int> Table;
    int Size = MinCodeSize + 1, Next = Clear + 2, Frozen = 0;
    Codes.push_back({Clear, Size});
    int Current = -1;
    auto Emit = [&](int Code, int Pixel) {
        Codes.push_back({Code, Size});
        if (Next < 4096) {
            Table[{Code, Pixel}] = Next++;
            // The size grows once code 2^Size has been assigned, not when it is about to be:
            // starting from 9 bits, the code after the assignment of 512 is the first sent with
            // 10. The decoder makes each entry one code later, so its own test in TraceCodes looks
            // for 2^Size as the next free code.
            if (Next - 1 == (1 << Size) && Size < 12) {
                ++Size;
            }
            return;
        }
        // Reached only with a full table. A negative FrozenCodes keeps the table to the end of the
        // picture; otherwise Clear goes out at the current size, and only then is everything
        // reset.
        if (FrozenCodes >= 0 && ++Frozen > FrozenCodes) {
            Codes.push_back({Clear, Size});
            Table.clear();
            Size = MinCodeSize + 1;
            Next = Clear + 2;
            Frozen = 0;
        }
    };
    for (int Y = 0; Y < Image.Height; ++Y) {
        for (int X = 0; X < Image.Width; ++X) {
            const int Pixel = GetPixel(Image, Rows, X, Y);
            // Current is the code of the string matched so far, and -1 only before the first
            // pixel.
            if (Current < 0) {
                Current = Pixel;
                continue;
            }
            if (auto It = Table.find({Current, Pixel}); It != Table.end()) {
                Current = It->second;
                continue;
            }
            const int Code = Current;
            // The next string starts as a single pixel, whose code does not depend on the table,
            // so it stays valid even if Emit sends a Clear.
            Current = Pixel;
            Emit(Code, Pixel);
        }
    }
    if (Current >= 0) {
        Codes.push_back({Current, Size});
    }
    Codes.push_back({End, Size});
    return PackCodes(MinCodeSize, Codes);
}

// What a plain reading of the codes shows: the largest code size and, for every Clear after the
// first, how many table codes had been assigned before it.
struct TCodeTrace {
    int MaxCodeSize = 0;
    std::vector<int> AssignedAtClear;
};

// Reads only code numbers and sizes, following the decoder's rules for growth, so it can tell how
// the encoder used the table without decoding a picture.
TCodeTrace TraceCodes(const TBytes& Data) {
    TCodeTrace Trace;
    const int Min = Data[0], Clear = 1 << Min, End = Clear + 1;
    TBytes Packed;
    for (std::size_t I = 1; I < Data.size() && Data[I] != 0; I += Data[I] + 1) {
        Packed.insert(Packed.end(), Data.begin() + I + 1, Data.begin() + I + 1 + Data[I]);
    }
    std::size_t Bit = 0;
    int Size = Min + 1, Next = Clear + 2;
    bool First = true;
    while (Bit + Size <= Packed.size() * 8) {
        int Code = 0;
        for (int I = 0; I < Size; ++I, ++Bit) {
            Code |= ((Packed[Bit / 8] >> (Bit % 8)) & 1) << I;
        }
        Trace.MaxCodeSize = std::max(Trace.MaxCodeSize, Size);
        if (Code == End) {
            break;
        }
        if (Code == Clear) {
            // Nothing has been assigned at the leading Clear, so it is not recorded.
            if (Next > Clear + 2) {
                // Next - 1 is the number of the last code assigned, counted from 0 and not from
                // the first free code.
                Trace.AssignedAtClear.push_back(Next - 1);
            }
            Size = Min + 1;
            Next = Clear + 2;
            First = true;
            continue;
        }
        // The first code after Clear has no string before it to extend, so it makes no table
        // entry.
        if (First) {
            First = false;
            continue;
        }
        // Next stops at 4096 and the size at 12. With a minimum code size of 8, the size goes from
        // 9 to 10 bits as Next reaches 512.
        if (Next < 4096 && ++Next == (1 << Size) && Size < 12) {
            ++Size;
        }
    }
    return Trace;
}

struct RoundTripCase {
    int BitCount, Width, Height;
    TPattern Pattern;
    bool Interlaced;
    const char* What;
};

// Some widths do not fill their last byte: 13 pixels at 1 bit leave 3 bits over, and 31 at 4 bits
// leave half a byte. The last two rows have no pixels at all and still have to give data that
// decodes.
constexpr RoundTripCase RoundTrips[] = {
    {1, 13, 7, TPattern::Random, false, "1 bit, random, odd width"},
    {1, 40, 17, TPattern::Stripes, true, "1 bit, stripes, interlaced"},
    {4, 31, 9, TPattern::Random, false, "4 bits, random"},
    {4, 64, 33, TPattern::Gradient, true, "4 bits, gradient, interlaced"},
    {8, 17, 11, TPattern::Random, true, "8 bits, random, interlaced"},
    {8, 300, 200, TPattern::Random, false, "8 bits, random, long enough for many Clears"},
    {8, 257, 130, TPattern::Stripes, true, "8 bits, stripes, interlaced"},
    {8, 1, 1, TPattern::Flat, false, "one pixel"},
    {8, 500, 3, TPattern::Flat, false, "one colour: long strings"},
    {4, 5, 0, TPattern::Flat, false, "no rows"},
    {8, 0, 4, TPattern::Flat, false, "no columns"},
};

TEST(PxGIFLzwTest, RandomAndPatternedImagesRoundTrip) {
    for (const RoundTripCase& Case : RoundTrips) {
        SCOPED_TRACE(Case.What);
        const TLzwImage Image{Case.Width, Case.Height, Case.BitCount};
        const TRows Rows = MakeRows(Image, Case.Pattern);
        const TBytes Data = Encode(Image, Rows, Case.Interlaced);
        const TDecoded Back = Decode(Data, Image, Case.Interlaced, false);
        EXPECT_FALSE(Back.Damaged);
        EXPECT_EQ(Back.Rows, Rows);
        // The decoder has to stop right behind the terminator, as whatever reads the rest of a GIF
        // carries on from there.
        EXPECT_EQ(Back.Position, static_cast<Int64>(Data.size()));
    }
}

// The first byte of the data is the minimum code size. GIF allows no less than 2, so 1-bit
// pictures cannot use their own depth.
TEST(PxGIFLzwTest, MinimumCodeSizeIsTwoForOneBitElseTheBitCount) {
    for (const int Bits : {1, 4, 8}) {
        SCOPED_TRACE(Bits);
        const TLzwImage Image{4, 2, Bits};
        EXPECT_EQ(Encode(Image, MakeRows(Image, TPattern::Random), false)[0], Bits == 1 ? 2 : Bits);
    }
}

TEST(PxGIFLzwTest, InterlacedRowOrder) {
    // The four passes for ten rows give 0 and 8, then 4, then 2 and 6, then the odd rows.
    const std::vector<int> Expected = {0, 8, 4, 2, 6, 1, 3, 5, 7, 9};
    std::vector<int> Order;
    // Pass is kept by the caller between calls and has to start at 0 for every picture.
    int Pass = 0;
    for (int Row = 0; Row < 10; Row = NextInterlacedRow(Row, 10, Pass)) {
        Order.push_back(Row);
    }
    EXPECT_EQ(Order, Expected);
    Pass = 0;
    // The later passes would start at rows 4, 2 and 1, all outside a one-row picture, so a single
    // call skips them and returns the height, which ends the loop.
    EXPECT_EQ(NextInterlacedRow(0, 1, Pass), 1) << "a one-row image ends after its row";
    EXPECT_EQ(Pass, 3);
}

// Height 3 interlaced: the data holds rows 0, 2, 1; read plainly they come out in that order.
TEST(PxGIFLzwTest, InterlacedHeightThreeWritesAndReadsRowsZeroTwoOne) {
    const TLzwImage Image{6, 3, 8};
    TRows Rows(Image.Size(), 0);
    for (int Y = 0; Y < 3; ++Y) {
        for (int X = 0; X < 6; ++X) {
            SetPixel(Image, Rows, X, Y, 10 * (Y + 1));
        }
    }
    const TBytes Data = Encode(Image, Rows, true);
    // Decoding interlaced data as if it were plain shows the stored order of the rows: 10, 30, 20
    // for rows marked 10, 20, 30. Pass two starts at row 4 and is empty here.
    const TDecoded Plain = Decode(Data, Image, false, false);
    EXPECT_EQ(GetPixel(Image, Plain.Rows, 0, 0), 10);
    EXPECT_EQ(GetPixel(Image, Plain.Rows, 0, 1), 30);
    EXPECT_EQ(GetPixel(Image, Plain.Rows, 5, 2), 20);
    EXPECT_EQ(Decode(Data, Image, true, false).Rows, Rows);
}

// Random 8-bit pixels assign a code for nearly every pixel, so the table fills again and again.
TEST(PxGIFLzwTest, LongDataReachesCodeSizeTwelveAndClearsAt4094) {
    const TLzwImage Image{256, 256, 8};
    const TBytes Data = Encode(Image, MakeRows(Image, TPattern::Random, 7), false);
    const TCodeTrace Trace = TraceCodes(Data);
    EXPECT_EQ(Trace.MaxCodeSize, 12);
    // Without this check, data that never cleared the table would pass, as the loop below would
    // have nothing to look at.
    ASSERT_FALSE(Trace.AssignedAtClear.empty());
    for (const int Assigned : Trace.AssignedAtClear) {
        EXPECT_EQ(Assigned, 4094);
    }
}

TEST(PxGIFLzwTest, FullTableWithoutClearKeepsDecoding) {
    struct Case {
        int FrozenCodes;
        const char* What;
    };
    for (const Case& C : {Case{-1, "never cleared"}, Case{300, "cleared after 300 codes at a full table"}}) {
        SCOPED_TRACE(C.What);
        const TLzwImage Image{200, 150, 8};
        const TRows Rows = MakeRows(Image, TPattern::Random, 3);
        // At a minimum code size of 8 the table has room for 3,838 strings, codes 258 to 4095. The
        // 30,000 random pixels fill it early, so much of the data is read with a table that no
        // longer grows.
        const TBytes Data = ReferenceEncode(Image, Rows, 8, C.FrozenCodes);
        const TDecoded Back = Decode(Data, Image, false, false);
        EXPECT_FALSE(Back.Damaged);
        EXPECT_EQ(Back.Rows, Rows);
    }
}

// Codes Clear, 1, 6, 2 at a minimum code size of 2: code 6 is used before the decoder has made it,
// the string "1" followed by its own first pixel.
TEST(PxGIFLzwTest, CodeOfTheEntryBeingMadeDecodesAsPreviousStringPlusItsFirstPixel) {
    const TLzwImage Image{4, 1, 8};
    // Clear is 4, End is 5 and the first free code is 6. Code 6 makes entry 6 and stands for 1, 1;
    // code 2 makes entry 7. The next free code is then 8, so End is sent with 4 bits.
    const TBytes Data = PackCodes(2, {{4, 3}, {1, 3}, {6, 3}, {2, 3}, {5, 4}});
    const TDecoded Back = Decode(Data, Image, false, false);
    EXPECT_FALSE(Back.Damaged);
    EXPECT_EQ(Back.Rows, (TRows{1, 1, 1, 2}));
}

// The densest data the format allows: one pixel, then each code the entry being made (the string
// before plus its first pixel, one pixel longer each time) until the table is full, then the
// longest string (4,091 pixels) again and again at 12 bits. Its pixels a byte stay below the 2,731
// the GIF reader allows a frame's data, and come within a seventh of it.
TEST(PxGIFLzwTest, TheDensestDataStaysWithinTheFrameSizeBound) {
    std::vector<std::pair<int, int>> Codes{{4, 3}, {1, 3}};
    int Size = 3;
    for (int Code = 6; Code < 4096; ++Code) {
        Codes.push_back({Code, Size});
        // Follows the decoder: once entry 7 is made the next free code is 8, so code 8 already
        // takes 4 bits.
        if (Code + 1 == (1 << Size) && Size < 12) {
            ++Size;
        }
    }
    constexpr int Repeats = 10000;
    Codes.insert(Codes.end(), Repeats, {4095, 12});
    // End is 5 at this minimum code size, and is sent at the 12 bits now in force.
    Codes.push_back({5, 12});
    const TBytes Data = PackCodes(2, Codes);
    // One row per longest string: 1 + 2 + ... + 4091 pixels are 2046 rows of 4091.
    const TLzwImage Image{4091, 2046 + Repeats, 1};
    const TDecoded Back = Decode(Data, Image, false, false);
    EXPECT_FALSE(Back.Damaged);
    EXPECT_EQ(Back.Position, static_cast<Int64>(Data.size()));
    // The very last pixel is set, so the repeated strings reached the end of the picture.
    EXPECT_EQ(GetPixel(Image, Back.Rows, 4090, Image.Height - 1), 1);
    // The codes take 20,633 bytes, or 20,716 with 81 length bytes, the size byte and the
    // terminator. They hold 4091 x 12046 = 49,280,186 pixels, about 2,379 a byte, between the
    // limits of about 2,341 and 2,731.
    const double PerByte = double(Image.Width) * Image.Height / double(Data.size());
    EXPECT_LE(PerByte, 2731.0);
    EXPECT_GT(PerByte, 2731.0 * 6 / 7);
}

TEST(PxGIFLzwTest, StreamWithoutLeadingClearDecodes) {
    const TLzwImage Image{4, 1, 8};
    // The codes of the test above without the first Clear: the decoder has to begin with an empty
    // table and codes of 3 bits.
    const TBytes Data = PackCodes(2, {{1, 3}, {6, 3}, {2, 3}, {5, 4}});
    EXPECT_EQ(Decode(Data, Image, false, false).Rows, (TRows{1, 1, 1, 2}));
}

TEST(PxGIFLzwTest, DataAfterEndIsSkippedUpToTheTerminator) {
    const TLzwImage Image{9, 4, 4};
    const TRows Rows = MakeRows(Image, TPattern::Gradient);
    TBytes Data = Encode(Image, Rows, false);
    // Takes off the terminator so that one more sub-block of 3 bytes can follow End. The decoder
    // has to skip it without using it as pixels.
    Data.pop_back();
    Data.insert(Data.end(), {3, 0xAA, 0xBB, 0xCC, 0});
    const std::size_t End = Data.size();
    // These bytes lie behind the new terminator and have to be left unread, as the position check
    // shows.
    Data.insert(Data.end(), {0x3B, 0x3B});
    const TDecoded Back = Decode(Data, Image, false, false);
    EXPECT_FALSE(Back.Damaged);
    EXPECT_EQ(Back.Rows, Rows);
    EXPECT_EQ(Back.Position, static_cast<Int64>(End));
}

// A cycle in the table: after Clear the first code is 7 (beyond the table), then entry 6 gets
// prefix 7 and entry 7 prefix 6, and code 6 would walk 6, 7, 6 ... for ever.
const TBytes LoopingChain = PackCodes(2, {{4, 3}, {7, 3}, {6, 3}, {7, 3}, {6, 4}, {5, 4}});

struct DamageCase {
    TBytes Data;
    const char16_t* Error;
    int GoodPixels; // leading pixels the tolerant decoder keeps
    const char* What;
};

TEST(PxGIFLzwTest, CorruptAndTruncatedDataRaiseOrAreFlaggedWhenTolerated) {
    const TLzwImage Image{100, 2, 8};
    const TRows Rows = MakeRows(Image, TPattern::Random, 5);
    const TBytes Good = Encode(Image, Rows, false);
    // Half of the data is missing, so a sub-block's length promises more bytes than there are.
    TBytes Truncated(Good.begin(), Good.begin() + Good.size() / 2);
    // Removes the terminator and the last three bytes in front of it.
    TBytes CutBlock(Good.begin(), Good.end() - 4);
    TBytes SizeOne = Good;
    SizeOne[0] = 1;
    TBytes SizeTen = Good;
    SizeTen[0] = 10;
    const char16_t* Corrupt = u"GIF encoded data is corrupt";
    const char16_t* CodeSize = u"GIF code size not in range 2 to 9";
    // Each row is decoded twice, once strictly and once with tolerance. In the row with code 7,
    // only entry 6 could be made after the pixel 1, so 7 stands for nothing. The last row has
    // valid codes for a single pixel but then stops, without End and far short of 200 pixels.
    const DamageCase Cases[] = {
        {{}, CodeSize, 0, "no data at all"},
        {SizeOne, CodeSize, 0, "minimum code size 1"},
        {SizeTen, CodeSize, 0, "minimum code size 10"},
        {Truncated, Corrupt, 20, "cut in the middle of a sub-block"},
        {CutBlock, Corrupt, 100, "last sub-block cut short"},
        {PackCodes(2, {{4, 3}, {1, 3}, {7, 3}, {5, 3}}), Corrupt, 1, "code beyond the table"},
        {LoopingChain, Corrupt, 6, "chain longer than the table"},
        {PackCodes(8, {{256, 9}, {1, 9}}), Corrupt, 1, "no End and too few codes"},
    };
    for (const DamageCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        // The exception is caught by hand because its text is compared too, which tells a bad code
        // size from corrupt data.
        try {
            Decode(Case.Data, Image, false, false);
            ADD_FAILURE() << "no exception without tolerance";
        } catch (const EInvalidGraphicOperation& E) {
            EXPECT_EQ(E.Message(), Case.Error);
        }
        const TDecoded Tolerated = Decode(Case.Data, Image, false, true);
        EXPECT_TRUE(Tolerated.Damaged);
        // Only the two cuts of Good can be compared with the source picture, up to GoodPixels; the
        // other rows are checked for the exception and the flag alone.
        if (Case.Data == Truncated || Case.Data == CutBlock) {
            for (int I = 0; I < Case.GoodPixels; ++I) {
                ASSERT_EQ(GetPixel(Image, Tolerated.Rows, I % 100, I / 100), GetPixel(Image, Rows, I % 100, I / 100));
            }
            // Decode clears the buffer first and the cut removes the last pixel's code, so the
            // bottom right pixel keeps its 0.
            EXPECT_EQ(GetPixel(Image, Tolerated.Rows, 99, 1), 0) << "the rest stays zero";
        }
    }
}

// A size byte of 12 is taken as 9 when tolerated: Clear is then 512 and the data still decodes.
TEST(PxGIFLzwTest, CodeSizeTwelveToleratedDecodesWithNine) {
    const TLzwImage Image{3, 1, 8};
    // At a code size of 9, Clear is 512, End is 513 and codes start at 10 bits. The size byte
    // alone is then changed to 12, so the codes decode only if the decoder falls back to 9.
    TBytes Data = PackCodes(9, {{512, 10}, {7, 10}, {8, 10}, {9, 10}, {513, 10}});
    Data[0] = 12;
    const TDecoded Back = Decode(Data, Image, false, true);
    EXPECT_TRUE(Back.Damaged);
    // The row takes four bytes for three pixels; the last one is padding and stays 0.
    EXPECT_EQ(Back.Rows, (TRows{7, 8, 9, 0}));
}

TEST(PxGIFLzwTest, ProgressRunsFromStartingToEnding) {
    const TLzwImage Image{50, 20, 8};
    const TRows Rows = MakeRows(Image, TPattern::Random);
    std::vector<std::pair<TProgressStage, int>> Seen;
    TLzwProgressEvent Progress = [&](TProgressStage Stage, Byte Percent, const String&) {
        Seen.push_back({Stage, Percent});
    };
    TBytesStream Stream;
    EncodeLZW(Stream, Image, false, Progress, Rows);
    // The checks below look at the first entry and the last two, so there have to be enough of
    // them.
    ASSERT_GE(Seen.size(), 3u);
    EXPECT_EQ(Seen.front(), std::make_pair(psStarting, 0));
    EXPECT_EQ(Seen[Seen.size() - 2], std::make_pair(psRunning, 100));
    EXPECT_EQ(Seen.back(), std::make_pair(psEnding, 100));
    Seen.clear();
    TBytes Bad = Stream.Bytes();
    // A size of 0 is out of range, so decoding fails on the first byte, before it makes any
    // pixels.
    Bad[0] = 0;
    TBytesStream BadStream;
    BadStream.Create(Bad);
    TRows Target(Image.Size());
    String Message;
    Progress = [&](TProgressStage Stage, Byte Percent, const String& Msg) {
        Seen.push_back({Stage, Percent});
        Message = Msg;
    };
    EXPECT_THROW(DecodeLZW(BadStream, Image, false, Progress, Target, false), EInvalidGraphicOperation);
    // Even when decoding throws, the listener gets a closing psEnding, with 0 percent and the
    // error's text as its message, so a progress display can be taken down.
    EXPECT_EQ(Seen.back(), std::make_pair(psEnding, 0));
    EXPECT_EQ(Message, u"GIF code size not in range 2 to 9");
}

} // namespace
} // namespace kx::test
