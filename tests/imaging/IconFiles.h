// IconFiles.h: small icon files written byte by byte, each image one flat colour, so a test can
// tell from a pixel which image was chosen.
#pragma once

#include "platform/graphics/Color.h"
#include "platform/rtl/Types.h"

#include <vector>

namespace kx::test {

struct TIconImageSpec {
    int Size;        // width and height
    int BitCount;    // 1, 4 or 32
    int ColorCount;  // the directory's colour count
    TColorRef Color; // every pixel
};

inline void PutLE(TBytes& B, std::uint32_t V, int Bytes) {
    for (int I = 0; I < Bytes; ++I) {
        B.push_back(static_cast<Byte>(V >> (8 * I)));
    }
}

// A DIB icon image: header (height doubled), palette, colour rows, an all-opaque AND mask.
inline TBytes IconImage(const TIconImageSpec& Spec) {
    TBytes B;
    const int Colors = Spec.BitCount <= 8 ? 1 << Spec.BitCount : 0;
    const std::size_t Stride = (std::size_t(Spec.Size) * Spec.BitCount + 31) / 32 * 4;
    const std::size_t MaskStride = (std::size_t(Spec.Size) + 31) / 32 * 4;
    PutLE(B, 40, 4);
    PutLE(B, Spec.Size, 4);
    PutLE(B, Spec.Size * 2, 4);
    PutLE(B, 1, 2);
    PutLE(B, Spec.BitCount, 2);
    PutLE(B, 0, 4);
    PutLE(B, static_cast<std::uint32_t>((Stride + MaskStride) * Spec.Size), 4);
    PutLE(B, 0, 4);
    PutLE(B, 0, 4);
    PutLE(B, 0, 4);
    PutLE(B, 0, 4);
    // Palette: black everywhere but the last entry, which holds the colour.
    for (int I = 0; I < Colors; ++I) {
        const TColorRef C = I == Colors - 1 ? Spec.Color : 0;
        B.insert(B.end(), {GetBValue(C), GetGValue(C), GetRValue(C), 0});
    }
    for (int Y = 0; Y < Spec.Size; ++Y) {
        TBytes Row(Stride, 0);
        for (int X = 0; X < Spec.Size; ++X) {
            if (Spec.BitCount == 32) {
                Row[X * 4] = GetBValue(Spec.Color);
                Row[X * 4 + 1] = GetGValue(Spec.Color);
                Row[X * 4 + 2] = GetRValue(Spec.Color);
                Row[X * 4 + 3] = 255;
            } else {
                const std::size_t Bit = std::size_t(X) * Spec.BitCount;
                Row[Bit / 8] |= static_cast<Byte>((Colors - 1) << (8 - Spec.BitCount - Bit % 8));
            }
        }
        B.insert(B.end(), Row.begin(), Row.end());
    }
    B.insert(B.end(), MaskStride * Spec.Size, 0);
    return B;
}

// An icon (Type 1) or cursor (Type 2) file of the images in order.
inline TBytes IconFile(const std::vector<TIconImageSpec>& Specs, int Type = 1) {
    TBytes B;
    PutLE(B, 0, 2);
    PutLE(B, Type, 2);
    PutLE(B, static_cast<std::uint32_t>(Specs.size()), 2);
    std::vector<TBytes> Images;
    std::uint32_t Offset = static_cast<std::uint32_t>(6 + 16 * Specs.size());
    for (const TIconImageSpec& Spec : Specs) {
        Images.push_back(IconImage(Spec));
        B.push_back(static_cast<Byte>(Spec.Size));
        B.push_back(static_cast<Byte>(Spec.Size));
        PutLE(B, Spec.ColorCount, 2);
        PutLE(B, Type == 2 ? 0 : 1, 2);
        PutLE(B, Type == 2 ? 0 : Spec.BitCount, 2);
        PutLE(B, static_cast<std::uint32_t>(Images.back().size()), 4);
        PutLE(B, Offset, 4);
        Offset += static_cast<std::uint32_t>(Images.back().size());
    }
    for (const TBytes& Image : Images) {
        B.insert(B.end(), Image.begin(), Image.end());
    }
    return B;
}

} // namespace kx::test
