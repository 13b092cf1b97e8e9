// ScrollBarGeometry.h: the one geometry and painter of classic scroll bars, shared by the
// non-client bars of every window and by TScrollBar, so both look and hit-test alike.
// A bar is two arrow buttons at its ends (each as long as the bar is broad, or half the bar when it
// is shorter) and the track between them, a 50 % checker of highlight and face, with the thumb on
// it. The thumb is as long as the page's share of the range (at least MinThumb), or square when the
// bar has no page; nothing scrolls, and the arrows are inactive with no thumb, when the range holds
// no more than one page.
#pragma once

#include "platform/rtl/Rect.h"

namespace kx {

class TCanvas;
using HDC = TCanvas*;

// Breadth of every scroll bar, in pixels (DESIGN 5.8).
constexpr int ScrollBarSize = 17;

enum class TScrollBarPart { None, FirstArrow, PageBefore, Thumb, PageAfter, SecondArrow };

struct TScrollBarGeometry {
    static constexpr int MinThumb = 8;

    // Lays out a bar over Bar for the range Min..Max with the page Page (0: none) at Pos.
    TScrollBarGeometry(const TRect& Bar, bool Vertical, int Min, int Max, int Page, int Pos);

    TRect Bar;
    bool Vertical = false;
    TRect FirstArrow;  // up or left
    TRect SecondArrow; // down or right
    TRect Track;       // between the arrows
    TRect Thumb;       // empty when nothing scrolls or the track is too short for it
    bool Scrolls = false;

    TScrollBarPart PartAt(const TPoint& P) const;
    // The position that puts the thumb's leading edge at Along (a coordinate along the bar).
    int PositionAt(int Along) const;
    int AlongOf(const TPoint& P) const { return Vertical ? P.Y : P.X; }
    int ThumbStart() const { return Vertical ? Thumb.Top : Thumb.Left; }

private:
    int FMin = 0;
    int FSpan = 1; // positions the thumb can take, less one
};

// Paints the bar; an enabled bar shows the Pressed arrow held down. A disabled bar or one with
// nothing to scroll shows inactive arrows and no thumb.
void PaintScrollBar(HDC DC, const TScrollBarGeometry& Geometry, bool Enabled,
                    TScrollBarPart Pressed = TScrollBarPart::None);

} // namespace kx
