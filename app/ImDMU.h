// ImDMU.h: TImDM, the image module start-up creates beside the main window: seven image lists and
// four bitmaps cut from the 13-pixel list. Nothing else in the editor uses it yet.
// The module owns the lists (as components) and the bitmaps (made at creation, going with the
// module).
#pragma once

#include "platform/graphics/Forward.h"
#include "platform/ui/Forms.h"

namespace kx {

class TImageList;

class TImDM : public TDataModule {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }
    // Out of line: the bitmaps are complete only in the module's source.
    TImDM();
    ~TImDM() override;

    void Create(TComponent* AOwner) override;

    TImageList* IL16 = nullptr;
    TImageList* IL13 = nullptr;
    TImageList* IL16S = nullptr;
    TImageList* IL12 = nullptr;
    TImageList* IL16_ = nullptr; // 32-bit colour
    TImageList* ilApps = nullptr;
    TImageList* ILChat = nullptr;
    TOwnedPtr<TBitmap> CompBM;
    TOwnedPtr<TBitmap> ImageBM;
    TOwnedPtr<TBitmap> PrimBM;
    TOwnedPtr<TBitmap> ParamBM;

    void DataModuleCreate(TObject* Sender);

private:
    TImageList* NewList(const String& Name, int Width, int Height);
};

extern TImDM* ImDM;

} // namespace kx
