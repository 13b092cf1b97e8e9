// JpegImage.cpp: TJPEGImage over libjpeg. libjpeg reports errors through a callback that must not
// return; ours jumps back to the step that called libjpeg, and its caller raises
// "JPEG error #<code>"; libjpeg's state is released by its holder.
#include "platform/graphics/JpegImage.h"

#include "platform/classes/Stream.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/GraphicsInternal.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <jerror.h>
#include <jpeglib.h>

namespace kx {

namespace {

struct TJpegErrorManager {
    jpeg_error_mgr Public;
    std::jmp_buf Jump;
};

void JpegErrorExit(j_common_ptr Info) {
    auto* Manager = reinterpret_cast<TJpegErrorManager*>(Info->err);
    std::longjmp(Manager->Jump, 1);
}

void JpegSilence(j_common_ptr, int) {}

String JpegErrorText(int Code) {
    return u"JPEG error #" + IntToStr(Code);
}

[[noreturn]] void JpegError(int Code) {
    throw EInvalidGraphic(JpegErrorText(Code));
}

// A JPEG holds at least one bit per 8 x 8 block of its first scan, and a blank picture in practice
// a few: 4,096 pixels per byte is far above any real file and stops a few hundred bytes from
// claiming a picture that takes seconds to decode.
constexpr std::int64_t JpegMaxPixelsPerByte = 4096;

void SetUpErrors(j_common_ptr Info, TJpegErrorManager& Err) {
    Info->err = jpeg_std_error(&Err.Public);
    Err.Public.error_exit = JpegErrorExit;
    Err.Public.emit_message = JpegSilence;
}

// libjpeg's state and the jump point its errors return to. The steps that call libjpeg are plain
// functions whose locals have no destructors, because longjmp skips destructors; they return false
// on a libjpeg error, with its code in Err.Public.msg_code. The holder releases libjpeg's memory.
struct TJpegDecoder {
    jpeg_decompress_struct Info;
    TJpegErrorManager Err;
    bool Created = false;

    TJpegDecoder() = default;
    TJpegDecoder(const TJpegDecoder&) = delete;
    TJpegDecoder& operator=(const TJpegDecoder&) = delete;
    ~TJpegDecoder() {
        if (Created) {
            jpeg_destroy_decompress(&Info);
        }
    }
};

// Reads the header and works out the output size (RGB, unscaled).
bool ReadJpegHeader(TJpegDecoder& D, const TBytes& Data) {
    SetUpErrors(reinterpret_cast<j_common_ptr>(&D.Info), D.Err);
    if (setjmp(D.Err.Jump)) {
        return false;
    }
    jpeg_create_decompress(&D.Info);
    D.Created = true;
    jpeg_mem_src(&D.Info, Data.data(), static_cast<unsigned long>(Data.size()));
    jpeg_read_header(&D.Info, TRUE);
    D.Info.out_color_space = JCS_RGB;
    jpeg_calc_output_dimensions(&D.Info);
    return true;
}

// Decodes every row into Pixels (RGB24 words, Stride bytes per row, output_height rows). The row
// buffer comes from libjpeg's own pool, which jpeg_destroy_decompress frees.
bool ReadJpegPixels(TJpegDecoder& D, unsigned char* Pixels, int Stride) {
    if (setjmp(D.Err.Jump)) {
        return false;
    }
    jpeg_start_decompress(&D.Info);
    JSAMPARRAY Row = (*D.Info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&D.Info), JPOOL_IMAGE,
                                                 D.Info.output_width * D.Info.output_components, 1);
    while (D.Info.output_scanline < D.Info.output_height) {
        auto* Out = reinterpret_cast<std::uint32_t*>(Pixels + std::ptrdiff_t(D.Info.output_scanline) * Stride);
        jpeg_read_scanlines(&D.Info, Row, 1);
        for (JDIMENSION X = 0; X < D.Info.output_width; ++X) {
            const JSAMPLE* P = Row[0] + X * 3;
            Out[X] = 0xFF000000u | (std::uint32_t(P[0]) << 16) | (std::uint32_t(P[1]) << 8) | P[2];
        }
    }
    jpeg_finish_decompress(&D.Info);
    return true;
}

// Decodes Data into a new RGB24 surface; raises EInvalidGraphic ("JPEG error #<code>") when
// libjpeg fails or the picture is too large for a surface or for its data.
cairo_surface_t* DecodeJpeg(const TBytes& Data, bool& Grayscale) {
    TJpegDecoder D;
    if (!ReadJpegHeader(D, Data)) {
        JpegError(D.Err.Public.msg_code);
    }
    const std::int64_t W = D.Info.output_width, H = D.Info.output_height;
    CheckPictureSize(W, H, Data.size(), JpegMaxPixelsPerByte, JpegErrorText(JERR_IMAGE_TOO_BIG));
    cairo_surface_t* Surface = NewImageSurface(CAIRO_FORMAT_RGB24, static_cast<int>(W), static_cast<int>(H));
    cairo_surface_flush(Surface);
    if (!ReadJpegPixels(D, cairo_image_surface_get_data(Surface), cairo_image_surface_get_stride(Surface))) {
        cairo_surface_destroy(Surface);
        JpegError(D.Err.Public.msg_code);
    }
    cairo_surface_mark_dirty(Surface);
    Grayscale = D.Info.jpeg_color_space == JCS_GRAYSCALE;
    return Surface;
}

// libjpeg's compression state; as TJpegDecoder.
struct TJpegEncoder {
    jpeg_compress_struct Info;
    TJpegErrorManager Err;
    unsigned char* Buffer = nullptr; // jpeg_mem_dest's output, malloc'ed by libjpeg
    unsigned long Size = 0;
    bool Created = false;

