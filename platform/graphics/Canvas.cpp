// Canvas.cpp: TCanvas state, shapes and pixels, and the pixel-level helpers of GraphicsInternal.h.
// Shapes are built as pixel-exact paths (1-pixel lines as runs of whole pixels found by
// Bresenham's walk), so the same path serves direct painting and the coverage mask of pen modes.
#include "platform/graphics/Canvas.h"

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/Graphic.h"
#include "platform/graphics/GraphicsInternal.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FloatUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Unicode.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kx {

namespace {

// Dash patterns of 1-pixel pens in pixels on, off, on, off...
std::vector<int> DashPattern(TPenStyle Style) {
    // Entries at even positions are drawn and those at odd positions are gaps. PolylinePixels
    // tests the parity of the index, so every pattern needs an even number of entries or the
    // meaning would flip at the wrap. An empty result means a solid line.
    switch (Style) {
    case psDash:
        return {18, 6};
    case psDot:
        return {3, 3};
    case psDashDot:
        return {9, 6, 3, 6};
    case psDashDotDot:
        return {9, 3, 3, 3, 3, 3};
    case psAlternate:
        return {1, 1};
    default:
        return {};
    }
}

// The pixels of a 1-pixel line from (X1, Y1) to (X2, Y2), the end point left out. The error terms
// are 64-bit: a line between far-apart points (a stored size far beyond any screen) overflows 32.
template <class F> void WalkLine(int X1, int Y1, int X2, int Y2, F&& Visit) {
    // DX is positive and DY negative, so a single error term steers both axes. From (0, 0) to (3,
    // 1) Err starts at 3 - 1 = 2, and the visits are (0, 0), (1, 0) and (2, 1). When both points
    // are equal nothing is visited.
    const Int64 DX = std::abs(Int64(X2) - X1), DY = -std::abs(Int64(Y2) - Y1);
    const int SX = X1 < X2 ? 1 : -1, SY = Y1 < Y2 ? 1 : -1;
    Int64 Err = DX + DY;
    int X = X1, Y = Y1;
    while (X != X2 || Y != Y2) {
        Visit(X, Y);
        const Int64 E2 = 2 * Err;
        if (E2 >= DY) {
            Err += DY;
            X += SX;
        }
        if (E2 <= DX) {
            Err += DX;
            Y += SY;
        }
    }
}

// A horizontal or vertical segment's pixels, the end point left out, as steps 0 to Count - 1 from
// From along Step; those outside [Low, High] on the moving axis, or all when Fixed lies outside
// [FixedLow, FixedHigh], are only counted (Skip), so a line far longer than the box costs nothing.
template <class F, class S>
void WalkStraightLine(int From, int Step, Int64 Count, bool FixedInside, Int64 Low, Int64 High, F&& Visit, S&& Skip) {
    // First beyond Last stands for "no step inside". These start values give that result for a
    // line whose fixed coordinate misses the box, as Count is at least 1 for the callers here.
    Int64 First = Count, Last = -1; // the steps inside the box
    if (FixedInside) {
        // Turns the box limits into step numbers. With From 10, Step -1, Count 20 and the box 0 to
        // 5, First is 10 - 5 = 5 and Last is min(19, 10) = 10: 5 steps are skipped, 6 visited
        // (pixels 5 down to 0) and 9 skipped, which adds up to 20 again.
        First = std::max<Int64>(0, Step > 0 ? Low - From : From - High);
        Last = std::min<Int64>(Count - 1, Step > 0 ? High - From : From - Low);
    }
    if (First > Last) {
        Skip(Count);
        return;
    }
    // The skipped steps must be reported in walking order, before and after the visited ones,
    // because the caller advances its dash pattern by them.
    Skip(First);
    for (Int64 K = First; K <= Last; ++K) {
        Visit(static_cast<int>(From + K * Step));
    }
    Skip(Count - 1 - Last);
}

struct TLinePixels {
    std::vector<TPoint> On;
    std::vector<TPoint> Off; // gaps of dashed pens
};

// Pixels of a polyline of a 1-pixel pen that fall inside Box; the dash pattern runs on across the
// segments and across the pixels outside. Straight segments are cut to the box; a slanted one is
// walked whole, which suits the short ones that are drawn slanted.
TLinePixels PolylinePixels(const std::vector<TPoint>& Points, TPenStyle Style, bool IncludeLast, const TRect& Box) {
    TLinePixels Result;
    const std::vector<int> Dashes = DashPattern(Style);
    // Length of one full run of the pattern, 24 pixels for psDash for example. It stays 0 for
    // solid lines, which is why Skip returns before dividing by it.
    Int64 Period = 0;
    for (const int Dash : Dashes) {
        Period += Dash;
    }
    std::size_t DashIndex = 0;
    int DashLeft = Dashes.empty() ? 0 : Dashes[0];
    auto NextDash = [&] {
        // DashLeft counts the pixels still to come in the current entry, so it is at least 1
        // between calls. This must not run with an empty pattern, and both callers check that
        // first.
        if (--DashLeft == 0) {
            DashIndex = (DashIndex + 1) % Dashes.size();
            DashLeft = Dashes[DashIndex];
        }
    };
    auto Visit = [&](int X, int Y) {
        const bool On = Dashes.empty() || (DashIndex % 2) == 0;
        // Pixels outside the box are not stored but still use up their place in the pattern below.
        // Otherwise the dashes would shift whenever the clip changed.
        if (X >= Box.Left && X < Box.Right && Y >= Box.Top && Y < Box.Bottom) {
            (On ? Result.On : Result.Off).push_back({X, Y});
        }
        if (!Dashes.empty()) {
            NextDash();
        }
    };
    auto Skip = [&](Int64 Count) {
        if (Dashes.empty()) {
            return;
        }
        // Whole periods bring the pattern back to the same place, so only the remainder is
        // stepped. Skipping 50 pixels of a psDash line takes 50 % 24 = 2 steps.
        for (Int64 K = Count % Period; K > 0; --K) {
            NextDash();
        }
    };
    // Each segment leaves out its end point, which the next segment draws as its start, so a joint
    // is visited once and uses one pixel of the dash pattern. Two equal neighbouring points reach
    // WalkLine and add nothing.
    for (std::size_t I = 0; I + 1 < Points.size(); ++I) {
        const TPoint& A = Points[I];
        const TPoint& B = Points[I + 1];
        if (A.Y == B.Y && A.X != B.X) {
            WalkStraightLine(
                A.X, A.X < B.X ? 1 : -1, std::abs(Int64(B.X) - A.X), A.Y >= Box.Top && A.Y < Box.Bottom, Box.Left,
                Int64(Box.Right) - 1, [&](int X) { Visit(X, A.Y); }, Skip);
        } else if (A.X == B.X && A.Y != B.Y) {
            WalkStraightLine(
                A.Y, A.Y < B.Y ? 1 : -1, std::abs(Int64(B.Y) - A.Y), A.X >= Box.Left && A.X < Box.Right, Box.Top,
                Int64(Box.Bottom) - 1, [&](int Y) { Visit(A.X, Y); }, Skip);
        } else {
            WalkLine(A.X, A.Y, B.X, B.Y, Visit);
        }
    }
    if (IncludeLast && !Points.empty()) {
        Visit(Points.back().X, Points.back().Y);
    }
    return Result;
}

// Merges the pixels into one-high rectangles and adds them to the current path; the caller does
// the filling. Pixels is taken by value because it is sorted here. An empty list adds nothing.
void AddPixelRuns(cairo_t* Cr, std::vector<TPoint> Pixels) {
    std::sort(Pixels.begin(), Pixels.end(),
              [](const TPoint& A, const TPoint& B) { return A.Y != B.Y ? A.Y < B.Y : A.X < B.X; });
    std::size_t I = 0;
    while (I < Pixels.size()) {
        std::size_t J = I + 1;
        // The test is "at most one further" so that duplicates, from a line crossing itself, join
        // the run. X values 3, 4, 4, 5, 8 give one rectangle at 3 with width 5 - 3 + 1 = 3 and
        // another at 8 with width 1.
        while (J < Pixels.size() && Pixels[J].Y == Pixels[I].Y && Pixels[J].X <= Pixels[J - 1].X + 1) {
            ++J;
        }
        cairo_rectangle(Cr, Pixels[I].X, Pixels[I].Y, Pixels[J - 1].X - Pixels[I].X + 1, 1);
        I = J;
    }
}

// Points of lines and polygons as paths under the mapping matrix: a pixel drawn at logical
// (X, Y) covers [X, X + 1); on a mirrored axis that area starts one device pixel before the mapped
// point, so the point moves back by one there and the pixel lands on the mapped point itself.
std::vector<TPoint> MappedPoints(const TCanvasMapping& M, const std::vector<TPoint>& Points) {
    const int DX = M.ScaleX() < 0 ? -1 : 0, DY = M.ScaleY() < 0 ? -1 : 0;
    if (DX == 0 && DY == 0) {
        return Points;
    }
    std::vector<TPoint> Result;
    Result.reserve(Points.size());
    for (const TPoint& P : Points) {
        Result.push_back({P.X + DX, P.Y + DY});
    }
    return Result;
}

bool PenVisible(const TPen& Pen) {
    return Pen.Style() != psClear && Pen.Mode() != pmNop;
}

// Puts the corners in order so that shapes may be given from any corner. Equal coordinates give an
// empty rectangle, which the shape methods turn away with IsEmpty.
TRect Normalized(int X1, int Y1, int X2, int Y2) {
    return {std::min(X1, X2), std::min(Y1, Y2), std::max(X1, X2), std::max(Y1, Y2)};
}

// Regions hold device pixels, so the context must have the identity matrix when this is called. It
// only extends the path; the caller clips with it.
void AddClipPath(cairo_t* Cr, const TRegion& Region) {
    for (const TRect& R : Region.Rects()) {
        cairo_rectangle(Cr, R.Left, R.Top, R.Width(), R.Height());
    }
}

} // namespace

