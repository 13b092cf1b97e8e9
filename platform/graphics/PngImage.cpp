// PngImage.cpp: TPngImage over libpng's simplified interface (whole images in memory).
#include "platform/graphics/PngImage.h"

#include "platform/classes/Stream.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/GraphicsInternal.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Unicode.h"

#include <png.h>

#include <cstring>

namespace kx {

namespace {

[[noreturn]] void PngError(const char* Detail) {
    throw EInvalidGraphic(u"PNG image is not valid: " + Utf8ToUtf16(Detail));
}

// Deflate packs at most 1,032 bytes into one, and a 1-bit grey row holds 8 pixels a byte: no PNG
// file describes more pixels than this per byte of it.
constexpr std::int64_t PngMaxPixelsPerByte = 8 * 1032;

// Frees libpng's reading state however decoding ends (freeing twice is harmless).
class TPngImageGuard {
public:
    explicit TPngImageGuard(png_image& Image) : FImage(Image) {}
    ~TPngImageGuard() { png_image_free(&FImage); }
    TPngImageGuard(const TPngImageGuard&) = delete;
    TPngImageGuard& operator=(const TPngImageGuard&) = delete;

private:
    // A reference, so the image must outlive the guard: DecodePng declares Image first, and locals
    // are destroyed in reverse order.
    png_image& FImage;
};

// The reader allocates a chunk's declared length before it reads the chunk, so a few bytes that
// declare a 2 GB chunk cost 2 GB. The whole file is in memory: every chunk up to IEND must fit in it.
void CheckPngChunksFit(const Byte* Data, std::size_t Size) {
    constexpr std::size_t SignatureSize = 8, ChunkFrameSize = 12; // length, type, CRC
    // At is the offset of a chunk's length field. With 40 bytes of data the first chunk has 40 - 8
    // - 12 = 20 bytes of room; a length of 13 moves At to 33, where another 12 no longer fit and
    // the loop ends.
    std::size_t At = SignatureSize;
    while (Size >= At + ChunkFrameSize) {
        const std::uint32_t Length = std::uint32_t(Data[At]) << 24 | std::uint32_t(Data[At + 1]) << 16 |
                                     std::uint32_t(Data[At + 2]) << 8 | Data[At + 3];
        // Compared by subtraction because adding a length near 4 GB to At could wrap a 32-bit
        // size. The loop condition keeps the difference from going below zero.
        if (Length > Size - At - ChunkFrameSize) {
            PngError("a chunk runs past the end of the data");
        }
        // Bytes after IEND are not examined. Data that ends without an IEND also returns normally,
        // and libpng is left to judge it.
        if (std::memcmp(Data + At + 4, "IEND", 4) == 0) {
            return;
        }
        At += ChunkFrameSize + Length;
    }
}

} // namespace

cairo_surface_t* DecodePng(const Byte* Data, std::size_t Size) {
    png_image Image;
    // libpng requires a zeroed structure with its version set. Zeroing also lets the guard run
    // when the chunk check throws, before libpng has allocated anything.
    std::memset(&Image, 0, sizeof(Image));
    Image.version = PNG_IMAGE_VERSION;
    TPngImageGuard Guard(Image);
    CheckPngChunksFit(Data, Size);
    if (!png_image_begin_read_from_memory(&Image, Data, Size)) {
        PngError(Image.message);
    }
    // Asks for 8-bit B, G, R, A whatever the file's colour type. It has to follow the header read,
    // which fills in format itself, and precede the final read, which converts to it.
    Image.format = PNG_FORMAT_BGRA;
    // Comes before the pixel buffer is allocated and the sizes are narrowed to int, since both
    // depend on a bounded width and height.
    CheckPictureSize(Image.width, Image.height, Size, PngMaxPixelsPerByte, u"PNG image is not valid: bad size");
    std::vector<Byte> Pixels(PNG_IMAGE_SIZE(Image));
    // Row stride 0 means tightly packed rows, hence the offset Y * W * 4 below.
    if (!png_image_finish_read(&Image, nullptr, Pixels.data(), 0, nullptr)) {
        PngError(Image.message);
    }
    const int W = static_cast<int>(Image.width), H = static_cast<int>(Image.height);
    cairo_surface_t* Surface = NewImageSurface(CAIRO_FORMAT_ARGB32, W, H);
    TPixelView View(Surface);
    for (int Y = 0; Y < H; ++Y) {
        const Byte* Src = Pixels.data() + std::size_t(Y) * W * 4;
        for (int X = 0; X < W; ++X) {
            // Bytes 00 00 FF 80 become 0x80FF0000, which premultiplies to 0x80800000. Alpha is
            // widened before its shift because 0x80 << 24 does not fit a signed int.
            const std::uint32_t P =
                Src[X * 4] | (Src[X * 4 + 1] << 8) | (Src[X * 4 + 2] << 16) | (std::uint32_t(Src[X * 4 + 3]) << 24);
            View.At(X, Y) = Premultiply(P);
        }
    }
    View.Dirty();
    return Surface;
}

// PNG stores straight alpha, so the pixels are unpremultiplied into a copy. libpng is then called
// twice with the same input: without a buffer to learn the size, then to write the file.
TBytes EncodePng(cairo_surface_t* Surface) {
    TPixelView View(Surface);
    if (!View.Valid()) {
        throw EInvalidGraphic(u"PNG image is empty");
    }
    const int W = View.Width(), H = View.Height();
    std::vector<Byte> Pixels(std::size_t(W) * H * 4);
    for (int Y = 0; Y < H; ++Y) {
        for (int X = 0; X < W; ++X) {
            // The top byte of a pixel without alpha has no defined value, so it is forced to 255.
            // Copying the word gives B, G, R, A order on a little-endian machine.
            const std::uint32_t P = View.HasAlpha() ? Unpremultiply(View.At(X, Y)) : (View.At(X, Y) | 0xFF000000u);
            std::memcpy(Pixels.data() + (std::size_t(Y) * W + X) * 4, &P, 4);
        }
    }
    png_image Image;
    std::memset(&Image, 0, sizeof(Image));
    Image.version = PNG_IMAGE_VERSION;
    Image.width = static_cast<png_uint_32>(W);
    Image.height = static_cast<png_uint_32>(H);
    Image.format = View.HasAlpha() ? PNG_FORMAT_BGRA : PNG_FORMAT_BGRA;
    png_alloc_size_t Size = 0;
    if (!png_image_write_to_memory(&Image, nullptr, &Size, 0, Pixels.data(), 0, nullptr)) {
        throw EInvalidGraphic(u"PNG encoding error: " + Utf8ToUtf16(Image.message));
    }
    TBytes Out(Size);
    if (!png_image_write_to_memory(&Image, Out.data(), &Size, 0, Pixels.data(), 0, nullptr)) {
        throw EInvalidGraphic(u"PNG encoding error: " + Utf8ToUtf16(Image.message));
    }
    // The second call sets Size to the bytes actually written.
    Out.resize(Size);
    return Out;
}

const TClassRef& TPngImage::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TPngImage>(u"TPngImage", &TGraphic::StaticClass());
    return Ref;
}

