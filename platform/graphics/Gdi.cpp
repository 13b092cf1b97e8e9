// Gdi.cpp: device-context state, clip-region routines and block transfers.
// SRCCOPY, AlphaBlend and solid pattern fills go through Cairo; every other raster operation is
// computed per pixel over the visible part of the destination (clip region and surface bounds),
// which is what makes XOR feedback reversible: applying it twice restores every pixel.
#include "platform/graphics/Gdi.h"

#include "platform/graphics/GraphicsInternal.h"

#include <algorithm>

namespace kx {

// ---- device context state

int SetBkMode(HDC DC, int Mode) {
    // The old mode is read before the setter runs, so the caller gets the value it needs to put
    // the mode back later.
    const int Old = DC->Handle()->BkMode();
    DC->SetBkMode(Mode);
    return Old;
}

int GetBkMode(HDC DC) {
    return DC->Handle()->BkMode();
}

TColorRef SetBkColor(HDC DC, TColor Color) {
    // The old colour comes back resolved to RGB: a clBtnFace background is returned as 0x00C8D0D4,
    // so setting it again stores that fixed value and not the system index.
    const TColorRef Old = ColorToRGB(DC->Handle()->BkColor());
    DC->SetBkColor(Color);
    return Old;
}

TColorRef GetBkColor(HDC DC) {
    return ColorToRGB(DC->Handle()->BkColor());
}

TColorRef SetTextColor(HDC DC, TColor Color) {
    const TColorRef Old = ColorToRGB(DC->Handle()->TextColor());
    DC->SetTextColor(Color);
    return Old;
}

TColorRef GetTextColor(HDC DC) {
    return ColorToRGB(DC->Handle()->TextColor());
}

unsigned SetTextAlign(HDC DC, unsigned Align) {
    const unsigned Old = DC->TextAlign();
    DC->SetTextAlign(Align);
    return Old;
}

int SetStretchBltMode(HDC DC, int Mode) {
    const int Old = DC->StretchBltMode();
    DC->SetStretchBltMode(Mode);
    return Old;
}

// ---- clipping

namespace {

int ClipKind(HDC DC) {
    // A canvas without a clip region reports SIMPLEREGION, as if its clip were a single rectangle.
    return DC->HasClipRegion() ? DC->ClipRegion().Kind() : SIMPLEREGION;
}

} // namespace

int GetClipRgn(HDC DC, HRGN Region) {
    if (!DC || !Region) {
        // Three results are told apart: -1 for a null argument, 0 when there is no clip region
        // (Region is left untouched), and 1 when Region received a copy.
        return -1;
    }
    if (!DC->HasClipRegion()) {
        return 0;
    }
    *Region = DC->ClipRegion();
    return 1;
}

int SelectClipRgn(HDC DC, HRGN Region) {
    if (!DC) {
        return RGN_ERROR;
    }
    // A null Region removes the clip. The kind returned is read after the change, so it describes
    // the new clip.
    DC->SelectClipRegion(Region);
    return ClipKind(DC);
}

int ExtSelectClipRgn(HDC DC, HRGN Region, TRegionCombine Mode) {
    if (!DC) {
        return RGN_ERROR;
    }
    if (!Region) {
        // A null region only has a meaning for RGN_COPY, where it removes the clip; the other
        // modes need a second region to combine with.
        if (Mode != RGN_COPY) {
            return RGN_ERROR;
        }
        DC->SelectClipRegion(nullptr);
        return ClipKind(DC);
    }
    DC->CombineClipRegion(*Region, Mode);
    return ClipKind(DC);
}

int IntersectClipRect(HDC DC, int Left, int Top, int Right, int Bottom) {
    // The clip is combined in device pixels, so the logical rectangle goes through the mapping
    // first. DC must not be null here, unlike in SelectClipRgn.
    DC->CombineClipRegion(TRegion(DC->Mapping().ToDevice(TRect{Left, Top, Right, Bottom})), RGN_AND);
    return ClipKind(DC);
}

int ExcludeClipRect(HDC DC, int Left, int Top, int Right, int Bottom) {
    DC->CombineClipRegion(TRegion(DC->Mapping().ToDevice(TRect{Left, Top, Right, Bottom})), RGN_DIFF);
    return ClipKind(DC);
}

int GetClipBox(HDC DC, TRect& R) {
    R = DC->ClipRect();
    // The empty box is tested first because ClipKind answers SIMPLEREGION whenever no clip region
    // is set, even if nothing can be drawn.
    return R.IsEmpty() ? NULLREGION : ClipKind(DC);
}

// Narrows the clip to R for the guard's lifetime. FHadClip is taken before the clip is combined,
// since afterwards "no clip" could not be told from a clip that was set earlier. Nested guards
// must end in reverse order, as each one puts back the clip it found.
TClipGuard::TClipGuard(TCanvas& Canvas, const TRect& R) : FCanvas(Canvas), FHadClip(Canvas.HasClipRegion()) {
    if (FHadClip) {
        FSaved = Canvas.ClipRegion();
    }
    Canvas.CombineClipRegion(TRegion(Canvas.Mapping().ToDevice(R)), RGN_AND);
}

TClipGuard::~TClipGuard() {
    FCanvas.SelectClipRegion(FHadClip ? &FSaved : nullptr);
}

// ---- block transfers

namespace {

bool UsesSource(Cardinal Rop) {
    // Bits 16 to 23 of the code are a truth table indexed by pattern*4 + source*2 + destination.
    // The source matters if entries that differ only in the source bit differ in value. SRCCOPY
    // has 0xCC: 0x33 against 0x00, so it does; DSTINVERT has 0x55: 0x11 against 0x11, so it does
    // not.
    const unsigned Index = (Rop >> 16) & 0xFF;
    return ((Index >> 2) & 0x33) != (Index & 0x33);
}

bool UsesPattern(Cardinal Rop) {
    // The same test for the pattern bit, which separates the upper four entries from the lower
    // four: PATCOPY (0xF0) compares 0xF with 0x0, SRCCOPY (0xCC) compares 0xC with 0xC.
    const unsigned Index = (Rop >> 16) & 0xFF;
    return ((Index >> 4) & 0x0F) != (Index & 0x0F);
}

// A blit rectangle in device pixels, and whether the mapping turned it around on each axis.
struct TDeviceBox {
    TRect R;
    bool FlipX = false;
    bool FlipY = false;
};

TDeviceBox DeviceBox(HDC DC, int X, int Y, int Width, int Height) {
    const TCanvasMapping& M = DC->Mapping();
    // The corners are mapped singly only to compare their order: under a mapping that negates x, X
    // = 0 and Width = 10 give A.X = 0 and B.X = -10, which sets FlipX.
    const TPoint A = M.ToDevice(TPoint{X, Y}), B = M.ToDevice(TPoint{X + Width, Y + Height});
    return {M.ToDevice(TRect{X, Y, X + Width, Y + Height}), B.X < A.X, B.Y < A.Y};
}

// Sets Source, whose pixels of the device box S start at (OffX, OffY), as the source of Cr so
// that S fills (X, Y, Width, Height) of Cr's user space, turned around where S is.
void SetBoxSource(cairo_t* Cr, cairo_surface_t* Source, const TDeviceBox& S, int OffX, int OffY, int X, int Y,
                  int Width, int Height) {
    // Each transform applies inside the ones before it, so after the scale one unit is one source
    // pixel. With X = 5, Width = 20 and a box 10 wide, source column 3 covers 11 to 13, or 17 to
    // 19 when flipped. The box must not be empty, because its size is the divisor.
    cairo_translate(Cr, X, Y);
    cairo_scale(Cr, double(Width) / S.R.Width(), double(Height) / S.R.Height());
    if (S.FlipX) {
        cairo_translate(Cr, S.R.Width(), 0);
        cairo_scale(Cr, -1, 1);
    }
    if (S.FlipY) {
        cairo_translate(Cr, 0, S.R.Height());
        cairo_scale(Cr, 1, -1);
    }
    // Shifts the surface so that the box's top left corner falls on the origin: with S.R.Left = 12
    // and OffX = 10, surface column 2 lands at 0.
    cairo_set_source_surface(Cr, Source, -(S.R.Left - OffX), -(S.R.Top - OffY));
}

// The source box scaled onto the destination box D with the nearest pixels, as raw 32-bit pixels
// in device orientation (a mirrored destination gets the source mirrored).
cairo_surface_t* ScaledSource(HDC Dest, HDC Src, const TDeviceBox& D, const TDeviceBox& S) {
    int OffX = 0, OffY = 0;
    cairo_surface_t* Source = BlitSource(*Src, *Dest, S.R, OffX, OffY);
    cairo_surface_t* Scaled = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, D.R.Width(), D.R.Height());
    cairo_t* Cr = cairo_create(Scaled);
    // Two flips on the same axis cancel out, so the copy is mirrored only where exactly one of the
    // two boxes is.
    const TDeviceBox Turned{S.R, S.FlipX != D.FlipX, S.FlipY != D.FlipY};
    SetBoxSource(Cr, Source, Turned, OffX, OffY, 0, 0, D.R.Width(), D.R.Height());
    // Nearest keeps the pixel values exact. Blended shades would give wrong bits to a raster
    // operation and miss the key colour in TransparentBlt.
    cairo_pattern_set_filter(cairo_get_source(Cr), CAIRO_FILTER_NEAREST);
    cairo_set_operator(Cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(Cr);
    cairo_destroy(Cr);
    cairo_surface_destroy(Source);
    // Cairo must finish its pending drawing before the callers read the pixels directly.
    cairo_surface_flush(Scaled);
    return Scaled;
}

// Combines pattern, scaled source (may be null) and destination pixel by pixel.
void RasterOp(HDC Dest, const TRect& R, cairo_surface_t* Scaled, Cardinal Rop) {
    // Both the region and R are in device pixels; staying inside the region also keeps View.At
    // within the surface.
    const TRegion Visible = VisibleRegion(*Dest, R);
    if (Visible.IsEmpty()) {
        return;
    }
    const bool Pattern = UsesPattern(Rop);
    TPixelView Src(Scaled);
    TPixelView View(Dest->Surface());
    for (const TRect& Part : Visible.Rects()) {
        for (int Y = Part.Top; Y < Part.Bottom; ++Y) {
            for (int X = Part.Left; X < Part.Right; ++X) {
                // Scaled has the size of R, so its pixel (0, 0) belongs to R's top left corner.
                // Without a source the operation sees black.
                const std::uint32_t S = Src.Valid() ? Src.At(X - R.Left, Y - R.Top) & 0xFFFFFF : 0;
                const std::uint32_t P = Pattern ? RefToPixel(BrushPixelAt(*Dest, X, Y)) & 0xFFFFFF : 0;
                std::uint32_t& D = View.At(X, Y);
                // The operation works on the 24 colour bits and the alpha is set to opaque:
                // DSTINVERT turns 0x123456 into 0xFFEDCBA9.
                D = 0xFF000000u | ApplyRop3(Rop, P, S, D & 0xFFFFFF);
            }
        }
    }
    View.Dirty();
}

bool ValidBlit(HDC Dest, int Width, int Height) {
    // Dest is tested before it is dereferenced. Negative extents are refused rather than mirrored;
    // mirroring comes only from the mapping.
    return Dest && TCanvasAccess::Cr(*Dest) && Width > 0 && Height > 0;
}

} // namespace

bool StretchBlt(HDC Dest, int X, int Y, int Width, int Height, HDC Src, int XSrc, int YSrc, int WidthSrc, int HeightSrc,
                Cardinal Rop) {
    if (!ValidBlit(Dest, Width, Height)) {
        return false;
    }
    // This comes before the checks on Src, so an operation such as DSTINVERT may be called with a
    // null source.
    if (!UsesSource(Rop)) {
        return PatBlt(Dest, X, Y, Width, Height, Rop);
    }
    if (!Src || !Src->Surface() || WidthSrc <= 0 || HeightSrc <= 0) {
        return false;
    }
    const TDeviceBox S = DeviceBox(Src, XSrc, YSrc, WidthSrc, HeightSrc);
    const TDeviceBox D = DeviceBox(Dest, X, Y, Width, Height);
    // Positive logical extents can still map to no device pixels, and SetBoxSource divides by the
    // source box's size.
    if (S.R.IsEmpty() || D.R.IsEmpty()) {
        return false;
    }
    Dest->Record(
        {u"StretchBlt", {X, Y, Width, Height, XSrc, YSrc, WidthSrc, HeightSrc, static_cast<int>(Rop)}, {}, clNone});
    TCanvasAccess::RequireState(*Dest);
    if (Rop == SRCCOPY) {
        int OffX = 0, OffY = 0;
        cairo_surface_t* Source = BlitSource(*Src, *Dest, S.R, OffX, OffY);
        cairo_t* Cr = TCanvasAccess::Cr(*Dest);
        cairo_save(Cr);
        // The clip is needed because cairo_paint with the SOURCE operator would otherwise replace
        // everything outside the rectangle too.
        cairo_rectangle(Cr, X, Y, Width, Height);
        cairo_clip(Cr);
        // S is passed without the destination's flips, since Cr is given logical coordinates here;
        // ScaledSource, which draws in device orientation, has to add them.
        SetBoxSource(Cr, Source, S, OffX, OffY, X, Y, Width, Height);
        // Sizes are compared in device pixels, so HALFTONE filters a 16 by 16 box drawn at 32 by
        // 32 but leaves a one-to-one copy exact.
        const bool Smooth =
            Dest->StretchBltMode() == HALFTONE && (D.R.Width() != S.R.Width() || D.R.Height() != S.R.Height());
        cairo_pattern_set_filter(cairo_get_source(Cr), Smooth ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
        cairo_set_operator(Cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(Cr);
        cairo_restore(Cr);
        cairo_surface_destroy(Source);
        return true;
    }
    cairo_surface_t* Scaled = ScaledSource(Dest, Src, D, S);
    RasterOp(Dest, D.R, Scaled, Rop);
    cairo_surface_destroy(Scaled);
    return true;
}

bool BitBlt(HDC Dest, int X, int Y, int Width, int Height, HDC Src, int XSrc, int YSrc, Cardinal Rop) {
    return StretchBlt(Dest, X, Y, Width, Height, Src, XSrc, YSrc, Width, Height, Rop);
}

bool PatBlt(HDC DC, int X, int Y, int Width, int Height, Cardinal Rop) {
    if (!ValidBlit(DC, Width, Height)) {
        return false;
    }
    DC->Record({u"PatBlt", {X, Y, Width, Height, static_cast<int>(Rop)}, {}, clNone});
    TCanvasAccess::RequireState(*DC);
    if (Rop == PATCOPY) {
        cairo_t* Cr = TCanvasAccess::Cr(*DC);
        cairo_save(Cr);
        // If SetBrushSource returns false nothing is filled, and the call still reports success.
        if (SetBrushSource(*DC, Cr)) {
            cairo_rectangle(Cr, X, Y, Width, Height);
            cairo_fill(Cr);
        }
        cairo_restore(Cr);
        return true;
    }
    RasterOp(DC, DeviceBox(DC, X, Y, Width, Height).R, nullptr, Rop);
    return true;
}

bool InvertRect(HDC DC, const TRect& R) {
    return PatBlt(DC, R.Left, R.Top, R.Width(), R.Height(), DSTINVERT);
}

bool FillRect(HDC DC, const TRect& R, TColor Color) {
    cairo_t* Cr = DC ? TCanvasAccess::Cr(*DC) : nullptr;
    if (!Cr || R.IsEmpty()) {
        return false;
    }
    TCanvasAccess::RequireState(*DC);
    DC->Record({u"FillRect", {R.Left, R.Top, R.Right, R.Bottom}, {}, Color});
    cairo_save(Cr);
    SetSourceColor(Cr, Color);
    cairo_rectangle(Cr, R.Left, R.Top, R.Width(), R.Height());
    cairo_fill(Cr);
    cairo_restore(Cr);
    return true;
}

bool FrameRect(HDC DC, const TRect& R, TColor Color) {
    cairo_t* Cr = DC ? TCanvasAccess::Cr(*DC) : nullptr;
    if (!Cr || R.IsEmpty()) {
        return false;
    }
    TCanvasAccess::RequireState(*DC);
    cairo_save(Cr);
    SetSourceColor(Cr, Color);
    // With the even-odd rule the area covered by both rectangles stays unpainted, which leaves a
    // border one unit wide.
    cairo_set_fill_rule(Cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_rectangle(Cr, R.Left, R.Top, R.Width(), R.Height());
    // A frame two units wide or high has no interior and is filled whole; a 10 by 6 one leaves out
    // the inner 8 by 4.
    if (R.Width() > 2 && R.Height() > 2) {
        cairo_rectangle(Cr, R.Left + 1, R.Top + 1, R.Width() - 2, R.Height() - 2);
    }
    cairo_fill(Cr);
    cairo_restore(Cr);
    return true;
}

bool DrawFocusRect(HDC DC, const TRect& LogicalR) {
    if (!DC || !DC->Surface() || LogicalR.IsEmpty()) {
        return false;
    }
    const TRect R = DC->Mapping().ToDevice(LogicalR);
    // Every other pixel of the frame, inverted, so a second call restores the frame.
    const TRegion Visible = VisibleRegion(*DC, R);
    TPixelView View(DC->Surface());
    auto Invert = [&](int X, int Y) {
        // The pattern is tied to the frame's own corner: with R at (3, 4), pixels (3, 4) and (5,
        // 4) are inverted and (4, 4) is not. The region test also keeps View.At within the
        // surface.
        if (((X + Y) & 1) == ((R.Left + R.Top) & 1) && Visible.Contains(X, Y)) {
            std::uint32_t& P = View.At(X, Y);
            P = 0xFF000000u | (~P & 0xFFFFFF);
        }
    };
    for (int X = R.Left; X < R.Right; ++X) {
        Invert(X, R.Top);
        // In a frame one pixel high the top and bottom rows are the same, and inverting them twice
        // would erase the line.
        if (R.Bottom - 1 > R.Top) {
            Invert(X, R.Bottom - 1);
        }
    }
    // The corner rows are already done, so the sides leave them out; a second inversion would undo
    // them.
    for (int Y = R.Top + 1; Y < R.Bottom - 1; ++Y) {
        Invert(R.Left, Y);
        if (R.Right - 1 > R.Left) {
            Invert(R.Right - 1, Y);
        }
    }
    View.Dirty();
    return true;
}

bool AlphaBlend(HDC Dest, int X, int Y, int Width, int Height, HDC Src, int XSrc, int YSrc, int WidthSrc, int HeightSrc,
                const TBlendFunction& Blend) {
    if (!ValidBlit(Dest, Width, Height) || !Src || !Src->Surface() || WidthSrc <= 0 || HeightSrc <= 0) {
        return false;
    }
    const TDeviceBox S = DeviceBox(Src, XSrc, YSrc, WidthSrc, HeightSrc);
    if (S.R.IsEmpty()) {
        return false;
    }
    TCanvasAccess::RequireState(*Dest);
    Dest->Record(
        {u"AlphaBlend", {X, Y, Width, Height, XSrc, YSrc, WidthSrc, HeightSrc, Blend.SourceConstantAlpha}, {}, clNone});
    int OffX = 0, OffY = 0;
    cairo_surface_t* Source = BlitSource(*Src, *Dest, S.R, OffX, OffY);
    cairo_surface_t* Used = Source;
    if (!(Blend.AlphaFormat & AC_SRC_ALPHA) && cairo_image_surface_get_format(Source) == CAIRO_FORMAT_ARGB32) {
        // Without per-pixel alpha the source counts as opaque: read the same pixels as RGB24.
        cairo_surface_flush(Source);
        // This surface shares Source's pixel memory instead of copying it, so Source must stay
        // alive until Used is destroyed, which fixes the order of the release calls below.
        Used = cairo_image_surface_create_for_data(
            cairo_image_surface_get_data(Source), CAIRO_FORMAT_RGB24, cairo_image_surface_get_width(Source),
            cairo_image_surface_get_height(Source), cairo_image_surface_get_stride(Source));
    }
    cairo_t* Cr = TCanvasAccess::Cr(*Dest);
    cairo_save(Cr);
    cairo_rectangle(Cr, X, Y, Width, Height);
    cairo_clip(Cr);
    SetBoxSource(Cr, Used, S, OffX, OffY, X, Y, Width, Height);
    // The logical extents passed in decide the filter; scaling that comes from the mapping alone
    // keeps it at nearest.
    const bool Scaled = Width != WidthSrc || Height != HeightSrc;
    cairo_pattern_set_filter(cairo_get_source(Cr), Scaled ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_NEAREST);
    // The constant alpha scales the whole source: 255 gives 1.0, 128 about 0.5, and 0 leaves the
    // destination as it was.
    cairo_paint_with_alpha(Cr, Blend.SourceConstantAlpha / 255.0);
    cairo_restore(Cr);
    if (Used != Source) {
        cairo_surface_destroy(Used);
    }
    cairo_surface_destroy(Source);
    return true;
}

bool TransparentBlt(HDC Dest, int X, int Y, int Width, int Height, HDC Src, int XSrc, int YSrc, int WidthSrc,
                    int HeightSrc, TColorRef TransparentColor) {
    if (!ValidBlit(Dest, Width, Height) || !Src || !Src->Surface() || WidthSrc <= 0 || HeightSrc <= 0) {
        return false;
    }
    const TDeviceBox S = DeviceBox(Src, XSrc, YSrc, WidthSrc, HeightSrc);
    const TDeviceBox D = DeviceBox(Dest, X, Y, Width, Height);
    if (S.R.IsEmpty() || D.R.IsEmpty()) {
        return false;
    }
    TCanvasAccess::RequireState(*Dest);
    Dest->Record({u"TransparentBlt",
                  {X, Y, Width, Height, XSrc, YSrc, WidthSrc, HeightSrc},
                  {},
                  static_cast<TColor>(TransparentColor)});
    cairo_surface_t* Scaled = ScaledSource(Dest, Src, D, S);
    // TColorRef keeps red in the low byte while Cairo's pixels keep blue there, so the key is
    // converted before it is compared.
    const std::uint32_t Key = RefToPixel(TransparentColor) & 0xFFFFFF;
    const TRect R = D.R;
    {
        // The inner block ends both views before Scaled is destroyed.
        TPixelView Pixels(Scaled);
        TPixelView View(Dest->Surface());
        for (const TRect& Part : VisibleRegion(*Dest, R).Rects()) {
            for (int PY = Part.Top; PY < Part.Bottom; ++PY) {
                for (int PX = Part.Left; PX < Part.Right; ++PX) {
                    // ARGB32 pixels are stored premultiplied, so the colour is recovered before
                    // the test: half-transparent red is stored as 0x80800000 and must compare as
                    // 0xFF0000. Pixels that match the key leave the destination untouched; the
                    // others are written opaque.
                    const std::uint32_t P = Unpremultiply(Pixels.At(PX - R.Left, PY - R.Top)) & 0xFFFFFF;
                    if (P != Key) {
                        View.At(PX, PY) = 0xFF000000u | P;
                    }
                }
            }
        }
        View.Dirty();
    }
    cairo_surface_destroy(Scaled);
    return true;
}

} // namespace kx
