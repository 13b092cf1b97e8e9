// CalendarAnimatorKx.h: TImageTransformatorKx, the child control of the date and time picker that
// plays the short animations between two pictures of its page area: a slide when the page moves by
// a period, a zoom with cross-fade when the picker moves to a finer or coarser view.
//
// The animation is synchronous: it draws frames as fast as it can until TransformTime has passed
// on the platform clock, showing each at once, and returns. A test clock that moves on every
// reading therefore runs it frame by frame; each frame moves on by a millisecond at least, so a
// clock that stands still ends it after TransformTime - 1 frames.
#pragma once

#include "gridbase/KxLibVCL.h"
#include "platform/graphics/Bitmap.h"
#include "platform/rtl/Rect.h"

namespace kx {

class TWinControl;

enum class TImageTransformStyleKx : Byte {
    itsTransparentTransformKx,
    itsLeftToRightTransformKx,
    itsRightToLeftTransformKx,
    itsZoomInTransformKx,
    itsZoomOutTransformKx
};
using enum TImageTransformStyleKx;

// Where one frame puts the two pictures: the whole of each picture is stretched into its rectangle
// and blended with its constant alpha (255 draws it opaque).
struct TImageTransformFrameKx {
    TRect Rect1;                // first picture drawn
    TRect Rect2;                // second picture drawn, over the first
    bool FirstIsBitmap1 = true; // zoom out draws Bitmap2 first
    Byte Alpha1 = 255;
    Byte Alpha2 = 255;
};

class TImageTransformatorKx : public TCustomControlKx {
public:
    static const TClassRef& StaticClass();
    const TClassRef& ClassType() const override { return StaticClass(); }

    void Create(TComponent* AOwner) override;
    void Destroy() override;

    // Sizes the three bitmaps to the control; Control1 paints itself into Bitmap1, Control2 into
    // Bitmap2 and the shown frame. Either may be nullptr.
    void Reset(TWinControl* Control1, TWinControl* Control2);
    void AnimatedTransform();

    // The geometry of the frame at P milliseconds for the current style, size and zoom rectangle.
    // A zoom rectangle without width or height cross-fades instead (the zoom divides by its size).
    TImageTransformFrameKx CalcFrame(int P) const;

    TBitmap* Bitmap1() const { return FBitmap1.get(); }
    TBitmap* Bitmap2() const { return FBitmap2.get(); }
    TImageTransformStyleKx TransformStyle() const { return FTransformStyle; }
    void SetTransformStyle(TImageTransformStyleKx Value) { FTransformStyle = Value; }
    int TransformTime() const { return FTransformTime; }
    void SetTransformTime(int Value) { FTransformTime = Value; }
    const TRect& ZoomWinRect() const { return FZoomWinRect; }
    void SetZoomWinRect(const TRect& Value) { FZoomWinRect = Value; }

protected:
    void Paint() override;
    // One frame at P milliseconds into the result bitmap, then shown at once.
    virtual void DrawFrame(int P);

private:
    TOwnedPtr<TBitmap> FBitmap1;
    TOwnedPtr<TBitmap> FBitmap2;
    TOwnedPtr<TBitmap> FResultBitmap;
    TImageTransformStyleKx FTransformStyle = itsTransparentTransformKx;
    int FTransformTime = 1000;
    TRect FZoomWinRect;
};

} // namespace kx