// ---- GraphicsInternal helpers

std::uint32_t Unpremultiply(std::uint32_t P) {
    const std::uint32_t A = P >> 24;
    if (A == 255) {
        return P;
    }
    // A fully transparent pixel has no colour left to recover, and the division below would be by
    // zero.
    if (A == 0) {
        return 0;
    }
    // Adding A / 2 rounds to the nearest value: with alpha 128 a stored 64 becomes (64 * 255 + 64)
    // / 128 = 128. The limit of 255 catches a colour larger than its alpha, which would otherwise
    // spill into the neighbouring channel.
    auto Ch = [A](std::uint32_t V) { return std::min<std::uint32_t>(255, (V * 255 + A / 2) / A); };
    return (A << 24) | (Ch((P >> 16) & 0xFF) << 16) | (Ch((P >> 8) & 0xFF) << 8) | Ch(P & 0xFF);
}

std::uint32_t Premultiply(std::uint32_t P) {
    const std::uint32_t A = P >> 24;
    if (A == 255) {
        return P;
    }
    // Adding 127 rounds to the nearest value: with alpha 128 a colour of 128 becomes (128 * 128 +
    // 127) / 255 = 64, which Unpremultiply turns back into 128. Alpha 0 gives 0 in all channels.
    auto Ch = [A](std::uint32_t V) { return (V * A + 127) / 255; };
    return (A << 24) | (Ch((P >> 16) & 0xFF) << 16) | (Ch((P >> 8) & 0xFF) << 8) | Ch(P & 0xFF);
}

void SetSourceColor(cairo_t* Cr, TColor Color) {
    const TColorRef C = ColorToRGB(Color);
    cairo_set_source_rgb(Cr, GetRValue(C) / 255.0, GetGValue(C) / 255.0, GetBValue(C) / 255.0);
}

// Gives direct access to the pixels of an image surface with one 32-bit word per pixel. For a null
// surface or another type or format the fields keep their initial values, so callers such as Pixel
// check Valid() before reading. The surface must outlive the view, as the destructor still uses
// it.
TPixelView::TPixelView(cairo_surface_t* Surface) : FSurface(Surface) {
    if (!Surface || cairo_surface_get_type(Surface) != CAIRO_SURFACE_TYPE_IMAGE) {
        return;
    }
    const cairo_format_t Format = cairo_image_surface_get_format(Surface);
    if (Format != CAIRO_FORMAT_ARGB32 && Format != CAIRO_FORMAT_RGB24) {
        return;
    }
    // Cairo may still hold drawing that has not reached the memory; the flush has to come before
    // the data is touched.
    cairo_surface_flush(Surface);
    FData = cairo_image_surface_get_data(Surface);
    FWidth = cairo_image_surface_get_width(Surface);
    FHeight = cairo_image_surface_get_height(Surface);
    FStride = cairo_image_surface_get_stride(Surface);
    FHasAlpha = Format == CAIRO_FORMAT_ARGB32;
}

TPixelView::~TPixelView() {
    // Cairo has to be told about pixels changed behind its back before it uses the surface again.
    // That is why writers call Dirty() and keep the view in a block that ends before the next
    // drawing call.
    if (FDirty && FData) {
        cairo_surface_mark_dirty(FSurface);
    }
}

// R is in device pixels, since it is cut against the surface size and the clip region. The result
// is an empty region when nothing of R can be seen.
TRegion VisibleRegion(TCanvas& C, const TRect& R) {
    TRect Bounded;
    if (!IntersectRect(Bounded, R, TRect{0, 0, C.Width(), C.Height()})) {
        return {};
    }
    TRegion Result(Bounded);
    if (C.HasClipRegion()) {
        Result = TRegion::Combine(Result, C.ClipRegion(), RGN_AND);
    }
    return Result;
}

