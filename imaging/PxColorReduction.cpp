// PxColorReduction.cpp: BMP streams of bitmaps and the six 256-colour reductions.
// Each method reads 24-bit rows (blue, green, red; padded to 4 bytes; bottom-up) and writes index
// rows and the 256-entry colour table of the 8-bit file.
#include "imaging/PxColorReduction.h"

#include "imaging/PxColorReductionInternal.h"
#include "imaging/PxTypes.h"

#include "platform/classes/Stream.h"
#include "platform/rtl/ByteOrder.h"
#include "platform/rtl/Exceptions.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <vector>

namespace kx {

namespace {

// The bitmap's pixels as 24-bit rows, bottom-up (the picture's last row first).
TReduction ReadPixels(TBitmap& Bitmap) {
    TReduction R;
    R.Width = Bitmap.Width();
    R.Height = Bitmap.Height();
    // BMP rows fill whole 32-bit units. Width 5 needs 15 bytes of 24-bit pixels, and (120 + 31) /
    // 32 * 4 gives 16; its index row needs 5 bytes and gets 8. Both buffers start zeroed, so the
    // padding bytes, which the loops never write, go out as zeros.
    R.InStride = (std::size_t(R.Width) * 24 + 31) / 32 * 4;
    R.OutStride = (std::size_t(R.Width) * 8 + 31) / 32 * 4;
    R.Pixels.assign(R.InStride * R.Height, 0);
    R.Indexes.assign(R.OutStride * R.Height, 0);
    for (int Y = 0; Y < R.Height; ++Y) {
        // Stored row 0 is the picture's last scan line, so the index rows can be written to the
        // file in the order they are held.
        const std::uint32_t* Source = Bitmap.ScanLine(R.Height - 1 - Y);
        Byte* Row = R.Pixels.data() + std::size_t(Y) * R.InStride;
        for (int X = 0; X < R.Width; ++X) {
            Row[X * 3] = Source[X] & 0xFF;
            Row[X * 3 + 1] = (Source[X] >> 8) & 0xFF;
            Row[X * 3 + 2] = (Source[X] >> 16) & 0xFF;
        }
    }
    return R;
}

// ---- fixed tables

struct TLevels {
    // Each table is indexed by an 8-bit channel value and gives the number of the nearest level,
    // not the level itself, so the result can go straight into the palette index arithmetic.
    std::array<Byte, 256> Nearest4{}, Nearest6{}, Nearest7{}, Nearest8{};
};

// The strict comparison keeps the lower level on a tie: with levels 0 and 36, the value 18 is 18
// away from both and gets 0. The starting distance of 256 is above any possible one, so the first
// level is always accepted.
void FillNearest(std::array<Byte, 256>& Nearest, std::initializer_list<int> Levels) {
    for (int V = 0; V < 256; ++V) {
        int Best = 0, I = 0, BestDistance = 256;
        for (const int Level : Levels) {
            const int Distance = V > Level ? V - Level : Level - V;
            if (Distance < BestDistance) {
                BestDistance = Distance;
                Best = I;
            }
            ++I;
        }
        Nearest[V] = static_cast<Byte>(Best);
    }
}

// Built once, on the first call. The level lists must keep the same values and order as the
// palettes made in Trunc784 and Trunc666, because a position found here is used there as a digit
// of the palette index.
const TLevels& Levels() {
    static const TLevels Tables = [] {
        TLevels L;
        FillNearest(L.Nearest4, {0, 85, 170, 255});
        FillNearest(L.Nearest6, {0, 51, 102, 153, 204, 255});
        FillNearest(L.Nearest7, {0, 43, 85, 128, 170, 213, 255});
        FillNearest(L.Nearest8, {0, 36, 73, 109, 146, 182, 219, 255});
        return L;
    }();
    return Tables;
}

void Trunc784(TReduction& R) {
    static constexpr int L4[] = {0, 85, 170, 255}, L7[] = {0, 43, 85, 128, 170, 213, 255},
                         L8[] = {0, 36, 73, 109, 146, 182, 219, 255};
    // The 224 combinations leave entries 224 to 255 at mid-grey. No pixel is mapped to them, so
    // KeepKeyColor can find a free entry there.
    R.Palette.fill(128);
    for (int Red = 0; Red < 7; ++Red) {
        for (int Green = 0; Green < 8; ++Green) {
            for (int Blue = 0; Blue < 4; ++Blue) {
                R.SetEntry(Red * 32 + Green * 4 + Blue, L7[Red], L8[Green], L4[Blue]);
            }
        }
    }
    const TLevels& L = Levels();
    for (int Y = 0; Y < R.Height; ++Y) {
        for (int X = 0; X < R.Width; ++X) {
            const Byte* P = R.Pixel(X, Y);
            // Red 200, green 100, blue 50 give levels 5, 3 and 1, so the index is 160 + 12 + 1 =
            // 173, whose entry is (213, 109, 85). The highest index is 6 * 32 + 7 * 4 + 3 = 223.
            R.Index(X, Y) = static_cast<Byte>(L.Nearest7[P[2]] * 32 + L.Nearest8[P[1]] * 4 + L.Nearest4[P[0]]);
        }
    }
    R.ColorsUsed = 224;
}

void Trunc666(TReduction& R) {
    R.Palette.fill(128);
    for (int I = 0; I < 216; ++I) {
        // The index is a three-digit number in base 6, red first. Entry 100 has the digits 2, 4, 4
        // and so the colour (102, 204, 204).
        R.SetEntry(I, I / 36 * 51, I / 6 % 6 * 51, I % 6 * 51);
    }
    const TLevels& L = Levels();
    for (int Y = 0; Y < R.Height; ++Y) {
        for (int X = 0; X < R.Width; ++X) {
            const Byte* P = R.Pixel(X, Y);
            R.Index(X, Y) = static_cast<Byte>(L.Nearest6[P[2]] * 36 + L.Nearest6[P[1]] * 6 + L.Nearest6[P[0]]);
        }
    }
    R.ColorsUsed = 216;
}

// Each pixel keeps just one of its channels, at 64 levels, and the channel changes along the row
// and from row to row. At X = 1, Y = 0 a green of 200 gives 64 + 50 = 114, the entry (0, 200, 0).
void ChannelCycle(TReduction& R) {
    for (int I = 0; I < 64; ++I) {
        R.SetEntry(I, 4 * I, 0, 0);
        R.SetEntry(64 + I, 0, 4 * I, 0);
        R.SetEntry(128 + I, 0, 0, 4 * I);
    }
    for (int Y = 0; Y < R.Height; ++Y) {
        for (int X = 0; X < R.Width; ++X) {
            const Byte* P = R.Pixel(X, Y);
            const int Phase = (X + Y) % 3;
            R.Index(X, Y) = static_cast<Byte>(Phase == 0   ? P[2] >> 2
                                              : Phase == 1 ? 64 + (P[1] >> 2)
                                                           : 128 + (P[0] >> 2));
        }
    }
    R.ColorsUsed = 0;
}

void Grayscale(TReduction& R) {
    for (int I = 0; I < PaletteSize; ++I) {
        R.SetEntry(I, I, I, I);
    }
    for (int Y = 0; Y < R.Height; ++Y) {
        for (int X = 0; X < R.Width; ++X) {
            const Byte* P = R.Pixel(X, Y);
            // The weights add up to 256, so the shift divides exactly and white stays 255. Red
            // 200, green 100, blue 50 give 31850 >> 8 = 124.
            R.Index(X, Y) = static_cast<Byte>((77 * P[2] + 150 * P[1] + 29 * P[0]) >> 8);
        }
    }
    R.ColorsUsed = 0;
}

// The colour table holds ColorsUsed entries when that is set: readers that size the table from it
// (and not from the data offset) then find the rows where they are.
TBytes EightBitFile(const TReduction& R) {
    // Indexes must stay below this count, or they would point past the table in the file. With 224
    // entries the rows begin at 14 + 40 + 896 = 950.
    const std::size_t Entries = R.ColorsUsed > 0 ? std::size_t(R.ColorsUsed) : PaletteSize;
    const std::uint32_t InfoSize = static_cast<std::uint32_t>(40 + Entries * 4);
    const std::uint32_t ImageSize = static_cast<std::uint32_t>(R.OutStride * R.Height);
    TBytes Out;
    Out.reserve(14 + InfoSize + ImageSize);
    Out.push_back('B');
    Out.push_back('M');
    PutLe32(Out, 14 + InfoSize + ImageSize);
    PutLe32(Out, 0);
    PutLe32(Out, 14 + InfoSize);
    PutLe32(Out, 40);
    PutLe32(Out, static_cast<std::uint32_t>(R.Width));
    // A positive height marks the rows as bottom-up, which is the order ReadPixels set.
    PutLe32(Out, static_cast<std::uint32_t>(R.Height));
    PutLe16(Out, 1);
    PutLe16(Out, 8);
    PutLe32(Out, 0);
    PutLe32(Out, ImageSize);
    for (int I = 0; I < 2; ++I) {
        PutLe32(Out, 0);
    }
    PutLe32(Out, static_cast<std::uint32_t>(R.ColorsUsed));
    PutLe32(Out, 0);
    Out.insert(Out.end(), R.Palette.begin(), R.Palette.begin() + Entries * 4);
    Out.insert(Out.end(), R.Indexes.begin(), R.Indexes.end());
    return Out;
}

// The entry nearest to entry From by squared distance, From itself left out.
int NearestOtherEntry(const TReduction& R, int From, int Entries) {
    auto Channel = [&](int I, int C) { return int(R.Palette[I * 4 + C]); };
    int Best = From == 0 ? 1 : 0, BestDistance = INT_MAX;
    for (int I = 0; I < Entries; ++I) {
        int Distance = 0;
        for (int C = 0; C < 3; ++C) {
            Distance += (Channel(I, C) - Channel(From, C)) * (Channel(I, C) - Channel(From, C));
        }
        if (I != From && Distance < BestDistance) {
            Best = I;
            BestDistance = Distance;
        }
    }
    return Best;
}

// Gives the key colour an entry of its own after a reduction. The entry is the one the key's
// pixels took when no other pixel took it, else the first entry no pixel takes, else the least
// taken one, whose pixels move to the entry nearest to it. Other entries of the key's colour (a
// reduced colour may land on it) step their blue by one, so the key marks only its own pixels.
void KeepKeyColor(TReduction& R, TColorRef Key) {
    const Byte Blue = GetBValue(Key), Green = GetGValue(Key), Red = GetRValue(Key);
    auto IsKey = [&](const Byte* P) { return P[0] == Blue && P[1] == Green && P[2] == Red; };
    // Counts only pixels of other colours, so an entry used by the key alone counts as free. The
    // test reads the source pixels, not the reduced ones, since different colours may share an
    // entry by now.
    std::array<std::int64_t, PaletteSize> Taken{};
    int KeyEntry = -1;
    for (int Y = 0; Y < R.Height; ++Y) {
        for (int X = 0; X < R.Width; ++X) {
            if (IsKey(R.Pixel(X, Y))) {
                KeyEntry = R.Index(X, Y);
            } else {
                ++Taken[R.Index(X, Y)];
            }
        }
    }
    int Entry = KeyEntry;
    if (Entry < 0 || Taken[Entry] > 0) {
        const auto Free = std::find(Taken.begin(), Taken.end(), 0);
        Entry = static_cast<int>((Free != Taken.end() ? Free : std::min_element(Taken.begin(), Taken.end())) -
                                 Taken.begin());
    }
    // Pixels need a new home only when all 256 entries are taken by other colours. The search must
    // run before SetEntry below, as it measures from the entry's old colour.
    const int Nearest = Taken[Entry] > 0 ? NearestOtherEntry(R, Entry, PaletteSize) : Entry;
    for (int Y = 0; Y < R.Height; ++Y) {
        for (int X = 0; X < R.Width; ++X) {
            Byte& Index = R.Index(X, Y);
            // One reduction may have spread the key over several entries, as ChannelCycle does;
            // here they are gathered into one.
            Index = static_cast<Byte>(IsKey(R.Pixel(X, Y)) ? Entry : Index == Entry ? Nearest : Index);
        }
    }
    R.SetEntry(Entry, Red, Green, Blue);
    // A table of 10 colours whose first free entry is 10 grows to 11, so that EightBitFile writes
    // the key's entry too.
    if (R.ColorsUsed > 0 && Entry >= R.ColorsUsed) {
        R.ColorsUsed = Entry + 1;
    }
    for (int I = 0; I < PaletteSize; ++I) {
        if (I != Entry && IsKey(&R.Palette[I * 4])) {
            // Blue goes up only from 0, where stepping down would wrap to 255.
            R.Palette[I * 4] = static_cast<Byte>(Blue == 0 ? 1 : Blue - 1);
        }
    }
}

TBytes Reduced(TBitmap& Bitmap, TColorReductionMethod Method, TColor KeyColor) {
    TReduction R = ReadPixels(Bitmap);
    switch (Method) {
    case crmHistogram:
        HistogramReduce(R);
        break;
    case crmMedianCut:
        MedianCutQuantize(R);
        break;
    case crmTrunc784:
        Trunc784(R);
        break;
    case crmTrunc666:
        Trunc666(R);
        break;
    case crmChannelCycle:
        ChannelCycle(R);
        break;
    case crmGrayscale:
        Grayscale(R);
        break;
    }
    // Runs after the reduction because it works on the finished indexes and palette.
    if (KeyColor != clNone) {
        KeepKeyColor(R, ColorToRGB(KeyColor));
    }
    return EightBitFile(R);
}

} // namespace

TOwnedPtr<TMemoryStream> BitmapToMemoryStream(TBitmap* Bitmap, TPixelFormat PixelFormat, TColorReductionMethod Method,
                                              TColor KeyColor) {
    if (!Bitmap) {
        throw EInvalidGraphic(u"Bitmap image is not valid");
    }
    TOwnedPtr<TMemoryStream> Stream(New<TMemoryStream>());
    // A bitmap already in the wanted format is saved as it stands, without reduction or key entry.
    // Grayscale is excluded so that an 8-bit picture is still turned grey. Method and KeyColor
    // take effect only in the pf8bit branch.
    if (PixelFormat == Bitmap->PixelFormat() && Method != crmGrayscale) {
        Bitmap->SaveToStream(*Stream);
    } else if (PixelFormat == pf1bit || PixelFormat == pf4bit || PixelFormat == pf24bit) {
        // The platform's own writer maps the colours to the depth, as a DIB read at it would.
        TOwnedPtr<TBitmap> Copy(New<TBitmap>());
        // The depth is changed on a copy, so the caller's bitmap keeps its own.
        Copy->Assign(Bitmap);
        Copy->SetPixelFormat(PixelFormat);
        Copy->SaveToStream(*Stream);
    } else if (PixelFormat == pf8bit) {
        Stream->WriteBuffer(Reduced(*Bitmap, Method, KeyColor));
    } else {
        throw EPxException(u"BitmapToMemoryStream: pixel format not implemented");
    }
    // Rewound so that the caller can read from the start, as ReduceBitmapColors does.
    Stream->SetPosition(0);
    return Stream;
}

TOwnedPtr<TMemoryStream> BitmapToMemoryStreamForColors(TBitmap* Bitmap, int Colors) {
    // Colors is rounded up to the next depth: 17 gives pf8bit, and that may hold up to 256
    // colours, not 17. Zero or less would give pf1bit; ReduceBitmapColors returns before that.
    const TPixelFormat Format = Colors <= 2 ? pf1bit : Colors <= 16 ? pf4bit : Colors <= 256 ? pf8bit : pf24bit;
    return BitmapToMemoryStream(Bitmap, Format, DefaultColorReduction);
}

void ReduceBitmapColors(TBitmap* Bitmap, int Colors) {
    if (!Bitmap || Colors <= 0) {
        return;
    }
    TOwnedPtr<TMemoryStream> Stream = BitmapToMemoryStreamForColors(Bitmap, Colors);
    Bitmap->LoadFromStream(*Stream);
}

int PixelFormatColorCount(TPixelFormat PixelFormat) {
    switch (PixelFormat) {
    case pf1bit:
        return 2;
    case pf4bit:
        return 16;
    case pf8bit:
        return 256;
    default:
        // Zero stands for a format without a count here, pf24bit included. Passed on to
        // ReduceBitmapColors, it leaves the bitmap unchanged.
        return 0;
    }
}

} // namespace kx
