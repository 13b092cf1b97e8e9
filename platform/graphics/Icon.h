// Icon.h: TIcon, icon (.ico) and cursor (.cur) files with several images each.
// Each image is kept as premultiplied ARGB32 pixels, whatever its file form (a BMP-based image
// with its AND mask applied, or an embedded PNG). The current image (the one Width, Height and
// Canvas::Draw use) is the one nearest to 32 x 32 with the most colours, unless set. Icons do
// not change size: SetWidth/SetHeight raise EInvalidGraphicOperation.
#pragma once

#include "platform/graphics/Graphic.h"

#include <vector>

typedef struct _cairo_surface cairo_surface_t;

namespace kx {

class TIcon : public TGraphic {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    ~TIcon() override;
    void Assign(const TPersistent* Source) override;

    bool Empty() const override { return FImages.empty(); }
    int Width() const override;
    void SetWidth(int Value) override;
    int Height() const override;
    void SetHeight(int Value) override;
    bool Transparent() const override { return true; }

    bool IsCursor() const { return FCursor; }
    void SetCursor(bool Value) { FCursor = Value; }
    int ImageCount() const { return static_cast<int>(FImages.size()); }
    int ImageWidth(int Index) const { return FImages.at(Index).Width; }
    int ImageHeight(int Index) const { return FImages.at(Index).Height; }
    int ImageBitCount(int Index) const { return FImages.at(Index).BitCount; }
    bool ImageIsPng(int Index) const { return FImages.at(Index).Png; }
    TPoint HotSpot(int Index) const { return FImages.at(Index).HotSpot; }
    cairo_surface_t* ImageSurface(int Index) const { return FImages.at(Index).Surface; }
    int CurrentImage() const { return FCurrent; }
    void SetCurrentImage(int Index);
    // The image nearest to Width x Height (ties: the most bits per pixel); -1 when empty.
    int BestImage(int AWidth, int AHeight) const;
    // Adds a copy of Bitmap's pixels as one more image (saved as PNG when AsPng or 256 wide).
    int AddImage(TBitmap* Bitmap, bool AsPng = false, TPoint HotSpot = {});

    void LoadFromStream(TStream& Stream) override;
    void SaveToStream(TStream& Stream) override;

protected:
    void Draw(TCanvas& ACanvas, const TRect& R) override;
    void DrawTransparent(TCanvas& ACanvas, const TRect& R, Byte Opacity) override;
    void AssignTo(TPersistent* Dest) const override;

private:
    struct TImage {
        cairo_surface_t* Surface = nullptr; // owned
        int Width = 0;
        int Height = 0;
        int BitCount = 32;
        bool Png = false;
        TPoint HotSpot;
    };
    void Clear();
    void CopyFrom(const TIcon& Source);

    std::vector<TImage> FImages;
    int FCurrent = -1;
    bool FCursor = false;
};

} // namespace kx
