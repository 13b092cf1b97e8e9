// GifLzwBench.cpp: LZW encoding and decoding of an 8-bit 4096 x 4096 picture of noise and
// gradients, next to giflib doing the same in memory. Throughput counts picture bytes (one per
// pixel). The fixture checks once that each side reads back what was written.
#include "imaging/PxGIFLzw.h"

#include "platform/classes/Stream.h"

#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace {

using namespace kx;

// Draws one square picture, encodes it with both codecs and decodes each result. EncodeLZW and
// DecodeLZW work on rows stored bottom-up in a bare LZW stream, while giflib takes the rows
// top-down and writes a whole GIF file through memory callbacks. The pictures and both encoded
// forms live in one shared TData, which the first call of Data builds and checks by a round trip
// before a timing loop starts. The timed loops call the same helpers as that check, so their
// buffer allocations and copies count in the figures.
constexpr int Side = 4096;

// Gradients crossed by bands of noise: long repeats and hard-to-compress stretches.
std::vector<Byte> MakePixels() {
    std::vector<Byte> Pixels(std::size_t(Side) * Side);
    // The seed is fixed and the standard defines this generator's sequence, so every run
    // compresses the same picture.
    std::mt19937 Random(42);
    for (int Y = 0; Y < Side; ++Y) {
        // Every third band of 64 rows carries noise, in alternate blocks of 128 columns. Row 200
        // gives 200 / 64 = 3 and 3 % 3 = 0, so it is noisy; row 100 gives 1 and stays pure
        // gradient.
        const bool NoisyBand = (Y / 64) % 3 == 0;
        for (int X = 0; X < Side; ++X) {
            const Byte Gradient = static_cast<Byte>((X / 16 + Y / 32) & 0xFF);
            Pixels[std::size_t(Y) * Side + X] =
                NoisyBand && (X / 128) % 2 == 0 ? static_cast<Byte>(Random() & 0xFF) : Gradient;
        }
    }
    return Pixels;
}

// The DIB is bottom-up: the picture's top row is stored last.
std::vector<Byte> BottomUp(const std::vector<Byte>& Pixels) {
    std::vector<Byte> Rows(Pixels.size());
    for (int Y = 0; Y < Side; ++Y) {
        // Row 0 lands at row 4095 and row 4095 at row 0.
        std::memcpy(&Rows[std::size_t(Side - 1 - Y) * Side], &Pixels[std::size_t(Y) * Side], Side);
    }
    return Rows;
}

// Read cursor over a borrowed vector, which must outlive the giflib handle reading from it.
struct TMemoryInput {
    const std::vector<Byte>* Bytes;
    std::size_t Position = 0;
};

int ReadMemory(GifFileType* File, GifByteType* Buffer, int Count) {
    auto* In = static_cast<TMemoryInput*>(File->UserData);
    // A request past the end is cut to what is left, down to 0, so giflib sees a short read rather
    // than bytes beyond the vector.
    const std::size_t N = std::min<std::size_t>(Count, In->Bytes->size() - In->Position);
    std::memcpy(Buffer, In->Bytes->data() + In->Position, N);
    In->Position += N;
    return static_cast<int>(N);
}

int WriteMemory(GifFileType* File, const GifByteType* Buffer, int Count) {
    auto* Out = static_cast<std::vector<Byte>*>(File->UserData);
    Out->insert(Out->end(), Buffer, Buffer + Count);
    // giflib compares this with the count it asked for, so a smaller value would signal a write
    // error.
    return Count;
}

std::vector<Byte> GiflibEncode(const std::vector<Byte>& Pixels) {
    std::vector<Byte> Gif;
    Gif.reserve(Pixels.size());
    int Error = 0;
    GifFileType* File = EGifOpen(&Gif, WriteMemory, &Error);
    // No colours are given because only the pixel indices are compared; 256 entries cover all
    // 8-bit values.
    ColorMapObject* Map = GifMakeMapObject(256, nullptr);
    EGifPutScreenDesc(File, Side, Side, 8, 0, Map);
    EGifPutImageDesc(File, 0, 0, Side, Side, false, nullptr);
    for (int Y = 0; Y < Side; ++Y) {
        EGifPutLine(File, const_cast<GifPixelType*>(&Pixels[std::size_t(Y) * Side]), Side);
    }
    // Closing writes the file's trailer and releases the handle, so it must come before Gif is
    // returned. giflib made its own copy of the map, which leaves Map to be freed here.
    EGifCloseFile(File, &Error);
    GifFreeMapObject(Map);
    return Gif;
}

