// Region.h: TRegion, a set of pixels made of rectangles (the platform's region handle), and the
// GDI-style routines over it that clip code calls.
// Representation: horizontal bands sorted top to bottom, never overlapping and never empty; each
// band holds sorted, disjoint, non-touching [Left, Right) spans, and two touching bands never hold
// the same spans (they are merged). So two equal pixel sets always have equal representations,
// and equality, emptiness and the bounding box are cheap.
#pragma once

#include "platform/rtl/Rect.h"

#include <utility>
#include <vector>

namespace kx {

enum TRegionCombine { RGN_AND = 1, RGN_OR = 2, RGN_XOR = 3, RGN_DIFF = 4, RGN_COPY = 5 };
// Results of region routines, as the platform numbers them.
constexpr int RGN_ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;

enum TPolyFillMode { ALTERNATE = 1, WINDING = 2 };

class TRegion {
public:
    struct TBand {
        int Top = 0;
        int Bottom = 0;
        std::vector<std::pair<int, int>> Spans; // [Left, Right) pairs

        friend bool operator==(const TBand&, const TBand&) = default;
    };

    TRegion() = default;
    explicit TRegion(const TRect& R);
    // Pixels whose centres lie inside the polygon under the fill rule.
    static TRegion FromPolygon(const TPoint* Points, int Count, TPolyFillMode Mode = ALTERNATE);
    static TRegion FromEllipse(const TRect& Bounds);
    static TRegion Combine(const TRegion& A, const TRegion& B, TRegionCombine Mode);

    bool IsEmpty() const { return FBands.empty(); }
    TRect BoundsRect() const;
    // NULLREGION, SIMPLEREGION (one rectangle) or COMPLEXREGION.
    int Kind() const;
    bool Contains(int X, int Y) const;
    bool Contains(const TRect& R) const; // every pixel of R is in the region
    bool Intersects(const TRect& R) const;
    std::vector<TRect> Rects() const;
    const std::vector<TBand>& Bands() const { return FBands; }
    void Offset(int DX, int DY);

    friend bool operator==(const TRegion&, const TRegion&) = default;

private:
    void AppendBand(int Top, int Bottom, std::vector<std::pair<int, int>>&& Spans);

    std::vector<TBand> FBands;
};

// GDI-style handles: a region created by these routines is freed with DeleteObject.
using HRGN = TRegion*;

HRGN CreateRectRgn(int Left, int Top, int Right, int Bottom);
HRGN CreateRectRgnIndirect(const TRect& R);
HRGN CreatePolygonRgn(const TPoint* Points, int Count, TPolyFillMode Mode);
HRGN CreateEllipticRgn(int Left, int Top, int Right, int Bottom);
bool DeleteObject(HRGN Region);
// Dest = A op B (B is unused for RGN_COPY); returns the kind of the result, or RGN_ERROR.
int CombineRgn(HRGN Dest, HRGN A, HRGN B, TRegionCombine Mode);
int GetRgnBox(HRGN Region, TRect& Box);
int OffsetRgn(HRGN Region, int DX, int DY);
bool PtInRegion(HRGN Region, int X, int Y);
bool RectInRegion(HRGN Region, const TRect& R);
bool EqualRgn(HRGN A, HRGN B);
bool SetRectRgn(HRGN Region, int Left, int Top, int Right, int Bottom);

} // namespace kx
