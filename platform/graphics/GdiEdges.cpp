// GdiEdges.cpp: the classic 3-D look: DrawEdge and DrawFrameControl.
// An edge line is one pixel wide; the top and left lines stop one pixel before the right and
// bottom ends, which the bottom and right lines cover, so the bottom-left and top-right corner
// pixels take the bottom-right colour as the classic look has it. The colours of each edge kind
// (raised: 3-D light and dark shadow outside, highlight and shadow inside; sunken the reverse)
// come from the system palette, so they follow ColorToRGB.
#include "platform/graphics/Gdi.h"

#include "platform/graphics/GraphicsInternal.h"

#include <algorithm>
#include <cmath>

namespace kx {

namespace {

// Builds the edges and controls out of solid rectangle fills: long thin ones for edge rings, short
// runs or single pixels for round shapes and glyphs. DrawFrameControl picks a painter by type;
// push, scroll and caption faces go through ButtonFace, which calls DrawEdge and returns the area
// left inside, where a glyph is then centred. Both public routines test the context and call
// RequireState before they record and paint, so a control drawn with an edge makes a second Record
// call from the nested DrawEdge. Fills of zero or negative size paint nothing, which lets callers
// pass the leftovers of tiny rectangles.
void Fill(HDC DC, int X, int Y, int W, int H, TColor Color) {
    if (W <= 0 || H <= 0) {
        return;
    }
    cairo_t* Cr = TCanvasAccess::Cr(*DC);
    cairo_save(Cr);
    SetSourceColor(Cr, Color);
    cairo_rectangle(Cr, X, Y, W, H);
    cairo_fill(Cr);
    cairo_restore(Cr);
}

void Dot(HDC DC, int X, int Y, TColor Color) {
    Fill(DC, X, Y, 1, 1, Color);
}

struct TEdgeColors {
    TColor TopLeft;
    TColor BottomRight;
};

// Draws one ring of an edge on the sides in Flags and moves those sides inward.
void EdgeRing(HDC DC, TRect& R, TEdgeColors Colors, unsigned Flags) {
    // With BF_RECT on a 10 x 10 rectangle the top and left lines are 9 pixels long. When the right
    // or bottom side is not drawn, no other line would cover the last pixel, so the line runs to
    // the full length.
    if (Flags & BF_TOP) {
        Fill(DC, R.Left, R.Top, R.Width() - ((Flags & BF_RIGHT) ? 1 : 0), 1, Colors.TopLeft);
    }
    if (Flags & BF_LEFT) {
        Fill(DC, R.Left, R.Top, 1, R.Height() - ((Flags & BF_BOTTOM) ? 1 : 0), Colors.TopLeft);
    }
    if (Flags & BF_BOTTOM) {
        Fill(DC, R.Left, R.Bottom - 1, R.Width(), 1, Colors.BottomRight);
    }
    if (Flags & BF_RIGHT) {
        Fill(DC, R.Right - 1, R.Top, 1, R.Height(), Colors.BottomRight);
    }
    // Sides that were not drawn stay where they are, so a second ring lies one pixel further in
    // just on the sides the first one used.
    R.Left += (Flags & BF_LEFT) ? 1 : 0;
    R.Top += (Flags & BF_TOP) ? 1 : 0;
    R.Right -= (Flags & BF_RIGHT) ? 1 : 0;
    R.Bottom -= (Flags & BF_BOTTOM) ? 1 : 0;
}

// The tests run in order of precedence: mono beats flat, and flat beats the raised or sunken
// choice. An edge with both outer bits set counts as raised.
TEdgeColors OuterColors(unsigned Edge, unsigned Flags) {
    if (Flags & BF_MONO) {
        return {clWindowFrame, clWindowFrame};
    }
    if (Flags & BF_FLAT) {
        return {clBtnShadow, clBtnShadow};
    }
    if (Edge & BDR_RAISEDOUTER) {
        return {(Flags & BF_SOFT) ? clBtnHighlight : cl3DLight, cl3DDkShadow};
    }
    return {clBtnShadow, clBtnHighlight};
}

// For a raised edge BF_SOFT swaps the two light shades between the rings: the highlight moves to
// the outer one (see OuterColors) and the 3-D light comes here.
TEdgeColors InnerColors(unsigned Edge, unsigned Flags) {
    if (Flags & BF_MONO) {
        return {clWindow, clWindow};
    }
    if (Flags & BF_FLAT) {
        return {clBtnFace, clBtnFace};
    }
    if (Edge & BDR_RAISEDINNER) {
        return {(Flags & BF_SOFT) ? cl3DLight : clBtnHighlight, clBtnShadow};
    }
    return {(Flags & BF_SOFT) ? clBtnShadow : cl3DDkShadow, cl3DLight};
}

// Pixels of a glyph given as rows of 'X', drawn at (X, Y).
void Glyph(HDC DC, int X, int Y, const char* const* Rows, int Count, TColor Color) {
    // A row ends at its terminating null, so rows may differ in length; characters other than 'X'
    // leave the background as it is.
    for (int Row = 0; Row < Count; ++Row) {
        for (int Col = 0; Rows[Row][Col]; ++Col) {
            if (Rows[Row][Col] == 'X') {
                Dot(DC, X + Col, Y + Row, Color);
            }
        }
    }
}

// The tick is 7 x 7, and DrawCheckBox centres it and counts its rows with a literal 7, so a glyph
// of another size needs those numbers changed too.
constexpr const char* CheckGlyph[] = {
    "......X", ".....XX", "X...XXX", "XX.XXX.", "XXXXX..", ".XXX...", "..X....",
};

// An odd remainder goes to the right or bottom: in a 16 x 13 rectangle the 13-pixel square starts
// 1 pixel in and leaves 2 on the right.
TRect CenteredSquare(const TRect& R) {
    const int S = std::min(R.Width(), R.Height());
    const int L = R.Left + (R.Width() - S) / 2, T = R.Top + (R.Height() - S) / 2;
    return {L, T, L + S, T + S};
}

void DrawCheckBox(HDC DC, const TRect& R, unsigned State) {
    TRect Box = CenteredSquare(R);
    const bool Flat = State & (DFCS_FLAT | DFCS_MONO);
    // Box is a local copy, so BF_ADJUST narrows it without touching the caller's rectangle: two
    // rings turn 13 x 13 into 9 x 9. BF_MIDDLE is left out because the inside colour depends on
    // the state and is filled below.
    DrawEdge(DC, Box, EDGE_SUNKEN, BF_RECT | BF_ADJUST | (Flat ? BF_FLAT : 0) | ((State & DFCS_MONO) ? BF_MONO : 0));
    const bool ThreeState = State & DFCS_BUTTON3STATE;
    const bool Checked = State & DFCS_CHECKED;
    const bool Grey = (State & (DFCS_INACTIVE | DFCS_PUSHED)) || (ThreeState && Checked);
    Fill(DC, Box.Left, Box.Top, Box.Width(), Box.Height(), Grey ? clBtnFace : clWindow);
    if (!Checked) {
        return;
    }
    // The condition groups as (inactive or three-state), so a three-state mark is drawn in shadow
    // even when the control is active. In the 9 x 9 inside the tick starts 1 pixel in.
    const TColor Mark = (State & DFCS_INACTIVE) || ThreeState ? clBtnShadow : clWindowText;
    const int X = Box.Left + (Box.Width() - 7) / 2, Y = Box.Top + (Box.Height() - 7) / 2;
    Glyph(DC, X, Y, CheckGlyph, 7, Mark);
}

void DrawRadio(HDC DC, const TRect& R, unsigned State) {
    const TRect Box = CenteredSquare(R);
    // C is the centre in pixel indexes. For a 13-pixel box C is 6 and Radius 6.5, so distances
    // above 5.5 form the outer ring, those above 4.5 the inner ring, and the rest is the inside.
    const double C = (Box.Width() - 1) / 2.0, Radius = Box.Width() / 2.0;
    const bool Grey = State & (DFCS_INACTIVE | DFCS_PUSHED);
    for (int Y = 0; Y < Box.Height(); ++Y) {
        for (int X = 0; X < Box.Width(); ++X) {
            const double D = std::hypot(X - C, Y - C);
            // Pixels on the diagonal itself (X + Y equal to 2 * C) take the bottom-right colours,
            // as the corner pixels of a square edge do.
            const bool TopLeft = (X + Y) < 2 * C;
            TColor Color;
            // Pixels outside the circle are skipped, so the background shows through at the
            // corners of the box.
            if (D > Radius) {
                continue;
            }
            if (D > Radius - 1) {
                Color = TopLeft ? clBtnShadow : clBtnHighlight;
            } else if (D > Radius - 2) {
                // The limit of 1.6 gives a 3 x 3 dot in an odd-sized box (its corners lie at 1.41)
                // and a 4 x 4 dot without corners in an even-sized one (1.58 is in, 2.12 is out).
                Color = TopLeft ? cl3DDkShadow : cl3DLight;
            } else if ((State & DFCS_CHECKED) && D <= 1.6) {
                Color = (State & DFCS_INACTIVE) ? clBtnShadow : clWindowText;
            } else {
                Color = Grey ? clBtnFace : clWindow;
            }
            Dot(DC, Box.Left + X, Box.Top + Y, Color);
        }
    }
}

// A push-button face: the raised soft edge, or when pushed a flat shadow frame (scroll buttons)
// or a sunken edge (push buttons).
TRect ButtonFace(HDC DC, const TRect& R, unsigned State, bool FlatWhenPushed) {
    TRect Inner = R;
    unsigned Edge = (State & DFCS_PUSHED) ? EDGE_SUNKEN : EDGE_RAISED;
    unsigned Flags = BF_RECT | BF_MIDDLE | BF_SOFT | BF_ADJUST;
    // A flat edge has a shadow outer ring and a face-coloured inner ring, so it shows as a
    // one-pixel frame, yet the returned area still shrinks by two pixels a side.
    if ((State & DFCS_FLAT) || ((State & DFCS_PUSHED) && FlatWhenPushed)) {
        Flags |= BF_FLAT;
    }
    if (State & DFCS_MONO) {
        Flags |= BF_MONO;
    }
    DrawEdge(DC, Inner, Edge, Flags);
    return Inner;
}

// A filled triangle pointing in Direction (DFCS_SCROLLUP...) centred in R; its size follows the
// whole button's (Size), so a 17-pixel scroll button has the classic 7 x 4 arrow.
void Arrow(HDC DC, const TRect& R, unsigned Direction, TColor Color, int Size) {
    const int H = std::max(1, (Size + 1) / 4); // rows of the triangle; its base is 2H - 1 long
    const bool Vertical =
        Direction == DFCS_SCROLLUP || Direction == DFCS_SCROLLDOWN || Direction == DFCS_SCROLLCOMBOBOX;
    // The vertical arrows take 2H - 1 columns by H rows and the sideways ones the reverse. In the
    // 13 x 13 inside of a 17-pixel button, H is 4 and the up arrow starts 3 pixels in and 4 down.
    const int CX = R.Left + (R.Width() - (Vertical ? 2 * H - 1 : H)) / 2;
    const int CY = R.Top + (R.Height() - (Vertical ? H : 2 * H - 1)) / 2;
    for (int I = 0; I < H; ++I) {
        // Up and left grow from the tip (1, 3, 5, 7 pixels for H = 4); right and the default,
        // which serves down and the combo box, shrink from the base.
        switch (Direction) {
        case DFCS_SCROLLUP:
            Fill(DC, CX + H - 1 - I, CY + I, 2 * I + 1, 1, Color);
            break;
        case DFCS_SCROLLLEFT:
            Fill(DC, CX + I, CY + H - 1 - I, 1, 2 * I + 1, Color);
            break;
        case DFCS_SCROLLRIGHT:
            Fill(DC, CX + I, CY + I, 1, 2 * (H - I) - 1, Color);
            break;
        default:
            Fill(DC, CX + I, CY + I, 2 * (H - I) - 1, 1, Color);
            break;
        }
    }
}

// Paint runs once for an active glyph and twice for an inactive one. The highlight copy, one pixel
// down and right, must come first so that the shadow copy covers it where they overlap.
void GlyphInState(HDC DC, const TRect& R, unsigned State, const std::function<void(const TRect&, TColor)>& Paint) {
    TRect Area = R;
    if (State & DFCS_PUSHED) {
        OffsetRect(Area, 1, 1);
    }
    if (State & DFCS_INACTIVE) {
        TRect Emboss = Area;
        OffsetRect(Emboss, 1, 1);
        Paint(Emboss, clBtnHighlight);
        Paint(Area, clBtnShadow);
        return;
    }
    Paint(Area, clBtnText);
}

void SizeGrip(HDC DC, const TRect& R, bool Right) {
    Fill(DC, R.Left, R.Top, R.Width(), R.Height(), clBtnFace);
    const int S = std::min(R.Width(), R.Height());
    // Each group is three diagonals, one highlight and two shadow, followed by a one-pixel gap of
    // face colour. A group is drawn just when it fits: with S = 10 the groups at 0 and 4 appear
    // and the one at 8 does not.
    for (int Base = 0; Base + 3 < S && Base < 12; Base += 4) {
        const TColor Colors[3] = {clBtnHighlight, clBtnShadow, clBtnShadow};
        for (int K = 0; K < 3; ++K) {
            const int D = Base + K + 1; // distance from the corner along both axes
            for (int I = 0; I <= D && I < S; ++I) {
                const int Y = R.Bottom - 1 - (D - I);
                const int X = Right ? R.Left + I : R.Right - 1 - I;
                if (D - I < S) {
                    Dot(DC, X, Y, Colors[K]);
                }
            }
        }
    }
}

void CloseGlyph(HDC DC, const TRect& R, TColor Color) {
    const int S = std::max(2, std::min(R.Width(), R.Height()) - 6);
    const int X = R.Left + (R.Width() - S) / 2, Y = R.Top + (R.Height() - S) / 2;
    // Each stroke is two pixels wide, so the cross covers S + 1 columns by S rows: 8 x 7 in a 13 x
    // 13 area.
    for (int I = 0; I < S; ++I) {
        Fill(DC, X + I, Y + I, 2, 1, Color);
        Fill(DC, X + S - 1 - I, Y + I, 2, 1, Color);
    }
}

} // namespace

bool DrawEdge(HDC DC, TRect& R, unsigned Edge, unsigned Flags) {
    if (!DC || !TCanvasAccess::Cr(*DC)) {
        return false;
    }
    TCanvasAccess::RequireState(*DC);
    DC->Record(
        {u"DrawEdge", {R.Left, R.Top, R.Right, R.Bottom, static_cast<int>(Edge), static_cast<int>(Flags)}, {}, clNone});
    // The rings work on a copy, and R changes just under BF_ADJUST. The recorded rectangle is the
    // one the caller passed in.
    TRect Inner = R;
    if (Edge & BDR_OUTER) {
        EdgeRing(DC, Inner, OuterColors(Edge, Flags), Flags);
    }
    if (Edge & BDR_INNER) {
        EdgeRing(DC, Inner, InnerColors(Edge, Flags), Flags);
    }
    if ((Flags & BF_MIDDLE) && !Inner.IsEmpty()) {
        Fill(DC, Inner.Left, Inner.Top, Inner.Width(), Inner.Height(), (Flags & BF_MONO) ? clWindow : clBtnFace);
    }
    if (Flags & BF_ADJUST) {
        R = Inner;
    }
    return true;
}

bool DrawFrameControl(HDC DC, TRect& R, unsigned Type, unsigned State) {
    if (!DC || !TCanvasAccess::Cr(*DC) || R.IsEmpty()) {
        return false;
    }
    TCanvasAccess::RequireState(*DC);
    DC->Record({u"DrawFrameControl",
                {R.Left, R.Top, R.Right, R.Bottom, static_cast<int>(Type), static_cast<int>(State)},
                {},
                clNone});
    // The low byte holds the kind of control; the state flags such as DFCS_PUSHED start at 0x100.
    const unsigned Kind = State & 0xFF;
    switch (Type) {
    case DFC_BUTTON:
        // The push bit is tested first, then the radio bits. What remains is a check box,
        // including DFCS_BUTTON3STATE, which DrawCheckBox reads from State itself.
        if (Kind & DFCS_BUTTONPUSH) {
            const TRect Inner = ButtonFace(DC, R, State, false);
            if (State & DFCS_ADJUSTRECT) {
                R = Inner;
            }
            return true;
        }
        if (Kind & (DFCS_BUTTONRADIO | DFCS_BUTTONRADIOIMAGE | DFCS_BUTTONRADIOMASK)) {
            DrawRadio(DC, R, State);
            return true;
        }
        DrawCheckBox(DC, R, State);
        return true;
    case DFC_SCROLL: {
        if (Kind == DFCS_SCROLLSIZEGRIP || Kind == DFCS_SCROLLSIZEGRIPRIGHT) {
            SizeGrip(DC, R, Kind == DFCS_SCROLLSIZEGRIPRIGHT);
            return true;
        }
        const TRect Inner = ButtonFace(DC, R, State, true);
        // The size comes from R and not from Inner, because Arrow expects the whole button: 17
        // gives 4 rows, where the inner 13 would give 3.
        const int Size = std::min(R.Width(), R.Height());
        GlyphInState(DC, Inner, State, [&](const TRect& Area, TColor Color) { Arrow(DC, Area, Kind, Color, Size); });
        return true;
    }
    case DFC_CAPTION: {
        const TRect Inner = ButtonFace(DC, R, State, false);
        if (Kind == DFCS_CAPTIONCLOSE) {
            GlyphInState(DC, Inner, State, [&](const TRect& Area, TColor Color) { CloseGlyph(DC, Area, Color); });
        }
        return true;
    }
    default:
        return false;
    }
}

} // namespace kx
