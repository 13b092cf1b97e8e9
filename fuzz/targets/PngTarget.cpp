// PngTarget.cpp: the PNG reader, fed the bytes as a stream's rest.
// Invariant (PictureTarget.h): no crash; a refusal leaves the picture and the stream as they were;
// a picture that was read saves and reads back to the same size.
#include "fuzz/PictureTarget.h"

namespace {

using namespace kx;

void Prepare(TPngImage& Picture) {
    Picture.SetSize(3, 2);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    kx::fuzz::CheckPictureReader<TPngImage>(Data, Size, Prepare);
    return 0;
}
