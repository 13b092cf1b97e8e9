// PxGraphicSignature.h: the process-wide list of picture file signatures: for each picture class,
// the bytes its files carry at an offset, so a stream can be matched to the class that loads it.
// The list is made by the first registration, with the platform's formats first, and lives until
// the imaging unit's shut-down (FreeGraphicSignatures). A refused registration leaves it unchanged.
#pragma once

#include "platform/classes/Object.h"
#include "platform/graphics/Graphic.h"

#include <vector>

namespace kx {

class TStream;

class TGraphicSignature : public TObject {
public:
    void Create(const AnsiString& ASignature, int AOffset, TGraphicClass AGraphicClass);
    // Whether the picture that starts at the stream's position holds Signature at Offset; the
    // position is put back.
    bool CheckSignature(TStream& Stream) const;

    AnsiString Signature;
    int Offset = 0;
    TGraphicClass GraphicClass = nullptr;
};

// Raises EPxException "Bad Graphic Signature" for an empty signature, a negative offset or no class.
void AddGraphicSignature(const AnsiString& Signature, int Offset, TGraphicClass GraphicClass);
// An empty byte list registers nothing.
void AddGraphicSignatureBytes(const std::vector<Byte>& Bytes, int Offset, TGraphicClass GraphicClass);
void EnsureGraphicSignatures();
// The registered signatures in registration order; empty before the first registration.
const std::vector<TOwnedPtr<TGraphicSignature>>& GraphicSignatures();
void FreeGraphicSignatures();

} // namespace kx