// Works on all 24 colour bits at once, P being the pen and D the destination. Both must have the
// same channel order. The mask M clears the top byte, which the inverted operands would otherwise
// fill with ones. With pmXor, P 0x0000FF on D 0x00FFFF gives 0x00FF00, and a second pass restores
// D.
std::uint32_t ApplyRop2(TPenMode Mode, std::uint32_t P, std::uint32_t D) {
    constexpr std::uint32_t M = 0xFFFFFF;
    switch (Mode) {
    case pmBlack:
        return 0;
    case pmWhite:
        return M;
    case pmNop:
        return D & M;
    case pmNot:
        return ~D & M;
    case pmCopy:
        return P & M;
    case pmNotCopy:
        return ~P & M;
    case pmMergePenNot:
        return (P | ~D) & M;
    case pmMaskPenNot:
        return (P & ~D) & M;
    case pmMergeNotPen:
        return (~P | D) & M;
    case pmMaskNotPen:
        return (~P & D) & M;
    case pmMerge:
        return (P | D) & M;
    case pmNotMerge:
        return ~(P | D) & M;
    case pmMask:
        return (P & D) & M;
    case pmNotMask:
        return ~(P & D) & M;
    case pmXor:
        return (P ^ D) & M;
    case pmNotXor:
        return ~(P ^ D) & M;
    }
    return P & M;
}

std::uint32_t ApplyRop3(Cardinal Rop, std::uint32_t P, std::uint32_t S, std::uint32_t D) {
    // The operation index's bit (P, S, D) says whether that input combination gives 1.
    const unsigned Index = (Rop >> 16) & 0xFF;
    // Each set bit of the index adds the positions where P, S and D have exactly that combination,
    // and the terms are joined by OR. SRCCOPY has index 0xCC, bits 2, 3, 6 and 7, which are the
    // four combinations with S set, so the result is S. The final mask drops the top byte.
    std::uint32_t Result = 0;
    for (unsigned Bit = 0; Bit < 8; ++Bit) {
        if (!(Index & (1u << Bit))) {
            continue;
        }
        Result |= ((Bit & 4) ? P : ~P) & ((Bit & 2) ? S : ~S) & ((Bit & 1) ? D : ~D);
    }
    return Result & 0xFFFFFF;
}

namespace {

bool HatchBit(TBrushStyle Style, int X, int Y) {
    // The hatch repeats every 8 pixels. Masking instead of taking a remainder keeps negative
    // coordinates in range: -1 & 7 is 7, the column left of 0.
    const int HX = X & 7, HY = Y & 7;
    switch (Style) {
    case bsHorizontal:
        return HY == 7;
    case bsVertical:
        return HX == 7;
    case bsFDiagonal:
        return HX == HY;
    case bsBDiagonal:
        return HX == 7 - HY;
    case bsCross:
        return HX == 7 || HY == 7;
    case bsDiagCross:
        return HX == HY || HX == 7 - HY;
    default:
        return true;
    }
}

} // namespace

// The colour the brush has at one device pixel, for work done pixel by pixel. A pattern bitmap
// comes before the style, as in SetBrushSource; an empty one falls through to the style. The
// background colour is returned for hatch gaps whatever the background mode.
std::uint32_t BrushPixelAt(TCanvas& C, int X, int Y) {
    const TBrush& B = *C.Brush();
    if (TBitmap* Pattern = B.Bitmap()) {
        const int W = Pattern->Width(), H = Pattern->Height();
        if (W > 0 && H > 0) {
            // C++ remainders keep the sign of the dividend, hence the second step: for X -3 and W
            // 8, -3 % 8 is -3, plus 8 is 5, so the pattern also repeats correctly left of and
            // above the origin.
            return ColorToRGB(Pattern->Canvas()->Pixel(((X % W) + W) % W, ((Y % H) + H) % H));
        }
    }
    if (B.Style() == bsSolid || B.Style() == bsClear || HatchBit(B.Style(), X, Y)) {
        return ColorToRGB(B.Color());
    }
    return ColorToRGB(C.BkColor());
}

namespace {

// Brush patterns start at the device origin whatever the mapping.
void PatternFromDeviceOrigin(cairo_t* Cr) {
    // A pattern matrix leads from user space to pattern space. Using the current mapping for it
    // makes pattern space equal device space, so with an origin moved by 10 the logical column 0
    // takes pattern column 10. The source must already be set, and under this same matrix.
    cairo_matrix_t M;
    cairo_get_matrix(Cr, &M);
    cairo_pattern_set_matrix(cairo_get_source(Cr), &M);
    cairo_pattern_set_extend(cairo_get_source(Cr), CAIRO_EXTEND_REPEAT);
}

} // namespace

// Makes the brush the source of Cr and returns false when there is nothing to paint, in which case
// the caller skips the fill. The source stays changed, so callers wrap this in cairo_save and
// cairo_restore. RequireState has to run first because hatches read the background colour and
// mode.
bool SetBrushSource(TCanvas& C, cairo_t* Cr) {
    const TBrush& B = *C.Brush();
    if (TBitmap* Pattern = B.Bitmap(); Pattern && !Pattern->Empty()) {
        cairo_set_source_surface(Cr, Pattern->Surface(), 0, 0);
        PatternFromDeviceOrigin(Cr);
        return true;
    }
    if (B.Style() == bsClear) {
        return false;
    }
    if (B.Style() == bsSolid) {
        SetSourceColor(Cr, B.Color());
        return true;
    }
    // Hatches: the lines in the brush colour, the rest in the background colour when opaque.
    cairo_surface_t* Tile = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
    {
        // The view must be gone before the tile becomes a source, so that its destructor has
        // marked the new pixels by then.
        TPixelView View(Tile);
        const std::uint32_t Fore = RefToPixel(ColorToRGB(B.Color()));
        const std::uint32_t Back = C.BkMode() == OPAQUE ? RefToPixel(ColorToRGB(C.BkColor())) : 0;
        for (int Y = 0; Y < 8; ++Y) {
            for (int X = 0; X < 8; ++X) {
                View.At(X, Y) = HatchBit(B.Style(), X, Y) ? Fore : Back;
            }
        }
        View.Dirty();
    }
    cairo_set_source_surface(Cr, Tile, 0, 0);
    PatternFromDeviceOrigin(Cr);
    // The source pattern holds its own reference, so the tile lives on until the source is
    // replaced.
    cairo_surface_destroy(Tile);
    return true;
}

