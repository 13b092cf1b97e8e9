// Metafile.h: TMetafile, the class of vector pictures of the classic desktop. No format stands
// behind it here: it is registered as a class (so tables of picture classes can name it) but under
// no file extension, a metafile is always empty, and loading one raises EInvalidGraphic.
#pragma once

#include "platform/graphics/Graphic.h"

namespace kx {

class TMetafile : public TGraphic {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Assign(const TPersistent* Source) override;

    bool Empty() const override { return true; }
    int Width() const override { return 0; }
    void SetWidth(int Value) override;
    int Height() const override { return 0; }
    void SetHeight(int Value) override;

    void LoadFromStream(TStream& Stream) override;
    void SaveToStream(TStream& Stream) override {}

protected:
    void Draw(TCanvas& Canvas, const TRect& R) override {}
};

} // namespace kx
