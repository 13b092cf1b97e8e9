// Region.cpp: band arithmetic of TRegion. Every result is built slab by slab over the union of
// both operands' band edges, so the normal form of Region.h holds by construction.
#include "platform/graphics/Region.h"

#include <algorithm>
#include <cmath>

namespace kx {

namespace {

using TSpans = std::vector<std::pair<int, int>>;

// Decides one point from its membership in A and B. RGN_DIFF is the mode here where swapping two
// real operands matters; Combine answers RGN_COPY before getting this far.
bool Apply(TRegionCombine Mode, bool InA, bool InB) {
    switch (Mode) {
    case RGN_AND:
        return InA && InB;
    case RGN_OR:
        return InA || InB;
    case RGN_XOR:
        return InA != InB;
    case RGN_DIFF:
        return InA && !InB;
    case RGN_COPY:
        return InA;
    }
    return false;
}

// Needs sorted, disjoint spans, since it stops at the first one starting beyond X. Spans are
// half-open: [2, 5) contains 2 but not 5.
bool SpansContain(const TSpans& Spans, int X) {
    for (const auto& S : Spans) {
        if (X < S.first) {
            return false;
        }
        if (X < S.second) {
            return true;
        }
    }
    return false;
}

// Cuts the row at each edge of either operand; membership cannot change between neighbouring
// edges, so testing the left end decides a whole piece. For [0, 10) XOR [5, 15) the edges are 0,
// 5, 10, 15: the first and last pieces stay, and [5, 10), in both, is dropped.
TSpans CombineSpans(const TSpans& A, const TSpans& B, TRegionCombine Mode) {
    std::vector<int> Edges;
    Edges.reserve(2 * (A.size() + B.size()));
    for (const auto& S : A) {
        Edges.push_back(S.first);
        Edges.push_back(S.second);
    }
    for (const auto& S : B) {
        Edges.push_back(S.first);
        Edges.push_back(S.second);
    }
    std::sort(Edges.begin(), Edges.end());
    Edges.erase(std::unique(Edges.begin(), Edges.end()), Edges.end());
    TSpans Result;
    for (std::size_t I = 0; I + 1 < Edges.size(); ++I) {
        const int X = Edges[I];
        if (!Apply(Mode, SpansContain(A, X), SpansContain(B, X))) {
            continue;
        }
        // Joins touching pieces, so [0, 10) OR [5, 15) gives one span [0, 15) instead of three.
        if (!Result.empty() && Result.back().second == X) {
            Result.back().second = Edges[I + 1];
        } else {
            Result.emplace_back(X, Edges[I + 1]);
        }
    }
    return Result;
}

// Needs bands sorted from top to bottom. The result points into Bands or at a shared empty list,
// so it is never null but must not be used after Bands changes.
const TSpans* SpansAt(const std::vector<TRegion::TBand>& Bands, int Y) {
    static const TSpans Empty;
    for (const auto& B : Bands) {
        if (Y < B.Top) {
            return &Empty;
        }
        if (Y < B.Bottom) {
            return &B.Spans;
        }
    }
    return &Empty;
}

// Adds [X1, X2) to sorted spans, joining what overlaps or touches.
void AddSpan(TSpans& Spans, int X1, int X2) {
    if (X2 <= X1) {
        return;
    }
    Spans.emplace_back(X1, X2);
    std::sort(Spans.begin(), Spans.end());
    TSpans Merged;
    for (const auto& S : Spans) {
        if (!Merged.empty() && S.first <= Merged.back().second) {
            // The maximum matters when one span lies inside another: [2, 5) after [0, 10) must not
            // shorten it to 5.
            Merged.back().second = std::max(Merged.back().second, S.second);
        } else {
            Merged.push_back(S);
        }
    }
    Spans = std::move(Merged);
}

} // namespace

TRegion::TRegion(const TRect& R) {
    if (!R.IsEmpty()) {
        FBands.push_back({R.Top, R.Bottom, {{R.Left, R.Right}}});
    }
}

// Callers must add bands from top to bottom. Empty slabs are dropped and a touching band with the
// same spans is extended, so each stored band has at least one span and a shape has one
// representation.
void TRegion::AppendBand(int Top, int Bottom, TSpans&& Spans) {
    if (Spans.empty() || Bottom <= Top) {
        return;
    }
    if (!FBands.empty() && FBands.back().Bottom == Top && FBands.back().Spans == Spans) {
        FBands.back().Bottom = Bottom;
        return;
    }
    FBands.push_back({Top, Bottom, std::move(Spans)});
}

// Both operands keep the same spans between neighbouring band edges, so one lookup at a slab's top
// serves its full height. Rows 0 to 10 and 5 to 15 give slabs [0, 5), [5, 10) and [10, 15).
TRegion TRegion::Combine(const TRegion& A, const TRegion& B, TRegionCombine Mode) {
    if (Mode == RGN_COPY) {
        return A;
    }
    std::vector<int> Edges;
    for (const auto& Band : A.FBands) {
        Edges.push_back(Band.Top);
        Edges.push_back(Band.Bottom);
    }
    for (const auto& Band : B.FBands) {
        Edges.push_back(Band.Top);
        Edges.push_back(Band.Bottom);
    }
    std::sort(Edges.begin(), Edges.end());
    Edges.erase(std::unique(Edges.begin(), Edges.end()), Edges.end());
    TRegion Result;
    for (std::size_t I = 0; I + 1 < Edges.size(); ++I) {
        const int Y = Edges[I];
        Result.AppendBand(Y, Edges[I + 1], CombineSpans(*SpansAt(A.FBands, Y), *SpansAt(B.FBands, Y), Mode));
    }
    return Result;
}

// Scans one pixel row at a time, collecting where the outline crosses the row's centre line and
// filling between crossings. Fewer than three points give an empty region; the last point joins
// the first.
TRegion TRegion::FromPolygon(const TPoint* Points, int Count, TPolyFillMode Mode) {
    TRegion Result;
    if (Count < 3) {
        return Result;
    }
    int MinY = Points[0].Y, MaxY = Points[0].Y;
    for (int I = 1; I < Count; ++I) {
        MinY = std::min(MinY, Points[I].Y);
        MaxY = std::max(MaxY, Points[I].Y);
    }
    for (int Y = MinY; Y < MaxY; ++Y) {
        const double SampleY = Y + 0.5;
        std::vector<std::pair<double, int>> Crossings; // x and winding direction
        for (int I = 0; I < Count; ++I) {
            const TPoint& P = Points[I];
            const TPoint& Q = Points[(I + 1) % Count];
            // Skips edges with both ends on the same side of the sample line. That includes
            // horizontal ones, so the division below never has a zero divisor; vertices have whole
            // coordinates and never lie on the line.
            if ((P.Y <= SampleY) == (Q.Y <= SampleY)) {
                continue;
            }
            const double X = P.X + (SampleY - P.Y) * double(Q.X - P.X) / double(Q.Y - P.Y);
            Crossings.emplace_back(X, Q.Y > P.Y ? 1 : -1);
        }
        std::sort(Crossings.begin(), Crossings.end());
        TSpans Spans;
        int Winding = 0;
        for (std::size_t I = 0; I + 1 < Crossings.size(); ++I) {
            Winding += Crossings[I].second;
            // ALTERNATE fills every second gap; otherwise a gap is filled while the directions
            // summed so far are not zero. For a square from 0 to 4, crossings at 0 and 4 have
            // opposite directions, and the gap gives ceil(-0.5) = 0 to ceil(3.5) = 4.
            const bool Inside = (Mode == ALTERNATE) ? ((I % 2) == 0) : (Winding != 0);
            if (Inside) {
                // Pixels whose centre lies between the crossings.
                AddSpan(Spans, int(std::ceil(Crossings[I].first - 0.5)), int(std::ceil(Crossings[I + 1].first - 0.5)));
            }
        }
        Result.AppendBand(Y, Y + 1, std::move(Spans));
    }
    return Result;
}

// Finds the half-width of each row at its centre line. In a 4 x 4 box, row 0 has DY = -0.75 and
// Half of about 1.32, giving [1, 3); rows 1 and 2 both give [0, 4) and merge into one band.
TRegion TRegion::FromEllipse(const TRect& Bounds) {
    TRegion Result;
    if (Bounds.IsEmpty()) {
        return Result;
    }
    const double CX = (Bounds.Left + Bounds.Right) / 2.0, CY = (Bounds.Top + Bounds.Bottom) / 2.0;
    const double RX = Bounds.Width() / 2.0, RY = Bounds.Height() / 2.0;
    for (int Y = Bounds.Top; Y < Bounds.Bottom; ++Y) {
        const double DY = (Y + 0.5 - CY) / RY;
        const double Half = RX * std::sqrt(std::max(0.0, 1.0 - DY * DY));
        TSpans Spans;
        AddSpan(Spans, int(std::ceil(CX - Half - 0.5)), int(std::ceil(CX + Half - 0.5)));
        Result.AppendBand(Y, Y + 1, std::move(Spans));
    }
    return Result;
}

TRect TRegion::BoundsRect() const {
    if (FBands.empty()) {
        return {};
    }
    // Top and bottom come from the first and last bands, which are in order; left and right need
    // the loop because bands differ in width.
    TRect R{FBands.front().Spans.front().first, FBands.front().Top, FBands.front().Spans.back().second,
            FBands.back().Bottom};
    for (const auto& B : FBands) {
        R.Left = std::min(R.Left, B.Spans.front().first);
        R.Right = std::max(R.Right, B.Spans.back().second);
    }
    return R;
}

int TRegion::Kind() const {
    if (FBands.empty()) {
        return NULLREGION;
    }
    // Because equal neighbours are merged, a rectangle is always one band with one span.
    return (FBands.size() == 1 && FBands.front().Spans.size() == 1) ? SIMPLEREGION : COMPLEXREGION;
}

bool TRegion::Contains(int X, int Y) const {
    return SpansContain(*SpansAt(FBands, Y), X);
}

bool TRegion::Contains(const TRect& R) const {
    if (R.IsEmpty()) {
        return false;
    }
    // R is inside when nothing of it remains after removing this region. With R 10 wide and only
    // its left 5 covered, [5, 10) remains and the answer is false.
    return Combine(TRegion(R), *this, RGN_DIFF).IsEmpty();
}

bool TRegion::Intersects(const TRect& R) const {
    return !Combine(*this, TRegion(R), RGN_AND).IsEmpty();
}

std::vector<TRect> TRegion::Rects() const {
    std::vector<TRect> Result;
    for (const auto& B : FBands) {
        for (const auto& S : B.Spans) {
            // Rectangles come out top to bottom, then left to right, and do not overlap.
            Result.push_back({S.first, B.Top, S.second, B.Bottom});
        }
    }
    return Result;
}

void TRegion::Offset(int DX, int DY) {
    // Shifting each edge by the same amount keeps order and gaps, so no bands need merging again.
    for (auto& B : FBands) {
        B.Top += DY;
        B.Bottom += DY;
        for (auto& S : B.Spans) {
            S.first += DX;
            S.second += DX;
        }
    }
}

// ---- GDI-style routines

HRGN CreateRectRgn(int Left, int Top, int Right, int Bottom) {
    // Corners may come in either order: (10, 0, 0, 5) covers columns 0 to 10. The caller owns the
    // new region and releases it with DeleteObject.
    return new TRegion(
        TRect{std::min(Left, Right), std::min(Top, Bottom), std::max(Left, Right), std::max(Top, Bottom)});
}

HRGN CreateRectRgnIndirect(const TRect& R) {
    return CreateRectRgn(R.Left, R.Top, R.Right, R.Bottom);
}

HRGN CreatePolygonRgn(const TPoint* Points, int Count, TPolyFillMode Mode) {
    return new TRegion(TRegion::FromPolygon(Points, Count, Mode));
}

HRGN CreateEllipticRgn(int Left, int Top, int Right, int Bottom) {
    return new TRegion(TRegion::FromEllipse(TRect{Left, Top, Right, Bottom}));
}

bool DeleteObject(HRGN Region) {
    if (!Region) {
        return false;
    }
    delete Region;
    return true;
}

int CombineRgn(HRGN Dest, HRGN A, HRGN B, TRegionCombine Mode) {
    // B may be null for RGN_COPY, so A is passed twice below instead of dereferencing it. The
    // result is complete before it is assigned, so Dest may be A or B.
    if (!Dest || !A || (Mode != RGN_COPY && !B)) {
        return RGN_ERROR;
    }
    *Dest = TRegion::Combine(*A, Mode == RGN_COPY ? *A : *B, Mode);
    return Dest->Kind();
}

int GetRgnBox(HRGN Region, TRect& Box) {
    // Box is left untouched for a null region.
    if (!Region) {
        return RGN_ERROR;
    }
    Box = Region->BoundsRect();
    return Region->Kind();
}

int OffsetRgn(HRGN Region, int DX, int DY) {
    if (!Region) {
        return RGN_ERROR;
    }
    Region->Offset(DX, DY);
    return Region->Kind();
}

bool PtInRegion(HRGN Region, int X, int Y) {
    return Region && Region->Contains(X, Y);
}

bool RectInRegion(HRGN Region, const TRect& R) {
    return Region && Region->Intersects(R);
}

bool EqualRgn(HRGN A, HRGN B) {
    // Two null handles do not count as equal.
    return A && B && *A == *B;
}

bool SetRectRgn(HRGN Region, int Left, int Top, int Right, int Bottom) {
    if (!Region) {
        return false;
    }
    *Region = TRegion(TRect{Left, Top, Right, Bottom});
    return true;
}

} // namespace kx
