// ImagingTestSupport.h: what the imaging tests share: the platform started once, pictures painted
// pixel by pixel, files for outside readers, and an 8-bit BMP taken apart.
#pragma once

#include "platform/classes/Stream.h"
#include "platform/graphics/Graphics.h"
#include "platform/ui/PlatformInit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace kx::test {

template <class T> using TOwned = TOwnedPtr<T>;

class ImagingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static const bool Started = [] {
            InitPlatform();
            return true;
        }();
        (void)Started;
    }
};

// A 24-bit picture whose pixel (X, Y) is Color(X, Y) as 0xBBGGRR.
inline TOwned<TBitmap> Picture(int W, int H, const std::function<TColorRef(int, int)>& Color,
                               TPixelFormat Format = pf24bit) {
    TOwned<TBitmap> Bmp(New<TBitmap>());
    Bmp->SetPixelFormat(Format);
    Bmp->SetSize(W, H);
    for (int Y = 0; Y < H; ++Y) {
        std::uint32_t* Row = Bmp->ScanLine(Y);
        for (int X = 0; X < W; ++X) {
            const TColorRef C = Color(X, Y);
            Row[X] = 0xFF000000u | (GetRValue(C) << 16) | (GetGValue(C) << 8) | GetBValue(C);
        }
    }
    return Bmp;
}

inline TColorRef PixelOf(TBitmap& Bmp, int X, int Y) {
    return static_cast<TColorRef>(Bmp.Canvas()->Pixel(X, Y));
}

inline std::string TempPath(const std::string& Name) {
    return ::testing::TempDir() + "kx_imaging_" + Name;
}

inline void WriteFile(const std::string& Path, const TBytes& Bytes) {
    std::ofstream Out(Path, std::ios::binary);
    Out.write(reinterpret_cast<const char*>(Bytes.data()), static_cast<std::streamsize>(Bytes.size()));
}

inline bool HaveTool(const std::string& Command) {
    return std::system((Command + " > /dev/null 2>&1").c_str()) == 0;
}

// What a command writes on its standard output.
inline std::string CommandOutput(const std::string& Command) {
    std::string Out;
    if (FILE* Pipe = popen(Command.c_str(), "r")) {
        char Buffer[4096];
        for (std::size_t N; (N = fread(Buffer, 1, sizeof Buffer, Pipe)) > 0;) {
            Out.append(Buffer, N);
        }
        pclose(Pipe);
    }
    return Out;
}

inline TBytes StreamBytes(TStream& Stream) {
    TBytes Bytes(static_cast<std::size_t>(Stream.Size()));
    Stream.SetPosition(0);
    if (!Bytes.empty()) {
        Stream.ReadBuffer(Bytes.data(), static_cast<Int64>(Bytes.size()));
    }
    return Bytes;
}

// An 8-bit BMP as written by the colour reduction: palette and top-down indexes.
struct TBmp8 {
    int Width = 0, Height = 0, BitCount = 0;
    std::uint32_t FileSize = 0, ColorsUsed = 0, DataOffset = 0;
    std::vector<TColorRef> Palette;
    std::vector<Byte> Indexes; // the picture's top row first
    TColorRef At(int X, int Y) const { return Palette[Indexes[std::size_t(Y) * Width + X]]; }
};

inline TBmp8 ParseBmp8(const TBytes& B) {
    auto U32 = [&](std::size_t P) { return B[P] | B[P + 1] << 8 | B[P + 2] << 16 | std::uint32_t(B[P + 3]) << 24; };
    TBmp8 Bmp;
    Bmp.FileSize = U32(2);
    Bmp.Width = static_cast<int>(U32(18));
    Bmp.Height = static_cast<int>(U32(22));
    Bmp.BitCount = B[28];
    Bmp.ColorsUsed = U32(46);
    if (Bmp.BitCount != 8) {
        return Bmp;
    }
    // The table holds ColorsUsed entries when that is set; the rest of the 256 read as black.
    const int Entries = Bmp.ColorsUsed ? static_cast<int>(Bmp.ColorsUsed) : 256;
    Bmp.Palette.assign(256, 0);
    for (int I = 0; I < Entries; ++I) {
        const std::size_t P = 54 + std::size_t(I) * 4;
        Bmp.Palette[I] = RGB(B[P + 2], B[P + 1], B[P]);
    }
    Bmp.DataOffset = U32(10);
    const std::size_t Stride = (std::size_t(Bmp.Width) + 3) / 4 * 4, Bits = U32(10);
    for (int Y = 0; Y < Bmp.Height; ++Y) {
        const std::size_t Row = Bits + std::size_t(Bmp.Height - 1 - Y) * Stride;
        Bmp.Indexes.insert(Bmp.Indexes.end(), B.begin() + Row, B.begin() + Row + Bmp.Width);
    }
    return Bmp;
}

} // namespace kx::test
