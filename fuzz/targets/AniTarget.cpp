// AniTarget.cpp: the animated-cursor reader (RIFF "ACON" with icon and cursor files inside), fed
// the bytes as a stream's rest; every step is looked up.
// Invariant (PictureTarget.h): no crash; a refusal leaves the picture and the stream as they were;
// a picture that was read saves and reads back to the same size.
#include "fuzz/PictureTarget.h"
#include "imaging/PxAni.h"

namespace {

using namespace kx;

void Put32(TBytes& B, std::uint32_t V) {
    for (int I = 0; I < 4; ++I) {
        B.push_back(static_cast<Byte>(V >> (8 * I)));
    }
}

void PutChunk(TBytes& B, const char* Id, const TBytes& Data) {
    B.insert(B.end(), Id, Id + 4);
    Put32(B, static_cast<std::uint32_t>(Data.size()));
    B.insert(B.end(), Data.begin(), Data.end());
}

// A one-step animation of a 3 x 2 icon.
void Prepare(TPxAni& Ani) {
    TOwnedPtr<TBitmap> Image(New<TBitmap>());
    Image->SetPixelFormat(pf32bit);
    Image->SetSize(3, 2);
    TOwnedPtr<TIcon> Icon(New<TIcon>());
    Icon->AddImage(Image.get());
    TBytesStream IconBytes;
    Icon->SaveToStream(IconBytes);
    TBytes Header;
    for (std::uint32_t V : {36u, 1u, 1u, 0u, 0u, 0u, 0u, 10u, 1u}) {
        Put32(Header, V);
    }
    TBytes Fram = {'f', 'r', 'a', 'm'};
    PutChunk(Fram, "icon", IconBytes.Bytes());
    TBytes Body = {'A', 'C', 'O', 'N'};
    PutChunk(Body, "anih", Header);
    PutChunk(Body, "LIST", Fram);
    TBytes File;
    PutChunk(File, "RIFF", Body);
    TBytesStream Stream;
    Stream.Create(File);
    Ani.LoadFromStream(Stream);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    kx::fuzz::CheckPictureReader<TPxAni>(Data, Size, Prepare);
    TOwnedPtr<TPxAni> Ani(New<TPxAni>());
    TBytesStream Stream;
    Stream.Create(kx::fuzz::BytesOf(Data, Size));
    try {
        Ani->LoadFromStream(Stream);
    } catch (const Exception&) {
        return 0;
    }
    for (int I = 0; I < Ani->FrameCount(); ++I) {
        kx::fuzz::Require(Ani->GetFrames(I) && Ani->GetFrames(I)->Icon(), "a step without its icon");
    }
    return 0;
}
