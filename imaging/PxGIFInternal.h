// PxGIFInternal.h: the shared data behind GIF pictures and frames, and the reader and writer that
// PxGIFRead.cpp and PxGIFWrite.cpp implement.
#pragma once

#include "imaging/PxGIF.h"

namespace kx {

// Global data of a picture; pictures that copy each other share it until one changes it.
struct TGIFData {
    std::vector<String> Comment;
    Byte AspectRatio = 0;
    Byte BitsPerPixel = 0;
    Byte ColorResBits = 0;
    TGIFColorTable ColorMap;
};

// A frame's encoded image; frames that copy each other share it.
struct TGIFItem {
    TBytes ImageData; // LZW minimum code size, data sub-blocks, terminator
    int Width = 0;
    int Height = 0;
    Byte PackedFields = 0;
    Byte BitsPerPixel = 8;
    TGIFColorTable ColorMap; // the global table's copy when the frame has none of its own
};

[[noreturn]] void GIFError(const char16_t* Message);
// The smallest n from 1 with 2^n >= Count.
int ColorCountToBits(int Count);
TPixelFormat ColorCountToPixelFormat(int Count);

class TByteReader;

struct TGIFReader {
    static void Read(TPxGIFImage& Image, const Byte* Data, std::size_t Size);
    static void LoadFrame(TByteReader& R, TPxGIFImage& Image, TPxGIFFrame& Frame, const TGIFData& Global, int ScreenW,
                          int ScreenH);
};

struct TGIFWriter {
    static TBytes Write(TPxGIFImage& Image);
};

} // namespace kx
