// ImageDrawKx.h: placing image-list images and bitmaps in cells: aligned, zoomed, centred and
// clipped to the cell.
#pragma once

#include "platform/db/DBTypes.h"
#include "platform/rtl/Rect.h"

namespace kx {

class TBitmap;
class TCanvas;
class TImageList;
using HDC = TCanvas*;

// One image of Images (or Bitmap when Images is nullptr) in ARect: aligned horizontally and
// shifted by DX, centred vertically and shifted by DY; with a Zoom other than 1 stretched to the
// zoomed size and centred in ARect whatever the alignment. Nothing when ARect misses VisibleRect.
// Drawing is clipped to ARect when the image does not fit. Bitmap stays the caller's.
void DrawImageInRect(TImageList* Images, TBitmap* Bitmap, TCanvas& Canvas, const TRect& ARect, int ImageIndex, int DX,
                     int DY, TAlignment Alignment, const TRect& VisibleRect, double Zoom, bool Enabled);
// Image ImageIndex centred in ARect, clipped to it when larger; Selected blends in the highlight.
void DrawCenteredImage(HDC DC, const TRect& ARect, TImageList* Images, int ImageIndex, bool Selected);
// The extended image-list drawing at (X, Y) with the list's colours; Selected blends 25 % of the
// highlight colour in.
void DrawImageListImage(TImageList* Images, HDC DC, int X, int Y, int ImageIndex, bool Selected);

} // namespace kx