    TJpegEncoder() = default;
    TJpegEncoder(const TJpegEncoder&) = delete;
    TJpegEncoder& operator=(const TJpegEncoder&) = delete;
    ~TJpegEncoder() {
        if (Created) {
            jpeg_destroy_compress(&Info);
        }
        std::free(Buffer);
    }
};

struct TJpegSettings {
    int Quality;
    bool Grayscale;
    bool Progressive;
};

// Compresses Pixels (Width x Height words of Stride bytes per row, premultiplied when Alpha).
bool WriteJpeg(TJpegEncoder& E, const unsigned char* Pixels, int Width, int Height, int Stride, bool Alpha,
               const TJpegSettings& Settings) {
    SetUpErrors(reinterpret_cast<j_common_ptr>(&E.Info), E.Err);
    if (setjmp(E.Err.Jump)) {
        return false;
    }
    jpeg_create_compress(&E.Info);
    E.Created = true;
    jpeg_mem_dest(&E.Info, &E.Buffer, &E.Size);
    E.Info.image_width = static_cast<JDIMENSION>(Width);
    E.Info.image_height = static_cast<JDIMENSION>(Height);
    E.Info.input_components = 3;
    E.Info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&E.Info);
    jpeg_set_quality(&E.Info, Settings.Quality, TRUE);
    if (Settings.Grayscale) {
        jpeg_set_colorspace(&E.Info, JCS_GRAYSCALE);
    }
    if (Settings.Progressive) {
        jpeg_simple_progression(&E.Info);
    }
    jpeg_start_compress(&E.Info, TRUE);
    JSAMPARRAY Row = (*E.Info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&E.Info), JPOOL_IMAGE,
                                                 static_cast<JDIMENSION>(Width) * 3, 1);
    while (E.Info.next_scanline < E.Info.image_height) {
        const auto* In = reinterpret_cast<const std::uint32_t*>(Pixels + std::ptrdiff_t(E.Info.next_scanline) * Stride);
        for (int X = 0; X < Width; ++X) {
            const std::uint32_t P = Alpha ? Unpremultiply(In[X]) : In[X];
            Row[0][X * 3] = (P >> 16) & 0xFF;
            Row[0][X * 3 + 1] = (P >> 8) & 0xFF;
            Row[0][X * 3 + 2] = P & 0xFF;
        }
        jpeg_write_scanlines(&E.Info, Row, 1);
    }
    jpeg_finish_compress(&E.Info);
    return true;
}

