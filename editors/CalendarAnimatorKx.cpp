/*
 * Cross-fades, slides or zooms between two captured pictures. Reset captures the pictures,
 * CalcFrame turns a position in milliseconds into two rectangles and two alphas, DrawFrame
 * composes them in the result bitmap, and Paint copies that bitmap to the control.
 * AnimatedTransform drives these steps from the clock, so style, time, zoom rectangle and pictures
 * have to be set before it runs.
 */
#include "editors/CalendarAnimatorKx.h"

#include "editors/CalendarDrawStyleKx.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/Clock.h"
#include "platform/ui/Themes.h"

namespace kx {

namespace {

// Stretches the whole of Source into R. An empty rectangle or bitmap draws nothing, which leaves
// what is already in Dest.
void BlendInto(TCanvas& Dest, const TRect& R, TBitmap& Source, Byte Alpha) {
    if (R.Right <= R.Left || R.Bottom <= R.Top || Source.Empty()) {
        return;
    }
    TBlendFunction Blend;
    Blend.SourceConstantAlpha = Alpha;
    AlphaBlend(&Dest, R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top, Source.Canvas(), 0, 0, Source.Width(),
               Source.Height(), Blend);
}

// Linear ramp from 0 at P = 0 to 255 at P = T: P = 250 of T = 1000 gives 63.75, rounded to 64. T
// must be above zero and P within 0..T for the result to fit a Byte.
Byte FadeAlpha(int P, int T) {
    return static_cast<Byte>(RoundHalfEvenKx(double(P) * 255 / T));
}

} // namespace

const TClassRef& TImageTransformatorKx::StaticClass() {
    static const TClassRef Ref =
        MakeClassRef<TImageTransformatorKx>(u"TImageTransformatorKx", &TCustomControlKx::StaticClass());
    return Ref;
}

void TImageTransformatorKx::Create(TComponent* AOwner) {
    TCustomControlKx::Create(AOwner);
    FBitmap1.reset(New<TBitmap>());
    FBitmap2.reset(New<TBitmap>());
    FResultBitmap.reset(New<TBitmap>());
    // Reset dereferences the three bitmaps, so it can run only after they are created.
    Reset(nullptr, nullptr);
    FTransformTime = 1000;
}

void TImageTransformatorKx::Destroy() {
    FResultBitmap.reset();
    FBitmap2.reset();
    FBitmap1.reset();
    TCustomControlKx::Destroy();
}

void TImageTransformatorKx::Reset(TWinControl* Control1, TWinControl* Control2) {
    FBitmap1->SetSize(Width(), Height());
    FBitmap2->SetSize(Width(), Height());
    FResultBitmap->SetSize(Width(), Height());
    if (Control1 != nullptr) {
        Control1->PaintTo(FBitmap1->Canvas(), 0, 0);
    }
    if (Control2 != nullptr) {
        Control2->PaintTo(FBitmap2->Canvas(), 0, 0);
        Control2->PaintTo(FResultBitmap->Canvas(), 0, 0);
    }
}

TImageTransformFrameKx TImageTransformatorKx::CalcFrame(int P) const {
    const int W = Width();
    const int H = Height();
    const double T = FTransformTime;
    TImageTransformFrameKx F;
    const TRect Whole{0, 0, W, H};
    const TRect& Z = FZoomWinRect;
    TImageTransformStyleKx Style = FTransformStyle;
    const bool Zoom = Style == itsZoomInTransformKx || Style == itsZoomOutTransformKx;
    if (Zoom && (Z.Right <= Z.Left || Z.Bottom <= Z.Top)) {
        Style = itsTransparentTransformKx;
    }
    switch (Style) {
    case itsLeftToRightTransformKx:
    case itsRightToLeftTransformKx: {
        // The two rectangles stay edge to edge: with W = 200, T = 1000 and P = 250, D is 50, so a
        // slide to the right puts Bitmap1 at 50..250 and Bitmap2 at -150..50.
        const int D = RoundHalfEvenKx(P * W / T);
        const int X1 = Style == itsLeftToRightTransformKx ? D : -D;
        const int X2 = Style == itsLeftToRightTransformKx ? D - W : W - D;
        F.Rect1 = TRect{X1, 0, X1 + W, H};
        F.Rect2 = TRect{X2, 0, X2 + W, H};
        break;
    }
    case itsTransparentTransformKx: {
        const Byte A = FadeAlpha(P, FTransformTime);
        F.Rect1 = Whole;
        F.Rect2 = Whole;
        F.Alpha1 = 255 - A;
        F.Alpha2 = A;
        break;
    }
    case itsZoomInTransformKx:
    case itsZoomOutTransformKx: {
        const bool In = Style == itsZoomInTransformKx;
        // Zoom out is zoom in run backwards: Q falls from T to 0 instead of rising, and the
        // bitmaps swap roles through FirstIsBitmap1.
        const double Q = In ? P : T - P;
        const Byte A = In ? FadeAlpha(P, FTransformTime) : 255 - FadeAlpha(P, FTransformTime);
        const double Kx = double(W) / (Z.Right - Z.Left);
        const double Ky = double(H) / (Z.Bottom - Z.Top);
        F.FirstIsBitmap1 = In;
        // Grows from the whole control at Q = 0 until the zoom rectangle fills the control at Q =
        // T. With W = 200 and Z spanning 50..100, Kx is 4 and the end span is -200..600.
        F.Rect1 =
            TRect{RoundHalfEvenKx(-(Q * Z.Left * Kx / T)), RoundHalfEvenKx(-(Q * Z.Top * Ky / T)),
                  RoundHalfEvenKx(W + Q * (W - Z.Right) * Kx / T), RoundHalfEvenKx(H + Q * (H - Z.Bottom) * Ky / T)};
        // Runs from the zoom rectangle at Q = 0 to the whole control at Q = T; in the same example
        // 50..100 widens to 0..200.
        F.Rect2 =
            TRect{RoundHalfEvenKx(Z.Left - Q * Z.Left / T), RoundHalfEvenKx(Z.Top - Q * Z.Top / T),
                  RoundHalfEvenKx(Z.Right + Q * (W - Z.Right) / T), RoundHalfEvenKx(Z.Bottom + Q * (H - Z.Bottom) / T)};
        F.Alpha1 = 255 - A;
        F.Alpha2 = A;
        break;
    }
    }
    return F;
}

void TImageTransformatorKx::DrawFrame(int P) {
    const TImageTransformFrameKx F = CalcFrame(P);
    TCanvas& C = *FResultBitmap->Canvas();
    // The frame starts from a plain background because both pictures may be translucent; without
    // the fill the previous frame would show through.
    C.Brush()->SetColor(StyleServices()->GetSystemColor(clWindow));
    C.FillRect(TRect{0, 0, Width(), Height()});
    TBitmap& First = F.FirstIsBitmap1 ? *FBitmap1 : *FBitmap2;
    TBitmap& Second = F.FirstIsBitmap1 ? *FBitmap2 : *FBitmap1;
    BlendInto(C, F.Rect1, First, F.Alpha1);
    BlendInto(C, F.Rect2, Second, F.Alpha2);
    Repaint();
}

// Ends by time and by steps: each frame moves the position on by at least a millisecond, so a clock
// that stands still (a test's, or a stopped one) ends the loop after TransformTime frames at most.
void TImageTransformatorKx::AnimatedTransform() {
    const UInt64 Start = PlatformClock().TickCount64();
    // A negative time is clamped before the cast, which would otherwise turn it into a huge
    // unsigned limit. With zero the loop draws nothing.
    const UInt64 T = static_cast<UInt64>(std::max(FTransformTime, 0));
    UInt64 P = 1;
    while (P < T) {
        DrawFrame(static_cast<int>(P));
        // A slow frame makes the next one jump to the elapsed time, so the number of frames varies
        // but the duration does not stretch with it.
        P = std::max(PlatformClock().TickCount64() - Start, P + 1);
    }
}

void TImageTransformatorKx::Paint() {
    Canvas()->Draw(0, 0, FResultBitmap.get());
}

} // namespace kx
