// LzwInput.h: the layout of an LZW fuzz input, shared by the target and the tests that replay the
// broken files: byte 0 width - 1, byte 1 height - 1, byte 2 flags (bits 0-1: 1, 4, 8 or 8 bits per
// pixel; bit 2 interlaced; bits 3-5 unused, once the frame's bits per pixel; bit 6 tolerate damage), then
// the image data from its minimum code size byte on.
#pragma once

#include "imaging/PxGIFLzw.h"

#include <cstddef>
#include <cstdint>

namespace kx::fuzz {

struct TLzwInput {
    TLzwImage Image;
    bool Interlaced = false;
    bool Tolerate = false;
    const std::uint8_t* Data = nullptr;
    std::size_t Size = 0;
};

inline bool ParseLzwInput(const std::uint8_t* Bytes, std::size_t Size, TLzwInput& Input) {
    if (Size < 3) {
        return false;
    }
    static constexpr int Bits[4] = {1, 4, 8, 8};
    Input.Image = TLzwImage{Bytes[0] + 1, Bytes[1] + 1, Bits[Bytes[2] & 3]};
    Input.Interlaced = (Bytes[2] & 4) != 0;
    Input.Tolerate = (Bytes[2] & 0x40) != 0;
    Input.Data = Bytes + 3;
    Input.Size = Size - 3;
    return true;
}

} // namespace kx::fuzz