TBytes EncodeJpeg(cairo_surface_t* Surface, const TJpegSettings& Settings) {
    cairo_surface_flush(Surface);
    TJpegEncoder E;
    if (!WriteJpeg(E, cairo_image_surface_get_data(Surface), cairo_image_surface_get_width(Surface),
                   cairo_image_surface_get_height(Surface), cairo_image_surface_get_stride(Surface),
                   cairo_image_surface_get_format(Surface) == CAIRO_FORMAT_ARGB32, Settings)) {
        JpegError(E.Err.Public.msg_code);
    }
    return TBytes(E.Buffer, E.Buffer + E.Size);
}

} // namespace

const TClassRef& TJPEGImage::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TJPEGImage>(u"TJPEGImage", &TGraphic::StaticClass());
    return Ref;
}

TJPEGImage::TJPEGImage() : FBitmap(New<TBitmap>()) {
    FBitmap->SetPixelFormat(pf24bit);
    FBitmap->OnChange = TNotifyEvent(this, &TJPEGImage::BitmapChanged);
}

TJPEGImage::~TJPEGImage() = default;

void TJPEGImage::BitmapChanged(TObject*) {
    if (!FLoading) {
        FData.clear();
    }
    Changed(this);
}

void TJPEGImage::SetSize(int AWidth, int AHeight) {
    FBitmap->SetSize(AWidth, AHeight);
}

void TJPEGImage::SetCompressionQuality(int Value) {
    Value = std::clamp(Value, 1, 100);
    if (Value == FQuality) {
        return;
    }
    FQuality = Value;
    FData.clear();
}

void TJPEGImage::SetGrayscale(bool Value) {
    if (Value == FGrayscale) {
        return;
    }
    FGrayscale = Value;
    FData.clear();
    Changed(this);
}

void TJPEGImage::Assign(const TPersistent* Source) {
    if (const auto* Jpeg = dynamic_cast<const TJPEGImage*>(Source)) {
        FLoading = true;
        FBitmap->Assign(Jpeg->FBitmap.get());
        FLoading = false;
        FData = Jpeg->FData;
        FQuality = Jpeg->FQuality;
        FGrayscale = Jpeg->FGrayscale;
        FProgressive = Jpeg->FProgressive;
        Changed(this);
        return;
    }
    if (const auto* Bmp = dynamic_cast<const TBitmap*>(Source)) {
        FBitmap->Assign(Bmp);
        FBitmap->SetPixelFormat(pf24bit);
        return;
    }
    TGraphic::Assign(Source);
}

void TJPEGImage::AssignTo(TPersistent* Dest) const {
    if (auto* Bmp = dynamic_cast<TBitmap*>(Dest)) {
        Bmp->Assign(FBitmap.get());
        return;
    }
    TGraphic::AssignTo(Dest);
}

void TJPEGImage::LoadFromStream(TStream& Stream) {
    const Int64 Start = Stream.Position();
    TBytes Data = ReadRest(Stream);
    cairo_surface_t* Surface = nullptr;
    bool Gray = false;
    try {
        if (Data.size() < 2) {
            JpegError(JERR_INPUT_EMPTY);
        }
        Surface = DecodeJpeg(Data, Gray);
    } catch (...) {
        Stream.SetPosition(Start);
        throw;
    }
    TOwnedPtr<TBitmap> Loaded(New<TBitmap>());
    Loaded->SetPixelFormat(pf24bit);
    TakeDecodedSurface(*Loaded, Surface);
    FLoading = true;
    FBitmap->Assign(Loaded.get());
    FLoading = false;
    FData = std::move(Data);
    FGrayscale = Gray;
    Changed(this);
}

void TJPEGImage::SaveToStream(TStream& Stream) {
    if (FData.empty()) {
        if (Empty()) {
            throw EInvalidGraphicOperation(u"Cannot save an empty JPEG image");
        }
        FData = EncodeJpeg(FBitmap->Surface(), {FQuality, FGrayscale, FProgressive});
    }
    Stream.WriteBuffer(FData);
}

void TJPEGImage::Draw(TCanvas& ACanvas, const TRect& R) {
    if (Empty()) {
        return;
    }
    StretchBlt(&ACanvas, R.Left, R.Top, R.Width(), R.Height(), FBitmap->Canvas(), 0, 0, Width(), Height(), SRCCOPY);
}

} // namespace kx