TPngImage::TPngImage() : FBitmap(New<TBitmap>()) {
    FBitmap->SetPixelFormat(pf32bit);
    FBitmap->SetAlphaFormat(afDefined);
    // Hooked up last, so choosing the formats above does not reach BitmapChanged.
    FBitmap->OnChange = TNotifyEvent(this, &TPngImage::BitmapChanged);
}

TPngImage::~TPngImage() = default;

void TPngImage::Destroy() {
    TGraphic::Destroy();
}

// SetSize, Assign and LoadFromStream rely on this to announce their changes; they do not call
// Changed for the bitmap themselves.
void TPngImage::BitmapChanged(TObject*) {
    Changed(this);
}

void TPngImage::SetSize(int AWidth, int AHeight) {
    FBitmap->SetSize(AWidth, AHeight);
}

void TPngImage::Assign(const TPersistent* Source) {
    if (const auto* Png = dynamic_cast<const TPngImage*>(Source)) {
        FBitmap->Assign(Png->FBitmap.get());
        // Copied after the pixels, so a handler run by the bitmap's change still sees the old
        // level.
        FCompressionLevel = Png->FCompressionLevel;
        return;
    }
    // Bitmaps are graphics too, so they are excluded here to reach the branch below. A null Source
    // fails each cast and ends in the base class.
    if (const auto* Graphic = dynamic_cast<const TGraphic*>(Source); Graphic && !dynamic_cast<const TBitmap*>(Source)) {
        TGraphic::Assign(Source);
        return;
    }
    if (const auto* Bmp = dynamic_cast<const TBitmap*>(Source)) {
        FBitmap->Assign(Bmp);
        FBitmap->SetPixelFormat(pf32bit);
        if (Bmp->PixelFormat() != pf32bit || Bmp->AlphaFormat() == afIgnored) {
            FBitmap->SetAlphaFormat(afDefined); // opaque pixels read the same with alpha
        }
        return;
    }
    TGraphic::Assign(Source);
}

void TPngImage::AssignTo(TPersistent* Dest) const {
    if (auto* Bmp = dynamic_cast<TBitmap*>(Dest)) {
        Bmp->Assign(FBitmap.get());
        return;
    }
    TGraphic::AssignTo(Dest);
}

// Decodes completely before touching FBitmap: on an error the stream returns to where it began and
// the old picture stays.
void TPngImage::LoadFromStream(TStream& Stream) {
    const Int64 Start = Stream.Position();
    const TBytes Data = ReadRest(Stream);
    cairo_surface_t* Surface = nullptr;
    try {
        Surface = DecodePng(Data.data(), Data.size());
    } catch (...) {
        Stream.SetPosition(Start);
        throw;
    }
    TOwnedPtr<TBitmap> Loaded(New<TBitmap>());
    Loaded->SetPixelFormat(pf32bit);
    Loaded->SetAlphaFormat(afDefined);
    TakeDecodedSurface(*Loaded, Surface);
    // Assigning into FBitmap rather than replacing it keeps pointers obtained from Bitmap() valid.
    FBitmap->Assign(Loaded.get());
}

void TPngImage::SaveToStream(TStream& Stream) {
    // Encoded afresh on each save, and before the write, so a failed encoding puts nothing in the
    // stream.
    Stream.WriteBuffer(EncodePng(FBitmap->Surface()));
}

void TPngImage::Draw(TCanvas& ACanvas, const TRect& R) {
    if (Empty()) {
        return;
    }
    TBlendFunction Blend;
    Blend.AlphaFormat = AC_SRC_ALPHA;
    AlphaBlend(&ACanvas, R.Left, R.Top, R.Width(), R.Height(), FBitmap->Canvas(), 0, 0, Width(), Height(), Blend);
}

void TPngImage::DrawTransparent(TCanvas& ACanvas, const TRect& R, Byte Opacity) {
    if (Empty()) {
        return;
    }
    TBlendFunction Blend;
    Blend.AlphaFormat = AC_SRC_ALPHA;
    // Scales each pixel's own alpha: opacity 128 on a pixel of alpha 128 gives about 64.
    Blend.SourceConstantAlpha = Opacity;
    AlphaBlend(&ACanvas, R.Left, R.Top, R.Width(), R.Height(), FBitmap->Canvas(), 0, 0, Width(), Height(), Blend);
}

} // namespace kx
