// ImageDrawKx.cpp: see the header.
#include "gridbase/ImageDrawKx.h"

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/ImageList.h"

#include <memory>

namespace kx {

namespace {

// Shared edges still count as inside, because Right and Bottom lie just outside a TRect: an image
// spanning 0 to 16 fits a cell spanning 0 to 16 and needs no clip.
bool RectInside(const TRect& Inner, const TRect& Outer) {
    return Inner.Left >= Outer.Left && Inner.Top >= Outer.Top && Inner.Right <= Outer.Right &&
           Inner.Bottom <= Outer.Bottom;
}

// The comparisons are strict, so rectangles that only touch do not intersect: 0 to 10 and 10 to 20
// have no pixel in common.
bool RectsIntersect(const TRect& A, const TRect& B) {
    return A.Left < B.Right && B.Left < A.Right && A.Top < B.Bottom && B.Top < A.Bottom;
}

// clNone and clDefault are markers, not colours, so they are mapped to the image list's own
// constants before ColorToRGB can take them for a colour.
TColorRef ImageListColor(TColor Color) {
    if (Color == clNone) {
        return CLR_NONE;
    }
    if (Color == clDefault) {
        return CLR_DEFAULT;
    }
    return ColorToRGB(Color);
}

// Runs Draw directly when the image lies inside Cell, else under a clip to Cell.
template <class F> void DrawClippedTo(TCanvas& Canvas, const TRect& Image, const TRect& Cell, F Draw) {
    if (RectInside(Image, Cell)) {
        Draw();
        return;
    }
    // The guard must be a named local, since the clip has to last until Draw has returned.
    TClipGuard Clip(Canvas, Cell);
    Draw();
}

} // namespace

void DrawImageInRect(TImageList* Images, TBitmap* Bitmap, TCanvas& Canvas, const TRect& ARect, int ImageIndex, int DX,
                     int DY, TAlignment Alignment, const TRect& VisibleRect, double Zoom, bool Enabled) {
    if ((!Images && !Bitmap) || !RectsIntersect(ARect, VisibleRect)) {
        return;
    }
    // Owns the image copied out of the list; it is declared out here because the drawing lambda
    // below still reads it through Source.
    TOwnedPtr<TBitmap> Temporary;
    TBitmap* Source = Bitmap;
    int W = Images ? Images->Width() : Bitmap->Width();
    int H = Images ? Images->Height() : Bitmap->Height();
    const bool Zoomed = Zoom != 1.0;
    if (Zoomed) {
        // Stretching needs a single bitmap, so the list's image is copied out first; a caller's
        // Bitmap is stretched directly.
        if (Images) {
            Temporary.reset(New<TBitmap>());
            Images->GetBitmap(ImageIndex, Temporary.get());
            Source = Temporary.get();
        }
        // The scaled size is truncated: 16 pixels at a zoom of 1.3 give 20, not 21.
        W = static_cast<int>(Source->Width() * Zoom);
        H = static_cast<int>(Source->Height() * Zoom);
    }
    int X = ARect.Left + DX;
    if (Zoomed) {
        // DX plays no part in the zoomed case: in an ARect from 10 to 50, a zoomed width of 20
        // starts at 20.
        X = (ARect.Left + ARect.Right - W) / 2;
    } else if (Alignment == taRightJustify) {
        X = ARect.Right - W + DX;
    } else if (Alignment == taCenter) {
        X = (ARect.Left + ARect.Right - W) / 2 + DX;
    }
    const int Y = Zoomed ? (ARect.Top + ARect.Bottom - H) / 2 : (ARect.Top + ARect.Bottom - H) / 2 + DY;
    const TRect Target{X, Y, X + W, Y + H};
    DrawClippedTo(Canvas, Target, ARect, [&] {
        if (Zoomed) {
            Canvas.StretchDraw(Target, Source);
        } else if (Images) {
            Images->Draw(&Canvas, X, Y, ImageIndex, Enabled);
        } else {
            Canvas.Draw(X, Y, Bitmap);
        }
    });
}

void DrawImageListImage(TImageList* Images, HDC DC, int X, int Y, int ImageIndex, bool Selected) {
    // A list without a handle draws nothing.
    if (!Images || !Images->HandleAllocated()) {
        return;
    }
    const TColorRef Blend = Selected ? ColorToRGB(clHighlight) : ImageListColor(Images->BlendColor());
    unsigned Style = Images->ImageType() == itMask ? ILD_MASK : ILD_NORMAL;
    if (Selected) {
        Style |= ILD_BLEND25;
    }
    ImageList_DrawEx(Images, ImageIndex, DC, X, Y, 0, 0, ImageListColor(Images->BkColor()), Blend, Style);
}

void DrawCenteredImage(HDC DC, const TRect& ARect, TImageList* Images, int ImageIndex, bool Selected) {
    if (!Images) {
        return;
    }
    const int X = (ARect.Left + ARect.Right - Images->Width()) / 2;
    const int Y = (ARect.Top + ARect.Bottom - Images->Height()) / 2;
    // An image larger than ARect gets a corner left of or above it, so it sticks out evenly on
    // both sides and DrawClippedTo cuts the excess.
    const TRect Image{X, Y, X + Images->Width(), Y + Images->Height()};
    DrawClippedTo(*DC, Image, ARect, [&] { DrawImageListImage(Images, DC, X, Y, ImageIndex, Selected); });
}

} // namespace kx
