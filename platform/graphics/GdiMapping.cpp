// GdiMapping.cpp: the mapping-mode routines of a device context and PolyPolyline. Each change
// is recorded on a recording canvas, so a test sees where a painter mirrored or moved its canvas.
#include "platform/graphics/Gdi.h"

#include "platform/graphics/GraphicsInternal.h"

namespace kx {

namespace {

// Edits a context's mapping by copying it, changing the copy, checking its extents and storing it
// back. The four origin and extent routines differ just in the member pointer and name they hand
// to SetOrigin or SetExtent, which record the request, save the previous value and then pass the
// change to ChangeMapping. Recording comes first, so a request that is then ignored or refused is
// recorded too.
void RecordMapping(HDC DC, const char16_t* Name, int X, int Y) {
    DC->Record({Name, {X, Y}, {}, clNone});
}

// Applies Change to a copy of the mapping; nothing changes when the result has a zero extent.
template <class F> bool ChangeMapping(HDC DC, F&& Change) {
    TCanvasMapping M = DC->Mapping();
    Change(M);
    // The extents are the two sides of the scale between logical and device units, so a zero in
    // either would leave no usable ratio.
    if (M.WindowExt.cx == 0 || M.WindowExt.cy == 0 || M.ViewportExt.cx == 0 || M.ViewportExt.cy == 0) {
        return false;
    }
    DC->SetMapping(M);
    return true;
}

bool SetExtent(HDC DC, int X, int Y, TSize* Old, TSize TCanvasMapping::*Ext, const char16_t* Name) {
    if (!DC) {
        return false;
    }
    RecordMapping(DC, Name, X, Y);
    if (Old) {
        *Old = DC->Mapping().*Ext;
    }
    // This returns true before the zero test, so under MM_TEXT even a zero extent is ignored and
    // not refused. Old has been filled by then.
    if (DC->Mapping().Mode == MM_TEXT) {
        return true;
    }
    return ChangeMapping(DC, [&](TCanvasMapping& M) { M.*Ext = TSize{X, Y}; });
}

bool SetOrigin(HDC DC, int X, int Y, TPoint* Old, TPoint TCanvasMapping::*Org, const char16_t* Name) {
    if (!DC) {
        return false;
    }
    RecordMapping(DC, Name, X, Y);
    if (Old) {
        *Old = DC->Mapping().*Org;
    }
    // Origins have no mode test: they move under MM_TEXT as well.
    return ChangeMapping(DC, [&](TCanvasMapping& M) { M.*Org = TPoint{X, Y}; });
}

} // namespace

int SetMapMode(HDC DC, int Mode) {
    if (!DC || (Mode != MM_TEXT && Mode != MM_ANISOTROPIC)) {
        return 0;
    }
    DC->Record({u"SetMapMode", {Mode}, {}, clNone});
    const int Old = DC->Mapping().Mode;
    // MM_ANISOTROPIC keeps the current extents, and MM_TEXT keeps the origins. A caller that wants
    // a scale must set the mode first, because SetExtent ignores extents under MM_TEXT.
    ChangeMapping(DC, [&](TCanvasMapping& M) {
        M.Mode = Mode;
        if (Mode == MM_TEXT) {
            M.WindowExt = {1, 1};
            M.ViewportExt = {1, 1};
        }
    });
    return Old;
}

bool SetWindowOrgEx(HDC DC, int X, int Y, TPoint* Old) {
    return SetOrigin(DC, X, Y, Old, &TCanvasMapping::WindowOrg, u"SetWindowOrgEx");
}

bool SetViewportOrgEx(HDC DC, int X, int Y, TPoint* Old) {
    return SetOrigin(DC, X, Y, Old, &TCanvasMapping::ViewportOrg, u"SetViewportOrgEx");
}

bool SetWindowExtEx(HDC DC, int X, int Y, TSize* Old) {
    return SetExtent(DC, X, Y, Old, &TCanvasMapping::WindowExt, u"SetWindowExtEx");
}

bool SetViewportExtEx(HDC DC, int X, int Y, TSize* Old) {
    return SetExtent(DC, X, Y, Old, &TCanvasMapping::ViewportExt, u"SetViewportExtEx");
}

namespace {

bool MapPoints(HDC DC, TPoint* Points, int Count, TPoint (TCanvasMapping::*Map)(const TPoint&) const) {
    // A null Points is accepted when Count is zero or negative; nothing is converted and the
    // answer is true.
    if (!DC || (!Points && Count > 0)) {
        return false;
    }
    for (int I = 0; I < Count; ++I) {
        Points[I] = (DC->Mapping().*Map)(Points[I]);
    }
    return true;
}

} // namespace

bool LPtoDP(HDC DC, TPoint* Points, int Count) {
    return MapPoints(DC, Points, Count, &TCanvasMapping::ToDevice);
}

bool DPtoLP(HDC DC, TPoint* Points, int Count) {
    return MapPoints(DC, Points, Count, &TCanvasMapping::ToLogical);
}

// Counts {2, 3} need 5 points, {2, 1} gives -1, and an empty list gives 0, which PolyPolyline
// accepts. Surplus points are accepted as well.
long PolyPolylineNeed(const std::vector<int>& Counts) {
    long Needed = 0;
    for (int Count : Counts) {
        if (Count < 2) {
            return -1;
        }
        Needed += Count;
    }
    return Needed;
}

bool PolyPolyline(HDC DC, const std::vector<TPoint>& Points, const std::vector<int>& Counts) {
    const long Needed = PolyPolylineNeed(Counts);
    if (!DC || Needed < 0 || Needed > static_cast<long>(Points.size())) {
        return false;
    }
    DC->PolyPolyline(Points, Counts);
    return true;
}

} // namespace kx