// Paint draws with the context it is handed, which is either the canvas's own or that of a mask,
// so it must not use another one. It adds a path and fills or strokes it but sets no colour. Modes
// other than pmCopy depend on what is already there, so the shape goes into a coverage mask first
// and each covered pixel is then combined through ApplyRop2.
void PaintWithMode(TCanvas& C, TColor Color, TPenMode Mode, const std::function<void(cairo_t*)>& Paint) {
    cairo_t* Cr = TCanvasAccess::Cr(C);
    if (!Cr || Mode == pmNop) {
        return;
    }
    if (Mode == pmCopy) {
        // Line width, caps and fill rule set by Paint are undone by the matching restore and do
        // not leak into later drawing.
        cairo_save(Cr);
        cairo_set_antialias(Cr, CAIRO_ANTIALIAS_NONE);
        SetSourceColor(Cr, Color);
        Paint(Cr);
        cairo_restore(Cr);
        return;
    }
    const int W = C.Width(), H = C.Height();
    cairo_surface_t* Mask = cairo_image_surface_create(CAIRO_FORMAT_A8, W, H);
    cairo_t* MaskCr = cairo_create(Mask);
    cairo_set_antialias(MaskCr, CAIRO_ANTIALIAS_NONE);
    // The clip region is in device pixels, so it goes in while the mask context still has the
    // identity matrix; the mapping follows below. The final pixel loop does no clipping of its own
    // and relies on the mask for it.
    if (C.HasClipRegion()) {
        AddClipPath(MaskCr, C.ClipRegion());
        cairo_clip(MaskCr);
    }
    cairo_matrix_t Mapping;
    cairo_get_matrix(Cr, &Mapping);
    cairo_set_matrix(MaskCr, &Mapping);
    cairo_set_source_rgba(MaskCr, 0, 0, 0, 1);
    Paint(MaskCr);
    cairo_destroy(MaskCr);
    cairo_surface_flush(Mask);
    const unsigned char* MaskData = cairo_image_surface_get_data(Mask);
    const int MaskStride = cairo_image_surface_get_stride(Mask);
    // The pen colour passes through the pixel format once so that it has the same form as the
    // destination value D it is combined with.
    const std::uint32_t PenRgb = PixelToRef(RefToPixel(ColorToRGB(Color)));
    {
        TPixelView View(C.Surface());
        for (int Y = 0; Y < std::min(H, View.Height()); ++Y) {
            for (int X = 0; X < std::min(W, View.Width()); ++X) {
                // Without antialiasing a mask byte is either 0 or 255, so any threshold between
                // them separates the covered pixels from the rest.
                if (MaskData[Y * MaskStride + X] < 128) {
                    continue;
                }
                std::uint32_t& Px = View.At(X, Y);
                const std::uint32_t D = PixelToRef(Unpremultiply(Px)) & 0xFFFFFF;
                Px = RefToPixel(ApplyRop2(Mode, PenRgb, D));
            }
        }
        View.Dirty();
    }
    cairo_surface_destroy(Mask);
}

