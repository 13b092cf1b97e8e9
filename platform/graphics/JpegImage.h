// JpegImage.h: TJPEGImage, the JPEG picture format (through libjpeg).
// The picture keeps the file's bytes as loaded and saves them unchanged until its pixels change
// (Assign, SetSize, drawing on Bitmap()->Canvas()); then it compresses again with
// CompressionQuality. Pixels are decoded into an opaque bitmap when loaded.
#pragma once

#include "platform/graphics/Bitmap.h"

namespace kx {

class TJPEGImage : public TGraphic {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    TJPEGImage();
    ~TJPEGImage() override;

    void Assign(const TPersistent* Source) override;

    bool Empty() const override { return FBitmap->Empty(); }
    int Width() const override { return FBitmap->Width(); }
    void SetWidth(int Value) override { SetSize(Value, Height()); }
    int Height() const override { return FBitmap->Height(); }
    void SetHeight(int Value) override { SetSize(Width(), Value); }
    void SetSize(int AWidth, int AHeight) override;

    TBitmap* Bitmap() const { return FBitmap.get(); }
    // 1..100; 90 by default.
    int CompressionQuality() const { return FQuality; }
    void SetCompressionQuality(int Value);
    bool Grayscale() const { return FGrayscale; }
    void SetGrayscale(bool Value);
    bool ProgressiveEncoding() const { return FProgressive; }
    void SetProgressiveEncoding(bool Value) { FProgressive = Value; }

    void LoadFromStream(TStream& Stream) override;
    void SaveToStream(TStream& Stream) override;

protected:
    void Draw(TCanvas& ACanvas, const TRect& R) override;
    void AssignTo(TPersistent* Dest) const override;

private:
    void BitmapChanged(TObject* Sender);

    TOwnedPtr<TBitmap> FBitmap;
    TBytes FData; // the compressed form; empty when the pixels changed since it was made
    int FQuality = 90;
    bool FGrayscale = false;
    bool FProgressive = false;
    bool FLoading = false;
};

} // namespace kx
