// GraphicProvidersKx.cpp: see the header.
#include "gridbase/GraphicProvidersKx.h"

#include "platform/classes/Stream.h"
#include "platform/db/Field.h"
#include "platform/db/FieldTypes.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Graphic.h"
#include "platform/rtl/Exceptions.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace kx {

namespace {

// The one provider list, built on first use, so registering works at any point of start-up.
// Registration fills it and FindGraphicClassForBlob walks it whenever a blob is loaded; nothing
// here locks it. It holds bare addresses, so a provider must outlive its entry.
std::vector<const TGraphicProviderKx*>& Providers() {
    static std::vector<const TGraphicProviderKx*> List;
    return List;
}

// Offset of the picture data: 8 when the blob starts with the graphic header some databases
// store (count 1, type 0x0100, size of the rest), else 0.
std::size_t GraphicDataOffset(const TBlobField& Field, const TBytes& Data) {
    if (!Field.GraphicHeader() || Data.size() <= 7) {
        return 0;
    }
    // Reads a 16-bit little-endian value, whatever the machine's byte order. A blob of 108 bytes
    // starting 01 00 00 01 64 00 00 00 gives 1, 0x0100 and size 100; 100 + 8 matches the length,
    // so the picture starts at offset 8.
    const auto Word = [&Data](std::size_t At) { return unsigned(Data[At]) | unsigned(Data[At + 1]) << 8; };
    const std::uint32_t Size = Word(4) | std::uint32_t(Word(6)) << 16;
    const bool Header = Word(0) == 1 && Word(2) == 0x0100 && Data.size() == std::size_t(Size) + 8;
    return Header ? 8 : 0;
}

} // namespace

const TClassRef* TGraphicProviderKx::GetImageClassForStream(const Byte*, std::size_t) const {
    return nullptr;
}

const TClassRef* TBMPGraphicProviderKx::GetImageClassForStream(const Byte* Start, std::size_t Size) const {
    // The size is tested before the bytes, so an empty or one-byte blob is simply not recognised.
    const bool Bmp = Start && Size >= 2 && Start[0] == 'B' && Start[1] == 'M';
    return Bmp ? &TBitmap::StaticClass() : nullptr;
}

const TBMPGraphicProviderKx& TBMPGraphicProviderKx::Instance() {
    static const TBMPGraphicProviderKx Provider;
    return Provider;
}

void RegisterGraphicProvider(const TGraphicProviderKx& Provider) {
    auto& List = Providers();
    // Registering a provider twice changes nothing: it keeps its place and does not move to the
    // front.
    if (std::find(List.begin(), List.end(), &Provider) == List.end()) {
        List.insert(List.begin(), &Provider);
    }
}

const TClassRef* FindGraphicClassForBlob(const Byte* Start, std::size_t Size) {
    for (const TGraphicProviderKx* Provider : Providers()) {
        if (const TClassRef* Class = Provider->GetImageClassForStream(Start, Size)) {
            return Class;
        }
    }
    return nullptr;
}

int GraphicProviderCount() {
    return static_cast<int>(Providers().size());
}

TGraphic* GraphicFromBlobField(TField* Field, bool RaiseInvalid) {
    auto* Blob = dynamic_cast<TBlobField*>(Field);
    if (!Blob) {
        return nullptr;
    }
    // The local copy keeps the bytes alive while the provider and the stream read from them.
    const TBytes Data = Blob->AsBytes();
    const std::size_t Offset = GraphicDataOffset(*Blob, Data);
    const TClassRef* Class = nullptr;
    if (GraphicProviderCount() > 0) {
        Class = FindGraphicClassForBlob(Data.data() + Offset, Data.size() - Offset);
    }
    TOwnedPtr<TGraphic> Graphic(NewGraphic(Class ? *Class : TBitmap::StaticClass()));
    TOwnedPtr<TMemoryStream> Stream(New<TMemoryStream>());
    if (Data.size() > Offset) {
        Stream->Write(Data.data() + Offset, Int64(Data.size() - Offset));
    }
    // Writing left the position at the end; without the rewind the graphic would find no data.
    Stream->SetPosition(0);
    try {
        Graphic->LoadFromStream(*Stream);
    } catch (const EInvalidGraphic&) {
        // Broken or foreign picture data shows as an empty picture, as the grids expect.
        if (RaiseInvalid) {
            throw;
        }
    }
    if (auto* Bitmap = dynamic_cast<TBitmap*>(Graphic.get())) {
        Bitmap->SetIgnorePalette(true);
    }
    return Graphic.release();
}

void AssignBlobFieldToPicture(TField* Field, TPicture& Picture, bool RaiseInvalid) {
    // The graphic stays owned here and is freed on return. A field that is no blob field passes
    // nullptr on to the picture.
    TOwnedPtr<TGraphic> Graphic(GraphicFromBlobField(Field, RaiseInvalid));
    Picture.SetGraphic(Graphic.get());
}

TPicture* CreatePictureFromBlobField(TField* Field) {
    TOwnedPtr<TPicture> Picture(New<TPicture>());
    AssignBlobFieldToPicture(Field, *Picture);
    return Picture.release();
}

void InitGraphicProviderList() {
    RegisterGraphicProvider(TBMPGraphicProviderKx::Instance());
}

void DoneGraphicProviderList() {
    // Only the addresses go, not the providers. Until one is registered again, each blob is tried
    // as a bitmap.
    Providers().clear();
}

} // namespace kx
