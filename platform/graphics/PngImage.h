// PngImage.h: TPngImage, the PNG picture format (through libpng), held as a pf32bit bitmap with
// alpha so that partly transparent pixels blend when drawn.
#pragma once

#include "platform/graphics/Bitmap.h"

namespace kx {

class TPngImage : public TGraphic {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TPngImage();
    ~TPngImage() override;
    void Destroy() override;

    void Assign(const TPersistent* Source) override;

    bool Empty() const override { return FBitmap->Empty(); }
    int Width() const override { return FBitmap->Width(); }
    void SetWidth(int Value) override { SetSize(Value, Height()); }
    int Height() const override { return FBitmap->Height(); }
    void SetHeight(int Value) override { SetSize(Width(), Value); }
    void SetSize(int AWidth, int AHeight) override;

    // The pixels (pf32bit, afDefined); drawing on its canvas changes the picture.
    TBitmap* Bitmap() const { return FBitmap.get(); }
    int CompressionLevel() const { return FCompressionLevel; }
    void SetCompressionLevel(int Value) { FCompressionLevel = Value; }

    void LoadFromStream(TStream& Stream) override;
    void SaveToStream(TStream& Stream) override;

protected:
    void Draw(TCanvas& ACanvas, const TRect& R) override;
    void DrawTransparent(TCanvas& ACanvas, const TRect& R, Byte Opacity) override;
    void AssignTo(TPersistent* Dest) const override;

private:
    void BitmapChanged(TObject* Sender);

    TOwnedPtr<TBitmap> FBitmap;
    int FCompressionLevel = 6;
};

// PNG coding shared with icons: decode to a premultiplied ARGB32 surface, encode one.
cairo_surface_t* DecodePng(const Byte* Data, std::size_t Size);
TBytes EncodePng(cairo_surface_t* Surface);

} // namespace kx
