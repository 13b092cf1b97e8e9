// GifTarget.cpp: the GIF reader, fed the bytes as a stream's rest, with every frame decoded.
// Invariant (PictureTarget.h): no crash; a refusal leaves the picture and the stream as they were;
// a picture that was read saves and reads back to the same size. A frame whose data cannot be
// decoded raises the platform's Exception, never more.
#include "fuzz/PictureTarget.h"
#include "imaging/PxGIF.h"

namespace {

using namespace kx;

void Prepare(TPxGIFImage& Gif) {
    TOwnedPtr<TBitmap> Image(New<TBitmap>());
    Image->SetSize(3, 2);
    Gif.AddFrame(Image.get());
}

void DecodeEveryFrame(const std::uint8_t* Data, std::size_t Size, bool Tolerate) {
    TolerateCorruptGIF = Tolerate;
    TOwnedPtr<TPxGIFImage> Gif(New<TPxGIFImage>());
    TBytesStream Stream;
    Stream.Create(fuzz::BytesOf(Data, Size));
    try {
        Gif->LoadFromStream(Stream);
    } catch (const Exception&) {
        return;
    }
    for (int I = 0; I < Gif->Count(); ++I) {
        try {
            Gif->GetFrame(I)->Bitmap();
        } catch (const Exception&) {
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    kx::fuzz::CheckPictureReader<TPxGIFImage>(Data, Size, Prepare);
    DecodeEveryFrame(Data, Size, false);
    DecodeEveryFrame(Data, Size, true);
    return 0;
}
