// JpegImage.cpp: TJPEGImage over libjpeg. libjpeg reports errors through a callback that must not
// return; ours jumps back to the calling routine, which then raises "JPEG error #<code>" after
// libjpeg's state is released.
#include "platform/graphics/JpegImage.h"

#include "platform/classes/Stream.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/GraphicsInternal.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Unicode.h"

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>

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

[[noreturn]] void JpegError(int Code) {
    throw EInvalidGraphic(u"JPEG error #" + Utf8ToUtf16(std::to_string(Code)));
}

// Decodes Data into a new RGB24 surface; false with Code set when libjpeg failed.
bool Decode(const TBytes& Data, cairo_surface_t*& Surface, bool& Grayscale, int& Code) {
    jpeg_decompress_struct Info;
    TJpegErrorManager Err;
    Info.err = jpeg_std_error(&Err.Public);
    Err.Public.error_exit = JpegErrorExit;
    Err.Public.emit_message = JpegSilence;
    Surface = nullptr;
    if (setjmp(Err.Jump)) {
        Code = Err.Public.msg_code;
        jpeg_destroy_decompress(&Info);
        if (Surface) {
            cairo_surface_destroy(Surface);
            Surface = nullptr;
        }
        return false;
    }
    jpeg_create_decompress(&Info);
    jpeg_mem_src(&Info, Data.data(), static_cast<unsigned long>(Data.size()));
    jpeg_read_header(&Info, TRUE);
    Grayscale = Info.jpeg_color_space == JCS_GRAYSCALE;
    Info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&Info);
    const int W = static_cast<int>(Info.output_width), H = static_cast<int>(Info.output_height);
    Surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, W, H);
    std::vector<JSAMPLE> Row(std::size_t(W) * Info.output_components);
    {
        TPixelView View(Surface);
        while (Info.output_scanline < Info.output_height) {
            const int Y = static_cast<int>(Info.output_scanline);
            JSAMPROW Rows[1] = {Row.data()};
            jpeg_read_scanlines(&Info, Rows, 1);
            for (int X = 0; X < W; ++X) {
                const JSAMPLE* P = Row.data() + X * 3;
                View.At(X, Y) = 0xFF000000u | (std::uint32_t(P[0]) << 16) | (std::uint32_t(P[1]) << 8) | P[2];
            }
        }
        View.Dirty();
    }
    jpeg_finish_decompress(&Info);
    jpeg_destroy_decompress(&Info);
    return true;
}

bool Encode(cairo_surface_t* Surface, int Quality, bool Grayscale, bool Progressive, TBytes& Out, int& Code) {
    jpeg_compress_struct Info;
    TJpegErrorManager Err;
    Info.err = jpeg_std_error(&Err.Public);
    Err.Public.error_exit = JpegErrorExit;
    Err.Public.emit_message = JpegSilence;
    unsigned char* Buffer = nullptr;
    unsigned long Size = 0;
    if (setjmp(Err.Jump)) {
        Code = Err.Public.msg_code;
        jpeg_destroy_compress(&Info);
        std::free(Buffer);
        return false;
    }
    jpeg_create_compress(&Info);
    jpeg_mem_dest(&Info, &Buffer, &Size);
    TPixelView View(Surface);
    Info.image_width = static_cast<JDIMENSION>(View.Width());
    Info.image_height = static_cast<JDIMENSION>(View.Height());
    Info.input_components = 3;
    Info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&Info);
    jpeg_set_quality(&Info, Quality, TRUE);
    if (Grayscale) {
        jpeg_set_colorspace(&Info, JCS_GRAYSCALE);
    }
    if (Progressive) {
        jpeg_simple_progression(&Info);
    }
    jpeg_start_compress(&Info, TRUE);
    std::vector<JSAMPLE> Row(std::size_t(View.Width()) * 3);
    while (Info.next_scanline < Info.image_height) {
        const int Y = static_cast<int>(Info.next_scanline);
        for (int X = 0; X < View.Width(); ++X) {
            const std::uint32_t P = View.HasAlpha() ? Unpremultiply(View.At(X, Y)) : View.At(X, Y);
            Row[X * 3] = (P >> 16) & 0xFF;
            Row[X * 3 + 1] = (P >> 8) & 0xFF;
            Row[X * 3 + 2] = P & 0xFF;
        }
        JSAMPROW Rows[1] = {Row.data()};
        jpeg_write_scanlines(&Info, Rows, 1);
    }
    jpeg_finish_compress(&Info);
    Out.assign(Buffer, Buffer + Size);
    jpeg_destroy_compress(&Info);
    std::free(Buffer);
    return true;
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

void TJPEGImage::SetSize(int AWidth, int AHeight) { FBitmap->SetSize(AWidth, AHeight); }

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
    int Code = 0;
    if (Data.size() < 2 || !Decode(Data, Surface, Gray, Code)) {
        Stream.SetPosition(Start);
        JpegError(Data.size() < 2 ? JERR_INPUT_EMPTY : Code);
    }
    std::unique_ptr<TBitmap, TFreeDeleter<TBitmap>> Loaded(New<TBitmap>());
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
        int Code = 0;
        TBytes Out;
        if (!Encode(FBitmap->Surface(), FQuality, FGrayscale, FProgressive, Out, Code)) {
            JpegError(Code);
        }
        FData = std::move(Out);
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