// Gives a surface to read from and the offset of its origin: source pixel (X, Y) lies at (X -
// OffsetX, Y - OffsetY). The caller owns one reference in either case and has to destroy it.
cairo_surface_t* BlitSource(TCanvas& Src, TCanvas& Dest, const TRect& SrcRect, int& OffsetX, int& OffsetY) {
    if (Src.Surface() != Dest.Surface()) {
        OffsetX = 0;
        OffsetY = 0;
        return cairo_surface_reference(Src.Surface());
    }
    // Overlapping copies within one surface read from a snapshot of the source rectangle.
    const int W = std::max(1, SrcRect.Width()), H = std::max(1, SrcRect.Height());
    cairo_surface_t* Copy =
        cairo_surface_create_similar_image(Src.Surface(), cairo_image_surface_get_format(Src.Surface()), W, H);
    cairo_t* Cr = cairo_create(Copy);
    // The SOURCE operator copies colour and alpha as they are, without blending.
    cairo_set_operator(Cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(Cr, Src.Surface(), -SrcRect.Left, -SrcRect.Top);
    cairo_paint(Cr);
    cairo_destroy(Cr);
    // The snapshot's first column is column SrcRect.Left of the canvas. For a source starting at
    // 40, canvas pixel 45 is found at column 5.
    OffsetX = SrcRect.Left;
    OffsetY = SrcRect.Top;
    return Copy;
}

// ---- TCanvasMapping

namespace {

// Moves V to the origin of one system, scales it and adds the origin of the other. V 30 with
// origin 10, extents 100 to 50 and target origin 5 gives 20 * 50 / 100 + 5 = 15. ToLogical passes
// the same pairs the other way round and gets 30 back. FromExt must not be 0, which SetMapping
// asserts for all extents.
int MapAxis(int V, int FromOrg, int FromExt, int ToExt, int ToOrg) {
    return MulDiv(V - FromOrg, ToExt, FromExt) + ToOrg;
}

TRect Ordered(const TPoint& A, const TPoint& B) {
    return {std::min(A.X, B.X), std::min(A.Y, B.Y), std::max(A.X, B.X), std::max(A.Y, B.Y)};
}

} // namespace

TPoint TCanvasMapping::ToDevice(const TPoint& P) const {
    return {MapAxis(P.X, WindowOrg.X, WindowExt.cx, ViewportExt.cx, ViewportOrg.X),
            MapAxis(P.Y, WindowOrg.Y, WindowExt.cy, ViewportExt.cy, ViewportOrg.Y)};
}

TPoint TCanvasMapping::ToLogical(const TPoint& P) const {
    return {MapAxis(P.X, ViewportOrg.X, ViewportExt.cx, WindowExt.cx, WindowOrg.X),
            MapAxis(P.Y, ViewportOrg.Y, ViewportExt.cy, WindowExt.cy, WindowOrg.Y)};
}

// Extents of opposite sign mirror an axis and swap the edges, so the corners are put in order
// again after mapping; otherwise the result would count as empty.
TRect TCanvasMapping::ToDevice(const TRect& R) const {
    return Ordered(ToDevice(TPoint{R.Left, R.Top}), ToDevice(TPoint{R.Right, R.Bottom}));
}

TRect TCanvasMapping::ToLogical(const TRect& R) const {
    return Ordered(ToLogical(TPoint{R.Left, R.Top}), ToLogical(TPoint{R.Right, R.Bottom}));
}

// ---- TCanvasCall

String TCanvasCall::ToString() const {
    String S = Name + u"(";
    for (std::size_t I = 0; I < Args.size(); ++I) {
        if (I > 0) {
            S += u",";
        }
        S += Utf8ToUtf16(std::to_string(Args[I]));
    }
    // Text is printed whenever there is some, and also when it is empty but the name contains
    // "Text", so that an empty string shows up as "". The recorded colour does not appear in the
    // result.
    if (!Text.empty() || Name.find(u"Text") != String::npos) {
        S += (Args.empty() ? u"\"" : u",\"") + Text + u"\"";
    }
    return S + u")";
}

// ---- TCanvas

const TClassRef& TCanvas::StaticClass() {
    static const TClassRef Ref = MakeClassRef<TCanvas>(u"TCanvas", &TPersistent::StaticClass());
    return Ref;
}

TCanvas::TCanvas() : FFont(New<TFont>()), FPen(New<TPen>()), FBrush(New<TBrush>()) {
    // Text and background colours are derived from the font and the brush, so changes to these
    // must be noticed. Nothing is cached from the pen, which therefore needs no handler.
    FFont->OnChange = TNotifyEvent(this, &TCanvas::FontChanged);
    FBrush->OnChange = TNotifyEvent(this, &TCanvas::BrushChanged);
}

TCanvas::~TCanvas() {
    SetSurface(nullptr);
}

void TCanvas::Destroy() {
    SetSurface(nullptr);
    TPersistent::Destroy();
}

// Moves the canvas to another surface, or to none with null. The canvas takes a reference of its
// own, so the caller keeps its own and must still release it. Without a surface FCr is null, which
// the drawing methods test before painting.
void TCanvas::SetSurface(cairo_surface_t* Surface) {
    if (Surface == FSurface) {
        return;
    }
    // Released in order of dependence: the text context, then the Cairo context, then the surface
    // it drew on.
    FTextContext.reset();
    if (FCr) {
        cairo_destroy(FCr);
        FCr = nullptr;
    }
    if (FSurface) {
        cairo_surface_destroy(FSurface);
        FSurface = nullptr;
    }
    if (!Surface) {
        return;
    }
    FSurface = cairo_surface_reference(Surface);
    FCr = cairo_create(FSurface);
    // A new surface starts with the default mapping, so SetMapping has to be called after this.
    // The clip region is kept and applied to the new context.
    FMapping = TCanvasMapping();
    ApplyClip();
}

void TCanvas::SetMapping(const TCanvasMapping& Value) {
    Assert(Value.WindowExt.cx != 0 && Value.WindowExt.cy != 0 && Value.ViewportExt.cx != 0 && Value.ViewportExt.cy != 0,
           "mapping extents are never zero");
    FMapping = Value;
    ApplyMapping();
}

void TCanvas::ApplyMapping() {
    if (!FCr) {
        return;
    }
    const double SX = FMapping.ScaleX(), SY = FMapping.ScaleY();
    cairo_matrix_t M;
    // The last two values place the window origin on the viewport origin. With window origin 10,
    // scale 2 and viewport origin 5 the offset is 5 - 20 = -15, and logical 10 lands on 2 * 10 -
    // 15 = 5.
    cairo_matrix_init(&M, SX, 0, 0, SY, FMapping.ViewportOrg.X - FMapping.WindowOrg.X * SX,
                      FMapping.ViewportOrg.Y - FMapping.WindowOrg.Y * SY);
    cairo_set_matrix(FCr, &M);
}

// The canvas itself serves as the device context. The colours are brought up to date first, so
// that functions working on the handle find the current ones.
HDC TCanvas::Handle() {
    RequireState();
    return this;
}

// Takes over the colours only after the font or the brush has changed, so the values otherwise
// stay as they are from one drawing call to the next. A clear brush makes the background
// transparent. Methods that read the background colour or mode call this first.
void TCanvas::RequireState() {
    if (!FFontValid) {
        FTextColor = FFont->Color();
        FFontValid = true;
    }
    if (!FBrushValid) {
        FBkColor = FBrush->Color();
        FBkMode = FBrush->Style() == bsClear ? TRANSPARENT : OPAQUE;
        FBrushValid = true;
    }
}

// Only marks the state as outdated; several changes in a row cost one update at the next
// RequireState.
void TCanvas::FontChanged(TObject*) {
    FFontValid = false;
}
void TCanvas::BrushChanged(TObject*) {
    FBrushValid = false;
}

int TCanvas::Width() const {
    return (FSurface && cairo_surface_get_type(FSurface) == CAIRO_SURFACE_TYPE_IMAGE)
               ? cairo_image_surface_get_width(FSurface)
               : 0;
}

int TCanvas::Height() const {
    return (FSurface && cairo_surface_get_type(FSurface) == CAIRO_SURFACE_TYPE_IMAGE)
               ? cairo_image_surface_get_height(FSurface)
               : 0;
}

void TCanvas::SetFont(const TFont* Value) {
    // The contents are copied into the canvas's own font, so its change handler stays connected
    // and fires as for any other change.
    FFont->Assign(Value);
}
void TCanvas::SetPen(const TPen* Value) {
    FPen->Assign(Value);
}
void TCanvas::SetBrush(const TBrush* Value) {
    FBrush->Assign(Value);
}

void TCanvas::Changing() {
    if (OnChanging) {
        OnChanging(this);
    }
}

void TCanvas::Changed() {
    if (OnChange) {
        OnChange(this);
    }
}

void TCanvas::Record(TCanvasCall Call) {
    if (FRecording) {
        FCalls.push_back(std::move(Call));
    }
}

void TCanvas::StartRecording() {
    FRecording = true;
    // Calls from an earlier recording are dropped, so the list StopRecording hands over holds only
    // what came after this.
    FCalls.clear();
}

std::vector<TCanvasCall> TCanvas::StopRecording() {
    FRecording = false;
    return std::move(FCalls);
}

void TCanvas::MoveTo(int X, int Y) {
    FPenPos = {X, Y};
}

void TCanvas::LineTo(int X, int Y) {
    Record({u"LineTo", {FPenPos.X, FPenPos.Y, X, Y}, {}, FPen->Color()});
    // The end point itself is not painted, so a following LineTo starts on a fresh pixel and none
    // is combined twice in modes such as pmXor.
    Polyline({FPenPos, {X, Y}});
    // Polyline moves the pen position only when it has a surface to draw on; setting it here keeps
    // the position right without one.
    FPenPos = {X, Y};
}

void TCanvas::FillRect(const TRect& R) {
    RequireState();
    Record({u"FillRect", {R.Left, R.Top, R.Right, R.Bottom}, {}, FBrush->Color()});
    if (!FCr || R.IsEmpty()) {
        return;
    }
    Changing();
    cairo_save(FCr);
    if (SetBrushSource(*this, FCr)) {
        cairo_rectangle(FCr, R.Left, R.Top, R.Width(), R.Height());
        cairo_fill(FCr);
    }
    cairo_restore(FCr);
    Changed();
}

void TCanvas::FrameRect(const TRect& R) {
    RequireState();
    Record({u"FrameRect", {R.Left, R.Top, R.Right, R.Bottom}, {}, FBrush->Color()});
    if (!FCr || R.IsEmpty()) {
        return;
    }
    Changing();
    cairo_save(FCr);
    if (SetBrushSource(*this, FCr)) {
        // With the even-odd rule the inner rectangle cuts a hole into the outer one. A 5 by 4
        // frame fills 20 - 6 = 14 pixels. At a width or height of 2 or less there is no inside,
        // and the whole rectangle is the frame.
        cairo_set_fill_rule(FCr, CAIRO_FILL_RULE_EVEN_ODD);
        cairo_rectangle(FCr, R.Left, R.Top, R.Width(), R.Height());
        if (R.Width() > 2 && R.Height() > 2) {
            cairo_rectangle(FCr, R.Left + 1, R.Top + 1, R.Width() - 2, R.Height() - 2);
        }
        cairo_fill(FCr);
    }
    cairo_restore(FCr);
    Changed();
}

namespace {

// Outlines a shape with the canvas pen: 1-pixel pens as exact pixels (dashes and their opaque
// gaps included), wider pens as a Cairo stroke of the given path.
void StrokeOutline(TCanvas& C, const std::vector<TPoint>& Points, bool Closed,
                   const std::function<void(cairo_t*)>& WidePath) {
    const TPen& Pen = *C.Pen();
    if (!PenVisible(Pen)) {
        return;
    }
    // Wide pens are stroked solid whatever their style. Points is used for the thin pens only,
    // WidePath for the wide ones.
    if (Pen.Width() > 1 && WidePath) {
        PaintWithMode(C, Pen.Color(), Pen.Mode(), [&](cairo_t* Cr) {
            cairo_set_line_width(Cr, Pen.Width());
            cairo_set_line_cap(Cr, CAIRO_LINE_CAP_ROUND);
            cairo_set_line_join(Cr, CAIRO_LINE_JOIN_ROUND);
            WidePath(Cr);
            cairo_stroke(Cr);
        });
        return;
    }
    std::vector<TPoint> Path = Points;
    if (Closed && !Path.empty()) {
        // Returning to the first point draws the closing edge. Its end pixel is left out below,
        // since the first edge has already drawn it; an open line ends one pixel short for the
        // same reason as LineTo.
        Path.push_back(Path.front());
    }
    // Pixels beyond the canvas's clip are never drawn; a pixel's margin keeps the edges exact.
    TRect Box = C.ClipRect();
    InflateRect(Box, 1, 1);
    const TLinePixels Pixels = PolylinePixels(Path, Pen.Style(), false, Box);
    PaintWithMode(C, Pen.Color(), Pen.Mode(), [&](cairo_t* Cr) {
        AddPixelRuns(Cr, Pixels.On);
        cairo_fill(Cr);
    });
    // The gaps are painted in the background colour with plain copying, whatever the pen mode, and
    // only in opaque mode.
    if (!Pixels.Off.empty() && C.BkMode() == OPAQUE) {
        PaintWithMode(C, C.BkColor(), pmCopy, [&](cairo_t* Cr) {
            AddPixelRuns(Cr, Pixels.Off);
            cairo_fill(Cr);
        });
    }
}

// The fill follows the pen's mode, not only the outline. A bitmap brush paints even when its style
// is bsClear. Callers have checked that there is a context and have called RequireState.
void FillShape(TCanvas& C, const std::function<void(cairo_t*)>& Path) {
    const TBrush& B = *C.Brush();
    if (B.Style() == bsClear && !B.Bitmap()) {
        return;
    }
    const TPenMode Mode = C.Pen()->Mode();
    if (Mode == pmCopy) {
        cairo_t* Cr = TCanvasAccess::Cr(C);
        cairo_save(Cr);
        cairo_set_antialias(Cr, CAIRO_ANTIALIAS_NONE);
        if (SetBrushSource(C, Cr)) {
            Path(Cr);
            cairo_fill(Cr);
        }
        cairo_restore(Cr);
        return;
    }
    PaintWithMode(C, B.Color(), Mode, [&](cairo_t* Cr) {
        Path(Cr);
        cairo_fill(Cr);
    });
}

} // namespace

void TCanvas::Rectangle(int X1, int Y1, int X2, int Y2) {
    RequireState();
    const TRect R = Normalized(X1, Y1, X2, Y2);
    Record({u"Rectangle", {R.Left, R.Top, R.Right, R.Bottom}, {}, FBrush->Color()});
    if (!FCr || R.IsEmpty()) {
        return;
    }
    Changing();
    const bool HasPen = PenVisible(*FPen);
    // Width of the border that is kept free of the fill. A 10 by 10 rectangle with a 1-pixel pen
    // is filled from 1 up to 9, which leaves rows and columns 0 and 9 to the pen. This way no
    // pixel is combined with both brush and pen in modes other than copy.
    const int W = HasPen ? std::max(1, FPen->Width()) : 0;
    // Without a pen the platform's rectangle is one pixel smaller on the right and bottom.
    const TRect Inner = HasPen ? TRect{R.Left + W, R.Top + W, R.Right - W, R.Bottom - W}
                               : TRect{R.Left, R.Top, R.Right - 1, R.Bottom - 1};
    if (!Inner.IsEmpty()) {
        FillShape(*this,
                  [&](cairo_t* Cr) { cairo_rectangle(Cr, Inner.Left, Inner.Top, Inner.Width(), Inner.Height()); });
    }
    // These are pixels, not edges: Right and Bottom lie just outside the rectangle, hence the - 1.
    const std::vector<TPoint> Corners = {
        {R.Left, R.Top}, {R.Right - 1, R.Top}, {R.Right - 1, R.Bottom - 1}, {R.Left, R.Bottom - 1}};
    StrokeOutline(*this, Corners, true, [&](cairo_t* Cr) {
        // A stroke spreads half its width to both sides, so the path lies half a pen inside. For
        // width 10 and a pen of 3 it runs from 1.5 to 8.5, and the stroke covers exactly 0 to 10.
        cairo_rectangle(Cr, R.Left + W / 2.0, R.Top + W / 2.0, R.Width() - W, R.Height() - W);
    });
    Changed();
}

void TCanvas::RoundRect(int X1, int Y1, int X2, int Y2, int X3, int Y3) {
    RequireState();
    const TRect R = Normalized(X1, Y1, X2, Y2);
    Record({u"RoundRect", {R.Left, R.Top, R.Right, R.Bottom, X3, Y3}, {}, FBrush->Color()});
    if (!FCr || R.IsEmpty()) {
        return;
    }
    Changing();
    // X3 and Y3 are the full width and height of the corner ellipse, so half of them is the
    // radius. They are limited to the rectangle, beyond which opposite corners would overlap.
    const double RX = std::min(X3, R.Width()) / 2.0, RY = std::min(Y3, R.Height()) / 2.0;
    auto Path = [&](cairo_t* Cr, double Inset) {
        const double L = R.Left + Inset, T = R.Top + Inset, Rt = R.Right - Inset, B = R.Bottom - Inset;
        const double Rx = std::max(0.0, RX - Inset), Ry = std::max(0.0, RY - Inset);
        cairo_new_sub_path(Cr);
        auto Corner = [&](double CX, double CY, double A1, double A2) {
            // The quarter circle is drawn as a unit circle under a scaled matrix. Restoring the
            // matrix keeps the path but stops the pen from being stretched in the later stroke.
            // The lower limit of 0.01 avoids a zero scale, which Cairo cannot invert.
            cairo_save(Cr);
            cairo_translate(Cr, CX, CY);
            cairo_scale(Cr, std::max(Rx, 0.01), std::max(Ry, 0.01));
            cairo_arc(Cr, 0, 0, 1, A1, A2);
            cairo_restore(Cr);
        };
        // Clockwise from the top right; cairo_arc joins each arc to the previous one with a
        // straight line, which forms the sides.
        Corner(Rt - Rx, T + Ry, -M_PI / 2, 0);
        Corner(Rt - Rx, B - Ry, 0, M_PI / 2);
        Corner(L + Rx, B - Ry, M_PI / 2, M_PI);
        Corner(L + Rx, T + Ry, M_PI, 3 * M_PI / 2);
        cairo_close_path(Cr);
    };
    FillShape(*this, [&](cairo_t* Cr) { Path(Cr, 0.5); });
    if (PenVisible(*FPen)) {
        const double W = std::max(1, FPen->Width());
        PaintWithMode(*this, FPen->Color(), FPen->Mode(), [&](cairo_t* Cr) {
            cairo_set_line_width(Cr, W);
            Path(Cr, W / 2.0);
            cairo_stroke(Cr);
        });
    }
    Changed();
}

void TCanvas::Ellipse(int X1, int Y1, int X2, int Y2) {
    RequireState();
    const TRect R = Normalized(X1, Y1, X2, Y2);
    Record({u"Ellipse", {R.Left, R.Top, R.Right, R.Bottom}, {}, FBrush->Color()});
    if (!FCr || R.IsEmpty()) {
        return;
    }
    Changing();
    auto Path = [&](cairo_t* Cr, double Inset) {
        cairo_save(Cr);
        cairo_translate(Cr, (R.Left + R.Right) / 2.0, (R.Top + R.Bottom) / 2.0);
        // As with the corners of RoundRect, the scale never reaches zero, and the matrix is
        // restored before stroking so that the pen has the same width all round.
        cairo_scale(Cr, std::max(0.01, R.Width() / 2.0 - Inset), std::max(0.01, R.Height() / 2.0 - Inset));
        cairo_new_sub_path(Cr);
        cairo_arc(Cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(Cr);
    };
    FillShape(*this, [&](cairo_t* Cr) { Path(Cr, 0.5); });
    if (PenVisible(*FPen)) {
        const double W = std::max(1, FPen->Width());
        PaintWithMode(*this, FPen->Color(), FPen->Mode(), [&](cairo_t* Cr) {
            cairo_set_line_width(Cr, W);
            Path(Cr, W / 2.0);
            cairo_stroke(Cr);
        });
    }
    Changed();
}

void TCanvas::Polygon(const std::vector<TPoint>& Points) {
    RequireState();
    TCanvasCall Call{u"Polygon", {}, {}, FBrush->Color()};
    for (const TPoint& P : Points) {
        Call.Args.push_back(P.X);
        Call.Args.push_back(P.Y);
    }
    Record(std::move(Call));
    if (!FCr || Points.size() < 2) {
        return;
    }
    Changing();
    // The recorded call keeps the points as given; only the painting uses the ones adjusted for
    // mirrored axes.
    const std::vector<TPoint> Mapped = MappedPoints(FMapping, Points);
    auto Path = [&](cairo_t* Cr) {
        // Half a pixel is added so that the path runs through pixel centres and not along their
        // edges.
        cairo_move_to(Cr, Mapped[0].X + 0.5, Mapped[0].Y + 0.5);
        for (std::size_t I = 1; I < Mapped.size(); ++I) {
            cairo_line_to(Cr, Mapped[I].X + 0.5, Mapped[I].Y + 0.5);
        }
        cairo_close_path(Cr);
    };
    FillShape(*this, [&](cairo_t* Cr) {
        // Areas the polygon covers twice, such as the middle of a five-pointed star drawn in one
        // go, stay unfilled.
        cairo_set_fill_rule(Cr, CAIRO_FILL_RULE_EVEN_ODD);
        Path(Cr);
    });
    StrokeOutline(*this, Mapped, true, Path);
    Changed();
}

namespace {

void StrokePolyline(TCanvas& C, const std::vector<TPoint>& Mapped) {
    StrokeOutline(C, Mapped, false, [&](cairo_t* Cr) {
        cairo_move_to(Cr, Mapped[0].X + 0.5, Mapped[0].Y + 0.5);
        for (std::size_t I = 1; I < Mapped.size(); ++I) {
            cairo_line_to(Cr, Mapped[I].X + 0.5, Mapped[I].Y + 0.5);
        }
    });
}

} // namespace

void TCanvas::Polyline(const std::vector<TPoint>& Points) {
    RequireState();
    if (!FCr || Points.size() < 2) {
        return;
    }
    Changing();
    StrokePolyline(*this, MappedPoints(FMapping, Points));
    // The unadjusted last point, since the pen position is in the caller's coordinates.
    FPenPos = Points.back();
    Changed();
}

void TCanvas::PolyPolyline(const std::vector<TPoint>& Points, const std::vector<int>& Counts) {
    // The counts are checked before anything is recorded or painted, so a bad call leaves no
    // partial drawing. The check also keeps the iterator steps below inside the point list.
    // Surplus points are neither recorded nor drawn.
    const long Needed = PolyPolylineNeed(Counts);
    if (Needed < 0) {
        throw EInvalidGraphicOperation(u"PolyPolyline: every polyline needs at least 2 points");
    }
    if (Needed > static_cast<long>(Points.size())) {
        throw EInvalidGraphicOperation(u"PolyPolyline: the counts need " + IntToStr(static_cast<int>(Needed)) +
                                       u" points, there are " + IntToStr(static_cast<int>(Points.size())));
    }
    RequireState();
    TCanvasCall Call{u"PolyPolyline", {}, {}, FPen->Color()};
    for (long I = 0; I < Needed; ++I) {
        Call.Args.push_back(Points[I].X);
        Call.Args.push_back(Points[I].Y);
    }
    // The counts follow the points, so that recordings differing only in how the points are
    // divided can be told apart.
    Call.Args.insert(Call.Args.end(), Counts.begin(), Counts.end());
    Record(std::move(Call));
    if (!FCr || Counts.empty()) {
        return;
    }
    Changing();
    const std::vector<TPoint> Mapped = MappedPoints(FMapping, Points);
    auto From = Mapped.begin();
    for (int Count : Counts) {
        // Each polyline is drawn on its own, so a dash pattern starts afresh in each.
        StrokePolyline(*this, std::vector<TPoint>(From, From + Count));
        From += Count;
    }
    Changed();
}

void TCanvas::DrawFocusRect(const TRect& R) {
    Record({u"DrawFocusRect", {R.Left, R.Top, R.Right, R.Bottom}, {}, clNone});
    // The namespace is needed because the member of the same name hides the free function.
    kx::DrawFocusRect(this, R);
}

// Takes logical coordinates and gives CLR_INVALID for a point outside the clip region or the
// surface, or when there are no readable pixels.
TColor TCanvas::Pixel(int LX, int LY) const {
    const TPoint D = FMapping.ToDevice(TPoint{LX, LY});
    const int X = D.X, Y = D.Y;
    if (FHasClip && !FClip.Contains(X, Y)) {
        return static_cast<TColor>(CLR_INVALID);
    }
    TPixelView View(FSurface);
    if (!View.Valid() || X < 0 || Y < 0 || X >= View.Width() || Y >= View.Height()) {
        return static_cast<TColor>(CLR_INVALID);
    }
    std::uint32_t P = View.At(X, Y);
    // Only ARGB32 words carry an alpha to divide out; the top byte of an RGB24 word has no
    // meaning.
    P = View.HasAlpha() ? Unpremultiply(P) : P;
    return static_cast<TColor>(PixelToRef(P));
}

void TCanvas::SetPixel(int LX, int LY, TColor Color) {
    const TPoint D = FMapping.ToDevice(TPoint{LX, LY});
    const int X = D.X, Y = D.Y;
    if (FHasClip && !FClip.Contains(X, Y)) {
        return;
    }
    Changing();
    {
        // The view ends with this block, so the surface is marked as changed before the OnChange
        // handler can draw from it.
        TPixelView View(FSurface);
        if (!View.Valid() || X < 0 || Y < 0 || X >= View.Width() || Y >= View.Height()) {
            return;
        }
        View.At(X, Y) = RefToPixel(ColorToRGB(Color));
        View.Dirty();
    }
    Changed();
}

void TCanvas::Draw(int X, int Y, TGraphic* Graphic) {
    if (!Graphic || Graphic->Empty() || !FCr) {
        return;
    }
    Record({u"Draw", {X, Y, Graphic->Width(), Graphic->Height()}, {}, clNone});
    Changing();
    Graphic->Draw(*this, Bounds(X, Y, Graphic->Width(), Graphic->Height()));
    Changed();
}

void TCanvas::Draw(int X, int Y, TGraphic* Graphic, Byte Opacity) {
    if (!Graphic || Graphic->Empty() || !FCr) {
        return;
    }
    // The opacity is recorded as a fifth number, which tells this call from the plain Draw with
    // four.
    Record({u"Draw", {X, Y, Graphic->Width(), Graphic->Height(), Opacity}, {}, clNone});
    Changing();
    Graphic->DrawTransparent(*this, Bounds(X, Y, Graphic->Width(), Graphic->Height()), Opacity);
    Changed();
}

void TCanvas::StretchDraw(const TRect& R, TGraphic* Graphic) {
    if (!Graphic || Graphic->Empty() || !FCr) {
        return;
    }
    Record({u"StretchDraw", {R.Left, R.Top, R.Right, R.Bottom}, {}, clNone});
    Changing();
    Graphic->Draw(*this, R);
    Changed();
}

void TCanvas::CopyRect(const TRect& Dest, TCanvas* Canvas, const TRect& Source) {
    if (!Canvas) {
        return;
    }
    Record({u"CopyRect",
            {Dest.Left, Dest.Top, Dest.Right, Dest.Bottom, Source.Left, Source.Top, Source.Right, Source.Bottom},
            {},
            clNone});
    RequireState();
    StretchBlt(this, Dest.Left, Dest.Top, Dest.Width(), Dest.Height(), Canvas, Source.Left, Source.Top, Source.Width(),
               Source.Height(), FCopyMode);
}

TRect TCanvas::ClipRect() const {
    const TRect Whole{0, 0, Width(), Height()};
    TRect R = Whole;
    if (FHasClip) {
        IntersectRect(R, FClip.BoundsRect(), Whole);
    }
    // The region and the surface size are in device pixels, while the result is in logical units,
    // the ones StrokeOutline compares its points with.
    return FMapping.ToLogical(R);
}

void TCanvas::SelectClipRegion(const TRegion* Region) {
    // Null removes the clip, whereas an empty region is still a clip and hides all drawing. The
    // region is copied, so CombineClipRegion can pass the address of a local one.
    FHasClip = Region != nullptr;
    FClip = Region ? *Region : TRegion();
    ApplyClip();
}

void TCanvas::CombineClipRegion(const TRegion& Region, TRegionCombine Mode) {
    if (Mode == RGN_COPY) {
        SelectClipRegion(&Region);
        return;
    }
    // Without a clip region the whole surface is the current clip.
    const TRegion Current = FHasClip ? FClip : TRegion(TRect{0, 0, Width(), Height()});
    const TRegion Combined = TRegion::Combine(Current, Region, Mode);
    SelectClipRegion(&Combined);
}

void TCanvas::ApplyClip() {
    if (!FCr) {
        return;
    }
    // Cairo can only narrow an existing clip, so a larger region takes effect only after a reset.
    cairo_reset_clip(FCr);
    if (!FHasClip) {
        return;
    }
    // The region is in device pixels; Cairo keeps the clip in device space once it is set (and
    // cairo_restore would drop it, so the matrix is put back by hand).
    cairo_matrix_t Mapping;
    cairo_get_matrix(FCr, &Mapping);
    cairo_identity_matrix(FCr);
    // Drops any unfinished path, which would otherwise become part of the clip.
    cairo_new_path(FCr);
    AddClipPath(FCr, FClip);
    cairo_clip(FCr);
    cairo_set_matrix(FCr, &Mapping);
}

void TCanvas::Lock() {
    FLock.lock();
    // The count is changed only while the lock is held: after taking it here and in TryLock, and
    // before giving it up in Unlock.
    ++FLockCount;
}

void TCanvas::Unlock() {
    --FLockCount;
    FLock.unlock();
}

bool TCanvas::TryLock() {
    if (!FLock.try_lock()) {
        return false;
    }
    ++FLockCount;
    return true;
}

void TCanvas::Refresh() {
    // The next RequireState takes the colours from the font and the brush again, even though
    // neither has changed.
    FFontValid = false;
    FBrushValid = false;
}

} // namespace kx
