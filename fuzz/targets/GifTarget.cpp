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

// Returns the number of frames read, -1 when the stream was refused.
int DecodeEveryFrame(const std::uint8_t* Data, std::size_t Size, bool Tolerate) {
    TolerateCorruptGIF = Tolerate;
    TOwnedPtr<TPxGIFImage> Gif(New<TPxGIFImage>());
    TBytesStream Stream;
    Stream.Create(fuzz::BytesOf(Data, Size));
    try {
        Gif->LoadFromStream(Stream);
    } catch (const Exception&) {
        return -1;
    }
    for (int I = 0; I < Gif->Count(); ++I) {
        try {
            Gif->GetFrame(I)->Bitmap();
        } catch (const Exception&) {
        }
    }
    return Gif->Count();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    DecodeEveryFrame(Data, Size, false);
    // A stream of no image reads as an empty picture, which has nothing to save.
    if (DecodeEveryFrame(Data, Size, true) != 0) {
        kx::fuzz::CheckPictureReader<TPxGIFImage>(Data, Size, Prepare);
    }
    return 0;
}
