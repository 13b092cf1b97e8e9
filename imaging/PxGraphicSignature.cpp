// PxGraphicSignature.cpp: the picture signature list.
#include "imaging/PxGraphicSignature.h"

#include "imaging/PxTypes.h"

#include "platform/classes/Stream.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Icon.h"
#include "platform/graphics/JpegImage.h"
#include "platform/graphics/Metafile.h"
#include "platform/sys/CharTable.h"

#include <memory>

namespace kx {

namespace {

// Keeps the list that pairs file signatures with picture classes and tests a stream against one
// entry. The list pointer stays null until EnsureGraphicSignatures creates the list and adds the
// built-in formats. Append uses the pointer unchecked, so that call must come first, as it does in
// AddGraphicSignature. After FreeGraphicSignatures the next registration builds the list anew.
std::unique_ptr<std::vector<TOwnedPtr<TGraphicSignature>>>& List() {
    static std::unique_ptr<std::vector<TOwnedPtr<TGraphicSignature>>> Signatures;
    return Signatures;
}

void Append(const AnsiString& Signature, int Offset, TGraphicClass GraphicClass) {
    TOwnedPtr<TGraphicSignature> Entry(New<TGraphicSignature>(Signature, Offset, GraphicClass));
    List()->push_back(std::move(Entry));
}

} // namespace

void TGraphicSignature::Create(const AnsiString& ASignature, int AOffset, TGraphicClass AGraphicClass) {
    TObject::Create();
    Signature = ASignature;
    Offset = AOffset;
    GraphicClass = AGraphicClass;
}

bool TGraphicSignature::CheckSignature(TStream& Stream) const {
    const Int64 Saved = Stream.Position();
    AnsiString Found(Signature.size(), '\0');
    // Offset counts from the current position, so a picture embedded further on in a stream can be
    // tested too.
    Stream.SetPosition(Saved + Offset);
    // A stream that ends too early gives a short read, which counts as no match.
    const bool Same = Stream.Read(Found.data(), static_cast<Int64>(Found.size())) == static_cast<Int64>(Found.size()) &&
                      Found == Signature;
    Stream.SetPosition(Saved);
    return Same;
}

void EnsureGraphicSignatures() {
    if (List()) {
        return;
    }
    List() = std::make_unique<std::vector<TOwnedPtr<TGraphicSignature>>>();
    Append("BM", 0, &TBitmap::StaticClass());
    // The length is given because a plain literal would end at its first zero byte.
    Append(AnsiString("\0\0\1\0", 4), 0, &TIcon::StaticClass());
    Append("\xD7\xCD", 0, &TMetafile::StaticClass());
    Append(AnsiString("\1\0", 2), 0, &TMetafile::StaticClass());
    // In a JPEG file the name follows the two-byte start marker, a two-byte segment marker and a
    // two-byte length, hence offset 6.
    Append("JFIF", 6, &TJPEGImage::StaticClass());
    Append("Exif", 6, &TJPEGImage::StaticClass());
}

void AddGraphicSignature(const AnsiString& Signature, int Offset, TGraphicClass GraphicClass) {
    if (Signature.empty() || Offset < 0 || !GraphicClass) {
        throw EPxException(u"Bad Graphic Signature");
    }
    EnsureGraphicSignatures();
    Append(Signature, Offset, GraphicClass);
}

void AddGraphicSignatureBytes(const std::vector<Byte>& Bytes, int Offset, TGraphicClass GraphicClass) {
    if (Bytes.empty()) {
        return;
    }
    AddGraphicSignature(
        AnsiCharsToString(reinterpret_cast<const AnsiChar*>(Bytes.data()), static_cast<int>(Bytes.size()) - 1), Offset,
        GraphicClass);
}

const std::vector<TOwnedPtr<TGraphicSignature>>& GraphicSignatures() {
    static const std::vector<TOwnedPtr<TGraphicSignature>> None;
    // Asking does not create the list.
    return List() ? *List() : None;
}

void FreeGraphicSignatures() {
    // References to the list obtained from GraphicSignatures are invalid from here on.
    List().reset();
}

} // namespace kx