std::vector<Byte> GiflibDecode(const std::vector<Byte>& Gif) {
    TMemoryInput In{&Gif};
    int Error = 0;
    GifFileType* File = DGifOpen(&In, ReadMemory, &Error);
    std::vector<Byte> Pixels;
    if (File && DGifSlurp(File) == GIF_OK && File->ImageCount > 0) {
        // RasterBits belongs to File, so the pixels are copied out before the close below. A
        // failed read leaves Pixels empty, which the comparison in TData rejects.
        Pixels.assign(File->SavedImages[0].RasterBits, File->SavedImages[0].RasterBits + std::size_t(Side) * Side);
    }
    DGifCloseFile(File, &Error);
    return Pixels;
}

TBytes OurEncode(const std::vector<Byte>& Rows) {
    TMemoryStream* Stream = New<TMemoryStream>();
    EncodeLZW(*Stream, TLzwImage{Side, Side, 8}, false, nullptr, Rows);
    // Copied out first, since the stream's memory goes with the stream.
    TBytes Data(static_cast<const Byte*>(Stream->Memory()),
                static_cast<const Byte*>(Stream->Memory()) + Stream->Size());
    Stream->Free();
    return Data;
}

std::vector<Byte> OurDecode(const TBytes& Data) {
    TBytesStream Stream;
    Stream.Create(Data);
    // Sized for the whole picture beforehand, because the decoder fills it in place.
    std::vector<Byte> Rows(std::size_t(Side) * Side);
    DecodeLZW(Stream, TLzwImage{Side, Side, 8}, false, nullptr, Rows, false);
    return Rows;
}

struct TData {
    // Members are initialised in the order declared: Rows needs Pixels, and the two encodings need
    // Rows and Pixels. Reordering them would encode vectors not yet built.
    std::vector<Byte> Pixels = MakePixels();
    std::vector<Byte> Rows = BottomUp(Pixels);
    TBytes Ours = OurEncode(Rows);
    std::vector<Byte> Theirs = GiflibEncode(Pixels);

    TData() {
        if (OurDecode(Ours) != Rows || GiflibDecode(Theirs) != Pixels) {
            std::fprintf(stderr, "a codec does not read back what it wrote\n");
            std::abort();
        }
        std::fprintf(stderr, "image data: ours %zu bytes, giflib file %zu bytes\n", Ours.size(), Theirs.size());
    }
};

const TData& Data() {
    static const TData D;
    return D;
}

void Finish(benchmark::State& State) {
    // One iteration counts 4096 * 4096 = 16,777,216 bytes in either direction, whatever the
    // encoded size, so encoding and decoding rates compare directly.
    State.SetBytesProcessed(State.iterations() * std::int64_t(Side) * Side);
}

void BM_KxEncode(benchmark::State& State) {
    // Fetched ahead of the loop, so that building and checking the fixture is not timed.
    const TData& D = Data();
    for (auto _ : State) {
        benchmark::DoNotOptimize(OurEncode(D.Rows));
    }
    Finish(State);
}

void BM_KxDecode(benchmark::State& State) {
    const TData& D = Data();
    for (auto _ : State) {
        benchmark::DoNotOptimize(OurDecode(D.Ours));
    }
    Finish(State);
}

void BM_GiflibEncode(benchmark::State& State) {
    const TData& D = Data();
    for (auto _ : State) {
        benchmark::DoNotOptimize(GiflibEncode(D.Pixels));
    }
    Finish(State);
}

void BM_GiflibDecode(benchmark::State& State) {
    const TData& D = Data();
    for (auto _ : State) {
        benchmark::DoNotOptimize(GiflibDecode(D.Theirs));
    }
    Finish(State);
}

BENCHMARK(BM_KxEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GiflibEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KxDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GiflibDecode)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
