// ByteOrder.h: little-endian numbers read from and appended to byte buffers, the order the picture
// file formats store them in.
#pragma once

#include "platform/rtl/Types.h"

#include <cstdint>

namespace kx {

inline std::uint16_t LeU16(const Byte* P) {
    return static_cast<std::uint16_t>(P[0] | (P[1] << 8));
}

inline std::uint32_t LeU32(const Byte* P) {
    return P[0] | (P[1] << 8) | (P[2] << 16) | (std::uint32_t(P[3]) << 24);
}

inline void PutLe16(TBytes& B, std::uint16_t V) {
    B.push_back(V & 0xFF);
    B.push_back(V >> 8);
}

inline void PutLe32(TBytes& B, std::uint32_t V) {
    for (int I = 0; I < 4; ++I) {
        B.push_back((V >> (8 * I)) & 0xFF);
    }
}

} // namespace kx
