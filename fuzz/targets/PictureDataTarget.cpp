// PictureDataTarget.cpp: a picture's stored "Data" property (the class name, then the picture's
// own bytes), a GIF picture's "Data" property (a 32-bit byte count, then the GIF stream) and the
// "PxGIF Image" clipboard data (the same count and stream). The first byte picks the reader; the
// rest is the property's binary value or the clipboard data.
// Invariants: no crash, no leak; a refused value raises the platform's Exception and leaves the
// picture as it was (class and size); a value that was read writes and reads back to the same
// class and size.
#include "fuzz/FuzzSupport.h"
#include "imaging/PxAni.h"
#include "imaging/PxGIF.h"
#include "platform/graphics/Graphic.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/PlatformInit.h"

namespace {

using namespace kx;
using kx::fuzz::Require;

// A stream of one binary property, as a form's stream holds it.
TBytes DataProperty(const std::uint8_t* Data, std::size_t Size) {
    TBytesStream Stream;
    {
        TWriter Writer(Stream);
        Writer.WritePropName(u"Data");
        Writer.WriteValue(vaBinary);
        const std::int32_t Count = static_cast<std::int32_t>(Size);
        Writer.Write(&Count, 4);
        Writer.Write(Data, static_cast<Int64>(Size));
    }
    return Stream.Bytes();
}

void ReadDataProperty(TPersistent& Instance, const TBytes& Bytes) {
    TBytesStream Stream;
    Stream.Create(Bytes);
    TReader Reader(Stream);
    Reader.ReadProperty(&Instance);
}

TBytes WrittenProperties(TPersistent& Instance) {
    TBytesStream Stream;
    {
        TWriter Writer(Stream);
        Writer.WriteProperties(&Instance);
        Writer.WriteListEnd();
    }
    return Stream.Bytes();
}

struct TShape {
    const TClassRef* Class = nullptr;
    int Width = 0;
    int Height = 0;
    friend bool operator==(const TShape&, const TShape&) = default;
};

TShape ShapeOf(TPicture& Picture) {
    TGraphic* G = Picture.Graphic();
    return G ? TShape{&G->ClassType(), G->Width(), G->Height()} : TShape{};
}
TShape ShapeOf(TPxGIFImage& Gif) {
    return {&Gif.ClassType(), Gif.Width(), Gif.Height()};
}

void ReadProperties(TPersistent& Instance, const TBytes& Bytes) {
    TBytesStream Stream;
    Stream.Create(Bytes);
    TReader Reader(Stream);
    while (!Reader.EndOfList()) {
        Reader.ReadProperty(&Instance);
    }
}

template <class T> void CheckReadsBack(T& Read) {
    TOwnedPtr<T> Again(New<T>());
    ReadProperties(*Again, WrittenProperties(Read));
    Require(ShapeOf(*Again) == ShapeOf(Read), "a picture that was read did not write and read back the same");
}

void Prepare(TPicture& Picture) {
    TOwnedPtr<TBitmap> Image(New<TBitmap>());
    Image->SetSize(3, 2);
    Picture.SetGraphic(Image.get());
}

void Prepare(TPxGIFImage& Gif) {
    TOwnedPtr<TBitmap> Image(New<TBitmap>());
    Image->SetSize(3, 2);
    Gif.AddFrame(Image.get());
}

// Reads Bytes with Read into a prepared T; checks a refusal changed nothing.
template <class T, class TRead> void CheckReader(const TRead& Read) {
    TOwnedPtr<T> Picture(New<T>());
    Prepare(*Picture);
    const TShape Before = ShapeOf(*Picture);
    try {
        Read(*Picture);
    } catch (const Exception&) {
        Require(ShapeOf(*Picture) == Before, "a refused picture changed");
        return;
    }
    if (ShapeOf(*Picture).Class && ShapeOf(*Picture).Width > 0) {
        CheckReadsBack(*Picture);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    static const bool Started = [] {
        InitPlatform();
        InitPxGIFUnit();
        InitPxAniUnit();
        return true;
    }();
    (void)Started;
    if (Size == 0) {
        return 0;
    }
    const std::uint8_t Mode = Data[0] % 3;
    ++Data;
    --Size;
    if (Mode == 0) {
        const TBytes Property = DataProperty(Data, Size);
        CheckReader<TPicture>([&](TPicture& P) { ReadDataProperty(P, Property); });
    } else if (Mode == 1) {
        const TBytes Property = DataProperty(Data, Size);
        CheckReader<TPxGIFImage>([&](TPxGIFImage& G) { ReadDataProperty(G, Property); });
    } else {
        Clipboard()->Clear();
        const TBytes Bytes = kx::fuzz::BytesOf(Data, Size);
        CheckReader<TPicture>([&](TPicture& P) { P.LoadFromClipboardFormat(GIFClipboardFormat, Bytes); });
        CheckReader<TPxGIFImage>([&](TPxGIFImage& G) { G.LoadFromClipboardFormat(GIFClipboardFormat, Bytes); });
    }
    return 0;
}
