// PxColorReductionInternal.h: what the colour reduction sources share: the 24-bit pixels a
// reduction reads and the index rows and colour table it writes. Only imaging/ includes it.
#pragma once

#include "platform/rtl/Types.h"

#include <array>
#include <cstddef>
#include <vector>

namespace kx {

constexpr int PaletteSize = 256;

// 24-bit pixels in (rows in stored order, bottom-up), index bytes and colour table out.
struct TReduction {
    int Width = 0;
    int Height = 0;
    std::size_t InStride = 0;
    std::size_t OutStride = 0;
    std::vector<Byte> Pixels;  // 24-bit rows in stored order
    std::vector<Byte> Indexes; // 8-bit rows in stored order, zero-filled
    std::array<Byte, PaletteSize * 4> Palette{};
    int ColorsUsed = 0;

    const Byte* Pixel(int X, int Y) const { return Pixels.data() + std::size_t(Y) * InStride + std::size_t(X) * 3; }
    Byte& Index(int X, int Y) { return Indexes[std::size_t(Y) * OutStride + X]; }
    void SetEntry(int I, int R, int G, int B) {
        Palette[I * 4] = static_cast<Byte>(B);
        Palette[I * 4 + 1] = static_cast<Byte>(G);
        Palette[I * 4 + 2] = static_cast<Byte>(R);
        Palette[I * 4 + 3] = 0;
    }
};

// The two reductions that adapt the palette to the picture (PxColorQuantize.cpp).
void HistogramReduce(TReduction& R);
void MedianCutQuantize(TReduction& R);

} // namespace kx
