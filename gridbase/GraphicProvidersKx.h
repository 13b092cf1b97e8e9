// GraphicProvidersKx.h: the registry that recognises which picture format a blob field holds,
// and the loading of pictures from blob fields.
// Providers are stateless objects with static lifetime; the list holds them most recently
// registered first. The foundation's start-up registers the BMP provider.
#pragma once

#include "platform/classes/Object.h"
#include "platform/rtl/Types.h"

#include <cstddef>

namespace kx {

class TField;
class TGraphic;
class TPicture;

class TGraphicProviderKx {
public:
    virtual ~TGraphicProviderKx() = default;
    // The graphic class that reads data starting with Start (Size bytes), or nullptr.
    virtual const TClassRef* GetImageClassForStream(const Byte* Start, std::size_t Size) const;
};

// Answers the platform bitmap class for data starting with "BM".
class TBMPGraphicProviderKx : public TGraphicProviderKx {
public:
    const TClassRef* GetImageClassForStream(const Byte* Start, std::size_t Size) const override;
    static const TBMPGraphicProviderKx& Instance();
};

void RegisterGraphicProvider(const TGraphicProviderKx& Provider);
const TClassRef* FindGraphicClassForBlob(const Byte* Start, std::size_t Size);
int GraphicProviderCount();

// A new graphic loaded from a blob field (the caller owns it), or nullptr when Field is no blob
// field. Data no provider recognises loads as a bitmap; data the graphic cannot read leaves it
// empty, while any other failure propagates.
// With RaiseInvalid, data the graphic cannot read raises EInvalidGraphic instead (the axis grid
// shows the error in the cell).
TGraphic* GraphicFromBlobField(TField* Field, bool RaiseInvalid = false);
void AssignBlobFieldToPicture(TField* Field, TPicture& Picture, bool RaiseInvalid = false);
TPicture* CreatePictureFromBlobField(TField* Field);

void InitGraphicProviderList();
void DoneGraphicProviderList();

} // namespace kx
